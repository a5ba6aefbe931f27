// The options window: every general setting on one of its sheets, chosen in the list on the left.
// Showing it copies the settings into the controls; Apply, OK and "Save settings" copy them back
// (Cancel copies nothing). Apply is enabled only while a control differs from the settings. The
// language sheet acts at once, whatever button closes the window.
//
//   form_Options->ShowSheet(8);
//   if (form_Options->ShowModal() == mrOk) form_Main->ApplyOptions();
#pragma once

#include "app/ZANT_unit_Environment.h"
#include "controls/BKM_DGrid.h"
#include "controls/BKM_unit_Buttons.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "ui/ZUI_ComCtrls.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_Hint.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The sheet numbers callers pass to ShowSheet.
enum : int {
    osGeneral = 0, osLayout = 1, osTrees = 2, osCompare = 3, osPieGeneral = 4, osPieStyles = 5, osRules = 6,
    osConfirmations = 7, osLanguage = 8, osOpenWith = 9, osLogSettings = 10
};

// "name, size, styles" of a font: styles as the letters B, I, U, S, or "Normal".
std::wstring FontText(const TFont& font);
// A spin box's number, held within its range.
int SpinNumber(const TSpinEdit& spin);
// The pie label of the sample name cut to `maximum` characters (the first `position`, the
// delimiter, the rest from the end) when cutting is on and the name is longer, then the suffix
// of the size and percentage options.
std::wstring CutNameExample(const std::wstring& sample, int position, int maximum, bool cut,
                            const std::wstring& delimiter, bool size, bool percent);

class Tform_Options : public TForm {
public:
    Tform_Options();
    ~Tform_Options() override;

    // Selects the first list item of that sheet and shows it; an unknown number changes nothing.
    void ShowSheet(int sheet);
    // The sheet shown now.
    int CurrentSheet() const { return FCurrentSheet; }
    void FillSheetList();
    void SelectSheet();
    void ApplyToSettings();
    bool IsModified();
    // Enables Apply exactly while a control differs from the settings (not while filling).
    void CheckOutClick();
    // True when the typed values may be applied; else the sheet of the first bad one is shown
    // with it focused.
    bool ValidateValues();
    // What the UTF-8 setting becomes when the window's values are applied.
    bool LangUtf8Setting() const;
    // True when the log folder exists, or the user had it made; else the log files sheet is
    // shown with the folder box focused.
    bool ValidateLogFolder();
    // What Apply and "Save settings" do first: the checks, then the settings and the main window
    // take the controls. False when a check kept them (nothing changed).
    bool ApplyChecked();
    void ArrangeSheets();
    void LoadTexts();
    // Runs the main window's ApplyOptions; null: nothing (a window test without a main window).
    std::function<void()> ApplyToProgram;
    // The program's file name, for "Save settings".
    std::wstring ProgramPath;

    // ---- language sheet
    // Makes the file the language in use, or the built-in English texts when it cannot.
    void SetLanguage(const std::wstring& path, bool utf8);
    void ScanLangFolder(const std::wstring& folder);
    static std::wstring ReadLangDescription(const std::wstring& path, bool utf8);
    // The tip of "Reset default".
    const TControlHint& LangResetHint() const { return FLangResetHint; }

    // ---- "open with" sheet: it edits the program list itself, at once.
    void RefreshOpenWithGrid();
    void LayoutOpenWithGrid();
    // The text of a cell of SG_OpenWith.
    std::wstring OpenWithCellText(int col, int row) const;
    void UpdateOpenWithButtons();
    void OpenWithAddClick();
    void OpenWithEditClick();
    void OpenWithDeleteClick();
    void OpenWithMoveClick(int by);

    // ---- log files sheet
    void ShowLogSettings();
    void ApplyLogSettings();
    void UpdateActualLogFolder();
    void LogFullClick();
    void LogErrorClick();
    void LogFull_newClick();
    void LogError_newClick();

