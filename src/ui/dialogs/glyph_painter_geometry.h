#pragma once
// Where the list-box glyph painters put things in one item of height h pixels: the glyph scale, the
// origins of centred, paired and sequenced glyphs, the caption places, the arrow of a substitution and
// the colour a pair is drawn in. Rounding is to the nearest integer with halves to even throughout.

#include "rtl/geometry_types.h"

#include <array>
#include <cstdint>

namespace qm {

// Pixels per font unit: 0.65 x h / units per em (0 for a font without units per em).
double GlyphPainterScale(int32_t aItemHeight, int32_t aUnitsPerEm);
// The baseline, at 70 % of the item's height.
int32_t GlyphPainterBaseline(int32_t aItemHeight);
// The ink (box left to right in font units) centred in the h x h square at the item's left end.
TPoint CenteredGlyphOrigin(int32_t aItemHeight, double aScale, double aBoxLeft, double aBoxRight);
// The caption's character height in pixels.
int32_t CaptionTextHeight(int32_t aItemHeight);
// The caption of a glyph or a class.
TPoint SingleCaptionPlace(int32_t aItemHeight);
// The first and the second class name of a pair.
std::array<TPoint, 2> PairCaptionPlaces(int32_t aItemHeight);

// One side of a positioning value, in font units.
struct TPainterValue {
    int32_t XPlacement = 0;
    int32_t YPlacement = 0;
    int32_t XAdvance = 0;
    int32_t YAdvance = 0;
    bool Empty() const { return XPlacement == 0 && YPlacement == 0 && XAdvance == 0 && YAdvance == 0; }
};
// What the pair layout needs of the glyph drawn on the left, in font units.
struct TPainterGlyphMetrics {
    double InkLeft = 0;
    int32_t LeftSideBearing = 0;
    int32_t AdvanceWidth = 0;
};
struct TPairGlyphOrigins {
    TPoint Left;
    TPoint Right;
};
// The origins of the glyphs drawn left and right, from the metrics of the left one and the values of
// both sides as drawn (for a right-to-left pair the caller passes the second class's side as the left).
TPairGlyphOrigins PairGlyphOrigins(int32_t aItemHeight, double aScale, const TPainterGlyphMetrics& aLeftGlyph,
                                   const TPainterValue& aLeftValue, const TPainterValue& aRightValue);
// The kerning of a pair whose value is plain kerning, 0 for any other value.
int32_t PairPainterKerning(const TPainterValue& aFirst, const TPainterValue& aSecond, bool aRTL);
// Dark green for a negative kerning, dark blue for a positive one, red otherwise (ARGB).
uint32_t PairPainterColor(const TPainterValue& aFirst, const TPainterValue& aSecond, bool aRTL);

constexpr uint32_t kPainterSelectionColor = 0xFFD1E5FCu; // RGB(209, 229, 252)
constexpr uint32_t kPainterSingleGlyphColor = 0xFF000000u;
constexpr uint32_t kPainterClassColor = 0xFFFF0000u;
constexpr uint32_t kPainterNegativeKerningColor = 0xFF006400u;
constexpr uint32_t kPainterPositiveKerningColor = 0xFF00008Bu;

// A substitution's arrow at pen x aPenX, pointing right, or left for a right-to-left item; the pen then
// advances by kSubstitutionArrowAdvance.
std::array<TPoint, 7> SubstitutionArrow(int32_t aPenX, int32_t aItemHeight, bool aRightToLeft);
constexpr int32_t kSubstitutionArrowAdvance = 14;
// The pen x at which a substitution's sequence starts, and the margin left after it.
int32_t SubstitutionMargin(int32_t aItemHeight);
// The origin x of a glyph of the sequence, and how far the pen advances past it.
int32_t SubstitutionGlyphOriginX(int32_t aPenX, double aScale, int32_t aLeftSideBearing);
int32_t SubstitutionGlyphAdvance(double aScale, double aBoxWidth, int32_t aUnitsPerEm);
// The caption x of a substitution item of lookup kind aLookupType (11, 12, 13, 14), raised to aOffsetX.
int32_t SubstitutionCaptionX(int32_t aLookupType, int32_t aItemHeight, int32_t aOffsetX);
// The two caption lines of a substitution item.
std::array<int32_t, 2> SubstitutionCaptionLines(int32_t aItemHeight);

} // namespace qm
