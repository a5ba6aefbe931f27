/*
 * Turns a window's normal rectangle into an offset from the work area of the monitor it stands on,
 * and turns that offset back into screen coordinates when the window is placed again. Saving runs
 * from SaveFormPlacement through FindFormMonitor and FindRectMonitor to StorePlacement; placing
 * runs from PlaceForm through PlacementToRect, or FirstPlacementSize for a window that was never
 * moved, to WriteNormalRect. ReadNormalRect and WriteNormalRect do the change between workspace
 * and screen coordinates, so the geometry in between sees screen coordinates. The window routines
 * share two globals, the replaceable monitor source and the main window's handle.
 */
#include "base/BKM_unit_Monitors.h"

#include "base/BKM_unit_Functions.h"

#include <algorithm>

HWND MonitorsMainForm = nullptr;

namespace {

std::function<TMonitorList()> GMonitorSource;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The list must not be empty: ValidMonitorIndex answers 0 for an empty one, and element 0 would
// then not exist. The geometry functions test for that first; the window routines pass the result
// of Monitors(), which holds at least one entry.
const TMonitorInfo& MonitorAt(const TMonitorList& monitors, int index) {
    return monitors[static_cast<size_t>(ValidMonitorIndex(monitors, index))];
}

// The normal rectangle of a window is kept in workspace coordinates (relative to the primary
// work area) unless it is a tool window; the monitors speak screen coordinates.
POINT WorkspaceOffset(HWND window) {
    if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return POINT{0, 0};
    // Asks the system directly, not Monitors(), because Windows itself applies this offset,
    // whatever list a test installed. With a 40 pixel taskbar at the top of the primary monitor
    // the offset is {0, 40}: a stored top of 100 is 140 on the screen.
    for (const auto& m : SystemMonitors())
        if (m.Primary) return POINT{m.WorkArea.left - m.Bounds.left, m.WorkArea.top - m.Bounds.top};
    return POINT{0, 0};
}

bool ReadNormalRect(HWND window, RECT& rect) {
    if (!GetNormalBounds(window, rect)) return false;
    POINT o = WorkspaceOffset(window);
    // WriteNormalRect subtracts the same offset, so a rectangle read and written back unchanged
    // leaves the window where it was.
    OffsetRect(&rect, o.x, o.y);
    return true;
}

// Sets the normal rectangle; a hidden window stays hidden, a visible one is shown maximised or
// normal (keepState: as it is) without being activated.
void WriteNormalRect(HWND window, RECT rect, bool maximize, bool keepState) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    // Read first so that the fields not set below, the minimised and maximised positions, go back
    // with the values they had.
    if (!GetWindowPlacement(window, &wp)) return;
    POINT o = WorkspaceOffset(window);
    OffsetRect(&rect, -o.x, -o.y);
    wp.flags = 0;
    wp.rcNormalPosition = rect;
    // SetWindowPlacement also applies showCmd, so without this test setting the rectangle of a
    // hidden window would make it appear.
    if (!IsWindowVisible(window)) wp.showCmd = SW_HIDE;
    else if (keepState) wp.showCmd = IsZoomed(window) ? SW_SHOWMAXIMIZED : IsIconic(window) ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE;
    else wp.showCmd = maximize ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE;
    SetWindowPlacement(window, &wp);
}

}  // namespace

// ---------------------------------------------------------------- monitor lists

TMonitorList SystemMonitors() {
    TMonitorList list;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR mon, HDC, LPRECT, LPARAM lp) -> BOOL {
            MONITORINFO mi{};
            mi.cbSize = sizeof mi;
            if (GetMonitorInfoW(mon, &mi))
                reinterpret_cast<TMonitorList*>(lp)->push_back(
                    TMonitorInfo{mi.rcMonitor, mi.rcWork, (mi.dwFlags & MONITORINFOF_PRIMARY) != 0});
            // TRUE continues the enumeration, so a monitor whose data cannot be read is left out
            // without ending the list.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&list));
    if (list.empty()) {
        RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // Preset to the whole screen, which stays in use if the work area cannot be read.
        RECT work = r;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        list.push_back(TMonitorInfo{r, work, true});
    }
    return list;
}

