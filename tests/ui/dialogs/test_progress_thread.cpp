// The progress-thread base: how a run ends, the progress throttle, the abort question and the
// lifecycle, driven the way the progress dialog drives a worker (handlers, Init, Start, then a wait that
// serves the synchronised calls).

#include "ui/dialogs/progress_thread.h"

#include "platform/system_awake.h"

#include "support/temp_folder.h"

#include "rtl/exceptions.h"
#include "rtl/threading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Runs small lambdas as the body of a TProgressThreadEx and checks how the run ends, which reports
// reach the handler, when the system is kept awake and how an abort is seen. Handlers are called
// on the main thread, so while a worker runs the test's thread must serve synchronised calls,
// through StartAndServe or WaitFor. Time comes from a clock that the tests set, so the throttle is
// checked without sleeping. Results that the worker writes to plain variables are read only after
// it has been waited for.
class TTestProgressThread : public TProgressThreadEx {
    QM_CLASS(TTestProgressThread, TProgressThreadEx)
public:
    using TWork = std::function<void(TTestProgressThread&)>;
    explicit TTestProgressThread(TWork aWork)
        : TProgressThreadEx(u"TTestProgressThread"), fWork(std::move(aWork)) {}
    // The thread has to stop here and not in the base destructor: by then fWork and this class's
    // DoWork would be gone while the body might still be using them.
    ~TTestProgressThread() override { StopThread(); }

    using TProgressThreadEx::HasElapsed;
    using TProgressThreadEx::KeepAwake;
    using TProgressThreadEx::RaiseAborted;
    using TProgressThreadEx::ReportProgress;

    void Init() override { ++fInitCalls; }

    int fInitCalls = 0;

protected:
    void DoWork() override {
        // A null work makes the body return at once, which serves as the plain successful run.
        if (fWork) {
            fWork(*this);
        }
    }

private:
    TWork fWork;
};

// Starts the worker and serves its synchronised calls as soon as they come, until its body has ended.
void StartAndServe(TThreadEx& aThread) {
    aThread.Start();
    // A worker that reports waits for the main thread to take the call, so the main thread must
    // keep serving until the body is over.
    while (!aThread.Finished()) {
        TMainThreadQueue::CheckSynchronize(10);
    }
    // Finished speaks of the body only. After this wait the thread itself is done and the caller
    // may read what it wrote.
    aThread.WaitFor();
}

