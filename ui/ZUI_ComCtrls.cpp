/*
 * Wraps the native tree view, date picker, up-down arrows, tabs and trackbar as TControl classes.
 * Settings are kept in fields, so they can be made before a window exists: CreateParams and
 * CreateWnd hand them to a new window. Tree nodes are the exception and live in the native window
 * alone. Notifications come back through WndProc, which turns them into hook methods and events.
 * In the page control, sheets register themselves, and FActive decides which sheet is shown and
 * which tab is selected.
 */
#include "ui/ZUI_ComCtrls.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <vector>

TTreeView::TTreeView(TControl* parent) : TControl(parent) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

// Serves both a new window and UpdateStyle. FHideSelection and FReadOnly mean the opposite of
// their style bits, so they are negated.
DWORD TTreeView::TreeStyle() const {
    DWORD s = 0;
    if (FShowLines) s |= TVS_HASLINES;
    if (FShowRoot) s |= TVS_LINESATROOT;
    if (FShowButtons) s |= TVS_HASBUTTONS;
    if (!FHideSelection) s |= TVS_SHOWSELALWAYS;
    if (!FReadOnly) s |= TVS_EDITLABELS;
    if (FHotTrack) s |= TVS_TRACKSELECT;
    // The tip of an item cut off at the edge is given when the mouse first comes: a tooltip
    // window costs as much to make as the tree itself.
    if (!FToolTipsMade) s |= TVS_NOTOOLTIPS;
    return s;
}

// Called by WndProc on the first mouse move. The flag keeps it to one call per window, and
// TreeStyle leaves the bit out from then on.
void TTreeView::MakeToolTips() {
    // The control makes its tooltip when the style no longer forbids it.
    FToolTipsMade = true;
    LONG_PTR style = GetWindowLongPtrW(FHandle, GWL_STYLE);
    SetWindowLongPtrW(FHandle, GWL_STYLE, style & ~static_cast<LONG_PTR>(TVS_NOTOOLTIPS));
}

void TTreeView::UpdateStyle() {
    if (!HandleAllocated()) return;
    // Bits outside the mask, such as WS_VISIBLE, stay as the window has them. TVS_NOTOOLTIPS needs
    // no place here: TreeStyle adds it only while the window still has it.
    const DWORD mask = TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS | TVS_EDITLABELS | TVS_TRACKSELECT;
    LONG_PTR s = GetWindowLongPtrW(FHandle, GWL_STYLE);
    SetWindowLongPtrW(FHandle, GWL_STYLE, (s & ~static_cast<LONG_PTR>(mask)) | TreeStyle());
    InvalidateRect(FHandle, nullptr, TRUE);
}

void TTreeView::CreateParams(TCreateParams& p) {
    p.ClassName = WC_TREEVIEWW;
    p.Style = WS_CLIPSIBLINGS | TreeStyle();
    p.ExStyle = WS_EX_CLIENTEDGE;
}

void TTreeView::CreateWnd() {
    TControl::CreateWnd();
    if (!HandleAllocated()) return;
    if (FImages) TreeView_SetImageList(FHandle, FImages, TVSIL_NORMAL);
    if (FStateImages) TreeView_SetImageList(FHandle, FStateImages, TVSIL_STATE);
}

void TTreeView::DestroyWnd() {
    TControl::DestroyWnd();
    // The next window starts with TVS_NOTOOLTIPS again, so its first mouse move has to make the
    // tooltip anew.
    FToolTipsMade = false;
}

void TTreeView::SetImages(HIMAGELIST images) {
    FImages = images;
    if (HandleAllocated()) TreeView_SetImageList(FHandle, images, TVSIL_NORMAL);
}

void TTreeView::SetStateImages(HIMAGELIST images) {
    FStateImages = images;
    if (HandleAllocated()) TreeView_SetImageList(FHandle, images, TVSIL_STATE);
}

// A null parent adds at the top level. The mask names just text and data; images and the children
// mark are set by SetNodeImages and SetHasChildren.
TTreeNode TTreeView::AddNode(TTreeNode parent, const std::wstring& text, LPARAM data, TTreeNode after) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent ? parent : TVI_ROOT;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    // The struct wants a writable pointer, though the control only reads the text and keeps its
    // own copy.
    ins.item.pszText = const_cast<wchar_t*>(text.c_str());
    ins.item.lParam = data;
    return TreeView_InsertItem(Handle(), &ins);
}

