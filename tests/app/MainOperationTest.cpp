// The main window's operation road on real folders: delete and Copy To from the table with their
// questions answered in the real dialogs, the worker's questions, the re-check on activation, Esc,
// and closing the program while jobs run.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_form_Options.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_unit_Memory.h"
#include "dialogs/ZANT_form_AskAction.h"
#include "dialogs/ZANT_form_ChangeAttr.h"
#include "dialogs/ZANT_form_ConfirmCopy.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_CopyTo.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_RemoveEmpty.h"
#include "dialogs/ZANT_form_RemoveEmpty_Progress.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_form_SyncPreview.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_FileSystem.h"
#include "tests/common/TestSupport.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/engine/JobTestSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// The visible button of the question dialog that answers with this result.
TButton* ConfirmCopyButton(int result) {
    Tform_ConfirmCopy& q = *form_ConfirmCopy;
    for (TBKMBtnEx* b : {&q.btnL1, &q.btnM1, &q.btnR1, &q.btnL2, &q.btnM2, &q.btnR2, &q.btnL3, &q.btnM3})
        if (b->Visible() && b->ModalResult() == result) return b;
    return nullptr;
}

class MainOperation : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        CreateForm_ConfirmSimple();
        CreateForm_AskForAction();
        CreateForm_ConfirmCopy();
        CreateForm_OperationProgress();
        CreateForm_OperationInfo();
        CreateForm_CopyTo();
        CreateForm_RemoveEmpty_Progress();
        Form->BindSyncDialog(*CreateForm_Sync());
        Form->BindSyncPreview(*CreateForm_SyncPreview());
        QuietJobSettings(*Form, Logs.Path());
        GeneralCheckContainer &= ~0x04;          // deletes are for good
        DialogEnv.ApplicationActive = [this] { return Active; };
        Form->EndProcessNow = [this] { ++HardEnds; };
    }
    void TearDown() override {
        Gate.Open();
        DoRun->StopAll();
        DoRun->FileSystem = &DefaultFileSystem();
        DoRun->ScanFinished();
        DialogEnv.ApplicationActive = nullptr;
        TMainFormTest::TearDown();
    }

    // Compares the two folders to the end into the window's store, as the compare road leaves it.
    void Compare(const std::wstring& left, const std::wstring& right) {
        ASSERT_TRUE(ComparePairToEnd(left, right, Recorder));
    }
    TScanData& Store() { return *DoRun->ScanData; }
    int32_t RowOf(const std::wstring& name) {
        for (int32_t row = 1; row <= Store().RowCount(); ++row)
            for (bool left : {true, false})
                if (Store().RowHasFile(row, left) && Store().GetRowFileName(row, left) == name) return row;
        ADD_FAILURE() << "no row for " << std::string(name.begin(), name.end());
        return 0;
    }
    void Select(std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* n : names) Store().SetRowSelected(RowOf(n), true);
    }
    // A slow compare scan that the window runs (its messages go to the window).
    void StartGatedScan(DWORD delayMs) {
        Gate.DelayMs = delayMs;
        DoRun->FileSystem = &Gate;
        ScanSet->Clear();
        ASSERT_TRUE(ScanSet->Pairs.AddPair(Left.Path(), Right.Path(), 1));
        ASSERT_TRUE(DoRun->StartScan(*ScanSet, Form->Handle(), ScanModeCompare));
        ASSERT_TRUE(PumpUntil([&] { return Gate.Listings > 0; }));
    }
    static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    TMessageRecorder Recorder;
    TAnsweringDialogs Boxes;
    TTempDir Left{L"opl"}, Right{L"opr"}, Logs{L"oplog"};
    TGateFileSystem Gate;
    bool Active = true;
    int HardEnds = 0;
};

// ---------------------------------------------------------------- delete

TEST_F(MainOperation, DeleteAsksTheQuestionOfTheSelectionAndDeletesOnThatSide) {
    struct TCase {
        const char* Name;
        bool SameFolder;
        std::vector<std::wstring> LeftFiles, RightFiles, Selected;
        bool Approve;
        std::wstring Question;
        std::vector<std::wstring> GoneLeft, GoneRight;
    };
    const TCase cases[] = {
        {"one left file", false, {L"a.txt", L"keep.txt"}, {L"keep.txt"}, {L"a.txt"}, true,
         L"LEFT: Do you really want to delete the selected file \"a.txt\"?", {L"a.txt"}, {}},
        {"two right files", false, {}, {L"b.txt", L"c.txt", L"d.txt"}, {L"b.txt", L"c.txt"}, true,
         L"RIGHT: Do you really want to delete 2 selected files?", {}, {L"b.txt", L"c.txt"}},
        {"a folder with itself", true, {L"x.txt", L"y.txt"}, {}, {L"x.txt"}, true,
         L"Do you really want to delete the selected file \"x.txt\"?", {L"x.txt"}, {}},
        {"cancelled", false, {L"a.txt"}, {}, {L"a.txt"}, false,
         L"LEFT: Do you really want to delete the selected file \"a.txt\"?", {}, {}},
        // A name without lower-case letters is named as the table shows it.
        {"an upper-case name", false, {L"README.TXT"}, {}, {L"README.TXT"}, true,
         L"LEFT: Do you really want to delete the selected file \"Readme.txt\"?", {L"README.TXT"}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir l(L"dl"), r(L"dr");
        for (const std::wstring& n : c.LeftFiles) ASSERT_TRUE(WriteTestFile(l / n, "left " + std::to_string(n.size())));
        for (const std::wstring& n : c.RightFiles) ASSERT_TRUE(WriteTestFile(r / n, "right"));
        Compare(l.Path(), c.SameFolder ? l.Path() : r.Path());
        for (const std::wstring& n : c.Selected) Store().SetRowSelected(RowOf(n), true);
        std::wstring asked, caption;
        WhenShown(*form_ConfirmSimple, [&] {
            asked = form_ConfirmSimple->lblInfo.Caption();
            caption = form_ConfirmSimple->Caption();
            Press(*form_ConfirmSimple, c.Approve ? form_ConfirmSimple->btnOk : form_ConfirmSimple->btnCancel);
        });
        Form->DeleteSelectedFiles();
        EXPECT_EQ(asked, c.Question);
        EXPECT_EQ(caption, L"Delete:");
        for (const std::wstring& n : c.LeftFiles) {
            const bool gone = std::find(c.GoneLeft.begin(), c.GoneLeft.end(), n) != c.GoneLeft.end();
            EXPECT_EQ(Exists(l / n), !gone) << std::string(n.begin(), n.end());
        }
        for (const std::wstring& n : c.RightFiles) {
            const bool gone = std::find(c.GoneRight.begin(), c.GoneRight.end(), n) != c.GoneRight.end();
            EXPECT_EQ(Exists(r / n), !gone) << std::string(n.begin(), n.end());
        }
        // The run is over and handed on: nothing is left busy.
        EXPECT_FALSE(DoRun->IsBusy());
        EXPECT_FALSE(form_OperationProgress->Visible());
    }
}

TEST_F(MainOperation, DeleteWithFilesOnBothSidesAsksWhichSide) {
    struct TCase {
        const char* Name;
        int Button;  // 0 left, 1 right, 2 both, 3 cancel
        bool LeftGone, RightGone;
    };
    const TCase cases[] = {
        {"left", 0, true, false}, {"right", 1, false, true}, {"both", 2, true, true}, {"cancel", 3, false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir l(L"bl"), r(L"br");
        ASSERT_TRUE(WriteTestFile(l / L"sub\\same.txt", "left side, longer"));
        ASSERT_TRUE(WriteTestFile(r / L"sub\\same.txt", "right"));
        ASSERT_TRUE(WriteTestFile(l / L"other.txt", "stays"));
        Compare(l.Path(), r.Path());
        Select({L"same.txt"});
        Tform_AskForAction& ask = *form_AskForAction;
        std::wstring leftPath, leftName, rightDescription;
        uint32_t singles = 0;
        WhenShown(ask, [&] {
            leftPath = ask.LeftPath;
            leftName = ask.LeftName;
            rightDescription = ask.RightDescription;
            singles = ask.SingleFlags;
            if (c.Button == 2) CaptureDialog(ask, L"main_delete_which_side");
            TBKMBtnEx* buttons[] = {&ask.btnLAction, &ask.btnRAction, &ask.btnDeleteBoth, &ask.btnCancel};
            Press(ask, *buttons[c.Button]);
        });
        Form->DeleteSelectedFiles();
        EXPECT_EQ(singles, asLeftSingle | asRightSingle);
        EXPECT_EQ(leftPath, l.Path() + L"sub\\");
        EXPECT_EQ(leftName, L"same.txt");
        EXPECT_EQ(rightDescription.rfind(L"5 bytes, ", 0), 0u) << std::string(rightDescription.begin(), rightDescription.end());
        EXPECT_EQ(Exists(l / L"sub\\same.txt"), !c.LeftGone);
        EXPECT_EQ(Exists(r / L"sub\\same.txt"), !c.RightGone);
        EXPECT_TRUE(Exists(l / L"other.txt"));
    }
}

// The side question names a single file of a side in display case too.
TEST_F(MainOperation, TheSideQuestionNamesTheFileInDisplayCase) {
    TTempDir l(L"bl"), r(L"br");
    ASSERT_TRUE(WriteTestFile(l / L"SAME.TXT", "left"));
    ASSERT_TRUE(WriteTestFile(r / L"SAME.TXT", "right"));
    Compare(l.Path(), r.Path());
    Select({L"SAME.TXT"});
    Tform_AskForAction& ask = *form_AskForAction;
    std::wstring leftName, rightName;
    WhenShown(ask, [&] {
        leftName = ask.LeftName;
        rightName = ask.RightName;
        Press(ask, ask.btnCancel);
    });
    Form->DeleteSelectedFiles();
    EXPECT_EQ(leftName, L"Same.txt");
    EXPECT_EQ(rightName, L"Same.txt");
    EXPECT_TRUE(Exists(l / L"SAME.TXT"));
}

TEST_F(MainOperation, DeleteDoesNothingWhileAJobRunsOrNothingIsSelected) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    Compare(Left.Path(), Right.Path());
    int shown = 0;
    auto count = [&] { ++shown; };
    form_ConfirmSimple->OnShow = count;
    form_AskForAction->OnShow = count;
    // Nothing selected: no question, no run.
    Form->DeleteSelectedFiles();
    EXPECT_EQ(shown, 0);
    // Selected, but a scan reads the store.
    Select({L"a.txt"});
    TGateFileSystem gate;
    TTempDir other(L"busy");
    gate.DelayMs = INFINITE;
    DoRun->FileSystem = &gate;
    TScanSet set;
    set.Pairs.AddPair(other.Path(), other.Path(), 1);
    ASSERT_TRUE(DoRun->StartScan(set, Recorder.Handle(), ScanModeRefresh));
    ASSERT_TRUE(PumpUntil([&] { return gate.Listings > 0; }));
    Form->UpdateActions();
    EXPECT_FALSE(Form->actDelete->Enabled());
    Form->DeleteSelectedFiles();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(Exists(Left / L"a.txt"));
    gate.Open();
    DoRun->AbortScan();
    ASSERT_TRUE(PumpUntil([&] { return !DoRun->ScanSlot.Running(); }));
    DoRun->ScanFinished();
    DoRun->FileSystem = &DefaultFileSystem();
    form_ConfirmSimple->OnShow = nullptr;
    form_AskForAction->OnShow = nullptr;
}

TEST_F(MainOperation, MissingComparedFolderIsReportedAndNothingStarts) {
    TTempDir gone(L"gone");
    ASSERT_TRUE(WriteTestFile(gone / L"a.txt", "a"));
    Compare(gone.Path(), Right.Path());
    Form->FillLastCompareInfo();
    Form->FillCompareTable();
    Select({L"a.txt"});
    const std::wstring root = gone.Path();
    RemoveTree(root);
    int shown = 0;
    form_ConfirmSimple->OnShow = [&] { ++shown; };
    Form->DeleteSelectedFiles();
    form_ConfirmSimple->OnShow = nullptr;
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(Boxes.Asked.size(), 1u);
    EXPECT_EQ(Boxes.Asked[0].Caption, L"Brockmyr ZANT: reread directory error");
    EXPECT_EQ(Boxes.Asked[0].Text.rfind(L"Unable to locate main directory that is compared:\r\n" + root + L"\r\n", 0), 0u);
    // The comparison is gone with its folder.
    EXPECT_EQ(Store().RowCount(), 0);
    EXPECT_EQ(Store().lstDir.Count(), 0u);
    EXPECT_EQ(ScanSet->PairCount(), 0);
    EXPECT_FALSE(DoRun->IsBusy());
    // Nothing of it is left to be shown: the summary of the last comparison and the table's rows.
    EXPECT_EQ(InfoLastCompare.FolderRecords, -1);
    EXPECT_TRUE(InfoLastCompare.LeftName.empty());
    EXPECT_EQ(Form->SG1->RowCount(), 2);
    EXPECT_EQ(Form->SG1->FixedRows(), 0);
    EXPECT_EQ(Form->SG2->RowCount(), 2);
}

TEST_F(MainOperation, ARunTheControllerRefusesIsReportedAndOpensNoProgressWindow) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    Compare(Left.Path(), Right.Path());
    Select({L"a.txt"});
    Store().BuildDeleteList(true, false);
    RemoveEmpty->HasQueued = 1;
    StartGatedScan(INFINITE);
    // Should the window open anyway, it is closed again so that the test ends, and counted.
    int opened = 0;
    WhenShown(*form_OperationProgress, [&] {
        ++opened;
        form_OperationProgress->MayClose = true;
        form_OperationProgress->Close();
    });
    Form->RunDelete();
    EXPECT_EQ(opened, 0);
    form_OperationProgress->OnShow = nullptr;
    ASSERT_EQ(Boxes.Asked.size(), 1u);
    EXPECT_NE(Boxes.Asked[0].Text.find(L"could not be started"), std::wstring::npos);
    EXPECT_EQ(RemoveEmpty->HasQueued, 0);
    EXPECT_TRUE(Exists(Left / L"a.txt"));
}

