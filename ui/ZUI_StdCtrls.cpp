/*
 * Implements the standard controls on top of TControl. Some wrap the system classes BUTTON, EDIT
 * and LISTBOX by naming them in CreateParams, while panels, labels, splitters and speed buttons
 * paint themselves. Settings live in fields, so they can be given before a window exists;
 * CreateWnd sends them to the new window, and later setters store the value and then send a
 * message, repaint, or recreate the window when its style has to change. Notices from the system
 * controls arrive in WndProc as CN_ messages and end in Click, DblClick or an event handler.
 */
#include "ui/ZUI_StdCtrls.h"

#include "ui/ZUI_Form.h"
#include "ui/ZUI_Graphics.h"

#include <windowsx.h>

#include <algorithm>

// ---------------------------------------------------------------- TPanel

TPanel::TPanel(TControl* parent) : TControl(parent) {
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

void TPanel::CreateParams(TCreateParams& p) {
    TControl::CreateParams(p);
    // Clipping keeps the panel's own painting off its child windows, and WS_EX_CONTROLPARENT lets
    // dialog navigation with Tab go into them.
    p.Style |= WS_CLIPCHILDREN;
    p.ExStyle |= WS_EX_CONTROLPARENT;
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
    FBevelOuter = bevel;
    Invalidate();
    // The bevel takes a pixel on each side from the room for the children, so they have to be laid
    // out again.
    Realign();
}

void TPanel::SetBorderWidth(int width) {
    FBorderWidth = width;
    Realign();
}

// Shrinks the area the children are aligned in: a bevel and a border width of 4 leave 1 + 4 = 5
// pixels free on each side.
void TPanel::AdjustClientRect(RECT& r) {
    int inset = (FBevelOuter == TBevelCut::bvNone ? 0 : 1) + FBorderWidth;
    InflateRect(&r, -inset, -inset);
}

void TPanel::Paint(HDC dc) {
    RECT r;
    GetClientRect(FHandle, &r);
    if (FBevelOuter != TBevelCut::bvNone)
        DrawEdge(dc, &r, FBevelOuter == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    std::wstring text = Caption();
    if (!text.empty()) {
        TSelect font(dc, Font().Handle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(Enabled() ? Font().Color() : clGrayText));
        const UINT align = FAlignment == TAlignment::taCenter        ? DT_CENTER
                           : FAlignment == TAlignment::taRightJustify ? DT_RIGHT
                                                                      : DT_LEFT;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, align | DT_VCENTER | DT_SINGLELINE);
    }
}

void TPanel::SetAlignment(TAlignment value) {
    if (value == FAlignment) return;
    FAlignment = value;
    Invalidate();
}

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(TControl* parent) : TControl(parent) {
    SetParentColor(true);
    AdjustBounds();
}

void TLabel::CreateWnd() {
    TControl::CreateWnd();
    AdjustBounds();
}

void TLabel::SetCaption(const std::wstring& text) {
    TControl::SetCaption(text);
    // Measuring reads Caption(), so the new text has to be stored first.
    AdjustBounds();
    Invalidate();
}

void TLabel::SetAutoSize(bool value) {
    FAutoSize = value;
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment value) {
    FAlignment = value;
    Invalidate();
}

void TLabel::SetWordWrap(bool value) {
    FWordWrap = value;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetShowAccelChar(bool value) {
    FShowAccelChar = value;
    AdjustBounds();
    Invalidate();
}

void TLabel::FontChanged() {
    TControl::FontChanged();
    AdjustBounds();
}

// Measuring and painting both take their flags from here; if they differed, the label's size would
// no longer fit the text it draws.
UINT TLabel::DrawFlags() const {
    // A caption with line breaks keeps them, as the form designer's labels do.
    bool breaks = Caption().find_first_of(L"\r\n") != std::wstring::npos;
    UINT f = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : breaks ? 0 : DT_SINGLELINE);
    // Without this flag an ampersand is swallowed and underlines the character after it.
    if (!FShowAccelChar) f |= DT_NOPREFIX;
    if (FAlignment == TAlignment::taCenter) f |= DT_CENTER;
    else if (FAlignment == TAlignment::taRightJustify) f |= DT_RIGHT;
    return f;
}

// Fits the label to its text. With an alignment other than none, top or bottom the layout decides
// the height, so the label leaves its bounds alone.
void TLabel::AdjustBounds() {
    if (!FAutoSize || (Align() != TAlign::alNone && Align() != TAlign::alTop && Align() != TAlign::alBottom)) return;
    TMeasureDC dc;
    if (!dc) return;
    // With word wrap the present width is kept and DT_CALCRECT finds the height for it; otherwise
    // the rectangle starts at no width and grows to the widest line.
    RECT r{0, 0, FWordWrap ? Width() : 0, 0};
    {
        TSelect font(dc, Font().Handle());
        // A blank stands in for an empty caption so that the label keeps the height of one line
        // instead of collapsing.
        std::wstring text = Caption().empty() ? std::wstring(L" ") : Caption();
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DrawFlags() | DT_CALCRECT);
    }
    // A little room for the overhang of the last glyph, which the advance widths leave out.
    SetBounds(Left(), Top(), FWordWrap ? Width() : r.right - r.left + 2, r.bottom - r.top);
}

