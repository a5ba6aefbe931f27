// Run-time binding of the HTML Help library, so the program starts and runs where it is missing.
#pragma once

#include <windows.h>

// HtmlHelpW: (caller window, file or topic, command, data) -> viewer window.
using THtmlHelpProc = HWND(WINAPI*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

constexpr UINT HH_DISPLAY_TOPIC_CMD = 0x0000;

extern HMODULE HtmlHelpModule;
// The entry point every help call goes through; tests put their own function here to see the
// topic texts without opening a viewer.
extern THtmlHelpProc HtmlHelpProc;
// The library LoadHtmlHelp loads.
extern const wchar_t* HtmlHelpLibraryName;

bool HtmlHelpLoaded();
// Loads the library and looks up HtmlHelpW unless already loaded; failures are swallowed.
bool LoadHtmlHelp();
void UnloadHtmlHelp();
