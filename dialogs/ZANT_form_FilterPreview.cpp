/*
 * Turns a file filter's stored conditions into sentences and shows them in up to three group
 * boxes. DescribeFileFilter builds the texts without touching the window. DoShow puts them into
 * the labels and hides the boxes of unused conditions, and Layout then measures the captions and
 * stacks the visible boxes. Captions and visibility must therefore be set before Layout runs, or
 * the window is sized for the previous filter.
 */
#include "dialogs/ZANT_form_FilterPreview.h"

#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include <algorithm>
#include <cmath>

TFormRef<Tform_FilterPreview> form_FilterPreview;

Tform_FilterPreview* CreateForm_FilterPreview() { return CreateDialogOnce(form_FilterPreview); }

namespace {

// A value that can't be converted gives an empty string, so the sentence around it is still built,
// with a blank in place of the date.
std::wstring DateText(double dateTime) {
    SYSTEMTIME st{};
    if (!DateTimeToSystemTime(dateTime, st)) return {};
    wchar_t date[128] = {}, time[128] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128);
    // A time of 00:00:00 is dropped, 00:00:01 is shown; milliseconds don't count.
    if (st.wHour == 0 && st.wMinute == 0 && st.wSecond == 0) return date;
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128);
    return std::wstring(date) + L" " + time;
}

// Degree 0 and values out of range share the default text.
std::wstring UnitText(int32_t degree) {
    switch (degree) {
        case 1: return Lang(TLang::v112_Kb);
        case 2: return Lang(TLang::v112_Mb);
        case 3: return Lang(TLang::v200_Gb);
        default: return Lang(TLang::v112_b);
    }
}

// The names of the filter's bits among archive, read-only, hidden and system, joined by ", ".
std::wstring AttributeNames(uint32_t mask) {
    // The order of this table is the order of the names: a mask with the system and read-only bits
    // lists read-only first.
    const std::pair<uint32_t, TLang> bits[] = {{FILE_ATTRIBUTE_ARCHIVE, TLang::v112_AttrArchive},
                                               {FILE_ATTRIBUTE_READONLY, TLang::v112_AttrReadonly},
                                               {FILE_ATTRIBUTE_HIDDEN, TLang::v112_AttrHidden},
                                               {FILE_ATTRIBUTE_SYSTEM, TLang::v112_AttrSystem}};
    std::wstring names;
    for (const auto& [bit, key] : bits)
        if (mask & bit) names += (names.empty() ? L"" : L", ") + Lang(key);
    return names;
}

// Has to cover the same bits as the table in AttributeNames. A bit added only here would give a
// heading with no names after it; one added only there would go unmentioned when it is the sole
// bit set.
constexpr uint32_t kShownBits = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM;

}  // namespace

TFilterWords DescribeFileFilter(const TFileFilter& f) {
    TFilterWords w;
    const std::wstring a = DateText(f.DateTimeA), b = DateText(f.DateTimeB);
    switch (f.DatePos) {
        case 1: w.Date = FormatLang(Lang(TLang::v112_DateNewer), {a}); break;
        case 2: w.Date = FormatLang(Lang(TLang::v112_DateBetween), {a, b}); break;
        case 3: w.Date = FormatLang(Lang(TLang::v112_DateBeyond), {a, b}); break;
        default: w.Date = FormatLang(Lang(TLang::v112_DateOlder), {a}); break;
    }
    // The number is shown as stored, next to its own unit, with no conversion: SizeA 10 with
    // degree 1 and SizeB 5 with degree 2 read as 10 Kb and 5 Mb.
    const std::wstring sa = FormatInt64Thousands(f.SizeA), sb = FormatInt64Thousands(f.SizeB);
    const std::wstring ua = UnitText(f.SizeDegreeA), ub = UnitText(f.SizeDegreeB);
    switch (f.SizePos) {
        case 1: w.Size = FormatLang(Lang(TLang::v112_SizeLess), {sa, ua}); break;
        case 2: w.Size = FormatLang(Lang(TLang::v112_SizeBetween), {sa, ua, sb, ub}); break;
        case 3: w.Size = FormatLang(Lang(TLang::v112_SizeBeyond), {sa, ua, sb, ub}); break;
        default: w.Size = FormatLang(Lang(TLang::v112_SizeMore), {sa, ua}); break;
    }
    if (f.Attr_IncMask & kShownBits)
        w.Attributes = Lang(TLang::v112_AttrInclude) + L" " + AttributeNames(f.Attr_IncMask);
    if (f.Attr_ExcMask & kShownBits) {
        // Include and exclude each get a line of their own; Layout relies on this "\r\n" to
        // measure and count them.
        if (!w.Attributes.empty()) w.Attributes += L"\r\n";
        w.Attributes += Lang(TLang::v112_AttrExclude) + L" " + AttributeNames(f.Attr_ExcMask);
    }
    return w;
}

