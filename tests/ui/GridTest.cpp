// The draw grid: cell geometry with fixed cells and lines, the largest top-left cell, scroll bars,
// column sizing with the mouse, and the current cell.
#include "ui/ZUI_Form.h"
#include "ui/ZUI_Grids.h"

#include "tests/common/WindowTests.h"

#include "base/BKM_unit_Thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

// These tests drive a real draw grid and compare the geometry, scroll position and current cell it
// reports with numbers worked out by hand from one shared layout. The DrawGrid tests give the grid
// no parent and call its methods directly. The DrawGridWindow tests put it on a shown form, send
// it window messages, and read back window styles, scroll info or the cells drawn. Steps inside a
// test build on each other, so their order matters. The constant is set during static
// initialization, so UseUnmanagedTestWindows runs before any test body.
const bool KUnmanaged = UseUnmanagedTestWindows();

void Pump() { PumpWaitingMessages(); }

// Rectangles are compared as text so that a failure prints coordinates. Four 32-bit values of up
// to 11 characters, five punctuation marks and the terminator need at most 50 of the 64 bytes.
std::string Text(const RECT& r) {
    char buf[64];
    snprintf(buf, sizeof buf, "(%ld,%ld,%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return buf;
}

// 4 columns of 50 (the first fixed), rows of 20 with a fixed row of 30, lines of 2; the client
// area is 200 x 150 without a window.
void SetUpGrid(TDrawGrid& g) {
    g.SetColCount(4);
    g.SetRowCount(100);
    g.SetDefaultColWidth(50);
    g.SetDefaultRowHeight(20);
    g.SetRowHeight(0, 30);
    // Each cell is followed by its line, so columns step by 52 and ordinary rows by 22, and the
    // scrolling cells start at (52,32). The expected numbers in the tests rest on these steps.
    g.SetGridLineWidth(2);
    g.SetBounds(0, 0, 200, 150);
}

}  // namespace

TEST(DrawGrid, CellRectsAndHitsCountFixedCellsLinesAndTheTopLeftCell) {
    TDrawGrid g(nullptr);
    SetUpGrid(g);
    g.SetRowHeight(3, 40);
    // Column 1 and rows 1 and 2 are now scrolled out, so cell (2,3) sits right after the fixed
    // cells. Row 3 runs from 32 to 72, and its line puts row 4 at 74.
    g.SetTopLeft(2, 3);
    struct Case {
        int col, row;
        const char* rect;
    } cases[] = {
        {0, 0, "(0,0,50,30)"},     // fixed corner
        {2, 0, "(52,0,102,30)"},   // fixed row over the first scrolled column
        {0, 3, "(0,32,50,72)"},    // fixed column beside the top row, 40 high
        {3, 4, "(104,74,154,94)"}, // below the tall row
        {1, 5, "(0,0,0,0)"},       // scrolled out to the left
        {2, 2, "(0,0,0,0)"},       // scrolled out above
        {2, 9, "(0,0,0,0)"},       // below the window
        {4, 4, "(0,0,0,0)"},       // no such column
    };
    for (const Case& c : cases) EXPECT_EQ(Text(g.CellRect(c.col, c.row)), c.rect) << c.col << "," << c.row;

    struct Hit {
        int x, y, col, row;
    } hits[] = {
        {0, 0, 0, 0},     {49, 29, 0, 0},   {50, 30, 0, 0},  // a line belongs to the cell before it
        {52, 32, 2, 3},   {103, 73, 2, 3},  {104, 74, 3, 4},
        {180, 40, -1, 3},                                    // past the last column
        {-1, 10, -1, 0},
    };
    for (const Hit& h : hits) {
        int col, row;
        g.MouseToCell(h.x, h.y, col, row);
        EXPECT_EQ(col, h.col) << h.x << "," << h.y;
        EXPECT_EQ(row, h.row) << h.x << "," << h.y;
    }
}

