/*
 * Shows shell folders as a tree with a check state per node and reads one level at a time. A node
 * that has subfolders first gets an empty child without a record; ListChildren replaces this
 * placeholder with the real folders when the node is opened or when SelectByPath walks through it.
 * The tree holds raw pointers to records owned by FRecords, so nodes must go before records. A
 * record keeps its item relative to the parent, and AbsolutePidl joins the chain whenever a full
 * path is needed.
 */
#include "dialogs/ZANT_unit_FolderCheckTree.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "dialogs/ZANT_unit_PresetList.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_Graphics.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cwchar>
#include <memory>

TComPtr<IShellFolder> BindShellFolder(LPCITEMIDLIST absolute, HRESULT* result) {
    HRESULT dummy = S_OK;
    HRESULT& hr = result ? *result : dummy;
    TComPtr<IShellFolder> desktop;
    hr = SHGetDesktopFolder(desktop.Out());
    if (FAILED(hr)) return TComPtr<IShellFolder>();
    // An empty item list stands for the desktop itself, which is answered directly instead of by
    // binding.
    if (!absolute || PidlItemCount(absolute) == 0) return desktop;
    TComPtr<IShellFolder> folder;
    hr = desktop->BindToObject(absolute, nullptr, IID_IShellFolder, folder.OutVoid());
    if (FAILED(hr) || !folder) {
        // Success without a folder is turned into a failure, so that the result agrees with the
        // empty pointer returned.
        if (SUCCEEDED(hr)) hr = E_FAIL;
        return TComPtr<IShellFolder>();
    }
    return folder;
}

namespace {

// A listing that takes longer than this shows the hourglass until it ends.
constexpr DWORD kHourglassAfterMs = 50;

// The drive root is merely something to ask about: the call returns the system's shared image
// list, which must not be destroyed.
HIMAGELIST SmallSystemImages() {
    SHFILEINFOW sfi{};
    return reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &sfi, sizeof(sfi), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

}  // namespace

TFolderCheckForm::TFolderCheckForm(int helpContext) : FHelpContext(helpContext) {
    SetBorderStyle(TBorderStyle::bsSizeable);
    SetHelpContext(helpContext);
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
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), FHelpContext); };
    // Refusing the expansion keeps the node closed with its placeholder, so a folder that could
    // not be read is tried again at the next opening. While the tree is being cleared, nothing may
    // be listed.
    treeSource.OnExpanding = [this](TTreeNode node, bool& allow) { allow = !FClearing && ListChildren(node); };
    treeSource.OnCheckClick = [this](bool left, uint16_t x, uint16_t y) {
        TTreeNode node = treeSource.NodeAt(x, y);
        if (!node) {
            ShowMessageBox(Handle(), L"treeSource: ChangeCheck error!", Caption(), MB_OK | MB_ICONWARNING);
            return;
        }
        CheckClick(node, left);
    };
    OnResize = [this] { Layout(); };
}

TFolderCheckForm::~TFolderCheckForm() {
    // Nodes and records go first, then the check images. The folder images belong to the system
    // and are left alone.
    ClearTree();
    if (FCheckImages) ImageList_Destroy(FCheckImages);
}

// ---------------------------------------------------------------- nodes

TFolderCheckForm::TNodeRecord* TFolderCheckForm::Record(TTreeNode node) const {
    // Placeholders are added with data 0, so a null record marks them as well as a null node;
    // callers rely on this to tell them from folders.
    return node ? reinterpret_cast<TNodeRecord*>(treeSource.NodeData(node)) : nullptr;
}

int32_t TFolderCheckForm::NodeState(TTreeNode node) const {
    TNodeRecord* r = Record(node);
    return r ? r->State : 0;
}

