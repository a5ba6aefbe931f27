/*
 * Edits a file filter made of include and exclude masks and conditions on date, size and
 * attributes, next to a list of predefined filters. Setup copies the caller's filter into
 * FWorking; FilterToControls shows that copy and ControlsToFilter reads the controls back into it.
 * The caller's filter is assigned only in CloseWithOk. Applying a predefined filter also goes
 * through FWorking, whereas deleting or reordering predefined filters changes the list returned by
 * Defined() at once, without waiting for OK. FFilling keeps the click handlers quiet while the
 * controls are being loaded.
 */
#include "dialogs/ZANT_form_FileFilter.h"

#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_SaveFilter.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include <algorithm>
#include <commctrl.h>

TFormRef<Tform_FileFilter> form_FileFilter;

Tform_FileFilter* CreateForm_FileFilter() { return CreateDialogOnce(form_FileFilter); }

namespace {

constexpr int kHelpContext = 170;
// The largest number of six digits, matching the length limit of the spin boxes.
constexpr int kMaxSize = 999999;

// The fields left at zero make this midnight at the start of the day.
SYSTEMTIME Day(WORD year, WORD month, WORD day) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    return st;
}

// Days from 1899-12-30 of 1980-01-01.
double EarliestDate() { return SystemTimeToDateTime(Day(1980, 1, 1)); }

// Needs the picker's window, so DoShow calls it and not the constructor. The array holds the lower
// limit first, and the two flags say that both limits are given.
void SetPickerRange(TDateTimePicker& picker) {
    SYSTEMTIME range[2] = {Day(1980, 1, 1), Day(2040, 1, 1)};
    SendMessageW(picker.Handle(), DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
}

void SetPickers(TDateTimePicker& date, TDateTimePicker& time, double value) {
    SYSTEMTIME st{};
    if (value < EarliestDate() || !DateTimeToSystemTime(value, st)) GetLocalTime(&st);
    date.SetValue(st);
    time.SetValue(st);
}

// The date of one picker at the time of day of the other, without milliseconds.
double PickedDateTime(const TDateTimePicker& date, const TDateTimePicker& time) {
    // Each picker holds a full date and time, but only one half of each is used. With 2024-03-05
    // 08:00 in the date picker and 17:30:12 in the time picker, the result is 2024-03-05 17:30:12.
    SYSTEMTIME d = date.Value();
    const SYSTEMTIME t = time.Value();
    d.wHour = t.wHour;
    d.wMinute = t.wMinute;
    d.wSecond = t.wSecond;
    d.wMilliseconds = 0;
    return SystemTimeToDateTime(d);
}

// Only the time picker changes. The day stays with the date picker, so PickedDateTime then gives
// the start of the chosen day.
void SetMidnight(TDateTimePicker& time) {
    SYSTEMTIME st = time.Value();
    st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
    time.SetValue(st);
}

// The clock is read once for both pickers; two readings around midnight could pair the old day
// with the new time.
void SetNow(TDateTimePicker& date, TDateTimePicker& time) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    date.SetValue(st);
    time.SetValue(st);
}

// Ties a check box to its attribute bit. The box is a pointer to member, so the table can be a
// constant that belongs to no particular form.
struct TAttrBox {
    TCheckBox Tform_FileFilter::*Box;
    uint32_t Bit;
};
// FilterToControls and ControlsToFilter both walk this table, so an attribute added here is loaded
// and stored alike. Its check box still has to be added to the lists in the constructor, Layout
// and UpdateAttrControls.
constexpr TAttrBox kAttrBoxes[] = {
    {&Tform_FileFilter::chkArchive, FILE_ATTRIBUTE_ARCHIVE},
    {&Tform_FileFilter::chkReadOnly, FILE_ATTRIBUTE_READONLY},
    {&Tform_FileFilter::chkHidden, FILE_ATTRIBUTE_HIDDEN},
    {&Tform_FileFilter::chkSystem, FILE_ATTRIBUTE_SYSTEM},
};

}  // namespace

