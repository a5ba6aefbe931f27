// The comparison grid's marking logic against a fake row model, with no window.
#include "controls/BKM_DGrid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Rows 0..count-1 of a table: row 0 is the caption; `skipped` are folder header rows.
struct TFakeRows {
    // Indexed by grid row, caption included, so its size must match the grid's row count before a
    // callback runs; at() then turns a row outside the table into an exception.
    std::vector<bool> marked;
    std::set<int> skipped;

    // The lambdas keep this object's address, so it must stay in place while the grid can still
    // call them.
    void Attach(TBKM_DGrid& grid) {
        grid.SetMarkCallbacks([this](int row, bool on) { marked.at(static_cast<size_t>(row)) = on; },
                              [this](int from, int to, bool on) {
                                  // Writes the rows outside from..to and leaves the range itself
                                  // as it was. With 12 rows, from = to = 4 and on = false, rows 0
                                  // to 3 and 5 to 11 are cleared and row 4 keeps its mark.
                                  for (int r = 0; r < static_cast<int>(marked.size()); ++r)
                                      if (r < from || r > to) marked[static_cast<size_t>(r)] = on;
                              },
                              [this](int row) { return static_cast<bool>(marked.at(static_cast<size_t>(row))); },
                              [this](int row) { return skipped.count(row) > 0; });
    }
    std::set<int> Marked() const {
        std::set<int> s;
        for (size_t r = 0; r < marked.size(); ++r)
            if (marked[r]) s.insert(static_cast<int>(r));
        return s;
    }
};

const int KRowHeight = 20;
// The height set below counts one more pixel per row for its grid line: (20 + 1) * (10 + 1) = 231,
// the caption plus ten rows. The page cases rely on this ten, as in PgDn from row 1 to row 11.
const int KVisibleRows = 10;

// A grid with no window whose client area holds the caption row and ten rows.
void SetUpGrid(TBKM_DGrid& grid, int rows) {
    grid.SetColCount(3);
    grid.SetFixedCols(0);
    grid.SetDefaultRowHeight(KRowHeight);
    grid.SetRowCount(rows);
    grid.SetFixedRows(rows > 0 ? 1 : 0);
    grid.SetOptions(goFixedHorzLine | goHorzLine | goRowSelect);
    grid.SetBounds(0, 0, 300, (KRowHeight + 1) * (KVisibleRows + 1));
}

// The meaning of keyOrRow follows kind: a virtual key code for Key, a grid row for Click, and
// nothing for the two wheel kinds, which pass 0.
struct TAction {
    enum TKind { Key, Click, WheelDown, WheelUp } kind;
    int keyOrRow;
    TShiftState shift;
};

TAction Key(WORD key, TShiftState shift = 0) { return {TAction::Key, key, shift}; }
TAction Click(int row, TShiftState shift) { return {TAction::Click, row, shift}; }

// The state to start from, the actions run in order, and the state wanted after the last one.
// States in between are not checked.
struct TMarkCase {
    const char* name;
    int rows;
    std::set<int> skipped;
    int cursor, anchor;
    std::set<int> marked;
    std::vector<TAction> actions;
    int wantCursor, wantAnchor;
    std::set<int> wantMarked;
    int startTop, wantTop;  // -1: not set, not checked
};

// A set iterates in ascending order, so equal sets give equal text whatever order the rows were
// marked in; rows 5 and 3 become "{3 5 }".
std::string Show(const std::set<int>& s) {
    std::string r = "{";
    for (int v : s) r += std::to_string(v) + " ";
    return r + "}";
}

}  // namespace