void TFolderCheckForm::SetState(TTreeNode node, int32_t state) {
    TNodeRecord* r = Record(node);
    if (!r) return;
    r->State = state;
    // State index 0 means no state image in a tree view, so the boxes start at 1: unchecked is 1,
    // checked is 2, and any other state shows none.
    treeSource.SetStateIndex(node, state == csSelected ? 2 : state == csNotSelected ? 1 : 0);
}

// Reaches the nodes already in the tree. Folders not listed yet get their state from ChildState
// when ListChildren adds them.
void TFolderCheckForm::SetDescendants(TTreeNode node, int32_t state) {
    for (TTreeNode c = treeSource.FirstChild(node); c; c = treeSource.NextSibling(c)) {
        SetState(c, state);
        SetDescendants(c, state);
    }
}

void TFolderCheckForm::SetAncestors(TTreeNode node, int32_t state) {
    for (TTreeNode p = treeSource.ParentNode(node); p; p = treeSource.ParentNode(p)) SetState(p, state);
}

TPidl TFolderCheckForm::AbsolutePidl(TTreeNode node) const {
    std::vector<TTreeNode> chain;
    for (TTreeNode n = node; n; n = treeSource.ParentNode(n)) chain.push_back(n);
    TPidl pidl;
    // The chain was collected from the node upwards and is joined from the root down: for B in A
    // it holds B, A, root, and the result grows from root to root+A to root+A+B. The first item is
    // duplicated because its record keeps its own.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        TNodeRecord* r = Record(*it);
        if (!r) return TPidl();
        pidl = pidl ? JoinPidls(pidl.Get(), r->Pidl.Get()) : DuplicatePidl(r->Pidl.Get());
    }
    return pidl;
}

std::wstring TFolderCheckForm::NodePath(TTreeNode node) const {
    TPidl pidl = AbsolutePidl(node);
    return pidl ? StripPathDelim(PidlDisplayName(pidl.Get(), true)) : std::wstring();
}

// Searches the nodes present now and lists nothing, so a folder below an unopened node is not
// found. Case and a closing delimiter make no difference. The path is built anew for every node
// compared, which makes this slow on a large tree.
TTreeNode TFolderCheckForm::FindNode(const std::wstring& path) const {
    const std::wstring wanted = UpperCopy(StripPathDelim(path));
    for (TTreeNode n = treeSource.RootNode(); n; n = treeSource.NextNode(n))
        if (Record(n) && UpperCopy(NodePath(n)) == wanted) return n;
    return nullptr;
}

TTreeNode TFolderCheckForm::AddFolderNode(TTreeNode parent, TPidl pidl, const TChildLook& look, bool hasSubfolders,
                                          int32_t state) {
    auto record = std::make_unique<TNodeRecord>();
    record->Pidl = std::move(pidl);
    record->State = state;
    TTreeNode node = treeSource.AddNode(parent, look.Text, reinterpret_cast<LPARAM>(record.get()));
    // Moving the pointer, or growing the vector, leaves the record at its address, so the one
    // stored in the node stays valid.
    FRecords.push_back(std::move(record));
    treeSource.SetNodeImages(node, look.Image, look.SelectedImage);
    SetState(node, state);
    // The empty child gives the node its expand button; its missing record tells ListChildren that
    // the folder has yet to be read.
    if (hasSubfolders) treeSource.AddNode(node, L"", 0);
    return node;
}

void TFolderCheckForm::ClearTree() {
    FClearing = true;
    // The nodes are deleted while their records still exist, with expansion blocked by FClearing.
    // The handle is checked so that clearing does not create a window just to empty it.
    if (treeSource.HandleAllocated()) treeSource.ClearNodes();
    FRecords.clear();
    FClearing = false;
}

