/*
 * Checks the settings object for removing empty folders without touching a disk. Folders to clean
 * and patterns to keep go into two separate queues, and a folder alone raises HasQueued. Assign
 * must hand over settings, queues and flag as independent copies.
 */
#include "engine/ZANT_class_RemoveEmpty.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::wstring>;

TEST(RemoveEmpty, QueueOfAnAfterSyncRun) {
    TRemoveEmpty r;
    r.AddSyncFolder(L"C:\\Old\\");
    r.AddFolder(L"old pattern");
    // Clearing empties both queues and lowers the flag, so leftovers of an earlier run are not
    // cleaned again.
    r.ClearFolderLists();
    EXPECT_EQ(r.HasQueued, 0);
    EXPECT_TRUE(r.QueuedFolders.empty());
    EXPECT_TRUE(r.QueuedFolders2.empty());

    r.AddFolder(L"*\\.git");
    EXPECT_EQ(r.HasQueued, 0);  // a pattern alone queues nothing to run
    r.AddSyncFolder(L"C:\\Left\\");
    r.AddSyncFolder(L"D:\\Right\\");
    r.AddFolder(L"*\\tmp");
    r.AddFolder(L"cache");
    EXPECT_EQ(r.QueuedFolders, (Strings{L"C:\\Left\\", L"D:\\Right\\"}));
    EXPECT_EQ(r.QueuedFolders2, (Strings{L"*\\.git", L"*\\tmp", L"cache"}));
    EXPECT_EQ(r.HasQueued, 1);
}

TEST(RemoveEmpty, AssignCopiesEverythingAndSelfAssignKeepsIt) {
    TRemoveEmpty a;
    a.MainFolder = L"%TEMP%\\x";
    a.SubFolders = 0;
    a.AllowRemoveHidden = 1;
    a.AllowRemoveSystem = 1;
    a.StoreLog = 1;
    a.IncludeMasks = {L"*"};
    a.ExcludeMasks = {L"keep*", L"*.bak"};
    a.SyncRemoveLeft = a.SyncRemoveRight = a.SyncRemoveSingle = a.ExtRemoveLeft = a.ExtRemoveRight = 1;
    a.AfterSync = 1;
    a.AddSyncFolder(L"C:\\L\\");
    a.AddFolder(L"p");

    TRemoveEmpty b;
    b.IncludeMasks = {L"stale"};
    b.Assign(a);
    // Changing the source after the copy shows that the lists are not shared.
    a.ExcludeMasks.push_back(L"later");
    a.QueuedFolders.clear();
    EXPECT_EQ(b.MainFolder, L"%TEMP%\\x");
    EXPECT_EQ(b.SubFolders, 0);
    // Three flags in one check: the sum is 3 when each of them was copied as 1.
    EXPECT_EQ(b.AllowRemoveHidden + b.AllowRemoveSystem + b.StoreLog, 3);
    EXPECT_EQ(b.IncludeMasks, (Strings{L"*"}));
    EXPECT_EQ(b.ExcludeMasks, (Strings{L"keep*", L"*.bak"}));
    EXPECT_EQ(b.SyncRemoveLeft + b.SyncRemoveRight + b.SyncRemoveSingle + b.ExtRemoveLeft + b.ExtRemoveRight, 5);
    EXPECT_EQ(b.QueuedFolders, (Strings{L"C:\\L\\"}));
    EXPECT_EQ(b.QueuedFolders2, (Strings{L"p"}));
    EXPECT_EQ(b.AfterSync, 1);
    EXPECT_EQ(b.HasQueued, 1);

    // An Assign that emptied its lists before copying would lose them here.
    b.Assign(b);
    EXPECT_EQ(b.ExcludeMasks, (Strings{L"keep*", L"*.bak"}));
    EXPECT_EQ(b.QueuedFolders, (Strings{L"C:\\L\\"}));
}

}  // namespace
