// The curve approximation against the plain forms it was written in before it was made fast, kept here
// as the reference: sampled lengths within 1e-9 of the chord sum evaluated a point at a time with hypot,
// and cubic-to-quadratic chains, piece counts and fits identical to every bit to those of the measure
// that solves the nearest-point equation for every sample. Real curves come from DejaVu Sans and
// Cantarell Regular (dumped by fontTools), the others from random families that reach the corners: huge
// and tiny coordinates, coincident points, straight and nearly quadratic cubics.

#include "fontdata/records/line_double.h"
#include "geometry/curve_approximation.h"
#include "geometry/nearest_points.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"

#include <gtest/gtest.h>

#include "support/font_outline_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

TCoordinatePoint P(double x, double y) {
    return {x, y};
}

// ---------------------------------------------------------------------------------------------------
// The reference forms

// x(t) = ax*t^3 + bx*t^2 + cx*t + dx per coordinate, a point at a time, hypot per chord.
double ReferenceSampledLength(const TCoordinatePoint& a, const TCoordinatePoint& b, const TCoordinatePoint& c,
                              const TCoordinatePoint& d) {
    // Nested multiplication from the highest coefficient down. At t = 0 it gives d for finite
    // coefficients, but an infinite one times zero gives NaN, which then runs through the whole
    // sum.
    const auto at = [&](double t) {
        return TCoordinatePoint{((a.X * t + b.X) * t + c.X) * t + d.X, ((a.Y * t + b.Y) * t + c.Y) * t + d.Y};
    };
    double length = 0;
    TCoordinatePoint previous = at(0);
    // The parameter is divided out afresh at each step, not summed from 0.001, so rounding does
    // not build up and the last sample falls on t = 1 exactly.
    for (int k = 1; k <= 1000; ++k) {
        const TCoordinatePoint point = at(static_cast<double>(k) / 1000);
        // hypot stays finite where the squares would not: a difference of 2e154 squares to 4e308,
        // beyond the largest double, and one of 1e-170 squares to zero.
        length += std::hypot(point.X - previous.X, point.Y - previous.Y);
        previous = point;
    }
    return length;
}

// Expands the Bezier form into powers of t and passes zero for the cubic term. With X values 0, 1
// and 4 the coefficients are 2, 2 and 0, so t = 1 gives 2 + 2 + 0 = 4, the end point.
double ReferenceQuadraticLength(const TBezierQuadratic& q) {
    const TCoordinatePoint& A = q.PointA;
    const TCoordinatePoint& B = q.PointB;
    const TCoordinatePoint& C = q.PointC;
    return ReferenceSampledLength({0, 0}, {A.X - 2 * B.X + C.X, A.Y - 2 * B.Y + C.Y},
                                  {2 * B.X - 2 * A.X, 2 * B.Y - 2 * A.Y}, A);
}

// The same expansion for four points. Evenly spaced X values 0, 3, 6 and 9 give 0, 0, 9 and 0, so
// x is just 9t.
double ReferenceCubicLength(const TBezierCubic& k) {
    const TCoordinatePoint& A = k.PointA;
    const TCoordinatePoint& B = k.PointB;
    const TCoordinatePoint& C = k.PointC;
    const TCoordinatePoint& D = k.PointD;
    return ReferenceSampledLength({D.X - 3 * C.X + 3 * B.X - A.X, D.Y - 3 * C.Y + 3 * B.Y - A.Y},
                                  {3 * C.X - 6 * B.X + 3 * A.X, 3 * C.Y - 6 * B.Y + 3 * A.Y},
                                  {3 * B.X - 3 * A.X, 3 * B.Y - 3 * A.Y}, A);
}

