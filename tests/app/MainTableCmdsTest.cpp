// The comparison table's commands in the real main window: clicks on the mark column, keys, ranges,
// the wheel, the mark commands and their enable rules, the context menu and its "open with"
// programs, the table's file filter and the caption over the table, opening a row's file, the trees'
// fonts and applying changed options. The window shows a small fabricated store.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "dialogs/ZANT_form_AskAction.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/ControlPoint.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

using enum Tform_Main::TColumnKind;

// One pair: the root holds an equal pair (a), a pair whose left file is 3 hours newer (b), a left
// single (c), a right single (d), and a pair of other sizes whose times differ by the daylight
// shift (g); the folder Sub holds a pair whose right file is newer (e).
class TableCommands : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        ComparisonRules = 0x5B;
        ShadowGridFlag = 0xDF;
        VisibilityFilterIndex = 1;
        CntVisibilityFilterIndex = 101;
        TableSort = TTableSort{};
        TableFileFilter = std::make_unique<TFileFilter>();
        HourShiftChanged = RulesChanged = IconSizeChanged = false;
        // Real roots: the window checks the compared folders when it becomes active.
        RecompareCheckContainer = 0;
        CreateDirectoryW(LeftRoot().c_str(), nullptr);
        CreateDirectoryW(RightRoot().c_str(), nullptr);
        ScanSet->Pairs.AddPair(LeftRoot(), RightRoot(), 1);
        FillStore();
        Form->actShowCompare->Execute();
        Form->Show();
        Fill();
        Pump();
    }
    void TearDown() override {
        TPopupMenu::ChooseForTest = nullptr;
        DoRun->ScanBusy = false;
        TMainFormTest::TearDown();
    }

    void FillStore() {
        TScanData& s = Store();
        s.ClearScanData();
        TStoreBuilder b(s);
        const int l = b.Root(0, 0, LeftRoot()), r = b.Root(0, 1, RightRoot());
        b.File(l, L"a.txt", 10);
        b.File(r, L"a.txt", 10);
        b.File(l, L"b.txt", 20, kBaseTime + 3 * kHour);
        b.File(r, L"b.txt", 20);
        b.File(l, L"c.txt", 30);
        b.File(r, L"d.txt", 40);
        b.File(l, L"g.dat", 50, kBaseTime + kHour);
        b.File(r, L"g.dat", 51);
        const int ls = b.Dir(l, L"Sub"), rs = b.Dir(r, L"Sub");
        b.File(ls, L"e.txt", 60);
        b.File(rs, L"e.txt", 60, kBaseTime + 3 * kHour);
        ASSERT_TRUE(b.Finish());
    }

    // The view built and shown as the compare road leaves it.
    void Fill() {
        Form->InitColumnKinds();
        Form->BuildCompareView(Store());
        Form->FillCompareTable();
        Form->SG1->SetDefaultRowHeight(18);
        Form->SG2->SetRowCount(std::max(1, Store().TreeRowCount()));
        if (Form->SG1->CanFocus()) Form->SG1->SetFocus();
        Pump();
        Form->UpdateActions();
    }

    void Pump() { ProcessMessages(); }
    std::wstring LeftRoot() const { return Dir.Path() + L"L\\"; }
    std::wstring RightRoot() const { return Dir.Path() + L"R\\"; }
    TScanData& Store() { return *DoRun->ScanData; }
    TBKM_DGrid& Grid() { return *Form->SG1; }
    int Row(const wchar_t* name) { return RowOf(Store(), name); }
    int M() const { return Form->ColumnIndexes[colM]; }

    // Names of the selected rows, in grid order.
    std::string Selected() {
        std::string out;
        for (int32_t row = 1; row <= Store().RowCount(); ++row)
            if (!Store().IsFolderRow(row) && Store().GetRowSelected(row)) {
                std::wstring n = Store().GetRowFileName(row, true);
                if (n.empty()) n = Store().GetRowFileName(row, false);
                out += Narrow(n.substr(0, 1));
            }
        return out;
    }
    // The mark of every file row, in grid order, as "a4 b2 ...".
    std::string Marks() {
        std::string out;
        for (int32_t row = 1; row <= Store().RowCount(); ++row) {
            if (Store().IsFolderRow(row)) continue;
            std::wstring n = Store().GetRowFileName(row, true);
            if (n.empty()) n = Store().GetRowFileName(row, false);
            if (!out.empty()) out += " ";
            out += Narrow(n.substr(0, 1)) + std::to_string(Store().GetRowMark(row));
        }
        return out;
    }

    void Key(WORD key, TShiftState shift = 0) {
        THeldKeys held(shift);
        SendMessageW(Grid().Handle(), WM_KEYDOWN, key, 1);
        SendMessageW(Grid().Handle(), WM_KEYUP, key, 0xC0000001);
    }
    // A press and release at a point of a cell: the centre, or dx pixels in from its left edge.
    void Click(int col, int row, WPARAM keys = 0, UINT down = WM_LBUTTONDOWN, int dx = -1) {
        RECT r = Grid().CellRect(col, row);
        ASSERT_FALSE(IsRectEmpty(&r)) << "cell " << col << "," << row << " not in the window";
        POINT p{dx < 0 ? (r.left + r.right) / 2 : r.left + dx, (r.top + r.bottom) / 2};
        LPARAM lp = MAKELPARAM(p.x, p.y);
        bool right = down == WM_RBUTTONDOWN;
        SendMessageW(Grid().Handle(), down, keys | (right ? MK_RBUTTON : MK_LBUTTON), lp);
        SendMessageW(Grid().Handle(), right ? WM_RBUTTONUP : WM_LBUTTONUP, keys, lp);
    }
    void ClickName(const wchar_t* name, WPARAM keys = 0) { Click(Form->ColumnIndexes[colNameL], Row(name), keys); }

    TTempDir Dir{L"tablecmds"};
};

// ---------------------------------------------------------------- the column sets

TEST_F(TableCommands, ColumnSetsFollowTheCompareOptions) {
    struct TCase {
        int32_t Options;
        std::array<int32_t, 11> Columns;  // NameL ExtL SizeL DateL AttrL M NameR ExtR SizeR DateR AttrR
    };
    const TCase cases[] = {
        {0x00, {0, 1, -1, -1, -1, 2, 3, 4, -1, -1, -1}},
        {0x06, {0, 1, 2, 3, -1, 4, 5, 6, 7, 8, -1}},      // the right side as the left
        {0x0E, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0x07, {0, 1, 2, 3, -1, 4, 5, 6, -1, -1, -1}},     // own right columns: none chosen
        {0x31, {0, 1, -1, -1, -1, 2, 3, 4, 5, 6, -1}},
        {0x49, {0, 1, -1, -1, 2, 3, 4, 5, -1, -1, 6}},
        {0x70, {0, 1, -1, -1, -1, 2, 3, 4, -1, -1, -1}},  // right bits without 0x01 count nothing
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Options);
        CompareCheckContainer = c.Options;
        Form->InitColumnKinds();
        EXPECT_EQ(Form->ColumnIndexes, c.Columns);
    }
    // Every combination: the shown columns are numbered without gaps, the grid has that many, and
    // each header says what its column holds.
    const wchar_t* headers[11] = {L"Name", L"Ext", L"Size", L"Date", L"Attr", L"M",
                                  L"Name", L"Ext", L"Size", L"Date", L"Attr"};
    for (int32_t options = 0; options < 0x80; ++options) {
        SCOPED_TRACE(options);
        CompareCheckContainer = options;
        Form->InitColumnKinds();
        Form->FillCompareTable();
        std::vector<int> seen(static_cast<size_t>(Form->ColumnCount), 0);
        for (int kind = 0; kind < 11; ++kind) {
            int32_t col = Form->ColumnIndexes[static_cast<size_t>(kind)];
            if (col < 0) continue;
            ASSERT_LT(col, Form->ColumnCount);
            ++seen[static_cast<size_t>(col)];
            EXPECT_EQ(Form->GetCellText(col, 0), headers[kind]);
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), Form->ColumnCount);
        EXPECT_EQ(Grid().ColCount(), Form->ColumnCount);
        // The right side shows its own choice with 0x01, else the left side's.
        const int32_t rightBits = (options & 0x01) ? (options >> 3) & 0x0E : options & 0x0E;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Form->ColumnIndexes[static_cast<size_t>(colSizeR + k)] >= 0, (rightBits & (2 << k)) != 0);
    }
}

TEST_F(TableCommands, TheCaptionsShowWhetherTheTableOrTheNavigatorHasTheFocus) {
    Grid().SetFocus();
    EXPECT_EQ(Form->pnlSGCaption.Color(), FocusBackColor);
    EXPECT_EQ(Form->lblComparePathL.Font().Color(), FocusTextColor);
    EXPECT_EQ(Form->btnOptionsTag, 3);
    EXPECT_EQ(Form->pnlSG2Caption.Color(), clInactiveCaption);
    Form->SG2->SetFocus();
    EXPECT_EQ(Form->pnlSGCaption.Color(), clInactiveCaption);
    EXPECT_EQ(Form->lblComparePathR.Font().Color(), clInactiveCaptionText);
    EXPECT_EQ(Form->btnOptionsTag, 0);
    EXPECT_EQ(Form->pnlSG2Caption.Color(), FocusBackColor);
    EXPECT_TRUE(Form->btnCloseNavigator.Focused());
}

TEST_F(TableCommands, TheActiveTreesPathPanelShowsItsFocus) {
    Form->actShowTreesCompare->Execute();
    Pump();
    Form->TreeViewR->SetFocus();
    EXPECT_EQ(Form->LeftSideActive, 0);
    EXPECT_EQ(Form->pnlRightPath.Color(), FocusBackColor);
    EXPECT_EQ(Form->lblRightPath.Font().Color(), FocusTextColor);
    EXPECT_EQ(Form->btnOptionsTag, 2);
    EXPECT_EQ(Form->pnlSGCaption.Color(), clInactiveCaption);
    Grid().SetFocus();
    EXPECT_EQ(Form->pnlRightPath.Color(), clInactiveCaption);
    EXPECT_EQ(Form->btnOptionsTag, 3);
    // The left path image makes the left tree active and opens its menu.
    TPopupMenu* opened = nullptr;
    TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
        opened = &menu;
        return nullptr;
    };
    Form->imgLeftLine.OnClick();
    TPopupMenu::ChooseForTest = nullptr;
    EXPECT_EQ(opened, &Form->pupDirIcon);
    EXPECT_EQ(Form->LeftSideActive, 1);
    EXPECT_EQ(GetFocus(), Form->TreeViewL->Handle());
    EXPECT_EQ(Form->pnlLeftPath.Color(), FocusBackColor);
}

