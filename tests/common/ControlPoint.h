// Where a mouse message for a point of a control goes: a control drawn by its parent is reached
// through the parent's window (its Handle), at the point in the parent's client area.
#pragma once

#include "ui/ZUI_Control.h"

inline LPARAM PointOf(TControl& control, int x, int y) {
    if (control.ParentDrawn()) return MAKELPARAM(x + control.Left(), y + control.Top());
    return MAKELPARAM(x, y);
}