// What the finish handler received. Calls is a count, not a flag, so that a second notice would
// show; State starts as tfBusy, which none of the expected endings uses.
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
        // Makes the test's own thread the main one, which the IsMainThread() check in Run's finish
        // handler relies on.
        TMainThreadQueue::InitMainThread();
    }

    // What the progress dialog does: handlers, Init, Start, and a wait that serves synchronised calls;
    // or, with aDirect, the work run on this (the main) thread.
    TFinished Run(TTestProgressThread& aThread, std::vector<int32_t>* aDelivered = nullptr,
                  bool aDirect = false) {
        // The handlers refer to this local and to aDelivered and stay installed after Run returns.
        // The worker must therefore be over by then, which both branches below ensure, and must
        // not be run again with these handlers.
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
            // Work passed to Run has to report under this title.
            EXPECT_EQ(aTitle, u"Working");
            if (aDelivered != nullptr) {
                aDelivered->push_back(aPercentage);
            }
        });
        aThread.Init();
        if (aDirect) {
            // The body runs within this call on the main thread, so there is no thread to start or
            // to serve. The finish handler is still expected exactly once.
            aThread.ExecuteDirect();
        } else {
            StartAndServe(aThread);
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
    // An Exception hands over its message and a standard exception its what() text. A failure
    // without a message is still tfError with an empty text, so a caller must tell failure by the
    // state and not by the text.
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
            // The abort is asked for before Init and Start, so it also shows that neither of them
            // clears the request.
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

// A report: at aAtMs on the test's clock, with a title, a percentage and the force flag.
struct TReport {
    int64_t AtMs;
    int32_t Percentage;
    bool Force = false;
    const char16_t* Title = u"Working";
};

TEST_F(ProgressThreadTest, ReportsAreDeliveredWhenForcedAfterMoreThanFourPointsOrAfterMoreThan100Ms) {
    struct Case {
        const char* Name;
        std::vector<TReport> Reports;
        std::vector<int32_t> Delivered;
        // What the worker holds after the last report.
        int32_t LastPercentage;
        std::u16string LastTitle;
    };
    // Distance is measured from the last delivered percentage, 0 at the start, and time from the
    // last delivery or the start. In the first case 4 is only 4 away from 0 and is dropped, while
    // 5 passes. In the second, 100 ms is not more than 100, 101 ms passes, 150 comes 49 ms later
    // and is dropped, and 202 comes 101 ms later and passes. In the third, 4 is dropped after 0,
    // and 9 passes because it is compared with 0, not with the dropped 4.
    const std::vector<Case> cases = {
        {"1 to 4 within 100 ms are dropped, 5 is delivered at once",
         {{10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}},
         {5},
         5,
         u"Working"},
        {"after more than 100 ms any report is delivered",
         {{100, 1}, {101, 2}, {150, 3}, {202, 4}},
         {2, 4},
         4,
         u"Working"},
        {"the distance counts in either direction: a new phase at 0 after 80",
         {{0, 80, true}, {1, 0}, {2, 4}, {3, 9}},
         {80, 0, 9},
         9,
         u"Working"},
        {"a forced report with the same percentage is delivered",
         {{0, 10, true}, {1, 10, true}, {2, 10}},
         {10, 10},
         10,
         u"Working"},
        {"a dropped report stores neither its title nor its percentage",
         {{0, 30, true, u"Reading"}, {5, 33, false, u"Writing"}},
         {30},
         30,
         u"Reading"},
        {"each delivery restarts the stopwatch",
         {{90, 50, true}, {150, 51}, {191, 52}},
         {50, 52},
         52,
         u"Working"},
        {"a title alone waits for the next delivery",
         {{0, 0, true}, {10, 0, false, u"Next step"}, {20, 6, false, u"Next step"}},
         {0, 6},
         6,
         u"Next step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::atomic<int64_t> nowMs{0};
        std::vector<int32_t> delivered;
        std::vector<std::u16string> titles;
        TTestProgressThread thread([&](TTestProgressThread& t) {
            for (const TReport& report : c.Reports) {
                // The clock moves before the report is made, because the throttle reads it during
                // that call.
                nowMs.store(report.AtMs);
                t.ReportProgress(report.Title, report.Percentage, report.Force);
            }
        });
        // Set before the start, since the stopwatch counts from there and must read the test's
        // clock from its first moment.
        thread.SetStopwatchClock([&] { return std::chrono::milliseconds(nowMs.load()); });
        thread.SetOnProgress([&](TObjectEx*, const std::u16string& aTitle, int32_t aPercentage) {
            delivered.push_back(aPercentage);
            titles.push_back(aTitle);
        });
        StartAndServe(thread);
        EXPECT_EQ(delivered, c.Delivered);
        // Only a delivery updates what the worker holds: after 30 delivered and 33 dropped this is
        // still 30, with the title of the first report.
        EXPECT_EQ(thread.ProgressPercentage(), c.LastPercentage);
        EXPECT_EQ(thread.ProgressTitle(), c.LastTitle);
        // back() on an empty vector is undefined, so if nothing was delivered the comparison above
        // reports it and this one is skipped.
        if (!titles.empty()) {
            EXPECT_EQ(titles.back(), c.LastTitle);
        }
    }
}

TEST_F(ProgressThreadTest, HasElapsedHoldsStrictlyAfterTheGivenTimeSinceTheStartOrTheLastDelivery) {
    // The clock starts at 1000 and not at 0, so an answer measured from the clock's zero instead
    // of from the start would already be true at the first question.
    std::atomic<int64_t> nowMs{1000};
    std::vector<bool> answers;
    TTestProgressThread thread([&](TTestProgressThread& t) {
        // The times elapsed are 0, 250 and 251 ms, and only 251 is more than 250.
        for (int64_t at : {1000, 1250, 1251}) {
            nowMs.store(at);
            answers.push_back(t.HasElapsed(250));
        }
        // The forced delivery at 1251 restarts the stopwatch: 0 ms is not more than 0, so the next
        // answer is false, and at 1252 one millisecond has passed and it is true.
        t.ReportProgress(u"Working", 1, true);
        answers.push_back(t.HasElapsed(0));
        nowMs.store(1252);
        answers.push_back(t.HasElapsed(0));
    });
    thread.SetStopwatchClock([&] { return std::chrono::milliseconds(nowMs.load()); });
    StartAndServe(thread);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true, false, true}));
}

TEST_F(ProgressThreadTest, AFailingProgressHandlerEndsTheWorkAsFailed) {
    bool reachedTheEnd = false;
    TTestProgressThread thread([&](TTestProgressThread& t) {
        // The handler's exception comes back to the worker out of this call, so the line after it
        // does not run and the exception ends the body.
        t.ReportProgress(u"Working", 50, true);
        reachedTheEnd = true;
    });
    thread.SetOnProgress([](TObjectEx*, const std::u16string&, int32_t) { throw Exception(u"No room"); });
    thread.Start();
    // Called on the main thread, WaitFor serves the synchronised calls itself. Otherwise the
    // worker would wait for the main thread and the main thread for the worker.
    thread.WaitFor();
    EXPECT_FALSE(reachedTheEnd);
    EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfError);
    // The text carries the name of the synchronised call in front of the handler's own message.
    EXPECT_EQ(thread.FinishedText(), u"Synchronize (DoProgress) raised an exception: No room");
}