TEST(DrawGrid, TheTopLeftCellNeverLeavesTheWindowPartlyEmpty) {
    TDrawGrid g(nullptr);
    SetUpGrid(g);
    // 150 - 32 fixed = 118 (+ the last line, which may fall outside) holds five rows of 22.
    EXPECT_EQ(g.MaxTopLeft().y, 95);
    EXPECT_EQ(g.VisibleRowCount(), 5);
    // 200 - 52 (+2) holds two of the three scrolling columns.
    EXPECT_EQ(g.MaxTopLeft().x, 2);
    // Rows 97 to 99 now take 62 + 22 + 22 = 106 of the 120 pixels; row 96 would make it 128, so
    // the largest top row moves from 95 to 97.
    g.SetRowHeight(97, 60);
    EXPECT_EQ(g.MaxTopLeft().y, 97) << "a tall row near the end leaves room for fewer rows";
    g.SetTopLeft(3, 1000);
    EXPECT_EQ(g.TopRow(), 97);
    EXPECT_EQ(g.LeftCol(), 2);
    // Values below the scrolling range are raised to the first row after the fixed one.
    g.SetTopLeft(-1, -1);
    EXPECT_EQ(g.TopRow(), 1);
    g.SetRowCount(3);
    EXPECT_EQ(g.MaxTopLeft().y, 1);
    EXPECT_EQ(g.VisibleRowCount(), 2);
}

TEST(DrawGrid, TheCurrentCellScrollsIntoViewAndOwnersMayRefuseIt) {
    TDrawGrid g(nullptr);
    SetUpGrid(g);
    g.SetOptions(g.Options() | goRowSelect);
    g.FocusCell(1, 50);
    EXPECT_EQ(g.Row(), 50);
    // Five rows fit, so showing row 50 at the bottom puts rows 46 to 50 in the window. Going back
    // up to row 10 scrolls just far enough to make it the top row.
    EXPECT_EQ(g.TopRow(), 46) << "the row is the last one wholly shown";
    g.FocusCell(1, 10);
    EXPECT_EQ(g.TopRow(), 10);
    // Refusing row 12 leaves the current row at 10, where the last accepted move put it.
    g.OnSelectCell = [](int, int row, bool& can) { can = row != 12; };
    g.SetRow(12);
    EXPECT_EQ(g.Row(), 10);
    g.SetRow(400);
    EXPECT_EQ(g.Row(), 99) << "clamped to the last row";
    g.SetRowCount(20);
    EXPECT_EQ(g.Row(), 19);
    EXPECT_LE(g.TopRow(), g.MaxTopLeft().y);
}

