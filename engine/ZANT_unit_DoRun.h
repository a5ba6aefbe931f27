// The run controller: the one place through which the windows start, pause, resume and abort
// the engine's background jobs. It owns the current comparison result. Main thread only.
//
// A job's slot holds the job's control and state, not its threads: the watcher frees itself and
// its worker, and a pause or abort that comes after the job has ended reaches only the control.
// A slot is emptied when the main window hands on the job's end message, or, when that message
// could not be posted, by the controller itself at its next busy check.
#pragma once

#include "engine/ZANT_class_RemoveEmpty_Thread.h"
#include "engine/ZANT_unit_AllThreads.h"
#include "engine/ZANT_unit_AllThreads_ChangeAttr.h"
#include "engine/ZANT_unit_AllThreads_Operation.h"
#include "engine/ZANT_unit_CmpList.h"
#include "engine/ZANT_unit_FileOps.h"
#include "engine/ZANT_unit_PieTables_Scan.h"
#include "engine/ZANT_unit_Report.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TJobSlot {
    std::shared_ptr<TJobControl> Control;
    std::shared_ptr<TJobState> State;
    bool Set() const { return Control != nullptr; }
    bool Running() const { return State && !State->Ended(); }
    // The job has ended and its end message will not come.
    bool EndLost() const { return State && State->Ended() && State->EndMessageLost(); }
    void Clear() { *this = {}; }
    // Empties the slot once its job has ended; false (slot kept) while it runs.
    bool Finish() {
        if (Running()) return false;
        Clear();
        return true;
    }
    // Reach the job's control; after the job has ended they change nothing it can see.
    void Pause() const { if (Control) Control->Pause(); }
    void Resume() const { if (Control) Control->Resume(); }
    void Stop() const { if (Control) Control->Stop(); }
};

class TDoRun {
public:
    TDoRun();
    // Stops every job and waits for all of them without a bound, since their workers use what
    // this object owns. A program that must not hang calls StopAll first and, when a job did not
    // end, ends without destroying the controller.
    virtual ~TDoRun();
    TDoRun(const TDoRun&) = delete;
    TDoRun& operator=(const TDoRun&) = delete;

    std::unique_ptr<TScanData> ScanData;
    // What the jobs list, read and write through; a job keeps the one it started with. Tests put
    // a TFaultyFileSystem here, which must outlive the jobs.
    TFileSystem* FileSystem = &DefaultFileSystem();

    // -- scan and content jobs
    TJobSlot ScanSlot;
    TJobSlot ContentSlot;
    bool ScanBusy = false;

    // Refused (false) while a scan or a content job runs, or while an operation or attribute job
    // uses the store. mode 1 compares and reports through WM_ZANT_SCAN; any other mode refreshes
    // through WM_ZANT_REFRESH.
    bool StartScan(const TScanSet& set, HWND mainWnd, int scanMode);
    // The content comparison alone, on the current store.
    bool StartContent(HWND mainWnd);
    // Called when the job's end message has arrived; a call before the job has ended does nothing.
    void ScanFinished();
    void ContentFinished();
    void PauseScan();
    void ResumeScan();
    void AbortScan();
    // Reach the content job, or the content comparison running inside a scan.
    void PauseContent();
    void ResumeContent();
    void AbortContent();

    // -- operation and attribute jobs
    // The progress and question cells of the running operation or attribute job; the progress
    // window reads them.
    TCopySafeProgress CopyProgress;
    bool OperationBusy = false;
    bool ChangeAttrBusy = false;

    // -- operation job (synchronisation, Copy To, delete)
    TJobSlot OperationSlot;
    // Options of the next run, given by the Start operations.
    HWND MainWnd = nullptr;       // receives the questions and the end message
    HWND ProgressWnd = nullptr;   // receives the progress messages
    uint32_t OpFlags = 0;
    int32_t OverwriteMode = omAsk;
    bool SafeCopy = true;
    bool CopyFolderTimes = false;
    bool FolderTimeDirection = true;
    std::wstring CopyToFolder;
    int32_t OperationKind = 0;
    bool HasDeletes = false;
    bool HasCopies = false;
    // Files the run's plan left out (PlanTotals.HeldBackCount when it started).
    int32_t HeldBackCount = 0;
    // Settings the jobs obey: the logs, the confirmations, the recycle bin, and whether the table
    // shows content results. TakeSettings fills them from the program's settings at every start of
    // a job that reads them, so a job obeys the options of the moment it starts.
    std::function<void(TDoRun&)> TakeSettings;
    void RefreshSettings() {
        if (TakeSettings) TakeSettings(*this);
    }
    std::wstring LogFolder;
    TOperationLogSettings LogFullSettings, LogErrorSettings;
    uint32_t ConfirmationsContainer = kDefaultConfirmations;
    bool DeleteToRecycleBin = false;
    bool ContentCompare = false;
    // What the last run wrote, set by CollectLogs.
    bool FullLogWritten = false;
    bool ErrorLogWritten = false;
    std::wstring FullLogPath;
    std::wstring ErrorLogPath;
    // The process-wide history of written logs (not owned); newest first.
    std::vector<std::wstring>* LogHistory = nullptr;

