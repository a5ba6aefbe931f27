// The main window's filter commands: the table's file filter (its editor, then the table filtered
// and drawn again) and the folder exclude patterns of the next comparison (their editor and the
// viewer of the patterns the current result used).
#include "app/ZANT_form_Main.h"

#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_FileFilter.h"
#include "dialogs/ZANT_form_FolderFilters.h"
#include "dialogs/ZANT_form_ViewDirMask.h"
#include "engine/ZANT_unit_DoRun.h"

void Tform_Main::WireFilters() {
    for (TBKMSpeedBtn* b : {&spbAdvFilterL, &spbAdvFilterR}) b->OnClick = [this] { actApplyFilter->Execute(); };
    for (TLabel* l : {&lblComparePathL, &lblComparePathR}) l->OnDblClick = [this] { actApplyFilter->Execute(); };
    for (TBKMSpeedBtn* b : {&spbDirMaskL, &spbDirMaskR}) b->OnClick = [this] { actViewDirPatterns->Execute(); };
}

// ---------------------------------------------------------------- the table's file filter

void Tform_Main::actApplyFilterExecute() {
    if (!form_FileFilter || !TableFileFilter) return;
    form_FileFilter->HistoryCount = HistoryCount;
    form_FileFilter->Setup(TableFileFilter.get());
    const int result = form_FileFilter->ShowModal();
    RecheckPending = 0;
    // A job may have started meanwhile: the store is not filtered under it.
    if (result != mrOk || StoreBusy()) return;
    ApplyFileFilter();
    if (DoRun && DoRun->ScanData) {
        BuildCompareView(*DoRun->ScanData);
        FillCompareTable();
    }
    SyncNavigatorRow();
    UpdateActions();
}

// ---------------------------------------------------------------- folder exclude patterns

void Tform_Main::EditDirPatterns(const std::wstring& proposed) {
    if (!form_FolderFilters) return;
    form_FolderFilters->ViewShortCutText = ShortCutToText(actViewDirPatterns->ShortCut());
    form_FolderFilters->Setup(&DirPatternList, proposed);
    form_FolderFilters->ShowModal();
    RecheckPending = 0;
    UpdateActions();
}

void Tform_Main::actSetDirPatternsExecute() { EditDirPatterns(L""); }

void Tform_Main::actAddDirPatternExecute() { EditDirPatterns(actAddDirPattern->Hint()); }

void Tform_Main::actViewDirPatternsExecute() {
    if (!form_ViewDirPatterns) return;
    form_ViewDirPatterns->SetShortCutText = ShortCutToText(actSetDirPatterns->ShortCut());
    form_ViewDirPatterns->Setup(DirPatternList, ScanSet ? ScanSet->ExcludePatterns : std::vector<std::wstring>{});
    const int result = form_ViewDirPatterns->ShowModal();
    RecheckPending = 0;
    if (result == mrYes) actSetDirPatternsExecute();
}
