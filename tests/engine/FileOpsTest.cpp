/*
 * Tests the steps that copy files, delete files and create folder chains, on real files in a
 * temporary folder. A test writes source and target files, sets the rules on Steps, may make
 * chosen file system calls fail, queues the user's answers and runs a step. When the step asks
 * something, the host callback records the question from the shared Cells and returns the next
 * queued answer. The test then compares the returned code, the bytes and attributes on disk, and
 * the number of questions. Answers and failure rules must be in place before the step runs, as
 * everything happens within that one call.
 */
#include "engine/ZANT_unit_FileOps.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/JobTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

// Exactly 16 bytes long: OverwriteRulesAndAnswers looks for "16 bytes, " in the question text, so
// a new length here means a change there.
const std::string kOld = "old target bytes";
const std::string kNew(300000, 'n');  // more than two copy blocks

// A snapshot of the question cells, taken while the question is open, because all questions go
// through the same Cells object.
struct TQuestion {
    int Mode, Error, LParam;
    std::wstring Text1, Text3;
};

// A source and a target folder, the steps over a faulty layer, and a scripted answerer.
struct TStepsFixture {
    // Declared first because Src and Dst are built from it, and so destroyed last. Both folder
    // paths end in a backslash, so file names are simply appended.
    TTempDir Dir{L"fileops"};
    std::wstring Src = Dir / L"src\\", Dst = Dir / L"dst\\";
    TFaultyFileSystem FS;
    TCopySafeProgress Cells;
    std::deque<int> Answers;
    std::vector<TQuestion> Questions;
    std::vector<std::wstring> Log;
    // Shared both ways: the steps poll it through one host callback and set it through another. A
    // test may also set it beforehand to act as a stop request.
    bool TerminateRequested = false;
    // Stays the last member: it is built from FS and Cells, and its callbacks use Answers,
    // Questions and Log, so all of these must exist before it and outlive it.
    TFileOpSteps Steps;

    // fs: the layer the steps call, the fixture's faulty one when null.
    explicit TStepsFixture(TFileSystem* fs = nullptr)
        : Steps(fs ? *fs : FS,
                TOpHost{[this](int lParam) {
                            Questions.push_back({Cells.QuestionMode, Cells.QuestionError, lParam, Cells.QuestionText1,
                                                 Cells.QuestionText3});
                            // A question the test did not expect is answered with abort, as
                            // front() on an empty deque is undefined. It is still recorded, so the
                            // checks on the number of questions notice it.
                            if (Answers.empty()) return int(oaAbort);
                            int a = Answers.front();
                            Answers.pop_front();
                            return a;
                        },
                        nullptr, nullptr, [this] { return TerminateRequested; }, [this] { TerminateRequested = true; },
                        [this](const std::wstring& line) { Log.push_back(line); }},
                Cells) {
        CreateDirectoryW(Src.c_str(), nullptr);
        CreateDirectoryW(Dst.c_str(), nullptr);
    }

    std::string Target(const std::wstring& name = L"f.txt") {
        std::string s;
        if (!ReadTestFile(Dst + name, s)) return "<none>";
        return s;
    }
    // rfind with position 0 is a prefix test: it matches at the start of the name or not at all.
    bool TempLeft() {
        for (auto& n : FilesIn(Dst))
            if (n.rfind(L"~tmp~", 0) == 0) return true;
        return false;
    }
    // Copies with a planned size of 0 and no compared content. The item is local, so a test that
    // needs the size or name the step writes back builds its own item.
    TCopyResult Copy(const std::wstring& name = L"f.txt") {
        TCopyItem item{Src, Dst, name, 0, {}, false};
        return Steps.CopyOneFile(item);
    }
};

// The data is zeroed first, so a file that cannot be queried yields time 0. Comparisons therefore
// make sense for existing files.
FILETIME WriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA d{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d);
    return d.ftLastWriteTime;
}

bool SameWriteTime(const std::wstring& a, const std::wstring& b) {
    FILETIME ta = WriteTime(a), tb = WriteTime(b);
    return CompareFileTime(&ta, &tb) == 0;
}

// Splits the 64-bit count of 100 ns units into the two halves of a FILETIME. The right to write
// attributes is enough to set times, so the file is not opened for writing data.
void SetWriteTime(const std::wstring& path, uint64_t value) {
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME t{DWORD(value), DWORD(value >> 32)};
    SetFileTime(h, nullptr, nullptr, &t);
    CloseHandle(h);
}

