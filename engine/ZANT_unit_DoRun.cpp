/*
 * Runs the background jobs (scan, content compare, file operation, attribute change, removal of
 * empty folders, disk-usage scan, report) and decides which may run side by side. A start method
 * settles lost ends, refuses if a conflicting job holds its slot, then builds a control and a
 * state, hands the worker to a watcher thread, fills the slot and resumes the watcher. The
 * matching finish method frees the slot and lowers its busy flag, if it has one, which lets the
 * next start through. Most jobs work on the one ScanData store, which is why they exclude each
 * other.
 */
#include "engine/ZANT_unit_DoRun.h"

#include "core/ZANT_unit_ErrorLog.h"

TDoRun* DoRun = nullptr;

TDoRun::TDoRun() : ScanData(std::make_unique<TScanData>()), PieTables(std::make_unique<TPieTables>()) {
    PieTables->CreateTables();
}

// The workers are given plain pointers and references to ScanData, PieTables and the progress
// members, so these must not be destroyed while a worker still runs. StopAll waits for a limited
// time; only when it names stuck jobs does the second round wait again on the slots that still
// hold a state.
TDoRun::~TDoRun() {
    if (StopAll().empty()) return;
    for (TJobSlot* slot : {&ScanSlot, &ContentSlot, &OperationSlot, &ChangeAttrSlot, &RemoveSlot, &PieSlot, &ReportSlot})
        if (const std::shared_ptr<TJobState> state = slot->State) WaitPumping(state->EndedEvent());
}

TLangTexts TDoRun::WorkerTexts() {
    return TLangTexts{TLang::Noty_CheckNotification,    TLang::Noty_UpdateDirectories, TLang::Noty_ApplyUpdates,
                      TLang::Noty_Init,                 TLang::Noty_RunCheckNotification,
                      TLang::Noty_CheckingCompleted,    TLang::Noty_RunUpdateDirs,   TLang::Noty_UpdateDirsCompleted,
                      TLang::Noty_RunApplyUpdates,      TLang::Noty_ApplyUpdatesCompleted,
                      TLang::Noty_RunInit,              TLang::Noty_InitCompleted,   TLang::s_sts_StartCntCmp,
                      TLang::s_sts_CntCmpCouple};
}

// GetLocaleInfoW returns the length including the terminator, and 0 on failure. The comma is
// therefore used only for a failed call: a locale with an empty separator returns 1 and yields an
// empty string.
std::wstring TDoRun::ThousandSeparator() {
    wchar_t sep[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, 8) <= 0) return L",";
    return sep;
}

// Callers set the busy flag and fill the slot before this call, because the job may run, and even
// end, as soon as Resume succeeds. If Resume fails, the watcher is still owned here: it is deleted
// with the worker moved into it, and slot and flag are rolled back so that a later start is not
// refused.
bool TDoRun::Launch(TJobSlot& slot, bool& busy, TWatcherThread* watcher) {
    if (watcher->Resume()) return true;
    delete watcher;
    slot.Clear();
    busy = false;
    return false;
}

bool TDoRun::StartScan(const TScanSet& set, HWND mainWnd, int scanMode) {
    TakeLostEnds();
    // Two jobs on one store would race: a content job also occupies it.
    if (ScanSlot.Set() || ContentSlot.Set() || OperationBusy || ChangeAttrBusy || ReportSlot.Set()) return false;
    ScanBusy = true;
    // Any value other than ScanModeCompare counts as a refresh, so the mode and the window message
    // chosen from it stay in step.
    const int mode = scanMode == ScanModeCompare ? ScanModeCompare : ScanModeRefresh;
    const UINT msg = mode == ScanModeCompare ? WM_ZANT_SCAN : WM_ZANT_REFRESH;
    auto control = std::make_shared<TJobControl>();
    auto state = std::make_shared<TJobState>();
    // The scan gets the address of the owning pointer, not the store, because it replaces the
    // store. Other workers get ScanData.get(), which would dangle after such a replacement; the
    // refusal above keeps them apart.
    auto worker = std::make_unique<TScanDirThread>(mode, mainWnd, msg, set, &ScanData, &ScanSafeProgress,
                                                   WorkerTexts(), ThousandSeparator(), control, state, *FileSystem);
    auto* watcher = new TWatcherThread(std::move(worker), state, mainWnd, msg, SCAN_FINISHED, mode,
                                       L"TScanDirThread");
    ScanSlot = {control, state};
    return Launch(ScanSlot, ScanBusy, watcher);
}

