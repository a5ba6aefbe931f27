#include "base/BKM_unit_Thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

class TFnThread : public TThread {
public:
    explicit TFnThread(std::function<void(TFnThread&)> body, std::shared_ptr<TJobControl> control = nullptr)
        : TThread(std::move(control)), FBody(std::move(body)) {}
    ~TFnThread() override { StopAndWait(); }
    using TThread::CheckPause;
    using TThread::Synchronize;

protected:
    void Execute() override { FBody(*this); }

private:
    std::function<void(TFnThread&)> FBody;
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
        self.Synchronize([] { throw std::runtime_error("in the main thread"); });
        after = true;
    });
    t.Resume();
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
    t.Resume();
    t.WaitFor();
    EXPECT_FALSE(ran);
}

TEST(Thread, WatcherFreesItsWorkerAndItself) {
    SyncWindow sync;
    static std::atomic<int> alive{0};
    struct Counted : TFnThread {
        using TFnThread::TFnThread;
        ~Counted() override { --alive; }
    };
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto* worker = new Counted([](TFnThread&) { Sleep(20); });
    ++alive;
    auto* watcher = new Counted([worker, done](TFnThread&) {
        worker->Resume();
        worker->WaitFor();
        delete worker;
        SetEvent(done);
    });
    ++alive;
    watcher->FreeOnTerminate = true;
    watcher->Resume();
    EXPECT_EQ(WaitPumping(done, 5000), WAIT_OBJECT_0);
    for (int i = 0; i < 100 && alive.load() != 0; ++i) Sleep(10);
    EXPECT_EQ(alive.load(), 0);
    CloseHandle(done);
}

TEST(Thread, PauseResumeAndStopThroughTheControl) {
    auto control = std::make_shared<TJobControl>();
    std::atomic<int> steps{0};
    auto* t = new TFnThread(
        [&](TFnThread& self) {
            while (self.CheckPause()) {
                ++steps;
                Sleep(1);
            }
        },
        control);
    t->Resume();
    while (steps.load() < 5) Sleep(1);

    // Timing-free checks: a loaded machine may leave the worker unscheduled for a while. settle
    // waits until the count has stood still for 200 ms (10 s at most).
    auto settle = [&] {
        int last = steps.load();
        for (int quiet = 0, spent = 0; quiet < 20 && spent < 1000; ++spent) {
            Sleep(10);
            int now = steps.load();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
        return last;
    };
    auto movesPast = [&](int mark) {
        for (int i = 0; i < 1000 && steps.load() <= mark; ++i) Sleep(10);
        return steps.load() > mark;
    };

    control->Pause();
    int atPause = settle();
    Sleep(100);
    EXPECT_EQ(steps.load(), atPause);

    control->Resume();
    EXPECT_TRUE(movesPast(atPause));

    // A stop reaches a paused worker too.
    control->Pause();
    Sleep(20);
    control->Stop();
    t->WaitFor();
    EXPECT_TRUE(t->Finished());
    delete t;

    // The thread is gone; the control that outlives it takes late calls harmlessly.
    control->Pause();
    control->Resume();
    control->Stop();
    EXPECT_TRUE(control->Stopped());
}

TEST(Thread, DestroyingARunningThreadStopsAndWaitsForIt) {
    std::atomic<bool> ended{false};
    {
        TFnThread t([&](TFnThread& self) {
            while (!self.Terminated()) Sleep(1);
            ended = true;
        });
        t.Resume();
        Sleep(10);
    }
    EXPECT_TRUE(ended.load());
}

TEST(Thread, WaitPumpingTimesOutAndKeepsQuit) {
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    PostQuitMessage(3);
    EXPECT_EQ(WaitPumping(never, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    CloseHandle(never);
}

}  // namespace
