// What the dialogs take from the program around them, with the windows made as the program entry
// makes them: every field of the dialogs' environment is bound, each dialog gets what it reads,
// and a person sees it: the windows' icons, the pictures, the place of the progress window and the
// program's title while a job runs in the background.
#include "tests/app/MainFormFixture.h"

#include "app/ZANT_form_Options.h"
#include "app/ZANT_form_test.h"
#include "app/ZANT_frame_Pie.h"
#include "dialogs/ZANT_form_AddOpenWith.h"
#include "dialogs/ZANT_form_ChangeAttr.h"
#include "dialogs/ZANT_form_ConfirmCopy.h"
#include "dialogs/ZANT_form_CopyTo.h"
#include "dialogs/ZANT_form_EditPair.h"
#include "dialogs/ZANT_form_FileFilter.h"
#include "dialogs/ZANT_form_FilterPreview.h"
#include "dialogs/ZANT_form_FolderFilters.h"
#include "dialogs/ZANT_form_Info.h"
#include "dialogs/ZANT_form_LogViewer.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_OrganizeFavorites.h"
#include "dialogs/ZANT_form_PairsList.h"
#include "dialogs/ZANT_form_RemoveEmpty.h"
#include "dialogs/ZANT_form_RemoveEmpty_Progress.h"
#include "dialogs/ZANT_form_Report.h"
#include "dialogs/ZANT_form_ReportProgress.h"
#include "dialogs/ZANT_form_SaveFilter.h"
#include "dialogs/ZANT_form_SaveGroup.h"
#include "dialogs/ZANT_form_SetFolder.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_form_SyncPreview.h"
#include "dialogs/ZANT_form_ToolCustom.h"
#include "dialogs/ZANT_form_Variables.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <commctrl.h>

#include <string>
#include <vector>

// A field added to the dialogs' environment is bound where the program makes its windows and is
// checked below; this fails until both are done.
static_assert(sizeof(TDialogEnv) == 416, "a new field of TDialogEnv: bind it in the program and check it here");

namespace {

// Bound is worked out while the list is being built, so a row records the state at the moment of
// the call.
struct TBinding {
    const char* Name;
    bool Bound;
};

// Uses EXPECT so that one run names all the missing bindings, not just the first.
void ExpectBound(std::initializer_list<TBinding> bindings) {
    for (const TBinding& b : bindings) EXPECT_TRUE(b.Bound) << b.Name << " is not bound";
}

// The question's "Yes" button.
TButton* ConfirmCopyYes() {
    // Which button carries the answer depends on the layout of the question, so it is looked up by
    // its modal result among the visible ones. Call this while the question is on the screen. If
    // none matches, btnL1 is returned, so the caller still has a button to press.
    Tform_ConfirmCopy& q = *form_ConfirmCopy;
    for (TBKMBtnEx* b : {&q.btnL1, &q.btnM1, &q.btnR1, &q.btnL2, &q.btnM2, &q.btnR2, &q.btnL3, &q.btnM3})
        if (b->Visible() && b->ModalResult() == 6) return b;
    return &q.btnL1;
}

// Asks the window itself, so the tests see the icon that was really set and not the one the
// program meant to set. Null means the window has none of that kind.
HICON WindowIcon(TForm& form, WPARAM which) {
    return reinterpret_cast<HICON>(SendMessageW(form.Handle(), WM_GETICON, which, 0));
}

// Every window of the start, made in the creation order after the main window.
class ProgramBindings : public TMainFormTest {
protected:
    // The base class has already made the main window, the first entry of the order, so the loop
    // starts at the second. The settings are changed after the windows exist.
    void SetUp() override {
        TMainFormTest::SetUp();
        const auto& order = WindowCreationOrder();
        for (auto it = order.begin() + 1; it != order.end(); ++it) it->Create();
        ViewState = vsTreesTable;
        GeneralCheckContainer &= ~0x01;  // no settings file written on closing
        RecompareCheckContainer = 0;
        LogFolder = Logs.Path();
        // Has to follow the assignment above, as it works on the folder just set.
        ResolveLogFolder(Form->ProgramPath);
    }
    // Jobs are stopped before any window goes. The windows are then destroyed in reverse, and the
    // loop ends one short of the first entry, which is left to the base class: with M, A, B in the
    // order, SetUp makes A and B, and this destroys B, then A.
    void TearDown() override {
        DoRun->StopAll();
        DoRun->ScanFinished();
        const auto& order = WindowCreationOrder();
        for (auto it = order.rbegin(); it + 1 != order.rend(); ++it) it->Destroy();
        TMainFormTest::TearDown();
    }
    // A failed comparison is recorded as a failure but returns from this helper alone, so the
    // test's next lines still run.
    void Compare(const std::wstring& left, const std::wstring& right) {
        ASSERT_TRUE(ComparePairToEnd(left, right, Recorder));
    }
    // Adds to the selection and clears nothing. Rows count from 1 up to and including RowCount. A
    // row is taken when either side has a file of exactly this name, and a name that is not found
    // is passed over silently. The actions do not follow by themselves here: the tests call
    // UpdateActions before they look at Enabled.
    void Select(const std::wstring& name) {
        TScanData& s = *DoRun->ScanData;
        for (int32_t row = 1; row <= s.RowCount(); ++row)
            for (bool left : {true, false})
                if (s.RowHasFile(row, left) && s.GetRowFileName(row, left) == name) s.SetRowSelected(row, true);
    }

