// Every dialog laid out with a large UI font (as at 144 DPI): nothing stands outside its window
// or overlaps a neighbour.
#include "dialogs/ZANT_form_AskAction.h"
#include "dialogs/ZANT_form_ConfirmCopy.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_FileFilter.h"
#include "dialogs/ZANT_form_FilterPreview.h"
#include "dialogs/ZANT_form_FolderFilters.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "dialogs/ZANT_form_NewTitle.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_OrganizeFavorites.h"
#include "dialogs/ZANT_form_RefreshCompare.h"
#include "dialogs/ZANT_form_SaveFilter.h"
#include "dialogs/ZANT_form_SetFolder.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_form_SyncPreview.h"
#include "dialogs/ZANT_form_ViewDirMask.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"

#include "tests/dialogs/DialogTestSupport.h"
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

namespace {

// Shows dialogs under an enlarged common font and checks the layout of each while it is open. The
// TLargeFont guard puts the font into the shared DialogEnv before a test builds its dialogs and
// takes it out after they are gone. Each dialog gets sample data through its fields or a setup
// call and is then run by ShowModalAnd. The callback checks it with ExpectTidy, in many cases
// keeps a picture through CaptureDialog, and ends by closing the dialog itself.
struct TLargeFont {
    TFont font;
    TLargeFont() {
        // The product is taken before the division because 3 / 2 by itself is 1 in whole numbers.
        // A height of 12 becomes 18 and one of -12 becomes -18, so the sign survives.
        font.SetHeight(font.Height() * 3 / 2);
        // DialogEnv receives the address of this object's own member, so the guard has to outlive
        // each dialog that draws with the font.
        DialogEnv.UIFont = &font;
        // The hook reports success without making a sound, so showing confirmations and errors
        // stays silent.
        DialogEnv.PlaySystemSound = [](const wchar_t*) { return true; };
    }
    // Both hooks go back to null, not to earlier values. Two guards alive at once would therefore
    // cut each other off.
    ~TLargeFont() {
        DialogEnv.UIFont = nullptr;
        DialogEnv.PlaySystemSound = nullptr;
    }
};

}  // namespace

