// The main window's folder trees on real folders: the path bars and the status follow the tree
// whose folder changed, the trees' failures and questions reach the user as the program's boxes,
// a new name a folder must not take is refused, and a rename inside a compared folder compares
// again.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_form_Main_TableText.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_AskAction.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_SetFolder.h"
#include "controls/BKMTree.h"

#include "tests/common/ControlPoint.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

class MainTrees : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        for (const TWindowEntry& w : WindowCreationOrder())
            if (std::wstring(w.Global) == L"form_ConfirmSimple") w.Create();
        GeneralCheckContainer &= ~0x01;  // no settings file written on closing
        GeneralCheckContainer |= 0x02;   // the path bars shown
        Form->Show();
        Form->actShowTreesExecute();
        DWORD code = 0;
        for (const std::wstring& d : {Right, Outside, Deep}) ASSERT_TRUE(ForceFolders(d, code));
    }
    void TearDown() override {
        if (DoRun) {
            DoRun->StopAll();
            PumpUntil([] { return !DoRun->IsBusy(); }, 10000);
        }
        TMainFormTest::TearDown();
    }
    // The texts of the boxes shown since the last call, as "caption|text" with the system's
    // text of the error left off.
    std::vector<std::wstring> TakeBoxes() {
        std::vector<std::wstring> shown;
        for (const auto& a : Boxes.Asked) shown.push_back(a.Caption + L"|" + a.Text.substr(0, a.Text.find(L"\r\n")));
        Boxes.Asked.clear();
        return shown;
    }
    // Types a new name into the tree's edit box for its current folder and ends the edit.
    void RenameByTyping(TBKMTree& tree, const std::wstring& name) {
        tree.StartRename();
        HWND edit = TreeView_GetEditControl(tree.Handle());
        ASSERT_TRUE(edit);
        SetWindowTextW(edit, name.c_str());
        TreeView_EndEditLabelNow(tree.Handle(), FALSE);
        // The rename itself runs after the edit's notification.
        PumpUntil([] { return false; }, 200);
    }

    // As the trees give their folders: without the trailing backslash.
    static std::wstring NoDelim(const std::wstring& folder) { return folder.substr(0, folder.size() - 1); }

    TTempDir Dir{L"mtrees"};
    std::wstring Left = Dir / L"Left\\", Right = Dir / L"Right\\", Outside = Dir / L"Outside\\";
    // Too long for a path bar; made before the trees list the folders.
    std::wstring Deep = Left + L"Old\\" + std::wstring(60, L'a') + L"\\" + std::wstring(60, L'b');
    TAnsweringDialogs Boxes;
};

}  // namespace

// Made as the program makes it, the window's path bars already show the folders the trees start
// on, with their icons, before any folder is picked; the left side is the active one.
TEST_F(MainTrees, ThePathBarsShowTheStartFoldersAndTheirIconsFromTheStart) {
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        TBKMTree& tree = left ? *Form->TreeViewL : *Form->TreeViewR;
        TImage& image = left ? Form->imgLeftLine : Form->imgRightLine;
        ASSERT_FALSE(tree.GetSelectedPath().empty());
        EXPECT_TRUE(image.Icon() || !image.Picture().Empty()) << "no icon on the path bar";
        const std::wstring caption = left ? Form->GetLeftTreeCaption() : Form->GetRightTreeCaption();
        EXPECT_NE(caption.find(StripPathDelim(tree.GetSelectedPath())), std::wstring::npos) << WideToUtf8(caption);
    }
    EXPECT_EQ(Form->LeftSideActive, 1);
    KeepPicture(Form->Handle(), L"main_path_bars_at_start");
}

