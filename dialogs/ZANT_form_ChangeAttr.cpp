/*
 * Collects a change of file times and attributes; it does not touch a file itself. The constructor
 * gathers the controls into the tables FRows and FShifts, which the other methods loop over. The
 * caller runs Setup with the two sides' statistics before showing, and DoShow resets the choices.
 * Clicks on the mode, time, shift, attribute and side controls end in CheckStatusClick, which
 * decides whether OK is available. Closing with OK runs CloseWithOk, which checks the times and
 * writes the finished set to Target.
 */
#include "dialogs/ZANT_form_ChangeAttr.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include <algorithm>
#include <cmath>

TFormRef<Tform_ChangeAttr> form_ChangeAttr;

Tform_ChangeAttr* CreateForm_ChangeAttr() { return CreateDialogOnce(form_ChangeAttr); }

namespace {

constexpr int kHelpContext = 600;

// The month must be 1 to 12, as it indexes the table after subtracting one. February has 29 days
// in 2000 but 28 in 1900, since a century year is a leap year only when 400 divides it.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Short date and long time of a local date-time, as the system writes them.
std::wstring DateTimeText(double value) {
    SYSTEMTIME st;
    // A value that cannot be converted leaves st without usable content, so a placeholder is shown
    // instead of formatting it.
    if (!DateTimeToSystemTime(value, st)) return L"??";
    // Both buffers start empty, so a failed format call leaves a blank part rather than random
    // characters.
    wchar_t date[128] = L"", time[128] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128);
    return std::wstring(date) + L" " + time;
}

// Local time cut to the whole second, so no hidden fraction gets into the pickers or the example.
SYSTEMTIME NowWholeSeconds() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    st.wMilliseconds = 0;
    return st;
}

}  // namespace

