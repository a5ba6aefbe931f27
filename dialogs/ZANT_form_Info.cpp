/*
 * Gathers facts about Windows, memory, processor, network and the last comparison, and shows them
 * on two pages. The free functions turn raw values into text; the form's Read methods fetch the
 * values through Sources or the Windows API and hand them to these functions. DoShow reads
 * everything afresh, then calls Layout, which sizes the window from the finished labels. A value
 * that cannot be read becomes a zero, an empty text or an "unknown" text, so one failing source
 * does not stop the rest.
 */
#include "dialogs/ZANT_form_Info.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_CmpList.h"
#include "engine/ZANT_unit_DoRun.h"

#include <cpuid.h>
#include <x86intrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

TFormRef<Tform_Information> form_Information;

Tform_Information* CreateForm_Information() { return CreateDialogOnce(form_Information); }

namespace {

constexpr int KHelpCompare = 410;
constexpr int KHelpSystem = 420;
constexpr int KMargin = 10;
const wchar_t* const KCrLf = L"\r\n";

// The formatter takes a signed number, so values must stay below 2^63.
std::wstring Thousands(uint64_t value) { return FormatInt64Thousands(static_cast<int64_t>(value)); }

// The rounded percentage of 1 - available / total; "unknown" for a total of 0.
std::wstring UsageText(uint64_t available, uint64_t total) {
    if (total == 0) return Lang(TLang::c_strUnknown);
    // With 4096 available of 16384 this gives (1 - 0.25) * 100 = 75.
    const double used = (1.0 - static_cast<double>(available) / static_cast<double>(total)) * 100.0;
    return std::to_wstring(std::lround(used));
}

// A key opened for reading only (never created), closed at the end of its scope.
class TRegKey {
public:
    TRegKey(HKEY root, const std::wstring& path) {
        // A key that cannot be opened leaves FKey null; Text and Number then answer nullopt and
        // the destructor has nothing to close, so callers need no check of their own.
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &FKey) != ERROR_SUCCESS) FKey = nullptr;
    }
    ~TRegKey() {
        if (FKey) RegCloseKey(FKey);
    }
    // Not copyable, since two copies would close the same handle.
    TRegKey(const TRegKey&) = delete;
    TRegKey& operator=(const TRegKey&) = delete;
    bool Opened() const { return FKey != nullptr; }
    // Asks for the size first and then reads. "Bob" takes 8 bytes with its terminator, so the
    // buffer gets 8 / 2 + 1 = 5 characters, and the result is cut at the first null to 3. If the
    // value outgrows the buffer between the two calls, the second one fails and the answer is
    // nullopt.
    std::optional<std::wstring> Text(const wchar_t* name) const {
        DWORD bytes = 0;
        if (!FKey || RegGetValueW(FKey, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr,
                                  &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        if (RegGetValueW(FKey, nullptr, name, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) !=
            ERROR_SUCCESS)
            return std::nullopt;
        value.resize(wcsnlen(value.c_str(), value.size()));
        return value;
    }
    // Takes a DWORD value only; a missing value or another type gives nullopt, which keeps it
    // apart from a stored 0.
    std::optional<uint32_t> Number(const wchar_t* name) const {
        DWORD value = 0, bytes = sizeof(value);
        if (!FKey || RegGetValueW(FKey, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }

private:
    HKEY FKey = nullptr;
};

// The true version numbers: GetVersionEx answers what the manifest lets it.
bool WindowsVersion(DWORD& major, DWORD& minor, DWORD& build) {
    using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // ntdll is loaded in every Windows process, so its handle is merely looked up and must not be
    // freed.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto get = ntdll ? reinterpret_cast<TRtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                     : nullptr;
    // The three outputs are left untouched on failure; the caller uses them just when the result
    // is true.
    if (!get || get(&info) != 0) return false;
    major = info.dwMajorVersion;
    minor = info.dwMinorVersion;
    build = info.dwBuildNumber;
    return true;
}

// The label's caption followed by the count, or the caption alone for an unknown count.
std::wstring CountText(TLang caption, int32_t count, bool separators) {
    // Only -1 stands for unknown: a count of 0 is real and is shown.
    if (count == -1) return Lang(caption);
    return Lang(caption) + (separators ? FormatInt64Thousands(count) : std::to_wstring(count));
}

}  // namespace

// ---------------------------------------------------------------- the texts

TInfoSources::TInfoSources()
    : TickCount([] { return static_cast<uint64_t>(GetTickCount64()); }),
      MeasureClock([] { return MeasureClockSpeed(); }),
      MemoryStatus([](MEMORYSTATUSEX& status) {
          // GlobalMemoryStatusEx fails unless the structure's size is set beforehand.
          status.dwLength = sizeof(status);
          return GlobalMemoryStatusEx(&status) != FALSE;
      }),
      CpuFacts(ReadCpuFacts) {}

std::wstring UptimeText(uint64_t milliseconds) {
    // 86,400,000 milliseconds make one day, the unit FormatDuration is given: 129,600,000 ms
    // become 1.5.
    const double days = static_cast<double>(milliseconds) / 86400000.0;
    return FormatLang(Lang(TLang::c_strElapsedTime),
                      {FormatDuration(DurationHours | DurationMinutes | DurationSeconds | DurationWholeHours, days)});
}

// The order of the values must match the placeholders of the language text. Sizes are divided by
// 1024 to kilobytes. Physical memory is given as available and total, but the page file as used
// and total; the min keeps that unsigned subtraction from wrapping when more is reported available
// than the total.
std::wstring MemoryText(const MEMORYSTATUSEX& s) {
    return FormatLang(Lang(TLang::c_strMemory),
                      {Thousands(s.ullAvailPhys / 1024), Thousands(s.ullTotalPhys / 1024),
                       UsageText(s.ullAvailPhys, s.ullTotalPhys), L"%", KCrLf,
                       Thousands((s.ullTotalPageFile - std::min(s.ullAvailPageFile, s.ullTotalPageFile)) / 1024),
                       Thousands(s.ullTotalPageFile / 1024), UsageText(s.ullAvailPageFile, s.ullTotalPageFile), L"%"});
}

std::wstring CpuText(const TCpuFacts& cpu, double clockMHz) {
    std::wstring speed = Lang(TLang::c_strUnknown);
    // MeasureClockSpeed answers 0 when it could not measure, and that leaves the "unknown" text in
    // place.
    if (clockMHz > 0) {
        wchar_t buf[64];
        swprintf(buf, 64, L"%.2f", clockMHz);
        speed = buf;
    }
    return FormatLang(Lang(TLang::c_strCPU), {cpu.Family, cpu.Model, cpu.Stepping, speed, KCrLf, cpu.Vendor});
}

// 11,644,473,600 seconds lie between 1601, where file times start, and 1970; each second is
// 10,000,000 ticks. An input of 86,400 therefore becomes 2 January 1970, 00:00. No time zone is
// applied. The largest 32-bit input still fits the 64-bit tick count.
std::wstring InstallDateText(std::optional<uint32_t> seconds) {
    if (!seconds) return Lang(TLang::c_strUnknown);
    // Seconds since 1970 as a file time, read as it stands.
    const uint64_t ticks = (static_cast<uint64_t>(*seconds) + 11644473600ull) * 10000000ull;
    FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME st;
    wchar_t date[128] = {}, time[128] = {};
    // A failure in the conversion or in either half of the text gives "unknown" rather than a date
    // without its time.
    if (!FileTimeToSystemTime(&ft, &st) || !GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128) ||
        !GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128))
        return Lang(TLang::c_strUnknown);
    return std::wstring(date) + L" " + time;
}

