#include "geometry/boolean/point_location.h"

#include "geometry/contour_direction.h"
#include "geometry/contour_hits.h"
#include "geometry/contour_keys.h"
#include "geometry/curve_functions.h"
#include "geometry/plane_geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm {

namespace {

struct WalkPoint {
    TCoordinatePoint P;
    bool OnCurve;
};

// The points of a contour as the walks read them: the implied on-curve points of a quadratic contour
// made explicit, starting at the first on-curve point, so every piece begins at an on-curve point.
std::vector<WalkPoint> ExpandedWalkPoints(const TContourMSI& aContour) {
    const int32_t count = aContour.Count();
    std::vector<WalkPoint> pts;
    pts.reserve(static_cast<std::size_t>(count) * 2);
    const bool quadratic = aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF;
    for (int32_t i = 0; i < count; ++i) {
        const TTrueTypePointMSI& p = *aContour.Items(i);
        pts.push_back({p.Coordinate, p.OnCurve});
        const TTrueTypePointMSI& q = *aContour.RealPoint(i + 1);
        if (quadratic && count >= 2 && !p.OnCurve && !q.OnCurve) {
            pts.push_back({MidPoint(p.Coordinate, q.Coordinate), true});
        }
    }
    std::size_t start = 0;
    while (start < pts.size() && !pts[start].OnCurve) {
        ++start;
    }
    if (start < pts.size()) {
        std::rotate(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(start), pts.end());
    }
    return pts;
}

// One piece of a walk: a line (2 points), a quadratic (3) or a cubic (4).
struct WalkPiecePoints {
    int32_t PointCount = 2;
    TCoordinatePoint P[4];
};

// The piece that starts at k. A run of points that forms no curve of the contour's kind is read as
// straight lines.
WalkPiecePoints WalkPieceAt(const std::vector<WalkPoint>& pts, std::size_t k, bool quadratic) {
    const std::size_t m = pts.size();
    auto at = [&](std::size_t j) -> const WalkPoint& { return pts[(k + j) % m]; };
    WalkPiecePoints piece;
    piece.P[0] = at(0).P;
    piece.P[1] = at(1).P;
    if (!at(0).OnCurve || at(1).OnCurve) {
        return piece;
    }
    if (quadratic) {
        if (at(2).OnCurve) {
            piece.PointCount = 3;
            piece.P[2] = at(2).P;
        }
    } else if (!at(2).OnCurve && at(3).OnCurve) {
        piece.PointCount = 4;
        piece.P[2] = at(2).P;
        piece.P[3] = at(3).P;
    }
    return piece;
}

TCoordinatePoint WalkPieceMiddle(const WalkPiecePoints& piece) {
    switch (piece.PointCount) {
    case 3:
        return QuadraticPointAt(piece.P[0], piece.P[1], piece.P[2], 0.5);
    case 4:
        return CubicPointAt(piece.P[0], piece.P[1], piece.P[2], piece.P[3], 0.5);
    default:
        return MidPoint(piece.P[0], piece.P[1]);
    }
}

// LessOrSame, LessNotSame and GreaterNotSame with their fine tolerance, written out so the polygon's
// inner loop can inline them; each gives exactly what the shared one does.
constexpr double kInlinedFineTolerance = 1e-7;

inline bool FineLessOrSame(double a, double b) {
    return a < b || std::fabs(a - b) <= kInlinedFineTolerance;
}

inline bool FineLessNotSame(double a, double b) {
    return a < b && !(std::fabs(a - b) <= kInlinedFineTolerance);
}

inline bool FineGreaterNotSame(double a, double b) {
    return a > b && !(std::fabs(a - b) <= kInlinedFineTolerance);
}

// The polygon that follows a contour closely where it crosses the horizontal line through Y.
class CrossingHeightPolygon {
public:
    CrossingHeightPolygon(double aX, double aY) : fX(aX), fY(aY) {}

    // Whether a point within this of the last one or of the first one is passed over.
    static bool NearWithinOutlineTolerance(const TCoordinatePoint& a, const TCoordinatePoint& b) {
        return std::abs(a.X - b.X) < 1e-4 && std::abs(a.Y - b.Y) < 1e-4;
    }

    // The last point is aPoint, bit for bit.
    bool LastIs(const TCoordinatePoint& aPoint) const {
        return std::bit_cast<uint64_t>(fLast.X) == std::bit_cast<uint64_t>(aPoint.X) &&
               std::bit_cast<uint64_t>(fLast.Y) == std::bit_cast<uint64_t>(aPoint.Y);
    }

    // AddPoint(p) for a point that it would keep without counting an edge: the caller knows that p lies
    // neither near the last point nor near the first, and that the edge from the last point to p lies
    // wholly above or wholly below the height.
    void AddUncountedPoint(const TCoordinatePoint& p) { fLast = p; }

    void AddPoint(const TCoordinatePoint& p) {
        if (fHasPoints) {
            if (NearWithinOutlineTolerance(p, fLast) || NearWithinOutlineTolerance(p, fFirst)) {
                return;
            }
            CountEdge(fLast, p);
        } else {
            fFirst = p;
            fHasPoints = true;
        }
        fLast = p;
    }

    // Even-odd count of the edges that pass to the right of (X, Y), half-open in y. The edges are
    // counted as the points arrive (the parity does not depend on their order); only the closing edge
    // is left for the end.
    bool Contains() const {
        bool inside = fInside;
        if (fHasPoints && EdgeCrossesRay(fLast, fFirst)) {
            inside = !inside;
        }
        return inside;
    }