// Moves years and months on the calendar and adds the smaller units as a length of time. The order
// matters: 31 January 2024 plus one month and one day first becomes 29 February and then 1 March.
// A start value that cannot be converted comes back unchanged, which amounts to no shift.
double AddCalendarShift(double from, int years, int months, int days, int hours, int minutes, int seconds) {
    SYSTEMTIME st;
    if (!DateTimeToSystemTime(from, st)) return from;
    int year = st.wYear + years;
    // Counted from zero here so that whole years can be split off by dividing by 12.
    int month = st.wMonth - 1 + months;
    // Rounds down for negative months, where plain division would round towards zero. January
    // minus two months gives -2: the year drops by (11 + 2) / 12 = 1, and the next line turns -2
    // into 10 + 1 = 11, November of the year before.
    year += month >= 0 ? month / 12 : -((11 - month) / 12);
    month = ((month % 12) + 12) % 12 + 1;
    // FILETIME starts in 1601, and four digits are the upper limit. The clamp also keeps the cast
    // to WORD from wrapping a negative year.
    year = std::clamp(year, 1601, 9999);
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    // Uses the target month's last day when the old day does not exist there; 31 March plus one
    // month becomes 30 April.
    st.wDay = static_cast<WORD>(std::min<int>(st.wDay, DaysInMonth(year, month)));
    st.wDayOfWeek = 0;
    // The date-time counts in days, so the clock units become a fraction: one day and six hours
    // add 1 + 21600 / 86400 = 1.25.
    return SystemTimeToDateTime(st) + days + (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
}

Tform_ChangeAttr::Tform_ChangeAttr() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    SetHelpContext(kHelpContext);
    ApplyDialogFont(*this);
    SetWindowActionIcon(*this, L"actChangeAttributes");
    // The order created, modified, accessed is relied on by LoadTexts and CloseWithOk, which pair
    // these rows by index with their own lists.
    FRows[0] = {&chkCreated, &lblCreatedDate, &lblCreatedTime, &dtpCreatedDate, &dtpCreatedTime, &btnCreatedCurrent,
                &btnSetZeroCreated};
    FRows[1] = {&chkModified, &lblModifiedDate, &lblModifiedTime, &dtpModifiedDate, &dtpModifiedTime,
                &btnModifiedCurrent, &btnSetZeroModified};
    FRows[2] = {&chkAccessed, &lblAccessedDate, &lblAccessedTime, &dtpAccessedDate, &dtpAccessedTime,
                &btnAccessedCurrent, &btnSetZeroAccessed};
    // The last value is the limit in both directions. The order from years to seconds must stay,
    // because the values are passed by index to AddCalendarShift.
    FShifts[0] = {&spnShiftYear, &lblShiftYear, 50};
    FShifts[1] = {&spnShiftMonth, &lblShiftMonth, 11};
    FShifts[2] = {&spnShiftDay, &lblShiftDay, 30};
    FShifts[3] = {&spnShiftHour, &lblShiftHour, 23};
    FShifts[4] = {&spnShiftMinutes, &lblShiftMinutes, 59};
    FShifts[5] = {&spnShiftSeconds, &lblShiftSeconds, 59};
    for (TPanel* p : {&pnlSetAbsoluteTime, &pnlSetRelativeTime, &pnlButtons}) p->SetBevelOuter(TBevelCut::bvNone);
    for (TTimeRow& r : FRows) {
        r.Time->SetKind(TDateTimeKind::dtkTime);
        // The reference is to the element inside FRows, not to a loop copy, so the handlers work
        // after the loop as long as FRows keeps its elements in place.
        r.Check->OnClick = [this, &r] { TimeBoxClick(r); };
        r.Current->OnClick = [&r] {
            const SYSTEMTIME now = NowWholeSeconds();
            r.Date->SetValue(now);
            r.Time->SetValue(now);
        };
        // Sets the time of day to midnight and leaves the date picker alone.
        r.Zero->OnClick = [&r] {
            SYSTEMTIME t = r.Time->Value();
            t.wHour = t.wMinute = t.wSecond = t.wMilliseconds = 0;
            r.Time->SetValue(t);
        };
    }
    for (TShift& s : FShifts) {
        s.Spin->SetRange(-s.Limit, s.Limit);
        s.Spin->OnChange = [this] { ShowExample(); };
    }
    // Fixed size with wrapping, so that a long translated example stays inside the bounds given by
    // Layout instead of stretching the label.
    lblExample.SetAutoSize(false);
    lblExample.SetShowAccelChar(false);
    lblExample.SetWordWrap(true);
    for (TCheckBox* c : {&chkShiftCreated, &chkShiftModified, &chkShiftAccessed}) {
        c->OnClick = [this] { CheckStatusClick(); };
    }
    // The third, grayed state means that the attribute is left as it is; checked sets it and
    // unchecked clears it.
    for (TCheckBox* c : {&chkArchive, &chkReadOnly, &chkHidden, &chkSystem}) {
        c->SetAllowGrayed(true);
        c->OnClick = [this] { CheckStatusClick(); };
    }
    // These three are a legend showing what each state looks like. Layout disables them, and
    // CloseWithOk does not read them.
    for (TCheckBox* c : {&chkGrayed, &chkUnchecked, &chkChecked}) c->SetAllowGrayed(true);
    chkGrayed.SetState(TCheckBoxState::cbGrayed);
    chkChecked.SetState(TCheckBoxState::cbChecked);
    rbtAbsoluteTime.OnClick = [this] { ModeClick(); };
    rbtRelativeTime.OnClick = [this] { ModeClick(); };
    Source.OnSideClick = [this] { CheckStatusClick(); };
    btnOk.SetModalResult(mrOk);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), kHelpContext); };
    for (TBKMBtnEx* b : {&btnOk, &btnCancel, &btnHelp, &btnCreatedCurrent, &btnModifiedCurrent, &btnAccessedCurrent,
                         &btnSetZeroCreated, &btnSetZeroModified, &btnSetZeroAccessed})
        StyleButton(*b);
    // Only OK is checked. When CloseWithOk returns false the window stays open; Cancel passes
    // straight through.
    OnCloseQuery = [this](bool& canClose) {
        if (ModalResult() == mrOk) canClose = CloseWithOk();
    };
    // Texts come before the layout, which measures the captions.
    LoadTexts();
    Layout();
}

