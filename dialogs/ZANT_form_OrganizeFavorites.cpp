/*
 * Runs the modal window in which the user edits two lists of favourites, single folders and folder
 * pairs. DoShow loads FWorking from the store and sets both list boxes to its sizes; the boxes
 * hold only a count and a selection, and DrawItem takes each title from FWorking as it paints.
 * FSingleListActive decides which list and which items the buttons and path fields work with. A
 * handler that changes FWorking must therefore keep count and selection in step, repaint the list
 * and refresh the paths or buttons. Closing with OK hands FWorking and the chosen list view to the
 * caller's pointers.
 */
#include "dialogs/ZANT_form_OrganizeFavorites.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_NewTitle.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>

TFormRef<Tform_OrganizeFavorites> form_OrganizeFavorites;

Tform_OrganizeFavorites* CreateForm_OrganizeFavorites() { return CreateDialogOnce(form_OrganizeFavorites); }

namespace {

constexpr int kHelpContext = 110;
constexpr int kListRows = 14;

// The title goes in as the dialog's first text and comes out changed only on OK; after a cancel
// the caller's string is as it was.
bool AskInTitleDialog(const std::wstring& prompt, std::wstring& title) {
    Tform_NewTitle* dialog = CreateForm_NewTitle();
    dialog->Prompt = prompt;
    dialog->InitialTitle = title;
    if (dialog->ShowModal() != mrOk) return false;
    title = dialog->txtTitle.Text();
    return true;
}

}  // namespace

// ---------------------------------------------------------------- path panel

TPathPanel::TPathPanel(TControl* parent) : TPanel(parent) { SetBevelOuter(TBevelCut::bvLowered); }

// The frame is drawn before the caption is looked at, so a panel without a path still shows its
// sunken edge. DT_NOPREFIX keeps an ampersand in a folder name from being taken as an underline
// mark.
void TPathPanel::Paint(HDC dc) {
    RECT r;
    GetClientRect(Handle(), &r);
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    const std::wstring text = Caption();
    if (text.empty()) return;
    TSelect font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Enabled() ? Font().Color() : clGrayText));
    InflateRect(&r, -2, 0);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// ---------------------------------------------------------------- window

Tform_OrganizeFavorites::Tform_OrganizeFavorites() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    SetHelpContext(kHelpContext);
    ApplyDialogFont(*this);
    for (TPanel* p : {&pnlSingleControl, &pnlPairControl, &pnlFirstPath, &pnlPairPath, &pnlItemButtons, &pnlButtons})
        p->SetBevelOuter(TBevelCut::bvNone);
    for (TPanel* p : {&pnlSingleCaption, &pnlPairCaption}) p->SetBevelOuter(TBevelCut::bvLowered);
    for (TBKMBtnEx* b :
         {&btnUpItem, &btnDownItem, &btnDeleteItem, &btnChangeTitle, &btnOk, &btnCancel, &btnHelp})
        StyleButton(*b);
    // The modal results are what the close handler below goes by: only mrOk stores the edits.
    // Enter presses OK and Esc presses Cancel.
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    lblPath.SetCaption(L"Path:");
    rbtSingle.SetChecked(true);

    // Both lists get the same handlers. The reference l names a member of the form, so the lambdas
    // may keep it after the loop; the flag is copied into s because the loop's own variable is
    // gone by the time an item is drawn.
    for (auto [list, single] : {std::pair{&lbxSingle, true}, std::pair{&lbxDouble, false}}) {
        TBKMListBox& l = *list;
        const bool s = single;
        l.SetStyle(TListBoxStyle::lbVirtualOwnerDraw);
        l.OnDrawItem = [this, &l, s](int i, HDC dc, const RECT& r, UINT state) { DrawItem(l, s, i, dc, r, state); };
        l.OnClick = [this] { UpdatePaths(); };
        // Gaining focus makes this list the active one. Both focus handlers repaint, since
        // DrawItem colours the rows by whether the list has the focus.
        l.OnSetFocus = [this, &l](HWND) {
            ListFocused(l);
            l.Invalidate();
        };
        l.OnKillFocus = [&l](HWND) { l.Invalidate(); };
        l.OnMouseWheelDown = [this, &l](TShiftState, POINT, bool& handled) { Wheel(l, true, handled); };
        l.OnMouseWheelUp = [this, &l](TShiftState, POINT, bool& handled) { Wheel(l, false, handled); };
        // Dragging an item onto another of the same list exchanges the two.
        l.OnMouseDown = [this, &l](TMouseButton button, TShiftState, int x, int y) {
            // Forgetting the old source first means that a press of another button, or one that
            // hits no item, leaves no drag for the release to finish.
            FDragSource = nullptr;
            if (button != TMouseButton::mbLeft) return;
            FDragIndex = l.ItemAtPos(POINT{x, y}, true);
            if (FDragIndex >= 0) FDragSource = &l;
        };
        l.OnMouseUp = [this, &l](TMouseButton button, TShiftState, int x, int y) {
            // The drag ends here whatever follows, so one press can cause one exchange at most.
            TBKMListBox* source = std::exchange(FDragSource, nullptr);
            if (button != TMouseButton::mbLeft || !source) return;
            // The list's own tracking moved the selection along: the dragged item is the one pressed.
            if (source == &l && l.ItemIndex() != FDragIndex) l.SetItemIndex(FDragIndex);
            const int index = l.ItemAtPos(POINT{x, y}, true);
            if (CanDrop(l, *source, index)) DropOn(l, index);
            UpdatePaths();
        };
    }
    for (TRadioButton* r : {&rbtSingle, &rbtPair, &rbtSingleAndPair}) r->OnClick = [this] { ShowListsClick(); };
    btnUpItem.OnClick = [this] { MoveItem(-1); };
    btnDownItem.OnClick = [this] { MoveItem(1); };
    btnDeleteItem.OnClick = [this] { DeleteItem(); };
    btnChangeTitle.OnClick = [this] { ChangeTitle(); };
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), kHelpContext); };
    // The close is never refused; the handler only stores. Without outside pointers the results go
    // to the window's own members, from which the next DoShow starts again.
    OnCloseQuery = [this](bool&) {
        if (ModalResult() != mrOk) return;
        if (TFavorites* target = Favorites ? Favorites : &FOwnFavorites) target->Assign(FWorking);
        int32_t& word = CheckContainer ? *CheckContainer : FOwnCheckContainer;
        // The word is replaced as a whole: 1 for pairs, 2 for both lists, 0 for singles. DoShow
        // reads the same values.
        word = rbtPair.Checked() ? 0x01 : rbtSingleAndPair.Checked() ? 0x02 : 0;
    };
    // Captions come before Layout, which measures them to find the column widths.
    LoadTexts();
    Layout();
}

