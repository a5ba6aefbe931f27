/*
 * Exercises the button, label, list box, tree and splitter controls on real windows, and checks
 * what they report, which events they raise and what they paint. Apart from the test of the theme
 * and frame flag lookups, each test builds its own TShowcase, shows it, then acts on it through
 * methods or messages sent straight to a control's handle. SendMessageW returns only after the
 * window procedure has run, so results can be checked on the next line without a message loop.
 * Tests that need tree nodes call FillTree after Show. The theme mode is not part of the form, so
 * the test that changes it sets it back.
 */
#include "controls/BKM_unit_Buttons.h"
#include "tests/common/WindowTests.h"
#include "ui/ZUI_Form.h"

#include <gtest/gtest.h>

#include <uxtheme.h>
#include <vssym32.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Set by a call during static initialisation, so the choice of test windows is made before gtest
// runs the first test.
const bool KUnmanaged = UseUnmanagedTestWindows();

// Asks the window itself through WM_GETFONT, so a test can tell the font the window really uses
// from the one the control object reports. If the window returns no font, GetObjectW fills nothing
// in and the zeroed LOGFONTW comes back, with lfUnderline 0.
LOGFONTW WindowFont(HWND w) {
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf;
}

// WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages, hence the conversion.
// The delta travels in the high word as 16 bits: -120 is sent as 0xFF88 and reads back as -120
// when taken as signed.
void Wheel(HWND w, int delta) {
    POINT pt{5, 5};
    ClientToScreen(w, &pt);
    SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(pt.x, pt.y));
}

// Builds three 16x16 boxes for the tree's state icons. A tree view takes state index 0 as "no
// state image", so the first picture is only a filler; index 1 is the white box and index 2 the
// green one. The caller owns the list.
HIMAGELIST MakeStateImages() {
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24, 3, 0);
    HDC screen = GetDC(nullptr);
    for (COLORREF c : {RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 128, 0)}) {
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT r{0, 0, 16, 16};
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        // The bitmap has to be out of the DC before ImageList_Add may use it. The image list keeps
        // its own copy, so the bitmap can be deleted afterwards.
        SelectObject(dc, old);
        DeleteDC(dc);
        ImageList_Add(il, bmp, nullptr);
        DeleteObject(bmp);
    }
    ReleaseDC(nullptr, screen);
    return il;
}

// A form with what the maker's controls are used for: a tool row, a list, a splitter, a tree.
class TShowcase : public TForm {
public:
    // The aligned controls fill the client width from left to right: list 140, splitter 5, tree
    // the remaining 375 of 520. The splitter test counts on this order, with the list directly
    // left of the splitter and the tree taking whatever is left.
    TShowcase() {
        SetCaption(L"Controls");
        SetClientSize(520, 320);
        top.SetAlign(TAlign::alTop);
        top.SetHeight(40);
        bottom.SetAlign(TAlign::alBottom);
        bottom.SetHeight(24);
        bottom.SetBevelOuter(TBevelCut::bvLowered);
        bottom.SetCaption(L"Ready");
        list.SetAlign(TAlign::alLeft);
        list.SetWidth(140);
        list.SetItems({L"Alpha", L"Beta", L"Gamma", L"Delta", L"Epsilon"});
        split.SetAlign(TAlign::alLeft);
        split.SetWidth(5);
        split.SetBeveled(true);
        tree.SetAlign(TAlign::alClient);
        tree.SetHideSelection(false);
        btn.SetCaption(L"Compare");
        btn.SetBounds(8, 8, 90, 25);
        toggle.SetCaption(L"Toggle");
        toggle.SetBounds(104, 8, 90, 25);
        // The only push-like button at the start; btn stays a plain one, so a test can compare the
        // two.
        toggle.SetPushLike(true);
        hover.SetCaption(L"Hover");
        hover.SetBounds(200, 8, 90, 25);
        TFont f;
        f.SetStyle(fsUnderline);
        f.SetColor(clBlue);
        // The underline is what the hover test looks for in the window's font, so the button's own
        // font must not be underlined.
        hover.SetNewFont(f);
        hover.SetUseNewStyle(true);
        label.SetCaption(L"Left folder:");
        label.SetLeft(300);
        label.SetTop(14);
        close.SetBounds(490, 10, 20, 20);
        close.SetStyleExtension(TStyleExt::bsClose);
        // An enabled close button that is neither focused, hot nor pushed gets the disabled theme
        // state. The paint test expects CBS_NORMAL, so it needs this.
        close.SetFocused(true);
    }
    // Call it at most once per form: states holds a single image list, and the destructor destroys
    // only that one. The children are added before Expand, since a node without children has
    // nothing to expand.
    void FillTree() {
        states = MakeStateImages();
        tree.SetStateImages(states);
        root = tree.AddNode(nullptr, L"C:\\");
        child = tree.AddNode(root, L"Windows");
        other = tree.AddNode(root, L"Users");
        tree.SetStateIndex(root, 2);
        tree.SetStateIndex(child, 2);
        tree.SetStateIndex(other, 1);
        tree.Expand(root);
    }
    // The body runs while the tree member still exists, so the nodes go first and the image list
    // they draw from after them. A tree view does not destroy its state image list, so that is
    // done here; states is null when FillTree was not called.
    ~TShowcase() override {
        tree.ClearNodes();
        if (states) ImageList_Destroy(states);
    }
    // Members are constructed in this order and destroyed in reverse: top must come before the
    // controls that are given &top, and it outlives them.
    TPanel top{this}, bottom{this};
    TBKMListBox list{this};
    TBKMSplitter split{this};
    TBKMCheckTree tree{this};
    TBKMBtnEx btn{&top}, toggle{&top}, hover{&top};
    TBKMLabel label{&top};
    TBKMSpeedBtn close{&top};
    HIMAGELIST states = nullptr;
    TTreeNode root = nullptr, child = nullptr, other = nullptr;
};

}  // namespace

