/*
 * Checks the path, text, list, number, folder, system and conversion helpers, mostly through
 * tables that pair an input with the exact result expected. The text tests compare plain values,
 * while the folder tests work on real folders below a TTempDir. The system tests touch state wider
 * than one test: environment variables belong to the process and the error mode to the thread, so
 * a new test must not count on finding them untouched.
 */
#include "base/BKM_BaseFunctions.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

namespace {

// Up to 248 characters a path comes back unchanged, and from 249 on it gets the long-path prefix.
// Windows sets this lower limit for creating directories, because room for a short file name must
// remain below MAX_PATH.
TEST(LongPathName, Thresholds) {
    const std::wstring at248 = L"C:\\" + std::wstring(245, L'a');
    const std::wstring at249 = at248 + L"b";
    // The server and share part is 15 characters long, so the filler brings the whole path to
    // exactly 249.
    const std::wstring unc249 = L"\\\\server\\share\\" + std::wstring(249 - 15, L'x');
    ASSERT_EQ(at248.size(), 248u);
    ASSERT_EQ(unc249.size(), 249u);
    EXPECT_EQ(LongPathName(at248), at248);
    EXPECT_EQ(LongPathName(at249), L"\\\\?\\" + at249);
    // A UNC path trades its first backslash for the prefix: substr(1) leaves "\server\share\...",
    // which then follows "\\?\UNC".
    EXPECT_EQ(LongPathName(unc249), L"\\\\?\\UNC" + unc249.substr(1));
    EXPECT_EQ(LongPathName(L"\\\\server\\share\\a"), L"\\\\server\\share\\a");
    EXPECT_EQ(LongPathName(L""), L"");
}

TEST(PathTexts, Table) {
    // Holds one input with the result of four helpers. The row with outer blanks shows the
    // difference between them: only lastDir trims the blanks and finds "Sub", while the other
    // three take the final blank as the end of the text and so see no delimiter there. A leading
    // dot, as in ".profile", does not start an extension.
    struct Case { std::wstring in, append, strip, lastDir, stripExt; };
    const Case cases[] = {
        {L"", L"\\", L"", L"", L""},
        {L"C:\\", L"C:\\", L"C:", L"C:", L"C:\\"},
        {L"C:\\Data", L"C:\\Data\\", L"C:\\Data", L"Data", L"C:\\Data"},
        {L"  C:\\Data\\Sub\\  ", L"  C:\\Data\\Sub\\  \\", L"  C:\\Data\\Sub\\  ", L"Sub", L"  C:\\Data\\Sub\\  "},
        {L".profile", L".profile\\", L".profile", L".profile", L".profile"},
        {L"a.b.c", L"a.b.c\\", L"a.b.c", L"a.b.c", L"a.b"},
        {L"name", L"name\\", L"name", L"name", L"name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input '" << WideToUtf8(c.in) << "'");
        EXPECT_EQ(AppendPathDelim(c.in), c.append);
        EXPECT_EQ(StripPathDelim(c.in), c.strip);
        EXPECT_EQ(ExtractLastDirName(c.in), c.lastDir);
        EXPECT_EQ(StripFileExt(c.in), c.stripExt);
    }
    EXPECT_EQ(ExtractLastDirName(L"   "), L"");
}

// Only a dot after the last backslash counts, so the one in "dir.d" is passed over and the text
// goes to the end of the name.
TEST(PathTexts, InsertBeforeExtUsesTheLastDotOfTheName) {
    EXPECT_EQ(InsertBeforeExt(L"report.txt", L" [1-new]"), L"report [1-new].txt");
    EXPECT_EQ(InsertBeforeExt(L"a.b.c", L"_x"), L"a.b_x.c");
    EXPECT_EQ(InsertBeforeExt(L"C:\\dir.d\\file", L"_x"), L"C:\\dir.d\\file_x");
    EXPECT_EQ(InsertBeforeExt(L"noext", L"_x"), L"noext_x");
}

TEST(TextHelpers, Table) {
    // Counts two bytes for each UTF-16 unit and leaves out the terminator.
    EXPECT_EQ(WideStrByteLen(L"abc"), 6u);
    EXPECT_EQ(WideStrByteLen(L""), 0u);
    EXPECT_EQ(UpperCopy(L"abc\x00e4\x0434"), L"ABC\x00c4\x0414");
    // Control characters such as 0x01 are trimmed like blanks, but only at the ends; the blank
    // inside stays.
    EXPECT_EQ(TrimAnsiText(std::string("\t\x01 ab c \r\n")), "ab c");
    EXPECT_EQ(RemoveLineBreaks(L"a\r\nb\nc\r"), L"abc");
    // Positions count from 1, so 0 is free to mean "not found". Matches may overlap: "aa" sits in
    // "aaa" at 1 and 2, and the later one wins.
    EXPECT_EQ(LastPos(L"aa", L"aaa"), 2u);
    EXPECT_EQ(LastPos(L"x", L"abc"), 0u);
    EXPECT_EQ(LastPos(L"bc", L"abcbc"), 4u);
    EXPECT_EQ(QuoteIfNeeded(L"a,b", L""), L"\"a,b\"");
    // Only the separator passed in makes quotes necessary; a semicolon is ordinary text in a comma
    // list.
    EXPECT_EQ(QuoteIfNeeded(L"a;b", L","), L"a;b");
    EXPECT_EQ(QuoteIfNeeded(L"a;b", L";"), L"\"a;b\"");
    // Quotes already inside the text are kept as they are and not doubled.
    EXPECT_EQ(QuoteIfNeeded(L"say \"x\", y", L","), L"\"say \"x\", y\"");
    EXPECT_EQ(ReplaceBadFileChars(L"a\\b/c:d*e?f\"g<h>i|j", L'-'), L"a-b-c-d-e-f-g-h-i-j");
}

TEST(TextHelpers, TrimByteRun) {
    const char text[] = "  \t key = value \r\n";
    const char* p = text;
    // Moves p past the leading blanks and returns the length left, without writing to the buffer.
    // Here p advances by 4 and n becomes 11; the -1 keeps the terminator out of the run.
    size_t n = TrimByteRun(p, sizeof text - 1);
    EXPECT_EQ(std::string(p, n), "key = value");
    const char blanks[] = "   ";
    p = blanks;
    EXPECT_EQ(TrimByteRun(p, 3), 0u);
}

TEST(TextHelpers, FileNameStampHasNoBadCharacters) {
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 3;
    st.wDay = 7;
    st.wHour = 14;
    st.wMinute = 5;
    st.wSecond = 9;
    std::wstring s = FileNameTextOf(st);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The time behind it is checked just for characters that a file name cannot hold.
    EXPECT_EQ(s.rfind(L"March 7, 2026 at ", 0), 0u) << WideToUtf8(s);
    EXPECT_EQ(s.find_first_of(L"\\/:*?\"<>|"), std::wstring::npos) << WideToUtf8(s);
    EXPECT_EQ(NowFileNameText().find(L':'), std::wstring::npos);
}

TEST(NormalizeStrList, Table) {
    // The first of several equal entries survives with its own spelling. Entries are equal when
    // they match without regard to case, outer blanks and one trailing ch, so " *.TXT " falls to
    // "*.txt;". With nullopt no trailing character is ignored, and max caps the length of the
    // result, 0 giving an empty list.
    struct Case {
        std::vector<std::wstring> in;
        std::optional<wchar_t> ch;
        int max;
        std::vector<std::wstring> out;
    };
    const Case cases[] = {
        {{L"C:\\Data\\", L"c:\\data", L"D:\\"}, L'\\', 30, {L"C:\\Data\\", L"D:\\"}},
        {{L"*.txt;", L" *.TXT ", L"*.doc"}, L';', 30, {L"*.txt;", L"*.doc"}},
        {{L"a", L"b", L"c"}, L'\\', 0, {}},
        {{L"a", L"b", L"A", L"c"}, std::nullopt, 2, {L"a", L"b"}},
        // Without a character to ignore, a trailing letter is part of the key.
        {{L"Name\x0401", L"Name"}, std::nullopt, 30, {L"Name\x0401", L"Name"}},
        {{L"C:\\x\\", L"C:\\x"}, std::nullopt, 30, {L"C:\\x\\", L"C:\\x"}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> list = c.in;
        NormalizeStrList(list, c.ch, c.max);
        EXPECT_EQ(list, c.out);
    }
}

TEST(CompareBuffers, PathOrderPutsBackslashFirst) {
    auto cmp = [](const std::wstring& a, const std::wstring& b, bool path) {
        // Both compare functions take lengths in bytes, hence two for each character.
        uint32_t la = static_cast<uint32_t>(a.size() * 2), lb = static_cast<uint32_t>(b.size() * 2);
        return path ? ComparePathBuf(a.data(), b.data(), la, lb) : CompareWideBuf(a.data(), b.data(), la, lb);
    };
    // In plain order the backslash (0x5C) comes after the blank (0x20) and the hyphen (0x2D), so
    // "A\B" follows "A B". Path order puts it before them, which keeps the contents of folder "A"
    // ahead of a sibling named "A B".
    struct Case { std::wstring a, b; int wide, path; };
    const Case cases[] = {
        {L"A\\B", L"A B", 1, -1},
        {L"A\\B", L"A-B", 1, -1},
        {L"AB", L"ABC", -1, -1},
        {L"ABC", L"AB", 1, 1},
        {L"ABC", L"ABC", 0, 0},
        {L"", L"", 0, 0},
        {L"\xFFFF", L"A", 1, 1},  // units compare unsigned
        {L"A", L"\\", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.a) + " vs " + WideToUtf8(c.b));
        EXPECT_EQ(cmp(c.a, c.b, false), c.wide);
        EXPECT_EQ(cmp(c.a, c.b, true), c.path);
        // Swapping the sides must flip the sign, since a sort relies on both directions agreeing.
        EXPECT_EQ(cmp(c.b, c.a, false), -c.wide);
        EXPECT_EQ(cmp(c.b, c.a, true), -c.path);
    }
}

TEST(Numbers, Table) {
    EXPECT_EQ(FormatThousands(0), L"0");
    EXPECT_EQ(FormatThousands(999), L"999");
    EXPECT_EQ(FormatThousands(1000), L"1,000");
    EXPECT_EQ(FormatThousands(0xFFFFFFFFu), L"4,294,967,295");
    EXPECT_EQ(FormatThousands(1234567, L"."), L"1.234.567");

    // The halves form high * 2^32 + low and count only when value is 0. A blank instead of a comma
    // splits off the last nine digits, and these are padded with zeros: 1000000005 gives "1" and
    // "000,000,005".
    struct Big { uint32_t high, low; int64_t value; std::wstring out; };
    const Big big[] = {
        {0, 0, 0, L"0"},
        {0, 0, 999999999, L"999,999,999"},
        {0, 0, 1000000000, L"1 000,000,000"},
        {0, 0, 1000000005, L"1 000,000,005"},
        {0, 0, 12345678901234, L"12,345 678,901,234"},
        {1, 0, 0, L"4 294,967,296"},
        {0, 0xFFFFFFFFu, 0, L"4 294,967,295"},
        {0, 1234, 0, L"1,234"},
        {7, 7, 5, L"5"},  // a value wins over the halves
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, L"18,446,744,073 709,551,615"},
    };
    for (const Big& b : big) EXPECT_EQ(FormatBigThousands(b.high, b.low, b.value), b.out);
    EXPECT_EQ(FormatInt64Thousands(1000000000), L"1 000,000,000");