TEST(DrawGridWindow, NavigationKeysMoveTheCurrentCell) {
    TForm f;
    f.SetClientSize(300, 200);
    TDrawGrid g(&f);
    SetUpGrid(g);
    // A hundred rows would otherwise bring up a vertical bar and narrow the client area.
    g.SetScrollBars(TScrollStyle::ssNone);
    g.SetBounds(0, 0, 204, 154);  // the client area inside the sunken edge is 200 x 150
    g.SetColTabStop(2, false);
    f.Show();
    Pump();
    // The PgDn case counts on five whole rows, so the test stops here if the client height
    // differs.
    ASSERT_EQ(g.ClientHeight(), 150);
    struct Case {
        const char* name;
        int col, row;
        WORD key;
        TShiftState shift;
        int wantCol, wantRow;
    } cases[] = {
        {"Down", 1, 5, VK_DOWN, 0, 1, 6},
        {"Up stops at the first row", 1, 1, VK_UP, 0, 1, 1},
        {"PgDn by the rows in the window", 1, 5, VK_NEXT, 0, 1, 10},
        {"Tab skips a column without a tab stop", 1, 5, VK_TAB, 0, 3, 5},
        {"Tab wraps to the next row", 3, 5, VK_TAB, 0, 1, 6},
        {"Tab from the last cell wraps to the first", 3, 99, VK_TAB, 0, 1, 1},
        {"Shift+Tab wraps back", 1, 5, VK_TAB, ssShift, 3, 4},
        {"Alt+Tab is no grid key", 1, 5, VK_TAB, ssAlt, 1, 5},
        {"End goes to the last column", 1, 5, VK_END, 0, 3, 5},
        {"Left stops at the fixed column", 1, 5, VK_LEFT, 0, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own starting cell, so none depends on where the last key led.
        g.FocusCell(c.col, c.row);
        BYTE state[256];
        GetKeyboardState(state);
        BYTE held[256];
        // WM_KEYDOWN carries no Shift or Alt state, so the modifiers are set in the thread's key
        // table, where the high bit 0x80 means down. The saved table is put back right after the
        // key, before the checks, so no modifier leaks into the next case.
        memcpy(held, state, sizeof held);
        held[VK_SHIFT] = (c.shift & ssShift) ? 0x80 : 0;
        held[VK_MENU] = (c.shift & ssAlt) ? 0x80 : 0;
        SetKeyboardState(held);
        SendMessageW(g.Handle(), WM_KEYDOWN, c.key, 1);
        SetKeyboardState(state);
        EXPECT_EQ(g.Col(), c.wantCol);
        EXPECT_EQ(g.Row(), c.wantRow);
    }

    // With no tab stop anywhere, Tab goes on until it reaches the current column again.
    g.SetColTabStop(1, false);
    g.SetColTabStop(3, false);
    // Column 2 lost its tab stop earlier, so Tab from (1,5) passes columns 2 and 3, wraps to row 6
    // and ends in column 1.
    g.FocusCell(1, 5);
    SendMessageW(g.Handle(), WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 6);

    // A mirrored grid swaps Left and Right, so each still moves the way it points.
    SetWindowLongPtrW(g.Handle(), GWL_EXSTYLE, GetWindowLongPtrW(g.Handle(), GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    // Column 2 has a scrolling column on both sides, and its missing tab stop does not keep the
    // arrow keys out.
    g.FocusCell(2, 5);
    SendMessageW(g.Handle(), WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(g.Col(), 1);
    SendMessageW(g.Handle(), WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_EQ(g.Col(), 2);
}

TEST(DrawGridWindow, ScrollBarsShowOnlyWhenNeededAndColumnsSizeWithTheMouse) {
    TForm f;
    f.SetClientSize(300, 200);
    TDrawGrid g(&f);
    g.SetAlign(TAlign::alClient);
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetOptions(g.Options() | goColSizing);
    int sized = 0;
    g.OnColWidthsChanged = [&] { ++sized; };
    f.Show();
    Pump();
    HWND w = g.Handle();
    // Reads the bars from the window's style bits, so "V-" means a vertical bar alone.
    auto bars = [&] {
        LONG_PTR s = GetWindowLongPtrW(w, GWL_STYLE);
        return std::string((s & WS_VSCROLL) ? "V" : "-") + ((s & WS_HSCROLL) ? "H" : "-");
    };
    EXPECT_EQ(bars(), "--");
    g.SetRowCount(200);
    EXPECT_EQ(bars(), "V-");
    g.SetColCount(12);
    EXPECT_EQ(bars(), "VH");
    // Twelve columns still do not fit, but this setting rules out the horizontal bar.
    g.SetScrollBars(TScrollStyle::ssVertical);
    EXPECT_EQ(bars(), "V-");
    g.SetColCount(3);
    g.SetRowCount(4);
    EXPECT_EQ(bars(), "--");

    // Drag the line right of column 1 in the fixed row 30 pixels to the right.
    RECT c1 = g.CellRect(1, 0);
    int y = (c1.top + c1.bottom) / 2;
    // The right edge is exclusive, so this x is the first pixel of the line itself, where a press
    // starts sizing.
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c1.right, y));
    EXPECT_EQ(g.GridState(), TGridState::gsColSizing);
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c1.right + 30, y));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(c1.right + 30, y));
    // 64 is the default column width, and the drag adds the 30 pixels the mouse moved.
    EXPECT_EQ(g.ColWidth(1), 64 + 30);
    EXPECT_EQ(sized, 1);
    EXPECT_EQ(g.GridState(), TGridState::gsNormal);

    // The same press on a data row selects the cell instead.
    RECT d = g.CellRect(1, 2);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(d.right - 10, (d.top + d.bottom) / 2));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(d.right - 10, (d.top + d.bottom) / 2));
    // Still the 64 + 30 left by the drag: this press changed no width.
    EXPECT_EQ(g.ColWidth(1), 94);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_TRUE(g.Focused());
}

