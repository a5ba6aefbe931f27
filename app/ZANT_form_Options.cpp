// The options window's frame: the sheet list, showing a sheet, filling the controls from the
// settings and copying them back, the change test and the buttons.
#include "app/ZANT_form_Options.h"

#include "app/ZANT_form_Main.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_Graphics.h"

#include <shellapi.h>

#include <algorithm>

// Runs the options window around global settings words, fonts and colours. DoShow copies the
// settings into the controls with FLoading set, so the change test stays quiet until everything is
// filled. Afterwards IsModified compares controls with settings to enable Apply. ApplyToSettings
// copies back after both checks pass, either from ApplyChecked (Apply and "Save settings") or from
// the close query (OK). A sheet number is at once the index into KSheets and into the vector of
// Sheets(), while list positions reach it only through FSheetOfItem. FBitBoxes, FFonts and
// FColours tie controls to settings, so filling, comparing and applying walk the same tables.
Tform_Options* form_Options = nullptr;

Tform_Options* CreateForm_Options() { return CreateDialogOnce(form_Options); }

namespace {

constexpr int KHelpControls = 360;
constexpr int KOptionsImage = 51;

// ListIcon indexes whichever image list is in use, and also the large list for the caption icon,
// so both lists must keep their pictures in the same order.
struct TSheetRow {
    int ListIcon;
    int HelpContext;
};
// By sheet number.
constexpr TSheetRow KSheets[] = {{23, 250}, {43, 260}, {16, 270}, {19, 280}, {80, 290}, {22, 300},
                                 {7, 310},  {81, 320}, {82, 330}, {42, 340}, {51, 350}};
// Must equal the number of rows in KSheets: SheetHelpContext checks a sheet number against it
// before reading the table. A new sheet needs its enum value, its row here, its panel in Sheets()
// at the same index and a case in SheetCaption.
constexpr int KSheetCount = 11;
// The order in which the list shows the sheets. It may differ from the numbering, because
// FillSheetList records the sheet of each list item in FSheetOfItem.
constexpr int KShownSheets[] = {osGeneral, osLayout,        osTrees,    osCompare,  osPieGeneral, osPieStyles,
                                osRules,   osConfirmations, osLanguage, osOpenWith, osLogSettings};

// The whole text is a number within the spin's range.
bool SpinValid(const TSpinEdit& spin) {
    const std::wstring text = TrimText(spin.Caption());
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    const long v = wcstol(text.c_str(), &end, 10);
    // wcstol stops at the first character that is not part of the number, so "12x" leaves end at
    // the x and fails. A number too large for a long comes back as the limit of the type, which
    // the range test refuses unless the range reaches that far.
    return *end == L'\0' && v >= spin.MinValue() && v <= spin.MaxValue();
}

// FBitBoxes holds check boxes and radio buttons under their common base, so the real type is found
// at run time. A null pointer or another kind of control counts as not checked.
bool BoxChecked(const TControl* box) {
    if (auto* c = dynamic_cast<const TCheckBox*>(box)) return c->Checked();
    if (auto* r = dynamic_cast<const TRadioButton*>(box)) return r->Checked();
    return false;
}

}  // namespace

int SpinNumber(const TSpinEdit& spin) { return std::clamp(spin.Value(), spin.MinValue(), spin.MaxValue()); }

std::wstring FontText(const TFont& font) {
    std::wstring styles;
    if (font.Style() & fsBold) styles += L"B";
    if (font.Style() & fsItalic) styles += L"I";
    if (font.Style() & fsUnderline) styles += L"U";
    if (font.Style() & fsStrikeOut) styles += L"S";
    if (styles.empty()) styles = L"Normal";
    return font.Name() + L", " + std::to_wstring(font.Size()) + L", " + styles;
}

