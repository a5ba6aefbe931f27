/*
 * Checks how menu items are measured and drawn, both with a visual theme and in the classic look.
 * A recording theme is installed in place of the system's, and a memory bitmap takes the place of
 * a window. Themed tests draw the fixture's one item and read back the recorded parts, texts,
 * rectangles and colours; classic tests count exact pixel colours on the bitmap. The installed
 * theme and the theme mode live outside the fixture, so set-up puts them in place and tear-down
 * resets them before the fixture's members are destroyed.
 */
#include "controls/BKM_unit_MenuPaint.h"
#include "ui/ZUI_Control.h"

#include <gtest/gtest.h>

#include <uxtheme.h>
#include <vssym32.h>

#include <string>
#include <vector>

namespace {

// A theme with fixed sizes that records what is drawn with it.
class TFakeTheme : public TMenuTheme {
public:
    // One call of DrawBackground or PaintText. Both fill it by position, so the field order
    // matters; a background leaves the text, flags, colour and weight empty or zero.
    struct TDrawn {
        bool IsText;
        int Part, State;
        RECT Rect;
        std::wstring Text;
        DWORD Flags;
        COLORREF Color;
        LONG FontWeight;
    };
    // The answer Open gives; false plays a system with no menu theme.
    bool Available = true;
    LONG TextHeight = 13;
    // Opened also counts attempts that failed, so the two counters can be compared for balance
    // only while Available is true.
    int Opened = 0, Closed = 0;
    std::vector<TDrawn> Drawn;
    std::vector<std::pair<std::wstring, int>> Measured;  // text and state

    // Packs part and state into red and green, so that comparing one colour proves which part and
    // which state it was asked for.
    static COLORREF TextColor(int part, int state) { return RGB(part, state, 7); }

    bool Open(HWND) override {
        ++Opened;
        return Available;
    }
    void Close() override { ++Closed; }
    // The sizes differ from part to part, so a wrong part shows up as a wrong total in the tests.
    // Parts not listed take no room.
    SIZE PartSize(HDC, int part, int) override {
        switch (part) {
            case MENU_POPUPCHECK: return SIZE{16, 15};
            case MENU_POPUPGUTTER: return SIZE{3, 1};
            case MENU_POPUPSUBMENU: return SIZE{9, 9};
            case MENU_POPUPSEPARATOR: return SIZE{5, 6};
            default: return SIZE{};
        }
    }
    // Answers only the exact pairs of part and property below. Asking for the wrong kind of margin
    // gives zeros and so a layout that misses the expected numbers.
    MARGINS Margins(HDC, int part, int, int property) override {
        // MARGINS: left, right, top, bottom
        if (part == MENU_POPUPCHECK && property == TMT_CONTENTMARGINS) return MARGINS{2, 3, 1, 4};
        if (part == MENU_POPUPGUTTER && property == TMT_SIZINGMARGINS) return MARGINS{1, 2, 0, 0};
        if (part == MENU_POPUPITEM && property == TMT_SIZINGMARGINS) return MARGINS{4, 5, 0, 0};
        if (part == MENU_POPUPSEPARATOR && property == TMT_SIZINGMARGINS) return MARGINS{0, 0, 0, 3};
        return MARGINS{};
    }
    COLORREF Color(int part, int state, int) override { return TextColor(part, state); }
    void DrawBackground(HDC, int part, int state, const RECT& rect) override {
        Drawn.push_back({false, part, state, rect, {}, 0, 0, 0});
    }
    // Six pixels for each character, the tab included: "Open\tCtrl+O" has 11 characters and is 66
    // wide.
    RECT TextExtent(HDC, int, int state, const std::wstring& text, DWORD) override {
        Measured.emplace_back(text, state);
        return RECT{0, 0, 6 * static_cast<LONG>(text.size()), TextHeight};
    }
    void PaintText(HDC dc, int part, int state, const std::wstring& text, DWORD flags, const RECT& rect,
                   COLORREF color) override {
        // The font is read from the DC at the moment of painting, which is how a test can see
        // whether bold was selected for this text.
        LOGFONTW lf{};
        GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
        Drawn.push_back({true, part, state, rect, text, flags, color, lf.lfWeight});
    }

