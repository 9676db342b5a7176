#include "platform/timer.h"

#include <set>

namespace qm {

namespace {

class THeadlessTimerBackend : public TTimerBackend {
public:
    void Start(TTimer*, int32_t) override {}
    void Stop(TTimer*) override {}
};

THeadlessTimerBackend gHeadless;
TTimerBackend* gBackend = &gHeadless;
// The running timers, so that a backend change can move them.
std::set<TTimer*> gRunning;

} // namespace

TTimerBackend::~TTimerBackend() = default;

void SetTimerBackend(TTimerBackend* aBackend) {
    TTimerBackend* next = aBackend != nullptr ? aBackend : &gHeadless;
    if (next == gBackend) {
        return;
    }
    for (TTimer* timer : gRunning) {
        gBackend->Stop(timer);
    }
    gBackend = next;
    for (TTimer* timer : gRunning) {
        gBackend->Start(timer, timer->Interval());
    }
}

TTimerBackend& TimerBackend() {
    return *gBackend;
}

TTimer::TTimer() = default;

TTimer::~TTimer() {
    if (fRunning) {
        gRunning.erase(this);
        gBackend->Stop(this);
    }
}

void TTimer::SetEnabled(bool aValue) {
    if (aValue != fEnabled) {
        fEnabled = aValue;
        UpdateTimer();
    }
}

void TTimer::SetInterval(int32_t aValue) {
    if (aValue != fInterval) {
        fInterval = aValue;
        // A running timer starts its count anew with the new interval.
        if (fRunning) {
            fRunning = false;
            gRunning.erase(this);
            gBackend->Stop(this);
        }
        UpdateTimer();
    }
}

void TTimer::SetOnTimer(TTimerEvent aHandler) {
    fOnTimer = std::move(aHandler);
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    const bool run = fEnabled && fInterval > 0 && static_cast<bool>(fOnTimer);
    if (run == fRunning) {
        return;
    }
    fRunning = run;
    if (run) {
        gRunning.insert(this);
        gBackend->Start(this, fInterval);
    } else {
        gRunning.erase(this);
        gBackend->Stop(this);
    }
}

void TTimer::Fire() {
    if (fRunning) {
        // A copy: the handler may replace itself or free the timer's owner's state.
        TTimerEvent handler = fOnTimer;
        handler(this);
    }
}

// ---- test clock

TTestTimerClock::TTestTimerClock() : fPrevious(&TimerBackend()) {
    SetTimerBackend(this);
}

TTestTimerClock::~TTestTimerClock() {
    SetTimerBackend(fPrevious == &gHeadless ? nullptr : fPrevious);
}

void TTestTimerClock::Start(TTimer* aTimer, int32_t aInterval) {
    fTimers[aTimer] = TEntry{fNow + aInterval, aInterval, fStarts++};
}

void TTestTimerClock::Stop(TTimer* aTimer) {
    fTimers.erase(aTimer);
}

void TTestTimerClock::Advance(int64_t aMilliseconds) {
    const int64_t end = fNow + aMilliseconds;
    for (;;) {
        TTimer* next = nullptr;
        TEntry nextEntry;
        for (const auto& [timer, entry] : fTimers) {
            if (entry.Due <= end && (next == nullptr || entry.Due < nextEntry.Due ||
                                     (entry.Due == nextEntry.Due && entry.Order < nextEntry.Order))) {
                next = timer;
                nextEntry = entry;
            }
        }
        if (next == nullptr) {
            break;
        }
        fNow = nextEntry.Due;
        fTimers[next].Due = fNow + nextEntry.Interval;
        // The handler may stop, restart or free the timer; the map then says so.
        next->Fire();
    }
    fNow = end;
}

} // namespace qm
