// Folder links met by a comparison, made for real (Wine lists a Unix symbolic link to a folder as
// a folder link): the scan must not enter a link that leads back into or above what is compared,
// and no synchronisation may delete or replace anything that only a followed link leads to.
#include "engine/ZANT_unit_DoRun.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/JobTestSupport.h"
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Mirror from left to right: copy newer, older and equal-time left files over the right, copy
// left-only files, delete right-only files.
const TSyncRules kMirror = TSyncRules::FromContainer(1 | 1 << 3 | 1 << 6 | 1 << 15 | 2 << 18);

std::string Bytes(const std::wstring& path) {
    std::string s;
    return ReadTestFile(path, s) ? s : "<none>";
}

// Holds both roots (L, R) and a folder outside them (Ext). Links are removed before the tree.
class LinkScan : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryW(Left.c_str(), nullptr);
        CreateDirectoryW(Right.c_str(), nullptr);
        CreateDirectoryW(Ext.c_str(), nullptr);
        Run.LogFolder = Dir / L"logs\\";
        Run.LogHistory = &History;
        Main.Answer = [](const TRecordedMessage& m) -> LRESULT {
            return m.Msg == WM_ZANT_OPERATION && m.Code == OPERATION_QUESTION ? oaSkip : 0;
        };
    }
    void TearDown() override {
        Run.StopAll();
        for (const std::wstring& l : Links) EXPECT_TRUE(RemoveFolderLink(l)) << WideToUtf8(l);
    }

    void Link(const std::wstring& link, const std::wstring& target) {
        ASSERT_TRUE(MakeFolderLink(link, target)) << WideToUtf8(link);
        Links.push_back(link);
    }
    void File(const std::wstring& path, const std::string& bytes) {
        ASSERT_TRUE(WriteTestFile(path, bytes)) << WideToUtf8(path);
    }

    void Scan() {
        TScanSet set;
        set.Pairs.AddPair(Left, Right, 1);
        ASSERT_TRUE(CompareToEnd(Run, set, Main));
    }

    void Mirror() { ASSERT_EQ(Store().BuildSyncList(false, false, kMirror, false), 0u); }

    void RunPlan() {
        const size_t before = Main.CountOf(WM_ZANT_OPERATION, OPERATION_FINISHED);
        ASSERT_TRUE(Run.StartSync(Main.Handle(), Main.Handle(), 0x24, omOverwrite, true, false, true));
        ASSERT_TRUE(PumpUntil([&] { return Main.CountOf(WM_ZANT_OPERATION, OPERATION_FINISHED) > before; }));
        Run.OperationFinished();
        Run.CollectLogs();
    }

    TScanData& Store() { return *Run.ScanData; }

    // Folder records by "side:relative\" and the planned action of each file by "side:relative\name".
    std::map<std::wstring, uint32_t> Dirs() {
        std::map<std::wstring, uint32_t> out;
        for (uint32_t d = 0; d < Store().lstDir.Count(); ++d)
            out[std::to_wstring(Store().lstDir[d].Side) + L":" + RelDir(d)] = d;
        return out;
    }
    std::map<std::wstring, uint8_t> Planned() {
        std::map<std::wstring, uint8_t> out;
        auto add = [&](int32_t f, uint8_t action) {
            if (f < 0 || action == saNone) return;
            const TCmpFileItem& r = Store().lstFile[static_cast<uint32_t>(f)];
            out[std::to_wstring(r.Side) + L":" + RelDir(static_cast<uint32_t>(r.DirIndex)) +
                Store().GetFileName(static_cast<uint32_t>(f))] = action;
        };
        for (const TCmpRowItem& p : Store().lstOperation) {
            add(p.LeftFile, p.Kind);
            add(p.RightFile, p.Selected);
        }
        return out;
    }
    std::wstring RelDir(uint32_t d) {
        return Store().lstDir[d].Parent < 0 ? std::wstring() : Store().GetDirName(d) + L"\\";
    }
    bool Listed(const std::wstring& key) { return Dirs().count(key) != 0; }

    TTempDir Dir{L"link"};
    std::wstring Left = Dir / L"L\\", Right = Dir / L"R\\", Ext = Dir / L"Ext\\";
    std::vector<std::wstring> Links, History;
    TDoRun Run;
    TMessageRecorder Main;
};

