#include "ui/dialogs/progress_thread.h"

#include "foundation/exception_handler.h"
#include "platform/system_awake.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <cstdlib>

namespace qm {

namespace {

int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A failed work is reported like any error the program continues after; reporting never stops the
// worker.
void ReportWorkFailure(std::u16string_view aThreadName, std::u16string_view aExceptionClass,
                       std::u16string_view aMessage) noexcept {
    try {
        TExceptionHandler::StoreException(Format(u"%s: %s: %s", {aThreadName, aExceptionClass, aMessage}));
    } catch (...) {
        // The report is lost; the run still ends as failed.
    }
}

} // namespace

TProgressThreadEx::TProgressThreadEx(std::u16string_view aName) : TThreadEx(aName, true, false) {
    RestartStopwatch();
}

TProgressThreadEx::~TProgressThreadEx() {
    StopThread();
    // A request the worker made ends with it; the system may sleep again.
    RequestSystemAwake(false);
}

void TProgressThreadEx::StopThread() {
    Terminate();
    WaitFor();
}

void TProgressThreadEx::Abort() {
    fAborted.store(true);
}

void TProgressThreadEx::Init() {}

void TProgressThreadEx::DoWork() {
    AbstractError();
}

void TProgressThreadEx::CheckAbort(TObjectEx* aSender, bool& aAbort) {
    aAbort = false;
    if (fOnCheckAbort) {
        fOnCheckAbort(aSender, aAbort);
    }
    aAbort = aAbort || fAborted.load();
}

void TProgressThreadEx::RaiseAborted() {
    fAborted.store(true);
    throw EProgressThreadAborted(std::u16string());
}

void TProgressThreadEx::SetStopwatchClock(TStopwatchClock aClock) {
    fStopwatchClock = std::move(aClock);
    RestartStopwatch();
}

int64_t TProgressThreadEx::StopwatchNow() const {
    return fStopwatchClock ? fStopwatchClock().count() : SteadyNanoseconds();
}

void TProgressThreadEx::RestartStopwatch() {
    fStopwatchStart.store(StopwatchNow());
}

bool TProgressThreadEx::HasElapsed(int32_t aMilliseconds) const {
    return StopwatchNow() - fStopwatchStart.load() > int64_t(aMilliseconds) * 1000000;
}

void TProgressThreadEx::KeepAwake() {
    RequestSystemAwake(true);
    RestartStopwatch();
}

void TProgressThreadEx::ReportProgress(const std::u16string& aTitle, int32_t aPercentage, bool aForce) {
    {
        std::lock_guard<std::mutex> guard(fProgressLock);
        const bool moved = std::abs(int64_t(aPercentage) - fProgressPercentage) > kProgressStepPoints;
        if (!aForce && !moved && !HasElapsed(kProgressIntervalMs)) {
            return;
        }
        fProgressTitle = aTitle;
        fProgressPercentage = aPercentage;
    }
    Synchronize([this] { DoProgress(); }, u"DoProgress");
    KeepAwake();
}

void TProgressThreadEx::DoProgress() {
    std::u16string title;
    int32_t percentage = 0;
    {
        std::lock_guard<std::mutex> guard(fProgressLock);
        title = fProgressTitle;
        percentage = fProgressPercentage;
    }
    if (fOnProgress && !Terminated()) {
        fOnProgress(this, title, percentage);
    }
}

void TProgressThreadEx::DoFinished() {
    if (fOnFinished) {
        fOnFinished(this, fFinishedState.load(), fFinishedText);
    }
}

void TProgressThreadEx::Execute() {
    RunWork();
}

void TProgressThreadEx::ExecuteDirect() {
    RunWork();
}

void TProgressThreadEx::RunWork() {
    fFinishedState.store(TProgressThreadState::tfBusy);
    fFinishedText.clear();
    RestartStopwatch();
    TProgressThreadState finished = TProgressThreadState::tfCompleted;
    try {
        DoWork();
        // A run that was asked to stop never counts as completed, even when the work got to its end.
        if (fAborted.load()) {
            finished = TProgressThreadState::tfAbortedByUser;
        }
    } catch (const EProgressThreadAborted&) {
        finished = TProgressThreadState::tfAbortedByUser;
    } catch (const Exception& e) {
        ReportWorkFailure(Name(), Utf8ToUtf16(e.ClassName()), e.Message());
        finished = TProgressThreadState::tfError;
        fFinishedText = e.Message();
    } catch (const std::exception& e) {
        // The runtime's own failures (out of memory, a container's range error) end the work as failed
        // too: otherwise the finished notification would never come and the progress dialog would wait
        // for ever.
        ReportWorkFailure(Name(), u"std::exception", Utf8ToUtf16(e.what()));
        finished = TProgressThreadState::tfError;
        fFinishedText = Utf8ToUtf16(e.what());
    }
    fFinishedState.store(finished);
    Synchronize([this] { DoFinished(); }, u"DoFinished");
}

namespace {

TProgressDialogHook& DialogHook() {
    static TProgressDialogHook hook;
    return hook;
}

std::atomic<int32_t> gCancelAfterReports{0};

// The dialog's part without a window: the caller's handlers stay and are called first.
void RunHeadless(TProgressThreadEx& aThread) {
    const TNotifyProgressEvent callerProgress = aThread.OnProgress();
    const int32_t cancelAfter = gCancelAfterReports.load();
    int32_t reports = 0;
    aThread.SetOnProgress([&](TObjectEx* aSender, const std::u16string& aTitle, int32_t aPercentage) {
        if (callerProgress) {
            callerProgress(aSender, aTitle, aPercentage);
        }
        if (cancelAfter > 0 && ++reports == cancelAfter) {
            aThread.Abort();
            aThread.Terminate();
        }
    });
    const TNotifyFinishedEvent callerFinished = aThread.OnFinished();
    bool finished = false;
    aThread.SetOnFinished([&](TObjectEx* aSender, TProgressThreadState aState, const std::u16string& aText) {
        if (callerFinished) {
            callerFinished(aSender, aState, aText);
        }
        finished = true;
    });
    aThread.Init();
    aThread.Start();
    // Each report waits for the main thread: serve it as soon as one is queued.
    if (TMainThreadQueue::IsMainThread()) {
        while (!finished) {
            TMainThreadQueue::CheckSynchronize(50);
        }
    }
    aThread.WaitFor();
    aThread.SetOnProgress(callerProgress);
    aThread.SetOnFinished(callerFinished);
}

} // namespace

void SetProgressDialogHook(TProgressDialogHook aHook) {
    DialogHook() = std::move(aHook);
}

void SetHeadlessCancelAfterReports(int32_t aReports) {
    gCancelAfterReports.store(aReports);
}

TActionStatus RunWithProgressDialog(TObjectEx* aOwner, TProgressThreadEx& aThread,
                                    const std::u16string& aCaption) {
    const TProgressDialogHook hook = DialogHook();
    if (hook) {
        hook(aOwner, aThread, aCaption);
    } else {
        RunHeadless(aThread);
    }
    TActionStatus status;
    switch (aThread.FinishedState()) {
    case TProgressThreadState::tfCompleted:
        status.Success();
        break;
    case TProgressThreadState::tfAbortedByUser:
        status.Abort();
        break;
    case TProgressThreadState::tfError:
        status.Failed();
        // The dialog has shown the error text; headless nothing has, so the status carries it.
        if (!hook) {
            status.fInfo = aThread.FinishedText();
        }
        break;
    case TProgressThreadState::tfBusy:
        status.Init();
        break;
    }
    return status;
}

} // namespace qm
