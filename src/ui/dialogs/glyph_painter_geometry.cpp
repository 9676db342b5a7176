/*
 * Computes pixel positions inside one list item, mostly as multiples of the item's height, while
 * font units become pixels through a scale the caller obtains first and passes on. The arrow is
 * the exception, with a size fixed in pixels. Pixel y grows downwards, so an upward placement is
 * subtracted from the baseline. The functions keep no state, and the caller carries the pen
 * position from one to the next.
 */
#include "ui/dialogs/glyph_painter_geometry.h"

#include "fontdata/records/font_data_types.h"

#include <algorithm>

namespace qm {

// Height 40 with 1000 units per em gives 0.026, so a full em is 26 pixels high. The test also
// prevents a division by zero.
double GlyphPainterScale(int32_t aItemHeight, int32_t aUnitsPerEm) {
    return aUnitsPerEm > 0 ? 0.65 * aItemHeight / aUnitsPerEm : 0.0;
}

int32_t GlyphPainterBaseline(int32_t aItemHeight) {
    return RoundToInt(0.7 * aItemHeight);
}

// With height 40, scale 0.026 and ink from 100 to 500, the ink's middle lies 7.8 pixels from the
// origin, rounded to 8, so the origin's x is 20 - 8 = 12.
TPoint CenteredGlyphOrigin(int32_t aItemHeight, double aScale, double aBoxLeft, double aBoxRight) {
    return {aItemHeight / 2 - RoundToInt(aScale * (aBoxLeft + aBoxRight) / 2),
            GlyphPainterBaseline(aItemHeight)};
}

int32_t CaptionTextHeight(int32_t aItemHeight) {
    return RoundToInt(0.275 * aItemHeight);
}

TPoint SingleCaptionPlace(int32_t aItemHeight) {
    return {RoundToInt(1.1 * aItemHeight), RoundToInt(0.375 * aItemHeight)};
}

std::array<TPoint, 2> PairCaptionPlaces(int32_t aItemHeight) {
    const int32_t x = RoundToInt(1.6 * aItemHeight);
    return {TPoint{x, RoundToInt(0.15 * aItemHeight)}, TPoint{x, RoundToInt(0.55 * aItemHeight)}};
}

TPairGlyphOrigins PairGlyphOrigins(int32_t aItemHeight, double aScale, const TPainterGlyphMetrics& aLeftGlyph,
                                   const TPainterValue& aLeftValue, const TPainterValue& aRightValue) {
    const int32_t y = GlyphPainterBaseline(aItemHeight);
    const int32_t margin = RoundToInt(0.2 * aItemHeight);
    // The shift is zero when the ink starts exactly at the side bearing; otherwise the difference
    // between the two is taken back.
    const int32_t leftPen = margin - RoundToInt(aScale * (aLeftGlyph.InkLeft - aLeftGlyph.LeftSideBearing));
    // Starts from the margin and not from leftPen, so neither the left glyph's ink correction nor
    // its placement moves the right glyph. The two advances are rounded separately, which can
    // differ by a pixel from rounding their sum.
    const int32_t rightPen =
        margin + RoundToInt(aScale * aLeftGlyph.AdvanceWidth) + RoundToInt(aScale * aLeftValue.XAdvance);
    return {TPoint{leftPen + RoundToInt(aScale * aLeftValue.XPlacement),
                   y - RoundToInt(aScale * aLeftValue.YPlacement)},
            TPoint{rightPen + RoundToInt(aScale * aRightValue.XPlacement),
                   y - RoundToInt(aScale * aRightValue.YPlacement)}};
}

int32_t PairPainterKerning(const TPainterValue& aFirst, const TPainterValue& aSecond, bool aRTL) {
    // Anything on the second side, or any vertical part on the first, means the value is more than
    // plain kerning.
    if (!aSecond.Empty() || aFirst.YPlacement != 0 || aFirst.YAdvance != 0) {
        return 0;
    }
    if (aRTL) {
        // A right-to-left pair has to move and narrow the first glyph by the same amount:
        // placement and advance of -50 count as kerning -50, placement 0 with advance -50 counts
        // as 0.
        return aFirst.XPlacement == aFirst.XAdvance ? aFirst.XAdvance : 0;
    }
    return aFirst.XPlacement == 0 ? aFirst.XAdvance : 0;
}

uint32_t PairPainterColor(const TPainterValue& aFirst, const TPainterValue& aSecond, bool aRTL) {
    const int32_t kerning = PairPainterKerning(aFirst, aSecond, aRTL);
    if (kerning < 0) {
        return kPainterNegativeKerningColor;
    }
    return kerning > 0 ? kPainterPositiveKerningColor : kPainterClassColor;
}

// The seven corners run from the top of the tail through the tip to the bottom of the tail. Either
// direction covers aPenX to aPenX + 10, which leaves 4 pixels of the 14 pixel advance as a gap.
std::array<TPoint, 7> SubstitutionArrow(int32_t aPenX, int32_t aItemHeight, bool aRightToLeft) {
    const int32_t b = aPenX;
    const int32_t c = aItemHeight / 2;
    if (aRightToLeft) {
        return {TPoint{b + 10, c - 1}, TPoint{b + 4, c - 1}, TPoint{b + 4, c - 3}, TPoint{b, c},
                TPoint{b + 4, c + 3},  TPoint{b + 4, c + 1}, TPoint{b + 10, c + 1}};
    }
    return {TPoint{b, c - 1},     TPoint{b + 6, c - 1}, TPoint{b + 6, c - 3}, TPoint{b + 10, c},
            TPoint{b + 6, c + 3}, TPoint{b + 6, c + 1}, TPoint{b, c + 1}};
}

int32_t SubstitutionMargin(int32_t aItemHeight) {
    return RoundToInt(0.2 * aItemHeight);
}

int32_t SubstitutionGlyphOriginX(int32_t aPenX, double aScale, int32_t aLeftSideBearing) {
    // Taking off the side bearing puts the left edge of the ink at the pen instead of the glyph's
    // origin.
    return aPenX - RoundToInt(aScale * aLeftSideBearing);
}

int32_t SubstitutionGlyphAdvance(double aScale, double aBoxWidth, int32_t aUnitsPerEm) {
    // The second term is a gap of a tenth of an em. At scale 0.026 and 1000 units per em, a box
    // 500 wide advances 13 + 3 = 16 pixels.
    return RoundToInt(aScale * aBoxWidth) + RoundToInt(aScale * 0.1 * aUnitsPerEm);
}

int32_t SubstitutionCaptionX(int32_t aLookupType, int32_t aItemHeight, int32_t aOffsetX) {
    int32_t x = 0;
    switch (aLookupType) {
    case 11:
        x = RoundToInt(2.0 * aItemHeight);
        break;
    case 12:
    case 14:
        x = RoundToInt(3.0 * aItemHeight);
        break;
    case 13:
        x = RoundToInt(1.25 * aItemHeight);
        break;
    default:
        break;
    }
    // The kind's column is a minimum: at height 40, kind 12 starts at 120, but an offset of 150
    // moves the caption to 150.
    return std::max(x, aOffsetX);
}

std::array<int32_t, 2> SubstitutionCaptionLines(int32_t aItemHeight) {
    return {RoundToInt(0.15 * aItemHeight), RoundToInt(0.55 * aItemHeight)};
}

} // namespace qm