Tform_FileFilter::Tform_FileFilter() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    SetHelpContext(kHelpContext);
    ApplyDialogFont(*this);
    for (TPanel* p : {&pnlDateOptions, &pnlFileSize, &pnlAttributes}) p->SetBevelOuter(TBevelCut::bvLowered);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    for (TBKMBtnEx* b : {&btnSetZeroA, &btnNowA, &btnSetZeroB, &btnNowB, &btnOk, &btnCancel, &btnHelp}) StyleButton(*b);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), kHelpContext); };
    for (TDateTimePicker* t : {&dtpTimeA, &dtpTimeB}) t->SetKind(TDateTimeKind::dtkTime);
    // The range limits the value and the length limits typing; both stand for the same six digits.
    for (TSpinEdit* s : {&spSizeA, &spSizeB}) {
        s->SetRange(0, kMaxSize);
        s->SetMaxLength(6);
    }
    // The third, grayed state means that the attribute does not matter: its bit then goes into
    // neither mask.
    for (TCheckBox* c : {&chkArchive, &chkReadOnly, &chkHidden, &chkSystem}) c->SetAllowGrayed(true);
    for (TComboBox* c : {&cmbIncludeFilter, &cmbExcludeFilter}) c->OnDblClick = [c] { c->DropDown(); };

    // Setting the check mark from code may raise a click as well. FilterToControls sets FFilling
    // meanwhile and enables the combo itself at the end.
    chkUseExclude.OnClick = [this] {
        if (!FFilling) cmbExcludeFilter.SetEnabled(chkUseExclude.Checked());
    };
    // The check box and the four modes share a handler, because which controls are enabled depends
    // on both: the check box decides over the panel, the mode over row B.
    for (TControl* c : std::initializer_list<TControl*>{&chkUseDate, &rbtFLTRDateOlder, &rbtFLTRDateNewer,
                                                        &rbtFLTRDateBetween, &rbtFLTRDateOut})
        c->OnClick = [this] { UpdateDateControls(); };
    for (TControl* c : std::initializer_list<TControl*>{&chkUseSize, &rbtFLTRSizeMore, &rbtFLTRSizeLess,
                                                        &rbtFLTRSizeBetween, &rbtFLTRSizeOut})
        c->OnClick = [this] { UpdateSizeControls(); };
    chkUseAttr.OnClick = [this] { UpdateAttrControls(); };
    btnSetZeroA.OnClick = [this] { SetMidnight(dtpTimeA); };
    btnSetZeroB.OnClick = [this] { SetMidnight(dtpTimeB); };
    btnNowA.OnClick = [this] { SetNow(dtpDateA, dtpTimeA); };
    btnNowB.OnClick = [this] { SetNow(dtpDateB, dtpTimeB); };

    // The list frame keeps no filters of its own but asks through these functions. Each call reads
    // Defined() anew, so it sees filters that were added or removed since.
    Predefined.Count = [this] { return static_cast<int>(Defined().size()); };
    Predefined.Name = [this](int i) { return Defined()[static_cast<size_t>(i)]->Name; };
    // Swaps the pointers in the list; the filters themselves stay where they are.
    Predefined.Exchange = [this](int a, int b) { std::swap(Defined()[static_cast<size_t>(a)], Defined()[static_cast<size_t>(b)]); };
    Predefined.actSave->OnExecute = [this] { SaveFilter(); };
    Predefined.actSet->OnExecute = [this] { SetFilter(); };
    Predefined.actDelete->OnExecute = [this] { DeleteFilter(); };
    Predefined.actTitle->OnExecute = [this] { RenameFilter(); };
    Predefined.lbxPresets.OnDblClick = [this] { Predefined.actSet->Execute(); };

    // Only OK stores anything. For other results canClose keeps the value it came with, and the
    // edits in FWorking never reach the caller's filter.
    OnCloseQuery = [this](bool& canClose) {
        if (ModalResult() == mrOk) canClose = CloseWithOk();
    };
    LoadTexts();
    Layout();
}

