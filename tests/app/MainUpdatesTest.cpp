// The enable and check rules of the main window's actions over made-up state snapshots, and in the
// real main window the states that are no action rows: the check marks of the tree options, the
// active side, the visibility combo box and the menu bar's buttons.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The constant exists for the call in its initializer, which runs with the other globals and so
// ahead of the test bodies.
const bool KUnmanaged = UseUnmanagedTestWindows();

using TState = TMainActionState;

// Trees and table shown over a comparison with rows, nothing running, the active tree focused on a
// folder it can leave, collapse, delete and that differs from the other tree's.
TState Ready() {
    // Fields not set here keep their defaults, and the cases lean on them: NoOperation has to
    // start true, and StoreBusy, PieScanning and ContentMode false, or the rows that change
    // nothing would give other results.
    TState s;
    s.ViewState = vsTreesTable;
    s.TreeFocused = true;
    s.ActiveTreeFocused = true;
    s.Compared = true;
    s.ViewRows = 4;
    // These flags start true so that a case can turn off a single one and show that this flag
    // alone disables the rule. A flag that started false would let such a case pass for the wrong
    // reason.
    s.TreeCanGoUp = s.TreeHasExpandedRoot = s.TreeHasHistory = s.TreesDiffer = true;
    s.TreeOnFileSystem = s.TreeCanDelete = true;
    return s;
}

void Busy(TState& s) { s.StoreBusy = true; }
void TreesOnly(TState& s) { s.ViewState = vsTrees; }
void TableOnly(TState& s) { s.ViewState = vsTable; }
void Pie(TState& s) { s.ViewState = vsDiskPie; }
void NotCompared(TState& s) { s.Compared = false; }
void Operation(TState& s) { s.NoOperation = false; }
// Both flags go down together: TreeFocused stands for either tree, ActiveTreeFocused for the one
// on the active side.
void NothingFocused(TState& s) { s.TreeFocused = s.ActiveTreeFocused = false; }
// The tree flags are cleared as well, so a rule that still holds here, such as the one for delete,
// holds because of the table and not because of a tree left focused.
void TableFocused(TState& s) { s.TreeFocused = s.ActiveTreeFocused = false, s.TableFocused = true; }
// TreeFocused stays true, which separates a rule that needs the active tree from one content with
// either tree.
void OtherTreeFocused(TState& s) { s.ActiveTreeFocused = false; }

