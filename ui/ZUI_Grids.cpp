/*
 * Lays out, scrolls, paints and handles input for a grid of cells whose contents an owner draws
 * through OnDrawCell. Changes to counts, sizes or options go through LayoutChanged, which clamps
 * the current cell and the first scrolled cell, then settles the scroll bars and repaints. Keys,
 * wheel and mouse end in MoveCurrent, which asks OnSelectCell and scrolls the cell into view,
 * while the scroll bars move the view alone through SetTopLeft. Indexes count fixed rows and
 * columns first; FLeftCol and FTopRow name the first data cell drawn after them. Painting goes
 * through an off-screen bitmap kept between paints.
 */
#include "ui/ZUI_Grids.h"

#include <windowsx.h>

#include <algorithm>

namespace {

const int KSizingMargin = 3;  // pixels either side of a column line where sizing starts

// Fills by drawing an empty opaque text, which needs no brush. The DC keeps this colour as its
// background colour afterwards, so a caller that draws text next must set its own.
void FillColor(HDC dc, const RECT& r, TColor color) {
    SetBkColor(dc, ColorToRGB(color));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

}  // namespace

TDrawGrid::TDrawGrid(TControl* parent) : TControl(parent) {
    // Widths and tab stops are parallel lists with one entry for each column; SetColCount resizes
    // both together.
    FColWidths.assign(5, FDefaultColWidth);
    FColTabStops.assign(5, true);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
}

// The DC goes first: GDI does not delete a bitmap that is still selected into a DC.
TDrawGrid::~TDrawGrid() {
    if (FBufferDc) DeleteDC(FBufferDc);
    if (FBuffer) DeleteObject(FBuffer);
}

void TDrawGrid::CreateParams(TCreateParams& p) {
    TControl::CreateParams(p);
    p.ExStyle |= WS_EX_CLIENTEDGE;
}

// A new window starts with bars of its own, so the remembered settings are dropped first;
// otherwise SetBar could take an unset bar for one already up to date. The bars can be set up once
// the base has made the window, since UpdateScrollBars does nothing without a handle.
void TDrawGrid::CreateWnd() {
    FBars[0].Known = FBars[1].Known = false;
    TControl::CreateWnd();
    UpdateScrollBars();
}

// ---------------------------------------------------------------- sizes and counts

int TDrawGrid::RowLine() const { return (FOptions & (goFixedHorzLine | goHorzLine)) ? FGridLineWidth : 0; }
// Either option reserves the line's width after every column, fixed or not, so all position sums
// can use one value. PaintCells decides in which part the line is really painted.
int TDrawGrid::ColLine() const { return (FOptions & (goFixedVertLine | goVertLine)) ? FGridLineWidth : 0; }

// Includes the line below each fixed row, so the result is the y where the first scrolled row
// starts: one fixed row of 20 with a line of 1 gives 21.
int TDrawGrid::FixedHeight() const {
    int h = 0;
    for (int r = 0; r < FFixedRows && r < FRowCount; ++r) h += RowHeight(r) + RowLine();
    return h;
}

int TDrawGrid::FixedWidth() const {
    int w = 0;
    for (int c = 0; c < FFixedCols && c < ColCount(); ++c) w += ColWidth(c) + ColLine();
    return w;
}

// Columns that remain keep their widths and tab stops; added ones get the default width and are
// tab stops. The fixed count is cut before LayoutChanged, whose clamps rely on it not exceeding
// the column count.
void TDrawGrid::SetColCount(int count) {
    count = std::max(count, 0);
    FColWidths.resize(static_cast<size_t>(count), FDefaultColWidth);
    FColTabStops.resize(static_cast<size_t>(count), true);
    FFixedCols = std::min(FFixedCols, count);
    LayoutChanged();
}

void TDrawGrid::SetRowCount(int count) {
    count = std::max(count, 0);
    FRowCount = count;
    // Heights of removed rows are forgotten, so rows added again later start at the default
    // height.
    FRowHeights.erase(FRowHeights.lower_bound(count), FRowHeights.end());
    FFixedRows = std::min(FFixedRows, count);
    LayoutChanged();
}

void TDrawGrid::SetFixedCols(int count) {
    FFixedCols = std::clamp(count, 0, ColCount());
    LayoutChanged();
}

void TDrawGrid::SetFixedRows(int count) {
    FFixedRows = std::clamp(count, 0, FRowCount);
    LayoutChanged();
}

// Overwrites the widths set for single columns too, as SetDefaultRowHeight does for rows.
void TDrawGrid::SetDefaultColWidth(int width) {
    FDefaultColWidth = std::max(width, 0);
    std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
    LayoutChanged();
}

void TDrawGrid::SetDefaultRowHeight(int height) {
    FDefaultRowHeight = std::max(height, 0);
    FRowHeights.clear();
    LayoutChanged();
}

// An index outside the grid gets the default width instead of failing, whereas SetColWidth ignores
// such an index.
int TDrawGrid::ColWidth(int col) const {
    if (col < 0 || col >= ColCount()) return FDefaultColWidth;
    return FColWidths[static_cast<size_t>(col)];
}

void TDrawGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    width = std::max(width, 0);
    if (FColWidths[static_cast<size_t>(col)] == width) return;
    FColWidths[static_cast<size_t>(col)] = width;
    LayoutChanged();
}