// A delete plan that cannot be built (no memory for it) is told and starts no run: without its plan
// the run would delete nothing and log that as done.
TEST_F(MainOperation, ADeleteWhosePlanCannotBeBuiltIsToldAndStartsNoRun) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    Compare(Left.Path(), Right.Path());
    Select({L"a.txt"});
    // Once the question is answered, the plan's table gets no memory.
    WhenShown(*form_ConfirmSimple, [&] {
        TGrowBlock::SetSizeLimit(1);
        Press(*form_ConfirmSimple, form_ConfirmSimple->btnOk);
    });
    int runs = 0;
    WhenShown(*form_OperationProgress, [&] {
        ++runs;
        TGrowBlock::SetSizeLimit(0);
    });
    Form->DeleteSelectedFiles();
    TGrowBlock::SetSizeLimit(0);
    form_OperationProgress->OnShow = nullptr;
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(Boxes.Asked.size(), 1u);
    EXPECT_EQ(Boxes.Asked[0].Caption, L"Delete:");
    EXPECT_EQ(Boxes.Asked[0].Text, SysErrorText(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(Exists(Left / L"a.txt"));
    EXPECT_TRUE(FilesIn(Logs.Path()).empty()) << "no log tells of a run";
    EXPECT_FALSE(DoRun->IsBusy());
}

// A delete plan that cannot be built leaves no plan behind: the synchronisation plan built before
// it (the dialog builds it on OK, the run may not follow) stayed in the store, and with its totals
// for whatever reads the store's plan next.
TEST_F(MainOperation, ADeletePlanThatCannotBeBuiltLeavesNoOlderPlanBehind) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    ASSERT_TRUE(WriteTestFile(Left / L"b.txt", "bb"));
    Compare(Left.Path(), Right.Path());
    // By the marks: the files of the left only are marked for copying.
    SyncFormContainer |= 0x04 | 0x80;
    ASSERT_EQ(Form->PrepareSyncList(), 0u);
    ASSERT_GT(Store().lstOperation.Count(), 0u);
    ASSERT_GT(Store().PlanTotals.CopyFromLeftCount, 0);
    Select({L"a.txt"});
    WhenShown(*form_ConfirmSimple, [&] {
        TGrowBlock::SetSizeLimit(1);
        Press(*form_ConfirmSimple, form_ConfirmSimple->btnOk);
    });
    Form->DeleteSelectedFiles();
    TGrowBlock::SetSizeLimit(0);
    ASSERT_EQ(Boxes.Asked.size(), 1u);
    EXPECT_EQ(Boxes.Asked[0].Text, SysErrorText(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(Store().lstOperation.Count(), 0u);
    EXPECT_EQ(Store().PlanTotals.CopyFromLeftCount, 0);
    EXPECT_EQ(Store().PlanTotals.DeleteLeftCount, 0);
    EXPECT_TRUE(Exists(Left / L"a.txt"));
    EXPECT_FALSE(Exists(Right / L"a.txt"));
}

// ---------------------------------------------------------------- synchronise

TEST_F(MainOperation, MirrorCopyThroughTheDialogMakesTheRightTreeTheLeftOne) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "left a"));
    ASSERT_TRUE(WriteTestFile(Left / L"sub\\b.txt", "left b, newer"));
    ASSERT_TRUE(WriteTestFile(Right / L"sub\\b.txt", "old b"));
    ASSERT_TRUE(WriteTestFile(Right / L"extra.txt", "only right"));
    FILETIME old{};
    old.dwHighDateTime = 0x01D00000;  // long before the left files were written
    HANDLE h = CreateFileW((Right / L"sub\\b.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFileTime(h, nullptr, nullptr, &old);
    CloseHandle(h);
    Compare(Left.Path(), Right.Path());
    SyncFormContainer = 0x08 | 0x40 | 0x02;  // mirror copy from left to right with its preview, no questions
    ConfirmationsContainer |= 0x100;         // and the summary
    // The person's custom rules: deleting, which a mirror copy never does.
    const int32_t custom = static_cast<int32_t>(WithSyncCodes(0, {3, 4, 5, 1, 1, 2, 2}));
    CustomSyncContainer = custom;
    std::vector<std::string> shown;
    WhenShown(*form_Sync, [&] {
        shown.push_back("dialog");
        KeepPicture(form_Sync->Handle(), L"sync_dialog");
        Press(*form_Sync, form_Sync->btnOk);
    });
    WhenShown(*form_SyncPreview, [&] {
        shown.push_back("preview");
        KeepPicture(form_SyncPreview->Handle(), L"sync_preview");
        Press(*form_SyncPreview, form_SyncPreview->btnSynchronize);
    });
    WhenShown(*form_OperationInfo, [&] {
        shown.push_back("summary");
        KeepPicture(form_OperationInfo->Handle(), L"sync_summary");
        Press(*form_OperationInfo, form_OperationInfo->btnClose);
    });
    Form->UpdateActions();
    ASSERT_TRUE(Form->actSynchronize->Enabled());
    Form->actSynchronize->Execute();
    EXPECT_EQ(shown, (std::vector<std::string>{"dialog", "preview", "summary"}));
    std::string text;
    ASSERT_TRUE(ReadTestFile(Right / L"a.txt", text));
    EXPECT_EQ(text, "left a");
    ASSERT_TRUE(ReadTestFile(Right / L"sub\\b.txt", text));
    EXPECT_EQ(text, "left b, newer");
    EXPECT_FALSE(Exists(Right / L"extra.txt"));
    EXPECT_TRUE(Exists(Left / L"a.txt"));
    EXPECT_FALSE(DoRun->IsBusy());
    EXPECT_FALSE(form_OperationProgress->Visible());
    EXPECT_EQ(CustomSyncContainer, custom) << "the mirror copy leaves the custom rules as they were";
}

// The copying does not wait for a window thread that is busy (here: held while the progress
// window opens), and once the thread is free again the window and the summary show the run's
// final counts, not an update that came late.
TEST_F(MainOperation, TheRunGoesOnWhileTheWindowThreadIsBusyAndEndsWithItsFinalCounts) {
    constexpr int kFiles = 30;
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(WriteTestFile(Left / (L"f" + std::to_wstring(i) + L".txt"), std::string(1000, 'x')));
    Compare(Left.Path(), Right.Path());
    // Reads slow enough that the run outlasts several of its progress updates.
    struct TSlowReads : TFileSystem {
        bool Read(const TFileHandle& file, void* buf, DWORD size, DWORD& done) override {
            Sleep(15);
            return TFileSystem::Read(file, buf, size, done);
        }
    } slow;
    DoRun->FileSystem = &slow;
    SyncFormContainer = 0x08 | 0x40;  // mirror copy from left to right, no preview, no questions
    ConfirmationsContainer |= 0x100;  // and the summary
    WhenShown(*form_Sync, [&] { Press(*form_Sync, form_Sync->btnOk); });
    int copiedWhileBusy = 0;
    WhenShown(*form_OperationProgress, [&] {
        // No message is handled here: a run that waits for this thread copies nothing meanwhile.
        auto copied = [&] {
            int n = 0;
            for (int i = 0; i < kFiles; ++i) n += Exists(Right / (L"f" + std::to_wstring(i) + L".txt"));
            return n;
        };
        const DWORD start = GetTickCount();
        while ((copiedWhileBusy = copied()) < kFiles && GetTickCount() - start < 10000) Sleep(20);
    });
    std::wstring processed, success;
    int filesBar = -1;
    WhenShown(*form_OperationInfo, [&] {
        processed = form_OperationProgress->lbl_ProcessedFiles.Caption();
        filesBar = form_OperationProgress->prgFiles.Position();
        success = form_OperationInfo->lbl_CopySuccess.Caption();
        Press(*form_OperationInfo, form_OperationInfo->btnClose);
    });
    Form->UpdateActions();
    ASSERT_TRUE(Form->actSynchronize->Enabled());
    Form->actSynchronize->Execute();
    EXPECT_EQ(copiedWhileBusy, kFiles);
    EXPECT_EQ(DoRun->CopyProgress.FilesCopied, kFiles);
    EXPECT_EQ(DoRun->CopyProgress.BytesCopied, kFiles * 1000);
    EXPECT_EQ(filesBar, kFiles);
    EXPECT_EQ(processed.rfind(L"30 [", 0), 0u) << std::string(processed.begin(), processed.end());
    EXPECT_EQ(success.rfind(L"30", 0), 0u) << std::string(success.begin(), success.end());
    EXPECT_FALSE(DoRun->IsBusy());
    DoRun->FileSystem = &DefaultFileSystem();
}

// The custom rules change only by choices made in the custom mode, whatever closes the dialog,
// and a file state this comparison lacks keeps its rule.
TEST_F(MainOperation, TheCustomRulesKeepWhatTheComparisonDoesNotOffer) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "only left"));
    Compare(Left.Path(), Right.Path());
    const TSyncCodes stored{3, 4, 5, 1, 1, 2, 2};
    struct TCase {
        const char* Name;
        int32_t Method;
        TSyncCodes Kept;
    } cases[] = {
        {"backup, cancelled", 0x10 | 0x40, stored},
        // Only the single left files occur: their rule is the one chosen, to copy them.
        {"custom, cancelled", 0x20, {3, 4, 5, 1, 1, 1, 2}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SyncFormContainer = c.Method;
        CustomSyncContainer = static_cast<int32_t>(WithSyncCodes(0, stored));
        WhenShown(*form_Sync, [&] {
            form_Sync->rbtMirrorCopyBackup.SetChecked(true);
            if (c.Method & 0x20) {
                EXPECT_EQ(form_Sync->SelectedCode(ssSingleL), 2);
                EXPECT_EQ(form_Sync->RuleCombo(ssNewerL).Items().size(), 1u);
                // The person picks "Copy" in the drop-down with the keyboard.
                form_Sync->cmbSingleL.SetFocus();
                SendMessageW(form_Sync->cmbSingleL.Handle(), WM_KEYDOWN, VK_UP, 0);
                EXPECT_EQ(form_Sync->SelectedCode(ssSingleL), 1);
            }
            Press(*form_Sync, form_Sync->btnCancel);
        });
        Form->UpdateActions();
        ASSERT_TRUE(Form->actSynchronize->Enabled());
        Form->actSynchronize->Execute();
        EXPECT_EQ(SyncCodesOf(static_cast<uint32_t>(CustomSyncContainer)), c.Kept);
    }
    EXPECT_FALSE(Exists(Right / L"a.txt"));
}

