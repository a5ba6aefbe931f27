// Shared test fixtures: scratch folders on the Wine prefix's C: drive.
#pragma once

#include <windows.h>

#include <cstdint>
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