    // Keeps the drawing order, so comparing with an expected list checks the sequence as well as
    // the parts.
    std::vector<std::pair<int, int>> Backgrounds() const {
        std::vector<std::pair<int, int>> v;
        for (const TDrawn& d : Drawn)
            if (!d.IsText) v.emplace_back(d.Part, d.State);
        return v;
    }
    // Returns copies, which stay valid after Drawn is cleared or grows.
    std::vector<TDrawn> Texts() const {
        std::vector<TDrawn> v;
        for (const TDrawn& d : Drawn)
            if (d.IsText) v.push_back(d);
        return v;
    }
    // Gives the first match, or null if the part was not drawn. The pointer goes into Drawn, so it
    // must not be used after another draw or a clear.
    const TDrawn* Background(int part) const {
        for (const TDrawn& d : Drawn)
            if (!d.IsText && d.Part == part) return &d;
        return nullptr;
    }
};

// A 24-bit bitmap in a memory DC with a plain, not antialiased font.
class TCanvas {
public:
    static constexpr int W = 200, H = 22;
    TCanvas() {
        FDc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = W;
        // A negative height makes the bitmap top-down, with row 0 first in memory.
        bi.bmiHeader.biHeight = -H;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        FBitmap = CreateDIBSection(FDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The DC's first bitmap and font are kept because they must be selected again before ours
        // can be deleted.
        FOldBitmap = SelectObject(FDc, FBitmap);
        LOGFONTW lf{};
        // Negative means the height of the characters themselves, without the internal leading.
        lf.lfHeight = -11;
        // Smoothed edges would blend text and fill. Without them the text pixels have exactly the
        // text colour, which Count relies on.
        lf.lfQuality = NONANTIALIASED_QUALITY;
        wcscpy(lf.lfFaceName, L"Tahoma");
        FFont = CreateFontIndirectW(&lf);
        FOldFont = SelectObject(FDc, FFont);
        RECT all{0, 0, W, H};
        // Starts black, so that a test can tell painted areas from untouched ones.
        FillRect(FDc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    ~TCanvas() {
        // An object still selected in a DC must not be deleted, so the old ones go back first and
        // the DC goes last.
        SelectObject(FDc, FOldFont);
        SelectObject(FDc, FOldBitmap);
        DeleteObject(FFont);
        DeleteObject(FBitmap);
        DeleteDC(FDc);
    }
    HDC Dc() const { return FDc; }
    HFONT Font() const { return FFont; }
    RECT Rect() const { return RECT{0, 0, W, H}; }
    COLORREF Pixel(int x, int y) const { return GetPixel(FDc, x, y); }
    // Right and bottom are excluded, as usual for a RECT: {0, 3, 200, 4} is one row of 200 pixels.
    // The colour must match exactly.
    int Count(const RECT& area, COLORREF color) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (Pixel(x, y) == color) ++n;
        return n;
    }

private:
    HDC FDc;
    HBITMAP FBitmap;
    HGDIOBJ FOldBitmap;
    HFONT FFont;
    HGDIOBJ FOldFont;
};

// 24 bits whatever the screen's depth, so the colour stays exact.
HBITMAP SolidBitmap(int size, COLORREF color) {
    // The caller owns the returned bitmap and must delete it.
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, size, size};
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
    // A bitmap can be selected into just one DC at a time, so it is released here before others
    // use it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

// Makes a list with one image, at index 0, without a mask. The caller must destroy the list.
HIMAGELIST SolidImages(int size, COLORREF color) {
    HIMAGELIST il = ImageList_Create(size, size, ILC_COLOR24, 1, 0);
    HBITMAP bmp = SolidBitmap(size, color);
    ImageList_Add(il, bmp, nullptr);
    // ImageList_Add copies the pixels, so the bitmap is no longer needed.
    DeleteObject(bmp);
    return il;
}

// Gives each test a fresh menu with one item captioned "Open", a recording theme and a black
// canvas.
class MenuPaint : public ::testing::Test {
protected:
    void SetUp() override {
        SetMenuTheme(&Theme);
        SetThemeMode(TThemeMode::Themed);
        // The item belongs to Menu; the tests change this one item instead of adding more.
        Item = &Menu.Items().Add();
        Item->SetCaption(L"Open");
    }
    void TearDown() override {
        // The theme is a member of the fixture, so it has to be uninstalled before it is
        // destroyed.
        SetMenuTheme(nullptr);
        SetThemeMode(TThemeMode::Auto);
        for (HIMAGELIST il : Lists) ImageList_Destroy(il);
    }
    // Each call makes a new list, kept in Lists until tear-down so that the menu can go on using
    // the handle during the test.
    HIMAGELIST Images(int size, COLORREF color = RGB(255, 0, 0)) {
        Lists.push_back(SolidImages(size, color));
        return Lists.back();
    }
    // The item's rectangle is the whole canvas, 200 by 22, which the expected positions below are
    // based on.
    void Draw(UINT state, bool topLevel = false) { DrawMenuItem(Canvas.Dc(), Canvas.Rect(), state, *Item, topLevel); }

    TFakeTheme Theme;
    TCanvas Canvas;
    TMenu Menu;
    TMenuItem* Item = nullptr;
    std::vector<HIMAGELIST> Lists;
};

// ---------------------------------------------------------------- measuring

TEST_F(MenuPaint, MeasuresThemedItemsFromThePartsAndTheText) {
    // Fixed room beside the text: check 16+2+3, gutter 1+3+2, item margins 4+5, arrow 9 = 45;
    // height: check 15+1+4 = 20. Text is 6 pixels a character.
    struct TCase {
        const wchar_t* Caption;
        // 0 means no shortcut; otherwise its text is measured together with the caption, after a
        // tab.
        TShortCut Key;
        bool Enabled;
        int ImageSize;  // 0: no image list
        // A separator is 6 high plus a bottom margin of 3, and its part's width of 5 takes the
        // place of the text. With a 24 pixel image the check area is 24+2+3 = 29 wide instead of
        // 21, hence the extra 8, and 24+1+4 = 29 high.
        int Height, Width;
        // An empty caption is measured as one space, and a lone "&" gets a space after it.
        const wchar_t* Measured;  // null: no text measured
    } cases[] = {
        {L"Open", 0, true, 0, 20, 45 + 24, L"Open"},
        {L"Open", ShortCut('O', scCtrl), true, 0, 20, 45 + 66, L"Open\tCtrl+O"},
        {L"Open", 0, false, 0, 20, 45 + 24, L"Open"},
        {L"-", 0, true, 0, 6 + 3, 45 + 5, nullptr},
        {L"", 0, true, 0, 20, 45 + 6, L" "},
        {L"&", ShortCut(VK_DELETE, 0), true, 0, 20, 45 + 36, L"& \tDel"},
        // A larger image widens and heightens the check area; a smaller one does not.
        {L"Open", 0, true, 24, 24 + 5, 45 + 8 + 24, L"Open"},
        {L"Open", 0, true, 8, 20, 45 + 24, L"Open"},
    };
    for (const TCase& c : cases) {
        // The caption is narrowed character by character, which is enough because the captions
        // here are plain ASCII.
        SCOPED_TRACE(testing::Message() << "caption \"" << std::string(c.Caption, c.Caption + wcslen(c.Caption))
                                        << "\" image " << c.ImageSize << " enabled " << c.Enabled);
        Theme.Measured.clear();
        // No case expects 99, so a value that was not written is noticed.
        int height = 99, width = 99;
        MeasureMenuItem(c.Caption, c.Key, c.Enabled, height, width, Canvas.Dc(),
                        c.ImageSize ? Images(c.ImageSize) : nullptr, 0);
        EXPECT_EQ(height, c.Height);
        EXPECT_EQ(width, c.Width);
        if (c.Measured) {
            // Stops here if nothing was measured, as the next lines read element 0.
            ASSERT_EQ(Theme.Measured.size(), 1u);
            EXPECT_EQ(Theme.Measured[0].first, c.Measured);
            EXPECT_EQ(Theme.Measured[0].second, c.Enabled ? MPI_NORMAL : MPI_DISABLED);
        } else {
            EXPECT_TRUE(Theme.Measured.empty());
        }
    }
    // Each successful open must be matched by a close, for separators too.
    EXPECT_EQ(Theme.Opened, Theme.Closed);

    // A large menu font makes the item taller than the check area, not a separator.
    Theme.TextHeight = 26;
    for (const wchar_t* caption : {L"Open", L"-"}) {
        int height = 0, width = 0;
        MeasureMenuItem(caption, 0, true, height, width, Canvas.Dc(), nullptr, -1);
        // Text of 26 exceeds the check area's 20 and sets the height; the separator stays at 6+3 =
        // 9.
        EXPECT_EQ(height, caption[0] == L'-' ? 9 : 26);
    }
}

// Height and width go in with the menu's own values and must come out unchanged if no theme can be
// used, either because themes are off or because opening fails.
TEST_F(MenuPaint, WithoutATheme_MeasuringLeavesTheMenusOwnSizes) {
    for (bool themesOn : {false, true}) {
        SetThemeMode(themesOn ? TThemeMode::Themed : TThemeMode::Classic);
        Theme.Available = false;
        int height = 17, width = 80;
        MeasureMenuItem(L"Open", ShortCut('O', scCtrl), true, height, width, Canvas.Dc(), nullptr, -1);
        EXPECT_EQ(height, 17);
        EXPECT_EQ(width, 80);
    }
    EXPECT_EQ(Theme.Opened, 1);  // themes off: not even tried
    // A theme that failed to open must not be closed.
    EXPECT_EQ(Theme.Closed, 0);
}

// Wine may or may not have a visual style active: either way the system's theme must give sound
// sizes, or leave them, and paint.
TEST_F(MenuPaint, TheSystemThemeMeasuresAndPaintsOrLeavesTheClassicLook) {
    // Null removes the recording theme, so the calls below reach the system's own.
    SetMenuTheme(nullptr);
    // Used merely as a yes or no for the checks below; the handle itself is closed at once.
    HTHEME probe = OpenThemeData(nullptr, L"MENU");
    if (probe) CloseThemeData(probe);
    auto measure = [&](const wchar_t* caption) {
        int height = 17, width = 80;
        MeasureMenuItem(caption, 0, true, height, width, Canvas.Dc(), nullptr, -1);
        return SIZE{width, height};
    };
    SIZE shortText = measure(L"Open"), longText = measure(L"Open the folder in a new window"), line = measure(L"-");
    if (!probe) {
        EXPECT_EQ(shortText.cx, 80);
        EXPECT_EQ(shortText.cy, 17);
    } else {
        EXPECT_GT(shortText.cy, 8);
        EXPECT_EQ(longText.cy, shortText.cy);
        // The long caption has 27 characters more, so 100 pixels asks for less than 4 pixels a
        // character and leaves room for any usual menu font.
        EXPECT_GT(longText.cx, shortText.cx + 100);
        EXPECT_LT(line.cy, shortText.cy);
    }
    Draw(ODS_SELECTED);
    // The canvas began black; if more than half is another colour, the item was really painted,
    // whatever the look. Black text may account for some of the rest.
    EXPECT_LT(Canvas.Count(Canvas.Rect(), RGB(0, 0, 0)), TCanvas::W * TCanvas::H / 2);
}

// ---------------------------------------------------------------- themed drawing

TEST_F(MenuPaint, ThemedItemsDrawThePartsOfTheirState) {
    using P = std::pair<int, int>;
    // The background and the gutter come first in all the cases, the separator included.
    const P back{MENU_POPUPBACKGROUND, 0}, gutter{MENU_POPUPGUTTER, 0};
    struct TCase {
        const char* Name;
        // ODS_DISABLED and ODS_GRAYED both lead to the disabled states, and combined with
        // ODS_SELECTED to the disabled hot one.
        UINT State;
        bool Checked, Radio, Line, Image;
        // In drawing order. An image replaces the check mark but keeps a background of its own
        // kind behind it; the image itself is not drawn through the theme and adds no entry.
        std::vector<P> Parts;
        int TextState;  // -1: no text
    } cases[] = {
        {"normal", 0, false, false, false, false, {back, gutter}, MPI_NORMAL},
        {"hot", ODS_SELECTED, false, false, false, false, {back, gutter, {MENU_POPUPITEM, MPI_HOT}}, MPI_HOT},
        {"disabled", ODS_DISABLED, false, false, false, false, {back, gutter}, MPI_DISABLED},
        {"disabled hot", ODS_SELECTED | ODS_GRAYED, false, false, false, false,
         {back, gutter, {MENU_POPUPITEM, MPI_DISABLEDHOT}}, MPI_DISABLEDHOT},
        {"checked", 0, true, false, false, false,
         {back, gutter, {MENU_POPUPCHECKBACKGROUND, MCB_NORMAL}, {MENU_POPUPCHECK, MC_CHECKMARKNORMAL}}, MPI_NORMAL},
        {"radio disabled", ODS_DISABLED, true, true, false, false,
         {back, gutter, {MENU_POPUPCHECKBACKGROUND, MCB_DISABLED}, {MENU_POPUPCHECK, MC_BULLETDISABLED}}, MPI_DISABLED},
        {"checked with image", 0, true, false, false, true,
         {back, gutter, {MENU_POPUPCHECKBACKGROUND, MCB_BITMAP}}, MPI_NORMAL},
        {"separator", 0, false, false, true, false, {back, gutter, {MENU_POPUPSEPARATOR, 0}}, -1},
    };
    HIMAGELIST il = Images(16);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Theme.Drawn.clear();
        // All cases share one item, so each sets every property anew; otherwise a check or an
        // image would carry over into the next.
        Item->SetCaption(c.Line ? L"-" : L"Open");
        Item->SetChecked(c.Checked);
        Item->SetRadioItem(c.Radio);
        Menu.SetImages(c.Image ? il : nullptr);
        Item->SetImageIndex(c.Image ? 0 : -1);
        Draw(c.State);
        EXPECT_EQ(Theme.Backgrounds(), c.Parts);
        auto texts = Theme.Texts();
        if (c.TextState < 0) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].Text, L"Open");
            EXPECT_EQ(texts[0].State, c.TextState);
            // The colour also proves that it was looked up for the popup item part in the same
            // state as the text.
            EXPECT_EQ(texts[0].Color, TFakeTheme::TextColor(MENU_POPUPITEM, c.TextState));
        }
    }
    EXPECT_EQ(Theme.Opened, Theme.Closed);
}

