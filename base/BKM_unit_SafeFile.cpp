#include "base/BKM_unit_SafeFile.h"

#include "base/BKM_BaseFunctions.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

std::wstring ProgramTempName() {
    // One counter for every temporary file of the process: a report and a safe copy writing into
    // one folder at once never pick the same name.
    static LONG counter = 0;
    return SafeCopyTempName(GetCurrentProcessId(), static_cast<uint32_t>(InterlockedIncrement(&counter)));
}

bool RenameOpenFile(HANDLE file, const std::wstring& target) {
    const size_t bytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buf(offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buf.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(info->FileName, target.c_str(), bytes + sizeof(wchar_t));
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buf.size())) != FALSE;
}

DWORD SafeReplace(const TSafeReplaceCalls& calls, const std::wstring& temp, const std::wstring& target, DWORD result) {
    const auto code = [] { return GetLastError() ? GetLastError() : static_cast<DWORD>(ERROR_WRITE_FAULT); };
    // Replaced only by data that is on the disk: a write the system deferred can still fail.
    if (result == 0 && !calls.Flush()) result = code();
    const bool renamed = result == 0 && calls.Rename && calls.Rename(target);
    if (!calls.Close() && result == 0) result = code();
    if (result == 0 && !renamed && !calls.Move(temp, target)) result = code();
    if (result != 0) calls.Delete(temp);
    return result;
}
