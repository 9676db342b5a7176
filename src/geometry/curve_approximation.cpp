// Cubic-to-quadratic approximation, inflections, sampled lengths and quadratic roots.

#include "geometry/curve_approximation.h"

#include "fontdata/records/line_double.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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

// The chord ends' parameters k / 1000, exactly as the division gives them at run time.
constexpr std::array<double, kSampledLengthSteps + 1> kChordParameters = [] {
    std::array<double, kSampledLengthSteps + 1> t{};
    for (int k = 0; k <= kSampledLengthSteps; ++k) {
        t[k] = static_cast<double>(k) / kSampledLengthSteps;
    }
    return t;
}();

// The chord numbers 0 .. 1000 as doubles.
constexpr std::array<double, kSampledLengthSteps + 1> kChordNumbers = [] {
    std::array<double, kSampledLengthSteps + 1> n{};
    for (int k = 0; k <= kSampledLengthSteps; ++k) {
        n[k] = k;
    }
    return n;
}();

// Chords summed per lane of this many, a block of chords at a time, so that the compiler keeps the
// lanes in vector registers.
constexpr int kChordLanes = 8;
static_assert(kSampledLengthSteps % kChordLanes == 0);

// Coefficient magnitudes within 2^-400 .. 2^500 square every chord without overflow, and a chord whose
// square underflows is too short to change the sum; outside that range the coefficients are scaled by a
// power of two first.
constexpr int kChordScaleMaxExponent = 500;
constexpr int kChordScaleMinExponent = -400;

struct TPowerCoefficients {
    TCoordinatePoint A, B, C, D; // x(t) = ax*t^3 + bx*t^2 + cx*t + dx per coordinate
};

// The plain form, for coefficients that are not all finite: hypot keeps infinities and NaNs as they were.
double SampledLengthOfNonFinite(const TPowerCoefficients& k) {
    const auto at = [&k](double t) {
        return TCoordinatePoint{((k.A.X * t + k.B.X) * t + k.C.X) * t + k.D.X,
                                ((k.A.Y * t + k.B.Y) * t + k.C.Y) * t + k.D.Y};
    };
    double length = 0;
    TCoordinatePoint previous = at(0);
    for (int k2 = 1; k2 <= kSampledLengthSteps; ++k2) {
        const TCoordinatePoint point = at(kChordParameters[k2]);
        length += TCoordinatePoint::DistanceTo(previous, point);
        previous = point;
    }
    return length;
}

// Today's chords: their ends are the points the Horner form gives at each k / 1000, exactly as a point
// at a time gives them, with sqrt(dx^2 + dy^2) for hypot (within an ulp of it where nothing overflows,
// which the scaling ensures). Each chord of a block is independent of the others, so the compiler keeps
// a block in vector registers; each lane evaluates both ends of its chord, which costs less than passing
// points between lanes through memory. A quadratic has ax = 0, which changes no point: 0 * t + b is b.
template <bool kCubic> double PointwiseChordSum(const TPowerCoefficients& k) {
    const auto x = [&k](double t) {
        if constexpr (kCubic) {
            return ((k.A.X * t + k.B.X) * t + k.C.X) * t + k.D.X;
        } else {
            return (k.B.X * t + k.C.X) * t + k.D.X;
        }
    };
    const auto y = [&k](double t) {
        if constexpr (kCubic) {
            return ((k.A.Y * t + k.B.Y) * t + k.C.Y) * t + k.D.Y;
        } else {
            return (k.B.Y * t + k.C.Y) * t + k.D.Y;
        }
    };
    double sums[kChordLanes] = {};
    for (int base = 1; base <= kSampledLengthSteps; base += kChordLanes) {
        for (int j = 0; j < kChordLanes; ++j) {
            const double t0 = kChordParameters[base + j - 1];
            const double t1 = kChordParameters[base + j];
            const double dx = x(t1) - x(t0);
            const double dy = y(t1) - y(t0);
            sums[j] += std::sqrt(dx * dx + dy * dy);
        }
    }
    double length = 0;
    for (double sum : sums) {
        length += sum;
    }
    return length;
}

