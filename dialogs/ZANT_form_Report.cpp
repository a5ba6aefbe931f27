/*
 * Edits the settings of a comparison report on three sheets and tests the output file before OK is
 * accepted. The caller's values are reached through pointers, first aimed at the form's own
 * storage, so a caller can replace just those it needs. DoShow fills the controls from them while
 * FLoading holds back the change handling; afterwards each choice compares controls and values to
 * set the Apply button. Apply writes the controls back and leaves the window open, while OK
 * validates first, which also sets the full path, and then stores.
 */
#include "dialogs/ZANT_form_Report.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_Report.h"
#include "ui/ZUI_Dialogs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>

TFormRef<Tform_Report> form_Report;

Tform_Report* CreateForm_Report() { return CreateDialogOnce(form_Report); }

namespace {

struct TSheetEntry {
    TLang Caption;
    int Image;
    int HelpContext;
};
// The order is shared with the list's items and with the panels in SelectSheet, where the count of
// three is written out; a new sheet has to be added in all these places.
constexpr TSheetEntry kSheets[] = {{TLang::cap_TabGeneral, 78, 370},
                                   {TLang::cap_TabContent, 77, 380},
                                   {TLang::cap_TabStyles, 79, 390}};
// Indexed by style number, like Styles, StyleFonts and StyleBgColors. StoreSettings pairs the same
// numbers with the CSS fields, so the order must stay the same there.
constexpr TLang kStyleCaptions[ReportStyleCount] = {TLang::cap_gbxHeader, TLang::cap_gbxDirectories_r,
                                                    TLang::cap_gbxLeftFiles, TLang::cap_gbxRightFiles,
                                                    TLang::cap_gbxEqualFiles};
constexpr wchar_t kExample[] = L" AaBbYyZz ";
// The bits that controls can express. IsModified cuts the stored words down to these masks; a
// foreign bit would otherwise keep the Apply button enabled for good.
constexpr uint32_t kHeaderBits = rhDate | rhContent | rhSubdirs | rhFiles | rhCsv;
// Nine bits, as many as the flags that RowsWord puts together.
constexpr uint32_t kRowBits = 0x1FF;
// Seven bits, as many as the flags that ColumnsWord puts together.
constexpr uint32_t kColumnBits = 0x7F;
constexpr int kMargin = 8;

// A text of the language table, or the window's own text while the table has none.
std::wstring LangOr(TLang id, const wchar_t* fallback) {
    const std::wstring& text = Lang(id);
    return text.empty() ? std::wstring(fallback) : text;
}

// The letters come in a fixed order, so bold and underlined give BU; a font without any of the
// four styles gives Normal.
std::wstring StyleLetters(TFontStyles style) {
    std::wstring s;
    if (style & fsBold) s += L'B';
    if (style & fsItalic) s += L'I';
    if (style & fsUnderline) s += L'U';
    if (style & fsStrikeOut) s += L'S';
    return s.empty() ? L"Normal" : s;
}

// Whether the report can be written there, without changing a file that is there: an existing
// file is opened for writing and left as it is; a new name is made and removed at once.
DWORD CheckWritable(const std::wstring& path) {
    const std::wstring name = LongPathName(path);
    const bool exists = PathExists(path);
    // CREATE_NEW fails when a file of that name has turned up since the test above, so the
    // delete-on-close flag can only remove the file made here.
    HANDLE h = exists ? CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)
                      : CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Zero means success to the caller, so a failure that left no error code gets a general
        // one.
        const DWORD code = GetLastError();
        return code ? code : ERROR_OPEN_FAILED;
    }
    CloseHandle(h);
    return 0;
}

// The entry is inserted before the list is normalised, so it stands ahead of an older entry with
// the same text.
void PutFirst(std::vector<std::wstring>& list, const std::wstring& text, int count) {
    list.insert(list.begin(), text);
    NormalizeStrList(list, L'\\', count);
}

}  // namespace

// ---------------------------------------------------------------- texts

