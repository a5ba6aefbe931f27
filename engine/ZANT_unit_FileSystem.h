// The engine's one file-system layer: every call of the workers (listing, folder identities,
// opening, reading, writing, attributes, times, deleting, moving) goes through TFileSystem, which
// applies the long-path rule; tests put TFaultyFileSystem in its place to fail a chosen call for
// a chosen path, things that Wine cannot be made to fail for real (a folder that root cannot list).
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

enum class TFsCall : uint8_t {
    Open, Read, Write, Close, GetInfo, GetTime, SetTime, SetHandleAttr,
    GetAttr, GetAttrEx, SetAttr, Delete, Move, CreateDir, Recycle,
    FindFirst, FindNext, FolderIdentity, RemoveDir, Flush
};

class TFileSystem;

// An open file; closed (through its layer) when it goes out of scope.
class TFileHandle {
public:
    TFileHandle() = default;
    ~TFileHandle() { Close(); }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return FHandle; }
    const std::wstring& Path() const { return FPath; }
    // Closes now; false (with the last error set) when the close failed. The handle is gone either way.
    bool Close();

private:
    friend class TFileSystem;
    TFileSystem* FFS = nullptr;
    HANDLE FHandle = INVALID_HANDLE_VALUE;
    std::wstring FPath;
};

// An open listing of one folder; closed when it goes out of scope.
class TFindHandle {
public:
    TFindHandle() = default;
    ~TFindHandle() { Close(); }
    TFindHandle(const TFindHandle&) = delete;
    TFindHandle& operator=(const TFindHandle&) = delete;

    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    // The folder listed, with its trailing backslash.
    const std::wstring& Path() const { return FPath; }
    void Close();

private:
    friend class TFileSystem;
    TFileSystem* FFS = nullptr;
    HANDLE FHandle = INVALID_HANDLE_VALUE;
    std::wstring FPath;
    bool FEachEntry = false;  // the layer wants to see every entry
};

// What names one folder whatever path it is reached by.
struct TFileIdentity {
    DWORD Volume = 0;
    uint64_t Index = 0;
    bool operator==(const TFileIdentity& o) const { return Volume == o.Volume && Index == o.Index; }
};

// Windows calls by path or by handle. Failures return false (or INVALID_FILE_ATTRIBUTES) with
// the Windows error code as the thread's last error.
class TFileSystem {
public:
    virtual ~TFileSystem() = default;

    bool Open(TFileHandle& file, const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
              DWORD flags);
    // Opens a file to read it from start to end, shared for reading and writing.
    bool OpenRead(TFileHandle& file, const std::wstring& path);
    virtual bool Read(const TFileHandle& file, void* buf, DWORD size, DWORD& done);
    virtual bool Write(const TFileHandle& file, const void* buf, DWORD size, DWORD& done);
    // What was written reaches the disk (a write the system deferred may fail here).
    virtual bool Flush(const TFileHandle& file);
    // Attributes, times, size and link count; the volume serial number and file index stay 0.
    virtual bool GetInfo(const TFileHandle& file, BY_HANDLE_FILE_INFORMATION& info);
    virtual bool GetTime(const TFileHandle& file, FILETIME& creation, FILETIME& access, FILETIME& write);
    // Times and attributes through the open handle: far cheaper than by path under Wine.
    virtual bool SetTime(const TFileHandle& file, const FILETIME& creation, const FILETIME& access,
                         const FILETIME& write);
    virtual bool SetHandleAttr(const TFileHandle& file, DWORD attributes);
    virtual DWORD GetAttr(const std::wstring& path);
    virtual bool GetAttrEx(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data);
    virtual bool SetAttr(const std::wstring& path, DWORD attributes);
    virtual bool Delete(const std::wstring& path);
    virtual bool Move(const std::wstring& from, const std::wstring& to, DWORD flags);
    virtual bool CreateDir(const std::wstring& path);
    // Removes an empty folder; the system refuses one that holds anything.
    virtual bool RemoveDir(const std::wstring& path);
    // To the recycle bin; the file must be gone afterwards.
    virtual bool Recycle(const std::wstring& path);

