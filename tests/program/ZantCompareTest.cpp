// zant.exe as a user meets it on the next day: the settings reopen the two folders of the last
// session, F5 compares them, and the status bar sums up both sides.
#include "tests/program/ProgramTestSupport.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool WriteFileAt(const std::wstring& path, size_t size, int64_t daysAfter) {
    if (!WriteTestFile(path, std::string(size, 'z'))) return false;
    // Days apart: no hour or daylight shift makes two of these times equal.
    SYSTEMTIME base{2021, 3, 0, 10, 12, 0, 0, 0};
    FILETIME ft{};
    SystemTimeToFileTime(&base, &ft);
    ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
    t.QuadPart += static_cast<uint64_t>(daysAfter) * 24 * 3600 * 10'000'000ULL;
    ft = {t.LowPart, t.HighPart};
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = SetFileTime(h, nullptr, nullptr, &ft) != 0;
    CloseHandle(h);
    return ok;
}

// One side's figures in the status bar's words (every total here stays under a thousand units).
struct TSideFigures {
    int Files = 0, Marked = 0, Selected = 0;
    uint64_t FileBytes = 0, MarkedBytes = 0, SelectedBytes = 0;

    std::wstring Text() const {
        auto part = [](int count, uint64_t bytes, const wchar_t* lead, const wchar_t* what) {
            if (count == 0) return std::wstring();
            const std::wstring size = bytes <= 1024 ? std::to_wstring(bytes) + L" bytes" : std::to_wstring(bytes >> 10) + L" Kb";
            return lead + size + L" in " + std::to_wstring(count) + L" " + what;
        };
        return part(Files, FileBytes, L"", L"file(s)") + part(Marked, MarkedBytes, L"; ", L"marked file(s)") +
               part(Selected, SelectedBytes, L"; ", L"selected file(s)");
    }
};

TEST(ZantExe, ReopensTheLastFoldersAndComparesThemOnF5) {
    TTempDir dir(L"zantf5"), left(L"f5left"), right(L"f5right");
    // Sizes of the two sides (0: no such file) and how many days newer the left file is.
    struct TFile {
        const wchar_t* Name;
        size_t Left, Right;
        int LeftNewerDays;
    };
    const TFile files[] = {
        {L"alpha.txt", 100, 100, 0},       // equal: no mark; the first row, selected after the comparison
        {L"beta.txt", 300, 200, 1},        // left newer: copied to the right
        {L"gamma.txt", 50, 70, -1},        // right newer: copied to the left
        {L"left_only.bin", 2000, 0, 0},    // single: copied to the right
        {L"right_only.bin", 0, 40, 0},     // single: copied to the left
        {L"Sub\\inner.txt", 10, 20, 1},    // below the roots: F5 compares the roots alone
    };
    TSideFigures l, r;
    for (const TFile& f : files) {
        const bool below = wcschr(f.Name, L'\\') != nullptr;
        const bool equal = f.Left == f.Right && f.LeftNewerDays == 0;
        if (f.Left) {
            ASSERT_TRUE(WriteFileAt(left / f.Name, f.Left, f.LeftNewerDays > 0 ? 1 : 0));
        }
        if (f.Right) {
            ASSERT_TRUE(WriteFileAt(right / f.Name, f.Right, f.LeftNewerDays < 0 ? 1 : 0));
        }
        if (below) continue;
        struct {
            TSideFigures& Side;
            size_t Size, Other;
            bool Newer;
        } sides[] = {{l, f.Left, f.Right, f.LeftNewerDays > 0}, {r, f.Right, f.Left, f.LeftNewerDays < 0}};
        for (auto& s : sides) {
            if (!s.Size) continue;
            ++s.Side.Files;
            s.Side.FileBytes += s.Size;
            if (!s.Other || s.Newer) {
                ++s.Side.Marked;
                s.Side.MarkedBytes += s.Size;
            }
            if (equal) {
                ++s.Side.Selected;
                s.Side.SelectedBytes += s.Size;
            }
        }
    }

    const std::string settings = "[Layout]\r\nLayoutCheckContainer=911\r\nLastLeftDir=" + Utf8(left.Path()) +
                                 "\r\nLastRightDir=" + Utf8(right.Path()) + "\r\n";
    TProgram program(dir, settings);
    ASSERT_TRUE(program.Started()) << "no main window";

    // At start each tree shows its folder of the last session.
    const auto folders = program.WaitForFolders(left.Path(), right.Path());
    EXPECT_EQ(folders[0], LastPathParts(left.Path(), 2));
    EXPECT_EQ(folders[1], LastPathParts(right.Path(), 2));

    // F5 compares them; the status bar has its two parts again once the result is shown, and the
    // stage texts of the scan give way to the figures of each side (seen from outside, the parts
    // may show a stage text for a moment before the figures come).
    HWND bar = FindChild(program.Main, STATUSCLASSNAMEW);
    ASSERT_NE(bar, nullptr);
    program.PostKey(VK_F5);
    std::wstring shownL, shownR;
    const bool shown = PumpUntil(
        [&] {
            DWORD_PTR simple = 1;
            if (!SendMessageTimeoutW(bar, SB_ISSIMPLE, 0, 0, SMTO_ABORTIFHUNG, 10000, &simple) || simple) return false;
            shownL = program.StatusText(bar, 0);
            shownR = program.StatusText(bar, 1);
            return shownL == l.Text() && shownR == r.Text();
        },
        120000);
    EXPECT_TRUE(shown) << "the status bar never showed both sides' figures";
    EXPECT_EQ(Utf8(shownL), Utf8(l.Text()));
    EXPECT_EQ(Utf8(shownR), Utf8(r.Text()));
    program.KeepPicture(L"zant_f5");

    EXPECT_TRUE(program.Close());
}

}  // namespace
