// Cubic-to-quadratic approximation, inflections, sampled lengths and quadratic roots.

#include "geometry/curve_approximation.h"

#include "fontdata/line_double.h"
#include "geometry/plane_geometry.h"
#include "geometry/outline_contours.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qm {

namespace {

constexpr double kCoefficientZero = 1e-12;
constexpr double kInflectionMinParameter = 0.01;
constexpr double kInflectionMaxParameter = 0.99;
constexpr int kSampledLengthSteps = 1000;
// A fit measuring this much or more is rejected, whatever the tolerance.
constexpr double kMaxAcceptedFitError = 10;
constexpr double kFailedFitMeasure = 9999;
constexpr double kFitSampleStep = 0.02;
// Control polygons shorter than this are fitted by any quadratic curve.
constexpr double kTinyControlPolygon = 0.1;
constexpr int32_t kMaxCountedQuadraticPieces = 20;
constexpr int32_t kMaxPieceRecursionDepth = 20;
// The search for the piece count of one cubic stops here: far beyond any outline's needs, it only
// bounds the work for coordinates so large that no fit can ever meet the tolerance.
constexpr int32_t kMaxPieceCountSearch = 1000;

// Middle ranges first, so that a bad fit fails after few samples.
constexpr double kFitSampleRanges[7][2] = {{0.2, 0.3},  {0.7, 0.8},  {0.45, 0.55}, {0, 0.2},
                                           {0.3, 0.45}, {0.55, 0.7}, {0.8, 1}};

const char16_t kApproximationToleranceMessage[] =
    u"Curve approximation tolerance must be finite and greater than 0";
const char16_t kNonFiniteCubicMessage[] = u"Curve approximation needs a cubic curve with finite coordinates";
const char16_t kInvalidPieceCountMessage[] = u"Quadratic piece count %d must be at least 1";

void CheckApproximationTolerance(double aTolerance) {
    if (!(std::isfinite(aTolerance) && aTolerance > 0)) {
        throw EArgumentException(kApproximationToleranceMessage);
    }
}

void CheckCubicFinite(const TBezierCubic& aCubic) {
    for (const TCoordinatePoint* p : {&aCubic.PointA, &aCubic.PointB, &aCubic.PointC, &aCubic.PointD}) {
        if (!std::isfinite(p->X) || !std::isfinite(p->Y)) {
            throw EArgumentException(kNonFiniteCubicMessage);
        }
    }
}

TCoordinatePoint WeightedPointSum(const TCoordinatePoint& a, double fa, const TCoordinatePoint& b,
                                  double fb) {
    return {fa * a.X + fb * b.X, fa * a.Y + fb * b.Y};
}

// x(t) = ax*t^3 + bx*t^2 + cx*t + dx per coordinate, summed over equal parameter steps.
double SampledCubicLength(const TCoordinatePoint& a, const TCoordinatePoint& b, const TCoordinatePoint& c,
                          const TCoordinatePoint& d) {
    const auto at = [&](double t) {
        return TCoordinatePoint{((a.X * t + b.X) * t + c.X) * t + d.X, ((a.Y * t + b.Y) * t + c.Y) * t + d.Y};
    };
    double length = 0;
    TCoordinatePoint previous = at(0);
    for (int k = 1; k <= kSampledLengthSteps; ++k) {
        const TCoordinatePoint point = at(static_cast<double>(k) / kSampledLengthSteps);
        length += TCoordinatePoint::DistanceTo(previous, point);
        previous = point;
    }
    return length;
}

// The piece start points and the fits' control points of aCubic cut into aCount equal-parameter
// pieces. With aStopAtReject the cut stops at the first piece whose fit is rejected; the result tells
// whether every piece was accepted.
bool FitQuadraticPieces(const TBezierCubic& aCubic, int32_t aCount, double aTolerance, bool aStopAtReject,
                        std::vector<TCoordinatePoint>& aStarts, std::vector<TCoordinatePoint>& aControls) {
    aStarts.clear();
    aControls.clear();
    bool allAccepted = true;
    TBezierCubic rest = aCubic;
    for (int32_t k = 1; k <= aCount; ++k) {
        TBezierCubic piece = rest;
        // The last piece is what remains, so the chain ends exactly at the cubic's end point.
        if (k < aCount) {
            const TCubicSplitPoints split = SplitCubic(rest, 1.0 / (aCount - k + 1));
            piece = CubicSplitLeft(split);
            rest = CubicSplitRight(split);
        }
        const TQuadraticFitResult fit = FitQuadraticToCubic(piece, aTolerance);
        aStarts.push_back(piece.PointA);
        aControls.push_back(fit.ControlPoint);
        if (!fit.Accepted) {
            allAccepted = false;
            if (aStopAtReject) {
                break;
            }
        }
    }
    return allAccepted;
}

void AppendQuadraticChain(TContour& aContour, const std::vector<TCoordinatePoint>& aStarts,
                          const std::vector<TCoordinatePoint>& aControls) {
    for (size_t i = 0; i < aStarts.size(); ++i) {
        aContour.AddNewCoordinatePoint(aStarts[i], true, {});
        aContour.AddNewCoordinatePoint(aControls[i], false, {});
    }
}

// [aT0, aT1] is the piece's parameter range within the whole cubic: flatness is judged on it.
void AppendFlattenedPiece(TContour& aContour, const TBezierCubic& aPiece, double aT0, double aT1,
                          int32_t aDepth, double aTolerance) {
    ++aDepth;
    if (TIntersecting::FlatCubic(aPiece, aT1 - aT0) || aDepth > kMaxPieceRecursionDepth) {
        aContour.AddNewCoordinatePoint(aPiece.PointA, true, {});
        return;
    }
    TExtremes inflections;
    if (CubicInflections(aPiece, inflections)) {
        // No quadratic curve bends both ways: split at the inflection first.
        const double s = inflections[0];
        const TCubicSplitPoints split = SplitCubic(aPiece, s);
        const double tMiddle = aT0 + (aT1 - aT0) * s;
        AppendFlattenedPiece(aContour, CubicSplitLeft(split), aT0, tMiddle, aDepth, aTolerance);
        AppendFlattenedPiece(aContour, CubicSplitRight(split), tMiddle, aT1, aDepth, aTolerance);
        return;
    }
    std::vector<TCoordinatePoint> starts;
    std::vector<TCoordinatePoint> controls;
    int32_t count = 1;
    while (!FitQuadraticPieces(aPiece, count, aTolerance, true, starts, controls)) {
        ++count;
        if (count == kMaxPieceCountSearch) {
            FitQuadraticPieces(aPiece, count, aTolerance, false, starts, controls);
            break;
        }
    }
    AppendQuadraticChain(aContour, starts, controls);
}

} // namespace

