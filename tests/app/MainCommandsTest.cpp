// The main window's view commands on a real comparison: the table's sort orders, its fonts and
// column widths, the path bars' switch, the maker's web pages through the shell, and the tool
// bars' own menu.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

using Names = std::vector<std::wstring>;

// Answers the font dialog with a face name, or cancels it.
class TFontChoice : public TAnsweringDialogs {
public:
    // Empty means the dialog is cancelled: FontDlg returns false and leaves the font as it was.
    std::optional<std::wstring> Choose;
    bool FontDlg(HWND, TFont& font) override {
        if (!Choose) return false;
        font.SetName(*Choose);
        return true;
    }
};

// SetUp leaves a finished comparison in the store with the table on show and the actions up to
// date, so a test can execute a command at once.
class MainCommands : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        GeneralCheckContainer &= ~0x01;  // no settings file written on closing
        // These globals decide what is compared and shown, so they are fixed before the comparison
        // runs rather than taken from whatever was loaded or left behind.
        ComparisonRules = 91;
        ShadowGridFlag = 223;
        VisibilityFilterIndex = 1;
        TableSort = TTableSort{};
        // Left files of three names, extensions and sizes; one right file of its own.
        ASSERT_TRUE(WriteTestFile(Left + L"b.txt", std::string(30, 'x')));
        ASSERT_TRUE(WriteTestFile(Left + L"a.dat", std::string(10, 'x')));
        ASSERT_TRUE(WriteTestFile(Left + L"c.log", std::string(20, 'x')));
        ASSERT_TRUE(WriteTestFile(Right + L"r.bin", std::string(5, 'x')));
        TMessageRecorder recorder;
        ASSERT_TRUE(ComparePairToEnd(Left, Right, recorder));
        Form->Show();
        Form->actShowCompareExecute();
        Form->ShowComparisonRows();
        Form->UpdateActions();
    }
    void TearDown() override {
        // The hook is static and outlives the test; one left set would answer the next test's
        // menus.
        TPopupMenu::ChooseForTest = nullptr;
        TableSort = TTableSort{};
        TMainFormTest::TearDown();
    }
    // The left files in the order the table shows them.
    Names LeftOrder() {
        Names names;
        TScanData& s = *DoRun->ScanData;
        // Table rows count from 1. Rows without a left file, such as that of r.bin, are skipped.
        for (int32_t row = 1; row <= s.RowCount(); ++row)
            if (s.RowHasFile(row, true)) names.push_back(s.GetRowFileName(row, true));
        return names;
    }
    // Opens the tool bars' menu on a control as a right click does, choosing the item of that name.
    Names ToolMenuOn(TControl& control, const std::wstring& choose = L"") {
        Names shown;
        // The hook stands in for the user: it lists the visible items, a checked one with a
        // leading star, and returns the item to click, or null when no name matches.
        TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
            TMenuItem* chosen = nullptr;
            for (int i = 0; i < menu.Items().Count(); ++i) {
                TMenuItem& item = menu.Items().Item(i);
                if (!item.Visible()) continue;
                shown.push_back((item.Checked() ? L"*" : L"") + item.Caption());
                if (item.Name == choose) chosen = &item;
            }
            return chosen;
        };
        // SendMessageW returns only after the window has handled the message, so the list is
        // filled by the next line.
        SendMessageW(control.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control.Handle()), MAKELPARAM(5, 5));
        // The lambda refers to locals of this call, so it must not stay installed after the
        // return.
        TPopupMenu::ChooseForTest = nullptr;
        return shown;
    }

    // Dir must stay declared before Left and Right, whose initialisers use it. Both paths end in a
    // backslash so that a file name can be appended directly.
    TTempDir Dir{L"mcmds"};
    std::wstring Left = Dir / L"L\\", Right = Dir / L"R\\";
};

}  // namespace

