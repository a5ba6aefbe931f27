/*
 * Turns key presses, wheel notches and clicks into a cursor row, an anchor row and row marks, and
 * passes the marks on to the data behind the grid. A key goes through the base grid and the owner
 * first, then to the marking code, which finds the target row, changes the marks through the
 * callbacks, and scrolls and focuses the cell. Row 0 is the caption row, so marking works on rows
 * from 1 up and does nothing until the callbacks are set. The single-mark flag lets an arrow key
 * skip clearing the whole table, so code that leaves other marks behind has to reset it.
 */
#include "controls/BKM_DGrid.h"

#include <algorithm>

// ---------------------------------------------------------------- TBKM_BaseGrid

TBKM_BaseGrid::TBKM_BaseGrid(TControl* parent) : TDrawGrid(parent) {}

void TBKM_BaseGrid::KeyDown(WORD& key, TShiftState shift) {
    PrevCol = Col();
    PrevRow = Row();
    // Switched off, the owner sees the key first and the grid moves nothing; switched on, the
    // owner sees the key after the move.
    if (!MoveSelectOnKey) {
        // Calls TControl directly, past TDrawGrid, whose own handling would move the cell.
        TControl::KeyDown(key, shift);
        return;
    }
    POINT topLeft, cell;
    if (key && KeyTarget(key, shift, topLeft, cell)) MoveTopLeftAndCell(topLeft, cell);
    TControl::KeyDown(key, shift);
}

void TBKM_BaseGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    PrevCol = Col();
    PrevRow = Row();
    TDrawGrid::MouseDown(button, shift, x, y);
}

LRESULT TBKM_BaseGrid::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
        // Set before the inherited handling, so that painting done during it already sees the new
        // state. The handlers run last and may get a null window, as Windows sends one when no
        // other window is involved.
        FHasFocus = msg == WM_SETFOCUS;
        LRESULT r = TDrawGrid::WndProc(msg, wp, lp);
        HWND other = reinterpret_cast<HWND>(wp);
        if (msg == WM_SETFOCUS && OnSetFocus) OnSetFocus(other);
        if (msg == WM_KILLFOCUS && OnKillFocus) OnKillFocus(other);
        return r;
    }
    return TDrawGrid::WndProc(msg, wp, lp);
}

void TBKM_BaseGrid::PageTopRow(int col, int row) { SetTopLeft(col, row); }

void TBKM_BaseGrid::StopScroll() { CancelGridState(); }

// ---------------------------------------------------------------- TBKM_DGrid

TBKM_DGrid::TBKM_DGrid(TControl* parent) : TBKM_BaseGrid(parent) {}

// The skip test may be empty, and then no row is skipped; without any of the other three, CanMark
// refuses all key and click marking.
void TBKM_DGrid::SetMarkCallbacks(TBKM_MarkRowProc markRow, TBKM_MarkRangeProc markRange,
                                  TBKM_RowTestProc isRowMarked, TBKM_RowTestProc isRowSkipped) {
    FMarkRow = std::move(markRow);
    FMarkRange = std::move(markRange);
    FIsRowMarked = std::move(isRowMarked);
    FIsRowSkipped = std::move(isRowSkipped);
    FSingleMark = false;
}

void TBKM_DGrid::SetCursorRow(int row) {
    FCursorRow = row;
    FSingleMark = false;
}

void TBKM_DGrid::SetAnchorRow(int row) {
    FAnchorRow = row;
    FSingleMark = false;
}

// With fewer than two rows there is no data row, and the callers' clamp to 1..last would have its
// bounds reversed.
bool TBKM_DGrid::CanMark() const { return RowCount() >= 2 && FMarkRow && FMarkRange && FIsRowMarked; }

void TBKM_DGrid::Mark(int row, bool marked) {
    // A row the cursor steps over never carries a mark the user could not see.
    if (marked && Skipped(row)) return;
    FMarkRow(row, marked);
}

void TBKM_DGrid::MarkAlone(int row) {
    FMarkRange(row, row, false);
    Mark(row, true);
}

void TBKM_DGrid::MarkAnchorRange() {
    int lo = std::min(FAnchorRow, FCursorRow), hi = std::max(FAnchorRow, FCursorRow);
    FMarkRange(lo, hi, false);
    // Marks row by row instead of by range, so that Mark can leave out skipped rows. With anchor 7
    // and cursor 4, rows outside 4..7 are cleared and then 4 to 7 are marked.
    for (int r = lo; r <= hi; ++r) Mark(r, true);
}

int TBKM_DGrid::StepRow(int row, int step) const {
    const int last = RowCount() - 1;
    int r = row + step;
    while (r >= 1 && r <= last && Skipped(r)) r += step;
    // Returning the start row tells callers that nothing lies that way. If row 4 is skipped, a
    // step of 1 from row 3 gives 5; from the last row it gives the last row again.
    return (r < 1 || r > last) ? row : r;
}

bool TBKM_DGrid::CursorTarget(WORD key, int& target, int& top) {
    const int cur = FCursorRow, last = RowCount() - 1;
    // A jump may end on a skipped row: search on in the direction of travel first, then back. If
    // both fail, the skipped row itself is returned.
    auto land = [this](int row, int step) {
        if (!Skipped(row)) return row;
        int r = StepRow(row, step);
        return r != row ? r : StepRow(row, -step);
    };
    // At least one row, so that paging still moves when no whole row fits the window.
    int page = std::max(1, VisibleRowCount());
    top = TopRow();
    switch (key) {
        case VK_DOWN: target = StepRow(cur, 1); break;
        case VK_UP: target = StepRow(cur, -1); break;
        case VK_NEXT:
            target = land(std::min(cur + page, last), 1);
            top += target - cur;
            break;
        case VK_PRIOR:
            target = land(std::max(cur - page, 1), -1);
            // The top moves as far as the cursor, which keeps its place in the window. From cursor
            // 5 and top 3 with a page of 20, the target is 1 and the top becomes -1; the check
            // after the switch then sets it to 1.
            top += target - cur;
            break;
        case VK_HOME:
            target = land(1, 1);
            top = 1;
            break;
        case VK_END: target = land(last, -1); break;
        // The target is left unset here, so the caller must not read it after false.
        default: return false;
    }
    // With only skipped rows above the cursor (the first folder's header), show them.
    if (StepRow(target, -1) == target) top = 1;
    return true;
}