TMonitorList Monitors() {
    if (GMonitorSource) {
        // The source is asked anew on each call, and an empty answer falls through to the system's
        // list, so callers may rely on at least one monitor.
        TMonitorList list = GMonitorSource();
        if (!list.empty()) return list;
    }
    return SystemMonitors();
}

void SetMonitorSource(std::function<TMonitorList()> source) { GMonitorSource = std::move(source); }

// ---------------------------------------------------------------- pure geometry

TFormMonitor FindRectMonitor(const TMonitorList& monitors, const RECT& rect) {
    int best = 0;
    int64_t bestArea = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const RECT& w = monitors[i].WorkArea;
        // The product is formed in 64 bits, since the area of two large rectangles can exceed 32.
        // Example: a rectangle from 1800 to 2200, 100 high, over work areas 0 to 1920 and 1920 to
        // 3840 overlaps by 12000 and 28000, so monitor 1 is chosen and Left becomes 1800 - 1920 =
        // -120.
        int64_t dx = std::min(rect.right, w.right) - std::max(rect.left, w.left);
        int64_t dy = std::min(rect.bottom, w.bottom) - std::max(rect.top, w.top);
        if (dx > 0 && dy > 0 && dx * dy > bestArea) {
            bestArea = dx * dy;
            best = static_cast<int>(i);
        }
    }
    TFormMonitor f;
    f.Width = Width(rect);
    f.Height = Height(rect);
    f.MonitorNum = best;
    // Without monitors there is no work area to measure from, so the offsets are the screen
    // coordinates themselves.
    if (monitors.empty()) {
        f.Left = rect.left;
        f.Top = rect.top;
        return f;
    }
    const TMonitorInfo& m = monitors[static_cast<size_t>(best)];
    f.Left = rect.left - m.WorkArea.left;
    f.Top = rect.top - m.WorkArea.top;
    f.Primary = m.Primary;
    return f;
}

// A stored number may name a monitor that is no longer connected: with two monitors 5 becomes 1,
// and -1 becomes 0.
int ValidMonitorIndex(const TMonitorList& monitors, int index) {
    if (monitors.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(monitors.size()) - 1);
}

int GetMonitorOrigin(const TMonitorList& monitors, int index, bool usePrimary, POINT& origin) {
    int i = ValidMonitorIndex(monitors, index);
    if (usePrimary) {
        i = 0;
        for (size_t k = 0; k < monitors.size(); ++k)
            if (monitors[k].Primary) {
                i = static_cast<int>(k);
                break;
            }
    }
    origin = monitors.empty() ? POINT{0, 0} : POINT{monitors[static_cast<size_t>(i)].Bounds.left, monitors[static_cast<size_t>(i)].Bounds.top};
    return i;
}

RECT GetPrimaryWorkArea(const TMonitorList& monitors) {
    for (const auto& m : monitors)
        if (m.Primary) return m.WorkArea;
    return monitors.empty() ? RECT{} : monitors[0].Bounds;
}

void KeepRectOnWorkArea(const TMonitorList& monitors, int index, RECT& r) {
    if (monitors.empty()) return;
    const RECT& w = MonitorAt(monitors, index).WorkArea;
    if (r.left > w.right) OffsetRect(&r, (w.right - 50) - r.left, 0);
    if (r.right < w.left) OffsetRect(&r, (w.left + 70) - r.right, 0);
    if (r.bottom < w.top) OffsetRect(&r, 0, (w.top + 50) - r.bottom);
    if (r.top > w.bottom) OffsetRect(&r, 0, (w.bottom - 50) - r.top);
}

