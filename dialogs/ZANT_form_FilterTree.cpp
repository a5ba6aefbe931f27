#include "dialogs/ZANT_form_FilterTree.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Monitors.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

Tform_FilterTree* form_FilterTree = nullptr;

Tform_FilterTree* CreateForm_FilterTree() { return CreateDialogOnce(form_FilterTree); }

namespace {

constexpr int kHelpContext = 20;
constexpr SHCONTF kListFlags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

TComPtr<IShellFolder> BindFolder(LPCITEMIDLIST absolute) {
    TComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.Out()))) desktop.Reset();
    if (!desktop || PidlItemCount(absolute) == 0) return desktop;
    TComPtr<IShellFolder> folder;
    if (FAILED(desktop->BindToObject(absolute, nullptr, IID_IShellFolder, folder.OutVoid()))) folder.Reset();
    return folder;
}

HIMAGELIST SmallSystemImages() {
    SHFILEINFOW sfi{};
    return reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &sfi, sizeof(sfi), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

}  // namespace

Tform_FilterTree::Tform_FilterTree() {
    SetBorderStyle(TBorderStyle::bsSizeable);
    SetHelpContext(kHelpContext);
    ApplyDialogFont(*this);
    SetClientSize(460, 480);
    pnlBottom.SetBevelOuter(TBevelCut::bvNone);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    pnlBottom.SetAlign(TAlign::alBottom);
    treeSource.SetAlign(TAlign::alClient);
    treeSource.SetHideSelection(false);
    memTips.SetAutoSize(false);
    memTips.SetWordWrap(true);
    memTips.SetShowAccelChar(false);
    gbxLegend.SetEnabled(false);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    for (TBKMBtnEx* b : {&btnOk, &btnCancel, &btnHelp}) StyleButton(*b);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), kHelpContext); };
    treeSource.OnExpanding = [this](TTreeNode node, bool& allow) {
        allow = !FClearing;
        if (allow) ListChildren(node);
    };
    treeSource.OnCheckClick = [this](bool left, uint16_t x, uint16_t y) {
        TTreeNode node = treeSource.NodeAt(x, y);
        if (!node) {
            ShowMessageBox(Handle(), L"treeSource: ChangeCheck error!", Caption(), MB_OK | MB_ICONWARNING);
            return;
        }
        CheckClick(node, left);
    };
    treeSource.OnDeletion = [this](TTreeNode, LPARAM) {};
    OnCloseQuery = [this](bool&) {
        if (ModalResult() == mrOk && FList) {
            FList->clear();
            CollectSelected(treeSource.RootNode(), *FList);
            FList->insert(FList->end(), FUnreached.begin(), FUnreached.end());
        }
    };
    OnHide = [this] { ClearTree(); };
}

Tform_FilterTree::~Tform_FilterTree() {
    ClearTree();
    if (FCheckImages) ImageList_Destroy(FCheckImages);
}

// ---------------------------------------------------------------- nodes

Tform_FilterTree::TNodeRecord* Tform_FilterTree::Record(TTreeNode node) const {
    return node ? reinterpret_cast<TNodeRecord*>(treeSource.NodeData(node)) : nullptr;
}

int32_t Tform_FilterTree::NodeState(TTreeNode node) const {
    TNodeRecord* r = Record(node);
    return r ? r->State : 0;
}

void Tform_FilterTree::SetState(TTreeNode node, int32_t state) {
    TNodeRecord* r = Record(node);
    if (!r) return;
    r->State = state;
    treeSource.SetStateIndex(node, state == csSelected ? 2 : state == csNotSelected ? 1 : 0);
}

void Tform_FilterTree::SetDescendants(TTreeNode node, int32_t state) {
    for (TTreeNode c = treeSource.FirstChild(node); c; c = treeSource.NextSibling(c)) {
        SetState(c, state);
        SetDescendants(c, state);
    }
}

