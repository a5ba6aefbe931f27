// A file-system layer that holds a worker where it opens a file, for tests that must catch a job
// at a known place whatever the file's exact name.
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "engine/ZANT_unit_FileSystem.h"

#include <atomic>
#include <mutex>
#include <string>

// Holds a worker where it opens a file whose path starts with the held text, until released.
class THoldingFs : public TFaultyFileSystem {
public:
    THoldingFs() : FHoldReleased(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~THoldingFs() override {
        Release();
        CloseHandle(FHoldReleased);
    }
    void Hold(const std::wstring& start) {
        std::lock_guard<std::mutex> lock(FHoldLock);
        FHoldStart = UpperCopy(start);
        ResetEvent(FHoldReleased);
    }
    void Release() {
        std::lock_guard<std::mutex> lock(FHoldLock);
        FHoldStart.clear();
        SetEvent(FHoldReleased);
    }
    bool HeldReached() const { return FHoldWaiting > 0; }

protected:
    HANDLE DoOpen(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) override {
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(FHoldLock);
            hold = !FHoldStart.empty() && UpperCopy(path).rfind(FHoldStart, 0) == 0;
        }
        if (hold) {
            ++FHoldWaiting;
            WaitForSingleObject(FHoldReleased, INFINITE);
            --FHoldWaiting;
        }
        return TFaultyFileSystem::DoOpen(path, access, share, disposition, flags);
    }

private:
    std::mutex FHoldLock;
    std::wstring FHoldStart;
    std::atomic<int> FHoldWaiting{0};
    HANDLE FHoldReleased;
};

// The start of a new report's name: the program's temporary name in the report's folder.
inline std::wstring ReportTempStart(const std::wstring& report) {
    return report.substr(0, report.rfind(L'\\') + 1) + L"~tmp~";
}
