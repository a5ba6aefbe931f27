#include "engine/ZANT_unit_CmpList.h"

#include "base/BKM_BaseFunctions.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

namespace {

// ---------------------------------------------------------------- keyed sorting
//
// Records are sorted through an array of keys: the leading fields and the first code units of the
// name packed into two integers, so that most comparisons never touch the name pools. Keys are
// monotone in the full order; equal keys fall back to the full comparison, and the record's
// position before the sort breaks the last ties, so the order is total and repeatable.

struct TSortKey {
    uint64_t Hi;
    uint64_t Lo;
    uint32_t Index;  // record position before the sort
    uint32_t Aux;
};

constexpr uint32_t kDone = UINT32_MAX;

// n sort keys in scratch memory, and n record indexes after them when `order` is asked for.
DWORD TakeSortKeys(TGrowBlock& scratch, uint32_t n, TSortKey*& keys, uint32_t** order = nullptr) {
    const size_t keyBytes = static_cast<size_t>(n) * sizeof(TSortKey);
    const size_t bytes = keyBytes + (order ? static_cast<size_t>(n) * sizeof(uint32_t) : 0);
    if (scratch.Size() < bytes)
        if (DWORD err = scratch.Resize(bytes)) return err;
    keys = reinterpret_cast<TSortKey*>(scratch.Data());
    if (order) *order = reinterpret_cast<uint32_t*>(scratch.Data() + keyBytes);
    return 0;
}

// `count` code units of s from `from` on, 16 bits each, high first; missing units are 0, which is
// below every unit a name can hold.
uint64_t RawUnits(const wchar_t* s, uint32_t units, uint32_t from, uint32_t count) {
    uint64_t v = 0;
    for (uint32_t i = from; i < from + count; ++i) v = (v << 16) | (i < units ? static_cast<uint16_t>(s[i]) : 0u);
    return v;
}

// As RawUnits in path order: the end of the path, then the backslash, then every other unit.
// Units below the backslash move up by one into its place, so the mapping stays one to one.
uint64_t PathUnits(const wchar_t* s, uint32_t units, uint32_t from, uint32_t count) {
    uint64_t v = 0;
    for (uint32_t i = from; i < from + count; ++i) {
        uint32_t m = 0;
        if (i < units) {
            uint16_t u = static_cast<uint16_t>(s[i]);
            m = u == L'\\' ? 1u : (u < L'\\' ? u + 1u : u);
        }
        v = (v << 16) | m;
    }
    return v;
}

// Units of the name beyond the part that the keys hold, in bytes.
uint32_t RestBytes(uint32_t bytes, uint32_t skipUnits) {
    return bytes > skipUnits * 2 ? bytes - skipUnits * 2 : 0;
}

// Moves records into key order in place (keys[i].Index is the record that belongs at i).
template <class T>
void ApplyOrder(T* recs, TSortKey* keys, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        if (keys[i].Index == kDone || keys[i].Index == i) continue;
        T held = recs[i];
        uint32_t j = i;
        for (;;) {
            uint32_t k = keys[j].Index;
            keys[j].Index = kDone;
            if (k == i) {
                recs[j] = held;
                break;
            }
            recs[j] = recs[k];
            j = k;
        }
    }
}