// The chords' own polynomial: chord k is x(k h) - x((k - 1) h) = ax h^3 (3k^2 - 3k + 1) +
// bx h^2 (2k - 1) + cx h, evaluated at each k (no recurrence, so no error builds up from one chord to
// the next); a quadratic's is linear in k. A fraction of the work of the points' Horner forms.
template <bool kCubic> double ChordPolynomialSum(const TPowerCoefficients& k) {
    constexpr double h = 1.0 / kSampledLengthSteps;
    constexpr double h2 = h * h;
    constexpr double h3 = h2 * h;
    const auto polynomial = [](double a, double b, double c) {
        return std::array<double, 3>{a * h3 - b * h2 + c * h, 2 * b * h2 - 3 * a * h3, 3 * a * h3};
    };
    const std::array<double, 3> px = polynomial(kCubic ? k.A.X : 0, k.B.X, k.C.X);
    const std::array<double, 3> py = polynomial(kCubic ? k.A.Y : 0, k.B.Y, k.C.Y);
    double sums[kChordLanes] = {};
    for (int base = 1; base <= kSampledLengthSteps; base += kChordLanes) {
        for (int j = 0; j < kChordLanes; ++j) {
            const double n = kChordNumbers[base + j];
            double dx;
            double dy;
            if constexpr (kCubic) {
                dx = (px[2] * n + px[1]) * n + px[0];
                dy = (py[2] * n + py[1]) * n + py[0];
            } else {
                dx = px[1] * n + px[0];
                dy = py[1] * n + py[0];
            }
            sums[j] += std::sqrt(dx * dx + dy * dy);
        }
    }
    double length = 0;
    for (double sum : sums) {
        length += sum;
    }
    return length;
}

// Today's form rounds each point by up to 7e-16 of S, the sum of the sizes of the coefficients of x and
// y, and so each chord by twice that; its parameters k / 1000 move each point by up to 7e-16 S more.
// Over 1000 chords that is at most 2.1e-12 S, against 1e-14 S for the chords' polynomial, and the sums
// and square roots of both forms add 2.3e-13 of the length. So where the length is at least S / 100
// the two forms lie within 2.2e-10 of it of each other, and the cheaper one is taken; a shorter curve
// far from the origin (where S is large) keeps today's rounding, point by point.
constexpr double kChordPolynomialLeastShare = 1e-2;

template <bool kCubic> double SampledLengthOfFinite(const TPowerCoefficients& k) {
    double size = 0;
    for (const TCoordinatePoint* p : {&k.A, &k.B, &k.C, &k.D}) {
        size += std::fabs(p->X) + std::fabs(p->Y);
    }
    const double length = ChordPolynomialSum<kCubic>(k);
    return length >= kChordPolynomialLeastShare * size ? length : PointwiseChordSum<kCubic>(k);
}

template <bool kCubic> double SampledLength(const TPowerCoefficients& k) {
    double largest = 0;
    for (const TCoordinatePoint* p : {&k.A, &k.B, &k.C, &k.D}) {
        largest = std::max({largest, std::fabs(p->X), std::fabs(p->Y)});
    }
    if (!std::isfinite(largest)) {
        return SampledLengthOfNonFinite(k);
    }
    int exponent = 0;
    if (largest != 0) {
        std::frexp(largest, &exponent);
        if (exponent >= kChordScaleMinExponent && exponent <= kChordScaleMaxExponent) {
            exponent = 0;
        }
    }
    if (exponent == 0) {
        return SampledLengthOfFinite<kCubic>(k);
    }
    // Scaled by a power of two, which rounds every value as it would have been rounded.
    TPowerCoefficients scaled = k;
    for (TCoordinatePoint* p : {&scaled.A, &scaled.B, &scaled.C, &scaled.D}) {
        p->X = std::ldexp(p->X, -exponent);
        p->Y = std::ldexp(p->Y, -exponent);
    }
    return std::ldexp(SampledLengthOfFinite<kCubic>(scaled), exponent);
}

// The parameters of the fit measure's samples in the order it takes them: each range from its start in
// steps of 0.02 while not beyond its end (with a little room, so that the end itself is sampled).
constexpr int kMaxFitSamples = 64;
struct TFitSampleParameters {
    std::array<double, kMaxFitSamples> T{};
    // The first sample of its range: the one before lies elsewhere on the curve.
    std::array<bool, kMaxFitSamples> OpensRange{};
    int Count = 0;
};
constexpr TFitSampleParameters kFitSamples = [] {
    TFitSampleParameters samples;
    for (const auto& range : kFitSampleRanges) {
        for (int k = 0; range[0] + k * kFitSampleStep <= range[1] + 1e-9; ++k) {
            samples.T[samples.Count] = range[0] + k * kFitSampleStep;
            samples.OpensRange[samples.Count] = k == 0;
            ++samples.Count;
        }
    }
    return samples;
}();
static_assert(kFitSamples.Count == 56);

