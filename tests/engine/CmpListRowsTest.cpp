// Grid and report rows, navigator rows and row access on stores of fabricated records.
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

namespace {

// Left C:\L\ and right C:\R\ as the first pair: equal, single and newer files in the root, a
// paired folder Docs and a right-only folder Only.
void FillFirstPair(TStoreBuilder& b) {
    // Root takes the pair index and the side, 0 for left and 1 for right. Dir and File need the
    // index of their parent, so a root has to be added before its folders and a folder before its
    // files.
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    const int ld = b.Dir(l, L"Docs"), rd = b.Dir(r, L"Docs"), ro = b.Dir(r, L"Only");
    b.File(l, L"a.txt", 10);
    b.File(r, L"a.txt", 10);
    b.File(l, L"b.txt", 5);
    b.File(r, L"c.txt", 7);
    b.File(ld, L"x.doc", 3);
    // Same size but five hours newer than the left x.doc, far outside the two-second window, so
    // the pair counts as different and its right file as the newer one.
    b.File(rd, L"x.doc", 3, kBaseTime + kHour * 5);
    b.File(ro, L"y", 1);
}

// The first pair alone, with the grid rows built as the main window builds them.
void BuildFirstPair(TScanData& s) {
    TStoreBuilder b(s);
    FillFirstPair(b);
    ASSERT_TRUE(b.Finish());
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
}

// Grid rows count from 1 and navigator rows from 0. In the grid text a file row ends with its kind
// and its mark: 2/4 is an equal pair, 1/3 a different pair whose right file is newer, and kind 0 a
// file without partner. With a single pair the root gets no header, so rows 1 to 3 are its files
// and row 4 is the Docs header.
TEST(BuildRows, OnePairKeepsRootFilesAboveTheFolderHeaders) {
    TScanData s;
    BuildFirstPair(s);
    EXPECT_EQ(GridText(s),
              "a.txt|a.txt 2/4\n"
              "b.txt|- 0/2\n"
              "-|c.txt 0/3\n"
              "[Docs\\] 2\n"
              "x.doc|x.doc 1/3\n"
              "[Only\\] 0\n"
              "-|y 0/3\n");

    ASSERT_EQ(s.TreeRowCount(), 3);
    EXPECT_TRUE(s.IsTreeTopRow(0));
    // A folder's first row is the row below its header: 4 + 1 = 5 for Docs and 6 + 1 = 7 for Only.
    EXPECT_EQ(s.GetTreeFirstRow(0), 2);
    EXPECT_EQ(s.GetTreeFirstRow(1), 5);
    EXPECT_EQ(s.GetTreeFirstRow(2), 7);
    EXPECT_EQ(s.GetTreeRelPath(1), L"Docs\\");
    EXPECT_EQ(s.GetTreeLevel(0), 0);
    EXPECT_EQ(s.GetTreeLevel(2), 1);
    EXPECT_EQ(s.GetTreeNextSibling(0), -1);
    EXPECT_EQ(s.GetTreeNextSibling(1), 2);
    EXPECT_EQ(s.GetTreeNextSibling(2), -1);
    EXPECT_EQ(s.GetTreeFolderSide(1), 0);
    EXPECT_EQ(s.GetTreeFolderSide(2), 2);
    EXPECT_EQ(s.GetTreeCaption(0), L"R");  // the right root sorts first
    EXPECT_EQ(s.GetTreeCaption(2), L"Only");
    EXPECT_TRUE(s.HasSubfolderRows);

    // Both records of a paired folder and both roots lead to their navigator row.
    EXPECT_EQ(s.FindTreeRow(s.GetRowLeftDir(4)), 1);
    EXPECT_EQ(s.FindTreeRow(s.GetRowRightDir(4)), 1);
    EXPECT_EQ(s.FindTreeRow(0), 0);
    EXPECT_EQ(s.FindTreeRow(1), 0);

    // Rows 4 and 6 are headers, rows 2 and 7 files. A side on which the folder does not exist
    // gives an empty path, as the left side of Only does.
    EXPECT_EQ(s.GetRowDirFullPath(4, true), L"C:\\L\\Docs\\");
    EXPECT_EQ(s.GetRowDirFullPath(4, false), L"C:\\R\\Docs\\");
    EXPECT_EQ(s.GetRowDirFullPath(6, true), L"");
    EXPECT_EQ(s.GetRowFileDirPath(7, false), L"C:\\R\\Only\\");
    EXPECT_EQ(s.GetRowFileDirPath(2, true), L"C:\\L\\");
    EXPECT_EQ(s.GetRowFolderSide(6), 2);
    EXPECT_EQ(s.GetRowFolderSide(1), 0);
    EXPECT_EQ(s.GetRowFileSize(5, false), 3u);
    const FILETIME t = s.GetRowFileTime(5, false);
    EXPECT_EQ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime, kBaseTime + kHour * 5);
    EXPECT_EQ(s.GetRowFileAttr(2, true), static_cast<uint32_t>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(s.GetRowFlags(5) & (cfPaired | cfSameSize | cfSameTime), cfPaired | cfSameSize);
    EXPECT_TRUE(s.RowHasFile(3, false));
    EXPECT_FALSE(s.RowHasFile(3, true));
    EXPECT_EQ(s.GetRowFile(4, true), -1);
    EXPECT_EQ(s.GetRowPairIndex(7), 0);
}

// Clearing SinglePair puts a header with an empty path above the root's files, which moves the
// first pair's rows down by one: x.doc goes from row 5 to row 6. A root without files gets no
// header in the grid but keeps its navigator row, as the second pair shows.
TEST(BuildRows, SeveralPairsGiveEveryRootAHeaderAndANavigatorRow) {
    TScanData s;
    TStoreBuilder b(s);
    FillFirstPair(b);
    // The second pair has files only in a subfolder.
    const int l = b.Root(1, 0, L"D:\\L2\\"), r = b.Root(1, 1, L"D:\\R2\\");
    b.File(b.Dir(l, L"S"), L"z.txt", 4);
    b.File(b.Dir(r, L"S"), L"z.txt", 4);
    ASSERT_TRUE(b.Finish());
    TRowsCall call;
    call.SinglePair = false;
    ASSERT_EQ(call.Run(s), 0u);
    EXPECT_EQ(GridText(s),
              "[] 2\n"
              "a.txt|a.txt 2/4\n"
              "b.txt|- 0/2\n"
              "-|c.txt 0/3\n"
              "[Docs\\] 2\n"
              "x.doc|x.doc 1/3\n"
              "[Only\\] 0\n"
              "-|y 0/3\n"
              "[S\\] 2\n"
              "z.txt|z.txt 2/4\n");
    EXPECT_EQ(s.GetRowDirFullPath(1, true), L"C:\\L\\");
    EXPECT_EQ(s.GetRowDirFullPath(1, false), L"C:\\R\\");

    // Navigator: root, Docs, Only, then the second pair's root (it has no files) and S below it.
    ASSERT_EQ(s.TreeRowCount(), 5);
    EXPECT_EQ(s.GetTreePairIndex(3), 1);
    EXPECT_EQ(s.GetTreeRelPath(3), L"");
    EXPECT_EQ(s.GetTreeRelPath(4), L"S\\");
    EXPECT_EQ(s.GetTreeLevel(4), 1);
    // The next sibling is found past the deeper rows 1 and 2, on the next row of the same level,
    // even though that row belongs to another pair.
    EXPECT_EQ(s.GetTreeNextSibling(0), 3);
    EXPECT_EQ(s.GetTreeCaption(4), L"S");
    EXPECT_EQ(s.GetTreeFirstRow(4), 10);
}

// Show is 0x1F without 0x04, which is 0x1B, and drops a.txt alone; mask 2 hides none of these
// files. Counts of 2 and 3 therefore prove that CalcStats(false) reads the report rows: the grid,
// with a.txt on both sides, would give 3 and 4.
TEST(BuildRows, ReportRowsHaveNoNavigatorAndLeaveTheGridAlone) {
    TScanData s;
    BuildFirstPair(s);
    const std::string grid = GridText(s);
    TRowsCall report;
    report.ToGrid = false;
    report.Show = 0x1F & ~0x04;  // equal pairs hidden
    report.FilterMask = 2;
    ASSERT_EQ(report.Run(s), 0u);
    EXPECT_EQ(GridText(s), grid);
    EXPECT_EQ(s.TreeRowCount(), 3);
    s.CalcStats(false);
    EXPECT_EQ(s.LeftStats.FileCount, 2);   // b.txt, x.doc
    EXPECT_EQ(s.RightStats.FileCount, 3);  // c.txt, x.doc, y
}

// A folder whose own files are hidden lends its name to the caption of the folder below it.
TEST(BuildRows, CaptionNamesFoldersWithoutNavigatorRow) {
    TScanData s;
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, L"C:\\L\\");
    b.Root(0, 1, L"C:\\R\\");
    // Dir takes the whole path from the root, not just its last part, along with the parent's
    // index. A\B holds no file of its own, so it has no row and its name moves into the caption of
    // C.
    const int a = b.Dir(l, L"A"), ab = b.Dir(a, L"A\\B"), abc = b.Dir(ab, L"A\\B\\C");
    b.File(a, L"1", 1);
    b.File(abc, L"2", 1);
    ASSERT_TRUE(b.Finish());
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    ASSERT_EQ(s.TreeRowCount(), 2);
    EXPECT_EQ(s.GetTreeCaption(0), L"A");
    EXPECT_EQ(s.GetTreeCaption(1), L"B\\C");
    EXPECT_EQ(s.GetTreeLevel(1), 1);
    // No root row: the first navigator row is a top-level folder without parent.
    EXPECT_FALSE(s.HasSubfolderRows);
}