std::wstring ReportColorText(int32_t color) {
    // A system colour is resolved to its real value first. The low byte of a Windows colour is
    // red, so the bytes are written from the lowest up: 0x00FF8000 becomes #0080FF.
    const uint32_t c = static_cast<uint32_t>(ColorToRGB(color));
    // Holds exactly the number sign, six digits and the closing null.
    wchar_t text[8];
    swprintf(text, 8, L"#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

// Arial in 10 points, bold, black on white gives "color:#000000; background:#FFFFFF;
// font-family:Arial; font-size:10pt; font-weight:bold; ". Normal weight and style add nothing.
std::wstring FontToCss(const TFont& font, int32_t background) {
    std::wstring css = L"color:" + ReportColorText(font.Color()) + L"; background:" + ReportColorText(background) +
                       L"; font-family:" + font.Name() + L"; font-size:" + std::to_wstring(font.Size()) + L"pt; ";
    if (font.Style() & fsBold) css += L"font-weight:bold; ";
    if (font.Style() & fsItalic) css += L"font-style:italic; ";
    // One declaration for both lines: a second one would replace the first.
    const bool underline = (font.Style() & fsUnderline) != 0, strikeOut = (font.Style() & fsStrikeOut) != 0;
    if (underline || strikeOut)
        css += std::wstring(L"text-decoration:") + (underline ? L"underline" : L"") + (underline && strikeOut ? L" " : L"") +
               (strikeOut ? L"line-through" : L"") + L"; ";
    return css;
}

// Makes the heading of a style row, such as "Header Tahoma, 8, BI" for a bold italic font.
std::wstring FontCaption(const std::wstring& caption, const TFont& font) {
    return caption + L" " + font.Name() + L", " + std::to_wstring(font.Size()) + L", " + StyleLetters(font.Style());
}

// Changing to CSV turns Report.html into Report.csv. A blank name is returned as it is, so that
// the choice of a format does not make up a file called just ".csv".
std::wstring ReportNameForFormat(const std::wstring& name, bool csv) {
    const std::wstring trimmed = TrimText(name);
    if (trimmed.empty()) return name;
    return StripFileExt(trimmed) + (csv ? L".csv" : L".html");
}

// A time that cannot be converted is replaced by the present local time. The clock digits are
// joined by hyphens because Windows allows no colon in a file name. The ending is html here;
// LoadControls changes it when CSV is set.
std::wstring DefaultReportName(double compareEndTime) {
    SYSTEMTIME st{};
    if (!DateTimeToSystemTime(compareEndTime, st)) GetLocalTime(&st);
    wchar_t text[64];
    swprintf(text, 64, L"Report (%04u-%02u-%02u %02u-%02u-%02u).html", st.wYear, st.wMonth, st.wDay, st.wHour,
             st.wMinute, st.wSecond);
    return text;
}

// ---------------------------------------------------------------- window

Tform_Report::Tform_Report()
    : HeaderContainer(&FOwn.Header), GridFlags(&FOwn.Grid), CompareContainer(&FOwn.Compare), Sort(&FOwn.Sort),
      PathHistory(&FOwn.Paths), NameHistory(&FOwn.Names), IncludeHistory(&FOwn.Includes),
      ExcludeHistory(&FOwn.Excludes), Settings(&FOwn.Set), FileFilter(&FOwn.Filter), TableFilter(&FOwn.Table),
      ComparisonRules(&FOwn.Rules), CompareEndTime(&FOwn.EndTime), HistoryCount(&FOwn.History) {
    // The style pointers get storage in the form too, so each of them can be dereferenced before a
    // caller sets it.
    for (int s = 0; s < ReportStyleCount; ++s) {
        StyleFonts[s] = &FOwn.Fonts[s];
        StyleBgColors[s] = &FOwn.Bg[s];
    }
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    for (TPanel* p : {&pnlSheet_General, &pnlSheet_Content, &pnlSheet_Styles, &pnlButtons})
        p->SetBevelOuter(TBevelCut::bvNone);
    // Their order is that of the check boxes in LayoutContent and of the picture numbers in
    // ShowRowPictures.
    for (int i = 0; i < 7; ++i) imgRows[i] = &gbxIncludeFiles.Make<TImage>();

    // In this style the list asks for the height of its items; the handler below answers with the
    // value that Layout sets.
    lbxReportSheets.SetStyle(TListBoxStyle::lbOwnerDrawVariable);
    lbxReportSheets.SetTabStop(true);
    lbxReportSheets.OnDrawItem = [this](int i, HDC dc, const RECT& r, UINT state) { DrawSheetItem(i, dc, r, state); };
    lbxReportSheets.OnMeasureItem = [this](int, int& height) { height = lbxReportSheets.ItemHeight(); };
    lbxReportSheets.OnClick = [this] { SelectSheet(lbxReportSheets.ItemIndex()); };
    // DrawSheetItem picks its colours by the focus as well, so the list is repainted when the
    // focus comes or goes.
    lbxReportSheets.OnSetFocus = [this](HWND) { lbxReportSheets.Invalidate(); };
    lbxReportSheets.OnKillFocus = [this](HWND) { lbxReportSheets.Invalidate(); };

    // Every choice of the sheets refreshes the Apply state.
    for (TControl* c : std::initializer_list<TControl*>{
             &chkComparisonDate, &chkTableConfig, &chkQDir, &chkQFiles, &chkFromLeft, &chkEquals, &chkFromRight,
             &chkSingles, &chkDuplicates, &chkEqualContent, &chkUnequalContent, &chkSizeL, &DateTimeL, &AttributesL,
             &chkSizeR, &DateTimeR, &AttributesR, &rbtName, &rbtExt, &rbtDate, &rbtSize, &rbtAscending,
             &rbtDescending, &rbtLeft, &rbtRight}) {
        c->SetTabStop(true);
        c->OnClick = [this] { UpdateApply(); };
    }
    // These get handlers of their own below, so only the tab stop is set here.
    for (TControl* c : std::initializer_list<TControl*>{&rbtHTML, &rbtCSV, &chkUseInclude, &chkUseExclude, &rbtSame,
                                                        &rbtIndividual, &cmbReportPath, &cmbReportName,
                                                        &cmbIncludeFilter, &cmbExcludeFilter})
        c->SetTabStop(true);
    rbtHTML.OnClick = [this] { OutputFormatClick(); };
    rbtCSV.OnClick = [this] { OutputFormatClick(); };
    // A filter text can be edited only while its check box is on. LoadControls sets the same state
    // when the window is filled.
    chkUseInclude.OnClick = [this] {
        cmbIncludeFilter.SetEnabled(chkUseInclude.Checked());
        UpdateApply();
    };
    chkUseExclude.OnClick = [this] {
        cmbExcludeFilter.SetEnabled(chkUseExclude.Checked());
        UpdateApply();
    };
    rbtSame.OnClick = [this] { ColumnsClick(true); };
    rbtIndividual.OnClick = [this] { ColumnsClick(false); };
    for (TComboBox* c : {&cmbReportPath, &cmbReportName, &cmbIncludeFilter, &cmbExcludeFilter})
        c->OnDblClick = [c] { c->DropDown(); };

    for (int s = 0; s < ReportStyleCount; ++s) {
        TStyleRow& row = Styles[s];
        row.Example.SetAutoSize(false);
        row.Example.SetShowAccelChar(false);
        // The sample shows the colour and font of its style, so it must not follow those of its
        // parent.
        row.Example.SetParentColor(false);
        row.Example.SetParentFont(false);
        row.btnFont.OnClick = [this, s] { PickFont(s); };
        row.btnBgColor.OnClick = [this, s] { PickBgColor(s); };
        for (TBKMBtnEx* b : {&row.btnFont, &row.btnBgColor}) {
            b->SetTabStop(true);
            StyleButton(*b);
        }
    }
    for (TBKMBtnEx* b : {&btnBrowse, &btnOk, &btnCancel, &btnSaveSettings, &btnApply, &btnHelp}) {
        b->SetTabStop(true);
        StyleButton(*b);
    }
    btnBrowse.OnClick = [this] { Browse(); };
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    // Stores without closing and then compares again, which switches the button off when controls
    // and stored values agree.
    btnApply.OnClick = [this] {
        StoreSettings();
        UpdateApply();
    };
    btnSaveSettings.OnClick = [this] {
        if (SaveSettings) SaveSettings();
    };
    btnHelp.OnClick = [this] {
        SelectSheet(FSheet);
        ShowHelpContext(Handle(), kSheets[FSheet].HelpContext);
    };
    // The check has to come before the storing, because StoreSettings writes the full path that
    // ValidateOutputFile sets. A refused check keeps the window open. Cancel stores nothing, but
    // does not take back what Apply stored before.
    OnCloseQuery = [this](bool& canClose) {
        if (ModalResult() != mrOk) return;
        canClose = ValidateOutputFile();
        if (canClose) StoreSettings();
    };
    // Texts come first, as the layout measures them. DoShow repeats both steps with the font and
    // language in use at that time.
    LoadTexts();
    Layout();
    SelectSheet(0);
}

// ImageList_GetIcon hands out icons that the caller must destroy. ShowRowPictures frees those it
// replaces; the last set is freed here.
Tform_Report::~Tform_Report() {
    for (TImage* image : imgRows)
        if (HICON icon = image->Icon()) DestroyIcon(icon);
}

void Tform_Report::LoadTexts() {
    SetCaption(Lang(TLang::cap_Caption));
    gbxReportPath.SetCaption(Lang(TLang::v114_gbxReportPath));
    lblReportFolder.SetCaption(Lang(TLang::v114_lblReportFolder));
    lblReportName.SetCaption(Lang(TLang::v114_lblReportName));
    btnBrowse.SetCaption(Lang(TLang::cap_btnBrowse));
    gbxOutputFormat.SetCaption(Lang(TLang::cap_gbxOutputFormat));
    rbtHTML.SetCaption(Lang(TLang::cap_rbtHTML));
    rbtCSV.SetCaption(Lang(TLang::cap_rbtCSV));
    gbxHeaderInfo.SetCaption(Lang(TLang::cap_gbxHeaderInfo));
    chkComparisonDate.SetCaption(Lang(TLang::cap_chkComparisonDate));
    chkTableConfig.SetCaption(Lang(TLang::cap_chkTableConfig));
    chkQDir.SetCaption(Lang(TLang::cap_chkQDir));
    chkQFiles.SetCaption(Lang(TLang::cap_chkQFiles));
    gbxIncludeFiles.SetCaption(Lang(TLang::cap_gbxIncludeFiles));
    chkFromLeft.SetCaption(Lang(TLang::cap_chkFromLeft));
    chkEquals.SetCaption(Lang(TLang::cap_chkEquals));
    chkFromRight.SetCaption(Lang(TLang::cap_chkFromRight));
    chkSingles.SetCaption(Lang(TLang::cap_chkSingles));
    chkDuplicates.SetCaption(Lang(TLang::cap_chkDuplicates));
    chkEqualContent.SetCaption(Lang(TLang::cap_chkShowEqualByContent));
    chkUnequalContent.SetCaption(Lang(TLang::cap_chkShowUnequalByContent));
    gbxFilespec.SetCaption(Lang(TLang::v116_gbxFilespec));
    chkUseInclude.SetCaption(Lang(TLang::v116_ReportUseInclude));
    chkUseExclude.SetCaption(Lang(TLang::v116_ReportUseExclude));
    gbxIncludeColumns.SetCaption(Lang(TLang::cap_gbxIncludeColumns));
    rbtSame.SetCaption(Lang(TLang::cap_rbtSame));
    rbtIndividual.SetCaption(Lang(TLang::cap_rbtIndividual));
    // The left group stands for both sides while they share their columns, so its title depends on
    // the mode. ColumnsClick keeps to the same rule.
    gbxColumnL.SetCaption(Lang(rbtSame.Checked() ? TLang::cap_gbxColumnB : TLang::cap_gbxColumnL));
    gbxColumnR.SetCaption(Lang(TLang::cap_gbxColumnR));
    for (TCheckBox* c : {&chkSizeL, &chkSizeR}) c->SetCaption(Lang(TLang::cap_chkSize_r));
    for (TCheckBox* c : {&DateTimeL, &DateTimeR}) c->SetCaption(Lang(TLang::cap_DateTime_r));
    for (TCheckBox* c : {&AttributesL, &AttributesR}) c->SetCaption(Lang(TLang::cap_Attributes_r));
    gbxSort.SetCaption(Lang(TLang::cap_gbxSort));
    gbxSortBy.SetCaption(Lang(TLang::cap_gbxSoftByField));
    rbtName.SetCaption(Lang(TLang::cap_rbtName));
    rbtExt.SetCaption(Lang(TLang::cap_rbtExt));
    rbtDate.SetCaption(Lang(TLang::cap_rbtDate));
    rbtSize.SetCaption(Lang(TLang::cap_rbtSize));
    gbxOrder.SetCaption(Lang(TLang::cap_gbxOrder));
    rbtAscending.SetCaption(Lang(TLang::cap_rbtAscending));
    rbtDescending.SetCaption(Lang(TLang::cap_rbtDescending));
    gbxMainPanel.SetCaption(Lang(TLang::cap_gbxMainPanel));
    rbtLeft.SetCaption(Lang(TLang::cap_rbtLeft));
    rbtRight.SetCaption(Lang(TLang::cap_rbtRight));
    for (int s = 0; s < ReportStyleCount; ++s) {
        Styles[s].Example.SetCaption(kExample);
        Styles[s].btnFont.SetCaption(Lang(TLang::cap_gbxFont));
        Styles[s].btnBgColor.SetCaption(LangOr(TLang::cap_btnBgColor, L"BgColor"));
        Styles[s].Group.SetCaption(FontCaption(Lang(kStyleCaptions[s]), Styles[s].Example.Font()));
    }
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnSaveSettings.SetCaption(Lang(TLang::cap_btnSaveSettings));
    btnApply.SetCaption(Lang(TLang::cap_btnApply));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
    std::vector<std::wstring> sheets;
    for (const TSheetEntry& e : kSheets) sheets.push_back(Lang(e.Caption));
    // Read before the items are replaced, so that loading the texts again keeps the chosen sheet;
    // with no selection the first one is taken.
    const int selected = lbxReportSheets.ItemIndex();
    lbxReportSheets.SetItems(sheets);
    lbxReportSheets.SetItemIndex(selected >= 0 ? selected : 0);
}

// ---------------------------------------------------------------- layout

namespace {
// The caption's width plus a fixed allowance for the mark drawn beside it.
int CheckWidth(const TFont& font, const TControl& c) { return TextWidthIn(font, c.Caption()) + 24; }
}  // namespace

// Like the other two sheet layouts, it places the groups from the top down and leaves the height
// it needs in the panel, from which Layout takes the tallest.
void Tform_Report::LayoutGeneral(int width) {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), row = line + 6, top = line + 6, lx = 10;
    const int bh = ButtonHeightFor(font), box = cmbReportPath.BoxHeight();
    // Both combos begin to the right of the longer label, so their left edges line up.
    const int cx = std::max(TextWidthIn(font, lblReportFolder.Caption()), TextWidthIn(font, lblReportName.Caption())) +
                   2 * lx;
    const int bw = ButtonWidthFor(font, btnBrowse.Caption());
    int y = 0;
    const int pathHeight = top + box + 8 + std::max(box, bh) + 10;
    gbxReportPath.SetBounds(0, y, width, pathHeight);
    lblReportFolder.SetBounds(lx, top + (box - line) / 2, cx - lx, line);
    // The 200 includes the open list; the rows are spaced by BoxHeight, the height of the closed
    // box.
    cmbReportPath.SetBounds(cx, top, width - cx - lx, 200);
    const int nameTop = top + box + 8;
    // A button taller than the combo pushes the name row down by the difference. With a box of 21
    // and a button of 25 the combo starts 4 lower and the button at nameTop, so both end at
    // nameTop + 25.
    const int nameY = nameTop + std::max(0, bh - box);
    lblReportName.SetBounds(lx, nameY + (box - line) / 2, cx - lx, line);
    cmbReportName.SetBounds(cx, nameY, width - cx - lx - bw - 6, 200);
    // The button's bottom is level with the name combo's.
    btnBrowse.SetBounds(width - lx - bw, nameY + box - bh, bw, bh);
    y += pathHeight + 6;
    const int formatHeight = top + 2 * row + 6;
    gbxOutputFormat.SetBounds(0, y, width, formatHeight);
    rbtHTML.SetBounds(lx, top, width - 2 * lx, row);
    rbtCSV.SetBounds(lx, top + row, width - 2 * lx, row);
    y += formatHeight + 6;
    const int headerHeight = top + 4 * row + 6;
    gbxHeaderInfo.SetBounds(0, y, width, headerHeight);
    int cy = top;
    for (TCheckBox* c : {&chkComparisonDate, &chkTableConfig, &chkQDir, &chkQFiles}) {
        c->SetBounds(lx, cy, width - 2 * lx, row);
        cy += row;
    }
    pnlSheet_General.SetHeight(y + headerHeight);
}

void Tform_Report::LayoutContent(int width) {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), row = line + 6, top = line + 6, lx = 10, box = cmbIncludeFilter.BoxHeight();
    const int half = (width - 6) / 2;
    int icon = 16;
    // The row height must hold the mark pictures, whose size comes from the image list; without a
    // list 16 is assumed.
    if (DialogEnv.GridImages) {
        int w = 16, h = 16;
        ImageList_GetIconSize(DialogEnv.GridImages, &w, &h);
        icon = h;
    }
    // The row kinds: one eighth of the group apart, the two content kinds a little lower.
    const int filesHeight = top + 8 * std::max(row, icon + 2) + 6;
    gbxIncludeFiles.SetBounds(0, 0, half, filesHeight);
    TCheckBox* rows[7] = {&chkFromLeft, &chkEquals, &chkFromRight, &chkSingles, &chkDuplicates, &chkEqualContent,
                          &chkUnequalContent};
    // Seven rows share eight steps, and the spare step leaves room for the shift of the last two.
    // With a row of 19 and icons of 16 the step is 19; the last row starts at 6 * 19 + 4 = 118 and
    // ends at 137, within the 158 pixels there are.
    const int step = (filesHeight - top) / 8;
    for (int i = 0; i < 7; ++i) {
        const int y = top + i * step + (i >= 5 ? row / 4 : 0);
        // Centres the picture on its row, whichever of the two is taller.
        imgRows[i]->SetBounds(lx, y + (row - icon) / 2, icon, icon);
        rows[i]->SetBounds(lx + icon + 4, y, half - lx - icon - 8, row);
    }

    gbxIncludeColumns.SetBounds(half + 6, 0, width - half - 6, filesHeight);
    const int cw = width - half - 6;
    rbtSame.SetBounds(lx, top, cw - 2 * lx, row);
    rbtIndividual.SetBounds(lx, top + row, cw - 2 * lx, row);
    const int colTop = top + 2 * row + 4, colWidth = (cw - 2 * lx - 6) / 2;
    // Three rows with title and margin, but no more than what is left of the outer group, which
    // takes its height from the group beside it.
    const int colHeight = std::min(filesHeight - colTop - 8, top + 3 * row + 6);
    gbxColumnL.SetBounds(lx, colTop, colWidth, colHeight);
    gbxColumnR.SetBounds(lx + colWidth + 6, colTop, colWidth, colHeight);
    TCheckBox* columns[2][3] = {{&chkSizeL, &DateTimeL, &AttributesL}, {&chkSizeR, &DateTimeR, &AttributesR}};
    for (auto& side : columns)
        for (int i = 0; i < 3; ++i) side[i]->SetBounds(8, top + i * row, colWidth - 12, row);

    int y = filesHeight + 6;
    const int specHeight = top + 2 * (row + box + 4) + 4;
    gbxFilespec.SetBounds(0, y, width, specHeight);
    int sy = top;
    // The two filters have the same shape: a check box and below it, indented, the combo that it
    // switches on.
    for (auto [check, combo] : {std::pair{&chkUseInclude, &cmbIncludeFilter}, std::pair{&chkUseExclude, &cmbExcludeFilter}}) {
        check->SetBounds(lx, sy, width - 2 * lx, row);
        combo->SetBounds(lx + 18, sy + row, width - 2 * lx - 18, 200);
        sy += row + box + 4;
    }
    y += specHeight + 6;

    // Sorting: the field in two columns, then the order and the panel.
    const int sortHeight = top + top + 2 * row + 6 + 6;
    gbxSort.SetBounds(0, y, width, sortHeight);
    const int inner = width - 2 * lx;
    // The field group takes the wider of its two rows, and the other two groups share the rest
    // equally. With 420 inside and 180 for the fields each gets (420 - 180 - 12) / 2 = 114.
    const int byWidth = std::max({CheckWidth(font, rbtName) + CheckWidth(font, rbtExt),
                                  CheckWidth(font, rbtDate) + CheckWidth(font, rbtSize)}) + 24;
    const int rest = (inner - byWidth - 12) / 2;
    const int subHeight = top + 2 * row + 6;
    gbxSortBy.SetBounds(lx, top, byWidth, subHeight);
    // The second column starts behind the wider caption of the first one, so the buttons of both
    // rows stand in line.
    const int colA = 8, colB = 8 + std::max(CheckWidth(font, rbtName), CheckWidth(font, rbtDate)) + 8;
    rbtName.SetBounds(colA, top, colB - colA - 4, row);
    rbtExt.SetBounds(colB, top, byWidth - colB - 4, row);
    rbtDate.SetBounds(colA, top + row, colB - colA - 4, row);
    rbtSize.SetBounds(colB, top + row, byWidth - colB - 4, row);
    gbxOrder.SetBounds(lx + byWidth + 6, top, rest, subHeight);
    rbtAscending.SetBounds(8, top, rest - 12, row);
    rbtDescending.SetBounds(8, top + row, rest - 12, row);
    gbxMainPanel.SetBounds(lx + byWidth + 6 + rest + 6, top, rest, subHeight);
    rbtLeft.SetBounds(8, top, rest - 12, row);
    rbtRight.SetBounds(8, top + row, rest - 12, row);
    pnlSheet_Content.SetHeight(y + sortHeight);
}