    // The points of a curve's halving after its start, for a polygon whose last point is that start:
    // the end of each piece that is left whole, in order. A halving hands each piece's start on as the
    // end of the piece before (both halves keep the points they share exactly), and a point added
    // again right after itself changes nothing, so the starts are left out.
    void AddQuadraticAfterStart(const TBezierQuadratic& q, double a, double b, int32_t depth) {
        const bool below = FineLessNotSame(q.PointA.Y, fY) && FineLessNotSame(q.PointB.Y, fY) &&
                           FineLessNotSame(q.PointC.Y, fY);
        const bool above = FineGreaterNotSame(q.PointA.Y, fY) && FineGreaterNotSame(q.PointB.Y, fY) &&
                           FineGreaterNotSame(q.PointC.Y, fY);
        if (below || above || depth >= kMaxCurveHalvingDepth ||
            (!(b - a > TIntersecting::kFlatWidestParameterRange) && TIntersecting::Flat(q, b - a))) {
            AddPoint(q.PointC);
            return;
        }
        TBezierQuadratic left, right;
        TIntersecting::SubDivideBezier(q, left, right);
        const double mid = (a + b) / 2;
        AddQuadraticAfterStart(left, a, mid, depth + 1);
        AddQuadraticAfterStart(right, mid, b, depth + 1);
    }

    void AddCubicAfterStart(const TBezierCubic& c, double a, double b, int32_t depth) {
        const bool below = FineLessNotSame(c.PointA.Y, fY) && FineLessNotSame(c.PointB.Y, fY) &&
                           FineLessNotSame(c.PointC.Y, fY) && FineLessNotSame(c.PointD.Y, fY);
        const bool above = FineGreaterNotSame(c.PointA.Y, fY) && FineGreaterNotSame(c.PointB.Y, fY) &&
                           FineGreaterNotSame(c.PointC.Y, fY) && FineGreaterNotSame(c.PointD.Y, fY);
        if (below || above || depth >= kMaxCurveHalvingDepth ||
            (!(b - a > TIntersecting::kFlatWidestParameterRange) && TIntersecting::FlatCubic(c, b - a))) {
            AddPoint(c.PointD);
            return;
        }
        TBezierCubic left, right;
        TIntersecting::SubDivideBezierCubic(c, left, right);
        const double mid = (a + b) / 2;
        AddCubicAfterStart(left, a, mid, depth + 1);
        AddCubicAfterStart(right, mid, b, depth + 1);
    }

private:
    // Halving a curve far beyond this only happens for coordinates no outline has; the chord is then
    // closer than any tolerance.
    static constexpr int32_t kMaxCurveHalvingDepth = 64;

    bool EdgeCrossesRay(const TCoordinatePoint& s, const TCoordinatePoint& e) const {
        return ((FineLessOrSame(s.Y, fY) && FineLessNotSame(fY, e.Y)) ||
                (FineLessOrSame(e.Y, fY) && FineLessNotSame(fY, s.Y))) &&
               FineLessNotSame(fX - s.X, (e.X - s.X) * (fY - s.Y) / (e.Y - s.Y));
    }

    void CountEdge(const TCoordinatePoint& s, const TCoordinatePoint& e) {
        if (EdgeCrossesRay(s, e)) {
            fInside = !fInside;
        }
    }

    double fX;
    double fY;
    bool fHasPoints = false;
    bool fInside = false;
    TCoordinatePoint fFirst;
    TCoordinatePoint fLast;
};

bool SameWalkPoint(const WalkPoint& a, const WalkPoint& b) {
    return a.OnCurve == b.OnCurve && TCoordinatePoint::IsEqual(a.P, b.P);
}

// The points of a contour in order of X, so the points that may equal a given one are found without
// reading them all. Points whose X is NaN equal nothing and are left out.
struct WalkPointsByX {
    std::vector<std::pair<double, std::size_t>> ByX;

    explicit WalkPointsByX(const std::vector<WalkPoint>& pts) {
        ByX.reserve(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (!std::isnan(pts[i].P.X)) {
                ByX.emplace_back(pts[i].P.X, i);
            }
        }
        std::sort(ByX.begin(), ByX.end());
    }

