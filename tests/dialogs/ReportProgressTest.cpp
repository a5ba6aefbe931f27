// The report progress window on a small comparison: it starts the writer when shown, ends with the
// outcome the writer reached, asks before an abort (pausing the writer while it asks), closes
// only after the end, and opens the saved report through the shell without a command line of
// its own making.
#include "dialogs/ZANT_form_ReportProgress.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"
#include "engine/ZANT_unit_Messages.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SyncStoreFixture.h"
#include "tests/engine/HoldingFileSystem.h"

#include <gtest/gtest.h>

namespace {

// The controller points to the file system, and the form to the controller and the settings. The
// members are declared in that order so that each is destroyed before what it points to.
struct TProgressFixture {
    TTempDir dir{L"rptprog"};
    // The blank in the name is there on purpose: it shows whether the path is quoted where it is
    // passed as an argument.
    std::wstring report = dir / L"My report.html";
    THoldingFs fs;
    TDoRun run;
    TReportSet settings;
    TAnsweringDialogs boxes;
    Tform_ReportProgress f;
    TProgressFixture() {
        InitMainThreadSync();
        TSyncStore store;
        // Only the pointer moves, so the comparison data stay where they are and outlive the local
        // store.
        run.ScanData = std::move(store.Own);
        run.FileSystem = &fs;
        f.Run = &run;
        f.Settings = &settings;
    }
    // The writer has to end while the file system and settings still exist; the members are
    // destroyed only after this body.
    ~TProgressFixture() { run.StopAll(); }
    // Reads the report path at the time of the call, so a test that wants another name has to set
    // it before.
    TReportJob Job(bool csv = false) {
        TReportJob job;
        job.ReportPath = report;
        job.HeaderBits = csv ? uint32_t{rhCsv} : 0u;
        job.GridFlags = 0x1F;
        job.ColumnBits = 0x7F;
        job.Pairs = {{L"C:\\L\\", L"C:\\R\\"}};
        return job;
    }
    // The one button reads Abort while the writer runs and Close once it has ended, so its caption
    // tells a finished report.
    bool Ended() { return f.btnCancel.Caption() == L"Close"; }
};

}  // namespace

// The edge cases are nothing to store, a count past the total, and values whose product with 100
// does not fit in 32 bits. 12600 of 25000 is 50.4 and gives 50.
TEST(ReportProgress, ThePercentOfStoredLines) {
    const struct {
        int32_t Stored, ToStore, Percent;
    } cases[] = {{12600, 25000, 50}, {25000, 25000, 100}, {0, 25000, 0},  {57, 100, 57},
                 {1, 3, 33},         {0, 0, 0},           {1, 0, 100},    {2000000000, 2000000000, 100},
                 // The header and closing lines come on top of the rows: never past 100.
                 {537, 100, 100}};
    for (const auto& c : cases) EXPECT_EQ(ReportPercent(c.Stored, c.ToStore), c.Percent) << c.Stored << "/" << c.ToStore;
}

// Only the last extension of the file name counts, in either case of letters.
TEST(ReportProgress, NamesThatWouldRunAsProgramsAreKnown) {
    for (const wchar_t* name : {L"C:\\r\\Report.exe", L"C:\\r\\Report.BAT", L"C:\\r\\a.b.cmd", L"C:\\r\\x.js",
                                L"C:\\r\\x.lnk", L"C:\\r\\x.hta", L"C:\\r\\x.scr"})
        EXPECT_TRUE(RunsAsProgram(name)) << WideToUtf8(name);
    // A folder called r.exe does not make the file a program, and neither does .exe in front of a
    // final .txt.
    for (const wchar_t* name : {L"C:\\r\\Report (2019-03-05 14-03-22).html", L"C:\\r\\Report.csv",
                                L"C:\\r.exe\\Report", L"C:\\r\\Report.exe.txt", L"C:\\r\\Report.e"})
        EXPECT_FALSE(RunsAsProgram(name)) << WideToUtf8(name);
}

