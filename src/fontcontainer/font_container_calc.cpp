// The font-wide values the exporter writes into maxp, hhea, vhea, head and OS/2, and the boxes the
// metrics calculations start from, measured on one layer location of every glyph.

#include "fontcontainer/font_container.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/glyph_metrics.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_metrics.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

namespace qm {

namespace {

constexpr uint8_t kPanoseMonospaced = 9;

// Keeps the first glyph that reaches a new maximum.
void TakeMaximum(int32_t aValue, int32_t aIndex, int32_t& aMaximum, int32_t& aMaximumIndex) {
    // The comparison is strict, so the caller's starting value counts: a glyph has to exceed what
    // aMaximum already holds. If none does, both the value and the index stay as they were set up.
    if (aValue > aMaximum) {
        aMaximum = aValue;
        aMaximumIndex = aIndex;
    }
}

// A minimum or maximum that the first qualifying glyph sets whatever its value.
void TakeMinimumFirst(int32_t aValue, int32_t aIndex, int32_t& aMinimum, int32_t& aMinimumIndex) {
    // A negative index means that no glyph has been taken yet, so callers must start it below
    // zero. With a stored 0 and no index, a first bearing of 40 is still taken; a later 25 then
    // replaces it, while a later 40 changes nothing.
    if (aMinimumIndex < 0 || aValue < aMinimum) {
        aMinimum = aValue;
        aMinimumIndex = aIndex;
    }
}

void TakeMaximumFirst(int32_t aValue, int32_t aIndex, int32_t& aMaximum, int32_t& aMaximumIndex) {
    // The same rule upwards, needed because an extent can be negative: a first value of -12 is
    // taken even though it is less than a stored 0.
    if (aMaximumIndex < 0 || aValue > aMaximum) {
        aMaximum = aValue;
        aMaximumIndex = aIndex;
    }
}

// Strict comparisons: ties keep the earlier glyph.
void AddToFontBox(TBoundingBoxInfo& aInfo, const TDoubleRect& aBox, int32_t aIndex) {
    // xMinIndex answers for all four indices, because the first box sets them together. The caller
    // must have run Init on aInfo before the first call.
    if (aInfo.xMinIndex < 0) {
        aInfo.BoundingBox = aBox;
        aInfo.xMinIndex = aInfo.xMaxIndex = aInfo.yMinIndex = aInfo.yMaxIndex = aIndex;
        return;
    }
    TDoubleRect& box = aInfo.BoundingBox;
    if (aBox.Left < box.Left) {
        box.Left = aBox.Left;
        aInfo.xMinIndex = aIndex;
    }
    if (aBox.Right > box.Right) {
        box.Right = aBox.Right;
        aInfo.xMaxIndex = aIndex;
    }
    // Top holds the smallest y and Bottom the largest, since y grows upwards in font units. Bottom
    // is therefore the upper edge of the ink, here and in the metrics code below.
    if (aBox.Top < box.Top) {
        box.Top = aBox.Top;
        aInfo.yMinIndex = aIndex;
    }
    if (aBox.Bottom > box.Bottom) {
        box.Bottom = aBox.Bottom;
        aInfo.yMaxIndex = aIndex;
    }
}

// The flag makes the first box replace the union instead of being merged with it. Merging with a
// rectangle at the origin would stretch the result: a box starting at 50 would give min(0, 50) =
// 0. aFirst must start true, and aUnion stays as the caller left it when no box arrives.
void AddToUnion(TDoubleRect& aUnion, bool& aFirst, const TDoubleRect& aBox) {
    if (aFirst) {
        aUnion = aBox;
        aFirst = false;
        return;
    }
    aUnion.Left = std::min(aUnion.Left, aBox.Left);
    aUnion.Top = std::min(aUnion.Top, aBox.Top);
    aUnion.Right = std::max(aUnion.Right, aBox.Right);
    aUnion.Bottom = std::max(aUnion.Bottom, aBox.Bottom);
}

// The ink box of the glyph's layer at aLayer, when that layer has outlines.
bool InkBoxAt(TGlyphContainer& aGlyph, TBaseLayer* aLayer, TDoubleRect& aBox) {
    // The layer and the outline are both reached through instance, so it is held in a local until
    // the box has been copied out.
    const std::unique_ptr<TLayerInstance> instance = aGlyph.Layers()->InstanceNeededEx(aLayer);
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    TOutlineBase* outline = layer != nullptr ? layer->Outline() : nullptr;
    // aBox is not written on this path, so callers may read it only after a true result.
    if (outline == nullptr || !outline->HasOutlines()) {
        return false;
    }
    aBox = outline->BoundingBoxInk();
    return true;
}

// The ink box of the glyph's layer at aLayer, outlines or not (an empty outline has an empty box).
TDoubleRect InkBoxOf(TGlyphContainer& aGlyph, TBaseLayer* aLayer) {
    const std::unique_ptr<TLayerInstance> instance = aGlyph.Layers()->InstanceNeededEx(aLayer);
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    TOutlineBase* outline = layer != nullptr ? layer->Outline() : nullptr;
    // A missing instance, layer or outline gives a default rectangle and no sign of failure.
    // Callers that must tell "nothing drawn" from a real box use InkBoxAt.
    return outline != nullptr ? outline->BoundingBoxInk() : TDoubleRect();
}

// The integer ceiling of aNumerator / aDenominator (aDenominator > 0), exact where the quotient is.
int64_t CeilDiv(int64_t aNumerator, int64_t aDenominator) {
    // C++ division truncates toward zero, which is already the ceiling for a negative quotient. 7
    // / 2 gives 3, and 6 < 7 raises it to 4; -7 / 2 gives -3, and -6 < -7 is false, so -3 stays.
    const int64_t quotient = aNumerator / aDenominator;
    return quotient * aDenominator < aNumerator ? quotient + 1 : quotient;
}

// The lower-case letters whose tops are not ascenders.
bool IsxHeightLetter(int32_t aCodepoint) {
    // i and j are listed because their dots rise above the x-height. Letters with descenders such
    // as g and p pass, as only the tops are read. Any code point outside the list also returns
    // true, so the caller has to limit the range to a to z.
    return std::u16string_view(u"bdfhijklt").find(static_cast<char16_t>(aCodepoint)) ==
           std::u16string_view::npos;
}

} // namespace

// Makes one pass over the glyphs in index order and stores beside each extreme the index of the
// glyph that set it. The character range, the break character and the average width are settled
// after the loop, because they need the character list or the finished sums.
TCalculatedProperties TFontContainer::CalcCalculatedProperties(TBaseLayer* aLayer) {
    TCalculatedProperties r;
    r.Init();
    r.BoundingBoxInfo.Init();
    int64_t advanceSum = 0;
    int32_t advanceCount = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const std::unique_ptr<TLayerInstance> instance = Items(i)->Layers()->InstanceNeededEx(aLayer);
        TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
        // A glyph with no layer at this location is left out of every total, extreme and average.
        if (layer == nullptr) {
            continue;
        }
        TOutlineBase& outline = *layer->Outline();
        const TOutlineMetrics& metrics = *layer->Metrics();

        const int32_t points = outline.NumberOfPoints();
        r.TotalPoints += points;
        TakeMaximum(points, i, r.MaxPoints, r.MaxPointsIndex);
        TakeMaximum(outline.NumberOfContours(), i, r.MaxContours, r.MaxContoursIndex);
        TakeMaximum(outline.NumberOfCompositePoints(), i, r.MaxCompositePoints, r.MaxCompositePointsIndex);
        TakeMaximum(outline.NumberOfCompositeContours(), i, r.MaxCompositeContours,
                    r.MaxCompositeContoursIndex);
        TakeMaximum(outline.NumberOfComponentsElements(), i, r.MaxComponentElements,
                    r.MaxComponentElementsIndex);
        TakeMaximum(outline.NumberOfComponentDepth(), i, r.MaxComponentDepth, r.MaxComponentDepthIndex);
        TakeMaximum(outline.SizeOfInstructions(), i, r.MaxSizeOfInstructions, r.MaxSizeOfInstructionsIndex);

        const int32_t advanceWidth = metrics.IntValueAW();
        // Glyphs without an advance, such as combining marks, would drag the average down. Widths
        // of 600, 0 and 500 give 1100 / 2 = 550, not 1100 / 3 = 366.
        if (advanceWidth > 0) {
            advanceSum += advanceWidth;
            ++advanceCount;
        }
        TakeMaximum(advanceWidth, i, r.AdvanceWidthMax, r.AdvanceWidthMaxIndex);

        const TDoubleRect box = outline.BoundingBox();
        // A glyph without outlines, such as the space, has no ink edges to measure from, so it
        // takes no part in the horizontal bearings, the extent or the font box.
        if (outline.HasOutlines()) {
            const int32_t lsb = metrics.IntValueHmxtLSB();
            TakeMinimumFirst(lsb, i, r.MinLeftSideBearing, r.MinLeftSideBearingIndex);
            TakeMinimumFirst(metrics.IntValueHmxtRSB(), i, r.MinRightSideBearing, r.MinRightSideBearingIndex);
            // The extent is the left bearing plus the width of the box, not the box's right edge:
            // a bearing of 50 with a box from 80 to 580 gives 550.
            TakeMaximumFirst(lsb + RoundToInt(box.Right - box.Left), i, r.MaxXExtent, r.MaxXExtentIndex);
            AddToFontBox(r.BoundingBoxInfo, box, i);
        }
        TakeMaximum(metrics.IntValueAH(), i, r.AdvanceHeightMax, r.AdvanceHeightMaxIndex);
        const int32_t tsb = metrics.IntValueHmxtTSB();
        TakeMinimumFirst(tsb, i, r.MinTopSideBearing, r.MinTopSideBearingIndex);
        TakeMinimumFirst(metrics.IntValueHmxtBSB(), i, r.MinBottomSideBearing, r.MinBottomSideBearingIndex);
        TakeMaximumFirst(tsb + RoundToInt(box.Bottom - box.Top), i, r.MaxYExtent, r.MaxYExtentIndex);
    }
    GetMinMaxIndexValues(r.FirstCharacter, r.LastCharacter, r.FirstCharacterIndex, r.LastCharacterIndex);
    // Symbol fonts keep their characters in the private use range from 0xF000, so their space is
    // at 0xF020. If the font has no glyph for the space, 0 is reported.
    const int32_t breakChar = fIsSymbol ? 0xF020 : 0x0020;
    r.BreakChar = GlyphIndexByCodepoint(breakChar) >= 0 ? breakChar : 0;
    // Integer division drops the fraction, so 1101 / 2 gives 550. The sum is 64-bit because many
    // wide glyphs can exceed 32 bits, and the count is tested because a font may have no glyph
    // with a width.
    r.AvgCharWidth = advanceCount > 0 ? static_cast<int32_t>(advanceSum / advanceCount) : 0;

