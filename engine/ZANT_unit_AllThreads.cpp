/*
 * Runs the comparison's background jobs: a watcher starts a worker, waits for it and posts the end
 * message, while the scan worker fills a store with folders and files, pairs them and, if asked,
 * has a content worker compare paired files of equal size byte by byte. The scan takes the folder
 * pairs in turn, left side before right, and then packs, upper-cases, sorts and pairs what it
 * stored. A refresh builds a second store and exchanges it for the current one on the main thread.
 * Scan steps return Windows error codes with zero for success; a stop shows in Terminated and the
 * store's Aborted flag instead.
 */
#include "engine/ZANT_unit_AllThreads.h"

#include "core/ZANT_unit_ErrorLog.h"
#include "engine/ZANT_class_FolderLister.h"
#include "engine/ZANT_class_ReadAhead.h"
#include "engine/ZANT_unit_CmpList.h"

#include <cstring>
#include <emmintrin.h>
#include <mutex>
#include <exception>
#include <new>

TScanSafeProgress ScanSafeProgress;
TContentSafeProgress ContentSafeProgress;

namespace {

void ErrorLog(const std::wstring& text) { LogException(text); }

// The unsigned subtraction stays right when the tick count wraps round: from 0xFFFFFFF0 to 0x10 it
// gives 0x20, 32 ms.
DWORD Since(DWORD tick) { return GetTickCount() - tick; }

// A step that threw: logged under its name; the scan then ends as failed.
DWORD StepFailure(const wchar_t* step) {
    // The bare throw raises the exception now being handled again, so that its type can be told
    // apart here. It may therefore be called only from inside a catch block; with no exception in
    // flight it would end the program.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        ErrorLog(std::wstring(step) + L": out of memory");
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::exception& e) {
        ErrorLog(std::wstring(step) + L": " + Utf8ToWide(e.what()));
    } catch (...) {
        ErrorLog(step);
    }
    return ERROR_INTERNAL_ERROR;
}

// Returns the step's own code, or a non-zero one from StepFailure if it threw, so a caller testing
// for zero catches both. A caller that drops the result, as the packing steps do, carries on after
// the failure has been logged.
template <class F>
DWORD RunStep(const wchar_t* step, F&& f) {
    try {
        return f();
    } catch (...) {
        return StepFailure(step);
    }
}

// The counter starts at an arbitrary moment, so only the difference of two calls means anything.
double PreciseSeconds() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

}  // namespace

// What a content pass reads with: the left file's block, and the right file read ahead on a
// thread of its own. Kept for the next pass: fresh pages and a new thread cost more than the
// reading of a file of several megabytes.
struct TContentReaders {
    explicit TContentReaders(DWORD block) : Left(new uint8_t[block]), Right(block) {}
    std::unique_ptr<uint8_t[]> Left;
    TReadAhead Right;
};

namespace {

std::mutex gReadersLock;
std::unique_ptr<TContentReaders> gSpareReaders;

// A spare is handed out whatever block size it was built with, so callers must agree on one size;
// the call in this code passes kBufferSize.
std::unique_ptr<TContentReaders> TakeReaders(DWORD block) {
    {
        std::lock_guard<std::mutex> lock(gReadersLock);
        // The move leaves the spare empty, so a second pass running at the same time builds
        // readers of its own. They are built after the lock has been released.
        if (gSpareReaders) return std::move(gSpareReaders);
    }
    return std::make_unique<TContentReaders>(block);
}

// One spare is kept at the most; readers returned while there is one are freed when the parameter
// goes.
void GiveBackReaders(std::unique_ptr<TContentReaders> readers) {
    std::lock_guard<std::mutex> lock(gReadersLock);
    if (!gSpareReaders) gSpareReaders = std::move(readers);
}

// Compares 128 bytes a step with SSE2, which every x86-64 processor has: over twice as fast here
// as going 8 bytes at a time, and faster than the C library's memcmp.
bool BuffersEqual(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        // Collects the differing bits of eight 16-byte pieces, so that one test decides for the
        // whole step: it stays zero only if the 128 bytes are equal.
        __m128i diff = _mm_setzero_si128();
        for (int k = 0; k < 8; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + 16 * k));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 16 * k));
            diff = _mm_or_si128(diff, _mm_xor_si128(x, y));
        }
        // The comparison with zero sets one mask bit for each byte position without a difference,
        // so 0xFFFF means equal. A difference at position 5 of any piece clears bit 5 and gives
        // 0xFFDF.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF) return false;
    }
    // Takes the up to 127 bytes that fill no whole step: of 300 bytes, 256 go through the loop
    // above and 44 through this one. With n zero the buffers count as equal.
    for (; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Windows names the root of the volume that holds the folder, which equals the folder only if that
// is the root itself: "C:\Temp\" yields "C:\" and fails the test. If the call fails the answer is
// false, and ScanFolder then treats a listing without entries as an error.
bool IsVolumeRoot(const std::wstring& folder) {
    wchar_t volume[MAX_PATH + 1];
    if (!GetVolumePathNameW(LongPathName(folder).c_str(), volume, MAX_PATH + 1)) return false;
    std::wstring v = AppendPathDelim(volume);
    // Drops the long-path prefix if only the volume's name has it, since "\\?\C:\" and "C:\" would
    // otherwise not compare as equal.
    if (v.rfind(L"\\\\?\\", 0) == 0 && folder.rfind(L"\\\\?\\", 0) != 0) v = v.substr(4);
    return UpperCopy(v) == UpperCopy(AppendPathDelim(folder));
}

}  // namespace

