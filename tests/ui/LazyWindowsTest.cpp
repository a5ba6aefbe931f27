// When controls get their windows: hidden ones only once shown (or asked for), children made
// during an align batch with its layout, and a late window in its place of the tab order.
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include "tests/common/WindowTests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// The windows that Tab reaches from the first one, in order, until it comes round again.
std::vector<HWND> TabCycle(TForm& form, HWND first) {
    std::vector<HWND> cycle{first};
    for (HWND w = GetNextDlgTabItem(form.Handle(), first, FALSE); w && w != first && cycle.size() < 10;
         w = GetNextDlgTabItem(form.Handle(), w, FALSE))
        cycle.push_back(w);
    return cycle;
}

TEST(LazyWindows, HiddenControlGetsItsWindowWhenShownInItsTabPlace) {
    TForm form;
    form.SetClientSize(300, 200);
    TEdit a(&form), b(&form), c(&form);
    TPanel hiddenPanel(&form);
    TButton inside(&hiddenPanel);
    a.SetBounds(10, 10, 80, 22);
    b.SetBounds(10, 40, 80, 22);
    c.SetBounds(10, 70, 80, 22);
    hiddenPanel.SetBounds(120, 10, 150, 100);
    for (TEdit* e : {&a, &b, &c}) e->SetTabStop(true);
    inside.SetTabStop(true);
    b.Hide();
    hiddenPanel.Hide();
    form.Show();

    EXPECT_TRUE(a.HandleAllocated());
    EXPECT_TRUE(c.HandleAllocated());
    EXPECT_FALSE(b.HandleAllocated());
    EXPECT_FALSE(hiddenPanel.HandleAllocated());
    EXPECT_FALSE(inside.HandleAllocated());

    // Made last, b still stands between a and c for Tab; the panel's button comes after c.
    b.Show();
    hiddenPanel.Show();
    ASSERT_TRUE(b.HandleAllocated());
    ASSERT_TRUE(inside.HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(b.Handle()));
    EXPECT_TRUE(IsWindowVisible(inside.Handle()));
    EXPECT_EQ(GetParent(inside.Handle()), hiddenPanel.Handle());
    const std::vector<HWND> expected{a.Handle(), b.Handle(), c.Handle(), inside.Handle()};
    EXPECT_EQ(TabCycle(form, a.Handle()), expected);
    form.Hide();
}

TEST(LazyWindows, AskedForHandleOfHiddenControlIsMadeHiddenInItsPlace) {
    TForm form;
    form.SetClientSize(300, 200);
    TEdit a(&form), b(&form), c(&form);
    for (TEdit* e : {&a, &b, &c}) e->SetTabStop(true);
    b.SetCaption(L"kept");
    b.Hide();
    form.Handle();
    ASSERT_FALSE(b.HandleAllocated());

    HWND w = b.Handle();
    ASSERT_TRUE(w);
    EXPECT_FALSE(IsWindowVisible(w));
    wchar_t text[16] = {};
    GetWindowTextW(w, text, 16);
    EXPECT_STREQ(text, L"kept");
    EXPECT_EQ(GetWindow(a.Handle(), GW_HWNDNEXT), w);
    EXPECT_EQ(GetWindow(w, GW_HWNDNEXT), c.Handle());
}

// A child made while a batch is open waits for the batch's layout, so its window is made once,
// with the settings given in between and at its aligned bounds.
TEST(LazyWindows, ChildMadeInBatchGetsItsWindowWithTheLayout) {
    TForm form;
    form.SetClientSize(400, 300);
    TPanel body(&form);
    body.SetAlign(TAlign::alClient);
    body.SetBevelOuter(TBevelCut::bvNone);
    form.Handle();

    TControl::BeginAlignBatch();
    TButton& made = body.Make<TButton>();
    made.SetCaption(L"Made");
    made.SetAlign(TAlign::alTop);
    made.SetHeight(30);
    EXPECT_FALSE(made.HandleAllocated());
    TControl::EndAlignBatch();

    ASSERT_TRUE(made.HandleAllocated());
    EXPECT_EQ(GetParent(made.Handle()), body.Handle());
    RECT r{};
    GetWindowRect(made.Handle(), &r);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 30);
    wchar_t text[16] = {};
    GetWindowTextW(made.Handle(), text, 16);
    EXPECT_STREQ(text, L"Made");

    // Outside a batch a made child gets its window at once.
    TButton& now = body.Make<TButton>();
    EXPECT_TRUE(now.HandleAllocated());
}