void Tform_ChangeAttr::LoadTexts() {
    SetCaption(Lang(TLang::cap_ChangeAttrForm));
    Source.LoadTexts(TLang::cap_gbxTwoSource, TLang::cap_gbxOneSource);
    gbChangeDateTime.SetCaption(Lang(TLang::cap_gbChangeDateTime));
    rbtAbsoluteTime.SetCaption(Lang(TLang::v117_rbtAbsoluteTime));
    rbtRelativeTime.SetCaption(Lang(TLang::v117_rbtRelativeTime));
    const TLang checks[3] = {TLang::cap_chkCreated, TLang::cap_chkModified, TLang::cap_chkAccessed};
    for (int i = 0; i < 3; ++i) {
        FRows[i].Check->SetCaption(Lang(checks[i]));
        // The three rows share one pair of label texts, which is why Layout can take the label
        // width from the first row alone.
        FRows[i].DateLabel->SetCaption(Lang(TLang::cap_lblCreatedDate));
        FRows[i].TimeLabel->SetCaption(Lang(TLang::cap_lblCreatedTime));
        FRows[i].Current->SetCaption(Lang(TLang::cap_btnSetCurrent));
        FRows[i].Zero->SetCaption(L"<0>");
    }
    const TLang shifts[6] = {TLang::v117_lblShiftYear, TLang::v117_lblShiftMonth, TLang::v117_lblShiftDay,
                             TLang::v117_lblShiftHour, TLang::v117_lblShiftMinutes, TLang::v117_lblShiftSeconds};
    for (int i = 0; i < 6; ++i) FShifts[i].Label->SetCaption(Lang(shifts[i]));
    gbxApplyShift.SetCaption(Lang(TLang::v117_gbxApplyShift));
    chkShiftCreated.SetCaption(Lang(TLang::v117_chkShiftCreated));
    chkShiftModified.SetCaption(Lang(TLang::v117_chkShiftModified));
    chkShiftAccessed.SetCaption(Lang(TLang::v117_chkShiftAccessed));
    gbChangeAttributes.SetCaption(Lang(TLang::cap_gbChangeAttributes));
    chkArchive.SetCaption(Lang(TLang::cap_chkArchive));
    chkReadOnly.SetCaption(Lang(TLang::cap_chkReadOnly));
    chkHidden.SetCaption(Lang(TLang::cap_chkHidden));
    chkSystem.SetCaption(Lang(TLang::cap_chkSystem));
    chkGrayed.SetCaption(Lang(TLang::cap_chkGrayed));
    chkUnchecked.SetCaption(Lang(TLang::cap_chkUnchecked));
    chkChecked.SetCaption(Lang(TLang::cap_chkChecked));
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

// Works out the bounds from the font and the current captions, so it must run again after the
// texts change, as Setup does. y runs down the window and each section adds its own height.
void Tform_ChangeAttr::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty");
    const int bh = ButtonHeightFor(font);
    const int ch = line + 6;  // a control row
    const int margin = 8, gx = 10;
    const TTextWidthFunc textWidth = TextWidthsIn(font);
    const int okWidth = ButtonWidthFor(font, btnOk.Caption());

    // One absolute row: box, "Date" picker, "Time" picker, "<0>", "Set current".
    int checkWidth = 0;
    for (const TTimeRow& r : FRows) checkWidth = std::max(checkWidth, textWidth(r.Check->Caption()) + 24);
    const int dateWidth = textWidth(L"00/00/0000") + 40, timeWidth = textWidth(L"00:00:00 WW") + 30;
    const int currentWidth = std::max(okWidth, textWidth(L"Set current") + 12);
    const int zeroWidth = textWidth(L"<0>") + 16;
    const int labelWidth = std::max(textWidth(FRows[0].DateLabel->Caption()), textWidth(FRows[0].TimeLabel->Caption()));
    // Adds up one row: the box, two labels with 6 pixels after each, both pickers, two buttons and
    // four gaps of 8. The window is at least 560 wide and grows when this row needs more.
    const int rowWidth = checkWidth + 2 * (labelWidth + 6) + dateWidth + timeWidth + zeroWidth + currentWidth + 4 * 8;
    const int width = std::max(560, rowWidth + 2 * gx + 2 * margin);
    const int inner = width - 2 * margin, gw = inner - 2 * gx;

    int y = margin;
    y += Source.Layout(margin, y, inner) + 6;

    // One height for both panels, because they lie at the same place and ModeClick shows one at a
    // time.
    const int panelHeight = 3 * (bh + 6) + line + ch + 4 * (line + 6) + 10;
    gbChangeDateTime.SetBounds(margin, y, inner, line + 8 + ch + panelHeight + 8);
    rbtAbsoluteTime.SetBounds(gx, line + 6, gw / 2 - 4, ch);
    rbtRelativeTime.SetBounds(gx + gw / 2, line + 6, gw / 2, ch);
    const int py = line + 8 + ch + 4;
    pnlSetAbsoluteTime.SetBounds(gx, py, gw, panelHeight);
    int ry = 4;
    for (const TTimeRow& r : FRows) {
        int x = 0;
        // Boxes and labels are lower than the pickers and are centred on them: with bh 25 and ch
        // 21 the box sits 2 pixels down.
        r.Check->SetBounds(x, ry + (bh - ch) / 2, checkWidth, ch);
        x += checkWidth + 8;
        r.DateLabel->SetBounds(x, ry + (bh - line) / 2, labelWidth, line);
        x += labelWidth + 6;
        r.Date->SetBounds(x, ry, dateWidth, bh);
        x += dateWidth + 8;
        r.TimeLabel->SetBounds(x, ry + (bh - line) / 2, labelWidth, line);
        x += labelWidth + 6;
        r.Time->SetBounds(x, ry, timeWidth, bh);
        // "Set current" right-aligned with the time pickers' row end, "<0>" 8 pixels left of it.
        const int currentLeft = gw - currentWidth;
        // Placed from the right edge, so width beyond the needed row opens up between the time
        // picker and "<0>" and the "Set current" buttons stay in line.
        r.Current->SetBounds(currentLeft, ry, currentWidth, bh);
        r.Zero->SetBounds(currentLeft - 8 - zeroWidth, ry, zeroWidth, bh);
        ry += bh + 6;
    }
    pnlSetRelativeTime.SetBounds(gx, py, gw, panelHeight);
    const int spinWidth = textWidth(L"-000") + 12;
    int shiftLabel = 0;
    for (const TShift& s : FShifts) shiftLabel = std::max(shiftLabel, textWidth(s.Label->Caption()));
    const int column = (gw - 8) / 2;
    for (int i = 0; i < 6; ++i) {
        // Two columns of three: the quotient picks the column and the remainder the row. Minutes,
        // index 4, land in the second column, second row; years, months and days fill the first.
        const int x = (i / 3) * (column + 8), sy = 4 + (i % 3) * (ch + 6);
        FShifts[i].Label->SetBounds(x, sy + 3, shiftLabel, line);
        FShifts[i].Spin->SetBounds(x + shiftLabel + 8, sy, spinWidth, ch);
    }
    const int exampleTop = 4 + 3 * (ch + 6);
    lblExample.SetBounds(0, exampleTop, gw, 2 * line + 4);
    const int applyTop = exampleTop + 2 * line + 10;
    gbxApplyShift.SetBounds(0, applyTop, gw, line + 8 + ch + 8);
    const int third = (gw - 2 * gx) / 3;
    int ax = gx;
    for (TCheckBox* c : {&chkShiftCreated, &chkShiftModified, &chkShiftAccessed}) {
        c->SetBounds(ax, line + 6, third - 4, ch);
        ax += third;
    }
    y += gbChangeDateTime.Height() + 6;

    // Attributes on the left, the legend of the three box states on the right.
    const int attrHeight = line + 8 + 2 * (ch + 4) + 8;
    gbChangeAttributes.SetBounds(margin, y, inner, attrHeight);
    const int quarter = (gw / 2) / 2;
    TCheckBox* attrs[4] = {&chkArchive, &chkReadOnly, &chkHidden, &chkSystem};
    // A grid of two by two in the left half of the group; the legend below uses the same steps,
    // moved right by gw / 2.
    for (int i = 0; i < 4; ++i) attrs[i]->SetBounds(gx + (i % 2) * quarter, line + 6 + (i / 2) * (ch + 4), quarter - 4, ch);
    TCheckBox* legend[3] = {&chkGrayed, &chkUnchecked, &chkChecked};
    for (int i = 0; i < 3; ++i) {
        legend[i]->SetEnabled(false);
        legend[i]->SetBounds(gx + gw / 2 + (i % 2) * quarter, line + 6 + (i / 2) * (ch + 4), quarter - 4, ch);
    }
    y += attrHeight + 10;

    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnHelp}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