// Unlike InstallDateText, this takes a date-time value that is already local. When it cannot be
// converted, the sentence stays and "unknown" fills its place.
std::wstring ProgramStartedText(double localDateTime) {
    SYSTEMTIME st;
    wchar_t date[128] = {}, time[128] = {};
    if (!DateTimeToSystemTime(localDateTime, st) ||
        !GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128) ||
        !GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128))
        return FormatLang(Lang(TLang::s_ProgramStarted), {Lang(TLang::c_strUnknown)});
    return FormatLang(Lang(TLang::s_ProgramStarted), {std::wstring(date) + L" " + time});
}

std::wstring ListSizesText(const TScanData& store) {
    // The records as this program lays them out.
    constexpr uint64_t dirSize = sizeof(TCmpDirItem), fileSize = sizeof(TCmpFileItem);
    constexpr uint64_t rowSize = sizeof(TCmpRowItem), navigatorSize = sizeof(TCmpTreeItem);
    const uint64_t dirs = store.lstDir.Count(), files = store.lstFile.Count();
    // Used() is halved into two-byte units for display and doubled again in the total. A Used() of
    // 2,000 shows as 1,000 but adds 2,000 to the summary, while the record lists show bytes with
    // the count in brackets.
    const uint64_t fileUnits = store.lstNameF.Used() / 2, dirUnits = store.lstNameD.Used() / 2;
    const uint64_t rows = store.lstShadow.Count(), navigator = store.lstNavigator.Count();
    // Counts the entries in use, not memory the lists may have reserved beyond them.
    const uint64_t total = dirSize * dirs + fileSize * files + 2 * fileUnits + 2 * dirUnits + rowSize * rows +
                           navigatorSize * navigator;
    return L"lstDir: " + Thousands(dirSize * dirs) + L" (" + Thousands(dirs) + L")" + KCrLf +  //
           L"lstFile: " + Thousands(fileSize * files) + L" (" + Thousands(files) + L")" + KCrLf +
           L"lstNameF: " + Thousands(fileUnits) + KCrLf +  //
           L"lstNameD: " + Thousands(dirUnits) + KCrLf +
           L"lstShadow: " + Thousands(rowSize * rows) + L" (" + Thousands(rows) + L")" + KCrLf +
           L"lstNavigator: " + Thousands(navigatorSize * navigator) + L" (" + Thousands(navigator) + L")" + KCrLf +
           L"Summary: " + Thousands(total);
}