TEST_F(MainTrees, PathBarsAndStatusFollowTheTreeWhoseFolderChanged) {
    Form->TreeViewL->SelectPath(Left + L"Old", nullptr);
    EXPECT_EQ(Form->GetLeftTreeCaption(), L" " + Left + L"Old");
    EXPECT_EQ(Form->LeftSideActive, 1);
    EXPECT_TRUE(Form->GetLeftStatusText().starts_with(L"Created: ")) << WideToUtf8(Form->GetLeftStatusText());
    EXPECT_NE(Form->GetLeftStatusText().find(L"; Modified: "), std::wstring::npos);
    EXPECT_TRUE(Form->imgLeftLine.Icon() || !Form->imgLeftLine.Picture().Empty());

    const std::wstring leftBefore = Form->GetLeftTreeCaption();
    // With neither tree focused (the focused one is always the active side).
    SetFocus(nullptr);
    Form->TreeViewR->SelectPath(Right, nullptr);
    EXPECT_EQ(Form->GetRightTreeCaption(), L" " + NoDelim(Right));
    EXPECT_EQ(Form->LeftSideActive, 0) << "the tree that changed is the active side";
    EXPECT_EQ(Form->GetLeftTreeCaption(), leftBefore);

    // A drive root tells what kind of drive it is.
    Form->TreeViewR->SelectPath(L"C:\\", nullptr);
    const std::wstring drive = Form->TreeViewR->NodeText(Form->TreeViewR->Selected());
    EXPECT_EQ(Form->GetRightStatusText(), L"The disk " + drive + L" cannot be removed from the drive");

    // A path too long for its bar is shortened to fit, and shown whole again when the bar is wide.
    Form->TreeViewL->SelectPath(Deep, nullptr);
    const std::wstring shown = Form->GetLeftTreeCaption();
    EXPECT_NE(shown, L" " + Deep);
    EXPECT_NE(shown.find(L".."), std::wstring::npos) << WideToUtf8(shown);
    TTextMeasure measure(Form->lblLeftPath.Font());
    EXPECT_LE(measure.Width(shown), Form->pnlLeftPath.Width());

    // The table view shows the table's figures in the status bar, never the trees'.
    Form->actShowCompareExecute();
    Form->SetLeftStatusText(L"table");
    Form->TreeViewL->SelectPath(Left, nullptr);
    EXPECT_EQ(Form->GetLeftStatusText(), L"table");
    EXPECT_EQ(Form->GetLeftTreeCaption(), L" " + NoDelim(Left));
    // Back with the trees, the status bar tells about their folders again.
    Form->actShowTreesExecute();
    EXPECT_TRUE(Form->GetLeftStatusText().starts_with(L"Created: ")) << WideToUtf8(Form->GetLeftStatusText());
    EXPECT_EQ(Form->GetRightStatusText(), L"The disk " + drive + L" cannot be removed from the drive");
    // A click on the right path bar is a click into the right tree.
    Form->TreeViewL->SetFocus();
    for (TControl* c : std::initializer_list<TControl*>{&Form->pnlRightPath, &Form->lblRightPath}) {
        Form->TreeViewL->SetFocus();
        const LPARAM at = PointOf(*c, c->Width() / 2, c->Height() / 2);
        SendMessageW(c->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(c->Handle(), WM_LBUTTONUP, 0, at);
        EXPECT_EQ(GetFocus(), Form->TreeViewR->Handle());
    }
}

// A click on a history button opens its tree's history at the button's lower left corner on the
// screen, not at the corner of the panel the button is drawn on.
TEST_F(MainTrees, AHistoryButtonOpensItsMenuUnderItself) {
    ProcessMessages();
    static RECT shown;
    static int ticks;
    for (TBKMSpeedBtn* b : {&Form->spbHistoryL, &Form->spbHistoryR}) {
        SCOPED_TRACE(b->Tag);
        ASSERT_TRUE(b->Showing());
        // The button's corner, from its place in its parent's client area.
        POINT corner{b->Left(), b->Top() + b->Height()};
        ClientToScreen(b->Parent()->Handle(), &corner);
        shown = RECT{-1, -1, -1, -1};
        ticks = 0;
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
            HWND menu = FindWindowW(L"#32768", nullptr);
            if (menu && IsWindowVisible(menu)) GetWindowRect(menu, &shown);
            if (shown.left != -1 || ++ticks > 30) EndMenu();
        });
        {
            TMenuGuard guard((b->Tag == 0 ? Form->TreeViewL : Form->TreeViewR)->Handle());
            SendMessageW(b->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, PointOf(*b, 2, 2));
            SendMessageW(b->Handle(), WM_LBUTTONUP, 0, PointOf(*b, 2, 2));
        }
        KillTimer(nullptr, timer);
        EXPECT_EQ(shown.left, corner.x);
        EXPECT_EQ(shown.top, corner.y);
    }
}

