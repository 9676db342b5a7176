// The progress dialog driven as a user drives it, with test workers whose steps the test releases: a
// run that ends before any report, a failure with an empty text, Cancel (button and Esc) with a worker
// that runs to its end, reports after Cancel, the refused window close, a worker that ends aborted on
// its own, and a second progress refused before its worker starts.

#include "ui/dialogs/progress_dialog.h"

#include "ui/shell/qt_test_application.h"

#include "foundation/app_progress.h"
#include "rtl/exceptions.h"
#include "rtl/threading.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <atomic>
#include <functional>
#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

class TDialogTestWorker : public TProgressThreadEx {
public:
    using TWork = std::function<void(TDialogTestWorker&)>;
    explicit TDialogTestWorker(TWork aWork)
        : TProgressThreadEx(u"TDialogTestWorker"), fWork(std::move(aWork)) {}
    ~TDialogTestWorker() override { StopThread(); }

    using TProgressThreadEx::RaiseAborted;
    using TProgressThreadEx::ReportProgress;

    void Init() override {
        ++fInitCalls;
        if (fFailInit) {
            throw Exception(u"Init failed");
        }
    }

    std::atomic<int> fInitCalls{0};
    std::atomic<bool> fWorked{false};
    bool fFailInit = false;
    // Released by the test.
    TEvent fGo{true, false};
    TEvent fFinish{true, false};
    // Set by the work once a step is done.
    TEvent fReported{true, false};

protected:
    void DoWork() override {
        fWorked = true;
        if (fWork) {
            fWork(*this);
        }
    }

private:
    TWork fWork;
};

// Acts once on the progress dialog shown, as soon as aReady holds for it.
class TDialogDriver {
public:
    TDialogDriver(std::function<bool(TProgressDialog&)> aReady, std::function<void(TProgressDialog&)> aAct)
        : fReady(std::move(aReady)), fAct(std::move(aAct)) {
        QObject::connect(&fTimer, &QTimer::timeout, [this] { Poll(); });
        fTimer.start(5);
    }
    bool Acted() const { return fActed; }

private:
    void Poll() {
        auto* dialog = dynamic_cast<TProgressDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || fActed || !fReady(*dialog)) {
            return;
        }
        fActed = true;
        fTimer.stop();
        fAct(*dialog);
    }

    std::function<bool(TProgressDialog&)> fReady;
    std::function<void(TProgressDialog&)> fAct;
    QTimer fTimer;
    bool fActed = false;
};

bool Shows(TProgressDialog& aDialog, const QString& aText, int aValue) {
    return aDialog.isVisible() && aDialog.lblAction->text() == aText &&
           aDialog.ProgressBar1->value() == aValue;
}

class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        qm::testing::TestApplication();
        if (!TApplicationProgressManager::HasApplicationProgress()) {
            ApplicationProgressUnitInitializer(TInitializerEvent::ieInitialize);
        }
        // As the editor does: queued calls of workers run from the event loop.
        TMainThreadQueue::SetWakeMainThread([] {
            QMetaObject::invokeMethod(
                qApp, [] { TMainThreadQueue::CheckSynchronize(0); }, Qt::QueuedConnection);
        });
        InstallProgressDialog();
        fListeners = Progress().ListenerCount();
    }
    void TearDown() override {
        RemoveProgressDialog();
        TMainThreadQueue::SetWakeMainThread({});
        EXPECT_FALSE(Progress().InProgress());
        EXPECT_EQ(Progress().ListenerCount(), fListeners);
    }
    static TApplicationProgress& Progress() { return TApplicationProgressManager::ApplicationProgress(); }

    int32_t fListeners = 0;
};

TEST_F(ProgressDialogTest, AWorkerDoneBeforeAnyReportClosesTheDialogWithOK) {
    TDialogTestWorker worker(nullptr);
    const TActionStatus status = RunWithProgressDialog(nullptr, worker, u"Opening");
    EXPECT_EQ(status.fResult, TActionResult::arSucceeded);
    EXPECT_EQ(worker.fInitCalls, 1);
    EXPECT_EQ(worker.OnFinished(), nullptr);
}

TEST_F(ProgressDialogTest, AFailureShowsItsTextAnErrorBarAndACloseButtonUntilPressed) {
    for (const std::u16string& message : {std::u16string(u"The font is broken."), std::u16string()}) {
        SCOPED_TRACE(message.empty() ? "empty message" : "message");
        TDialogTestWorker worker([&](TDialogTestWorker& t) {
            t.ReportProgress(u"Working", 40, true);
            throw Exception(message);
        });
        bool checked = false;
        TDialogDriver driver(
            [](TProgressDialog& d) { return d.btnCancel->isEnabled() && d.ProgressBar1->value() == 100; },
            [&](TProgressDialog& d) {
                EXPECT_EQ(d.lblAction->text(), QString::fromStdU16String(message));
                EXPECT_EQ(d.ProgressBar1->property("qmState").toInt(),
                          static_cast<int>(TApplicationProgressState::apsError));
                EXPECT_EQ(d.btnCancel->text(), QStringLiteral("&Close"));
                EXPECT_NE(d.cursor().shape(), Qt::WaitCursor);
                // Still open: the window manager's close is refused until the button.
                d.close();
                QTest::qWait(20);
                EXPECT_TRUE(d.isVisible());
                checked = true;
                QTest::mouseClick(d.btnCancel, Qt::LeftButton);
            });
        const TActionStatus status = RunWithProgressDialog(nullptr, worker, u"Opening");
        EXPECT_TRUE(checked);
        EXPECT_EQ(status.fResult, TActionResult::arFailed);
        EXPECT_EQ(status.fInfo, u"");
        EXPECT_EQ(worker.FinishedText(), message);
    }
}