    // A monospaced font with double-width glyphs averages wider than its cells: report the cell, the
    // width of "a" at the default master.
    const TVarInstance* instance = GetDefaultVarInstance();
    TGlyphContainer* a = nullptr;
    if (instance != nullptr && instance->fPanose.Proportion == kPanoseMonospaced &&
        GlyphByCodepoint(0x61, a)) {
        if (TGlyphLayerMaster* layer = a->Layers()->FindByMaster(fFontMasters->DefaultMaster())) {
            const int32_t cell = layer->Metrics()->IntValueAW();
            // The factor leaves ordinary deviations alone. With a cell of 500, an average of 700
            // gives 490 and is kept, while an average of 1000 gives 700 and is replaced by 500.
            if (r.AvgCharWidth * 0.7 > cell) {
                r.AvgCharWidth = cell;
            }
        }
    }
    return r;
}

// Runs the whole glyph pass for a single number, so code that needs several of the values does
// better to call CalcCalculatedProperties once.
int32_t TFontContainer::CalculateAvgCharWidth() {
    return CalcCalculatedProperties(fFontMasters->DefaultMaster()).AvgCharWidth;
}

// Gathers the same box as CalcCalculatedProperties does, without the other measurements. If no
// glyph has outlines, the result stays as Init left it.
TBoundingBoxInfo TFontContainer::CalculateFontBoundingBox(TBaseLayer* aLayer) {
    TBoundingBoxInfo info;
    info.Init();
    for (int32_t i = 0; i < Count(); ++i) {
        const std::unique_ptr<TLayerInstance> instance = Items(i)->Layers()->InstanceNeededEx(aLayer);
        TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
        TOutlineBase* outline = layer != nullptr ? layer->Outline() : nullptr;
        if (outline != nullptr && outline->HasOutlines()) {
            AddToFontBox(info, outline->BoundingBox(), i);
        }
    }
    return info;
}