// The system is kept awake from each delivered report on and let sleep when the worker goes, also
// when it never ran.
TEST_F(ProgressThreadTest, EveryDeliveredReportKeepsTheSystemAwakeUntilTheWorkerGoes) {
    struct Case {
        const char* Name;
        bool Started;
        std::vector<TReport> Reports;
        std::vector<bool> Requests;
    };
    // In the last case 1 is dropped, 10 passes, 11 is dropped, 20 passes, and 21 passes on time,
    // 197 ms after the last delivery. That makes three requests of true; the closing false comes
    // from the worker's destruction, which asks for it even if no report was made.
    const std::vector<Case> cases = {
        {"never started", false, {}, {false}},
        {"no report", true, {}, {false}},
        {"three delivered of five",
         true,
         {{0, 1}, {1, 10}, {2, 11}, {3, 20}, {200, 21}},
         {true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<bool> requests;
        std::mutex lock;
        SetSystemAwakeHook([&](bool aAwake) {
            // The hook may be called from the worker's thread as well as from the test's, so the
            // list is guarded.
            std::lock_guard<std::mutex> guard(lock);
            requests.push_back(aAwake);
        });
        {
            // The inner scope destroys the worker while the hook is still installed, so that its
            // last request is recorded. The clock's value is declared before the worker and
            // therefore outlives it.
            std::atomic<int64_t> nowMs{0};
            TTestProgressThread thread([&](TTestProgressThread& t) {
                for (const TReport& report : c.Reports) {
                    nowMs.store(report.AtMs);
                    t.ReportProgress(report.Title, report.Percentage, report.Force);
                }
            });
            thread.SetStopwatchClock([&] { return std::chrono::milliseconds(nowMs.load()); });
            if (c.Started) {
                StartAndServe(thread);
            }
        }
        // The hook refers to locals of this loop pass and must be removed before they go.
        SetSystemAwakeHook({});
        EXPECT_EQ(requests, c.Requests);
    }
}

TEST_F(ProgressThreadTest, AfterAbortAndTerminateReportsNoLongerReachTheDialog) {
    TEvent started(true, false);
    TEvent stopped(true, false);
    TTestProgressThread thread([&](TTestProgressThread& t) {
        started.SetEvent();
        stopped.WaitFor(INFINITE);
        // Forced, so the throttle can't be what keeps it from the handler.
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
    // Waits until the body is running, so that the abort meets a worker at work and not one that
    // has yet to start.
    ASSERT_EQ(started.WaitFor(10000), TWaitResult::wrSignaled);
    // Both calls come before stopped is set, so the report is certain to be made after them.
    thread.Abort();
    thread.Terminate();
    stopped.SetEvent();
    thread.WaitFor();
    EXPECT_TRUE(delivered.empty());
    // Unlike a report dropped by the throttle, this one is stored in the worker although the
    // handler never sees it.
    EXPECT_EQ(thread.ProgressPercentage(), 50);
    // Terminate cuts off the reports but not the finish notice.
    EXPECT_EQ(finished.Calls, 1);
    EXPECT_EQ(finished.State, TProgressThreadState::tfAbortedByUser);
}

TEST_F(ProgressThreadTest, TheAbortQuestionAsksTheHandlerAndTheFlag) {
    TTestProgressThread thread(nullptr);
    // Starts as true so that the first check proves that CheckAbort writes the answer; with no
    // handler and no abort it must be false.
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
    // The handler still answers false here, so the true comes from the worker's own abort flag,
    // which outweighs it.
    thread.CheckAbort(&thread, abort);
    EXPECT_TRUE(abort);
    EXPECT_TRUE(thread.Aborted());
}

TEST_F(ProgressThreadTest, AWorkerFreedBeforeItRanNeverWorks) {
    std::atomic<bool> worked{false};
    bool finished = false;
    auto thread = std::make_unique<TTestProgressThread>([&](TTestProgressThread&) { worked = true; });
    thread->SetOnFinished([&](TObjectEx*, TProgressThreadState, const std::u16string&) { finished = true; });
    // The destructor has to get rid of a thread that was never started without letting its body
    // run and without a finish notice.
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
            // An installed hook takes over the whole run: Init, Start and the wait are its task,
            // and RunWithProgressDialog then takes the result from the worker. The Init count of 1
            // below shows that the two do not both call it.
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
            // The dialog has shown a failure's text; headless the status carries it.
            EXPECT_EQ(status.fInfo, dialog ? u"" : c.Info);
            EXPECT_EQ(thread.fInitCalls, 1);
        }
        // The hook refers to the local dialogs and would outlive it. It must also be gone before
        // the headless run further down.
        SetProgressDialogHook({});
        EXPECT_EQ(dialogs, dialog ? 3 : 0);
    }
    // Headless, a cancel after the first delivered report stops a worker that waits for it.
    SetHeadlessCancelAfterReports(1);
    // The loop ends only when the abort flag is set, so without the headless cancel this run would
    // not finish.
    TTestProgressThread thread([](TTestProgressThread& t) {
        t.ReportProgress(u"Working", 50, true);
        while (!t.Aborted()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(RunWithProgressDialog(&owner, thread, u"Opening").fResult, TActionResult::arCancelled);
    // The count stays in force after the run, so it is put back to keep later headless runs from
    // being cancelled.
    SetHeadlessCancelAfterReports(0);
}

} // namespace
} // namespace QM_UNITY_ID