// Also called by PickFont, because the height of a row depends on the font of its sample.
void Tform_Report::LayoutStyles(int width) {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), top = line + 6, lx = 10, bh = ButtonHeightFor(font);
    const int fontWidth = ButtonWidthFor(font, Styles[0].btnFont.Caption());
    const int bgWidth = ButtonWidthFor(font, Styles[0].btnBgColor.Caption());
    int y = 0;
    for (TStyleRow& s : Styles) {
        const int example = TextHeightIn(s.Example.Font(), kExample) + 6;
        // The taller of sample and buttons sets the row, and the lower one is centred in it:
        // beside a sample of 40 the buttons of 25 start 7 pixels down.
        const int h = top + std::max(example, bh) + 8;
        s.Group.SetBounds(0, y, width, h);
        const int exampleWidth = width - 2 * lx - fontWidth - bgWidth - 12;
        s.Example.SetBounds(lx, top + (std::max(example, bh) - example) / 2, exampleWidth, example);
        const int by = top + (std::max(example, bh) - bh) / 2;
        s.btnFont.SetBounds(width - lx - bgWidth - 6 - fontWidth, by, fontWidth, bh);
        s.btnBgColor.SetBounds(width - lx - bgWidth, by, bgWidth, bh);
        y += h + 6;
    }
    // Takes off the gap that the loop adds after the last row.
    pnlSheet_Styles.SetHeight(y - 6);
}