TEST_F(MainOperation, AMirrorLeavesWhatIsBehindAFolderThatCouldNotBeReadOnTheOtherSide) {
    ASSERT_TRUE(WriteTestFile(Left / L"Locked\\a.txt", "left a, newer"));
    ASSERT_TRUE(WriteTestFile(Left / L"new.txt", "left new"));
    ASSERT_TRUE(WriteTestFile(Right / L"Locked\\a.txt", "right a"));
    ASSERT_TRUE(WriteTestFile(Right / L"Locked\\only right.txt", "right only"));
    ASSERT_TRUE(WriteTestFile(Right / L"Locked\\Deep\\d.txt", "right deep"));
    ASSERT_TRUE(WriteTestFile(Right / L"extra.txt", "right extra"));
    // The left Locked cannot be listed: what it holds is unknown.
    TFaultyFileSystem faulty;
    faulty.Fail(TFsCall::FindFirst, Left / L"Locked\\", ERROR_ACCESS_DENIED);
    DoRun->FileSystem = &faulty;
    Compare(Left.Path(), Right.Path());
    DoRun->FileSystem = &DefaultFileSystem();
    SyncFormContainer = sfMirror | sfLeftToRight;  // no preview, no questions
    WhenShown(*form_Sync, [&] { Press(*form_Sync, form_Sync->btnOk); });
    Form->UpdateActions();
    ASSERT_TRUE(Form->actSynchronize->Enabled());
    Form->actSynchronize->Execute();
    std::string text;
    ASSERT_TRUE(ReadTestFile(Right / L"new.txt", text));
    EXPECT_EQ(text, "left new");
    EXPECT_FALSE(Exists(Right / L"extra.txt"));
    // Nothing on the right of it is deleted or overwritten.
    ASSERT_TRUE(ReadTestFile(Right / L"Locked\\a.txt", text));
    EXPECT_EQ(text, "right a");
    EXPECT_TRUE(Exists(Right / L"Locked\\only right.txt"));
    EXPECT_TRUE(Exists(Right / L"Locked\\Deep\\d.txt"));
    EXPECT_FALSE(DoRun->IsBusy());
}

// A run that breaks off by an internal error is told in a box that names the log saying why; a
// run that ends by itself, even with failed files, shows no such box.
TEST_F(MainOperation, ARunThatBrokeOffIsToldWithTheLogThatSaysWhy) {
    for (const bool breaks : {true, false}) {
        SCOPED_TRACE(breaks ? "broke off" : "ended");
        TTempDir l(L"bol"), r(L"bor");
        ASSERT_TRUE(WriteTestFile(l / L"a.txt", "left a"));
        ASSERT_TRUE(WriteTestFile(l / L"b.txt", "left b"));
        Compare(l.Path(), r.Path());
        TThrowingFileSystem fs;
        fs.Part = breaks ? L"a.txt" : L"no such file";
        DoRun->FileSystem = &fs;
        SyncFormContainer = sfMirror | sfLeftToRight;
        WhenShown(*form_Sync, [&] { Press(*form_Sync, form_Sync->btnOk); });
        Boxes.Asked.clear();
        Form->UpdateActions();
        ASSERT_TRUE(Form->actSynchronize->Enabled());
        Form->actSynchronize->Execute();
        DoRun->FileSystem = &DefaultFileSystem();
        EXPECT_FALSE(DoRun->IsBusy());
        if (!breaks) {
            EXPECT_TRUE(Boxes.Asked.empty());
            EXPECT_TRUE(Exists(r / L"a.txt"));
            continue;
        }
        ASSERT_EQ(Boxes.Asked.size(), 1u);
        EXPECT_EQ(Boxes.Asked[0].Caption, L"The operation broke off");
        EXPECT_EQ(Boxes.Asked[0].Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        const std::wstring& text = Boxes.Asked[0].Text;
        EXPECT_EQ(text.rfind(L"The operation broke off because of an internal error", 0), 0u) << WideToUtf8(text);
        ASSERT_TRUE(DoRun->ErrorLogWritten);
        EXPECT_NE(text.find(L"What happened is written in:\r\n" + DoRun->ErrorLogPath), std::wstring::npos)
            << WideToUtf8(text);
        std::string log;
        ASSERT_TRUE(ReadTestFile(DoRun->ErrorLogPath, log));
        EXPECT_NE(log.find("read broke"), std::string::npos) << log;
    }
}

// ---------------------------------------------------------------- Copy To

TEST_F(MainOperation, CopyToFromBothSidesSetsBothPlanTotalsAndCopiesEverySelectedFile) {
    TTempDir dest(L"dest");
    ASSERT_TRUE(WriteTestFile(Left / L"l.txt", "from the left"));
    ASSERT_TRUE(WriteTestFile(Right / L"r.txt", "right"));
    ASSERT_TRUE(WriteTestFile(Right / L"unselected.txt", "no"));
    Compare(Left.Path(), Right.Path());
    Select({L"l.txt", L"r.txt"});
    // The destination is in the history already, exactly as it is typed.
    CopyToHistory = {L"C:\\Elsewhere\\", dest.Path()};
    Tform_CopyTo& dlg = *form_CopyTo;
    WhenShown(dlg, [&] {
        dlg.edtDestination.SetText(dest.Path());
        dlg.Source.chkSourcePathL.SetChecked(true);
        dlg.Source.chkSourcePathR.SetChecked(true);
        dlg.rbtOverwrite.SetChecked(true);
        Press(dlg, dlg.btnOk);
    });
    // As the menu runs it: the action is brought up to date when the menu opens.
    Form->UpdateActions();
    ASSERT_TRUE(Form->actCopyTo->Enabled());
    Form->actCopyTo->Execute();
    const TSyncPlanTotals& p = Store().PlanTotals;
    EXPECT_EQ(p.CopyFromLeftCount, 1);
    EXPECT_EQ(p.CopyFromLeftBytes, 13u);
    EXPECT_EQ(p.CopyFromRightCount, 1);
    EXPECT_EQ(p.CopyFromRightBytes, 5u);
    std::string text;
    ASSERT_TRUE(ReadTestFile(dest / L"l.txt", text));
    EXPECT_EQ(text, "from the left");
    ASSERT_TRUE(ReadTestFile(dest / L"r.txt", text));
    EXPECT_EQ(text, "right");
    EXPECT_FALSE(Exists(dest / L"unselected.txt"));
    EXPECT_EQ(CopyToHistory, (std::vector<std::wstring>{dest.Path(), L"C:\\Elsewhere\\"})) << "once, and first";
    EXPECT_FALSE(DoRun->IsBusy());
}

TEST_F(MainOperation, TheWorkersOverwriteQuestionIsAnsweredInTheQuestionDialog) {
    struct TCase {
        const char* Name;
        int Answer;
        std::string Expected;
    };
    const TCase cases[] = {{"no keeps the old file", oaNo, "old"}, {"yes replaces it", oaYes, "new content"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dest(L"qdest");
        ASSERT_TRUE(WriteTestFile(Left / L"f.txt", "new content"));
        ASSERT_TRUE(WriteTestFile(dest / L"f.txt", "old"));
        Compare(Left.Path(), Right.Path());
        Select({L"f.txt"});
        Tform_CopyTo& dlg = *form_CopyTo;
        WhenShown(dlg, [&] {
            dlg.edtDestination.SetText(dest.Path());
            dlg.rbtAsk.SetChecked(true);
            Press(dlg, dlg.btnOk);
        });
        std::wstring target;
        bool answered = false;
        WhenShown(*form_ConfirmCopy, [&] {
            target = form_ConfirmCopy->TargetFile;
            if (TButton* b = ConfirmCopyButton(c.Answer)) {
                answered = true;
                Press(*form_ConfirmCopy, *b);
            } else {
                form_ConfirmCopy->SetModalResult(oaAbort);
            }
        });
        Form->actCopyToExecute();
        EXPECT_TRUE(answered);
        EXPECT_NE(target.find(L"f.txt"), std::wstring::npos);
        std::string text;
        ASSERT_TRUE(ReadTestFile(dest / L"f.txt", text));
        EXPECT_EQ(text, c.Expected);
        EXPECT_FALSE(DoRun->IsBusy());
    }
}

TEST_F(MainOperation, TheSummaryFollowsTheRunWhenTheSettingAsksForIt) {
    ConfirmationsContainer |= 0x100;
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    ASSERT_TRUE(WriteTestFile(Left / L"b.txt", "b"));
    Compare(Left.Path(), Right.Path());
    Select({L"a.txt", L"b.txt"});
    WhenShown(*form_ConfirmSimple, [&] { Press(*form_ConfirmSimple, form_ConfirmSimple->btnOk); });
    std::wstring deleted;
    bool busyDuringSummary = true;
    WhenShown(*form_OperationInfo, [&] {
        deleted = form_OperationInfo->lbl_DelSuccess.Caption();
        busyDuringSummary = DoRun->IsBusy();
        Press(*form_OperationInfo, form_OperationInfo->btnClose);
    });
    Form->DeleteSelectedFiles();
    EXPECT_EQ(deleted.rfind(L"2", 0), 0u) << std::string(deleted.begin(), deleted.end());
    EXPECT_FALSE(busyDuringSummary);
    EXPECT_FALSE(Exists(Left / L"a.txt"));
}

int GSounds = 0;
BOOL WINAPI CountSound(LPCWSTR, HMODULE, DWORD) {
    ++GSounds;
    return TRUE;
}

TEST_F(MainOperation, TheEndOfARunSoundsWhenTheOptionAsksAndAgainInTheBackground) {
    struct TCase {
        int32_t General;
        bool Active;
        int Sounds;
    };
    // 0x20: the finishing sound.
    const TCase cases[] = {{0x20, true, 1}, {0x20, false, 2}, {0, true, 0}, {0, false, 0}};
    const auto systemSound = Tform_Main::PlaySoundCall;
    Tform_Main::PlaySoundCall = CountSound;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "general " << c.General << " active " << c.Active);
        TTempDir l(L"sl"), r(L"sr");
        ASSERT_TRUE(WriteTestFile(l / L"a.txt", "a"));
        Compare(l.Path(), r.Path());
        Select({L"a.txt"});
        GeneralCheckContainer = (GeneralCheckContainer & ~0x20) | c.General;
        Active = c.Active;
        GSounds = 0;
        WhenShown(*form_ConfirmSimple, [&] { Press(*form_ConfirmSimple, form_ConfirmSimple->btnOk); });
        Form->DeleteSelectedFiles();
        ASSERT_FALSE(Exists(l / L"a.txt"));
        EXPECT_EQ(GSounds, c.Sounds);
    }
    Tform_Main::PlaySoundCall = systemSound;
}

