// The figures the main window's enable rules read at every idle moment (the selected files, the
// files marked for a copy on each side) are kept by the store as the person changes the table,
// not counted over the rows at each idle: after every kind of change they equal a full count of
// the rows, and the commands that follow them are offered by it. Real folders, compared,
// filtered and refreshed through the window's commands.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "dialogs/ZANT_form_FileFilter.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "engine/ZANT_unit_DoRun.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

using enum Tform_Main::TColumnKind;

// Fixture with two real folder trees in a temporary directory and a window already showing the
// compared table. The helpers drive it with window messages and commands, and ExpectCounted checks
// the outcome after each change.
class MainFigures : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        CreateProgramWindowsNamed({L"form_FileFilter"});
        Form->actShowTreesCompare->Execute();
        ConfirmationsContainer |= 0x80;  // no question about patterns before a comparison
        GeneralCheckContainer &= ~0x01;  // no settings file written on closing
        RecompareCheckContainer = 0;
        SyncFormContainer = sfMarksMode;
        // Starts from a newly built filter, so masks left in the global by another test cannot
        // hide rows here.
        TableFileFilter = std::make_unique<TFileFilter>();
        LocalAppDataFolder = Dir / L"appdata";
        // The trailing backslash matters: the file names below are appended directly, as in Left +
        // L"sub\\m.log".
        Left = Dir / L"L\\";
        Right = Dir / L"R\\";
        // Equal pairs, pairs of other sizes, and files on one side only, in two folders.
        for (const std::wstring& side : {Left, Right})
            for (const wchar_t* name : {L"a.txt", L"sub\\e.txt", L"sub\\f.log"}) ASSERT_TRUE(WriteTestFile(side + name, "x"));
        // Two bytes on the left against three on the right, so these pairs differ by size whatever
        // their times are.
        for (const wchar_t* name : {L"b.txt", L"c.log", L"sub\\g.txt"}) {
            ASSERT_TRUE(WriteTestFile(Left + name, "xx"));
            ASSERT_TRUE(WriteTestFile(Right + name, "xxx"));
        }
        ASSERT_TRUE(WriteTestFile(Left + L"l.txt", "x"));
        ASSERT_TRUE(WriteTestFile(Left + L"sub\\m.log", "x"));
        ASSERT_TRUE(WriteTestFile(Right + L"r.txt", "x"));
        ASSERT_TRUE(WriteTestFile(Right + L"sub\\s.log", "x"));
    }
    void TearDown() override {
        // DoRun can still be null if SetUp failed early. A running comparison is stopped and
        // waited for, up to 10 seconds, before the base class tears down what it may still be
        // using.
        if (DoRun) {
            DoRun->StopAll();
            PumpUntil([] { return !DoRun->IsBusy(); }, 10000);
        }
        TMainFormTest::TearDown();
    }

    TScanData& Store() { return *DoRun->ScanData; }
    TBKM_DGrid& Grid() { return *Form->SG1; }
    int Row(const wchar_t* name) { return RowOf(Store(), name); }

    // A press and release at the centre of a cell (of the M column: on the mark image).
    void Click(int col, int row, WPARAM keys = 0) {
        // The rectangle is empty when the cell is not in view. The assertion then leaves only this
        // helper, so the calling step carries on without the click.
        RECT r = Grid().CellRect(col, row);
        ASSERT_FALSE(IsRectEmpty(&r)) << "cell " << col << "," << row << " not in the window";
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(Grid().Handle(), WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
        SendMessageW(Grid().Handle(), WM_LBUTTONUP, keys, at);
    }
    // The left name column is clicked even for a file that exists only on the right, such as
    // r.txt: the name just picks the row.
    void ClickName(const wchar_t* name, WPARAM keys = 0) { Click(Form->ColumnIndexes[colNameL], Row(name), keys); }
    void Key(WORD key, TShiftState shift = 0) {
        // The modifier is held until the function returns, so it covers both the press and the
        // release.
        THeldKeys held(shift);
        SendMessageW(Grid().Handle(), WM_KEYDOWN, key, 1);
        SendMessageW(Grid().Handle(), WM_KEYUP, key, 0xC0000001);
    }
    // Paths are compared with their trailing backslash, as in "sub\\". If none matches, the
    // navigator stays on its current row and nothing is reported.
    void NavigatorRow(const std::wstring& relPath) {
        for (int32_t nav = 0; nav < Store().TreeRowCount(); ++nav)
            if (Store().GetTreeRelPath(nav) == relPath) Form->SG2->SetRow(nav);
    }
    // Returns false after 60 seconds, so a comparison that never ends fails the step instead of
    // hanging the test.
    bool WaitIdle() { return PumpUntil([] { return !DoRun->IsBusy(); }, 60000); }

    // The window's snapshot and the store's kept figures against a full count of the rows; the
    // commands that depend on them as the person finds them.
    void ExpectCounted() {
        // Messages posted by the change are delivered first, so the figures are read once it has
        // settled.
        ProcessMessages();
        TCmpStats left, right;
        Store().CalcListStats(Store().lstShadow, left, right);
        const TRowFigures& kept = Store().RowFigures();
        // Index 0 is the left side and 1 the right. Checking them apart catches a count booked to
        // the wrong side: 2 and 1 kept as 1 and 2 would still add up to 3.
        EXPECT_EQ(kept.Selected[0], left.SelectedCount);
        EXPECT_EQ(kept.Selected[1], right.SelectedCount);
        EXPECT_EQ(kept.Marked[0], left.MarkedCount);
        EXPECT_EQ(kept.Marked[1], right.MarkedCount);
        const TMainActionState state = Form->ActionState();
        const int32_t selected = left.SelectedCount + right.SelectedCount, marked = left.MarkedCount + right.MarkedCount;
        EXPECT_EQ(state.SelectedFiles, selected);
        EXPECT_EQ(state.SyncMarkedFiles, marked);
        // The enabled states are brought up to date here, so this must come before the two checks
        // below. One file on either side is enough to enable a command.
        Form->UpdateActions();
        EXPECT_EQ(Form->actChangeAttributes->Enabled(), selected > 0);
        EXPECT_EQ(Form->actSynchronize->Enabled(), marked > 0);
    }

    TTempDir Dir{L"mainfig"};
    std::wstring Left, Right;
};

}  // namespace