// PostFinishedMessage posts through this pointer, so replacing it changes the end messages only;
// progress messages call PostMessageW directly.
BOOL(WINAPI* PostFinishedCall)(HWND, UINT, WPARAM, LPARAM) = PostMessageW;

// A post can fail for a while because the window's message queue is full, so it is repeated every
// 10 ms until it succeeds, the window is gone or retryMs has passed. One attempt is made even if
// retryMs is zero. False means that the message was not delivered.
bool PostFinishedMessage(HWND wnd, UINT msg, WPARAM code, LPARAM lParam, DWORD retryMs) {
    if (!RealWindow(wnd)) return false;
    const DWORD start = GetTickCount();
    for (;;) {
        if (PostFinishedCall(wnd, msg, code, lParam)) return true;
        if (!IsWindow(wnd) || Since(start) >= retryMs) return false;
        Sleep(10);
    }
}

// ---------------------------------------------------------------- TScanSet

TScanSet::TScanSet() = default;
TScanSet::~TScanSet() = default;

void TScanSet::Clear() {
    ExcludePatterns.clear();
    ExcludeText.clear();
    FreeMaskList(ExcludeMasks);
    Pairs.Clear();
}

void TScanSet::AddExcludePattern(const std::wstring& pattern) { ExcludePatterns.push_back(pattern); }

// Must run after the last AddExcludePattern, because the scan thread takes ExcludeMasks and not
// the patterns. Each pattern gets a semicolon in front, so "obj" and "*.bak" become ";obj;*.bak".
void TScanSet::CompileExcludePatterns() {
    ExcludeText.clear();
    for (const std::wstring& p : ExcludePatterns) ExcludeText += L";" + p;
    FreeMaskList(ExcludeMasks);
    CompileMaskList(ExcludeText, ExcludeMasks);
}

// ---------------------------------------------------------------- TJobState

TJobState::TJobState() : FEndedEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

TJobState::~TJobState() { CloseHandle(FEndedEvent); }

// The flag is set before the event, so a thread woken by the event already reads it as true. The
// event is a manual-reset one and stays signalled for every later wait.
void TJobState::MarkEnded() {
    FEnded.store(true, std::memory_order_release);
    SetEvent(FEndedEvent);
}

// ---------------------------------------------------------------- TWatcherThread

TWatcherThread::TWatcherThread(std::unique_ptr<TThread> worker, std::shared_ptr<TJobState> state, HWND wnd, UINT msg,
                               WPARAM code, LPARAM lParam, std::wstring workerName)
    : FWorker(std::move(worker)), FState(std::move(state)), FWnd(wnd), FMsg(msg), FCode(code), FLParam(lParam),
      FWorkerName(std::move(workerName)) {
    FreeOnTerminate = true;
}

// Whatever happens to the worker, the end message is still attempted: a failed start, an exception
// in the worker and an exception in the calls below are logged and the code runs on to the post.
void TWatcherThread::Execute() {
    LPARAM lParam = FLParam;
    try {
        if (!FWorker->Resume()) {
            ErrorLog(FWorkerName + L": the thread could not be started");
        } else {
            FWorker->WaitFor();
            if (FWorker->FailedByException) ErrorLog(FWorkerName + L": " + FWorker->ExceptionText);
        }
        // WorkerEnded and EndLParam still read the worker, so both come before it is freed. It is
        // freed before the message goes out, so the receiver of a normal end finds no worker still
        // using shared data.
        WorkerEnded(*FWorker);
        lParam = EndLParam(*FWorker);
        FWorker.reset();
    } catch (...) {
        ErrorLog(FWorkerName + L": the watcher failed");
    }
    const WPARAM code = EndCode();
    // Marked before the post, so a handler of the end message already finds the job ended. If the
    // message cannot be delivered, the state records that too, and the loss can be noticed there.
    if (FState) FState->MarkEnded();
    if (!PostFinishedMessage(FWnd, FMsg, code, lParam) && FState) FState->MarkEndMessageLost();
}

// ---------------------------------------------------------------- TContentThread

TContentThread::TContentThread(TScanData* store, HWND wnd, TContentSafeProgress* progress, TLangTexts texts,
                               std::wstring thousandSep, std::shared_ptr<TJobControl> control, TFileSystem& fs)
    : TThread(std::move(control)), FStore(store), FFS(fs), FWnd(wnd), FProgress(progress), FTexts(std::move(texts)),
      FSep(std::move(thousandSep)) {}

// The thread must have left Execute before this class's members are destroyed; waiting in the base
// destructor would come too late.
TContentThread::~TContentThread() { StopAndWait(); }

void TContentThread::PublishProgress(const std::wstring& text) {
    FLastPublish = GetTickCount();
    // The lambda uses locals by reference, which relies on Synchronize returning only after it has
    // run. The text is in its cell before the message is posted.
    Synchronize([&] {
        if (FProgress) FProgress->Text = text;
        if (RealWindow(FWnd)) PostMessageW(FWnd, WM_ZANT_CONTENT, CONTENT_PROGRESS, 0);
    });
}