// Searches from both ends of the character list and stops at the first entry that qualifies. The
// results are the lowest and highest code points only as long as the list is in ascending order.
void TFontContainer::GetMinMaxIndexValues(int32_t& aFirstIndex, int32_t& aLastIndex,
                                          int32_t& aFirstCharIndexIndex, int32_t& aLastCharIndexIndex) const {
    // These values stand when nothing qualifies: code point 0 for both ends, with glyph index -1.
    aFirstIndex = 0;
    aLastIndex = 0;
    aFirstCharIndexIndex = -1;
    aLastCharIndexIndex = -1;
    const TCharacterList& characters = *fCharacters;
    auto qualifies = [](const TCharacterContainer* c) {
        // Entries without a code point or a glyph are passed over, and so is glyph 0, which is
        // .notdef and not a mapped character.
        return c->Codepoint() >= 0 && c->Glyph() != nullptr && c->Glyph()->GlyphIndex() > 0;
    };
    for (int32_t k = 0; k < characters.Count(); ++k) {
        if (const TCharacterContainer* c = characters.Items(k); qualifies(c)) {
            // Despite its name, aFirstIndex receives a code point; the glyph index goes into
            // aFirstCharIndexIndex. The same holds for the pair filled from the other end.
            aFirstIndex = static_cast<int32_t>(c->Codepoint());
            aFirstCharIndexIndex = c->Glyph()->GlyphIndex();
            break;
        }
    }
    for (int32_t k = characters.Count() - 1; k >= 0; --k) {
        if (const TCharacterContainer* c = characters.Items(k); qualifies(c)) {
            aLastIndex = static_cast<int32_t>(c->Codepoint());
            aLastCharIndexIndex = c->Glyph()->GlyphIndex();
            break;
        }
    }
}

