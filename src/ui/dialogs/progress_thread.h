#pragma once
// TProgressThreadEx: the base of every worker that runs long document work (opening, saving, importing,
// exporting, compiling) while the main thread shows the modal progress dialog. A descendant overrides
// DoWork; the base runs it on its own thread, records how it finished, forwards throttled progress
// reports to the main thread and keeps the computer awake meanwhile.
//
// Life of a worker:
// 1. The creator constructs the descendant (always suspended), fills its input fields and hands it to
//    the driver (the progress dialog).
// 2. The driver sets OnFinished and OnProgress, calls Init and then Start, all on the main thread.
// 3. FinishedState is tfBusy until DoWork has ended, then exactly one of tfCompleted, tfAbortedByUser
//    and tfError; OnFinished is called once, on the main thread, after the state is set.
// 4. Abort may come from the main thread at any time, usually followed by Terminate; after Terminate,
//    delivered reports no longer reach OnProgress.
// 5. The creator frees the worker after the driver returns: the destructor terminates and joins the
//    thread (on the main thread the wait keeps serving synchronised calls).
//
// A descendant's own destructor must stop the thread (StopThread) before its members go, as with every
// TThreadEx.

#include "foundation/progress_results.h"
#include "foundation/worker_thread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace qm {

// Event types of the progress-thread unit; the sender comes first.
using TNotifyProgressEvent = std::function<void(TObjectEx* aSender, const std::u16string& aProgressTitle,
                                                int32_t aProgressPercentage)>;
using TNotifyFinishedEvent = std::function<void(TObjectEx* aSender, TProgressThreadState aFinishedState,
                                                const std::u16string& aFinishedText)>;

// Unwinds a worker that stops on request; carries no message.
QM_DECLARE_EXCEPTION(EProgressThreadAborted, Exception)

class TProgressThreadEx : public TThreadEx {
    QM_CLASS(TProgressThreadEx, TThreadEx, .LogTagName = u"TProgressThreadEx")
public:
    // The driver's operations, on the main thread.
    ~TProgressThreadEx() override;

    // Asks the work to stop: the base sets the aborted flag. A descendant that drives an inner engine
    // tells that engine; an override that leaves out the inherited call ends as aborted only through
    // RaiseAborted.
    virtual void Abort();
    // Called on the main thread right before the worker is released; empty in the base.
    virtual void Init();
    // Runs the work on the calling thread instead of the worker's and records how it ended as a started
    // worker does, OnFinished included. Progress and the finished notice reach the main thread through
    // synchronised calls: on the main thread they run at once, on any other thread the main thread must
    // keep serving its queue meanwhile. The worker itself must not have been started.
    void ExecuteDirect();

    bool Aborted() const { return fAborted.load(); }
    TProgressThreadState FinishedState() const { return fFinishedState.load(); }
    // The error message of a run that ended with tfError, else empty. Read it after the end.
    const std::u16string& FinishedText() const { return fFinishedText; }
    // The last delivered report.
    const std::u16string& ProgressTitle() const { return fProgressTitle; }
    int32_t ProgressPercentage() const { return fProgressPercentage; }

    const TOnCheckAbortEx& OnCheckAbortEx() const { return fOnCheckAbort; }
    void SetOnCheckAbortEx(TOnCheckAbortEx aValue) { fOnCheckAbort = std::move(aValue); }
    const TNotifyFinishedEvent& OnFinished() const { return fOnFinished; }
    void SetOnFinished(TNotifyFinishedEvent aValue) { fOnFinished = std::move(aValue); }
    const TNotifyProgressEvent& OnProgress() const { return fOnProgress; }
    void SetOnProgress(TNotifyProgressEvent aValue) { fOnProgress = std::move(aValue); }

    // The abort question handed to inner engines (a TOnCheckAbortEx): false, then the OnCheckAbortEx
    // handler's answer when one is set, then or-ed with the aborted flag.
    void CheckAbort(TObjectEx* aSender, bool& aAbort);

