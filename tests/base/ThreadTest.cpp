/*
 * Runs real worker threads through TThread and TJobControl and checks what the main thread sees of
 * them. A test passes a lambda to TFnThread, starts it with Resume, then waits on a handle, an
 * event or WaitFor before it reads what the lambda wrote. Where a worker calls Synchronize, the
 * main thread has to pump messages for the call to run, through the window that SyncWindow opens.
 * Variables the lambdas capture are declared ahead of the thread, so they outlive it.
 */
#include "base/BKM_unit_Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

class TFnThread : public TThread {
public:
    explicit TFnThread(std::function<void(TFnThread&)> body, std::shared_ptr<TJobControl> control = nullptr)
        : TThread(std::move(control)), FBody(std::move(body)) {}
    // The stop has to happen here: FBody is destroyed right after this body, and a worker still
    // inside Execute would be running a dead function.
    ~TFnThread() override { StopAndWait(); }
    using TThread::CheckPause;
    using TThread::Synchronize;

protected:
    void Execute() override { FBody(*this); }

private:
    std::function<void(TFnThread&)> FBody;
};

// Bounds every wait of these tests: a worker that never comes fails the test instead of hanging it.
constexpr DWORD kBound = 10000;

// A manual-reset event that is closed with the guard.
struct TEvent {
    TEvent() : H(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~TEvent() { CloseHandle(H); }
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;
    bool Wait() const { return WaitForSingleObject(H, kBound) == WAIT_OBJECT_0; }
    HANDLE H;
};

struct SyncWindow {
    SyncWindow() { EXPECT_TRUE(InitMainThreadSync()); }
    ~SyncWindow() { DoneMainThreadSync(); }
};

TEST(Thread, SynchronizeRunsOnTheMainThreadWhileItPumps) {
    SyncWindow sync;
    const DWORD mainId = GetCurrentThreadId();
    std::vector<DWORD> ranOn;
    TFnThread t([&](TFnThread& self) {
        // ranOn needs no lock: the calls run one after another on the main thread, which reads the
        // vector after WaitFor has returned.
        for (int i = 0; i < 3; ++i) self.Synchronize([&] { ranOn.push_back(GetCurrentThreadId()); });
        self.ReturnValue = 7;
    });
    ASSERT_TRUE(t.Resume());
    EXPECT_EQ(t.WaitFor(), 7);
    EXPECT_TRUE(t.Finished());
    ASSERT_EQ(ranOn.size(), 3u);
    for (DWORD id : ranOn) EXPECT_EQ(id, mainId);
}

TEST(Thread, AnExceptionEndsTheWorkerAndIsReported) {
    SyncWindow sync;
    bool after = false;
    TFnThread t([&](TFnThread& self) {
        // The throw happens on the main thread but has to surface from Synchronize in the worker,
        // so that the next line is not reached.
        self.Synchronize([] { throw std::runtime_error("in the main thread"); });
        after = true;
    });
    ASSERT_TRUE(t.Resume());
    ASSERT_EQ(WaitPumping(t.Handle(), kBound), WAIT_OBJECT_0);
    t.WaitFor();
    EXPECT_TRUE(t.FailedByException);
    EXPECT_EQ(t.ExceptionText, L"in the main thread");
    EXPECT_FALSE(after);
}

TEST(Thread, SynchronizeAfterTheMainWindowIsGoneRunsNothing) {
    SyncWindow sync;
    DoneMainThreadSync();
    bool ran = false;
    TFnThread t([&](TFnThread& self) { self.Synchronize([&] { ran = true; }); });
    ASSERT_TRUE(t.Resume());
    // A plain wait that pumps nothing: the worker has to end without the main thread's help.
    ASSERT_EQ(WaitForSingleObject(t.Handle(), kBound), WAIT_OBJECT_0);
    EXPECT_FALSE(ran);
}

TEST(Thread, WatcherFreesItsWorkerAndItself) {
    SyncWindow sync;
    // Static because the methods of a local struct cannot use the function's automatic variables.
    static std::atomic<int> alive{0};
    static TEvent allGone;
    struct Counted : TFnThread {
        using TFnThread::TFnThread;
        ~Counted() override {
            if (--alive == 0) SetEvent(allGone.H);
        }
    };
    std::atomic<bool> workerStarted{false};
    auto* worker = new Counted([](TFnThread&) { Sleep(20); });
    // Both counts are raised before the watcher starts, so alive goes 2, 1, 0 and allGone is set
    // by the last destructor alone.
    ++alive;
    auto* watcher = new Counted([worker, &workerStarted](TFnThread&) {
        workerStarted = worker->Resume();
        worker->WaitFor();
        delete worker;
    });
    ++alive;
    watcher->FreeOnTerminate = true;
    ASSERT_TRUE(watcher->Resume());
    // The watcher deletes itself last, after the worker.
    EXPECT_EQ(WaitPumping(allGone.H, kBound), WAIT_OBJECT_0);
    EXPECT_TRUE(workerStarted.load());
    EXPECT_EQ(alive.load(), 0);
}

TEST(Thread, PauseResumeAndStopThroughTheControl) {
    auto control = std::make_shared<TJobControl>();
    std::atomic<int> steps{0};
    TEvent fiveSteps, stepped;
    auto t = std::make_unique<TFnThread>(
        [&](TFnThread& self) {
            while (self.CheckPause()) {
                if (++steps == 5) SetEvent(fiveSteps.H);
                SetEvent(stepped.H);
                Sleep(1);
            }
        },
        control);
    ASSERT_TRUE(t->Resume());
    ASSERT_TRUE(fiveSteps.Wait());

    // Held in the pause, the worker takes no step, however long one looks.
    control->Pause();
    ASSERT_EQ(WaitForSingleObject(control->HeldEvent(), kBound), WAIT_OBJECT_0);
    const int atPause = steps.load();
    // Reset once the hold is confirmed, as the manual-reset event is still set from earlier steps.
    // With sleeps of 1 ms, a worker that was not held would set it again well within the 50 ms.
    ResetEvent(stepped.H);
    EXPECT_EQ(WaitForSingleObject(stepped.H, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(steps.load(), atPause);

    control->Resume();
    // The worker raises steps before it sets the event, so a wait that succeeds means a count
    // above atPause.
    ASSERT_TRUE(stepped.Wait());
    EXPECT_GT(steps.load(), atPause);

    // A stop reaches a paused worker too.
    control->Pause();
    ASSERT_EQ(WaitForSingleObject(control->HeldEvent(), kBound), WAIT_OBJECT_0);
    control->Stop();
    ASSERT_EQ(WaitForSingleObject(t->Handle(), kBound), WAIT_OBJECT_0);
    EXPECT_TRUE(t->Finished());
    EXPECT_EQ(WaitForSingleObject(control->HeldEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    t.reset();

    // The thread is gone; the control that outlives it takes late calls harmlessly.
    control->Pause();
    control->Resume();
    control->Stop();
    EXPECT_TRUE(control->Stopped());
}

TEST(Thread, DestroyingARunningThreadStopsAndWaitsForIt) {
    std::atomic<bool> ended{false};
    TEvent started;
    {
        TFnThread t([&](TFnThread& self) {
            SetEvent(started.H);
            // Only the stop ends this wait: the bound is there so a lost stop fails, not hangs.
            ended = WaitForSingleObject(self.Control()->StopEvent(), kBound) == WAIT_OBJECT_0;
        });
        ASSERT_TRUE(t.Resume());
        // Without this wait the destructor could stop the thread before its body had begun, and
        // ended would stay false.
        ASSERT_TRUE(started.Wait());
    }
    EXPECT_TRUE(ended.load());
}

TEST(Thread, WaitPumpingTimesOutAndKeepsQuit) {
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Queued ahead of the wait, which must neither end early on it nor swallow it.
    PostQuitMessage(3);
    EXPECT_EQ(WaitPumping(never, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    MSG msg;
    // Takes the message out as well, so it cannot reach the message loop of a later test.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    CloseHandle(never);
}

}  // namespace