// Called again at each show, so texts of a language chosen in the meantime appear then. The
// captions of the path labels are not set here: UpdatePaths picks them by the active list.
void Tform_OrganizeFavorites::LoadTexts() {
    SetCaption(Lang(TLang::cap_ChangeFavorites));
    pnlSingleCaption.SetCaption(Lang(TLang::cap_pnlSingleCaption));
    pnlPairCaption.SetCaption(Lang(TLang::cap_pnlPairCaption));
    gbxShowFavorites.SetCaption(Lang(TLang::cap_gbxShowFavorites));
    rbtSingle.SetCaption(Lang(TLang::cap_rbtSingle));
    rbtPair.SetCaption(Lang(TLang::cap_rbtPair));
    rbtSingleAndPair.SetCaption(Lang(TLang::cap_rbtSingleAndPair));
    btnChangeTitle.SetCaption(Lang(TLang::cap_fvr_btnChangeTitle));
    btnDeleteItem.SetCaption(Lang(TLang::cap_fvr_btnDeleteItem));
    btnUpItem.SetCaption(Lang(TLang::cap_btnUpItem));
    btnDownItem.SetCaption(Lang(TLang::cap_btnDownItem));
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

// Places everything from the font's measures and then sizes the window to fit. It has to run again
// whenever a list or path row is shown or hidden, because visibility decides both the split of the
// list area and the window's height.
void Tform_OrganizeFavorites::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font);
    const int margin = 8, gap = 8, gx = 10;
    const int itemHeight = line + 4, captionHeight = line + 8;
    for (TBKMListBox* l : {&lbxSingle, &lbxDouble}) l->SetItemHeight(itemHeight);

    // The side column: the item buttons, then the choice of lists.
    int side = 0;
    // All buttons and the radio group share one width, that of the widest text. The radio buttons
    // are inset by gx on both sides, hence the 2 * gx.
    for (const TBKMBtnEx* b : {&btnUpItem, &btnDownItem, &btnDeleteItem, &btnChangeTitle})
        side = std::max(side, ButtonWidthFor(font, b->Caption()));
    for (const TControl* c : std::initializer_list<const TControl*>{&gbxShowFavorites, &rbtSingle, &rbtPair, &rbtSingleAndPair})
        side = std::max(side, TextWidthIn(font, c->Caption()) + 2 * gx + 24);
    int sy = 0;
    for (TBKMBtnEx* b : {&btnUpItem, &btnDownItem, &btnDeleteItem, &btnChangeTitle}) {
        b->SetBounds(0, sy, side, bh);
        sy += bh + 6;
    }
    sy += 6;
    // With a text line of 16, a radio row is 22 high and the group 16 + 8 + 3 * 24 + 6 = 102. The
    // rows then start at 22, 46 and 70, and the last ends at 92, inside the group.
    const int radioHeight = line + 6, showHeight = line + 8 + 3 * (radioHeight + 2) + 6;
    gbxShowFavorites.SetBounds(0, sy, side, showHeight);
    int ry = line + 6;
    for (TRadioButton* r : {&rbtSingle, &rbtPair, &rbtSingleAndPair}) {
        r->SetBounds(gx, ry, side - 2 * gx, radioHeight);
        ry += radioHeight + 2;
    }
    sy += showHeight;

    // The lists: one filling the area, or both, the singles above.
    int listWidth = 360;
    for (const TControl* c : std::initializer_list<const TControl*>{&pnlSingleCaption, &pnlPairCaption})
        listWidth = std::max(listWidth, TextWidthIn(font, c->Caption()) + 24);
    // The area is at least as high as the side column, and high enough for two stacked lists of
    // four rows each with their captions.
    const int areaHeight = std::max(sy, 2 * (captionHeight + 4 * itemHeight + 4) + gap);
    const int areaTop = margin;
    auto placeList = [&](TPanel& panel, TPanel& caption, TBKMListBox& list, int top, int height) {
        panel.SetBounds(margin, top, listWidth, height);
        caption.SetBounds(0, 0, listWidth, captionHeight);
        list.SetBounds(0, captionHeight + 2, listWidth, height - captionHeight - 2);
    };
    // A list alone gets room for at least kListRows rows. With a line of 16 the items are 20 and
    // the caption 24 high, so this is at least 24 + 280 + 6 = 310.
    const int listsHeight = std::max(areaHeight, captionHeight + kListRows * itemHeight + 6);
    if (pnlSingleControl.Visible() && pnlPairControl.Visible()) {
        // The lower list takes what the halving leaves: of 311 pixels with a gap of 8, the upper
        // gets 151 and the lower 152.
        const int half = (listsHeight - gap) / 2;
        placeList(pnlSingleControl, pnlSingleCaption, lbxSingle, areaTop, half);
        placeList(pnlPairControl, pnlPairCaption, lbxDouble, areaTop + half + gap, listsHeight - half - gap);
    } else {
        // Both panels get the same full rectangle, which works because they are not both visible
        // in this branch.
        placeList(pnlSingleControl, pnlSingleCaption, lbxSingle, areaTop, listsHeight);
        placeList(pnlPairControl, pnlPairCaption, lbxDouble, areaTop, listsHeight);
    }
    pnlItemButtons.SetBounds(margin + listWidth + gap, areaTop, side, sy);
    const int width = margin + listWidth + gap + side + margin;
    int y = areaTop + listsHeight + gap;

    // The paths of the selected favourite below the lists.
    int labelWidth = 0;
    // Every caption the labels can take is measured, not just the present ones, so the path fields
    // keep their left edge when the active list changes.
    for (const std::wstring& t : {lblPath.Caption(), Lang(TLang::s_fvrPath), Lang(TLang::s_fvrPathL),
                                  Lang(TLang::s_fvrPathR)})
        labelWidth = std::max(labelWidth, TextWidthIn(font, t) + 8);
    const int pathHeight = line + 8, inner = width - 2 * margin;
    for (auto [panel, label, edit] : {std::tuple{&pnlFirstPath, &lblPath, &pnlEditPath},
                                      std::tuple{&pnlPairPath, &lblSecondPath, &pnlEditSecondPath}}) {
        // A hidden path row takes up no height, and the buttons below move up.
        if (!panel->Visible()) continue;
        panel->SetBounds(margin, y, inner, pathHeight);
        label->SetBounds(0, (pathHeight - line) / 2, labelWidth, line);
        edit->SetBounds(labelWidth, 0, inner - labelWidth, pathHeight);
        y += pathHeight + 4;
    }
    y += 8;
    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnHelp}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