// To be called before each showing. The texts and layout are redone first, so a changed language
// takes effect with the right sizes.
void Tform_ChangeAttr::Setup(bool singleSource, int32_t pairsCount, const TCmpStats& leftStats,
                             const TCmpStats& rightStats, const std::wstring& leftRoot, const std::wstring& rightRoot) {
    LoadTexts();
    Layout();
    Source.Setup(singleSource, pairsCount, leftStats, rightStats, leftRoot, rightRoot, TLang::s_ChgAttr_Left,
                 TLang::s_ChgAttr_Right);
    // Kept for CloseWithOk, which adds up the files of the sides chosen by then.
    FLeftCount = leftStats.SelectedCount;
    FRightCount = rightStats.SelectedCount;
}

void Tform_ChangeAttr::DoShow() {
    ApplyDialogFont(*this);
    const SYSTEMTIME now = NowWholeSeconds();
    // This one moment is the base of the example for the whole showing, so its first line does not
    // move while the user turns the spins.
    FShownAt = SystemTimeToDateTime(now);
    const std::wstring example = Lang(TLang::v117_ChangeAttrExample);
    const size_t at = example.find(L"%s");
    // Splits the text behind the first "%s" and the one character after it, such as a comma. "Time
    // %s, becomes %s" has it at 5, so the cut at 8 gives "Time %s," and "becomes %s". The minimum
    // guards a text that ends with the placeholder, and without one the whole text goes into the
    // first half.
    const size_t cut = at == std::wstring::npos ? example.size() : std::min(example.size(), at + 3);
    FExampleA = example.substr(0, cut);
    FExampleB = TrimText(example.substr(cut));
    Source.chkSourcePathL.SetChecked(true);
    Source.chkSourcePathR.SetChecked(true);
    rbtRelativeTime.SetChecked(true);
    // The pickers start at the moment of showing, to the minute.
    SYSTEMTIME minute = now;
    minute.wSecond = 0;
    for (TTimeRow& r : FRows) {
        r.Check->SetChecked(false);
        r.Date->SetValue(minute);
        r.Time->SetValue(minute);
    }
    for (TCheckBox* c : {&chkShiftCreated, &chkShiftModified, &chkShiftAccessed}) c->SetChecked(false);
    for (TCheckBox* c : {&chkArchive, &chkReadOnly, &chkHidden, &chkSystem}) c->SetState(TCheckBoxState::cbGrayed);
    // The spins' change handler is ShowExample, which reads FShownAt and both example halves; they
    // must be filled before this point.
    for (TShift& s : FShifts) s.Spin->SetValue(0);
    // Called directly so that panels, fonts and enabled states match the reset values, whether or
    // not the setters raise a click.
    ModeClick();
    for (TTimeRow& r : FRows) TimeBoxClick(r);
    ShowExample();
    // Nothing is chosen after the reset, so OK is disabled and Cancel takes the focus.
    SetActiveControl(&btnCancel);
    TForm::DoShow();
}

