// The progress-thread base: how a run ends, the progress throttle, the abort question and the
// lifecycle, driven the way the progress dialog drives a worker (handlers, Init, Start, then a wait that
// serves the synchronised calls).

#include "ui/dialogs/progress_thread.h"

#include "support/temp_folder.h"

#include "rtl/exceptions.h"
#include "rtl/threading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

class TTestProgressThread : public TProgressThreadEx {
    QM_CLASS(TTestProgressThread, TProgressThreadEx)
public:
    using TWork = std::function<void(TTestProgressThread&)>;
    explicit TTestProgressThread(TWork aWork)
        : TProgressThreadEx(u"TTestProgressThread"), fWork(std::move(aWork)) {}
    ~TTestProgressThread() override { StopThread(); }

    using TProgressThreadEx::RaiseAborted;
    using TProgressThreadEx::ReportProgress;

    void Init() override { ++fInitCalls; }

    int fInitCalls = 0;

protected:
    void DoWork() override {
        if (fWork) {
            fWork(*this);
        }
    }

private:
    TWork fWork;
};

struct TFinished {
    int Calls = 0;
    TProgressThreadState State = TProgressThreadState::tfBusy;
    std::u16string Text;
};

// Error reports of failed runs go to a folder of the test's own.
class ProgressThreadTest : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }

    // What the progress dialog does: handlers, Init, Start, and a wait that serves synchronised calls;
    // or, with aDirect, the work run on this (the main) thread.
    TFinished Run(TTestProgressThread& aThread, std::vector<int32_t>* aDelivered = nullptr,
                  bool aDirect = false) {
        TFinished finished;
        aThread.SetOnFinished(
            [&](TObjectEx* aSender, TProgressThreadState aState, const std::u16string& aText) {
                EXPECT_EQ(aSender, &aThread);
                EXPECT_TRUE(TMainThreadQueue::IsMainThread());
                ++finished.Calls;
                finished.State = aState;
                finished.Text = aText;
            });
        aThread.SetOnProgress([&](TObjectEx*, const std::u16string& aTitle, int32_t aPercentage) {
            EXPECT_EQ(aTitle, u"Working");
            if (aDelivered != nullptr) {
                aDelivered->push_back(aPercentage);
            }
        });
        aThread.Init();
        if (aDirect) {
            aThread.ExecuteDirect();
        } else {
            aThread.Start();
            aThread.WaitFor();
        }
        return finished;
    }
};

TEST_F(ProgressThreadTest, EachWayOfEndingGivesItsStateOnceWithTheMessageOfAFailure) {
    struct Case {
        const char* Name;
        bool AbortFirst;
        TTestProgressThread::TWork Work;
        TProgressThreadState State;
        std::u16string Text;
    };
    const std::vector<Case> cases = {
        {"returns", false, nullptr, TProgressThreadState::tfCompleted, u""},
        // The work got to its end, but an abort was asked for: never completed.
        {"returns after an abort", true, nullptr, TProgressThreadState::tfAbortedByUser, u""},
        {"raises aborted", false, [](TTestProgressThread& t) { t.RaiseAborted(); },
         TProgressThreadState::tfAbortedByUser, u""},
        {"raises", false, [](TTestProgressThread&) { throw Exception(u"The font is broken."); },
         TProgressThreadState::tfError, u"The font is broken."},
        {"raises without a message", false, [](TTestProgressThread&) { throw Exception(u""); },
         TProgressThreadState::tfError, u""},
        {"runtime failure", false, [](TTestProgressThread&) { throw std::length_error("vector too long"); },
         TProgressThreadState::tfError, u"vector too long"},
    };
    for (bool direct : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(direct ? "run directly" : "started");
            TTestProgressThread thread(c.Work);
            EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfBusy);
            if (c.AbortFirst) {
                thread.Abort();
            }
            const TFinished finished = Run(thread, nullptr, direct);
            EXPECT_EQ(thread.fInitCalls, 1) << c.Name;
            EXPECT_EQ(finished.Calls, 1) << c.Name;
            EXPECT_EQ(finished.State, c.State) << c.Name;
            EXPECT_EQ(finished.Text, c.Text) << c.Name;
            EXPECT_EQ(thread.FinishedState(), c.State) << c.Name;
            EXPECT_EQ(thread.FinishedText(), c.Text) << c.Name;
        }
    }
}

