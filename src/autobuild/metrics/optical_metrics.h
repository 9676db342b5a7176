#pragma once
// The optical spacing and kerning engine of one font and layer. Glyphs are rasterised on demand
// (character_raster.h), one raster per glyph, and every ordered glyph pair is measured once; both
// caches are hash maps, so that a run over a whole font asks each question in constant time. On the
// pair values rest the similarity of glyphs on one side, the matching of kerning classes, and the side
// bearings of character sets (each character's side from the mean of its pair values, outliers left
// out).
//
// One engine serves one thread at a time; it takes no locks and does not watch the font: a caller that
// changes outlines or the layer clears the engine before asking again.

#include "autobuild/metrics/character_raster.h"
#include "rtl/lists.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace qm {

class TBaseLayerInstance;
class TCanvasBitmap;
class TFontContainer;
class TGlyphClass;
class TGlyphClassList;
class TGlyphContainer;
class TGlyphLayerNew;

struct TKernPair {
    bool Found = false;
    int32_t CodePointLeft = 0;
    int32_t CodePointRight = 0;
    int32_t GlyphIndexLeft = 0;
    int32_t GlyphIndexRight = 0;
    int32_t Value = 0;
};

// The pair cache: owns its pairs, at most one per ordered pair of glyph indexes.
class TKerningPairObjectList {
public:
    int32_t Count() const { return fItems.Count(); }
    TKernPair* Items(int32_t aIndex) const { return fItems.Items(aIndex); }
    TKernPair* ByGlyphIndexes(int32_t aGlyphIndexLeft, int32_t aGlyphIndexRight) const;
    // Takes the pair; a pair of the same glyph indexes must not be held yet.
    TKernPair* Add(std::unique_ptr<TKernPair> aPair);
    void Clear();

private:
    TObjectList<TKernPair> fItems;
    std::unordered_map<uint64_t, TKernPair*> fByGlyphs;
};

// The raster cache: owns its rasters, at most one per glyph index.
class TCharacterRasterObjectList {
public:
    int32_t Count() const { return fItems.Count(); }
    TCharacterRaster* Items(int32_t aIndex) const { return fItems.Items(aIndex); }
    TCharacterRaster* ByGlyphIndex(int32_t aGlyphIndex) const;
    TCharacterRaster* Add(std::unique_ptr<TCharacterRaster> aRaster);
    void Clear();

private:
    TObjectList<TCharacterRaster> fItems;
    std::unordered_map<int32_t, TCharacterRaster*> fByGlyph;
};

// Side bearings found for one character.
struct TCharMetrics {
    int32_t CodePoint = 0;
    int32_t lsb = 0;
    int32_t rsb = 0;
};

// At most one entry per code point, in order of creation.
class TCharMetricsObjectList : public TObjectList<TCharMetrics> {
public:
    TCharMetrics* CharMetricsByCodePoint(int32_t aCodePoint) const;
    // The entry of the code point (a new one with both sides 0 when absent) gets the side.
    void SetLSB(int32_t aCodePoint, int32_t aValue);
    void SetRSB(int32_t aCodePoint, int32_t aValue);

private:
    TCharMetrics& Force(int32_t aCodePoint);
};

// A list of code points.
class TCharList : public TList<int32_t> {
public:
    // Every code point from aStart to aEnd, ascending; nothing when aEnd < aStart.
    void AddRange(int32_t aStart, int32_t aEnd);
    void NewRange(int32_t aStart, int32_t aEnd);
};

class TOpticalMetrics;
using TProgressEvent =
    std::function<void(TOpticalMetrics* aSender, const std::u16string& aAction, double aProgress)>;
using TCheckTerminatedEvent = std::function<void(TOpticalMetrics* aSender, bool& aDoTerminate)>;

class TOpticalMetrics {
public:
    // Raises FontException when the font's units per em are not positive (the scale is 200 / upem).
    // A nil aLayer stands for the font's default master.
    TOpticalMetrics(TFontContainer* aFontContainer, TBaseLayer* aLayer);
    TOpticalMetrics(const TOpticalMetrics&) = delete;
    TOpticalMetrics& operator=(const TOpticalMetrics&) = delete;
    ~TOpticalMetrics();

    TFontContainer* FontContainer() const { return fFontContainer; }
    TBaseLayer* Layer() const;

    // Empties the raster cache and the pair cache.
    void Clear();
    // Ensures the raster of the glyph; nothing for -1 or a glyph rasterised already.
    void BuildChar(int32_t aGlyphIndex);
    TCharacterRaster* RasterByGlyphIndex(int32_t aGlyphIndex) const;
    TKernPair* PairByGlyphIndexes(int32_t aGlyphIndexLeft, int32_t aGlyphIndexRight) const;
    // Glyphs drawn into rasters since the engine was made (a glyph cleared and asked again counts twice).
    int64_t RasterizedCount() const { return fRasterizedCount; }
    const TCharacterRasterObjectList& Rasters() const { return fCharacterRasterObjectList; }
    // The pair cache; a pair added here answers for its glyphs until the cache is emptied.
    TKerningPairObjectList& KerningPairs() { return fKerningPairs; }

    // Settings; those that change a measurement empty the pair cache when their value changes.
    double UpemPerc() const { return fUpemPerc; }
    void SetUpemPerc(double aValue);
    double MarginPerc() const { return fMarginPerc; }
    void SetMarginPerc(double aValue);
    double FaultFactor1() const { return fFaultFactor1; }
    void SetFaultFactor1(double aValue);
    double FaultFactor2() const { return fFaultFactor2; }
    void SetFaultFactor2(double aValue);
    // The raster height is 400 pixels whatever is written; no cache is emptied.
    int32_t RasterHeight() const { return fBitmapHeight; }
    void SetRasterHeight(int32_t aValue);
    double ScaleFactor() const { return fScaleFactor; }

