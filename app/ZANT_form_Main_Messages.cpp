// The main window's messages: commands of menus and accelerators, the notification icon, the shell.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "engine/ZANT_unit_Messages.h"

// Routes the main window's messages: each case hands its message to the method that does the work,
// then returns a result or breaks out to TForm::WndProc at the end. The program's own WM_ZANT
// messages end here, with 0 or with their handler's answer. For activation, device changes and
// sizing the base class runs in the middle, so that the follow-up step meets the state it leaves,
// and its result is returned last. CreateParams sets the owner and style the window is created
// with.
LRESULT Tform_Main::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Tried again with each message for as long as the id is still 0.
    if (!FTaskbarCreatedMsg) FTaskbarCreatedMsg = RegisterWindowMessageW(L"TaskbarCreated");
    switch (msg) {
        // A control's notification has a window handle in lp, so it skips ExecuteCommand and goes
        // on to the base class, as does an id that ExecuteCommand does not take.
        case WM_COMMAND:
            // Menu items and accelerators carry the action's id.
            if (lp == 0 && ExecuteCommand(LOWORD(wp))) return 0;
            break;
        case WM_ZANT_SCAN:
            WMScan(wp, lp);
            return 0;
        case WM_ZANT_REFRESH:
            WMRefresh(wp, lp);
            return 0;
        case WM_ZANT_PIESCAN:
            if (frmPie) frmPie->WMScanFinished();
            ApplyPendingRules();
            return 0;
        case WM_ZANT_CONTENT:
            WMContent(wp, lp);
            return 0;
        case WM_ZANT_TRAYNOTIFY:
            WMTrayNotify(lp);
            return 0;
        case WM_ZANT_OPERATION:
            return WMOperation(wp, lp);
        case WM_ZANT_CHANGEATTR:
            return WMChangeAttr(wp, lp);
        case WM_ZANT_RECHECK:
            WMRecheck();
            return 0;
        case WM_ACTIVATEAPP:
            WMActivateApp(wp != 0);
            break;
        case WM_ACTIVATE: {
            WMActivate(wp);
            LRESULT r = TForm::WndProc(msg, wp, lp);
            // Activated: the basket's pairs are looked up again, unless a job runs.
            if (LOWORD(wp) != WA_INACTIVE && !StoreBusy()) RefreshBasket(true, true);
            return r;
        }
        case WM_QUERYENDSESSION:
            return WMQueryEndSession();
        case WM_ENDSESSION:
            WMEndSession(wp != 0);
            return 0;
        // ---- commands
        case WM_DEVICECHANGE: {
            LRESULT r = TForm::WndProc(msg, wp, lp);
            WMDeviceChange();
            return r;
        }
        case WM_ZANT_LOGOPTIONS:
            WMLogOptions();
            return 0;
        case WM_ZANT_LINEIMAGES:
            SetPendingLineImages();
            return 0;
        case WM_ZANT_CHECKUPDATE:
            actOrder_CheckForUpdateExecute();
            return 0;
        case WM_INITMENUPOPUP:
            UpdateActions();
            break;
        case WM_SIZE: {
            LRESULT r = TForm::WndProc(msg, wp, lp);
            FormResize();
            if (wp == SIZE_MINIMIZED) ApplicationEventsMinimize();
            return r;
        }
        case WM_DESTROY:
            FormDestroy();
            break;
        default:
            // The id is known only at run time, so it cannot be a case label. A failed
            // registration leaves it 0, which must not match WM_NULL.
            if (msg == FTaskbarCreatedMsg && msg != 0) {
                TaskbarCreated();
                return 0;
            }
            break;
    }
    return TForm::WndProc(msg, wp, lp);
}

void Tform_Main::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // Owned by the hidden application window; the taskbar button comes from WS_EX_APPWINDOW.
    params.WndParent = ApplicationHandle();
    params.ExStyle |= WS_EX_APPWINDOW;
}
