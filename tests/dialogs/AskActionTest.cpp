#include "dialogs/ZANT_form_AskAction.h"
#include "dialogs/ZANT_form_RefreshCompare.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"

#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Must run before the form is shown, which is when the tests look at the captions. `single` holds
// one bit for each side that stands for a single file; a side whose bit is missing stands for
// several.
void Fill(Tform_AskForAction& f, int32_t action, uint32_t single) {
    f.Action = action;
    f.SingleFlags = single;
    f.LeftPath = L"C:\\Data\\Projects\\Annual\\";
    f.RightPath = L"E:\\Backup\\Projects\\Annual\\";
    f.LeftName = L"report.txt";
    f.RightName = L"report.txt";
    f.LeftDescription = L"1,024 bytes, 01.02.2024";
    f.RightDescription = L"2,048 bytes, 03.04.2024";
    // For aaDelete this falls through to the text about opening. The delete cases still expect a
    // delete caption, so the form has to choose that one itself from the action and the single
    // flags.
    f.ActionCaption = action == aaExplore      ? L"Which file's folder do you prefer to explore?"
                      : action == aaProperties ? L"Which file's properties do you prefer to see?"
                                               : L"Which file do you prefer to open?";
}

}  // namespace

// One form serves all the cases, so each show also proves that nothing of the previous answer or
// focus is left over.
TEST(AskForAction, EachButtonAnswersItsSide) {
    Tform_AskForAction f;
    struct Case {
        const char* name;
        int32_t action;
        int button;  // 0 left, 1 right, 2 both, 3 cancel, 4 Esc, 5 close box
        int result;
    } cases[] = {
        {"delete left", aaDelete, 0, mrYes},      {"delete right", aaDelete, 1, mrNo},
        {"delete both", aaDelete, 2, mrDeleteBoth}, {"cancel", aaDelete, 3, mrCancel},
        {"Esc", aaOpen, 4, mrCancel},             {"close box", aaExplore, 5, mrCancel},
        {"open right", aaOpen, 1, mrNo},          {"properties left", aaProperties, 0, mrYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(f, c.action, asLeftSingle | asRightSingle);
        int r = ShowModalAnd(f, [&] {
            // Checked before a button is pressed, because the focus has to be back on the left
            // even after a case that ended on another button.
            EXPECT_EQ(f.ActiveControlOnShow(), &f.btnLAction) << "the left button takes the focus";
            switch (c.button) {
                case 0: ClickButton(f.btnLAction); break;
                case 1: ClickButton(f.btnRAction); break;
                case 2: ClickButton(f.btnDeleteBoth); break;
                case 3: ClickButton(f.btnCancel); break;
                case 4: PressKey(f.btnLAction.Handle(), VK_ESCAPE); break;
                // Posted, not sent, so the modal loop handles it as it would a click on the close
                // box.
                default: PostMessageW(f.Handle(), WM_CLOSE, 0, 0); break;
            }
        });
        EXPECT_EQ(r, c.result);
    }
}

TEST(AskForAction, TheActionChoosesCaptionsHelpAndWhetherBothMayBeDeleted) {
    Tform_AskForAction f;
    struct Case {
        const char* name;
        int32_t action;
        uint32_t single;
        const wchar_t *caption, *left, *right;
        bool both;
        int help;
        bool leftMany, rightMany;
    } cases[] = {
        {"delete two files", aaDelete, 3, L"Which file do you prefer to delete?", L"Delete the file", L"Delete the file",
         true, 130, false, false},
        {"delete, left several", aaDelete, asRightSingle, L"Which files do you prefer to delete?", L"Delete the files",
         L"Delete the file", true, 130, true, false},
        {"delete, right several", aaDelete, asLeftSingle, L"Which files do you prefer to delete?", L"Delete the file",
         L"Delete the files", true, 130, false, true},
        {"explore", aaExplore, 3, L"Which file's folder do you prefer to explore?", L"Explore folder",
         L"Explore folder", false, 150, false, false},
        {"properties", aaProperties, 3, L"Which file's properties do you prefer to see?", L"Properties of file",
         L"Properties of file", false, 140, false, false},
        {"open", aaOpen, 3, L"Which file do you prefer to open?", L"Open the file", L"Open the file", false, 120, false,
         false},
    };
    // Filled by the delete cases, which therefore have to stay ahead of the others in the table.
    // If another action came first, its height would be compared with 0 and the check would fail.
    int deleteHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(f, c.action, c.single);
        ShowModalAnd(f, [&] {
            EXPECT_EQ(f.Caption(), c.caption);
            EXPECT_EQ(f.btnLAction.Caption(), c.left);
            EXPECT_EQ(f.btnRAction.Caption(), c.right);
            EXPECT_EQ(f.btnDeleteBoth.Visible(), c.both);
            EXPECT_EQ(f.bvlThird.Visible(), c.both);
            // The flag lives outside the form, so it has to follow every show, including the
            // change from a delete case to one without the third button.
            EXPECT_EQ(AskForActionDeleteBoth, c.both);
            EXPECT_EQ(static_cast<int>(GetWindowContextHelpId(f.Handle())), c.help);
            // A size and date describe one file, so a side with several files shows an empty
            // description.
            EXPECT_EQ(f.lblLFileDescription.Caption(), c.leftMany ? L"" : L"1,024 bytes, 01.02.2024");
            EXPECT_EQ(f.lblRFileDescription.Caption(), c.rightMany ? L"" : L"2,048 bytes, 03.04.2024");
            const std::wstring lp = f.lblLFilePath.Caption(), rp = f.lblRFilePath.Caption();
            // The size test comes first because size() - 4 would wrap around for a shorter text.
            // The comparison then has to agree with leftMany both ways: the ending is there for
            // several files and absent for one.
            EXPECT_EQ(lp.size() >= 4 && lp.compare(lp.size() - 4, 4, L" ...") == 0, c.leftMany) << lp;
            EXPECT_EQ(rp.size() >= 4 && rp.compare(rp.size() - 4, 4, L" ...") == 0, c.rightMany) << rp;
            if (c.action == aaDelete) deleteHeight = f.ClientHeight();
            else EXPECT_LT(f.ClientHeight(), deleteHeight) << "shorter without Delete both";
            // With the button hidden its place does not matter, so 1000 pixels of slack switch the
            // check off; when it is shown, it has to fit in the panel.
            EXPECT_LE(f.btnDeleteBoth.Top() + f.btnDeleteBoth.Height(), f.pnlMainButtons.Height() + (c.both ? 0 : 1000));
            ClickButton(f.btnCancel);
        });
    }
}