TEST_F(MainTrees, PictureOfThePathBars) {
    Form->TreeViewL->SelectPath(Left + L"Old", nullptr);
    Form->TreeViewR->SelectPath(Right, nullptr);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Form->GetLeftTreeCaption(), L" " + Left + L"Old");
    KeepPicture(Form->Handle(), L"MainTrees_pathbars");
}

TEST_F(MainTrees, FailuresOfTheTreesShowTheirBoxes) {
    struct TCase {
        const wchar_t* Method;
        const wchar_t* A;
        const wchar_t* B;
        const wchar_t* Shown;  // "caption|text", or empty for no box
    };
    const TCase cases[] = {
        {L"rename", L"Old", L"C:\\x\\New", L"Error renaming directory|Renaming directory [Old] to [C:\\x\\New] failed!"},
        {L"RefreshDrives", L"RefreshDrives", L"Internal error 1", L"RefreshDrives|Internal error 1"},
        {L"CheckOutDrive", L"D:\\", L"", L"Brockmyr ZANT: an error occured|On drive D:\\"},
        // Without a text of its own the box shows the system's text of the error alone.
        {L"CheckOutDrive2", L"21", L"", L"internal error! Let us know immediate! GetVolumeInformation err=21|*"},
        {L"ReceiveRootDrives", L"", L"", L"receiveLogicalDrive|*"},
        {L"CreateDir_Exist", L"C:\\x", L"", L"Error creating directory|Directory [C:\\x] already exists!"},
        {L"CreateDir_Error", L"C:\\x", L"", L"Error creating directory|Directory [C:\\x] is not created!"},
        {L"DeleteDir_Error", L"C:\\x", L"", L"Failed to delete folder|Directory [C:\\x] is not deleted!"},
        {L"ProcessMessages", L"", L"", L""},
        {L"DriveCaptionChange", L"Q:\\", L"Nothing", L""},
        {L"unknown", L"a", L"b", L""},
        {L"Rename", L"a", L"b", L""},  // the methods are matched exactly
    };
    for (const TCase& c : cases) {
        Form->TreeViewL->OnAlert(c.Method, 5, c.A, c.B);
        std::vector<std::wstring> expected;
        if (*c.Shown) expected.push_back(c.Shown);
        if (!expected.empty() && expected[0].back() == L'*') expected[0].replace(expected[0].size() - 1, 1, SysErrorText(5));
        EXPECT_EQ(TakeBoxes(), expected) << WideToUtf8(c.Method);
    }

    // A real failure of the tree reaches the same box, with the system's text of the error.
    Form->TreeViewR->SelectPath(Left, nullptr);
    Form->TreeViewR->CreateFolder(Left, L"Old", false);
    ASSERT_EQ(Boxes.Asked.size(), 1u);
    EXPECT_EQ(Boxes.Asked[0].Caption, L"Error creating directory");
    EXPECT_EQ(Boxes.Asked[0].Text, L"Directory [" + Left + L"Old] already exists!\r\n" + SysErrorText(183));
}