    const TProgressEvent& OnProgress() const { return fProgressEvent; }
    void SetOnProgress(TProgressEvent aValue) { fProgressEvent = std::move(aValue); }
    const TCheckTerminatedEvent& OnCheckTerminated() const { return fCheckTerminatedEvent; }
    void SetOnCheckTerminated(TCheckTerminatedEvent aValue) { fCheckTerminatedEvent = std::move(aValue); }
    void DoProgress(const std::u16string& aAction, double aProgress);
    bool CheckTerminated();

    // The pair of two characters, nil when either has no glyph (or, measuring composites through their
    // base glyphs, no layer). The pair belongs to the cache.
    TKernPair* KernValueOfChars(int32_t aUnicodeValue1, int32_t aUnicodeValue2);
    // The pair of two glyphs; never nil.
    TKernPair* KernValueOfGlyphIndexes(int32_t aGlyphIndex1, int32_t aGlyphIndex2, int32_t aUnicodeValue1,
                                       int32_t aUnicodeValue2);

    // The two glyphs, standing first in a pair (Left) or second (Right), get nearly the same value
    // against every character of aChars.
    bool IsSimilarGlyphLeft(TGlyphContainer* aGlyph1, TGlyphContainer* aGlyph2, const TCharList& aChars,
                            bool aRequireSameBearings);
    bool IsSimilarGlyphRight(TGlyphContainer* aGlyph1, TGlyphContainer* aGlyph2, const TCharList& aChars,
                             bool aRequireSameBearings);
    // The first class whose primary glyph is similar to aGlyph on that side; nil when none.
    TGlyphClass* FindMatchingGlyphClassLeft(const TGlyphClassList& aGlyphClasses, TGlyphContainer* aGlyph,
                                            const TCharList& aChars, bool aRequireSameBearings);
    TGlyphClass* FindMatchingGlyphClassRight(const TGlyphClassList& aGlyphClasses, TGlyphContainer* aGlyph,
                                             const TCharList& aChars, bool aRequireSameBearings);

    // Side bearings of character sets. The left characters stand first in the measured pairs, the
    // right ones second. The calculators report progress before each pair and stop at once when the
    // stop query says so; entries set until then stay.
    int32_t CalcAvgLSB(const TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsRight) const;
    int32_t CalcAvgRSB(const TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft) const;
    int32_t CalcAvgWidth(const TCharList& aChars);
    // Half the mean value of the found pairs; 0 when none was found or the run was stopped.
    int32_t CalcAvgRSBByKernMetrics(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                                    const TCharList& aCharsRight, double aProgressStart, double aProgressEnd);
    void CalcLSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                 const TCharList& aCharsRight, int32_t aAvgRSB, double aProgressStart, double aProgressEnd);
    void CalcRSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                 const TCharList& aCharsRight, int32_t aAvgLSB, double aProgressStart, double aProgressEnd);
    void CalcFreqLSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                     const TCharList& aCharsRight, int32_t aAvgRSB, double aProgressStart,
                     double aProgressEnd);
    void CalcFreqRSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                     const TCharList& aCharsRight, int32_t aAvgLSB, double aProgressStart,
                     double aProgressEnd);
    // Gives the digits 0 to 9 of the list one common advance width.
    void CalculateTabularFigures(TCharMetricsObjectList& aCharMetricsList);

    // Digits in the automatic side bearings: 0 measure and make tabular, 1 measure only, 2 leave alone.
    int32_t fFigures = 0;
    // Measure a composite through its base glyph when its side bearing follows the base.
    bool fUseBaseGlyphMetrics = false;
    // Options of the auto-kerning worker, carried here and not read by the engine.
    bool fExcludeLowerUpper = false;
    int32_t fTrimValue = 0;
    bool fExcludeLowerLower = false;

private:
    // The glyph's stored layer for the engine's layer, nil when none.
    TGlyphLayerNew* GlyphLayer(TGlyphContainer* aGlyph) const;
    int32_t UnitsPerEm() const;
    // The progress report and the stop query before a pair; true: stop.
    bool PairStep(int32_t aOuter, int32_t aOuterCount, int32_t aInner, int32_t aInnerCount,
                  int32_t aCodePoint, double aProgressStart, double aProgressEnd);
    // The side of each outer character from its pairs with the inner ones (aOuterIsRight: the outer
    // characters stand second), set through aSet.
    template <typename TMean, typename TSet>
    void CalcSide(const TCharList& aOuter, const TCharList& aInner, bool aOuterIsRight, double aProgressStart,
                  double aProgressEnd, TMean aMean, TSet aSet);
    bool IsSimilarGlyph(TGlyphContainer* aGlyph1, TGlyphContainer* aGlyph2, const TCharList& aChars,
                        bool aRequireSameBearings, bool aLeft);

    TFontContainer* fFontContainer;
    std::unique_ptr<TBaseLayerInstance> fLayerInstance;
    TKerningPairObjectList fKerningPairs;
    int32_t fBitmapHeight = 400;
    double fScaleFactor = 0;
    double fUpemPerc = 0.27;
    double fMarginPerc = 0.08;
    double fFaultFactor1 = 0;
    double fFaultFactor2 = 0.3;
    TProgressEvent fProgressEvent;
    TCheckTerminatedEvent fCheckTerminatedEvent;
    TCharacterRasterObjectList fCharacterRasterObjectList;
    std::unique_ptr<TCanvasBitmap> fBitmap;
    int64_t fRasterizedCount = 0;
};

} // namespace qm