// FRowHeights holds just the rows that differ from the default, so a grid with very many rows
// costs no memory for their heights.
int TDrawGrid::RowHeight(int row) const {
    auto it = FRowHeights.find(row);
    return it == FRowHeights.end() ? FDefaultRowHeight : it->second;
}

void TDrawGrid::SetRowHeight(int row, int height) {
    if (row < 0 || row >= FRowCount) return;
    height = std::max(height, 0);
    if (RowHeight(row) == height) return;
    // A row set back to the default height loses its entry, which keeps the map to the exceptions.
    if (height == FDefaultRowHeight) FRowHeights.erase(row);
    else FRowHeights[row] = height;
    LayoutChanged();
}

void TDrawGrid::SetGridLineWidth(int width) {
    FGridLineWidth = std::max(width, 0);
    LayoutChanged();
}

void TDrawGrid::SetOptions(TGridOptions options) {
    if (options == FOptions) return;
    FOptions = options;
    if (FHandle && (options & goRowSelect)) FCol = std::max(FCol, FFixedCols);
    LayoutChanged();
}

void TDrawGrid::SetScrollBars(TScrollStyle value) {
    FScrollBars = value;
    UpdateScrollBars();
}

void TDrawGrid::SetDefaultDrawing(bool value) {
    FDefaultDrawing = value;
    Invalidate();
}

void TDrawGrid::SetFixedColor(TColor color) {
    FFixedColor = color;
    Invalidate();
}

bool TDrawGrid::ColTabStop(int col) const {
    return col >= 0 && col < ColCount() && FColTabStops[static_cast<size_t>(col)];
}

void TDrawGrid::SetColTabStop(int col, bool value) {
    if (col >= 0 && col < ColCount()) FColTabStops[static_cast<size_t>(col)] = value;
}

// Brings the position back into range after a change of counts, sizes or window size. The current
// cell is clamped without asking OnSelectCell, and the view moves without OnTopLeftChanged. The
// view is clamped before the bars are updated, because they show its position.
void TDrawGrid::LayoutChanged() {
    // The upper bound is at least the fixed count, so clamp gets a valid range even when there are
    // no data cells. FCol or FRow then equals the fixed count, which may be one past the last
    // index.
    int lastCol = std::max(FFixedCols, ColCount() - 1), lastRow = std::max(FFixedRows, FRowCount - 1);
    FCol = std::clamp(FCol, FFixedCols, lastCol);
    FRow = std::clamp(FRow, FFixedRows, lastRow);
    POINT mx = MaxTopLeft();
    SetTopLeftNow(std::clamp(FLeftCol, FFixedCols, static_cast<int>(mx.x)),
                  std::clamp(FTopRow, FFixedRows, static_cast<int>(mx.y)), false);
    UpdateScrollBars();
    Invalidate();
}

// ---------------------------------------------------------------- geometry

POINT TDrawGrid::MaxTopLeft() {
    RECT c = ClientRect();
    // The furthest the view may scroll: the first data cell from which everything up to the last
    // one still fits. Without data cells, or when all fit, it stays at the fixed counts. Example:
    // client height 200, one fixed row, 100 rows of 20 and lines of 1 give line = 201 and fixed =
    // 21; rows 99 down to 92 fit (line ends at 33), row 91 would leave 12, so y is 92.
    POINT result{FFixedCols, FFixedRows};
    // From the last row upwards while the rows still fit below the fixed rows (the last line may
    // fall outside the window).
    int lw = RowLine(), fixed = FixedHeight(), line = c.bottom + lw;
    for (int r = FRowCount - 1; r >= FFixedRows; --r) {
        line -= RowHeight(r) + lw;
        if (line < fixed) {
            if (r == FRowCount - 1) result.y = r;  // not even the last row fits: it is the top
            break;
        }
        result.y = r;
    }
    lw = ColLine();
    fixed = FixedWidth();
    line = c.right + lw;
    for (int col = ColCount() - 1; col >= FFixedCols; --col) {
        line -= ColWidth(col) + lw;
        if (line < fixed) {
            if (col == ColCount() - 1) result.x = col;
            break;
        }
        result.x = col;
    }
    return result;
}

// Counts the rows that fit completely from FTopRow on. When even the first is cut off it still
// counts as one, so that paging and ScrollIntoView have a usable size.
int TDrawGrid::VisibleRowCount() {
    RECT c = ClientRect();
    int y = FixedHeight(), n = 0;
    for (int r = FTopRow; r < FRowCount; ++r) {
        int h = RowHeight(r);
        if (y + h > c.bottom) break;
        ++n;
        y += h + RowLine();
    }
    return (n == 0 && FTopRow < FRowCount) ? 1 : n;
}

