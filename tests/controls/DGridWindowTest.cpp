// The program's grids as real windows under the X server: key and mouse messages, a million rows,
// the scroll thumb, and a picture.
#include "controls/BKM_DGrid.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"

#include "base/BKM_unit_Thread.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

void Pump() { PumpWaitingMessages(); }

// SendMessageW runs the window procedure before it returns, so the effect of the key can be
// checked at once. A sent message does not change the keyboard state, so the modifiers come from
// `held`, which lives until both messages are done. The key-up value has a repeat count of 1 and
// bits 30 and 31 set, as Windows defines for WM_KEYUP.
void PressKey(HWND w, WORD key, TShiftState shift = 0) {
    THeldKeys held(shift);
    SendMessageW(w, WM_KEYDOWN, key, 1);
    SendMessageW(w, WM_KEYUP, key, 0xC0000001);
}

POINT CellCentre(TDrawGrid& grid, int col, int row) {
    RECT r = grid.CellRect(col, row);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The row must be scrolled into view, as the point comes from its cell rectangle in column 1.
// `down` has to be the left or right press message, because the release is chosen from it.
void ClickCell(TDrawGrid& grid, int row, UINT down, WPARAM keys) {
    POINT p = CellCentre(grid, 1, row);
    LPARAM lp = MAKELPARAM(p.x, p.y);
    SendMessageW(grid.Handle(), down, keys, lp);
    UINT up = down == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP;
    // The flags describe the state after the event, so the release drops the button and keeps the
    // modifiers: MK_LBUTTON | MK_CONTROL goes out as MK_CONTROL.
    SendMessageW(grid.Handle(), up, keys & ~static_cast<WPARAM>(MK_LBUTTON | MK_RBUTTON), lp);
}

// A form holding the comparison grid over a row model of `rows` rows, wired as the main window
// wires its grid: mouse presses become MouseClick, the wheel WheelUp/WheelDown; every cell is
// drawn by the owner.
class TGridForm : public TForm {
public:
    explicit TGridForm(int rows) : marked(static_cast<size_t>(rows), false) {
        SetCaption(L"Grid");
        SetClientSize(420, 260);
        grid.SetAlign(TAlign::alClient);
        grid.SetColCount(3);
        grid.SetFixedCols(0);
        grid.SetDefaultRowHeight(18);
        grid.SetRowCount(rows);
        grid.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect | goThumbTracking);
        grid.SetScrollBars(TScrollStyle::ssVertical);
        grid.SetColWidth(0, 150);
        grid.SetColWidth(1, 90);
        grid.SetColWidth(2, 120);
        grid.SetMarkCallbacks([this](int row, bool on) { marked[static_cast<size_t>(row)] = on; },
                              [this](int from, int to, bool on) {
                                  for (size_t r = 0; r < marked.size(); ++r)
                                      if (static_cast<int>(r) < from || static_cast<int>(r) > to) marked[r] = on;
                              },
                              [this](int row) { return static_cast<bool>(marked[static_cast<size_t>(row)]); },
                              [this](int row) { return skipped.count(row) > 0; });
        grid.OnMouseDown = [this](TMouseButton, TShiftState shift, int x, int y) {
            int col, row;
            grid.MouseToCell(x, y, col, row);
            // Row 0 is the caption, so a press on it, or a negative row, leaves the marks alone.
            if (row > 0) grid.MouseClick(row, shift);
        };
        grid.OnMouseWheelDown = [this](TShiftState shift, POINT, bool& handled) {
            grid.WheelDown(shift);
            handled = true;
        };
        grid.OnMouseWheelUp = [this](TShiftState shift, POINT, bool& handled) {
            grid.WheelUp(shift);
            handled = true;
        };
        grid.OnDrawCell = [this](HDC dc, int col, int row, const RECT& rect, TGridDrawState state) {
            ++drawnCells;
            lastDrawnRow = std::max(lastDrawnRow, row);
            // The first match wins: a fixed cell keeps the caption colour, and a marked row shows
            // as marked even if it is skipped.
            COLORREF back = (state & gdFixed) ? RGB(0xD4, 0xD0, 0xC8)
                            : marked[static_cast<size_t>(row)] ? RGB(0x31, 0x6A, 0xC5)
                            : skipped.count(row) ? RGB(0xE0, 0xE0, 0xE0)
                                                  : RGB(0xFF, 0xFF, 0xFF);
            SetBkColor(dc, back);
            SetTextColor(dc, marked[static_cast<size_t>(row)] ? RGB(0xFF, 0xFF, 0xFF) : RGB(0, 0, 0));
            std::wstring text = row == 0 ? std::wstring(col == 0 ? L"Name" : col == 1 ? L"Size" : L"Date")
                                         : L"row " + std::to_wstring(row) + L" / " + std::to_wstring(col);
            RECT r = rect;
            // ETO_OPAQUE fills the whole rectangle with the background colour and ETO_CLIPPED cuts
            // the text at its edge, so one call paints the full cell and no separate erase is
            // needed.
            ExtTextOutW(dc, r.left + 2, r.top + 2, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(),
                        static_cast<UINT>(text.size()), nullptr);
        };
    }
    std::vector<bool> marked;
    std::set<int> skipped;
    int drawnCells = 0;
    int lastDrawnRow = 0;
    // Declared last, so it is built after the model and destroyed before it; the callbacks bound
    // to this object then find marked and skipped alive for the grid's whole life.
    TBKM_DGrid grid{this};

    std::set<int> Marked() const {
        std::set<int> s;
        for (size_t r = 0; r < marked.size(); ++r)
            if (marked[r]) s.insert(static_cast<int>(r));
        return s;
    }
};

