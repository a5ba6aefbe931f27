/*
 * Checks the list of external programs that files can be opened with, from accepting an entry to
 * building its command line. Add and Update return 0 or a code for the reason of refusal, and a
 * refused entry changes nothing. A shortcut may belong to one entry only. BuildCommandLine puts
 * quoted paths in place of the placeholders %PFL, %PFR and %PFS and reports through its status
 * which path was lacking.
 */
#include "core/ZANT_unit_OpenWith.h"

#include "base/BKM_BaseFunctions.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t CtrlF5 = 0x4000 | VK_F5;
constexpr int32_t CtrlF6 = 0x4000 | VK_F6;

TEST(OpenWithValidate, Codes) {
    struct Case { std::wstring desc, app, params; int code; };
    // 1 is a blank description, 2 a blank application, 3 blank parameters, 4 no known placeholder
    // and 5 a mix of %PFS with %PFL or %PFR. The first failing field decides, so three empty
    // strings give 1. Upper and lower case count the same in placeholders.
    const Case cases[] = {
        {L"Diff", L"diff.exe", L"%PFL %PFR", 0},
        {L"Diff", L"diff.exe", L"%pfl -x %PFr", 0},
        {L"View", L"view.exe", L"%pfs", 0},
        {L" \t ", L"diff.exe", L"%PFL", 1},
        {L"", L"", L"", 1},
        {L"Diff", L"  ", L"%PFL", 2},
        {L"Diff", L"diff.exe", L"  ", 3},
        {L"Diff", L"diff.exe", L"-a %PF -b %PFX", 4},
        {L"Diff", L"diff.exe", L"%PFS %PFL", 5},
        {L"Diff", L"diff.exe", L"%pfr %Pfs", 5},
    };
    TOpenWith list;
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.desc + L"|" + c.app + L"|" + c.params));
        // Index -1 belongs to no entry, as for a new one, so Validate gives the same code that Add
        // then returns. Shortcut 0 means none: three entries with it are accepted side by side.
        EXPECT_EQ(list.Validate(c.desc, c.app, 0, -1, c.params), c.code);
        EXPECT_EQ(list.Add(c.desc, c.app, 0, c.params), c.code);
    }
    // Only the three cases with code 0 were added.
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(TOpenWith::CheckPlaceholders(L"none"), 4);
}

TEST(OpenWithList, AddTrimsAndUpdateReplaces) {
    TOpenWith list;
    ASSERT_EQ(list.Add(L"  Diff ", L" C:\\Tools\\diff.exe\t", CtrlF5, L" %PFL %PFR  "), 0);
    EXPECT_EQ(list.Description(0), L"Diff");
    EXPECT_EQ(list.ApplicationPath(0), L"C:\\Tools\\diff.exe");
    EXPECT_EQ(list.Parameters(0), L"%PFL %PFR");
    EXPECT_EQ(list.Shortcut(0), CtrlF5);

    // A refused update leaves the entry as it was.
    EXPECT_EQ(list.Update(0, L"New", L"new.exe", 0, L"no placeholder"), 4);
    EXPECT_EQ(list.Description(0), L"Diff");
    EXPECT_EQ(list.Update(0, L" New ", L"new.exe", 0, L"%PFS"), 0);
    EXPECT_EQ(list.Description(0), L"New");
    EXPECT_EQ(list.Shortcut(0), 0);

    // The list holds one entry, so these are the nearest bad indexes on either side. Update
    // answers them with -1, which differs from the positive codes for bad values.
    for (int bad : {-1, 1}) {
        EXPECT_EQ(list.Update(bad, L"X", L"x.exe", 0, L"%PFS"), -1);
        EXPECT_EQ(list.Description(bad), L"");
        EXPECT_EQ(list.ApplicationPath(bad), L"");
        EXPECT_EQ(list.Parameters(bad), L"");
        EXPECT_EQ(list.Shortcut(bad), 0);
    }
}

