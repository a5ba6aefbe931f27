/*
 * Drives the F1 help component with injected keys and window messages, and records which control,
 * context number and help command come out. The fixture builds a form with two edits; Watch stores
 * OnHelp calls in FCalls, and ApplicationHelpCommand collects the default help in FCommands. Send
 * queues input and Pump dispatches it, counting the F1 presses that reach the message loop, which
 * tells a key the component took from one it left alone. Hooks pass between instances as they
 * load, activate and die, so scopes and the order of destruction matter. The last test covers
 * TGround's hidden window by itself.
 */
#include "controls/BKM_unit_Help.h"

#include "tests/common/WindowTests.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct THelpCall {
    TBKMHelp* Sender;
    HWND Item;
    int Context;
};

// A visible form with two edits, in the foreground, and a help component hooked to it.
class F1Help : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UsePrivateDesktop());
        FForm = CreateWindowExW(0, L"STATIC", L"form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
        FOwn = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 20, FForm,
                               nullptr, nullptr, nullptr);
        FInherits = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 40, 100, 20,
                                    FForm, nullptr, nullptr, nullptr);
        ASSERT_TRUE(FForm && FOwn && FInherits);
        // Only the form and FOwn get a context number; FInherits has none, so a number for it must
        // come from the form.
        SetWindowContextHelpId(FForm, 600);
        SetWindowContextHelpId(FOwn, 160);
        ApplicationHelpCommand = [this](UINT command, DWORD_PTR data) { FCommands.push_back({command, data}); };
        // Injected keys go to the foreground window, so the form has to be there, with its
        // activation messages handled, before the first Press.
        SetForegroundWindow(FForm);
        Pump(50);
    }
    void TearDown() override {
        ApplicationHelpCommand = nullptr;
        DestroyWindow(FForm);
    }

    // Records OnHelp calls of h; a non-empty callHelp answer overrides the default.
    void Watch(TBKMHelp& h, std::optional<bool> callHelp = std::nullopt) {
        // A later Watch replaces the earlier handler. With no callHelp value the component's own
        // choice in call stands; with false the default help is cancelled and FCommands stays
        // empty.
        h.OnHelp = [this, callHelp](TBKMHelp& sender, HWND item, int context, bool& call) {
            FCalls.push_back({&sender, item, context});
            if (callHelp) call = *callHelp;
        };
    }

    // Real key strokes through the input queue, then the messages they cause.
    void Press(WORD vk, bool withShift = false) { Send(KeyPressInput(vk, withShift)); }

    // Sends the events and pumps until the last one has come through (a loaded machine may take
    // a while), then a little longer for what they posted.
    void Send(const std::vector<INPUT>& in) {
        // Reset first, or the release of the same key from an earlier Send would end the wait at
        // once.
        FLastKeyUp = 0;
        SendInput(static_cast<UINT>(in.size()), const_cast<INPUT*>(in.data()), sizeof(INPUT));
        const WORD last = in.back().ki.wVk;
        const bool up = in.back().ki.dwFlags & KEYEVENTF_KEYUP;
        // Subtracting and then comparing as signed keeps the deadline right when the tick counter
        // wraps to 0.
        const DWORD end = GetTickCount() + 10000;
        while (up && FLastKeyUp != last && static_cast<int>(end - GetTickCount()) > 0) Pump(5);
        Pump(up ? 30 : 150);
    }

    void Pump(DWORD ms) {
        const DWORD end = GetTickCount() + ms;
        do {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // Counts an F1 press that comes out of the queue. One that the component takes
                // does not show up here, so after a single press 0 means taken and 1 means left to
                // the control.
                if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) ++FF1Delivered;
                if (msg.message == WM_KEYUP) FLastKeyUp = static_cast<WORD>(msg.wParam);
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(1);
        } while (static_cast<int>(end - GetTickCount()) > 0);
    }

    HWND FForm = nullptr, FOwn = nullptr, FInherits = nullptr;
    std::vector<THelpCall> FCalls;
    std::vector<std::pair<UINT, DWORD_PTR>> FCommands;
    int FF1Delivered = 0;
    WORD FLastKeyUp = 0;
};

// Records the messages that reach a window's own procedure.
std::vector<UINT> OwnMessages;
WNDPROC EditProc = nullptr;
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HELP) OwnMessages.push_back(msg);
    // CallWindowProcW is needed here, since the saved value may be a special handle and not a
    // plain function address.
    return CallWindowProcW(EditProc, hwnd, msg, wParam, lParam);
}

