// The synchronisation plan: built when the Synchronize dialog is confirmed, from the settings
// words the dialog has just stored, and the two dialogs bound to the window's state.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_FilterPreview.h"
#include "dialogs/ZANT_form_PairsList.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_form_SyncPreview.h"

DWORD Tform_Main::PrepareSyncList() {
    if (!DoRun || !DoRun->ScanData) return ERROR_INVALID_HANDLE;
    // The plan is written into the store; a job that reads it must not see it change.
    if (StoreBusy()) return ERROR_BUSY;
    return BuildSyncPlan(*DoRun->ScanData, SyncFormContainer, CustomSyncContainer);
}

void Tform_Main::BindSyncDialog(Tform_Sync& sync) {
    sync.SyncForm = &SyncFormContainer;
    sync.CustomSync = &CustomSyncContainer;
    sync.RemoveEmptySettings = RemoveEmpty.get();
    sync.ScanSet = ScanSet.get();
    sync.DirPatterns = &DirPatternList;
    sync.PrepareSyncList = [this] { return PrepareSyncList(); };
    // A dialog over the window is no activation to re-check for.
    sync.OnClosed = [this] { RecheckPending = 0; };
}

void Tform_Main::BindSyncPreview(Tform_SyncPreview& preview) {
    preview.ScanSet = ScanSet.get();
    preview.FileFilter = TableFileFilter.get();
    preview.ComparisonRules = &ComparisonRules;
    preview.VisibilityFilterText = [this] {
        const int i = cmbVisibilityFilter.ItemIndex();
        const auto& items = cmbVisibilityFilter.Items();
        return i >= 0 && static_cast<size_t>(i) < items.size() ? items[static_cast<size_t>(i)] : std::wstring();
    };
    preview.HasDirPatterns = [] { return ScanSet && !ScanSet->ExcludePatterns.empty(); };
    preview.ViewDirPatterns = [this] {
        if (actViewDirPatterns) actViewDirPatterns->Execute();
    };
    preview.ShowFilterPreview = [] {
        if (!form_FilterPreview) return;
        form_FilterPreview->Filter = TableFileFilter.get();
        form_FilterPreview->ShowModal();
    };
    preview.MainGridOptions = [this] { return SG1 ? SG1->Options() : TGridOptions{0}; };
    // Laid out as the table is now: its shown columns in their order, with its header texts.
    preview.Columns = [this] {
        std::vector<int32_t> kinds;
        for (int32_t col = 0; col < ColumnCount; ++col) kinds.push_back(ColumnKindOf(col));
        return kinds;
    };
    preview.MainCellText = [this](int col, int row) { return GetCellText(col, row); };
    preview.ShowPairsList = ShowComparedPairsList;
}