TEST_F(TableCommands, SplitterPresetsSetTheTreesShare) {
    Form->actShowTrees->Execute();
    Form->SetBounds(0, 0, 1000, 600);
    Pump();
    const int room = Form->pnlTreesControls.ClientWidth() - Form->sptTreeDividerV->Width();
    std::vector<std::string> offered;
    TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
        TMenuItem* chosen = nullptr;
        HMENU native = menu.BuildNative();
        for (int i = 0; i < GetMenuItemCount(native); ++i) {
            TMenuItem* item = menu.ItemOfCommand(GetMenuItemID(native, i));
            offered.push_back(Narrow(item->Caption()));
            if (item->Tag == 300) chosen = item;
        }
        return chosen;
    };
    HWND divider = Form->sptTreeDividerV->Handle();
    SendMessageW(divider, WM_RBUTTONDOWN, MK_RBUTTON, PointOf(*Form->sptTreeDividerV, 1, 10));
    SendMessageW(divider, WM_RBUTTONUP, 0, PointOf(*Form->sptTreeDividerV, 1, 10));
    TPopupMenu::ChooseForTest = nullptr;
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.back(), "80/20");
    EXPECT_EQ(VerticalPercentSplitter, 300);
    EXPECT_NEAR(Form->pnlTreeViewL.Width(), room * 3 / 10, 1);
    // A double click gives both trees half.
    SendMessageW(divider, WM_LBUTTONDBLCLK, MK_LBUTTON, PointOf(*Form->sptTreeDividerV, 1, 10));
    SendMessageW(divider, WM_LBUTTONUP, 0, PointOf(*Form->sptTreeDividerV, 1, 10));
    EXPECT_EQ(VerticalPercentSplitter, 500);
    EXPECT_NEAR(Form->pnlTreeViewL.Width(), room / 2, 1);
}

// ---------------------------------------------------------------- the mark column

TEST_F(TableCommands, ClicksOnTheMarkImageCycleTheMarkByTheRowsKind) {
    struct TCase {
        const wchar_t* Name;
        const char* Marks;  // the default, then after each of three clicks
    };
    const TCase cases[] = {
        {L"c.txt", "212"},  // left single: 2 -> 1 -> 2
        {L"d.txt", "313"},  // right single
        {L"b.txt", "2312"}, // a different pair
        {L"a.txt", "4444"}, // an equal pair keeps its mark
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Narrow(c.Name));
        const int row = Row(c.Name);
        std::string marks = std::to_string(Store().GetRowMark(row));
        for (size_t i = 1; i < strlen(c.Marks); ++i) {
            Click(M(), row);
            marks += std::to_string(Store().GetRowMark(row));
        }
        EXPECT_EQ(marks, c.Marks);
    }
    // Beside the image the click selects the row alone and leaves its mark.
    Grid().SetColWidth(M(), 60);
    ClickName(L"a.txt");
    const int b = Row(L"b.txt");
    const uint8_t before = Store().GetRowMark(b);
    Click(M(), b, 0, WM_LBUTTONDOWN, 1);
    EXPECT_EQ(Store().GetRowMark(b), before);
    EXPECT_EQ(Selected(), "b");
}

// ---------------------------------------------------------------- keys

TEST_F(TableCommands, KeysMoveMarkAndCycleOnTheCursorRow) {
    struct TCase {
        const char* Title;
        const wchar_t* Start;  // the row clicked first
        WORD Key;
        TShiftState Shift;
        const char* Selected;  // after the key
        const char* Marks;
    };
    // Every case starts from a new view with the default marks.
    const TCase cases[] = {
        {"Space cycles the cursor row's mark and keeps it selected", L"b.txt", VK_SPACE, 0, "b", "a4 b3 c2 d3 g1 e3"},
        {"Space on a single file", L"c.txt", VK_SPACE, 0, "c", "a4 b2 c1 d3 g1 e3"},
        {"Ctrl+Space unselects and changes no mark", L"c.txt", VK_SPACE, ssCtrl, "", "a4 b2 c2 d3 g1 e3"},
        {"Down moves the selection", L"a.txt", VK_DOWN, 0, "b", "a4 b2 c2 d3 g1 e3"},
        {"Ctrl+Down moves the cursor only", L"a.txt", VK_DOWN, ssCtrl, "a", "a4 b2 c2 d3 g1 e3"},
        {"Shift+Down widens", L"a.txt", VK_DOWN, ssShift, "ab", "a4 b2 c2 d3 g1 e3"},
        {"Down steps over the folder header", L"g.dat", VK_DOWN, 0, "e", "a4 b2 c2 d3 g1 e3"},
        {"End goes to the last row", L"a.txt", VK_END, 0, "e", "a4 b2 c2 d3 g1 e3"},
        {"Shift+End marks to the end", L"g.dat", VK_END, ssShift, "ge", "a4 b2 c2 d3 g1 e3"},
    };
    ASSERT_EQ(Marks(), "a4 b2 c2 d3 g1 e3");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        FillStore();
        Fill();
        ClickName(c.Start);
        Key(c.Key, c.Shift);
        EXPECT_EQ(Selected(), c.Selected);
        EXPECT_EQ(Marks(), c.Marks);
    }
}

TEST_F(TableCommands, SpaceOnAFolderHeaderRowChangesNoMark) {
    int header = -1;
    for (int32_t row = 1; row <= Store().RowCount(); ++row)
        if (Store().IsFolderRow(row) && row > 1) header = row;
    ASSERT_GT(header, 0);
    const std::string before = Marks();
    Grid().SetCursorRow(header);
    Key(VK_SPACE);
    EXPECT_EQ(Marks(), before);
}

// ---------------------------------------------------------------- ranges

TEST_F(TableCommands, ShiftAndCtrlRangesAndAPlainMoveAfterThem) {
    struct TCase {
        const char* Title;
        std::vector<std::pair<const wchar_t*, WPARAM>> Clicks;
        const char* Range;      // selected after the clicks
        const char* AfterDown;  // selected after a plain Down
    };
    const TCase cases[] = {
        {"Shift+click widens from the anchor", {{L"a.txt", 0}, {L"c.txt", MK_SHIFT}}, "abc", "d"},
        {"Shift+click upwards", {{L"d.txt", 0}, {L"b.txt", MK_SHIFT}}, "bcd", "c"},
        {"Ctrl+click adds one row", {{L"a.txt", 0}, {L"c.txt", MK_CONTROL}}, "ac", "d"},
        {"Ctrl+click removes one row", {{L"a.txt", 0}, {L"c.txt", MK_SHIFT}, {L"b.txt", MK_CONTROL}}, "ac", "c"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        for (const auto& [name, keys] : c.Clicks) ClickName(name, keys);
        EXPECT_EQ(Selected(), c.Range);
        // Nothing the user no longer sees as selected stays selected for a delete or a copy.
        Key(VK_DOWN);
        EXPECT_EQ(Selected(), c.AfterDown);
    }
}

TEST_F(TableCommands, KeyRangesThenAPlainDownLeaveOnlyTheCursorRow) {
    ClickName(L"a.txt");
    Key(VK_DOWN, ssShift);
    Key(VK_DOWN, ssShift);
    EXPECT_EQ(Selected(), "abc");
    Key(VK_DOWN);
    EXPECT_EQ(Selected(), "d");
    // Ctrl+Space adds a row; the next plain move clears it too.
    Key(VK_UP, ssCtrl);
    Key(VK_SPACE, ssCtrl);
    EXPECT_EQ(Selected(), "cd");
    Key(VK_UP);
    EXPECT_EQ(Selected(), "b");
}

TEST_F(TableCommands, TheWheelMovesAsTheArrowKeys) {
    ClickName(L"a.txt");
    const LPARAM at = MAKELPARAM(10, 10);
    SendMessageW(Grid().Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), at);
    EXPECT_EQ(Selected(), "b");
    SendMessageW(Grid().Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA)), at);
    EXPECT_EQ(Grid().CursorRow(), Row(L"c.txt"));
    SendMessageW(Grid().Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA)), at);
    EXPECT_EQ(Selected(), "b");
}

// ---------------------------------------------------------------- mark commands and their rules