TEST(ActionRules, EnableTheActionsByTheWindowsState) {
    struct TCase {
        const char* Rule;
        TEnableRule Fn;
        // Null leaves the state as Ready() made it. A plain function pointer is enough because the
        // lambdas in the table capture nothing; one with a capture would not convert.
        void (*Change)(TState&);
        bool Enabled;
    };
    // A rule's rows are read against each other. Delete holds with the table focused, yet fails
    // once the store is busy or only the trees are shown, so focus alone does not decide it.
    // Likewise the views rule holds while the store is busy but not during a disk usage scan.
    const TCase cases[] = {
        {"sorting", RuleSorting, nullptr, true},
        {"sorting", RuleSorting, Busy, false},
        {"sorting", RuleSorting, NotCompared, false},
        {"sorting", RuleSorting, TreesOnly, false},
        {"views", RuleViews, nullptr, true},
        {"views", RuleViews, Busy, true},
        {"views", RuleViews, Pie, true},
        {"views", RuleViews, [](TState& s) { s.PieScanning = true; }, false},
        {"not pie", RuleNotPie, TableOnly, true},
        {"not pie", RuleNotPie, Pie, false},
        {"refresh tree", RuleRefreshTree, nullptr, true},
        {"refresh tree", RuleRefreshTree, Busy, false},
        {"refresh tree", RuleRefreshTree, TableOnly, false},
        {"up", RuleTreeUp, nullptr, true},
        {"up", RuleTreeUp, [](TState& s) { s.TreeCanGoUp = false; }, false},
        {"up", RuleTreeUp, Operation, false},
        {"up", RuleTreeUp, Busy, true},  // a scan reads the store, not the trees
        {"up", RuleTreeUp, TableOnly, false},
        {"collapse", RuleTreeCollapse, [](TState& s) { s.TreeHasExpandedRoot = false; }, false},
        {"collapse", RuleTreeCollapse, Operation, false},
        {"history", RuleTreeHistory, nullptr, true},
        {"history", RuleTreeHistory, [](TState& s) { s.TreeHasHistory = false; }, false},
        {"same paths", RuleSynchronizePath, nullptr, true},
        {"same paths", RuleSynchronizePath, [](TState& s) { s.TreesDiffer = false; }, false},
        {"same paths", RuleSynchronizePath, Pie, false},
        {"properties", RuleProperties, nullptr, true},
        {"properties", RuleProperties, TableFocused, true},
        {"properties", RuleProperties, NothingFocused, false},
        {"create folder", RuleCreateDir, nullptr, true},
        {"create folder", RuleCreateDir, OtherTreeFocused, false},
        {"create folder", RuleCreateDir, [](TState& s) { s.TreeOnFileSystem = false; }, false},
        {"create folder", RuleCreateDir, Busy, false},
        {"create folder", RuleCreateDir, TableOnly, false},
        {"delete", RuleDeleteDir, nullptr, true},
        {"delete", RuleDeleteDir, [](TState& s) { s.TreeCanDelete = false; }, false},
        {"delete", RuleDeleteDir, TableFocused, true},  // the table's selected files
        {"delete", RuleDeleteDir, [](TState& s) { TableFocused(s), Busy(s); }, false},
        {"delete", RuleDeleteDir, [](TState& s) { TableFocused(s), TreesOnly(s); }, false},
        {"delete", RuleDeleteDir, NothingFocused, false},
        {"rename", RuleRenameDir, nullptr, true},
        {"rename", RuleRenameDir, TableFocused, false},
        {"rename", RuleRenameDir, [](TState& s) { s.TreeCanDelete = false; }, false},
        {"report", RuleComparisonReport, TableOnly, true},
        {"report", RuleComparisonReport, NotCompared, false},
        {"report", RuleComparisonReport, Busy, false},
        {"report", RuleComparisonReport, Pie, false},
        {"table idle", RuleTableIdle, NotCompared, true},
        {"table idle", RuleTableIdle, TreesOnly, false},
        {"table idle", RuleTableIdle, Busy, false},
        {"visibility", RuleVisibility, NotCompared, true},
        {"visibility", RuleVisibility, TreesOnly, false},
        {"visibility", RuleVisibility, Busy, false},
        {"content visibility", RuleContentVisibility, nullptr, false},
        {"content visibility", RuleContentVisibility, [](TState& s) { s.ContentMode = true; }, true},
        {"content visibility", RuleContentVisibility, [](TState& s) { s.ContentMode = true, TreesOnly(s); }, false},
        {"favourites", RuleFavorites, TableOnly, false},
        {"trees", RuleTrees, TreesOnly, true},
        {"trees", RuleTrees, Pie, false},
    };
    for (const TCase& c : cases) {
        // The state is made anew for every case because Change writes to it; a shared one would
        // carry the changes of earlier rows into later ones.
        TState s = Ready();
        if (c.Change) c.Change(s);
        // Several rows share a rule name, so the message adds the zero-based index: "up (case 16)"
        // is the row with Busy. The subtraction works because c is a reference into the array; a
        // copy would have an unrelated address.
        EXPECT_EQ(c.Fn(s), c.Enabled) << c.Rule << " (case " << (&c - cases) << ")";
    }
}

