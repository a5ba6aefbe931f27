/*
 * Checks how the lines of a run reach its log on disk: AddLine gathers them, Flush writes them to
 * a target and Finish puts the result in place, with the new run above the older lines. An
 * existing log is joined through a temporary file and stays untouched until Finish. The fixture
 * supplies a temporary folder, takes the steps in the order the log needs and collects the
 * reported failures. The tests then read the real files back, also after writes, closes and
 * replacements that were made to fail and after several threads wrote at once.
 */
#include "engine/ZANT_unit_BaseLog.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "engine/ZANT_unit_FileSystem.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Lines "<tag> <n>" with CR LF, of `bytes` bytes at least.
std::string Lines(const std::string& tag, size_t bytes) {
    std::string s;
    // The running number makes each line different, so a lost, doubled or swapped line shows up in
    // the comparison.
    for (size_t n = 0; s.size() < bytes; ++n) s += tag + " " + std::to_string(n) + "\r\n";
    return s;
}

std::string Content(const std::wstring& path) {
    std::string s;
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(ReadTestFile(path, s)) << WideToUtf8(path);
    return s;
}

// Feeds `text` (CR LF lines) to the log line by line.
void AddAll(TBaseLog& log, const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        // The text has to end with CR LF, as the search counts on finding an end for each line.
        size_t end = text.find("\r\n", at);
        // The line goes in without its CR LF, since the log adds its own.
        log.AddLine(std::string_view(text).substr(at, end - at));
        at = end + 2;
    }
}

struct TLogFixture : ::testing::Test {
    TTempDir Dir{L"log"};
    std::vector<std::wstring> Failures;

    void Setup(TBaseLog& log, bool createNew = false, bool overwrite = false, uint32_t maxKB = 1000) {
        log.Configure(Dir.Path(), true, createNew, overwrite, maxKB);
        // Catches the reports in the test; without a handler they go to the program's error log.
        // It refers to the fixture, so the log must not outlive it.
        log.OnFailure = [this](const std::wstring& text) { Failures.push_back(text); };
    }
    // The order matters: Open begins the run, Flush brings out the lines still in memory, and
    // Finish completes the file.
    void Run(TBaseLog& log, const std::string& text) {
        log.Open();
        AddAll(log, text);
        log.Flush();
        log.Finish();
    }
};

TEST_F(TLogFixture, FirstFlushDecidesBetweenNewMergedAndReplacedLog) {
    struct TCase {
        const char* Name;
        bool CreateNew, Overwrite;
        // The limit is 1000 KB, or 1024000 bytes, and concerns the old log alone. A log of exactly
        // that size is kept, though the run adds some 4000 bytes to it.
        size_t OldBytes;  // 0: no old log
        bool KeepsOld;
    };
    const TCase cases[] = {
        {"no old log", false, false, 0, false},
        {"old log within the limit", false, false, 500 * 1024, true},
        {"old log just at the limit", false, false, 1000 * 1024, true},
        {"old log over the limit", false, false, 1100 * 1024, false},
        {"overwrite", false, true, 10 * 1024, false},
        {"create new", true, false, 10 * 1024, true},
    };
    const std::string run = Lines("new", 4000);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir{L"case"};
        const std::wstring log = dir / L"ZANT_full.log";
        std::string old;
        if (c.OldBytes) {
            old = Lines("old", c.OldBytes);
            // Lines may run over by part of a line, so the text is cut to the exact size; the
            // limit case depends on it.
            old.resize(c.OldBytes);
            ASSERT_TRUE(WriteTestFile(log, old));
        }
        TBaseLog l(L"full");
        l.Configure(dir.Path(), true, c.CreateNew, c.Overwrite, 1000);
        l.Open();
        AddAll(l, run);
        l.Flush();
        l.Finish();
        EXPECT_EQ(l.Written, 1);
        if (c.CreateNew) {
            EXPECT_NE(l.LogPath, log);
            // The new log gets a name with a part in brackets, so it stands beside the single log.
            EXPECT_NE(l.LogName.find(L"ZANT_full ("), std::wstring::npos);
            EXPECT_EQ(Content(l.LogPath), run);
            EXPECT_EQ(Content(log), old) << "the single log is not touched";
        } else {
            EXPECT_EQ(l.LogPath, log);
            EXPECT_EQ(Content(log), c.KeepsOld ? run + old : run);
        }
        // Set only when the size was the reason for dropping the old log, not when overwriting or
        // a new file was asked for.
        EXPECT_EQ(l.OverSize, c.OldBytes > 1000 * 1024 && !c.Overwrite && !c.CreateNew);
        EXPECT_EQ(FilesIn(dir.Path()).size(), c.CreateNew && c.OldBytes ? 2u : 1u) << "no temporary file left";
    }
}