// Reckons in whole kilobytes: 5120 of 20480 Kb gives 100 * 5120 / 20480 = 25 percent. A total
// below 1 Kb counts as 1, which keeps the division from failing when the candidates are empty or
// tiny files.
void TContentThread::PublishPairProgress(uint64_t bytesDone) {
    const uint64_t doneKb = bytesDone >> 10;
    uint64_t totalKb = FTotalBytes >> 10;
    if (totalKb == 0) totalKb = 1;
    const uint64_t percent = 100 * doneKb / totalKb;
    const std::wstring couple =
        FormatLang(FTexts[TLang::s_sts_CntCmpCouple], {FormatInt64Thousands(FPairNumber, FSep)});
    PublishProgress(FormatLang(L"%s of %s (%s of %s Kb): %s%s",
                               {couple, FormatInt64Thousands(FCandidates, FSep),
                                FormatInt64Thousands(static_cast<int64_t>(doneKb), FSep),
                                FormatInt64Thousands(static_cast<int64_t>(totalKb), FSep),
                                FormatInt64Thousands(static_cast<int64_t>(percent), FSep), L"% done"}));
}

// Sent and not posted, so the pass waits until the window has handled the failure. It does not end
// the pass: CompareFiles returns 0 for the pair and Execute goes on to the next.
void TContentThread::SendFailure(DWORD code) {
    FLastError = code;
    if (RealWindow(FWnd)) SendMessageW(FWnd, WM_ZANT_CONTENT, CONTENT_FAILED, static_cast<LPARAM>(code));
}

// Keeps the last path of each side, because the calls alternate between left and right and a
// single slot would be rebuilt each time. The reference is good only until the next call for the
// same side.
const std::wstring& TContentThread::DirPath(int32_t dir) {
    const int side = FStore->lstDir[dir].Side ? 1 : 0;
    if (FPathDir[side] != dir) {
        FPath[side] = FStore->GetDirFullPath(dir);
        FPathDir[side] = dir;
    }
    return FPath[side];
}

// Returns one of the two content flags, or 0 when there is no verdict: a file could not be opened,
// read or closed, or the job was stopped.
uint16_t TContentThread::CompareFiles(const std::wstring& left, const std::wstring& right) {
    TFileHandle f1, f2;
    // A file that cannot be opened sends no message, unlike a read or close error; only FLastError
    // keeps the code.
    if (!FFS.OpenRead(f1, left) || !FFS.OpenRead(f2, right)) {
        FLastError = GetLastError();
        return 0;
    }
    TReadAhead& ahead = FReaders->Right;
    uint8_t* const block1 = FReaders->Left.get();
    ahead.Begin(FFS, f2);
    // The reading thread lets go of the right file before the file is closed, on every path.
    struct TEnd {
        TReadAhead& Ahead;
        ~TEnd() { Ahead.End(); }
    } end{ahead};
    bool ok = true, differ = false, stopped = false;
    uint64_t pairBytes = 0;
    // Start values other than zero let the loop run at least once. Two empty files then read 0
    // bytes each, compare as equal and end the loop.
    DWORD got1 = 1, got2 = 1;
    while (got1 && got2) {
        const uint8_t* block2 = nullptr;
        DWORD error = 0;
        if (!FFS.Read(f1, block1, kBufferSize, got1))
            error = GetLastError();
        else
            ahead.Next(block2, got2, error);
        if (error) {
            SendFailure(error);
            ok = false;
            break;
        }
        // The lengths are compared first, so BuffersEqual never reads beyond the shorter block,
        // and a file that has changed its length since it was listed counts as different.
        if (got1 != got2 || !BuffersEqual(block1, block2, got1)) {
            differ = true;
            break;
        }
        pairBytes += got1;
        // Asked after each block, so a pause or stop takes effect in the middle of a large file. A
        // stopped pair gets no verdict, even if it was equal so far.
        if (!CheckPause()) {
            stopped = true;
            break;
        }
        if (Since(FLastPublish) > 250) PublishPairProgress(FBytesDone + pairBytes);
    }
    // Ended by hand because the files are closed next. The guard calls End once more on leaving,
    // so End has to bear a second call.
    ahead.End();
    // Both files are closed even if the first close fails, and a failed close takes the verdict
    // away.
    for (TFileHandle* f : {&f1, &f2})
        if (!f->Close()) {
            SendFailure(GetLastError());
            ok = false;
        }
    if (!ok || stopped) return 0;
    return differ ? cfContentDiffer : cfContentEqual;
}

