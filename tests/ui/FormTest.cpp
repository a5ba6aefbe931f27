/*
 * Runs forms and controls against live Win32 windows and compares what the objects report with
 * what the windows themselves answer. The alignment tests read rectangles after a layout. The
 * modal tests queue their action with PostToLoop before calling ShowModal, because that call
 * returns only once something inside its loop has ended it; results go into locals and are checked
 * afterwards. The control tests make windows with Handle() or Show() and then send messages to
 * them directly. The exception hook and the dialog service are installed through free functions,
 * so the tests that set them also reset them before they end.
 */
#include "ui/ZUI_ComCtrls.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/WindowTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Initialised at namespace scope, so the call runs before main and therefore before any test makes
// a window. The constant is there for that side effect; nothing below reads it.
const bool KUnmanaged = UseUnmanagedTestWindows();

RECT Bounds(const TControl& c) { return c.BoundsRect(); }

// RECT has no operator== of its own, so the edges are compared one by one, and exactly: a layout
// that is one pixel off fails.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Makes a failed rectangle check readable. Four 32-bit numbers take at most 11 characters each, 44
// in all, and with two brackets, three commas and the terminator that is 50, so 64 bytes are
// enough.
std::string Text(const RECT& r) {
    char buf[64];
    snprintf(buf, sizeof buf, "(%ld,%ld,%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return buf;
}

// Runs fn from the form's message loop once it is shown.
void PostToLoop(TForm& form, std::function<void()> fn) {
    // The handler already in place is kept and called first, so several calls before one showing
    // add up. The chain also stays on the form afterwards: a form shown again runs its earlier
    // jobs again unless OnShow is cleared first.
    auto prev = form.OnShow;
    form.OnShow = [&form, fn, prev] {
        if (prev) prev();
        struct Job {
            std::function<void()> fn;
        };
        // A timer callback is a plain function pointer and cannot capture, so the job's address
        // travels as the timer id. Each showing copies fn into a new job, which the callback owns
        // and deletes.
        auto* job = new Job{fn};
        SetTimer(form.Handle(), reinterpret_cast<UINT_PTR>(job), 1,
                 [](HWND w, UINT, UINT_PTR id, DWORD) {
                     // The timer is stopped before the job runs, because the job may itself run a
                     // modal loop, as the nested test does. A timer still alive would fire again
                     // inside that loop and start the same job twice.
                     KillTimer(w, id);
                     auto* j = reinterpret_cast<Job*>(id);
                     j->fn();
                     delete j;
                 });
    };
}

}  // namespace

// ---- alignment

class TLayoutForm : public TForm {
public:
    // The panels are members, so they already exist when this body runs. The client size is set
    // last, when the alignments and the fixed heights and widths are all in place.
    TLayoutForm() {
        SetBorderStyle(TBorderStyle::bsSizeable);
        top.SetAlign(TAlign::alTop);
        top.SetHeight(30);
        bottom.SetAlign(TAlign::alBottom);
        bottom.SetHeight(40);
        left.SetAlign(TAlign::alLeft);
        left.SetWidth(100);
        split.SetAlign(TAlign::alLeft);
        right.SetAlign(TAlign::alRight);
        right.SetWidth(50);
        client.SetAlign(TAlign::alClient);
        SetClientSize(400, 300);
    }
    // Declaration order is creation order, and the expected rectangles depend on it: the splitter
    // comes after the left panel and so docks against that panel's right edge. Reordering these
    // members changes the layout under test.
    TPanel top{this}, bottom{this}, left{this};
    TSplitter split{this};
    TPanel right{this}, client{this};
};

// Top and bottom take the full width first, leaving rows 30 to 260. Left then takes columns 0 to
// 100, the splitter its default 3 pixels up to 103, and right the last 50 from 350. The client
// panel is left with 103 to 350.
TEST(FormLayout, SidesAreTakenInOrderAndTheClientGetsTheRest) {
    TLayoutForm f;
    f.Handle();
    ASSERT_EQ(f.ClientWidth(), 400);
    ASSERT_EQ(f.ClientHeight(), 300);
    struct Case {
        const char* name;
        TControl* c;
        RECT r;
    } cases[] = {
        {"top", &f.top, {0, 0, 400, 30}},          {"bottom", &f.bottom, {0, 260, 400, 300}},
        {"left", &f.left, {0, 30, 100, 260}},       {"splitter", &f.split, {100, 30, 103, 260}},
        {"right", &f.right, {350, 30, 400, 260}},   {"client", &f.client, {103, 30, 350, 260}},
    };
    for (const auto& c : cases) EXPECT_TRUE(SameRect(Bounds(*c.c), c.r)) << c.name << " " << Text(Bounds(*c.c));
    // The window agrees with the object.
    RECT wr;
    // GetWindowRect answers in screen coordinates. Mapping from the null window treats the RECT as
    // two points and turns both corners into the form's client coordinates, which is what
    // BoundsRect is compared in.
    GetWindowRect(f.client.Handle(), &wr);
    MapWindowPoints(nullptr, f.Handle(), reinterpret_cast<POINT*>(&wr), 2);
    EXPECT_TRUE(SameRect(wr, RECT{103, 30, 350, 260})) << Text(wr);
}