TEST_F(MainTrees, DeletingAFolderAsksFirstAndKeepsItOnCancel) {
    Form->TreeViewL->SelectPath(Left + L"Old", nullptr);
    for (bool ok : {false, true}) {
        std::wstring caption, text;
        WhenShown(*form_ConfirmSimple, [&] {
            caption = form_ConfirmSimple->Caption();
            text = form_ConfirmSimple->lblInfo.Caption();
            ClickButton(ok ? form_ConfirmSimple->btnOk : form_ConfirmSimple->btnCancel);
        });
        EXPECT_EQ(Form->TreeViewL->DeleteFolder(), ok);
        EXPECT_EQ(caption, L"Delete directory");
        EXPECT_EQ(text, L"Do you really want to delete directory [Old] ?");
        EXPECT_EQ(FolderExists(Left + L"Old"), !ok);
    }
    EXPECT_TRUE(TakeBoxes().empty());
    // Other questions of the tree are answered yes without asking.
    EXPECT_TRUE(Form->TreeViewL->OnRequest(L"SomethingElse", L"x"));
}

TEST_F(MainTrees, NewFolderNamesThatCannotBeTakenAreRefused) {
    TBKMTree& tree = *Form->TreeViewL;
    tree.SelectPath(Left + L"Old", nullptr);
    for (const wchar_t* bad : {L"a:b", L"a*b", L"a?b", L"a\"b", L"a<b", L"a>b", L"a|b", L"a/b"}) {
        RenameByTyping(tree, bad);
        EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>{ApplicationTitle + std::wstring(L"|") + Lang(TLang::unusedRename)})
            << WideToUtf8(bad);
        EXPECT_TRUE(FolderExists(Left + L"Old")) << WideToUtf8(bad);
    }
    // A drive's label is not a folder name.
    TTreeNode root = tree.RootNode();
    std::wstring text = L"NewLabel";
    tree.OnEdited(root, text);
    EXPECT_EQ(text, tree.NodeText(root));
    EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>{ApplicationTitle + std::wstring(L"|Label of device can't be renamed!")});

    RenameByTyping(tree, L"Fine");
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_TRUE(FolderExists(Left + L"Fine"));
    EXPECT_FALSE(FolderExists(Left + L"Old"));
    EXPECT_EQ(Form->GetLeftTreeCaption(), L" " + Left + L"Fine");
}

TEST_F(MainTrees, ARenameInsideAComparedFolderComparesAgain) {
    ASSERT_TRUE(WriteTestFile(Left + L"Old\\f.txt", "x"));
    ASSERT_TRUE(CreateDirectoryW((Outside + L"Far").c_str(), nullptr));
    TMessageRecorder recorder;
    ASSERT_TRUE(ComparePairToEnd(Left, Right, recorder));
    // A refresh puts a new store in place of the old one: it is asked for anew each time.
    auto store = [] { return DoRun->ScanData.get(); };
    const uint32_t files = store()->lstFile.Count();

    // Elsewhere: the comparison stays as it was, though the left side has a new file meanwhile.
    ASSERT_TRUE(WriteTestFile(Left + L"new.txt", "y"));
    Form->TreeViewR->SelectPath(Outside + L"Far", nullptr);
    RenameByTyping(*Form->TreeViewR, L"Farther");
    ASSERT_TRUE(FolderExists(Outside + L"Farther"));
    ASSERT_TRUE(PumpUntil([] { return !DoRun->IsBusy(); }));
    EXPECT_EQ(store()->lstFile.Count(), files);

    Form->TreeViewL->SelectPath(Left + L"Old", nullptr);
    RenameByTyping(*Form->TreeViewL, L"Renamed");
    ASSERT_TRUE(FolderExists(Left + L"Renamed"));
    ASSERT_TRUE(PumpUntil([] { return !DoRun->IsBusy(); }));
    EXPECT_EQ(store()->lstFile.Count(), files + 1) << "compared again, with the new file";
    bool renamedShown = false;
    for (uint32_t i = 0; i < store()->lstDir.Count(); ++i)
        renamedShown |= UpperCopy(store()->DirName(i)) == L"RENAMED";
    EXPECT_TRUE(renamedShown);
    EXPECT_TRUE(TakeBoxes().empty());
}