void TContentThread::Execute() {
    TScanData& s = *FStore;
    const uint32_t count = s.lstFile.Count();
    if (count == 0) return;
    PublishProgress(FTexts[TLang::s_sts_StartCntCmp]);
    FReaders = TakeReaders(kBufferSize);

    // The two records of a pair are neighbours of opposite sides in one folder pair.
    auto pairStart = [&](uint32_t k) {
        // The last record has no neighbour, so this test must come before k + 1 is read.
        if (k + 1 >= count) return false;
        const TCmpFileItem& a = s.lstFile[k];
        const TCmpFileItem& b = s.lstFile[k + 1];
        return (a.Flags & cfPaired) && (b.Flags & cfPaired) && a.DirPairId == b.DirPairId && a.Side != b.Side;
    };

    // A first walk adds up the pairs that will need reading, so that progress has a total. A pair
    // counts the size of one side only, and pairs of different size are left out because they are
    // never opened.
    FCandidates = 0;
    FTotalBytes = 0;
    for (uint32_t k = 0; k < count;) {
        if (pairStart(k)) {
            if (s.lstFile[k].Flags & cfSameSize) {
                ++FCandidates;
                FTotalBytes += s.lstFile[k].Size;
            }
            k += 2;
        } else {
            ++k;
        }
    }

    constexpr uint16_t kContentBits = cfContentEqual | cfContentDiffer;
    const double passStart = PreciseSeconds();
    FPairNumber = 0;
    FBytesDone = 0;
    uint32_t k = 0;
    while (k < count) {
        if (!CheckPause()) {
            s.Aborted = 1;
            break;
        }
        TCmpFileItem& a = s.lstFile[k];
        // The old verdict goes first, so a record without a partner, or a pair that cannot be
        // read, does not keep one from an earlier pass.
        a.Flags &= ~kContentBits;
        if (!pairStart(k)) {
            ++k;
            continue;
        }
        TCmpFileItem& b = s.lstFile[k + 1];
        uint16_t result = 0;
        if (!(a.Flags & cfSameSize)) {
            // Files of different size cannot be equal, so this is decided without opening them.
            result = cfContentDiffer;
        } else {
            // Files are opened by their names as listed: an upper-cased name may be another
            // file on a case-sensitive folder.
            const std::wstring left = DirPath(a.DirIndex) + s.GetFileName(k);
            const std::wstring right = DirPath(b.DirIndex) + s.GetFileName(k + 1);
            ++FPairNumber;
            if (Since(FLastPublish) > 250) PublishPairProgress(FBytesDone);
            // If both sides name the same file, it is equal to itself and is not read.
            result = left == right ? static_cast<uint16_t>(cfContentEqual) : CompareFiles(left, right);
            // The full size counts even if a difference ended the reading early or a file did not
            // open; otherwise the percentage would fall behind.
            FBytesDone += a.Size;
            // Leaves before the flags are written, so the interrupted pair has no verdict. Aborted
            // tells the scan thread that the pass is incomplete.
            if (Terminated()) {
                s.Aborted = 1;
                break;
            }
        }
        a.Flags = static_cast<uint16_t>(a.Flags | result);
        // The whole flag word is copied, not just the content bits, so both records of a pair end
        // with the same flags.
        b.Flags = a.Flags;
        k += 2;
    }
    FPassSeconds = PreciseSeconds() - passStart;
    // A stopped pass comes through here too, so its readers are also kept for the next one.
    GiveBackReaders(std::move(FReaders));
    PublishProgress(FormatLang(FTexts[TLang::s_sts_CntCmpCouple], {FormatInt64Thousands(FPairNumber, FSep)}));
}

// ---------------------------------------------------------------- TScanDirThread

TScanDirThread::TScanDirThread(int mode, HWND wnd, UINT msg, const TScanSet& set,
                               std::unique_ptr<TScanData>* storeSlot, TScanSafeProgress* progress, TLangTexts texts,
                               std::wstring thousandSep, std::shared_ptr<TJobControl> control,
                               std::shared_ptr<TJobState> state, TFileSystem& fs)
    : TThread(std::move(control)), FMode(mode), FFS(fs), FWnd(wnd), FMsg(msg), FExclude(set.ExcludeMasks),
      FCompareContent(set.CompareContent != 0), FDstShift(set.DstShift), FHourShift(set.HourShift),
      FStoreSlot(storeSlot), FStore(storeSlot->get()), FProgress(progress), FTexts(std::move(texts)),
      FSep(std::move(thousandSep)), FState(std::move(state)) {
    // The roots are copied as strings, and the scan does not go back to the set for them. A pair's
    // position in FPairs is the pair number its records get in the store.
    for (int32_t i = 0; i < set.PairCount(); ++i) {
        const TDirPairItem* p = set.GetPair(i);
        FPairs.push_back({p->LeftFull, p->RightFull, p->Subfolders != 0});
    }
}

TScanDirThread::~TScanDirThread() { StopAndWait(); }

void TScanDirThread::Post(WPARAM code, LPARAM lParam) {
    if (RealWindow(FWnd)) PostMessageW(FWnd, FMsg, code, lParam);
}

void TScanDirThread::PublishProgress() {
    FLastPublish = GetTickCount();
    // The cells are filled on the main thread before the message is posted, so the window reads
    // them there without a lock. Without cells no message is posted either.
    Synchronize([&] {
        if (!FProgress) return;
        FProgress->Stage = FStage;
        FProgress->DirsScanned = FDirsScanned;
        FProgress->FilesFound = FFilesFound;
        FProgress->UnreadDirs = FUnreadDirs;
        FProgress->RefreshTexts = FRefreshTexts;
        if (RealWindow(FWnd)) PostMessageW(FWnd, FMsg, SCAN_PROGRESS, 0);
    });
}

void TScanDirThread::SetAborted(TScanData& s) {
    FStage = ssAborted;
    s.Aborted = 1;
    s.Completed = 0;
}

// Called before the failed store is cleared or dropped, so that the refused names outlive it in
// the progress cells.
void TScanDirThread::KeepRefused(const TScanData& s) {
    Synchronize([&] {
        if (!FProgress) return;
        FProgress->RefusedNames = s.RefusedNames;
        FProgress->RefusedCount = s.RefusedCount;
    });
}

// Waits for the window's handler, as the message is sent and not posted. The code kept in
// FErrorCode also stops Execute from marking the store as completed.
void TScanDirThread::Fail(DWORD code) {
    FErrorCode = code;
    if (RealWindow(FWnd)) SendMessageW(FWnd, FMsg, SCAN_FAILED, static_cast<LPARAM>(code));
}

// The second text of a refresh counts five steps: DoScanning shows 1 to 3, and DoRefresh 4 and 5.
std::wstring TScanDirThread::StepText(TLang id, int step) const {
    return FormatLang(FTexts[id], {std::to_wstring(step), L"5"});
}

