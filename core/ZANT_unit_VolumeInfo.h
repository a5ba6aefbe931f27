// Volume information of a drive or share root, by which the comparison scan tells file systems apart.
#pragma once

#include <cstdint>
#include <string>

// root: "C:\" or "\\server\share\". On failure both names are empty and flags and serial are left
// as they were. The names are cut to 32 characters.
bool GetVolumeInfo(const std::wstring& root, std::wstring& volumeName, std::wstring& fileSystemName,
                   uint32_t& fileSystemFlags, uint32_t& serialNumber);
