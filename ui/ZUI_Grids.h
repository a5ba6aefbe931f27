// An owner-drawn grid: fixed rows and columns, column widths with sizing by the mouse, grid lines,
// a current cell (or row), scroll bars and double-buffered painting. Cells are drawn by OnDrawCell
// (or an override of DrawCell); the grid holds no cell data.
//
// Rows and columns are 32-bit numbers and the grid never walks them all: painting, scrolling and
// hit tests only look at the rows in the window, so a million rows cost no more than a thousand.
// Row heights other than the default are kept sparsely.
//
// Every property works before the window exists (the state is kept in fields); sizes then come
// from the control's bounds.
#pragma once

#include "ui/ZUI_Control.h"

#include <cstdint>
#include <map>
#include <vector>

enum TGridOption : uint32_t {
    goFixedVertLine = 0x1,
    goFixedHorzLine = 0x2,
    goVertLine = 0x4,
    goHorzLine = 0x8,
    goDrawFocusSelected = 0x20,
    goColSizing = 0x80,
    goTabs = 0x200,
    goRowSelect = 0x400,
    goThumbTracking = 0x2000,
};
using TGridOptions = uint32_t;

enum TGridDrawStateBit : uint32_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = uint32_t;

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TGridState { gsNormal, gsSelecting, gsColSizing };

using TDrawCellEvent = std::function<void(HDC dc, int col, int row, const RECT& rect, TGridDrawState state)>;
using TSelectCellEvent = std::function<void(int col, int row, bool& canSelect)>;

class TDrawGrid : public TControl {
public:
    explicit TDrawGrid(TControl* parent);
    ~TDrawGrid() override;

    int ColCount() const { return static_cast<int>(FColWidths.size()); }
    void SetColCount(int count);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int count);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int count);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int count);

    int DefaultColWidth() const { return FDefaultColWidth; }
    // Sets every column to the width.
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    // Sets every row to the height.
    void SetDefaultRowHeight(int height);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int width);

    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions options);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    // The grid fills cells, draws the fixed cells' edges and the focus rectangle itself.
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    // For an owner that sets the font, colours and background mode of every cell it draws and
    // changes nothing else: the grid then neither saves the DC around each cell nor selects its
    // own font there, each of which costs more than drawing the cell's text.
    bool OwnerSetsCellState() const { return FOwnerSetsCellState; }
    void SetOwnerSetsCellState(bool value) { FOwnerSetsCellState = value; }
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor color);
    // Tab and Shift+Tab stop only at columns with a tab stop (all by default).
    bool ColTabStop(int col) const;
    void SetColTabStop(int col, bool value);

    // The current cell.
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    void SetCol(int col) { FocusCell(col, FRow); }
    void SetRow(int row) { FocusCell(FCol, row); }
    // Makes (col, row) the current cell (asking OnSelectCell) and scrolls it into view.
    void FocusCell(int col, int row);

    int TopRow() const { return FTopRow; }
    int LeftCol() const { return FLeftCol; }
    void SetTopRow(int row) { SetTopLeft(FLeftCol, row); }
    void SetLeftCol(int col) { SetTopLeft(col, FTopRow); }
    // Clamps into the first non-fixed cell .. MaxTopLeft.
    void SetTopLeft(int col, int row);
    // The largest top-left cell that still fills the window (found from the last rows and columns).
    POINT MaxTopLeft();
    // Rows and columns wholly in the window after the top-left cell (at least 1 when any exists).
    int VisibleRowCount();
    int VisibleColCount();

    // The cell's rectangle in client coordinates; empty when the cell is not in the window.
    RECT CellRect(int col, int row);
    // The cell under a client point; -1 for a coordinate past the last row or column.
    void MouseToCell(int x, int y, int& col, int& row);

    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateGrid() { Invalidate(); }

    TGridState GridState() const { return FState; }
    // Ends a column sizing or mouse selection in progress.
    void CancelGridState();

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;
    // After the user has sized a column with the mouse.
    TNotifyEvent OnColWidthsChanged;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void Paint(HDC dc) override;
    virtual void DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState state);
    // OnKeyDown, then the key's move (KeyTarget, MoveTopLeftAndCell).
    void KeyDown(WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(TShiftState shift, POINT pos) override;
    bool DoMouseWheelUp(TShiftState shift, POINT pos) override;
    void Resize() override;

    // Where a navigation key would take the top-left and the current cell, clamped into the grid;
    // false for a key that is no navigation key.
    bool KeyTarget(WORD key, TShiftState shift, POINT& topLeft, POINT& cell);
    void MoveTopLeftAndCell(POINT topLeft, POINT cell);
    // The top row that shows `row` as the last wholly visible row.
    int TopRowShowingLast(int row);

private:
    // Clamps the current and top-left cells after a change of sizes or counts, then repaints.
    void LayoutChanged();
    int RowLine() const;
    int ColLine() const;
    int FixedHeight() const;
    int FixedWidth() const;
    void ScrollIntoView(int col, int row);
    void MoveCurrent(int col, int row, bool show);
    void UpdateScrollBars();
    // Sets what differs from the bar's last setting; pos only when range is false.
    void SetBar(int bar, bool range, int max, UINT page, int pos);
    void HandleScroll(int bar, WORD code);
    void SetTopLeftNow(int col, int row, bool notify);
    int ColAtX(int x);
    int RowAtY(int y);
    // The column whose right line is under x in the fixed rows, for sizing; -1 when none.
    int SizingColAt(int x, int y);
    // Cells outside area (the part to repaint) are left as they are.
    void PaintCells(HDC dc, const RECT& client, const RECT& area);

    std::vector<int> FColWidths;
    std::vector<bool> FColTabStops;
    std::map<int, int> FRowHeights;  // only rows that differ from the default
    int FRowCount = 5;
    int FFixedCols = 1, FFixedRows = 1;
    int FDefaultColWidth = 64, FDefaultRowHeight = 24;
    int FGridLineWidth = 1;
    TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
    TScrollStyle FScrollBars = TScrollStyle::ssBoth;
    bool FDefaultDrawing = true;
    bool FOwnerSetsCellState = false;
    TColor FFixedColor = clBtnFace;
    int FCol = 1, FRow = 1;
    int FTopRow = 1, FLeftCol = 1;
    TGridState FState = TGridState::gsNormal;
    int FSizingCol = -1;
    int FSizingOrigin = 0;
    bool FUpdatingScrollBars = false;
    struct TBarSetting {
        bool Known = false;
        int Max = 0, Pos = 0;
        UINT Page = 0;
    };
    TBarSetting FBars[2];  // SB_HORZ, SB_VERT as last set on the window
    HDC FBufferDc = nullptr;
    HBITMAP FBuffer = nullptr;
    SIZE FBufferSize{};
};
