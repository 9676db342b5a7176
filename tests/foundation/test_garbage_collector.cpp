/*
 * Checks a collector that takes over objects and frees them on a thread of its own. Tracked
 * objects write their id and the freeing thread to a shared log when they die, so a test hands
 * objects over, switches the collector off to wait for the queue, and then reads the log. The
 * fixture points QM_HOME at a temporary folder while a test runs. The process-wide collector is
 * tested in a second run of the same program, since its life cannot be repeated within one
 * process.
 */
#include "foundation/garbage_collector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Where and in which order tracked objects were freed.
struct TFreeLog {
    // Guards both vectors, because objects die on the collector's thread as well as on callers'
    // threads. Tests read the vectors directly only after the collector was switched off,
    // terminated or freed.
    std::mutex Lock;
    std::vector<int> Order;
    // Runs parallel to Order: entry i is the thread that freed the object with id Order[i].
    std::vector<uint32_t> Threads;

    void Record(int id) {
        std::lock_guard<std::mutex> guard(Lock);
        Order.push_back(id);
        Threads.push_back(GetCurrentThreadId());
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(Lock);
        return Order.size();
    }
};

class TTracked : public TObjectEx {
public:
    // Keeps a reference, so the log must outlive the object even while it waits in a queue. In the
    // fixture tests the collector is a local of the test body and ends before fLog does.
    TTracked(TFreeLog& log, int id) : fLog(log), fId(id) {}
    ~TTracked() override { fLog.Record(fId); }

private:
    TFreeLog& fLog;
    int fId;
};

class TRaisingDestructor {
public:
    // Without noexcept(false) the destructor would be implicitly noexcept, and the throw would end
    // the process before the collector could catch it.
    ~TRaisingDestructor() noexcept(false) { throw EInvalidOperation(u"destructor failed"); }
};

// Hands another object over from inside its own destruction.
class THandsOverWhenFreed {
public:
    THandsOverWhenFreed(TGarbageCollectorInstance& gc, TFreeLog& log) : fGc(gc), fLog(log) {}
    // Calls Collect from the thread that is just freeing this object. A collector that held a
    // non-recursive queue lock while freeing would deadlock here.
    ~THandsOverWhenFreed() { fGc.Collect(std::make_unique<TTracked>(fLog, 99)); }

private:
    TGarbageCollectorInstance& fGc;
    TFreeLog& fLog;
};

// Error reports of the raising destructor go to a temporary folder.
class GarbageCollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be a writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/qm_gc_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fHome = pattern;
        const char* old = std::getenv("QM_HOME");
        fHadHome = old != nullptr;
        // The old value is copied before setenv runs, since setenv may invalidate the pointer that
        // getenv returned.
        if (fHadHome) {
            fOldHome = old;
        }
        setenv("QM_HOME", fHome.c_str(), 1);
    }
    void TearDown() override {
        // A variable that did not exist before is removed again, not set to an empty text.
        if (fHadHome) {
            setenv("QM_HOME", fOldHome.c_str(), 1);
        } else {
            unsetenv("QM_HOME");
        }
        std::error_code ignored;
        std::filesystem::remove_all(fHome, ignored);
    }

    std::string fHome;
    std::string fOldHome;
    bool fHadHome = false;
    TFreeLog fLog;
};

} // namespace

TEST_F(GarbageCollectorTest, FreesOnItsOwnThreadInHandOverOrder) {
    TGarbageCollectorInstance gc;
    EXPECT_TRUE(gc.Active());
    // rfind with start position 0 can match only at index 0, so this is a test for the prefix.
    EXPECT_EQ(gc.Name().rfind(u"TGarbageCollectorInstance.@", 0), 0u);
    for (int id = 1; id <= 3; ++id) {
        gc.Collect(std::make_unique<TTracked>(fLog, id));
    }
    // A null hand-over frees nothing and logs nothing but still counts, which is why Total is 4
    // for three objects.
    gc.Collect(nullptr);
    // Returns only when the queue is drained, so the log is complete from here on.
    gc.SetActive(false);
    EXPECT_FALSE(gc.IsBusy());
    EXPECT_EQ(gc.Total(), 4u);
    ASSERT_EQ(fLog.Order, (std::vector<int>{1, 2, 3}));
    for (uint32_t thread : fLog.Threads) {
        EXPECT_EQ(thread, gc.ThreadId());
    }
    EXPECT_GE(gc.Max(), 1);
}

TEST_F(GarbageCollectorTest, InactiveCollectorFreesBeforeReturning) {
    TGarbageCollectorInstance gc;
    gc.SetActive(false);
    gc.Collect(std::make_unique<TTracked>(fLog, 7));
    ASSERT_EQ(fLog.Count(), 1u);
    EXPECT_EQ(fLog.Threads[0], GetCurrentThreadId());
    EXPECT_EQ(gc.Total(), 1u);
}

TEST_F(GarbageCollectorTest, CollectListIsOneHandOverAndEmptiesTheList) {
    TGarbageCollectorInstance gc;
    std::vector<std::unique_ptr<TTracked>> vector;
    TObjectList<TTracked> objectList;
    for (int id = 1; id <= 3; ++id) {
        vector.push_back(std::make_unique<TTracked>(fLog, id));
        // Ids 11 to 13 keep the second list apart from ids 1 to 3 in the common log.
        objectList.Add(std::make_unique<TTracked>(fLog, 10 + id));
    }
    gc.CollectList(vector);
    gc.CollectList(objectList);
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(objectList.Count(), 0);
    // Total counts hand-overs, not objects: two lists of three objects each make 2.
    EXPECT_EQ(gc.Total(), 2u);
    gc.SetActive(false);
    EXPECT_EQ(fLog.Order, (std::vector<int>{1, 2, 3, 11, 12, 13}));
    for (uint32_t thread : fLog.Threads) {
        EXPECT_EQ(thread, gc.ThreadId());
    }
}