    // Lists folder (with its trailing backslash) and gives its first entry; false when it cannot
    // be listed (ERROR_FILE_NOT_FOUND: it has no entry at all).
    bool FindFirst(TFindHandle& find, const std::wstring& folder, WIN32_FIND_DATAW& data);
    // The next entry; false at the end (ERROR_NO_MORE_FILES) or when the listing broke off.
    // The plain listing costs no call of the layer per entry.
    bool FindNext(TFindHandle& find, WIN32_FIND_DATAW& data) {
        return find.FEachEntry ? DoFindNext(find, data) : FindNextFileW(find.FHandle, &data) != 0;
    }
    // The identity of a folder (a link is followed); false when it cannot be opened.
    virtual bool FolderIdentity(const std::wstring& folder, TFileIdentity& id);
    // Where a folder really is, every link on the way resolved: its identity and its final path
    // with one trailing backslash (empty when the system cannot tell it). False when it cannot be
    // opened.
    virtual bool FolderTarget(const std::wstring& folder, TFileIdentity& id, std::wstring& finalPath);

protected:
    virtual HANDLE DoOpen(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
    // Always closes the handle; false when the close reported a failure.
    virtual bool DoClose(HANDLE handle, const std::wstring& path);
    // eachEntry: set to route every FindNext of this listing through DoFindNext.
    virtual HANDLE DoFindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data, bool& eachEntry);
    virtual bool DoFindNext(TFindHandle& find, WIN32_FIND_DATAW& data);
    virtual void DoFindClose(HANDLE handle, const std::wstring& folder);

private:
    friend class TFileHandle;
    friend class TFindHandle;
};

// The real calls.
TFileSystem& DefaultFileSystem();

// The real calls, except those that match a planted failure. Safe to use from several threads.
class TFaultyFileSystem : public TFileSystem {
public:
    TFaultyFileSystem();
    ~TFaultyFileSystem() override;

    // Calls of `call` whose path holds `pathPart` (ignoring case) fail with `code`: after `pass`
    // matching calls succeeded, `times` of them (-1: all). FindFirst and FindNext match the folder
    // listed (with its trailing backslash), handle calls the path the file was opened by.
    void Fail(TFsCall call, const std::wstring& pathPart, DWORD code, int times = -1, int pass = 0);
    void Clear();

    // Listing or opening exactly this path waits while it is held (tests stop a worker at a
    // known place with it).
    void Hold(const std::wstring& path);
    void Release();
    // A call waits at the held path.
    bool HeldReached() const;
    // Makes the real folder link (with its trailing backslash) look like a link to target: it is
    // listed with the reparse-point attribute and has target's identity.
    void Link(const std::wstring& link, const std::wstring& target);
    // How many times exactly this folder was to be listed.
    uint32_t FindFirstCount(const std::wstring& folder) const;

    bool Read(const TFileHandle& file, void* buf, DWORD size, DWORD& done) override;
    bool Write(const TFileHandle& file, const void* buf, DWORD size, DWORD& done) override;
    bool Flush(const TFileHandle& file) override;
    bool GetInfo(const TFileHandle& file, BY_HANDLE_FILE_INFORMATION& info) override;
    bool GetTime(const TFileHandle& file, FILETIME& creation, FILETIME& access, FILETIME& write) override;
    bool SetTime(const TFileHandle& file, const FILETIME& creation, const FILETIME& access,
                 const FILETIME& write) override;
    bool SetHandleAttr(const TFileHandle& file, DWORD attributes) override;
    DWORD GetAttr(const std::wstring& path) override;
    bool GetAttrEx(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data) override;
    bool SetAttr(const std::wstring& path, DWORD attributes) override;
    bool Delete(const std::wstring& path) override;
    bool Move(const std::wstring& from, const std::wstring& to, DWORD flags) override;
    bool CreateDir(const std::wstring& path) override;
    bool RemoveDir(const std::wstring& path) override;
    bool Recycle(const std::wstring& path) override;
    bool FolderIdentity(const std::wstring& folder, TFileIdentity& id) override;
    bool FolderTarget(const std::wstring& folder, TFileIdentity& id, std::wstring& finalPath) override;

protected:
    HANDLE DoOpen(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) override;
    bool DoClose(HANDLE handle, const std::wstring& path) override;
    HANDLE DoFindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data, bool& eachEntry) override;
    bool DoFindNext(TFindHandle& find, WIN32_FIND_DATAW& data) override;

private:
    struct TFault {
        TFsCall Call;
        std::wstring PathPart;  // upper case
        DWORD Code;
        int Times;
        int Pass;
    };
    // True (last error set) when this call is to fail.
    bool Hit(TFsCall call, const std::wstring& path);
    void WaitWhileHeld(const std::wstring& path);
    void MarkLink(const std::wstring& folder, WIN32_FIND_DATAW& data) const;

    mutable std::mutex FLock;
    std::vector<TFault> FFaults;
    std::wstring FHeld;  // upper case
    int FWaiting = 0;
    HANDLE FReleased;
    std::unordered_map<std::wstring, std::wstring> FLinks;  // upper-case link -> target
    std::unordered_map<std::wstring, uint32_t> FFindFirstCounts;
};
