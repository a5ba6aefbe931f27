/*
 * Runs the built program as a separate process under Wine and drives it from a test through its
 * windows. A TProgram starts a copy or goes through the Wine loader, then keeps the process id,
 * process handle and main window that the later calls use. Free functions find windows and
 * controls by class, caption or position, and the wait loops keep dispatching the test's own
 * messages meanwhile. Input is either posted to one window or injected as real keyboard and mouse
 * input, which needs the window in front. Status bar and tree texts are read through memory
 * allocated inside the program.
 */
#include "tests/program/ProgramTestSupport.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/WindowTests.h"
#include "ui/ZUI_Actions.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>

namespace {

// Wine maps drive Z: to the Unix root by default, so "/opt/x/zant.exe" becomes
// "Z:\opt\x\zant.exe". The path must be absolute, since the drive is put straight before it.
std::wstring OnRootDrive(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return L"Z:" + path;
}

}  // namespace

std::wstring BuiltProgram() { return OnRootDrive(ZANT_EXE_UNIX_PATH); }

// The result ends in a backslash, so callers append a file name directly. FALSE asks the shell not
// to create the folder.
std::wstring SettingsFolder() {
    wchar_t folder[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, folder, CSIDL_LOCAL_APPDATA, FALSE);
    return std::wstring(folder) + L"\\Brockmyr\\ZANT\\";
}

// The file alone is not enough: it must also hold the [MainForm] section, so an ini written
// without that section does not count as saved.
bool SettingsSaved() {
    std::string text;
    return ReadTestFile(SettingsFolder() + L"zant.ini", text) && text.find("[MainForm]") != std::string::npos;
}

std::string Utf8(const std::wstring& text) {
    // With length -1 the count includes the terminating zero: "é" gives 3, two bytes and the zero,
    // which pop_back then drops.
    std::string out(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.pop_back();
    return out;
}

// Works from the end of the path and puts each part in front, so the order stays that of the path.
// "C:\a\b\" with n = 2 gives {"a", "b"}; with n = 5 it gives {"C:", "a", "b"}, as a path with
// fewer parts returns what it has.
std::vector<std::wstring> LastPathParts(const std::wstring& path, size_t n) {
    std::vector<std::wstring> parts;
    size_t end = path.size();
    while (end > 0 && path[end - 1] == L'\\') --end;
    while (parts.size() < n && end > 0) {
        const size_t slash = path.rfind(L'\\', end - 1);
        const size_t begin = slash == std::wstring::npos ? 0 : slash + 1;
        parts.insert(parts.begin(), path.substr(begin, end - begin));
        if (slash == std::wstring::npos) break;
        end = slash;
    }
    return parts;
}

// Waits while still dispatching this thread's messages, so windows the test itself owns stay
// alive. The queue is emptied at least once, even for ms = 0.
void PumpFor(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        const DWORD now = GetTickCount();
        // The signed difference stays right when the tick count wraps: 5 ms past the end gives
        // 0xFFFFFFFB, which reads as -5 and returns.
        if (static_cast<int>(end - now) <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
}

// The condition is tested before the time, so it gets one try even with ms = 0 and a last one
// after the final pause. It runs about every 50 ms and must bear being called repeatedly.
bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start >= ms) return false;
        PumpFor(50);
    }
}

namespace {

// Holds at most 511 characters; a longer caption comes back cut and will not equal the full text.
std::wstring TextOf(HWND w) {
    wchar_t text[512] = {};
    GetWindowTextW(w, text, 512);
    return text;
}

// The process's visible top-level windows.
std::vector<HWND> TopWindows(DWORD pid) {
    struct TSearch {
        DWORD Pid;
        std::vector<HWND> Found;
    } s{pid, {}};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == s->Pid && IsWindowVisible(w)) s->Found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.Found;
}

// EnumChildWindows goes through all descendants, not just direct children. A match that returns
// false throughout turns this into a plain walk, which FindChildren and ChildTexts use to collect.
// The pointer to match is good because the enumeration ends before this returns.
HWND FirstChild(HWND parent, const std::function<bool(HWND)>& match) {
    struct TSearch {
        const std::function<bool(HWND)>* Match;
        HWND Found;
    } s{&match, nullptr};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(lp);
            if (!(*s->Match)(w)) return TRUE;
            s->Found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.Found;
}

}  // namespace

