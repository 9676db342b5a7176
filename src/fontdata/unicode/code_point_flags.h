#pragma once
// TCodePointFlags: a few bits for every code point, in two levels (blocks of 256 code points; the blocks
// without any bit share one leaf), so that a test costs a comparison or two loads. The Unicode services
// keep one beside their lists, made from the same entries, to tell at once the characters that a search
// of the list would not find.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

class TCodePointFlags {
public:
    TCodePointFlags();

    // No bit for any code point.
    void Clear();
    // Adds the bits to those of the code point.
    void Include(uint32_t aCodePoint, uint8_t aFlags);

    // Code points beyond U+10FFFF share one set of bits: those of all of them together.
    uint8_t Flags(uint32_t aCodePoint) const {
        if (aCodePoint >= kCodePoints) {
            return fBeyond;
        }
        return fLeaves[static_cast<size_t>(fBlocks[aCodePoint >> kBlockBits]) << kBlockBits |
                       (aCodePoint & kBlockMask)];
    }
    // The code point has the one bit aFlag (no bit: false); below the lowest code point that has it the
    // answer takes one comparison.
    bool Has(uint32_t aCodePoint, uint8_t aFlag) const {
        return aCodePoint >= fLowest[static_cast<size_t>(std::countr_zero(aFlag)) % fLowest.size()] &&
               (Flags(aCodePoint) & aFlag) != 0;
    }

private:
    static constexpr uint32_t kCodePoints = 0x110000;
    static constexpr uint32_t kBlockBits = 8;
    static constexpr uint32_t kBlockMask = (1u << kBlockBits) - 1;

    // The leaf of each block; leaf 0 has no bit.
    std::vector<uint16_t> fBlocks;
    std::vector<uint8_t> fLeaves;
    uint8_t fBeyond = 0;
    // For each bit the lowest code point that has it (UINT32_MAX: none).
    std::array<uint32_t, 8> fLowest{};
};

} // namespace qm
