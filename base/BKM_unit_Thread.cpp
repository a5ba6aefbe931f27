/*
 * Runs worker threads and carries functions from them to the main thread. Synchronize goes through
 * RunOnMainThread, which sends a message to the hidden window and blocks until SyncWndProc has run
 * the function; PostToMainThread queues a heap copy and returns. The window handle, the main
 * thread's id and the flag that a window once existed are shared atomics that decide whether work
 * runs directly, is handed over or is refused. InitMainThreadSync has to run on the main thread
 * before workers hand anything over.
 */
#include "base/BKM_unit_Thread.h"

#include "base/BKM_BaseFunctions.h"

#include <exception>

// ---------------------------------------------------------------- job control

TJobControl::TJobControl()
    : FPause(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      FResume(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      FStopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      FHeld(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

TJobControl::~TJobControl() {
    // Each TThread holds its control by shared_ptr, so these handles stay open at least as long as
    // the thread object.
    CloseHandle(FPause);
    CloseHandle(FResume);
    CloseHandle(FStopEvent);
    CloseHandle(FHeld);
}

void TJobControl::Stop() {
    // The flag goes first: a worker woken by the event must find Stopped() true, or CheckPause
    // would tell it to go on.
    FStop.store(true, std::memory_order_release);
    SetEvent(FStopEvent);
}

bool TJobControl::CheckPause() {
    if (Stopped()) return false;
    if (FPausePending.exchange(false, std::memory_order_acq_rel) && WaitForSingleObject(FPause, 0) == WAIT_OBJECT_0) {
        HANDLE wake[2] = {FResume, FStopEvent};
        SetEvent(FHeld);
        // Has no timeout: only Resume or Stop ends a pause.
        WaitForMultipleObjects(2, wake, FALSE, INFINITE);
        ResetEvent(FHeld);
        // Both events are manual-reset, and a resume event left set would end the next pause at
        // once.
        ResetEvent(FPause);
        ResetEvent(FResume);
    }
    // Asked again because the wait may have ended by Stop and not by Resume.
    return !Stopped();
}

// ---------------------------------------------------------------- main-thread hand-over

namespace {

constexpr UINT WM_BKM_SYNC = WM_APP + 0x3F01;
constexpr UINT WM_BKM_POSTED = WM_APP + 0x3F02;
constexpr wchar_t kSyncClass[] = L"BKMThreadSyncWindow";

std::atomic<HWND> gSyncWnd{nullptr};
// No thread has the id 0, so IsMainThread is false everywhere before InitMainThreadSync and after
// DoneMainThreadSync.
std::atomic<DWORD> gMainThreadId{0};
// Once a main thread has existed, work is never run on a worker in its place.
std::atomic<bool> gSyncEverMade{false};

// Lives on the stack of RunOnMainThread. Passing its address, and a pointer to the caller's
// function, works because SendMessage does not return before the window procedure has finished.
struct TSyncCall {
    const std::function<void()>* Fn;
    std::exception_ptr Error;
};

LRESULT CALLBACK SyncWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_BKM_SYNC) {
        auto* call = reinterpret_cast<TSyncCall*>(lp);
        // No exception may cross the window procedure: it goes back to the calling thread.
        try {
            (*call->Fn)();
        } catch (...) {
            call->Error = std::current_exception();
        }
        // Tells RunOnMainThread that the work was run, even if it threw; a send that fails answers
        // 0.
        return 1;
    }
    if (msg == WM_BKM_POSTED) {
        // Takes ownership before the call, so the function is freed even when it throws.
        std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(lp));
        // Nobody waits for this work, so an exception has no one to go back to.
        try {
            (*fn)();
        } catch (...) {
        }
        return 0;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

}  // namespace

// The window belongs to the calling thread, which must handle messages for it to answer. One class
// name stands for one proc: a second call with another proc still gets the one registered first.
HWND CreateMessageWindow(const wchar_t* className, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassExW(&wc);  // fails harmlessly when already registered
    return CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

bool InitMainThreadSync() {
    if (gSyncWnd.load()) return true;
    HWND wnd = CreateMessageWindow(kSyncClass, SyncWndProc);
    if (!wnd) return false;
    // Stored before the window, so that a thread which sees the window also finds the id set.
    gMainThreadId.store(GetCurrentThreadId());
    gSyncWnd.store(wnd);
    gSyncEverMade.store(true);
    return true;
}

void DoneMainThreadSync() {
    // The exchange makes a second call harmless. Windows lets only the creating thread destroy a
    // window, so this belongs on the main thread. gSyncEverMade stays set, so late work is refused
    // and not run on a worker.
    HWND wnd = gSyncWnd.exchange(nullptr);
    if (wnd) DestroyWindow(wnd);
    gMainThreadId.store(0);
}

bool IsMainThread() { return gMainThreadId.load() == GetCurrentThreadId(); }

bool RunOnMainThread(const std::function<void()>& fn) {
    if (IsMainThread()) {
        fn();
        return true;
    }
    HWND wnd = gSyncWnd.load();
    if (!wnd) return false;
    TSyncCall call{&fn, nullptr};
    // A window destroyed meanwhile answers 0 at once: the work is then not done.
    if (SendMessageW(wnd, WM_BKM_SYNC, 0, reinterpret_cast<LPARAM>(&call)) != 1) return false;
    // The worker gets the exception as if it had called fn itself; if Execute does not catch it,
    // ThreadProc records it.
    if (call.Error) std::rethrow_exception(call.Error);
    return true;
}

bool PostToMainThread(std::function<void()> fn) {
    if (IsMainThread() || (!gSyncWnd.load() && !gSyncEverMade.load())) {
        fn();
        return true;
    }
    HWND wnd = gSyncWnd.load();
    if (!wnd) return false;
    auto call = std::make_unique<std::function<void()>>(std::move(fn));
    // Ownership passes only when the post succeeds; otherwise the unique_ptr frees the copy. The
    // main thread may already have run and deleted it before release(), which merely forgets the
    // pointer.
    if (!PostMessageW(wnd, WM_BKM_POSTED, 0, reinterpret_cast<LPARAM>(call.get()))) return false;
    call.release();  // the window procedure owns it now
    return true;
}

bool PumpWaitingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Put back so that the outer message loop ends too; messages still waiting are left to
            // that loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

DWORD WaitPumping(HANDLE handle, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    // A WM_QUIT is held back until the wait is over: posted again inside the loop, it would be
    // found again on every round.
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is
            // 32 ms.
            DWORD spent = GetTickCount() - start;
            if (spent >= timeoutMs) break;
            wait = timeoutMs - spent;
        }
        // MWMO_INPUTAVAILABLE also reports messages that were already seen but left in the queue;
        // without it the wait could sleep over them.
        DWORD r = MsgWaitForMultipleObjectsEx(1, &handle, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) {
            if (quit) PostQuitMessage(quitCode);
            return WAIT_OBJECT_0;
        }
        if (r != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Keep it for the outer loop, after the wait.
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (quit) PostQuitMessage(quitCode);
    return WAIT_TIMEOUT;
}

// ---------------------------------------------------------------- threads

TThread::TThread(std::shared_ptr<TJobControl> control)
    : FControl(control ? std::move(control) : std::make_shared<TJobControl>()) {}

TThread::~TThread() {
    if (!FHandle) return;
    StopAndWait();
    CloseHandle(FHandle);
}

void TThread::StopAndWait() {
    if (!FHandle || GetCurrentThreadId() == FThreadID) return;
    // The control may be shared with other threads of the job: only a running thread is stopped.
    if (!Finished()) Terminate();
    if (IsMainThread())
        WaitPumping(FHandle);
    else
        WaitForSingleObject(FHandle, INFINITE);
}

bool TThread::Resume() {
    if (FHandle) return true;
    // Created suspended so that the handle and the priority are in place before Execute begins. On
    // failure FHandle stays null and Resume may be tried again.
    HANDLE h = CreateThread(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &FThreadID);
    if (!h) return false;
    FHandle = h;
    if (FPriority != THREAD_PRIORITY_NORMAL) SetThreadPriority(h, FPriority);
    // From here a self-freeing thread may be gone at any moment: touch nothing of it.
    ResumeThread(h);
    return true;
}

int TThread::WaitFor() {
    // A thread never started, or one asking about itself, gets the present ReturnValue without
    // waiting.
    if (!FHandle || GetCurrentThreadId() == FThreadID) return ReturnValue;
    if (IsMainThread())
        WaitPumping(FHandle);
    else
        WaitForSingleObject(FHandle, INFINITE);
    return ReturnValue;
}

void TThread::SetPriority(int priority) {
    // Remembered even before the start; Resume applies it then.
    FPriority = priority;
    if (FHandle && !Finished()) SetThreadPriority(FHandle, priority);
}

void TThread::Synchronize(const std::function<void()>& fn) {
    // Without a main-thread window (tools and tests with no windows) the work runs here.
    if (!RunOnMainThread(fn) && !gSyncEverMade.load()) fn();
}

DWORD WINAPI TThread::ThreadProc(void* self) {
    auto* t = static_cast<TThread*>(self);
    try {
        t->Execute();
    } catch (const std::exception& e) {
        t->FailedByException = true;
        t->ExceptionText = Utf8ToWide(std::string(e.what()));
    } catch (...) {
        t->FailedByException = true;
        t->ExceptionText = L"unknown exception";
    }
    // Copied first, so that after FFinished is set nothing of the object is used but its deletion.
    // The release store pairs with the acquire in Finished(): whoever sees true also sees
    // ReturnValue and the exception fields.
    bool freeIt = t->FreeOnTerminate;
    t->FFinished.store(true, std::memory_order_release);
    // The destructor runs on this very thread, where StopAndWait sees its own thread id and
    // returns instead of waiting for itself.
    if (freeIt) delete t;
    return 0;
}