// A folder is counted once, in the store and in the progress, however often it is reported; each
// report is logged. cmpScanDir does not list a folder marked before its turn, which is how a
// refused link is kept out.
void TScanDirThread::MarkUnread(TScanData& s, uint32_t dir, const std::wstring& path, DWORD code) {
    if (!s.lstDir[dir].Unread) {
        s.lstDir[dir].Unread = 1;
        ++s.UnreadDirs;
        ++FUnreadDirs;
    }
    ErrorLog(L"cmpScanDir: " + path + L" could not be listed (" + std::to_wstring(code) + L") " +
             TrimText(SysErrorText(code)));
}

// The roots of all pairs and both sides are collected, because a link found in one tree may lead
// into another.
void TScanDirThread::FindRootTargets() {
    FRootTargets.clear();
    auto add = [this](const std::wstring& rootIn) {
        const std::wstring root = AppendPathDelim(rootIn);
        TRootTarget t;
        std::wstring finalPath;
        t.HasId = FFS.FolderTarget(root, t.Id, finalPath);
        // Both names of a root count: the one typed and the one it resolves to.
        t.Path = UpperCopy(root);
        FRootTargets.push_back(t);
        if (!finalPath.empty() && UpperCopy(finalPath) != t.Path) {
            t.Path = UpperCopy(finalPath);
            FRootTargets.push_back(t);
        }
    };
    for (const TScanPairRoots& p : FPairs) {
        add(p.Left);
        add(p.Right);
    }
}

// Climbs from the parent to the root, whose own Parent is negative, and compares file identities,
// which see through different names for one folder. Identities are cached by folder index, so each
// is normally read once for a side.
bool TScanDirThread::IsAncestor(TScanData& s, uint32_t parent, const std::wstring& root, const TFileIdentity& target) {
    for (int64_t d = parent; d >= 0; d = s.lstDir[static_cast<uint32_t>(d)].Parent) {
        const uint32_t dir = static_cast<uint32_t>(d);
        auto it = FIdentities.find(dir);
        if (it == FIdentities.end()) {
            // Below the root the stored name is relative to it: root "D:\A\" and name "x\y" make
            // "D:\A\x\y\".
            const std::wstring path = s.lstDir[dir].Parent < 0 ? root : root + s.GetDirName(dir) + L"\\";
            TFileIdentity id;
            // A folder whose identity cannot be read is passed over and not cached; the climb goes
            // on with its parent.
            if (!FFS.FolderIdentity(path, id)) continue;
            it = FIdentities.emplace(dir, id).first;
        }
        if (it->second == target) return true;
    }
    return false;
}

// Decides whether a folder just added may be entered. If its target overlaps a root or an
// ancestor, it is marked as unread, since following it could list files twice or go round in
// circles; otherwise it is marked as linked, and its subfolders are checked in turn.
void TScanDirThread::CheckLinkedFolder(TScanData& s, uint32_t parent, uint32_t sub, const std::wstring& root,
                                       const std::wstring& path) {
    TFileIdentity id;
    std::wstring finalPath;
    if (!FFS.FolderTarget(path, id, finalPath)) {
        // Where it leads cannot be told, so it is not entered.
        const DWORD code = GetLastError();
        MarkUnread(s, sub, path, code ? code : ERROR_CANT_RESOLVE_FILENAME);
        return;
    }
    // A plain prefix test, right only for upper-cased paths that end in a backslash: without it
    // "C:\AB" would seem to lie within "C:\A".
    auto within = [](const std::wstring& inner, const std::wstring& outer) {
        return inner.size() >= outer.size() && inner.compare(0, outer.size(), outer) == 0;
    };
    const std::wstring target = UpperCopy(finalPath);
    bool overlaps = IsAncestor(s, parent, root, id);
    for (const TRootTarget& r : FRootTargets) {
        if (overlaps) break;
        // Overlap counts in both directions. With the root "D:\A\", a target "D:\A\X\" lies inside
        // the tree, and a target "D:\" contains it.
        overlaps = (r.HasId && r.Id == id) || (!target.empty() && (within(target, r.Path) || within(r.Path, target)));
    }
    if (!overlaps && !target.empty()) {
        // Below a followed link the parent's own place holds its ancestors; elsewhere the roots do.
        auto it = FLinkedPaths.find(parent);
        // If the parent really lies at "E:\DATA\X\" and this folder leads to "E:\DATA\", the
        // target holds the parent, and entering it would come back to the same place.
        overlaps = it != FLinkedPaths.end() && within(it->second, target);
    }
    if (overlaps) {
        MarkUnread(s, sub, path, ERROR_CANT_RESOLVE_FILENAME);
        return;
    }
    s.lstDir[sub].Linked = 1;
    FLinkedPaths[sub] = target;
}