void TLabel::Paint(HDC dc) {
    RECT r = ClientRect();
    std::wstring text = Caption();
    TSelect font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Enabled() ? Font().Color() : clGrayText));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DrawFlags());
}

// ---------------------------------------------------------------- TButton

TButton::TButton(TControl* parent) : TControl(parent) {
    SetTabStop(true);
}

void TButton::CreateParams(TCreateParams& p) {
    p.ClassName = L"BUTTON";
    p.Style = WS_CLIPSIBLINGS | (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::SetDefault(bool value) {
    if (value == FDefault) return;
    FDefault = value;
    SetButtonStyle(value);
}

// Changes just the look of the button and leaves FDefault as it is, so the heavy border can be
// shown or taken away without altering which button was set as default.
void TButton::SetButtonStyle(bool isDefault) {
    if (HandleAllocated()) SendMessageW(FHandle, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
    // The form gets the modal result before the inherited Click runs, so code called from there
    // already finds it set.
    if (FModalResult != mrNone)
        if (TForm* f = ParentForm()) f->SetModalResult(FModalResult);
    TControl::Click();
}

LRESULT TButton::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == CN_COMMAND && HIWORD(wp) == BN_CLICKED) {
        Click();
        return 0;
    }
    return TControl::WndProc(msg, wp, lp);
}

void TBitBtn::SetGlyph(HICON icon) {
    FGlyph = icon;
    if (HandleAllocated()) SendMessageW(FHandle, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}

void TBitBtn::CreateWnd() {
    TButton::CreateWnd();
    // A glyph given before the window existed was merely stored by SetGlyph; it reaches the button
    // here.
    if (FGlyph && HandleAllocated()) SendMessageW(FHandle, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(FGlyph));
}

// ---------------------------------------------------------------- TCheckBox, TRadioButton

namespace {
WPARAM CheckOf(TCheckBoxState s) {
    return s == TCheckBoxState::cbChecked ? BST_CHECKED : s == TCheckBoxState::cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
}
}  // namespace

TCheckBox::TCheckBox(TControl* parent) : TControl(parent) {
    SetTabStop(true);
    SetParentColor(true);
    SetBounds(0, 0, 97, 17);
}

// Neither BS_CHECKBOX nor BS_3STATE is an automatic style: the system button does not change its
// own mark on a click. WndProc works out the next state and SetState sends it, which keeps FState
// and the window in step.
void TCheckBox::CreateParams(TCreateParams& p) {
    p.ClassName = L"BUTTON";
    p.Style = WS_CLIPSIBLINGS | (FAllowGrayed ? BS_3STATE : BS_CHECKBOX);
}

void TCheckBox::CreateWnd() {
    TControl::CreateWnd();
    if (HandleAllocated()) SendMessageW(FHandle, BM_SETCHECK, CheckOf(FState), 0);
}

// Also runs Click when the state is set from code, not just by the user. FState is stored before
// that, so a handler reads the new state, and setting the same state again from the handler
// returns at once instead of looping.
void TCheckBox::SetState(TCheckBoxState state) {
    if (state == FState) return;
    FState = state;
    if (HandleAllocated()) SendMessageW(FHandle, BM_SETCHECK, CheckOf(state), 0);
    Click();
}

LRESULT TCheckBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == CN_COMMAND && HIWORD(wp) == BN_CLICKED) {
        // The cycle of a click: unchecked, checked, grayed (when allowed), unchecked.
        switch (FState) {
            case TCheckBoxState::cbUnchecked: SetState(TCheckBoxState::cbChecked); break;
            case TCheckBoxState::cbChecked:
                SetState(FAllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbUnchecked);
                break;
            // A grayed box goes to unchecked whether or not FAllowGrayed is set, so a gray state
            // set by code can be clicked away.
            default: SetState(TCheckBoxState::cbUnchecked); break;
        }
        return 0;
    }
    return TControl::WndProc(msg, wp, lp);
}