std::wstring CutNameExample(const std::wstring& sample, int position, int maximum, bool cut,
                            const std::wstring& delimiter, bool size, bool percent) {
    const std::wstring suffix = percent && size ? L" (15%, 5Kb)" : percent ? L" (15%)" : size ? L" (5Kb)" : L"";
    // A negative maximum is tested before the cast, which would otherwise turn it into a huge
    // number. A name exactly as long as the maximum stays whole.
    if (!cut || maximum < 0 || static_cast<size_t>(maximum) >= sample.size()) return sample + suffix;
    // Holding position within 0 to maximum keeps the unsigned subtraction for the tail from
    // wrapping. With "abcdefghij", position 2, maximum 5 and delimiter "..", head is 2 and tail is
    // 3, giving "ab..hij": the delimiter comes on top of the maximum.
    const size_t head = static_cast<size_t>(std::clamp(position, 0, maximum));
    const size_t tail = static_cast<size_t>(maximum) - head;
    return sample.substr(0, head) + delimiter + sample.substr(sample.size() - tail) + suffix;
}

Tform_Options::Tform_Options() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    Font().Assign(MenuFont);
    SetHelpContext(KHelpControls);
    lblSample.SetVisible(false);
    pnlConrols.SetBevelOuter(TBevelCut::bvNone);
    pnlSheetHolder.SetBevelOuter(TBevelCut::bvNone);
    pnlCaptionGlobal.SetBevelOuter(TBevelCut::bvNone);
    pnlMainCaption.SetBevelOuter(TBevelCut::bvNone);
    gbxControls.SetHelpContext(KHelpControls);

    lbxOptionsSheets.SetStyle(TListBoxStyle::lbOwnerDrawVariable);
    lbxOptionsSheets.SetTabStop(true);
    lbxOptionsSheets.OnDrawItem = [this](int i, HDC dc, const RECT& r, UINT state) { DrawSheetItem(i, dc, r, state); };
    lbxOptionsSheets.OnMeasureItem = [this](int, int& height) { height = lbxOptionsSheets.ItemHeight(); };
    lbxOptionsSheets.OnClick = [this] { SelectSheet(); };
    StepOnWheel(lbxOptionsSheets, [this] { SelectSheet(); });
    // The selected item has different colours with and without the focus, so the list is repainted
    // on both changes.
    lbxOptionsSheets.OnKillFocus = [this](HWND) { lbxOptionsSheets.Invalidate(); };
    lbxOptionsSheets.OnSetFocus = [this](HWND) { lbxOptionsSheets.Invalidate(); };

    SetWindowActionIcon(*this, L"actOptions");
    for (TBKMBtnEx* b : {&btnApply, &btnOk, &btnCancel, &btnSaveSettings, &btnHelp}) SetButtonFont(*b);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    btnApply.OnClick = [this] { ApplyChecked(); };
    // The file gets only what passed the checks: an empty log folder would refuse every log.
    btnSaveSettings.OnClick = [this] {
        if (ApplyChecked()) SaveSettingsAndReport(Handle(), ProgramPath);
    };
    // SelectSheet first sets the window's help context to that of the selected sheet, so the help
    // opens there and not at the general context given at creation.
    btnHelp.OnClick = [this] {
        SelectSheet();
        ShowHelpContext(Handle(), HelpContext());
    };
    // Only OK is checked; any other result closes the window without copying anything. When a
    // check fails, canClose turns false and the window stays open on the bad value. ApplyToProgram
    // is not run here, so the code that called ShowModal has to bring the program up to date after
    // mrOk.
    OnCloseQuery = [this](bool& canClose) {
        if (ModalResult() != mrOk) return;
        canClose = ValidateValues() && ValidateLogFolder();
        if (canClose) ApplyToSettings();
    };

    CreateSheets();
    CreateOpenWithSheet();
    CreateLogSheet();
    for (int sheet = 0; sheet < KSheetCount; ++sheet)
        if (TPanel* p = SheetPanel(sheet)) p->SetHelpContext(KSheets[sheet].HelpContext);
    LoadTexts();
    FillSheetList();
    SetLanguage(CurrentLangPath, bLangUTF8);
    FixPanelBackgrounds(*this);
}

// The image lets go of the icon before it is destroyed, so that it never holds a dead handle.
// SelectSheet keeps the same order.
Tform_Options::~Tform_Options() {
    imgOptions.SetIcon(nullptr);
    if (FCaptionIcon) DestroyIcon(FCaptionIcon);
}