    // The sign takes no part in the grouping, so -123 gets no separator after the minus. INT64_MIN
    // has no positive counterpart in 64 bits, so simply negating the value would overflow.
    struct Sep { int64_t v; std::wstring sep, out; };
    const Sep seps[] = {
        {-1234567, L",", L"-1,234,567"},
        {-123, L",", L"-123"},
        {-1000, L".", L"-1.000"},
        {1234, L"", L"1234"},
        {999, L",", L"999"},
        {INT64_MIN, L",", L"-9,223,372,036,854,775,808"},
        {123456, L"\x00a0", L"123\x00a0" L"456"},
    };
    for (const Sep& s : seps) EXPECT_EQ(FormatInt64Sep(s.v, s.sep), s.out);
}

TEST(Folders, ExistenceTests) {
    TTempDir dir(L"exist");
    ASSERT_TRUE(WriteTestFile(dir / L"f.txt", "x"));
    EXPECT_FALSE(FolderExists(L""));
    EXPECT_FALSE(PathExists(L""));
    EXPECT_TRUE(FolderExists(dir.Path()));
    EXPECT_TRUE(FolderExists(StripPathDelim(dir.Path())));
    // FolderExists wants a directory, whereas PathExists accepts files as well.
    EXPECT_FALSE(FolderExists(dir / L"f.txt"));
    EXPECT_TRUE(PathExists(dir / L"f.txt"));
    EXPECT_TRUE(PathExists(dir.Path()));
    EXPECT_FALSE(PathExists(dir / L"missing"));
}