// True means the children are in place, including when there are none; false means the reason was
// told where a path was known and the placeholder is still there.
bool TFolderCheckForm::ListChildren(TTreeNode node) {
    TTreeNode placeholder = treeSource.FirstChild(node);
    if (!placeholder || Record(placeholder)) return true;  // listed already
    TPidl absolute = AbsolutePidl(node);
    if (!absolute) return false;
    const std::wstring path = PidlDisplayName(absolute.Get(), true);
    // The shell lists what it can and says nothing of a folder it could not read, which would
    // show as a folder without folders: the folder is opened here first.
    {
        TFileSystem& fs = FileSystem ? FileSystem() : DefaultFileSystem();
        TFindHandle find;
        WIN32_FIND_DATAW data;
        if (!fs.FindFirst(find, AppendPathDelim(path), data)) {
            const DWORD code = GetLastError();
            // These two codes say the folder could be read but holds no entries, as an empty drive
            // root does, so the listing goes on.
            if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES) {
                TellNotListed(path, code);
                return false;
            }
        }
    }
    HRESULT hr = S_OK;
    TComPtr<IShellFolder> folder = BindShellFolder(absolute.Get(), &hr);
    if (!folder) {
        TellNotListed(path, static_cast<DWORD>(hr));
        return false;
    }
    // The hourglass only for a listing that makes the user wait: most folders list at once.
    std::unique_ptr<TWaitCursor> wait;
    const DWORD started = GetTickCount();
    TComPtr<IEnumIDList> items;
    hr = folder->EnumObjects(Handle(), ListFlags(), items.Out());
    if (FAILED(hr)) {
        TellNotListed(path, static_cast<DWORD>(hr));
        return false;
    }
    struct TItem {
        TPidl Pidl;
        TChildLook Look;
        bool Subfolders;
    };
    std::vector<TItem> found;
    LPITEMIDLIST child = nullptr;
    // EnumObjects may answer S_FALSE with no enumerator, which is not a failure; the null check
    // makes that an empty folder.
    while (items && items->Next(1, &child, nullptr) == S_OK) {
        if (!wait && GetTickCount() - started > kHourglassAfterMs) wait = std::make_unique<TWaitCursor>();
        TPidl item(child);
        if (!ShellItemIsFileSystem(folder.Get(), item.Get())) continue;
        const std::wstring itemPath = ShellItemName(folder.Get(), item.Get(), true);
        const DWORD attr = GetFileAttributesW(LongPathName(itemPath).c_str());
        // The shell also presents some files as folders, such as zip archives, so only real
        // directories pass. An item whose attributes cannot be read is left out.
        if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) continue;
        TChildLook look = ChildLook(folder.Get(), item.Get(), itemPath);
        // Asked before the item is moved into the vector below.
        const bool subfolders = ShellItemHasSubfolders(folder.Get(), item.Get());
        found.push_back({std::move(item), std::move(look), subfolders});
    }
    // Sorted by the text the user sees, ignoring case, in the order of the user's locale.
    std::sort(found.begin(), found.end(), [](const TItem& a, const TItem& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.Look.Text.c_str(), -1, b.Look.Text.c_str(), -1) ==
               CSTR_LESS_THAN;
    });
    const int32_t state = ChildState(NodeState(node));
    treeSource.BeginUpdate();
    // The placeholder goes only after the whole listing has succeeded. If nothing was found the
    // node is left without children, and the next call returns at once.
    treeSource.DeleteNode(placeholder);
    for (TItem& i : found) AddFolderNode(node, std::move(i.Pidl), i.Look, i.Subfolders, state);
    treeSource.EndUpdate();
    return true;
}

void TFolderCheckForm::TellNotListed(const std::wstring& path, DWORD code) {
    std::wstring reason = SysErrorText(code);
    // The code may be a Windows error or an HRESULT. One without a system text is shown as eight
    // hex digits, such as 0x80004005.
    if (reason.empty()) {
        wchar_t number[16];
        swprintf(number, 16, L"0x%08X", static_cast<unsigned>(code));
        reason = number;
    }
    ShowMessageBox(Handle(), StripPathDelim(path) + L" " + Lang(TLang::s_UnreadHere) + L":\r\n" + reason, Caption(),
                   MB_OK | MB_ICONERROR);
}

