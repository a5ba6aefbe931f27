// Two small stores: the user's favourite folders and folder pairs, and the settings and work
// queue of the remove-empty-folders operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