void Tform_OrganizeFavorites::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    // ShowListsClick leaves this flag alone when both lists are shown, so it is set here to start
    // with the singles active.
    FSingleListActive = true;
    const int32_t word = CheckContainer ? *CheckContainer : FOwnCheckContainer;
    // 0x01 is tested first: a word of 3 shows the pairs, and a word with neither bit shows the
    // singles.
    TRadioButton& shown = (word & 0x01) ? rbtPair : (word & 0x02) ? rbtSingleAndPair : rbtSingle;
    for (TRadioButton* r : {&rbtSingle, &rbtPair, &rbtSingleAndPair}) r->SetChecked(r == &shown);
    FWorking.Assign(Favorites ? *Favorites : FOwnFavorites);
    // The lists need their counts and selections before ShowListsClick, which ends by reading the
    // selected item for the paths and buttons.
    FillList(lbxSingle, static_cast<int>(FWorking.Singles.size()));
    FillList(lbxDouble, static_cast<int>(FWorking.Pairs.size()));
    ShowListsClick();
    TForm::DoShow();
}

// A filled list starts with its first item selected. An empty one is disabled and has index -1,
// which the other methods read as no selection.
void Tform_OrganizeFavorites::FillList(TBKMListBox& list, int count) {
    list.SetCount(count);
    list.SetEnabled(count > 0);
    list.SetItemIndex(count > 0 ? 0 : -1);
}

