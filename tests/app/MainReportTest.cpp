// The comparison report from the main window: its command is offered only while a comparison is
// there and no job runs; it shows the settings dialog bound to the program's settings and then
// the progress window, which writes the report of the window's comparison to the chosen file; a
// report stopped on the way leaves the old report as it was.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_Report.h"
#include "dialogs/ZANT_form_ReportProgress.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/engine/HoldingFileSystem.h"
#include "tests/engine/JobTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The call runs while namespace constants are initialised, so the setting is in place before a
// test creates a window.
const bool KUnmanaged = UseUnmanagedTestWindows();

// Runs a real comparison of two temporary folders for each test: one equal pair, one file only on
// the left and one only on the right, in Sub. Reports go to a third folder, so they never mix with
// the compared files.
class MainReport : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        // As the program's creation order makes them, bound to this window.
        Form->BindReportDialog(*CreateForm_Report());
        Form->BindReportProgress(*CreateForm_ReportProgress());
        ViewState = vsTreesTable;
        GeneralCheckContainer &= ~0x01;  // no settings file written on closing
        RecompareCheckContainer = 0;
        // These settings are program-wide variables that a test can change through the dialog, so
        // each test starts by setting them again and does not depend on the order of the tests.
        ComparisonRules = 0x5B;
        VisibilityFilterIndex = 1;
        CntVisibilityFilterIndex = 101;
        ReportHeaderContainer = 15;
        ReportGridFlags = 0x1F;
        ReportCompareContainer = 127;
        ReportSort = TTableSort{};
        // RunReport types a bare file name, so this entry is what puts the report into Out.
        ReportPathHistory = {Out.Path()};
        ReportNameHistory.clear();
        ASSERT_TRUE(WriteTestFile(Left / L"same.txt", "12345"));
        ASSERT_TRUE(WriteTestFile(Right / L"same.txt", "12345"));
        // The ampersand must become &amp; in HTML and stay as it is in CSV; the comma in the next
        // name forces quotes in CSV.
        ASSERT_TRUE(WriteTestFile(Left / L"Tom & Jerry.txt", "left only"));
        ASSERT_TRUE(WriteTestFile(Right / L"Sub\\right, only.txt", "right only"));
        ASSERT_TRUE(ComparePairToEnd(Left.Path(), Right.Path(), Recorder));
        CompareEndTime = NowDateTime();
    }
    void TearDown() override {
        DoRun->StopAll();
        // Some tests point this at a THoldingFs local to the test body, which is gone by now; the
        // default one is back before the base class takes the window down.
        DoRun->FileSystem = &DefaultFileSystem();
        DoRun->ScanFinished();
        TMainFormTest::TearDown();
    }
    // Runs the command: the dialog gets the name and OK, the progress window is closed at its end.
    void RunReport(const std::wstring& name, bool csv, const std::function<void()>& whileWriting = {}) {
        // Both handlers must be set before Execute, as the windows appear while it runs. They hold
        // this call's arguments by reference.
        WhenShown(*form_Report, [&] {
            (csv ? form_Report->rbtCSV : form_Report->rbtHTML).SetChecked(true);
            form_Report->cmbReportName.SetText(name);
            Press(*form_Report, form_Report->btnOk);
        });
        // The caller's step runs first, while the report may still be in progress. The button is
        // pressed only after Done, so it closes a finished window.
        WhenShown(*form_ReportProgress, [&] {
            if (whileWriting) whileWriting();
            EXPECT_TRUE(PumpUntil([] { return form_ReportProgress->Done(); }));
            CaptureDialog(*form_ReportProgress, L"MainReportProgress");
            Press(*form_ReportProgress, form_ReportProgress->btnCancel);
        });
        // Enabled keeps the value of the last update, so it is refreshed before it is read.
        Form->UpdateActions();
        ASSERT_TRUE(Form->actComparisonReport->Enabled());
        Form->actComparisonReport->Execute();
    }
    // An unreadable file is recorded as a failure here, so a later check that some text is absent
    // cannot pass unnoticed on an empty string.
    std::string Text(const std::wstring& path) {
        std::string text;
        EXPECT_TRUE(ReadTestFile(path, text)) << WideToUtf8(path);
        return text;
    }

    TMessageRecorder Recorder;
    TAnsweringDialogs Boxes;
    TTempDir Left{L"mrpl"}, Right{L"mrpr"}, Out{L"mrpo"};
};

}  // namespace

