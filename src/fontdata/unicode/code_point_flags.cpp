/*
 * Fills a two-level table of eight flags per code point: Clear points every block at the shared
 * zero leaf 0, and Include gives a block its own leaf with its first flag.
 */
#include "fontdata/unicode/code_point_flags.h"

#include <algorithm>

namespace qm {

TCodePointFlags::TCodePointFlags() {
    Clear();
}

void TCodePointFlags::Clear() {
    fBlocks.assign(kCodePoints >> kBlockBits, 0);
    fLeaves.assign(kBlockMask + 1, 0);
    fBeyond = 0;
    fLowest.fill(UINT32_MAX);
}

void TCodePointFlags::Include(uint32_t aCodePoint, uint8_t aFlags) {
    if (aFlags == 0) {
        return;
    }
    for (size_t bit = 0; bit < fLowest.size(); ++bit) {
        if ((aFlags >> bit & 1) != 0) {
            fLowest[bit] = std::min(fLowest[bit], aCodePoint);
        }
    }
    if (aCodePoint >= kCodePoints) {
        fBeyond |= aFlags;
        return;
    }
    uint16_t& block = fBlocks[aCodePoint >> kBlockBits];
    if (block == 0) {
        // With only leaf 0 present this is 256 >> 8 = 1. It must be read before the resize below,
        // which adds that leaf.
        block = static_cast<uint16_t>(fLeaves.size() >> kBlockBits);
        fLeaves.resize(fLeaves.size() + kBlockMask + 1, 0);
    }
    fLeaves[static_cast<size_t>(block) << kBlockBits | (aCodePoint & kBlockMask)] |= aFlags;
}

} // namespace qm
