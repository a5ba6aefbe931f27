// zant.exe bringing the right folder into line with the left one as a user does: its settings
// reopen both folders at start, the menu command compares them with their subfolders, the
// Synchronize dialog runs the mirror copy from left to right through its preview, and the summary
// ends the run. What the run left on the disk is checked from outside once the program has closed.
#include "tests/program/ProgramTestSupport.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_Language.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file with its bytes and write time, or a folder (a path ending in a backslash, no bytes).
struct TEntry {
    std::string Bytes;
    FILETIME Written{};

    bool operator==(const TEntry& o) const {
        return Bytes == o.Bytes && CompareFileTime(&Written, &o.Written) == 0;
    }
};
using TTree = std::map<std::wstring, TEntry>;

std::ostream& operator<<(std::ostream& out, const TEntry& e) {
    SYSTEMTIME st{};
    FileTimeToSystemTime(&e.Written, &st);
    return out << e.Bytes.size() << " bytes \"" << e.Bytes.substr(0, 20) << "\" written " << st.wYear << "-"
               << st.wMonth << "-" << st.wDay << " " << st.wHour << ":" << st.wMinute << ":" << st.wSecond << "."
               << st.wMilliseconds;
}

// Everything below root (given with its trailing backslash) by its path from there; folders have
// no time, since copying into them changes it.
TTree TreeOf(const std::wstring& root, const std::wstring& rel = L"") {
    TTree out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((root + rel + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[rel + name + L"\\"] = {};
            out.merge(TreeOf(root, rel + name + L"\\"));
        } else {
            TEntry& e = out[rel + name];
            ReadTestFile(root + rel + name, e.Bytes);
            e.Written = fd.ftLastWriteTime;
        }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return out;
}

std::string Utf8Tree(const TTree& tree) {
    std::string out;
    for (const auto& [rel, e] : tree) {
        std::ostringstream line;
        line << "  " << Utf8(rel) << ": " << e << "\n";
        out += line.str();
    }
    return out;
}

bool WriteFileAt(const std::wstring& path, const std::string& bytes, int year) {
    if (!WriteTestFile(path, bytes)) return false;
    SYSTEMTIME st{static_cast<WORD>(year), 3, 0, 4, 5, 6, 7, 0};
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = SetFileTime(h, nullptr, nullptr, &ft) != FALSE;
    CloseHandle(h);
    return ok;
}

// The files of the two trees (no bytes: no such file) and what the mirror copy from left to right
// does with each.
struct TFile {
    std::wstring Rel;
    std::string Left;
    int LeftYear;
    std::string Right;
    int RightYear;
};
const std::vector<TFile>& Files() {
    static const std::vector<TFile> files = {
        {L"a.txt", std::string(1000, 'a'), 2019, "", 0},                    // single left: copied
        {L"same.txt", "equal on both sides", 2017, "equal on both sides", 2017},  // equal: kept
        {L"sub\\b.bin", std::string(300000, 'b'), 2021, "old b", 2015},     // left newer: overwritten
        {L"newer_right.txt", "left, older", 2016, "right, newer", 2022},    // right newer: overwritten all the same
        {L"same_time.txt", "left side", 2020, "right", 2020},               // same time, other bytes: overwritten
        {L"sub\\deep\\c.txt", "c", 2020, "", 0},                            // in a folder the right lacks
        {L"extra.txt", "", 0, "only on the right", 2018},                   // single right: deleted
    };
    return files;
}

// What the mirror copy from left to right has to do with the files.
struct TPlan {
    int64_t Copies = 0, CopyBytes = 0, Deletes = 0, DeleteBytes = 0;
};
TPlan MirrorPlan() {
    TPlan p;
    for (const TFile& f : Files()) {
        if (f.Left.empty()) {
            ++p.Deletes;
            p.DeleteBytes += static_cast<int64_t>(f.Right.size());
        } else if (f.Left != f.Right || f.LeftYear != f.RightYear) {
            ++p.Copies;
            p.CopyBytes += static_cast<int64_t>(f.Left.size());
        }
    }
    return p;
}

// The count-and-bytes text of the summary.
std::wstring CountAndBytes(int64_t count, int64_t bytes) {
    if (count == 0) return Lang(TLang::s_None);
    return FormatBigThousands(0, 0, count) + L" [" + FormatBigThousands(0, 0, bytes) + L" bytes]";
}

// The summary's figures, each a count-and-bytes text.
struct TSummary {
    std::wstring ToCopy, Copied, CopyFailed, CopyErrors, ToDelete, Deleted;
};

std::ostream& operator<<(std::ostream& out, const TSummary& s) {
    return out << "to copy " << Utf8(s.ToCopy) << ", copied " << Utf8(s.Copied) << ", failed " << Utf8(s.CopyFailed)
               << ", errors " << Utf8(s.CopyErrors) << ", to delete " << Utf8(s.ToDelete) << ", deleted "
               << Utf8(s.Deleted);
}

bool operator==(const TSummary& a, const TSummary& b) {
    return a.ToCopy == b.ToCopy && a.Copied == b.Copied && a.CopyFailed == b.CopyFailed &&
           a.CopyErrors == b.CopyErrors && a.ToDelete == b.ToDelete && a.Deleted == b.Deleted;
}

// The summary of the mirror copy when all but the failed copies went through; a failed copy counts
// as failed and as an error.
TSummary ExpectedSummary(int64_t failed, int64_t failedBytes) {
    const TPlan p = MirrorPlan();
    return {CountAndBytes(p.Copies, p.CopyBytes),         CountAndBytes(p.Copies - failed, p.CopyBytes - failedBytes),
            CountAndBytes(failed, failedBytes),           CountAndBytes(failed, failedBytes),
            CountAndBytes(p.Deletes, p.DeleteBytes),      CountAndBytes(p.Deletes, p.DeleteBytes)};
}

TSummary SummaryOf(HWND window) {
    return {TextBeside(window, Lang(TLang::v121_lblInf_FilesToCopy)),
            TextBeside(window, Lang(TLang::v121_lblInf_CopySuccess)),
            TextBeside(window, Lang(TLang::v121_lblInf_CopyFailed)),
            TextBeside(window, Lang(TLang::v121_lblInf_CopyErrors)),
            TextBeside(window, Lang(TLang::v121_lblInf_ToDelete)),
            TextBeside(window, Lang(TLang::v121_lblInf_DelSuccess))};
}

// Two generated trees under one folder, the program started on them with the settings of a
// mirror copy from left to right.
class ZantExeSync : public ::testing::Test {
protected:
    void SetUp() override {
        for (const TFile& f : Files()) {
            if (!f.Left.empty()) {
                ASSERT_TRUE(WriteFileAt(Left + f.Rel, f.Left, f.LeftYear));
            }
            if (!f.Right.empty()) {
                ASSERT_TRUE(WriteFileAt(Right + f.Rel, f.Right, f.RightYear));
            }
        }
    }

    // The settings reopen both folders and choose the extended mode's mirror copy from left to
    // right with its preview and without overwrite questions; copies safe (through a temporary
    // file) or straight into the target; the summary after the run (and no question about folder
    // patterns before a comparison of subfolders); no comparison after it.
    std::string Settings(bool safeCopy = true) const {
        return "[Layout]\r\nLayoutCheckContainer=911\r\nLastLeftDir=" + Utf8(Left) + "\r\nLastRightDir=" + Utf8(Right) +
               "\r\n[General]\r\nSyncFormContainer=" + std::to_string(0x02 | 0x08 | 0x40) +
               "\r\nGeneralCheckContainer=" + std::to_string(safeCopy ? 235 : 235 & ~0x80) +
               "\r\n[Compare]\r\nRecompareCheckContainer=0\r\n[Confirmations]\r\nConfirmationsContainer=" +
               std::to_string(383 | 0x80) + "\r\n";
    }

    // Compares with subfolders, goes through the Synchronize dialog and its preview, and returns
    // once the run has started.
    void StartMirrorCopy(TProgram& zant) {
        ASSERT_TRUE(zant.Started()) << "no main window";
        const auto shown = zant.WaitForFolders(Left, Right);
        ASSERT_EQ(shown[0], LastPathParts(Left, 2));
        ASSERT_EQ(shown[1], LastPathParts(Right, 2));

        // The status bar has its two parts again once the result is shown.
        HWND bar = FindChild(zant.Main, STATUSCLASSNAMEW);
        ASSERT_NE(bar, nullptr);
        zant.Command(L"actSubDirs");
        ASSERT_TRUE(PumpUntil(
            [&] {
                DWORD_PTR simple = 1;
                return SendMessageTimeoutW(bar, SB_ISSIMPLE, 0, 0, SMTO_ABORTIFHUNG, 10000, &simple) && !simple &&
                       !zant.StatusText(bar, 1).empty();
            },
            120000))
            << "no comparison";
        zant.KeepPicture(L"sync_compared");

        // The command does nothing until the comparison's job has ended; then it stays in the
        // dialog it shows.
        for (int tries = 0; tries < 60 && zant.CommandReturns(L"actSynchronize", 2000); ++tries) PumpFor(500);
        HWND dialog = zant.WaitForWindow([&] { return zant.WindowWithCaption(Lang(TLang::cap_SyncForm)); });
        ASSERT_NE(dialog, nullptr) << "no Synchronize dialog";
        zant.KeepPicture(L"sync_dialog", dialog);
        ASSERT_TRUE(PressButton(dialog, Lang(TLang::cap_btnOk))) << "no OK button enabled";

        HWND preview = zant.WaitForWindow([&] { return zant.WindowWithCaption(Lang(TLang::cap_SyncPreview)); });
        ASSERT_NE(preview, nullptr) << "no preview";
        zant.KeepPicture(L"sync_preview", preview);
        ASSERT_TRUE(PressButton(preview, Lang(TLang::cap_btnSynchronize))) << "no Synchronize button enabled";
    }

    // Waits for the summary, reads it and closes it, then closes the program.
    TSummary FinishRun(TProgram& zant, const std::wstring& picture) {
        HWND summary =
            zant.WaitForWindow([&] { return zant.WindowWithCaption(Lang(TLang::v121_InfoSync)); }, 120000);
        if (!summary) {
            ADD_FAILURE() << "no summary";
            return {};
        }
        zant.KeepPicture(picture, summary);
        const TSummary figures = SummaryOf(summary);
        EXPECT_TRUE(PressButton(summary, Lang(TLang::cap_btnClose)));
        EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(summary); }, 30000)) << "the summary stays";
        EXPECT_TRUE(zant.Close()) << "the program did not end well";
        return figures;
    }

    TTempDir Dir{L"zantsync"};
    const std::wstring Left = Dir / L"Left\\", Right = Dir / L"Right\\";
};

