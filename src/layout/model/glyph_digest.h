#pragma once
// TGlyphDigest: a summary of a set of glyphs that can tell two sets apart without either being walked.
// Each glyph sets one bit in each of two 64-bit masks, taken from its serial number (the glyph's own
// number, see TGlyphContainer::SerialNumber) at two scales: the number itself, and the number of its run
// of 16. Two sets with a glyph in common have a bit in common in both masks, so a digest pair that misses
// in one mask holds no glyph in common for sure; one that meets in both may hold one or not.
//
// A font's glyphs are made in glyph order, so glyphs that stand side by side in the font have serial
// numbers side by side, and a lookup's glyphs (a script's marks, a run of small capitals) set few bits of
// the coarser mask: a line without any of them misses. A segment sums up every glyph it is given, one at
// a time: two masks cost little there and tell apart nearly as many lookups as more would.

#include <cstdint>

namespace qm {

class TGlyphDigest {
public:
    // Empty.
    TGlyphDigest() = default;

    void Add(uint32_t aSerialNumber) {
        fFine |= uint64_t{1} << (aSerialNumber & 63);
        fCoarse |= uint64_t{1} << (aSerialNumber >> 4 & 63);
    }
    void Add(const TGlyphDigest& aOther) {
        fFine |= aOther.fFine;
        fCoarse |= aOther.fCoarse;
    }
    // False only where the two sets have no glyph in common.
    bool MayMeet(const TGlyphDigest& aOther) const {
        return (fFine & aOther.fFine) != 0 && (fCoarse & aOther.fCoarse) != 0;
    }

private:
    uint64_t fFine = 0;
    uint64_t fCoarse = 0;
};

} // namespace qm
