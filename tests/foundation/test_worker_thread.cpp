/*
 * Tests of a thread class that can be paused, terminated and waited for, of its line in the thread
 * registry, and of calls handed to the main thread. TTestWorker runs a function given by the test
 * as its body, and several tests use events to pass control back and forth. ThreadExMainTest makes
 * the testing thread the main one, since waiting there also runs the calls that workers hand over.
 * States and names are read back from the lines of the process-wide registry.
 */
#include "foundation/exception_handler.h"
#include "foundation/thread_registry.h"
#include "foundation/worker_thread.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <thread>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

class TTestWorker : public TThreadEx {
    QM_CLASS(TTestWorker, TThreadEx)
public:
    using TWork = std::function<void(TTestWorker&)>;
    TTestWorker(bool aSuspended, TWork aWork)
        : TThreadEx(u"TTestWorker", aSuspended, false), fWork(std::move(aWork)) {
        // By now fWork is set, which Execute reads on the worker thread.
        AfterConstruction();
    }
    // The thread must end while this class is still whole. Execute uses fWork and belongs to this
    // class, and both are gone by the time the base destructor runs.
    ~TTestWorker() override {
        Terminate();
        WaitFor();
    }

    using TThreadEx::CheckTerminated;

    // Written on the worker thread and read by the test, hence atomic.
    std::atomic<bool> fExecuted{false};
    std::atomic<int> fTerminateRequests{0};

protected:
    void Execute() override {
        fExecuted = true;
        // A test that does not care about the body passes an empty function, and calling that
        // would throw.
        if (fWork) {
            fWork(*this);
        }
    }
    void DoTerminateRequest() override { ++fTerminateRequests; }

private:
    TWork fWork;
};

// A worker that relies on the base destructor's safety net: it is never started.
class TNetWorker : public TThreadEx {
public:
    TNetWorker() : TThreadEx(u"TNetWorker", true, false) {}

protected:
    void Execute() override {}
};

// Entries of ended threads stay in the registry, and a later worker may get the same address and
// so the same name. The last match is therefore returned, the newest entry; with no match the
// result is empty.
std::string ThreadExRegistryLineOf(const std::u16string& name) {
    TStringList lines;
    TThreadList::Output(lines);
    std::string found;
    for (int32_t n = 0; n < lines.Count(); ++n) {
        const std::string line = Utf16ToUtf8(lines[n]);
        // The separators on both sides stop a name from matching one that merely starts with it.
        if (line.find(" : " + Utf16ToUtf8(name) + " - ") != std::string::npos) {
            found = line;
        }
    }
    return found;
}

// The cast cuts off fractions, so a result of 100 means at least 100 full milliseconds and the
// lower bounds below hold.
int64_t ThreadExElapsedMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

class ThreadExMainTest : public ::testing::Test {
protected:
    // Runs whatever calls are still queued, so that one left by an earlier test cannot run in the
    // middle of this one.
    void SetUp() override {
        TMainThreadQueue::InitMainThread();
        while (TMainThreadQueue::CheckSynchronize(0)) {
        }
    }
};

} // namespace

TEST(ThreadEx, PausedWorkerRunsOnlyAfterStart) {
    std::string systemName;
    TTestWorker worker(true, [&](TTestWorker&) {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        systemName = buffer;
    });
    // The thread already has its id before Start, but the body has not run, so the short wait
    // times out.
    EXPECT_NE(worker.ThreadId(), 0u);
    EXPECT_FALSE(worker.Running());
    EXPECT_TRUE(worker.Suspended());
    EXPECT_FALSE(worker.WaitFor(50));
    EXPECT_FALSE(worker.fExecuted);

    worker.Start();
    EXPECT_TRUE(worker.Running());
    ASSERT_TRUE(worker.WaitFor(10000));
    EXPECT_TRUE(worker.fExecuted);
    EXPECT_TRUE(worker.Finished());
    EXPECT_EQ(worker.Name(), u"TTestWorker.@" + UIntToStr(reinterpret_cast<uintptr_t>(&worker)));
    // Linux keeps 15 bytes of a thread name. "TTestWorker.@" takes 13, which leaves two digits of
    // the address.
    EXPECT_EQ(systemName,
              "TTestWorker.@" + Utf16ToUtf8(UIntToStr(reinterpret_cast<uintptr_t>(&worker))).substr(0, 2));
    EXPECT_TRUE(ThreadExRegistryLineOf(worker.Name()).ends_with(") : Finished"))
        << ThreadExRegistryLineOf(worker.Name());
}