    TMessageRecorder Recorder;
    TAnsweringDialogs Boxes;
    // As members these live until the fixture is destroyed, which is after TearDown, so the
    // folders outlast the windows and jobs that use them.
    TTempDir Left{L"pbl"}, Right{L"pbr"}, Logs{L"pblog"};
};

}  // namespace

TEST_F(ProgramBindings, EveryFieldOfTheDialogsEnvironmentIsBoundToTheProgram) {
    // Settings and fonts are compared by address: the dialogs have to share the program's own
    // variable, and a copy with equal contents would miss later changes. The two colours are
    // compared by value. Callbacks are tested for being set, and some of the tests below call them
    // or show their effect.
    ExpectBound({
        {"UIFont", DialogEnv.UIFont == &MenuFont},
        {"LeftColumnsFont", DialogEnv.LeftColumnsFont == &LeftColumnsFont},
        {"RightColumnsFont", DialogEnv.RightColumnsFont == &RightColumnsFont},
        {"FocusTextColor", DialogEnv.FocusTextColor == FocusTextColor},
        {"FocusBackColor", DialogEnv.FocusBackColor == FocusBackColor},
        {"StyleButton", static_cast<bool>(DialogEnv.StyleButton)},
        {"ActionIcon", static_cast<bool>(DialogEnv.ActionIcon)},
        {"ImageIcon", static_cast<bool>(DialogEnv.ImageIcon)},
        {"GridImages", DialogEnv.GridImages == Form->TableImages().Handle()},
        {"BasketGrid", DialogEnv.BasketGrid == Form->SGBasket},
        {"ConfirmationsContainer", DialogEnv.ConfirmationsContainer == &ConfirmationsContainer},
        {"GeneralCheckContainer", DialogEnv.GeneralCheckContainer == &GeneralCheckContainer},
        {"ProgressWindowTop", static_cast<bool>(DialogEnv.ProgressWindowTop)},
        {"SetApplicationTitle", static_cast<bool>(DialogEnv.SetApplicationTitle)},
        {"ShowTaskbarButton", static_cast<bool>(DialogEnv.ShowTaskbarButton)},
        {"MinimizeApplication", static_cast<bool>(DialogEnv.MinimizeApplication)},
    });
    // These stand for the system itself, which the program uses as it is: only tests replace them.
    EXPECT_FALSE(DialogEnv.ApplicationActive);
    EXPECT_TRUE(DialogEnv.WindowsFolder.empty());
    EXPECT_FALSE(DialogEnv.ShellOpen);
    EXPECT_FALSE(DialogEnv.PlaySystemSound);

    // The buttons of the dialogs have the link-button look.
    EXPECT_EQ(form_CopyTo->btnOk.Font().Name(), LinkFont.Name());
    // Every image the dialogs ask for by its number is in the image lists, at the size in use.
    for (int image : {76, 77, 78, 79, 80, 81, 82, 83, 84, 85}) {
        // The expected height follows SmallIconsUsed at run time, so the check holds for either
        // icon size. The null test comes first and ends the test, since a missing icon has no size
        // to measure.
        HICON icon = DialogEnv.ImageIcon(image);
        ASSERT_NE(icon, nullptr) << image;
        EXPECT_EQ(IconSizeOf(icon).cy, SmallIconsUsed ? 16 : 32) << image;
    }
}