TEST_F(MainCommands, EachSortCommandOrdersTheTableAndTheSubmenuShowsTheOrderInUse) {
    ASSERT_TRUE(Form->actBySize->Enabled());
    struct TCase {
        TAction* Tform_Main::*Command;
        Names Order;  // empty: not checked
        const wchar_t* Checked;  // the column, direction and side shown checked
    };
    // The cases build on each other and must keep this order: Descending reverses the size order
    // chosen just before it, and Ascending acts on the extension. Size and extension both give a,
    // c, b ascending (10, 20, 30 bytes; dat, log, txt), so only the marks tell those two apart.
    const TCase cases[] = {
        {&Tform_Main::actByName, {L"a.dat", L"b.txt", L"c.log"}, L"name up left"},
        {&Tform_Main::actBySize, {L"a.dat", L"c.log", L"b.txt"}, L"size up left"},
        {&Tform_Main::actDescending, {L"b.txt", L"c.log", L"a.dat"}, L"size down left"},
        {&Tform_Main::actByExtension, {L"b.txt", L"c.log", L"a.dat"}, L"extension down left"},
        {&Tform_Main::actAscending, {L"a.dat", L"c.log", L"b.txt"}, L"extension up left"},
        // The right side has other files: only the order's marks are checked.
        {&Tform_Main::actSortRight, {}, L"extension up right"},
    };
    for (const TCase& c : cases) {
        TAction& command = *(Form.get()->*c.Command);
        SCOPED_TRACE(WideToUtf8(command.Caption()));
        command.Execute();
        if (!c.Order.empty()) {
            EXPECT_EQ(LeftOrder(), c.Order);
        }
        Form->actSortingFiles->Execute();
        std::wstring checked;
        // Every checked column adds its word, so two checked at once would give a text such as
        // "namesize" and fail.
        for (auto [action, text] : {std::pair{Form->actByName, L"name"}, {Form->actByExtension, L"extension"},
                                    {Form->actBySize, L"size"}, {Form->actByDate, L"date"}})
            if (action->Checked()) checked += text;
        checked += Form->actAscending->Checked() ? L" up" : L"";
        checked += Form->actDescending->Checked() ? L" down" : L"";
        checked += Form->actSortLeft->Checked() ? L" left" : L"";
        checked += Form->actSortRight->Checked() ? L" right" : L"";
        EXPECT_EQ(checked, c.Checked);
    }
    EXPECT_EQ(TableSort.Column, 1);
    EXPECT_FALSE(TableSort.LeftSide);

    // Not while a job writes the store.
    DoRun->ScanBusy = true;
    Form->UpdateActions();
    EXPECT_FALSE(Form->actByName->Enabled());
    DoRun->ScanBusy = false;
}

TEST_F(MainCommands, FontsColumnWidthsAndThePathBarsSwitch) {
    TFontChoice dialogs;
    LeftColumnsFont.SetName(L"Tahoma");
    RightColumnsFont.SetName(L"Arial");
    // Choose is still empty, so this first dialog is cancelled.
    Form->act_CompareFontL->Execute();
    EXPECT_EQ(LeftColumnsFont.Name(), L"Tahoma") << "cancelled";
    dialogs.Choose = L"Courier New";
    Form->act_CompareFontR->Execute();
    EXPECT_EQ(RightColumnsFont.Name(), L"Courier New");
    EXPECT_EQ(LeftColumnsFont.Name(), L"Tahoma");

    Form->SetTableScrollBars(true);
    ASSERT_TRUE(Form->ManualColumnWidths);
    Form->actAutoSizeColumn->Execute();
    EXPECT_FALSE(Form->ManualColumnWidths);

    Form->actShowTreesExecute();
    // The starting state is read, not assumed. Two switches, for instance from shown to hidden to
    // shown, end where they began.
    const bool shown = (GeneralCheckContainer & 0x02) != 0;
    for (bool expected : {!shown, shown}) {
        Form->actShowTreePath->Execute();
        EXPECT_EQ(Form->pnlLpath.Visible(), expected);
        EXPECT_EQ(Form->pnlRpath.Visible(), expected);
        EXPECT_EQ(Form->actShowTreePath->Checked(), expected);
    }
}

