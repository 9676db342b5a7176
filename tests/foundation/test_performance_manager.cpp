/*
 * Checks timers that are kept by name and by thread. An instance adds up the milliseconds between
 * StartTimer and PauseTimer and records the count and the shortest and longest run, while the
 * static front measures nothing. The tests really sleep, so they expect lower bounds or compare
 * with values measured on the way.
 */
#include "foundation/performance_manager.h"
#include "rtl/threading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

void PerfSleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

TEST(PerformanceManager, TheFacadeMeasuresNothing) {
    TPerformanceManager::StartTimer(u"X");
    TPerformanceManager::StartTimer(u"X %d", {1}, u"info");
    EXPECT_EQ(TPerformanceManager::PauseTimer(u"X"), 0);
    EXPECT_EQ(TPerformanceManager::PauseTimer(u"X %d", {1}), 0);
    // Even after the calls above no instance has been created.
    EXPECT_FALSE(TPerformanceManager::HasInstance());
}

TEST(PerformanceManagerInstance, CountsRunsWithTotalShortestAndLongest) {
    TPerformanceManagerInstance manager;
    manager.StartTimer(u"X", u"first");
    PerfSleepMs(10);
    const int64_t d1 = manager.PauseTimer(u"X");
    manager.StartTimer(u"X", u"second");
    PerfSleepMs(30);
    const int64_t total = manager.PauseTimer(u"X");
    // PauseTimer returns the sum of all runs so far, so the second run is the difference: a total
    // of 41 after a first run of 10 means 31.
    const int64_t d2 = total - d1;

    const TPerformanceObject* timer = manager.FindTimer(u"X", GetCurrentThreadId());
    ASSERT_NE(timer, nullptr);
    EXPECT_GE(d1, 10);
    EXPECT_GE(d2, 30);
    EXPECT_EQ(timer->Counter, 2);
    EXPECT_EQ(timer->TimerTotal, total);
    EXPECT_EQ(timer->TimerMin, std::min(d1, d2));
    EXPECT_EQ(timer->TimerMax, std::max(d1, d2));
    // On a busy machine the first sleep may take longer than the second, so the expected run is
    // chosen from the measured times. Runs are numbered from 1.
    EXPECT_EQ(timer->IndexMax, d2 > d1 ? 2 : 1);
    EXPECT_EQ(timer->InfoMax, d2 > d1 ? u"second" : u"first");
    EXPECT_EQ(timer->LastInfo, u"second");
    EXPECT_EQ(timer->TimerStatus, TTimerStatus::tsIdle);
    // Two starts and two pauses; FindTimer does not add to the count.
    EXPECT_EQ(manager.LockCount(), 4);
}

TEST(PerformanceManagerInstance, PausingAnUnknownTimerGivesZeroAndCreatesNothing) {
    TPerformanceManagerInstance manager;
    EXPECT_EQ(manager.PauseTimer(u"never"), 0);
    EXPECT_EQ(manager.TimerCount(), 0);
    // Names are exact: letter case counts.
    manager.StartTimer(u"Load");
    EXPECT_EQ(manager.PauseTimer(u"load"), 0);
    EXPECT_EQ(manager.TimerCount(), 1);
}

TEST(PerformanceManagerInstance, StartingARunningTimerCountsAnotherStart) {
    TPerformanceManagerInstance manager;
    // The pattern with 5 gives "T5", so this start and the next one address the same timer.
    manager.StartTimer(u"T%d", {5}, u"a");
    manager.StartTimer(u"T5", u"b");
    const TPerformanceObject* timer = manager.FindTimer(u"T5", GetCurrentThreadId());
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->TimerStatus, TTimerStatus::tsRunning);
    EXPECT_EQ(timer->Counter, 2);
    EXPECT_EQ(manager.TimerCount(), 1);
    // Counter counts starts, but starts do not nest: a single pause makes the timer idle after two
    // of them.
    manager.PauseTimer(u"T%d", {5});
    // The pointer was fetched before the pause and still shows the new status, so FindTimer gives
    // access to the manager's own object, not to a copy.
    EXPECT_EQ(timer->TimerStatus, TTimerStatus::tsIdle);
}

TEST(PerformanceManagerInstance, EachThreadHasItsOwnTimerOfAName) {
    TPerformanceManagerInstance manager;
    manager.StartTimer(u"Shared");
    uint32_t otherId = 0;
    // Pauses only its own timer, so the one of the main thread must still be running afterwards.
    std::thread other([&] {
        otherId = GetCurrentThreadId();
        manager.StartTimer(u"Shared");
        manager.PauseTimer(u"Shared");
    });
    other.join();
    EXPECT_EQ(manager.TimerCount(), 2);
    ASSERT_NE(otherId, GetCurrentThreadId());
    EXPECT_EQ(manager.FindTimer(u"Shared", otherId)->TimerStatus, TTimerStatus::tsIdle);
    EXPECT_EQ(manager.FindTimer(u"Shared", GetCurrentThreadId())->TimerStatus, TTimerStatus::tsRunning);
}

} // namespace QM_UNITY_ID
