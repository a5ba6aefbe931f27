/*
 * Carries out a copy, synchronize or delete job on a worker thread and writes its two logs.
 * Execute prepares counters, roots and logs, then lets one of the run methods drive CopyFiles and
 * DeleteFiles through RunPhase, which turns an exception into a recorded failure. The phases hand
 * each file to FSteps and sort the outcome into FTotals, from which the result tables and the fate
 * of the error log follow. Questions, progress and stop notices cross to the main thread through
 * Ask, Publish and NotifyAborted. Folder times come after the phases, and the logs are closed
 * last.
 */
#include "engine/ZANT_unit_AllThreads_Operation.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "engine/ZANT_unit_CmpList.h"

namespace {

const std::wstring kSeparator(62, L'=');
// Shortest gap in milliseconds between two throttled progress updates.
constexpr DWORD kPublishMs = 100;

// An empty path stays empty instead of becoming a lone backslash, so callers can still test for a
// missing root.
std::wstring WithBackslash(std::wstring path) {
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

// A folder path as CreateFileW takes it for the folder itself: no trailing backslash, except
// after a drive.
std::wstring FolderHandlePath(std::wstring path) {
    // Three characters is the length of a drive root: "C:\" keeps its backslash, while "C:\Data\"
    // becomes "C:\Data".
    if (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// Runs a step whose failure must not end the run; what it threw goes to the program's error log.
template <class Fn>
void Swallowing(const wchar_t* step, Fn fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        LogException(std::wstring(L"TOperationThread.") + step + L": " + Utf8ToWide(e.what()));
    } catch (...) {
        LogException(std::wstring(L"TOperationThread.") + step);
    }
}

}  // namespace

// The ids of the texts that the log lines and file steps below draw on. An id newly used through
// Text, Fmt or StepTexts belongs in this list as well.
TLangTexts OperationWorkerTexts() {
    return TLangTexts{
        TLang::v120_fmt_Failed,    TLang::v120_fmt_Skip,         TLang::v120_fmt_Rename,
        TLang::v120_fmt_Success,   TLang::v120_fmt_SkipDel,      TLang::v120_fmt_SuccessDel,
        TLang::v120_fmt_FailedDel, TLang::v120_CopyingFiles,     TLang::v120_DeletingFiles,
        TLang::v120_SyncResults,   TLang::v120_DeleteResults,    TLang::v120_SyncPlan,
        TLang::v120_DeletePlan,    TLang::v120_FilesToCopy,      TLang::v120_FilesToDelete,
        TLang::v120_FilesToOverwr, TLang::v120_FilesChange,      TLang::v120_CopiedFiles,
        TLang::v120_DeletedFiles,  TLang::v120_OnLeftSide,       TLang::v120_OnRightSide,
        TLang::v120_ToLeftSide,    TLang::v120_ToRightSide,      TLang::v120_LeftSide,
        TLang::v120_RightSide,     TLang::v120_TerminatedAt,     TLang::v120_SyncTerminated,
        TLang::v120_SyncCompleted, TLang::v120_SyncStarted,      TLang::v120_CopyToStarted,
        TLang::v120_CopyToTerminated, TLang::v120_CopyToCompleted, TLang::v120_DeleteStarted,
        TLang::v120_DeleteTerminated, TLang::v120_DeleteCompleted, TLang::v120_MemoryUsage,
        TLang::v120_ErrorsCopying, TLang::v120_ErrorsDeleting,   TLang::v120_Error,
        TLang::v120_OkCreating,    TLang::v120_errorCreating,    TLang::v120_NoDelete,
        TLang::v120_NoCopy,        TLang::v121_fromLeft,         TLang::v121_fromRight,
        TLang::cap_gbxControls,    TLang::s_errFileCopy,         TLang::s_strBytes,
        TLang::s_None,             TLang::fmtStats,              TLang::s_TempNotRemoved,
        TLang::s_TargetWrittenInRun, TLang::s_TempLeftoverRemoved, TLang::v120_ErrorOccured, TLang::s_SyncFailed,
        TLang::s_CopyToFailed,     TLang::s_DeleteFailed,        TLang::s_StillThere,
        TLang::s_HeldBackFiles};
}

// One file to copy, filled by NextCopyItem and used up by CopyFiles. The target path is plain
// concatenation of TargetRoot, Relative and Name, so each folder part must be empty or end with a
// backslash.
struct TOperationThread::TItem {
    int Side = 0;  // of the source
    int32_t File = -1;
    // Index of the folder pair, used to look up the roots in FRoots.
    int32_t Pair = -1;
    std::wstring SourceFolder, TargetRoot, Relative, Name;
    int64_t Size = 0;
    FILETIME WriteTime{};
    bool ContentEqual = false;
    bool TargetAbsent = false;  // the comparison found no file at the target
};

namespace {

TOpTexts StepTexts(const TLangTexts& t) {
    TOpTexts s;
    auto take = [&](std::wstring& into, TLang id) {
        // An empty translation leaves the default that TOpTexts already carries.
        if (!t[id].empty()) into = t[id];
    };
    take(s.FileCopyError, TLang::s_errFileCopy);
    take(s.Bytes, TLang::s_strBytes);
    take(s.OkFolderCreating, TLang::v120_OkCreating);
    take(s.ErrorFolderCreating, TLang::v120_errorCreating);
    return s;
}

}  // namespace

// FSteps is built from FFS and FTexts, so the class must declare both ahead of it: members are
// initialized in declaration order, not in the order written here. The cells pointer is
// dereferenced at once and must not be null, whereas a null fs selects the default file system.
// The callbacks capture this, so FSteps must not call them beyond the life of the thread object.
TOperationThread::TOperationThread(TScanData* store, HWND mainWnd, HWND progressWnd, TCopySafeProgress* cells,
                                   TOperationSettings settings, TLangTexts texts, std::shared_ptr<TJobControl> control,
                                   TFileSystem* fs)
    : TThread(std::move(control)),
      FStore(store),
      FMainWnd(mainWnd),
      FProgressWnd(progressWnd),
      FCells(cells),
      FSet(std::move(settings)),
      FTexts(std::move(texts)),
      FFS(fs ? *fs : DefaultFileSystem()),
      FSteps(FFS,
             TOpHost{[this](int lParam) { return Ask(lParam); }, [this](bool throttled) { Publish(throttled); },
                     [this] { return CheckPause() && !Terminated(); }, [this] { return Terminated(); },
                     [this] { Terminate(); }, [this](const std::wstring& line) { LogFull(line); }},
             *cells, StepTexts(FTexts)) {
    // File names are appended directly to this folder later, hence the backslash. An empty folder
    // stays empty, and CopyFiles then passes over its items.
    FSet.CopyToFolder = WithBackslash(FSet.CopyToFolder);
}

// Number of tabs that pad a text of the given length to a column width, at 14 characters a tab,
// rounded up. Width 40 and length 17 leave 23: q is 1, 14 is less than 23, so c adds one and the
// result is 2. An exact 28 gives 2 with nothing added.
int TOperationThread::TabCount(int width, int length) {
    const int room = width - length;
    const int q = room / 14;  // truncated toward zero
    const int c = q * 14 < room ? 1 : 0;
    const int n = q + c;
    // A text longer than its column makes the room negative. Width 36 and length 60 give -24, q is
    // -1 and the result is 1; an overrun below 14 gives 0. The result must not be negative,
    // because TableLine casts it to size_t, where it would become a huge count.
    return n < 0 ? -n : n;
}

// ---------------------------------------------------------------- log lines

void TOperationThread::LogFull(const std::wstring& line) {
    if (FStore->LogFull.bUse) FStore->LogFull.AddLine(line);
}

void TOperationThread::LogError(const std::wstring& line) {
    if (FStore->LogError.bUse) FStore->LogError.AddLine(line);
}

void TOperationThread::LogBoth(const std::wstring& line) {
    LogFull(line);
    LogError(line);
}

// Puts tabs before each column according to the length of the text that precedes it, so the label
// acts as a first column 40 wide and the later ones are 36 wide. An empty label leaves room 40,
// which gives 3 tabs before the first column.
std::wstring TOperationThread::TableLine(const std::wstring& label, std::initializer_list<std::wstring> columns) const {
    std::wstring line = label;
    size_t length = label.size();
    int width = 40;
    for (const std::wstring& column : columns) {
        line.append(static_cast<size_t>(TabCount(width, static_cast<int>(length))), L'\t');
        line += column;
        length = column.size();
        width = 36;
    }
    return line;
}

// Zero is written as the word for none rather than as a digit.
std::wstring TOperationThread::CountText(int32_t count) const {
    return count == 0 ? Text(TLang::s_None) : FormatInt64Thousands(count, FSet.ThousandSep);
}

std::wstring TOperationThread::CountSizeText(int32_t count, uint64_t bytes) const {
    // Both values must be zero for the word: a number of empty files has zero bytes but is still
    // shown as figures.
    if (count == 0 && bytes == 0) return Text(TLang::s_None);
    return Fmt(TLang::fmtStats, {FormatInt64Thousands(count, FSet.ThousandSep),
                                 FormatInt64Thousands(static_cast<int64_t>(bytes), FSet.ThousandSep)});
}

std::wstring TOperationThread::CountSizeText(const TCountBytes& v) const {
    return CountSizeText(v.Count, static_cast<uint64_t>(v.Bytes));
}

// Writes the plan to the full log, one row per kind of action with a column for each side. The
// copy and overwrite rows appear for a synchronization only; a delete run shows just the deletions
// and the resulting change.
void TOperationThread::PlanTable() {
    const TSyncPlanTotals& p = FStore->PlanTotals;
    const bool sync = FSet.OperationKind == okSynchronize;
    LogFull(Text(sync ? TLang::v120_SyncPlan : TLang::v120_DeletePlan));
    LogFull(TableLine(std::wstring(17, L' '), {Text(TLang::v120_OnLeftSide), Text(TLang::v120_OnRightSide)}));
    auto row = [&](TLang label, int32_t lc, uint64_t lb, int32_t rc, uint64_t rb) {
        LogFull(TableLine(L"   " + Text(label), {CountSizeText(lc, lb), CountSizeText(rc, rb)}));
    };
    if (sync) row(TLang::v120_FilesToCopy, p.CopyFromLeftCount, p.CopyFromLeftBytes, p.CopyFromRightCount,
                  p.CopyFromRightBytes);
    row(TLang::v120_FilesToDelete, p.DeleteLeftCount, p.DeleteLeftBytes, p.DeleteRightCount, p.DeleteRightBytes);
    if (sync) row(TLang::v120_FilesToOverwr, p.OverwriteLeftCount, p.OverwriteLeftBytes, p.OverwriteRightCount,
                  p.OverwriteRightBytes);
    // CountSizeText casts the bytes back to a signed type, so a negative change keeps its sign
    // through the unsigned parameter.
    row(TLang::v120_FilesChange, p.LeftFileChange, static_cast<uint64_t>(p.LeftByteChange), p.RightFileChange,
        static_cast<uint64_t>(p.RightByteChange));
    LogFull(L"");
    // What the plan left alone is no success: the person must know that the trees are not in step.
    if (FSet.HeldBackCount > 0) LogBoth(Fmt(TLang::s_HeldBackFiles, {CountText(FSet.HeldBackCount)}) + L"\r\n");
}

// Deletions are counted under the side where the file lay, so index 0 is the left side here.
// Copies are counted under their source side instead, which is why the copy lines of a
// synchronization swap the indexes.
void TOperationThread::DeletedBlock() {
    LogFull(Text(TLang::v120_DeletedFiles));
    LogFull(L"   " + Fmt(TLang::v120_LeftSide, {CountSizeText(FTotals.Deleted[0])}));
    LogFull(L"   " + Fmt(TLang::v120_RightSide, {CountSizeText(FTotals.Deleted[1])}));
    LogFull(L"   " + Fmt(TLang::v120_ErrorsDeleting, {CountText(FTotals.DeleteErrorCount())}));
}

// Failure is tested before the stop request, so a run that both failed and was stopped is reported
// as failed.
void TOperationThread::EndLines(TLang terminated, TLang completed, TLang failed) {
    if (RunFailed()) {
        LogBoth(L"\r\n" + Fmt(failed, {NowLogTimeText()}));
    } else if (Terminated()) {
        LogBoth(L"   " + Text(terminated) + L"\r\n");
        LogBoth(Fmt(TLang::v120_TerminatedAt, {NowLogTimeText()}));
    } else {
        LogBoth(L"\r\n" + Fmt(completed, {NowLogTimeText()}));
    }
}

// Runs a phase and turns whatever it throws into log lines and a false result, so the caller can
// still write its result table and end lines. Calls nest: Execute wraps the whole run, and the run
// methods wrap each phase. An exception caught inside never reaches the outer call.
bool TOperationThread::RunPhase(const wchar_t* step, const std::function<void()>& phase) {
    std::wstring what;
    try {
        phase();
        return true;
    } catch (const std::exception& e) {
        what = Utf8ToWide(e.what());
    } catch (...) {
    }
    const std::wstring text = std::wstring(L"TOperationThread.") + step + (what.empty() ? L"" : L": " + what);
    LogException(text);
    // Only the first failure is kept; later ones still go to the logs.
    if (FFailure.empty()) FFailure = text;
    LogBoth(Text(TLang::v120_ErrorOccured) + L" " + text);
    return false;
}

// ---------------------------------------------------------------- main-thread steps

int TOperationThread::Ask(int lParam) {
    // Without a window nothing can be asked: the item is passed over.
    int answer = oaSkip;
    // The lambda writes into a local by reference, so the code relies on Synchronize returning
    // only after the main thread has run it. The worker therefore stands still until the question
    // is answered.
    Synchronize([&] {
        if (RealWindow(FMainWnd))
            answer = static_cast<int>(SendMessageW(FMainWnd, WM_ZANT_OPERATION, OPERATION_QUESTION, lParam));
    });
    return answer;
}

// Takes a snapshot of the counters and texts on the worker and has the main thread write it into
// the progress cells. A throttled call that comes too early is dropped, which loses nothing
// lasting, because each snapshot holds running totals and not differences. With message set, the
// current file texts go along and the progress window is notified.
void TOperationThread::Publish(bool throttled, bool message, bool wait) {
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x60 the
    // difference is 0x70, or 112 ms, which is past the limit.
    if (throttled && GetTickCount() - FLastPublish <= kPublishMs) return;
    FLastPublish = GetTickCount();
    // What the worker knows now, taken here, so the main thread may put it in place later.
    struct TShot {
        // Orders the snapshots, since a posted one can reach the main thread after a newer one
        // that was shown directly.
        uint64_t Stamp;
        TCopySafeProgress* Cells;
        // A posted snapshot can outlive the cells it points to; the expired pointer is how Show
        // notices.
        std::weak_ptr<const int> CellsAlive;
        HWND ProgressWnd;
        int Phase;
        bool SyncFlag, Message;
        TOpCounters N;
        int32_t Errors;
        int64_t ErrorBytes;
        std::wstring Text1, Text2;
        void Show() const {
            // Must come before Cells is dereferenced.
            if (CellsAlive.expired()) return;
            TCopySafeProgress& c = *Cells;
            // A snapshot no newer than the one shown last is dropped, so the figures do not jump
            // back.
            if (Stamp <= c.ShownStamp) return;
            c.ShownStamp = Stamp;
            c.DeleteDirty = SyncFlag ? 1 : 0;
            // Phase 1 fills the delete figures and phase 2 the copy figures. In phase 0 only the
            // stamp and the flag are written.
            if (Phase == 1) {
                c.FilesToDelete = N.FilesToDelete;
                c.BytesToDelete = N.BytesToDelete;
                c.FilesDeleted = N.FilesProcessed;
                c.BytesDeleted = N.BytesProcessed;
                c.DeleteErrors = Errors;
                c.DeleteErrorBytes = ErrorBytes;
                if (Message) {
                    c.CurrentFileText = Text1;
                    if (RealWindow(ProgressWnd)) PostMessageW(ProgressWnd, WM_ZANT_OPERATION, OPERATION_PROGRESS, 1);
                }
            } else if (Phase == 2) {
                if (Message) {
                    c.CopyFromText = Text1;
                    c.CopyToText = Text2;
                    if (RealWindow(ProgressWnd)) PostMessageW(ProgressWnd, WM_ZANT_OPERATION, OPERATION_PROGRESS, 2);
                }
                c.FilesToCopy = N.FilesToCopy;
                c.BytesToCopy = N.BytesToCopy;
                c.FilesCopied = N.FilesHandled;
                c.BytesCopied = N.BytesCopied;
                c.CurrentDone = N.CurrentDone;
                c.CurrentSize = N.CurrentSize;
                c.CopyErrors = Errors;
                c.CopyErrorBytes = ErrorBytes;
            }
        }
    };
    // Shared by all runs in the process, so the numbers keep rising from one run to the next. A
    // counter that began again for each thread could fall below the stamp left in cells used
    // before, and its updates would be ignored.
    static std::atomic<uint64_t> stamps{0};
    const bool deleting = FPhase == 1;
    // Everything is copied here on the worker, so the main thread does not read FSteps or FTotals
    // while the worker changes them. The initializers follow the field order of TShot.
    TShot shot{++stamps,
               FCells,
               FCells->Alive,
               FProgressWnd,
               FPhase,
               FSyncFlag,
               message,
               FSteps.Counters,
               deleting ? FTotals.DeleteErrorCount() : FTotals.CopyErrorCount(),
               deleting ? FTotals.DeleteErrors[0].Bytes + FTotals.DeleteErrors[1].Bytes
                        : FTotals.CopyErrors[0].Bytes + FTotals.CopyErrors[1].Bytes,
               message ? (deleting ? FSteps.CurrentDeleteText : FSteps.CurrentCopyFrom) : std::wstring(),
               message && !deleting ? FSteps.CurrentCopyTo : std::wstring()};
    // Posting lets the worker go on at once, so the lambda holds its own copy of the snapshot. If
    // posting is refused, the update falls through to the waiting call below.
    if ((throttled || !wait) && PostToMainThread([shot] { shot.Show(); })) return;
    // A reference is enough here, as this frame stays alive while the worker waits.
    Synchronize([&] { shot.Show(); });
}

void TOperationThread::NotifyAborted() {
    // The latest counts are sent ahead of the stop notice and without throttling, so they are not
    // lost to the time limit.
    Publish(false);
    Synchronize([&] {
        if (RealWindow(FMainWnd)) SendMessageW(FMainWnd, WM_ZANT_OPERATION, OPERATION_ABORTED, 0);
    });
}

// ---------------------------------------------------------------- the run

void TOperationThread::Execute() {
    // Puts the settings into the file steps and zeroes counters, totals and flags before anything
    // is published or logged.
    TScanData& s = *FStore;
    FSteps.RunRule = FSet.OverwriteMode;
    FSteps.SafeCopy = FSet.SafeCopy;
    FSteps.ContentCompare = FSet.ContentCompare;
    FSteps.UseRecycleBin = FSet.UseRecycleBin;
    TOpCounters& n = FSteps.Counters;
    n = TOpCounters{};
    FTotals = TOperationTotals{};
    FSyncFlag = false;
    FPhase = 0;
    // The copy totals come from the plan for a synchronization and from the selection for Copy To,
    // where both sides may add up. A delete run leaves them at zero and gets its own totals in
    // DeleteFiles.
    if (FSet.OperationKind == okSynchronize) {
        n.FilesToCopy = s.PlanTotals.CopyFromLeftCount + s.PlanTotals.CopyFromRightCount;
        n.BytesToCopy = static_cast<int64_t>(s.PlanTotals.CopyFromLeftBytes + s.PlanTotals.CopyFromRightBytes);
    } else if (FSet.OperationKind == okCopyTo) {
        if (FSet.OpFlags & ofCopyLeft) {
            n.FilesToCopy += s.LeftStats.SelectedCount;
            n.BytesToCopy += static_cast<int64_t>(s.LeftStats.SelectedBytes);
        }
        if (FSet.OpFlags & ofCopyRight) {
            n.FilesToCopy += s.RightStats.SelectedCount;
            n.BytesToCopy += static_cast<int64_t>(s.RightStats.SelectedBytes);
        }
    }
    s.LogFull.Open();
    s.LogError.Open();
    FStartText = NowLogTimeText();
    FLastPublish = GetTickCount();
    // Emptied before the run, so the pairs handled at the end stem from this run alone.
    FSteps.FolderTimePairs.clear();

    // The roots of every folder pair, by side.
    FRoots.clear();
    for (uint32_t d = 0; d < s.lstDir.Count(); ++d) {
        const TCmpDirItem& r = s.lstDir[d];
        // Only root folders have no parent. A negative pair or a side other than 0 or 1 would
        // index outside FRoots.
        if (r.Parent != -1 || r.PairIndex < 0 || r.Side > 1) continue;
        // Pairs may come in any order: if pair 2 comes first, the list grows to three entries, and
        // 0 and 1 hold empty roots until their own folders are met. Roots that stay empty are
        // passed over by the users of this list.
        if (FRoots.size() <= static_cast<size_t>(r.PairIndex)) FRoots.resize(static_cast<size_t>(r.PairIndex) + 1);
        FRoots[static_cast<size_t>(r.PairIndex)][r.Side] = WithBackslash(s.GetDirFullPath(static_cast<int32_t>(d)));
    }

    // The outer guard catches what is thrown outside the inner phases, for example while a result
    // table is being written. The memory lines and CloseLogs below are still reached.
    RunPhase(L"Run", [&] {
        switch (FSet.OperationKind) {
            case okSynchronize: RunSynchronization(); break;
            case okCopyTo: RunCopyTo(); break;
            case okDelete: RunDelete(); break;
            default: break;
        }
    });
    // Folders of a run that failed are not given their partners' times as if they were in step.
    if (FSet.CopyFolderTimes && !RunFailed()) Swallowing(L"FolderTimePairs", [&] { AddFolderTimePairs(); });
    // Comes after all copying and deleting, because changing a folder's contents makes the file
    // system update its write time. It runs even when the setting is off or the run failed, for
    // pairs that the file steps may have noted themselves.
    Swallowing(L"CopyFolderTimes", [&] { CopyFolderTimes(); });
    FSteps.FolderTimePairs.clear();
    FSteps.FolderTimePairs.shrink_to_fit();

    uint32_t currentKB = 0, peakKB = 0;
    GetWorkingSetKB(currentKB, peakKB);
    // The shift by 10 divides by 1024 and brings the stored peak to KB like the two other figures:
    // 1048576 becomes 1024.
    LogBoth(Fmt(TLang::v120_MemoryUsage, {FormatInt64Thousands(static_cast<int64_t>(s.MemoryPeak >> 10), FSet.ThousandSep),
                                          FormatInt64Thousands(currentKB, FSet.ThousandSep),
                                          FormatInt64Thousands(peakKB, FSet.ThousandSep)}));
    LogBoth(kSeparator + L"\r\n");
    CloseLogs();
}

// The full log is kept after every run, the error log only when there is something to tell. Start
// and end lines go to both logs, so the error log has content even without errors and must be
// cleared on purpose. A stop by itself does not keep it, but declined files do, since they are
// counted as errors.
void TOperationThread::CloseLogs() {
    FStore->LogFull.Flush();
    FStore->LogFull.Finish();
    // Files the plan left out are no success either: their line keeps the error log.
    if (FTotals.CopyErrorCount() + FTotals.DeleteErrorCount() == 0 && !RunFailed() && FSet.HeldBackCount <= 0) {
        FStore->LogError.Clear();
    } else {
        FStore->LogError.Flush();
        FStore->LogError.Finish();
    }
}

// Copies first and deletes afterwards, then writes the results of both. Whether deleting may start
// depends on the copy phase having ended without an exception and on no stop being requested.
void TOperationThread::RunSynchronization() {
    const TSyncPlanTotals& p = FStore->PlanTotals;
    // Phase 1 is set although copying comes first, so that this update carries the expected delete
    // totals to the progress cells. CopyFiles then switches to phase 2.
    FPhase = 1;
    FSyncFlag = true;
    FSteps.Counters.FilesToDelete = p.DeleteLeftCount + p.DeleteRightCount;
    FSteps.Counters.BytesToDelete = static_cast<int64_t>(p.DeleteLeftBytes + p.DeleteRightBytes);
    // The progress window may still be opening: the run does not wait for it.
    Publish(false, true, false);

    LogBoth(kSeparator);
    LogBoth(Fmt(TLang::v120_SyncStarted, {FStartText}) + L"\r\n");
    PlanTable();
    LogFull(Text(TLang::v120_CopyingFiles));
    // False only when the phase threw. Failures of single files and a stop request still give
    // true; the stop is tested separately before deleting.
    const bool copied = RunPhase(L"CopyFiles", [&] { CopyFiles(); });
    const TOperationTotals& t = FTotals;
    if (t.Copied[0].Count + t.Copied[1].Count + t.CopyErrorCount() > 0) {
        LogFull(Text(TLang::v120_CopiedFiles));
        // Copies are counted by source side, so what arrived on the left is found under index 1,
        // the right side.
        LogFull(L"   " + Fmt(TLang::v120_ToLeftSide, {CountSizeText(t.Copied[1])}));
        LogFull(L"   " + Fmt(TLang::v120_ToRightSide, {CountSizeText(t.Copied[0])}));
        LogFull(L"   " + Fmt(TLang::v120_ErrorsCopying, {CountText(t.CopyErrorCount())}));
    }
    LogBoth(L"");
    // Deleting after a copy phase that broke off would remove files whose copies were never made.
    if (copied) {
        LogFull(Text(TLang::v120_DeletingFiles));
        if (!Terminated() && p.DeleteLeftCount + p.DeleteRightCount > 0)
            RunPhase(L"DeleteFiles", [&] { DeleteFiles(); });
        if (t.Deleted[0].Count + t.Deleted[1].Count + t.DeleteErrorCount() > 0) DeletedBlock();
    }

    LogBoth(L"");
    LogBoth(Text(TLang::v120_SyncResults));
    LogBoth(TableLine(L"", {Text(TLang::v120_OnLeftSide), Text(TLang::v120_OnRightSide), Text(TLang::v120_Error)}));
    LogBoth(TableLine(Text(TLang::v120_CopiedFiles),
                      {CountSizeText(t.Copied[1]), CountSizeText(t.Copied[0]), CountText(t.CopyErrorCount())}));
    // No swap of indexes here, unlike the row above: a deletion belongs to the side it was made
    // on.
    LogBoth(TableLine(Text(TLang::v120_DeletedFiles),
                      {CountSizeText(t.Deleted[0]), CountSizeText(t.Deleted[1]), CountText(t.DeleteErrorCount())}) +
            L"\r\n");
    EndLines(TLang::v120_SyncTerminated, TLang::v120_SyncCompleted, TLang::s_SyncFailed);
}

// Copies the selected files into one chosen folder. The totals are reported by where the files
// came from, so the source index is used unswapped.
void TOperationThread::RunCopyTo() {
    LogBoth(kSeparator);
    LogBoth(Fmt(TLang::v120_CopyToStarted, {FStartText}) + L"\r\n");
    LogBoth(FormatLang(L"%s: '%s'%s", {Text(TLang::cap_gbxControls), FSet.CopyToFolder, L"\r\n"}));
    LogFull(Text(TLang::v120_CopyingFiles));
    // The result is not needed: no phase follows, and EndLines looks up the failure itself.
    RunPhase(L"CopyFiles", [&] { CopyFiles(); });
    const TOperationTotals& t = FTotals;
    if (t.Copied[0].Count + t.Copied[1].Count + t.CopyErrorCount() > 0) {
        LogFull(L"\r\n" + Text(TLang::v120_CopiedFiles));
        LogFull(L"   " + Fmt(TLang::v121_fromLeft, {CountSizeText(t.Copied[0])}));
        LogFull(L"   " + Fmt(TLang::v121_fromRight, {CountSizeText(t.Copied[1])}));
        LogFull(L"   " + Fmt(TLang::v120_ErrorsCopying, {CountText(t.CopyErrorCount())}));
    }
    LogBoth(L"");
    EndLines(TLang::v120_CopyToTerminated, TLang::v120_CopyToCompleted, TLang::s_CopyToFailed);
}

void TOperationThread::RunDelete() {
    const TSyncPlanTotals& p = FStore->PlanTotals;
    LogBoth(kSeparator);
    LogBoth(Fmt(TLang::v120_DeleteStarted, {FStartText}) + L"\r\n");
    PlanTable();
    LogFull(Text(TLang::v120_DeletingFiles));
    const TOperationTotals& t = FTotals;
    // With nothing planned the phase is not entered at all, so the result table is written with
    // zero totals.
    if (p.DeleteLeftCount + p.DeleteRightCount > 0) {
        RunPhase(L"DeleteFiles", [&] { DeleteFiles(); });
        if (t.Deleted[0].Count + t.Deleted[1].Count + t.DeleteErrorCount() > 0) DeletedBlock();
    }
    LogBoth(L"");
    LogBoth(Text(TLang::v120_DeleteResults));
    LogBoth(TableLine(L"", {Text(TLang::v120_OnLeftSide), Text(TLang::v120_OnRightSide), Text(TLang::v120_Error)}));
    LogBoth(TableLine(Text(TLang::v120_DeletedFiles),
                      {CountSizeText(t.Deleted[0]), CountSizeText(t.Deleted[1]), CountText(t.DeleteErrorCount())}) +
            L"\r\n");
    EndLines(TLang::v120_DeleteTerminated, TLang::v120_DeleteCompleted, TLang::s_DeleteFailed);
}

// ---------------------------------------------------------------- copy phase

bool TOperationThread::NextCopyItem(TItem& item) {
    // Fetches the next file to copy, with FPos and FRevisit keeping the place between calls. With
    // a plan, FPos counts entries of lstOperation from 0; for Copy To it counts table rows from 1.
    // CopyFiles must set both before the first call.
    const TScanData& s = *FStore;
    // Fills everything but ContentEqual, which the caller sets. TargetAbsent is reset because the
    // same item object is used for every call.
    auto fill = [&](int side, int32_t file) {
        const TCmpFileItem& f = s.lstFile[static_cast<uint32_t>(file)];
        const int32_t dir = f.DirIndex;
        item.Side = side;
        item.File = file;
        item.Pair = s.lstDir[static_cast<uint32_t>(dir)].PairIndex;
        item.SourceFolder = WithBackslash(s.GetDirFullPath(dir));
        item.Relative = (FSet.OpFlags & ofKeepStructure) ? s.GetDirRelPath(dir) : std::wstring();
        item.Name = s.GetFileName(static_cast<uint32_t>(file));
        item.Size = static_cast<int64_t>(f.Size);
        item.WriteTime = f.WriteTime;
        item.TargetAbsent = false;
        if (FSet.OpFlags & ofSyncPlan) {
            const size_t pair = static_cast<size_t>(item.Pair);
            // A plan copies to the opposite side, hence 1 - side. A pair index of -1 turns into a
            // huge size_t and fails the comparison, so the root becomes empty and CopyFiles passes
            // the item over.
            item.TargetRoot = pair < FRoots.size() ? FRoots[pair][1 - side] : std::wstring();
        } else {
            item.TargetRoot = FSet.CopyToFolder;
        }
    };
    const uint32_t files = s.lstFile.Count();
    // A row without a file on one side holds a negative index there.
    auto valid = [&](int32_t file) { return file >= 0 && static_cast<uint32_t>(file) < files; };

    if (FSet.OpFlags & ofSyncPlan) {
        while (FPos < s.lstOperation.Count()) {
            const TCmpRowItem& row = s.lstOperation[FPos++];
            int side = -1;
            // In this list Kind holds the action for the left file and Selected the one for the
            // right file. A row yields at most one copy, and the left file is looked at first.
            if (row.Kind == saCopyFrom && valid(row.LeftFile)) side = 0;
            else if (row.Selected == saCopyFrom && valid(row.RightFile)) side = 1;
            if (side < 0) continue;
            fill(side, side == 0 ? row.LeftFile : row.RightFile);
            item.ContentEqual = (row.Mark & ckContentEqual) != 0;
            // The row's other file tells about the target only when the folder structure is kept.
            // Otherwise the file goes straight into the root, where the comparison says nothing
            // about that name.
            item.TargetAbsent = (FSet.OpFlags & ofKeepStructure) && !valid(side == 0 ? row.RightFile : row.LeftFile);
            return true;
        }
        return false;
    }
    // Copy To: the selected rows of the table; a row with both files gives the left one first.
    const int32_t count = s.RowCount();
    const bool wantLeft = FSet.OpFlags & ofCopyLeft, wantRight = FSet.OpFlags & ofCopyRight;
    while (FPos >= 1 && static_cast<int32_t>(FPos) <= count) {
        const int32_t row = static_cast<int32_t>(FPos);
        if (s.GetRowSelected(row) && !s.IsFolderRow(row)) {
            const bool left = wantLeft && s.RowHasFile(row, true), right = wantRight && s.RowHasFile(row, false);
            // A row with both files is visited twice. For row 5 the first call returns the left
            // file, sets FRevisit and leaves FPos at 5; the second skips this branch, clears the
            // flag, returns the right file and moves FPos to 6.
            if (!FRevisit && left) {
                if (right) FRevisit = true;
                else ++FPos;
                fill(0, s.GetRowFile(row, true));
                item.ContentEqual = false;
                return true;
            }
            FRevisit = false;
            if (right) {
                ++FPos;
                fill(1, s.GetRowFile(row, false));
                item.ContentEqual = false;
                return true;
            }
        }
        // Reached by rows that are not selected, are folders or have no wanted file.
        FRevisit = false;
        ++FPos;
    }
    return false;
}

// Turns the file number given to CopyOneFile back into a path, so a message can name the file that
// wrote a target earlier in the run. A number outside the list gives an empty path.
std::wstring TOperationThread::SourcePath(uint64_t file) const {
    const TScanData& s = *FStore;
    if (file >= s.lstFile.Count()) return {};
    const uint32_t i = static_cast<uint32_t>(file);
    return WithBackslash(s.GetDirFullPath(s.lstFile[i].DirIndex)) + s.GetFileName(i);
}

// Copies the items from NextCopyItem one by one and sorts each outcome into the totals and logs.
// Failed and skipped files do not end the loop; only a stop request or an exception does.
void TOperationThread::CopyFiles() {
    FPhase = 2;
    FSteps.ClearAnswers();
    const uint32_t cn = FSet.Confirmations;
    // A confirmation that is switched off becomes a standing answer, so no question is asked.
    // Hidden and read-only targets each have their own slot.
    FSteps.OverwriteYesAll[0] = !(cn & cnOverwriteHidden);
    FSteps.OverwriteYesAll[1] = !(cn & cnOverwriteReadOnly);
    FSteps.SkipAllErrors = !(cn & cnOverwriteErrors);
    FPos = (FSet.OpFlags & ofSyncPlan) ? 0 : 1;
    FRevisit = false;

    // Temporary files of killed runs, by their folder: the first copy into a folder removes its own.
    TTempLeftovers leftovers;
    // The key is the folder in upper case with its backslash, as in "D:\OUT\" for a file in
    // "D:\Out\". For a path without a backslash, npos + 1 wraps to 0 and the key is empty.
    for (const std::wstring& path : FStore->TempFiles)
        leftovers[UpperCopy(path.substr(0, path.find_last_of(L'\\') + 1))].push_back(path);

    TOpCounters& n = FSteps.Counters;
    bool reached = false;
    bool haveFolder = false;
    std::wstring lastRelative;
    int32_t lastPair = -1;
    TItem item;
    while (NextCopyItem(item)) {
        // Without a root the name would be taken relative to the current directory. Such an item
        // is neither counted nor logged.
        if (item.TargetRoot.empty()) continue;
        // Neighbouring files mostly share their folder, so the chain is created only when the
        // relative path or the pair changes. The pair matters because two pairs can hold the same
        // relative path under different roots.
        if ((FSet.OpFlags & ofKeepStructure) && (!haveFolder || item.Relative != lastRelative || item.Pair != lastPair)) {
            FSteps.CreateFolderChain(item.TargetRoot, item.Relative, item.SourceFolder);
            lastRelative = item.Relative;
            lastPair = item.Pair;
            haveFolder = true;
        }
        const std::wstring targetFolder = item.TargetRoot + item.Relative;
        // Source and target are the same folder, so the file would be copied onto itself. Upper
        // case is used because Windows file names normally ignore case.
        if (UpperCopy(item.SourceFolder) == UpperCopy(targetFolder)) continue;
        reached = true;
        if (!leftovers.empty()) RemoveTempLeftovers(leftovers, targetFolder);

        // Baseline for the byte counter, which may move while the file is being copied. It is
        // later either restored or raised by exactly one file size.
        const int64_t bytesBefore = n.BytesCopied;
        TCopyItem copy{item.SourceFolder, targetFolder, item.Name, item.Size, item.WriteTime, item.ContentEqual,
                       item.TargetAbsent, static_cast<uint64_t>(item.File)};
        // The name in copy is read again afterwards for the real target, as it can differ from
        // item.Name after an automatic rename.
        const TCopyResult r = FSteps.CopyOneFile(copy);
        // Stopped inside the file: nothing of it was kept, so it is neither counted nor logged;
        // unless an unsafe copy had already emptied the old target, which is then gone, and that
        // loss is a failure the logs must show.
        const bool targetLost = r.FailedKind == 0 && r.Code == ERROR_OPERATION_ABORTED && r.Rule == omOverwrite &&
                                FFS.GetAttr(targetFolder + copy.Name) == INVALID_FILE_ATTRIBUTES;
        // So is a temporary file that could not be removed.
        if (r.FailedKind == 0 && r.Code == ERROR_OPERATION_ABORTED && Terminated() && !targetLost &&
            r.TempLeft.empty()) {
            n.BytesCopied = bytesBefore;
            n.CurrentDone = 0;
            NotifyAborted();
            break;
        }
        // A file that ended is counted and logged before a stop request is looked at.
        n.FilesHandled += 1;
        // Failed and skipped files also advance by their full size, so the progress can reach its
        // total. With 1000 bytes before and a file of 500 the counter becomes 1500, however much
        // was really written.
        n.BytesCopied = bytesBefore + copy.Size;
        const std::wstring source = item.SourceFolder + item.Name;
        const std::wstring target = targetFolder + copy.Name;
        const std::wstring time = NowLogTimeText();
        const std::wstring size = FormatBigThousands(0, 0, copy.Size, FSet.ThousandSep);
        if (r.Code != 0) {
            FTotals.CopyErrors[item.Side].Add(copy.Size);
            const std::wstring why = r.WrittenInRun ? Fmt(TLang::s_TargetWrittenInRun, {SourcePath(r.WrittenBy)})
                                                    : SysErrorText(r.Code);
            LogBoth(Fmt(TLang::v120_fmt_Failed,
                        {time, source, target, why, r.ConcernsSource ? source : targetFolder + item.Name}));
        } else if (r.Rule == omSkip) {
            // A skipped file counts as an error, since its target is not up to date; this also
            // makes CloseLogs keep the error log.
            FTotals.CopyErrors[item.Side].Add(copy.Size);
            LogBoth(Fmt(TLang::v120_fmt_Skip, {time, source, size, target}));
        } else {
            FTotals.Copied[item.Side].Add(copy.Size);
            LogFull(Fmt(r.Rule == omAutoRename ? TLang::v120_fmt_Rename : TLang::v120_fmt_Success,
                        {time, source, size, target}));
        }
        // Separate from the outcome above: even a successful copy may leave a temporary file to
        // report.
        if (!r.TempLeft.empty()) LogBoth(Fmt(TLang::s_TempNotRemoved, {time, r.TempLeft, SysErrorText(r.TempCode)}));
        Publish(true);
        if (!CheckPause() || Terminated()) {
            NotifyAborted();
            break;
        }
    }
    // Also written when there were items but all of them lacked a root or lay in the target folder
    // already.
    if (!reached) LogFull(L"  " + Text(TLang::v120_NoCopy));
    FSteps.CurrentCopyFrom.clear();
    FSteps.CurrentCopyTo.clear();
    n.CurrentDone = 0;
    Publish(false);
}

// Handles one target folder's leftovers and then drops its entry, so later files in the same
// folder cause no second try. The folder must end with a backslash to match the keys built in
// CopyFiles.
void TOperationThread::RemoveTempLeftovers(TTempLeftovers& leftovers, const std::wstring& folder) {
    const auto it = leftovers.find(UpperCopy(folder));
    if (it == leftovers.end()) return;
    for (const std::wstring& path : it->second) {
        // One whose writer still runs is another copy's, which is not done with it.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!FFS.GetAttrEx(path, data)) continue;
        if (ProgramMayRun(SafeCopyTempWriter(path.c_str() + path.find_last_of(L'\\') + 1), data.ftCreationTime))
            continue;
        // Windows refuses to delete a read-only file, so its attributes are reset first.
        FFS.SetAttr(path, FILE_ATTRIBUTE_NORMAL);
        if (FFS.Delete(path)) {
            LogFull(Fmt(TLang::s_TempLeftoverRemoved, {NowLogTimeText(), path}));
            continue;
        }
        // Read directly after the failed call, before logging or formatting can overwrite the
        // error code.
        const DWORD code = GetLastError();
        // A file that has meanwhile gone needs no message.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            LogBoth(Fmt(TLang::s_TempNotRemoved, {NowLogTimeText(), path, SysErrorText(code)}));
    }
    leftovers.erase(it);
}

// ---------------------------------------------------------------- delete phase

void TOperationThread::DeleteItem(const std::wstring& folder, const std::wstring& name, int64_t size, int side,
                                  bool& declined) {
    // Deletes one file but only notes the outcome in the batch of its side. Totals and log lines
    // wait for CheckDeletes, which runs when the folder changes or the phase ends, so published
    // error counts may lag behind.
    const std::wstring path = folder + name;
    bool skipped = false;
    const DWORD code = FSteps.DeleteOneFile(path, size, skipped);
    // Tells DeleteFiles that the file was refused or failed, which spares the user another stop
    // notice if the run ends here.
    declined = skipped || code != 0;
    // A stop request can end the step before it touched the file: such a file is not counted.
    if (code == 0 && !skipped && Terminated() && FFS.GetAttr(path) != INVALID_FILE_ATTRIBUTES) {
        declined = false;
        return;
    }
    TOpCounters& n = FSteps.Counters;
    n.FilesProcessed += 1;
    n.BytesProcessed += size;
    TDeleteBatch& batch = FDeleteBatches[static_cast<size_t>(side)];
    if (batch.Folder != folder) {
        // The old folder must be settled before Folder is replaced, because CheckDeletes builds
        // its paths from it.
        CheckDeletes(side);
        batch.Folder = folder;
    }
    batch.Files.push_back({name, size, code, skipped, false});
    Publish(true, false);
}

// Settles the batch of one side: checks whether the files reported as deleted are really gone,
// then counts and logs each entry. Checking by folder needs one StillThere call for many names.
void TOperationThread::CheckDeletes(int side) {
    TDeleteBatch& batch = FDeleteBatches[static_cast<size_t>(side)];
    std::vector<std::wstring> names;
    std::vector<size_t> at;
    for (size_t i = 0; i < batch.Files.size(); ++i) {
        if (batch.Files[i].Code != 0 || batch.Files[i].Skipped) continue;
        names.push_back(batch.Files[i].Name);
        // Maps a position in names back to the batch. If files 0 and 2 succeeded and 1 failed, at
        // holds 0 and 2, so a result of 1 from StillThere means batch file 2.
        at.push_back(i);
    }
    for (const size_t k : FSteps.StillThere(batch.Folder, names)) {
        TDeleted& f = batch.Files[at[k]];
        // Any nonzero code would do to send the entry to the failure branch below; the flag makes
        // the log give the special text instead of this error's own.
        f.Code = ERROR_ACCESS_DENIED;
        f.StillThere = true;
    }
    const std::wstring time = batch.Files.empty() ? std::wstring() : NowLogTimeText();
    for (const TDeleted& f : batch.Files) {
        const std::wstring path = batch.Folder + f.Name;
        const std::wstring size = FormatBigThousands(0, 0, f.Size, FSet.ThousandSep);
        if (f.Code != 0) {
            FTotals.DeleteErrors[side].Add(f.Size);
            const std::wstring why = f.StillThere ? Text(TLang::s_StillThere) : SysErrorText(f.Code);
            LogBoth(Fmt(TLang::v120_fmt_FailedDel, {time, path, why}));
        } else if (f.Skipped) {
            // Like skipped copies, declined deletions are counted with the errors.
            FTotals.DeleteErrors[side].Add(f.Size);
            LogBoth(Fmt(TLang::v120_fmt_SkipDel, {time, path, size}));
        } else {
            FTotals.Deleted[side].Add(f.Size);
            LogFull(Fmt(TLang::v120_fmt_SuccessDel, {time, path, size}));
        }
    }
    // Without this a second call, such as the final one, would count and log the same files again.
    batch.Files.clear();
}

// Walks the plan and deletes the marked files of both sides. Results pass through the two batches,
// so both must be settled on every way out, including an exception.
void TOperationThread::DeleteFiles() {
    const TScanData& s = *FStore;
    const TSyncPlanTotals& p = s.PlanTotals;
    FPhase = 1;
    FSteps.ClearAnswers();
    const uint32_t cn = FSet.Confirmations;
    FSteps.DeleteYesAll[0] = !(cn & cnDeleteHidden);
    FSteps.DeleteYesAll[1] = !(cn & cnDeleteReadOnly);
    FSteps.SkipAllErrors = !(cn & cnDeleteErrors);
    FSteps.UseRecycleBin = FSet.UseRecycleBin;
    TOpCounters& n = FSteps.Counters;
    // Started afresh so that the delete progress does not depend on earlier counts.
    n.FilesProcessed = 0;
    n.BytesProcessed = 0;
    n.FilesToDelete = p.DeleteLeftCount + p.DeleteRightCount;
    n.BytesToDelete = static_cast<int64_t>(p.DeleteLeftBytes + p.DeleteRightBytes);
    FDeleteBatches = {};
    Publish(false);

    const uint32_t files = s.lstFile.Count();
    bool found = false;
    auto checkAll = [&] {
        CheckDeletes(0);
        CheckDeletes(1);
    };
    try {
        for (uint32_t i = 0; i < s.lstOperation.Count(); ++i) {
            const TCmpRowItem row = s.lstOperation[i];
            bool declined = false;
            for (int side = 0; side < 2; ++side) {
                // Each side has its own action, so unlike copying, one row can give a deletion on
                // both sides.
                const uint8_t action = side == 0 ? row.Kind : row.Selected;
                const int32_t file = side == 0 ? row.LeftFile : row.RightFile;
                if (action != saDelete || file < 0 || static_cast<uint32_t>(file) >= files) continue;
                const std::wstring folder = s.GetDirFullPath(s.lstFile[static_cast<uint32_t>(file)].DirIndex);
                // An empty folder would leave a bare file name, which Windows resolves against the
                // current directory, and a file elsewhere could be deleted.
                if (folder.empty()) continue;
                found = true;  // also when a stop leaves it untouched: there were files to delete
                // Leaves only the loop over the sides; the test after it ends the walk through the
                // rows.
                if (Terminated()) break;
                DeleteItem(WithBackslash(folder), s.GetFileName(static_cast<uint32_t>(file)),
                           static_cast<int64_t>(s.lstFile[static_cast<uint32_t>(file)].Size), side, declined);
            }
            if (!CheckPause() || Terminated()) {
                // A user who ended the run in a question of this file needs no further notice.
                if (!declined) {
                    Synchronize([&] {
                        if (RealWindow(FMainWnd)) SendMessageW(FMainWnd, WM_ZANT_OPERATION, OPERATION_ABORTED, 0);
                    });
                }
                break;
            }
        }
    } catch (...) {
        checkAll();  // what was deleted before is told all the same
        throw;
    }
    // The last folder of each side is still waiting at this point, and the final Publish needs its
    // totals.
    checkAll();
    if (!found) LogFull(L"  " + Text(TLang::v120_NoDelete));
    Publish(false);
}

// ---------------------------------------------------------------- folder times

void TOperationThread::AddFolderTimePairs() {
    const TScanData& s = *FStore;
    // Side 0 is the left one, so a set direction takes the times from left to right.
    const uint8_t source = FSet.FolderTimeDirection ? 0 : 1;
    for (uint32_t d = 0; d < s.lstDir.Count(); ++d) {
        const TCmpDirItem& r = s.lstDir[d];
        if (!r.Paired || r.Side != source) continue;
        const size_t pair = static_cast<size_t>(r.PairIndex);
        if (r.PairIndex < 0 || pair >= FRoots.size()) continue;
        const std::wstring rel = s.GetDirRelPath(static_cast<int32_t>(d));
        const std::wstring& from = FRoots[pair][source];
        const std::wstring& to = FRoots[pair][1 - source];
        if (from.empty() || to.empty()) continue;
        FSteps.FolderTimePairs.emplace_back(from + rel, to + rel);
    }
}

// Carries the three times of each source folder over to its partner. A pair whose folders cannot
// be opened or read is passed over without a log line.
void TOperationThread::CopyFolderTimes() {
    for (const auto& [from, to] : FSteps.FolderTimePairs) {
        TFileHandle source, target;
        FILETIME creation, access, write;
        // CreateFileW opens a directory only with the backup semantics flag, which is why both
        // calls pass it.
        if (!FFS.Open(source, FolderHandlePath(from), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS) ||
            !FFS.GetTime(source, creation, access, write))
            continue;
        if (!FFS.Open(target, FolderHandlePath(to), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_ATTRIBUTE_NORMAL))
            continue;
        // The result is not looked at: a folder that refuses the new times keeps its own, and the
        // loop goes on.
        FFS.SetTime(target, creation, access, write);
    }
}
