// The toolbar customiser over the main window's comparison-table toolbar: what it lists, and
// that adding, removing, moving, dragging, resetting and the text-label switch reach the
// toolbar's buttons at once.
#include "dialogs/ZANT_form_ToolCustom.h"

#include "dialogs/ZANT_unit_DialogEnv.h"
#include "tests/app/MainFormFixture.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Ids = std::vector<int32_t>;

// The model's side of the comparison in ExpectToolbar; ButtonIds gives the toolbar's side.
Ids CurrentIds(const TTool& tool) {
    Ids ids;
    for (int i = 0; i < tool.CurrentCount(); ++i) ids.push_back(tool.CurrentId(i));
    return ids;
}

// The ids behind the toolbar's buttons, 0 for a separator, -1 for a button of no known id.
Ids ButtonIds(const TToolBar& bar, const Ids& registered) {
    Ids ids;
    for (int i = 0; i < bar.ButtonCount(); ++i) {
        const TToolButton& b = bar.Button(i);
        // A button is traced back to its id through its action, by looking for the registered id
        // whose ToolButtonInfo has the same one. Id 0 is skipped in that search, since separators
        // are recognised by their kind. An action that no registered id has leaves -1, which makes
        // the comparison fail visibly.
        int32_t id = -1;
        if (b.Kind == TToolButtonKind::tbkSeparator) id = 0;
        else
            for (int32_t r : registered)
                if (r != 0 && ToolButtonInfo(r).Action == b.Action) id = r;
        ids.push_back(id);
    }
    return ids;
}

// Drops the image index that the model also returns, so that a caption can be used directly in an
// expression.
std::wstring AvailableCaption(const TTool& tool, int index) {
    int32_t image = 0;
    return tool.AvailableCaption(index, image);
}

// SendMessage returns after the click has been handled, so the effects can be checked on the next
// line without pumping messages.
void Tap(TControl& c) { SendMessageW(c.Handle(), BM_CLICK, 0, 0); }

