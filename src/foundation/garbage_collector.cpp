/*
 * Objects arrive as type-erased owners, join a shared vector under fCriticalSection, and the
 * collector thread is woken through fEventObject. Execute then swaps the whole vector out and runs
 * the destructors without holding the lock. When the queue refuses a hand-over, the same call
 * frees the objects on the spot, so callers need no second path. The queue and fWorkLoad change
 * only under the lock, which lets SetActive wait until nothing is queued or in work. Shutdown
 * relies on its order: drain, terminate, wake, wait, free the rest.
 */
#include "foundation/garbage_collector.h"

#include "foundation/exception_handler.h"
#include "foundation/performance_manager.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace qm {

namespace {

constexpr uint32_t kGarbageDrainSliceMs = 10;

// A destructor that raised becomes an error report; the collector goes on with the next object.
void ReportDestructorException(std::u16string_view aClassName, std::u16string_view aMessage) noexcept {
    try {
        TExceptionHandler::StoreException(Format(u"%s: %s", {aClassName, aMessage}));
    } catch (...) {
        // Reporting must not stop the freeing; the report is lost.
    }
}

// Goes front to back, which is what keeps hand-over order. The final clear meets only emptied
// owners and leaves the vector its capacity, which Execute uses again.
void FreeGarbageObjects(TGarbageObjectList& aObjects) noexcept {
    for (TGarbageObject& object : aObjects) {
        object.FreeObjectSafely();
    }
    aObjects.clear();
}

bool GarbageCollectorSingletonGone() {
    const TSingletonState state = TGarbageCollector::State();
    return state == TSingletonState::ssFreeing || state == TSingletonState::ssFreed;
}

// The process-wide collector, or nullptr once it is being freed or gone: hand-overs are then freed by
// their callers instead of being refused.
TGarbageCollectorInstance* AcquireGarbageCollector() {
    if (GarbageCollectorSingletonGone()) {
        return nullptr;
    }
    try {
        return &TGarbageCollector::Instance();
    } catch (const Exception&) {
        // Freeing may have begun on another thread after the first look. The exception then only
        // means "gone"; with any other state it is a real failure and goes on to the caller.
        if (GarbageCollectorSingletonGone()) {
            return nullptr;
        }
        throw;
    }
}

// Lets the destructor use calls that may raise, since an exception leaving a destructor ends the
// process. Exception is caught ahead of std::exception, its base, to keep its UTF-16 message.
template <class F>
void RunLoggingFailures(const TObjectEx& aOwner, std::u16string_view aWhat, F&& operation) noexcept {
    try {
        operation();
    } catch (const Exception& e) {
        aOwner.LogError(std::u16string(aWhat) + e.Message());
    } catch (const std::exception& e) {
        aOwner.LogError(std::u16string(aWhat) + Utf8ToUtf16(e.what()));
    } catch (...) {
        aOwner.LogError(aWhat);
    }
}

} // namespace

// ---- TGarbageObject ----

TGarbageObject& TGarbageObject::operator=(TGarbageObject&& other) noexcept {
    // Without this test a self-move would destroy the object it is meant to keep.
    if (this != &other) {
        FreeObjectSafely();
        fObject = std::exchange(other.fObject, nullptr);
        fDeleter = std::exchange(other.fDeleter, nullptr);
    }
    return *this;
}

void TGarbageObject::FreeObjectSafely() noexcept {
    // Both members are emptied before the deleter runs, so a later call, or the destructor of this
    // owner, finds null and cannot free twice, even when the deleter raised.
    void* object = std::exchange(fObject, nullptr);
    void (*deleter)(void*) = std::exchange(fDeleter, nullptr);
    if (object == nullptr) {
        return;
    }
    try {
        deleter(object);
    } catch (const Exception& e) {
        ReportDestructorException(Utf8ToUtf16(e.ClassName()), e.Message());
    } catch (const std::exception& e) {
        ReportDestructorException(u"std::exception", Utf8ToUtf16(e.what()));
    } catch (...) {
        ReportDestructorException(u"Unknown exception", u"");
    }
}