// Shows the panel of the chosen mode and hides the other. The status is checked again at the end,
// because each mode counts its own three time boxes.
void Tform_ChangeAttr::ModeClick() {
    const bool absolute = rbtAbsoluteTime.Checked();
    for (TRadioButton* r : {&rbtAbsoluteTime, &rbtRelativeTime}) {
        // Bold is removed first and put back for the chosen button only; other font styles are
        // kept.
        TFontStyles style = r->Font().Style() & ~fsBold;
        if (r->Checked()) style |= fsBold;
        r->Font().SetStyle(style);
    }
    pnlSetAbsoluteTime.SetVisible(absolute);
    pnlSetAbsoluteTime.SetEnabled(absolute);
    pnlSetRelativeTime.SetVisible(!absolute);
    pnlSetRelativeTime.SetEnabled(!absolute);
    CheckStatusClick();
}

// Opens or locks the rest of a row with its box, then checks the status, as the box also counts
// towards OK.
void Tform_ChangeAttr::TimeBoxClick(const TTimeRow& row) {
    const bool on = row.Check->Checked();
    for (TControl* c : std::initializer_list<TControl*>{row.Date, row.Time, row.DateLabel, row.TimeLabel, row.Current, row.Zero})
        c->SetEnabled(on);
    CheckStatusClick();
}