// Pairs in every state: equal or different, with or without a content result.
void FillContentStates(TScanData& s) {
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    auto pair = [&](const wchar_t* name, uint64_t rightSize, uint64_t rightTime) {
        b.File(l, name, 10);
        b.File(r, name, rightSize, rightTime);
    };
    pair(L"e1", 10, kBaseTime);
    pair(L"e2", 10, kBaseTime);
    pair(L"e3", 10, kBaseTime);
    pair(L"d1", 11, kBaseTime);
    pair(L"d2", 11, kBaseTime);
    pair(L"d3", 10, kBaseTime - kHour * 3);  // left newer
    pair(L"d4", 11, kBaseTime);               // same time
    b.File(l, L"s", 1);
    ASSERT_TRUE(b.Finish());
    // e3, d3 and d4 are left without a content result, so they show how a pair is treated before
    // its contents were compared. The upper-case names reach files that were added in lower case.
    SetContentResult(s, L"E1", true);
    SetContentResult(s, L"E2", false);
    SetContentResult(s, L"D1", true);
    SetContentResult(s, L"D2", false);
}

// The date view gives kind 2 to equal pairs, 1 to different ones and 0 to single files. The
// content view adds 4 when the contents match and 8 when they differ: d1 goes from 1 to 1 + 4 = 5
// and e2 from 2 to 2 + 8 = 10, while pairs without a result keep their kind. The marks agree in
// both views, so a content result leads to 5, 6 or 7 even while dates are shown.
TEST(BuildRows, KindsAndDefaultMarksInBothViews) {
    TScanData s;
    FillContentStates(s);
    TRowsCall call;
    ASSERT_EQ(call.Run(s), 0u);
    EXPECT_EQ(GridText(s),
              "d1|d1 1/6\n"
              "d2|d2 1/7\n"
              "d3|d3 1/2\n"
              "d4|d4 1/1\n"
              "e1|e1 2/5\n"
              "e2|e2 2/7\n"
              "e3|e3 2/4\n"
              "s|- 0/2\n");
    call.ContentView = true;
    ASSERT_EQ(call.Run(s), 0u);
    EXPECT_EQ(GridText(s),
              "d1|d1 5/6\n"
              "d2|d2 9/7\n"
              "d3|d3 1/2\n"
              "d4|d4 1/1\n"
              "e1|e1 6/5\n"
              "e2|e2 10/7\n"
              "e3|e3 2/4\n"
              "s|- 0/2\n");
}