// Failing step x answer, with and without safe copy, over an existing target.
TEST(FileOpsCopy, FailingStepsAndAnswers) {
    struct Case {
        const char* Name;
        TFsCall Call;
        // Selects which file the failing call hits: "src\\" the source, "~tmp~" the temporary file
        // of a safe copy, "dst\\" the target folder.
        const wchar_t* PathPart;
        DWORD Code;
        // How many times the call fails. With 1, the retry in the first row gets through and the
        // copy succeeds; the rows with -1 have a lasting failure.
        int Times;
        std::vector<int> Answers;
        bool Safe;
        const std::string* Expect;  // target bytes afterwards, nullptr: no target
        // 0 when the failure was overcome by a retry or ignored by the answer, otherwise the code
        // of the failing call.
        DWORD ExpectCode;
        int ExpectMode;  // question class of the first question, 0: none
        bool ExpectTerminate;
    };
    const DWORD kFull = ERROR_DISK_FULL;
    // In these rows opening files and reading source info ask with class 3, reading and writing
    // data with class 4, and times, attributes and closing with class 5. A failed replace asks
    // nothing and just returns its code. Compare the safe and unsafe rows: on a full disk the safe
    // copy keeps the old bytes, while the unsafe one ends without a target. With a skipped time
    // step the unsafe target already holds the new bytes although the result is 5.
    const Case cases[] = {
        {"open source, retry", TFsCall::Open, L"src\\", 32, 1, {oaRetry}, true, &kNew, 0, 3, false},
        {"open source, skip", TFsCall::Open, L"src\\", 32, -1, {oaSkip}, true, &kOld, 32, 3, false},
        {"source info, abort", TFsCall::GetInfo, L"src\\", 5, -1, {oaAbort}, true, &kOld, 5, 3, true},
        {"read, skip", TFsCall::Read, L"src\\", ERROR_READ_FAULT, -1, {oaSkip}, true, &kOld, ERROR_READ_FAULT, 4, false},
        {"read, retry still ends", TFsCall::Read, L"src\\", ERROR_READ_FAULT, 1, {oaRetry}, true, &kOld,
         ERROR_READ_FAULT, 4, false},
        {"disk full, safe", TFsCall::Write, L"~tmp~", kFull, -1, {oaSkip}, true, &kOld, kFull, 4, false},
        {"disk full, unsafe", TFsCall::Write, L"dst\\", kFull, -1, {oaSkip}, false, nullptr, kFull, 4, false},
        {"create temp, skip", TFsCall::Open, L"~tmp~", 5, -1, {oaSkip}, true, &kOld, 5, 3, false},
        {"set times, skip, safe", TFsCall::SetTime, L"~tmp~", 5, -1, {oaSkip}, true, &kOld, 5, 5, false},
        {"set times, skip, unsafe", TFsCall::SetTime, L"dst\\", 5, -1, {oaSkip}, false, &kNew, 5, 5, false},
        {"set times, ignore", TFsCall::SetTime, L"~tmp~", 5, -1, {oaIgnore}, true, &kNew, 0, 5, false},
        {"set attributes, skip", TFsCall::SetHandleAttr, L"~tmp~", 5, -1, {oaSkip}, true, &kOld, 5, 5, false},
        {"source attributes, skip", TFsCall::GetAttr, L"src\\", 5, -1, {oaSkip}, true, &kOld, 5, 5, false},
        {"close target, skip", TFsCall::Close, L"~tmp~", 5, -1, {oaSkip}, true, &kOld, 5, 5, false},
        {"close target, ignore type", TFsCall::Close, L"~tmp~", 5, -1, {oaIgnoreThisType}, true, &kNew, 0, 5, false},
        {"close source, skip", TFsCall::Close, L"src\\", 6, -1, {oaSkip}, true, &kOld, 6, 5, false},
        {"replace fails", TFsCall::Move, L"dst\\", 5, -1, {}, true, &kOld, 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new fixture for each row, since remembered answers, counters and failure rules would
        // otherwise carry over.
        TStepsFixture f;
        ASSERT_TRUE(WriteTestFile(f.Src + L"f.txt", kNew));
        ASSERT_TRUE(WriteTestFile(f.Dst + L"f.txt", kOld));
        // Overwriting without asking keeps the overwrite question away, so the first question
        // recorded is the one about the failure.
        f.Steps.RunRule = omOverwrite;
        f.Steps.SafeCopy = c.Safe;
        f.FS.Fail(c.Call, c.PathPart, c.Code, c.Times);
        f.Answers.assign(c.Answers.begin(), c.Answers.end());
        TCopyResult r = f.Copy();
        f.FS.Clear();
        EXPECT_EQ(r.Code, c.ExpectCode);
        EXPECT_EQ(f.Target(), c.Expect ? *c.Expect : "<none>");
        EXPECT_FALSE(f.TempLeft());
        // Must be an assertion that stops the test, because the first question is read next.
        ASSERT_EQ(f.Questions.size(), c.ExpectMode ? 1u : 0u);
        if (c.ExpectMode) {
            EXPECT_EQ(f.Questions[0].Mode, c.ExpectMode);
        }
        EXPECT_EQ(f.TerminateRequested, c.ExpectTerminate);
        // Compares addresses, so it picks the rows that name kNew. The code check leaves out the
        // unsafe row whose time step was skipped. A copy that needed a retry must still count its
        // 300000 bytes once.
        if (c.Expect == &kNew && r.Code == 0) {
            EXPECT_EQ(f.Steps.Counters.BytesCopied, int64_t(kNew.size()));
        }
    }
}

TEST(FileOpsCopy, AnswerMemoriesSkipWithoutAsking) {
    TStepsFixture f;
    for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.txt"}) ASSERT_TRUE(WriteTestFile(f.Src + n, "x"));
    f.FS.Fail(TFsCall::Read, L"src\\", ERROR_READ_FAULT);
    // One answer for two copies: the second file fails with the same code and must be skipped from
    // memory. If it asked, the count below would be 2.
    f.Answers = {oaSkipThisType};
    EXPECT_EQ(f.Copy(L"a.txt").Code, DWORD(ERROR_READ_FAULT));
    EXPECT_EQ(f.Copy(L"b.txt").Code, DWORD(ERROR_READ_FAULT));
    EXPECT_EQ(f.Questions.size(), 1u);
    // another code is asked about again; "skip all" then silences every error
    f.FS.Clear();
    f.FS.Fail(TFsCall::Open, L"src\\", 32);
    f.Answers = {oaSkipAll};
    f.Copy(L"c.txt");
    f.Copy(L"a.txt");
    // The count runs on from the first half: one question for the read fault, one for code 32,
    // none for the last copy.
    EXPECT_EQ(f.Questions.size(), 2u);
    EXPECT_TRUE(FilesIn(f.Dst).empty());
}

TEST(FileOpsCopy, CopiesTimesAndAttributesAndLeavesNoTemporaryFile) {
    TStepsFixture f;
    ASSERT_TRUE(WriteTestFile(f.Src + L"f.txt", kNew));
    SetWriteTime(f.Src + L"f.txt", 130000000000000000ull);
    SetFileAttributesW((f.Src + L"f.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    TCopyResult r = f.Copy();
    EXPECT_EQ(r.Code, 0u);
    EXPECT_EQ(f.Target(), kNew);
    EXPECT_TRUE(SameWriteTime(f.Dst + L"f.txt", f.Src + L"f.txt"));
    EXPECT_TRUE(GetFileAttributesW((f.Dst + L"f.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    // Counts every file in the folder, so a leftover under any name would show, not just one with
    // the "~tmp~" prefix.
    EXPECT_EQ(FilesIn(f.Dst).size(), 1u);
}

// Each overwrite rule and each answer of the overwrite question, over an existing target.
TEST(FileOpsCopy, OverwriteRulesAndAnswers) {
    struct Case {
        const char* Name;
        int32_t Rule;
        std::vector<int> Answers;
        std::string Expect;         // bytes under the old name
        const wchar_t* NewName;     // file written beside it, or nullptr
        // The rule applied to this one file, as returned by the copy.
        int32_t ExpectRule;
        // The rule left for the files that follow. A plain "yes" overwrites this file and leaves
        // the run at omAsk, while "yes to all" moves both to omOverwrite. Cancel skips the file,
        // keeps omAsk and requests the stop.
        int32_t ExpectRunRule;
        bool ExpectTerminate;
    };
    const Case cases[] = {
        {"skip", omSkip, {}, kOld, nullptr, omSkip, omSkip, false},
        {"auto-rename", omAutoRename, {}, kOld, L"f[1-new].txt", omAutoRename, omAutoRename, false},
        {"overwrite", omOverwrite, {}, kNew, nullptr, omOverwrite, omOverwrite, false},
        {"ask, yes", omAsk, {oaYes}, kNew, nullptr, omOverwrite, omAsk, false},
        {"ask, no", omAsk, {oaNo}, kOld, nullptr, omSkip, omAsk, false},
        {"ask, autorename", omAsk, {oaAutorename}, kOld, L"f[1-new].txt", omAutoRename, omAsk, false},
        {"ask, autorename all", omAsk, {oaAutorenameAll}, kOld, L"f[1-new].txt", omAutoRename, omAutoRename, false},
        {"ask, yes to all", omAsk, {oaYesToAll}, kNew, nullptr, omOverwrite, omOverwrite, false},
        {"ask, no to all", omAsk, {oaNoToAll}, kOld, nullptr, omSkip, omSkip, false},
        {"ask, cancel", omAsk, {oaCancel}, kOld, nullptr, omSkip, omAsk, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Safe and unsafe copies differ in how the bytes get there; the decision about an existing
        // target must come out the same.
        for (bool safe : {true, false}) {
            TStepsFixture f;
            ASSERT_TRUE(WriteTestFile(f.Src + L"f.txt", kNew));
            ASSERT_TRUE(WriteTestFile(f.Dst + L"f.txt", kOld));
            f.Steps.SafeCopy = safe;
            f.Steps.RunRule = c.Rule;
            f.Answers.assign(c.Answers.begin(), c.Answers.end());
            // The planned size of 1 is wrong on purpose. The step must put the real size into the
            // item and correct the total by the difference, 300000 - 1 = 299999.
            TCopyItem item{f.Src, f.Dst, L"f.txt", 1, {}, false};
            TCopyResult r = f.Steps.CopyOneFile(item);
            // A file skipped by rule or by answer is no failure, so the code is 0 in every row.
            EXPECT_EQ(r.Code, 0u);
            EXPECT_EQ(r.Rule, c.ExpectRule);
            EXPECT_EQ(f.Target(), c.Expect);
            EXPECT_EQ(item.Size, int64_t(kNew.size()));
            EXPECT_EQ(f.Steps.Counters.BytesToCopy, int64_t(kNew.size()) - 1);
            if (c.NewName) {
                EXPECT_EQ(f.Target(c.NewName), kNew);
                // After a rename the item carries the name really written, so the caller can refer
                // to the new file.
                EXPECT_EQ(item.Name, c.NewName);
            }
            EXPECT_EQ(FilesIn(f.Dst).size(), c.NewName ? 2u : 1u);
            EXPECT_EQ(f.Steps.RunRule, c.ExpectRunRule);
            EXPECT_EQ(f.TerminateRequested, c.ExpectTerminate);
            // Each queued answer is used by exactly one question, and a row without answers must
            // not ask at all.
            EXPECT_EQ(f.Questions.size(), c.Answers.size());
            if (!f.Questions.empty()) {
                EXPECT_EQ(f.Questions[0].Mode, 1);
                EXPECT_EQ(f.Questions[0].Text1, f.Dst + L"f.txt");
                EXPECT_NE(f.Questions[0].Text3.find(L"16 bytes, "), std::wstring::npos);
            }
        }
    }
}

// The number goes before the extension, or at the end of a name that has none. With 1 and 2 taken,
// a.txt becomes a[3-new].txt, and README becomes README[1-new].
TEST(FileOpsCopy, AutoRenameTakesTheFirstFreeNumber) {
    TStepsFixture f;
    ASSERT_TRUE(WriteTestFile(f.Src + L"a.txt", "new"));
    ASSERT_TRUE(WriteTestFile(f.Src + L"README", "new"));
    for (const wchar_t* n : {L"a.txt", L"a[1-new].txt", L"a[2-new].txt", L"README"})
        ASSERT_TRUE(WriteTestFile(f.Dst + n, "old"));
    f.Steps.RunRule = omAutoRename;
    EXPECT_EQ(f.Copy(L"a.txt").Rule, omAutoRename);
    EXPECT_EQ(f.Target(L"a[3-new].txt"), "new");
    EXPECT_EQ(f.Copy(L"README").Rule, omAutoRename);
    EXPECT_EQ(f.Target(L"README[1-new]"), "new");
    EXPECT_EQ(f.Target(L"a[2-new].txt"), "old");
}

TEST(FileOpsCopy, YesAllOlderOverwritesOnlyOlderTargets) {
    TStepsFixture f;
    for (const wchar_t* n : {L"older.txt", L"newer.txt", L"same.txt"}) {
        ASSERT_TRUE(WriteTestFile(f.Src + n, kNew));
        ASSERT_TRUE(WriteTestFile(f.Dst + n, kOld));
        SetWriteTime(f.Src + n, 130000000000000000ull);
    }
    // The sources all have time 130000000000000000, so these three targets are older, newer and
    // equally old.
    SetWriteTime(f.Dst + L"older.txt", 120000000000000000ull);
    SetWriteTime(f.Dst + L"newer.txt", 140000000000000000ull);
    SetWriteTime(f.Dst + L"same.txt", 130000000000000000ull);
    // Given once, on the first file, and remembered for the other two.
    f.Answers = {oaYesAllOlder};
    f.Copy(L"older.txt");
    EXPECT_EQ(f.Copy(L"newer.txt").Rule, omSkip);
    f.Copy(L"same.txt");
    EXPECT_EQ(f.Target(L"older.txt"), kNew);
    EXPECT_EQ(f.Target(L"newer.txt"), kOld);
    // An equal time counts as overwritable; just the target newer than its source is skipped.
    EXPECT_EQ(f.Target(L"same.txt"), kNew);
    EXPECT_EQ(f.Questions.size(), 1u);
}

TEST(FileOpsCopy, ProtectedTargets) {
    for (bool safe : {true, false}) {
        SCOPED_TRACE(safe ? "safe" : "unsafe");
        TStepsFixture f;
        ASSERT_TRUE(WriteTestFile(f.Src + L"both.txt", kNew));
        ASSERT_TRUE(WriteTestFile(f.Src + L"ro.txt", kNew));
        ASSERT_TRUE(WriteTestFile(f.Dst + L"both.txt", kOld));
        ASSERT_TRUE(WriteTestFile(f.Dst + L"ro.txt", kOld));
        SetFileAttributesW((f.Dst + L"both.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesW((f.Dst + L"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        f.Steps.SafeCopy = safe;
        // Even a rule that overwrites without asking does not cover protected targets: these have
        // a question class and memories of their own.
        f.Steps.RunRule = omOverwrite;
        // read-only and hidden: asked once, as hidden/system; declined
        f.Answers = {oaNo, oaYes};
        EXPECT_EQ(f.Copy(L"both.txt").Rule, omSkip);
        EXPECT_EQ(f.Target(L"both.txt"), kOld);
        // The mask 3 is read-only (1) plus hidden (2). Both must still be set after the user
        // declined.
        EXPECT_EQ(GetFileAttributesW((f.Dst + L"both.txt").c_str()) & 3u, 3u);
        // read-only, accepted: replaced, and the copy carries the source's attributes
        EXPECT_EQ(f.Copy(L"ro.txt").Code, 0u);
        EXPECT_EQ(f.Target(L"ro.txt"), kNew);
        // The source is an ordinary file, so the replaced target loses its read-only attribute.
        EXPECT_FALSE(GetFileAttributesW((f.Dst + L"ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
        ASSERT_EQ(f.Questions.size(), 2u);
        EXPECT_EQ(f.Questions[0].Mode, 2);
        EXPECT_EQ(f.Questions[0].Text3, L"has either the attribute HIDDEN or SYSTEM!");
        EXPECT_EQ(f.Questions[1].Text3, L"is READ ONLY!");
        EXPECT_FALSE(f.TempLeft());
    }
}

TEST(FileOpsCopy, FailedReplaceOfReadOnlyTargetPutsItsAttributesBack) {
    TStepsFixture f;
    ASSERT_TRUE(WriteTestFile(f.Src + L"f.txt", kNew));
    ASSERT_TRUE(WriteTestFile(f.Dst + L"f.txt", kOld));
    SetFileAttributesW((f.Dst + L"f.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    f.Steps.RunRule = omOverwrite;
    // Entry 1 is the remembered consent for read-only targets, entry 0 the one for hidden or
    // system targets. Setting it here lets the copy reach the replace without a question.
    f.Steps.OverwriteYesAll[1] = true;
    f.FS.Fail(TFsCall::Move, L"f.txt", ERROR_SHARING_VIOLATION);
    EXPECT_EQ(f.Copy().Code, DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(f.Target(), kOld);
    // The attribute has to come off before the target can be replaced, so a failed replace must
    // set it again.
    EXPECT_TRUE(GetFileAttributesW((f.Dst + L"f.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(f.TempLeft());
    // clearing the attributes keeps failing: tried a few times, then the file fails unasked
    f.FS.Clear();
    f.FS.Fail(TFsCall::SetAttr, L"dst\\f.txt", 5);
    EXPECT_EQ(f.Copy().Code, 5u);
    EXPECT_EQ(f.Target(), kOld);
    // Covers both halves: neither the failed replace nor the failed clearing of attributes asks
    // the user.
    EXPECT_TRUE(f.Questions.empty());
    EXPECT_FALSE(f.TempLeft());
}

TEST(FileOpsCopy, StopRequestBeforeWritingLeavesTheTarget) {
    for (bool safe : {true, false}) {
        TStepsFixture f;
        ASSERT_TRUE(WriteTestFile(f.Src + L"f.txt", kNew));
        ASSERT_TRUE(WriteTestFile(f.Dst + L"f.txt", kOld));
        f.Steps.SafeCopy = safe;
        f.Steps.RunRule = omOverwrite;
        // Set before the copy starts. In the unsafe case the target is written in place, so the
        // request must be noticed before the old bytes are touched.
        f.TerminateRequested = true;
        // A stopped copy returns a code other than 0, so it cannot be taken for a finished one.
        EXPECT_NE(f.Copy().Code, 0u);
        EXPECT_EQ(f.Target(), kOld);
        EXPECT_FALSE(f.TempLeft());
    }
}

// A safe copy takes a target as absent without looking when the comparison found none, or once
// many copies into one folder found none and the folder was listed; a target made since is
// still decided on, by the usual rules.
TEST(FileOpsCopy, TargetMadeAfterItWasSeenAbsent) {
    struct Case {
        const char* Name;
        int32_t Rule;
        // 0 leaves the target's attributes as they are.
        DWORD TargetAttributes;
        std::vector<int> Answers;
        std::string Expect;
        const wchar_t* NewName;
        int32_t ExpectRule;
    };
    // The expected results are those of a target seen from the start. In the last row the
    // read-only target is asked about although the rule is omOverwrite.
    const Case cases[] = {
        {"overwrite", omOverwrite, 0, {}, kNew, nullptr, omOverwrite},
        {"skip", omSkip, 0, {}, kOld, nullptr, omSkip},
        {"ask, no", omAsk, 0, {oaNo}, kOld, nullptr, omSkip},
        {"ask, yes", omAsk, 0, {oaYes}, kNew, nullptr, omOverwrite},
        {"auto-rename", omAutoRename, 0, {}, kOld, L"f[1-new].txt", omAutoRename},
        {"read-only, yes", omOverwrite, FILE_ATTRIBUTE_READONLY, {oaYes}, kNew, nullptr, omOverwrite},
    };
    // Taken as absent by the listing or by the comparison; or there, but its lookup fails (another
    // program holds it, say), with or without safe copy.
    enum { kByListing, kByComparison, kLookupFails, kLookupFailsUnsafe };
    // Indexed by the enum values above, so both must keep the same order.
    const char* const ways[] = {", by the listing", ", by the comparison", ", lookup fails", ", lookup fails, unsafe"};
    for (int way : {kByListing, kByComparison, kLookupFails, kLookupFailsUnsafe}) {
        const bool byComparison = way == kByComparison;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ways[way]);
            TStepsFixture f;
            f.Steps.RunRule = c.Rule;
            f.Steps.SafeCopy = way != kLookupFailsUnsafe;
            if (way == kByListing) {
                // Twenty new names in one folder are enough to make the steps list it. This must
                // happen before f.txt is written to the target folder, so that the listing does
                // not contain it.
                for (int i = 0; i < 20; ++i) {
                    const std::wstring name = L"s" + std::to_wstring(i);
                    ASSERT_TRUE(WriteTestFile(f.Src + name, "x"));
                    ASSERT_EQ(f.Copy(name).Code, 0u);
                }
                // Exactly one listing: none would mean this way is not being tested, more would
                // mean the result is not reused.
                ASSERT_EQ(f.FS.FindFirstCount(f.Dst), 1u);
            }
            ASSERT_TRUE(WriteTestFile(f.Src + L"f.txt", kNew));
            ASSERT_TRUE(WriteTestFile(f.Dst + L"f.txt", kOld));
            if (c.TargetAttributes) SetFileAttributesW((f.Dst + L"f.txt").c_str(), c.TargetAttributes);
            // The comparison holds for the last two enum values. The lookup fails once, so the
            // target exists but its first lookup cannot say so.
            if (way >= kLookupFails) f.FS.Fail(TFsCall::GetAttr, L"dst\\f.txt", ERROR_SHARING_VIOLATION, 1);
            f.Answers.assign(c.Answers.begin(), c.Answers.end());
            // The last field tells the step that the comparison found no target, which is false by
            // now.
            TCopyItem item{f.Src, f.Dst, L"f.txt", 0, {}, false, byComparison};
            TCopyResult r = f.Steps.CopyOneFile(item);
            EXPECT_EQ(r.Code, 0u);
            EXPECT_EQ(r.Rule, c.ExpectRule);
            EXPECT_EQ(f.Target(), c.Expect);
            if (c.NewName) {
                EXPECT_EQ(f.Target(c.NewName), kNew);
            }
            EXPECT_EQ(f.Questions.size(), c.Answers.size());
            EXPECT_FALSE(f.TempLeft());
            // The rest needs the files s0 to s19, which only the listing way has copied.
            if (way != kByListing) continue;
            // a listed name that is gone since is copied as new, without a question
            SetFileAttributesW((f.Dst + L"s3").c_str(), FILE_ATTRIBUTE_NORMAL);
            ASSERT_TRUE(DeleteFileW((f.Dst + L"s3").c_str()));
            f.Answers.clear();
            f.Questions.clear();
            // Under the skip or ask rules, still believing the listing would leave s3 uncopied or
            // raise a question.
            EXPECT_EQ(f.Copy(L"s3").Code, 0u);
            EXPECT_EQ(f.Target(L"s3"), "x");
            EXPECT_TRUE(f.Questions.empty());
        }
    }
}

TEST(FileOpsCopy, EqualContentSetsOnlyTimesWhenTheSourceIsUnchanged) {
    TStepsFixture f;
    ASSERT_TRUE(WriteTestFile(f.Src + L"f.txt", kOld + "!"));  // same size, other bytes: proves no data copied
    ASSERT_TRUE(WriteTestFile(f.Dst + L"f.txt", kOld + "?"));
    SetWriteTime(f.Src + L"f.txt", 130000000000000000ull);
    f.Steps.RunRule = omOverwrite;
    f.Steps.ContentCompare = true;
    // Size 17 and the write time both match the source as it is now, so the comparison result
    // still holds and copying the data can be left out.
    TCopyItem item{f.Src, f.Dst, L"f.txt", int64_t(kOld.size() + 1), WriteTime(f.Src + L"f.txt"), true};
    EXPECT_EQ(f.Steps.CopyOneFile(item).Code, 0u);
    EXPECT_EQ(f.Target(), kOld + "?");
    EXPECT_TRUE(SameWriteTime(f.Dst + L"f.txt", f.Src + L"f.txt"));
    // the source changed since the comparison: copied in full
    TCopyItem changed{f.Src, f.Dst, L"f.txt", int64_t(kOld.size() + 1), FILETIME{1, 1}, true};
    EXPECT_EQ(f.Steps.CopyOneFile(changed).Code, 0u);
    // The size given was still right; the differing write time alone is enough to drop the
    // comparison result and copy the bytes.
    EXPECT_EQ(f.Target(), kOld + "!");
}

TEST(FileOpsCopy, EqualContentWithASkippedTimeStepKeepsTheTargetsProtection) {
    TStepsFixture f;
    ASSERT_TRUE(WriteTestFile(f.Src + L"f.txt", kOld));
    ASSERT_TRUE(WriteTestFile(f.Dst + L"f.txt", kOld));
    ASSERT_TRUE(SetFileAttributesW((f.Dst + L"f.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    f.Steps.RunRule = omOverwrite;
    // A target that is both read-only and hidden falls under entry 0, the hidden or system class,
    // so this one consent is enough.
    f.Steps.OverwriteYesAll[0] = true;
    f.Steps.ContentCompare = true;
    f.FS.Fail(TFsCall::SetTime, L"dst\\f.txt", ERROR_ACCESS_DENIED);
    f.Answers = {oaSkip};
    TCopyItem item{f.Src, f.Dst, L"f.txt", int64_t(kOld.size()), WriteTime(f.Src + L"f.txt"), true};
    TCopyResult r = f.Steps.CopyOneFile(item);
    EXPECT_EQ(r.FailedKind, 10);
    EXPECT_EQ(f.Target(), kOld);
    // The time step was skipped after a failure, and on that path too both attributes must be set
    // when the step returns.
    EXPECT_EQ(GetFileAttributesW((f.Dst + L"f.txt").c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

TEST(FileOpsDelete, ProtectedFilesErrorsAndMemories) {
    TStepsFixture f;
    for (const wchar_t* n : {L"plain", L"ro1", L"ro2", L"hidden", L"e1", L"e2", L"e3"})
        ASSERT_TRUE(WriteTestFile(f.Dst + n, "12345"));
    SetFileAttributesW((f.Dst + L"ro1").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((f.Dst + L"ro2").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((f.Dst + L"hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    // size goes in as the planned size and comes back as the real one; skipped tells whether the
    // user declined the delete.
    auto del = [&](const wchar_t* n, int64_t& size, bool& skipped) { return f.Steps.DeleteOneFile(f.Dst + n, size, skipped); };
    int64_t size = 1;
    bool skipped = false;
    EXPECT_EQ(del(L"plain", size, skipped), 0u);
    EXPECT_EQ(size, 5);
    // Planned as 1 byte and found to be 5, so the total grows by 4.
    EXPECT_EQ(f.Steps.Counters.BytesToDelete, 4);
    // The first answer is for ro1 and also covers ro2, the second is for the hidden file.
    f.Answers = {oaYesToAll, oaNo};
    EXPECT_EQ(del(L"ro1", size, skipped), 0u);
    EXPECT_EQ(del(L"ro2", size, skipped), 0u);  // remembered for read-only files
    EXPECT_FALSE(skipped);
    // Declining returns 0 like a successful delete, so the caller has to look at skipped to tell
    // them apart.
    EXPECT_EQ(del(L"hidden", size, skipped), 0u);  // another class: asked, declined
    EXPECT_TRUE(skipped);
    ASSERT_EQ(f.Questions.size(), 2u);
    EXPECT_EQ(f.Questions[0].LParam, 1);
    EXPECT_EQ(f.Questions[1].Text3, L"has either the attribute HIDDEN or SYSTEM!");
    // a failing delete: skip this type, then the same code is skipped without asking
    f.FS.Fail(TFsCall::Delete, L"\\e", 5);
    f.Answers = {oaSkipThisType};
    EXPECT_EQ(del(L"e1", size, skipped), 5u);
    EXPECT_EQ(del(L"e2", size, skipped), 5u);
    // Two questions from the protected files and one for e1; e2 failed with the same code and was
    // not asked about.
    EXPECT_EQ(f.Questions.size(), 3u);
    EXPECT_EQ(f.Questions[2].Mode, 3);
    EXPECT_EQ(f.Questions[2].Error, 25);
    f.FS.Clear();
    std::vector<std::wstring> left = FilesIn(f.Dst);
    // Sorted so that the check does not depend on the order in which the files are listed.
    std::sort(left.begin(), left.end());
    // No delete was tried on e3, and the hidden file was declined; plain, ro1 and ro2 are gone.
    EXPECT_EQ(left, (std::vector<std::wstring>{L"e1", L"e2", L"e3", L"hidden"}));
}

TEST(FileOpsDelete, FailedDeletePutsAttributesBackAndRecycleBinFailureIsAFailure) {
    TStepsFixture f;
    ASSERT_TRUE(WriteTestFile(f.Dst + L"ro", "x"));
    SetFileAttributesW((f.Dst + L"ro").c_str(), FILE_ATTRIBUTE_READONLY);
    f.Steps.DeleteYesAll[1] = true;
    f.FS.Fail(TFsCall::Delete, L"ro", 5);
    // The retry fails again and leads to a second question, which the skip ends.
    f.Answers = {oaRetry, oaSkip};
    int64_t size = 1;
    bool skipped = false;
    EXPECT_EQ(f.Steps.DeleteOneFile(f.Dst + L"ro", size, skipped), 5u);
    EXPECT_EQ(f.Questions.size(), 2u);
    // The attribute must be back after two failed attempts, not just after one.
    EXPECT_TRUE(GetFileAttributesW((f.Dst + L"ro").c_str()) & FILE_ATTRIBUTE_READONLY);
    // to the recycle bin: a failure there is asked about with its own text
    f.FS.Clear();
    f.FS.Fail(TFsCall::Recycle, L"ro", ERROR_ACCESS_DENIED);
    f.Steps.UseRecycleBin = true;
    f.Answers = {oaSkip};
    EXPECT_EQ(f.Steps.DeleteOneFile(f.Dst + L"ro", size, skipped), DWORD(ERROR_ACCESS_DENIED));
    // The recycle bin reports 23 where a direct delete reports 25, so the two failures can be told
    // apart.
    EXPECT_EQ(f.Questions.back().Error, 23);
    EXPECT_EQ(f.Questions.back().Text3, L"Can't delete file!");
    // a long path is deleted directly, whatever the recycle-bin setting
    std::wstring longName(250 - f.Dst.size(), L'l');
    // The name is sized so that the full path is 250 characters: a 60-character folder would get a
    // 190-character name.
    ASSERT_TRUE(WriteTestFile(f.Dst + longName, "x"));
    f.FS.Fail(TFsCall::Recycle, L"", ERROR_ACCESS_DENIED);
    // UseRecycleBin is still on and recycling is set to fail, so a result of 0 shows that the file
    // was deleted directly.
    EXPECT_EQ(f.Steps.DeleteOneFile(f.Dst + longName, size, skipped), 0u);
    EXPECT_EQ(GetFileAttributesW(LongPathName(f.Dst + longName).c_str()), INVALID_FILE_ATTRIBUTES);
}

// Deletes that fail without leaving any error code.
struct TCodelessFailures : TFaultyFileSystem {
    bool Recycle(const std::wstring&) override {
        // Clears what an earlier call may have left, so that the step really finds no code.
        SetLastError(0);
        return false;
    }
    bool Delete(const std::wstring&) override {
        SetLastError(0);
        return false;
    }
};

// A delete that failed is a failure also when its call left no error code: the file is asked
// about and reported with a real code, not counted as deleted.
TEST(FileOpsDelete, AFailureWithoutACodeIsAFailure) {
    for (const bool recycle : {true, false}) {
        SCOPED_TRACE(recycle ? "recycle bin" : "direct");
        // Declared before the fixture, whose steps keep using it, so that it is destroyed after
        // them.
        TCodelessFailures fs;
        TStepsFixture f(&fs);
        ASSERT_TRUE(WriteTestFile(f.Dst + L"f.txt", "x"));
        f.Steps.UseRecycleBin = recycle;
        f.Answers = {oaSkip};
        int64_t size = 1;
        bool skipped = false;
        // With no code to pass on, the step reports access denied. Returning the 0 it found would
        // read as a successful delete.
        EXPECT_EQ(f.Steps.DeleteOneFile(f.Dst + L"f.txt", size, skipped), DWORD(ERROR_ACCESS_DENIED));
        // skipped stands for a protected file the user declined, not for a failed delete answered
        // with skip.
        EXPECT_FALSE(skipped);
        EXPECT_EQ(FilesIn(f.Dst), std::vector<std::wstring>{L"f.txt"});
        ASSERT_EQ(f.Questions.size(), 1u);
        EXPECT_EQ(f.Questions[0].Error, recycle ? 23 : 25);
    }
}

// The real recycle bin: a file sent there is gone from its folder, also beside a name that differs
// only in letter case; what cannot go there fails with a real code.
TEST(FileOpsDelete, RecycleBinForReal) {
    // Gives the folders here; the first checks call the default file system directly, and the
    // steps come in at the end.
    TStepsFixture f;
    TFileSystem& fs = DefaultFileSystem();
    ASSERT_TRUE(WriteTestFile(f.Dst + L"bin.txt", "x"));
    EXPECT_TRUE(fs.Recycle(f.Dst + L"bin.txt"));
    EXPECT_TRUE(FilesIn(f.Dst).empty());

    ASSERT_TRUE(WriteTestFile(f.Dst + L"x.txt", "lower"));
    ASSERT_TRUE(HostWriteFile(f.Dst, "X.TXT", "upper"));
    EXPECT_TRUE(fs.Recycle(f.Dst + L"x.txt"));
    EXPECT_EQ(FilesIn(f.Dst), std::vector<std::wstring>{L"X.TXT"});
    // Empties the folder, as the checks that follow expect held.txt alone.
    ASSERT_TRUE(fs.Recycle(f.Dst + L"X.TXT"));

    const std::wstring held = f.Dst + L"held.txt";
    ASSERT_TRUE(WriteTestFile(held, "x"));
    for (const std::wstring& path : {f.Dst + L"missing.txt", held}) {
        SCOPED_TRACE(WideToUtf8(path));
        // Opened without sharing deletion, so held.txt cannot be moved away while the handle is
        // open. For the missing file the handle makes no difference.
        HANDLE h = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // Cleared so that the code checked below must come from Recycle and not from an earlier
        // call.
        SetLastError(0);
        EXPECT_FALSE(fs.Recycle(path));
        EXPECT_NE(GetLastError(), 0u);
        CloseHandle(h);
        EXPECT_EQ(FilesIn(f.Dst), std::vector<std::wstring>{L"held.txt"});
    }

    // Through the delete step, a read-only file.
    SetFileAttributesW(held.c_str(), FILE_ATTRIBUTE_READONLY);
    f.Steps.UseRecycleBin = true;
    // Consent for read-only files is given in advance, so the step must finish without a question.
    f.Steps.DeleteYesAll[1] = true;
    int64_t size = 0;
    bool skipped = false;
    EXPECT_EQ(f.Steps.DeleteOneFile(held, size, skipped), 0u);
    EXPECT_TRUE(FilesIn(f.Dst).empty());
    EXPECT_TRUE(f.Questions.empty());
}

// The deletes of a folder are made sure of by one listing, by the exact names: a name that differs
// only in letter case is another file. A folder that cannot be listed has each name looked up, and
// what a lookup cannot rule out counts as still there.
TEST(FileOpsDelete, StillThereAfterTheDeletesOfAFolder) {
    const std::vector<std::wstring> deleted = {L"gone.txt", L"kept.txt", L"missing.txt"};
    for (const bool listable : {true, false}) {
        SCOPED_TRACE(listable ? "listed" : "not listable");
        TStepsFixture f;
        ASSERT_TRUE(WriteTestFile(f.Dst + L"kept.txt", "x"));
        ASSERT_TRUE(WriteTestFile(f.Dst + L"other.txt", "x"));
        ASSERT_TRUE(HostWriteFile(f.Dst, "GONE.TXT", "x"));
        if (!listable) f.FS.Fail(TFsCall::FindFirst, f.Dst, ERROR_ACCESS_DENIED);
        // The result holds indexes into deleted. By exact names only kept.txt, index 1, is left. A
        // lookup ignores case and finds GONE.TXT for gone.txt, so index 0 is reported as well.
        // other.txt was not asked about and does not appear.
        const std::vector<size_t> expect = listable ? std::vector<size_t>{1} : std::vector<size_t>{0, 1};
        EXPECT_EQ(f.Steps.StillThere(f.Dst, deleted), expect);
        // The folder is listed once however many names are asked about, and a failed listing is
        // not tried again.
        EXPECT_EQ(f.FS.FindFirstCount(f.Dst), 1u);
        // In a folder that does not exist, nothing can be left over.
        EXPECT_TRUE(f.Steps.StillThere(f.Dst + L"gone\\", deleted).empty());
    }
}

TEST(FileOpsFolders, CreateFolderChainLogsAndRemembersTimePairs) {
    TStepsFixture f;
    CreateDirectoryW((f.Dst + L"a").c_str(), nullptr);
    f.Steps.CreateFolderChain(f.Dst, L"a\\b\\c\\", f.Src + L"a\\b\\c\\");
    EXPECT_TRUE(FolderExists(f.Dst + L"a\\b\\c\\"));
    f.Steps.CreateFolderChain(f.Dst, L"a\\b\\c\\", f.Src);  // nothing to make: no line
    ASSERT_EQ(f.Log.size(), 1u);
    EXPECT_NE(f.Log[0].find(L" - Ok Folder creating: '" + f.Dst + L"a\\b\\c\\'"), std::wstring::npos);
    // One pair for the whole chain, although both b and c had to be made.
    ASSERT_EQ(f.Steps.FolderTimePairs.size(), 1u);
    EXPECT_EQ(f.Steps.FolderTimePairs[0].second, f.Dst + L"a\\b\\c\\");
    f.FS.Fail(TFsCall::CreateDir, L"x\\", 5);
    f.Steps.CreateFolderChain(f.Dst, L"x\\y\\", f.Src);
    ASSERT_EQ(f.Log.size(), 2u);
    EXPECT_NE(f.Log[1].find(L" - error Folder creating: "), std::wstring::npos);
    EXPECT_NE(f.Log[1].find(L": '" + f.Dst + L"x\\y\\'"), std::wstring::npos);
    // A chain that failed adds no pair, so no times are later applied to a folder that was not
    // made.
    EXPECT_EQ(f.Steps.FolderTimePairs.size(), 1u);
    // A file in a folder's place, at the end or in the middle of the chain, is no folder: the
    // chain is not reported as made.
    for (const wchar_t* chain : {L"pf\\", L"pm\\n\\"}) {
        f.Log.clear();
        // The first two characters are the name of the first folder, \"pf\" or \"pm\", and a file
        // is put there instead.
        ASSERT_TRUE(WriteTestFile(f.Dst + std::wstring(chain).substr(0, 2), "file"));
        f.Steps.CreateFolderChain(f.Dst, chain, f.Src);
        ASSERT_EQ(f.Log.size(), 1u) << chain;
        EXPECT_NE(f.Log[0].find(L" - error Folder creating: "), std::wstring::npos) << chain;
        EXPECT_EQ(f.Steps.FolderTimePairs.size(), 1u) << chain;
    }
    // Folder failures are written to the log and do not raise a question.
    EXPECT_TRUE(f.Questions.empty());
}

}  // namespace
