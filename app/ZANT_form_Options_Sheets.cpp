// The options window's setting sheets: which control stands for which setting, their texts, the
// states that depend on other controls, the font and colour pickers, the pie label example and
// the layout of the window around them.
#include "app/ZANT_form_Options.h"

#include "base/BKM_BaseFunctions.h"
#include "controls/BKM_unit_MenuPaint.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Reads the text typed in the box instead of its value. The result counts only when number is
// true: "12a" returns 12 with number false. Empty text needs its own test, since wcstol then stops
// on the terminating null as it does after a good number.
int SpinText(const TSpinEdit& spin, bool& number) {
    const std::wstring text = TrimText(spin.Caption());
    wchar_t* end = nullptr;
    const long v = wcstol(text.c_str(), &end, 10);
    number = !text.empty() && *end == L'\0';
    return static_cast<int>(v);
}

}  // namespace

// Builds the tables that tie controls to settings, then wires the handlers. The order matters: the
// loop over FBitBoxes gives each box the general handler, and the later assignments replace it
// where a control has more to do.
void Tform_Options::CreateSheets() {
    using W = TWords;
    // Each row ties a control to a mask in one of the settings words. Masks can overlap:
    // rbtTaskbarAndSystemTray's 0x18 is 0x08 and 0x10 together, and rbtDirsAndFiles' 0x03 is 0x01
    // and 0x02, so those choices can be told apart only by looking at all bits of the group. The
    // word need not match the sheet: chkShowHSfiles is laid out with the comparison table but has
    // its bit in Rules. Same, rbtDirectoryBasketRight and rbtIconsAuto have no row, being the
    // choice left when their partners are off.
    FBitBoxes = {
        {&chkAutosave, &W::General, 0x01},
        {&chkDeleteToRecycleBin, &W::General, 0x04},
        {&chkSoundConfirmation, &W::General, 0x20},
        {&chkSafeCopying, &W::General, 0x80},
        {&rbtTaskbarOnly, &W::General, 0x08},
        {&rbtSystemTrayOnly, &W::General, 0x10},
        {&rbtTaskbarAndSystemTray, &W::General, 0x18},
        {&chkRecompare_ProgramActivate, &W::Recompare, 0x02},
        {&chkRecompare_Synchronization, &W::Recompare, 0x04},
        {&chkRecompare_CopyDeleteFiles, &W::Recompare, 0x08},
        {&chk_tlbComparisonTable, &W::Layout, 0x01},
        {&chk_tlbTrees, &W::Layout, 0x02},
        {&chk_tlbViews, &W::Layout, 0x04},
        {&chk_tlbBasket, &W::Layout, 0x08},
        {&chkTBVisibilityFilters, &W::Layout, 0x80},
        {&chkGoToPathAtStart, &W::Layout, 0x100},
        {&chkShowCurrentDirectory, &W::General, 0x02},
        {&chkSaveCurrentMode, &W::Layout, 0x200},
        {&chkShowFilesPaths, &W::General, 0x40},
        {&chkVisibilityFiltersTabstop, &W::Layout, 0x400},
        {&rbtDirectoryBasketLeft, &W::Layout, 0x800},
        {&rbtIconsSmall, &W::Layout, 0x1000},
        {&rbtIconsLarge, &W::Layout, 0x2000},
        {&LSingleClickActivation, &W::Trees, 0x01},
        {&LAutoexpandTree, &W::Trees, 0x02},
        {&RSingleClickActivation, &W::Trees, 0x04},
        {&RAutoexpandTree, &W::Trees, 0x08},
        {&Individual, &W::Compare, 0x01},
        {&SizeL, &W::Compare, 0x02},
        {&DateTimeL, &W::Compare, 0x04},
        {&AttributesL, &W::Compare, 0x08},
        {&SizeR, &W::Compare, 0x10},
        {&DateTimeR, &W::Compare, 0x20},
        {&AttributesR, &W::Compare, 0x40},
        {&chkHideTrees, &W::Compare, 0x80},
        {&chkShowVGridLines, &W::Compare, 0x100},
        {&chkShowHGridLines, &W::Compare, 0x200},
        {&chkShowHSfiles, &W::Rules, 0x10},
        {&rbtShowDirectories, &W::Pie, 0x01},
        {&rbtShowFiles, &W::Pie, 0x02},
        {&rbtDirsAndFiles, &W::Pie, 0x03},
        {&chkLimitDir, &W::Pie, 0x04},
        {&chkLimitFile, &W::Pie, 0x08},
        {&chkPieSize, &W::Pie, 0x10},
        {&chkPiePercent, &W::Pie, 0x20},
        {&chkPieCutName, &W::Pie, 0x40},
        {&chkPie3D, &W::Pie, 0x80},
        {&chkPieToolbar, &W::Pie, 0x100},
        {&chkSize, &W::Rules, 0x01},
        {&chkTimestamps, &W::Rules, 0x02},
        {&chkAttributes, &W::Rules, 0x04},
        {&chkTimeDifference, &W::Rules, 0x08},
        {&chkDaylightDifference, &W::Rules, 0x40},
        {&chkTimezone, &W::Rules, 0x80},
        {&chkDel_RO, &W::Confirmations, 0x01},
        {&chkDel_HS, &W::Confirmations, 0x02},
        {&chkDel_Err, &W::Confirmations, 0x04},
        {&chkOwr_RO, &W::Confirmations, 0x08},
        {&chkOwr_HS, &W::Confirmations, 0x10},
        {&chkOwr_Err, &W::Confirmations, 0x20},
        {&chkAttr_Err, &W::Confirmations, 0x40},
        {&chkOperationInfo, &W::Confirmations, 0x100},
    };
    // Every box and radio button runs the change test, unless it has a handler of its own below.
    for (const TBitBox& b : FBitBoxes) b.Box->OnClick = [this] { CheckOutClick(); };
    for (TRadioButton* r : {&rbtTaskbarOnly, &rbtSystemTrayOnly, &rbtTaskbarAndSystemTray, &rbtDirectoryBasketLeft,
                            &rbtDirectoryBasketRight, &rbtIconsSmall, &rbtIconsLarge, &rbtIconsAuto, &rbtShowDirectories,
                            &rbtShowFiles, &rbtDirsAndFiles})
        r->SetTabStop(true);
    Same.SetTabStop(true);
    Individual.SetTabStop(true);
    // Individual has a row in FBitBoxes, so this assignment replaces the general handler and has
    // to stay after the loop. CompareColumnsClick runs the change test itself.
    Same.OnClick = [this] { CompareColumnsClick(false); };
    Individual.OnClick = [this] { CompareColumnsClick(true); };
    // These four replace the general handler too. Each one sets its dependent controls and ends in
    // CheckOutClick, so the change test is not lost.
    chkTimezone.OnClick = [this] { TimezoneClick(); };
    chkLimitDir.OnClick = [this] { LimitDirClick(); };
    chkLimitFile.OnClick = [this] { LimitFileClick(); };
    chkPieCutName.OnClick = [this] { PieCutNameClick(); };
    // Size and percent are both inputs of the shortened name example, so it is refreshed along
    // with the change test.
    for (TCheckBox* c : {&chkPieSize, &chkPiePercent})
        c->OnClick = [this] {
            UpdateCutNameExample();
            CheckOutClick();
        };
    trkSymbDistrib.OnChange = [this] {
        UpdateCutNameExample();
        CheckOutClick();
    };
    edtPieDelimiter.OnChange = [this] { CheckOutClick(); };

    // The ranges are set before the OnChange handlers are assigned below, so setting them here
    // cannot start a change test.
    spnHistoryCount.SetRange(0, 100);
    spnQtyDirs.SetRange(1, 1000);
    spnQtyFiles.SetRange(1, 1000);
    // QtySymbolsChange clamps to the same 3..200, so the two places have to be changed together.
    spnQtySymbols.SetRange(3, 200);
    spnTimezone.SetRange(kMinHourShift, kMaxHourShift);
    for (TSpinEdit* s : {&spnHistoryCount, &spnQtyDirs, &spnQtyFiles, &spnTimezone}) s->OnChange = [this] { CheckOutClick(); };
    // This spin edit has a handler of its own because the slider's maximum follows its number.
    spnQtySymbols.OnChange = [this] { QtySymbolsChange(); };
    // Leaving one of these three boxes checks its text. Each has its own last valid number to fall
    // back on.
    spnQtyDirs.OnExit = [this] { SpinExit(spnQtyDirs, FLastQtyDirs); };
    spnQtyFiles.OnExit = [this] { SpinExit(spnQtyFiles, FLastQtyFiles); };
    spnQtySymbols.OnExit = [this] { SpinExit(spnQtySymbols, FLastQtySymbols); };

    // A row holds the label that shows the example, the label that describes the font, the
    // program's font variable and the button. The control names do not follow one pattern, so go
    // by position: LTreesFont and lblLCompareFont are both descriptions.
    FFonts = {{&lblLTreeFontEx, &LTreesFont, &LeftTreeFont, &btnLTreeFont},
              {&lblRTreeFontEx, &RTreesFont, &RightTreeFont, &btnRTreeFont},
              {&LCompareFontEx, &lblLCompareFont, &LeftColumnsFont, &btnLCompareFont},
              {&RCompareFontEx, &lblRCompareFont, &RightColumnsFont, &btnRCompareFont},
              {&lblPieFontExample, &lblPieFontName, &PieLabelFont, &btnPieChangeFont}};
    // The handler captures its row by value, so it does not depend on FFonts staying unchanged.
    for (const TFontShown& f : FFonts) f.Button->OnClick = [this, f] { ChooseFont(f); };
    // ArrangeSheetControls pairs these rows by index with its own array of labels. Adding or
    // moving a row here needs the same change there, or a colour ends up beside the wrong name.
    FColours = {{&shpPieColorDir, &btnPieColorDir, &clPieDir},
                {&shpPieColorDirHidden, &btnPieColorDirHidden, &clPieDirHidden},
                {&shpPieColorFree, &btnPieColorFree, &clPieFree},
                {&shpPieColorFiles, &btnPieColorFiles, &clPieFiles},
                {&shpPieColorFilesHidden, &btnPieColorFilesHidden, &clPieFilesHidden},
                {&shpPieColorOtherDirs, &btnPieColorOtherDirs, &clPieOtherDirs},
                {&shpPieColorOtherFiles, &btnPieColorOtherFiles, &clPieOtherFiles}};
    for (const TColourShown& c : FColours) {
        c.Shape->SetBevelOuter(TBevelCut::bvLowered);
        c.Button->OnClick = [this, c] { ChooseColour(c); };
    }
    for (TBKMBtnEx* b : {&btnLTreeFont, &btnRTreeFont, &btnLCompareFont, &btnRCompareFont, &btnPieChangeFont,
                         &btnPieColorDir, &btnPieColorDirHidden, &btnPieColorFree, &btnPieColorFiles,
                         &btnPieColorFilesHidden, &btnPieColorOtherDirs, &btnPieColorOtherFiles, &btnLangResetDefault,
                         &btnBrowse, &btnSetLang})
        SetButtonFont(*b);
    pnlCutSettings.SetBevelOuter(TBevelCut::bvNone);
    pnlTimezone.SetBevelOuter(TBevelCut::bvNone);
    for (TPanel* p : Sheets()) p->SetBevelOuter(TBevelCut::bvNone);
    // The heading and the path below it both open the settings folder.
    lblIniLocation.OnClick = [this] { OpenFolderInShell(SettingsFolder); };
    lblInf_IniLocation.OnClick = [this] { OpenFolderInShell(SettingsFolder); };
    lblPieBeforeCut.SetCaption(Lang(TLang::cap_lblBeforeCutExample));
    // With accelerator characters off, an ampersand in the example name shows as itself and does
    // not underline the next letter.
    for (TLabel* l : {&lblPieBeforeCut, &lblPieCutName}) l->SetShowAccelChar(false);

    // Language sheet.
    lbxLangList.SetStyle(TListBoxStyle::lbOwnerDrawFixed);
    lbxLangList.SetTabStop(true);
    // The items are drawn by DrawLangItem, so the focus handlers below ask for a repaint when
    // focus changes.
    lbxLangList.OnDrawItem = [this](int i, HDC dc, const RECT& r, UINT state) { DrawLangItem(i, dc, r, state); };
    lbxLangList.OnClick = [this] { UpdateLangSelection(); };
    // A wheel step has to refresh the selection just as a click does.
    StepOnWheel(lbxLangList, [this] { UpdateLangSelection(); });
    lbxLangList.OnSetFocus = [this](HWND) {
        lbxLangList.Invalidate();
        UpdateLangSelection();
    };
    lbxLangList.OnKillFocus = [this](HWND) { lbxLangList.Invalidate(); };
    // Each change of the path scans the folder it names.
    cmbLangPath.OnChange = [this] { ScanLangFolder(cmbLangPath.Text()); };
    cmbLangPath.OnDblClick = [this] { cmbLangPath.DropDown(); };
    btnBrowse.OnClick = [this] { BrowseLangFolder(); };
    // Besides the change test, the box scans the current folder again, so the list is rebuilt
    // under the new setting.
    chkLangUTF8.OnClick = [this] {
        CheckOutClick();
        ScanLangFolder(cmbLangPath.Text());
    };
    btnSetLang.OnClick = [this] { SetLangClick(); };
    btnLangResetDefault.OnClick = [this] { ResetDefaultClick(); };
    pnlCurLangDescription.SetBevelOuter(TBevelCut::bvLowered);
    pnlCurLangPath.SetBevelOuter(TBevelCut::bvLowered);
    for (TPanel* p : {&pnlCurLangDescription, &pnlCurLangPath}) p->SetAlignment(TAlignment::taLeftJustify);
}