    // Calls f with every index whose point may equal p: a window well wider than the 1e-7 of
    // TCoordinatePoint::IsEqual, so no equal point is missed; f makes the exact comparison. Stops
    // and returns true as soon as f does.
    template <typename F> bool AnyNear(const TCoordinatePoint& p, F f) const {
        constexpr double kPointIndexWindow = 1e-6;
        const double lo = p.X - kPointIndexWindow;
        const double hi = p.X + kPointIndexWindow;
        auto it =
            std::lower_bound(ByX.begin(), ByX.end(), lo,
                             [](const std::pair<double, std::size_t>& e, double v) { return e.first < v; });
        for (; it != ByX.end() && it->first <= hi; ++it) {
            if (f(it->second)) {
                return true;
            }
        }
        return false;
    }
};

// aOther holds the piece of pts at k, in either direction. A match forward starts at a point equal to
// the piece's first, one backward at a point equal to its last; only those starts are tried.
bool OtherHoldsPiece(const std::vector<WalkPoint>& pts, std::size_t k, int32_t aLength,
                     const std::vector<WalkPoint>& aOther, const WalkPointsByX& aOtherIndex) {
    const std::size_t m = pts.size();
    const std::size_t n = aOther.size();
    if (n < static_cast<std::size_t>(aLength)) {
        return false;
    }
    auto matchesAt = [&](std::size_t s) {
        bool forward = true;
        bool backward = true;
        for (int32_t j = 0; j < aLength && (forward || backward); ++j) {
            const WalkPoint& other = aOther[(s + static_cast<std::size_t>(j)) % n];
            forward = forward && SameWalkPoint(pts[(k + static_cast<std::size_t>(j)) % m], other);
            backward =
                backward && SameWalkPoint(pts[(k + static_cast<std::size_t>(aLength - 1 - j)) % m], other);
        }
        return forward || backward;
    };
    return aOtherIndex.AnyNear(pts[k % m].P, matchesAt) ||
           aOtherIndex.AnyNear(pts[(k + static_cast<std::size_t>(aLength - 1)) % m].P, matchesAt);
}

// A piece of the walk with where it starts and how far its points reach in height. MinY and MaxY are
// NaN when a point's Y is, so the height tests that use them then decide nothing.
struct WalkPieceWithHeights {
    WalkPiecePoints Piece;
    std::size_t Start = 0;
    double MinY = 0;
    double MaxY = 0;
    // The piece's end lies near neither its start nor the start of the first piece, as the even-odd
    // polygon tells near points: added right after the start, the end is always kept.
    bool EndKeptAfterStart = false;
};

std::vector<WalkPieceWithHeights> WalkPiecesWithHeights(const std::vector<WalkPoint>& pts, bool quadratic) {
    std::vector<WalkPieceWithHeights> pieces;
    // Every piece starts at a point of its own.
    pieces.reserve(pts.size());
    std::size_t k = 0;
    while (k < pts.size()) {
        WalkPieceWithHeights walk;
        walk.Piece = WalkPieceAt(pts, k, quadratic);
        walk.Start = k;
        walk.MinY = walk.Piece.P[0].Y;
        walk.MaxY = walk.Piece.P[0].Y;
        bool nan = std::isnan(walk.MinY);
        for (int32_t j = 1; j < walk.Piece.PointCount; ++j) {
            const double y = walk.Piece.P[j].Y;
            nan = nan || std::isnan(y);
            walk.MinY = std::min(walk.MinY, y);
            walk.MaxY = std::max(walk.MaxY, y);
        }
        if (nan) {
            walk.MinY = walk.MaxY = std::numeric_limits<double>::quiet_NaN();
        }
        const TCoordinatePoint& end = walk.Piece.P[walk.Piece.PointCount - 1];
        walk.EndKeptAfterStart = !CrossingHeightPolygon::NearWithinOutlineTolerance(end, walk.Piece.P[0]) &&
                                 !CrossingHeightPolygon::NearWithinOutlineTolerance(end, pts.front().P);
        pieces.push_back(walk);
        k += static_cast<std::size_t>(walk.Piece.PointCount - 1);
    }
    return pieces;
}

// The even-odd test on pieces read once. A curve wholly above or below the line through Y adds its
// ends, as the polygon would after testing each of its points (every point lies below when the highest
// does; NaN reads as neither), so only the curves that reach that height are handed to it.
bool PointInsideWalkPieces(const std::vector<WalkPieceWithHeights>& pieces, double X, double Y) {
    if (pieces.empty()) {
        return false;
    }
    CrossingHeightPolygon polygon(X, Y);
    // Each piece starts where the one before it ended, point for point, and a point added again right
    // after itself changes nothing: only the first piece adds its start.
    polygon.AddPoint(pieces.front().Piece.P[0]);
    // The polygon's last point is the start of the piece at hand: the end of the piece before, bit for
    // bit, as the first piece's start is the first point.
    bool lastIsStart = true;
    for (const WalkPieceWithHeights& walk : pieces) {
        const WalkPiecePoints& piece = walk.Piece;
        const int32_t last = piece.PointCount - 1;
        // Every point of such a piece lies off the height beyond the tolerance on one side, so no edge
        // between two of them meets the line through Y.
        const bool offHeight = FineLessNotSame(walk.MaxY, Y) || FineGreaterNotSame(walk.MinY, Y);
        if (offHeight && lastIsStart && walk.EndKeptAfterStart) {
            polygon.AddUncountedPoint(piece.P[last]);
            continue;
        }
        if (last >= 2 && !offHeight) {
            if (last == 2) {
                polygon.AddQuadraticAfterStart({piece.P[0], piece.P[1], piece.P[2]}, 0, 1, 0);
            } else {
                polygon.AddCubicAfterStart({piece.P[0], piece.P[1], piece.P[2], piece.P[3]}, 0, 1, 0);
            }
        } else {
            polygon.AddPoint(piece.P[last]);
        }
        lastIsStart = polygon.LastIs(piece.P[last]);
    }
    return polygon.Contains();
}

// The box of every point of a contour (virtual points included; they lie between real ones). Every
// point of the outline, and every point the walks read, lies inside it.
using WalkPointBox = TContourPointBox;

// Far enough outside every tolerance of the location tests (1e-4 on the outline, 1e-7 on heights).
constexpr double kNearBoxMargin = 1e-3;

// False only when (X, Y) is certainly farther than the margin from the box; NaN never counts as far.
bool NearWalkPointBox(const WalkPointBox& aBox, double X, double Y) {
    return !aBox.Valid || !(X < aBox.Left - kNearBoxMargin || X > aBox.Right + kNearBoxMargin ||
                            Y < aBox.Low - kNearBoxMargin || Y > aBox.High + kNearBoxMargin);
}

// False only when the height Y is certainly off the box: the horizontal line through it then meets no
// edge, so the point is outside. (A point beside the box at a height it spans still needs the count:
// an edge within 1e-7 of that height may be counted either way.)
bool NearWalkPointBoxHeight(const WalkPointBox& aBox, double Y) {
    return !aBox.Valid || !(Y < aBox.Low - kNearBoxMargin || Y > aBox.High + kNearBoxMargin);
}

// Boxes that hold every piece the outline test reads: that test (PointOnOutline on the contour's outline
// copy, whose points are the contour's real points) reads pieces of at most four points in a row, and
// looks no farther than its margin plus a small slack around a piece's points. Each box holds the points
// of kPieceStartsPerBlock piece starts in a row and the three after; a box with a NaN point holds everything.
struct OutlineBlockBoxes {
    static constexpr std::size_t kPieceStartsPerBlock = 4;
    // Well beyond the outline test's margin of 1e-4 and its slack of 1e-3.
    static constexpr double kOutlineBlockReach = 1e-2;