void Tform_FileFilter::LoadTexts() {
    SetCaption(Lang(TLang::cap_FilterForm));
    lblUseIncludeFilters.SetCaption(Lang(TLang::cap_lblUseIncludeFilters));
    chkUseExclude.SetCaption(Lang(TLang::cap_chkUseExcludeFilters));
    chkUseDate.SetCaption(Lang(TLang::v112_chkFilterDate));
    chkUseSize.SetCaption(Lang(TLang::v112_chkFilterSize));
    chkUseAttr.SetCaption(Lang(TLang::v112_chkFilterAttributes));
    rbtFLTRDateOlder.SetCaption(Lang(TLang::v112_rbtFLTRDateOlder));
    rbtFLTRDateNewer.SetCaption(Lang(TLang::v112_rbtFLTRDateNewer));
    rbtFLTRDateBetween.SetCaption(Lang(TLang::v112_rbtFLTRDateBetween));
    rbtFLTRDateOut.SetCaption(Lang(TLang::v112_rbtFLTRDateOut));
    rbtFLTRSizeMore.SetCaption(Lang(TLang::v112_rbtFLTRSizeMore));
    rbtFLTRSizeLess.SetCaption(Lang(TLang::v112_rbtFLTRSizeLess));
    rbtFLTRSizeBetween.SetCaption(Lang(TLang::v112_rbtFLTRSizeBetween));
    rbtFLTRSizeOut.SetCaption(Lang(TLang::v112_rbtFLTRSizeOut));
    for (TLabel* l : {&lbldateA, &lblsizeA}) l->SetCaption(L"A:");
    for (TLabel* l : {&lbldateB, &lblsizeB}) l->SetCaption(L"B:");
    for (TBKMBtnEx* b : {&btnSetZeroA, &btnSetZeroB}) b->SetCaption(L"<0>");
    for (TBKMBtnEx* b : {&btnNowA, &btnNowB}) b->SetCaption(Lang(TLang::cap_btnSetCurrent));
    // Filling a combo anew drops its selection, so the chosen units are remembered and set again.
    // This matters because DoShow loads the texts after Setup has already selected them.
    const int a = cmbSizeA.ItemIndex(), b = cmbSizeB.ItemIndex();
    // The position in this list is the value stored in SizeDegreeA and SizeDegreeB: 0 for bytes up
    // to 3 for Gbytes. A changed order would change the meaning of stored filters.
    const std::vector<std::wstring> units{L"bytes", L"Kbytes", L"Mbytes", L"Gbytes"};
    cmbSizeA.SetItems(units);
    cmbSizeB.SetItems(units);
    cmbSizeA.SetItemIndex(a);
    cmbSizeB.SetItemIndex(b);
    chkArchive.SetCaption(Lang(TLang::cap_chkArchive));
    chkReadOnly.SetCaption(Lang(TLang::cap_chkReadOnly));
    chkHidden.SetCaption(Lang(TLang::cap_chkHidden));
    chkSystem.SetCaption(Lang(TLang::cap_chkSystem));
    Predefined.gbxPresets.SetCaption(Lang(TLang::v117_gbxFilterList));
    Predefined.actSave->SetCaption(Lang(TLang::v117_actFilterSave));
    Predefined.actSet->SetCaption(Lang(TLang::v117_actFilterSet));
    Predefined.actDelete->SetCaption(L"Delete filter");
    Predefined.actTitle->SetCaption(L"Change title");
    Predefined.actUp->SetCaption(L"Up item");
    Predefined.actDown->SetCaption(L"Down item");
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

// Measures what each part needs, takes the widest as the window's width, then places the parts
// from top to bottom. y runs down the window, while py runs down the inside of a panel. Everything
// depends on the font and captions, so it must run again when they change.
void Tform_FileFilter::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font), margin = 10, gap = 8;
    auto tw = [&](const TControl& c) { return TextWidthIn(font, c.Caption()); };
    const int box = 13 + 8;  // a check mark or radio circle and its gap
    const int field = line + 8;

    // The date panel: four radio buttons in two columns, then the rows of A and B.
    const int radioW = std::max({tw(rbtFLTRDateOlder), tw(rbtFLTRDateNewer), tw(rbtFLTRDateBetween),
                                 tw(rbtFLTRDateOut), tw(rbtFLTRSizeMore), tw(rbtFLTRSizeLess),
                                 tw(rbtFLTRSizeBetween), tw(rbtFLTRSizeOut)}) + box + 8;
    const int labelW = std::max(tw(lbldateA), tw(lbldateB)) + 6;
    const int dateW = TextWidthIn(font, L"00/00/0000") + 40, timeW = TextWidthIn(font, L"00:00:00 AM") + 40;
    const int zeroW = ButtonWidthFor(font, btnSetZeroA.Caption()) - 20, nowW = ButtonWidthFor(font, btnNowA.Caption());
    const int dateRowW = labelW + dateW + 4 + timeW + 6 + zeroW + 4 + nowW;
    const int inner = std::max(2 * radioW, dateRowW);
    const int pad = 10, top = line / 2 + 8;  // room for the check box standing on the panel's edge
    const int rowH = std::max(field, bh);
    const int dateH = top + 2 * (line + 6) + 6 + 2 * (rowH + 4) + 6;

    // The size and attribute panels side by side.
    const int spinW = TextWidthIn(font, L"9999999") + 12, arrowsW = GetSystemMetrics(SM_CXVSCROLL);
    const int unitW = TextWidthIn(font, L"Mbytes") + 40;
    const int sizeInner = std::max(2 * radioW, labelW + spinW + arrowsW + 6 + unitW);
    const int attrW = std::max({tw(chkArchive), tw(chkReadOnly), tw(chkHidden), tw(chkSystem), tw(chkUseAttr)}) + box + 8;
    const int sizeH = top + 2 * (line + 6) + 6 + 2 * (rowH + 4) + 6;

    // The window must hold the widest of four things: the date panel, the size and attribute
    // panels side by side, the predefined filters, and the three buttons.
    int width = std::max({inner + 2 * pad, sizeInner + 2 * pad + gap + attrW + 2 * pad}) + 2 * margin;
    width = std::max(width, Predefined.NeededWidth() + 2 * margin);
    width = std::max(width, 3 * ButtonWidthFor(font, btnOk.Caption()) + 12 + 2 * margin);
    const int content = width - 2 * margin;

    int y = margin;
    // The mask combos share the width.
    const int half = (content - gap) / 2;
    lblUseIncludeFilters.SetBounds(margin, y, half, line + 4);
    chkUseExclude.SetBounds(margin + half + gap, y, std::min(half, tw(chkUseExclude) + box + 4), line + 4);
    y += line + 6;
    // The height of 16 lines includes the opened list; y moves on by BoxHeight, the closed box
    // alone.
    cmbIncludeFilter.SetBounds(margin, y, half, 16 * line);
    cmbExcludeFilter.SetBounds(margin + half + gap, y, half, 16 * line);
    y += cmbIncludeFilter.BoxHeight() + 12;

    // A condition's check box stands on the top edge of its panel.
    auto edgeBox = [&](TCheckBox& c, TPanel& p, int x, int py, int w, int h) {
        p.SetBounds(x, py + line / 2, w, h);
        c.SetBounds(x + 8, py, std::min(w - 16, tw(c) + box + 4), line + 4);
    };
    edgeBox(chkUseDate, pnlDateOptions, margin, y, content, dateH);
    // Shared by the two functions below: modes sets it back to the top and leaves it under the
    // radio buttons, and dateRow moves it on from there. The calls for one panel therefore have to
    // come in that order, before the next panel starts.
    int py = top;
    // A panel's four modes: the one-bound ones on the left, the two-bound ones on the right.
    auto modes = [&](TRadioButton& a1, TRadioButton& a2, TRadioButton& b1, TRadioButton& b2, int panelWidth) {
        const int colW = (panelWidth - 2 * pad) / 2;
        py = top;
        for (auto [left, right] : {std::pair{&a1, &b1}, {&a2, &b2}}) {
            left->SetBounds(pad, py, colW, line + 4);
            right->SetBounds(pad + colW, py, colW, line + 4);
            py += line + 6;
        }
        py += 6;
    };
    modes(rbtFLTRDateOlder, rbtFLTRDateNewer, rbtFLTRDateBetween, rbtFLTRDateOut, content);
    auto dateRow = [&](TLabel& l, TDateTimePicker& d, TDateTimePicker& t, TBKMBtnEx& zero, TBKMBtnEx& now) {
        int x = pad;
        l.SetBounds(x, py + (rowH - line) / 2, labelW, line);
        x += labelW;
        d.SetBounds(x, py + (rowH - field) / 2, dateW, field);
        x += dateW + 4;
        t.SetBounds(x, py + (rowH - field) / 2, timeW, field);
        x += timeW + 6;
        zero.SetBounds(x, py + (rowH - bh) / 2, zeroW, bh);
        x += zeroW + 4;
        now.SetBounds(x, py + (rowH - bh) / 2, nowW, bh);
        py += rowH + 4;
    };
    dateRow(lbldateA, dtpDateA, dtpTimeA, btnSetZeroA, btnNowA);
    dateRow(lbldateB, dtpDateB, dtpTimeB, btnSetZeroB, btnNowB);
    y += line / 2 + dateH + 8;

    // The attribute panel gets just what its captions need and the size panel all the rest. The
    // width chosen above makes sure that this rest is enough for the size rows.
    const int attrPanelW = attrW + 2 * pad;
    const int sizePanelW = content - gap - attrPanelW;
    edgeBox(chkUseSize, pnlFileSize, margin, y, sizePanelW, sizeH);
    edgeBox(chkUseAttr, pnlAttributes, margin + sizePanelW + gap, y, attrPanelW, sizeH);
    modes(rbtFLTRSizeMore, rbtFLTRSizeLess, rbtFLTRSizeBetween, rbtFLTRSizeOut, sizePanelW);
    for (auto [l, s, u] : {std::tuple{&lblsizeA, &spSizeA, &cmbSizeA}, {&lblsizeB, &spSizeB, &cmbSizeB}}) {
        l->SetBounds(pad, py + (rowH - line) / 2, labelW, line);
        s->SetBounds(pad + labelW, py + (rowH - field) / 2, spinW, field);
        // The unit combo stands arrowsW further right, leaving room for the arrows beside the spin
        // box's field.
        u->SetBounds(pad + labelW + spinW + arrowsW + 6, py + (rowH - field) / 2, unitW, 8 * line);
        py += rowH + 4;
    }
    // The attribute panel has no mode buttons to reset py, so its rows start from the top here.
    py = top;
    for (TCheckBox* c : {&chkArchive, &chkReadOnly, &chkHidden, &chkSystem}) {
        c->SetBounds(pad, py, attrW, line + 4);
        py += line + 8;
    }
    y += line / 2 + sizeH + 10;

    // Room for the group's caption, the toolbar and five list rows. The row height of line + 4
    // must agree with SetItemHeight below, or the list would not show whole rows.
    const int presetsH = line + 6 + std::max<int>(Predefined.tlbPresets.IdealSize().cy, line + 12) + 4 +
                         5 * (line + 4) + 4 + 8;
    Predefined.Layout(margin, y, content, presetsH, font);
    Predefined.SetItemHeight(line + 4);
    y += presetsH + 12;
    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnHelp}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

