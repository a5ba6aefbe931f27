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
#include "dialogs/ZANT_form_ConfirmSimple.h"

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

TEST_F(MainTrees, PathBarsAndStatusFollowTheTreeWhoseFolderChanged) {
    Form->TreeViewL->SelectPath(Left + L"Old", nullptr);
    EXPECT_EQ(Form->GetLeftTreeCaption(), L" " + Left + L"Old");
    EXPECT_EQ(Form->LeftSideActive, 1);
    EXPECT_TRUE(Form->GetLeftStatusText().starts_with(L"Created: ")) << WideToUtf8(Form->GetLeftStatusText());
    EXPECT_NE(Form->GetLeftStatusText().find(L"; Modified: "), std::wstring::npos);
    EXPECT_TRUE(Form->imgLeftLine.Icon() || !Form->imgLeftLine.Picture().Empty());

    const std::wstring leftBefore = Form->GetLeftTreeCaption();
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
