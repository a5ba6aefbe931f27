// Owner-drawn menu items that look like the system's own: themed through the visual-styles
// "MENU" theme from Windows Vista on, else the classic look; left-to-right or right-to-left.
#pragma once

#include "ui/ZUI_Menus.h"

#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <string>

// The few theme-service calls that menu painting makes. The system's one goes to uxtheme.dll;
// tests put in one that records the calls.
class TMenuTheme {
public:
    virtual ~TMenuTheme() = default;
    // Opens the "MENU" theme data; false when there is no theme.
    virtual bool Open(HWND wnd) = 0;
    virtual void Close() = 0;
    virtual SIZE PartSize(HDC dc, int part, int state) = 0;
    virtual MARGINS Margins(HDC dc, int part, int state, int property) = 0;
    virtual COLORREF Color(int part, int state, int property) = 0;
    virtual void DrawBackground(HDC dc, int part, int state, const RECT& rect) = 0;
    virtual RECT TextExtent(HDC dc, int part, int state, const std::wstring& text, DWORD flags) = 0;
    // Composited text in the given colour.
    virtual void PaintText(HDC dc, int part, int state, const std::wstring& text, DWORD flags, const RECT& rect,
                           COLORREF color) = 0;
};

// The theme menu painting uses; null puts back the system's.
void SetMenuTheme(TMenuTheme* theme);

// Measure event of an owner-drawn item. Leaves height and width as the menu gave them unless the
// themed look applies (Windows 6.0 or later, themes on, the menu theme opens). Every item of a
// menu with an image list reserves its room, so the image index is not needed here.
void MeasureMenuItem(const std::wstring& caption, TShortCut shortCut, bool enabled, int& height, int& width,
                     HDC canvas, HIMAGELIST images, int imageIndex);

// Draw event of an owner-drawn item: state is the ODS_* flags of the draw message. The canvas
// holds the menu's font. Top-level items are those of a menu bar.
void DrawMenuItem(HDC canvas, const RECT& rect, UINT state, const TMenuItem& item, bool topLevel = false);

// Vertical pixels per inch of the screen.
int ScreenDpiY();
