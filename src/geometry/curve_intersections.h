#pragma once
// Crossings of segments and curves: segment and segment, curve and segment, two curves of any kinds,
// and a curve and a circle, with the two collectors that gather, order, merge and filter the crossings
// a search finds.
//
// The curve searches subdivide: pieces whose boxes overlap are halved until they are flat, and flat
// pieces are crossed as straight chords. A reported curve parameter is the middle of the flat piece's
// interval (at most 1/128 wide). Searches never descend more than kIntersectingMaxDepth halvings, and
// curves or lines with non-finite coordinates report nothing.
//
// TIntersectingCurves holds these class functions of the plane-geometry toolbox; TIntersecting forwards
// to them under the same names. Callers create a collector, run one search, read FoundIt and Match, and
// free it. Excluded points (aExcludes, which may be empty) are never reported.

#include "fontdata/records/font_data_types.h"
#include "geometry/curve_functions.h"
#include "rtl/lists.h"

#include <array>
#include <cstdint>

namespace qm {

struct TLineDouble;
class TCoordinateList;

// Halvings of a subdivision search. Finite font coordinates are flat long before this.
inline constexpr int32_t kIntersectingMaxDepth = 40;

// A crossing of a curve with a segment.
struct TIntersectingMatchLineBezier {
    TCoordinatePoint CrossPoint;
    double CrossT = 0; // curve parameter: 0 at the start, 1 at the end

    // The parameters within 0.01 (inclusive) and the points strictly within 0.01 per axis.
    bool IsEqual(const TIntersectingMatchLineBezier& aOther) const;

    friend bool operator==(const TIntersectingMatchLineBezier&,
                           const TIntersectingMatchLineBezier&) = default;
};

// A crossing of two curves.
struct TIntersectingMatchBeziers {
    TCoordinatePoint CrossPoint;
    double CrossT1 = 0; // parameter on the first curve
    double CrossT2 = 0; // parameter on the second curve
    double Score = 0;   // CrossT1 * CrossT2

    bool IsEqual(const TIntersectingMatchBeziers& aOther) const;

    friend bool operator==(const TIntersectingMatchBeziers&, const TIntersectingMatchBeziers&) = default;
};

// The crossings of a curve with a segment: sorted by CrossT, at most three.
class TIntersectingLineBezier {
public:
    TList<TIntersectingMatchLineBezier> Match;

    TIntersectingLineBezier() = default;
    virtual ~TIntersectingLineBezier() = default;

    // Keeps Match sorted and at most three long; of three or more crossings the earliest and the
    // latest survive. Of two near-equal ones (Exists) the one nearer the curve's end on the new one's
    // side stays.
    void AddMatch(double aCrossT, const TCoordinatePoint& aCrossPoint);
    bool Exists(double aCrossT, const TCoordinatePoint& aCrossPoint) const;
    // Drops every crossing within 0.001 per axis of an excluded point.
    void Exclude(const TCoordinateList& aExcludes);
    // With more than one crossing: keeps only those at the curve's ends when aOnlyHeadOrTail, then
    // merges crossings less than 0.5 units apart (the one nearer the curve's end on its half stays).
    void Consolidate(bool aOnlyHeadOrTail);
    bool FoundIt() const { return !Match.IsEmpty(); }
};

// The crossings of two curves, in the order found until consolidated.
class TIntersectingBeziers {
public:
    TList<TIntersectingMatchBeziers> Match;

    TIntersectingBeziers() = default;
    virtual ~TIntersectingBeziers() = default;