TEST_F(TableCommands, MarkCommandsActOnTheSelectionWithTheComparisonsTimeRules) {
    struct TCase {
        TAction* Tform_Main::*Action;
        const char* Marks;
    };
    // Every row selected; b left newer, e right newer, g differs by the daylight shift only.
    const TCase cases[] = {
        {&Tform_Main::actSetMarkFromLeft, "a4 b2 c2 d1 g2 e2"},
        {&Tform_Main::actSetMarkFromRight, "a4 b3 c1 d3 g3 e3"},
        {&Tform_Main::actSetNewerToOlder, "a4 b2 c2 d3 g1 e3"},
        {&Tform_Main::actSetOlderToNewer, "a4 b3 c2 d3 g1 e2"},
        {&Tform_Main::actSetAllMarksDefault, "a4 b2 c2 d3 g1 e3"},
        {&Tform_Main::actClearMarks, "a4 b1 c1 d1 g1 e1"},
        {&Tform_Main::actReverseMarks, "a4 b3 c2 d3 g1 e2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Narrow((Form.get()->*c.Action)->Name()));
        FillStore();
        Fill();
        Form->actSelectAll->Execute();
        ASSERT_EQ(Selected(), "abcdge");
        Form->UpdateActions();
        ASSERT_TRUE((Form.get()->*c.Action)->Enabled());
        (Form.get()->*c.Action)->Execute();
        EXPECT_EQ(Marks(), c.Marks);
    }
    // Select all again clears the selection.
    Form->actSelectAll->Execute();
    EXPECT_EQ(Selected(), "");
}

TEST_F(TableCommands, NoMarkCommandKeyOrClickChangesTheStoreWhileAJobRuns) {
    ClickName(L"a.txt");
    const std::string marks = Marks(), selected = Selected();
    DoRun->ScanBusy = true;
    Form->UpdateActions();
    for (TAction* a : {Form->actSetMarkFromLeft, Form->actSetMarkFromRight, Form->actSetNewerToOlder,
                       Form->actSetOlderToNewer, Form->actSetAllMarksDefault, Form->actReverseMarks,
                       Form->actClearMarks, Form->actSelectAll, Form->actNavAllMarksDefault, Form->actNavMarkFromL,
                       Form->actNavMarkFromR, Form->actNavClearMarks}) {
        SCOPED_TRACE(Narrow(a->Name()));
        EXPECT_FALSE(a->Enabled());
    }
    // The handlers themselves, keys, clicks and the wheel leave the store alone too.
    Form->actSetMarkFromRightExecute();
    Form->actSelectAllExecute();
    Form->actNavClearMarksExecute();
    Key(VK_SPACE);
    Key(VK_DOWN, ssShift);
    Click(M(), Row(L"b.txt"));
    ClickName(L"c.txt", MK_SHIFT);
    SendMessageW(Grid().Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    // Nor does the navigator take the table to another folder, by key or click.
    const int cursor = Grid().CursorRow();
    ASSERT_GE(Store().TreeRowCount(), 2);
    Form->SG2->SetRow(0);
    SendMessageW(Form->SG2->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    Form->SG2MouseUp(TMouseButton::mbLeft, ssLeft, 2, 2);
    EXPECT_EQ(Grid().CursorRow(), cursor);
    EXPECT_EQ(Marks(), marks);
    EXPECT_EQ(Selected(), selected);
    // Nor does a header click rebuild the rows under the job.
    const int rowOfB = Row(L"b.txt");
    Click(Form->ColumnIndexes[colSizeL], 0);
    EXPECT_EQ(TableSort.Column, 0);
    EXPECT_EQ(Row(L"b.txt"), rowOfB);

    DoRun->ScanBusy = false;
    Form->UpdateActions();
    EXPECT_TRUE(Form->actSetMarkFromLeft->Enabled());
    EXPECT_TRUE(Form->actNavClearMarks->Enabled());
}

TEST_F(TableCommands, NavigatorMarksActOnTheFolderOfTheNavigatorRow) {
    int sub = -1;
    for (int32_t nav = 0; nav < Store().TreeRowCount(); ++nav)
        if (Store().GetTreeRelPath(nav).find(L"Sub") != std::wstring::npos) sub = nav;
    ASSERT_GE(sub, 0);
    Form->SG2->SetRow(sub);
    Form->actNavMarkFromL->Execute();
    EXPECT_EQ(Marks(), "a4 b2 c2 d3 g1 e2");
    Form->actNavClearMarks->Execute();
    EXPECT_EQ(Marks(), "a4 b2 c2 d3 g1 e1");
    Form->actNavAllMarksDefault->Execute();
    EXPECT_EQ(Marks(), "a4 b2 c2 d3 g1 e3");
    // The status shows the figures of the whole table.
    EXPECT_FALSE(Form->GetLeftStatusText().empty());
}

// ---------------------------------------------------------------- the context menu

TEST_F(TableCommands, TheContextMenuOffersWhatTheSelectedRowsAllow) {
    struct TCase {
        const char* Title;
        std::vector<std::pair<const wchar_t*, WPARAM>> Clicks;
        std::set<std::string> Shown;  // marking items shown
    };
    const std::set<std::string> marking = {"actSetMarkFromRight", "actSetMarkFromLeft", "actSetNewerToOlder",
                                           "actSetOlderToNewer",  "actClearMarks",      "actSetAllMarksDefault",
                                           "actReverseMarks"};
    const TCase cases[] = {
        {"only equal files", {{L"a.txt", 0}}, {}},
        {"a pair of other times", {{L"b.txt", 0}},
         {"actSetMarkFromRight", "actSetMarkFromLeft", "actSetNewerToOlder", "actSetOlderToNewer", "actClearMarks",
          "actSetAllMarksDefault", "actReverseMarks"}},
        {"a left single", {{L"c.txt", 0}},
         {"actSetMarkFromLeft", "actClearMarks", "actSetAllMarksDefault", "actReverseMarks"}},
        {"times equal after the daylight shift", {{L"g.dat", 0}},
         {"actSetMarkFromRight", "actSetMarkFromLeft", "actClearMarks", "actSetAllMarksDefault"}},
        {"equal and single", {{L"a.txt", 0}, {L"d.txt", MK_CONTROL}},
         {"actSetMarkFromRight", "actClearMarks", "actSetAllMarksDefault", "actReverseMarks"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        for (const auto& [name, keys] : c.Clicks) ClickName(name, keys);
        std::set<std::string> shown;
        int opened = 0;
        bool deleteShown = false, openShown = false;
        TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
            opened += &menu == &Form->pupCompare;
            HMENU native = menu.BuildNative();
            for (int i = 0; i < GetMenuItemCount(native); ++i) {
                TMenuItem* item = menu.ItemOfCommand(GetMenuItemID(native, i));
                if (!item) continue;
                if (item->Name == L"mnuOpenfile") openShown = true;
                if (!item->Action()) continue;
                std::string name = Narrow(item->Action()->Name());
                if (marking.count(name)) shown.insert(name);
                if (item->Action() == Form->actDelete) deleteShown = true;
            }
            return nullptr;
        };
        // The right button opens the menu over the selection as it is.
        const std::string before = Selected();
        Click(Form->ColumnIndexes[colNameL], Row(c.Clicks.back().first), 0, WM_RBUTTONDOWN);
        TPopupMenu::ChooseForTest = nullptr;
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(Selected(), before);
        EXPECT_EQ(shown, c.Shown);
        EXPECT_TRUE(deleteShown);
        EXPECT_TRUE(openShown);
    }
}

TEST_F(TableCommands, TheNavigatorMenuOffersMarksWhereTheFolderHasUnequalFiles) {
    // The menu's items as opened on a navigator row: action names, or the caption of the info item.
    auto open = [&](int navRow) {
        Form->SG2->SetRow(navRow);
        std::vector<std::string> shown;
        TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
            HMENU native = menu.BuildNative();
            for (int i = 0; i < GetMenuItemCount(native); ++i) {
                TMenuItem* item = menu.ItemOfCommand(GetMenuItemID(native, i));
                if (item && item->Action() == Form->actNavInfo)
                    shown.push_back(Narrow(item->Caption()));
                else if (item && item->Action())
                    shown.push_back(Narrow(item->Action()->Name()));
            }
            return nullptr;
        };
        RECT r = Form->SG2->CellRect(0, navRow);
        LPARAM at = MAKELPARAM(r.left + 2, (r.top + r.bottom) / 2);
        SendMessageW(Form->SG2->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, at);
        SendMessageW(Form->SG2->Handle(), WM_RBUTTONUP, 0, at);
        TPopupMenu::ChooseForTest = nullptr;
        return shown;
    };
    int sub = -1;
    for (int32_t nav = 0; nav < Store().TreeRowCount(); ++nav)
        if (Store().GetTreeRelPath(nav).find(L"Sub") != std::wstring::npos) sub = nav;
    ASSERT_GT(sub, 0);
    EXPECT_EQ(open(sub), (std::vector<std::string>{"actNavigatorTree", "actAddDirPattern",
                                                   "Folder \"Sub\": left files 1, right files 1", "actNavMarkFromL",
                                                   "actNavMarkFromR", "actNavClearMarks", "actNavAllMarksDefault",
                                                   "act_CompareFontL", "act_CompareFontR"}));
    EXPECT_EQ(Form->actAddDirPattern->Hint(), L"Sub");
    // Ins in the navigator names its folder for the patterns; elsewhere it does nothing.
    Form->actAddDirPattern->SetHint(L"");
    Form->SG2->SetFocus();
    Form->actIns->Execute();
    EXPECT_EQ(Form->actAddDirPattern->Hint(), L"Sub");
    Form->actAddDirPattern->SetHint(L"");
    Grid().SetFocus();
    Form->actIns->Execute();
    EXPECT_EQ(Form->actAddDirPattern->Hint(), L"");
    // A folder whose files are all equal offers no marks.
    Store().ClearScanData();
    TStoreBuilder b(Store());
    const int l = b.Root(0, 0, LeftRoot()), r = b.Root(0, 1, RightRoot());
    b.File(l, L"a.txt", 10);
    b.File(r, L"a.txt", 10);
    ASSERT_TRUE(b.Finish());
    Fill();
    EXPECT_EQ(open(0), (std::vector<std::string>{"actNavigatorTree", "actAddDirPattern", "act_CompareFontL",
                                                 "act_CompareFontR"}));
}

// ---------------------------------------------------------------- the table's file filter

TEST_F(TableCommands, TheFileFilterHidesAndShowsRowsAndTheFiguresFollow) {
    struct TCase {
        const wchar_t* Include;
        const wchar_t* Exclude;
        const char* Rows;  // file rows shown
        int32_t LeftFiles, RightFiles;
    };
    const TCase cases[] = {
        {L"*.txt", L"", "abcde", 4, 4},
        {L"*.dat", L"", "g", 1, 1},
        {L"*.*", L"b*", "acdge", 4, 4},
        {L"*.*", L"", "abcdge", 5, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(c.Include) + L" / " + c.Exclude));
        TableFileFilter->Include = c.Include;
        TableFileFilter->Exclude = c.Exclude;
        TableFileFilter->bUseExclude = *c.Exclude != 0;
        Form->ApplyFileFilter();
        Form->BuildCompareView(Store());
        Form->FillCompareTable();
        std::string rows;
        int fileRows = 0;
        for (int32_t row = 1; row <= Store().RowCount(); ++row) {
            if (Store().IsFolderRow(row)) continue;
            std::wstring n = Store().GetRowFileName(row, true);
            if (n.empty()) n = Store().GetRowFileName(row, false);
            rows += Narrow(n.substr(0, 1));
            ++fileRows;
        }
        EXPECT_EQ(rows, c.Rows);
        EXPECT_EQ(Grid().RowCount(), Store().RowCount() + 1);
        Store().SetSelectedOutside(0, 0, false);
        Form->actSelectAll->Execute();
        EXPECT_EQ(Store().LeftStats.SelectedCount, c.LeftFiles);
        EXPECT_EQ(Store().RightStats.SelectedCount, c.RightFiles);
        EXPECT_GT(fileRows, 0);
    }
}

TEST_F(TableCommands, FilterButtonsShowWhetherTheFilterHasConditions) {
    // The lower right corner of the glyph as drawn: the active glyph carries an orange dot there.
    auto corner = [](HICON icon) {
        TMemoryPicture picture(16, 16);
        RECT all{0, 0, 16, 16};
        FillRect(picture.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawIconEx(picture.Dc(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
        return picture.Pixel(12, 12);
    };
    struct TCase {
        bool Date, Size, Attr;
        bool Active;
    };
    const TCase cases[] = {{false, false, false, false}, {true, false, false, true}, {false, true, false, true},
                           {false, false, true, true},   {false, false, false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Date << c.Size << c.Attr);
        TableFileFilter->bUseDate = c.Date;
        TableFileFilter->bUseSize = c.Size;
        TableFileFilter->bUseAttr = c.Attr;
        Form->ApplyFileFilter();
        HICON glyph = Form->spbAdvFilterL.Glyph();
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(Form->spbAdvFilterR.Glyph(), glyph);
        EXPECT_EQ(Form->spbAdvFilterL.Tag, c.Active ? 1 : 2);
        COLORREF px = corner(glyph);
        EXPECT_EQ(GetRValue(px) > 0xC0 && GetGValue(px) > 0x70 && GetGValue(px) < 0xC0 && GetBValue(px) < 0x40,
                  c.Active)
            << std::hex << px;
        // The same state keeps the same glyph.
        Form->ApplyFileFilter();
        EXPECT_EQ(Form->spbAdvFilterL.Glyph(), glyph);
    }
}

// ---------------------------------------------------------------- opening a row's file

TEST_F(TableCommands, OpeningARowsFileCallsTheShellOnlyForAFileThatIsThere) {
    std::vector<std::wstring> opened;
    TShellExecuteCapture capture(
        [&](const TShellExecuteCall& call) {
            opened.push_back(call.File);
            return 42u;
        },
        nullptr);
    struct TCase {
        const wchar_t* Name;
        int Column;
        std::wstring Expected;  // empty: no shell call
    };
    const TCase cases[] = {
        {L"c.txt", colNameL, LeftRoot() + L"c.txt"},
        {L"c.txt", colNameR, L""},  // no right file: nothing, not the right folder
        {L"d.txt", colNameL, L""},
        {L"d.txt", colExtR, RightRoot() + L"d.txt"},
        {L"e.txt", colNameR, RightRoot() + L"Sub\\e.txt"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Narrow(c.Name) + " column " + std::to_string(c.Column));
        opened.clear();
        Click(Form->ColumnIndexes[c.Column], Row(c.Name), 0, WM_LBUTTONDBLCLK);
        if (!c.Expected.empty()) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], LongPathName(c.Expected));
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
    // Enter on a single file opens it without asking which side.
    opened.clear();
    ClickName(L"c.txt");
    Key(VK_RETURN);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], LongPathName(LeftRoot() + L"c.txt"));
    // Nothing while a job runs.
    opened.clear();
    DoRun->ScanBusy = true;
    Form->OpenRowFile(Form->ColumnIndexes[colNameL]);
    DoRun->ScanBusy = false;
    EXPECT_TRUE(opened.empty());
}

// ---------------------------------------------------------------- hints

TEST_F(TableCommands, HintsJoinNameAndExtensionOfTheSideUnderTheMouse) {
    struct TCase {
        const wchar_t* Name;
        int Column;
        const char* Hint;
    };
    const TCase cases[] = {
        {L"b.txt", colNameL, "b.txt"}, {L"b.txt", colExtR, "b.txt"}, {L"c.txt", colNameR, ""},
        {L"c.txt", colExtL, "c.txt"},  {L"d.txt", colExtL, ""},      {L"a.txt", colM, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Narrow(c.Name) + " column " + std::to_string(c.Column));
        std::wstring hint = Form->TableCellHint(Form->ColumnIndexes[c.Column], Row(c.Name));
        EXPECT_EQ(Narrow(hint.size() < 2 ? std::wstring() : hint), c.Hint);
    }
}

// ---------------------------------------------------------------- the caption over the table

// Where a control of the caption bar lies, in the table's client coordinates.
RECT InTable(TControl& control, TControl& table) {
    RECT r{0, 0, control.Width(), control.Height()};
    MapWindowPoints(control.Handle(), table.Handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(TableCommands, TheCaptionShowsTheComparedRootsWithTheTablesFileMasks) {
    struct TCase {
        const char* Title;
        const wchar_t* Include;
        const wchar_t* Exclude;
        bool UseExclude;
        int Pairs;  // 0: nothing compared
        bool Patterns;
        std::wstring Left, Right;
    };
    const std::wstring filespec = L"Filespec: ";
    const TCase cases[] = {
        {"one pair, every file", L"*.*", L"", false, 1, false, LeftRoot() + L"*.*", RightRoot() + L"*.*"},
        {"exclusions in brackets", L"*.txt;*.dat", L"b*", true, 1, false, LeftRoot() + L"*.txt;*.dat (b*)",
         RightRoot() + L"*.txt;*.dat (b*)"},
        {"exclusions switched off", L"*.txt", L"b*", false, 1, true, LeftRoot() + L"*.txt", RightRoot() + L"*.txt"},
        {"several pairs", L"*.*", L"", false, 2, true, filespec + L"*.*", filespec + L"*.*"},
        {"nothing compared", L"*.*", L"", false, 0, false, L"none", L"none"},
    };
    // Every compared root exists: the window checks them whenever it becomes active, and a missing
    // one would bring up a message box that nobody answers.
    CreateDirectoryW((LeftRoot() + L"Sub").c_str(), nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        ScanSet->Pairs.Clear();
        for (int i = 0; i < c.Pairs; ++i) ScanSet->Pairs.AddPair(LeftRoot() + (i ? L"Sub\\" : L""), RightRoot(), 1);
        ScanSet->ExcludePatterns.clear();
        if (c.Patterns) ScanSet->AddExcludePattern(L"Temp*");
        if (c.Pairs == 0) {
            Store().ClearScanData();
            Form->BuildCompareView(Store());
            Form->FillCompareTable();
        }
        TableFileFilter->Include = c.Include;
        TableFileFilter->Exclude = c.Exclude;
        TableFileFilter->bUseExclude = c.UseExclude;
        Form->ApplyFileFilter();
        Form->LayoutCompareTable();
        Pump();
        EXPECT_EQ(Narrow(Form->lblComparePathL.Caption()), Narrow(c.Left));
        EXPECT_EQ(Narrow(Form->lblComparePathR.Caption()), Narrow(c.Right));
        EXPECT_EQ(Grid().Enabled(), c.Pairs > 0);
        EXPECT_EQ(Form->spbDirMaskL.Visible(), c.Patterns);
        EXPECT_EQ(Form->spbDirMaskR.Visible(), c.Patterns);
        if (c.Pairs == 1) CaptureDialog(*Form, L"main_table_caption_" + std::to_wstring(&c - cases));

        // Left of the mark column: the path, then the pattern and filter buttons ending at its header;
        // right of it: the path, then the buttons ending at the table's right edge. Nothing overlaps.
        const RECT m = Grid().CellRect(M(), 0), nameL = Grid().CellRect(Form->ColumnIndexes[colNameL], 0),
                   nameR = Grid().CellRect(Form->ColumnIndexes[colNameR], 0);
        const RECT pathL = InTable(Form->lblComparePathL, Grid()), pathR = InTable(Form->lblComparePathR, Grid());
        const RECT filterL = InTable(Form->spbAdvFilterL, Grid()), filterR = InTable(Form->spbAdvFilterR, Grid());
        const RECT maskL = InTable(Form->spbDirMaskL, Grid()), maskR = InTable(Form->spbDirMaskR, Grid());
        EXPECT_TRUE(Form->lblComparePathL.Visible() && Form->lblComparePathR.Visible());
        EXPECT_EQ(pathL.left, nameL.left + 2);
        EXPECT_EQ(pathR.left, nameR.left + 2);
        EXPECT_EQ(filterL.right, m.left);
        EXPECT_EQ(filterR.right, Grid().ClientWidth() - 1);
        EXPECT_LE(pathL.right, c.Patterns ? maskL.left : filterL.left);
        EXPECT_LE(pathR.right, c.Patterns ? maskR.left : filterR.left);
        if (c.Patterns) {
            EXPECT_EQ(maskL.right, filterL.left - 1);
            EXPECT_EQ(maskR.right, filterR.left - 1);
        }
    }
}

TEST_F(TableCommands, ALongRootIsShortenedToItsRoomAndKeepsTheMasks) {
    const std::wstring deep = LeftRoot() + std::wstring(60, L'x') + L"\\" + std::wstring(60, L'y') + L"\\";
    ASSERT_TRUE(WriteTestFile(deep + L"x.txt", ""));  // a real root, for the check on activation
    ScanSet->Pairs.Clear();
    ScanSet->Pairs.AddPair(deep, RightRoot(), 1);
    TableFileFilter->Include = L"*.txt";
    Form->ApplyFileFilter();
    Form->LayoutCompareTable();
    Pump();
    const std::wstring text = Form->lblComparePathL.Caption();
    EXPECT_LT(text.size(), deep.size());
    EXPECT_NE(text.find(L"..."), std::wstring::npos) << Narrow(text);
    EXPECT_EQ(text.substr(text.size() - 5), L"*.txt");
    const RECT pathL = InTable(Form->lblComparePathL, Grid()), filterL = InTable(Form->spbAdvFilterL, Grid());
    EXPECT_LE(pathL.right, filterL.left);
    CaptureDialog(*Form, L"main_table_caption_long");
}

TEST_F(TableCommands, ScrollingTheColumnsHidesTheCaptionPartsThatScrolledAway) {
    // Columns sized by hand, wider than the window: the table scrolls sideways.
    Form->ManualColumnWidths = true;
    for (int col = 0; col < Grid().ColCount(); ++col) Grid().SetColWidth(col, Grid().ClientWidth() / 2);
    Grid().SetScrollBars(TScrollStyle::ssBoth);
    // The left filter button stands at the mark column's header, the right one at the table's end
    // while the mark column is not beyond it.
    struct TCase {
        int LeftCol;
        bool PathL, PathR, FilterL, FilterR;
    };
    const TCase cases[] = {
        {Form->ColumnIndexes[colNameR], false, true, false, true},  // the mark column scrolled off
        {M(), false, true, true, true},
        {0, true, false, false, false},  // the mark column still to come
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.LeftCol);
        Grid().SetLeftCol(c.LeftCol);
        ASSERT_EQ(Grid().LeftCol(), c.LeftCol);
        EXPECT_EQ(Form->lblComparePathL.Visible(), c.PathL);
        EXPECT_EQ(Form->lblComparePathR.Visible(), c.PathR);
        EXPECT_EQ(Form->spbAdvFilterL.Visible(), c.FilterL);
        EXPECT_EQ(Form->spbAdvFilterR.Visible(), c.FilterR);
        if (c.FilterL) {
            const RECT m = Grid().CellRect(M(), 0), filterL = InTable(Form->spbAdvFilterL, Grid());
            EXPECT_EQ(filterL.right, m.left);
        }
    }
}

TEST_F(TableCommands, HandSizedColumnsKeepTheCaptionAtTheTablesEndWhenTheWindowGrows) {
    Form->SetBounds(0, 0, 900, 600);
    Pump();
    Form->ManualColumnWidths = true;
    for (int col = 0; col < Grid().ColCount(); ++col) Grid().SetColWidth(col, 40);
    Form->LayoutCompareTable();
    Pump();
    // A person widens the window: the columns keep their widths, the right filter button follows
    // the table's new end.
    Form->SetBounds(0, 0, 1200, 600);
    Pump();
    for (int col = 0; col < Grid().ColCount(); ++col) EXPECT_EQ(Grid().ColWidth(col), 40) << col;
    const RECT filterR = InTable(Form->spbAdvFilterR, Grid());
    EXPECT_EQ(filterR.right, Grid().ClientWidth() - 1);
}

// ---------------------------------------------------------------- the current paths bar

// Clicks a control of the window in its middle, as the mouse does.
void ClickMiddle(TControl& control) {
    const LPARAM at = MAKELPARAM(control.Width() / 2, control.Height() / 2);
    SendMessageW(control.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(control.Handle(), WM_LBUTTONUP, 0, at);
}

TEST_F(TableCommands, TheCurrentPathsBarShowsTheCursorRowsFoldersOnBothSides) {
    // The store of the fixture, and a folder that only the left side has.
    TScanData& s = Store();
    s.ClearScanData();
    TStoreBuilder b(s);
    const int l = b.Root(0, 0, LeftRoot()), r = b.Root(0, 1, RightRoot());
    b.File(l, L"a.txt", 10);
    b.File(r, L"a.txt", 10);
    const int ls = b.Dir(l, L"Sub"), rs = b.Dir(r, L"Sub");
    b.File(ls, L"e.txt", 60);
    b.File(rs, L"e.txt", 61);
    b.File(b.Dir(l, L"OnlyL"), L"o.txt", 5);
    b.File(b.Dir(r, L"OnlyR"), L"p.txt", 6);
    ASSERT_TRUE(b.Finish());
    Fill();
    GeneralCheckContainer &= ~0x40;
    Form->UpdatePathPanels();
    EXPECT_FALSE(Form->pnlSGCurrentPaths.Visible());
    EXPECT_FALSE(Form->actShowFilesPath->Checked());

    ASSERT_TRUE(Form->actShowFilesPath->Enabled());
    Form->actShowFilesPath->Execute();
    Pump();
    EXPECT_TRUE(GeneralCheckContainer & 0x40);
    EXPECT_TRUE(Form->actShowFilesPath->Checked());
    ASSERT_TRUE(Form->pnlSGCurrentPaths.Visible());
    // The bar stands between the caption and the table, its close button square at its right end.
    const RECT caption = InTable(Form->pnlSGCaption, Grid()), bar = InTable(Form->pnlSGCurrentPaths, Grid());
    EXPECT_EQ(bar.top, caption.bottom);
    EXPECT_EQ(bar.bottom, InTable(Form->pnlSG, Grid()).top);
    const RECT close = InTable(Form->btnCloseCurrentPaths, Grid());
    EXPECT_EQ(close.right - close.left, close.bottom - close.top);
    EXPECT_GE(close.right - close.left, 8);
    EXPECT_EQ(close.top, bar.top + 2);
    EXPECT_EQ(close.right, bar.right - 2);

    struct TCase {
        const wchar_t* File;
        std::wstring Left, Right, LeftHint, RightHint;
    };
    const TCase cases[] = {
        {L"a.txt", LeftRoot(), RightRoot(), LeftRoot(), RightRoot()},
        {L"e.txt", LeftRoot() + L"Sub\\", RightRoot() + L"Sub\\", LeftRoot() + L"Sub\\", RightRoot() + L"Sub\\"},
        // A side without the folder shows where it would be.
        {L"o.txt", LeftRoot() + L"OnlyL\\", RightRoot() + L"[OnlyL\\]", LeftRoot() + L"OnlyL\\",
         RightRoot() + L"[OnlyL\\]"},
        {L"p.txt", LeftRoot() + L"[OnlyR\\]", RightRoot() + L"OnlyR\\", LeftRoot() + L"[OnlyR\\]",
         RightRoot() + L"OnlyR\\"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Narrow(c.File));
        ClickName(c.File);
        ASSERT_EQ(Grid().CursorRow(), Row(c.File));
        EXPECT_EQ(Narrow(Form->lblCurrentPathL.Caption()), Narrow(c.Left));
        EXPECT_EQ(Narrow(Form->lblCurrentPathR.Caption()), Narrow(c.Right));
        EXPECT_EQ(Narrow(Form->CurrentPathHints[0]), Narrow(c.LeftHint));
        EXPECT_EQ(Narrow(Form->CurrentPathHints[1]), Narrow(c.RightHint));
        // Each path under its side's name column, clear of the mark column and of the close button.
        const RECT pathL = InTable(Form->lblCurrentPathL, Grid()), pathR = InTable(Form->lblCurrentPathR, Grid());
        EXPECT_EQ(pathL.left, Grid().CellRect(Form->ColumnIndexes[colNameL], 0).left + 2);
        EXPECT_EQ(pathR.left, Grid().CellRect(Form->ColumnIndexes[colNameR], 0).left + 2);
        EXPECT_LE(pathL.right, Grid().CellRect(M(), 0).left);
        EXPECT_LE(pathR.right, close.left);
        EXPECT_GE(pathL.top, bar.top);
        EXPECT_LE(pathL.bottom, bar.bottom);
    }
    // The keys move the cursor; the bar follows.
    ClickName(L"a.txt");
    Key(VK_DOWN);
    ASSERT_NE(Grid().CursorRow(), Row(L"a.txt"));
    EXPECT_NE(Narrow(Form->lblCurrentPathL.Caption()), Narrow(LeftRoot()));
    ClickName(L"o.txt");
    CaptureDialog(*Form, L"main_table_current_paths");

    // A long folder is shortened to its room.
    ScanSet->Pairs.Clear();
    const std::wstring deep = LeftRoot() + std::wstring(60, L'x') + L"\\" + std::wstring(60, L'y') + L"\\";
    ScanSet->Pairs.AddPair(deep, RightRoot(), 1);
    Form->UpdateCurrentPaths();
    const std::wstring text = Form->lblCurrentPathL.Caption();
    EXPECT_NE(text.find(L"..."), std::wstring::npos) << Narrow(text);
    EXPECT_LE(InTable(Form->lblCurrentPathL, Grid()).right, Grid().CellRect(M(), 0).left);
    EXPECT_EQ(Narrow(Form->CurrentPathHints[0]), Narrow(deep + L"OnlyL\\"));

    // Clicks on the bar and on the caption go to the table.
    for (TControl* c : std::initializer_list<TControl*>{&Form->pnlSGCurrentPaths, &Form->lblCurrentPathL,
                                                        &Form->pnlSGCaption}) {
        Form->SG2->SetFocus();
        ClickMiddle(*c);
        EXPECT_TRUE(Grid().Focused());
    }

    // Nothing compared: both say so.
    Store().ClearScanData();
    Form->BuildCompareView(Store());
    Form->FillCompareTable();
    EXPECT_EQ(Narrow(Form->lblCurrentPathL.Caption()), "none");
    EXPECT_EQ(Narrow(Form->lblCurrentPathR.Caption()), "none");
    EXPECT_TRUE(Form->CurrentPathHints[0].empty());

    // The close button hides the bar and clears the option; the command shows it again.
    ClickMiddle(Form->btnCloseCurrentPaths);
    Pump();
    EXPECT_FALSE(Form->pnlSGCurrentPaths.Visible());
    EXPECT_FALSE(GeneralCheckContainer & 0x40);
    EXPECT_FALSE(Form->actShowFilesPath->Checked());
    Form->actShowFilesPath->Execute();
    EXPECT_TRUE(Form->pnlSGCurrentPaths.Visible());
    Form->actShowFilesPath->Execute();
    EXPECT_FALSE(Form->pnlSGCurrentPaths.Visible());
    GeneralCheckContainer &= ~0x40;
}

TEST_F(TableCommands, TheNavigatorsCaptionButtonsSwitchItsFormAndCloseIt) {
    MiscCheckContainer &= ~0x30;
    Form->actNavigatorExecute();
    Pump();
    ASSERT_TRUE(Form->pnlNavigator.Visible());
    ASSERT_TRUE(MiscCheckContainer & 0x10);
    // The tree button switches the navigator's form, and shows it.
    ClickMiddle(Form->spbNavigatorTree);
    EXPECT_TRUE(MiscCheckContainer & 0x20);
    EXPECT_TRUE(Form->actNavigatorTree->Checked());
    EXPECT_TRUE(Form->spbNavigatorTree.Down());
    ClickMiddle(Form->spbNavigatorTree);
    EXPECT_FALSE(MiscCheckContainer & 0x20);
    EXPECT_FALSE(Form->spbNavigatorTree.Down());
    // A row's whole text is its hint.
    const RECT row1 = Form->SG2->CellRect(0, 1);
    SendMessageW(Form->SG2->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(row1.left + 4, (row1.top + row1.bottom) / 2));
    EXPECT_EQ(Narrow(Form->NavigatorHint.Text()), Narrow(TrimText(Form->GetNavigatorRowText(1, 1600))));
    EXPECT_FALSE(Form->NavigatorHint.Text().empty());
    // The close button hides it, and the table has the room again.
    ClickMiddle(Form->btnCloseNavigator);
    Pump();
    EXPECT_FALSE(Form->pnlNavigator.Visible());
    EXPECT_FALSE(MiscCheckContainer & 0x10);
    EXPECT_FALSE(Form->actNavigator->Checked());
}

TEST_F(TableCommands, TheCurrentPathsBarLaysTheColumnsOutAgainWhenItBringsTheScrollBar) {
    GeneralCheckContainer &= ~0x40;
    Form->UpdatePathPanels();
    Pump();
    auto scrolls = [&] { return (GetWindowLongW(Grid().Handle(), GWL_STYLE) & WS_VSCROLL) != 0; };
    auto columnsWidth = [&] {
        int total = 0;
        for (int c = 0; c < Grid().ColCount(); ++c) total += Grid().ColWidth(c);
        return total;
    };
    // The window just high enough for every row while the bar is hidden.
    Form->SetTableScrollBars(false);
    Form->LayoutCompareTable();
    Pump();
    ASSERT_FALSE(scrolls());
    int content = 0;
    for (int row = 0; row < Grid().RowCount(); ++row) content += Grid().RowHeight(row);
    const int barHeight = Form->pnlSGCurrentPaths.Height();
    ASSERT_GT(barHeight, 4);
    RECT w{};
    GetWindowRect(Form->Handle(), &w);
    const int grow = content + barHeight / 2 - Grid().ClientHeight();
    SetWindowPos(Form->Handle(), nullptr, 0, 0, w.right - w.left, w.bottom - w.top + grow, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    ASSERT_FALSE(scrolls()) << Grid().ClientHeight() << " " << content;
    const int wide = Grid().ClientWidth(), widths = columnsWidth();
    EXPECT_LE(widths, wide);

    // The scroll bar takes its width from the columns, which then still fit.
    Form->actShowFilesPath->Execute();
    Pump();
    ASSERT_TRUE(scrolls());
    EXPECT_LT(Grid().ClientWidth(), wide);
    EXPECT_LE(columnsWidth(), Grid().ClientWidth());
    EXPECT_LT(columnsWidth(), widths);
    // And gives it back.
    Form->actShowFilesPath->Execute();
    Pump();
    ASSERT_FALSE(scrolls());
    EXPECT_EQ(columnsWidth(), widths);
}

// ---------------------------------------------------------------- "open with"

// The user's programs for the test, the list of before put back afterwards.
class TOpenWithList {
public:
    struct TProgram {
        const wchar_t *Description, *Application, *Parameters;
    };
    explicit TOpenWithList(std::initializer_list<TProgram> programs) : FSaved(std::move(OpenWith)) {
        OpenWith = std::make_unique<TOpenWith>();
        for (const TProgram& p : programs)
            EXPECT_EQ(OpenWith->Add(p.Description, p.Application, 0, p.Parameters), owValid) << Narrow(p.Description);
    }
    ~TOpenWithList() { OpenWith = std::move(FSaved); }

private:
    std::unique_ptr<TOpenWith> FSaved;
};

// The captions of a submenu's visible items; "-" for a separator, "(off)" after a disabled item.
std::vector<std::string> SubmenuItems(TMenuItem& parent) {
    std::vector<std::string> out;
    for (int i = 0; i < parent.Count(); ++i) {
        TMenuItem& item = parent.Item(i);
        if (!item.Visible()) continue;
        out.push_back(Narrow(item.Caption()) + (item.IsLine() || item.Enabled() ? "" : " (off)"));
    }
    return out;
}

TEST_F(TableCommands, TheOpenWithSubmenusListTheProgramsEnabledAsTheFileCommands) {
    TOpenWithList list{{L"Viewer", L"view.exe", L"%PFL"}, {L"Diff", L"diff.exe", L"%PFL %PFR"}};
    ClickName(L"a.txt");
    struct TCase {
        TPopupMenu* Menu;
        const wchar_t* Item;
        bool Busy;
    };
    const TCase cases[] = {{&Form->pupCompare, L"mnuOpenWith", false},
                           {&Form->pupFileOperations, L"mnuOpenWithm", false},
                           {&Form->pupOpenWith, nullptr, false},
                           {&Form->pupCompare, L"mnuOpenWith", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << Narrow(c.Item ? c.Item : L"pupOpenWith") << (c.Busy ? " busy" : ""));
        DoRun->ScanBusy = c.Busy;
        std::vector<std::string> items;
        int nativeCount = -1;
        bool openWithEnabled = false;
        TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
            TMenuItem* parent = c.Item ? menu.Items().Find(c.Item) : &menu.Items();
            if (!parent) return nullptr;
            items = SubmenuItems(*parent);
            HMENU native = menu.BuildNative();
            if (c.Item) {
                for (int i = 0; i < GetMenuItemCount(native); ++i)
                    if (HMENU sub = GetSubMenu(native, i); sub && parent->Count() == GetMenuItemCount(sub)) {
                        nativeCount = GetMenuItemCount(sub);
                        openWithEnabled = !(GetMenuState(native, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED);
                    }
            }
            return nullptr;
        };
        c.Menu->Popup(Form->Handle(), 0, 0);
        TPopupMenu::ChooseForTest = nullptr;
        DoRun->ScanBusy = false;
        const std::string off = c.Busy ? " (off)" : "";
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0], "Viewer" + off);
        EXPECT_EQ(items[1], "Diff" + off);
        EXPECT_EQ(items[2], "-");
        EXPECT_EQ(items[3].substr(0, 21), "Configure open with..");
        if (c.Item) {
            EXPECT_EQ(nativeCount, 4);
            EXPECT_TRUE(openWithEnabled);
        }
    }
    // With no programs only the way to configure them is offered.
    OpenWith = std::make_unique<TOpenWith>();
    Form->FillOpenWithMenu(Form->pupOpenWith.Items());
    EXPECT_EQ(SubmenuItems(Form->pupOpenWith.Items()).size(), 1u);
}

TEST_F(TableCommands, OpenWithStartsTheProgramOnTheFilesItsParametersName) {
    TOpenWithList list{{L"Left viewer", L"%ZANT_TOOLS%\\lv.exe", L"-v %PFL"},
                       {L"Right viewer", L"rv.exe", L"%PFR"},
                       {L"Diff", L"diff.exe", L"%PFL %PFR"},
                       {L"Editor", L"ed.exe", L"%PFS"}};
    CreateForm_AskForAction();
    TAnsweringDialogs boxes;
    SetEnvironmentVariableW(L"ZANT_TOOLS", L"C:\\tools");
    std::vector<TShellExecuteCall> calls;
    TShellExecuteCapture capture(
        [&](const TShellExecuteCall& call) {
            calls.push_back(call);
            return 42u;
        },
        nullptr);
    enum TAnswer { aNone, aLeft, aRight, aCancel };
    struct TCase {
        const wchar_t* Row;
        int Program;
        TAnswer Answer;                // the question which file, when it is asked
        std::wstring App, Params;      // empty App: nothing starts
        const wchar_t* Warning;        // the text of the warning box, or null
    };
    const std::wstring l = LeftRoot(), r = RightRoot();
    const TCase cases[] = {
        {L"c.txt", 0, aNone, L"C:\\tools\\lv.exe", L"-v \"" + l + L"c.txt\"", nullptr},
        {L"d.txt", 0, aNone, L"", L"", L"require LEFT file"},
        {L"c.txt", 1, aNone, L"", L"", L"require RIGHT file"},
        {L"e.txt", 1, aNone, L"rv.exe", L"\"" + r + L"Sub\\e.txt\"", nullptr},
        {L"a.txt", 2, aNone, L"diff.exe", L"\"" + l + L"a.txt\" \"" + r + L"a.txt\"", nullptr},
        {L"d.txt", 3, aNone, L"ed.exe", L"\"" + r + L"d.txt\"", nullptr},
        {L"a.txt", 3, aRight, L"ed.exe", L"\"" + r + L"a.txt\"", nullptr},
        {L"a.txt", 3, aLeft, L"ed.exe", L"\"" + l + L"a.txt\"", nullptr},
        {L"a.txt", 3, aCancel, L"", L"", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << Narrow(c.Row) << " with " << Narrow(OpenWith->Description(c.Program)));
        calls.clear();
        boxes.Asked.clear();
        bool asked = false;
        Tform_AskForAction& ask = *form_AskForAction;
        WhenShown(ask, [&] {
            asked = true;
            if (c.Answer == aRight) CaptureDialog(ask, L"main_open_with_which_file");
            TBKMBtnEx* buttons[] = {&ask.btnCancel, &ask.btnLAction, &ask.btnRAction, &ask.btnCancel};
            Press(ask, *buttons[c.Answer]);
        });
        ClickName(c.Row);
        // Chosen from the table's menu, as the user does.
        TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
            TMenuItem* sub = menu.Items().Find(L"mnuOpenWith");
            return sub && sub->Count() > c.Program ? &sub->Item(c.Program) : nullptr;
        };
        Click(Form->ColumnIndexes[colNameL], Row(c.Row), 0, WM_RBUTTONDOWN);
        TPopupMenu::ChooseForTest = nullptr;
        EXPECT_EQ(asked, c.Answer != aNone);
        ask.OnShow = nullptr;  // an answer not asked for goes
        if (c.App.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(Narrow(calls[0].File), Narrow(c.App));
            EXPECT_EQ(Narrow(calls[0].Parameters), Narrow(c.Params));
            EXPECT_EQ(calls[0].Operation, L"open");
            EXPECT_EQ(calls[0].ShowCommand, SW_SHOWDEFAULT);
        }
        if (c.Warning) {
            ASSERT_EQ(boxes.Asked.size(), 1u);
            EXPECT_NE(boxes.Asked[0].Text.find(c.Warning), std::wstring::npos) << Narrow(boxes.Asked[0].Text);
            EXPECT_NE(boxes.Asked[0].Text.find(L"\"" + OpenWith->Description(c.Program) + L"\""), std::wstring::npos);
            EXPECT_EQ(Narrow(boxes.Asked[0].Caption),
                      "Warning: calling application \"" + Narrow(OpenWith->Description(c.Program)) + "\"");
            EXPECT_TRUE(boxes.Asked[0].Flags & MB_ICONWARNING);
        } else {
            EXPECT_TRUE(boxes.Asked.empty());
        }
    }
}

TEST_F(TableCommands, AProgramThatDoesNotStartIsReportedWithItsCommandLine) {
    TOpenWithList list{{L"Viewer", L"missing.exe", L"%PFL"}};
    TAnsweringDialogs boxes;
    TShellExecuteCapture capture([](const TShellExecuteCall&) { return 2u; }, nullptr);
    ClickName(L"c.txt");
    Form->OpenWithClick(0);
    ASSERT_EQ(boxes.Asked.size(), 1u);
    EXPECT_EQ(Narrow(boxes.Asked[0].Text), Narrow(ShellExecuteErrorText(2) + L"\r\n\r\nFile is missing.exe \"" +
                                                  LeftRoot() + L"c.txt\""));
    // A program index the list does not have starts nothing and asks nothing.
    boxes.Asked.clear();
    Form->OpenWithClick(5);
    EXPECT_TRUE(boxes.Asked.empty());
}

// An entry with a shortcut has an action: its key goes through the window's accelerators to the
// program, on the cursor row's files, and its menu item shows the key. An entry without one has none.
TEST_F(TableCommands, AnOpenWithShortcutRunsItsProgramOnTheCursorRow) {
    TOpenWithList list{{L"Viewer", L"view.exe", L"%PFL"}};
    const int32_t alt5 = ShortCut('5', scAlt);
    ASSERT_EQ(OpenWith->Add(L"Diff", L"diff.exe", alt5, L"%PFL %PFR"), owValid);
    Form->CreateOpenWithActions();
    EXPECT_EQ(Form->OpenWithActions.Count(), 1);
    TAction* action = Form->FindOpenWithAction(alt5);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Name(), L"Alt1");
    EXPECT_EQ(action->Tag, 1);
    EXPECT_EQ(action->Caption(), L"Diff");
    EXPECT_EQ(Form->FindOpenWithAction(0), nullptr);

    std::vector<TShellExecuteCall> calls;
    TShellExecuteCapture capture(
        [&](const TShellExecuteCall& call) {
            calls.push_back(call);
            return 42u;
        },
        nullptr);
    auto pressAlt5 = [&] {
        ClickName(L"a.txt");
        MSG key{};
        key.hwnd = Grid().Handle();
        key.message = WM_SYSKEYDOWN;
        key.wParam = '5';
        key.lParam = 1 | (1 << 29);
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_MENU] = 0x80;
        SetKeyboardState(state);
        const bool translated = TranslateAcceleratorW(Form->Handle(), Form->Accelerators(), &key) != 0;
        state[VK_MENU] = 0;
        SetKeyboardState(state);
        return translated;
    };
    EXPECT_TRUE(pressAlt5());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].File, L"diff.exe");
    EXPECT_EQ(Narrow(calls[0].Parameters), Narrow(L"\"" + LeftRoot() + L"a.txt\" \"" + RightRoot() + L"a.txt\""));

    Form->FillOpenWithMenu(Form->pupOpenWith.Items());
    EXPECT_EQ(Form->pupOpenWith.Items().Item(0).ShortCut(), 0);
    EXPECT_EQ(Form->pupOpenWith.Items().Item(1).ShortCut(), alt5);

    // The shortcut taken off the entry: the key is no longer the window's.
    ASSERT_EQ(OpenWith->Update(1, L"Diff", L"diff.exe", 0, L"%PFL %PFR"), owValid);
    Form->CreateOpenWithActions();
    EXPECT_EQ(Form->FindOpenWithAction(alt5), nullptr);
    calls.clear();
    EXPECT_FALSE(pressAlt5());
    EXPECT_TRUE(calls.empty());
}