bool SolveQuadraticEquation(double a, double b, double c, TSolutions& aSolutions) {
    const auto isZero = [](double x) { return std::fabs(x) <= kCoefficientZero; };
    const auto add = [&aSolutions](double root) {
        if (!std::isfinite(root)) {
            return false;
        }
        aSolutions.Add(root);
        return true;
    };
    if (isZero(a)) {
        return !isZero(b) && add(-c / b);
    }
    const double h = b / 2;
    const double discriminant = h * h - a * c;
    if (!(discriminant >= 0)) {
        return false;
    }
    // Adding numbers of the same sign: no cancellation; the other root follows from the product c/a.
    const double q = h < 0 ? -(h - std::sqrt(discriminant)) : -(h + std::sqrt(discriminant));
    bool found = add(q / a);
    if (!isZero(q)) {
        found = add(c / q) || found;
    }
    return found;
}

bool CubicInflections(const TBezierCubic& aCubic, TExtremes& aList) {
    // Rounding noise would otherwise find inflections all along a straight cubic.
    if (CubicIsStraight(aCubic)) {
        return false;
    }
    const TCoordinatePoint& A = aCubic.PointA;
    const TCoordinatePoint& D = aCubic.PointD;
    // A at the origin and D on the x axis, so the curvature's sign change reduces to a quadratic.
    const double angle = TCoordinatePoint::TurnAngle({D.X, A.Y}, A, D) * std::numbers::pi / 180;
    TCM matrix = IdentityMatrix();
    RotateMatrix(matrix, angle);
    TranslateMatrix(matrix, -A.X, -A.Y);
    const TCoordinatePoint p2 = TransformCoordinatePoint(matrix, aCubic.PointB);
    const TCoordinatePoint p3 = TransformCoordinatePoint(matrix, aCubic.PointC);
    const TCoordinatePoint p4 = TransformCoordinatePoint(matrix, D);
    const double a = p3.X * p2.Y;
    const double b = p4.X * p2.Y;
    const double c = p2.X * p3.Y;
    const double d = p4.X * p3.Y;
    TSolutions roots;
    SolveQuadraticEquation(18 * (-3 * a + 2 * b + 3 * c - d), 18 * (3 * a - b - 3 * c), 18 * (c - a), roots);
    bool found = false;
    for (int32_t i = 0; i < roots.Count(); ++i) {
        if (roots[i] >= kInflectionMinParameter && roots[i] <= kInflectionMaxParameter) {
            aList.Add(roots[i]);
            found = true;
        }
    }
    return found;
}

double QuadraticCurveLength(const TBezierQuadratic& aBezier) {
    const TCoordinatePoint& A = aBezier.PointA;
    const TCoordinatePoint& B = aBezier.PointB;
    const TCoordinatePoint& C = aBezier.PointC;
    return SampledCubicLength({0, 0}, {A.X - 2 * B.X + C.X, A.Y - 2 * B.Y + C.Y},
                              WeightedPointSum(B, 2, A, -2), A);
}

double CubicCurveLength(const TBezierCubic& aBezier) {
    const TCoordinatePoint& A = aBezier.PointA;
    const TCoordinatePoint& B = aBezier.PointB;
    const TCoordinatePoint& C = aBezier.PointC;
    const TCoordinatePoint& D = aBezier.PointD;
    return SampledCubicLength({D.X - 3 * C.X + 3 * B.X - A.X, D.Y - 3 * C.Y + 3 * B.Y - A.Y},
                              {3 * C.X - 6 * B.X + 3 * A.X, 3 * C.Y - 6 * B.Y + 3 * A.Y},
                              WeightedPointSum(B, 3, A, -3), A);
}

