// The removal of empty folders on real trees, run as the progress window runs it: through the run
// controller, to its end message. What must never go: a folder that holds anything (hidden files,
// links, what appears while the run lasts), a folder that could not be listed, anything a link
// leads to, and the folders the filters keep out; and the log is replaced only by a complete one.
#include "engine/ZANT_class_RemoveEmpty_Thread.h"
#include "engine/ZANT_unit_DoRun.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/JobTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// Splits at CR LF. A final line end adds no line, but a blank line at the end does: "a", CR LF, CR
// LF gives "a" and "". The log checks rely on this to see the blank line that closes a run.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find("\r\n", p);
        if (e == std::string::npos) e = text.size();
        out.push_back(text.substr(p, e - p));
        p = e + 2;
    }
    return out;
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// A layer that makes a file appear in a folder just before its removal is tried, and counts the
// removals asked for.
class TAppearingFs : public TFaultyFileSystem {
public:
    std::wstring AppearIn;  // upper case, trailing backslash
    std::map<std::wstring, int> RemoveCalls;
    std::set<std::wstring> AttrSets;  // folders whose attributes were set
    bool RemoveDir(const std::wstring& path) override {
        // Counted before the call goes on, so a removal that fails is counted too. Keys are in
        // upper case, and tests must look them up the same way.
        ++RemoveCalls[UpperCopy(path)];
        // By now the run has taken the folder for empty, so the file arrives in the gap between
        // that finding and the removal.
        if (!AppearIn.empty() && UpperCopy(path) == AppearIn) WriteTestFile(path + L"late.txt", "late");
        return TFaultyFileSystem::RemoveDir(path);
    }
    bool SetAttr(const std::wstring& path, DWORD attributes) override {
        AttrSets.insert(UpperCopy(path));
        return TFaultyFileSystem::SetAttr(path, attributes);
    }
};

