// Lists one tree breadth-first on a thread of its own, ahead of the compare scan, which takes the
// listings in the order it visits the folders. The two sides of a pair are so listed at once: the
// platform lists two trees on two threads faster than one thread lists both.
//
// Folder links, and everything below them, are left to the scan: whether such a folder is entered
// depends on what the scan has already met.
#pragma once

#include "base/BKM_unit_Thread.h"
#include "core/ZANT_unit_Functions.h"
#include "engine/ZANT_unit_FileSystem.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// "." or "..", the entries a listing gives for the folder itself and its parent.
inline bool IsDotName(const wchar_t* n) { return n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0)); }

// A subfolder the scan takes into its list: subfolders are compared, it is neither "." nor "..",
// and the exclude masks leave it in.
bool ScanEntersFolder(const wchar_t* name, bool subfolders, const TMaskList& exclude);

// One folder as listed. Only what the scan reads of an entry is kept: the name, the attributes,
// the size and the last-write time.
struct TFolderListing {
    std::wstring Rel;         // below the root, with its trailing backslash; empty for the root
    bool Opened = false;      // FindFirst gave a handle
    DWORD FirstError = 0;     // why FindFirst gave none
    DWORD EndError = 0;       // the error that ended FindNext (ERROR_NO_MORE_FILES when all was read)
    std::vector<uint32_t> Data;  // the entries, packed

    void Add(const WIN32_FIND_DATAW& fd);
    size_t Bytes() const { return Data.size() * sizeof(uint32_t) + Rel.size() * sizeof(wchar_t); }
    // Each entry in turn into fd (the fields above); false after the last. pos starts at 0.
    bool Next(size_t& pos, WIN32_FIND_DATAW& fd) const;
};

class TFolderLister {
public:
    TFolderLister(TFileSystem& fs, std::wstring root, bool subfolders, const TMaskList& exclude,
                  std::shared_ptr<TJobControl> control);
    ~TFolderLister();
    TFolderLister(const TFolderLister&) = delete;
    TFolderLister& operator=(const TFolderLister&) = delete;

    // False when no thread could be made; the scan then lists by itself.
    bool Start();
    // The listing of root + rel, which must be the next folder in the lister's order. While it is
    // not ready, wait() is called every few milliseconds; when it answers false, or the lister
    // cannot give that folder, the answer is false and the scan lists the folder itself (the
    // lister then stops: the orders no longer agree).
    bool Take(const std::wstring& rel, TFolderListing& out, const std::function<bool()>& wait);
    // Stops the thread and waits for it.
    void Stop();

    // Listings held at most, in bytes, before the lister waits for the scan to take some.
    static constexpr size_t kMaxAhead = 64u << 20;

private:
    void Run();
    void ListFolder(TFolderListing& listing, std::deque<std::wstring>& folders);

    TFileSystem& FFS;
    const std::wstring FRoot;
    const bool FSubfolders;
    const TMaskList& FExclude;
    std::shared_ptr<TJobControl> FControl;

    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TFolderListing> FReady;
    size_t FReadyBytes = 0;
    bool FDone = false;     // the lister has ended: what it holds is all it gives
    bool FQuit = false;     // asked to end
    std::thread FThread;
};