int TDrawGrid::VisibleColCount() {
    RECT c = ClientRect();
    int x = FixedWidth(), n = 0;
    for (int col = FLeftCol; col < ColCount(); ++col) {
        int w = ColWidth(col);
        if (x + w > c.right) break;
        ++n;
        x += w + ColLine();
    }
    return (n == 0 && FLeftCol < ColCount()) ? 1 : n;
}

// Finds the smallest top row with which the given row is still completely visible at the bottom.
// With a client height of 200, fixed height 21, rows of 20 and lines of 1, 159 pixels remain above
// the row; seven more rows of 21 fit, so the top is row - 7. A row too tall for the room becomes
// the top itself.
int TDrawGrid::TopRowShowingLast(int row) {
    RECT c = ClientRect();
    int avail = c.bottom - FixedHeight() - RowHeight(row);
    int top = row;
    while (top - 1 >= FFixedRows) {
        int ext = RowHeight(top - 1) + RowLine();
        if (avail - ext < 0) break;
        avail -= ext;
        --top;
    }
    return top;
}

// Gives the cell's rectangle without its grid lines, in client coordinates. It is empty for an
// index outside the grid, a cell scrolled away under the fixed part, or one that starts beyond the
// window; a cell partly visible gets its full size, reaching past the client edge.
RECT TDrawGrid::CellRect(int col, int row) {
    RECT none{0, 0, 0, 0};
    if (col < 0 || row < 0 || col >= ColCount() || row >= FRowCount) return none;
    if ((col >= FFixedCols && col < FLeftCol) || (row >= FFixedRows && row < FTopRow)) return none;
    RECT c = ClientRect();
    int x = 0;
    if (col < FFixedCols) {
        for (int i = 0; i < col; ++i) x += ColWidth(i) + ColLine();
    } else {
        x = FixedWidth();
        // Stops adding once past the window's edge, so a cell far to the right costs no more than
        // the visible columns.
        for (int i = FLeftCol; i < col && x < c.right; ++i) x += ColWidth(i) + ColLine();
    }
    int y = 0;
    if (row < FFixedRows) {
        for (int i = 0; i < row; ++i) y += RowHeight(i) + RowLine();
    } else {
        y = FixedHeight();
        for (int i = FTopRow; i < row && y < c.bottom; ++i) y += RowHeight(i) + RowLine();
    }
    if (x >= c.right || y >= c.bottom) return none;
    return RECT{x, y, x + ColWidth(col), y + RowHeight(row)};
}

// The line after a column counts as part of it, so there are no dead pixels between cells. Returns
// -1 left of the grid or beyond the last column; callers that compare with FFixedCols drop that
// together with the fixed columns.
int TDrawGrid::ColAtX(int x) {
    if (x < 0) return -1;
    RECT c = ClientRect();
    int pos = 0;
    for (int col = 0; col < FFixedCols; ++col) {
        pos += ColWidth(col) + ColLine();
        if (x < pos) return col;
    }
    for (int col = FLeftCol; col < ColCount() && pos <= c.right; ++col) {
        pos += ColWidth(col) + ColLine();
        if (x < pos) return col;
    }
    return -1;
}

int TDrawGrid::RowAtY(int y) {
    if (y < 0) return -1;
    RECT c = ClientRect();
    int pos = 0;
    for (int r = 0; r < FFixedRows; ++r) {
        pos += RowHeight(r) + RowLine();
        if (y < pos) return r;
    }
    for (int r = FTopRow; r < FRowCount && pos <= c.bottom; ++r) {
        pos += RowHeight(r) + RowLine();
        if (y < pos) return r;
    }
    return -1;
}

void TDrawGrid::MouseToCell(int x, int y, int& col, int& row) {
    col = ColAtX(x);
    row = RowAtY(y);
}

// Finds the column whose right border is under the mouse, looking just at the height of the fixed
// rows; without fixed rows nothing can be sized. For a first column of 64 and a line of 1, x from
// 61 to 68 hits. Where the zones of narrow columns overlap, the leftmost column wins.
int TDrawGrid::SizingColAt(int x, int y) {
    if (!(FOptions & goColSizing) || y < 0 || y >= FixedHeight()) return -1;
    RECT c = ClientRect();
    int pos = 0;
    auto test = [&](int col) {
        // The position stops at the column's right edge during the test; the loops add the line
        // afterwards, so the next column starts behind it.
        pos += ColWidth(col);
        return x >= pos - KSizingMargin && x <= pos + ColLine() + KSizingMargin;
    };
    for (int col = 0; col < FFixedCols; ++col) {
        if (test(col)) return col;
        pos += ColLine();
    }
    for (int col = FLeftCol; col < ColCount() && pos <= c.right; ++col) {
        if (test(col)) return col;
        pos += ColLine();
    }
    return -1;
}

void TDrawGrid::InvalidateCell(int col, int row) {
    if (!FHandle) return;
    RECT r = CellRect(col, row);
    if (IsRectEmpty(&r)) return;
    // Takes in the grid lines around the cell, since an owner may paint over them.
    InflateRect(&r, FGridLineWidth, FGridLineWidth);
    InvalidateRect(FHandle, &r, FALSE);
}