TEST_F(MenuPaint, ThemedLayoutMirrorsForRightToLeftMenus) {
    // 200 wide: check area 21 (16 + 2 + 3 by 15 + 1 + 4), gutter 1+3+2, item margins 4 and 5,
    // arrow 9. A larger image sets the check area alone; the check's margins are not added to it.
    struct TCase {
        bool Rtl;
        int ImageSize;  // 0: no image list
        // Centred in the height of 22: an area 20 high starts at (22-20)/2 = 1, one of 24 at -1,
        // just outside the item.
        RECT Check;
        // Left to right, the text starts at 21+6+4 = 31 and ends at 200-9-5 = 186. Mirroring
        // subtracts both from 200 and swaps them: 14 and 169. With the image the start is 24+6+4 =
        // 34, mirrored 166.
        LONG TextLeft, TextRight;
        DWORD Align, ShortCutAlign;
    } cases[] = {
        {false, 0, {0, 1, 21, 21}, 31, 186, DT_LEFT, DT_RIGHT},
        {true, 0, {179, 1, 200, 21}, 14, 169, DT_RIGHT | DT_RTLREADING, DT_LEFT | DT_RTLREADING},
        {false, 24, {0, -1, 24, 23}, 34, 186, DT_LEFT, DT_RIGHT},
        {true, 24, {176, -1, 200, 23}, 14, 166, DT_RIGHT | DT_RTLREADING, DT_LEFT | DT_RTLREADING},
    };
    // Without the check there would be no check background to take the rectangle from.
    Item->SetChecked(true);
    Item->SetShortCut(ShortCut('O', scCtrl));
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Rtl ? "right to left" : "left to right") << ", image " << c.ImageSize);
        Theme.Drawn.clear();
        Menu.SetRightToLeft(c.Rtl);
        Menu.SetImages(c.ImageSize ? Images(c.ImageSize) : nullptr);
        Item->SetImageIndex(c.ImageSize ? 0 : -1);
        Draw(0);
        const TFakeTheme::TDrawn* check = Theme.Background(MENU_POPUPCHECKBACKGROUND);
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(EqualRect(&check->Rect, &c.Check));
        auto texts = Theme.Texts();
        // Caption and shortcut were measured as one string but are painted separately, in the same
        // rectangle and aligned to opposite sides.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].Text, L"Open");
        EXPECT_EQ(texts[1].Text, L"Ctrl+O");
        for (const auto& t : texts) {
            EXPECT_EQ(t.Rect.left, c.TextLeft);
            EXPECT_EQ(t.Rect.right, c.TextRight);
            EXPECT_EQ(t.Rect.bottom - t.Rect.top, 13);  // the measured height, centred
            EXPECT_EQ(t.Rect.top, (TCanvas::H - 13) / 2);
        }
        // DT_LEFT is 0, so left alignment can be seen only by DT_RIGHT being absent. The mask
        // drops flags this test is not about.
        EXPECT_EQ(texts[0].Flags & (DT_LEFT | DT_RIGHT | DT_RTLREADING), c.Align);
        EXPECT_EQ(texts[1].Flags & (DT_LEFT | DT_RIGHT | DT_RTLREADING), c.ShortCutAlign);
    }
}