// The position in this vector is the sheet number, so the order must follow the os... enum.
std::vector<TPanel*> Tform_Options::Sheets() {
    return {&pnlSheet_General,     &pnlSheet_Layout,   &pnlSheet_Trees, &pnlSheet_Compare,
            &pnlSheet_PieGeneral,  &pnlSheet_PieStyles, &pnlSheet_Rules, &pnlSheet_Confirmations,
            &pnlSheet_Language,    &pnlSheet_OpenWith, &pnlSheet_LogSettings};
}

TPanel* Tform_Options::SheetPanel(int sheet) {
    const std::vector<TPanel*> sheets = Sheets();
    return sheet >= 0 && sheet < static_cast<int>(sheets.size()) ? sheets[static_cast<size_t>(sheet)] : nullptr;
}

int Tform_Options::SheetHelpContext(int sheet) const {
    return sheet >= 0 && sheet < KSheetCount ? KSheets[sheet].HelpContext : KHelpControls;
}

std::wstring Tform_Options::SheetCaption(int sheet) const {
    switch (sheet) {
        case osGeneral: return Lang(TLang::cap_tbsGeneral);
        case osLayout: return Lang(TLang::cap_tbsLayout);
        case osTrees: return Lang(TLang::cap_tbsTrees);
        case osCompare: return Lang(TLang::cap_tbsCompare);
        case osPieGeneral: return Lang(TLang::cap_tbsPieChart) + L": " + Lang(TLang::cap_tbsPieGeneral);
        case osPieStyles: return Lang(TLang::cap_tbsPieChart) + L": " + Lang(TLang::cap_tbsPieStyles);
        case osRules: return Lang(TLang::cap_tbsRules);
        case osConfirmations: return Lang(TLang::cap_tbsConfirmations);
        case osLanguage: return Lang(TLang::v112_tbsLanguage);
        case osOpenWith: return Lang(TLang::v118_OpenWithItem);
        case osLogSettings: return Lang(TLang::v120_tbsLogFiles);
        default: return L"";
    }
}

HIMAGELIST Tform_Options::SheetImages() const { return SmallIconsUsed ? ActionImagesSmall : ActionImagesLarge; }

// ---------------------------------------------------------------- the sheet list

void Tform_Options::StepOnWheel(TBKMListBox& list, std::function<void()> selected) {
    // The handlers outlive this call, so `selected` is captured by value, while the list is
    // captured by reference and must live as long as its handlers. The step stops at both ends,
    // and `selected` runs even when the index did not move.
    auto step = [&list, selected](int by) {
        const int index = std::clamp(list.ItemIndex() + by, 0, std::max(0, list.Count() - 1));
        if (index != list.ItemIndex()) list.SetItemIndex(index);
        selected();
    };
    list.OnMouseWheelDown = [step](TShiftState, POINT, bool& handled) {
        step(1);
        handled = true;
    };
    list.OnMouseWheelUp = [step](TShiftState, POINT, bool& handled) {
        step(-1);
        handled = true;
    };
}

void Tform_Options::FillSheetList() {
    // Clearing the list loses the selection, so the index is kept and set again at the end. It is
    // restored by position, which works because the sheets are added in the same order each time;
    // index 0 or no selection is not restored.
    const int selected = lbxOptionsSheets.ItemIndex();
    lbxOptionsSheets.Clear();
    FSheetOfItem.clear();
    for (int sheet : KShownSheets) {
        lbxOptionsSheets.AddItem(SheetCaption(sheet));
        FSheetOfItem.push_back(sheet);
    }
    // The row takes the tallest of three needs. With text 13 high in both fonts the first two give
    // 17 and 15, and icons 32 high raise the row to 36.
    int height = std::max(TextHeightIn(lbxOptionsSheets.Font(), L"1gy") + 4, TextHeightIn(Font(), L"Ty") + 2);
    int cx = 0, cy = 0;
    if (HIMAGELIST images = SheetImages(); images && ImageList_GetIconSize(images, &cx, &cy))
        height = std::max(height, cy + 4);
    lbxOptionsSheets.SetItemHeight(height);
    if (selected > 0 && selected < lbxOptionsSheets.Count()) lbxOptionsSheets.SetItemIndex(selected);
    ArrangeSheets();
}

void Tform_Options::ShowSheet(int sheet) {
    const auto at = std::find(FSheetOfItem.begin(), FSheetOfItem.end(), sheet);
    if (at == FSheetOfItem.end()) return;
    lbxOptionsSheets.SetItemIndex(static_cast<int>(at - FSheetOfItem.begin()));
    SelectSheet();
}