TEST(DGridMarking, KeysAndClicksMoveTheCursorAndMarkRows) {
    const TShiftState L = ssLeft;
    // In the first case row 4 is skipped, so Down from 3 lands on 5 and the mark moves along. With
    // Shift the anchor stays: two presses from 5 give the range 5 to 7, and the old marks on 2 and
    // 9 go because they lie outside it. Ctrl with a moving key leaves marks and anchor alone,
    // which is why cursor and anchor are wanted separately. Up from row 2 under a header on row 1
    // has no row to land on, so only the top row changes, from 2 to 1.
    const TMarkCase cases[] = {
        {"Down over a skipped header row", 12, {1, 4}, 3, 3, {3}, {Key(VK_DOWN)}, 5, 5, {5}, -1, -1},
        {"Down clears marks left by an earlier range", 12, {}, 3, 3, {2, 3, 9}, {Key(VK_DOWN)}, 4, 4, {4}, -1, -1},
        {"Down on the last row stays", 8, {}, 7, 7, {7}, {Key(VK_DOWN)}, 7, 7, {7}, -1, -1},
        {"Up from row 2 under the first header keeps the cursor and shows the header", 40, {1}, 2, 2, {2},
         {Key(VK_UP)}, 2, 2, {2}, 2, 1},
        {"Up over a header lands on the row above it", 12, {1, 5}, 6, 6, {6}, {Key(VK_UP)}, 4, 4, {4}, -1, -1},
        {"Shift+Down from row 5 to 7 marks exactly 5 to 7", 12, {}, 5, 5, {2, 5, 9},
         {Key(VK_DOWN, ssShift), Key(VK_DOWN, ssShift)}, 7, 5, {5, 6, 7}, -1, -1},
        {"Shift+Up shrinks a range back to its anchor", 12, {}, 5, 5, {5},
         {Key(VK_DOWN, ssShift), Key(VK_DOWN, ssShift), Key(VK_UP, ssShift)}, 6, 5, {5, 6}, -1, -1},
        {"a Shift range over a header leaves the header unmarked", 12, {4}, 3, 3, {3},
         {Key(VK_DOWN, ssShift)}, 5, 3, {3, 5}, -1, -1},
        {"Ctrl+Space on a marked row unmarks it alone", 12, {}, 3, 1, {2, 3, 5}, {Key(VK_SPACE, ssCtrl)}, 3, 3,
         {2, 5}, -1, -1},
        {"Ctrl+Space on an unmarked row marks it", 12, {}, 4, 1, {2}, {Key(VK_SPACE, ssCtrl)}, 4, 4, {2, 4}, -1, -1},
        {"Space marks the cursor row and keeps the others", 12, {}, 4, 2, {2}, {Key(VK_SPACE)}, 4, 4, {2, 4}, -1, -1},
        {"Space on a marked row changes nothing", 12, {}, 4, 2, {4}, {Key(VK_SPACE)}, 4, 2, {4}, -1, -1},
        {"Shift+Space does nothing", 12, {}, 4, 2, {4}, {Key(VK_SPACE, ssShift)}, 4, 2, {4}, -1, -1},
        {"Ctrl+Down moves the cursor only", 12, {3}, 2, 2, {2}, {Key(VK_DOWN, ssCtrl)}, 4, 2, {2}, -1, -1},
        {"Alt+Down does nothing", 12, {}, 2, 2, {2}, {Key(VK_DOWN, ssAlt)}, 2, 2, {2}, -1, -1},
        {"PgDn moves a window's rows and marks alone; the top row follows", 100, {}, 1, 1, {1, 50},
         {Key(VK_NEXT)}, 11, 11, {11}, -1, 11},
        {"PgDn stops at the last row", 15, {}, 10, 10, {}, {Key(VK_NEXT)}, 14, 14, {14}, -1, -1},
        {"PgDn onto a header steps over it", 30, {11}, 1, 1, {}, {Key(VK_NEXT)}, 12, 12, {12}, -1, -1},
        {"PgUp stops at the first row", 30, {}, 6, 6, {6}, {Key(VK_PRIOR)}, 1, 1, {1}, -1, -1},
        {"Shift+PgDn marks the range", 30, {}, 2, 2, {}, {Key(VK_NEXT, ssShift)}, 12, 2,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, -1, -1},
        {"Home under a header lands below it and shows it", 40, {1}, 30, 30, {30}, {Key(VK_HOME)}, 2, 2, {2}, 25, 1},
        {"End marks the last row alone", 40, {}, 3, 3, {3, 4}, {Key(VK_END)}, 39, 39, {39}, -1, -1},
        {"Ctrl+End moves only", 40, {}, 3, 3, {3}, {Key(VK_END, ssCtrl)}, 39, 3, {3}, -1, -1},
        {"Shift+Home marks from the anchor to the first row", 40, {}, 4, 4, {4}, {Key(VK_HOME, ssShift)}, 1, 4,
         {1, 2, 3, 4}, -1, -1},
        {"a plain click marks the row alone", 12, {}, 3, 3, {2, 3}, {Click(6, L)}, 6, 6, {6}, -1, -1},
        {"Ctrl+click toggles the row and keeps the others", 12, {}, 3, 3, {2}, {Click(5, L | ssCtrl)}, 5, 5, {2, 5},
         -1, -1},
        {"Shift+click marks from the anchor", 12, {}, 3, 3, {3, 9}, {Click(6, L | ssShift)}, 6, 3, {3, 4, 5, 6},
         -1, -1},
        {"Shift+Ctrl+click marks from the anchor too", 12, {}, 3, 3, {3, 9}, {Click(6, L | ssShift | ssCtrl)}, 6, 3,
         {3, 4, 5, 6}, -1, -1},
        {"a right click keeps a multi-row selection", 12, {}, 3, 2, {2, 3, 4}, {Click(6, ssRight)}, 3, 2, {2, 3, 4},
         -1, -1},
        {"a click without left or right button unmarks all but the cursor row", 12, {}, 3, 2, {2, 3, 5},
         {Click(6, 0)}, 3, 2, {3}, -1, -1},
        {"the wheel moves as the arrow keys do", 12, {}, 3, 3, {3},
         {{TAction::WheelDown, 0, 0}, {TAction::WheelDown, 0, ssShift}, {TAction::WheelUp, 0, ssCtrl}}, 4, 4, {4, 5},
         -1, -1},
        {"a grid with only the caption row ignores keys and clicks", 1, {}, 1, 1, {},
         {Key(VK_DOWN), Key(VK_SPACE), Click(0, L)}, 1, 1, {}, -1, -1},
        // After any action that marks another row than the cursor row, or takes the cursor off
        // the row marked alone, a plain move must clear every other mark.
        {"single mark: Ctrl+Space then Down", 12, {}, 2, 2, {},
         {Key(VK_DOWN), Key(VK_DOWN, ssCtrl), Key(VK_SPACE, ssCtrl), Key(VK_DOWN)}, 5, 5, {5}, -1, -1},
        {"single mark: Ctrl+click then Down", 12, {}, 2, 2, {}, {Key(VK_DOWN), Click(7, L | ssCtrl), Key(VK_DOWN)},
         8, 8, {8}, -1, -1},
        {"single mark: Shift range then Up", 12, {}, 2, 2, {},
         {Key(VK_DOWN), Key(VK_DOWN, ssShift), Key(VK_DOWN, ssShift), Key(VK_UP)}, 4, 4, {4}, -1, -1},
        {"single mark: Ctrl move then Down", 12, {}, 2, 2, {}, {Key(VK_DOWN), Key(VK_DOWN, ssCtrl), Key(VK_DOWN)}, 5,
         5, {5}, -1, -1},
        {"single mark: Shift+click then Down", 12, {}, 2, 2, {}, {Click(4, L), Click(6, L | ssShift), Key(VK_DOWN)},
         7, 7, {7}, -1, -1},
        {"single mark: Ctrl move and Space then Down", 12, {}, 2, 2, {},
         {Key(VK_DOWN), Key(VK_DOWN, ssCtrl), Key(VK_SPACE), Key(VK_DOWN)}, 5, 5, {5}, -1, -1},
    };
    for (const TMarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid and model for each case, since the grid carries state from one action to the
        // next that would leak into the following case.
        TBKM_DGrid grid(nullptr);
        SetUpGrid(grid, c.rows);
        TFakeRows rows;
        rows.marked.assign(static_cast<size_t>(c.rows), false);
        // The starting marks go straight into the model, so the grid is not told of them and has
        // to find or clear them through its callbacks.
        for (int r : c.marked) rows.marked[static_cast<size_t>(r)] = true;
        rows.skipped = c.skipped;
        rows.Attach(grid);
        grid.SetCursorRow(c.cursor);
        // Set apart from the cursor because several cases start with the two on different rows,
        // such as cursor 3 and anchor 1.
        grid.SetAnchorRow(c.anchor);
        if (c.startTop >= 0) grid.SetTopRow(c.startTop);
        for (const TAction& a : c.actions) {
            switch (a.kind) {
                case TAction::Key: grid.HandleMarkKey(static_cast<WORD>(a.keyOrRow), a.shift); break;
                case TAction::Click: grid.MouseClick(a.keyOrRow, a.shift); break;
                case TAction::WheelDown: grid.WheelDown(a.shift); break;
                case TAction::WheelUp: grid.WheelUp(a.shift); break;
            }
        }
        EXPECT_EQ(grid.CursorRow(), c.wantCursor);
        EXPECT_EQ(grid.AnchorRow(), c.wantAnchor);
        EXPECT_EQ(Show(rows.Marked()), Show(c.wantMarked));
        // Checked only where the cursor is meant to end on another row; the cases that stay put
        // make no claim about the grid's current row.
        if (c.wantCursor != c.cursor) {
            EXPECT_EQ(grid.Row(), c.wantCursor) << "the grid's current row follows the cursor";
        }
        if (c.wantTop >= 0) {
            EXPECT_EQ(grid.TopRow(), c.wantTop);
        }
    }
}