TEST_F(ZantExeSync, MirrorCopyFromLeftToRightMakesTheRightTreeTheLeftOne) {
    // Every step succeeds: the right tree becomes the left one.
    const TTree want = TreeOf(Left);
    {
        TProgram zant(Dir, Settings());
        StartMirrorCopy(zant);
        if (HasFatalFailure()) return;
        EXPECT_EQ(FinishRun(zant, L"sync_summary"), ExpectedSummary(0, 0));
    }
    // Byte for byte with the write times, with no temporary or other file left beside them.
    const TTree right = TreeOf(Right);
    EXPECT_EQ(right, want) << "right:\n" << Utf8Tree(right) << "left:\n" << Utf8Tree(want);
}

// A copy over a target that the test holds open, sharing nothing, cannot write it: straight into
// the target the opening fails and the question comes, answered "Skip"; a safe copy writes its
// temporary file and only the replacing fails, which is not asked about. Either way the old target
// stays as it was, nothing of the copy is left, and the summary counts the file as failed.
struct THeldCase {
    const char* Name;
    bool SafeCopy;
    bool Asks;
};

void PrintTo(const THeldCase& c, std::ostream* out) { *out << c.Name; }

class ZantExeSyncHeld : public ZantExeSync, public ::testing::WithParamInterface<THeldCase> {};