TRadioButton::TRadioButton(TControl* parent) : TControl(parent) {
    SetTabStop(true);
    SetParentColor(true);
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::CreateParams(TCreateParams& p) {
    p.ClassName = L"BUTTON";
    // This is not the automatic style, so the button leaves the marks alone and SetChecked has to
    // clear the other buttons of the group.
    p.Style = WS_CLIPSIBLINGS | BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd() {
    TControl::CreateWnd();
    if (HandleAllocated()) SendMessageW(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Checking a button unchecks the other radio buttons directly under the same parent, which makes
// the parent the group. The nested calls pass false and return before the loop, so they neither
// recurse further nor run Click. Unchecking from code may leave the whole group without a choice.
void TRadioButton::SetChecked(bool value) {
    if (value == FChecked) return;
    FChecked = value;
    if (HandleAllocated()) SendMessageW(FHandle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!value) return;
    if (Parent())
        for (TControl* c : Parent()->Controls())
            if (auto* r = dynamic_cast<TRadioButton*>(c); r && r != this) r->SetChecked(false);
    Click();
}

LRESULT TRadioButton::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == CN_COMMAND && HIWORD(wp) == BN_CLICKED) {
        // A click on the button that is already checked ends in the first test of SetChecked, so
        // Click does not run again.
        SetChecked(true);
        return 0;
    }
    return TControl::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------- TEdit, TMemo

TEdit::TEdit(TControl* parent) : TControl(parent) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

void TEdit::CreateParams(TCreateParams& p) {
    p.ClassName = L"EDIT";
    p.Style = WS_CLIPSIBLINGS | ES_AUTOHSCROLL;
    if (FMultiLine) p.Style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL;
    p.ExStyle = WS_EX_CLIENTEDGE;
}

void TEdit::CreateWnd() {
    TControl::CreateWnd();
    if (!HandleAllocated()) return;
    if (FReadOnly) SendMessageW(FHandle, EM_SETREADONLY, TRUE, 0);
    // 0 means that no limit was set, and the edit control then keeps its own default.
    if (FMaxLength) SendMessageW(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

// Once the window exists the text the user types lives there and not in the control's stored
// caption, so the window is asked each time.
std::wstring TEdit::Caption() const {
    if (!FHandle) return TControl::Caption();
    int n = GetWindowTextLengthW(FHandle);
    // The extra character holds the terminating null that GetWindowTextW writes. The length asked
    // for beforehand may be larger than the real one, so the string is cut to the count actually
    // copied.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(FHandle, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

void TEdit::SetReadOnly(bool value) {
    FReadOnly = value;
    if (HandleAllocated()) SendMessageW(FHandle, EM_SETREADONLY, value, 0);
}

void TEdit::SetMaxLength(int value) {
    FMaxLength = value;
    if (HandleAllocated()) SendMessageW(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(value), 0);
}

void TEdit::SelectAll() {
    if (HandleAllocated()) SendMessageW(FHandle, EM_SETSEL, 0, -1);
}

LRESULT TEdit::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == CN_COMMAND && HIWORD(wp) == EN_CHANGE) {
        if (OnChange) OnChange();
        return 0;
    }
    return TControl::WndProc(msg, wp, lp);
}

TMemo::TMemo(TControl* parent) : TEdit(parent) {
    // CreateParams turns this flag into window styles, so it has to be set before the window is
    // created.
    FMultiLine = true;
    SetBounds(0, 0, 185, 89);
}

// ---------------------------------------------------------------- TListBox

namespace {
// The order of a sorted list: the user's locale, letter case ignored.
bool ListOrder(const std::wstring& a, const std::wstring& b) {
    // Equal strings give false, as the standard sort and search need from an order; the -1 lengths
    // let the call run to the terminating null.
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
}
}  // namespace

TListBox::TListBox(TControl* parent) : TControl(parent) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

void TListBox::CreateParams(TCreateParams& p) {
    p.ClassName = L"LISTBOX";
    // LBS_SORT is left out even for a sorted list: the order is made in FItems, and the window has
    // to keep the same indexes.
    p.Style = WS_CLIPSIBLINGS | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    if (FMultiSelect) p.Style |= LBS_EXTENDEDSEL;
    switch (FStyle) {
        case TListBoxStyle::lbOwnerDrawFixed: p.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS; break;
        case TListBoxStyle::lbOwnerDrawVariable: p.Style |= LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS; break;
        // With LBS_NODATA the window knows just the number of items, so they have no stored text
        // and each one is drawn on request.
        case TListBoxStyle::lbVirtualOwnerDraw: p.Style |= LBS_OWNERDRAWFIXED | LBS_NODATA; break;
        default: break;
    }
    p.ExStyle = WS_EX_CLIENTEDGE;
}

void TListBox::CreateWnd() {
    TControl::CreateWnd();
    if (!HandleAllocated()) return;
    if (FItemHeight > 0) SendMessageW(FHandle, LB_SETITEMHEIGHT, 0, FItemHeight);
    FillWindow();
}

// Rebuilds the window's content from the fields. Redrawing is off meanwhile so that a long list
// does not flicker, and the whole window is invalidated at the end because switching redraw back
// on does not repaint it.
void TListBox::FillWindow() {
    SendMessageW(FHandle, WM_SETREDRAW, FALSE, 0);
    SendMessageW(FHandle, LB_RESETCONTENT, 0, 0);
    if (FStyle == TListBoxStyle::lbVirtualOwnerDraw) {
        SendMessageW(FHandle, LB_SETCOUNT, static_cast<WPARAM>(FVirtualCount), 0);
    } else {
        SendMessageW(FHandle, LB_INITSTORAGE, FItems.size(), 0);
        for (const auto& s : FItems) SendMessageW(FHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    SendMessageW(FHandle, WM_SETREDRAW, TRUE, 0);
    // The reset dropped the window's selection. An index that no longer fits the items becomes -1
    // here.
    SetItemIndex(FItemIndex);
    InvalidateRect(FHandle, nullptr, TRUE);
}

int TListBox::Count() const {
    return FStyle == TListBoxStyle::lbVirtualOwnerDraw ? FVirtualCount : static_cast<int>(FItems.size());
}

int TListBox::AddItem(const std::wstring& text) {
    int index = static_cast<int>(FItems.size());
    if (FSorted) {
        // upper_bound puts a new text after its equals: adding "pear" to "Apple", "Pear", "Plum"
        // gives index 2.
        auto it = std::upper_bound(FItems.begin(), FItems.end(), text, ListOrder);
        index = static_cast<int>(it - FItems.begin());
    }
    InsertItem(index, text);
    return index;
}

// Brings the index into range, so -1 inserts at the front and a large number appends. The text
// goes where the caller says even when FSorted is set; AddItem is the one that looks for the
// sorted place.
void TListBox::InsertItem(int index, const std::wstring& text) {
    index = std::clamp(index, 0, static_cast<int>(FItems.size()));
    FItems.insert(FItems.begin() + index, text);
    // LB_INSERTSTRING does not sort, so the item gets the same index in the window as in FItems.
    if (HandleAllocated()) SendMessageW(FHandle, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
}

void TListBox::DeleteItem(int index) {
    if (index < 0 || index >= static_cast<int>(FItems.size())) return;
    FItems.erase(FItems.begin() + index);
    if (HandleAllocated()) SendMessageW(FHandle, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

// A list box has no message to change an item's text, so the item is deleted and inserted again.
// Deleting a selected item loses the selection, which is why it is read first and set again
// afterwards.
void TListBox::SetItem(int index, const std::wstring& text) {
    if (index < 0 || index >= static_cast<int>(FItems.size())) return;
    int sel = ItemIndex();
    DeleteItem(index);
    InsertItem(index, text);
    if (sel == index) SetItemIndex(index);
}

void TListBox::SetItems(const std::vector<std::wstring>& items) {
    FItems = items;
    if (FSorted)
        std::stable_sort(FItems.begin(), FItems.end(), ListOrder);
    // After a new set of texts the old index would point at an unrelated item.
    FItemIndex = -1;
    if (HandleAllocated()) FillWindow();
}

void TListBox::Clear() {
    FItems.clear();
    FVirtualCount = 0;
    FItemIndex = -1;
    if (HandleAllocated()) SendMessageW(FHandle, LB_RESETCONTENT, 0, 0);
}

void TListBox::SetCount(int count) {
    FVirtualCount = std::max(0, count);
    if (HandleAllocated() && FStyle == TListBoxStyle::lbVirtualOwnerDraw) {
        int sel = ItemIndex();
        SendMessageW(FHandle, LB_SETCOUNT, static_cast<WPARAM>(FVirtualCount), 0);
        // The selection was read before LB_SETCOUNT and is set again if it still lies in the list:
        // item 5 survives a count of 6 but not one of 5.
        if (sel < FVirtualCount) SetItemIndex(sel);
    }
}

// Without a window the stored index answers. In a multi-select list the item with the caret counts
// as the current one, but the caret stays somewhere even when nothing is selected, so that case is
// turned into -1.
int TListBox::ItemIndex() const {
    if (!FHandle) return FItemIndex;
    LRESULT r = SendMessageW(FHandle, FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
    if (FMultiSelect && r >= 0 && SendMessageW(FHandle, LB_GETSELCOUNT, 0, 0) == 0) return -1;
    return static_cast<int>(r);
}

void TListBox::SetItemIndex(int index) {
    // Any index outside the list means no selection.
    if (index < -1 || index >= Count()) index = -1;
    FItemIndex = index;
    if (!FHandle) return;
    if (FMultiSelect) {
        // The index -1 addresses all items, so the old selection is cleared before the one item is
        // selected and given the caret.
        SendMessageW(FHandle, LB_SETSEL, FALSE, -1);
        if (index >= 0) {
            SendMessageW(FHandle, LB_SETSEL, TRUE, index);
            SendMessageW(FHandle, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
        }
    } else {
        SendMessageW(FHandle, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

int TListBox::TopIndex() const { return FHandle ? static_cast<int>(SendMessageW(FHandle, LB_GETTOPINDEX, 0, 0)) : 0; }

void TListBox::SetTopIndex(int index) {
    if (FHandle) SendMessageW(FHandle, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
}

void TListBox::SetMultiSelect(bool value) {
    if (value == FMultiSelect) return;
    FMultiSelect = value;
    // CreateParams chooses the selection style, and a list box does not take a change of it while
    // it lives, so a new window is needed.
    RecreateWnd();
}

bool TListBox::Selected(int index) const {
    if (!FHandle) return index == FItemIndex;
    // The message returns a negative error for a bad index, which the comparison turns into false.
    return SendMessageW(FHandle, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

// In a single-select list, clearing an item has an effect when that item is the selected one;
// otherwise the selection elsewhere stays.
void TListBox::SetSelected(int index, bool value) {
    if (!FHandle) return;
    if (FMultiSelect) SendMessageW(FHandle, LB_SETSEL, value, index);
    else if (value) SendMessageW(FHandle, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    else if (ItemIndex() == index) SendMessageW(FHandle, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void TListBox::SetStyle(TListBoxStyle style) {
    if (style == FStyle) return;
    FStyle = style;
    RecreateWnd();
}

void TListBox::SetItemHeight(int height) {
    FItemHeight = height;
    if (FHandle && height > 0) {
        SendMessageW(FHandle, LB_SETITEMHEIGHT, 0, height);
        InvalidateRect(FHandle, nullptr, TRUE);
    }
}

// Switching sorting on orders the present items and drops the selection through SetItems;
// switching it off leaves them in the order they have.
void TListBox::SetSorted(bool value) {
    if (value == FSorted) return;
    FSorted = value;
    if (value) SetItems(std::vector<std::wstring>(FItems));
}

RECT TListBox::ItemRect(int index) const {
    RECT r{};
    if (FHandle) SendMessageW(FHandle, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
}

int TListBox::ItemAtPos(POINT pt, bool existing) const {
    if (!FHandle) return -1;
    LRESULT r = SendMessageW(FHandle, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    // A nonzero high word means that the point lies outside the client area and the low word names
    // the nearest item. With existing set this counts as no item; without it the nearest one is
    // returned.
    if (HIWORD(r) && existing) return -1;
    int index = LOWORD(r);
    return index < Count() ? index : -1;
}

// A handler takes over the whole drawing, background and focus frame included.
void TListBox::DrawItem(int index, HDC dc, const RECT& rect, UINT state) {
    if (OnDrawItem) {
        OnDrawItem(index, dc, rect, state);
        return;
    }
    bool selected = state & ODS_SELECTED;
    HBRUSH b = CreateSolidBrush(ColorToRGB(selected ? clHighlight : Color()));
    FillRect(dc, &rect, b);
    DeleteObject(b);
    // The index can be -1, as when an empty list has the focus; then just the background and the
    // focus frame are drawn.
    if (index >= 0 && index < static_cast<int>(FItems.size())) {
        TSelect font(dc, Font().Handle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(selected ? clHighlightText : Font().Color()));
        RECT r = rect;
        r.left += 2;
        DrawTextW(dc, FItems[static_cast<size_t>(index)].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (state & ODS_FOCUS) DrawFocusRect(dc, &rect);
}

LRESULT TListBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case CN_COMMAND:
            if (HIWORD(wp) == LBN_SELCHANGE) {
                // The window reports changes made by the user and not those made by messages, so
                // SetItemIndex does not run Click. The index is stored first so that it outlives
                // the window.
                FItemIndex = ItemIndex();
                Click();
            } else if (HIWORD(wp) == LBN_DBLCLK) {
                DblClick();
            }
            return 0;
        case CN_DRAWITEM: {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            DrawItem(static_cast<int>(di->itemID), di->hDC, di->rcItem, di->itemState);
            return TRUE;
        }
        case CN_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            // The height set by SetItemHeight goes before the system's proposal, and a handler may
            // still change either for the single item.
            int h = FItemHeight > 0 ? FItemHeight : static_cast<int>(mi->itemHeight);
            if (OnMeasureItem) OnMeasureItem(static_cast<int>(mi->itemID), h);
            mi->itemHeight = static_cast<UINT>(h);
            return TRUE;
        }
        case WM_NCDESTROY:
            break;
        default:
            break;
    }
    return TControl::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------- TSplitter

TSplitter::TSplitter(TControl* parent) : TControl(parent) {
    SetParentColor(true);
    SetBounds(0, 0, 3, 100);
    SetAlign(TAlign::alLeft);
}

bool TSplitter::Horizontal() const { return Align() == TAlign::alTop || Align() == TAlign::alBottom; }

void TSplitter::SetBeveled(bool value) {
    FBeveled = value;
    Invalidate();
}

// Finds the last visible control before the splitter in the parent's list that has the same
// alignment. With left-aligned A, B, the splitter and C in that order, this is B.
TControl* TSplitter::ResizeControl() {
    if (!Parent() || Align() == TAlign::alNone || Align() == TAlign::alClient) return nullptr;
    TControl* found = nullptr;
    for (TControl* c : Parent()->Controls()) {
        if (c == this) break;
        if (c->Visible() && c->Align() == Align()) found = c;
    }
    return found;
}

void TSplitter::Paint(HDC dc) {
    if (!FBeveled) return;
    RECT r = ClientRect();
    DrawEdge(dc, &r, BDR_RAISEDINNER, Horizontal() ? (BF_TOP | BF_BOTTOM) : (BF_LEFT | BF_RIGHT));
}

HCURSOR TSplitter::Cursor() const { return LoadCursorW(nullptr, Horizontal() ? IDC_SIZENS : IDC_SIZEWE); }

// Ends a drag that was broken off from outside. The flag is cleared before OnMoved, here and in
// MouseUp, so whichever comes first reports the end and the other does nothing.
void TSplitter::CaptureLost() {
    if (!FDragging) return;
    FDragging = false;
    if (OnMoved) OnMoved();
}

LRESULT TSplitter::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // lp is the window that gets the capture; the splitter taking it again itself is no loss.
    if (msg == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lp) != FHandle) CaptureLost();
    return TControl::WndProc(msg, wp, lp);
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    FControl = ResizeControl();
    if (!FControl) return;
    // Screen coordinates are used because the splitter moves along with the control it sizes,
    // which would shift client coordinates during the drag.
    FDownPos = ClientToScreenPoint(POINT{x, y});
    FStartSize = Horizontal() ? FControl->Height() : FControl->Width();
    RECT rest = Parent()->AlignRemainder();
    // The control may take up the free room except for FMinSize: a size of 200 with 300 left over
    // and a minimum of 30 gives at most 470.
    FMaxSize = FStartSize + (Horizontal() ? rest.bottom - rest.top : rest.right - rest.left) - FMinSize;
    FDragging = true;
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    TControl::MouseMove(shift, x, y);
    if (!FDragging || !FControl) return;
    POINT pt = ClientToScreenPoint(POINT{x, y});
    int delta = Horizontal() ? pt.y - FDownPos.y : pt.x - FDownPos.x;
    bool growsWithDelta = Align() == TAlign::alLeft || Align() == TAlign::alTop;
    // The size is worked out from the start of the drag, so a refused or limited step does not add
    // up to an offset. Moving 30 pixels right takes 200 to 230 for a left-aligned control and to
    // 170 for a right-aligned one.
    int size = FStartSize + (growsWithDelta ? delta : -delta);
    // The minimum is applied last, so it wins when the room is too small for both limits.
    size = std::max(std::min(size, FMaxSize), FMinSize);
    bool accept = true;
    if (OnCanResize) OnCanResize(size, accept);
    if (!accept) return;
    if (Horizontal()) {
        if (size == FControl->Height()) return;
        // A bottom control grows upwards: its top moves, the layout puts it back in place.
        FControl->SetHeight(size);
    } else {
        if (size == FControl->Width()) return;
        FControl->SetWidth(size);
    }
    if (Parent()) Parent()->Update();
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TControl::MouseUp(button, shift, x, y);
    if (button != TMouseButton::mbLeft || !FDragging) return;
    FDragging = false;
    if (OnMoved) OnMoved();
}

// ---------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TControl* parent) : TControl(parent) {
    SetBounds(0, 0, 23, 22);
    SetColor(clBtnFace);
}

void TSpeedButton::SetDown(bool value) {
    // Without a group the button cannot stay down.
    if (FGroupIndex == 0) value = false;
    if (value == FDown) return;
    if (FDown && !value && !FAllowAllUp) {
        // The last button of a group stays down unless all may be up.
        bool otherDown = false;
        if (Parent())
            for (TControl* c : Parent()->Controls())
                if (auto* s = dynamic_cast<TSpeedButton*>(c); s && s != this && s->FGroupIndex == FGroupIndex && s->FDown)
                    otherDown = true;
        if (!otherDown) return;
    }
    FDown = value;
    if (value && Parent())
        for (TControl* c : Parent()->Controls())
            if (auto* s = dynamic_cast<TSpeedButton*>(c); s && s != this && s->FGroupIndex == FGroupIndex && s->FDown) {
                // The others are changed directly; calling SetDown on them could search the whole
                // group again for each one.
                s->FDown = false;
                s->Invalidate();
            }
    Invalidate();
}

void TSpeedButton::SetFlat(bool value) {
    FFlat = value;
    Invalidate();
}

void TSpeedButton::SetGlyph(HICON icon) {
    FGlyph = icon;
    Invalidate();
}

// A button of a group goes down on a click, and one already down comes up again if FAllowAllUp
// permits it. This happens before the inherited Click, so code run from there sees the new state.
void TSpeedButton::Click() {
    if (FGroupIndex != 0) {
        if (!FDown) SetDown(true);
        else if (FAllowAllUp) {
            FDown = false;
            Invalidate();
        }
    }
    TControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TControl::MouseDown(button, shift, x, y);
    if (button == TMouseButton::mbLeft && Enabled()) {
        // FPushed is the look while the mouse button is held, kept apart from FDown, which lasts
        // after the release.
        FPushed = true;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TControl::MouseUp(button, shift, x, y);
    if (button == TMouseButton::mbLeft && FPushed) {
        FPushed = false;
        Invalidate();
    }
}

// A flat button shows its frame just while the mouse is over it or it is down, so entering and
// leaving have to repaint it.
void TSpeedButton::MouseEnter() { Invalidate(); }

void TSpeedButton::MouseLeave() { Invalidate(); }

void TSpeedButton::Paint(HDC dc) { PaintStandard(dc); }

namespace {
// The height of the icon's picture; 16 when it cannot be read.
int GlyphSize(HICON icon) {
    int size = 16;
    ICONINFO info{};
    if (GetIconInfo(icon, &info)) {
        BITMAP bm{};
        if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm) && bm.bmHeight > 0)
            size = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        // GetIconInfo creates these bitmaps for the caller; left undeleted, they would leak with
        // every painting.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    return size;
}
}  // namespace

void TSpeedButton::PaintStandard(HDC dc) {
    RECT r = ClientRect();
    bool down = FDown || FPushed;
    if (!FFlat || MouseInControl() || down)
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    int shift = down ? 1 : 0;
    std::wstring text = Caption();
    RECT tr = r;
    if (FGlyph) {
        const int size = GlyphSize(FGlyph);
        // An icon alone is centred: 16 pixels in a width of 23 start at 3. With a caption it
        // starts at 4, and the text follows at 4 + 16 + 4 = 24. While the button is down both move
        // by one pixel.
        int x = text.empty() ? (r.right - size) / 2 : 4;
        DrawIconEx(dc, x + shift, (r.bottom - size) / 2 + shift, FGlyph, size, size, 0, nullptr, DI_NORMAL);
        tr.left = x + size + 4;
    }
    if (!text.empty()) {
        TSelect font(dc, Font().Handle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(Enabled() ? Font().Color() : clGrayText));
        OffsetRect(&tr, shift, shift);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                  (FGlyph ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE);
    }
}

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TControl* parent) : TControl(parent) {
    SetParentColor(true);
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::CreateParams(TCreateParams& p) {
    p.ClassName = L"BUTTON";
    p.Style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | BS_GROUPBOX;
    p.ExStyle = WS_EX_CONTROLPARENT;
}

LRESULT TGroupBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) {
        RECT rc;
        GetClientRect(FHandle, &rc);
        // The group box fills its own background here, and the 1 returned tells the system that
        // nothing is left to erase.
        PaintBackground(reinterpret_cast<HDC>(wp), rc);
        return 1;
    }
    return TControl::WndProc(msg, wp, lp);
}

void TGroupBox::AdjustClientRect(RECT& r) {
    // A font height may be negative, which means character height instead of cell height, so its
    // absolute value is used. A height of -11 moves the top down by 17 to clear the caption, with
    // 6 pixels on the other sides.
    int h = Font().Height() < 0 ? -Font().Height() : Font().Height();
    r.top += h + 6;
    InflateRect(&r, -6, 0);
    r.bottom -= 6;
}
