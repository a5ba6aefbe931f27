// The main window's folder commands and the dialogs behind them: each dialog is made in its place
// of the program's order, bound to the settings it edits; the removal of empty folders runs from
// its settings, and the attribute change reaches exactly the selected files of the table.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_ChangeAttr.h"
#include "dialogs/ZANT_form_CopyTo.h"
#include "dialogs/ZANT_form_FilterTree.h"
#include "dialogs/ZANT_form_FolderTree.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_RemoveEmpty.h"
#include "dialogs/ZANT_form_RemoveEmpty_Progress.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_FileSystem.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/engine/JobTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// The main window and every later window, made as the program entry makes them.
class MainFolders : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        // Those of these commands, with the question and progress windows they use.
        const std::vector<std::wstring> made = {L"form_CopyTo", L"form_ConfirmCopy", L"form_ConfirmSimple",
                                                L"form_OperationProgress", L"form_ChangeAttr", L"form_FolderTree",
                                                L"form_RemoveEmpty", L"form_FilterTree",
                                                L"form_RemoveEmpty_Progress", L"form_OperationInfo"};
        for (const TWindowEntry& w : WindowCreationOrder())
            if (std::find(made.begin(), made.end(), w.Global) != made.end()) w.Create();
    }
};

}  // namespace

TEST_F(MainFolders, TheFolderDialogsAreMadeBoundToTheProgramsSettings) {
    ASSERT_TRUE(form_CopyTo && form_ChangeAttr && form_FolderTree && form_RemoveEmpty && form_FilterTree &&
                form_RemoveEmpty_Progress);
    EXPECT_EQ(form_CopyTo->History, &CopyToHistory);
    EXPECT_EQ(form_ChangeAttr->Target, ChangeAttrSet.get());
    EXPECT_EQ(form_RemoveEmpty->History, &RemoveEmptyHistory);
    EXPECT_EQ(form_RemoveEmpty_Progress->Settings, RemoveEmpty.get());
    for (const wchar_t* name : {L"form_CopyTo", L"form_ChangeAttr", L"form_FolderTree", L"form_RemoveEmpty",
                                L"form_FilterTree", L"form_RemoveEmpty_Progress"}) {
        bool listed = false;
        for (const TWindowEntry& w : WindowCreationOrder()) listed = listed || std::wstring(w.Global) == name;
        EXPECT_TRUE(listed) << WideToUtf8(name);
    }
}

namespace {

// The folder commands on real folders, with the window's own store.
class MainFolderCommands : public MainFolders {
protected:
    void SetUp() override {
        MainFolders::SetUp();
        QuietJobSettings(*Form, Logs.Path());
        RemoveEmptyHistory.clear();
    }
    void TearDown() override {
        DoRun->StopAll();
        DoRun->ScanFinished();
        MainFolders::TearDown();
    }
    void Compare(const std::wstring& left, const std::wstring& right) {
        ASSERT_TRUE(ComparePairToEnd(left, right, Recorder));
    }
    TScanData& Store() { return *DoRun->ScanData; }
    void Select(const std::wstring& name) {
        for (int32_t row = 1; row <= Store().RowCount(); ++row)
            for (bool left : {true, false})
                if (Store().RowHasFile(row, left) && Store().GetRowFileName(row, left) == name)
                    Store().SetRowSelected(row, true);
    }
    static DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

    TMessageRecorder Recorder;
    TAnsweringDialogs Boxes;
    TTempDir Left{L"mfl"}, Right{L"mfr"}, Logs{L"mflog"};
};

}  // namespace

