/*
 * Drives a folder tree control through its public calls and checks what it shows, selects, reports
 * and does on the disk. Folders are real ones in a scratch directory on C:, while the drives come
 * from a fake query put in place before the trees exist. The fixture fills two linked trees on a
 * form that collects their alerts, and pumps messages so that posted work is done before the
 * checks. Tests change the disk or the fake drives behind the tree's back, then call it and look
 * at the nodes. Lookups see only listed nodes, so folders are opened or selected first.
 */
#include "controls/BKMTree.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Drives.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "ui/ZUI_Form.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Set by an initialiser at namespace scope, so it runs before main and with that before the first
// window, which is when the setting has to be there.
const bool KUnmanaged = UseUnmanagedTestWindows();

std::string Narrow(const std::wstring& s) { return WideToUtf8(s); }

// Drives as a test wants them; C:\ is the prefix's real drive, the others exist only here.
class TFakeDrives : public TDriveQuery {
public:
    // Without a medium the volume and free-space queries fail as not ready. Serial tells one
    // medium from the next, so a test that swaps a disk changes it.
    struct TDrive {
        int Type = DRIVE_FIXED;
        bool Medium = true;
        DWORD Serial = 1;
        std::wstring Caption;
    };
    // Sorted by root, so LogicalDrives lists the drives in letter order whatever order a test adds
    // them in. Tests change entries in place to put a disk in or take a drive away.
    std::map<std::wstring, TDrive> Drives;
    int Queries = 0;  // volume and free-space queries of drives other than C:

    TFakeDrives() { Drives[L"C:\\"] = TDrive{DRIVE_FIXED, true, 0xC, L"Local (C:)"}; }

    bool LogicalDrives(std::vector<std::wstring>& roots, DWORD&) override {
        roots.clear();
        for (auto& d : Drives) roots.push_back(d.first);
        return true;
    }
    int DriveType(const std::wstring& root) override { return Find(root) ? Find(root)->Type : DRIVE_NO_ROOT_DIR; }
    bool VolumeInformation(const std::wstring& root, TVolumeInfo& info, DWORD& code) override {
        TDrive* d = Find(root);
        // Counted before the medium is looked at, so a query of an empty drive shows up in the
        // number too.
        if (root != L"C:\\") ++Queries;
        if (!d || !d->Medium) {
            code = ERROR_NOT_READY;
            return false;
        }
        info.Serial = d->Serial;
        info.VolumeName = d->Caption;
        return true;
    }
    bool FreeSpace(const std::wstring& root, uint64_t& f, uint64_t& t, DWORD& code) override {
        TDrive* d = Find(root);
        if (root != L"C:\\") ++Queries;
        if (!d || !d->Medium) {
            code = ERROR_NOT_READY;
            return false;
        }
        f = t = 1;
        return true;
    }
    std::wstring DriveCaption(const std::wstring& root) override { return Find(root) ? Find(root)->Caption : L""; }

private:
    TDrive* Find(const std::wstring& root) {
        auto it = Drives.find(root);
        return it == Drives.end() ? nullptr : &it->second;
    }
};

struct TAlertRec {
    std::wstring Method;
    DWORD Code;
    std::wstring A, B;
};

class TTreeForm : public TForm {
public:
    TTreeForm() {
        SetCaption(L"Trees");
        SetClientSize(640, 420);
        Left.SetAlign(TAlign::alLeft);
        Left.SetWidth(320);
        Right.SetAlign(TAlign::alClient);
        for (TBKMTree* t : {&Left, &Right}) {
            t->SetHideSelection(false);
            t->OnAlert = [this](const std::wstring& m, DWORD c, const std::wstring& a, const std::wstring& b) {
                // With this method name the tree asks its host to run messages while it works; it
                // is no report, so it goes to OnPump and stays out of Alerts, which a test may
                // expect to be empty after success.
                if (m == L"ProcessMessages") {
                    if (OnPump) OnPump();
                    return;
                }
                Alerts.push_back({m, c, a, b});
            };
        }
    }
    TBKMTree Left{this}, Right{this};
    std::vector<TAlertRec> Alerts;
    std::function<void()> OnPump;

    bool HasAlert(const std::wstring& method) const {
        for (auto& a : Alerts)
            if (a.Method == method) return true;
        return false;
    }
    // The first alert of that name, so tests clear Alerts before they provoke a second one. The
    // pointer leads into the vector and is good only until the next alert is added.
    const TAlertRec* Alert(const std::wstring& method) const {
        for (auto& a : Alerts)
            if (a.Method == method) return &a;
        return nullptr;
    }
};

class BKMTree : public ::testing::Test {
protected:
    void SetUp() override {
        Drives.Drives[L"A:\\"] = TFakeDrives::TDrive{DRIVE_REMOVABLE, false, 0, L"Floppy (A:)"};
        Drives.Drives[L"E:\\"] = TFakeDrives::TDrive{DRIVE_FIXED, true, 0xE, L"Data (E:)"};
        // Not shown: a shown window takes the focus from window tests that run beside these.
        Form.Handle();
        Form.Left.FillRoots();
        Form.Right.FillRoots();
        // One call is enough for both directions: the other tree gets this one as its partner.
        Form.Left.SetAnotherTree(&Form.Right);
        Pump();
    }
    void Pump() {
        // More than one round, so that work posted by a handler in one round is done in the next.
        for (int i = 0; i < 3; ++i) ProcessMessages();
    }

