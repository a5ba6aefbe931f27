// What the dialogs opened from the main window show of the program around them, with the windows
// made and bound as the program entry makes them: the list of compared pairs behind every "Pairs
// list" button, the panel of the attribute change's progress window, the preview's columns, and
// the report dialog's histories cut to the history length chosen in Options.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_form_Options.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_ChangeAttr.h"
#include "dialogs/ZANT_form_CopyTo.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_PairsList.h"
#include "dialogs/ZANT_form_Report.h"
#include "dialogs/ZANT_form_ReportProgress.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_form_SyncPreview.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/engine/JobTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// Presses Cancel of the Synchronize dialog once its preview has gone: from the dialog's own loop,
// after the preview's Cancel has taken the person back to it.
void CancelSyncAfterPreview() {
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (IsWindowVisible(form_SyncPreview->Handle())) return;
        KillTimer(nullptr, id);
        ClickButton(form_Sync->btnCancel);
    });
}

class MainDialogInputs : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        // The grid images are the main window's: this test's, not an earlier window's.
        DialogEnv.GridImages = nullptr;
        CreateProgramWindowsNamed({L"form_CopyTo", L"form_Report", L"form_ConfirmCopy", L"form_ConfirmSimple",
                                   L"form_Sync", L"form_SyncPreview", L"form_ComparedPairs", L"form_OperationProgress",
                                   L"form_ChangeAttr", L"form_FilterPreview", L"form_OperationInfo", L"form_Options",
                                   L"form_ReportProgress"});
        ASSERT_TRUE(form_CopyTo && form_ComparedPairs && form_ChangeAttr && form_OperationProgress && form_Sync &&
                    form_SyncPreview && form_Report && form_Options);
        QuietJobSettings(*Form, Logs.Path());
    }
    void TearDown() override {
        DoRun->StopAll();
        DoRun->FileSystem = &DefaultFileSystem();
        DoRun->ScanFinished();
        DialogEnv.GridImages = nullptr;
        TMainFormTest::TearDown();
    }
    TScanData& Store() { return *DoRun->ScanData; }
    // Compares the pairs to the end into the window's store, as the compare road leaves it.
    void ComparePairs(const std::vector<std::pair<std::wstring, int32_t>>& pairs) {
        ScanSet->Clear();
        for (const auto& [name, subfolders] : pairs)
            ASSERT_TRUE(ScanSet->Pairs.AddPair(Left / name, Right / name, subfolders));
        ASSERT_TRUE(CompareToEnd(*DoRun, *ScanSet, Recorder));
    }
    void SelectAll() {
        for (int32_t row = 1; row <= Store().RowCount(); ++row)
            if (Store().RowHasFile(row, true) || Store().RowHasFile(row, false)) Store().SetRowSelected(row, true);
        Form->UpdateActions();
    }
    // What the list of compared pairs shows when it opens: each row's two texts and the action
    // whose picture its middle cell shows; the list is closed again.
    struct TShownPairs {
        bool Shown = false;
        std::vector<std::wstring> Texts;
        std::vector<std::wstring> Pictures;
        // Pixels that differ between the middle cells of rows 2 and 3 (neither of them current):
        // the picture of a pair with subfolders and that of a pair without.
        int MiddleDifference = 0;
    };
    void WhenPairsListShown(TShownPairs& shown, const std::wstring& picture) {
        WhenShown(*form_ComparedPairs, [&shown, picture] {
            Tform_ComparedPairs& f = *form_ComparedPairs;
            shown.Shown = true;
            for (int row = 1; row < f.sgPairs.RowCount(); ++row) {
                shown.Texts.push_back(f.CellText(0, row) + L"|" + f.CellText(2, row));
                shown.Pictures.push_back(f.SubfolderAction(row));
            }
            if (f.sgPairs.RowCount() > 3) {
                TWindowPicture p(f.sgPairs.Handle());
                const RECT a = f.sgPairs.CellRect(1, 2), b = f.sgPairs.CellRect(1, 3);
                for (int y = 0; y < a.bottom - a.top; ++y)
                    for (int x = 0; x < a.right - a.left; ++x)
                        shown.MiddleDifference +=
                            p.ClientPixel(a.left + x, a.top + y) != p.ClientPixel(b.left + x, b.top + y);
            }
            CaptureDialog(f, picture);
            Press(f, f.btnOk);
        });
    }

    TMessageRecorder Recorder;
    TAnsweringDialogs Boxes;
    TTempDir Left{L"mdil"}, Right{L"mdir"}, Logs{L"mdilog"};
};

}  // namespace