// ---------------------------------------------------------------- comparing again

TEST_F(MainOperation, AfterARunTheComparisonIsRepeatedNowOrOnTheNextActivation) {
    struct TCase {
        const char* Name;
        int32_t Recompare;
        bool Active;
        bool ScanAfterRun, ScanAfterActivation;
    };
    const TCase cases[] = {
        {"active, delete runs compare again", 0x08, true, true, false},
        {"active, no setting", 0x04, true, false, false},
        {"inactive, compare now", 0x04, false, true, false},
        {"inactive, compare on activation", 0x04 | 0x02, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir l(L"rl"), r(L"rr");
        ASSERT_TRUE(WriteTestFile(l / L"a.txt", "a"));
        Compare(l.Path(), r.Path());
        Select({L"a.txt"});
        // Comparing again on activation is set only once the question is answered: other programs
        // on the display activate this one at any time, and a comparison that starts meanwhile
        // refuses the delete (the program says so); then the test waits for it and deletes again.
        Active = c.Active;
        // While the program is meant to be in the background, windows of other tests on the display
        // must not bring it to the front: it lets activations pass as it does while it starts.
        Form->ShowingAtStart = !c.Active;
        for (int attempt = 0; attempt < 5 && Exists(l / L"a.txt"); ++attempt) {
            ASSERT_TRUE(PumpUntil([] { return !DoRun->IsBusy(); }));
            Select({L"a.txt"});
            RecompareCheckContainer = c.Recompare & ~0x02;
            WhenShown(*form_ConfirmSimple, [&] {
                RecompareCheckContainer = c.Recompare;
                Press(*form_ConfirmSimple, form_ConfirmSimple->btnOk);
            });
            Form->DeleteSelectedFiles();
        }
        ASSERT_FALSE(Exists(l / L"a.txt"))
            << "busy " << DoRun->IsBusy() << ", delete enabled " << Form->actDelete->Enabled() << ", last box: "
            << (Boxes.Asked.empty() ? std::string("none")
                                    : WideToUtf8(Boxes.Asked.back().Caption + L": " + Boxes.Asked.back().Text));
        EXPECT_EQ(DoRun->ScanBusy, c.ScanAfterRun);
        ASSERT_TRUE(PumpUntil([&] { return !DoRun->ScanSlot.Running(); }));
        DoRun->ScanFinished();
        // The user comes back to the program.
        Active = true;
        Form->ShowingAtStart = false;
        // A quick refresh may have ended already: its listings tell. The store it replaced is no
        // sign, as a later store may be made where a freed one was.
        Gate.Open();
        DoRun->FileSystem = &Gate;
        const int listed = Gate.Listings;
        SendMessageW(Form->Handle(), WM_ACTIVATEAPP, TRUE, 0);
        SendMessageW(Form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
        ProcessMessages();
        EXPECT_EQ(DoRun->ScanBusy || Gate.Listings > listed, c.ScanAfterActivation);
        EXPECT_EQ(Form->RecheckPending, 0);
        ASSERT_TRUE(PumpUntil([&] { return !DoRun->ScanSlot.Running(); }));
        DoRun->ScanFinished();
        DoRun->FileSystem = &DefaultFileSystem();
    }
}

TEST_F(MainOperation, RefreshAndRecheckLeaveTheStoreAloneWhileAJobRuns) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    Compare(Left.Path(), Right.Path());
    const uint32_t dirs = Store().lstDir.Count();
    // Another job reads the store (a refresh scan of another pair, held in its listing).
    TTempDir other(L"busy");
    TGateFileSystem gate;
    DoRun->FileSystem = &gate;
    TScanSet set;
    set.Pairs.AddPair(other.Path(), other.Path(), 1);
    ASSERT_TRUE(DoRun->StartScan(set, Recorder.Handle(), ScanModeRefresh));
    ASSERT_TRUE(PumpUntil([&] { return gate.Listings > 0; }));
    RemoveTree(Right.Path());
    RecompareCheckContainer = 0x02;
    Form->RefreshCompare();
    SendMessageW(Form->Handle(), WM_ZANT_RECHECK, 0, 0);
    // The missing root is reported, but neither the store nor the pairs go while the job runs.
    ASSERT_FALSE(Boxes.Asked.empty());
    EXPECT_EQ(Boxes.Asked.back().Caption, L"Brockmyr ZANT: reread directory error");
    EXPECT_EQ(Store().lstDir.Count(), dirs);
    EXPECT_EQ(ScanSet->PairCount(), 1);
    gate.Open();
    DoRun->AbortScan();
    ASSERT_TRUE(PumpUntil([&] { return !DoRun->ScanSlot.Running(); }));
    DoRun->ScanFinished();
    DoRun->FileSystem = &DefaultFileSystem();
}

TEST_F(MainOperation, AComparisonStartedWhileTheDeleteQuestionIsOpenLeavesTheStoreAndDeletesNothing) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    Compare(Left.Path(), Right.Path());
    Select({L"a.txt"});
    TTempDir other(L"busy");
    TGateFileSystem gate;
    TScanSet set;
    set.Pairs.AddPair(other.Path(), other.Path(), 1);
    WhenShown(*form_ConfirmSimple, [&] {
        // As the re-check on activation does: a comparison starts while the question is open.
        DoRun->FileSystem = &gate;
        ASSERT_TRUE(DoRun->StartScan(set, Recorder.Handle(), ScanModeRefresh));
        ASSERT_TRUE(PumpUntil([&] { return gate.Listings > 0; }));
        Press(*form_ConfirmSimple, form_ConfirmSimple->btnOk);
    });
    const size_t asked = Boxes.Asked.size();
    Form->DeleteSelectedFiles();
    EXPECT_TRUE(Exists(Left / L"a.txt"));
    EXPECT_GT(Boxes.Asked.size(), asked) << "the user is told the delete did not start";
    EXPECT_EQ(Store().PlanTotals.DeleteLeftCount + Store().PlanTotals.DeleteRightCount, 0)
        << "the store being filled is not marked";
    EXPECT_FALSE(DoRun->OperationBusy);
    gate.Open();
    DoRun->AbortScan();
    ASSERT_TRUE(PumpUntil([&] { return !DoRun->ScanSlot.Running(); }));
    DoRun->ScanFinished();
    DoRun->FileSystem = &DefaultFileSystem();
}

// ---------------------------------------------------------------- Esc

TEST_F(MainOperation, EscStopsTheRunningScanAndNothingElse) {
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(WriteTestFile(Left / (L"d" + std::to_wstring(i) + L"\\f.txt"), "f"));
    Compare(Left.Path(), Right.Path());
    const int32_t rows = Store().RowCount();
    // Nothing runs: the comparison and the window stay.
    Form->Show();
    ASSERT_TRUE(PressKeyInActiveForm(*Form, Form->Handle(), VK_ESCAPE));
    EXPECT_EQ(Store().RowCount(), rows);
    EXPECT_TRUE(Form->Visible());
    EXPECT_FALSE(DoRun->IsBusy());
    // A scan waits in its first listing until Esc was seen; it sees the stop once its listing goes on.
    StartGatedScan(INFINITE);
    ASSERT_TRUE(PressKeyInActiveForm(*Form, Form->Handle(), VK_ESCAPE));
    Gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return !DoRun->ScanSlot.Running(); }));
    EXPECT_LT(Gate.Listings.load(), 31);
}

// ---------------------------------------------------------------- closing

TEST_F(MainOperation, ClosingWhileAScanRunsStopsItAndEndsOnceEverythingIsIdle) {
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(WriteTestFile(Left / (L"d" + std::to_wstring(i) + L"\\f.txt"), "f"));
    StartGatedScan(100);
    Form->Close();
    EXPECT_FALSE(DoRun->IsBusy());
    EXPECT_FALSE(DoRun->ScanSlot.Running());
    EXPECT_LT(Gate.Listings.load(), 31);
    EXPECT_EQ(HardEnds, 0);
    EXPECT_EQ(Store().lstDir.Count(), 0u);
    EXPECT_FALSE(Form->TreeViewL->AllowChangeNode);
    EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(MainOperation, AJobThatDoesNotStopIsReportedAndTheProgramEndsWithoutFreeingItsStore) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    StartGatedScan(INFINITE);
    TScanData* store = DoRun->ScanData.get();
    Form->CloseBoundMs = 300;
    const DWORD start = GetTickCount();
    Form->ApplicationCloseProc(true);
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_EQ(HardEnds, 1);
    EXPECT_EQ(DoRun->ScanData.get(), store);
    ASSERT_EQ(Boxes.Asked.size(), 1u);
    EXPECT_NE(Boxes.Asked[0].Text.find(L"TScanDirThread"), std::wstring::npos);
    // Let the job end, as the process would have ended it.
    Gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return !DoRun->ScanSlot.Running(); }));
}

TEST_F(MainOperation, StoppingEveryJobWithoutEndingKeepsTheProgramUsable) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    Compare(Left.Path(), Right.Path());
    Form->ApplicationCloseProc(false);
    EXPECT_TRUE(Form->TableReady);
    EXPECT_TRUE(Form->TreeViewL->AllowChangeNode);
    EXPECT_EQ(Store().RowCount(), 0);
    EXPECT_EQ(HardEnds, 0);
    // A new comparison works on the same store.
    Compare(Left.Path(), Right.Path());
    EXPECT_GT(Store().RowCount(), 0);
}

BOOL WINAPI PretendShellNotify(DWORD, PNOTIFYICONDATAW) { return TRUE; }

TEST_F(MainOperation, MinimisingLeavesOnlyTheTrayIconWhenThereIsNoTaskbarButton) {
    struct TCase {
        int32_t General;
        bool Hidden;
    };
    // 0x08 taskbar button, 0x10 tray icon; without either the window must stay reachable.
    const TCase cases[] = {{0x10, true}, {0x10 | 0x08, false}, {0x08, false}, {0, false}};
    TTrayIcon::ShellNotify = PretendShellNotify;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.General);
        GeneralCheckContainer = c.General;
        Form->Show();
        Form->UpdateTrayIcon();
        ShowWindow(Form->Handle(), SW_MINIMIZE);
        ProcessMessages();
        EXPECT_EQ(IsWindowVisible(Form->Handle()) == FALSE, c.Hidden);
        Form->RestoreFromTray();
        EXPECT_TRUE(IsWindowVisible(Form->Handle()));
    }
    Form->TrayIcon.Delete();
    TTrayIcon::ShellNotify = Shell_NotifyIconW;
}

TEST_F(MainOperation, TheEndOfTheSessionClosesTheWindowWhenItMayClose) {
    struct TCase {
        bool MayClose;
        LRESULT Result;
    };
    for (const TCase& c : {TCase{true, 1}, TCase{false, 0}}) {
        SCOPED_TRACE(c.MayClose);
        SessionEnding = false;
        Form->Show();
        Form->OnCloseQuery = [&](bool& canClose) { canClose = c.MayClose; };
        EXPECT_EQ(SendMessageW(Form->Handle(), WM_QUERYENDSESSION, 0, 0), c.Result);
        EXPECT_EQ(SessionEnding, c.MayClose);
        EXPECT_EQ(Form->Visible(), !c.MayClose);
    }
    Form->OnCloseQuery = nullptr;
    SessionEnding = false;
}

