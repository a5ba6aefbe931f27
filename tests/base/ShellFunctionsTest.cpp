/*
 * Checks helper functions that range from pure text work to live calls into Windows. The path
 * shorteners, PIDL conversions, durations and dates are tested mostly by tables of input and
 * expected result. The shell tests build real folders in a temporary directory and run between
 * OleInitialize and OleUninitialize, which their fixture calls. Where the system's own answer
 * would be hard to arrange, a replaceable hook stands in for it, as with the module name and shell
 * execution; these hooks are shared state, so each test puts them back or ends their scope before
 * it finishes.
 */
#include "base/BKM_unit_Functions.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/FolderPicker.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shlobj.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// One pixel per character keeps the expected texts readable.
const TTextWidthFunc CharWidth = [](const std::wstring& s) { return static_cast<int>(s.size()); };

// The messages of Google Test are built as narrow text, so wide paths are turned into UTF-8 for
// them.
std::string Narrow(const std::wstring& s) { return WideToUtf8(s); }

// Folders give way to "..." from the front, one more at each try, until the text fits. If even
// that is too wide the drive goes, then the dots, and the bare file name is the last resort at any
// width.
TEST(ShortenPath, ShrinksFolderByFolderAndKeepsTheFileName) {
    struct Case { std::wstring path; int width; std::wstring expected; };
    // Taking out a folder can make the text longer: at width 13 the 14 characters of the full path
    // first become 16 with "..." in place of "A", then 14, and only "C:\...\f.txt" with 12 fits.
    // The search therefore must not stop when a try turns out wider than the one before.
    const Case cases[] = {
        {L"C:\\A\\B\\C\\f.txt", 100, L"C:\\A\\B\\C\\f.txt"},
        {L"C:\\A\\B\\C\\f.txt", 14, L"C:\\A\\B\\C\\f.txt"},
        // "C:\...\B\C\f.txt" and "C:\...\C\f.txt" are passed on the way.
        {L"C:\\A\\B\\C\\f.txt", 13, L"C:\\...\\f.txt"},
        {L"C:\\Alpha\\Beta\\f.txt", 17, L"C:\\...\\Beta\\f.txt"},
        {L"C:\\Alpha\\Beta\\f.txt", 16, L"C:\\...\\f.txt"},
        {L"C:\\A\\B\\C\\f.txt", 11, L"...\\f.txt"},
        {L"C:\\A\\B\\C\\f.txt", 5, L"f.txt"},
        // The file name stays even when it alone is too wide.
        {L"C:\\A\\B\\C\\f.txt", 2, L"f.txt"},
        {L"C:\\A\\averyveryverylongname.txt", 5, L"averyveryverylongname.txt"},
        {L"\\\\server\\share\\f.txt", 12, L"\\...\\f.txt"},
        {L"noslash.txt", 3, L"noslash.txt"},
        {L"C:", 0, L"C:"},
        {L"ab", 0, L"ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Narrow(c.path) << " in " << c.width);
        EXPECT_EQ(ShortenPath(c.path, CharWidth, c.width), c.expected);
    }
}

// Once enough folders are gone, the room left over goes to the first letters of the last folder
// removed, followed by its own "...". At least one letter must fit, or the folder stays out
// altogether.
TEST(ShortenPath, SmartPutsBackTheStartOfTheLastFolderTakenOut) {
    struct Case { std::wstring path; int width; std::wstring expected; };
    // With width 23, "C:\", "...\", "Common\" and "Data" take 3+4+7+4 = 18, which leaves 5
    // letters: "Progr". With width 15, "C:\...\Data" takes 11, and the 4 left would hold only
    // another "...\" without a letter, so nothing is put back.
    const Case cases[] = {
        // Fits: unchanged, with or without a trailing backslash.
        {L"C:\\Data", 7, L"C:\\Data"},
        {L"C:\\Data\\", 8, L"C:\\Data\\"},
        {L"C:\\", 3, L"C:\\"},
        {L"C:", 0, L"C:"},
        // After the drive.
        {L"C:\\Program Files\\Common\\Data", 23, L"C:\\Progr...\\Common\\Data"},
        {L"C:\\Program Files\\Common\\Data\\", 24, L"C:\\Progr...\\Common\\Data\\"},
        // Deeper folders.
        {L"C:\\AAAA\\Common\\Data", 17, L"C:\\...\\Co...\\Data"},
        {L"C:\\AAAA\\Common\\Data", 15, L"C:\\...\\Data"},
        // No drive: the folder taken out led the path.
        {L"Alpha\\Beta\\Gamma", 15, L"A...\\Beta\\Gamma"},
        // A folder whose name begins with a dot is a folder like any other.
        {L"C:\\.gitignore\\data", 15, L"C:\\.git...\\data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Narrow(c.path) << " in " << c.width);
        EXPECT_EQ(ShortenPathSmart(c.path, CharWidth, c.width), c.expected);
    }
}

// The second path goes into brackets and always gains a trailing backslash, which counts towards
// its width. A side that needs less than half keeps its full text, and the other gets what
// remains.
TEST(ShortenPath, PairGivesTheShortSideItsWidthAndTheOtherTheRest) {
    // 30 - width of "[]" leaves 28, half 14.
    EXPECT_EQ(ShortenPathPair(L"C:\\A", L"D:\\Longer\\Folder\\Names\\Here", CharWidth, 30),
              L"C:\\A[D:\\...\\Fo...\\Names\\Here\\]");
    // "D:\B\" takes 5 of the 28, which leaves 23 for the first path, exactly the width of
    // "C:\...\Fo...\Names\Here".
    EXPECT_EQ(ShortenPathPair(L"C:\\Longer\\Folder\\Names\\Here", L"D:\\B", CharWidth, 30),
              L"C:\\...\\Fo...\\Names\\Here[D:\\B\\]");
    EXPECT_EQ(ShortenPathPair(L"C:\\Short", L"D:\\Short", CharWidth, 100), L"C:\\Short[D:\\Short\\]");
    // Both long: half each.
    EXPECT_EQ(ShortenPathPair(L"C:\\Program Files\\Common", L"D:\\Program Files\\Common", CharWidth, 30),
              L"C:\\P...\\Common[D:\\...\\Common\\]");
}

// A trailing backslash makes no difference to the last parts, while the parent keeps one at its
// end. The drive counts as the last part when it stands alone, but not towards a wanted number of
// parts: "C:\A" has no last two parts and gives an empty text instead of "C:\A".
TEST(PathParts, Table) {
    struct Case { std::wstring path, parent, last, lastTwo; };
    const Case cases[] = {
        {L"C:\\A\\B\\", L"C:\\A\\", L"B", L"A\\B"},
        {L"C:\\A\\B\\C", L"C:\\A\\B\\", L"C", L"B\\C"},
        {L"C:\\", L"C:", L"C:", L""},
        {L"C:\\A", L"C:\\", L"A", L""},
        {L"name", L"name", L"name", L""},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        EXPECT_EQ(ExtractParentFolder(c.path), c.parent);
        EXPECT_EQ(ExtractLastPart(c.path), c.last);
        EXPECT_EQ(ExtractLastParts(c.path, 2), c.lastTwo);
    }
    EXPECT_EQ(ExtractLastParts(L"C:\\A", 3), L"");
    EXPECT_EQ(ExtractLastParts(L"C:\\A\\B\\C\\", 3), L"A\\B\\C");

    struct Ext { std::wstring name, ext; };
    // A dot at the very start belongs to the name, so ".profile" has no extension, but a later dot
    // still separates one: ".a.b" gives "b".
    const Ext exts[] = {{L"a.txt", L"txt"}, {L"a.b.c", L"c"}, {L".profile", L""}, {L"noext", L""},
                        {L"a.", L""}, {L".a.b", L"b"}};
    for (const Ext& e : exts) EXPECT_EQ(ExtractExtNoDot(e.name), e.ext) << Narrow(e.name);
}

// One lower-case letter anywhere, even a non-ASCII one as in the row with U+00E4, leaves the whole
// name as it is. Digits, blanks and underscores do not count as lower case, so "DATA_1" is still
// changed. Only the first letter of the whole name stays a capital, not that of each word.
TEST(PathParts, DisplayCaseLowersOnlyNamesWrittenInCapitals) {
    struct Case { std::wstring in, out; };
    const Case cases[] = {
        {L"DATA", L"Data"},
        {L"PROGRAM FILES", L"Program files"},
        {L"C:\\", L"C:\\"},
        {L"Data", L"Data"},
        {L"DATA_\x00e4", L"DATA_\x00e4"},
        {L"DATA_1", L"Data_1"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayCase(c.in), c.out) << Narrow(c.in);

    // The last part is cut out first and its case adjusted after that, so the capitals of
    // "WINDOWS" play no role. A bare drive has no such part and comes back as its root, with the
    // backslash added if it was missing.
    EXPECT_EQ(FolderDisplayName(L"C:\\WINDOWS\\SYSTEM32"), L"System32");
    EXPECT_EQ(FolderDisplayName(L"C:\\Users\\Me\\"), L"Me");
    EXPECT_EQ(FolderDisplayName(L"C:\\"), L"C:\\");
    EXPECT_EQ(FolderDisplayName(L"C:"), L"C:\\");
}

// ---- PIDLs ----

TPidl MakePidl(const std::vector<std::vector<BYTE>>& items) {
    // Builds an item list by hand, so that the tests know every byte: each item is a 16-bit count
    // followed by its data, and a count of zero ends the list.
    std::vector<BYTE> bytes;
    for (const auto& item : items) {
        // The count includes its own two bytes, so the data {171, 205} gets the count 4 and
        // becomes 4 0 171 205. The low byte comes first.
        uint16_t cb = static_cast<uint16_t>(item.size() + 2);
        bytes.push_back(static_cast<BYTE>(cb));
        bytes.push_back(static_cast<BYTE>(cb >> 8));
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    bytes.push_back(0);
    bytes.push_back(0);
    // The block comes from the allocator of the code under test, and not from a local buffer,
    // because it is handed over to the TPidl that is returned.
    void* block = AllocPidlMem(bytes.size());
    memcpy(block, bytes.data(), bytes.size());
    return TPidl(static_cast<LPITEMIDLIST>(block));
}

TEST(Pidl, TextFormAndItsRoundTrip) {
    TPidl one = MakePidl({{171, 205}});
    // Every byte is written as a decimal number with a blank after it, the last one included; the
    // two zeros at the end are the terminator.
    EXPECT_EQ(PidlToText(one.Get()), "4 0 171 205 0 0 ");
    EXPECT_EQ(PidlToText(nullptr), "");
    EXPECT_EQ(PidlToText(MakePidl({{9, 10, 99, 100, 255}}).Get()), "7 0 9 10 99 100 255 0 0 ");

    TPidl two = MakePidl({{1, 2, 3}, {0, 255}});
    TPidl back = TextToPidl(PidlToText(two.Get()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(SamePidl(back.Get(), two.Get()));
    EXPECT_FALSE(SamePidl(back.Get(), one.Get()));
    // Surrounding white space and numbers beyond a byte (low 8 bits) are accepted.
    TPidl loose = TextToPidl("\r\n 260 0 171 205 0 0 \r\n");
    ASSERT_TRUE(loose);
    EXPECT_TRUE(SamePidl(loose.Get(), one.Get()));
    // A terminator alone is a valid list without items: the result is not null, and its size is
    // the 2 bytes of the terminator.
    TPidl empty = TextToPidl("0 0");
    ASSERT_TRUE(empty);
    EXPECT_EQ(PidlSize(empty.Get()), 2);
}

// Each row must give null, which is not the same as the empty list that "0 0" gives. The counts
// have to be checked against the bytes present: a count of 9 with 6 bytes would lead a walk past
// the end, and a count of 1 would lead it into the middle of the count field.
TEST(Pidl, TextThatIsNoPidlGivesNull) {
    const char* const bad[] = {
        "", "   ",
        "4 0 x 205 0 0",     // not a number
        "4 0 -1 205 0 0",    // not a number either
        "4  0 171 205 0 0",  // an empty number between two blanks
        "9 0 171 205 0 0",   // item runs past the end
        "4 0 171 205",       // no terminator
        "1 0 0 0",           // an item shorter than its own count field
        "0",
    };
    for (const char* text : bad) EXPECT_FALSE(TextToPidl(text)) << "'" << text << "'";
}

TEST(Pidl, ItemOperations) {
    TPidl parent = MakePidl({{1}, {2, 2}});
    TPidl child = MakePidl({{3, 3, 3}});
    EXPECT_EQ(PidlSize(nullptr), 0);
    // The item {1} takes 3 bytes with its count, {2, 2} takes 4, and the terminator adds 2.
    EXPECT_EQ(PidlSize(parent.Get()), 3 + 4 + 2);
    EXPECT_EQ(PidlItemCount(parent.Get()), 2);
    EXPECT_EQ(PidlItemCount(nullptr), 0);

    TPidl joined = JoinPidls(parent.Get(), child.Get());
    TPidl expected = MakePidl({{1}, {2, 2}, {3, 3, 3}});
    EXPECT_TRUE(SamePidl(joined.Get(), expected.Get()));
    TPidl fromNull = JoinPidls(nullptr, child.Get());
    EXPECT_TRUE(SamePidl(fromNull.Get(), child.Get()));

    TPidl second = PidlItemAt(joined.Get(), 1);
    TPidl secondExpected = MakePidl({{2, 2}});
    EXPECT_TRUE(SamePidl(second.Get(), secondExpected.Get()));
    // Index 3 is just past the three items and gives an empty list, not null; null is kept for a
    // negative index or a null list.
    TPidl past = PidlItemAt(joined.Get(), 3);
    ASSERT_TRUE(past);
    EXPECT_EQ(PidlSize(past.Get()), 2);
    EXPECT_FALSE(PidlItemAt(joined.Get(), -1));
    EXPECT_FALSE(PidlItemAt(nullptr, 0));

    // This one works in place: the joined list itself loses its third item and then equals the
    // parent again.
    RemoveLastPidlItem(joined.Get());
    EXPECT_TRUE(SamePidl(joined.Get(), parent.Get()));
    TPidl copy = DuplicatePidl(parent.Get());
    EXPECT_NE(copy.Get(), parent.Get());
    EXPECT_TRUE(SamePidl(copy.Get(), parent.Get()));
    EXPECT_FALSE(DuplicatePidl(nullptr));
    EXPECT_EQ(AllocPidlMem(0), nullptr);
}

class ShellTest : public testing::Test {
protected:
    // OLE is set up per test on the thread that runs it. The interface pointers and PIDLs are
    // locals of the test body and are gone before TearDown closes OLE, an order that objects moved
    // into the fixture would no longer keep.
    void SetUp() override { OleInitialize(nullptr); }
    void TearDown() override { OleUninitialize(); }
};

TEST_F(ShellTest, FolderPidlNamesAndItsStoredText) {
    TTempDir dir(L"pidl");
    // Writing the file is also what creates the folder "Sub"; nothing else in the test makes it.
    ASSERT_TRUE(WriteTestFile(dir / L"Sub\\file.txt", "x"));
    const std::wstring sub = dir / L"Sub";
    TPidl pidl = PathToPidl(sub);
    ASSERT_TRUE(pidl);
    // How deep the temporary folder lies differs between machines, so only a lower bound can be
    // asked for.
    EXPECT_GE(PidlItemCount(pidl.Get()), 3);
    // Compared in upper case, because the shell may give the path in another letter case than the
    // one asked for.
    EXPECT_EQ(UpperCopy(PidlDisplayName(pidl.Get(), true)), UpperCopy(sub));
    EXPECT_EQ(PidlDisplayName(pidl.Get(), false), L"Sub");
    EXPECT_EQ(PidlDisplayName(nullptr, true), L"");

    // What the settings file keeps comes back as the same folder.
    TPidl stored = TextToPidl(PidlToText(pidl.Get()));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(SamePidl(stored.Get(), pidl.Get()));
    EXPECT_EQ(UpperCopy(PidlDisplayName(stored.Get(), true)), UpperCopy(sub));

    EXPECT_FALSE(PathToPidl(dir / L"Missing"));
    EXPECT_FALSE(PathToPidl(L""));
}

// The lists used here hold a single item relative to its folder, so they have a meaning only
// together with the IShellFolder that parsed them. That is why the test binds to the temporary
// folder first and passes the folder along with each item.
TEST_F(ShellTest, ShellItemAttributes) {
    TTempDir dir(L"attr");
    ASSERT_TRUE(WriteTestFile(dir / L"Sub\\Deeper\\f.txt", "x"));
    ASSERT_TRUE(WriteTestFile(dir / L"file.txt", "x"));
    TComPtr<IShellFolder> desktop;
    ASSERT_EQ(SHGetDesktopFolder(desktop.Out()), S_OK);
    TPidl dirPidl = PathToPidl(dir.Path());
    ASSERT_TRUE(dirPidl);
    TComPtr<IShellFolder> folder;
    ASSERT_EQ(desktop->BindToObject(dirPidl.Get(), nullptr, IID_IShellFolder, folder.OutVoid()), S_OK);
    auto child = [&](const wchar_t* name) {
        // ParseDisplayName takes a pointer to writable text, so the name is copied into a buffer
        // of its own.
        std::wstring buf = name;
        // Starts as null, so that a name that cannot be parsed gives an empty TPidl, which the
        // checks after the lambda catch.
        LPITEMIDLIST p = nullptr;
        folder->ParseDisplayName(nullptr, nullptr, buf.data(), nullptr, &p, nullptr);
        return TPidl(p);
    };
    TPidl sub = child(L"Sub"), file = child(L"file.txt");
    ASSERT_TRUE(sub);
    ASSERT_TRUE(file);
    EXPECT_EQ(ShellItemName(folder.Get(), sub.Get(), false), L"Sub");
    EXPECT_TRUE(ShellItemIsFileSystem(folder.Get(), file.Get()));
    EXPECT_TRUE(ShellItemIsFileSysAncestor(folder.Get(), sub.Get()));
    EXPECT_FALSE(ShellItemIsFileSysAncestor(folder.Get(), file.Get()));
    EXPECT_FALSE(ShellItemHasSubfolders(folder.Get(), file.Get()));
    // A null item gives an empty name, and on the next line a null folder gives false, so callers
    // get a plain answer in both cases.
    EXPECT_EQ(ShellItemName(folder.Get(), nullptr, false), L"");
    EXPECT_FALSE(ShellItemCanDelete(nullptr, file.Get()));
}

TEST_F(ShellTest, IconsForLongPathsComeFromTheWindowsFolder) {
    const std::wstring windows = GetWindowsFolder();
    ASSERT_FALSE(windows.empty());
    // 3+260 = 263 characters, longer than MAX_PATH, which is 260. For such a path the index must
    // equal that of the Windows folder, with either set of flags.
    const std::wstring longPath = L"C:\\" + std::wstring(260, L'x');
    EXPECT_EQ(GetShellIconIndex(longPath, nullptr, false, false, false),
              GetShellIconIndex(windows, nullptr, false, false, false));
    EXPECT_EQ(GetShellIconIndex(longPath, nullptr, true, true, false),
              GetShellIconIndex(windows, nullptr, true, true, false));
    TIconHandle icon = GetShellIcon(windows, nullptr, false, false);
    EXPECT_TRUE(icon);
    EXPECT_FALSE(ShellDisplayName(windows).empty());
}

TEST_F(ShellTest, FolderPickerResults) {
    TPickerFolder dir;
    // "own" is the parent of "sub", so a result equal to it shows that the choice in the dialog
    // replaced the start folder and was not just its echo.
    const std::wstring own = StripPathDelim(dir.Path()), sub = dir.Sub();
    ASSERT_TRUE(FolderExists(sub));

    // The picker opens on the given folder; OK hands back the folder chosen in it.
    std::wstring folder = sub;
    TPickerDriver ok;
    ok.SelectPath = own;
    EXPECT_TRUE(ok.Run(folder));
    EXPECT_EQ(ok.Opened, L"Sub");
    EXPECT_TRUE(ok.EditBox) << "no box to type a folder into";
    EXPECT_EQ(ok.Chosen, ExtractLastPart(own));
    EXPECT_EQ(UpperCopy(folder), UpperCopy(own));

    // Cancel keeps the folder; a start folder that does not exist was emptied first.
    TPickerDriver cancel;
    cancel.Button = IDCANCEL;
    folder = sub;
    EXPECT_FALSE(cancel.Run(folder));
    EXPECT_EQ(folder, sub);
    // The text is emptied although the dialog is cancelled, so after a false result the caller
    // cannot count on finding its old folder, unless that folder exists.
    folder = dir.Path() + L"Missing";
    EXPECT_FALSE(cancel.Run(folder));
    EXPECT_EQ(folder, L"");

    // An item without a file-system path is no folder: false, and the folder stays.
    LPITEMIDLIST drives = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives), S_OK);
    // The list was allocated by the shell and is handed to a TPidl at once, so that no later
    // ASSERT can leave it behind.
    TPidl computer(drives);
    TPickerDriver virtualItem;
    virtualItem.SelectItem = computer.Get();
    folder = sub;
    EXPECT_FALSE(virtualItem.Run(folder));
    EXPECT_EQ(virtualItem.Chosen, PidlDisplayName(computer.Get(), false));
    EXPECT_EQ(folder, sub);
}

// A file does not count as a subfolder, while a folder counts even when it is both hidden and
// system. No visible folder is tried here. A missing path gives false, the same as an empty
// folder.
TEST(Folders, HasSubfoldersCountsHiddenFoldersOnly) {
    TTempDir dir(L"sub");
    EXPECT_FALSE(HasSubfolders(dir.Path()));
    ASSERT_TRUE(WriteTestFile(dir / L"file.txt", "x"));
    EXPECT_FALSE(HasSubfolders(StripPathDelim(dir.Path())));
    ASSERT_TRUE(CreateDirectoryW((dir / L"hidden").c_str(), nullptr));
    SetFileAttributesW((dir / L"hidden").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_TRUE(HasSubfolders(StripPathDelim(dir.Path())));
    EXPECT_FALSE(HasSubfolders(dir / L"missing"));
}

// ---- Times and durations ----

double Seconds(double s) { return s / 86400.0; }

// Values are in days, hence the division by 86,400 in Seconds. The flags choose the units: 1
// hours, 2 minutes, 4 seconds, 8 milliseconds, and 16 adds whole days to the hours.
TEST(Times, FormatDuration) {
    struct Case { int flags; double value; std::wstring text; };
    // A unit that is not chosen is dropped and not carried into the next: 7,322 seconds are 2 h 2
    // min 2 s, and flags 6 show only the last two. Units that are zero are left out, and if none
    // remains the text is "none". Without flag 16, 25 hours show as 1 hour; with it, 50 days make
    // 50*24 = 1200 hours. 1.9996 seconds round up to 2 instead of being cut to 1.
    const Case cases[] = {
        {15, 0, L"none"},
        {15, Seconds(3725.5), L"1 hour 2 minutes 5 seconds 500 milliseconds"},
        {1, Seconds(25 * 3600), L"1 hour"},
        {15, Seconds(7322), L"2 hours 2 minutes 2 seconds"},
        {6, Seconds(7322), L"2 minutes 2 seconds"},
        {8, Seconds(7322), L"none"},
        {8, Seconds(0.001), L"1 millisecond"},
        {4, Seconds(1.9996), L"2 seconds"},
        {8, Seconds(60.1234), L"123 milliseconds"},
        // With the whole days counted into the hours.
        {1 | 2 | 16, Seconds(25 * 3600 + 60), L"25 hours 1 minute"},
        {7 | 16, Seconds(3 * 86400), L"72 hours"},
        {7 | 16, Seconds(50 * 86400.0 + 2), L"1200 hours 2 seconds"},
        {7 | 16, Seconds(59), L"59 seconds"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.flags, c.value), c.text) << c.flags << " " << c.value;
}

FILETIME FileTimeOf(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    // Starts at zero, so a date that SystemTimeToFileTime refuses would come back as an empty file
    // time. The day of the week is not set, since that function ignores it.
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

TEST(Times, FileTimeTextsInTheFixedZone) {
    // Tests run with TZ=UTC and the en-US formats.
    EXPECT_EQ(FileTimeToText(FileTimeOf(2026, 12, 15, 23, 2, 15)), L"12/15/2026 11:02:15 PM");
    // At midnight exactly the time part is left out and only the date remains.
    EXPECT_EQ(FileTimeToText(FileTimeOf(2026, 3, 1, 0, 0, 0)), L"3/1/2026");
    EXPECT_EQ(FileTimeToText(FILETIME{}), L"??");
    EXPECT_EQ(FileTimeToText(FILETIME{0xFFFFFFFF, 0xFFFFFFFF}), L"??");
}

// The number counts days from 30 December 1899, with the time of day as its fraction: 18:00 is
// 0.75, and 1 January 2000 is day 36526.
TEST(Times, DateTimeValuesAndFileTimes) {
    SYSTEMTIME st{};
    st.wYear = 1899;
    st.wMonth = 12;
    st.wDay = 30;
    EXPECT_DOUBLE_EQ(SystemTimeToDateTime(st), 0.0);
    st.wYear = 2000;
    st.wMonth = 1;
    st.wDay = 1;
    st.wHour = 18;
    EXPECT_DOUBLE_EQ(SystemTimeToDateTime(st), 36526.75);
    // The third value is the day of the week, the fourth the day. Before day zero the fraction
    // still counts forward in time: 29 December is -1, and 06:00 adds 0.25 to the size of the
    // number, which gives -1.25 and not -0.75.
    st = SYSTEMTIME{1899, 12, 0, 29, 6, 0, 0, 0};
    EXPECT_DOUBLE_EQ(SystemTimeToDateTime(st), -1.25);
    SYSTEMTIME back{};
    ASSERT_TRUE(DateTimeToSystemTime(-1.25, back));
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wHour, 6);

    const FILETIME ft = FileTimeOf(2026, 12, 15, 23, 2, 15);
    const double local = FileTimeToLocalDateTime(ft);
    FILETIME again{};
    LocalDateTimeToFileTime(local, again);
    // In late 2026 the value is about 46,371 days, where neighbouring doubles lie some 0.6
    // microseconds apart, coarser than the 100 ns of a file time. Getting the same bits back
    // therefore needs rounding on the way.
    EXPECT_EQ(again.dwLowDateTime, ft.dwLowDateTime);
    EXPECT_EQ(again.dwHighDateTime, ft.dwHighDateTime);

    // Filled with ones, so that the zeros checked below must come from the call.
    FILETIME bad{1, 1};
    LocalDateTimeToFileTime(std::nan(""), bad);
    EXPECT_EQ(bad.dwLowDateTime | bad.dwHighDateTime, 0u);
    // A time that cannot be converted reads as now.
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The clock is read twice, here and inside the function, so the two may differ a little.
    EXPECT_NEAR(FileTimeToLocalDateTime(FILETIME{}), SystemTimeToDateTime(now), Seconds(60));
}

TEST(Files, VersionText) {
    EXPECT_EQ(GetFileVersionText(L"C:\\no\\such\\file.dll"), L"");
    TTempDir dir(L"ver");
    ASSERT_TRUE(WriteTestFile(dir / L"plain.txt", "not a program"));
    EXPECT_EQ(GetFileVersionText(dir / L"plain.txt"), L"");
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // This is the version in the test program's own resource, so the expectation and that resource
    // have to be changed together.
    EXPECT_EQ(GetFileVersionText(self), L"1.2.3.4");
}

// A module's name that fills the buffer was cut: the system says so by filling it (terminated and
// with ERROR_INSUFFICIENT_BUFFER since Vista, without the terminator before), and the buffer
// grows until the whole name fits, so a program folder past MAX_PATH is taken whole.
TEST(Files, ModuleFileNameIsTakenWholeHoweverLong) {
    // Both are static because the hook is a plain function pointer: a lambda converts to one only
    // without captures, and statics can be used without capturing them.
    static std::wstring name;
    static bool terminated;
    ModuleFileNameCall = [](HMODULE, LPWSTR buf, DWORD size) -> DWORD {
        if (name.empty()) return 0;
        // The size includes the terminator, so a name of 259 characters fits into 260 and one of
        // 260 does not.
        if (name.size() < size) {
            wcscpy(buf, name.c_str());
            return static_cast<DWORD>(name.size());
        }
        // With a size of 260 and a longer name, the terminated form holds 259 characters and a
        // zero, the other 260 characters and no zero. Both return 260, so the caller must go by
        // the return value and cannot rely on a terminator.
        wmemcpy(buf, name.c_str(), terminated ? size - 1 : size);
        if (terminated) buf[size - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    };
    for (const bool t : {true, false}) {
        terminated = t;
        // 259, 260 and 261 lie around MAX_PATH, where an error of one would show; 600 and 2000
        // need a larger buffer.
        for (const size_t length : {size_t{20}, size_t{259}, size_t{260}, size_t{261}, size_t{600}, size_t{2000}}) {
            SCOPED_TRACE(std::to_string(length) + (t ? " terminated" : " not terminated"));
            // "C:\" and "\zant.exe" take 3+9 = 12 characters, and the folder name fills up the
            // rest.
            name = L"C:\\" + std::wstring(length - 12, L'd') + L"\\zant.exe";
            ASSERT_EQ(name.size(), length);
            EXPECT_EQ(ModuleFileName(), name);
            // Cutting the 8 characters of "zant.exe" leaves the folder with its trailing
            // backslash, which ModuleFolder has to return.
            EXPECT_EQ(ModuleFolder(), name.substr(0, length - 8));
        }
    }
    name.clear();
    EXPECT_EQ(ModuleFileName(), L"");
    EXPECT_EQ(ModuleFolder(), L"");
    // Back to the system function before the last check, which compares with what the system
    // really says about this program.
    ModuleFileNameCall = &GetModuleFileNameW;

    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    EXPECT_EQ(ModuleFileName(), self);
}

// ---- Fonts and windows ----

// The accessors of a font, as the window layer's font class has them.
struct TFakeFont {
    BYTE charset = ANSI_CHARSET;
    COLORREF color = RGB(1, 2, 3);
    // In a real font height, size and resolution hang together: 8 points at 96 pixels per inch are
    // 8*96/72, about 11 pixels. Here they are independent fields, so the test can change one and
    // leave the others alone.
    int height = -11;
    std::wstring name = L"Tahoma";
    BYTE pitch = DEFAULT_PITCH;
    int ppi = 96;
    int size = 8;
    BYTE style = 0;
    BYTE Charset() const { return charset; }
    COLORREF Color() const { return color; }
    int Height() const { return height; }
    const std::wstring& Name() const { return name; }
    BYTE Pitch() const { return pitch; }
    int PixelsPerInch() const { return ppi; }
    int Size() const { return size; }
    BYTE Style() const { return style; }
};

TEST(Fonts, EveryAttributeCounts) {
    const TFakeFont base;
    EXPECT_FALSE(FontsDiffer(base, base));
    // Eight copies, one for each accessor, and each differs from the base in a single attribute.
    // If FontsDiffer stopped reading one of them, the index in the message would tell which. A new
    // attribute needs a new copy here.
    std::vector<TFakeFont> changed(8, base);
    changed[0].charset = SYMBOL_CHARSET;
    changed[1].color = RGB(1, 2, 4);
    changed[2].height = -12;
    changed[3].name = L"Arial";
    changed[4].pitch = FIXED_PITCH;
    changed[5].ppi = 120;
    changed[6].size = 9;
    changed[7].style = 1;
    for (size_t i = 0; i < changed.size(); ++i) EXPECT_TRUE(FontsDiffer(base, changed[i])) << i;
}

TEST(Windows, NormalBoundsSurviveMaximising) {
    HWND w = CreateWindowExW(0, L"STATIC", L"bounds", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(w, nullptr);
    // The last two numbers are the right and bottom edges, not width and height, as the check
    // after maximising shows.
    ASSERT_TRUE(SetNormalPlacement(w, 40, 50, 340, 250));
    // From here on the window's actual rectangle is the maximised one, and GetNormalBounds must
    // still report the one set before.
    ShowWindow(w, SW_MAXIMIZE);
    RECT r{};
    ASSERT_TRUE(GetNormalBounds(w, r));
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 340);
    EXPECT_EQ(r.bottom, 250);
    ASSERT_TRUE(SetNormalBounds(w, RECT{10, 20, 210, 170}));
    // Setting the normal bounds also takes the window out of the maximised state.
    EXPECT_FALSE(IsZoomed(w));
    ASSERT_TRUE(GetNormalBounds(w, r));
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 150);
    DestroyWindow(w);
    // The handle is no longer valid, so the call has to report failure.
    EXPECT_FALSE(GetNormalBounds(w, r));
}

// ---- Shell execution ----

TEST(ShellExecute, UnboundCallsFailAndBoundOnesReachTheShell) {
    // Undoes whatever binding an earlier test may have left, so that the first two calls really
    // meet the unbound state. They then fail with 0 and false instead of calling through a null
    // pointer.
    FreeShellExecute();
    EXPECT_EQ(CallShellExecute(nullptr, L"open", L"C:\\x.txt", L"", L"", SW_SHOWNORMAL), 0u);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    EXPECT_FALSE(CallShellExecuteEx(info));

    ASSERT_TRUE(LoadShellExecute());
    // Loading again when already bound succeeds too, so callers need not keep track.
    EXPECT_TRUE(LoadShellExecute());
    TTempDir dir(L"exec");
    unsigned code = CallShellExecute(nullptr, L"open", dir / L"missing.txt", L"", L"", SW_SHOWNORMAL);
    // ShellExecute reports failure by a value of 32 or less, and the code for a missing file must
    // also have a text.
    EXPECT_LE(code, 32u);
    EXPECT_FALSE(ShellExecuteErrorText(code).empty()) << code;
    FreeShellExecute();
}

TEST(ShellExecute, CaptureRecordsCallsAndRunsNothing) {
    LoadShellExecute();
    std::vector<TShellExecuteCall> calls;
    {
        // The capture takes the calls over from its construction to the end of the block. Its
        // first hook stands in for CallShellExecute and sets the result, the second for
        // CallShellExecuteEx. The lambda holds "calls" by reference, so the vector is declared
        // outside the block and outlives it.
        TShellExecuteCapture capture(
            [&](const TShellExecuteCall& c) {
                calls.push_back(c);
                return 42u;
            },
            nullptr);
        EXPECT_EQ(CallShellExecute(nullptr, L"edit", L"C:\\a b.txt", L"-x", L"C:\\", SW_SHOW), 42u);
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.lpFile = L"C:\\windows\\notepad.exe";
        EXPECT_FALSE(CallShellExecuteEx(info));  // an empty hook runs nothing
    }
    // Only the first call is recorded; the other went to the empty hook and left no trace.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Operation, L"edit");
    EXPECT_EQ(calls[0].File, L"C:\\a b.txt");
    EXPECT_EQ(calls[0].Parameters, L"-x");
    EXPECT_EQ(calls[0].Folder, L"C:\\");
    EXPECT_EQ(calls[0].ShowCommand, SW_SHOW);
    // Once the capture ends, calls reach the shell again.
    TTempDir dir(L"exec2");
    // 42 is the value that only the hook returns, so any other result shows that the hook is gone.
    EXPECT_NE(CallShellExecute(nullptr, L"open", dir / L"missing.txt", L"", L"", SW_SHOWNORMAL), 42u);
    FreeShellExecute();
}

// Two kinds of codes meet here: the small ones that ShellExecute returns, and Win32 error codes
// such as 1155 and 1223. Code 26 shares its text with 32, but 31 and 1155 keep different ones
// although both concern a missing file association. A code without a text, such as 4, gives an
// empty string, as does 33, the first value that means success.
TEST(ShellExecute, ErrorTexts) {
    EXPECT_EQ(ShellExecuteErrorText(32), L"A sharing violation occurred.");
    EXPECT_EQ(ShellExecuteErrorText(26), ShellExecuteErrorText(32));
    EXPECT_NE(ShellExecuteErrorText(31), ShellExecuteErrorText(1155));
    EXPECT_EQ(ShellExecuteErrorText(1223),
              L"The function prompted the user for additional information, but the user canceled the request.");
    EXPECT_EQ(ShellExecuteErrorText(4), L"");
    EXPECT_EQ(ShellExecuteErrorText(33), L"");
}

}  // namespace