TEST_F(ProgressThreadTest, ReportsAreDeliveredWhenForcedAfterFivePointsOrAfterAPause) {
    std::vector<int32_t> delivered;
    TTestProgressThread thread([](TTestProgressThread& t) {
        // Within 100 ms of the start: 1 to 4 are dropped, 5 is delivered at once.
        for (int32_t p : {1, 2, 3, 4, 5, 6, 9, 10}) {
            t.ReportProgress(u"Working", p);
        }
        t.ReportProgress(u"Working", 10, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        t.ReportProgress(u"Working", 11);
        t.ReportProgress(u"Working", 80);
        // A new phase restarting at 0 is five points or more away: delivered at once.
        t.ReportProgress(u"Working", 0);
    });
    Run(thread, &delivered);
    EXPECT_EQ(delivered, (std::vector<int32_t>{5, 10, 10, 11, 80, 0}));
    EXPECT_EQ(thread.ProgressPercentage(), 0);
    EXPECT_EQ(thread.ProgressTitle(), u"Working");
}

TEST_F(ProgressThreadTest, AfterAbortAndTerminateReportsNoLongerReachTheDialog) {
    TEvent started(true, false);
    TEvent stopped(true, false);
    TTestProgressThread thread([&](TTestProgressThread& t) {
        started.SetEvent();
        stopped.WaitFor(INFINITE);
        t.ReportProgress(u"Working", 50, true);
    });
    std::vector<int32_t> delivered;
    TFinished finished;
    thread.SetOnFinished([&](TObjectEx*, TProgressThreadState aState, const std::u16string&) {
        ++finished.Calls;
        finished.State = aState;
    });
    thread.SetOnProgress(
        [&](TObjectEx*, const std::u16string&, int32_t aPercentage) { delivered.push_back(aPercentage); });
    thread.Start();
    ASSERT_EQ(started.WaitFor(10000), TWaitResult::wrSignaled);
    thread.Abort();
    thread.Terminate();
    stopped.SetEvent();
    thread.WaitFor();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(thread.ProgressPercentage(), 50);
    EXPECT_EQ(finished.Calls, 1);
    EXPECT_EQ(finished.State, TProgressThreadState::tfAbortedByUser);
}

TEST_F(ProgressThreadTest, TheAbortQuestionAsksTheHandlerAndTheFlag) {
    TTestProgressThread thread(nullptr);
    bool abort = true;
    thread.CheckAbort(&thread, abort);
    EXPECT_FALSE(abort);
    bool handlerAnswer = true;
    TObjectEx* askedFor = nullptr;
    thread.SetOnCheckAbortEx([&](TObjectEx* aSender, bool& aAbort) {
        askedFor = aSender;
        aAbort = handlerAnswer;
    });
    thread.CheckAbort(&thread, abort);
    EXPECT_TRUE(abort);
    EXPECT_EQ(askedFor, &thread);
    handlerAnswer = false;
    thread.CheckAbort(&thread, abort);
    EXPECT_FALSE(abort);
    thread.Abort();
    thread.CheckAbort(&thread, abort);
    EXPECT_TRUE(abort);
    EXPECT_TRUE(thread.Aborted());
}

TEST_F(ProgressThreadTest, AWorkerFreedBeforeItRanNeverWorks) {
    std::atomic<bool> worked{false};
    bool finished = false;
    auto thread = std::make_unique<TTestProgressThread>([&](TTestProgressThread&) { worked = true; });
    thread->SetOnFinished([&](TObjectEx*, TProgressThreadState, const std::u16string&) { finished = true; });
    thread.reset();
    EXPECT_FALSE(worked);
    EXPECT_FALSE(finished);
}

// RunWithProgressDialog: each way of ending maps to its action result, headless or through the
// dialog the editor installs (which gets the owner and the caption and runs the worker itself).
TEST_F(ProgressThreadTest, RunWithProgressDialogGivesTheActionResultOfTheRun) {
    struct Case {
        TTestProgressThread::TWork Work;
        TActionResult Result;
        std::u16string Info;
    };
    const std::vector<Case> cases = {
        {nullptr, TActionResult::arSucceeded, u""},
        {[](TTestProgressThread& t) { t.RaiseAborted(); }, TActionResult::arCancelled, u""},
        {[](TTestProgressThread&) { throw Exception(u"The font is broken."); }, TActionResult::arFailed,
         u"The font is broken."},
    };
    TObjectEx owner;
    for (bool dialog : {false, true}) {
        int dialogs = 0;
        if (dialog) {
            SetProgressDialogHook(
                [&](TObjectEx* aOwner, TProgressThreadEx& aThread, const std::u16string& aCaption) {
                    EXPECT_EQ(aOwner, &owner);
                    EXPECT_EQ(aCaption, u"Opening");
                    ++dialogs;
                    aThread.Init();
                    aThread.Start();
                    aThread.WaitFor();
                });
        }
        for (const Case& c : cases) {
            TTestProgressThread thread(c.Work);
            const TActionStatus status = RunWithProgressDialog(&owner, thread, u"Opening");
            EXPECT_EQ(status.fResult, c.Result);
            EXPECT_EQ(status.fInfo, c.Info);
            EXPECT_EQ(thread.fInitCalls, 1);
        }
        SetProgressDialogHook({});
        EXPECT_EQ(dialogs, dialog ? 3 : 0);
    }
    // Headless, a cancel after the first delivered report stops a worker that waits for it.
    SetHeadlessCancelAfterReports(1);
    TTestProgressThread thread([](TTestProgressThread& t) {
        t.ReportProgress(u"Working", 50, true);
        while (!t.Aborted()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(RunWithProgressDialog(&owner, thread, u"Opening").fResult, TActionResult::arCancelled);
    SetHeadlessCancelAfterReports(0);
}

} // namespace
} // namespace QM_UNITY_ID
