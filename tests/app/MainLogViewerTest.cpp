// The log viewer of the main window: made in its place of the program's order, bound to the
// settings' log lists, and opened by F10.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_LogViewer.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks that the log viewer works directly on the settings' log lists and that F10 opens it. Two
// tests put one log path into the global LogFileHistory, open the viewer, act on it in a WhenShown
// callback registered beforehand, and compare the list once it has closed. That list is shared, so
// they save it first and restore it at the end.
const bool KUnmanaged = UseUnmanagedTestWindows();

class MainLogViewer : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        for (const TWindowEntry& w : WindowCreationOrder())
            if (std::wstring(w.Global) == L"form_LogViewer") w.Create();
        ASSERT_NE(form_LogViewer, nullptr);
    }
};

}  // namespace

TEST_F(MainLogViewer, TheViewerWorksOnTheSettingsLogLists) {
    // Pointers are compared, not contents: a change made in the viewer must land in the settings'
    // own variables.
    EXPECT_EQ(form_LogViewer->History, &LogFileHistory);
    EXPECT_EQ(form_LogViewer->SearchHistory, &LogSearchHistory);
    EXPECT_EQ(form_LogViewer->UTF8, &LogViewerUTF8);
    EXPECT_EQ(form_LogViewer->Placement, &LogViewerFormPlacement);
}

TEST_F(MainLogViewer, F10OpensTheViewerOnTheWrittenLogs) {
    TTempDir dir(L"mainlog");
    const std::wstring log = dir / L"ZANT_full.log";
    ASSERT_TRUE(WriteTestFile(log, "Copied C:\\a.txt\r\n"));
    const TStringList savedHistory = LogFileHistory;
    LogFileHistory = {log};
    Form->UpdateActions();
    ASSERT_TRUE(Form->actLogViewer->Enabled());
    Form->Show();
    ProcessMessages();
    bool shown = false;
    WhenShown(*form_LogViewer, [&] {
        shown = true;
        EXPECT_EQ(form_LogViewer->lbxLogList.Count(), 1);
        // The row shows the path with a leading space, while the history entry compared after
        // closing has none.
        EXPECT_EQ(form_LogViewer->lbxLogList.Item(0), L" " + log);
        EXPECT_EQ(form_LogViewer->Caption(), L"Log Viewer");
        Press(*form_LogViewer, form_LogViewer->btnClose);
    });
    // F10 comes as a system key; the accelerator still takes it.
    MSG key{};
    key.hwnd = Form->Handle();
    key.message = WM_SYSKEYDOWN;
    key.wParam = VK_F10;
    EXPECT_TRUE(TranslateAcceleratorW(Form->Handle(), Form->Accelerators(), &key));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form_LogViewer->Visible());
    EXPECT_EQ(LogFileHistory, TStringList{log});
    LogFileHistory = savedHistory;
}

// A log another program holds open cannot be deleted: it stays in the settings' list, and the
// person is told why.
TEST_F(MainLogViewer, ALogThatCannotBeDeletedStaysInTheWrittenLogs) {
    TTempDir dir(L"mainlogheld");
    const std::wstring log = dir / L"ZANT_error.log";
    ASSERT_TRUE(WriteTestFile(log, "Failed C:\\a.txt\r\n"));
    // The share mode leaves out FILE_SHARE_DELETE, so deleting the file fails for as long as this
    // handle is open.
    HANDLE hold = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    const TStringList savedHistory = LogFileHistory;
    LogFileHistory = {log};
    TAnsweringDialogs boxes;
    // The answers are used in order: IDYES to the first box, IDOK to the second, the one captioned
    // as the delete error.
    boxes.Answers = {IDYES, IDOK};
    WhenShown(*form_LogViewer, [&] {
        form_LogViewer->lbxLogList.SetItemIndex(0);
        form_LogViewer->SelectFile();
        Press(*form_LogViewer, form_LogViewer->btnRemove);
        // The row must still be there after the failed removal; the history and the file itself
        // are checked once the viewer has closed.
        EXPECT_EQ(form_LogViewer->lbxLogList.Count(), 1);
        Press(*form_LogViewer, form_LogViewer->btnClose);
    });
    ShowLogViewer();
    // Released only after the viewer has returned, so the file was held during the whole removal
    // attempt.
    CloseHandle(hold);
    EXPECT_EQ(LogFileHistory, TStringList{log});
    ASSERT_EQ(boxes.Asked.size(), 2u);
    EXPECT_EQ(boxes.Asked[1].Caption, L"File delete error");
    EXPECT_TRUE(PathExists(log));
    LogFileHistory = savedHistory;
}