// Returns the rate of the processor's time stamp counter in MHz, or 0 when it cannot be measured.
// A caller may pass its own wait function; an empty one means Sleep. The calling thread is blocked
// for about 210 ms, and the priority of the whole process is raised meanwhile.
double MeasureClockSpeed(const std::function<void(DWORD)>& wait) {
    const auto pause = [&](DWORD ms) {
        if (wait) wait(ms);
        else Sleep(ms);
    };
    const HANDLE process = GetCurrentProcess();
    const HANDLE thread = GetCurrentThread();
    // Put back on every way out of here.
    struct TPriorityGuard {
        HANDLE Process, Thread;
        DWORD Class;
        int Priority;
        // Runs on the early return, the normal return and an exception alike, so the raised
        // priority does not outlast the function.
        ~TPriorityGuard() {
            SetThreadPriority(Thread, Priority);
            SetPriorityClass(Process, Class);
        }
    } guard{process, thread, GetPriorityClass(process), GetThreadPriority(thread)};
    try {
        // The guard above has already stored the old priorities; raising them earlier would make
        // it restore the raised ones. The high priority makes it less likely that another thread
        // runs between a clock read and its counter read.
        SetPriorityClass(process, REALTIME_PRIORITY_CLASS);
        SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
        // A short pause after the change of priority, before the counting begins.
        pause(10);
        // The cycles are counted over the time that really passed: a sleep may last longer
        // than it was asked to.
        LARGE_INTEGER frequency{}, from{}, to{};
        if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 0;
        // The two clock reads enclose the two counter reads, so the span of time matches the span
        // of cycles closely. Nothing slow should be put between the members of a pair.
        QueryPerformanceCounter(&from);
        const uint64_t start = __rdtsc();
        pause(200);
        const uint64_t cycles = __rdtsc() - start;
        QueryPerformanceCounter(&to);
        const double seconds = static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
        // 600,000,000 cycles in 0.2 s give 3000 MHz. If the sleep lasts 0.25 s, about 750,000,000
        // cycles are counted and the result is still 3000. A span of zero gives 0 instead of a
        // division by zero.
        return seconds > 0 ? static_cast<double>(cycles) / seconds / 1e6 : 0;
    } catch (...) {
        return 0;
    }
}