TEST(OpenWithList, ShortcutIsTakenOnlyByAnotherEntry) {
    TOpenWith list;
    ASSERT_EQ(list.Add(L"One", L"one.exe", CtrlF5, L"%PFS"), 0);
    ASSERT_EQ(list.Add(L"Two", L"two.exe", CtrlF6, L"%PFS"), 0);
    // 7 means that another entry already has the shortcut.
    EXPECT_EQ(list.Add(L"Three", L"three.exe", CtrlF5, L"%PFS"), 7);
    EXPECT_EQ(list.Count(), 2);
    // An entry does not clash with itself, so it can be updated while keeping its shortcut.
    EXPECT_EQ(list.Update(0, L"One again", L"one.exe", CtrlF5, L"%PFS"), 0);
    EXPECT_EQ(list.Update(1, L"Two", L"two.exe", CtrlF5, L"%PFS"), 7);
    EXPECT_EQ(list.Shortcut(1), CtrlF6);

    // Frees the shortcut wherever it is used, so the update refused above goes through now.
    list.ClearShortcut(CtrlF5);
    EXPECT_EQ(list.Shortcut(0), 0);
    EXPECT_EQ(list.Update(1, L"Two", L"two.exe", CtrlF5, L"%PFS"), 0);
}

TEST(OpenWithList, ExchangeAndDelete) {
    TOpenWith list;
    for (const wchar_t* d : {L"A", L"B", L"C"}) ASSERT_EQ(list.Add(d, L"x.exe", 0, L"%PFS"), 0);
    list.Exchange(0, 2);
    list.Exchange(0, 3);  // out of range: nothing
    EXPECT_EQ(list.Description(0), L"C");
    EXPECT_EQ(list.Description(2), L"A");
    EXPECT_EQ(list.Delete(1), 0);
    // Also returns 0 for an index out of range, so the result does not tell whether an entry was
    // removed. The steps go from A B C to C B A, and then to C A.
    EXPECT_EQ(list.Delete(5), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Description(1), L"A");
}

TEST(OpenWithCommandLine, Expansion) {
    struct Case { std::wstring params, left, right, text; int status; };
    // Status 1 means that the left path is needed but empty, 2 the same for the right one, and 3
    // that %PFS met two paths and took the left one. The text is built in each case, with "" for
    // an empty path. A path counts only if its placeholder occurs: the last case has no right path
    // and still gives 0.
    const Case cases[] = {
        {L"%PFL %pfr", L"C:\\a.txt", L"D:\\b.txt", L"\"C:\\a.txt\" \"D:\\b.txt\"", 0},
        {L"-l=%PfL -r=%PFR -l2=%pfl", L"C:\\a", L"D:\\b", L"-l=\"C:\\a\" -r=\"D:\\b\" -l2=\"C:\\a\"", 0},
        {L"%PFS", L"C:\\a", L"D:\\b", L"\"C:\\a\"", 3},
        {L"%PFS", L"", L"D:\\b", L"\"D:\\b\"", 0},
        {L"%PFS", L"C:\\a", L"", L"\"C:\\a\"", 0},
        {L"%PFL %PFR", L"", L"D:\\b", L"\"\" \"D:\\b\"", 1},
        {L"%PFL %PFR", L"C:\\a", L"", L"\"C:\\a\" \"\"", 2},
        {L"%PFL %PFR", L"", L"", L"\"\" \"\"", 2},  // the later test wins
        // Inserted paths are never scanned again.
        {L"%PFL %PFR", L"C:\\x%PFR.txt", L"D:\\y%pfs", L"\"C:\\x%PFR.txt\" \"D:\\y%pfs\"", 0},
        {L"%PFS", L"C:\\%PFL%PFS", L"", L"\"C:\\%PFL%PFS\"", 0},
        {L"100%PF %PFL%", L"C:\\a", L"", L"100%PF \"C:\\a\"%", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.params + L" | " + c.left + L" | " + c.right));
        TOpenWith list;
        ASSERT_EQ(list.Add(L"Tool", L"tool.exe", 0, c.params), 0);
        int status = -1;
        EXPECT_EQ(list.BuildCommandLine(0, c.left, c.right, status), c.text);
        EXPECT_EQ(status, c.status);
    }
    TOpenWith empty;
    // Starting at -1 shows that the status is written even for a bad index. It becomes 0 there, so
    // a caller has to look at the empty text to notice.
    int status = -1;
    EXPECT_EQ(empty.BuildCommandLine(0, L"C:\\a", L"D:\\b", status), L"");
    EXPECT_EQ(status, 0);
}

}  // namespace