uint64_t FileTimeValue(const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

bool InWindow(uint64_t d, int64_t centre) {
    // Centre ± 2 s, inclusive; computed wide so that no shift can wrap.
    __int128 lo = static_cast<__int128>(centre) - kTime2s, hi = static_cast<__int128>(centre) + kTime2s;
    return static_cast<__int128>(d) >= lo && static_cast<__int128>(d) <= hi;
}

// ---------------------------------------------------------------- merging runs that came in order
//
// Keys made of runs (run(i) tells a run apart from the next), each already in order and each in a
// group (group(i)) of at most two runs. Groups are ordered by their number, so the whole order is a
// merge of each group's runs. Fills `order` with the record indexes in that order; false when the
// keys are not so made, and the caller sorts them instead.

template <class RunOf, class GroupOf, class Less>
bool MergeOrderedRuns(const TSortKey* keys, uint32_t n, RunOf run, GroupOf group, Less less, uint32_t* order) {
    struct TRun {
        int32_t Group;
        uint32_t Start, End;
    };
    std::vector<TRun> runs;
    try {
        for (uint32_t i = 0; i < n; ++i) {
            if (i == 0 || run(i) != run(i - 1))
                runs.push_back({group(i), i, i + 1});
            else if (!less(keys[i - 1], keys[i]))
                return false;
            else
                runs.back().End = i + 1;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::stable_sort(runs.begin(), runs.end(), [](const TRun& a, const TRun& b) { return a.Group < b.Group; });
    uint32_t at = 0;
    for (size_t r = 0; r < runs.size();) {
        size_t e = r + 1;
        while (e < runs.size() && runs[e].Group == runs[r].Group) ++e;
        if (e - r > 2) return false;
        uint32_t a = runs[r].Start, aEnd = runs[r].End;
        uint32_t b = e - r == 2 ? runs[r + 1].Start : 0, bEnd = e - r == 2 ? runs[r + 1].End : 0;
        while (a < aEnd && b < bEnd) order[at++] = less(keys[b], keys[a]) ? keys[b++].Index : keys[a++].Index;
        while (a < aEnd) order[at++] = keys[a++].Index;
        while (b < bEnd) order[at++] = keys[b++].Index;
        r = e;
    }
    return at == n;
}

// ---------------------------------------------------------------- pairing within a run of equal keys
//
// A run holds the records of both sides whose folder (or pair) and upper-case name are equal. A
// record pairs only with one of the other side, and at most once. With case twins on one side
// (possible on case-sensitive file systems) the exact spelling pairs first; the rest stay single.
// Partners are placed next to each other, right record first, as the row builder reads them.

template <class T, class SameSpelling>
uint32_t ArrangeRun(T* recs, uint32_t a, uint32_t b, SameSpelling sameSpelling) {
    uint32_t size = b - a;
    if (size < 2) return 0;
    if (size == 2) {
        if (recs[a].Side == recs[a + 1].Side) return 0;
        if (recs[a].Side == 0) std::swap(recs[a], recs[a + 1]);
        return 1;
    }
    std::vector<T> run(recs + a, recs + b);
    std::vector<uint32_t> rights, lefts;
    for (uint32_t g = 0; g < size; ++g) (run[g].Side ? rights : lefts).push_back(g);
    std::vector<int> partner(rights.size(), -1);
    std::vector<char> taken(lefts.size(), 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t r = 0; r < rights.size(); ++r) {
            if (partner[r] >= 0) continue;
            for (size_t l = 0; l < lefts.size(); ++l) {
                if (taken[l] || (pass == 0 && !sameSpelling(run[rights[r]], run[lefts[l]]))) continue;
                partner[r] = static_cast<int>(l);
                taken[l] = 1;
                break;
            }
        }
    }
    uint32_t pos = a, pairs = 0;
    for (size_t r = 0; r < rights.size(); ++r) {
        if (partner[r] < 0) continue;
        recs[pos++] = run[rights[r]];
        recs[pos++] = run[lefts[partner[r]]];
        ++pairs;
    }
    for (size_t r = 0; r < rights.size(); ++r)
        if (partner[r] < 0) recs[pos++] = run[rights[r]];
    for (size_t l = 0; l < lefts.size(); ++l)
        if (!taken[l]) recs[pos++] = run[lefts[l]];
    return pairs;
}

// ---------------------------------------------------------------- packing

// A sorted root keeps NameLength 1; its name is still read up to its NUL.
uint32_t StoredBytes(const TCmpDirItem& d, const TNamePool& pool) {
    return d.Parent < 0 && d.NameLength == 1 ? WideStrByteLen(pool.At(d.NameOffset)) : d.NameLength;
}
uint32_t StoredBytes(const TCmpFileItem& f, const TNamePool&) { return f.NameLength; }

void TakeExtOffset(TCmpDirItem&, const TCmpDirItem&) {}
void TakeExtOffset(TCmpFileItem& to, const TCmpFileItem& from) { to.ExtOffset = from.ExtOffset; }

enum : uint32_t { kOwnCopy = 0, kSameOffset = 1, kSameName = 2 };

template <class T>
DWORD PackPool(TRecordList<T>& list, TNamePool& pool, int32_t& packedBytes, TGrowBlock& scratch) {
    const uint32_t n = list.Count();
    if (n < 2) return 0;
    TSortKey* keys = nullptr;
    if (DWORD err = TakeSortKeys(scratch, n, keys)) return err;
    for (uint32_t i = 0; i < n; ++i) {
        const wchar_t* s = pool.At(list[i].NameOffset);
        uint32_t units = StoredBytes(list[i], pool) / 2;
        keys[i] = {RawUnits(s, units, 0, 4), RawUnits(s, units, 4, 4), i, 0};
    }
    std::sort(keys, keys + n, [&](const TSortKey& x, const TSortKey& y) {
        if (x.Hi != y.Hi) return x.Hi < y.Hi;
        if (x.Lo != y.Lo) return x.Lo < y.Lo;
        const T& a = list[x.Index];
        const T& b = list[y.Index];
        if (a.NameOffset != b.NameOffset) {
            int c = CompareWideBuf(pool.At(a.NameOffset) + 8, pool.At(b.NameOffset) + 8,
                                   RestBytes(StoredBytes(a, pool), 8), RestBytes(StoredBytes(b, pool), 8));
            if (c) return c < 0;
            return a.NameOffset < b.NameOffset;
        }
        return x.Index < y.Index;
    });

    // First walk: which records can share the previous record's copy, and the new size.
    uint64_t newSize = 0, saved = 0;
    uint32_t prevOffset = 0, prevBytes = 0;
    for (uint32_t s = 0; s < n; ++s) {
        const T& r = list[keys[s].Index];
        uint32_t bytes = StoredBytes(r, pool);
        if (s > 0 && r.NameOffset == prevOffset) {
            keys[s].Aux = kSameOffset;
        } else if (s > 0 && bytes == prevBytes &&
                   std::memcmp(pool.At(r.NameOffset), pool.At(prevOffset), bytes) == 0) {
            keys[s].Aux = kSameName;
            saved += bytes + 2;
        } else {
            keys[s].Aux = kOwnCopy;
            newSize += bytes + 2;
        }
        prevOffset = r.NameOffset;
        prevBytes = bytes;
    }

    TGrowBlock block;
    if (DWORD err = block.Resize(newSize)) return err;
    uint64_t pos = 0;
    uint32_t prevNew = 0;
    uint32_t prevIndex = 0;
    for (uint32_t s = 0; s < n; ++s) {
        T& r = list[keys[s].Index];
        if (keys[s].Aux == kOwnCopy) {
            uint32_t bytes = StoredBytes(r, pool);
            std::memcpy(block.Data() + pos, pool.At(r.NameOffset), bytes);
            block.Data()[pos + bytes] = 0;
            block.Data()[pos + bytes + 1] = 0;
            prevNew = static_cast<uint32_t>(pos);
            prevIndex = keys[s].Index;
            r.NameOffset = prevNew;
            pos += bytes + 2;
        } else {
            if (keys[s].Aux == kSameName) TakeExtOffset(r, list[prevIndex]);
            r.NameOffset = prevNew;
        }
    }
    pool.Adopt(std::move(block), newSize);
    uint64_t total = static_cast<uint64_t>(std::max(packedBytes, 0)) + saved;
    packedBytes = static_cast<int32_t>(std::min<uint64_t>(total, INT32_MAX));
    return 0;
}

DWORD MakeUpperCopy(const TNamePool& pool, TGrowBlock& upper) {
    // The old copy goes first: it is stale, and the pools may be large.
    upper.Free();
    uint64_t used = pool.Used();
    if (DWORD err = upper.Resize(std::max<uint64_t>(used, 1))) return err;
    if (used) std::memcpy(upper.Data(), pool.Data(), used);
    DWORD units = static_cast<DWORD>(used / 2);
    if (units) {
        SetLastError(0);
        DWORD done = CharUpperBuffW(reinterpret_cast<wchar_t*>(upper.Data()), units);
        if (done != units) {
            DWORD err = GetLastError();
            return err ? err : ERROR_INVALID_DATA;
        }
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- equality rule

bool PairTimesEqual(uint16_t flags, uint32_t rules) {
    return (flags & cfSameTime) || ((flags & cfTime2s) && (rules & crTime2s)) ||
           ((flags & cfTimeDst) && (rules & crDaylight)) || ((flags & cfTimeHour) && (rules & crTimezone));
}

bool PairIsEqual(uint16_t flags, uint32_t rules) {
    return (!(rules & crSize) || (flags & cfSameSize)) && (!(rules & crTimestamps) || PairTimesEqual(flags, rules)) &&
           (!(rules & crAttributes) || (flags & cfSameAttr));
}

uint8_t PairAge(uint8_t age, uint16_t flags, uint32_t rules) {
    return age != agUnpaired && PairTimesEqual(flags, rules) ? static_cast<uint8_t>(agSameTime) : age;
}

// ---------------------------------------------------------------- name pool

DWORD TNamePool::Reset() {
    ++FVersion;
    FBlock.Free();
    FCapacity = FUsed = 0;
    if (DWORD err = FBlock.Resize(kStep)) return err;
    FCapacity = kStep;
    return 0;
}

DWORD TNamePool::Append(const wchar_t* name, uint32_t bytes, uint32_t& offset) {
    if (bytes > 0xFFFF) return ERROR_FILENAME_EXCED_RANGE;
    // The name, its NUL and a spare NUL must fit; the name and its NUL must lie below the limit.
    if (FUsed + bytes + 2 > FLimit) return ERROR_ARITHMETIC_OVERFLOW;
    uint64_t need = FUsed + bytes + 4;
    if (need > FCapacity) {
        uint64_t capacity = FCapacity + kStep;
        if (capacity < need) capacity = (need + kStep - 1) / kStep * kStep;
        if (DWORD err = FBlock.Resize(capacity)) return err;
        FCapacity = capacity;
    }
    uint8_t* p = FBlock.Data() + FUsed;
    std::memcpy(p, name, bytes);
    std::memset(p + bytes, 0, 4);
    offset = static_cast<uint32_t>(FUsed);
    FUsed += bytes + 2;
    ++FVersion;
    return 0;
}

void TNamePool::Trim() {
    if (FBlock.Resize(FUsed) == 0) FCapacity = FUsed;
}

void TNamePool::Adopt(TGrowBlock&& block, uint64_t used) {
    FBlock = std::move(block);
    FCapacity = FUsed = used;
    ++FVersion;
}

// ---------------------------------------------------------------- the store: life and clearing

TScanData::TScanData() {
    InitLists();
    ForgetRememberedRow();
}

TScanData::~TScanData() = default;

DWORD TScanData::InitLists() {
    DWORD err = 0;
    auto keep = [&err](DWORD e) {
        if (e && !err) err = e;
    };
    keep(lstPreview.Reset());
    keep(lstOperation.Reset());
    ClearReportRows();
    ClearView();
    keep(lstDir.Reset());
    keep(lstFile.Reset());
    FSortedFolderFiles = 0;
    StopSharingFileNames();
    keep(lstNameD.Reset());
    keep(lstNameF.Reset());
    FUpperDVersion = FUpperFVersion = 0;
    lstNameDUpper.Free();
    keep(lstNameDUpper.Resize(1));
    lstNameFUpper.Free();
    keep(lstNameFUpper.Resize(1));
    return err;
}

void TScanData::ClearScanData() {
    InitLists();
    ForgetRememberedRow();
    RefusedNames.clear();
    RefusedCount = 0;
    TempFiles.clear();
    UnreadDirs = 0;
}

void TScanData::ClearView() {
    lstNavigator.Reset();
    lstShadow.Reset();
    ForgetRowFigures();
}

void TScanData::ClearReportRows() { lstReport.Reset(); }

void TScanData::ForgetRememberedRow() {
    RememberedName.clear();
    RememberedPath.clear();
    RememberedPair = -1;
}

// ---------------------------------------------------------------- adding

void TScanData::Refuse(DWORD code, uint8_t side, bool folder, const wchar_t* name, size_t units, int32_t withinDir) {
    ++RefusedCount;
    if (RefusedNames.size() >= kMaxRefused) return;
    // A root's name is its whole path; a file of the root needs no folder beside its name.
    std::wstring within;
    if (withinDir >= 0 && lstDir[static_cast<uint32_t>(withinDir)].Parent >= 0)
        within = GetDirName(static_cast<uint32_t>(withinDir));
    RefusedNames.push_back({code, side, folder, std::wstring(name, units), std::move(within)});
}

DWORD TScanData::AddDir(int32_t pairIndex, int32_t parent, uint16_t depth, const std::wstring& path, uint8_t side) {
    if (side > 1 || parent < -1 || (parent >= 0 && static_cast<uint32_t>(parent) >= lstDir.Count()))
        return ERROR_INVALID_PARAMETER;
    if (lstDir.Count() >= static_cast<uint32_t>(INT32_MAX)) {
        Refuse(ERROR_ARITHMETIC_OVERFLOW, side, true, path.c_str(), path.size());
        return ERROR_ARITHMETIC_OVERFLOW;
    }
    if (lstDir.Count() == lstDir.Capacity())
        if (DWORD err = lstDir.SetCapacity(lstDir.Capacity() + kRecordStep)) return err;

    uint64_t bytes = static_cast<uint64_t>(path.size()) * 2;
    uint32_t offset = 0;
    DWORD err = bytes > 0xFFFF ? ERROR_FILENAME_EXCED_RANGE
                               : lstNameD.Append(path.c_str(), static_cast<uint32_t>(bytes), offset);
    if (err) {
        if (err != ERROR_NOT_ENOUGH_MEMORY) Refuse(err, side, true, path.c_str(), path.size());
        return err;
    }
    TCmpDirItem d{};
    d.PairIndex = pairIndex;
    d.Parent = parent;
    d.FileCount = 0;
    d.PairId = -1;
    d.OrigIndex = static_cast<int32_t>(lstDir.Count());
    d.TreeRow = -1;
    d.NameOffset = offset;
    d.NameLength = static_cast<uint16_t>(bytes);
    d.Depth = depth;
    d.Side = side;
    d.Paired = 0;
    d.Unread = 0;
    d.Linked = 0;
    return lstDir.Add(d, kRecordStep);
}

DWORD TScanData::AddFile(int32_t dirIndex, uint8_t side, const WIN32_FIND_DATAW& entry) {
    if (side > 1 || dirIndex < 0 || static_cast<uint32_t>(dirIndex) >= lstDir.Count()) return ERROR_INVALID_PARAMETER;
    const wchar_t* name = entry.cFileName;
    size_t units = wcsnlen(name, MAX_PATH);
    if (lstFile.Count() >= static_cast<uint32_t>(INT32_MAX)) {
        Refuse(ERROR_ARITHMETIC_OVERFLOW, side, false, name, units, dirIndex);
        return ERROR_ARITHMETIC_OVERFLOW;
    }
    if (lstFile.Count() == lstFile.Capacity())
        if (DWORD err = lstFile.SetCapacity(lstFile.Capacity() + kRecordStep)) return err;

    uint32_t bytes = static_cast<uint32_t>(units * 2);
    uint32_t offset = 0;
    if (DWORD err = FSharing ? AddSharedFileName(name, bytes, offset) : lstNameF.Append(name, bytes, offset)) {
        if (err != ERROR_NOT_ENOUGH_MEMORY) Refuse(err, side, false, name, units, dirIndex);
        return err;
    }
    TCmpFileItem f{};
    f.Size = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    f.Attributes = entry.dwFileAttributes;
    f.WriteTime = entry.ftLastWriteTime;
    f.DirIndex = dirIndex;
    f.DirPairId = -1;
    f.NameOffset = offset;
    f.NameLength = static_cast<uint16_t>(bytes);
    // The last dot, but a dot that starts the name does not begin an extension.
    f.ExtOffset = f.NameLength;
    for (size_t i = units; i-- > 1;) {
        if (name[i] == L'.') {
            f.ExtOffset = static_cast<uint16_t>(i * 2);
            break;
        }
    }
    f.Flags = 0;
    f.Age = agUnpaired;
    f.FilterBits = 3;
    f.Side = side;
    f.StoredMark = 0;
    f.StoredSelected = 0;
    return lstFile.Add(f, kRecordStep);
}

// ---------------------------------------------------------------- packing and upper-case copies

DWORD TScanData::PackScannedDirs() { return PackPool(lstDir, lstNameD, PackedBytes, FSortScratch); }

DWORD TScanData::PackScanned() { return PackPool(lstFile, lstNameF, PackedBytes, FSortScratch); }

DWORD TScanData::PreparelstNameUpper() {
    FUpperDVersion = FUpperFVersion = 0;
    if (DWORD err = MakeUpperCopy(lstNameD, lstNameDUpper)) return err;
    FUpperDVersion = lstNameD.Version();
    if (DWORD err = MakeUpperCopy(lstNameF, lstNameFUpper)) return err;
    FUpperFVersion = lstNameF.Version();
    return 0;
}

// The pairing reads only the upper-case copies; a copy older than its pool is made anew.
DWORD TScanData::UpdateUpperCopies() {
    if (FUpperDVersion != lstNameD.Version()) {
        FUpperDVersion = 0;
        if (DWORD err = MakeUpperCopy(lstNameD, lstNameDUpper)) return err;
        FUpperDVersion = lstNameD.Version();
    }
    if (FUpperFVersion != lstNameF.Version()) {
        FUpperFVersion = 0;
        if (DWORD err = MakeUpperCopy(lstNameF, lstNameFUpper)) return err;
        FUpperFVersion = lstNameF.Version();
    }
    return 0;
}

// ---------------------------------------------------------------- file names shared as they come

namespace {

uint32_t NameHash(const wchar_t* name, uint32_t units) {
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < units; ++i) h = (h ^ static_cast<uint16_t>(name[i])) * 16777619u;
    return h;
}

}  // namespace

bool TScanData::StartSharingFileNames() {
    StopSharingFileNames();
    if (lstNameF.Used() != 0) return false;
    try {
        FSharedNames.assign(1u << 14, 0);
    } catch (...) {
        return false;
    }
    // The upper-case copy is kept in step from here: an empty pool has an empty copy.
    FUpperFVersion = lstNameF.Version();
    FSharing = true;
    return true;
}

void TScanData::StopSharingFileNames() {
    // What was kept for the names to come is given back, as packing would.
    if (FSharing) {
        lstNameF.Trim();
        if (FUpperFVersion == lstNameF.Version()) lstNameFUpper.Resize(std::max<uint64_t>(lstNameF.Used(), 1));
    }
    FSharing = false;
    FSharedCount = 0;
    std::vector<uint32_t>().swap(FSharedNames);
}

DWORD TScanData::AddSharedFileName(const wchar_t* name, uint32_t bytes, uint32_t& offset) {
    const uint32_t units = bytes / 2;
    const uint32_t hash = NameHash(name, units);
    size_t mask = FSharedNames.size() - 1;
    size_t slot = hash & mask;
    for (; FSharedNames[slot]; slot = (slot + 1) & mask) {
        const uint32_t at = FSharedNames[slot] - 1;
        // Read no further than the held name's NUL: a name holds none.
        const wchar_t* held = lstNameF.At(at);
        uint32_t same = 0;
        while (same < units && held[same] == name[same]) ++same;
        if (same == units && held[units] == 0) {
            offset = at;
            PackedBytes = static_cast<int32_t>(std::min<uint64_t>(
                static_cast<uint64_t>(std::max(PackedBytes, 0)) + bytes + 2, INT32_MAX));
            return 0;
        }
    }
    const bool upperCurrent = FUpperFVersion == lstNameF.Version();
    if (DWORD err = lstNameF.Append(name, bytes, offset)) return err;
    // Its upper-case copy at the same place, the pool's NULs with it.
    if (upperCurrent) {
        if (lstNameFUpper.Size() < lstNameF.Capacity() && lstNameFUpper.Resize(lstNameF.Capacity()) != 0) {
            FUpperFVersion = 0;  // made whole after the listing
        } else {
            wchar_t* upper = reinterpret_cast<wchar_t*>(lstNameFUpper.Data() + offset);
            std::memcpy(upper, lstNameF.At(offset), bytes + 4);
            if (units) CharUpperBuffW(upper, units);
            FUpperFVersion = lstNameF.Version();
        }
    }
    FSharedNames[slot] = offset + 1;
    // Half full at most, so that a probe ends soon; a failed growth only stops the sharing.
    if (++FSharedCount * 2 > FSharedNames.size()) {
        std::vector<uint32_t> grown;
        try {
            grown.assign(FSharedNames.size() * 2, 0);
        } catch (...) {
            StopSharingFileNames();
            return 0;
        }
        mask = grown.size() - 1;
        for (uint32_t held : FSharedNames) {
            if (!held) continue;
            const wchar_t* n = lstNameF.At(held - 1);
            size_t s = NameHash(n, static_cast<uint32_t>(wcslen(n))) & mask;
            while (grown[s]) s = (s + 1) & mask;
            grown[s] = held;
        }
        FSharedNames.swap(grown);
    }
    return 0;
}

// ---------------------------------------------------------------- sorting and pairing folders

void TScanData::PrepareSortScratch(uint32_t records) {
    const size_t bytes = static_cast<size_t>(records) * (sizeof(TSortKey) + sizeof(uint32_t));
    const size_t had = FSortScratch.Size();
    if (bytes <= had) return;
    // Ahead by an eighth, so that a growing listing makes it ready in few steps.
    const size_t want = std::max(bytes + bytes / 8, had + (size_t{1} << 20));
    if (FSortScratch.Resize(want)) return;  // the sorts ask again and meet the failure there
    constexpr size_t kPage = 4096;
    uint8_t* data = FSortScratch.Data();
    for (size_t at = had; at < want; at += kPage) data[at] = 0;
}

void TScanData::FreeSortScratch() { FSortScratch.Free(); }

DWORD TScanData::PrepareSortlstDir() {
    if (DWORD err = UpdateUpperCopies()) return err;
    const uint32_t n = lstDir.Count();
    TSortKey* keys = nullptr;
    if (DWORD err = TakeSortKeys(FSortScratch, n, keys)) return err;
    TRecordList<int32_t> map;
    if (DWORD err = map.SetCapacity(n)) return err;
    map.SetCount(n);

    // A root compares as the empty path; its record keeps NameLength 1 from here on.
    auto pathBytes = [](const TCmpDirItem& d) -> uint32_t { return d.Parent < 0 ? 0 : d.NameLength; };
    for (uint32_t i = 0; i < n; ++i) {
        TCmpDirItem& d = lstDir[i];
        d.OrigIndex = static_cast<int32_t>(i);
        if (d.Parent < 0) d.NameLength = 1;
        const wchar_t* s = DirNameUpper(i);
        uint32_t units = pathBytes(d) / 2;
        uint64_t pair = static_cast<uint32_t>(d.PairIndex) ^ 0x80000000u;
        keys[i] = {(pair << 32) | PathUnits(s, units, 0, 2), PathUnits(s, units, 2, 4), i, 0};
    }
    auto comparePaths = [&](uint32_t a, uint32_t b, uint32_t skip) {
        return ComparePathBuf(DirNameUpper(a) + skip, DirNameUpper(b) + skip, RestBytes(pathBytes(lstDir[a]), skip),
                              RestBytes(pathBytes(lstDir[b]), skip));
    };
    std::sort(keys, keys + n, [&](const TSortKey& x, const TSortKey& y) {
        if (x.Hi != y.Hi) return x.Hi < y.Hi;
        if (x.Lo != y.Lo) return x.Lo < y.Lo;
        if (int c = comparePaths(x.Index, y.Index, 6)) return c < 0;
        const TCmpDirItem &a = lstDir[x.Index], &b = lstDir[y.Index];
        if (a.Side != b.Side) return a.Side > b.Side;  // right side first
        return x.Index < y.Index;
    });
    ApplyOrder(lstDir.Data(), keys, n);

    // Pair runs of the same pair index and upper-case path.
    for (uint32_t i = 0; i < n; ++i) {
        lstDir[i].PairId = static_cast<int32_t>(i);
        lstDir[i].Paired = 0;
    }
    auto sameKey = [&](uint32_t a, uint32_t b) {
        const TCmpDirItem &x = lstDir[a], &y = lstDir[b];
        return x.PairIndex == y.PairIndex && pathBytes(x) == pathBytes(y) &&
               std::memcmp(DirNameUpper(a), DirNameUpper(b), pathBytes(x)) == 0;
    };
    auto sameSpelling = [&](const TCmpDirItem& x, const TCmpDirItem& y) {
        return pathBytes(x) == pathBytes(y) &&
               std::memcmp(lstNameD.At(x.NameOffset), lstNameD.At(y.NameOffset), pathBytes(x)) == 0;
    };
    for (uint32_t i = 0; i < n;) {
        uint32_t j = i + 1;
        while (j < n && sameKey(i, j)) ++j;
        uint32_t pairs = ArrangeRun(lstDir.Data(), i, j, sameSpelling);
        for (uint32_t p = 0; p < pairs; ++p) {
            uint32_t k = i + 2 * p;
            lstDir[k].PairId = static_cast<int32_t>(k);
            lstDir[k + 1].PairId = static_cast<int32_t>(k);
            lstDir[k].Paired = lstDir[k + 1].Paired = 1;
        }
        for (uint32_t k = i + 2 * pairs; k < j; ++k) lstDir[k].PairId = static_cast<int32_t>(k);
        i = j;
    }

    // Old indexes to new: parents, the files' folders and their folder pair ids.
    for (uint32_t i = 0; i < n; ++i) map[static_cast<uint32_t>(lstDir[i].OrigIndex)] = static_cast<int32_t>(i);
    for (uint32_t i = 0; i < n; ++i) {
        TCmpDirItem& d = lstDir[i];
        if (d.Parent >= 0) d.Parent = map[static_cast<uint32_t>(d.Parent)];
    }
    for (TCmpFileItem& f : lstFile) {
        f.DirIndex = map[static_cast<uint32_t>(f.DirIndex)];
        f.DirPairId = lstDir[static_cast<uint32_t>(f.DirIndex)].PairId;
    }
    return 0;
}

// ---------------------------------------------------------------- sorting and pairing files

void TScanData::SortFolderFiles(uint32_t from) {
    const uint32_t to = lstFile.Count();
    // A folder left out of order, or names not upper-cased yet: the file sort takes all of them.
    if (from != FSortedFolderFiles || FUpperFVersion != lstNameF.Version()) return;
    const uint32_t n = to - from;
    if (n > 1) {
        TSortKey* keys = nullptr;
        if (TakeSortKeys(FSortScratch, n, keys)) return;
        for (uint32_t i = 0; i < n; ++i) {
            const wchar_t* s = FileNameUpper(from + i);
            const uint32_t units = lstFile[from + i].NameLength / 2u;
            keys[i] = {RawUnits(s, units, 0, 4), RawUnits(s, units, 4, 4), i, 0};
        }
        std::sort(keys, keys + n, [&](const TSortKey& x, const TSortKey& y) {
            if (x.Hi != y.Hi) return x.Hi < y.Hi;
            if (x.Lo != y.Lo) return x.Lo < y.Lo;
            const uint32_t a = from + x.Index, b = from + y.Index;
            if (int c = CompareWideBuf(FileNameUpper(a) + 8, FileNameUpper(b) + 8, RestBytes(lstFile[a].NameLength, 8),
                                       RestBytes(lstFile[b].NameLength, 8)))
                return c < 0;
            return x.Index < y.Index;
        });
        ApplyOrder(lstFile.Data() + from, keys, n);
    }
    FSortedFolderFiles = to;
}

DWORD TScanData::PrepareSortlstFile(bool /*fileSystemsDiffer*/, int64_t dstShift, int64_t hourShift) {
    if (DWORD err = UpdateUpperCopies()) return err;
    const uint32_t n = lstFile.Count();
    const bool folderRuns = n > 0 && FSortedFolderFiles == n;
    TSortKey* keys = nullptr;
    uint32_t* order = nullptr;
    if (DWORD err = TakeSortKeys(FSortScratch, n, keys, folderRuns ? &order : nullptr)) return err;
    for (uint32_t i = 0; i < n; ++i) {
        const TCmpFileItem& f = lstFile[i];
        const wchar_t* s = FileNameUpper(i);
        uint32_t units = f.NameLength / 2u;
        uint64_t dir = static_cast<uint32_t>(f.DirPairId) ^ 0x80000000u;
        keys[i] = {(dir << 32) | RawUnits(s, units, 0, 2), RawUnits(s, units, 2, 4), i, 0};
    }
    auto less = [&](const TSortKey& x, const TSortKey& y) {
        if (x.Hi != y.Hi) return x.Hi < y.Hi;
        if (x.Lo != y.Lo) return x.Lo < y.Lo;
        const TCmpFileItem &a = lstFile[x.Index], &b = lstFile[y.Index];
        if (int c = CompareWideBuf(FileNameUpper(x.Index) + 6, FileNameUpper(y.Index) + 6, RestBytes(a.NameLength, 6),
                                   RestBytes(b.NameLength, 6)))
            return c < 0;
        if (a.Side != b.Side) return a.Side > b.Side;  // right side first
        return x.Index < y.Index;
    };
    // Each folder's files came in name order: a folder and its partner are one merge.
    auto folder = [&](uint32_t i) { return lstFile[i].DirIndex; };
    auto folderPair = [&](uint32_t i) { return lstFile[i].DirPairId; };
    if (folderRuns && MergeOrderedRuns(keys, n, folder, folderPair, less, order))
        for (uint32_t i = 0; i < n; ++i) keys[i].Index = order[i];
    else
        std::sort(keys, keys + n, less);
    ApplyOrder(lstFile.Data(), keys, n);
    FSortedFolderFiles = 0;

    for (TCmpFileItem& f : lstFile) {
        f.Flags = 0;
        f.Age = agUnpaired;
    }
    auto sameKey = [&](uint32_t a, uint32_t b) {
        const TCmpFileItem &x = lstFile[a], &y = lstFile[b];
        return x.DirPairId == y.DirPairId && x.NameLength == y.NameLength &&
               std::memcmp(FileNameUpper(a), FileNameUpper(b), x.NameLength) == 0;
    };
    auto sameSpelling = [&](const TCmpFileItem& x, const TCmpFileItem& y) {
        return x.NameLength == y.NameLength &&
               std::memcmp(lstNameF.At(x.NameOffset), lstNameF.At(y.NameOffset), x.NameLength) == 0;
    };
    for (uint32_t i = 0; i < n;) {
        uint32_t j = i + 1;
        while (j < n && sameKey(i, j)) ++j;
        uint32_t pairs = ArrangeRun(lstFile.Data(), i, j, sameSpelling);
        for (uint32_t p = 0; p < pairs; ++p) {
            TCmpFileItem& a = lstFile[i + 2 * p];
            TCmpFileItem& b = lstFile[i + 2 * p + 1];
            uint64_t ta = FileTimeValue(a.WriteTime), tb = FileTimeValue(b.WriteTime);
            uint16_t flags = cfPaired;
            if (a.Size == b.Size) flags |= cfSameSize;
            if (a.Attributes == b.Attributes) flags |= cfSameAttr;
            if (ta == tb) {
                flags |= cfSameTime;
                a.Age = b.Age = agSameTime;
            } else {
                a.Age = ta > tb ? agNewer : agOlder;
                b.Age = ta > tb ? agOlder : agNewer;
            }
            uint64_t d = ta > tb ? ta - tb : tb - ta;
            if (d <= static_cast<uint64_t>(kTime2s))
                flags |= cfTime2s;
            else if (InWindow(d, dstShift))
                flags |= cfTimeDst;
            if (InWindow(d, hourShift)) flags |= cfTimeHour;
            a.Flags = b.Flags = flags;
        }
        i = j;
    }
    return 0;
}

// ---------------------------------------------------------------- figures and names

uint64_t TScanData::GetMemoryUsage() const {
    return lstDir.CapacityBytes() + lstFile.CapacityBytes() + lstNavigator.CapacityBytes() +
           lstShadow.CapacityBytes() + lstReport.CapacityBytes() + lstOperation.CapacityBytes() +
           lstNameF.Capacity() + lstNameFUpper.Size() + 2 * lstNameD.Capacity() + 322;
}

void TScanData::UpdateMemoryPeak(uint64_t value) { MemoryPeak = std::max(MemoryPeak, value); }

std::array<TDirStats, 2> TScanData::GetDirStats() const {
    std::array<TDirStats, 2> stats{};
    for (const TCmpDirItem& d : lstDir) {
        TDirStats& s = stats[d.Side ? 1 : 0];
        ++s.Folders;
        s.Files += d.FileCount;
        if (d.Unread)
            ++s.UnreadFolders;
        else if (d.FileCount == 0)
            ++s.EmptyFolders;
    }
    return stats;
}

std::wstring TScanData::GetDirName(uint32_t dir) const { return DirName(dir); }

std::wstring TScanData::GetFileName(uint32_t file) const {
    return std::wstring(FileName(file), lstFile[file].NameLength / 2u);
}
