/*
 * Fills a tree view with drives, folders and shell items, listing a folder when its node is
 * expanded. Nodes point to records the tree owns, and a set of live handles tells whether a handle
 * kept across a message pump still exists. Selecting or expanding first checks the drive; work
 * that may delete nodes is queued and run from a posted message, after the tree view's
 * notification. Refreshes merge fresh listings into the existing nodes under one flag that holds
 * the queue back. At start two threads read the drives and the root icons ahead of the trees.
 */
#include "controls/BKMTree.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Drives.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>

namespace {

// Posted to the tree itself: work that must not run inside a notification of the tree view.
constexpr UINT WM_BKMTREE_DEFERRED = WM_APP + 0x3A1;

// Searching backwards from position 0 tests that one place, so a long text is not scanned. An
// empty prefix matches.
bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// "C:\" of "c:\Some\Folder"; empty when the path names no drive.
std::wstring DriveRootOf(const std::wstring& path) {
    // For "D:\Work" the colon is at 1, so two characters and a backslash give "D:\". A share such
    // as "\\host\share" has no colon, and CheckDrive takes the empty result as nothing to check.
    size_t colon = path.find(L':');
    if (colon == std::wstring::npos) return {};
    return path.substr(0, colon + 1) + L"\\";
}

// A folder name that stays inside its parent folder.
bool ValidFolderName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    // A separator would lead into another folder and a colon to a drive or a stream; Windows
    // refuses the other characters in names.
    return name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos;
}

// Replaces the first "%s" by plain insertion, so a percent sign inside the argument has no effect.
// "Disk %s" with "C:" gives "Disk C:"; a format without the mark comes back unchanged.
std::wstring FormatOneArg(const std::wstring& format, const std::wstring& arg) {
    size_t at = format.find(L"%s");
    if (at == std::wstring::npos) return format;
    return format.substr(0, at) + arg + format.substr(at + 2);
}

bool IsZero(const FILETIME& t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; }

// Also marks the volume as read, which makes CheckDrive compare serial numbers from then on
// instead of taking the next look as the first.
void StoreVolumeInfo(TDriveItem& drive, const TVolumeInfo& vi) {
    drive.VolumeInfoRead = true;
    drive.Serial = vi.Serial;
    drive.VolumeName = vi.VolumeName.substr(0, 32);
    drive.FileSystem = vi.FileSystem.substr(0, 32);
}

// With SHGFI_SYSICONINDEX the call returns the system image list itself, which belongs to the
// system and must not be destroyed. The path serves just to get it.
HIMAGELIST SmallSystemImages() {
    SHFILEINFOW sfi{};
    return reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

// A root's icon and its icon as the selected node.
std::pair<int, int> RootImages(const std::wstring& path, LPCITEMIDLIST pidl) {
    return {GetShellIconIndex(path, pidl, false, false, false), GetShellIconIndex(path, pidl, false, true, true)};
}

// The path is kept in upper case because PrefetchedRootImages compares it exactly with the
// UpperPath of a node's record.
struct TPrefetchedRoot {
    std::wstring UpperPath;
    std::pair<int, int> Images;
};

// Joined at the latest when the program's statics go: a running thread destroyed would end it.
struct TPrefetchWorker {
    std::thread Thread;
    ~TPrefetchWorker() {
        if (Thread.joinable()) Thread.join();
    }
};
TPrefetchWorker GPrefetchWorker;
TPrefetchWorker GDrivesWorker;
// Speaks of the icon worker alone; the drive worker reports through GPrefetchedDrivesReady.
std::atomic<bool> GPrefetchRunning{false};
// Written by the worker, read on the main thread once it has been joined.
std::vector<TPrefetchedRoot> GPrefetched;
// The roots as the worker read them, published by GPrefetchedDrivesReady before the icons are done,
// and taken once; with the queries they were read with.
std::vector<TDriveItem> GPrefetchedDrives;
// If DriveQuery() gives another object by the time the roots are taken, the list read through this
// one is refused.
TDriveQuery* GPrefetchedDrivesQuery = nullptr;
// The worker's release store and the main thread's acquire load make the finished list visible
// without joining the thread.
std::atomic<bool> GPrefetchedDrivesReady{false};

// The identifier lists are duplicated so that both vectors own theirs. The other fields are copied
// by name: a field added to TDriveItem has to be added here as well, or the copy loses it.
std::vector<TDriveItem> CopyDrives(const std::vector<TDriveItem>& from) {
    std::vector<TDriveItem> to;
    to.reserve(from.size());
    for (const TDriveItem& d : from) {
        TDriveItem c;
        c.Pidl = DuplicatePidl(d.Pidl.Get());
        c.Path = d.Path;
        c.Caption = d.Caption;
        c.DriveType = d.DriveType;
        c.VolumeInfoRead = d.VolumeInfoRead;
        c.VolumeName = d.VolumeName;
        c.Serial = d.Serial;
        c.FileSystem = d.FileSystem;
        to.push_back(std::move(c));
    }
    return to;
}

}  // namespace

// ---------------------------------------------------------------- icons at start

void StartRootIconPrefetch(const std::vector<std::wstring>& roots) {
    // A worker not yet joined makes a second start do nothing. Assigning to a thread that is still
    // joinable would end the program, and clearing the lists below would race with the workers.
    if (GPrefetchWorker.Thread.joinable()) return;
    GPrefetched.clear();
    GPrefetchedDrives.clear();
    GPrefetchedDrivesReady = false;
    GPrefetchedDrivesQuery = &DriveQuery();
    // Set before the thread exists, so a tree built straight after this call already sees the
    // prefetch as running.
    GPrefetchRunning = true;
    // The roots on a thread of their own: the trees are filled before they need any icon, and the
    // image list would keep them waiting.
    GDrivesWorker.Thread = std::thread([query = GPrefetchedDrivesQuery] {
        const HRESULT co = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // An exception leaving a thread function would end the process.
        try {
            std::vector<TDriveItem> drives;
            DWORD code = 0;
            if (ReadDriveList(*query, drives, code)) {
                GPrefetchedDrives = std::move(drives);
                GPrefetchedDrivesReady.store(true, std::memory_order_release);
            }
        } catch (...) {
            // The trees read the drives themselves.
        }
        // S_FALSE, for COM already initialised on the thread, is a success too and needs its
        // CoUninitialize; a failed call must not have one.
        if (SUCCEEDED(co)) CoUninitialize();
    });
    GPrefetchWorker.Thread = std::thread([roots] {
        // The shell's folder objects want COM on the thread that asks them; the answers are indexes
        // into the process's one system image list.
        const HRESULT co = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        try {
            SmallSystemImages();
            // Each answer costs the shell a parse of the path and a look at the drive, so the trees
            // take the answers rather than ask again.
            for (const std::wstring& root : roots) GPrefetched.push_back({UpperCopy(root), RootImages(root, nullptr)});
            LPITEMIDLIST raw = nullptr;
            if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_NETWORK, &raw)) && raw) {
                TPidl net(raw);
                const std::wstring path = PidlDisplayName(net.Get(), false);
                GPrefetched.push_back({UpperCopy(path), RootImages(path, net.Get())});
            }
            // Only what the first paint shows: the folders' icons come with the first expansion,
            // and looked up here the window waited for them and the process held them from its start.
        } catch (...) {
            // Only the head start is lost: the trees ask the shell themselves.
        }
        if (SUCCEEDED(co)) CoUninitialize();
        // Cleared as the last step, so whoever sees false and then joins the thread has next to
        // nothing to wait for.
        GPrefetchRunning = false;
    });
}

// Waits for both workers. PrefetchedRootImages gives no answers before this join; the icons found
// stay in their list, so a second tree can use them too. Calling it again does no harm, as threads
// already joined are skipped.
void EndRootIconPrefetch() {
    if (GPrefetchWorker.Thread.joinable()) GPrefetchWorker.Thread.join();
    if (GDrivesWorker.Thread.joinable()) GDrivesWorker.Thread.join();
    GPrefetchRunning = false;
    // Roots not taken by now are an old answer.
    GPrefetchedDrivesReady = false;
    GPrefetchedDrives.clear();
}

// On false the list is left as it was and the caller reads the drives itself. Clearing the ready
// flag makes the answer serve one caller.
bool TakePrefetchedDrives(std::vector<TDriveItem>& list) {
    if (!GPrefetchedDrivesReady.load(std::memory_order_acquire) || GPrefetchedDrivesQuery != &DriveQuery()) return false;
    GPrefetchedDrivesReady = false;
    list = std::move(GPrefetchedDrives);
    GPrefetchedDrives.clear();
    return true;
}

bool RootIconPrefetchRunning() { return GPrefetchRunning; }