// Two kinds of error leave here. The return value comes from the store and ends the scan;
// listError concerns this folder alone, which the caller marks as unread before going on.
DWORD TScanDirThread::ScanFolder(TScanData& s, int32_t pair, uint32_t dir, uint16_t depth, const std::wstring& rel,
                                 const std::wstring& root, uint8_t side, bool subfolders, DWORD& listError,
                                 TFolderLister* lister) {
    listError = 0;
    const std::wstring folder = root + rel;
    // The folder's entries come from its side's lister, or from a listing of its own here.
    TFolderListing ahead;
    // Linked folders are not asked of the lister but listed here. While waiting, the callback
    // takes part in a pause, and its false answer ends the wait after a stop.
    const bool fromLister = lister && !s.lstDir[dir].Linked &&
                            lister->Take(rel, ahead, [this] {
                                if (Control()->PauseRequested()) return CheckPause();
                                return !Terminated();
                            });
    // Stopped while waiting for it: the job ends without this folder.
    if (lister && !fromLister && Terminated()) return 0;
    WIN32_FIND_DATAW fd;
    TFindHandle find;
    size_t pos = 0;
    DWORD firstError = 0;
    const bool opened = fromLister ? ahead.Opened : FFS.FindFirst(find, folder, fd);
    // The error of FindFirst is read at once, before another call can replace it.
    if (!opened) firstError = fromLister ? ahead.FirstError : GetLastError();
    else if (fromLister) ahead.Next(pos, fd);
    if (!opened) {
        const DWORD e = firstError;
        // Only a drive root can list with no entry at all; any other folder has at least "." and
        // "..", so it has vanished or cannot be read since its parent was listed.
        const bool noEntry = e == ERROR_FILE_NOT_FOUND || e == ERROR_NO_MORE_FILES;
        // An empty drive "E:\" that reports ERROR_FILE_NOT_FOUND is simply empty, while the same
        // answer from "E:\x\" is an error. A code of zero is replaced, because zero in listError
        // would mean success.
        if (!noEntry || !IsVolumeRoot(folder)) listError = e ? e : ERROR_READ_FAULT;
        return 0;
    }
    DWORD err = 0;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // The program's own temporary files are no files of the trees; a safe copy's, left by
            // a run that was killed, is removed by the next copy into its folder.
            if (!IsProgramTempName(fd.cFileName)) err = s.AddFile(static_cast<int32_t>(dir), side, fd);
            else if (SafeCopyTempWriter(fd.cFileName)) s.TempFiles.push_back(folder + fd.cFileName);
        } else if (ScanEntersFolder(fd.cFileName, subfolders, FExclude)) {
            // The new folder goes to the end of the folder list under its name relative to the
            // root, and cmpScanDir reaches it there later.
            err = s.AddDir(pair, static_cast<int32_t>(dir), depth, rel + fd.cFileName, side);
            // Below a followed link every folder is checked, not only links: where it really lies
            // is only known from the folder itself.
            if (!err && ((fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || s.lstDir[dir].Linked))
                CheckLinkedFolder(s, dir, s.lstDir.Count() - 1, root, folder + fd.cFileName + L"\\");
        }
        if (err) break;
    } while (fromLister ? ahead.Next(pos, fd) : FFS.FindNext(find, fd));
    if (!err) {
        // A complete listing ends with ERROR_NO_MORE_FILES. With any other code the entries stored
        // so far stay, but the folder is marked as unread. The error must be read before any other
        // call is made after FindNext.
        const DWORD e = fromLister ? ahead.EndError : GetLastError();
        if (e != ERROR_NO_MORE_FILES) listError = e ? e : ERROR_READ_FAULT;
    }
    return err;
}

// The folder list is its own work queue: the root is added first, ScanFolder appends the
// subfolders it finds, and the loop ends when i has caught up with the list. Folders are thus
// visited level by level, parents before children. A stop also returns 0, so callers have to ask
// Terminated.
DWORD TScanDirThread::cmpScanDir(TScanData& s, int32_t pair, const std::wstring& rootIn, uint8_t side,
                                 bool subfolders, TFolderLister* lister) {
    const std::wstring root = AppendPathDelim(rootIn);
    uint32_t i = s.lstDir.Count();
    if (DWORD err = s.AddDir(pair, -1, 0, root, side)) return err;
    // Both caches go by folder index and belong to the tree of one root, so they start empty for
    // each side.
    FIdentities.clear();
    FLinkedPaths.clear();
    std::wstring rel;
    auto rereadText = [&] {
        if (FMode != ScanModeRefresh) return;
        SetRefreshStep(0, FormatLang(FTexts[TLang::Noty_RunCheckNotification],
                                     {FormatThousands(s.lstDir.Count(), FSep),
                                      FormatThousands(Store().lstDir.Count(), FSep)}));
    };
    while (i < s.lstDir.Count()) {
        const bool isRoot = s.lstDir[i].Parent < 0;
        rel.clear();
        if (!isRoot) rel = s.GetDirName(i) + L"\\";
        // The files of one folder are stored in one run, so the count before and after gives both
        // its FileCount and the range to be sorted.
        const uint32_t filesBefore = s.lstFile.Count();
        if (!s.lstDir[i].Unread) {
            DWORD listError = 0;
            const uint16_t depth = static_cast<uint16_t>(s.lstDir[i].Depth + 1);
            if (DWORD err = ScanFolder(s, pair, i, depth, rel, root, side, subfolders, listError, lister))
                return err;
            if (listError) MarkUnread(s, i, root + rel, listError);
        }
        const uint32_t added = s.lstFile.Count() - filesBefore;
        s.lstDir[i].FileCount = static_cast<int32_t>(added);
        s.SortFolderFiles(filesBefore);
        s.PrepareSortScratch(std::max(s.lstFile.Count(), s.lstDir.Count()));
        if (Since(FLastPublish) > 200) {
            rereadText();
            PublishProgress();
            s.UpdateMemoryPeak();
        }
        if (!CheckPause()) break;
        ++FDirsScanned;
        FFilesFound += static_cast<int32_t>(added);
        // The notice is posted once, and only if the refresh has run for more than 100 ms; a
        // quicker one passes without it.
        if (FMode == ScanModeRefresh && !FNoticePosted && Since(FStartTick) > 100) {
            FNoticePosted = true;
            Post(SCAN_NOTICE);
            rereadText();
            PublishProgress();
        }
        // Packs again only after the name pool has grown by more than kPackGrowth since the last
        // time, not after each folder. The capacity is recorded even if packing failed, so the
        // next attempt waits for further growth.
        if (s.lstNameD.Capacity() > s.DirPoolAtPack + kPackGrowth) {
            s.PackedBytes = 0;
            RunStep(L"DoScanning: PackScannedDirs", [&] { return s.PackScannedDirs(); });
            s.DirPoolAtPack = s.lstNameD.Capacity();
        }
        ++i;
        if (!s.SharingFileNames() && s.lstNameF.Capacity() > s.FilePoolAtPack + kPackGrowth) {
            s.PackedBytes = 0;
            RunStep(L"DoScanning: PackScanned", [&] { return s.PackScanned(); });
            s.FilePoolAtPack = s.lstNameF.Capacity();
        }
    }
    rereadText();
    PublishProgress();
    return 0;
}

