// The disk-usage scan: a worker that lists the whole tree below one folder into the disk-usage
// tables, level by level, and then has the tree built on the main thread; and its watcher, which
// runs the job's end event on the main thread and posts WM_ZANT_PIESCAN.
//
// Folder links are listed like folders, but a folder reached through a link is not entered when
// it is one of its own ancestors (the walk would never end); it is kept as unread.
#pragma once

#include "base/BKM_unit_Thread.h"
#include "core/ZANT_unit_Language.h"
#include "engine/ZANT_unit_AllThreads.h"
#include "engine/ZANT_unit_FileSystem.h"
#include "engine/ZANT_unit_PieTables.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

// What the end of a scan leaves; written only on the main thread.
struct TPieScanProgress {
    // True until a scan has built its tree: a stopped, failed or never started scan is aborted.
    bool Aborted = true;
    // Why the scan stopped by itself (a table that could not grow); 0 otherwise.
    DWORD Error = 0;
    // " (2 seconds 15 milliseconds)" after a complete scan.
    std::wstring DurationText;
    int32_t DirsScanned = 0;
    void Reset() { *this = TPieScanProgress{}; }
};

// Called on the main thread.
struct TPieScanEvents {
    // A status text for the main window's left status field.
    std::function<void(const std::wstring&)> OnStatus;
    // The scan has ended (the tree is built unless Aborted); runs before WM_ZANT_PIESCAN is posted.
    std::function<void()> OnTerminated;
};

class TPieScanThread : public TThread {
public:
    // path: the folder to scan, expanded. texts: Pie_Scan and Pie_Status_Scan, copied by the
    // caller on the main thread. The tables and cells must outlive the job.
    TPieScanThread(std::wstring path, TPieTables& tables, TPieScanProgress& cells, TPieScanEvents events,
                   TLangTexts texts, std::wstring thousandSep, TFileSystem& fs = DefaultFileSystem(),
                   std::shared_ptr<TJobControl> control = nullptr);
    ~TPieScanThread() override { StopAndWait(); }

    static constexpr DWORD kStatusIntervalMs = 125;

protected:
    void Execute() override;

private:
    // Lists the tree; a failed growth of a table ends it with that error.
    DWORD ScanDisk();
    // On the main thread.
    void BuildTree();
    // dir is entered: it is reached through no link, or leads to none of its own ancestors.
    bool MayEnter(int32_t dir, const std::wstring& path);
    void MarkUnread(int32_t dir, const std::wstring& path, DWORD code);
    void ShowStatus(const std::wstring& text);
    void ShowProgress(int32_t dirs);

    std::wstring FPath;
    TPieTables& FTables;
    TPieScanProgress& FCells;
    TPieScanEvents FEvents;
    TLangTexts FTexts;
    std::wstring FSep;
    TFileSystem& FFS;
    DWORD FLastStatus = 0;
    DWORD FBuildError = 0;
    int32_t FDirsScanned = 0;
    // Folders reached through a link, and the identities of folders met on the way to one.
    std::unordered_map<int32_t, bool> FLinked;
    std::unordered_map<int32_t, TFileIdentity> FIdentities;
};

// The watcher: frees itself; its end message's wParam is its own thread id.
class TRunPieScanningThread : public TWatcherThread {
public:
    TRunPieScanningThread(std::unique_ptr<TPieScanThread> worker, std::shared_ptr<TJobState> state, HWND wnd,
                          std::function<void()> onTerminated);

protected:
    void WorkerEnded(TThread& worker) override;
    WPARAM EndCode() const override { return ThreadID(); }

private:
    std::function<void()> FOnTerminated;
};