bool PrefetchedRootImages(const std::wstring& upperPath, int& image, int& selected) {
    // While the thread is unjoined it may still be adding to the vector, so the search is refused
    // rather than raced.
    if (GPrefetchWorker.Thread.joinable()) return false;
    for (const TPrefetchedRoot& r : GPrefetched)
        if (r.UpperPath == upperPath) {
            image = r.Images.first;
            selected = r.Images.second;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- listings

TNodeRecords ListFolders(const std::wstring& path) {
    // A folder that cannot be opened gives the same empty list as one without subfolders; callers
    // needing the difference ask FolderExists first.
    TNodeRecords out;
    const std::wstring base = AppendPathDelim(path);
    TErrorModeGuard guard;
    WIN32_FIND_DATAW fd;
    // The basic level leaves out the short names and the large fetch takes more entries per
    // request, which counts on network drives. The pattern "*.*" also matches names without a dot.
    HANDLE h = FindFirstFileExW((LongPathName(base) + L"*.*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || wcscmp(fd.cFileName, L".") == 0 ||
            wcscmp(fd.cFileName, L"..") == 0)
            continue;
        auto rec = std::make_unique<TNodeDataItem>();
        rec->Path = base + fd.cFileName;
        rec->UpperPath = UpperCopy(rec->Path);
        rec->Created = fd.ftCreationTime;
        rec->Modified = fd.ftLastWriteTime;
        // HasSubfolders is asked for each folder found, so a listing also costs a look into its
        // children. The flag decides whether AddChild gives the node an expand button.
        rec->Flags = nfFileSystem | nfCanRename | nfCanDelete | (HasSubfolders(rec->Path) ? static_cast<uint32_t>(nfHasSubfolders) : 0u);
        // The caption alone goes through DisplayCase. Path keeps the name as it was found, which
        // renaming and the matching in MergeChildren rely on.
        rec->Caption = DisplayCase(fd.cFileName);
        out.push_back(std::move(rec));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return out;
}

TNodeRecords ListShellFolders(LPCITEMIDLIST pidl) {
    // The identifier list must be absolute, since it is bound from the desktop folder. A null list
    // or a failed binding gives an empty result.
    TNodeRecords out;
    TComPtr<IShellFolder> desktop, folder;
    if (!pidl || FAILED(SHGetDesktopFolder(desktop.Out())) ||
        FAILED(desktop->BindToObject(pidl, nullptr, IID_IShellFolder, folder.OutVoid())) || !folder)
        return out;
    TComPtr<IEnumIDList> items;
    // S_FALSE is no failure but means there is nothing to enumerate, so S_OK itself is tested.
    // Without an owner window the enumeration has no place to ask the user anything.
    if (folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, items.Out()) != S_OK || !items)
        return out;
    for (;;) {
        LPITEMIDLIST raw = nullptr;
        ULONG got = 0;
        if (items->Next(1, &raw, &got) != S_OK || got != 1 || !raw) break;
        TPidl item(raw);
        auto rec = std::make_unique<TNodeDataItem>();
        // The enumerator's item is relative to its folder. Joined with the parent it becomes
        // absolute, so this node can later be listed by the same function.
        rec->Pidl = JoinPidls(pidl, item.Get());
        rec->Caption = ShellItemName(folder.Get(), item.Get(), false);
        rec->Path = ShellItemName(folder.Get(), item.Get(), true);
        // Items without a parsing name are known by their caption instead, so there is still a
        // path to compare.
        if (rec->Path.empty()) rec->Path = rec->Caption;
        rec->UpperPath = UpperCopy(rec->Path);
        rec->Flags = nfShell;
        if (ShellItemIsFileSystem(folder.Get(), item.Get())) {
            rec->Flags |= nfFileSystem;
            // One look-up gives both the kind of entry and its times.
            WIN32_FIND_DATAW fd;
            HANDLE h = FindFirstFileW(rec->Path.c_str(), &fd);
            if (h != INVALID_HANDLE_VALUE) {
                FindClose(h);
                // The shell also shows some files as folders, zip archives for example; their
                // times are not taken.
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    rec->Created = fd.ftCreationTime;
                    rec->Modified = fd.ftLastWriteTime;
                }
            }
        }
        if (ShellItemCanRename(folder.Get(), item.Get())) rec->Flags |= nfCanRename;
        if (ShellItemCanDelete(folder.Get(), item.Get())) rec->Flags |= nfCanDelete;
        if (ShellItemHasSubfolders(folder.Get(), item.Get())) rec->Flags |= nfHasSubfolders;
        out.push_back(std::move(rec));
    }
    return out;
}

// ---------------------------------------------------------------- construction

TBKMCustomTree::TBKMCustomTree(TControl* parent) : TTreeView(parent) {
    // While the worker makes the list, the tree takes it with the roots' icons.
    if (!RootIconPrefetchRunning()) FSysImages = SmallSystemImages();
    // Without the desktop folder CompareNodes sorts shell items by caption.
    if (FAILED(SHGetDesktopFolder(FDesktop.Out()))) FDesktop.Reset();
}

TBKMCustomTree::~TBKMCustomTree() {
    // While this object still answers the deletion notifications.
    ClearNodes();
}

// Puts the setting into a window still to be created, while SetAutoExpand changes the style of one
// that exists. Both are needed for the setting to hold before and after creation.
void TBKMCustomTree::CreateParams(TCreateParams& params) {
    TTreeView::CreateParams(params);
    if (FAutoExpand) params.Style |= TVS_SINGLEEXPAND;
}

void TBKMCustomTree::SetAutoExpand(bool value) {
    FAutoExpand = value;
    if (!HandleAllocated()) return;
    LONG_PTR s = GetWindowLongPtrW(FHandle, GWL_STYLE);
    SetWindowLongPtrW(FHandle, GWL_STYLE, value ? (s | TVS_SINGLEEXPAND) : (s & ~static_cast<LONG_PTR>(TVS_SINGLEEXPAND)));
}

void TBKMCustomTree::CreateWnd() {
    TTreeView::CreateWnd();
    if (!HandleAllocated()) return;
    ClearNodes();
    // The list can still be null here while the prefetch runs; SetStartRootImages then sets it
    // later.
    TreeView_SetImageList(FHandle, FSysImages, TVSIL_NORMAL);
}

void TBKMCustomTree::DestroyWnd() {
    // The nodes go first, while the window can still report each deletion to this object.
    ClearNodes();
    TTreeView::DestroyWnd();
}

// Deleting the nodes runs Delete for them, which drops their records one by one. The clears below
// take whatever is left, and do the whole work when there is no window.
void TBKMCustomTree::ClearNodes() {
    if (HandleAllocated()) {
        BeginUpdate();
        TTreeView::ClearNodes();
        EndUpdate();
    }
    FRecords.clear();
    FLiveNodes.clear();
    FLastAccepted = FRemembered = nullptr;
}

// Runs for nodes removed with their parent as well, so no record or kept handle outlasts its node;
// the tree view may give the same handle value to a later one. A placeholder carries data 0 and
// has no record to drop.
void TBKMCustomTree::Delete(TTreeNode node, LPARAM data) {
    TTreeView::Delete(node, data);
    FLiveNodes.erase(node);
    if (data) FRecords.erase(reinterpret_cast<const TNodeDataItem*>(data));
    if (FLastAccepted == node) FLastAccepted = nullptr;
    if (FRemembered == node) FRemembered = nullptr;
}

void TBKMCustomTree::Alert(const std::wstring& method, DWORD code, const std::wstring& a, const std::wstring& b) {
    if (OnAlert) OnAlert(method, code, a, b);
}

// ---------------------------------------------------------------- deferred work

void TBKMCustomTree::Defer(std::function<void()> work) {
    // One message serves the whole queue. None is posted during a refresh or without a window: the
    // work stays queued, and EndRefresh posts for it. A failed post leaves the flag false, so the
    // next Defer tries again.
    FDeferred.push_back(std::move(work));
    if (!FDeferPosted && HandleAllocated() && !FRefreshing)
        FDeferPosted = PostMessageW(FHandle, WM_BKMTREE_DEFERRED, 0, 0) != FALSE;
}

void TBKMCustomTree::RunDeferred() {
    // A refresh walk pumps messages; the tree must not change under it.
    if (FRefreshing) return;
    while (!FDeferred.empty() && !FRefreshing) {
        // Taken out of the queue before it runs, because the work may itself call Defer and change
        // the queue. It may also start a refresh, which is why the loop tests the flag again.
        auto work = std::move(FDeferred.front());
        FDeferred.pop_front();
        work();
    }
}

// Work queued during the refresh got no message of its own, so it is posted for here. Functions
// that set FRefreshing have to end through this one, or the queue stands still.
void TBKMCustomTree::EndRefresh(bool withUpdate) {
    FRefreshing = false;
    if (withUpdate) EndUpdate();
    if (!FDeferred.empty() && !FDeferPosted && HandleAllocated())
        FDeferPosted = PostMessageW(FHandle, WM_BKMTREE_DEFERRED, 0, 0) != FALSE;
}

LRESULT TBKMCustomTree::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_BKMTREE_DEFERRED) {
        // Cleared before the work runs, so that a Defer from inside it can post a new message.
        FDeferPosted = false;
        RunDeferred();
        return 0;
    }
    if (msg == CN_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == static_cast<UINT>(NM_RCLICK)) {
        LRESULT r = TTreeView::WndProc(msg, wp, lp);
        // Told after the base class has finished with the right click.
        if (OnEndPopup) OnEndPopup();
        return r;
    }
    return TTreeView::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------- nodes

