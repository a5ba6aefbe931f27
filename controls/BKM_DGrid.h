// The program's grids. TBKM_BaseGrid: a draw grid whose own key navigation can be switched off and
// whose focus events name the other window. TBKM_DGrid: the comparison table, whose row marks live
// in the data behind it and are reached only through four row callbacks; its marking logic needs
// no window, so it runs against any row model.
#pragma once

#include "ui/ZUI_Grids.h"

#include <functional>

using TBKM_DGEvent = std::function<void(HWND other)>;
using TBKM_DGKeyEvent = std::function<void(WORD& key, TShiftState shift)>;

class TBKM_BaseGrid : public TDrawGrid {
public:
    explicit TBKM_BaseGrid(TControl* parent);

    // Whether the grid's own key navigation moves the current cell (off after creation).
    bool MoveSelectOnKey = false;
    // The current cell before the last key or mouse press.
    int PrevCol = 0, PrevRow = 0;

    TBKM_DGEvent OnKillFocus;
    TBKM_DGEvent OnSetFocus;
    // Whether the grid holds the focus, as its last focus message said: a painter asks for every
    // cell, and asking the system each time is slow.
    bool HasFocus() const { return FHasFocus; }

    // Makes (col, row) the top-left cell, clamped into the grid and so that the window stays full.
    void PageTopRow(int col, int row);
    // Ends a pending column sizing or mouse selection.
    void StopScroll();

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    bool FHasFocus = false;
};

// Row callbacks of the data behind the comparison table.
using TBKM_MarkRowProc = std::function<void(int row, bool marked)>;
// Sets every row OUTSIDE from..to to `marked`.
using TBKM_MarkRangeProc = std::function<void(int fromRow, int toRow, bool marked)>;
using TBKM_RowTestProc = std::function<bool(int row)>;

class TBKM_DGrid : public TBKM_BaseGrid {
public:
    explicit TBKM_DGrid(TControl* parent);

    void SetMarkCallbacks(TBKM_MarkRowProc markRow, TBKM_MarkRangeProc markRange, TBKM_RowTestProc isRowMarked,
                          TBKM_RowTestProc isRowSkipped);

    // The cursor row and the fixed end of a Shift range, within 1..RowCount - 1. Setting either
    // from outside ends the single-mark state, as the marks may have changed with it.
    int CursorRow() const { return FCursorRow; }
    void SetCursorRow(int row);
    int AnchorRow() const { return FAnchorRow; }
    void SetAnchorRow(int row);
    bool MovedWithCtrl() const { return FMovedWithCtrl; }
    // The last action marked the cursor row alone: no other row is marked.
    bool SingleMark() const { return FSingleMark; }
    // Forgets both flags, after the marks were changed from outside the grid.
    void ClearMarkState() {
        FMovedWithCtrl = false;
        FSingleMark = false;
    }

    // Called after the grid's own handling of a key.
    TBKM_DGKeyEvent OnKeyDowned;

    // The marking keys (Space, Up, Down, PgUp, PgDn, Home, End; plain, Ctrl or Shift).
    void HandleMarkKey(WORD key, TShiftState shift);
    // A click on a row, with the shift state and button bits (ssLeft, ssRight).
    void MouseClick(int row, TShiftState shift);
    void WheelUp(TShiftState shift);
    void WheelDown(TShiftState shift);
    // MarkRange(min(a, b), max(a, b), marked), then repaints the rows in the window.
    void MarkRangeAndRepaint(int a, int b, bool marked);
    void RefreshCaption();
    void RepaintRow(int row);

protected:
    void KeyDown(WORD& key, TShiftState shift) override;

private:
    bool CanMark() const;
    bool Skipped(int row) const { return FIsRowSkipped && FIsRowSkipped(row); }
    bool Marked(int row) const { return FIsRowMarked && FIsRowMarked(row); }
    void Mark(int row, bool marked);
    // Unmarks every row but `row` and marks it.
    void MarkAlone(int row);
    // Marks anchor..cursor and unmarks every other row.
    void MarkAnchorRange();
    // The row reached from `row` going `step` rows, stepping over skipped rows; `row` itself when
    // no row that is not skipped lies in that direction.
    int StepRow(int row, int step) const;
    // Moves the cursor for a key; false when the key is no cursor key.
    bool CursorTarget(WORD key, int& target, int& top);
    void ShowCursor(int top);

    TBKM_MarkRowProc FMarkRow;
    TBKM_MarkRangeProc FMarkRange;
    TBKM_RowTestProc FIsRowMarked;
    TBKM_RowTestProc FIsRowSkipped;
    int FCursorRow = 1, FAnchorRow = 1;
    bool FMovedWithCtrl = false;
    bool FSingleMark = false;
};
