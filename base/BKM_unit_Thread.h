// Worker threads and the hand-over of work to the main thread.
//
// A TThread is created suspended and started by Resume. Terminate only asks: the worker looks at
// Terminated() between steps. A thread that frees itself (FreeOnTerminate) must not be touched
// after Resume by anyone else; a thread that does not is waited for and deleted by its owner.
//
// Pausing, resuming and stopping go through a TJobControl that the owner may keep after the
// thread is gone, so a late Pause or Terminate does nothing instead of touching a freed object.
//
// Synchronize runs a function on the main thread (the thread that called InitMainThreadSync) by a
// SendMessage to a hidden message-only window and waits for it to finish. A main thread that waits
// for a worker must pump sent messages meanwhile (WaitPumping), or both wait for ever.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// Pause, resume and stop of one job. Pause and resume are two manual-reset events: a worker that
// finds the pause event set waits for the resume event (or a stop) and then resets both.
class TJobControl {
public:
    TJobControl();
    ~TJobControl();
    TJobControl(const TJobControl&) = delete;
    TJobControl& operator=(const TJobControl&) = delete;

    void Pause() {
        // The event first: a worker that sees the flag finds the event set.
        SetEvent(FPause);
        FPausePending.store(true, std::memory_order_release);
    }
    void Resume() { SetEvent(FResume); }
    void Stop();
    bool Stopped() const { return FStop.load(std::memory_order_acquire); }
    bool PauseRequested() const { return WaitForSingleObject(FPause, 0) == WAIT_OBJECT_0; }
    // Called by the worker between steps. Returns false when the job is to stop.
    bool CheckPause();
    HANDLE StopEvent() const { return FStopEvent; }
    // Set while a worker waits in CheckPause, so a waiter knows the job holds still.
    HANDLE HeldEvent() const { return FHeld; }

private:
    HANDLE FPause;
    HANDLE FResume;
    HANDLE FStopEvent;
    HANDLE FHeld;
    std::atomic<bool> FStop{false};
    // Lets CheckPause skip the event test (a call into the kernel) while no pause was asked.
    std::atomic<bool> FPausePending{false};
};

class TThread {
public:
    explicit TThread(std::shared_ptr<TJobControl> control = nullptr);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts the thread; a second call does nothing. False when the thread could not be made.
    bool Resume();
    void Terminate() { FControl->Stop(); }
    bool Terminated() const { return FControl->Stopped(); }
    // Waits for the end of the thread (not from the thread itself); returns ReturnValue.
    int WaitFor();
    bool Started() const { return FHandle != nullptr; }
    bool Finished() const { return FFinished.load(std::memory_order_acquire); }
    void SetPriority(int priority);

    HANDLE Handle() const { return FHandle; }
    DWORD ThreadID() const { return FThreadID; }
    const std::shared_ptr<TJobControl>& Control() const { return FControl; }

    bool FreeOnTerminate = false;
    int ReturnValue = 0;
    // Set when Execute ended by an exception; the text says what it was.
    bool FailedByException = false;
    std::wstring ExceptionText;

protected:
    virtual void Execute() = 0;
    // Runs fn on the main thread and waits for it. Runs it at once when called on the main thread.
    void Synchronize(const std::function<void()>& fn);
    // Waits while the pause event is set; false when the thread is to stop.
    bool CheckPause() { return FControl->CheckPause(); }
    // For destructors of derived classes whose members the running Execute uses: stop the thread
    // and wait for it before those members go.
    void StopAndWait();

private:
    static DWORD WINAPI ThreadProc(void* self);

    std::shared_ptr<TJobControl> FControl;
    HANDLE FHandle = nullptr;
    DWORD FThreadID = 0;
    int FPriority = THREAD_PRIORITY_NORMAL;
    std::atomic<bool> FFinished{false};
};

// A hidden message-only window of the calling thread, its class registered on first use; null
// when it cannot be made.
HWND CreateMessageWindow(const wchar_t* className, WNDPROC proc);

// Creates the hidden window of the hand-over on the calling thread, which becomes the main thread.
// Safe to call again; returns false when the window cannot be made.
bool InitMainThreadSync();
void DoneMainThreadSync();
bool IsMainThread();
// Runs fn on the main thread and waits for it (directly when already there). Does nothing and
// returns false when there is no main-thread window.
bool RunOnMainThread(const std::function<void()>& fn);
// Hands fn to the main thread without waiting for it (runs it directly when already there, or
// when no main thread was ever made). False when it cannot be handed over: fn is then not run.
// Work still queued when the main-thread window goes is dropped with it.
bool PostToMainThread(std::function<void()> fn);

// Waits for a handle while handling sent and posted messages of the calling thread.
// Returns WAIT_OBJECT_0 when it was signalled, WAIT_TIMEOUT after timeoutMs (INFINITE allowed).
DWORD WaitPumping(HANDLE handle, DWORD timeoutMs = INFINITE);
// Handles the messages waiting for this thread; false when WM_QUIT was among them.
bool PumpWaitingMessages();