// With the left panel and the splitter hidden their 103 pixels go to the client panel, which then
// starts at 0 and still ends at 350. Shown again, the two must return in their old order, the
// splitter at 100 and not at the form's edge.
TEST(FormLayout, HiddenControlsGiveUpTheirRoomAndComeBackInTheirPlace) {
    TLayoutForm f;
    f.Handle();
    f.left.Hide();
    f.split.Hide();
    EXPECT_TRUE(SameRect(Bounds(f.client), RECT{0, 30, 350, 260})) << Text(Bounds(f.client));
    EXPECT_FALSE(IsWindowVisible(f.left.Handle()));
    f.left.Show();
    f.split.Show();
    EXPECT_TRUE(SameRect(Bounds(f.left), RECT{0, 30, 100, 260})) << Text(Bounds(f.left));
    EXPECT_TRUE(SameRect(Bounds(f.split), RECT{100, 30, 103, 260})) << Text(Bounds(f.split));
}

TEST(FormLayout, ResizingRealignsAndMinimumSizesHold) {
    TLayoutForm f;
    f.client.SetMinSize(0, 0);
    // The minimum wins over the width of 50 set in the constructor, so the right panel becomes 60
    // wide. The later rectangles count on this: at a form width of 600 the panel starts at 540,
    // not 550.
    f.right.SetMinSize(60, 0);  // wider than it was
    f.Handle();
    EXPECT_EQ(f.right.Width(), 60);
    int clientResized = 0;
    f.client.OnResize = [&] { ++clientResized; };
    f.SetClientSize(600, 200);
    // Only a lower bound is checked, as one change of the form's size may lay out the children
    // more than once.
    EXPECT_GE(clientResized, 1);
    EXPECT_TRUE(SameRect(Bounds(f.client), RECT{103, 30, 540, 160})) << Text(Bounds(f.client));
    // Nested: a child panel aligned inside a panel follows its parent.
    TPanel inner(&f.client);
    // The client panel is now 437 by 130 (540 - 103 and 160 - 30). Its bevel keeps one pixel free
    // on each side, so the inner panel spans 1 to 436, ends at 129 and, being 20 high, starts at
    // 109.
    inner.SetAlign(TAlign::alBottom);
    inner.SetHeight(20);
    EXPECT_TRUE(SameRect(Bounds(inner), RECT{1, 109, 436, 129})) << Text(Bounds(inner));
}

// ---- modal forms

class TDialog : public TForm {
public:
    // The default button answers Enter and the cancel button answers Esc, each ending the modal
    // loop with its own modal result. The edit is declared first, so it comes first in the tab
    // order that a later test walks.
    TDialog() {
        SetBorderStyle(TBorderStyle::bsDialog);
        SetClientSize(300, 120);
        edit.SetBounds(10, 10, 200, 21);
        ok.SetCaption(L"OK");
        ok.SetBounds(130, 80, 75, 25);
        ok.SetModalResult(mrOk);
        ok.SetDefault(true);
        cancel.SetCaption(L"Cancel");
        cancel.SetBounds(215, 80, 75, 25);
        cancel.SetModalResult(mrCancel);
        cancel.SetCancel(true);
    }
    TEdit edit{this};
    TButton ok{this}, cancel{this};
};

// The keys are posted, not sent, so that they pass through the modal loop, where Enter and Esc are
// turned into button presses. A sent message would go straight to the control's window procedure.
// The key-up value sets the two top bits, which mark a key that was down and is now released.
void SendKey(HWND w, WPARAM key) {
    PostMessageW(w, WM_KEYDOWN, key, 1);
    PostMessageW(w, WM_KEYUP, key, 0xC0000001);
}

// One dialog object serves all the cases, so this also checks that a form can be shown modally
// again after each way of closing it, with no result left over from the case before.
TEST(ModalForm, ButtonsKeysAndCloseEndTheLoopWithTheirResult) {
    TDialog d;
    struct Case {
        const char* name;
        std::function<void()> act;
        int result;
    } cases[] = {
        {"click OK", [&] { PostMessageW(d.ok.Handle(), BM_CLICK, 0, 0); }, mrOk},
        {"click Cancel", [&] { PostMessageW(d.cancel.Handle(), BM_CLICK, 0, 0); }, mrCancel},
        {"Enter in the edit", [&] { SendKey(d.edit.Handle(), VK_RETURN); }, mrOk},
        {"Esc in the edit", [&] { SendKey(d.edit.Handle(), VK_ESCAPE); }, mrCancel},
        {"Enter on the focused Cancel", [&] { d.cancel.SetFocus(); SendKey(d.cancel.Handle(), VK_RETURN); }, mrCancel},
        {"WM_CLOSE", [&] { PostMessageW(d.Handle(), WM_CLOSE, 0, 0); }, mrCancel},
    };
    for (const auto& c : cases) {
        // PostToLoop chains to the handler it finds. Without this reset the second case would also
        // click OK, the third would repeat both earlier actions, and so on.
        d.OnShow = nullptr;
        PostToLoop(d, c.act);
        EXPECT_EQ(d.ShowModal(), c.result) << c.name;
        // The loop's end hides the window but does not destroy it, so its handle can still be
        // asked here.
        EXPECT_FALSE(IsWindowVisible(d.Handle())) << c.name;
        EXPECT_FALSE(d.Modal()) << c.name;
    }
}

