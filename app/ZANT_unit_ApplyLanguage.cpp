/*
 * Brings the language table into the user interface. ApplyLanguage adjusts the table itself,
 * composes the entries that are glued from others, and has the main window, the options window and
 * the dialogs that already exist load their texts. Its helpers all read and write the one shared
 * table through Lang(), so a step sees what earlier steps wrote, and an entry has to be composed
 * before a window reads it. Toolbars and the compare table are laid out last, because their sizes
 * follow the new captions.
 */
#include "app/ZANT_unit_ApplyLanguage.h"

#include "app/ZANT_form_Main.h"
#include "app/ZANT_form_Options.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_About.h"
#include "dialogs/ZANT_form_AddOpenWith.h"
#include "dialogs/ZANT_form_AskAction.h"
#include "dialogs/ZANT_form_ChangeAttr.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_CopyTo.h"
#include "dialogs/ZANT_form_EditPair.h"
#include "dialogs/ZANT_form_FileFilter.h"
#include "dialogs/ZANT_form_FilterPreview.h"
#include "dialogs/ZANT_form_FilterTree.h"
#include "dialogs/ZANT_form_Info.h"
#include "dialogs/ZANT_form_LogViewer.h"
#include "dialogs/ZANT_form_NewTitle.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_OrganizeFavorites.h"
#include "dialogs/ZANT_form_PairsList.h"
#include "dialogs/ZANT_form_RemoveEmpty.h"
#include "dialogs/ZANT_form_Report.h"
#include "dialogs/ZANT_form_SaveFilter.h"
#include "dialogs/ZANT_form_SaveGroup.h"
#include "dialogs/ZANT_form_SetFolder.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_form_SyncPreview.h"
#include "dialogs/ZANT_form_ToolCustom.h"
#include "dialogs/ZANT_form_Variables.h"

namespace {

using enum TLang;

const std::wstring KCrLf = L"\r\n";

// Each notice is a status line, a line break and a hint line. The result goes into an entry of its
// own and the parts stay untouched, so a second run builds the same text, not a longer one.
void ComposePieNotices() {
    Lang(Pie_NoDataNotice) = Lang(Pie_Status_Ready) + KCrLf + Lang(Pie_StatusToView);
    Lang(Pie_ScanRunningNotice) = Lang(Pie_Status_Scan) + KCrLf + Lang(Pie_StatusToAbort);
    Lang(Pie_ScanAbortedNotice) = Lang(Pie_Status_Abort) + KCrLf + Lang(Pie_StatusToView);
}

// Leaves one blank in front whatever the table held: "%s pairs" and " %s pairs" both end as " %s
// pairs".
void NormaliseBasketEntries() { Lang(fmtStats_Pairs) = L" " + TrimText(Lang(fmtStats_Pairs)); }

// The inserts go where the template has its "%s", and their own "%s" stay for the question.
void ComposeQuestions() {
    const std::wstring hidden = L"\r\n\r\n  %s\r\n\r\n %s\r\n\r\n";
    // For a template with one "%s" the result holds the insert's two, which are filled when the
    // question is asked; their number and order must match the arguments given there. The result
    // goes to another entry, so the template is still whole for the next run.
    Lang(qstDeleteHidden) = FormatLang(Lang(qstDeleteHiddenTmp), {hidden});
    Lang(qstCopyError) = FormatLang(L" " + Lang(qstCopyErrorTmp), {L" \r\n  %s\r\n\r\n    %s\r\n\r\n "});
    // Two inserts with two "%s" each: a template with two places gives a question with four.
    Lang(qstFileAboutOverwrite) =
        FormatLang(L" " + Lang(qstFileAboutOverwriteTmp), {L"\r\n   %s\r\n %s\r\n\r\n", L"\r\n   %s ?\r\n %s"});
    Lang(qstOverwriteHidden) = FormatLang(Lang(qstOverwriteHiddenTmp), {hidden});
    Lang(qstCreateDir) = FormatLang(Lang(qstCreateDirTmp), {L"\r\n%s\r\n"});
    Lang(qstCreateDirError) = FormatLang(Lang(qstCreateDirErrorTmp), {L"\r\n%s\r\n", L"\r\n%s\r\n"});
}

// Word pieces that texts are glued from: trimmed first, so that a second run adds nothing.
void NormaliseWordEntries() {
    // One blank at the end, so the next piece can follow directly: "Files" becomes "Files ".
    for (TLang id : {c_str_RPT_IncludeFiles, c_str_RPT_FLeft, c_str_RPT_Equal, c_str_RPT_FRight, c_str_RPT_Single,
                     c_str_RPT_Duplicate, s_str_RPT_CmpDate, s_str_RPT_CmpTime, s_str_RPT_Files, s_str_RPT_PaneL,
                     s_str_RPT_PaneR, s_str_RPT_Equals, s_str_RPT_UseFilter, s_str_RPT_FSort, s_str_RPT_SortName,
                     s_str_RPT_SortExt, s_str_RPT_SortSize, s_str_RPT_SortDate, s_str_RPT_SortAsc, s_str_RPT_SortDesc,
                     Info_Path, Info_ScanDirs, Info_ScanFiles, Info_VoidDirs, Info_NotEmpty, Info_UniqueDirs,
                     Info_CompareTime, s_errOnDrive, s_errFileCopy, s_errFileDelete, s_strFileIs, s_strFilespec,
                     s_fnc_Hour, s_fnc_Minute, s_fnc_Second, s_fnc_Millisecond})
        Lang(id) = TrimText(Lang(id)) + L" ";
    // These need a blank on both sides: "bytes" becomes " bytes ".
    for (TLang id : {s_strBytes, s_fnc_Hours, s_fnc_Minutes, s_fnc_Seconds, s_fnc_Milliseconds})
        Lang(id) = L" " + TrimText(Lang(id)) + L" ";
    // The version word follows a name after a comma; a comma already there (a run before this
    // one, or the translator's) is not doubled.
    std::wstring version = TrimText(Lang(v114_strVersion));
    if (!version.empty() && version.front() == L',') version = TrimText(version.substr(1));
    // "version" becomes ", version "; on the next run that is trimmed to ", version", loses its
    // comma and gets the same form again.
    Lang(v114_strVersion) = L", " + version + L" ";
}

// The windows that take fixed texts from the table, the main and options windows apart; one made
// later takes them as it is made.
void LoadDialogTexts() {
    // Made() is asked of the holder before the arrow is used, so a language change touches
    // existing windows only. A new dialog with fixed texts needs its own line in this list.
    if (form_Report.Made()) form_Report->LoadTexts();
    if (form_ChangeAttr.Made()) form_ChangeAttr->LoadTexts();
    if (form_Sync.Made()) form_Sync->LoadTexts();
    if (form_FileFilter.Made()) form_FileFilter->LoadTexts();
    if (form_SyncPreview.Made()) form_SyncPreview->LoadTexts();
    if (form_RemoveEmpty.Made()) form_RemoveEmpty->LoadTexts();
    if (form_CopyTo.Made()) form_CopyTo->LoadTexts();
    if (form_ToolCustom.Made()) form_ToolCustom->LoadTexts();
    if (form_OrganizeFavorites.Made()) form_OrganizeFavorites->LoadTexts();
    if (form_OperationProgress.Made()) form_OperationProgress->LoadTexts();
    if (form_EditPair.Made()) form_EditPair->LoadTexts();
    if (form_OperationInfo.Made()) form_OperationInfo->LoadTexts();
    if (form_Information.Made()) form_Information->LoadTexts();
    if (form_AddOpenWith.Made()) form_AddOpenWith->LoadTexts();
    if (form_LogViewer.Made()) form_LogViewer->LoadTexts();
    if (form_FilterTree.Made()) form_FilterTree->LoadTexts();
    if (form_SaveFilter.Made()) form_SaveFilter->LoadTexts();
    if (form_NewTitle.Made()) form_NewTitle->LoadTexts();
    if (form_SetFolder.Made()) form_SetFolder->LoadTexts();
    if (form_SaveGroup.Made()) form_SaveGroup->LoadTexts();
    if (form_AskForAction.Made()) form_AskForAction->LoadTexts();
    if (form_ConfirmSimple.Made()) form_ConfirmSimple->LoadTexts();
    if (form_ComparedPairs.Made()) form_ComparedPairs->LoadTexts();
    if (form_About.Made()) form_About->LoadTexts();
    if (form_Variables.Made()) form_Variables->LoadTexts();
    if (form_FilterPreview.Made()) form_FilterPreview->LoadTexts();
}

}  // namespace

