/*
 * Tests timers that a background service fires. An OnTimer handler runs on the service's thread,
 * whereas an OnSynchronizeTimer procedure runs on the main thread and gets its turn only while
 * that thread serves its queue, which is what the two pump helpers do. Data shared with handlers
 * is therefore atomic or under a lock. The fixture starts the service before each of its tests and
 * stops it afterwards; the last test stands outside the fixture because it needs the service
 * absent.
 */
#include "shell/timer_manager.h"

#include "rtl/exceptions.h"
#include "rtl/threading.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

using namespace std::chrono_literals;

// Error reports of the failing timers go to a folder of the test's own.
class TimerManagerTest : public TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
        // Comes last, when the home folder is set up and the main thread is known, as the timers
        // depend on both.
        TTimerManager::Start();
    }
    void TearDown() override {
        // The service stops before the folder goes, so no timer can still report into it.
        TTimerManager::Stop();
        TTempHomeFolderTest::TearDown();
    }
    // Serves the main thread's queue for a while.
    static void PumpFor(std::chrono::milliseconds aTime) {
        const auto end = std::chrono::steady_clock::now() + aTime;
        while (std::chrono::steady_clock::now() < end) {
            TMainThreadQueue::CheckSynchronize(5);
        }
    }
    // Serves the main thread's queue until the condition holds (at most 5 s, for a loaded machine).
    template <class F> static bool PumpUntil(F aCondition) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        // The condition is tested before the time, so one that already holds succeeds without
        // serving the queue.
        while (!aCondition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            TMainThreadQueue::CheckSynchronize(5);
        }
        return true;
    }
};

TEST_F(TimerManagerTest, DueTimersFireLastEnabledFirstAndIntervalZeroEveryPass) {
    std::mutex lock;
    std::vector<char> fired;
    TThreadedTimer a;
    TThreadedTimer b;
    TThreadedTimer every;
    a.SetInterval(120);
    b.SetInterval(120);
    every.SetInterval(0);
    std::atomic<int> passes{0};
    a.SetOnTimer([&](TThreadedTimer*) {
        std::lock_guard<std::mutex> guard(lock);
        fired.push_back('a');
    });
    b.SetOnTimer([&](TThreadedTimer*) {
        std::lock_guard<std::mutex> guard(lock);
        fired.push_back('b');
    });
    every.SetOnTimer([&](TThreadedTimer*) { ++passes; });
    a.SetEnabled(true);
    b.SetEnabled(true);
    every.SetEnabled(true);
    // Shorter than the interval of 120, so neither a nor b may have fired yet, although the
    // interval-0 timer is already running.
    std::this_thread::sleep_for(90ms);
    {
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_TRUE(fired.empty());
    }
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return fired.size() >= 2 && passes.load() >= 3;
    }));
    // The timers are switched off before the lock is taken, so a handler still under way can get
    // the lock and finish.
    a.SetEnabled(false);
    b.SetEnabled(false);
    every.SetEnabled(false);
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_GE(fired.size(), 2u);
    // Both become due together and b was enabled last, so it goes first.
    EXPECT_EQ(fired[0], 'b');
    EXPECT_EQ(fired[1], 'a');
    EXPECT_GE(passes.load(), 3);
}

TEST_F(TimerManagerTest, DestroyingAFiringTimerWaitsAndATimerMayStopItself) {
    std::atomic<bool> inHandler{false};
    std::atomic<bool> handlerDone{false};
    auto timer = std::make_unique<TThreadedTimer>();
    timer->SetInterval(0);
    timer->SetOnTimer([&](TThreadedTimer*) {
        inHandler = true;
        std::this_thread::sleep_for(150ms);
        handlerDone = true;
    });
    timer->SetEnabled(true);
    // Waits until the handler is inside its 150 ms sleep, so that the timer is destroyed in the
    // middle of a call.
    while (!inHandler) {
        std::this_thread::sleep_for(1ms);
    }
    // Returns only when the handler has finished. Otherwise handlerDone would still be false here,
    // and the handler would go on with its timer gone.
    timer.reset();
    EXPECT_TRUE(handlerDone.load());

    std::atomic<int> count{0};
    TThreadedTimer self;
    self.SetInterval(0);
    self.SetOnTimer([&](TThreadedTimer* aSender) {
        ++count;
        // Called from the timer's own handler, so disabling must not wait for that handler to end.
        aSender->SetEnabled(false);
    });
    self.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return count.load() >= 1; }));
    // With interval 0 a timer that was still active would fire on each pass in this time, so a
    // count of 1 shows it has stopped.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(count.load(), 1);
}

TEST_F(TimerManagerTest, MainThreadProcedureRunsThereAndARaisingOneDropsItsTimer) {
    std::atomic<int> onMain{0};
    std::atomic<int> handler{0};
    TThreadedTimer timer;
    timer.SetInterval(0);
    timer.SetOnSynchronizeTimer([&] {
        EXPECT_TRUE(TMainThreadQueue::IsMainThread());
        // True for the second call alone, so calls after the timer is revived do not raise again.
        if (++onMain == 2) {
            throw Exception(u"boom");
        }
    });
    timer.SetOnTimer([&](TThreadedTimer*) {
        ++handler;
        throw Exception(u"handler failure is swallowed");
    });
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return onMain.load() >= 2; }));
    PumpFor(150ms);
    EXPECT_EQ(onMain.load(), 2);
    // The procedure comes before the handler in a pass. In the first pass both run and the
    // handler's exception does no harm; in the second the procedure raises, the timer is dropped
    // and the handler is not reached.
    EXPECT_EQ(handler.load(), 1);
    // Dropped, yet still enabled: enabling again changes nothing, another property brings it back.
    EXPECT_TRUE(timer.Enabled());
    timer.SetEnabled(true);
    PumpFor(100ms);
    EXPECT_EQ(onMain.load(), 2);
    // The new interval puts the timer back in service, and the third call of the procedure ends
    // the wait.
    timer.SetInterval(1);
    EXPECT_TRUE(PumpUntil([&] { return onMain.load() > 2; }));
    timer.SetEnabled(false);
}

TEST_F(TimerManagerTest, MainThreadProcedureMayDisableItsTimer) {
    std::atomic<int> onMain{0};
    TThreadedTimer timer;
    timer.SetInterval(0);
    timer.SetOnSynchronizeTimer([&] {
        ++onMain;
        // Disables the timer while its own call is still in progress. That call must return
        // normally, and no further one may follow.
        timer.SetEnabled(false);
    });
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return onMain.load() >= 1; }));
    PumpFor(150ms);
    EXPECT_EQ(onMain.load(), 1);
}

TEST(TimerManagerAbsent, EnablingWithoutTheServiceHasNoEffect) {
    // A service left running by an earlier test would make the timer fire, so this is checked
    // first.
    ASSERT_FALSE(TTimerManager::Running());
    std::atomic<int> count{0};
    TThreadedTimer timer;
    timer.SetInterval(0);
    timer.SetOnTimer([&](TThreadedTimer*) { ++count; });
    timer.SetEnabled(true);
    // Long enough for a timer with interval 0 to fire if anything were serving it.
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(count.load(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
