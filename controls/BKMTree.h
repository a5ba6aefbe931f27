// The shell folder tree: drives and the network as roots, folders listed below them on demand,
// selection by path, history, a linked opposite tree, folder commands and refreshes.
// The tree never shows a box: it reports through OnAlert and asks through OnRequest.
#pragma once

#include "base/BKM_unit_Functions.h"
#include "ui/ZUI_ComCtrls.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TDriveQuery;

using TTVAlertEvent = std::function<void(const std::wstring& method, DWORD errCode, const std::wstring& alertTextA,
                                         const std::wstring& alertTextB)>;
using TTVRequestEvent = std::function<bool(const std::wstring& method, const std::wstring& requestText)>;
using TTVRenameEvent = std::function<void(const std::wstring& renamedDir)>;
using TTVEndPopupEvent = std::function<void()>;

struct TDriveItem {
    TPidl Pidl;  // null for a drive; the network folder for the network entry
    std::wstring Path;
    std::wstring Caption;
    int DriveType = 0;
    bool VolumeInfoRead = false;
    std::wstring VolumeName;
    DWORD Serial = 0;
    std::wstring FileSystem;
};

enum : uint32_t {
    nfShell = 1,
    nfFileSystem = 2,
    nfCanRename = 4,
    nfCanDelete = 8,
    nfHasSubfolders = 0x10,
};

struct TNodeDataItem {
    TPidl Pidl;         // absolute; null for file-system nodes
    std::wstring Path;  // the folder's real name, never display-cased
    std::wstring UpperPath;
    FILETIME Created{};
    FILETIME Modified{};
    uint32_t Flags = 0;
    std::wstring Caption;  // the node's text
};

struct THistoryItem {
    std::wstring Path;
    TPidl Pidl;
    bool Current = false;
};

using TNodeRecords = std::vector<std::unique_ptr<TNodeDataItem>>;

// Folder records of a file-system folder (hidden and system folders included).
TNodeRecords ListFolders(const std::wstring& path);
// Folder records below a shell location; those taken before a failure stay.
TNodeRecords ListShellFolders(LPCITEMIDLIST pidl);

// The shell's first look-up of the system image list and of the roots' icons is slow: a worker asks
// for them while the program starts. Trees filled meanwhile add their roots at once and take the
// icons from the worker with their first messages, which come before their first paint.
// Start and end on the main thread; end before COM is uninitialised.
void StartRootIconPrefetch(const std::vector<std::wstring>& roots);
void EndRootIconPrefetch();
bool RootIconPrefetchRunning();
// The worker's answer for a root (UpperCopy of its path), once it has ended; false when it has none.
bool PrefetchedRootImages(const std::wstring& upperPath, int& image, int& selected);
// The roots the worker read first, moved out once (the next call finds none), and only when they were
// read with the queries in use now; false while the worker has not read them.
bool TakePrefetchedDrives(std::vector<TDriveItem>& list);
// The roots as the trees show them: each drive with its type, volume and caption, then the network.
bool ReadDriveList(TDriveQuery& q, std::vector<TDriveItem>& list, DWORD& code);

class TBKMTree;

class TBKMCustomTree : public TTreeView {
public:
    explicit TBKMCustomTree(TControl* parent);
    ~TBKMCustomTree() override;

    bool AllowChangeNode = true;
    bool UseRememberedNode = false;
    // Single-click expansion; with HotTrack off-and-on behaviour as the platform's tree.
    bool AutoExpand() const { return FAutoExpand; }
    void SetAutoExpand(bool value);

    TTVAlertEvent OnAlert;
    TTVRequestEvent OnRequest;
    TTVRenameEvent OnRenamed;
    TTVEndPopupEvent OnEndPopup;

    // With drives, the roots are those (another tree's, read a moment ago) instead of a new look.
    void FillRoots(const std::vector<TDriveItem>* drives = nullptr);
    void ClearNodes();

    TTreeNode CurrentNode() const;
    void RememberSelection();
    TNodeDataItem* NodeRecord(TTreeNode node) const;
    std::wstring GetSelectedPath() const;
    std::wstring GetSelectedUpperPath() const;
    LPCITEMIDLIST GetSelectedPidl() const;
    void SetPathCaption(const std::wstring& upperPathDelim, const std::wstring& caption);

    void SelectPath(const std::wstring& path, LPCITEMIDLIST pidl);
    void SelectDefault(bool useLast);

    void RefreshAll();
    void RefreshDrives();
    void RefreshBranch(TTreeNode node);
    void RefreshNode(TTreeNode node);
    void RefreshPath(const std::wstring& path);
    void WalkBranch(TTreeNode node, bool all, const std::function<void(TTreeNode)>& routine);

    void StartRename();
    bool RenameFolder(TTreeNode node, const std::wstring& newName);
    void ShowProperties();
    void ExploreFolder();

    const std::vector<TDriveItem>& Drives() const { return FDrives; }
    TDriveItem* FindDriveItem(const std::wstring& root);
    bool Refreshing() const { return FRefreshing; }
    // Runs the work that notifications left for later (the window does it on a posted message).
    void RunDeferred();