void FitTopEdgeToMonitor(const TMonitorList& monitors, int index, RECT& r) {
    if (monitors.empty()) return;
    RECT candidate = MonitorAt(monitors, index).Bounds;
    int shift = candidate.top - r.top;
    for (const auto& m : monitors) {
        const RECT& b = m.Bounds;
        // An overlap of 50 pixels or less does not count as making the title bar reachable on that
        // monitor.
        if (std::min(r.right, b.right) - std::max(r.left, b.left) <= 50) continue;
        if (r.top >= b.top && r.top < b.bottom) return;  // the title bar is visible
        // Of the monitors that begin below the top edge, the one needing the smallest move wins.
        if (r.top < b.top && b.top - r.top < shift) {
            candidate = b;
            shift = b.top - r.top;
        }
    }
    OffsetRect(&r, 0, shift);
    // The height is cut by at most the shift, so the bottom edge never ends higher than it was.
    // Example: -30 to 1070 on a monitor from 0 to 1080 shifts by 30 to 0 to 1100, then loses
    // min(20, 30) = 20 and ends at 1080.
    if (r.bottom > candidate.bottom && shift > 0) r.bottom -= std::min<LONG>(r.bottom - candidate.bottom, shift);
}

RECT PlacementToRect(const TMonitorList& monitors, int mainMonitor, const TFormPlacement& p) {
    // A window saved on the main monitor follows the main window: a Left of 100 gives 2020 when
    // the main window now stands on a work area that begins at 1920.
    int index = ValidMonitorIndex(monitors, p.OnMainMonitor ? mainMonitor : p.MonitorNum);
    RECT w = monitors.empty() ? RECT{} : monitors[static_cast<size_t>(index)].WorkArea;
    RECT r{w.left + p.Left, w.top + p.Top, w.left + p.Left + p.Width, w.top + p.Top + p.Height};
    // This comes first because FitTopEdgeToMonitor judges by horizontal overlap, and a rectangle
    // far to the side would overlap no monitor.
    KeepRectOnWorkArea(monitors, index, r);
    FitTopEdgeToMonitor(monitors, index, r);
    return r;
}

void StorePlacement(TFormPlacement& p, const TFormMonitor& where, bool onMainMonitor, bool maximized) {
    // Must run before the assignments below overwrite the old values. For a window not yet moved
    // those are what PlaceForm recorded after the first placement.
    p.Moved = p.Moved || where.Left != p.Left || where.Top != p.Top || where.Width != p.Width || where.Height != p.Height;
    p.State = maximized ? 3 : 1;
    p.Left = where.Left;
    p.Top = where.Top;
    p.Width = where.Width;
    p.Height = where.Height;
    p.MonitorNum = where.MonitorNum;
    p.OnMainMonitor = onMainMonitor;
}

SIZE FirstPlacementSize(const RECT& workArea, int widthPart, int heightPart, int parts) {
    int64_t w = Width(workArea), h = Height(workArea), n = parts;
    // Answers the whole work area, and keeps zero away from the divisions below.
    if (n <= 0) return SIZE{static_cast<LONG>(w), static_cast<LONG>(h)};
    int64_t cx, cy;
    // The parts say how much stays free: on 1920 x 1040 with 2, 2 of 8 the size is 6 * 1920 / 8 =
    // 1440 by 780. A widthPart of 0 ignores heightPart too: 4 parts give 3 * 1920 / 5 = 1152 by 2
    // * 1040 / 4 = 520.
    if (widthPart != 0) {
        cx = (n - widthPart) * w / n;
        cy = (n - heightPart) * h / n;
    } else {
        cx = (n - 1) * w / (n + 1);
        cy = (n - 2) * h / n;
    }
    // One part in the second formula gives a negative height, which becomes 0.
    return SIZE{static_cast<LONG>(std::max<int64_t>(cx, 0)), static_cast<LONG>(std::max<int64_t>(cy, 0))};
}

POINT CenterOverRect(const RECT& w, const RECT& m, int width, int height, int fx, int fy) {
    RECT a{std::max(w.left, m.left), std::max(w.top, m.top), std::min(m.right, w.right), std::min(m.bottom, w.bottom)};
    // A factor of 10 is the exact centre. With a height of 400 between 0 and 1000, an fy of 10
    // gives a top of 300 and 12 gives (1000 - 480) / 2 = 260.
    int left = (a.right + a.left - fx * width / 10) / 2;
    int top = (a.bottom + a.top - fy * height / 10) / 2;
    // Upper bounds first, lower bounds last: a window larger than the work area keeps its
    // top-left corner (and so its title bar) on the work area.
    left = std::max<int>(std::min<int>(left, w.right - width), w.left);
    top = std::max<int>(std::min<int>(top, w.bottom - height), w.top);
    return POINT{left, top};
}