TBezierCubic QuadraticToCubicBezier(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                    const TCoordinatePoint& P2) {
    return {P0,
            {(2 * P1.X + P0.X) / 3, (2 * P1.Y + P0.Y) / 3},
            {(2 * P1.X + P2.X) / 3, (2 * P1.Y + P2.Y) / 3},
            P2};
}

double MeasureQuadraticFit(const TBezierQuadratic& aQuadratic, const TBezierCubic& aCubic, double aLimit) {
    const TNearestPointOnBezierQuadraticResult notFound;
    double measure = 0;
    for (const auto& range : kFitSampleRanges) {
        // Integer steps, with a little room at the end, so that each range's end value is sampled.
        for (int k = 0; measure < aLimit && range[0] + k * kFitSampleStep <= range[1] + 1e-9; ++k) {
            const TCoordinatePoint sample = CubicPointAt(aCubic, range[0] + k * kFitSampleStep);
            const TNearestPointOnBezierQuadraticResult nearest =
                TIntersectingNearest::FindNearestPointOnBezierMargin(aQuadratic, sample, 0, 1, aLimit,
                                                                     notFound);
            measure = nearest.Found ? std::max(measure, nearest.Distance) : kFailedFitMeasure;
        }
    }
    return measure;
}

TQuadraticFitResult FitQuadraticToCubic(const TBezierCubic& aCubic, double aTolerance) {
    CheckApproximationTolerance(aTolerance);
    const TCoordinatePoint& A = aCubic.PointA;
    const TCoordinatePoint& B = aCubic.PointB;
    const TCoordinatePoint& C = aCubic.PointC;
    const TCoordinatePoint& D = aCubic.PointD;
    const double polygon = TCoordinatePoint::DistanceTo(A, B) + TCoordinatePoint::DistanceTo(B, C) +
                           TCoordinatePoint::DistanceTo(C, D);

    TQuadraticFitResult result;
    if (!TIntersecting::SamePointEx(A, B) && !TIntersecting::SamePointEx(D, C)) {
        // The crossing of the end tangents keeps both tangent directions; for coinciding tangents the
        // crossing test gives D.
        TCoordinatePoint crossing;
        if (TIntersecting::IntersectingFullLines(LineDouble(A, B), LineDouble(D, C), crossing)) {
            const double error = MeasureQuadraticFit({A, crossing, D}, aCubic, aTolerance);
            if (error < kMaxAcceptedFitError) {
                result.Accepted = true;
                result.ControlPoint = crossing;
                result.Error = error;
                return result;
            }
        }
    }
    const TCoordinatePoint keepsStart = WeightedPointSum(B, 1.5, A, -0.5);
    const TCoordinatePoint keepsEnd = WeightedPointSum(C, 1.5, D, -0.5);
    TCoordinatePoint control = MidPoint(keepsStart, keepsEnd);
    if (polygon < kTinyControlPolygon) {
        result.Accepted = true;
        result.ControlPoint = control;
        result.Error = 0;
        return result;
    }
    // A horizontal or vertical end tangent stays so; the last rule that holds wins.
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
    const double error = MeasureQuadraticFit({A, control, D}, aCubic, aTolerance);
    result.ControlPoint = control;
    if (error < kMaxAcceptedFitError) {
        result.Accepted = true;
        result.Error = error;
    }
    return result;
}

void AppendCubicAsQuadratics(TContour& aContour, const TBezierCubic& aCubic, double aTolerance) {
    CheckApproximationTolerance(aTolerance);
    CheckCubicFinite(aCubic);
    AppendFlattenedPiece(aContour, aCubic, 0, 1, 0, aTolerance);
}

int32_t CountQuadraticPieces(const TBezierCubic& aCubic, double aTolerance) {
    CheckApproximationTolerance(aTolerance);
    CheckCubicFinite(aCubic);
    std::vector<TCoordinatePoint> starts;
    std::vector<TCoordinatePoint> controls;
    for (int32_t count = 1; count <= kMaxCountedQuadraticPieces; ++count) {
        if (FitQuadraticPieces(aCubic, count, aTolerance, true, starts, controls)) {
            return count;
        }
    }
    return kMaxCountedQuadraticPieces + 1;
}

void AppendCubicAsQuadraticPieces(TContour& aContour, const TBezierCubic& aCubic, double aTolerance,
                                  int32_t aCount) {
    CheckApproximationTolerance(aTolerance);
    CheckCubicFinite(aCubic);
    if (aCount < 1) {
        throw EArgumentOutOfRangeException(Format(kInvalidPieceCountMessage, {aCount}));
    }
    std::vector<TCoordinatePoint> starts;
    std::vector<TCoordinatePoint> controls;
    FitQuadraticPieces(aCubic, aCount, aTolerance, false, starts, controls);
    AppendQuadraticChain(aContour, starts, controls);
}

} // namespace qm
