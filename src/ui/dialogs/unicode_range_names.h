#pragma once
// The 128 Unicode-range bits of the OS/2 table as the Unicode range dialog lists them: each bit's name
// in the font's OS/2 version (the blocks a bit stands for, joined by ", "), the list in bit or name
// order, and the bits of the four range words.

#include "fontdata/records/table_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

inline constexpr int32_t kUnicodeRangeBitCount = 128;
// The name of a bit its version does not assign.
inline constexpr char16_t kReservedUnicodeRangeName[] = u"Reserved for Unicode SubRanges";

// The bit's name in the OS/2 version: version 0 names none, 1 names 68 bits, 2 names 79, 3 names 87
// and every later version all 128. A bit outside 0..127 is reserved.
std::u16string UnicodeRangeName(int32_t aBit, int32_t aOS2Version);

struct TUnicodeRangeItem {
    std::u16string Name;
    int32_t Bit = 0;
};

// One item per bit, in bit order, or sorted by name (letter case ignored; equal names in bit order).
std::vector<TUnicodeRangeItem> UnicodeRangeItems(int32_t aOS2Version, bool aSort);

// Bit 0..31 of Range1, 32..63 of Range2, 64..95 of Range3, 96..127 of Range4; others are never set.
bool UnicodeRangeBit(const TUnicodeRanges& aRanges, int32_t aBit);
void SetUnicodeRangeBit(TUnicodeRanges& aRanges, int32_t aBit, bool aValue);

} // namespace qm
