// Two small stores: the user's favourite folders and folder pairs, and the settings and work
// queue of the remove-empty-folders operation.
#pragma once

#include "base/BKM_unit_Functions.h"

#include <cstdint>
#include <string>
#include <vector>

struct TFavorItem {
    std::wstring Title;
    std::wstring Path;       // the folder, or the left folder of a pair
    std::wstring RightPath;  // empty for a single favourite
    TPidl Pidl;              // the shell item of Path, or none
    TPidl RightPidl;
    uint8_t IsCurrent = 0;   // matches the folder shown now; set when a favourites menu is built
    int32_t MenuIndex = -1;

    // A deep copy with its own identifier lists.
    TFavorItem Duplicate() const;
};

class TFavorites {
public:
    TFavorites() = default;
    virtual ~TFavorites() = default;
    TFavorites(const TFavorites&) = delete;
    TFavorites& operator=(const TFavorites&) = delete;

    // Replaces both lists with deep copies of the other's; from itself it changes nothing.
    void Assign(const TFavorites& other);
    // The index must be valid.
    TFavorItem& SingleItem(int index) { return Singles.at(index); }
    TFavorItem& PairItem(int index) { return Pairs.at(index); }
    // The identifier lists are duplicated; the caller keeps its own.
    void AddSingle(const std::wstring& title, const std::wstring& path, LPCITEMIDLIST pidl);
    void AddPair(const std::wstring& title, const std::wstring& leftPath, const std::wstring& rightPath,
                 LPCITEMIDLIST leftPidl, LPCITEMIDLIST rightPidl);
    // Nothing for an index out of range.
    void DeleteSingle(int index);
    void DeletePair(int index);
    // Removes the first favourite marked current; nothing when none is.
    void RemoveCurrentSingle();
    void RemoveCurrentPair();
    // Drop the entries that cannot be shown or opened: no title, or a folder missing.
    void PurgeSingle();
    void PurgePairs();

    std::vector<TFavorItem> Singles;
    std::vector<TFavorItem> Pairs;
};

class TRemoveEmpty {
public:
    TRemoveEmpty() = default;
    virtual ~TRemoveEmpty() = default;
    TRemoveEmpty(const TRemoveEmpty&) = default;
    TRemoveEmpty& operator=(const TRemoveEmpty&) = default;

    // Copies every field and list; copying from itself changes nothing.
    void Assign(const TRemoveEmpty& other);
    // Empties both queues and clears HasQueued.
    void ClearFolderLists();
    // Queues a root folder for the next after-synchronisation run.
    void AddSyncFolder(const std::wstring& folder);
    // Adds a folder exclusion of that run; HasQueued stays as it is.
    void AddFolder(const std::wstring& text);

    std::wstring MainFolder;  // may hold %VARIABLE% references
    uint8_t SubFolders = 1;
    uint8_t AllowRemoveHidden = 0;
    uint8_t AllowRemoveSystem = 0;
    uint8_t StoreLog = 0;
    std::vector<std::wstring> IncludeMasks;
    std::vector<std::wstring> ExcludeMasks;
    uint8_t SyncRemoveLeft = 0;
    uint8_t SyncRemoveRight = 0;
    uint8_t SyncRemoveSingle = 0;
    uint8_t ExtRemoveLeft = 0;
    uint8_t ExtRemoveRight = 0;
    std::vector<std::wstring> QueuedFolders;   // roots of the next after-synchronisation run
    std::vector<std::wstring> QueuedFolders2;  // folder exclusions of that run
    int32_t AfterSync = 0;                     // 1: the next run follows a synchronisation
    uint8_t HasQueued = 0;                     // the main window runs the removal after the operation
};
