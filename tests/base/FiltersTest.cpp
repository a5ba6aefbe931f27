/*
 * Checks name masks, folder mask lists, day-number dates and the size, date and attribute
 * conditions of file filters. A mask text is handed to TFileSpecProcessor, which then answers for
 * one name after another; a TFileFilter holds plain settings that TFilterExtProcessor must load
 * before it can judge a file. Fixed tables give the edge cases, and a simple reference matcher
 * confirms the mask rules on random input. The allocation counter replaces the global operator
 * new, so it sees the allocations of the whole test program and is only useful as a difference
 * between two readings.
 */
#include "base/BKM_BaseFunctions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>

// Counts allocations of this program, so a test can show that matching allocates nothing.
static std::atomic<long> GAllocations{0};

// A replaced operator new must return a valid pointer even for size 0, while malloc(0) may return
// null; hence the request for at least one byte. Failure has to be reported by throwing bad_alloc.
void* operator new(size_t n) {
    // Relaxed order is enough, since only the count matters and no other data is published through
    // it.
    GAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from malloc has to go back through free, so both delete forms are replaced along with
// new; the compiler may call the sized one.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

std::string Narrow(const std::wstring& s) { return WideToUtf8(s); }

// def is the answer handed in for masks that decide nothing, and expected is the final result.
// Where the two differ, the row proves that the mask itself decided.
struct TMaskCase {
    std::wstring masks, name;
    bool def, expected;
};

// One match-all part turns the whole list into the default: "*.txt;*" with default false rejects
// even "a.doc". A list without such a part ignores the default, so "report.pdf" is rejected by
// "*.txt; *.doc" although def is true.
const TMaskCase MaskCases[] = {
    // Match-all parts and empty lists answer the default.
    {L"*.*", L"README", true, true},
    {L"*.*", L"README", false, false},
    {L"*.*", L"a.b", false, false},
    {L"*", L"x", false, false},
    {L"**", L"x", true, true},
    {L"*.txt;*", L"a.doc", false, false},
    {L"", L"x", true, true},
    {L"", L"x", false, false},
    {L" ; ;", L"x", true, true},
    // Lists, case and blanks.
    {L"*.txt; *.doc", L"REPORT.DOC", false, true},
    {L"*.txt; *.doc", L"report.pdf", true, false},
    {L" *.log ", L"x.LOG", false, true},
    {L"*\x00e4*", L"X\x00c4Y", false, true},
    {L"report*.txt", L"Report 2024.TXT", false, true},
    // '?' is exactly one character.
    {L"*.tx?", L"a.txt", false, true},
    {L"*.tx?", L"a.tx", false, false},
    {L"a?c", L"abc", false, true},
    {L"a?c", L"ABC", false, true},
    {L"a?c", L"abcd", false, false},
    {L"a??", L"ab", false, false},
    {L"???", L"abc", false, true},
    // Stars: any run, also none; head and tail never overlap.
    {L"a*", L"a", false, true},
    {L"ab*b", L"ab", false, false},
    {L"ab*b", L"abb", false, true},
    {L"a*a", L"a", false, false},
    {L"ab*ba", L"aba", false, false},
    {L"ab*ba", L"abba", false, true},
    {L"*ab*", L"xxabyy", false, true},
    {L"*?A?B*", L"XAYYAZB", false, true},
    {L"*?a?b*", L"xayyazb", false, true},
    {L"*?A?B*", L"AYB", false, false},
    {L"a*b*c", L"aXbYc", false, true},
    {L"a*b*c", L"acb", false, false},
    {L"*a*a*b", L"aaaa", false, false},
    {L"*a*a*b", L"aab", false, true},
    {L"*x*y", L"xyxy", false, true},
    {L"*.", L"a.", false, true},
    {L"*.", L"a", false, false},
    {L".*", L".profile", false, true},
    {L".*", L"a.profile", false, false},
    // Folder patterns as the scan joins them: each preceded by ';'.
    {L";Temp;Cache", L"TEMP", false, true},
    {L";Temp;Cache", L"temp", false, true},
    {L";Temp;Cache", L"cache", false, true},
    {L";Temp;Cache", L"Temp2", false, false},
    {L";Temp;Cache", L"MyTemp", false, false},
    {L"*_old", L"projects_old", false, true},
    {L"*_old", L"_old", false, true},
    {L"*_old", L"old", false, false},
};

TEST(FileSpecProcessor, MaskTable) {
    for (const TMaskCase& c : MaskCases) {
        SCOPED_TRACE(testing::Message() << "'" << Narrow(c.masks) << "' vs '" << Narrow(c.name) << "' default " << c.def);
        TFileSpecProcessor matcher(c.masks);
        EXPECT_EQ(matcher.Matches(c.name, c.def), c.expected);
        // MatchesUpper leaves the upper-casing to its caller, and for such a name both entry
        // points must agree.
        EXPECT_EQ(matcher.MatchesUpper(UpperCopy(c.name), c.def), c.expected);
    }
}

TEST(FileSpecProcessor, SetSpecReplacesAndClearEmpties) {
    TFileSpecProcessor matcher(L"*.txt");
    // The new masks take the place of the old ones and are not added, so "*.txt" no longer matches
    // below.
    matcher.SetSpec(L"*.doc");
    EXPECT_FALSE(matcher.Matches(L"a.txt", false));
    EXPECT_TRUE(matcher.Matches(L"a.doc", false));
    matcher.Clear();
    // A cleared matcher behaves like an empty mask list, and the caller's default decides.
    EXPECT_TRUE(matcher.AnswersDefault());
    EXPECT_TRUE(matcher.Matches(L"a.txt", true));
}

TEST(FileSpecProcessor, NamesLongerThanTheStackBuffer) {
    // At 3004 characters the name still has to be upper-cased and compared in full, as the
    // extension to be matched is at its very end.
    const std::wstring longName = std::wstring(3000, L'x') + L".Txt";
    EXPECT_TRUE(TFileSpecProcessor(L"*.TXT").Matches(longName, false));
    EXPECT_TRUE(TFileSpecProcessor(L"x*x.?xT").Matches(longName, false));
    // No "y" follows, so the search for the middle part must run to the end of the name and stop
    // there.
    EXPECT_FALSE(TFileSpecProcessor(L"x*y*").Matches(longName, false));
}

// The textbook whole-name match, to check the compiled matcher against.
bool ReferenceMatch(const std::wstring& m, const std::wstring& s) {
    // ok[i][j] tells whether the mask from i on matches the name from j on. Both have an extra
    // slot for the empty rest, which starts the table as a match.
    std::vector<std::vector<char>> ok(m.size() + 1, std::vector<char>(s.size() + 1, 0));
    ok[m.size()][s.size()] = 1;
    // Filled from the end, because each cell needs the later ones. A star either stands for
    // nothing (i + 1) or takes one more character (j + 1). For "A*" and "AB", ok[1][2] is set
    // first, then ok[1][1], and the letter A carries that to ok[0][0].
    for (size_t i = m.size(); i-- > 0;)
        for (size_t j = s.size() + 1; j-- > 0;) {
            if (m[i] == L'*')
                ok[i][j] = ok[i + 1][j] || (j < s.size() && ok[i][j + 1]);
            else
                ok[i][j] = j < s.size() && (m[i] == L'?' || m[i] == s[j]) && ok[i + 1][j + 1];
        }
    return ok[0][0];
}

TEST(FileSpecProcessor, AgreesWithTheTextbookMatchOnRandomMasks) {
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    // So few letters make matches and near misses frequent. The masks are in capitals and the
    // names in small letters, which tests case folding as well; the reference compares exactly and
    // therefore gets an upper-cased name.
    const wchar_t maskChars[] = L"AB*?";
    const wchar_t nameChars[] = L"ab";
    for (int i = 0; i < 20000; ++i) {
        std::wstring mask, name;
        for (int k = std::uniform_int_distribution<int>(1, 7)(rng); k > 0; --k) mask += maskChars[rng() % 4];
        for (int k = std::uniform_int_distribution<int>(1, 9)(rng); k > 0; --k) name += nameChars[rng() % 2];
        TFileSpecProcessor matcher(mask);
        // A mask that matches everything returns the default, which is passed as true below.
        bool expected = matcher.AnswersDefault() ? true : ReferenceMatch(mask, UpperCopy(name));
        ASSERT_EQ(matcher.Matches(name, true), expected) << Narrow(mask) << " vs " << Narrow(name);
    }
}

TEST(FileSpecProcessor, MatchingAllocatesNothing) {
    TFileSpecProcessor matcher(L"*.tmp;~*;*a*b?c*;Thumbs.db");
    // Built before the counter is read, so the memory of these strings does not show up in the
    // difference.
    const std::wstring names[] = {L"report.TMP", L"~lock", L"xxAyyBzCw", L"thumbs.db", L"nothing.txt",
                                  std::wstring(400, L'q')};
    long before = GAllocations.load();
    int hits = 0;
    for (int round = 0; round < 100; ++round)
        for (const std::wstring& n : names) hits += matcher.Matches(n, false);
    EXPECT_EQ(GAllocations.load() - before, 0);
    // Four of the six names match in each of 100 rounds; "nothing.txt" and the run of q do not.
    // The total also proves that the loop did real matching.
    EXPECT_EQ(hits, 400);
}

TEST(FolderFilter, NormalizeDropsBlanksAndTrimmedDuplicates) {
    TFolderFilter f;
    // The second " Temp" and the two blank entries disappear, while " Temp" and "temp" both stay.
    // Normalize also reorders: "Cache" was added last but comes second.
    for (const wchar_t* m : {L" Temp", L"", L"temp", L" Temp", L"  ", L"Cache"}) f.AddMask(m);
    f.Normalize();
    EXPECT_EQ(f.Masks(), (std::vector<std::wstring>{L" Temp", L"Cache", L"temp"}));
}

TEST(FolderFilter, MaskAccess) {
    TFolderFilter f;
    f.Name = L"Build";
    f.AddMask(L"obj");
    f.AddMask(L"Bin");
    EXPECT_EQ(f.IndexOfMask(L"BIN"), 1);
    // Case is ignored in the search, but blanks are not.
    EXPECT_EQ(f.IndexOfMask(L"bin "), -1);
    EXPECT_EQ(f.GetMask(0), L"obj");
    EXPECT_EQ(f.GetMask(2), L"");
    EXPECT_EQ(f.GetMask(-1), L"");
    // An index outside the list is ignored here, just as GetMask answers it with an empty text.
    f.DeleteMask(5);
    EXPECT_EQ(f.MaskCount(), 2);
    TFolderFilter copy;
    // An entry already in the target shows that Assign replaces the list instead of adding to it.
    copy.AddMask(L"old");
    copy.Assign(f);
    EXPECT_EQ(copy.Name, L"Build");
    EXPECT_EQ(copy.Masks(), f.Masks());
    f.DeleteMask(0);
    EXPECT_EQ(f.Masks(), std::vector<std::wstring>{L"Bin"});
    f.Clear();
    EXPECT_EQ(f.MaskCount(), 0);
    EXPECT_EQ(f.Name, L"");
}

TEST(DateTimeValues, ConvertBothWays) {
    // The whole part counts days from 1899-12-30 and the fraction is the time of day, so 2.75 is
    // 1900-01-01 18:00. For -1.25 the whole part goes back one day to the 29th, and 0.25 still
    // counts forward to 06:00.
    struct Case { double value; WORD y, mo, d, h, mi; };
    const Case cases[] = {
        {0.0, 1899, 12, 30, 0, 0},
        {45361.5, 2024, 3, 10, 12, 0},
        {2.75, 1900, 1, 1, 18, 0},
        {-1.25, 1899, 12, 29, 6, 0},  // the fraction is the time of the day before the epoch too
        {-109205.0, 1601, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SYSTEMTIME st;
        ASSERT_TRUE(DateTimeToSystemTime(c.value, st));
        EXPECT_EQ(st.wYear, c.y);
        EXPECT_EQ(st.wMonth, c.mo);
        EXPECT_EQ(st.wDay, c.d);
        EXPECT_EQ(st.wHour, c.h);
        EXPECT_EQ(st.wMinute, c.mi);
        // Halves and quarters are exact in binary, so the way back can be compared without a
        // tolerance.
        EXPECT_EQ(SystemTimeToDateTime(st), c.value);
    }
    SYSTEMTIME st;
    // Refused are a value that is no number, the day before 1601-01-01, a date too far ahead and
    // infinity.
    for (double bad : {std::nan(""), -109206.0, 1e12, HUGE_VAL}) EXPECT_FALSE(DateTimeToSystemTime(bad, st)) << bad;
}

TEST(FileFilter, DefaultsAndAssign) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    TFileFilter f;
    EXPECT_EQ(f.Include, L"*.*");
    EXPECT_EQ(f.Exclude, L"");
    EXPECT_FALSE(f.bUseExclude || f.bUseDate || f.bUseSize || f.bUseAttr);
    EXPECT_EQ(f.DateTimeA, f.DateTimeB);
    // A new filter starts with the current local time. The values are in days, so 5.0 / 86400
    // allows five seconds between the two readings of the clock.
    EXPECT_NEAR(f.DateTimeA, SystemTimeToDateTime(now), 5.0 / 86400);
    TFileFilter g;
    g.Name = L"Docs";
    g.Exclude = L"~*";
    g.SizePos = spBetween;
    g.Attr_ExcMask = FILE_ATTRIBUTE_SYSTEM;
    f.Assign(g);
    EXPECT_EQ(f.Name, L"Docs");
    EXPECT_EQ(f.Exclude, L"~*");
    EXPECT_EQ(f.SizePos, spBetween);
    EXPECT_EQ(f.Attr_ExcMask, static_cast<uint32_t>(FILE_ATTRIBUTE_SYSTEM));
}

constexpr uint64_t Day = 864000000000ull;  // FILETIME ticks
constexpr uint64_t GB = 1ull << 30;

// The degree is a power of 1024, so 10 with degree 1 is 10240 bytes and 1 with degree 3 is 1 GB.
// The second bound matters only for the positions that use a range.
TFileFilter SizeFilter(int32_t pos, int32_t a, int32_t degA, int32_t b = 0, int32_t degB = 0) {
    TFileFilter f;
    f.bUseSize = true;
    f.SizePos = pos;
    f.SizeA = a;
    f.SizeDegreeA = degA;
    f.SizeB = b;
    f.SizeDegreeB = degB;
    return f;
}

// A file passes when it has all bits of inc and none of exc; an empty mask demands nothing.
TFileFilter AttrFilter(uint32_t inc, uint32_t exc) {
    TFileFilter f;
    f.bUseAttr = true;
    f.Attr_IncMask = inc;
    f.Attr_ExcMask = exc;
    return f;
}

TFileFilter DateFilter(int32_t pos, double a, double b = 0) {
    TFileFilter f;
    f.bUseDate = true;
    f.DatePos = pos;
    f.DateTimeA = a;
    f.DateTimeB = b;
    return f;
}

TEST(FilterExtProcessor, ConditionTable) {
    // Tests run with TZ=UTC: 2024-03-10 12:00 local is this UTC file time.
    const double noonDate = 45361.5, eveningDate = 45361.75;
    // From 1601 to 1899-12-30 there are 109205 days, so the day number plus that gives the
    // FILETIME day, here 154566. A quarter day on from noon is 18:00, the same as .75 in
    // eveningDate.
    const uint64_t noon = (45361 + 109205) * Day + Day / 2, evening = noon + Day / 4;
    const DWORD hidden = FILE_ATTRIBUTE_HIDDEN, sys = FILE_ATTRIBUTE_SYSTEM, arch = FILE_ATTRIBUTE_ARCHIVE;
    struct Case {
        const char* what;
        TFileFilter filter;
        DWORD attr;
        uint64_t time, size;
        bool expected;
    };
    // Bounds may come in either order: 10 KB and 1 KB still give the range 1024 to 10240. Both
    // ends belong to "between" and also to "outside", so 1024 passes either way and 5000 only the
    // first. Dates follow the same rule, tested one tick off each end. 2047 GB is 2197949513728
    // bytes, which needs 64-bit arithmetic from the start.
    const Case cases[] = {
        {"no condition", TFileFilter(), sys, 0, 5, true},
        {"swapped bounds, below", SizeFilter(spBetween, 10, 1, 1, 1), 0, 0, 1023, false},
        {"swapped bounds, lower", SizeFilter(spBetween, 10, 1, 1, 1), 0, 0, 1024, true},
        {"swapped bounds, upper", SizeFilter(spBetween, 10, 1, 1, 1), 0, 0, 10240, true},
        {"swapped bounds, above", SizeFilter(spBetween, 10, 1, 1, 1), 0, 0, 10241, false},
        {"outside, on lower", SizeFilter(spOutside, 10, 1, 1, 1), 0, 0, 1024, true},
        {"outside, inside", SizeFilter(spOutside, 10, 1, 1, 1), 0, 0, 5000, false},
        {"outside, on upper", SizeFilter(spOutside, 10, 1, 1, 1), 0, 0, 10240, true},
        {"at least 1 GB, one less", SizeFilter(spAtLeast, 1, 3), 0, 0, GB - 1, false},
        {"at least 1 GB, exactly", SizeFilter(spAtLeast, 1, 3), 0, 0, GB, true},
        {"at most 1 GB, exactly", SizeFilter(spAtMost, 1, 3), 0, 0, GB, true},
        {"at most 1 GB, one more", SizeFilter(spAtMost, 1, 3), 0, 0, GB + 1, false},
        {"at least 2047 GB", SizeFilter(spAtLeast, 2047, 3), 0, 0, 2047 * GB, true},
        {"at least 3 MB", SizeFilter(spAtLeast, 3, 2), 0, 0, 3 * 1024 * 1024 - 1, false},
        {"hidden, not system", AttrFilter(hidden, sys), hidden | arch, 0, 0, true},
        {"hidden and system", AttrFilter(hidden, sys), hidden | sys, 0, 0, false},
        {"not hidden", AttrFilter(hidden, sys), arch, 0, 0, false},
        {"all include bits needed", AttrFilter(hidden | arch, 0), hidden, 0, 0, false},
        {"on or before, on", DateFilter(dpOnOrBefore, noonDate), 0, noon, 0, true},
        {"on or before, after", DateFilter(dpOnOrBefore, noonDate), 0, noon + 1, 0, false},
        {"on or after, on", DateFilter(dpOnOrAfter, noonDate), 0, noon, 0, true},
        {"on or after, before", DateFilter(dpOnOrAfter, noonDate), 0, noon - 1, 0, false},
        {"window, before", DateFilter(dpBetween, eveningDate, noonDate), 0, noon - 1, 0, false},
        {"window, start", DateFilter(dpBetween, eveningDate, noonDate), 0, noon, 0, true},
        {"window, end", DateFilter(dpBetween, eveningDate, noonDate), 0, evening, 0, true},
        {"window, after", DateFilter(dpBetween, eveningDate, noonDate), 0, evening + 1, 0, false},
        {"outside window, inside", DateFilter(dpOutside, noonDate, eveningDate), 0, noon + 1, 0, false},
        {"outside window, on end", DateFilter(dpOutside, noonDate, eveningDate), 0, evening, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFilterExtProcessor ext;
        ext.LoadFrom(c.filter);
        EXPECT_EQ(ext.Active(), c.filter.bUseDate || c.filter.bUseSize || c.filter.bUseAttr);
        // Splits the tick count into the two 32-bit halves of a FILETIME; without the casts the
        // braces would reject the narrowing.
        FILETIME ft{static_cast<DWORD>(c.time), static_cast<DWORD>(c.time >> 32)};
        EXPECT_EQ(ext.Matches(c.attr, ft, c.size), c.expected);
    }
}

// Each failing call breaks exactly one condition: the hidden file is large enough, and the file of
// 100 bytes is not hidden but below 1024. Passing one condition must not make up for the other.
TEST(FilterExtProcessor, EveryActiveConditionMustHold) {
    TFileFilter f = SizeFilter(spAtLeast, 1, 1);
    f.bUseAttr = true;
    f.Attr_ExcMask = FILE_ATTRIBUTE_HIDDEN;
    TFilterExtProcessor ext;
    ext.LoadFrom(f);
    FILETIME ft{};
    EXPECT_TRUE(ext.Matches(0, ft, 2048));
    EXPECT_FALSE(ext.Matches(FILE_ATTRIBUTE_HIDDEN, ft, 2048));
    EXPECT_FALSE(ext.Matches(0, ft, 100));
}

}  // namespace
