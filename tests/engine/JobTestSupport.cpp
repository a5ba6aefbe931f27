#include "tests/engine/JobTestSupport.h"

#include "base/BKM_unit_Thread.h"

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
    RegisterClassExW(&wc);
    FWnd = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(FWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TMessageRecorder::~TMessageRecorder() {
    if (FWnd) DestroyWindow(FWnd);
}

LRESULT CALLBACK TMessageRecorder::WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TMessageRecorder*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (self && msg >= WM_USER && msg < 0x8000) {
        const bool sent = InSendMessage() != FALSE;
        self->FMessages.push_back({msg, wp, lp, sent});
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
        if (GetTickCount() - start >= timeoutMs) break;
        WaitPumping(never, 5);
    }
    CloseHandle(never);
    return ok;
}

bool HostWriteFile(const std::wstring& folder, const std::string& name, const std::string& bytes) {
    using TUnixName = char*(CDECL*)(const wchar_t*);
    auto unixName = reinterpret_cast<TUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return false;
    char* dir = unixName(folder.c_str());
    if (!dir) return false;
    const std::string target = std::string(dir) + "/" + name;
    HeapFree(GetProcessHeap(), 0, dir);
    std::wstring cmd = L"/bin/sh -c \"printf '%s' '" + std::wstring(bytes.begin(), bytes.end()) + L"' > '" +
                       std::wstring(target.begin(), target.end()) + L"'\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(L"Z:\\bin\\sh", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const std::wstring path = folder + std::wstring(name.begin(), name.end());
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