// The fit measure, each range's samples in turn, every sample's nearest point searched.
double ReferenceMeasure(const TBezierQuadratic& aQuadratic, const TBezierCubic& aCubic, double aLimit) {
    // The order is part of the result: sampling stops at the first sample that brings the measure
    // to the limit, so another order could return another value. Ends shared by two ranges are
    // sampled twice, which a maximum does not notice.
    static constexpr double kRanges[7][2] = {{0.2, 0.3},  {0.7, 0.8},  {0.45, 0.55}, {0, 0.2},
                                             {0.3, 0.45}, {0.55, 0.7}, {0.8, 1}};
    const TNearestPointOnBezierQuadraticResult notFound;
    double measure = 0;
    for (const auto& range : kRanges) {
        // The 1e-9 keeps the end sample when rounding lifts it just over the bound: 0.2 to 0.3
        // takes six samples, k = 0 to 5. From 0.3 to 0.45 the step does not divide the range, so
        // the last sample is at 0.44. A limit of zero or less samples nothing and returns 0.
        for (int k = 0; measure < aLimit && range[0] + k * 0.02 <= range[1] + 1e-9; ++k) {
            const TCoordinatePoint sample = CubicPointAt(aCubic, range[0] + k * 0.02);
            const TNearestPointOnBezierQuadraticResult nearest =
                TIntersectingNearest::FindNearestPointOnBezierMargin(aQuadratic, sample, 0, 1, aLimit,
                                                                     notFound);
            // A sample without a nearest point sets 9999, which ends both loops for a limit up to
            // 9999 and always fails the "less than 10" test in ReferenceFit.
            measure = nearest.Found ? std::max(measure, nearest.Distance) : 9999;
        }
    }
    return measure;
}

// Tries up to two control points: first the crossing of the end tangents, which keeps both end
// directions, then one built from the handles. A crossing that measures too badly is not the final
// answer, it only leads on to the second attempt.
TQuadraticFitResult ReferenceFit(const TBezierCubic& aCubic, double aTolerance) {
    const TCoordinatePoint& A = aCubic.PointA;
    const TCoordinatePoint& B = aCubic.PointB;
    const TCoordinatePoint& C = aCubic.PointC;
    const TCoordinatePoint& D = aCubic.PointD;
    const double polygon = TCoordinatePoint::DistanceTo(A, B) + TCoordinatePoint::DistanceTo(B, C) +
                           TCoordinatePoint::DistanceTo(C, D);
    TQuadraticFitResult result;
    // A handle lying on its end point gives no direction to draw a line through, so such a cubic
    // goes straight to the second attempt.
    if (!TIntersecting::SamePointEx(A, B) && !TIntersecting::SamePointEx(D, C)) {
        TCoordinatePoint crossing;
        if (TIntersecting::IntersectingFullLines(LineDouble(A, B), LineDouble(D, C), crossing)) {
            const double error = ReferenceMeasure({A, crossing, D}, aCubic, aTolerance);
            // The bound is a fixed 10, whatever the tolerance: at tolerance 12 an error of 11 is
            // still rejected.
            if (error < 10) {
                return {true, crossing, error};
            }
        }
    }
    // Raising a quadratic with control Q to a cubic puts B at A + 2/3 (Q - A), so Q = 1.5 B - 0.5
    // A, and likewise from the other end. For X values 0, 2, 4 and 6 both ends give 3. The two
    // estimates agree when the cubic is really a quadratic and differ otherwise, hence their
    // midpoint.
    const TCoordinatePoint keepsStart = {1.5 * B.X + -0.5 * A.X, 1.5 * B.Y + -0.5 * A.Y};
    const TCoordinatePoint keepsEnd = {1.5 * C.X + -0.5 * D.X, 1.5 * C.Y + -0.5 * D.Y};
    TCoordinatePoint control = MidPoint(keepsStart, keepsEnd);
    // A cubic this small is accepted unmeasured with error 0. The test comes after the crossing
    // attempt, so a tiny cubic may still get the crossing as its control point.
    if (polygon < 0.1) {
        return {true, control, 0};
    }
    // A vertical or horizontal end tangent is kept by using that end's own estimate: A = (0, 0)
    // and B = (0, 4) give (0, 6), still straight above A. The four tests run in order and the
    // later ones overwrite, so when both ends are aligned the end of the curve wins.
    if (TIntersecting::SameValueEx(A.X, B.X)) {
        control = keepsStart;
    }
    if (TIntersecting::SameValueEx(A.Y, B.Y)) {
        control = keepsStart;
    }
    if (TIntersecting::SameValueEx(C.X, D.X)) {
        control = keepsEnd;
    }
    if (TIntersecting::SameValueEx(C.Y, D.Y)) {
        control = keepsEnd;
    }
    const double error = ReferenceMeasure({A, control, D}, aCubic, aTolerance);
    // The control point is set for a rejected fit too. ReferencePieces stores it without looking
    // at Accepted, and the comparison of single fits checks it either way.
    result.ControlPoint = control;
    if (error < 10) {
        result.Accepted = true;
        result.Error = error;
    }
    return result;
}