// ---------------------------------------------------------------- the options the runs obey

// Whether a file of this name is in the recycle bin.
bool InRecycleBin(const std::wstring& name) {
    LPITEMIDLIST raw = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &raw))) return false;
    TPidl bin(raw);
    TComPtr<IShellFolder> desktop, folder;
    TComPtr<IEnumIDList> items;
    if (FAILED(SHGetDesktopFolder(desktop.Out())) ||
        FAILED(desktop->BindToObject(bin.Get(), nullptr, IID_IShellFolder, folder.OutVoid())) ||
        folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, items.Out()) != S_OK)
        return false;
    while (items->Next(1, &raw, nullptr) == S_OK) {
        TPidl item(raw);
        STRRET text{};
        if (FAILED(folder->GetDisplayNameOf(item.Get(), SHGDN_NORMAL, &text)) || text.uType != STRRET_WSTR) continue;
        const bool found = name == text.pOleStr;
        CoTaskMemFree(text.pOleStr);
        if (found) return true;
    }
    return false;
}

// A name no other run of any test has used.
std::wstring UniqueName(const wchar_t* stem) {
    static int n = 0;
    return stem + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) + L"-" +
           std::to_wstring(++n) + L".txt";
}

// The identity of a file: a file written anew under its name is another one.
uint64_t FileIdentity(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return ok ? (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow : 0;
}

FILETIME WriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// The runs of the window as the person sets them up: the options chosen in the options window,
// opened from the main window and closed with OK.
class MainRunOptions : public MainOperation {
protected:
    void SetUp() override {
        MainOperation::SetUp();
        CreateProgramWindowsNamed({L"form_ChangeAttr", L"form_Options"});
        ASSERT_TRUE(form_Options);
        ComparisonRules |= 0x10;  // hidden files are shown, so they can be chosen
    }
    using TBox = TCheckBox Tform_Options::*;
    // The boxes ticked or cleared as the person does, then OK; hours, when given, typed into the
    // hour shift's box of the rules sheet.
    void SetOptions(std::initializer_list<std::pair<TBox, bool>> boxes, const wchar_t* hours = nullptr) {
        WhenShown(*form_Options, [&] {
            if (hours) form_Options->ShowSheet(osRules);
            for (const auto& [box, on] : boxes)
                if ((form_Options->*box).Checked() != on) SendMessageW((form_Options->*box).Handle(), BM_CLICK, 0, 0);
            if (hours) form_Options->spnTimezone.SetText(hours);
            Press(*form_Options, form_Options->btnOk);
        });
        Form->actOptions->Execute();
        for (const auto& [box, on] : boxes) ASSERT_EQ((form_Options->*box).Checked(), on);
    }
    // Mirror copy from left to right, without preview and questions.
    void Mirror() {
        SyncFormContainer = 0x08 | 0x40;
        WhenShown(*form_Sync, [&] { Press(*form_Sync, form_Sync->btnOk); });
        Form->UpdateActions();
        ASSERT_TRUE(Form->actSynchronize->Enabled());
        Form->actSynchronize->Execute();
    }
    void DeleteSelected() {
        WhenShown(*form_ConfirmSimple, [&] { Press(*form_ConfirmSimple, form_ConfirmSimple->btnOk); });
        Form->DeleteSelectedFiles();
    }
};

// With "Delete to Recycle Bin" ticked, what a delete from the table or a synchronisation removes
// goes to the recycle bin; without it, it is gone for good.
TEST_F(MainRunOptions, TheRecycleBinOptionDecidesWhereDeletedFilesGo) {
    struct TCase {
        const char* Name;
        bool Recycle, Sync;
    };
    const TCase cases[] = {{"table, recycle bin", true, false},
                           {"table, for good", false, false},
                           {"mirror copy, recycle bin", true, true},
                           {"mirror copy, for good", false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetOptions({{&Tform_Options::chkDeleteToRecycleBin, c.Recycle}});
        TTempDir l(L"binl"), r(L"binr");
        const std::wstring name = UniqueName(L"zant bin ");
        ASSERT_TRUE(WriteTestFile(r / name, "only right"));
        Compare(l.Path(), r.Path());
        if (c.Sync) {
            Mirror();
        } else {
            Select({name.c_str()});
            DeleteSelected();
        }
        EXPECT_FALSE(Exists(r / name));
        EXPECT_EQ(InRecycleBin(name), c.Recycle);
    }
}

// Each box of the confirmations sheet decides whether its runs ask: deleting or overwriting a
// protected file, a failed delete, copy or attribute change. Without the box the run goes on by
// itself (protected files are done, failures skipped).
TEST_F(MainRunOptions, TheConfirmationsSheetDecidesWhichQuestionsTheRunsAsk) {
    enum TRun { rDelete, rCopyTo, rAttributes };
    struct TCase {
        const char* Name;
        TBox Box;
        TRun Run;
        DWORD Attributes;  // of the file the run deletes or overwrites
        bool Failing;      // the file is held open during a delete, or gone before a copy or change
        int Answer;        // to the question, when asked
    };
    const TCase cases[] = {
        {"delete read-only", &Tform_Options::chkDel_RO, rDelete, FILE_ATTRIBUTE_READONLY, false, oaYes},
        {"delete hidden", &Tform_Options::chkDel_HS, rDelete, FILE_ATTRIBUTE_HIDDEN, false, oaYes},
        {"delete error", &Tform_Options::chkDel_Err, rDelete, 0, true, oaSkip},
        {"overwrite read-only", &Tform_Options::chkOwr_RO, rCopyTo, FILE_ATTRIBUTE_READONLY, false, oaYes},
        {"overwrite hidden", &Tform_Options::chkOwr_HS, rCopyTo, FILE_ATTRIBUTE_HIDDEN, false, oaYes},
        {"overwrite error", &Tform_Options::chkOwr_Err, rCopyTo, 0, true, oaSkip},
        {"attribute error", &Tform_Options::chkAttr_Err, rAttributes, 0, true, oaSkip},
    };
    for (const TCase& c : cases) {
        for (const bool ask : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.Name << (ask ? ", asked" : ", not asked"));
            SetOptions({{c.Box, ask}});
            TTempDir l(L"cfl"), r(L"cfr"), dest(L"cfd");
            const std::wstring file = l / L"f.txt", target = dest / L"f.txt";
            ASSERT_TRUE(WriteTestFile(file, "new"));
            ASSERT_TRUE(WriteTestFile(target, "old"));
            SetFileAttributesW((c.Run == rCopyTo ? target : file).c_str(), c.Attributes);
            Compare(l.Path(), r.Path());
            Select({L"f.txt"});
            HANDLE held = INVALID_HANDLE_VALUE;
            if (c.Failing && c.Run == rDelete)
                held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            if (c.Failing && c.Run != rDelete) {
                ASSERT_TRUE(DeleteFileW(file.c_str()));
            }
            int asked = 0;
            WhenShown(*form_ConfirmCopy, [&] {
                ++asked;
                if (TButton* b = ConfirmCopyButton(c.Answer))
                    Press(*form_ConfirmCopy, *b);
                else
                    form_ConfirmCopy->SetModalResult(c.Answer);
            });
            switch (c.Run) {
                case rDelete: DeleteSelected(); break;
                case rCopyTo:
                    WhenShown(*form_CopyTo, [&] {
                        form_CopyTo->edtDestination.SetText(dest.Path());
                        form_CopyTo->rbtOverwrite.SetChecked(true);
                        Press(*form_CopyTo, form_CopyTo->btnOk);
                    });
                    Form->actCopyToExecute();
                    break;
                case rAttributes:
                    WhenShown(*form_ChangeAttr, [&] {
                        form_ChangeAttr->chkArchive.SetState(TCheckBoxState::cbChecked);
                        Press(*form_ChangeAttr, form_ChangeAttr->btnOk);
                    });
                    Form->actChangeAttributesExecute();
                    break;
            }
            form_ConfirmCopy->OnShow = nullptr;
            if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
            EXPECT_EQ(asked, ask ? 1 : 0);
            EXPECT_FALSE(DoRun->IsBusy());
            // Protected files are done either way; a failure is skipped either way.
            std::string text;
            if (c.Run == rDelete) {
                EXPECT_EQ(Exists(file), c.Failing);
            } else if (c.Run == rCopyTo) {
                EXPECT_TRUE(ReadTestFile(target, text));
                EXPECT_EQ(text, c.Failing ? "old" : "new");
            }
            SetFileAttributesW(target.c_str(), 0);
            SetFileAttributesW(file.c_str(), 0);
        }
    }
}

// With the content comparison on, a synchronised pair whose contents were found equal only gets
// the source's times: the target stays the same file. With it off the file is copied anew.
TEST_F(MainRunOptions, WithTheContentComparisonOnAnEqualFileOnlyTakesTheSourcesTimes) {
    SetOptions({{&Tform_Options::chkSafeCopying, true}});
    ConfirmationsContainer |= 0x80;  // no pattern hint
    // All made before a tree reads their parent, which it reads once.
    const TTempDir folders[2][2] = {{TTempDir(L"ctonl"), TTempDir(L"ctonr")}, {TTempDir(L"ctoffl"), TTempDir(L"ctoffr")}};
    for (const bool content : {true, false}) {
        SCOPED_TRACE(content ? "content comparison on" : "off");
        const TTempDir &l = folders[content ? 0 : 1][0], &r = folders[content ? 0 : 1][1];
        const std::wstring source = l / L"same.txt", target = r / L"same.txt";
        ASSERT_TRUE(WriteTestFile(source, "the same bytes"));
        ASSERT_TRUE(WriteTestFile(target, "the same bytes"));
        FILETIME old{};
        old.dwHighDateTime = 0x01D00000;
        HANDLE h = CreateFileW(target.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        SetFileTime(h, nullptr, nullptr, &old);
        CloseHandle(h);
        // As the person does: the content switch, the two folders in the trees, compare.
        if (Form->actContentComparison->Checked() != content) {
            ASSERT_TRUE(Form->actContentComparison->Execute());
        }
        Form->TreeViewL->SelectPath(l.Path(), nullptr);
        Form->TreeViewR->SelectPath(r.Path(), nullptr);
        Form->UpdateActions();
        ASSERT_TRUE(Form->actCompare->Execute());
        ASSERT_TRUE(PumpUntil([] { return !DoRun->IsBusy(); }));
        const uint64_t before = FileIdentity(target);
        Mirror();
        const FILETIME from = WriteTime(source), to = WriteTime(target);
        EXPECT_EQ(CompareFileTime(&to, &from), 0) << "the source's time";
        EXPECT_EQ(FileIdentity(target) == before, content);
        std::string text;
        ASSERT_TRUE(ReadTestFile(target, text));
        EXPECT_EQ(text, "the same bytes");
    }
}

// A stored log folder that comes to nothing is the default one: the runs' logs are written there,
// not refused.
TEST_F(MainRunOptions, AStoredLogFolderOfNothingSendsTheLogsToTheDefaultOne) {
    TTempDir data(L"lfdata"), docs(L"lfdocs");
    LocalAppDataFolder = data.Path();
    MyDocumentsFolder = docs.Path();
    ASSERT_TRUE(WriteTestFile(SettingsDataFolder(Form->ProgramPath) + L"zant.ini",
                              "[LogSettingsSection]\r\nLogFull_bUse=1\r\nLogFolder=%ZANT_TEST_NOTHING%\r\n"));
    SetEnvironmentVariableW(L"ZANT_TEST_NOTHING", L"");
    LoadSettings(Form->ProgramPath);
    SetEnvironmentVariableW(L"ZANT_TEST_NOTHING", nullptr);
    // What the fixture chose, which the file's defaults replaced.
    ViewState = vsTreesTable;
    GeneralCheckContainer &= ~(0x01 | 0x04);
    ConfirmationsContainer &= ~0x100;
    RecompareCheckContainer = 0;
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    Compare(Left.Path(), Right.Path());
    Select({L"a.txt"});
    DeleteSelected();
    EXPECT_FALSE(Exists(Left / L"a.txt"));
    EXPECT_EQ(LogFolderInUse, docs / L"ZANT\\Logs\\");
    std::string log;
    ASSERT_TRUE(ReadTestFile(docs / L"ZANT\\Logs\\ZANT_full.log", log));
    EXPECT_NE(log.find("a.txt"), std::string::npos);
}

// ---------------------------------------------------------------- safe copy and the rules of equality

// The files of a folder whose names begin so, with their contents.
std::vector<std::pair<std::wstring, std::string>> FilesNamed(const std::wstring& folder, const std::wstring& stem) {
    std::vector<std::pair<std::wstring, std::string>> found;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((AppendPathDelim(folder) + stem + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
        if (fd.cFileName == std::wstring(L".") || fd.cFileName == std::wstring(L"..")) continue;
        std::string text;
        ReadTestFile(AppendPathDelim(folder) + fd.cFileName, text);
        found.emplace_back(fd.cFileName, text);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(found.begin(), found.end());
    return found;
}

// Sets a file's write time to the given 100 ns count after a fixed moment.
void SetWriteTicks(const std::wstring& path, int64_t ticks) {
    ULARGE_INTEGER t;
    t.QuadPart = 0x01D5000000000000ull + static_cast<uint64_t>(ticks);
    FILETIME ft{t.LowPart, t.HighPart};
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

constexpr int64_t kSecond = 10000000;

// With "Safe copying" ticked, a copy that fails while writing leaves the old file as it was and
// nothing beside it; without it, the old file was emptied first and is lost.
TEST_F(MainRunOptions, SafeCopyingKeepsTheOldFileWhenTheCopyFails) {
    for (const bool safe : {true, false}) {
        SCOPED_TRACE(safe ? "safe copying" : "copying in place");
        SetOptions({{&Tform_Options::chkSafeCopying, safe}, {&Tform_Options::chkOwr_Err, false}});
        TTempDir l(L"scl"), r(L"scr");
        ASSERT_TRUE(WriteTestFile(l / L"f.txt", "the new text, longer than the old one"));
        ASSERT_TRUE(WriteTestFile(r / L"f.txt", "the old text"));
        SetWriteTicks(l / L"f.txt", 3600 * kSecond);
        SetWriteTicks(r / L"f.txt", 0);
        Compare(l.Path(), r.Path());
        TFaultyFileSystem faulty;
        faulty.Fail(TFsCall::Write, r.Path(), ERROR_DISK_FULL);
        DoRun->FileSystem = &faulty;
        Mirror();
        DoRun->FileSystem = &DefaultFileSystem();
        std::string text;
        const bool there = ReadTestFile(r / L"f.txt", text);
        EXPECT_EQ(there && text == "the old text", safe);
        EXPECT_NE(text, "the new text, longer than the old one");
        // Nothing half written is left under any name.
        EXPECT_EQ(FilesNamed(r.Path(), L"").size(), safe ? 1u : 0u);
        EXPECT_FALSE(DoRun->IsBusy());
    }
}

class MainRunRules : public MainRunOptions {
protected:
    // The two folders chosen in the trees and compared, as the person does.
    void CompareInWindow(const TTempDir& l, const TTempDir& r, bool subfolders = false) {
        ConfirmationsContainer |= 0x80;  // no pattern hint
        Form->TreeViewL->SelectPath(l.Path(), nullptr);
        Form->TreeViewR->SelectPath(r.Path(), nullptr);
        Form->UpdateActions();
        ASSERT_TRUE((subfolders ? Form->actSubDirs : Form->actCompare)->Execute());
        ASSERT_TRUE(PumpUntil([] { return !DoRun->IsBusy(); }));
    }
    // A file only on the left, which every mirror copies: the run happens whatever the pair does.
    static void AddCompanion(const TTempDir& l) { ASSERT_TRUE(WriteTestFile(l / L"always.txt", "always")); }
    // Two folders for each case, all made before a tree reads their parent, which it reads once.
    static std::vector<std::unique_ptr<TTempDir>> FoldersForCases(size_t cases, const wchar_t* prefix) {
        std::vector<std::unique_ptr<TTempDir>> folders;
        for (size_t i = 0; i < cases * 2; ++i) folders.push_back(std::make_unique<TTempDir>(prefix));
        return folders;
    }
    // The pair f.txt: "left" on the left, written leftNewer ticks after the right one.
    static void WritePair(const TTempDir& l, const TTempDir& r, const char* right, int64_t leftNewer) {
        ASSERT_TRUE(WriteTestFile(l / L"f.txt", "left"));
        ASSERT_TRUE(WriteTestFile(r / L"f.txt", right));
        SetWriteTicks(l / L"f.txt", leftNewer);
        SetWriteTicks(r / L"f.txt", 0);
    }
    // After the mirror: whether the pair's right file became the left one.
    static bool PairCopied(const TTempDir& r) {
        EXPECT_TRUE(GetFileAttributesW((r / L"always.txt").c_str()) != INVALID_FILE_ATTRIBUTES) << "the run happened";
        std::string text;
        EXPECT_TRUE(ReadTestFile(r / L"f.txt", text));
        return text == "left";
    }
};

// The time shift of the rules sheet: files exactly that many hours apart count as equal, so a
// mirror leaves them; other differences are still copied.
TEST_F(MainRunRules, TheTimeShiftMakesFilesThatManyHoursApartEqual) {
    struct TCase {
        const char* Name;
        bool Shift;
        const wchar_t* Hours;  // as typed into the hours box
        bool Daylight;         // the daylight hour counts as equal
        int64_t Apart;         // seconds between the left and the right file
        bool Copied;
    };
    const bool daylightHour = Tform_Main::GetDaylightBias() == 3600 * kSecond;
    std::vector<TCase> cases = {
        {"one hour, shift of one", true, L"1", false, 3600, false},
        {"one hour and a second, shift of one", true, L"1", false, 3601, false},
        {"two hours, shift of two", true, L"2", false, 7200, false},
        {"one hour, shift of two", true, L"2", false, 3600, true},
        {"two hours, shift of one", true, L"1", false, 7200, true},
        {"one hour, no shift", false, L"1", false, 3600, true},
    };
    // The time zone's daylight hour, when it has one.
    if (daylightHour) cases.push_back({"one hour, the daylight hour", false, L"1", true, 3600, false});
    const auto folders = FoldersForCases(cases.size(), L"tsh");
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        SetOptions({{&Tform_Options::chkTimezone, c.Shift}, {&Tform_Options::chkDaylightDifference, c.Daylight}},
                   c.Shift ? c.Hours : nullptr);
        ASSERT_EQ((ComparisonRules & 0x80) != 0, c.Shift);
        ASSERT_EQ((ComparisonRules & 0x40) != 0, c.Daylight);
        const TTempDir &l = *folders[2 * i], &r = *folders[2 * i + 1];
        WritePair(l, r, "rite", c.Apart * kSecond);
        AddCompanion(l);
        CompareInWindow(l, r);
        Mirror();
        EXPECT_EQ(PairCopied(r), c.Copied);
    }
}

// An hour count read from the settings file stays within what the hours box offers.
TEST_F(MainRunRules, AStoredHourCountOutsideItsRangeIsTheNearestEnd) {
    struct TCase {
        const char* Stored;
        int64_t Apart;  // hours between the left and the right file
    };
    const TCase cases[] = {{"0", 1}, {"-3", 1}, {"40", 12}};
    const auto folders = FoldersForCases(std::size(cases), L"tsi");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Stored);
        TTempDir data(L"tsdata");
        LocalAppDataFolder = data.Path();
        // Sizes, times and the hour shift compared; hidden files shown.
        ASSERT_TRUE(WriteTestFile(SettingsDataFolder(Form->ProgramPath) + L"zant.ini",
                                  std::string("[Compare]\r\nComparisonRules=147\r\nTimezoneContainer=") + c.Stored +
                                      "\r\n[Confirmations]\r\nConfirmationsContainer=128\r\n"));
        LoadSettings(Form->ProgramPath);
        ViewState = vsTreesTable;
        GeneralCheckContainer &= ~(0x01 | 0x04);
        RecompareCheckContainer = 0;
        const TTempDir &l = *folders[2 * i], &r = *folders[2 * i + 1];
        WritePair(l, r, "rite", c.Apart * 3600 * kSecond);
        AddCompanion(l);
        CompareInWindow(l, r);
        Mirror();
        EXPECT_FALSE(PairCopied(r)) << "files the nearest hour count apart are equal";
    }
}

// Each rule of equality on the rules sheet, changed after the comparison, decides which pairs a
// mirror copies: a pair that differs only in what no rule compares is left alone.
TEST_F(MainRunRules, TheRulesOfEqualityDecideWhatAMirrorCopies) {
    using TRuleBox = TCheckBox Tform_Options::*;
    struct TCase {
        const char* Name;
        TRuleBox Box;
        bool On;
        const char* Right;  // the right file's text; the left one's is "left"
        int64_t Apart;      // seconds the left file is newer
        DWORD Attributes;   // of the left file
        bool Copied;
    };
    const TCase cases[] = {
        {"sizes compared", &Tform_Options::chkSize, true, "right", 0, 0, true},
        {"sizes not compared", &Tform_Options::chkSize, false, "right", 0, 0, false},
        {"times compared", &Tform_Options::chkTimestamps, true, "rite", 60, 0, true},
        {"times not compared", &Tform_Options::chkTimestamps, false, "rite", 60, 0, false},
        {"attributes compared", &Tform_Options::chkAttributes, true, "rite", 0, FILE_ATTRIBUTE_HIDDEN, true},
        {"attributes not compared", &Tform_Options::chkAttributes, false, "rite", 0, FILE_ATTRIBUTE_HIDDEN, false},
        {"a second apart, within 2 s", &Tform_Options::chkTimeDifference, true, "rite", 1, 0, false},
        {"a second apart, exact", &Tform_Options::chkTimeDifference, false, "rite", 1, 0, true},
    };
    const auto folders = FoldersForCases(std::size(cases), L"rul");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        // The other rules as they come: sizes and times compared, not attributes, exact times.
        SetOptions({{&Tform_Options::chkSize, true},
                    {&Tform_Options::chkTimestamps, true},
                    {&Tform_Options::chkAttributes, false},
                    {&Tform_Options::chkTimeDifference, false},
                    {&Tform_Options::chkTimezone, false},
                    {&Tform_Options::chkDaylightDifference, false}});
        const TTempDir &l = *folders[2 * i], &r = *folders[2 * i + 1];
        WritePair(l, r, c.Right, c.Apart * kSecond);
        if (c.Attributes) {
            ASSERT_TRUE(SetFileAttributesW((l / L"f.txt").c_str(), c.Attributes));
        }
        AddCompanion(l);
        CompareInWindow(l, r);
        SetOptions({{c.Box, c.On}});
        Mirror();
        EXPECT_EQ(PairCopied(r), c.Copied);
    }
}

// Different files whose times the rules count as equal (2 s on FAT, the daylight hour, the hour
// shift) show in the table as of the same time, and a synchronisation by custom rules takes the
// rule of that state for them, not the newer file's: here the same time copies from right to left,
// a newer file on either side from left to right.
TEST_F(MainRunRules, APairTheTableShowsAsOfTheSameTimeTakesTheSameTimeRule) {
    struct TCase {
        const char* Name;
        bool TwoSeconds, Daylight, Shift;
        int64_t Apart;  // seconds the left file is newer
        bool SameTime;
    };
    std::vector<TCase> cases = {
        {"2 s apart, within 2 s", true, false, false, 2, true},
        {"2 s apart, exact times", false, false, false, 2, false},
        {"3 s apart, within 2 s", true, false, false, 3, false},
        {"two hours, shift of two", false, false, true, 7200, true},
        {"two hours and 3 s, shift of two", true, false, true, 7203, false},
    };
    if (Tform_Main::GetDaylightBias() == 3600 * kSecond) {
        cases.push_back({"one hour, the daylight hour", false, true, false, 3600, true});
        cases.push_back({"one hour and 3 s, the daylight hour", true, true, false, 3603, false});
    }
    const auto folders = FoldersForCases(cases.size(), L"stm");
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        SetOptions({{&Tform_Options::chkTimeDifference, c.TwoSeconds},
                    {&Tform_Options::chkDaylightDifference, c.Daylight},
                    {&Tform_Options::chkTimezone, c.Shift}},
                   c.Shift ? L"2" : nullptr);
        const TTempDir &l = *folders[2 * i], &r = *folders[2 * i + 1];
        WritePair(l, r, "right, longer", c.Apart * kSecond);
        CompareInWindow(l, r);
        ASSERT_EQ(Store().RowCount(), 1);
        ASSERT_EQ(Store().GetRowMark(1), c.SameTime ? mkNone : mkLeftToRight) << "what the table shows";

        SyncFormContainer = 0x20 | 0x40;  // custom rules, no preview, no questions
        CustomSyncContainer = static_cast<int32_t>(WithSyncCodes(0, {1, 1, 2, 0, 0, 0, 0}));
        WhenShown(*form_Sync, [&] { Press(*form_Sync, form_Sync->btnOk); });
        Form->UpdateActions();
        ASSERT_TRUE(Form->actSynchronize->Enabled());
        Form->actSynchronize->Execute();
        const std::string both = c.SameTime ? "right, longer" : "left";
        std::string text;
        EXPECT_TRUE(ReadTestFile(l / L"f.txt", text));
        EXPECT_EQ(text, both);
        EXPECT_TRUE(ReadTestFile(r / L"f.txt", text));
        EXPECT_EQ(text, both);
    }
}

