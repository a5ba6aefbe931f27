// Marks, selection, carrying marks into a refreshed store, file filters, statistics and the
// remembered row, on stores of fabricated records.
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of every kind in the content view, in this order:
// s1 left single, s2 right single, d different (left newer), dc different with equal content,
// dd different with differing content, ed equal with differing content, eq equal, ec equal with
// equal content.
void FillEveryKind(TScanData& s) {
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    b.File(l, L"s1", 1);
    b.File(r, L"s2", 2);
    b.File(l, L"t_d", 3, kBaseTime + kHour * 3);
    b.File(r, L"t_d", 3);
    for (const wchar_t* n : {L"t_dc", L"t_dd"}) {
        b.File(l, n, 4);
        b.File(r, n, 5);
    }
    for (const wchar_t* n : {L"u_ed", L"u_eq", L"u_ec"}) {
        b.File(l, n, 6);
        b.File(r, n, 6);
    }
    ASSERT_TRUE(b.Finish());
    SetContentResult(s, L"T_DC", true);
    SetContentResult(s, L"T_DD", false);
    SetContentResult(s, L"U_ED", false);
    SetContentResult(s, L"U_EC", true);
}

TRowsCall ContentCall() {
    TRowsCall call;
    call.ContentView = true;
    return call;
}

