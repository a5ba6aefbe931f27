// The attribute-change worker on real files: new attributes, absolute and shifted times, the
// answers to a step that the file-system layer fails, and the order of the files of a row.
#include "engine/ZANT_unit_AllThreads_ChangeAttr.h"
#include "engine/ZANT_unit_DoRun.h"

#include "tests/common/TestSupport.h"
#include "tests/engine/JobTestSupport.h"
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

namespace {

uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
FILETIME Ft(uint64_t v) { return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }

// The real calls with chosen ones failing, and a record of what the worker asked for. The
// worker thread alone calls it while the run lasts; the test reads it afterwards.
class TRecordingFs : public TFaultyFileSystem {
public:
    std::vector<std::pair<TFsCall, std::wstring>> Calls;  // reads of attributes and opens, failing ones too
    std::vector<DWORD> SetValues;                         // attributes set, in order
    std::vector<std::array<uint64_t, 3>> TimesSet;        // created, accessed, written
    std::set<HANDLE> Live;                                // opened and not yet closed
    int UnknownCloses = 0;                                // closes of a handle not open

    DWORD GetAttr(const std::wstring& path) override {
        Calls.push_back({TFsCall::GetAttr, path});
        return TFaultyFileSystem::GetAttr(path);
    }
    bool SetAttr(const std::wstring& path, DWORD attributes) override {
        if (!TFaultyFileSystem::SetAttr(path, attributes)) return false;
        SetValues.push_back(attributes);
        return true;
    }
    bool SetTime(const TFileHandle& f, const FILETIME& c, const FILETIME& a, const FILETIME& w) override {
        if (!TFaultyFileSystem::SetTime(f, c, a, w)) return false;
        TimesSet.push_back({Ticks(c), Ticks(a), Ticks(w)});
        return true;
    }

protected:
    HANDLE DoOpen(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) override {
        Calls.push_back({TFsCall::Open, path});
        HANDLE h = TFaultyFileSystem::DoOpen(path, access, share, disposition, flags);
        if (h != INVALID_HANDLE_VALUE) Live.insert(h);
        return h;
    }
    bool DoClose(HANDLE handle, const std::wstring& path) override {
        if (!Live.erase(handle)) ++UnknownCloses;
        return TFaultyFileSystem::DoClose(handle, path);
    }
};

// A main window that answers the worker's questions from a list (then Skip) and keeps what the
// question cells held.
class TAnswerWindow {
public:
    TAnswerWindow() {
        InitMainThreadSync();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZantChangeAttrAnswers";
        RegisterClassExW(&wc);
        Wnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TAnswerWindow() { DestroyWindow(Wnd); }

    HWND Wnd;
    // The cells the worker writes: its own, or those of the run controller.
    TCopySafeProgress OwnCells;
    TCopySafeProgress* Cells = &OwnCells;
    std::vector<int> Answers;
    // When set, gives every answer in place of the list.
    std::function<int()> OnQuestion;
    int Finished = 0;
    struct TQuestion {
        uint32_t Mode, Kind;
        std::wstring Caption, File, Detail;
    };
    std::vector<TQuestion> Questions;
    int Progress = 0;

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<TAnswerWindow*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
        if (self && msg == WM_ZANT_CHANGEATTR && wp == CHANGEATTR_QUESTION) {
            const TCopySafeProgress& c = *self->Cells;
            self->Questions.push_back({uint32_t(c.QuestionMode), uint32_t(c.QuestionError), c.QuestionCaption,
                                       c.QuestionText1, c.QuestionText3});
            if (self->OnQuestion) return self->OnQuestion();
            const size_t n = self->Questions.size();
            return n <= self->Answers.size() ? self->Answers[n - 1] : oaSkip;
        }
        if (self && msg == WM_ZANT_CHANGEATTR && wp == CHANGEATTR_FINISHED && lp == 0) {
            ++self->Finished;
            return 0;
        }
        if (self && msg == WM_ZANT_CHANGEATTR && wp == CHANGEATTR_PROGRESS && lp == 2) {
            ++self->Progress;
            return 0;
        }
        return DefWindowProcW(wnd, msg, wp, lp);
    }
};

struct TFileSpec {
    std::wstring Name;
    bool Left, Right;
    DWORD Attr;
};

// Real files in L\ and R\ of a scratch folder, in one store with every file row selected.
class TAttrFixture {
public:
    // Files without a side exist only in the store.
    explicit TAttrFixture(const std::vector<TFileSpec>& files, TScanData* store = nullptr)
        : Store(store ? *store : FOwnStore) {
        TStoreBuilder b(Store);
        const int l = b.Root(0, 0, Dir / L"L\\"), r = b.Root(0, 1, Dir / L"R\\");
        for (const TFileSpec& f : files)
            for (int side = 0; side < 2; ++side) {
                if (!(side ? f.Right : f.Left)) continue;
                const std::wstring path = Path(side == 0, f.Name);
                if (f.Attr) {
                    EXPECT_TRUE(WriteTestFile(path, "data"));
                    EXPECT_TRUE(SetFileAttributesW(LongPathName(path).c_str(), f.Attr));
                }
                b.File(side ? r : l, f.Name, 4);
            }
        EXPECT_TRUE(b.Finish());
        EXPECT_EQ(TRowsCall{}.Run(Store), 0u);
        for (int32_t row = 1; row <= Store.RowCount(); ++row)
            if (!Store.IsFolderRow(row)) Store.SetRowSelected(row, true);
    }

