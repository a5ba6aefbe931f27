#include "ui/ZUI_Actions.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_ImgList.h"
#include "ui/ZUI_ToolBars.h"

#include "tests/common/WindowTests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

class TBarsForm : public TForm {
public:
    TBarsForm() {
        SetBounds(0, 0, 600, 200);
        for (TToolBar* t : {&OneByOne, &AtOnce}) {
            t->SetAlign(TAlign::alTop);
            t->SetShowCaptions(true);
        }
        Images.Create(16, 16);
    }
    TToolBar OneByOne{this};
    TToolBar AtOnce{this};
    TImageList Images;
};

struct TButtonCase {
    const wchar_t* Caption;  // of the action, or of the button when it has none
    TToolButtonKind Kind;
    bool HasAction;
    bool Enabled;
    bool Checked;
};

// A bar built at once shows what the same buttons added one by one show, and its buttons follow
// their own actions afterwards.
TEST(ToolBar, ButtonsSetAtOnceMatchButtonsAddedOneByOneAndFollowTheirActions) {
    const TButtonCase cases[] = {
        {L"Compare", TToolButtonKind::tbkButton, true, true, false},
        {L"Content", TToolButtonKind::tbkCheck, true, true, true},
        {L"", TToolButtonKind::tbkSeparator, false, true, false},
        {L"Refresh", TToolButtonKind::tbkButton, true, false, false},
        {L"Open with", TToolButtonKind::tbkDropDown, true, true, false},
        {L"Own click", TToolButtonKind::tbkButton, false, true, false},
        {L"Basket", TToolButtonKind::tbkCheck, true, false, false},
    };
    TActionList actions;
    std::vector<TToolButton> buttons;
    std::vector<TAction*> of;
    for (const TButtonCase& c : cases) {
        TToolButton b;
        b.Kind = c.Kind;
        TAction* a = nullptr;
        if (c.HasAction) {
            a = &actions.Add(c.Caption);
            a->SetCaption(c.Caption);
            a->SetEnabled(c.Enabled);
            a->SetChecked(c.Checked);
            a->SetImageIndex(static_cast<int>(of.size()));
            b.Action = a;
        } else if (c.Kind != TToolButtonKind::tbkSeparator) {
            b.Caption = c.Caption;
            b.OnClick = [] {};
        }
        of.push_back(a);
        buttons.push_back(b);
    }

    TBarsForm form;
    form.Handle();
    form.OneByOne.SetImages(form.Images.Handle());
    form.AtOnce.SetImages(form.Images.Handle());
    // A set that the second replaces.
    form.AtOnce.SetButtons({buttons[3], buttons[0]});

    for (const TToolButton& b : buttons) form.OneByOne.AddButton(b);
    form.AtOnce.SetButtons(buttons);

    auto expectSame = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(form.AtOnce.ButtonCount(), form.OneByOne.ButtonCount());
        ASSERT_EQ(static_cast<int>(SendMessageW(form.AtOnce.Handle(), TB_BUTTONCOUNT, 0, 0)), form.OneByOne.ButtonCount());
        for (int i = 0; i < form.OneByOne.ButtonCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(form.AtOnce.ButtonText(i), form.OneByOne.ButtonText(i));
            EXPECT_EQ(form.AtOnce.ButtonEnabled(i), form.OneByOne.ButtonEnabled(i));
            EXPECT_EQ(form.AtOnce.ButtonChecked(i), form.OneByOne.ButtonChecked(i));
            RECT a = form.AtOnce.ButtonRect(i), b = form.OneByOne.ButtonRect(i);
            EXPECT_EQ(a.right - a.left, b.right - b.left);
            EXPECT_EQ(a.left, b.left);
            TBBUTTON na{}, nb{};
            SendMessageW(form.AtOnce.Handle(), TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&na));
            SendMessageW(form.OneByOne.Handle(), TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&nb));
            EXPECT_EQ(na.fsStyle, nb.fsStyle);
            EXPECT_EQ(na.iBitmap, nb.iBitmap);
        }
    };
    expectSame("built");
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (!cases[i].HasAction) continue;
        EXPECT_EQ(form.AtOnce.ButtonText(static_cast<int>(i)), cases[i].Caption) << i;
        EXPECT_EQ(form.AtOnce.ButtonEnabled(static_cast<int>(i)), cases[i].Enabled) << i;
        EXPECT_EQ(form.AtOnce.ButtonChecked(static_cast<int>(i)), cases[i].Checked) << i;
    }

    // Each button follows its own action, not a neighbour's.
    for (TAction* a : of) {
        if (!a) continue;
        a->SetEnabled(!a->Enabled());
        a->SetChecked(!a->Checked());
        a->SetCaption(a->Caption() + L"!");
    }
    expectSame("changed");
    for (size_t i = 0; i < of.size(); ++i) {
        if (!of[i]) continue;
        EXPECT_EQ(form.AtOnce.ButtonText(static_cast<int>(i)), std::wstring(cases[i].Caption) + L"!") << i;
        EXPECT_EQ(form.AtOnce.ButtonEnabled(static_cast<int>(i)), !cases[i].Enabled) << i;
    }
}