    // ---- the frame
    TPanel pnlConrols{this};
    TBKMListBox lbxOptionsSheets{&pnlConrols};
    TGroupBox gbxControls{&pnlConrols};
    TBKMBtnEx btnApply{&gbxControls}, btnOk{&gbxControls}, btnCancel{&gbxControls}, btnSaveSettings{&gbxControls},
        btnHelp{&gbxControls};
    TPanel pnlSheetHolder{this};
    TPanel pnlCaptionGlobal{&pnlSheetHolder};
    TImage imgOptions{&pnlCaptionGlobal};
    TPanel pnlMainCaption{&pnlCaptionGlobal};
    TLabel lblSample{this};

    // ---- General
    TPanel pnlSheet_General{&pnlSheetHolder};
    TLabel lblHistoryCount{&pnlSheet_General};
    TSpinEdit spnHistoryCount{&pnlSheet_General};
    TCheckBox chkAutosave{&pnlSheet_General}, chkDeleteToRecycleBin{&pnlSheet_General},
        chkSoundConfirmation{&pnlSheet_General}, chkSafeCopying{&pnlSheet_General};
    TGroupBox gbxShowZANT{&pnlSheet_General};
    TRadioButton rbtTaskbarOnly{&gbxShowZANT}, rbtSystemTrayOnly{&gbxShowZANT}, rbtTaskbarAndSystemTray{&gbxShowZANT};
    TGroupBox gbxAutoCompare{&pnlSheet_General};
    TGroupBox gbxRecompare{&gbxAutoCompare};
    TCheckBox chkRecompare_ProgramActivate{&gbxRecompare}, chkRecompare_Synchronization{&gbxRecompare},
        chkRecompare_CopyDeleteFiles{&gbxRecompare};
    TLabel lblInf_IniLocation{&pnlSheet_General};
    TLabel lblIniLocation{&pnlSheet_General};

    // ---- Layout
    TPanel pnlSheet_Layout{&pnlSheetHolder};
    TGroupBox gbxToolbars{&pnlSheet_Layout};
    TCheckBox chk_tlbComparisonTable{&gbxToolbars}, chk_tlbTrees{&gbxToolbars}, chk_tlbViews{&gbxToolbars},
        chk_tlbBasket{&gbxToolbars}, chkTBVisibilityFilters{&gbxToolbars};
    TGroupBox chkScreenLayout{&pnlSheet_Layout};
    TCheckBox chkGoToPathAtStart{&chkScreenLayout}, chkShowCurrentDirectory{&chkScreenLayout},
        chkSaveCurrentMode{&chkScreenLayout}, chkShowFilesPaths{&chkScreenLayout},
        chkVisibilityFiltersTabstop{&chkScreenLayout};
    TGroupBox gbxDirectoryBasket{&pnlSheet_Layout};
    TRadioButton rbtDirectoryBasketLeft{&gbxDirectoryBasket}, rbtDirectoryBasketRight{&gbxDirectoryBasket};
    TGroupBox gbxIcons{&pnlSheet_Layout};
    TRadioButton rbtIconsSmall{&gbxIcons}, rbtIconsLarge{&gbxIcons}, rbtIconsAuto{&gbxIcons};

    // ---- Trees
    TPanel pnlSheet_Trees{&pnlSheetHolder};
    TGroupBox gbxLeftTreeOptions{&pnlSheet_Trees};
    TCheckBox LSingleClickActivation{&gbxLeftTreeOptions}, LAutoexpandTree{&gbxLeftTreeOptions};
    TGroupBox gbxFontL{&gbxLeftTreeOptions};
    TLabel LTreesFont{&gbxFontL}, lblLTreeFontEx{&gbxFontL};
    TBKMBtnEx btnLTreeFont{&gbxFontL};
    TGroupBox gbxRightTreeOptions{&pnlSheet_Trees};
    TCheckBox RSingleClickActivation{&gbxRightTreeOptions}, RAutoexpandTree{&gbxRightTreeOptions};
    TGroupBox gbxFontR{&gbxRightTreeOptions};
    TLabel RTreesFont{&gbxFontR}, lblRTreeFontEx{&gbxFontR};
    TBKMBtnEx btnRTreeFont{&gbxFontR};

