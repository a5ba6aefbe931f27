// The folder trees' events (failures, questions, renames, selection changes), the path bars above
// the trees, and the commands that work on the trees.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main_TableText.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_ImgList.h"

#include <string_view>

namespace {

// The characters a folder name must not hold.
constexpr std::wstring_view KBadNameChars = L"\\/:*?\"<>|";

}  // namespace

// ---------------------------------------------------------------- wiring

void Tform_Main::WireTreeEvents() {
    for (TBKMTree* tree : {TreeViewL, TreeViewR}) {
        tree->OnAlert = [this](const std::wstring& method, DWORD code, const std::wstring& a, const std::wstring& b) {
            TreeViewAlert(method, code, a, b);
        };
        tree->OnRequest = [this](const std::wstring& method, const std::wstring& text) {
            return TreeViewRequest(method, text);
        };
        tree->OnEdited = [this, tree](TTreeNode node, std::wstring& text) { TreeViewEdited(*tree, node, text); };
        tree->OnRenamed = [this](const std::wstring& path) { TreeViewRenamed(path); };
        tree->OnChange = [this, tree](TTreeNode node) { TreeViewChange(*tree, node); };
        tree->OnExpanding = [this](TTreeNode, bool& allow) {
            if (allow) UpdateActions();
        };
        tree->OnCollapsed = [this](TTreeNode) { UpdateActions(); };
        tree->OnEndPopup = [this] { TreeViewEndPopup(); };
    }
    // A path bar that changes its width shortens its path again.
    pnlLeftPath.OnResize = [this] { SetLeftTreeCaption(TreeViewL->GetSelectedPath()); };
    pnlRightPath.OnResize = [this] { SetRightTreeCaption(TreeViewR->GetSelectedPath()); };
}

// ---------------------------------------------------------------- failures and questions

void Tform_Main::TreeViewAlert(const std::wstring& method, DWORD code, const std::wstring& a, const std::wstring& b) {
    std::wstring caption, text;
    if (method == L"rename") {
        caption = Lang(TLang::s_err_Renaming_A);
        text = FormatLang(Lang(TLang::s_err_Renaming_B), {a, b});
    } else if (method == L"RefreshDrives") {
        caption = a;
        text = b;
    } else if (method == L"CheckOutDrive") {
        caption = Lang(TLang::s_errMainCaption);
        text = Lang(TLang::s_errOnDrive) + a;
    } else if (method == L"CheckOutDrive2") {
        caption = L"internal error! Let us know immediate! GetVolumeInformation err=" + a;
    } else if (method == L"ReceiveRootDrives") {
        caption = L"receiveLogicalDrive";
    } else if (method == L"ProcessMessages") {
        // A long walk of the tree lets the window answer meanwhile.
        ProcessMessages();
        return;
    } else if (method == L"DriveCaptionChange") {
        for (TBKMTree* tree : {TreeViewL, TreeViewR}) tree->SetPathCaption(a, b);
        return;
    } else if (method == L"CreateDir_Exist") {
        caption = Lang(TLang::errErrorDirCreating);
        text = FormatLang(Lang(TLang::strDirExists), {a});
    } else if (method == L"CreateDir_Error") {
        caption = Lang(TLang::errErrorDirCreating);
        text = FormatLang(Lang(TLang::strDirNotCreated), {a});
    } else if (method == L"DeleteDir_Error") {
        caption = Lang(TLang::s_ErrDeleteFolder);
        text = FormatLang(Lang(TLang::strDirNotDeleted), {a});
    } else {
        return;
    }
    std::wstring systemText;
    ShowErrorBox(code, caption, systemText, text);
}

bool Tform_Main::TreeViewRequest(const std::wstring& method, const std::wstring& text) {
    if (method != L"DeleteCurrentDir") return true;
    // Without the question nothing is deleted.
    if (!form_ConfirmSimple) return false;
    form_ConfirmSimple->Setup(cfOk | cfCancel, ciQuestion, Lang(TLang::strDeleteDir),
                              FormatLang(Lang(TLang::confirmDeleteDir), {text}), -1);
    return form_ConfirmSimple->ShowModal() == mrOk;
}

void Tform_Main::TreeViewEdited(TBKMTree& tree, TTreeNode node, std::wstring& text) {
    if (!node) return;
    // The caption as it was tells the tree that nothing is renamed.
    if (!tree.ParentNode(node)) {
        ShowMessageBox(Handle(), Lang(TLang::strDeviceRenaming), ApplicationTitle, MB_OK);
        text = tree.NodeText(node);
    } else if (text.find_first_of(KBadNameChars) != std::wstring::npos) {
        ShowMessageBox(Handle(), Lang(TLang::unusedRename), ApplicationTitle, MB_OK);
        text = tree.NodeText(node);
    }
}