TEST_F(ProgramBindings, EachDialogGetsWhatItReadsFromTheProgram) {
    // Most rows compare addresses, so a dialog that works on a copy fails here. The row for
    // form_FileFilter.Images also asks that the list exists, because two null pointers would
    // compare equal. The size check at the top covers TDialogEnv alone, so a new member of a
    // dialog needs its own row here.
    ExpectBound({
        {"form_CopyTo.History", form_CopyTo->History == &CopyToHistory},
        {"form_CopyTo.Source.OnPairsList", static_cast<bool>(form_CopyTo->Source.OnPairsList)},
        {"form_ChangeAttr.Source.OnPairsList", static_cast<bool>(form_ChangeAttr->Source.OnPairsList)},
        {"form_ComparedPairs.ScanSet", form_ComparedPairs->ScanSet == ScanSet.get()},
        {"form_SyncPreview.Columns", static_cast<bool>(form_SyncPreview->Columns)},
        {"form_SyncPreview.MainCellText", static_cast<bool>(form_SyncPreview->MainCellText)},
        {"form_SyncPreview.ShowPairsList", static_cast<bool>(form_SyncPreview->ShowPairsList)},
        {"form_Information.LastCompare", form_Information->LastCompare == &InfoLastCompare},
        {"form_Information.ProgramStarted", form_Information->ProgramStarted == &ProgramStartTime},
        {"form_SetFolder.History", form_SetFolder->History == &NewDirHistory},
        {"form_OrganizeFavorites.Favorites", form_OrganizeFavorites->Favorites == FavoritesList.get()},
        {"form_OrganizeFavorites.CheckContainer", form_OrganizeFavorites->CheckContainer == &FavoritesCheckContainer},
        {"form_FileFilter.DefinedFilters", form_FileFilter->DefinedFilters == &DefinedFileFilters},
        {"form_FileFilter.IncludeHistory", form_FileFilter->IncludeHistory == &IncludeMaskHistory},
        {"form_FileFilter.ExcludeHistory", form_FileFilter->ExcludeHistory == &ExcludeMaskHistory},
        {"form_FileFilter.Images", form_FileFilter->Images == ActionImagesSmall && ActionImagesSmall},
        {"form_SaveGroup.GroupCaptions", static_cast<bool>(form_SaveGroup->GroupCaptions)},
        {"form_SaveGroup.BasketCount", static_cast<bool>(form_SaveGroup->BasketCount)},
        {"form_Sync.RemoveEmptySettings", form_Sync->RemoveEmptySettings == RemoveEmpty.get()},
        {"form_Sync.ScanSet", form_Sync->ScanSet == ScanSet.get()},
        {"form_Sync.DirPatterns", form_Sync->DirPatterns != nullptr},
        {"form_Sync.PrepareSyncList", static_cast<bool>(form_Sync->PrepareSyncList)},
        {"form_Sync.OnClosed", static_cast<bool>(form_Sync->OnClosed)},
        {"form_SyncPreview.MainGridOptions", static_cast<bool>(form_SyncPreview->MainGridOptions)},
        {"form_SyncPreview.VisibilityFilterText", static_cast<bool>(form_SyncPreview->VisibilityFilterText)},
        {"form_SyncPreview.FileFilter", form_SyncPreview->FileFilter == TableFileFilter.get()},
        {"form_SyncPreview.HasDirPatterns", static_cast<bool>(form_SyncPreview->HasDirPatterns)},
        {"form_SyncPreview.ViewDirPatterns", static_cast<bool>(form_SyncPreview->ViewDirPatterns)},
        {"form_SyncPreview.ShowFilterPreview", static_cast<bool>(form_SyncPreview->ShowFilterPreview)},
        {"form_ChangeAttr.Target", form_ChangeAttr->Target == ChangeAttrSet.get()},
        {"form_FilterPreview.Filter", form_FilterPreview->Filter == TableFileFilter.get()},
        {"form_EditPair.Basket", form_EditPair->Basket == Basket.get()},
        {"form_EditPair.LeftHistory", form_EditPair->LeftHistory == &PairsLeftHistory},
        {"form_EditPair.RightHistory", form_EditPair->RightHistory == &PairsRightHistory},
        {"form_FolderFilters.DefinedFilters", form_FolderFilters->DefinedFilters == &DefinedFolderFilters},
        {"form_RemoveEmpty.History", form_RemoveEmpty->History == &RemoveEmptyHistory},
        {"form_RemoveEmpty_Progress.Settings", form_RemoveEmpty_Progress->Settings == RemoveEmpty.get()},
        {"form_SaveFilter.FileFilters", form_SaveFilter->FileFilters == &DefinedFileFilters},
        {"form_SaveFilter.FolderFilters", form_SaveFilter->FolderFilters == &DefinedFolderFilters},
        {"form_ToolCustom.ToolImages", static_cast<bool>(form_ToolCustom->ToolImages)},
        {"form_AddOpenWith.List", static_cast<bool>(form_AddOpenWith->List)},
        {"form_AddOpenWith.SessionEnding", form_AddOpenWith->SessionEnding == &SessionEnding},
        {"form_Variables.Placement", form_Variables->Placement == &VariablesFormPlacement},
        {"form_LogViewer.History", form_LogViewer->History == &LogFileHistory},
        {"form_LogViewer.SearchHistory", form_LogViewer->SearchHistory == &LogSearchHistory},
        {"form_LogViewer.Placement", form_LogViewer->Placement == &LogViewerFormPlacement},
        {"form_Options.ApplyToProgram", static_cast<bool>(form_Options->ApplyToProgram)},
        {"form_Options.ProgramPath", form_Options->ProgramPath == Form->ProgramPath},
        {"form_Report.SaveSettings", static_cast<bool>(form_Report->SaveSettings)},
        {"form_Report.HistoryCount", form_Report->HistoryCount == &HistoryCount},
        {"form_ReportProgress.Settings", form_ReportProgress->Settings == ReportSet.get()},
        {"frmPie.OnStatus", static_cast<bool>(Form->frmPie->OnStatus)},
        {"frmPie.OnUpdateActions", static_cast<bool>(Form->frmPie->OnUpdateActions)},
        {"frmPie.IsCurrentView", static_cast<bool>(Form->frmPie->IsCurrentView)},
        {"frmPie.OnShellError", static_cast<bool>(Form->frmPie->OnShellError)},
        {"frmPie.OnOptions", static_cast<bool>(Form->frmPie->OnOptions)},
    });
}

