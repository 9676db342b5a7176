#pragma once
// Using up processor time on purpose, for tests of budgets counted on the thread's processor clock.

#include "rtl/thread_clock.h"

#include <cstdint>

namespace qm::testing {

// Keeps the calling thread busy until it has used aMilliseconds more of processor time.
inline void SpendProcessorTime(int64_t aMilliseconds) {
    const int64_t until = ThreadProcessorNanoseconds() + aMilliseconds * 1000000;
    volatile uint64_t sink = 0;
    while (ThreadProcessorNanoseconds() < until) {
        for (int k = 0; k < 1000; ++k) {
            sink = sink + static_cast<uint64_t>(k);
        }
    }
}

} // namespace qm::testing