// A row without a left file lends its right name. A folder header has neither and adds just a
// space, so two spaces then stand in a row; the sorting test finds the folder border by that.
// Narrowing wchar_t to char keeps ASCII intact, so the names used with this helper have to stay
// ASCII.
std::string ShownNames(const TScanData& s) {
    std::string out;
    for (int32_t row = 1; row <= s.RowCount(); ++row) {
        std::wstring n = s.GetRowFileName(row, true);
        if (n.empty()) n = s.GetRowFileName(row, false);
        out += std::string(n.begin(), n.end()) + " ";
    }
    return out;
}

TEST(BuildRows, ContentViewVisibilityByShowBits) {
    struct Case {
        uint8_t show;
        const char* shown;
    };
    // 0x08 admits pairs and 0x10 single files; without them the other bits have nothing to act on.
    // Given 0x08, the pairs with no content result (d3, d4, e3) show whatever else is set, e1
    // needs 0x04, d1 needs 0x40, and d2 and e2 need 0x80. The single left file s needs 0x10
    // together with 0x01, and 0x02 does not bring it in.
    const Case cases[] = {
        {0x08 | 0x04, "d3 d4 e1 e3 "},              // equal content only when the pair is equal
        {0x08 | 0x40, "d1 d3 d4 e3 "},              // equal content of a different pair
        {0x08 | 0x80, "d2 d3 d4 e2 e3 "},           // differing content, whatever the times
        {0x40 | 0x80 | 0x04, ""},                   // no pair without $08
        {0x10 | 0x01, "s "},
        {0x10 | 0x02, ""},
    };
    TScanData s;
    FillContentStates(s);
    for (const Case& c : cases) {
        // The cast prints a number; a uint8_t would go to the stream as a character.
        SCOPED_TRACE(testing::Message() << "show " << int(c.show));
        TRowsCall call;
        call.ContentView = true;
        call.Show = c.show;
        ASSERT_EQ(call.Run(s), 0u);
        EXPECT_EQ(ShownNames(s), c.shown);
    }
}