TEST(ModalForm, TabMovesTheFocusInCreationOrderAndTheFormCanCentre) {
    TDialog d;
    d.SetPosition(TPosition::poMainMonitorCenter);
    HWND order[3] = {};
    PostToLoop(d, [&] {
        // Other test programs running beside this one may take the foreground (and so the
        // focus) at any time: set it here, with no message handled in between.
        d.edit.SetFocus();
        order[0] = GetFocus();
        for (int i = 1; i < 3; ++i) {
            // The message is built by hand and given to the same filter a message loop uses. A
            // true result means that the filter took the key itself, and the focus has already
            // moved when it returns, so it can be read on the next line.
            MSG m{GetFocus(), WM_KEYDOWN, VK_TAB, 1, 0, {}};
            EXPECT_TRUE(IsFormMessage(m));
            order[i] = GetFocus();
        }
        PostMessageW(d.Handle(), WM_CLOSE, 0, 0);
    });
    d.ShowModal();
    EXPECT_EQ(order[0], d.edit.Handle());
    EXPECT_EQ(order[1], d.ok.Handle());
    EXPECT_EQ(order[2], d.cancel.Handle());
    // Centred on the monitor's work area (there is no main window here).
    MONITORINFO mi{sizeof mi, {}, {}, 0};
    // The form is hidden by now but keeps its place, so its rectangle can still be measured. The
    // tolerance of one pixel covers the halving of odd sizes in whole numbers.
    GetMonitorInfoW(MonitorFromWindow(d.Handle(), MONITOR_DEFAULTTOPRIMARY), &mi);
    RECT r;
    GetWindowRect(d.Handle(), &r);
    EXPECT_NEAR((r.left + r.right) / 2, (mi.rcWork.left + mi.rcWork.right) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, (mi.rcWork.top + mi.rcWork.bottom) / 2, 1);
}