// The points of one cubic at the measure's parameters, each computed when first asked for: both
// candidate quadratics of a fit are measured against the same points.
class TCubicFitSamples {
public:
    explicit TCubicFitSamples(const TBezierCubic& aCubic) : fCubic(aCubic) {}

    const TBezierCubic& Cubic() const { return fCubic; }

    const TCoordinatePoint& Point(int aIndex) {
        for (; fComputed <= aIndex; ++fComputed) {
            fPoints[fComputed] = CubicPointAt(fCubic, kFitSamples.T[fComputed]);
        }
        return fPoints[aIndex];
    }

private:
    const TBezierCubic& fCubic;
    std::array<TCoordinatePoint, kMaxFitSamples> fPoints;
    int fComputed = 0;
};

// MeasureQuadraticFit over samples that may have been taken before.
double MeasureSampledFit(const TBezierQuadratic& aQuadratic, TCubicFitSamples& aSamples, double aLimit) {
    const TNearestPointOnBezierQuadraticResult notFound;
    double measure = 0;
    for (int i = 0; i < kFitSamples.Count && measure < aLimit; ++i) {
        const TNearestPointOnBezierQuadraticResult nearest =
            TIntersectingNearest::FindNearestPointOnBezierMargin(aQuadratic, aSamples.Point(i), 0, 1, aLimit,
                                                                 notFound);
        measure = nearest.Found ? std::max(measure, nearest.Distance) : kFailedFitMeasure;
    }
    return measure;
}

// Newton steps on the squared distance to the curve; a few reach the nearest point from a start near it.
constexpr int kNearnessNewtonSteps = 3;
// Of the bound, the quick test leaves this share and this much per unit of coordinate unused: far more
// than the rounding of the curve's points, here and in the nearest-point search, can take (that search
// lands within 1e-10 units of the nearest point at coordinates up to 20000 where its solver takes no
// shortcut).
constexpr double kNearnessRelativeSlack = 1e-6;
constexpr double kNearnessCoordinateSlack = 1e-10;

// A quick, one-sided test of whether FindNearestPointOnBezierMargin with a margin of at least the bound
// would find a point of the quadratic curve nearer than the bound, without solving its cubic equation.
// Any point of the curve within the bound of the sample proves that the nearest one is; Newton steps
// look for one. That search then finds the nearest point, but for rounding, when its solver takes no
// shortcut (SolveCubicEquationTakesNoShortcut: its roots are then exact but for rounding, and the
// clamped roots include both ends of the curve where the nearest point is an end) and when it does not
// measure the curve as its chord; where it would, the test says nothing.
class TQuadraticNearnessTest {
public:
    TQuadraticNearnessTest(const TBezierQuadratic& aQuadratic, double aBound)
        : fQuadratic(aQuadratic), fA(aQuadratic.PointA),
          fD0(TCoordinatePoint::Subtract(aQuadratic.PointB, aQuadratic.PointA)),
          fD1({aQuadratic.PointA.X - 2 * aQuadratic.PointB.X + aQuadratic.PointC.X,
               aQuadratic.PointA.Y - 2 * aQuadratic.PointB.Y + aQuadratic.PointC.Y}),
          // The cubic's coefficients as FindNearestPointOnBezierMargin forms them.
          fShortcuts(Dot(fD1, fD1), 3 * Dot(fD0, fD1)), fTwiceD0D0(2 * Dot(fD0, fD0)) {
        double scale = 1;
        for (const TCoordinatePoint* p : {&aQuadratic.PointA, &aQuadratic.PointB, &aQuadratic.PointC}) {
            scale = std::max({scale, std::fabs(p->X), std::fabs(p->Y)});
        }
        const double reach = aBound - kNearnessRelativeSlack * aBound - kNearnessCoordinateSlack * scale;
        fReachSquare = reach * reach;
        fUsable = reach > 0 && std::isfinite(fReachSquare) && std::isfinite(fTwiceD0D0) &&
                  !TIntersectingNearest::QuadraticMeasuredAsChord(aQuadratic);
        fShortcutFreeGrowth = aBound + kNearnessCoordinateSlack * scale;
        const double cover = reach - kNearnessCoordinateSlack * scale;
        fCoverSquare = cover > 0 ? cover * cover : 0;
    }