// Files a mirror leaves alone because a folder of theirs could not be read are no success: the
// summary and the log say how many, and say nothing when the plan left nothing out.
TEST_F(MainRunOptions, TheSummaryAndTheLogTellOfTheFilesThePlanLeftOut) {
    SetOptions({{&Tform_Options::chkOperationInfo, true}});
    for (const bool unreadable : {true, false}) {
        SCOPED_TRACE(unreadable ? "a folder could not be read" : "every folder read");
        TTempDir l(L"hbl"), r(L"hbr");
        ASSERT_TRUE(WriteTestFile(l / L"new.txt", "left new"));
        ASSERT_TRUE(WriteTestFile(r / L"Locked\\a.txt", "right a"));
        ASSERT_TRUE(WriteTestFile(r / L"Locked\\only right.txt", "right only"));
        ASSERT_TRUE(WriteTestFile(r / L"Locked\\Deep\\d.txt", "right deep"));
        ASSERT_TRUE(CreateDirectoryW((l / L"Locked").c_str(), nullptr));
        TFaultyFileSystem faulty;
        if (unreadable) faulty.Fail(TFsCall::FindFirst, l / L"Locked\\", ERROR_ACCESS_DENIED);
        DoRun->FileSystem = &faulty;
        Compare(l.Path(), r.Path());
        DoRun->FileSystem = &DefaultFileSystem();
        DeleteFileW((AppendPathDelim(LogFolderInUse) + L"ZANT_full.log").c_str());
        DeleteFileW((AppendPathDelim(LogFolderInUse) + L"ZANT_error.log").c_str());
        bool shown = false, told = false, errorLogShown = false;
        std::wstring text;
        WhenShown(*form_OperationInfo, [&] {
            shown = true;
            told = form_OperationInfo->pnlHeldBack.Visible();
            text = form_OperationInfo->lbl_HeldBack.Caption();
            errorLogShown = form_OperationInfo->pnlErrLog.Visible();
            Press(*form_OperationInfo, form_OperationInfo->btnClose);
        });
        Mirror();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(Exists(r / L"new.txt"));
        EXPECT_EQ(Exists(r / L"Locked\\only right.txt"), unreadable);
        const std::wstring line = FormatLang(Lang(TLang::s_HeldBackFiles), {L"3"});
        EXPECT_EQ(told, unreadable);
        if (unreadable) {
            EXPECT_EQ(text, line);
        }
        std::string log;
        ASSERT_TRUE(ReadTestFile(AppendPathDelim(LogFolderInUse) + L"ZANT_full.log", log));
        EXPECT_EQ(log.find(WideToUtf8(line)) != std::string::npos, unreadable);
        EXPECT_EQ(log.find(WideToUtf8(FormatLang(Lang(TLang::s_HeldBackFiles), {L""}))) != std::string::npos,
                  unreadable);
        // The run had no error, but the files left out keep the error log and their line in it.
        std::string errors;
        EXPECT_EQ(ReadTestFile(AppendPathDelim(LogFolderInUse) + L"ZANT_error.log", errors), unreadable);
        EXPECT_EQ(errors.find(WideToUtf8(line)) != std::string::npos, unreadable);
        EXPECT_EQ(errorLogShown, unreadable);
    }
}

