// The main window's synchronisation plan: what the Synchronize dialog stores in the program's
// settings words is what the window plans by, on the store of the run controller.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_unit_Functions.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_form_SyncPreview.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SyncStoreFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// This runs during static initialisation, before a test starts, so the choice is made by the time
// SetUp creates the first window. The constant exists to trigger the call; nothing reads it.
const bool KUnmanaged = UseUnmanagedTestWindows();

// Gives the main window a synchronise dialog and a preview owned by the test, so a test can press
// their buttons and then look at the same store the window plans on.
class SyncList : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        Sync = std::make_unique<Tform_Sync>();
        Preview = std::make_unique<Tform_SyncPreview>();
        Form->BindSyncDialog(*Sync);
        Form->BindSyncPreview(*Preview);
        // A plain pointer: the fixture keeps ownership of the preview, so the preview has to
        // outlive Sync.
        Sync->Preview = Preview.get();
        Sync->LogsInUse = [] { return true; };
    }
    void TearDown() override {
        // Sync goes first because it holds the raw pointer to Preview.
        Sync.reset();
        Preview.reset();
        SetMainForm(nullptr);
        TMainFormTest::TearDown();
    }
    std::unique_ptr<Tform_Sync> Sync;
    std::unique_ptr<Tform_SyncPreview> Preview;
};

}  // namespace