    std::vector<WalkPointBox> Boxes;

    explicit OutlineBlockBoxes(const TContourMSI& aContour) {
        std::vector<TCoordinatePoint> real;
        real.reserve(static_cast<std::size_t>(aContour.Count()));
        for (int32_t i = 0; i < aContour.Count(); ++i) {
            const TTrueTypePointMSI& p = *aContour.Items(i);
            if (!p.IsVirtual()) {
                real.push_back(p.Coordinate);
            }
        }
        // One point or none: the outline test finds nothing.
        const std::size_t n = real.size();
        if (n <= 1) {
            return;
        }
        for (std::size_t start = 0; start < n; start += kPieceStartsPerBlock) {
            WalkPointBox box{true, real[start].X, real[start].X, real[start].Y, real[start].Y};
            bool nan = false;
            for (std::size_t j = 0; j < kPieceStartsPerBlock + 3; ++j) {
                const TCoordinatePoint& p = real[(start + j) % n];
                nan = nan || std::isnan(p.X) || std::isnan(p.Y);
                box.Left = std::min(box.Left, p.X);
                box.Right = std::max(box.Right, p.X);
                box.Low = std::min(box.Low, p.Y);
                box.High = std::max(box.High, p.Y);
            }
            if (nan) {
                box.Valid = false;
            }
            Boxes.push_back(box);
        }
    }

    // False only when the outline test certainly finds no piece near m.
    bool MayHold(const TCoordinatePoint& m) const {
        for (const WalkPointBox& box : Boxes) {
            if (!box.Valid || !(m.X < box.Left - kOutlineBlockReach || m.X > box.Right + kOutlineBlockReach ||
                                m.Y < box.Low - kOutlineBlockReach || m.Y > box.High + kOutlineBlockReach)) {
                return true;
            }
        }
        return false;
    }
};

// A contour read once for many location tests: its walk points, its box, and its outline copy made
// only when a test needs it.
struct PreparedContour {
    explicit PreparedContour(const TContourMSI& aContour)
        : Contour(&aContour), Points(ExpandedWalkPoints(aContour)),
          Quadratic(aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF),
          Pieces(WalkPiecesWithHeights(Points, Quadratic)), Box(ContourPointBox(aContour)),
          Hash(TContourKey<ckfVirtual>::HashOf(aContour)) {}

    // PointOnOutline on the outline copy, with the margin of every location test.
    bool OnOutline(const TCoordinatePoint& m) const {
        if (!NearWalkPointBox(Box, m.X, m.Y)) {
            return false;
        }
        if (!fBlocks) {
            fBlocks = std::make_unique<OutlineBlockBoxes>(*Contour);
        }
        if (!fBlocks->MayHold(m)) {
            return false;
        }
        if (!fHits) {
            fHits = std::make_unique<TOutlineHitTest>(Outline());
        }
        return fHits->PointOnOutline(m, 1e-4);
    }

    // Made when the contour is first searched for another's pieces.
    const WalkPointsByX& Index() const {
        if (!fIndex) {
            fIndex = std::make_unique<WalkPointsByX>(Points);
        }
        return *fIndex;
    }

    // The lowest and the highest test point of the pieces (WalkPieceMiddle), NaN heights left out;
    // infinities the wrong way round for a contour without pieces.
    double LowestMiddle() const {
        FindMiddleHeights();
        return fLowestMiddle;
    }
    double HighestMiddle() const {
        FindMiddleHeights();
        return fHighestMiddle;
    }

    const TContour& Outline() const {
        if (!fOutline) {
            fOutline = std::make_unique<TContour>(Contour->BezierCurve());
            Contour->AssignTo(*fOutline);
        }
        return *fOutline;
    }

    const TContourMSI* Contour;
    std::vector<WalkPoint> Points;
    bool Quadratic;
    std::vector<WalkPieceWithHeights> Pieces;
    WalkPointBox Box;
    // The hash of the contour's key under everything the preparation reads, and the number PairAnswers
    // gave that key (while its generation lasts).
    uint64_t Hash;
    mutable uint64_t KeyGeneration = 0;
    mutable uint32_t KeyNumber = 0;

private:
    void FindMiddleHeights() const {
        if (fMiddleHeightsFound) {
            return;
        }
        fMiddleHeightsFound = true;
        for (const WalkPieceWithHeights& walk : Pieces) {
            const double y = WalkPieceMiddle(walk.Piece).Y;
            // Comparisons with NaN fail, so a NaN height moves neither side.
            if (y < fLowestMiddle) {
                fLowestMiddle = y;
            }
            if (y > fHighestMiddle) {
                fHighestMiddle = y;
            }
        }
    }