// Deactivating the form makes it note the focused control, and activating it gives the focus back
// to that control.
TEST(ModalForm, TheFocusedControlGetsTheFocusBackWhenTheFormIsActivatedAgain) {
    TDialog d;
    HWND kept = nullptr, back = nullptr, minimisedBack = nullptr;
    PostToLoop(d, [&] {
        // Sent, not posted: no message of another program's activation comes in between.
        d.ok.SetFocus();
        SendMessageW(d.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
        kept = d.FocusKept();
        // The focus is moved to the form itself first. Otherwise it would still be on OK, and the
        // check after activation would pass even if nothing had been restored.
        SetFocus(d.Handle());
        SendMessageW(d.Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
        back = GetFocus();
        // Activated while minimised: the focus stays where the default handling puts it.
        d.ok.SetFocus();
        SendMessageW(d.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
        SetFocus(d.Handle());
        // The high word of WM_ACTIVATE's wParam is non-zero for a minimised window. With 1 there
        // the form must not hand the focus back to OK.
        SendMessageW(d.Handle(), WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);
        minimisedBack = GetFocus();
        PostMessageW(d.Handle(), WM_CLOSE, 0, 0);
    });
    d.ShowModal();
    EXPECT_EQ(kept, d.ok.Handle());
    EXPECT_EQ(back, d.ok.Handle());
    EXPECT_NE(minimisedBack, d.ok.Handle());
}

TEST(ModalForm, CloseQueryCanRefuseAndTheLoopGoesOn) {
    TDialog d;
    int asked = 0;
    // The first question counts to 1 and is refused, the second counts to 2 and is allowed. The
    // result must then be that of Cancel: the mrOk of the refused click must not survive.
    d.OnCloseQuery = [&](bool& canClose) { canClose = ++asked >= 2; };
    PostToLoop(d, [&] {
        PostMessageW(d.ok.Handle(), BM_CLICK, 0, 0);      // refused
        PostMessageW(d.cancel.Handle(), BM_CLICK, 0, 0);  // accepted
    });
    EXPECT_EQ(d.ShowModal(), mrCancel);
    EXPECT_EQ(asked, 2);
}

// The inner form is shown from a job of the outer form's loop, so one modal loop runs inside the
// other. The outer window must be disabled while the inner loop runs and enabled again by the time
// the inner ShowModal returns.
TEST(ModalForm, NestedModalFormsDisableWhatLiesBelowAndRestoreIt) {
    TDialog outer, inner;
    bool outerDisabledDuringInner = false, outerEnabledAfterInner = false;
    int innerResult = -1;
    PostToLoop(inner, [&] {
        outerDisabledDuringInner = !IsWindowEnabled(outer.Handle());
        PostMessageW(inner.ok.Handle(), BM_CLICK, 0, 0);
    });
    PostToLoop(outer, [&] {
        innerResult = inner.ShowModal();
        outerEnabledAfterInner = IsWindowEnabled(outer.Handle()) != FALSE;
        PostMessageW(outer.cancel.Handle(), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(outer.ShowModal(), mrCancel);
    EXPECT_EQ(innerResult, mrOk);
    EXPECT_TRUE(outerDisabledDuringInner);
    EXPECT_TRUE(outerEnabledAfterInner);
    // Shown again: the same windows serve again.
    PostToLoop(outer, [&] { PostMessageW(outer.ok.Handle(), BM_CLICK, 0, 0); });
    EXPECT_EQ(outer.ShowModal(), mrOk);
}

TEST(ModalForm, ServesSendMessageOfAWorkerWhileItRuns) {
    TDialog d;
    constexpr UINT WM_WORK = WM_APP + 7;
    std::atomic<bool> served{false};
    std::thread worker;
    d.OnShow = nullptr;
    PostToLoop(d, [&] {
        HWND w = d.Handle();
        worker = std::thread([w, &served] {
            // The call blocks the worker until the thread that owns the window handles the
            // message. If the modal loop did not serve sent messages, WM_CLOSE would never be
            // posted and the test would hang, not fail.
            LRESULT r = SendMessageW(w, WM_WORK, 0, 0);  // waits for the modal loop
            served = r == 42;
            PostMessageW(w, WM_CLOSE, 0, 0);
        });
    });
    // The form answers WM_WORK through a subclass hook.
    SetWindowSubclass(
        d.Handle(),
        [](HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
            // Must stay the same number as WM_WORK above. The answer 42 is what the worker
            // compares with, which shows that the message really got through to this hook.
            if (m == WM_APP + 7) return 42;
            return DefSubclassProc(w, m, wp, lp);
        },
        77, 0);
    EXPECT_EQ(d.ShowModal(), mrCancel);
    // Joined before the flag is read and before the thread object goes out of scope: destroying a
    // std::thread that is still joinable ends the program.
    worker.join();
    EXPECT_TRUE(served);
}

// ---- controls in general

TEST(Controls, FontsFollowTheParentUntilSetAndSurviveRecreation) {
    // The label takes its font from the form through the panel between them. Changing any part of
    // a control's own font cuts that link for the whole font: the button only gets a bold style,
    // yet it no longer follows the form's new font name.
    TForm f;
    TPanel p(&f);
    TLabel l(&p);
    TButton b(&p);
    f.Handle();
    f.Font().SetSize(12);
    EXPECT_EQ(l.Font().Size(), 12);
    EXPECT_TRUE(l.ParentFont());
    b.Font().SetStyle(fsBold);
    EXPECT_FALSE(b.ParentFont());
    f.Font().SetName(L"Courier New");
    EXPECT_EQ(l.Font().Name(), L"Courier New");
    EXPECT_NE(b.Font().Name(), L"Courier New");
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(b.Handle(), WM_GETFONT, 0, 0)), b.Font().Handle());
    b.SetCaption(L"Go");
    // The new window starts with neither font nor caption, so both must be given to it again from
    // what the object holds.
    b.RecreateWnd();
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(b.Handle(), WM_GETFONT, 0, 0)), b.Font().Handle());
    wchar_t text[16];
    GetWindowTextW(b.Handle(), text, 16);
    EXPECT_STREQ(text, L"Go");
}

TEST(Controls, HelpContextsReachTheWindows) {
    TForm f;
    TEdit e(&f);
    // Set with no window there yet, the number has to be kept in the object and handed over when
    // the window is made. The change to 130 further down takes the other path, straight to an
    // existing window.
    e.SetHelpContext(120);  // before the window exists
    f.SetHelpContext(30);
    f.Handle();
    EXPECT_EQ(GetWindowContextHelpId(e.Handle()), 120u);
    EXPECT_EQ(GetWindowContextHelpId(f.Handle()), 30u);
    e.SetHelpContext(130);
    EXPECT_EQ(GetWindowContextHelpId(e.Handle()), 130u);
    EXPECT_EQ(TControl::FromHandle(e.Handle()), &e);
    EXPECT_EQ(e.ParentForm(), &f);
}

TEST(Controls, ListBoxKeepsItsItemsAcrossRecreation) {
    TForm f;
    TListBox lb(&f);
    // Sorting ignores case, so the items stand as Apple, fig, pear whatever order they were added
    // in. Index 1 is therefore "fig", before and after the window is made anew.
    lb.SetSorted(true);
    for (const wchar_t* s : {L"pear", L"Apple", L"fig"}) lb.AddItem(s);
    f.Handle();
    lb.SetItemIndex(1);
    // Single or multiple selection is a style a list box takes only when it is created, hence the
    // new window. The items, their order and the chosen index all have to be carried over to it.
    lb.SetMultiSelect(true);  // re-creates the window
    ASSERT_EQ(SendMessageW(lb.Handle(), LB_GETCOUNT, 0, 0), 3);
    wchar_t buf[16];
    SendMessageW(lb.Handle(), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, L"Apple");
    EXPECT_EQ(lb.ItemIndex(), 1);
    EXPECT_EQ(lb.Item(1), L"fig");
}

TEST(Controls, ComboBoxesKeepTheirChoiceOrTheirTypedTextAcrossNewItemsAndRecreation) {
    TForm f;
    TComboBox list(&f);
    TComboBox typed(&f, TComboBoxStyle::csDropDown);
    list.SetItems({L"one", L"two", L"three"});
    list.SetItemIndex(2);
    typed.SetItems({L"C:\\a", L"C:\\b"});
    typed.SetText(L"C:\\typed");  // before the window exists
    int changes = 0;
    typed.OnChange = [&] { ++changes; };
    f.Show();
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(typed.Text(), L"C:\\typed");
    EXPECT_EQ(SendMessageW(typed.Handle(), CB_GETCOUNT, 0, 0), 2);

    list.SetItems({L"uno", L"dos", L"tres", L"cuatro"});  // the choice stays while it exists
    EXPECT_EQ(list.ItemIndex(), 2);
    list.SetOwnerDraw(true);  // re-creates the window
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(SendMessageW(list.Handle(), CB_GETCOUNT, 0, 0), 4);
    // Index 2 no longer exists in a list of one entry, so the choice is dropped, not moved to the
    // nearest entry.
    list.SetItems({L"only"});
    EXPECT_EQ(list.ItemIndex(), -1);

    typed.SetItems({L"C:\\c"});  // a new history leaves the typed text and chooses nothing
    EXPECT_EQ(typed.Text(), L"C:\\typed");
    EXPECT_EQ(typed.ItemIndex(), -1);
    EXPECT_EQ(SendMessageW(typed.Handle(), CB_GETCOUNT, 0, 0), 1);
    typed.SetItemIndex(0);
    EXPECT_EQ(typed.Text(), L"C:\\c");
    // A combo box of the drop-down style holds a child window of class Edit, and typed characters
    // go to that child and not to the combo box itself.
    HWND edit = FindWindowExW(typed.Handle(), nullptr, L"Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    // The text "C:\c" is 4 characters long, so position 4 puts the caret behind it and the typed x
    // gives "C:\cx".
    SendMessageW(edit, EM_SETSEL, 4, 4);  // typed at the end
    SendMessageW(edit, WM_CHAR, L'x', 1);
    // Counted since the handler was set: new items and a choice made by code raised no OnChange,
    // only the typed character did.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(typed.Text(), L"C:\\cx");
    f.Hide();
}

// Windows puts a chosen entry into the box's edit only after telling of the choice: the handler
// must still read the entry it was told of, however it was chosen.
TEST(Controls, AnEntryChosenFromATypedComboBoxIsItsTextWhenTheChangeIsTold) {
    // Both ways start with the first entry chosen and must end on the second, index 1, one by
    // keyboard with the list closed and one by mouse with it open.
    struct TWay {
        const char* Name;
        std::function<void(TComboBox&)> Choose;  // chooses the second entry
    } ways[] = {
        {"arrow key in the box",
         [](TComboBox& c) {
             HWND edit = FindWindowExW(c.Handle(), nullptr, L"Edit", nullptr);
             SetFocus(edit);
             SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 1);
             SendMessageW(edit, WM_KEYUP, VK_DOWN, 0xC0000001);
         }},
        {"click in the dropped list",
         [](TComboBox& c) {
             c.DropDown();
             // The dropped list is a window of its own, and GetComboBoxInfo gives its handle. The
             // call fails unless cbSize is filled in first.
             COMBOBOXINFO info{};
             info.cbSize = sizeof(info);
             ASSERT_TRUE(GetComboBoxInfo(c.Handle(), &info));
             RECT item{};
             SendMessageW(info.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
             // The middle of the entry's rectangle, in the list window's client coordinates, as
             // the mouse messages below expect them.
             const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
             SendMessageW(info.hwndList, WM_MOUSEMOVE, 0, at);
             SendMessageW(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, at);
             SendMessageW(info.hwndList, WM_LBUTTONUP, 0, at);
         }},
    };
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.Name);
        TForm f;
        TComboBox history(&f, TComboBoxStyle::csDropDown);
        history.SetBounds(10, 10, 200, 150);
        history.SetItems({L"C:\\first\\", L"C:\\second\\", L"C:\\third\\"});
        std::vector<std::wstring> told;
        history.OnChange = [&] { told.push_back(history.Text()); };
        f.Show();
        history.SetItemIndex(0);
        ASSERT_EQ(history.Text(), L"C:\\first\\");
        way.Choose(history);
        // Handles what the choice has left in the queue, so the checks see the final state and a
        // second, late OnChange would show up in the list of what was told.
        ProcessMessages();
        EXPECT_EQ(history.ItemIndex(), 1);
        EXPECT_EQ(told, std::vector<std::wstring>{L"C:\\second\\"});
        EXPECT_EQ(history.Text(), L"C:\\second\\");
        f.Hide();
    }
}

// The native controls report clicks to their parent, here the panel, and the events must still be
// raised on the control objects. The two radio buttons share that panel, so choosing the second
// has to clear the first in the object and in its window alike.
TEST(Controls, ClicksOfNativeControlsComeBackAsEvents) {
    TForm f;
    TPanel p(&f);
    TCheckBox cb(&p);
    TRadioButton r1(&p), r2(&p);
    TListBox lb(&p);
    lb.SetItems({L"a", L"b"});
    int cbClicks = 0, lbClicks = 0;
    cb.OnClick = [&] { ++cbClicks; };
    lb.OnClick = [&] { ++lbClicks; };
    f.Show();
    SendMessageW(cb.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(cb.Checked());
    EXPECT_EQ(SendMessageW(cb.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(r1.Handle(), BM_CLICK, 0, 0);
    SendMessageW(r2.Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(r1.Checked());
    EXPECT_TRUE(r2.Checked());
    EXPECT_EQ(SendMessageW(r1.Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // The click lands two pixels inside the second item's own rectangle, so the test does not
    // depend on the font's line height.
    RECT ir = lb.ItemRect(1);
    SendMessageW(lb.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ir.left + 2, ir.top + 2));
    SendMessageW(lb.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(ir.left + 2, ir.top + 2));
    EXPECT_EQ(lb.ItemIndex(), 1);
    EXPECT_EQ(cbClicks, 1);
    EXPECT_EQ(lbClicks, 1);
    f.Hide();
}

TEST(Controls, VirtualListsDrawOnlyTheRowsTheyShow) {
    TForm f;
    TListBox lb(&f);
    lb.SetAlign(TAlign::alClient);
    lb.SetStyle(TListBoxStyle::lbVirtualOwnerDraw);
    lb.SetItemHeight(16);
    std::vector<int> drawn;
    lb.OnDrawItem = [&](int index, HDC, const RECT& r, UINT) {
        EXPECT_EQ(r.bottom - r.top, 16);
        drawn.push_back(index);
    };
    lb.SetCount(100000);
    f.Show();
    // Rows drawn when the form was first shown are forgotten, so only those painted after the jump
    // to row 5000 are counted. UpdateWindow then makes the list paint at once, before the checks.
    drawn.clear();
    lb.SetTopIndex(5000);
    UpdateWindow(lb.Handle());
    ASSERT_FALSE(drawn.empty());
    EXPECT_GE(*std::min_element(drawn.begin(), drawn.end()), 5000);
    // At 16 pixels a row, 100 rows would need a list 1600 pixels high, so the limit fails if the
    // list draws far more than it shows.
    EXPECT_LT(drawn.size(), 100u);
    EXPECT_EQ(lb.Count(), 100000);
    lb.SetItemIndex(99999);
    EXPECT_EQ(lb.ItemIndex(), 99999);
    f.Hide();
}

TEST(Controls, SpeedButtonsOfAGroupStayDownOneAtATime) {
    TForm f;
    TSpeedButton a(&f), b(&f);
    b.SetLeft(30);
    for (TSpeedButton* s : {&a, &b}) s->SetGroupIndex(1);
    int clicks = 0;
    b.OnClick = [&] { ++clicks; };
    f.Show();
    // Pushed follows the mouse button and holds only between press and release, while Down is the
    // lasting state of a button in a group. The lambda checks the first, the test body the second.
    auto click = [](TSpeedButton& s) {
        SendMessageW(s.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        EXPECT_TRUE(s.Pushed());
        SendMessageW(s.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        EXPECT_FALSE(s.Pushed());
    };
    click(a);
    EXPECT_TRUE(a.Down());
    click(b);
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    click(b);  // the last one down stays down
    EXPECT_TRUE(b.Down());
    b.SetAllowAllUp(true);
    click(b);
    EXPECT_FALSE(b.Down());
    // Three of the four clicks went to b. The second of them changed nothing, as b was already
    // down and could not come up, yet it still counts as a click.
    EXPECT_EQ(clicks, 3);
    // A press that ends outside the button is no click.
    SendMessageW(b.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    // The release is at x = 300, far to the right of the button. OnClick depends on where the
    // mouse button comes up, so the count stays at 3.
    SendMessageW(b.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(300, 3));
    EXPECT_EQ(clicks, 3);
    // A child made after the window exists appears at once.
    TButton& late = f.Make<TButton>();
    late.SetAlign(TAlign::alBottom);
    EXPECT_TRUE(late.HandleAllocated());
    EXPECT_EQ(late.Top(), f.ClientHeight() - late.Height());
    f.Hide();
}

TEST(Controls, TreeViewAsksBeforeSelectingAndExpanding) {
    TForm f;
    TTreeView t(&f);
    t.SetAlign(TAlign::alClient);
    f.Show();
    TTreeNode a = t.AddNode(nullptr, L"a", 1);
    TTreeNode a1 = t.AddNode(a, L"a1", 2);
    TTreeNode b = t.AddNode(nullptr, L"b", 3);
    bool allowExpand = false, allowChange = false;
    std::vector<TTreeNode> changed;
    t.OnExpanding = [&](TTreeNode, bool& allow) { allow = allowExpand; };
    t.OnChanging = [&](TTreeNode, bool& allow) { allow = allowChange; };
    t.OnChange = [&](TTreeNode n) { changed.push_back(n); };
    // A refused expansion leaves the node closed. The flag is a local that the handler reads at
    // the time of the question, so the same handler allows the next attempt.
    t.Expand(a);
    EXPECT_FALSE(t.IsExpanded(a));
    allowExpand = true;
    t.Expand(a);
    EXPECT_TRUE(t.IsExpanded(a));
    t.SetSelected(b);
    EXPECT_NE(t.Selected(), b);
    allowChange = true;
    t.SetSelected(b);
    EXPECT_EQ(t.Selected(), b);
    // One entry only: the refused selection of b must not have raised OnChange, and the allowed
    // one must have raised it exactly once.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], b);
    EXPECT_EQ(t.NodeData(a1), 2);
    EXPECT_EQ(t.NodeText(a1), L"a1");
    // Walking the whole tree in display order.
    std::vector<std::wstring> order;
    // NextNode goes to a node's child before its sibling, so a1 comes between a and b, and a null
    // node ends the walk.
    for (TTreeNode n = t.RootNode(); n; n = t.NextNode(n)) order.push_back(t.NodeText(n));
    EXPECT_EQ(order, (std::vector<std::wstring>{L"a", L"a1", L"b"}));
    f.Hide();
}

// A tree gets its item tips when the mouse first comes over it, and they go with its window.
TEST(Controls, TreeViewGetsItsTipsWithTheFirstMouseMoveAndLosesThemWithItsWindow) {
    TForm f;
    // Made with new so that the test can destroy the tree, and its window, while the form is still
    // open.
    auto* t = new TTreeView(&f);
    t->SetBounds(0, 0, 60, 80);
    f.Show();
    t->AddNode(nullptr, L"a name wider than the tree", 1);
    HWND tree = t->Handle();
    EXPECT_EQ(TreeView_GetToolTips(tree), nullptr);
    SendMessageW(tree, WM_MOUSEMOVE, 0, MAKELPARAM(10, 5));
    HWND tips = TreeView_GetToolTips(tree);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(tree, GWL_STYLE) & TVS_NOTOOLTIPS, 0);
    SendMessageW(tree, WM_MOUSEMOVE, 0, MAKELPARAM(12, 5));
    EXPECT_EQ(TreeView_GetToolTips(tree), tips) << "made once";
    delete t;
    EXPECT_FALSE(IsWindow(tips));
    f.Hide();
}

// A window procedure stops every exception and hands it to the hook; a paint that threw still
// ends, so the window is validated and the paint's DC given back.
TEST(Controls, AnExceptionInAWindowProcedureReachesTheHookAndAPaintStillEnds) {
    // Static so that the hook's lambda can reach it without a capture. It outlives the test, and
    // it is emptied before each case.
    static std::vector<std::wstring> reported;
    struct TThrowing : TControl {
        using TControl::TControl;
        int Paints = 0;
        HDC PaintDc = nullptr;
        void Paint(HDC dc) override {
            ++Paints;
            PaintDc = dc;
            throw std::runtime_error("paint failed");
        }
    };
    TForm f;
    f.SetClientSize(200, 100);
    TThrowing c(&f);
    c.SetBounds(10, 10, 80, 40);
    c.OnMouseDown = [](TMouseButton, TShiftState, int, int) { throw std::runtime_error("click failed"); };
    c.OnKeyDown = [](WORD&, TShiftState) { throw 42; };
    // Installed before the form is shown, because showing it may already paint the control and
    // throw. Such early reports are dropped when the first case clears the list.
    SetWindowExceptionHook([](const std::wstring& text) { reported.push_back(text); });
    f.Show();
    struct Case {
        const char* name;
        std::function<void()> act;
        const wchar_t* what;
        const wchar_t* message;
    };
    // The messages are the hexadecimal numbers of WM_PAINT, WM_LBUTTONDOWN and WM_KEYDOWN. The
    // last handler throws a plain int, which has no text to report, so a fixed wording stands in
    // its place.
    const Case cases[] = {
        {"paint", [&] { InvalidateRect(c.Handle(), nullptr, FALSE); UpdateWindow(c.Handle()); }, L"paint failed",
         L"message 0x000F: "},
        {"mouse", [&] { SendMessageW(c.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }, L"click failed",
         L"message 0x0201: "},
        {"not a std::exception", [&] { SendMessageW(c.Handle(), WM_KEYDOWN, 'A', 0); }, L"unknown exception",
         L"message 0x0100: "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        reported.clear();
        k.act();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported[0].find(std::wstring(k.message) + k.what), std::wstring::npos) << WideToUtf8(reported[0]);
        EXPECT_NE(reported[0].find(ZantWindowClass()), std::wstring::npos) << WideToUtf8(reported[0]);
    }
    // The mouse case sends a press with no release after it, so a capture taken by that press is
    // given up here.
    ReleaseCapture();
    ASSERT_GE(c.Paints, 1);
    // No update region is left, so the window counts as painted although Paint threw. Otherwise
    // Windows would keep sending WM_PAINT, and each one would throw again.
    EXPECT_FALSE(GetUpdateRect(c.Handle(), nullptr, FALSE));
    EXPECT_EQ(ReleaseDC(c.Handle(), c.PaintDc), 0);  // EndPaint gave it back already
    SetWindowExceptionHook(nullptr);
    f.Hide();
}

TEST(Controls, WindowsReachTheirObjectsUnderOtherSubclassesAndNotAfterTheyAreDestroyed) {
    // What the object hears, and what a procedure put on top of ours by someone else hears.
    struct TRecording : TEdit {
        using TEdit::TEdit;
        std::vector<UINT> Heard;
        LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
            Heard.push_back(msg);
            return TEdit::WndProc(msg, wp, lp);
        }
    };
    // A window procedure is a plain function pointer and cannot capture, so the list and the
    // procedure to call next are static.
    static std::vector<UINT> above;
    static WNDPROC below = nullptr;
    auto onTop = [](HWND w) {
        above.clear();
        // Puts a foreign procedure above the window's own and keeps the replaced one, to which it
        // passes each message after noting it. Only this one window is covered: a new window of
        // the same object needs another call.
        below = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND wnd, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                above.push_back(m);
                return CallWindowProcW(below, wnd, m, wp, lp);
            })));
    };
    auto heard = [](const std::vector<UINT>& v, UINT m) { return std::count(v.begin(), v.end(), m) > 0; };
    TForm f;
    auto e = std::make_unique<TRecording>(&f);
    f.Handle();
    const HWND first = e->Handle();
    onTop(first);
    SetWindowTextW(first, L"typed");
    EXPECT_TRUE(heard(above, WM_SETTEXT));
    EXPECT_TRUE(heard(e->Heard, WM_SETTEXT)) << "through the procedure on top to the object";
    EXPECT_EQ(e->Text(), L"typed") << "and on to the edit control's own";
    // A new window for the same object; the old one, gone, is forgotten.
    e->RecreateWnd();
    const HWND second = e->Handle();
    ASSERT_NE(second, first);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(TControl::FromHandle(first), nullptr);
    EXPECT_EQ(TControl::FromHandle(second), e.get());
    // The text was set on the window, not through the object, and must still be carried over to
    // the new window.
    EXPECT_EQ(e->Text(), L"typed");
    // Destroyed with its object under a procedure on top: the chain runs to the end, and the
    // window is nobody's afterwards.
    onTop(second);
    e.reset();
    EXPECT_FALSE(IsWindow(second));
    // WM_NCDESTROY is the last message a window gets. Hearing it here shows that the object's end
    // did not cut off the procedure that sits above its own.
    EXPECT_TRUE(heard(above, WM_NCDESTROY)) << "the chain on top ran to the end";
    EXPECT_EQ(TControl::FromHandle(second), nullptr);
    // Windows that are not ours have no object.
    EXPECT_EQ(TControl::FromHandle(GetDesktopWindow()), nullptr);
}

// ---- dialogs seam

TEST(Controls, TheNativeProgressBarFollowsEveryChangeOfRangeAndPosition) {
    TForm f;
    TProgressBar bar(&f);
    bar.SetMax(200);
    bar.SetPosition(50);  // before the bar has a window
    ASSERT_NE(bar.Handle(), nullptr);
    struct TStep {
        const char* Name;
        std::function<void()> Change;
        int32_t Min, Max, Position;
    };
    // Each step builds on the one before. Lowering the maximum to 40 pulls the position down from
    // 50 to 40, and a position of 0 is raised to the minimum of 10. Raising the maximum to 1000
    // afterwards does not bring an old position back.
    const TStep steps[] = {
        {"made", [] {}, 0, 200, 50},
        {"same position", [&] { bar.SetPosition(50); }, 0, 200, 50},
        {"same maximum", [&] { bar.SetMax(200); }, 0, 200, 50},
        {"maximum below the position", [&] { bar.SetMax(40); }, 0, 40, 40},
        {"minimum raised", [&] { bar.SetMin(10); }, 10, 40, 40},
        {"position below the minimum", [&] { bar.SetPosition(0); }, 10, 40, 10},
        {"maximum raised, position kept", [&] { bar.SetMax(1000); }, 10, 1000, 10},
        {"position moved", [&] { bar.SetPosition(999); }, 10, 1000, 999},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Change();
        PBRANGE range{};
        // The structure receives both limits; the return value, which would hold just one of them,
        // is ignored. Reading range and position from the window shows that it was told of the
        // change, not only the object.
        SendMessageW(bar.Handle(), PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        EXPECT_EQ(range.iLow, s.Min);
        EXPECT_EQ(range.iHigh, s.Max);
        EXPECT_EQ(static_cast<int32_t>(SendMessageW(bar.Handle(), PBM_GETPOS, 0, 0)), s.Position);
        EXPECT_EQ(bar.Position(), s.Position);
    }
}

TEST(DialogSeam, AnInstalledServiceAnswersAndTheSystemOneComesBack) {
    // Overrides the message box alone and inherits the rest of the service. It answers No without
    // showing anything, so the test cannot stop at a dialog that waits for a user.
    struct TFake : TDialogService {
        std::wstring lastText;
        int MessageDlg(HWND, const std::wstring& text, const std::wstring&, UINT) override {
            lastText = text;
            return IDNO;
        }
    } fake;
    SetDialogService(&fake);
    EXPECT_EQ(ShowMessageBox(nullptr, L"Delete?", L"Zant", MB_YESNO), IDNO);
    EXPECT_EQ(fake.lastText, L"Delete?");
    // The fake lives on this test's stack, so it must be taken out before the test returns. Null
    // brings the system's service back, and the last check confirms that the fake is no longer in
    // use.
    SetDialogService(nullptr);
    EXPECT_NE(&Dialogs(), &fake);
}