    bool Usable() const { return fUsable; }

    // True only when every point of aCubic, which shares the quadratic curve's end points, lies within
    // the bound of a point of the quadratic curve, and the search's solver takes no shortcut near the
    // curve: then every sample passes. The cubic at t is compared with the quadratic at
    // s = t + l * t * (1 - t), which stays within 0 .. 1 for l in -1 .. 1: their difference is a quartic
    // whose Bernstein coefficients are 0, b1, b2, b3, 0, so it is nowhere larger than the largest of
    // |b1|, |b2| and |b3|. l = 0 compares equal parameters; the l that matches the two curves' speeds
    // at their ends follows the cubic's parameter more closely.
    bool CoversCubic(const TBezierCubic& aCubic) const {
        const TCoordinatePoint& A = aCubic.PointA;
        const TCoordinatePoint& B = aCubic.PointB;
        const TCoordinatePoint& C = aCubic.PointC;
        const TCoordinatePoint& D = aCubic.PointD;
        // The cubic's power form beyond A: k1 t + k2 t^2 + k3 t^3.
        const TCoordinatePoint k1 = {3 * (B.X - A.X), 3 * (B.Y - A.Y)};
        const TCoordinatePoint k2 = {3 * (C.X - 2 * B.X + A.X), 3 * (C.Y - 2 * B.Y + A.Y)};
        const TCoordinatePoint k3 = {D.X - 3 * C.X + 3 * B.X - A.X, D.Y - 3 * C.Y + 3 * B.Y - A.Y};
        const auto largestCoefficient = [&](double l) {
            // The quadratic at s beyond A: 2 s d0 + s^2 d1, with s = (1 + l) t - l t^2.
            const double e1x = k1.X - 2 * (1 + l) * fD0.X;
            const double e1y = k1.Y - 2 * (1 + l) * fD0.Y;
            const double e2x = k2.X + 2 * l * fD0.X - (1 + l) * (1 + l) * fD1.X;
            const double e2y = k2.Y + 2 * l * fD0.Y - (1 + l) * (1 + l) * fD1.Y;
            const double e3x = k3.X + 2 * l * (1 + l) * fD1.X;
            const double e3y = k3.Y + 2 * l * (1 + l) * fD1.Y;
            const double b1x = e1x / 4;
            const double b1y = e1y / 4;
            const double b2x = e1x / 2 + e2x / 6;
            const double b2y = e1y / 2 + e2y / 6;
            const double b3x = 3 * e1x / 4 + e2x / 2 + e3x / 4;
            const double b3y = 3 * e1y / 4 + e2y / 2 + e3y / 4;
            return std::max({b1x * b1x + b1y * b1y, b2x * b2x + b2y * b2y, b3x * b3x + b3y * b3y});
        };
        // The rounding of the samples and of the coefficients is far below what the cover leaves of the
        // reach.
        const auto covered = [&](double l) {
            return largestCoefficient(l) * (1 + kNearnessRelativeSlack) < fCoverSquare;
        };
        if (!covered(0)) {
            // Start speed 3|AB| against 2 (1 + l) |A control|, end speed 3|CD| against 2 (1 - l) |control D|.
            const TCoordinatePoint d2 = {D.X - fA.X - fD0.X, D.Y - fA.Y - fD0.Y};
            const double start = Dot(k1, fD0) / (2 * Dot(fD0, fD0)) - 1;
            const double end = 1 - 3 * Dot({D.X - C.X, D.Y - C.Y}, d2) / (2 * Dot(d2, d2));
            const double l = (start + end) / 2;
            if (!(std::fabs(l) <= 1) || !covered(l)) {
                return false;
            }
        }
        return ShortcutFree();
    }

