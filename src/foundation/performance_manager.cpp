/*
 * Measures named steps per thread and sums up their runs. The manager finds or creates the
 * TPerformanceObject for a name and the calling thread under its lock, and that object runs the
 * stopwatch and updates its statistics when stopped. A timer therefore has to be paused on the
 * thread that started it, under the same name. The manager also records how long its own callers
 * waited for the lock.
 */
#include "foundation/performance_manager.h"

#include "rtl/format.h"
#include "rtl/threading.h"

namespace qm {

// ---- TPerformanceObject ----

TPerformanceObject::TPerformanceObject(std::u16string aName, uint32_t aThreadID)
    : Name(std::move(aName)), ThreadID(aThreadID) {}

void TPerformanceObject::StartTimer() {
    if (TimerStatus != TTimerStatus::tsIdle) {
        TimerStatus = TTimerStatus::tsInvalid;
        LogError(u"Failed to start the timer as performance object %s (thread %d) is not idle",
                 {Name, static_cast<int64_t>(ThreadID)});
    }
    // Resets the elapsed time, so starting a running timer again drops the time of the run in
    // progress.
    fStopwatch.StartNew();
    TimerStatus = TTimerStatus::tsRunning;
    // Numbers the run now beginning, from 1; StopTimer uses this number for IndexMax.
    ++Counter;
}

void TPerformanceObject::StopTimer() {
    if (TimerStatus != TTimerStatus::tsRunning) {
        TimerStatus = TTimerStatus::tsInvalid;
        LogError(u"Failed to stop the timer as performance object %s (thread %d) is not running",
                 {Name, static_cast<int64_t>(ThreadID)});
    }
    fStopwatch.Stop();
    // Whole milliseconds, rounded down, so a run shorter than one adds nothing to the total though
    // it is counted.
    const int64_t d = fStopwatch.ElapsedMilliseconds();
    TimerTotal += d;
    // Minimum and maximum start at 0, so the first run has to set both; otherwise the minimum
    // would stay 0. Runs of 12, 5 and 20 ms end with minimum 5, maximum 20, IndexMax 3 and total
    // 37.
    const bool firstRun = Counter == 1;
    // The strict comparison keeps the info and index of the earliest among equally long runs.
    if (d > TimerMax || firstRun) {
        TimerMax = d;
        InfoMax = LastInfo;
        IndexMax = Counter;
    }
    if (d < TimerMin || firstRun) {
        TimerMin = d;
    }
    TimerStatus = TTimerStatus::tsIdle;
}

// ---- TPerformanceManagerInstance ----

TPerformanceManagerInstance::TPerformanceManagerInstance() = default;

TPerformanceManagerInstance::~TPerformanceManagerInstance() = default;

// The wait is timed from before the lock is requested until it is held. The statistics are updated
// only afterwards, so fLock protects them as well.
void TPerformanceManagerInstance::Lock() {
    TPerformanceStopwatch wait;
    wait.StartNew();
    fLock.lock();
    const int64_t waited = wait.ElapsedMilliseconds();
    if (waited > fMaxWait) {
        fMaxWait = waited;
    }
    fTotalWait += waited;
    ++fLockCount;
}

void TPerformanceManagerInstance::Unlock() {
    fLock.unlock();
}

// The caller must already hold fLock, as the list is walked without locking here.
TPerformanceObject* TPerformanceManagerInstance::FindObject(std::u16string_view aName, uint32_t aThreadID) {
    for (TPerformanceObject* object : fPerformanceObjects) {
        if (object->ThreadID == aThreadID && object->Name == aName) {
            return object;
        }
    }
    return nullptr;
}

void TPerformanceManagerInstance::StartTimer(std::u16string_view aTimerName, std::u16string_view info) {
    const uint32_t threadId = GetCurrentThreadId();
    TLockScope scope(*this);
    TPerformanceObject* object = FindObject(aTimerName, threadId);
    if (object == nullptr) {
        auto created = std::make_unique<TPerformanceObject>(std::u16string(aTimerName), threadId);
        // Taken before the move, which leaves the unique_ptr empty; the list owns the object from
        // then on.
        object = created.get();
        fPerformanceObjects.Add(std::move(created));
    }
    // Set before the run starts, since StopTimer copies it to InfoMax if this run proves the
    // longest.
    object->LastInfo = std::u16string(info);
    // Started once the lock is held, so waiting for it here is not part of the run.
    object->StartTimer();
}

void TPerformanceManagerInstance::StartTimer(std::u16string_view aFormat, std::initializer_list<TVarRec> args,
                                             std::u16string_view info) {
    // The name is formatted before the lock is taken, which keeps the locked section short.
    StartTimer(Format(aFormat, args), info);
}

int64_t TPerformanceManagerInstance::PauseTimer(std::u16string_view aTimerName) {
    const uint32_t threadId = GetCurrentThreadId();
    TLockScope scope(*this);
    TPerformanceObject* object = FindObject(aTimerName, threadId);
    if (object == nullptr) {
        LogError(u"Failed to pause timer as the performance object %s (thread %d) does not exist",
                 {aTimerName, static_cast<int64_t>(threadId)});
        return 0;
    }
    // Any wait for the lock in this call still counts towards the run, because the stopwatch stops
    // only here.
    object->StopTimer();
    return object->TimerTotal;
}

int64_t TPerformanceManagerInstance::PauseTimer(std::u16string_view aFormat,
                                                std::initializer_list<TVarRec> args) {
    return PauseTimer(Format(aFormat, args));
}

const TPerformanceObject* TPerformanceManagerInstance::FindTimer(std::u16string_view aName,
                                                                 uint32_t aThreadID) {
    // Locks the mutex directly rather than through Lock, so queries leave the wait statistics
    // unchanged.
    std::lock_guard<std::mutex> guard(fLock);
    return FindObject(aName, aThreadID);
}

int32_t TPerformanceManagerInstance::TimerCount() {
    std::lock_guard<std::mutex> guard(fLock);
    return fPerformanceObjects.Count();
}

void PerformanceManagerUnitInitializer(TInitializerEvent aEvent) {
    switch (aEvent) {
    case TInitializerEvent::ieRegister:
        // The function registers itself, so the later events arrive at this same switch.
        TUnitInitializer::Register(&PerformanceManagerUnitInitializer, 2);
        break;
    case TInitializerEvent::ieInitialize:
        break;
    case TInitializerEvent::ieFinalize:
        TPerformanceManager::FreeInstance();
        break;
    }
}

} // namespace qm
