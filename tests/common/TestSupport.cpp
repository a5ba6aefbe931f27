#include "tests/common/TestSupport.h"

#include "base/BKM_BaseFunctions.h"

#include <atomic>

TTempDir::TTempDir(const std::wstring& name) {
    static std::atomic<int> counter{0};
    std::wstring root = L"C:\\zant_tests\\";
    CreateDirectoryW(root.c_str(), nullptr);
    FPath = root + name + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(counter.fetch_add(1)) + L"\\";
    RemoveTree(FPath);
    CreateDirectoryW(FPath.c_str(), nullptr);
}

TTempDir::~TTempDir() { RemoveTree(FPath); }

bool WriteTestFile(const std::wstring& path, const std::string& bytes) {
    size_t slash = path.rfind(L'\\');
    if (slash != std::wstring::npos) {
        DWORD code;
        ForceFolders(path.substr(0, slash + 1), code);
    }
    HANDLE h = CreateFileW(LongPathName(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

bool ReadTestFile(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    HANDLE h = CreateFileW(LongPathName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buf[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr) != FALSE) && got > 0) bytes.append(buf, got);
    CloseHandle(h);
    return ok;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(LongPathName(folder + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

void RemoveTree(const std::wstring& path) {
    std::wstring dir = AppendPathDelim(path);
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(LongPathName(dir + L"*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = dir + name;
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveTree(full);
            } else {
                SetFileAttributesW(LongPathName(full).c_str(), FILE_ATTRIBUTE_NORMAL);
                if (!DeleteFileW(LongPathName(full).c_str())) RemoveDirectoryW(LongPathName(full).c_str());
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    SetFileAttributesW(LongPathName(dir).c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(LongPathName(dir).c_str());
}
