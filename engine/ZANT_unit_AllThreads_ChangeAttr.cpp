/*
 * Gives the selected files new attributes and, when asked, new time stamps, on a background
 * thread. Execute takes one path at a time from NextFile and hands it to ChangeOneFile, which
 * reads the old attributes, changes the times first and sets the final attributes last. Steps run
 * through RunStep, which on failure asks AskError whether to try again or pass the file. Answers
 * that cover later failures stay in FSkipAll and FSkippedCodes for the rest of the job. Progress
 * cells and questions are written inside Synchronize.
 */
#include "engine/ZANT_unit_AllThreads_ChangeAttr.h"

#include "base/BKM_BaseFunctions.h"
#include "engine/ZANT_unit_CmpList.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- attribute and time rules

namespace {
uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
}  // namespace

// The constructor keeps the result in FTimes; when it is false, ChangeOneFile opens no file and
// only sets attributes.
bool ChangeAttrTimesToChange(const TChangeAttrSet& set) {
    if (!(set.Flags & (caCreated | caModified | caAccessed))) return false;
    return (set.Flags & caAbsoluteTimes) || set.ShiftDays != 0;
}

// A bit in both AttrSet and AttrClear ends up set. Example: old 0x21 (read-only, archive), set
// 0x02, clear 0x01 gives 0x02 | 0x20 = 0x22.
DWORD ChangeAttrNewAttributes(const TChangeAttrSet& set, DWORD old) {
    // NORMAL is valid only alone: it does not carry over next to a bit that is set.
    const DWORD attr = set.AttrSet | (old & ~(set.AttrClear | FILE_ATTRIBUTE_NORMAL));
    return attr ? attr : FILE_ATTRIBUTE_NORMAL;
}

bool ShiftFileTimeLocal(const FILETIME& utc, double days, FILETIME& out) {
    // Whole milliseconds on the local clock; days past the year 9999 are refused below.
    if (!std::isfinite(days) || std::fabs(days) > 4e6) return false;
    // Milliseconds times 10000 gives 100 ns ticks: half a day is 43,200,000 ms or 432,000,000,000
    // ticks. At the limit of 4e6 days the shift is about 3.5e18, which still fits in int64_t.
    const int64_t shift = std::llround(days * 86400000.0) * 10000;
    SYSTEMTIME st, local;
    FILETIME localTime;
    if (!FileTimeToSystemTime(&utc, &st) || !SystemTimeToTzSpecificLocalTime(nullptr, &st, &local) ||
        !SystemTimeToFileTime(&local, &localTime))
        return false;
    // The local time has lost the part finer than a millisecond: it is put back at the end.
    const int64_t moved = static_cast<int64_t>(Ticks(localTime)) + shift;
    // A FILETIME counts from 1601 and holds nothing earlier, so a shift back past that fails.
    if (moved < 0) return false;
    localTime.dwLowDateTime = static_cast<DWORD>(moved);
    localTime.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(moved) >> 32);
    // The way back to UTC uses the offset of the new date, not the old one. Example: 11:00 UTC is
    // 12:00 local at UTC+1; moved to a date at UTC+2 it becomes 10:00 UTC, still 12:00 local.
    if (!FileTimeToSystemTime(&localTime, &local) || local.wYear > 9999 ||
        !TzSpecificLocalTimeToSystemTime(nullptr, &local, &st) || !SystemTimeToFileTime(&st, &out))
        return false;
    const uint64_t value = Ticks(out) + Ticks(utc) % 10000;
    out.dwLowDateTime = static_cast<DWORD>(value);
    out.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return true;
}

// ---------------------------------------------------------------- the worker

TChangeAttrThread::TChangeAttrThread(TScanData* store, const TChangeAttrSet& set, HWND mainWnd, HWND progressWnd,
                                     TCopySafeProgress& cells, std::wstring errorCaption, bool skipAllErrors,
                                     TFileSystem& fs, std::shared_ptr<TJobControl> control)
    : TThread(std::move(control)),
      FStore(store),
      FSet(set),
      FMainWnd(mainWnd),
      FProgressWnd(progressWnd),
      FCells(cells),
      FFS(fs),
      FCaption(std::move(errorCaption)),
      FTimes(ChangeAttrTimesToChange(set)),
      FSkipAll(skipAllErrors) {}