TEST_P(ZantExeSyncHeld, TheHeldTargetIsKeptAndReportedAndTheOthersAreCopied) {
    const std::wstring heldRel = L"sub\\b.bin";
    const TTree left = TreeOf(Left);
    TTree want = left;
    want[heldRel] = TreeOf(Right).at(heldRel);
    std::unique_ptr<void, decltype(&CloseHandle)> held(
        CreateFileW((Right + heldRel).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), &CloseHandle);
    ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);
    {
        TProgram zant(Dir, Settings(GetParam().SafeCopy));
        StartMirrorCopy(zant);
        if (HasFatalFailure()) return;
        // The question about the file, or the summary when none comes.
        const std::wstring questionCaption = TrimText(Lang(TLang::s_errFileCopy));
        HWND question = nullptr;
        zant.WaitForWindow(
            [&] {
                question = zant.WindowWithCaption(questionCaption);
                return question ? question : zant.WindowWithCaption(Lang(TLang::v121_InfoSync));
            },
            120000);
        if (GetParam().Asks) {
            EXPECT_NE(question, nullptr) << "no question";
        } else {
            EXPECT_EQ(question, nullptr) << "a question";
        }
        if (question) {
            zant.KeepPicture(L"sync_question", question);
            const std::vector<std::wstring> texts = ChildTexts(question);
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::wstring& t) {
                return t.find(Right + heldRel) != std::wstring::npos;
            })) << "the question does not name the file";
            EXPECT_TRUE(PressButton(question, Lang(TLang::btncap_Skip))) << "no Skip button";
        }
        const TSummary summary =
            FinishRun(zant, std::wstring(L"sync_summary_held_") + (GetParam().SafeCopy ? L"safe" : L"direct"));
        EXPECT_EQ(summary, ExpectedSummary(1, static_cast<int64_t>(left.at(heldRel).Bytes.size())));
    }
    held.reset();
    const TTree right = TreeOf(Right);
    EXPECT_EQ(right, want) << "right:\n" << Utf8Tree(right) << "wanted:\n" << Utf8Tree(want);
}