void TTreeView::DeleteNode(TTreeNode node) {
    if (node && HandleAllocated()) TreeView_DeleteItem(FHandle, node);
}

void TTreeView::DeleteChildren(TTreeNode node) {
    if (!HandleAllocated()) return;
    // The children are gathered first, because a deleted node can no longer be asked for its next
    // sibling.
    std::vector<TTreeNode> kids;
    for (TTreeNode c = FirstChild(node); c; c = NextSibling(c)) kids.push_back(c);
    // The subtree goes along, and the control sends TVN_DELETEITEM for each node in it, so
    // OnDeletion gets every node with its data.
    for (TTreeNode c : kids) TreeView_DeleteItem(FHandle, c);
}

void TTreeView::ClearNodes() {
    if (HandleAllocated()) TreeView_DeleteAllItems(FHandle);
}

int TTreeView::NodeCount() const { return FHandle ? static_cast<int>(TreeView_GetCount(FHandle)) : 0; }

TTreeNode TTreeView::RootNode() const { return FHandle ? TreeView_GetRoot(FHandle) : nullptr; }
TTreeNode TTreeView::FirstChild(TTreeNode node) const { return FHandle ? TreeView_GetChild(FHandle, node) : nullptr; }
TTreeNode TTreeView::NextSibling(TTreeNode node) const { return FHandle && node ? TreeView_GetNextSibling(FHandle, node) : nullptr; }
TTreeNode TTreeView::PrevSibling(TTreeNode node) const { return FHandle && node ? TreeView_GetPrevSibling(FHandle, node) : nullptr; }
TTreeNode TTreeView::ParentNode(TTreeNode node) const { return FHandle && node ? TreeView_GetParent(FHandle, node) : nullptr; }

// Walks the tree in the order it reads when fully open: first child, else next sibling, else the
// next sibling of the nearest ancestor that has one. For A with a child A1, followed by B, it
// gives A, A1, B, null. A null node starts at the root, so a loop must stop at the null it gets.
TTreeNode TTreeView::NextNode(TTreeNode node) const {
    if (!node) return RootNode();
    if (TTreeNode c = FirstChild(node)) return c;
    for (TTreeNode n = node; n; n = ParentNode(n))
        if (TTreeNode s = NextSibling(n)) return s;
    return nullptr;
}

std::wstring TTreeView::NodeText(TTreeNode node) const {
    if (!FHandle || !node) return {};
    std::vector<wchar_t> buf(1024);
    for (;;) {
        TVITEMW it{};
        it.mask = TVIF_TEXT;
        it.hItem = node;
        it.pszText = buf.data();
        it.cchTextMax = static_cast<int>(buf.size());
        if (!TreeView_GetItem(FHandle, &it)) return {};
        size_t len = wcsnlen(buf.data(), buf.size());
        // The control cuts a long text without saying so, and a text that fills the buffer may be
        // a cut one. The buffer then grows fourfold, 1024, 4096, 16384, 65536, and at the last
        // size the text is taken as it comes.
        if (len + 1 < buf.size() || buf.size() >= 65536) return std::wstring(buf.data(), len);
        buf.resize(buf.size() * 4);
    }
}

void TTreeView::SetNodeText(TTreeNode node, const std::wstring& text) {
    TVITEMW it{};
    it.mask = TVIF_TEXT;
    it.hItem = node;
    it.pszText = const_cast<wchar_t*>(text.c_str());
    if (FHandle) TreeView_SetItem(FHandle, &it);
}

// Zero also stands for no window, no node or a failed query, so a stored zero cannot be told from
// these.
LPARAM TTreeView::NodeData(TTreeNode node) const {
    TVITEMW it{};
    it.mask = TVIF_PARAM;
    it.hItem = node;
    if (!FHandle || !node || !TreeView_GetItem(FHandle, &it)) return 0;
    return it.lParam;
}

void TTreeView::SetNodeData(TTreeNode node, LPARAM data) {
    TVITEMW it{};
    it.mask = TVIF_PARAM;
    it.hItem = node;
    it.lParam = data;
    if (FHandle) TreeView_SetItem(FHandle, &it);
}

void TTreeView::SetNodeImages(TTreeNode node, int image, int selectedImage) {
    TVITEMW it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = node;
    it.iImage = image;
    it.iSelectedImage = selectedImage;
    if (FHandle) TreeView_SetItem(FHandle, &it);
}