TNodeDataItem* TBKMCustomTree::NodeRecord(TTreeNode node) const {
    // Null for a null handle and for a placeholder, so callers also use it to ask whether a node
    // is a real one. It does not ask whether the handle is alive: after messages have run, IsLive
    // comes first.
    if (!node) return nullptr;
    return reinterpret_cast<TNodeDataItem*>(NodeData(node));
}

// The node stores the record's address, which stays the same when ownership moves into FRecords.
// If the node cannot be made, the record is freed on return and its address must not be used.
TTreeNode TBKMCustomTree::AddRecordNode(TTreeNode parent, std::unique_ptr<TNodeDataItem> record, TTreeNode after) {
    TNodeDataItem* rec = record.get();
    TTreeNode node = AddNode(parent, rec->Caption, reinterpret_cast<LPARAM>(rec), after);
    if (node) {
        FRecords.emplace(rec, std::move(record));
        FLiveNodes.insert(node);
    }
    return node;
}

void TBKMCustomTree::AddChild(TTreeNode parent, std::unique_ptr<TNodeDataItem> record) {
    // Read before the record is moved away; after a failed add it no longer exists.
    const bool sub = (record->Flags & nfHasSubfolders) != 0;
    TNodeDataItem* rec = record.get();
    TTreeNode node = AddRecordNode(parent, std::move(record));
    if (!node) return;
    LPCITEMIDLIST pidl = rec->Pidl.Get();
    SetNodeImages(node, GetShellIconIndex(rec->Path, pidl, false, false, false),
                  GetShellIconIndex(rec->Path, pidl, true, false, true));
    if (sub) AddPlaceholder(node);
}

// An empty child without a record gives the node its expand button and marks it as not yet listed.
// FillChildren replaces it by the real children.
void TBKMCustomTree::AddPlaceholder(TTreeNode node) {
    TTreeNode p = AddNode(node, L"", 0);
    if (p) FLiveNodes.insert(p);
    // Unlisted again: the next expansion must ask, and so list the folder.
    TreeView_SetItemState(FHandle, node, 0, TVIS_EXPANDED | TVIS_EXPANDEDONCE);
}

TTreeNode TBKMCustomTree::AddDriveRoot(const TDriveItem& drive, TTreeNode after) {
    auto rec = std::make_unique<TNodeDataItem>();
    rec->Pidl = DuplicatePidl(drive.Pidl.Get());
    rec->Path = drive.Path;
    rec->UpperPath = UpperCopy(drive.Path);
    // A drive gets neither nfCanRename nor nfCanDelete, which is what makes CanEdit and
    // DeleteFolder refuse it.
    rec->Flags = drive.Pidl ? nfShell : nfFileSystem;
    rec->Caption = drive.Caption;
    TTreeNode node = AddRecordNode(nullptr, std::move(rec), after);
    if (!node) return nullptr;
    // Added without looking into the drive, so an empty one is not touched until somebody opens
    // it.
    AddPlaceholder(node);
    if (!FRootImagesLater) SetRootImages(node);
    return node;
}

void TBKMCustomTree::SetRootImages(TTreeNode node) {
    TNodeDataItem* rec = NodeRecord(node);
    if (!rec) return;
    const auto [image, selected] = RootImages(rec->Path, rec->Pidl.Get());
    SetNodeImages(node, image, selected);
}

// Joins the workers before asking for their icons, as PrefetchedRootImages refuses until then.
// Roots it does not know, such as drives the prefetch was not given, are looked up one by one.
void TBKMCustomTree::SetStartRootImages() {
    FRootImagesLater = false;
    EndRootIconPrefetch();
    // Left null by the constructor when the prefetch was running at that time.
    if (!FSysImages) {
        FSysImages = SmallSystemImages();
        if (HandleAllocated()) TreeView_SetImageList(FHandle, FSysImages, TVSIL_NORMAL);
    }
    for (TTreeNode r = RootNode(); r; r = NextSibling(r)) {
        TNodeDataItem* rec = NodeRecord(r);
        if (!rec) continue;
        int image = 0, selected = 0;
        if (PrefetchedRootImages(rec->UpperPath, image, selected))
            SetNodeImages(r, image, selected);
        else
            SetRootImages(r);
    }
    // The icons may have changed the height of the rows.
    if (TTreeNode s = Selected()) MakeVisible(s);
}

// Asks whether the ancestors are expanded, not whether the row is scrolled into view. A root
// counts as visible, a null node does not.
bool TBKMCustomTree::IsNodeVisible(TTreeNode node) const {
    for (TTreeNode p = ParentNode(node); p; p = ParentNode(p))
        if (!IsExpanded(p)) return false;
    return node != nullptr;
}

TTreeNode TBKMCustomTree::RootNodeOf(TTreeNode node) const {
    while (TTreeNode p = ParentNode(node)) node = p;
    return node;
}

// The argument must be in upper case and end with the delimiter. The record's path gets one for
// the comparison, so "C:" and "C:\" are the same root.
TTreeNode TBKMCustomTree::FindRootByPath(const std::wstring& upperRootDelim) const {
    for (TTreeNode r = RootNode(); r; r = NextSibling(r))
        if (TNodeDataItem* rec = NodeRecord(r); rec && AppendPathDelim(rec->UpperPath) == upperRootDelim) return r;
    return nullptr;
}

// Finds drives and not the network place, whose path is a display name. The pointer leads into
// FDrives and is void once RefreshDrives replaces that list.
TDriveItem* TBKMCustomTree::FindDriveItem(const std::wstring& root) {
    const std::wstring upper = UpperCopy(AppendPathDelim(root));
    for (TDriveItem& d : FDrives)
        if (!d.Pidl && UpperCopy(AppendPathDelim(d.Path)) == upper) return &d;
    return nullptr;
}

// Puts a root back to its unlisted state. The nodes below it are deleted, so this must not run
// inside a notification about one of them.
void TBKMCustomTree::ResetRootNode(const std::wstring& root) {
    TTreeNode r = FindRootByPath(UpperCopy(AppendPathDelim(root)));
    if (!r) return;
    DeleteChildren(r);
    AddPlaceholder(r);
}

// ---------------------------------------------------------------- roots

bool ReadDriveList(TDriveQuery& q, std::vector<TDriveItem>& list, DWORD& code) {
    // Also runs on the worker thread, so it must not touch a tree. When the drives cannot be read,
    // the caller's list stays as it was.
    std::vector<std::wstring> roots;
    if (!q.LogicalDrives(roots, code)) return false;
    list.clear();
    for (const std::wstring& root : roots) {
        TDriveItem d;
        d.Path = root;
        d.DriveType = q.DriveType(root);
        // Other kinds may have no medium or take long to answer; CheckDrive reads their volume
        // when one is first used.
        if (d.DriveType == DRIVE_FIXED || d.DriveType == DRIVE_REMOTE) {
            TVolumeInfo vi;
            DWORD c = 0;
            if (q.VolumeInformation(root, vi, c)) StoreVolumeInfo(d, vi);
        }
        d.Caption = q.DriveCaption(root);
        list.push_back(std::move(d));
    }
    LPITEMIDLIST net = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_NETWORK, &net)) && net) {
        TDriveItem d;
        // The item owns the identifier list from here on. A missing network place is no failure:
        // the drives alone make a valid list.
        d.Pidl.Reset(net);
        d.Path = d.Caption = PidlDisplayName(net, false);
        d.DriveType = DRIVE_REMOTE;
        list.push_back(std::move(d));
    }
    return true;
}

bool TBKMCustomTree::ReadRootDrives(std::vector<TDriveItem>& list) {
    DWORD code = 0;
    if (!ReadDriveList(DriveQuery(), list, code)) {
        Alert(L"ReceiveRootDrives", code, L"", L"");
        return false;
    }
    return true;
}

void TBKMCustomTree::FillRoots(const std::vector<TDriveItem>* drives) {
    // A second call returns at once; RefreshDrives brings in later changes of the drives.
    if (FRootsFilled) return;
    FRootsFilled = true;
    ClearNodes();
    // Each look at the drives costs the shell a round of questions: the answer read just before
    // serves.
    if (drives)
        FDrives = CopyDrives(*drives);
    else if (!TakePrefetchedDrives(FDrives))
        ReadRootDrives(FDrives);
    // Makes AddDriveRoot leave the icons out, so that filling the tree does not wait for the
    // shell.
    FRootImagesLater = true;
    BeginUpdate();
    for (const TDriveItem& d : FDrives) AddDriveRoot(d, TVI_LAST);
    EndUpdate();
    // While the worker still looks them up, the icons come with the tree's first messages.
    if (RootIconPrefetchRunning())
        Defer([this] { SetStartRootImages(); });
    else
        SetStartRootImages();
    SelectDefault(false);
}