void Tform_Report::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty");
    // The sheets' icons are of the icon size in use.
    const int icon = IconSizeOf(DialogEnv.ImageIcon ? DialogEnv.ImageIcon(kSheets[0].Image) : nullptr).cy;
    int listWidth = 0;
    // In the font the list draws its items with.
    for (const TSheetEntry& e : kSheets)
        listWidth = std::max(listWidth, TextWidthIn(lbxReportSheets.Font(), Lang(e.Caption)));
    // The text after the icon and their margins, the list's frame and the room of its scroll bar,
    // which the list keeps out of its items while it lays them out.
    listWidth += (icon ? icon + 2 : 0) + 2 + 4 + 4 + GetSystemMetrics(SM_CXVSCROLL);
    lbxReportSheets.SetItemHeight(std::max(line + 4, icon + 4) + 4);

    // At least 440, more when long captions need it. The column choice counts twice because its
    // group has just half of the sheet's width.
    const int width = std::max({440, CheckWidth(font, chkUseInclude) + 40, CheckWidth(font, chkUseExclude) + 40,
                                CheckWidth(font, rbtCSV) + 40, 2 * (CheckWidth(font, rbtIndividual) + 30)});
    LayoutGeneral(width);
    LayoutContent(width);
    LayoutStyles(width);
    // Known only after all three sheets are laid out. They share the tallest height and one
    // position, so changing the sheet does not resize the window.
    const int height = std::max({pnlSheet_General.Height(), pnlSheet_Content.Height(), pnlSheet_Styles.Height()});
    const int left = 4 + listWidth + 5;
    for (TPanel* p : {&pnlSheet_General, &pnlSheet_Content, &pnlSheet_Styles}) p->SetBounds(left, 5, width, height);
    lbxReportSheets.SetBounds(4, 5, listWidth, height);

    const int bh = ButtonHeightFor(font);
    const int clientWidth = left + width + kMargin;
    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnSaveSettings, &btnApply, &btnHelp}, font, bh, clientWidth,
                   5 + height + 10);
    SetClientSize(clientWidth, 5 + height + 10 + bh + kMargin);
}