void TDrawGrid::InvalidateRow(int row) {
    if (!FHandle || row < 0 || row >= FRowCount) return;
    if (row >= FFixedRows && row < FTopRow) return;
    // Any column on screen will do to find the row's top and bottom: the first fixed one if there
    // is one, else the first scrolled one. With no columns the index is -1 and CellRect returns an
    // empty rectangle.
    RECT r = CellRect(std::min(FFixedCols > 0 ? 0 : FLeftCol, ColCount() - 1), row);
    if (IsRectEmpty(&r)) return;
    RECT c = ClientRect();
    r.left = 0;
    r.right = c.right;
    r.top -= FGridLineWidth;
    r.bottom += FGridLineWidth;
    InvalidateRect(FHandle, &r, FALSE);
}

// ---------------------------------------------------------------- current cell and scrolling

void TDrawGrid::SetTopLeft(int col, int row) {
    POINT mx = MaxTopLeft();
    SetTopLeftNow(std::clamp(col, FFixedCols, std::max(FFixedCols, static_cast<int>(mx.x))),
                  std::clamp(row, FFixedRows, std::max(FFixedRows, static_cast<int>(mx.y))), true);
}

// Takes a position that the caller has already clamped. Both fields are set before the bars and
// the event, so a handler of OnTopLeftChanged sees the new view; an unchanged position raises no
// event.
void TDrawGrid::SetTopLeftNow(int col, int row, bool notify) {
    if (col == FLeftCol && row == FTopRow) return;
    FLeftCol = col;
    FTopRow = row;
    if (FHandle) {
        // Setting a position of a hidden bar would show it.
        LONG_PTR style = GetWindowLongPtrW(FHandle, GWL_STYLE);
        if (style & WS_VSCROLL) SetBar(SB_VERT, false, 0, 0, FTopRow - FFixedRows);
        if (style & WS_HSCROLL) SetBar(SB_HORZ, false, 0, 0, FLeftCol - FFixedCols);
        InvalidateRect(FHandle, nullptr, FALSE);
    }
    if (notify && OnTopLeftChanged) OnTopLeftChanged();
}

// Moves the view no further than needed: a cell before the view becomes its first, a cell after it
// becomes its last complete one. Fixed rows and columns are in view anyway and leave their
// direction alone. With goRowSelect the column is ignored, so moving between rows does not scroll
// sideways.
void TDrawGrid::ScrollIntoView(int col, int row) {
    int top = FTopRow, left = FLeftCol;
    if (row >= FFixedRows) {
        if (row < FTopRow) top = row;
        else if (row > FTopRow + VisibleRowCount() - 1) top = TopRowShowingLast(row);
    }
    if (col >= FFixedCols && !(FOptions & goRowSelect)) {
        if (col < FLeftCol) {
            left = col;
        } else if (col > FLeftCol + VisibleColCount() - 1) {
            RECT c = ClientRect();
            int avail = c.right - FixedWidth() - ColWidth(col);
            left = col;
            // Walks left while another whole column still fits beside the target, the same
            // reckoning as TopRowShowingLast does for rows.
            while (left - 1 >= FFixedCols && avail - (ColWidth(left - 1) + ColLine()) >= 0) {
                avail -= ColWidth(left - 1) + ColLine();
                --left;
            }
        }
    }
    SetTopLeft(left, top);
}

// Moves the current cell on behalf of keys, mouse and wheel. The target is clamped to the data
// cells before OnSelectCell is asked, so the handler sees the real destination. A refusal leaves
// both cell and view as they are; asking for the present cell raises no event but still scrolls it
// into view.
void TDrawGrid::MoveCurrent(int col, int row, bool show) {
    if (FRowCount <= FFixedRows || ColCount() <= FFixedCols) return;
    col = std::clamp(col, FFixedCols, ColCount() - 1);
    row = std::clamp(row, FFixedRows, FRowCount - 1);
    if (col != FCol || row != FRow) {
        bool can = true;
        if (OnSelectCell) OnSelectCell(col, row, can);
        if (!can) return;
        // The row is invalidated before and after the change, so the old highlight is removed and
        // the new one drawn. Whole rows are repainted, which also covers goRowSelect.
        InvalidateRow(FRow);
        FCol = col;
        FRow = row;
        InvalidateRow(FRow);
    }
    if (show) ScrollIntoView(col, row);
}

void TDrawGrid::FocusCell(int col, int row) { MoveCurrent(col, row, true); }