TEST(ThreadEx, PauseHoldsTheWorkerAtItsNextCheck) {
    std::atomic<int> steps{0};
    // Both events reset themselves after letting one wait through, so each signal stands for
    // exactly one step.
    TEvent stepDone(false, false);
    TEvent proceed(false, false);
    TTestWorker worker(false, [&](TTestWorker& self) {
        while (!self.CheckTerminated()) {
            ++steps;
            stepDone.SetEvent();
            proceed.WaitFor(INFINITE);
        }
    });
    ASSERT_EQ(stepDone.WaitFor(10000), TWaitResult::wrSignaled);
    // The body is waiting for proceed at this point, so the pause takes effect when it next calls
    // CheckTerminated.
    worker.Pause();
    EXPECT_FALSE(worker.Running());
    proceed.SetEvent();
    // The body has been let go but is held in CheckTerminated, so no second step is signalled
    // within 150 ms.
    EXPECT_EQ(stepDone.WaitFor(150), TWaitResult::wrTimeout);
    EXPECT_EQ(steps.load(), 1);

    worker.Resume();
    ASSERT_EQ(stepDone.WaitFor(10000), TWaitResult::wrSignaled);
    EXPECT_EQ(steps.load(), 2);

    // Terminate wakes the paused worker, and a pause after it cannot hold it back.
    worker.Pause();
    proceed.SetEvent();
    worker.Terminate();
    worker.Pause();
    EXPECT_TRUE(worker.WaitFor(10000));
    EXPECT_TRUE(worker.Finished());
    // Resuming and pausing do not count as requests, and neither does the destructor's Terminate,
    // which comes later.
    EXPECT_EQ(worker.fTerminateRequests.load(), 1);
}

TEST(ThreadEx, TerminateBeforeStartSkipsExecuteAndCountsOnce) {
    TTestWorker worker(true, {});
    // The worker is in the registry from its construction on.
    EXPECT_NE(ThreadExRegistryLineOf(worker.Name()).find(" - Initializing (since "), std::string::npos);
    worker.Terminate();
    worker.Terminate();
    EXPECT_EQ(worker.fTerminateRequests.load(), 1);
    // Start was not called, yet the wait succeeds: Terminate lets the paused thread run to its
    // end, with Execute left out.
    ASSERT_TRUE(worker.WaitFor(10000));
    EXPECT_FALSE(worker.fExecuted);
    EXPECT_TRUE(worker.Finished());
}

TEST(ThreadEx, ATerminatedWorkerKeepsTheStateTerminateGaveIt) {
    TEvent inside(true, false);
    TEvent release(true, false);
    // The body does not look at the terminated flag, so Terminate arrives while Execute is running
    // and the body still ends by itself.
    TTestWorker worker(false, [&](TTestWorker&) {
        inside.SetEvent();
        release.WaitFor(INFINITE);
    });
    ASSERT_EQ(inside.WaitFor(10000), TWaitResult::wrSignaled);
    worker.Terminate();
    release.SetEvent();
    ASSERT_TRUE(worker.WaitFor(10000));
    const std::string line = ThreadExRegistryLineOf(worker.Name());
    // An ordinary end writes Finished into the entry. After Terminate that must not replace the
    // earlier state and its text.
    EXPECT_NE(line.find(" - Terminated (since "), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(") : You have been Terminated")) << line;
}

TEST(ThreadEx, ExceptionInExecuteEndsTheThreadAndIsRecorded) {
    struct TCase {
        std::function<void()> Raise;
        std::string Value;
    };
    const TCase cases[] = {
        {[] { throw EConvertError(u"worker failed 7f3a"); }, "EConvertError: worker failed 7f3a"},
        {[] { throw std::runtime_error("worker failed 9c1d"); }, "std::runtime_error: worker failed 9c1d"},
    };
    for (const TCase& c : cases) {
        TTestWorker worker(false, [&](TTestWorker&) { c.Raise(); });
        ASSERT_TRUE(worker.WaitFor(10000));
        // The wait succeeded because the thread has ended, but Finished stays false when Execute
        // was left by an exception. The registry text says Finished all the same.
        EXPECT_FALSE(worker.Finished());
        std::u16string info;
        TExceptionHandler::ExportInfo(info);
        const std::string text = Utf16ToUtf8(info);
        const size_t at = text.find(c.Value);
        ASSERT_NE(at, std::string::npos) << text;
        // Searches backwards from the message for the heading that comes before it. The distinct
        // message texts keep the two cases apart in the exported info.
        EXPECT_NE(text.rfind("TSubThread.Execute Exception ", at), std::string::npos);
        EXPECT_TRUE(ThreadExRegistryLineOf(worker.Name()).ends_with(") : Finished"));
    }
}

TEST(ThreadEx, BaseDestructorTerminatesAWorkerLeftRunning) {
    std::u16string name;
    {
        TNetWorker worker;
        // The name is copied out because the registry entry outlives the worker and is looked up
        // after its destruction.
        name = worker.Name();
    }
    EXPECT_TRUE(ThreadExRegistryLineOf(name).ends_with(" : Destroyed")) << ThreadExRegistryLineOf(name);
}

TEST(ThreadEx, WaitForOffTheMainThreadDoesNotPump) {
    TTestWorker worker(true, {});
    bool result = true;
    int64_t elapsed = 0;
    std::thread other([&] {
        const auto start = std::chrono::steady_clock::now();
        result = worker.WaitFor(0);
        elapsed = ThreadExElapsedMs(start);
    });
    other.join();
    EXPECT_FALSE(result);
    // A wait of 0 returns without the 100 ms slice that the main thread takes. The bound is wide
    // so that a busy machine does not fail the test.
    EXPECT_LT(elapsed, 1000);
}

