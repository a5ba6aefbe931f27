// The operation road of the main window: synchronise, Copy To and delete, from the command to the
// run controller, the progress window and the worker's questions, then the summary, the refreshed
// trees and a fresh comparison. Also the check that the compared folders still exist, and the
// refresh scan that compares them again.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_AskAction.h"
#include "dialogs/ZANT_form_ConfirmCopy.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_CopyTo.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_RemoveEmpty_Progress.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"

namespace {

TScanData& Store() { return *DoRun->ScanData; }

std::wstring Thousands(uint64_t value) { return FormatInt64Thousands(static_cast<int64_t>(value)); }

// The first selected row with a file on the side; 0 when there is none.
int32_t FirstSelectedFileRow(const TScanData& store, bool left) {
    for (int32_t row = 1; row <= store.RowCount(); ++row)
        if (store.GetRowSelected(row) && store.RowHasFile(row, left)) return row;
    return 0;
}

// The first selected row with a file on either side; 0 when there is none.
int32_t FirstSelectedRow(const TScanData& store) {
    for (int32_t row = 1; row <= store.RowCount(); ++row)
        if (store.GetRowSelected(row) && (store.RowHasFile(row, true) || store.RowHasFile(row, false))) return row;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- synchronise

void Tform_Main::actSynchronizeExecute() {
    if (CheckComparedDirs()) SynchronizeFiles();
}

void Tform_Main::PrepareSyncDialog() {
    TScanData& store = Store();
    store.CalcStats(true);
    const TDirPairItem* first = ScanSet->PairCount() > 0 ? ScanSet->GetPair(0) : nullptr;
    form_Sync->Setup(1, ScanSet->PairCount(), first ? first->LeftFull : std::wstring(),
                     first ? first->RightFull : std::wstring(), store.LeftStats, store.RightStats);
}

void Tform_Main::SynchronizeFiles() {
    if (!form_Sync || StoreBusy()) return;
    PrepareSyncDialog();
    // The dialog's OK has built the plan and shown the preview when asked.
    const int result = form_Sync->ShowModal();
    RecheckPending = 0;
    if (result != mrOk) return;
    const bool started = DoRun->StartSync(Handle(), form_OperationProgress->Handle(), ofSyncPlan | ofKeepStructure,
                                          (SyncFormContainer & 0x01) ? omAsk : omOverwrite,
                                          (GeneralCheckContainer & 0x80) != 0, (SyncFormContainer & (0x08 | 0x10)) != 0,
                                          (SyncFormContainer & 0x40) != 0);
    RunOperationWindow(started, pkSync);
}

// ---------------------------------------------------------------- Copy To

bool Tform_Main::PairSidesMatch() const {
    for (int32_t i = 0; i < ScanSet->PairCount(); ++i) {
        const TDirPairItem* p = ScanSet->GetPair(i);
        if (UpperCopy(p->LeftFull) != UpperCopy(p->RightFull)) return false;
    }
    return true;
}

void Tform_Main::PrepareCopyToDialog() {
    TScanData& store = Store();
    store.CalcStats(true);
    const TDirPairItem* first = ScanSet->PairCount() > 0 ? ScanSet->GetPair(0) : nullptr;
    std::vector<std::wstring> roots;
    for (int32_t i = 0; i < ScanSet->PairCount(); ++i) {
        roots.push_back(ScanSet->GetPair(i)->LeftFull);
        roots.push_back(ScanSet->GetPair(i)->RightFull);
    }
    form_CopyTo->History = &CopyToHistory;
    form_CopyTo->HistoryCount = HistoryCount;
    form_CopyTo->Setup(PairSidesMatch(), ScanSet->PairCount(), store.LeftStats, store.RightStats,
                       first ? first->LeftFull : std::wstring(), first ? first->RightFull : std::wstring(), roots);
}

void Tform_Main::actCopyToExecute() {
    if (!form_CopyTo || StoreBusy()) return;
    PrepareCopyToDialog();
    const int result = form_CopyTo->ShowModal();
    RecheckPending = 0;
    if (result != mrOk) return;
    const uint32_t flags = form_CopyTo->CopyFlags;
    CopyToHistory.clear();
    for (const std::wstring& item : form_CopyTo->lbxCopyHistory.Items()) CopyToHistory.push_back(TrimText(item));
    TScanData& store = Store();
    store.ClearPlanTotals();
    if (flags & ofCopyLeft) {
        store.PlanTotals.CopyFromLeftCount = store.LeftStats.SelectedCount;
        store.PlanTotals.CopyFromLeftBytes = store.LeftStats.SelectedBytes;
    }
    if (flags & ofCopyRight) {
        store.PlanTotals.CopyFromRightCount = store.RightStats.SelectedCount;
        store.PlanTotals.CopyFromRightBytes = store.RightStats.SelectedBytes;
    }
    const bool started = DoRun->StartCopyTo(Handle(), form_OperationProgress->Handle(), form_CopyTo->Destination,
                                            (GeneralCheckContainer & 0x80) != 0, flags, form_CopyTo->OverwriteMode);
    RunOperationWindow(started, pkCopyTo);
}

// ---------------------------------------------------------------- delete

void Tform_Main::actDeleteExecute() { DeleteSelectedFiles(); }

void Tform_Main::DeleteSelectedFiles() {
    // The Delete key comes here too: it may not act while the command could not be chosen.
    UpdateActions();
    if (!actDelete->Enabled() || StoreBusy()) return;
    int32_t side = 0, count = 0;
    if (!ConfirmDeleteFiles(side, count)) return;
    // A comparison started while the question was open (the re-check on activation) is filling
    // the store: its rows are not the ones the user was asked about.
    if (StoreBusy()) {
        ShowJobRefused();
        return;
    }
    // Without its plan the run would delete nothing and call that a success.
    if (!MarkForDelete(side)) return;
    RunDelete();
}

bool Tform_Main::ConfirmDeleteFiles(int32_t& side, int32_t& count) {
    side = 0;
    count = 0;
    if (!CheckComparedDirs()) return false;
    TScanData& store = Store();
    store.CalcStats(true);
    const int32_t l = store.LeftStats.SelectedCount, r = store.RightStats.SelectedCount;
    if (l + r == 0) return false;
    const bool samePlace = ScanSet->PairCount() > 0 && PairSidesMatch();
    if ((l > 0) != (r > 0) || samePlace) {
        side = l > 0 ? 1 : 2;
        count = side == 1 ? l : r;
        TLang many = samePlace ? TLang::confirmDelete : side == 1 ? TLang::confirmDeleteLeft : TLang::confirmDeleteRight;
        TLang single = samePlace   ? TLang::confirmDeleteSingle
                       : side == 1 ? TLang::confirmDeleteLeftSingle
                                   : TLang::confirmDeleteRightSingle;
        std::wstring question;
        if (l > 1 || r > 1) {
            question = FormatLang(Lang(many), {Thousands(static_cast<uint32_t>(count))});
        } else {
            const int32_t row = FirstSelectedRow(store);
            const bool left = store.RowHasFile(row, true);
            question = FormatLang(Lang(single), {DisplayCase(store.GetRowFileName(row, left))});
        }
        form_ConfirmSimple->Setup(cfOk | cfCancel, ciQuestion, Lang(TLang::qstDelete), question, -1);
        return form_ConfirmSimple->ShowModal() == mrOk;
    }
    // Both sides or neither: which side?
    Tform_AskForAction& ask = *form_AskForAction;
    ask.Action = aaDelete;
    ask.SingleFlags = 0;
    const TDirPairItem* onlyPair = ScanSet->PairCount() == 1 ? ScanSet->GetPair(0) : nullptr;
    struct TSide {
        bool Left;
        int32_t Selected;
        const TCmpStats& Stats;
        std::wstring& Path;
        std::wstring& Name;
        std::wstring& Description;
        uint32_t Flag;
        TLang NoPair;
    };
    const TSide sides[] = {
        {true, l, store.LeftStats, ask.LeftPath, ask.LeftName, ask.LeftDescription, asLeftSingle, TLang::cmpLeftDir},
        {false, r, store.RightStats, ask.RightPath, ask.RightName, ask.RightDescription, asRightSingle,
         TLang::cmpRightDir},
    };
    for (const TSide& s : sides) {
        s.Description.clear();
        const int32_t row = s.Selected == 1 ? FirstSelectedFileRow(store, s.Left) : 0;
        if (row > 0) {
            const TDirPairItem* pair = ScanSet->GetPair(store.GetRowPairIndex(row));
            const std::wstring root = pair ? (s.Left ? pair->LeftFull : pair->RightFull) : std::wstring();
            s.Path = root + store.GetRowRelPath(row);
            s.Name = DisplayCase(store.GetRowFileName(row, s.Left));
            s.Description = Thousands(store.GetRowFileSize(row, s.Left)) + Lang(TLang::s_strBytes) +
                            FileTimeToText(store.GetRowFileTime(row, s.Left));
            ask.SingleFlags |= s.Flag;
        } else {
            s.Path = onlyPair ? (s.Left ? onlyPair->LeftFull : onlyPair->RightFull) : Lang(s.NoPair);
            s.Name = FormatLang(Lang(TLang::StatusSG_filesb),
                                {Thousands(s.Stats.SelectedBytes), Thousands(static_cast<uint32_t>(s.Selected))});
        }
    }
    switch (ask.ShowModal()) {
        case mrYes: side = 1; count = l; return true;
        case mrNo: side = 2; count = r; return true;
        case mrDeleteBoth: side = 3; count = l + r; return true;
        default: return false;
    }
}

bool Tform_Main::MarkForDelete(int32_t side) {
    const DWORD code = Store().BuildDeleteList(side == 1 || side == 3, side == 2 || side == 3);
    if (code == 0) return true;
    std::wstring text;
    ShowErrorBox(code, Lang(TLang::qstDelete), text, L"");
    return false;
}

void Tform_Main::RunDelete() {
    const bool started = DoRun->StartDelete(Handle(), form_OperationProgress->Handle());
    RunOperationWindow(started, pkDelete);
}

// ---------------------------------------------------------------- the run

void Tform_Main::RunOperationWindow(bool started, int32_t progressKind) {
    if (!started) {
        // Nothing will end this run, so no progress window opens; a removal queued for it goes too.
        if (RemoveEmpty) RemoveEmpty->HasQueued = 0;
        ShowJobRefused();
        return;
    }
    OperationEnded = false;
    OperationFailed = false;
    ShowJobProgress(progressKind, DoRun->OperationSlot, OperationEnded,
                    [this] { WMOperation(OPERATION_FINISHED, DoRun->OperationKind); });
    AfterOperation(DoRun->OperationKind == okDelete);
}

void Tform_Main::ShowJobProgress(int32_t progressKind, const TJobSlot& slot, const bool& ended,
                                 const std::function<void()>& handEnd) {
    form_OperationProgress->Prepare(progressKind);
    // A busy check meanwhile (the idle action update) may have emptied the slot of a lost end.
    ProgressWatch.OnTimer = [&slot, &ended, handEnd] {
        if (!ended && (!slot.Set() || slot.EndLost())) handEnd();
    };
    ProgressWatch.SetInterval(500);
    ProgressWatch.SetEnabled(true);
    // A job that ended before the window could open has already been handed on.
    if (!ended) form_OperationProgress->ShowModal();
    ProgressWatch.SetEnabled(false);
}

void Tform_Main::ShowJobRefused() {
    ShowMessageBox(Handle(),
                   L"The operation could not be started: another job still works on the comparison. "
                   L"Please wait until it has ended and try again.",
                   ApplicationTitle, MB_OK | MB_ICONWARNING);
    UpdateActions();
}

LRESULT Tform_Main::AskWorkerQuestion(bool forDelete) {
    const TCopySafeProgress& p = DoRun->CopyProgress;
    Tform_ConfirmCopy& q = *form_ConfirmCopy;
    q.QuestionKind = p.QuestionMode;
    q.ErrorCode = p.QuestionError;
    q.SetCaption(p.QuestionCaption);
    q.TargetFile = p.QuestionText1;
    q.SourceFile = p.QuestionText2;
    q.TargetDetails = p.QuestionText3;
    q.SourceDetails = p.QuestionText4;
    q.ForDelete = forDelete;
    return q.ShowModal();
}

LRESULT Tform_Main::WMOperation(WPARAM wp, LPARAM lp) {
    switch (wp) {
        case OPERATION_ABORTED:
            if (!form_OperationProgress->UserAborted) {
                form_ConfirmSimple->Setup(cfOk, ciWarning, Lang(TLang::qstUsrAbortCap_Copy), Lang(TLang::qstUser_abort),
                                          -1);
                form_ConfirmSimple->ShowModal();
            }
            return 0;
        case OPERATION_FINISHED:
            OperationEnded = true;
            OperationFailed = (lp & OPERATION_RUN_FAILED) != 0;
            form_OperationProgress->MayClose = true;
            form_OperationProgress->Close();
            return 0;
        case OPERATION_QUESTION:
            return AskWorkerQuestion(lp != 0);
        default:
            return 0;
    }
}

void Tform_Main::ShowProgramTitle(const std::wstring& text) {
    // The caption is the taskbar's text.
    if (CaptionBeforeRun.empty()) CaptionBeforeRun = Caption();
    SetWindowTextW(ApplicationHandle(), text.c_str());
    SetCaption(text);
}

void Tform_Main::RestoreRunTitle() {
    SetWindowTextW(ApplicationHandle(), ApplicationTitle);
    if (CaptionBeforeRun.empty()) return;
    SetCaption(CaptionBeforeRun);
    CaptionBeforeRun.clear();
}

void Tform_Main::CompareAgainAfterRun(int32_t activeBit, int32_t backgroundBit) {
    if (IsApplicationActive()) {
        if (RecompareCheckContainer & activeBit) RefreshCompare();
        return;
    }
    // In the background: compare now only when re-activation will not do it.
    if (!StoreBusy() && (RecompareCheckContainer & backgroundBit) && !(RecompareCheckContainer & 0x02)) RefreshCompare();
}

void Tform_Main::AfterOperation(bool deleteRun) {
    RestoreRunTitle();
    DoRun->OperationFinished();
    ApplyPendingRules();
    if (RemoveEmpty && RemoveEmpty->HasQueued && form_RemoveEmpty_Progress) {
        form_RemoveEmpty_Progress->Settings = RemoveEmpty.get();
        form_RemoveEmpty_Progress->ShowModal();
    }
    DoRun->CollectLogs();
    // The logs are known now, so the box can name them.
    if (OperationFailed) ShowRunFailure();
    SoundPending = true;
    PlayDoneSound();
    if ((ConfirmationsContainer & 0x100) && form_OperationInfo) form_OperationInfo->ShowModal();
    for (TBKMTree* t : {TreeViewL, TreeViewR})
        if (t) t->RefreshAll();
    UpdateActions();
    CompareAgainAfterRun(deleteRun ? 0x08 : 0x04, 0x04);
    // In the background the sound is what tells the user that the run is over.
    if (!IsApplicationActive()) {
        SoundPending = true;
        PlayDoneSound();
    }
}

void Tform_Main::ShowRunFailure() {
    std::wstring text = Lang(TLang::s_RunBrokeOff);
    std::vector<std::wstring> logs;
    // The run's own log of errors says what broke; without it the full log does.
    if (DoRun->ErrorLogWritten) logs.push_back(DoRun->ErrorLogPath);
    else if (DoRun->FullLogWritten) logs.push_back(DoRun->FullLogPath);
    const std::wstring program = CrashLogPath();
    if (!program.empty() && PathExists(program)) logs.push_back(program);
    if (!logs.empty()) text += L"\r\n\r\n" + Lang(TLang::s_WrittenInLog);
    for (const std::wstring& log : logs) text += L"\r\n" + log;
    ShowMessageBox(Handle(), text, Lang(TLang::s_RunBrokeOffCaption), MB_OK | MB_ICONERROR);
}

// ---------------------------------------------------------------- compared folders

bool Tform_Main::CheckComparedDirs() {
    if (Store().lstDir.Count() == 0) return true;
    for (int32_t i = 0; i < ScanSet->PairCount(); ++i) {
        const TDirPairItem* p = ScanSet->GetPair(i);
        for (const std::wstring* root : {&p->LeftFull, &p->RightFull}) {
            if (FolderExists(*root)) continue;
            DWORD code = GetLastError();
            if (code == 0) code = ERROR_PATH_NOT_FOUND;
            std::wstring systemText;
            ShowErrorBox(code, Lang(TLang::s_err_cap_RereadDir), systemText,
                         Lang(TLang::s_err_RereadDir) + L"\r\n" + *root + L"\r\n");
            // The store is dropped only when no job reads it; a running job keeps it to its end.
            if (!StoreBusy()) {
                Store().ClearView();
                ClearComparison();
                SG2->SetFixedRows(0);
                SG2->SetRowCount(2);
                FillCompareTable();
            }
            return false;
        }
    }
    return true;
}

void Tform_Main::RefreshCompare() {
    // A refresh replaces the store: never while a job reads or writes it.
    if (StoreBusy() || ScanSet->PairCount() == 0 || !CheckComparedDirs()) return;
    if (SG1) Store().RememberRow(SG1->Row() - 1);
    ScanSet->CompareContent = actContentComparison->Checked() ? 1 : 0;
    if (!DoRun->StartScan(*ScanSet, Handle(), ScanModeRefresh)) return;
    UpdateActions();
}