// Each dialog's "Pairs list" button lists the compared pairs with their folders, as entered, and
// the subfolder image of the pairs compared with their subfolders.
TEST_F(MainDialogInputs, EveryPairsListButtonListsTheComparedPairs) {
    for (const wchar_t* name : {L"one\\", L"two\\", L"three\\"}) {
        ASSERT_TRUE(WriteTestFile(Left / name + L"a.txt", "left"));
        ASSERT_TRUE(WriteTestFile(Right / name + L"b.txt", "right"));
    }
    ComparePairs({{L"one\\", 1}, {L"two\\", 1}, {L"three\\", 0}});
    SelectAll();
    ASSERT_TRUE(Form->actCopyTo->Enabled());
    const std::vector<std::wstring> texts = {
        L" " + Left / L"one\\" + L"| " + Right / L"one\\", L" " + Left / L"two\\" + L"| " + Right / L"two\\",
        L" " + Left / L"three\\" + L"| " + Right / L"three\\"};
    const std::vector<std::wstring> pictures = {L"actSubDirs", L"actSubDirs", L"actShowTrees"};
    SyncFormContainer = sfMirror | sfLeftToRight | sfShowPreview;
    const struct {
        const char* Name;
        TForm* Dialog;
        std::function<TControl&()> Button, Cancel;
        std::function<void()> Open;
    } dialogs[] = {
        {"Copy To", form_CopyTo, []() -> TControl& { return form_CopyTo->Source.btnPairsList; },
         []() -> TControl& { return form_CopyTo->btnCancel; }, [this] { Form->actCopyTo->Execute(); }},
        {"Change attributes", form_ChangeAttr, []() -> TControl& { return form_ChangeAttr->Source.btnPairsList; },
         []() -> TControl& { return form_ChangeAttr->btnCancel; }, [this] { Form->actChangeAttributesExecute(); }},
        {"Synchronize", form_Sync, []() -> TControl& { return form_Sync->btnPairsList; },
         []() -> TControl& { return form_Sync->btnCancel; }, [this] { Form->actSynchronize->Execute(); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.Name);
        TShownPairs shown;
        bool buttonShown = false;
        WhenShown(*d.Dialog, [&] {
            buttonShown = d.Button().Visible() && IsWindowVisible(d.Button().Handle());
            WhenPairsListShown(shown, std::wstring(L"MainPairsList_") + Utf8ToWide(d.Name));
            ClickButton(d.Button());
            Press(*d.Dialog, d.Cancel());
        });
        d.Open();
        EXPECT_TRUE(buttonShown);
        ASSERT_TRUE(shown.Shown);
        EXPECT_EQ(shown.Texts, texts);
        EXPECT_EQ(shown.Pictures, pictures);
        EXPECT_GT(shown.MiddleDifference, 0) << "the two pictures look alike";
    }
    // The preview's button, over the Synchronize dialog.
    TShownPairs shown;
    WhenShown(*form_Sync, [&] { ClickButton(form_Sync->btnOk); });
    WhenShown(*form_SyncPreview, [&] {
        EXPECT_TRUE(form_SyncPreview->btnPairsList.Visible());
        WhenPairsListShown(shown, L"MainPairsList_Preview");
        ClickButton(form_SyncPreview->btnPairsList);
        ClickButton(form_SyncPreview->btnCancel);
        CancelSyncAfterPreview();
    });
    Form->actSynchronize->Execute();
    ASSERT_TRUE(shown.Shown);
    EXPECT_EQ(shown.Texts, texts);
    EXPECT_EQ(shown.Pictures, pictures);
}

// The attribute change's progress window shows its panel for the files to change, its bar as long
// as their number, while the change runs.
TEST_F(MainDialogInputs, TheAttributeProgressWindowShowsTheFilesToChange) {
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) ASSERT_TRUE(WriteTestFile(Left / name, "left"));
    ComparePairs({{L"", 1}});
    SelectAll();
    ASSERT_TRUE(Form->actChangeAttributes->Enabled());
    // The change waits at its first file while the window is looked at.
    TFaultyFileSystem fs;
    DoRun->FileSystem = &fs;
    fs.Hold(Left / L"a.txt");
    WhenShown(*form_ChangeAttr, [] {
        Tform_ChangeAttr& f = *form_ChangeAttr;
        SendMessageW(f.rbtAbsoluteTime.Handle(), BM_CLICK, 0, 0);
        SendMessageW(f.chkModified.Handle(), BM_CLICK, 0, 0);
        Press(f, f.btnOk);
    });
    bool shown = false;
    WhenShown(*form_OperationProgress, [&] {
        Tform_OperationProgress& p = *form_OperationProgress;
        shown = true;
        const bool held = PumpUntil([&] { return fs.HeldReached(); });
        EXPECT_TRUE(held);
        EXPECT_EQ(p.Caption(), L"Change attributes progress");
        EXPECT_TRUE(p.pnlDeleteControls.Visible() && IsWindowVisible(p.pnlDeleteControls.Handle()));
        EXPECT_FALSE(p.pnlCopyControls.Visible());
        EXPECT_EQ(p.lblInf_Delete.Caption(), L"  Changing attributes");
        EXPECT_EQ(p.lblInf_ToDelete.Caption(), L"Files to change:");
        EXPECT_GE(p.ClientHeight(), p.pnlButtons.Height() + p.pnlDeleteControls.Height());
        fs.Release();
        // The worker's counts reach the panel.
        EXPECT_TRUE(PumpUntil([&] { return p.lblDeleteProcessed.Caption() == L"3"; }));
        EXPECT_EQ(p.lblToDelete.Caption(), L"3");
        EXPECT_EQ(p.prgDelete.Max(), 3);
        EXPECT_EQ(p.lblDeleteProgress.Caption(), L"100 %");
        CaptureDialog(p, L"MainAttributeProgress");
    });
    Form->actChangeAttributesExecute();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Form->StoreBusy());
}

