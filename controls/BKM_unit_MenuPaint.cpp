/*
 * Measures and draws owner-drawn menu items, in the look of the window theme when it can be opened
 * and in the classic look otherwise. DrawMenuItem gathers the item's state in a TItemLook, opens
 * the theme for the one event and hands over to the top-level, popup or classic painter.
 * MeasureMenuItem and the popup painter both take their columns from ThemedColumns, so a change
 * there moves the reserved width and the drawn positions together. Theme calls go through GTheme,
 * the one piece of shared state that can be replaced from outside.
 */
#include "controls/BKM_unit_MenuPaint.h"

#include "ui/ZUI_Control.h"
#include "ui/ZUI_Graphics.h"

#include <vssym32.h>
#include <versionhelpers.h>

#include <algorithm>
#include <optional>

namespace {

// ---------------------------------------------------------------- the system's theme

template <class F>
F Proc(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loaded at run time: the themed text call exists from Windows Vista on only.
struct TUxThemeApi {
    // decltype reads just the declared type, so naming the function here creates no link-time
    // import of it.
    decltype(&::OpenThemeData) Open = nullptr;
    decltype(&::CloseThemeData) Close = nullptr;
    decltype(&::GetThemePartSize) PartSize = nullptr;
    decltype(&::GetThemeMargins) Margins = nullptr;
    decltype(&::GetThemeColor) Color = nullptr;
    decltype(&::DrawThemeBackground) Background = nullptr;
    decltype(&::GetThemeTextExtent) TextExtent = nullptr;
    decltype(&::DrawThemeTextEx) TextEx = nullptr;
    bool Loaded = false;

    TUxThemeApi() {
        HMODULE m = LoadLibraryW(L"uxtheme.dll");
        if (!m) return;
        Open = Proc<decltype(Open)>(m, "OpenThemeData");
        Close = Proc<decltype(Close)>(m, "CloseThemeData");
        PartSize = Proc<decltype(PartSize)>(m, "GetThemePartSize");
        Margins = Proc<decltype(Margins)>(m, "GetThemeMargins");
        Color = Proc<decltype(Color)>(m, "GetThemeColor");
        Background = Proc<decltype(Background)>(m, "DrawThemeBackground");
        TextExtent = Proc<decltype(TextExtent)>(m, "GetThemeTextExtent");
        TextEx = Proc<decltype(TextEx)>(m, "DrawThemeTextEx");
        // All or nothing: a single missing function makes the whole theme unavailable, so the
        // wrappers below need not test each pointer.
        Loaded = Open && Close && PartSize && Margins && Color && Background && TextExtent && TextEx;
    }
};

class TUxMenuTheme : public TMenuTheme {
public:
    bool Open(HWND wnd) override {
        // Filled on the first Open and shared from then on. FApi is null until that point, so the
        // drawing and measuring calls need an Open that succeeded; Close may come without one.
        static const TUxThemeApi api;
        FApi = &api;
        FTheme = api.Loaded ? api.Open(wnd, L"MENU") : nullptr;
        return FTheme != nullptr;
    }
    void Close() override {
        if (FTheme) FApi->Close(FTheme);
        FTheme = nullptr;
    }
    SIZE PartSize(HDC dc, int part, int state) override {
        SIZE s{};
        // A failed call counts as size zero, so the layout goes on without that part instead of
        // using half-written values.
        if (FAILED(FApi->PartSize(FTheme, dc, part, state, nullptr, TS_TRUE, &s))) s = SIZE{};
        return s;
    }
    MARGINS Margins(HDC dc, int part, int state, int property) override {
        MARGINS m{};
        if (FAILED(FApi->Margins(FTheme, dc, part, state, property, nullptr, &m))) m = MARGINS{};
        return m;
    }
    COLORREF Color(int part, int state, int property) override {
        // The system's menu text colour is the starting value in case the theme supplies none.
        COLORREF c = GetSysColor(COLOR_MENUTEXT);
        FApi->Color(FTheme, part, state, property, &c);
        return c;
    }
    void DrawBackground(HDC dc, int part, int state, const RECT& rect) override {
        FApi->Background(FTheme, dc, part, state, &rect, nullptr);
    }
    RECT TextExtent(HDC dc, int part, int state, const std::wstring& text, DWORD flags) override {
        RECT e{};
        if (FAILED(FApi->TextExtent(FTheme, dc, part, state, text.c_str(), static_cast<int>(text.size()), flags,
                                    nullptr, &e)))
            e = RECT{};
        return e;
    }
    void PaintText(HDC dc, int part, int state, const std::wstring& text, DWORD flags, const RECT& rect,
                   COLORREF color) override {
        DTTOPTS o{};
        o.dwSize = sizeof o;
        o.dwFlags = DTT_COMPOSITED | DTT_TEXTCOLOR;
        o.crText = color;
        // The call takes a rectangle it may write to, so it gets a copy of the caller's.
        RECT r = rect;
        FApi->TextEx(FTheme, dc, part, state, text.c_str(), static_cast<int>(text.size()), flags, &r, &o);
    }

private:
    const TUxThemeApi* FApi = nullptr;
    HTHEME FTheme = nullptr;
};

TUxMenuTheme GSystemTheme;
// Never null: SetMenuTheme puts the system theme back when it is given null.
TMenuTheme* GTheme = &GSystemTheme;

// The menu theme, open for one measure or draw event when the themed look applies.
class TOpenTheme {
public:
    explicit TOpenTheme(HDC dc) : FTheme(*GTheme) {
        static const bool vista = IsWindowsVistaOrGreater();
        // The tests run left to right, so Open is not tried before Vista or with themes off. FOpen
        // records its success and pairs it with one Close. FTheme was bound above, so replacing
        // GTheme during the event does not change which theme gets closed.
        FOpen = vista && ThemesEnabled() && FTheme.Open(WindowFromDC(dc));
    }
    ~TOpenTheme() {
        if (FOpen) FTheme.Close();
    }
    TOpenTheme(const TOpenTheme&) = delete;
    TOpenTheme& operator=(const TOpenTheme&) = delete;
    explicit operator bool() const { return FOpen; }
    TMenuTheme& operator*() const { return FTheme; }
    TMenuTheme* operator->() const { return &FTheme; }

private:
    TMenuTheme& FTheme;
    bool FOpen = false;
};

// ---------------------------------------------------------------- shared pieces

bool HasImage(HIMAGELIST images, int index) {
    return images && index >= 0 && index < ImageList_GetImageCount(images);
}

// Without an image list the size is 0 by 0, which drops out of the std::max calls in
// ThemedColumns.
SIZE ImageSize(HIMAGELIST images) {
    int cx = 0, cy = 0;
    if (images) ImageList_GetIconSize(images, &cx, &cy);
    return SIZE{cx, cy};
}

// A disabled item's image is drawn without colour, as the system draws it.
void DrawImage(HIMAGELIST images, int index, HDC dc, int x, int y, bool enabled) {
    IMAGELISTDRAWPARAMS p{};
    p.cbSize = sizeof p;
    p.himl = images;
    p.i = index;
    p.hdcDst = dc;
    p.x = x;
    p.y = y;
    p.rgbBk = CLR_NONE;
    p.rgbFg = CLR_DEFAULT;
    p.fStyle = ILD_TRANSPARENT;
    p.fState = enabled ? ILS_NORMAL : ILS_SATURATE;
    ImageList_DrawIndirect(&p);
}

int CheckState(bool enabled) { return enabled ? MC_CHECKMARKNORMAL : MC_CHECKMARKDISABLED; }

// The room left of a themed item's text: check area and the gutter with its margins. Measuring
// reserves the popup check raised to the image size, plus its content margins; drawing places
// the popup check with its margins, raised to the image size (never wider than what was reserved).
struct TThemedColumns {
    SIZE CheckArea{};
    MARGINS GutterMargins{};
    int GutterWidth = 0;
    int Width() const { return CheckArea.cx + GutterMargins.cxLeftWidth + GutterWidth + GutterMargins.cxRightWidth; }
};

enum class TCheckArea { Measured, Drawn };

// With a 16-pixel check, a 24-pixel image and margins of 3 on both sides, Measured gives max(16,
// 24) + 6 = 30 and Drawn gives max(16 + 6, 24) = 24. The drawn area thus fits in the reserved one
// and the rest goes to the text.
TThemedColumns ThemedColumns(TMenuTheme& t, HDC dc, bool enabled, HIMAGELIST images, TCheckArea area) {
    TThemedColumns c;
    SIZE check = t.PartSize(dc, MENU_POPUPCHECK, CheckState(enabled));
    SIZE image = ImageSize(images);
    MARGINS m = t.Margins(dc, MENU_POPUPCHECK, CheckState(enabled), TMT_CONTENTMARGINS);
    SIZE margins{m.cxLeftWidth + m.cxRightWidth, m.cyTopHeight + m.cyBottomHeight};
    if (area == TCheckArea::Measured)
        c.CheckArea = SIZE{std::max(check.cx, image.cx) + margins.cx, std::max(check.cy, image.cy) + margins.cy};
    else
        c.CheckArea = SIZE{std::max(check.cx + margins.cx, image.cx), std::max(check.cy + margins.cy, image.cy)};
    c.GutterWidth = t.PartSize(dc, MENU_POPUPGUTTER, 0).cx;
    c.GutterMargins = t.Margins(dc, MENU_POPUPGUTTER, 0, TMT_SIZINGMARGINS);
    return c;
}

int PopupItemState(bool enabled, bool selected) {
    if (!enabled) return selected ? MPI_DISABLEDHOT : MPI_DISABLED;
    return selected ? MPI_HOT : MPI_NORMAL;
}

int SubmenuState(bool enabled) { return enabled ? MSM_NORMAL : MSM_DISABLED; }

// Copies the font selected in dc at this moment, so the menu font must already be selected. The
// caller owns the new font and has to delete it.
HFONT BoldFontOf(HDC dc) {
    LOGFONTW lf{};
    GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&lf);
}

// Default items are bold: a bold copy of the canvas font, selected while the guard lives.
class TBoldWhen {
public:
    TBoldWhen(HDC dc, bool bold) : FFont(bold ? BoldFontOf(dc) : nullptr) {
        // When no bold font was wanted or could be made, nothing is selected and the text keeps
        // the canvas font.
        if (FFont) FSelect.emplace(dc, FFont.Get());
    }

private:
    TGdiObject<HFONT> FFont;
    std::optional<TSelect> FSelect;  // deselected before the font is deleted
};

void StretchBitmap(HDC dc, HBITMAP bitmap, const RECT& to) {
    BITMAP bm{};
    if (!GetObjectW(bitmap, sizeof bm, &bm)) return;
    TMemoryDc src(dc);
    TSelect sel(src.Get(), bitmap);
    // Drops surplus rows and columns when shrinking instead of combining them, which would spoil
    // the colours of a small glyph.
    int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, src.Get(), 0, 0, bm.bmWidth,
               bm.bmHeight, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
}

// The system's check mark (or bullet) in one colour: the frame control draws it black on white,
// which serves as the mask.
void DrawCheckMark(HDC dc, const RECT& r, bool radio, COLORREF color) {
    int w = r.right - r.left, h = r.bottom - r.top;
    TMemoryDc mono(dc);
    TGdiObject<HBITMAP> mask(CreateBitmap(w, h, 1, 1, nullptr));
    // Declared after the mask and the memory DC, so it is destroyed first and the bitmap is no
    // longer selected when it is deleted.
    TSelect sel(mono.Get(), mask.Get());
    RECT m{0, 0, w, h};
    DrawFrameControl(mono.Get(), &m, DFC_MENU, radio ? DFCS_MENUBULLET : DFCS_MENUCHECK);
    // A monochrome source is copied with its black pixels in the text colour and its white ones in
    // the background colour. This first pass ANDs black into the mark and white elsewhere, cutting
    // the mark out. The second ORs the wanted colour into the mark and black elsewhere. A grey
    // C0C0C0 pixel under a red mark becomes 000000 and then red; beside the mark it stays C0C0C0
    // through both passes.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, r.left, r.top, w, h, mono.Get(), 0, 0, SRCAND);
    SetTextColor(dc, color);
    SetBkColor(dc, RGB(0, 0, 0));
    BitBlt(dc, r.left, r.top, w, h, mono.Get(), 0, 0, SRCPAINT);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
}

// Button face and button highlight in alternate pixels, as behind a pressed tool button.
void FillChecker(HDC dc, const RECT& r) {
    static const WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    TGdiObject<HBITMAP> pattern(CreateBitmap(8, 8, 1, 1, bits));
    TGdiObject<HBRUSH> brush(CreatePatternBrush(pattern.Get()));
    // A monochrome pattern brush has no colours of its own: it takes the text and background
    // colours of the DC at fill time, so both must be set before FillRect.
    COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
    COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillRect(dc, &r, brush.Get());
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
}

// What every way of drawing reads of the item and its draw state.
struct TItemLook {
    // The item and the draw state can each disable or check the item. Images reads Menu, so Menu
    // must stay declared before it: members are initialised in the order of their declaration.
    TItemLook(UINT state, const TMenuItem& item)
        : Menu(item.GetParentMenu()),
          Images(Menu ? Menu->Images() : nullptr),
          Enabled(item.Enabled() && !(state & (ODS_DISABLED | ODS_GRAYED))),
          Selected((state & ODS_SELECTED) != 0),
          Hot((state & ODS_HOTLIGHT) != 0),
          Checked(item.Checked() || (state & ODS_CHECKED)),
          PrefixFlag((state & ODS_NOACCEL) ? DT_HIDEPREFIX : 0),
          ShortCutText(ShortCutToText(item.ShortCut())) {}
    TMenu* Menu;
    HIMAGELIST Images;
    bool Enabled, Selected, Hot, Checked;
    // DT_HIDEPREFIX still removes the ampersand from the caption; it just leaves out the
    // underline.
    UINT PrefixFlag;
    std::wstring ShortCutText;
};

// ---------------------------------------------------------------- themed drawing

void DrawThemedTopLevel(TMenuTheme& t, HDC dc, const RECT& r, const TMenuItem& item, const TItemLook& look) {
    bool lit = look.Selected || look.Hot;
    // The bar's background comes from system colours; the theme supplies the text and its colour.
    FillRect(dc, &r, GetSysColorBrush(lit ? COLOR_MENUHILIGHT : COLOR_MENUBAR));
    int state = !look.Enabled ? (lit ? MBI_DISABLEDHOT : MBI_DISABLED) : (lit ? MBI_HOT : MBI_NORMAL);
    bool rtl = look.Menu && look.Menu->IsRightToLeft();
    UINT flags = DT_SINGLELINE | DT_CENTER | DT_VCENTER | look.PrefixFlag | (rtl ? DT_RTLREADING : 0);
    t.PaintText(dc, MENU_BARITEM, state, item.Caption(), flags, r, t.Color(MENU_BARITEM, state, TMT_TEXTCOLOR));
}

// Paints in layers, each over the last: background, gutter, highlight, then either the separator
// or the check column and the text. Right-to-left swaps the horizontal positions, so a change to
// one branch of a conditional here needs its mirror in the other.
void DrawThemedPopup(TMenuTheme& t, HDC dc, const RECT& r, const TMenuItem& item, const TItemLook& look) {
    bool rtl = look.Menu && look.Menu->IsRightToLeft();
    int state = PopupItemState(look.Enabled, look.Selected);
    t.DrawBackground(dc, MENU_POPUPBACKGROUND, 0, r);
    COLORREF textColor = t.Color(MENU_POPUPITEM, state, TMT_TEXTCOLOR);

    TThemedColumns cols = ThemedColumns(t, dc, look.Enabled, look.Images, TCheckArea::Drawn);
    // Centred in the row: in a row 22 pixels high a 16-pixel check area starts 3 pixels down.
    int top = r.top + (r.bottom - r.top - cols.CheckArea.cy) / 2;
    RECT check = rtl ? RECT{r.right - cols.CheckArea.cx, top, r.right, top + cols.CheckArea.cy}
                     : RECT{r.left, top, r.left + cols.CheckArea.cx, top + cols.CheckArea.cy};
    const MARGINS& gm = cols.GutterMargins;
    // Left to right from 0, with a check area of 24, gutter margins of 2 and 2 and a gutter of 3,
    // the gutter covers 26 to 29 and the text column starts at 31. That equals cols.Width(), 24 +
    // 2 + 3 + 2.
    int gutterStart = rtl ? check.left - gm.cxLeftWidth : check.right + gm.cxLeftWidth;
    RECT gutter = rtl ? RECT{gutterStart - cols.GutterWidth, r.top, gutterStart, r.bottom}
                      : RECT{gutterStart, r.top, gutterStart + cols.GutterWidth, r.bottom};
    t.DrawBackground(dc, MENU_POPUPGUTTER, 0, gutter);
    // Where the text column starts (left-to-right) or ends (right-to-left).
    int textEdge = rtl ? gutter.left - gm.cxRightWidth : gutter.right + gm.cxRightWidth;
    // Drawn after the gutter so that the highlight runs across the whole row, and before the marks
    // and text so that it does not hide them.
    if (look.Selected) t.DrawBackground(dc, MENU_POPUPITEM, state, r);

    if (item.IsLine()) {
        RECT sep = rtl ? RECT{r.left, r.top, textEdge, r.bottom} : RECT{textEdge, r.top, r.right, r.bottom};
        t.DrawBackground(dc, MENU_POPUPSEPARATOR, 0, sep);
        return;
    }

    int checkW = check.right - check.left, checkH = check.bottom - check.top;
    bool image = HasImage(look.Images, item.ImageIndex());
    BITMAP bm{};
    // The item's own bitmap is the second choice, after the image list. GetObjectW also fills bm,
    // whose size is needed below; if it fails, a checked item gets its ordinary mark.
    bool bitmap = !image && item.Bitmap() && GetObjectW(item.Bitmap(), sizeof bm, &bm);
    if (look.Checked) {
        // Behind an image the background alone shows the check.
        int bgState = (image || bitmap) ? MCB_BITMAP : (look.Enabled ? MCB_NORMAL : MCB_DISABLED);
        t.DrawBackground(dc, MENU_POPUPCHECKBACKGROUND, bgState, check);
    }
    if (image) {
        SIZE s = ImageSize(look.Images);
        DrawImage(look.Images, item.ImageIndex(), dc, check.left + (checkW - s.cx) / 2,
                  check.top + (checkH - s.cy) / 2, look.Enabled);
    } else if (bitmap) {
        // Each side is capped at 16 by itself: 32 by 32 shrinks to 16 by 16, 32 by 8 becomes 16 by
        // 8, and 12 by 10 keeps its size.
        int w = std::min<int>(16, bm.bmWidth), h = std::min<int>(16, bm.bmHeight);
        int x = check.left + (checkW - w) / 2, y = check.top + (checkH - h) / 2;
        StretchBitmap(dc, item.Bitmap(), RECT{x, y, x + w, y + h});
    } else if (look.Checked) {
        int mark = item.RadioItem() ? (look.Enabled ? MC_BULLETNORMAL : MC_BULLETDISABLED) : CheckState(look.Enabled);
        t.DrawBackground(dc, MENU_POPUPCHECK, mark, check);
    }

    MARGINS im = t.Margins(dc, MENU_POPUPITEM, state, TMT_SIZINGMARGINS);
    // Room for the arrow is kept even on an item without a submenu, as in MeasureMenuItem, so that
    // shortcuts line up down the menu.
    int arrow = t.PartSize(dc, MENU_POPUPSUBMENU, SubmenuState(look.Enabled)).cx;
    // Mirrored: the margins keep their side relative to the gutter.
    RECT text = rtl ? RECT{r.left + arrow + im.cxRightWidth, r.top, textEdge - im.cxLeftWidth, r.bottom}
                    : RECT{textEdge + im.cxLeftWidth, r.top, r.right - im.cxRightWidth - arrow, r.bottom};
    // Selected before the extent is taken, so that the height used for centring is measured with
    // the same canvas font as the drawing.
    TBoldWhen bold(dc, item.Default());
    UINT flags = DT_SINGLELINE | look.PrefixFlag | (rtl ? DT_RIGHT | DT_RTLREADING : DT_LEFT);
    RECT extent = t.TextExtent(dc, MENU_POPUPITEM, state, item.Caption(), flags);
    int h = extent.bottom - extent.top;
    text.top = r.top + (r.bottom - r.top - h) / 2;
    text.bottom = text.top + h;
    t.PaintText(dc, MENU_POPUPITEM, state, item.Caption(), flags, text, textColor);
    if (!look.ShortCutText.empty()) {
        // Shares the caption's rectangle but hugs the opposite edge. DT_NOPREFIX keeps an
        // ampersand in the key's name visible.
        UINT scFlags = DT_SINGLELINE | DT_NOPREFIX | (rtl ? DT_LEFT | DT_RTLREADING : DT_RIGHT);
        t.PaintText(dc, MENU_POPUPITEM, state, look.ShortCutText, scFlags, text, textColor);
    }
}

// ---------------------------------------------------------------- classic drawing

void DrawClassic(HDC dc, const RECT& r, const TMenuItem& item, const TItemLook& look) {
    // A free item has no menu to say left-to-right, so it takes the mirrored layout.
    bool rtl = !look.Menu || look.Menu->IsRightToLeft();
    // Kept as an index because the disabled text at the end compares this fill with the shadow
    // colour.
    int fillIndex = look.Selected ? (ThemesEnabled() ? COLOR_MENUHILIGHT : COLOR_HIGHLIGHT) : COLOR_MENU;
    FillRect(dc, &r, GetSysColorBrush(fillIndex));
    if (item.IsLine()) {
        RECT line = r;
        line.top += 4;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }

    SIZE g = look.Images ? ImageSize(look.Images) : SIZE{16, 16};
    // The glyph sits one pixel inside the row to leave room for the edge around it. From 0 and
    // without an image list it covers 1 to 17, the edge 0 to 18, and the caption starts at 19.
    RECT glyph = rtl ? RECT{r.right - 1 - g.cx, r.top + 1, r.right - 1, r.top + 1 + g.cy}
                     : RECT{r.left + 1, r.top + 1, r.left + 1 + g.cx, r.top + 1 + g.cy};
    if (look.Checked) {
        // A selected item keeps the highlight behind its glyph and gets a raised edge; otherwise
        // the check shows as a sunken, chequered button.
        if (!look.Selected) FillChecker(dc, glyph);
        RECT edge = glyph;
        InflateRect(&edge, 1, 1);
        DrawEdge(dc, &edge, look.Selected ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    }
    COLORREF textColor = GetSysColor(look.Selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (HasImage(look.Images, item.ImageIndex()))
        DrawImage(look.Images, item.ImageIndex(), dc, glyph.left, glyph.top, look.Enabled);
    else if (item.Bitmap())
        StretchBitmap(dc, item.Bitmap(), glyph);
    else if (look.Checked)
        DrawCheckMark(dc, glyph, item.RadioItem(), look.Enabled ? textColor : GetSysColor(COLOR_BTNSHADOW));

    TBoldWhen bold(dc, item.Default());
    RECT text = rtl ? RECT{r.left, r.top, glyph.left - 2, r.bottom} : RECT{glyph.right + 2, r.top, r.right, r.bottom};
    RECT sc = rtl ? RECT{r.left + 10, r.top, text.right, r.bottom} : RECT{text.left, r.top, r.right - 10, r.bottom};
    UINT flags = DT_SINGLELINE | DT_VCENTER | look.PrefixFlag | (rtl ? DT_RIGHT | DT_RTLREADING : DT_LEFT);
    UINT scFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (rtl ? DT_LEFT | DT_RTLREADING : DT_RIGHT);
    // Needed so that the second pass of disabled text does not paint over the first with a
    // background. DrawMenuItem restores the mode.
    SetBkMode(dc, TRANSPARENT);
    auto paint = [&](COLORREF color, int offset) {
        SetTextColor(dc, color);
        // Each pass shifts its own copies, so the offset of the light pass does not carry over to
        // the next.
        RECT a = text, b = sc;
        OffsetRect(&a, offset, offset);
        OffsetRect(&b, offset, offset);
        DrawTextW(dc, item.Caption().c_str(), -1, &a, flags);
        if (!look.ShortCutText.empty()) DrawTextW(dc, look.ShortCutText.c_str(), -1, &b, scFlags);
    };
    if (look.Enabled) {
        paint(textColor, 0);
        return;
    }
    // Embossed; shadow-coloured text would vanish on a fill of the same colour.
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // The light copy goes one pixel down and right and must come first, because the main text is
    // laid over it.
    paint(light, 1);
    paint(GetSysColor(fillIndex) == shadow ? light : shadow, 0);
}

}  // namespace

// Keeps the bare pointer and takes no ownership, so the theme must outlive its use here. The
// change counts from the next measure or draw event on.
void SetMenuTheme(TMenuTheme* theme) { GTheme = theme ? theme : &GSystemTheme; }

// Without a theme height and width are left as the caller passed them, so they need usable values
// beforehand.
void MeasureMenuItem(const std::wstring& caption, TShortCut shortCut, bool enabled, int& height, int& width,
                     HDC canvas, HIMAGELIST images, int /*imageIndex*/) {
    TOpenTheme t(canvas);
    if (!t) return;
    TThemedColumns cols = ThemedColumns(*t, canvas, enabled, images, TCheckArea::Measured);
    int state = enabled ? MPI_NORMAL : MPI_DISABLED;
    height = cols.CheckArea.cy;
    MARGINS im = t->Margins(canvas, MENU_POPUPITEM, state, TMT_SIZINGMARGINS);
    int arrow = t->PartSize(canvas, MENU_POPUPSUBMENU, SubmenuState(enabled)).cx;
    // Everything but the text. Columns of 36, item margins of 4 and 4 and an arrow of 9 give 53; a
    // text 120 wide then makes the item 173.
    width = cols.Width() + im.cxLeftWidth + im.cxRightWidth + arrow;
    if (caption == L"-") {
        SIZE sep = t->PartSize(canvas, MENU_POPUPSEPARATOR, 0);
        // Replaces the check-area height, so a separator row can be lower than an ordinary one.
        height = sep.cy + t->Margins(canvas, MENU_POPUPSEPARATOR, 0, TMT_SIZINGMARGINS).cyBottomHeight;
        width += sep.cx;
        return;
    }
    // An empty caption would measure as nothing at all.
    std::wstring text = (caption.empty() || caption == L"&") ? caption + L" " : caption;
    // The tab, widened by DT_EXPANDTABS, reserves a gap between caption and shortcut; drawing does
    // without it and aligns the two to opposite edges.
    if (shortCut) text += L"\t" + ShortCutToText(shortCut);
    RECT e = t->TextExtent(canvas, MENU_POPUPITEM, state, text, DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP);
    width += e.right - e.left;
    // A menu font taller than the check area would otherwise be cut off.
    height = std::max<int>(height, e.bottom - e.top);
}

void DrawMenuItem(HDC canvas, const RECT& rect, UINT state, const TMenuItem& item, bool topLevel) {
    TItemLook look(state, item);
    // The painters change text colour and background mode without undoing all of it, so the canvas
    // is put back as a whole at the end.
    int saved = SaveDC(canvas);
    // The guard also lives through the else branch and is destroyed before RestoreDC; with no
    // theme open it has nothing to close. The classic painter makes no difference between
    // top-level and popup items.
    if (TOpenTheme t(canvas); t) {
        if (topLevel)
            DrawThemedTopLevel(*t, canvas, rect, item, look);
        else
            DrawThemedPopup(*t, canvas, rect, item, look);
    } else {
        DrawClassic(canvas, rect, item, look);
    }
    RestoreDC(canvas, saved);
}

int ScreenDpiY() { return ScreenPixelsPerInch(); }