TEST_F(MainFigures, TheFiguresTheCommandsFollowEqualAFullCountAfterEveryChange) {
    Form->TreeViewL->SelectPath(Left, nullptr);
    Form->TreeViewR->SelectPath(Right, nullptr);
    Form->UpdateActions();
    const int m = Form->ColumnIndexes[colM];
    // Builds a step that executes one command and fails if it is refused. The member pointer is
    // captured by value because the step runs after this call has returned.
    auto command = [&](TAction* Tform_Main::*action) {
        return [this, action] { ASSERT_TRUE((Form.get()->*action)->Execute()); };
    };
    struct TStep {
        const char* Name;
        std::function<void()> Change;
    };
    // The order matters: each step starts from the selection, marks, filter and sorting left by
    // the ones before it.
    const TStep steps[] = {
        {"compared", [&] {
             ASSERT_TRUE(Form->actSubDirs->Execute());
             ASSERT_TRUE(WaitIdle());
             // Ten file names were written: three equal pairs, three differing pairs, two left
             // only and two right only. Losing either one-sided group would leave just 8 file
             // rows.
             ASSERT_GT(Store().RowCount(), 8);
         }},
        {"a click on a row", [&] { ClickName(L"b.txt"); }},
        {"a Shift click", [&] { ClickName(L"l.txt", MK_SHIFT); }},
        {"a Ctrl click", [&] { ClickName(L"c.log", MK_CONTROL); }},
        {"a click on a mark", [&] { Click(m, Row(L"b.txt")); }},
        {"two more clicks on marks", [&] {
             // The second click on this mark, then the first on a file that has no right side.
             Click(m, Row(L"b.txt"));
             Click(m, Row(L"l.txt"));
         }},
        {"Space", [&] { Key(VK_SPACE); }},
        {"Shift+Down", [&] { Key(VK_DOWN, ssShift); }},
        {"Down", [&] { Key(VK_DOWN); }},
        {"Select all", command(&Tform_Main::actSelectAll)},
        {"marks from the left", command(&Tform_Main::actSetMarkFromLeft)},
        {"marks from the right", command(&Tform_Main::actSetMarkFromRight)},
        {"marks reversed", command(&Tform_Main::actReverseMarks)},
        {"marks cleared", command(&Tform_Main::actClearMarks)},
        {"newer to older", command(&Tform_Main::actSetNewerToOlder)},
        {"older to newer", command(&Tform_Main::actSetOlderToNewer)},
        {"default marks", command(&Tform_Main::actSetAllMarksDefault)},
        {"Select all again: none", command(&Tform_Main::actSelectAll)},
        {"the folder's marks from the left", [&] {
             // The navigator stays on this folder for the next three steps, which act on it too.
             NavigatorRow(L"sub\\");
             ASSERT_TRUE(Form->actNavMarkFromL->Execute());
         }},
        {"the folder's marks from the right", command(&Tform_Main::actNavMarkFromR)},
        {"the folder's marks cleared", command(&Tform_Main::actNavClearMarks)},
        {"the folder's default marks", command(&Tform_Main::actNavAllMarksDefault)},
        {"a range and a mark before the filter", [&] {
             // Leaves a selected range and a changed mark in the table, so the filter is applied
             // while there is something to count.
             ClickName(L"a.txt");
             ClickName(L"r.txt", MK_SHIFT);
             Click(m, Row(L"c.log"));
         }},
        {"filtered", [&] {
             // The answer is set up before the command runs, because the editor opens during
             // Execute.
             WhenShown(*form_FileFilter, [&] {
                 form_FileFilter->cmbIncludeFilter.SetText(L"*.log");
                 Press(*form_FileFilter, form_FileFilter->btnOk);
             });
             ASSERT_TRUE(Form->actApplyFilter->Execute());
             // A negative row means the name is not in the table: b.txt does not match *.log.
             ASSERT_LT(Row(L"b.txt"), 0);
         }},
        {"Select all in the filtered table", command(&Tform_Main::actSelectAll)},
        {"filter taken off", [&] {
             WhenShown(*form_FileFilter, [&] {
                 form_FileFilter->cmbIncludeFilter.SetText(L"*.*");
                 Press(*form_FileFilter, form_FileFilter->btnOk);
             });
             ASSERT_TRUE(Form->actApplyFilter->Execute());
             // Row 0 is the header, so a listed file has a row above 0.
             ASSERT_GT(Row(L"b.txt"), 0);
         }},
        {"sorted by a header click", [&] { Click(Form->ColumnIndexes[colSizeL], 0); }},
        {"a mark clicked before the refresh", [&] { Click(m, Row(L"g.txt")); }},
        {"refreshed", [&] {
             ASSERT_TRUE(Form->actRefreshTable->Execute());
             // The refresh goes on after the command returns, so the figures are compared only
             // once it is idle.
             ASSERT_TRUE(WaitIdle());
         }},
        {"a click after the refresh", [&] { ClickName(L"s.log"); }},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        // A failed assertion inside a step returns from that step only. The count is still checked
        // and later steps still run, so the first failure reported is the one to look at.
        step.Change();
        ExpectCounted();
    }
}