bool TFolderCheckForm::SelectByPath(const std::wstring& path) {
    TPidl wanted = PathToPidl(path);
    if (!wanted) return false;
    // Compared by their paths: the shell's item bytes of one folder differ with how it was reached.
    const std::wstring target = UpperCopy(StripPathDelim(PidlDisplayName(wanted.Get(), true)));
    TTreeNode node = treeSource.RootNode();
    while (node) {
        // A node without a path, such as a placeholder, compares as empty and is passed over.
        const std::wstring mine = Record(node) ? UpperCopy(NodePath(node)) : std::wstring();
        if (!mine.empty() && target == mine) {
            treeSource.SetSelected(node);
            return true;
        }
        // The delimiter is part of the comparison: C:\WORK is an ancestor of C:\WORK\SRC because
        // the first eight characters equal C:\WORK\, while C:\WORKS\SRC fails and the walk moves
        // to the next sibling.
        if (mine.empty() || target.compare(0, mine.size() + 1, AppendPathDelim(mine)) != 0) {
            node = treeSource.NextSibling(node);
            continue;
        }
        // On the way: opened, and the walk goes on below it. Stopping here would widen the
        // choice to this ancestor, so only reaching the folder itself answers true.
        treeSource.SetSelected(node);
        // On failure the selection stays on this ancestor, so the caller must go by the result and
        // not by the selected node.
        if (!ListChildren(node)) return false;
        treeSource.Expand(node);
        node = treeSource.FirstChild(node);
    }
    return false;
}

// Leaves out the starting node and lists a parent before its children. A selected folder below
// another selected one is reported too.
void TFolderCheckForm::CollectSelected(TTreeNode node, std::vector<TTreeNode>& out) const {
    for (TTreeNode c = treeSource.FirstChild(node); c; c = treeSource.NextSibling(c)) {
        if (NodeState(c) == csSelected) out.push_back(c);
        CollectSelected(c, out);
    }
}

// ---------------------------------------------------------------- images, texts and layout