// Cancel by the button or by Esc; the worker with the base Abort runs to its end all the same, and a
// report it delivers after Cancel leaves "Cancelling..." as it is.
TEST_F(ProgressDialogTest, CancelByButtonOrEscStopsTheWorkerAndKeepsTheCancellingText) {
    for (bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "button");
        std::atomic<bool> ranToTheEnd{false};
        TDialogTestWorker worker([&](TDialogTestWorker& t) {
            t.ReportProgress(u"Working", 40, true);
            t.fGo.WaitFor(INFINITE);
            t.ReportProgress(u"Later", 90, true);
            t.fReported.SetEvent();
            t.fFinish.WaitFor(INFINITE);
            ranToTheEnd = true;
        });
        bool checked = false;
        TDialogDriver driver([](TProgressDialog& d) { return Shows(d, QStringLiteral("Working"), 40); },
                             [&](TProgressDialog& d) {
                                 EXPECT_EQ(d.cursor().shape(), Qt::WaitCursor);
                                 d.close();
                                 QTest::qWait(20);
                                 EXPECT_TRUE(d.isVisible()) << "closed while the worker runs";
                                 if (esc) {
                                     QTest::keyClick(&d, Qt::Key_Escape);
                                 } else {
                                     QTest::mouseClick(d.btnCancel, Qt::LeftButton);
                                 }
                                 EXPECT_FALSE(d.btnCancel->isEnabled());
                                 EXPECT_TRUE(worker.Aborted());
                                 EXPECT_TRUE(worker.Terminated());
                                 worker.fGo.SetEvent();
                                 EXPECT_TRUE(QTest::qWaitFor(
                                     [&] { return worker.fReported.WaitFor(0) == TWaitResult::wrSignaled; }));
                                 QTest::qWait(20);
                                 EXPECT_TRUE(Shows(d, QStringLiteral("Cancelling..."), 40));
                                 checked = true;
                                 worker.fFinish.SetEvent();
                             });
        const TActionStatus status = RunWithProgressDialog(nullptr, worker, u"Opening");
        EXPECT_TRUE(checked);
        EXPECT_TRUE(ranToTheEnd);
        EXPECT_EQ(status.fResult, TActionResult::arCancelled);
    }
}

// After Cancel the window may be closed before the worker has got to its end: the outcome is still the
// worker's, once it has ended.
TEST_F(ProgressDialogTest, ClosingTheWindowAfterCancelWaitsForTheWorkersOutcome) {
    TDialogTestWorker worker([](TDialogTestWorker& t) {
        t.ReportProgress(u"Working", 40, true);
        t.fFinish.WaitFor(INFINITE);
    });
    TDialogDriver driver([](TProgressDialog& d) { return Shows(d, QStringLiteral("Working"), 40); },
                         [&](TProgressDialog& d) {
                             QTest::mouseClick(d.btnCancel, Qt::LeftButton);
                             d.close();
                             EXPECT_FALSE(d.isVisible());
                             worker.fFinish.SetEvent();
                         });
    const TActionStatus status = RunWithProgressDialog(nullptr, worker, u"Opening");
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(worker.FinishedState(), TProgressThreadState::tfAbortedByUser);
    EXPECT_EQ(status.fResult, TActionResult::arCancelled);
}

// An engine that stops with its own "aborted" exception, without the user's Cancel: the dialog closes.
TEST_F(ProgressDialogTest, AWorkerEndingAbortedWithoutCancelClosesTheDialog) {
    TDialogTestWorker worker([](TDialogTestWorker& t) {
        t.ReportProgress(u"Working", 40, true);
        t.RaiseAborted();
    });
    const TActionStatus status = RunWithProgressDialog(nullptr, worker, u"Opening");
    EXPECT_EQ(status.fResult, TActionResult::arCancelled);
}

TEST_F(ProgressDialogTest, ASecondProgressIsRefusedBeforeItsWorkerStarts) {
    struct Case {
        const char* Name;
        bool ProgressRunning;
        bool FailInit;
        std::u16string Message;
        int InitCalls;
    };
    const std::vector<Case> cases = {
        {"a progress already running", true, false, u"Cannot nest Begin/EndProgress calls!", 0},
        {"the worker's Init fails", false, true, u"Init failed", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.ProgressRunning) {
            Progress().BeginProgress();
        }
        TDialogTestWorker worker(nullptr);
        worker.fFailInit = c.FailInit;
        std::u16string raised;
        try {
            RunWithProgressDialog(nullptr, worker, u"Opening");
        } catch (const Exception& e) {
            raised = e.Message();
        }
        EXPECT_EQ(raised, c.Message);
        EXPECT_EQ(worker.fInitCalls, c.InitCalls);
        EXPECT_EQ(Progress().InProgress(), c.ProgressRunning);
        EXPECT_EQ(Progress().ListenerCount(), fListeners);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        if (c.ProgressRunning) {
            Progress().EndProgress();
        }
        // Never started: freeing it runs no work.
        EXPECT_FALSE(worker.fWorked);
        EXPECT_EQ(worker.FinishedState(), TProgressThreadState::tfBusy);
    }
}

} // namespace
} // namespace QM_UNITY_ID