HWND FindMainWindow(DWORD pid) {
    for (HWND w : TopWindows(pid)) {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        // Both class and caption must fit, and TopWindows lists visible windows only, so the
        // result stays null until the main window is shown.
        if (wcscmp(cls, L"ZantWindow") == 0 && TextOf(w) == L"Zantwell 2018") return w;
    }
    return nullptr;
}

// Window class names ignore case, hence _wcsicmp. Hidden children count here, unlike in
// FindChildren.
HWND FindChild(HWND parent, const wchar_t* className) {
    return FirstChild(parent, [className](HWND w) {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        return _wcsicmp(cls, className) == 0;
    });
}

std::vector<HWND> FindChildren(HWND parent, const wchar_t* className) {
    std::vector<HWND> found;
    FirstChild(parent, [&](HWND w) {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (_wcsicmp(cls, className) == 0 && IsWindowVisible(w)) found.push_back(w);
        return false;
    });
    auto left = [](HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r.left;
    };
    // Ordered by screen position, so index 0 is the leftmost control, which WaitForFolders takes
    // as the left side. Controls with the same left edge keep their enumeration order.
    std::stable_sort(found.begin(), found.end(), [&](HWND a, HWND b) { return left(a) < left(b); });
    return found;
}

HWND FindChildByText(HWND parent, const std::wstring& text) {
    return FirstChild(parent, [&text](HWND w) { return TextOf(w) == text; });
}

std::vector<std::wstring> ChildTexts(HWND parent) {
    std::vector<std::wstring> texts;
    FirstChild(parent, [&texts](HWND w) {
        texts.push_back(TextOf(w));
        return false;
    });
    return texts;
}

// Reads the value shown to the right of a label. Candidates are visible siblings with exactly the
// same top edge that start at or after the label's right edge; the nearest wins. For a label
// ending at 80, a control at 90 is preferred to one at 200. Empty when the label or a neighbour is
// missing.
std::wstring TextBeside(HWND parent, const std::wstring& text) {
    HWND label = FindChildByText(parent, text);
    if (!label) return std::wstring();
    RECT at{};
    GetWindowRect(label, &at);
    HWND nearest = nullptr;
    LONG nearestLeft = 0;
    for (HWND w = GetWindow(GetParent(label), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(w, &r);
        if (w == label || !IsWindowVisible(w) || r.top != at.top || r.left < at.right) continue;
        if (!nearest || r.left < nearestLeft) {
            nearest = w;
            nearestLeft = r.left;
        }
    }
    return nearest ? TextOf(nearest) : std::wstring();
}

bool PressButton(HWND window, const std::wstring& caption) {
    HWND button = FirstChild(window, [&caption](HWND w) {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        return _wcsicmp(cls, L"Button") == 0 && IsWindowVisible(w) && IsWindowEnabled(w) && TextOf(w) == caption;
    });
    // Posted, not sent, so a click that opens a modal dialog does not block the test. True means
    // that the click was queued, not that it has been handled.
    return button && PostMessageW(button, BM_CLICK, 0, 0);
}

namespace {

// Memory in another process, for the messages whose buffers the system does not copy over.
class TRemoteMemory {
public:
    // The process handle is borrowed: it must stay open until this object is gone, and needs the
    // rights to allocate, read and write memory there. A failed allocation shows through operator
    // bool, which callers check before use.
    TRemoteMemory(HANDLE process, size_t size)
        : FProcess(process), FAddress(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    ~TRemoteMemory() {
        // MEM_RELEASE frees the whole block and requires a size of 0.
        if (FAddress) VirtualFreeEx(FProcess, FAddress, 0, MEM_RELEASE);
    }
    TRemoteMemory(const TRemoteMemory&) = delete;
    TRemoteMemory& operator=(const TRemoteMemory&) = delete;

    explicit operator bool() const { return FAddress != nullptr; }
    char* At(size_t offset) const { return static_cast<char*>(FAddress) + offset; }
    bool Write(size_t offset, const void* data, size_t size) const {
        return WriteProcessMemory(FProcess, At(offset), data, size, nullptr) != 0;
    }
    bool Read(size_t offset, void* data, size_t size) const {
        return ReadProcessMemory(FProcess, At(offset), data, size, nullptr) != 0;
    }

private:
    HANDLE FProcess;
    void* FAddress;
};

// Size of each remote text buffer in characters, including the terminating zero.
constexpr size_t kTextChars = 1024;

// Reads the full kTextChars whatever the text length, so that much must lie within the block from
// offset on. The string is then cut at the first zero.
std::wstring ReadRemoteText(const TRemoteMemory& memory, size_t offset) {
    std::wstring text(kTextChars, L'\0');
    if (!memory.Read(offset, text.data(), kTextChars * sizeof(wchar_t))) return std::wstring();
    text.resize(wcsnlen(text.c_str(), kTextChars));
    return text;
}

}  // namespace

// The settings must be in place before the process starts; empty settings delete the ini so that
// the program starts without one. beforeStart runs after that, and can therefore still change the
// file. Any failure up to CreateProcessW returns with no process started.
TProgram::TProgram(const TTempDir& dir, const std::string& settings, const std::function<void()>& beforeStart) {
    const std::wstring exe = dir / L"zant.exe";
    if (!CopyFileW(BuiltProgram().c_str(), exe.c_str(), FALSE)) return;
    const std::wstring ini = SettingsFolder() + L"zant.ini";
    if (settings.empty())
        DeleteFileW(ini.c_str());
    else if (!WriteTestFile(ini, settings))
        return;
    if (beforeStart) beforeStart();
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // Quoted because the folder may contain blanks, and kept in a string of its own because
    // CreateProcessW may write to the command line buffer.
    std::wstring cmd = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.Path().c_str(), &si, &Info))
        return;
    WaitForInputIdle(Info.hProcess, 60000);
    // On a timeout Main ends up null while the process handle is kept, so the destructor still
    // ends the program.
    PumpUntil([this] { return (Main = FindMainWindow(Info.dwProcessId)) != nullptr; }, 60000);
}

