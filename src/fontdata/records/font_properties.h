#pragma once
// Font and glyph properties: one property edit as the panels hand it on (TChangedFontData with its value
// type), the glyph properties shown per glyph, and the values the font container calculates from its
// glyphs (TCalculatedProperties with the bounding box).
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/enum_ordinals.h"

#include <array>
#include <cstdint>
#include <string>

namespace qm {

// Value type of a universal font property, naming the field of TChangedFontData that carries it.
enum class TFontPropertyType : uint8_t {
    fptText,
    fptBoolean,
    fptInteger,
    fptFloat,
    fptFixed,
    fptRanges,
    fptPanose
};

// Glyph properties shown and edited per glyph.
enum class TGlyphProperty : uint8_t {
    gpUndefined,
    gpNote,
    gpName,
    gpCodePoints,
    gpLigaCount,
    gpLSB,
    gpRSB,
    gpAW,
    gpTSB,
    gpBSB,
    gpAH
};

// The glyph bounding box of a font, with the glyphs that reach each side.
struct TBoundingBoxInfo {
    TDoubleRect BoundingBox;
    int32_t xMinIndex = -1;
    int32_t xMaxIndex = -1;
    int32_t yMinIndex = -1;
    int32_t yMaxIndex = -1;

    // An empty box at the origin and no glyphs.
    void Init();
};

// The maxp, hhea, vhea and OS/2 values the font container computes from its glyphs, each maximum or
// minimum with the index of the glyph where it occurs (-1: none).
struct TCalculatedProperties {
    int32_t TotalPoints = 0;
    int32_t MaxPoints = 0;
    int32_t MaxContours = 0;
    int32_t MaxCompositePoints = 0;
    int32_t MaxCompositeContours = 0;
    int32_t MaxComponentElements = 0;
    int32_t MaxComponentDepth = 0;
    int32_t MaxPointsIndex = -1;
    int32_t MaxContoursIndex = -1;
    int32_t MaxCompositePointsIndex = -1;
    int32_t MaxCompositeContoursIndex = -1;
    int32_t MaxComponentElementsIndex = -1;
    int32_t MaxComponentDepthIndex = -1;
    int32_t AdvanceWidthMax = 0;
    int32_t MinLeftSideBearing = 0;
    int32_t MinRightSideBearing = 0;
    int32_t MaxXExtent = 0;
    int32_t AdvanceWidthMaxIndex = -1;
    int32_t MinLeftSideBearingIndex = -1;
    int32_t MinRightSideBearingIndex = -1;
    int32_t MaxXExtentIndex = -1;
    int32_t AdvanceHeightMax = 0;
    int32_t MinTopSideBearing = 0;
    int32_t MinBottomSideBearing = 0;
    int32_t MaxYExtent = 0;
    int32_t AdvanceHeightMaxIndex = -1;
    int32_t MinTopSideBearingIndex = -1;
    int32_t MinBottomSideBearingIndex = -1;
    int32_t MaxYExtentIndex = -1;
    int32_t MaxSizeOfInstructions = 0;
    int32_t MaxSizeOfInstructionsIndex = -1;
    int32_t FirstCharacter = 0;
    int32_t LastCharacter = 0;
    int32_t FirstCharacterIndex = 0;
    int32_t LastCharacterIndex = 0;
    int32_t AvgCharWidth = 0;
    TBoundingBoxInfo BoundingBoxInfo;
    int32_t BreakChar = 0;

    // Counts, maxima and minima 0, indexes -1; the four character fields stay as they are.
    void Init();
};

// One property edit as the panels hand it to the property-change action. PropertyType names the value
// field that counts. ValueRanges holds the Unicode range words (slots 0 to 3), the code-page range words
// (slots 0 and 1) or a family class and subclass (slots 0 and 1, -1 for no subclass).
struct TChangedFontData {
    TUniversalFontProperty FontProperty = TUniversalFontProperty::ufpUndefined;
    TFontPropertyType PropertyType = TFontPropertyType::fptText;
    std::u16string ValueText;
    bool ValueBoolean = false;
    int64_t ValueInteger = 0;
    double ValueDouble = 0;
    TFixedRec ValueFixed;
    std::array<int64_t, 4> ValueRanges{};
    TPanose ValuePanose;
    int32_t Index = 0;

    // Every field empty or zero except ValuePanose, which stays.
    void Init();
};

QM_ENUM_COUNT_FROM_LAST(TFontPropertyType, fptPanose)
QM_ENUM_COUNT_FROM_LAST(TGlyphProperty, gpAH)

} // namespace qm