    // Appends without any test.
    void AddMatch(double aCrossT1, double aCrossT2, const TCoordinatePoint& aCrossPoint);
    bool Exists(double aCrossT1, double aCrossT2, const TCoordinatePoint& aCrossPoint) const;
    void Exclude(const TCoordinateList& aExcludes);
    // Keeps only crossings at an end of either curve when aOnlyHeadOrTail; then, with more than one
    // left, sorts by Score and merges neighbours less than 0.5 units apart.
    void Consolidate(bool aOnlyHeadOrTail);
    bool FoundIt() const { return !Match.IsEmpty(); }
};

// One crossing of a curve with a circle.
struct TIntersectingDataMatch {
    double T = 0;         // curve parameter
    double Deviation = 0; // |distance to the centre - radius|
    TCoordinatePoint Point;
};

// The crossings of a curve with a circle; entries beyond NumberOfMatches are undefined.
struct TIntersectingData {
    int32_t NumberOfMatches = 0; // 0 .. 4
    std::array<TIntersectingDataMatch, 4> Match{};
};

class TIntersectingCurves {
public:
    // The crossing of two segments. Shared end points (not excluded) come first; collinear overlapping
    // segments give the start of their common piece, else its end, when not excluded.
    static bool IntersectingLines(const TLineDouble& aLine1, const TLineDouble& aLine2,
                                  const TCoordinateList& aExcludes, TCoordinatePoint& aCrossPoint);

    // A curve against the segment aLine; aIntersectingPoints is accepted and not filled.
    static void IntersectingBezierWithDoubleLine(const TBezierQuadratic& aBezier, const TLineDouble& aLine,
                                                 const TCoordinateList& aExcludes,
                                                 TCoordinateList& aIntersectingPoints,
                                                 TIntersectingLineBezier& aIntersectingLineBezier);
    static void IntersectingBezierCubicWithDoubleLine(const TBezierCubic& aBezier, const TLineDouble& aLine,
                                                      const TCoordinateList& aExcludes,
                                                      TCoordinateList& aIntersectingPoints,
                                                      TIntersectingLineBezier& aIntersectingLineBezier);

    // Two curves; aIntersectingPoints is accepted and not filled. A quadratic or cubic curve against
    // itself gives its end (1, 1) alone, against itself reversed nothing.
    static void IntersectingBeziers(const TBezierQuadratic& aBezier1, const TBezierQuadratic& aBezier2,
                                    const TCoordinateList& aExcludes, TCoordinateList& aIntersectingPoints,
                                    TIntersectingBeziers& aIntersectingBeziers);
    static void IntersectingBeziersCubic(const TBezierCubic& aBezier1, const TBezierCubic& aBezier2,
                                         const TCoordinateList& aExcludes,
                                         TCoordinateList& aIntersectingPoints,
                                         TIntersectingBeziers& aIntersectingBeziers);
    static void IntersectingBezierQuadraticCubic(const TBezierQuadratic& aBezier1,
                                                 const TBezierCubic& aBezier2,
                                                 const TCoordinateList& aExcludes,
                                                 TCoordinateList& aIntersectingPoints,
                                                 TIntersectingBeziers& aIntersectingBeziers);

    // Where the curve passes within 3 units of the circle, as the points of smallest deviation, at
    // most four at least 5 units apart; the first two are ordered by T.
    static TIntersectingData IntersectingBezierWithCircle(const TBezierQuadratic& TheBezier,
                                                          const TCoordinatePoint& aCircleMid,
                                                          double aCircleRadius);
    static TIntersectingData IntersectingBezierCubicWithCircle(const TBezierCubic& TheBezier,
                                                               const TCoordinatePoint& aCircleMid,
                                                               double aCircleRadius);

private:
    // The common piece S-E of two collinear segments, ordered along y when aLine1 is vertical within
    // 0.001, else along x; true when it has a positive length.
    static bool CollinearOverlap(const TLineDouble& aLine1, const TLineDouble& aLine2, TCoordinatePoint& S,
                                 TCoordinatePoint& E);
};

// The curve P0-P1-P2 continued beyond P2 until it lies 50 units from P2 (to the parameter 0.75 of the
// doubled curve when it never gets that far beyond P2).
TBezierQuadratic ExtendQuadratic(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                 const TCoordinatePoint& P2);
TBezierCubic ExtendCubic(const TCoordinatePoint& P0, const TCoordinatePoint& P1, const TCoordinatePoint& P2,
                         const TCoordinatePoint& P3);

} // namespace qm