// Fills in the captions. ArrangeSheetControls and ArrangeFrame measure these texts to size the
// controls, so a change of texts calls for a new arrangement afterwards.
void Tform_Options::LoadTexts() {
    SetCaption(Lang(TLang::cap_Options));
    gbxControls.SetCaption(Lang(TLang::v120_gbxControls));
    btnApply.SetCaption(Lang(TLang::cap_btnApply));
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnSaveSettings.SetCaption(Lang(TLang::cap_btnSaveSettings));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
    struct TText {
        TControl* Control;
        TLang Entry;
    };
    // One table serves controls of different classes through their common base. An entry may
    // appear more than once: both trees, both column groups and both log files share their texts.
    for (const TText& t : std::initializer_list<TText>{
             {&lblHistoryCount, TLang::cap_lblHistoryCount},
             {&chkAutosave, TLang::cap_Autosave},
             {&chkDeleteToRecycleBin, TLang::cap_chkDeleteToRecycleBin},
             {&chkSoundConfirmation, TLang::cap_chkSoundConfirmation},
             {&chkSafeCopying, TLang::v119_chkSafeCopying},
             {&gbxShowZANT, TLang::cap_gbxShowZANT},
             {&rbtTaskbarOnly, TLang::cap_rbtTaskbarOnly},
             {&rbtSystemTrayOnly, TLang::cap_rbtSystemTrayOnly},
             {&rbtTaskbarAndSystemTray, TLang::cap_rbtTaskbarAndSystemTray},
             {&gbxAutoCompare, TLang::cap_gbxAutoCompare},
             {&chkRecompare_ProgramActivate, TLang::cap_chkRecompare_ProgramActivate},
             {&chkRecompare_Synchronization, TLang::cap_chkRecompare_Synchronization},
             {&chkRecompare_CopyDeleteFiles, TLang::cap_chkRecompare_CopyDeleteFiles},
             {&gbxToolbars, TLang::mnu_Toolbars},
             {&chk_tlbComparisonTable, TLang::cap_tbsCompare},
             {&chk_tlbTrees, TLang::cap_tbsTrees},
             {&chk_tlbViews, TLang::v118_tlbViews},
             {&chk_tlbBasket, TLang::mnu_Basket},
             {&chkTBVisibilityFilters, TLang::v118_tlbVisibilityFilter},
             {&chkScreenLayout, TLang::cap_chkScreenLayout},
             {&chkGoToPathAtStart, TLang::cap_chkGoToPathAtStart},
             {&chkShowCurrentDirectory, TLang::cap_chkShowCurrentDirectory},
             {&chkSaveCurrentMode, TLang::cap_chkSaveCurrentMode},
             {&chkShowFilesPaths, TLang::act_ShowFilesPath},
             {&chkVisibilityFiltersTabstop, TLang::cap_chkVisibilityFiltersTabstop},
             {&gbxDirectoryBasket, TLang::cap_gbxDirectoryBasket},
             {&rbtDirectoryBasketLeft, TLang::cap_rbtDirectoryBasketLeft},
             {&rbtDirectoryBasketRight, TLang::cap_rbtDirectoryBasketRight},
             {&gbxLeftTreeOptions, TLang::cap_gbxLeftTreeOptions},
             {&gbxRightTreeOptions, TLang::cap_gbxRightTreeOptions},
             {&LSingleClickActivation, TLang::cap_SingleClickActivation},
             {&RSingleClickActivation, TLang::cap_SingleClickActivation},
             {&LAutoexpandTree, TLang::cap_AutoexpandTree},
             {&RAutoexpandTree, TLang::cap_AutoexpandTree},
             {&gbxFontL, TLang::cap_gbxFont},
             {&gbxFontR, TLang::cap_gbxFont},
             {&lblLTreeFontEx, TLang::cap_FontEx},
             {&lblRTreeFontEx, TLang::cap_FontEx},
             {&LCompareFontEx, TLang::cap_FontEx},
             {&RCompareFontEx, TLang::cap_FontEx},
             {&lblPieFontExample, TLang::cap_FontEx},
             {&btnLTreeFont, TLang::cap_btnTreeFont},
             {&btnRTreeFont, TLang::cap_btnTreeFont},
             {&btnLCompareFont, TLang::cap_btnTreeFont},
             {&btnRCompareFont, TLang::cap_btnTreeFont},
             {&btnPieChangeFont, TLang::cap_btnTreeFont},
             {&gbxCompareColumns, TLang::cap_gbxCompareColumns},
             {&Same, TLang::cap_Same},
             {&Individual, TLang::cap_Individual},
             {&GroupBoxR, TLang::cap_GroupBoxR},
             {&SizeL, TLang::cap_Size},
             {&SizeR, TLang::cap_Size},
             {&DateTimeL, TLang::cap_DateTime},
             {&DateTimeR, TLang::cap_DateTime},
             {&AttributesL, TLang::cap_Attributes},
             {&AttributesR, TLang::cap_Attributes},
             {&chkHideTrees, TLang::cap_chkHideTrees},
             {&chkShowVGridLines, TLang::cap_chkShowVGridLines},
             {&chkShowHGridLines, TLang::cap_chkShowHGridLines},
             {&chkShowHSfiles, TLang::v116_chkShowHSfiles},
             {&gbxSG1FontL, TLang::cap_gbxSG1FontL},
             {&gbxSG1FontR, TLang::cap_gbxSG1FontR},
             {&gbxShowOnPieCharter, TLang::cap_gbxShowOnPieCharter},
             {&gbxShowForPie, TLang::cap_gbxShowForPie},
             {&rbtShowDirectories, TLang::cap_rbtShowDirectories},
             {&rbtShowFiles, TLang::cap_rbtShowFiles},
             {&rbtDirsAndFiles, TLang::cap_rbtDirsAndFiles},
             {&gbxLimitation, TLang::cap_gbxLimitation},
             {&chkLimitDir, TLang::cap_chkLimitDir},
             {&lblQtyDirs, TLang::cap_lblQtyDirs},
             {&chkLimitFile, TLang::cap_chkLimitFile},
             {&lblQtyFiles, TLang::cap_lblQtyFiles},
             {&chkPieSize, TLang::cap_chkPieSize},
             {&chkPiePercent, TLang::cap_chkPiePercent},
             {&chkPieCutName, TLang::cap_chkPieCutName},
             {&lblMaxNumbers, TLang::cap_lblMaxNumbers},
             {&lblSymbols, TLang::cap_lblSymbols},
             {&lblPieDelimiter, TLang::cap_lblPieDelimiter},
             {&chkPie3D, TLang::cap_chkPie3D},
             {&chkPieToolbar, TLang::cap_chkPieToolbar},
             {&gbxDirectories, TLang::cap_gbxDirectories},
             {&lblCommonDirs, TLang::cap_lblCommonDirs},
             {&lblHiddenDirs, TLang::cap_lblHiddenDirs},
             {&lblFreeSpace, TLang::cap_lblFreeSpace},
             {&lblCommonFiles, TLang::cap_lblCommonFiles},
             {&lblHiddenFiles, TLang::cap_lblHiddenFiles},
             {&lblOtherDirs, TLang::v113_lblOtherDirs},
             {&lblOtherFiles, TLang::v113_lblOtherFiles},
             {&gbxFontPie, TLang::cap_gbxFontPie},
             {&gbxRulesEqual, TLang::cap_gbxRulesEqual},
             {&chkSize, TLang::cap_chkSize},
             {&chkTimestamps, TLang::cap_chkTimestamps},
             {&chkAttributes, TLang::cap_chkAttributes},
             {&gbxRulesTimeDifference, TLang::cap_gbxRulesTimeDifference},
             {&chkTimeDifference, TLang::cap_chkTimeDifference},
             {&chkDaylightDifference, TLang::cap_chkDaylightDifference},
             {&chkTimezone, TLang::v112_chkTimezone},
             {&lblTimezone, TLang::v112_lblTimezone},
             {&gbxConfirmations, TLang::cap_gbxConfirmations},
             {&chkDel_RO, TLang::cap_chkDel_RO},
             {&chkDel_HS, TLang::cap_chkDel_HS},
             {&chkDel_Err, TLang::cap_chkDel_Err},
             {&chkOwr_RO, TLang::cap_chkOwr_RO},
             {&chkOwr_HS, TLang::cap_chkOwr_HS},
             {&chkOwr_Err, TLang::cap_chkOwr_Err},
             {&chkAttr_Err, TLang::cap_chkAttr_Err},
             {&chkOperationInfo, TLang::v121_chkOperationInfo},
             {&gbxCurrentLang, TLang::v112_gbxCurrentLang},
             {&lblLangInfoDesc, TLang::v112_lblLangInfoDesc},
             {&lblInfoLangPath, TLang::v112_lblInfoLangPath},
             {&gbxChangeLang, TLang::v112_gbxChangeLang},
             {&lblInfoLangSourcePath, TLang::v112_lblInfoLangSourcePath},
             {&btnBrowse, TLang::cap_btnBrowse},
             {&lblInfoLanguages, TLang::v112_lblInfoLanguages},
             {&btnSetLang, TLang::v112_btnSetLang},
             {&btnOpenWith_Add, TLang::v118_OpenWithAdd},
             {&btnOpenWith_Edit, TLang::v118_OpenWithEdit},
             {&btnOpenWith_Delete, TLang::v118_OpenWithDelete},
             {&btnOpenWith_Up, TLang::v118_OpenWithUp},
             {&btnOpenWith_Down, TLang::v118_OpenWithDown},
             {&lblLogPath, TLang::v120_lblLogPath},
             {&btnBrowseLog, TLang::cap_btnBrowse},
             {&lblInf_ActualLog, TLang::v120_lblInf_ActualLog},
             {&chkLogFull, TLang::v120_chkLogFull},
             {&chkLogError, TLang::v120_chkLogError},
             {&rbtLogFull_new, TLang::v120_rbtLog_new},
             {&rbtLogError_new, TLang::v120_rbtLog_new},
             {&rbtLogFull_single, TLang::v120_rbtLog_single},
             {&rbtLogError_single, TLang::v120_rbtLog_single},
             {&rbtLogFull_Overwrite, TLang::v120_rbtLog_Overwrite},
             {&rbtLogError_Overwrite, TLang::v120_rbtLog_Overwrite},
             {&rbtLogFull_Append, TLang::v120_rbtLog_Append},
             {&rbtLogError_Append, TLang::v120_rbtLog_Append},
             {&lblLogFull_Size, TLang::v120_lblLog_Size},
             {&lblLogError_Size, TLang::v120_lblLog_Size},
             {&lblLogFull_KBytes, TLang::v120_lblLog_KBytes},
             {&lblLogError_KBytes, TLang::v120_lblLog_KBytes},
             {&lblLogFull_inf, TLang::v120_lblLogFull_inf},
             {&lblLogError_inf, TLang::v120_lblLogError_inf},
         })
        t.Control->SetCaption(Lang(t.Entry));
    // For these four the entry's name differs from the control's, so they are easy to miss when
    // searching for one by the other.
    gbxRecompare.SetCaption(Lang(TLang::cap_rbtComparision));
    gbxPieLabels.SetCaption(Lang(TLang::cap_gbxMarks));
    lblInf_PieBeforeCut.SetCaption(Lang(TLang::cap_lblOriginalName));
    lblInf_PieCutName.SetCaption(Lang(TLang::cap_lblShortedExample));
    for (TBKMBtnEx* b : {&btnPieColorDir, &btnPieColorDirHidden, &btnPieColorFree, &btnPieColorFiles,
                         &btnPieColorFilesHidden, &btnPieColorOtherDirs, &btnPieColorOtherFiles})
        b->SetCaption(Lang(TLang::cap_btnPieSetColor));
    // Texts the language files do not carry.
    gbxIcons.SetCaption(L"Icons size");
    // The third button, rbtIconsAuto, gets its caption in ArrangeSheetControls, because the text
    // includes the screen's resolution.
    rbtIconsSmall.SetCaption(L"Small icons");
    rbtIconsLarge.SetCaption(L"Large icons");
    lblInf_IniLocation.SetCaption(L"Location of 'zant.ini' file with program settings:");
    chkLangUTF8.SetCaption(L"UTF8");
    btnLangResetDefault.SetCaption(L"Reset default");
    // The same entry is the input of UpdateCutNameExample, so the original name and its shortened
    // form belong together.
    lblPieBeforeCut.SetCaption(Lang(TLang::cap_lblBeforeCutExample));
    // The left box is named by the current choice, by the same rule as in CompareColumnsClick, so
    // loading the texts does not undo the caption set there.
    GroupBoxL.SetCaption(Lang(Individual.Checked() ? TLang::cap_GroupBoxL : TLang::cap_GroupBoxB));
}

