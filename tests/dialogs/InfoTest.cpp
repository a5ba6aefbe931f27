/*
 * Checks the information window in two layers: the functions that turn figures into text, and the
 * form that shows those texts. The first group passes in fixed figures, except where the
 * processor, its clock and the user's date format are taken from the real machine. The window
 * tests build a fixture that replaces the form's sources with fixed figures and registry keys of
 * its own, then show the form modally, check its labels and close it with OK. The fixture clears
 * those keys when it is built and destroyed, so a test must write its registry values in between,
 * before the showing that reads them. Several tests show the same form twice with changed data,
 * and so also check that each showing reads afresh.
 */
#include "dialogs/ZANT_form_Info.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"

#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SyncStoreFixture.h"

#include <gtest/gtest.h>
#include <x86intrin.h>

#include <string>
#include <vector>

namespace {

// Initialised before main runs, so the call is made ahead of the first test window.
const bool KUnmanaged = UseUnmanagedTestWindows();

// Of this test program's own: test programs run side by side in one prefix share HKCU.
const std::wstring KBaseKey = L"Software\\ZantTest" + std::to_wstring(GetCurrentProcessId());
// Both keys lie below KBaseKey, so deleting that one tree removes everything the tests wrote.
const std::wstring KWindowsKeyText = KBaseKey + L"\\InfoWindows";
const std::wstring KNetworkKeyText = KBaseKey + L"\\InfoNetwork";
// These pointers stay valid because the strings are constant and live until the program ends. They
// must be defined after the strings, since initialisation follows the order in the file.
const wchar_t* const KWindowsKey = KWindowsKeyText.c_str();
const wchar_t* const KNetworkKey = KNetworkKeyText.c_str();

// The size is in bytes and includes the terminating null, as REG_SZ asks: "OFFICE" is 7 units, 14
// bytes.
void SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Takes bytes, the available amount before the total. The load percentage in the structure stays
// 0, so the usage shown in the texts has to be worked out from these four figures.
MEMORYSTATUSEX Memory(uint64_t availPhys, uint64_t totalPhys, uint64_t availPage, uint64_t totalPage) {
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof(m);
    m.ullAvailPhys = availPhys;
    m.ullTotalPhys = totalPhys;
    m.ullAvailPageFile = availPage;
    m.ullTotalPageFile = totalPage;
    return m;
}

// The window with made-up system figures, and registry keys of the test's own under HKCU.
struct TInfoFixture {
    // The form keeps pointers to `run` and `last`. Declared before it, they are destroyed after
    // it; keep this order.
    TDoRun run;
    TInfo_LastCompare last;
    Tform_Information f;
    int clockMeasured = 0;
    TInfoFixture() {
        // A process id can be used again, so keys left by an earlier run that ended early are
        // removed first.
        RegDeleteTreeW(HKEY_CURRENT_USER, KBaseKey.c_str());
        f.Run = &run;
        f.LastCompare = &last;
        // Pointing the sources at HKEY_CURRENT_USER lets the tests write their own values without
        // administrator rights, and keeps the machine's real entries out of the expected texts.
        f.Sources.Root = HKEY_CURRENT_USER;
        f.Sources.WindowsKey = KWindowsKey;
        f.Sources.NetworkKey = KNetworkKey;
        // 12,307,000 milliseconds, that is 3 hours 25 minutes 7 seconds.
        f.Sources.TickCount = [] { return uint64_t{3 * 3600000 + 25 * 60000 + 7000}; };
        // Returns a fixed speed at once instead of measuring, and counts the calls so a test can
        // tell how often the window asks.
        f.Sources.MeasureClock = [this] {
            ++clockMeasured;
            return 2394.5678;
        };
        f.Sources.MemoryStatus = [](MEMORYSTATUSEX& m) {
            m = Memory(1536ull << 20, 4096ull << 20, 3000ull << 20, 8192ull << 20);
            return true;
        };
        f.Sources.CpuFacts = [] { return TCpuFacts{L"6", L"14", L"3", L"GenuineIntel"}; };
    }
    ~TInfoFixture() { RegDeleteTreeW(HKEY_CURRENT_USER, KBaseKey.c_str()); }
    // Opens the key if it exists and keeps its values, so a second call within a test adds to what
    // the first one wrote. The caller closes the handle.
    HKEY Key(const wchar_t* path) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        return key;
    }
    // A failed ASSERT in `check` leaves only that function, so OK is still clicked and the modal
    // window cannot stay open and hang the run.
    void Show(const std::function<void()>& check) {
        ShowModalAnd(f, [&] {
            check();
            ClickButton(f.btnOk);
        });
    }
};

}  // namespace

