#pragma once

// A well-mixed hash of an object's address, for open-addressing tables keyed by pointer: the low bits of
// an address repeat with the allocator's alignment, so they are folded with the high bits first.

#include <cstddef>
#include <cstdint>

namespace qm {

inline size_t AddressHash(const void* aAddress) {
    uint64_t value = reinterpret_cast<uintptr_t>(aAddress);
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    return static_cast<size_t>(value);
}

}  // namespace qm