    mutable bool fMiddleHeightsFound = false;
    mutable double fLowestMiddle = std::numeric_limits<double>::infinity();
    mutable double fHighestMiddle = -std::numeric_limits<double>::infinity();
    // Made only when a test needs them.
    mutable std::unique_ptr<TContour> fOutline;
    // Reads fOutline, so it goes first.
    mutable std::unique_ptr<TOutlineHitTest> fHits;
    mutable std::unique_ptr<OutlineBlockBoxes> fBlocks;
    mutable std::unique_ptr<WalkPointsByX> fIndex;
};

// The contours asked about most recently, prepared once and reused while their points stay the same.
// The walks ask about the same few contours many times in a row, and preparing one (its walk points and
// above all its outline copy) costs more than checking that nothing of it changed. A point is compared
// bit for bit in every field the preparation reads, so a reused entry gives exactly what a fresh one
// would.
constexpr std::size_t kPreparedContourCacheSize = 32;

// Shared ownership: a later lookup may replace the entry while the caller still reads the contour.
std::shared_ptr<const PreparedContour> CachedPreparedContour(const TContourMSI& aContour) {
    thread_local TRecentContourCache<ckfVirtual | ckfSameObject, std::shared_ptr<const PreparedContour>,
                                     kPreparedContourCacheSize>
        cache;
    if (const std::shared_ptr<const PreparedContour>* kept = cache.Find(aContour)) {
        return *kept;
    }
    std::shared_ptr<const PreparedContour>& entry = cache.Add(aContour);
    entry = std::make_shared<const PreparedContour>(aContour);
    return entry;
}

// The even-odd count alone: m lies inside the prepared contour unless it is on the outline. A point off
// the contour's height is outside without counting.
bool EvenOddCountInside(const PreparedContour& aContour, const TCoordinatePoint& m) {
    return NearWalkPointBoxHeight(aContour.Box, m.Y) && PointInsideWalkPieces(aContour.Pieces, m.X, m.Y);
}

// The one-sided answers about ordered pairs of contours found most recently on this thread. A prepared
// contour depends on nothing but its contour's curve kind and its points (coordinates, on-curve and
// virtual state), and the answers on nothing but the two prepared contours, so each contour read is given
// the number of its key (equal keys, one number) and a kept answer for two numbers is exactly what the
// tests would find again. The passes of one operation ask about the same pairs over and over (the depths
// before and after the merging, the parents, the contours that the merging left alone), and so do the
// glyphs that share outlines.
class PairAnswers {
public:
    // -1 while not known.
    struct Answer {
        int8_t AllInside = -1;
        int8_t Classified = -1;
    };

    // The answers kept for the pair, added (unknown) when there are none. The reference holds until the
    // next call.
    Answer& Of(const PreparedContour& aContour, const PreparedContour& aOther) {
        uint64_t a = NumberOf(aContour);
        const uint64_t generation = fNumbers.Generation();
        const uint64_t b = NumberOf(aOther);
        if (fNumbers.Generation() != generation) {
            // Numbering the second contour forgot every number: the first one's is renewed.
            a = NumberOf(aContour);
        }
        return AnswerFor(a << 32 | b);
    }

private:
    // Points held in the keys, each a few dozen bytes: a few megabytes per thread at most.
    static constexpr std::size_t kMaxKeptPoints = 1 << 17;
    // The answers by pair, in a table of open addressing that grows to this many slots and is then
    // emptied when half full.
    static constexpr std::size_t kFirstSlots = 1 << 12;
    static constexpr std::size_t kMostSlots = 1 << 18;

    struct Slot {
        uint64_t Key = 0;
        bool Used = false;
        Answer Value;
    };

    Answer& AnswerFor(uint64_t aKey) {
        if (fSlots.empty()) {
            fSlots.resize(kFirstSlots);
        }
        if (2 * (fUsed + 1) > fSlots.size()) {
            if (fSlots.size() < kMostSlots) {
                Grow();
            } else {
                fSlots.assign(fSlots.size(), Slot{});
                fUsed = 0;
            }
        }
        const std::size_t mask = fSlots.size() - 1;
        std::size_t i = static_cast<std::size_t>((aKey * 0x9e3779b97f4a7c15ULL) >> 20) & mask;
        while (fSlots[i].Used) {
            if (fSlots[i].Key == aKey) {
                return fSlots[i].Value;
            }
            i = (i + 1) & mask;
        }
        fSlots[i].Used = true;
        fSlots[i].Key = aKey;
        ++fUsed;
        return fSlots[i].Value;
    }

    void Grow() {
        std::vector<Slot> old(fSlots.size() * 2);
        old.swap(fSlots);
        const std::size_t mask = fSlots.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.Used) {
                continue;
            }
            std::size_t i = static_cast<std::size_t>((slot.Key * 0x9e3779b97f4a7c15ULL) >> 20) & mask;
            while (fSlots[i].Used) {
                i = (i + 1) & mask;
            }
            fSlots[i] = slot;
        }
    }

    uint64_t NumberOf(const PreparedContour& aContour) {
        if (aContour.KeyGeneration == fNumbers.Generation()) {
            return aContour.KeyNumber;
        }
        const uint64_t generation = fNumbers.Generation();
        const uint32_t number = fNumbers.NumberOf(*aContour.Contour, aContour.Hash);
        if (fNumbers.Generation() != generation) {
            // Every key was forgotten: the numbers given so far mean nothing any more.
            fSlots.assign(fSlots.size(), Slot{});
            fUsed = 0;
        }
        aContour.KeyGeneration = fNumbers.Generation();
        aContour.KeyNumber = number;
        return number;
    }

    // Generation 0 is never given: a prepared contour that was never numbered has it.
    TContourKeyNumbers<ckfVirtual> fNumbers{kMaxKeptPoints};
    std::vector<Slot> fSlots;
    std::size_t fUsed = 0;
};