TEST_F(MainFolderCommands, RemoveEmptyRunsTheRemovalOfTheFolderChosenInItsSettings) {
    TTempDir dir(L"mfrm");
    const std::wstring main = dir / L"Main";
    DWORD code = 0;
    ASSERT_TRUE(ForceFolders(main + L"\\Empty\\Deeper", code));
    ASSERT_TRUE(WriteTestFile(main + L"\\Full\\f.txt", "x"));
    // Cancelled: nothing is removed and the settings stay.
    RemoveEmpty->MainFolder = L"C:\\Before";
    WhenShown(*form_RemoveEmpty, [&] {
        form_RemoveEmpty->cmbMainFolder.SetText(main);
        Press(*form_RemoveEmpty, form_RemoveEmpty->btnCancel);
    });
    Form->actRemoveEmptyExecute();
    EXPECT_TRUE(FolderExists(main + L"\\Empty\\Deeper"));
    EXPECT_EQ(RemoveEmpty->MainFolder, L"C:\\Before");
    // Started: the progress window runs the removal of the folder typed.
    bool progressShown = false;
    WhenShown(*form_RemoveEmpty, [&] {
        form_RemoveEmpty->cmbMainFolder.SetText(main);
        form_RemoveEmpty->chkSubfolders.SetChecked(true);
        Press(*form_RemoveEmpty, form_RemoveEmpty->btnStart);
    });
    WhenShown(*form_RemoveEmpty_Progress, [&] {
        progressShown = true;
        EXPECT_TRUE(PumpUntil([] { return form_RemoveEmpty_Progress->btnCancel.Caption() == L"Close"; }));
        Press(*form_RemoveEmpty_Progress, form_RemoveEmpty_Progress->btnCancel);
    });
    Form->actRemoveEmptyExecute();
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(FolderExists(main + L"\\Empty"));
    EXPECT_TRUE(FolderExists(main + L"\\Full"));
    EXPECT_EQ(RemoveEmpty->MainFolder, main);
    ASSERT_FALSE(RemoveEmptyHistory.empty());
    EXPECT_EQ(RemoveEmptyHistory.front(), main);
}