void TFolderCheckForm::BuildCheckImages() {
    if (FCheckImages) return;
    HDC screen = GetDC(nullptr);
    // With themes on, the boxes look like every other check box of the window.
    HTHEME theme = ThemesEnabled() ? OpenThemeData(nullptr, L"BUTTON") : nullptr;
    SIZE part{GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK)};
    // If the theme gives no usable size, it is dropped and the classic boxes are drawn at the menu
    // check size, which is restored because the call may have changed it.
    if (theme && (FAILED(GetThemePartSize(theme, screen, BP_CHECKBOX, CBS_UNCHECKEDNORMAL, nullptr, TS_DRAW, &part)) ||
                  part.cx <= 0 || part.cy <= 0)) {
        CloseThemeData(theme);
        theme = nullptr;
        part = {GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK)};
    }
    // One pixel more than the box on the right and below keeps a gap: a box of 13 sits in an image
    // of 14.
    const int w = part.cx + 1, h = part.cy + 1;
    FCheckImages = ImageList_Create(w, h, ILC_COLOR24, 3, 0);
    // The order must match the indexes SetState uses: 1 unchecked, 2 checked. The image at 0 just
    // fills the place that a tree view does not draw.
    const UINT states[3] = {DFCS_BUTTONCHECK | DFCS_INACTIVE, DFCS_BUTTONCHECK, DFCS_BUTTONCHECK | DFCS_CHECKED};
    const int themed[3] = {CBS_UNCHECKEDDISABLED, CBS_UNCHECKEDNORMAL, CBS_CHECKEDNORMAL};
    for (int i = 0; i < 3; ++i) {
        const UINT s = states[i];
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        RECT box{0, 0, w - 1, h - 1};
        if (theme) {
            DrawThemeBackground(theme, dc, BP_CHECKBOX, themed[i], &box, nullptr);
        } else {
            DrawFrameControl(dc, &box, DFC_BUTTON, s & ~DFCS_CHECKED);
        }
        if (!theme && (s & DFCS_CHECKED)) {
            // The tick drawn here: not every system draws it into a memory bitmap.
            HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            // In an image of 14 x 14 the tick runs from (3,7) down to (6,9) and up to (10,3).
            const POINT tick[3] = {{w / 4, h / 2}, {w / 2 - 1, h * 3 / 4 - 1}, {w * 3 / 4, h / 4}};
            Polyline(dc, tick, 3);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        // The bitmap must be out of the device context before ImageList_Add can use it. The list
        // takes a copy, so the bitmap is deleted afterwards.
        SelectObject(dc, old);
        ImageList_Add(FCheckImages, bmp, nullptr);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    if (theme) CloseThemeData(theme);
    ReleaseDC(nullptr, screen);
}

void TFolderCheckForm::PrepareImages() {
    // Must come first, since it creates the list handed over below; later calls keep the existing
    // one.
    BuildCheckImages();
    treeSource.SetImages(SmallSystemImages());
    treeSource.SetStateImages(FCheckImages);
}

void TFolderCheckForm::ShowTexts(const std::wstring& tipsCaption, const std::wstring& tips) {
    ApplyDialogFont(*this);
    gbxLegend.SetCaption(Lang(TLang::v115_GetDirNames_gbxLegend));
    chkNotSelected.SetCaption(Lang(TLang::v115_GetDirNames_lblZero));
    chkSelected.SetCaption(Lang(TLang::v115_GetDirNames_lblCheck));
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
    gbxTips.SetCaption(tipsCaption);
    memTips.SetCaption(tips);
    // Comes last because the sizes are measured from the captions and the font just set.
    Layout();
}

void TFolderCheckForm::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font);
    const int box = GetSystemMetrics(SM_CYMENUCHECK);
    const int legendText = std::max(TextWidthIn(font, chkNotSelected.Caption()), TextWidthIn(font, chkSelected.Caption()));
    const int checkWidth = legendText + box * 3 / 2;
    const int legendWidth = checkWidth + 2 * box + 3;
    const int legendHeight = line + 8 + 2 * (line + 6) + 6;
    // With a legend text of 60 and a box of 15, the checks are 82 wide and the legend 115, which
    // leaves 327 of a 460 client width for the tips. In a narrow window the group stops shrinking
    // at 80.
    const int groupWidth = std::max(80, ClientWidth() - legendWidth - 18);
    const int tipsWidth = groupWidth - 16;
    // The tips wrap in their group beside the legend, which takes the height they need.
    const int tipsHeight = WrappedTextHeight(font, memTips.Caption(), tipsWidth);
    // With a line of 13 the legend is 65 high; tips of 52 need 77 and win, so the buttons' panel
    // starts at 91 and the bottom panel is 124 high.
    const int groupHeight = std::max(legendHeight, line + 6 + tipsHeight + 6);
    const int top = groupHeight + 4;
    pnlBottom.SetHeight(top + bh + 18);
    gbxLegend.SetBounds(6, 4, legendWidth, legendHeight);
    chkNotSelected.SetBounds(box, line + 6, checkWidth, line + 4);
    chkSelected.SetBounds(box, line + 6 + line + 6, checkWidth, line + 4);
    chkSelected.SetChecked(true);
    gbxTips.SetBounds(legendWidth + 12, 4, groupWidth, groupHeight);
    memTips.SetBounds(8, line + 6, tipsWidth, tipsHeight);
    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnHelp}, font, bh, ClientWidth(), top + 10);
    // Uses the widths PlaceButtonRow has just set: three buttons of 75 make a row of 237, and half
    // a button more gives a minimum of 274.
    SetMinSize(pnlButtons.Width() + btnOk.Width() / 2, 0);
}