TCpuFacts ReadCpuFacts() {
    TCpuFacts cpu;
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Without leaf 1 there is nothing to read, and the facts are returned as TCpuFacts sets them
    // up.
    if (__get_cpuid_max(0, nullptr) < 1) return cpu;
    if (!__get_cpuid(1, &a, &b, &c, &d)) {
        cpu.Family = cpu.Model = cpu.Stepping = L"?";
        cpu.Vendor = Lang(TLang::c_strNotDetect);
        return cpu;
    }
    // Each field is four bits of EAX: stepping in bits 0 to 3, model in 4 to 7, family in 8 to 11.
    // An EAX of 0x906EA gives family 6, model 14 and stepping 10. The extended fields higher up
    // are not added in.
    cpu.Family = std::to_wstring((a >> 8) & 15);
    cpu.Model = std::to_wstring((a >> 4) & 15);
    cpu.Stepping = std::to_wstring(a & 15);
    __get_cpuid(0, &a, &b, &c, &d);
    // Leaf 0 spells the vendor in twelve characters spread over EBX, EDX and ECX, in that order
    // and lowest byte first. Taking the registers alphabetically would mix up the name.
    for (unsigned part : {b, d, c})
        for (int i = 0; i < 4; ++i) cpu.Vendor += static_cast<wchar_t>((part >> (8 * i)) & 0xFF);
    return cpu;
}

// ---------------------------------------------------------------- the window

Tform_Information::Tform_Information() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    SetWindowActionIcon(*this, L"actInfo");
    // These labels show names and paths from outside; an ampersand in them must appear as itself
    // and not underline the next letter.
    for (TLabel* l : {&lblWindows, &lblTimeOSstarted, &lblTimeProgramStarted, &lblMemory, &lblCPU, &lblNet, &LPath, &RPath})
        l->SetShowAccelChar(false);
    Memo1.SetReadOnly(true);
    Memo1.SetVisible(false);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    pnlButtons.SetAlign(TAlign::alBottom);
    tbsCompareInfo.SetHelpContext(KHelpCompare);
    tbsSystemInfo.SetHelpContext(KHelpSystem);
    pnlButtons.SetHelpContext(KHelpSystem);
    // The one closing button is both default and cancel button, so Enter and Esc do the same.
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnOk.SetCancel(true);
    for (TBKMBtnEx* b : {&btnOk, &btnHelp}) StyleButton(*b);
    pctrlInfo.OnChange = [this] { UpdateHelpContext(); };
    btnHelp.OnClick = [this] {
        // Brings the help number in line with the open page before it is used.
        UpdateHelpContext();
        ShowHelpContext(Handle(), pctrlInfo.HelpContext());
    };
    // A double click on the button panel is what shows and hides the list sizes.
    pnlButtons.OnDblClick = [this] { ToggleListSizes(); };
    LoadTexts();
}

// A run set on the form goes before the program-wide DoRun. The result is null without a run or
// when the run has no scan data, so callers must test it. The run keeps ownership.
TScanData* Tform_Information::Store() const {
    TDoRun* run = Run ? Run : DoRun;
    return run ? run->ScanData.get() : nullptr;
}