// With one list shown, that list becomes the active one; with both, the list last active stays so
// and decides whether the second path row is needed. Layout must precede UpdatePaths, since paths
// are shortened to the width the panels have just been given.
void Tform_OrganizeFavorites::ShowListsClick() {
    if (rbtSingle.Checked()) {
        FSingleListActive = true;
        pnlSingleControl.Show();
        pnlPairControl.Hide();
        pnlPairPath.Hide();
    } else if (rbtPair.Checked()) {
        FSingleListActive = false;
        pnlSingleControl.Hide();
        pnlPairControl.Show();
        pnlPairPath.Show();
    } else {
        pnlSingleControl.Show();
        pnlPairControl.Show();
        pnlPairPath.SetVisible(!FSingleListActive);
    }
    Layout();
    UpdatePaths();
}

// The flag stays when focus moves on to a button, so in the view with both lists the buttons act
// on the list last used.
void Tform_OrganizeFavorites::ListFocused(TBKMListBox& list) {
    FSingleListActive = &list == &lbxSingle;
    pnlPairPath.SetVisible(!FSingleListActive);
    Layout();
    UpdatePaths();
}

std::wstring Tform_OrganizeFavorites::ShownPath(TPathPanel& panel, const std::wstring& path) {
    const TTextWidthFunc width = TextWidthsIn(lblPath.Font());
    // The room is the panel's width less that of a blank and a backslash, which leaves space for
    // the blank put in front.
    return L" " + ShortenPathSmart(path, width, panel.Width() - width(L" \\"));
}

// Without a valid selection the path fields are emptied. It ends with UpdateButtons, so a handler
// that has moved the selection needs only this call.
void Tform_OrganizeFavorites::UpdatePaths() {
    TBKMListBox& list = ActiveList();
    const std::vector<TFavorItem>& items = ActiveItems();
    const int i = list.ItemIndex();
    const TFavorItem* item = i >= 0 && i < static_cast<int>(items.size()) ? &items[static_cast<size_t>(i)] : nullptr;
    if (FSingleListActive) {
        lblPath.SetCaption(Lang(TLang::s_fvrPath));
        pnlEditPath.SetCaption(item ? ShownPath(pnlEditPath, item->Path) : std::wstring());
    } else {
        lblPath.SetCaption(Lang(TLang::s_fvrPathL));
        lblSecondPath.SetCaption(Lang(TLang::s_fvrPathR));
        pnlEditPath.SetCaption(item ? ShownPath(pnlEditPath, item->Path) : std::wstring());
        pnlEditSecondPath.SetCaption(item ? ShownPath(pnlEditSecondPath, item->RightPath) : std::wstring());
    }
    pnlEditPath.Invalidate();
    pnlEditSecondPath.Invalidate();
    UpdateButtons();
}

void Tform_OrganizeFavorites::UpdateButtons() {
    const int count = static_cast<int>(ActiveItems().size());
    const int i = ActiveList().ItemIndex();
    btnDeleteItem.SetEnabled(count > 0);
    btnChangeTitle.SetEnabled(count > 0);
    // An item can move only towards a neighbour: of three items the last, index 2, can go up but
    // not down, and a lone item can do neither.
    btnDownItem.SetEnabled(count > 0 && i < count - 1);
    btnUpItem.SetEnabled(count > 0 && i > 0);
}