void TDrawGrid::UpdateScrollBars() {
    // Showing or hiding a bar changes the client area, and Resize leads back here through
    // LayoutChanged; the flag stops that nested call while this one settles both bars.
    if (!FHandle || FUpdatingScrollBars) return;
    FUpdatingScrollBars = true;
    bool allowV = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
    bool allowH = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
    POINT mx{};
    bool wantV = false, wantH = false;
    // Showing one bar narrows the room for the other: settle in a few rounds.
    for (int pass = 0; pass < 3; ++pass) {
        mx = MaxTopLeft();
        LONG_PTR style = GetWindowLongPtrW(FHandle, GWL_STYLE);
        wantV = allowV && mx.y > FFixedRows;
        wantH = allowH && mx.x > FFixedCols;
        bool hasV = (style & WS_VSCROLL) != 0, hasH = (style & WS_HSCROLL) != 0;
        if (wantV == hasV && wantH == hasH) break;
        if (wantV != hasV) ShowScrollBar(FHandle, SB_VERT, wantV);
        if (wantH != hasH) ShowScrollBar(FHandle, SB_HORZ, wantH);
        // A bar just shown or hidden may not hold the settings remembered for it, so the next
        // SetBar must write them all.
        FBars[0].Known = FBars[1].Known = false;
    }
    // The page is the number of rows that fit at the end, so the thumb's last position is the
    // largest top row. Only shown bars get their range: setting it would show a hidden one.
    if (wantV)
        SetBar(SB_VERT, true, std::max(0, FRowCount - FFixedRows - 1),
               static_cast<UINT>(std::max(1, FRowCount - static_cast<int>(mx.y))), FTopRow - FFixedRows);
    if (wantH)
        SetBar(SB_HORZ, true, std::max(0, ColCount() - FFixedCols - 1),
               static_cast<UINT>(std::max(1, ColCount() - static_cast<int>(mx.x))), FLeftCol - FFixedCols);
    FUpdatingScrollBars = false;
}

// With range false just the position is written, and max and page are ignored.
void TDrawGrid::SetBar(int bar, bool range, int max, UINT page, int pos) {
    // Every setting redraws the bar at once, which costs more than a whole layout of the grid:
    // a layout that changes nothing on the bar leaves it alone.
    TBarSetting& known = FBars[bar == SB_VERT ? 1 : 0];
    if (known.Known && known.Pos == pos && (!range || (known.Max == max && known.Page == page))) return;
    SCROLLINFO si{sizeof si, range ? static_cast<UINT>(SIF_RANGE | SIF_PAGE | SIF_POS) : static_cast<UINT>(SIF_POS),
                  0, max, page, pos, 0};
    // The window may clamp the position: what it kept is what the next layout compares with.
    const int kept = SetScrollInfo(FHandle, bar, &si, TRUE);
    // Known is set just when range and page were written too. A lone position on an unknown bar
    // leaves it unknown, so the next UpdateScrollBars still writes everything.
    if (range) known = TBarSetting{true, max, 0, page};
    known.Pos = kept;
}

// Turns a scroll code into a new first row or column; the current cell stays where it is, even if
// it leaves the view.
void TDrawGrid::HandleScroll(int bar, WORD code) {
    bool vert = bar == SB_VERT;
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(FHandle, bar, &si)) return;
    int pos = si.nPos;
    // A page step is what is visible now; the bar's own page is measured at the end of the grid
    // and may differ when sizes vary.
    int page = vert ? VisibleRowCount() : VisibleColCount();
    int last = std::max(0, si.nMax - static_cast<int>(si.nPage) + 1);
    switch (code) {
        case SB_LINEUP: --pos; break;
        case SB_LINEDOWN: ++pos; break;
        case SB_PAGEUP: pos -= std::max(1, page); break;
        case SB_PAGEDOWN: pos += std::max(1, page); break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = last; break;
        case SB_THUMBTRACK:
            // Without goThumbTracking the view stays still during the drag and jumps when the
            // thumb is released, through SB_THUMBPOSITION.
            if (!(FOptions & goThumbTracking)) return;
            pos = si.nTrackPos;  // 32 bits; the message's own position has only 16
            break;
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        default: return;
    }
    pos = std::clamp(pos, 0, last);
    if (vert) SetTopLeft(FLeftCol, FFixedRows + pos);
    else SetTopLeft(FFixedCols + pos, FTopRow);
}

// The state is reset first because ReleaseCapture sends WM_CAPTURECHANGED back to this window
// before it returns, and the handler should find nothing left to end.
void TDrawGrid::CancelGridState() {
    FState = TGridState::gsNormal;
    FSizingCol = -1;
    if (FHandle && GetCapture() == FHandle) ReleaseCapture();
}

void TDrawGrid::Resize() {
    LayoutChanged();
    TControl::Resize();
}

// ---------------------------------------------------------------- keys and mouse

