// The comparison's background jobs: the scan worker with its watcher, and the content worker
// with its watcher, plus the scan settings and the progress cells the main window reads.
//
// Each job is a worker that does the work and a watcher that starts it, waits for it, frees it
// and posts the job's end message. Both are reached from outside only through the job's
// TJobControl and TJobState, which outlive the threads.
#pragma once

#include "base/BKM_unit_Thread.h"
#include "core/ZANT_unit_Functions.h"
#include "core/ZANT_unit_Language.h"
#include "engine/ZANT_unit_Basket.h"
#include "engine/ZANT_unit_CmpList.h"
#include "engine/ZANT_unit_FileSystem.h"
#include "engine/ZANT_unit_Messages.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TScanData;
struct TContentReaders;

// ---------------------------------------------------------------- scan settings

class TScanSet {
public:
    TScanSet();
    virtual ~TScanSet();
    TScanSet(const TScanSet&) = delete;
    TScanSet& operator=(const TScanSet&) = delete;

    uint8_t Subfolders = 1;
    uint8_t CompareContent = 0;
    int64_t DstShift = 0;   // 100 ns units
    int64_t HourShift = 0;  // 100 ns units
    std::wstring ExcludeText;
    TMaskList ExcludeMasks;
    std::vector<std::wstring> ExcludePatterns;
    TBasket Pairs;

    void Clear();
    void AddExcludePattern(const std::wstring& pattern);
    void CompileExcludePatterns();
    TDirPairItem* GetPair(int32_t index) const { return Pairs.Item(index); }
    int32_t PairCount() const { return Pairs.Count(); }
};

// ---------------------------------------------------------------- progress cells
// Written only on the main thread (by a worker's publisher), read by the windows' handlers.

struct TScanSafeProgress {
    int32_t Stage = 0;
    int32_t DirsScanned = 0;
    int32_t FilesFound = 0;
    // Folders that could not be listed: their contents are unknown, not empty.
    int32_t UnreadDirs = 0;
    std::array<std::wstring, 4> RefreshTexts;
    // What the store refused in a scan that failed, set before SCAN_FAILED is sent: the store
    // itself is emptied first.
    std::vector<TRefusedName> RefusedNames;
    uint32_t RefusedCount = 0;
};

struct TContentSafeProgress {
    std::wstring Text;
};

extern TScanSafeProgress ScanSafeProgress;
extern TContentSafeProgress ContentSafeProgress;

// ---------------------------------------------------------------- job state

// What the run controller and the threads of one job share; outlives both threads.
class TJobState {
public:
    TJobState();
    ~TJobState();
    TJobState(const TJobState&) = delete;
    TJobState& operator=(const TJobState&) = delete;

    // Set by the watcher just before it posts the end message.
    void MarkEnded();
    bool Ended() const { return FEnded.load(std::memory_order_acquire); }
    HANDLE EndedEvent() const { return FEndedEvent; }
    // Set by the watcher after MarkEnded when the end message could not be posted (no window,
    // the window gone, its queue full): no one will hand the end to the run controller, so the
    // controller takes it from here.
    void MarkEndMessageLost() { FEndMessageLost.store(true, std::memory_order_release); }
    bool EndMessageLost() const { return FEndMessageLost.load(std::memory_order_acquire); }

    // The content comparison runs inside the scan (it shares the scan's control).
    std::atomic<bool> ContentRunning{false};

private:
    std::atomic<bool> FEnded{false};
    std::atomic<bool> FEndMessageLost{false};
    HANDLE FEndedEvent;
};

// ---------------------------------------------------------------- watcher

// Starts its worker, waits for it, frees it, then posts the end message (to a window that is
// neither null nor NoWindow), also when the worker ended by an exception. A message that could
// not be posted is marked in the job's state.
class TWatcherThread : public TThread {
public:
    TWatcherThread(std::unique_ptr<TThread> worker, std::shared_ptr<TJobState> state, HWND wnd, UINT msg,
                   WPARAM code, LPARAM lParam, std::wstring workerName);

protected:
    void Execute() override;
    // The wParam of the end message, asked after the worker is gone.
    virtual WPARAM EndCode() const { return FCode; }
    // The end message's lParam, once the worker has ended.
    virtual LPARAM EndLParam(const TThread&) const { return FLParam; }
    // Runs once the worker has ended, before it is freed and the end message goes.
    virtual void WorkerEnded(TThread&) {}

private:
    std::unique_ptr<TThread> FWorker;
    std::shared_ptr<TJobState> FState;
    HWND FWnd;
    UINT FMsg;
    WPARAM FCode;
    LPARAM FLParam;
    std::wstring FWorkerName;
};

// ---------------------------------------------------------------- content worker

class TContentThread : public TThread {
public:
    // The texts s_sts_StartCntCmp and s_sts_CntCmpCouple are copied from the language table by
    // the caller on the main thread.
    TContentThread(TScanData* store, HWND wnd, TContentSafeProgress* progress, TLangTexts texts,
                   std::wstring thousandSep, std::shared_ptr<TJobControl> control, TFileSystem& fs);
    ~TContentThread() override;

    // Figures of the last pass, for callers that wait for it.
    int32_t CandidateCount() const { return FCandidates; }
    uint64_t CandidateBytes() const { return FTotalBytes; }
    DWORD LastError() const { return FLastError; }
    // How long the reading and comparing of the last pass took.
    double PassSeconds() const { return FPassSeconds; }