// ---------------------------------------------------------------- tree commands

namespace {

class MainTreeCommands : public MainTrees {
protected:
    void SetUp() override {
        MainTrees::SetUp();
        for (const TWindowEntry& w : WindowCreationOrder())
            for (const wchar_t* name : {L"form_SetFolder", L"form_AskForAction"})
                if (std::wstring(w.Global) == name) w.Create();
        RecompareCheckContainer = 0;
    }
    void TearDown() override {
        TPopupMenu::ChooseForTest = nullptr;
        MainTrees::TearDown();
    }
    // The tree on a folder with the focus, as a click leaves it.
    void FocusOn(TBKMTree& tree, const std::wstring& folder) {
        tree.SelectPath(folder, nullptr);
        ASSERT_EQ(UpperCopy(AppendPathDelim(tree.GetSelectedPath())), UpperCopy(AppendPathDelim(folder)));
        SetFocus(tree.Handle());
        ASSERT_TRUE(tree.Focused());
        Form->UpdateActions();
    }
    // Opens the trees' menu and chooses the item of that caption; what runs while it is open comes first.
    void ChooseInTreeMenu(const std::wstring& caption, const std::function<void()>& whileOpen = {}) {
        TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
            if (whileOpen) whileOpen();
            for (int i = 0; i < menu.Items().Count(); ++i)
                if (menu.Items().Item(i).Caption() == caption) return &menu.Items().Item(i);
            ADD_FAILURE() << WideToUtf8(caption) << " is not in the menu";
            return nullptr;
        };
        Form->pupTree.Popup(Form->Handle(), 0, 0);
        TPopupMenu::ChooseForTest = nullptr;
    }
    // Answers the new-folder dialog with a name and a place, or cancels it (empty name).
    void AnswerNewFolder(const std::wstring& name, bool beside) {
        WhenShown(*form_SetFolder, [name, beside] {
            if (name.empty()) {
                ClickButton(form_SetFolder->btnCancel);
                return;
            }
            form_SetFolder->cmbPath.SetText(name);
            (beside ? form_SetFolder->rbtSibling : form_SetFolder->rbtChildren).SetChecked(true);
            ClickButton(form_SetFolder->btnOk);
        });
    }
    void AnswerDelete(bool ok) {
        WhenShown(*form_ConfirmSimple, [ok] { ClickButton(ok ? form_ConfirmSimple->btnOk : form_ConfirmSimple->btnCancel); });
    }
};

}  // namespace

TEST_F(MainTreeCommands, NewFoldersGoBelowOrBesideTheActiveTreesFolder) {
    ASSERT_NO_FATAL_FAILURE(FocusOn(*Form->TreeViewR, Right));
    ASSERT_TRUE(Form->actCreateDir->Enabled());
    AnswerNewFolder(L"Below", false);
    Form->actCreateDir->Execute();
    EXPECT_TRUE(FolderExists(Right + L"Below"));
    EXPECT_EQ(Form->TreeViewR->GetSelectedPath(), Right + L"Below");
    EXPECT_EQ(Form->GetRightTreeCaption(), L" " + Right + L"Below");

    ASSERT_NO_FATAL_FAILURE(FocusOn(*Form->TreeViewR, Right + L"Below"));
    AnswerNewFolder(L"Beside", true);
    Form->actCreateDir->Execute();
    EXPECT_TRUE(FolderExists(Right + L"Beside"));

    ASSERT_NO_FATAL_FAILURE(FocusOn(*Form->TreeViewR, Right + L"Below"));
    AnswerNewFolder(L"", false);
    Form->actCreateDir->Execute();
    EXPECT_EQ(ListFolders(Right).size(), 2u) << "a cancelled dialog makes no folder";
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_FALSE(FolderExists(Left + L"Below")) << "the left tree was not the active one";
}