// Binds the window to the caller's filter, which is not owned and must live until the window
// closes. All editing happens on a copy, so Cancel needs no undo. With null, FWorking keeps its
// last content and OK has no filter to write to. The history pointers should be set before, as
// FilterToControls reads them.
void Tform_FileFilter::Setup(TFileFilter* bound) {
    FBound = bound;
    if (bound) FWorking.Assign(*bound);
    Predefined.SetItemHeight(TextHeightIn(Font(), L"Ty") + 4);
    Predefined.Refresh(-1);
    FilterToControls();
    Predefined.UpdateActions();
}

// Does the work that needs the windows or the current font and language. The texts come before
// Layout, which measures them.
void Tform_FileFilter::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    Predefined.SetImages(Images);
    Layout();
    SetWindowIcon(*this, ActionIconOf(L"actApplyFilter"));
    // The condition boxes stand over their panels' edges.
    for (TCheckBox* c : {&chkUseDate, &chkUseSize, &chkUseAttr})
        SetWindowPos(c->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Only the date pickers get the limits; of a time picker just the time of day is used.
    for (TDateTimePicker* p : {&dtpDateA, &dtpDateB}) SetPickerRange(*p);
    // Lets the dropped list show as many rows as the history may hold before it scrolls. At least
    // one row is asked for, even when HistoryCount is zero or less.
    for (TComboBox* c : {&cmbIncludeFilter, &cmbExcludeFilter})
        SendMessageW(c->Handle(), CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(1, HistoryCount)), 0);
    // The pickers' range needs their windows: the values are shown again within it.
    FilterToControls();
    // Passes the present selection on, so the list is drawn with the new font and texts without
    // moving to another row.
    Predefined.Refresh(Predefined.Selected());
    SetActiveControl(&cmbIncludeFilter);
    TForm::DoShow();
}