// An "open with" shortcut starts its program on the table's cursor row only while the table is
// shown: with the trees alone the key starts nothing on the hidden row.
TEST_F(TableCommands, AnOpenWithShortcutStartsNothingWhileTheTableIsHidden) {
    TOpenWithList list{{L"Viewer", L"view.exe", L"%PFL"}};
    const int32_t alt5 = ShortCut('5', scAlt);
    ASSERT_EQ(OpenWith->Add(L"Diff", L"diff.exe", alt5, L"%PFL %PFR"), owValid);
    Form->CreateOpenWithActions();
    int started = 0;
    TShellExecuteCapture capture(
        [&](const TShellExecuteCall&) {
            ++started;
            return 42u;
        },
        nullptr);
    ClickName(L"a.txt");
    const struct {
        TAction* View;
        bool Starts;
    } cases[] = {{Form->actShowTrees, false}, {Form->actShowTreesCompare, true}, {Form->actShowCompare, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.View->Name()));
        c.View->Execute();
        Pump();
        started = 0;
        MSG key{};
        key.hwnd = Form->Handle();
        key.message = WM_SYSKEYDOWN;
        key.wParam = '5';
        key.lParam = 1 | (1 << 29);
        THeldKeys alt(ssAlt);
        TranslateAcceleratorW(Form->Handle(), Form->Accelerators(), &key);
        EXPECT_EQ(started, c.Starts ? 1 : 0);
    }
}

