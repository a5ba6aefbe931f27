// The main window's folder commands: the removal of empty folders (its settings, then the
// progress window that runs it) and the change of attributes and times of the table's selected
// files (the dialog, then the attribute job with its progress window and its questions).
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_ChangeAttr.h"
#include "dialogs/ZANT_form_ConfirmCopy.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_RemoveEmpty.h"
#include "dialogs/ZANT_form_RemoveEmpty_Progress.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_AllThreads_ChangeAttr.h"
#include "engine/ZANT_unit_DoRun.h"

// ---------------------------------------------------------------- remove empty folders

void Tform_Main::actRemoveEmptyExecute() {
    if (!form_RemoveEmpty || !form_RemoveEmpty_Progress || !RemoveEmpty) return;
    form_RemoveEmpty->History = &RemoveEmptyHistory;
    form_RemoveEmpty->HistoryCount = HistoryCount;
    form_RemoveEmpty->Setup(*RemoveEmpty);
    if (form_RemoveEmpty->ShowModal() != mrOk) return;
    form_RemoveEmpty_Progress->Settings = RemoveEmpty.get();
    form_RemoveEmpty_Progress->ShowModal();
    UpdateActions();
}

// ---------------------------------------------------------------- change attributes

void Tform_Main::PrepareChangeAttrDialog() {
    TScanData& store = *DoRun->ScanData;
    store.CalcStats(true);
    const TDirPairItem* first = ScanSet->PairCount() > 0 ? ScanSet->GetPair(0) : nullptr;
    form_ChangeAttr->Target = ChangeAttrSet.get();
    form_ChangeAttr->Setup(PairSidesMatch(), ScanSet->PairCount(), store.LeftStats, store.RightStats,
                           first ? first->LeftFull : std::wstring(), first ? first->RightFull : std::wstring());
}

void Tform_Main::actChangeAttributesExecute() {
    // Alt+T comes here too: it may not act while the command could not be chosen.
    UpdateActions();
    if (!form_ChangeAttr || !actChangeAttributes->Enabled() || StoreBusy()) return;
    PrepareChangeAttrDialog();
    const int result = form_ChangeAttr->ShowModal();
    RecheckPending = 0;
    if (result != mrOk) return;
    DoRun->ScanData->ClearPlanTotals();
    // The progress window shows its one panel, sized by the files to change, from this count.
    DoRun->ScanData->PlanTotals.DeleteLeftCount = static_cast<int32_t>(ChangeAttrSet->FileCount);
    const bool started = DoRun->StartChangeAttr(Handle(), form_OperationProgress->Handle(), *ChangeAttrSet,
                                                (ConfirmationsContainer & 0x40) != 0);
    if (!started) {
        ShowJobRefused();
        return;
    }
    ChangeAttrEnded = false;
    ShowJobProgress(pkChangeAttr, DoRun->ChangeAttrSlot, ChangeAttrEnded,
                    [this] { WMChangeAttr(CHANGEATTR_FINISHED, 0); });
    AfterChangeAttr();
}

LRESULT Tform_Main::WMChangeAttr(WPARAM wp, LPARAM lp) {
    switch (wp) {
        case CHANGEATTR_QUESTION:
            return AskWorkerQuestion(lp != 0);
        case CHANGEATTR_FINISHED:
            ChangeAttrEnded = true;
            form_OperationProgress->MayClose = true;
            form_OperationProgress->Close();
            return 0;
        default:
            return 0;
    }
}

void Tform_Main::AfterChangeAttr() {
    RestoreRunTitle();
    DoRun->ChangeAttrFinished();
    ApplyPendingRules();
    SoundPending = true;
    UpdateActions();
    CompareAgainAfterRun(0x08, 0x08);
    // In the background the sound is what tells the user that the change is over.
    if (!IsApplicationActive()) PlayDoneSound();
}
