// The folder-picking tree on real folders: a listed path is reached and shown selected, a path the
// tree cannot reach is reported and given back as it was, never widened to the ancestor the walk
// got to; the check clicks keep selected folders apart.
#include "dialogs/ZANT_form_FilterTree.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace {

using Strings = std::vector<std::wstring>;

struct TTreeFixture {
    TTempDir dir{L"filtertree"};
    std::wstring main = dir / L"Main";
    Tform_FilterTree f;
    TAnsweringDialogs dialogs;
    TTreeFixture() {
        CoInitialize(nullptr);
        DWORD code = 0;
        for (const wchar_t* d : {L"\\A\\B\\C", L"\\A\\D", L"\\E"}) ForceFolders(main + d, code);
        WriteTestFile(main + L"\\A\\file.txt", "x");
        f.SetCaption(L"Select folders");
    }
};

}  // namespace

TEST(FilterTree, SelectByPathAnswersTrueOnlyWhereThePathItselfWasReached) {
    TTreeFixture x;
    x.f.Setup(nullptr, x.main);
    struct TCase {
        std::wstring Path;
        bool Reached;
    } cases[] = {
        {x.main + L"\\A\\B", true},
        {x.main + L"\\A\\B\\C\\", true},
        {x.main + L"\\E", true},
        {x.main + L"\\A\\file.txt", false},       // a file: the walk ends at its folder
        {x.main + L"\\A\\Gone", false},           // no such folder
        {x.main + L"\\A\\B\\Gone\\Deeper", false},
        {x.dir / L"Elsewhere", false},            // outside the root
    };
    CreateDirectoryW((x.dir / L"Elsewhere").c_str(), nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Path));
        EXPECT_EQ(x.f.SelectByPath(c.Path), c.Reached);
        if (c.Reached) {
            EXPECT_EQ(UpperCopy(x.f.NodePath(x.f.treeSource.Selected())), UpperCopy(StripPathDelim(c.Path)));
        }
    }
}

TEST(FilterTree, UnreachedEntriesAreReportedAndGivenBackNotWidened) {
    TTreeFixture x;
    Strings list{x.main + L"\\A\\B", x.main + L"\\A\\file.txt", x.main + L"\\A\\Gone"};
    x.f.Setup(&list, x.main);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(x.f.Unreached(), (Strings{x.main + L"\\A\\file.txt", x.main + L"\\A\\Gone"}));
    const int result = ShowModalAnd(x.f, [&] {
        ASSERT_EQ(x.dialogs.Asked.size(), 1u);
        EXPECT_EQ(x.dialogs.Asked[0].Caption, L"Folders not found");
        EXPECT_NE(x.dialogs.Asked[0].Text.find(x.main + L"\\A\\Gone"), std::wstring::npos);
        EXPECT_NE(x.dialogs.Asked[0].Text.find(x.main + L"\\A\\file.txt"), std::wstring::npos);
        TTreeNode b = x.f.FindNode(x.main + L"\\A\\B"), a = x.f.FindNode(x.main + L"\\A");
        ASSERT_TRUE(b && a);
        EXPECT_EQ(x.f.NodeState(b), csSelected);
        EXPECT_EQ(x.f.treeSource.StateIndex(b), 2);  // the ticked box
        EXPECT_EQ(x.f.NodeState(a), csNotSelected);  // the walk passed it: not widened to it
        EXPECT_EQ(x.f.treeSource.StateIndex(a), 1);
        EXPECT_TRUE(x.f.treeSource.IsExpanded(a));
        CaptureDialog(x.f, L"FilterTree");
        ClickButton(x.f.btnOk);
    });
    ASSERT_EQ(result, mrOk);
    EXPECT_EQ(list, (Strings{x.main + L"\\A\\B", x.main + L"\\A\\file.txt", x.main + L"\\A\\Gone"}));
}

TEST(FilterTree, ChecksKeepSelectedFoldersApart) {
    TTreeFixture x;
    x.f.Setup(nullptr, x.main);
    ASSERT_TRUE(x.f.SelectByPath(x.main + L"\\A\\B\\C"));
    TTreeNode a = x.f.FindNode(x.main + L"\\A"), b = x.f.FindNode(x.main + L"\\A\\B"),
              c = x.f.FindNode(x.main + L"\\A\\B\\C"), d = x.f.FindNode(x.main + L"\\A\\D");
    ASSERT_TRUE(a && b && c && d);
    x.f.CheckClick(c, true);
    x.f.CheckClick(a, true);  // selecting A clears what lies inside it
    EXPECT_EQ(x.f.NodeState(a), csSelected);
    EXPECT_EQ(x.f.NodeState(c), csNotSelected);
    x.f.CheckClick(b, true);  // and selecting B clears its ancestor A
    EXPECT_EQ(x.f.NodeState(a), csNotSelected);
    EXPECT_EQ(x.f.NodeState(b), csSelected);
    x.f.CheckClick(a, false);  // right button on a folder not selected: it alone
    EXPECT_EQ(x.f.NodeState(a), csSelected);
    EXPECT_EQ(x.f.NodeState(b), csNotSelected);
    x.f.CheckClick(a, false);  // right button on a selected one: its direct folders instead
    EXPECT_EQ(x.f.NodeState(a), csNotSelected);
    EXPECT_EQ(x.f.NodeState(b), csSelected);
    EXPECT_EQ(x.f.NodeState(d), csSelected);
    EXPECT_EQ(x.f.NodeState(c), csNotSelected);
}