bool TDoRun::StartContent(HWND mainWnd) {
    TakeLostEnds();
    if (ContentSlot.Set() || ScanSlot.Set() || OperationBusy || ChangeAttrBusy || ReportSlot.Set()) return false;
    // A content job has no flag of its own but raises ScanBusy, so the finish methods of both jobs
    // must look at the other slot before lowering it.
    ScanBusy = true;
    auto control = std::make_shared<TJobControl>();
    auto state = std::make_shared<TJobState>();
    // The content job reuses the existing store, so an abort mark left by an earlier run has to be
    // cleared before the worker starts.
    ScanData->Aborted = 0;
    auto worker = std::make_unique<TContentThread>(ScanData.get(), mainWnd, &ContentSafeProgress, WorkerTexts(),
                                                   ThousandSeparator(), control, *FileSystem);
    auto* watcher = new TWatcherThread(std::move(worker), state, mainWnd, WM_ZANT_CONTENT, CONTENT_FINISHED, 0,
                                       L"TContentThread");
    ContentSlot = {control, state};
    return Launch(ContentSlot, ScanBusy, watcher);
}

// An end notice that arrives while the slot's job is running is ignored, so it cannot free the
// slot of a live scan.
void TDoRun::ScanFinished() {
    if (ScanSlot.Running()) return;
    ContentFinished();
    ScanSlot.Clear();
    // Computed last, because ContentFinished may just have set ScanBusy to true: it sees the scan
    // slot still filled. With both jobs ended, the flag goes true there and false here; with the
    // content slot still held, it stays true.
    ScanBusy = ContentSlot.Set();
}

void TDoRun::ContentFinished() {
    if (ContentSlot.Finish()) ScanBusy = ScanSlot.Set();
}

void TDoRun::PauseScan() { ScanSlot.Pause(); }
void TDoRun::ResumeScan() { ScanSlot.Resume(); }
void TDoRun::AbortScan() { ScanSlot.Stop(); }

// Content comparison runs either as its own job or as a phase inside a scan, and in that phase the
// scan's control is returned, so pausing or stopping it acts on the scan job itself. Null means no
// comparison is running. The slot owns the control, so the pointer is for immediate use and not
// for keeping.
TJobControl* TDoRun::ContentControl() const {
    if (ContentSlot.Set()) return ContentSlot.Control.get();
    if (ScanSlot.Set() && ScanSlot.State->ContentRunning) return ScanSlot.Control.get();
    return nullptr;
}

void TDoRun::PauseContent() {
    if (TJobControl* c = ContentControl()) c->Pause();
}

void TDoRun::ResumeContent() {
    if (TJobControl* c = ContentControl()) c->Resume();
}

void TDoRun::AbortContent() {
    if (TJobControl* c = ContentControl()) c->Stop();
}

// ---------------------------------------------------------------- operation job

bool TDoRun::OperationRefused() {
    TakeLostEnds();
    // The worker reads the store that a scan replaces, and shares the cells with the attribute job.
    return OperationSlot.Set() || ScanSlot.Set() || ContentSlot.Set() || ChangeAttrSlot.Set() || ReportSlot.Set();
}

// The options go into members that StartOperation then copies into the worker's settings. The
// totals of the plan decide what the job contains: with 0 deletions on the left and 3 on the
// right, HasDeletes is true; with no copies from either side, HasCopies is false.
bool TDoRun::StartSync(HWND mainWnd, HWND progressWnd, uint32_t opFlags, int32_t overwriteMode, bool safeCopy,
                       bool copyFolderTimes, bool folderTimeDirection) {
    if (OperationRefused()) return false;  // before anything changes: the running job keeps its options
    const TSyncPlanTotals& p = ScanData->PlanTotals;
    OperationKind = okSynchronize;
    MainWnd = mainWnd;
    ProgressWnd = progressWnd;
    OpFlags = opFlags;
    OverwriteMode = overwriteMode;
    SafeCopy = safeCopy;
    CopyFolderTimes = copyFolderTimes;
    FolderTimeDirection = folderTimeDirection;
    // Clears the target left by an earlier StartCopyTo, which would otherwise travel into this
    // job's settings.
    CopyToFolder.clear();
    HasDeletes = p.DeleteLeftCount + p.DeleteRightCount > 0;
    HasCopies = p.CopyFromLeftCount + p.CopyFromRightCount > 0;
    HeldBackCount = p.HeldBackCount;
    return StartOperation();
}

