// Shared test fixtures: scratch folders on the Wine prefix's C: drive.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A fresh folder C:\zant_tests\<name>_<pid>_<n>\ that is removed with everything below it.
class TTempDir {
public:
    explicit TTempDir(const std::wstring& name = L"t");
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    // The folder with its trailing backslash.
    const std::wstring& Path() const { return FPath; }
    std::wstring operator/(const std::wstring& rel) const { return FPath + rel; }

private:
    std::wstring FPath;
};

// Writes bytes to a file (folders are created); returns false on any failure.
bool WriteTestFile(const std::wstring& path, const std::string& bytes);
bool ReadTestFile(const std::wstring& path, std::string& bytes);
// Names of the files (not folders) in a folder given with its trailing backslash.
std::vector<std::wstring> FilesIn(const std::wstring& folder);
// Removes a tree, clearing read-only attributes on the way; long paths allowed.
void RemoveTree(const std::wstring& path);
// The host's (Unix) name of a Windows path, through Wine; empty when there is none.
std::string HostPath(const std::wstring& path);
// Starts a host program (Wine starts ELF files too) with its command line. Wine gives no handle to
// wait on, so callers wait for what the program is to do, with WaitUntil.
bool RunHostProgram(const std::wstring& program, std::wstring commandLine);
// Polls done() until it holds or timeoutMs passed.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);
// Makes a real folder link: a Unix symbolic link, which Wine lists as a folder with the
// reparse-point attribute. False when it could not be made.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target);
// Removes a link made by MakeFolderLink, never what it leads to.
bool RemoveFolderLink(const std::wstring& link);
