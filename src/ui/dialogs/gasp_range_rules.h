#pragma once
// What the gasp range dialog shows when it opens: the upper limit, the behaviour and whether the limit
// may change. The last range of a gasp table must reach 65535, so the first range inserted gets that
// limit and the last range's limit stays where it is.

#include <array>
#include <cstdint>

namespace qm {

class TGaspRanges;

inline constexpr int32_t kGaspLastRangeMaxPPEM = 65535;
// The behaviour flags the dialog edits, bit 0 to bit 3: gridfitting, grayscale rendering, symmetric
// gridfitting and symmetric smoothing.
inline constexpr int32_t kGaspBehaviorBitCount = 4;

struct TGaspFormState {
    int32_t RangeMaxPPEM = 0;
    int32_t RangeGaspBehavior = 0;
    bool LimitEnabled = true;
    // An existing range is edited ("Edit Range"), else one is inserted ("Insert Range").
    bool Editing = false;
};

// aRangeIndex below 0 inserts a range: into an empty list (or none) with the limit 65535 fixed,
// otherwise from aCallerMaxPPEM. Editing takes the range's values; its limit is fixed when it is the
// last range. An index past the list raises EArgumentOutOfRangeException.
TGaspFormState GaspFormInitialState(const TGaspRanges* aRanges, int32_t aRangeIndex, int32_t aCallerMaxPPEM);

// The four check boxes' states of a behaviour (higher bits are not shown).
std::array<bool, kGaspBehaviorBitCount> GaspBehaviorBits(int32_t aBehavior);
// The behaviour of the four check boxes; every other bit is 0.
int32_t GaspBehaviorFromBits(const std::array<bool, kGaspBehaviorBitCount>& aBits);

} // namespace qm