// Does not consult the plan totals: a copy to a folder counts as copies only, with no deletions
// and nothing held back.
bool TDoRun::StartCopyTo(HWND mainWnd, HWND progressWnd, const std::wstring& copyToFolder, bool safeCopy,
                         uint32_t opFlags, int32_t overwriteMode) {
    if (OperationRefused()) return false;
    OperationKind = okCopyTo;
    MainWnd = mainWnd;
    ProgressWnd = progressWnd;
    OpFlags = opFlags;
    OverwriteMode = overwriteMode;
    SafeCopy = safeCopy;
    CopyFolderTimes = false;
    CopyToFolder = copyToFolder;
    HasDeletes = false;
    HasCopies = true;
    HeldBackCount = 0;
    return StartOperation();
}

bool TDoRun::StartDelete(HWND mainWnd, HWND progressWnd) {
    if (OperationRefused()) return false;
    const TSyncPlanTotals& p = ScanData->PlanTotals;
    OperationKind = okDelete;
    MainWnd = mainWnd;
    ProgressWnd = progressWnd;
    CopyFolderTimes = false;
    CopyToFolder.clear();
    HasDeletes = p.DeleteLeftCount + p.DeleteRightCount > 0;
    HasCopies = false;
    HeldBackCount = p.HeldBackCount;
    return StartOperation();
}

bool TDoRun::StartOperation() {
    // Repeats the check its callers above have made; they fill no slot in between, so it changes
    // nothing for them, but it guards the method when called by itself.
    if (OperationRefused()) return false;
    // Comes before the log folder, log settings, confirmations and recycle-bin choice are read
    // below, so the job is built from the refreshed values.
    RefreshSettings();
    OperationBusy = true;
    CopyProgress.Reset();
    auto configure = [this](TBaseLog& log, const TOperationLogSettings& s) {
        log.Configure(LogFolder, s.Use, s.CreateNew, s.Overwrite, s.MaxSizeKB);
        log.FileSystem = FileSystem;
    };
    configure(ScanData->LogFull, LogFullSettings);
    configure(ScanData->LogError, LogErrorSettings);
    // The options are gathered in one local value and moved into the worker, which keeps the job's
    // set apart from the members that the next start overwrites.
    TOperationSettings set;
    set.OperationKind = OperationKind;
    set.OpFlags = OpFlags;
    set.OverwriteMode = OverwriteMode;
    set.SafeCopy = SafeCopy;
    set.CopyFolderTimes = CopyFolderTimes;
    set.FolderTimeDirection = FolderTimeDirection;
    set.CopyToFolder = CopyToFolder;
    set.Confirmations = ConfirmationsContainer;
    set.UseRecycleBin = DeleteToRecycleBin;
    set.ContentCompare = ContentCompare;
    set.HeldBackCount = HeldBackCount;
    set.ThousandSep = ThousandSeparator();
    auto control = std::make_shared<TJobControl>();
    auto state = std::make_shared<TJobState>();
    auto worker = std::make_unique<TOperationThread>(ScanData.get(), MainWnd, ProgressWnd, &CopyProgress, std::move(set),
                                                     OperationWorkerTexts(), control, FileSystem);
    auto* watcher = new TRunOperationThread(std::move(worker), state, MainWnd, OperationKind);
    OperationSlot = {control, state};
    return Launch(OperationSlot, OperationBusy, watcher);
}

void TDoRun::OperationFinished() {
    if (OperationSlot.Finish()) OperationBusy = false;
}

void TDoRun::PauseOperation() { OperationSlot.Pause(); }
void TDoRun::ResumeOperation() { OperationSlot.Resume(); }
void TDoRun::AbortOperation() { OperationSlot.Stop(); }

// Without a history list, or with a blank name, nothing is added. The name is trimmed only for
// that test and is stored as given, at the front, so the newest log comes first when the list is
// normalized.
void TDoRun::AddLogHistory(const std::wstring& name) {
    if (!LogHistory || TrimText(name).empty()) return;
    LogHistory->insert(LogHistory->begin(), name);
    NormalizeStrList(*LogHistory, L'\u0401', 400);
}

// Flags and paths are copied out before ClearLogs, the last step, resets the logs in the store.
// The error log is added second and so goes in ahead of the full log: a history of A becomes
// error, full, A before normalizing.
void TDoRun::CollectLogs() {
    TBaseLog& full = ScanData->LogFull;
    TBaseLog& error = ScanData->LogError;
    FullLogWritten = full.Written != 0;
    FullLogPath = full.LogPath;
    if (FullLogWritten) AddLogHistory(FullLogPath);
    ErrorLogWritten = error.Written != 0;
    ErrorLogPath = error.LogPath;
    if (ErrorLogWritten) AddLogHistory(ErrorLogPath);
    ScanData->ClearLogs();
}

