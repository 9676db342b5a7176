#pragma once
// TThreadEx, the base of the system's own long-lived workers: a TObjectEx that owns one system thread
// (TSubThread) and adds a readable name, cooperative pause and resume, termination as a request, a
// completion event, waits that keep the main thread's call queue moving, and a checked Synchronize.
//
// Lifetime rules that C++ adds:
// - The system thread starts in the constructor and blocks at its first CheckTerminated. A worker created
//   running (aSuspended false) is let go by AfterConstruction, which the most-derived constructor calls as
//   its last step (or create it with TThreadEx::Create<T>), so that Execute never runs on a half-built
//   object.
// - A subclass terminates and waits in its own destructor (Terminate(); WaitFor();) before its members
//   go: the base destructor does the same as a safety net, but by then the subclass's part is gone.
// - Never destroy a worker from its own Execute.
// - No exception leaves the thread: one that ends Execute is recorded as an information value for the
//   next error report, and Finished stays false.

#include "foundation/base_object.h"
#include "rtl/threading.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace qm {

class TThreadEx;

// The system thread of one TThreadEx; it runs the body from its construction on and is joined by
// WaitFor (its destructor joins too).
class TSubThread {
public:
    // Returns once the thread runs and its operating-system id is known.
    TSubThread(TThreadEx* aThreadEx, bool aNeedsCom);
    TSubThread(const TSubThread&) = delete;
    TSubThread& operator=(const TSubThread&) = delete;
    ~TSubThread();

    uint32_t ThreadId() const { return fThreadId; }
    // Waits for the thread to end and joins it; a second call does nothing.
    void WaitFor();

    // The component object model is a Windows facility: the flag is kept and ignored.
    const bool fNeedsCom;
    TThreadEx* const fThreadEx;

private:
    void Execute() noexcept;

    uint32_t fThreadId = 0;
    std::thread fThread;
};

class TThreadEx : public TObjectEx {
    QM_CLASS(TThreadEx, TObjectEx, .LogTagName = u"TThreadEx",
             .Exception = &ExceptionClassOf<EThreadExException>)
    friend class TSubThread;

public:
    TThreadEx(std::u16string_view aName, bool aSuspended, bool aNeedsCom);
    // Named "TThreadEx" (a subclass passes its own name); aSuspended true when not given.
    explicit TThreadEx(bool aSuspended = true);
    TThreadEx(const TThreadEx&) = delete;
    TThreadEx& operator=(const TThreadEx&) = delete;
    ~TThreadEx() override;

    // Constructs T and calls its AfterConstruction.
    template <class T, class... Args> static std::unique_ptr<T> Create(Args&&... args) {
        auto thread = std::make_unique<T>(std::forward<Args>(args)...);
        thread->AfterConstruction();
        return thread;
    }
    // Lets a worker created running go; only the first call acts.
    void AfterConstruction();

    void Start();
    void Resume() { Start(); }
    void Pause();
    void Suspend() { Pause(); }
    bool Running();
    bool Suspended() { return !Running(); }
    void Terminate();
    // True when the body has ended. On the main thread it serves the main thread's call queue every
    // 100 ms while it waits; an exception of a queued call leaves WaitFor.
    bool WaitFor(uint32_t uTimeOut);
    void WaitFor() { (void)WaitFor(INFINITE); }

    uint32_t ThreadId() const { return fThreadId; }
    TSubThread* VCLThread() const { return fVCLThread.get(); }
    bool Finished() const { return fFinished.load(); }
    bool Terminated() const { return fTerminated.load(); }
    const std::u16string& Name() const { return fName; }

    // Runs aMethod on the main thread and waits for it. From a worker the wait is recorded in the thread
    // registry and an exception of the method arrives as ESynchronizedException "Synchronize (%s) raised
    // an exception: %s"; on the main thread the method runs at once.
    static void Synchronize(const std::function<void()>& aMethod, std::u16string_view aMethodName = {});

protected:
    // Waits while paused when called on the worker's own thread; returns whether termination was asked.
    bool CheckTerminated();
    static void Sleep(uint32_t aMilliseconds);

    // Called by Terminate after the request is recorded, on the terminating thread.
    virtual void DoTerminateRequest();
    // The work, on the system thread. The base raises EAbstractError ("Abstract Error").
    virtual void Execute();

private:
    // Waits for the body's end without letting an exception of the pumped queue out (destruction).
    void WaitForEndQuietly();

    std::unique_ptr<TSubThread> fVCLThread;
    std::u16string fName;
    uint32_t fThreadId = 0;
    std::atomic<bool> fTerminated{false};
    TEvent fSleepEvent{true, false};
    TEvent fTermEvent{true, false};
    bool fSuspended = true;
    std::atomic<bool> fFinished{false};
    std::atomic<bool> fConstructed{false};
};

// An auto-reset event, initially not signalled. Its name (the object's class name, ".", aName, "@" and
// the object's address in decimal) only labels it: events here have no system-wide names.
std::unique_ptr<TEvent> CreateNamedEvent(const TObjectEx& aObject, std::u16string_view aName);
std::u16string NamedEventName(const TObjectEx& aObject, std::u16string_view aName);

// Names the calling thread: the system's thread name holds the first 15 bytes (UTF-8) of the name.
void SetCurrentThreadName(std::u16string_view aName);

} // namespace qm