class RemoveEmptyRun : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryW(Main.c_str(), nullptr);
        // The run controller only borrows the history and the file system layer, which stay
        // members of the fixture.
        Run.LogFolder = Dir / L"logs\\";
        Run.LogHistory = &History;
        Run.FileSystem = &Fs;
        Settings.MainFolder = Main;
        Settings.StoreLog = 1;
    }
    void TearDown() override {
        // Must come first: the window recorder and the history are declared after Run and so are
        // destroyed before it, and a run still going would use them.
        Run.StopAll();
        // Links are taken away as links before the temporary folder goes, so that no clean-up has
        // to deal with one that leads back to its own ancestor.
        for (const std::wstring& l : Links) EXPECT_TRUE(RemoveFolderLink(l)) << WideToUtf8(l);
    }

    // Main ends in a backslash, so "" gives the main folder itself. A backslash at the end of rel
    // is kept, and the layer's records need it.
    std::wstring P(const std::wstring& rel) const { return Main + rel; }
    void Dirs(std::initializer_list<const wchar_t*> rels) {
        for (const wchar_t* r : rels) {
            DWORD code = 0;
            ASSERT_TRUE(ForceFolders(P(r), code)) << WideToUtf8(r);
        }
    }
    void File(const std::wstring& rel, DWORD attr = 0) {
        ASSERT_TRUE(WriteTestFile(P(rel), "x")) << WideToUtf8(rel);
        if (attr) {
            ASSERT_TRUE(SetFileAttributesW(P(rel).c_str(), attr));
        }
    }
    void Attr(const std::wstring& rel, DWORD attr) { ASSERT_TRUE(SetFileAttributesW(P(rel).c_str(), attr)); }
    void Link(const std::wstring& link, const std::wstring& target) {
        ASSERT_TRUE(MakeFolderLink(link, target)) << WideToUtf8(link);
        Links.push_back(link);
    }
    bool Exists(const std::wstring& rel) const { return FolderExists(P(rel)); }
    DWORD AttrOf(const std::wstring& rel) const { return GetFileAttributesW(P(rel).c_str()); }

    // Progress reports use the same message with another parameter, so the two ends are counted by
    // name.
    size_t Ends() const {
        return Wnd.CountOf(WM_ZANT_REMOVEDONE, REMOVE_COMPLETED) + Wnd.CountOf(WM_ZANT_REMOVEDONE, REMOVE_TERMINATED);
    }
    // Starts the run and waits for its end message; the controller's slot is then emptied.
    void RunToEnd() {
        // The recorder keeps the messages of earlier runs, and some tests run twice or more, so
        // both counts are compared with their values before the start.
        const size_t before = Ends(), completed = Wnd.CountOf(WM_ZANT_REMOVEDONE, REMOVE_COMPLETED);
        ASSERT_TRUE(Run.StartRemoveEmpty(Wnd.Handle(), Settings));
        ASSERT_TRUE(PumpUntil([&] { return Ends() > before; }));
        EXPECT_EQ(Wnd.CountOf(WM_ZANT_REMOVEDONE, REMOVE_COMPLETED), completed + 1);
        // The slot stays taken after the end message until this call, and a test that runs again
        // needs it free.
        Run.RemoveEmptyFinished();
        EXPECT_FALSE(Run.RemoveSlot.Set());
    }
    std::wstring LogPath() const { return Dir / L"logs\\zantRemovedFolders.txt"; }
    std::vector<std::string> Log() const {
        std::string s;
        // A missing log gives no lines, so a check for a line then fails in the ordinary way.
        return ReadTestFile(LogPath(), s) ? Lines(s) : std::vector<std::string>{};
    }
    // Builds the part of a log line that follows its prefix. The path is given with its closing
    // backslash, as the log writes it.
    std::string Line(const char* what, const std::wstring& rel) const {
        return std::string(" - ") + what + " " + WideToUtf8(P(rel));
    }

    // Stands first because the main folder's path is made from it, and members are initialised in
    // the order of their declaration.
    TTempDir Dir{L"rmempty"};
    std::wstring Main = Dir / L"main\\";
    TAppearingFs Fs;
    TDoRun Run;
    TMessageRecorder Wnd;
    Strings History;
    TRemoveEmpty Settings;
    Strings Links;
};

TEST_F(RemoveEmptyRun, NestedEmptyFoldersGoBottomUpAndWhatHoldsAFileStays) {
    // Seven folders are scanned: the main folder, A, B, C, D, E and H. Four go: C, then B and A,
    // which become empty in turn, and E. D and H hold a file each and so keep the main folder too.
    Dirs({L"A\\B\\C", L"D", L"E", L"H"});
    File(L"D\\f.txt");
    File(L"H\\hidden.txt", FILE_ATTRIBUTE_HIDDEN);
    RunToEnd();
    for (const wchar_t* gone : {L"A", L"E"}) EXPECT_FALSE(Exists(gone)) << WideToUtf8(gone);
    for (const wchar_t* kept : {L"", L"D", L"H"}) EXPECT_TRUE(Exists(kept)) << WideToUtf8(kept);

    const auto log = Log();
    // Stops before the fixed positions below are read from a log that is too short.
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ(log[0].rfind("----- on ", 0), 0u);
    EXPECT_EQ(log[1], "Search for empty folders in " + WideToUtf8(Main));
    EXPECT_EQ(log[2], "Include sub folders");
    EXPECT_EQ(log[3], std::string(71, '='));
    // The deepest first: a parent is tried only after its children are gone.
    std::vector<std::string> order;
    // The prefix is cut off at the first " - " so that the lines can be compared as a whole list,
    // order included.
    for (const std::string& l : log)
        if (l.find(" - Deleted empty folder ") != std::string::npos) order.push_back(l.substr(l.find(" - ")));
    EXPECT_EQ(order, (std::vector<std::string>{Line("Deleted empty folder", L"A\\B\\C\\"),
                                               Line("Deleted empty folder", L"A\\B\\"),
                                               Line("Deleted empty folder", L"A\\"),
                                               Line("Deleted empty folder", L"E\\")}));
    EXPECT_TRUE(Contains(log, "Found 4 in scanned 7 folders, 4 empty folders have been deleted"));
    // A run closes with a ruler and a blank line, which keep it apart from an older run that
    // follows in the same file.
    EXPECT_EQ(log[log.size() - 2], std::string(71, '='));
    EXPECT_EQ(log.back(), "");
    EXPECT_EQ(History, Strings{LogPath()});
    EXPECT_EQ(Run.RemoveProgress.Removed, 4u);
    EXPECT_EQ(Run.RemoveProgress.Scanned, 7u);
}

