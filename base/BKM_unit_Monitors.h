// Window placement on several monitors: remembering where a window stood (relative to its
// monitor's work area), putting it back while keeping it reachable when the monitors changed,
// first sizes proportional to the work area, and centring dialogs over the main window.
// The geometry is pure functions over a monitor list; the window routines read the list from
// Monitors(), which tests can replace.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

struct TMonitorInfo {
    RECT Bounds{};
    RECT WorkArea{};
    bool Primary = false;
};
using TMonitorList = std::vector<TMonitorInfo>;

// The system's monitors in EnumDisplayMonitors order (never empty).
TMonitorList SystemMonitors();
// The list the window routines use: the system's, or what a test installed (null: the system's).
TMonitorList Monitors();
void SetMonitorSource(std::function<TMonitorList()> source);

// The main window; its monitor is "the main monitor". Set by the main window when it is made.
extern HWND MonitorsMainForm;

struct TFormPlacement {
    int32_t MonitorNum = 0;
    int32_t State = 1;  // 3 maximised, 1 normal
    int32_t Left = 0;   // offset from the work area's left edge
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool Moved = false;  // sticky: only a moved window's placement is used
    bool OnMainMonitor = false;
};

// Where a rectangle stands: offset from the chosen monitor's work area, its size, the monitor.
struct TFormMonitor {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int MonitorNum = 0;
    bool Primary = false;
};

// ---- pure geometry
// The monitor whose work area holds the largest part of the rectangle (earlier wins a tie;
// monitor 0 without any overlap).
TFormMonitor FindRectMonitor(const TMonitorList& monitors, const RECT& rect);
int ValidMonitorIndex(const TMonitorList& monitors, int index);
// With usePrimary the first primary monitor (0 when none), else the index clamped; origin gets
// the left and top of that monitor's bounds.
int GetMonitorOrigin(const TMonitorList& monitors, int index, bool usePrimary, POINT& origin);
RECT GetPrimaryWorkArea(const TMonitorList& monitors);
// A rectangle wholly off the work area is brought back to 50 pixels inside (70 on the left).
void KeepRectOnWorkArea(const TMonitorList& monitors, int index, RECT& rect);
// Moves the rectangle down until its top edge lies on a monitor it overlaps by more than 50 pixels.
void FitTopEdgeToMonitor(const TMonitorList& monitors, int index, RECT& rect);
RECT PlacementToRect(const TMonitorList& monitors, int mainMonitor, const TFormPlacement& placement);
// The saving step: Moved turns on at the first difference and stays on.
void StorePlacement(TFormPlacement& placement, const TFormMonitor& where, bool onMainMonitor, bool maximized);
// The first size of a window that was never moved: parts of n of the work area.
SIZE FirstPlacementSize(const RECT& workArea, int widthPart, int heightPart, int parts);
// Top-left that centres width x height over the part of mainRect on the work area; fx, fy in
// tenths (a larger fy lifts the window). The result stays on the work area as far as the size
// allows, and its top-left corner always does.
POINT CenterOverRect(const RECT& workArea, const RECT& mainRect, int width, int height, int fx, int fy);

// ---- windows
// Result: whether the window's monitor is primary.
bool FindFormMonitor(HWND window, TFormMonitor& where);
int MainFormMonitor();
bool IsOnMainFormMonitor(HWND window, TFormMonitor& where);
void SaveFormPlacement(HWND window, TFormPlacement& placement);
// PlaceForm with no parts given: see FirstPlacementSize. Returns the wish to be maximised.
bool RestoreFormPlacement(HWND window, int parts, TFormPlacement& placement);
// Returns whether the window should be maximised; a visible window is maximised here, a hidden
// one is left to its owner to show that way.
bool PlaceForm(HWND window, int widthPart, int heightPart, TFormPlacement& placement, bool centre, int parts);
void PlaceOnMainMonitor(HWND window, int fx, int fy);
// The window's normal rectangle in screen coordinates (the system keeps it relative to the work
// area); a hidden window stays hidden, a visible one is shown maximised or normal.
void SetNormalPlacement(HWND window, const RECT& rect, bool maximize);
void CenterOnMainMonitor(HWND window);
