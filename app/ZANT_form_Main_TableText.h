// Texts of the comparison table that its layout and its painting share: measuring in a font, the
// time of a cell, the bold copy of a font.
#pragma once

#include "base/BKM_unit_Functions.h"
#include "ui/ZUI_Control.h"

#include <windows.h>

#include <string>

// A screen-compatible memory DC with one font selected, for measuring texts.
class TTextMeasure {
public:
    explicit TTextMeasure(const TFont& font);
    ~TTextMeasure();
    TTextMeasure(const TTextMeasure&) = delete;
    TTextMeasure& operator=(const TTextMeasure&) = delete;

    void Select(const TFont& font);
    int Width(const std::wstring& text) const;
    int Height(const std::wstring& text = L"Ty") const;
    HDC Dc() const { return FDc; }

private:
    HDC FDc = nullptr;
    HGDIOBJ FOld = nullptr;
};

TFont BoldFont(const TFont& font);

