// The comparison report's settings dialog: the output file and format, the header block, which
// rows and columns go in, their sort, and the five text styles of the HTML page. OK checks that
// the output file can be written (without touching an existing report: the writer replaces it
// only when the new one is complete) and stores everything; Apply stores without closing.
//
//   BindReportDialog(*CreateForm_Report());          // the program's settings, once
//   if (form_Report->ShowModal() == mrOk) ... write the report to ReportSet->ReportPath
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "controls/BKM_unit_Buttons.h"
#include "core/ZANT_unit_Constants.h"
#include "engine/ZANT_unit_CmpList.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The five styles, in the order of their groups on the Styles sheet.
enum TReportStyle : int { rsHeader, rsDirectories, rsFilesL, rsFilesR, rsEqualFiles, ReportStyleCount };

// "#RRGGBB" of a colour value that keeps red in its low byte.
std::wstring ReportColorText(int32_t color);
// The style's CSS declarations: colours, family, size in points and the style words.
std::wstring FontToCss(const TFont& font, int32_t background);
// "caption name, size, BIUS" (or "Normal" for a font without style).
std::wstring FontCaption(const std::wstring& caption, const TFont& font);
// The name with the format's extension; an empty (trimmed) name stays as it is.
std::wstring ReportNameForFormat(const std::wstring& name, bool csv);
// "Report (yyyy-mm-dd hh-nn-ss).html" of a local date-time.
std::wstring DefaultReportName(double compareEndTime);

class Tform_Report : public TForm {
public:
    Tform_Report();
    ~Tform_Report() override;

    // ---- bound by the program at start; each points at a default of the dialog's own
    int32_t* HeaderContainer;
    int32_t* GridFlags;
    int32_t* CompareContainer;
    TTableSort* Sort;
    std::array<TFont*, ReportStyleCount> StyleFonts;
    std::array<int32_t*, ReportStyleCount> StyleBgColors;
    std::vector<std::wstring>* PathHistory;
    std::vector<std::wstring>* NameHistory;
    const std::vector<std::wstring>* IncludeHistory;
    const std::vector<std::wstring>* ExcludeHistory;
    TReportSet* Settings;
    TFileFilter* FileFilter;         // the report's filter: its include and exclude texts are set
    const TFileFilter* TableFilter;  // the comparison table's: chooses the masks shown first
    const int32_t* ComparisonRules;  // 0x20: content comparison
    const double* CompareEndTime;    // of the last comparison, local
    // The longest the two path histories may grow; read at each use, so Options rule at once.
    const int32_t* HistoryCount;
    // The user's documents folder and the program's folder, with trailing backslashes; empty:
    // asked from the system.
    std::wstring DocumentsFolder;
    std::wstring ProgramFolder;
    // Saves every setting as it stands in the bound globals (zant.ini); null: nothing.
    std::function<void()> SaveSettings;

    // The sheet shown: 0 General, 1 Table content, 2 Styles.
    void SelectSheet(int index);
    int Sheet() const { return FSheet; }
    bool ValidateOutputFile();
    void StoreSettings();
    bool IsModified();
    void LoadTexts();
    // The full path of the last validation.
    const std::wstring& OutputPath() const { return FFullPath; }

    TBKMListBox lbxReportSheets{this};
    TPanel pnlSheet_General{this};
    TPanel pnlSheet_Content{this};
    TPanel pnlSheet_Styles{this};

    // General
    TGroupBox gbxReportPath{&pnlSheet_General};
    TLabel lblReportFolder{&gbxReportPath};
    TComboBox cmbReportPath{&gbxReportPath, TComboBoxStyle::csDropDown};
    TLabel lblReportName{&gbxReportPath};
    TComboBox cmbReportName{&gbxReportPath, TComboBoxStyle::csDropDown};
    TBKMBtnEx btnBrowse{&gbxReportPath};
    TGroupBox gbxOutputFormat{&pnlSheet_General};
    TRadioButton rbtHTML{&gbxOutputFormat};
    TRadioButton rbtCSV{&gbxOutputFormat};
    TGroupBox gbxHeaderInfo{&pnlSheet_General};
    TCheckBox chkComparisonDate{&gbxHeaderInfo};
    TCheckBox chkTableConfig{&gbxHeaderInfo};
    TCheckBox chkQDir{&gbxHeaderInfo};
    TCheckBox chkQFiles{&gbxHeaderInfo};

