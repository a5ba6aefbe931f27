// The folder tree that makes folder exclude patterns: the drives are there whatever the shell
// says about renaming them, a walk to a folder answers true only where it reached the folder
// itself, and the ticked folders give their names, each once, to the filter after OK only.
#include "dialogs/ZANT_form_FolderTree.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace {

using Strings = std::vector<std::wstring>;

struct TFolderTreeFixture {
    TTempDir dir{L"foldertree"};
    std::wstring main = dir / L"Main";
    Tform_FolderTree f;
    TFolderFilter filter;
    TAnsweringDialogs dialogs;
    TFolderTreeFixture() {
        CoInitialize(nullptr);
        DWORD code = 0;
        for (const wchar_t* d : {L"\\A\\B\\C", L"\\A\\D", L"\\E\\B", L"\\CAPS"}) ForceFolders(main + d, code);
        WriteTestFile(main + L"\\A\\file.txt", "x");
        filter.AddMask(L"Old");
    }
    TTreeNode Node(const std::wstring& rel) const { return f.FindNode(main + rel); }
};

std::vector<std::wstring> RootPaths(const Tform_FolderTree& f) {
    std::vector<std::wstring> out;
    for (TTreeNode n = f.treeSource.RootNode(); n; n = f.treeSource.NextSibling(n)) out.push_back(f.NodePath(n));
    return out;
}

}  // namespace

TEST(FolderTree, ADriveIsKeptWhenTheShellCallsItNeitherRenamableNorRemovable) {
    struct TCase {
        bool FileSystem, CanRename, Removable;
        const wchar_t* Parsing;
        bool Kept;
    } cases[] = {
        {true, false, false, L"C:\\", true},   // a fixed drive where the shell marks none renamable
        {true, true, false, L"D:\\", true},
        {true, false, true, L"E:\\", true},    // removable
        {true, false, false, L"C:\\Users\\Public\\Documents", false},  // a shared folder, not a drive
        {false, false, false, L"::{21EC2020-3AEA-1069-A2DD-08002B30309D}", false},
        {false, true, true, L"F:\\", false},   // not part of the file system
        {true, false, false, L"C:", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Parsing));
        EXPECT_EQ(Tform_FolderTree::KeepsDrive(c.FileSystem, c.CanRename, c.Removable, c.Parsing), c.Kept);
    }
}

TEST(FolderTree, ShowsTheDrivesOfTheComputerAndSelectsTheFirstFixedOne) {
    TFolderTreeFixture x;
    x.f.Setup(&x.filter);
    const Strings roots = RootPaths(x.f);
    ASSERT_FALSE(roots.empty());
    EXPECT_NE(std::find(roots.begin(), roots.end(), L"C:"), roots.end());
    for (const std::wstring& r : roots) EXPECT_EQ(r.size(), 2u) << WideToUtf8(r);  // drives only
    EXPECT_EQ(x.f.treeSource.Selected(), x.f.treeSource.RootNode());
    EXPECT_EQ(x.f.NodeState(x.f.treeSource.RootNode()), csNotSelected);
    EXPECT_EQ(x.f.treeSource.StateIndex(x.f.treeSource.RootNode()), 1);
}

TEST(FolderTree, SelectByPathAnswersTrueOnlyWhereTheFolderItselfWasReached) {
    TFolderTreeFixture x;
    x.f.Setup(&x.filter);
    // A folder made after its parent was listed is not in the tree: the walk gets only that far.
    ASSERT_TRUE(x.f.SelectByPath(x.main + L"\\A\\B"));
    DWORD code = 0;
    ASSERT_TRUE(ForceFolders(x.main + L"\\A\\Late", code));
    struct TCase {
        std::wstring Path;
        bool Reached;
        std::wstring StopsAt;  // where the walk ends when it does not reach the path
    } cases[] = {
        {x.main + L"\\A\\B\\C", true, L""},
        {x.main + L"\\E\\", true, L""},
        {L"C:\\", true, L""},
        {x.main + L"\\A\\Late", false, x.main + L"\\A"},      // partly reachable
        {x.main + L"\\A\\file.txt", false, x.main + L"\\A"},  // a file is no folder
        {x.main + L"\\A\\Gone\\Deeper", false, L""},         // not there at all
        {L"Q:\\Nowhere", false, L""},                          // no such drive
        {L"", false, L""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Path));
        EXPECT_EQ(x.f.SelectByPath(c.Path), c.Reached);
        const std::wstring at = UpperCopy(x.f.NodePath(x.f.treeSource.Selected()));
        if (c.Reached) {
            EXPECT_EQ(at, UpperCopy(StripPathDelim(c.Path)));
        }
        if (!c.StopsAt.empty()) {
            EXPECT_EQ(at, UpperCopy(c.StopsAt));
        }
    }
    // Walking is not ticking: nothing on the way was chosen.
    for (const wchar_t* rel : {L"", L"\\A", L"\\A\\B\\C", L"\\E"}) EXPECT_EQ(x.f.NodeState(x.Node(rel)), csNotSelected);
    EXPECT_TRUE(x.f.treeSource.IsExpanded(x.Node(L"\\A")));
}