// The windows' icons are of the system's small-icon size: the large images when that is above 24.
TEST_F(ProgramBindings, TheWindowsIconsFollowTheSystemsSmallIconSize) {
    // SmallIconSize is shared by the whole program, so the value found is put back at the end.
    const int32_t saved = SmallIconSize;
    for (int32_t system : {16, 32}) {
        // Set before the call because the icon is chosen when ActionIcon runs: 16 must give an
        // icon 16 high, and 32, being above 24, one 32 high.
        SmallIconSize = system;
        HICON icon = DialogEnv.ActionIcon(L"actCopyTo");
        ASSERT_NE(icon, nullptr) << system;
        EXPECT_EQ(IconSizeOf(icon).cy, system > 24 ? 32 : 16) << system;
    }
    SmallIconSize = saved;
}

// The dialogs the main window's commands open carry the icon of their command in the title bar.
TEST_F(ProgramBindings, TheDialogsOfTheMainWindowsCommandsShowTheirCommandsIcon) {
    // Different names on the two sides give files without a counterpart, and selecting one of them
    // gives the commands something to work on.
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "left"));
    ASSERT_TRUE(WriteTestFile(Right / L"b.txt", "right"));
    Compare(Left.Path(), Right.Path());
    Select(L"a.txt");
    // Cancel is held as a pointer to the common control type, because the buttons belong to
    // different dialog classes.
    struct TCase {
        TForm* Dialog;
        TAction* Command;
        TControl* Cancel;
    };
    const TCase cases[] = {
        {form_CopyTo, Form->actCopyTo, &form_CopyTo->btnCancel},
        {form_ChangeAttr, Form->actChangeAttributes, &form_ChangeAttr->btnCancel},
        {form_RemoveEmpty, Form->actRemoveEmpty, &form_RemoveEmpty->btnCancel},
        {form_Options, Form->actOptions, &form_Options->btnCancel},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Command->Name()));
        // Declared outside the callback: the handles are read while the dialog is open and checked
        // after it has closed.
        HICON small = nullptr, big = nullptr, sheetPicture = nullptr;
        bool shown = false;
        // Has to be set up before Execute, which does not come back until the dialog is closed.
        // The callback reads what it needs and then presses Cancel, which lets Execute return
        // without any of the commands being carried out.
        WhenShown(*c.Dialog, [&] {
            shown = true;
            small = WindowIcon(*c.Dialog, ICON_SMALL);
            big = WindowIcon(*c.Dialog, ICON_BIG);
            if (c.Dialog == form_Options) sheetPicture = form_Options->imgOptions.Icon();
            CaptureDialog(*c.Dialog, L"bindings-" + c.Command->Name());
            Press(*c.Dialog, *c.Cancel);
        });
        // Brings the actions up to date with the selection, so that the Enabled check below does
        // not see an old state.
        Form->UpdateActions();
        ASSERT_TRUE(c.Command->Enabled());
        c.Command->Execute();
        // Without this a dialog that never opened would show up as a missing icon.
        ASSERT_TRUE(shown);
        EXPECT_NE(small, nullptr);
        // The handles themselves are compared, so ActionIcon has to hand out the same icon for the
        // same command on repeated calls.
        EXPECT_EQ(small, DialogEnv.ActionIcon(c.Command->Name()));
        // One icon serves both purposes, so the large slot must hold the very same handle.
        EXPECT_EQ(big, small);
        // The options show the sheet's large picture in their caption bar.
        if (c.Dialog == form_Options) {
            EXPECT_NE(sheetPicture, nullptr);
        }
    }
}

