// A file system for tests that fails chosen calls of the engine's workers.
#pragma once

#include "engine/ZANT_unit_FileSys.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

// A TFileSys that fails chosen calls. A rule names the call, the path (compared without regard
// to case, as given to the call) and the error code; FindNext and Read fail after `after`
// successful calls on the handle.
class TFaultFileSys : public TFileSys {
public:
    enum TCall { fcFindFirst, fcFindNext, fcOpenRead, fcRead, fcClose };

    void Fail(TCall call, const std::wstring& path, DWORD code, uint32_t after = 0);
    // Calls that take a path or a handle of a path wait here while the path is held
    // (tests use it to stop a worker at a known place).
    void Hold(const std::wstring& path);
    void Release();
    // A call waits at the held path.
    bool HeldReached() const { return FWaiting.load() > 0; }
    // Makes the folder link (a real folder, path with its trailing backslash) look like a link to
    // target: it is listed with the reparse-point attribute and has target's identity.
    void Link(const std::wstring& link, const std::wstring& target);
    // How many times FindFirst was called for path.
    uint32_t FindFirstCount(const std::wstring& path) const;

    HANDLE FindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data) override;
    BOOL FindNext(HANDLE find, WIN32_FIND_DATAW& data) override;
    void FindClose(HANDLE find) override;
    bool FolderIdentity(const std::wstring& folder, TFileIdentity& id) override;
    HANDLE OpenRead(const std::wstring& path) override;
    BOOL Read(HANDLE file, void* buffer, DWORD bytes, DWORD& got) override;
    BOOL Close(HANDLE file) override;

    ~TFaultFileSys() override;

private:
    struct TRule {
        TCall Call;
        std::wstring Path;
        DWORD Code;
        uint32_t After;
    };
    struct THandleState {
        std::wstring Path;
        uint32_t Calls = 0;
    };
    // Code of the rule for this call and path, 0 when none; after: the rule's count.
    DWORD Rule(TCall call, const std::wstring& upperPath, uint32_t& after) const;
    void WaitWhileHeld(const std::wstring& upperPath);
    void MarkLinks(const std::wstring& upperFolder, WIN32_FIND_DATAW& data) const;

    mutable std::mutex FLock;
    std::vector<TRule> FRules;
    std::unordered_map<HANDLE, THandleState> FHandles;
    std::unordered_map<std::wstring, uint32_t> FFindFirstCounts;
    std::unordered_map<std::wstring, std::wstring> FLinks;  // upper-case link -> target
    std::wstring FHeld;
    std::atomic<int> FWaiting{0};
    HANDLE FReleased = CreateEventW(nullptr, TRUE, TRUE, nullptr);
};
