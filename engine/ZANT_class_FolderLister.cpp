/*
 * Walks a folder tree breadth-first on a worker thread and passes each finished listing to the
 * scan through a queue limited in bytes. Run takes the oldest folder, ListFolder packs its entries
 * and appends the subfolders to enter, and Take hands the listings out in that same order. FLock
 * guards the queue, its byte count and the two end flags, and one condition variable wakes both
 * sides.
 */
#include "engine/ZANT_class_FolderLister.h"

#include <chrono>
#include <cstring>
#include <utility>

bool ScanEntersFolder(const wchar_t* name, bool subfolders, const TMaskList& exclude) {
    return subfolders && !IsDotName(name) && !MatchMaskList(name, exclude, false);
}

namespace {

constexpr size_t kHead = 6;  // attributes, size (2), write time (2), name length

}  // namespace

void TFolderListing::Add(const WIN32_FIND_DATAW& fd) {
    // The cap leaves room for the terminator that Next writes into an array of the same size.
    const size_t units = wcsnlen(fd.cFileName, MAX_PATH - 1);
    const size_t at = Data.size();
    // Two UTF-16 units share one word, rounded up: a name of 5 units takes 3 words, so its entry
    // is 9 words long.
    Data.resize(at + kHead + (units + 1) / 2);
    uint32_t* p = Data.data() + at;
    p[0] = fd.dwFileAttributes;
    p[1] = fd.nFileSizeLow;
    p[2] = fd.nFileSizeHigh;
    p[3] = fd.ftLastWriteTime.dwLowDateTime;
    p[4] = fd.ftLastWriteTime.dwHighDateTime;
    p[5] = static_cast<uint32_t>(units);
    if (units % 2) p[kHead + units / 2] = 0;
    std::memcpy(p + kHead, fd.cFileName, units * sizeof(wchar_t));
}

bool TFolderListing::Next(size_t& pos, WIN32_FIND_DATAW& fd) const {
    // pos moves by whole entries and so ends exactly at Data.size(); an empty listing answers
    // false at once.
    if (pos + kHead > Data.size()) return false;
    const uint32_t* p = Data.data() + pos;
    const size_t units = p[5];
    fd.dwFileAttributes = p[0];
    fd.nFileSizeLow = p[1];
    fd.nFileSizeHigh = p[2];
    fd.ftLastWriteTime.dwLowDateTime = p[3];
    fd.ftLastWriteTime.dwHighDateTime = p[4];
    std::memcpy(fd.cFileName, p + kHead, units * sizeof(wchar_t));
    fd.cFileName[units] = 0;
    pos += kHead + (units + 1) / 2;
    return true;
}

// fs and exclude are held by reference and must outlive the thread. Rel is appended to root as it
// is, so root needs its trailing backslash.
TFolderLister::TFolderLister(TFileSystem& fs, std::wstring root, bool subfolders, const TMaskList& exclude,
                             std::shared_ptr<TJobControl> control)
    : FFS(fs), FRoot(std::move(root)), FSubfolders(subfolders), FExclude(exclude), FControl(std::move(control)) {}

TFolderLister::~TFolderLister() { Stop(); }

bool TFolderLister::Start() {
    try {
        FThread = std::thread([this] { Run(); });
        return true;
    } catch (...) {
        return false;
    }
}

void TFolderLister::Stop() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        // Set under the lock, so a waiter cannot test the flag, miss the change and then sleep
        // through the notification.
        FQuit = true;
    }
    FChanged.notify_all();
    if (FThread.joinable()) FThread.join();
}

void TFolderLister::ListFolder(TFolderListing& listing, std::deque<std::wstring>& folders) {
    WIN32_FIND_DATAW fd;
    TFindHandle find;
    if (!FFS.FindFirst(find, FRoot + listing.Rel, fd)) {
        listing.FirstError = GetLastError();
        return;
    }
    listing.Opened = true;
    do {
        // Links and excluded folders are stored too; they are only left out of the folders to
        // enter.
        listing.Add(fd);
        // A link is the scan's to enter or not.
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            ScanEntersFolder(fd.cFileName, FSubfolders, FExclude))
            folders.push_back(listing.Rel + fd.cFileName + L"\\");
    } while (FFS.FindNext(find, fd));
    listing.EndError = GetLastError();
}

void TFolderLister::Run() {
    try {
        // The single empty string is the root's Rel, so the walk starts at FRoot itself.
        std::deque<std::wstring> folders{std::wstring()};
        TFolderListing listing;
        while (!folders.empty()) {
            // A paused job lists nothing; the scan holds still in its own pause meanwhile.
            while (FControl->PauseRequested() && !FControl->Stopped())
                WaitForSingleObject(FControl->StopEvent(), 10);
            if (FControl->Stopped()) break;
            listing.Data.clear();
            listing.Rel = std::move(folders.front());
            folders.pop_front();
            ListFolder(listing, folders);
            // Handed on in a block of its own size; the grown one is used again for the next.
            TFolderListing ready;
            ready.Rel = std::move(listing.Rel);
            // Each exchange also resets its field for the next folder, since ListFolder sets these
            // but does not clear them.
            ready.Opened = std::exchange(listing.Opened, false);
            ready.FirstError = std::exchange(listing.FirstError, 0);
            ready.EndError = std::exchange(listing.EndError, 0);
            ready.Data.assign(listing.Data.begin(), listing.Data.end());
            std::unique_lock<std::mutex> lock(FLock);
            // The limit is tested before the new listing is added: with 60 MB held, one of 10 MB
            // still goes in. A listing larger than the limit therefore gets through as well.
            FChanged.wait(lock, [&] { return FQuit || FReadyBytes < kMaxAhead; });
            if (FQuit) break;
            FReadyBytes += ready.Bytes();
            FReady.push_back(std::move(ready));
            lock.unlock();
            FChanged.notify_all();
        }
    } catch (...) {
        // Out of memory here: the scan lists the rest itself and meets the failure in its store.
    }
    {
        // Reached after an exception too; without FDone, Take would go on waiting for a thread
        // that has ended.
        std::lock_guard<std::mutex> lock(FLock);
        FDone = true;
    }
    FChanged.notify_all();
}

bool TFolderLister::Take(const std::wstring& rel, TFolderListing& out, const std::function<bool()>& wait) {
    std::unique_lock<std::mutex> lock(FLock);
    // FDone counts only once the queue is empty, so listings made before the lister ended are
    // still given out.
    while (FReady.empty() && !FDone && !FQuit) {
        if (FChanged.wait_for(lock, std::chrono::milliseconds(20)) == std::cv_status::timeout) {
            // Unlocked around the callback, so the lister can add listings while it runs.
            lock.unlock();
            const bool goOn = wait();
            lock.lock();
            if (!goOn) return false;
        }
    }
    if (FReady.empty() || FReady.front().Rel != rel) {
        // Nothing more, or not the folder the scan is at: from here on the scan lists alone.
        FQuit = true;
        FReady.clear();
        lock.unlock();
        FChanged.notify_all();
        return false;
    }
    out = std::move(FReady.front());
    FReady.pop_front();
    // Counted from out, as the moved-from front no longer has its sizes; this takes off what Run
    // added.
    FReadyBytes -= out.Bytes();
    lock.unlock();
    FChanged.notify_all();
    return true;
}