std::wstring Tform_OrganizeFavorites::ItemText(bool single, int index) const {
    const std::vector<TFavorItem>& items = single ? FWorking.Singles : FWorking.Pairs;
    if (index < 0 || index >= static_cast<int>(items.size())) return {};
    return L" " + items[static_cast<size_t>(index)].Title;
}

void Tform_OrganizeFavorites::DrawItem(TBKMListBox& list, bool single, int index, HDC dc, const RECT& rect,
                                       UINT state) {
    const COLORREF text = FillListItem(dc, rect, state, list.Focused()).Text;
    const std::wstring shown = ItemText(single, index);
    // The text is empty only for an index outside the items, as ItemText puts a blank before even
    // an empty title. The background has been filled by then.
    if (shown.empty()) return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    SIZE ty{};
    GetTextExtentPoint32W(dc, L"Ty", 2, &ty);
    // Centres the text by its measured height: a 16 pixel text in a 20 pixel row starts 2 pixels
    // down.
    TextOutW(dc, rect.left, rect.top + (rect.bottom - rect.top - ty.cy) / 2, shown.c_str(), static_cast<int>(shown.size()));
}

// The wheel moves the selection by one item and stops at the ends. It is reported as handled there
// too, so that no other wheel action follows.
void Tform_OrganizeFavorites::Wheel(TBKMListBox& list, bool down, bool& handled) {
    const int i = list.ItemIndex();
    if (down && i < list.Count() - 1) list.SetItemIndex(i + 1);
    if (!down && i > 0) list.SetItemIndex(i - 1);
    UpdatePaths();
    handled = true;
}

void Tform_OrganizeFavorites::MoveItem(int step) {
    TBKMListBox& list = ActiveList();
    std::vector<TFavorItem>& items = ActiveItems();
    const int i = list.ItemIndex(), j = i + step;
    if (i < 0 || j < 0 || j >= static_cast<int>(items.size())) return;
    std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
    // The selection goes with the moved favourite, so repeated clicks carry the same one further.
    list.SetItemIndex(j);
    list.Invalidate();
    UpdatePaths();
}

void Tform_OrganizeFavorites::DeleteItem() {
    TBKMListBox& list = ActiveList();
    int i = list.ItemIndex();
    if (i < 0) return;
    if (FSingleListActive) FWorking.DeleteSingle(i);
    else FWorking.DeletePair(i);
    const int count = static_cast<int>(ActiveItems().size());
    list.SetCount(count);
    // The row number is kept, which selects the item that followed the deleted one. Deleting index
    // 3 of 4 gives min(3, 2) = 2, the new last item; deleting the only item gives min(0, -1) = -1,
    // no selection.
    i = std::min(i, count - 1);
    list.SetItemIndex(i);
    list.SetEnabled(count > 0);
    list.Invalidate();
    UpdatePaths();
}

void Tform_OrganizeFavorites::ChangeTitle() {
    TBKMListBox& list = ActiveList();
    std::vector<TFavorItem>& items = ActiveItems();
    const int i = list.ItemIndex();
    if (i < 0 || i >= static_cast<int>(items.size())) return;
    // The question works on a copy of the title, so a cancel cannot leave a half-edited one in the
    // list.
    std::wstring title = items[static_cast<size_t>(i)].Title;
    const bool ok = AskTitle ? AskTitle(Lang(TLang::s_fvrNewTitle), title)
                             : AskInTitleDialog(Lang(TLang::s_fvrNewTitle), title);
    if (ok) items[static_cast<size_t>(i)].Title = title;
    list.Invalidate();
}

// The item at target's selection counts as the dragged one, and dropping it on itself is refused.
bool Tform_OrganizeFavorites::CanDrop(const TBKMListBox& target, const TBKMListBox& source, int index) const {
    return &target == &source && index >= 0 && index < target.Count() && index != target.ItemIndex();
}

// The items are chosen by the list passed in, not by the active flag. This is an exchange, not an
// insertion: dropping the first of A B C D on the third gives C B A D. The selection follows the
// dragged item, so its path stays the same and only the buttons need a refresh.
void Tform_OrganizeFavorites::DropOn(TBKMListBox& target, int index) {
    std::vector<TFavorItem>& items = &target == &lbxSingle ? FWorking.Singles : FWorking.Pairs;
    const int from = target.ItemIndex();
    if (from < 0 || from >= static_cast<int>(items.size()) || index < 0 || index >= static_cast<int>(items.size()))
        return;
    std::swap(items[static_cast<size_t>(from)], items[static_cast<size_t>(index)]);
    target.SetItemIndex(index);
    target.Invalidate();
    UpdateButtons();
}
