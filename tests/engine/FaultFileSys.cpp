/*
 * Wraps the TFileSys calls so that a test can make chosen paths fail, block or look like links,
 * and passes everything else on to the real implementation. Rules, the held path, links and
 * counters are matched on the UpperCopy form of a path. FindFirst and OpenRead record each handle
 * they return in FHandles, which is how the later calls, given only a handle, find the path again.
 * FLock guards this shared state and is released before any wait or real file call.
 */
#include "tests/engine/FaultFileSys.h"

#include "base/BKM_BaseFunctions.h"

// ---------------------------------------------------------------- faults

TFaultFileSys::~TFaultFileSys() { CloseHandle(FReleased); }

void TFaultFileSys::Fail(TCall call, const std::wstring& path, DWORD code, uint32_t after) {
    std::lock_guard<std::mutex> lock(FLock);
    // The after value matters only for FindNext and Read; the other calls fail from the first
    // attempt. Rules accumulate, and an earlier one for the same call and path wins.
    FRules.push_back({call, UpperCopy(path), code, after});
}

void TFaultFileSys::Hold(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(FLock);
    // Only one path is held at a time, so a second Hold replaces the first.
    FHeld = UpperCopy(path);
    ResetEvent(FReleased);
}

void TFaultFileSys::Release() {
    std::lock_guard<std::mutex> lock(FLock);
    FHeld.clear();
    SetEvent(FReleased);
}

void TFaultFileSys::Link(const std::wstring& link, const std::wstring& target) {
    std::lock_guard<std::mutex> lock(FLock);
    FLinks[UpperCopy(link)] = target;
}

void TFaultFileSys::MarkLinks(const std::wstring& upperFolder, WIN32_FIND_DATAW& data) const {
    if (FLinks.count(upperFolder + UpperCopy(data.cFileName) + L"\\"))
        data.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
}

bool TFaultFileSys::FolderIdentity(const std::wstring& folder, TFileIdentity& id) {
    std::wstring target;
    {
        std::lock_guard<std::mutex> lock(FLock);
        auto it = FLinks.find(UpperCopy(folder));
        if (it != FLinks.end()) target = it->second;
    }
    // Only one hop is followed: a target that is itself a link is not looked up again.
    return TFileSys::FolderIdentity(target.empty() ? folder : target, id);
}

uint32_t TFaultFileSys::FindFirstCount(const std::wstring& path) const {
    std::lock_guard<std::mutex> lock(FLock);
    auto it = FFindFirstCounts.find(UpperCopy(path));
    return it == FFindFirstCounts.end() ? 0 : it->second;
}

// Caller must hold FLock. Zero means no fault, and after is then left untouched.
DWORD TFaultFileSys::Rule(TCall call, const std::wstring& upperPath, uint32_t& after) const {
    for (const TRule& r : FRules)
        if (r.Call == call && r.Path == upperPath) {
            after = r.After;
            return r.Code;
        }
    return 0;
}

void TFaultFileSys::WaitWhileHeld(const std::wstring& upperPath) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (FHeld.empty() || FHeld != upperPath) return;
        }
        ++FWaiting;
        // Waits without FLock, since Release needs that lock to signal. The loop then checks
        // again, because another Hold may have begun meanwhile.
        WaitForSingleObject(FReleased, INFINITE);
        --FWaiting;
    }
}

HANDLE TFaultFileSys::FindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data) {
    const std::wstring upper = UpperCopy(folder);
    WaitWhileHeld(upper);
    DWORD code;
    {
        std::lock_guard<std::mutex> lock(FLock);
        // Counted before the rule is applied, so attempts that fail are included.
        ++FFindFirstCounts[upper];
        uint32_t after = 0;
        code = Rule(fcFindFirst, upper, after);
    }
    if (code) {
        SetLastError(code);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = TFileSys::FindFirst(folder, data);
    if (h != INVALID_HANDLE_VALUE) {
        std::lock_guard<std::mutex> lock(FLock);
        FHandles[h] = {upper, 0};
        MarkLinks(upper, data);
    }
    return h;
}

BOOL TFaultFileSys::FindNext(HANDLE find, WIN32_FIND_DATAW& data) {
    DWORD code = 0;
    {
        std::lock_guard<std::mutex> lock(FLock);
        auto it = FHandles.find(find);
        if (it != FHandles.end()) {
            uint32_t after = 0;
            DWORD c = Rule(fcFindNext, it->second.Path, after);
            // With after = 2, Calls values 0 and 1 pass and the third call fails. The count keeps
            // rising, so later calls on this handle fail too.
            if (c && it->second.Calls >= after) code = c;
            ++it->second.Calls;
        }
    }
    if (code) {
        SetLastError(code);
        return FALSE;
    }
    if (!TFileSys::FindNext(find, data)) return FALSE;
    std::lock_guard<std::mutex> lock(FLock);
    // Looked up afresh because the lock was dropped during the real call and the map may have
    // changed.
    auto it = FHandles.find(find);
    if (it != FHandles.end()) MarkLinks(it->second.Path, data);
    return TRUE;
}

void TFaultFileSys::FindClose(HANDLE find) {
    {
        std::lock_guard<std::mutex> lock(FLock);
        // Erased before the real close: once closed, the handle value can be reused by another
        // thread, whose new entry would otherwise be removed.
        FHandles.erase(find);
    }
    TFileSys::FindClose(find);
}

HANDLE TFaultFileSys::OpenRead(const std::wstring& path) {
    const std::wstring upper = UpperCopy(path);
    WaitWhileHeld(upper);
    DWORD code;
    {
        std::lock_guard<std::mutex> lock(FLock);
        uint32_t after = 0;
        code = Rule(fcOpenRead, upper, after);
    }
    if (code) {
        SetLastError(code);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = TFileSys::OpenRead(path);
    if (h != INVALID_HANDLE_VALUE) {
        std::lock_guard<std::mutex> lock(FLock);
        FHandles[h] = {upper, 0};
    }
    return h;
}

BOOL TFaultFileSys::Read(HANDLE file, void* buffer, DWORD bytes, DWORD& got) {
    DWORD code = 0;
    {
        std::lock_guard<std::mutex> lock(FLock);
        auto it = FHandles.find(file);
        if (it != FHandles.end()) {
            uint32_t after = 0;
            DWORD c = Rule(fcRead, it->second.Path, after);
            if (c && it->second.Calls >= after) code = c;
            ++it->second.Calls;
        }
    }
    if (code) {
        got = 0;
        SetLastError(code);
        return FALSE;
    }
    return TFileSys::Read(file, buffer, bytes, got);
}

BOOL TFaultFileSys::Close(HANDLE file) {
    DWORD code = 0;
    {
        std::lock_guard<std::mutex> lock(FLock);
        auto it = FHandles.find(file);
        if (it != FHandles.end()) {
            uint32_t after = 0;
            code = Rule(fcClose, it->second.Path, after);
            FHandles.erase(it);
        }
    }
    // The real handle is closed even when a fault is injected, so the test leaks nothing; the
    // error code is set afterwards so that this call cannot overwrite it.
    BOOL ok = TFileSys::Close(file);
    if (code) {
        SetLastError(code);
        return FALSE;
    }
    return ok;
}