TEST(ActionRules, CheckTheTreeOptionsOfTheActiveSide) {
    struct TCase {
        bool Left;
        // Two bits per side: 0x01 single click and 0x02 auto expand for the left tree, 0x04 and
        // 0x08 for the right one.
        int32_t Options;  // TreesCheckContainer
        bool SingleClick, AutoExpand;
    };
    // The third row of each side sets both bits of the other side. With the left side active, 0x0C
    // is 0x04 | 0x08, so neither option may show as checked.
    const TCase cases[] = {
        {true, 0x01, true, false}, {true, 0x02, false, true}, {true, 0x0C, false, false},
        {false, 0x04, true, false}, {false, 0x08, false, true}, {false, 0x03, false, false},
    };
    for (const TCase& c : cases) {
        TState s = Ready();
        s.LeftSideActive = c.Left;
        s.TreesChecks = c.Options;
        EXPECT_EQ(CheckSingleClick(s), c.SingleClick) << c.Left << " " << c.Options;
        EXPECT_EQ(CheckAutoExpand(s), c.AutoExpand) << c.Left << " " << c.Options;
    }
}

// ---------------------------------------------------------------- in the main window

class ActionUpdates : public TMainFormTest {
protected:
    // The busy flag is dropped before the base class tears down, so that no pretended job is still
    // in force at that point.
    void TearDown() override {
        DoRun->ScanBusy = false;
        TMainFormTest::TearDown();
    }
    // Finds the button by the address of its drop-down menu, so the order of the buttons may
    // change freely. A menu without a button is reported as a failure, since the returned false
    // alone would satisfy a caller that expects a disabled button.
    bool MenuButtonEnabled(TPopupMenu& menu) {
        for (int i = 0; i < Form->tbMenu.ButtonCount(); ++i)
            if (Form->tbMenu.Button(i).DropDownMenu == &menu) return Form->tbMenu.ButtonEnabled(i);
        ADD_FAILURE() << "no menu button";
        return false;
    }
    // A name that finds no item gives the same false as a disabled item.
    bool MainMenuItemEnabled(const wchar_t* name) {
        TMenuItem* item = Form->pupMainMenu.Items().Find(name);
        return item && item->Enabled();
    }
};

TEST_F(ActionUpdates, TheFocusedTreeIsTheActiveSideWhoseOptionsAreChecked) {
    // The options are a global that outlives the form, so the old value is put back at the end.
    // The checks between are EXPECTs, which do not leave the function; an ASSERT would skip the
    // restore.
    const int32_t saved = TreesCheckContainer;
    TreesCheckContainer = 0x01 | 0x08;  // left: single click; right: auto expand
    Form->actShowTreesExecute();
    Form->Show();
    ProcessMessages();
    struct TCase {
        bool Left;
        bool SingleClick, AutoExpand;
    };
    // With the options at 0x09, the right side has 0x08 and shows auto expand, the left side has
    // 0x01 and shows single click. Left comes last because the check after the loop expects the
    // left side to be active still.
    for (const TCase& c : {TCase{false, false, true}, TCase{true, true, false}}) {
        SetFocus((c.Left ? Form->TreeViewL : Form->TreeViewR)->Handle());
        ProcessMessages();
        Form->UpdateActions();
        EXPECT_EQ(Form->LeftSideActive, c.Left ? 1 : 0);
        EXPECT_EQ(Form->actSingleClick->Checked(), c.SingleClick) << c.Left;
        EXPECT_EQ(Form->actAutoExpand->Checked(), c.AutoExpand) << c.Left;
    }
    // The focus elsewhere keeps the side.
    SetFocus(Form->cmbVisibilityFilter.Handle());
    // Neither tree has the focus now, so the update must keep the side from the last pass of the
    // loop instead of falling back to a default.
    Form->UpdateActions();
    EXPECT_EQ(Form->LeftSideActive, 1);
    TreesCheckContainer = saved;
}