void TBKM_DGrid::ShowCursor(int top) {
    SetTopRow(top);
    FocusCell(Col(), FCursorRow);
    Invalidate();
}

void TBKM_DGrid::HandleMarkKey(WORD key, TShiftState shift) {
    if (!CanMark()) return;
    const int last = RowCount() - 1;
    // The row count may have shrunk since the last action: a cursor on row 12 in a grid of 8 rows
    // goes to 7.
    FCursorRow = std::clamp(FCursorRow, 1, last);
    FAnchorRow = std::clamp(FAnchorRow, 1, last);
    FMovedWithCtrl = false;
    // The comparison is exact, so combinations such as Ctrl+Shift change no marks and move no
    // cursor.
    if (shift != 0 && shift != ssCtrl && shift != ssShift) return;

    if (key == VK_SPACE) {
        if (shift == 0) {
            // Plain Space only ever marks; taking a mark away needs Ctrl+Space. The anchor
            // follows, so the next Shift range starts here.
            if (!Marked(FCursorRow)) {
                Mark(FCursorRow, true);
                FAnchorRow = FCursorRow;
            }
        } else if (shift == ssCtrl) {
            Mark(FCursorRow, !Marked(FCursorRow));
            FAnchorRow = FCursorRow;
            FSingleMark = false;
        } else {
            return;
        }
        ShowCursor(TopRow());
        return;
    }

    int target, top;
    if (!CursorTarget(key, target, top)) return;
    const int old = FCursorRow;
    FCursorRow = target;
    if (shift == ssCtrl) {
        // The marks stay, but the cursor leaves the row that was marked alone.
        FMovedWithCtrl = true;
        FSingleMark = false;
    } else if (shift == ssShift) {
        MarkAnchorRange();
        FSingleMark = false;
    } else {
        FAnchorRow = target;
        if (key == VK_UP || key == VK_DOWN) {
            // Unmark first: at the end of the table target equals old, and the other order would
            // leave the cursor row without its mark.
            Mark(old, false);
            Mark(target, true);
            // While only the old cursor row was marked, there is nothing else to clear.
            if (!FSingleMark) FMarkRange(target, target, false);
        } else {
            MarkAlone(target);
        }
        FSingleMark = true;
    }
    ShowCursor(top);
}

void TBKM_DGrid::MouseClick(int row, TShiftState shift) {
    if (!CanMark()) return;
    const int last = RowCount() - 1;
    FCursorRow = std::clamp(FCursorRow, 1, last);
    FAnchorRow = std::clamp(FAnchorRow, 1, last);
    if (shift & ssLeft) {
        // A click on the caption row or below the data counts as one on the nearest data row.
        FCursorRow = std::clamp(row, 1, last);
        // An exact test, so Ctrl+Shift with the left button falls through to the Shift branch and
        // marks a range.
        if (shift == (ssLeft | ssCtrl)) {
            FAnchorRow = FCursorRow;
            Mark(FCursorRow, !Marked(FCursorRow));
            FSingleMark = false;
        } else if (shift & ssShift) {
            MarkAnchorRange();
            FSingleMark = false;
        } else if (shift == ssLeft) {
            MarkAlone(FCursorRow);
            FAnchorRow = FCursorRow;
            FSingleMark = true;
        } else {
            FSingleMark = false;  // the cursor moved, the marks did not
        }
        FocusCell(Col(), FCursorRow);
    } else if (!(shift & ssRight)) {
        // Without a button bit the cursor stays and the other rows lose their marks, while the
        // cursor row's own mark is left as it is.
        FMarkRange(FCursorRow, FCursorRow, false);
    }
    // A right click leaves the marks for the context menu.
    Invalidate();
}

void TBKM_DGrid::WheelUp(TShiftState shift) {
    // A notch is handled as an arrow key, so a plain one moves the mark as well as the cursor.
    if (RowCount() >= 2) HandleMarkKey(VK_UP, shift);
}

void TBKM_DGrid::WheelDown(TShiftState shift) {
    if (RowCount() >= 2) HandleMarkKey(VK_DOWN, shift);
}

void TBKM_DGrid::MarkRangeAndRepaint(int a, int b, bool marked) {
    if (!FMarkRange) return;
    // The callback changes the rows outside the range: (8, 3, false) unmarks all but rows 3 to 8,
    // whose marks stay as they were.
    FMarkRange(std::min(a, b), std::max(a, b), marked);
    FSingleMark = false;
    Invalidate();
}

void TBKM_DGrid::RefreshCaption() {
    InvalidateRow(0);
    Update();
}

void TBKM_DGrid::RepaintRow(int row) {
    InvalidateRow(row);
    Update();
}

void TBKM_DGrid::KeyDown(WORD& key, TShiftState shift) {
    TBKM_BaseGrid::KeyDown(key, shift);
    // The owner may have set the key to 0 in the base call to swallow it; then no marks change,
    // but OnKeyDowned is still called and sees the 0.
    if (key) HandleMarkKey(key, shift);
    if (OnKeyDowned) OnKeyDowned(key, shift);
}