// Left: equal pair, newer-left pair, newer-right pair, a left and a right single file.
void FillNewerStates(TScanData& s) {
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    b.File(l, L"eq", 1);
    b.File(r, L"eq", 1);
    b.File(l, L"nl", 2, kBaseTime + kHour * 3);
    b.File(r, L"nl", 2);
    b.File(l, L"nr", 3);
    b.File(r, L"nr", 4, kBaseTime + kHour * 3);
    b.File(l, L"sl", 1);
    b.File(r, L"sr", 1);
    ASSERT_TRUE(b.Finish());
}

TEST(BuildRows, ModesAndShowBitsInTheDateView) {
    struct Case {
        bool general;
        int32_t dateMode, contentMode;
        bool contentView;
        uint8_t show;
        const char* shown;
    };
    // With General off, date modes 13 to 20 choose the rows themselves, so show 0 does not empty
    // the list; mode 5 still reads the show bits. Content modes have numbers of their own: 120
    // picks the rows that date mode 19 does. Show 11 is 0x08 + 0x02 + 0x01: pairs newer on either
    // side, with neither equal pairs (0x04) nor single files (0x10).
    const Case cases[] = {
        {false, 13, 101, false, 0, "eq nl "},
        {false, 14, 101, false, 0, "eq "},
        {false, 15, 101, false, 0, "nr "},
        {false, 16, 101, false, 0, "nl nr "},
        {false, 17, 101, false, 0, "nl "},
        {false, 18, 101, false, 0, "nr "},
        {false, 19, 101, false, 0, "nl sl "},
        {false, 20, 101, false, 0, "nr sr "},
        {false, 1, 120, true, 0, "nl sl "},   // the content view reads its own mode
        {true, 19, 101, false, 31, "eq nl nr sl sr "},  // a general mode follows the show bits
        {false, 5, 101, false, 12, "eq "},
        {true, 1, 101, false, 11, "nl nr "},
        {true, 1, 101, false, 0x10 | 0x02, "sr "},
    };
    TScanData s;
    FillNewerStates(s);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "date mode " << c.dateMode << ", content mode " << c.contentMode);
        TRowsCall call;
        call.General = c.general;
        call.DateMode = c.dateMode;
        call.ContentMode = c.contentMode;
        call.ContentView = c.contentView;
        call.Show = c.show;
        ASSERT_EQ(call.Run(s), 0u);
        EXPECT_EQ(ShownNames(s), c.shown);
    }
}

