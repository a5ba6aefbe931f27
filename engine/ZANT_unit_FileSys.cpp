/*
 * Passes listing, identity and read calls straight to Win32, widening paths through LongPathName
 * where a path is opened. Callers reach these methods through one process-wide pointer, which
 * starts at the plain object and can be swapped at run time.
 */
#include "engine/ZANT_unit_FileSys.h"

#include "base/BKM_BaseFunctions.h"

#include <atomic>

namespace {

TFileSys gPlain;
std::atomic<TFileSys*> gCurrent{&gPlain};

}  // namespace

TFileSys& FileSys() { return *gCurrent.load(std::memory_order_acquire); }

// The release store pairs with the acquire load in FileSys, so a thread that sees the new pointer
// also sees the object fully built.
void SetFileSys(TFileSys* fs) { gCurrent.store(fs ? fs : &gPlain, std::memory_order_release); }

// ---------------------------------------------------------------- plain calls

HANDLE TFileSys::FindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data) {
    // The basic information leaves out the short names, which nothing here reads.
    return FindFirstFileExW(LongPathName(folder + L"*.*").c_str(), FindExInfoBasic, &data,
                            FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
}

BOOL TFileSys::FindNext(HANDLE find, WIN32_FIND_DATAW& data) { return FindNextFileW(find, &data); }

// Without the leading :: this would call itself endlessly.
void TFileSys::FindClose(HANDLE find) { ::FindClose(find); }

bool TFileSys::FolderIdentity(const std::wstring& folder, TFileIdentity& id) {
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE h = CreateFileW(LongPathName(folder).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info) != FALSE;
    CloseHandle(h);
    if (!ok) return false;
    id.Volume = info.dwVolumeSerialNumber;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined; high 1 and low 2
    // give 0x100000002.
    id.Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

HANDLE TFileSys::OpenRead(const std::wstring& path) {
    return CreateFileW(LongPathName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

BOOL TFileSys::Read(HANDLE file, void* buffer, DWORD bytes, DWORD& got) {
    // At end of file ReadFile succeeds with got at 0.
    got = 0;
    return ReadFile(file, buffer, bytes, &got, nullptr);
}

BOOL TFileSys::Close(HANDLE file) { return CloseHandle(file); }