// The basket belongs to the trees: its menu and menu button wait for a view with the trees.
TEST_F(ActionUpdates, TheBasketMenuAndItsButtonWaitForTheTrees) {
    Form->Show();
    struct TCase {
        const char* View;
        void (Tform_Main::*Show)();
        bool Enabled;
    } cases[] = {{"trees", &Tform_Main::actShowTreesExecute, true},
                 {"table", &Tform_Main::actShowCompareExecute, false},
                 {"disk usage", &Tform_Main::actDiskPieExecute, false},
                 {"trees again", &Tform_Main::actShowTreesExecute, true}};
    // The cases run in order on one form, so each starts from the view before it. The last returns
    // to the trees after disk usage and shows that the basket is enabled again, not just disabled
    // once.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.View);
        (Form.get()->*c.Show)();
        Form->UpdateActions();
        // The action, its main menu item and the menu button are read separately, as one could be
        // updated without the others.
        EXPECT_EQ(Form->actDirectoryBasket->Enabled(), c.Enabled);
        EXPECT_EQ(MainMenuItemEnabled(L"mnuBasket"), c.Enabled);
        EXPECT_EQ(MenuButtonEnabled(Form->pupBasket), c.Enabled);
    }
}

TEST_F(ActionUpdates, TheFilterBarAndTheMenuButtonsWaitForTheTable) {
    Form->actShowTreesExecute();
    Form->Show();
    Form->UpdateActions();
    EXPECT_FALSE(Form->cmbVisibilityFilter.Enabled());
    EXPECT_FALSE(MenuButtonEnabled(Form->pupShow));
    EXPECT_FALSE(MenuButtonEnabled(Form->pupFileOperations));
    EXPECT_FALSE(MainMenuItemEnabled(L"mnuShow"));
    // The view menu stays usable without the table, which shows that the disabled buttons above
    // are not the effect of a wholly disabled menu bar.
    EXPECT_TRUE(MenuButtonEnabled(Form->pupView));

    Form->actShowCompareExecute();
    Form->UpdateActions();
    // The table is shown but still has no rows: the filter and the file operations need just the
    // view, as in the "visibility" case with NotCompared.
    EXPECT_TRUE(Form->cmbVisibilityFilter.Enabled());
    EXPECT_TRUE(MenuButtonEnabled(Form->pupShow));
    EXPECT_TRUE(MenuButtonEnabled(Form->pupFileOperations));
    EXPECT_TRUE(MainMenuItemEnabled(L"mnuFileOperations"));
    // Marks need rows.
    EXPECT_FALSE(MenuButtonEnabled(Form->pupMark));
    TScanData& store = *DoRun->ScanData;
    // The rows are made by hand instead of by a scan: a left and a right root of pair 0 and a
    // single left file, enough for the mark menu.
    TStoreBuilder b(store);
    const int left = b.Root(0, 0, L"C:\\zant_none_l\\");
    b.Root(0, 1, L"C:\\zant_none_r\\");
    b.File(left, L"a.txt", 1);
    ASSERT_TRUE(b.Finish());
    // The view is built from the finished store, then the table is filled from it, and the actions
    // are updated last so that they see the new rows.
    Form->BuildCompareView(store);
    Form->FillCompareTable();
    Form->UpdateActions();
    EXPECT_TRUE(MenuButtonEnabled(Form->pupMark));

    // While a job uses the store, nothing filters or marks it.
    DoRun->ScanBusy = true;
    // Just the flag is raised and no job runs, so the rows and the view stay as they were and the
    // changes below come from the flag alone.
    Form->UpdateActions();
    EXPECT_FALSE(Form->cmbVisibilityFilter.Enabled());
    EXPECT_FALSE(MenuButtonEnabled(Form->pupShow));
    EXPECT_FALSE(Form->actFromLeft->Enabled());
    DoRun->ScanBusy = false;
    // Clearing the flag must be enough to bring the menu back, without a new view or a refilled
    // table.
    Form->UpdateActions();
    EXPECT_TRUE(MenuButtonEnabled(Form->pupShow));
}

}  // namespace
