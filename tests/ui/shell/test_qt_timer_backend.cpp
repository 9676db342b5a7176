// The main thread's timers on Qt's event loop: a running timer fires from the loop, a stopped one no
// more, and a handler that raises is logged without reaching the loop.

#include "ui/shell/qt_timer_backend.h"

#include "ui/shell/qt_test_application.h"

#include "platform/timer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <stdexcept>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Runs the event loop until aDone says so or aMilliseconds have passed.
template <class F> void RunLoopUntil(F&& aDone, int64_t aMilliseconds = 1000) {
    QElapsedTimer clock;
    clock.start();
    while (!aDone() && clock.elapsed() < aMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

TEST(QtTimerBackend, TimersFireFromTheEventLoopUntilStoppedAndRaisingHandlersAreContained) {
    qm::testing::TestApplication();
    SetTimerBackend(&QtTimerBackend());
    int32_t ticks = 0;
    int32_t raised = 0;
    {
        TTimer timer;
        timer.SetInterval(5);
        timer.SetOnTimer([&](TTimer* sender) {
            if (++ticks == 3) {
                sender->SetEnabled(false);
            }
        });
        TTimer raising;
        raising.SetInterval(5);
        raising.SetOnTimer([&](TTimer*) {
            ++raised;
            throw std::runtime_error("a handler that raises");
        });
        RunLoopUntil([&] { return ticks >= 3 && raised >= 2; });
        EXPECT_EQ(ticks, 3);
        EXPECT_GE(raised, 2);
        EXPECT_FALSE(timer.Running());
    }
    // Both timers are gone: the loop runs on without them.
    const int32_t raisedBefore = raised;
    RunLoopUntil([] { return false; }, 100);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(raised, raisedBefore);
    SetTimerBackend(nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