TEST_F(MainTreeCommands, DeletingAFolderAsksAndThenChecksOrComparesTheComparedFolders) {
    ASSERT_TRUE(WriteTestFile(Left + L"Old\\f.txt", "x"));
    ASSERT_TRUE(CreateDirectoryW((Right + L"Old").c_str(), nullptr));
    TMessageRecorder recorder;
    ASSERT_TRUE(ComparePairToEnd(Left, Right, recorder));
    const uint32_t files = DoRun->ScanData->lstFile.Count();

    // Cancelled: nothing is deleted.
    ASSERT_NO_FATAL_FAILURE(FocusOn(*Form->TreeViewL, Left + L"Old"));
    AnswerDelete(false);
    Form->actDeleteDir->Execute();
    EXPECT_TRUE(FolderExists(Left + L"Old"));

    // Without the option the comparison is only checked: its folders are there, it stays.
    ASSERT_NO_FATAL_FAILURE(FocusOn(*Form->TreeViewL, Left + L"Old"));
    AnswerDelete(true);
    Form->actDeleteDir->Execute();
    EXPECT_FALSE(PathExists(Left + L"Old"));
    EXPECT_EQ(DoRun->ScanData->lstFile.Count(), files);
    EXPECT_FALSE(DoRun->IsBusy());

    // With it, the comparison is made again.
    RecompareCheckContainer = 0x02;
    // It is made again on every activation too, which other programs on the display bring at any
    // time (the focus asked for brings one), and the folder is not deleted while it runs.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(PumpUntil([] { return !DoRun->IsBusy(); }));
        ASSERT_NO_FATAL_FAILURE(FocusOn(*Form->TreeViewR, Right + L"Old"));
        if (!DoRun->IsBusy()) break;
    }
    ASSERT_FALSE(DoRun->IsBusy());
    AnswerDelete(true);
    Form->actDeleteDir->Execute();
    EXPECT_FALSE(PathExists(Right + L"Old"));
    ASSERT_TRUE(PumpUntil([] { return !DoRun->IsBusy(); }));
    EXPECT_EQ(DoRun->ScanData->lstFile.Count(), 0u);
    EXPECT_TRUE(TakeBoxes().empty());

    // A compared root deleted: the check finds it gone, says so and drops the comparison.
    RecompareCheckContainer = 0;
    ASSERT_NO_FATAL_FAILURE(FocusOn(*Form->TreeViewL, NoDelim(Left)));
    AnswerDelete(true);
    Form->actDeleteDir->Execute();
    EXPECT_FALSE(PathExists(Left));
    EXPECT_EQ(TakeBoxes().size(), 1u);
    EXPECT_EQ(DoRun->ScanData->lstDir.Count(), 0u);
}

TEST_F(MainTreeCommands, F8InTheTableAsksAboutTheTablesFilesAndNeverTheTreesFolder) {
    ASSERT_TRUE(WriteTestFile(Left + L"f.txt", "x"));
    TMessageRecorder recorder;
    ASSERT_TRUE(ComparePairToEnd(Left, Right, recorder));
    Form->TreeViewL->SelectPath(Left + L"Old", nullptr);
    Form->actShowCompareExecute();
    Form->ShowComparisonRows();
    DoRun->ScanData->SetRowSelected(1, true);
    SetFocus(Form->SG1->Handle());
    Form->UpdateActions();
    ASSERT_TRUE(Form->actDeleteDir->Enabled());
    std::wstring asked;
    WhenShown(*form_ConfirmSimple, [&] {
        asked = form_ConfirmSimple->lblInfo.Caption();
        ClickButton(form_ConfirmSimple->btnCancel);
    });
    Form->actDeleteDir->Execute();
    EXPECT_NE(asked.find(L"f.txt"), std::wstring::npos) << WideToUtf8(asked);
    EXPECT_TRUE(FolderExists(Left + L"Old"));
    EXPECT_TRUE(PathExists(Left + L"f.txt"));
}