// Starts the program the way a Unix shell would, by giving the Wine loader a Unix path. The
// process created here is the loader, so its handles are closed at once and the program is found
// by its main window instead.
TProgram::TProgram(TByWineLoader, const std::wstring& exe) {
    using TUnixName = char*(CDECL*)(LPCWSTR);
    // Through a plain pointer first: GetProcAddress's type says nothing of the function's own.
    const auto unixName = reinterpret_cast<TUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(LongPathName(exe).c_str()) : nullptr;
    if (!name) return;
    std::wstring cmd = L"\"" + OnRootDrive(ZANT_WINE_UNIX_PATH) + L"\" \"" + Utf8ToWide(name) + L"\"";
    // wine_get_unix_file_name allocates its result on the process heap and leaves freeing it to
    // the caller.
    HeapFree(GetProcessHeap(), 0, name);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION loader{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &loader)) return;
    CloseHandle(loader.hThread);
    CloseHandle(loader.hProcess);
    PumpUntil(
        [this] {
            EnumWindows(
                [](HWND w, LPARAM lp) -> BOOL {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    // Comparing with w accepts a process only at its main window, not at some
                    // other window it owns. The enumeration stops at the first match, whichever
                    // process that is.
                    if (FindMainWindow(pid) != w) return TRUE;
                    *reinterpret_cast<DWORD*>(lp) = pid;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&Info.dwProcessId));
            return Info.dwProcessId != 0;
        },
        60000);
    if (!Info.dwProcessId) return;
    // Enough rights to wait for the process, end it and read its exit code.
    Info.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Info.dwProcessId);
    if (Info.hProcess) Main = FindMainWindow(Info.dwProcessId);
}

