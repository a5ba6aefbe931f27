/*
 * Fills the counters of a run, shows the modal summary of that run, and checks captions, panels,
 * log links and the check box while it is open. The fixture points the global DialogEnv at its own
 * members, so the form works on a private confirmations word and a temporary Windows folder, and a
 * request to open a log is recorded instead of started. Each test sets up the run first and then
 * calls Show, whose callback reads the controls before Close is clicked.
 */
#include "dialogs/ZANT_form_OperationInfo.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"

#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <shellapi.h>

namespace {

struct TCounts {
    int32_t toDo, done, errors;
    int64_t toDoBytes, doneBytes, errorBytes;
};

// The hooks capture `this` and DialogEnv is global, so only one fixture may be alive at a time and
// it must not be copied or moved.
struct TInfoFixture {
    TDoRun run;
    int32_t confirmations = 0x1FF;
    TTempDir windows{L"win"};
    struct TStarted {
        std::wstring verb, file, params;
    };
    std::vector<TStarted> started;
    // ShellExecute reports success with a value above 32, so 42 stands for a started program.
    INT_PTR shellResult = 42;
    Tform_OperationInfo f;
    TInfoFixture() {
        f.Run = &run;
        DialogEnv.ConfirmationsContainer = &confirmations;
        DialogEnv.WindowsFolder = windows.Path();
        DialogEnv.ShellOpen = [this](HWND, const std::wstring& verb, const std::wstring& file,
                                        const std::wstring& params) {
            started.push_back({verb, file, params});
            return shellResult;
        };
    }
    ~TInfoFixture() {
        // The hooks must go before the members they refer to are destroyed, or DialogEnv would
        // keep dangling pointers into this fixture.
        DialogEnv.ConfirmationsContainer = nullptr;
        DialogEnv.WindowsFolder.clear();
        DialogEnv.ShellOpen = nullptr;
    }
    // Nothing runs this file, since ShellOpen only records; it just has to exist in the folder
    // that DialogEnv.WindowsFolder names.
    void Notepad() { WriteTestFile(windows / L"notepad.exe", "MZ"); }
    void Copies(const TCounts& c) {
        run.HasCopies = true;
        TCopySafeProgress& p = run.CopyProgress;
        p.FilesToCopy = c.toDo;
        p.FilesCopied = c.done;
        p.CopyErrors = c.errors;
        p.BytesToCopy = c.toDoBytes;
        p.BytesCopied = c.doneBytes;
        p.CopyErrorBytes = c.errorBytes;
    }
    void Deletes(const TCounts& c) {
        run.HasDeletes = true;
        TCopySafeProgress& p = run.CopyProgress;
        p.FilesToDelete = c.toDo;
        p.FilesDeleted = c.done;
        p.DeleteErrors = c.errors;
        p.BytesToDelete = c.toDoBytes;
        p.BytesDeleted = c.doneBytes;
        p.DeleteErrorBytes = c.errorBytes;
    }
    // Shows the summary, runs `check` in it and closes it.
    void Show(const std::function<void()>& check) {
        // An ASSERT that fails inside `check` returns from `check` alone, so the click still
        // follows and the modal loop ends.
        ShowModalAnd(f, [&] {
            check();
            ClickButton(f.btnClose);
        });
    }
};

}  // namespace