// ---- the texts from given figures

TEST(InformationTexts, MemoryInKilobytesWithTheUsage) {
    // The physical line shows the free amount but the swap line the used one: 2 of 3 Kb available
    // reads "1 of 3". Usage is the used share, rounded: 2,000 of 3,000 Kb gives 67 %. A total of 0
    // gives "unknown" instead of a division by zero.
    struct Case {
        const char* name;
        MEMORYSTATUSEX memory;
        const wchar_t* text;
    } cases[] = {
        {"a quarter and a half used", Memory(3ull << 30, 4ull << 30, 4ull << 30, 8ull << 30),
         L"Free physical memory 3,145,728 of 4,194,304 Kb total (usage 25 %)\r\n"
         L"Swap file 4,194,304 of 8,388,608 Kb max (usage 50 %)"},
        {"usage rounded, not cut", Memory(1000 * 1024, 3000 * 1024, 2 * 1024, 3 * 1024),
         L"Free physical memory 1,000 of 3,000 Kb total (usage 67 %)\r\nSwap file 1 of 3 Kb max (usage 33 %)"},
        {"no page file", Memory(512 * 1024, 1024 * 1024, 0, 0),
         L"Free physical memory 512 of 1,024 Kb total (usage 50 %)\r\nSwap file 0 of 0 Kb max (usage unknown %)"},
        {"nothing known", Memory(0, 0, 0, 0),
         L"Free physical memory 0 of 0 Kb total (usage unknown %)\r\nSwap file 0 of 0 Kb max (usage unknown %)"},
    };
    for (const Case& c : cases) EXPECT_EQ(MemoryText(c.memory), c.text) << c.name;
}

TEST(InformationTexts, ProcessorWithItsClockOrUnknown) {
    // The speed is rounded to two decimals, and a speed of 0 stands for one that could not be
    // measured. Missing facts leave their places empty, hence the double blanks in the third text.
    EXPECT_EQ(CpuText({L"6", L"14", L"3", L"GenuineIntel"}, 2394.5678),
              L"Family 6 Model 14 Stepping 3 at 2394.57 MHz\r\nVendor: GenuineIntel");
    EXPECT_EQ(CpuText({L"15", L"1", L"0", L"AuthenticAMD"}, 0),
              L"Family 15 Model 1 Stepping 0 at unknown MHz\r\nVendor: AuthenticAMD");
    EXPECT_EQ(CpuText({}, 0), L"Family  Model  Stepping  at unknown MHz\r\nVendor: ");
    // The machine's own processor: a vendor of 12 characters and decimal numbers.
    const TCpuFacts own = ReadCpuFacts();
    EXPECT_EQ(own.Vendor.size(), 12u);
    // Needed beside the digit check, which an empty text would pass too.
    EXPECT_FALSE(own.Family.empty());
    EXPECT_EQ(own.Family.find_first_not_of(L"0123456789"), std::wstring::npos);
}

// Hours are the largest unit, so days run on as hours, and units that are zero are left out. The
// last case is 4,327,205,000 ms, above the 4,294,967,296 at which a 32-bit count starts again; cut
// to 32 bits it would read as about 9 hours.
TEST(InformationTexts, UptimeKeepsItsDaysPastTheTickCountsWrap) {
    constexpr uint64_t hour = 3600000, minute = 60000, second = 1000;
    struct Case {
        const char* name;
        uint64_t ms;
        const wchar_t* elapsed;
    } cases[] = {
        {"just started", 400, L"none"},
        {"under a day", 3 * hour + 25 * minute + 7 * second, L"3 hours 25 minutes 7 seconds"},
        {"a whole day", 24 * hour, L"24 hours"},
        {"more than a day", 26 * hour + minute, L"26 hours 1 minute"},
        {"past the 32-bit tick count's 49.7 days", 50 * 24 * hour + 2 * hour + 5 * second, L"1202 hours 5 seconds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UptimeText(c.ms), std::wstring(L"Time elapsed since OS was started: ") + c.elapsed) << c.name;
}

TEST(InformationTexts, InstallDateAsItStandsOrUnknown) {
    EXPECT_EQ(InstallDateText(std::nullopt), L"unknown");
    // 1 000 000 000 seconds: 9 September 2001, 01:46:40, whatever the time zone.
    SYSTEMTIME st{};
    // The expected text is built with the system's own formatting calls, because the layout of
    // date and time depends on the user's settings. The hour stays 1, with no shift to local time.
    st.wYear = 2001;
    st.wMonth = 9;
    st.wDay = 9;
    st.wHour = 1;
    st.wMinute = 46;
    st.wSecond = 40;
    wchar_t date[64], time[64];
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 64);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 64);
    EXPECT_EQ(InstallDateText(1000000000u), std::wstring(date) + L" " + time);
    EXPECT_NE(InstallDateText(1000000000u).find(L"2001"), std::wstring::npos);
}

