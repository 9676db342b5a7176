#pragma once
// The processor time of the calling thread, and time budgets counted on it.
//
// A budget on the wall clock turns a loaded machine into a slow one: while the thread waits for a
// processor, or sleeps, the budget runs out all the same. TThreadTimeBudget counts only the processor
// time of the thread that creates it, so the same work meets the same budget on a quiet machine and on
// a busy one. Asking whether it is spent is cheap: a thread never uses more processor time than passes
// on the steady clock, so the thread's own clock (a system call) is read only once the steady clock
// shows that the budget could be spent.

#include <cstdint>

namespace qm {

// Nanoseconds of processor time the calling thread has used (CLOCK_THREAD_CPUTIME_ID).
int64_t ThreadProcessorNanoseconds();

// Nanoseconds on the steady clock (CLOCK_MONOTONIC).
int64_t SteadyNanoseconds();

// A limit of milliseconds on the steady clock, counted from Start; none while the milliseconds are not
// above 0. Asked often (before every lookup of a shaping pass), so the coarse clock answers while it is
// further from the limit than its resolution, and the steady clock only near the limit.
class TSteadyTimeLimit {
public:
    void Start(int32_t aMilliseconds);
    // More milliseconds than the limit have passed since Start.
    bool Passed() const;

private:
    int32_t fMilliseconds = 0;
    int64_t fStartNs = 0;
    int64_t fStartCoarseNs = 0;
};

// A budget of processor milliseconds of the thread that creates it, counted from its creation (or from
// the thread's last reading of its clock, when that was taken less than a tenth of a millisecond before:
// budgets are made often, and such a budget ends at most that much early). Ask it on that thread only:
// another thread's processor time is not this one's.
class TThreadTimeBudget {
public:
    explicit TThreadTimeBudget(uint64_t aMilliseconds);

    uint64_t Milliseconds() const { return fMilliseconds; }
    // The whole milliseconds of processor time the thread has used since the budget was created.
    uint64_t UsedMilliseconds() const;
    // True once more whole milliseconds than the budget have been used.
    bool Spent() const;

private:
    uint64_t fMilliseconds;
    int64_t fStartProcessorNs;
    // When the start reading was taken, on the steady clock.
    int64_t fStartSteadyNs;
    // Before this time on the steady clock the budget cannot be spent.
    mutable int64_t fNextReadSteadyNs;
};

} // namespace qm
