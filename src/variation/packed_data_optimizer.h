#pragma once
// The choices made before a glyph's block of variation data is written: which entries each header
// lists (the smallest of three candidate point sets) and which candidate several headers share as the
// block's shared point numbers. Also the shape of the reference outline that these choices and the
// reader's inference of untouched points look at.

#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qm {

class TGlyphLayers;
class TPackedPointNumbers;
class TTupleVariationHeader;

// The default master's outline as the block sees it: the glyph type, the contours' point ranges and the
// points' coordinates (unrounded), and the number of components.
struct TGlyphDeltaReference {
    TGlyphType GlyphType = TGlyphType::gtEmpty;
    int32_t ComponentCount = 0;
    // Contour c holds the points ContourStarts[c] .. ContourStarts[c + 1] - 1.
    std::vector<int32_t> ContourStarts{0};
    std::vector<TCoordinatePoint> Points;

    int32_t PointCount() const { return static_cast<int32_t>(Points.size()); }
    int32_t ContourCount() const { return static_cast<int32_t>(ContourStarts.size()) - 1; }
    // The number of entries a block lists for the glyph before the four phantom points.
    int32_t BlockEntryCount() const {
        return GlyphType == TGlyphType::gtComposite ? ComponentCount : PointCount();
    }
};

// The reference of the glyph's default master layer; an empty reference without one.
TGlyphDeltaReference GlyphDeltaReferenceOf(const TGlyphLayers* aLayers);

namespace packed_detail {

constexpr double kInferTolerance = 1e-7;

// RoundToInt (ties to even) as a double, kept inline because inference rounds once per inferred
// coordinate: adding and taking away 1.5 * 2^52 leaves the nearest integer, ties to even, for every
// magnitude below 2^51. NaN and values outside the 32-bit range go to RoundToInt, which raises.
inline double RoundInferredDelta(double x) {
    if (!(std::fabs(x) < 2147483647.0)) {
        return RoundToInt(x);
    }
    constexpr double shift = 6755399441055744.0; // 1.5 * 2^52
    return (x + shift) - shift;
}

} // namespace packed_detail

// Inference along one axis between two listed points with coordinates c1, c2 and deltas d1, d2: the
// nearer listed point's delta outside them, interpolated (and rounded) between them. What depends on the
// two listed points alone is worked out once for all the points between them.
class TGlyphDeltaInference {
public:
    TGlyphDeltaInference(double c1, double c2, double d1, double d2)
        : fC1(c1), fSpan(c2 - c1), fD1(d1), fD2(d2),
          fFlat(std::fabs(c1 - c2) <= packed_detail::kInferTolerance),
          fLow(std::min(c1 + packed_detail::kInferTolerance, c2 + packed_detail::kInferTolerance)),
          fHigh(std::max(c1 - packed_detail::kInferTolerance, c2 - packed_detail::kInferTolerance)),
          fLowValue(c1 < c2 - packed_detail::kInferTolerance ? d1 : d2),
          fHighValue(c1 > c2 + packed_detail::kInferTolerance ? d1 : d2) {
        if (fFlat) {
            fFlatValue = std::fabs(d1 - d2) <= packed_detail::kInferTolerance ? d1 : 0;
        }
    }

    // The delta inferred for coordinate c.
    double At(double c) const {
        if (fFlat) {
            return fFlatValue;
        }
        if (c <= fLow) {
            return fLowValue;
        }
        if (c >= fHigh) {
            return fHighValue;
        }
        const double t = (c - fC1) / fSpan;
        return packed_detail::RoundInferredDelta((1 - t) * fD1 + t * fD2);
    }

private:
    double fC1;
    double fSpan;
    double fD1;
    double fD2;
    bool fFlat;
    double fLow;
    double fHigh;
    double fLowValue;
    double fHighValue;
    double fFlatValue = 0;
};

// The delta inferred for a coordinate c between two listed points with coordinates c1, c2 and deltas
// d1, d2.
inline double InferGlyphDelta(double c, double c1, double c2, double d1, double d2) {
    return TGlyphDeltaInference(c1, c2, d1, d2).At(c);
}

// One header's offer of one of its candidate point sets.
class TPackedMatch : public TObjectEx {
    QM_CLASS(TPackedMatch, TObjectEx)
public:
    TPackedMatch(TTupleVariationHeader* aHeader, const TPackedPointNumbers* aPoints, int32_t aDeltaDataSize)
        : TupleVariationHeader(aHeader), PackedPointNumbers(aPoints), DeltaDataSize(aDeltaDataSize) {}
    ~TPackedMatch() override;

    TTupleVariationHeader* TupleVariationHeader;
    const TPackedPointNumbers* PackedPointNumbers;
    int32_t DeltaDataSize;
};

// Matches whose point sets are equal.
class TPackedSet : public TObjectList<TPackedMatch> {
public:
    TPackedSet() : TObjectList<TPackedMatch>(true) {}
    void AddMatch(TTupleVariationHeader* aHeader, const TPackedPointNumbers* aPoints, int32_t aDeltaDataSize);
    // The bytes saved by sharing the set's point numbers among its headers; 0 for fewer than two.
    int32_t CalcSavings() const;
};

class TPackedOptimizer : public TObjectList<TPackedSet> {
public:
    TPackedOptimizer() : TObjectList<TPackedSet>(true) {}
    // Offers the header's distinct candidates.
    void AddItem(TTupleVariationHeader* aHeader);
    // The set of at least two matches that saves most (at least 0 bytes), the first on a tie; null
    // when none qualifies.
    TPackedSet* CalcCandidate() const;

private:
    void AddToSet(TTupleVariationHeader* aHeader, const TPackedPointNumbers* aPoints, int32_t aDeltaDataSize);
};

} // namespace qm

namespace qm {

class TDeltaList;

// The deltas as a block stores them, unrounded: the phantom entries (the last four) as the movements of
// the phantom points (origin, origin + advance width, vertical origin, vertical origin - advance height).
std::vector<TCoordinatePoint> FileFormGlyphDeltas(const TDeltaList& aDeltas);
// The packed x deltas, then the packed y deltas, of the listed entries (all with fUseAll) of aFileDeltas
// (all x values, then all y values).
void AppendPackedGlyphDeltas(const std::vector<int32_t>& aFileDeltas, const TPackedPointNumbers& aPoints,
                             std::vector<uint8_t>& aBytes);
int32_t PackedGlyphDeltaSize(const std::vector<int32_t>& aFileDeltas, const TPackedPointNumbers& aPoints);

} // namespace qm