// A sleep that lasts longer than asked (a busy machine) must not make the processor faster: the
// cycles are counted over the time that really passed.
TEST(InformationTexts, TheClockIsCountedOverTheTimeThatReallyPassed) {
    LARGE_INTEGER frequency{}, from{}, now{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    QueryPerformanceCounter(&from);
    const uint64_t start = __rdtsc();
    // Spins for a quarter of a second instead of sleeping, so the reference does not depend on how
    // exactly a sleep ends. Cycles divided by the seconds passed and by a million give MHz:
    // 700,000,000 cycles in 0.25 s are 2800.
    do QueryPerformanceCounter(&now);
    while (now.QuadPart - from.QuadPart < frequency.QuadPart / 4);
    const double reference =
        static_cast<double>(__rdtsc() - start) / (static_cast<double>(now.QuadPart - from.QuadPart) / frequency.QuadPart) / 1e6;
    // The sleep handed in lasts three times as long as asked. Dividing by the requested time would
    // give about three times the reference, far beyond the 15 % allowed for measuring noise.
    const double measured = MeasureClockSpeed([](DWORD ms) { Sleep(3 * ms); });
    EXPECT_NEAR(measured, reference, reference * 0.15);
}

TEST(InformationTexts, TheClockIsMeasuredAtRealTimeAndThePrioritiesComeBack) {
    // Read before the measurement, so that the comparison is with what this process and thread
    // really had, not with an assumed normal priority.
    const DWORD priorityClass = GetPriorityClass(GetCurrentProcess());
    const int priority = GetThreadPriority(GetCurrentThread());
    EXPECT_GT(MeasureClockSpeed(), 0.0);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), priorityClass);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), priority);
}

// ---- the window

TEST(Information, SystemPageFromTheRegistryAndTheGivenFigures) {
    TInfoFixture x;
    HKEY windows = x.Key(KWindowsKey);
    SetText(windows, L"ProductName", L"Windows Test");
    SetText(windows, L"RegisteredOwner", L"Ann & Bob");
    SetText(windows, L"ProductId", L"00330-80000");
    // No organization and no install date.
    RegCloseKey(windows);
    x.Show([&] {
        const std::wstring os = x.f.lblWindows.Caption();
        // The version and build are not among the values written above, so only the fixed text
        // around them is checked.
        EXPECT_EQ(os.rfind(L"Windows Test version ", 0), 0u) << WideToUtf8(os);
        EXPECT_NE(os.find(L" (build "), std::wstring::npos);
        // A missing organization leaves empty parentheses rather than dropping them.
        EXPECT_NE(os.find(L"\r\nRegistered by Ann & Bob ()\r\nProduct ID: 00330-80000\r\n"), std::wstring::npos);
        EXPECT_TRUE(os.ends_with(L"First install date: unknown")) << "no install date";
        EXPECT_FALSE(x.f.lblWindows.ShowAccelChar()) << "an & of a name is shown";
        EXPECT_EQ(x.f.lblTimeOSstarted.Caption(), L"Time elapsed since OS was started: 3 hours 25 minutes 7 seconds");
        // 1536 of 4096 MB are free, so 62.5 % is used and a half rounds up to 63. Of the 8192 MB
        // page file 3000 are available, so 5192 MB, or 5,316,608 Kb, are in use: 63.4 %.
        EXPECT_EQ(x.f.lblMemory.Caption(),
                  L"Free physical memory 1,572,864 of 4,194,304 Kb total (usage 63 %)\r\n"
                  L"Swap file 5,316,608 of 8,388,608 Kb max (usage 63 %)");
        EXPECT_EQ(x.f.lblCPU.Caption(), L"Family 6 Model 14 Stepping 3 at 2394.57 MHz\r\nVendor: GenuineIntel");
        // Without the network key the workgroup and the comment are empty.
        const std::wstring net = x.f.lblNet.Caption();
        // The user and computer names belong to the machine running the test, so only their labels
        // are compared.
        EXPECT_EQ(net.rfind(L"Username: ", 0), 0u);
        EXPECT_NE(net.find(L"\r\nComputerName: "), std::wstring::npos);
        EXPECT_TRUE(net.ends_with(L"\r\nWorkgroup: \r\nComment: ")) << WideToUtf8(net);
        for (TLabel* l : {&x.f.lblWindows, &x.f.lblMemory, &x.f.lblCPU, &x.f.lblNet})
            EXPECT_LE(l->Left() + l->Width(), x.f.tbsSystemInfo.ClientWidth()) << "nothing cut off at the right";
        EXPECT_LE(x.f.lblNet.Top() + x.f.lblNet.Height(), x.f.tbsSystemInfo.ClientHeight());
        // The test has chosen no page, so this is the one the window opens with.
        EXPECT_EQ(x.f.pctrlInfo.ActivePage(), &x.f.tbsSystemInfo);
        EXPECT_EQ(x.f.pctrlInfo.HelpContext(), 420);
        CaptureDialog(x.f, L"information_system");
    });
    EXPECT_EQ(x.clockMeasured, 1);

    // With the install date and the network key, but the key without a comment.
    windows = x.Key(KWindowsKey);
    const DWORD seconds = 1000000000;
    RegSetValueExW(windows, L"InstallDate", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seconds), sizeof(seconds));
    RegCloseKey(windows);
    HKEY net = x.Key(KNetworkKey);
    SetText(net, L"Workgroup", L"OFFICE");
    RegCloseKey(net);
    x.Show([&] {
        EXPECT_TRUE(x.f.lblWindows.Caption().ends_with(L"First install date: " + InstallDateText(seconds)));
        // A missing key and a missing value read differently: without the network key the comment
        // was empty, with the key but no Comment value it is "not detected".
        EXPECT_TRUE(x.f.lblNet.Caption().ends_with(L"\r\nWorkgroup: OFFICE\r\nComment: not detected"));
    });
    EXPECT_EQ(x.clockMeasured, 2) << "measured at every showing";
}