TDoubleRect TFontContainer::CalculateMetricsBoundingBox(TBaseLayer* aLayer) {
    // The characters of a symbol font lie around 0xF000, outside the ranges tested below, so all
    // its glyphs are measured instead.
    if (fIsSymbol) {
        return CalculateMetricsBoundingBoxAll(aLayer);
    }
    TDoubleRect result;
    bool first = true;
    for (int32_t k = 0; k < fCharacters->Count(); ++k) {
        const TCharacterContainer* c = fCharacters->Items(k);
        // Basic Latin and the upper half of Latin-1 decide the box. The gap from 128 to 159 holds
        // control codes, and a letter such as 0x0141 does not count however tall it is.
        const int64_t code = c->Codepoint();
        // From 20, not 32: the control codes 20 to 31 count too.
        const bool decides = (code >= 20 && code <= 127) || (code >= 160 && code <= 255);
        TDoubleRect box;
        // A glyph reached through two code points is merged twice, which does not change the
        // union.
        if (decides && c->Glyph() != nullptr && InkBoxAt(*c->Glyph(), aLayer, box)) {
            AddToUnion(result, first, box);
        }
    }
    return result;
}

TDoubleRect TFontContainer::CalculateMetricsBoundingBoxAll(TBaseLayer* aLayer) {
    TDoubleRect result;
    bool first = true;
    for (TGlyphContainer* glyph : *this) {
        TDoubleRect box;
        // .notdef is a placeholder shape and not text, so its box must not set the height of the
        // line.
        if (glyph->fName != u".notdef" && InkBoxAt(*glyph, aLayer, box)) {
            AddToUnion(result, first, box);
        }
    }
    return result;
}