    static constexpr DWORD kBufferSize = 1u << 20;

protected:
    void Execute() override;

private:
    // cfContentEqual, cfContentDiffer, or 0 when the pair has no result.
    uint16_t CompareFiles(const std::wstring& left, const std::wstring& right);
    void PublishProgress(const std::wstring& text);
    void PublishPairProgress(uint64_t bytesDone);
    void SendFailure(DWORD code);
    const std::wstring& DirPath(int32_t dir);

    TScanData* FStore;
    TFileSystem& FFS;
    HWND FWnd;
    TContentSafeProgress* FProgress;
    TLangTexts FTexts;
    std::wstring FSep;
    std::unique_ptr<TContentReaders> FReaders;
    int32_t FCandidates = 0;
    uint64_t FTotalBytes = 0;
    int32_t FPairNumber = 0;
    uint64_t FBytesDone = 0;
    DWORD FLastPublish = 0;
    DWORD FLastError = 0;
    double FPassSeconds = 0;
    // Full path of the last folder asked, per side.
    int32_t FPathDir[2] = {-1, -1};
    std::wstring FPath[2];
};

// ---------------------------------------------------------------- scan worker

// One folder pair as the scan lists it, copied from the scan settings when the job starts.
struct TScanPairRoots {
    std::wstring Left, Right;  // expanded roots
    bool Subfolders = true;
};

class TFolderLister;

class TScanDirThread : public TThread {
public:
    // store: the store a compare fills; storeSlot: the owner of the current store, whose content
    // a refresh replaces on the main thread. texts: the Noty_* and content texts, copied by the
    // caller on the main thread. fs: what the scan and its content comparison list and read through.
    TScanDirThread(int mode, HWND wnd, UINT msg, const TScanSet& set, std::unique_ptr<TScanData>* storeSlot,
                   TScanSafeProgress* progress, TLangTexts texts, std::wstring thousandSep,
                   std::shared_ptr<TJobControl> control, std::shared_ptr<TJobState> state, TFileSystem& fs);
    ~TScanDirThread() override;

    // The Windows error code of a failed scan (the one sent with SCAN_FAILED), 0 otherwise.
    DWORD ErrorCode() const { return FErrorCode; }
    int Mode() const { return FMode; }
    // How long the listing of every folder took in the last run.
    double ListingSeconds() const { return FListingSeconds; }

    static constexpr uint64_t kPackGrowth = 32u << 20;

protected:
    void Execute() override;

private:
    TScanData& Store() { return *FStore; }
    void DoCompare();
    void DoRefresh();
    DWORD DoScanning(TScanData& s);
    // lister: what lists this side ahead of the scan, if anything.
    DWORD cmpScanDir(TScanData& s, int32_t pair, const std::wstring& root, uint8_t side, bool subfolders,
                     TFolderLister* lister);
    // Lists one folder; listError receives why it could not be listed (0 when it was).
    DWORD ScanFolder(TScanData& s, int32_t pair, uint32_t dir, uint16_t depth, const std::wstring& rel,
                     const std::wstring& root, uint8_t side, bool subfolders, DWORD& listError,
                     TFolderLister* lister);
    // Where the roots of every pair really are; a link into or above any of them is not entered.
    void FindRootTargets();
    // A folder link, or any folder below a followed one, just added as record sub: left unread
    // when it leads into or above a compared root or back to one of its own ancestors, else
    // entered and marked Linked.
    void CheckLinkedFolder(TScanData& s, uint32_t parent, uint32_t sub, const std::wstring& root,
                           const std::wstring& path);
    // target is the folder parent or one of its ancestors, by identity.
    bool IsAncestor(TScanData& s, uint32_t parent, const std::wstring& root, const TFileIdentity& target);
    void MarkUnread(TScanData& s, uint32_t dir, const std::wstring& path, DWORD code);
    void RunContentCompare(TScanData& s);
    // Sends SCAN_FAILED; KeepRefused first, while the failed store still holds its refusals.
    void Fail(DWORD code);
    void KeepRefused(const TScanData& s);
    void SetAborted(TScanData& s);
    void PublishProgress();
    void Post(WPARAM code, LPARAM lParam = 0);
    void SetRefreshStep(int index, const std::wstring& text) { FRefreshTexts[index] = text; }
    std::wstring StepText(TLang id, int step) const;

    int FMode;
    TFileSystem& FFS;
    HWND FWnd;
    UINT FMsg;
    std::vector<TScanPairRoots> FPairs;
    TMaskList FExclude;
    bool FCompareContent;
    int64_t FDstShift, FHourShift;
    std::unique_ptr<TScanData>* FStoreSlot;
    TScanData* FStore;
    std::unique_ptr<TScanData> FNewStore;  // refresh: the store being built
    TScanSafeProgress* FProgress;
    TLangTexts FTexts;
    std::wstring FSep;
    std::shared_ptr<TJobState> FState;

    int32_t FStage = 0;
    int32_t FDirsScanned = 0;
    int32_t FFilesFound = 0;
    int32_t FUnreadDirs = 0;
    std::array<std::wstring, 4> FRefreshTexts;
    DWORD FErrorCode = 0;
    double FListingSeconds = 0;
    DWORD FStartTick = 0;
    DWORD FLastPublish = 0;
    bool FNoticePosted = false;
    // Identities of the folders met on the way to a link, by folder record; one side at a time.
    std::unordered_map<uint32_t, TFileIdentity> FIdentities;
    struct TRootTarget {
        std::wstring Path;  // upper case, trailing backslash
        TFileIdentity Id;
        bool HasId = false;
    };
    std::vector<TRootTarget> FRootTargets;
    // Upper-case final paths of the Linked folder records; one side at a time.
    std::unordered_map<uint32_t, std::wstring> FLinkedPaths;
};
