/*
 * Works out the values a gasp range is inserted or edited with, and converts a behaviour number to
 * four flags and back. A negative index selects inserting, any other index editing, and the list
 * is only read.
 */
#include "ui/dialogs/gasp_range_rules.h"

#include "fontcontainer/font_tables.h"

namespace qm {

TGaspFormState GaspFormInitialState(const TGaspRanges* aRanges, int32_t aRangeIndex, int32_t aCallerMaxPPEM) {
    TGaspFormState state;
    if (aRangeIndex < 0) {
        state.RangeMaxPPEM = aCallerMaxPPEM;
        if (aRanges == nullptr || aRanges->Count() == 0) {
            state.RangeMaxPPEM = kGaspLastRangeMaxPPEM;
            state.LimitEnabled = false;
        }
        return state;
    }
    // Without a list there is no range to edit: the list's own index check raises.
    static const TGaspRanges kNoRanges;
    const TGaspRanges& ranges = aRanges != nullptr ? *aRanges : kNoRanges;
    const TGaspRange* range = ranges.Items(aRangeIndex);
    state.Editing = true;
    state.RangeMaxPPEM = range->RangeMaxPPEM;
    state.RangeGaspBehavior = range->RangeGaspBehavior;
    // With three ranges, index 2 is the last and keeps its limit, while the limits of 0 and 1 may
    // change.
    state.LimitEnabled = aRangeIndex != ranges.Count() - 1;
    return state;
}

std::array<bool, kGaspBehaviorBitCount> GaspBehaviorBits(int32_t aBehavior) {
    std::array<bool, kGaspBehaviorBitCount> bits{};
    for (int32_t bit = 0; bit < kGaspBehaviorBitCount; ++bit) {
        bits[bit] = (aBehavior & (1 << bit)) != 0;
    }
    return bits;
}

// Going through GaspBehaviorBits and back drops bits 4 and up: 0x13 shows bits 0 and 1 set and
// returns as 3.
int32_t GaspBehaviorFromBits(const std::array<bool, kGaspBehaviorBitCount>& aBits) {
    int32_t behavior = 0;
    for (int32_t bit = 0; bit < kGaspBehaviorBitCount; ++bit) {
        if (aBits[bit]) {
            behavior |= 1 << bit;
        }
    }
    return behavior;
}

} // namespace qm