TEST(OperationInfo, ShowsTheCountsOfARunWithAndWithoutFailures) {
    struct Case {
        const char* name;
        int32_t kind;
        bool copies, deletes;
        TCounts copy, del;
        const wchar_t* caption;
        // A nullptr marks a panel that the case does not show; these texts are compared only under
        // the matching `copies` or `deletes` flag. The expected form of 1500000000 bytes has a
        // space after the billions and commas below: 1 500,000,000.
        const wchar_t *toCopy, *copied, *copyFailed, *copyErrors;
        const wchar_t *toDelete, *deleted, *deleteFailed, *deleteErrors;
    } cases[] = {
        {"Copy To: 8 copied, 1 failed, 1 skipped", 2, true, false, {10, 10, 2, 10000, 10000, 2000}, {},
         L"Copy information", L"10 [10,000 bytes]", L"8 [8,000 bytes]", L"2 [2,000 bytes]", L"2 [2,000 bytes]",
         nullptr, nullptr, nullptr, nullptr},
        {"synchronisation aborted after 3 of 10 copies", 1, true, true, {10, 3, 0, 10000, 3000, 0},
         {2, 2, 0, 1500000000, 1500000000, 0}, L"Synchronization information", L"10 [10,000 bytes]",
         L"3 [3,000 bytes]", L"7 [7,000 bytes]", L"none", L"2 [1 500,000,000 bytes]", L"2 [1 500,000,000 bytes]",
         L"none", L"none"},
        {"delete without failures", 3, false, true, {}, {4, 4, 0, 4096, 4096, 0}, L"Delete information", nullptr,
         nullptr, nullptr, nullptr, L"4 [4,096 bytes]", L"4 [4,096 bytes]", L"none", L"none"},
        {"delete with one failure", 3, false, true, {}, {4, 4, 1, 4096, 4096, 1024}, L"Delete information", nullptr,
         nullptr, nullptr, nullptr, L"4 [4,096 bytes]", L"3 [3,072 bytes]", L"1 [1,024 bytes]", L"1 [1,024 bytes]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the counters and Has flags of one run out of the next.
        TInfoFixture x;
        x.run.OperationKind = c.kind;
        if (c.copies) x.Copies(c.copy);
        if (c.deletes) x.Deletes(c.del);
        x.Show([&] {
            EXPECT_EQ(x.f.Caption(), c.caption);
            EXPECT_EQ(x.f.pnlCopy.Visible(), c.copies);
            EXPECT_EQ(x.f.pnlDelete.Visible(), c.deletes);
            if (c.copies) {
                EXPECT_EQ(x.f.lbl_CopyToDo.Caption(), c.toCopy);
                EXPECT_EQ(x.f.lbl_CopySuccess.Caption(), c.copied);
                EXPECT_EQ(x.f.lbl_CopyFailed.Caption(), c.copyFailed);
                EXPECT_EQ(x.f.lbl_CopyErrors.Caption(), c.copyErrors);
                // The right edge of the label must lie inside the window, so that a long count
                // with its bytes is not cut off.
                EXPECT_LE(x.f.lbl_CopyFailed.Left() + x.f.lbl_CopyFailed.Width(), x.f.ClientWidth());
            }
            if (c.deletes) {
                EXPECT_EQ(x.f.lbl_DeleteToDo.Caption(), c.toDelete);
                EXPECT_EQ(x.f.lbl_DelSuccess.Caption(), c.deleted);
                EXPECT_EQ(x.f.lbl_DelFailed.Caption(), c.deleteFailed);
                EXPECT_EQ(x.f.lbl_DelErrors.Caption(), c.deleteErrors);
            }
            EXPECT_EQ(x.f.ActiveControlOnShow(), &x.f.btnClose) << "Close takes the focus";
        });
    }
}

TEST(OperationInfo, NamesTheWrittenLogsAndOpensThemQuotedInNotepad) {
    TInfoFixture x;
    x.Notepad();
    x.run.OperationKind = 1;
    x.Copies({1, 1, 0, 10, 10, 0});
    x.run.FullLogWritten = true;
    // The blanks in this path matter: without quotes, Notepad would get it as several arguments.
    x.run.FullLogPath = L"C:\\Users\\Some One\\My Documents\\ZANT Logs\\full log.txt";
    x.run.ErrorLogWritten = false;
    int fullHeight = 0;
    x.Show([&] {
        EXPECT_TRUE(x.f.pnlFullLog.Visible());
        EXPECT_FALSE(x.f.pnlErrLog.Visible()) << "a run without errors dropped its error log";
        EXPECT_TRUE(x.f.bvlDivider.Visible());
        EXPECT_EQ(x.f.lblPath_FullLog.Caption(), x.run.FullLogPath);
        EXPECT_TRUE(x.f.lblPath_FullLog.Link());
        EXPECT_TRUE(x.f.lblPath_FullLog.Font().Style() & fsUnderline);
        EXPECT_LE(x.f.lblPath_FullLog.Left() + x.f.lblPath_FullLog.Width(), x.f.ClientWidth());
        fullHeight = x.f.ClientHeight();
        // The click is posted, so it is handled when messages are next pumped and not on this
        // line; `started` is therefore checked only after Show has returned.
        PostMessageW(x.f.lblPath_FullLog.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        PostMessageW(x.f.lblPath_FullLog.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        CaptureDialog(x.f, L"operation_info_logs");
    });
    ASSERT_EQ(x.started.size(), 1u);
    EXPECT_EQ(x.started[0].verb, L"open");
    // The name is appended without a separator, which relies on Path() ending in one.
    EXPECT_EQ(x.started[0].file, x.windows.Path() + L"notepad.exe");
    EXPECT_EQ(x.started[0].params, L"\"C:\\Users\\Some One\\My Documents\\ZANT Logs\\full log.txt\"");

    // Both logs: one panel more; a failed start names the file.
    x.run.ErrorLogWritten = true;
    x.run.ErrorLogPath = L"C:\\Logs\\error log.txt";
    // SE_ERR_NOASSOC is 31, within the range up to 32 that ShellExecute uses for failures, so the
    // form has to report it. The hook records the call before it returns this value, which is why
    // `started` still grows to two.
    x.shellResult = SE_ERR_NOASSOC;
    TAnsweringDialogs dialogs;
    x.Show([&] {
        EXPECT_TRUE(x.f.pnlErrLog.Visible());
        // `fullHeight` was taken in the first showing with only the full log, so the difference is
        // exactly the error log panel.
        EXPECT_EQ(x.f.ClientHeight(), fullHeight + x.f.pnlErrLog.Height());
        x.f.OpenInNotepad(x.run.ErrorLogPath);
    });
    ASSERT_EQ(x.started.size(), 2u);
    EXPECT_EQ(x.started[1].params, L"\"C:\\Logs\\error log.txt\"");
    ASSERT_EQ(dialogs.Asked.size(), 1u);
    // Only the blank line and the path after it are checked, which leaves the wording of the
    // message free.
    EXPECT_NE(dialogs.Asked[0].Text.find(L"\r\n\r\nC:\\Logs\\error log.txt"), std::wstring::npos);
}

TEST(OperationInfo, WithoutNotepadTheLogPathsArePlainTextAndClicksDoNothing) {
    // Notepad() is deliberately not called here: the temporary Windows folder holds no
    // notepad.exe, so the path must be neither a link nor underlined.
    TInfoFixture x;
    x.run.OperationKind = 3;
    x.Deletes({1, 1, 0, 1, 1, 0});
    x.run.FullLogWritten = true;
    x.run.FullLogPath = L"C:\\Logs\\full.txt";
    x.Show([&] {
        EXPECT_FALSE(x.f.NotepadAvailable());
        EXPECT_FALSE(x.f.lblPath_FullLog.Link());
        EXPECT_FALSE(x.f.lblPath_FullLog.Font().Style() & fsUnderline);
        // Calling the method directly shows that it refuses by itself, not merely because the
        // label takes no clicks.
        x.f.OpenInNotepad(x.run.FullLogPath);
    });
    EXPECT_TRUE(x.started.empty());
}

TEST(OperationInfo, TheCheckBoxSwitchesTheSummaryForLaterRunsAtOnce) {
    TInfoFixture x;
    x.run.OperationKind = 2;
    x.Copies({1, 1, 0, 1, 1, 0});
    x.confirmations = 0x1FF;
    x.Show([&] {
        EXPECT_TRUE(x.f.chkOperationInfo.Checked());
        x.f.chkOperationInfo.SetChecked(false);
        // The box owns bit 0x100: clearing it turns 0x1FF into 0x0FF and must leave the eight
        // lower bits alone. The change arrives at once, before the dialog closes.
        EXPECT_EQ(x.confirmations, 0x0FF);
        x.f.chkOperationInfo.SetChecked(true);
        EXPECT_EQ(x.confirmations, 0x1FF);
        // The box is left unchecked so that the value can be checked after closing and read back
        // by the second showing.
        x.f.chkOperationInfo.SetChecked(false);
    });
    EXPECT_EQ(x.confirmations, 0x0FF);
    x.Show([&] { EXPECT_FALSE(x.f.chkOperationInfo.Checked()); });
    EXPECT_EQ(static_cast<int>(GetWindowContextHelpId(x.f.Handle())), 710);
}

TEST(OperationInfo, TakesItsTextsFromALoadedLanguage) {
    // Declared before the fixture, so the texts are loaded when the form is built and outlive it.
    TTestLanguage lang({{TLang::v121_InfoCopy, L"Kopie: Ergebnis"},
                        {TLang::v121_lblInf_CopyFailed, L"Nicht kopiert:"},
                        {TLang::s_None, L"keine"},
                        {TLang::v121_chkOperationInfoWnd, L"Ergebnis immer zeigen"}});
    TInfoFixture x;
    x.run.OperationKind = 2;
    x.Copies({3, 3, 0, 30, 30, 0});
    x.Show([&] {
        EXPECT_EQ(x.f.Caption(), L"Kopie: Ergebnis");
        EXPECT_EQ(x.f.lblInf_CopyFailed.Caption(), L"Nicht kopiert:");
        // 3 - 3 + 0 failures is zero, which shows the translated word for none instead of a
        // number.
        EXPECT_EQ(x.f.lbl_CopyFailed.Caption(), L"keine");
        EXPECT_EQ(x.f.chkOperationInfo.Caption(), L"Ergebnis immer zeigen");
        EXPECT_LE(x.f.chkOperationInfo.Left() + x.f.chkOperationInfo.Width(), x.f.ClientWidth());
    });
}