// ---------------------------------------------------------------- dependent states

void Tform_Options::CompareColumnsClick(bool individual) {
    (individual ? Individual : Same).SetChecked(true);
    // With the same columns on both sides only the left box remains, and its caption changes to
    // the one for both sides.
    GroupBoxR.SetVisible(individual);
    GroupBoxL.SetCaption(Lang(individual ? TLang::cap_GroupBoxL : TLang::cap_GroupBoxB));
    CheckOutClick();
}

// The panel's label and spin edit are switched along with the panel itself, so that they follow
// the check box as well.
void Tform_Options::TimezoneClick() {
    const bool on = chkTimezone.Checked();
    for (TControl* c : std::initializer_list<TControl*>{&pnlTimezone, &lblTimezone, &spnTimezone}) c->SetEnabled(on);
    CheckOutClick();
}

// The number can be edited only while the limit is on. It is left as it stands when the limit is
// switched off, so it is there again when the limit returns.
void Tform_Options::LimitDirClick() {
    lblQtyDirs.SetEnabled(chkLimitDir.Checked());
    spnQtyDirs.SetEnabled(chkLimitDir.Checked());
    CheckOutClick();
}

void Tform_Options::LimitFileClick() {
    lblQtyFiles.SetEnabled(chkLimitFile.Checked());
    spnQtyFiles.SetEnabled(chkLimitFile.Checked());
    CheckOutClick();
}