INSTANTIATE_TEST_SUITE_P(, ZantExeSyncHeld,
                         ::testing::Values(THeldCase{"StraightIntoTheTarget", false, true},
                                           THeldCase{"SafeCopy", true, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The marks of a comparison follow the state it found. Compared while the left file was the
// newer one, the right file is then edited; F4 compares again and Ctrl+S runs a sync by marks
// without overwrite questions: the person's new text is copied to the left, never the old left
// file over it.
TEST(ZantExeSyncMarks, AnEditAfterTheComparisonIsCopiedNotOverwrittenAfterF4) {
    TTempDir dir(L"zantmarks");
    const std::wstring left = dir / L"Left\\", right = dir / L"Right\\";
    const std::string work = "the person's new text, written after the comparison";
    ASSERT_TRUE(WriteFileAt(left + L"doc.txt", "the left file, the newer one at first", 2021));
    ASSERT_TRUE(WriteFileAt(right + L"doc.txt", "the right file, older", 2019));
    // Marks mode from either side, no overwrite question, no preview; the summary after the run.
    const std::string settings =
        "[Layout]\r\nLayoutCheckContainer=911\r\nLastLeftDir=" + Utf8(left) + "\r\nLastRightDir=" + Utf8(right) +
        "\r\n[General]\r\nSyncFormContainer=" + std::to_string(0x04 | 0x40 | 0x80 | 0x100) +
        "\r\nGeneralCheckContainer=235\r\n[Compare]\r\nRecompareCheckContainer=0\r\n"
        "[Confirmations]\r\nConfirmationsContainer=" + std::to_string(383 | 0x80) + "\r\n";
    {
        TProgram zant(dir, settings);
        ASSERT_TRUE(zant.Started()) << "no main window";
        const auto shown = zant.WaitForFolders(left, right);
        ASSERT_EQ(shown[0], LastPathParts(left, 2));
        HWND bar = FindChild(zant.Main, STATUSCLASSNAMEW);
        ASSERT_NE(bar, nullptr);
        // Each side's figures begin with the bytes of its one file.
        auto sideShows = [&](int part, size_t bytes) {
            DWORD_PTR simple = 1;
            return SendMessageTimeoutW(bar, SB_ISSIMPLE, 0, 0, SMTO_ABORTIFHUNG, 10000, &simple) && !simple &&
                   zant.StatusText(bar, part).rfind(std::to_wstring(bytes) + L" bytes in 1 file(s)", 0) == 0;
        };
        zant.PostKey(VK_F5);
        ASSERT_TRUE(PumpUntil([&] { return sideShows(1, 21); }, 120000)) << "no comparison";

        ASSERT_TRUE(WriteTestFile(right + L"doc.txt", work));
        zant.PostKey(VK_F4);
        ASSERT_TRUE(PumpUntil([&] { return sideShows(1, work.size()); }, 120000)) << "no new comparison";
        zant.KeepPicture(L"marks_refreshed");

        HWND dialog = nullptr;
        for (int tries = 0; tries < 20 && !dialog; ++tries) {
            zant.PressCtrl('S');
            dialog = zant.WaitForWindow([&] { return zant.WindowWithCaption(Lang(TLang::cap_SyncForm)); }, 3000);
        }
        ASSERT_NE(dialog, nullptr) << "no Synchronize dialog";
        zant.KeepPicture(L"marks_sync_dialog", dialog);
        ASSERT_TRUE(PressButton(dialog, Lang(TLang::cap_btnOk))) << "no OK button enabled";
        HWND summary =
            zant.WaitForWindow([&] { return zant.WindowWithCaption(Lang(TLang::v121_InfoSync)); }, 120000);
        ASSERT_NE(summary, nullptr) << "no summary";
        EXPECT_TRUE(PressButton(summary, Lang(TLang::cap_btnClose)));
        EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(summary); }, 30000)) << "the summary stays";
        EXPECT_TRUE(zant.Close()) << "the program did not end well";
    }
    std::string bytes;
    ASSERT_TRUE(ReadTestFile(right + L"doc.txt", bytes));
    EXPECT_EQ(bytes, work) << "the right file lost the new text";
    ASSERT_TRUE(ReadTestFile(left + L"doc.txt", bytes));
    EXPECT_EQ(bytes, work) << "the new text was not copied to the left";
}

