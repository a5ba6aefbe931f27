// The removal of empty folders: a worker that walks one folder tree (or the roots queued after a
// synchronisation), removes the empty folders from the bottom up and writes its log; and its
// watcher, whose end message says whether the run was stopped.
//
// What the worker never does: enter a folder link or junction (a link can lead out of the tree or
// back to an ancestor), remove a folder it could not list (unread is not empty), or remove a
// folder through anything but RemoveDirectoryW, which refuses one that holds what the listing
// did not show.
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Thread.h"
#include "engine/ZANT_class_RemoveEmpty.h"
#include "engine/ZANT_unit_AllThreads.h"
#include "engine/ZANT_unit_FileSystem.h"
#include "engine/ZANT_unit_Messages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr wchar_t kRemovedFoldersLog[] = L"zantRemovedFolders.txt";

// Written by the worker only on the main thread; read by the progress window's handlers.
struct TRemoveEmptyProgress {
    uint32_t Scanned = 0;
    uint32_t Found = 0;    // empty folders found
    uint32_t Removed = 0;
    uint32_t Unread = 0;   // folders that could not be listed, and so were kept
    std::wstring Root;     // the root being cleaned, with its trailing backslash
    // Known at the end of the run.
    bool LogWritten = false;
    DWORD LogError = 0;    // why the log could not be written
    std::wstring LogPath;
    void Reset() { *this = TRemoveEmptyProgress{}; }
};

// What one run does, taken from the settings when it starts.
struct TRemoveJob {
    bool AfterSync = false;
    bool SubFolders = true;
    bool AllowHidden = false;
    bool AllowSystem = false;
    // Standalone run: one folder, with include and exclude lines below it ("\Temp\*.*").
    std::wstring MainFolder;  // expanded, one trailing backslash
    std::vector<std::wstring> IncludeMasks, ExcludeMasks;
    // After a synchronisation: the queued roots, and the comparison's folder exclude patterns,
    // which are matched against every folder name below a root as the scan matches them.
    std::vector<std::wstring> Roots;
    std::vector<std::wstring> Patterns;
    // The log file; empty when no log is stored.
    std::wstring LogPath;

    // After a synchronisation every option is on. logFolder may hold environment references.
    static TRemoveJob From(const TRemoveEmpty& settings, const std::wstring& logFolder);
};

class TRemoveThread : public TThread {
public:
    // The cells are written only on the main thread (through Synchronize) and must outlive the
    // job; progress is posted to wnd as WM_ZANT_REMOVEDONE, REMOVE_PROGRESS.
    TRemoveThread(TRemoveJob job, HWND wnd, TRemoveEmptyProgress& cells, TFileSystem& fs = DefaultFileSystem(),
                  std::shared_ptr<TJobControl> control = nullptr);
    ~TRemoveThread() override { StopAndWait(); }

    // The lines of this run, newest root last, as they go in front of the old log.
    const std::vector<std::wstring>& LogLines() const { return FLines; }

protected:
    void Execute() override;

private:
    struct TFolderEntry {
        std::wstring Name;
        DWORD Attr;
    };
    struct TFrame {
        std::wstring Path;  // with its trailing backslash
        DWORD Attr = 0;
        bool IsRoot = false;
        bool Recurse = true;  // false: any subfolder makes it hold something
        bool Listed = false;
        bool Holds = false;   // holds a file, a link, a kept subfolder, or was not fully listed
        std::vector<TFolderEntry> Subs;
        size_t Next = 0;
    };

    void PrepareFilters();
    void ScanAndLog(const std::wstring& root);
    // Walks the tree below root bottom-up; false when the run was stopped on the way.
    bool RemoveTree(const std::wstring& root);
    void ListFolder(TFrame& f);
    // Whether a subfolder is entered at all, and whether a folder may itself be removed.
    bool Visits(const std::wstring& upperPath, const std::wstring& name) const;
    bool MayRemove(const TFrame& f) const;
    bool RemoveFolder(const TFrame& f);
    void AddLine(const std::wstring& line) { FLines.push_back(line); }
    void WriteLog();
    DWORD WriteLogFile();
    void ShowRoot(const std::wstring& root);
    void Publish(bool force);

    TRemoveJob FJob;
    HWND FWnd;
    TRemoveEmptyProgress& FCells;
    TFileSystem& FFS;

    // Standalone filters: upper-case full paths with a trailing backslash.
    std::vector<std::wstring> FIncludes, FExcludes;
    TMaskList FPatterns;

    uint32_t FScanned = 0, FFound = 0, FRemoved = 0, FUnread = 0;
    std::wstring FRoot;
    std::vector<std::wstring> FLines;
    bool FLogWritten = false;
    DWORD FLogError = 0;
    DWORD FLastPublish = 0;
};

// The watcher: its end message carries REMOVE_TERMINATED when the run was stopped, else
// REMOVE_COMPLETED.
class TRunRemoveThread : public TWatcherThread {
public:
    // control: the worker's.
    TRunRemoveThread(std::shared_ptr<TJobControl> control, std::unique_ptr<TRemoveThread> worker,
                     std::shared_ptr<TJobState> state, HWND wnd);

protected:
    WPARAM EndCode() const override;

private:
    std::shared_ptr<TJobControl> FControl;
};