// Switches all the cut settings with their check box. The example is worked out again because the
// checked state is one of its inputs.
void Tform_Options::PieCutNameClick() {
    const bool on = chkPieCutName.Checked();
    for (TControl* c : std::initializer_list<TControl*>{&pnlCutSettings, &lblPieDelimiter, &lblSymbols, &trkSymbDistrib,
                                                        &lblMaxNumbers, &spnQtySymbols, &edtPieDelimiter})
        c->SetEnabled(on);
    UpdateCutNameExample();
    CheckOutClick();
}

// Builds the example from the present state of the controls, not from stored settings, so it shows
// choices not yet applied. The symbol count arrives as the slider's maximum, which
// QtySymbolsChange keeps in step with the spin edit.
void Tform_Options::UpdateCutNameExample() {
    lblPieCutName.SetCaption(CutNameExample(Lang(TLang::cap_lblBeforeCutExample), trkSymbDistrib.Position(),
                                            trkSymbDistrib.Max(), chkPieCutName.Checked(), edtPieDelimiter.Text(),
                                            chkPieSize.Checked(), chkPiePercent.Checked()));
}

// Accepts the text as the new fallback when it is a whole number and otherwise puts the last good
// number back. If 25 was accepted earlier and the box is left holding "2x" or nothing, it shows 25
// again.
void Tform_Options::SpinExit(TSpinEdit& spin, int& lastValid) {
    bool number = false;
    const int value = SpinText(spin, number);
    if (number)
        lastValid = value;
    else
        spin.SetValue(lastValid);
}