TEST(ReportProgress, ASavedReportIsShownWithItsLinksWhichOpenItThroughTheShell) {
    TProgressFixture x;
    // Both rounds use the same form and the same path. Prepare has to bring the form back to its
    // first state, and the second report replaces the first.
    for (bool csv : {false, true}) {
        SCOPED_TRACE(csv ? "CSV" : "HTML");
        x.f.Prepare(x.Job(csv));
        EXPECT_EQ(x.f.State(), 0);
        const int result = ShowModalAnd(x.f, [&] {
            ASSERT_TRUE(PumpFor([&] { return x.Ended(); }));
            EXPECT_EQ(ReportProgressShown, 1);
            EXPECT_EQ(x.f.State(), 3);
            EXPECT_EQ(x.f.Caption(), L"Report is saved");
            // Read after the end, when the writer no longer changes the count that the message has
            // to repeat.
            const int32_t lines = x.run.ReportProgress.StoredLines;
            EXPECT_GT(lines, 8);
            EXPECT_EQ(x.f.lblStatus.Caption(), L"The UTF8 encoded report with " + std::to_wstring(lines) +
                                                   L" lines was successfully saved to the " +
                                                   (csv ? L"CSV" : L"HTML") + L" file:");
            EXPECT_EQ(x.f.lblFile.Caption(), L"\"" + x.report + L"\"\r\n\r\nNow you may want to:");
            EXPECT_EQ(x.f.FileHint(), L"");
            // The labels are cast to their common base because the list in braces needs a single
            // type.
            for (TLabel* l : {static_cast<TLabel*>(&x.f.lblOpen), static_cast<TLabel*>(&x.f.lblNotepad),
                              static_cast<TLabel*>(&x.f.lblBrowse)})
                EXPECT_TRUE(l->Visible()) << WideToUtf8(l->Caption());
            EXPECT_FALSE(x.f.prgFiles.Visible());
            // The window is laid out anew for the links: the lowest one must end above the button,
            // and the button must still lie within the window.
            EXPECT_LT(x.f.lblBrowse.Top() + x.f.lblBrowse.Height(), x.f.btnCancel.Top());
            EXPECT_LE(x.f.btnCancel.Top() + x.f.btnCancel.Height(), x.f.ClientHeight());
            if (!csv) CaptureDialog(x.f, L"ReportProgressSaved");
            ClickButton(x.f.btnCancel);
        });
        // Close is the same button as Abort, so even a successful report ends with mrCancel.
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(ReportProgressShown, 0);
        EXPECT_TRUE(x.boxes.Asked.empty());
        // The controller must be free for the next report once the window is closed.
        EXPECT_FALSE(x.run.ReportSlot.Set());
        EXPECT_FALSE(x.settings.Aborted);
        std::string text;
        ASSERT_TRUE(ReadTestFile(x.report, text));
        EXPECT_EQ(text.find("<head>") != std::string::npos, !csv);
        EXPECT_GT(text.size(), 200u);
    }

    // The links: the file itself, Notepad with the file as its one argument, the folder.
    std::vector<TShellExecuteCall> calls;
    // ShellExecute reports success with a value above 32, so 42 stands for a start that worked.
    // The capture reads this variable by reference, and changing it later makes the next start
    // fail.
    unsigned answer = 42;
    TShellExecuteCapture capture([&](const TShellExecuteCall& c) {
        calls.push_back(c);
        return answer;
    }, nullptr);
    // The window is closed by now; the links work from the report path that the form keeps.
    x.f.lblOpen.OnClick();
    x.f.lblNotepad.OnClick();
    x.f.lblBrowse.OnClick();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Operation, L"open");
    EXPECT_EQ(calls[0].File, x.report);
    EXPECT_EQ(calls[0].Parameters, L"");
    EXPECT_EQ(calls[0].Folder, x.dir.Path());
    EXPECT_EQ(calls[1].Operation, L"open");
    EXPECT_EQ(calls[1].File, WindowsFolderPath() + L"notepad.exe");
    // The quotes keep "My report.html" together as one argument.
    EXPECT_EQ(calls[1].Parameters, L"\"" + x.report + L"\"");
    EXPECT_EQ(calls[2].Operation, L"explore");
    EXPECT_EQ(calls[2].File, x.dir.Path());
    for (const TShellExecuteCall& c : calls) EXPECT_EQ(c.ShowCommand, SW_SHOWDEFAULT);
    EXPECT_TRUE(x.boxes.Asked.empty());
    // A failed start is told with the shell's reason and the report's path.
    answer = SE_ERR_NOASSOC;
    // The new answer is one of the shell's error values, not above 32, so this click must bring up
    // a message.
    x.f.lblOpen.OnClick();
    ASSERT_EQ(x.boxes.Asked.size(), 1u);
    EXPECT_EQ(x.boxes.Asked[0].Text, ShellExecuteErrorText(SE_ERR_NOASSOC) + L"\r\n\r\n" + x.report);
}