TEST_F(MenuPaint, ThemedTextIsBoldForTheDefaultItemAndHidesPrefixesWhenAsked) {
    LOGFONTW own{};
    // The weight of the canvas font is what an item that is not the default must keep.
    GetObjectW(Canvas.Font(), sizeof own, &own);
    Item->SetDefault(true);
    Draw(ODS_NOACCEL);
    Item->SetDefault(false);
    Draw(0);
    // Drawn is not cleared between the two draws, so the default item's text comes first and the
    // plain one second.
    auto texts = Theme.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].FontWeight, FW_BOLD);
    EXPECT_TRUE(texts[0].Flags & DT_HIDEPREFIX);
    EXPECT_EQ(texts[1].FontWeight, own.lfWeight);
    EXPECT_FALSE(texts[1].Flags & DT_HIDEPREFIX);
    // The bold font must be replaced by the caller's font again after drawing.
    EXPECT_EQ(GetCurrentObject(Canvas.Dc(), OBJ_FONT), Canvas.Font());
}

TEST_F(MenuPaint, ThemedTopLevelItemsFillWithTheMenuBarColours) {
    struct TCase {
        UINT State;
        int Fill, TextState;
    } cases[] = {
        {0, COLOR_MENUBAR, MBI_NORMAL},
        {ODS_SELECTED, COLOR_MENUHILIGHT, MBI_HOT},
        {ODS_HOTLIGHT, COLOR_MENUHILIGHT, MBI_HOT},
    };
    for (const TCase& c : cases) {
        Theme.Drawn.clear();
        Draw(c.State, true);
        // The recording theme paints no pixels, so this colour comes from DrawMenuItem filling the
        // bar itself. The corner is clear of the caption.
        EXPECT_EQ(Canvas.Pixel(1, 1), GetSysColor(c.Fill));
        auto texts = Theme.Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].Part, MENU_BARITEM);
        EXPECT_EQ(texts[0].Color, TFakeTheme::TextColor(MENU_BARITEM, c.TextState));
        // Only the text goes through the theme for a top-level item.
        EXPECT_TRUE(Theme.Backgrounds().empty());
    }
}