// OK needs a side and at least one thing to change, either a time or an attribute. Only the boxes
// of the current mode count: a ticked "modified" box in the absolute panel does not enable OK
// while the relative mode is on.
void Tform_ChangeAttr::CheckStatusClick() {
    const bool absolute = rbtAbsoluteTime.Checked();
    const bool anyShift = chkShiftCreated.Checked() || chkShiftModified.Checked() || chkShiftAccessed.Checked();
    const bool anyTime = absolute ? (chkCreated.Checked() || chkModified.Checked() || chkAccessed.Checked()) : anyShift;
    bool anyAttr = false;
    for (TCheckBox* c : {&chkArchive, &chkReadOnly, &chkHidden, &chkSystem})
        anyAttr = anyAttr || c->State() != TCheckBoxState::cbGrayed;
    const bool ok = Source.HasSide() && (anyTime || anyAttr);
    btnOk.SetEnabled(ok);
    // The default button moves with the state, so Enter goes to Cancel while OK is disabled.
    btnOk.SetDefault(ok);
    btnCancel.SetDefault(!ok);
    // The shift values have a use only when at least one time is to be shifted.
    for (TShift& s : FShifts) {
        s.Spin->SetEnabled(anyShift);
        s.Label->SetEnabled(anyShift);
    }
    lblExample.SetEnabled(anyShift);
}

// Turns the six spins into one length in days, measured from now. Months therefore depend on
// today's date: one month is 28 days on 31 January 2025 but 31 days on 10 March. The single result
// goes for the whole set of files.
double Tform_ChangeAttr::GetRelativeShift() {
    int v[6];
    for (int i = 0; i < 6; ++i) {
        // A value outside its limits is clamped and written back, so the window shows the number
        // that is really used.
        v[i] = std::clamp(FShifts[i].Spin->Value(), -FShifts[i].Limit, FShifts[i].Limit);
        if (v[i] != FShifts[i].Spin->Value()) FShifts[i].Spin->SetValue(v[i]);
    }
    // Read once and used on both sides of the subtraction; a second reading would mix the time
    // between the two into the shift.
    const double now = NowDateTime();
    return AddCalendarShift(now, v[0], v[1], v[2], v[3], v[4], v[5]) - now;
}