TEST_F(SyncList, TheDialogsChoiceIsWhatTheWindowPlansBy) {
    struct TCase {
        const char* Name;
        bool Marks, Backup, LeftToRight;
        // The expected totals, in the order CountsOf returns them.
        TCounts Plan;
    } cases[] = {
        {"marks, left only", true, false, true, {1, 0, 0, 0, 0, 0}},
        {"mirror right to left", false, false, false, {0, 4, 2, 0, 3, 0}},
        {"backup left to right", false, true, true, {5, 0, 0, 0, 0, 3}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new store for each case keeps marks and totals from carrying over. With all marks
        // cleared and e.txt alone marked left to right, the marks case must plan exactly one
        // action, while the two rule cases give other totals on the same files.
        TSyncStore fixture;
        fixture.Unmark();
        fixture.Mark({L"e.txt"}, mkLeftToRight);
        // Ownership passes to the run controller here, so the marks are set before this line and
        // the store is reached through DoRun after it.
        DoRun->ScanData = std::move(fixture.Own);
        TScanData& store = *DoRun->ScanData;
        // Both words are set again for each case because the dialog writes its choice into them;
        // otherwise a case would start from the settings of the one before.
        SyncFormContainer = 79 & ~sfShowPreview;
        CustomSyncContainer = 0;
        Sync->Setup(1, 1, L"C:\\L\\", L"C:\\R\\", store.LeftStats, store.RightStats);
        const int result = ShowModalAnd(*Sync, [&] {
            (c.Marks ? Sync->rbtMarksDependent : Sync->rbtMirrorCopyBackup).SetChecked(true);
            // Copy kind and direction belong to the rule modes. In marks mode each mark carries
            // its own direction, so the case's other flags are not applied.
            if (!c.Marks) {
                (c.Backup ? Sync->rbtBackupCopy : Sync->rbtMirrorCopy).SetChecked(true);
                (c.LeftToRight ? Sync->rbtCopyLtoR : Sync->rbtCopyRtoL).SetChecked(true);
            }
            ClickButton(Sync->btnOk);
        });
        ASSERT_EQ(result, mrOk);
        EXPECT_EQ(CountsOf(store.PlanTotals), c.Plan);
        // Planned again from the words alone, the window gets the same plan.
        store.ClearPlanTotals();
        // The totals were just cleared, so the comparison below cannot pass on what the dialog
        // left behind. A result of 0 is required before they are read.
        ASSERT_EQ(Form->PrepareSyncList(), 0u);
        EXPECT_EQ(CountsOf(store.PlanTotals), c.Plan);
    }
}

// Two pairs are needed here: with one, queuing just the current pair would pass too. The two
// removal flags differ, so folders taken from the wrong side would show up as well.
TEST_F(SyncList, TheRunsRemovalIsQueuedForEveryComparedPair) {
    ScanSet->Pairs.AddPair(L"C:\\L\\", L"C:\\R\\", 0);
    ScanSet->Pairs.AddPair(L"C:\\L2\\", L"C:\\R2\\", 0);
    DirPatternList = {L"*\\Cache"};
    TSyncStore fixture;
    DoRun->ScanData = std::move(fixture.Own);
    TScanData& store = *DoRun->ScanData;
    SyncFormContainer = sfMirror | sfLeftToRight;
    RemoveEmpty->ExtRemoveLeft = 0;
    RemoveEmpty->ExtRemoveRight = 1;
    Sync->Setup(1, 2, L"C:\\L\\", L"C:\\R\\", store.LeftStats, store.RightStats);
    // No control except OK is touched, so the mode is the left-to-right mirror set in the word
    // above.
    ASSERT_EQ(ShowModalAnd(*Sync, [&] { ClickButton(Sync->btnOk); }), mrOk);
    EXPECT_TRUE(RemoveEmpty->HasQueued);
    std::vector<std::wstring> rights;
    for (int32_t i = 0; i < ScanSet->PairCount(); ++i) rights.push_back(ScanSet->GetPair(i)->RightFull);
    // Compares order as well as content: the right folders must be queued in pair order.
    EXPECT_EQ(RemoveEmpty->QueuedFolders, rights);
    EXPECT_EQ(RemoveEmpty->QueuedFolders2, DirPatternList);
}

TEST(SynchronizeRule, MarksRunsNeedMarksAndRuleRunsOnlyAComparison) {
    struct TCase {
        const char* Name;
        int32_t View;
        bool Busy, ByMarks, Compared;
        int32_t Marked;
        bool Enabled;
    } cases[] = {
        {"rules on a fresh comparison", vsTable, false, false, true, 0, true},
        {"rules, nothing compared", vsTable, false, false, false, 0, false},
        {"marks without marks", vsTable, false, true, true, 0, false},
        {"marks with marks", vsTreesTable, false, true, true, 3, true},
        {"a job runs", vsTable, true, false, true, 3, false},
        {"trees only", vsTrees, false, false, true, 3, false},
        {"disk usage", vsDiskPie, false, true, true, 3, false},
    };
    for (const TCase& c : cases) {
        TMainActionState s;
        s.ViewState = c.View;
        s.StoreBusy = c.Busy;
        s.SyncByMarks = c.ByMarks;
        s.SyncCompared = c.Compared;
        s.SyncMarkedFiles = c.Marked;
        EXPECT_EQ(SynchronizeRule(s), c.Enabled) << c.Name;
    }
}

TEST_F(SyncList, TheSnapshotSeesTheModeTheMarksAndTheComparison) {
    TSyncStore fixture;
    fixture.Unmark();
    DoRun->ScanData = std::move(fixture.Own);
    SyncFormContainer = sfMarksMode;
    TMainActionState s = Form->ActionState();
    EXPECT_TRUE(s.SyncCompared);
    EXPECT_EQ(s.SyncMarkedFiles, 0);
    // Fatal on purpose: without a valid row the next call would mark something else or nothing.
    ASSERT_GT(RowOf(*DoRun->ScanData, L"a.txt"), 0);
    DoRun->ScanData->CycleRowMark(RowOf(*DoRun->ScanData, L"a.txt"));
    // ActionState returns a snapshot by value, so it has to be taken again after the mark is set;
    // the count goes from 0 to 1.
    s = Form->ActionState();
    EXPECT_EQ(s.SyncMarkedFiles, 1);
    SyncFormContainer = sfMirror;
    EXPECT_FALSE(Form->ActionState().SyncByMarks);
    // The replacement is an existing but empty store, so this covers "nothing compared" and not a
    // null pointer.
    DoRun->ScanData = std::make_unique<TScanData>();
    EXPECT_FALSE(Form->ActionState().SyncCompared);
}

TEST_F(SyncList, ThePreviewIsLaidOutAsTheTableWithItsDateCells) {
    TSyncStore fixture;
    // A file written at local midnight: the table shows its time too.
    SYSTEMTIME midnight{2026, 3, 0, 1, 0, 0, 0, 0}, utc{};
    FILETIME written{};
    // File times are in UTC, so midnight goes through the machine's own time zone first. That
    // keeps it local midnight wherever the test runs.
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &midnight, &utc) && SystemTimeToFileTime(&utc, &written));
    for (uint32_t i = 0; i < fixture.S.lstFile.Count(); ++i)
        if (fixture.S.GetFileName(i) == L"e.txt") fixture.S.lstFile[i].WriteTime = written;
    DoRun->ScanData = std::move(fixture.Own);
    TScanData& store = *DoRun->ScanData;
    CompareCheckContainer = 0x01 | 0x04 | 0x40;  // name, ext and date on the left, attributes on the right
    // Follows the change of the column word, so that ColumnCount and ColumnIndexes used below
    // match the chosen columns.
    Form->InitColumnKinds();
    // The dialog is bypassed here, so the plan is built and the store handed to the preview by
    // hand before Prepare lays out the rows.
    ASSERT_EQ(BuildSyncPlan(store, sfMirror | sfLeftToRight, WithSyncCodes(0, SyncPresetCodes(1, true))), 0u);
    Preview->Store = &store;
    ASSERT_EQ(Preview->Prepare(1, L"C:\\L\\", L"C:\\R\\"), 0u);
    ASSERT_EQ(Preview->SG_SyncPreview.ColCount(), Form->ColumnCount);
    for (int col = 0; col < Form->ColumnCount; ++col)
        EXPECT_EQ(Preview->GetCellText(col, 0), Form->GetCellText(col, 0)) << col;
    const int nameL = Form->ColumnIndexes[Tform_Main::colNameL], dateL = Form->ColumnIndexes[Tform_Main::colDateL];
    // Row 0 holds the captions, so the search starts at 1. The name cell reads "e" because the
    // extension has a column of its own. If no row matches, row ends one past ShownRows and the
    // assertion after the loop stops the test.
    int row = 1;
    while (row <= Preview->ShownRows() && Preview->GetCellText(nameL, row) != L"e") ++row;
    ASSERT_LE(row, Preview->ShownRows());
    EXPECT_EQ(Preview->GetCellText(dateL, row), FileTimeCellText(written));
    EXPECT_NE(Preview->GetCellText(dateL, row), FileTimeToText(written));  // the date alone
}
