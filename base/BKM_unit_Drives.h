// Drive and volume queries behind one replaceable interface, so that callers can be tested with
// removable drives, drives without a medium and drives that come and go.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct TVolumeInfo {
    std::wstring VolumeName;
    DWORD Serial = 0;
    std::wstring FileSystem;
};

class TDriveQuery {
public:
    virtual ~TDriveQuery() = default;
    // Roots such as "C:\" in the order Windows lists them; false with the error code on failure.
    virtual bool LogicalDrives(std::vector<std::wstring>& roots, DWORD& code) = 0;
    // A DRIVE_* value (0 unknown ... 6 RAM disk).
    virtual int DriveType(const std::wstring& root) = 0;
    virtual bool VolumeInformation(const std::wstring& root, TVolumeInfo& info, DWORD& code) = 0;
    // Fails (with the error code) when the drive holds no medium.
    virtual bool FreeSpace(const std::wstring& root, uint64_t& freeBytes, uint64_t& totalBytes, DWORD& code) = 0;
    // The caption the shell shows for the drive (label and letter).
    virtual std::wstring DriveCaption(const std::wstring& root) = 0;
};

// The queries in use: the system's, unless a TDriveQueryCapture is alive.
TDriveQuery& DriveQuery();

// Routes DriveQuery() to another implementation while it lives; main thread only.
class TDriveQueryCapture {
public:
    explicit TDriveQueryCapture(TDriveQuery& query);
    ~TDriveQueryCapture();
    TDriveQueryCapture(const TDriveQueryCapture&) = delete;
    TDriveQueryCapture& operator=(const TDriveQueryCapture&) = delete;

private:
    TDriveQuery* FOld;
};
