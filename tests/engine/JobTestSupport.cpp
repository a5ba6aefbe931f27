/*
 * Gives job tests a hidden window that stands in for the main window, and waits that keep its
 * messages flowing. Messages reach WndProc only while the test's thread handles them, so a test
 * waits through PumpUntil, which alternates between testing a condition and a short pumping wait.
 * WndProc records each private message before its callbacks run, and WaitFor and CompareToEnd
 * detect progress by counting those records.
 */
#include "tests/engine/JobTestSupport.h"

#include "base/BKM_unit_Thread.h"
#include "engine/ZANT_unit_DoRun.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/StoreFixture.h"

#include <algorithm>

namespace {
constexpr wchar_t kClass[] = L"ZantTestMessageRecorder";
}

TMessageRecorder::TMessageRecorder() {
    InitMainThreadSync();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    // For a second recorder in the process this fails because the class exists already; the result
    // is ignored, as the window can still be created from that class.
    RegisterClassExW(&wc);
    FWnd = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // Messages sent during creation arrive before this pointer is set, so WndProc finds null and
    // leaves them to DefWindowProcW.
    SetWindowLongPtrW(FWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TMessageRecorder::~TMessageRecorder() {
    if (FWnd) DestroyWindow(FWnd);
}

LRESULT CALLBACK TMessageRecorder::WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TMessageRecorder*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (self && msg >= WM_USER && msg < 0x8000) {
        // True only for a send from another thread; a send within the window's own thread counts
        // as not sent.
        const bool sent = InSendMessage() != FALSE;
        self->FMessages.push_back({msg, wp, lp, sent});
        // A copy, because a callback that handles further messages can grow FMessages and move its
        // elements.
        const TRecordedMessage m = self->FMessages.back();
        if (self->OnMessage) self->OnMessage(m);
        return self->Answer ? self->Answer(m) : 0;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

std::vector<WPARAM> TMessageRecorder::Codes(UINT msg) const {
    std::vector<WPARAM> codes;
    for (const TRecordedMessage& m : FMessages)
        if (m.Msg == msg) codes.push_back(m.Code);
    return codes;
}

size_t TMessageRecorder::CountOf(UINT msg, WPARAM code) const {
    return static_cast<size_t>(std::count_if(FMessages.begin(), FMessages.end(),
                                             [&](const TRecordedMessage& m) { return m.Msg == msg && m.Code == code; }));
}

bool TMessageRecorder::WaitFor(UINT msg, WPARAM code, DWORD timeoutMs) {
    return PumpUntil([&] { return CountOf(msg, code) > 0; }, timeoutMs);
}

bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool ok = false;
    for (;;) {
        if (pred()) {
            ok = true;
            break;
        }
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms. Testing pred first means a zero timeout still checks once.
        if (GetTickCount() - start >= timeoutMs) break;
        WaitPumping(never, 5);
    }
    CloseHandle(never);
    return ok;
}

bool HostWriteFile(const std::wstring& folder, const std::string& name, const std::string& bytes) {
    const std::string dir = HostPath(folder);
    if (dir.empty()) return false;
    const std::string target = dir + "/" + name;
    // The %s format keeps percent signs in bytes literal and adds no newline. Neither bytes nor
    // target may contain quotes.
    std::wstring cmd = L"/bin/sh -c \"printf '%s' '" + std::wstring(bytes.begin(), bytes.end()) + L"' > '" +
                       std::wstring(target.begin(), target.end()) + L"'\"";
    if (!RunHostProgram(L"Z:\\bin\\sh", cmd)) return false;
    // Done once the folder lists exactly this name with all its bytes: a lookup by name would also
    // find a file whose name differs only in case.
    const std::wstring wide(name.begin(), name.end());
    return WaitUntil([&] {
        WIN32_FIND_DATAW fd;
        // The star is appended directly, so folder must end with a backslash.
        HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return false;
        bool done = false;
        do done = wide == fd.cFileName && fd.nFileSizeHigh == 0 && fd.nFileSizeLow == bytes.size();
        while (!done && FindNextFileW(h, &fd));
        FindClose(h);
        return done;
    });
}

bool CompareToEnd(TDoRun& run, const TScanSet& set, TMessageRecorder& wnd) {
    run.ScanData->ClearScanData();
    // Counted before the start, so the end message of an earlier scan cannot satisfy the wait:
    // with 1 recorded, it waits for 2.
    const size_t before = wnd.CountOf(WM_ZANT_SCAN, SCAN_FINISHED);
    if (!run.StartScan(set, wnd.Handle(), ScanModeCompare)) return false;
    if (!PumpUntil([&] { return wnd.CountOf(WM_ZANT_SCAN, SCAN_FINISHED) > before; })) return false;
    run.ScanFinished();
    return run.ScanData->Completed == 1 && TRowsCall{}.Run(*run.ScanData) == 0;
}

BOOL WINAPI RefuseEndMessage(HWND, UINT, WPARAM, LPARAM) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return FALSE;
}