// ---------------------------------------------------------------- classic drawing

class ClassicMenuPaint : public MenuPaint {
protected:
    void SetUp() override {
        // The base set-up selects the themed mode, so it has to run before the classic mode is
        // set.
        MenuPaint::SetUp();
        SetThemeMode(TThemeMode::Classic);
    }
    // 16 by 16 pixels, one pixel in from the top and the edge. RightGlyph is its mirror image,
    // from x = 183 to 199.
    static constexpr RECT LeftGlyph{1, 1, 17, 17};
    static constexpr RECT RightGlyph{TCanvas::W - 17, 1, TCanvas::W - 1, 17};
    // Covers the start of a left-to-right caption, clear of the glyph.
    static constexpr RECT TextArea{19, 0, 60, TCanvas::H};
};

TEST_F(ClassicMenuPaint, FillsAndTextFollowTheState) {
    COLORREF menu = GetSysColor(COLOR_MENU), text = GetSysColor(COLOR_MENUTEXT),
             shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    struct TCase {
        const char* Name;
        UINT State;
        bool ThemesOn;  // themes on, but no menu theme to open
        COLORREF Fill;
        // The embossed look draws the text twice, in shadow and in highlight colour, so both must
        // be found.
        std::vector<COLORREF> TextColors;
        // A colour that would show up if the text were drawn for the wrong state.
        COLORREF Absent;
    } cases[] = {
        {"normal", 0, false, menu, {text}, GetSysColor(COLOR_HIGHLIGHTTEXT)},
        {"selected", ODS_SELECTED, false, GetSysColor(COLOR_HIGHLIGHT), {GetSysColor(COLOR_HIGHLIGHTTEXT)}, text},
        {"selected, themes on", ODS_SELECTED, true, GetSysColor(COLOR_MENUHILIGHT),
         {GetSysColor(COLOR_HIGHLIGHTTEXT)}, text},
        {"disabled, embossed", ODS_DISABLED, false, menu, {shadow, light}, text},
    };
    Menu.SetRightToLeft(false);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetThemeMode(c.ThemesOn ? TThemeMode::Themed : TThemeMode::Classic);
        // With themes on, the failed open must lead to the classic drawing, though with another
        // selection colour than with themes off.
        Theme.Available = false;
        Draw(c.State);
        // Far to the right of the caption, so only the fill can be here.
        EXPECT_EQ(Canvas.Pixel(TCanvas::W - 3, 1), c.Fill);
        for (COLORREF tc : c.TextColors) {
            if (tc == c.Fill) continue;  // a layer in the fill's own colour cannot show
            EXPECT_GT(Canvas.Count(TextArea, tc), 10) << std::hex << tc;
        }
        // If the colour scheme uses the same colour for both, the fill itself would be counted.
        if (c.Absent != c.Fill) {
            EXPECT_EQ(Canvas.Count(TextArea, c.Absent), 0);
        }
        // Nothing is drawn left of where the caption starts.
        EXPECT_EQ(Canvas.Count(RECT{0, 0, 18, TCanvas::H}, c.Fill), 18 * TCanvas::H);
    }
}

