/*
 * Checks events and the main thread's call queue with real threads. The thread that runs the tests
 * plays the main thread: the fixture registers it, workers hand it calls through Synchronize,
 * which waits, or Queue, which doesn't, and CheckSynchronize runs them. The queue is static and
 * outlives a test, so the fixture empties it beforehand and removes the wake-up callback
 * afterwards. Plain variables written by a worker are read only after the worker has been joined.
 */
#include "rtl/exceptions.h"
#include "rtl/threading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Serves the main thread's queue until the worker has finished, then joins it.
void ThreadingPumpUntilDone(std::thread& worker, const std::atomic<bool>& done) {
    // Joining at once would deadlock, since a worker inside Synchronize waits for this thread to
    // run its call. The wait of 10 ms is bounded so that the flag is looked at again even when no
    // further call arrives. The worker has to set the flag on its way out, or the loop doesn't
    // end.
    while (!done.load()) {
        TMainThreadQueue::CheckSynchronize(10);
    }
    worker.join();
}

} // namespace

class MainThreadQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the first CheckSynchronize, which refuses a thread that isn't the
        // main one.
        TMainThreadQueue::InitMainThread();
        // Runs whatever an earlier test left queued. The result is true as long as something was
        // run.
        while (TMainThreadQueue::CheckSynchronize(0)) {
        }
    }
    // A callback may capture a test's local variables by reference, so it must be gone before a
    // later test queues a call.
    void TearDown() override { TMainThreadQueue::SetWakeMainThread({}); }
};

TEST(Event, ManualResetStaysSetUntilReset) {
    // The first argument chooses manual reset, the second the initial state.
    TEvent event(true, false);
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
    event.SetEvent();
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
    // The second successful wait shows that waiting doesn't use up the signal of a manual-reset
    // event.
    EXPECT_EQ(event.WaitFor(INFINITE), TWaitResult::wrSignaled);
    event.ResetEvent();
    EXPECT_EQ(event.WaitFor(20), TWaitResult::wrTimeout);
    EXPECT_EQ(TEvent(true, true).WaitFor(0), TWaitResult::wrSignaled);
}

TEST(Event, AutoResetLetsOneWaitThroughPerSignal) {
    TEvent event(false, true);
    // The event starts signaled, and the first wait takes that signal with it, so the second times
    // out.
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);

    // Two waiters, one signal: whatever the timing, exactly one of them gets it.
    std::atomic<int> signaled{0};
    std::atomic<int> timedOut{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            // The limit lets the thread that loses return instead of hanging. It must comfortably
            // exceed the time until SetEvent below, or both could time out.
            if (event.WaitFor(300) == TWaitResult::wrSignaled) {
                ++signaled;
            } else {
                ++timedOut;
            }
        });
    }
    // It doesn't matter whether the waiters are already waiting: the signal stays until one wait
    // takes it.
    event.SetEvent();
    for (auto& t : waiters) {
        t.join();
    }
    EXPECT_EQ(signaled.load(), 1);
    EXPECT_EQ(timedOut.load(), 1);
}

TEST(Event, InfiniteWaitWakesOnSetFromAnotherThread) {
    TEvent event(true, false);
    std::thread waiter([&] { EXPECT_EQ(event.WaitFor(INFINITE), TWaitResult::wrSignaled); });
    // Makes it likely that the other thread is already blocked. The result doesn't depend on it,
    // because a manual-reset event remains set.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    event.SetEvent();
    waiter.join();
}

TEST_F(MainThreadQueueTest, SynchronizeOnTheMainThreadRunsAtOnce) {
    EXPECT_TRUE(TMainThreadQueue::IsMainThread());
    bool ran = false;
    // The call runs inside Synchronize itself. Queueing it would block for ever, as the only
    // thread that could run it would be the one waiting.
    TMainThreadQueue::Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(TMainThreadQueue::PendingCount(), 0);
    EXPECT_FALSE(TMainThreadQueue::CheckSynchronize(0));
}