// ---------------------------------------------------------------- selection

TTreeNode TBKMCustomTree::CurrentNode() const {
    // Lets a command act on the node kept by RememberSelection though the selection has moved. If
    // that node has been deleted, Delete has set it to null and the selection counts again.
    if (UseRememberedNode && FRemembered && NodeRecord(FRemembered)) return FRemembered;
    return Selected();
}

void TBKMCustomTree::RememberSelection() { FRemembered = Selected(); }

std::wstring TBKMCustomTree::GetSelectedPath() const {
    TNodeDataItem* rec = NodeRecord(CurrentNode());
    return rec ? rec->Path : std::wstring();
}

std::wstring TBKMCustomTree::GetSelectedUpperPath() const {
    TNodeDataItem* rec = NodeRecord(CurrentNode());
    return rec ? rec->UpperPath : std::wstring();
}

LPCITEMIDLIST TBKMCustomTree::GetSelectedPidl() const {
    TNodeDataItem* rec = NodeRecord(CurrentNode());
    return rec ? rec->Pidl.Get() : nullptr;
}

// The path must be in upper case with its delimiter. Record and node text are changed together,
// because sorting reads the caption from the record.
void TBKMCustomTree::SetPathCaption(const std::wstring& upperPathDelim, const std::wstring& caption) {
    for (TTreeNode n = RootNode(); n; n = NextNode(n)) {
        TNodeDataItem* rec = NodeRecord(n);
        if (rec && AppendPathDelim(rec->UpperPath) == upperPathDelim) {
            rec->Caption = caption;
            SetNodeText(n, caption);
            return;
        }
    }
}

// Tries the last accepted node if wanted, then the first fixed or remote root, then the first root
// of whatever kind. With A: removable and C: fixed it takes C:, which spares a query to a drive
// that may be empty.
void TBKMCustomTree::SelectDefault(bool useLast) {
    if (useLast && IsLive(FLastAccepted)) {
        SetSelected(FLastAccepted);
        MakeVisible(FLastAccepted);
        return;
    }
    TTreeNode first = RootNode();
    if (!first) return;
    for (TTreeNode r = first; r; r = NextSibling(r)) {
        TNodeDataItem* rec = NodeRecord(r);
        if (!rec) continue;
        // The network place counts as remote and so may be chosen.
        int type = rec->Pidl ? DRIVE_REMOTE : 0;
        if (!rec->Pidl)
            if (TDriveItem* d = FindDriveItem(rec->Path)) type = d->DriveType;
        if (type == DRIVE_FIXED || type == DRIVE_REMOTE) {
            SetSelected(r);
            MakeVisible(r);
            return;
        }
    }
    SetSelected(first);
    MakeVisible(first);
}

bool TBKMCustomTree::CheckDrive(TTreeNode node, bool& changed) {
    // The result says whether the drive can be used. changed says that the medium was swapped and
    // the root is queued to be selected, so the caller has to refuse the node it asked about.
    changed = false;
    TNodeDataItem* rec = NodeRecord(node);
    if (!rec || rec->Pidl) return true;
    const std::wstring root = DriveRootOf(rec->Path);
    if (root.empty()) return true;
    TDriveItem* drive = FindDriveItem(root);
    TTreeNode rootNode = RootNodeOf(node);
    const bool isRoot = rootNode == node;
    const std::wstring upperRoot = UpperCopy(root);
    // Work on the root's children; the node being notified about may lie among them, so it waits.
    auto resetRoot = [this, isRoot, upperRoot](std::function<void(TTreeNode)> then) {
        auto work = [this, upperRoot, then] {
            ResetRootNode(upperRoot);
            if (then)
                if (TTreeNode r = FindRootByPath(upperRoot)) then(r);
        };
        // The root itself survives the reset, so for the root it runs at once, and an expansion
        // can go on to list the new medium.
        if (isRoot) work();
        else Defer(work);
    };
    if (!drive) {
        // A node of a drive that is no longer listed.
        Alert(L"CheckOutDrive", ERROR_INVALID_DRIVE, root, L"");
        return false;
    }
    // These are not queried on each selection; a refresh deals with their folders.
    if (drive->DriveType == DRIVE_FIXED || drive->DriveType == DRIVE_REMOTE) return true;

    TWaitCursor wait;
    TDriveQuery& q = DriveQuery();
    uint64_t freeBytes = 0, totalBytes = 0;
    DWORD code = 0;
    if (!q.FreeSpace(root, freeBytes, totalBytes, code)) {
        Alert(L"CheckOutDrive", code, root, L"");
        // Zero as a serial marked as read makes the next medium count as a new one, even the same
        // disk put back: 0x1234 differs from 0, and the root is reset again.
        drive->Serial = 0;
        drive->VolumeInfoRead = true;
        resetRoot(nullptr);
        return false;
    }
    TVolumeInfo vi;
    if (!q.VolumeInformation(root, vi, code)) {
        Alert(L"CheckOutDrive2", code, std::to_wstring(code), L"");
        return false;
    }
    if (!drive->VolumeInfoRead) {
        // Removable drives are not read at start: the first look is no change of medium, but the
        // caption seen then may be of an empty drive, or of a medium taken out since.
        StoreVolumeInfo(*drive, vi);
        const std::wstring caption = q.DriveCaption(drive->Path);
        if (!caption.empty() && caption != drive->Caption) {
            drive->Caption = caption;
            if (TNodeDataItem* rr = NodeRecord(rootNode)) rr->Caption = caption;
            SetNodeText(rootNode, caption);
            Alert(L"DriveCaptionChange", 0, upperRoot, caption);
        }
    } else if (vi.Serial != drive->Serial) {
        drive->Caption = q.DriveCaption(drive->Path);
        StoreVolumeInfo(*drive, vi);
        const std::wstring caption = drive->Caption;
        // While SelectPath runs it makes the selection itself: nothing is queued, changed stays
        // false and its walk goes on through the reset root.
        const bool select = !FSelecting;
        BeginUpdate();
        resetRoot([this, caption](TTreeNode r) {
            SetRootImages(r);
            if (TNodeDataItem* rr = NodeRecord(r)) rr->Caption = caption;
            SetNodeText(r, caption);
        });
        EndUpdate();
        if (select)
            // The root is selected once the notification that asked is over.
            Defer([this, upperRoot] {
                TTreeNode r = FindRootByPath(upperRoot);
                if (!r) return;
                // Selecting the node that is already selected raises no notification, so Change is
                // called directly.
                if (Selected() == r) Change(r);
                else SetSelected(r);
            });
        Alert(L"DriveCaptionChange", 0, upperRoot, caption);
        changed = select;
    }
    return true;
}

bool TBKMCustomTree::CanChange(TTreeNode node) {
    if (!TTreeView::CanChange(node)) return false;
    if (!AllowChangeNode) return false;
    bool changed = false;
    if (!CheckDrive(node, changed)) {
        // Going back to the last accepted node is a selection of its own and has to wait until
        // this one is over.
        Defer([this] { SelectDefault(true); });
        return false;
    }
    if (changed) return false;
    // Set after the checks have passed, so SelectDefault does not return to a node that was
    // refused.
    FLastAccepted = node;
    return true;
}

void TBKMCustomTree::Change(TTreeNode node) {
    TTreeView::Change(node);
    if (TNodeDataItem* rec = NodeRecord(node)) AddToHistory(rec->Path, rec->Pidl.Get());
}

bool TBKMCustomTree::CanExpand(TTreeNode node) {
    if (!node) return true;
    // The refresh is changing the children, and listing them now would interfere with it.
    if (FRefreshing) return false;
    if (!TTreeView::CanExpand(node)) return false;
    bool changed = false;
    const bool ok = CheckDrive(node, changed);
    if (ok) {
        // The refresh may delete nodes, this one among them: it runs after the notification.
        if (!FSelecting)
            Defer([this, node] {
                // Work queued earlier, a root's reset for example, may have deleted the node by
                // now.
                if (IsLive(node)) RefreshBranch(node);
            });
        // The children have to exist before the tree view opens the node, so the listing is not
        // deferred like the refresh.
        if (NodeRecord(node)) FillChildren(node);
    }
    return ok && !changed;
}

void TBKMCustomTree::FillChildren(TTreeNode node) {
    TTreeNode first = FirstChild(node);
    // A first child that is real means the folder has been listed; bringing it up to date is left
    // to the refresh.
    if (first && !IsPlaceholder(first)) return;
    TNodeDataItem* rec = NodeRecord(node);
    if (!rec) return;
    TWaitCursor wait;
    BeginUpdate();
    DeleteChildren(node);
    // With the placeholder gone, an empty list leaves the node without an expand button.
    TNodeRecords list = rec->Pidl ? ListShellFolders(rec->Pidl.Get()) : ListFolders(rec->Path);
    for (auto& r : list) AddChild(node, std::move(r));
    SortBranch(node);
    EndUpdate();
}