TEST_F(MainTreeCommands, UpSamePathsCollapseAndTheTreeSwitches) {
    ASSERT_NO_FATAL_FAILURE(FocusOn(*Form->TreeViewL, Deep));
    Form->actUp->Execute();
    EXPECT_EQ(Form->TreeViewL->GetSelectedPath(), ExtractParentFolder(Deep).substr(0, ExtractParentFolder(Deep).size() - 1));

    Form->UpdateActions();
    ASSERT_TRUE(Form->actSynchronizePath->Enabled());
    Form->actSynchronizePath->Execute();
    EXPECT_EQ(UpperCopy(Form->TreeViewR->GetSelectedPath()), UpperCopy(Form->TreeViewL->GetSelectedPath()));
    EXPECT_EQ(Form->LeftSideActive, 1) << "the focused tree stays the active side";
    Form->UpdateActions();
    EXPECT_FALSE(Form->actSynchronizePath->Enabled()) << "both trees show the same folder";

    Form->actCollapse->Execute();
    TBKMTree& tree = *Form->TreeViewL;
    for (TTreeNode n = tree.RootNode(); n; n = tree.NextNode(n)) EXPECT_FALSE(tree.IsExpanded(n));
    EXPECT_FALSE(tree.ParentNode(tree.Selected())) << "the selection went up to its drive";
    EXPECT_EQ(Form->GetLeftTreeCaption(), L" " + tree.GetSelectedPath());

    // The switches follow the side that has the focus.
    const int32_t before = TreesCheckContainer;
    Form->actSingleClick->Execute();
    Form->actAutoExpand->Execute();
    EXPECT_EQ(TreesCheckContainer, before ^ 0x03);
    EXPECT_EQ(tree.HotTrack(), (TreesCheckContainer & 0x01) != 0);
    EXPECT_EQ(tree.AutoExpand(), (TreesCheckContainer & 0x02) != 0);
    EXPECT_EQ(Form->actSingleClick->Checked(), (TreesCheckContainer & 0x01) != 0);
    ASSERT_NO_FATAL_FAILURE(FocusOn(*Form->TreeViewR, Right));
    Form->actSingleClick->Execute();
    EXPECT_EQ(TreesCheckContainer, before ^ 0x07);
    EXPECT_EQ(Form->TreeViewR->HotTrack(), (TreesCheckContainer & 0x04) != 0);
    TreesCheckContainer = before;
}

TEST_F(MainTreeCommands, AFolderCommandOfTheTreesMenuWorksOnTheFolderTheMenuWasOpenedOn) {
    ASSERT_NO_FATAL_FAILURE(FocusOn(*Form->TreeViewL, Left + L"Old"));
    Form->TreeViewR->SelectPath(Right, nullptr);
    // While the menu is open the tree's selection moves on (a refresh may move it).
    ChooseInTreeMenu(Form->actSynchronizePath->Caption(),
                     [&] { Form->TreeViewL->SelectPath(NoDelim(Outside), nullptr); });
    EXPECT_EQ(UpperCopy(Form->TreeViewR->GetSelectedPath()), UpperCopy(Left + L"Old"));
    EXPECT_EQ(Form->TreeViewL->GetSelectedPath(), NoDelim(Outside)) << "afterwards the tree works on its selection";

    ChooseInTreeMenu(Form->actDeleteDir->Caption(), [&] {
        Form->TreeViewL->SelectPath(NoDelim(Left), nullptr);
        AnswerDelete(true);
    });
    EXPECT_FALSE(PathExists(Outside));
    EXPECT_TRUE(FolderExists(Left));
}