TEST(LargeFont, EveryDialogKeepsItsControlsInsideAndApart) {
    // Declared ahead of the dialogs: locals are destroyed in reverse order, so the font is still
    // there while the dialogs are taken down.
    TLargeFont large;
    {
        Tform_ConfirmSimple f;
        // The flags are combined so that the optional parts of the dialog are laid out together,
        // and the message has two lines.
        f.Setup(cfYes | cfNo | cfHelp | cfNeverAsk, ciQuestion, L"Folder exclude patterns",
                L"Folders can be left out of a comparison by patterns.\r\nDo you want to set them now?", 40);
        ShowModalAnd(f, [&] {
            ExpectTidy(f, "confirmation");
            CaptureDialog(f, L"large_confirm_simple");
            ClickButton(f.btnOk);
        });
    }
    {
        Tform_ConfirmCopy f;
        // The same form object is shown twice, so the second pass also checks that the layout of
        // kind 1 leaves nothing behind for kind 5.
        for (int kind : {1, 5}) {
            f.QuestionKind = kind;
            f.ErrorCode = 10;
            f.TargetFile = L"C:\\Data\\Reports\\year.txt";
            f.TargetDetails = L"   1,024 bytes, 01.02.2024 10:00:00";
            f.SourceFile = L"D:\\Backup\\Reports\\year.txt";
            f.SourceDetails = L"   2,048 bytes, 03.04.2024 11:00:00";
            ShowModalAnd(f, [&] {
                ExpectTidy(f, kind == 1 ? "overwrite" : "error");
                CaptureDialog(f, kind == 1 ? L"large_confirm_copy" : L"large_confirm_copy_error");
                // Escape goes to a button's window because the two kinds are closed in the same
                // way, without a click on an answer.
                PressKey(f.btnL1.Handle(), VK_ESCAPE);
            });
        }
    }
    {
        TDoRun run;
        // The totals are filled in by hand, as no scan or plan has run. They are set before
        // Prepare is called on the form.
        run.ScanData->PlanTotals.CopyFromLeftCount = 3;
        run.ScanData->PlanTotals.CopyFromLeftBytes = 3000;
        run.ScanData->PlanTotals.DeleteLeftCount = 2;
        run.CopyProgress.CopyFromText = L"C:\\Data\\Reports\\year.txt";
        Tform_OperationProgress f;
        f.Run = &run;
        f.Prepare(1);
        ShowModalAnd(f, [&] {
            ExpectTidy(f, "progress");
            CaptureDialog(f, L"large_progress");
            // No operation runs here that could come to its end, so the test sets MayClose itself
            // before it calls Close.
            f.MayClose = true;
            f.Close();
        });
    }
    {
        TDoRun run;
        run.OperationKind = 1;
        // Copies, deletes and both logs are switched on together, to give the summary as much as
        // possible to place.
        run.HasCopies = run.HasDeletes = true;
        run.FullLogWritten = run.ErrorLogWritten = true;
        run.FullLogPath = L"C:\\Logs\\full log.txt";
        run.ErrorLogPath = L"C:\\Logs\\error log.txt";
        run.CopyProgress.FilesToCopy = 12345;
        // This figure is larger than 32 bits can hold (4,294,967,295), so it also gives a long
        // number to lay out.
        run.CopyProgress.BytesToCopy = 123456789012;
        Tform_OperationInfo f;
        f.Run = &run;
        ShowModalAnd(f, [&] {
            ExpectTidy(f, "summary");
            CaptureDialog(f, L"large_operation_info");
            ClickButton(f.btnClose);
        });
    }
    {
        Tform_AskForAction f;
        f.Action = aaDelete;
        f.SingleFlags = 3;
        f.LeftPath = L"C:\\Data\\";
        f.RightPath = L"D:\\Data\\";
        f.LeftName = f.RightName = L"a.txt";
        f.LeftDescription = f.RightDescription = L"1 byte";
        ShowModalAnd(f, [&] {
            ExpectTidy(f, "ask which side");
            CaptureDialog(f, L"large_ask_for_action");
            ClickButton(f.btnCancel);
        });
    }
    {
        TDoRun run;
        Tform_RefreshCompare f;
        f.Run = &run;
        ShowModalAnd(f, [&] {
            ExpectTidy(f, "refresh notice");
            // The close is posted, not sent: the callback returns first and the message loop then
            // handles it.
            PostMessageW(f.Handle(), WM_CLOSE, 0, 0);
        });
    }
    {
        // Both modes of the Synchronize dialog, then the preview of a plan that copies and deletes.
        TScanData store;
        TStoreBuilder b(store);
        const int l = b.Root(0, 0, L"C:\\Data\\"), r = b.Root(0, 1, L"D:\\Backup\\");
        // The rows cover three cases: a file on both sides, 100 seconds newer on the left and of
        // another size, one found just on the left, and one found just on the right.
        b.File(l, L"newer.txt", 10, kBaseTime + 100 * kSecond);
        b.File(r, L"newer.txt", 11, kBaseTime);
        b.File(l, L"single.txt", 20);
        b.File(r, L"other.txt", 30);
        ASSERT_TRUE(b.Finish());
        // The order matters: the builder finishes the store, the rows are compared, and then
        // CalcStats produces the figures that Setup receives below.
        ASSERT_EQ(TRowsCall{}.Run(store), 0u);
        store.CalcStats(true);
        // The form gets the addresses of these locals. They are declared before it and so are
        // destroyed after it.
        int32_t word = 79, custom = 0;
        TRemoveEmpty removeEmpty;
        Tform_Sync f;
        f.SyncForm = &word;
        f.CustomSync = &custom;
        f.RemoveEmptySettings = &removeEmpty;
        f.Store = &store;
        f.LogsInUse = [] { return false; };
        f.Setup(1, 1, L"C:\\Data\\", L"D:\\Backup\\", store.LeftStats, store.RightStats);
        ShowModalAnd(f, [&] {
            ExpectTidy(f, "synchronize by marks");
            CaptureDialog(f, L"large_sync_marks");
            // Another choice is checked before the custom one, so the rules layout is reached by
            // switching inside an open dialog.
            f.rbtMirrorCopyBackup.SetChecked(true);
            f.rbtCustom.SetChecked(true);
            ExpectTidy(f, "synchronize by rules");
            CaptureDialog(f, L"large_sync_rules");
            ClickButton(f.btnCancel);
        });
        // The dialog above was cancelled, so the plan for the preview is built directly from a set
        // of codes. The assertion stops the test if that fails, as the preview would have no plan
        // to show.
        ASSERT_EQ(BuildSyncPlan(store, 0, static_cast<int32_t>(WithSyncCodes(0, {5, 0, 0, 0, 0, 1, 2}))), 0u);
        Tform_SyncPreview p;
        p.Store = &store;
        ASSERT_EQ(p.Prepare(1, L"C:\\Data\\", L"D:\\Backup\\"), 0u);
        ShowModalAnd(p, [&] {
            ExpectTidy(p, "preview");
            CaptureDialog(p, L"large_sync_preview");
            ClickButton(p.btnCancel);
        });
    }
}