// Clamps like GetRelativeShift but does not write back, as it runs from the spins' own change
// handler.
void Tform_ChangeAttr::ShowExample() {
    int v[6];
    for (int i = 0; i < 6; ++i) v[i] = std::clamp(FShifts[i].Spin->Value(), -FShifts[i].Limit, FShifts[i].Limit);
    const double shifted = AddCalendarShift(FShownAt, v[0], v[1], v[2], v[3], v[4], v[5]);
    lblExample.SetCaption(FormatLang(FExampleA, {DateTimeText(FShownAt)}) + L"\r\n" +
                          FormatLang(FExampleB, {DateTimeText(shifted)}));
}

// Builds the set in a local variable and copies it to Target as the last step, so a refused close
// leaves the caller's set unchanged.
bool Tform_ChangeAttr::CloseWithOk() {
    TChangeAttrSet set;
    const uint32_t sides = Source.SideFlags();
    set.Flags = sides;
    // Counts the chosen sides only: with 12 files selected left and 5 right, ticking just the left
    // side gives 12.
    set.FileCount = static_cast<uint32_t>((sides & caLeftSide ? FLeftCount : 0) + (sides & caRightSide ? FRightCount : 0));
    const bool absolute = rbtAbsoluteTime.Checked();
    // Exactly one of the two mode flags goes in. It tells whether the three times or ShiftDays
    // apply, since both are filled in either mode.
    set.Flags |= absolute ? caAbsoluteTimes : caShiftTimes;
    FILETIME* times[3] = {&set.Created, &set.Modified, &set.Accessed};
    for (int i = 0; i < 3; ++i) {
        // The picked wall-clock time, turned into UTC by the rules of its own date.
        SYSTEMTIME day = FRows[i].Date->Value(), clock = FRows[i].Time->Value();
        // The day comes from the date picker and the clock from the time picker, whose own date is
        // ignored.
        day.wHour = clock.wHour;
        day.wMinute = clock.wMinute;
        day.wSecond = clock.wSecond;
        day.wMilliseconds = 0;
        LocalDateTimeToFileTime(SystemTimeToDateTime(day), *times[i], TimeZone);
        // A time of zero refuses the close, and the window stays open with Target untouched.
        if (times[i]->dwLowDateTime == 0 && times[i]->dwHighDateTime == 0) return false;
    }
    // The same three bits name the times in both modes; the mode decides which set of boxes they
    // are read from.
    const uint32_t bits[3] = {caCreated, caModified, caAccessed};
    TCheckBox* absoluteBoxes[3] = {&chkCreated, &chkModified, &chkAccessed};
    TCheckBox* shiftBoxes[3] = {&chkShiftCreated, &chkShiftModified, &chkShiftAccessed};
    for (int i = 0; i < 3; ++i)
        if ((absolute ? absoluteBoxes[i] : shiftBoxes[i])->Checked()) set.Flags |= bits[i];
    set.ShiftDays = GetRelativeShift();
    const std::pair<TCheckBox*, uint32_t> attrs[4] = {{&chkArchive, FILE_ATTRIBUTE_ARCHIVE},
                                                      {&chkReadOnly, FILE_ATTRIBUTE_READONLY},
                                                      {&chkHidden, FILE_ATTRIBUTE_HIDDEN},
                                                      {&chkSystem, FILE_ATTRIBUTE_SYSTEM}};
    // A grayed box goes into neither mask, so that attribute is kept. With Archive checked, Hidden
    // unchecked and the others grayed, AttrSet gains the archive bit and AttrClear the hidden bit.
    for (const auto& [box, bit] : attrs) {
        if (box->State() == TCheckBoxState::cbChecked) set.AttrSet |= bit;
        else if (box->State() == TCheckBoxState::cbUnchecked) set.AttrClear |= bit;
    }
    // Without a Target the window still closes with OK, but the choices are dropped.
    if (Target) *Target = set;
    return true;
}