TEST(Folders, ForceFoldersOnExistingAndNewChains) {
    TTempDir dir(L"force");
    // Starts at a value that is not a success code, so the check below proves that ForceFolders
    // writes 0 even when the folder is already there.
    DWORD code = 99;
    EXPECT_TRUE(ForceFolders(dir.Path(), code));
    EXPECT_EQ(code, 0u);

    std::wstring deep = dir / L"a\\b\\c";
    EXPECT_TRUE(ForceFolders(deep, code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(FolderExists(deep));

    // A chain past the usual path limit goes through the long-path rule.
    std::wstring longChain = dir.Path();
    while (longChain.size() < 300) longChain += std::wstring(40, L'L') + L"\\";
    EXPECT_TRUE(ForceFolders(longChain, code)) << code;
    EXPECT_TRUE(FolderExists(longChain));

    // A file in the way: the deeper level cannot be made and its code is returned.
    ASSERT_TRUE(WriteTestFile(dir / L"file", "x"));
    EXPECT_FALSE(ForceFolders(dir / L"file\\sub", code));
    EXPECT_NE(code, 0u);
}

TEST(Folders, RemoveFolder) {
    TTempDir dir(L"remove");
    DWORD code = 0;
    // An empty path fails with code 0, so a caller must go by the result and not by the code.
    EXPECT_FALSE(RemoveFolder(L"", code));
    EXPECT_EQ(code, 0u);

    std::wstring empty = dir / L"empty";
    ASSERT_TRUE(CreateDirectoryW(empty.c_str(), nullptr));
    // The read-only attribute can make Windows refuse to remove a folder, so RemoveFolder has to
    // cope with it.
    SetFileAttributesW(empty.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(RemoveFolder(empty, code)) << code;
    EXPECT_FALSE(FolderExists(empty));

    // A folder that cannot go keeps its attributes.
    std::wstring full = dir / L"full";
    ASSERT_TRUE(WriteTestFile(full + L"\\x.txt", "x"));
    SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_HIDDEN);
    // Read back rather than assumed, because Windows adds the directory bit to the value that was
    // set.
    DWORD before = GetFileAttributesW(full.c_str());
    ASSERT_TRUE(before & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(RemoveFolder(full, code));
    // The code must be that of the failed removal, even though the attributes have to be intact
    // afterwards.
    EXPECT_EQ(code, static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_EQ(GetFileAttributesW(full.c_str()), before);
}

TEST(Folders, ErrorModeIsRestoredPerThread) {
    // A mode other than 0 is needed here: a helper that simply reset the mode to 0 would otherwise
    // go unnoticed.
    SetThreadErrorMode(SEM_NOOPENFILEERRORBOX, nullptr);
    FolderExists(L"C:\\");
    PathExists(L"C:\\nothing-here");
    EXPECT_EQ(GetThreadErrorMode(), static_cast<DWORD>(SEM_NOOPENFILEERRORBOX));
    SetThreadErrorMode(0, nullptr);
}

TEST(System, TextsAndFigures) {
    EXPECT_FALSE(SysErrorText(ERROR_FILE_NOT_FOUND).empty());
    EXPECT_EQ(SysErrorText(ERROR_FILE_NOT_FOUND).find_first_of(L"\r\n"), std::wstring::npos);
    // A code without a system message gives an empty text, so callers need their own wording for
    // it.
    EXPECT_EQ(SysErrorText(0x7FFFFFF0), L"");

    SetEnvironmentVariableW(L"ZANT_TEST_VAR", L"C:\\value");
    EXPECT_EQ(ExpandEnvText(L"%ZANT_TEST_VAR%\\sub"), L"C:\\value\\sub");
    // Far longer than MAX_PATH, so a fixed buffer of that size would cut the value.
    std::wstring longValue(3000, L'v');
    SetEnvironmentVariableW(L"ZANT_TEST_LONG", longValue.c_str());
    EXPECT_EQ(ExpandEnvText(L"%ZANT_TEST_LONG%"), longValue);

    EXPECT_FALSE(GetSpecialFolderPath(CSIDL_LOCAL_APPDATA).empty());

    uint32_t cur = 0, peak = 0;
    EXPECT_TRUE(GetWorkingSetKB(cur, peak));
    EXPECT_GT(cur, 0u);
    EXPECT_GE(peak, cur);
}

TEST(System, LocalToUtcFileTime) {
    // Tests run with TZ=UTC, so local and UTC agree.
    SYSTEMTIME st{};
    st.wYear = 2020;
    st.wMonth = 1;
    st.wDay = 1;
    FILETIME ft = LocalToUtcFileTime(st);
    ULARGE_INTEGER u{};
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    // FILETIME counts 100 ns ticks from 1601-01-01: 153036 days * 864000000000 ticks a day.
    EXPECT_EQ(u.QuadPart, 132223104000000000ull);
    SYSTEMTIME bad{};
    bad.wYear = 2020;
    bad.wMonth = 13;
    bad.wDay = 1;
    FILETIME zero = LocalToUtcFileTime(bad);
    // A date that cannot be converted, here month 13, gives an all-zero file time; the OR checks
    // both halves at once.
    EXPECT_EQ(zero.dwLowDateTime | zero.dwHighDateTime, 0u);
}

TEST(Conversions, RoundTrip) {
    // Covers UTF-8 lengths of one to four bytes; the last character is a surrogate pair, which
    // must become a single four-byte sequence.
    std::wstring w = L"a\x00e4\x20ac\xD83D\xDE00";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(w)), w);
    EXPECT_EQ(WideToUtf8(L"\x00e4"), "\xC3\xA4");
    EXPECT_EQ(AnsiToWide(std::string("\xE4"), 1252), L"\x00e4");
    // The count decides where the text ends, not the terminator: one of two bytes is read here,
    // and below the cut-off lead byte stays outside.
    EXPECT_EQ(AnsiBufToWide("\xE4\xE4", 1, 1252), L"\x00e4");
    EXPECT_EQ(Utf8BufToWide("\xC3\xA4\xC3", 2), L"\x00e4");
}

}  // namespace