// Lists each pair's sides into the store and then prepares it for pairing, asking for a pause or
// stop between the steps. A stop returns 0 like success, so the caller has to ask Terminated
// before it uses the store.
DWORD TScanDirThread::DoScanning(TScanData& s) {
    // Ends the sharing of names and frees the scratch memory on every way out, early returns and
    // exceptions included.
    struct TScratchEnd {
        TScanData& S;
        ~TScratchEnd() {
            S.StopSharingFileNames();
            S.FreeSortScratch();
        }
    } scratchEnd{s};
    s.StartSharingFileNames();
    s.DirPoolAtPack = 0;
    s.FilePoolAtPack = 0;
    s.TempFiles.clear();
    const double listingStart = PreciseSeconds();
    FindRootTargets();
    for (size_t i = 0; i < FPairs.size(); ++i) {
        const TScanPairRoots& p = FPairs[i];
        const int32_t pair = static_cast<int32_t>(i);
        // Both sides are listed at once, each on a lister of its own; the store takes them in turn.
        std::unique_ptr<TFolderLister> listers[2];
        const std::wstring* roots[2] = {&p.Left, &p.Right};
        for (int side = 0; side < 2; ++side) {
            listers[side] = std::make_unique<TFolderLister>(FFS, AppendPathDelim(*roots[side]), p.Subfolders, FExclude,
                                                            Control());
            // Without a running lister the pointer is empty, and ScanFolder lists each folder
            // itself.
            if (!listers[side]->Start()) listers[side].reset();
        }
        DWORD err = RunStep(L"DoScanning: cmpScanDir",
                            [&] { return cmpScanDir(s, pair, p.Left, 0, p.Subfolders, listers[0].get()); });
        // The left lister is done with and is freed before the right side is stored.
        listers[0].reset();
        if (!err && !Terminated())
            err = RunStep(L"DoScanning: cmpScanDir",
                          [&] { return cmpScanDir(s, pair, p.Right, 1, p.Subfolders, listers[1].get()); });
        if (err) return err;
        if (Terminated()) return 0;
    }
    FListingSeconds = PreciseSeconds() - listingStart;
    s.UpdateMemoryPeak();
    if (FMode == ScanModeRefresh) {
        SetRefreshStep(0, FTexts[TLang::Noty_CheckingCompleted]);
        SetRefreshStep(1, StepText(TLang::Noty_RunUpdateDirs, 1));
    } else {
        FStage = ssSorting;
    }
    PublishProgress();
    if (!CheckPause()) return 0;

    s.PackedBytes = 0;
    RunStep(L"DoScanning: PackScannedDirs", [&] { return s.PackScannedDirs(); });
    // Shared as they came, the file names are packed and upper-cased already.
    if (!s.SharingFileNames()) {
        s.PackedBytes = 0;
        RunStep(L"DoScanning: PackScanned", [&] { return s.PackScanned(); });
    }
    s.StopSharingFileNames();

    // Unlike packing, the upper-casing, folder sorting and file pairing from here on cannot be
    // skipped, so a failure in one of them ends the scan with its code.
    if (DWORD err = RunStep(L"DoScanning: PreparelstNameUpper", [&] { return s.UpdateUpperCopies(); })) return err;
    s.UpdateMemoryPeak();
    if (!CheckPause()) return 0;
    if (FMode == ScanModeRefresh) {
        SetRefreshStep(1, StepText(TLang::Noty_RunUpdateDirs, 2));
        PublishProgress();
    }

    if (DWORD err = RunStep(L"DoScanning: PrepareSortlstDir", [&] { return s.PrepareSortlstDir(); })) return err;
    if (!CheckPause()) return 0;
    if (FMode == ScanModeRefresh)
        SetRefreshStep(1, StepText(TLang::Noty_RunUpdateDirs, 3));
    else
        FStage = ssPairingFiles;
    PublishProgress();

    const DWORD result = RunStep(L"DoScanning: PrepareSortlstFile",
                                 [&] { return s.PrepareSortlstFile(false, FDstShift, FHourShift); });
    if (CheckPause()) s.UpdateMemoryPeak();
    return result;
}

// Runs the content pass to its end while this thread waits, so the two workers never write to the
// store at the same time. An exception in the pass is logged and makes the store count as aborted.
void TScanDirThread::RunContentCompare(TScanData& s) {
    // The inner worker shares this job's control, so pausing or stopping the scan reaches it.
    auto content = std::make_unique<TContentThread>(&s, FWnd, &ContentSafeProgress, FTexts, FSep, Control(), FFS);
    // Set before the message is posted, so its handler already finds the content pass running. It
    // is cleared only after the worker is gone.
    if (FState) FState->ContentRunning = true;
    Post(SCAN_CONTENTSTARTED);
    if (content->Resume()) content->WaitFor();
    if (content->FailedByException) {
        ErrorLog(L"TContentThread: " + content->ExceptionText);
        s.Aborted = 1;
    }
    content.reset();
    if (FState) FState->ContentRunning = false;
}