    // True only when the search surely finds a point within the bound of aPoint. aParameter is where on
    // the curve to start looking; it is left at the nearest parameter found.
    bool SurelyWithin(const TCoordinatePoint& aPoint, double& aParameter) const {
        double s = aParameter;
        bool within = SquaredDistance(aPoint, s) < fReachSquare;
        for (int step = 0; !within && step < kNearnessNewtonSteps; ++step) {
            s = NewtonStep(aPoint, s);
            within = SquaredDistance(aPoint, s) < fReachSquare;
        }
        aParameter = s;
        if (!within) {
            return false;
        }
        if (ShortcutFree()) {
            return true;
        }
        const TCoordinatePoint d2 = {fA.X - aPoint.X, fA.Y - aPoint.Y};
        return fShortcuts.TakesNoShortcut(fTwiceD0D0 + Dot(d2, fD1), Dot(d2, fD0));
    }

private:
    static double Dot(const TCoordinatePoint& a, const TCoordinatePoint& b) { return a.X * b.X + a.Y * b.Y; }

    // Whether the solver takes no shortcut for any point within aGrowth of the control box, which holds
    // every point the quick test can prove near (the curve lies in the box, but for rounding). The
    // equation's c and d are affine in the point: their extremes over the box lie at its corners, and
    // the sizes of their terms bound how far the search's own c and d can be from these.
    bool ShortcutFreeAround(double aGrowth) const {
        const TDoubleRect box = TIntersecting::BezierGlyfBoundingBox(fQuadratic);
        const double left = std::min(box.Left, box.Right) - aGrowth;
        const double right = std::max(box.Left, box.Right) + aGrowth;
        const double bottom = std::min(box.Top, box.Bottom) - aGrowth;
        const double top = std::max(box.Top, box.Bottom) + aGrowth;
        double cLow = std::numeric_limits<double>::infinity();
        double cHigh = -cLow;
        double dLow = cLow;
        double dHigh = cHigh;
        double sizeC = 0;
        double sizeD = 0;
        for (const TCoordinatePoint corner :
             {TCoordinatePoint{left, bottom}, TCoordinatePoint{left, top}, TCoordinatePoint{right, bottom},
              TCoordinatePoint{right, top}}) {
            const TCoordinatePoint d2 = {fA.X - corner.X, fA.Y - corner.Y};
            const double c = fTwiceD0D0 + Dot(d2, fD1);
            const double d = Dot(d2, fD0);
            cLow = std::min(cLow, c);
            cHigh = std::max(cHigh, c);
            dLow = std::min(dLow, d);
            dHigh = std::max(dHigh, d);
            sizeC = std::max(sizeC, std::fabs(d2.X * fD1.X) + std::fabs(d2.Y * fD1.Y));
            sizeD = std::max(sizeD, std::fabs(d2.X * fD0.X) + std::fabs(d2.Y * fD0.Y));
        }
        const double slackC = kNearnessCoordinateSlack * (fTwiceD0D0 + sizeC);
        const double slackD = kNearnessCoordinateSlack * sizeD;
        return fShortcuts.TakesNoShortcutThroughout(cLow - slackC, cHigh + slackC, dLow - slackD,
                                                    dHigh + slackD);
    }

    double SquaredDistance(const TCoordinatePoint& aPoint, double s) const {
        const double rx = fA.X + s * (2 * fD0.X + s * fD1.X) - aPoint.X;
        const double ry = fA.Y + s * (2 * fD0.Y + s * fD1.Y) - aPoint.Y;
        return rx * rx + ry * ry;
    }

    // A Newton step on the squared distance |Q(s) - P|^2, kept within the curve.
    double NewtonStep(const TCoordinatePoint& aPoint, double s) const {
        const double rx = fA.X + s * (2 * fD0.X + s * fD1.X) - aPoint.X;
        const double ry = fA.Y + s * (2 * fD0.Y + s * fD1.Y) - aPoint.Y;
        // v is half the tangent; g and h are the first and second derivative of |Q(s) - P|^2 / 4.
        const double vx = fD0.X + s * fD1.X;
        const double vy = fD0.Y + s * fD1.Y;
        const double vv = vx * vx + vy * vy;
        const double g = rx * vx + ry * vy;
        const double full = 2 * vv + (rx * fD1.X + ry * fD1.Y);
        // Near the centre of curvature the full second derivative stalls or turns the step round.
        const double h = full > 0.5 * vv ? full : 2 * vv;
        return h > 0 ? std::clamp(s - g / h, 0.0, 1.0) : s;
    }