TEST_F(RemoveEmptyRun, HiddenSystemAndMainFolderGoOnlyAsTheOptionsSay) {
    struct TCase {
        uint8_t Hidden, System;
        bool HiddenGone, SystemGone, MainGone;
    };
    // The main folder goes only in the last case, where nothing is left in it. In the others a
    // kept subfolder holds it.
    for (const TCase& c : {TCase{0, 0, false, false, false}, TCase{1, 0, true, false, false},
                           TCase{0, 1, false, true, false}, TCase{1, 1, true, true, true}}) {
        // The casts make the options print as numbers, since a uint8_t would print as a character.
        SCOPED_TRACE(testing::Message() << int(c.Hidden) << int(c.System));
        CreateDirectoryW(Main.c_str(), nullptr);
        Dirs({L"Hid", L"Sys"});
        Attr(L"Hid", FILE_ATTRIBUTE_HIDDEN);
        Attr(L"Sys", FILE_ATTRIBUTE_SYSTEM);
        Settings.AllowRemoveHidden = c.Hidden;
        Settings.AllowRemoveSystem = c.System;
        RunToEnd();
        EXPECT_EQ(Exists(L"Hid"), !c.HiddenGone);
        EXPECT_EQ(Exists(L"Sys"), !c.SystemGone);
        EXPECT_EQ(Exists(L""), !c.MainGone);
        // A folder the options keep is not touched at all.
        if (!c.HiddenGone) {
            EXPECT_EQ(AttrOf(L"Hid") & FILE_ATTRIBUTE_HIDDEN, DWORD(FILE_ATTRIBUTE_HIDDEN));
            // Having the attribute at the end is not enough, as it could have been cleared and put
            // back; the layer's record shows that no attempt was made.
            EXPECT_EQ(Fs.AttrSets.count(UpperCopy(P(L"Hid\\"))), 0u);
        }
        // Each case starts from nothing, because the folders a case keeps would otherwise change
        // the next one.
        RemoveTree(Main);
        Fs.AttrSets.clear();
    }
}

