#pragma once

// Hashes of an object's address, for open-addressing tables keyed by pointer.

#include <cstddef>
#include <cstdint>

namespace qm {

// A well-mixed hash whose low bits serve as a slot: the low bits of an address repeat with the
// allocator's alignment, so they are folded with the high bits first.
inline size_t AddressHash(const void* aAddress) {
    uint64_t value = reinterpret_cast<uintptr_t>(aAddress);
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    return static_cast<size_t>(value);
}

// The slot of an address in a table of 2^(64 - aShift) entries, aShift from 1 to 63: the high bits of
// the product with the golden ratio, which every bit of the address reaches (one multiplication, for
// tables asked at every glyph of every pass).
inline size_t AddressSlot(const void* aAddress, unsigned aShift) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(aAddress) * 0x9e3779b97f4a7c15ULL) >> aShift);
}

} // namespace qm