// ---- reference heights and additional metrics

namespace {

// The average of the rounded ink tops of the glyphs with outlines that the code points map to;
// aFallback without any.
template <class TPick>
int32_t AverageInkTop(TFontContainer& aFont, TBaseLayer* aLayer, int32_t aFirst, int32_t aLast,
                      const TPick& aPick, int32_t aFallback) {
    // Each code point that has a drawn glyph counts once; the others are left out instead of
    // counting as zero. Tops of 700, 700 and 712 give 2112 / 3 = 704.
    int64_t sum = 0;
    int32_t count = 0;
    for (int32_t codepoint = aFirst; codepoint <= aLast; ++codepoint) {
        TGlyphContainer* glyph = nullptr;
        TDoubleRect box;
        if (aPick(codepoint) && aFont.GlyphByCodepoint(codepoint, glyph) && InkBoxAt(*glyph, aLayer, box)) {
            sum += RoundToInt(box.Bottom);
            ++count;
        }
    }
    return count > 0 ? RoundToInt(static_cast<double>(sum) / count) : aFallback;
}

} // namespace

// Averages A to Z, so round letters that overshoot lift the result slightly above the top of a
// flat letter. SuggestedAdditionalMetricsCapHeight reads H alone.
int32_t TFontContainer::CalcCapHeightAverage(TBaseLayer* aLayer) {
    return AverageInkTop(
        *this, aLayer, 0x41, 0x5A, [](int32_t) { return true; },
        RoundToInt(fGlobalMetrics->fUnitsPerEm * 0.7));
}

int32_t TFontContainer::CalcxHeightAverage(TBaseLayer* aLayer) {
    return AverageInkTop(*this, aLayer, 0x61, 0x7A, IsxHeightLetter,
                         RoundToInt(fGlobalMetrics->fUnitsPerEm * 0.7));
}

int32_t TFontContainer::SuggestedAdditionalMetricsCapHeight(TBaseLayer* aLayer) {
    TGlyphContainer* glyph = nullptr;
    // Zero stands for "nothing measured", whether H is missing or its box is empty, and leads to
    // the fallback of 0.7 em, which is 700 at 1000 units per em.
    const int32_t value = GlyphByCodepoint(0x48, glyph) ? RoundToInt(InkBoxOf(*glyph, aLayer).Bottom) : 0;
    return value != 0 ? value : RoundToInt(fGlobalMetrics->fUnitsPerEm * 0.7);
}

// Takes the same steps as the cap height, with x as the reference and half an em as the fallback.
int32_t TFontContainer::SuggestedAdditionalMetricsxHeight(TBaseLayer* aLayer) {
    TGlyphContainer* glyph = nullptr;
    const int32_t value = GlyphByCodepoint(0x78, glyph) ? RoundToInt(InkBoxOf(*glyph, aLayer).Bottom) : 0;
    return value != 0 ? value : RoundToInt(fGlobalMetrics->fUnitsPerEm * 0.5);
}

// AutoCalcAdditionalMetrics derives its default strikeout position from f_xhgt, so this has to run
// first if that position is to follow the measured x-height.
void TFontContainer::PerformMetricsCapx() {
    for (TFontMaster* master : *fFontMasters) {
        if (master->IsPrimary()) {
            master->Metrics()->f_cpht = SuggestedAdditionalMetricsCapHeight(master);
            master->Metrics()->f_xhgt = SuggestedAdditionalMetricsxHeight(master);
        }
    }
}