void Tform_Main::TreeViewRenamed(const std::wstring& path) {
    CheckComparedDirs();
    if (!DoRun || DoRun->ScanData->lstDir.Count() == 0) return;
    // A folder inside a compared root changes what the comparison shows.
    const std::wstring upper = UpperCopy(AppendPathDelim(path));
    for (int32_t i = 0; i < ScanSet->PairCount(); ++i) {
        const TDirPairItem* pair = ScanSet->GetPair(i);
        if (upper.find(pair->LeftUpper) != std::wstring::npos || upper.find(pair->RightUpper) != std::wstring::npos) {
            RefreshCompare();
            return;
        }
    }
}

// ---------------------------------------------------------------- selection

void Tform_Main::TreeViewChange(TBKMTree& tree, TTreeNode node) {
    if (StartingUp) return;
    ShowTreeStatus();
    if (node) {
        const bool left = &tree == TreeViewL;
        LeftSideActive = left ? 1 : 0;
        if (left)
            SetLeftTreeCaption(tree.GetSelectedPath());
        else
            SetRightTreeCaption(tree.GetSelectedPath());
        SetLineImage(left);
    }
    UpdateActions();
}

// The shell's icon of the tree's current folder on its path bar. A large shell icon is drawn at
// its own size on the bar's colour first and then shrunk, which looks better than the icon's own
// scaling to the small bar.
void Tform_Main::SetLineImage(bool left) {
    TImage& image = left ? imgLeftLine : imgRightLine;
    TIconHandle& held = left ? FLeftLineIcon : FRightLineIcon;
    TIconHandle icon = (left ? TreeViewL : TreeViewR)->GetSelectedIcon();
    image.SetIcon(nullptr);
    held.Reset();
    const int big = ShellLargeIconHeight;
    if (SmallIconsUsed && big > 32 && icon) {
        const int w = image.Width(), h = image.Height();
        HDC screen = GetDC(nullptr);
        HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
        HBITMAP square = CreateCompatibleBitmap(screen, big, big);
        uint32_t* bits = nullptr;
        HBITMAP fitted = CreateDib32(w, h, &bits);
        if (square && fitted) {
            HGDIOBJ oldFrom = SelectObject(from, square);
            HGDIOBJ oldTo = SelectObject(to, fitted);
            RECT all{0, 0, big, big};
            HBRUSH brush = CreateSolidBrush(ColorToRGB(pnlLpath.Color()));
            FillRect(from, &all, brush);
            DeleteObject(brush);
            DrawIconEx(from, 0, 0, icon.Get(), big, big, 0, nullptr, DI_NORMAL);
            SetStretchBltMode(to, HALFTONE);
            StretchBlt(to, 0, 0, w, h, from, 0, 0, big, big, SRCCOPY);
            SelectObject(from, oldFrom);
            SelectObject(to, oldTo);
            // Drawn opaque: every pixel of the picture is shown.
            for (int i = 0; i < w * h; ++i) bits[i] |= 0xFF000000u;
            image.Picture().Assign(fitted, w, h, false);
            fitted = nullptr;
            image.PictureChanged();
        }
        if (square) DeleteObject(square);
        if (fitted) DeleteObject(fitted);
        DeleteDC(from);
        DeleteDC(to);
        ReleaseDC(nullptr, screen);
        return;
    }
    image.Picture().Clear();
    held = std::move(icon);
    image.SetIcon(held.Get());
}

void Tform_Main::TreeViewEndPopup() {
    for (TBKMTree* tree : {TreeViewL, TreeViewR}) tree->UseRememberedNode = false;
    UpdateActions();
}

void Tform_Main::ShowTreeStatus() {
    if (ViewState != vsTrees && ViewState != vsTreesTable) return;
    auto info = [](const TBKMTree& tree) {
        return tree.GetSelectedInfoText(
            Lang(TLang::Tree_Creation) + L" ", Lang(TLang::Tree_LastWrite) + L" ", Lang(TLang::Tree_NOTDETERMINED),
            Lang(TLang::Tree_NOTEXISTROOT), Lang(TLang::Tree_DRIVE_REMOVABLE), Lang(TLang::Tree_DRIVE_FIXED),
            Lang(TLang::Tree_DRIVE_REMOTE), Lang(TLang::Tree_DRIVE_CDROM), Lang(TLang::Tree_DRIVE_RAMDISK));
    };
    SetLeftStatusText(info(*TreeViewL));
    SetRightStatusText(info(*TreeViewR));
}

// ---------------------------------------------------------------- path bars

void Tform_Main::SetTreeCaption(TPanel& panel, TLabel& label, const std::wstring& path) {
    TTextMeasure measure(lblLeftPath.Font());
    auto width = [&measure](const std::wstring& t) { return measure.Width(t); };
    const int room = panel.Width() - width(L" ") - 3;
    label.SetCaption(L" " + ShortenPathSmart(path, width, std::max(0, room)));
}

void Tform_Main::SetLeftTreeCaption(const std::wstring& path) { SetTreeCaption(pnlLeftPath, lblLeftPath, path); }
void Tform_Main::SetRightTreeCaption(const std::wstring& path) { SetTreeCaption(pnlRightPath, lblRightPath, path); }
std::wstring Tform_Main::GetLeftTreeCaption() const { return lblLeftPath.Caption(); }
std::wstring Tform_Main::GetRightTreeCaption() const { return lblRightPath.Caption(); }