void ApplyLanguage() {
    // Runs before anything here reads the table, so what it changes in the entries reaches the
    // composed texts and the windows alike.
    ReplaceLanguageIntFormats();
    // May be null; then the window steps are skipped while the entries are still composed.
    Tform_Main* main = form_Main;
    // The main window: menus, menu bar, actions, panels.
    if (main) main->LoadTexts();
    // Replaces whatever the table held for this caption, so it cannot differ from the action's
    // text.
    Lang(FavoritesCaption) = Lang(act_Favorites);
    // The disk-usage frame, then the visibility filter's lists in their new words.
    if (main && main->frmPie) main->frmPie->LoadTexts();
    // Has to come before the notice is shown again below, which would otherwise appear with the
    // old words.
    ComposePieNotices();
    if (main) {
        if (main->frmPie) {
            // A notice on display is set again with its own value, which makes the frame fetch the
            // newly composed text.
            if (main->frmPie->Notice()) main->frmPie->ShowNotice(main->frmPie->Notice());
            main->frmPie->ArrangeControls();
        }
        main->BuildVisibilityFilterLists();
        // Needs the lists built just before. Bit 0x20 of the rules is the content comparison and
        // chooses which filter set the menus show.
        main->FillVisibilityFilterMenus((ComparisonRules & 0x20) != 0);
    }
    // Groups and navigator.
    if (main) {
        main->pnlGroups.SetCaption(L" " + Lang(PairGroupCaption));
        main->pnlSG2Caption.SetCaption(Lang(CapNavigator));
    }
    NormaliseBasketEntries();
    ComposeQuestions();
    if (form_Options) {
        form_Options->FillSheetList();
        form_Options->LoadTexts();
    }
    // Must precede the dialogs' LoadTexts, so that they read the word pieces with their blanks
    // already in place.
    NormaliseWordEntries();
    LoadDialogTexts();
    // Layouts that follow the captions' widths.
    if (main) {
        main->SetViewButtonCaptions();
        // Each model may still be null before the toolbars are set up. Rebuilding asks for the
        // captions again.
        for (TTool* tool : {ToolTrees.get(), ToolTable.get(), ToolBasket.get()})
            if (tool) tool->RebuildButtons();
        main->LayoutCompareTable();
    }
}
