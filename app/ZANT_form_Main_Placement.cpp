// Where the main window appears: the first time centred on the primary monitor's work area,
// later where it was, kept on a monitor that still exists.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_unit_Environment.h"

#include <algorithm>

namespace {

int PrimaryIndex(const TMonitorList& monitors) {
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].Primary) return static_cast<int>(i);
    return 0;
}

bool TouchesAnyWorkArea(const TMonitorList& monitors, const RECT& r) {
    for (const auto& m : monitors) {
        RECT both;
        if (IntersectRect(&both, &m.WorkArea, &r)) return true;
    }
    return false;
}

}  // namespace

RECT MainWindowRect(const TMonitorList& monitors, const TFormPlacement& p) {
    RECT w = GetPrimaryWorkArea(monitors);
    int ww = w.right - w.left, wh = w.bottom - w.top;
    if (!p.Moved) {
        // Seven ninths of the primary work area, centred in it (its origin is not always 0,0).
        int width = ww * 7 / 9, height = wh * 7 / 9;
        int left = w.left + (ww - width) / 2, top = w.top + (wh - height) / 2;
        return RECT{left, top, left + width, top + height};
    }
    int count = static_cast<int>(monitors.size());
    // A monitor that is gone gives way to the primary one.
    int index = p.OnMainMonitor || p.MonitorNum < 0 || p.MonitorNum >= count ? PrimaryIndex(monitors) : p.MonitorNum;
    const RECT& area = monitors.empty() ? w : monitors[static_cast<size_t>(index)].WorkArea;
    RECT r{area.left + p.Left, area.top + p.Top, area.left + p.Left + p.Width, area.top + p.Top + p.Height};
    if (!TouchesAnyWorkArea(monitors, r)) {
        // Off every work area: onto the primary one, as far inside as its size allows.
        index = PrimaryIndex(monitors);
        int width = std::min(p.Width, ww), height = std::min(p.Height, wh);
        int left = std::clamp<int>(w.left + p.Left, w.left, w.right - width);
        int top = std::clamp<int>(w.top + p.Top, w.top, w.bottom - height);
        r = RECT{left, top, left + width, top + height};
    }
    KeepRectOnWorkArea(monitors, index, r);
    FitTopEdgeToMonitor(monitors, index, r);
    return r;
}

void Tform_Main::RestoreWindowPlacement() {
    RECT r = MainWindowRect(Monitors(), MainFormPlacement);
    bool maximize = MainFormPlacement.Moved && MainFormPlacement.State == 3;
    SetNormalPlacement(Handle(), r, maximize);
    SetWindowState(maximize ? TWindowState::wsMaximized : TWindowState::wsNormal);
}

void Tform_Main::StoreWindowPlacement() {
    TFormMonitor where;
    bool primary = FindFormMonitor(Handle(), where);
    StorePlacement(MainFormPlacement, where, primary, IsZoomed(Handle()) != FALSE);
}