// Piece i runs from Starts[i] by Controls[i] to Starts[i + 1]. The two vectors have equal length,
// and the end point of the last piece is not stored.
struct TReferenceChain {
    std::vector<TCoordinatePoint> Starts;
    std::vector<TCoordinatePoint> Controls;
};

bool ReferencePieces(const TBezierCubic& aCubic, int32_t aCount, double aTolerance, bool aStopAtReject,
                     TReferenceChain& aChain) {
    // Cleared on each call, so a caller can reuse one chain over several attempts and finds only
    // the last one in it.
    aChain = {};
    bool allAccepted = true;
    TBezierCubic rest = aCubic;
    for (int32_t k = 1; k <= aCount; ++k) {
        TBezierCubic piece = rest;
        if (k < aCount) {
            // Cuts equal steps of t off the front of what is left: for three pieces at 1/3 of the
            // whole, then at 1/2 of the remaining 2/3, and the last piece is the rest. Splitting
            // the original at k / aCount instead would round differently and break the bit-for-bit
            // comparison.
            const TCubicSplitPoints split = SplitCubic(rest, 1.0 / (aCount - k + 1));
            piece = CubicSplitLeft(split);
            rest = CubicSplitRight(split);
        }
        const TQuadraticFitResult fit = ReferenceFit(piece, aTolerance);
        aChain.Starts.push_back(piece.PointA);
        aChain.Controls.push_back(fit.ControlPoint);
        // When stopping, the rejected piece is already in the chain as its last entry, so a chain
        // from a stopped attempt is incomplete and must not be used as a result.
        if (!fit.Accepted) {
            allAccepted = false;
            if (aStopAtReject) {
                break;
            }
        }
    }
    return allAccepted;
}

// The points AppendCubicAsQuadratics appended, on-curve and off-curve in turn.
void ReferenceFlattened(std::vector<TCoordinatePoint>& aPoints, const TBezierCubic& aPiece, double aT0,
                        double aT1, int32_t aDepth, double aTolerance) {
    ++aDepth;
    // A flat piece, or one nested more than 20 deep, adds its start point alone with no control
    // point after it. End points are not added at any level: the next piece begins there.
    if (TIntersecting::FlatCubic(aPiece, aT1 - aT0) || aDepth > 20) {
        aPoints.push_back(aPiece.PointA);
        return;
    }
    TExtremes inflections;
    if (CubicInflections(aPiece, inflections)) {
        // Only the first inflection is used here. The halves are tested again in their own calls,
        // which deals with a further one.
        const double s = inflections[0];
        const TCubicSplitPoints split = SplitCubic(aPiece, s);
        // s is relative to this piece, while aT0 and aT1 are positions on the whole cubic: s = 0.5
        // within 0.5 to 1 gives 0.75. The span is what FlatCubic receives.
        const double tMiddle = aT0 + (aT1 - aT0) * s;
        // Left before right, so that the points come out in order along the curve.
        ReferenceFlattened(aPoints, CubicSplitLeft(split), aT0, tMiddle, aDepth, aTolerance);
        ReferenceFlattened(aPoints, CubicSplitRight(split), tMiddle, aT1, aDepth, aTolerance);
        return;
    }
    TReferenceChain chain;
    int32_t count = 1;
    // Finds the smallest count whose pieces are all accepted.
    while (!ReferencePieces(aPiece, count, aTolerance, true, chain)) {
        ++count;
        // At 1000 pieces the search gives up and takes them however they fit. The call does not
        // stop at a rejection, so the chain is complete.
        if (count == 1000) {
            ReferencePieces(aPiece, count, aTolerance, false, chain);
            break;
        }
    }
    for (size_t i = 0; i < chain.Starts.size(); ++i) {
        aPoints.push_back(chain.Starts[i]);
        aPoints.push_back(chain.Controls[i]);
    }
}

