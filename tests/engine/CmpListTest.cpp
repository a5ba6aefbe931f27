/*
 * Checks the store behind a folder comparison, from adding records through packing and pairing to
 * the equality rule. Fabricated find data goes in as file records that refer to their folder by
 * index and to their name by pool offset. PackAndPair then runs the closing steps in order:
 * packing moves names, upper-case copies follow the new offsets, folders are sorted and paired,
 * and files come last because they take over their folder's pair id. Sorting moves records, so
 * later checks find them by name or by a unique size. Failed allocations are forced through a
 * static size limit that must be lifted again.
 */
#include "engine/ZANT_unit_CmpList.h"

#include "base/BKM_BaseFunctions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// FILETIME counts in steps of 100 nanoseconds, so ten million make a second.
constexpr int64_t kSecond = 10000000;
constexpr int64_t kHour = 3600 * kSecond;
// A fixed base time (2020) so that differences are the only thing that varies.
constexpr uint64_t kBaseTime = 132223104000000000ull;

// Builds a find record as a directory listing would deliver it. A negative offset works although
// the base is unsigned, because the sum wraps around to the earlier time. Size and time are split
// into 32-bit halves, so 0x123456789 becomes high 1 and low 0x23456789.
WIN32_FIND_DATAW Entry(const std::wstring& name, uint64_t size = 100, int64_t timeOffset = 0,
                       DWORD attributes = FILE_ATTRIBUTE_ARCHIVE) {
    WIN32_FIND_DATAW e{};
    e.dwFileAttributes = attributes;
    uint64_t t = kBaseTime + timeOffset;
    e.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(t);
    e.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(t >> 32);
    e.nFileSizeLow = static_cast<DWORD>(size);
    e.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    wcsncpy(e.cFileName, name.c_str(), MAX_PATH - 1);
    return e;
}

// The limit is static and applies to every TGrowBlock, so the destructor lifts it even when an
// ASSERT leaves the scope early. It goes back to 0, meaning none, and not to an earlier value, so
// guards must not be nested.
struct TLimitGuard {
    explicit TLimitGuard(size_t bytes) { TGrowBlock::SetSizeLimit(bytes); }
    ~TLimitGuard() { TGrowBlock::SetSizeLimit(0); }
};

// Runs the steps of a scan's end in their order and checks that each succeeds.
void PackAndPair(TScanData& s, int64_t dst = kHour, int64_t hour = kHour) {
    s.PackedBytes = 0;
    ASSERT_EQ(s.PackScannedDirs(), 0u);
    ASSERT_EQ(s.PackScanned(), 0u);
    ASSERT_EQ(s.PreparelstNameUpper(), 0u);
    ASSERT_EQ(s.PrepareSortlstDir(), 0u);
    ASSERT_EQ(s.PrepareSortlstFile(false, dst, hour), 0u);
}

// Uses EXPECT because ASSERT needs a void function. The returned index is that of the last record
// and holds until PrepareSortlstDir reorders the list.
int32_t AddRoot(TScanData& s, int32_t pair, uint8_t side, const std::wstring& path) {
    EXPECT_EQ(s.AddDir(pair, -1, 0, path, side), 0u);
    return static_cast<int32_t>(s.lstDir.Count() - 1);
}

int32_t AddSub(TScanData& s, int32_t parent, const std::wstring& rel) {
    // Copied, not referenced: AddDir can grow the list and move its memory, which would leave a
    // reference to the parent dangling.
    const TCmpDirItem d = s.lstDir[static_cast<uint32_t>(parent)];
    EXPECT_EQ(s.AddDir(d.PairIndex, parent, static_cast<uint16_t>(d.Depth + 1), rel, d.Side), 0u);
    return static_cast<int32_t>(s.lstDir.Count() - 1);
}

// Files of one folder record, by name.
std::vector<std::wstring> FilesOf(const TScanData& s, uint32_t dir) {
    std::vector<std::wstring> names;
    for (uint32_t i = 0; i < s.lstFile.Count(); ++i)
        if (s.lstFile[i].DirIndex == static_cast<int32_t>(dir)) names.push_back(s.GetFileName(i));
    return names;
}

// The partner of a paired file record (its neighbour with cfPaired), -1 for a single file.
int32_t PartnerOf(const TScanData& s, uint32_t f) {
    if (!(s.lstFile[f].Flags & cfPaired)) return -1;
    // Partners stand next to each other, the right record first.
    return s.lstFile[f].Side == 1 ? static_cast<int32_t>(f + 1) : static_cast<int32_t>(f - 1);
}

// Compares the exact spelling, which tells case twins apart. A miss is recorded as a failure and
// gives index 0, so the test runs on with the wrong record and further failures may follow from
// this one.
uint32_t FindFile(const TScanData& s, uint8_t side, const std::wstring& name) {
    for (uint32_t i = 0; i < s.lstFile.Count(); ++i)
        if (s.lstFile[i].Side == side && s.GetFileName(i) == name) return i;
    ADD_FAILURE() << "no file " << WideToUtf8(name) << " on side " << int(side);
    return 0;
}

uint32_t FindDir(const TScanData& s, uint8_t side, const std::wstring& name) {
    for (uint32_t i = 0; i < s.lstDir.Count(); ++i)
        if (s.lstDir[i].Side == side && s.GetDirName(i) == name) return i;
    ADD_FAILURE() << "no folder " << WideToUtf8(name) << " on side " << int(side);
    return 0;
}

// ---------------------------------------------------------------- adding and extensions