PairAnswers& ThreadPairAnswers() {
    thread_local PairAnswers answers;
    return answers;
}

// The one-sided classifications read a piece whose test point is on aOther's outline as deciding
// nothing, so the outline is searched (the dearer test) only where its answer can change the result:
// not for a piece on the side the result already holds.
TOverlapStatus ClassifyPiecesAgainstNow(const PreparedContour& aContour, const PreparedContour& aOther) {
    TOverlapStatus result = TOverlapStatus::osNotOverlapping;
    const std::vector<WalkPoint>& pts = aContour.Points;
    for (const WalkPieceWithHeights& walk : aContour.Pieces) {
        if (result == TOverlapStatus::osOverlapping) {
            break;
        }
        if (OtherHoldsPiece(pts, walk.Start, walk.Piece.PointCount, aOther.Points, aOther.Index())) {
            continue;
        }
        const TCoordinatePoint m = WalkPieceMiddle(walk.Piece);
        const bool counted = EvenOddCountInside(aOther, m);
        if ((result == TOverlapStatus::osInside && counted) ||
            (result == TOverlapStatus::osOutside && !counted)) {
            continue;
        }
        if (aOther.OnOutline(m)) {
            continue;
        }
        if (counted) {
            result = result == TOverlapStatus::osOutside ? TOverlapStatus::osOverlapping
                                                         : TOverlapStatus::osInside;
        } else {
            result = result == TOverlapStatus::osInside ? TOverlapStatus::osOverlapping
                                                        : TOverlapStatus::osOutside;
        }
    }
    return result;
}

// ClassifyPiecesAgainst(aContour, aOther) == osInside, found without reading the pieces after the first
// that lies outside.
bool PiecesAllInsideNow(const PreparedContour& aContour, const PreparedContour& aOther) {
    bool inside = false;
    const std::vector<WalkPoint>& pts = aContour.Points;
    for (const WalkPieceWithHeights& walk : aContour.Pieces) {
        if (OtherHoldsPiece(pts, walk.Start, walk.Piece.PointCount, aOther.Points, aOther.Index())) {
            continue;
        }
        const TCoordinatePoint m = WalkPieceMiddle(walk.Piece);
        const bool counted = EvenOddCountInside(aOther, m);
        if ((inside && counted) || aOther.OnOutline(m)) {
            continue;
        }
        if (!counted) {
            return false;
        }
        inside = true;
    }
    return inside;
}

TOverlapStatus ClassifyPiecesAgainst(const PreparedContour& aContour, const PreparedContour& aOther) {
    PairAnswers::Answer& kept = ThreadPairAnswers().Of(aContour, aOther);
    if (kept.Classified < 0) {
        const TOverlapStatus status = ClassifyPiecesAgainstNow(aContour, aOther);
        ThreadPairAnswers().Of(aContour, aOther).Classified = static_cast<int8_t>(status);
        return status;
    }
    return static_cast<TOverlapStatus>(kept.Classified);
}

bool PiecesAllInside(const PreparedContour& aContour, const PreparedContour& aOther) {
    PairAnswers::Answer& kept = ThreadPairAnswers().Of(aContour, aOther);
    if (kept.AllInside < 0) {
        const bool inside = PiecesAllInsideNow(aContour, aOther);
        ThreadPairAnswers().Of(aContour, aOther).AllInside = inside ? 1 : 0;
        return inside;
    }
    return kept.AllInside != 0;
}

// Either contour is empty, or they lie apart in height: every test point of either lies off the other's
// height, so both sides read the other as outside. Either way they do not overlap.
bool PreparedContoursApart(const PreparedContour& aContour, const PreparedContour& aOther) {
    if (aContour.Contour->Count() == 0 || aOther.Contour->Count() == 0) {
        return true;
    }
    return aContour.Box.Valid && aOther.Box.Valid &&
           (aContour.Box.High + kNearBoxMargin < aOther.Box.Low - kNearBoxMargin ||
            aOther.Box.High + kNearBoxMargin < aContour.Box.Low - kNearBoxMargin);
}

TOverlapStatus PreparedOverlapStatus(const PreparedContour& aContour, const PreparedContour& aOther) {
    const TContourMSI& a = *aContour.Contour;
    const TContourMSI& b = *aOther.Contour;
    if (PreparedContoursApart(aContour, aOther)) {
        return TOverlapStatus::osNotOverlapping;
    }
    if (a.IsEqual(b)) {
        return TOverlapStatus::osEqual;
    }
    const TOverlapStatus first = ClassifyPiecesAgainst(aContour, aOther);
    if (first == TOverlapStatus::osInside || first == TOverlapStatus::osOverlapping) {
        return first;
    }
    const TOverlapStatus second = ClassifyPiecesAgainst(aOther, aContour);
    if (second == TOverlapStatus::osInside) {
        return TOverlapStatus::osOutside;
    }
    if (second == TOverlapStatus::osOutside) {
        return TOverlapStatus::osNotOverlapping;
    }
    return first;
}

// Some piece of aContour has its test point off aOther's height (as EvenOddCountInside reads it): the
// count finds that point outside, and so does the outline test, whose box it is off as well. No piece
// that aOther holds is such a piece: each of its points lies within 1e-7 of a point of aOther, so its
// test point lies within that much of aOther's box, far inside the margin. PiecesAllInside is then False,
// whichever piece it comes to first.
bool SomePieceOffHeight(const PreparedContour& aContour, const PreparedContour& aOther) {
    return aOther.Box.Valid && (aContour.LowestMiddle() < aOther.Box.Low - kNearBoxMargin ||
                                aContour.HighestMiddle() > aOther.Box.High + kNearBoxMargin);
}

