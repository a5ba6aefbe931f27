// The main window's filter commands on real compared folders: the file filter editor filters the
// table, a folder pattern set in its editor leaves that folder out of the next comparison, the
// viewer shows the patterns the result used and leads to the editor, and the predefined filters
// reach the settings file, where a failed write leaves the stored ones.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Ini.h"
#include "dialogs/ZANT_form_FileFilter.h"
#include "dialogs/ZANT_form_FolderFilters.h"
#include "dialogs/ZANT_form_FolderTree.h"
#include "dialogs/ZANT_form_SaveFilter.h"
#include "dialogs/ZANT_form_ViewDirMask.h"
#include "engine/ZANT_unit_DoRun.h"
#include "engine/ZANT_unit_FileSystem.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

BOOL WINAPI FailingWrite(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

class MainFilters : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        const std::vector<std::wstring> made = {L"form_ConfirmSimple", L"form_FileFilter", L"form_FolderFilters",
                                                L"form_ViewDirPatterns", L"form_FolderTree", L"form_SaveFilter"};
        for (const TWindowEntry& w : WindowCreationOrder())
            if (std::find(made.begin(), made.end(), w.Global) != made.end()) w.Create();
        Form->actShowTreesCompare->Execute();
        ConfirmationsContainer |= 0x80;    // no question about patterns before a comparison
        GeneralCheckContainer &= ~0x01;    // no settings file written on closing
        RecompareCheckContainer = 0;
        // The settings file of the test's own, never the prefix's.
        LocalAppDataFolder = Dir / L"appdata";
        DirPatternList.clear();
        DefinedFileFilters.clear();
        DefinedFolderFilters.clear();
        IncludeMaskHistory.clear();
        Left = Dir / L"L\\";
        Right = Dir / L"R\\";
        for (const std::wstring& side : {Left, Right})
            for (const wchar_t* name : {L"a.txt", L"b.log", L"keep\\c.txt", L"Skip\\d.txt", L"deep\\skip\\e.txt"})
                ASSERT_TRUE(WriteTestFile(side + name, "x"));
    }
    void TearDown() override {
        TBKMIni::WriteFileFn = &::WriteFile;
        if (DoRun) {
            DoRun->StopAll();
            PumpUntil([] { return !DoRun->IsBusy(); }, 10000);
        }
        TMainFormTest::TearDown();
    }
    void CompareWithSubfolders() {
        Form->TreeViewL->SelectPath(Left, nullptr);
        Form->TreeViewR->SelectPath(Right, nullptr);
        Form->UpdateActions();
        ASSERT_TRUE(Form->actSubDirs->Execute());
        ASSERT_TRUE(PumpUntil([] { return !DoRun->IsBusy(); }, 60000));
        ASSERT_TRUE(DoRun->ScanData->Completed);
    }
    TScanData& Store() { return *DoRun->ScanData; }
    // The left names the table shows, in its order.
    std::vector<std::wstring> ShownLeft() {
        std::vector<std::wstring> names;
        for (int32_t row = 1; row <= Store().RowCount(); ++row)
            if (Store().RowHasFile(row, true)) names.push_back(Store().GetRowFileName(row, true));
        return names;
    }
    std::wstring Program() const { return Dir / L"prog\\zant.exe"; }

    TTempDir Dir{L"mainflt"};
    std::wstring Left, Right;
};

}  // namespace