void Tform_Options::SelectSheet() {
    const int index = lbxOptionsSheets.ItemIndex();
    if (index < 0 || index >= static_cast<int>(FSheetOfItem.size())) return;
    // All the sheets are hidden and disabled first, so just the chosen one can be seen or reached
    // by keyboard, whichever was shown before.
    for (TPanel* p : Sheets()) {
        p->SetEnabled(false);
        p->SetVisible(false);
    }
    int sheet = FSheetOfItem[static_cast<size_t>(index)];
    TPanel* panel = SheetPanel(sheet);
    if (!panel) {
        sheet = osGeneral;
        panel = &pnlSheet_General;
    }
    imgOptions.SetIcon(nullptr);
    if (FCaptionIcon) DestroyIcon(FCaptionIcon);
    // The large images are decoded on their first use; with small icons in use this may be it.
    if (form_Main) form_Main->LoadedImages(form_Main->MImageList32);
    // ImageList_GetIcon makes a new icon that belongs to this window, which is why the previous
    // one is destroyed above and the last one in the destructor.
    FCaptionIcon = ActionImagesLarge ? ImageList_GetIcon(ActionImagesLarge, KSheets[sheet].ListIcon, ILD_NORMAL) : nullptr;
    imgOptions.SetIcon(FCaptionIcon);
    pnlMainCaption.SetCaption(L" " + (sheet == osOpenWith ? Lang(TLang::v118_OpenWithCaption) : SheetCaption(sheet)));
    // The help context still belongs to the sheet shown before, as it is set only at the end of
    // this method. The folder is therefore scanned on arriving at the language sheet, and not
    // again when the sheet is already shown. Setting the help context earlier would stop the scan.
    if (sheet == osLanguage && HelpContext() != SheetHelpContext(osLanguage)) {
        cmbLangPath.SetText(L" " + LangBrowsePath);
        ScanLangFolder(cmbLangPath.Text());
    }
    panel->SetEnabled(true);
    panel->SetVisible(true);
    FCurrentSheet = sheet;
    SetHelpContext(SheetHelpContext(sheet));
}

// Besides filling the background, this leaves the device context with transparent text mode and
// the matching text colour. DrawSheetItem relies on both, so it must call this before drawing the
// caption.
void Tform_Options::PaintListItemBack(TBKMListBox& list, HDC dc, const RECT& rect, UINT state) {
    COLORREF back = ColorToRGB(clWindow), text = ColorToRGB(list.Enabled() ? clWindowText : clGrayText);
    if (state & ODS_SELECTED) {
        const bool focused = list.Focused();
        back = ColorToRGB(focused ? FocusBackColor : clInactiveCaption);
        text = ColorToRGB(focused ? FocusTextColor : clInactiveCaptionText);
    }
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
}

