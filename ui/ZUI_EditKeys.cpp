/*
 * Tells whether a key press belongs to the edit box it is sent to, and carries out Ctrl+A there.
 * Both entry points accept WM_KEYDOWN alone and take Shift, Ctrl and Alt from the keyboard state,
 * since the message does not carry them.
 */
#include "ui/ZUI_EditKeys.h"

#include "ui/ZUI_Control.h"

#include <cwchar>

namespace {

bool IsEditBox(HWND w) {
    wchar_t cls[16] = {};
    // A class name longer than the buffer is cut to 15 characters, which still cannot equal
    // "Edit".
    return w && GetClassNameW(w, cls, 16) && _wcsicmp(cls, L"Edit") == 0;
}

bool IsEditingKey(WPARAM key, TShiftState shift) {
    if (shift & ssAlt) return false;
    const bool ctrl = (shift & ssCtrl) != 0;
    switch (key) {
        case 'A':
        case 'C':
        case 'V':
        case 'X':
        case 'Y':
        case 'Z':
            // Typed, or the clipboard and undo keys; Ctrl+Shift with a letter is a command's.
            return !(shift & ssShift) || !ctrl;
        case VK_DELETE:
        case VK_BACK:
        case VK_INSERT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
            return true;
        case VK_ESCAPE:
        case VK_RETURN:
        case VK_TAB:
            return false;
        default:
            // Plain S is typing, Ctrl+S is left to shortcuts, and F5 is refused with or without
            // Ctrl.
            return !ctrl && !(key >= VK_F1 && key <= VK_F24);
    }
}

}  // namespace

bool IsEditBoxKey(const MSG& msg) {
    return msg.message == WM_KEYDOWN && IsEditBox(msg.hwnd) && IsEditingKey(msg.wParam, KeyboardShiftState());
}

bool SelectAllInEditBox(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != 'A' || KeyboardShiftState() != ssCtrl || !IsEditBox(msg.hwnd))
        return false;
    SendMessageW(msg.hwnd, EM_SETSEL, 0, -1);
    return true;
}
