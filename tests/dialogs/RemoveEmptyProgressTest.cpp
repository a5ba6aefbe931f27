// The removal progress window on real folders: it starts the run when shown, follows it, and ends
// as the run's kind says; its abort question pauses the run and stops it only on Yes.
#include "dialogs/ZANT_form_RemoveEmpty_Progress.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds one empty folder and one holding a file, and connects run, settings and window. The
// members refer to each other by address, so the destructor stops the run before any of them is
// destroyed.
struct TProgressRun {
    TTempDir dir{L"rmprog"};
    // Needs dir to be built already, so it must stay declared below it.
    std::wstring main = dir / L"main\\";
    TFaultyFileSystem fs;
    TDoRun run;
    std::vector<std::wstring> history;
    TRemoveEmpty settings;
    Tform_RemoveEmpty_Progress f;
    TProgressRun() {
        InitMainThreadSync();
        DWORD code = 0;
        ForceFolders(main + L"Empty", code);
        WriteTestFile(main + L"Full\\f.txt", "x");
        run.LogFolder = dir / L"logs";
        run.LogHistory = &history;
        run.FileSystem = &fs;
        settings.MainFolder = main;
        settings.StoreLog = 1;
        f.Run = &run;
        f.Settings = &settings;
    }
    ~TProgressRun() { run.StopAll(); }
};

}  // namespace

// The three scanned folders are the main folder itself, Empty and Full; only Empty qualifies and
// is removed.
TEST(RemoveEmptyProgress, AStandaloneRunEndsWithItsFiguresTheLogLinkAndAClose) {
    TProgressRun x;
    x.settings.HasQueued = 1;
    int result = ShowModalAnd(x.f, [&] {
        // The button's change to Close marks the end of the run. Messages must be pumped
        // meanwhile, or the window could not follow the run.
        ASSERT_TRUE(PumpFor([&] { return x.f.btnCancel.Caption() == L"Close"; }));
        EXPECT_EQ(x.f.Caption(), L"Removing empty folders");
        EXPECT_EQ(x.f.lblMainFolder.Caption(), L"Removing is completed in folder: " + x.main);
        EXPECT_EQ(x.f.lblStats.Caption(), L"Scanned folders: 3, found empty: 1, removed: 1");
        EXPECT_EQ(x.f.lblInf_Log.Caption(), L"Log file is stored in:");
        EXPECT_EQ(x.f.lblLog.Caption(), x.dir / L"logs\\zantRemovedFolders.txt");
        EXPECT_TRUE(x.f.lblLog.Link());
        // Whether Notepad is found depends on the machine, so the link is compared with the
        // window's own answer.
        EXPECT_EQ(x.f.lblNotepad.Visible(), x.f.NotepadAvailable());
        EXPECT_FALSE(x.f.Running());
        CaptureDialog(x.f, L"RemoveEmptyProgress");
        ClickButton(x.f.btnCancel);
    });
    // Leaving by the button gives mrCancel even after a complete run; a run after a
    // synchronisation gives mrOk.
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(FolderExists(x.main + L"Empty"));
    EXPECT_TRUE(FolderExists(x.main + L"Full"));
    EXPECT_EQ(x.settings.HasQueued, 0);
    EXPECT_EQ(x.history, std::vector<std::wstring>{x.dir / L"logs\\zantRemovedFolders.txt"});
}

TEST(RemoveEmptyProgress, PathsCutToFitShowTheWholePathOverThem) {
    TProgressRun x;
    std::wstring deep = x.main;
    // Eight levels of 28 characters add 224 to the path, too much for the labels.
    for (int i = 0; i < 8; ++i) deep += L"A rather long folder name " + std::to_wstring(i) + L"\\";
    DWORD code = 0;
    ASSERT_TRUE(ForceFolders(deep + L"Empty", code));
    x.settings.MainFolder = deep;
    x.run.LogFolder = deep;
    const std::wstring log = deep + L"zantRemovedFolders.txt";
    ShowModalAnd(x.f, [&] {
        ASSERT_TRUE(PumpFor([&] { return x.f.btnCancel.Caption() == L"Close"; }));
        EXPECT_NE(x.f.lblLog.Caption(), log);
        EXPECT_EQ(x.f.PathHint(x.f.lblLog), log);
        // The hint is the bare path, without the words the caption puts before it. A label that
        // shows no path, like the figures below, has no hint.
        EXPECT_EQ(x.f.PathHint(x.f.lblMainFolder), deep);
        EXPECT_EQ(x.f.PathHint(x.f.lblStats), L"");
        ClickButton(x.f.btnCancel);
    });
    EXPECT_FALSE(FolderExists(deep + L"Empty"));
    // A path that fits has no hint.
    x.settings.MainFolder = x.main;
    x.run.LogFolder = x.dir / L"logs";
    // Showing the same window again starts a second run with the changed settings.
    ShowModalAnd(x.f, [&] {
        ASSERT_TRUE(PumpFor([&] { return x.f.btnCancel.Caption() == L"Close"; }));
        EXPECT_EQ(x.f.PathHint(x.f.lblLog), L"");
        EXPECT_EQ(x.f.PathHint(x.f.lblMainFolder), L"");
        ClickButton(x.f.btnCancel);
    });
}