// ---------------------------------------------------------------- attribute job

bool TDoRun::StartChangeAttr(HWND mainWnd, HWND progressWnd, const TChangeAttrSet& set, bool confirmErrors) {
    TakeLostEnds();
    if (ChangeAttrSlot.Set()) return false;
    if (ScanSlot.Set() || ContentSlot.Set() || OperationBusy || ReportSlot.Set()) return false;
    ChangeAttrBusy = true;
    // This progress object is also the one the file operation reports through; resetting it here
    // relies on the refusal above, which rules out a running operation.
    CopyProgress.Reset();
    auto control = std::make_shared<TJobControl>();
    auto state = std::make_shared<TJobState>();
    // The flag is passed inverted: confirmErrors false reaches the worker as true.
    auto worker = std::make_unique<TChangeAttrThread>(ScanData.get(), set, mainWnd, progressWnd, CopyProgress,
                                                      Lang(TLang::s_ErrChangeAttr), !confirmErrors,
                                                      *FileSystem, control);
    auto* watcher = new TWatcherThread(std::move(worker), state, mainWnd, WM_ZANT_CHANGEATTR, CHANGEATTR_FINISHED, 0,
                                       L"TChangeAttrThread");
    ChangeAttrSlot = {control, state};
    return Launch(ChangeAttrSlot, ChangeAttrBusy, watcher);
}

void TDoRun::ChangeAttrFinished() {
    if (ChangeAttrSlot.Finish()) ChangeAttrBusy = false;
}

void TDoRun::PauseChangeAttr() { ChangeAttrSlot.Pause(); }
void TDoRun::ResumeChangeAttr() { ChangeAttrSlot.Resume(); }
void TDoRun::AbortChangeAttr() { ChangeAttrSlot.Stop(); }

// ---------------------------------------------------------------- removal of empty folders

bool TDoRun::StartRemoveEmpty(HWND wnd, TRemoveEmpty& settings) {
    TakeLostEnds();
    // Scan, content and report jobs are not checked, since the removal works from its own settings
    // and is not given the store. It gives way to the two jobs that change files or their
    // attributes.
    if (RemoveSlot.Set() || OperationSlot.Set() || ChangeAttrSlot.Set()) return false;
    RefreshSettings();
    settings.HasQueued = 0;
    RemoveProgress.Reset();
    auto control = std::make_shared<TJobControl>();
    auto state = std::make_shared<TJobState>();
    auto worker = std::make_unique<TRemoveThread>(TRemoveJob::From(settings, LogFolder), wnd, RemoveProgress,
                                                  *FileSystem, control);
    auto* watcher = new TRunRemoveThread(control, std::move(worker), state, wnd);
    RemoveSlot = {control, state};
    // Removal has no busy flag, so Launch gets a throwaway one to lower on failure. The filled
    // RemoveSlot is the only sign kept here that a removal is running.
    bool unused = false;
    return Launch(RemoveSlot, unused, watcher);
}

void TDoRun::RemoveEmptyFinished() {
    // Finish is tested first, so the progress record is read only once the job's end has been
    // accepted.
    if (RemoveSlot.Finish() && RemoveProgress.LogWritten) AddLogHistory(RemoveProgress.LogPath);
}

// ---------------------------------------------------------------- disk-usage scan

bool TDoRun::StartPieScan(HWND wnd, const std::wstring& path, TPieScanEvents events) {
    TakeLostEnds();
    // Only its own slot matters: this scan fills PieTables and never touches the result store, so
    // it may run beside the other jobs.
    if (PieSlot.Set()) return false;
    PieProgress.Reset();
    // Follows the progress reset, so the error code stored here survives for the caller. This
    // tells a table failure from a refusal, which returns false earlier and leaves PieProgress
    // untouched. Neither slot nor busy flag is set yet, so there is nothing to undo.
    if (DWORD err = PieTables->ResetTables()) {
        PieProgress.Error = err;
        return false;
    }
    PieScanBusy = true;
    auto control = std::make_shared<TJobControl>();
    auto state = std::make_shared<TJobState>();
    // The end callback goes to the watcher, while the remaining events go to the worker. The
    // explicit nullptr is needed because a moved-from std::function has an unspecified state and
    // might still hold a target.
    std::function<void()> onTerminated = std::move(events.OnTerminated);
    events.OnTerminated = nullptr;
    auto worker = std::make_unique<TPieScanThread>(path, *PieTables, PieProgress, std::move(events),
                                                   TLangTexts{TLang::Pie_Scan, TLang::Pie_Status_Scan},
                                                   ThousandSeparator(), *FileSystem, control);
    auto* watcher = new TRunPieScanningThread(std::move(worker), state, wnd, std::move(onTerminated));
    PieSlot = {control, state};
    return Launch(PieSlot, PieScanBusy, watcher);
}

