/*
 * Resets three font property records in place so that they can be reused, with the calculated
 * properties keeping their character range and resetting their nested bounding box record through
 * its own Init.
 */
#include "fontdata/records/font_properties.h"

namespace qm {

void TBoundingBoxInfo::Init() {
    BoundingBox = TDoubleRect{};
    xMinIndex = -1;
    xMaxIndex = -1;
    yMinIndex = -1;
    yMaxIndex = -1;
}

void TCalculatedProperties::Init() {
    // Saved first because the assignment of a fresh record below overwrites these four as well.
    const int32_t firstCharacter = FirstCharacter;
    const int32_t lastCharacter = LastCharacter;
    const int32_t firstCharacterIndex = FirstCharacterIndex;
    const int32_t lastCharacterIndex = LastCharacterIndex;
    *this = TCalculatedProperties{};
    FirstCharacter = firstCharacter;
    LastCharacter = lastCharacter;
    FirstCharacterIndex = firstCharacterIndex;
    LastCharacterIndex = lastCharacterIndex;
    // Has to follow that assignment, which would otherwise replace the -1 indexes set here.
    BoundingBoxInfo.Init();
}

void TChangedFontData::Init() {
    FontProperty = TUniversalFontProperty::ufpUndefined;
    PropertyType = TFontPropertyType::fptText;
    ValueText.clear();
    ValueBoolean = false;
    ValueInteger = 0;
    ValueDouble = 0;
    ValueFixed = TFixedRec{};
    ValueRanges.fill(0);
    Index = 0;
}

} // namespace qm
