/*
 * Gives tests scratch folders, whole-file reads and writes, tree removal, folder links and a
 * polling wait. Paths go through LongPathName before most file calls. Links are made and removed
 * by host programs run under Wine, which may give no handle to wait on, so MakeFolderLink and
 * RemoveFolderLink poll the file attributes with WaitUntil until the change shows.
 */
#include "tests/common/TestSupport.h"

#include "base/BKM_BaseFunctions.h"

#include <atomic>
#include <functional>

TTempDir::TTempDir(const std::wstring& name) {
    static std::atomic<int> counter{0};
    std::wstring root = L"C:\\zant_tests\\";
    CreateDirectoryW(root.c_str(), nullptr);
    // Test programs that run at once in Wine prefixes of their own share this folder and may have
    // the same process id: a folder that is there already is another's.
    for (int tries = 0; tries < 1000; ++tries) {
        // Each try takes a fresh number, so with process id 1234 and the counter at 0 a taken
        // name_1234_0 is followed by name_1234_1.
        FPath = root + name + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(counter.fetch_add(1)) + L"\\";
        if (CreateDirectoryW(FPath.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
}

TTempDir::~TTempDir() { RemoveTree(FPath); }

bool WriteTestFile(const std::wstring& path, const std::string& bytes) {
    size_t slash = path.rfind(L'\\');
    if (slash != std::wstring::npos) {
        DWORD code;
        // The code is not looked at: if the folder could not be made, CreateFileW fails below and
        // the function returns false.
        ForceFolders(path.substr(0, slash + 1), code);
    }
    HANDLE h = CreateFileW(LongPathName(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Empty content skips the write; written stays 0 and still matches the size, so an empty file
    // counts as success.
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
    // A successful read of 0 bytes is the end of the file and leaves ok true; a failed read ends
    // the loop with ok false, and bytes keeps what came before it.
    bool ok = true;
    while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr) != FALSE) && got > 0) bytes.append(buf, got);
    CloseHandle(h);
    return ok;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    // The folder must end in a backslash. One that cannot be listed gives an empty list, the same
    // as one without files.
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
            // A linked folder is not entered, or the files of its target would be deleted too.
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveTree(full);
            } else {
                // A read-only attribute would make the delete fail. DeleteFileW also refuses a
                // folder link, which RemoveDirectoryW then removes without touching the target.
                SetFileAttributesW(LongPathName(full).c_str(), FILE_ATTRIBUTE_NORMAL);
                if (!DeleteFileW(LongPathName(full).c_str())) RemoveDirectoryW(LongPathName(full).c_str());
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    // Last, because a folder can be removed only when it is empty and the search handle on it is
    // closed.
    SetFileAttributesW(LongPathName(dir).c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(LongPathName(dir).c_str());
}

// Wine's own export names the Unix file behind a Windows path.
std::string HostPath(const std::wstring& path) {
    using TUnixName = char*(CDECL*)(LPCWSTR);
    auto fn = reinterpret_cast<TUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!fn) return {};
    std::wstring p = path;
    while (p.size() > 3 && p.back() == L'\\') p.pop_back();
    char* name = fn(p.c_str());
    if (!name) return {};
    std::string out = name;
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// The command line is taken by value because CreateProcessW may write into the buffer. True means
// the program was started; its exit code is not read.
bool RunHostProgram(const std::wstring& program, std::wstring commandLine) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    // Wine starts a host program without a process handle to wait on.
    if (pi.hProcess) {
        WaitForSingleObject(pi.hProcess, 30000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return true;
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 it
        // gives 0x20, 32 ms.
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(5);
    }
    return true;
}

namespace {

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(LongPathName(path).c_str()); }

}  // namespace

bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    const std::string from = HostPath(link), to = HostPath(target);
    if (from.empty() || to.empty()) return false;
    // Wine maps Z: to the host's root, so this is /bin/ln, which takes the target first and the
    // link second.
    if (!RunHostProgram(L"Z:\\bin\\ln", Utf8ToWide("ln -s \"" + to + "\" \"" + from + "\""))) return false;
    return WaitUntil([&] {
        const DWORD a = AttributesOf(link);
        // The first test is needed: INVALID_FILE_ATTRIBUTES has all bits set, so a link not there
        // yet would pass both flag tests.
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) && (a & FILE_ATTRIBUTE_DIRECTORY);
    });
}

bool RemoveFolderLink(const std::wstring& link) {
    const std::string name = HostPath(link);
    if (name.empty()) return false;
    // rm removes the link itself and leaves the target folder and its files in place.
    if (!RunHostProgram(L"Z:\\bin\\rm", Utf8ToWide("rm -f \"" + name + "\""))) return false;
    return WaitUntil([&] { return AttributesOf(link) == INVALID_FILE_ATTRIBUTES; });
}