// The table's menu as the screen shows it, with its "open with" submenu open: both menus are on the
// screen, the submenu with a line per program, the separator and the configure item.
TEST_F(TableCommands, TheTablesMenuShowsItsOpenWithSubmenuOnTheScreen) {
    TOpenWithList list{{L"Viewer", L"view.exe", L"%PFL"}, {L"Compare both files", L"diff.exe", L"%PFL %PFR"}};
    ClickName(L"b.txt");
    struct TMenuWindow {
        HWND Wnd;
        RECT Rect;
        int Items;
        int Drawn;  // pixels of the menu's picture unlike its corner: its texts and images
    };
    struct TShown {
        HWND Owner = nullptr;
        std::vector<TMenuWindow> Menus;
        int Step = 0;
        int Ticks = 0;
    };
    static TShown shown;
    shown = TShown{};
    shown.Owner = Form->Handle();
    // Driven from the menu's own loop, one key at a time by what the menus show: down to "Open with",
    // right into it, then the pictures. A busy machine shows the menus late, and a loop that runs
    // messages meanwhile (such as a tree refreshing its folders) can take a key meant for the menu,
    // so a key is pressed again until the menu has done what it asked.
    UINT_PTR timer = SetTimer(nullptr, 0, 250, [](HWND, UINT, UINT_PTR, DWORD) {
        auto key = [](WPARAM k) {
            PostMessageW(shown.Owner, WM_KEYDOWN, k, 1);
            PostMessageW(shown.Owner, WM_KEYUP, k, 0xC0000001);
        };
        auto menusOpen = [] {
            std::vector<HWND> open;
            EnumWindows(
                [](HWND w, LPARAM list) -> BOOL {
                    wchar_t cls[16] = {};
                    GetClassNameW(w, cls, 16);
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    if (wcscmp(cls, L"#32768") == 0 && IsWindowVisible(w) && pid == GetCurrentProcessId())
                        reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&open));
            return open;
        };
        if (++shown.Ticks > 60) {
            EndMenu();
            return;
        }
        // A key not yet read: the menu has not answered the last one.
        MSG pending;
        if (PeekMessageW(&pending, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) return;
        switch (shown.Step) {
            case 0: {
                const std::vector<HWND> open = menusOpen();
                if (open.empty()) return;
                if (open.size() >= 2) {
                    // The submenu is open; its pictures on the next tick, once it has drawn.
                    ++shown.Step;
                    return;
                }
                HMENU menu = reinterpret_cast<HMENU>(SendMessageW(open[0], MN_GETHMENU, 0, 0));
                if (!menu) return;
                int selected = -1, openWith = -1;
                for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                    if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) selected = i;
                    if (openWith < 0 && GetSubMenu(menu, i)) openWith = i;
                }
                if (openWith < 0) return;
                key(selected == openWith ? VK_RIGHT : selected < openWith ? VK_DOWN : VK_UP);
                break;
            }
            case 1: {
                ++shown.Step;
                EnumWindows(
                    [](HWND w, LPARAM) -> BOOL {
                        wchar_t cls[16] = {};
                        GetClassNameW(w, cls, 16);
                        if (wcscmp(cls, L"#32768") != 0 || !IsWindowVisible(w)) return TRUE;
                        // Other test programs on the display may have menus open too.
                        DWORD pid = 0;
                        GetWindowThreadProcessId(w, &pid);
                        if (pid != GetCurrentProcessId()) return TRUE;
                        TMenuWindow m{w, {}, -1, 0};
                        GetWindowRect(w, &m.Rect);
                        HMENU menu = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
                        if (menu) m.Items = GetMenuItemCount(menu);
                        TWindowPicture picture(w);
                        const COLORREF corner = picture.ClientPixel(1, 1);
                        for (int y = 0; y < picture.Height(); ++y)
                            for (int x = 0; x < picture.Width(); ++x) m.Drawn += picture.Pixel(x, y) != corner;
                        shown.Menus.push_back(m);
                        return TRUE;
                    },
                    0);
                // Both menus drawn where the screen shows them, over what is under them.
                const std::wstring folder = PictureFolder();
                if (!shown.Menus.empty() && !folder.empty()) {
                    RECT all = shown.Menus[0].Rect;
                    for (const TMenuWindow& m : shown.Menus) UnionRect(&all, &all, &m.Rect);
                    InflateRect(&all, 16, 16);
                    TMemoryPicture picture(all.right - all.left, all.bottom - all.top);
                    HDC screen = GetDC(nullptr);
                    BitBlt(picture.Dc(), 0, 0, picture.Width(), picture.Height(), screen, all.left, all.top, SRCCOPY);
                    ReleaseDC(nullptr, screen);
                    for (const TMenuWindow& m : shown.Menus) {
                        TWindowPicture menu(m.Wnd);
                        BitBlt(picture.Dc(), m.Rect.left - all.left, m.Rect.top - all.top, menu.Width(), menu.Height(),
                               menu.Dc(), 0, 0, SRCCOPY);
                    }
                    picture.SaveBmp(folder + L"main_table_menu_open_with.bmp");
                }
                EndMenu();
                break;
            }
            default: break;
        }
    });
    const RECT cell = Grid().CellRect(Form->ColumnIndexes[colNameL], Row(L"b.txt"));
    POINT pt{cell.left + 20, cell.bottom};
    ClientToScreen(Grid().Handle(), &pt);
    TMenuItem* chosen = nullptr;
    {
        TMenuGuard guard(Form->Handle());
        chosen = Form->pupCompare.Popup(Form->Handle(), pt.x, pt.y);
    }
    KillTimer(nullptr, timer);
    EXPECT_EQ(chosen, nullptr);
    ASSERT_EQ(shown.Menus.size(), 2u) << "the menu and its submenu";
    const auto sub = std::find_if(shown.Menus.begin(), shown.Menus.end(), [](const TMenuWindow& m) { return m.Items == 4; });
    ASSERT_NE(sub, shown.Menus.end()) << "a submenu of two programs, a separator and the configure item";
    const TMenuWindow& main = shown.Menus[sub == shown.Menus.begin() ? 1 : 0];
    // The submenu opens beside the menu, not over it, and both show their items.
    EXPECT_TRUE(sub->Rect.left >= main.Rect.right - 8 || main.Rect.left >= sub->Rect.right - 8);
    EXPECT_GT(sub->Drawn, 200);
    EXPECT_GT(main.Drawn, 500);
}

