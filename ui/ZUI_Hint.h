// A tooltip over one control whose text its owner changes as the mouse moves over it (a grid's
// cells): a new text cancels the tip that was pending, an empty text switches the tip off.
#pragma once

#include <windows.h>

#include <string>

class TControlHint {
public:
    TControlHint() = default;
    ~TControlHint();
    TControlHint(const TControlHint&) = delete;
    TControlHint& operator=(const TControlHint&) = delete;

    // owner: the window that owns the tip; control: the window it covers. maxWidth 0: one line.
    void Show(HWND owner, HWND control, const std::wstring& text, int maxWidth = 0);
    // No text, and the tip off.
    void Clear();
    const std::wstring& Text() const { return FText; }
    HWND Handle() const { return FTip; }

private:
    HWND FTip = nullptr;
    HWND FControl = nullptr;
    std::wstring FText;
};
