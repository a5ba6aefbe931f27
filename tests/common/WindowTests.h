// Support for tests that make windows: fast hiding under a bare X server, and pictures of windows.
#pragma once

#include <windows.h>

#include <string>

// Brings the window up to date and writes what it shows on the screen; false on failure.
bool CaptureWindowToBmp(HWND wnd, const std::wstring& path);

// Without a window manager Wine waits two seconds for every top-level window it hides, unless
// the program's windows are unmanaged. Call before the first window exists (a static
// initialiser of the test program does); it sets this for the running program's name only.
bool UseUnmanagedTestWindows();