// One row clicked: each side's status text tells that row's file alone, from its first figure.
TEST_F(TableCommands, AClickedRowsFileStartsEachSidesStatusText) {
    ClickName(L"b.txt");
    EXPECT_EQ(Form->GetLeftStatusText(), L"20 bytes in 1 selected file(s)");
    EXPECT_EQ(Form->GetRightStatusText(), L"20 bytes in 1 selected file(s)");
    ClickName(L"c.txt");  // on the left side only
    EXPECT_EQ(Form->GetLeftStatusText(), L"30 bytes in 1 selected file(s)");
    EXPECT_EQ(Form->GetRightStatusText(), L"");
}

// ---------------------------------------------------------------- the Show menu and the tree fonts

TEST_F(TableCommands, TheShowMenuChecksTheCurrentPresetOfTheMode) {
    // The bar fills the menu with one item per preset, its id in the Tag.
    TMenuItem& items = Form->pupShow.Items();
    items.Clear();
    for (int id : {1, 2, 13, 21, 101, 102, 114, 122}) {
        TMenuItem& item = items.Add();
        item.SetCaption(std::to_wstring(id));
        item.Tag = id;
    }
    struct TCase {
        bool Content;
        int32_t Date, ContentIndex;
        int Checked;
    };
    const TCase cases[] = {{false, 13, 101, 13}, {false, 2, 122, 2}, {true, 2, 122, 122}, {true, 1, 114, 114},
                           {false, 7, 101, 0}};  // a preset without an item: none checked
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Content << " " << c.Date << " " << c.ContentIndex);
        ComparisonRules = c.Content ? 0x7B : 0x5B;
        VisibilityFilterIndex = c.Date;
        CntVisibilityFilterIndex = c.ContentIndex;
        std::vector<int> checked;
        TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
            HMENU native = menu.BuildNative();
            for (int i = 0; i < GetMenuItemCount(native); ++i)
                if (GetMenuState(native, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED)
                    checked.push_back(static_cast<int>(menu.Items().Item(i).Tag));
            return nullptr;
        };
        Form->pupShow.Popup(Form->Handle(), 0, 0);
        TPopupMenu::ChooseForTest = nullptr;
        EXPECT_EQ(checked, c.Checked ? std::vector<int>{c.Checked} : std::vector<int>{});
    }
}