TEST(LargeFont, TheFavouriteDialogsKeepTheirControlsInsideAndApart) {
    TLargeFont large;
    Tform_SetFolder folder;
    folder.LeftCaption = L"Data";
    folder.LeftPath = L"C:\\windows\\";
    folder.RightCaption = L"system32";
    folder.RightPath = L"C:\\windows\\system32\\";
    // Three combinations of the two flags are tried, on one form object that is shown again with
    // new settings each time.
    const struct {
        uint8_t Title, Single;
        const char* Name;
        const wchar_t* Picture;
    } modes[] = {{0, 1, "new folder", L"large_setfolder_folder"},
                 {1, 1, "favourite", L"large_setfolder_single"},
                 {1, 0, "favourite pair", L"large_setfolder_pair"}};
    for (const auto& m : modes) {
        folder.TitleMode = m.Title;
        folder.SingleFolder = m.Single;
        ShowModalAnd(folder, [&] {
            ExpectTidy(folder, m.Name);
            CaptureDialog(folder, m.Picture);
            ClickButton(folder.btnCancel);
        });
    }
    TFavorites favorites;
    favorites.AddSingle(L"Data", L"C:\\Data\\", nullptr);
    favorites.AddPair(L"Pair: Data <-> Backup", L"C:\\Data\\", L"D:\\Backup\\", nullptr, nullptr);
    int32_t shown = 0x02;
    Tform_OrganizeFavorites organizer;
    organizer.Favorites = &favorites;
    organizer.CheckContainer = &shown;
    ShowModalAnd(organizer, [&] {
        ExpectTidy(organizer, "organizer, single list active");
        // Moving the focus makes the other list the active one while the dialog stays open, so the
        // layout is checked again in that state.
        organizer.lbxDouble.SetFocus();
        ExpectTidy(organizer, "organizer, pair list active");
        CaptureDialog(organizer, L"large_organize_favorites");
        ClickButton(organizer.btnCancel);
    });
    Tform_NewTitle title;
    title.Prompt = L"New title for favorites list item";
    title.InitialTitle = L"Data";
    ShowModalAnd(title, [&] {
        ExpectTidy(title, "title");
        CaptureDialog(title, L"large_new_title");
        ClickButton(title.btnCancel);
    });
}

TEST(LargeFont, TheFilterDialogsKeepTheirControlsInsideAndApart) {
    TLargeFont large;
    {
        Tform_FileFilter f;
        TFileFilter filter;
        filter.bUseDate = filter.bUseSize = filter.bUseAttr = true;
        filter.DatePos = 2;
        f.Setup(&filter);
        ShowModalAnd(f, [&] {
            ExpectTidy(f, "file filter");
            CaptureDialog(f, L"large_file_filter");
            ClickButton(f.btnCancel);
        });
    }
    {
        Tform_SaveFilter f;
        TFileFilter filter;
        f.Setup(sfSaveFile, &filter, nullptr, 0, 800, 0, 600);
        ShowModalAnd(f, [&] {
            ExpectTidy(f, "save filter");
            ClickButton(f.btnCancel);
        });
    }
    {
        Tform_FilterPreview f;
        TFileFilter filter;
        filter.bUseDate = filter.bUseSize = filter.bUseAttr = true;
        filter.DatePos = filter.SizePos = 3;
        // The same bits stand in both masks, so included and excluded attributes both have
        // something to be described.
        filter.Attr_IncMask = 0x27;
        filter.Attr_ExcMask = 0x27;
        f.Filter = &filter;
        ShowModalAnd(f, [&] {
            ExpectTidy(f, "filter preview");
            ClickButton(f.btnClose);
        });
    }
    {
        Tform_FolderFilters f;
        std::vector<std::wstring> patterns{L"bin", L"obj"};
        f.Setup(&patterns, L"temp");
        ShowModalAnd(f, [&] {
            ExpectTidy(f, "folder filters");
            CaptureDialog(f, L"large_folder_filters");
            ClickButton(f.btnCancel);
        });
    }
    {
        Tform_ViewDirPatterns f;
        // The first list is empty and the second is filled, which checks the layout when one side
        // has nothing to show.
        f.Setup({}, {L"bin", L"obj"});
        ShowModalAnd(f, [&] {
            ExpectTidy(f, "pattern viewer");
            ClickButton(f.btnClose);
        });
    }
}