// Fills a mask combo from its history, or leaves it without entries when the history is null, and
// marks the entry that equals the filter's mask in any letter case.
void Tform_FileFilter::FillHistory(TComboBox& combo, const std::vector<std::wstring>* history,
                                   const std::wstring& text) {
    const std::vector<std::wstring> items = history ? *history : std::vector<std::wstring>{};
    combo.SetItems(items);
    const TFont& font = Font();
    int widest = 0;
    for (const std::wstring& item : items) widest = std::max(widest, TextWidthIn(font, TrimText(item)));
    // The scroll bar appears only with more entries than the rows set in DoShow, and only then is
    // its width added.
    if (static_cast<int>(items.size()) > HistoryCount) widest += GetSystemMetrics(SM_CXVSCROLL);
    combo.SetDroppedWidth(std::max(widest + 6, combo.Width()));
    int found = -1;
    const std::wstring upper = UpperCopy(text);
    for (size_t i = 0; i < items.size() && found < 0; ++i)
        if (UpperCopy(items[i]) == upper) found = static_cast<int>(i);
    // When no entry matches, -1 removes the selection and empties the box, which is one reason the
    // text is set afterwards.
    combo.SetItemIndex(found);
    // The text stays as the filter has it, whatever the history's letter case.
    if (combo.Text() != text) combo.SetText(text);
}

