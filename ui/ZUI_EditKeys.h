// The keys of an edit box (a plain one, a combo box's, a tree's rename box): those a person edits
// its text with belong to the box that has the focus, before any shortcut of its window.
#pragma once

#include <windows.h>

// A key press for the edit box that has the focus: Ctrl with A, C, V, X, Y or Z, Del, Backspace,
// Ins, the arrows, Home, End and the page keys (with Shift or Ctrl or neither), and every key
// typed without Ctrl or Alt other than the function keys, Esc, Enter and Tab.
bool IsEditBoxKey(const MSG& msg);
// Ctrl+A in an edit box selects its whole text, as in the rest of Windows (the plain edit
// control leaves it to the program); true when the key was used so.
bool SelectAllInEditBox(const MSG& msg);