    // Each is refused (false, nothing changed) while an operation occupies its slot, and while a
    // scan, content or attribute job runs.
    bool StartSync(HWND mainWnd, HWND progressWnd, uint32_t opFlags, int32_t overwriteMode, bool safeCopy,
                   bool copyFolderTimes, bool folderTimeDirection);
    bool StartCopyTo(HWND mainWnd, HWND progressWnd, const std::wstring& copyToFolder, bool safeCopy, uint32_t opFlags,
                     int32_t overwriteMode);
    bool StartDelete(HWND mainWnd, HWND progressWnd);
    // Starts a run with the options above.
    bool StartOperation();
    // Called when the end message has arrived; a call before the job has ended does nothing.
    void OperationFinished();
    void PauseOperation();
    void ResumeOperation();
    void AbortOperation();
    // After a run: records which logs were written, takes them into the history and clears them.
    void CollectLogs();
    void AddLogHistory(const std::wstring& name);

    // -- attribute job
    TJobSlot ChangeAttrSlot;
    // Refused (false, changing nothing) while an attribute job occupies its slot, while a scan or
    // content job may replace the store, and while an operation writes CopyProgress. An accepted
    // start resets CopyProgress, which the worker then writes. The set is copied.
    // confirmErrors off: every failure is skipped without a question.
    bool StartChangeAttr(HWND mainWnd, HWND progressWnd, const TChangeAttrSet& set, bool confirmErrors);
    void ChangeAttrFinished();
    void PauseChangeAttr();
    void ResumeChangeAttr();
    void AbortChangeAttr();

    // -- removal of empty folders
    TJobSlot RemoveSlot;
    TRemoveEmptyProgress RemoveProgress;
    // Refused (false) while a removal occupies its slot or an operation or attribute job may
    // still write in the trees. Clears HasQueued; the log goes to LogFolder. wnd receives the
    // progress and end messages (WM_ZANT_REMOVEDONE).
    bool StartRemoveEmpty(HWND wnd, TRemoveEmpty& settings);
    // Called when the end message has arrived: a log that was written joins the history.
    void RemoveEmptyFinished();
    void PauseRemoveEmpty() { RemoveSlot.Pause(); }
    void ResumeRemoveEmpty() { RemoveSlot.Resume(); }
    void AbortRemoveEmpty() { RemoveSlot.Stop(); }

    // -- disk-usage scan
    // The tables it fills and the disk-usage view reads; they live as long as the controller,
    // so no scan can outlive them.
    std::unique_ptr<TPieTables> PieTables;
    TPieScanProgress PieProgress;
    TJobSlot PieSlot;
    bool PieScanBusy = false;
    // Refused (false) while a disk-usage scan occupies its slot, or when the tables cannot be
    // reset (PieProgress.Error says why). Resets the tables and PieProgress; path is expanded.
    // wnd receives WM_ZANT_PIESCAN; the events run on the main thread.
    bool StartPieScan(HWND wnd, const std::wstring& path, TPieScanEvents events);
    // Called when the end message has arrived; a call before the job has ended does nothing.
    void PieScanFinished();
    void AbortPieScan() { PieSlot.Stop(); }

    // -- comparison report
    TJobSlot ReportSlot;
    bool ReportBusy = false;
    TReportSafeProgress ReportProgress;
    // Refused (false, nothing changed) while a report runs and while a scan, content, operation
    // or attribute job may change the store it reads; those are refused in turn while it runs.
    // The job's texts are taken here; its Aborted flag is set in settings (when given) at the end.
    // progressWnd receives WM_ZANT_REPORTPROGRESS and the end message WM_ZANT_REPORTDONE.
    bool StartReport(HWND progressWnd, TReportJob job, TReportSet* settings = nullptr);
    void ReportFinished();
    void PauseReport() { ReportSlot.Pause(); }
    void ResumeReport() { ReportSlot.Resume(); }
    void AbortReport() { ReportSlot.Stop(); }

    // -- shared
    // Jobs outside the engine that read the store.
    std::function<bool()> OtherJobsBusy;
    // Empties first the slots of jobs whose end message was lost.
    bool IsBusy();
    void GetLeftStats(TCmpStats& stats) const { stats = ScanData->LeftStats; }
    void GetRightStats(TCmpStats& stats) const { stats = ScanData->RightStats; }

    // Stops every job (resuming a paused one, so it sees the stop) and waits for their ends,
    // handling messages meanwhile, for at most boundMs in all. Returns the names of the jobs that
    // did not end (each also written to the error log); their slots stay set, and the store and
    // the progress cells are still theirs.
    static constexpr DWORD kStopBoundMs = 10000;
    std::vector<std::wstring> StopAll(DWORD boundMs = kStopBoundMs);

private:
    // Hands on the end of every job whose end message could not be posted.
    void TakeLostEnds();
    // Starts the watcher of a job whose slot was just filled; when it cannot start, the slot is
    // emptied and the busy flag cleared again.
    bool Launch(TJobSlot& slot, bool& busy, TWatcherThread* watcher);
    bool OperationRefused();
    // The job's control when its content comparison can be reached: the content job's, else the
    // running scan's while its inner comparison runs.
    TJobControl* ContentControl() const;
    static TLangTexts WorkerTexts();
    static std::wstring ThousandSeparator();
};

extern TDoRun* DoRun;