// Shows FWorking in the controls. Values that a control cannot hold are replaced by the nearest or
// a default choice, and ControlsToFilter will later store what is shown, not the former value.
void Tform_FileFilter::FilterToControls() {
    FFilling = true;
    const TFileFilter& f = FWorking;
    FillHistory(cmbIncludeFilter, IncludeHistory, f.Include);
    FillHistory(cmbExcludeFilter, ExcludeHistory, f.Exclude);
    chkUseExclude.SetChecked(f.bUseExclude);
    chkUseDate.SetChecked(f.bUseDate);
    chkUseSize.SetChecked(f.bUseSize);
    chkUseAttr.SetChecked(f.bUseAttr);
    SetPickers(dtpDateA, dtpTimeA, f.DateTimeA);
    SetPickers(dtpDateB, dtpTimeB, f.DateTimeB);
    (f.DatePos == 1   ? rbtFLTRDateNewer
     : f.DatePos == 2 ? rbtFLTRDateBetween
     : f.DatePos == 3 ? rbtFLTRDateOut
                      : rbtFLTRDateOlder)
        .SetChecked(true);
    // Brought into the spin box's range: a stored 1500000 is shown as 999999, a negative size as
    // 0.
    spSizeA.SetValue(std::clamp(f.SizeA, 0, kMaxSize));
    spSizeB.SetValue(std::clamp(f.SizeB, 0, kMaxSize));
    (f.SizePos == 1   ? rbtFLTRSizeLess
     : f.SizePos == 2 ? rbtFLTRSizeBetween
     : f.SizePos == 3 ? rbtFLTRSizeOut
                      : rbtFLTRSizeMore)
        .SetChecked(true);
    // A unit outside 0 to 3 is shown as the last one, Gbytes.
    cmbSizeA.SetItemIndex(f.SizeDegreeA >= 0 && f.SizeDegreeA <= 3 ? f.SizeDegreeA : 3);
    cmbSizeB.SetItemIndex(f.SizeDegreeB >= 0 && f.SizeDegreeB <= 3 ? f.SizeDegreeB : 3);
    // The include mask is asked first, so a bit set in both masks appears as checked. A bit in
    // neither mask appears grayed.
    for (const TAttrBox& a : kAttrBoxes)
        (this->*a.Box)
            .SetState((f.Attr_IncMask & a.Bit)   ? TCheckBoxState::cbChecked
                      : (f.Attr_ExcMask & a.Bit) ? TCheckBoxState::cbUnchecked
                                                 : TCheckBoxState::cbGrayed);
    // Must be cleared before the calls below: the three update methods return at once while it is
    // set, and the panels would keep the enabled state of the filter shown before.
    FFilling = false;
    cmbExcludeFilter.SetEnabled(chkUseExclude.Checked());
    UpdateDateControls();
    UpdateSizeControls();
    UpdateAttrControls();
}

