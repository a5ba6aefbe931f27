// Window messages of the background jobs and the codes they carry in wParam.
#pragma once

#include <windows.h>

// A window handle that posts nothing: jobs started for a tool or a benchmark.
inline const HWND NoWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
inline bool RealWindow(HWND wnd) { return wnd && wnd != NoWindow; }

enum : UINT {
    WM_ZANT_SCAN = 0x0418,       // compare scan
    WM_ZANT_REFRESH = 0x0419,    // refresh scan
    WM_ZANT_CONTENT = 0x041A,    // content comparison
    WM_ZANT_OPERATION = 0x041B,  // file operation (synchronisation, Copy To, delete)
    WM_ZANT_CHANGEATTR = 0x0432, // attribute change
    WM_ZANT_REMOVEDONE = 0x0413, // removal of empty folders
    WM_ZANT_PIESCAN = 0x040C,    // disk-usage scan ended; wParam the watcher's thread id
    WM_ZANT_REPORTPROGRESS = 0x0428,  // report writer: the progress cells are new (0, 0)
    WM_ZANT_REPORTDONE = 0x0429,      // report writer: the job has ended (0, 0)
};

// wParam of WM_ZANT_SCAN and WM_ZANT_REFRESH.
enum : WPARAM {
    SCAN_PROGRESS = 1,        // posted: the scan's progress cells are new
    SCAN_FILLGRID = 2,        // posted, compare only: the comparison is ready
    SCAN_FINISHED = 3,        // posted by the watcher: the job has ended; lParam the scan mode
    SCAN_NOTICE = 5,          // posted once, refresh only: the refresh takes long enough for its notice
    SCAN_FAILED = 6,          // sent: the scan failed; lParam the Windows error code
    SCAN_CONTENTSTARTED = 7,  // posted: the content comparison runs inside the scan
};

// wParam of WM_ZANT_CONTENT.
enum : WPARAM {
    CONTENT_PROGRESS = 1,   // posted: the content progress text is new
    CONTENT_FINISHED = 3,   // posted by the watcher of a content job run alone
    CONTENT_FAILED = 8,     // sent: a read or close failed; lParam the Windows error code
};

// wParam of the finished messages of the operation and attribute jobs.
enum : WPARAM {
    OPERATION_FINISHED = 10,   // WM_ZANT_OPERATION, lParam the operation kind
    CHANGEATTR_FINISHED = 21,  // WM_ZANT_CHANGEATTR, lParam 0
};

// wParam of WM_ZANT_REMOVEDONE.
enum : WPARAM {
    REMOVE_COMPLETED = 0,   // posted by the watcher: the run has ended by itself
    REMOVE_TERMINATED = 1,  // posted by the watcher: the run was stopped
    REMOVE_PROGRESS = 2,    // posted: the removal's progress cells are new
};

// Scan modes.
enum : int { ScanModeCompare = 1, ScanModeRefresh = 2 };

// Stages of a scan, as its progress cells show them.
enum : int {
    ssStarting = 1,
    ssScanning = 2,
    ssAborted = 3,
    ssSorting = 4,
    ssPairingFiles = 5,
    ssFillingGrid = 6,
    ssDone = 7,
};

// Posts a job's end message, trying again for up to two seconds while the queue refuses it.
// Nothing is posted to NoWindow or a null handle. False when the message was not posted: the
// job's state then tells the run controller instead (TJobState::EndMessageLost).
bool PostFinishedMessage(HWND wnd, UINT msg, WPARAM code, LPARAM lParam, DWORD retryMs = 2000);
// What PostFinishedMessage posts with; tests put one here that refuses, to lose an end message.
extern BOOL(WINAPI* PostFinishedCall)(HWND, UINT, WPARAM, LPARAM);
