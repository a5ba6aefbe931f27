/*
 * Drives the progress window without worker threads: a test plans totals, calls Prepare, writes
 * the counters in run.CopyProgress and sends the window message that makes the form read them.
 * Labels, bars and recorded application titles are then compared, and closing is tested through
 * the pause and stop requests left on the job controls. The order matters, because Prepare takes
 * panels and bar ranges from the plan, and counters become visible only with a message. A shown
 * window ends only after MayClose is set, so the modal tests set it before calling Close.
 */
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"
#include "engine/ZANT_unit_Messages.h"

#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A run controller whose jobs have a control and no threads, and a recorder of the title.
struct TProgressFixture {
    // `run` is declared before `f`, so the form, which holds a pointer to it, is destroyed first.
    TDoRun run;
    std::vector<std::wstring> titles;
    bool active = true;
    Tform_OperationProgress f;
    TProgressFixture() {
        f.Run = &run;
        // The form puts its pause and stop requests on these controls; with no thread behind them,
        // the tests can read the requests back undisturbed.
        run.OperationSlot.Control = std::make_shared<TJobControl>();
        run.ChangeAttrSlot.Control = std::make_shared<TJobControl>();
        DialogEnv.SetApplicationTitle = [this](const std::wstring& t) { titles.push_back(t); };
        // `active` is read at each call, so a test can change it while the window is open.
        DialogEnv.ApplicationActive = [this] { return active; };
    }
    ~TProgressFixture() {
        DialogEnv.SetApplicationTitle = nullptr;
        DialogEnv.ApplicationActive = nullptr;
    }
    // Splits the copies unevenly over both sides, so a form that read only one side would show
    // wrong totals. 3 copies of 1000 bytes become 1 and 2 files with 250 and 750 bytes; taking the
    // second part as the remainder keeps the sum exact for odd numbers.
    void Plan(int32_t copies, uint64_t copyBytes, int32_t deletes) {
        TSyncPlanTotals& t = run.ScanData->PlanTotals;
        // Clears what an earlier call planned, since tests reuse one fixture for several plans.
        t = {};
        t.CopyFromLeftCount = copies / 2;
        t.CopyFromRightCount = copies - copies / 2;
        t.CopyFromLeftBytes = copyBytes / 4;
        t.CopyFromRightBytes = copyBytes - copyBytes / 4;
        t.DeleteLeftCount = deletes;
    }
};

}  // namespace