// Reaches CompareNodes as a number, so it must live until the sort returns; SortBranch keeps it on
// its stack.
struct TBKMCustomTree::TSortContext {
    TBKMCustomTree* Tree;
    bool Roots;
};

int CALLBACK TBKMCustomTree::CompareNodes(LPARAM a, LPARAM b, LPARAM context) {
    auto* ctx = reinterpret_cast<TSortContext*>(context);
    auto* ra = reinterpret_cast<TNodeDataItem*>(a);
    auto* rb = reinterpret_cast<TNodeDataItem*>(b);
    // A placeholder has no record and compares as equal.
    if (ra == rb || !ra || !rb) return 0;
    if (!ctx->Roots) {
        if (ra->Pidl && rb->Pidl && ctx->Tree->FDesktop) {
            HRESULT hr = ctx->Tree->FDesktop->CompareIDs(0, ra->Pidl.Get(), rb->Pidl.Get());
            // CompareIDs puts its order into the low 16 bits of the result as a signed number:
            // 0xFFFF has to become -1, hence the cast to short.
            return FAILED(hr) ? 0 : static_cast<short>(HRESULT_CODE(hr));
        }
        int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, ra->Caption.c_str(), -1, rb->Caption.c_str(), -1);
        // CompareStringW answers 1, 2 or 3, which minus 2 gives -1, 0 or 1. Its 0 means failure
        // and is passed on as equal, not as -2.
        return r ? r - 2 : 0;
    }
    // Drives before the network.
    if (static_cast<bool>(ra->Pidl) != static_cast<bool>(rb->Pidl)) return ra->Pidl ? 1 : -1;
    // Roots are ordered by path, so a drive's label has no influence on its place.
    int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, ra->UpperPath.c_str(), -1, rb->UpperPath.c_str(), -1);
    return r ? r - 2 : 0;
}

void TBKMCustomTree::SortBranch(TTreeNode node) {
    // By hand: the tree view's custom sort ignores its recurse flag.
    TSortContext ctx{this, node == nullptr};
    // A null node sorts the roots. The loop below then goes into listed branches and passes by
    // those that hold just a placeholder.
    SortChildren(node, CompareNodes, reinterpret_cast<LPARAM>(&ctx), false);
    for (TTreeNode c = FirstChild(node); c; c = NextSibling(c))
        if (TTreeNode g = FirstChild(c); g && !IsPlaceholder(g)) SortBranch(c);
}

void TBKMCustomTree::SelectPath(const std::wstring& path, LPCITEMIDLIST pidl) {
    BeginUpdate();
    // Keeps CanExpand from queueing a refresh for each level and CheckDrive from queueing a
    // selection of its own while the walk is under way.
    FSelecting = true;
    if (path.empty() && !pidl) {
        SelectDefault(false);
    } else {
        TPidl own;
        LPCITEMIDLIST target = pidl;
        // When both are given the path decides, and the list is made anew from it. If that fails
        // the target is null and the walk goes by text.
        if (pidl && !path.empty()) {
            own = PathToPidl(path);
            target = own.Get();
        }
        if (target) WalkPathPidl(path, target);
        else WalkPathText(path, RootNode());
    }
    FSelecting = false;
    MakeVisible(Selected());
    EndUpdate();
}

void TBKMCustomTree::WalkPathText(const std::wstring& path, TTreeNode start) {
    // Takes one folder per round. "C:\Work\Old" becomes "C:\WORK\OLD\"; built grows from "C:\" to
    // "C:\WORK\" and then the whole path. When no delimiter is left in rest, the node just found
    // is the target.
    std::wstring rest = AppendPathDelim(UpperCopy(path)), built;
    TTreeNode level = start;
    while (level) {
        size_t k = rest.find(L'\\');
        if (k == std::wstring::npos) return;
        // The two leading backslashes would be cut as empty names. For "\\srv\data" the first
        // piece is "\\SRV\" and the second "\\SRV\DATA\".
        if (StartsWith(rest, L"\\\\")) {
            rest.erase(0, 2);
            k = rest.find(L'\\');
            if (k == std::wstring::npos) return;
            built = L"\\\\" + rest.substr(0, k + 1);
        } else {
            built += rest.substr(0, k + 1);
        }
        rest.erase(0, k + 1);

        TTreeNode found = nullptr;
        for (TTreeNode n = level; n && !found; n = NextSibling(n))
            if (TNodeDataItem* rec = NodeRecord(n); rec && AppendPathDelim(rec->UpperPath).find(built) != std::wstring::npos)
                found = n;
        if (!found) {
            // The name does not exist at this level, so the parent, the deepest folder found, is
            // selected.
            if (TTreeNode parent = ParentNode(level)) SetSelected(parent);
            else SelectDefault(true);
            return;
        }
        if (rest.find(L'\\') == std::wstring::npos) {
            SetSelected(found);
            return;
        }
        // Expanding runs CanExpand, which lists the folder, so the next level exists when the call
        // returns.
        Expand(found);
        TTreeNode child = FirstChild(found);
        if (!child) {
            // The folder holds no folders: it is the deepest one that exists.
            SetSelected(found);
            return;
        }
        if (!IsExpanded(found)) return;  // the expansion was refused
        level = child;
    }
}

void TBKMCustomTree::WalkPathPidl(const std::wstring& path, LPCITEMIDLIST pidl) {
    std::wstring p = path;
    TPidl own;
    LPCITEMIDLIST target = pidl;
    // A share is walked by the name the shell gives for it. If no identifier list can be made from
    // that name, its text has to do.
    if (StartsWith(p, L"\\\\")) {
        p = PidlDisplayName(pidl, true);
        own = PathToPidl(p);
        if (!own) {
            WalkPathText(p, RootNode());
            return;
        }
        target = own.Get();
    }
    // Drives stand in the tree as roots without an identifier list, so they can be found by text
    // alone.
    if (p.find(L":\\") != std::wstring::npos) {
        WalkPathText(p, RootNode());
        return;
    }
    TTreeNode node = RootNode();
    while (node && !(NodeRecord(node) && NodeRecord(node)->Pidl)) node = NextSibling(node);
    if (!node) return;
    const int count = PidlItemCount(target);
    const std::wstring targetName = PidlDisplayName(target, true);
    // The number of leading parts already matched. With a target of 3 parts and a root of 1 equal
    // part it becomes 1, so the children are compared from part 1 on. If no sibling matches, node
    // runs out and the deepest match stays selected.
    int matched = 0;
    while (node && matched < count) {
        TNodeDataItem* rec = NodeRecord(node);
        // From the level where nodes carry network paths, comparing text takes over.
        if (StartsWith(targetName, L"\\\\") && rec && StartsWith(rec->Path, L"\\\\")) {
            WalkPathText(targetName, node);
            return;
        }
        bool equal = rec && rec->Pidl;
        if (equal) {
            const int own = PidlItemCount(rec->Pidl.Get());
            for (int i = matched; i < own && equal; ++i) {
                TPidl a = PidlItemAt(rec->Pidl.Get(), i), b = PidlItemAt(target, i);
                equal = SamePidl(a.Get(), b.Get());
            }
        }
        if (equal) {
            SetSelected(node);
            Expand(node);
            matched = PidlItemCount(rec->Pidl.Get());
            node = FirstChild(node);
        } else {
            node = NextSibling(node);
        }
    }
}

void TBKMCustomTree::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TTreeView::MouseDown(button, shift, x, y);
    // With auto-expand on, the tree view opens nodes on a click by itself, and doing it here as
    // well would undo that.
    if (button != TMouseButton::mbLeft || !HotTrack() || FAutoExpand) return;
    TTreeNode node = nullptr;
    UINT flags = HitTest(x, y, &node);
    if (!node || !(flags & TVHT_ONITEM)) return;
    // Opening asks for the node to be selected, so one that CanChange refused is not expanded by
    // the same click.
    if (IsExpanded(node)) Collapse(node);
    else if (Selected() == node) Expand(node);
}

// ---------------------------------------------------------------- refresh

void TBKMCustomTree::WalkBranch(TTreeNode node, bool all, const std::function<void(TTreeNode)>& routine) {
    // Visits a node before its children. Without a child it climbs until there is a sibling and
    // stops at the start node, so it does not leave the branch: for A with B and D, and C under B,
    // the order is A, B, C, D.
    TTreeNode start = node, cur = node;
    while (cur) {
        if (all || IsNodeVisible(cur)) routine(cur);
        Alert(L"ProcessMessages", 0, L"", L"");
        // The host ran messages: only go on from nodes that still exist.
        if (!IsLive(start) || !IsLive(cur)) return;
        // Looked up after the routine, which may have replaced the children.
        TTreeNode next = FirstChild(cur);
        for (TTreeNode n = cur; !next && n != start; n = ParentNode(n)) next = NextSibling(n);
        cur = next;
    }
}