TEST(AskForAction, APathIsShortenedToTheRoomBeforeItsButtonAndTakesTheSideColour) {
    TFont left, right;
    left.SetColor(clBlue);
    right.SetColor(clRed);
    right.SetStyle(fsBold);
    // The environment keeps the addresses of these local fonts, and they are set before the form
    // exists so that it can take its side colours from them.
    DialogEnv.LeftColumnsFont = &left;
    DialogEnv.RightColumnsFont = &right;
    Tform_AskForAction f;
    // Only the right side is single, so the left path also needs room for the " ..." ending.
    Fill(f, aaDelete, asRightSingle);
    f.LeftPath = L"C:\\A very long folder name\\that goes on\\and on and on\\through many levels\\until the end\\";
    ShowModalAnd(f, [&] {
        EXPECT_LT(f.lblLFilePath.Left() + f.lblLFilePath.Width(), f.btnLAction.Left());
        // The full path with its ending would be the unshortened text, so a different caption
        // shows that something was cut.
        EXPECT_NE(f.lblLFilePath.Caption(), f.LeftPath + L" ...");
        EXPECT_EQ(f.lblLFileName.Font().Color(), clBlue);
        EXPECT_EQ(f.lblRFilePath.Font().Color(), clRed);
        EXPECT_TRUE(f.lblRFileName.Font().Style() & fsBold);
        CaptureDialog(f, L"ask_for_action_delete");
        ClickButton(f.btnCancel);
    });
    // The fonts die with this test while the environment lives on, so the pointers must be cleared
    // for the dialogs of later tests.
    DialogEnv.LeftColumnsFont = nullptr;
    DialogEnv.RightColumnsFont = nullptr;
}

TEST(AskForAction, TakesItsTextsFromALoadedLanguage) {
    // Loaded before the form is made. The right button and the descriptions are not looked at
    // here; the three translated texts are.
    TTestLanguage lang({{TLang::cap_btnDeleteBoth, L"Beide löschen"},
                        {TLang::c_str_DeleteFile, L"Datei löschen"},
                        {TLang::AskForAction_DeleteOne, L"Welche Datei löschen?"}});
    Tform_AskForAction f;
    Fill(f, aaDelete, 3);
    ShowModalAnd(f, [&] {
        EXPECT_EQ(f.Caption(), L"Welche Datei löschen?");
        EXPECT_EQ(f.btnLAction.Caption(), L"Datei löschen");
        EXPECT_EQ(f.btnDeleteBoth.Caption(), L"Beide löschen");
        ClickButton(f.btnCancel);
    });
}

// ---- the refresh notice

namespace {

// `run` is declared before `f`, so it is destroyed after the form that points to it.
struct TRefreshFixture {
    TDoRun run;
    Tform_RefreshCompare f;
    TRefreshFixture() { f.Run = &run; }
    // No thread runs: the job ends with the test.
    ~TRefreshFixture() {
        // The slot is empty when a test did not call Scan, as in the one that only reads the
        // captions.
        if (run.ScanSlot.State) run.ScanSlot.State->MarkEnded();
    }
    // Fills the slot with a fresh control and state. A state counts as running until it is marked
    // as ended, so no thread is needed for the form to see a live scan.
    void Scan(bool running, bool withContent) {
        run.ScanSlot.Control = std::make_shared<TJobControl>();
        run.ScanSlot.State = std::make_shared<TJobState>();
        if (!running) run.ScanSlot.State->MarkEnded();
        run.ScanSlot.State->ContentRunning = withContent;
    }
};

}  // namespace