TEST_F(TLogFixture, RunWithoutLinesWritesNothing) {
    TBaseLog log(L"full");
    Setup(log);
    // Open alone must not create a file; that waits until there is something to write.
    Run(log, "");
    EXPECT_EQ(log.Written, 0);
    EXPECT_TRUE(FilesIn(Dir.Path()).empty());
    EXPECT_TRUE(Failures.empty());
}

TEST_F(TLogFixture, LargeRunFlushesIntoOneTargetAndStaysNewestFirst) {
    const std::wstring path = Dir / L"ZANT_full.log";
    const std::string old = Lines("old", 3000);
    ASSERT_TRUE(WriteTestFile(path, old));
    TBaseLog log(L"full");
    Setup(log);
    log.Open();
    // 3 MiB, enough to fill the buffer once before the explicit Flush.
    const std::string run = Lines("line", 3u << 20);
    AddAll(log, run);
    EXPECT_EQ(log.Flushed, 1) << "a full buffer flushes by itself";
    // The join with the old log is still to come; Finish does it.
    EXPECT_EQ(log.MergePending, 1);
    EXPECT_EQ(Content(path), old) << "the old log is untouched until the run is complete";
    std::wstring target = log.TargetPath;
    log.Flush();
    // The second part of the run must go to the target already chosen, otherwise the run would be
    // spread over two files.
    EXPECT_EQ(log.TargetPath, target);
    log.Finish();
    EXPECT_EQ(Content(path), run + old);
    EXPECT_EQ(FilesIn(Dir.Path()).size(), 1u);
}

TEST_F(TLogFixture, RunWithoutErrorsLeavesTheErrorLogAlone) {
    const std::wstring path = Dir / L"ZANT_error.log";
    ASSERT_TRUE(WriteTestFile(path, "earlier error\r\n"));
    FILETIME before{}, after{};
    WIN32_FILE_ATTRIBUTE_DATA fa;
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &fa));
    before = fa.ftLastWriteTime;
    TBaseLog log(L"error");
    Setup(log);
    log.Open();
    // Ends the run without Flush or Finish, as there is no line to keep.
    log.Clear();
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &fa));
    after = fa.ftLastWriteTime;
    EXPECT_EQ(Content(path), "earlier error\r\n");
    // Equal content would not prove enough, since a rewrite with the same text would still change
    // the time.
    EXPECT_EQ(CompareFileTime(&before, &after), 0);
    EXPECT_EQ(log.Written, 0);
    EXPECT_EQ(FilesIn(Dir.Path()).size(), 1u);
}

TEST_F(TLogFixture, FullAndErrorLogOfOneRunNeverMix) {
    ASSERT_TRUE(WriteTestFile(Dir / L"ZANT_full.log", "old full\r\n"));
    ASSERT_TRUE(WriteTestFile(Dir / L"ZANT_error.log", "old error\r\n"));
    TBaseLog full(L"full"), error(L"error");
    Setup(full);
    Setup(error);
    full.Open();
    error.Open();
    // Both logs work in the same folder at the same time, so a shared temporary name would mix
    // their lines.
    EXPECT_NE(full.TempPath, error.TempPath);
    // Interleaved as the worker writes them.
    full.AddLine("copied a");
    error.AddLine("failed b");
    full.AddLine("copied c");
    full.Flush();
    error.Flush();
    full.Finish();
    error.Finish();
    EXPECT_EQ(Content(Dir / L"ZANT_full.log"), "copied a\r\ncopied c\r\nold full\r\n");
    EXPECT_EQ(Content(Dir / L"ZANT_error.log"), "failed b\r\nold error\r\n");
    EXPECT_TRUE(Failures.empty());
}