void TBKMCustomTree::RefreshFolder(TTreeNode node) {
    TNodeDataItem* rec = NodeRecord(node);
    if (!rec) return;
    TTreeNode first = FirstChild(node);
    // A folder not yet listed has nothing to bring up to date; its expansion will list it.
    if (first && IsPlaceholder(first)) return;
    // Known to have subfolders but without children: the button comes back, and the listing waits
    // for the expansion.
    if (!first && (rec->Flags & nfHasSubfolders)) {
        AddPlaceholder(node);
        return;
    }
    MergeChildren(node, rec->Pidl ? ListShellFolders(rec->Pidl.Get()) : ListFolders(rec->Path));
}

void TBKMCustomTree::MergeChildren(TTreeNode node, TNodeRecords found) {
    // Children are matched by their exact path: a folder renamed only in letter case is another
    // name where names are case-sensitive, and the node must carry the name that exists.
    std::unordered_map<std::wstring, TTreeNode> existing;
    // Collected first, because deleting a node during the walk would break the chain of siblings.
    std::vector<TTreeNode> gone;
    for (TTreeNode c = FirstChild(node); c; c = NextSibling(c)) {
        TNodeDataItem* r = NodeRecord(c);
        if (!r || !existing.emplace(r->Path, c).second) gone.push_back(c);
    }
    TNodeRecords added;
    for (auto& f : found) {
        auto it = existing.find(f->Path);
        // What is found again leaves the map, so what stays there no longer exists. With nodes a
        // and b and a listing of b and c, a is deleted, c added, and b keeps its children and its
        // expansion. New nodes go in unsorted; the callers sort afterwards.
        if (it != existing.end()) existing.erase(it);
        else added.push_back(std::move(f));
    }
    for (auto& e : existing) gone.push_back(e.second);
    for (TTreeNode c : gone) DeleteNode(c);
    for (auto& f : added) AddChild(node, std::move(f));
}

void TBKMCustomTree::RefreshFixedRoots(bool withUpdate) {
    if (FRefreshing) return;
    FRefreshing = true;
    if (withUpdate) BeginUpdate();
    TDriveQuery& q = DriveQuery();
    for (TTreeNode r = RootNode(); r;) {
        TNodeDataItem* rec = NodeRecord(r);
        TDriveItem* drive = rec && !rec->Pidl ? FindDriveItem(rec->Path) : nullptr;
        // Despite the function's name, CD and RAM drives are taken too; remote and removable ones
        // are left to the callers. Roots neither open nor selected are skipped.
        if (drive && drive->DriveType != DRIVE_REMOTE && drive->DriveType != DRIVE_REMOVABLE &&
            (IsExpanded(r) || Selected() == r)) {
            if (FolderExists(rec->Path)) {
                WalkBranch(r, false, [this](TTreeNode n) { RefreshFolder(n); });
            } else {
                // The folder cannot be reached any more, so the root goes back to its unlisted
                // state.
                drive->Caption = q.DriveCaption(drive->Path);
                DeleteChildren(r);
                rec->Created = rec->Modified = FILETIME{};
                rec->Flags = nfFileSystem;
                AddPlaceholder(r);
            }
        }
        // The walk lets messages run, so the root may be gone; without a sibling to go on from,
        // the loop ends.
        r = IsLive(r) ? NextSibling(r) : nullptr;
    }
    SortBranch(nullptr);
    EndRefresh(withUpdate);
}

void TBKMCustomTree::RefreshFolderBranch(TTreeNode node, bool withUpdate) {
    TNodeDataItem* rec = NodeRecord(node);
    if (FRefreshing || !rec) return;
    FRefreshing = true;
    if (withUpdate) BeginUpdate();
    // An unreachable folder keeps its nodes as they are, since its empty listing would delete
    // them.
    if ((IsExpanded(node) || Selected() == node) && FolderExists(rec->Path))
        WalkBranch(node, false, [this](TTreeNode n) { RefreshFolder(n); });
    if (IsLive(node)) SortBranch(node);
    EndRefresh(withUpdate);
}

void TBKMCustomTree::RefreshShellBranch(TTreeNode node, bool withUpdate) {
    TNodeDataItem* rec = NodeRecord(node);
    // Unlike RefreshFolderBranch this does not ask FolderExists, as a shell item need not have a
    // path on a disk.
    if (FRefreshing || !rec || !rec->Pidl) return;
    FRefreshing = true;
    if (withUpdate) BeginUpdate();
    {
        TWaitCursor wait;
        WalkBranch(node, false, [this](TTreeNode n) { RefreshFolder(n); });
        if (IsLive(node)) SortBranch(node);
    }
    EndRefresh(withUpdate);
}

void TBKMCustomTree::RefreshNode(TTreeNode node) {
    TNodeDataItem* rec = NodeRecord(node);
    if (!rec) return;
    if (rec->Pidl) RefreshShellBranch(node, true);
    else RefreshFolderBranch(node, true);
}

void TBKMCustomTree::RefreshBranch(TTreeNode node) {
    if (FRefreshing) return;
    if (!node) node = CurrentNode();
    if (!node) return;
    BeginUpdate();
    // The parts called here set and clear FRefreshing themselves, and would return at once if it
    // were set around them.
    RefreshFixedRoots(false);
    if (TNodeDataItem* rec = IsLive(node) ? NodeRecord(node) : nullptr) {
        if (rec->Pidl) {
            RefreshShellBranch(node, false);
        } else {
            TDriveItem* d = FindDriveItem(DriveRootOf(rec->Path));
            // Of the drives, just the remote ones are left for this step; a fixed one was done
            // above.
            if (d && d->DriveType == DRIVE_REMOTE) RefreshFolderBranch(node, false);
        }
    }
    EndUpdate();
}

void TBKMCustomTree::RefreshAll() {
    if (FRefreshing) return;
    BeginUpdate();
    RefreshFixedRoots(false);
    for (TTreeNode r = RootNode(); r;) {
        if (TNodeDataItem* rec = NodeRecord(r)) {
            if (rec->Pidl) {
                RefreshShellBranch(r, false);
            } else if (TDriveItem* d = FindDriveItem(rec->Path);
                       d && (d->DriveType == DRIVE_REMOTE || d->DriveType == DRIVE_REMOVABLE)) {
                RefreshFolderBranch(r, false);
            }
        }
        r = IsLive(r) ? NextSibling(r) : nullptr;
    }
    EndUpdate();
}

void TBKMCustomTree::RefreshPath(const std::wstring& path) {
    if (FRefreshing) return;
    // Both sides lose their trailing delimiter, so a root compares the same way as a folder below
    // it.
    const std::wstring target = UpperCopy(StripPathDelim(ExtractParentFolder(path)));
    TTreeNode node = RootNode();
    while (node) {
        TNodeDataItem* rec = NodeRecord(node);
        if (rec && StripPathDelim(rec->UpperPath) == target) break;
        // Next visible node: into expanded children, else on to the next sibling up the tree.
        TTreeNode next = IsExpanded(node) ? FirstChild(node) : nullptr;
        for (TTreeNode n = node; !next && n; n = ParentNode(n)) next = NextSibling(n);
        node = next;
    }
    // The parent is not among the visible nodes, so nothing on the screen is out of date.
    if (!node) return;
    // A folder that had no children may have one now. The placeholder gives it a button, and its
    // expansion brings the true listing.
    if (!FirstChild(node)) AddPlaceholder(node);
    RefreshNode(node);
}

