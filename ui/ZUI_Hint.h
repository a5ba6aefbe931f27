// A tooltip over one control whose text its owner changes as the mouse moves over it (a grid's
// cells): a new text cancels the tip that was pending, an empty text switches the tip off.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class TControl;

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

// The hint of what the mouse or a menu's selection is on now (a tool button, a menu item), as a
// status bar shows it; empty when it is on nothing that has one. OnApplicationHint learns of each
// change.
void SetApplicationHint(const std::wstring& hint);
const std::wstring& ApplicationHint();
extern std::function<void(const std::wstring& hint)> OnApplicationHint;

// The hint of a control (TControl::SetHint): while the mouse is on the control it is the
// application hint, and it shows as the control's tooltip when the mouse rests there. One tip
// serves every control, since the mouse is on one at a time. The control layer calls these.
void EnterControlHint(TControl& control);
void LeaveControlHint(const TControl& control);
// The control's hint changed (perhaps from none) while the mouse is on it.
void ControlHintChanged(TControl& control);
// The tooltip window of the control hints (null before the first one).
HWND ControlHintWindow();