bool TDrawGrid::KeyTarget(WORD key, TShiftState shift, POINT& topLeft, POINT& cell) {
    int col = FCol, row = FRow, top = FTopRow, left = FLeftCol;
    bool rowSelect = (FOptions & goRowSelect) != 0;
    int page = VisibleRowCount();
    // A mirrored window lays the columns out from the right: Left and Right swap.
    if (FHandle && (GetWindowLongPtrW(FHandle, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) && (key == VK_LEFT || key == VK_RIGHT))
        key = key == VK_LEFT ? VK_RIGHT : VK_LEFT;
    switch (key) {
        case VK_TAB: {
            if (shift & ssAlt) return false;
            int step = (shift & ssShift) ? -1 : 1, n = ColCount() - FFixedCols;
            if (n <= 0) return false;
            // Goes on to the next tab stop, wrapping to the neighbouring row and from the last row
            // to the first data row. With data columns 1 to 3, just column 2 a stop and the
            // current cell at column 3, row 5, Tab passes column 1 of row 6 and ends at column 2
            // of row 6. Coming round to the starting column also ends the search, so a grid
            // without tab stops moves one row.
            for (int i = 0; i < n * 2 + 1; ++i) {
                col += step;
                if (col >= ColCount()) {
                    col = FFixedCols;
                    row = row + 1 >= FRowCount ? FFixedRows : row + 1;
                } else if (col < FFixedCols) {
                    col = ColCount() - 1;
                    row = row - 1 < FFixedRows ? FRowCount - 1 : row - 1;
                }
                if (ColTabStop(col) || col == FCol) break;
            }
            break;
        }
        // Row and view move by the same amount, so the current row keeps its place on the screen:
        // with a page of 8, top 10 and row 12 become top 18 and row 20 on VK_NEXT. Near the ends
        // the clamps below bring them closer together.
        case VK_PRIOR: row -= page; top -= page; break;
        case VK_NEXT: row += page; top += page; break;
        case VK_HOME: if (rowSelect) row = FFixedRows; else col = FFixedCols; break;
        case VK_END: if (rowSelect) row = FRowCount - 1; else col = ColCount() - 1; break;
        case VK_LEFT: if (rowSelect) --row; else --col; break;
        case VK_RIGHT: if (rowSelect) ++row; else ++col; break;
        case VK_UP: --row; break;
        case VK_DOWN: ++row; break;
        default: return false;
    }
    POINT mx = MaxTopLeft();
    cell.x = std::clamp(col, FFixedCols, std::max(FFixedCols, ColCount() - 1));
    cell.y = std::clamp(row, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    topLeft.x = std::clamp(left, FFixedCols, std::max(FFixedCols, static_cast<int>(mx.x)));
    topLeft.y = std::clamp(top, FFixedRows, std::max(FFixedRows, static_cast<int>(mx.y)));
    return true;
}

// The view moves first, so a page key scrolls a whole page; MoveCurrent alone would scroll just
// far enough to show the cell. The scroll stays even when OnSelectCell then refuses the cell.
void TDrawGrid::MoveTopLeftAndCell(POINT topLeft, POINT cell) {
    SetTopLeft(topLeft.x, topLeft.y);
    MoveCurrent(cell.x, cell.y, true);
}

void TDrawGrid::KeyDown(WORD& key, TShiftState shift) {
    TControl::KeyDown(key, shift);
    POINT tl, cell;
    // The base runs first, and a key it has set to 0 is used up and does not move the cell.
    if (key && KeyTarget(key, shift, tl, cell)) MoveTopLeftAndCell(tl, cell);
}

void TDrawGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (CanFocus() && !Focused()) SetFocus();
    if (button == TMouseButton::mbLeft) {
        int sizing = SizingColAt(x, y);
        if (sizing >= 0) {
            FState = TGridState::gsColSizing;
            FSizingCol = sizing;
            // Keeps the distance between the mouse and the width, so the border does not jump to
            // the pointer. Pressing at x = 66 on a column 64 wide gives 2; moving to x = 86 then
            // gives a width of 84.
            FSizingOrigin = x - ColWidth(sizing);
        } else {
            int col, row;
            MouseToCell(x, y, col, row);
            // Fails for fixed cells and also for the -1 of a point outside the cells, so such a
            // click neither moves the cell nor starts a selection.
            if (col >= FFixedCols && row >= FFixedRows) {
                MoveCurrent(col, row, true);
                FState = TGridState::gsSelecting;
            }
        }
    }
    TControl::MouseDown(button, shift, x, y);
}

void TDrawGrid::MouseMove(TShiftState shift, int x, int y) {
    if (FState == TGridState::gsColSizing) {
        // At least one pixel wide, so dragging cannot make a column vanish.
        SetColWidth(FSizingCol, std::max(1, x - FSizingOrigin));
    } else if (FState == TGridState::gsSelecting && (shift & ssLeft)) {
        int col, row;
        MouseToCell(x, y, col, row);
        if (col >= FFixedCols && row >= FFixedRows) MoveCurrent(col, row, true);
    }
    TControl::MouseMove(shift, x, y);
}

// The wheel moves the current row, and the view follows through MoveCurrent. The base gets the
// first chance to use the step; at the last row it counts as used all the same.
bool TDrawGrid::DoMouseWheelDown(TShiftState shift, POINT pos) {
    if (TControl::DoMouseWheelDown(shift, pos)) return true;
    if (FRow < FRowCount - 1) MoveCurrent(FCol, FRow + 1, true);
    return true;
}

bool TDrawGrid::DoMouseWheelUp(TShiftState shift, POINT pos) {
    if (TControl::DoMouseWheelUp(shift, pos)) return true;
    if (FRow > FFixedRows) MoveCurrent(FCol, FRow - 1, true);
    return true;
}

LRESULT TDrawGrid::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_GETDLGCODE:
            // Asks the dialog key handling to leave the arrow keys to the grid, and Tab as well
            // when goTabs is set; otherwise Tab is not claimed.
            return DLGC_WANTARROWS | ((FOptions & goTabs) ? DLGC_WANTTAB : 0);
        case WM_ERASEBKGND:
            return 1;  // Paint covers every pixel
        case WM_VSCROLL:
        case WM_HSCROLL:
            // The window's own bars send a null lp; a scroll bar control sends its handle, and
            // those messages go to the base.
            if (!lp) {
                HandleScroll(msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wp));
                return 0;
            }
            break;
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT) {
                POINT pt;
                // WM_SETCURSOR carries no mouse position, so it is asked for. During a sizing drag
                // the cursor stays, even when the pointer leaves the fixed rows.
                GetCursorPos(&pt);
                ScreenToClient(FHandle, &pt);
                if (FState == TGridState::gsColSizing || SizingColAt(pt.x, pt.y) >= 0) {
                    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                    return TRUE;
                }
            }
            break;
        case WM_LBUTTONUP: {
            // Ended before the base releases the capture, which would cancel it.
            bool sized = FState == TGridState::gsColSizing;
            FState = TGridState::gsNormal;
            FSizingCol = -1;
            LRESULT r = TControl::WndProc(msg, wp, lp);
            // Raised once when the drag ends, not for every width passed on the way, and after the
            // base has finished with the message.
            if (sized && OnColWidthsChanged) OnColWidthsChanged();
            return r;
        }
        case WM_CANCELMODE:
        case WM_CAPTURECHANGED:
            // For WM_CAPTURECHANGED, lp is the window that gets the capture; when that is the grid
            // itself, the drag goes on. WM_CANCELMODE has no such window, so it ends the drag.
            if (FState != TGridState::gsNormal && reinterpret_cast<HWND>(lp) != FHandle) {
                FState = TGridState::gsNormal;
                FSizingCol = -1;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The owner draws selected cells differently with and without the focus.
            InvalidateRect(FHandle, nullptr, FALSE);
            break;
        default:
            break;
    }
    return TControl::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------- painting