// FRow and FRevisit carry the position between calls. With both sides wanted and present in row 5,
// the first call returns the left file and leaves FRow at 5 with FRevisit set; the second returns
// the right file and moves to row 6.
std::wstring TChangeAttrThread::NextFile() {
    const int32_t count = FStore ? FStore->RowCount() : 0;
    const bool wantLeft = FSet.Flags & caLeftSide, wantRight = FSet.Flags & caRightSide;
    auto pathOf = [&](int32_t row, bool left) {
        std::wstring path = FStore->GetRowFileDirPath(row, left);
        if (!path.empty() && path.back() != L'\\') path += L'\\';
        return path + FStore->GetRowFileName(row, left);
    };
    while (FRow >= 1 && FRow <= count) {
        const int32_t row = FRow;
        if (FStore->GetRowSelected(row)) {
            if (!FRevisit && wantLeft && FStore->RowHasFile(row, true)) {
                // The right file of the same row comes on the next call.
                if (wantRight && FStore->RowHasFile(row, false))
                    FRevisit = true;
                else
                    ++FRow;
                return pathOf(row, true);
            }
            FRevisit = false;
            if (wantRight && FStore->RowHasFile(row, false)) {
                ++FRow;
                return pathOf(row, false);
            }
        }
        // Needed for a row that lost its selection between its two calls: a flag left set would
        // make the next row's left file be passed over.
        FRevisit = false;
        ++FRow;
    }
    // Keeps the loop from starting again, so later calls return empty too.
    FRow = -1;
    return {};
}

void TChangeAttrThread::Execute() {
    FLastPublish = GetTickCount();
    for (;;) {
        if (!CheckPause()) return;
        const std::wstring path = NextFile();
        if (path.empty()) break;
        // Counted before the change, so skipped files are included.
        ++FHandled;
        ChangeOneFile(path);  // the layer applies the long-path rule
        // The unsigned difference stays right when the tick counter wraps to 0.
        if (GetTickCount() - FLastPublish > 100) {
            FCurrentText = path;
            PublishProgress();
        }
        if (Terminated()) return;
    }
    PublishProgress();
}

template <class Fn>
bool TChangeAttrThread::RunStep(uint32_t kind, const std::wstring& path, Fn step) {
    for (;;) {
        if (step()) return true;
        // Read straight after the step, before another call can replace it; a step that fails by
        // its own check has to set it.
        DWORD code = GetLastError();
        if (code == 0) code = ERROR_GEN_FAILURE;
        if (AskError(kind, code, path) != oaRetry) return false;
    }
}

void TChangeAttrThread::ChangeOneFile(const std::wstring& path) {
    DWORD old = INVALID_FILE_ATTRIBUTES;
    bool proceed = RunStep(caeReadAttributes, path, [&] {
        old = FFS.GetAttr(path);
        return old != INVALID_FILE_ATTRIBUTES;
    });
    if (!proceed) return;

    // Tells the failure paths below that the file has lost its read-only bit and needs its old
    // attributes back.
    bool cleared = false;
    if (FTimes) {
        // The times are written through FILE_WRITE_ATTRIBUTES, which a read-only file allows on
        // Windows; the bit is cleared first only for file systems that refuse it.
        if (old & FILE_ATTRIBUTE_READONLY) {
            const DWORD without = old & ~FILE_ATTRIBUTE_READONLY;
            proceed = RunStep(caeClearAttributes, path,
                              [&] { return FFS.SetAttr(path, without ? without : FILE_ATTRIBUTE_NORMAL); });
            cleared = proceed;
        }
        if (proceed) proceed = ChangeTimes(path);
        // A file that does not go on keeps the attributes it had.
        if (!proceed) {
            if (cleared) FFS.SetAttr(path, old);
            return;
        }
    }
    // Computed from the attributes read at the start, not the cleared ones, so a read-only bit the
    // set does not clear comes back.
    if (!RunStep(caeSetAttributes, path, [&] { return FFS.SetAttr(path, ChangeAttrNewAttributes(FSet, old)); }) &&
        cleared)
        FFS.SetAttr(path, old);
}