TEST_F(MainFilters, TheFileFilterEditorFiltersTheComparedTable) {
    CompareWithSubfolders();
    ASSERT_EQ(ShownLeft().size(), 5u);
    // Cancelled: the table stays as it is.
    WhenShown(*form_FileFilter, [&] {
        form_FileFilter->cmbIncludeFilter.SetText(L"*.log");
        Press(*form_FileFilter, form_FileFilter->btnCancel);
    });
    Form->spbAdvFilterL.OnClick();
    EXPECT_EQ(ShownLeft().size(), 5u);
    // Confirmed from the command: only the files the masks take.
    WhenShown(*form_FileFilter, [&] {
        form_FileFilter->cmbIncludeFilter.SetText(L"*.txt");
        form_FileFilter->chkUseExclude.SetChecked(true);
        form_FileFilter->cmbExcludeFilter.SetText(L"e*");
        Press(*form_FileFilter, form_FileFilter->btnOk);
    });
    ASSERT_TRUE(Form->actApplyFilter->Execute());
    EXPECT_EQ(ShownLeft(), (std::vector<std::wstring>{L"a.txt", L"c.txt", L"d.txt"}));
    EXPECT_EQ(TableFileFilter->Include, L"*.txt");
    ASSERT_FALSE(IncludeMaskHistory.empty());
    EXPECT_EQ(IncludeMaskHistory.front(), L"*.txt");
    // The command is the table's: not offered with the trees alone.
    Form->actShowTrees->Execute();
    Form->UpdateActions();
    EXPECT_FALSE(Form->actApplyFilter->Enabled());
    EXPECT_TRUE(Form->actSetDirPatterns->Enabled());
}

TEST_F(MainFilters, APatternFromTheEditorLeavesItsFoldersOutOfTheNextComparison) {
    WhenShown(*form_FolderFilters, [&] {
        form_FolderFilters->edtDirPattern.SetText(L"skip");
        form_FolderFilters->btnAdd.Click();
        Press(*form_FolderFilters, form_FolderFilters->btnOk);
    });
    ASSERT_TRUE(Form->actSetDirPatterns->Execute());
    EXPECT_EQ(DirPatternList, (std::vector<std::wstring>{L"skip"}));
    CompareWithSubfolders();
    // Skip and deep\skip are left out, whatever their letter case.
    EXPECT_EQ(ShownLeft(), (std::vector<std::wstring>{L"a.txt", L"b.log", L"c.txt"}));

    // The viewer shows what the comparison used and leads to the editor.
    bool edited = false;
    WhenShown(*form_ViewDirPatterns, [&] {
        EXPECT_EQ(form_ViewDirPatterns->lblIntro.Caption(), L"Applied directory exclusion patterns list:");
        EXPECT_EQ(form_ViewDirPatterns->Shown(), (std::vector<std::wstring>{L"skip"}));
        WhenShown(*form_FolderFilters, [&] {
            edited = true;
            EXPECT_EQ(form_FolderFilters->edtDirPattern.Text(), L"");
            form_FolderFilters->btnClear.Click();
            Press(*form_FolderFilters, form_FolderFilters->btnOk);
        });
        Press(*form_ViewDirPatterns, form_ViewDirPatterns->btnSetPatterns);
    });
    Form->spbDirMaskL.OnClick();
    EXPECT_TRUE(edited);
    EXPECT_TRUE(DirPatternList.empty());

    // Adding the navigator's folder proposes its name.
    Form->actAddDirPattern->SetHint(L"deep");
    WhenShown(*form_FolderFilters, [&] {
        EXPECT_EQ(form_FolderFilters->edtDirPattern.Text(), L"deep");
        Press(*form_FolderFilters, form_FolderFilters->btnAdd);
        Press(*form_FolderFilters, form_FolderFilters->btnOk);
    });
    ASSERT_TRUE(Form->actAddDirPattern->Execute());
    EXPECT_EQ(DirPatternList, (std::vector<std::wstring>{L"deep"}));
    CompareWithSubfolders();
    EXPECT_EQ(ShownLeft(), (std::vector<std::wstring>{L"a.txt", L"b.log", L"c.txt", L"d.txt"}));
}