TEST_F(MainTreeCommands, PropertiesAndExploreGoToTheShellForTheTreesFolderOrTheTablesFile) {
    ASSERT_TRUE(WriteTestFile(Left + L"only.txt", "x"));
    ASSERT_TRUE(WriteTestFile(Left + L"both.txt", "x"));
    ASSERT_TRUE(WriteTestFile(Right + L"both.txt", "yy"));
    std::vector<std::wstring> calls;
    TShellExecuteCapture capture(nullptr, [&](SHELLEXECUTEINFOW& info) {
        calls.push_back(std::wstring(info.lpVerb) + L" " + (info.lpFile ? info.lpFile : L""));
        info.hInstApp = reinterpret_cast<HINSTANCE>(42);
        return true;
    });
    ASSERT_NO_FATAL_FAILURE(FocusOn(*Form->TreeViewL, Left + L"Old"));
    Form->actProperties->Execute();
    Form->actExplore->Execute();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], L"properties " + Left + L"Old");
    EXPECT_EQ(calls[1], L"explore " + Left + L"Old\\");

    TMessageRecorder recorder;
    ASSERT_TRUE(ComparePairToEnd(Left, Right, recorder));
    Form->actShowCompareExecute();
    Form->ShowComparisonRows();
    auto rowOf = [](const std::wstring& name) {
        TScanData& s = *DoRun->ScanData;
        for (int32_t row = 1; row <= s.RowCount(); ++row)
            if (s.RowHasFile(row, true) && s.GetRowFileName(row, true) == name) return row;
        return 0;
    };
    struct TCase {
        const wchar_t* Name;
        TAction* Action;
        int Answer;  // the button of the question which file, 0 when none is asked
        std::wstring Call;
    };
    const TCase cases[] = {
        {L"only.txt", Form->actProperties, 0, L"properties " + Left + L"only.txt"},
        {L"only.txt", Form->actExplore, 0, L"explore " + Left},
        {L"both.txt", Form->actProperties, mrNo, L"properties " + Right + L"both.txt"},
        {L"both.txt", Form->actExplore, mrYes, L"explore " + Left},
        {L"both.txt", Form->actProperties, mrCancel, L""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Name) + " " + WideToUtf8(c.Action->Caption()));
        calls.clear();
        Form->SG1->SetCursorRow(rowOf(c.Name));
        SetFocus(Form->SG1->Handle());
        bool asked = false;
        if (c.Answer)
            WhenShown(*form_AskForAction, [&] {
                asked = true;
                ClickButton(c.Answer == mrYes   ? form_AskForAction->btnLAction
                            : c.Answer == mrNo ? form_AskForAction->btnRAction
                                               : form_AskForAction->btnCancel);
            });
        Form->UpdateActions();
        c.Action->Execute();
        EXPECT_EQ(asked, c.Answer != 0);
        EXPECT_EQ(calls, c.Call.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.Call});
    }

    // A file gone since the comparison is not explored; a shell failure is reported.
    calls.clear();
    DeleteFileW((Left + L"only.txt").c_str());
    Form->SG1->SetCursorRow(rowOf(L"only.txt"));
    SetFocus(Form->SG1->Handle());
    Form->actExplore->Execute();
    EXPECT_TRUE(calls.empty());
    TShellExecuteCapture failing(nullptr, [](SHELLEXECUTEINFOW& info) {
        info.hInstApp = reinterpret_cast<HINSTANCE>(2);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    });
    Form->SG1->SetCursorRow(rowOf(L"both.txt"));
    SetFocus(Form->SG1->Handle());
    WhenShown(*form_AskForAction, [] { ClickButton(form_AskForAction->btnLAction); });
    Form->actProperties->Execute();
    ASSERT_EQ(Boxes.Asked.size(), 1u);
    EXPECT_EQ(Boxes.Asked[0].Caption, L"Properties");
    EXPECT_TRUE(Boxes.Asked[0].Text.starts_with(L"An error with the file \r\n\r\n" + Left + L"both.txt\r\n\r\n" +
                                                 ShellExecuteErrorText(2)));
}