// ---------------------------------------------------------------- sheets

void Tform_Report::SelectSheet(int index) {
    // An index outside 0 to 2, such as the -1 of a list without selection, leads to the first
    // sheet.
    if (index < 0 || index >= 3) index = 0;
    FSheet = index;
    TPanel* panels[3] = {&pnlSheet_General, &pnlSheet_Content, &pnlSheet_Styles};
    for (int i = 0; i < 3; ++i) {
        panels[i]->SetEnabled(i == index);
        panels[i]->SetVisible(i == index);
    }
    // Also called from the list's own click, where the index already agrees and need not be set
    // again.
    if (lbxReportSheets.ItemIndex() != index) lbxReportSheets.SetItemIndex(index);
    // Help asked for from the window then opens the topic of the sheet on view.
    SetHelpContext(kSheets[index].HelpContext);
}

void Tform_Report::DrawSheetItem(int index, HDC dc, const RECT& rect, UINT state) {
    if (index < 0 || index >= 3) return;
    const TListItemColors colors = FillListItem(dc, rect, state, lbxReportSheets.Focused());
    int x = rect.left + 2;
    // Without an icon the text simply starts at the left margin.
    if (HICON icon = DialogEnv.ImageIcon ? DialogEnv.ImageIcon(kSheets[index].Image) : nullptr) {
        const SIZE size = IconSizeOf(icon);
        DrawIconEx(dc, x, rect.top + (rect.bottom - rect.top - size.cy) / 2, icon, size.cx, size.cy, 0, nullptr,
                   DI_NORMAL);
        x += size.cx + 2;
    }
    const std::wstring caption = lbxReportSheets.Item(index);
    // The previous font is kept and selected again at the end, since the device context belongs to
    // the caller.
    HGDIOBJ old = SelectObject(dc, lbxReportSheets.Font().Handle());
    SIZE ty{};
    GetTextExtentPoint32W(dc, L"Ty", 2, &ty);
    SetTextColor(dc, colors.Text);
    SetBkColor(dc, colors.Back);
    // Starts at x and not at the item's left edge: the opaque text output fills this whole
    // rectangle and would otherwise paint over the icon.
    RECT r{x, rect.top, rect.right, rect.bottom};
    ExtTextOutW(dc, x, rect.top + (rect.bottom - rect.top - ty.cy) / 2, ETO_CLIPPED | ETO_OPAQUE, &r, caption.c_str(),
                static_cast<UINT>(caption.size()), nullptr);
    SelectObject(dc, old);
}

// ---------------------------------------------------------------- showing