    TBezierQuadratic fQuadratic;
    TCoordinatePoint fA;
    TCoordinatePoint fD0;
    TCoordinatePoint fD1;
    TCubicShortcutTest fShortcuts;
    double fTwiceD0D0 = 0;
    double fReachSquare = 0;
    bool fUsable = false;
    // No point near the curve makes the search's solver take a shortcut; worked out when first asked,
    // as a fit rejected at its first sample never asks.
    bool ShortcutFree() const {
        if (fShortcutFree < 0) {
            fShortcutFree = ShortcutFreeAround(fShortcutFreeGrowth) ? 1 : 0;
        }
        return fShortcutFree == 1;
    }

    double fShortcutFreeGrowth = 0;
    mutable int8_t fShortcutFree = -1;
    double fCoverSquare = 0;
};

// Whether MeasureSampledFit(aQuadratic, aSamples, aLimit) is below 10, the measure itself not needed.
// A sample's distance matters to that only where the sample is not found (9999) or its distance reaches
// the limit (which ends the measure): a sample nearer than both the limit and 10 changes neither, and
// the result stays below 10 exactly when it would have. So the samples the quick test proves that near
// are passed over, and every other one is measured as MeasureQuadraticFit measures it: the decision is
// the same, the cubic equations of most samples are never solved.
bool SampledFitAccepted(const TBezierQuadratic& aQuadratic, TCubicFitSamples& aSamples, double aLimit) {
    const TQuadraticNearnessTest nearness(aQuadratic, std::min(aLimit, kMaxAcceptedFitError));
    if (!nearness.Usable()) {
        return MeasureSampledFit(aQuadratic, aSamples, aLimit) < kMaxAcceptedFitError;
    }
    if (nearness.CoversCubic(aSamples.Cubic())) {
        return true;
    }
    const TNearestPointOnBezierQuadraticResult notFound;
    double measure = 0;
    // The nearest parameter of the sample before and how far it moved: the next one starts beyond it.
    double parameter = 0;
    double advance = 0;
    for (int i = 0; i < kFitSamples.Count && measure < aLimit; ++i) {
        if (kFitSamples.OpensRange[i]) {
            parameter = kFitSamples.T[i];
            advance = 0;
        }
        const TCoordinatePoint& sample = aSamples.Point(i);
        double nearest = std::clamp(parameter + advance, 0.0, 1.0);
        if (!nearness.SurelyWithin(sample, nearest)) {
            const TNearestPointOnBezierQuadraticResult measured =
                TIntersectingNearest::FindNearestPointOnBezierMargin(aQuadratic, sample, 0, 1, aLimit,
                                                                     notFound);
            measure = measured.Found ? std::max(measure, measured.Distance) : kFailedFitMeasure;
            if (measured.Found) {
                nearest = measured.TPossible;
            }
        }
        advance = nearest - parameter;
        parameter = nearest;
    }
    return measure < kMaxAcceptedFitError;
}

struct TFitJudgement {
    bool Accepted = false;
    double Error = 0; // measured only when asked for
};

TFitJudgement JudgeQuadraticFit(const TBezierQuadratic& aQuadratic, TCubicFitSamples& aSamples,
                                double aTolerance, bool aWithError) {
    if (aWithError) {
        const double error = MeasureSampledFit(aQuadratic, aSamples, aTolerance);
        return {error < kMaxAcceptedFitError, error};
    }
    return {SampledFitAccepted(aQuadratic, aSamples, aTolerance), 0};
}