Tform_FilterPreview::Tform_FilterPreview() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    StyleButton(btnClose);
    // Enter and Esc both press this one button.
    btnClose.SetModalResult(mrOk);
    btnClose.SetDefault(true);
    btnClose.SetCancel(true);
    // Layout sets the label bounds itself, so automatic sizing stays off.
    for (TLabel* l : {&lblDate, &lblSize, &lblAttribute}) {
        l->SetAutoSize(false);
        l->SetShowAccelChar(false);
    }
    LoadTexts();
    Layout();
}

void Tform_FilterPreview::LoadTexts() {
    SetCaption(Lang(TLang::v112_gbxAdvancedFilter));
    gbxDate.SetCaption(Lang(TLang::v112_chkFilterDate));
    gbxSize.SetCaption(Lang(TLang::v112_chkFilterSize));
    gbxAttributes.SetCaption(Lang(TLang::v112_chkFilterAttributes));
    btnClose.SetCaption(Lang(TLang::cap_btnClose));
}

void Tform_FilterPreview::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font), margin = 10;
    int width = 360;
    // The width starts at 360 and grows to the widest line, hidden boxes' labels included. A line
    // of 400 pixels needs 400 + 20 + 24 = 444, and the label below gets 444 - 20 - 24 = 400 again.
    for (TLabel* l : {&lblDate, &lblSize, &lblAttribute}) {
        const std::wstring text = l->Caption();
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(L"\r\n", start);
            if (end == std::wstring::npos) end = text.size();
            width = std::max(width, TextWidthIn(font, text.substr(start, end - start)) + 2 * margin + 24);
            // Steps over the "\r\n". After the last line this goes past the text's size and ends
            // the loop; an empty caption takes one round.
            start = end + 2;
        }
    }
    int y = margin;
    for (auto [box, label] : {std::pair{&gbxDate, &lblDate}, {&gbxSize, &lblSize}, {&gbxAttributes, &lblAttribute}}) {
        // A hidden box takes no room, so the next one moves up.
        if (!box->Visible()) continue;
        const std::wstring text = label->Caption();
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
        // With a line height of 16 and two lines the box is 16 + 8 + 32 + 10 = 66 high; the label
        // runs from 22 to 56 within it.
        const int h = line + 8 + lines * line + 10;
        box->SetBounds(margin, y, width - 2 * margin, h);
        label->SetBounds(12, line + 6, width - 2 * margin - 24, lines * line + 2);
        y += h + 6;
    }
    y += 6;
    PlaceButtonRow(pnlButtons, {&btnClose}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

void Tform_FilterPreview::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    // With no filter bound, a default one supplies the texts and flags.
    const TFileFilter none;
    const TFileFilter& f = Filter ? *Filter : none;
    const TFilterWords words = DescribeFileFilter(f);
    lblDate.SetCaption(words.Date);
    lblSize.SetCaption(words.Size);
    lblAttribute.SetCaption(words.Attributes);
    gbxDate.SetVisible(f.bUseDate);
    gbxSize.SetVisible(f.bUseSize);
    gbxAttributes.SetVisible(f.bUseAttr);
    Layout();
    TForm::DoShow();
}