void Tform_Report::DoShow() {
    ApplyDialogFont(*this);
    if (DialogEnv.ActionIcon) SetWindowIcon(*this, DialogEnv.ActionIcon(L"actComparisonReport"));
    // While this is set, UpdateApply and OutputFormatClick return at once, so half-filled controls
    // are not compared with the stored values.
    FLoading = true;
    LoadTexts();
    // Must run before LoadControls, which adapts the ending of the name set here to the chosen
    // format.
    FillReportPaths();
    // The two content rows can be changed only when this bit of the comparison rules is set. Their
    // check marks are loaded and stored in either case.
    const bool content = (*ComparisonRules & 0x20) != 0;
    chkEqualContent.SetEnabled(content);
    chkUnequalContent.SetEnabled(content);
    FillMasks();
    for (int s = 0; s < ReportStyleCount; ++s) {
        // Fonts and colours are copied into the rows, so the dialogs change the copies and the
        // caller's values stay as they are until StoreSettings.
        Styles[s].Example.Font().Assign(*StyleFonts[s]);
        Styles[s].Background = *StyleBgColors[s];
        ShowStyle(s);
    }
    LoadControls();
    ShowRowPictures();
    FLoading = false;
    // Laid out again now that the samples have their fonts, which decide the height of the style
    // rows.
    Layout();
    SelectSheet(0);
    // The first real comparison, possible only now that FLoading is off.
    UpdateApply();
    SetActiveControl(&lbxReportSheets);
    TForm::DoShow();
}

std::wstring Tform_Report::ProgramFolderPath() const {
    // An empty ProgramFolder stands for the folder of the running module.
    return ProgramFolder.empty() ? ModuleFolder() : AppendPathDelim(ProgramFolder);
}

// Proposes the first folder of the history. Without a history it takes a ZANT folder below the
// documents folder, made when missing, or else the program's folder. The name is always a new one
// from the end of the comparison; older names are only offered in the list.
void Tform_Report::FillReportPaths() {
    cmbReportPath.SetItems(*PathHistory);
    int wide = 0;
    for (const std::wstring& p : *PathHistory) wide = std::max(wide, TextWidthIn(Font(), p) + 8);
    cmbReportPath.SetDroppedWidth(wide);
    if (!PathHistory->empty()) {
        cmbReportPath.SetText((*PathHistory)[0]);
    } else {
        std::wstring docs = DocumentsFolder.empty() ? GetSpecialFolderPath(CSIDL_PERSONAL) : DocumentsFolder;
        std::wstring folder = docs.empty() ? std::wstring() : AppendPathDelim(docs) + L"ZANT\\";
        DWORD code = 0;
        // The tests run from left to right, so a folder is created only when it is missing. A
        // failure gives no message; the program's folder is used instead.
        if (folder.empty() || (!FolderExists(folder) && !ForceFolders(folder, code))) folder = ProgramFolderPath();
        cmbReportPath.SetText(folder);
    }
    cmbReportName.SetItems(*NameHistory);
    wide = 0;
    for (const std::wstring& n : *NameHistory) wide = std::max(wide, TextWidthIn(Font(), n) + 2);
    cmbReportName.SetDroppedWidth(wide);
    cmbReportName.SetText(DefaultReportName(*CompareEndTime));
}

// Looks in each history for the mask of the table filter, ignoring letter case, and shows the
// history's spelling of it.
void Tform_Report::FillMasks() {
    cmbIncludeFilter.SetItems(*IncludeHistory);
    const std::wstring include = UpperCopy(TableFilter->Include);
    bool found = false;
    for (const std::wstring& m : *IncludeHistory)
        if (UpperCopy(m) == include) {
            cmbIncludeFilter.SetText(m);
            found = true;
            break;
        }
    if (!found) {
        // The added mask goes into a copy of the list, so the caller's history does not gain an
        // entry just because the window was opened.
        std::vector<std::wstring> items = *IncludeHistory;
        items.push_back(L"*.*");
        cmbIncludeFilter.SetItems(items);
        cmbIncludeFilter.SetText(L"*.*");
    }
    cmbExcludeFilter.SetItems(*ExcludeHistory);
    const std::wstring exclude = UpperCopy(TableFilter->Exclude);
    // An exclude mask that is not in the history leaves the field empty, which unlike an include
    // mask needs no replacement.
    cmbExcludeFilter.SetText(L"");
    for (const std::wstring& m : *ExcludeHistory)
        if (UpperCopy(m) == exclude) {
            cmbExcludeFilter.SetText(m);
            break;
        }
}

// The reverse of HeaderWord, RowsWord, ColumnsWord and SortOfControls. A flag has to be handled on
// both sides; one that is only written or only read would make IsModified see a difference that no
// one made.
void Tform_Report::LoadControls() {
    const uint32_t h = static_cast<uint32_t>(*HeaderContainer), g = static_cast<uint32_t>(*GridFlags),
                   c = static_cast<uint32_t>(*CompareContainer);
    chkComparisonDate.SetChecked(h & rhDate);
    chkTableConfig.SetChecked(h & rhContent);
    chkQDir.SetChecked(h & rhSubdirs);
    chkQFiles.SetChecked(h & rhFiles);
    rbtCSV.SetChecked(h & rhCsv);
    rbtHTML.SetChecked(!(h & rhCsv));
    chkFromLeft.SetChecked(g & rgFromLeft);
    chkFromRight.SetChecked(g & rgFromRight);
    chkEquals.SetChecked(g & rgEqual);
    chkDuplicates.SetChecked(g & rgDuplicates);
    chkSingles.SetChecked(g & rgSingles);
    chkUseInclude.SetChecked(g & rgInclude);
    chkEqualContent.SetChecked(g & 0x40);
    chkUnequalContent.SetChecked(g & 0x80);
    chkUseExclude.SetChecked(g & rgExclude);
    cmbIncludeFilter.SetEnabled(chkUseInclude.Checked());
    cmbExcludeFilter.SetEnabled(chkUseExclude.Checked());
    chkSizeL.SetChecked(c & rcLeftSize);
    DateTimeL.SetChecked(c & rcLeftDate);
    AttributesL.SetChecked(c & rcLeftAttr);
    chkSizeR.SetChecked(c & rcRightSize);
    DateTimeR.SetChecked(c & rcRightDate);
    AttributesR.SetChecked(c & rcRightAttr);
    TRadioButton* fields[4] = {&rbtName, &rbtExt, &rbtDate, &rbtSize};
    // A column number out of range is moved to the nearest valid one, so 7 selects the size and -1
    // the name.
    fields[std::clamp(Sort->Column, 0, 3)]->SetChecked(true);
    (Sort->Ascending ? rbtAscending : rbtDescending).SetChecked(true);
    (Sort->LeftSide ? rbtLeft : rbtRight).SetChecked(true);
    // Done here directly, because OutputFormatClick does nothing while the controls are being
    // loaded.
    cmbReportName.SetText(ReportNameForFormat(cmbReportName.Text(), rbtCSV.Checked()));
    // Sets the radio button, the right group and the left title together. A clear rcRightOwn bit
    // means that both sides share the left group's columns.
    ColumnsClick(!(c & rcRightOwn));
}