void Tform_Information::LoadTexts() {
    SetCaption(Lang(TLang::cap_InformationForm));
    tbsSystemInfo.SetCaption(Lang(TLang::cap_tbsSystemInfo));
    tbsCompareInfo.SetCaption(Lang(TLang::cap_tbsCompareInfo));
    nfo_OS.SetCaption(Lang(TLang::cap_nfo_OS));
    nfo_Memory.SetCaption(Lang(TLang::cap_nfo_Memory));
    nfo_CPU.SetCaption(Lang(TLang::cap_nfo_CPU));
    nfo_Network.SetCaption(Lang(TLang::cap_nfo_Network));
    btnOk.SetCaption(Lang(TLang::cap_btnClose));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

void Tform_Information::UpdateHelpContext() {
    // Page index 1 is the comparison page; any other index gets the system help.
    pctrlInfo.SetHelpContext(pctrlInfo.ActivePageIndex() == 1 ? KHelpCompare : KHelpSystem);
}

// The labels must have their final texts before Layout, which takes the sizes from them, and
// Layout must run before the base class shows the form. The list sizes start hidden at every
// showing, whatever the last one left.
void Tform_Information::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    Memo1.SetVisible(false);
    UpdateHelpContext();
    ReadOperatingSystem();
    ReadMemory();
    // With the default sources this blocks for about 210 ms while the clock is measured, so the
    // window appears that much later.
    ReadProcessor();
    ReadNetwork();
    ShowLastCompare();
    // Without scan data both memory figures show 0 and the memo is emptied, so nothing from an
    // earlier showing remains.
    if (TScanData* store = Store()) {
        lblMemoryPeak.SetCaption(FormatLang(Lang(TLang::v120_MemoryPeak), {Thousands(store->MemoryPeak / 1024),
                                                                            Thousands(store->GetMemoryUsage() / 1024)}));
        Memo1.SetText(ListSizesText(*store));
    } else {
        lblMemoryPeak.SetCaption(FormatLang(Lang(TLang::v120_MemoryPeak), {L"0", L"0"}));
        Memo1.SetText({});
    }
    Layout();
    SetActiveControl(&btnOk);
    TForm::DoShow();
}

void Tform_Information::ReadOperatingSystem() {
    lblTimeOSstarted.SetCaption(UptimeText(Sources.TickCount ? Sources.TickCount() : 0));
    // A start time that is missing or not positive hides the label, and Layout then gives it no
    // room.
    const bool started = ProgramStarted && *ProgramStarted > 0;
    lblTimeProgramStarted.SetCaption(started ? ProgramStartedText(*ProgramStarted) : std::wstring());
    lblTimeProgramStarted.SetVisible(started);
    std::wstring owner, organization, product, productId;
    std::optional<uint32_t> installed;
    {
        // The key is open just for this block. Missing texts become empty, but the install date
        // stays an empty optional so that InstallDateText can tell "missing" from 0.
        TRegKey key(Sources.Root, Sources.WindowsKey);
        owner = key.Text(L"RegisteredOwner").value_or(L"");
        organization = key.Text(L"RegisteredOrganization").value_or(L"");
        product = key.Text(L"ProductName").value_or(L"");
        productId = key.Text(L"ProductId").value_or(L"");
        installed = key.Number(L"InstallDate");
    }
    std::wstring version;
    DWORD major = 0, minor = 0, build = 0;
    // The build keeps its low 16 bits, so 0xF0004A61 would show as 19041. If the version cannot be
    // read, its place in the text stays empty.
    if (WindowsVersion(major, minor, build))
        version = std::to_wstring(major) + L"." + std::to_wstring(minor) + L" (build " + std::to_wstring(build & 0xFFFF) +
                  L")";
    lblWindows.SetCaption(FormatLang(Lang(TLang::c_strWindows), {product, version, KCrLf, owner, organization, KCrLf,
                                                                 productId, KCrLf, InstallDateText(installed)}));
}

void Tform_Information::ReadMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (!Sources.MemoryStatus || !Sources.MemoryStatus(status)) {
        // A failed call may have left the structure half filled, so it is reset. The zero totals
        // then make UsageText answer "unknown" instead of dividing by zero.
        status = MEMORYSTATUSEX{};
        status.dwLength = sizeof(status);
    }
    lblMemory.SetCaption(MemoryText(status));
}

void Tform_Information::ReadProcessor() {
    double mhz = 0;
    // The clock source can be replaced, and an exception from it must not keep the window from
    // opening; it counts as a speed that was not measured.
    try {
        mhz = Sources.MeasureClock ? Sources.MeasureClock() : 0;
    } catch (...) {
        mhz = 0;
    }
    lblCPU.SetCaption(CpuText(Sources.CpuFacts ? Sources.CpuFacts() : TCpuFacts{}, mhz));
}