namespace {

// A click of the left button on the node's check image, as the mouse gives it.
bool ClickCheckImage(TTreeView& tree, TTreeNode node) {
    const RECT text = tree.NodeRect(node, true);
    const int y = (text.top + text.bottom) / 2;
    for (int x = text.left - 1; x >= 0; --x) {
        TTreeNode at = nullptr;
        if ((tree.HitTest(x, y, &at) & TVHT_ONITEMSTATEICON) && at == node) {
            SendMessageW(tree.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            SendMessageW(tree.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            return true;
        }
    }
    return false;
}

}  // namespace

// The tree that picks the folders of a removal: the main folder itself, given or ticked, is a
// choice like its folders (its line "\*.*" stands for all of it) and comes back after OK instead of
// being dropped, which lost an exclusion of everything and so removed what it kept; a line that
// names no folder stays as it is; a folder that cannot be opened stays in its place and is told.
TEST_F(MainFolderCommands, TheRemovalsFolderTreeKeepsTheMainFolderAndTellsAFolderItCannotOpen) {
    TTempDir dir(L"mfroot");
    const std::wstring main = dir / L"Main";
    ASSERT_TRUE(CreateDirectoryW(main.c_str(), nullptr));
    DWORD code = 0;
    ASSERT_TRUE(ForceFolders(main + L"\\Empty\\Deeper", code));
    ASSERT_TRUE(ForceFolders(main + L"\\Locked\\Inner", code));
    TFaultyFileSystem faulty;
    faulty.Fail(TFsCall::FindFirst, L"\\Main\\Locked\\", ERROR_ACCESS_DENIED);
    DoRun->FileSystem = &faulty;
    struct TRestore {
        ~TRestore() { DoRun->FileSystem = &DefaultFileSystem(); }
    } restore;
    std::wstring excludeAfter, includeAfter;
    bool started = false;
    WhenShown(*form_RemoveEmpty, [&] {
        Tform_RemoveEmpty& r = *form_RemoveEmpty;
        r.cmbMainFolder.SetText(main);
        r.chkSubfolders.SetChecked(true);
        r.memExclude.SetText(L"\\*.*\r\n*.*");
        // The main folder given: shown ticked, and kept.
        WhenShown(*form_FilterTree, [&] {
            Tform_FilterTree& t = *form_FilterTree;
            [&] {
                TTreeNode root = t.treeSource.RootNode();
                ASSERT_TRUE(root);
                EXPECT_EQ(t.NodeState(root), csSelected);
                EXPECT_EQ(t.treeSource.StateIndex(root), 2);
                TTreeNode locked = t.FindNode(main + L"\\Locked");
                ASSERT_TRUE(locked);
                t.treeSource.SetSelected(locked);
                ASSERT_TRUE(PressKeyInActiveForm(t, t.treeSource.Handle(), VK_RIGHT));
                ASSERT_EQ(Boxes.Asked.size(), 1u);
                EXPECT_EQ(Boxes.Asked[0].Caption, t.Caption());
                EXPECT_NE(Boxes.Asked[0].Text.find(main + L"\\Locked"), std::wstring::npos);
                EXPECT_NE(Boxes.Asked[0].Text.find(SysErrorText(ERROR_ACCESS_DENIED)), std::wstring::npos);
                EXPECT_EQ(t.FindNode(main + L"\\Locked"), locked);
                EXPECT_FALSE(t.treeSource.IsExpanded(locked));
                EXPECT_TRUE(t.treeSource.FirstChild(locked));
            }();
            Press(t, t.btnOk);
        });
        r.btnTreeExclude.Click();
        excludeAfter = r.memExclude.Text();
        // The main folder ticked with the mouse.
        faulty.Clear();
        WhenShown(*form_FilterTree, [&] {
            Tform_FilterTree& t = *form_FilterTree;
            EXPECT_TRUE(ClickCheckImage(t.treeSource, t.treeSource.RootNode()));
            EXPECT_EQ(t.NodeState(t.treeSource.RootNode()), csSelected);
            Press(t, t.btnOk);
        });
        r.btnTreeInclude.Click();
        includeAfter = r.memInclude.Text();
        Press(r, r.btnStart);
    });
    WhenShown(*form_RemoveEmpty_Progress, [&] {
        started = true;
        EXPECT_TRUE(PumpUntil([] { return form_RemoveEmpty_Progress->btnCancel.Caption() == L"Close"; }));
        Press(*form_RemoveEmpty_Progress, form_RemoveEmpty_Progress->btnCancel);
    });
    Form->actRemoveEmptyExecute();
    EXPECT_EQ(excludeAfter, L"\\*.*\r\n*.*");
    EXPECT_EQ(includeAfter, L"\\*.*");
    EXPECT_EQ(Boxes.Asked.size(), 1u);
    EXPECT_TRUE(started);
    EXPECT_EQ(RemoveEmpty->ExcludeMasks, (std::vector<std::wstring>{L"\\*.*", L"*.*"}));
    EXPECT_EQ(RemoveEmpty->IncludeMasks, (std::vector<std::wstring>{L"\\*.*"}));
    // Everything excluded: nothing removed.
    EXPECT_TRUE(FolderExists(main + L"\\Empty\\Deeper"));
    EXPECT_TRUE(FolderExists(main + L"\\Locked\\Inner"));
}

TEST_F(MainFolderCommands, ChangeAttributesGivesOnlyTheSelectedFilesTheChosenAttributes) {
    for (const wchar_t* n : {L"a.txt", L"both.txt"}) ASSERT_TRUE(WriteTestFile(Left / n, "left"));
    for (const wchar_t* n : {L"both.txt", L"c.txt"}) ASSERT_TRUE(WriteTestFile(Right / n, "right side"));
    Compare(Left.Path(), Right.Path());
    Form->UpdateActions();
    EXPECT_FALSE(Form->actChangeAttributes->Enabled());  // nothing selected
    Select(L"a.txt");
    Select(L"both.txt");
    Form->UpdateActions();
    ASSERT_TRUE(Form->actChangeAttributes->Enabled());
    std::wstring shown;
    WhenShown(*form_ChangeAttr, [&] {
        shown = form_ChangeAttr->Source.chkSourcePathL.Caption();
        form_ChangeAttr->chkHidden.SetState(TCheckBoxState::cbChecked);
        Press(*form_ChangeAttr, form_ChangeAttr->btnOk);
    });
    Form->actChangeAttributesExecute();
    EXPECT_EQ(shown, L"Left side: Change 2 files, total size: 8 bytes");
    for (const std::wstring& changed : {Left / L"a.txt", Left / L"both.txt", Right / L"both.txt"}) {
        SCOPED_TRACE(WideToUtf8(changed));
        EXPECT_TRUE(Attributes(changed) & FILE_ATTRIBUTE_HIDDEN);
    }
    EXPECT_FALSE(Attributes(Right / L"c.txt") & FILE_ATTRIBUTE_HIDDEN);  // not selected
    EXPECT_FALSE(DoRun->ChangeAttrSlot.Set());  // the job was handed on
    EXPECT_FALSE(Form->StoreBusy());
}

namespace {

bool GStuck = false;
// The way out for a progress window that nothing closes: the test fails instead of hanging.
void CALLBACK CloseStuckProgress(HWND, UINT, UINT_PTR, DWORD) {
    if (!form_OperationProgress->Visible()) return;
    GStuck = true;
    form_OperationProgress->MayClose = true;
    form_OperationProgress->Close();
}

}  // namespace

// A job whose end message could not be posted has still ended: its progress window closes and
// the job is handed on, for the attribute change as for a file operation.
TEST_F(MainFolderCommands, AJobWhoseEndMessageIsLostStillClosesItsProgressWindow) {
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    TTempDir dest(L"mfdest");
    const struct {
        const char* Name;
        std::function<void()> Run;
    } cases[] = {
        {"attribute change",
         [&] {
             WhenShown(*form_ChangeAttr, [&] {
                 form_ChangeAttr->chkArchive.SetState(TCheckBoxState::cbChecked);
                 Press(*form_ChangeAttr, form_ChangeAttr->btnOk);
             });
             Form->actChangeAttributesExecute();
         }},
        {"Copy To",
         [&] {
             WhenShown(*form_CopyTo, [&] {
                 form_CopyTo->edtDestination.SetText(dest.Path());
                 Press(*form_CopyTo, form_CopyTo->btnOk);
             });
             Form->actCopyToExecute();
         }},
    };
    Compare(Left.Path(), Right.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Select(L"a.txt");
        Form->UpdateActions();
        GStuck = false;
        PostFinishedCall = RefuseEndMessage;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20000, CloseStuckProgress);
        c.Run();
        KillTimer(nullptr, timer);
        PostFinishedCall = PostMessageW;
        EXPECT_FALSE(GStuck) << "the progress window stayed open";
        EXPECT_FALSE(form_OperationProgress->Visible());
        EXPECT_FALSE(DoRun->ChangeAttrSlot.Set());
        EXPECT_FALSE(DoRun->OperationSlot.Set());
        EXPECT_FALSE(Form->StoreBusy());
    }
    EXPECT_TRUE(Attributes(Left / L"a.txt") & FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_NE(GetFileAttributesW((dest / L"a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

namespace {

int GAttrSounds = 0;
BOOL WINAPI CountAttrSound(LPCWSTR, HMODULE, DWORD) {
    ++GAttrSounds;
    return TRUE;
}

}  // namespace

// An attribute change that ends while the program is in the background sounds once, when the
// finishing sound is asked for; in front it does not.
TEST_F(MainFolderCommands, AnAttributeChangeEndingInTheBackgroundSounds) {
    const auto systemSound = Tform_Main::PlaySoundCall;
    Tform_Main::PlaySoundCall = CountAttrSound;
    bool active = true;
    DialogEnv.ApplicationActive = [&] { return active; };
    const struct {
        int32_t General;
        bool Active;
        int Sounds;
    } cases[] = {{0x20, false, 1}, {0x20, true, 0}, {0, false, 0}};
    ASSERT_TRUE(WriteTestFile(Left / L"a.txt", "a"));
    Compare(Left.Path(), Right.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "general " << c.General << " active " << c.Active);
        Select(L"a.txt");
        Form->UpdateActions();
        ASSERT_TRUE(Form->actChangeAttributes->Enabled());
        GeneralCheckContainer = (GeneralCheckContainer & ~0x20) | c.General;
        active = c.Active;
        GAttrSounds = 0;
        WhenShown(*form_ChangeAttr, [&] {
            form_ChangeAttr->chkArchive.SetState(TCheckBoxState::cbChecked);
            Press(*form_ChangeAttr, form_ChangeAttr->btnOk);
        });
        Form->actChangeAttributesExecute();
        EXPECT_FALSE(Form->StoreBusy());
        EXPECT_EQ(GAttrSounds, c.Sounds);
    }
    DialogEnv.ApplicationActive = nullptr;
    Tform_Main::PlaySoundCall = systemSound;
}