void Tform_Report::ShowRowPictures() {
    // The grid's mark pictures: none, left to right, right to left, equal, equal content, equal
    // content only, different content.
    const bool content = (*ComparisonRules & 0x20) != 0;
    // In the order of the check boxes: singles and duplicates have no mark, and equal files get
    // the equal-content picture when the comparison rules include contents.
    const int images[7] = {1, content ? 4 : 3, 2, 0, 0, 5, 6};
    for (int i = 0; i < 7; ++i) {
        // Each call makes a new icon. The old one is destroyed after the image has got its
        // replacement, so the image does not hold a dead handle in between.
        HICON icon = DialogEnv.GridImages ? ImageList_GetIcon(DialogEnv.GridImages, images[i], ILD_NORMAL) : nullptr;
        HICON old = imgRows[i]->Icon();
        imgRows[i]->SetIcon(icon);
        if (old) DestroyIcon(old);
    }
}

// To be called after each change of a row's font or background, as the heading spells out the font
// and the sample shows both.
void Tform_Report::ShowStyle(int s) {
    TStyleRow& row = Styles[s];
    row.Example.SetColor(row.Background);
    row.Example.Invalidate();
    row.Group.SetCaption(FontCaption(Lang(kStyleCaptions[s]), row.Example.Font()));
}

// ---------------------------------------------------------------- handlers

void Tform_Report::UpdateApply() {
    if (!FLoading) btnApply.SetEnabled(IsModified());
}

// Only the ending of the name changes with the format; the rest of what the user typed stays.
void Tform_Report::OutputFormatClick() {
    if (FLoading) return;
    cmbReportName.SetText(ReportNameForFormat(cmbReportName.Text(), rbtCSV.Checked()));
    UpdateApply();
}

void Tform_Report::ColumnsClick(bool same) {
    TRadioButton& chosen = same ? rbtSame : rbtIndividual;
    // LoadControls calls this without a click, so the button may still be off. The test also ends
    // the chain should checking the button call the handler again.
    if (!chosen.Checked()) chosen.SetChecked(true);
    // The hidden boxes keep their marks, and ColumnsWord still stores them, so the separate choice
    // for the right side is there again when the user returns to it.
    gbxColumnR.SetVisible(!same);
    gbxColumnL.SetCaption(Lang(same ? TLang::cap_gbxColumnB : TLang::cap_gbxColumnL));
    UpdateApply();
}

void Tform_Report::PickFont(int s) {
    // The dialog works on a copy, so a cancelled choice leaves the sample untouched.
    TFont font;
    font.Assign(Styles[s].Example.Font());
    if (Dialogs().FontDlg(Handle(), font)) {
        Styles[s].Example.Font().Assign(font);
        ShowStyle(s);
        // A font of another size changes the height of its row and moves the rows below it.
        LayoutStyles(pnlSheet_Styles.Width());
    }
    UpdateApply();
}

void Tform_Report::PickBgColor(int s) {
    TColor color = Styles[s].Background;
    if (Dialogs().ColorDlg(Handle(), color)) {
        Styles[s].Background = color;
        ShowStyle(s);
    }
    UpdateApply();
}

void Tform_Report::Browse() {
    const bool csv = rbtCSV.Checked();
    TFileDialogRequest request;
    request.Owner = Handle();
    request.Filter = csv ? L"Comma-delimited files (*.csv)|*.csv" : L"HTML files (*.html; *.htm)|*.html; *.htm";
    request.DefaultExt = csv ? L"csv" : L"html";
    const std::wstring folder = ExpandEnvText(TrimText(cmbReportPath.Text()));
    const std::wstring name = TrimText(cmbReportName.Text());
    // Starts in the typed folder when it exists, otherwise in the program's folder; an empty name
    // is replaced by Report.
    request.FileName = (!folder.empty() && FolderExists(folder) ? AppendPathDelim(folder) : ProgramFolderPath()) +
                       (name.empty() ? std::wstring(L"Report") : name);
    // No question here: OK asks about an existing report, once.
    request.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!Dialogs().SaveFile(request)) return;
    const size_t cut = request.FileName.find_last_of(L"\\:");
    cmbReportPath.SetText(cut == std::wstring::npos ? std::wstring() : request.FileName.substr(0, cut + 1));
    cmbReportName.SetText(cut == std::wstring::npos ? request.FileName : request.FileName.substr(cut + 1));
}

// ---------------------------------------------------------------- settings words

uint32_t Tform_Report::HeaderWord() const {
    // These words are made from the controls alone; LoadControls reads the same bits back.
    return (chkComparisonDate.Checked() ? rhDate : 0u) | (chkTableConfig.Checked() ? rhContent : 0u) |
           (chkQDir.Checked() ? rhSubdirs : 0u) | (chkQFiles.Checked() ? rhFiles : 0u) |
           (rbtCSV.Checked() ? rhCsv : 0u);
}

uint32_t Tform_Report::RowsWord() const {
    return (chkFromLeft.Checked() ? rgFromLeft : 0u) | (chkFromRight.Checked() ? rgFromRight : 0u) |
           (chkEquals.Checked() ? rgEqual : 0u) | (chkDuplicates.Checked() ? rgDuplicates : 0u) |
           (chkSingles.Checked() ? rgSingles : 0u) | (chkUseInclude.Checked() ? rgInclude : 0u) |
           (chkEqualContent.Checked() ? 0x40u : 0u) | (chkUnequalContent.Checked() ? 0x80u : 0u) |
           (chkUseExclude.Checked() ? rgExclude : 0u);
}

uint32_t Tform_Report::ColumnsWord() const {
    return (rbtIndividual.Checked() ? rcRightOwn : 0u) | (chkSizeL.Checked() ? rcLeftSize : 0u) |
           (DateTimeL.Checked() ? rcLeftDate : 0u) | (AttributesL.Checked() ? rcLeftAttr : 0u) |
           (chkSizeR.Checked() ? rcRightSize : 0u) | (DateTimeR.Checked() ? rcRightDate : 0u) |
           (AttributesR.Checked() ? rcRightAttr : 0u);
}