TEST_F(ThreadExMainTest, WaitForOnTheMainThreadWaitsInSlicesOf100Ms) {
    TTestWorker worker(true, {});
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(worker.WaitFor(0));
    // Even a timeout of 0 waits one whole slice on the main thread.
    EXPECT_GE(ThreadExElapsedMs(start), 100);
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(worker.WaitFor(250));
    // The timeout is rounded up to whole slices: 250 ms takes three of them, 300 ms.
    EXPECT_GE(ThreadExElapsedMs(start), 300);
}

TEST_F(ThreadExMainTest, SynchronizeFromAWorkerRunsOnTheMainThreadAndWrapsItsError) {
    const uint32_t mainId = GetCurrentThreadId();
    uint32_t ranOn = 0;
    std::string blockedLine;
    std::u16string message;
    std::u16string workerName;
    TTestWorker worker(false, [&](TTestWorker& self) {
        // The worker stands still here until the main thread has run the call, which happens
        // inside the WaitFor further down.
        TThreadEx::Synchronize([&] { ranOn = GetCurrentThreadId(); }, u"Probe");
        try {
            TThreadEx::Synchronize(
                [&] {
                    // This runs on the main thread while the worker is waiting for it, so the
                    // worker's line is caught in its blocked state.
                    blockedLine = ThreadExRegistryLineOf(self.Name());
                    throw EConvertError(u"bad value");
                },
                u"DoConvert");
        } catch (const ESynchronizedException& e) {
            // The error raised on the main thread comes back to the waiting worker, wrapped so
            // that its message names the call.
            message = e.Message();
        }
    });
    workerName = worker.Name();
    ASSERT_TRUE(worker.WaitFor(10000));
    EXPECT_EQ(ranOn, mainId);
    EXPECT_EQ(message, u"Synchronize (DoConvert) raised an exception: bad value");
    EXPECT_TRUE(blockedLine.ends_with(") : Synchronizing...")) << blockedLine;
    EXPECT_NE(blockedLine.find(" - Blocked (since "), std::string::npos);
    EXPECT_TRUE(ThreadExRegistryLineOf(workerName).ends_with(") : Finished"));
}

TEST_F(ThreadExMainTest, SynchronizeOnTheMainThreadRunsAtOnce) {
    int calls = 0;
    // On the main thread there is nobody to wait for, so the call is made directly and has
    // finished on return.
    TThreadEx::Synchronize([&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST_F(ThreadExMainTest, SynchronizeFromAPlainThreadPassesErrorsUnchanged) {
    std::u16string message;
    bool wrapped = false;
    std::atomic<bool> done{false};
    // A std::thread has no TThreadEx object behind it. The wrapped type is caught first, so a
    // wrapped error would be noticed.
    std::thread other([&] {
        try {
            TThreadEx::Synchronize([] { throw EConvertError(u"plain"); });
        } catch (const ESynchronizedException&) {
            wrapped = true;
        } catch (const EConvertError& e) {
            message = e.Message();
        }
        done = true;
    });
    // The main thread has to run the queued call itself. Joining right away would block both
    // sides, as the other thread waits for this one.
    while (!done.load()) {
        TMainThreadQueue::CheckSynchronize(10);
    }
    other.join();
    EXPECT_FALSE(wrapped);
    EXPECT_EQ(message, u"plain");
}

TEST(ThreadEx, NamedEventsAndThreadNames) {
    // The worker is not started; it only lends its class name and address to the event name.
    TTestWorker worker(true, {});
    EXPECT_EQ(NamedEventName(worker, u"fEventObject"),
              u"TTestWorker.fEventObject@" + UIntToStr(reinterpret_cast<uintptr_t>(&worker)));
    auto event = CreateNamedEvent(worker, u"fEventObject");
    EXPECT_EQ(event->WaitFor(0), TWaitResult::wrTimeout);
    event->SetEvent();
    // The first wait uses up the signal, so the next one times out: the event resets itself.
    EXPECT_EQ(event->WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(event->WaitFor(0), TWaitResult::wrTimeout);

    struct TCase {
        std::u16string Name;
        std::string System;
    };
    // The limit counts UTF-8 bytes, not characters. 19 plain letters are cut to 15; 14 letters and
    // a two-byte character would need 16.
    const TCase cases[] = {
        {u"Short", "Short"},
        {u"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNO"},
        // A two-byte character across the 15-byte limit is left out whole.
        {u"ABCDEFGHIJKLMN\u00e9X", "ABCDEFGHIJKLMN"},
    };
    for (const TCase& c : cases) {
        std::string got;
        // Each case names a thread of its own, so the testing thread keeps its name.
        std::thread named([&] {
            SetCurrentThreadName(c.Name);
            char buffer[32] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            got = buffer;
        });
        named.join();
        EXPECT_EQ(got, c.System);
    }
}

} // namespace QM_UNITY_ID
