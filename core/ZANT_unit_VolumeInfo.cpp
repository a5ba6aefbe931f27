/*
 * Asks Windows for a volume's names, flags and serial number, collecting them in locals so that
 * the caller's flags and serial are written only after success.
 */
#include "core/ZANT_unit_VolumeInfo.h"

#include "base/BKM_BaseFunctions.h"

bool GetVolumeInfo(const std::wstring& root, std::wstring& volumeName, std::wstring& fileSystemName,
                   uint32_t& fileSystemFlags, uint32_t& serialNumber) {
    volumeName.clear();
    fileSystemName.clear();
    wchar_t volume[MAX_PATH + 1] = {}, fileSystem[MAX_PATH + 1] = {};
    DWORD serial = 0, maxLength = 0, flags = 0;
    TErrorModeGuard guard;  // a drive that is not ready answers false, without a system box
    if (!GetVolumeInformationW(root.c_str(), volume, MAX_PATH + 1, &serial, &maxLength, &flags, fileSystem,
                               MAX_PATH + 1))
        return false;
    // wcsnlen stops at the terminator or after 32 characters, so a shorter name is taken whole.
    volumeName.assign(volume, wcsnlen(volume, 32));
    fileSystemName.assign(fileSystem, wcsnlen(fileSystem, 32));
    fileSystemFlags = flags;
    serialNumber = serial;
    return true;
}
