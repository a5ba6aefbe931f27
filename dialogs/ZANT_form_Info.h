// The information window: the computer (Windows and its registration, the time since it started,
// memory, the processor with its measured clock, the user and network names) on one page, and the
// last comparison (per side counts, the duration, the store's memory) on the other. A double click
// on the button panel shows the sizes of the store's lists.
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "core/ZANT_unit_Constants.h"
#include "ui/ZUI_ComCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TDoRun;
class TScanData;

// The processor as the identification instruction tells it; all empty without the instruction.
struct TCpuFacts {
    std::wstring Family, Model, Stepping, Vendor;
};

// What the window asks of the system. Tests point the keys elsewhere and give their own figures.
struct TInfoSources {
    HKEY Root = HKEY_LOCAL_MACHINE;
    std::wstring WindowsKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    std::wstring NetworkKey = L"System\\CurrentControlSet\\Services\\VxD\\VNETSUP";
    // Milliseconds since Windows started.
    std::function<uint64_t()> TickCount;
    // The processor clock in MHz, 0 when unknown; the real one takes 210 ms at real-time priority.
    std::function<double()> MeasureClock;
    std::function<bool(MEMORYSTATUSEX&)> MemoryStatus;
    std::function<TCpuFacts()> CpuFacts;
    TInfoSources();
};

// ---- the texts, from given figures
// "Time elapsed since OS was started: ..." with the days counted into the hours.
std::wstring UptimeText(uint64_t milliseconds);
// The two memory lines, sizes in kilobytes.
std::wstring MemoryText(const MEMORYSTATUSEX& status);
std::wstring CpuText(const TCpuFacts& cpu, double clockMHz);
// "Program started: " and the local date-time in the system's short date and long time.
std::wstring ProgramStartedText(double localDateTime);
// The local date and time of seconds since 1970 as they stand (no time zone applied); "unknown"
// without a value.
std::wstring InstallDateText(std::optional<uint32_t> secondsSince1970);
// The list-size lines of the store.
std::wstring ListSizesText(const TScanData& store);

// Reads the processor's time-stamp counter over 200 ms at real-time priority; both priorities
// are put back whatever happens. MHz over the time that really passed, 0 when it failed. `wait`
// sleeps (null: Sleep).
double MeasureClockSpeed(const std::function<void(DWORD)>& wait = {});
TCpuFacts ReadCpuFacts();

class Tform_Information : public TForm {
public:
    Tform_Information();

    // The figures of the last comparison; null: none known.
    const TInfo_LastCompare* LastCompare = nullptr;
    // When the program started (local date-time); null or 0: not known.
    const double* ProgramStarted = nullptr;
    // The run controller whose store is described; null: DoRun.
    TDoRun* Run = nullptr;
    TInfoSources Sources;

    void LoadTexts();
    // 410 for the Last compare page, 420 otherwise.
    void UpdateHelpContext();

    TPageControl pctrlInfo{this};
    TTabSheet tbsSystemInfo{&pctrlInfo};
    TTabSheet tbsCompareInfo{&pctrlInfo};
    TLabel nfo_OS{&tbsSystemInfo}, lblWindows{&tbsSystemInfo}, lblTimeOSstarted{&tbsSystemInfo},
        lblTimeProgramStarted{&tbsSystemInfo};
    TLabel nfo_Memory{&tbsSystemInfo}, lblMemory{&tbsSystemInfo};
    TLabel nfo_CPU{&tbsSystemInfo}, lblCPU{&tbsSystemInfo};
    TLabel nfo_Network{&tbsSystemInfo}, lblNet{&tbsSystemInfo};
    TLabel LPath{&tbsCompareInfo}, LDirectories{&tbsCompareInfo}, LFiles{&tbsCompareInfo},
        LVoidDirectories{&tbsCompareInfo}, LNotEmptyDirectories{&tbsCompareInfo};
    TLabel RPath{&tbsCompareInfo}, RDirectories{&tbsCompareInfo}, RFiles{&tbsCompareInfo},
        RVoidDirectories{&tbsCompareInfo}, RNotEmptyDirectories{&tbsCompareInfo};
    TLabel UniqueNotEmptyDirectories{&tbsCompareInfo}, ComparisonTime{&tbsCompareInfo}, lblMemoryPeak{&tbsCompareInfo};
    TMemo Memo1{&tbsCompareInfo};
    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;

private:
    void ReadOperatingSystem();
    void ReadMemory();
    void ReadProcessor();
    void ReadNetwork();
    void ShowLastCompare();
    void ToggleListSizes();
    void Layout();
    TScanData* Store() const;
};

extern TFormRef<Tform_Information> form_Information;
Tform_Information* CreateForm_Information();