TEST_F(TLogFixture, FailedReplaceKeepsTheOldLogAndReportsIt) {
    const std::wstring path = Dir / L"ZANT_full.log";
    ASSERT_TRUE(WriteTestFile(path, "old\r\n"));
    TBaseLog log(L"full");
    Setup(log);
    log.Open();
    log.AddLine("new");
    log.Flush();
    {
        // Held open without delete sharing: the log cannot be replaced.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // Finish has to run while the handle is open, as the handle is what blocks the
        // replacement.
        log.Finish();
        CloseHandle(h);
    }
    EXPECT_EQ(Content(path), "old\r\n");
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_NE(Failures[0].find(L"ZANT_full.log"), std::wstring::npos);
    // The run's lines are not lost: they stay in the temporary file named in the report.
    EXPECT_NE(Failures[0].find(log.TempPath), std::wstring::npos);
    // The old lines are already joined in the temporary file, so it holds the complete log that
    // could not be put in place.
    EXPECT_EQ(Content(log.TempPath), "new\r\nold\r\n");
}

// A log the run could not write whole is no log of the run: the old log stays as it was, no file
// of the run is left, the failure is reported, and the log is not Written (so the history does
// not take it).
TEST_F(TLogFixture, AFailedWriteOrReplaceLeavesTheOldLogAndIsNotWritten) {
    struct TCase {
        const char* Name;
        bool OldLog;
        TFsCall Call;
        const wchar_t* PathPart;
        // With 8, eight writes succeed before the failure, so a partly written temporary file has
        // to be cleared away.
        int Pass;  // matching calls that succeed first
        bool LinesInTemp;  // the run's whole lines are kept in the temporary file, as reported
    };
    const TCase cases[] = {
        {"write of a new log", false, TFsCall::Write, L"ZANT_full.log", 0, false},
        {"close of a new log", false, TFsCall::Close, L"ZANT_full.log", 0, false},
        {"write beside an old log", true, TFsCall::Write, L"~$file_", 0, false},
        {"a later write beside an old log", true, TFsCall::Write, L"~$file_", 8, false},
        {"close beside an old log", true, TFsCall::Close, L"~$file_", 0, false},
        {"replace of the old log", true, TFsCall::Move, L"ZANT_full.log", 0, true},
    };
    // Long enough to flush during the run, so a failure can come before the final Flush.
    const std::string run = Lines("new", 3u << 20);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir{L"fail"};
        const std::wstring path = dir / L"ZANT_full.log";
        if (c.OldLog) {
            ASSERT_TRUE(WriteTestFile(path, "old\r\n"));
        }
        TFaultyFileSystem fs;
        fs.Fail(c.Call, c.PathPart, ERROR_DISK_FULL, -1, c.Pass);
        TBaseLog log(L"full");
        Setup(log);
        // Setup points the log at the fixture's folder; each case needs its own, set before Open,
        // so that the count of files is exact.
        log.LogFolder = dir.Path();
        log.FileSystem = &fs;
        Failures.clear();
        Run(log, run);
        EXPECT_EQ(log.Written, 0);
        EXPECT_FALSE(Failures.empty());
        std::vector<std::wstring> left = FilesIn(dir.Path());
        if (c.OldLog) {
            EXPECT_EQ(Content(path), "old\r\n");
            if (c.LinesInTemp) {
                EXPECT_EQ(Content(log.TempPath), run + "old\r\n");
                EXPECT_EQ(left.size(), 2u);
            } else {
                EXPECT_EQ(left, std::vector<std::wstring>{L"ZANT_full.log"}) << "no temporary file left";
            }
        } else {
            // The text after << is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(left.empty()) << WideToUtf8(left.front());
        }
        // The next run of the same log, with nothing failing, is written as usual.
        fs.Clear();
        // The kept file has served its purpose; removing it leaves just the old log for the next
        // run.
        if (c.LinesInTemp) DeleteFileW(log.TempPath.c_str());
        // Uses the same object, so nothing of the failed run may remain in it, neither lines nor
        // state.
        Run(log, "next\r\n");
        EXPECT_EQ(log.Written, 1);
        EXPECT_EQ(Content(path), c.OldLog ? "next\r\nold\r\n" : "next\r\n");
    }
}