    // Table content
    TGroupBox gbxIncludeFiles{&pnlSheet_Content};
    TCheckBox chkFromLeft{&gbxIncludeFiles};
    TCheckBox chkEquals{&gbxIncludeFiles};
    TCheckBox chkFromRight{&gbxIncludeFiles};
    TCheckBox chkSingles{&gbxIncludeFiles};
    TCheckBox chkDuplicates{&gbxIncludeFiles};
    TCheckBox chkEqualContent{&gbxIncludeFiles};
    TCheckBox chkUnequalContent{&gbxIncludeFiles};
    std::array<TImage*, 7> imgRows{};  // the row kinds' pictures, in the order of the boxes
    TGroupBox gbxFilespec{&pnlSheet_Content};
    TCheckBox chkUseInclude{&gbxFilespec};
    TComboBox cmbIncludeFilter{&gbxFilespec, TComboBoxStyle::csDropDown};
    TCheckBox chkUseExclude{&gbxFilespec};
    TComboBox cmbExcludeFilter{&gbxFilespec, TComboBoxStyle::csDropDown};
    TGroupBox gbxIncludeColumns{&pnlSheet_Content};
    TRadioButton rbtSame{&gbxIncludeColumns};
    TRadioButton rbtIndividual{&gbxIncludeColumns};
    TGroupBox gbxColumnL{&gbxIncludeColumns};
    TCheckBox chkSizeL{&gbxColumnL};
    TCheckBox DateTimeL{&gbxColumnL};
    TCheckBox AttributesL{&gbxColumnL};
    TGroupBox gbxColumnR{&gbxIncludeColumns};
    TCheckBox chkSizeR{&gbxColumnR};
    TCheckBox DateTimeR{&gbxColumnR};
    TCheckBox AttributesR{&gbxColumnR};
    TGroupBox gbxSort{&pnlSheet_Content};
    TGroupBox gbxSortBy{&gbxSort};
    TRadioButton rbtName{&gbxSortBy};
    TRadioButton rbtExt{&gbxSortBy};
    TRadioButton rbtDate{&gbxSortBy};
    TRadioButton rbtSize{&gbxSortBy};
    TGroupBox gbxOrder{&gbxSort};
    TRadioButton rbtAscending{&gbxOrder};
    TRadioButton rbtDescending{&gbxOrder};
    TGroupBox gbxMainPanel{&gbxSort};
    TRadioButton rbtLeft{&gbxMainPanel};
    TRadioButton rbtRight{&gbxMainPanel};

    // Styles: a group per style with its example and its two buttons.
    struct TStyleRow {
        explicit TStyleRow(TControl* parent) : Group(parent), Example(&Group), btnFont(&Group), btnBgColor(&Group) {}
        TGroupBox Group;
        TLabel Example;
        TBKMBtnEx btnFont;
        TBKMBtnEx btnBgColor;
        int32_t Background = 0xFFFFFF;
    };
    std::array<TStyleRow, ReportStyleCount> Styles{TStyleRow{&pnlSheet_Styles}, TStyleRow{&pnlSheet_Styles},
                                                    TStyleRow{&pnlSheet_Styles}, TStyleRow{&pnlSheet_Styles},
                                                    TStyleRow{&pnlSheet_Styles}};

    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnSaveSettings{&pnlButtons};
    TBKMBtnEx btnApply{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;

private:
    void Layout();
    void LayoutGeneral(int width);
    void LayoutContent(int width);
    void LayoutStyles(int width);
    void FillReportPaths();
    void FillMasks();
    void LoadControls();
    void ShowRowPictures();
    void UpdateApply();
    void OutputFormatClick();
    void ColumnsClick(bool same);
    void PickFont(int style);
    void PickBgColor(int style);
    void ShowStyle(int style);
    void Browse();
    void DrawSheetItem(int index, HDC dc, const RECT& rect, UINT state);
    int ShowBoxCentered(const std::wstring& text, const std::wstring& caption, UINT flags);
    // Shows the General sheet with the combo focused, then the box; its answer.
    int Refuse(TControl& focus, const std::wstring& text, const std::wstring& caption, UINT flags);
    std::wstring ProgramFolderPath() const;
    uint32_t HeaderWord() const;
    uint32_t RowsWord() const;
    uint32_t ColumnsWord() const;
    TTableSort SortOfControls() const;

    // The dialog's own settings, used while nothing is bound.
    struct TOwn {
        int32_t Header = 15, Grid = 63, Compare = 127;
        TTableSort Sort;
        std::array<TFont, ReportStyleCount> Fonts;
        std::array<int32_t, ReportStyleCount> Bg{0x33CCFF, 0x25D19E, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
        std::vector<std::wstring> Paths, Names, Includes, Excludes;
        TReportSet Set;
        TFileFilter Filter, Table;
        int32_t Rules = 0;
        double EndTime = 0;
        int32_t History = 20;
    } FOwn;
    std::wstring FFullPath;
    int FSheet = 0;
    bool FLoading = false;
};

extern TFormRef<Tform_Report> form_Report;
// Made once at start, in its place of the program's creation order.
Tform_Report* CreateForm_Report();