    // The throttle of ReportProgress: a report is delivered when forced, when the percentage moved by
    // more than this many points from the last delivered one (either way), or when more than
    // kProgressIntervalMs passed since the last delivery or the start of the work.
    static constexpr int32_t kProgressStepPoints = 4;
    static constexpr int32_t kProgressIntervalMs = 100;

    // The monotonic clock the stopwatch reads; the steady clock unless replaced. Set it before the start
    // (tests step their own clock instead of sleeping); setting it restarts the stopwatch.
    using TStopwatchClock = std::function<std::chrono::nanoseconds()>;
    void SetStopwatchClock(TStopwatchClock aClock);

protected:
    // Named aName (the descendant's class name), created suspended.
    explicit TProgressThreadEx(std::u16string_view aName);

    // The work, on the worker thread. It must touch no window; it reads the input fields the creator set
    // and leaves its results in fields the creator reads after the end. It stops early by returning
    // (after Abort) or by RaiseAborted, and fails by raising an exception whose message is for the user.
    // The base raises EAbstractError.
    virtual void DoWork();

    // For DoWork, on the worker thread. A report that is not delivered is dropped whole. Delivery stores
    // title and percentage, runs OnProgress on the main thread (unless termination was asked) and then
    // KeepAwake.
    void ReportProgress(const std::u16string& aTitle, int32_t aPercentage, bool aForce = false);
    // More than aMilliseconds passed since the last delivered report (or the start of the work).
    bool HasElapsed(int32_t aMilliseconds) const;
    // Asks the system to stay awake and restarts the progress stopwatch.
    void KeepAwake();
    // Sets the aborted flag and raises EProgressThreadAborted.
    [[noreturn]] void RaiseAborted();
    // Terminates the thread and waits for its end; the descendant's destructor calls it first.
    void StopThread();

private:
    // The thread body: runs DoWork and records how it ended.
    void Execute() final;
    // DoWork and the record of its end, on whatever thread calls it.
    void RunWork();
    void RestartStopwatch();
    int64_t StopwatchNow() const;
    // On the main thread.
    void DoProgress();
    void DoFinished();

    TNotifyFinishedEvent fOnFinished;
    TNotifyProgressEvent fOnProgress;
    TOnCheckAbortEx fOnCheckAbort;
    // A descendant's Abort may report progress from the main thread while the work reports from its own.
    std::mutex fProgressLock;
    std::u16string fProgressTitle;
    int32_t fProgressPercentage = 0;
    std::atomic<TProgressThreadState> fFinishedState{TProgressThreadState::tfBusy};
    std::u16string fFinishedText;
    // Set from the main thread, read by the worker at its check points.
    std::atomic<bool> fAborted{false};
    TStopwatchClock fStopwatchClock;
    // Clock nanoseconds of the last delivered report, or of the start of the work.
    std::atomic<int64_t> fStopwatchStart{0};
};

// Shows the modal progress dialog over aOwner while the worker runs and returns how the worker ended:
// the dialog installs its handlers, calls Init, starts the worker and passes Cancel on to Abort and
// Terminate. The editor installs the dialog; the hook returns once the worker has ended, or raises
// before it starts the worker when no dialog can be shown.
using TProgressDialogHook =
    std::function<void(TObjectEx* aOwner, TProgressThreadEx& aThread, const std::u16string& aCaption)>;
void SetProgressDialogHook(TProgressDialogHook aHook);

// tfCompleted gives arSucceeded, tfAbortedByUser arCancelled, tfError arFailed, and a worker that never
// ended (a dialog that could not be shown) arInit. The dialog shows a failure's text itself, so the
// status carries none. Without a dialog (no hook installed) the worker runs headless: Init, Start, and a
// wait that serves the main thread's queue (on the main thread); a failure's text is then in fInfo. The
// caller frees the worker.
TActionStatus RunWithProgressDialog(TObjectEx* aOwner, TProgressThreadEx& aThread,
                                    const std::u16string& aCaption);

// For tests of a cancelled run: the headless run presses Cancel once aReports progress reports have
// been delivered (0: never).
void SetHeadlessCancelAfterReports(int32_t aReports);

} // namespace qm