    TTreeNode Find(TBKMTree& t, const std::wstring& path) {
        // Both sides are upper case without the last backslash, so letter case and a trailing
        // delimiter do not matter. Placeholders have no record and are passed over. Null means
        // that the folder is not listed in the tree, not that it is missing on the disk.
        const std::wstring up = UpperCopy(StripPathDelim(path));
        for (TTreeNode n = t.RootNode(); n; n = t.NextNode(n))
            if (TNodeDataItem* r = t.NodeRecord(n); r && StripPathDelim(r->UpperPath) == up) return n;
        return nullptr;
    }
    std::vector<std::wstring> Captions(TBKMTree& t, TTreeNode parent) {
        std::vector<std::wstring> out;
        // A null parent gives the roots. A placeholder is the child without a record that stands
        // in for folders not read yet.
        for (TTreeNode c = t.FirstChild(parent); c; c = t.NextSibling(c))
            out.push_back(t.NodeRecord(c) ? t.NodeText(c) : L"<placeholder>");
        return out;
    }
    // Selects a folder of the scratch tree and opens it.
    TTreeNode Open(TBKMTree& t, const std::wstring& path) {
        // Selecting lists the folders on the way down, so the node can be found afterwards; it is
        // null when the path led elsewhere.
        t.SelectPath(path, nullptr);
        Pump();
        TTreeNode n = Find(t, path);
        if (n) t.Expand(n);
        Pump();
        return n;
    }

    // The order matters: Capture refers to Drives, and the trees on Form ask for drives, so
    // members are built in this order and go in reverse. Dir, the last, goes first and takes its
    // folders away while the form still exists.
    TFakeDrives Drives;
    TDriveQueryCapture Capture{Drives};
    TTreeForm Form;
    TTempDir Dir{L"tree"};
};

}  // namespace

TEST_F(BKMTree, RootsAreDrivesInLetterOrderNetworkLastEachUnlistedAndTheFixedDriveIsSelected) {
    TBKMTree& t = Form.Left;
    std::vector<std::wstring> roots;
    for (TTreeNode r = t.RootNode(); r; r = t.NextSibling(r)) {
        roots.push_back(t.NodeRecord(r)->Path);
        EXPECT_EQ(Captions(t, r), std::vector<std::wstring>{L"<placeholder>"}) << Narrow(t.NodeText(r));
    }
    ASSERT_GE(roots.size(), 3u);
    EXPECT_EQ(roots[0], L"A:\\");
    EXPECT_EQ(roots[1], L"C:\\");
    EXPECT_EQ(roots[2], L"E:\\");
    // Whatever follows the drives is the network.
    for (TTreeNode r = Find(t, L"E:\\"); (r = t.NextSibling(r));) EXPECT_TRUE(t.NodeRecord(r)->Pidl);
    EXPECT_EQ(t.NodeText(t.RootNode()), L"Floppy (A:)");
    // The removable drive comes first but is not the default, and was not touched at start.
    EXPECT_EQ(t.GetSelectedPath(), L"C:\\");
    // The empty A: would have raised this number, since failed queries count as well.
    EXPECT_EQ(Drives.Queries, 2) << "only the fixed E: is read at start";

    // Adding a drive puts it in letter order.
    Drives.Drives[L"D:\\"] = TFakeDrives::TDrive{DRIVE_FIXED, true, 0xD, L"New (D:)"};
    t.RefreshDrives();
    roots.clear();
    for (TTreeNode r = t.RootNode(); r; r = t.NextSibling(r)) roots.push_back(t.NodeRecord(r)->Path);
    ASSERT_GE(roots.size(), 4u);
    EXPECT_EQ((std::vector<std::wstring>{roots[0], roots[1], roots[2], roots[3]}),
              (std::vector<std::wstring>{L"A:\\", L"C:\\", L"D:\\", L"E:\\"}));
}