TEST_F(MainCommands, TheMakersPagesOpenInTheBrowserAndAFailedSupportPageSaysWhy) {
    TAnsweringDialogs boxes;
    std::vector<TShellExecuteCall> calls;
    // ShellExecute reports success with a value above 32, so 42 passes as success. The lambda
    // holds this variable by reference, so changing it to 2 below makes the next call fail.
    unsigned answer = 42;
    TShellExecuteCapture capture(
        [&](const TShellExecuteCall& call) {
            calls.push_back(call);
            return answer;
        },
        nullptr);
    Form->actHomepage->Execute();
    Form->actOrder_CheckForUpdate->Execute();
    // Another part of the program asks for the download page by message.
    SendMessageW(Form->Handle(), WM_ZANT_CHECKUPDATE, 0, 0);
    answer = 2;
    Form->actFeedback->Execute();
    // Asserted rather than expected, because the lines below index up to calls[3].
    ASSERT_EQ(calls.size(), 4u);
    for (const TShellExecuteCall& c : calls) {
        EXPECT_EQ(c.Operation, L"open");
        EXPECT_TRUE(c.File.starts_with(L"https://")) << WideToUtf8(c.File);
        EXPECT_TRUE(c.Parameters.empty());
    }
    EXPECT_EQ(calls[0].ShowCommand, SW_SHOW);
    // The update command and the message must lead to the same page.
    EXPECT_EQ(calls[1].File, calls[2].File);
    EXPECT_EQ(calls[3].ShowCommand, SW_SHOWNORMAL);
    EXPECT_NE(calls[0].File, calls[3].File);
    ASSERT_EQ(boxes.Asked.size(), 1u) << "only the support page reports a failure";
    EXPECT_EQ(boxes.Asked[0].Text, L"2");
}

TEST_F(MainCommands, TheToolBarsMenuOffersWhatItsBarAllows) {
    Form->actShowTreesExecute();
    const std::wstring bars = L"Toolbars";
    const bool captions = ToolTrees->ShowCaptions;
    EXPECT_EQ(ToolMenuOn(Form->tlbTrees),
              (Names{L"Hide toolbar", (captions ? L"*" : L"") + std::wstring(L"Show text labels on buttons"),
                     L"Customize toolbar...", L"-", bars}));
    EXPECT_EQ(ToolMenuOn(Form->tlbViews), (Names{L"Hide toolbar", L"-", bars}));
    EXPECT_EQ(ToolMenuOn(Form->pnlMainControl), (Names{L"-", bars}));

    // Chosen twice, so the caption setting ends as it started; the setting and the bar itself must
    // agree after the first.
    ToolMenuOn(Form->tlbTrees, L"mnuTool_ShowCaptions");
    EXPECT_EQ(ToolTrees->ShowCaptions, !captions);
    EXPECT_EQ(Form->tlbTrees.ShowCaptions(), !captions);
    ToolMenuOn(Form->tlbTrees, L"mnuTool_ShowCaptions");
    EXPECT_EQ(ToolTrees->ShowCaptions, captions);

    // Bit 0x02 goes with the trees' tool bar. It is set and applied first so that the bar is
    // certainly visible before the menu hides it, which must clear the bit too.
    LayoutCheckContainer |= 0x02;
    Form->actLayoutApplyExecute();
    ASSERT_TRUE(Form->tlbTrees.Visible());
    ToolMenuOn(Form->tlbTrees, L"mnuTool_Hide");
    EXPECT_FALSE(Form->tlbTrees.Visible());
    EXPECT_EQ(LayoutCheckContainer & 0x02, 0);
    Form->act_tlbTrees->Execute();
    EXPECT_TRUE(Form->tlbTrees.Visible());
}