// ---------------------------------------------------------------- windows

bool FindFormMonitor(HWND window, TFormMonitor& where) {
    RECT r{};
    ReadNormalRect(window, r);
    where = FindRectMonitor(Monitors(), r);
    return where.Primary;
}

int MainFormMonitor() {
    // IsWindow catches a handle whose window has been destroyed; the first primary monitor then
    // stands in.
    if (MonitorsMainForm && IsWindow(MonitorsMainForm)) {
        TFormMonitor where;
        FindFormMonitor(MonitorsMainForm, where);
        return where.MonitorNum;
    }
    POINT o;
    return GetMonitorOrigin(Monitors(), 0, true, o);
}

bool IsOnMainFormMonitor(HWND window, TFormMonitor& where) {
    FindFormMonitor(window, where);
    return where.MonitorNum == MainFormMonitor();
}

void SaveFormPlacement(HWND window, TFormPlacement& placement) {
    TFormMonitor where;
    bool onMain = IsOnMainFormMonitor(window, where);
    StorePlacement(placement, where, onMain, IsZoomed(window) != FALSE);
}

bool PlaceForm(HWND window, int widthPart, int heightPart, TFormPlacement& placement, bool centre, int parts) {
    TMonitorList monitors = Monitors();
    int main = MainFormMonitor();
    // Only a moved window gets its stored place back. Otherwise the first size is computed and the
    // resulting place recorded, without setting Moved, as the baseline for the next
    // SaveFormPlacement.
    if (placement.Moved) {
        bool maximize = placement.State == 3;
        WriteNormalRect(window, PlacementToRect(monitors, main, placement), maximize, false);
        return maximize;
    }
    RECT w = MonitorAt(monitors, main).WorkArea;
    SIZE size = FirstPlacementSize(w, widthPart, heightPart, parts);
    RECT r{};
    ReadNormalRect(window, r);
    if (centre) {
        int left = (w.left + w.right - size.cx) / 2, top = (w.top + w.bottom - size.cy) / 2;
        WriteNormalRect(window, RECT{left, top, left + size.cx, top + size.cy}, false, false);
    } else {
        // Only the size matters here: CenterOnMainMonitor reads the rectangle back and needs the
        // final size to centre it.
        WriteNormalRect(window, RECT{r.left, r.top, r.left + size.cx, r.top + size.cy}, false, false);
        CenterOnMainMonitor(window);
    }
    TFormMonitor where;
    // Read back from the window, the same way SaveFormPlacement will read it, so a window nobody
    // touched compares equal.
    FindFormMonitor(window, where);
    placement.Left = where.Left;
    placement.Top = where.Top;
    placement.Width = where.Width;
    placement.Height = where.Height;
    return false;
}

bool RestoreFormPlacement(HWND window, int parts, TFormPlacement& placement) {
    // The zero widthPart selects the second formula of FirstPlacementSize, and without centre the
    // window is centred over the main window, not the work area.
    return PlaceForm(window, 0, 0, placement, false, parts);
}

void PlaceOnMainMonitor(HWND window, int fx, int fy) {
    TMonitorList monitors = Monitors();
    RECT w = MonitorAt(monitors, MainFormMonitor()).WorkArea;
    // Without a main window the work area itself is what the window is centred over.
    RECT m = w;
    if (MonitorsMainForm && IsWindow(MonitorsMainForm)) ReadNormalRect(MonitorsMainForm, m);
    RECT r{};
    ReadNormalRect(window, r);
    POINT pos = CenterOverRect(w, m, Width(r), Height(r), fx, fy);
    // keepState is on: a maximised or minimised window stays so and only its normal rectangle
    // moves.
    WriteNormalRect(window, RECT{pos.x, pos.y, pos.x + Width(r), pos.y + Height(r)}, false, true);
}

void CenterOnMainMonitor(HWND window) { PlaceOnMainMonitor(window, 10, 10); }

void SetNormalPlacement(HWND window, const RECT& rect, bool maximize) { WriteNormalRect(window, rect, maximize, false); }