TEST(FolderTree, TickedFoldersGiveTheirNamesOnceEachAfterOk) {
    TFolderTreeFixture x;
    x.f.Setup(&x.filter);
    const int result = ShowModalAnd(x.f, [&] {
        ASSERT_TRUE(x.f.SelectByPath(x.main + L"\\A\\B\\C"));
        ASSERT_TRUE(x.f.SelectByPath(x.main + L"\\E"));
        ASSERT_TRUE(x.f.SelectByPath(x.main + L"\\CAPS"));
        TTreeNode a = x.Node(L"\\A"), b = x.Node(L"\\A\\B"), c = x.Node(L"\\A\\B\\C"), d = x.Node(L"\\A\\D"),
                  e = x.Node(L"\\E"), caps = x.Node(L"\\CAPS");
        ASSERT_TRUE(a && b && c && d && e && caps);
        x.f.CheckClick(a, true);  // with its listed subfolders
        for (TTreeNode n : {a, b, c, d}) EXPECT_EQ(x.f.NodeState(n), csSelected);
        EXPECT_EQ(x.f.treeSource.StateIndex(c), 2);
        x.f.CheckClick(d, true);  // D again: only D and what lies below it
        EXPECT_EQ(x.f.NodeState(d), csNotSelected);
        EXPECT_EQ(x.f.NodeState(a), csSelected);
        x.f.CheckClick(e, false);  // the right button: E alone...
        EXPECT_EQ(x.f.NodeState(e), csSelected);
        x.f.treeSource.Expand(e);  // ...and its folders, listed later, take its tick
        TTreeNode eb = x.Node(L"\\E\\B");
        ASSERT_TRUE(eb);
        EXPECT_EQ(x.f.NodeState(eb), csSelected);
        x.f.CheckClick(caps, false);
        x.f.CheckClick(x.f.treeSource.RootNode(), false);  // a drive gives no name of its own
        CaptureDialog(x.f, L"FolderTree");
        ClickButton(x.f.btnOk);
    });
    ASSERT_EQ(result, mrOk);
    // B twice (A\B and E\B) once; CAPS in display case; the old mask kept.
    EXPECT_EQ(x.filter.Masks(), (Strings{L"A", L"B", L"C", L"Caps", L"E", L"Old"}));
    EXPECT_EQ(x.f.treeSource.RootNode(), nullptr);  // the tree is cleared when the window closes
}

TEST(FolderTree, CancelLeavesTheFilterAsItWas) {
    TFolderTreeFixture x;
    x.f.Setup(&x.filter);
    const int result = ShowModalAnd(x.f, [&] {
        ASSERT_TRUE(x.f.SelectByPath(x.main + L"\\A"));
        x.f.CheckClick(x.Node(L"\\A"), true);
        ClickButton(x.f.btnCancel);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(x.filter.Masks(), (Strings{L"Old"}));
}

// The tips stand in a group of their own, named from the language table, beside the legend.
TEST(FolderTree, TheTipsStandInTheirNamedGroupBesideTheLegend) {
    TFolderTreeFixture x;
    TTestLanguage language({{TLang::v115_GetDirNames_gbxTips, L"Hints"}});
    x.f.Setup(&x.filter);
    ShowModalAnd(x.f, [&] {
        EXPECT_TRUE(x.f.gbxTips.Visible());
        EXPECT_EQ(x.f.gbxTips.Caption(), L"Hints");
        EXPECT_EQ(x.f.memTips.Caption().rfind(Lang(TLang::v115_GetDirNames_QTip_1), 0), 0u);
        RECT group{}, tips{}, legend{};
        GetWindowRect(x.f.gbxTips.Handle(), &group);
        GetWindowRect(x.f.memTips.Handle(), &tips);
        GetWindowRect(x.f.gbxLegend.Handle(), &legend);
        EXPECT_TRUE(tips.left > group.left && tips.right < group.right && tips.top > group.top &&
                    tips.bottom < group.bottom)
            << "the tips are not inside their group";
        EXPECT_GE(group.left, legend.right);
        ExpectTidy(x.f, "folder tree");
        CaptureDialog(x.f, L"folder_tree_tips");
        ClickButton(x.f.btnCancel);
    });
}