TEST_F(MainReport, TheCommandNeedsAComparisonNoJobAndNoDiskUsageView) {
    const struct {
        int32_t View;
        bool Compared, Busy, Enabled;
    } cases[] = {
        {vsTreesTable, true, false, true}, {vsTrees, true, false, true},    {vsTable, true, false, true},
        {vsDiskPie, true, false, false},   {vsTable, false, false, false}, {vsTable, true, true, false},
    };
    for (const auto& c : cases) {
        // A state made by hand tests the rule without the window; fields not set here keep their
        // defaults.
        TMainActionState s;
        s.ViewState = c.View;
        s.Compared = c.Compared;
        s.StoreBusy = c.Busy;
        EXPECT_EQ(RuleComparisonReport(s), c.Enabled) << c.View << c.Compared << c.Busy;
    }
    // The fixture's own state matches the first case: trees with table, compared, no job.
    Form->UpdateActions();
    EXPECT_TRUE(Form->actComparisonReport->Enabled());
}

// Addresses are compared, not values: the dialog must work on the program's own variables, and
// equal copies would not do.
TEST_F(MainReport, TheDialogIsBoundToTheProgramsSettings) {
    ASSERT_TRUE(form_Report && form_ReportProgress);
    EXPECT_EQ(form_Report->HeaderContainer, &ReportHeaderContainer);
    EXPECT_EQ(form_Report->GridFlags, &ReportGridFlags);
    EXPECT_EQ(form_Report->CompareContainer, &ReportCompareContainer);
    EXPECT_EQ(form_Report->Sort, &ReportSort);
    EXPECT_EQ(form_Report->StyleFonts[rsEqualFiles], &ReportEqualFilesFont);
    EXPECT_EQ(form_Report->StyleBgColors[rsHeader], &ReportHeaderBgColor);
    EXPECT_EQ(form_Report->PathHistory, &ReportPathHistory);
    EXPECT_EQ(form_Report->NameHistory, &ReportNameHistory);
    EXPECT_EQ(form_Report->Settings, ReportSet.get());
    EXPECT_EQ(form_Report->FileFilter, ReportFileFilter.get());
    EXPECT_EQ(form_ReportProgress->Settings, ReportSet.get());
    for (const wchar_t* name : {L"form_Report", L"form_ReportProgress"}) {
        bool listed = false;
        // The conversion to wstring compares the characters; two wide literals compared directly
        // would compare pointers.
        for (const TWindowEntry& w : WindowCreationOrder()) listed = listed || std::wstring(w.Global) == name;
        EXPECT_TRUE(listed) << WideToUtf8(name);
    }
}

// An underlined and struck out style keeps both lines on the page.
TEST_F(MainReport, AStyleUnderlinedAndStruckOutKeepsBothLines) {
    TFont saved;
    saved.Assign(ReportHeaderFont);
    ReportHeaderFont.SetStyle(fsUnderline | fsStrikeOut);
    RunReport(L"lines.html", false);
    // The font is shared by the program, so it is put back before the checks. A failed assertion
    // inside RunReport leaves only that function, so this line still runs.
    ReportHeaderFont.Assign(saved);
    const std::string html = Text(Out / L"lines.html");
    // In CSS a later text-decoration replaces an earlier one in the same rule, so both lines must
    // stand in one declaration; a separate line-through would lose the underline.
    EXPECT_NE(html.find("text-decoration:underline line-through; "), std::string::npos);
    EXPECT_EQ(html.find("text-decoration:line-through"), std::string::npos);
}