void Tform_Information::ReadNetwork() {
    const std::wstring notDetected = Lang(TLang::c_strNotDetect);
    wchar_t user[257] = {};
    // The size counts characters with the terminator and is overwritten by the call, which is why
    // it is set again before the computer name is read.
    DWORD size = 257;
    std::wstring userName = GetUserNameW(user, &size) ? TrimText(user) : notDetected;
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    size = MAX_COMPUTERNAME_LENGTH + 1;
    std::wstring computerName = GetComputerNameW(computer, &size) ? std::wstring(computer) : notDetected;
    std::wstring workgroup, comment;
    TRegKey key(Sources.Root, Sources.NetworkKey);
    // Two cases differ here: if the key does not open, workgroup and comment stay empty; if it
    // opens but lacks a value, that value reads "not detected".
    if (key.Opened()) {
        workgroup = key.Text(L"Workgroup").value_or(notDetected);
        comment = key.Text(L"Comment").value_or(notDetected);
    }
    lblNet.SetCaption(FormatLang(Lang(TLang::c_strNet),
                                 {userName, KCrLf, computerName, KCrLf, workgroup, KCrLf, comment}));
}

void Tform_Information::ShowLastCompare() {
    // Stands in when no comparison is bound, so the captions below need no null checks.
    const TInfo_LastCompare unknown;
    const TInfo_LastCompare& info = LastCompare ? *LastCompare : unknown;
    LPath.SetCaption(Lang(TLang::Info_Path) + info.LeftName);
    LDirectories.SetCaption(CountText(TLang::Info_ScanDirs, info.LeftDirs, true));
    LFiles.SetCaption(CountText(TLang::Info_ScanFiles, info.LeftFiles, true));
    LVoidDirectories.SetCaption(CountText(TLang::Info_VoidDirs, info.LeftEmptyDirs, true));
    LNotEmptyDirectories.SetCaption(CountText(TLang::Info_NotEmpty, info.LeftNonEmptyDirs, true));
    RPath.SetCaption(Lang(TLang::Info_Path) + info.RightName);
    RDirectories.SetCaption(CountText(TLang::Info_ScanDirs, info.RightDirs, true));
    RFiles.SetCaption(CountText(TLang::Info_ScanFiles, info.RightFiles, true));
    RVoidDirectories.SetCaption(CountText(TLang::Info_VoidDirs, info.RightEmptyDirs, true));
    RNotEmptyDirectories.SetCaption(CountText(TLang::Info_NotEmpty, info.RightNonEmptyDirs, true));
    // This count is shown without thousands separators, unlike the others.
    UniqueNotEmptyDirectories.SetCaption(CountText(TLang::Info_UniqueDirs, info.FolderRecords, false));
    ComparisonTime.SetCaption(Lang(TLang::Info_CompareTime) +
                              FormatDuration(DurationHours | DurationMinutes | DurationSeconds | DurationMilliseconds,
                                             info.Duration));
}

void Tform_Information::ToggleListSizes() {
    Memo1.SetVisible(!Memo1.Visible());
    // The memo takes part in the page height, so the window is laid out again to grow or shrink
    // with it.
    Layout();
}

