/*
 * Turns glyph pictures into spacing numbers: a pair of characters is resolved to two glyphs, each
 * glyph is rasterized once, and the measured kern value is kept for later requests. Everything
 * above that level, the similarity tests, the average bearings and the LSB and RSB passes, asks
 * for pairs through KernValueOfChars and so fills and shares the same two caches. Rasters depend
 * on the layer and scale, pairs also on the tuning values, so a changed tuning value drops the
 * pairs alone. The bearing passes write into a metrics list the caller supplies, which the tabular
 * figure step then adjusts.
 */
#include "autobuild/metrics/optical_metrics.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "platform/canvas_bitmap.h"
#include "platform/snippets.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qm {

namespace {

constexpr TSnippetRec kAnalyzingCharacterProgress{u"Metrics.AnalyzingProgress", u"Analyzing character: %s"};
// The raster height every measurement uses, in pixels.
constexpr int32_t kOpticalRasterHeight = 400;

// Puts the left index in the high 32 bits and the right one in the low, so order counts: (3, 5)
// gives 0x0000000300000005 and (5, 3) another key.
uint64_t OpticalPairKey(int32_t aGlyphIndexLeft, int32_t aGlyphIndexRight) {
    // Going through uint32_t keeps a negative index such as -1 from sign-extending and overwriting
    // the other half of the key.
    return (static_cast<uint64_t>(static_cast<uint32_t>(aGlyphIndexLeft)) << 32) |
           static_cast<uint32_t>(aGlyphIndexRight);
}

// Gives the UTF-16 text of a code point, or an empty string when it is outside the Unicode range.
std::u16string ProgressCharacterText(int32_t aCodePoint) {
    if (aCodePoint < 0 || aCodePoint > 0x10FFFF) {
        return {};
    }
    if (aCodePoint < 0x10000) {
        return std::u16string(1, static_cast<char16_t>(aCodePoint));
    }
    // Above 0xFFFF a surrogate pair is needed: 0x1F600 leaves v = 0xF600, whose upper bits give
    // 0xD83D and whose low ten bits give 0xDE00.
    const int32_t v = aCodePoint - 0x10000;
    return {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

// A digit's share of the tabular figures.
struct TTabularFigure {
    // Points into the caller's metrics list, which must keep its entries while the figures are in
    // use.
    TCharMetrics* Entry = nullptr;
    int32_t InkWidth = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Caches and lists

TKernPair* TKerningPairObjectList::ByGlyphIndexes(int32_t aGlyphIndexLeft, int32_t aGlyphIndexRight) const {
    const auto found = fByGlyphs.find(OpticalPairKey(aGlyphIndexLeft, aGlyphIndexRight));
    return found != fByGlyphs.end() ? found->second : nullptr;
}

// Takes ownership and returns a plain pointer for the caller to use. The glyph indexes must be set
// before the call and left alone afterwards, since the lookup key is formed from them here.
TKernPair* TKerningPairObjectList::Add(std::unique_ptr<TKernPair> aPair) {
    TKernPair* pair = aPair.get();
    fItems.Add(std::move(aPair));
    // A second pair with the same indexes replaces the first in the lookup.
    fByGlyphs[OpticalPairKey(pair->GlyphIndexLeft, pair->GlyphIndexRight)] = pair;
    return pair;
}

// The map holds plain pointers to the list's items, so both must be emptied together. A TKernPair
// pointer obtained earlier must not be used after this.
void TKerningPairObjectList::Clear() {
    fByGlyphs.clear();
    fItems.Clear();
}

TCharacterRaster* TCharacterRasterObjectList::ByGlyphIndex(int32_t aGlyphIndex) const {
    const auto found = fByGlyph.find(aGlyphIndex);
    return found != fByGlyph.end() ? found->second : nullptr;
}

// Works as the pair list does: the list takes the raster, the map finds it by the glyph index it
// was constructed with.
TCharacterRaster* TCharacterRasterObjectList::Add(std::unique_ptr<TCharacterRaster> aRaster) {
    TCharacterRaster* raster = aRaster.get();
    fItems.Add(std::move(aRaster));
    fByGlyph[raster->fGlyphIndex] = raster;
    return raster;
}

void TCharacterRasterObjectList::Clear() {
    fByGlyph.clear();
    fItems.Clear();
}

// Scans from the front and returns the first entry with this code point, so the cost grows with
// the list.
TCharMetrics* TCharMetricsObjectList::CharMetricsByCodePoint(int32_t aCodePoint) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->CodePoint == aCodePoint) {
            return Items(i);
        }
    }
    return nullptr;
}

// Finds the entry or appends a new one, which keeps code points unique as long as entries are
// added through here. The setters below rely on it and need no prior entry.
TCharMetrics& TCharMetricsObjectList::Force(int32_t aCodePoint) {
    TCharMetrics* entry = CharMetricsByCodePoint(aCodePoint);
    if (entry == nullptr) {
        auto created = std::make_unique<TCharMetrics>();
        created->CodePoint = aCodePoint;
        entry = created.get();
        Add(std::move(created));
    }
    return *entry;
}

void TCharMetricsObjectList::SetLSB(int32_t aCodePoint, int32_t aValue) {
    Force(aCodePoint).lsb = aValue;
}

void TCharMetricsObjectList::SetRSB(int32_t aCodePoint, int32_t aValue) {
    Force(aCodePoint).rsb = aValue;
}

void TCharList::AddRange(int32_t aStart, int32_t aEnd) {
    // Both ends are included, and a start beyond the end adds nothing. The 64-bit counter lets the
    // loop finish when aEnd is the largest int32_t, where a 32-bit one would overflow.
    for (int64_t c = aStart; c <= aEnd; ++c) {
        Add(static_cast<int32_t>(c));
    }
}

void TCharList::NewRange(int32_t aStart, int32_t aEnd) {
    Clear();
    AddRange(aStart, aEnd);
}

// ---------------------------------------------------------------------------------------------------
// The engine

TOpticalMetrics::TOpticalMetrics(TFontContainer* aFontContainer, TBaseLayer* aLayer)
    : fFontContainer(aFontContainer), fLayerInstance(std::make_unique<TBaseLayerInstance>()),
      fBitmap(std::make_unique<TCanvasBitmap>()) {
    // Checked before SetRasterHeight, which divides by this value.
    const int32_t unitsPerEm = aFontContainer->GlobalMetrics()->fUnitsPerEm;
    if (unitsPerEm <= 0) {
        throw FontException(Format(u"Cannot measure the optical metrics of \"%s\": its unitsPerEm is %d",
                                   {aFontContainer->DisplayName(), unitsPerEm}));
    }
    // No layer given means the font's default master is measured.
    if (aLayer == nullptr) {
        aLayer = aFontContainer->FontMasters()->DefaultMaster();
    }
    fLayerInstance->SetLayer(aLayer);
    SetRasterHeight(kOpticalRasterHeight);
}

TOpticalMetrics::~TOpticalMetrics() = default;

TBaseLayer* TOpticalMetrics::Layer() const {
    return fLayerInstance->Layer();
}

int32_t TOpticalMetrics::UnitsPerEm() const {
    return fFontContainer->GlobalMetrics()->fUnitsPerEm;
}

// BuildChar does not redraw a glyph that already has a raster, so this is what makes a later
// measurement see a changed outline. The tuning values and the count of rasterized glyphs stay.
void TOpticalMetrics::Clear() {
    fCharacterRasterObjectList.Clear();
    fKerningPairs.Clear();
}

void TOpticalMetrics::BuildChar(int32_t aGlyphIndex) {
    // An index of -1 stands for no glyph and leaves no raster, which KernValueOfGlyphIndexes then
    // meets as a null pointer.
    if (aGlyphIndex == -1 || fCharacterRasterObjectList.ByGlyphIndex(aGlyphIndex) != nullptr) {
        return;
    }
    auto raster = std::make_unique<TCharacterRaster>(aGlyphIndex, UnitsPerEm());
    // The one bitmap is reused for each glyph and overwritten; what lasts is the profiles the
    // raster builds from it.
    raster->PrepareOutline(*fFontContainer, Layer(), *fBitmap, fBitmapHeight, fScaleFactor);
    ++fRasterizedCount;
    fCharacterRasterObjectList.Add(std::move(raster));
}

TCharacterRaster* TOpticalMetrics::RasterByGlyphIndex(int32_t aGlyphIndex) const {
    return fCharacterRasterObjectList.ByGlyphIndex(aGlyphIndex);
}

TKernPair* TOpticalMetrics::PairByGlyphIndexes(int32_t aGlyphIndexLeft, int32_t aGlyphIndexRight) const {
    return fKerningPairs.ByGlyphIndexes(aGlyphIndexLeft, aGlyphIndexRight);
}

// The value is clamped before it is compared, so setting 0.9 twice stores 0.5 once and the second
// call keeps the cached pairs. A real change empties the pair cache and ends the use of pointers
// to its pairs; the rasters remain.
void TOpticalMetrics::SetUpemPerc(double aValue) {
    aValue = std::clamp(aValue, 0.05, 0.5);
    if (aValue != fUpemPerc) {
        fUpemPerc = aValue;
        fKerningPairs.Clear();
    }
}

void TOpticalMetrics::SetMarginPerc(double aValue) {
    // Only a lower bound applies here, unlike SetUpemPerc.
    aValue = std::max(aValue, 0.03);
    if (aValue != fMarginPerc) {
        fMarginPerc = aValue;
        fKerningPairs.Clear();
    }
}

void TOpticalMetrics::SetFaultFactor1(double aValue) {
    if (aValue != fFaultFactor1) {
        fFaultFactor1 = aValue;
        fKerningPairs.Clear();
    }
}

void TOpticalMetrics::SetFaultFactor2(double aValue) {
    if (aValue != fFaultFactor2) {
        fFaultFactor2 = aValue;
        fKerningPairs.Clear();
    }
}

// The argument has no effect. The scale makes one em half the bitmap height, 200 pixels: with 1000
// units per em it is 0.2 pixels per unit, so a glyph may reach well beyond the em and still fit.
void TOpticalMetrics::SetRasterHeight(int32_t /*aValue*/) {
    fBitmapHeight = kOpticalRasterHeight;
    fScaleFactor = kOpticalRasterHeight * 0.5 / UnitsPerEm();
}

void TOpticalMetrics::DoProgress(const std::u16string& aAction, double aProgress) {
    if (fProgressEvent) {
        fProgressEvent(this, aAction, aProgress);
    }
}

// Without a handler the answer is false and the work runs to its end.
bool TOpticalMetrics::CheckTerminated() {
    bool terminate = false;
    if (fCheckTerminatedEvent) {
        fCheckTerminatedEvent(this, terminate);
    }
    return terminate;
}

// Null when there is no glyph or when it has no layer for the measured master; callers have to
// test for it.
TGlyphLayerNew* TOpticalMetrics::GlyphLayer(TGlyphContainer* aGlyph) const {
    return aGlyph != nullptr ? aGlyph->Layers()->FindByLayer(Layer()) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Pair values

TKernPair* TOpticalMetrics::KernValueOfChars(int32_t aUnicodeValue1, int32_t aUnicodeValue2) {
    // A null result means that a character could not be resolved to a glyph or layer. That differs
    // from a returned pair with Found false, where the measurement gave no value, so callers check
    // both.
    TGlyphContainer* glyph1 = nullptr;
    TGlyphContainer* glyph2 = nullptr;
    if (!fFontContainer->GlyphByCodepoint(aUnicodeValue1, glyph1) ||
        !fFontContainer->GlyphByCodepoint(aUnicodeValue2, glyph2) || glyph1 == nullptr || glyph2 == nullptr) {
        return nullptr;
    }
    if (fUseBaseGlyphMetrics) {
        TGlyphLayerNew* layer1 = GlyphLayer(glyph1);
        TGlyphLayerNew* layer2 = GlyphLayer(glyph2);
        if (layer1 == nullptr || layer2 == nullptr) {
            return nullptr;
        }
        // Picks the glyph of the first component, or the glyph itself when there are no components
        // or the first one yields none.
        const auto baseGlyph = [](TGlyphLayerNew* aLayer, TGlyphContainer* aGlyph) {
            TOutlineComponents& members = aLayer->Outline()->Elements().OutlineComponents();
            TGlyphContainer* base = members.Count() > 0 ? GetMemberGlyph(members.Items(0)) : nullptr;
            return base != nullptr ? base : aGlyph;
        };
        // The left glyph faces its partner with its right side, and the right glyph with its left,
        // so each is replaced only if that facing side follows its base. Composites sharing a base
        // then share one measurement.
        if (layer1->Metrics()->UseBaseRight()) {
            glyph1 = baseGlyph(layer1, glyph1);
        }
        if (layer2->Metrics()->UseBaseLeft()) {
            glyph2 = baseGlyph(layer2, glyph2);
        }
    }
    // Looked up after the base substitution, under the indexes actually measured, and before any
    // raster is built.
    TKernPair* cached = fKerningPairs.ByGlyphIndexes(glyph1->GlyphIndex(), glyph2->GlyphIndex());
    if (cached != nullptr) {
        return cached;
    }
    // The requested code points are passed on, not those of a substituted base. A cached pair
    // therefore carries the code points of the request that first measured it.
    return KernValueOfGlyphIndexes(glyph1->GlyphIndex(), glyph2->GlyphIndex(), aUnicodeValue1,
                                   aUnicodeValue2);
}

TKernPair* TOpticalMetrics::KernValueOfGlyphIndexes(int32_t aGlyphIndex1, int32_t aGlyphIndex2,
                                                    int32_t aUnicodeValue1, int32_t aUnicodeValue2) {
    // Both rasters must exist before the lookups below. With the same index on both sides the
    // second call returns at once and the raster is measured against itself.
    BuildChar(aGlyphIndex1);
    BuildChar(aGlyphIndex2);
    TKernPair* cached = fKerningPairs.ByGlyphIndexes(aGlyphIndex1, aGlyphIndex2);
    if (cached != nullptr) {
        return cached;
    }
    auto pair = std::make_unique<TKernPair>();
    pair->CodePointLeft = aUnicodeValue1;
    pair->CodePointRight = aUnicodeValue2;
    pair->GlyphIndexLeft = aGlyphIndex1;
    pair->GlyphIndexRight = aGlyphIndex2;
    TCharacterRaster* left = RasterByGlyphIndex(aGlyphIndex1);
    TCharacterRaster* right = RasterByGlyphIndex(aGlyphIndex2);
    if (left != nullptr && right != nullptr) {
        const double unitsPerEm = UnitsPerEm();
        const TPairMetrics measured =
            left->CalculateOpticalDistance(*right, fScaleFactor, fUpemPerc * unitsPerEm,
                                           fMarginPerc * unitsPerEm, fFaultFactor1, fFaultFactor2);
        pair->Found = measured.Found;
        pair->Value = measured.KernValue;
    }
    // The pair is stored even when nothing was measured, with Found as the record of that, so a
    // failing pair is not tried again until the cache is cleared.
    return fKerningPairs.Add(std::move(pair));
}

// ---------------------------------------------------------------------------------------------------
// Similarity and classes

bool TOpticalMetrics::IsSimilarGlyph(TGlyphContainer* aGlyph1, TGlyphContainer* aGlyph2,
                                     const TCharList& aChars, bool aRequireSameBearings, bool aLeft) {
    // Two glyphs are similar when their kern values against the same partners differ by a small
    // and nearly constant amount. The cheap tests on layer, bearings and Unicode category come
    // first, since each kern value may cost a measurement.
    TGlyphLayerNew* layer1 = GlyphLayer(aGlyph1);
    TGlyphLayerNew* layer2 = GlyphLayer(aGlyph2);
    if (layer1 == nullptr || layer2 == nullptr) {
        return false;
    }
    if (aRequireSameBearings) {
        // Glyphs standing on the left meet their partner with their right side, and the other way round.
        const bool same = aLeft ? layer1->Metrics()->IntValueRSB() == layer2->Metrics()->IntValueRSB()
                                : layer1->Metrics()->IntValueLSB() == layer2->Metrics()->IntValueLSB();
        if (!same) {
            return false;
        }
    }
    const int32_t codePoint1 = aGlyph1->FirstCodePoint();
    const int32_t codePoint2 = aGlyph2->FirstCodePoint();
    const TUnicodeMapping* data1 =
        GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->GetUnicodeCodePointInfo(codePoint1) : nullptr;
    const TUnicodeMapping* data2 =
        GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->GetUnicodeCodePointInfo(codePoint2) : nullptr;
    // Without the Unicode names table, or without an entry for either code point, no glyphs count
    // as similar.
    if (data1 == nullptr || data2 == nullptr || data1->GeneralCategory != data2->GeneralCategory) {
        return false;
    }
    // At 1000 units per em a single partner may differ by up to 25 units.
    const double limit = 0.025 * UnitsPerEm();
    std::vector<int32_t> differences;
    int64_t sum = 0;
    for (int32_t i = 0; i < aChars.Count(); ++i) {
        const int32_t c = aChars.Items(i);
        TKernPair* p1 = aLeft ? KernValueOfChars(codePoint1, c) : KernValueOfChars(c, codePoint1);
        TKernPair* p2 = aLeft ? KernValueOfChars(codePoint2, c) : KernValueOfChars(c, codePoint2);
        // A partner that cannot be measured with both glyphs says nothing either way and is
        // skipped.
        if (p1 == nullptr || p2 == nullptr || !p1->Found || !p2->Found) {
            continue;
        }
        const int32_t d = p1->Value - p2->Value;
        if (std::abs(d) > limit) {
            return false;
        }
        differences.push_back(d);
        sum += d;
    }
    // No comparable partner means no evidence, which counts as not similar; it also keeps the
    // division below from a zero count.
    if (differences.empty()) {
        return false;
    }
    const int64_t count = static_cast<int64_t>(differences.size());
    const int64_t mean = sum / count;
    double squares = 0;
    for (const int32_t d : differences) {
        squares += static_cast<double>(d - mean) * static_cast<double>(d - mean);
    }
    // Measures the spread around the mean, not the size of the difference. At 1000 units per em
    // the limit is 10: differences of 20, 22 and 24 have mean 22 and deviation about 1.6 and pass,
    // while 24 and -24 have deviation 24 and fail.
    return std::sqrt(squares / static_cast<double>(count)) < 0.01 * UnitsPerEm();
}

bool TOpticalMetrics::IsSimilarGlyphLeft(TGlyphContainer* aGlyph1, TGlyphContainer* aGlyph2,
                                         const TCharList& aChars, bool aRequireSameBearings) {
    return IsSimilarGlyph(aGlyph1, aGlyph2, aChars, aRequireSameBearings, true);
}

bool TOpticalMetrics::IsSimilarGlyphRight(TGlyphContainer* aGlyph1, TGlyphContainer* aGlyph2,
                                          const TCharList& aChars, bool aRequireSameBearings) {
    return IsSimilarGlyph(aGlyph1, aGlyph2, aChars, aRequireSameBearings, false);
}

// Compares the glyph with each class's primary glyph only, and the first match in list order wins,
// so the order of the classes can decide the result. Classes without a primary glyph are passed
// over.
TGlyphClass* TOpticalMetrics::FindMatchingGlyphClassLeft(const TGlyphClassList& aGlyphClasses,
                                                         TGlyphContainer* aGlyph, const TCharList& aChars,
                                                         bool aRequireSameBearings) {
    for (int32_t i = 0; i < aGlyphClasses.Count(); ++i) {
        TGlyphClass* glyphClass = aGlyphClasses.Items(i);
        TGlyphContainer* primary = nullptr;
        if (glyphClass->TryGetPrimaryGlyph(primary) &&
            IsSimilarGlyphLeft(primary, aGlyph, aChars, aRequireSameBearings)) {
            return glyphClass;
        }
    }
    return nullptr;
}

// The same search for glyphs standing on the right of their partners.
TGlyphClass* TOpticalMetrics::FindMatchingGlyphClassRight(const TGlyphClassList& aGlyphClasses,
                                                          TGlyphContainer* aGlyph, const TCharList& aChars,
                                                          bool aRequireSameBearings) {
    for (int32_t i = 0; i < aGlyphClasses.Count(); ++i) {
        TGlyphClass* glyphClass = aGlyphClasses.Items(i);
        TGlyphContainer* primary = nullptr;
        if (glyphClass->TryGetPrimaryGlyph(primary) &&
            IsSimilarGlyphRight(primary, aGlyph, aChars, aRequireSameBearings)) {
            return glyphClass;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Side bearings

int32_t TOpticalMetrics::CalcAvgLSB(const TCharMetricsObjectList& aCharMetricsList,
                                    const TCharList& aCharsRight) const {
    // Characters without an entry are left out of the average instead of counting as zero. The
    // division truncates toward zero, and 0 is also the result when no character has an entry.
    int64_t sum = 0;
    int64_t count = 0;
    for (int32_t i = 0; i < aCharsRight.Count(); ++i) {
        if (const TCharMetrics* entry = aCharMetricsList.CharMetricsByCodePoint(aCharsRight.Items(i))) {
            sum += entry->lsb;
            ++count;
        }
    }
    return count > 0 ? static_cast<int32_t>(sum / count) : 0;
}

int32_t TOpticalMetrics::CalcAvgRSB(const TCharMetricsObjectList& aCharMetricsList,
                                    const TCharList& aCharsLeft) const {
    int64_t sum = 0;
    int64_t count = 0;
    for (int32_t i = 0; i < aCharsLeft.Count(); ++i) {
        if (const TCharMetrics* entry = aCharMetricsList.CharMetricsByCodePoint(aCharsLeft.Items(i))) {
            sum += entry->rsb;
            ++count;
        }
    }
    return count > 0 ? static_cast<int32_t>(sum / count) : 0;
}

// Averages the advance widths stored in the font's layer, not measured ones. Characters without a
// glyph or layer do not count.
int32_t TOpticalMetrics::CalcAvgWidth(const TCharList& aChars) {
    int64_t sum = 0;
    int64_t count = 0;
    for (int32_t i = 0; i < aChars.Count(); ++i) {
        TGlyphContainer* glyph = nullptr;
        if (!fFontContainer->GlyphByCodepoint(aChars.Items(i), glyph)) {
            continue;
        }
        if (TGlyphLayerNew* layer = GlyphLayer(glyph)) {
            sum += layer->Metrics()->IntValueAW();
            ++count;
        }
    }
    return count > 0 ? static_cast<int32_t>(sum / count) : 0;
}

// Called before each pair is measured; a true result tells the caller to stop.
bool TOpticalMetrics::PairStep(int32_t aOuter, int32_t aOuterCount, int32_t aInner, int32_t aInnerCount,
                               int32_t aCodePoint, double aProgressStart, double aProgressEnd) {
    // Counts the pairs already finished. With 2 outer and 5 inner characters, outer 1 and inner 2
    // give 7 of 10, which in a range from 0.5 to 1 reports 0.85. Both counts are above zero here
    // because the callers are inside their loops.
    const double done = static_cast<double>(aInnerCount) * aOuter + aInner;
    const double total = static_cast<double>(aInnerCount) * aOuterCount;
    DoProgress(FormatSnippet(kAnalyzingCharacterProgress, {ProgressCharacterText(aCodePoint)}),
               aProgressStart + (aProgressEnd - aProgressStart) * done / total);
    return CheckTerminated();
}

int32_t TOpticalMetrics::CalcAvgRSBByKernMetrics(TCharMetricsObjectList& /*aCharMetricsList*/,
                                                 const TCharList& aCharsLeft, const TCharList& aCharsRight,
                                                 double aProgressStart, double aProgressEnd) {
    int64_t sum = 0;
    int64_t count = 0;
    const int32_t n = aCharsLeft.Count();
    const int32_t m = aCharsRight.Count();
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < m; ++j) {
            if (PairStep(i, n, j, m, aCharsLeft.Items(i), aProgressStart, aProgressEnd)) {
                // A stopped run returns 0, the same as one that found no pair, so the caller
                // cannot tell them apart by the value.
                return 0;
            }
            const TKernPair* pair = KernValueOfChars(aCharsLeft.Items(i), aCharsRight.Items(j));
            if (pair != nullptr && pair->Found) {
                sum += pair->Value;
                ++count;
            }
        }
    }
    // The gap of a pair is the left glyph's RSB plus the right glyph's LSB, and half of the mean
    // gap is taken as the RSB. Values 40 and 60 give 100 / 4 = 25.
    return count > 0 ? static_cast<int32_t>(sum / (2 * count)) : 0;
}

// Shared loop of the four bearing passes. Each outer character is measured against all inner ones,
// aMean reduces the found values to one number, and aSet stores the bearing made from it.
template <typename TMean, typename TSet>
void TOpticalMetrics::CalcSide(const TCharList& aOuter, const TCharList& aInner, bool aOuterIsRight,
                               double aProgressStart, double aProgressEnd, TMean aMean, TSet aSet) {
    const int32_t n = aOuter.Count();
    const int32_t m = aInner.Count();
    std::vector<int32_t> values;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t outer = aOuter.Items(i);
        values.clear();
        for (int32_t j = 0; j < m; ++j) {
            if (PairStep(i, n, j, m, outer, aProgressStart, aProgressEnd)) {
                // Stopping leaves the outer characters already done with their new bearings and
                // the rest, this one included, as they were.
                return;
            }
            const int32_t inner = aInner.Items(j);
            // The outer character changes sides with aOuterIsRight, because a kern value belongs
            // to an ordered pair.
            const TKernPair* pair =
                aOuterIsRight ? KernValueOfChars(inner, outer) : KernValueOfChars(outer, inner);
            if (pair != nullptr && pair->Found) {
                values.push_back(pair->Value);
            }
        }
        // The mean functions divide by the number of values and must not get an empty list. A
        // character with no measured pair keeps whatever entry it had.
        if (!values.empty()) {
            aSet(outer, aMean(values));
        }
    }
}

namespace {

// The truncated mean of the values; with more than one, the truncated mean of those strictly within two
// standard deviations of it, when any is.
int32_t FilteredIntegerMean(const std::vector<int32_t>& aValues) {
    // Values 10, 10, 10, 10, 100 have mean 28 and deviation 36; 100 lies exactly 72 away, is not
    // strictly within the limit, and drops out, leaving 10. With only three tens the 100 stays, as
    // 68 is below about 77.9.
    int64_t sum = 0;
    for (const int32_t v : aValues) {
        sum += v;
    }
    const int64_t count = static_cast<int64_t>(aValues.size());
    int64_t mean = sum / count;
    if (count > 1) {
        double squares = 0;
        for (const int32_t v : aValues) {
            squares += static_cast<double>(v - mean) * static_cast<double>(v - mean);
        }
        const double sd = std::sqrt(squares / static_cast<double>(count));
        int64_t keptSum = 0;
        int64_t kept = 0;
        for (const int32_t v : aValues) {
            if (2 * sd > static_cast<double>(std::llabs(mean - v))) {
                keptSum += v;
                ++kept;
            }
        }
        // When all values are equal the deviation is 0 and the strict test keeps none, so the
        // first mean stands.
        if (kept > 0) {
            mean = keptSum / kept;
        }
    }
    return static_cast<int32_t>(mean);
}

// The same in floating point, each value weighted by its pair's frequency (1 for every pair), rounded.
int32_t FilteredFrequencyMean(const std::vector<int32_t>& aValues) {
    // Fractions survive until the final rounding: 10, 11 and 11 give 11 here, where the integer
    // version truncates to 10.
    double sum = 0;
    for (const int32_t v : aValues) {
        sum += v;
    }
    const double count = static_cast<double>(aValues.size());
    double mean = sum / count;
    if (aValues.size() > 1) {
        double squares = 0;
        for (const int32_t v : aValues) {
            squares += (v - mean) * (v - mean);
        }
        const double sd = std::sqrt(squares / count);
        constexpr double pairWeight = 1;
        double keptSum = 0;
        double kept = 0;
        for (const int32_t v : aValues) {
            if (2 * sd > std::fabs(mean - v)) {
                keptSum += v * pairWeight;
                kept += pairWeight;
            }
        }
        if (kept > 0) {
            mean = keptSum / kept;
        }
    }
    return RoundToInt(mean);
}

} // namespace

// For each right character the mean gap to the left characters, less the average RSB those bring,
// is its LSB: a mean of 90 with aAvgRSB 40 stores 50. aAvgRSB must be known first;
// CalcAvgRSBByKernMetrics can estimate it from the pairs alone.
void TOpticalMetrics::CalcLSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                              const TCharList& aCharsRight, int32_t aAvgRSB, double aProgressStart,
                              double aProgressEnd) {
    CalcSide(
        aCharsRight, aCharsLeft, true, aProgressStart, aProgressEnd, FilteredIntegerMean,
        [&](int32_t aCodePoint, int32_t aMean) { aCharMetricsList.SetLSB(aCodePoint, aMean - aAvgRSB); });
}

// The mirror of CalcLSB: the left characters are the outer ones and the average LSB is taken off.
// CalcAvgLSB can supply that average once the list holds the right characters' LSBs.
void TOpticalMetrics::CalcRSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                              const TCharList& aCharsRight, int32_t aAvgLSB, double aProgressStart,
                              double aProgressEnd) {
    CalcSide(
        aCharsLeft, aCharsRight, false, aProgressStart, aProgressEnd, FilteredIntegerMean,
        [&](int32_t aCodePoint, int32_t aMean) { aCharMetricsList.SetRSB(aCodePoint, aMean - aAvgLSB); });
}