// Runs on each change of the text, so it has to cope with half-typed numbers. Empty or non-numeric
// text changes nothing here and is left for SpinExit to put right.
void Tform_Options::QtySymbolsChange() {
    bool number = false;
    const int value = SpinText(spnQtySymbols, number);
    if (!number) return;
    // On the way to 120 the text passes through "1", which is raised to 3, then 12 and 120. The
    // maximum is set before the example is refreshed, as the example reads it from the slider.
    trkSymbDistrib.SetMax(std::clamp(value, 3, 200));
    UpdateCutNameExample();
    CheckOutClick();
}

// The dialog starts from the example label's font, so a choice not yet applied is what gets edited
// next. It works on a copy, and a cancelled dialog leaves the label unchanged.
void Tform_Options::ChooseFont(const TFontShown& shown) {
    TFont font = shown.Example->Font();
    if (Dialogs().FontDlg(Handle(), font)) ShowFont(shown, font);
    CheckOutClick();
}

// The coloured shape holds the pending choice, so the dialog starts from its colour and not from
// the program's.
void Tform_Options::ChooseColour(const TColourShown& shown) {
    TColor colour = shown.Shape->Color();
    if (Dialogs().ColorDlg(Handle(), colour)) shown.Shape->SetColor(colour);
    CheckOutClick();
}

// ---------------------------------------------------------------- layout

namespace {

// Places controls one below the other inside a parent, each as wide as the column.
struct TColumn {
    // Y is the top of the next control and moves down with every Place; the other three stay fixed
    // for the column.
    int Left, Width, Y, Gap;
    // The returned Y already includes the gap after the control, so a caller that wants the bottom
    // edge subtracts Gap. Placing a height of 17 at Y = 20 with a gap of 3 returns 40, and the
    // control ends at 37. An indent narrows the control too, which keeps its right edge in line.
    int Place(TControl& c, int height, int indent = 0) {
        c.SetBounds(Left + indent, Y, Width - indent, height);
        Y += height + Gap;
        return Y;
    }
};

}  // namespace