// A Copy To that asks before it overwrites keeps its progress window on the screen while it asks:
// the window stands just below the path bar above the trees; minimised in the tray-only mode it
// takes the program to the notification area without a taskbar button; the summary afterwards
// shows the summary's icon.
TEST_F(ProgramBindings, TheProgressWindowStandsBelowThePathBarAndMinimisesTheProgram) {
    TTempDir dest(L"pbdest");
    // The same name with different contents in source and destination is what makes the copy ask.
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "new"));
    ASSERT_TRUE(WriteTestFile(dest / L"a.txt", "old"));
    Compare(Left.Path(), Right.Path());
    Select(L"a.txt");
    ConfirmationsContainer |= 0x100;  // the summary
    GeneralCheckContainer = (GeneralCheckContainer | 0x10) & ~0x08;  // in the tray only
    // The bits above are changed directly, so the tray icon has to be told to follow them.
    Form->UpdateTrayIcon();
    // Three callbacks are set up before the command runs, one for each window at which it waits:
    // the Copy To dialog, the overwrite question and the summary. Each ends by pressing a button,
    // and the copy goes on from there.
    WhenShown(*form_CopyTo, [&] {
        form_CopyTo->edtDestination.SetText(dest.Path());
        // Chooses asking, as the question is the moment at which the progress window can be
        // examined.
        form_CopyTo->rbtAsk.SetChecked(true);
        Press(*form_CopyTo, form_CopyTo->btnOk);
    });
    RECT progress{}, client{};
    // The starting values are the wrong answers, so a callback that never runs cannot let the
    // checks below pass.
    bool asked = false, hidden = false, minimised = false, taskbarButton = true;
    WhenShown(*form_ConfirmCopy, [&] {
        asked = true;
        GetWindowRect(form_OperationProgress->Handle(), &progress);
        GetClientRect(Form->Handle(), &client);
        // GetWindowRect gives screen coordinates and GetClientRect does not, so the client area is
        // converted before the two are compared. The count of 2 treats the rectangle as its two
        // corner points.
        MapWindowPoints(Form->Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        CaptureDialog(*form_OperationProgress, L"bindings-progress");
        // Sent and not posted, so the window has dealt with it before the next three lines read
        // the result.
        SendMessageW(form_OperationProgress->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        hidden = !IsWindowVisible(form_OperationProgress->Handle());
        minimised = IsIconic(Form->Handle()) != FALSE;
        taskbarButton = (GetWindowLongPtrW(Form->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
        // The program is brought back after the three states have been read, since restoring it
        // would change them, and before the question is answered.
        Form->RestoreFromTray();
        Press(*form_ConfirmCopy, *ConfirmCopyYes());  // the overwrite
    });
    HICON summaryIcon = nullptr;
    WhenShown(*form_OperationInfo, [&] {
        summaryIcon = WindowIcon(*form_OperationInfo, ICON_SMALL);
        CaptureDialog(*form_OperationInfo, L"bindings-summary");
        Press(*form_OperationInfo, form_OperationInfo->btnClose);
    });
    Form->UpdateActions();
    // Runs the whole copy. When it returns, all three callbacks should have had their turn and the
    // values above are filled in.
    Form->actCopyTo->Execute();
    ASSERT_TRUE(asked);
    // For example, with the client area starting at 100 and panels 60 and 24 high the bottom is
    // 184, and the window's top may lie from 184 to 196.
    const int pathBarBottom = client.top + Form->pnlMainControl.Height() + Form->pnlLpath.Height();
    EXPECT_GE(progress.top, pathBarBottom);
    EXPECT_LE(progress.top, pathBarBottom + 12) << "no more than the window's frame below it";
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(minimised);
    EXPECT_FALSE(taskbarButton);
    // Equality alone would also hold for two null handles, hence the second check below.
    EXPECT_EQ(summaryIcon, DialogEnv.ImageIcon(84));
    EXPECT_NE(summaryIcon, nullptr);
}

// The Synchronize dialog shows the sides' pictures beside their sources, its preview the filter
// buttons' images, and the report dialog an icon before each sheet of its list.
TEST_F(ProgramBindings, TheSyncDialogThePreviewAndTheReportDialogShowTheirPictures) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "left"));
    ASSERT_TRUE(WriteTestFile(Right / L"b.txt", "right"));
    Compare(Left.Path(), Right.Path());
    Select(L"a.txt");
    // Both filter buttons show: the table's filter has a size condition, the comparison a folder
    // exclude pattern.
    TableFileFilter->bUseSize = true;
    ScanSet->ExcludePatterns.push_back(L"\\obj\\");
    // With the small and with the large icons, as Options switch them.
    const bool smallFlag = (LayoutCheckContainer & 0x1000) != 0, largeFlag = (LayoutCheckContainer & 0x2000) != 0;
    // Both sizes go through the same dialogs, so pictures that stayed at the old size after a
    // switch fail in the second round.
    for (bool small : {true, false}) {
        SCOPED_TRACE(small ? "small icons" : "large icons");
        const std::wstring size = small ? L"-small" : L"-large";
        Form->ApplyIconSize(small, !small);
        // Asserted because the comparisons below ask the program for its current images and would
        // agree with each other even if the switch had not happened.
        ASSERT_EQ(SmallIconsUsed, small);
        Tform_Sync& sync = *form_Sync;
        HICON green = nullptr, blue = nullptr, greenCopy = nullptr, blueCopy = nullptr;
        HICON filter = nullptr, patterns = nullptr;
        bool previewShown = false, bothButtons = false;
        // The preview opens out of the Synchronize dialog, so its callback must be in place before
        // that dialog's OK is pressed.
        WhenShown(*form_SyncPreview, [&] {
            previewShown = true;
            bothButtons = form_SyncPreview->spbAdvFltr.Visible() && form_SyncPreview->spbDirFltr.Visible();
            filter = form_SyncPreview->spbAdvFltr.Glyph();
            patterns = form_SyncPreview->spbDirFltr.Glyph();
            CaptureDialog(*form_SyncPreview, L"bindings-preview" + size);
            // Back in the dialog, which is cancelled then.
            Press(*form_SyncPreview, form_SyncPreview->btnCancel);
            // Posted, so the click waits in the queue. Sent, it would reach the Synchronize dialog
            // at once, while this callback of the preview is still running.
            PostMessageW(sync.btnCancel.Handle(), BM_CLICK, 0, 0);
        });
        WhenShown(sync, [&] {
            green = sync.imgGreen.Icon();
            blue = sync.imgBlue.Icon();
            greenCopy = sync.imgGreenCpy.Icon();
            blueCopy = sync.imgBlueCpy.Icon();
            CaptureDialog(sync, L"bindings-sync" + size);
            // A click toggles the box, so it is clicked only when clear. The second round may find
            // it still set from the first.
            if (!sync.chkShowSyncPreview.Checked()) ClickButton(sync.chkShowSyncPreview);
            Press(sync, sync.btnOk);
        });
        Form->UpdateActions();
        ASSERT_TRUE(Form->actSynchronize->Enabled());
        Form->actSynchronize->Execute();
        EXPECT_NE(green, nullptr);
        EXPECT_EQ(green, DialogEnv.ImageIcon(76));
        // The dialog shows each side's picture in two places, and both must use the same icon.
        EXPECT_EQ(greenCopy, green);
        EXPECT_EQ(blue, DialogEnv.ImageIcon(85));
        EXPECT_EQ(blueCopy, blue);
        ASSERT_TRUE(previewShown);
        EXPECT_TRUE(bothButtons);
        EXPECT_EQ(filter, DialogEnv.ImageIcon(83));
        // The number is taken from the action and not written here, so button and command are held
        // to the same image.
        EXPECT_EQ(patterns, DialogEnv.ImageIcon(Form->actViewDirPatterns->ImageIndex()));
        EXPECT_NE(filter, nullptr);

        // The icon stands left of each sheet's caption: the item's left part is not all background.
        int drawnItems = 0, itemHeight = 0;
        // Looks at the pixels on the screen, since the list is asked for no icon handle that could
        // be compared.
        WhenShown(*form_Report, [&] {
            TBKMListBox& list = form_Report->lbxReportSheets;
            itemHeight = static_cast<int>(SendMessageW(list.Handle(), LB_GETITEMHEIGHT, 0, 0));
            // Makes the list paint at once. Otherwise GetPixel could read an area that has not
            // been drawn yet.
            RedrawWindow(list.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            HDC dc = GetDC(list.Handle());
            for (int item = 0; item < 3; ++item) {
                RECT r{};
                SendMessageW(list.Handle(), LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&r));
                // The background is sampled for each item, near its lower right corner, because a
                // selected item can have another colour than the rest.
                const COLORREF back = GetPixel(dc, r.right - 2, r.bottom - 2);
                int other = 0;
                // Covers a strip 16 pixels wide, with 2 pixels left out at the edges. For an item
                // 20 high that is 16 x 16 = 256 pixels, of which at least 21 must differ from the
                // background, so a few stray pixels do not count as an icon.
                for (int x = r.left + 2; x < r.left + 2 + 16; ++x)
                    for (int y = r.top + 2; y < r.bottom - 2; ++y) other += GetPixel(dc, x, y) != back;
                drawnItems += other > 20;
            }
            ReleaseDC(list.Handle(), dc);
            CaptureDialog(*form_Report, L"bindings-report" + size);
            Press(*form_Report, form_Report->btnCancel);
        });
        Form->UpdateActions();
        ASSERT_TRUE(Form->actComparisonReport->Enabled());
        Form->actComparisonReport->Execute();
        EXPECT_EQ(drawnItems, 3);
        // The icon's height plus 4: at least 20 with the small icons and 36 with the large ones.
        EXPECT_GE(itemHeight, (small ? 16 : 32) + 4);
    }
    // Puts back the icon size and the filter's condition, which belong to the program and not to
    // this test.
    Form->ApplyIconSize(smallFlag, largeFlag);
    TableFileFilter->bUseSize = false;
}