TEST(OperationProgress, PrepareShowsThePanelsCaptionsAndBarsOfTheRun) {
    // One form serves all the cases, so each Prepare must also undo the panels, captions and
    // ranges of the case before.
    TProgressFixture x;
    struct Case {
        const char* name;
        int32_t kind, copies;
        uint64_t bytes;
        int32_t deletes;
        // A synchronisation (1) that has nothing to copy is treated as a delete (3), with the
        // caption of a delete; the other cases keep their kind.
        int32_t kindAfter;
        bool copyPanel, deletePanel;
        const wchar_t *caption, *deleteHeader, *toDelete;
        // Bar positions are 32-bit, so large totals are shifted right. 3 GiB is 3221225472 bytes,
        // which does not fit; shifted by 12 it gives the expected maximum of 786432. The 1000
        // bytes of the small copy need no shift.
        int shift;
        int32_t sizeMax;
    } cases[] = {
        {"sync that only deletes", 1, 0, 0, 4, 3, false, true, L"Delete progress", L"  Deleting", L"Files to delete:", 0, 0},
        {"sync both ways", 1, 10, 3ull << 30, 2, 1, true, true, L"Synchronization progress", L"  Deleting",
         L"Files to delete:", 12, 786432},
        {"Copy To", 2, 0, 0, 0, 2, true, false, L"Copy To progress", L"  Deleting", L"Files to delete:", 0, 0},
        {"small copy", 1, 3, 1000, 0, 1, true, false, L"Synchronization progress", L"  Deleting", L"Files to delete:",
         0, 1000},
        {"attributes", 4, 0, 0, 7, 4, false, true, L"Change attributes progress", L"  Changing attributes",
         L"Files to change:", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x.Plan(c.copies, c.bytes, c.deletes);
        // Both flags are set on purpose, to show that Prepare clears what a previous run left
        // behind.
        x.f.MayClose = true;
        x.f.UserAborted = true;
        x.f.Prepare(c.kind);
        EXPECT_EQ(x.f.Kind(), c.kindAfter);
        EXPECT_EQ(x.f.pnlCopyControls.Visible(), c.copyPanel);
        EXPECT_EQ(x.f.pnlDeleteControls.Visible(), c.deletePanel);
        EXPECT_EQ(x.f.bvlDelete.Visible(), c.copyPanel && c.deletePanel);
        EXPECT_EQ(x.f.Caption(), c.caption);
        EXPECT_EQ(x.f.lblInf_Delete.Caption(), c.deleteHeader);
        EXPECT_EQ(x.f.lblInf_ToDelete.Caption(), c.toDelete);
        EXPECT_EQ(x.f.SizeShift(), c.shift);
        EXPECT_EQ(x.f.prgSize.Max(), c.sizeMax);
        EXPECT_FALSE(x.f.MayClose);
        EXPECT_FALSE(x.f.UserAborted);
        // The visible panels fill the window above the buttons.
        int height = x.f.pnlButtons.Height() + (c.copyPanel ? x.f.pnlCopyControls.Height() : 0) +
                     (c.deletePanel ? x.f.pnlDeleteControls.Height() : 0) +
                     (c.copyPanel && c.deletePanel ? x.f.bvlDelete.Height() : 0);
        // A hidden panel must not leave a gap, and the divider counts only when both panels are
        // visible.
        EXPECT_EQ(x.f.ClientHeight(), height);
        EXPECT_TRUE(x.titles.empty()) << "no title while preparing";
    }
}

TEST(OperationProgress, TextsAndBarsFollowTheProgressCells) {
    TProgressFixture x;
    x.Plan(4, 4ull << 20, 2);
    x.f.Prepare(1);
    TCopySafeProgress& p = x.run.CopyProgress;
    // The steps build on each other: counters keep their values from step to step and Prepare is
    // not called again, so their order cannot be changed. In these messages the last parameter is
    // 2 for copy progress and 1 for delete progress.
    struct Step {
        const char* name;
        std::function<void()> cells;
        WPARAM wp;
        LPARAM lp;
        std::function<void()> check;
    } steps[] = {
        {"first file half copied",
         [&] {
             p.FilesToCopy = 4;
             p.BytesToCopy = 4 << 20;
             p.CopyFromText = L"C:\\left\\a.bin";
             p.CopyToText = L"D:\\right\\a.bin";
             p.CurrentSize = 1 << 20;
             p.CurrentDone = 512 << 10;
             p.BytesCopied = 512 << 10;
         },
         1, 2,
         [&] {
             EXPECT_EQ(x.f.lblCopyFrom.Caption(), L"C:\\left\\a.bin");
             EXPECT_EQ(x.f.lblCopyTo.Caption(), L"D:\\right\\a.bin");
             // The current file has a scale of its own: 1 MiB shifted by 10 gives 1024, and the
             // 512 KiB done give 512.
             EXPECT_EQ(x.f.prgCurrent.Max(), 1024);
             EXPECT_EQ(x.f.prgCurrent.Position(), 512);
             EXPECT_EQ(x.f.lblFileProgress.Caption(), L"50 %");
             // 512 KiB of 4 MiB is 12.5 percent, and the label drops the fraction. The file count
             // remains at 0 % because no file is finished yet.
             EXPECT_EQ(x.f.lbl_SizeProgress.Caption(), L"12 %");
             EXPECT_EQ(x.f.lbl_FilesProgress.Caption(), L"0 %");
             EXPECT_EQ(x.f.lbl_FilesToCopy.Caption(), L"4 [4,096 Kb]");
             EXPECT_EQ(x.f.lbl_ProcessedFiles.Caption(), L"0 [512 Kb]");
             EXPECT_EQ(x.f.lbl_CopyErrors.Caption(), L"none");
         }},
        {"three files, one failed",
         [&] {
             // The failed file counts as processed: FilesCopied is 3 with one error among them, so
             // the bar stands at 3 of 4.
             p.FilesCopied = 3;
             p.BytesCopied = 3 << 20;
             p.CopyErrors = 1;
             p.CopyErrorBytes = 1 << 20;
             p.CurrentDone = p.CurrentSize;
         },
         1, 2,
         [&] {
             EXPECT_EQ(x.f.prgFiles.Max(), 4);
             EXPECT_EQ(x.f.prgFiles.Position(), 3);
             EXPECT_EQ(x.f.lbl_FilesProgress.Caption(), L"75 %");
             EXPECT_EQ(x.f.lbl_SizeProgress.Caption(), L"75 %");
             // Compared as a share of the maximum, so the check does not depend on the shift
             // chosen for the bar.
             EXPECT_EQ(x.f.prgSize.Position(), x.f.prgSize.Max() * 3 / 4);
             EXPECT_EQ(x.f.lbl_ProcessedFiles.Caption(), L"3 [3,072 Kb]");
             EXPECT_EQ(x.f.lbl_CopyErrors.Caption(), L"1 [1,024 Kb]");
         }},
        {"a delete under way",
         [&] {
             p.FilesToDelete = 2;
             p.BytesToDelete = 5000;
             p.FilesDeleted = 1;
             p.BytesDeleted = 2048;
             p.CurrentFileText = L"D:\\right\\old.txt";
         },
         1, 1,
         [&] {
             EXPECT_EQ(x.f.lblDeleteFile.Caption(), L"D:\\right\\old.txt");
             EXPECT_EQ(x.f.prgDelete.Position(), 1);
             EXPECT_EQ(x.f.lblDeleteProgress.Caption(), L"50 %");
             // Kilobytes are cut, not rounded: 5000 / 1024 is 4.88 and shows as 4.
             EXPECT_EQ(x.f.lblToDelete.Caption(), L"2 [4 Kb]");
             EXPECT_EQ(x.f.lblDeleteProcessed.Caption(), L"1 [2 Kb]");
             EXPECT_EQ(x.f.lblDeleteFailed.Caption(), L"none");
         }},
        {"a dirty delete panel is refreshed by a copy message",
         [&] {
             p.FilesDeleted = 2;
             p.DeleteErrors = 1;
             p.DeleteErrorBytes = 4096;
             // This flag tells the form that delete counters have changed; without it a copy
             // message leaves the delete panel alone.
             p.DeleteDirty = 1;
         },
         1, 2,
         [&] {
             EXPECT_EQ(x.f.lblDeleteProgress.Caption(), L"100 %");
             EXPECT_EQ(x.f.lblDeleteFailed.Caption(), L"1 [4 Kb]");
             // The refresh must clear the flag. The next step relies on that: it raises
             // DeleteErrors to 2 without setting the flag, and the label still shows 1.
             EXPECT_EQ(p.DeleteDirty, 0);
         }},
        {"a clean delete panel stays as it was",
         [&] { p.DeleteErrors = 2; },
         1, 2, [&] { EXPECT_EQ(x.f.lblDeleteFailed.Caption(), L"1 [4 Kb]"); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.cells();
        // SendMessageW returns only after the form has handled the message, so the check can
        // follow directly.
        SendMessageW(x.f.Handle(), WM_ZANT_OPERATION, s.wp, s.lp);
        s.check();
    }
}

TEST(OperationProgress, TheTitleShowsTheProgressWhileTheWindowIsHiddenOrTheProgramInactive) {
    TProgressFixture x;
    // The copy title counts bytes, 1000000 of 2000000 making 50 %, while the delete title counts
    // files, 1 of 4 making 25 %.
    x.Plan(2, 2000000, 4);
    x.f.Prepare(1);
    TCopySafeProgress& p = x.run.CopyProgress;
    p.BytesCopied = 1000000;
    p.FilesToDelete = 4;
    p.FilesDeleted = 1;
    // Hidden (never shown): copy and delete messages both set it.
    SendMessageW(x.f.Handle(), WM_ZANT_OPERATION, 1, 2);
    SendMessageW(x.f.Handle(), WM_ZANT_OPERATION, 1, 1);
    // An ASSERT, because the next lines index into the vector.
    ASSERT_EQ(x.titles.size(), 2u);
    EXPECT_EQ(x.titles[0], L"Copy 50 %");
    EXPECT_EQ(x.titles[1], L"Delete 25 %");
    // Shown and active: none; shown and inactive: again.
    x.titles.clear();
    ShowModalAnd(x.f, [&] {
        SendMessageW(x.f.Handle(), WM_ZANT_OPERATION, 1, 2);
        EXPECT_TRUE(x.titles.empty());
        x.active = false;
        SendMessageW(x.f.Handle(), WM_ZANT_OPERATION, 1, 2);
        EXPECT_EQ(x.titles.size(), 1u);
        // Without this, Close would bring up the abort question and the modal loop would not end.
        x.f.MayClose = true;
        x.f.Close();
    });
    // The attribute change names itself.
    x.titles.clear();
    x.Plan(0, 0, 8);
    x.f.Prepare(4);
    p.FilesToDelete = 8;
    p.FilesDeleted = 3;
    p.DeleteErrors = 1234;
    SendMessageW(x.f.Handle(), WM_ZANT_CHANGEATTR, 1, 2);
    // For attribute changes the counts stand alone, without a size in brackets.
    EXPECT_EQ(x.f.lblToDelete.Caption(), L"8");
    EXPECT_EQ(x.f.lblDeleteFailed.Caption(), L"1,234");
    // 3 of 8 is 37.5 percent: the label cuts it to 37, while the title below rounds it to 38. Both
    // results are intended to be pinned here, so the two texts cannot share one expected number.
    EXPECT_EQ(x.f.lblDeleteProgress.Caption(), L"37 %");
    ASSERT_EQ(x.titles.size(), 1u);
    EXPECT_EQ(x.titles[0], L"Change attr 38 %");
}

// Closing is only a request. CloseQuery refuses it whatever the answer, and Yes merely stops the
// job and records the abort; the window may close once MayClose is set.
TEST(OperationProgress, ClosingAsksToAbortPausesTheRunAndAbortsOnYes) {
    struct Case {
        const char* name;
        int32_t kind;
        int answer;
    } cases[] = {{"sync, No", 1, IDNO}, {"sync, Yes", 1, IDYES}, {"attributes, No", 4, IDNO},
                 {"attributes, Yes", 4, IDYES}, {"delete, Yes", 3, IDYES}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProgressFixture x;
        TAnsweringDialogs dialogs;
        // A delete run is planned without copies, matching what Prepare makes of such a plan.
        x.Plan(c.kind == 3 ? 0 : 2, 100, 2);
        x.f.Prepare(c.kind);
        // Attribute changes run in a slot of their own. The control of the other slot is watched
        // too, so that a request sent to the wrong job is noticed.
        TJobControl& job = c.kind == 4 ? *x.run.ChangeAttrSlot.Control : *x.run.OperationSlot.Control;
        TJobControl& other = c.kind == 4 ? *x.run.OperationSlot.Control : *x.run.ChangeAttrSlot.Control;
        dialogs.Answers = {c.answer};
        EXPECT_FALSE(x.f.CloseQuery());
        ASSERT_EQ(dialogs.Asked.size(), 1u);
        EXPECT_EQ(dialogs.Asked[0].Flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        // Read after CloseQuery has returned, and expected for both answers.
        EXPECT_TRUE(job.PauseRequested()) << "paused while asking";
        EXPECT_FALSE(other.PauseRequested());
        EXPECT_EQ(job.Stopped(), c.answer == IDYES);
        EXPECT_EQ(x.f.UserAborted, c.answer == IDYES);
        // A second attempt asks only while no abort was confirmed; the window stays open.
        EXPECT_FALSE(x.f.CloseQuery());
        // After No, a second attempt asks again, making two questions; after Yes the abort is
        // already settled and the count stays at one.
        EXPECT_EQ(dialogs.Asked.size(), c.answer == IDYES ? 1u : 2u);
        x.f.MayClose = true;
        EXPECT_TRUE(x.f.CloseQuery());
        EXPECT_EQ(dialogs.Asked.size(), c.answer == IDYES ? 1u : 2u);
    }
}

TEST(OperationProgress, EscAndTheCloseBoxDoNotEndTheRunWindowOnlyTheMainWindowDoes) {
    TProgressFixture x;
    TAnsweringDialogs dialogs;
    x.Plan(2, 100, 0);
    x.f.Prepare(2);
    const wchar_t* question = L"Do you really want to abort files copying?";
    bool stillOpen = false;
    int r = ShowModalAnd(x.f, [&] {
        // Three attempts to close follow, but only two answers are needed: No leaves the run
        // going, Yes aborts it, and the third attempt finds the abort confirmed and asks nothing.
        dialogs.Answers = {IDNO, IDYES};
        PressKey(x.f.btnCancel.Handle(), VK_ESCAPE);
        PostMessageW(x.f.Handle(), WM_CLOSE, 0, 0);
        PostMessageW(x.f.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        // Once everything above was handled, the main window closes the window.
        SetTimer(x.f.Handle(), 77, 50, [](HWND w, UINT, UINT_PTR id, DWORD) {
            // Timers repeat, so this one is ended before the window it belongs to is closed.
            KillTimer(w, id);
            auto* f = static_cast<Tform_OperationProgress*>(TControl::FromHandle(w));
            f->MayClose = true;
            f->Close();
        });
        stillOpen = true;
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(r, mrCancel);
    ASSERT_EQ(dialogs.Asked.size(), 2u) << "No, then Yes; after Yes nothing more is asked";
    EXPECT_EQ(dialogs.Asked[0].Text, question);
    EXPECT_EQ(dialogs.Asked[0].Caption, L"Confirm abort files copying");
    EXPECT_TRUE(x.f.UserAborted);
    EXPECT_TRUE(x.run.OperationSlot.Control->Stopped());
}

TEST(OperationProgress, MinimisingHidesTheWindowAndTheRunGoesOn) {
    TProgressFixture x;
    x.Plan(2, 100, 0);
    x.f.Prepare(1);
    int minimised = 0;
    std::vector<bool> taskbar;
    DialogEnv.MinimizeApplication = [&] { ++minimised; };
    DialogEnv.ShowTaskbarButton = [&](bool show) { taskbar.push_back(show); };
    int32_t general = 0x10;  // tray only
    DialogEnv.GeneralCheckContainer = &general;
    // The results are noted inside the modal loop and checked after it, when the hooks have been
    // taken back.
    bool hidden = false, titled = false;
    ShowModalAnd(x.f, [&] {
        SendMessageW(x.f.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        hidden = x.f.HiddenByMinimize();
        // 50 of the planned 100 bytes. `active` is still true, so the title can only come from the
        // window being hidden.
        x.run.CopyProgress.BytesCopied = 50;
        SendMessageW(x.f.Handle(), WM_ZANT_OPERATION, 1, 2);
        titled = !x.titles.empty() && x.titles.back() == L"Copy 50 %";
        x.f.MayClose = true;
        x.f.Close();
    });
    // The fixture's destructor does not reset these three, and they refer to locals of this test,
    // so they must be cleared before it returns.
    DialogEnv.MinimizeApplication = nullptr;
    DialogEnv.ShowTaskbarButton = nullptr;
    DialogEnv.GeneralCheckContainer = nullptr;
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(titled);
    EXPECT_EQ(minimised, 1);
    EXPECT_EQ(taskbar, (std::vector<bool>{false, false}));
}

TEST(OperationProgress, TakesItsTextsFromALoadedLanguage) {
    // Loaded before the fixture builds its form, and released after it.
    TTestLanguage lang({{TLang::v121_lblInf_CopyFrom, L"Kopieren von:"},
                        {TLang::c_str_prgsSync, L"Abgleich läuft"},
                        {TLang::s_None, L"keine"},
                        {TLang::s_app_Copy, L"Kopie %s %s"}});
    TProgressFixture x;
    x.Plan(2, 100, 1);
    x.f.Prepare(1);
    EXPECT_EQ(x.f.lblInf_CopyFrom.Caption(), L"Kopieren von:");
    EXPECT_EQ(x.f.Caption(), L"Abgleich läuft");
    EXPECT_EQ(x.f.lbl_CopyErrors.Caption(), L"keine");
    SendMessageW(x.f.Handle(), WM_ZANT_OPERATION, 1, 2);
    ASSERT_FALSE(x.titles.empty());
    // The two placeholders of the translated title take the number and the percent sign; nothing
    // has been copied yet, hence 0.
    EXPECT_EQ(x.titles.back(), L"Kopie 0 %");
}

// An empty range counts as 1, so 5 of 0 gives 500 rather than a division by zero. Small ranges
// multiply first: 1 * 100 / 3 is 33. The large cases fit a division by a hundredth of the range:
// 786432 / 100 is 7864, so 786431 gives 100 and 7863 gives 0, where multiplying first would give
// 99 for the former.
TEST(OperationProgress, BarPercentOfLargeAndEmptyBars) {
    struct Case {
        int64_t pos, max, percent;
    } cases[] = {{0, 0, 0}, {5, 0, 500}, {1, 3, 33}, {9999, 10000, 99}, {786431, 786432, 100}, {7863, 786432, 0}, {5000, 10000, 50}};
    for (const Case& c : cases) EXPECT_EQ(BarPercent(c.pos, c.max), c.percent) << c.pos << "/" << c.max;
}

TEST(OperationProgress, Pictures) {
    TProgressFixture x;
    x.Plan(10, 3ull << 30, 3);
    x.f.Prepare(1);
    TCopySafeProgress& p = x.run.CopyProgress;
    p.FilesToCopy = 10;
    // The ll suffix is needed: 3 << 30 does not fit a 32-bit int.
    p.BytesToCopy = 3ll << 30;
    p.FilesCopied = 4;
    p.BytesCopied = 1ll << 30;
    p.CopyFromText = L"C:\\Users\\Someone\\Documents\\Projects\\Annual report\\figures\\chart 2024.png";
    p.CopyToText = L"E:\\Backup\\Documents\\Projects\\Annual report\\figures\\chart 2024.png";
    p.CurrentSize = 8 << 20;
    p.CurrentDone = 3 << 20;
    p.FilesToDelete = 3;
    p.FilesDeleted = 1;
    p.BytesToDelete = 30000;
    p.BytesDeleted = 10000;
    ShowModalAnd(x.f, [&] {
        // One message for each panel, so that both show the counters above before the picture is
        // taken.
        SendMessageW(x.f.Handle(), WM_ZANT_OPERATION, 1, 2);
        SendMessageW(x.f.Handle(), WM_ZANT_OPERATION, 1, 1);
        CaptureDialog(x.f, L"progress_sync");
        x.f.MayClose = true;
        x.f.Close();
    });
}