TEST_F(MainFilters, PredefinedFiltersReachTheSettingsFileAndAFailedWriteKeepsTheStoredOnes) {
    // Saved from both editors, then written.
    WhenShown(*form_FileFilter, [&] {
        form_FileFilter->cmbIncludeFilter.SetText(L"*.cpp;*.h");
        WhenShown(*form_SaveFilter, [&] {
            form_SaveFilter->edtFilterName.SetText(L"Sources");
            Press(*form_SaveFilter, form_SaveFilter->btnOk);
        });
        form_FileFilter->Predefined.actSave->Execute();
        Press(*form_FileFilter, form_FileFilter->btnCancel);
    });
    Form->actApplyFilter->Execute();
    WhenShown(*form_FolderFilters, [&] {
        form_FolderFilters->edtDirPattern.SetText(L"obj");
        form_FolderFilters->btnAdd.Click();
        WhenShown(*form_SaveFilter, [&] {
            form_SaveFilter->edtFilterName.SetText(L"Outputs");
            Press(*form_SaveFilter, form_SaveFilter->btnOk);
        });
        form_FolderFilters->Predefined.actSave->Execute();
        Press(*form_FolderFilters, form_FolderFilters->btnCancel);
    });
    Form->actSetDirPatterns->Execute();
    ASSERT_EQ(DefinedFileFilters.size(), 1u);
    ASSERT_EQ(DefinedFolderFilters.size(), 1u);
    ASSERT_TRUE(SaveSettings(Program()));

    // Deleted in the editor, but the file cannot be written: the stored presets stay.
    WhenShown(*form_FileFilter, [&] {
        form_FileFilter->Predefined.lbxPresets.SetItemIndex(0);
        form_FileFilter->Predefined.UpdateActions();
        form_FileFilter->Predefined.actDelete->Execute();
        Press(*form_FileFilter, form_FileFilter->btnOk);
    });
    Form->actApplyFilter->Execute();
    EXPECT_TRUE(DefinedFileFilters.empty());
    TBKMIni::WriteFileFn = &FailingWrite;
    EXPECT_FALSE(SaveSettings(Program()));
    TBKMIni::WriteFileFn = &::WriteFile;

    LoadSettings(Program());
    ASSERT_EQ(DefinedFileFilters.size(), 1u);
    EXPECT_EQ(DefinedFileFilters[0]->Name, L"Sources");
    EXPECT_EQ(DefinedFileFilters[0]->Include, L"*.cpp;*.h");
    ASSERT_EQ(DefinedFolderFilters.size(), 1u);
    EXPECT_EQ(DefinedFolderFilters[0]->Name, L"Outputs");
    EXPECT_EQ(DefinedFolderFilters[0]->Masks(), (std::vector<std::wstring>{L"obj"}));
}

// Ins is the navigator's key for adding its folder to the patterns: the editor opens proposing the
// navigator's folder, and Ins elsewhere opens nothing. The navigator's menu shows the key beside
// its "Add ... to exclude pattern list" item, without that item taking it over.
TEST_F(MainFilters, InsProposesTheNavigatorsFolderAlsoAfterItsMenuShowedTheKey) {
    CompareWithSubfolders();
    if (!(MiscCheckContainer & 0x10)) Form->actNavigator->Execute();
    Form->Show();
    ProcessMessages();
    auto navigatorRow = [&](const std::wstring& folder) {
        for (int32_t row = 0; row < Store().TreeRowCount(); ++row)
            if (Store().GetTreeRelPath(row) == folder + L"\\") return static_cast<int>(row);
        return -1;
    };
    ASSERT_GT(navigatorRow(L"keep"), 0);
    ASSERT_GT(navigatorRow(L"Skip"), 0);

    // The menu opened on "keep".
    Form->SG2->SetRow(navigatorRow(L"keep"));
    TShortCut shown = 0;
    std::wstring caption;
    TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
        HMENU native = menu.BuildNative();
        for (int i = 0; i < GetMenuItemCount(native); ++i)
            if (TMenuItem* item = menu.ItemOfCommand(GetMenuItemID(native, i)); item && item->Action() == Form->actAddDirPattern) {
                shown = item->ShortCut();
                caption = item->Caption();
            }
        return nullptr;
    };
    const RECT r = Form->SG2->CellRect(0, Form->SG2->Row());
    const LPARAM at = MAKELPARAM(r.left + 2, (r.top + r.bottom) / 2);
    SendMessageW(Form->SG2->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    SendMessageW(Form->SG2->Handle(), WM_RBUTTONUP, 0, at);
    TPopupMenu::ChooseForTest = nullptr;
    EXPECT_EQ(caption, L"Add \"keep\" to exclude pattern list");
    EXPECT_EQ(shown, ShortCut(VK_INSERT, 0));

    // Ins where the focus is, as the message loop hands it over; what the editor proposes, or
    // "(no editor)".
    auto pressIns = [&](TControl& focused) {
        std::wstring proposed = L"(no editor)";
        WhenShown(*form_FolderFilters, [&] {
            proposed = form_FolderFilters->edtDirPattern.Text();
            Press(*form_FolderFilters, form_FolderFilters->btnCancel);
        });
        focused.SetFocus();
        MSG key{};
        key.hwnd = focused.Handle();
        key.message = WM_KEYDOWN;
        key.wParam = VK_INSERT;
        key.lParam = 1;
        if (!TranslateAcceleratorW(Form->Handle(), Form->Accelerators(), &key)) DispatchMessageW(&key);
        form_FolderFilters->OnShow = nullptr;
        return proposed;
    };
    Form->SG2->SetRow(navigatorRow(L"Skip"));
    EXPECT_EQ(pressIns(*Form->SG2), L"Skip");
    EXPECT_EQ(pressIns(*Form->SG1), L"(no editor)");
    EXPECT_TRUE(DirPatternList.empty());
}