// The write time of a folder, in 100 ns after the moment SetWriteTicks counts from.
int64_t FolderWriteTicks(const std::wstring& folder) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &data);
    ULARGE_INTEGER t;
    t.LowPart = data.ftLastWriteTime.dwLowDateTime;
    t.HighPart = data.ftLastWriteTime.dwHighDateTime;
    return static_cast<int64_t>(t.QuadPart - 0x01D5000000000000ull);
}
void SetFolderWriteTicks(const std::wstring& folder, int64_t ticks) {
    ULARGE_INTEGER t;
    t.QuadPart = 0x01D5000000000000ull + static_cast<uint64_t>(ticks);
    FILETIME ft{t.LowPart, t.HighPart};
    HANDLE h = CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

// The method and direction chosen in the Synchronize dialog decide the folder times: a mirror or
// backup copy gives the folders of both sides the times of the source side, custom rules leave them.
TEST_F(MainRunRules, TheSynchronizeMethodDecidesWhetherFoldersTakeTheSourcesTimes) {
    enum TMethod { mMirror, mBackup, mCustom };
    struct TCase {
        const char* Name;
        TMethod Method;
        bool LeftToRight;
        bool TimesTaken;
    };
    const TCase cases[] = {{"mirror, left to right", mMirror, true, true},
                           {"backup, left to right", mBackup, true, true},
                           {"mirror, right to left", mMirror, false, true},
                           {"custom rules", mCustom, true, false}};
    std::vector<std::unique_ptr<TTempDir>> folders;
    for (size_t i = 0; i < std::size(cases) * 2; ++i) folders.push_back(std::make_unique<TTempDir>(L"fti"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        const TTempDir &l = *folders[2 * i], &r = *folders[2 * i + 1];
        const TTempDir& source = c.LeftToRight ? l : r;
        const TTempDir& target = c.LeftToRight ? r : l;
        for (const TTempDir* side : {&l, &r}) {
            ASSERT_TRUE(WriteTestFile(*side / L"sub\\same.txt", "same"));
            SetWriteTicks(*side / L"sub\\same.txt", 0);
        }
        ASSERT_TRUE(WriteTestFile(source / L"single.txt", "single"));
        SetFolderWriteTicks(source / L"sub", 7200 * kSecond);
        SetFolderWriteTicks(target / L"sub", 3600 * kSecond);
        CompareInWindow(l, r, true);
        WhenShown(*form_Sync, [&] {
            Tform_Sync& f = *form_Sync;
            auto click = [](TControl& b) { SendMessageW(b.Handle(), BM_CLICK, 0, 0); };
            click(f.rbtMirrorCopyBackup);
            // The direction first: the custom choice keeps the drop-downs as they are (here the
            // mirror's, which copy the single file).
            click(f.rbtMirrorCopy);
            click(c.LeftToRight ? f.rbtCopyLtoR : f.rbtCopyRtoL);
            if (c.Method != mMirror) click(c.Method == mBackup ? f.rbtBackupCopy : f.rbtCustom);
            for (TCheckBox* b : {&f.chkConfirmOverwrites, &f.chkShowSyncPreview})
                if (b->Checked()) click(*b);
            Press(f, f.btnOk);
        });
        Form->UpdateActions();
        ASSERT_TRUE(Form->actSynchronize->Enabled());
        Form->actSynchronize->Execute();
        EXPECT_TRUE(GetFileAttributesW((target / L"single.txt").c_str()) != INVALID_FILE_ATTRIBUTES) << "the run happened";
        EXPECT_EQ(FolderWriteTicks(target / L"sub") == 7200 * kSecond, c.TimesTaken);
        EXPECT_EQ(FolderWriteTicks(source / L"sub"), 7200 * kSecond);
    }
}

// ---------------------------------------------------------------- the logs the runs write

// How one log is set on the log files sheet.
enum TLogMode { lmCreateNew, lmAppend, lmOverwrite };
struct TLogChoice {
    bool Use;
    TLogMode Mode;
    const wchar_t* SizeKB;  // as typed into the size box
};

// A log of older runs: the line repeated to at least kb kilobytes.
std::string OldLog(int kb) {
    std::string text;
    while (text.size() < static_cast<size_t>(kb) * 1024) text += "OLD RUN LINE\r\n";
    return text;
}

// Types a text as the person does: the box's text changes and it tells its parent.
void TypeInto(TComboBox& combo, const std::wstring& text) {
    combo.SetText(text);
    SendMessageW(GetParent(combo.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo.Handle()), CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(combo.Handle()));
}

class MainRunLogs : public MainRunOptions {
protected:
    // The log files sheet as the person fills it in, with delete errors skipped without a question.
    void SetLogOptions(const std::wstring& folder, const TLogChoice& full, const TLogChoice& error) {
        WhenShown(*form_Options, [&] {
            Tform_Options& f = *form_Options;
            f.ShowSheet(osLogSettings);
            TypeInto(f.cmbLogFolder, folder);
            struct TLog {
                TCheckBox& Use;
                TRadioButton &New, &Single, &Overwrite, &Append;
                TSpinEdit& Size;
                const TLogChoice& Choice;
            };
            for (const TLog& l : {TLog{f.chkLogFull, f.rbtLogFull_new, f.rbtLogFull_single, f.rbtLogFull_Overwrite,
                                       f.rbtLogFull_Append, f.spnLogFull_Size, full},
                                  TLog{f.chkLogError, f.rbtLogError_new, f.rbtLogError_single, f.rbtLogError_Overwrite,
                                       f.rbtLogError_Append, f.spnLogError_Size, error}}) {
                if (!l.Use.Checked()) SendMessageW(l.Use.Handle(), BM_CLICK, 0, 0);
                SendMessageW((l.Choice.Mode == lmCreateNew ? l.New : l.Single).Handle(), BM_CLICK, 0, 0);
                if (l.Choice.Mode != lmCreateNew)
                    SendMessageW((l.Choice.Mode == lmOverwrite ? l.Overwrite : l.Append).Handle(), BM_CLICK, 0, 0);
                if (l.Choice.Mode == lmAppend) l.Size.SetText(l.Choice.SizeKB);
                if (l.Use.Checked() != l.Choice.Use) SendMessageW(l.Use.Handle(), BM_CLICK, 0, 0);
            }
            if (f.chkDel_Err.Checked()) SendMessageW(f.chkDel_Err.Handle(), BM_CLICK, 0, 0);
            Press(f, f.btnOk);
        });
        Form->actOptions->Execute();
        ASSERT_FALSE(form_Options->chkDel_Err.Checked());
    }
    // A delete from the table of one file that goes and one that is held open and stays: the
    // full log tells of both, the error log of the one that stayed.
    void DeleteOneGoneOneHeld() {
        TTempDir l(L"lgl"), r(L"lgr");
        ASSERT_TRUE(WriteTestFile(l / L"gone.txt", "g"));
        ASSERT_TRUE(WriteTestFile(l / L"held.txt", "h"));
        Compare(l.Path(), r.Path());
        Select({L"gone.txt", L"held.txt"});
        HANDLE held = CreateFileW((l / L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        DeleteSelected();
        CloseHandle(held);
        EXPECT_FALSE(Exists(l / L"gone.txt"));
        EXPECT_TRUE(Exists(l / L"held.txt"));
    }
};

// The log files sheet decides what a run leaves in the log folder: a full log kept or not, one
// file per run or one file with the newest run first, cut when it outgrew its size, or replaced;
// the error log only tells of the failures.
TEST_F(MainRunLogs, TheLogSheetDecidesWhatTheRunsLogsHold) {
    enum TFull { fNone, fNewFile, fNewFirst, fOnlyThisRun };
    struct TCase {
        const char* Name;
        TLogChoice Full, Error;
        int OldKB;  // of the full log and the error log before the run
        TFull FullResult;
        bool ErrorWritten;
    };
    const TCase cases[] = {
        {"no full log", {false, lmAppend, L"100"}, {true, lmAppend, L"100"}, 1, fNone, true},
        {"no error log", {true, lmAppend, L"100"}, {false, lmAppend, L"100"}, 1, fNewFirst, false},
        {"a new file each run", {true, lmCreateNew, L"100"}, {true, lmCreateNew, L"100"}, 1, fNewFile, true},
        {"appended within its size", {true, lmAppend, L"100"}, {true, lmAppend, L"100"}, 50, fNewFirst, true},
        {"appended beyond its size", {true, lmAppend, L"100"}, {true, lmAppend, L"100"}, 150, fOnlyThisRun, true},
        {"a larger size keeps it", {true, lmAppend, L"200"}, {true, lmAppend, L"200"}, 150, fNewFirst, true},
        {"overwritten", {true, lmOverwrite, L"100"}, {true, lmOverwrite, L"100"}, 1, fOnlyThisRun, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir logs(L"lgs");
        const std::string old = OldLog(c.OldKB);
        ASSERT_TRUE(WriteTestFile(logs / L"ZANT_full.log", old));
        ASSERT_TRUE(WriteTestFile(logs / L"ZANT_error.log", old));
        SetLogOptions(logs.Path(), c.Full, c.Error);
        DeleteOneGoneOneHeld();

        const auto full = FilesNamed(logs.Path(), L"ZANT_full");
        std::string single;
        ReadTestFile(logs / L"ZANT_full.log", single);
        const size_t run = single.find("gone.txt"), older = single.find("OLD RUN");
        switch (c.FullResult) {
            case fNone:
                EXPECT_EQ(full.size(), 1u);
                EXPECT_EQ(single, old);
                break;
            case fNewFile:
                ASSERT_EQ(full.size(), 2u);
                EXPECT_EQ(single, old);
                EXPECT_EQ(full[0].first.rfind(L"ZANT_full (", 0), 0u);
                EXPECT_NE(full[0].second.find("gone.txt"), std::string::npos);
                EXPECT_EQ(full[0].second.find("OLD RUN"), std::string::npos);
                break;
            case fNewFirst:
                EXPECT_EQ(full.size(), 1u);
                ASSERT_NE(run, std::string::npos);
                EXPECT_LT(run, older);
                EXPECT_EQ(single.substr(single.size() - old.size()), old);
                break;
            case fOnlyThisRun:
                EXPECT_EQ(full.size(), 1u);
                EXPECT_NE(run, std::string::npos);
                EXPECT_EQ(older, std::string::npos);
                break;
        }
        // The error log: the failure only, in its own file by the same rules.
        std::string errors;
        for (const auto& [name, text] : FilesNamed(logs.Path(), L"ZANT_error"))
            if (text != old) errors += text;
        EXPECT_EQ(errors.find("held.txt") != std::string::npos, c.ErrorWritten);
        EXPECT_EQ(errors.find("gone.txt"), std::string::npos);
        EXPECT_EQ(FilesNamed(logs.Path(), L"~$file_").size(), 0u) << "no temporary file is left";
    }
}

// The log folder chosen on the sheet takes the logs of the runs that start after OK or Apply (also
// when the window is then cancelled): the operation logs and the removal's log of empty folders.
TEST_F(MainRunLogs, TheLogFolderChosenOnTheSheetTakesTheNextRunsLogs) {
    CreateProgramWindowsNamed({L"form_RemoveEmpty"});
    ASSERT_TRUE(form_RemoveEmpty);
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "Apply, then Cancel" : "OK");
        TTempDir logs(L"lfs"), removal(L"lfrm");
        WhenShown(*form_Options, [&] {
            form_Options->ShowSheet(osLogSettings);
            TypeInto(form_Options->cmbLogFolder, logs.Path());
            if (form_Options->chkDel_Err.Checked()) SendMessageW(form_Options->chkDel_Err.Handle(), BM_CLICK, 0, 0);
            if (apply) {
                Press(*form_Options, form_Options->btnApply);
                Press(*form_Options, form_Options->btnCancel);
            } else {
                Press(*form_Options, form_Options->btnOk);
            }
        });
        Form->actOptions->Execute();
        DeleteOneGoneOneHeld();
        std::string text;
        ASSERT_TRUE(ReadTestFile(logs / L"ZANT_full.log", text));
        EXPECT_NE(text.find("gone.txt"), std::string::npos);
        ASSERT_TRUE(ReadTestFile(logs / L"ZANT_error.log", text));
        EXPECT_NE(text.find("held.txt"), std::string::npos);

        DWORD code = 0;
        ASSERT_TRUE(ForceFolders(removal / L"Empty", code));
        WhenShown(*form_RemoveEmpty, [&] {
            form_RemoveEmpty->cmbMainFolder.SetText(removal.Path());
            if (!form_RemoveEmpty->chkRemoveLog.Checked()) form_RemoveEmpty->chkRemoveLog.SetChecked(true);
            Press(*form_RemoveEmpty, form_RemoveEmpty->btnStart);
        });
        WhenShown(*form_RemoveEmpty_Progress, [&] {
            EXPECT_TRUE(PumpUntil([] { return form_RemoveEmpty_Progress->btnCancel.Caption() == L"Close"; }));
            Press(*form_RemoveEmpty_Progress, form_RemoveEmpty_Progress->btnCancel);
        });
        Form->actRemoveEmptyExecute();
        EXPECT_FALSE(FolderExists(removal / L"Empty"));
        ASSERT_TRUE(ReadTestFile(logs / L"zantRemovedFolders.txt", text));
        EXPECT_NE(text.find("Empty"), std::string::npos);
    }
}

// The sizes read from the settings file stay within what the size box offers: a stored 0 or -1
// is the least size (a small log is still appended to, not replaced at every run, and a large one
// does not grow without end), a huge one the largest.
TEST_F(MainRunLogs, StoredLogSizesOutsideTheirRangeAreTakenAsTheNearestEnd) {
    struct TCase {
        const char* Stored;
        int OldKB;
        bool OldKept;
        int Shown;  // in the size boxes
    };
    const TCase cases[] = {
        {"0", 50, true, 100}, {"0", 150, false, 100}, {"-1", 150, false, 100}, {"99999999", 150, true, 100000}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored + std::string(" KB, old log of ") + std::to_string(c.OldKB) + " KB");
        TTempDir data(L"lsdata"), logs(L"lslogs");
        LocalAppDataFolder = data.Path();
        const std::string size = c.Stored;
        ASSERT_TRUE(WriteTestFile(SettingsDataFolder(Form->ProgramPath) + L"zant.ini",
                                  "[LogSettingsSection]\r\nLogFull_bUse=1\r\nLogFull_bCreateNew=0\r\n"
                                  "LogFull_bOverwrite=0\r\nLogFull_MaxSize=" + size + "\r\nLogError_MaxSize=" + size +
                                  "\r\nLogFolder=" + std::string(logs.Path().begin(), logs.Path().end()) +
                                  "\r\n[Confirmations]\r\nConfirmationsContainer=0\r\n"));
        LoadSettings(Form->ProgramPath);
        // What the fixture chose, which the file's defaults replaced.
        ViewState = vsTreesTable;
        GeneralCheckContainer &= ~(0x01 | 0x04);
        RecompareCheckContainer = 0;
        const std::string old = OldLog(c.OldKB);
        ASSERT_TRUE(WriteTestFile(logs / L"ZANT_full.log", old));
        DeleteOneGoneOneHeld();
        std::string log;
        ASSERT_TRUE(ReadTestFile(logs / L"ZANT_full.log", log));
        EXPECT_NE(log.find("gone.txt"), std::string::npos);
        EXPECT_EQ(log.find("OLD RUN") != std::string::npos, c.OldKept);
        // The options window shows what the runs obey.
        WhenShown(*form_Options, [&] {
            EXPECT_EQ(form_Options->spnLogFull_Size.Value(), c.Shown);
            EXPECT_EQ(form_Options->spnLogError_Size.Value(), c.Shown);
            Press(*form_Options, form_Options->btnCancel);
        });
        Form->actOptions->Execute();
    }
}

}  // namespace

namespace {

TEST(MainOperationRules, CopyToAndDeleteNeedTheTableRowsAndNoJob) {
    struct TCase {
        int32_t View;
        bool Busy;
        int32_t Rows, Selected;
        bool CopyTo, Delete;
    };
    const TCase cases[] = {
        {vsTreesTable, false, 5, 2, true, true},  {vsTable, false, 5, 1, true, true},
        {vsTrees, false, 5, 2, false, false},     {vsDiskPie, false, 5, 2, false, false},
        {vsTreesTable, true, 5, 2, false, false}, {vsTreesTable, false, 0, 0, false, false},
        {vsTreesTable, false, 5, 0, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.View << " busy " << c.Busy << " rows " << c.Rows << " sel " << c.Selected);
        TMainActionState s;
        s.ViewState = c.View;
        s.StoreBusy = c.Busy;
        s.ViewRows = c.Rows;
        s.SelectedFiles = c.Selected;
        EXPECT_EQ(RuleCopyTo(s), c.CopyTo);
        EXPECT_EQ(RuleDelete(s), c.Delete);
    }
}

}  // namespace