TEST_F(RemoveEmptyRun, AReadOnlyEmptyFolderGoesAndOneThatCannotGoGetsItsAttributesBack) {
    Dirs({L"RO", L"Stuck"});
    Attr(L"RO", FILE_ATTRIBUTE_READONLY);
    Attr(L"Stuck", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    // Stuck is hidden, so without this option it would be passed over and its removal never tried.
    Settings.AllowRemoveHidden = 1;
    // Wine keeps the hidden bit of a folder but not always its read-only bit.
    const DWORD before = AttrOf(L"Stuck");
    ASSERT_NE(before & FILE_ATTRIBUTE_HIDDEN, 0u);
    Fs.Fail(TFsCall::RemoveDir, L"\\Stuck\\", ERROR_SHARING_VIOLATION);
    RunToEnd();
    EXPECT_FALSE(Exists(L"RO"));
    ASSERT_TRUE(Exists(L"Stuck"));
    EXPECT_EQ(Fs.AttrSets.count(UpperCopy(P(L"Stuck\\"))), 1u);  // cleared for the removal
    // Compared with what was read back before the run and not with what was set, because the two
    // can differ.
    EXPECT_EQ(AttrOf(L"Stuck"), before);
    const auto log = Log();
    EXPECT_TRUE(Contains(log, Line("Failed to delete folder", L"Stuck\\") + " - " +
                                  WideToUtf8(SysErrorText(ERROR_SHARING_VIOLATION))));
    // Three folders were scanned: the main one, RO and Stuck. Two were found empty and one went.
    // The main folder still holds Stuck and is not counted as empty.
    EXPECT_TRUE(Contains(log, "Found 2 in scanned 3 folders, 1 empty folders have been deleted"));
}

TEST_F(RemoveEmptyRun, AFileThatAppearsMeanwhileKeepsItsFolderAndTheRefusalIsLoggedOnce) {
    // Inner goes first, which makes Late empty. The file then appears as Late's own removal is
    // tried.
    Dirs({L"Late\\Inner"});
    Fs.AppearIn = UpperCopy(P(L"Late\\"));
    RunToEnd();
    EXPECT_FALSE(Exists(L"Late\\Inner"));
    ASSERT_TRUE(Exists(L"Late"));
    std::string bytes;
    EXPECT_TRUE(ReadTestFile(P(L"Late\\late.txt"), bytes));
    EXPECT_EQ(bytes, "late");
    // Refused once and not tried again. The line below uses count, because the index operator
    // would add an entry for the main folder.
    EXPECT_EQ(Fs.RemoveCalls[UpperCopy(P(L"Late\\"))], 1);
    EXPECT_EQ(Fs.RemoveCalls.count(UpperCopy(Main)), 0u);  // the main folder is never tried
    EXPECT_TRUE(Contains(Log(), Line("Failed to delete folder", L"Late\\")));
}

TEST_F(RemoveEmptyRun, AFolderThatCannotBeListedIsKeptWithWhatHoldsIt) {
    struct TCase {
        TFsCall Call;
        const wchar_t* Folder;
    };
    // The two calls fail at different moments: the first before anything of the folder is seen,
    // the second partway, when a listing cut short could pass for a complete one.
    for (const TCase& c : {TCase{TFsCall::FindFirst, L"P\\Unread\\"}, TCase{TFsCall::FindNext, L"P\\Broken\\"}}) {
        SCOPED_TRACE(WideToUtf8(c.Folder));
        CreateDirectoryW(Main.c_str(), nullptr);
        Dirs({L"P\\Unread", L"P\\Broken\\Sub", L"Q"});
        Settings.AllowRemoveHidden = Settings.AllowRemoveSystem = 1;
        // Drops the fault of the case before, so that one folder alone is unreadable and the count
        // below stays at 1.
        Fs.Clear();
        Fs.Fail(c.Call, c.Folder, ERROR_ACCESS_DENIED);
        RunToEnd();
        EXPECT_TRUE(Exists(c.Folder));
        // P holds the unread folder, so neither it nor the main folder counts as empty, even
        // though the options would let the main folder go.
        EXPECT_TRUE(Exists(L"P"));
        EXPECT_TRUE(Exists(L""));
        EXPECT_FALSE(Exists(L"Q"));
        EXPECT_EQ(Run.RemoveProgress.Unread, 1u);
        const auto log = Log();
        EXPECT_TRUE(Contains(log, Line("Failed to read folder", c.Folder) + " - " +
                                      WideToUtf8(SysErrorText(ERROR_ACCESS_DENIED))));
        EXPECT_TRUE(Contains(log, "1 folders could not be read and were kept"));
        // P is not even tried, so there is no refusal to log.
        EXPECT_FALSE(Contains(log, Line("Failed to delete folder", L"P\\")));
        RemoveTree(Main);
        // A new run is written in front of the old log, so lines of the first case would otherwise
        // still be found in the second.
        DeleteFileW(LogPath().c_str());
    }
}

TEST_F(RemoveEmptyRun, ALinkIsNeverEnteredNorRemovedWhereverItLeads) {
    const std::wstring outside = Dir / L"outside\\";
    DWORD code = 0;
    ASSERT_TRUE(ForceFolders(outside + L"Empty", code));
    Dirs({L"A\\E", L"B"});
    // If links were entered, this one would make the scan go round without end, since it leads
    // back to the folder the scan began in.
    Link(P(L"A\\loop"), Main);          // back to an ancestor
    Link(P(L"B\\out"), outside);        // out of the tree
    Link(P(L"C"), outside + L"Empty");  // to an empty folder
    Settings.AllowRemoveHidden = Settings.AllowRemoveSystem = 1;
    RunToEnd();
    EXPECT_FALSE(Exists(L"A\\E"));
    for (const wchar_t* kept : {L"", L"A", L"B"}) EXPECT_TRUE(Exists(kept)) << WideToUtf8(kept);
    for (const wchar_t* link : {L"A\\loop", L"B\\out", L"C"})
        EXPECT_NE(AttrOf(link) & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << WideToUtf8(link);
    EXPECT_TRUE(FolderExists(outside + L"Empty"));
    for (const auto& [path, n] : Fs.RemoveCalls) EXPECT_EQ(path.find(UpperCopy(outside)), std::wstring::npos);
    // Nothing was listed through a link, and so nothing behind one could be judged empty. The four
    // folders in the log are the main one, A, E and B.
    EXPECT_EQ(Fs.FindFirstCount(P(L"A\\loop\\")), 0u);
    EXPECT_EQ(Fs.FindFirstCount(P(L"B\\out\\")), 0u);
    EXPECT_TRUE(Contains(Log(), "Found 1 in scanned 4 folders, 1 empty folders have been deleted"));
}

TEST_F(RemoveEmptyRun, IncludeAndExcludeLinesNameWholeFoldersAtAnyDepth) {
    Dirs({L"A\\B\\C", L"A\\B\\Keep\\K", L"A\\BC", L"A\\D", L"X"});
    // The blank entry has no effect: X, outside the one real mask, is kept.
    Settings.IncludeMasks = {L"\\A\\B\\*.*", L"  "};
    Settings.ExcludeMasks = {L"\\A\\B\\Keep\\*.*"};
    RunToEnd();
    EXPECT_FALSE(Exists(L"A\\B\\C"));
    // Kept: the excluded folder and what holds it, folders outside the included one (its
    // ancestors and a name that only begins like it).
    for (const wchar_t* kept : {L"A\\B\\Keep\\K", L"A\\B", L"A\\BC", L"A\\D", L"A", L"X"})
        EXPECT_TRUE(Exists(kept)) << WideToUtf8(kept);
    // An excluded folder is not even listed, nor is X, where nothing could match the included
    // path.
    EXPECT_EQ(Fs.FindFirstCount(P(L"A\\B\\Keep\\")), 0u);
    EXPECT_EQ(Fs.FindFirstCount(P(L"X\\")), 0u);

    // Without the exclusion the included folder goes with everything below it.
    Settings.ExcludeMasks.clear();
    // What the first run left below A\B, the folder Keep with K in it, now goes together with A\B
    // itself. A stays because it lies outside the mask.
    RunToEnd();
    EXPECT_FALSE(Exists(L"A\\B"));
    for (const wchar_t* kept : {L"A\\BC", L"A\\D", L"X"}) EXPECT_TRUE(Exists(kept)) << WideToUtf8(kept);
}

TEST_F(RemoveEmptyRun, WithoutSubfoldersOnlyEmptyFoldersOfTheFirstLevelGo) {
    Dirs({L"E", L"N\\S"});
    Settings.SubFolders = 0;
    RunToEnd();
    EXPECT_FALSE(Exists(L"E"));
    EXPECT_TRUE(Exists(L"N\\S"));
    // N is kept because it holds S, and S, empty or not, is never looked into.
    EXPECT_EQ(Fs.FindFirstCount(P(L"N\\S\\")), 0u);
}

TEST_F(RemoveEmptyRun, AfterASynchronisationThePatternsExcludeExactlyTheFoldersTheyName) {
    const std::wstring left = Dir / L"L\\", right = Dir / L"R\\";
    DWORD code = 0;
    // The names come in near pairs: Temp and MyTemp, projects_old and old. A pattern must fit the
    // whole name of a folder, at whatever depth the folder lies.
    for (const wchar_t* d : {L"Temp", L"MyTemp", L"A\\cache", L"projects_old", L"old", L"Deep\\Temp\\X"})
        ASSERT_TRUE(ForceFolders(left + d, code));
    CreateDirectoryW(right.c_str(), nullptr);
    Settings.ClearFolderLists();
    Settings.AfterSync = 1;
    Settings.StoreLog = 0;  // after a synchronisation the log is always written
    Settings.AddSyncFolder(left);
    Settings.AddSyncFolder(right);
    Settings.AddFolder(L"Temp");
    // One entry can hold several patterns with semicolons between them. The empty entry after it
    // excludes nothing, since MyTemp and old still go.
    Settings.AddFolder(L"cache;*_old");
    Settings.AddFolder(L"");
    RunToEnd();
    // The run uses up the queue: the flag is lowered in the caller's own settings.
    EXPECT_EQ(Settings.HasQueued, 0);
    for (const wchar_t* kept : {L"Temp", L"A\\cache", L"projects_old", L"Deep\\Temp\\X", L""})
        EXPECT_TRUE(FolderExists(left + kept)) << WideToUtf8(kept);
    for (const wchar_t* gone : {L"MyTemp", L"old"}) EXPECT_FALSE(FolderExists(left + gone)) << WideToUtf8(gone);
    // An emptied compared root stays for the comparison that follows; its empty folders went.
    EXPECT_TRUE(FolderExists(right));
    EXPECT_TRUE(Contains(Log(), "Found 0 in scanned 1 folders, 0 empty folders have been deleted"));
    // The folder named by the pattern is not listed, so X below it stays although it is empty and
    // its own name fits no pattern.
    EXPECT_EQ(Fs.FindFirstCount(left + L"Deep\\Temp\\"), 0u);
    const auto log = Log();
    EXPECT_TRUE(Contains(log, "Search for empty folders in " + WideToUtf8(left)));
    EXPECT_TRUE(Contains(log, "Search for empty folders in " + WideToUtf8(right)));
    EXPECT_TRUE(Contains(log, "Remove folders with SYSTEM attribute"));
}

TEST_F(RemoveEmptyRun, AStoppedRunLeavesAConsistentLogInFrontOfTheOldOne) {
    ASSERT_TRUE(WriteTestFile(LogPath(), "old line \xC3\xA4\r\n"));
    Dirs({L"A1", L"B2", L"C3"});
    // Holds the run inside the listing of B2, which gives the stop a known place to arrive.
    Fs.Hold(P(L"B2\\"));
    ASSERT_TRUE(Run.StartRemoveEmpty(Wnd.Handle(), Settings));
    ASSERT_TRUE(PumpUntil([&] { return Fs.HeldReached(); }));
    // The stop is given while the listing is still held, and only then is it released, so the run
    // cannot get past B2 before it sees the stop.
    Run.AbortRemoveEmpty();
    Run.AbortRemoveEmpty();  // a second stop changes nothing
    Fs.Release();
    ASSERT_TRUE(Wnd.WaitFor(WM_ZANT_REMOVEDONE, REMOVE_TERMINATED));
    EXPECT_EQ(Wnd.CountOf(WM_ZANT_REMOVEDONE, REMOVE_COMPLETED), 0u);
    EXPECT_TRUE(Run.RemoveSlot.Set());  // kept until the end message is handled
    Run.PauseRemoveEmpty();             // reaches only the control of the ended job
    Run.RemoveEmptyFinished();
    // The folder being listed when the stop came is not removed, nor anything after it.
    EXPECT_TRUE(Exists(L"B2"));
    EXPECT_TRUE(Exists(L""));
    const auto log = Log();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0].rfind("----- on ", 0), 0u);
    int deleted = 0;
    // The order in which folders are listed is not assumed. Whether A1 and C3 came before the stop
    // or not, the log must agree with the disk.
    for (const wchar_t* d : {L"A1", L"C3"}) {
        const bool logged = Contains(log, Line("Deleted empty folder", std::wstring(d) + L"\\"));
        EXPECT_EQ(logged, !Exists(d)) << WideToUtf8(d);
        deleted += logged;
    }
    const auto aborted = std::find(log.begin(), log.end(), "ATTENTION: scanning was aborted");
    ASSERT_NE(aborted, log.end());
    // Five lines must follow from here, the last being the first line of the old log.
    ASSERT_GE(log.end() - aborted, 5);
    const std::string n = std::to_string(deleted);
    // Only folders dealt with before the stop count as scanned. With A1 done and B2 held the line
    // says 1, 1 and 1; neither B2 nor the main folder is included.
    EXPECT_EQ(aborted[1], "Found " + n + " in scanned " + n + " folders, " + n + " empty folders have been deleted");
    EXPECT_EQ(aborted[2], std::string(71, '='));
    EXPECT_EQ(aborted[3], "");
    EXPECT_EQ(aborted[4], "old line \xC3\xA4");  // the old log follows unchanged
    EXPECT_EQ(FilesIn(Dir / L"logs\\"), Strings{L"zantRemovedFolders.txt"});
}