// Lays out the sheets one after another at the given width and returns the height of the tallest.
// Positions are relative to each control's parent: y runs down the sheet, while columns that start
// at top run down the inside of a group box. Nearly all sizes derive from the font's line height,
// so a new font needs a new pass.
int Tform_Options::ArrangeSheetControls(int width) {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty");
    const int box = line + 4;                // a check box or radio button
    const int bh = ButtonHeightFor(font);    // a push button
    const int eh = line + 8;                 // an edit or spin
    const int top = line + 6;                // first row inside a group box
    const int gx = 10, margin = 6, gap = 3;
    const int inner = width - 2 * margin;
    const int spinWidth = TextWidthIn(font, L"0000") + 16;
    // The font buttons are made at least as wide as the OK button currently is.
    const int fontButton = std::max(ButtonWidthFor(font, btnLTreeFont.Caption()), btnOk.Width());
    int tallest = 0;
    // contentBottom is measured inside the box, y and the result in its parent. At y = 6 with
    // contentBottom = 80 the box is 86 high and the next control starts at 98.
    auto group = [&](TGroupBox& g, int left, int y, int w, int contentBottom) {
        g.SetBounds(left, y, w, contentBottom + 6);
        return y + contentBottom + 6 + margin;
    };
    // A label with its spin edit 10 pixels to its right, centred on one row.
    auto labelSpin = [&](TLabel& label, TSpinEdit& spin, int left, int y, int h) {
        // Both are centred on the row by half the spare height: with a line of 13 and a row of 21,
        // the label sits 4 pixels below the row's top.
        label.SetBounds(left, y + (h - line) / 2, TextWidthIn(font, label.Caption()) + 4, line);
        spin.SetBounds(label.Left() + label.Width() + 10, y + (h - eh) / 2, spinWidth, eh);
    };
    // A font group: the description on top, the example below it, the button at the right.
    auto fontGroup = [&](TGroupBox& g, TLabel& description, TLabel& example, TBKMBtnEx& button, int left, int y,
                         int w) {
        // The example is measured in its own font, so a large chosen font makes the group taller.
        // The content is never lower than the button, which is centred beside the two texts.
        const int exampleHeight = std::max(TextHeightIn(example.Font(), example.Caption()), line);
        const int content = std::max(line + gap + exampleHeight, bh);
        const int textWidth = w - 2 * gx - fontButton - 8;
        // Automatic sizing is turned off first, so that the labels keep the width given here and
        // do not spread under the button.
        description.SetAutoSize(false);
        example.SetAutoSize(false);
        description.SetBounds(gx, top, textWidth, line);
        example.SetBounds(gx, top + line + gap, textWidth, exampleHeight);
        button.SetBounds(w - 8 - fontButton, top + (content - bh) / 2, fontButton, bh);
        return group(g, left, y, w, top + content);
    };

    // General
    {
        // The history count heads the sheet, followed by the plain check boxes, two groups and the
        // path of the settings folder.
        int y = margin;
        labelSpin(lblHistoryCount, spnHistoryCount, margin, y, eh);
        y += eh + margin;
        TColumn c{margin, inner, y, gap};
        for (TCheckBox* b : {&chkAutosave, &chkDeleteToRecycleBin, &chkSoundConfirmation, &chkSafeCopying}) c.Place(*b, box);
        y = c.Y + margin;
        TColumn r{gx, inner - 2 * gx, top, gap};
        for (TRadioButton* b : {&rbtTaskbarOnly, &rbtSystemTrayOnly, &rbtTaskbarAndSystemTray}) r.Place(*b, box);
        // r.Y stands one gap below the last button, so the gap is taken off to get the true bottom
        // of the content.
        y = group(gbxShowZANT, margin, y, inner, r.Y - gap);
        // These boxes lie two groups deep, which costs them gx on each side twice.
        TColumn re{gx, inner - 4 * gx, top, gap};
        for (TCheckBox* b : {&chkRecompare_ProgramActivate, &chkRecompare_Synchronization, &chkRecompare_CopyDeleteFiles})
            re.Place(*b, box);
        // The inner group is sized before the outer one, because the outer group's height is taken
        // from it.
        gbxRecompare.SetBounds(gx, top, inner - 2 * gx, re.Y - gap + 6);
        y = group(gbxAutoCompare, margin, y, inner, top + gbxRecompare.Height() + 4);
        lblInf_IniLocation.SetBounds(margin, y, inner, line);
        lblIniLocation.SetAutoSize(false);
        lblIniLocation.SetBounds(margin, y + line + gap, inner, line);
        // The lower path label ends at y plus two lines and a gap; the margin closes the sheet.
        tallest = std::max(tallest, y + 2 * line + gap + margin);
    }
    // Layout
    {
        int y = margin;
        TColumn t{gx, inner - 2 * gx, top, gap};
        for (TCheckBox* b : {&chk_tlbComparisonTable, &chk_tlbTrees, &chk_tlbViews, &chk_tlbBasket, &chkTBVisibilityFilters})
            t.Place(*b, box);
        y = group(gbxToolbars, margin, y, inner, t.Y - gap);
        TColumn s{gx, inner - 2 * gx, top, gap};
        for (TCheckBox* b : {&chkGoToPathAtStart, &chkShowCurrentDirectory, &chkSaveCurrentMode, &chkShowFilesPaths,
                             &chkVisibilityFiltersTabstop})
            s.Place(*b, box);
        y = group(chkScreenLayout, margin, y, inner, s.Y - gap);
        // Two groups stand side by side with a margin between them. The second takes what the
        // first leaves, so an odd pixel goes to it: an inner width of 409 gives 201 and 202.
        const int half = (inner - margin) / 2;
        TColumn bk{gx, half - 2 * gx, top, gap};
        for (TRadioButton* b : {&rbtDirectoryBasketLeft, &rbtDirectoryBasketRight}) bk.Place(*b, box);
        rbtIconsAuto.SetCaption(L"Automaic detection (" + std::to_wstring(ScreenDpiY()) + L" ppi)");
        TColumn ic{gx, inner - half - margin - 2 * gx, top, gap};
        for (TRadioButton* b : {&rbtIconsSmall, &rbtIconsLarge, &rbtIconsAuto}) ic.Place(*b, box);
        // Two buttons stand beside three, so the longer column sets the height of both boxes and
        // their lower edges line up.
        const int rows = std::max(bk.Y, ic.Y) - gap;
        // The result is dropped because the next group stands on the same row and supplies the y
        // that follows.
        group(gbxDirectoryBasket, margin, y, half, rows);
        y = group(gbxIcons, margin + half + margin, y, inner - half - margin, rows);
        tallest = std::max(tallest, y);
    }
    // Trees
    {
        int y = margin;
        // Both trees have the same set of controls, so one pass per side keeps the two groups
        // alike.
        for (auto [g, single, expand, fg, description, example, button] :
             {std::tuple{&gbxLeftTreeOptions, &LSingleClickActivation, &LAutoexpandTree, &gbxFontL, &LTreesFont,
                         &lblLTreeFontEx, &btnLTreeFont},
              std::tuple{&gbxRightTreeOptions, &RSingleClickActivation, &RAutoexpandTree, &gbxFontR, &RTreesFont,
                         &lblRTreeFontEx, &btnRTreeFont}}) {
            TColumn c{gx, inner - 2 * gx, top, gap};
            c.Place(*single, box);
            c.Place(*expand, box);
            // The font group is nested in the tree's group, so its y is counted inside that box.
            // The result includes the margin below, which the next line takes off again.
            const int fontBottom = fontGroup(*fg, *description, *example, *button, gx, c.Y + 2, inner - 2 * gx);
            y = group(*g, margin, y, inner, fontBottom - margin);
        }
        tallest = std::max(tallest, y);
    }
    // Comparison table
    {
        int y = margin;
        TColumn c{gx, inner - 2 * gx, top, gap};
        c.Place(Same, box);
        c.Place(Individual, box);
        // The three gx are the left edge, the space between the boxes and the right edge. With an
        // inner width of 408 each box gets 189; they start at 10 and 209, and the second ends at
        // 398.
        const int half = (inner - 3 * gx) / 2;
        int bottom = 0;
        for (auto [g, size, date, attributes, left] :
             {std::tuple{&GroupBoxL, &SizeL, &DateTimeL, &AttributesL, gx},
              std::tuple{&GroupBoxR, &SizeR, &DateTimeR, &AttributesR, 2 * gx + half}}) {
            TColumn cc{gx, half - 2 * gx, top, gap};
            for (TCheckBox* b : {size, date, attributes}) cc.Place(*b, box);
            // The right box gets its place even while it is hidden, so CompareColumnsClick can
            // show it without a new layout.
            g->SetBounds(left, c.Y + 2, half, cc.Y - gap + 6);
            bottom = c.Y + 2 + g->Height();
        }
        y = group(gbxCompareColumns, margin, y, inner, bottom);
        TColumn k{margin, inner, y, gap};
        for (TCheckBox* b : {&chkHideTrees, &chkShowVGridLines, &chkShowHGridLines, &chkShowHSfiles}) k.Place(*b, box);
        y = k.Y + margin;
        y = fontGroup(gbxSG1FontL, lblLCompareFont, LCompareFontEx, btnLCompareFont, margin, y, inner);
        y = fontGroup(gbxSG1FontR, lblRCompareFont, RCompareFontEx, btnRCompareFont, margin, y, inner);
        tallest = std::max(tallest, y);
    }
    // Disk Piecharter: General
    {
        // The three groups of this sheet are nested in gbxShowOnPieCharter. They are stacked
        // first, and the outer box is sized from where they end.
        const int w = inner - 2 * gx;
        int y = top;
        // The three radio buttons on one row: first at its place, last at the right, middle centred.
        auto radioWidth = [&](TRadioButton& r) { return TextWidthIn(font, r.Caption()) + box + 4; };
        const int rw1 = radioWidth(rbtShowDirectories), rw2 = radioWidth(rbtShowFiles), rw3 = radioWidth(rbtDirsAndFiles);
        rbtShowDirectories.SetBounds(gx, top, rw1, box);
        rbtDirsAndFiles.SetBounds(w - gx - rw3, top, rw3, box);
        // The space left between the outer buttons is split evenly. With w = 388 and widths of
        // 100, 80 and 120, 68 pixels remain, so the middle button starts at 144 and has 34 free on
        // either side.
        rbtShowFiles.SetBounds(gx + rw1 + (w - 2 * gx - rw1 - rw3 - rw2) / 2, top, rw2, box);
        y = group(gbxShowForPie, gx, y, w, top + box);
        // The longer of the two captions sets the width for both boxes, so the labels after them
        // start at the same x.
        const int checkWidth =
            std::max(TextWidthIn(font, chkLimitDir.Caption()), TextWidthIn(font, chkLimitFile.Caption())) + box + 12;
        int ly = top;
        for (auto [check, label, spin] : {std::tuple{&chkLimitDir, &lblQtyDirs, &spnQtyDirs},
                                          std::tuple{&chkLimitFile, &lblQtyFiles, &spnQtyFiles}}) {
            // The check box is lower than the edit beside it and is centred on the edit's row.
            check->SetBounds(gx, ly + (eh - box) / 2, checkWidth, box);
            labelSpin(*label, *spin, gx + checkWidth, ly, eh);
            ly += eh + gap;
        }
        y = group(gbxLimitation, gx, y, w, ly - gap);
        // The example: the two captions, a third of a line between the rows.
        const int lw = std::max(TextWidthIn(font, lblInf_PieBeforeCut.Caption()), TextWidthIn(font, lblInf_PieCutName.Caption())) + 8;
        int py = top;
        for (auto [caption, value] : {std::pair{&lblInf_PieBeforeCut, &lblPieBeforeCut}, std::pair{&lblInf_PieCutName, &lblPieCutName}}) {
            caption->SetBounds(gx, py, lw, line);
            // Without automatic sizing a long example name stays within its width and does not run
            // past the group's edge.
            value->SetAutoSize(false);
            value->SetBounds(gx + lw, py, w - 3 * gx - lw, line);
            py += line + line / 3;
        }
        py += gap;
        TColumn c{gx, w - 2 * gx, py, gap};
        for (TCheckBox* b : {&chkPieSize, &chkPiePercent, &chkPieCutName}) c.Place(*b, box);
        // The cut settings, indented under their check box.
        const int cw = w - 4 * gx;
        // From here on positions count from the corner of pnlCutSettings, which is the parent of
        // these controls; that is why they start at 0.
        labelSpin(lblMaxNumbers, spnQtySymbols, 0, 0, eh);
        const int sy = eh + gap;
        lblSymbols.SetBounds(0, sy + (bh - line) / 2, TextWidthIn(font, lblSymbols.Caption()) + 4, line);
        // The slider takes what its label leaves of the row, but at least 60 pixels.
        trkSymbDistrib.SetBounds(lblSymbols.Width() + 10, sy, std::max(60, cw - lblSymbols.Width() - 10), bh);
        const int dy = sy + bh + gap;
        lblPieDelimiter.SetBounds(0, dy + (eh - line) / 2, TextWidthIn(font, lblPieDelimiter.Caption()) + 4, line);
        edtPieDelimiter.SetBounds(lblPieDelimiter.Width() + 10, dy, spinWidth, eh);
        // The panel is placed last, because its height is the bottom of its last row, dy + eh.
        pnlCutSettings.SetBounds(2 * gx, c.Y, cw, dy + eh);
        y = group(gbxPieLabels, gx, y, w, c.Y + dy + eh);
        // y already includes the margin after the last inner group. It is subtracted because group
        // wants the bottom of the content itself.
        y = group(gbxShowOnPieCharter, margin, margin, inner, y - margin);
        tallest = std::max(tallest, y);
    }
    // Disk Piecharter: Styles
    {
        int y = margin;
        TColumn c{margin, inner, y, gap};
        c.Place(chkPie3D, box);
        c.Place(chkPieToolbar, box);
        y = c.Y + margin;
        // The widest of the seven names sets where the colour shapes begin, so shapes and buttons
        // form straight columns.
        int labels = 0;
        for (TLabel* l : {&lblCommonDirs, &lblHiddenDirs, &lblFreeSpace, &lblCommonFiles, &lblHiddenFiles, &lblOtherDirs,
                          &lblOtherFiles})
            labels = std::max(labels, TextWidthIn(font, l->Caption()));
        const int shapeLeft = labels + 2 * gx, shapeWidth = 3 * line;
        int cy = top;
        // The order has to match FColours row by row, and the array needs at least as many names
        // as FColours has rows, since the loop below runs over FColours and indexes both.
        const TLabel* names[] = {&lblCommonDirs, &lblHiddenDirs, &lblFreeSpace, &lblCommonFiles, &lblHiddenFiles,
                                 &lblOtherDirs, &lblOtherFiles};
        for (size_t i = 0; i < FColours.size(); ++i) {
            // The array holds pointers to const, but the labels themselves are not const members
            // here, so the cast only restores the access that SetBounds needs.
            auto* label = const_cast<TLabel*>(names[i]);
            label->SetBounds(gx, cy + (bh - line) / 2, labels + 4, line);
            FColours[i].Shape->SetBounds(shapeLeft, cy + 2, shapeWidth, bh - 4);
            const int bl = shapeLeft + shapeWidth + 8;
            // The button fills the row up to 8 pixels from the group's edge, yet keeps at least 40
            // when long names push it to the right.
            FColours[i].Button->SetBounds(bl, cy, std::max(40, inner - 8 - bl), bh);
            cy += bh + gap;
        }
        y = group(gbxDirectories, margin, y, inner, cy - gap);
        y = fontGroup(gbxFontPie, lblPieFontName, lblPieFontExample, btnPieChangeFont, margin, y, inner);
        tallest = std::max(tallest, y);
    }
    // Comparison Rules
    {
        int y = margin;
        TColumn c{gx, inner - 2 * gx, top, gap};
        for (TCheckBox* b : {&chkSize, &chkTimestamps, &chkAttributes}) c.Place(*b, box);
        y = group(gbxRulesEqual, margin, y, inner, c.Y - gap);
        TColumn d{gx, inner - 2 * gx, top, gap};
        d.Place(chkTimeDifference, box);
        d.Place(chkDaylightDifference, box);
        // The time-zone box heads its panel of hours.
        chkTimezone.SetBounds(gx, d.Y, TextWidthIn(font, chkTimezone.Caption()) + box + 8, box);
        // The panel starts below the check box and is indented by the width of the box, so it
        // reads as belonging to it.
        const int zoneTop = d.Y + box + gap;
        const int tzWidth = TextWidthIn(font, L"22Www") + 16;
        // Label and spin edit are placed inside pnlTimezone, 4 pixels from its top. The panel's
        // height of eh + 8 leaves the same 4 below.
        lblTimezone.SetBounds(gx, 4 + (eh - line) / 2, TextWidthIn(font, lblTimezone.Caption()) + 4, line);
        spnTimezone.SetBounds(lblTimezone.Left() + lblTimezone.Width() + 10, 4, tzWidth, eh);
        pnlTimezone.SetBevelOuter(TBevelCut::bvNone);
        pnlTimezone.SetBounds(gx + box, zoneTop, inner - 3 * gx - box, eh + 8);
        // The panel is the lowest item of the group, so its bottom edge gives the group's height.
        y = group(gbxRulesTimeDifference, margin, y, inner, zoneTop + pnlTimezone.Height());
        tallest = std::max(tallest, y);
    }
    // Confirmations
    {
        TColumn c{gx, inner - 2 * gx, top, gap};
        for (TCheckBox* b : {&chkDel_RO, &chkDel_HS, &chkDel_Err, &chkOwr_RO, &chkOwr_HS, &chkOwr_Err, &chkAttr_Err,
                             &chkOperationInfo})
            c.Place(*b, box);
        tallest = std::max(tallest, group(gbxConfirmations, margin, margin, inner, c.Y - gap));
    }
    // Language
    {
        int y = margin;
        ArrangeLanguageSheet(inner, y);
        tallest = std::max(tallest, y);
    }
    // The last sheet that has a height of its own. The "open with" sheet is given the finished
    // maximum, so a new sheet has to be measured before that call.
    tallest = std::max(tallest, ArrangeLogSheet(width));
    // The grid of the "open with" sheet fills whatever height the other sheets need.
    ArrangeOpenWithSheet(width, tallest);
    return tallest;
}