int TTreeView::StateIndex(TTreeNode node) const {
    if (!FHandle || !node) return 0;
    // The index of the state image sits in bits 12 to 15: a state of 0x2000 gives 2. Index 0 means
    // no state image.
    return static_cast<int>((TreeView_GetItemState(FHandle, node, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12);
}

void TTreeView::SetStateIndex(TTreeNode node, int index) {
    // Only the masked bits are written, so the expanded and selected states stay. The index has to
    // fit in four bits: 16 shifts past the mask and leaves 0.
    if (FHandle && node) TreeView_SetItemState(FHandle, node, INDEXTOSTATEIMAGEMASK(index), TVIS_STATEIMAGEMASK);
}

// Reads the children mark and not the children, so it can be true for a node that has none yet.
bool TTreeView::HasChildren(TTreeNode node) const {
    TVITEMW it{};
    it.mask = TVIF_CHILDREN;
    it.hItem = node;
    if (!FHandle || !node || !TreeView_GetItem(FHandle, &it)) return false;
    return it.cChildren != 0;
}

// With the mark a node gets its button before its children exist, and OnExpanding can add them
// when it is opened.
void TTreeView::SetHasChildren(TTreeNode node, bool value) {
    TVITEMW it{};
    it.mask = TVIF_CHILDREN;
    it.hItem = node;
    it.cChildren = value ? 1 : 0;
    if (FHandle) TreeView_SetItem(FHandle, &it);
}

TTreeNode TTreeView::Selected() const { return FHandle ? TreeView_GetSelection(FHandle) : nullptr; }

// The control sends its selection notifications for this call too: OnChanging may refuse it and
// OnChange follows as after a click. A null node clears the selection.
void TTreeView::SetSelected(TTreeNode node) {
    if (FHandle) TreeView_SelectItem(FHandle, node);
}

void TTreeView::Expand(TTreeNode node, bool recurse) {
    if (!FHandle || !node) return;
    // Opened before its children are walked, since OnExpanding may only now add them.
    TreeView_Expand(FHandle, node, TVE_EXPAND);
    if (recurse)
        for (TTreeNode c = FirstChild(node); c; c = NextSibling(c)) Expand(c, true);
}

void TTreeView::Collapse(TTreeNode node) {
    if (FHandle && node) TreeView_Expand(FHandle, node, TVE_COLLAPSE);
}

bool TTreeView::IsExpanded(TTreeNode node) const {
    return FHandle && node && (TreeView_GetItemState(FHandle, node, TVIS_EXPANDED) & TVIS_EXPANDED);
}

void TTreeView::MakeVisible(TTreeNode node) {
    if (FHandle && node) TreeView_EnsureVisible(FHandle, node);
}

RECT TTreeView::NodeRect(TTreeNode node, bool textOnly) const {
    RECT r{};
    if (FHandle && node) TreeView_GetItemRect(FHandle, node, &r, textOnly);
    return r;
}

UINT TTreeView::HitTest(int x, int y, TTreeNode* node) const {
    TVHITTESTINFO hi{};
    hi.pt = POINT{x, y};
    TTreeNode n = FHandle ? TreeView_HitTest(FHandle, &hi) : nullptr;
    if (node) *node = n;
    // Without a window the flags stay 0, which NodeAt reads as a miss.
    return hi.flags;
}

TTreeNode TTreeView::NodeAt(int x, int y) const {
    TTreeNode n = nullptr;
    UINT f = HitTest(x, y, &n);
    // The whole row counts as the node: label, icon, button, indent and the space to the right.
    return (f & (TVHT_ONITEM | TVHT_ONITEMBUTTON | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT)) ? n : nullptr;
}

void TTreeView::SortChildren(TTreeNode node, PFNTVCOMPARE compare, LPARAM data, bool recurse) {
    if (!FHandle) return;
    // The control hands compare the lParam values of two nodes, with data as the third argument,
    // so the order comes from the node data and not from the text.
    TVSORTCB sort{node ? node : TVI_ROOT, compare, data};
    TreeView_SortChildrenCB(FHandle, &sort, FALSE);
    if (recurse)
        for (TTreeNode c = FirstChild(node ? node : nullptr); c; c = NextSibling(c))
            if (FirstChild(c)) SortChildren(c, compare, data, true);
}

void TTreeView::BeginUpdate() {
    // Calls nest: only the outermost pair turns drawing off and on.
    if (FUpdateCount++ == 0 && HandleAllocated()) SendMessageW(FHandle, WM_SETREDRAW, FALSE, 0);
}

void TTreeView::EndUpdate() {
    // An EndUpdate without its BeginUpdate does nothing, as the count stops at 0.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && HandleAllocated()) {
        SendMessageW(FHandle, WM_SETREDRAW, TRUE, 0);
        // Turning drawing on again does not paint what changed meanwhile, so the whole tree is
        // marked for painting.
        InvalidateRect(FHandle, nullptr, TRUE);
    }
}

// With no handler the answer is yes; a handler refuses by clearing allow. CanExpand and
// CanCollapse work the same way.
bool TTreeView::CanChange(TTreeNode node) {
    bool allow = true;
    if (OnChanging) OnChanging(node, allow);
    return allow;
}

void TTreeView::Change(TTreeNode node) {
    if (OnChange) OnChange(node);
}

bool TTreeView::CanExpand(TTreeNode node) {
    bool allow = true;
    if (OnExpanding) OnExpanding(node, allow);
    return allow;
}

void TTreeView::DoExpanded(TTreeNode node) {
    if (OnExpanded) OnExpanded(node);
}

bool TTreeView::CanCollapse(TTreeNode node) {
    bool allow = true;
    if (OnCollapsing) OnCollapsing(node, allow);
    return allow;
}

void TTreeView::DoCollapsed(TTreeNode node) {
    if (OnCollapsed) OnCollapsed(node);
}

bool TTreeView::CanEdit(TTreeNode node) {
    // A read-only tree refuses without asking OnEditing.
    bool allow = !FReadOnly;
    if (allow && OnEditing) OnEditing(node, allow);
    return allow;
}

void TTreeView::Edit(TTreeNode node, std::wstring& text) {
    if (OnEdited) OnEdited(node, text);
}

void TTreeView::Delete(TTreeNode node, LPARAM data) {
    if (OnDeletion) OnDeletion(node, data);
}

LRESULT TTreeView::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MOUSEMOVE && !FToolTipsMade) MakeToolTips();
    if (msg == CN_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        switch (hdr->code) {
            case TVN_SELCHANGINGW: {
                auto* nm = reinterpret_cast<NMTREEVIEWW*>(lp);
                // To the control a nonzero result forbids the step, so the hook's yes becomes
                // FALSE. Expanding and label editing below are answered the same way.
                return CanChange(nm->itemNew.hItem) ? FALSE : TRUE;
            }
            case TVN_SELCHANGEDW:
                Change(reinterpret_cast<NMTREEVIEWW*>(lp)->itemNew.hItem);
                return 0;
            case TVN_ITEMEXPANDINGW: {
                auto* nm = reinterpret_cast<NMTREEVIEWW*>(lp);
                bool ok = (nm->action & TVE_EXPAND) ? CanExpand(nm->itemNew.hItem) : CanCollapse(nm->itemNew.hItem);
                return ok ? FALSE : TRUE;
            }
            case TVN_ITEMEXPANDEDW: {
                auto* nm = reinterpret_cast<NMTREEVIEWW*>(lp);
                if (nm->action & TVE_EXPAND) DoExpanded(nm->itemNew.hItem);
                else DoCollapsed(nm->itemNew.hItem);
                return 0;
            }
            case TVN_BEGINLABELEDITW:
                return CanEdit(reinterpret_cast<NMTVDISPINFOW*>(lp)->item.hItem) ? FALSE : TRUE;
            case TVN_ENDLABELEDITW: {
                auto* nm = reinterpret_cast<NMTVDISPINFOW*>(lp);
                // A null text means the edit was given up, which is not the same as a text the
                // user emptied.
                if (!nm->item.pszText) {
                    EditCancelled(nm->item.hItem);
                    return FALSE;
                }
                std::wstring text = nm->item.pszText;
                Edit(nm->item.hItem, text);
                // An empty text, typed or left by the hook, keeps the old label.
                if (text.empty()) return FALSE;
                SetNodeText(nm->item.hItem, text);
                return FALSE;  // the text is set here, possibly changed by the hook
            }
            case TVN_DELETEITEMW: {
                auto* nm = reinterpret_cast<NMTREEVIEWW*>(lp);
                // For a deletion the control fills in itemOld; itemNew says nothing here.
                Delete(nm->itemOld.hItem, nm->itemOld.lParam);
                return 0;
            }
            case NM_DBLCLK:
                DblClick();
                return 0;
            case NM_CLICK:
                Click();
                return 0;
            case NM_RCLICK: {
                POINT pt;
                GetCursorPos(&pt);
                if (FRightClickSelect) {
                    // NodeAt takes client coordinates while WM_CONTEXTMENU carries screen
                    // coordinates, so the point is kept in both. A click beside the nodes leaves
                    // the selection alone.
                    POINT client = pt;
                    ScreenToClient(FHandle, &client);
                    if (TTreeNode n = NodeAt(client.x, client.y)) SetSelected(n);
                }
                // The context menu is shown here, after the selection moved, and is over when
                // this notification returns; the tree is told not to ask for it again.
                SendMessageW(FHandle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(FHandle), MAKELPARAM(pt.x, pt.y));
                return 1;
            }
            default:
                return 0;
        }
    }
    return TControl::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------- TDateTimePicker