void Tform_FilterTree::SetAncestors(TTreeNode node, int32_t state) {
    for (TTreeNode p = treeSource.ParentNode(node); p; p = treeSource.ParentNode(p)) SetState(p, state);
}

void Tform_FilterTree::SelectOnly(TTreeNode node) {
    SetState(node, csSelected);
    SetDescendants(node, csNotSelected);
    SetAncestors(node, csNotSelected);
}

void Tform_FilterTree::CheckClick(TTreeNode node, bool leftButton) {
    TNodeRecord* r = Record(node);
    if (!r) return;
    if (leftButton) {
        if (r->State == csNotSelected) SelectOnly(node);
        else if (r->State == csSelected) SetState(node, csNotSelected);
        return;
    }
    if (r->State == csNotSelected) {
        SelectOnly(node);
    } else if (r->State == csSelected) {
        // The selection moves down to the folders directly inside.
        SetState(node, csNotSelected);
        for (TTreeNode c = treeSource.FirstChild(node); c; c = treeSource.NextSibling(c)) SetState(c, csSelected);
    }
}

TPidl Tform_FilterTree::AbsolutePidl(TTreeNode node) const {
    std::vector<TTreeNode> chain;
    for (TTreeNode n = node; n; n = treeSource.ParentNode(n)) chain.push_back(n);
    TPidl pidl;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        TNodeRecord* r = Record(*it);
        if (!r) return TPidl();
        pidl = pidl ? JoinPidls(pidl.Get(), r->Pidl.Get()) : DuplicatePidl(r->Pidl.Get());
    }
    return pidl;
}

std::wstring Tform_FilterTree::NodePath(TTreeNode node) const {
    TPidl pidl = AbsolutePidl(node);
    return pidl ? StripPathDelim(PidlDisplayName(pidl.Get(), true)) : std::wstring();
}

TTreeNode Tform_FilterTree::FindNode(const std::wstring& path) const {
    const std::wstring wanted = UpperCopy(StripPathDelim(path));
    for (TTreeNode n = treeSource.RootNode(); n; n = treeSource.NextNode(n))
        if (Record(n) && UpperCopy(NodePath(n)) == wanted) return n;
    return nullptr;
}

TTreeNode Tform_FilterTree::AddFolderNode(TTreeNode parent, TPidl pidl, const std::wstring& text,
                                          const std::wstring& path, bool hasSubfolders, int32_t state) {
    auto record = std::make_unique<TNodeRecord>();
    record->Pidl = std::move(pidl);
    record->State = state;
    TTreeNode node = treeSource.AddNode(parent, text, reinterpret_cast<LPARAM>(record.get()));
    FRecords.push_back(std::move(record));
    treeSource.SetNodeImages(node, GetShellIconIndex(path, nullptr, false, false, false),
                             GetShellIconIndex(path, nullptr, false, false, true));
    SetState(node, state);
    // A placeholder without a record: the folders below are listed when the node opens.
    if (hasSubfolders) treeSource.AddNode(node, L"", 0);
    return node;
}

void Tform_FilterTree::ClearTree() {
    FClearing = true;
    if (treeSource.HandleAllocated()) treeSource.ClearNodes();
    FRecords.clear();
    FClearing = false;
}

