// Closing the program and the end of the Windows session; the re-check of the compared folders
// when the program becomes active again; minimising to the notification area; Esc.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_unit_Environment.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_ReportProgress.h"
#include "ui/ZUI_Dialogs.h"

#include <exception>

// ---------------------------------------------------------------- closing

void Tform_Main::FormClose() {
    // Closed once, whichever way came first (the window, the hidden application window, the end
    // of the session).
    if (FClosed) return;
    FClosed = true;
    StoreWindowPlacement();
    // A save that fails is told; the program still closes afterwards.
    if (GeneralCheckContainer & 0x01) SaveSettingsAndReport(Handle(), ProgramPath);
    ApplicationCloseProc(true);
}

bool Tform_Main::ApplicationCloseProc(bool terminate) {
    // Every job is asked to stop (a paused one is resumed so that it sees the stop), and their ends
    // are awaited with the messages handled meanwhile, so their questions and end messages still run.
    std::vector<std::wstring> stuck;
    try {
        stuck = DoRun->StopAll(CloseBoundMs);
    } catch (const std::exception&) {
        ShowMessageBox(Handle(), L"Error: ApplicationCloseProc 2", ApplicationTitle, MB_OK | MB_ICONWARNING);
    }
    if (!stuck.empty()) {
        std::wstring names;
        for (const std::wstring& n : stuck) names += L"\r\n" + n;
        ShowMessageBox(Handle(),
                       L"These jobs did not end when they were asked to stop:" + names +
                           (terminate ? L"\r\n\r\nThe program ends without waiting for them." : L""),
                       ApplicationTitle, MB_OK | MB_ICONWARNING);
    }
    if (stuck.empty()) {
        // Their end messages may no longer be handled: the jobs are handed on here.
        DoRun->ContentFinished();
        DoRun->ScanFinished();
        DoRun->OperationFinished();
        DoRun->ChangeAttrFinished();
        DoRun->RemoveEmptyFinished();
        DoRun->PieScanFinished();
        DoRun->ReportFinished();
    }
    TableReady = false;
    // A job that did not stop still reads the store: it stays as it is.
    if (stuck.empty()) {
        try {
            DoRun->ScanData->ClearView();
            DoRun->ScanData->ClearScanData();
            ScanSet->Clear();
        } catch (const std::exception&) {
            LogException(L"ApplicationCloseProc: clearing the comparison failed");
        }
    }
    if (!terminate) {
        TableReady = true;
        return stuck.empty();
    }
    for (TBKMTree* t : {TreeViewL, TreeViewR})
        if (t) t->AllowChangeNode = false;
    if (!stuck.empty()) {
        EndProcessNow();
        return false;
    }
    // The comparison's memory goes now; an empty store stays for whatever paints until the end.
    DoRun->ScanData = std::make_unique<TScanData>();
    return true;
}

LRESULT Tform_Main::WMQueryEndSession() {
    if (!CloseQuery()) return 0;
    SessionEnding = true;
    Close();
    return 1;
}

void Tform_Main::WMEndSession(bool ending) {
    // The session ends also when the question did not reach this window or its answer was not
    // waited for: the process goes once this returns, so the window closes now.
    if (!ending || FClosed) return;
    SessionEnding = true;
    Close();
    if (!FClosed) FormClose();
}

// ---------------------------------------------------------------- re-check on activation

void Tform_Main::WMActivateApp(bool active) {
    RecheckPending = 0;
    if (!active) return;
    // A job's progress that stood in the title while the program was in the background goes.
    RestoreRunTitle();
    const bool operation = DoRun->OperationBusy || DoRun->ChangeAttrBusy;
    ShowProgressWithProgram(form_OperationProgress.IfMade(), operation);
    ShowProgressWithProgram(form_ReportProgress.IfMade(), ReportProgressShown != 0);
    if (operation || ViewState == vsDiskPie) {
        RestoreFromTray();
        return;
    }
    UpdateTrayIcon();
    if (ShowingAtStart) return;
    if (GetActiveWindow() == Handle())
        SendMessageW(Handle(), WM_ZANT_RECHECK, 0, 0);
    else if (!StoreBusy())
        RecheckPending = 1;
}

void Tform_Main::ShowProgressWithProgram(TForm* progress, bool working) {
    if (!progress || !progress->HandleAllocated()) return;
    HWND wnd = progress->Handle();
    const bool shown = IsWindowVisible(wnd) && !IsIconic(wnd);
    if (working && !shown && progress->Modal())
        ShowWindow(wnd, IsIconic(wnd) ? SW_SHOWNOACTIVATE : SW_SHOWNA);
    else if (!working && IsWindowVisible(wnd) && !progress->Modal())
        progress->Hide();
}

void Tform_Main::WMActivate(WPARAM wp) {
    if (LOWORD(wp) == WA_INACTIVE) {
        RecheckPending = 0;
        WindowActive = 0;
        return;
    }
    WindowActive = 1;
    if (RecheckPending) {
        RecheckPending = 0;
        PostMessageW(Handle(), WM_ZANT_RECHECK, 0, 0);
    }
}

void Tform_Main::WMRecheck() {
    CheckComparedDirs();
    for (TBKMTree* t : {TreeViewL, TreeViewR})
        if (t && t->CurrentNode()) t->RefreshNode(t->CurrentNode());
    if (!StoreBusy() && (RecompareCheckContainer & 0x02)) RefreshCompare();
    UpdateActions();
}

// ---------------------------------------------------------------- minimising and Esc

void Tform_Main::ApplicationEventsMinimize() {
    // Without a taskbar button only the notification-area icon stays, when there is one to bring
    // the window back.
    if (!(GeneralCheckContainer & 0x08) && TrayIcon.Shown()) ShowWindow(Handle(), SW_HIDE);
}

void Tform_Main::ApplicationEventsShortCut(WPARAM key) {
    if (key != VK_ESCAPE || GetActiveWindow() != Handle()) return;
    if (DoRun->ContentSlot.Running()) DoRun->AbortContent();
    else if (DoRun->ChangeAttrSlot.Running()) DoRun->AbortChangeAttr();
    else if (DoRun->ScanBusy && DoRun->ScanSlot.Running()) DoRun->AbortScan();
}

bool Tform_Main::PreTranslate(MSG& msg) {
    // Esc is looked at for the whole window and still goes on to the control that has the focus.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) ApplicationEventsShortCut(msg.wParam);
    return TForm::PreTranslate(msg);
}
