#pragma once
// TOTGPOSValue: the four adjustments of one GPOS value record, in font units.

#include <cstdint>
#include <string>

namespace qm {

struct TOTGPOSValue {
    int16_t fXPlacement = 0;
    int16_t fYPlacement = 0;
    int16_t fXAdvance = 0;
    int16_t fYAdvance = 0;

    bool Empty() const { return fXPlacement == 0 && fYPlacement == 0 && fXAdvance == 0 && fYAdvance == 0; }
    bool Matches(const TOTGPOSValue& aValue) const {
        return fXPlacement == aValue.fXPlacement && fYPlacement == aValue.fYPlacement &&
               fXAdvance == aValue.fXAdvance && fYAdvance == aValue.fYAdvance;
    }
    void Assign(const TOTGPOSValue& aValue) { *this = aValue; }
    // Bits 0x0001 (XPlacement) to 0x0008 (YAdvance) for the fields that are not 0.
    uint16_t ValueFormats() const;
    // "no change" for an empty record, else "xy (x, y)" when a placement is set followed by
    // " wh (x, y)" when an advance is set, trimmed.
    std::u16string ToInfoString() const;
};

} // namespace qm