TEST_F(MainReport, TheCommandWritesTheComparedFilesToTheChosenFile) {
    RunReport(L"week.html", false);
    const std::string html = Text(Out / L"week.html");
    EXPECT_NE(html.find("<head>"), std::string::npos);
    EXPECT_NE(html.find("same"), std::string::npos);
    EXPECT_NE(html.find("Tom &amp; Jerry"), std::string::npos);
    EXPECT_NE(html.find("right, only"), std::string::npos);
    EXPECT_NE(html.find(WideToUtf8(Left.Path())), std::string::npos);
    // The styles of the dialog are the page's.
    EXPECT_NE(html.find(WideToUtf8(FontToCss(ReportHeaderFont, ReportHeaderBgColor))), std::string::npos);
    EXPECT_EQ(ReportSet->ReportPath, Out / L"week.html");
    // SetUp emptied the history, so the name just used is its only entry.
    EXPECT_EQ(ReportNameHistory, std::vector<std::wstring>{L"week.html"});

    // As CSV, without the equal files.
    WhenShown(*form_Report, [&] {
        form_Report->chkEquals.SetChecked(false);
        // Apply stores the choice and Cancel then closes the dialog without a report. RunReport
        // below does not touch the box, so the missing "same" in the CSV shows that the choice was
        // kept.
        form_Report->btnApply.Click();
        Press(*form_Report, form_Report->btnCancel);
    });
    Form->UpdateActions();
    Form->actComparisonReport->Execute();
    RunReport(L"week.csv", true);
    const std::string csv = Text(Out / L"week.csv");
    EXPECT_EQ(csv.find("<head>"), std::string::npos);
    EXPECT_NE(csv.find("Tom & Jerry"), std::string::npos);
    // The closing quote follows the name directly, without ".txt": the extension is not part of
    // this field.
    EXPECT_NE(csv.find("\"right, only\""), std::string::npos);
    EXPECT_EQ(csv.find("same"), std::string::npos);
    EXPECT_FALSE(DoRun->ReportSlot.Set());
    EXPECT_FALSE(DoRun->IsBusy());
}

TEST_F(MainReport, AnAbortedReportLeavesTheOldReport) {
    const std::wstring path = Out / L"kept.html";
    ASSERT_TRUE(WriteTestFile(path, "the last report"));
    THoldingFs fs;
    DoRun->FileSystem = &fs;
    // The report is first written under a temporary name starting with this text; holding that
    // file stops the job midway, with the old report still untouched.
    fs.Hold(ReportTempStart(path));
    Boxes.Answers = {IDYES, IDYES};  // overwrite it, then abort
    RunReport(L"kept.html", false, [&] {
        const bool held = PumpUntil([&] { return fs.HeldReached(); });
        EXPECT_TRUE(held);
        // Without a held file there is nothing to check, but the hold is still lifted so that the
        // job can finish.
        if (!held) return fs.Release();
        EXPECT_TRUE(DoRun->IsBusy());
        Form->UpdateActions();
        EXPECT_FALSE(Form->actComparisonReport->Enabled());
        // The second IDYES confirms the abort here, yet the window refuses to close, because the
        // job is still held and has to end first.
        EXPECT_FALSE(form_ReportProgress->CloseQuery());
        EXPECT_EQ(Boxes.Asked.size(), 2u);
        // Only now can the job go on and end as aborted, which RunReport waits for through Done.
        fs.Release();
    });
    EXPECT_EQ(form_ReportProgress->Caption(), L"Report saving is aborted");
    EXPECT_EQ(Text(path), "the last report");
    // The old report is the only file left, so the temporary one was removed.
    EXPECT_EQ(FilesIn(Out.Path()), std::vector<std::wstring>{L"kept.html"});
    EXPECT_FALSE(DoRun->IsBusy());
}

// The report's progress window, minimised while the report is written, is on the screen again when
// the program becomes active.
TEST_F(MainReport, TheProgressWindowComesBackWithTheProgramWhileTheReportIsWritten) {
    const std::wstring path = Out / L"back.html";
    THoldingFs fs;
    DoRun->FileSystem = &fs;
    fs.Hold(ReportTempStart(path));
    bool minimised = false, back = false;
    RunReport(L"back.html", false, [&] {
        const bool held = PumpUntil([&] { return fs.HeldReached(); });
        EXPECT_TRUE(held);
        if (held) {
            HWND progress = form_ReportProgress->Handle();
            ShowWindow(progress, SW_MINIMIZE);
            minimised = IsIconic(progress) != FALSE;
            // SendMessageW returns after the window has handled the message, so the result can be
            // read on the next line.
            SendMessageW(Form->Handle(), WM_ACTIVATEAPP, TRUE, 0);
            back = IsWindowVisible(progress) && !IsIconic(progress);
        }
        // Outside the condition, so the job is let go even if the hold was never reached.
        fs.Release();
    });
    // Checked as well because a window that never got minimised would make the second flag true by
    // itself.
    EXPECT_TRUE(minimised);
    EXPECT_TRUE(back);
    EXPECT_FALSE(DoRun->IsBusy());
}