void Tform_FilterTree::FillRoot(const std::wstring& initialFolder) {
    ClearTree();
    TPidl pidl = PathToPidl(initialFolder);
    if (!pidl) {
        ShowMessageBox(Handle(), L"wrong initial path", Caption(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The parent folder tells whether the root has folders below it.
    TPidl parentPidl = DuplicatePidl(pidl.Get());
    RemoveLastPidlItem(parentPidl.Get());
    TComPtr<IShellFolder> parent = BindFolder(parentPidl.Get());
    TPidl last = PidlItemAt(pidl.Get(), PidlItemCount(pidl.Get()) - 1);
    bool subfolders = true;
    if (parent && last)
        subfolders = ShellItemIsFileSysAncestor(parent.Get(), last.Get()) && ShellItemHasSubfolders(parent.Get(), last.Get());
    AddFolderNode(nullptr, std::move(pidl), initialFolder, initialFolder, subfolders, csNotSelected);
}

void Tform_FilterTree::ListChildren(TTreeNode node) {
    TTreeNode first = treeSource.FirstChild(node);
    if (!first || Record(first)) return;  // listed already
    treeSource.DeleteNode(first);
    TPidl absolute = AbsolutePidl(node);
    TComPtr<IShellFolder> folder = absolute ? BindFolder(absolute.Get()) : TComPtr<IShellFolder>();
    if (!folder) return;
    TComPtr<IEnumIDList> items;
    if (folder->EnumObjects(Handle(), kListFlags, items.Out()) != S_OK || !items) return;
    struct TItem {
        TPidl Pidl;
        std::wstring Name, Path;
        bool Subfolders;
    };
    std::vector<TItem> found;
    LPITEMIDLIST child = nullptr;
    while (items->Next(1, &child, nullptr) == S_OK) {
        TPidl item(child);
        if (!ShellItemIsFileSystem(folder.Get(), item.Get())) continue;
        const std::wstring path = ShellItemName(folder.Get(), item.Get(), true);
        const DWORD attr = GetFileAttributesW(LongPathName(path).c_str());
        if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const bool subfolders = ShellItemHasSubfolders(folder.Get(), item.Get());
        found.push_back({std::move(item), ExtractLastPart(path), path, subfolders});
    }
    std::sort(found.begin(), found.end(), [](const TItem& a, const TItem& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.Name.c_str(), -1, b.Name.c_str(), -1) ==
               CSTR_LESS_THAN;
    });
    treeSource.BeginUpdate();
    for (TItem& i : found) AddFolderNode(node, std::move(i.Pidl), i.Name, i.Path, i.Subfolders, csNotSelected);
    treeSource.EndUpdate();
}

bool Tform_FilterTree::SelectByPath(const std::wstring& path) {
    TPidl wanted = PathToPidl(path);
    if (!wanted) return false;
    // Compared by their paths: the shell's item bytes of one folder differ with how it was reached.
    const std::wstring target = UpperCopy(StripPathDelim(PidlDisplayName(wanted.Get(), true)));
    TTreeNode node = treeSource.RootNode();
    while (node) {
        const std::wstring mine = Record(node) ? UpperCopy(NodePath(node)) : std::wstring();
        if (!mine.empty() && target == mine) {
            treeSource.SetSelected(node);
            return true;
        }
        if (mine.empty() || target.compare(0, mine.size() + 1, AppendPathDelim(mine)) != 0) {
            node = treeSource.NextSibling(node);
            continue;
        }
        // On the way: opened, and the walk goes on below it. Stopping here would widen the
        // choice to this ancestor, so only reaching the folder itself answers true.
        treeSource.SetSelected(node);
        ListChildren(node);
        treeSource.Expand(node);
        node = treeSource.FirstChild(node);
    }
    return false;
}

void Tform_FilterTree::CollectSelected(TTreeNode node, std::vector<std::wstring>& out) const {
    for (TTreeNode c = treeSource.FirstChild(node); c; c = treeSource.NextSibling(c)) {
        if (NodeState(c) == csSelected) out.push_back(NodePath(c));
        CollectSelected(c, out);
    }
}

// ---------------------------------------------------------------- setup and showing

void Tform_FilterTree::BuildCheckImages() {
    if (FCheckImages) return;
    const int w = GetSystemMetrics(SM_CXMENUCHECK) + 1, h = GetSystemMetrics(SM_CYMENUCHECK) + 1;
    FCheckImages = ImageList_Create(w, h, ILC_COLOR24, 3, 0);
    HDC screen = GetDC(nullptr);
    const UINT states[3] = {DFCS_BUTTONCHECK | DFCS_INACTIVE, DFCS_BUTTONCHECK, DFCS_BUTTONCHECK | DFCS_CHECKED};
    for (UINT s : states) {
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        RECT box{0, 0, w - 1, h - 1};
        DrawFrameControl(dc, &box, DFC_BUTTON, s & ~DFCS_CHECKED);
        if (s & DFCS_CHECKED) {
            // The tick drawn here: not every system draws it into a memory bitmap.
            HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            const POINT tick[3] = {{w / 4, h / 2}, {w / 2 - 1, h * 3 / 4 - 1}, {w * 3 / 4, h / 4}};
            Polyline(dc, tick, 3);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        SelectObject(dc, old);
        ImageList_Add(FCheckImages, bmp, nullptr);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    ReleaseDC(nullptr, screen);
}

void Tform_FilterTree::Setup(std::vector<std::wstring>* list, const std::wstring& initialFolder) {
    BuildCheckImages();
    treeSource.SetImages(SmallSystemImages());
    treeSource.SetStateImages(FCheckImages);
    FList = list;
    FUnreached.clear();
    FillRoot(initialFolder);
    if (list) {
        for (const std::wstring& entry : *list) {
            if (SelectByPath(entry)) {
                if (NodeState(treeSource.Selected()) != csSelected) SelectOnly(treeSource.Selected());
            } else {
                FUnreached.push_back(entry);
            }
        }
        list->clear();
    }
}

void Tform_FilterTree::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font);
    const int box = GetSystemMetrics(SM_CYMENUCHECK);
    const int legendText = std::max(TextWidthIn(font, chkNotSelected.Caption()), TextWidthIn(font, chkSelected.Caption()));
    const int checkWidth = legendText + box * 3 / 2;
    const int legendWidth = checkWidth + 2 * box + 3;
    const int legendHeight = line + 8 + 2 * (line + 6) + 6;
    pnlBottom.SetHeight(legendHeight + bh + 18);
    gbxLegend.SetBounds(6, 4, legendWidth, legendHeight);
    chkNotSelected.SetBounds(box, line + 6, checkWidth, line + 4);
    chkSelected.SetBounds(box, line + 6 + line + 6, checkWidth, line + 4);
    chkSelected.SetChecked(true);
    memTips.SetBounds(legendWidth + 12, 8, std::max(60, ClientWidth() - legendWidth - 18), legendHeight - 4);
    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnHelp}, font, bh, ClientWidth(), legendHeight + 10);
    SetMinSize(pnlButtons.Width() + btnOk.Width() / 2, 0);
}

