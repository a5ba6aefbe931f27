// The taskbar button and the notification-area icon of the main window.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_unit_Environment.h"

void Tform_Main::ShowTaskbarButton(bool show) {
    // Without a taskbar button the window is owned by the hidden application window and is no
    // application window of its own.
    HWND wnd = Handle();
    LONG_PTR ex = GetWindowLongPtrW(wnd, GWL_EXSTYLE);
    LONG_PTR want = show ? (ex | WS_EX_APPWINDOW) : (ex & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW));
    if (want == ex) return;
    // The taskbar looks at the style when the window is shown.
    bool shown = IsWindowVisible(wnd) != FALSE;
    if (shown) ShowWindow(wnd, SW_HIDE);
    SetWindowLongPtrW(wnd, GWL_EXSTYLE, want);
    if (shown) ShowWindow(wnd, SW_SHOWNA);
}

void Tform_Main::UpdateTrayIcon() {
    ShowTaskbarButton((GeneralCheckContainer & 0x08) != 0);
    HWND wnd = Handle();
    if (GeneralCheckContainer & 0x10) {
        if (!TrayIcon.Shown())
            TrayIcon.Add(wnd, 1, WM_ZANT_TRAYNOTIFY, ApplicationIcon(), ApplicationTitle);
    } else {
        TrayIcon.Delete();
    }
}

void Tform_Main::TaskbarCreated() {
    // Explorer started again with an empty notification area.
    if (TrayIcon.Shown()) TrayIcon.Readd();
}

void Tform_Main::RestoreFromTray() {
    HWND wnd = Handle();
    SetForegroundWindow(wnd);
    if (IsIconic(wnd)) ShowWindow(wnd, SW_RESTORE);
    if (!IsWindowVisible(wnd)) ShowWindow(wnd, SW_SHOW);
    UpdateTrayIcon();
    Invalidate();
}

void Tform_Main::WMTrayNotify(LPARAM lp) {
    if (lp == WM_RBUTTONDOWN) {
        POINT pt;
        GetCursorPos(&pt);
        SystemTrayPopup.Popup(Handle(), pt.x, pt.y);
    } else if (lp == WM_LBUTTONDOWN) {
        if (GetForegroundWindow() != Handle()) RestoreFromTray();
    }
}