TEST(RemoveEmptyProgress, ARunAfterASynchronisationClosesTheWindowItself) {
    TProgressRun x;
    x.settings.AfterSync = 1;
    x.settings.AddSyncFolder(x.main);
    x.settings.StoreLog = 0;
    // The run may end before anything else runs in the window's loop: only its showing is watched.
    bool shown = false;
    x.f.OnShow = [&] { shown = true; };
    // No click is needed: the window ends its own loop, so a plain ShowModal returns.
    const int result = x.f.ShowModal();
    x.f.OnShow = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(FolderExists(x.main + L"Empty"));
    EXPECT_FALSE(x.run.RemoveSlot.Set());
}

// The file system holds the run at Empty, so it is surely still active when both questions are
// asked. The answers are used in order, first No and then Yes.
TEST(RemoveEmptyProgress, TheAbortQuestionPausesTheRunAndOnlyYesStopsIt) {
    TProgressRun x;
    // Set before the window is shown, because showing it starts the run.
    x.fs.Hold(x.main + L"Empty\\");
    TAnsweringDialogs dialogs;
    dialogs.Answers = {IDNO, IDYES};
    ShowModalAnd(x.f, [&] {
        ASSERT_TRUE(PumpFor([&] { return x.fs.HeldReached(); }));
        EXPECT_FALSE(x.f.CloseQuery());  // No: the run goes on
        EXPECT_TRUE(x.f.Running());
        ASSERT_EQ(dialogs.Asked.size(), 1u);
        EXPECT_EQ(dialogs.Asked[0].Text, L"Abort removing empty folders?");
        EXPECT_EQ(dialogs.Asked[0].Caption, L"Confirm abort removing");
        // Only these bits are compared; the dialog may carry further flags.
        EXPECT_EQ(dialogs.Asked[0].Flags & (MB_YESNO | MB_ICONQUESTION), UINT(MB_YESNO | MB_ICONQUESTION));
        // Even Yes does not close the window yet, since the held run cannot end before Release.
        EXPECT_FALSE(x.f.CloseQuery());  // Yes: stopped, and the window waits for the end
        x.fs.Release();
        ASSERT_TRUE(PumpFor([&] { return x.f.btnCancel.Caption() == L"Close"; }));
        EXPECT_EQ(x.f.lblMainFolder.Caption(), L"Removing is terminated in folder: " + x.main);
        x.f.Close();  // no run left: closes without a question
    });
    // Still two, so the last Close asked nothing.
    EXPECT_EQ(dialogs.Asked.size(), 2u);
    // The stop took effect before the held folder was removed.
    EXPECT_TRUE(FolderExists(x.main + L"Empty"));
}

TEST(RemoveEmptyProgress, TheNotepadLinkOpensALogPathWithBlanksAsOneArgument) {
    TProgressRun x;
    x.run.LogFolder = x.dir / L"log files";
    TTempDir windows{L"rmwin"};
    WriteTestFile(windows / L"notepad.exe", "MZ");
    std::vector<std::wstring> opened;
    // Declared after opened, so it clears the handler before the vector that the handler writes to
    // is destroyed.
    struct TEnvGuard {
        ~TEnvGuard() {
            DialogEnv.WindowsFolder.clear();
            DialogEnv.ShellOpen = nullptr;
        }
    } guard;
    DialogEnv.WindowsFolder = windows.Path();
    DialogEnv.ShellOpen = [&](HWND, const std::wstring& verb, const std::wstring& file, const std::wstring& params) {
        opened = {verb, file, params};
        // By the ShellExecute convention a result above 32 means success.
        return INT_PTR{42};
    };
    ShowModalAnd(x.f, [&] {
        EXPECT_TRUE(PumpFor([&] { return x.f.btnCancel.Caption() == L"Close"; }));
        EXPECT_TRUE(x.f.lblNotepad.Visible());
        // Press and release are posted as a pair and handled once PumpFor runs the message loop.
        PostMessageW(x.f.lblNotepad.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        PostMessageW(x.f.lblNotepad.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        EXPECT_TRUE(PumpFor([&] { return !opened.empty(); }, 5000));
        ClickButton(x.f.btnCancel);
    });
    // The quotes keep the blank in "log files" from splitting the path into two arguments.
    EXPECT_EQ(opened, (std::vector<std::wstring>{L"open", windows.Path() + L"notepad.exe",
                                                 L"\"" + x.dir / L"log files\\zantRemovedFolders.txt" + L"\""}));
}