    // ---- Comparison table
    TPanel pnlSheet_Compare{&pnlSheetHolder};
    TGroupBox gbxCompareColumns{&pnlSheet_Compare};
    TRadioButton Same{&gbxCompareColumns}, Individual{&gbxCompareColumns};
    TGroupBox GroupBoxL{&gbxCompareColumns};
    TCheckBox SizeL{&GroupBoxL}, DateTimeL{&GroupBoxL}, AttributesL{&GroupBoxL};
    TGroupBox GroupBoxR{&gbxCompareColumns};
    TCheckBox SizeR{&GroupBoxR}, DateTimeR{&GroupBoxR}, AttributesR{&GroupBoxR};
    TCheckBox chkHideTrees{&pnlSheet_Compare}, chkShowVGridLines{&pnlSheet_Compare},
        chkShowHGridLines{&pnlSheet_Compare}, chkShowHSfiles{&pnlSheet_Compare};
    TGroupBox gbxSG1FontL{&pnlSheet_Compare};
    TLabel lblLCompareFont{&gbxSG1FontL}, LCompareFontEx{&gbxSG1FontL};
    TBKMBtnEx btnLCompareFont{&gbxSG1FontL};
    TGroupBox gbxSG1FontR{&pnlSheet_Compare};
    TLabel lblRCompareFont{&gbxSG1FontR}, RCompareFontEx{&gbxSG1FontR};
    TBKMBtnEx btnRCompareFont{&gbxSG1FontR};

    // ---- Disk Piecharter: General
    TPanel pnlSheet_PieGeneral{&pnlSheetHolder};
    TGroupBox gbxShowOnPieCharter{&pnlSheet_PieGeneral};
    TGroupBox gbxShowForPie{&gbxShowOnPieCharter};
    TRadioButton rbtShowDirectories{&gbxShowForPie}, rbtShowFiles{&gbxShowForPie}, rbtDirsAndFiles{&gbxShowForPie};
    TGroupBox gbxLimitation{&gbxShowOnPieCharter};
    TCheckBox chkLimitDir{&gbxLimitation};
    TLabel lblQtyDirs{&gbxLimitation};
    TSpinEdit spnQtyDirs{&gbxLimitation};
    TCheckBox chkLimitFile{&gbxLimitation};
    TLabel lblQtyFiles{&gbxLimitation};
    TSpinEdit spnQtyFiles{&gbxLimitation};
    TGroupBox gbxPieLabels{&gbxShowOnPieCharter};
    TLabel lblInf_PieBeforeCut{&gbxPieLabels}, lblPieBeforeCut{&gbxPieLabels}, lblInf_PieCutName{&gbxPieLabels},
        lblPieCutName{&gbxPieLabels};
    TCheckBox chkPieSize{&gbxPieLabels}, chkPiePercent{&gbxPieLabels}, chkPieCutName{&gbxPieLabels};
    TPanel pnlCutSettings{&gbxPieLabels};
    TLabel lblMaxNumbers{&pnlCutSettings};
    TSpinEdit spnQtySymbols{&pnlCutSettings};
    TLabel lblSymbols{&pnlCutSettings};
    TTrackBar trkSymbDistrib{&pnlCutSettings};
    TLabel lblPieDelimiter{&pnlCutSettings};
    TEdit edtPieDelimiter{&pnlCutSettings};