    std::wstring Path(bool left, const std::wstring& name) const { return Dir / ((left ? L"L\\" : L"R\\") + name); }
    DWORD Attr(bool left, const std::wstring& name) const {
        return GetFileAttributesW(LongPathName(Path(left, name)).c_str());
    }
    // Created, accessed, written.
    std::array<uint64_t, 3> Times(bool left, const std::wstring& name) const {
        std::array<uint64_t, 3> out{};
        HANDLE h = CreateFileW(LongPathName(Path(left, name)).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME t[3]{};
        if (h != INVALID_HANDLE_VALUE) {
            GetFileTime(h, &t[0], &t[1], &t[2]);
            CloseHandle(h);
        }
        for (int k = 0; k < 3; ++k) out[k] = Ticks(t[k]);
        return out;
    }
    void SetTimes(bool left, const std::wstring& name, uint64_t c, uint64_t a, uint64_t w) {
        HANDLE h = CreateFileW(LongPathName(Path(left, name)).c_str(), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FILETIME t[3] = {Ft(c), Ft(a), Ft(w)};
        EXPECT_TRUE(SetFileTime(h, &t[0], &t[1], &t[2]));
        CloseHandle(h);
    }

    // The job runs through the controller, with its cells and this layer.
    void UseRun(TDoRun& run) {
        Answers.Cells = &run.CopyProgress;
        run.FileSystem = &Fs;
    }
    std::unique_ptr<TChangeAttrThread> MakeWorker(const TChangeAttrSet& set, bool skipAll = false) {
        return std::make_unique<TChangeAttrThread>(&Store, set, Answers.Wnd, Answers.Wnd, *Answers.Cells,
                                                   L"Error \u0441hange file attributes/datetime ", skipAll, Fs);
    }
    // Runs the worker to its end, answering its questions.
    static void Run(TChangeAttrThread& w) {
        ASSERT_TRUE(w.Resume());
        w.WaitFor();
        PumpWaitingMessages();
    }

    TTempDir Dir{L"attr"};
    TRecordingFs Fs;
    TScanData FOwnStore;
    TScanData& Store;
    TAnswerWindow Answers;
};

// Wine reports every file with the archive bit: the worker's own value is checked for it (and
// for FILE_ATTRIBUTE_NORMAL), the file for the other three.
DWORD WithoutArchive(DWORD attr) {
    return attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

constexpr DWORD A = FILE_ATTRIBUTE_ARCHIVE, R = FILE_ATTRIBUTE_READONLY, H = FILE_ATTRIBUTE_HIDDEN,
                S = FILE_ATTRIBUTE_SYSTEM;

// The left files made hidden.
TChangeAttrSet HideLeftFiles(uint32_t count) {
    TChangeAttrSet set;
    set.Flags = caLeftSide;
    set.AttrSet = H;
    set.FileCount = count;
    return set;
}

TEST(ChangeAttr, NewAttributesFromTheSetAndClearMasks) {
    struct TCase {
        DWORD Old, Set, Clear, Expected;
    } cases[] = {
        {A | H, R, A, R | H},
        {A | R | H | S, 0, A | R | H | S, FILE_ATTRIBUTE_NORMAL},
        {A, S | H, 0, A | S | H},
        {A | R, R, R, A | R},  // a bit both set and cleared is set
    };
    // A file with no attributes reads as FILE_ATTRIBUTE_NORMAL, which goes only alone.
    {
        TChangeAttrSet set;
        set.AttrSet = R;
        EXPECT_EQ(ChangeAttrNewAttributes(set, FILE_ATTRIBUTE_NORMAL), R);
        set.AttrSet = 0;
        EXPECT_EQ(ChangeAttrNewAttributes(set, FILE_ATTRIBUTE_NORMAL), DWORD(FILE_ATTRIBUTE_NORMAL));
    }
    for (const TCase& c : cases) {
        TAttrFixture f({{L"a.txt", true, false, c.Old}});
        TChangeAttrSet set;
        set.Flags = caLeftSide;
        set.AttrSet = c.Set;
        set.AttrClear = c.Clear;
        set.FileCount = 1;
        auto w = f.MakeWorker(set);
        TAttrFixture::Run(*w);
        EXPECT_EQ(f.Fs.SetValues, std::vector<DWORD>{c.Expected}) << c.Old << " set " << c.Set << " clear " << c.Clear;
        EXPECT_EQ(WithoutArchive(f.Attr(true, L"a.txt")), WithoutArchive(c.Expected));
        EXPECT_TRUE(f.Answers.Questions.empty());
        EXPECT_EQ(f.Answers.Cells->FilesDeleted, 1);
        EXPECT_EQ(f.Answers.Cells->FilesToDelete, 1);
        EXPECT_GE(f.Answers.Progress, 1);
    }
}

TEST(ChangeAttr, NoTimeToChangeOpensNoFile) {
    struct TCase {
        uint32_t Flags;
        double Shift;
    } cases[] = {
        {caLeftSide | caModified | caShiftTimes, 0},     // a shift of 0
        {caLeftSide | caAbsoluteTimes, 0},               // absolute, but no time chosen
        {caLeftSide | caShiftTimes, 2.0},                // a shift, but no time chosen
    };
    for (const TCase& c : cases) {
        TAttrFixture f({{L"a.txt", true, false, A | R}});
        f.SetTimes(true, L"a.txt", kBaseTime, kBaseTime + kHour, kBaseTime + 2 * kHour);
        TChangeAttrSet set;
        set.Flags = c.Flags;
        set.ShiftDays = c.Shift;
        set.AttrClear = A;
        auto w = f.MakeWorker(set);
        TAttrFixture::Run(*w);
        for (auto& call : f.Fs.Calls) EXPECT_NE(call.first, TFsCall::Open);
        EXPECT_EQ(f.Fs.SetValues, std::vector<DWORD>{R});
        EXPECT_EQ(f.Times(true, L"a.txt")[1], kBaseTime + kHour);
        EXPECT_EQ(f.Times(true, L"a.txt")[2], kBaseTime + 2 * kHour);
    }
}

TEST(ChangeAttr, AbsoluteAndShiftedTimes) {
    // Tests run with TZ=UTC. The old times carry a part finer than a millisecond. Wine keeps no
    // creation time of its own: the created time is checked as the worker wrote it.
    const uint64_t a0 = kBaseTime + kHour + 89, w0 = kBaseTime + 2 * kHour + 4321;
    const uint64_t day = 24 * kHour, absC = kBaseTime + 100 * day, absA = kBaseTime + 101 * day,
                   absW = kBaseTime + 102 * day;
    struct TCase {
        const char* What;
        uint32_t Flags;
        double Shift;
        bool CreatedAbsolute;
        int64_t CreatedShift;  // from the old created time, when not absolute
        uint64_t Accessed, Written;
    } cases[] = {
        {"absolute, all three", caCreated | caModified | caAccessed | caAbsoluteTimes, 5, true, 0, absA, absW},
        {"absolute, modified only", caModified | caAbsoluteTimes, 0, false, 0, a0, absW},
        {"shift by a day and a half, created and modified", caCreated | caModified | caShiftTimes, 1.5, false,
         36 * int64_t(kHour), a0, w0 + 36 * kHour},
        {"shift back by six hours, accessed", caAccessed | caShiftTimes, -0.25, false, 0, a0 - 6 * kHour, w0},
    };
    for (const TCase& c : cases) {
        // A read-only file gets its times and stays read-only.
        TAttrFixture f({{L"a.txt", true, false, A | R}});
        f.SetTimes(true, L"a.txt", kBaseTime + 1234567, a0, w0);
        const uint64_t c0 = f.Times(true, L"a.txt")[0];
        TChangeAttrSet set;
        set.Flags = caLeftSide | c.Flags;
        set.ShiftDays = c.Shift;
        set.Created = Ft(absC);
        set.Accessed = Ft(absA);
        set.Modified = Ft(absW);
        auto w = f.MakeWorker(set);
        TAttrFixture::Run(*w);
        ASSERT_EQ(f.Fs.TimesSet.size(), 1u) << c.What;
        EXPECT_EQ(f.Fs.TimesSet[0][0], c.CreatedAbsolute ? absC : c0 + c.CreatedShift) << c.What;
        EXPECT_EQ(f.Fs.TimesSet[0][1], c.Accessed) << c.What;
        EXPECT_EQ(f.Fs.TimesSet[0][2], c.Written) << c.What;
        EXPECT_EQ(f.Times(true, L"a.txt")[1], c.Accessed) << c.What;
        EXPECT_EQ(f.Times(true, L"a.txt")[2], c.Written) << c.What;
        EXPECT_EQ(WithoutArchive(f.Attr(true, L"a.txt")), R) << c.What;
        EXPECT_EQ(f.Fs.SetValues.back(), A | R) << c.What;
        EXPECT_TRUE(f.Answers.Questions.empty()) << c.What;
    }
}

TEST(ChangeAttr, ALongPathIsChanged) {
    // The path is far past MAX_PATH; the layer alone adds the long-path prefix.
    const std::wstring name = std::wstring(240, L'x') + L".txt";
    TAttrFixture f({{name, true, false, A | R}});
    ASSERT_GE(f.Path(true, name).size(), 260u);
    f.SetTimes(true, name, kBaseTime, kBaseTime, kBaseTime);
    TChangeAttrSet set;
    set.Flags = caLeftSide | caModified | caAbsoluteTimes;
    set.Modified = Ft(kBaseTime + kHour);
    set.AttrSet = H;
    set.AttrClear = R;
    auto w = f.MakeWorker(set);
    TAttrFixture::Run(*w);
    EXPECT_TRUE(f.Answers.Questions.empty());
    EXPECT_EQ(WithoutArchive(f.Attr(true, name)), H);
    EXPECT_EQ(f.Times(true, name)[2], kBaseTime + kHour);
}

TEST(ChangeAttr, ShiftedTimesAroundTheStartOfTheDateTimeScale) {
    // Tests run with TZ=UTC. Date-time values before 1899-12-30 count days backwards but the time
    // of day forwards: a shift must still move the clock by exactly its length.
    auto at = [](WORD y, WORD mo, WORD d, WORD h) {
        SYSTEMTIME st{y, mo, 0, d, h, 0, 0, 0};
        FILETIME ft{};
        SystemTimeToFileTime(&st, &ft);
        return Ticks(ft);
    };
    const uint64_t hour = 36000000000ull;
    struct TCase {
        uint64_t From;
        double Days;
        uint64_t To;
    } cases[] = {
        {at(1899, 12, 29, 6) + 77, 0.5, at(1899, 12, 29, 18) + 77},
        {at(1899, 12, 29, 18), 0.5, at(1899, 12, 30, 6)},
        {at(1899, 12, 30, 6), -0.5, at(1899, 12, 29, 18)},
        {at(1850, 3, 1, 0), -1, at(1850, 2, 28, 0)},
        {at(2020, 6, 1, 12) + 5, 1.0 / 24, at(2020, 6, 1, 12) + hour + 5},
    };
    for (const TCase& c : cases) {
        FILETIME out{};
        ASSERT_TRUE(ShiftFileTimeLocal(Ft(c.From), c.Days, out)) << c.From << " + " << c.Days;
        EXPECT_EQ(Ticks(out), c.To) << c.From << " + " << c.Days;
    }
}

TEST(ChangeAttr, AShiftOutOfRangeFailsTheTimeStep) {
    TAttrFixture f({{L"a.txt", true, false, A | R}});
    f.SetTimes(true, L"a.txt", kBaseTime, kBaseTime, kBaseTime);
    TChangeAttrSet set;
    set.Flags = caLeftSide | caModified | caShiftTimes;
    set.ShiftDays = 1e7;  // past the year 9999
    set.AttrClear = A;
    auto w = f.MakeWorker(set);
    TAttrFixture::Run(*w);
    ASSERT_EQ(f.Answers.Questions.size(), 1u);
    EXPECT_EQ(f.Answers.Questions[0].Kind, caeWriteTimes);
    // Skipped: the old times and the old attributes stay, read-only included.
    EXPECT_EQ(f.Times(true, L"a.txt")[2], kBaseTime);
    EXPECT_EQ(f.Attr(true, L"a.txt"), A | R);
}

TEST(ChangeAttr, AnswersToAFailingStep) {
    // a.txt and b.txt (both read-only, so the time steps clear that bit first) fail the same step
    // with the same code; c.txt does not fail.
    struct TCase {
        const char* What;
        TFsCall Call;
        uint32_t Kind;
        int Answer;
        int Times;  // failures of a.txt
        size_t Questions;
        bool AChanged, CHandled;
        bool ATimeChanged = AChanged;
    } cases[] = {
        {"retry", TFsCall::Open, caeOpenFile, oaRetry, 1, 2, true, true},
        {"skip", TFsCall::Open, caeOpenFile, oaSkip, -1, 2, false, true},
        {"skip all", TFsCall::Open, caeOpenFile, oaSkipAll, -1, 1, false, true},
        {"skip this code", TFsCall::Open, caeOpenFile, oaSkipThisType, -1, 1, false, true},
        {"abort", TFsCall::Open, caeOpenFile, oaAbort, -1, 1, false, false},
        {"skip reading attributes", TFsCall::GetAttr, caeReadAttributes, oaSkip, -1, 2, false, true},
        {"skip clearing read-only", TFsCall::SetAttr, caeClearAttributes, oaSkip, 1, 2, false, true},
        {"skip reading times", TFsCall::GetTime, caeReadTimes, oaSkip, -1, 2, false, true},
        {"skip writing times", TFsCall::SetTime, caeWriteTimes, oaSkip, -1, 2, false, true},
        // The times are written before the close fails: they stay, the attributes go back.
        {"skip closing", TFsCall::Close, caeCloseFile, oaSkip, -1, 2, false, true, true},
        {"retry closing", TFsCall::Close, caeCloseFile, oaRetry, 1, 2, true, true},
    };
    for (const TCase& c : cases) {
        TAttrFixture f(
            {{L"a.txt", true, false, A | R}, {L"b.txt", true, false, A | R}, {L"c.txt", true, false, A | R}});
        for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.txt"}) f.SetTimes(true, n, kBaseTime, kBaseTime, kBaseTime);
        TChangeAttrSet set;
        set.Flags = caLeftSide | caModified | caAbsoluteTimes;
        set.Modified = Ft(kBaseTime + kHour);
        set.AttrSet = H;
        set.FileCount = 3;
        auto w = f.MakeWorker(set);
        f.Fs.Fail(c.Call, L"\\a.txt", ERROR_ACCESS_DENIED, c.Times);
        // The "retry" cases let b.txt fail with another code, so it asks once more.
        f.Fs.Fail(c.Call, L"\\b.txt", c.Answer == oaRetry ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED, 1);
        if (c.Answer == oaRetry) f.Answers.Answers = {oaRetry, oaSkip};
        else f.Answers.Answers = {c.Answer, oaSkip};
        TAttrFixture::Run(*w);

        ASSERT_EQ(f.Answers.Questions.size(), c.Questions) << c.What;
        const auto& q = f.Answers.Questions[0];
        EXPECT_EQ(q.Mode, 3u) << c.What;
        EXPECT_EQ(q.Kind, c.Kind) << c.What;
        EXPECT_EQ(q.Caption, L"Error \u0441hange file attributes/datetime " + std::to_wstring(c.Kind)) << c.What;
        EXPECT_EQ(q.File, f.Path(true, L"a.txt")) << c.What;
        EXPECT_EQ(q.Detail, SysErrorText(ERROR_ACCESS_DENIED)) << c.What;
        // A file that does not go on keeps its times and its attributes, read-only included.
        const uint64_t aTime = f.Times(true, L"a.txt")[2];
        EXPECT_EQ(aTime, c.ATimeChanged ? kBaseTime + kHour : kBaseTime) << c.What;
        EXPECT_EQ(f.Attr(true, L"a.txt"), c.AChanged ? A | R | H : A | R) << c.What;
        EXPECT_EQ(f.Attr(true, L"c.txt"), c.CHandled ? A | R | H : A | R) << c.What;
        EXPECT_EQ(w->FilesHandled(), c.CHandled ? 3u : 1u) << c.What;
        // Every handle is closed once, also when its close was reported as failed and retried.
        EXPECT_TRUE(f.Fs.Live.empty()) << c.What;
        EXPECT_EQ(f.Fs.UnknownCloses, 0) << c.What;
    }
}

TEST(ChangeAttr, SettingTheNewAttributesFails) {
    // The last step fails for a.txt: Skip or Abort leaves the file with the times it got and the
    // attributes it had, also the read-only bit that the time steps took off first.
    struct TCase {
        const char* What;
        DWORD Old;
        int Answer;
    } cases[] = {
        {"skip", A, oaSkip},
        {"skip, read-only", A | R, oaSkip},
        {"abort, read-only", A | R, oaAbort},
    };
    for (const TCase& c : cases) {
        TAttrFixture f({{L"a.txt", true, false, c.Old}});
        f.SetTimes(true, L"a.txt", kBaseTime, kBaseTime, kBaseTime);
        TChangeAttrSet set;
        set.Flags = caLeftSide | caModified | caAbsoluteTimes;
        set.Modified = Ft(kBaseTime + kHour);
        set.AttrSet = H;
        auto w = f.MakeWorker(set);
        // Past the clearing of the read-only bit.
        f.Fs.Fail(TFsCall::SetAttr, L"\\a.txt", ERROR_ACCESS_DENIED, 1, (c.Old & R) ? 1 : 0);
        f.Answers.Answers = {c.Answer};
        TAttrFixture::Run(*w);
        ASSERT_EQ(f.Answers.Questions.size(), 1u) << c.What;
        EXPECT_EQ(f.Answers.Questions[0].Kind, caeSetAttributes) << c.What;
        EXPECT_EQ(f.Attr(true, L"a.txt"), c.Old) << c.What;
        EXPECT_EQ(f.Times(true, L"a.txt")[2], kBaseTime + kHour) << c.What;
    }
}

TEST(ChangeAttr, SkipAllErrorsFromTheStartAsksNothing) {
    TAttrFixture f({{L"a.txt", true, false, A}, {L"b.txt", true, false, A}});
    TChangeAttrSet set;
    set.Flags = caLeftSide;
    set.AttrSet = R;
    auto w = f.MakeWorker(set, true);
    f.Fs.Fail(TFsCall::SetAttr, L"\\a.txt", ERROR_ACCESS_DENIED);
    TAttrFixture::Run(*w);
    EXPECT_TRUE(f.Answers.Questions.empty());
    EXPECT_EQ(f.Attr(true, L"a.txt"), A);
    EXPECT_EQ(f.Attr(true, L"b.txt"), A | R);
}

TEST(ChangeAttr, FilesOfTheChosenSidesInRowOrder) {
    // a.txt on both sides, b.txt left only, c.txt right only; d.txt on both sides not selected.
    struct TCase {
        uint32_t Sides;
        std::vector<std::wstring> Expected;  // L or R, then the name
    } cases[] = {
        {caLeftSide | caRightSide, {L"La.txt", L"Ra.txt", L"Lb.txt", L"Rc.txt"}},
        {caLeftSide, {L"La.txt", L"Lb.txt"}},
        {caRightSide, {L"Ra.txt", L"Rc.txt"}},
    };
    for (const TCase& c : cases) {
        TAttrFixture f({{L"a.txt", true, true, A}, {L"b.txt", true, false, A}, {L"c.txt", false, true, A},
                        {L"d.txt", true, true, A}});
        f.Store.SetRowSelected(RowOf(f.Store, L"d.txt"), false);
        TChangeAttrSet set;
        set.Flags = c.Sides;
        set.AttrClear = A;
        auto w = f.MakeWorker(set);
        TAttrFixture::Run(*w);
        std::vector<std::wstring> got;
        for (auto& call : f.Fs.Calls)
            if (call.first == TFsCall::GetAttr) {
                const bool left = call.second.find(L"\\L\\") != std::wstring::npos;
                got.push_back((left ? L"L" : L"R") + call.second.substr(call.second.find_last_of(L'\\') + 1));
            }
        EXPECT_EQ(got, c.Expected);
        EXPECT_EQ(w->FilesHandled(), c.Expected.size());
        EXPECT_EQ(f.Attr(true, L"d.txt"), A);
    }
}

TEST(ChangeAttrJob, StartPauseResumeAbortAndFinish) {
    // b.txt is in the store but not on disk: its first step asks, which holds the worker there.
    for (const bool abort : {false, true}) {
        TDoRun run;
        TAttrFixture f({{L"a.txt", true, false, A}, {L"b.txt", true, false, 0}, {L"c.txt", true, false, A}},
                       run.ScanData.get());
        f.UseRun(run);
        const TChangeAttrSet set = HideLeftFiles(3);
        // Left by an earlier run: the start clears the counters and texts, not the question cells.
        run.CopyProgress.FilesCopied = 5;
        run.CopyProgress.BytesToDelete = 5;
        run.CopyProgress.CopyFromText = L"old";
        run.CopyProgress.QuestionText2 = L"old question";
        bool refused = false, busy = false;
        f.Answers.OnQuestion = [&] {
            // A refused start changes none of the cells.
            run.CopyProgress.BytesCopied = 77;
            TChangeAttrSet other;
            refused = !run.StartChangeAttr(f.Answers.Wnd, f.Answers.Wnd, other, true) &&
                      run.CopyProgress.BytesCopied == 77 && run.CopyProgress.FilesDeleted == 2;
            run.CopyProgress.BytesCopied = 0;
            busy = run.IsBusy() && run.ChangeAttrBusy;
            if (abort) return static_cast<int>(oaAbort);
            run.PauseChangeAttr();
            return static_cast<int>(oaSkip);
        };
        ASSERT_TRUE(run.StartChangeAttr(f.Answers.Wnd, f.Answers.Wnd, set, true));
        EXPECT_EQ(run.CopyProgress.FilesCopied, 0);
        EXPECT_EQ(run.CopyProgress.BytesToDelete, 0);
        EXPECT_EQ(run.CopyProgress.CopyFromText, L"");
        EXPECT_EQ(run.CopyProgress.QuestionText2, L"old question");
        if (!abort) {
            ASSERT_TRUE(PumpUntil([&] { return !f.Answers.Questions.empty(); }));
            // Paused before c.txt: nothing more happens until the resume.
            ASSERT_EQ(WaitPumping(run.ChangeAttrSlot.Control->HeldEvent(), 10000), WAIT_OBJECT_0);
            EXPECT_EQ(f.Answers.Finished, 0);
            EXPECT_EQ(WithoutArchive(f.Attr(true, L"c.txt")), 0u);
            run.ResumeChangeAttr();
        }
        ASSERT_TRUE(PumpUntil([&] { return f.Answers.Finished > 0; })) << abort;
        PumpUntil([] { return false; }, 100);
        EXPECT_EQ(f.Answers.Finished, 1) << abort;
        EXPECT_TRUE(refused) << abort;
        EXPECT_TRUE(busy) << abort;
        ASSERT_EQ(f.Answers.Questions.size(), 1u) << abort;
        EXPECT_EQ(f.Answers.Questions[0].Kind, caeReadAttributes);
        EXPECT_EQ(f.Answers.Questions[0].Detail, SysErrorText(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(WithoutArchive(f.Attr(true, L"a.txt")), H) << abort;
        EXPECT_EQ(WithoutArchive(f.Attr(true, L"c.txt")), abort ? 0u : H) << abort;
        EXPECT_EQ(run.CopyProgress.FilesDeleted, abort ? 2 : 3) << abort;
        EXPECT_EQ(run.CopyProgress.FilesToDelete, 3) << abort;
        EXPECT_EQ(f.Fs.Calls.size(), abort ? 2u : 3u) << abort;  // the job went through the controller's layer

        // The slot stays set until the main window has handled the end; late calls do nothing.
        EXPECT_TRUE(run.ChangeAttrSlot.Set());
        run.AbortChangeAttr();
        run.PauseChangeAttr();
        run.ChangeAttrFinished();
        EXPECT_FALSE(run.ChangeAttrSlot.Set());
        EXPECT_FALSE(run.ChangeAttrBusy);
        EXPECT_FALSE(run.IsBusy());
        run.ResumeChangeAttr();
    }
}

// A change whose end message could not be posted has ended all the same: the controller's slot
// says so, which is what the progress window's watch reads, and is emptied at the next busy check.
TEST(ChangeAttrJob, AnEndMessageThatCannotBePostedIsMarkedLost) {
    TDoRun run;
    TAttrFixture f({{L"a.txt", true, false, A}}, run.ScanData.get());
    f.UseRun(run);
    const TChangeAttrSet set = HideLeftFiles(1);
    PostFinishedCall = RefuseEndMessage;
    ASSERT_TRUE(run.StartChangeAttr(f.Answers.Wnd, f.Answers.Wnd, set, true));
    const bool lost = PumpUntil([&] { return run.ChangeAttrSlot.EndLost(); });
    PostFinishedCall = PostMessageW;
    ASSERT_TRUE(lost);
    EXPECT_EQ(f.Answers.Finished, 0);
    EXPECT_EQ(WithoutArchive(f.Attr(true, L"a.txt")), H);
    EXPECT_FALSE(run.IsBusy());
    EXPECT_FALSE(run.ChangeAttrSlot.Set());
}

TEST(ChangeAttrJob, RefusedWhileAnOperationWritesTheCells) {
    TDoRun run;
    TAttrFixture f({{L"a.txt", true, false, A}}, run.ScanData.get());
    TChangeAttrSet set;
    set.Flags = caLeftSide;
    set.AttrSet = H;
    run.OperationBusy = true;
    run.CopyProgress.FilesCopied = 5;
    EXPECT_FALSE(run.StartChangeAttr(f.Answers.Wnd, f.Answers.Wnd, set, true));
    EXPECT_FALSE(run.ChangeAttrSlot.Set());
    EXPECT_FALSE(run.ChangeAttrBusy);
    EXPECT_EQ(run.CopyProgress.FilesCopied, 5);
    EXPECT_EQ(WithoutArchive(f.Attr(true, L"a.txt")), 0u);
}

}  // namespace