TDateTimePicker::TDateTimePicker(TControl* parent) : TControl(parent) {
    SetTabStop(true);
    SetParentColor(false);
    // Gives the field a valid date from the start, as CreateWnd sends it to the control unchecked.
    GetLocalTime(&FValue);
    SetBounds(0, 0, 100, 21);
}

void TDateTimePicker::SetKind(TDateTimeKind kind) {
    if (kind == FKind) return;
    FKind = kind;
    if (HandleAllocated()) {
        // The kind is a style chosen in CreateParams, so the window is made anew. What the user
        // entered is read back first, because CreateWnd fills the new window from FValue.
        FValue = Value();
        RecreateWnd();
    }
}

void TDateTimePicker::CreateParams(TCreateParams& p) {
    p.ClassName = DATETIMEPICK_CLASSW;
    p.Style = WS_CLIPSIBLINGS | (FKind == TDateTimeKind::dtkTime ? DTS_TIMEFORMAT : DTS_SHORTDATEFORMAT);
}

void TDateTimePicker::CreateWnd() {
    TControl::CreateWnd();
    if (HandleAllocated()) SendMessageW(FHandle, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&FValue));
}

SYSTEMTIME TDateTimePicker::Value() const {
    SYSTEMTIME st = FValue;
    // The user's changes are in the window, so it is asked first. FValue answers when there is no
    // window or the control reports no valid time.
    if (FHandle && SendMessageW(FHandle, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return FValue;
    return st;
}

void TDateTimePicker::SetValue(const SYSTEMTIME& value) {
    FValue = value;
    if (FHandle) SendMessageW(FHandle, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&FValue));
}

// ---------------------------------------------------------------- TSpinEdit

TSpinEdit::TSpinEdit(TControl* parent) : TEdit(parent) {
    SetCaption(L"0");
}

void TSpinEdit::SetRange(int minValue, int maxValue) {
    FMin = minValue;
    FMax = maxValue;
    // The range is for the arrows; Value and SetValue do not clamp to it.
    if (FArrows) SendMessageW(FArrows, UDM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
}

void TSpinEdit::SetIncrement(int step) {
    FIncrement = step > 0 ? step : 1;
    if (!FArrows) return;
    // A single entry, valid from second 0, gives the same step however long an arrow is held.
    UDACCEL accel{0, static_cast<UINT>(FIncrement)};
    SendMessageW(FArrows, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
}

int TSpinEdit::Value() const {
    const std::wstring text = Caption();
    wchar_t* end = nullptr;
    const long v = wcstol(text.c_str(), &end, 10);
    // Takes the number at the start of the text: "12px" gives 12. For "" or "abc" nothing is read,
    // end stays at the start and the value is 0.
    return end == text.c_str() ? 0 : static_cast<int>(v);
}

void TSpinEdit::SetValue(int value) { SetCaption(std::to_wstring(value)); }

void TSpinEdit::CreateWnd() {
    TEdit::CreateWnd();
    if (!HandleAllocated()) return;
    // The arrows stand beside the edit, on the same parent; they follow its bounds.
    FArrows = CreateWindowExW(0, UPDOWN_CLASSW, L"",
                              WS_CHILD | (Visible() ? WS_VISIBLE : 0) | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_SETBUDDYINT,
                              0, 0, 0, 0, GetParent(FHandle), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!FArrows) return;
    // As the buddy, the edit gets the number written into its text by UDS_SETBUDDYINT, and
    // UDS_ARROWKEYS lets the up and down keys step it.
    SendMessageW(FArrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(FHandle), 0);
    // The range goes before the position, which the arrows clamp to the range they have at that
    // moment.
    SendMessageW(FArrows, UDM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
    SendMessageW(FArrows, UDM_SETPOS32, 0, static_cast<LPARAM>(Value()));
    if (FIncrement != 1) SetIncrement(FIncrement);
    EnableWindow(FArrows, Enabled());
    PlaceArrows();
}

void TSpinEdit::DestroyWnd() {
    // The arrows are a sibling of the edit and not its child, so they would outlive its window.
    if (FArrows) DestroyWindow(FArrows);
    FArrows = nullptr;
    TEdit::DestroyWnd();
}

void TSpinEdit::PlaceArrows() {
    if (!FArrows) return;
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    // The arrows lie outside the bounds of the edit: with Left 10 and Width 50 they start at 60
    // and take the width of a scroll bar more.
    SetWindowPos(FArrows, nullptr, Left() + Width(), Top(), w, Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TSpinEdit::SetBounds(int left, int top, int width, int height) {
    // The base call goes first, because PlaceArrows reads the bounds it sets.
    TEdit::SetBounds(left, top, width, height);
    PlaceArrows();
}

void TSpinEdit::SetVisible(bool visible) {
    TEdit::SetVisible(visible);
    // A sibling window does not follow the edit, so it is shown or hidden here, without taking the
    // activation.
    if (FArrows) ShowWindow(FArrows, visible ? SW_SHOWNA : SW_HIDE);
}

void TSpinEdit::SetEnabled(bool enabled) {
    TEdit::SetEnabled(enabled);
    if (FArrows) EnableWindow(FArrows, enabled);
}

// ---------------------------------------------------------------- TTabSheet

TTabSheet::TTabSheet(TPageControl* pageControl) : TControl(pageControl), FPageControl(pageControl) {
    SetAlign(TAlign::alClient);
    // AddPage shows the sheet if it is the active page and hides it otherwise.
    FPageControl->AddPage(this);
}

TTabSheet::~TTabSheet() {
    // Null once the page control has gone first, so the two can be destroyed in either order.
    if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::CreateParams(TCreateParams& p) {
    TControl::CreateParams(p);
    p.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // Lets dialog keyboard navigation step into the controls on the sheet.
    p.ExStyle |= WS_EX_CONTROLPARENT;
}

void TTabSheet::SetCaption(const std::wstring& text) {
    TControl::SetCaption(text);
    if (FPageControl) FPageControl->PageCaptionChanged(this);
}

// Searched for on each call, so the index stays right when other pages are removed; -1 for a sheet
// that is in no page control.
int TTabSheet::PageIndex() const {
    if (!FPageControl) return -1;
    const auto& pages = FPageControl->FPages;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == this) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- TPageControl

namespace {

// The letter after a single '&' of a caption, upper-cased; 0 when there is none.
wchar_t AccelChar(const std::wstring& caption) {
    // A doubled "&&" is a plain ampersand and is skipped as a pair: "A && &B" gives B. The bound
    // leaves out the last character, so a closing '&' marks nothing and an empty caption ends at
    // once.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] != L'&') return static_cast<wchar_t>(std::towupper(caption[i + 1]));
        ++i;
    }
    return 0;
}

}  // namespace

TPageControl::TPageControl(TControl* parent) : TControl(parent) {
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
    // Sheets destroyed later then skip RemovePage instead of calling into a page control that is
    // gone.
    for (TTabSheet* p : FPages) p->FPageControl = nullptr;
}

TTabSheet* TPageControl::Page(int index) const {
    return index >= 0 && index < PageCount() ? FPages[static_cast<size_t>(index)] : nullptr;
}

void TPageControl::CreateParams(TCreateParams& p) {
    TControl::CreateParams(p);
    p.Style |= WS_CLIPCHILDREN;
    p.ExStyle |= WS_EX_CONTROLPARENT;
}

void TPageControl::CreateWnd() {
    TControl::CreateWnd();
    if (!HandleAllocated()) return;
    FTabs = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0,
                            Width(), Height(), FHandle, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!FTabs) return;
    // The sheets are siblings of the tab control and lie over its display area; above them in the
    // window order it would cover them.
    SetWindowPos(FTabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Font and tabs come before Realign, because together they decide how much room
    // AdjustClientRect leaves the sheets.
    SendMessageW(FTabs, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), FALSE);
    PlaceTabs();
    InsertTabs();
    ShowActive();
    Realign();
}

void TPageControl::DestroyWnd() {
    // Cleared before the window goes, so that messages arriving meanwhile do not use the handle.
    FTabs = nullptr;  // goes with its parent
    TControl::DestroyWnd();
}

void TPageControl::PlaceTabs() {
    if (!FTabs) return;
    RECT r;
    GetClientRect(FHandle, &r);
    SetWindowPos(FTabs, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TPageControl::FontChanged() {
    TControl::FontChanged();
    if (FTabs) {
        SendMessageW(FTabs, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
        Realign();  // a new font changes the height of the tabs
    }
}

void TPageControl::AdjustClientRect(RECT& rect) {
    // FALSE turns the outer rectangle into the display area by taking off tabs and borders.
    // Without tabs the sheets get the whole area.
    if (FTabs) TabCtrl_AdjustRect(FTabs, FALSE, &rect);
}

void TPageControl::InsertTabs() {
    if (!FTabs) return;
    // Pages may have been added before the window existed. Starting from none keeps each tab at
    // the index of its page in FPages, which the other methods rely on.
    TabCtrl_DeleteAllItems(FTabs);
    for (size_t i = 0; i < FPages.size(); ++i) {
        std::wstring text = FPages[i]->Caption();
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        SendMessageW(FTabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}

void TPageControl::AddPage(TTabSheet* page) {
    FPages.push_back(page);
    // The first page becomes the active one, without OnChange.
    if (FActive < 0) FActive = 0;
    page->SetVisible(page == ActivePage());
    if (!FTabs) return;
    // A sheet registers from its constructor, so the caption comes later, through
    // PageCaptionChanged.
    std::wstring text = page->Caption();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    // The page is in FPages already, so its tab goes at the size less one: the third page gets
    // index 2.
    SendMessageW(FTabs, TCM_INSERTITEMW, FPages.size() - 1, reinterpret_cast<LPARAM>(&item));
    ShowActive();
}

void TPageControl::RemovePage(TTabSheet* page) {
    // Taken before the erase, as PageIndex looks the sheet up in FPages.
    const int index = page->PageIndex();
    if (index < 0) return;
    FPages.erase(FPages.begin() + index);
    if (FTabs) TabCtrl_DeleteItem(FTabs, index);
    // Keeps FActive within the pages: when page 2 of three is active and removed, 1 becomes
    // active; after the sole page it is -1.
    if (FActive >= PageCount()) FActive = PageCount() - 1;
    if (FHandle) ShowActive();
}

void TPageControl::PageCaptionChanged(TTabSheet* page) {
    const int index = page->PageIndex();
    if (!FTabs || index < 0) return;
    std::wstring text = page->Caption();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(FTabs, TCM_SETITEMW, index, reinterpret_cast<LPARAM>(&item));
    Realign();  // the tabs may take another row height
}

// Makes tab and sheets follow FActive, so callers set that first. Selecting a tab by message sends
// no TCN_SELCHANGE, and this does not come back as a user's choice.
void TPageControl::ShowActive() {
    if (FTabs && TabCtrl_GetCurSel(FTabs) != FActive) TabCtrl_SetCurSel(FTabs, FActive);
    // The new page first, so the area is never without one.
    if (TTabSheet* active = ActivePage()) active->SetVisible(true);
    for (TTabSheet* p : FPages)
        if (p != ActivePage()) p->SetVisible(false);
}

void TPageControl::SetActivePageIndex(int index) {
    // -1 is accepted and leaves no page shown. OnChange is not called, since the program knows of
    // its own choice.
    if (index < -1 || index >= PageCount() || index == FActive) return;
    FActive = index;
    ShowActive();
}

// Clicks, Ctrl+Tab and the letters of the tabs end here. False, with no event, when the index is
// no page or is active already.
bool TPageControl::UserSelect(int index) {
    if (index < 0 || index >= PageCount() || index == FActive) return false;
    TTabSheet* old = ActivePage();
    // The focus does not stay on a control that is hidden with its page: it goes to the tabs.
    const HWND focus = GetFocus();
    // Found out before ShowActive hides the old page, as the focus may have moved by then.
    const bool focusInOld = old && old->HandleAllocated() && focus && IsChild(old->Handle(), focus);
    FActive = index;
    ShowActive();
    if (focusInOld && FTabs) ::SetFocus(FTabs);
    // Comes last, so the handler finds the new page shown and the focus settled.
    if (OnChange) OnChange();
    return true;
}

void TPageControl::SelectNextPage(bool forward) {
    if (PageCount() < 2) return;
    const int n = PageCount();
    // Going back adds n - 1 instead of taking 1 off, which keeps the sum from going negative: with
    // three pages, back from 0 gives (0 + 2) % 3 = 2, and forward from 2 gives 0.
    UserSelect(((FActive < 0 ? 0 : FActive) + (forward ? 1 : n - 1)) % n);
}

bool TPageControl::DialogKey(const MSG& m) {
    if (!HandleAllocated() || !Showing() || !IsWindowEnabled(FHandle)) return false;
    if (m.message == WM_KEYDOWN && m.wParam == VK_TAB) {
        const HWND focus = GetFocus();
        // The key belongs to the page control that has the focus on or in it; otherwise it is left
        // to others.
        if (!focus || (focus != FHandle && !IsChild(FHandle, focus))) return false;
        SelectNextPage((KeyboardShiftState() & ssShift) == 0);
        return true;
    }
    if (m.message == WM_SYSCHAR) {
        // Upper case on both sides, so Alt+s finds "&Second". A caption without a mark gives 0,
        // which no letter equals. The focus may be anywhere on the form.
        const wchar_t key = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(m.wParam)));
        for (int i = 0; i < PageCount(); ++i) {
            if (AccelChar(Page(i)->Caption()) != key) continue;
            // On the page already active this does nothing, yet the focus goes to the tabs and the
            // key counts as used.
            UserSelect(i);
            if (FTabs) ::SetFocus(FTabs);
            return true;
        }
    }
    return false;
}

LRESULT TPageControl::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lp);
            if (FTabs && hdr->hwndFrom == FTabs) {
                if (hdr->code == TCN_SELCHANGE) {
                    const int sel = TabCtrl_GetCurSel(FTabs);
                    // The tab control has switched its own selection by now, so a choice that was
                    // not taken is put back.
                    if (!UserSelect(sel)) TabCtrl_SetCurSel(FTabs, FActive);
                }
                return 0;
            }
            break;
        }
        case WM_SIZE: {
            // The tabs get their new size before the base class handles the message, so a layout
            // done there measures tabs that fit.
            PlaceTabs();
            break;
        }
        case WM_SETFOCUS:
            // The tab control is the one with the tab stop and the arrow keys, so the focus is
            // handed on to it.
            if (FTabs) ::SetFocus(FTabs);
            return 0;
        default:
            break;
    }
    return TControl::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------- TTrackBar

TTrackBar::TTrackBar(TControl* parent) : TControl(parent) {
    SetTabStop(true);
    SetBounds(0, 0, 150, 25);
}

void TTrackBar::CreateParams(TCreateParams& p) {
    p.ClassName = TRACKBAR_CLASSW;
    p.Style = WS_CLIPSIBLINGS | TBS_HORZ | TBS_AUTOTICKS;
}

void TTrackBar::CreateWnd() {
    TControl::CreateWnd();
    if (!HandleAllocated()) return;
    // The range goes before the position, which the trackbar clamps to it; FALSE saves drawing
    // until the position is set.
    SendMessageW(FHandle, TBM_SETRANGEMIN, FALSE, 0);
    SendMessageW(FHandle, TBM_SETRANGEMAX, FALSE, FMax);
    SendMessageW(FHandle, TBM_SETPOS, TRUE, FPosition);
}

void TTrackBar::SetMax(int value) {
    FMax = std::max(value, 0);
    if (HandleAllocated()) SendMessageW(FHandle, TBM_SETRANGEMAX, TRUE, FMax);
    // A smaller maximum pulls the position along: at 8, a new maximum of 5 gives 5 and raises
    // OnChange.
    Changed(std::min(FPosition, FMax));
}

void TTrackBar::SetPosition(int value) {
    // std::clamp needs a maximum of at least 0, which SetMax sees to.
    const int position = std::clamp(value, 0, FMax);
    if (HandleAllocated()) SendMessageW(FHandle, TBM_SETPOS, TRUE, position);
    Changed(position);
}

// Changes by the program and by the user both end here and raise OnChange. An equal position is
// dropped, so repeated scroll messages give one event.
void TTrackBar::Changed(int position) {
    if (position == FPosition) return;
    FPosition = position;
    if (OnChange) OnChange();
}

LRESULT TTrackBar::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == CN_HSCROLL || msg == CN_VSCROLL) {
        // Asked from the control, because only the thumb codes of a scroll message carry the
        // position.
        Changed(static_cast<int>(SendMessageW(FHandle, TBM_GETPOS, 0, 0)));
        return 0;
    }
    return TControl::WndProc(msg, wp, lp);
}