std::string Show(const std::set<int>& s) {
    std::string r = "{";
    for (int v : s) r += std::to_string(v) + " ";
    return r + "}";
}

}  // namespace

TEST(DGridWindow, KeyAndMouseMessagesMarkRowsThroughTheCallbacks) {
    TGridForm f(1000);
    f.skipped = {1, 6};
    f.Show();
    f.grid.SetFocus();
    Pump();
    HWND w = f.grid.Handle();
    f.grid.SetCursorRow(2);

    PressKey(w, VK_DOWN);
    EXPECT_EQ(f.grid.CursorRow(), 3);
    EXPECT_EQ(Show(f.Marked()), Show({3}));
    PressKey(w, VK_DOWN, ssShift);
    PressKey(w, VK_DOWN, ssShift);
    EXPECT_EQ(f.grid.CursorRow(), 5);
    EXPECT_EQ(Show(f.Marked()), Show({3, 4, 5}));
    PressKey(w, VK_DOWN, ssShift);  // over the header on row 6
    EXPECT_EQ(f.grid.CursorRow(), 7);
    EXPECT_EQ(Show(f.Marked()), Show({3, 4, 5, 7}));

    ClickCell(f.grid, 4, WM_RBUTTONDOWN, MK_RBUTTON);
    EXPECT_EQ(Show(f.Marked()), Show({3, 4, 5, 7})) << "a right click keeps the selection";
    // Ctrl+click adds row 9 and takes the cursor there. The plain click on 8 then drops the other
    // marks and makes 8 the anchor from which Shift+click reaches 11.
    ClickCell(f.grid, 9, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(Show(f.Marked()), Show({3, 4, 5, 7, 9}));
    EXPECT_EQ(f.grid.CursorRow(), 9);
    EXPECT_EQ(f.grid.Row(), 9);
    ClickCell(f.grid, 8, WM_LBUTTONDOWN, MK_LBUTTON);
    EXPECT_EQ(Show(f.Marked()), Show({8}));
    ClickCell(f.grid, 11, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(Show(f.Marked()), Show({8, 9, 10, 11}));

    // The wheel step is the signed high word, and a negative one means turning towards the user:
    // -120 travels as the WORD 65416 and is read back as -120. No modifier is set, so it acts as a
    // plain Down from 11 to 12.
    SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(f.grid.CursorRow(), 12);
    EXPECT_EQ(Show(f.Marked()), Show({12}));

    // The owner sees each key after the grid, and may look at the new cursor.
    int seenCursor = -1;
    f.grid.OnKeyDowned = [&](WORD&, TShiftState) { seenCursor = f.grid.CursorRow(); };
    PressKey(w, VK_END);
    EXPECT_EQ(seenCursor, 999);
    EXPECT_EQ(f.grid.TopRow(), f.grid.MaxTopLeft().y);
    EXPECT_EQ(Show(f.Marked()), Show({999}));
    PressKey(w, VK_HOME);
    EXPECT_EQ(f.grid.CursorRow(), 2);
    EXPECT_EQ(f.grid.TopRow(), 1) << "the header above the first row shows";
}

TEST(DGridWindow, AMillionRowsScrollToTheEndAndPaintOnlyTheWindow) {
    TGridForm f(1000000);
    f.Show();
    Pump();
    HWND w = f.grid.Handle();
    ASSERT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);
    const int maxTop = f.grid.MaxTopLeft().y;
    // The last V of N rows are N - V to N - 1, so with 12 visible rows the greatest top row would
    // be 999988.
    EXPECT_EQ(maxTop, 1000000 - f.grid.VisibleRowCount());

    // Requests outside the range are clamped: 5000000 and 999999 both give maxTop, while -7 and 0
    // give 1 because row 0 is fixed. The last entry also leaves the grid at the top, where the
    // thumb drag below starts.
    struct Case {
        int col, row, wantTop;
    } cases[] = {{0, 500000, 500000}, {0, 5000000, maxTop}, {0, -7, 1}, {0, 999999, maxTop}, {0, 0, 1}};
    for (const Case& c : cases) {
        f.grid.PageTopRow(c.col, c.row);
        EXPECT_EQ(f.grid.TopRow(), c.wantTop) << "PageTopRow " << c.row;
    }

    // Drag the thumb from the top to the bar's end: the press runs the system's tracking loop,
    // which takes the moves and the release queued for the grid before it.
    SCROLLBARINFO sbi{};
    sbi.cbSize = sizeof sbi;
    ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, &sbi));
    // rcScrollBar is in screen coordinates while the thumb's edges are counted from the top of the
    // bar, hence the sum. The result is the middle of the thumb.
    POINT from{(sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2,
               sbi.rcScrollBar.top + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2};
    POINT to{from.x, sbi.rcScrollBar.bottom - 1};
    // The queued mouse messages want client coordinates, while WM_NCLBUTTONDOWN takes the screen
    // point as it is.
    auto toClient = [&](POINT p) {
        ScreenToClient(w, &p);
        return MAKELPARAM(p.x, p.y);
    };
    for (int i = 1; i <= 8; ++i)
        PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, toClient(POINT{from.x, from.y + (to.y - from.y) * i / 8}));
    // Queued before the press, because the SendMessageW below returns only once the tracking loop
    // has ended, and the release is what ends it.
    PostMessageW(w, WM_LBUTTONUP, 0, toClient(to));
    SendMessageW(w, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(from.x, from.y));
    Pump();
    EXPECT_EQ(f.grid.TopRow(), maxTop);
    f.drawnCells = 0;
    f.lastDrawnRow = 0;
    // RDW_UPDATENOW paints before the call returns, so the counters cleared above hold this one
    // repaint when they are read.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(f.lastDrawnRow, 999999) << "the last row shows";
    RECT last = f.grid.CellRect(0, 999999), client = f.grid.ClientRect();
    EXPECT_LE(last.bottom, client.bottom) << "wholly";
    // Three columns per row; the two extra rows leave room for the caption and a partly visible
    // row at the bottom.
    EXPECT_LE(f.drawnCells, 3 * (f.grid.VisibleRowCount() + 2)) << "only the rows in the window are drawn";
}