// ---- TGarbageCollectorInstance ----

TGarbageCollectorInstance::TGarbageCollectorInstance()
    : TThreadEx(u"TGarbageCollectorInstance", false, false) {
    // Execute waits on this event first thing, so it must exist before the thread gets to run.
    fEventObject = CreateNamedEvent(*this, u"fEventObject");
    AfterConstruction();
}

TGarbageCollectorInstance::~TGarbageCollectorInstance() {
    RunLoggingFailures(*this, u"TGarbageCollector.Destroy: ", [this] { SetActive(false); });
    Terminate();
    // The thread sleeps without a time limit. Unless it is woken here it would not notice the
    // termination request, and the WaitFor below would not return.
    fEventObject->SetEvent();
    RunLoggingFailures(*this, u"TGarbageCollector.Destroy: ", [this] { WaitFor(); });
    LogResults();
    // Nothing should be left once the thread has ended; free it here rather than lose it.
    TGarbageObjectList left = TakeQueue({}, false);
    FreeGarbageObjects(left);
}

bool TGarbageCollectorInstance::TryEnqueue(TGarbageObjectList& aObjects) {
    {
        std::lock_guard<std::mutex> guard(fCriticalSection);
        // Tested under the same lock as the append: once SetActive(false) has held the lock, no
        // later hand-over can slip into the queue it is draining.
        if (Terminated() || !fActive.load()) {
            return false;
        }
        // Growing first means that a failed allocation raises before the first object has moved,
        // so the caller's list is still whole.
        fGarbage.reserve(fGarbage.size() + aObjects.size());
        for (TGarbageObject& object : aObjects) {
            fGarbage.push_back(std::move(object));
        }
    }
    aObjects.clear();
    fEventObject->SetEvent();
    return true;
}

TGarbageObjectList TGarbageCollectorInstance::TakeQueue(TGarbageObjectList aSpare, bool aCountWorkLoad) {
    std::lock_guard<std::mutex> guard(fCriticalSection);
    TGarbageObjectList batch = std::move(fGarbage);
    fGarbage = std::move(aSpare);
    // Set in the same lock hold as the swap. With 3 objects queued, the queue goes from 3 to 0
    // while fWorkLoad goes from 0 to 3, so IsBusy sees 3 before and after.
    fWorkLoad = aCountWorkLoad ? static_cast<int32_t>(batch.size()) : 0;
    return batch;
}

void TGarbageCollectorInstance::Collect(TGarbageObject aObject) {
    ++fTotal;
    const TPerformanceTimerScope timer(u"TGarbageCollector.Collect-Instant");
    TGarbageObjectList objects;
    objects.push_back(std::move(aObject));
    if (!TryEnqueue(objects)) {
        FreeGarbageObjects(objects);
    }
}

void TGarbageCollectorInstance::CollectList(TGarbageObjectList& aList) {
    // Counts hand-overs, not objects: a list of 50 adds 1, also when it is refused and freed here.
    ++fTotal;
    const TPerformanceTimerScope timer(u"TGarbageCollector.CollectList");
    if (!TryEnqueue(aList)) {
        FreeGarbageObjects(aList);
    }
}

