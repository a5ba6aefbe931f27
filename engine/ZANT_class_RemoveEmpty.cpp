#include "engine/ZANT_class_RemoveEmpty.h"

// ---- TRemoveEmpty ----

void TRemoveEmpty::Assign(const TRemoveEmpty& other) {
    if (&other != this) *this = other;
}

void TRemoveEmpty::ClearFolderLists() {
    QueuedFolders.clear();
    QueuedFolders2.clear();
    HasQueued = 0;
}

void TRemoveEmpty::AddSyncFolder(const std::wstring& folder) {
    QueuedFolders.push_back(folder);
    HasQueued = 1;
}

void TRemoveEmpty::AddFolder(const std::wstring& text) { QueuedFolders2.push_back(text); }