    // ---- Disk Piecharter: Styles
    TPanel pnlSheet_PieStyles{&pnlSheetHolder};
    TCheckBox chkPie3D{&pnlSheet_PieStyles}, chkPieToolbar{&pnlSheet_PieStyles};
    TGroupBox gbxDirectories{&pnlSheet_PieStyles};
    TLabel lblCommonDirs{&gbxDirectories}, lblHiddenDirs{&gbxDirectories}, lblFreeSpace{&gbxDirectories},
        lblCommonFiles{&gbxDirectories}, lblHiddenFiles{&gbxDirectories}, lblOtherDirs{&gbxDirectories},
        lblOtherFiles{&gbxDirectories};
    // The colour shapes: panels whose colour is the setting.
    TPanel shpPieColorDir{&gbxDirectories}, shpPieColorDirHidden{&gbxDirectories}, shpPieColorFree{&gbxDirectories},
        shpPieColorFiles{&gbxDirectories}, shpPieColorFilesHidden{&gbxDirectories},
        shpPieColorOtherDirs{&gbxDirectories}, shpPieColorOtherFiles{&gbxDirectories};
    TBKMBtnEx btnPieColorDir{&gbxDirectories}, btnPieColorDirHidden{&gbxDirectories}, btnPieColorFree{&gbxDirectories},
        btnPieColorFiles{&gbxDirectories}, btnPieColorFilesHidden{&gbxDirectories},
        btnPieColorOtherDirs{&gbxDirectories}, btnPieColorOtherFiles{&gbxDirectories};
    TGroupBox gbxFontPie{&pnlSheet_PieStyles};
    TLabel lblPieFontName{&gbxFontPie}, lblPieFontExample{&gbxFontPie};
    TBKMBtnEx btnPieChangeFont{&gbxFontPie};

    // ---- Comparison Rules
    TPanel pnlSheet_Rules{&pnlSheetHolder};
    TGroupBox gbxRulesEqual{&pnlSheet_Rules};
    TCheckBox chkSize{&gbxRulesEqual}, chkTimestamps{&gbxRulesEqual}, chkAttributes{&gbxRulesEqual};
    TGroupBox gbxRulesTimeDifference{&pnlSheet_Rules};
    TCheckBox chkTimeDifference{&gbxRulesTimeDifference}, chkDaylightDifference{&gbxRulesTimeDifference};
    TPanel pnlTimezone{&gbxRulesTimeDifference};
    TLabel lblTimezone{&pnlTimezone};
    TSpinEdit spnTimezone{&pnlTimezone};
    TCheckBox chkTimezone{&gbxRulesTimeDifference};

    // ---- Confirmations
    TPanel pnlSheet_Confirmations{&pnlSheetHolder};
    TGroupBox gbxConfirmations{&pnlSheet_Confirmations};
    TCheckBox chkDel_RO{&gbxConfirmations}, chkDel_HS{&gbxConfirmations}, chkDel_Err{&gbxConfirmations},
        chkOwr_RO{&gbxConfirmations}, chkOwr_HS{&gbxConfirmations}, chkOwr_Err{&gbxConfirmations},
        chkAttr_Err{&gbxConfirmations}, chkOperationInfo{&gbxConfirmations};

    // ---- Language
    TPanel pnlSheet_Language{&pnlSheetHolder};
    TGroupBox gbxCurrentLang{&pnlSheet_Language};
    TLabel lblLangInfoDesc{&gbxCurrentLang};
    TPanel pnlCurLangDescription{&gbxCurrentLang};
    TLabel lblInfoLangPath{&gbxCurrentLang};
    TPanel pnlCurLangPath{&gbxCurrentLang};
    TBKMBtnEx btnLangResetDefault{&gbxCurrentLang};
    TGroupBox gbxChangeLang{&pnlSheet_Language};
    TLabel lblInfoLangSourcePath{&gbxChangeLang};
    TComboBox cmbLangPath{&gbxChangeLang, TComboBoxStyle::csDropDown};
    TBKMBtnEx btnBrowse{&gbxChangeLang};
    TCheckBox chkLangUTF8{&gbxChangeLang};
    TLabel lblInfoLanguages{&gbxChangeLang};
    TBKMListBox lbxLangList{&gbxChangeLang};
    TBKMLabel lblLangToSet{&gbxChangeLang};
    TBKMBtnEx btnSetLang{&gbxChangeLang};

