// The file operations job: a worker that synchronises by the plan, copies the selected files into
// another folder, or deletes by the plan, file by file through the steps of ZANT_unit_FileOps,
// keeps the run's counters, publishes them for the progress window, and writes the full and the
// error log; and its watcher, which posts the end message.
#pragma once

#include "base/BKM_unit_Thread.h"
#include "core/ZANT_unit_Language.h"
#include "engine/ZANT_unit_AllThreads.h"
#include "engine/ZANT_unit_FileOps.h"
#include "engine/ZANT_unit_Messages.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TScanData;

// wParam codes of WM_ZANT_OPERATION besides the end message.
enum : WPARAM {
    OPERATION_PROGRESS = 1,   // posted to the progress window; lParam 1 delete panel, 2 copy panel
    OPERATION_ABORTED = 9,    // sent to the main window: the run stops at the user's request
    OPERATION_QUESTION = 13,  // sent to the main window; lParam 0 copy, 1 delete; the result is the answer
};

// Set beside the kind in lParam of the end message when the run failed.
constexpr LPARAM OPERATION_RUN_FAILED = 0x100;

// Kinds of operation runs.
enum : int32_t { okSynchronize = 1, okCopyTo = 2, okDelete = 3 };

// Option bits of a run.
enum : uint32_t {
    ofCopyLeft = 0x01,       // Copy To: the selected left files
    ofCopyRight = 0x02,      // Copy To: the selected right files
    ofKeepStructure = 0x04,  // the relative folders are made under the target
    ofCopyTo = 0x10,         // the target root is the Copy To folder
    ofSyncPlan = 0x20,       // copy by the plan; the target root is the other side's root
};

// Bits of the confirmation settings word that the run reads (a cleared bit: act without asking).
enum : uint32_t {
    cnDeleteReadOnly = 0x01,
    cnDeleteHidden = 0x02,
    cnDeleteErrors = 0x04,
    cnOverwriteReadOnly = 0x08,
    cnOverwriteHidden = 0x10,
    cnOverwriteErrors = 0x20,
};
constexpr uint32_t kDefaultConfirmations = 383;

// Settings of one operation log, from the settings file.
struct TOperationLogSettings {
    bool Use = true;
    bool CreateNew = false;
    bool Overwrite = false;
    uint32_t MaxSizeKB = 1000;
};

// Everything a run takes from the run controller, copied when it starts.
struct TOperationSettings {
    int32_t OperationKind = okSynchronize;
    uint32_t OpFlags = ofSyncPlan | ofKeepStructure;
    int32_t OverwriteMode = omAsk;
    bool SafeCopy = true;
    bool CopyFolderTimes = false;
    bool FolderTimeDirection = true;  // the left folders give the times
    std::wstring CopyToFolder;
    uint32_t Confirmations = kDefaultConfirmations;
    bool UseRecycleBin = false;
    bool ContentCompare = false;      // the comparison table shows content results
    int32_t HeldBackCount = 0;        // files the plan left out
    std::wstring ThousandSep = L",";
};

// Count and bytes of one counter of the run.
struct TCountBytes {
    int32_t Count = 0;
    int64_t Bytes = 0;
    void Add(int64_t bytes) {
        ++Count;
        Bytes += bytes;
    }
};

// The run's results by side ([0] left, [1] right): copies by their source side.
struct TOperationTotals {
    TCountBytes Copied[2], CopyErrors[2], Deleted[2], DeleteErrors[2];
    int32_t CopyErrorCount() const { return CopyErrors[0].Count + CopyErrors[1].Count; }
    int32_t DeleteErrorCount() const { return DeleteErrors[0].Count + DeleteErrors[1].Count; }
};

// The language texts of a run, read on the main thread.
TLangTexts OperationWorkerTexts();

class TOperationThread : public TThread {
public:
    // The store's plan, rows and logs are used while the job runs; the logs are configured by the
    // caller. cells: written only on the main thread, inside the worker's synchronised steps.
    TOperationThread(TScanData* store, HWND mainWnd, HWND progressWnd, TCopySafeProgress* cells,
                     TOperationSettings settings, TLangTexts texts, std::shared_ptr<TJobControl> control = nullptr,
                     TFileSystem* fs = nullptr);
    ~TOperationThread() override { StopAndWait(); }

