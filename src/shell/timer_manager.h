#pragma once
// Timers that do not depend on the main thread's message loop.
//
// One service thread (TTimerManagerInstance) checks every enabled TThreadedTimer every 50 ms, from the
// last enabled to the first, and fires those whose interval has passed (strictly): first the timer's
// main-thread procedure (the service thread waits for it), then its handler on the service thread.
// Due timers are collected under the list lock and fired after it is released, so that the main thread
// can start and stop timers while the service thread waits for it. Stopping (or destroying) a timer
// that is firing waits until it has fired, unless the call comes from that firing itself.
//
// The service exists between the unit initialiser's initialise and finalise events (priority 6);
// outside that, enabling a timer has no effect.

#include "foundation/base_object.h"
#include "foundation/initializer.h"
#include "foundation/worker_thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qm {

class TThreadedTimer : public TObjectEx {
    QM_CLASS(TThreadedTimer, TObjectEx)
public:
    using TTimerEvent = std::function<void(TThreadedTimer* Sender)>;
    using TSynchronizeProc = std::function<void()>;

    // Disabled, 1000 ms, no handlers.
    TThreadedTimer() = default;
    // Disabled and removed from the manager; waits for a firing in progress on another thread.
    ~TThreadedTimer() override;
    TThreadedTimer(const TThreadedTimer&) = delete;
    TThreadedTimer& operator=(const TThreadedTimer&) = delete;

    bool Enabled() const { return fEnabled.load(); }
    void SetEnabled(bool aValue);
    int32_t Interval() const { return fInterval.load(); }
    void SetInterval(int32_t aValue);
    void SetOnTimer(TTimerEvent aHandler);
    void SetOnSynchronizeTimer(TSynchronizeProc aProc);

    // Restarts the stopwatch.
    void Reset();
    // Service thread: true (and the stopwatch restarted) when more than Interval ms have passed.
    bool CheckDue();
    // Copies of the handlers, for a firing.
    void GetHandlers(TSynchronizeProc& aProc, TTimerEvent& aHandler);

private:
    void UpdateTimer();

    std::atomic<bool> fEnabled{false};
    std::atomic<int32_t> fInterval{1000};
    std::atomic<int64_t> fStartNs{0};
    std::mutex fHandlerLock;
    TTimerEvent fOnTimer;
    TSynchronizeProc fOnSynchronizeTimer;
};

class TTimerManagerInstance : public TThreadEx {
    QM_CLASS(TTimerManagerInstance, TThreadEx)
public:
    TTimerManagerInstance();
    ~TTimerManagerInstance() override;

    // Restarts the timer's stopwatch and lists it (once).
    void StartTimer(TThreadedTimer* aTimer);
    // Unlists the timer; waits while it is firing, unless the caller is that firing.
    void StopTimer(TThreadedTimer* aTimer);
    bool Contains(TThreadedTimer* aTimer);

protected:
    void DoTerminateRequest() override;
    void Execute() override;

private:
    // One check pass: collect the due timers (last to first) under the lock, fire them after it.
    void CheckTimers();
    // Runs the main-thread procedure (its exception leaves), then the handler (its exception is
    // reported and swallowed).
    void FireTimer(TThreadedTimer* aTimer);

    std::unique_ptr<TEvent> fWaitSignal;
    std::mutex fLock;
    std::condition_variable fFired;
    std::vector<TThreadedTimer*> fTimers;
    // The timer being fired and the thread that runs its code right now (the service thread, or the
    // main thread during the timer's main-thread procedure).
    TThreadedTimer* fFiring = nullptr;
    std::atomic<uint32_t> fFiringThreadId{0};
};

class TTimerManager {
public:
    TTimerManager() = delete;

    // Nothing while no manager instance exists.
    static void AddTimer(TThreadedTimer* aTimer);
    static void RemoveTimer(TThreadedTimer* aTimer);
    static bool Running();
    // Creates and destroys the process's manager (the unit initialiser's events).
    static void Start();
    static void Stop();
};

// Registers with priority 6: initialise starts the manager, finalise stops it.
void TimerManagerUnitInitializer(TInitializerEvent aEvent);

} // namespace qm
