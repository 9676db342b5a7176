#pragma once
// Thread primitives of the runtime: events, the main thread's call queue and the thread id.
//
// TEvent is a waitable flag in the runtime's manner: manual-reset events stay set until ResetEvent,
// auto-reset events let exactly one WaitFor through per SetEvent.
//
// TMainThreadQueue is how worker threads reach the main thread (the thread that called InitMainThread,
// which owns every font and window). Synchronize blocks the worker until the main thread has run the
// call and hands the call's exception back to the worker; Queue returns at once. The main thread serves
// the queue in CheckSynchronize, from the UI event loop (told by the wake-up hook that work is waiting)
// or from a wait loop of its own.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace qm {

// A wait without time-out.
inline constexpr uint32_t INFINITE = 0xFFFFFFFFu;

enum class TWaitResult : uint8_t { wrSignaled, wrTimeout };

class TEvent {
public:
    explicit TEvent(bool manualReset = true, bool initialState = false);
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    // Waits until the event is set or timeoutMs milliseconds have passed (INFINITE: no time-out, 0: a
    // test). An auto-reset event is reset by the wait that it lets through.
    TWaitResult WaitFor(uint32_t timeoutMs = INFINITE);

private:
    std::mutex fMutex;
    std::condition_variable fCondition;
    bool fSignaled;
    const bool fManualReset;
};

class TMainThreadQueue {
public:
    TMainThreadQueue() = delete;

    // Makes the calling thread the main thread.
    static void InitMainThread();
    static bool HasMainThread();
    static bool IsMainThread();

    // Runs the call on the main thread and waits for it: at once when called on the main thread, else
    // queued for CheckSynchronize. An exception of the call reaches the caller: a qm::Exception as a
    // copy of its own class, anything else as it was thrown. Raises EInvalidOperation when no main
    // thread was set, since the call could never run.
    static void Synchronize(std::function<void()> call);
    // Queues the call for the main thread and returns at once (also on the main thread, which runs it
    // at its next CheckSynchronize). An exception of a queued call leaves CheckSynchronize on the main
    // thread; the calls queued after it stay queued.
    static void Queue(std::function<void()> call);

    // Main thread only (EInvalidOperation elsewhere): waits up to timeoutMs for work when none is
    // queued, then runs every call queued so far, in order. True when it ran at least one.
    static bool CheckSynchronize(uint32_t timeoutMs = 0);
    // Number of calls waiting.
    static int32_t PendingCount();

    // Called, on the queueing thread, whenever a call is queued, so that a UI loop can be told to run
    // CheckSynchronize. An empty function removes the hook.
    static void SetWakeMainThread(std::function<void()> hook);
};

// The operating system's id of the calling thread.
uint32_t GetCurrentThreadId();

} // namespace qm