TEST(BuildRows, HiddenOrSystemFilesNeedTheirRule) {
    TScanData s;
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    b.File(l, L"both", 1, kBaseTime, FILE_ATTRIBUTE_HIDDEN);
    b.File(r, L"both", 1, kBaseTime, FILE_ATTRIBUTE_SYSTEM);
    b.File(l, L"one", 1, kBaseTime, FILE_ATTRIBUTE_HIDDEN);
    b.File(r, L"one", 1);
    b.File(r, L"single", 1, kBaseTime, FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(b.Finish());
    TRowsCall call;
    // Clearing 0x10 turns 0x5B into 0x4B. A row then disappears when every file in it is hidden or
    // system: "both" and "single" go, while "one" stays because its right file is plain.
    call.Rules = 0x5B & ~0x10;
    ASSERT_EQ(call.Run(s), 0u);
    EXPECT_EQ(ShownNames(s), "one ");
    call.Rules = 0x5B;
    ASSERT_EQ(call.Run(s), 0u);
    EXPECT_EQ(ShownNames(s), "both one single ");
}

TEST(BuildRows, SortsTheFilesOfEachFolder) {
    TScanData s;
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    const int ld = b.Dir(l, L"D");
    b.File(l, L"b.txt", 30, kBaseTime + 2);
    b.File(l, L"a.txt", 5, kBaseTime + 1);
    b.File(r, L"a.txt", 50, kBaseTime + 1);
    b.File(r, L"c", 40, kBaseTime + 3);
    b.File(l, L"a.doc", 20, kBaseTime);
    b.File(l, L"a-b", 20, kBaseTime);
    b.File(ld, L"q", 1);  // its own run below the header
    b.File(ld, L"p", 2);
    ASSERT_TRUE(b.Finish());
    struct Case {
        int32_t column;
        bool ascending, leftSide;
        const char* shown;
    };
    // Column 1 sorts by extension, 2 by time and 3 by size, with ties going by name. Names do not
    // follow plain code unit order: a.doc comes before a-b although the hyphen has the lower code.
    // Sorting downwards turns ties round too, so a-b precedes a.doc. By left size the order is c
    // (40, from the right), b.txt 30, the two of 20, a.txt 5; by right size a.txt leads with 50.
    const Case cases[] = {
        {0, true, true, "a.doc a.txt a-b b.txt c | p q "},
        {1, true, true, "a-b c a.doc a.txt b.txt | p q "},
        {2, true, true, "a.doc a-b a.txt b.txt c | p q "},
        // By size, the row without a left file sorts by its right file; equal sizes by name.
        {3, false, true, "c b.txt a-b a.doc a.txt | p q "},
        {3, false, false, "a.txt c b.txt a-b a.doc | p q "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << (c.ascending ? " up" : " down"));
        TRowsCall call;
        call.Sort.Column = c.column;
        call.Sort.Ascending = c.ascending;
        call.Sort.LeftSide = c.leftSide;
        ASSERT_EQ(call.Run(s), 0u);
        std::string shown = ShownNames(s);  // the header row adds an empty name
        // The one subfolder gives one double space, between the root files and D. Without it find
        // returns npos and replace would throw, so this check has to stop the test first.
        ASSERT_NE(shown.find("  "), std::string::npos);
        EXPECT_EQ(shown.replace(shown.find("  "), 2, " | "), c.shown);
    }
}

TEST(BuildRows, FailedAllocationReturnsItsCodeAndLeavesNoRows) {
    TScanData s;
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    // Odd numbers go left and even ones right, so no name meets a partner and 200 files make 200
    // rows.
    for (int i = 0; i < 200; ++i) b.File(i % 2 ? l : r, L"f" + std::to_wstring(i), 1);
    ASSERT_TRUE(b.Finish());
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    TGrowBlock::SetSizeLimit(4096);  // room for the navigator, not for 202 rows
    const DWORD code = TRowsCall{}.Run(s);
    // The limit is static and would hold for later tests too, so it is lifted before the first
    // check that follows. The failed run started from a filled grid and has to drop the old rows
    // as well.
    TGrowBlock::SetSizeLimit(0);
    EXPECT_EQ(code, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(s.RowCount(), 0);
    EXPECT_EQ(s.GetRowFileName(1, false), L"");
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    EXPECT_EQ(s.RowCount(), 200);
}

TEST(RowAccess, OutOfRangeGivesNeutralValues) {
    TScanData s;
    BuildFirstPair(s);
    const int32_t count = s.RowCount();
    ASSERT_GT(count, 0);
    for (int32_t row : {0, count + 1, -1}) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        for (bool left : {true, false}) {
            EXPECT_EQ(s.GetRowFile(row, left), -1);
            EXPECT_FALSE(s.RowHasFile(row, left));
            EXPECT_EQ(s.GetRowFileName(row, left), L"");
            EXPECT_EQ(s.GetRowFileSize(row, left), 0u);
            const FILETIME t = s.GetRowFileTime(row, left);
            EXPECT_EQ(t.dwLowDateTime | t.dwHighDateTime, 0u);
            EXPECT_EQ(s.GetRowFileAttr(row, left), 0u);
            EXPECT_EQ(s.GetRowDirFullPath(row, left), L"");
            EXPECT_EQ(s.GetRowFileDirPath(row, left), L"");
        }
        EXPECT_FALSE(s.IsFolderRow(row));
        // 0 is also the answer for a folder on both sides, so a caller has to know that the row is
        // valid before reading this value.
        EXPECT_EQ(s.GetRowFolderSide(row), 0);
        EXPECT_EQ(s.GetRowRelPath(row), L"");
        EXPECT_EQ(s.GetRowDir(row), -1);
        EXPECT_EQ(s.GetRowLeftDir(row), -1);
        EXPECT_EQ(s.GetRowRightDir(row), -1);
        EXPECT_EQ(s.GetRowPairIndex(row), -1);
        EXPECT_FALSE(s.GetRowSelected(row));
        EXPECT_EQ(s.GetRowMark(row), 0);
        EXPECT_EQ(s.GetRowFlags(row), 0);
        EXPECT_EQ(s.GetRowKind(row), 0);
        // Writers ignore the row.
        s.SetRowSelected(row, true);
        s.CycleRowMark(row);
        s.CalcRowStats(row);
        EXPECT_EQ(s.LeftStats.SelectedCount, 0);
        // RememberRow counts from 0, unlike the other row calls here, so the shifted values -1,
        // count and -2 are out of its range as well.
        s.RememberRow(row - 1);
    }
    EXPECT_EQ(GridText(s).find('*'), std::string::npos);
    const int32_t trees = s.TreeRowCount();
    for (int32_t n : {-1, trees}) {
        SCOPED_TRACE(testing::Message() << "navigator row " << n);
        EXPECT_EQ(s.GetTreeFolderSide(n), 0);
        EXPECT_EQ(s.GetTreeRelPath(n), L"");
        EXPECT_EQ(s.GetTreePairIndex(n), -1);
        EXPECT_FALSE(s.IsTreeTopRow(n));
        EXPECT_EQ(s.GetTreeFirstRow(n), 0);
        EXPECT_EQ(s.GetTreeLevel(n), 0);
        EXPECT_EQ(s.GetTreeNextSibling(n), -1);
        EXPECT_EQ(s.GetTreeCaption(n), L"");
        s.SetFolderMarks(2, n, false, false, false);
        s.CountFolderRows(n);
        EXPECT_EQ(s.FolderCounters[fcFiles], 0);
    }
    for (int32_t folder : {-1, 1000}) {
        EXPECT_EQ(s.GetDirRelPath(folder), L"");
        EXPECT_EQ(s.GetDirRelPathUpper(folder), L"");
        EXPECT_EQ(s.GetDirFullPath(folder), L"");
        EXPECT_EQ(s.GetDirFullPathUpper(folder), L"");
        EXPECT_EQ(s.FindTreeRow(folder), -1);
    }
}

TEST(RowAccess, EmptyStoreAndClearedView) {
    TScanData s;
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    EXPECT_EQ(s.RowCount(), 0);
    EXPECT_EQ(s.TreeRowCount(), 0);
    EXPECT_EQ(s.FindRememberedRow(), -1);
    EXPECT_FALSE(s.HasSubfolderRows);
    const TLongestNames none = s.GetLongestNames();
    EXPECT_EQ(none.NameRow[0], -1);
    EXPECT_EQ(none.ExtRow[1], -1);

    BuildFirstPair(s);
    s.ClearView();
    // The folder records still name their old navigator rows; nothing answers from them.
    EXPECT_EQ(s.FindTreeRow(0), -1);
    EXPECT_EQ(s.GetRowFileName(1, true), L"");
}

TEST(RowAccess, LongestNamesPerSide) {
    TScanData s;
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    b.File(l, L"abcdef.x", 1);
    b.File(l, L"b.longext", 900);
    b.File(r, L"c.y", 5);
    ASSERT_TRUE(b.Finish());
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    const TLongestNames n = s.GetLongestNames();
    // The name is measured without its extension: b.longext is longer as a whole, 9 units against
    // 8, yet abcdef beats b. The longest name and the longest extension can thus come from
    // different rows.
    EXPECT_EQ(n.NameRow[0], RowOf(s, L"abcdef.x"));
    EXPECT_EQ(n.ExtRow[0], RowOf(s, L"b.longext"));
    EXPECT_EQ(n.MaxSize[0], 900u);
    EXPECT_EQ(n.NameRow[1], RowOf(s, L"c.y"));
    EXPECT_EQ(n.MaxSize[1], 5u);
}

} // namespace