TEST_F(GarbageCollectorTest, SwitchingOffReturnsOnlyWhenTheQueueIsDrained) {
    TGarbageCollectorInstance gc;
    TGarbageObjectList batch;
    // With this many objects the collector is probably still busy when it is switched off, so a
    // return that came too early would show as a count below 1000.
    for (int id = 0; id < 1000; ++id) {
        batch.emplace_back(std::make_unique<TTracked>(fLog, id));
    }
    gc.CollectList(batch);
    gc.SetActive(false);
    EXPECT_EQ(fLog.Count(), 1000u);
    EXPECT_FALSE(gc.IsBusy());
}

TEST_F(GarbageCollectorTest, ARaisingDestructorDoesNotStopTheBatch) {
    TGarbageCollectorInstance gc;
    TGarbageObjectList batch;
    batch.emplace_back(std::make_unique<TTracked>(fLog, 1));
    batch.emplace_back(std::make_unique<TRaisingDestructor>());
    // Stands behind the raising object, so its id in the log proves that the batch went on after
    // the exception.
    batch.emplace_back(std::make_unique<TTracked>(fLog, 2));
    gc.CollectList(batch);
    gc.SetActive(false);
    EXPECT_EQ(fLog.Order, (std::vector<int>{1, 2}));
}

TEST_F(GarbageCollectorTest, ADestructorMayHandOverItself) {
    TGarbageCollectorInstance gc;
    // The outer object logs nothing itself. Id 99 appears only if the hand-over made during its
    // destruction is also carried out before SetActive(false) returns.
    gc.Collect(std::make_unique<THandsOverWhenFreed>(gc, fLog));
    gc.SetActive(false);
    ASSERT_EQ(fLog.Order, (std::vector<int>{99}));
    EXPECT_EQ(fLog.Threads[0], gc.ThreadId());
}

TEST_F(GarbageCollectorTest, DestructionFreesEverythingHandedOverFromManyThreads) {
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    {
        // The inner block ends the collector's life before the count is checked. It is never
        // switched off here, so its destructor has to free what is still queued.
        TGarbageCollectorInstance gc;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop changes it while the threads run. The ids
            // are distinct: thread 3 uses 3 * 200 + n, which is 600 to 799.
            threads.emplace_back([&, t] {
                for (int n = 0; n < kEach; ++n) {
                    gc.Collect(std::make_unique<TTracked>(fLog, t * kEach + n));
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(gc.Total(), static_cast<uint32_t>(kThreads * kEach));
    }
    EXPECT_EQ(fLog.Count(), static_cast<size_t>(kThreads * kEach));
}

TEST_F(GarbageCollectorTest, HandOversAfterTerminateAreFreedByTheCaller) {
    TGarbageCollectorInstance gc;
    gc.Terminate();
    gc.Collect(std::make_unique<TTracked>(fLog, 5));
    ASSERT_EQ(fLog.Count(), 1u);
    EXPECT_EQ(fLog.Threads[0], GetCurrentThreadId());
}

// The process-wide collector, in a process of its own: it is created once and freed once per process.
TEST(GarbageCollectorFacade, ProcessLifecycle) {
    if (std::getenv("QM_GC_FACADE_CHILD") == nullptr) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=GarbageCollectorFacade.ProcessLifecycle";
        char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
        std::vector<std::string> envStrings;
        for (char** e = environ; *e != nullptr; ++e) {
            envStrings.emplace_back(*e);
        }
        envStrings.emplace_back("QM_GC_FACADE_CHILD=1");
        std::vector<char*> env;
        // Pointers are taken only once envStrings is complete, as further growth could move the
        // strings and leave the pointers dangling.
        for (auto& s : envStrings) {
            env.push_back(s.data());
        }
        env.push_back(nullptr);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        pid_t done = 0;
        // Polling with WNOHANG lets a hanging child be killed after 60 seconds instead of blocking
        // the whole test run.
        while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (done == 0) {
            kill(child, SIGKILL);
            // Collects the killed child, so that no zombie process stays behind.
            waitpid(child, &status, 0);
            FAIL() << "the child process did not end in time";
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        return;
    }

    TFreeLog log;
    TGarbageCollector::Collect(std::make_unique<TTracked>(log, 1));
    std::vector<std::unique_ptr<TTracked>> list;
    list.push_back(std::make_unique<TTracked>(log, 2));
    TGarbageCollector::CollectList(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(TGarbageCollector::Instance().Total(), 2u);
    const uint32_t collectorThread = TGarbageCollector::Instance().ThreadId();
    SetGarbageCollectorActive(false);
    ASSERT_EQ(log.Order, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.Threads[0], collectorThread);
    // Switched on again so that FreeInstance meets an active collector.
    SetGarbageCollectorActive(true);

    // Once the collector is freed, hand-overs are freed by their callers.
    TGarbageCollector::FreeInstance();
    EXPECT_EQ(TGarbageCollector::State(), TSingletonState::ssFreed);
    TGarbageCollector::Collect(std::make_unique<TTracked>(log, 3));
    ASSERT_EQ(log.Count(), 3u);
    EXPECT_EQ(log.Threads[2], GetCurrentThreadId());
    TGarbageCollector::LogResults();
}

} // namespace QM_UNITY_ID