void TDrawGrid::DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState state) {
    if (OnDrawCell) OnDrawCell(dc, col, row, rect, state);
}

void TDrawGrid::Paint(HDC dc) {
    RECT c;
    GetClientRect(FHandle, &c);
    if (c.right <= 0 || c.bottom <= 0) return;
    // Only the cells under the part to repaint are drawn: moving the current row repaints two rows.
    RECT area = c;
    RECT clip;
    int region = GetClipBox(dc, &clip);
    if (region == NULLREGION) return;
    if (region != ERROR && !IntersectRect(&area, &c, &clip)) return;
    // Drawn off screen and copied in one go, so nothing flickers.
    if (!FBufferDc || FBufferSize.cx < c.right || FBufferSize.cy < c.bottom) {
        if (FBufferDc) DeleteDC(FBufferDc);
        if (FBuffer) DeleteObject(FBuffer);
        FBufferDc = CreateCompatibleDC(dc);
        FBuffer = CreateCompatibleBitmap(dc, c.right, c.bottom);
        if (!FBufferDc || !FBuffer) {
            // Painted straight onto the screen this time; the next paint tries the buffer again.
            if (FBufferDc) DeleteDC(FBufferDc);
            if (FBuffer) DeleteObject(FBuffer);
            FBufferDc = nullptr;
            FBuffer = nullptr;
            PaintCells(dc, c, area);
            return;
        }
        FBufferSize = SIZE{c.right, c.bottom};
        SelectObject(FBufferDc, FBuffer);
    }
    PaintCells(FBufferDc, c, area);
    // The DC's clipping limits the copy to the part being repainted; outside area the buffer may
    // still hold an older picture.
    BitBlt(dc, 0, 0, c.right, c.bottom, FBufferDc, 0, 0, SRCCOPY);
}