// A layout asks a hidden combo box its height: the answer comes without making the window (and
// its hidden parents with it), and is the height the window takes once it is made.
TEST(LazyWindows, ComboBoxHeightIsKnownBeforeItsWindowAndMatchesIt) {
    struct TCase {
        const wchar_t* Face;
        int Height;
    };
    const TCase fonts[] = {{nullptr, 0}, {L"Tahoma", -11}, {L"Tahoma", -16}, {L"Arial", -20}, {L"Courier New", -13},
                           {L"Tahoma", -27}};
    for (const TCase& f : fonts) {
        for (TComboBoxStyle style : {TComboBoxStyle::csDropDownList, TComboBoxStyle::csDropDown}) {
            for (bool ownerDraw : {false, true}) {
                SCOPED_TRACE(std::wstring(f.Face ? f.Face : L"message font") + L" " + std::to_wstring(f.Height) +
                             (style == TComboBoxStyle::csDropDown ? L" typed" : L" list") +
                             (ownerDraw ? L" owner-drawn" : L""));
                TForm form;
                form.SetClientSize(300, 100);
                TPanel hidden(&form);
                hidden.Hide();
                TComboBox combo(&hidden, style);
                combo.SetOwnerDraw(ownerDraw);
                if (f.Face) {
                    combo.Font().SetName(f.Face);
                    combo.Font().SetHeight(f.Height);
                }
                form.Handle();
                const int known = combo.BoxHeight();
                EXPECT_FALSE(combo.HandleAllocated());
                EXPECT_FALSE(hidden.HandleAllocated());
                ASSERT_TRUE(combo.Handle());
                RECT r{};
                GetWindowRect(combo.Handle(), &r);
                EXPECT_EQ(known, r.bottom - r.top);
                EXPECT_EQ(combo.BoxHeight(), r.bottom - r.top);
            }
        }
    }
}

}  // namespace

// Labels and speed buttons asked to stand without windows on a self-painted panel are painted by
// the panel and get its mouse; on a native parent, or when not asked, they are windows.
TEST(LazyWindows, GraphicControlsOnAPaintedParentAreDrawnAndFedByIt) {
    TForm form;
    form.SetClientSize(300, 200);
    TPanel panel(&form);
    panel.SetBounds(0, 0, 300, 120);
    panel.SetBevelOuter(TBevelCut::bvNone);
    panel.SetColor(clWhite);
    TLabel label(&panel);
    label.SetCaption(L"WWWW");
    label.Font().SetColor(clRed);
    label.SetBounds(10, 10, label.Width(), label.Height());
    TSpeedButton button(&panel);
    button.SetBounds(100, 10, 40, 30);
    TLabel windowed(&panel);
    windowed.SetTop(60);
    TGroupBox group(&form);
    group.SetBounds(0, 130, 300, 60);
    TLabel onNative(&group);
    onNative.SetBounds(10, 20, 50, 15);
    for (TControl* c : std::initializer_list<TControl*>{&label, &button, &onNative}) c->SetWindowless(true);
    int panelClicks = 0, buttonClicks = 0;
    panel.OnClick = [&] { ++panelClicks; };
    button.OnClick = [&] { ++buttonClicks; };
    form.Show();

    EXPECT_TRUE(label.ParentDrawn());
    EXPECT_FALSE(label.HandleAllocated());
    EXPECT_EQ(label.Handle(), panel.Handle());
    EXPECT_TRUE(button.ParentDrawn());
    EXPECT_TRUE(windowed.HandleAllocated());
    EXPECT_EQ(GetParent(windowed.Handle()), panel.Handle());
    EXPECT_TRUE(onNative.HandleAllocated()) << "a native parent does not paint its children";

    // Painted by the panel: the label's red text within its bounds.
    auto redIn = [&](const TWindowPicture& p, RECT r) {
        int red = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = p.ClientPixel(x, y);
                red += GetRValue(c) > 200 && GetGValue(c) < 120 && GetBValue(c) < 120;
            }
        return red;
    };
    EXPECT_GT(redIn(TWindowPicture(panel.Handle()), label.BoundsRect()), 0);
    label.Hide();
    ProcessMessages();
    EXPECT_EQ(redIn(TWindowPicture(panel.Handle()), RECT{10, 10, 60, 30}), 0) << "hidden";
    label.Show();

    // The mouse: over the button it is the button's, elsewhere the panel's.
    auto click = [&](int x, int y) {
        SendMessageW(panel.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        SendMessageW(panel.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(panel.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    click(110, 20);
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(panelClicks, 0);
    EXPECT_TRUE(button.MouseInControl());
    click(200, 100);
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(panelClicks, 1);
    EXPECT_FALSE(button.MouseInControl()) << "left when the mouse moved off it";
    // A press that ends off the button is no click; the capture ends with it.
    SendMessageW(panel.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 20));
    EXPECT_EQ(GetCapture(), panel.Handle());
    SendMessageW(panel.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(250, 100));
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_NE(GetCapture(), panel.Handle());

    // With the panel's window made again, they stand on the new one.
    panel.RecreateWnd();
    EXPECT_TRUE(label.ParentDrawn());
    EXPECT_EQ(label.Handle(), panel.Handle());
    EXPECT_GT(redIn(TWindowPicture(panel.Handle()), label.BoundsRect()), 0);

    // A button that goes while pressed gives the panel's capture back.
    auto* pressed = new TSpeedButton(&panel);
    pressed->SetWindowless(true);
    pressed->SetBounds(200, 10, 30, 30);
    ASSERT_EQ(pressed->Handle(), panel.Handle());
    SendMessageW(panel.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(210, 20));
    EXPECT_EQ(GetCapture(), panel.Handle());
    delete pressed;
    EXPECT_NE(GetCapture(), panel.Handle());
    SendMessageW(panel.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(210, 20));

    // A label whose panel goes first no longer stands on it.
    auto* holder = new TPanel(&form);
    holder->SetBounds(0, 0, 100, 40);
    TLabel orphan(holder);
    orphan.SetWindowless(true);
    ASSERT_EQ(orphan.Handle(), holder->Handle());
    delete holder;
    EXPECT_FALSE(orphan.ParentDrawn());
    orphan.Invalidate();
    orphan.Update();
    form.Hide();
}