// The point is in the client coordinates of the list itself; DragItem converts it when another
// list is the receiver.
POINT ItemCentre(const TListBox& list, int index) {
    const RECT r = list.ItemRect(index);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Presses on item `from` of source and lets go over item `to` of target, as a mouse drag does.
void DragItem(TListBox& source, int from, TListBox& target, int to) {
    const POINT a = ItemCentre(source, from);
    POINT b = ItemCentre(target, to);
    // The list where the press began gets the mouse messages until the button is released, so the
    // drop point must be expressed in that list's coordinates. When source and target are the same
    // list, this changes nothing.
    MapWindowPoints(target.Handle(), source.Handle(), &b, 1);
    SendMessageW(source.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
    SendMessageW(source.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
    SendMessageW(source.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
}

// The separator and 13 commands, 14 entries in all. The counts expected of the available list
// follow from this set.
const Ids kTableRegistered = {0, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};

// Starts each test from the same small toolbar, 21, 22, separator, 23, so that the expected lists
// can be worked out by hand. Dialog is a member and thus constructed before SetUp runs, which is
// why what depends on the main window is set up there.
class ToolCustomTest : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        ToolTable->ClearCurrent();
        for (int32_t id : {21, 22, 0, 23}) ToolTable->AddCurrent(id);
        // The calls above edit the model's list; this brings the toolbar's buttons into line with
        // it, as ExpectToolbar requires.
        ToolTable->RebuildButtons();
        // The icon size is looked up at each call, not fixed when the test starts.
        Dialog.ToolImages = [] { return SmallIconsUsed ? ActionImagesSmall : ActionImagesLarge; };
    }
    // The model and the toolbar show the same buttons, in the same order.
    void ExpectToolbar(const Ids& ids) {
        EXPECT_EQ(CurrentIds(*ToolTable), ids);
        EXPECT_EQ(ButtonIds(Form->tlbTable, kTableRegistered), ids);
    }
    Tform_ToolCustom Dialog;
};

TEST_F(ToolCustomTest, SetupListsTheCommandsNotShownAndTheSeparator) {
    ToolTable->SetShowCaptions(false);
    Dialog.Setup(*ToolTable, 670);
    ShowModalAnd(Dialog, [&] {
        EXPECT_EQ(Dialog.HelpContext(), 670);
        // 14 registered entries less the three commands on the toolbar gives 11. The separator is
        // on the toolbar too but stays available.
        EXPECT_EQ(Dialog.lbxAvailable.Count(), 11);
        EXPECT_EQ(Dialog.lbxCurrent.Count(), 4);
        EXPECT_EQ(ToolTable->IndexOfAvailable(0), 0);
        for (int32_t shown : {21, 22, 23}) EXPECT_EQ(ToolTable->IndexOfAvailable(shown), -1) << shown;
        EXPECT_EQ(Dialog.lbxAvailable.ItemIndex(), 0);
        EXPECT_EQ(Dialog.lbxCurrent.ItemIndex(), 0);
        EXPECT_FALSE(Dialog.chkTextLabels.Checked());
        // The first of four items is selected, so there is nowhere to move up to.
        EXPECT_FALSE(Dialog.btnMoveUp.Enabled());
        EXPECT_TRUE(Dialog.btnMoveDown.Enabled());
        EXPECT_EQ(Dialog.Caption(), L"Customize Toolbar");
        EXPECT_EQ(Dialog.btnAdd.Caption(), L"&Add ->");
        Tap(Dialog.btnClose);
    });
}

TEST_F(ToolCustomTest, AddingAndRemovingReachTheToolbarAtOnce) {
    Dialog.Setup(*ToolTable, 670);
    ShowModalAnd(Dialog, [&] {
        struct TStep {
            const char* name;
            TBKMBtnEx* button;
            int availableIndex, currentIndex;  // selected before the click; -1 leaves it
            Ids current;
            int availableCount, selectedAvailable, selectedCurrent;
        };
        // The index of 24 while the toolbar holds 21, 22 and 23, which is the case when the third
        // step runs.
        const int sep24 = 1;  // the available list: 0, 24, 25, ...
        // The steps share one dialog and build on each other, so their order matters: the toolbar
        // goes from 4 items to 5, 6, 7 and back to 6, 5, 4. An added item goes in front of the
        // selected one and becomes the selection. In the first step index 1 is 22, so the
        // separator lands at 1 and 22 moves to 2.
        const TStep steps[] = {
            // The separator stays available, so two can be added.
            {"separator before 22", &Dialog.btnAdd, 0, 1, {21, 0, 22, 0, 23}, 11, 0, 1},
            {"another separator", &Dialog.btnAdd, 0, 0, {0, 21, 0, 22, 0, 23}, 11, 0, 0},
            // A command leaves the available list; its index stays selected there.
            {"24 at the selected place", &Dialog.btnAdd, sep24, 2, {0, 21, 24, 0, 22, 0, 23}, 10, 1, 2},
            // A separator taken off is dropped, not listed again.
            {"remove a separator", &Dialog.btnRemove, -1, 0, {21, 24, 0, 22, 0, 23}, 10, 0, 0},
            // A command goes back in its sorted place and is selected there.
            {"remove 24", &Dialog.btnRemove, -1, 1, {21, 0, 22, 0, 23}, 11, 1, 1},
            // The last current item removed: the one before it is selected; 23 goes back after the separator.
            {"remove the last", &Dialog.btnRemove, -1, 4, {21, 0, 22, 0}, 12, 1, 3},
        };
        for (const TStep& s : steps) {
            SCOPED_TRACE(s.name);
            if (s.availableIndex >= 0) Dialog.lbxAvailable.SetItemIndex(s.availableIndex);
            Dialog.lbxCurrent.SetItemIndex(s.currentIndex);
            Tap(*s.button);
            ExpectToolbar(s.current);
            EXPECT_EQ(Dialog.lbxAvailable.Count(), s.availableCount);
            EXPECT_EQ(Dialog.lbxCurrent.Count(), static_cast<int>(s.current.size()));
            EXPECT_EQ(Dialog.lbxAvailable.ItemIndex(), s.selectedAvailable);
            EXPECT_EQ(Dialog.lbxCurrent.ItemIndex(), s.selectedCurrent);
        }
        // The last available command added: the list selects its new last item.
        const int last = Dialog.lbxAvailable.Count() - 1;
        // Read before the click, because afterwards this index is past the end of the available
        // list. The steps leave 12 available entries, so last is 11 and the selection must fall
        // back to 10.
        const std::wstring caption = AvailableCaption(*ToolTable, last);
        Dialog.lbxAvailable.SetItemIndex(last);
        // With the selection cleared there is no place to insert at, so the command goes behind
        // the four items left, at index 4.
        Dialog.lbxCurrent.SetItemIndex(-1);
        Tap(Dialog.btnAdd);
        EXPECT_EQ(Dialog.lbxAvailable.ItemIndex(), last - 1);
        EXPECT_EQ(Dialog.lbxCurrent.ItemIndex(), 4) << "appended when nothing is selected";
        int32_t image = 0;
        EXPECT_EQ(ToolTable->CurrentCaption(4, image), caption);
        EXPECT_EQ(Form->tlbTable.ButtonCount(), 5);
        Tap(Dialog.btnClose);
    });
}

TEST_F(ToolCustomTest, DoubleClicksAddAndRemove) {
    Dialog.Setup(*ToolTable, 670);
    ShowModalAnd(Dialog, [&] {
        Dialog.lbxAvailable.SetItemIndex(1);  // 24
        Dialog.lbxCurrent.SetItemIndex(-1);
        // A list box reports a double-click to its parent as WM_COMMAND, with its control id in
        // the low word and the notification in the high word. Sending that directly avoids
        // depending on mouse timing.
        SendMessageW(Dialog.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Dialog.lbxAvailable.Handle()), LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(Dialog.lbxAvailable.Handle()));
        ExpectToolbar({21, 22, 0, 23, 24});
        Dialog.lbxCurrent.SetItemIndex(0);
        SendMessageW(Dialog.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Dialog.lbxCurrent.Handle()), LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(Dialog.lbxCurrent.Handle()));
        // The double-click acts on the selected item, index 0, so 21 is removed and the others
        // keep their order.
        ExpectToolbar({22, 0, 23, 24});
        Tap(Dialog.btnClose);
    });
}