// A folder of the folder tree that cannot be opened keeps its place: opening it tells why, and
// once it can be read it opens with its folders. Its placeholder was dropped before the listing,
// so it showed as a folder without folders and could never be opened again.
TEST_F(MainFilters, AFolderOfTheFolderTreeThatCannotBeOpenedStaysAndIsTold) {
    const std::wstring locked = Dir / L"tree\\Locked";
    ASSERT_TRUE(WriteTestFile(locked + L"\\Inner\\f.txt", "x"));
    TFaultyFileSystem faulty;
    faulty.Fail(TFsCall::FindFirst, L"\\tree\\Locked\\", ERROR_ACCESS_DENIED);
    DoRun->FileSystem = &faulty;
    struct TRestore {
        ~TRestore() { DoRun->FileSystem = &DefaultFileSystem(); }
    } restore;
    TAnsweringDialogs boxes;
    WhenShown(*form_FolderFilters, [&] {
        WhenShown(*form_FolderTree, [&] {
            Tform_FolderTree& t = *form_FolderTree;
            [&] {
                ASSERT_TRUE(t.SelectByPath(Dir / L"tree"));
                ASSERT_TRUE(PressKeyInActiveForm(t, t.treeSource.Handle(), VK_RIGHT));
                TTreeNode node = t.FindNode(locked);
                ASSERT_TRUE(node);
                t.treeSource.SetSelected(node);
                // Opened with the key, as a person does.
                ASSERT_TRUE(PressKeyInActiveForm(t, t.treeSource.Handle(), VK_RIGHT));
                ASSERT_EQ(boxes.Asked.size(), 1u);
                EXPECT_EQ(boxes.Asked[0].Caption, L"Getting directories names");
                EXPECT_NE(boxes.Asked[0].Text.find(locked), std::wstring::npos);
                EXPECT_NE(boxes.Asked[0].Text.find(SysErrorText(ERROR_ACCESS_DENIED)), std::wstring::npos);
                EXPECT_EQ(t.FindNode(locked), node);
                EXPECT_FALSE(t.treeSource.IsExpanded(node));
                EXPECT_TRUE(t.treeSource.FirstChild(node));  // still shown as holding folders
                // Readable again: the same node opens.
                faulty.Clear();
                ASSERT_TRUE(PressKeyInActiveForm(t, t.treeSource.Handle(), VK_RIGHT));
                EXPECT_EQ(boxes.Asked.size(), 1u);
                EXPECT_TRUE(t.treeSource.IsExpanded(node));
                TTreeNode inner = t.FindNode(locked + L"\\Inner");
                ASSERT_TRUE(inner);
                EXPECT_EQ(t.treeSource.ParentNode(inner), node);
                t.CheckClick(inner, true);
            }();
            Press(t, t.btnOk);
        });
        form_FolderFilters->btnGetFromTree.Click();
        Press(*form_FolderFilters, form_FolderFilters->btnOk);
    });
    ASSERT_TRUE(Form->actSetDirPatterns->Execute());
    EXPECT_EQ(DirPatternList, (std::vector<std::wstring>{L"Inner"}));
}