void TDrawGrid::PaintCells(HDC dc, const RECT& client, const RECT& area) {
    FillColor(dc, area, Color());
    // One visible row or column: its index in the grid, where it starts in the window, and its
    // size without the line. The fixed ones come first and the scrolled ones follow directly, so
    // the hidden ones in between take no room.
    struct TSpan {
        int index, pos, size;
    };
    std::vector<TSpan> cols, rows;
    int x = 0;
    for (int col = 0; col < FFixedCols && x < client.right; ++col) {
        cols.push_back({col, x, ColWidth(col)});
        x += ColWidth(col) + ColLine();
    }
    for (int col = FLeftCol; col < ColCount() && x < client.right; ++col) {
        cols.push_back({col, x, ColWidth(col)});
        x += ColWidth(col) + ColLine();
    }
    int y = 0;
    for (int row = 0; row < FFixedRows && y < client.bottom; ++row) {
        rows.push_back({row, y, RowHeight(row)});
        y += RowHeight(row) + RowLine();
    }
    for (int row = FTopRow; row < FRowCount && y < client.bottom; ++row) {
        rows.push_back({row, y, RowHeight(row)});
        y += RowHeight(row) + RowLine();
    }
    const int gridRight = x, gridBottom = y;
    const bool focused = Focused(), rowSelect = (FOptions & goRowSelect) != 0;

    // Grid lines first, below each row and right of each column: a cell that paints over its
    // neighbours' lines (a bar across a row) hides them.
    if (FGridLineWidth > 0) {
        const TColor fixedLine = clBtnShadow, dataLine = clBtnFace;
        const int fixedRight = FixedWidth(), fixedBottom = FixedHeight();
        if (RowLine()) {
            for (const TSpan& r : rows) {
                bool fixedRow = r.index < FFixedRows;
                int top = r.pos + r.size;
                // The line below a row has two parts: across the fixed columns it follows
                // goFixedHorzLine, and from there on the option of the row's own kind. Without
                // fixed columns the first part has no width.
                if (FOptions & goFixedHorzLine)
                    FillColor(dc, RECT{0, top, std::min(fixedRight, gridRight), top + FGridLineWidth}, fixedLine);
                if ((fixedRow ? goFixedHorzLine : goHorzLine) & FOptions)
                    FillColor(dc, RECT{fixedRight, top, gridRight, top + FGridLineWidth},
                              fixedRow ? fixedLine : dataLine);
            }
        }
        if (ColLine()) {
            for (const TSpan& cl : cols) {
                bool fixedCol = cl.index < FFixedCols;
                int left = cl.pos + cl.size;
                if (FOptions & goFixedVertLine)
                    FillColor(dc, RECT{left, 0, left + FGridLineWidth, std::min(fixedBottom, gridBottom)}, fixedLine);
                if ((fixedCol ? goFixedVertLine : goVertLine) & FOptions)
                    FillColor(dc, RECT{left, fixedBottom, left + FGridLineWidth, gridBottom},
                              fixedCol ? fixedLine : dataLine);
            }
        }
    }

    for (const TSpan& r : rows) {
        if (r.pos >= area.bottom || r.pos + r.size <= area.top) continue;
        for (const TSpan& cl : cols) {
            if (cl.pos >= area.right || cl.pos + cl.size <= area.left) continue;
            RECT rect{cl.pos, r.pos, cl.pos + cl.size, r.pos + r.size};
            bool fixed = r.index < FFixedRows || cl.index < FFixedCols;
            TGridDrawState state = fixed ? TGridDrawState{gdFixed} : 0;
            // With goRowSelect every data cell of the current row is selected, but just the one in
            // FCol gets gdFocused, and that only while the grid has the focus.
            if (!fixed && r.index == FRow && (rowSelect || cl.index == FCol)) state |= gdSelected;
            if (!fixed && focused && r.index == FRow && cl.index == FCol) state |= gdFocused;
            // Each cell starts from the same DC state, so what a handler selects or clips does not
            // leak into the next one. With FOwnerSetsCellState this saving, restoring and font
            // selection are skipped, and the handler sees to them itself; the colours are still
            // set here.
            const int saved = FOwnerSetsCellState ? 0 : SaveDC(dc);
            if (!FOwnerSetsCellState) SelectObject(dc, Font().Handle());
            SetTextColor(dc, ColorToRGB(Font().Color()));
            SetBkMode(dc, OPAQUE);
            if (FDefaultDrawing) {
                // The focused cell is highlighted just with goDrawFocusSelected or goRowSelect;
                // without them it keeps the normal colour and the focus rectangle marks it. When
                // the grid loses the focus, the same cell is highlighted.
                bool highlight = (state & gdSelected) &&
                                 (!(state & gdFocused) || (FOptions & (goDrawFocusSelected | goRowSelect)));
                TColor back = fixed ? FFixedColor : highlight ? clHighlight : Color();
                if (highlight) SetTextColor(dc, ColorToRGB(clHighlightText));
                FillColor(dc, rect, back);
            }
            // Set again because FillColor changes the background colour.
            SetBkColor(dc, ColorToRGB(fixed ? FFixedColor : Color()));
            DrawCell(dc, cl.index, r.index, rect, state);
            if (saved) RestoreDC(dc, saved);
            if (FDefaultDrawing && fixed) {
                RECT edge = rect;
                // Drawn after the state is restored, so the raised edge lies over the handler's
                // drawing and is not cut by a clipping region it set.
                DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
            }
        }
    }

    if (FDefaultDrawing && focused) {
        // With goRowSelect the rectangle starts at the first scrolled column and is stretched to
        // the end of the columns, leaving out the last line. If the current cell is scrolled out
        // of view, CellRect is empty and nothing is drawn.
        RECT f = CellRect(rowSelect ? std::max(FLeftCol, FFixedCols) : FCol, FRow);
        if (!IsRectEmpty(&f)) {
            if (rowSelect) f.right = gridRight - ColLine();
            // DrawFocusRect uses the DC's text and background colours, so fixed ones keep its
            // pattern independent of the cell drawn last.
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, RGB(255, 255, 255));
            DrawFocusRect(dc, &f);
        }
    }
}
