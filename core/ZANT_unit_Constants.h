// Settings records that carry a dialog's choices to the worker that acts on them. The dialog
// fills them on the main thread before the job starts; the worker only reads them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The figures of the last comparison, which the main window fills and the information window
// shows; a count of -1 means "not known".
struct TInfo_LastCompare {
    std::wstring LeftName;
    int32_t LeftDirs = -1, LeftFiles = -1, LeftEmptyDirs = -1, LeftNonEmptyDirs = -1;
    std::wstring RightName;
    int32_t RightDirs = -1, RightFiles = -1, RightEmptyDirs = -1, RightNonEmptyDirs = -1;
    int32_t FolderRecords = -1;
    double Duration = 0;  // days
};

// Choices of the report dialog for the report writer.
class TReportSet {
public:
    TReportSet() = default;
    virtual ~TReportSet() = default;

    uint32_t Number = 0;
    bool Aborted = false;  // written by the report worker only
    bool UseInclude = false;
    bool UseExclude = false;
    std::wstring ReportPath;
    // CSS declarations of the HTML report's styles.
    std::wstring HeaderCss;
    std::wstring DirectoriesCss;
    std::wstring FilesLCss;
    std::wstring FilesRCss;
    std::wstring EqualFilesCss;
};

// Bits of TChangeAttrSet::Flags.
enum : uint32_t {
    caLeftSide = 0x01,
    caRightSide = 0x02,
    caCreated = 0x04,
    caModified = 0x08,
    caAccessed = 0x10,
    caAbsoluteTimes = 0x20,
    caShiftTimes = 0x40,
};

// Choices of the change-attributes dialog for the attribute-change worker.
class TChangeAttrSet {
public:
    TChangeAttrSet() = default;
    virtual ~TChangeAttrSet() = default;

    uint32_t FileCount = 0;
    uint32_t Flags = 0;
    FILETIME Created{};   // absolute times, UTC
    FILETIME Accessed{};
    FILETIME Modified{};
    double ShiftDays = 0;  // added to each chosen time; fractions are hours, minutes, seconds
    uint32_t AttrSet = 0;    // FILE_ATTRIBUTE_ARCHIVE, _READONLY, _HIDDEN, _SYSTEM bits
    uint32_t AttrClear = 0;
};