TEST_F(TLogFixture, TargetThatCannotBeMadeIsReported) {
    // A folder below a file cannot be made.
    ASSERT_TRUE(WriteTestFile(Dir / L"plain", "x"));
    TBaseLog log(L"full");
    Setup(log);
    log.LogFolder = Dir / L"plain\\logs";
    Run(log, "a\r\nb\r\n");
    EXPECT_EQ(log.Written, 0);
    EXPECT_TRUE(log.LogPath.empty());
    // Two lines, a Flush and a Finish still give one report for the one cause.
    EXPECT_EQ(Failures.size(), 1u);

    // A folder that exists later in the same object does not get the earlier names back.
    Failures.clear();
    log.LogFolder = Dir.Path();
    Run(log, "c\r\n");
    EXPECT_EQ(Content(Dir / L"ZANT_full.log"), "c\r\n");
    EXPECT_TRUE(Failures.empty());
}

TEST_F(TLogFixture, FailuresGoToTheProgramsErrorLogByDefault) {
    ASSERT_TRUE(SetCrashLogPath(L"crash.log", Dir.Path(), Dir.Path()));
    ASSERT_FALSE(CrashLogPath().empty());
    ASSERT_TRUE(WriteTestFile(Dir / L"plain", "x"));
    TBaseLog log(L"error");
    // OnFailure stays unset here, which is what sends the report to the crash log.
    log.Configure(Dir / L"plain\\logs", true, false, false, 1000);
    log.Open();
    log.AddLine("lost");
    log.Flush();
    std::string text = Content(CrashLogPath());
    EXPECT_NE(text.find("TBaseLog (error)"), std::string::npos) << text;
}

TEST_F(TLogFixture, LinesAreCutAtNulAndOverlongLinesKeepTheirPlace) {
    TBaseLog log(L"full");
    Setup(log);
    log.Open();
    // The length is given because a plain literal would already end at the NUL: 6 + 1 + 6 = 13.
    log.AddLine(std::string_view("before\0hidden", 13));
    // Ten characters more than the line buffer holds; the line must come out whole and between its
    // neighbours.
    std::string big(TBaseLog::kLineBufferSize + 10, 'x');
    log.AddLine(big);
    log.AddLine("after");
    log.Flush();
    log.Finish();
    EXPECT_EQ(Content(Dir / L"ZANT_full.log"), "before\r\n" + big + "\r\nafter\r\n");
}

TEST_F(TLogFixture, LinesFromSeveralThreadsStayWhole) {
    TBaseLog log(L"full");
    Setup(log);
    log.Open();
    std::vector<std::thread> threads;
    // Four threads give about 3.3 million bytes, more than the 3 MiB run that fills the buffer
    // above, so a flush falls within this run as well.
    const int perThread = 40000;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < perThread; ++i) log.AddLine("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    // Flush comes after the joins, so that no thread is still adding lines.
    for (auto& th : threads) th.join();
    log.Flush();
    log.Finish();
    std::string text = Content(Dir / L"ZANT_full.log");
    std::vector<int> next(4, 0);
    size_t at = 0, lines = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(at, end - at);
        // "thread " has seven characters, so the thread's digit is at index 7.
        int t = line[7] - '0';
        // Threads may interleave in any way, but each one's lines must keep their order. A torn or
        // missing line breaks the count of its thread.
        ASSERT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(next[t])) << "line " << lines;
        ++next[t];
        ++lines;
        at = end + 2;
    }
    // The loop above would accept a log that ends too early, so the total is checked too.
    EXPECT_EQ(lines, 4u * perThread);
}

}  // namespace