// Arranges the whole window, and each step feeds the next: the captions give the sheet width, the
// controls laid out at that width give the height, and ArrangeFrame fits the window around both.
void Tform_Options::ArrangeSheets() {
    const TFont& font = Font();
    pnlCaptionGlobal.SetColor(FocusBackColor);
    pnlMainCaption.SetColor(FocusBackColor);
    // Assign replaces the whole font, so colour and style have to be set after it or they would be
    // lost.
    pnlMainCaption.Font().Assign(font);
    pnlMainCaption.Font().SetColor(FocusTextColor);
    pnlMainCaption.Font().SetStyle(fsBold);
    pnlMainCaption.SetAlignment(TAlignment::taLeftJustify);
    // The settings folder reads as a link.
    lblIniLocation.Font().Assign(font);
    // The colour follows the Assign above for the same reason as in the caption bar.
    lblIniLocation.Font().SetColor(clHotLight);

    // The sheets are as wide as their longest line needs.
    const int box = TextHeightIn(font, L"Ty") + 4;
    // The least width of a sheet; longer captions can only raise it.
    int width = 420;
    // Only these captions are measured, so a new control with a longer text belongs in this list.
    // The 48 covers margins and insets: a caption of 400 with a box of 17 asks for 465.
    for (TControl* c : std::initializer_list<TControl*>{&chkSafeCopying, &chkVisibilityFiltersTabstop, &chkAttr_Err,
                                                        &chkOperationInfo, &chkDaylightDifference, &gbxRulesEqual})
        width = std::max(width, TextWidthIn(font, c->Caption()) + box + 48);
    const int height = ArrangeSheetControls(width);
    ArrangeFrame(width, height);
}

