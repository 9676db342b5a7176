#pragma once
// Named stopwatches around expensive steps.
//
// Code times a step with a TPerformanceTimerScope, which starts the named timer and pauses it when the
// scope ends (TPerformanceManager::StartTimer(name) and PauseTimer(name) underneath). Measuring is
// off: the facade's calls return at once and never create the instance (a scope whose name has arguments
// still formats it).
// TPerformanceManagerInstance is the measuring implementation the facade can be switched to: one
// TPerformanceObject per timer name and thread, with run counts, total, shortest and longest run in
// milliseconds, all under one lock whose waits it measures too.

#include "foundation/base_object.h"
#include "foundation/initializer.h"
#include "foundation/singleton.h"
#include "rtl/lists.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

namespace qm {

enum class TTimerStatus : uint8_t { tsIdle, tsRunning, tsInvalid };

// Elapsed time of one run, on the monotonic clock.
struct TPerformanceStopwatch {
    std::chrono::steady_clock::duration Elapsed{};
    bool IsRunning = false;
    std::chrono::steady_clock::time_point StartTimeStamp{};

    void StartNew() {
        Elapsed = {};
        IsRunning = true;
        StartTimeStamp = std::chrono::steady_clock::now();
    }
    void Stop() {
        if (IsRunning) {
            Elapsed += std::chrono::steady_clock::now() - StartTimeStamp;
            IsRunning = false;
        }
    }
    int64_t ElapsedMilliseconds() const {
        auto elapsed = Elapsed;
        if (IsRunning) {
            elapsed += std::chrono::steady_clock::now() - StartTimeStamp;
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    }
};

class TPerformanceObject : public TObjectEx {
    QM_CLASS(TPerformanceObject, TObjectEx)
public:
    TPerformanceObject(std::u16string aName, uint32_t aThreadID);

    // A start while not idle marks the object tsInvalid (and logs it) but starts anyway.
    void StartTimer();
    // A stop while not running marks the object tsInvalid (and logs it) but counts the run anyway.
    void StopTimer();

    TPerformanceStopwatch fStopwatch;
    std::u16string Name;
    uint32_t ThreadID = 0;
    int64_t Counter = 0;
    int64_t TimerTotal = 0;
    int64_t TimerMin = 0;
    int64_t TimerMax = 0;
    std::u16string InfoMax;
    int64_t IndexMax = 0;
    TTimerStatus TimerStatus = TTimerStatus::tsIdle;
    std::u16string LastInfo;
};

class TPerformanceObjectList : public TObjectList<TPerformanceObject> {};

class TPerformanceManagerInstance : public TObjectEx {
    QM_CLASS(TPerformanceManagerInstance, TObjectEx)
public:
    TPerformanceManagerInstance();
    ~TPerformanceManagerInstance() override;

    void StartTimer(std::u16string_view aTimerName, std::u16string_view info = {});
    void StartTimer(std::u16string_view aFormat, std::initializer_list<TVarRec> args,
                    std::u16string_view info);
    // The timer's total milliseconds; 0 (and a logged error) when the name was never started on this
    // thread.
    int64_t PauseTimer(std::u16string_view aTimerName);
    int64_t PauseTimer(std::u16string_view aFormat, std::initializer_list<TVarRec> args);

    // The timer of that name (letter case counts) and thread, or nullptr. The object lives as long as
    // the manager.
    const TPerformanceObject* FindTimer(std::u16string_view aName, uint32_t aThreadID);
    int32_t TimerCount();

    int64_t MaxWait() const { return fMaxWait; }
    int64_t TotalWait() const { return fTotalWait; }
    int64_t LockCount() const { return fLockCount; }

private:
    // Holds fLock for a scope, entered through Lock so that the wait is measured.
    class TLockScope {
    public:
        explicit TLockScope(TPerformanceManagerInstance& owner) : fOwner(owner) { fOwner.Lock(); }
        TLockScope(const TLockScope&) = delete;
        TLockScope& operator=(const TLockScope&) = delete;
        ~TLockScope() { fOwner.Unlock(); }

    private:
        TPerformanceManagerInstance& fOwner;
    };

    void Lock();
    void Unlock();
    TPerformanceObject* FindObject(std::u16string_view aName, uint32_t aThreadID);

    std::mutex fLock;
    TPerformanceObjectList fPerformanceObjects;
    int64_t fMaxWait = 0;
    int64_t fTotalWait = 0;
    int64_t fLockCount = 0;
};

class TPerformanceManager;
using TPerformanceManagerSingleton = TSingleton<TPerformanceManagerInstance, TPerformanceManager>;

// Measuring is off: every call returns at once, so they cost no more than a call on hot paths.
class TPerformanceManager : public TPerformanceManagerSingleton {
    QM_CLASS(TPerformanceManager, TPerformanceManagerSingleton)
public:
    static void StartTimer(std::u16string_view aTimerName, std::u16string_view info = {}) {
        (void)aTimerName;
        (void)info;
    }
    static void StartTimer(std::u16string_view aFormat, std::initializer_list<TVarRec> args,
                           std::u16string_view info) {
        (void)aFormat;
        (void)args;
        (void)info;
    }
    static int64_t PauseTimer(std::u16string_view aTimerName) {
        (void)aTimerName;
        return 0;
    }
    static int64_t PauseTimer(std::u16string_view aFormat, std::initializer_list<TVarRec> args) {
        (void)aFormat;
        (void)args;
        return 0;
    }
};

// Runs a timer for the life of a scope: it is paused however the scope is left, a raise included, so a
// step that throws never leaves its timer running.
class TPerformanceTimerScope {
public:
    // aTimerName must outlive the scope (a literal or a constant).
    explicit TPerformanceTimerScope(std::u16string_view aTimerName) : fName(aTimerName) {
        TPerformanceManager::StartTimer(fName);
    }
    // The timer's name formatted from aFormat and aArgs (Format's rules), kept by the scope.
    TPerformanceTimerScope(std::u16string_view aFormat, std::initializer_list<TVarRec> aArgs)
        : fOwnedName(Format(aFormat, aArgs)), fName(fOwnedName) {
        TPerformanceManager::StartTimer(fName);
    }
    ~TPerformanceTimerScope() { TPerformanceManager::PauseTimer(fName); }
    TPerformanceTimerScope(const TPerformanceTimerScope&) = delete;
    TPerformanceTimerScope& operator=(const TPerformanceTimerScope&) = delete;

private:
    std::u16string fOwnedName;
    std::u16string_view fName;
};

// The module's start-up and shutdown work (priority 2): frees the singleton at ieFinalize.
void PerformanceManagerUnitInitializer(TInitializerEvent aEvent);

} // namespace qm