TEST(DGridWindow, PictureShowsTheFixedRowLinesAndOwnerDrawnCells) {
    TGridForm f(40);
    f.skipped = {1};
    f.SetBounds(60, 60, f.Width(), f.Height());
    f.Show();
    f.grid.SetCursorRow(2);
    f.grid.HandleMarkKey(VK_DOWN, ssShift);  // rows 2 and 3 marked
    Pump();
    TTempDir dir(L"grid");
    std::wstring path = dir / L"grid.bmp";
    ASSERT_TRUE(CaptureWindowToBmp(f.grid.Handle(), path));
    std::string bmp;
    ASSERT_TRUE(ReadTestFile(path, bmp));
    KeepPictureFile(path, L"grid.bmp");

    // The picture is the whole window, sunken edge included.
    auto* fh = reinterpret_cast<const BITMAPFILEHEADER*>(bmp.data());
    auto* bi = reinterpret_cast<const BITMAPINFOHEADER*>(bmp.data() + sizeof(BITMAPFILEHEADER));
    // Bitmap rows are padded to a multiple of four bytes: a width of 421 needs 1263 bytes and
    // takes 1264.
    const int stride = ((bi->biWidth * 3 + 3) / 4) * 4;
    // The picture starts at the window's outer corner and the cell rectangles at the client
    // area's, so the difference between the two screen positions is added to each probe.
    POINT origin{0, 0};
    ClientToScreen(f.grid.Handle(), &origin);
    RECT wr;
    GetWindowRect(f.grid.Handle(), &wr);
    auto pixel = [&](int x, int y) {
        int px = x + origin.x - wr.left, py = y + origin.y - wr.top;
        // Rows are stored bottom up, so the top line of the picture is the last one in the file. A
        // pixel holds blue, green, red in that order, which is why the bytes are turned round for
        // RGB.
        const auto* p = reinterpret_cast<const BYTE*>(bmp.data() + fh->bfOffBits) +
                        static_cast<size_t>(bi->biHeight - 1 - py) * stride + px * 3;
        return RGB(p[2], p[1], p[0]);
    };
    // Cell rectangles leave out the grid line: right and bottom are exclusive, so the pixel at y =
    // bottom is the line itself.
    RECT caption = f.grid.CellRect(0, 0), header = f.grid.CellRect(1, 1), row2 = f.grid.CellRect(2, 2),
         row4 = f.grid.CellRect(2, 4);
    const COLORREF fixedLine = GetSysColor(COLOR_BTNSHADOW), dataLine = GetSysColor(COLOR_BTNFACE);
    // The fill probes sit 3 pixels in from the lower right corner, away from the upper left where
    // the text starts.
    struct Probe {
        const char* what;
        int x, y;
        COLORREF want;
    } probes[] = {
        {"fixed row drawn by the owner", caption.right - 3, caption.bottom - 3, RGB(0xD4, 0xD0, 0xC8)},
        {"header row drawn by the owner", header.right - 3, header.bottom - 3, RGB(0xE0, 0xE0, 0xE0)},
        {"marked row", row2.right - 3, row2.bottom - 3, RGB(0x31, 0x6A, 0xC5)},
        {"unmarked row", row4.right - 3, row4.bottom - 3, RGB(0xFF, 0xFF, 0xFF)},
        {"line below the fixed row", caption.left + 5, caption.bottom, fixedLine},
        {"line below a data row", row4.left + 5, row4.bottom, dataLine},
        {"line right of a data column", row4.right, row4.top + 3, dataLine},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(pixel(p.x, p.y), p.want);
    }
}

