#pragma once
// The list items of the font-table code: character mappings, horizontal and vertical metrics, gasp
// ranges, kerning pairs and glyph-data offsets.

#include "foundation/base_object.h"

#include <cstdint>

namespace qm {

// One mapping of a character map's subtable: a Unicode code point, a Macintosh code, a symbol code
// (0xF0xx) or a code-page code, by the record, to a glyph. A value record, kept by value in the lists.
struct TCharacterToGlyphIndexMapping {
    int32_t Character = 0;
    uint16_t GlyphIndex = 0;

    friend bool operator==(const TCharacterToGlyphIndexMapping&,
                           const TCharacterToGlyphIndexMapping&) = default;
};
static_assert(sizeof(TCharacterToGlyphIndexMapping) == 8);

class THmtxMetrics : public TObjectEx {
    QM_CLASS(THmtxMetrics, TObjectEx)
public:
    uint16_t advanceWidth = 0;
    int16_t leftSideBearing = 0;
};

class TVmtxMetrics : public TObjectEx {
    QM_CLASS(TVmtxMetrics, TObjectEx)
public:
    uint16_t advanceHeight = 0;
    int16_t topSideBearing = 0;
};

// One range of the gasp table, as the gasp editor lists it.
class TGaspRange : public TObjectEx {
    QM_CLASS(TGaspRange, TObjectEx)
public:
    int32_t Index = 0;
    int32_t RangeMaxPPEM = 0;
    int32_t RangeGaspBehavior = 0;
    bool Selected = false;
};

// A kerning pair of two glyph indexes.
class TKerningPairEx : public TObjectEx {
    QM_CLASS(TKerningPairEx, TObjectEx)
public:
    uint16_t Left = 0;
    uint16_t Right = 0;
    int16_t Value = 0;
};

class TIndexToLocation : public TObjectEx {
    QM_CLASS(TIndexToLocation, TObjectEx)
public:
    uint32_t Offset = 0;
};

} // namespace qm
