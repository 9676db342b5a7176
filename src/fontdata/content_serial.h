#pragma once
// Content serials: a table that many look-ups read takes a new number from one process-wide counter
// whenever its content changes. A cache of its answers then tells by one comparison that they still
// hold, even when another table has come to live at the same address.

#include <atomic>
#include <cstdint>

namespace qm {

// A number no table of the process has had before (never 0).
inline uint64_t NextContentSerial() {
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace qm
