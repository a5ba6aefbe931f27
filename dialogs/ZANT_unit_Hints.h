// Tooltips that show the whole text over controls that show it shortened (paths cut to fit).
// One tooltip window for all the controls given to it, made on first use, owned by their window.
#pragma once

#include "ui/ZUI_Control.h"

#include <windows.h>

#include <string>

class THints {
public:
    THints() = default;
    ~THints();
    THints(const THints&) = delete;
    THints& operator=(const THints&) = delete;

    // The control's tooltip text; empty: the control shows none.
    void Set(TControl& control, const std::wstring& text);
    // What the tooltip shows over the control; empty when nothing.
    std::wstring Get(TControl& control) const;

private:
    HWND FTip = nullptr;
};
