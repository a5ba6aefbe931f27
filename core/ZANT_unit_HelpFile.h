// Help-context numbers to pages of zant.chm, and showing them through the HTML Help library.
#pragma once

#include <windows.h>

#include <span>
#include <string>

struct THelpPage {
    int Context;
    const wchar_t* Page;
};

// Full path of the help file; the main window sets it to the program folder + "zant.chm".
extern std::wstring HelpFilePath;

constexpr const wchar_t* HelpOverviewPage = L"what_is_zant.html";

// Every help context that has its own page.
std::span<const THelpPage> HelpPageTable();
// The page of a context; the overview page for any number not in the table.
const wchar_t* HelpPageOf(int context);

// Shows HelpFilePath + "::/" + page when the library, its entry point and the help file are
// there; returns whether the topic was handed to the viewer. The window is not used as owner.
bool ShowHelpTopic(HWND window, const std::wstring& page);
// The topmost parent of a window; INVALID_HANDLE_VALUE's value (-1) when there is none.
HWND TopWindowHandleOf(HWND window);
// Result 0.
int ShowHelpContext(HWND sender, int context);
// 1 when shown, 0 when the sender has no window or nothing could be shown.
int ShowHelpPage(HWND sender, const std::wstring& page);