TEST_F(MainThreadQueueTest, SynchronizeFromAWorkerRunsOnTheMainThreadAndWaits) {
    const auto mainId = std::this_thread::get_id();
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    bool workerSawResult = false;
    bool workerIsMain = true;
    std::thread worker([&] {
        workerIsMain = TMainThreadQueue::IsMainThread();
        // Lives on the worker's stack and is written by the main thread through a reference. That
        // works because Synchronize doesn't return before the call has run.
        int value = 0;
        TMainThreadQueue::Synchronize([&] {
            ranOn = std::this_thread::get_id();
            value = 42;
        });
        workerSawResult = value == 42;
        // Set last, after the results are stored, because the pump stops serving calls once it
        // sees the flag.
        done = true;
    });
    ThreadingPumpUntilDone(worker, done);
    EXPECT_FALSE(workerIsMain);
    EXPECT_EQ(ranOn, mainId);
    EXPECT_TRUE(workerSawResult);
}

TEST_F(MainThreadQueueTest, SynchronizeCarriesTheCallsExceptionToTheWorker) {
    std::atomic<bool> done{false};
    std::u16string convertMessage;
    bool convertCaught = false;
    bool foreignCaught = false;
    std::thread worker([&] {
        try {
            // Thrown on the main thread but raised again in the worker with its type intact. It
            // must not leave the pump as well: unwinding past the unjoined worker would end the
            // program.
            TMainThreadQueue::Synchronize([] { throw EConvertError(u"bad value"); });
        } catch (const EConvertError& e) {
            convertCaught = true;
            convertMessage = e.Message();
        }
        try {
            // The same holds for an exception that comes from the standard library.
            TMainThreadQueue::Synchronize([] { throw std::runtime_error("plain"); });
        } catch (const std::runtime_error& e) {
            foreignCaught = std::string(e.what()) == "plain";
        }
        done = true;
    });
    ThreadingPumpUntilDone(worker, done);
    EXPECT_TRUE(convertCaught);
    EXPECT_EQ(convertMessage, u"bad value");
    EXPECT_TRUE(foreignCaught);
}

TEST_F(MainThreadQueueTest, QueuedCallsRunInOrderAtTheNextPump) {
    std::vector<int> order;
    int wakeUps = 0;
    TMainThreadQueue::SetWakeMainThread([&] { ++wakeUps; });
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i) {
            // i is copied because the call runs after the loop has moved on; order can be a
            // reference, since it outlives the pump.
            TMainThreadQueue::Queue([&order, i] { order.push_back(i); });
        }
    });
    // Joining without a pump is possible here because Queue returns at once. All three calls are
    // still pending afterwards, and a single CheckSynchronize runs them in order.
    worker.join();
    EXPECT_EQ(wakeUps, 3);
    EXPECT_EQ(TMainThreadQueue::PendingCount(), 3);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(TMainThreadQueue::CheckSynchronize(0));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(TMainThreadQueue::CheckSynchronize(0));
}

TEST_F(MainThreadQueueTest, AQueuedCallsExceptionLeavesThePumpAndKeepsTheRestQueued) {
    bool secondRan = false;
    // Queue defers the call even on the main thread, unlike Synchronize. No caller waits for it,
    // so its exception comes out of CheckSynchronize.
    TMainThreadQueue::Queue([] { throw EAbort(u"stop"); });
    TMainThreadQueue::Queue([&] { secondRan = true; });
    EXPECT_THROW(TMainThreadQueue::CheckSynchronize(0), EAbort);
    EXPECT_FALSE(secondRan);
    // The call that threw has left the queue; only the second remains, and the next pump runs it.
    EXPECT_EQ(TMainThreadQueue::PendingCount(), 1);
    EXPECT_TRUE(TMainThreadQueue::CheckSynchronize(0));
    EXPECT_TRUE(secondRan);
}

TEST_F(MainThreadQueueTest, CheckSynchronizeWaitsForWorkAndRefusesOtherThreads) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TMainThreadQueue::CheckSynchronize(30));
    // Allows 5 ms less than the 30 ms asked for, as slack for the timer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));

    bool refused = false;
    std::thread other([&] {
        // Caught inside the thread, since an exception that leaves a thread's function ends the
        // program.
        try {
            TMainThreadQueue::CheckSynchronize(0);
        } catch (const EInvalidOperation&) {
            refused = true;
        }
    });
    other.join();
    EXPECT_TRUE(refused);
}

} // namespace QM_UNITY_ID
