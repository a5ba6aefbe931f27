/*
 * Answers drive and volume queries through the Windows API and holds the pointer that decides who
 * answers them. DriveQuery() returns whatever GQuery points to, at first GSystemQuery; a
 * TDriveQueryCapture swaps that pointer and puts the old one back when it ends. The queries that
 * can fail return false with the Windows error code, and set the code to 0 on success.
 */
#include "base/BKM_unit_Drives.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"

namespace {

class TSystemDriveQuery : public TDriveQuery {
public:
    bool LogicalDrives(std::vector<std::wstring>& roots, DWORD& code) override {
        roots.clear();
        code = 0;
        std::vector<wchar_t> buf(1024);
        DWORD n = GetLogicalDriveStringsW(static_cast<DWORD>(buf.size()), buf.data());
        // When the buffer is too small the call returns the size it needs, so it is repeated with
        // more room.
        if (n > buf.size()) {
            buf.resize(n + 1);
            n = GetLogicalDriveStringsW(static_cast<DWORD>(buf.size()), buf.data());
        }
        if (n == 0 || n > buf.size()) {
            code = n == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
            return false;
        }
        // The roots lie one after another, each with its own terminator; an empty string ends the
        // list.
        for (const wchar_t* p = buf.data(); *p; p += wcslen(p) + 1) roots.emplace_back(p);
        return true;
    }

    int DriveType(const std::wstring& root) override { return static_cast<int>(GetDriveTypeW(root.c_str())); }

    bool VolumeInformation(const std::wstring& root, TVolumeInfo& info, DWORD& code) override {
        wchar_t name[MAX_PATH + 1] = {}, fs[MAX_PATH + 1] = {};
        DWORD serial = 0, maxLen = 0, flags = 0;
        TErrorModeGuard guard;
        if (!GetVolumeInformationW(root.c_str(), name, MAX_PATH + 1, &serial, &maxLen, &flags, fs, MAX_PATH + 1)) {
            code = GetLastError();
            return false;
        }
        code = 0;
        info.VolumeName = name;
        info.Serial = serial;
        info.FileSystem = fs;
        return true;
    }

    bool FreeSpace(const std::wstring& root, uint64_t& freeBytes, uint64_t& totalBytes, DWORD& code) override {
        ULARGE_INTEGER avail{}, total{}, free{};
        TErrorModeGuard guard;
        if (!GetDiskFreeSpaceExW(root.c_str(), &avail, &total, &free)) {
            code = GetLastError();
            return false;
        }
        code = 0;
        // The space available to the current user, which a quota can make smaller than the free
        // space of the volume.
        freeBytes = avail.QuadPart;
        totalBytes = total.QuadPart;
        return true;
    }

    std::wstring DriveCaption(const std::wstring& root) override { return ShellDisplayName(root); }
};

TSystemDriveQuery GSystemQuery;
TDriveQuery* GQuery = &GSystemQuery;

}  // namespace

TDriveQuery& DriveQuery() { return *GQuery; }

// Keeps a bare pointer, so query must outlive the capture. Nested captures have to end in reverse
// order for GQuery to return to its earlier value.
TDriveQueryCapture::TDriveQueryCapture(TDriveQuery& query) : FOld(GQuery) { GQuery = &query; }
TDriveQueryCapture::~TDriveQueryCapture() { GQuery = FOld; }