TEST_F(ToolCustomTest, MovingKeepsTheItemSelectedAndStopsAtTheEnds) {
    Dialog.Setup(*ToolTable, 670);
    ShowModalAnd(Dialog, [&] {
        struct TMove {
            TBKMBtnEx* button;
            int selected;
            Ids current;
            int selectedAfter;
            bool upEnabled, downEnabled;
        };
        // Each move starts from the order the previous one left. From 21, 22, 0, 23, moving index
        // 0 down gives 22, 21, 0, 23; moving the separator at 2 down puts it last, where Down is
        // disabled; moving index 1 up brings 21 back to the front, where Up is disabled.
        const TMove moves[] = {
            {&Dialog.btnMoveDown, 0, {22, 21, 0, 23}, 1, true, true},
            {&Dialog.btnMoveDown, 2, {22, 21, 23, 0}, 3, true, false},
            {&Dialog.btnMoveUp, 1, {21, 22, 23, 0}, 0, false, true},
        };
        for (const TMove& m : moves) {
            SCOPED_TRACE(m.selected);
            Dialog.lbxCurrent.SetItemIndex(m.selected);
            Tap(*m.button);
            ExpectToolbar(m.current);
            EXPECT_EQ(Dialog.lbxCurrent.ItemIndex(), m.selectedAfter);
            EXPECT_EQ(Dialog.btnMoveUp.Enabled(), m.upEnabled);
            EXPECT_EQ(Dialog.btnMoveDown.Enabled(), m.downEnabled);
        }
        // A click in the list follows the selection.
        const POINT last = ItemCentre(Dialog.lbxCurrent, 3);
        // Real mouse messages are used because the buttons must also follow a selection made by
        // the user, not just one set through SetItemIndex.
        SendMessageW(Dialog.lbxCurrent.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(last.x, last.y));
        SendMessageW(Dialog.lbxCurrent.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(last.x, last.y));
        EXPECT_EQ(Dialog.lbxCurrent.ItemIndex(), 3);
        EXPECT_TRUE(Dialog.btnMoveUp.Enabled());
        EXPECT_FALSE(Dialog.btnMoveDown.Enabled());
        // With one button left neither move is possible.
        for (int i = 0; i < 3; ++i) {
            // The first item is removed three times, so 21, 22 and 23 go and the separator stays.
            // As both first and last item it disables both buttons.
            Dialog.lbxCurrent.SetItemIndex(0);
            Tap(Dialog.btnRemove);
        }
        ExpectToolbar({0});
        EXPECT_FALSE(Dialog.btnMoveUp.Enabled());
        EXPECT_FALSE(Dialog.btnMoveDown.Enabled());
        Tap(Dialog.btnClose);
    });
}