TEST_F(BKMTree, ExpansionListsFoldersOnceWithRealNamesInPathsAndSortedCaptions) {
    ASSERT_TRUE(WriteTestFile(Dir / L"beta\\deep\\f.txt", "x"));
    ASSERT_TRUE(WriteTestFile(Dir / L"ALPHA\\f.txt", "x"));
    ASSERT_TRUE(WriteTestFile(Dir / L"file.txt", "x"));
    ASSERT_TRUE(CreateDirectoryW((Dir / L"Hidden").c_str(), nullptr));
    SetFileAttributesW((Dir / L"Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    TBKMTree& t = Form.Left;
    TTreeNode n = Open(t, Dir.Path());
    ASSERT_TRUE(n);
    // An all-capitals name is shown as Alpha, while beta keeps its small letters. The hidden
    // folder is listed, file.txt is not, and the order ignores letter case.
    EXPECT_EQ(Captions(t, n), (std::vector<std::wstring>{L"Alpha", L"beta", L"Hidden"}));

    TTreeNode alpha = t.FirstChild(n);
    TNodeDataItem* rec = t.NodeRecord(alpha);
    EXPECT_EQ(rec->Path, Dir / L"ALPHA") << "the path keeps the folder's real name";
    EXPECT_EQ(rec->Flags, 14u) << "no subfolder: no expand button";
    EXPECT_FALSE(t.FirstChild(alpha));
    TTreeNode beta = t.NextSibling(alpha);
    // The one bit more says that the folder has subfolders: 14 | 16 = 30, against 14 for ALPHA,
    // which holds only a file.
    EXPECT_EQ(t.NodeRecord(beta)->Flags, 14u | 0x10u);
    EXPECT_EQ(Captions(t, beta), std::vector<std::wstring>{L"<placeholder>"}) << "listed only when opened";
    t.Expand(beta);
    EXPECT_EQ(Captions(t, beta), std::vector<std::wstring>{L"deep"});
}

TEST_F(BKMTree, SelectPathFindsTheDeepestExistingFolderInAnyLetterCase) {
    ASSERT_TRUE(WriteTestFile(Dir / L"One\\Two\\f.txt", "x"));
    ASSERT_TRUE(CreateDirectoryW((Dir / L"One\\Sub").c_str(), nullptr));
    struct Case {
        std::wstring path, expected;
    } cases[] = {
        {Dir / L"One\\Two", Dir / L"One\\Two"},
        {UpperCopy(Dir / L"one\\two\\"), Dir / L"One\\Two"},
        {Dir / L"One\\Two\\Missing\\More", Dir / L"One\\Two"},
        {Dir / L"One\\Missing", Dir / L"One"},
        {L"C:\\", L"C:\\"},
        {L"c:\\", L"C:\\"},
    };
    for (const Case& c : cases) {
        Form.Left.SelectPath(c.path, nullptr);
        Pump();
        EXPECT_EQ(UpperCopy(Form.Left.GetSelectedPath()), UpperCopy(c.expected)) << Narrow(c.path);
    }
    // The real letter case, not the typed one, ends in the selected path.
    Form.Left.SelectPath(UpperCopy(Dir / L"One\\Two"), nullptr);
    EXPECT_EQ(Form.Left.GetSelectedPath(), Dir / L"One\\Two");
    // An unknown drive gives the last accepted node; without one the first fixed root.
    Form.Left.SelectPath(L"Q:\\Nowhere", nullptr);
    Pump();
    // Q: is not among the fake drives, so no root matches and the One\Two chosen just before stays
    // selected.
    EXPECT_EQ(Form.Left.GetSelectedPath(), Dir / L"One\\Two");
}

TEST_F(BKMTree, RemovableDriveWithoutMediumRefusesAndKeepsItsPlaceholder) {
    TBKMTree& t = Form.Left;
    TTreeNode a = Find(t, L"A:\\");
    ASSERT_TRUE(a);
    // The expansion has to look at the drive first; the fake answers not ready, and the tree
    // cancels it and reports CheckOutDrive.
    t.Expand(a);
    Pump();
    EXPECT_FALSE(t.IsExpanded(a));
    EXPECT_EQ(Captions(t, a), std::vector<std::wstring>{L"<placeholder>"});
    const TAlertRec* al = Form.Alert(L"CheckOutDrive");
    ASSERT_TRUE(al);
    EXPECT_EQ(al->Code, static_cast<DWORD>(ERROR_NOT_READY));
    EXPECT_EQ(al->A, L"A:\\");
    // Choosing it keeps the selection where it was.
    t.SetSelected(a);
    Pump();
    EXPECT_EQ(t.GetSelectedPath(), L"C:\\");

    // A medium is put in: its caption is read and the root is selected.
    Form.Alerts.clear();
    Drives.Drives[L"A:\\"].Medium = true;
    Drives.Drives[L"A:\\"].Serial = 7;
    Drives.Drives[L"A:\\"].Caption = L"Disk (A:)";
    t.SetSelected(a);
    Pump();
    EXPECT_EQ(t.Selected(), a);
    EXPECT_EQ(t.NodeText(a), L"Disk (A:)");
    EXPECT_TRUE(Form.HasAlert(L"DriveCaptionChange"));
}

TEST_F(BKMTree, ANewMediumRenamesTheRootAndSelectsIt) {
    TBKMTree& t = Form.Left;
    // The medium is in before the tree's first look and the caption stays Floppy (A:), so there is
    // nothing to announce.
    Drives.Drives[L"A:\\"].Medium = true;
    Drives.Drives[L"A:\\"].Serial = 7;
    TTreeNode a = Find(t, L"A:\\");
    t.SetSelected(a);
    Pump();
    ASSERT_EQ(t.Selected(), a);
    EXPECT_FALSE(Form.HasAlert(L"DriveCaptionChange")) << "the first look at a drive is no change of medium";
    // Leaves the drive, so that choosing it again is a new selection with a new look at the
    // medium.
    t.SelectPath(L"C:\\", nullptr);
    Pump();

    // The serial goes from 7, which the tree has seen, to 8, and the caption changes with it, as
    // with another disk.
    Drives.Drives[L"A:\\"].Serial = 8;
    Drives.Drives[L"A:\\"].Caption = L"Photos (A:)";
    t.SetSelected(a);
    Pump();
    const TAlertRec* al = Form.Alert(L"DriveCaptionChange");
    ASSERT_TRUE(al);
    EXPECT_EQ(al->A, L"A:\\");
    EXPECT_EQ(al->B, L"Photos (A:)");
    EXPECT_EQ(t.Selected(), Find(t, L"A:\\"));
    EXPECT_EQ(t.NodeText(t.Selected()), L"Photos (A:)");
}

// A medium put in after the start: the first look at the drive reads its caption again, not the
// one the empty drive had at start, and tells the host so that the other tree follows.
TEST_F(BKMTree, AMediumPutInAfterTheStartShowsItsCaptionAtTheFirstLook) {
    TBKMTree& t = Form.Left;
    TTreeNode a = Find(t, L"A:\\");
    ASSERT_EQ(t.NodeText(a), L"Floppy (A:)");
    // Unlike the test before, the caption differs from the one read at the start, so this first
    // look is announced.
    Drives.Drives[L"A:\\"].Medium = true;
    Drives.Drives[L"A:\\"].Serial = 7;
    Drives.Drives[L"A:\\"].Caption = L"Holiday (A:)";
    t.SetSelected(a);
    Pump();
    a = Find(t, L"A:\\");
    EXPECT_EQ(t.Selected(), a);
    EXPECT_EQ(t.NodeText(a), L"Holiday (A:)");
    const TAlertRec* al = Form.Alert(L"DriveCaptionChange");
    ASSERT_TRUE(al);
    EXPECT_EQ(al->A, L"A:\\");
    EXPECT_EQ(al->B, L"Holiday (A:)");
}

TEST_F(BKMTree, HistoryMovesARevisitedFolderToTheEndAndKeepsTheNewest) {
    ASSERT_TRUE(CreateDirectoryW((Dir / L"A").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((Dir / L"B").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((Dir / L"C").c_str(), nullptr));
    TBKMTree& t = Form.Left;
    auto paths = [&] {
        std::vector<std::wstring> out;
        // The star marks the current entry; the list runs from the oldest to the newest.
        for (auto& h : t.History()) out.push_back(h.Path + (h.Current ? L"*" : L""));
        return out;
    };
    t.ClearHistory();
    EXPECT_FALSE(t.HasHistory());
    HMENU menu = t.BuildHistoryMenu(L"Clear History");
    EXPECT_EQ(GetMenuState(menu, t.KHistoryClearId, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));

    // The third step returns to A: its old entry goes to the end instead of a second one being
    // added, which leaves B and then A.
    for (const wchar_t* p : {L"A", L"B", L"A"}) t.SelectPath(Dir / p, nullptr);
    EXPECT_EQ(paths(), (std::vector<std::wstring>{Dir / L"B", Dir / L"A*"}));

    menu = t.BuildHistoryMenu(L"Clear History");
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    wchar_t text[MAX_PATH];
    GetMenuStringW(menu, 0, text, MAX_PATH, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), Dir / L"A") << "newest first";
    EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 0u) << "the current entry is the default";
    EXPECT_EQ(GetMenuState(menu, t.KHistoryClearId, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // Commands count from 1 in menu order, newest first, so 1 would be A.
    t.HistoryCommand(2);  // the second item: B
    EXPECT_EQ(t.GetSelectedPath(), Dir / L"B");

    t.ClearHistory();
    t.SetMaxHistoryCount(2);
    for (const wchar_t* p : {L"A", L"B", L"C"}) t.SelectPath(Dir / p, nullptr);
    EXPECT_EQ(paths(), (std::vector<std::wstring>{Dir / L"B", Dir / L"C*"}));
    t.SetMaxHistoryCount(0);
    EXPECT_TRUE(t.History().empty());
    EXPECT_FALSE(t.HasHistory());
}

TEST_F(BKMTree, RenameMovesTheFolderOrReportsAndKeepsTheOldName) {
    ASSERT_TRUE(WriteTestFile(Dir / L"Old\\f.txt", "x"));
    ASSERT_TRUE(CreateDirectoryW((Dir / L"Taken").c_str(), nullptr));
    TBKMTree& t = Form.Left;
    std::vector<std::wstring> renamed;
    t.OnRenamed = [&](const std::wstring& old) { renamed.push_back(old); };
    Open(t, Dir.Path());
    t.SelectPath(Dir / L"Old", nullptr);
    TTreeNode old = t.Selected();

    // The target exists, so the move fails; the alert carries a nonzero code and the full new
    // path, and the node and the selection stay with the old folder.
    EXPECT_FALSE(t.RenameFolder(old, L"Taken"));
    const TAlertRec* al = Form.Alert(L"rename");
    ASSERT_TRUE(al);
    EXPECT_NE(al->Code, 0u);
    EXPECT_EQ(al->B, Dir / L"Taken");
    EXPECT_TRUE(FolderExists(Dir / L"Old"));
    EXPECT_EQ(t.GetSelectedPath(), Dir / L"Old");
    EXPECT_TRUE(t.ReadOnly());

    // A name that leaves the parent folder is refused.
    Form.Alerts.clear();
    // Joined to the parent, this would put the folder one level up. The alerts were cleared just
    // before, so the one found is new.
    EXPECT_FALSE(t.RenameFolder(old, L"..\\Escaped"));
    EXPECT_TRUE(Form.HasAlert(L"rename"));
    EXPECT_TRUE(FolderExists(Dir / L"Old"));

    // In-place editing: the typed name goes to the disk as typed.
    t.StartRename();
    HWND edit = TreeView_GetEditControl(t.Handle());
    ASSERT_TRUE(edit);
    SetWindowTextW(edit, L"NEWNAME");
    // FALSE ends the edit as accepted, not cancelled; the tree then gets the typed text as the new
    // name.
    TreeView_EndEditLabelNow(t.Handle(), FALSE);
    Pump();
    EXPECT_TRUE(FolderExists(Dir / L"NEWNAME"));
    EXPECT_FALSE(FolderExists(Dir / L"Old"));
    EXPECT_EQ(t.GetSelectedPath(), Dir / L"NEWNAME");
    // Only the caption is changed for display; the disk and the path keep the capitals.
    EXPECT_EQ(t.NodeText(t.Selected()), L"Newname");
    EXPECT_EQ(renamed, std::vector<std::wstring>{Dir / L"Old"});
    EXPECT_EQ(Captions(t, Find(t, Dir.Path())), (std::vector<std::wstring>{L"Newname", L"Taken"}));

    // Ending the edit with the caption unchanged renames nothing.
    t.StartRename();
    edit = TreeView_GetEditControl(t.Handle());
    ASSERT_TRUE(edit);
    TreeView_EndEditLabelNow(t.Handle(), FALSE);
    Pump();
    EXPECT_TRUE(FolderExists(Dir / L"NEWNAME"));
    // The edit held Newname while the folder is NEWNAME. Taken as typed, it would rename the
    // folder to its caption, and since lookups on the disk ignore letter case, only this count
    // shows that nothing happened.
    EXPECT_EQ(renamed.size(), 1u);
}

TEST_F(BKMTree, CreateFolderSelectsTheNewOrExistingFolderAndRefusesADriveSibling) {
    TBKMTree& t = Form.Left;
    Open(t, Dir.Path());
    // The blanks around the name are cut off. The last argument chooses the place: false makes the
    // folder inside the given one, true beside it.
    t.CreateFolder(Dir.Path(), L" Fresh ", false);
    EXPECT_TRUE(FolderExists(Dir / L"Fresh"));
    EXPECT_EQ(t.GetSelectedPath(), Dir / L"Fresh");
    EXPECT_TRUE(Form.Alerts.empty());

    t.CreateFolder(Dir / L"Fresh", L"Beside", true);
    EXPECT_TRUE(FolderExists(Dir / L"Beside"));
    EXPECT_EQ(t.GetSelectedPath(), Dir / L"Beside");

    t.SelectPath(Dir.Path(), nullptr);
    t.CreateFolder(Dir.Path(), L"Fresh", false);
    const TAlertRec* al = Form.Alert(L"CreateDir_Exist");
    ASSERT_TRUE(al);
    // 183 is ERROR_ALREADY_EXISTS. It is reported, yet the existing folder gets selected.
    EXPECT_EQ(al->Code, 183u);
    EXPECT_EQ(t.GetSelectedPath(), Dir / L"Fresh");

    Form.Alerts.clear();
    t.SelectPath(L"C:\\", nullptr);
    t.CreateFolder(L"C:\\", L"zant_sibling_of_root", true);
    EXPECT_TRUE(Form.HasAlert(L"CreateDir_Error"));
    // A root has no parent, and cutting its last part leaves C:, so a joined name without a
    // backslash would mean the current folder of the drive. Both spellings are checked.
    EXPECT_FALSE(PathExists(L"C:zant_sibling_of_root"));
    EXPECT_FALSE(FolderExists(L"C:\\zant_sibling_of_root"));
}

TEST_F(BKMTree, DeleteFolderAsksThenRecyclesAndDropsTheNode) {
    ASSERT_TRUE(WriteTestFile(Dir / L"Doomed\\inner\\f.txt", "x"));
    ASSERT_TRUE(CreateDirectoryW((Dir / L"Stays").c_str(), nullptr));
    TBKMTree& t = Form.Left;
    Open(t, Dir.Path());
    // Selecting it makes the second tree list the folder as well; otherwise its node could not be
    // seen to go.
    Form.Right.SelectPath(Dir / L"Doomed", nullptr);
    ASSERT_TRUE(Find(Form.Right, Dir / L"Doomed"));

    // The handler reads this by reference, so the same one can first refuse and then agree. After
    // the refusal the folder must still be there.
    bool answer = false;
    std::vector<std::wstring> asked;
    t.OnRequest = [&](const std::wstring& method, const std::wstring& text) {
        asked.push_back(method + L":" + text);
        return answer;
    };
    t.SelectPath(Dir / L"Doomed", nullptr);
    EXPECT_FALSE(t.DeleteFolder());
    EXPECT_EQ(asked, std::vector<std::wstring>{L"DeleteCurrentDir:Doomed"});
    EXPECT_TRUE(FolderExists(Dir / L"Doomed"));

    answer = true;
    EXPECT_TRUE(t.DeleteFolder());
    EXPECT_FALSE(PathExists(Dir / L"Doomed"));
    EXPECT_FALSE(Find(t, Dir / L"Doomed"));
    EXPECT_FALSE(Find(Form.Right, Dir / L"Doomed")) << "the linked tree is refreshed too";
    EXPECT_EQ(Captions(t, Find(t, Dir.Path())), std::vector<std::wstring>{L"Stays"});
    EXPECT_FALSE(Form.HasAlert(L"DeleteDir_Error"));

    // A drive root is never handed to the shell.
    t.SelectPath(L"C:\\", nullptr);
    EXPECT_FALSE(t.CanDeleteSelected());
    EXPECT_FALSE(t.DeleteFolder());
}

TEST_F(BKMTree, RefreshPicksUpFoldersMadeAndRemovedOutsideAndLeavesUnlistedNodesAlone) {
    ASSERT_TRUE(WriteTestFile(Dir / L"Gone\\child\\f.txt", "x"));
    ASSERT_TRUE(WriteTestFile(Dir / L"Closed\\inner\\f.txt", "x"));
    TBKMTree& t = Form.Left;
    TTreeNode top = Open(t, Dir.Path());
    t.Expand(Find(t, Dir / L"Gone"));
    ASSERT_TRUE(Find(t, Dir / L"Gone\\child"));

    ASSERT_TRUE(CreateDirectoryW((Dir / L"Made").c_str(), nullptr));
    RemoveTree(Dir / L"Gone");
    t.RefreshNode(top);
    EXPECT_EQ(Captions(t, top), (std::vector<std::wstring>{L"Closed", L"Made"}));
    EXPECT_FALSE(Find(t, Dir / L"Gone\\child")) << "descendants go with their folder";
    EXPECT_EQ(Captions(t, Find(t, Dir / L"Closed")), std::vector<std::wstring>{L"<placeholder>"});

    // Renamed outside: the new name appears and the old node goes; the whole tree refresh finds it.
    ASSERT_TRUE(MoveFileW((Dir / L"Made").c_str(), (Dir / L"Moved").c_str()));
    t.RefreshAll();
    EXPECT_EQ(Captions(t, top), (std::vector<std::wstring>{L"Closed", L"Moved"}));
}

TEST_F(BKMTree, RefreshWalkKeepsTheTreeStillWhileTheHostRunsMessages) {
    ASSERT_TRUE(WriteTestFile(Dir / L"Sub\\deeper\\f.txt", "x"));
    TBKMTree& t = Form.Left;
    TTreeNode top = Open(t, Dir.Path());
    t.SelectPath(Dir / L"Sub", nullptr);
    TTreeNode sub = Find(t, Dir / L"Sub");
    int pumps = 0;
    // Both start as true, the wrong outcome, so the test cannot pass if the handler never sets
    // them.
    bool deleted = true, expanded = true;
    Form.OnPump = [&] {
        ++pumps;
        // No OnRequest is set, so nobody is asked and a delete would go ahead; it is the running
        // refresh that stops it.
        deleted = t.DeleteFolder();
        t.Expand(sub);
        expanded = t.IsExpanded(sub);
        t.RefreshNode(top);  // nested refreshes return at once
    };
    t.RefreshNode(top);
    // The handler holds references to locals of this test and must be gone before a later walk
    // could call it.
    Form.OnPump = nullptr;
    EXPECT_GT(pumps, 0);
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(expanded);
    EXPECT_TRUE(FolderExists(Dir / L"Sub"));
    EXPECT_FALSE(t.Refreshing());
}

// A rename or a new folder asked for while the tree refreshes is refused as busy, not as a bad
// name, and nothing changes on the disk.
TEST_F(BKMTree, RenameAndNewFolderDuringARefreshAreRefusedAsBusy) {
    ASSERT_TRUE(WriteTestFile(Dir / L"Sub\\f.txt", "x"));
    TBKMTree& t = Form.Left;
    TTreeNode top = Open(t, Dir.Path());
    TTreeNode sub = Find(t, Dir / L"Sub");
    ASSERT_TRUE(sub);
    bool renamed = true, asked = false;
    Form.Alerts.clear();
    Form.OnPump = [&] {
        if (std::exchange(asked, true)) return;
        renamed = t.RenameFolder(sub, L"Other");
        t.CreateFolder(Dir.Path(), L"Made", false);
    };
    t.RefreshNode(top);
    Form.OnPump = nullptr;
    EXPECT_FALSE(renamed);
    for (const wchar_t* method : {L"rename", L"CreateDir_Error"}) {
        const TAlertRec* al = Form.Alert(method);
        ASSERT_TRUE(al) << Narrow(method);
        EXPECT_EQ(al->Code, static_cast<DWORD>(ERROR_BUSY)) << Narrow(method);
    }
    EXPECT_TRUE(FolderExists(Dir / L"Sub"));
    EXPECT_FALSE(FolderExists(Dir / L"Other"));
    EXPECT_FALSE(FolderExists(Dir / L"Made"));
}

TEST_F(BKMTree, RefreshDrivesFollowsTheSetOfDrivesNotTheirNumber) {
    TBKMTree& t = Form.Left;
    TTreeNode c = Find(t, L"C:\\");
    t.SelectPath(L"E:\\", nullptr);
    ASSERT_EQ(t.GetSelectedPath(), L"E:\\");
    t.RefreshDrives();
    EXPECT_EQ(Find(t, L"C:\\"), c) << "an unchanged set leaves the roots alone";

    // One drive goes and one comes, so there are still three. A tree that compared only counts
    // would miss it.
    Drives.Drives.erase(L"E:\\");
    Drives.Drives[L"F:\\"] = TFakeDrives::TDrive{DRIVE_FIXED, true, 0xF, L"Swapped (F:)"};
    t.RefreshDrives();
    Pump();
    EXPECT_FALSE(Find(t, L"E:\\"));
    TTreeNode f = Find(t, L"F:\\");
    ASSERT_TRUE(f);
    EXPECT_EQ(t.NodeText(f), L"Swapped (F:)");
    EXPECT_EQ(t.NextSibling(Find(t, L"C:\\")), f);
    EXPECT_EQ(t.GetSelectedPath(), L"C:\\") << "the current folder's drive went: the default root";
}

TEST_F(BKMTree, LinkedTreesShowEachOthersFolderAndUnlinkBothWays) {
    ASSERT_TRUE(CreateDirectoryW((Dir / L"Shared").c_str(), nullptr));
    TBKMTree& l = Form.Left;
    TBKMTree& r = Form.Right;
    EXPECT_EQ(r.AnotherTree(), &l);
    l.SelectPath(Dir / L"Shared", nullptr);
    EXPECT_TRUE(l.DiffersFromAnotherTree());
    l.ShowInAnotherTree();
    EXPECT_EQ(r.GetSelectedPath(), Dir / L"Shared");
    EXPECT_FALSE(l.DiffersFromAnotherTree());
    // Unlinked from the right although the link was set on the left; both ends are cleared, and
    // without a partner a tree does not count as different.
    r.SetAnotherTree(nullptr);
    EXPECT_EQ(l.AnotherTree(), nullptr);
    EXPECT_FALSE(l.DiffersFromAnotherTree());
}

TEST_F(BKMTree, SelectionGuardsAndInformationTexts) {
    ASSERT_TRUE(CreateDirectoryW((Dir / L"Info").c_str(), nullptr));
    TBKMTree& t = Form.Left;
    t.SelectPath(Dir / L"Info", nullptr);
    const std::wstring info = t.GetSelectedInfoText(L"Created: ", L"; Modified: ", L"?", L"none", L"rem %s",
                                                    L"fixed %s", L"net %s", L"cd %s", L"ram %s");
    EXPECT_EQ(info.rfind(L"Created: ", 0), 0u) << Narrow(info);
    EXPECT_NE(info.find(L"; Modified: "), std::wstring::npos);
    EXPECT_TRUE(t.CanGoUp());
    t.GoUp();
    EXPECT_EQ(t.GetSelectedPath(), StripPathDelim(Dir.Path()));

    t.SelectPath(L"C:\\", nullptr);
    // For a drive root the text is not dates but the format for its type with the caption in it;
    // C: is fixed, so %s becomes Local (C:).
    EXPECT_EQ(t.GetSelectedInfoText(L"", L"", L"?", L"none", L"rem %s", L"fixed %s", L"net %s", L"cd %s", L"ram %s"),
              L"fixed Local (C:)");
    EXPECT_FALSE(t.CanGoUp());

    t.AllowChangeNode = false;
    t.SelectPath(Dir / L"Info", nullptr);
    EXPECT_EQ(t.GetSelectedPath(), L"C:\\");
    t.AllowChangeNode = true;
}

TEST_F(BKMTree, ShellVerbsPassTheFolderThroughTheSeam) {
    std::vector<std::wstring> calls;
    // Stands in for the shell call, so no window opens; true tells the tree that the call
    // succeeded. Each call is kept as verb, file and mask.
    TShellExecuteCapture cap(nullptr, [&](SHELLEXECUTEINFOW& i) {
        EXPECT_EQ(i.cbSize, sizeof(SHELLEXECUTEINFOW));
        calls.push_back(std::wstring(i.lpVerb) + L"|" + (i.lpFile ? i.lpFile : L"") + L"|" + std::to_wstring(i.fMask));
        return true;
    });
    TBKMTree& t = Form.Left;
    t.SelectPath(StripPathDelim(Dir.Path()), nullptr);
    t.ShowProperties();
    t.ExploreFolder();
    // The mask 12 is SEE_MASK_INVOKEIDLIST, which the properties verb needs as it comes from the
    // context menu handlers. The path goes without its last backslash for properties and with it
    // for explore.
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"properties|" + StripPathDelim(Dir.Path()) + L"|12",
                                                L"explore|" + Dir.Path() + L"|0"}));
}

TEST_F(BKMTree, PictureOfTwoTrees) {
    ASSERT_TRUE(WriteTestFile(Dir / L"PROGRAM FILES\\x\\f.txt", "x"));
    ASSERT_TRUE(CreateDirectoryW((Dir / L"docs").c_str(), nullptr));
    // Shown here, as frames are copied only from a visible window; in a hidden one they would stay
    // white.
    Form.Show();
    Open(Form.Left, Dir.Path());
    Form.Left.SelectPath(Dir / L"PROGRAM FILES\\x", nullptr);
    Form.Right.SelectPath(Dir / L"docs", nullptr);
    Pump();
    EXPECT_EQ(Form.Right.GetSelectedPath(), Dir / L"docs");
    // Each tree on its own: Wine's PrintWindow of the form leaves child windows out.
    for (auto [tree, name] : {std::pair{&Form.Left, L"left.bmp"}, std::pair{&Form.Right, L"right.bmp"}}) {
        const std::wstring picture = Dir / name;
        ASSERT_TRUE(CaptureWindowToBmp(tree->Handle(), picture));
        // The scratch folder is removed with the test, so the picture is copied out of it when a
        // folder for pictures is set.
        KeepPictureFile(picture, name);
    }
}

TEST_F(BKMTree, DeleteFolderReportsEveryFailure) {
    TBKMTree& t = Form.Left;
    // Long paths are removed directly, and only when empty.
    const std::wstring name(60, L'n');
    std::wstring deep = StripPathDelim(Dir.Path());
    // Each level adds a backslash, 60 letters and a digit, so four add 4 * 62 = 248 characters to
    // the scratch folder's own length, which takes the path past 249. Such paths need LongPathName
    // for the plain Windows calls.
    for (int i = 0; i < 4; ++i) {
        deep += L"\\" + name + std::to_wstring(i);
        ASSERT_TRUE(CreateDirectoryW(LongPathName(deep).c_str(), nullptr));
    }
    ASSERT_GE(deep.size(), 249u);
    const std::wstring full = deep + L"\\full", empty = deep + L"\\empty";
    ASSERT_TRUE(CreateDirectoryW(LongPathName(full).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(LongPathName(empty).c_str(), nullptr));
    // The file makes this folder not empty, so removing it directly must fail.
    HANDLE f = CreateFileW(LongPathName(full + L"\\f.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);

    t.SelectPath(full, nullptr);
    ASSERT_EQ(t.GetSelectedPath(), full);
    EXPECT_FALSE(t.DeleteFolder());
    const TAlertRec* al = Form.Alert(L"DeleteDir_Error");
    ASSERT_TRUE(al);
    EXPECT_NE(al->Code, 0u);
    EXPECT_TRUE(FolderExists(full));

    t.SelectPath(empty, nullptr);
    ASSERT_EQ(t.GetSelectedPath(), empty);
    EXPECT_TRUE(t.DeleteFolder());
    EXPECT_FALSE(FolderExists(empty));

    // The shell's failure is not taken for success: the folder went before the command ran.
    Form.Alerts.clear();
    ASSERT_TRUE(CreateDirectoryW((Dir / L"Vanishing").c_str(), nullptr));
    t.RefreshPath(Dir / L"Vanishing");
    t.SelectPath(Dir / L"Vanishing", nullptr);
    ASSERT_EQ(t.GetSelectedPath(), Dir / L"Vanishing");
    // Removed behind the tree's back while selected, so the delete starts from a node whose folder
    // is gone.
    ASSERT_TRUE(RemoveDirectoryW((Dir / L"Vanishing").c_str()));
    EXPECT_FALSE(t.DeleteFolder());
    al = Form.Alert(L"DeleteDir_Error");
    ASSERT_TRUE(al);
    EXPECT_EQ(al->A, Dir / L"Vanishing");
    EXPECT_NE(al->Code, 0u) << "with the shell's reason";
    EXPECT_FALSE(Find(t, Dir / L"Vanishing")) << "the tree is refreshed all the same";
}

TEST_F(BKMTree, TheDrivesAreAskedOnceForBothTreesAndTheStartsAnswerIsTakenOnce) {
    // The second tree takes the roots the first one read a moment before.
    TTreeForm pair;
    pair.Handle();
    const int before = Drives.Queries;
    pair.Left.FillRoots();
    const int queries = Drives.Queries - before;
    // Without this the comparison below would hold even if nothing was asked at all.
    ASSERT_GT(queries, 0);
    pair.Right.FillRoots(&pair.Left.Drives());
    EXPECT_EQ(Drives.Queries - before, queries) << "no second round of questions";
    EXPECT_EQ(Captions(pair.Right, nullptr), Captions(pair.Left, nullptr));
    EXPECT_EQ(Captions(pair.Right, nullptr), Captions(Form.Right, nullptr));
    // The start's worker reads them before the icons; a tree takes them, once.
    std::vector<std::wstring> roots;
    DWORD code = 0;
    ASSERT_TRUE(Drives.LogicalDrives(roots, code));
    StartRootIconPrefetch(roots);
    std::vector<TDriveItem> taken;
    // Polls for about 5 seconds at most, 1000 times 5 ms; the call that succeeds fills taken and
    // ends the loop.
    for (int i = 0; i < 1000 && !TakePrefetchedDrives(taken); ++i) Sleep(5);
    ASSERT_EQ(taken.size(), pair.Left.Drives().size());
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].Path, pair.Left.Drives()[i].Path);
        EXPECT_EQ(taken[i].Caption, pair.Left.Drives()[i].Caption);
        EXPECT_EQ(taken[i].DriveType, pair.Left.Drives()[i].DriveType);
    }
    EXPECT_FALSE(TakePrefetchedDrives(taken)) << "an answer of the start serves one tree";
    EndRootIconPrefetch();
}

TEST_F(BKMTree, RootsFilledWhileTheShellLooksTheirIconsUpGetThemWithTheirFirstMessages) {
    auto images = [](TBKMTree& t) {
        std::vector<std::pair<int, int>> out;
        for (TTreeNode r = t.RootNode(); r; r = t.NextSibling(r)) {
            TVITEMW it{};
            it.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            it.hItem = r;
            TreeView_GetItem(t.Handle(), &it);
            out.emplace_back(it.iImage, it.iSelectedImage);
        }
        return out;
    };
    // The fixture's trees asked the shell themselves.
    const std::vector<std::pair<int, int>> expected = images(Form.Left);
    std::vector<std::wstring> roots;
    DWORD code = 0;
    ASSERT_TRUE(Drives.LogicalDrives(roots, code));
    StartRootIconPrefetch(roots);
    TTreeForm late;
    late.Handle();
    // Filled while the lookup started above may still be running, so the icons may come later,
    // with messages.
    late.Left.FillRoots();
    // What the main window does next at its start: the last folder is selected before any icon.
    late.Left.SelectPath(StripPathDelim(Dir.Path()), nullptr);
    for (int i = 0; i < 3; ++i) ProcessMessages();
    EXPECT_FALSE(RootIconPrefetchRunning());
    EXPECT_EQ(images(late.Left), expected);
    // Image numbers mean something only within one list, so both trees have to use the same one.
    EXPECT_EQ(TreeView_GetImageList(late.Left.Handle(), TVSIL_NORMAL), TreeView_GetImageList(Form.Left.Handle(), TVSIL_NORMAL));
    // The icons came after the selection and must not have moved it.
    EXPECT_EQ(late.Left.GetSelectedPath(), StripPathDelim(Dir.Path()));
    EndRootIconPrefetch();
}
