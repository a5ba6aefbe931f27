// The file operations job run as the main window runs it: real trees compared by a scan, a plan
// built from the comparison, the run started through the run controller, its questions answered
// by a window, and then the disk, the counters and the log files checked.
#include "engine/ZANT_unit_DoRun.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_Functions.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/JobTestSupport.h"
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kTime = 132223104000000000ull;  // 2020

void SetTime(const std::wstring& path, uint64_t t) {
    HANDLE h = CreateFileW(LongPathName(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << WideToUtf8(path);
    FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
}

uint64_t WriteTicks(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA d{};
    if (!GetFileAttributesExW(LongPathName(path).c_str(), GetFileExInfoStandard, &d)) return 0;
    return (static_cast<uint64_t>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
}

void MakeFile(const std::wstring& path, const std::string& bytes, uint64_t time = kTime) {
    ASSERT_TRUE(WriteTestFile(path, bytes)) << WideToUtf8(path);
    SetTime(path, time);
}

std::string Bytes(const std::wstring& path) {
    std::string s;
    return ReadTestFile(path, s) ? s : "<none>";
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(LongPathName(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Files whose name starts with the temporary prefix of a safe copy, anywhere below the folder.
int TempFilesBelow(const std::wstring& folder) {
    int n = 0;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            n += TempFilesBelow(folder + name + L"\\");
        else if (name.rfind(L"~tmp~", 0) == 0)
            ++n;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return n;
}

std::vector<std::wstring> Lines(const std::wstring& path) {
    std::string raw;
    if (!ReadTestFile(path, raw)) return {};
    const std::wstring text = Utf8ToWide(raw);
    std::vector<std::wstring> out;
    size_t start = 0;
    for (size_t at; (at = text.find(L"\r\n", start)) != std::wstring::npos; start = at + 2)
        out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}

// A line of the log against a pattern in which "{T}" stands for a time text.
bool LineMatches(const std::wstring& line, const std::wstring& pattern) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t at; (at = pattern.find(L"{T}", start)) != std::wstring::npos; start = at + 3)
        parts.push_back(pattern.substr(start, at - start));
    parts.push_back(pattern.substr(start));
    if (parts.size() == 1) return line == pattern;
    if (line.compare(0, parts.front().size(), parts.front()) != 0) return false;
    if (line.size() < parts.front().size() + parts.back().size()) return false;
    if (line.compare(line.size() - parts.back().size(), parts.back().size(), parts.back()) != 0) return false;
    size_t pos = parts.front().size();
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        pos = line.find(parts[i], pos);
        if (pos == std::wstring::npos) return false;
        pos += parts[i].size();
    }
    return true;
}

size_t CountMatching(const std::vector<std::wstring>& lines, const std::wstring& pattern) {
    size_t n = 0;
    for (const std::wstring& l : lines) n += LineMatches(l, pattern) ? 1 : 0;
    return n;
}

std::string Dump(const std::vector<std::wstring>& lines) {
    std::string out;
    for (const std::wstring& l : lines) out += WideToUtf8(l) + "|\n";
    return out;
}

struct TQuestion {
    int Mode, Error, LParam;
    std::wstring Text1;
};

// Two sides in a scratch folder, the run controller, a window that is both the main and the
// progress window and answers the questions from a script (then Skip), and a file-system layer
// that can fail a chosen call.
struct TOpFixture {
    TTempDir Dir{L"op"};
    std::wstring Left = Dir / L"L\\", Right = Dir / L"R\\", Logs = Dir / L"logs\\";
    TDoRun Run;
    TMessageRecorder Main;
    TFaultyFileSystem FS;
    std::vector<std::wstring> History;
    std::deque<int> Answers;
    std::vector<TQuestion> Questions;
    std::function<int()> OnQuestion;  // answers in place of the script when set

    TOpFixture() {
        CreateDirectoryW(Left.c_str(), nullptr);
        CreateDirectoryW(Right.c_str(), nullptr);
        Run.LogFolder = Logs;
        Run.LogHistory = &History;
        Run.FileSystem = &FS;
        Main.Answer = [this](const TRecordedMessage& m) -> LRESULT {
            if (m.Msg != WM_ZANT_OPERATION || m.Code != OPERATION_QUESTION) return 0;
            const TCopySafeProgress& c = Run.CopyProgress;
            Questions.push_back({c.QuestionMode, c.QuestionError, static_cast<int>(m.LParam), c.QuestionText1});
            if (OnQuestion) return OnQuestion();
            if (Answers.empty()) return oaSkip;
            const int a = Answers.front();
            Answers.pop_front();
            return a;
        };
    }
    ~TOpFixture() { Run.StopAll(); }

    TScanData& Store() { return *Run.ScanData; }

    // A compare scan of the two sides and the grid rows, as the main window makes them.
    void Scan(bool content = false) {
        TScanSet set;
        set.Pairs.AddPair(Left, Right, 1);
        set.CompareContent = content ? 1 : 0;
        ASSERT_TRUE(CompareToEnd(Run, set, Main));
    }

    void PlanByRules(const TSyncRules& rules) { ASSERT_EQ(Store().BuildSyncList(false, false, rules, false), 0u); }

    void SelectAllFiles() {
        for (int32_t row = 1; row <= Store().RowCount(); ++row)
            if (!Store().IsFolderRow(row)) Store().SetRowSelected(row, true);
        Store().CalcStats(true);
    }

    // Waits for the end message of the run that `start` started, then empties the slot and
    // collects the logs as the main window does.
    template <class Fn>
    void RunToEnd(Fn start) {
        const size_t before = Main.CountOf(WM_ZANT_OPERATION, OPERATION_FINISHED);
        ASSERT_TRUE(start());
        ASSERT_TRUE(PumpUntil([&] { return Main.CountOf(WM_ZANT_OPERATION, OPERATION_FINISHED) > before; }));
        Run.OperationFinished();
        EXPECT_FALSE(Run.OperationBusy);
        Run.CollectLogs();
    }

    void Sync(int32_t mode = omOverwrite, bool safe = true, bool folderTimes = false) {
        RunToEnd([&] { return Run.StartSync(Main.Handle(), Main.Handle(), 0x24, mode, safe, folderTimes, true); });
    }

    // Copy To of every file of the table.
    void CopyAllTo(const std::wstring& dest, bool safe, uint32_t flags, int32_t mode = omOverwrite) {
        SelectAllFiles();
        RunToEnd([&] { return Run.StartCopyTo(Main.Handle(), Main.Handle(), dest, safe, flags, mode); });
    }

    std::vector<std::wstring> FullLog() { return Lines(Logs + L"ZANT_full.log"); }
    std::vector<std::wstring> ErrorLog() { return Lines(Logs + L"ZANT_error.log"); }
    size_t Aborted() const { return Main.CountOf(WM_ZANT_OPERATION, OPERATION_ABORTED); }
};

TSyncRules TwoWayRules() {
    TSyncRules r;
    r.LeftNewer = 1;    // copy left to right
    r.RightNewer = 2;   // copy right to left
    r.SingleLeft = 1;   // copy to the right
    r.SingleRight = 2;  // delete
    return r;
}

TEST(OperationLog, TabsAfterATextFollowTheColumnWidth) {
    const struct {
        int Width, Length, Tabs;
    } cases[] = {{40, 0, 3},  {40, 11, 3}, {40, 12, 2}, {40, 17, 2}, {40, 25, 2}, {40, 26, 1}, {40, 39, 1},
                 {40, 40, 0}, {40, 53, 0}, {40, 54, 1}, {40, 67, 1}, {40, 68, 2}, {36, 12, 2}, {36, 4, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(TOperationThread::TabCount(c.Width, c.Length), c.Tabs) << c.Width << " " << c.Length;
}

// Every line of a small synchronisation, in order, in the full log; no error log.
TEST(OperationRun, SynchronisationLogLinesAndCounters) {
    TOpFixture f;
    MakeFile(f.Left + L"a.txt", "new-a", kTime + kHour);
    MakeFile(f.Right + L"a.txt", "old", kTime);
    MakeFile(f.Right + L"b.txt", "bbbbbbb");
    MakeFile(f.Left + L"c.txt", "ccc");
    f.Scan();
    f.PlanByRules(TwoWayRules());
    f.Sync();

    EXPECT_EQ(Bytes(f.Right + L"a.txt"), "new-a");
    EXPECT_EQ(Bytes(f.Right + L"c.txt"), "ccc");
    EXPECT_FALSE(Exists(f.Right + L"b.txt"));
    const TCopySafeProgress& c = f.Run.CopyProgress;
    EXPECT_EQ(c.FilesToCopy, 2);
    EXPECT_EQ(c.BytesToCopy, 8);
    EXPECT_EQ(c.FilesCopied, 2);
    EXPECT_EQ(c.BytesCopied, 8);
    EXPECT_EQ(c.CopyErrors, 0);
    EXPECT_EQ(c.FilesDeleted, 1);
    EXPECT_EQ(c.BytesDeleted, 7);
    EXPECT_EQ(c.DeleteDirty, 1);
    EXPECT_TRUE(f.Questions.empty());
    EXPECT_EQ(f.Aborted(), 0u);
    // Progress went to the progress window for both panels; the run ended with one end message.
    size_t panels[3] = {};
    for (const TRecordedMessage& m : f.Main.Messages())
        if (m.Msg == WM_ZANT_OPERATION && m.Code == OPERATION_PROGRESS && !m.Sent && m.LParam >= 1 && m.LParam <= 2)
            ++panels[m.LParam];
    EXPECT_GT(panels[1], 0u);
    EXPECT_GT(panels[2], 0u);
    EXPECT_EQ(f.Main.CountOf(WM_ZANT_OPERATION, OPERATION_FINISHED), 1u);

    const std::wstring L = f.Left, R = f.Right;
    const std::vector<std::wstring> expected = {
        std::wstring(62, L'='),
        L"Synchronization started at {T}",
        L"",
        L"*** Synchronization plan ***",
        L"                 \t\ton left side\t\ton right side",
        L"   Files to copy:\t\t2 [8 bytes]\t\tnone",
        L"   Files to delete:\t\tnone\t\t\t1 [7 bytes]",
        L"   Files to be overwritten:\tnone\t\t\t1 [3 bytes]",
        L"   Total files changes:\t\tnone\t\t\t0 [-2 bytes]",
        L"",
        L"*** Copying Files ***",
        L"{T} - Ok Copying: '" + L + L"a.txt' (5 bytes) -> '" + R + L"a.txt'",
        L"{T} - Ok Copying: '" + L + L"c.txt' (3 bytes) -> '" + R + L"c.txt'",
        L"Copied files:",
        L"   to left side: none",
        L"   to right side: 2 [8 bytes]",
        L"   errors copying: none",
        L"",
        L"*** Deleting Files ***",
        L"{T} - Ok deleting: '" + R + L"b.txt' (7 bytes)",
        L"Deleted files:",
        L"   left side: none",
        L"   right side: 1 [7 bytes]",
        L"   errors deleting: none",
        L"",
        L"*** Synchronization results ***",
        L"\t\t\ton left side\t\ton right side\t\terror",
        L"Copied files:\t\tnone\t\t\t2 [8 bytes]\t\tnone",
        L"Deleted files:\t\tnone\t\t\t1 [7 bytes]\t\tnone",
        L"",
        L"",
        L"Synchronization completed {T}",
        L"Allocated memory peak: {T} Kbytes (ZANT memory usage: {T} KB; usage peak: {T} KB)",
        std::wstring(62, L'='),
        L"",
        L"",
    };
    const std::vector<std::wstring> log = f.FullLog();
    ASSERT_EQ(log.size(), expected.size()) << Dump(log);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(LineMatches(log[i], expected[i])) << i << ": " << WideToUtf8(log[i]);

    EXPECT_FALSE(Exists(f.Logs + L"ZANT_error.log"));
    EXPECT_TRUE(f.Run.FullLogWritten);
    EXPECT_FALSE(f.Run.ErrorLogWritten);
    EXPECT_EQ(f.History, (std::vector<std::wstring>{f.Logs + L"ZANT_full.log"}));
}

// A log the disk did not take whole enters neither the log history nor the summary, and the log
// that was there stays as it was; the other log of the run is not held back by it.
TEST(OperationRun, AFailedLogIsNotTakenIntoTheHistory) {
    for (const bool oldLog : {false, true}) {
        SCOPED_TRACE(oldLog ? "beside an old log" : "a new log");
        TOpFixture f;
        MakeFile(f.Left + L"a.txt", "new-a", kTime + kHour);
        MakeFile(f.Right + L"a.txt", "old", kTime);
        MakeFile(f.Right + L"b.txt", "bbbbbbb");
        if (oldLog) MakeFile(f.Logs + L"ZANT_full.log", "old run\r\n");
        f.Scan();
        f.PlanByRules(TwoWayRules());
        // The full log's file, and the error log's, for a delete that fails.
        f.FS.Fail(TFsCall::Write, oldLog ? L"~$file_" : L"ZANT_full.log", ERROR_DISK_FULL);
        f.FS.Fail(TFsCall::Delete, f.Right + L"b.txt", ERROR_ACCESS_DENIED);
        f.Sync();
        f.FS.Clear();
        EXPECT_EQ(Bytes(f.Right + L"a.txt"), "new-a");
        EXPECT_FALSE(f.Run.FullLogWritten);
        EXPECT_TRUE(f.Run.ErrorLogWritten);
        EXPECT_EQ(f.History, (std::vector<std::wstring>{f.Logs + L"ZANT_error.log"}));
        std::vector<std::wstring> logs = FilesIn(f.Logs);
        std::sort(logs.begin(), logs.end());
        EXPECT_EQ(logs, oldLog ? (std::vector<std::wstring>{L"ZANT_error.log", L"ZANT_full.log"})
                               : std::vector<std::wstring>{L"ZANT_error.log"});
        if (oldLog) {
            EXPECT_EQ(Bytes(f.Logs + L"ZANT_full.log"), "old run\r\n");
        }
    }
}

// A plan without copies logs that there was nothing to copy; without deletions the delete phase
// is not entered.
TEST(OperationRun, NothingToCopyAndNothingToDelete) {
    TOpFixture f;
    MakeFile(f.Right + L"b.txt", "b");
    f.Scan();
    TSyncRules rules;
    rules.SingleRight = 2;
    f.PlanByRules(rules);
    f.Sync();
    std::vector<std::wstring> log = f.FullLog();
    EXPECT_EQ(CountMatching(log, L"  No Files to Copy"), 1u) << Dump(log);
    EXPECT_EQ(CountMatching(log, L"Copied files:"), 0u);
    EXPECT_EQ(CountMatching(log, L"{T} - Ok deleting: '" + f.Right + L"b.txt' (1 bytes)"), 1u);

    MakeFile(f.Left + L"c.txt", "c");
    f.Scan();
    rules = {};
    rules.SingleLeft = 1;
    f.PlanByRules(rules);
    f.Sync();
    log = f.FullLog();  // the newest run stands first
    const auto end = std::find(log.begin() + 1, log.end(), std::wstring(62, L'='));
    const std::vector<std::wstring> run(log.begin(), end);
    EXPECT_EQ(CountMatching(run, L"  No Files to Delete"), 0u) << Dump(run);
    EXPECT_EQ(CountMatching(run, L"Deleted files:"), 0u);
    EXPECT_EQ(CountMatching(run, L"*** Deleting Files ***"), 1u);
    EXPECT_EQ(CountMatching(run, L"{T} - Ok Copying: '" + f.Left + L"c.txt' (1 bytes) -> '" + f.Right + L"c.txt'"), 1u);
}

// A failing step and the answer to it, through a whole run: the target's bytes, the temporary
// files, the counters, the end of the run and the lines of both logs.
TEST(OperationRun, FailingStepsAndAnswers) {
    const std::string kNew(300000, 'n'), kOld = "old target bytes";
    struct Case {
        const char* Name;
        TFsCall Call;
        const wchar_t* PathPart;
        DWORD Code;
        int Times;
        int32_t Mode;
        std::vector<int> Answers;
        bool NewTarget;      // f.txt on the right holds the new bytes afterwards
        bool DeletedD;       // the planned deletion happened
        int CopyErrors, DeleteErrors;
        bool Terminated;
        const wchar_t* ErrorLine;  // in both logs; {L}, {R} the sides, {E} the error text
        int QuestionMode, QuestionLParam;  // of the question asked, if any
    };
    const Case cases[] = {
        {"read fails, skip", TFsCall::Read, L"L\\f.txt", ERROR_READ_FAULT, -1, omOverwrite, {oaSkip}, false, true, 1,
         0, false, L"{T} failed to copy file '{L}f.txt' -> '{R}f.txt': {E} for '{L}f.txt'", 4, 0},
        {"disk full, abort", TFsCall::Write, L"~tmp~", ERROR_DISK_FULL, -1, omOverwrite, {oaAbort}, false, false, 1,
         0, true, L"{T} failed to copy file '{L}f.txt' -> '{R}f.txt': {E} for '{R}f.txt'", 4, 0},
        {"open fails once, retry", TFsCall::Open, L"L\\f.txt", ERROR_SHARING_VIOLATION, 1, omOverwrite, {oaRetry},
         true, true, 0, 0, false, nullptr, 3, 0},
        {"overwrite question, no", TFsCall::Open, L"nothing", 0, 0, omAsk, {oaNo}, false, true, 1, 0, false,
         L"{T} - Skip copy: '{L}f.txt' (300,000 bytes) -> '{R}f.txt", 1, 0},
        {"overwrite question, cancel", TFsCall::Open, L"nothing", 0, 0, omAsk, {oaCancel}, false, false, 1, 0, true,
         L"{T} - Skip copy: '{L}f.txt' (300,000 bytes) -> '{R}f.txt", 1, 0},
        {"replace fails", TFsCall::Move, L"R\\f.txt", ERROR_SHARING_VIOLATION, -1, omOverwrite, {}, false, true, 1, 0,
         false, L"{T} failed to copy file '{L}f.txt' -> '{R}f.txt': {E} for '{R}f.txt'", 0, 0},
        {"delete fails, skip", TFsCall::Delete, L"R\\d.txt", ERROR_ACCESS_DENIED, -1, omOverwrite, {oaSkip}, true,
         false, 0, 1, false, L"{T} failed to delete file '{R}d.txt': {E}", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpFixture f;
        MakeFile(f.Left + L"f.txt", kNew, kTime + kHour);
        MakeFile(f.Right + L"f.txt", kOld, kTime);
        MakeFile(f.Right + L"d.txt", "ddd");
        f.Scan();
        f.PlanByRules(TwoWayRules());
        f.FS.Fail(c.Call, c.PathPart, c.Code, c.Times);
        f.Answers.assign(c.Answers.begin(), c.Answers.end());
        f.Sync(c.Mode);

        EXPECT_EQ(Bytes(f.Right + L"f.txt"), c.NewTarget ? kNew : kOld);
        EXPECT_EQ(Exists(f.Right + L"d.txt"), !c.DeletedD);
        EXPECT_EQ(TempFilesBelow(f.Right), 0);
        ASSERT_EQ(f.Questions.size(), c.Answers.size());
        if (!f.Questions.empty()) {
            EXPECT_EQ(f.Questions[0].Mode, c.QuestionMode);
            EXPECT_EQ(f.Questions[0].LParam, c.QuestionLParam);
        }
        const TCopySafeProgress& p = f.Run.CopyProgress;
        EXPECT_EQ(p.FilesCopied, 1);
        EXPECT_EQ(p.CopyErrors, c.CopyErrors);
        EXPECT_EQ(p.CopyErrorBytes, c.CopyErrors ? int64_t(kNew.size()) : 0);
        EXPECT_EQ(p.DeleteErrors, c.DeleteErrors);
        EXPECT_EQ(p.FilesDeleted, c.Terminated ? 0 : 1);

        const std::vector<std::wstring> full = f.FullLog(), errors = f.ErrorLog();
        const bool anyError = c.CopyErrors + c.DeleteErrors > 0;
        EXPECT_EQ(f.Run.ErrorLogWritten, anyError);
        EXPECT_EQ(errors.empty(), !anyError);
        if (c.ErrorLine) {
            std::wstring line = c.ErrorLine;
            auto put = [&](const std::wstring& key, const std::wstring& value) {
                for (size_t at; (at = line.find(key)) != std::wstring::npos;) line.replace(at, key.size(), value);
            };
            put(L"{L}", f.Left);
            put(L"{R}", f.Right);
            put(L"{E}", SysErrorText(c.Code));
            EXPECT_EQ(CountMatching(full, line), 1u) << Dump(full);
            EXPECT_EQ(CountMatching(errors, line), 1u) << Dump(errors);
        }
        const size_t okLines = CountMatching(full, L"{T} - Ok Copying: '{T}");
        EXPECT_EQ(okLines, c.NewTarget ? 1u : 0u);
        EXPECT_EQ(CountMatching(full, L"   *** Synchronization was terminated ***"), c.Terminated ? 1u : 0u);
        EXPECT_EQ(CountMatching(full, L"Synchronization completed {T}"), c.Terminated ? 0u : 1u);
        // A stop is told to the main window, and the delete phase is not entered.
        EXPECT_EQ(f.Aborted(), c.Terminated ? 1u : 0u);
        if (anyError) {
            EXPECT_EQ(CountMatching(errors, L"*** Synchronization results ***"), 1u);
            EXPECT_EQ(CountMatching(errors, L"Allocated memory peak: {T}"), 1u);
        }
    }
}

// A generated pair of trees synchronised both ways by the rules: afterwards a new comparison
// finds every file equal by size and time and by content, the full log names every file, and the
// folders have the times of the left side.
TEST(OperationRun, SynchronisedTreesCompareEqual) {
    TOpFixture f;
    std::vector<std::wstring> expectLines;
    const wchar_t* folders[] = {L"", L"d1\\", L"d1\\sub\\", L"d2\\"};
    int n = 0;
    for (const wchar_t* folder : folders) {
        for (int i = 0; i < 10; ++i, ++n) {
            const std::wstring name = std::wstring(folder) + L"f" + std::to_wstring(i) + L".bin";
            const std::string bytes(static_cast<size_t>((n * 37) % 500 + (i == 3 ? 140000 : 0)), char('a' + n % 26));
            const std::wstring size = FormatBigThousands(0, 0, int64_t(bytes.size()), L",");
            const std::wstring l = f.Left + name, r = f.Right + name;
            switch (i % 5) {
                case 0:  // equal
                    MakeFile(l, bytes);
                    MakeFile(r, bytes);
                    break;
                case 1:  // left newer
                    MakeFile(l, bytes, kTime + kHour);
                    MakeFile(r, "older right", kTime);
                    expectLines.push_back(L"{T} - Ok Copying: '" + l + L"' (" + size + L" bytes) -> '" + r + L"'");
                    break;
                case 2:  // right newer
                    MakeFile(l, "older left", kTime);
                    MakeFile(r, bytes, kTime + 2 * kHour);
                    expectLines.push_back(L"{T} - Ok Copying: '" + r + L"' (" + size + L" bytes) -> '" + l + L"'");
                    break;
                case 3:  // left only
                    MakeFile(l, bytes);
                    expectLines.push_back(L"{T} - Ok Copying: '" + l + L"' (" + size + L" bytes) -> '" + r + L"'");
                    break;
                default:  // right only: deleted
                    MakeFile(r, bytes);
                    expectLines.push_back(L"{T} - Ok deleting: '" + r + L"' (" + size + L" bytes)");
                    break;
            }
        }
    }
    // A folder only on the left, two levels deep: made on the right with the left's times.
    MakeFile(f.Left + L"new\\deep\\x.txt", "x");
    expectLines.push_back(L"{T} - Ok Copying: '" + f.Left + L"new\\deep\\x.txt' (1 bytes) -> '" + f.Right +
                          L"new\\deep\\x.txt'");
    expectLines.push_back(L"{T} - Ok Folder creating: '" + f.Right + L"new\\deep\\'");
    f.Scan();
    f.PlanByRules(TwoWayRules());
    const TSyncPlanTotals plan = f.Store().PlanTotals;
    ASSERT_EQ(plan.CopyFromLeftCount, 17);
    ASSERT_EQ(plan.CopyFromRightCount, 8);
    ASSERT_EQ(plan.DeleteRightCount, 8);
    for (const wchar_t* folder : {L"d1\\sub\\", L"new\\deep\\"}) SetTime(f.Left + folder, kTime - kHour);
    f.Sync(omOverwrite, true, true);

    const std::vector<std::wstring> log = f.FullLog();
    for (const std::wstring& line : expectLines) EXPECT_EQ(CountMatching(log, line), 1u) << WideToUtf8(line);
    const TCopySafeProgress& c = f.Run.CopyProgress;
    EXPECT_EQ(c.FilesCopied, 25);
    EXPECT_EQ(c.BytesCopied, int64_t(plan.CopyFromLeftBytes + plan.CopyFromRightBytes));
    EXPECT_EQ(c.CopyErrors, 0);
    EXPECT_EQ(c.FilesDeleted, 8);
    EXPECT_EQ(c.DeleteErrors, 0);
    EXPECT_FALSE(f.Run.ErrorLogWritten);
    EXPECT_EQ(TempFilesBelow(f.Left) + TempFilesBelow(f.Right), 0);
    // Copies into the left folders change their times during the run; the right ones get them at its end.
    EXPECT_EQ(WriteTicks(f.Right + L"d1\\sub\\"), WriteTicks(f.Left + L"d1\\sub\\"));
    EXPECT_EQ(WriteTicks(f.Right + L"new\\deep\\"), kTime - kHour);

    f.Scan(true);
    const TScanData& s = f.Store();
    EXPECT_EQ(s.lstFile.Count(), 2u * (4 * 8 + 1));
    for (uint32_t k = 0; k < s.lstFile.Count(); ++k) {
        const uint16_t flags = s.lstFile[k].Flags;
        EXPECT_TRUE((flags & cfPaired) && (flags & cfSameSize) && (flags & cfSameTime) && (flags & cfContentEqual))
            << WideToUtf8(s.GetFileName(k)) << " " << flags;
    }
}

// The real file system, telling a test of the copy calls it makes.
struct TWatchedFileSystem : TFaultyFileSystem {
    std::function<void(TFsCall, const std::wstring&)> Before;
    bool Write(const TFileHandle& file, const void* buf, DWORD size, DWORD& done) override {
        if (Before) Before(TFsCall::Write, file.Path());
        return TFaultyFileSystem::Write(file, buf, size, done);
    }
    bool SetTime(const TFileHandle& file, const FILETIME& c, const FILETIME& a, const FILETIME& w) override {
        if (Before) Before(TFsCall::SetTime, file.Path());
        return TFaultyFileSystem::SetTime(file, c, a, w);
    }
    bool Move(const std::wstring& from, const std::wstring& to, DWORD flags) override {
        if (Before) Before(TFsCall::Move, to);
        return TFaultyFileSystem::Move(from, to, flags);
    }
    bool Delete(const std::wstring& path) override {
        if (Before) Before(TFsCall::Delete, path);
        return TFaultyFileSystem::Delete(path);
    }
};

// A stop request while a file is copied, as the progress window sends it: in the middle of its
// data the file is given up; once its data is complete (setting its times, or the replace of a
// safe copy) it ends, and is logged and counted before the run stops. Nothing is half written
// under its own name, the logged copies are exactly the files that arrived, and the counters
// say the same. An unsafe copy given up after it emptied the old target has lost that target:
// a failure in both logs.
TEST(OperationRun, StopRequestWhileAFileIsCopied) {
    const UINT kStopNow = WM_USER + 0x300;
    const int kFiles = 6, kStopped = 3;  // the stop comes while big3.bin is copied; it has an old target
    const struct {
        const char* Name;
        TFsCall Call;
        int Nth;  // the call of that kind, counted over the run
        bool Safe;
        bool StoppedFileArrives;
        bool TargetLost;
    } cases[] = {
        {"in the data, safe", TFsCall::Write, kStopped * 12 + 4, true, false, false},
        {"in the data, unsafe", TFsCall::Write, kStopped * 12 + 4, false, false, true},
        {"setting its times, unsafe", TFsCall::SetTime, kStopped + 1, false, true, false},
        {"replacing the target, safe", TFsCall::Move, kStopped + 1, true, true, false},
    };
    auto content = [](int i) { return std::string(1500000 + i, char('A' + i)); };  // 12 blocks each
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpFixture f;
        TWatchedFileSystem fs;
        f.Run.FileSystem = &fs;
        for (int i = 0; i < kFiles; ++i) {
            const std::wstring name = L"big" + std::to_wstring(i) + L".bin";
            MakeFile(f.Left + name, content(i), kTime + kHour);
            if (i % 2) MakeFile(f.Right + name, "old", kTime);
        }
        MakeFile(f.Right + L"keep.txt", "planned for deletion");
        f.Scan();
        f.PlanByRules(TwoWayRules());
        int calls = 0;
        fs.Before = [&](TFsCall call, const std::wstring&) {
            if (call == c.Call && ++calls == c.Nth) SendMessageW(f.Main.Handle(), kStopNow, 0, 0);
        };
        f.Main.OnMessage = [&](const TRecordedMessage& m) {
            if (m.Msg == kStopNow) f.Run.AbortOperation();
        };
        f.Sync(omOverwrite, c.Safe);

        const int arrived = kStopped + (c.StoppedFileArrives ? 1 : 0);
        const std::vector<std::wstring> log = f.FullLog();
        int64_t bytes = 0;
        for (int i = 0; i < kFiles; ++i) {
            SCOPED_TRACE(i);
            const std::wstring name = L"big" + std::to_wstring(i) + L".bin";
            // A file given up: with a safe copy its old target stays; without it the emptied
            // target is removed. The files after it are untouched.
            const bool lost = i == kStopped && c.TargetLost;
            const std::string expect = i < arrived ? content(i) : i % 2 && !lost ? "old" : "<none>";
            EXPECT_EQ(Bytes(f.Right + name).size(), expect.size());
            EXPECT_TRUE(Bytes(f.Right + name) == expect);
            EXPECT_EQ(CountMatching(log, L"{T} - Ok Copying: '" + f.Left + name + L"'{T}"), i < arrived ? 1u : 0u);
            if (i < arrived) bytes += int64_t(content(i).size());
        }
        EXPECT_EQ(TempFilesBelow(f.Right), 0);
        EXPECT_TRUE(Exists(f.Right + L"keep.txt"));  // no delete phase after a stop
        const std::wstring stopped = L"big" + std::to_wstring(kStopped) + L".bin";
        const std::wstring lostLine = L"{T} failed to copy file '" + f.Left + stopped + L"' -> '" + f.Right + stopped +
                                      L"': " + SysErrorText(ERROR_OPERATION_ABORTED) + L" for '" + f.Right + stopped +
                                      L"'";
        EXPECT_EQ(CountMatching(log, lostLine), c.TargetLost ? 1u : 0u);
        EXPECT_EQ(CountMatching(f.ErrorLog(), lostLine), c.TargetLost ? 1u : 0u);
        const TCopySafeProgress& p = f.Run.CopyProgress;
        const int64_t lostBytes = c.TargetLost ? int64_t(content(kStopped).size()) : 0;
        EXPECT_EQ(p.FilesCopied, arrived + (c.TargetLost ? 1 : 0));
        EXPECT_EQ(p.BytesCopied, bytes + lostBytes);
        EXPECT_EQ(p.CopyErrors, c.TargetLost ? 1 : 0);
        EXPECT_EQ(p.CopyErrorBytes, lostBytes);
        const std::wstring copied = CountSizeToText(arrived, uint64_t(bytes));
        const std::wstring errors = c.TargetLost ? L"1" : L"none";
        EXPECT_EQ(CountMatching(log, L"   to right side: " + copied), 1u) << Dump(log);
        EXPECT_EQ(CountMatching(log, L"Copied files:\t\tnone\t\t\t" + copied + L"\t\t" + errors), 1u);
        EXPECT_EQ(CountMatching(log, L"   *** Synchronization was terminated ***"), 1u);
        EXPECT_EQ(CountMatching(log, L"Terminated at {T}"), 1u);
        EXPECT_EQ(f.Aborted(), 1u);
        EXPECT_EQ(f.Run.ErrorLogWritten, c.TargetLost);
    }
}

// A temporary file that cannot be removed after a failed or stopped safe copy is told in both logs
// by its name, and its file counts as failed: the next comparison would show it as a user's file.
TEST(OperationRun, TemporaryFileThatCannotBeRemoved) {
    const UINT kStopNow = WM_USER + 0x300;
    const struct {
        const char* Name;
        TFsCall Call;
        const wchar_t* PathPart;
        DWORD Code;
        bool Stop;  // a stop request comes in the middle of the data instead
    } cases[] = {
        {"write fails", TFsCall::Write, L"~tmp~", ERROR_DISK_FULL, false},
        {"replace fails", TFsCall::Move, L"R\\f.txt", ERROR_SHARING_VIOLATION, false},
        {"stopped in the data", TFsCall::Write, L"nothing", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpFixture f;
        TWatchedFileSystem fs;
        f.Run.FileSystem = &fs;
        MakeFile(f.Left + L"f.txt", std::string(300000, 'n'), kTime + kHour);
        MakeFile(f.Right + L"f.txt", "old", kTime);
        f.Scan();
        f.PlanByRules(TwoWayRules());
        fs.Fail(c.Call, c.PathPart, c.Code);
        fs.Fail(TFsCall::Delete, L"~tmp~", ERROR_ACCESS_DENIED);
        int writes = 0;
        fs.Before = [&](TFsCall call, const std::wstring&) {
            if (c.Stop && call == TFsCall::Write && ++writes == 2) SendMessageW(f.Main.Handle(), kStopNow, 0, 0);
        };
        f.Main.OnMessage = [&](const TRecordedMessage& m) {
            if (m.Msg == kStopNow) f.Run.AbortOperation();
        };
        f.Answers = {oaSkip};
        f.Sync();

        EXPECT_EQ(Bytes(f.Right + L"f.txt"), "old");
        EXPECT_EQ(TempFilesBelow(f.Right), 1);
        const std::wstring line = L"{T} - error removing temporary file: '" + f.Right + L"~tmp~{T}.tmp': " +
                                  SysErrorText(ERROR_ACCESS_DENIED);
        const std::vector<std::wstring> full = f.FullLog(), errors = f.ErrorLog();
        EXPECT_EQ(CountMatching(full, line), 1u) << Dump(full);
        EXPECT_EQ(CountMatching(errors, line), 1u) << Dump(errors);
        EXPECT_EQ(CountMatching(full, L"{T} failed to copy file '" + f.Left + L"f.txt' -> '{T}"), 1u);
        EXPECT_EQ(f.Run.CopyProgress.CopyErrors, 1);
        EXPECT_EQ(CountMatching(full, L"   errors copying: 1"), 1u);
    }
}

// Two sources of one target in one run (names that differ only in letter case, on a source that
// tells them apart; two folders copied flat into one): the second copy never replaces what the
// first wrote. It fails, both logs name both sources, and the first file's bytes arrive whole.
TEST(OperationRun, ACopyNeverReplacesAFileTheRunWrote) {
    const struct {
        const char* Name;
        bool Flat;  // Copy To without the folders, else a synchronisation
        bool Safe;
    } cases[] = {
        {"letter case, safe", false, true},
        {"letter case, unsafe", false, false},
        {"two folders copied flat", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpFixture f;
        const std::wstring lower = f.Left + (c.Flat ? L"a\\f.txt" : L"x.txt");
        const std::wstring upper = f.Left + (c.Flat ? L"b\\f.txt" : L"X.TXT");
        const std::map<std::wstring, std::string> bytes = {{lower, "lower"}, {upper, "UPPER"}};
        MakeFile(lower, "lower");
        if (c.Flat) {
            MakeFile(upper, "UPPER");
        } else {
            ASSERT_TRUE(HostWriteFile(f.Left, "X.TXT", "UPPER"));
        }
        f.Scan();
        std::wstring dest = f.Right;
        if (c.Flat) {
            dest = f.Dir / L"dest\\";
            CreateDirectoryW(dest.c_str(), nullptr);
            f.CopyAllTo(dest, c.Safe, 0x11);
        } else {
            f.PlanByRules(TwoWayRules());
            f.Sync(omOverwrite, c.Safe);
        }

        const std::vector<std::wstring> full = f.FullLog(), errors = f.ErrorLog();
        const bool lowerFirst = CountMatching(full, L"{T} - Ok Copying: '" + lower + L"'{T}") == 1;
        const std::wstring kept = lowerFirst ? lower : upper, refused = lowerFirst ? upper : lower;
        EXPECT_EQ(CountMatching(full, L"{T} - Ok Copying: '" + kept + L"'{T}"), 1u) << Dump(full);
        EXPECT_EQ(CountMatching(full, L"{T} - Ok Copying: '" + refused + L"'{T}"), 0u);
        const std::vector<std::wstring> arrived = FilesIn(dest);
        ASSERT_EQ(arrived.size(), 1u);
        EXPECT_EQ(Bytes(dest + arrived[0]), bytes.at(kept));
        const std::wstring line = L"{T} failed to copy file '" + refused + L"' -> '" + dest +
                                  L"{T}': the target was written in this run from '" + kept + L"' for '{T}";
        EXPECT_EQ(CountMatching(full, line), 1u);
        EXPECT_EQ(CountMatching(errors, line), 1u) << Dump(errors);
        EXPECT_EQ(f.Run.CopyProgress.FilesCopied, 2);
        EXPECT_EQ(f.Run.CopyProgress.CopyErrors, 1);
        EXPECT_EQ(TempFilesBelow(dest), 0);
    }
}

// Copy To of both sides into one folder with the question: the right file of a row meets the
// left one that the run has just written, and the answer about it decides, whatever an earlier
// answer for all files said about other targets.
TEST(OperationRun, TheAnswerAboutATargetTheRunWroteDecides) {
    const struct {
        const char* Name;
        std::vector<int> Answers;
        std::map<std::wstring, std::string> Arrived;
        std::vector<std::wstring> Asked;  // the targets asked about, in order
        int32_t Errors;
    } cases[] = {
        {"yes", {oaYes, oaYes, oaYes}, {{L"a.txt", "right a"}, {L"b.txt", "left b"}, {L"c.txt", "right c"}},
         {L"a.txt", L"b.txt", L"c.txt"}, 0},
        {"no", {oaNo, oaNo, oaNo}, {{L"a.txt", "left a"}, {L"b.txt", "old b"}, {L"c.txt", "left c"}},
         {L"a.txt", L"b.txt", L"c.txt"}, 3},
        // b.txt, an old file of the destination, is overwritten on the answer for all files; c.txt,
        // which the run wrote, is asked about all the same.
        {"yes to all, then no", {oaYesToAll, oaNo}, {{L"a.txt", "right a"}, {L"b.txt", "left b"}, {L"c.txt", "left c"}},
         {L"a.txt", L"c.txt"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpFixture f;
        for (const wchar_t* n : {L"a.txt", L"c.txt"}) {
            MakeFile(f.Left + n, "left " + WideToUtf8(n).substr(0, 1));
            MakeFile(f.Right + n, "right " + WideToUtf8(n).substr(0, 1), kTime + kHour);
        }
        MakeFile(f.Left + L"b.txt", "left b");
        const std::wstring dest = f.Dir / L"dest\\";
        CreateDirectoryW(dest.c_str(), nullptr);
        MakeFile(dest + L"b.txt", "old b");
        f.Scan();
        f.Answers.assign(c.Answers.begin(), c.Answers.end());
        f.CopyAllTo(dest, true, 0x13, omAsk);

        std::map<std::wstring, std::string> arrived;
        for (const std::wstring& n : FilesIn(dest)) arrived[n] = Bytes(dest + n);
        EXPECT_EQ(arrived, c.Arrived);
        std::vector<std::wstring> asked;
        for (const TQuestion& q : f.Questions) {
            EXPECT_EQ(q.Mode, 1);
            asked.push_back(q.Text1.substr(dest.size()));
        }
        EXPECT_EQ(asked, c.Asked);
        const std::vector<std::wstring> full = f.FullLog();
        EXPECT_EQ(CountMatching(full, L"{T}the target was written in this run{T}"), 0u) << Dump(full);
        EXPECT_EQ(f.Run.CopyProgress.FilesCopied, 5);
        EXPECT_EQ(f.Run.CopyProgress.CopyErrors, c.Errors);
        EXPECT_EQ(TempFilesBelow(dest), 0);
    }
}

// A safe copy killed half-way leaves its temporary file beside the old target. The next comparison
// does not list it, so no plan copies it anywhere, and the next copy into its folder removes it,
// saying so; one whose writer still runs (another copy at work), and one in a folder that the run
// does not copy into, stay. One that cannot be removed is named in the logs.
TEST(OperationRun, ATemporaryFileOfAKilledCopyIsRemovedByTheNextCopyIntoItsFolder) {
    for (const bool removable : {true, false}) {
        SCOPED_TRACE(removable ? "removable" : "cannot be removed");
        TOpFixture f;
        const std::wstring killed = f.Right + SafeCopyTempName(0x7ffffffc, 1);
        const std::wstring running = f.Right + SafeCopyTempName(GetCurrentProcessId(), 0x7777);
        const std::wstring elsewhere = f.Right + L"other\\" + SafeCopyTempName(0x7ffffff8, 2);
        MakeFile(f.Left + L"f.txt", std::string(300000, 'n'), kTime + kHour);
        MakeFile(f.Right + L"f.txt", "old", kTime);
        MakeFile(killed, std::string(131072, 'n'), kTime);
        ASSERT_TRUE(WriteTestFile(running, std::string(131072, 'n')));
        MakeFile(elsewhere, "half", kTime);
        MakeFile(f.Right + L"other\\kept.txt", "kept", kTime);
        if (!removable) f.FS.Fail(TFsCall::Delete, killed, ERROR_ACCESS_DENIED);
        f.Scan();
        TSyncRules rules;
        rules.LeftNewer = 1;    // copy left to right
        rules.SingleRight = 1;  // copy to the left
        f.PlanByRules(rules);
        EXPECT_EQ(f.Store().PlanTotals.CopyFromRightCount, 1);  // other\kept.txt, nothing else
        f.Sync();

        EXPECT_EQ(Bytes(f.Right + L"f.txt"), std::string(300000, 'n'));
        EXPECT_EQ(Bytes(f.Left + L"other\\kept.txt"), "kept");
        EXPECT_EQ(TempFilesBelow(f.Left), 0);
        EXPECT_EQ(Exists(killed), !removable);
        EXPECT_TRUE(Exists(running));
        EXPECT_TRUE(Exists(elsewhere));
        const std::vector<std::wstring> full = f.FullLog();
        EXPECT_EQ(CountMatching(full, L"{T} - Ok removing temporary file of an interrupted copy: '" + killed + L"'"),
                  removable ? 1u : 0u)
            << Dump(full);
        EXPECT_EQ(CountMatching(full, L"{T} - error removing temporary file: '" + killed + L"': " +
                                          SysErrorText(ERROR_ACCESS_DENIED)),
                  removable ? 0u : 1u);
        EXPECT_EQ(CountMatching(full, L"{T}removing temporary file{T}"), 1u);
        EXPECT_EQ(f.Run.CopyProgress.CopyErrors, 0);
    }
}

// Reading a chosen file throws, as a fault nobody foresaw would.
struct TThrowingFileSystem : TFaultyFileSystem {
    std::wstring Part;
    bool Read(const TFileHandle& file, void* buf, DWORD size, DWORD& done) override {
        if (file.Path().find(Part) != std::wstring::npos) throw std::runtime_error("read broke");
        return TFaultyFileSystem::Read(file, buf, size, done);
    }
};

// A copy phase that ends by an exception ends the run as failed: nothing is deleted after it, the
// file being copied keeps its old target, both logs say what happened and that the run failed,
// and the end message carries the failure.
TEST(OperationRun, ACopyPhaseThatBreaksOffFailsTheRun) {
    const struct {
        const char* Name;
        bool CopyTo;
        bool Safe;
    } cases[] = {
        {"synchronisation, safe", false, true},
        {"synchronisation, unsafe", false, false},
        {"Copy To", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpFixture f;
        TThrowingFileSystem fs;
        fs.Part = L"L\\b.txt";
        f.Run.FileSystem = &fs;
        for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.txt"}) {
            MakeFile(f.Left + n, std::string(200000, 'n'), kTime + kHour);
            MakeFile(f.Right + n, "old", kTime);
        }
        MakeFile(f.Right + L"d.txt", "planned for deletion");
        f.Scan();
        std::wstring dest = f.Right;
        int32_t kind = okSynchronize;
        if (c.CopyTo) {
            kind = okCopyTo;
            f.CopyAllTo(dest, c.Safe, 0x15);
        } else {
            f.PlanByRules(TwoWayRules());
            f.Sync(omOverwrite, c.Safe);
        }

        EXPECT_EQ(Bytes(dest + L"a.txt"), std::string(200000, 'n'));
        EXPECT_EQ(Bytes(dest + L"b.txt"), c.Safe ? "old" : "<none>");
        EXPECT_EQ(Bytes(dest + L"c.txt"), "old");
        EXPECT_TRUE(Exists(f.Right + L"d.txt"));
        EXPECT_EQ(TempFilesBelow(dest), 0);
        const std::wstring what = L"An error occured: TOperationThread.CopyFiles: read broke";
        const std::wstring end = c.CopyTo ? L"Copy To operation failed {T}" : L"Synchronization failed {T}";
        const std::vector<std::wstring> full = f.FullLog(), errors = f.ErrorLog();
        for (const auto* log : {&full, &errors}) {
            EXPECT_EQ(CountMatching(*log, what), 1u) << Dump(*log);
            EXPECT_EQ(CountMatching(*log, end), 1u);
            EXPECT_EQ(CountMatching(*log, L"{T} completed {T}"), 0u);
        }
        EXPECT_EQ(CountMatching(full, L"*** Deleting Files ***"), 0u);
        EXPECT_TRUE(f.Run.ErrorLogWritten);
        std::vector<LPARAM> ends;
        for (const TRecordedMessage& m : f.Main.Messages())
            if (m.Msg == WM_ZANT_OPERATION && m.Code == OPERATION_FINISHED) ends.push_back(m.LParam);
        EXPECT_EQ(ends, std::vector<LPARAM>{kind | OPERATION_RUN_FAILED});
    }
}

// Copy To with both sides selected: the folder structure is made under the destination, the left
// file comes first and the right one of the same row meets it as an existing target.
TEST(OperationRun, CopyToBothSidesKeepsTheStructure) {
    TOpFixture f;
    MakeFile(f.Left + L"x\\a.txt", "left a");
    MakeFile(f.Right + L"x\\a.txt", "right a!");
    MakeFile(f.Left + L"x\\b.txt", "b");
    f.Scan();
    f.SelectAllFiles();
    const std::wstring dest = f.Dir / L"dest";  // given without its backslash
    CreateDirectoryW(dest.c_str(), nullptr);
    f.RunToEnd([&] {
        return f.Run.StartCopyTo(f.Main.Handle(), f.Main.Handle(), dest, true, 0x17, omAutoRename);
    });
    const std::wstring d = dest + L"\\x\\";
    EXPECT_EQ(Bytes(d + L"a.txt"), "left a");
    EXPECT_EQ(Bytes(d + L"a[1-new].txt"), "right a!");
    EXPECT_EQ(Bytes(d + L"b.txt"), "b");
    EXPECT_EQ(f.Run.CopyProgress.FilesToCopy, 3);
    EXPECT_EQ(f.Run.CopyProgress.FilesCopied, 3);
    EXPECT_EQ(f.Run.OperationKind, okCopyTo);
    EXPECT_TRUE(f.Run.HasCopies);
    EXPECT_FALSE(f.Run.HasDeletes);

    const std::vector<std::wstring> log = f.FullLog();
    const std::vector<std::wstring> expected = {
        L"Copy To operation started at {T}",
        L"Destination directory: '" + dest + L"\\'",
        L"{T} - Ok Folder creating: '" + d + L"'",
        L"{T} - Ok Copying: '" + f.Left + L"x\\a.txt' (6 bytes) -> '" + d + L"a.txt'",
        L"{T} - Ok Copy and rename: '" + f.Right + L"x\\a.txt' (8 bytes) -> '" + d + L"a[1-new].txt'",
        L"{T} - Ok Copying: '" + f.Left + L"x\\b.txt' (1 bytes) -> '" + d + L"b.txt'",
        L"Copied files:",
        L"   from left side: 2 [7 bytes]",
        L"   from right side: 1 [8 bytes]",
        L"   errors copying: none",
        L"Copy To operation completed {T}",
    };
    size_t at = 0;
    for (const std::wstring& e : expected) {
        while (at < log.size() && !LineMatches(log[at], e)) ++at;
        EXPECT_LT(at, log.size()) << "missing or out of order: " << WideToUtf8(e) << "\n" << Dump(log);
    }
}

// Copy To into the folder a file comes from passes that file over, whatever the letter case of
// the destination: an unsafe copy onto itself would empty it.
TEST(OperationRun, CopyToTheSourceFolderPassesItsFilesOver) {
    TOpFixture f;
    MakeFile(f.Left + L"x\\a.txt", "left a");
    MakeFile(f.Right + L"x\\a.txt", "right a");
    f.Scan();
    f.SelectAllFiles();
    std::wstring dest = f.Left;
    CharLowerW(dest.data());
    f.RunToEnd([&] { return f.Run.StartCopyTo(f.Main.Handle(), f.Main.Handle(), dest, false, 0x15, omOverwrite); });
    EXPECT_EQ(Bytes(f.Left + L"x\\a.txt"), "left a");
    EXPECT_EQ(f.Run.CopyProgress.FilesCopied, 0);
    EXPECT_EQ(CountMatching(f.FullLog(), L"  No Files to Copy"), 1u) << Dump(f.FullLog());
    // Both sides: the right file is copied over the left one, the left one passed over.
    f.RunToEnd([&] { return f.Run.StartCopyTo(f.Main.Handle(), f.Main.Handle(), dest, false, 0x17, omOverwrite); });
    EXPECT_EQ(Bytes(f.Left + L"x\\a.txt"), "right a");
    EXPECT_EQ(Bytes(f.Right + L"x\\a.txt"), "right a");
    EXPECT_EQ(f.Run.CopyProgress.FilesCopied, 1);
}

// A delete run: a hidden file is asked about and declined, which keeps it, logs a skip in both
// logs and counts it as a delete error.
TEST(OperationRun, DeleteByThePlan) {
    TOpFixture f;
    MakeFile(f.Left + L"h.txt", "hidden");
    MakeFile(f.Left + L"p.txt", "plain");
    MakeFile(f.Right + L"p.txt", "right");
    SetFileAttributesW((f.Left + L"h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    f.Scan();
    f.SelectAllFiles();
    ASSERT_EQ(f.Store().BuildDeleteList(true, false), 0u);
    f.Answers = {oaNo};
    f.RunToEnd([&] { return f.Run.StartDelete(f.Main.Handle(), f.Main.Handle()); });
    EXPECT_TRUE(Exists(f.Left + L"h.txt"));
    EXPECT_FALSE(Exists(f.Left + L"p.txt"));
    EXPECT_TRUE(Exists(f.Right + L"p.txt"));
    ASSERT_EQ(f.Questions.size(), 1u);
    EXPECT_EQ(f.Questions[0].Mode, 2);
    EXPECT_EQ(f.Questions[0].LParam, 1);
    const TCopySafeProgress& c = f.Run.CopyProgress;
    EXPECT_EQ(c.FilesToDelete, 2);
    EXPECT_EQ(c.FilesDeleted, 2);
    EXPECT_EQ(c.BytesDeleted, 11);
    EXPECT_EQ(c.DeleteErrors, 1);
    EXPECT_EQ(c.DeleteErrorBytes, 6);
    EXPECT_EQ(c.DeleteDirty, 0);

    const std::vector<std::wstring> full = f.FullLog(), errors = f.ErrorLog();
    const std::wstring skip = L"{T} - Skip delete: '" + f.Left + L"h.txt' (6 bytes)";
    EXPECT_EQ(CountMatching(full, skip), 1u) << Dump(full);
    EXPECT_EQ(CountMatching(errors, skip), 1u) << Dump(errors);
    EXPECT_EQ(CountMatching(full, L"{T} - Ok deleting: '" + f.Left + L"p.txt' (5 bytes)"), 1u);
    for (const wchar_t* line : {L"*** Delete operation plan ***", L"   Files to delete:\t\t2 [11 bytes]\t\tnone",
                                L"*** Deleting Files ***", L"   left side: 1 [5 bytes]",
                                L"   errors deleting: 1", L"*** Delete operation results ***",
                                L"Deleted files:\t\t1 [5 bytes]\t\tnone\t\t\t1", L"Delete operation completed {T}"})
        EXPECT_EQ(CountMatching(full, line), 1u) << WideToUtf8(line);
    EXPECT_EQ(f.History, (std::vector<std::wstring>{f.Logs + L"ZANT_error.log", f.Logs + L"ZANT_full.log"}));
}

// A stop during the deletions: a file deleted when the stop came is logged and counted; a stop
// chosen in the question of a protected file keeps that file and needs no further notice.
TEST(OperationRun, StopDuringTheDeletions) {
    const UINT kStopNow = WM_USER + 0x300;
    for (const bool fromQuestion : {false, true}) {
        SCOPED_TRACE(fromQuestion ? "cancel in the question" : "stop from the window");
        TOpFixture f;
        TWatchedFileSystem fs;
        f.Run.FileSystem = &fs;
        for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.txt"}) MakeFile(f.Left + n, "123");
        if (fromQuestion) SetFileAttributesW((f.Left + L"b.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        f.Scan();
        f.SelectAllFiles();
        ASSERT_EQ(f.Store().BuildDeleteList(true, true), 0u);
        fs.Before = [&](TFsCall call, const std::wstring& path) {
            if (!fromQuestion && call == TFsCall::Delete && path == f.Left + L"b.txt")
                SendMessageW(f.Main.Handle(), kStopNow, 0, 0);
        };
        f.Main.OnMessage = [&](const TRecordedMessage& m) {
            if (m.Msg == kStopNow) f.Run.AbortOperation();
        };
        f.Answers = {oaCancel};
        f.RunToEnd([&] { return f.Run.StartDelete(f.Main.Handle(), f.Main.Handle()); });

        EXPECT_FALSE(Exists(f.Left + L"a.txt"));
        EXPECT_EQ(Exists(f.Left + L"b.txt"), fromQuestion);
        EXPECT_TRUE(Exists(f.Left + L"c.txt"));
        EXPECT_EQ(f.Questions.size(), fromQuestion ? 1u : 0u);
        const TCopySafeProgress& p = f.Run.CopyProgress;
        EXPECT_EQ(p.FilesDeleted, 2);
        EXPECT_EQ(p.DeleteErrors, fromQuestion ? 1 : 0);
        const std::vector<std::wstring> log = f.FullLog();
        EXPECT_EQ(CountMatching(log, L"{T} - Ok deleting: '" + f.Left + L"b.txt' (3 bytes)"), fromQuestion ? 0u : 1u);
        EXPECT_EQ(CountMatching(log, L"{T} - Skip delete: '" + f.Left + L"b.txt' (3 bytes)"), fromQuestion ? 1u : 0u);
        EXPECT_EQ(CountMatching(log, L"{T}c.txt{T}"), 0u);
        EXPECT_EQ(CountMatching(log, L"   left side: " + CountSizeToText(fromQuestion ? 1 : 2, fromQuestion ? 3 : 6)),
                  1u)
            << Dump(log);
        EXPECT_EQ(CountMatching(log, L"   *** Delete operation was terminated ***"), 1u);
        EXPECT_EQ(f.Aborted(), fromQuestion ? 0u : 1u);
    }
}

// A delete run stopped before it reached its files touches none of them, and its log says it was
// stopped, not that there was nothing to delete.
TEST(OperationRun, StopBeforeTheFirstDeletion) {
    TOpFixture f;
    for (const wchar_t* n : {L"a.txt", L"b.txt"}) MakeFile(f.Left + n, "123");
    f.Scan();
    f.SelectAllFiles();
    ASSERT_EQ(f.Store().BuildDeleteList(true, true), 0u);
    // The worker's first publish waits for this thread, so the stop comes before the first file.
    f.RunToEnd([&] {
        const bool started = f.Run.StartDelete(f.Main.Handle(), f.Main.Handle());
        f.Run.AbortOperation();
        return started;
    });
    EXPECT_TRUE(Exists(f.Left + L"a.txt"));
    EXPECT_TRUE(Exists(f.Left + L"b.txt"));
    EXPECT_EQ(f.Run.CopyProgress.FilesDeleted, 0);
    const std::vector<std::wstring> log = f.FullLog();
    EXPECT_EQ(CountMatching(log, L"  No Files to Delete"), 0u) << Dump(log);
    EXPECT_EQ(CountMatching(log, L"   *** Delete operation was terminated ***"), 1u);
    EXPECT_EQ(f.Aborted(), 1u);
}

// The real file system, except that deleting one chosen file answers success and does nothing, as
// Wine does for a file that the host made immutable.
struct TPretendedDelete : TFaultyFileSystem {
    std::wstring Path;
    bool Delete(const std::wstring& path) override {
        if (path == Path) return true;
        return TFaultyFileSystem::Delete(path);
    }
};

// A delete counts only when the file is gone. Under Wine DeleteFileW can answer success and leave
// the file: one that another program holds open (it goes when that program lets go), one that the
// host made immutable. Such a file is a failure in both logs; the files beside it count as deleted.
TEST(OperationRun, ADeleteThatDidNotHappenIsAFailure) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "another program holds it" : "the delete answers success and does nothing");
        TOpFixture f;
        TPretendedDelete fs;
        f.Run.FileSystem = &fs;
        const std::vector<std::wstring> names = {L"a.txt", L"b.txt", L"c.txt", L"sub\\d.txt"};
        for (const std::wstring& n : names) MakeFile(f.Right + n, "123");
        f.Scan();
        TSyncRules rules;
        rules.SingleRight = 2;  // delete
        f.PlanByRules(rules);
        const std::wstring kept = f.Right + L"b.txt";
        HANDLE other = INVALID_HANDLE_VALUE;
        if (held) {
            other = CreateFileW(kept.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(other, INVALID_HANDLE_VALUE);
        } else {
            fs.Path = kept;
        }
        f.Sync();
        EXPECT_TRUE(Exists(kept));
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);

        // The held file goes once it is let go; the one whose delete did nothing stays.
        for (const std::wstring& n : names)
            EXPECT_EQ(Exists(f.Right + n), !held && f.Right + n == kept) << WideToUtf8(n);
        const std::wstring line = L"{T} failed to delete file '" + kept +
                                  L"': the file is still there after its delete was reported as done";
        const std::vector<std::wstring> full = f.FullLog(), errors = f.ErrorLog();
        EXPECT_EQ(CountMatching(full, line), 1u) << Dump(full);
        EXPECT_EQ(CountMatching(errors, line), 1u) << Dump(errors);
        EXPECT_EQ(CountMatching(full, L"{T} - Ok deleting: '" + kept + L"'{T}"), 0u);
        EXPECT_EQ(CountMatching(full, L"{T} - Ok deleting: {T}"), 3u);
        const TCopySafeProgress& p = f.Run.CopyProgress;
        EXPECT_EQ(p.FilesDeleted, 4);
        EXPECT_EQ(p.DeleteErrors, 1);
        EXPECT_EQ(CountMatching(full, L"   right side: 3 [9 bytes]"), 1u);
    }
}

// The operation slot while a run waits in a question: further starts are refused and change
// nothing, a pause holds the run, and the slot stays set until the main window ends it.
TEST(OperationSlot, RefusedStartsPauseAndFinish) {
    TOpFixture f;
    MakeFile(f.Left + L"a.txt", "new", kTime + kHour);
    MakeFile(f.Right + L"a.txt", "old", kTime);
    MakeFile(f.Left + L"b.txt", "b");
    f.Scan();
    f.PlanByRules(TwoWayRules());
    bool refused = false, unchanged = false, busy = false;
    f.OnQuestion = [&] {
        TScanSet set;
        refused = !f.Run.StartSync(f.Main.Handle(), nullptr, 0x24, omSkip, false, true, false) &&
                  !f.Run.StartDelete(nullptr, nullptr) &&
                  !f.Run.StartCopyTo(nullptr, nullptr, L"C:\\x\\", false, 0x11, omSkip) &&
                  !f.Run.StartScan(set, f.Main.Handle(), ScanModeCompare);
        unchanged = f.Run.OverwriteMode == omAsk && f.Run.SafeCopy && f.Run.OperationKind == okSynchronize &&
                    f.Run.CopyToFolder.empty() && !f.Run.CopyFolderTimes;
        busy = f.Run.OperationBusy && f.Run.IsBusy();
        f.Run.OperationFinished();  // too early: does nothing
        f.Run.PauseOperation();
        return int(oaYes);
    };
    const size_t before = f.Main.CountOf(WM_ZANT_OPERATION, OPERATION_FINISHED);
    ASSERT_TRUE(f.Run.StartSync(f.Main.Handle(), f.Main.Handle(), 0x24, omAsk, true, false, true));
    ASSERT_TRUE(PumpUntil([&] { return !f.Questions.empty(); }));
    ASSERT_EQ(WaitPumping(f.Run.OperationSlot.Control->HeldEvent(), 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(unchanged);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(f.Run.OperationSlot.Set());
    // Paused within a.txt: nothing more happens until the resume.
    EXPECT_EQ(Bytes(f.Right + L"a.txt"), "old");
    EXPECT_FALSE(Exists(f.Right + L"b.txt"));
    EXPECT_EQ(f.Main.CountOf(WM_ZANT_OPERATION, OPERATION_FINISHED), before);
    f.Run.ResumeOperation();
    ASSERT_TRUE(PumpUntil([&] { return f.Main.CountOf(WM_ZANT_OPERATION, OPERATION_FINISHED) > before; }));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(f.Main.CountOf(WM_ZANT_OPERATION, OPERATION_FINISHED), before + 1);
    for (const TRecordedMessage& m : f.Main.Messages()) {
        if (m.Msg == WM_ZANT_OPERATION && m.Code == OPERATION_FINISHED) {
            EXPECT_EQ(m.LParam, okSynchronize);
        }
    }
    EXPECT_EQ(Bytes(f.Right + L"a.txt"), "new");
    EXPECT_TRUE(Exists(f.Right + L"b.txt"));
    EXPECT_TRUE(f.Run.OperationSlot.Set());
    f.Run.AbortOperation();  // after the end: reaches only the control
    f.Run.OperationFinished();
    EXPECT_FALSE(f.Run.OperationSlot.Set());
    EXPECT_FALSE(f.Run.IsBusy());
    f.Run.PauseOperation();
    f.Run.ResumeOperation();
}

// The history of written logs: newest first, a name already in it moves to the head, at most 400.
TEST(OperationSlot, LogHistory) {
    TDoRun run;
    std::vector<std::wstring> history;
    run.LogHistory = &history;
    for (int i = 0; i < 400; ++i) history.push_back(L"C:\\logs\\old" + std::to_wstring(i) + L".log");
    run.AddLogHistory(L"  ");
    EXPECT_EQ(history.size(), 400u);
    run.AddLogHistory(L"C:\\LOGS\\OLD7.LOG");
    EXPECT_EQ(history.size(), 400u);
    EXPECT_EQ(history[0], L"C:\\LOGS\\OLD7.LOG");
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const std::wstring& h) { return UpperCopy(h) == L"C:\\LOGS\\OLD7.LOG"; }),
              1);
    run.AddLogHistory(L"C:\\logs\\new.log");
    EXPECT_EQ(history.size(), 400u);
    EXPECT_EQ(history[0], L"C:\\logs\\new.log");
    EXPECT_EQ(history[1], L"C:\\LOGS\\OLD7.LOG");
    EXPECT_EQ(history.back(), L"C:\\logs\\old398.log");
}

}  // namespace