TEST(CmpListAdd, FileRecordFieldsAndExtensionOffsets) {
    struct Case {
        const wchar_t* name;
        int extUnit;  // unit index of the extension dot, -1 none
    };
    // The last dot starts the extension unless it is the first unit, so .profile has none, .a.b
    // has it at unit 2 and even .. has it at unit 1.
    const Case cases[] = {
        {L".profile", -1}, {L"a.b.c", 3}, {L"x.", 1}, {L"noext", -1}, {L".a.b", 2}, {L"..", 1}, {L"a", -1},
    };
    TScanData s;
    AddRoot(s, 0, 0, L"C:\\L\\");
    for (const Case& c : cases) ASSERT_EQ(s.AddFile(0, 0, Entry(c.name)), 0u);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(WideToUtf8(cases[i].name));
        const TCmpFileItem& f = s.lstFile[i];
        EXPECT_EQ(f.NameLength, wcslen(cases[i].name) * 2);
        // Both values are byte counts, hence the factor 2: a.b.c has NameLength 10 and its
        // extension at 6. Without an extension the offset points to the end of the name, which
        // makes the extension part empty.
        EXPECT_EQ(f.ExtOffset, cases[i].extUnit < 0 ? f.NameLength : cases[i].extUnit * 2);
        EXPECT_EQ(s.GetFileName(i), cases[i].name);
    }

    WIN32_FIND_DATAW big = Entry(L"big.bin", 0x123456789ull, 5, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(s.AddFile(0, 1, big), 0u);
    const TCmpFileItem f = s.lstFile[s.lstFile.Count() - 1];
    EXPECT_EQ(f.Size, 0x123456789ull);
    EXPECT_EQ(f.Attributes, static_cast<uint32_t>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(f.WriteTime.dwLowDateTime, big.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(f.WriteTime.dwHighDateTime, big.ftLastWriteTime.dwHighDateTime);
    EXPECT_EQ(f.DirIndex, 0);
    // The pair id stays -1 until the lists are sorted. The side below comes from the call and is
    // not derived from the folder: folder 0 is a left one, and this file is still on side 1.
    EXPECT_EQ(f.DirPairId, -1);
    EXPECT_EQ(f.Flags, 0);
    EXPECT_EQ(f.FilterBits, 3);
    EXPECT_EQ(f.Side, 1);

    const TCmpDirItem d = s.lstDir[0];
    EXPECT_EQ(d.Parent, -1);
    EXPECT_EQ(d.PairId, -1);
    EXPECT_EQ(d.TreeRow, -1);
    EXPECT_EQ(d.Paired, 0);
    EXPECT_EQ(d.NameLength, 10);
}

// The store is empty for the first two calls, so folder 0 does not exist yet; with one root, index
// 1 is the first past the end. Sides are limited to 0 and 1. The last checks require that a
// refused file leaves neither a record nor a name in the pool.
TEST(CmpListAdd, InvalidFolderIndexesAreRefused) {
    TScanData s;
    EXPECT_EQ(s.AddFile(0, 0, Entry(L"a")), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(s.AddDir(0, 0, 1, L"Sub", 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    AddRoot(s, 0, 0, L"C:\\L\\");
    EXPECT_EQ(s.AddFile(1, 0, Entry(L"a")), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(s.AddFile(0, 2, Entry(L"a")), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(s.AddDir(0, -1, 0, L"X:\\", 2), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(s.lstFile.Count(), 0u);
    EXPECT_EQ(s.lstNameF.Used(), 0u);
}

// A path too long for its 16-bit length and a name past the pool's offsets are refused with a
// code and kept in the refusal list; nothing before them is disturbed.
TEST(CmpListAdd, NamesThatDoNotFitAreRefusedNotWrapped) {
    TScanData s;
    AddRoot(s, 0, 0, L"C:\\L\\");
    const std::wstring longPath(32768, L'p');  // 65,536 bytes
    EXPECT_EQ(s.AddDir(0, 0, 1, longPath, 0), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(s.lstDir.Count(), 1u);
    EXPECT_EQ(s.AddDir(0, 0, 1, std::wstring(32767, L'p'), 0), 0u);  // 65,534 bytes fit

    // Each of these names takes 5 x 2 + 2 = 12 bytes. Eight fill 96 bytes and the ninth would end
    // at 108, past the limit, so the loop stops there.
    s.lstNameF.SetOffsetLimit(100);
    uint32_t added = 0;
    DWORD err = 0;
    while ((err = s.AddFile(0, 0, Entry(L"file" + std::to_wstring(added)))) == 0) ++added;
    EXPECT_EQ(err, static_cast<DWORD>(ERROR_ARITHMETIC_OVERFLOW));
    EXPECT_EQ(s.lstFile.Count(), added);
    EXPECT_LE(s.lstNameF.Used(), 100u);
    for (uint32_t i = 0; i < added; ++i) EXPECT_EQ(s.GetFileName(i), L"file" + std::to_wstring(i));

    // The accepted path of 32,767 units does not count. The two entries stand in the order of
    // refusal and hold the full name, even the one too long for a record.
    ASSERT_EQ(s.RefusedCount, 2u);
    ASSERT_EQ(s.RefusedNames.size(), 2u);
    EXPECT_EQ(s.RefusedNames[0].Code, static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_TRUE(s.RefusedNames[0].Folder);
    EXPECT_EQ(s.RefusedNames[0].Name, longPath);
    EXPECT_EQ(s.RefusedNames[1].Code, static_cast<DWORD>(ERROR_ARITHMETIC_OVERFLOW));
    EXPECT_FALSE(s.RefusedNames[1].Folder);
    EXPECT_EQ(s.RefusedNames[1].Name, L"file" + std::to_wstring(added));
}

// ---------------------------------------------------------------- growth

// 40,000 files with long names cross the 16,384-record steps and several 1 MiB pool steps; every
// name and field must survive the moves, and the capacities follow the steps.
TEST(CmpListGrowth, AcrossRecordAndPoolStepsEveryNameIntact) {
    TScanData s;
    AddRoot(s, 0, 0, L"C:\\Left\\");
    auto nameOf = [](uint32_t i) { return L"document_with_a_long_name_" + std::to_wstring(i) + L".txt"; };
    const uint32_t n = 40000;
    uint64_t poolBytes = 0;
    for (uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(s.AddFile(0, 0, Entry(nameOf(i), i)), 0u);
        poolBytes += nameOf(i).size() * 2 + 2;
    }
    for (uint32_t i = 1; i <= 20000; ++i) ASSERT_EQ(s.AddDir(0, 0, 1, L"Folder" + std::to_wstring(i), 0), 0u);

    EXPECT_EQ(s.lstFile.Count(), n);
    // Capacity starts at 1 and grows by 16,384: two steps give 32,769, too few for 40,000 files,
    // so three are needed. The 20,001 folders fit after two.
    EXPECT_EQ(s.lstFile.Capacity(), 1u + 3 * TScanData::kRecordStep);
    EXPECT_EQ(s.lstDir.Capacity(), 1u + 2 * TScanData::kRecordStep);
    EXPECT_EQ(s.lstNameF.Used(), poolBytes);
    EXPECT_GT(s.lstNameF.Capacity(), 2u * TNamePool::kStep);
    // The names take 2,857,780 bytes, so the pool stands at three steps of 1 MiB. At most one step
    // may stay unused, since growth goes one step at a time.
    EXPECT_EQ(s.lstNameF.Capacity() % TNamePool::kStep, 0u);
    EXPECT_LE(s.lstNameF.Capacity() - poolBytes, TNamePool::kStep);
    for (uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(s.GetFileName(i), nameOf(i)) << i;
        ASSERT_EQ(s.lstFile[i].Size, i);
    }
    for (uint32_t i = 1; i <= 20000; ++i) ASSERT_EQ(s.GetDirName(i), L"Folder" + std::to_wstring(i));

    // The memory figure reads the logical capacities.
    uint64_t expected = s.lstDir.Capacity() * uint64_t{sizeof(TCmpDirItem)} + s.lstFile.Capacity() * 43ull + 16 + 3 * 25 +
                        s.lstNameF.Capacity() + 1 + 2 * s.lstNameD.Capacity() + 322;
    EXPECT_EQ(s.GetMemoryUsage(), expected);
    s.UpdateMemoryPeak();
    // A figure below the recorded peak must leave the peak as it is.
    s.UpdateMemoryPeak(5);
    EXPECT_EQ(s.MemoryPeak, expected);
}

TEST(CmpListGrowth, FailedGrowthReturnsOutOfMemoryAndKeepsTheStore) {
    TScanData s;
    AddRoot(s, 0, 0, L"C:\\Left\\");
    DWORD err = 0;
    uint32_t added = 0;
    {
        // One record step (16,385 × 43 bytes) and the first 1 MiB of names fit; the next do not.
        TLimitGuard limit(1200000);
        while ((err = s.AddFile(0, 0, Entry(L"f" + std::to_wstring(added)))) == 0) ++added;
    }
    // The second record step would take 32,769 x 43 = 1,409,067 bytes, over the limit, while the
    // first took 704,555. The short names still fit into the first 1 MiB, so it is the record list
    // that fails.
    EXPECT_EQ(err, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(added, 1u + TScanData::kRecordStep);
    EXPECT_EQ(s.lstFile.Count(), added);
    EXPECT_EQ(s.lstFile.Capacity(), added);
    EXPECT_EQ(s.RefusedCount, 0u);  // a memory failure is an error, not a refused name
    for (uint32_t i = 0; i < added; i += 97) ASSERT_EQ(s.GetFileName(i), L"f" + std::to_wstring(i));
    // Once memory is there again the store goes on.
    EXPECT_EQ(s.AddFile(0, 0, Entry(L"again")), 0u);
    EXPECT_EQ(s.GetFileName(added), L"again");

    {
        // This limit admits exactly one pool step. Names of more than 200 units fill it after
        // about 2,560 files, long before the 16,385 records of the first record step are used up,
        // so here the pool fails first.
        TLimitGuard limit(1 << 20);
        TScanData big;
        AddRoot(big, 0, 0, L"C:\\L\\");
        uint32_t k = 0;
        while ((err = big.AddFile(0, 0, Entry(std::wstring(200, L'n') + std::to_wstring(k)))) == 0) ++k;
        EXPECT_EQ(err, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));  // the pool could not grow
        EXPECT_EQ(big.lstNameF.Capacity(), TNamePool::kStep);
        EXPECT_EQ(big.lstFile.Count(), k);
    }
}

// ---------------------------------------------------------------- packing

TEST(CmpListPack, SharesIdenticalNamesAndKeepsEveryRecordsName) {
    TScanData s;
    int32_t l = AddRoot(s, 0, 0, L"C:\\Left\\");
    int32_t r = AddRoot(s, 0, 1, L"D:\\Right\\");
    AddSub(s, l, L"Letters");
    AddSub(s, r, L"Letters");
    AddSub(s, r, L"LETTERS");
    const std::vector<std::wstring> names = {L"b.txt", L"a.doc", L"b.txt", L"B.TXT", L"a.doc", L"b.txt", L"c"};
    for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(s.AddFile(i % 2 ? r : l, i % 2, Entry(names[i])), 0u);

    s.PackedBytes = 0;
    ASSERT_EQ(s.PackScannedDirs(), 0u);
    // Seven units and the NUL take 7 x 2 + 2 = 16 bytes.
    EXPECT_EQ(s.PackedBytes, 16);  // one copy of "Letters" saved
    EXPECT_EQ(s.lstDir[2].NameOffset, s.lstDir[3].NameOffset);
    EXPECT_NE(s.lstDir[2].NameOffset, s.lstDir[4].NameOffset);
    s.PackedBytes = 0;
    ASSERT_EQ(s.PackScanned(), 0u);
    EXPECT_EQ(s.PackedBytes, 3 * 12);  // two more "b.txt", one more "a.doc"

    // Packing rewrites name offsets and leaves the records in their places, so the indexes from
    // adding still hold.
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(s.GetFileName(static_cast<uint32_t>(i)), names[i]);
    EXPECT_EQ(s.GetDirName(0), L"C:\\Left\\");
    EXPECT_EQ(s.GetDirName(4), L"LETTERS");
    EXPECT_EQ(s.lstFile[0].NameOffset, s.lstFile[2].NameOffset);
    EXPECT_EQ(s.lstFile[0].NameOffset, s.lstFile[5].NameOffset);
    EXPECT_NE(s.lstFile[0].NameOffset, s.lstFile[3].NameOffset);  // case differs: not shared
    // The extension offset counts from the start of the name, so moving the name does not change
    // it.
    EXPECT_EQ(s.lstFile[1].ExtOffset, 2);

    // The packed pool holds each distinct name once, in ordinal order, and is exactly full.
    std::vector<std::wstring> pool;
    // Walks the pool from name to name; each step is the name's bytes plus two for the NUL. The
    // four names take 12 + 12 + 12 + 4 = 40 bytes, and B.TXT leads because upper-case letters have
    // the lower codes.
    for (uint64_t o = 0; o < s.lstNameF.Used();) {
        std::wstring n = s.lstNameF.At(static_cast<uint32_t>(o));
        pool.push_back(n);
        o += n.size() * 2 + 2;
    }
    EXPECT_EQ(pool, (std::vector<std::wstring>{L"B.TXT", L"a.doc", L"b.txt", L"c"}));
    EXPECT_EQ(s.lstNameF.Capacity(), s.lstNameF.Used());

    // Adding after a pack grows the pool by one step and packing again keeps the sharing.
    ASSERT_EQ(s.AddFile(l, 0, Entry(L"a.doc")), 0u);
    // Before this name was added, capacity equalled use. a.doc adds 12 bytes to the use, so
    // subtracting them gives the old capacity, which then grew by one step.
    EXPECT_EQ(s.lstNameF.Capacity(), s.lstNameF.Used() - 12 + TNamePool::kStep);
    ASSERT_EQ(s.PackScanned(), 0u);
    EXPECT_EQ(s.lstFile[7].NameOffset, s.lstFile[1].NameOffset);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(s.GetFileName(static_cast<uint32_t>(i)), names[i]);
}

// File names shared as they are added (the scan's way) leave the store as packing afterwards
// does: the same pool size, savings and memory figure, and after sorting the same records with
// the same names and upper-case copies. Enough names to grow the sharing table several times.
TEST(CmpListPack, NamesSharedAsTheyComeLeaveTheStoreAsPackingDoes) {
    TScanData packed, shared;
    // Sharing has to be switched on while the pool is still empty; the last check of this test
    // shows it being refused once names are there.
    ASSERT_TRUE(shared.StartSharingFileNames());
    for (TScanData* s : {&packed, &shared}) {
        for (uint8_t side = 0; side < 2; ++side) {
            int32_t root = AddRoot(*s, 0, side, side ? L"D:\\R\\" : L"C:\\L\\");
            for (int d = 0; d < 3; ++d) {
                int32_t dir = AddSub(*s, root, L"Dir" + std::to_wstring(d));
                // Two sides with three folders of 12,000 files make 72,000 records, but the number
                // in a name stays below 15,000, so many names come up again. A quarter of the
                // right-hand names are in upper case: they must not share a copy with another
                // spelling, yet can still pair with it.
                for (uint32_t k = 0; k < 12000; ++k) {
                    // Names repeat across folders and sides, in other spellings too.
                    // A name without extension is the start of others.
                    std::wstring name = (k % 5 == 0 ? L"\u00e4_" : L"n_") + std::to_wstring((k * 7 + d * 1000) % 15000) +
                                        (k % 3 == 0 ? L".Dat" : k % 3 == 1 ? L".txt" : L"");
                    if (side && k % 4 == 0) name = UpperCopy(name);
                    ASSERT_EQ(s->AddFile(dir, side, Entry(name, k, k % 7 * kSecond)), 0u);
                }
            }
        }
    }
    shared.StopSharingFileNames();
    // The packed store gathers its savings in the calls below. The sharing store has gathered them
    // while files were added, so clearing its counter here would lose them.
    packed.PackedBytes = 0;
    ASSERT_EQ(packed.PackScannedDirs(), 0u);
    ASSERT_EQ(packed.PackScanned(), 0u);
    ASSERT_EQ(packed.PreparelstNameUpper(), 0u);
    ASSERT_EQ(shared.PackScannedDirs(), 0u);
    ASSERT_EQ(shared.UpdateUpperCopies(), 0u);
    EXPECT_EQ(shared.lstNameF.Used(), packed.lstNameF.Used());
    EXPECT_EQ(shared.PackedBytes, packed.PackedBytes);
    // No room kept for names to come: the memory figure is the packed store's.
    EXPECT_EQ(shared.lstNameF.Capacity(), shared.lstNameF.Used());
    EXPECT_EQ(shared.GetMemoryUsage(), packed.GetMemoryUsage());
    for (TScanData* s : {&packed, &shared}) {
        ASSERT_EQ(s->PrepareSortlstDir(), 0u);
        ASSERT_EQ(s->PrepareSortlstFile(false, kHour, kHour), 0u);
    }
    ASSERT_EQ(shared.lstFile.Count(), packed.lstFile.Count());
    // Names are compared as text and not by NameOffset, which each way of storing may set
    // differently; the sorted records must still agree one by one.
    for (uint32_t i = 0; i < packed.lstFile.Count(); ++i) {
        const TCmpFileItem &a = packed.lstFile[i], &b = shared.lstFile[i];
        ASSERT_EQ(shared.GetFileName(i), packed.GetFileName(i)) << i;
        ASSERT_EQ(std::wstring(shared.FileNameUpper(i), b.NameLength / 2),
                  std::wstring(packed.FileNameUpper(i), a.NameLength / 2))
            << i;
        ASSERT_EQ(std::wstring(shared.FileNameUpper(i), b.NameLength / 2), UpperCopy(shared.GetFileName(i))) << i;
        ASSERT_EQ(b.Side, a.Side) << i;
        ASSERT_EQ(b.DirIndex, a.DirIndex) << i;
        ASSERT_EQ(b.Size, a.Size) << i;
        ASSERT_EQ(b.Flags, a.Flags) << i;
        ASSERT_EQ(b.Age, a.Age) << i;
        ASSERT_EQ(b.ExtOffset, a.ExtOffset) << i;
    }
    // A pool that holds names already is not shared into.
    EXPECT_FALSE(packed.StartSharingFileNames());
}

TEST(CmpListPack, FewerThanTwoRecordsChangeNothing) {
    TScanData empty;
    PackAndPair(empty);
    TScanData s;
    AddRoot(s, 0, 0, L"C:\\Left\\");
    ASSERT_EQ(s.AddFile(0, 0, Entry(L"only.txt")), 0u);
    s.PackedBytes = 0;
    ASSERT_EQ(s.PackScannedDirs(), 0u);
    ASSERT_EQ(s.PackScanned(), 0u);
    EXPECT_EQ(s.PackedBytes, 0);
    // Nothing was trimmed: with two or more records a pack cuts the pool down to its used bytes.
    EXPECT_EQ(s.lstNameF.Capacity(), TNamePool::kStep);
    EXPECT_EQ(s.lstNameD.Capacity(), TNamePool::kStep);
    EXPECT_EQ(s.GetFileName(0), L"only.txt");
}

// ---------------------------------------------------------------- upper-case copies and clearing

TEST(CmpListUpper, CopiesShareOffsetsWithThePools) {
    TScanData s;
    AddRoot(s, 0, 0, L"C:\\Left\\");
    AddSub(s, 0, L"Docs\\Straße");
    ASSERT_EQ(s.AddFile(0, 0, Entry(L"readme.txt")), 0u);
    ASSERT_EQ(s.AddFile(0, 0, Entry(L"\u00e4rger.\u00f6l")), 0u);
    ASSERT_EQ(s.PreparelstNameUpper(), 0u);
    // A record's one offset serves both the pool and its copy, so each upper-case name must begin
    // where the original does and take the same space.
    EXPECT_EQ(s.lstNameFUpper.Size(), s.lstNameF.Used());
    EXPECT_EQ(std::wstring(s.FileNameUpper(0)), L"README.TXT");
    EXPECT_EQ(std::wstring(s.FileNameUpper(1)), L"\u00c4RGER.\u00d6L");
    EXPECT_EQ(std::wstring(s.DirNameUpper(0)), L"C:\\LEFT\\");
    // For ß the length alone is checked: turning it into SS would lengthen the name and shift
    // those that follow.
    EXPECT_EQ(std::wstring(s.DirNameUpper(1)).size(), std::wstring(L"Docs\\Straße").size());
    EXPECT_EQ(s.GetFileName(0), L"readme.txt");  // the pool itself keeps its case
}

// A copy that cannot be made fails the build with a code instead of leaving the pairing to read a
// copy that does not cover the pool.
TEST(CmpListUpper, FailedCopyFailsWithACode) {
    TScanData s;
    int32_t l = AddRoot(s, 0, 0, L"C:\\L\\");
    int32_t r = AddRoot(s, 0, 1, L"C:\\R\\");
    // The pool grows past 1,500,000 bytes, above the limit set below, so a copy of it cannot be
    // allocated. The sides differ in case, which makes each pair depend on those copies.
    for (uint32_t i = 0; s.lstNameF.Used() < 1500000; ++i) {
        ASSERT_EQ(s.AddFile(l, 0, Entry(L"a_long_file_name_number_" + std::to_wstring(i))), 0u);
        ASSERT_EQ(s.AddFile(r, 1, Entry(L"A_LONG_FILE_NAME_NUMBER_" + std::to_wstring(i))), 0u);
    }
    ASSERT_EQ(s.PrepareSortlstDir(), 0u);
    {
        TLimitGuard limit(1200000);
        EXPECT_EQ(s.PreparelstNameUpper(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        // The pairing call tries to make the missing copies itself and passes the failure on. It
        // does so before any record is paired, which is why the flags below are still 0.
        EXPECT_EQ(s.PrepareSortlstFile(false, kHour, kHour), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    }
    for (const TCmpFileItem& f : s.lstFile) EXPECT_EQ(f.Flags, 0);
    // With memory back, the same call makes the copies and pairs; no separate PreparelstNameUpper
    // is needed.
    ASSERT_EQ(s.PrepareSortlstFile(false, kHour, kHour), 0u);
    for (const TCmpFileItem& f : s.lstFile) ASSERT_EQ(f.Flags & cfPaired, cfPaired);
}

// Names added or moved by a pack after the copies were made must not be paired by stale copies.
TEST(CmpListUpper, StaleCopiesAreMadeAgainBeforePairing) {
    TScanData s;
    int32_t l = AddRoot(s, 0, 0, L"C:\\L\\");
    int32_t r = AddRoot(s, 0, 1, L"C:\\R\\");
    for (const auto& [side, name] : {std::pair<uint8_t, const wchar_t*>{0, L"same.txt"}, {1, L"same.txt"}, {0, L"a"}, {1, L"A"}})
        ASSERT_EQ(s.AddFile(side ? r : l, side, Entry(name)), 0u);
    ASSERT_EQ(s.PreparelstNameUpper(), 0u);
    // The copies covered 18 + 18 + 4 + 4 = 44 bytes. With b and B the pool holds 52, and packing
    // leaves 34, since same.txt is shared. A test that the copy is at least as large as the pool
    // would therefore pass although the offsets have moved.
    ASSERT_EQ(s.AddFile(l, 0, Entry(L"b")), 0u);
    ASSERT_EQ(s.AddFile(r, 1, Entry(L"B")), 0u);
    ASSERT_EQ(s.PackScanned(), 0u);  // the pool shrinks below the old copy's size
    ASSERT_EQ(s.PrepareSortlstDir(), 0u);
    ASSERT_EQ(s.PrepareSortlstFile(false, kHour, kHour), 0u);
    for (uint32_t i = 0; i < s.lstFile.Count(); ++i) {
        ASSERT_EQ(s.lstFile[i].Flags & cfPaired, cfPaired) << WideToUtf8(s.GetFileName(i));
        EXPECT_EQ(std::wstring(s.FileNameUpper(i)), UpperCopy(s.GetFileName(i)));
    }
}

TEST(CmpListClear, ClearScanDataResetsListsAndPoolsButNotFigures) {
    TScanData s;
    const uint64_t initial = s.GetMemoryUsage();
    AddRoot(s, 0, 0, L"C:\\Left\\");
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(s.AddFile(0, 0, Entry(L"f" + std::to_wstring(i))), 0u);
    // Reset gives these lists entries directly, so the clearing below has something to drop in
    // lists that adding files does not fill.
    ASSERT_EQ(s.lstShadow.Reset(500), 0u);
    ASSERT_EQ(s.lstReport.Reset(70), 0u);
    ASSERT_EQ(s.lstOperation.Reset(7), 0u);
    ASSERT_EQ(s.PreparelstNameUpper(), 0u);
    s.UpdateMemoryPeak();
    s.LeftStats.FileCount = 9;
    s.FolderCounters[3] = 4;
    s.RememberedName = L"X";
    s.RememberedPath = L"Y";
    s.RememberedPair = 2;
    // A limit of 0 leaves room for no name, which forces an entry into the refusal list. It is put
    // back at once, since the store takes a new file further down.
    s.lstNameF.SetOffsetLimit(0);
    EXPECT_NE(s.AddFile(0, 0, Entry(L"refused")), 0u);
    s.lstNameF.SetOffsetLimit(TNamePool::kOffsetLimit);
    const uint64_t peak = s.MemoryPeak;

    s.ClearScanData();
    for (uint32_t count : {s.lstDir.Count(), s.lstFile.Count(), s.lstShadow.Count(), s.lstNavigator.Count(),
                           s.lstReport.Count(), s.lstOperation.Count(), s.lstPreview.Count()})
        EXPECT_EQ(count, 0u);
    for (uint32_t cap : {s.lstDir.Capacity(), s.lstFile.Capacity(), s.lstShadow.Capacity(), s.lstNavigator.Capacity(),
                         s.lstReport.Capacity(), s.lstOperation.Capacity(), s.lstPreview.Capacity()})
        EXPECT_EQ(cap, 1u);
    EXPECT_EQ(s.lstNameD.Capacity(), TNamePool::kStep);
    EXPECT_EQ(s.lstNameF.Capacity(), TNamePool::kStep);
    EXPECT_EQ(s.lstNameD.Used(), 0u);
    EXPECT_EQ(s.lstNameF.Used(), 0u);
    EXPECT_EQ(s.lstNameDUpper.Size(), 1u);
    EXPECT_EQ(s.lstNameFUpper.Size(), 1u);
    EXPECT_EQ(s.GetMemoryUsage(), initial);
    EXPECT_TRUE(s.RememberedName.empty());
    EXPECT_TRUE(s.RememberedPath.empty());
    EXPECT_EQ(s.RememberedPair, -1);
    EXPECT_EQ(s.RefusedCount, 0u);
    // The peak and the statistics outlive the clearing, so a caller that wants them fresh must
    // reset them itself.
    EXPECT_EQ(s.MemoryPeak, peak);
    EXPECT_EQ(s.LeftStats.FileCount, 9);
    EXPECT_EQ(s.FolderCounters[3], 4);

    // The cleared store takes a new scan.
    AddRoot(s, 0, 0, L"C:\\Again\\");
    ASSERT_EQ(s.AddFile(0, 0, Entry(L"new")), 0u);
    EXPECT_EQ(s.GetFileName(0), L"new");

    ASSERT_EQ(s.lstShadow.Reset(9), 0u);
    ASSERT_EQ(s.lstNavigator.Reset(9), 0u);
    s.ClearView();
    EXPECT_EQ(s.lstShadow.Capacity(), 1u);
    EXPECT_EQ(s.lstNavigator.Capacity(), 1u);
}

TEST(CmpListStats, DirStatsPerSide) {
    TScanData s;
    int32_t l = AddRoot(s, 0, 0, L"C:\\L\\");
    int32_t r = AddRoot(s, 0, 1, L"D:\\R\\");
    AddSub(s, l, L"A");
    AddSub(s, l, L"B");
    AddSub(s, r, L"A");
    // FileCount is set by hand because no file is added here. On the left, records 0, 2 and 3 hold
    // 5 + 2 + 0 = 7 files with B empty; on the right, records 1 and 4 hold 7 + 0.
    s.lstDir[0].FileCount = 5;
    s.lstDir[2].FileCount = 2;
    s.lstDir[1].FileCount = 7;
    auto stats = s.GetDirStats();
    EXPECT_EQ(stats[0].Folders, 3);
    EXPECT_EQ(stats[0].Files, 7);
    EXPECT_EQ(stats[0].EmptyFolders, 1);
    EXPECT_EQ(stats[1].Folders, 2);
    EXPECT_EQ(stats[1].Files, 7);
    EXPECT_EQ(stats[1].EmptyFolders, 1);
}

// ---------------------------------------------------------------- folder pairing

TEST(CmpListPairDirs, RootsPairOneSidedFoldersStaySingleIndexesFollowTheSort) {
    TScanData s;
    // Listed in an order unlike the sorted one, across two folder pairs.
    int32_t l0 = AddRoot(s, 0, 0, L"C:\\Work\\");
    int32_t lz = AddSub(s, l0, L"Zeta");
    int32_t lab = AddSub(s, l0, L"A B");
    int32_t la = AddSub(s, l0, L"A");
    int32_t laa = AddSub(s, la, L"A\\Sub");
    // The two root paths of this pair have no text in common, so their pairing cannot rest on the
    // names.
    int32_t r0 = AddRoot(s, 0, 1, L"\\\\server\\share\\Copy\\");
    int32_t ra = AddSub(s, r0, L"a");
    int32_t rsub = AddSub(s, ra, L"a\\SUB");
    AddSub(s, r0, L"OnlyRight");
    int32_t p1l = AddRoot(s, 1, 0, L"E:\\Other\\");
    AddSub(s, p1l, L"A");
    int32_t p1r = AddRoot(s, 1, 1, L"F:\\Other\\");
    (void)lab;
    for (int32_t d : {l0, lz, la, laa, r0, ra, rsub, p1l}) ASSERT_EQ(s.AddFile(d, s.lstDir[d].Side, Entry(L"f.txt")), 0u);
    ASSERT_EQ(s.AddFile(p1r, 1, Entry(L"g.txt")), 0u);
    PackAndPair(s);

    // Sorted: pair index, then path with the backslash lowest, right side first; roots first.
    std::vector<std::wstring> order;
    for (uint32_t i = 0; i < s.lstDir.Count(); ++i)
        order.push_back(std::to_wstring(s.lstDir[i].PairIndex) + (s.lstDir[i].Side ? L"R " : L"L ") +
                        (s.lstDir[i].Parent < 0 ? L"<root>" : s.GetDirName(i)));
    // A\Sub stands before A B although a space has the lower code: counting the backslash as
    // lowest keeps a folder's subfolders right behind it.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"0R <root>", L"0L <root>", L"0R a", L"0L A", L"0R a\\SUB",
                                                L"0L A\\Sub", L"0L A B", L"0R OnlyRight", L"0L Zeta",
                                                L"1R <root>", L"1L <root>", L"1L A"}));
    struct Expect {
        uint32_t index;
        int32_t pairId;
        uint8_t paired;
    };
    // PairId is the index of the pair's first record, so the right a at 2 and the left A at 3 both
    // carry 2. A single folder carries its own index, as A B does with 6. Paired is what tells the
    // two cases apart, because the right record of a pair also holds its own index.
    for (const Expect& e : {Expect{0, 0, 1}, Expect{1, 0, 1}, Expect{2, 2, 1}, Expect{3, 2, 1}, Expect{4, 4, 1},
                            Expect{5, 4, 1}, Expect{6, 6, 0}, Expect{7, 7, 0}, Expect{8, 8, 0}, Expect{9, 9, 1},
                            Expect{10, 9, 1}, Expect{11, 11, 0}}) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(s.lstDir[e.index].PairId, e.pairId);
        EXPECT_EQ(s.lstDir[e.index].Paired, e.paired);
    }
    // Roots keep their absolute paths, read up to the NUL, with NameLength 1.
    EXPECT_EQ(s.lstDir[0].NameLength, 1);
    EXPECT_EQ(s.GetDirName(0), L"\\\\server\\share\\Copy\\");
    EXPECT_EQ(s.GetDirName(1), L"C:\\Work\\");

    // Parents and the files' folders point at the new indexes.
    EXPECT_EQ(s.lstDir[5].Parent, 3);
    EXPECT_EQ(s.lstDir[4].Parent, 2);
    EXPECT_EQ(s.lstDir[3].Parent, 1);
    EXPECT_EQ(s.lstDir[11].Parent, 10);
    EXPECT_EQ(s.lstDir[0].Parent, -1);
    for (uint32_t i = 0; i < s.lstFile.Count(); ++i) {
        const TCmpFileItem& f = s.lstFile[i];
        EXPECT_EQ(f.DirPairId, s.lstDir[f.DirIndex].PairId);
        EXPECT_EQ(f.Side, s.lstDir[f.DirIndex].Side);
    }
    // Files in paired folders pair; the file of the one-sided folder and those of pair 1 do not.
    EXPECT_EQ(FilesOf(s, 8), (std::vector<std::wstring>{L"f.txt"}));
    // Record 8 is Zeta, which has no right folder, so its file cannot pair even though other right
    // folders hold an f.txt.
    uint32_t zeta = 0;
    for (uint32_t i = 0; i < s.lstFile.Count(); ++i)
        if (s.lstFile[i].DirIndex == 8) zeta = i;
    EXPECT_EQ(s.lstFile[zeta].Flags, 0);
    EXPECT_EQ(s.lstFile[zeta].Age, agUnpaired);
    EXPECT_EQ(s.lstFile[FindFile(s, 1, L"g.txt")].Flags, 0);
    uint32_t paired = 0;
    for (const TCmpFileItem& f : s.lstFile) paired += (f.Flags & cfPaired) ? 1 : 0;
    EXPECT_EQ(paired, 6u);  // roots, A and A\Sub of pair 0
}

TEST(CmpListPairDirs, PathOrderPutsTheBackslashFirst) {
    TScanData s;
    int32_t l = AddRoot(s, 0, 0, L"C:\\L\\");
    // Several of these differ at one point: a space or an exclamation mark after A, and a
    // backslash or 1 as the eighth unit of abcdefg. The two highest code units must come last,
    // where a signed comparison would put them first.
    for (const wchar_t* p : {L"\uFFFF", L"ABCDEFG1", L"a!", L"A B", L"\uFFFE", L"A\\b", L"abcdefg\\x", L"A"})
        AddSub(s, l, p);
    PackAndPair(s);
    std::vector<std::wstring> order;
    for (uint32_t i = 1; i < s.lstDir.Count(); ++i) order.push_back(s.GetDirName(i));
    EXPECT_EQ(order, (std::vector<std::wstring>{L"A", L"A\\b", L"A B", L"a!", L"abcdefg\\x", L"ABCDEFG1", L"\uFFFE",
                                                L"\uFFFF"}));
}

// Same-side case twins stay single; each folder pairs at most once, the exact spelling first.
TEST(CmpListPairDirs, CaseTwinsOnOneSidePairOnceAndPreferTheSameSpelling) {
    TScanData s;
    int32_t l = AddRoot(s, 0, 0, L"C:\\L\\");
    int32_t r = AddRoot(s, 0, 1, L"C:\\R\\");
    AddSub(s, l, L"DOCS");
    AddSub(s, l, L"Docs");
    AddSub(s, r, L"Docs");
    AddSub(s, l, L"Twin");
    AddSub(s, l, L"TWIN");
    PackAndPair(s);
    uint32_t rd = FindDir(s, 1, L"Docs"), ld = FindDir(s, 0, L"Docs"), lD = FindDir(s, 0, L"DOCS");
    // The exact spelling stands directly behind its partner; DOCS, equal when case is ignored,
    // must not come between them.
    EXPECT_EQ(ld, rd + 1);
    EXPECT_EQ(s.lstDir[rd].PairId, static_cast<int32_t>(rd));
    EXPECT_EQ(s.lstDir[ld].PairId, static_cast<int32_t>(rd));
    EXPECT_EQ(s.lstDir[lD].PairId, static_cast<int32_t>(lD));
    EXPECT_EQ(s.lstDir[lD].Paired, 0);
    // Neither twin may take the other as its partner, because a pair needs one folder from each
    // side.
    for (const wchar_t* twin : {L"Twin", L"TWIN"}) {
        uint32_t t = FindDir(s, 0, twin);
        EXPECT_EQ(s.lstDir[t].Paired, 0);
        EXPECT_EQ(s.lstDir[t].PairId, static_cast<int32_t>(t));
    }
}

// ---------------------------------------------------------------- file pairing

TEST(CmpListPairFiles, NamesPairCaseInsensitivelyAcrossSidesOnly) {
    TScanData s;
    int32_t l = AddRoot(s, 0, 0, L"C:\\L\\");
    int32_t r = AddRoot(s, 0, 1, L"C:\\R\\");
    const std::pair<uint8_t, const wchar_t*> files[] = {
        {0, L"README.TXT"}, {1, L"readme.txt"},
        // Two left files that differ only in case, no right file: both single.
        {0, L"Note.md"}, {0, L"NOTE.md"},
        // Left twins and one right file: the exact spelling pairs, the other twin stays single.
        {0, L"Data.csv"}, {0, L"data.csv"}, {1, L"data.csv"},
        // Right twins and two left files of other spellings: two pairs, nobody twice.
        {1, L"X.bin"}, {1, L"x.bin"}, {0, L"x.BIN"}, {0, L"X.BIN"},
        {1, L"only-right"},
    };
    for (const auto& [side, name] : files) ASSERT_EQ(s.AddFile(side ? r : l, side, Entry(name)), 0u);
    PackAndPair(s);

    auto partnerName = [&](uint8_t side, const wchar_t* name) -> std::wstring {
        int32_t p = PartnerOf(s, FindFile(s, side, name));
        return p < 0 ? L"-" : s.GetFileName(static_cast<uint32_t>(p));
    };
    EXPECT_EQ(partnerName(0, L"README.TXT"), L"readme.txt");
    EXPECT_EQ(partnerName(1, L"readme.txt"), L"README.TXT");
    EXPECT_EQ(partnerName(0, L"Note.md"), L"-");
    EXPECT_EQ(partnerName(0, L"NOTE.md"), L"-");
    EXPECT_EQ(partnerName(1, L"data.csv"), L"data.csv");
    EXPECT_EQ(partnerName(0, L"data.csv"), L"data.csv");
    EXPECT_EQ(partnerName(0, L"Data.csv"), L"-");
    EXPECT_EQ(partnerName(1, L"only-right"), L"-");

    // Every paired record stands next to a partner of the other side with the same flags.
    std::map<std::wstring, int> pairedNames;
    for (uint32_t i = 0; i < s.lstFile.Count(); ++i) {
        const TCmpFileItem& f = s.lstFile[i];
        if (!(f.Flags & cfPaired)) {
            EXPECT_EQ(f.Age, agUnpaired);
            continue;
        }
        int32_t p = PartnerOf(s, i);
        ASSERT_GE(p, 0);
        // PartnerOf does not check the end of the list, so the bounds are tested before the record
        // is read.
        ASSERT_LT(static_cast<uint32_t>(p), s.lstFile.Count());
        EXPECT_NE(s.lstFile[p].Side, f.Side);
        EXPECT_EQ(s.lstFile[p].Flags, f.Flags);
        EXPECT_EQ(PartnerOf(s, static_cast<uint32_t>(p)), static_cast<int32_t>(i));
        ++pairedNames[UpperCopy(s.GetFileName(i))];
    }
    // The counts are records, two to a pair. DATA.CSV has 2 because one of its three files stays
    // single, and X.BIN has 4 for its two pairs; which of those spellings pair with each other is
    // not fixed by this test.
    EXPECT_EQ(pairedNames, (std::map<std::wstring, int>{{L"README.TXT", 2}, {L"DATA.CSV", 2}, {L"X.BIN", 4}}));
}

// Tens of thousands of records listed in scrambled order: after packing and pairing every record
// still carries its own name and fields, the order is that of folder pair and upper-case name, and
// exactly the files present on both sides pair, each with its own counterpart.
TEST(CmpListPairFiles, LargeScrambledStoreSortsAndPairsEveryRecord) {
    TScanData s;
    // 40 folders of 600 files give 24,000 ids. Eight of ten values of k are on both sides, so
    // 19,200 pairs are expected.
    const uint32_t folders = 40, perFolder = 600;
    std::vector<int32_t> dirs[2];
    for (uint8_t side = 0; side < 2; ++side) {
        int32_t root = AddRoot(s, 0, side, side ? L"D:\\R\\" : L"C:\\L\\");
        // 37 and 40 have no common factor, so each number from 0 to 39 comes up once, in scrambled
        // order.
        for (uint32_t f = 0; f < folders; ++f) dirs[side].push_back(AddSub(s, root, L"Dir" + std::to_wstring(f * 37 % folders)));
    }
    auto nameOf = [](uint32_t id, uint8_t side) {
        // 7919 and 100,003 have no common factor and ids stay below 100,003, so no two ids get the
        // same number.
        std::wstring n = L"Name_" + std::to_wstring(id * 7919 % 100003) + (id % 3 ? L".txt" : L".Dat");
        return side ? UpperCopy(n) : n;
    };
    // id = folder * perFolder + k; a file with k % 10 == 3 is left only, k % 10 == 7 right only.
    uint32_t expectedPairs = 0;
    for (uint32_t step = 0; step < folders * perFolder; ++step) {
        // 7 and 24,000 have no common factor, so each id is visited once.
        uint32_t id = step * 7 % (folders * perFolder);  // scrambled listing order
        uint32_t f = id / perFolder, k = id % perFolder;
        for (uint8_t side = 0; side < 2; ++side) {
            if ((k % 10 == 3 && side == 1) || (k % 10 == 7 && side == 0)) continue;
            int32_t dir = dirs[side][f];
            // The size carries the id, which identifies a record after sorting. Right files are id
            // % 5 seconds later than left ones.
            ASSERT_EQ(s.AddFile(dir, side, Entry(nameOf(id, side), id, side ? (id % 5) * kSecond : 0)), 0u);
        }
        if (k % 10 != 3 && k % 10 != 7) ++expectedPairs;
    }
    // Remembers each file's folder by name before the sort renumbers the folders. The key is id x
    // 2 + side, so id 5 uses 10 for its left file and 11 for its right one.
    std::map<uint32_t, std::wstring> dirNameOfFile;
    for (uint32_t i = 0; i < s.lstFile.Count(); ++i)
        dirNameOfFile[static_cast<uint32_t>(s.lstFile[i].Size) * 2 + s.lstFile[i].Side] =
            s.GetDirName(static_cast<uint32_t>(s.lstFile[i].DirIndex));
    PackAndPair(s);

    uint32_t pairs = 0;
    for (uint32_t i = 0; i < s.lstFile.Count(); ++i) {
        const TCmpFileItem& f = s.lstFile[i];
        const uint32_t id = static_cast<uint32_t>(f.Size);
        ASSERT_EQ(s.GetFileName(i), nameOf(id, f.Side)) << i;
        ASSERT_EQ(s.GetDirName(static_cast<uint32_t>(f.DirIndex)), dirNameOfFile[id * 2 + f.Side]) << i;
        if (i > 0) {
            const TCmpFileItem& p = s.lstFile[i - 1];
            ASSERT_LE(p.DirPairId, f.DirPairId);
            if (p.DirPairId == f.DirPairId) {
                ASSERT_LE(CompareWideBuf(s.FileNameUpper(i - 1), s.FileNameUpper(i), p.NameLength, f.NameLength), 0);
            }
        }
        const uint32_t k = id % perFolder;
        const bool onBoth = k % 10 != 3 && k % 10 != 7;
        ASSERT_EQ((f.Flags & cfPaired) != 0, onBoth) << i;
        // Looks at the right record alone, which comes first in its pair, so that each pair is
        // counted once and i + 1 is its partner.
        if (f.Side == 1 && onBoth) {
            ++pairs;
            ASSERT_EQ(s.lstFile[i + 1].Size, f.Size);
            ASSERT_EQ(s.lstFile[i + 1].Side, 0);
            // No difference sets both time flags, 1 or 2 seconds the two-second flag alone, and 3
            // or 4 seconds none.
            const uint16_t timeFlags = id % 5 == 0 ? (cfSameTime | cfTime2s) : id % 5 <= 2 ? cfTime2s : 0;
            ASSERT_EQ(f.Flags, cfPaired | cfSameSize | cfSameAttr | timeFlags) << i;
        }
    }
    EXPECT_EQ(pairs, expectedPairs);
}

// The scan puts each folder's files in name order as they come; the pairing then merges a folder
// with its partner instead of sorting all files. The store ends as the sort of all of them leaves
// it, with case twins, names that begin others or share their first units, one-sided and empty
// folders, case twins among folders and two pairs; also when one folder was left out of order.
TEST(CmpListPairFiles, FilesInOrderFolderByFolderPairAsASortOfAllDoes) {
    // Dir0 and DIR0 pair when case is ignored, and the right side has the twins Dir1 and dir1 for
    // one left folder. Empty must stand last in both lists, because the loop below recognises it
    // by position.
    const std::vector<std::wstring> folders[2] = {{L"Dir0", L"Dir1", L"Only left", L"Empty"},
                                                  {L"DIR0", L"Dir1", L"dir1", L"Only right", L"Empty"}};
    const std::vector<std::wstring> names = {
        L"b.txt", L"a.txt", L"A.TXT", L"n_1", L"n_10", L"n_1.txt", L"samefirst8_b", L"samefirst8_a",
        L"\u00e4rger", L"\u00c4rger.txt", L"z", L"Z", L"m.doc", L"c", L"samefirst", L"SAMEFIRST8_A"};
    // leftOut: the folder whose files are not put in order, or -1.
    auto build = [&](TScanData& s, bool inOrder, int leftOut) {
        ASSERT_TRUE(s.StartSharingFileNames());
        uint64_t id = 0;
        int folder = 0;
        for (int32_t pair = 0; pair < 2; ++pair) {
            for (uint8_t side = 0; side < 2; ++side) {
                std::vector<int32_t> dirs = {AddRoot(s, pair, side, side ? L"D:\\R\\" : L"C:\\L\\")};
                for (const std::wstring& f : folders[side]) dirs.push_back(AddSub(s, dirs[0], f));
                for (size_t d = 0; d < dirs.size(); ++d, ++folder) {
                    const uint32_t from = s.lstFile.Count();
                    // dirs starts with the root, so a listed folder has its list position plus one
                    // as index, and the last has index size(): 4 on the left, 5 on the right.
                    const bool empty = folders[side].size() == d;  // "Empty"
                    for (size_t k = 0; k < names.size() && !empty; ++k) {
                        // Each folder takes the names in another order, and leaves some out.
                        const size_t at = (k * 5 + d + side * 3 + pair) % names.size();
                        if ((at + d + side) % 7 == 3) continue;
                        const auto n = ++id;
                        ASSERT_EQ(s.AddFile(dirs[d], side, Entry(names[at], n, (n % 3) * kSecond)), 0u);
                    }
                    // Orders the records from this index to the end of the list, so it has to run
                    // before the next folder adds its own files.
                    if (inOrder && folder != leftOut) s.SortFolderFiles(from);
                }
            }
        }
        s.StopSharingFileNames();
        ASSERT_EQ(s.PackScannedDirs(), 0u);
        ASSERT_EQ(s.UpdateUpperCopies(), 0u);
        ASSERT_EQ(s.PrepareSortlstDir(), 0u);
        ASSERT_EQ(s.PrepareSortlstFile(false, kHour, kHour), 0u);
    };
    TScanData sorted;
    build(sorted, false, -1);
    // Folder 0 is the first left root. Folder 7 is Dir1 on the right of the first pair: the left
    // folders take 0 to 4, then come the right root as 5 and DIR0 as 6. Leaving one of them out of
    // order must still lead to the same store.
    for (int leftOut : {-1, 0, 7}) {
        SCOPED_TRACE(leftOut);
        TScanData merged;
        build(merged, true, leftOut);
        ASSERT_EQ(merged.lstFile.Count(), sorted.lstFile.Count());
        for (uint32_t i = 0; i < sorted.lstFile.Count(); ++i) {
            const TCmpFileItem &a = sorted.lstFile[i], &b = merged.lstFile[i];
            ASSERT_EQ(b.Size, a.Size) << i;  // the same record: sizes are unique
            ASSERT_EQ(merged.GetFileName(i), sorted.GetFileName(i)) << i;
            ASSERT_EQ(b.DirIndex, a.DirIndex) << i;
            ASSERT_EQ(b.DirPairId, a.DirPairId) << i;
            ASSERT_EQ(b.Flags, a.Flags) << i;
            ASSERT_EQ(b.Age, a.Age) << i;
        }
    }
}

TEST(CmpListPairFiles, FlagsAndAgesOfTimeWindows) {
    struct Case {
        const char* what;
        int64_t diff;  // right time minus left time
        int64_t dst, hour;
        uint16_t timeFlags;
        uint8_t leftAge;
    };
    // cfTime2s, cfTimeDst and cfTimeHour each accept 2 seconds either way around 0, dst and hour.
    // 59 min 58 s is 2 s from an hour and passes; 1 h 0 min 3 s is 3 s off and fails. Where hour
    // is set to 3 hours, its flag stays out of the result. With hour 0 its window falls onto the
    // two-second one, and both flags are set.
    const Case cases[] = {
        {"same time", 0, kHour, kHour, cfSameTime | cfTime2s, agSameTime},
        {"2.0 s", 2 * kSecond, kHour, kHour, cfTime2s, agOlder},
        {"2.0000001 s", 2 * kSecond + 1, kHour, kHour, 0, agOlder},
        {"left newer by 1 s", -kSecond, kHour, 2 * kHour, cfTime2s, agNewer},
        {"1 h 0 min 1 s, dst 1 h", kHour + kSecond, kHour, 3 * kHour, cfTimeDst, agOlder},
        {"1 h 0 min 2 s, dst 1 h", kHour + 2 * kSecond, kHour, 3 * kHour, cfTimeDst, agOlder},
        {"1 h 0 min 3 s, dst 1 h", kHour + 3 * kSecond, kHour, 3 * kHour, 0, agOlder},
        {"59 min 58 s, dst 1 h", kHour - 2 * kSecond, kHour, 3 * kHour, cfTimeDst, agOlder},
        {"1 h, hour 1 h, dst 1 h", kHour, kHour, kHour, cfTimeDst | cfTimeHour, agOlder},
        {"1 h, hour 1 h, dst 0", -kHour, 0, kHour, cfTimeHour, agNewer},
        {"2 h, hour 2 h, dst 1 h", 2 * kHour - kSecond, kHour, 2 * kHour, cfTimeHour, agOlder},
        {"1 s, hour 0", kSecond, kHour, 0, cfTime2s | cfTimeHour, agOlder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScanData s;
        int32_t l = AddRoot(s, 0, 0, L"C:\\L\\");
        int32_t r = AddRoot(s, 0, 1, L"C:\\R\\");
        const int64_t start = 5 * kHour;
        ASSERT_EQ(s.AddFile(l, 0, Entry(L"t.dat", 10, start)), 0u);
        ASSERT_EQ(s.AddFile(r, 1, Entry(L"T.DAT", 10, start + c.diff)), 0u);
        PackAndPair(s, c.dst, c.hour);
        uint32_t lf = FindFile(s, 0, L"t.dat"), rf = FindFile(s, 1, L"T.DAT");
        EXPECT_EQ(s.lstFile[lf].Flags, cfPaired | cfSameSize | cfSameAttr | c.timeFlags);
        EXPECT_EQ(s.lstFile[rf].Flags, s.lstFile[lf].Flags);
        EXPECT_EQ(s.lstFile[lf].Age, c.leftAge);
        // The ages of a pair mirror each other: if the left file is newer the right one is older,
        // and equal times give agSameTime to both.
        uint8_t rightAge = c.leftAge == agSameTime ? agSameTime : (c.leftAge == agNewer ? agOlder : agNewer);
        EXPECT_EQ(s.lstFile[rf].Age, rightAge);
    }
}

TEST(CmpListPairFiles, SizeAndAttributeFlags) {
    TScanData s;
    int32_t l = AddRoot(s, 0, 0, L"C:\\L\\");
    int32_t r = AddRoot(s, 0, 1, L"C:\\R\\");
    // Both sizes have zero in their low 32 bits, so comparing just that half would call them
    // equal.
    ASSERT_EQ(s.AddFile(l, 0, Entry(L"size", 1ull << 32)), 0u);
    ASSERT_EQ(s.AddFile(r, 1, Entry(L"size", 0)), 0u);
    ASSERT_EQ(s.AddFile(l, 0, Entry(L"attr", 5, 0, FILE_ATTRIBUTE_READONLY)), 0u);
    ASSERT_EQ(s.AddFile(r, 1, Entry(L"attr", 5, 0, FILE_ATTRIBUTE_ARCHIVE)), 0u);
    PackAndPair(s);
    EXPECT_EQ(s.lstFile[FindFile(s, 0, L"size")].Flags, cfPaired | cfSameAttr | cfSameTime | cfTime2s);
    EXPECT_EQ(s.lstFile[FindFile(s, 0, L"attr")].Flags, cfPaired | cfSameSize | cfSameTime | cfTime2s);
}

// Files of the same folder pair sort by upper-case name (shorter first), right side first.
TEST(CmpListPairFiles, SortOrderWithinAFolderPair) {
    TScanData s;
    int32_t l = AddRoot(s, 0, 0, L"C:\\L\\");
    int32_t r = AddRoot(s, 0, 1, L"C:\\R\\");
    // abcdefgh10 must come before abcdefgh2, because code units are compared and not numbers.
    // ABCDEFGH, the start of both when case is ignored, precedes them.
    for (const wchar_t* n : {L"b", L"abcdefgh2", L"ABCDEFGH", L"abcdefgh10", L"a"}) ASSERT_EQ(s.AddFile(l, 0, Entry(n)), 0u);
    for (const wchar_t* n : {L"B", L"abcdefgh10"}) ASSERT_EQ(s.AddFile(r, 1, Entry(n)), 0u);
    PackAndPair(s);
    std::vector<std::wstring> order;
    for (uint32_t i = 0; i < s.lstFile.Count(); ++i)
        order.push_back((s.lstFile[i].Side ? L"R " : L"L ") + s.GetFileName(i));
    EXPECT_EQ(order, (std::vector<std::wstring>{L"L a", L"L ABCDEFGH", L"R abcdefgh10", L"L abcdefgh10",
                                                L"L abcdefgh2", L"R B", L"L b"}));
}

// ---------------------------------------------------------------- equality rule

TEST(CmpListEquality, RulesTable) {
    const uint16_t base = cfPaired;
    struct Case {
        const char* what;
        uint16_t flags;
        uint32_t rules;
        bool timesEqual, equal;
    };
    // Rule bit 0x01 compares sizes, 0x02 times and 0x04 attributes; 0x08, 0x40 and 0x80 let the
    // two-second, dst and hour windows count as equal times. 0x0B is 0x08 + 0x02 + 0x01, so a pair
    // with equal sizes and cfTime2s passes, while 0x03 lacks 0x08 and the same pair fails.
    const Case cases[] = {
        {"default rules ignore attributes", base | cfSameSize | cfSameTime, 0x5B, true, true},
        {"attributes compared", base | cfSameSize | cfSameTime, 0x5F, true, false},
        {"size differs", base | cfSameTime | cfSameAttr, 0x5B, true, false},
        {"2 s allowed", base | cfSameSize | cfTime2s, 0x0B, true, true},
        {"2 s not allowed", base | cfSameSize | cfTime2s, 0x03, false, false},
        {"dst allowed", base | cfSameSize | cfTimeDst, 0x43, true, true},
        {"dst not allowed", base | cfSameSize | cfTimeDst, 0x83, false, false},
        {"hour allowed", base | cfSameSize | cfTimeHour, 0x83, true, true},
        {"times not compared", base | cfSameSize, 0x01, false, true},
        {"nothing compared", base, 0x00, false, true},
        {"display bits do not decide", base | cfSameSize, 0x33, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two answers are separate: under rules 0x01 the times count as unequal, yet the pair
        // is equal because times are not compared.
        EXPECT_EQ(PairTimesEqual(c.flags, c.rules), c.timesEqual);
        EXPECT_EQ(PairIsEqual(c.flags, c.rules), c.equal);
    }
}

}  // namespace