// Works from the inside out: it places the labels of both pages, takes the larger page, adds the
// tab frame and then the buttons. The labels keep their own width and height, so the texts must be
// set beforehand.
void Tform_Information::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty");
    const int gap = line / 2 + 2;

    // The System page: the captions in a column, their values beside them.
    int captionWidth = 0;
    // The widest caption sets the column, so that the values of the four sections line up.
    for (TLabel* l : {&nfo_OS, &nfo_Memory, &nfo_CPU, &nfo_Network}) captionWidth = std::max(captionWidth, l->Width());
    const int valueLeft = KMargin + captionWidth + 12;
    int systemWidth = 0, top = KMargin;
    const std::vector<std::pair<TLabel*, std::vector<TLabel*>>> sections = {
        {&nfo_OS, {&lblWindows, &lblTimeOSstarted, &lblTimeProgramStarted}}, {&nfo_Memory, {&lblMemory}},
        {&nfo_CPU, {&lblCPU}}, {&nfo_Network, {&lblNet}}};
    for (const auto& [caption, values] : sections) {
        caption->SetBounds(KMargin, top, caption->Width(), caption->Height());
        for (TLabel* v : values) {
            // A hidden label takes no height, so the next section moves up.
            if (!v->Visible()) continue;
            v->SetBounds(valueLeft, top, v->Width(), v->Height());
            systemWidth = std::max(systemWidth, valueLeft + v->Width());
            top += v->Height();
        }
        top += gap;
    }
    const int systemHeight = top - gap + KMargin;

    // The Last compare page: the left side, the right side, the totals, then the list sizes.
    int compareWidth = 0;
    top = KMargin;
    const std::vector<std::vector<TLabel*>> groups = {
        {&LPath, &LDirectories, &LFiles, &LVoidDirectories, &LNotEmptyDirectories},
        {&RPath, &RDirectories, &RFiles, &RVoidDirectories, &RNotEmptyDirectories},
        {&UniqueNotEmptyDirectories, &ComparisonTime, &lblMemoryPeak}};
    for (const std::vector<TLabel*>& group : groups) {
        for (TLabel* l : group) {
            l->SetBounds(KMargin, top, l->Width(), l->Height());
            compareWidth = std::max(compareWidth, KMargin + l->Width());
            top += l->Height();
        }
        top += gap;
    }
    const int memoHeight = 7 * line + 8;
    int memoWidth = 0;
    // The width is measured on long sample lines instead of the present text, so it does not
    // change with the size of the lists.
    for (const wchar_t* sample : {L"lstNavigator: 000,000,000 (00,000,000)", L"Summary: 0,000,000,000,000"})
        memoWidth = std::max(memoWidth, TextWidthIn(font, sample) + 2 * line);
    if (Memo1.Visible()) {
        compareWidth = std::max(compareWidth, KMargin + memoWidth);
        top += memoHeight + gap;
    }
    const int compareHeight = top - gap + KMargin;

    // The page control holds the larger page; the buttons go below it.
    HMONITOR monitor = MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(monitor, &mi);
    // Keeps the page inside the work area of the window's monitor: 1920 wide allows 1880.
    const int maxWidth = (mi.rcWork.right - mi.rcWork.left) - 4 * KMargin;
    const int pageWidth = std::min(std::max(systemWidth, compareWidth) + KMargin, maxWidth);
    const int pageHeight = std::max(systemHeight, compareHeight);
    // Undoes the sums above: taking margin and memo height from compareHeight gives the top the
    // memo had been allotted below the last group.
    if (Memo1.Visible()) Memo1.SetBounds(KMargin, compareHeight - KMargin - memoHeight, pageWidth - 2 * KMargin, memoHeight);
    RECT area{0, 0, pageWidth, pageHeight};
    // With TRUE the rectangle goes from the page area to the whole control, tabs and frame
    // included. Until the tab control's window exists, the plain page size is used.
    if (pctrlInfo.TabsHandle()) TabCtrl_AdjustRect(pctrlInfo.TabsHandle(), TRUE, &area);
    const int tabsWidth = area.right - area.left, tabsHeight = area.bottom - area.top;

    const int buttonHeight = ButtonHeightFor(btnOk.Font());
    const int buttonWidth = std::max(ButtonWidthFor(btnOk.Font(), btnOk.Caption()), ButtonWidthFor(btnHelp.Font(), btnHelp.Caption()));
    const int panelHeight = buttonHeight + 2 * KMargin;
    // A narrow page must still leave room for both buttons and the 8 between them.
    const int clientWidth = std::max(tabsWidth, 2 * buttonWidth + 8) + 2 * KMargin;
    pctrlInfo.SetBounds(KMargin, KMargin, clientWidth - 2 * KMargin, tabsHeight);
    pnlButtons.SetHeight(panelHeight);
    // The buttons at the right.
    btnHelp.SetBounds(clientWidth - KMargin - buttonWidth, KMargin, buttonWidth, buttonHeight);
    // Placed from the right edge: with a client width of 500 and buttons of 80, Help starts at 410
    // and the closing button at 322.
    btnOk.SetBounds(btnHelp.Left() - 8 - buttonWidth, KMargin, buttonWidth, buttonHeight);
    SetClientSize(clientWidth, KMargin + tabsHeight + panelHeight);
}
