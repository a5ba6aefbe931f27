/*
 * Keeps the favourites in two lists, and the settings and queues of the empty-folder removal. Each
 * favourite has identifier lists of its own, so they are duplicated when an entry is added and
 * when one store is assigned to another. The removal settings are plain values and are copied as a
 * whole.
 */
#include "engine/ZANT_class_RemoveEmpty.h"

#include <algorithm>

// ---- TFavorites ----

namespace {

void DeleteAt(std::vector<TFavorItem>& list, int index) {
    // Later entries move down by one, so an index kept for one of them no longer fits.
    if (index >= 0 && static_cast<size_t>(index) < list.size()) list.erase(list.begin() + index);
}

void RemoveFirstCurrent(std::vector<TFavorItem>& list) {
    auto it = std::find_if(list.begin(), list.end(), [](const TFavorItem& f) { return f.IsCurrent != 0; });
    if (it != list.end()) list.erase(it);
}

std::vector<TFavorItem> DuplicateList(const std::vector<TFavorItem>& list) {
    std::vector<TFavorItem> copy;
    copy.reserve(list.size());
    for (const TFavorItem& f : list) copy.push_back(f.Duplicate());
    return copy;
}

}  // namespace

TFavorItem TFavorItem::Duplicate() const {
    TFavorItem copy;
    copy.Title = Title;
    copy.Path = Path;
    copy.RightPath = RightPath;
    copy.Pidl = DuplicatePidl(Pidl.Get());
    copy.RightPidl = DuplicatePidl(RightPidl.Get());
    copy.IsCurrent = IsCurrent;
    copy.MenuIndex = MenuIndex;
    return copy;
}

void TFavorites::Assign(const TFavorites& other) {
    if (&other == this) return;
    // Each copy is complete before it replaces its list, so running out of memory leaves that list
    // as it was.
    Singles = DuplicateList(other.Singles);
    Pairs = DuplicateList(other.Pairs);
}

// The entry goes to the end, with IsCurrent and MenuIndex at their defaults of 0 and -1.
void TFavorites::AddSingle(const std::wstring& title, const std::wstring& path, LPCITEMIDLIST pidl) {
    TFavorItem f;
    f.Title = title;
    f.Path = path;
    f.Pidl = DuplicatePidl(pidl);
    Singles.push_back(std::move(f));
}

void TFavorites::AddPair(const std::wstring& title, const std::wstring& leftPath, const std::wstring& rightPath,
                         LPCITEMIDLIST leftPidl, LPCITEMIDLIST rightPidl) {
    TFavorItem f;
    f.Title = title;
    f.Path = leftPath;
    f.RightPath = rightPath;
    f.Pidl = DuplicatePidl(leftPidl);
    f.RightPidl = DuplicatePidl(rightPidl);
    Pairs.push_back(std::move(f));
}

void TFavorites::DeleteSingle(int index) { DeleteAt(Singles, index); }
void TFavorites::DeletePair(int index) { DeleteAt(Pairs, index); }
void TFavorites::RemoveCurrentSingle() { RemoveFirstCurrent(Singles); }
void TFavorites::RemoveCurrentPair() { RemoveFirstCurrent(Pairs); }

void TFavorites::PurgeSingle() {
    // Only empty texts count; whether the folder exists on disk is not looked at.
    std::erase_if(Singles, [](const TFavorItem& f) { return f.Title.empty() || f.Path.empty(); });
}

void TFavorites::PurgePairs() {
    std::erase_if(Pairs, [](const TFavorItem& f) { return f.Title.empty() || f.Path.empty() || f.RightPath.empty(); });
}

// ---- TRemoveEmpty ----

void TRemoveEmpty::Assign(const TRemoveEmpty& other) {
    // The defaulted assignment covers every member, so a new field needs no change here.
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

// Exclusions alone are no work: a run takes its roots from QueuedFolders.
void TRemoveEmpty::AddFolder(const std::wstring& text) { QueuedFolders2.push_back(text); }