    // ---- Open with
    TPanel pnlSheet_OpenWith{&pnlSheetHolder};
    TBKM_BaseGrid SG_OpenWith{&pnlSheet_OpenWith};
    TBKMBtnEx btnOpenWith_Add{&pnlSheet_OpenWith}, btnOpenWith_Edit{&pnlSheet_OpenWith},
        btnOpenWith_Delete{&pnlSheet_OpenWith}, btnOpenWith_Up{&pnlSheet_OpenWith}, btnOpenWith_Down{&pnlSheet_OpenWith};

    // ---- Log files
    TPanel pnlSheet_LogSettings{&pnlSheetHolder};
    TLabel lblLogPath{&pnlSheet_LogSettings};
    TComboBox cmbLogFolder{&pnlSheet_LogSettings, TComboBoxStyle::csDropDown};
    TBKMBtnEx btnBrowseLog{&pnlSheet_LogSettings};
    TLabel lblInf_ActualLog{&pnlSheet_LogSettings};
    TLinkLabel lblActualLog{&pnlSheet_LogSettings};
    // Each "Store" box stands across the top border of its panel, outside it, so that it stays
    // enabled while the panel is not; made before the panel, it stands above it.
    TCheckBox chkLogFull{&pnlSheet_LogSettings};
    TPanel pnlLogFull{&pnlSheet_LogSettings};
    TRadioButton rbtLogFull_new{&pnlLogFull}, rbtLogFull_single{&pnlLogFull};
    TPanel pnlLogFullSingle{&pnlLogFull};
    TRadioButton rbtLogFull_Overwrite{&pnlLogFullSingle}, rbtLogFull_Append{&pnlLogFullSingle};
    TLabel lblLogFull_Size{&pnlLogFullSingle};
    TSpinEdit spnLogFull_Size{&pnlLogFullSingle};
    TLabel lblLogFull_KBytes{&pnlLogFullSingle};
    TLabel lblLogFull_inf{&pnlLogFull}, lblLogFull_ex{&pnlLogFull};
    TCheckBox chkLogError{&pnlSheet_LogSettings};
    TPanel pnlLogError{&pnlSheet_LogSettings};
    TRadioButton rbtLogError_new{&pnlLogError}, rbtLogError_single{&pnlLogError};
    TPanel pnlLogErrorSingle{&pnlLogError};
    TRadioButton rbtLogError_Overwrite{&pnlLogErrorSingle}, rbtLogError_Append{&pnlLogErrorSingle};
    TLabel lblLogError_Size{&pnlLogErrorSingle};
    TSpinEdit spnLogError_Size{&pnlLogErrorSingle};
    TLabel lblLogError_KBytes{&pnlLogErrorSingle};
    TLabel lblLogError_inf{&pnlLogError}, lblLogError_ex{&pnlLogError};

protected:
    void DoShow() override;

private:
    // The settings words as the controls give them.
    struct TWords {
        int32_t General, Layout, Trees, Compare, Pie, Recompare, Confirmations, Rules;
    };
    struct TBitBox {
        TControl* Box;  // a check box or a radio button
        int32_t TWords::*Word;
        int32_t Bits;
    };
    struct TFontShown {
        TLabel* Example;
        TLabel* Description;
        TFont* Setting;
        TBKMBtnEx* Button;
    };
    struct TColourShown {
        TPanel* Shape;
        TBKMBtnEx* Button;
        int32_t* Setting;
    };