TEST_F(ClassicMenuPaint, ASeparatorIsAnEtchedLineFourPixelsDown) {
    Item->SetCaption(L"-");
    Draw(0);
    const int w = TCanvas::W;
    // Each of the first three areas is one row high, so a count of 200 means an unbroken line
    // across the full width, with no indent for the glyph.
    EXPECT_EQ(Canvas.Count(RECT{0, 3, w, 4}, GetSysColor(COLOR_MENU)), w);
    EXPECT_EQ(Canvas.Count(RECT{0, 4, w, 5}, GetSysColor(COLOR_BTNSHADOW)), w);
    EXPECT_EQ(Canvas.Count(RECT{0, 5, w, 6}, GetSysColor(COLOR_BTNHIGHLIGHT)), w);
    EXPECT_EQ(Canvas.Count(RECT{0, 6, w, TCanvas::H}, GetSysColor(COLOR_MENU)), w * (TCanvas::H - 6));
}

TEST_F(ClassicMenuPaint, TheGlyphAreaShowsTheCheckMarkImageOrBitmap) {
    COLORREF text = GetSysColor(COLOR_MENUTEXT), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    // 8 pixels wide, so filling the 16 by 16 glyph area proves that it is stretched.
    HBITMAP blueBitmap = SolidBitmap(8, blue);
    HIMAGELIST reds = Images(16, red);
    struct TCase {
        const char* Name;
        bool Checked, WithImages, Rtl;
        UINT State;
        int ImageIndex;
        HBITMAP Bitmap;
        COLORREF Shown;
        // Also selects the check: 0 means none at all, 16*16 the whole area exactly, and other
        // values a minimum for a mark whose shape depends on the system.
        int Least;  // pixels of that colour in the glyph area
    } cases[] = {
        {"check mark", true, false, false, 0, -1, nullptr, text, 5},
        {"unchecked: nothing", false, false, false, 0, -1, nullptr, text, 0},
        {"image", false, true, false, 0, 0, nullptr, red, 16 * 16},
        {"disabled image: no colour", false, true, false, ODS_DISABLED, 0, nullptr, red, 0},
        {"image index outside the list: check mark", true, true, false, 0, 5, nullptr, text, 5},
        {"item bitmap stretched", false, false, false, 0, -1, blueBitmap, blue, 16 * 16},
        {"right to left: on the right", true, false, true, 0, -1, nullptr, text, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Item->SetChecked(c.Checked);
        Item->SetImageIndex(c.ImageIndex);
        Item->SetBitmap(c.Bitmap);
        // The list holds just one image, so index 5 has nothing to show and the check mark is
        // drawn instead.
        Menu.SetImages(c.WithImages ? reds : nullptr);
        Menu.SetRightToLeft(c.Rtl);
        Draw(c.State);
        const RECT& glyph = c.Rtl ? RightGlyph : LeftGlyph;
        const RECT& other = c.Rtl ? LeftGlyph : RightGlyph;
        int shown = Canvas.Count(glyph, c.Shown);
        if (c.Least == 0) {
            EXPECT_EQ(shown, 0);
            // Empty, unless a grey image is there.
            int plain = Canvas.Count(glyph, GetSysColor(COLOR_MENU));
            if (c.WithImages) {
                // The disabled image has lost its red but must still cover part of the menu
                // colour.
                EXPECT_LT(plain, 16 * 16);
            } else {
                EXPECT_EQ(plain, 16 * 16);
            }
        } else if (c.Least == 16 * 16) {
            EXPECT_EQ(shown, c.Least);
        } else {
            EXPECT_GE(shown, c.Least);
            // A checked item without its image sits on the checkered button face.
            EXPECT_GT(Canvas.Count(glyph, GetSysColor(COLOR_BTNFACE)), 20);
        }
        // Guards against drawing on the wrong side as well as on both.
        EXPECT_EQ(Canvas.Count(other, c.Shown), 0);
    }
    // The last case has set the item's bitmap to null, so the item no longer refers to it.
    DeleteObject(blueBitmap);
}

TEST_F(ClassicMenuPaint, TheShortcutEndsTenPixelsFromTheEdgeOnTheReadingSide) {
    COLORREF text = GetSysColor(COLOR_MENUTEXT);
    const int w = TCanvas::W, h = TCanvas::H;
    Item->SetShortCut(ShortCut('O', scCtrl));
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Menu.SetRightToLeft(rtl);
        Draw(0);
        // The outer 10 pixels at the end of the reading direction must stay free of text, and the
        // 15 next to them must contain some. Left to right these are x = 190 to 199 and 175 to
        // 189.
        RECT margin = rtl ? RECT{0, 0, 10, h} : RECT{w - 10, 0, w, h};
        RECT beside = rtl ? RECT{10, 0, 25, h} : RECT{w - 25, 0, w - 10, h};
        EXPECT_EQ(Canvas.Count(margin, text), 0);
        EXPECT_GT(Canvas.Count(beside, text), 5);
    }
}

TEST(MenuPaintScreen, ReadsTheScreensVerticalResolution) {
    HDC screen = GetDC(nullptr);
    int expected = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(ScreenDpiY(), expected);
    // A failed query would give 0, which could match on both sides above.
    EXPECT_GT(expected, 0);
}

}  // namespace