TEST(BaseGridWindow, KeyNavigationOnlyWhenSwitchedOnAndFocusEventsNameTheOtherWindow) {
    TForm f;
    f.SetClientSize(300, 200);
    TBKM_BaseGrid grid(&f);
    grid.SetAlign(TAlign::alClient);
    grid.SetColCount(2);
    grid.SetFixedCols(0);
    grid.SetRowCount(50);
    grid.SetOptions(goFixedHorzLine | goHorzLine | goRowSelect);
    TButton other(&f);
    other.SetBounds(0, 0, 10, 10);
    f.Show();
    Pump();
    HWND w = grid.Handle();

    std::vector<std::string> log;
    HWND gained = nullptr, lost = nullptr;
    grid.OnSetFocus = [&](HWND from) { gained = from; };
    grid.OnKillFocus = [&](HWND to) { lost = to; };
    // The button takes the focus first, so that the grid has a known window to gain it from.
    other.SetFocus();
    grid.SetFocus();
    EXPECT_EQ(gained, other.Handle());
    other.SetFocus();
    EXPECT_EQ(lost, other.Handle());

    // Logs the row at the time of the call, which shows whether the handler ran before or after
    // the move.
    grid.OnKeyDown = [&](WORD&, TShiftState) { log.push_back("key at row " + std::to_string(grid.Row())); };
    grid.SetRow(5);
    PressKey(w, VK_DOWN);
    EXPECT_EQ(grid.Row(), 5) << "switched off, the grid does not move";
    EXPECT_EQ(grid.PrevRow, 5);
    grid.MoveSelectOnKey = true;
    PressKey(w, VK_DOWN);
    EXPECT_EQ(grid.Row(), 6);
    EXPECT_EQ(grid.PrevRow, 5);
    PressKey(w, VK_NEXT);
    EXPECT_EQ(grid.Row(), 6 + grid.VisibleRowCount());
    PressKey(w, VK_END);
    EXPECT_EQ(grid.Row(), 49);
    EXPECT_EQ(grid.TopRow(), grid.MaxTopLeft().y);
    PressKey(w, VK_HOME);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.TopRow(), 1);
    // Five presses give five entries. The first comes from the press that did not move; the later
    // four already name the row moved to, such as 49 for End.
    EXPECT_EQ(log, (std::vector<std::string>{"key at row 5", "key at row 6", "key at row " +
                                             std::to_string(6 + grid.VisibleRowCount()), "key at row 49",
                                             "key at row 1"}))
        << "the owner sees the key before the move while switched off, after it while on";
}