// Building a bar again with the buttons it shows leaves its buttons as they are, yet shows what
// their actions say now: a check button that a click toggled while its action said no shows the
// action's state again. A change a button does not show (a hint) or a state alone keeps its size;
// a new caption reaches it.
TEST(ToolBar, ABarSetAgainWithTheSameButtonsShowsTheirActionsAsTheyAreNow) {
    TActionList actions;
    TAction& check = actions.Add(L"Content");
    check.SetCaption(L"Content");
    TAction& plain = actions.Add(L"Compare");
    plain.SetCaption(L"Compare");
    std::vector<TToolButton> buttons(3);
    buttons[0].Action = &check;
    buttons[0].Kind = TToolButtonKind::tbkCheck;
    buttons[1].Kind = TToolButtonKind::tbkSeparator;
    buttons[2].Action = &plain;

    TBarsForm form;
    form.Handle();
    TToolBar& bar = form.AtOnce;
    bar.SetButtons(buttons);
    const RECT before = bar.ButtonRect(2);

    // What a click on the check button does natively, before its action decides.
    SendMessageW(bar.Handle(), TB_SETSTATE, static_cast<WPARAM>(100), MAKELPARAM(TBSTATE_ENABLED | TBSTATE_CHECKED, 0));
    ASSERT_TRUE(bar.ButtonChecked(0));
    bar.SetButtons(buttons);
    EXPECT_FALSE(bar.ButtonChecked(0)) << "the action is not checked";
    EXPECT_EQ(static_cast<int>(SendMessageW(bar.Handle(), TB_BUTTONCOUNT, 0, 0)), 3);

    plain.SetHint(L"Compares the two folders");
    EXPECT_EQ(bar.ButtonText(2), L"Compare");
    plain.SetEnabled(false);
    EXPECT_FALSE(bar.ButtonEnabled(2));
    EXPECT_EQ(bar.ButtonRect(2).right - bar.ButtonRect(2).left, before.right - before.left);
    check.SetChecked(true);
    EXPECT_TRUE(bar.ButtonChecked(0));

    plain.SetCaption(L"Compare both folders");
    EXPECT_EQ(bar.ButtonText(2), L"Compare both folders");
    EXPECT_GT(bar.ButtonRect(2).right - bar.ButtonRect(2).left, before.right - before.left);
    // The same buttons again after that change: the bar still shows the new caption.
    bar.SetButtons(buttons);
    EXPECT_EQ(bar.ButtonText(2), L"Compare both folders");
    EXPECT_FALSE(bar.ButtonEnabled(2));
    EXPECT_TRUE(bar.ButtonChecked(0));
}

}  // namespace

// A text set on a shown bar is painted with the window's next paint: the bar stays shown, holds the
// text and has the part to paint; on a hidden bar the text waits for the bar to be shown.
TEST(StatusBar, TextsSetWhileShownArePaintedLaterAndTheBarStaysShown) {
    TForm f;
    f.SetBounds(0, 0, 500, 200);
    TStatusBar bar(&f);
    bar.SetAlign(TAlign::alBottom);
    bar.SetPanels({200, -1});
    bar.SetPanelText(0, L"before");
    f.Show();
    UpdateWindow(f.Handle());
    ASSERT_FALSE(GetUpdateRect(bar.Handle(), nullptr, FALSE));
    // Two parts one after the other, as a tree taking the focus sets them: both are still to be
    // painted (the second must not drop the first).
    bar.SetPanelText(0, L"left part");
    bar.SetPanelText(1, L"right part");
    wchar_t text[32] = {};
    SendMessageW(bar.Handle(), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"right part");
    EXPECT_TRUE(IsWindowVisible(bar.Handle()));
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(bar.Handle(), &dirty, FALSE));
    for (WPARAM i : {0, 1}) {
        RECT part{}, both{};
        SendMessageW(bar.Handle(), SB_GETRECT, i, reinterpret_cast<LPARAM>(&part));
        EXPECT_TRUE(IntersectRect(&both, &dirty, &part) && EqualRect(&both, &part)) << "part " << i << " is to be painted";
    }
    UpdateWindow(bar.Handle());
    EXPECT_FALSE(GetUpdateRect(bar.Handle(), nullptr, FALSE));
    bar.SetSimplePanel(true);
    UpdateWindow(bar.Handle());
    bar.SetSimpleText(L"simple");
    EXPECT_TRUE(GetUpdateRect(bar.Handle(), nullptr, FALSE)) << "the simple text is painted later too";
    EXPECT_TRUE(IsWindowVisible(bar.Handle()));
    f.Hide();
    bar.SetPanelText(0, L"hidden");
    EXPECT_EQ(bar.PanelText(0), L"hidden");
}
