// The folder trees' events (failures, questions, renames, selection changes), the path bars above
// the trees, and the commands that work on the trees.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main_TableText.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_SetFolder.h"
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
    // The trees' menu is filled at each opening; its folder commands then learn that they came from it.
    pupTree.OnPopup = [this, fill = std::move(pupTree.OnPopup)] {
        if (fill) fill();
        MarkTreeMenuCommands();
    };
    for (TBKMSpeedBtn* b : {&spbHistoryL, &spbHistoryR})
        b->OnClick = [this, b] {
            // The button is drawn by its panel: its own corner, not the panel window's.
            ShowHistoryMenu(static_cast<int>(b->Tag), b->ClientToScreenPoint(POINT{0, b->Height()}));
        };
    // A path bar that changes its width shortens its path again.
    pnlLeftPath.OnResize = [this] { SetLeftTreeCaption(TreeViewL->GetSelectedPath()); };
    pnlRightPath.OnResize = [this] { SetRightTreeCaption(TreeViewR->GetSelectedPath()); };
    for (TControl* c : std::initializer_list<TControl*>{&pnlRightPath, &lblRightPath})
        c->OnClick = [this] {
            if (TreeViewR->CanFocus()) TreeViewR->SetFocus();
        };
}

void Tform_Main::UnwireTreeEvents() {
    for (TBKMTree* tree : {TreeViewL, TreeViewR}) {
        if (!tree) continue;
        tree->OnAlert = nullptr;
        tree->OnRequest = nullptr;
        tree->OnEdited = nullptr;
        tree->OnRenamed = nullptr;
        tree->OnChange = nullptr;
        tree->OnExpanding = nullptr;
        tree->OnCollapsed = nullptr;
        tree->OnEndPopup = nullptr;
    }
    pnlLeftPath.OnResize = nullptr;
    pnlRightPath.OnResize = nullptr;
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
        if (FLineImagesLater)
            FLineImagesPending = true;
        else
            SetLineImage(left);
    }
    UpdateActions();
}