TEST(Marks, ClickCycleByKind) {
    TScanData s;
    FillEveryKind(s);
    ASSERT_EQ(ContentCall().Run(s), 0u);
    ASSERT_EQ(GridText(s),
              "s1|- 0/2\n"
              "-|s2 0/3\n"
              "t_d|t_d 1/2\n"
              "t_dc|t_dc 5/6\n"
              "t_dd|t_dd 9/7\n"
              "u_ec|u_ec 6/5\n"
              "u_ed|u_ed 10/7\n"
              "u_eq|u_eq 2/4\n");
    struct Case {
        const wchar_t* name;
        const char* marks;  // the default, then after each of four clicks
    };
    const Case cases[] = {
        {L"s1", "21212"}, {L"s2", "31313"}, {L"t_d", "23123"}, {L"t_dc", "62362"},
        {L"t_dd", "72372"}, {L"u_ed", "72372"}, {L"u_eq", "44444"}, {L"u_ec", "55555"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row of " << std::string(c.name, c.name + wcslen(c.name)));
        const int32_t row = RowOf(s, c.name);
        std::string marks = std::to_string(s.GetRowMark(row));
        for (int i = 0; i < 4; ++i) {
            s.CycleRowMark(row);
            marks += std::to_string(s.GetRowMark(row));
        }
        EXPECT_EQ(marks, c.marks);
    }
}

TEST(Marks, CommandsOnTheSelectedRows) {
    struct Case {
        const char* command;
        const char* marks;  // per row in grid order
    };
    const Case cases[] = {
        {"left", "21222524"},
        {"right", "13333534"},
        {"reverse", "23337574"},  // single files keep theirs
        {"clear", "11117574"},
        {"clear in content view", "11167574"},
        {"date newer", "23267574"},  // equal times give the no-action mark of the kind
        {"date older", "23367574"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TScanData s;
        FillEveryKind(s);
        ASSERT_EQ(ContentCall().Run(s), 0u);
        s.CycleRowMark(RowOf(s, L"t_dc"));  // 6 -> 2, so that clearing has work in a content row
        s.ToggleSelectAll();
        const std::string name = c.command;
        if (name == "left") s.SetMarkFromLeft();
        if (name == "right") s.SetMarkFromRight();
        if (name == "reverse") s.ReverseMarks();
        if (name == "clear") s.ClearMarks(false);
        if (name == "clear in content view") s.ClearMarks(true);
        if (name == "date newer") s.SetMarksByDate(true, true, true, false);
        if (name == "date older") s.SetMarksByDate(false, true, true, false);
        std::string marks;
        for (int32_t row = 1; row <= s.RowCount(); ++row) marks += std::to_string(s.GetRowMark(row));
        EXPECT_EQ(marks, c.marks);
    }
}

TEST(Marks, ClearInContentViewGivesTheKindsNoActionMark) {
    TScanData s;
    FillEveryKind(s);
    ASSERT_EQ(ContentCall().Run(s), 0u);
    const int32_t d = RowOf(s, L"t_d"), dc = RowOf(s, L"t_dc"), dd = RowOf(s, L"t_dd");
    s.CycleRowMark(dc);
    s.CycleRowMark(dc);  // 3
    s.CycleRowMark(dd);  // 2
    ASSERT_EQ(s.GetRowMark(d), 2);
    s.ToggleSelectAll();
    s.SetRowSelected(RowOf(s, L"s1"), false);
    s.ClearMarks(true);
    EXPECT_EQ(s.GetRowMark(d), 1);
    EXPECT_EQ(s.GetRowMark(dc), 6);
    EXPECT_EQ(s.GetRowMark(dd), 7);
    EXPECT_EQ(s.GetRowMark(RowOf(s, L"s1")), 2);  // not selected
    EXPECT_EQ(s.GetRowMark(RowOf(s, L"s2")), 1);
}

TEST(Marks, ByDateHonoursTheTimeRules) {
    struct Case {
        uint64_t rightOffset;
        bool twoSeconds, hour;
        int mark;
    };
    const Case cases[] = {
        {kSecond, true, false, 1},
        {kSecond, false, false, 2},
        {kHour, false, true, 1},
        {kHour, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.rightOffset << " 2s " << c.twoSeconds);
        TScanData s;
        TStoreBuilder b(s);
        const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
        b.File(l, L"f", 1, kBaseTime + c.rightOffset);
        b.File(r, L"f", 2);
        ASSERT_TRUE(b.Finish());
        ASSERT_EQ(TRowsCall{}.Run(s), 0u);
        ASSERT_EQ(s.GetRowKind(1), ckDifferent);
        s.SetRowSelected(1, true);
        s.SetMarksByDate(true, c.twoSeconds, c.hour, false);
        EXPECT_EQ(s.GetRowMark(1), c.mark);
    }
}

// Two folders with files of every sort; the navigator rows are root, A, B.
void FillTwoFolders(TScanData& s) {
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    const int la = b.Dir(l, L"A"), ra = b.Dir(r, L"A"), lb = b.Dir(l, L"B"), rb = b.Dir(r, L"B");
    b.File(l, L"root", 1);
    b.File(la, L"eq", 10);
    b.File(ra, L"eq", 10);
    b.File(la, L"near", 20, kBaseTime + kSecond);
    b.File(ra, L"near", 21);
    b.File(la, L"hour", 30, kBaseTime + kHour);
    b.File(ra, L"hour", 31);
    b.File(ra, L"single", 40);
    b.File(lb, L"other", 50);
    b.File(rb, L"other", 51, kBaseTime + kHour * 4);
    ASSERT_TRUE(b.Finish());
}

TEST(Marks, FolderMarksAndCountersStayInTheirFolder) {
    TScanData s;
    FillTwoFolders(s);
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    ASSERT_EQ(GridText(s),
              "root|- 0/2\n"
              "[A\\] 2\n"
              "eq|eq 2/4\n"
              "hour|hour 1/1\n"
              "near|near 1/1\n"
              "-|single 0/3\n"
              "[B\\] 2\n"
              "other|other 1/3\n");
    ASSERT_EQ(s.TreeRowCount(), 3);

    s.CountFolderRows(1);
    const int32_t* left = s.FolderCounters.data();
    const int32_t* right = left + fcRightSide;
    EXPECT_EQ(left[fcFiles], 3);
    EXPECT_EQ(right[fcFiles], 4);
    EXPECT_EQ(left[fcSingles], 0);
    EXPECT_EQ(right[fcSingles], 1);
    EXPECT_EQ(left[fcEqual], 1);
    EXPECT_EQ(right[fcEqual], 1);
    EXPECT_EQ(left[fcWithin2s], 1);
    EXPECT_EQ(right[fcHourShift], 1);
    EXPECT_EQ(left[fcDstShift], 1);
    EXPECT_EQ(left[fcSameTime], 0);

    s.SetFolderMarks(3, 1, false, false, false);  // all right to left, selected or not
    EXPECT_EQ(GridText(s),
              "root|- 0/2\n"
              "[A\\] 2\n"
              "eq|eq 2/4\n"
              "hour|hour 1/3\n"
              "near|near 1/3\n"
              "-|single 0/3\n"
              "[B\\] 2\n"
              "other|other 1/3\n");
    s.SetFolderMarks(7, 1, true, true, false);  // by date: the 2-second and hour rules make them equal
    EXPECT_EQ(s.GetRowMark(RowOf(s, L"near")), 1);
    EXPECT_EQ(s.GetRowMark(RowOf(s, L"hour")), 1);
    s.SetFolderMarks(2, 0, false, false, false);  // the top folder has no header row
    EXPECT_EQ(s.GetRowMark(1), 2);
    s.SetFolderMarks(3, 0, false, false, false);
    EXPECT_EQ(s.GetRowMark(1), 1);
    EXPECT_EQ(s.GetRowMark(RowOf(s, L"single")), 3);
    s.SetFolderMarks(1, 2, false, false, false);
    EXPECT_EQ(s.GetRowMark(RowOf(s, L"other")), 1);
}

TEST(Selection, ToggleAllAndOutsideRange) {
    TScanData s;
    FillTwoFolders(s);
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    s.SetRowSelected(3, true);
    s.ToggleSelectAll();
    for (int32_t row = 1; row <= s.RowCount(); ++row) EXPECT_EQ(s.GetRowSelected(row), !s.IsFolderRow(row));
    s.ToggleSelectAll();
    for (int32_t row = 1; row <= s.RowCount(); ++row) EXPECT_FALSE(s.GetRowSelected(row));
    s.SetSelectedOutside(3, 5, true);
    std::string selected;
    for (int32_t row = 1; row <= s.RowCount(); ++row) selected += s.GetRowSelected(row) ? '1' : '0';
    EXPECT_EQ(selected, "11000111");
}

TEST(Stats, CountsPerSide) {
    TScanData s;
    FillTwoFolders(s);
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    s.SetRowSelected(RowOf(s, L"eq"), true);
    s.SetRowSelected(RowOf(s, L"single"), true);
    s.CycleRowMark(RowOf(s, L"near"));  // 1 -> 2
    s.CalcStats(true);
    const TCmpStats& l = s.LeftStats;
    const TCmpStats& r = s.RightStats;
    EXPECT_EQ(l.FileCount, 5);
    EXPECT_EQ(l.FileBytes, 111u);
    EXPECT_EQ(r.FileCount, 5);
    EXPECT_EQ(r.FileBytes, 153u);
    EXPECT_EQ(l.SingleCount, 1);
    EXPECT_EQ(l.SingleBytes, 1u);
    EXPECT_EQ(r.SingleCount, 1);
    EXPECT_EQ(l.EqualCount, 1);
    EXPECT_EQ(r.EqualBytes, 10u);
    // near (1 s) and hour (the daylight hour) show as of the same time under the rules, and count so.
    EXPECT_EQ(l.NewerCount, 0);
    EXPECT_EQ(l.NewerBytes, 0u);
    EXPECT_EQ(l.OlderCount, 1);       // other
    EXPECT_EQ(r.NewerCount, 1);
    EXPECT_EQ(r.NewerBytes, 51u);
    EXPECT_EQ(r.OlderCount, 0);
    EXPECT_EQ(l.SameTimeCount, 2);    // near, hour; eq is marked equal
    EXPECT_EQ(l.SameTimeBytes, 50u);
    EXPECT_EQ(r.SameTimeCount, 2);
    EXPECT_EQ(r.SameTimeBytes, 52u);
    EXPECT_EQ(l.MarkedCount, 2);      // root, near
    EXPECT_EQ(l.MarkedBytes, 21u);
    EXPECT_EQ(r.MarkedCount, 2);      // single, other
    EXPECT_EQ(r.MarkedBytes, 91u);
    EXPECT_EQ(l.SelectedCount, 1);
    EXPECT_EQ(r.SelectedCount, 2);
    EXPECT_EQ(r.SelectedBytes, 50u);
    EXPECT_EQ(r.SelectedEqualCount, 1);

    s.CalcRowStats(RowOf(s, L"eq"));
    EXPECT_EQ(s.LeftStats.SelectedCount, 1);
    EXPECT_EQ(s.LeftStats.SelectedBytes, 10u);
    EXPECT_EQ(s.RightStats.SelectedEqualCount, 1);
    EXPECT_EQ(s.LeftStats.FileCount, 0);
    s.CalcRowStats(RowOf(s, L"root"));  // not selected
    EXPECT_EQ(s.LeftStats.SelectedCount, 0);
}

// The selection and mark figures that the window asks for at every idle moment are kept as the
// rows change, never counted at the asking: after every kind of change they equal a full count.
TEST(Stats, KeptFiguresEqualAFullCountAfterEveryChange) {
    TScanData s;
    FillTwoFolders(s);
    TFileFilter onlyA;
    onlyA.Include = L"eq;near;single";
    TFileFilter all;
    all.Include = L"*";
    const int32_t header = 2;  // the row of folder A
    struct TStep {
        const char* Name;
        std::function<void()> Change;
    };
    const TStep steps[] = {
        {"rows made", [&] { ASSERT_EQ(TRowsCall{}.Run(s), 0u); }},
        {"one row selected", [&] { s.SetRowSelected(RowOf(s, L"eq"), true); }},
        {"the same row selected again", [&] { s.SetRowSelected(RowOf(s, L"eq"), true); }},
        {"a header row selected", [&] { s.SetRowSelected(header, true); }},
        {"rows out of range", [&] {
             s.SetRowSelected(0, true);
             s.SetRowSelected(99, true);
             s.CycleRowMark(99);
         }},
        {"a mark clicked", [&] { s.CycleRowMark(RowOf(s, L"near")); }},
        {"a mark clicked twice more", [&] {
             s.CycleRowMark(RowOf(s, L"near"));
             s.CycleRowMark(RowOf(s, L"single"));
         }},
        {"a range", [&] { s.SetSelectedOutside(3, 5, true); }},
        {"from left", [&] { s.SetMarkFromLeft(); }},
        {"from right", [&] { s.SetMarkFromRight(); }},
        {"reversed", [&] { s.ReverseMarks(); }},
        {"cleared", [&] { s.ClearMarks(false); }},
        {"by date, newer to older", [&] { s.SetMarksByDate(true, false, false, false); }},
        {"cleared in the content view", [&] { s.ClearMarks(true); }},
        {"by date, older to newer", [&] { s.SetMarksByDate(false, true, true, false); }},
        {"all selected", [&] { s.ToggleSelectAll(); }},
        {"a range cleared", [&] { s.SetSelectedOutside(4, 4, false); }},
        {"all selected again", [&] { s.ToggleSelectAll(); }},
        {"none selected", [&] { s.ToggleSelectAll(); }},
        {"folder A right to left", [&] { s.SetFolderMarks(3, 1, false, false, false); }},
        {"the top folder left to right", [&] { s.SetFolderMarks(2, 0, false, false, false); }},
        {"folder A by date", [&] { s.SetFolderMarks(7, 1, true, true, false); }},
        {"folder B reset", [&] { s.SetFolderMarks(1, 2, false, false, false); }},
        {"rows made again with their marks", [&] {
             s.ToggleSelectAll();
             s.CycleRowMark(RowOf(s, L"hour"));
             s.StoreMarks();
             ASSERT_EQ(TRowsCall{}.Run(s), 0u);
         }},
        {"filtered", [&] {
             s.StoreMarks();
             s.ApplyFileFilter(onlyA, 1, 2);
             ASSERT_EQ(TRowsCall{}.Run(s), 0u);
         }},
        {"filter taken off", [&] {
             s.ApplyFileFilter(all, 1, 2);
             ASSERT_EQ(TRowsCall{}.Run(s), 0u);
         }},
        {"view cleared", [&] { s.ClearView(); }},
        {"rows made after the clearing", [&] { ASSERT_EQ(TRowsCall{}.Run(s), 0u); }},
        {"store cleared", [&] { s.ClearScanData(); }},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change();
        TCmpStats l, r;
        s.CalcListStats(s.lstShadow, l, r);
        const TRowFigures& kept = s.RowFigures();
        EXPECT_EQ(kept.Selected[0], l.SelectedCount);
        EXPECT_EQ(kept.Selected[1], r.SelectedCount);
        EXPECT_EQ(kept.Marked[0], l.MarkedCount);
        EXPECT_EQ(kept.Marked[1], r.MarkedCount);
    }
}

// The old store's marks, after a refresh that changed some files.
TEST(KeepMarks, SurviveARefreshWhereTheRowAllowsThem) {
    TScanData old;
    {
        TStoreBuilder b(old);
        const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
        const int la = b.Dir(l, L"A"), ra = b.Dir(r, L"A");
        b.File(la, L"keep", 1, kBaseTime + kHour * 2);
        b.File(ra, L"keep", 2);
        b.File(la, L"becomes_equal", 1, kBaseTime + kHour * 2);
        b.File(ra, L"becomes_equal", 2);
        b.File(la, L"old_name", 3);
        b.File(l, L"gone", 3);
        b.File(ra, L"Side", 4);
        b.File(la, L"grown", 5, kBaseTime + kHour * 2);
        ASSERT_TRUE(b.Finish());
    }
    ASSERT_EQ(TRowsCall{}.Run(old), 0u);
    for (const wchar_t* n : {L"keep", L"becomes_equal"}) {
        const int32_t row = RowOf(old, n);
        old.CycleRowMark(row);  // 2 -> 3
        old.SetRowSelected(row, true);
    }
    old.CycleRowMark(RowOf(old, L"old_name"));  // 2 -> 1
    old.CycleRowMark(RowOf(old, L"Side"));      // 3 -> 1
    old.CycleRowMark(RowOf(old, L"grown"));     // 2 -> 1
    old.StoreMarks();

    TScanData fresh;
    {
        TStoreBuilder b(fresh);
        const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
        const int la = b.Dir(l, L"A"), ra = b.Dir(r, L"A");
        b.File(l, L"added", 1);
        b.File(la, L"KEEP", 1, kBaseTime + kHour * 2);  // the case of a name does not matter
        b.File(ra, L"keep", 2);
        b.File(la, L"becomes_equal", 2);
        b.File(ra, L"becomes_equal", 2);
        b.File(la, L"new_name", 3);
        b.File(la, L"side", 4);  // now on the left: a mark of the right file does not move over
        b.File(la, L"grown", 5, kBaseTime + kHour * 2);  // now with a partner on the right
        b.File(ra, L"grown", 6);
        ASSERT_TRUE(b.Finish());
    }
    fresh.CopyMarksFrom(old);
    ASSERT_EQ(TRowsCall{}.Run(fresh), 0u);
    EXPECT_EQ(GridText(fresh),
              "added|- 0/2\n"
              "[A\\] 2\n"
              "becomes_equal|becomes_equal 2/4*\n"
              "grown|grown 1/1\n"
              "KEEP|keep 1/3*\n"
              "new_name|- 0/2\n"
              "side|- 0/2\n");

    // Without restoring, rows carry their default marks.
    TRowsCall plain;
    plain.Restore = false;
    ASSERT_EQ(plain.Run(fresh), 0u);
    EXPECT_EQ(fresh.GetRowMark(RowOf(fresh, L"KEEP")), 2);
    EXPECT_FALSE(fresh.GetRowSelected(RowOf(fresh, L"KEEP")));

    TScanData empty;
    empty.CopyMarksFrom(old);
    old.CopyMarksFrom(empty);
    ASSERT_EQ(TRowsCall{}.Run(old), 0u);
    EXPECT_EQ(old.GetRowMark(RowOf(old, L"keep")), 3);
}

// A refresh keeps the marks the person gave; every other row takes the default of the state it
// has now. Each file is a pair whose left file is newer in the old store; in the new one either
// still so, or its right file was edited since (newer). What the person did to its row before:
enum class TDone { Nothing, Click1, Click2, Click3, ClickThenDefault, FromLeft, FromRight, Cleared, Single };

TEST(KeepMarks, OnlyThePersonsMarksOutliveTheStateTheyWereGivenIn) {
    struct Case {
        const wchar_t* Name;
        TDone Done;
        bool RightEdited;
        int Mark;  // after the refresh
    };
    const Case cases[] = {
        {L"a_untouched", TDone::Nothing, false, 2},
        {L"b_untouched_edited", TDone::Nothing, true, 3},     // the default of the new state
        {L"c_clicked", TDone::Click1, true, 3},              // 2 -> 3, kept
        {L"d_clicked_twice", TDone::Click2, true, 1},        // 2 -> 3 -> 1, kept
        {L"e_clicked_back", TDone::Click3, true, 2},         // back to 2 by hand: still the person's
        {L"f_then_default", TDone::ClickThenDefault, true, 3},  // the default command gives the row back
        {L"g_from_left", TDone::FromLeft, true, 3},          // what the row had anyway
        {L"h_from_right", TDone::FromRight, false, 3},
        {L"i_cleared", TDone::Cleared, true, 1},
        {L"j_single_then_paired", TDone::Single, true, 3},   // a left single that now has a newer partner
    };
    auto fill = [&](TScanData& s, bool refreshed) {
        TStoreBuilder b(s);
        const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
        for (const Case& c : cases) {
            b.File(l, c.Name, 10, kBaseTime + kHour * 2);
            if (c.Done == TDone::Single && !refreshed) continue;
            if (refreshed && c.RightEdited) b.File(r, c.Name, 11, kBaseTime + kHour * 5);
            else b.File(r, c.Name, 10, kBaseTime);
        }
        ASSERT_TRUE(b.Finish());
    };
    TScanData old;
    fill(old, false);
    ASSERT_EQ(TRowsCall{}.Run(old), 0u);
    auto only = [&](int32_t row) {
        for (int32_t k = 1; k <= old.RowCount(); ++k) old.SetRowSelected(k, k == row);
    };
    for (const Case& c : cases) {
        const int32_t row = RowOf(old, c.Name);
        ASSERT_EQ(old.GetRowMark(row), 2);
        only(row);
        switch (c.Done) {
        case TDone::Click3: old.CycleRowMark(row); [[fallthrough]];
        case TDone::Click2: old.CycleRowMark(row); [[fallthrough]];
        case TDone::Click1: old.CycleRowMark(row); break;
        case TDone::ClickThenDefault:
            old.CycleRowMark(row);
            old.SetMarksByDate(true, true, true, false);
            break;
        case TDone::FromLeft: old.SetMarkFromLeft(); break;
        case TDone::FromRight: old.SetMarkFromRight(); break;
        case TDone::Cleared: old.ClearMarks(false); break;
        default: break;
        }
    }
    only(RowOf(old, L"a_untouched"));
    old.StoreMarks();

    TScanData fresh;
    fill(fresh, true);
    fresh.CopyMarksFrom(old);
    ASSERT_EQ(TRowsCall{}.Run(fresh), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row of " << std::string(c.Name, c.Name + wcslen(c.Name)));
        EXPECT_EQ(fresh.GetRowMark(RowOf(fresh, c.Name)), c.Mark);
        EXPECT_EQ(fresh.GetRowSelected(RowOf(fresh, c.Name)), c.Done == TDone::Nothing && !c.RightEdited);
    }

    // A mark kept by a refresh is still the person's at the next one, and at a rebuild.
    fresh.StoreMarks();
    TScanData third;
    fill(third, true);
    third.CopyMarksFrom(fresh);
    ASSERT_EQ(TRowsCall{}.Run(third), 0u);
    third.StoreMarks();
    ASSERT_EQ(TRowsCall{}.Run(third), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "third, row of " << std::string(c.Name, c.Name + wcslen(c.Name)));
        EXPECT_EQ(third.GetRowMark(RowOf(third, c.Name)), c.Mark);
    }
}

// A rebuild of the rows (another sort, filter or view) keeps what a command gave where that is
// not the row's default: here by date in the content view, on a pair whose contents differ.
TEST(KeepMarks, ARebuildKeepsACommandsMarkThatIsNotTheDefault) {
    TScanData s;
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    b.File(l, L"x", 3, kBaseTime + kHour * 3);
    b.File(r, L"x", 4);
    ASSERT_TRUE(b.Finish());
    SetContentResult(s, L"X", false);
    ASSERT_EQ(ContentCall().Run(s), 0u);
    ASSERT_EQ(GridText(s), "x|x 9/7\n");
    s.ToggleSelectAll();
    s.SetMarksByDate(true, true, true, false);
    ASSERT_EQ(GridText(s), "x|x 9/2*\n");
    s.StoreMarks();
    ASSERT_EQ(ContentCall().Run(s), 0u);
    EXPECT_EQ(GridText(s), "x|x 9/2*\n");
}

// Two folders of one side whose names differ only in case are two folders: a mark goes back to
// the file of the folder it was given in.
TEST(KeepMarks, FoldersDifferingInCaseKeepTheirOwnMarks) {
    auto fill = [](TScanData& s, bool refreshed) {
        TStoreBuilder b(s);
        const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
        const int lower = b.Dir(l, L"Docs"), upper = b.Dir(l, L"DOCS"), right = b.Dir(r, L"Docs");
        b.File(lower, L"a.txt", 1);
        b.File(right, L"a.txt", 1);
        if (refreshed) b.File(lower, L"b.txt", 2);  // new beside its twin's b.txt, which has gone
        b.File(upper, L"a.txt", 3);
        if (!refreshed) b.File(upper, L"b.txt", 4);
        ASSERT_TRUE(b.Finish());
    };
    TScanData old;
    fill(old, false);
    ASSERT_EQ(TRowsCall{}.Run(old), 0u);
    ASSERT_EQ(GridText(old),
              "[Docs\\] 2\n"
              "a.txt|a.txt 2/4\n"
              "[DOCS\\] 0\n"
              "a.txt|- 0/2\n"
              "b.txt|- 0/2\n");
    old.CycleRowMark(4);  // DOCS\a.txt: 2 -> 1
    old.CycleRowMark(5);  // DOCS\b.txt: 2 -> 1
    old.StoreMarks();

    TScanData fresh;
    fill(fresh, true);
    fresh.CopyMarksFrom(old);
    ASSERT_EQ(TRowsCall{}.Run(fresh), 0u);
    EXPECT_EQ(GridText(fresh),
              "[Docs\\] 2\n"
              "a.txt|a.txt 2/4\n"
              "b.txt|- 0/2\n"
              "[DOCS\\] 0\n"
              "a.txt|- 0/1\n");

    // A folder renamed only in case, with no twin on its side, is still the same folder.
    auto fillOne = [](TScanData& s, const wchar_t* leftName) {
        TStoreBuilder b(s);
        const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
        b.File(b.Dir(l, leftName), L"a.txt", 1);
        b.File(b.Dir(r, L"Docs"), L"a.txt", 5);  // same time, other size: no mark of its own
        ASSERT_TRUE(b.Finish());
    };
    TScanData before, renamed;
    fillOne(before, L"Docs");
    fillOne(renamed, L"docs");
    ASSERT_EQ(TRowsCall{}.Run(before), 0u);
    before.CycleRowMark(RowOf(before, L"a.txt"));  // 1 -> 2
    before.StoreMarks();
    renamed.CopyMarksFrom(before);
    ASSERT_EQ(TRowsCall{}.Run(renamed), 0u);
    EXPECT_EQ(renamed.GetRowMark(RowOf(renamed, L"a.txt")), 2);
}

TEST(FileFilter, HidingOneSideOfAPairKeepsThePair) {
    TScanData s;
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    b.File(l, L"pair.txt", 1);
    b.File(r, L"pair.txt", 2000);
    b.File(l, L"small.txt", 5);
    b.File(r, L"big.txt", 5000);
    b.File(l, L"skip.tmp", 9000);
    ASSERT_TRUE(b.Finish());
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    s.ToggleSelectAll();
    s.StoreMarks();

    TFileFilter filter;
    filter.Include = L"*.txt";
    filter.bUseSize = true;
    filter.SizePos = 0;  // at least
    filter.SizeA = 1;
    filter.SizeDegreeA = 1;  // 1 KB
    s.ApplyFileFilter(filter, 1, 2);
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    // The pair stays (its right file passes), selected; big.txt passes alone.
    EXPECT_EQ(GridText(s),
              "-|big.txt 0/3*\n"
              "pair.txt|pair.txt 1/1*\n");

    // The report's bit was kept and is still set on every file.
    TRowsCall report;
    report.ToGrid = false;
    report.FilterMask = 2;
    ASSERT_EQ(report.Run(s), 0u);
    s.CalcStats(false);
    EXPECT_EQ(s.LeftStats.FileCount + s.RightStats.FileCount, 5);

    // A file hidden by the table's filter loses its kept selection.
    filter.Include = L"*.*";
    filter.bUseSize = false;
    filter.Exclude = L"*.txt";
    filter.bUseExclude = true;
    s.ApplyFileFilter(filter, 1, 2);
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    EXPECT_EQ(GridText(s), "skip.tmp|- 0/2\n");
    filter.bUseExclude = false;
    s.ApplyFileFilter(filter, 1, 2);
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    EXPECT_EQ(GridText(s),
              "-|big.txt 0/3\n"
              "pair.txt|pair.txt 1/1\n"
              "skip.tmp|- 0/2\n"
              "small.txt|- 0/2\n");
}

TEST(RememberedRow, FoundAgainAfterAResort) {
    TScanData s;
    FillTwoFolders(s);
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    const int32_t nearRow = RowOf(s, L"near");
    s.RememberRow(nearRow - 1);
    EXPECT_EQ(s.FindRememberedRow(), nearRow);
    TRowsCall bySize;
    bySize.Sort.Column = 3;
    ASSERT_EQ(bySize.Run(s), 0u);
    ASSERT_NE(RowOf(s, L"near"), nearRow);
    EXPECT_EQ(s.FindRememberedRow(), RowOf(s, L"near"));

    // A right-only file is remembered by its right record; a hidden one is gone.
    s.RememberRow(RowOf(s, L"single") - 1);
    EXPECT_EQ(s.FindRememberedRow(), RowOf(s, L"single"));
    TRowsCall noSingles;
    noSingles.Show = 0xDF & ~0x10;
    ASSERT_EQ(noSingles.Run(s), 0u);
    EXPECT_EQ(s.FindRememberedRow(), -1);

    // A header row remembers nothing, so the last file stays remembered.
    ASSERT_EQ(TRowsCall{}.Run(s), 0u);
    s.RememberRow(1);  // grid row 2: the header of A
    EXPECT_EQ(s.FindRememberedRow(), RowOf(s, L"single"));
}

} // namespace