    int MaxHistoryCount() const { return FMaxHistoryCount; }
    const std::vector<THistoryItem>& History() const { return FHistory; }
    TBKMTree* AnotherTree() const { return FAnotherTree; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    bool CanChange(TTreeNode node) override;
    void Change(TTreeNode node) override;
    bool CanExpand(TTreeNode node) override;
    bool CanEdit(TTreeNode node) override;
    void Edit(TTreeNode node, std::wstring& text) override;
    void EditCancelled(TTreeNode node) override;
    void Delete(TTreeNode node, LPARAM data) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

    void AddToHistory(const std::wstring& path, LPCITEMIDLIST pidl);
    void TrimHistory();
    void Alert(const std::wstring& method, DWORD code, const std::wstring& a, const std::wstring& b);

    std::vector<THistoryItem> FHistory;
    int FMaxHistoryCount = 20;
    TBKMTree* FAnotherTree = nullptr;

private:
    struct TSortContext;
    static int CALLBACK CompareNodes(LPARAM a, LPARAM b, LPARAM context);

    bool ReadRootDrives(std::vector<TDriveItem>& list);
    TTreeNode AddRecordNode(TTreeNode parent, std::unique_ptr<TNodeDataItem> record, TTreeNode after = TVI_LAST);
    TTreeNode AddDriveRoot(const TDriveItem& drive, TTreeNode after);
    void SetRootImages(TTreeNode node);
    void SetStartRootImages();
    void AddPlaceholder(TTreeNode node);
    bool IsPlaceholder(TTreeNode node) const { return node && !NodeRecord(node); }
    bool IsLive(TTreeNode node) const { return node && FLiveNodes.count(node) != 0; }
    bool IsNodeVisible(TTreeNode node) const;
    TTreeNode RootNodeOf(TTreeNode node) const;
    TTreeNode FindRootByPath(const std::wstring& upperRootDelim) const;
    void ResetRootNode(const std::wstring& root);
    bool CheckDrive(TTreeNode node, bool& changed);
    void FillChildren(TTreeNode node);
    void SortBranch(TTreeNode node);
    void Defer(std::function<void()> work);

    void WalkPathText(const std::wstring& path, TTreeNode start);
    void WalkPathPidl(const std::wstring& path, LPCITEMIDLIST pidl);

    void RefreshFolder(TTreeNode node);
    void MergeChildren(TTreeNode node, TNodeRecords found);
    void AddChild(TTreeNode parent, std::unique_ptr<TNodeDataItem> record);
    void EndRefresh(bool withUpdate);
    void RefreshFixedRoots(bool withUpdate);
    void RefreshFolderBranch(TTreeNode node, bool withUpdate);
    void RefreshShellBranch(TTreeNode node, bool withUpdate);

    HIMAGELIST FSysImages = nullptr;
    bool FRefreshing = false;
    bool FSelecting = false;
    bool FRootsFilled = false;
    bool FRootImagesLater = false;
    bool FAutoExpand = false;
    bool FEditing = false;
    TTreeNode FLastAccepted = nullptr;
    TTreeNode FRemembered = nullptr;
    std::vector<TDriveItem> FDrives;
    std::unordered_map<const TNodeDataItem*, std::unique_ptr<TNodeDataItem>> FRecords;
    std::unordered_set<TTreeNode> FLiveNodes;
    std::deque<std::function<void()>> FDeferred;
    bool FDeferPosted = false;
    TComPtr<IShellFolder> FDesktop;
};

class TBKMTree : public TBKMCustomTree {
public:
    explicit TBKMTree(TControl* parent);
    ~TBKMTree() override;

    // History
    void SetMaxHistoryCount(int count);
    bool HasHistory() const;
    void PopupHistory(int x, int y, const std::wstring& clearCaption);
    // The history menu as PopupHistory shows it; the tree owns it until the next call.
    HMENU BuildHistoryMenu(const std::wstring& clearCaption);
    // What PopupHistory does for a chosen command of the history menu.
    void HistoryCommand(UINT id);
    void ClearHistory();

    // Link
    void SetAnotherTree(TBKMTree* tree);
    bool DiffersFromAnotherTree() const;
    void ShowInAnotherTree();

    // Questions about the current node
    bool SelectedIsFileSystem() const;
    bool CanDeleteSelected() const;
    bool CanGoUp() const;
    void GoUp();
    bool HasExpandedRoot() const;
    std::wstring GetSelectedInfoText(const std::wstring& createdPrefix, const std::wstring& modifiedPrefix,
                                     const std::wstring& unknownText, const std::wstring& noRootText,
                                     const std::wstring& removableFormat, const std::wstring& fixedFormat,
                                     const std::wstring& remoteFormat, const std::wstring& cdromFormat,
                                     const std::wstring& ramDiskFormat) const;
    // Empty when the current node has no record.
    TIconHandle GetSelectedIcon() const;

    // Folder commands
    void CreateFolder(const std::wstring& basePath, const std::wstring& name, bool asSibling);
    bool DeleteFolder();

    static constexpr UINT KHistoryClearId = 0xFFFF;

private:
    HMENU FHistoryMenu = nullptr;
};