// PreparedOverlapStatus(aContour, aOther) is osInside, or osEqual when aEqualCounts. Only the first of
// the two one-sided classifications can give osInside, and it is settled by the first piece outside.
bool PreparedInside(const PreparedContour& aContour, const PreparedContour& aOther, bool aEqualCounts) {
    if (PreparedContoursApart(aContour, aOther)) {
        return false;
    }
    if (aContour.Contour->IsEqual(*aOther.Contour)) {
        return aEqualCounts;
    }
    return !SomePieceOffHeight(aContour, aOther) && PiecesAllInside(aContour, aOther);
}

// The directions computed on this thread, by the outline they were computed on. The combiner asks for
// the direction of many contours that repeat an earlier one point for point (a region traced along a
// whole input, a piece split off and found again, the same outline in another glyph), and computing one
// costs an outline copy and a walk of its turns. The outline copy holds the kind and, of every real
// point, its coordinates and whether it is on the curve: with all of these equal bit for bit, it is the
// same outline and has the same direction.
class DirectionAnswers {
public:
    TContourDirection Of(const TContourMSI& aContour) {
        const uint64_t generation = fNumbers.Generation();
        const uint32_t number = fNumbers.NumberOf(aContour, TContourKey<ckfRealPointsOnly>::HashOf(aContour));
        if (fNumbers.Generation() != generation) {
            fDirections.clear();
        }
        if (number >= fDirections.size()) {
            fDirections.resize(number + 1, TContourDirection::cdNotCalculated);
        }
        // A kept "not calculated" is no answer: it is asked for again, as if it had not been kept.
        if (fDirections[number] == TContourDirection::cdNotCalculated) {
            TContour outline(aContour.BezierCurve());
            aContour.AssignTo(outline);
            fDirections[number] = ContourDirectionOfCopy(outline);
        }
        return fDirections[number];
    }

private:
    // Points held in the keys, each a few dozen bytes: a few megabytes per thread at most.
    static constexpr std::size_t kMaxKeptPoints = 1 << 17;

    TContourKeyNumbers<ckfRealPointsOnly> fNumbers{kMaxKeptPoints};
    std::vector<TContourDirection> fDirections;
};

TContourDirection CachedDirectionOf(const TContourMSI& aContour) {
    thread_local DirectionAnswers answers;
    return answers.Of(aContour);
}

} // namespace

// The prepared contours are held as opaque pointers (each one's deleter still the right one), since the
// type they have is local to this file.
struct TLocationPass::TLocPassData {
    std::vector<std::shared_ptr<const void>> Prepared;

    const PreparedContour& At(int32_t i) const {
        return *static_cast<const PreparedContour*>(Prepared.at(static_cast<std::size_t>(i)).get());
    }
};

TLocationPass::TLocationPass() : fData(std::make_unique<TLocPassData>()) {}

TLocationPass::~TLocationPass() = default;

int32_t TLocationPass::Add(const TContourMSI& aContour) {
    // The passes of one operation read the same contours again (the regions in their classification and
    // in both depth passes of the selection), unchanged in between: a kept preparation serves them all.
    fData->Prepared.push_back(CachedPreparedContour(aContour));
    return static_cast<int32_t>(fData->Prepared.size() - 1);
}

TOverlapStatus TLocationPass::Status(int32_t a, int32_t b) const {
    return PreparedOverlapStatus(fData->At(a), fData->At(b));
}

bool TLocationPass::InsideOrEqual(int32_t a, int32_t b) const {
    return PreparedInside(fData->At(a), fData->At(b), true);
}

TContourDirection ContourDirection(TContourMSI& aContour) {
    if (aContour.FContourDirection == TContourDirection::cdNotCalculated) {
        aContour.FContourDirection = CachedDirectionOf(aContour);
    }
    return aContour.FContourDirection;
}

bool PointInContour(const TContourMSI& aContour, double X, double Y) {
    const std::shared_ptr<const PreparedContour> contour = CachedPreparedContour(aContour);
    return PointInsideWalkPieces(contour->Pieces, X, Y);
}

TCoordinatePoint HalfWayAfterPoint(const TContourMSI& aContour, int32_t Index) {
    const int64_t i = aContour.RealIndex(Index);
    if (aContour.Count() == 1) {
        return aContour.Items(0)->Coordinate;
    }
    auto pt = [&](int64_t k) -> const TTrueTypePointMSI& { return *aContour.RealPoint(i + k); };
    auto at = [&](int64_t k) -> const TCoordinatePoint& { return pt(k).Coordinate; };
    auto on = [&](int64_t k) { return pt(k).OnCurve; };
    if (aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF) {
        if (on(0)) {
            if (on(1)) {
                return MidPoint(at(0), at(1));
            }
            const TCoordinatePoint end = on(2) ? at(2) : MidPoint(at(1), at(2));
            return QuadraticPointAt(at(0), at(1), end, 0.25);
        }
        const TCoordinatePoint start = on(-1) ? at(-1) : MidPoint(at(-1), at(0));
        const TCoordinatePoint end = on(1) ? at(1) : MidPoint(at(0), at(1));
        return QuadraticPointAt(start, at(0), end, 0.75);
    }
    if (on(0) && on(1)) {
        return MidPoint(at(0), at(1));
    }
    if (on(0) && !on(1) && !on(2) && on(3)) {
        return CubicPointAt(at(0), at(1), at(2), at(3), 0.5);
    }
    if (!on(0) && on(-1) && !on(1) && on(2)) {
        return CubicPointAt(at(-1), at(0), at(1), at(2), 0.5);
    }
    if (!on(0) && !on(-1) && on(-2) && on(1)) {
        return CubicPointAt(at(-2), at(-1), at(0), at(1), 0.5);
    }
    // Points that form no cubic: the middle between the piece's ends, an off-curve end read as the
    // middle of the quadratic around it.
    const TCoordinatePoint start = on(0) ? at(0) : QuadraticPointAt(at(-1), at(0), at(1), 0.5);
    const TCoordinatePoint end = on(1) ? at(1) : QuadraticPointAt(at(0), at(1), at(2), 0.5);
    return MidPoint(start, end);
}