TEST(Information, LastComparePageBeforeAndAfterAComparison) {
    TInfoFixture x;
    // The peak is kept in bytes: 5,242,880 of them show as 5,120 Kb.
    x.run.ScanData->MemoryPeak = 5 * 1024 * 1024;
    x.f.pctrlInfo.SetActivePage(&x.f.tbsCompareInfo);
    x.Show([&] {
        // Before any comparison the counts are left blank. Afterwards a real zero is shown as 0,
        // as the left side's void directories do below.
        EXPECT_EQ(x.f.LPath.Caption(), L"Path: ");
        EXPECT_EQ(x.f.LDirectories.Caption(), L"Scanned directories: ");
        EXPECT_EQ(x.f.LFiles.Caption(), L"Found files: ");
        EXPECT_EQ(x.f.RVoidDirectories.Caption(), L"Void directories (no contain files): ");
        EXPECT_EQ(x.f.RNotEmptyDirectories.Caption(), L"Not empty directories (contain files): ");
        EXPECT_EQ(x.f.UniqueNotEmptyDirectories.Caption(), L"Total scanned directories: ");
        EXPECT_EQ(x.f.ComparisonTime.Caption(), L"Comparison time: none");
        const std::wstring peak = x.f.lblMemoryPeak.Caption();
        // The current usage changes from run to run, so the comparison stops before its figure.
        EXPECT_EQ(peak.rfind(L"Memory Peak: 5,120 Kb (current ", 0), 0u) << WideToUtf8(peak);
        EXPECT_EQ(x.f.pctrlInfo.HelpContext(), 410);
    });
    // The form reads these through its LastCompare pointer, so filling them between two showings
    // is enough; no further setup call is needed.
    x.last.LeftName = L"C:\\Left side\\";
    x.last.LeftDirs = 1234;
    x.last.LeftFiles = 1234567;
    x.last.LeftEmptyDirs = 0;
    x.last.LeftNonEmptyDirs = 1200;
    x.last.RightName = L"D:\\R&D\\";
    x.last.RightDirs = 5;
    x.last.RightFiles = 999;
    x.last.RightEmptyDirs = 1000;
    x.last.RightNonEmptyDirs = 4;
    // The total is the folder record count, here 1234 + 5, and is the one count shown without a
    // thousands separator.
    x.last.FolderRecords = 1239;
    // The duration is kept in days, so the seconds are divided by 86,400. 3725.5 seconds are 1
    // hour, 2 minutes, 5 seconds and 500 milliseconds; unlike the uptime, this text keeps the
    // milliseconds.
    x.last.Duration = 3725.5 / 86400;
    x.Show([&] {
        const std::vector<std::pair<TLabel*, std::wstring>> want = {
            {&x.f.LPath, L"Path: C:\\Left side\\"},
            {&x.f.LDirectories, L"Scanned directories: 1,234"},
            {&x.f.LFiles, L"Found files: 1,234,567"},
            {&x.f.LVoidDirectories, L"Void directories (no contain files): 0"},
            {&x.f.LNotEmptyDirectories, L"Not empty directories (contain files): 1,200"},
            {&x.f.RPath, L"Path: D:\\R&D\\"},
            {&x.f.RDirectories, L"Scanned directories: 5"},
            {&x.f.RFiles, L"Found files: 999"},
            {&x.f.RVoidDirectories, L"Void directories (no contain files): 1,000"},
            {&x.f.RNotEmptyDirectories, L"Not empty directories (contain files): 4"},
            {&x.f.UniqueNotEmptyDirectories, L"Total scanned directories: 1239"},
            {&x.f.ComparisonTime, L"Comparison time: 1 hour 2 minutes 5 seconds 500 milliseconds"},
        };
        for (const auto& [label, text] : want) {
            EXPECT_EQ(label->Caption(), text);
            EXPECT_LE(label->Left() + label->Width(), x.f.tbsCompareInfo.ClientWidth()) << WideToUtf8(text);
        }
        // Otherwise the & in "R&D" would be taken as a shortcut mark and vanish from the path.
        EXPECT_FALSE(x.f.RPath.ShowAccelChar());
        CaptureDialog(x.f, L"information_last_compare");
    });
}