// Differs from CalcLSB only in the mean, which is computed in floating point and rounded.
void TOpticalMetrics::CalcFreqLSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                                  const TCharList& aCharsRight, int32_t aAvgRSB, double aProgressStart,
                                  double aProgressEnd) {
    CalcSide(
        aCharsRight, aCharsLeft, true, aProgressStart, aProgressEnd, FilteredFrequencyMean,
        [&](int32_t aCodePoint, int32_t aMean) { aCharMetricsList.SetLSB(aCodePoint, aMean - aAvgRSB); });
}

void TOpticalMetrics::CalcFreqRSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                                  const TCharList& aCharsRight, int32_t aAvgLSB, double aProgressStart,
                                  double aProgressEnd) {
    CalcSide(
        aCharsLeft, aCharsRight, false, aProgressStart, aProgressEnd, FilteredFrequencyMean,
        [&](int32_t aCodePoint, int32_t aMean) { aCharMetricsList.SetRSB(aCodePoint, aMean - aAvgLSB); });
}

// Gives the digits in the list one common advance width by changing their bearings; the outlines
// stay as they are. The bearings must already be set, since they enter the widths the target is
// derived from.
void TOpticalMetrics::CalculateTabularFigures(TCharMetricsObjectList& aCharMetricsList) {
    std::vector<TTabularFigure> figures;
    int64_t sum = 0;
    int32_t largest = 0;
    for (int32_t i = 0; i < aCharMetricsList.Count(); ++i) {
        TCharMetrics* entry = aCharMetricsList.Items(i);
        // Only the ASCII digits take part; other entries keep their bearings.
        if (entry->CodePoint < u'0' || entry->CodePoint > u'9') {
            continue;
        }
        TGlyphContainer* glyph = nullptr;
        if (!fFontContainer->GlyphByCodepoint(entry->CodePoint, glyph)) {
            continue;
        }
        TGlyphLayerNew* layer = GlyphLayer(glyph);
        if (layer == nullptr) {
            continue;
        }
        const TDoubleRect box = layer->Outline()->BoundingBoxInk();
        const int32_t inkWidth = RoundToInt(box.Right - box.Left);
        const int32_t advance = inkWidth + entry->lsb + entry->rsb;
        sum += advance;
        largest = std::max(largest, advance);
        figures.push_back({entry, inkWidth});
    }
    if (figures.empty()) {
        return;
    }
    int32_t target = static_cast<int32_t>(sum / static_cast<int64_t>(figures.size()));
    // The average may not fall below nine tenths of the widest digit. Advances of 500 and 800
    // average 650, so the target is raised to 720.
    if (target <= 0.9 * largest) {
        target = RoundToInt(0.9 * largest);
    }
    for (const TTabularFigure& figure : figures) {
        TCharMetrics& entry = *figure.Entry;
        // The room to hand out, negative for a digit wider than the target, whose bearings then
        // shrink.
        const int32_t extra = target - figure.InkWidth - entry.lsb - entry.rsb;
        entry.lsb = extra / 2 + entry.lsb;
        // Computed from the new LSB, so the odd unit lost by extra / 2 lands on the right and the
        // sum is exact. Target 561, ink 400, bearings 50 and 60 leave 51: the LSB becomes 75 and
        // the RSB 86.
        entry.rsb = target - figure.InkWidth - entry.lsb;
    }
}

} // namespace qm