// The preview is laid out as the table is: its columns, their order and their headers.
TEST_F(MainDialogInputs, ThePreviewHasTheTablesColumns) {
    ASSERT_TRUE(WriteTestFile(Left / L"new.txt", "new"));
    ASSERT_TRUE(WriteTestFile(Right / L"old.txt", "old"));
    ComparePairs({{L"", 1}});
    const int32_t savedColumns = CompareCheckContainer;
    for (const int32_t columns : {0x00, 0x49, 0x0E}) {
        SCOPED_TRACE(columns);
        // As the options' column boxes set the table up.
        CompareCheckContainer = columns;
        Form->InitColumnKinds();
        Form->UpdateActions();
        ASSERT_TRUE(Form->actSynchronize->Enabled());
        std::vector<std::wstring> table, preview;
        for (int col = 0; col < Form->SG1->ColCount(); ++col) table.push_back(Form->GetCellText(col, 0));
        SyncFormContainer = sfMirror | sfLeftToRight | sfShowPreview;
        WhenShown(*form_Sync, [&] { ClickButton(form_Sync->btnOk); });
        WhenShown(*form_SyncPreview, [&] {
            Tform_SyncPreview& p = *form_SyncPreview;
            for (int col = 0; col < p.SG_SyncPreview.ColCount(); ++col) preview.push_back(p.GetCellText(col, 0));
            CaptureDialog(p, L"MainSyncPreview_" + std::to_wstring(columns));
            ClickButton(p.btnCancel);
            CancelSyncAfterPreview();
        });
        Form->actSynchronize->Execute();
        EXPECT_EQ(preview, table);
    }
    CompareCheckContainer = savedColumns;
}

// A history length changed in Options cuts the report's folder and name histories at the next
// report, without a restart.
TEST_F(MainDialogInputs, TheReportHistoriesFollowTheHistoryLengthOfOptions) {
    TTempDir out(L"mdio");
    ReportPathHistory = {out.Path(), L"C:\\r2\\", L"C:\\r3\\", L"C:\\r4\\"};
    ReportNameHistory = {L"n1.html", L"n2.html", L"n3.html", L"n4.html"};
    WhenShown(*form_Options, [] {
        form_Options->ShowSheet(osGeneral);
        form_Options->spnHistoryCount.SetText(L"2");
        Press(*form_Options, form_Options->btnOk);
    });
    Form->actOptions->Execute();
    ASSERT_EQ(HistoryCount, 2);
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    ComparePairs({{L"", 1}});
    CompareEndTime = NowDateTime();
    WhenShown(*form_Report, [&] {
        form_Report->cmbReportName.SetText(L"cut.html");
        Press(*form_Report, form_Report->btnOk);
    });
    WhenShown(*form_ReportProgress, [] {
        EXPECT_TRUE(PumpUntil([] { return form_ReportProgress->Done(); }));
        Press(*form_ReportProgress, form_ReportProgress->btnCancel);
    });
    Form->UpdateActions();
    ASSERT_TRUE(Form->actComparisonReport->Enabled());
    Form->actComparisonReport->Execute();
    EXPECT_EQ(ReportPathHistory, (std::vector<std::wstring>{out.Path(), L"C:\\r2\\"}));
    EXPECT_EQ(ReportNameHistory, (std::vector<std::wstring>{L"cut.html", L"n1.html"}));
    // The lists the dialog was left with.
    EXPECT_EQ(form_Report->cmbReportPath.Items(), ReportPathHistory);
    EXPECT_EQ(form_Report->cmbReportName.Items(), ReportNameHistory);
}