TEST(ReportProgress, AReportNamedLikeAProgramIsNotOfferedToBeStarted) {
    TProgressFixture x;
    // Has to come before Job, which copies the path.
    x.report = x.dir / L"Report.bat";
    x.f.Prepare(x.Job());
    ShowModalAnd(x.f, [&] {
        ASSERT_TRUE(PumpFor([&] { return x.Ended(); }));
        EXPECT_EQ(x.f.State(), 3);
        // Opening a .bat file through the shell would run it, so this link is hidden. Notepad only
        // shows the text and stays on offer.
        EXPECT_FALSE(x.f.lblOpen.Visible());
        EXPECT_TRUE(x.f.lblNotepad.Visible());
        ClickButton(x.f.btnCancel);
    });
}

TEST(ReportProgress, AbortAsksWhileTheWriterWaitsAndTheOldReportStays) {
    TProgressFixture x;
    ASSERT_TRUE(WriteTestFile(x.report, "the last report"));
    // Stops the writer at its temporary file, so the window can be examined in a fixed state while
    // the report is unfinished.
    x.fs.Hold(ReportTempStart(x.report));
    // Used up in order: the first question is answered with No, the second with Yes.
    x.boxes.Answers = {IDNO, IDYES};
    x.f.Prepare(x.Job());
    ShowModalAnd(x.f, [&] {
        const bool held = PumpFor([&] { return x.fs.HeldReached(); });
        EXPECT_TRUE(held);
        // If the writer was not held in time, the hold is lifted so that it cannot get stuck there
        // later.
        if (!held) x.fs.Release();
        EXPECT_EQ(x.f.btnCancel.Caption(), L"Abort");
        EXPECT_EQ(x.f.Caption(), L"Saving report");
        EXPECT_EQ(x.f.State(), 0);
        EXPECT_EQ(x.f.lblStatus.Caption(), L"Apply file filter...");
        // The counters of a large report, as the writer would publish them while it writes.
        TReportSafeProgress& cells = x.run.ReportProgress;
        // A copy of the real counters, put back after the capture so that the writer goes on with
        // its own numbers. The cells can be changed here because the writer is held.
        const TReportSafeProgress before = cells;
        cells.Phase = rpWriting;
        cells.LinesToStore = 25000;
        cells.StoredLines = 12600;
        // Times are counted in days, so 75 seconds are 75 / 86400.
        cells.NowTime = cells.StartTime + 75.0 / 86400;
        // SendMessageW returns only after the window has handled the message, so the labels can be
        // checked straight away.
        SendMessageW(x.f.Handle(), WM_ZANT_REPORTPROGRESS, 0, 0);
        EXPECT_EQ(x.f.State(), 1);
        EXPECT_FALSE(x.f.lblStatus.Visible());
        EXPECT_TRUE(x.f.prgFiles.Visible());
        EXPECT_EQ(x.f.lbl_LinesToStore.Caption(), L"25,000");
        EXPECT_EQ(x.f.lbl_StoredLines.Caption(), L"12,600");
        EXPECT_EQ(x.f.lbl_FilesProgress.Caption(), L"50 %");
        EXPECT_EQ(x.f.prgFiles.Max(), 25000);
        EXPECT_EQ(x.f.prgFiles.Position(), 12600);
        EXPECT_EQ(x.f.lbl_TimeElapsed.Caption(), FormatDuration(DurationMinutes | DurationSeconds, 75.0 / 86400));
        CaptureDialog(x.f, L"ReportProgressWriting");
        cells = before;
        // No: the writer goes on; the question comes again at the next press.
        EXPECT_FALSE(x.f.CloseQuery());
        ASSERT_EQ(x.boxes.Asked.size(), 1u);
        EXPECT_EQ(x.boxes.Asked[0].Caption, L"Confirm abort report storing");
        EXPECT_EQ(x.boxes.Asked[0].Text, L"Do you really want to abort the report storing?");
        // Yes: the window waits for the end; a further press asks nothing.
        EXPECT_FALSE(x.f.CloseQuery());
        EXPECT_EQ(x.boxes.Asked.size(), 2u);
        // The abort is already under way, so the window still refuses to close but adds no third
        // question.
        EXPECT_FALSE(x.f.CloseQuery());
        EXPECT_EQ(x.boxes.Asked.size(), 2u);
        EXPECT_EQ(x.f.btnCancel.Caption(), L"Abort");
        EXPECT_EQ(ReportProgressShown, 1);
        // The writer can notice the abort only once it runs again.
        x.fs.Release();
        ASSERT_TRUE(PumpFor([&] { return x.Ended(); }));
        EXPECT_EQ(x.f.State(), 2);
        EXPECT_EQ(x.f.Caption(), L"Report saving is aborted");
        EXPECT_EQ(x.f.lblStatus.Font().Color(), clRed);
        EXPECT_EQ(x.f.lblFile.Caption(), L"\"" + x.report + L"\"");
        EXPECT_FALSE(x.f.lblOpen.Visible());
        CaptureDialog(x.f, L"ReportProgressAborted");
        ClickButton(x.f.btnCancel);
    });
    EXPECT_TRUE(x.settings.Aborted);
    std::string text;
    ASSERT_TRUE(ReadTestFile(x.report, text));
    // The old text survives because the writer works on a temporary file and the abort comes
    // before that file could replace the report.
    EXPECT_EQ(text, "the last report");
    // The temporary file must be gone as well, leaving the old report alone in the folder.
    EXPECT_EQ(FilesIn(x.dir.Path()), std::vector<std::wstring>{L"My report.html"});
}