// FitQuadraticToCubic; without aWithError the result's Error is left 0, which the piece searches do not
// read.
TQuadraticFitResult FitQuadratic(const TBezierCubic& aCubic, double aTolerance, bool aWithError) {
    const TCoordinatePoint& A = aCubic.PointA;
    const TCoordinatePoint& B = aCubic.PointB;
    const TCoordinatePoint& C = aCubic.PointC;
    const TCoordinatePoint& D = aCubic.PointD;
    TCubicFitSamples samples(aCubic);

    TQuadraticFitResult result;
    if (!TIntersecting::SamePointEx(A, B) && !TIntersecting::SamePointEx(D, C)) {
        // The crossing of the end tangents keeps both tangent directions; for coinciding tangents the
        // crossing test gives D.
        TCoordinatePoint crossing;
        if (TIntersecting::IntersectingFullLines(LineDouble(A, B), LineDouble(D, C), crossing)) {
            const TFitJudgement judgement =
                JudgeQuadraticFit({A, crossing, D}, samples, aTolerance, aWithError);
            if (judgement.Accepted) {
                result.Accepted = true;
                result.ControlPoint = crossing;
                result.Error = judgement.Error;
                return result;
            }
        }
    }
    const TCoordinatePoint keepsStart = WeightedPointSum(B, 1.5, A, -0.5);
    const TCoordinatePoint keepsEnd = WeightedPointSum(C, 1.5, D, -0.5);
    TCoordinatePoint control = MidPoint(keepsStart, keepsEnd);
    const double polygon = TCoordinatePoint::DistanceTo(A, B) + TCoordinatePoint::DistanceTo(B, C) +
                           TCoordinatePoint::DistanceTo(C, D);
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
    const TFitJudgement judgement = JudgeQuadraticFit({A, control, D}, samples, aTolerance, aWithError);
    result.ControlPoint = control;
    if (judgement.Accepted) {
        result.Accepted = true;
        result.Error = judgement.Error;
    }
    return result;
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
        const TQuadraticFitResult fit = FitQuadratic(piece, aTolerance, false);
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
    double roots[2];
    const int32_t count = SolveQuadraticEquationInto(a, b, c, roots);
    for (int32_t k = 0; k < count; ++k) {
        aSolutions.Add(roots[k]);
    }
    return count > 0;
}

int32_t SolveQuadraticEquationInto(double a, double b, double c, double (&aRoots)[2]) {
    int32_t count = 0;
    const auto isZero = [](double x) { return std::fabs(x) <= kCoefficientZero; };
    const auto add = [&aRoots, &count](double root) {
        if (!std::isfinite(root)) {
            return false;
        }
        aRoots[count++] = root;
        return true;
    };
    if (isZero(a)) {
        if (!isZero(b)) {
            add(-c / b);
        }
        return count;
    }
    const double h = b / 2;
    const double discriminant = h * h - a * c;
    if (!(discriminant >= 0)) {
        return count;
    }
    // Adding numbers of the same sign: no cancellation; the other root follows from the product c/a.
    const double q = h < 0 ? -(h - std::sqrt(discriminant)) : -(h + std::sqrt(discriminant));
    add(q / a);
    if (!isZero(q)) {
        add(c / q);
    }
    return count;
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
    return SampledLength<false>(
        {{0, 0}, {A.X - 2 * B.X + C.X, A.Y - 2 * B.Y + C.Y}, WeightedPointSum(B, 2, A, -2), A});
}

double CubicCurveLength(const TBezierCubic& aBezier) {
    const TCoordinatePoint& A = aBezier.PointA;
    const TCoordinatePoint& B = aBezier.PointB;
    const TCoordinatePoint& C = aBezier.PointC;
    const TCoordinatePoint& D = aBezier.PointD;
    return SampledLength<true>({{D.X - 3 * C.X + 3 * B.X - A.X, D.Y - 3 * C.Y + 3 * B.Y - A.Y},
                                {3 * C.X - 6 * B.X + 3 * A.X, 3 * C.Y - 6 * B.Y + 3 * A.Y},
                                WeightedPointSum(B, 3, A, -3),
                                A});
}

TBezierCubic QuadraticToCubicBezier(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                    const TCoordinatePoint& P2) {
    return {P0,
            {(2 * P1.X + P0.X) / 3, (2 * P1.Y + P0.Y) / 3},
            {(2 * P1.X + P2.X) / 3, (2 * P1.Y + P2.Y) / 3},
            P2};
}

double MeasureQuadraticFit(const TBezierQuadratic& aQuadratic, const TBezierCubic& aCubic, double aLimit) {
    TCubicFitSamples samples(aCubic);
    return MeasureSampledFit(aQuadratic, samples, aLimit);
}

TQuadraticFitResult FitQuadraticToCubic(const TBezierCubic& aCubic, double aTolerance) {
    CheckApproximationTolerance(aTolerance);
    return FitQuadratic(aCubic, aTolerance, true);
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