// Answers the font dialog with a given font, or cancels it; records the font it started with.
class TFontAnswer : public TAnsweringDialogs {
public:
    std::optional<std::wstring> Choose;  // the face name chosen; none: cancel
    std::wstring Started;
    bool FontDlg(HWND, TFont& font) override {
        Started = font.Name();
        if (!Choose) return false;
        font.SetName(*Choose);
        font.SetSize(15);
        return true;
    }
};

TEST_F(TableCommands, TheTreeFontCommandsChangeTheFontOfTheirTree) {
    TFontAnswer dialogs;
    LeftTreeFont.SetName(L"Tahoma");
    RightTreeFont.SetName(L"Arial");
    Form->TreeViewL->Font().Assign(LeftTreeFont);
    Form->TreeViewR->Font().Assign(RightTreeFont);
    TMenuItem* item = Form->pupDirIcon.Items().Find(L"mnuTreeChangeFont");
    ASSERT_NE(item, nullptr);
    struct TCase {
        const char* Title;
        std::function<void()> Run;
        std::optional<std::wstring> Choose;
        const wchar_t* Started;
        const wchar_t *Left, *Right;  // the trees' fonts after
    };
    // The path image's menu of a side, its font item chosen.
    auto imageMenu = [&](bool left) {
        return [this, left, item] {
            TPopupMenu::ChooseForTest = [item](TPopupMenu&) { return item; };
            Form->ShowTreeMenuAtImage(left);
            TPopupMenu::ChooseForTest = nullptr;
        };
    };
    const TCase cases[] = {
        {"right image, chosen", imageMenu(false), L"Courier New", L"Arial", L"Tahoma", L"Courier New"},
        {"left image, cancelled", imageMenu(true), std::nullopt, L"Tahoma", L"Tahoma", L"Courier New"},
        {"left image, chosen", imageMenu(true), L"Verdana", L"Tahoma", L"Verdana", L"Courier New"},
        {"the tree menu's command in the focused left tree",
         [this] {
             Form->actShowTreesCompare->Execute();
             Pump();
             Form->TreeViewL->SetFocus();
             ASSERT_TRUE(Form->TreeViewL->Focused());
             Form->actChangeTreeFont->Execute();
         },
         L"Arial", L"Verdana", L"Arial", L"Courier New"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        dialogs.Choose = c.Choose;
        dialogs.Started.clear();
        c.Run();
        EXPECT_EQ(Narrow(dialogs.Started), Narrow(c.Started));
        EXPECT_EQ(Narrow(Form->TreeViewL->Font().Name()), Narrow(c.Left));
        EXPECT_EQ(Narrow(Form->TreeViewR->Font().Name()), Narrow(c.Right));
        // The setting follows, so that options applied later keep the choice.
        EXPECT_EQ(Narrow(LeftTreeFont.Name()), Narrow(c.Left));
        EXPECT_EQ(Narrow(RightTreeFont.Name()), Narrow(c.Right));
    }
    Form->ApplyOptions();
    EXPECT_EQ(Narrow(Form->TreeViewL->Font().Name()), "Arial");
    EXPECT_EQ(Form->TreeViewL->Font().Size(), 15);
}

// ---------------------------------------------------------------- changed options

TEST_F(TableCommands, OptionsKeepTheComparisonUnlessTheHourShiftChanged) {
    const int32_t rows = Store().RowCount();
    ASSERT_GT(rows, 0);
    CompareCheckContainer = 0x100 | 0x200;
    Form->ApplyOptions();
    EXPECT_EQ(Store().RowCount(), rows);
    EXPECT_TRUE(Grid().Options() & goVertLine);
    EXPECT_TRUE(Grid().Options() & goHorzLine);
    EXPECT_TRUE(Form->SGBasket->Options() & goVertLine);
    CompareCheckContainer = 0;
    RulesChanged = true;
    Form->ApplyOptions();
    EXPECT_EQ(Store().RowCount(), rows);
    EXPECT_FALSE(Grid().Options() & (goVertLine | goHorzLine));

    HourShiftChanged = true;
    Form->ApplyOptions();
    EXPECT_EQ(Store().RowCount(), 0);
    EXPECT_EQ(Store().lstDir.Count(), 0u);
    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(Grid().FixedRows(), 0);
    EXPECT_EQ(ScanSet->PairCount(), 0);
    // The change is applied once: a later call (the disk-usage frame's) keeps a new comparison.
    ScanSet->Pairs.AddPair(LeftRoot(), RightRoot(), 1);
    FillStore();
    Fill();
    Form->ApplyOptions();
    EXPECT_EQ(Store().RowCount(), rows);
}

TEST_F(TableCommands, AppliedOptionsTakeTheNewHourShift) {
    TimezoneContainer = 2;
    Form->ApplyOptions();
    EXPECT_EQ(TimeShift, 2LL * 3600 * 10000000);
    TimezoneContainer = 0;
    Form->ApplyOptions();
    EXPECT_EQ(TimeShift, 0);
}

}  // namespace