TEST_F(ToolCustomTest, DraggingOntoTheCurrentListMovesOrInserts) {
    Dialog.Setup(*ToolTable, 670);
    ShowModalAnd(Dialog, [&] {
        // A current item dropped on another takes its place.
        DragItem(Dialog.lbxCurrent, 0, Dialog.lbxCurrent, 3);
        // The dragged item ends at the index it was dropped on: 21 is taken out, the rest close
        // up, and it goes in at 3. Inserting it in front of the old item 3 would give 22, 0, 21,
        // 23 instead.
        ExpectToolbar({22, 0, 23, 21});
        EXPECT_EQ(Dialog.lbxCurrent.ItemIndex(), 3);
        // An available item dropped on the selected current item is refused.
        DragItem(Dialog.lbxAvailable, 1, Dialog.lbxCurrent, 3);
        // Item 3 is still selected from the move above, which is what makes this drop a refused
        // one.
        ExpectToolbar({22, 0, 23, 21});
        EXPECT_FALSE(Dialog.CanDropOnCurrent(Dialog.lbxAvailable, 3));
        // On another item it is inserted there.
        DragItem(Dialog.lbxAvailable, 1, Dialog.lbxCurrent, 1);
        // The same available item, 24, is now accepted because index 1 is not the selected item.
        // It takes that index and the separator moves to 2.
        ExpectToolbar({22, 24, 0, 23, 21});
        EXPECT_EQ(Dialog.lbxCurrent.ItemIndex(), 1);
        // Let go outside the current list: nothing changes.
        DragItem(Dialog.lbxAvailable, 1, Dialog.lbxAvailable, 2);
        ExpectToolbar({22, 24, 0, 23, 21});
        Tap(Dialog.btnClose);
    });
}

TEST_F(ToolCustomTest, ResetAndTheLabelSwitchApplyAtOnce) {
    ToolTable->SetShowCaptions(false);
    Dialog.Setup(*ToolTable, 670);
    ShowModalAnd(Dialog, [&] {
        Dialog.chkTextLabels.SetChecked(true);
        // The switch has to reach both the model and the visible toolbar, so both are checked.
        EXPECT_TRUE(ToolTable->ShowCaptions);
        EXPECT_TRUE(Form->tlbTable.ShowCaptions());
        // A selection away from the top, so that finding index 0 selected afterwards shows that
        // the reset moved it.
        Dialog.lbxCurrent.SetItemIndex(2);
        Tap(Dialog.btnReset);
        // 14 buttons, three of them separators, so 11 of the 13 commands are in use. The two left
        // over and the separator make the 3 available entries expected below.
        const Ids defaults = {21, 22, 23, 24, 32, 0, 25, 33, 26, 0, 30, 31, 0, 27};
        ExpectToolbar(defaults);
        EXPECT_EQ(Dialog.lbxCurrent.Count(), static_cast<int>(defaults.size()));
        EXPECT_EQ(Dialog.lbxAvailable.Count(), 3);  // the separator, 28 and 29
        EXPECT_EQ(Dialog.lbxCurrent.ItemIndex(), 0);
        EXPECT_EQ(Dialog.lbxAvailable.ItemIndex(), 0);
        EXPECT_FALSE(Dialog.btnMoveUp.Enabled());
        Dialog.chkTextLabels.SetChecked(false);
        EXPECT_FALSE(Form->tlbTable.ShowCaptions());
        Tap(Dialog.btnClose);
    });
    // Checked after the window has closed: changes apply as they are made, and Close does not
    // restore the four buttons the test started with.
    EXPECT_EQ(CurrentIds(*ToolTable).size(), 14u) << "closing keeps the changes";
}