// Measures every master but works out one set of values, which all primary masters receive, so the
// line height does not change along a variation axis. One box covers all glyphs and sets the
// clipping range; the other covers Latin and sets the ascender and descender.
void TFontContainer::PerformMetricsHorizontal() {
    if (fFontMasters->Count() == 0) {
        return;
    }
    TDoubleRect all;
    TDoubleRect latin;
    bool firstAll = true;
    bool firstLatin = true;
    for (TFontMaster* master : *fFontMasters) {
        AddToUnion(all, firstAll, CalculateMetricsBoundingBoxAll(master));
        AddToUnion(latin, firstLatin, CalculateMetricsBoundingBox(master));
    }
    const int32_t unitsPerEm = fGlobalMetrics->fUnitsPerEm;
    // Both edges are rounded outwards so that no ink falls outside: 812.2 becomes 813 and -203.4
    // becomes -204. The descent keeps its sign and is normally negative.
    const auto winAscent = static_cast<int32_t>(std::ceil(all.Bottom));
    const auto winDescent = static_cast<int32_t>(std::floor(all.Top));
    int32_t ascender = winAscent;
    int32_t descender = winDescent;
    // The Latin box counts only if it is at least a tenth of an em high. A font with no Latin, or
    // with little more than a hyphen, keeps the values of the all-glyph box.
    if (latin.Bottom - latin.Top >= unitsPerEm * 0.1) {
        ascender = static_cast<int32_t>(std::ceil(latin.Bottom));
        descender = static_cast<int32_t>(std::floor(latin.Top));
    }
    if (ascender <= descender) {
        // Nothing has height: there is no line to measure, so the metrics stay as they are.
        return;
    }
    // With 700 and -200 at 1000 units per em the span is 900, so the ascender becomes ceil(700000
    // / 900) = 778 and the descender 778 - 1000 = -222. Taking the descender by subtraction makes
    // the span exactly one em despite the rounding.
    if (unitsPerEm > ascender - descender) {
        // Spread to one em: ceil(ascender * em / span), computed exactly.
        ascender = static_cast<int32_t>(
            CeilDiv(static_cast<int64_t>(ascender) * unitsPerEm, static_cast<int64_t>(ascender) - descender));
        descender = ascender - unitsPerEm;
    }
    // The gap makes up what the ascender and descender lack of the full ink range, between 0 and a
    // fifth of an em. At 1000 units per em, a range of 950 to -300 less a span of 1000 leaves 250,
    // which is cut to 200. Spreading to one em can make the difference negative, hence the lower
    // bound.
    int32_t lineGap = (winAscent - winDescent) - (ascender - descender);
    lineGap = std::max(std::min(lineGap, unitsPerEm / 5), 0);
    for (TFontMaster* master : *fFontMasters) {
        if (!master->IsPrimary()) {
            continue;
        }
        TVariationMetrics& metrics = *master->Metrics();
        metrics.f_hasc = ascender;
        metrics.f_hdsc = descender;
        metrics.f_hlgp = lineGap;
        metrics.f_hcla = winAscent;
        metrics.f_hcld = winDescent;
        TMetricsExtended& extended = *master->MetricsEx();
        // This set covers the whole all-glyph range by itself and so needs no gap, whereas f_hasc
        // and f_hdsc may be tighter and leave the rest to f_hlgp.
        extended.fAscender = winAscent;
        extended.fDescender = winDescent;
        extended.fLineGap = 0;
    }
}