TEST(BKMBtnEx, APushLikeButtonTogglesOnEachClickAndStaysPushLike) {
    TShowcase f;
    int clicks = 0;
    f.toggle.OnClick = [&] { ++clicks; };
    f.Show();
    HWND w = f.toggle.Handle();
    // BS_CHECKBOX is the type that does not flip by itself on a click, unlike BS_AUTOCHECKBOX. The
    // control has to change the state, which is why both Checked() and BM_GETCHECK are tested
    // after each click.
    EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE) & (BS_PUSHLIKE | BS_TYPEMASK), BS_PUSHLIKE | BS_CHECKBOX);
    EXPECT_EQ(GetClassLongPtrW(w, GCL_STYLE) & (CS_HREDRAW | CS_VREDRAW), 0u);
    SendMessageW(w, BM_CLICK, 0, 0);
    EXPECT_TRUE(f.toggle.Checked());
    EXPECT_EQ(SendMessageW(w, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(w, BM_CLICK, 0, 0);
    EXPECT_FALSE(f.toggle.Checked());
    EXPECT_EQ(SendMessageW(w, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(clicks, 2);
    // Being made the default button does not replace the push-like style.
    f.toggle.SetDefault(true);
    // The default button look is a value in the same type field as BS_CHECKBOX, not a separate
    // bit, so setting it carelessly would turn the toggle into an ordinary push button.
    EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE) & BS_TYPEMASK, BS_CHECKBOX);
    // Checked in code: a click for a push-like button, nothing for a plain one.
    f.toggle.SetChecked(true);
    // Two mouse clicks before, plus one from the change in code.
    EXPECT_EQ(clicks, 3);
    int plainClicks = 0;
    f.btn.OnClick = [&] { ++plainClicks; };
    f.btn.SetChecked(true);
    EXPECT_EQ(plainClicks, 0);
    EXPECT_EQ(GetWindowLongPtrW(f.btn.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    // The state survives a re-created window.
    f.toggle.SetPushLike(false);
    f.toggle.SetPushLike(true);
    // The handle is asked for again because the old one died with the old window. The check comes
    // from SetChecked(true) above.
    EXPECT_EQ(SendMessageW(f.toggle.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    f.Hide();
}

TEST(BKMBtnEx, TheHoverFontShowsWhileTheMouseIsOverAndTheOwnFontComesBack) {
    TShowcase f;
    f.Show();
    // Kept as a separate TFont object, to compare with after the hover font has come and gone.
    TFont own = f.hover.Font();
    HWND w = f.hover.Handle();
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(f.hover.Font() == f.hover.NewFont());
    EXPECT_TRUE(WindowFont(w).lfUnderline);
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(f.hover.Font() == own);
    EXPECT_FALSE(WindowFont(w).lfUnderline);
    // Entered, then the window is re-created while the hover font shows: entering again must
    // not take the hover font for the button's own.
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    f.hover.SetPushLike(true);
    // Changing the push-like style has replaced the window, so the old handle must not be used any
    // more. The new window has to start with the hover font, as the mouse has not left.
    w = f.hover.Handle();
    EXPECT_TRUE(WindowFont(w).lfUnderline);
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(f.hover.Font() == own);
    EXPECT_FALSE(WindowFont(w).lfUnderline);
    // Without UseNewStyle nothing changes.
    f.hover.SetUseNewStyle(false);
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    EXPECT_TRUE(f.hover.Font() == own);
    f.Hide();
}

TEST(BKMSpeedBtn, CloseButtonsPickTheirThemePartAndClassicLook) {
    // The rows fix the precedence: disabled beats pushed, and pushed beats hot. Focus matters only
    // when none of these applies: row one is hot without focus and stays CBS_HOT, row three is
    // neither and looks disabled. The small flag changes the part, not the state.
    struct ThemeCase {
        bool small, enabled, pushed, hot, focused;
        int part, state;
    } themed[] = {
        {false, true, false, true, false, WP_CLOSEBUTTON, CBS_HOT},
        {true, true, false, false, true, WP_SMALLCLOSEBUTTON, CBS_NORMAL},
        {false, true, false, false, false, WP_CLOSEBUTTON, CBS_DISABLED},  // inactive look
        {false, true, true, true, true, WP_CLOSEBUTTON, CBS_PUSHED},
        {false, false, true, true, true, WP_CLOSEBUTTON, CBS_DISABLED},
    };
    for (const auto& c : themed) {
        TThemePart t = CloseButtonThemePart(c.small, c.enabled, c.pushed, c.hot, c.focused);
        EXPECT_EQ(t.Part, c.part);
        EXPECT_EQ(t.State, c.state) << c.small << c.enabled << c.pushed << c.hot << c.focused;
    }
    // The caption kind and the state bits are combined in one value: a disabled maximize button
    // gives DFCS_CAPTIONMAX 0x2 with DFCS_INACTIVE 0x100, so 0x102.
    struct ClassicCase {
        TStyleExt style;
        bool enabled, pushed;
        UINT flags;
    } classic[] = {
        {TStyleExt::bsClose, true, false, DFCS_CAPTIONCLOSE},
        {TStyleExt::bsMaximize, false, false, DFCS_CAPTIONMAX | DFCS_INACTIVE},
        {TStyleExt::bsMinimize, true, true, DFCS_CAPTIONMIN | DFCS_PUSHED},
        {TStyleExt::bsRestore, true, false, DFCS_CAPTIONRESTORE},
    };
    for (const auto& c : classic) EXPECT_EQ(CaptionButtonFrameFlags(c.style, c.enabled, c.pushed), c.flags);
}

TEST(BKMSpeedBtn, PaintsBothWaysAndAnImageButtonLosesItsCaption) {
    TShowcase f;
    f.Show();
    const HWND w = f.close.Handle();
    RECT r;
    GetClientRect(w, &r);
    // What each look must show, drawn on the button's own background.
    auto expected = [&](HTHEME theme) {
        auto p = std::make_unique<TMemoryPicture>(r.right, r.bottom);
        // The button is asked to paint its own background into the memory picture, so pixels that
        // the theme part leaves transparent match the real window too.
        SendMessageW(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(p->Dc()), 0);
        if (theme) {
            DrawThemeBackground(theme, p->Dc(), WP_CLOSEBUTTON, CBS_NORMAL, &r, nullptr);
        } else {
            DrawFrameControl(p->Dc(), &r, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        }
        return p;
    };
    auto classic = expected(nullptr);
    struct Case {
        const char* name;
        TThemeMode mode;
        bool windowTheme;  // false: theming is switched off for the button's window
    } cases[] = {
        {"classic", TThemeMode::Classic, true},
        {"themed", TThemeMode::Themed, true},
        {"themed, but no theme opens for the window", TThemeMode::Themed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetThemeMode(c.mode);
        // The setting stays on the window for good, so this case has to be the last in the table.
        if (!c.windowTheme) SetWindowTheme(w, L" ", L" ");
        HTHEME theme = c.mode == TThemeMode::Themed ? OpenThemeData(w, L"WINDOW") : nullptr;
        if (!c.windowTheme) {
            // Makes sure the case is really set up: Themed mode is on, yet no theme opens, and the
            // button must fall back to the classic look.
            ASSERT_EQ(theme, nullptr);
        }
        TWindowPicture shown(w);
        ASSERT_TRUE(shown.Ok());
        // Decided by whether a theme opened, not by the mode. On a system with visual styles off,
        // the "themed" row therefore expects the classic picture as well.
        if (theme) {
            EXPECT_EQ(shown.DifferentPixels(*expected(theme)), 0) << "the theme's close button";
            EXPECT_GT(shown.DifferentPixels(*classic), 0) << "not the classic look";
            CloseThemeData(theme);
        } else {
            EXPECT_EQ(shown.DifferentPixels(*classic), 0) << "the classic caption close button";
            // The classic close glyph is dark on the button face: the middle is not the face colour.
            EXPECT_NE(shown.ClientPixel(9, 9), GetSysColor(COLOR_BTNFACE));
        }
    }

    // The mode is set by a free function and would otherwise carry over into later tests.
    SetThemeMode(TThemeMode::Auto);
    f.close.SetCaption(L"x");
    f.close.SetStyleExtension(TStyleExt::bsImage);
    f.close.Repaint();
    EXPECT_TRUE(f.close.Caption().empty());
    f.Hide();
}

namespace {
// A solid square icon of that size and colour.
HICON SolidIcon(int size, COLORREF color) {
    // COLORREF keeps red in the low byte, while a 32-bit DIB pixel has blue there, so the channels
    // are swapped and full alpha is added: RGB(255, 0, 0), which is 0x000000FF, becomes
    // 0xFFFF0000.
    std::vector<uint32_t> px(static_cast<size_t>(size * size),
                             0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color));
    BITMAPINFO bi{};
    // The negative height makes the bitmap top-down.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    memcpy(bits, px.data(), px.size() * sizeof(uint32_t));
    // Rows of a CreateBitmap mask are padded to 16 bits: size 16 needs 2 bytes a row, 32 in all;
    // size 32 needs 4 bytes a row, 128 in all. Zero bits mean that the colour is drawn.
    std::vector<uint8_t> zeros(static_cast<size_t>((size + 15) / 16 * 2 * size), 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, zeros.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    // CreateIconIndirect copies both bitmaps, so they are deleted here. The icon itself is the
    // caller's to destroy.
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}
}  // namespace

// An image button shows its image at the image's own size, centred: a large image fills the
// larger button.
TEST(BKMSpeedBtn, AnImageButtonDrawsItsImageAtItsOwnSize) {
    TShowcase f;
    f.Show();
    f.close.SetStyleExtension(TStyleExt::bsImage);
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        HICON icon = SolidIcon(size, RGB(255, 0, 0));
        f.close.SetBounds(450, 4, 38, 38);
        f.close.SetGlyph(icon);
        f.close.Repaint();
        TWindowPicture shown(f.close.Handle());
        ASSERT_TRUE(shown.Ok());
        EXPECT_EQ(shown.ClientPixel(19, 19), RGB(255, 0, 0)) << "the middle";
        // 12 pixels from the middle: inside the large image, outside the small one.
        EXPECT_EQ(shown.ClientPixel(19 - 12, 19) == RGB(255, 0, 0), size == 32);
        // The test owns the icon, so it is taken off the button before it is destroyed.
        f.close.SetGlyph(nullptr);
        DestroyIcon(icon);
    }
    f.Hide();
}

TEST(BKMLabel, TellsWhenTheMouseComesAndGoes) {
    TShowcase f;
    std::vector<char> events;
    f.label.OnMouseEnter = [&] { events.push_back('E'); };
    f.label.OnMouseLeave = [&] { events.push_back('L'); };
    f.Show();
    HWND w = f.label.Handle();
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    // The second move is inside the label already and adds no event; the move after the leave
    // counts as a new entry.
    EXPECT_EQ(std::string(events.begin(), events.end()), "ELE");
    f.Hide();
}

TEST(BKMListBox, TheWheelMovesTheSelectionOneItemPerNotch) {
    TShowcase f;
    f.Show();
    HWND w = f.list.Handle();
    // One notch is 120 and a negative delta means down, so -240 from item 1 moves two items to 3.
    // Results stop at the first and last item, 0 and 4. With nothing selected, -1, only a move
    // down selects something.
    struct Case {
        const char* name;
        int start, delta, end;
    } cases[] = {
        {"down from nothing selects the first", -1, -120, 0},
        {"down", 1, -120, 2},
        {"two notches at once", 1, -240, 3},
        {"down on the last stays", 4, -120, 4},
        {"up", 3, 120, 2},
        {"up on the first stays", 0, 120, 0},
        {"up from nothing stays", -1, 120, -1},
    };
    for (const auto& c : cases) {
        f.list.SetItemIndex(c.start);
        // Each row starts from the top, so a changed TopIndex can only come from the wheel.
        SendMessageW(w, LB_SETTOPINDEX, 0, 0);
        Wheel(w, c.delta);
        EXPECT_EQ(f.list.ItemIndex(), c.end) << c.name;
        EXPECT_EQ(f.list.TopIndex(), 0) << c.name << ": the wheel counts as handled, the list does not scroll";
    }
    // An owner's handler that takes the wheel keeps the selection where it is.
    f.list.OnMouseWheelDown = [](TShiftState, POINT, bool& handled) { handled = true; };
    f.list.SetItemIndex(1);
    Wheel(w, -120);
    EXPECT_EQ(f.list.ItemIndex(), 1);
    // An empty list takes the wheel too.
    f.list.OnMouseWheelDown = nullptr;
    // The owner's handler has been removed first; otherwise it would take the wheel and the list's
    // own handling of the empty case would not be reached.
    f.list.Clear();
    Wheel(w, -120);
    EXPECT_EQ(f.list.ItemIndex(), -1);
    f.Hide();
}

TEST(BKMListBox, ReportsFocusChangesWithTheOtherWindowAndItsPainting) {
    TShowcase f;
    HWND gotFocusFrom = nullptr, lostFocusTo = nullptr;
    int paints = 0;
    f.list.OnSetFocus = [&](HWND other) { gotFocusFrom = other; };
    f.list.OnKillFocus = [&](HWND other) { lostFocusTo = other; };
    f.list.OnPaint = [&](TBKMPaintMessage& m) {
        EXPECT_EQ(m.Msg, static_cast<UINT>(WM_PAINT));
        ++paints;
    };
    f.Show();
    // Gives the focus a known starting place, so that the list can name the tree as the window it
    // came from.
    f.tree.SetFocus();
    f.list.SetFocus();
    EXPECT_EQ(gotFocusFrom, f.tree.Handle());
    f.tree.SetFocus();
    EXPECT_EQ(lostFocusTo, f.tree.Handle());
    InvalidateRect(f.list.Handle(), nullptr, TRUE);
    // UpdateWindow sends WM_PAINT at once instead of leaving it for a message loop. The count is
    // only a lower bound because showing the form may have painted the list already.
    UpdateWindow(f.list.Handle());
    EXPECT_GE(paints, 1);
    f.Hide();
}

TEST(BKMCheckTree, StateIconClicksGoToTheOwnerOnly) {
    TShowcase f;
    f.Show();
    f.FillTree();
    f.tree.SetSelected(f.root);
    HWND w = f.tree.Handle();
    RECT text = f.tree.NodeRect(f.child, true);
    // The state icon stands directly left of the text and is 16 wide, so 8 pixels left of the text
    // is its middle. The hit test below confirms it before any click is sent.
    POINT icon{text.left - 8, (text.top + text.bottom) / 2};
    ASSERT_TRUE(f.tree.HitTest(icon.x, icon.y, nullptr) & TVHT_ONITEMSTATEICON);
    std::vector<std::pair<bool, POINT>> calls;
    f.tree.OnCheckClick = [&](bool left, uint16_t x, uint16_t y) { calls.push_back({left, POINT{x, y}}); };
    LPARAM at = MAKELPARAM(icon.x, icon.y);
    // With the focus elsewhere and the root selected, a click that reached the tree's own handling
    // would show up as a changed focus or selection.
    f.list.SetFocus();
    for (UINT msg : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK}) SendMessageW(w, msg, 0, at);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].first);
    EXPECT_FALSE(calls[1].first);
    EXPECT_TRUE(calls[2].first);
    EXPECT_FALSE(calls[3].first);
    EXPECT_EQ(calls[0].second.x, icon.x);
    EXPECT_EQ(calls[0].second.y, icon.y);
    EXPECT_EQ(f.tree.Selected(), f.root) << "the tree did not handle the click";
    EXPECT_EQ(GetFocus(), f.list.Handle()) << "the tree did not take the focus";
    EXPECT_TRUE(f.tree.IsExpanded(f.root));
    // A click on the label is the tree's own.
    RECT label = f.tree.NodeRect(f.other, true);
    LPARAM onLabel = MAKELPARAM(label.left + 3, (label.top + label.bottom) / 2);
    // A tree view's button-down handling waits in its own loop for a release or a drag, and
    // SendMessageW does not return until that ends. The release must therefore be in the queue
    // beforehand; if it were sent, it would be handled before the press. The icon clicks above
    // need none, as they do not reach the tree.
    PostMessageW(w, WM_LBUTTONUP, 0, onLabel);  // ends the tree's drag detection
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, onLabel);
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(f.tree.Selected(), f.other);
    // Without a handler a state icon click is a plain tree click: the tree handles it.
    f.tree.OnCheckClick = nullptr;
    f.list.SetFocus();
    PostMessageW(w, WM_LBUTTONUP, 0, at);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(GetFocus(), w);
    f.Hide();
}

TEST(BKMSplitter, DraggingResizesTheControlBesideItWithinTheLimits) {
    TShowcase f;
    std::vector<char> mouse;
    int moved = 0;
    f.split.OnMouseDown = [&](TMouseButton, TShiftState, int, int) { mouse.push_back('D'); };
    f.split.OnMouseMove = [&](TShiftState, int, int) { mouse.push_back('M'); };
    f.split.OnMouseUp = [&](TMouseButton, TShiftState, int, int) { mouse.push_back('U'); };
    f.split.OnMoved = [&] { ++moved; };
    f.Show();
    const int clientWidth = f.ClientWidth();
    ASSERT_EQ(f.split.ResizeControl(), &f.list);
    // Each drag starts at width 140: 140 + 50 = 190 and 140 - 60 = 80, while 140 - 500 is held at
    // 30. The last row stops where the tree still has 30, after the splitter's 5.
    struct Case {
        const char* name;
        int dx, width;
    } cases[] = {
        {"wider", 50, 190},
        {"narrower", -60, 80},
        {"not below the minimum", -500, 30},
        {"leaves the minimum to the rest", 2000, clientWidth - 5 - 30},
    };
    for (const auto& c : cases) {
        f.list.SetWidth(140);
        HWND w = f.split.Handle();
        POINT down{2, 20};
        // The starting point is kept in screen coordinates because these stay put while the
        // splitter moves. If it has followed the first 25 pixels of the 50-pixel drag, the second
        // position is 27 in its own coordinates, not 52.
        ClientToScreen(w, &down);
        SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 20));
        // Mouse positions are relative to where the splitter is at that moment.
        for (int step : {c.dx / 2, c.dx}) {
            POINT p{down.x + step, down.y};
            ScreenToClient(w, &p);
            SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        }
        SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(2, 20));
        EXPECT_EQ(f.list.Width(), c.width) << c.name;
        EXPECT_EQ(f.split.Left(), c.width) << c.name;
        EXPECT_EQ(f.tree.Left(), c.width + 5) << c.name;
        // List, splitter and tree must still add up to the client width, for example 190 + 5 + 325
        // = 520.
        EXPECT_EQ(f.tree.Width(), clientWidth - c.width - 5) << c.name;
    }
    // Once per drag, not once per mouse move: four drags with two moves each.
    EXPECT_EQ(moved, 4);
    EXPECT_EQ(std::string(mouse.begin(), mouse.begin() + 4), "DMMU");
    f.Hide();
}

// Puts the controls into their telling states, such as a pressed toggle, a hover font and selected
// entries, for a picture to look at. The test itself checks only that the capture succeeds, not
// what it shows.
TEST(Showcase, APictureOfTheForm) {
    TShowcase f;
    f.Show();
    f.FillTree();
    f.toggle.SetChecked(true);
    f.list.SetItemIndex(2);
    SendMessageW(f.hover.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    f.tree.SetSelected(f.child);
    const std::wstring keep = PictureFolder();
    // The folder is joined without a separator, so it has to end with one. Without a folder the
    // picture goes to a fixed path and is deleted again below.
    std::wstring path = !keep.empty() ? keep + L"controls_form.bmp" : L"C:\\zant_controls_form.bmp";
    EXPECT_TRUE(CaptureWindowToBmp(f.Handle(), path));
    if (keep.empty()) DeleteFileW(path.c_str());
    f.Hide();
}
