// The file-system calls of the engine's workers, behind one replaceable object, so that a test
// can make a chosen call fail for a chosen path with a chosen Windows error code (things that
// Wine cannot be made to fail for real, such as a folder that root cannot list).
//
// Paths are given as the worker means them; the long-path rule is applied inside.
// Failures set the thread's last error, as the Win32 calls do.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// What names one folder whatever path it is reached by.
struct TFileIdentity {
    DWORD Volume = 0;
    uint64_t Index = 0;
    bool operator==(const TFileIdentity& o) const { return Volume == o.Volume && Index == o.Index; }
};

class TFileSys {
public:
    virtual ~TFileSys() = default;

    // Lists folder (with its trailing backslash): INVALID_HANDLE_VALUE on failure.
    virtual HANDLE FindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data);
    virtual BOOL FindNext(HANDLE find, WIN32_FIND_DATAW& data);
    virtual void FindClose(HANDLE find);
    // The identity of a folder (a link is followed); false when it cannot be opened.
    virtual bool FolderIdentity(const std::wstring& folder, TFileIdentity& id);

    // Opens a file to read it from start to end, shared for reading and writing.
    virtual HANDLE OpenRead(const std::wstring& path);
    virtual BOOL Read(HANDLE file, void* buffer, DWORD bytes, DWORD& got);
    virtual BOOL Close(HANDLE file);
};

// The object the workers call; the plain Win32 one unless a test put another in place.
TFileSys& FileSys();
// Puts fs in place (nullptr: the plain one back). The caller keeps fs alive while jobs run.
void SetFileSys(TFileSys* fs);

