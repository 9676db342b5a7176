#pragma once
// Timers of the main thread: a timer fires its OnTimer on the main thread, every Interval milliseconds
// while it is enabled, from the message loop.
//
// What drives them is a backend: the editor installs one on its event loop at start-up; without it the
// headless default keeps the timers' settings and never fires them. Tests install a TTestTimerClock,
// whose Advance fires the due timers in the order they fall due, as the time it is given passes.
//
// Main thread only. A timer tells the backend when it starts, restarts or stops, and stops itself when
// it is freed, so a backend never fires a freed timer.

#include <cstdint>
#include <functional>
#include <map>

namespace qm {

class TTimer;

class TTimerBackend {
public:
    TTimerBackend() = default;
    TTimerBackend(const TTimerBackend&) = delete;
    TTimerBackend& operator=(const TTimerBackend&) = delete;
    virtual ~TTimerBackend();
    // Starts the timer anew with the interval (already running: its count starts again).
    virtual void Start(TTimer* aTimer, int32_t aInterval) = 0;
    virtual void Stop(TTimer* aTimer) = 0;
};

// Installs the backend (not owned); null puts the headless default back. Timers running when the
// backend changes are stopped at the old one and started at the new one.
void SetTimerBackend(TTimerBackend* aBackend);
TTimerBackend& TimerBackend();

class TTimer {
public:
    using TTimerEvent = std::function<void(TTimer* Sender)>;

    // Enabled, 1000 ms, no handler (as a timer placed on a form): it runs once it has a handler.
    TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    ~TTimer();

    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool aValue);
    int32_t Interval() const { return fInterval; }
    // A new interval restarts a running timer; 0 (or less) stops it until the interval is positive.
    void SetInterval(int32_t aValue);
    const TTimerEvent& OnTimer() const { return fOnTimer; }
    // A timer without a handler does not run.
    void SetOnTimer(TTimerEvent aHandler);

    // Whether the backend counts for the timer: enabled, a positive interval and a handler.
    bool Running() const { return fRunning; }
    // The backend's call when the interval has passed: the handler, when the timer still runs.
    void Fire();

private:
    friend void SetTimerBackend(TTimerBackend* aBackend);
    void UpdateTimer();

    bool fEnabled = true;
    int32_t fInterval = 1000;
    TTimerEvent fOnTimer;
    bool fRunning = false;
};

// A clock for tests: installs itself as the backend for its lifetime; time passes only through
// Advance.
class TTestTimerClock : public TTimerBackend {
public:
    TTestTimerClock();
    ~TTestTimerClock() override;

    void Start(TTimer* aTimer, int32_t aInterval) override;
    void Stop(TTimer* aTimer) override;

    // Milliseconds since the clock was made.
    int64_t Now() const { return fNow; }
    // Lets aMilliseconds pass, firing every timer at each time it falls due, earliest first (timers due
    // at the same time in the order they were started).
    void Advance(int64_t aMilliseconds);
    int32_t RunningCount() const { return static_cast<int32_t>(fTimers.size()); }

private:
    struct TEntry {
        int64_t Due = 0;
        int32_t Interval = 0;
        int64_t Order = 0;
    };
    std::map<TTimer*, TEntry> fTimers;
    int64_t fNow = 0;
    int64_t fStarts = 0;
    TTimerBackend* fPrevious = nullptr;
};

} // namespace qm
