/*
 * Checks the error log and the volume query against real files and drives. A log test points the
 * log at a temporary folder with SetCrashLogPath, logs through LogException and reads the result
 * back with LinesOf, which also checks the line endings. The path is shared by all threads and
 * stays set between calls, so each log test sets its own before it logs. The volume test compares
 * a drive that exists with one from MissingDrive, which the folder tests use too.
 */
#include "core/ZANT_unit_ErrorLog.h"
#include "core/ZANT_unit_VolumeInfo.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Splits the file at CR LF. A last piece without CR LF fails the calling test and is left out of
// the result, so "a\r\nb" gives just "a" and a failure.
std::vector<std::string> LinesOf(const std::wstring& path) {
    std::string bytes;
    EXPECT_TRUE(ReadTestFile(path, bytes));
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) {
            ADD_FAILURE() << "line without CR LF: " << bytes.substr(pos);
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// A drive letter that names no drive here.
std::wstring MissingDrive() {
    // Bit 0 stands for A:, so bit 25 is Z: and bit 3 is D:.
    DWORD drives = GetLogicalDrives();
    // Searches from Z: down to D:, so A:, B: and C: are never returned. With Y: and Z: in use the
    // result is X:\, and with no free letter it is an empty string.
    for (int i = 25; i >= 3; --i)
        if (!(drives & (1u << i))) return std::wstring(1, static_cast<wchar_t>(L'A' + i)) + L":\\";
    return L"";
}

TEST(ErrorLog, FirstErrorWritesTheHeaderAndLaterOnesAppendOneLine) {
    TTempDir docs(L"docs"), program(L"prog");
    ASSERT_TRUE(SetCrashLogPath(L"run.log", docs.Path(), program.Path()));
    const std::wstring path = docs / L"ZANT\\run.log";
    EXPECT_EQ(CrashLogPath(), path);
    EXPECT_FALSE(PathExists(path));  // made at the first error, not before

    // The call that has to create the file returns false although its line is written, as lines[4]
    // shows. The next call returns true.
    EXPECT_FALSE(LogException(L"DoScanning: 3"));
    EXPECT_TRUE(LogException(L"WriteIni: C"));
    std::vector<std::string> lines = LinesOf(path);
    // Four header lines, the last of them blank, and one line for each of the two errors.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "An unexpected error occured in ZANT.");
    EXPECT_NE(lines[1].find('@'), std::string::npos);
    EXPECT_EQ(lines[2], "Thank you.");
    EXPECT_EQ(lines[3], "");
    const std::string tail1 = " - DoScanning: 3", tail2 = " - WriteIni: C";
    // Without this check a short line would make the unsigned subtraction below wrap. It also
    // proves that something stands before the message.
    ASSERT_GT(lines[4].size(), tail1.size());
    EXPECT_EQ(lines[4].substr(lines[4].size() - tail1.size()), tail1);
    EXPECT_EQ(lines[5].substr(lines[5].size() - tail2.size()), tail2);
    // The first " - " in the line is the one before the message, so the part in front holds no
    // such separator.
    EXPECT_EQ(lines[4].find(" - "), lines[4].size() - tail1.size());

    // A new header empties the file.
    EXPECT_TRUE(CreateCrashLog());
    EXPECT_EQ(LinesOf(path).size(), 4u);
}

TEST(ErrorLog, TextIsWrittenInTheAnsiCodePage) {
    TTempDir docs(L"docs");
    SetCrashLogPath(L"ansi.log", docs.Path(), L"");
    LogException(L"caf\x00e9");
    std::vector<std::string> lines = LinesOf(CrashLogPath());
    ASSERT_EQ(lines.size(), 5u);
    // The last four bytes are compared, which fits a code page that stores the accented letter in
    // one byte.
    EXPECT_EQ(lines[4].substr(lines[4].size() - 4), WideToAnsi(L"caf\x00e9"));
}

TEST(ErrorLog, FolderChoice) {
    TTempDir program(L"prog"), docs(L"docs");
    struct Case { std::wstring documents; std::wstring expected; };
    // The trailing backslash is taken off because the case below adds its own one after the
    // variable.
    SetEnvironmentVariableW(L"ZANT_TEST_DOCS", StripPathDelim(docs.Path()).c_str());
    const std::wstring missing = MissingDrive();
    ASSERT_FALSE(missing.empty());
    const Case cases[] = {
        // No documents folder: beside the program, not \ZANT\ on the current drive.
        {L"", program / L"x.log"},
        {L"   ", program / L"x.log"},
        // A drive that is not there.
        {missing + L"Documents", program / L"x.log"},
        // Environment references and blanks around the path.
        {L"  %ZANT_TEST_DOCS%\\Deeper ", docs / L"Deeper\\ZANT\\x.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.documents));
        EXPECT_TRUE(SetCrashLogPath(L"x.log", c.documents, program.Path()));
        EXPECT_EQ(CrashLogPath(), c.expected);
    }
    // Neither folder usable: no log, and logging fails quietly.
    EXPECT_TRUE(SetCrashLogPath(L"x.log", missing + L"Documents", missing + L"Program"));
    EXPECT_EQ(CrashLogPath(), L"");
    EXPECT_FALSE(LogException(L"lost"));
    EXPECT_FALSE(CreateCrashLog());
}

TEST(ErrorLog, ThreadsLoggingAtOnceLoseNothing) {
    TTempDir docs(L"docs");
    SetCrashLogPath(L"threads.log", docs.Path(), L"");
    const int threads = 4, perThread = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) LogException(L"T" + std::to_wstring(t) + L"-" + std::to_wstring(i));
        });
    for (auto& w : workers) w.join();
    std::vector<std::string> lines = LinesOf(CrashLogPath());
    // 4 header lines and 4 * 100 messages make 404. A second header, or a file emptied by a late
    // one, would change the count.
    ASSERT_EQ(lines.size(), 4u + threads * perThread);
    EXPECT_EQ(lines[0], "An unexpected error occured in ZANT.");
    std::set<std::string> seen;
    // Takes what follows the last " - ". The hyphen in a message such as T3-99 has no blanks
    // around it, so the message stays whole.
    for (size_t i = 4; i < lines.size(); ++i) seen.insert(lines[i].substr(lines[i].rfind(" - ") + 3));
    // The set drops duplicates, so 400 different texts in 400 lines mean that no message was lost
    // or written twice.
    EXPECT_EQ(seen.size(), static_cast<size_t>(threads * perThread));
    EXPECT_EQ(seen.count("T3-99"), 1u);
}

TEST(VolumeInfo, DriveRootAndFailure) {
    std::wstring name = L"old", fs = L"old";
    uint32_t flags = 0, serial = 0;
    ASSERT_TRUE(GetVolumeInfo(L"C:\\", name, fs, flags, serial));
    EXPECT_FALSE(fs.empty());
    EXPECT_LE(fs.size(), 32u);
    EXPECT_LE(name.size(), 32u);

    // Marker values show what a failed call touches: both strings are emptied, while the flags and
    // the serial number keep what they held.
    flags = 0x1234;
    serial = 0x5678;
    name = fs = L"old";
    EXPECT_FALSE(GetVolumeInfo(MissingDrive(), name, fs, flags, serial));
    EXPECT_EQ(name, L"");
    EXPECT_EQ(fs, L"");
    EXPECT_EQ(flags, 0x1234u);
    EXPECT_EQ(serial, 0x5678u);
}

}  // namespace