// Reads every control, including those disabled at the moment. The values of a condition that is
// switched off are thus kept and come back when it is switched on again.
void Tform_FileFilter::ControlsToFilter() {
    TFileFilter& f = FWorking;
    f.Include = cmbIncludeFilter.Text();
    f.Exclude = cmbExcludeFilter.Text();
    f.bUseExclude = chkUseExclude.Checked();
    f.bUseDate = chkUseDate.Checked();
    f.bUseSize = chkUseSize.Checked();
    f.bUseAttr = chkUseAttr.Checked();
    f.DateTimeA = PickedDateTime(dtpDateA, dtpTimeA);
    f.DateTimeB = PickedDateTime(dtpDateB, dtpTimeB);
    // The numbers match FilterToControls: 0 older, 1 newer, 2 between, 3 outside. When no other
    // button is checked the result is 0, the same choice that loading makes for an unknown value.
    f.DatePos = rbtFLTRDateOut.Checked() ? 3 : rbtFLTRDateBetween.Checked() ? 2 : rbtFLTRDateNewer.Checked() ? 1 : 0;
    f.SizeA = spSizeA.Value();
    f.SizeB = spSizeB.Value();
    f.SizeDegreeA = cmbSizeA.ItemIndex();
    f.SizeDegreeB = cmbSizeB.ItemIndex();
    // Here 0 is more, 1 less, 2 between and 3 outside.
    f.SizePos = rbtFLTRSizeOut.Checked() ? 3 : rbtFLTRSizeBetween.Checked() ? 2 : rbtFLTRSizeLess.Checked() ? 1 : 0;
    // FWorking still holds the masks from before, so they are emptied and built anew. With Archive
    // checked, Read-only unchecked and the other two grayed, the include mask is
    // FILE_ATTRIBUTE_ARCHIVE and the exclude mask FILE_ATTRIBUTE_READONLY. Bits without a check
    // box are not carried over.
    f.Attr_IncMask = f.Attr_ExcMask = 0;
    for (const TAttrBox& a : kAttrBoxes) {
        const TCheckBoxState s = (this->*a.Box).State();
        if (s == TCheckBoxState::cbChecked) f.Attr_IncMask |= a.Bit;
        if (s == TCheckBoxState::cbUnchecked) f.Attr_ExcMask |= a.Bit;
    }
}

// Row A serves all four modes, row B only the two that need a second bound. With the condition
// off, both rows and the modes are disabled, but the check box itself stays usable to switch it on
// again.
void Tform_FileFilter::UpdateDateControls() {
    if (FFilling) return;
    const bool on = chkUseDate.Checked();
    const bool b = on && (rbtFLTRDateBetween.Checked() || rbtFLTRDateOut.Checked());
    for (TControl* c : std::initializer_list<TControl*>{&pnlDateOptions, &rbtFLTRDateOlder, &rbtFLTRDateNewer,
                                                        &rbtFLTRDateBetween, &rbtFLTRDateOut, &dtpDateA, &dtpTimeA,
                                                        &btnSetZeroA, &btnNowA, &lbldateA})
        c->SetEnabled(on);
    for (TControl* c : std::initializer_list<TControl*>{&dtpDateB, &dtpTimeB, &btnSetZeroB, &btnNowB, &lbldateB})
        c->SetEnabled(b);
}