// Starts from fixed fractions of the em and replaces them where the font has glyphs to measure.
// fItalicAngle and f_xhgt are read here, so they must be set beforehand.
void TFontContainer::AutoCalcAdditionalMetrics() {
    // Each row holds a digit, its superscript and its subscript. Superscript one and two lie in
    // Latin-1, at 0x00B9 and 0x00B2, and not beside superscript zero.
    constexpr int32_t kDigitTriples[3][3] = {
        {0x0030, 0x2070, 0x2080}, {0x0031, 0x00B9, 0x2081}, {0x0032, 0x00B2, 0x2082}};
    const int32_t unitsPerEm = fGlobalMetrics->fUnitsPerEm;
    for (TFontMaster* master : *fFontMasters) {
        // Intermediate masters take their values from the primary ones around them.
        if (!master->IsPrimary()) {
            continue;
        }
        // Converts degrees to radians. The angle then serves directly as the slope, which is close
        // for usual italics: 12 degrees gives 0.209, where the tangent is 0.213.
        const double angle = master->MetricsEx()->fItalicAngle * 0.017453292519943295;
        double xScale = 0.7;
        double yScale = 0.65;
        int32_t subscriptOffset = RoundToInt(unitsPerEm * 0.15);
        int32_t superscriptOffset = RoundToInt(unitsPerEm * 0.45);
        if (fIsSymbol) {
            xScale = yScale = 0.6006;
            subscriptOffset = superscriptOffset = RoundToInt(unitsPerEm * 0.3857);
        } else {
            int32_t glyphs[3] = {-1, -1, -1};
            for (const auto& triple : kDigitTriples) {
                for (int32_t k = 0; k < 3; ++k) {
                    glyphs[k] = GlyphIndexByCodepoint(triple[k]);
                }
                // The first digit with all three forms is used; index 0 is .notdef and does not
                // count. If no row is complete, glyphs still holds the last row, which is why the
                // test is repeated before measuring.
                if (glyphs[0] > 0 && glyphs[1] > 0 && glyphs[2] > 0) {
                    break;
                }
            }
            TDoubleRect digit;
            TDoubleRect superior;
            TDoubleRect inferior;
            // Only drawn digits measure anything.
            if (glyphs[0] > 0 && glyphs[1] > 0 && glyphs[2] > 0 &&
                InkBoxAt(*Items(glyphs[0]), master, digit) && InkBoxAt(*Items(glyphs[1]), master, superior) &&
                InkBoxAt(*Items(glyphs[2]), master, inferior)) {
                // Compares the lower edges. A digit standing at 0 and an inferior at -150 give an
                // offset of 150, which passes the limit of 50 at 1000 units per em; a smaller drop
                // keeps the default.
                if (digit.Top - inferior.Top > unitsPerEm * 0.05) {
                    subscriptOffset = RoundToInt(digit.Top - inferior.Top);
                }
                if (superior.Top - digit.Top > unitsPerEm * 0.15) {
                    superscriptOffset = RoundToInt(superior.Top - digit.Top);
                }
                const double digitWidth = digit.Right - digit.Left;
                const double superiorWidth = superior.Right - superior.Left;
                // Both widths must exceed a tenth of an em, which also rules out division by zero.
                // A superior 320 wide beside a digit 500 wide gives a scale of 0.64.
                if (digitWidth > unitsPerEm * 0.1 && superiorWidth > unitsPerEm * 0.1) {
                    xScale = superiorWidth / digitWidth;
                }
                const double digitHeight = digit.Bottom - digit.Top;
                const double superiorHeight = superior.Bottom - superior.Top;
                if (digitHeight > unitsPerEm * 0.1 && superiorHeight > unitsPerEm * 0.1) {
                    yScale = superiorHeight / digitHeight;
                }
            }
        }
        TVariationMetrics& metrics = *master->Metrics();
        // Subscripts and superscripts share one size, taken from the superior digit; the inferior
        // one supplies only its offset.
        metrics.f_sbxs = metrics.f_spxs = RoundToInt(unitsPerEm * xScale);
        metrics.f_sbys = metrics.f_spys = RoundToInt(unitsPerEm * yScale);
        metrics.f_sbxo = -RoundToInt(subscriptOffset * angle * xScale);
        metrics.f_sbyo = subscriptOffset;
        // A right-leaning italic has a negative angle, so the minus sign gives a shift to the
        // right: at -12 degrees, 450 * -0.209 * 0.7 rounds to -66 and is stored as 66.
        metrics.f_spxo = -RoundToInt(superscriptOffset * angle * xScale);
        metrics.f_spyo = superscriptOffset;
        metrics.f_strs = RoundToInt(unitsPerEm * 0.05);
        metrics.f_stro = RoundToInt(metrics.f_xhgt / 2.0);
        metrics.f_unds = RoundToInt(unitsPerEm * 0.025);
        metrics.f_undo = -RoundToInt(unitsPerEm * 0.05);
        TGlyphContainer* glyph = nullptr;
        TDoubleRect box;
        // An underscore counts only if it lies wholly below the baseline. With ink from -125 to
        // -75, the thickness is 50 and the position -75, its upper edge; otherwise the defaults
        // above stand.
        if (GlyphByCodepoint(0x005F, glyph) && InkBoxAt(*glyph, master, box) && box.Bottom < 0) {
            metrics.f_unds = RoundToInt(box.Bottom - box.Top);
            metrics.f_undo = RoundToInt(box.Bottom);
        }
        // The em dash replaces the default strikeout in the same way: ink from 300 to 350 gives a
        // thickness of 50 and a position of 350.
        if (GlyphByCodepoint(0x2014, glyph) && InkBoxAt(*glyph, master, box)) {
            metrics.f_strs = RoundToInt(box.Bottom - box.Top);
            metrics.f_stro = RoundToInt(box.Bottom);
        }
    }
}