// Places the list of sheets and the buttons in a left column and the sheets in a holder beside it,
// then sizes the window to fit. The sheet size has to be final by now, because nothing here
// changes it.
void Tform_Options::ArrangeFrame(int sheetWidth, int sheetHeight) {
    const TFont& font = Font();
    const int bh = ButtonHeightFor(font);
    int buttons = 0;
    for (TBKMBtnEx* b : {&btnApply, &btnOk, &btnCancel, &btnSaveSettings, &btnHelp})
        buttons = std::max(buttons, ButtonWidthFor(font, b->Caption()));
    int iconWidth = 0, cx = 0, cy = 0;
    // Without an image list both sizes stay 0, and the column and the item height then depend on
    // text alone.
    if (HIMAGELIST images = SheetImages(); images && ImageList_GetIconSize(images, &cx, &cy)) iconWidth = cx;
    int captions = 0;
    for (const std::wstring& item : lbxOptionsSheets.Items())
        captions = std::max(captions, TextWidthIn(lbxOptionsSheets.Font(), item));
    // The column has to hold both the list, with its icon and room for a scroll bar, and the
    // buttons with their side space, so the wider need wins.
    const int column = std::max(captions + iconWidth + 8 + GetSystemMetrics(SM_CXVSCROLL), buttons + 10 + 8);
    lbxOptionsSheets.SetItemHeight(std::max(cy + 4, TextHeightIn(font, L"Ty") + 4));

    // The caption bar above the sheets.
    int bigWidth = 32, bigHeight = 32;
    // The 32 by 32 set above stays in force when there is no list of large images.
    if (ActionImagesLarge) ImageList_GetIconSize(ActionImagesLarge, &bigWidth, &bigHeight);
    const int barHeight = std::max(bigHeight + 8, TextHeightIn(font, L"Ty") + 8);
    const int holderWidth = sheetWidth + 2;
    // The holder contains the caption bar, a gap of 4 and the sheet.
    const int holderHeight = sheetHeight + barHeight + 4;
    pnlCaptionGlobal.SetBounds(0, 0, holderWidth, barHeight);
    imgOptions.SetBounds(4, 4, bigWidth, bigHeight);
    pnlMainCaption.SetBounds(bigWidth + 8, 0, holderWidth - bigWidth - 8, barHeight);
    // The sheets all get the same rectangle below the caption bar, so switching between them needs
    // no layout.
    for (TPanel* p : Sheets()) p->SetBounds(0, barHeight + 4, sheetWidth, sheetHeight);

    // The controls column: the sheet list above the button group.
    const int line = TextHeightIn(font, L"Ty");
    // Room for the group's caption, five buttons with 4 pixels after each, and 6 at the bottom.
    // With a line of 13 and buttons of 25 that is 19 + 145 + 6 = 170.
    const int groupHeight = line + 6 + 5 * (bh + 4) + 6;
    pnlConrols.SetBounds(4, 5, column, holderHeight);
    // The list gets the height the button group leaves, less a gap of 4, so the column ends level
    // with the holder.
    lbxOptionsSheets.SetBounds(0, 0, column, holderHeight - groupHeight - 4);
    gbxControls.SetBounds(0, holderHeight - groupHeight, column, groupHeight);
    int y = line + 6;
    for (TBKMBtnEx* b : {&btnApply, &btnOk, &btnCancel, &btnSaveSettings, &btnHelp}) {
        // The buttons share the widest one's width and are centred, since the list may have made
        // the column wider than they need.
        b->SetBounds((column - buttons) / 2, y, buttons, bh);
        y += bh + 4;
    }
    pnlSheetHolder.SetBounds(4 + column + 5, 5, holderWidth, holderHeight);
    // The holder starts at column + 9, so a client width of column + holderWidth + 16 leaves 7
    // pixels at its right. Above and below it 5 pixels stay free.
    SetClientSize(column + holderWidth + 20 - 4, holderHeight + 10);
    // Centring uses the window's final size, so it comes last, and it needs a window handle, so it
    // is skipped while there is none.
    if (HandleAllocated()) CenterOnMainMonitor(Handle());
}