// The close step stands left of the &&, so it runs even after a failed read or write.
bool TChangeAttrThread::ChangeTimes(const std::wstring& path) {
    TFileHandle file;
    if (!RunStep(caeOpenFile, path, [&] {
            return FFS.Open(file, path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL);
        }))
        return false;
    FILETIME times[3]{};  // created, accessed, written
    bool proceed = RunStep(caeReadTimes, path, [&] { return FFS.GetTime(file, times[0], times[1], times[2]); });
    if (proceed)
        proceed = RunStep(caeWriteTimes, path, [&] {
            FILETIME next[3];
            if (!NewTimes(times, next)) {
                SetLastError(ERROR_INVALID_TIME);
                return false;
            }
            return FFS.SetTime(file, next[0], next[1], next[2]);
        });
    // A failed close has let the handle go as well: a retry finds nothing left to close.
    return RunStep(caeCloseFile, path, [&] { return file.Close(); }) && proceed;
}

// The order created, accessed, written must match GetTime and SetTime. A time not chosen is
// written back unchanged.
bool TChangeAttrThread::NewTimes(const FILETIME (&old)[3], FILETIME (&out)[3]) const {
    const uint32_t bits[3] = {caCreated, caAccessed, caModified};
    const FILETIME absolute[3] = {FSet.Created, FSet.Accessed, FSet.Modified};
    for (int k = 0; k < 3; ++k) {
        out[k] = old[k];
        if (!(FSet.Flags & bits[k])) continue;
        if (FSet.Flags & caAbsoluteTimes)
            out[k] = absolute[k];
        else if (!ShiftFileTimeLocal(old[k], FSet.ShiftDays, out[k]))
            return false;
    }
    return true;
}

// Returns only oaRetry or oaSkip; the other answers act through the state they change.
int TChangeAttrThread::AskError(uint32_t kind, DWORD code, const std::wstring& path) {
    if (FSkipAll) return oaSkip;
    // Matched by error code alone, whichever step failed: access denied skipped at opening is also
    // skipped when setting attributes.
    if (std::find(FSkippedCodes.begin(), FSkippedCodes.end(), code) != FSkippedCodes.end()) return oaSkip;
    int answer = oaSkip;
    Synchronize([&] {
        FCurrentText = path;
        PublishProgress();
        FCells.QuestionMode = 3;
        FCells.QuestionError = static_cast<int32_t>(kind);
        FCells.QuestionCaption = FCaption + std::to_wstring(kind);
        FCells.QuestionText1 = path;
        FCells.QuestionText3 = SysErrorText(code);
        if (RealWindow(FMainWnd))
            answer = static_cast<int>(SendMessageW(FMainWnd, WM_ZANT_CHANGEATTR, CHANGEATTR_QUESTION, 0));
    });
    switch (answer) {
        case oaRetry:
            return oaRetry;
        case oaAbort:
            // The current file still finishes as skipped, with its attributes put back if they
            // were cleared; Execute then stops at its Terminated check.
            Terminate();
            break;
        case oaSkipAll:
            FSkipAll = true;
            break;
        case oaSkipThisType:
            FSkippedCodes.push_back(code);
            break;
        default:
            // Skip, and any answer the dialog does not give (no main window): the file is passed.
            break;
    }
    return oaSkip;
}

// AskError calls this from inside its own Synchronize, so a nested call on the main thread must
// run at once.
void TChangeAttrThread::PublishProgress() {
    FLastPublish = GetTickCount();
    Synchronize([&] {
        FCells.CurrentFileText = FCurrentText;
        FCells.CurrentDone = FHandled;
        FCells.CurrentSize = FSet.FileCount;
        FCells.FilesToDelete = static_cast<int32_t>(FSet.FileCount);
        FCells.FilesDeleted = static_cast<int32_t>(FHandled);
        if (RealWindow(FProgressWnd))
            PostMessageW(FProgressWnd, WM_ZANT_CHANGEATTR, CHANGEATTR_PROGRESS, 2);
    });
}