// Each link leads back into or above a compared tree: listed, left unread, nothing below it
// listed, and the mirror deletes nothing on either side because of it.
TEST_F(LinkScan, ALinkIntoOrAboveTheComparedTreesIsNotEntered) {
    struct {
        const wchar_t* Name;
        const wchar_t* Link;  // relative to the right root
        std::wstring Target;
    } cases[] = {
        {L"above both roots", L"Sub\\Up", Dir.Path()},
        {L"the other root", L"Other", Left},
        {L"its own root", L"Self", Right},
        {L"a sibling folder of its own tree", L"a\\link", Right + L"b\\"},
        {L"its own folder", L"a\\here", Right + L"a\\"},
        {L"the volume root", L"Drive", L"C:\\"},
    };
    File(Left + L"Sub\\a.txt", "source");
    File(Right + L"Sub\\a.txt", "source");
    File(Left + L"b\\f.txt", "b");
    File(Right + L"b\\f.txt", "b");
    CreateDirectoryW((Right + L"a").c_str(), nullptr);
    for (const auto& c : cases) Link(Right + c.Link, c.Target);
    Scan();
    Mirror();

    const auto dirs = Dirs();
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Name));
        const std::wstring key = std::wstring(L"1:") + c.Link + L"\\";
        ASSERT_EQ(dirs.count(key), 1u);
        EXPECT_EQ(Store().lstDir[dirs.at(key)].Unread, 1);
        EXPECT_EQ(Store().lstDir[dirs.at(key)].Linked, 0);
        for (const auto& entry : dirs)
            EXPECT_FALSE(entry.first != key && entry.first.rfind(key, 0) == 0) << WideToUtf8(entry.first);
    }
    EXPECT_FALSE(Listed(L"1:Sub\\Up\\L\\"));
    EXPECT_FALSE(Listed(L"1:Sub\\Up\\R\\"));
    EXPECT_EQ(Store().UnreadDirs, std::size(cases));
    for (const auto& [file, action] : Planned()) EXPECT_NE(action, saDelete) << WideToUtf8(file);

    RunPlan();
    EXPECT_EQ(Bytes(Left + L"Sub\\a.txt"), "source");
    EXPECT_EQ(Bytes(Right + L"b\\f.txt"), "b");
}

// A link to a folder outside both trees is followed: its files are compared and new files may be
// copied through it, but nothing there is deleted or replaced.
TEST_F(LinkScan, AFollowedLinkIsComparedButNothingThroughItIsDeletedOrReplaced) {
    File(Left + L"ext\\same.txt", "same");
    File(Ext + L"same.txt", "same");
    File(Left + L"ext\\changed.txt", "left version");
    File(Ext + L"changed.txt", "right version");
    File(Ext + L"only.txt", "only on the right");
    File(Ext + L"Deep\\deep.txt", "deep");
    File(Left + L"ext\\new.txt", "new");
    File(Right + L"single.txt", "plain right-only file");
    Link(Right + L"ext", Ext);
    Scan();

    const auto dirs = Dirs();
    ASSERT_EQ(dirs.count(L"1:ext\\"), 1u);
    EXPECT_EQ(Store().lstDir[dirs.at(L"1:ext\\")].Linked, 1);
    EXPECT_EQ(Store().lstDir[dirs.at(L"1:ext\\")].Unread, 0);
    ASSERT_EQ(dirs.count(L"1:ext\\Deep\\"), 1u);
    EXPECT_EQ(Store().lstDir[dirs.at(L"1:ext\\Deep\\")].Linked, 1);
    EXPECT_EQ(Store().UnreadDirs, 0u);

    Mirror();
    const std::map<std::wstring, uint8_t> expected = {
        {L"0:ext\\new.txt", saCopyFrom},  // a new file may go through the link
        {L"1:single.txt", saDelete},      // outside the link the mirror deletes as before
    };
    EXPECT_EQ(Planned(), expected);
    // changed.txt (a replacement), only.txt and Deep\deep.txt (deletes) are held back.
    EXPECT_EQ(Store().PlanTotals.HeldBackCount, 3);

    RunPlan();
    EXPECT_EQ(Bytes(Ext + L"changed.txt"), "right version");
    EXPECT_EQ(Bytes(Ext + L"only.txt"), "only on the right");
    EXPECT_EQ(Bytes(Ext + L"Deep\\deep.txt"), "deep");
    EXPECT_EQ(Bytes(Ext + L"new.txt"), "new");
    EXPECT_EQ(Bytes(Right + L"single.txt"), "<none>");

    // Deleting selected files spares them too.
    Scan();
    for (int32_t row = 1; row <= Store().RowCount(); ++row)
        if (!Store().IsFolderRow(row)) Store().SetRowSelected(row, true);
    ASSERT_EQ(Store().BuildDeleteList(false, true), 0u);
    for (const auto& [file, action] : Planned()) EXPECT_EQ(file.rfind(L"1:ext\\", 0), std::wstring::npos) << WideToUtf8(file);
    EXPECT_EQ(Store().PlanTotals.HeldBackCount, 5);
}

// Below a followed link every folder is checked again: one leading back to a compared root or to
// an ancestor of its own is not entered.
TEST_F(LinkScan, BelowAFollowedLinkNoFolderLeadsBack) {
    File(Ext + L"x.txt", "x");
    File(Ext + L"Inner\\y.txt", "y");
    Link(Ext + L"toLeft", Left);
    Link(Ext + L"Inner\\toExt", Ext);
    Link(Right + L"ext", Ext);
    Scan();
    const auto dirs = Dirs();
    for (const wchar_t* key : {L"1:ext\\toLeft\\", L"1:ext\\Inner\\toExt\\"}) {
        SCOPED_TRACE(WideToUtf8(key));
        ASSERT_EQ(dirs.count(key), 1u);
        EXPECT_EQ(Store().lstDir[dirs.at(key)].Unread, 1);
    }
    EXPECT_FALSE(Listed(L"1:ext\\Inner\\toExt\\Inner\\"));
    EXPECT_EQ(Store().lstDir[dirs.at(L"1:ext\\Inner\\")].Linked, 1);
    EXPECT_EQ(Store().UnreadDirs, 2u);
}

}  // namespace