// Bytes of a large file, the same from one run to the next: block i is filled with i % 251.
constexpr DWORD kBlock = 1 << 20;
constexpr int kBigBlocks = 300;

bool WriteBigFile(const std::wstring& path, int year) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::string block(kBlock, '\0');
    bool ok = true;
    for (int i = 0; i < kBigBlocks && ok; ++i) {
        block.assign(kBlock, static_cast<char>(i % 251));
        DWORD done = 0;
        ok = WriteFile(h, block.data(), kBlock, &done, nullptr) && done == kBlock;
    }
    SYSTEMTIME st{static_cast<WORD>(year), 3, 0, 4, 5, 6, 7, 0};
    FILETIME ft{};
    ok = ok && SystemTimeToFileTime(&st, &ft) && SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
    return ok;
}

bool IsBigFile(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::string block(kBlock, '\0');
    bool ok = true;
    for (int i = 0; i < kBigBlocks && ok; ++i) {
        DWORD done = 0;
        ok = ReadFile(h, block.data(), kBlock, &done, nullptr) && done == kBlock &&
             block.find_first_not_of(static_cast<char>(i % 251)) == std::string::npos;
    }
    DWORD done = 1;
    ok = ok && ReadFile(h, block.data(), 1, &done, nullptr) && done == 0;
    CloseHandle(h);
    return ok;
}