namespace {

TContourMSI::TPointLocation PreparedLocationHalfWayAfterPoint(const PreparedContour& aContour,
                                                              const TContourMSI& aOtherContour,
                                                              int32_t aPointIndex) {
    const TCoordinatePoint m = HalfWayAfterPoint(aOtherContour, aPointIndex);
    if (!NearWalkPointBoxHeight(aContour.Box, m.Y)) {
        return TContourMSI::TPointLocation::plOutside;
    }
    if (aContour.OnOutline(m)) {
        return TContourMSI::TPointLocation::plOnContour;
    }
    return PointInsideWalkPieces(aContour.Pieces, m.X, m.Y) ? TContourMSI::TPointLocation::plInside
                                                            : TContourMSI::TPointLocation::plOutside;
}

// PreparedLocationHalfWayAfterPoint(...) == plInside. The outline goes first, as there: the test points
// the walks ask about lie on the outline far more often than the count would find them outside.
bool PreparedInsideHalfWayAfterPoint(const PreparedContour& aContour, const TContourMSI& aOtherContour,
                                     int32_t aPointIndex) {
    const TCoordinatePoint m = HalfWayAfterPoint(aOtherContour, aPointIndex);
    return NearWalkPointBoxHeight(aContour.Box, m.Y) && !aContour.OnOutline(m) &&
           PointInsideWalkPieces(aContour.Pieces, m.X, m.Y);
}

} // namespace

TContourMSI::TPointLocation PointLocationHalfWayAfterPoint(const TContourMSI& aContour,
                                                           const TContourMSI& aOtherContour,
                                                           int32_t aPointIndex) {
    return PreparedLocationHalfWayAfterPoint(*CachedPreparedContour(aContour), aOtherContour, aPointIndex);
}

bool PointInsideHalfWayAfterPoint(const TContourMSI& aContour, const TContourMSI& aOtherContour,
                                  int32_t aPointIndex) {
    return PreparedInsideHalfWayAfterPoint(*CachedPreparedContour(aContour), aOtherContour, aPointIndex);
}

TLocationTarget::TLocationTarget(const TContourMSI& aContour) : fPrepared(CachedPreparedContour(aContour)) {}

TLocationTarget::~TLocationTarget() = default;

bool TLocationTarget::InsideHalfWayAfterPoint(const TContourMSI& aOtherContour, int32_t aPointIndex) const {
    return PreparedInsideHalfWayAfterPoint(*static_cast<const PreparedContour*>(fPrepared.get()),
                                           aOtherContour, aPointIndex);
}

TOverlapStatus ClassifyAgainst(const TContourMSI& aContour, const TContourMSI& aOther) {
    return ClassifyPiecesAgainst(PreparedContour(aContour), PreparedContour(aOther));
}

TOverlapStatus OverlapStatus(const TContourMSI& aContour, const TContourMSI& TheOtherContour) {
    const std::shared_ptr<const PreparedContour> contour = CachedPreparedContour(aContour);
    const std::shared_ptr<const PreparedContour> other = CachedPreparedContour(TheOtherContour);
    return PreparedOverlapStatus(*contour, *other);
}

int32_t GetLocationUnitedDirection(TContourMSIList& aList, const TCoordinatePoint& TheLocation) {
    int32_t result = 0;
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        TContourMSI& contour = *aList.Get(i);
        if (!PointInContour(contour, TheLocation.X, TheLocation.Y)) {
            continue;
        }
        const TContourDirection direction = ContourDirection(contour);
        if (direction == TContourDirection::cdClockwise) {
            ++result;
        } else if (direction == TContourDirection::cdCounterClockwise) {
            --result;
        }
    }
    return result;
}

void CalculateElementDepth2(TContourMSIList& aList) {
    const int32_t count = aList.Count();
    TLocationPass pass;
    for (int32_t i = 0; i < count; ++i) {
        pass.Add(*aList.Get(i));
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t depth = 0;
        for (int32_t j = 0; j < count; ++j) {
            if (j != i && pass.InsideOrEqual(i, j)) {
                ++depth;
            }
        }
        aList.Get(i)->ElementDepth2 = depth;
    }
}

TContourMSI* GetParentContour(const TContourMSIList& aList, const TContourMSI& TheContour) {
    TContourMSI* candidate = nullptr;
    std::shared_ptr<const PreparedContour> candidatePrepared;
    const std::shared_ptr<const PreparedContour> contour = CachedPreparedContour(TheContour);
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        TContourMSI* y = aList.Get(i);
        if (y == &TheContour) {
            continue;
        }
        std::shared_ptr<const PreparedContour> yPrepared = CachedPreparedContour(*y);
        if (!PreparedInside(*contour, *yPrepared, false)) {
            continue;
        }
        if (candidate == nullptr || PreparedInside(*yPrepared, *candidatePrepared, false)) {
            candidate = y;
            candidatePrepared = std::move(yPrepared);
        }
    }
    return candidate;
}

} // namespace qm