    // The tab characters after a text of `length` characters in a column of `width`.
    static int TabCount(int width, int length);
    // The run ended by an error, not by its plan or a stop.
    bool RunFailed() const { return !FFailure.empty(); }

protected:
    void Execute() override;

private:
    struct TItem;
    void RunSynchronization();
    void RunCopyTo();
    void RunDelete();
    void CopyFiles();
    void DeleteFiles();
    bool NextCopyItem(TItem& item);
    // The full path of a file of the store.
    std::wstring SourcePath(uint64_t file) const;
    // Safe copies' temporary files of the trees by their upper-cased folder.
    using TTempLeftovers = std::unordered_map<std::wstring, std::vector<std::wstring>>;
    // Removes those of the folder whose writer is gone, and says so in the log.
    void RemoveTempLeftovers(TTempLeftovers& leftovers, const std::wstring& folder);
    void CopyItem(TItem& item);
    // folder with its trailing backslash.
    void DeleteItem(const std::wstring& folder, const std::wstring& name, int64_t size, int side, bool& declined);
    // Counts and logs the files of the side's last folder, once one listing of it made sure that
    // those deleted are gone.
    void CheckDeletes(int side);
    void AddFolderTimePairs();
    void CopyFolderTimes();
    void CloseLogs();

    int Ask(int lParam);
    // A throttled update does not wait for the main thread (which may be busy showing or painting
    // a window); one before a question or at a phase's end does, so the window shows it first.
    void Publish(bool throttled, bool message = true, bool wait = true);
    void NotifyAborted();

    void LogFull(const std::wstring& line);
    void LogError(const std::wstring& line);
    void LogBoth(const std::wstring& line);
    // label, tabs, column 2, tabs, column 3, tabs, column 4 (as many columns as given)
    std::wstring TableLine(const std::wstring& label, std::initializer_list<std::wstring> columns) const;
    std::wstring Text(TLang id) const { return FTexts[id]; }
    std::wstring Fmt(TLang id, std::initializer_list<TLangArg> args) const { return FormatLang(FTexts[id], args); }
    std::wstring CountText(int32_t count) const;
    std::wstring CountSizeText(const TCountBytes& v) const;
    std::wstring CountSizeText(int32_t count, uint64_t bytes) const;
    void PlanTable();
    void DeletedBlock();
    // The last lines of a run: failed, terminated or completed.
    void EndLines(TLang terminated, TLang completed, TLang failed);
    // Runs a phase of the run; one that ends by an exception ends the run as failed: the
    // program's error log and both operation logs get what it was, and the answer is false.
    bool RunPhase(const wchar_t* step, const std::function<void()>& phase);

    TScanData* FStore;
    HWND FMainWnd;
    HWND FProgressWnd;
    TCopySafeProgress* FCells;
    TOperationSettings FSet;
    TLangTexts FTexts;
    TFileSystem& FFS;
    TFileOpSteps FSteps;

    TOperationTotals FTotals;
    std::wstring FFailure;  // what ended the run as failed
    int FPhase = 0;  // 1 delete, 2 copy
    bool FSyncFlag = false;
    std::wstring FStartText;
    DWORD FLastPublish = 0;
    // Roots by folder pair: [pair][side]
    std::vector<std::array<std::wstring, 2>> FRoots;
    // Walk of the copy items.
    uint32_t FPos = 0;
    bool FRevisit = false;
    // A file of the delete phase whose count and line wait for its folder's check.
    struct TDeleted {
        std::wstring Name;
        int64_t Size;
        DWORD Code;
        bool Skipped;
        bool StillThere;  // the delete answered success, but the file was listed afterwards
    };
    // By side: the folder whose deletes wait to be made sure of, and its files.
    struct TDeleteBatch {
        std::wstring Folder;
        std::vector<TDeleted> Files;
    };
    std::array<TDeleteBatch, 2> FDeleteBatches;
};

// Starts the worker, waits for it, frees it and posts WM_ZANT_OPERATION, OPERATION_FINISHED with
// the kind, also when the worker ended by an error; with OPERATION_RUN_FAILED when the run failed.
class TRunOperationThread : public TWatcherThread {
public:
    TRunOperationThread(std::unique_ptr<TOperationThread> worker, std::shared_ptr<TJobState> state, HWND mainWnd,
                        int32_t kind)
        : TWatcherThread(std::move(worker), std::move(state), mainWnd, WM_ZANT_OPERATION, OPERATION_FINISHED, kind,
                         L"TOperationThread"),
          FKind(kind) {}

protected:
    LPARAM EndLParam(const TThread& worker) const override {
        const auto& run = static_cast<const TOperationThread&>(worker);
        const bool failed = !run.Started() || run.FailedByException || run.RunFailed();
        return FKind | (failed ? OPERATION_RUN_FAILED : 0);
    }

private:
    int32_t FKind;
};