    void CreateSheets();
    void FillControls();
    TWords WordsOfControls() const;
    std::vector<TPanel*> Sheets();
    TPanel* SheetPanel(int sheet);
    int SheetHelpContext(int sheet) const;
    std::wstring SheetCaption(int sheet) const;
    // The item's background in the selection colours (the focused ones while the list has the
    // focus) and the text colour to draw with.
    // The mouse wheel moves the list's selection one item, then `selected` runs.
    static void StepOnWheel(TBKMListBox& list, std::function<void()> selected);
    static void PaintListItemBack(TBKMListBox& list, HDC dc, const RECT& rect, UINT state);
    void DrawSheetItem(int index, HDC dc, const RECT& rect, UINT state);
    HIMAGELIST SheetImages() const;
    // Sheet layouts; each returns the height its content needs at the given width.
    int ArrangeSheetControls(int width);
    void ArrangeFrame(int sheetWidth, int sheetHeight);
    // Dependent states.
    void TimezoneClick();
    void LimitDirClick();
    void LimitFileClick();
    void PieCutNameClick();
    void CompareColumnsClick(bool individual);
    void UpdateCutNameExample();
    void SpinExit(TSpinEdit& spin, int& lastValid);
    void QtySymbolsChange();
    void ChooseFont(const TFontShown& shown);
    void ChooseColour(const TColourShown& shown);
    void ShowFont(const TFontShown& shown, const TFont& font);
    void UpdateIniLocation();
    void OpenFolderInShell(const std::wstring& path);
    // Language sheet.
    void ArrangeLanguageSheet(int width, int& y);
    void FillLangHistory();
    void UpdateLangSelection();
    void UpdateLangPathPanel();
    void ShowBuiltInLanguage();
    void ShowLangResetHint();
    void DrawLangItem(int index, HDC dc, const RECT& rect, UINT state);
    void BrowseLangFolder();
    void SetLangClick();
    void ResetDefaultClick();
    // "Open with" and log files sheets.
    void CreateOpenWithSheet();
    void CreateLogSheet();
    void DrawOpenWithCell(HDC dc, int col, int row, const RECT& rect);
    void OpenWithMouseMove(int x, int y);
    void ArrangeOpenWithSheet(int width, int height);
    int ArrangeLogSheet(int width);
    void FillLogHistory();
    void BrowseLogFolder();
    // The controls of one log (full or error), for the handlers both share.
    struct TLogControls {
        TCheckBox* Use;
        TPanel* Panel;
        TRadioButton *New, *Single;
        TPanel* SinglePanel;
        TRadioButton *Overwrite, *Append;
        TLabel* SizeLabel;
        TSpinEdit* Size;
        TLabel *KBytes, *Info, *Example;
        TOperationLogSettings* Setting;
        const wchar_t* Kind;  // "full" or "error"
    };
    std::vector<TLogControls> Logs();
    void LogEnableClick(const TLogControls& log);
    void LogNewClick(const TLogControls& log);
    bool LogModified(const TLogControls& log) const;

    HICON FCaptionIcon = nullptr;
    TControlHint FIniLocationHint, FLangPathHint, FLangResetHint, FOpenWithHint, FActualLogHint;
    POINT FOpenWithHintCell{-1, -1};
    TFont FOpenWithBold;
    std::vector<int> FSheetOfItem;
    std::vector<TBitBox> FBitBoxes;
    std::vector<TFontShown> FFonts;
    std::vector<TColourShown> FColours;
    // Apply stays as it is while the controls are filled.
    bool FLoading = false;
    int FCurrentSheet = osGeneral;
    bool FSmallIcons = false, FLargeIcons = false;
    int FLastQtyDirs = 1, FLastQtyFiles = 1, FLastQtySymbols = 3;
    struct TLangRecord {
        std::wstring Description, FileName;
    };
    std::vector<TLangRecord> FLangFiles;
};

extern Tform_Options* form_Options;
// Made once at start, in its place of the program's creation order.
Tform_Options* CreateForm_Options();