void Tform_Options::DrawSheetItem(int index, HDC dc, const RECT& rect, UINT state) {
    PaintListItemBack(lbxOptionsSheets, dc, rect, state);
    if (index < 0 || index >= static_cast<int>(FSheetOfItem.size())) return;
    const int sheet = FSheetOfItem[static_cast<size_t>(index)];
    int x = rect.left + 2, cx = 0, cy = 0;
    if (HIMAGELIST images = SheetImages(); images && ImageList_GetIconSize(images, &cx, &cy)) {
        ImageList_Draw(images, KSheets[sheet].ListIcon, dc, x, rect.top + (rect.bottom - rect.top - cy) / 2,
                       ILD_TRANSPARENT);
        x += cx;
    }
    x += 4;
    TSelect font(dc, lbxOptionsSheets.Font().Handle());
    const std::wstring caption = lbxOptionsSheets.Item(index);
    SIZE size{};
    // The height is measured on a fixed text, not on the caption, so captions with and without
    // descending letters sit at the same height in their rows.
    GetTextExtentPoint32W(dc, L"Ty", 2, &size);
    RECT r{x, rect.top + (rect.bottom - rect.top - size.cy) / 2, rect.right, rect.bottom};
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

// ---------------------------------------------------------------- showing

void Tform_Options::DoShow() {
    Font().Assign(MenuFont);
    // While this is set CheckOutClick returns at once, so controls changing as they are filled
    // cannot enable Apply. It is cleared below before the single CheckOutClick that sets the
    // button's true state.
    FLoading = true;
    SelectSheet();
    chkLangUTF8.SetChecked(bLangUTF8);
    FillLangHistory();
    FillControls();
    TimezoneClick();
    LimitFileClick();
    LimitDirClick();
    PieCutNameClick();
    // Remembers the icon choice in force when the window opens; ApplyToSettings compares the new
    // choice with it to set IconSizeChanged.
    FSmallIcons = (LayoutCheckContainer & 0x1000) != 0;
    FLargeIcons = (LayoutCheckContainer & 0x2000) != 0;
    RefreshOpenWithGrid();
    ShowLogSettings();
    ArrangeSheets();
    UpdateIniLocation();
    UpdateActualLogFolder();
    ShowLangResetHint();
    SetActiveControl(&lbxOptionsSheets);
    FLoading = false;
    CheckOutClick();
    UpdateCutNameExample();
    TForm::DoShow();
}

void Tform_Options::FillControls() {
    spnHistoryCount.SetValue(HistoryCount);
    const TWords words{GeneralCheckContainer, LayoutCheckContainer,   TreesCheckContainer,   CompareCheckContainer,
                       PieContainer,          RecompareCheckContainer, ConfirmationsContainer, ComparisonRules};
    // A box that stands for several bits is checked only when all of them are set. Radio buttons
    // in the table are skipped by the cast and set below, where each group's combination of bits
    // is resolved.
    for (const TBitBox& b : FBitBoxes)
        if (auto* c = dynamic_cast<TCheckBox*>(b.Box)) c->SetChecked((words.*b.Word & b.Bits) == b.Bits);

    // Two bits choose among three buttons: 0x18 gives taskbar and tray, 0x10 alone gives the tray,
    // and 0x08 alone or 0 gives the taskbar.
    const int32_t tray = GeneralCheckContainer & 0x18;
    TRadioButton& shown = tray == 0x18 ? rbtTaskbarAndSystemTray : (tray & 0x10) == 0 ? rbtTaskbarOnly : rbtSystemTrayOnly;
    shown.SetChecked(true);
    (LayoutCheckContainer & 0x800 ? rbtDirectoryBasketLeft : rbtDirectoryBasketRight).SetChecked(true);
    // Automatic size is the case where the two bits agree, so both set counts the same as neither.
    const bool small = (LayoutCheckContainer & 0x1000) != 0, large = (LayoutCheckContainer & 0x2000) != 0;
    (small == large ? rbtIconsAuto : small ? rbtIconsSmall : rbtIconsLarge).SetChecked(true);
    const bool individual = (CompareCheckContainer & 0x01) != 0;
    (individual ? Individual : Same).SetChecked(true);
    CompareColumnsClick(individual);
    // 1 shows directories and 2 shows files; 0 and 3 both select the button for the two together.
    const int32_t pie = PieContainer & 0x03;
    (pie == 1 ? rbtShowDirectories : pie == 2 ? rbtShowFiles : rbtDirsAndFiles).SetChecked(true);

    for (const TFontShown& f : FFonts) ShowFont(f, *f.Setting);
    edtPieDelimiter.SetText(NameDelimiter);
    spnQtyDirs.SetValue(QtyDirs);
    spnQtyFiles.SetValue(QtyFiles);
    spnQtySymbols.SetValue(LabelLength);
    // The last valid numbers start from the settings, so that SpinExit has a value to work from
    // for each box.
    FLastQtyDirs = QtyDirs;
    FLastQtyFiles = QtyFiles;
    FLastQtySymbols = LabelLength;
    // The maximum goes in before the position, because a track bar holds its position within its
    // current range. With the old, smaller maximum a larger LabelPos would be cut.
    trkSymbDistrib.SetMax(LabelLength);
    trkSymbDistrib.SetPosition(LabelPos);
    for (const TColourShown& c : FColours) c.Shape->SetColor(*c.Setting);
    spnTimezone.SetValue(TimezoneContainer);
}

void Tform_Options::ShowFont(const TFontShown& shown, const TFont& font) {
    shown.Example->Font().Assign(font);
    shown.Description->SetCaption(FontText(font));
}

// ---------------------------------------------------------------- copying back

Tform_Options::TWords Tform_Options::WordsOfControls() const {
    // The words are built from zero, so a bit survives only if a box in FBitBoxes gives it or one
    // of the next lines carries it over. A new settings bit without a box must be added here;
    // otherwise IsModified would report a change nobody made and applying would clear the bit.
    TWords w{};
    w.Pie = PieContainer & 0x200;
    w.Confirmations = ConfirmationsContainer & 0x80;
    // This bit follows ContentComparison and not a box, so the rules word can differ from
    // ComparisonRules although no control on the sheet was touched.
    w.Rules = ContentComparison ? 0x20 : 0;
    for (const TBitBox& b : FBitBoxes)
        if (BoxChecked(b.Box)) w.*b.Word |= b.Bits;
    return w;
}

// A language file in use was read in one encoding, and the next start must read it so again: the
// box then only says how the listed files are read, and the setting stays as the file was set.
bool Tform_Options::LangUtf8Setting() const {
    return TrimText(CurrentLangPath).empty() ? chkLangUTF8.Checked() : bLangUTF8;
}

bool Tform_Options::IsModified() {
    const TWords w = WordsOfControls();
    if (LangUtf8Setting() != bLangUTF8 || SpinNumber(spnHistoryCount) != HistoryCount) return true;
    if (w.General != GeneralCheckContainer || w.Layout != LayoutCheckContainer || w.Trees != TreesCheckContainer ||
        w.Compare != CompareCheckContainer || w.Pie != PieContainer || w.Recompare != RecompareCheckContainer ||
        w.Confirmations != ConfirmationsContainer || w.Rules != ComparisonRules)
        return true;
    for (const TFontShown& f : FFonts)
        if (::FontChanged(f.Example->Font(), *f.Setting)) return true;
    // SpinNumber cuts to the range before comparing, so a number typed beyond the limit counts as
    // a change only if the limit itself differs from the setting.
    if (edtPieDelimiter.Text() != NameDelimiter || SpinNumber(spnQtyDirs) != QtyDirs ||
        SpinNumber(spnQtyFiles) != QtyFiles || SpinNumber(spnQtySymbols) != LabelLength ||
        trkSymbDistrib.Position() != LabelPos)
        return true;
    for (const TColourShown& c : FColours)
        if (c.Shape->Color() != *c.Setting) return true;
    for (const TLogControls& log : Logs())
        if (LogModified(log)) return true;
    if (TrimText(cmbLogFolder.Text()) != TrimText(LogFolder)) return true;
    return SpinNumber(spnTimezone) != TimezoneContainer;
}

void Tform_Options::CheckOutClick() {
    if (FLoading) return;
    btnApply.SetEnabled(IsModified());
}

void Tform_Options::ApplyToSettings() {
    // Taken before any setting is written, because WordsOfControls reads bits from the present
    // PieContainer and ConfirmationsContainer.
    const TWords w = WordsOfControls();
    bLangUTF8 = LangUtf8Setting();
    HistoryCount = SpinNumber(spnHistoryCount);
    GeneralCheckContainer = w.General;
    LayoutCheckContainer = w.Layout;
    const bool small = (w.Layout & 0x1000) != 0, large = (w.Layout & 0x2000) != 0;
    // Compared with the choice last shown or applied, which is then replaced, so a second Apply
    // without a new choice gives false. Going from automatic (both bits clear) to small gives
    // true.
    IconSizeChanged = small != FSmallIcons || large != FLargeIcons;
    FSmallIcons = small;
    FLargeIcons = large;
    TreesCheckContainer = w.Trees;
    CompareCheckContainer = w.Compare;
    for (const TFontShown& f : FFonts) f.Setting->Assign(f.Example->Font());
    PieContainer = w.Pie;
    NameDelimiter = edtPieDelimiter.Text();
    QtyDirs = SpinNumber(spnQtyDirs);
    QtyFiles = SpinNumber(spnQtyFiles);
    LabelLength = trkSymbDistrib.Max();
    LabelPos = trkSymbDistrib.Position();
    for (const TColourShown& c : FColours) *c.Setting = c.Shape->Color();
    RecompareCheckContainer = w.Recompare;
    ConfirmationsContainer = w.Confirmations;
    ApplyLogSettings();
    // The flag must be worked out before the setting is overwritten, or the two would always be
    // equal. The hour shift below follows the same order: from 2 to 3 sets HourShiftChanged.
    RulesChanged = w.Rules != ComparisonRules;
    ComparisonRules = w.Rules;
    const int32_t shift = SpinNumber(spnTimezone);
    HourShiftChanged = shift != TimezoneContainer;
    TimezoneContainer = shift;
}

bool Tform_Options::ApplyChecked() {
    // Both checks come before the first write, so a refusal leaves every setting as it was. The
    // folder is looked at only once the numbers are good, so the user meets one problem at a time.
    if (!ValidateValues() || !ValidateLogFolder()) return false;
    ApplyToSettings();
    // The program takes the change and clears the flag: the list follows the icons it then uses.
    const bool iconSizeChanged = IconSizeChanged;
    if (ApplyToProgram) ApplyToProgram();
    if (iconSizeChanged) ArrangeSheets();
    // The controls and the settings should now agree, so this new test normally disables Apply
    // until the next change.
    CheckOutClick();
    return true;
}

bool Tform_Options::ValidateValues() {
    struct TNumberBox {
        TSpinEdit* Spin;
        int Sheet;
    };
    // The order here decides which bad number is reported first, since the loop stops at the first
    // one. Each box is paired with the sheet that has to be shown for it.
    for (const TNumberBox& n : {TNumberBox{&spnHistoryCount, osGeneral}, TNumberBox{&spnQtyDirs, osPieGeneral},
                                TNumberBox{&spnQtyFiles, osPieGeneral}, TNumberBox{&spnQtySymbols, osPieGeneral},
                                TNumberBox{&spnTimezone, osRules}, TNumberBox{&spnLogFull_Size, osLogSettings},
                                TNumberBox{&spnLogError_Size, osLogSettings}}) {
        // A box that is switched off is not used; what it holds is cut to its range.
        if (!n.Spin->Enabled() || SpinValid(*n.Spin)) continue;
        // The sheet has to come first: a box on a hidden, disabled panel cannot take the focus.
        ShowSheet(n.Sheet);
        n.Spin->SetFocus();
        n.Spin->SelectAll();
        ShowMessageBox(Handle(),
                       L"Please enter a whole number from " + std::to_wstring(n.Spin->MinValue()) + L" to " +
                           std::to_wstring(n.Spin->MaxValue()) + L".",
                       Lang(TLang::cap_Options), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the settings file's folder

void Tform_Options::UpdateIniLocation() {
    const std::wstring path = ExpandEnvText(TrimText(SettingsFolder));
    // The room runs from the label's left edge to 6 pixels before its parent's right edge: a
    // parent 400 wide with the label at 10 leaves 384. It is held at 0 or more for a parent that
    // is still very narrow.
    const int room = std::max(0, lblIniLocation.Parent()->Width() - lblIniLocation.Left() - 6);
    const std::wstring shown = ShortenPathSmart(path, TextWidthsIn(lblIniLocation.Font()), room);
    lblIniLocation.SetCaption(shown);
    // The full path is offered as a hint only when the label had to shorten it; otherwise an
    // earlier hint is removed.
    if (shown != path)
        FIniLocationHint.Show(Handle(), lblIniLocation.Handle(), path);
    else
        FIniLocationHint.Clear();
}

void Tform_Options::OpenFolderInShell(const std::wstring& text) {
    const std::wstring path = ExpandEnvText(TrimText(text));
    // An empty text or a folder that does not exist ends here without a message; the box below
    // reports only a failure of the shell itself.
    if (!FolderExists(path)) return;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // SEE_MASK_FLAG_NO_UI keeps the system from showing its own error box, so a failure is
    // reported once, by the message below.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_INVOKEIDLIST;
    info.hwnd = Handle();
    info.lpVerb = L"explore";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        ShowMessageBox(Handle(), L"An error with the folder \r\n\r\n" + path + L"\r\n", Lang(TLang::v120_ExploreFolder),
                       MB_OK | MB_ICONWARNING);
}
