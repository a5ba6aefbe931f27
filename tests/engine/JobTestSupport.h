// Fixtures for the job tests: a window that records the messages the jobs send it, and helpers
// that wait for a job's end while handling messages, as the main window does.
#pragma once

#include "engine/ZANT_unit_FileSystem.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

struct TRecordedMessage {
    UINT Msg;
    WPARAM Code;
    LPARAM LParam;
    bool Sent;  // came by SendMessage (the worker waited)
};

class TMessageRecorder {
public:
    TMessageRecorder();
    ~TMessageRecorder();
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

    HWND Handle() const { return FWnd; }
    const std::vector<TRecordedMessage>& Messages() const { return FMessages; }
    // The codes of one message number, in order of arrival.
    std::vector<WPARAM> Codes(UINT msg) const;
    size_t CountOf(UINT msg, WPARAM code) const;
    // Handles messages until a message with this number and code has come, or timeoutMs passed.
    bool WaitFor(UINT msg, WPARAM code, DWORD timeoutMs = 30000);
    // Runs for every message as it arrives (on the main thread), after it was recorded.
    std::function<void(const TRecordedMessage&)> OnMessage;
    // When set, gives the result of every message (a sent question gets its answer from it).
    std::function<LRESULT(const TRecordedMessage&)> Answer;

private:
    static LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    HWND FWnd = nullptr;
    std::vector<TRecordedMessage> FMessages;
};

// Writes a file through the host's shell, under exactly the given name: Wine would open an existing
// file whose name differs only in case instead. folder is a Windows path; name and bytes plain ASCII.
bool HostWriteFile(const std::wstring& folder, const std::string& name, const std::string& bytes);

class TDoRun;
class TScanSet;
class TScanData;

// Empties the run's store, runs a compare scan of set to its end message (received by wnd),
// frees the scan's slot and builds the grid rows, as the main window does. False on any failure.
bool CompareToEnd(TDoRun& run, const TScanSet& set, TMessageRecorder& wnd);

// Handles messages until pred() holds or timeoutMs passed.
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs = 30000);

// Reading a file whose path holds Part throws, as a fault nobody foresaw would.
struct TThrowingFileSystem : TFaultyFileSystem {
    std::wstring Part;
    bool Read(const TFileHandle& file, void* buf, DWORD size, DWORD& done) override {
        if (file.Path().find(Part) != std::wstring::npos) throw std::runtime_error("read broke");
        return TFaultyFileSystem::Read(file, buf, size, done);
    }
};

// Refuses every message, as a full queue would: put into PostFinishedCall, it loses the end message.
BOOL WINAPI RefuseEndMessage(HWND, UINT, WPARAM, LPARAM);