// Esc and the Cancel button ask, while WM_CLOSE ends the dialog without a question. A scan that
// has already ended leaves nothing to stop, so there no box appears.
TEST(RefreshCompare, CancelPausesTheScanAsksAndStopsItOnlyOnYes) {
    struct Case {
        const char* name;
        bool running, content;
        int answer;
        bool asked, stopped;
    } cases[] = {
        {"No: the refresh goes on", true, false, IDNO, true, false},
        {"Yes: the scan stops", true, false, IDYES, true, true},
        {"Yes with the content comparison inside", true, true, IDYES, true, true},
        {"the scan has ended", false, false, IDYES, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRefreshFixture x;
        TAnsweringDialogs dialogs;
        dialogs.Answers = {c.answer};
        x.Scan(c.running, c.content);
        ShowModalAnd(x.f, [&] {
            PressKey(x.f.btnCancel.Handle(), VK_ESCAPE);
            ClickButton(x.f.btnCancel);
            PostMessageW(x.f.Handle(), WM_CLOSE, 0, 0);
        });
        // One question for Esc and one for the click, so the notice has to stay open after the
        // first answer, even after Yes.
        ASSERT_EQ(dialogs.Asked.size(), c.asked ? 2u : 0u);
        if (c.asked) {
            EXPECT_EQ(dialogs.Asked[0].Caption, L"Checking for changes");
            EXPECT_EQ(dialogs.Asked[0].Text,
                      L"Probably the comparison results will be lost. Do you really want to terminate?");
            EXPECT_EQ(dialogs.Asked[0].Flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        }
        TJobControl& scan = *x.run.ScanSlot.Control;
        // Expected to be set after No as well as after Yes: it tells that a pause was requested
        // for the question, not how the question was answered.
        EXPECT_EQ(scan.PauseRequested(), c.asked) << "paused for the question";
        EXPECT_EQ(scan.Stopped(), c.stopped);
    }
}

// Scan is not called, so the notice also has to open with an empty scan slot. Texts the test
// language does not give are expected in English.
TEST(RefreshCompare, ShowsTheStepsInTheLanguage) {
    TTestLanguage lang({{TLang::Noty_ApplyUpdates, L"Änderungen anwenden"}, {TLang::cap_btnCancel, L"&Abbrechen"}});
    TRefreshFixture x;
    ShowModalAnd(x.f, [&] {
        EXPECT_EQ(x.f.lblCheckNotification.Caption(), L"Check notifications");
        EXPECT_EQ(x.f.lblUpdateDirectories.Caption(), L"Update directories");
        EXPECT_EQ(x.f.lblApplyUpdates.Caption(), L"Änderungen anwenden");
        EXPECT_EQ(x.f.lblInit.Caption(), L"Show updates");
        EXPECT_EQ(x.f.btnCancel.Caption(), L"&Abbrechen");
        // A longer text with a count and a path, so the picture shows the label as it looks during
        // work.
        x.f.lblUpdateDirectories.SetCaption(L"Update directories: updated 1,234 (C:\\Data\\)");
        CaptureDialog(x.f, L"refresh_notice");
        PostMessageW(x.f.Handle(), WM_CLOSE, 0, 0);
    });
}

// The modifier, not the key, decides: the same press of Cancel asks when Esc is down alone and
// does nothing when another of the three keys is held with it.
TEST(RefreshCompare, EscWithShiftAltOrCtrlHeldAsksNothing) {
    struct Case {
        const char* name;
        BYTE modifier;  // 0: none
        size_t asked;
    } cases[] = {{"Esc alone", 0, 1}, {"Shift+Esc", VK_SHIFT, 0}, {"Ctrl+Esc", VK_CONTROL, 0}, {"Alt+Esc", VK_MENU, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRefreshFixture x;
        TAnsweringDialogs dialogs;
        x.Scan(true, false);
        ShowModalAnd(x.f, [&] {
            // `keys` starts all up, so a key really held on the keyboard cannot change the case.
            BYTE keys[256] = {}, saved[256] = {};
            GetKeyboardState(saved);
            // The high bit of an entry marks the key as down.
            keys[VK_ESCAPE] = 0x80;
            if (c.modifier) keys[c.modifier] = 0x80;
            SetKeyboardState(keys);
            x.f.btnCancel.Click();  // what Esc does, with the keys held
            // Put back right after the direct call to Click, before the close message is handled,
            // so the pretended keys affect nothing else on this thread.
            SetKeyboardState(saved);
            PostMessageW(x.f.Handle(), WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(dialogs.Asked.size(), c.asked);
    }
}