TTableSort Tform_Report::SortOfControls() const {
    TTableSort s;
    // The numbers are the positions in the fields array of LoadControls. The name is 0 and also
    // the result when none of the other three is checked.
    s.Column = rbtExt.Checked() ? 1 : rbtDate.Checked() ? 2 : rbtSize.Checked() ? 3 : 0;
    s.Ascending = rbtAscending.Checked();
    s.LeftSide = rbtLeft.Checked();
    return s;
}

// Compares flags, sort order and styles with the values behind the pointers, the quick tests first
// and the fonts last.
bool Tform_Report::IsModified() {
    const TTableSort s = SortOfControls();
    if (HeaderWord() != (static_cast<uint32_t>(*HeaderContainer) & kHeaderBits) ||
        RowsWord() != (static_cast<uint32_t>(*GridFlags) & kRowBits) ||
        ColumnsWord() != (static_cast<uint32_t>(*CompareContainer) & kColumnBits) || s.Column != Sort->Column ||
        s.Ascending != Sort->Ascending || s.LeftSide != Sort->LeftSide)
        return true;
    for (int i = 0; i < ReportStyleCount; ++i)
        if (FontsDiffer(Styles[i].Example.Font(), *StyleFonts[i]) || Styles[i].Background != *StyleBgColors[i])
            return true;
    return false;
}

// Writes the words whole, so bits for which there is no control are cleared in the caller's
// values.
void Tform_Report::StoreSettings() {
    Settings->ReportPath = FFullPath;
    // The two filter switches go to two places: here as plain values and below as bits of
    // GridFlags.
    Settings->UseInclude = chkUseInclude.Checked();
    Settings->UseExclude = chkUseExclude.Checked();
    *HeaderContainer = static_cast<int32_t>(HeaderWord());
    *GridFlags = static_cast<int32_t>(RowsWord());
    *CompareContainer = static_cast<int32_t>(ColumnsWord());
    FileFilter->Include = cmbIncludeFilter.Text();
    FileFilter->Exclude = cmbExcludeFilter.Text();
    *Sort = SortOfControls();
    // The fonts and colours have to be stored before the CSS is made, because FontToCss reads them
    // from the stored values.
    for (int i = 0; i < ReportStyleCount; ++i) {
        StyleFonts[i]->Assign(Styles[i].Example.Font());
        *StyleBgColors[i] = Styles[i].Background;
    }
    // In the order of the style numbers, as in kStyleCaptions.
    std::wstring* css[ReportStyleCount] = {&Settings->HeaderCss, &Settings->DirectoriesCss, &Settings->FilesLCss,
                                           &Settings->FilesRCss, &Settings->EqualFilesCss};
    for (int i = 0; i < ReportStyleCount; ++i) *css[i] = FontToCss(*StyleFonts[i], *StyleBgColors[i]);
}

// ---------------------------------------------------------------- the output file

int Tform_Report::ShowBoxCentered(const std::wstring& text, const std::wstring& caption, UINT flags) {
    // A named local, so that it lives until the message box below has been closed.
    TMessageBoxPlacer placer(Handle(), Handle(), 0, TMessageBoxPlacer::kCentred);
    return ShowMessageBox(Handle(), text, caption, flags);
}

// Both combos it is used for are on the first sheet, which is shown before the focus is set
// because a hidden control cannot take it. The pressed button is returned, so it serves for
// questions as well as for plain messages.
int Tform_Report::Refuse(TControl& focus, const std::wstring& text, const std::wstring& caption, UINT flags) {
    SelectSheet(0);
    if (focus.CanFocus()) focus.SetFocus();
    return ShowBoxCentered(text, caption, flags);
}

// Asks in order for a folder, its existence, leave to overwrite and a writable file; the first
// refusal ends the check and keeps the window open. FFullPath and the histories change only after
// all have passed. A folder made on the way stays, even when a later test fails.
bool Tform_Report::ValidateOutputFile() {
    std::wstring folder = ExpandEnvText(TrimText(cmbReportPath.Text()));
    const std::wstring name = ExpandEnvText(TrimText(cmbReportName.Text()));
    if (folder.empty()) {
        Refuse(cmbReportPath, Lang(TLang::v120_ChooseExisting), Lang(TLang::v118_msgEmptyField),
               MB_OK | MB_ICONWARNING);
        return false;
    }
    // The name is joined directly to the folder below, so the folder must end in a backslash.
    folder = AppendPathDelim(folder);
    if (!FolderExists(folder)) {
        const std::wstring text = CreateFolderQuestion(TLang::v200_msgReptFolderNotExist, folder, TLang::v200_msgChooseFolder);
        // Any answer but Yes returns to the window without creating the folder.
        if (Refuse(cmbReportPath, text, Lang(TLang::v120_FolderNotExist), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        DWORD code = 0;
        if (!ForceFolders(folder, code)) {
            ShowBoxCentered(Lang(TLang::v120_UnableCreate) + L"\r\n\r\n" + folder + L"\r\n\r\n" +
                                Lang(TLang::v200_msgDueToReason) + L"\r\n" + SysErrorText(code),
                            Lang(TLang::v120_CreationError), MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    const std::wstring full = folder + name;
    // This is only the question: nothing is overwritten here, and the test that follows leaves an
    // existing file's contents alone.
    if (PathExists(full)) {
        const std::wstring text =
            Lang(TLang::v200_msgFileExist) + L"\r\n\r\n" + full + L"\r\n\r\n" + Lang(TLang::v200_msgOverwriteFile);
        if (Refuse(cmbReportName, text, Lang(TLang::v200_cptFileExist), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    // Really opens the file, so a read-only file, a missing right or a lock by another program
    // shows while the user can still choose another name.
    if (const DWORD code = CheckWritable(full)) {
        Refuse(cmbReportName,
               Lang(TLang::v200_msgUnableCreateFile) + L"\r\n\r\n" + full + L"\r\n\r\n" +
                   Lang(TLang::v200_msgDueToReason) + L"\r\n" + SysErrorText(code),
               Lang(TLang::v200_cptFailedCreateFile), MB_OK | MB_ICONWARNING);
        return false;
    }
    FFullPath = full;
    // The histories get the expanded folder with its closing backslash, not the text as typed.
    PutFirst(*PathHistory, folder, *HistoryCount);
    PutFirst(*NameHistory, name, *HistoryCount);
    cmbReportPath.SetItems(*PathHistory);
    // The text is set after the items, since emptying the list of a Win32 combo can also clear its
    // edit field.
    cmbReportPath.SetText(folder);
    cmbReportName.SetItems(*NameHistory);
    cmbReportName.SetText(name);
    return true;
}