TEST_F(RemoveEmptyRun, ALogThatCannotBeCompletedLeavesTheOldOne) {
    const std::string old = "old run\r\n";
    ASSERT_TRUE(WriteTestFile(LogPath(), old));
    Dirs({L"E"});
    // The new log is written to a file of its own and then moved over the old one, so a fault in
    // either step must leave the old log as it was.
    for (TFsCall call : {TFsCall::Write, TFsCall::Move}) {
        Fs.Clear();
        Fs.Fail(call, L"\\logs\\", ERROR_DISK_FULL);
        // The first round removes E, so it has to be made again for the second.
        CreateDirectoryW(P(L"E").c_str(), nullptr);
        RunToEnd();
        // The folders are removed even though the log cannot be written.
        EXPECT_FALSE(Exists(L"E"));
        std::string bytes;
        ASSERT_TRUE(ReadTestFile(LogPath(), bytes));
        EXPECT_EQ(bytes, old);
        EXPECT_EQ(FilesIn(Dir / L"logs\\"), Strings{L"zantRemovedFolders.txt"});  // no temporary file left
        EXPECT_FALSE(Run.RemoveProgress.LogWritten);
        EXPECT_EQ(Run.RemoveProgress.LogError, DWORD(ERROR_DISK_FULL));
        // A log that was not completed is not added to the history.
        EXPECT_TRUE(History.empty());
    }
}

TEST_F(RemoveEmptyRun, ASecondRunWhileOneRunsIsRefused) {
    Dirs({L"E"});
    // Keeps the first run busy for certain while the second start is tried.
    Fs.Hold(P(L"E\\"));
    ASSERT_TRUE(Run.StartRemoveEmpty(Wnd.Handle(), Settings));
    ASSERT_TRUE(PumpUntil([&] { return Fs.HeldReached(); }));
    EXPECT_FALSE(Run.StartRemoveEmpty(Wnd.Handle(), Settings));
    Fs.Release();
    ASSERT_TRUE(Wnd.WaitFor(WM_ZANT_REMOVEDONE, REMOVE_COMPLETED));
    Run.RemoveEmptyFinished();
    // The refused start did not disturb the run in progress, which finishes its work once
    // released.
    EXPECT_FALSE(Exists(L"E"));
    EXPECT_GE(Wnd.CountOf(WM_ZANT_REMOVEDONE, REMOVE_PROGRESS), 1u);
}

}  // namespace
