/*
 * Tests the general message box: which buttons its flags bring up, what each way of closing
 * answers, and how it sizes itself, picks its icon and sound and takes its texts. Setup prepares
 * the form, and a modal showing then runs a callback that checks or measures the open window and
 * closes it. The tests put a recorder in place of the system sounds, which also keeps the run
 * silent. Most reuse one form over several Setup calls, and the icon test relies on the order of
 * its cases.
 */
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The hook holds a pointer to this object, so it must not be copied while in use. It is declared
// before the form in each test and therefore outlives it.
struct TSounds {
    std::vector<std::wstring> played;  // "" for the beep
    TSounds() {
        DialogEnv.PlaySystemSound = [this](const wchar_t* alias) {
            played.push_back(alias ? alias : L"");
            // A named sound is reported as played and the plain beep, which comes as a null alias,
            // as not.
            return alias != nullptr;
        };
    }
    // The hook is global; left in place, it would call into a destroyed object in the next test.
    ~TSounds() { DialogEnv.PlaySystemSound = nullptr; }
};

}  // namespace

// Ok takes the first button even when Yes is asked for too. Esc answers mrCancel as soon as there
// is a second button, also when that one reads "No"; with Ok alone it answers mrOk. Help changes
// neither.
TEST(ConfirmSimple, FlagsChooseTheButtonsTheirCaptionsAndWhatEscAnswers) {
    TSounds sounds;
    Tform_ConfirmSimple f;
    struct Case {
        uint32_t flags;
        const wchar_t *first, *second;  // null: hidden
        bool help;
        int esc;
    } cases[] = {
        {cfOk, L"&Ok", nullptr, false, mrOk},
        {cfOk | cfCancel, L"&Ok", L"&Cancel", false, mrCancel},
        {cfYes | cfNo, L"&Yes", L"&No", false, mrCancel},
        {cfYes | cfNo | cfHelp, L"&Yes", L"&No", true, mrCancel},
        {cfOk | cfHelp, L"&Ok", nullptr, true, mrOk},
        {cfOk | cfCancel | cfHelp, L"&Ok", L"&Cancel", true, mrCancel},
        {cfOk | cfYes | cfNo, L"&Ok", L"&No", false, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        f.Setup(c.flags, ciQuestion, L"Question", L"Do it?", 430);
        // Set at the end of the callback, to prove that the checks inside really ran.
        bool checked = false;
        int r = ShowModalAnd(f, [&] {
            EXPECT_TRUE(f.btnOk.Visible());
            EXPECT_EQ(f.btnOk.Caption(), c.first);
            EXPECT_EQ(f.btnCancel.Visible(), c.second != nullptr);
            if (c.second) {
                EXPECT_EQ(f.btnCancel.Caption(), c.second);
            }
            EXPECT_EQ(f.btnHelp.Visible(), c.help);
            EXPECT_FALSE(f.chkNeverAskMe.Visible());
            // Left to right, 5 pixels apart, the panel centred in the window.
            int x = 0;
            for (TBKMBtnEx* b : {&f.btnOk, &f.btnCancel, &f.btnHelp}) {
                if (!b->Visible()) continue;
                EXPECT_EQ(b->Left(), x);
                x = b->Left() + b->Width() + 5;
            }
            // The running position has one gap too many after the last button. Three buttons of 75
            // start at 0, 80 and 160 and leave it at 240, so the panel is 235 wide.
            EXPECT_EQ(f.pnlButtons.Width(), x - 5);
            // Twice the left edge plus the width equals the client width when centred. An odd
            // remainder costs one pixel: 300 - 235 = 65 gives a left edge of 32, and 64 + 235 =
            // 299.
            EXPECT_LE(std::abs(2 * f.pnlButtons.Left() + f.pnlButtons.Width() - f.ClientWidth()), 1);
            EXPECT_EQ(static_cast<int>(GetWindowContextHelpId(f.Handle())), 430);
            checked = true;
            PressKey(f.btnOk.Handle(), VK_ESCAPE);
        });
        EXPECT_TRUE(checked);
        EXPECT_EQ(r, c.esc);
    }
}

// One number carries both the answer and the tick: mrOk and mrCancel without it, mrYes and mrNo
// with it. The captions play no part, so a plain Yes gives mrOk and a ticked Ok gives mrYes. The
// close box counts as the second button.
TEST(ConfirmSimple, ATickedNeverAskBoxTurnsOkIntoYesAndCancelIntoNo) {
    TSounds sounds;
    Tform_ConfirmSimple f;
    struct Case {
        const char* name;
        uint32_t flags;
        bool tick;
        int action;  // 0 first button, 1 second, 2 close box
        int result;
    } cases[] = {
        {"Yes", cfYes | cfNo, false, 0, mrOk},
        {"No", cfYes | cfNo, false, 1, mrCancel},
        {"close box", cfYes | cfNo, false, 2, mrCancel},
        {"Yes, box shown not ticked", cfYes | cfNo | cfNeverAsk, false, 0, mrOk},
        {"Yes, ticked", cfYes | cfNo | cfNeverAsk, true, 0, mrYes},
        {"No, ticked", cfYes | cfNo | cfNeverAsk, true, 1, mrNo},
        {"close box, ticked", cfYes | cfNo | cfNeverAsk, true, 2, mrNo},
        {"Ok, ticked", cfOk | cfCancel | cfNeverAsk, true, 0, mrYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.Setup(c.flags, ciQuestion, L"Folder patterns", L"Use them?", 40);
        int r = ShowModalAnd(f, [&] {
            EXPECT_EQ(f.chkNeverAskMe.Visible(), (c.flags & cfNeverAsk) != 0);
            EXPECT_EQ(f.chkNeverAskMe.Caption(), L"Never ask me again");
            EXPECT_FALSE(f.chkNeverAskMe.Checked()) << "every showing starts unticked";
            if (c.tick) f.chkNeverAskMe.SetChecked(true);
            // The close message is posted, not sent, so it is handled after the callback has
            // returned to the message loop.
            if (c.action == 2) PostMessageW(f.Handle(), WM_CLOSE, 0, 0);
            else ClickButton(c.action == 0 ? f.btnOk : f.btnCancel);
        });
        EXPECT_EQ(r, c.result);
    }
}

TEST(ConfirmSimple, SizesItselfToTheMessageAndTheCaption) {
    TSounds sounds;
    Tform_ConfirmSimple f;
    // Shows one message and returns the client size with the places of the box and the button
    // panel. They are read while the window is open and copied out, as the layout belongs to that
    // showing. The place of the box matters only with cfNeverAsk.
    auto shown = [&](const std::wstring& caption, const std::wstring& message, uint32_t flags) {
        f.Setup(flags, ciWarning, caption, message, -1);
        SIZE s{};
        RECT box{}, panel{};
        ShowModalAnd(f, [&] {
            s = {f.ClientWidth(), f.ClientHeight()};
            box = f.chkNeverAskMe.BoundsRect();
            panel = f.pnlButtons.BoundsRect();
            EXPECT_EQ(panel.bottom, f.ClientHeight() - 5);
            EXPECT_GE(f.ClientWidth(), f.lblInfo.Left() + f.lblInfo.Width() - 10) << "the message fits";
            PostMessageW(f.Handle(), WM_CLOSE, 0, 0);
        });
        return std::make_tuple(s, box, panel);
    };
    auto [one, b1, p1] = shown(L"C", L"One line of text", cfOk);
    auto [three, b3, p3] = shown(L"C", L"One line of text\r\nTwo\r\nThree", cfOk);
    auto [five, b5, p5] = shown(L"C", L"One line of text\r\nTwo\r\nThree\r\nFour\r\nFive", cfOk);
    const int line = TextHeightIn(f.lblInfo.Font(), L"Ty");
    // One line may not fill the smallest height of the window, so only "not smaller" holds here.
    // From three lines to five the growth is exact: with a line of 13 pixels it is 26.
    EXPECT_GE(three.cy, one.cy);
    EXPECT_EQ(five.cy - three.cy, 2 * line);
    auto [wide, bw, pw] = shown(L"A caption much longer than the message in this box", L"Short", cfOk);
    EXPECT_GT(wide.cx, one.cx);
    // Three wide letters in front of the caption stand for the room the title bar needs beyond the
    // text.
    EXPECT_GE(wide.cx, TextWidthIn(f.Font(), L"WWWA caption much longer than the message in this box"));
    auto [ask, ba, pa] = shown(L"C", L"One line of text", cfYes | cfNo | cfNeverAsk);
    // The message is the same as in the first showing, so the difference is the height of the box
    // alone.
    EXPECT_EQ(ask.cy - one.cy, ba.bottom - ba.top);
    EXPECT_LE(ba.bottom, pa.top) << "the box stands above the buttons";
}

// The order of the cases matters: kind 7 must keep the warning icon set just before it, and kind 0
// the question icon. Both still make a sound, the plain beep, recorded as an empty string.
TEST(ConfirmSimple, IconKindChoosesIconAndSoundAndAnOtherKindKeepsTheLastIcon) {
    TSounds sounds;
    Tform_ConfirmSimple f;
    // With a null instance these are shared system icons: the handles can be compared directly and
    // must not be destroyed.
    HICON question = LoadIconW(nullptr, IDI_QUESTION), warning = LoadIconW(nullptr, IDI_WARNING);
    struct Case {
        int32_t kind;
        HICON icon;
        const wchar_t* sound;
    } cases[] = {{ciWarning, warning, L"SYSTEMEXCLAMATION"}, {7, warning, L""}, {ciQuestion, question, L"SYSTEMQUESTION"},
                 {0, question, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        sounds.played.clear();
        f.Setup(cfOk, c.kind, L"C", L"M", -1);
        ShowModalAnd(f, [&] { ClickButton(f.btnOk); });
        EXPECT_EQ(f.TheConfirmIcon.Icon(), c.icon);
        // Reading the last element of an empty list is undefined, so the test stops here if
        // nothing was played.
        ASSERT_FALSE(sounds.played.empty());
        EXPECT_EQ(sounds.played.back(), c.sound);
    }
}

TEST(ConfirmSimple, TakesItsTextsFromALoadedLanguage) {
    TSounds sounds;
    TTestLanguage lang({{TLang::cap_btnOk, L"&Gut"},
                        {TLang::btncap_No, L"&Nein"},
                        {TLang::cap_btnHelp, L"&Hilfe"},
                        {TLang::v115_NeverAskMe, L"Nie wieder fragen"}});
    Tform_ConfirmSimple f;
    // cfNo without cfYes puts the No caption on the second button next to Ok, so one showing
    // covers all four replaced texts.
    f.Setup(cfOk | cfNo | cfHelp | cfNeverAsk, ciQuestion, L"Frage", L"Weiter?", 40);
    ShowModalAnd(f, [&] {
        EXPECT_EQ(f.btnOk.Caption(), L"&Gut");
        EXPECT_EQ(f.btnCancel.Caption(), L"&Nein");
        EXPECT_EQ(f.btnHelp.Caption(), L"&Hilfe");
        EXPECT_EQ(f.chkNeverAskMe.Caption(), L"Nie wieder fragen");
        CaptureDialog(f, L"confirm_simple_language");
        ClickButton(f.btnOk);
    });
}

TEST(ConfirmSimple, Pictures) {
    TSounds sounds;
    Tform_ConfirmSimple f;
    f.Setup(cfYes | cfNo | cfHelp | cfNeverAsk, ciQuestion, L"Folder exclude patterns",
            L"Folders can be left out of a comparison by patterns.\r\nDo you want to set them now?", 40);
    ShowModalAnd(f, [&] {
        CaptureDialog(f, L"confirm_simple_never_ask");
        ClickButton(f.btnOk);
    });
    // The second Setup has to take away the No button and the tick box of the first, as the form
    // is the same.
    f.Setup(cfOk | cfHelp, ciWarning, L"Warning", L"The pair is already in the basket.", 430);
    ShowModalAnd(f, [&] {
        CaptureDialog(f, L"confirm_simple_warning");
        ClickButton(f.btnOk);
    });
}
