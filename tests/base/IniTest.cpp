/*
 * Checks an INI reader and writer in both directions. For reading, text goes into a real file in a
 * temporary folder, a TBKMIni loads it, and lookups by section and key are compared with expected
 * values. For writing, sections and values go in through AddSection and the Write calls, and the
 * rendered text or the saved file is compared. The fixture gives each test its own folder, and the
 * tests of failing saves count the files in it. The later tests push line length, memory use and
 * disk errors, the last through the replaceable pointer TBKMIni::WriteFileFn.
 */
#include "base/BKM_unit_Ini.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <utility>
#include <vector>

namespace {

class Ini : public testing::Test {
protected:
    // Each call makes a new file, f0.ini, then f1.ini and so on, so FCount is also the number of
    // files this helper has made in FDir; the test of overlong items compares the folder with it.
    // The check is an EXPECT because the ASSERT macros return without a value and do not compile
    // in a function that returns a string.
    std::wstring Write(const std::string& bytes) {
        std::wstring path = FDir / (L"f" + std::to_wstring(FCount++) + L".ini");
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }
    TTempDir FDir{L"ini"};
    int FCount = 0;
};

// One lookup of a parser case: section, key, expected value ("<none>" when absent).
struct TLookup {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
};

// Every case gets its own file and its own TBKMIni, so no entry of one case can answer for
// another. A lookup takes two steps: FindSection turns the name into an index, and ReadString uses
// the index with the key. An unknown section gives -1, for which ReadString returns the default,
// so a row may name a section that does not exist.
TEST_F(Ini, ParserCases) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<TLookup> lookups;
    };
    // In "junk[S]x=1" the brackets alone make the header: S is opened, x=1 on the same line is
    // lost, and k=v on the next line goes into S. In the UTF-8 row the literals are split before
    // the "e", because a hex escape takes every hex digit that follows and would swallow it. Only
    // the ASCII letters differ in case there; the others are written alike on both sides.
    const Case cases[] = {
        {"keys before the first header are dropped", "a=1\r\n[S]\r\nb=2\r\n", {{L"S", L"a", nullptr}, {L"S", L"b", L"2"}}},
        {"blanks around names and values", "  [ Sec One ]  \r\n\t key  =  some value \t\r\n",
         {{L"sec one", L"KEY", L"some value"}}},
        {"empty values are not stored", "[S]\r\nempty=\r\nblank=   \r\n=nokey\r\n",
         {{L"S", L"empty", nullptr}, {L"S", L"blank", nullptr}, {L"S", L"", nullptr}}},
        {"a second '=' belongs to the value", "[S]\r\nk=a=b\r\n", {{L"S", L"k", L"a=b"}}},
        {"brackets in values", "[S]\r\nk=[x]\r\n", {{L"S", L"k", L"[x]"}}},
        {"text after the header and before its bracket", "junk[S]x=1\r\nk=v\r\n",
         {{L"S", L"k", L"v"}, {L"S", L"x", nullptr}}},
        {"a commented header opens no section", "[A]\r\n//[B]\r\nk=v\r\n", {{L"A", L"k", L"v"}, {L"B", L"k", nullptr}}},
        {"a commented key keeps its slashes", "[A]\r\n//k=v\r\n", {{L"A", L"//k", L"v"}, {L"A", L"k", nullptr}}},
        {"same-named sections merge", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n",
         {{L"A", L"x", L"1"}, {L"A", L"z", L"3"}, {L"B", L"y", L"2"}, {L"B", L"z", nullptr}}},
        {"LF, CR and CR LF line ends", "[A]\nx=1\ry=2\r\n\r\nz=3\n", {{L"A", L"x", L"1"}, {L"A", L"y", L"2"}, {L"A", L"z", L"3"}}},
        {"the last line without a line end", "[A]\r\nlast=kept", {{L"A", L"last", L"kept"}}},
        {"a byte order mark before the first header", "\xEF\xBB\xBF[A]\r\nk=v\r\n", {{L"A", L"k", L"v"}}},
        {"names in any letter case", "[MiXeD]\r\nKeY=v\r\n", {{L"mixed", L"key", L"v"}, {L"MIXED", L"KEY", L"v"}}},
        {"a single section answers only its own name", "[Only]\r\nk=v\r\n", {{L"Other", L"k", nullptr}}},
        {"UTF-8 names match byte for byte", "[Gr\xC3\xBC\xC3\x9F" "e \xC4\x9A]\r\nk=\xC4\x9Av\r\n",
         {{L"gr\x00FC\x00DF" L"e \x011A", L"k", L"\x011Av"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBKMIni ini;
        ASSERT_EQ(ini.LoadFromFile(Write(c.text)), 0u);
        for (const TLookup& l : c.lookups) {
            SCOPED_TRACE(WideToUtf8(std::wstring(l.section) + L"/" + l.key));
            EXPECT_EQ(ini.ReadString(ini.FindSection(l.section), l.key, L"<none>"), l.value ? l.value : L"<none>");
        }
    }
}

TEST_F(Ini, MissingFileGivesEmptyStoreAndItsError) {
    TBKMIni ini;
    // The load hands back the Win32 error code itself, with 0 for success, so callers can tell why
    // the store is empty.
    EXPECT_EQ(ini.LoadFromFile(FDir / L"missing.ini"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ini.FindSection(L"A"), -1);
    EXPECT_EQ(ini.ReadString(-1, L"k", L"def"), L"def");
    // Index 5 lies past the end of the empty store, so the upper bound has to be checked as well
    // as -1.
    EXPECT_EQ(ini.ReadString(5, L"k", L"def"), L"def");
}

// A value counts as a number only if the whole text is one: "12ab" and "0x1G" give the default,
// not 12 or 1. The defaults -1 and 9 are the value of no valid entry in the file, so a default
// that comes back cannot be mistaken for a parsed number.
TEST_F(Ini, NumbersAndTheirDefaults) {
    TBKMIni ini;
    ASSERT_EQ(ini.LoadFromFile(Write("[N]\r\n"
                                     "dec=-42\r\nplus=+7\r\nhex=0x1F\r\nhex2=0XfF\r\ndollar=$10\r\nx=0x\r\n"
                                     "mixed=12ab\r\nhexword=0x1G\r\nmax=2147483647\r\nmin=-2147483648\r\n"
                                     "over=2147483648\r\nhexover=0x80000000\r\ntext=abc\r\n"
                                     "f1=1.5\r\nf2=-2.5e3\r\nf3=1,5\r\nf4=abc\r\nf5=inf\r\n")),
              0u);
    const int s = ini.FindSection(L"N");
    struct IntCase { const wchar_t* key; int32_t expected; };
    // Hex is taken after "0x", "0X" or "$": 0x1F is 1*16+15 = 31, 0XfF is 15*16+15 = 255 and $10
    // is 16, while "0x" without digits is no number. 2147483648 and 0x80000000 are both one more
    // than the largest int32_t and must give the default instead of wrapping to a negative value.
    const IntCase ints[] = {
        {L"dec", -42}, {L"plus", 7}, {L"hex", 31}, {L"hex2", 255}, {L"dollar", 16}, {L"x", -1},
        {L"mixed", -1}, {L"hexword", -1}, {L"max", 2147483647}, {L"min", INT32_MIN}, {L"over", -1},
        {L"hexover", -1}, {L"text", -1}, {L"absent", -1},
    };
    for (const IntCase& c : ints) EXPECT_EQ(ini.ReadInteger(s, c.key, -1), c.expected) << WideToUtf8(c.key);
    EXPECT_EQ(ini.ReadFloat(s, L"f1", 9), 1.5);
    EXPECT_EQ(ini.ReadFloat(s, L"f2", 9), -2500);
    EXPECT_EQ(ini.ReadFloat(s, L"f3", 9), 9);  // "," is never a decimal separator
    EXPECT_EQ(ini.ReadFloat(s, L"f4", 9), 9);
    // The C library's own conversion accepts "inf" as a number, so the reader has to turn it down
    // itself.
    EXPECT_EQ(ini.ReadFloat(s, L"f5", 9), 9);
    EXPECT_EQ(ini.ReadFloat(s, L"absent", 9), 9);
}

TEST_F(Ini, ValuesDecodeAsUtf8OrAnsi) {
    // The two bytes C3 A9 are one letter, U+00E9, in UTF-8 but two separate characters in a
    // single-byte code page, so the two readings of this file differ in length as well.
    const std::wstring path = Write("[S]\r\nk=\xC3\xA9t\xC3\xA9\r\n");
    TBKMIni utf8;
    utf8.LoadFromFile(path);
    EXPECT_EQ(utf8.ReadString(utf8.FindSection(L"S"), L"k", L""), L"\x00E9t\x00E9");
    TBKMIni ansi;
    // Set before the load, so the flag is in force for the load and the lookup alike.
    ansi.Utf8Values = false;
    ansi.LoadFromFile(path);
    // The expected text comes from AnsiToWide on the same bytes, which keeps the test independent
    // of the machine's ANSI code page.
    EXPECT_EQ(ansi.ReadString(ansi.FindSection(L"S"), L"k", L""), AnsiToWide("\xC3\xA9t\xC3\xA9"));
}

// The expected text holds several rules of the writer: a blank line stands between sections but
// not before the first, a section without keys gets no header, and a value written to section -1
// is dropped. An empty value is written as "Empty=", but the reader does not store it, so that one
// entry does not survive the round trip.
TEST_F(Ini, RenderedTextAndRoundTrip) {
    TBKMIni out;
    const int a = out.AddSection("First");
    const int b = out.AddSection("Second");
    out.AddSection("NoKeys");
    out.WriteString(a, L"Name", L"caf\x00E9 = [x]");
    out.WriteInteger(a, L"Neg", -5);
    out.WriteFloat(a, L"Float", 0.1);
    out.WriteString(-1, L"Lost", L"x");
    out.WriteString(b, L"Empty", L"");
    out.WriteFloat(b, L"Big", 1e300);
    // Output is read straight after this call, before anything is saved, so Render alone has to
    // build the text.
    out.Render();
    EXPECT_EQ(out.Output(),
              "[First]\r\nName=caf\xC3\xA9 = [x]\r\nNeg=-5\r\nFloat=0.1\r\n"
              "\r\n[Second]\r\nEmpty=\r\nBig=1e+300\r\n");

    const std::wstring path = FDir / L"round.ini";
    ASSERT_EQ(out.SaveToFile(path), 0u);
    TBKMIni in;
    ASSERT_EQ(in.LoadFromFile(path), 0u);
    const int s = in.FindSection(L"first");
    EXPECT_EQ(in.ReadString(s, L"name", L""), L"caf\x00E9 = [x]");
    EXPECT_EQ(in.ReadInteger(s, L"neg", 0), -5);
    // The comparison is exact, so the text "0.1" must read back as the very same double.
    EXPECT_EQ(in.ReadFloat(s, L"float", 0), 0.1);
    EXPECT_EQ(in.ReadString(in.FindSection(L"Second"), L"Empty", L"def"), L"def");
    EXPECT_EQ(in.ReadFloat(in.FindSection(L"Second"), L"Big", 0), 1e300);
    EXPECT_EQ(in.FindSection(L"NoKeys"), -1);
}

TEST_F(Ini, FloatsUseAPointWhateverTheLocale) {
    // A comma locale in the C runtime must not leak into the file.
    const char* old = setlocale(LC_ALL, nullptr);
    // A copy is needed because setlocale returns a pointer to a buffer of the runtime that the
    // next call may overwrite.
    std::string saved = old ? old : "C";
    ASSERT_NE(setlocale(LC_ALL, "German_Germany.1252"), nullptr);
    char probe[16];
    snprintf(probe, sizeof probe, "%.2f", 2.25);
    EXPECT_STREQ(probe, "2,25");  // the locale is really in force
    TBKMIni out;
    out.WriteFloat(out.AddSection("S"), L"f", 2.25);
    out.Render();
    const std::wstring path = FDir / L"float.ini";
    ASSERT_EQ(out.SaveToFile(path), 0u);
    TBKMIni in;
    in.LoadFromFile(path);
    // Read while the comma locale is still in force, so the reader is tested under it as well as
    // the writer; the value is compared only after the locale has been put back.
    const double read = in.ReadFloat(in.FindSection(L"S"), L"f", 0);
    // The locale belongs to the whole process, and without this step the tests that run later
    // would format numbers with a comma.
    setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(out.Output(), "[S]\r\nf=2.25\r\n");
    EXPECT_EQ(read, 2.25);
}

TEST_F(Ini, LongLinesAcrossChunksAreReadWholeAndOverlongOnesRefused) {
    const std::string longValue(200000, 'v');  // spans several reads, then refused whole
    const std::string fitting(65531, 'w');  // "fit=" and these make a line of exactly 65,535 bytes
    // The header line takes 5 bytes and the semicolons 65,530, so the CR lies at offset 65,535 and
    // its LF at 65,536. A reader that takes 65,536 bytes at a time gets the two halves of that
    // line end in different reads.
    const std::string text = "[A]\r\n" + std::string(65530, ';') + "\r\nfit=" + fitting + "\r\n" +
                             "big=" + longValue + "\r\nafter=1\r\n[" + std::string(70000, 'S') + "]\r\n" +
                             "misfiled=1\r\n[B]\r\nlast=2";
    TBKMIni ini;
    ASSERT_EQ(ini.LoadFromFile(Write(text)), 0u);
    const int a = ini.FindSection(L"A");
    EXPECT_EQ(ini.ReadString(a, L"fit", L""), Utf8ToWide(fitting));
    EXPECT_EQ(ini.ReadString(a, L"big", L"refused"), L"refused");
    EXPECT_EQ(ini.ReadString(a, L"after", L""), L"1");
    EXPECT_EQ(ini.ReadString(a, L"misfiled", L"dropped"), L"dropped");  // its header was refused
    EXPECT_EQ(ini.ReadString(ini.FindSection(L"B"), L"last", L""), L"2");
    // The two are the "big" line and the 70,000-letter header. "misfiled" is dropped along with
    // its header but not counted, and the semicolon line is short enough to pass.
    EXPECT_EQ(ini.RefusedCount(), 2u);
}

// Writes the file in pieces, so the test itself never holds the huge line.
void WriteInPieces(const std::wstring& path, const std::vector<std::pair<std::string, size_t>>& runs) {
    // CREATE_ALWAYS empties a file that exists, which matters because the huge-line test writes
    // every case to the same name.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Each run is a piece and the number of times to write it: a block of 1 MB with a count of 48
    // makes 48 MB out of one small buffer.
    for (const auto& [piece, times] : runs)
        for (size_t i = 0; i < times; ++i) {
            DWORD written = 0;
            // An empty piece, as in the case without a line end, is a write of zero bytes, which
            // succeeds and adds nothing.
            ASSERT_TRUE(WriteFile(h, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr));
        }
    CloseHandle(h);
}

// Memory is judged by the peak working set of the process, read just before and just after the
// load. The peak never falls, so the unsigned difference cannot wrap, and it must stay below 8,192
// KB although the line holds 48 MB.
TEST_F(Ini, AHugeLineIsPassedOverInBoundedMemoryAndTheLinesAfterItAreRead) {
    const std::string block(1 << 20, 'x');
    const size_t blocks = 48;
    struct Case {
        const char* name;
        std::string before, after;
        std::vector<TLookup> lookups;
    };
    // In the header case the refused line must still close section A. If the reader merely skipped
    // it, "misfiled" would be stored in A, and a later lookup there would find a key of another
    // section.
    const Case cases[] = {
        {"a value, then more lines", "[A]\r\nfirst=1\r\nhuge=", "\r\nafter=2\r\n[B]\r\nb=3\r\n",
         {{L"A", L"first", L"1"}, {L"A", L"huge", nullptr}, {L"A", L"after", L"2"}, {L"B", L"b", L"3"}}},
        {"a header: its keys do not fall into the section before", "[A]\r\nfirst=1\r\n[", "]\r\nmisfiled=1\r\n[B]\nb=3",
         {{L"A", L"first", L"1"}, {L"A", L"misfiled", nullptr}, {L"B", L"b", L"3"}}},
        {"a comment, then a key", "[A]\r\n//", "\nafter=2\n", {{L"A", L"after", L"2"}}},
        {"the last line, with no line end", "[A]\r\nfirst=1\r\nhuge=", "", {{L"A", L"first", L"1"}, {L"A", L"huge", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = FDir / L"huge.ini";
        WriteInPieces(path, {{c.before, 1}, {block, blocks}, {c.after, 1}});
        uint32_t currentKB = 0, peakBeforeKB = 0, peakAfterKB = 0;
        ASSERT_TRUE(GetWorkingSetKB(currentKB, peakBeforeKB));
        TBKMIni ini;
        ASSERT_EQ(ini.LoadFromFile(path), 0u);
        ASSERT_TRUE(GetWorkingSetKB(currentKB, peakAfterKB));
        EXPECT_LT(peakAfterKB - peakBeforeKB, 8u * 1024);  // far below the line's 48 MB
        // One huge line per case, and the commented one counts as refused too.
        EXPECT_EQ(ini.RefusedCount(), 1u);
        for (const TLookup& l : c.lookups) {
            SCOPED_TRACE(WideToUtf8(std::wstring(l.section) + L"/" + l.key));
            EXPECT_EQ(ini.ReadString(ini.FindSection(l.section), l.key, L"<none>"), l.value ? l.value : L"<none>");
        }
    }
}

// One item over the limit fails the whole save, even though the section "Kept" holds good entries
// written before and after it. The caller learns which item it was from RefusedItems, and the file
// on disk keeps its old bytes.
TEST_F(Ini, AnOverlongItemFailsTheSaveNamesItsKeyAndLeavesTheOldFile) {
    const std::string old = "[Old]\r\nkey=user data\r\n";
    const std::wstring tooLong(TBKMIni::MaxItemLen + 1, L'v');
    struct Case {
        const char* name;
        std::string section;
        std::wstring key, value;
        TBKMIni::TRefusedItem refused;
    };
    // The second row stays below the limit in characters but not in bytes, since U+00E9 takes two
    // bytes in UTF-8: with a limit of 10 it would be 6 characters and 12 bytes. For a refused
    // section name the Key is empty, and the key "k" written to that section must not add a second
    // item.
    const Case cases[] = {
        {"a value", "General", L"History", tooLong, {L"General", L"History"}},
        {"a value that grows past the limit in UTF-8", "General", L"Path",
         std::wstring(TBKMIni::MaxItemLen / 2 + 1, L'\x00E9'), {L"General", L"Path"}},
        {"a key name", "General", tooLong, L"1", {L"General", tooLong}},
        {"a section name", std::string(TBKMIni::MaxItemLen + 1, 'S'), L"k", L"1",
         {std::wstring(TBKMIni::MaxItemLen + 1, L'S'), L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = Write(old);
        TBKMIni out;
        const int keep = out.AddSection("Kept");
        out.WriteString(keep, L"before", L"1");
        const int s = out.AddSection(c.section);
        out.WriteString(s, c.key, c.value);
        out.WriteString(keep, L"after", L"2");
        EXPECT_EQ(out.SaveToFile(path), static_cast<DWORD>(ERROR_INVALID_DATA));
        ASSERT_EQ(out.RefusedItems().size(), 1u);
        // EXPECT_TRUE on the comparison, with only the first 40 characters in the message, keeps a
        // failure from printing the whole overlong text.
        EXPECT_TRUE(out.RefusedItems()[0].Section == c.refused.Section) << WideToUtf8(out.RefusedItems()[0].Section.substr(0, 40));
        EXPECT_TRUE(out.RefusedItems()[0].Key == c.refused.Key) << WideToUtf8(out.RefusedItems()[0].Key.substr(0, 40));
        std::string now;
        ASSERT_TRUE(ReadTestFile(path, now));
        EXPECT_EQ(now, old);
        // Each pass has added one file through Write, so FCount is exactly the number of files
        // that may be there.
        EXPECT_EQ(FilesIn(FDir.Path()).size(), static_cast<size_t>(FCount));  // no temporary file left
    }
}

// The number of writes that still go through before FailingWrite starts to fail.
int FailAfter = 0;
BOOL WINAPI FailingWrite(HANDLE h, LPCVOID p, DWORD n, LPDWORD written, LPOVERLAPPED o) {
    // With FailAfter at 1, the first call sees 1, lowers it to 0 and writes; the second sees 0 and
    // fails. All calls after that fail too, as the count only goes further down.
    if (FailAfter-- <= 0) {
        // The code must be set before returning FALSE, because the test expects SaveToFile to
        // return this very error.
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return WriteFile(h, p, n, written, o);
}

TEST_F(Ini, SaveThatFailsHalfWayLeavesTheOldFile) {
    const std::string old = "[Old]\r\nkey=user data\r\n";
    const std::wstring path = Write(old);
    TBKMIni out;
    const int s = out.AddSection("New");
    // The lines run from "Key0=0" to "Key19999=19999" and come to 297,780 bytes. The save has to
    // need at least two writes, or the failure set up below would never happen.
    for (int i = 0; i < 20000; ++i) out.WriteInteger(s, L"Key" + std::to_wstring(i), i);  // several pieces

    FailAfter = 1;
    TBKMIni::WriteFileFn = &FailingWrite;
    const DWORD code = out.SaveToFile(path);
    // The pointer is static and so shared by all TBKMIni objects; it goes back before any check
    // can end the test.
    TBKMIni::WriteFileFn = &::WriteFile;
    EXPECT_EQ(code, static_cast<DWORD>(ERROR_DISK_FULL));

    std::string now;
    ASSERT_TRUE(ReadTestFile(path, now));
    EXPECT_EQ(now, old);
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((FDir / L"*").c_str(), &fd);
    int files = 0;
    if (find != INVALID_HANDLE_VALUE) {
        // FindFirstFileW has already delivered the first entry, hence the do loop. The entries "."
        // and ".." are directories and add nothing to the count.
        do files += (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
        while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    EXPECT_EQ(files, 1);  // no temporary file left behind

    // The failed save must leave the object usable: the same content is saved again without being
    // written anew.
    ASSERT_EQ(out.SaveToFile(path), 0u);
    ASSERT_TRUE(ReadTestFile(path, now));
    // Render is not called in this test, so SaveToFile has to build Output by itself.
    EXPECT_EQ(now, out.Output());
}

}  // namespace