void TBKMCustomTree::RefreshDrives() {
    if (FRefreshing) return;
    FRefreshing = true;
    std::vector<TDriveItem> fresh;
    if (!ReadRootDrives(fresh)) {
        EndRefresh(false);
        return;
    }
    // The set of roots decides, not their number: a drive may have been swapped for another.
    auto keyOf = [](const TDriveItem& d) { return (d.Pidl ? L"*" : L"") + UpperCopy(d.Path); };
    // The keys of shell items start with a star, so the network place cannot be taken for a drive
    // of the same name.
    std::unordered_set<std::wstring> freshKeys, oldKeys;
    for (const TDriveItem& d : fresh) freshKeys.insert(keyOf(d));
    for (const TDriveItem& d : FDrives) oldKeys.insert(keyOf(d));
    // With the same roots the old list stays, and with it the serial numbers CheckDrive has
    // learned since.
    if (freshKeys == oldKeys) {
        EndRefresh(false);
        return;
    }
    std::vector<TDriveItem> old = std::move(FDrives);
    // Replaced before any node is touched, so SelectDefault looks up the drive types in the new
    // list.
    FDrives = std::move(fresh);
    try {
        BeginUpdate();
        for (const TDriveItem& d : old) {
            if (freshKeys.count(keyOf(d))) continue;
            TTreeNode root = nullptr;
            for (TTreeNode r = RootNode(); r && !root; r = NextSibling(r))
                if (TNodeDataItem* rec = NodeRecord(r);
                    rec && static_cast<bool>(rec->Pidl) == static_cast<bool>(d.Pidl) && rec->UpperPath == UpperCopy(d.Path))
                    root = r;
            if (!root) continue;
            TTreeNode cur = CurrentNode();
            if (cur && RootNodeOf(cur) == root) {
                // Otherwise SelectDefault would go back to a node under the very root about to be
                // deleted.
                if (FLastAccepted && RootNodeOf(FLastAccepted) == root) FLastAccepted = nullptr;
                SelectDefault(true);
            }
            DeleteNode(root);
        }
        EndUpdate();
    } catch (...) {
        EndUpdate();
        Alert(L"RefreshDrives", GetLastError(), L"RefreshDrives", L"Internal error 1");
    }
    try {
        BeginUpdate();
        for (const TDriveItem& d : FDrives)
            if (!oldKeys.count(keyOf(d))) AddDriveRoot(d, TVI_FIRST);
        // Puts the new roots in their places; they were all inserted at the top.
        SortBranch(nullptr);
        EndUpdate();
    } catch (...) {
        EndUpdate();
        Alert(L"RefreshDrives", GetLastError(), L"RefreshDrives", L"Internal error 2");
    }
    EndRefresh(false);
    // Comes after EndRefresh, because RefreshBranch does nothing while the flag is set.
    RefreshBranch(nullptr);
}

// ---------------------------------------------------------------- history

void TBKMCustomTree::AddToHistory(const std::wstring& path, LPCITEMIDLIST pidl) {
    // The list runs from oldest to newest, holds a path once and has one current entry. A path
    // visited again moves to the end with the identifier list it already had.
    int found = -1;
    for (size_t i = 0; i < FHistory.size(); ++i) {
        if (FHistory[i].Path != path) FHistory[i].Current = false;
        else found = static_cast<int>(i);
    }
    if (found >= 0) {
        THistoryItem item = std::move(FHistory[found]);
        FHistory.erase(FHistory.begin() + found);
        item.Current = true;
        FHistory.push_back(std::move(item));
    } else {
        FHistory.push_back(THistoryItem{path, DuplicatePidl(pidl), true});
    }
    TrimHistory();
}

void TBKMCustomTree::TrimHistory() {
    const size_t keep = FMaxHistoryCount > 0 ? static_cast<size_t>(FMaxHistoryCount) : 0;
    // Drops from the front, where the oldest are: of 7 entries with a limit of 5 the first two go.
    // A limit of zero or less empties the list.
    if (FHistory.size() > keep) FHistory.erase(FHistory.begin(), FHistory.end() - static_cast<std::ptrdiff_t>(keep));
}

// ---------------------------------------------------------------- rename and shell verbs

bool TBKMCustomTree::CanEdit(TTreeNode node) {
    if (FRefreshing || node != CurrentNode()) return false;
    TNodeDataItem* rec = NodeRecord(node);
    // Opens one edit. Edit and EditCancelled both close it by exchanging the flag, so whichever
    // comes first counts.
    FEditing = rec && (rec->Flags & nfCanDelete);
    return FEditing;
}

void TBKMCustomTree::StartRename() {
    TTreeNode node = CurrentNode();
    if (!node || !HandleAllocated()) return;
    // A read-only tree refuses to edit labels; RenameFolder sets it back at its end.
    SetReadOnly(false);
    TreeView_EditLabel(FHandle, node);
}

void TBKMCustomTree::Edit(TTreeNode node, std::wstring& text) {
    std::wstring typed = text;
    // The caption changes only through a successful rename, which lists the folder again.
    text.clear();
    // One end per edit: the edit box losing the focus as it closes may end it a second time.
    if (!std::exchange(FEditing, false)) return;
    TTreeView::Edit(node, typed);
    TNodeDataItem* rec = NodeRecord(node);
    if (!rec || typed == NodeText(node)) return;
    // The rename deletes and re-adds nodes, the edited one too: not inside the notification.
    Defer([this, node, typed, oldPath = rec->Path] {
        // By now the handle may be dead or belong to another folder, so both it and the path are
        // checked.
        TNodeDataItem* r = IsLive(node) ? NodeRecord(node) : nullptr;
        if (r && r->Path == oldPath) RenameFolder(node, typed);
    });
}

void TBKMCustomTree::EditCancelled(TTreeNode) {
    if (!std::exchange(FEditing, false)) return;
    std::wstring empty;
    // The base class hears of the end without a node or a text.
    TTreeView::Edit(nullptr, empty);
}

bool TBKMCustomTree::RenameFolder(TTreeNode node, const std::wstring& newName) {
    TNodeDataItem* rec = NodeRecord(node);
    if (!rec) return false;
    const std::wstring oldPath = rec->Path;
    // The parent as it exists and the name as typed: no display casing may reach the disk.
    const std::wstring newPath = ExtractParentFolder(oldPath) + newName;
    bool ok = false;
    // Refused while the tree is refreshed: the folder is busy, whatever the name.
    DWORD code = FRefreshing ? ERROR_BUSY : ERROR_INVALID_NAME;
    // A root has no parent and is refused with the invalid-name code.
    if (!FRefreshing && ValidFolderName(newName) && ParentNode(node)) {
        ok = MoveFileW(LongPathName(oldPath).c_str(), LongPathName(newPath).c_str()) != FALSE;
        code = ok ? 0 : GetLastError();
    }
    if (ok) {
        TTreeNode parent = ParentNode(node);
        // This may delete the renamed node and its record, so from here on just the copied paths
        // are used.
        RefreshNode(parent ? parent : node);
        UseRememberedNode = false;
        TPidl pidl = PathToPidl(newPath);
        SelectPath(newPath, pidl.Get());
        if (OnRenamed) OnRenamed(oldPath);
        RefreshPath(oldPath);
        // The partner tree may show the same folder under its old name.
        if (FAnotherTree) static_cast<TBKMCustomTree*>(FAnotherTree)->RefreshPath(oldPath);
    } else {
        Alert(L"rename", code, NodeText(node), newPath);
    }
    SetReadOnly(true);
    return ok;
}

void TBKMCustomTree::ShowProperties() {
    TNodeDataItem* rec = NodeRecord(CurrentNode());
    UseRememberedNode = false;
    if (!rec) return;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The properties verb comes from the item's context menu handlers, and this flag makes the
    // call look there.
    info.fMask = SEE_MASK_INVOKEIDLIST;
    info.lpVerb = L"properties";
    info.nShow = SW_SHOWNORMAL;
    // lpFile points into this string, which therefore has to live until the call below has
    // returned.
    const std::wstring file = rec->Pidl ? std::wstring() : rec->Path;
    info.lpFile = file.c_str();
    if (rec->Pidl) info.lpIDList = rec->Pidl.Get();
    CallShellExecuteEx(info);
}

void TBKMCustomTree::ExploreFolder() {
    // Taken before the remembered node is given up on the next line.
    TNodeDataItem* rec = NodeRecord(CurrentNode());
    UseRememberedNode = false;
    if (!rec) return;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.lpVerb = L"explore";
    info.nShow = SW_SHOWNORMAL;
    const std::wstring file = rec->Pidl ? std::wstring() : LongPathName(AppendPathDelim(rec->Path));
    info.lpFile = file.c_str();
    // A shell item is named by its identifier list, and lpFile stays an empty string.
    if (rec->Pidl) {
        info.fMask = SEE_MASK_INVOKEIDLIST;
        info.lpIDList = rec->Pidl.Get();
    }
    CallShellExecuteEx(info);
}

// ---------------------------------------------------------------- TBKMTree

TBKMTree::TBKMTree(TControl* parent) : TBKMCustomTree(parent) {}

TBKMTree::~TBKMTree() {
    // Clears the partner's link as well, which would otherwise point to a destroyed tree.
    SetAnotherTree(nullptr);
    if (FHistoryMenu) DestroyMenu(FHistoryMenu);
}

void TBKMTree::SetMaxHistoryCount(int count) {
    FMaxHistoryCount = count;
    TrimHistory();
}

bool TBKMTree::HasHistory() const { return !FHistory.empty() && FMaxHistoryCount > 0; }

void TBKMTree::ClearHistory() { FHistory.clear(); }

