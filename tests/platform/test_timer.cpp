// The main thread's timers on the test clock: each fires at every multiple of its interval while it
// runs, due timers in the order they fall due, and a stopped, changed or freed timer fires no more.

#include "platform/timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

TEST(TestTimerClock, TwoTimersTickAtTheirIntervalsInTheOrderTheyFallDue) {
    TTestTimerClock clock;
    std::vector<std::string> log;
    TTimer caret;
    caret.SetInterval(650);
    caret.SetOnTimer([&](TTimer*) { log.push_back("caret " + std::to_string(clock.Now())); });
    TTimer scroll;
    scroll.SetInterval(50);
    scroll.SetOnTimer([&](TTimer*) { log.push_back("scroll " + std::to_string(clock.Now())); });

    clock.Advance(649);
    EXPECT_EQ(log.size(), 12u);
    EXPECT_EQ(log.front(), "scroll 50");
    EXPECT_EQ(log.back(), "scroll 600");
    log.clear();
    clock.Advance(1);
    // 650 is a multiple of both: the caret timer was started first.
    EXPECT_EQ(log, (std::vector<std::string>{"caret 650", "scroll 650"}));
    log.clear();
    clock.Advance(650);
    ASSERT_EQ(log.size(), 14u);
    EXPECT_EQ(log[12], "caret 1300");
    EXPECT_EQ(log[13], "scroll 1300");
}

TEST(TestTimerClock, DisabledWithoutHandlerOrIntervalAndFreedTimersDoNotFire) {
    TTestTimerClock clock;
    int32_t ticks = 0;
    auto timer = std::make_unique<TTimer>();
    EXPECT_FALSE(timer->Running()) << "no handler yet";
    timer->SetEnabled(false);
    timer->SetInterval(10);
    timer->SetOnTimer([&](TTimer*) { ++ticks; });
    clock.Advance(100);
    EXPECT_EQ(ticks, 0);

    timer->SetEnabled(true);
    clock.Advance(25);
    EXPECT_EQ(ticks, 2);
    // A new interval counts from now.
    timer->SetInterval(20);
    clock.Advance(19);
    EXPECT_EQ(ticks, 2);
    clock.Advance(1);
    EXPECT_EQ(ticks, 3);
    timer->SetInterval(0);
    clock.Advance(100);
    EXPECT_EQ(ticks, 3);
    timer->SetInterval(10);
    EXPECT_EQ(clock.RunningCount(), 1);
    timer.reset();
    EXPECT_EQ(clock.RunningCount(), 0);
    clock.Advance(100);
    EXPECT_EQ(ticks, 3);
}

TEST(TestTimerClock, AHandlerMayStopItsOwnTimerAndAnother) {
    TTestTimerClock clock;
    int32_t first = 0;
    int32_t second = 0;
    TTimer a;
    TTimer b;
    a.SetInterval(10);
    b.SetInterval(10);
    a.SetOnTimer([&](TTimer* sender) {
        ++first;
        sender->SetEnabled(false);
        b.SetEnabled(false);
    });
    b.SetOnTimer([&](TTimer*) { ++second; });
    clock.Advance(100);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(TestTimerClock, TimersMoveToTheNextBackendAndStayQuietHeadless) {
    int32_t ticks = 0;
    TTimer timer;
    timer.SetInterval(10);
    timer.SetOnTimer([&](TTimer*) { ++ticks; });
    {
        TTestTimerClock clock;
        EXPECT_EQ(clock.RunningCount(), 1);
        clock.Advance(30);
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(timer.Running());
}

} // namespace
} // namespace QM_UNITY_ID
