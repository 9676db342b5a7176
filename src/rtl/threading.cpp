#include "rtl/threading.h"

#include "rtl/exceptions.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <thread>
#include <unistd.h>

namespace qm {

// ---- TEvent ----

TEvent::TEvent(bool manualReset, bool initialState) : fSignaled(initialState), fManualReset(manualReset) {}

void TEvent::SetEvent() {
    // Notify under the lock: a woken waiter may destroy the event as soon as it can take the lock.
    std::lock_guard<std::mutex> guard(fMutex);
    fSignaled = true;
    if (fManualReset) {
        fCondition.notify_all();
    } else {
        fCondition.notify_one();
    }
}

void TEvent::ResetEvent() {
    std::lock_guard<std::mutex> guard(fMutex);
    fSignaled = false;
}

TWaitResult TEvent::WaitFor(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(fMutex);
    const auto isSet = [this] { return fSignaled; };
    if (timeoutMs == INFINITE) {
        fCondition.wait(lock, isSet);
    } else if (!fCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) {
        return TWaitResult::wrTimeout;
    }
    if (!fManualReset) {
        fSignaled = false;
    }
    return TWaitResult::wrSignaled;
}

// ---- TMainThreadQueue ----

namespace {

struct TMainThreadCall {
    std::function<void()> Call;
    bool Synchronous = false;
    bool Done = false;
    std::unique_ptr<Exception> Error;
    std::exception_ptr ForeignError;
};

using TMainThreadCallPtr = std::shared_ptr<TMainThreadCall>;

struct TMainThreadQueueState {
    std::atomic<std::thread::id> MainThread{};
    std::mutex Mutex;
    std::condition_variable WorkQueued;
    std::condition_variable CallDone;
    std::deque<TMainThreadCallPtr> Calls;
    std::function<void()> WakeHook;
};

TMainThreadQueueState& MainThreadQueueState() {
    // Never destroyed: singletons made before its first use end after it at exit, and their
    // destructors still drain the queue (the garbage collector's does).
    static TMainThreadQueueState* const state = new TMainThreadQueueState;
    return *state;
}

void EnqueueMainThreadCall(const TMainThreadCallPtr& call) {
    TMainThreadQueueState& state = MainThreadQueueState();
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> guard(state.Mutex);
        state.Calls.push_back(call);
        hook = state.WakeHook;
    }
    state.WorkQueued.notify_all();
    if (hook) {
        hook();
    }
}

// Runs one synchronous call, keeping its exception for the waiting thread.
void RunSynchronousMainThreadCall(TMainThreadCall& call) {
    try {
        call.Call();
    } catch (const Exception& e) {
        call.Error = e.Clone();
    } catch (...) {
        call.ForeignError = std::current_exception();
    }
}

} // namespace

void TMainThreadQueue::InitMainThread() {
    MainThreadQueueState().MainThread.store(std::this_thread::get_id());
}

bool TMainThreadQueue::HasMainThread() {
    return MainThreadQueueState().MainThread.load() != std::thread::id();
}

bool TMainThreadQueue::IsMainThread() {
    return MainThreadQueueState().MainThread.load() == std::this_thread::get_id();
}

void TMainThreadQueue::Synchronize(std::function<void()> call) {
    if (IsMainThread()) {
        call();
        return;
    }
    if (!HasMainThread()) {
        throw EInvalidOperation(u"TMainThreadQueue.Synchronize: there is no main thread to run the call");
    }
    auto entry = std::make_shared<TMainThreadCall>();
    entry->Call = std::move(call);
    entry->Synchronous = true;
    EnqueueMainThreadCall(entry);

    TMainThreadQueueState& state = MainThreadQueueState();
    {
        std::unique_lock<std::mutex> lock(state.Mutex);
        state.CallDone.wait(lock, [&] { return entry->Done; });
    }
    if (entry->Error) {
        entry->Error->Rethrow();
    }
    if (entry->ForeignError) {
        std::rethrow_exception(entry->ForeignError);
    }
}

void TMainThreadQueue::Queue(std::function<void()> call) {
    auto entry = std::make_shared<TMainThreadCall>();
    entry->Call = std::move(call);
    EnqueueMainThreadCall(entry);
}

bool TMainThreadQueue::CheckSynchronize(uint32_t timeoutMs) {
    if (!IsMainThread()) {
        throw EInvalidOperation(u"TMainThreadQueue.CheckSynchronize: called outside the main thread");
    }
    TMainThreadQueueState& state = MainThreadQueueState();
    std::deque<TMainThreadCallPtr> calls;
    {
        std::unique_lock<std::mutex> lock(state.Mutex);
        if (state.Calls.empty() && timeoutMs != 0) {
            const auto hasWork = [&] { return !state.Calls.empty(); };
            if (timeoutMs == INFINITE) {
                state.WorkQueued.wait(lock, hasWork);
            } else {
                state.WorkQueued.wait_for(lock, std::chrono::milliseconds(timeoutMs), hasWork);
            }
        }
        calls.swap(state.Calls);
    }
    if (calls.empty()) {
        return false;
    }
    while (!calls.empty()) {
        TMainThreadCallPtr call = std::move(calls.front());
        calls.pop_front();
        if (call->Synchronous) {
            RunSynchronousMainThreadCall(*call);
            {
                // Let go of the call before the waiter sees it done: the waiter frees it, with the
                // exception it carries, on its own thread.
                std::lock_guard<std::mutex> guard(state.Mutex);
                call->Done = true;
                call.reset();
            }
            state.CallDone.notify_all();
            continue;
        }
        try {
            call->Call();
        } catch (...) {
            // The calls not run yet go back to the front, ahead of any queued meanwhile.
            std::lock_guard<std::mutex> guard(state.Mutex);
            state.Calls.insert(state.Calls.begin(), std::make_move_iterator(calls.begin()),
                               std::make_move_iterator(calls.end()));
            throw;
        }
    }
    return true;
}

int32_t TMainThreadQueue::PendingCount() {
    TMainThreadQueueState& state = MainThreadQueueState();
    std::lock_guard<std::mutex> guard(state.Mutex);
    return static_cast<int32_t>(state.Calls.size());
}

void TMainThreadQueue::SetWakeMainThread(std::function<void()> hook) {
    TMainThreadQueueState& state = MainThreadQueueState();
    std::lock_guard<std::mutex> guard(state.Mutex);
    state.WakeHook = std::move(hook);
}

uint32_t GetCurrentThreadId() {
    return static_cast<uint32_t>(gettid());
}

} // namespace qm