TEST(DGridMarking, CursorAndAnchorOutOfRangeAreClampedFirst) {
    TBKM_DGrid grid(nullptr);
    SetUpGrid(grid, 6);
    TFakeRows rows;
    rows.marked.assign(6, false);
    rows.Attach(grid);
    // Six rows leave 1 to 5 for data, so the cursor is taken as 5 and the anchor as 1. Shift+Up
    // then moves the cursor to 4 and marks 1 to 4.
    grid.SetCursorRow(40);
    grid.SetAnchorRow(-3);
    grid.HandleMarkKey(VK_UP, ssShift);
    EXPECT_EQ(grid.CursorRow(), 4);
    EXPECT_EQ(grid.AnchorRow(), 1);
    EXPECT_EQ(Show(rows.Marked()), Show({1, 2, 3, 4}));
}

TEST(DGridMarking, SettingTheCursorFromOutsideEndsTheSingleMark) {
    TBKM_DGrid grid(nullptr);
    SetUpGrid(grid, 30);
    TFakeRows rows;
    rows.marked.assign(30, false);
    rows.Attach(grid);
    grid.SetCursorRow(1);
    // Six moves from row 1 end on row 7, with the mark of each row left behind cleared on the way.
    for (int i = 0; i < 6; ++i) grid.HandleMarkKey(VK_DOWN, 0);
    ASSERT_EQ(Show(rows.Marked()), Show({7}));
    // The owner marks a row behind the grid's back (a navigator folder, select all) and moves
    // the cursor: the next plain move still leaves only the cursor row marked.
    rows.marked[20] = true;
    grid.SetCursorRow(9);
    // Down from 9 gives 10. Clearing just row 7, the last one the grid marked itself, would leave
    // row 20 marked.
    grid.HandleMarkKey(VK_DOWN, 0);
    EXPECT_EQ(Show(rows.Marked()), Show({10}));
}