// The tree owns the menu, and it is good until the next call or the tree's end.
HMENU TBKMTree::BuildHistoryMenu(const std::wstring& clearCaption) {
    if (FHistoryMenu) DestroyMenu(FHistoryMenu);
    FHistoryMenu = CreatePopupMenu();
    if (!FHistoryMenu) return nullptr;
    const size_t n = FHistory.size();
    for (size_t k = 0; k < n; ++k) {
        // The newest entry comes first and ids start at 1, since 0 means that nothing was chosen.
        // With 3 entries id 1 is index 2 and id 3 is index 0. KHistoryClearId must be a number the
        // entries do not reach.
        const THistoryItem& item = FHistory[n - 1 - k];
        const UINT id = static_cast<UINT>(k + 1);
        AppendMenuW(FHistoryMenu, MF_STRING, id, item.Path.c_str());
        if (item.Current) SetMenuDefaultItem(FHistoryMenu, id, FALSE);
    }
    AppendMenuW(FHistoryMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(FHistoryMenu, MF_STRING | (n == 0 ? MF_GRAYED : 0), KHistoryClearId, clearCaption.c_str());
    return FHistoryMenu;
}

void TBKMTree::HistoryCommand(UINT id) {
    if (id == KHistoryClearId) {
        ClearHistory();
        return;
    }
    const size_t n = FHistory.size();
    // The ids fit the history the menu was built from, so it must not have changed in between.
    // After this test n - id lies between 0 and n - 1.
    if (id == 0 || id > n) return;
    const THistoryItem& item = FHistory[n - id];
    // Selecting changes the history: work on copies.
    const std::wstring path = item.Path;
    TPidl pidl = DuplicatePidl(item.Pidl.Get());
    SetFocus();
    SelectPath(path, pidl.Get());
}

void TBKMTree::PopupHistory(int x, int y, const std::wstring& clearCaption) {
    HMENU menu = BuildHistoryMenu(clearCaption);
    if (!menu) return;
    // TPM_RETURNCMD hands the choice back as the result instead of sending a command message; 0
    // means the menu was closed without one.
    UINT id = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, Handle(), nullptr));
    if (id) HistoryCommand(id);
}

void TBKMTree::SetAnotherTree(TBKMTree* tree) {
    // With A linked to B and C to D, linking A to C leaves B and D without a partner. A null tree
    // just undoes the link.
    if (tree == FAnotherTree) return;
    // A link is always two-sided: former partners on either side are let go.
    if (FAnotherTree && FAnotherTree->FAnotherTree == this) FAnotherTree->FAnotherTree = nullptr;
    if (tree) {
        if (tree->FAnotherTree && tree->FAnotherTree != this) tree->FAnotherTree->FAnotherTree = nullptr;
        tree->FAnotherTree = this;
    }
    FAnotherTree = tree;
}

bool TBKMTree::DiffersFromAnotherTree() const {
    if (!FAnotherTree) return false;
    // False as well when either tree has no current node, as there is nothing to compare.
    return CurrentNode() && FAnotherTree->CurrentNode() && GetSelectedUpperPath() != FAnotherTree->GetSelectedUpperPath();
}

void TBKMTree::ShowInAnotherTree() {
    if (FAnotherTree) {
        // A copy, because the original belongs to this tree's record, which may go while the other
        // tree selects.
        TPidl pidl = DuplicatePidl(GetSelectedPidl());
        FAnotherTree->SelectPath(GetSelectedUpperPath(), pidl.Get());
    }
    UseRememberedNode = false;
}

bool TBKMTree::SelectedIsFileSystem() const {
    TNodeDataItem* rec = NodeRecord(CurrentNode());
    return rec && (rec->Flags & nfFileSystem);
}

bool TBKMTree::CanDeleteSelected() const {
    TNodeDataItem* rec = NodeRecord(CurrentNode());
    return rec && (rec->Flags & nfCanDelete);
}

bool TBKMTree::CanGoUp() const {
    TTreeNode cur = CurrentNode();
    return NodeRecord(cur) && ParentNode(cur);
}

void TBKMTree::GoUp() {
    if (TTreeNode parent = ParentNode(CurrentNode())) SetSelected(parent);
}

bool TBKMTree::HasExpandedRoot() const {
    if (!NodeRecord(CurrentNode())) return false;
    for (TTreeNode r = RootNode(); r; r = NextSibling(r))
        if (IsExpanded(r) && FirstChild(r)) return true;
    return false;
}

std::wstring TBKMTree::GetSelectedInfoText(const std::wstring& createdPrefix, const std::wstring& modifiedPrefix,
                                           const std::wstring& unknownText, const std::wstring& noRootText,
                                           const std::wstring& removableFormat, const std::wstring& fixedFormat,
                                           const std::wstring& remoteFormat, const std::wstring& cdromFormat,
                                           const std::wstring& ramDiskFormat) const {
    TTreeNode cur = CurrentNode();
    TNodeDataItem* rec = NodeRecord(cur);
    if (!rec) return {};
    // A root is described by its drive's type and caption, other nodes by their times or, failing
    // these, by their text.
    if (!ParentNode(cur)) {
        for (const TDriveItem& d : Drives()) {
            if (d.Path != rec->Path) continue;
            switch (d.DriveType) {
                case DRIVE_NO_ROOT_DIR: return noRootText;
                case DRIVE_REMOVABLE: return FormatOneArg(removableFormat, d.Caption);
                case DRIVE_FIXED: return FormatOneArg(fixedFormat, d.Caption);
                case DRIVE_REMOTE: return FormatOneArg(remoteFormat, d.Caption);
                case DRIVE_CDROM: return FormatOneArg(cdromFormat, d.Caption);
                case DRIVE_RAMDISK: return FormatOneArg(ramDiskFormat, d.Caption);
                default: return unknownText;
            }
        }
        return {};
    }
    // Zero stands for times that were not read, for example those of a shell item that is no
    // folder on a disk.
    if (!IsZero(rec->Created))
        return createdPrefix + FileTimeToText(rec->Created) + modifiedPrefix + FileTimeToText(rec->Modified);
    return NodeText(cur);
}

TIconHandle TBKMTree::GetSelectedIcon() const {
    TNodeDataItem* rec = NodeRecord(CurrentNode());
    if (!rec) return TIconHandle();
    return GetShellIcon(rec->Path, rec->Pidl.Get(), true, false);
}

void TBKMTree::CreateFolder(const std::wstring& basePath, const std::wstring& name, bool asSibling) {
    const std::wstring base = AppendPathDelim(TrimText(basePath));
    const std::wstring folderName = TrimText(name);
    // With the base "C:\Work\A" and the name B, a sibling becomes "C:\Work\B" and a child
    // "C:\Work\A\B".
    const std::wstring parentDir = asSibling ? ExtractParentFolder(base) : base;
    const std::wstring newPath = parentDir + folderName;
    TTreeNode cur = CurrentNode();
    // A drive root has no sibling: "C:" + name would be a drive-relative path.
    if (Refreshing() || !ValidFolderName(folderName) || parentDir.empty() || parentDir.back() != L'\\') {
        Alert(L"CreateDir_Error", Refreshing() ? ERROR_BUSY : ERROR_INVALID_NAME, newPath, L"");
        UseRememberedNode = false;
        return;
    }
    if (CreateDirectoryW(LongPathName(newPath).c_str(), nullptr)) {
        if (cur) {
            TTreeNode parent = ParentNode(cur);
            // Starting one level up covers both cases: a sibling appears under the parent, and a
            // child is reached by the walk through the current node.
            RefreshNode(parent ? parent : cur);
        }
        TPidl pidl = PathToPidl(newPath);
        SelectPath(newPath, pidl.Get());
        if (FAnotherTree) FAnotherTree->RefreshPath(ExtractParentFolder(GetSelectedUpperPath()));
    } else {
        // Read before another call can overwrite it.
        DWORD code = GetLastError();
        if (code == ERROR_ALREADY_EXISTS) {
            // The folder is there, so it is selected all the same and the host is told afterwards.
            SelectPath(newPath, nullptr);
            Alert(L"CreateDir_Exist", code, newPath, L"");
        } else {
            Alert(L"CreateDir_Error", code, newPath, L"");
        }
    }
    UseRememberedNode = false;
}

bool TBKMTree::DeleteFolder() {
    TTreeNode cur = CurrentNode();
    TNodeDataItem* rec = NodeRecord(cur);
    // Drive roots and shell items that refuse deletion are never sent to the shell.
    if (!rec || !(rec->Flags & nfCanDelete) || Refreshing()) return false;
    // Copied because the question may let messages run and the refresh deletes the node with its
    // record.
    const std::wstring path = rec->Path;
    const std::wstring caption = NodeText(cur);
    UseRememberedNode = false;
    // Without a handler there is no question and the deletion goes ahead.
    if (OnRequest && !OnRequest(L"DeleteCurrentDir", caption)) return false;
    bool ok = false;
    // Paths at or above the limit do not go to the recycle bin but are removed by RemoveFolder.
    if (path.size() < kTreeRecycleBinPathLimit) {
        ok = RecycleBinDelete(path);
        if (!ok) Alert(L"DeleteDir_Error", GetLastError(), path, L"");
    } else {
        DWORD code = 0;
        ok = RemoveFolder(path, code);
        if (!ok) Alert(L"DeleteDir_Error", code, path, L"");
    }
    // Done after a failure too, since some of the folders may be gone already.
    RefreshPath(path);
    if (FAnotherTree) FAnotherTree->RefreshPath(path);
    return ok;
}