void TDoRun::PieScanFinished() {
    if (PieSlot.Finish()) PieScanBusy = false;
}

// ---------------------------------------------------------------- comparison report

bool TDoRun::StartReport(HWND progressWnd, TReportJob job, TReportSet* settings) {
    TakeLostEnds();
    if (ReportSlot.Set() || ScanSlot.Set() || ContentSlot.Set() || OperationSlot.Set() || ChangeAttrSlot.Set())
        return false;
    ReportBusy = true;
    ReportProgress.Reset();
    // Done before the job is moved into the worker, so the texts are fetched on the starting
    // thread.
    job.TakeTexts();
    auto control = std::make_shared<TJobControl>();
    auto state = std::make_shared<TJobState>();
    auto worker = std::make_unique<TReportThread>(ScanData.get(), std::move(job), progressWnd, ReportProgress,
                                                  settings, *FileSystem, control);
    auto* watcher = new TRunReportThread(std::move(worker), state, progressWnd);
    ReportSlot = {control, state};
    return Launch(ReportSlot, ReportBusy, watcher);
}

void TDoRun::ReportFinished() {
    if (ReportSlot.Finish()) ReportBusy = false;
}

// ---------------------------------------------------------------- shared

void TDoRun::TakeLostEnds() {
    // Runs the normal finish method for a slot whose end was lost, so flags and log history come
    // out as after a handled end notice. Starts and IsBusy call this first; otherwise a leftover
    // slot would block new jobs and keep the program busy.
    if (ContentSlot.EndLost()) ContentFinished();
    if (ScanSlot.EndLost()) ScanFinished();
    if (OperationSlot.EndLost()) OperationFinished();
    if (ChangeAttrSlot.EndLost()) ChangeAttrFinished();
    if (RemoveSlot.EndLost()) RemoveEmptyFinished();
    if (PieSlot.EndLost()) PieScanFinished();
    if (ReportSlot.EndLost()) ReportFinished();
}

bool TDoRun::IsBusy() {
    TakeLostEnds();
    // ScanBusy covers content jobs too. OtherJobsBusy may be unset, so it is tested before the
    // call, and it is asked only when none of the flags here is up.
    return ScanBusy || OperationBusy || ChangeAttrBusy || PieScanBusy || ReportBusy ||
           (OtherJobsBusy && OtherJobsBusy());
}

// Returns the names of the jobs still running when the time is up; an empty list means that every
// job has ended. The bound is shared by all jobs, not granted to each one. Slots are not cleared
// here; that is left to the finish methods.
std::vector<std::wstring> TDoRun::StopAll(DWORD boundMs) {
    struct TJob {
        TJobSlot* Slot;
        const wchar_t* Name;
    };
    const TJob jobs[] = {{&ScanSlot, L"TScanDirThread"},
                         {&ContentSlot, L"TContentThread"},
                         {&OperationSlot, L"TOperationThread"},
                         {&ChangeAttrSlot, L"TChangeAttrThread"},
                         {&RemoveSlot, L"TRemoveThread"},
                         {&PieSlot, L"TPieScanThread"},
                         {&ReportSlot, L"TReportThread"}};
    // All are asked first, so they end side by side within the one bound.
    for (const TJob& j : jobs) {
        // Stop comes before Resume so that a paused worker wakes with the stop already set.
        // Without the Resume it would stay paused and use up the whole wait.
        j.Slot->Stop();
        j.Slot->Resume();
    }
    const DWORD start = GetTickCount();
    std::vector<std::wstring> stuck;
    for (const TJob& j : jobs) {
        // The messages handled meanwhile may empty the slot: the state must outlive the wait.
        const std::shared_ptr<TJobState> state = j.Slot->State;
        if (!state || state->Ended()) continue;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        const DWORD spent = GetTickCount() - start;
        // Waits only for what is left of the bound: with 5000 ms and 1200 spent, 3800. Once 5200
        // are spent the wait is 0, where a plain subtraction would wrap to a huge value.
        WaitPumping(state->EndedEvent(), spent < boundMs ? boundMs - spent : 0);
        if (state->Ended()) continue;
        stuck.push_back(j.Name);
        LogException(std::wstring(j.Name) + L": did not end within " + std::to_wstring(boundMs) +
                     L" ms of the stop");
    }
    return stuck;
}