void Tform_Main::SetPendingLineImages() {
    if (!FLineImagesPending) return;
    FLineImagesPending = false;
    EndRootIconPrefetch();
    SetLineImage(false);
    SetLineImage(true);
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
    // While a comparison runs the status bar shows its progress; a tree taking the focus back
    // (the program active again) must not write over it.
    if (DoRun && DoRun->ScanBusy) return;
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

// ---------------------------------------------------------------- tree commands

namespace {

// While a command chosen in the trees' menu runs, the active tree works on the node the menu was
// opened on; afterwards, and for every other caller, on its selected node.
class TMenuNode {
public:
    TMenuNode(TBKMTree& tree, bool fromMenu) : FTree(tree) {
        if (fromMenu) FTree.UseRememberedNode = true;
    }
    ~TMenuNode() { FTree.UseRememberedNode = false; }
    TMenuNode(const TMenuNode&) = delete;
    TMenuNode& operator=(const TMenuNode&) = delete;

private:
    TBKMTree& FTree;
};

}  // namespace

// The items of the trees' menu that act on a folder pass the menu on as their sender.
void Tform_Main::MarkTreeMenuCommands() {
    TMenuItem& items = pupTree.Items();
    for (int i = 0; i < items.Count(); ++i) {
        TMenuItem& item = items.Item(i);
        TAction* a = item.Action();
        if (!a || (a != actSynchronizePath && a != actCreateDir && a != actDeleteDir && a != actRenameDir &&
                   a != actExplore && a != actProperties))
            continue;
        item.CopyFromAction();
        item.SetAction(nullptr);
        item.OnClick = [this, a] {
            TreeMenuCommand = true;
            a->Execute();
            TreeMenuCommand = false;
        };
    }
}

TBKMTree* Tform_Main::FocusedTree() const {
    for (TBKMTree* tree : {TreeViewL, TreeViewR})
        if (tree->Focused()) return tree;
    return nullptr;
}

void Tform_Main::actUpExecute() {
    ActiveTree()->GoUp();
    UpdateActions();
}

void Tform_Main::actCollapseExecute() {
    TBKMTree& tree = *ActiveTree();
    for (TTreeNode node = tree.RootNode(); node; node = tree.NextNode(node))
        if (tree.IsExpanded(node)) tree.Collapse(node);
    if (tree.CanFocus()) tree.SetFocus();
    TreeViewChange(tree, tree.Selected());
}

void Tform_Main::actRefreshExecute() {
    TreeViewL->RefreshAll();
    TreeViewR->RefreshAll();
    UpdateActions();
}

void Tform_Main::actSynchronizePathExecute() {
    {
        TMenuNode node(*ActiveTree(), TreeMenuCommand);
        ActiveTree()->ShowInAnotherTree();
    }
    LeftSideActive = TreeViewL->Focused() ? 1 : 0;
    UpdateActions();
}

// Single-click activation is the tree's hot tracking.
void Tform_Main::actSingleClickExecute() { ToggleTreeSwitch(0x01, &TBKMTree::SetHotTrack); }
void Tform_Main::actAutoExpandExecute() { ToggleTreeSwitch(0x02, &TBKMTree::SetAutoExpand); }

// A switch of the focused tree (else the right one); the right tree's bit is the left one's
// shifted by two.
void Tform_Main::ToggleTreeSwitch(int32_t leftBit, void (TBKMCustomTree::*apply)(bool)) {
    const bool left = TreeViewL->Focused();
    const int32_t bit = left ? leftBit : leftBit << 2;
    TreesCheckContainer ^= bit;
    ((left ? TreeViewL : TreeViewR)->*apply)((TreesCheckContainer & bit) != 0);
    UpdateActions();
}

void Tform_Main::actHistoryExecute() {
    TBKMTree* tree = ActiveTree();
    POINT at{0, 0};
    ClientToScreen(tree->Handle(), &at);
    ShowHistoryMenu(LeftSideActive ? 0 : 1, at);
}

void Tform_Main::ShowHistoryMenu(int side, POINT at) {
    (side == 0 ? TreeViewL : TreeViewR)->PopupHistory(at.x, at.y, Lang(TLang::MNU_ClearHistory));
}

void Tform_Main::actCreateDirExecute() {
    TBKMTree& tree = *ActiveTree();
    TMenuNode node(tree, TreeMenuCommand);
    PrepareSetFolderDialog(false, true, LeftSideActive != 0);
    if (form_SetFolder->ShowModal() != mrOk) return;
    tree.CreateFolder(form_SetFolder->BaseFolder, form_SetFolder->cmbPath.Text(), form_SetFolder->rbtSibling.Checked());
}

void Tform_Main::actDeleteDirExecute() {
    if (ViewState == vsDiskPie) return;
    if (!FocusedTree()) {
        // F8 in the table deletes the table's selected files, through their own question.
        if ((ViewState == vsTable || ViewState == vsTreesTable) && SG1->Focused()) DeleteSelectedFiles();
        return;
    }
    bool deleted = false;
    {
        TMenuNode node(*ActiveTree(), TreeMenuCommand);
        deleted = ActiveTree()->DeleteFolder();
    }
    if (deleted && (RecompareCheckContainer & 0x02))
        RefreshCompare();
    else if (ScanSet && ScanSet->PairCount() > 0)
        CheckComparedDirs();
}

void Tform_Main::actRenameDirExecute() {
    TMenuNode node(*ActiveTree(), TreeMenuCommand);
    ActiveTree()->StartRename();
}

// A shell verb on a file or folder of the table; false (with GetLastError set) when it failed.
bool Tform_Main::RunShellVerb(const wchar_t* verb, const std::wstring& path, unsigned& result) {
    const std::wstring file = LongPathName(path);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_INVOKEIDLIST;
    info.hwnd = Handle();
    info.lpVerb = verb;
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool ok = CallShellExecuteEx(info);
    result = static_cast<unsigned>(reinterpret_cast<INT_PTR>(info.hInstApp));
    return ok;
}

void Tform_Main::ShowShellVerbError(const std::wstring& caption, const wchar_t* what, const std::wstring& path, unsigned result) {
    const DWORD code = GetLastError();
    std::wstring systemText;
    ShowErrorBox(code, caption, systemText,
                 std::wstring(L"An error with the ") + what + L" \r\n\r\n" + path + L"\r\n\r\n" +
                     ShellExecuteErrorText(result));
}

void Tform_Main::actPropertiesExecute() {
    if (TBKMTree* tree = FocusedTree()) {
        TMenuNode node(*tree, TreeMenuCommand);
        tree->ShowProperties();
        return;
    }
    const std::wstring path = AskWhichSide(3);
    if (path.empty()) return;
    unsigned result = 0;
    if (!RunShellVerb(L"properties", path, result)) ShowShellVerbError(Lang(TLang::act_Properties), L"file", path, result);
}

void Tform_Main::actExploreExecute() {
    if (ViewState == vsDiskPie) return;
    if (TBKMTree* tree = FocusedTree()) {
        TMenuNode node(*tree, TreeMenuCommand);
        tree->ExploreFolder();
        return;
    }
    std::wstring path = AskWhichSide(2);
    if (path.empty() || !PathExists(path)) return;
    // A file is explored in its folder.
    if (!FolderExists(path)) path = ExtractParentFolder(path);
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    unsigned result = 0;
    const bool ok = RunShellVerb(L"explore", path, result);
    SetCursor(old);
    if (!ok) ShowShellVerbError(Lang(TLang::v120_ExploreFolder), L"folder", path, result);
}