void TScanDirThread::DoCompare() {
    TScanData& s = Store();
    FDirsScanned = FFilesFound = FUnreadDirs = 0;
    s.MemoryPeak = 0;
    FStage = ssStarting;
    PublishProgress();
    FStage = ssScanning;
    const DWORD err = DoScanning(s);
    if (err) {
        // The order matters: memory peak and refused names are taken from the store before it is
        // cleared, and the failure is sent last.
        s.UpdateMemoryPeak();
        KeepRefused(s);
        s.ClearScanData();
        Fail(err);
        return;
    }
    bool aborted = false;
    if (!Terminated() && FCompareContent) {
        RunContentCompare(s);
        aborted = s.Aborted != 0;
    }
    if (Terminated() || aborted) {
        SetAborted(s);
    } else {
        FStage = ssFillingGrid;
        PublishProgress();
        Post(SCAN_FILLGRID);
        FStage = ssDone;
    }
    PublishProgress();
}

// Scans into a new store while the windows go on showing the old one. Until the exchange, an error
// or stop drops the new store and leaves the old records in place.
void TScanDirThread::DoRefresh() {
    TScanData& old = Store();
    FStartTick = GetTickCount();
    FNoticePosted = false;
    FDirsScanned = FFilesFound = FUnreadDirs = 0;
    FRefreshTexts = {FTexts[TLang::Noty_CheckNotification], FTexts[TLang::Noty_UpdateDirectories],
                     FTexts[TLang::Noty_ApplyUpdates], FTexts[TLang::Noty_Init]};
    FStage = ssStarting;
    PublishProgress();
    // The user's marks go into the file records, to be carried over by name.
    old.StoreMarks();

    FNewStore = std::make_unique<TScanData>();
    TScanData& fresh = *FNewStore;
    FStage = ssScanning;
    const DWORD err = DoScanning(fresh);
    if (err) {
        old.UpdateMemoryPeak();
        // Both stores were in memory together, so the new one's peak is added to the old one's.
        old.MemoryPeak += fresh.MemoryPeak;
        KeepRefused(fresh);
        FNewStore.reset();
        Fail(err);
        return;
    }
    bool exchanged = false;
    if (!Terminated()) {
        SetRefreshStep(1, StepText(TLang::Noty_RunUpdateDirs, 4));
        PublishProgress();
        fresh.CopyMarksFrom(old);
        // The last chance to stop without losing the old store; after the exchange there is no way
        // back to it.
        if (!Terminated()) {
            fresh.MemoryPeak += old.GetMemoryUsage();
            SetRefreshStep(1, StepText(TLang::Noty_RunUpdateDirs, 5));
            PublishProgress();
            // The windows read the current store on the main thread: it is replaced there.
            Synchronize([&] {
                // The old store is freed in the same call on the main thread, so no window code
                // can run between the exchange and the freeing.
                std::unique_ptr<TScanData> previous = std::move(*FStoreSlot);
                *FStoreSlot = std::move(FNewStore);
                previous.reset();
                exchanged = true;
            });
        }
    }
    if (!exchanged) {
        FNewStore.reset();
        SetAborted(old);
        PublishProgress();
        return;
    }
    // FStore still points to the freed store and has to be read again from the slot before
    // anything else uses it.
    FStore = FStoreSlot->get();
    TScanData& s = *FStore;
    SetRefreshStep(1, FTexts[TLang::Noty_UpdateDirsCompleted]);
    PublishProgress();
    SetRefreshStep(2, FormatLang(FTexts[TLang::Noty_RunApplyUpdates], {L"1", L"5"}));
    if (FCompareContent) {
        RunContentCompare(s);
        if (s.Aborted) {
            SetAborted(s);
            PublishProgress();
            return;
        }
    }
    if (Terminated()) {
        s.ClearView();
        SetAborted(s);
    }
    SetRefreshStep(2, FTexts[TLang::Noty_ApplyUpdatesCompleted]);
    PublishProgress();
    SetRefreshStep(3, FTexts[TLang::Noty_RunInit]);
    PublishProgress();
    SetRefreshStep(3, FTexts[TLang::Noty_InitCompleted]);
    PublishProgress();
}

void TScanDirThread::Execute() {
    FStartTick = GetTickCount();
    // Both flags are down while the job runs. At the end Completed is set only if there was no
    // stop and no error.
    Store().Aborted = 0;
    Store().Completed = 0;
    try {
        if (FMode == ScanModeCompare)
            DoCompare();
        else
            DoRefresh();
    } catch (...) {
        // A half-built store is never shown as complete.
        const DWORD code = StepFailure(FMode == ScanModeCompare ? L"TScanDirThread: DoCompare" : L"TScanDirThread: DoRefresh");
        FNewStore.reset();
        // A compare has been writing to the store in the slot, so that store is emptied. A refresh
        // fills its own store, which has just been dropped.
        if (FMode == ScanModeCompare) Store().ClearScanData();
        Fail(code);
    }
    TScanData& s = Store();
    if (s.Aborted) return;
    // Catches a stop that arrived after the job's own last check, so the store is not marked as
    // completed.
    if (Terminated()) {
        SetAborted(s);
        PublishProgress();
    } else if (!FErrorCode) {
        s.Aborted = 0;
        s.Completed = 1;
    }
}