TEST(DrawGridWindow, APaintDrawsOnlyTheCellsUnderThePartToRepaint) {
    TForm f;
    f.SetClientSize(300, 200);
    TDrawGrid g(&f);
    SetUpGrid(g);
    g.SetScrollBars(TScrollStyle::ssNone);
    g.SetBounds(0, 0, 204, 154);
    std::set<int> rows, cols;
    g.OnDrawCell = [&](HDC, int col, int row, const RECT&, TGridDrawState) {
        rows.insert(row);
        cols.insert(col);
    };
    f.Show();
    Pump();
    // Finishes the first paint now, so its cells cannot mix with those recorded below.
    UpdateWindow(g.Handle());
    // Clears the record, marks an area and has UpdateWindow paint it at once, so the sets hold the
    // cells of that paint alone. Being sets, they ignore drawing order and repeats.
    auto paint = [&](auto invalidate) {
        rows.clear();
        cols.clear();
        invalidate();
        UpdateWindow(g.Handle());
    };
    paint([&] { InvalidateRect(g.Handle(), nullptr, FALSE); });
    // Row 6 starts at 32 + 5 * 22 = 142, inside the 150 pixels, so it is drawn though cut off.
    // Column 3 is cut off the same way, running from 156 to 206 in a width of 200.
    EXPECT_EQ(rows, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(cols, (std::set<int>{0, 1, 2, 3}));
    paint([&] { g.InvalidateRow(4); });
    EXPECT_EQ(rows, std::set<int>{4});
    EXPECT_EQ(cols, (std::set<int>{0, 1, 2, 3}));
    paint([&] { g.InvalidateCell(2, 3); });
    EXPECT_EQ(rows, std::set<int>{3});
    EXPECT_EQ(cols, std::set<int>{2});
}

TEST(DrawGridWindow, TheVerticalBarFollowsRowsTopRowAndSizeThroughEveryChange) {
    TForm f;
    f.SetClientSize(300, 200);
    TDrawGrid g(&f);
    g.SetAlign(TAlign::alClient);
    g.SetScrollBars(TScrollStyle::ssVertical);
    g.SetColCount(3);
    g.SetRowCount(4);
    f.Show();
    Pump();
    HWND w = g.Handle();
    // One change to the grid or form, and whether the vertical bar should show after it. The steps
    // run in order on the same grid, each starting from the state the last one left.
    struct TStep {
        const char* What;
        std::function<void()> Do;
        bool Bar;
    };
    const TStep steps[] = {
        {"many rows", [&] { g.SetRowCount(200); }, true},
        {"scrolled down", [&] { g.SetTopRow(150); }, true},
        {"the same layout again", [&] { g.SetColWidth(1, g.ColWidth(1)); g.SetRowCount(200); }, true},
        {"fewer rows below the top row", [&] { g.SetRowCount(120); }, true},
        {"a taller window", [&] { f.SetClientSize(300, 400); Pump(); }, true},
        {"taller rows", [&] { g.SetDefaultRowHeight(30); }, true},
        {"to the end by the bar", [&] { SendMessageW(w, WM_VSCROLL, SB_BOTTOM, 0); }, true},
        {"rows that all fit", [&] { g.SetRowCount(3); }, false},
        {"many rows again", [&] { g.SetRowCount(300); }, true},
        {"back to the top", [&] { g.SetTopRow(1); }, true},
        {"down again", [&] { g.SetTopRow(200); }, true},
    };
    for (const TStep& s : steps) {
        s.Do();
        SCOPED_TRACE(s.What);
        const bool shown = (GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL) != 0;
        ASSERT_EQ(shown, s.Bar);
        // Without a bar there is no range to compare, but later steps must still run to see it
        // come back.
        if (!shown) continue;
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &si));
        // The bar counts scrolling rows from 0, so 200 rows with one fixed give 0 to 198.
        EXPECT_EQ(si.nMax, g.RowCount() - g.FixedRows() - 1);
        // Windows lets the thumb reach nMax - nPage + 1, which with this page size is
        // MaxTopLeft().y - FixedRows(). The end of the bar is thus the largest top row: if that
        // were 190 of 200 rows, the page would be 10 and the last position 189.
        EXPECT_EQ(static_cast<int>(si.nPage), g.RowCount() - static_cast<int>(g.MaxTopLeft().y));
        EXPECT_EQ(si.nPos, g.TopRow() - g.FixedRows());
    }
}