TEST(Information, ADoubleClickOnTheButtonPanelTogglesTheListSizes) {
    TInfoFixture x;
    TSyncStore store;
    // The window now reads the sample lists, and `store` no longer owns them.
    x.run.ScanData = std::move(store.Own);
    x.f.pctrlInfo.SetActivePage(&x.f.tbsCompareInfo);
    x.Show([&] {
        EXPECT_FALSE(x.f.Memo1.Visible()) << "hidden at every showing";
        // Kept to check that the second double click gives back exactly the room the first one
        // took.
        const int height = x.f.ClientHeight();
        // The messages go straight to the panel, in the order Windows ends a double click, so the
        // test needs no real mouse.
        SendMessageW(x.f.pnlButtons.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(x.f.pnlButtons.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        ASSERT_TRUE(x.f.Memo1.Visible());
        EXPECT_GT(x.f.ClientHeight(), height) << "the window makes room for the list";
        EXPECT_LE(x.f.Memo1.Top() + x.f.Memo1.Height(), x.f.tbsCompareInfo.ClientHeight());
        EXPECT_GT(x.f.Memo1.Top(), x.f.lblMemoryPeak.Top() + x.f.lblMemoryPeak.Height() - 1);
        // 7 distinct file names of 6 units each with their ends; C:\L\, C:\R\ and Sub with theirs.
        // The records are 36, 43, 25 and 16 bytes long.
        EXPECT_EQ(x.f.Memo1.Text(), L"lstDir: 108 (3)\r\nlstFile: 473 (11)\r\nlstNameF: 42\r\nlstNameD: 16\r\n"
                                    L"lstShadow: 200 (8)\r\nlstNavigator: 32 (2)\r\nSummary: 929");
        CaptureDialog(x.f, L"information_list_sizes");
        SendMessageW(x.f.pnlButtons.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(x.f.pnlButtons.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_FALSE(x.f.Memo1.Visible());
        EXPECT_EQ(x.f.ClientHeight(), height);
    });
}

TEST(Information, ThePagesHelpContextFollowsThePage) {
    TInfoFixture x;
    x.f.pctrlInfo.SetActivePage(&x.f.tbsSystemInfo);
    x.Show([&] {
        EXPECT_EQ(x.f.pctrlInfo.HelpContext(), 420);
        // The button panel takes the number of the active page as well, so help asked for from
        // there matches what is shown.
        EXPECT_EQ(x.f.pnlButtons.HelpContext(), 420);
        EXPECT_EQ(x.f.tbsCompareInfo.HelpContext(), 410);
        x.f.pctrlInfo.SelectNextPage(true);
        EXPECT_EQ(x.f.pctrlInfo.ActivePage(), &x.f.tbsCompareInfo);
        EXPECT_EQ(x.f.pctrlInfo.HelpContext(), 410);
        // Going on from the last page wraps round to the first, and the help number must follow
        // back to 420.
        x.f.pctrlInfo.SelectNextPage(true);
        EXPECT_EQ(x.f.pctrlInfo.HelpContext(), 420);
        EXPECT_EQ(x.f.btnOk.Caption(), L"Cl&ose");
        EXPECT_EQ(x.f.Caption(), L"Information");
    });
}
