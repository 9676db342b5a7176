#include "rtl/thread_clock.h"

#include <cstdint>

#include <time.h>

namespace qm {

namespace {

constexpr int64_t kNanosecondsPerMillisecond = 1000000;

int64_t ClockNanoseconds(clockid_t aClock) {
    timespec now{};
    if (::clock_gettime(aClock, &now) != 0) {
        return 0;
    }
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The processor time after which the budget is spent: its whole milliseconds exceed the budget.
int64_t SpentAtNs(uint64_t aMilliseconds) {
    constexpr uint64_t kLongest = static_cast<uint64_t>(INT64_MAX / kNanosecondsPerMillisecond) - 1;
    if (aMilliseconds >= kLongest) {
        return INT64_MAX;
    }
    return (static_cast<int64_t>(aMilliseconds) + 1) * kNanosecondsPerMillisecond;
}

// When the steady clock should next be trusted no further: the processor time left, less an eighth of
// it, so that the two clocks may run a little apart without a spent budget being missed.
int64_t NextReadAt(int64_t aSteadyNow, int64_t aLeftNs) {
    return aSteadyNow + aLeftNs - aLeftNs / 8;
}

// Budgets are made far more often than the thread's clock is worth reading (every working list of the
// combiner has one): a budget starts at the thread's last reading when that was taken less than this long
// ago on the steady clock. The thread cannot have used more processor time than that since, so such a
// budget ends at most this much early.
constexpr int64_t kStartReadingReuseNs = 100000;

struct TThreadClockReading {
    int64_t SteadyNs = INT64_MIN;
    int64_t ProcessorNs = 0;
};

thread_local TThreadClockReading tLastStartReading;

const TThreadClockReading& RecentThreadClockReading(int64_t aSteadyNow) {
    TThreadClockReading& last = tLastStartReading;
    if (last.SteadyNs == INT64_MIN || aSteadyNow - last.SteadyNs > kStartReadingReuseNs ||
        aSteadyNow < last.SteadyNs) {
        last.ProcessorNs = ClockNanoseconds(CLOCK_THREAD_CPUTIME_ID);
        last.SteadyNs = aSteadyNow;
    }
    return last;
}

// The coarse clock's resolution: it may read that much less than the steady clock did at the same time.
int64_t CoarseResolutionNs() {
    static const int64_t resolution = [] {
        timespec res{};
        if (::clock_getres(CLOCK_MONOTONIC_COARSE, &res) != 0) {
            return INT64_MAX / 4;
        }
        return static_cast<int64_t>(res.tv_sec) * 1000000000 + res.tv_nsec;
    }();
    return resolution;
}

} // namespace

int64_t ThreadProcessorNanoseconds() {
    return ClockNanoseconds(CLOCK_THREAD_CPUTIME_ID);
}

int64_t SteadyNanoseconds() {
    return ClockNanoseconds(CLOCK_MONOTONIC);
}

void TSteadyTimeLimit::Start(int32_t aMilliseconds) {
    fMilliseconds = aMilliseconds;
    fStartNs = SteadyNanoseconds();
    fStartCoarseNs = ClockNanoseconds(CLOCK_MONOTONIC_COARSE);
}

bool TSteadyTimeLimit::Passed() const {
    if (fMilliseconds <= 0) {
        return false;
    }
    const int64_t limitNs = static_cast<int64_t>(fMilliseconds) * kNanosecondsPerMillisecond;
    // Either coarse reading lags its steady one by less than the resolution: while the coarse time passed
    // is short of the limit by more than that, so is the steady time.
    if (ClockNanoseconds(CLOCK_MONOTONIC_COARSE) - fStartCoarseNs < limitNs - CoarseResolutionNs()) {
        return false;
    }
    return SteadyNanoseconds() - fStartNs > limitNs;
}

TThreadTimeBudget::TThreadTimeBudget(uint64_t aMilliseconds) : fMilliseconds(aMilliseconds) {
    const int64_t now = SteadyNanoseconds();
    const TThreadClockReading& start = RecentThreadClockReading(now);
    fStartProcessorNs = start.ProcessorNs;
    fStartSteadyNs = start.SteadyNs;
    fNextReadSteadyNs = NextReadAt(now, SpentAtNs(aMilliseconds));
}

uint64_t TThreadTimeBudget::UsedMilliseconds() const {
    // Less than a millisecond on the steady clock since the start reading is less than a millisecond of
    // processor time: no whole millisecond is used yet, and the thread's clock need not be read.
    if (SteadyNanoseconds() - fStartSteadyNs < kNanosecondsPerMillisecond) {
        return 0;
    }
    const int64_t used = ThreadProcessorNanoseconds() - fStartProcessorNs;
    return used > 0 ? static_cast<uint64_t>(used / kNanosecondsPerMillisecond) : 0;
}

bool TThreadTimeBudget::Spent() const {
    const int64_t now = SteadyNanoseconds();
    if (now < fNextReadSteadyNs) {
        return false;
    }
    const int64_t used = ThreadProcessorNanoseconds() - fStartProcessorNs;
    const int64_t left = SpentAtNs(fMilliseconds) - used;
    if (left <= 0) {
        return true;
    }
    fNextReadSteadyNs = NextReadAt(now, left);
    return false;
}

} // namespace qm
