/*
 * Keeps one log path for the process and appends failure lines to the file it names.
 * SetCrashLogPath picks a folder and stores the full path; CreateCrashLog and LogException open
 * that path anew on each call, so no handle stays open in between. One mutex covers the path and
 * the writing. While the path is empty, both writers return false without touching the disk.
 */
#include "core/ZANT_unit_ErrorLog.h"

#include "base/BKM_BaseFunctions.h"

#include <mutex>

namespace {

std::mutex gLogLock;
std::wstring gCrashLogPath;

const wchar_t* const kHeader =
    L"An unexpected error occured in ZANT.\r\n"
    L"Please e-mail this file to support@zant-software.com, with a few words on what you were doing.\r\n"
    L"Thank you.\r\n"
    L"\r\n";

// Owns an open handle and closes it at the end of the scope, on early returns and exceptions too.
// Copying is off because two owners would close the same handle twice.
class TFile {
public:
    explicit TFile(HANDLE h) : FHandle(h) {}
    ~TFile() {
        if (Valid()) CloseHandle(FHandle);
    }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    bool Write(const std::wstring& text) const {
        const std::string bytes = WideToAnsi(text);
        DWORD written = 0;
        // WriteFile can succeed with fewer bytes than asked for, so the count is compared as well.
        // Text that converts to no bytes counts as written.
        return bytes.empty() || (WriteFile(FHandle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                 written == bytes.size());
    }

private:
    HANDLE FHandle;
};

HANDLE OpenLog(const std::wstring& path, DWORD access, DWORD disposition, bool* existed = nullptr) {
    HANDLE h = CreateFileW(LongPathName(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // With OPEN_ALWAYS a successful CreateFileW sets ERROR_ALREADY_EXISTS when the file was there
    // before. Another API call in between could replace that value.
    if (existed) *existed = h != INVALID_HANDLE_VALUE && GetLastError() == ERROR_ALREADY_EXISTS;
    return h;
}

}  // namespace

std::wstring CrashLogFileName() { return L"ZUZAvuvevi_" + NowFileNameText() + L".log"; }

bool SetCrashLogPath(const std::wstring& fileName, const std::wstring& documentsFolder,
                     const std::wstring& programFolder) {
    std::wstring folder;
    // Without a documents folder the log goes beside the program, not to \ZANT\ on the current drive.
    if (!TrimText(documentsFolder).empty()) {
        std::wstring wanted = ExpandEnvText(AppendPathDelim(TrimText(documentsFolder)) + L"ZANT\\");
        DWORD code = 0;
        if (FolderExists(wanted) || (ForceFolders(wanted, code) && FolderExists(wanted))) folder = wanted;
    }
    if (folder.empty()) {
        std::wstring program = programFolder.empty() ? ModuleFolder() : programFolder;
        if (FolderExists(program)) folder = program;
    }
    std::lock_guard<std::mutex> lock(gLogLock);
    gCrashLogPath = folder.empty() ? std::wstring() : AppendPathDelim(folder) + fileName;
    return true;
}

std::wstring CrashLogPath() {
    std::lock_guard<std::mutex> lock(gLogLock);
    return gCrashLogPath;
}

bool CreateCrashLog() {
    try {
        std::lock_guard<std::mutex> lock(gLogLock);
        if (gCrashLogPath.empty()) return false;
        TFile file(OpenLog(gCrashLogPath, GENERIC_WRITE, CREATE_ALWAYS));
        return file.Valid() && file.Write(kHeader);
    } catch (...) {
        return false;
    }
}

bool LogException(const std::wstring& text) noexcept {
    try {
        const std::wstring line = NowFileNameText() + L" - " + text + L"\r\n";
        // Checking, creating and appending under one lock: two first errors at once both land,
        // and the header is written once.
        std::lock_guard<std::mutex> lock(gLogLock);
        if (gCrashLogPath.empty()) return false;
        bool existed = false;
        // FILE_APPEND_DATA without GENERIC_WRITE makes each write land at the current end of the
        // file, so earlier lines are not overwritten.
        TFile file(OpenLog(gCrashLogPath, FILE_APPEND_DATA, OPEN_ALWAYS, &existed));
        if (!file.Valid()) return false;
        if (!existed && !file.Write(kHeader)) return false;
        // The line is written before existed is looked at, so a file made by this call holds it
        // too, although the result is then false.
        return file.Write(line) && existed;
    } catch (...) {
        return false;
    }
}