// A job's progress stands in the program's title (the taskbar's text) while the program is in the
// background; when the program is active again the title is its own again.
TEST_F(ProgramBindings, AJobsProgressInTheTitleGoesWhenTheProgramIsActiveAgain) {
    // Read first, so the test needs no fixed title.
    const std::wstring before = Form->Caption();
    SetApplicationTitleText(L"Report 50 %");
    EXPECT_EQ(Form->Caption(), L"Report 50 %");
    // Sends the message Windows uses when a program becomes active. The test therefore does not
    // depend on which program really is in front, and the title has been dealt with when the call
    // returns.
    SendMessageW(Form->Handle(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(Form->Caption(), before);
}

// The list of compared pairs takes the columns and the grid lines of the basket's grid, which
// follow the settings.
TEST_F(ProgramBindings, TheListOfComparedPairsHasTheBasketGridsColumnsAndLines) {
    TTempDir left2(L"pbl2"), right2(L"pbr2");
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "left"));
    ASSERT_TRUE(WriteTestFile(left2 / L"c.txt", "left two"));
    // The comparison is set up by hand here, because the fixture's Compare takes a single pair and
    // the list needs more than one.
    ScanSet->Clear();
    ScanSet->Subfolders = 1;
    ASSERT_TRUE(ScanSet->Pairs.AddPair(Left.Path(), Right.Path(), 1));
    ASSERT_TRUE(ScanSet->Pairs.AddPair(left2.Path(), right2.Path(), 0));
    ASSERT_TRUE(CompareToEnd(*DoRun, *ScanSet, Recorder));
    Select(L"a.txt");
    // Off and then on, so a list that always or never draws its lines fails in one of the rounds.
    for (bool lines : {false, true}) {
        SCOPED_TRACE(lines ? "with grid lines" : "without grid lines");
        // As the settings lay the basket's grid out.
        const TGridOptions both = goVertLine | goHorzLine;
        // Changes the two line bits and keeps the other options, so the grid differs between the
        // rounds in nothing else.
        Form->SGBasket->SetOptions((Form->SGBasket->Options() & ~both) | (lines ? both : 0));
        TGridOptions shown = 0;
        int columns = 0, rows = 0;
        bool listed = false;
        Tform_Sync& sync = *form_Sync;
        // The list opens from the Synchronize dialog, so this is set up first. It closes the list
        // and posts a Cancel for the dialog underneath, which ends the command.
        WhenShown(*form_ComparedPairs, [&] {
            listed = true;
            shown = form_ComparedPairs->sgPairs.Options();
            columns = form_ComparedPairs->sgPairs.ColCount();
            rows = form_ComparedPairs->sgPairs.RowCount();
            if (lines) CaptureDialog(*form_ComparedPairs, L"bindings-pairs");
            Press(*form_ComparedPairs, form_ComparedPairs->btnOk);
            PostMessageW(sync.btnCancel.Handle(), BM_CLICK, 0, 0);
        });
        WhenShown(sync, [&] {
            // The dialog has two forms of this button, and the visible one is used.
            TBKMBtnEx& pairs = sync.btnPairsListMarks.Visible() ? sync.btnPairsListMarks : sync.btnPairsListMarks_Single;
            if (pairs.Visible()) {
                Press(sync, pairs);
            } else {
                // Reports the failure and still cancels the dialog, as Execute would otherwise go
                // on waiting for it.
                ADD_FAILURE() << "no pairs list button";
                Press(sync, sync.btnCancel);
            }
        });
        Form->UpdateActions();
        ASSERT_TRUE(Form->actSynchronize->Enabled());
        Form->actSynchronize->Execute();
        // Ends the test when the list never opened, since the values below would then be the
        // starting zeros.
        ASSERT_TRUE(listed);
        // Masked to the line bits, as the list may differ from the basket's grid in its other
        // options.
        EXPECT_EQ(shown & both, lines ? both : 0);
        EXPECT_EQ(columns, Form->SGBasket->ColCount());
        // Two pairs were added above, and the list shows them in a grid of three rows.
        EXPECT_EQ(rows, 3);
    }
}