TProgram::~TProgram() {
    if (!Info.hProcess) return;
    // A wait of 0 only asks whether the process has ended already; one still running is
    // terminated, so no program outlives its test.
    if (WaitForSingleObject(Info.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(Info.hProcess, 1);
    // The loader constructor sets no thread handle, so it is checked apart from the process
    // handle.
    if (Info.hThread) CloseHandle(Info.hThread);
    CloseHandle(Info.hProcess);
}

std::vector<HWND> TProgram::Windows() const { return TopWindows(Info.dwProcessId); }

HWND TProgram::WindowWithCaption(const std::wstring& caption) const {
    for (HWND w : Windows())
        if (TextOf(w) == caption) return w;
    return nullptr;
}

HWND TProgram::WindowWithChildText(const std::wstring& text) const {
    for (HWND w : Windows())
        if (FindChildByText(w, text)) return w;
    return nullptr;
}

// find is called anew on each round, so it should look the window up afresh. Null when the time
// runs out.
HWND TProgram::WaitForWindow(const std::function<HWND()>& find, DWORD ms) const {
    HWND found = nullptr;
    PumpUntil([&] { return (found = find()) != nullptr; }, ms);
    return found;
}

bool TProgram::Responds(DWORD ms) const {
    DWORD_PTR answer = 0;
    // WM_NULL does nothing in the window; an answer proves just that its thread still handles
    // messages.
    return Main && SendMessageTimeoutW(Main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ms, &answer) != 0;
}

void TProgram::PostKey(WPARAM key, HWND to) const {
    HWND target = to ? to : Main;
    // Keys go to the window that has the focus in the target's thread.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // The focused control is taken only when it sits in the target window itself. If to is a child
    // control, its root is not the target and the key goes to that child unchanged.
    if (GetGUIThreadInfo(GetWindowThreadProcessId(target, nullptr), &info) && info.hwndFocus &&
        GetAncestor(info.hwndFocus, GA_ROOT) == target)
        target = info.hwndFocus;
    PostMessageW(target, WM_KEYDOWN, key, 1);
    // The low word is a repeat count of 1; the top two bits mark a key that was down and is now
    // released, as a real WM_KEYUP has them.
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

// Injected input reaches whatever has the focus, and unlike PostKey it sets the real modifier
// state. The window is therefore brought to the front first and given 100 ms to become active.
void TProgram::PressKey(WORD key, std::initializer_list<WORD> modifiers, HWND to) const {
    SetForegroundWindow(to ? to : Main);
    PumpFor(100);
    std::vector<INPUT> in = KeyPressInput(key, modifiers);
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

void TProgram::ClickAt(HWND window) const {
    SetForegroundWindow(GetAncestor(window, GA_ROOT));
    PumpFor(100);
    RECT r{};
    GetWindowRect(window, &r);
    // The button events carry no position and act where the cursor is, so it is moved first, to
    // the centre: edges 100 and 300 give x = 200.
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT in[2] = {};
    for (INPUT& i : in) i.type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

namespace {

// The window numbers its commands as it adds the rows of its action table.
UINT CommandId(const std::wstring& action) {
    // Built once from the same action table as the window's own list, in the same order, so the
    // ids agree. An action name not in the table yields 0.
    static const TActionList* const commands = [] {
        auto* list = new TActionList;
// Keeps the first column alone, as a wide string, and drops the rest of each row.
#define ZANT_ACTION(name, ...) list->Add(L## #name);
#include "app/ZANT_form_Main_Actions.inc"
#undef ZANT_ACTION
        return list;
    }();
    const TAction* a = commands->Find(action);
    return a ? a->Id() : 0;
}

}  // namespace

void TProgram::Command(const std::wstring& action) const {
    if (const UINT id = CommandId(action)) PostMessageW(Main, WM_COMMAND, id, 0);
}

// Unlike Command, waits until the handler has returned. False for an unknown action or when ms
// runs out, as it would if the command held a modal dialog open.
bool TProgram::CommandReturns(const std::wstring& action, DWORD ms) const {
    DWORD_PTR result = 0;
    const UINT id = CommandId(action);
    return id && SendMessageTimeoutW(Main, WM_COMMAND, id, 0, SMTO_NORMAL, ms, &result) != 0;
}

std::wstring TProgram::StatusText(HWND bar, int part) const {
    TRemoteMemory memory(Info.hProcess, kTextChars * sizeof(wchar_t));
    if (!memory) return std::wstring();
    const wchar_t none = 0;
    memory.Write(0, &none, sizeof none);
    DWORD_PTR length = 0;
    // SB_GETTEXTW takes no buffer size, so the length is asked first. The low word holds it; 1023
    // characters still fit with their zero, 1024 are refused.
    if (!SendMessageTimeoutW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0, SMTO_ABORTIFHUNG, 10000, &length) ||
        LOWORD(length) >= kTextChars)
        return std::wstring();
    DWORD_PTR done = 0;
    if (!SendMessageTimeoutW(bar, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(memory.At(0)),
                             SMTO_ABORTIFHUNG, 10000, &done))
        return std::wstring();
    return ReadRemoteText(memory, 0);
}

// Climbs from the selected item to its root and puts each text in front, so the root comes first.
// With no selection the path is empty, and a failed item request discards the parts gathered so
// far.
std::vector<std::wstring> TProgram::SelectedTreePath(HWND tree) const {
    std::vector<std::wstring> path;
    // The item structure, then its text buffer.
    TRemoteMemory memory(Info.hProcess, sizeof(TVITEMW) + kTextChars * sizeof(wchar_t));
    if (!memory) return path;
    DWORD_PTR item = 0;
    SendMessageTimeoutW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0, SMTO_ABORTIFHUNG, 10000, &item);
    while (item) {
        TVITEMW request{};
        request.mask = TVIF_TEXT | TVIF_HANDLE;
        request.hItem = reinterpret_cast<HTREEITEM>(item);
        // This address is valid in the program, not here. The structure is written with this
        // process's layout, so both must have the same pointer size.
        request.pszText = reinterpret_cast<wchar_t*>(memory.At(sizeof(TVITEMW)));
        request.cchTextMax = static_cast<int>(kTextChars);
        DWORD_PTR done = 0;
        if (!memory.Write(0, &request, sizeof request) ||
            !SendMessageTimeoutW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(memory.At(0)), SMTO_ABORTIFHUNG, 10000,
                                 &done) ||
            !done)
            return {};
        // The control may point the text at a buffer of its own.
        TVITEMW answer{};
        memory.Read(0, &answer, sizeof answer);
        std::wstring text;
        if (answer.pszText == request.pszText) {
            text = ReadRemoteText(memory, sizeof(TVITEMW));
        } else {
            wchar_t own[kTextChars] = {};
            // Reads one character less than the buffer holds, so the last stays zero and ends the
            // text.
            ReadProcessMemory(Info.hProcess, answer.pszText, own, sizeof own - sizeof(wchar_t), nullptr);
            text = own;
        }
        path.insert(path.begin(), text);
        // Overwrites item with its parent; a root has none, so item becomes 0 and the loop ends.
        if (!SendMessageTimeoutW(tree, TVM_GETNEXTITEM, TVGN_PARENT, static_cast<LPARAM>(item), SMTO_ABORTIFHUNG,
                                 10000, &item))
            break;
    }
    return path;
}

// Compares at most the last two parts of each side, so "C:\t\Left\Docs" waits for {"Left",
// "Docs"}. Both trees must already be visible, as they are looked up once before the wait. Returns
// what was last shown, also on a timeout, so a test can compare and report it.
std::array<std::vector<std::wstring>, 2> TProgram::WaitForFolders(const std::wstring& left, const std::wstring& right,
                                                                  DWORD ms) const {
    std::array<std::vector<std::wstring>, 2> shown;
    const std::vector<HWND> trees = FindChildren(Main, WC_TREEVIEWW);
    if (trees.size() != 2) return shown;
    const std::array<std::vector<std::wstring>, 2> want{LastPathParts(left, 2), LastPathParts(right, 2)};
    PumpUntil(
        [&] {
            for (size_t side = 0; side < 2; ++side) {
                std::vector<std::wstring> path = SelectedTreePath(trees[side]);
                if (path.size() > 2) path.erase(path.begin(), path.end() - 2);
                shown[side] = path;
            }
            return shown == want;
        },
        ms);
    return shown;
}

void TProgram::KeepPicture(const std::wstring& name, HWND window) const {
    // An empty folder name turns pictures off. Otherwise it must end in a separator, as the file
    // name is appended directly.
    const std::wstring folder = PictureFolder();
    HWND shown = window ? window : Main;
    if (folder.empty() || !shown) return;
    // Over the windows of the programs that other tests run on the same display, while it is taken.
    // One on top already stays where it is, under what it shows over itself (a tooltip).
    const bool onTop = (GetWindowLongW(shown, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    if (!onTop) SetWindowPos(shown, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PumpFor(500);
    RECT r{};
    GetWindowRect(shown, &r);
    TMemoryPicture picture(r.right - r.left, r.bottom - r.top);
    if (!picture.Ok()) return;
    HDC screen = GetDC(nullptr);
    // Copied from the screen, not from the window, so anything lying over the window's rectangle
    // is in the picture too.
    BitBlt(picture.Dc(), 0, 0, picture.Width(), picture.Height(), screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    if (!onTop) SetWindowPos(shown, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    picture.SaveBmp(folder + name + L".bmp");
}

bool TProgram::Close() {
    if (!Main) return false;
    PostMessageW(Main, WM_CLOSE, 0, 0);
    return EndsByItself();
}

// True only for an exit code of 0 within the time; a program still running or ending with another
// code gives false.
bool TProgram::EndsByItself(DWORD ms) const {
    if (WaitForSingleObject(Info.hProcess, ms) != WAIT_OBJECT_0) return false;
    DWORD code = 1;
    GetExitCodeProcess(Info.hProcess, &code);
    return code == 0;
}
