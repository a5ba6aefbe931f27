// The program entry: the application object (a hidden owner window with the title), the start-up
// flag, the splash, the windows made in their fixed order, the message loop.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Raised before any window exists and lowered at the end of the main window's creation; while it
// is raised no action state is computed and no tree event handled.
extern bool StartingUp;
extern const wchar_t* const ApplicationTitle;  // "Brockmyr ZANT 2018"

// The hidden top-level window that owns the program's windows (made on first use).
HWND ApplicationHandle();
// The program's icon (from its resources; the system's application icon when missing).
HICON ApplicationIcon();
// The folder of a file path, with its trailing backslash.
std::wstring ProgramFolderOf(const std::wstring& path);

// The windows of the program in the order they are made: each creation runs that window's
// creation handler before the next window is made, and later windows rely on earlier ones.
// A window that does not exist yet is absent from the table.
struct TWindowEntry {
    const wchar_t* Global;
    void (*Create)();
    void (*Destroy)();
};
const std::vector<TWindowEntry>& WindowCreationOrder();
void CreateProgramWindows();
// In reverse order.
void DestroyProgramWindows();
// The windows of the start made as CreateProgramWindows makes them. When the making of one
// throws, that is written to the error log and shown, the windows made go again, and the
// result is false.
bool StartProgramWindows();
// Test seam: called with a window's global before StartProgramWindows makes it; what it throws
// fails that window's making.
extern std::function<void(const std::wstring& global)> WindowCreationProbe;

int ProgramMain();
// After the message loop: the windows go (when they were made), then the shared objects of the
// environment, and COM and OLE of this thread last (when ProgramMain started them).
void EndProgram(bool windowsMade, bool oleStarted);