void Tform_FilterTree::DoShow() {
    ApplyDialogFont(*this);
    gbxLegend.SetCaption(Lang(TLang::v115_GetDirNames_gbxLegend));
    chkNotSelected.SetCaption(Lang(TLang::v115_GetDirNames_lblZero));
    chkSelected.SetCaption(Lang(TLang::v115_GetDirNames_lblCheck));
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
    memTips.SetCaption(L"Click right mouse button on the image to select/deselect all of subdirectories and files of a "
                    L"directory.\r\n\r\nClick left mouse button on the image to select/deselect a single directory or "
                    L"file only.");
    OnResize = [this] { Layout(); };
    Layout();
    TForm::DoShow();
    CenterOnMainMonitor(Handle());
    if (TTreeNode root = treeSource.RootNode()) {
        treeSource.Expand(root);
        if (!treeSource.Selected()) treeSource.SetSelected(root);
    }
    treeSource.SetFocus();
    if (!FUnreached.empty()) {
        std::wstring text = L"These folders of the list could not be found below " + NodePath(treeSource.RootNode()) +
                            L" and are not shown selected:\r\n";
        for (const std::wstring& u : FUnreached) text += L"\r\n" + u;
        text += L"\r\n\r\nThey stay in the list as they are.";
        ShowMessageBox(Handle(), text, L"Folders not found", MB_OK | MB_ICONWARNING);
    }
}