// Follows the same rule as the dates: the second size is enabled only for the modes between and
// outside.
void Tform_FileFilter::UpdateSizeControls() {
    if (FFilling) return;
    const bool on = chkUseSize.Checked();
    const bool b = on && (rbtFLTRSizeBetween.Checked() || rbtFLTRSizeOut.Checked());
    for (TControl* c : std::initializer_list<TControl*>{&pnlFileSize, &rbtFLTRSizeMore, &rbtFLTRSizeLess,
                                                        &rbtFLTRSizeBetween, &rbtFLTRSizeOut, &spSizeA, &cmbSizeA,
                                                        &lblsizeA})
        c->SetEnabled(on);
    for (TControl* c : std::initializer_list<TControl*>{&spSizeB, &cmbSizeB, &lblsizeB}) c->SetEnabled(b);
}

// Disabling the boxes leaves their three states alone, so the choice survives switching the
// condition off and on.
void Tform_FileFilter::UpdateAttrControls() {
    if (FFilling) return;
    const bool on = chkUseAttr.Checked();
    for (TControl* c : std::initializer_list<TControl*>{&pnlAttributes, &chkArchive, &chkReadOnly, &chkHidden, &chkSystem})
        c->SetEnabled(on);
}

// Puts the mask in front of its history and then normalises the list with the semicolon and
// HistoryCount. A null history is skipped.
void Tform_FileFilter::RememberMask(std::vector<std::wstring>* history, const std::wstring& text) {
    if (!history) return;
    history->insert(history->begin(), text);
    NormalizeStrList(*history, L';', HistoryCount);
}

// The controls are read first, because the caller's filter receives FWorking and not the controls.
// It has no reason to refuse, so the window always closes on OK.
bool Tform_FileFilter::CloseWithOk() {
    ControlsToFilter();
    if (FBound) FBound->Assign(FWorking);
    RememberMask(IncludeHistory, cmbIncludeFilter.Text());
    RememberMask(ExcludeHistory, cmbExcludeFilter.Text());
    return true;
}

// ---------------------------------------------------------------- predefined filters

void Tform_FileFilter::SaveFilter() {
    // Takes over what is on the screen, so the filter is saved as it looks now, including changes
    // not yet confirmed. The caller's filter is not touched by this.
    ControlsToFilter();
    // The naming window is shared with RenameFilter and is made on first use when it does not
    // exist yet.
    Tform_SaveFilter* save = form_SaveFilter ? form_SaveFilter : CreateForm_SaveFilter();
    // Lent to the naming window before its Setup; the list itself stays with this form's
    // Defined().
    save->FileFilters = &Defined();
    save->Setup(sfSaveFile, &FWorking, nullptr, Left(), Width(), Top(), Height());
    if (save->ShowModal() != mrOk) return;
    // The count is read again after the dialog, and the last position is handed to the list.
    Predefined.Refresh(static_cast<int>(Defined().size()) - 1);
}

// Copies the selected filter into FWorking, so later edits in the controls do not change the
// predefined one. The controls' former content is replaced, and the caller's filter follows only
// on OK.
void Tform_FileFilter::SetFilter() {
    const int i = Predefined.Selected();
    // The selection is -1 or out of step with the list at worst; both are turned away before it is
    // used as an index.
    if (i < 0 || i >= static_cast<int>(Defined().size())) return;
    FWorking.Assign(*Defined()[static_cast<size_t>(i)]);
    FilterToControls();
}

void Tform_FileFilter::DeleteFilter() {
    const int i = Predefined.Selected();
    if (i < 0 || i >= static_cast<int>(Defined().size())) return;
    // The filters behind the erased one move up by one place. AfterDelete comes after this,
    // because the list asks Defined() for its count and names.
    Defined().erase(Defined().begin() + i);
    Predefined.AfterDelete();
}

// Hands over the stored filter itself, where SaveFilter gives the working copy, so a new name
// lands directly in the list. The conditions shown in the controls play no part in this.
void Tform_FileFilter::RenameFilter() {
    const int i = Predefined.Selected();
    if (i < 0 || i >= static_cast<int>(Defined().size())) return;
    Tform_SaveFilter* save = form_SaveFilter ? form_SaveFilter : CreateForm_SaveFilter();
    save->FileFilters = &Defined();
    save->Setup(sfRenameFile, Defined()[static_cast<size_t>(i)].get(), nullptr, Left(), Width(), Top(), Height());
    if (save->ShowModal() != mrOk) return;
    // Renaming keeps the filter's position, so the same row is passed back to the list.
    Predefined.Refresh(i);
}