void TGarbageCollectorInstance::Execute() {
    TGarbageObjectList spare;
    do {
        fEventObject->WaitFor(INFINITE);
        if (CheckTerminated()) {
            break;
        }
        TGarbageObjectList batch = TakeQueue(std::move(spare), true);
        const auto count = static_cast<int64_t>(batch.size());
        int64_t max = fMax.load();
        // Raises the maximum without a lock. With 8 stored, a batch of 5 leaves the loop at once
        // and a batch of 12 stores 12; a failed exchange reloads max and the comparison is made
        // again.
        while (count > max && !fMax.compare_exchange_weak(max, count)) {
        }
        // Outside the lock: a destructor may hand objects over itself (they join the next batch).
        FreeGarbageObjects(batch);
        {
            // Cleared only after the destructors have returned, so a drain also waits for the
            // batch in work.
            std::lock_guard<std::mutex> guard(fCriticalSection);
            fWorkLoad = 0;
        }
        // Empty by now but with its memory kept; the next TakeQueue makes it the queue, so two
        // buffers take turns.
        spare = std::move(batch);
    } while (!CheckTerminated());
    // Hand-overs that came in before the request to end was seen.
    TGarbageObjectList left = TakeQueue({}, true);
    FreeGarbageObjects(left);
    std::lock_guard<std::mutex> guard(fCriticalSection);
    fWorkLoad = 0;
}

bool TGarbageCollectorInstance::IsBusy() {
    std::lock_guard<std::mutex> guard(fCriticalSection);
    return fGarbage.size() + static_cast<size_t>(fWorkLoad) > 0;
}

void TGarbageCollectorInstance::SetActive(bool aValue) {
    {
        // Under the lock, so that no hand-over that saw the collector active can come in after the wait.
        std::lock_guard<std::mutex> guard(fCriticalSection);
        fActive.store(aValue);
    }
    // A destructor running on the collector thread may get here. Waiting would then be for its own
    // batch, whose fWorkLoad cannot drop before it returns.
    if (aValue || GetCurrentThreadId() == ThreadId()) {
        return;
    }
    const bool onMainThread = TMainThreadQueue::IsMainThread();
    while (IsBusy()) {
        // A destructor on the collector thread may be waiting for work queued to the main thread;
        // without serving that queue the two would wait for each other.
        if (onMainThread) {
            TMainThreadQueue::CheckSynchronize(0);
        }
        Sleep(kGarbageDrainSliceMs);
    }
}

void TGarbageCollectorInstance::LogResults() {
    size_t queued = 0;
    {
        std::lock_guard<std::mutex> guard(fCriticalSection);
        queued = fGarbage.size();
    }
    LogDebugFmt(u"TGarbageCollector fMax: %d | fTotal: %d | fTotal in list: %d",
                {fMax.load(), fTotal.load(), static_cast<uint64_t>(queued)});
}

// ---- TGarbageCollector ----

void TGarbageCollector::Collect(TGarbageObject aObject) {
    if (TGarbageCollectorInstance* instance = AcquireGarbageCollector()) {
        instance->Collect(std::move(aObject));
        return;
    }
    aObject.FreeObjectSafely();
}

void TGarbageCollector::CollectList(TGarbageObjectList& aList) {
    if (TGarbageCollectorInstance* instance = AcquireGarbageCollector()) {
        instance->CollectList(aList);
        return;
    }
    FreeGarbageObjects(aList);
}

void TGarbageCollector::LogResults() {
    if (TGarbageCollectorInstance* instance = AcquireGarbageCollector()) {
        instance->LogResults();
    }
}

void SetGarbageCollectorActive(bool aValue) {
    // Creates the collector when there is none yet, so switching off before first use still takes
    // effect. Once it is being freed this does nothing.
    if (TGarbageCollectorInstance* instance = AcquireGarbageCollector()) {
        instance->SetActive(aValue);
    }
}

void GarbageCollectorUnitInitializer(TInitializerEvent aEvent) {
    switch (aEvent) {
    case TInitializerEvent::ieRegister:
        // Finalizing runs from high priority to low, so modules above 4 stop earlier and can still
        // hand objects over while they do.
        TUnitInitializer::Register(&GarbageCollectorUnitInitializer, 4);
        break;
    case TInitializerEvent::ieInitialize:
        break;
    case TInitializerEvent::ieFinalize:
        TGarbageCollector::FreeInstance();
        break;
    }
}

} // namespace qm