// The window fits its contents at the usual and at a large UI font.
TEST_F(ToolCustomTest, ControlsStandInsideTheWindowAndApart) {
    // The scale counts in halves: 2 keeps the font's height and 3 makes it one and a half times as
    // large.
    for (int scale : {2, 3}) {
        TFont font;
        // Multiplying before dividing matters with integers: a height of 12 gives 18 at scale 3,
        // whereas 3 / 2 on its own would be 1 and leave the font unchanged.
        font.SetHeight(font.Height() * scale / 2);
        // The environment keeps a pointer to a font that lives for one pass of the loop. It is set
        // before Setup and has to be cleared before the pass ends.
        DialogEnv.UIFont = &font;
        Dialog.Setup(*ToolTable, 660);
        ShowModalAnd(Dialog, [&] {
            SCOPED_TRACE(scale);
            const RECT client = Dialog.ClientRect();
            std::vector<RECT> rects;
            for (TControl* c : Dialog.Controls()) {
                RECT r;
                GetWindowRect(c->Handle(), &r);
                // GetWindowRect gives screen coordinates. Treating the rectangle as two points
                // converts both corners to the dialog's client area, where they can be compared
                // with client.
                MapWindowPoints(nullptr, Dialog.Handle(), reinterpret_cast<POINT*>(&r), 2);
                EXPECT_GE(r.left, client.left);
                EXPECT_GE(r.top, client.top);
                EXPECT_LE(r.right, client.right);
                EXPECT_LE(r.bottom, client.bottom);
                // Each control is checked against those before it, which covers each pair once.
                // Controls may touch, since IntersectRect reports no overlap for a shared edge.
                for (const RECT& o : rects) {
                    RECT both;
                    EXPECT_FALSE(IntersectRect(&both, &r, &o)) << WideToUtf8(c->Caption());
                }
                rects.push_back(r);
            }
            // Every caption fits its list, icon included.
            for (int i = 0; i < ToolTable->AvailableCount(); ++i)
                EXPECT_LT(TextWidthIn(Dialog.Font(), AvailableCaption(*ToolTable, i)) + 16,
                          Dialog.lbxAvailable.ClientRect().right);
            CaptureDialog(Dialog, scale == 2 ? L"tool_custom" : L"large_tool_custom");
            Tap(Dialog.btnClose);
        });
        DialogEnv.UIFont = nullptr;
    }
}

// The toolbars' menus open the customiser on the toolbar they were opened on.
TEST_F(ToolCustomTest, TheMenuTagChoosesTheToolbarAndItsHelpPage) {
    // These two tests use the dialog that the main window opens, not the fixture's own. It is
    // created up front so that the callback can be attached before it is shown.
    Tform_ToolCustom* dialog = CreateForm_ToolCustom();
    const struct {
        // In this table 21 to 23 are menu tags that select a toolbar, not the button ids used in
        // the other tests.
        intptr_t tag;
        TTool* model;
        int help;
    } cases[] = {{21, ToolTrees.get(), 660}, {22, ToolTable.get(), 670}, {23, ToolBasket.get(), 650}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Starts as null, so the test fails if the dialog is not shown or is bound to no toolbar.
        TTool* bound = nullptr;
        int help = 0;
        // Registered before the call, because CustomizeToolbar shows the dialog modally. The
        // callback reads what it needs and then presses Close, which lets the call return.
        WhenShown(*dialog, [&] {
            bound = dialog->Tool();
            help = dialog->HelpContext();
            Tap(dialog->btnClose);
        });
        EXPECT_TRUE(Form->CustomizeToolbar(c.tag));
        EXPECT_EQ(bound, c.model);
        EXPECT_EQ(help, c.help);
    }
    // Tags just outside the range, and 0, must be turned down with false.
    for (intptr_t other : {0, 20, 24}) EXPECT_FALSE(Form->CustomizeToolbar(other)) << other;
}

TEST_F(ToolCustomTest, TheToolbarsMenuOpensItOnTheToolbarItWasOpenedOn) {
    Tform_ToolCustom* dialog = CreateForm_ToolCustom();
    for (auto [bar, model] : {std::pair{&Form->tlbTable, ToolTable.get()}, std::pair{&Form->tlbBasket, ToolBasket.get()}}) {
        TTool* bound = nullptr;
        WhenShown(*dialog, [&] {
            bound = dialog->Tool();
            Tap(dialog->btnClose);
        });
        // Stands in for the user's choice from the popup menu. An item that is missing, hidden or
        // disabled yields null, so nothing is chosen, the dialog stays closed and bound remains
        // null.
        TPopupMenu::ChooseForTest = [](TPopupMenu& menu) -> TMenuItem* {
            TMenuItem* item = menu.Items().Find(L"mnuTool_Customize");
            return item && item->Visible() && item->Enabled() ? item : nullptr;
        };
        // Sent to the toolbar under test, since the menu must act on the toolbar it was opened on.
        // The dialog callback and the menu hook both have to be in place by now, because the whole
        // exchange takes place inside this call.
        SendMessageW(bar->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar->Handle()), MAKELPARAM(5, 5));
        // The hook is static and would otherwise go on answering menus opened later.
        TPopupMenu::ChooseForTest = nullptr;
        EXPECT_EQ(bound, model);
    }
}

}  // namespace