int32_t ReferenceCount(const TBezierCubic& aCubic, double aTolerance) {
    TReferenceChain chain;
    // Unlike ReferenceFlattened, this works on the whole cubic, with no flatness test and no cut
    // at inflections. The result 21 means that none of 1 to 20 pieces was enough; 21 pieces are
    // not tried.
    for (int32_t count = 1; count <= 20; ++count) {
        if (ReferencePieces(aCubic, count, aTolerance, true, chain)) {
            return count;
        }
    }
    return 21;
}

// ---------------------------------------------------------------------------------------------------
// Comparison helpers

bool SameBits(double a, double b) {
    // Stricter than ==: 0.0 and -0.0 differ, while a NaN equals another with the same bits.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return SameBits(a.X, b.X) && SameBits(a.Y, b.Y);
}

// Keeps coordinates only, so a comparison of these lists does not see the on-curve flags.
std::vector<TCoordinatePoint> ContourPoints(const TContour& aContour) {
    std::vector<TCoordinatePoint> points;
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        points.push_back(aContour[i]->Coordinate);
    }
    return points;
}

// FNV-1a over the bits of the points.
uint64_t HashPoints(uint64_t aHash, const std::vector<TCoordinatePoint>& aPoints) {
    for (const TCoordinatePoint& p : aPoints) {
        for (double v : {p.X, p.Y}) {
            uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            for (int i = 0; i < 8; ++i) {
                // Bytes are taken by shifting, lowest first, so the hash does not depend on the
                // byte order of the machine.
                aHash = (aHash ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
            }
        }
    }
    return aHash;
}

// Every conversion of aCubic at aTolerance as the reference gives it, to the bit.
void ExpectConversionsAsReference(const TBezierCubic& aCubic, double aTolerance, const std::string& aWhat) {
    TContour contour(TBezierCurve::bcQuadraticTTF);
    AppendCubicAsQuadratics(contour, aCubic, aTolerance);
    std::vector<TCoordinatePoint> expected;
    ReferenceFlattened(expected, aCubic, 0, 1, 0, aTolerance);
    const std::vector<TCoordinatePoint> actual = ContourPoints(contour);
    // Sizes first and as a fatal check, since the loop indexes both lists by the length of one. A
    // fatal check leaves only this function, so callers must ask HasFatalFailure themselves.
    ASSERT_EQ(actual.size(), expected.size()) << aWhat;
    for (size_t i = 0; i < actual.size(); ++i) {
        ASSERT_TRUE(SameBits(actual[i], expected[i])) << aWhat << " point " << i;
    }

    const int32_t count = CountQuadraticPieces(aCubic, aTolerance);
    ASSERT_EQ(count, ReferenceCount(aCubic, aTolerance)) << aWhat;
    TContour pieces(TBezierCurve::bcQuadraticTTF);
    AppendCubicAsQuadraticPieces(pieces, aCubic, aTolerance, count);
    TReferenceChain chain;
    // Runs through rejected pieces, because a count of 21 comes with no promise that they fit, and
    // the full chain is still needed for comparison.
    ReferencePieces(aCubic, count, aTolerance, false, chain);
    ASSERT_EQ(pieces.Count(), static_cast<int32_t>(2 * chain.Starts.size())) << aWhat;
    for (size_t i = 0; i < chain.Starts.size(); ++i) {
        // Two points per piece: the start at the even index, the control at the odd one. Piece 3
        // is at 6 and 7.
        ASSERT_TRUE(SameBits(pieces[static_cast<int32_t>(2 * i)]->Coordinate, chain.Starts[i])) << aWhat;
        ASSERT_TRUE(SameBits(pieces[static_cast<int32_t>(2 * i + 1)]->Coordinate, chain.Controls[i]))
            << aWhat;
    }

    const TQuadraticFitResult fit = FitQuadraticToCubic(aCubic, aTolerance);
    const TQuadraticFitResult reference = ReferenceFit(aCubic, aTolerance);
    ASSERT_EQ(fit.Accepted, reference.Accepted) << aWhat;
    ASSERT_TRUE(SameBits(fit.ControlPoint, reference.ControlPoint)) << aWhat;
    ASSERT_TRUE(SameBits(fit.Error, reference.Error)) << aWhat;
}

void ExpectLengthAsReference(double aLength, double aReference, const std::string& aWhat) {
    // Infinity minus infinity is NaN and would fail any bound, so non-finite lengths are matched
    // by kind: the same infinity, or NaN on both sides whatever its bits.
    if (!std::isfinite(aReference)) {
        EXPECT_TRUE(SameBits(aLength, aReference) || (std::isnan(aLength) && std::isnan(aReference)))
            << aWhat;
        return;
    }
    // The bound is relative: a length of 16000 may be off by 1.6e-5, and a length of 0 must be met
    // exactly.
    EXPECT_LE(std::fabs(aLength - aReference), 1e-9 * aReference)
        << aWhat << ": " << aLength << " against " << aReference;
}

std::string Describe(const TBezierCubic& k) {
    char text[256];
    // 17 significant digits restore the same double when read back, so a failing curve can be
    // rebuilt from its message. Eight numbers of at most 24 characters with their punctuation fit
    // the buffer.
    std::snprintf(text, sizeof text, "(%.17g %.17g) (%.17g %.17g) (%.17g %.17g) (%.17g %.17g)", k.PointA.X,
                  k.PointA.Y, k.PointB.X, k.PointB.Y, k.PointC.X, k.PointC.Y, k.PointD.X, k.PointD.Y);
    return text;
}

// The cubic segments of a font's contours (on, off, off, on, the last one closing on the first point).
std::vector<TBezierCubic> FontCubics(const qm::testing::TFontOutlineDump& aDump) {
    std::vector<TBezierCubic> cubics;
    for (const qm::testing::TFixtureGlyph& glyph : aDump.glyphs) {
        for (const qm::testing::TFixtureContour& contour : glyph.contours) {
            const auto& points = contour.points;
            const size_t n = points.size();
            for (size_t i = 0; i < n; ++i) {
                // A segment starts at an on-curve point followed by an off-curve one; two on-curve
                // points in a row are a line and are skipped. The indices wrap: with six points,
                // the segment from point 3 takes 4, 5 and 0.
                if (!points[i].on || points[(i + 1) % n].on) {
                    continue;
                }
                const auto& b = points[(i + 1) % n];
                const auto& c = points[(i + 2) % n];
                const auto& d = points[(i + 3) % n];
                cubics.push_back({P(points[i].x, points[i].y), P(b.x, b.y), P(c.x, c.y), P(d.x, d.y)});
            }
        }
    }
    return cubics;
}

// The quadratic segments of TrueType contours: each off-curve point between its neighbours or the
// midpoints it implies with them.
std::vector<TBezierQuadratic> FontQuadratics(const qm::testing::TFontOutlineDump& aDump) {
    std::vector<TBezierQuadratic> quadratics;
    for (const qm::testing::TFixtureGlyph& glyph : aDump.glyphs) {
        for (const qm::testing::TFixtureContour& contour : glyph.contours) {
            const auto& points = contour.points;
            const size_t n = points.size();
            for (size_t i = 0; i < n; ++i) {
                if (points[i].on) {
                    continue;
                }
                // n is added before subtracting because the index is unsigned: for i = 0 and n = 5
                // this gives 4, where 0 - 1 would wrap to a huge number.
                const auto& before = points[(i + n - 1) % n];
                const auto& after = points[(i + 1) % n];
                const TCoordinatePoint control = P(points[i].x, points[i].y);
                // Off-curve neighbours at (0, 0) and (10, 4) imply an on-curve point at (5, 2).
                // Both calls pass the earlier point first, so adjoining segments compute their
                // shared point from the same arguments.
                const TCoordinatePoint start =
                    before.on ? P(before.x, before.y) : MidPoint(P(before.x, before.y), control);
                const TCoordinatePoint end =
                    after.on ? P(after.x, after.y) : MidPoint(control, P(after.x, after.y));
                quadratics.push_back({start, control, end});
            }
        }
    }
    return quadratics;
}

// Dumped once per run of the tests: two tests read Cantarell.
const qm::testing::TFontOutlineDump& DumpFont(const std::string& aPath) {
    // References to map elements survive later insertions, so a test can hold one dump while
    // another is loaded.
    static std::map<std::string, qm::testing::TFontOutlineDump> dumps;
    const auto found = dumps.find(aPath);
    if (found != dumps.end()) {
        return found->second;
    }
    const qm::testing::TPythonRun run =
        qm::testing::RunPythonFileUnchecked(qm::testing::FontOutlineDumpScript(), {aPath}, {});
    // A non-fatal check, as a fatal one cannot be used in a function that returns a value. The
    // empty dump returned on failure then trips the size checks in the tests, and since it is not
    // stored in the map, the next call tries again.
    EXPECT_TRUE(run.Failure.empty()) << aPath << ": " << run.Failure;
    if (!run.Failure.empty()) {
        static const qm::testing::TFontOutlineDump kNone;
        return kNone;
    }
    return dumps.emplace(aPath, qm::testing::ParseFontOutlineDump(run.Out)).first->second;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Lengths

TEST(CurveApproximationReference, LengthsStayWithinTheChordSum) {
    // A fixed seed, so that a failure repeats on the next run.
    std::mt19937 random(31);
    int checked = 0;
    // Scales from tiny to huge, far from the origin or around it, integer or not.
    for (double scale : {1e-300, 1e-150, 1e-6, 0.01, 1.0, 100.0, 16000.0, 1e7, 1e150, 1e200, 1e300}) {
        // Adding an offset to a tiny scale loses the difference: 16000 + 1e-300 is 16000, so the
        // curve shrinks to a point and its length must come out as exactly 0.
        for (double offset : {0.0, 16000.0, 1e6}) {
            std::uniform_real_distribution<double> coordinate(-scale, scale);
            for (int i = 0; i < 40; ++i) {
                const auto point = [&] {
                    return P(offset + coordinate(random), offset + coordinate(random));
                };
                const TBezierQuadratic q{point(), point(), point()};
                ExpectLengthAsReference(QuadraticCurveLength(q), ReferenceQuadraticLength(q), "quadratic");
                const TBezierCubic k{point(), point(), point(), point()};
                ExpectLengthAsReference(CubicCurveLength(k), ReferenceCubicLength(k), Describe(k));
                checked += 2;
            }
        }
    }
    // Degenerate curves: a point, coincident handles, straight lines, a cusp, one coordinate alone,
    // values that overflow when squared, infinities and NaN.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the row with 1e308 the factors of 3 overflow the coefficients to infinity, so the
    // reference length is NaN. The rows near 1e154 and 1e-160 have finite lengths, but squares
    // that overflow or lose their digits.
    const std::vector<TBezierCubic> cubics = {
        {P(5, 5), P(5, 5), P(5, 5), P(5, 5)},
        {P(16000.3, -16000.7), P(16000.3, -16000.7), P(16000.3, -16000.7), P(16000.3, -16000.7)},
        {P(0, 0), P(0, 0), P(100, 50), P(100, 50)},
        {P(0, 0), P(30, 15), P(60, 30), P(100, 50)},
        {P(0, 0), P(100, 50), P(0, 0), P(100, 50)},
        {P(0, 0), P(100, 100), P(0, 100), P(100, 0)},
        {P(0, 7), P(1e-3, 7), P(2e-3, 7), P(3e-3, 7)},
        {P(16000, 16000), P(16000.001, 16000), P(16000.002, 16000.001), P(16000.003, 16000)},
        {P(-1e154, 1e154), P(1e154, -1e154), P(2e154, 3e154), P(-3e154, 1e153)},
        {P(1e-160, 0), P(3e-160, 1e-160), P(-2e-160, 5e-160), P(4e-160, 4e-160)},
        {P(0, 0), P(inf, 0), P(1, 1), P(2, 2)},
        {P(0, 0), P(nan, 0), P(1, 1), P(2, 2)},
        {P(0, 0), P(1e308, -1e308), P(-1e308, 1e308), P(1e308, 1e308)},
    };
    for (const TBezierCubic& k : cubics) {
        ExpectLengthAsReference(CubicCurveLength(k), ReferenceCubicLength(k), Describe(k));
        // Leaving out the third point gives a quadratic for each row, with the same extreme values
        // where the other three hold them.
        const TBezierQuadratic q{k.PointA, k.PointB, k.PointD};
        ExpectLengthAsReference(QuadraticCurveLength(q), ReferenceQuadraticLength(q), Describe(k));
    }
    EXPECT_EQ(CubicCurveLength({P(5, 5), P(5, 5), P(5, 5), P(5, 5)}), 0);
    // 11 scales, 3 offsets and 40 rounds of two curves make 2640 checks.
    EXPECT_GT(checked, 2000);
}

TEST(CurveApproximationReference, FontCurveLengthsStayWithinTheChordSum) {
    const qm::testing::TFontOutlineDump& dejaVu = DumpFont(qm::testing::kDejaVuSansPath);
    const std::vector<TBezierQuadratic> quadratics = FontQuadratics(dejaVu);
    // Without a lower bound on the count, an empty dump would pass the loop below unnoticed.
    ASSERT_GT(quadratics.size(), 40000u);
    double worst = 0;
    for (const TBezierQuadratic& q : quadratics) {
        const double reference = ReferenceQuadraticLength(q);
        const double length = QuadraticCurveLength(q);
        // A curve of no length cannot give a ratio, so its computed length itself is held to the
        // bound.
        worst =
            std::max(worst, reference > 0 ? std::fabs(length - reference) / reference : std::fabs(length));
    }
    EXPECT_LE(worst, 1e-9);

    const qm::testing::TFontOutlineDump& cantarell = DumpFont(qm::testing::kCantarellPath);
    const std::vector<TBezierCubic> cubics = FontCubics(cantarell);
    ASSERT_GT(cubics.size(), 9000u);
    worst = 0;
    for (const TBezierCubic& k : cubics) {
        const double reference = ReferenceCubicLength(k);
        const double length = CubicCurveLength(k);
        worst =
            std::max(worst, reference > 0 ? std::fabs(length - reference) / reference : std::fabs(length));
    }
    EXPECT_LE(worst, 1e-9);
}

// ---------------------------------------------------------------------------------------------------
// Cubic-to-quadratic conversion

TEST(CurveApproximationReference, CantarellConvertsAsBefore) {
    const qm::testing::TFontOutlineDump& cantarell = DumpFont(qm::testing::kCantarellPath);
    const std::vector<TBezierCubic> cubics = FontCubics(cantarell);
    // An exact count, because the totals and the hash at the end hold for this set of curves only.
    ASSERT_EQ(cubics.size(), 9011u);
    uint64_t hash = 1469598103934665603ull;
    int64_t pieces = 0;
    int64_t counted = 0;
    for (const TBezierCubic& k : cubics) {
        TContour contour(TBezierCurve::bcQuadraticTTF);
        AppendCubicAsQuadratics(contour, k, 1.0);
        const std::vector<TCoordinatePoint> points = ContourPoints(contour);
        std::vector<TCoordinatePoint> expected;
        ReferenceFlattened(expected, k, 0, 1, 0, 1.0);
        ASSERT_EQ(points.size(), expected.size()) << Describe(k);
        for (size_t i = 0; i < points.size(); ++i) {
            ASSERT_TRUE(SameBits(points[i], expected[i])) << Describe(k) << " point " << i;
        }
        // The hash runs on from curve to curve, so it covers the order of the curves as well as
        // their points.
        hash = HashPoints(hash, points);
        for (int32_t i = 0; i < contour.Count(); ++i) {
            // Each quadratic piece has one off-curve point, so these count the pieces; flat
            // stretches add none.
            pieces += contour[i]->OnCurve ? 0 : 1;
        }
        counted += CountQuadraticPieces(k, 1.0);
    }
    // The figures of the conversion before its measure was made fast.
    EXPECT_EQ(pieces, 13529);
    EXPECT_EQ(counted, 13647);
    EXPECT_EQ(hash, 2631468926458025580ull);
}

TEST(CurveApproximationReference, RandomCubicsConvertAsBefore) {
    std::mt19937 random(32);
    const std::vector<double> tolerances = {0.05, 0.25, 1, 4, 12};
    int converted = 0;
    for (int i = 0; i < 1500; ++i) {
        // Since 8 is a multiple of 4, each shape in the switch below has one fixed range: case 3
        // always gets 20000, case 4 always 10.
        const double range = std::vector<double>{10, 100, 1000, 20000}[i % 4];
        std::uniform_real_distribution<double> coordinate(-range, range);
        const auto point = [&] { return P(coordinate(random), coordinate(random)); };
        TBezierCubic k{point(), point(), point(), point()};
        switch (i % 8) {
        // With B on A the tangent crossing is skipped, and ReferenceFit goes on to its second
        // attempt.
        case 1: // a handle on its end point
            k.PointB = k.PointA;
            break;
        case 2: // whole units, a horizontal start tangent
            k.PointA = P(std::round(k.PointA.X), std::round(k.PointA.Y));
            k.PointB = P(std::round(k.PointB.X), k.PointA.Y);
            break;
        case 3: { // nearly a quadratic curve: most of its fits pass every sample
            std::uniform_real_distribution<double> nudge(-0.02 * range, 0.02 * range);
            k = QuadraticToCubicBezier(point(), point(), point());
            k.PointB = P(k.PointB.X + nudge(random), k.PointB.Y + nudge(random));
            k.PointC = P(k.PointC.X + nudge(random), k.PointC.Y + nudge(random));
            break;
        }
        // The range of 10 shrinks to 0.01 either way, so the three sides add up to less than 0.085
        // and the cubic falls under the 0.1 limit that accepts it unmeasured.
        case 4: // small, far from the origin
            for (TCoordinatePoint* p : {&k.PointA, &k.PointB, &k.PointC, &k.PointD}) {
                *p = P(16000 + p->X * 1e-3, -16000 + p->Y * 1e-3);
            }
            break;
        case 5: { // straight, handles on the line
            const TCoordinatePoint along = TCoordinatePoint::Subtract(k.PointD, k.PointA);
            k.PointB = P(k.PointA.X + 0.3 * along.X, k.PointA.Y + 0.3 * along.Y);
            k.PointC = P(k.PointA.X + 0.8 * along.X, k.PointA.Y + 0.8 * along.Y);
            break;
        }
        case 6: // huge, for the larger tolerances (a tight one would need thousands of pieces)
            for (TCoordinatePoint* p : {&k.PointA, &k.PointB, &k.PointC, &k.PointD}) {
                *p = P(p->X * 50 + 1e6, p->Y * 50);
            }
            break;
        default:
            break;
        }
        // Five tolerances against eight shapes share no factor, so every shape but the huge one
        // meets each tolerance within 40 rounds.
        const double tolerance = i % 8 == 6 ? 12 : tolerances[i % tolerances.size()];
        ExpectConversionsAsReference(k, tolerance, Describe(k));
        // Stops at the first curve that differs, as the fatal check inside the helper does not end
        // this test.
        if (HasFatalFailure()) {
            return;
        }
        ++converted;
    }
    EXPECT_EQ(converted, 1500);
}

} // namespace QM_UNITY_ID