TEST_F(F1Help, FindsTheContextOfTheFocusedControlOrItsForm) {
    struct Case {
        const char* name;
        bool own; // focus on the control with its own context, else on the other
        TBKMHelpOptions options;
        int expected; // -1: OnHelp is not called
    };
    // FInherits has no number of its own. With wtInheritFormContext it gets the form's 600; with
    // wtNoContextHelp alone the handler still runs, with context 0; with neither, F1 brings no
    // call.
    const Case cases[] = {
        {"own context", true, wtNoContextHelp | wtInheritFormContext, 160},
        {"own context, no options", true, 0, 160},
        {"inherits the form's", false, wtNoContextHelp | wtInheritFormContext, 600},
        {"form skipped, still acts", false, wtNoContextHelp, 0},
        {"form skipped, nothing found", false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FCalls.clear();
        FF1Delivered = 0;
        TBKMHelp help;
        help.Options = c.options;
        Watch(help, false);
        help.Loaded();
        ASSERT_TRUE(help.Hooked());
        const HWND focus = c.own ? FOwn : FInherits;
        SetFocus(focus);
        Press(VK_F1);
        if (c.expected < 0) {
            EXPECT_TRUE(FCalls.empty());
        } else {
            ASSERT_EQ(FCalls.size(), 1u);
            EXPECT_EQ(FCalls[0].Sender, &help);
            EXPECT_EQ(FCalls[0].Item, focus);
            EXPECT_EQ(FCalls[0].Context, c.expected);
        }
        // The component took the key: the control never sees F1.
        EXPECT_EQ(FF1Delivered, 0);
    }
    EXPECT_TRUE(FCommands.empty()); // every handler above cancelled the default help
}

TEST_F(F1Help, DefaultHelpByF1ActionAndContextSign) {
    POINT origin{};
    ClientToScreen(FOwn, &origin);
    // The pop-up position is the screen point of the edit's upper left client corner, x in the low
    // word and y in the high word.
    const DWORD_PTR at = static_cast<DWORD_PTR>(MAKELONG(origin.x, origin.y));
    struct Case {
        const char* name;
        TF1Action action;
        int context;
        std::vector<std::pair<UINT, DWORD_PTR>> commands;
    };
    // A positive context gives two commands, the position first and then the pop-up; -250 is shown
    // as topic 250 with no position. The two contents actions make no use of the 160.
    const Case cases[] = {
        {"pop-up at the control", TF1Action::goContext, 160, {{HELP_SETPOPUP_POS, at}, {HELP_CONTEXTPOPUP, 160}}},
        {"negative: topic", TF1Action::goContext, -250, {{HELP_CONTEXT, 250}}},
        {"contents", TF1Action::goDefault, 160, {{HELP_CONTENTS, 0}}},
        {"tab of contents", TF1Action::goTOC, 160, {{15, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FCommands.clear();
        // -250 is stored as the unsigned 4294967046 and has to come back as -250 for the second
        // case to work.
        SetWindowContextHelpId(FOwn, static_cast<DWORD>(c.context));
        TBKMHelp help;
        help.F1Action = c.action;
        help.Loaded();
        SetFocus(FOwn);
        Press(VK_F1);
        EXPECT_EQ(FCommands, c.commands);
    }
}

TEST_F(F1Help, ShiftF1EntersWhatsThisModeAndTheNextKeyLeavesIt) {
    TBKMHelp help;
    Watch(help, false);
    help.Loaded();
    SetFocus(FOwn);
    Press(VK_F1, true);
    EXPECT_TRUE(help.InWhatsThisMode());
    EXPECT_TRUE(FCalls.empty());
    // The point of the what's-this click shows the help of the control that had the focus.
    help.OnHelp = [this](TBKMHelp& sender, HWND item, int context, bool&) { FCalls.push_back({&sender, item, context}); };
    // Sent straight to the component's own window, so no mouse is needed. The pop-up is placed at
    // the point in the message, 120 and 80, and not at the edit.
    SendMessageW(help.Handle(), WM_ZANT_HELPATPOINT, 120, 80);
    ASSERT_EQ(FCalls.size(), 1u);
    EXPECT_EQ(FCalls[0].Item, FOwn);
    EXPECT_EQ(FCalls[0].Context, 160);
    const std::vector<std::pair<UINT, DWORD_PTR>> popup{{HELP_SETPOPUP_POS, MAKELONG(120, 80)}, {HELP_CONTEXTPOPUP, 160}};
    EXPECT_EQ(FCommands, popup);
    FCalls.clear();
    Watch(help, false);
    Press(VK_F13); // a key no control acts on
    EXPECT_FALSE(help.InWhatsThisMode());
    Press(VK_F1);
    EXPECT_EQ(FCalls.size(), 1u);
}

TEST_F(F1Help, HeldShiftStillGivesShiftF1) {
    TBKMHelp help;
    Watch(help, false);
    help.Loaded();
    SetFocus(FOwn);
    // Shift pressed, then repeated by the keyboard before F1 arrives.
    std::vector<INPUT> in(4);
    // Two presses of Shift with no release between them look like keyboard repeat. Shift is still
    // down when the first Send returns.
    for (INPUT& i : in) i.type = INPUT_KEYBOARD;
    in[0].ki.wVk = VK_SHIFT;
    in[1].ki.wVk = VK_SHIFT;
    in[2].ki.wVk = VK_F1;
    in[3].ki.wVk = VK_F1;
    in[3].ki.dwFlags = KEYEVENTF_KEYUP;
    Send(in);
    EXPECT_TRUE(help.InWhatsThisMode());
    EXPECT_TRUE(FCalls.empty());
    // One event is kept and turned into the release of Shift, which would otherwise stay down for
    // whatever follows.
    in.resize(1);
    in[0].ki.dwFlags = KEYEVENTF_KEYUP;
    Send(in);
}

TEST_F(F1Help, SecondInstanceTakesOverAndHandsBack) {
    TBKMHelp first(L"first");
    Watch(first, false);
    first.Loaded();
    SetFocus(FOwn);
    {
        TBKMHelp second(L"second");
        Watch(second, false);
        second.Loaded();
        // Loading the second instance took the hooks from the first; leaving this scope destroys
        // the second and gives them back.
        EXPECT_FALSE(first.Hooked());
        EXPECT_EQ(TBKMHelp::ActiveInstance(), &second);
        Press(VK_F1);
        ASSERT_EQ(FCalls.size(), 1u);
        EXPECT_EQ(FCalls[0].Sender, &second);
    }
    EXPECT_TRUE(first.Hooked());
    EXPECT_EQ(TBKMHelp::ActiveInstance(), &first);
    Press(VK_F1);
    ASSERT_EQ(FCalls.size(), 2u);
    EXPECT_EQ(FCalls[1].Sender, &first);
}

TEST_F(F1Help, SuspendedInstanceDestroyedFirstIsNotResumed) {
    auto first = std::make_unique<TBKMHelp>(L"first");
    Watch(*first, false);
    first->Loaded();
    {
        TBKMHelp second(L"second");
        Watch(second, false);
        second.Loaded();
        first.reset();
        EXPECT_EQ(TBKMHelp::ActiveInstance(), &second);
        SetFocus(FOwn);
        Press(VK_F1);
        ASSERT_EQ(FCalls.size(), 1u);
        EXPECT_EQ(FCalls[0].Sender, &second);
    }
    // The instance that second had suspended no longer exists, so there is nothing to resume when
    // second goes, and the result must be null and not the old address.
    EXPECT_EQ(TBKMHelp::ActiveInstance(), nullptr);
    Press(VK_F1); // no hook left: the key reaches the control
    EXPECT_EQ(FCalls.size(), 1u);
    EXPECT_EQ(FF1Delivered, 1);
}

TEST_F(F1Help, SuspendedInstanceActivatedAgainLeavesNoLoop) {
    auto first = std::make_unique<TBKMHelp>(L"first");
    auto second = std::make_unique<TBKMHelp>(L"second");
    Watch(*first, false);
    Watch(*second, false);
    first->Loaded();
    second->Loaded();
    // Now second is the suspended one, though it had itself suspended first. If both still named
    // the other as the one to resume, handing back would go round in a circle.
    first->Activate(); // takes the hooks back from the newer instance
    EXPECT_TRUE(first->Hooked());
    EXPECT_FALSE(second->Hooked());
    first.reset();
    EXPECT_EQ(TBKMHelp::ActiveInstance(), second.get());
    EXPECT_TRUE(second->Hooked());
    SetFocus(FOwn);
    Press(VK_F1);
    ASSERT_EQ(FCalls.size(), 1u);
    EXPECT_EQ(FCalls[0].Sender, second.get());
    second.reset();
    EXPECT_EQ(TBKMHelp::ActiveInstance(), nullptr);
}

TEST_F(F1Help, InactiveInstanceLeavesF1Alone) {
    TBKMHelp help;
    Watch(help, false);
    // Switched off before Loaded, so loading sets no hooks; once loaded, SetActive hooks and
    // unhooks at once.
    help.SetActive(false);
    help.Loaded();
    EXPECT_FALSE(help.Hooked());
    EXPECT_THROW(help.EnterWhatsThisMode(), std::runtime_error);
    SetFocus(FOwn);
    Press(VK_F1);
    EXPECT_TRUE(FCalls.empty());
    EXPECT_EQ(FF1Delivered, 1);

    help.SetActive(true);
    EXPECT_TRUE(help.Hooked());
    Press(VK_F1);
    EXPECT_EQ(FCalls.size(), 1u);
    help.SetActive(false);
    Press(VK_F1);
    EXPECT_EQ(FCalls.size(), 1u);
    EXPECT_EQ(FF1Delivered, 2);
}

TEST_F(F1Help, WindowsOwnHelpIsSwallowedDuringF1) {
    OwnMessages.clear();
    // Put in place before the component hooks in, so RecordingProc is the procedure that has to be
    // back at the end.
    EditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(FOwn, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingProc)));
    TBKMHelp help;
    // Acts as a control that answers F1 with its own WM_HELP while the component is still handling
    // the key. The call is recorded after that message, so the entry also shows that SendMessageW
    // came back.
    help.OnHelp = [this](TBKMHelp&, HWND item, int, bool& call) {
        call = false;
        HELPINFO info{};
        info.cbSize = sizeof(info);
        SendMessageW(item, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        FCalls.push_back({nullptr, item, 0});
    };
    help.Loaded();
    SetFocus(FOwn);
    Press(VK_F1);
    ASSERT_EQ(FCalls.size(), 1u);
    EXPECT_TRUE(OwnMessages.empty());
    // The subclassing ended with the swallowed message, and the call-window hook went with the
    // posted unhook: later WM_HELP reaches the window again.
    EXPECT_EQ(GetWindowLongPtrW(FOwn, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(RecordingProc));
    SendMessageW(FOwn, WM_HELP, 0, 0);
    EXPECT_EQ(OwnMessages.size(), 1u);
    SetWindowLongPtrW(FOwn, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc));
}

TEST_F(F1Help, FormsOfTheControlLayer) {
    TForm form;
    form.SetHelpContext(600);
    TPanel panel(&form);
    panel.SetAlign(TAlign::alClient);
    TEdit own(&panel), inherits(&panel), tagged(&panel), target(&panel);
    own.SetHelpContext(160);
    tagged.Tag = 777;
    target.SetHelpContext(250);
    TLabel label(&panel);
    label.SetFocusControl(&target);
    form.Show();
    // SetUp left the fixture's form in front, but the keys have to go to this one.
    SetForegroundWindow(form.Handle());
    Pump(50);

    struct Case {
        const char* name;
        TControl* focus;
        TBKMHelpOptions options;
        int expected;
    };
    // tagged has a Tag of 777 and no help number: without wtUseTag it falls through to the form's
    // 600, with it the answer is 777. The label has no number either and gives target's 250.
    const Case cases[] = {
        {"own context", &own, wtNoContextHelp | wtInheritFormContext, 160},
        {"through the panel to the form", &inherits, wtNoContextHelp | wtInheritFormContext, 600},
        {"tag not asked for", &tagged, wtNoContextHelp | wtInheritFormContext, 600},
        {"tag", &tagged, wtNoContextHelp | wtUseTag, 777},
        {"label's focus control", &label, wtNoContextHelp, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FCalls.clear();
        TBKMHelp help;
        help.Options = c.options;
        Watch(help, false);
        help.Loaded();
        SetFocus(c.focus->Handle());
        Press(VK_F1);
        ASSERT_EQ(FCalls.size(), 1u);
        // For the label the item is the label itself, even though the number comes from target.
        EXPECT_EQ(FCalls[0].Item, c.focus->Handle());
        EXPECT_EQ(FCalls[0].Context, c.expected);
    }
    form.Hide();
}

TEST(Ground, HiddenWindowLivesWithTheComponent) {
    HWND handle = nullptr;
    {
        TGround ground;
        EXPECT_EQ(ground.Handle(), nullptr);
        ground.Loaded();
        // Copied out, as the object is gone when the handle is tested again.
        handle = ground.Handle();
        EXPECT_TRUE(IsWindow(handle));
        EXPECT_FALSE(IsWindowVisible(handle));
    }
    EXPECT_FALSE(IsWindow(handle));
}

} // namespace