// The size of the first file of the folder whose name starts with the prefix; -1 when none.
int64_t SizeOfFileStarting(const std::wstring& folder, const std::wstring& prefix) {
    for (const std::wstring& name : FilesIn(folder)) {
        if (name.rfind(prefix, 0) != 0) continue;
        WIN32_FILE_ATTRIBUTE_DATA d{};
        if (!GetFileAttributesExW((folder + name).c_str(), GetFileExInfoStandard, &d)) continue;
        return static_cast<int64_t>((static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow);
    }
    return -1;
}

// A newer large file over an old one, the program killed while it copies it: the old file stays
// whole, with the killed copy's temporary file beside it. Started again, compared and synchronised
// by the marks, the program puts the newer file on both sides; the temporary file is no file of
// the trees, so no mark copies it anywhere, and the copy into its folder removes it.
class ZantExeKilledCopy : public ZantExeSync {
protected:
    void SetUp() override {
        CreateDirectoryW(Left.c_str(), nullptr);
        ASSERT_TRUE(WriteBigFile(Left + L"big.bin", 2021));
        ASSERT_TRUE(WriteFileAt(Right + L"big.bin", "old", 2015));
    }
    // A synchronisation by the marks of both sides, its preview shown, no overwrite question.
    std::string MarksSettings() const {
        return "[Layout]\r\nLayoutCheckContainer=911\r\nLastLeftDir=" + Utf8(Left) + "\r\nLastRightDir=" +
               Utf8(Right) + "\r\n[General]\r\nSyncFormContainer=" + std::to_string(0x02 | 0x04 | 0x80 | 0x100) +
               "\r\nGeneralCheckContainer=235\r\n[Compare]\r\nRecompareCheckContainer=0\r\n[Confirmations]\r\n"
               "ConfirmationsContainer=" +
               std::to_string(383 | 0x80) + "\r\n";
    }
};

TEST_F(ZantExeKilledCopy, TheNextSynchronisationLeavesNothingOfTheKilledCopy) {
    {
        SCOPED_TRACE("the run that is killed");
        TProgram zant(Dir, MarksSettings());
        StartMirrorCopy(zant);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([&] { return SizeOfFileStarting(Right, L"~tmp~") >= 16 * int64_t(kBlock); }, 120000))
            << "no copy under way";
        ASSERT_TRUE(TerminateProcess(zant.Info.hProcess, 9));
        ASSERT_EQ(WaitForSingleObject(zant.Info.hProcess, 30000), WAIT_OBJECT_0);
    }
    ASSERT_EQ(FilesIn(Right).size(), 2u) << "no temporary file beside the old one";
    const int64_t left = SizeOfFileStarting(Right, L"~tmp~");
    ASSERT_GT(left, 0);
    ASSERT_LT(left, kBigBlocks * int64_t(kBlock)) << "the copy was not killed half-way";
    std::string old;
    ASSERT_TRUE(ReadTestFile(Right + L"big.bin", old));
    EXPECT_EQ(old, "old");

    {
        SCOPED_TRACE("the run after it");
        TProgram zant(Dir, MarksSettings());
        StartMirrorCopy(zant);
        if (HasFatalFailure()) return;
        const TSummary summary = FinishRun(zant, L"sync_summary_after_kill");
        EXPECT_EQ(summary.Copied, CountAndBytes(1, kBigBlocks * int64_t(kBlock))) << summary;
        EXPECT_EQ(summary.CopyErrors, Lang(TLang::s_None)) << summary;
    }
    EXPECT_EQ(FilesIn(Left), std::vector<std::wstring>{L"big.bin"});
    EXPECT_EQ(FilesIn(Right), std::vector<std::wstring>{L"big.bin"});
    EXPECT_TRUE(IsBigFile(Left + L"big.bin"));
    EXPECT_TRUE(IsBigFile(Right + L"big.bin"));
}

}  // namespace