TEST(ReportProgress, AReportThatCannotOpenItsFileFailsWithTheCode) {
    TProgressFixture x;
    // Lets opening the temporary file fail. ERROR_ACCESS_DENIED is 5, the number shown in brackets
    // in the message.
    x.fs.Fail(TFsCall::Open, L".tmp", ERROR_ACCESS_DENIED);
    x.f.Prepare(x.Job(true));
    ShowModalAnd(x.f, [&] {
        ASSERT_TRUE(PumpFor([&] { return x.Ended(); }));
        EXPECT_EQ(x.f.State(), 2);
        EXPECT_EQ(x.f.Caption(), L"Failed to save report");
        EXPECT_EQ(x.f.lblStatus.Caption(),
                  L"The UTF8 encoded report with 1 lines is failed to save to the CSV file (5):");
        EXPECT_EQ(x.f.lblFile.Caption(), L"\"" + x.report + L"\"");
        ClickButton(x.f.btnCancel);
    });
    // A failed start leaves nothing under the report's name.
    EXPECT_FALSE(PathExists(x.report));
}

TEST(ReportProgress, InTheBackgroundTheTaskbarShowsThePercent) {
    TProgressFixture x;
    std::vector<std::wstring> titles;
    DialogEnv.SetApplicationTitle = [&](const std::wstring& t) { titles.push_back(t); };
    // Makes the form believe that the program is in the background, where the percent goes into
    // the application title.
    DialogEnv.ApplicationActive = [] { return false; };
    x.f.Prepare(x.Job());
    ShowModalAnd(x.f, [&] {
        ASSERT_TRUE(PumpFor([&] { return x.Ended(); }));
        ClickButton(x.f.btnCancel);
    });
    // DialogEnv is shared by the tests and this callback refers to the local list, so both hooks
    // are cleared before the list goes away.
    DialogEnv.SetApplicationTitle = nullptr;
    DialogEnv.ApplicationActive = nullptr;
    // The next line takes the last title, which needs a list that is not empty.
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), L"Report 100 %");
}