// Finds the heights that suit a suffixed glyph by measuring H and x with the same suffix, at the
// layer's own location. A missing layer, glyph or suffix returns the freshly initialised result.
TGlyphMetrics TFontContainer::GetMetricsByGlyphName(TBaseGlyphLayer* aLayer) {
    TGlyphMetrics result;
    result.Init();
    TGlyphContainer* glyph = aLayer != nullptr ? aLayer->Glyph() : nullptr;
    if (glyph == nullptr) {
        return result;
    }
    const TComplexGlyphName name(glyph->fName);
    if (name.SuffixList().Count() == 0) {
        return result;
    }
    // The suffix is recorded even if no reference glyph with it turns up.
    result.Suffix = name.Suffixes();
    TBaseLayer* location = aLayer->BaseLayer();
    // With a capital suffix, a suffixed h can stand in for a missing H, and x is not consulted at
    // all.
    const bool capital = name.HasCapSuffix();
    TGlyphContainer* reference = nullptr;
    if (GlyphByName(TComplexGlyphName::ToGlyphName(u"H", u"", result.Suffix), reference) ||
        (capital && GlyphByName(TComplexGlyphName::ToGlyphName(u"h", u"", result.Suffix), reference))) {
        const TDoubleRect box = InkBoxOf(*reference, location);
        result.SetCap(RoundToInt(box.Bottom));
        result.SetBase(RoundToInt(box.Top));
    }
    if (capital) {
        return result;
    }
    if (GlyphByName(TComplexGlyphName::ToGlyphName(u"x", u"", result.Suffix), reference)) {
        const TDoubleRect box = InkBoxOf(*reference, location);
        result.SetX(RoundToInt(box.Bottom));
        // When both references exist, the foot of x replaces the base taken from H.
        result.SetBase(RoundToInt(box.Top));
    }
    return result;
}

TGlyphMetrics TFontContainer::GetMetricsByGlyphNameEx(TBaseGlyphLayer* aLayer) {
    TGlyphMetrics result = GetMetricsByGlyphName(aLayer);
    // One height found through the suffix is enough to skip the defaults, so the font's general
    // x-height is not mixed with a suffix cap height.
    if (result.fMetricsOrigin.Contains(TMetricsOrigin::moSuffixCap) ||
        result.fMetricsOrigin.Contains(TMetricsOrigin::moSuffixX)) {
        return result;
    }
    const TBaseLayer* location = aLayer != nullptr ? aLayer->BaseLayer() : nullptr;
    // A missing layer, or one without a location, falls back to the default master, so aLayer may
    // be null here.
    if (location == nullptr) {
        location = fFontMasters->DefaultMaster();
    }
    if (location != nullptr) {
        // The metrics are requested for the location, which need not be a master, and the returned
        // instance is held while both heights are read.
        const std::unique_ptr<TMetricsInstance> metrics = fFontMasters->MetricsNeeded(location);
        result.SetDefaultX(metrics->Metrics()->f_xhgt);
        result.SetDefaultCap(metrics->Metrics()->f_cpht);
    }
    return result;
}

void TFontContainer::FixLSB() {
    for (TGlyphContainer* glyph : *this) {
        // Glyphs without default metrics are passed over.
        if (TOutlineMetrics* metrics = glyph->DefaultMetrics()) {
            metrics->FixLSB();
        }
    }
}

} // namespace qm
