// Shared pieces of the tests that start the built zant.exe as a user does and drive it from
// outside: where the program and its settings are, finding its windows and their texts, keys as
// the keyboard gives them, and the started process itself.
#pragma once

#include "tests/common/TestSupport.h"

#include <windows.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The built program seen through Wine's drive for the root of the Unix file system.
std::wstring BuiltProgram();
// The folder of zant.ini in this prefix, with its trailing backslash.
std::wstring SettingsFolder();
// zant.ini in that folder holds the main window's settings.
bool SettingsSaved();
std::string Utf8(const std::wstring& text);

// The last n parts of a folder path, in order.
std::vector<std::wstring> LastPathParts(const std::wstring& path, size_t n);

// Handles this thread's messages for ms: a starting program may broadcast and wait for every window.
void PumpFor(DWORD ms);
// Handles messages until done() holds or ms passed.
bool PumpUntil(const std::function<bool()>& done, DWORD ms);

// The visible main window of the process, or null.
HWND FindMainWindow(DWORD pid);
// The first child (at any depth) of that window class, or null.
HWND FindChild(HWND parent, const wchar_t* className);
// The visible children (at any depth) of that window class, from left to right on the screen.
std::vector<HWND> FindChildren(HWND parent, const wchar_t* className);
// The first child (at any depth) whose window text is text, or null.
HWND FindChildByText(HWND parent, const std::wstring& text);
// The window texts of all children (at any depth), in the order the system lists them.
std::vector<std::wstring> ChildTexts(HWND parent);
// The text of the visible window nearest right of the child whose text is text, on its line (a
// label's value); empty when there is none.
std::wstring TextBeside(HWND parent, const std::wstring& text);
// Clicks the enabled button of this caption among the window's children, as a click of the mouse
// would; false when there is no such button.
bool PressButton(HWND window, const std::wstring& caption);

// zant.exe copied into a folder and started there with the given zant.ini (none: the program
// starts on its defaults), ended by force if a check failed before it closed. beforeStart runs
// once the settings file is written, right before the process is made.
class TProgram {
public:
    TProgram(const TTempDir& dir, const std::string& settings, const std::function<void()>& beforeStart = nullptr);
    // The zant.exe at exe, started by Wine's loader from the file's Unix path as `wine PATH` in a
    // shell does: the one way Wine starts a program whose path is longer than MAX_PATH (its
    // CreateProcess refuses the name). Found by its main window, the only one in this prefix.
    struct TByWineLoader {};
    TProgram(TByWineLoader, const std::wstring& exe);
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // The main window is shown.
    bool Started() const { return Main != nullptr; }
    // The program's visible top-level windows.
    std::vector<HWND> Windows() const;
    // A visible top-level window of the program with this caption, or null.
    HWND WindowWithCaption(const std::wstring& caption) const;
    // A visible top-level window of the program with a child of this text, or null.
    HWND WindowWithChildText(const std::wstring& text) const;
    // Waits (handling messages) for a window found by find; null after ms.
    HWND WaitForWindow(const std::function<HWND()>& find, DWORD ms = 60000) const;
    // The main window answers messages within ms.
    bool Responds(DWORD ms = 10000) const;
    // A key press posted to a window (the main window by default), as the keyboard gives it.
    void PostKey(WPARAM key, HWND to = nullptr) const;
    // A key with the modifier keys held (VK_CONTROL, VK_MENU, VK_SHIFT) through the system's
    // input, as a keyboard gives it, to a window of the program (the main window by default)
    // brought to the front.
    void PressKey(WORD key, std::initializer_list<WORD> modifiers = {}, HWND to = nullptr) const;
    // Ctrl + key, as PressKey gives it.
    void PressCtrl(WORD key, HWND to = nullptr) const { PressKey(key, {VK_CONTROL}, to); }
    // A click of the left mouse button at the middle of a window, through the system's input.
    void ClickAt(HWND window) const;
    // The main window's command of that action (a name of its action table), as a click of its
    // menu item sends it.
    void Command(const std::wstring& action) const;
    // The same sent: false when the command still runs after ms (it shows a modal window).
    bool CommandReturns(const std::wstring& action, DWORD ms) const;

    // The texts of the program's common controls, read through memory in its process (the
    // system passes no buffer of their messages from one process to another).
    // A part of a status bar; SB_SIMPLEID for the single simple part.
    std::wstring StatusText(HWND bar, int part) const;
    // The texts of a tree view's selected item and of its parents, the root first.
    std::vector<std::wstring> SelectedTreePath(HWND tree) const;
    // Waits until the left and right trees show these folders selected, or ms passed; the last
    // two parts of what each shows then.
    std::array<std::vector<std::wstring>, 2> WaitForFolders(const std::wstring& left, const std::wstring& right,
                                                            DWORD ms = 30000) const;

    // What the screen shows of a window of the program (the main window by default), kept as
    // <name>.bmp in the pictures folder of ZANT_PICTURES (nothing without it). Taken from the
    // screen, the window on top for it: the window is another process's.
    void KeepPicture(const std::wstring& name, HWND window = nullptr) const;

    // Closes the main window and waits for the process to end with exit code 0.
    bool Close();
    // The process ended by itself with exit code 0 within ms.
    bool EndsByItself(DWORD ms = 60000) const;

    HWND Main = nullptr;
    PROCESS_INFORMATION Info{};
};

