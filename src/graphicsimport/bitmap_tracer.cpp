#include "graphicsimport/bitmap_tracer.h"

#include "fontdata/records/line_double.h"
#include "foundation/colors.h"
#include "geometry/integer_grid.h"
#include "geometry/plane_geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#include <immintrin.h>
#define QM_TRACER_HAS_AVX2_WALK 1
#endif

namespace qm {

namespace {

// Corner bits of an ink pixel's code (the code is 1 plus its boundary corners), by corner state:
// 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
constexpr int32_t kCornerBits[4] = {2, 8, 32, 128};

// The smoothing kernels, indexed [dy + 2][dx + 2]; the 3 x 3 one uses its inner cells only.
constexpr int32_t kSmoothKernel1[5][5] = {
    {0, 0, 0, 0, 0}, {0, 1, 2, 1, 0}, {0, 2, 5, 2, 0}, {0, 1, 2, 1, 0}, {0, 0, 0, 0, 0}};
constexpr int32_t kSmoothKernel2[5][5] = {
    {1, 2, 4, 2, 1}, {2, 4, 6, 4, 2}, {4, 6, 8, 6, 4}, {2, 4, 6, 4, 2}, {1, 2, 4, 2, 1}};

// The eight neighbours of the control-point search, in the order they are tried.
constexpr int32_t kSearchDirections[8][2] = {{1, 1},  {0, 1},  {1, 0},  {-1, 1},
                                             {1, -1}, {-1, 0}, {0, -1}, {-1, -1}};

// x rounded to the nearest integer, ties to even, kept as a double.
double RoundHalfEven(double x) {
    return std::nearbyint(x);
}

// aValue reduced into 0 .. aCount - 1. The indexes of a contour walk are at most one turn away, so the
// division is seldom needed.
inline int64_t Modulo(int64_t aValue, int64_t aCount) {
    if (aValue >= 0) {
        if (aValue < aCount) {
            return aValue;
        }
        if (aValue < 2 * aCount) {
            return aValue - aCount;
        }
    } else if (aValue >= -aCount) {
        return aValue + aCount;
    }
    const int64_t r = aValue % aCount;
    return r < 0 ? r + aCount : r;
}

// One axis of a resampling: for every target index the source indexes it reads and their weights.
struct TAxisTaps {
    std::vector<int32_t> fFirst; // per target index: its first tap in fSource / fWeight
    std::vector<int32_t> fSource;
    std::vector<float> fWeight;
};

TAxisTaps AxisTaps(int32_t aSource, int32_t aTarget) {
    TAxisTaps taps;
    taps.fFirst.reserve(static_cast<size_t>(aTarget) + 1);
    const double scale = static_cast<double>(aSource) / aTarget;
    for (int32_t d = 0; d < aTarget; ++d) {
        taps.fFirst.push_back(static_cast<int32_t>(taps.fSource.size()));
        if (aTarget >= aSource) {
            // Bilinear between the two source pixels around the target pixel's centre.
            const double position = (d + 0.5) * scale - 0.5;
            const double below = std::floor(position);
            const double fraction = position - below;
            const int32_t i0 = std::clamp(static_cast<int32_t>(below), 0, aSource - 1);
            const int32_t i1 = std::clamp(static_cast<int32_t>(below) + 1, 0, aSource - 1);
            taps.fSource.push_back(i0);
            taps.fWeight.push_back(static_cast<float>(1 - fraction));
            if (fraction > 0) {
                taps.fSource.push_back(i1);
                taps.fWeight.push_back(static_cast<float>(fraction));
            }
        } else {
            // The average of the source area the target pixel covers.
            const double from = d * scale;
            const double to = (d + 1) * scale;
            const int32_t last = std::min(aSource - 1, static_cast<int32_t>(std::ceil(to)) - 1);
            for (int32_t i = static_cast<int32_t>(std::floor(from)); i <= last; ++i) {
                const double overlap = std::min<double>(i + 1, to) - std::max<double>(i, from);
                if (overlap > 0) {
                    taps.fSource.push_back(i);
                    taps.fWeight.push_back(static_cast<float>(overlap / scale));
                }
            }
        }
    }
    taps.fFirst.push_back(static_cast<int32_t>(taps.fSource.size()));
    return taps;
}

uint32_t ChannelByte(float aValue, uint32_t aLimit) {
    const float rounded = std::nearbyint(aValue);
    return rounded <= 0 ? 0 : std::min(aLimit, static_cast<uint32_t>(rounded));
}

// A pixel contour as plain coordinates and break marks, for the passes that read it many times.
struct TPixelContour {
    std::vector<int32_t> fX;
    std::vector<int32_t> fY;
    std::vector<uint8_t> fMarked;

    explicit TPixelContour(const TContour& aContour) {
        const int32_t n = aContour.Count();
        fX.resize(static_cast<size_t>(n));
        fY.resize(static_cast<size_t>(n));
        fMarked.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const TTrueTypePoint* point = aContour.Items(i);
            fX[static_cast<size_t>(i)] = static_cast<int32_t>(point->Coordinate.X);
            fY[static_cast<size_t>(i)] = static_cast<int32_t>(point->Coordinate.Y);
            const auto* advanced = dynamic_cast<const TAdvancedTrueTypePoint*>(point);
            fMarked[static_cast<size_t>(i)] = advanced != nullptr && advanced->IsOncurve ? 1 : 0;
        }
    }
    int32_t Count() const { return static_cast<int32_t>(fX.size()); }
};

// The break points of one coordinate of a pixel contour: the ends of the long runs of equal value, or
// one point inside a short run between longer ones.
void MarkBreakPointsOfCoordinate(const std::vector<int32_t>& aCoordinate, std::vector<uint8_t>& aMarked) {
    const int64_t n = static_cast<int64_t>(aCoordinate.size());
    auto at = [&](int64_t i) { return aCoordinate[static_cast<size_t>(Modulo(i, n))]; };
    auto mark = [&](int64_t i) { aMarked[static_cast<size_t>(Modulo(i, n))] = 1; };
    int64_t i = 0;
    int64_t loopStart = 0;
    bool first = true;
    do {
        if (at(i - 1) == at(i)) {
            ++i;
            continue;
        }
        // Point i starts a run of equal value e, after a point of value c; the two values differ, so
        // the run ends within the contour.
        const int32_t c = at(i - 1);
        const int32_t e = at(i);
        int64_t f = i + 1;
        while (at(f) == e) {
            ++f;
        }
        const int32_t g = at(f);
        if (first) {
            loopStart = i;
            first = false;
        }
        const int64_t l = f - 1;
        const int64_t m = Modulo(l - i, n);
        if (c == g || m > 3) {
            int64_t t = 0;
            while (t < n && at(i - 1 - t) == c) {
                ++t;
            }
            int64_t v = 0;
            while (v < n && at(f + v) == g) {
                ++v;
            }
            if (c == g || static_cast<double>(t) / m < 0.2 || static_cast<double>(v) / m < 0.2) {
                const int64_t a = (3 * t - 3) / 2;
                const int64_t b = (3 * v - 3) / 2;
                if (m < a + b) {
                    mark(i + ((3 * m * t) / 2) / (a + b));
                } else {
                    mark(i + a);
                    mark(l - b);
                }
            }
        }
        i = f;
    } while (Modulo(i, n) != loopStart);
}

// One trial curve of the segment error, B(u) = A u^2 + Bv u + P0, and the points it is measured against.
struct TCurveWalk {
    TCoordinatePoint fP0;
    double fAX = 0;
    double fAY = 0;
    double fBX = 0;
    double fBY = 0;
    // The parameter grid: samples B(j du) for j = 0 .. fSamples - 1, made into fCurveX and fCurveY (room
    // for whole blocks of kCurveSampleBlock) as the walk gets to them.
    double fDu = 0;
    int64_t fSamples = 0;
    double* fCurveX = nullptr;
    double* fCurveY = nullptr;
    // The walked points and the weights of their distances.
    const double* fWalkX = nullptr;
    const double* fWalkY = nullptr;
    const double* fWalkWeight = nullptr;
    size_t fWalked = 0;
    // A weighted sum beyond this cuts the trial short.
    double fCutOff = 0;
};

struct TWalkSums {
    double fSum = 0;
    double fMaxD = -1;
    double fMaxRun = 0;
};

constexpr int64_t kCurveSampleBlock = 32;

namespace walk_baseline {
#include "graphicsimport/segment_walk.inc"
} // namespace walk_baseline

#if defined(QM_TRACER_HAS_AVX2_WALK)
// The same walk with four samples to an operation where the processor has AVX2 (never fused
// multiply-adds: the sums stay those of the baseline, bit for bit).
#pragma GCC push_options
#pragma GCC target("avx2")
namespace walk_avx2 {
#define QM_TRACER_WALK_AVX2 1
#include "graphicsimport/segment_walk.inc"
#undef QM_TRACER_WALK_AVX2
} // namespace walk_avx2
#pragma GCC pop_options
#endif

bool WalkCurve(const TCurveWalk& aCurve, TWalkSums& aSums) {
#if defined(QM_TRACER_HAS_AVX2_WALK)
    // QM_TRACER_BASELINE_WALK in the environment takes the baseline walk everywhere (the tests check
    // that it traces the same contours).
    static const bool avx2 =
        __builtin_cpu_supports("avx2") && std::getenv("QM_TRACER_BASELINE_WALK") == nullptr;
    if (avx2) {
        return walk_avx2::WalkCurve(aCurve, aSums);
    }
#endif
    return walk_baseline::WalkCurve(aCurve, aSums);
}

// The control-point search of one segment of a pixel contour (coordinates in working pixels).
class TSegmentFitter {
public:
    TSegmentFitter(const TPixelContour& aContour, int32_t aSmoothFilter)
        : fContour(aContour), fN(aContour.Count()), fMaxDeviation(aSmoothFilter / 4.0 + 1.45) {}

    // The fit from point a to point b.
    TSegmentFit FitSegment(int64_t a, int64_t b) const {
        const TCoordinatePoint p0 = Point(a);
        const TCoordinatePoint p2 = Point(b);
        const TLineDouble chord{p0, p2};
        // The distance of a point to the chord as TIntersecting::DistancePointToLine takes it, with the
        // line's equation solved once for the walk (from an unnormalised rectangle (x1, y1, x2, y2), the
        // form the equation reads).
        double slope = 0;
        double intercept = 0;
        bool vertical = false;
        TDoubleRect::LineEquation({chord.x1(), chord.y1(), chord.x2(), chord.y2()}, slope, intercept,
                                  vertical);
        const double root = std::sqrt(slope * slope + 1);
        const double offset = intercept / root;
        double d = 0;
        TCoordinatePoint farthest = p0;
        int64_t j = Modulo(a + 1, fN);
        const int64_t stop = Modulo(b, fN);
        do {
            const TCoordinatePoint p{static_cast<double>(fContour.fX[static_cast<size_t>(j)]),
                                     static_cast<double>(fContour.fY[static_cast<size_t>(j)])};
            const double distance =
                vertical ? std::fabs(p.X - chord.x1()) : std::fabs(offset + (slope * p.X - p.Y) / root);
            if (distance > d) {
                d = distance;
                farthest = p;
            }
            j = j + 1 == fN ? 0 : j + 1;
        } while (j != stop);
        TSegmentFit result;
        if (d <= 0) {
            result.IsStraight = true;
            result.ControlPoint = {RoundHalfEven(p0.X), RoundHalfEven(p0.Y)};
            result.Valid = true;
            return result;
        }
        if (Modulo(a, fN) == stop || FarFromBox(a, b)) {
            return result;
        }
        double step = (static_cast<double>(Modulo(b - a, fN)) + 1) / 2;
        TCoordinatePoint c{RoundHalfEven(farthest.X), RoundHalfEven(farthest.Y)};
        fTried.clear();
        PrepareWalk(a, b);
        TSegmentFit best = TriedSegmentError(a, b, c, std::numeric_limits<double>::infinity());
        do {
            const TCoordinatePoint centre = c;
            for (const auto& direction : kSearchDirections) {
                const TCoordinatePoint candidate{centre.X + step * direction[0],
                                                 centre.Y + step * direction[1]};
                const TSegmentFit fit = TriedSegmentError(a, b, candidate, best.Error);
                if (fit.Error < best.Error) {
                    best = fit;
                    c = candidate;
                }
            }
            step = step / 2;
        } while (step >= 0.2);
        best.Valid = !(best.Error > 0.45 || best.MaxDeviation > fMaxDeviation || best.MaxRun > 500);
        return best;
    }

    TCoordinatePoint Point(int64_t aIndex) const {
        const size_t i = static_cast<size_t>(Modulo(aIndex, fN));
        return {static_cast<double>(fContour.fX[i]), static_cast<double>(fContour.fY[i])};
    }

private:
    // Some walked point lies farther from the box spanned by the ends than the largest deviation a valid
    // fit allows: every curve the search can try lies in that box (its control point is clamped into
    // it), so no fit of the segment is valid. (A small margin covers the rounding of the sampled curve.)
    bool FarFromBox(int64_t a, int64_t b) const {
        const TCoordinatePoint p0 = Point(a);
        const TCoordinatePoint p2 = Point(b);
        const double left = std::min(p0.X, p2.X);
        const double right = std::max(p0.X, p2.X);
        const double bottom = std::min(p0.Y, p2.Y);
        const double top = std::max(p0.Y, p2.Y);
        const double limit = fMaxDeviation + 1e-9;
        const int64_t stop = Modulo(b, fN);
        int64_t j = Modulo(a + 1, fN);
        do {
            const double x = fContour.fX[static_cast<size_t>(j)];
            const double y = fContour.fY[static_cast<size_t>(j)];
            const double dx = x < left ? left - x : x > right ? x - right : 0;
            const double dy = y < bottom ? bottom - y : y > top ? y - top : 0;
            if (dx * dx + dy * dy > limit) {
                return true;
            }
            j = j + 1 == fN ? 0 : j + 1;
        } while (j != stop);
        return false;
    }

    // SegmentError, remembered by the clamped control point: candidates clamped onto the same point give
    // the same result. A result cut short at a limit stays valid as "not better" for the later calls,
    // whose limits are never higher.
    TSegmentFit TriedSegmentError(int64_t a, int64_t b, TCoordinatePoint c, double aLimit) const {
        const TCoordinatePoint clamped = Clamped(a, b, c);
        for (const auto& [point, fit] : fTried) {
            if (point.X == clamped.X && point.Y == clamped.Y) {
                return fit;
            }
        }
        const TSegmentFit fit = SegmentError(a, b, clamped, aLimit);
        fTried.emplace_back(clamped, fit);
        return fit;
    }

    // C clamped into the box spanned by the ends, its limits rounded.
    TCoordinatePoint Clamped(int64_t a, int64_t b, TCoordinatePoint c) const {
        const TCoordinatePoint p0 = Point(a);
        const TCoordinatePoint p2 = Point(b);
        c.X = std::clamp(c.X, RoundHalfEven(std::min(p0.X, p2.X)), RoundHalfEven(std::max(p0.X, p2.X)));
        c.Y = std::clamp(c.Y, RoundHalfEven(std::min(p0.Y, p2.Y)), RoundHalfEven(std::max(p0.Y, p2.Y)));
        return c;
    }

    // The walk of SegmentError from a to b as plain arrays: the points between the ends, or the whole
    // contour from b on when they are neighbours; each with the weight of its distance.
    void PrepareWalk(int64_t a, int64_t b) const {
        const int64_t start = Modulo(a, fN);
        const int64_t stop = Modulo(b, fN);
        // The points start + 1 .. stop - 1, or all of them from stop on when the ends are neighbours.
        const int64_t count = Modulo(stop - start - 1, fN) == 0 ? fN : Modulo(stop - start - 1, fN);
        fWalkX.resize(static_cast<size_t>(count));
        fWalkY.resize(static_cast<size_t>(count));
        fWalkWeight.resize(static_cast<size_t>(count));
        int64_t j = Modulo(start + 1, fN);
        for (int64_t i = 0; i < count; ++i) {
            fWalkX[static_cast<size_t>(i)] = fContour.fX[static_cast<size_t>(j)];
            fWalkY[static_cast<size_t>(i)] = fContour.fY[static_cast<size_t>(j)];
            // One step from an end weighs 3, two steps 2 (the steps from start are i + 1, those before
            // stop count - i).
            const int64_t fromStart = Modulo(i + 1, fN);
            const int64_t beforeEnd = Modulo(count - i, fN);
            fWalkWeight[static_cast<size_t>(i)] = fromStart == 1 || beforeEnd == 1   ? 3
                                                  : fromStart == 2 || beforeEnd == 2 ? 2
                                                                                     : 1;
            j = j + 1 == fN ? 0 : j + 1;
        }
    }

    // The weighted mean squared distance of the walked points (PrepareWalk) from the quadratic
    // (P0, C, P2). The sum of the distances only grows, so a candidate stops as soon as its error can no
    // longer fall below aLimit (its Error is then infinite).
    TSegmentFit SegmentError(int64_t a, int64_t b, TCoordinatePoint c, double aLimit) const {
        const TCoordinatePoint p0 = Point(a);
        const TCoordinatePoint p2 = Point(b);
        c = Clamped(a, b, c);

        const size_t walked = fWalkX.size();
        const double denominator = static_cast<double>(walked + 1) * static_cast<double>(walked + 1);
        // A sum beyond this gives an error above aLimit however the rounding goes.
        const double cutOff = aLimit * denominator * (1 + 1e-12);

        const double length =
            RoundHalfEven(std::hypot(p0.X - c.X, p0.Y - c.Y) + std::hypot(c.X - p2.X, c.Y - p2.Y));
        const double steps = std::min(5 * length + 101, 1000.0);
        const double du = 1 / steps;

        // B(u) - T = A u^2 + Bv u + (P0 - T) for the curve's point B(u) and a target T.
        const double ax = p0.X - 2 * c.X + p2.X;
        const double ay = p0.Y - 2 * c.Y + p2.Y;
        const double bx = 2 * (c.X - p0.X);
        const double by = 2 * (c.Y - p0.Y);

        // The samples of the curve on its parameter grid j du; the nearest point of a target is searched
        // among them from the previous target's sample on.
        // They are made as the search gets to them, a block at a time: a candidate cut short needs only
        // the first ones.
        int64_t samples = static_cast<int64_t>(steps);
        while (samples > 0 && static_cast<double>(samples) * du > 1) {
            --samples;
        }
        while (static_cast<double>(samples + 1) * du <= 1) {
            ++samples;
        }
        ++samples;
        constexpr int64_t kBlock = kCurveSampleBlock;
        const size_t capacity = static_cast<size_t>((samples + kBlock - 1) / kBlock * kBlock);
        if (fCurveX.size() < capacity) {
            fCurveX.resize(capacity);
            fCurveY.resize(capacity);
        }
        TCurveWalk curve;
        curve.fP0 = p0;
        curve.fAX = ax;
        curve.fAY = ay;
        curve.fBX = bx;
        curve.fBY = by;
        curve.fDu = du;
        curve.fSamples = samples;
        curve.fCurveX = fCurveX.data();
        curve.fCurveY = fCurveY.data();
        curve.fWalkX = fWalkX.data();
        curve.fWalkY = fWalkY.data();
        curve.fWalkWeight = fWalkWeight.data();
        curve.fWalked = walked;
        curve.fCutOff = cutOff;
        TWalkSums sums;
        if (!WalkCurve(curve, sums)) {
            TSegmentFit worse;
            worse.Error = std::numeric_limits<double>::infinity();
            return worse;
        }

        TSegmentFit result;
        result.IsStraight = (p0.X == c.X && c.X == p2.X) || (p0.Y == c.Y && c.Y == p2.Y);
        result.ControlPoint = c;
        result.Error = sums.fSum / denominator;
        result.MaxDeviation = sums.fMaxD;
        result.MaxRun = sums.fMaxRun;
        return result;
    }

    const TPixelContour& fContour;
    mutable std::vector<std::pair<TCoordinatePoint, TSegmentFit>> fTried;
    // The samples B(j du), j = 0 .. while j du <= 1, of the curve SegmentError measures against.
    mutable std::vector<double> fCurveX;
    mutable std::vector<double> fCurveY;
    // The walk of the segment being fitted, from PrepareWalk.
    mutable std::vector<double> fWalkX;
    mutable std::vector<double> fWalkY;
    mutable std::vector<double> fWalkWeight;
    int64_t fN;
    double fMaxDeviation;
};

} // namespace

void ScaleBitmapSmooth(const TCanvasBitmap& aSource, TCanvasBitmap& aTarget, int32_t aWidth,
                       int32_t aHeight) {
    aTarget.SetSize(aWidth, aHeight);
    if (aSource.IsEmpty() || aTarget.IsEmpty()) {
        return;
    }
    if (aSource.HasSize(aWidth, aHeight)) {
        for (int32_t y = 0; y < aHeight; ++y) {
            std::copy_n(aSource.ScanLine(y), aWidth, aTarget.ScanLine(y));
        }
        return;
    }
    const int32_t sourceWidth = aSource.Width();
    const int32_t sourceHeight = aSource.Height();
    const TAxisTaps across = AxisTaps(sourceWidth, aWidth);
    const TAxisTaps down = AxisTaps(sourceHeight, aHeight);
    // Rows of the source resampled across, four premultiplied channels per pixel.
    std::vector<float> rows(static_cast<size_t>(sourceHeight) * static_cast<size_t>(aWidth) * 4);
    for (int32_t y = 0; y < sourceHeight; ++y) {
        const TBitmapPixel* source = aSource.ScanLine(y);
        float* row = rows.data() + static_cast<size_t>(y) * static_cast<size_t>(aWidth) * 4;
        for (int32_t x = 0; x < aWidth; ++x) {
            float channels[4] = {0, 0, 0, 0};
            for (int32_t t = across.fFirst[static_cast<size_t>(x)];
                 t < across.fFirst[static_cast<size_t>(x) + 1]; ++t) {
                const TBitmapPixel pixel = source[across.fSource[static_cast<size_t>(t)]];
                const float weight = across.fWeight[static_cast<size_t>(t)];
                for (int32_t k = 0; k < 4; ++k) {
                    channels[k] += weight * static_cast<float>((pixel >> (8 * k)) & 0xFF);
                }
            }
            std::copy_n(channels, 4, row + static_cast<size_t>(x) * 4);
        }
    }
    for (int32_t y = 0; y < aHeight; ++y) {
        TBitmapPixel* target = aTarget.ScanLine(y);
        for (int32_t x = 0; x < aWidth; ++x) {
            float channels[4] = {0, 0, 0, 0};
            for (int32_t t = down.fFirst[static_cast<size_t>(y)]; t < down.fFirst[static_cast<size_t>(y) + 1];
                 ++t) {
                const float* pixel =
                    rows.data() +
                    (static_cast<size_t>(down.fSource[static_cast<size_t>(t)]) * aWidth + x) * 4;
                const float weight = down.fWeight[static_cast<size_t>(t)];
                for (int32_t k = 0; k < 4; ++k) {
                    channels[k] += weight * pixel[k];
                }
            }
            // A premultiplied colour channel never exceeds alpha.
            const uint32_t alpha = ChannelByte(channels[3], 255);
            target[x] = (alpha << 24) | (ChannelByte(channels[2], alpha) << 16) |
                        (ChannelByte(channels[1], alpha) << 8) | ChannelByte(channels[0], alpha);
        }
    }
}

TBitmapToContours::TBitmapToContours()
    : TProgressThreadEx(u"TBitmapToContours"), fContours(std::make_unique<TOutlineContours>()),
      ThePreviewBitmap2(std::make_unique<TCanvasBitmap>()),
      FConversionBitmapOrg(std::make_unique<TCanvasBitmap>()) {}

TBitmapToContours::~TBitmapToContours() {
    StopThread();
}

bool TBitmapToContours::StopRequested() const {
    return Terminated() || Aborted();
}

size_t TBitmapToContours::CellIndex(int32_t x, int32_t y) const {
    return static_cast<size_t>(y + 1) * static_cast<size_t>(fSourceWidth + 2) + static_cast<size_t>(x + 1);
}

std::unique_ptr<TDynamicIntegerArray> TBitmapToContours::NewGrid() const {
    auto grid = std::make_unique<TDynamicIntegerArray>(fSourceHeight + 2, fSourceWidth + 2, 0);
    grid->SetAllowOutOfBoundingBox(true);
    return grid;
}

void TBitmapToContours::PrepareGrid() {
    TheDynamicIntegerArray.reset();
    const TCanvasBitmap& input = *FConversionBitmapOrg;
    fSourceWidth = RoundToInt(fResize * input.Width());
    fSourceHeight = RoundToInt(fResize * input.Height());
    if (fSourceWidth == 0 || fSourceHeight == 0) {
        return;
    }
    TheDynamicIntegerArray = NewGrid();
    if (input.HasSize(fSourceWidth, fSourceHeight)) {
        LoadGreyLevels(input);
        return;
    }
    TCanvasBitmap scaled;
    ScaleBitmapSmooth(input, scaled, fSourceWidth, fSourceHeight);
    LoadGreyLevels(scaled);
}

void TBitmapToContours::Init() {
    fInitFailed = false;
    try {
        PrepareGrid();
    } catch (...) {
        // The work reports the failure: Init runs on the caller's thread, outside the error handling of
        // the work.
        TheDynamicIntegerArray.reset();
        fInitFailed = true;
    }
}

void TBitmapToContours::ExecuteWithoutMultiThreadingEx() {
    Init();
    ExecuteDirect();
}

void TBitmapToContours::LoadGreyLevels(const TCanvasBitmap& aScaled) {
    int32_t* cells = TheDynamicIntegerArray->Cells();
    const auto greyOf = [&](TBitmapPixel aPixel) {
        const int32_t grey = ArgbLuminanceOnWhite(UnpremultiplyPixel(aPixel));
        return FInvertBitmap ? 255 - grey : grey;
    };
    // Pictures hold long runs of one colour (ink and paper above all) and, along the edges of the ink,
    // a few hundred others: the last pixel value is remembered with its grey level, and the others met
    // in a small table of their own (each slot starts as the transparent pixel 0).
    constexpr size_t kSlots = 256;
    TBitmapPixel keys[kSlots];
    int32_t greys[kSlots];
    const int32_t transparentGrey = greyOf(0);
    std::fill(std::begin(keys), std::end(keys), TBitmapPixel{0});
    std::fill(std::begin(greys), std::end(greys), transparentGrey);
    TBitmapPixel last = 0;
    int32_t lastGrey = transparentGrey;
    for (int32_t y = 0; y < fSourceHeight; ++y) {
        const TBitmapPixel* const row = aScaled.ScanLine(y);
        int32_t* const out = cells + CellIndex(0, y);
        for (int32_t x = 0; x < fSourceWidth; ++x) {
#if defined(__SSE2__)
            // Four pixels at once where they repeat the last one.
            if ((x & 3) == 0 && x + 4 <= fSourceWidth) {
                const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                const __m128i same = _mm_cmpeq_epi32(four, _mm_set1_epi32(static_cast<int32_t>(last)));
                if (_mm_movemask_epi8(same) == 0xFFFF) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_set1_epi32(lastGrey));
                    x += 3;
                    continue;
                }
            }
#endif
            const TBitmapPixel pixel = row[x];
            if (pixel != last) {
                const size_t slot = static_cast<uint32_t>(pixel * 0x9E3779B1u) >> 24;
                if (keys[slot] != pixel) {
                    keys[slot] = pixel;
                    greys[slot] = greyOf(pixel);
                }
                last = pixel;
                lastGrey = greys[slot];
            }
            out[x] = lastGrey;
        }
    }
}

template <class TFunction> void TBitmapToContours::ForEachCell(TFunction aFunction) {
    int32_t* cells = TheDynamicIntegerArray->Cells();
    for (int32_t y = 0; y < fSourceHeight; ++y) {
        int32_t* row = cells + CellIndex(0, y);
        for (int32_t x = 0; x < fSourceWidth; ++x) {
            row[x] = aFunction(row[x]);
        }
    }
}

void TBitmapToContours::ApplyThreshold() {
    const int32_t threshold = FInvertBitmap ? 255 - FThreshold : FThreshold;
    ForEachCell([threshold](int32_t aValue) { return aValue > threshold ? 255 : 0; });
}

void TBitmapToContours::ThresholdAndSmooth() {
    if (FSmoothFilter == 0) {
        // The threshold and the ink test in one pass: a value above the threshold becomes 255 and then
        // background, any other value 0 and then ink.
        const int32_t threshold = FInvertBitmap ? 255 - FThreshold : FThreshold;
        int32_t* cells = TheDynamicIntegerArray->Cells();
        for (int32_t y = 0; y < fSourceHeight; ++y) {
            int32_t* const row = cells + CellIndex(0, y);
            int32_t x = 0;
#if defined(__SSE2__)
            const __m128i limit = _mm_set1_epi32(threshold);
            const __m128i one = _mm_set1_epi32(1);
            for (; x + 4 <= fSourceWidth; x += 4) {
                __m128i* const four = reinterpret_cast<__m128i*>(row + x);
                _mm_storeu_si128(four, _mm_andnot_si128(_mm_cmpgt_epi32(_mm_loadu_si128(four), limit), one));
            }
#endif
            for (; x < fSourceWidth; ++x) {
                row[x] = row[x] > threshold ? 0 : 1;
            }
        }
        return;
    }
    ApplyThreshold();
    switch (FSmoothFilter) {
    case 1:
        SmoothGrid(1, kSmoothKernel1);
        break;
    case 2:
        SmoothGrid(2, kSmoothKernel2);
        break;
    default:
        break;
    }
}

void TBitmapToContours::SmoothGrid(int32_t aRadius, const int32_t (&aKernel)[5][5]) {
    int32_t total = 0;
    for (int32_t dy = -aRadius; dy <= aRadius; ++dy) {
        for (int32_t dx = -aRadius; dx <= aRadius; ++dx) {
            total += aKernel[dy + 2][dx + 2];
        }
    }
    const int32_t* source = TheDynamicIntegerArray->Cells();
    // Outside the image counts as white.
    auto at = [&](int32_t x, int32_t y) {
        return x < 0 || x >= fSourceWidth || y < 0 || y >= fSourceHeight ? 255 : source[CellIndex(x, y)];
    };
    std::unique_ptr<TDynamicIntegerArray> smoothed = NewGrid();
    int32_t* target = smoothed->Cells();
    for (int32_t y = 0; y < fSourceHeight; ++y) {
        for (int32_t x = 0; x < fSourceWidth; ++x) {
            int32_t sum = 0;
            for (int32_t dy = -aRadius; dy <= aRadius; ++dy) {
                for (int32_t dx = -aRadius; dx <= aRadius; ++dx) {
                    sum += aKernel[dy + 2][dx + 2] * at(x + dx, y + dy);
                }
            }
            target[CellIndex(x, y)] = sum / total < 95 ? 1 : 0;
        }
    }
    TheDynamicIntegerArray = std::move(smoothed);
}

void TBitmapToContours::ErodeDilate(int32_t aAmount) {
    int32_t* cells = TheDynamicIntegerArray->Cells();
    const bool growing = aAmount > 0;
    const int64_t passes = std::abs(static_cast<int64_t>(aAmount));
    for (int64_t pass = 0; pass < passes; ++pass) {
        // Marking: each visited cell touches its neighbours inside the image, so the image border
        // neither grows nor eats the ink.
        for (int32_t y = 0; y < fSourceHeight; ++y) {
            for (int32_t x = 0; x < fSourceWidth; ++x) {
                if (((cells[CellIndex(x, y)] & 1) != 0) != growing) {
                    continue;
                }
                for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, fSourceHeight - 1); ++ny) {
                    for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, fSourceWidth - 1); ++nx) {
                        if (nx != x || ny != y) {
                            cells[CellIndex(nx, ny)] |= 2;
                        }
                    }
                }
            }
        }
        if (growing) {
            ForEachCell([](int32_t aValue) { return aValue >= 2 ? 1 : aValue; });
        } else {
            ForEachCell([](int32_t aValue) { return aValue >= 2 ? 0 : 1; });
        }
    }
}

void TBitmapToContours::MarkCorners() {
    // In place: a cell's code is positive exactly where its value was, so every neighbour still reads
    // as ink or background as it did before the pass. The border cells read as background.
    int32_t* cells = TheDynamicIntegerArray->Cells();
    // Locals: the stores to the cells could otherwise change the sizes for all the compiler knows.
    const int32_t width = fSourceWidth;
    const int32_t height = fSourceHeight;
    const ptrdiff_t stride = width + 2;
    for (int32_t y = 0; y < height; ++y) {
        int32_t* cell = cells + CellIndex(0, y);
        for (int32_t x = 0; x < width; ++x, ++cell) {
#if defined(__SSE2__)
            // Four cells of the row at once where they are all background, or all ink with only ink
            // around them: neither kind changes (the cells hold 0 or 1 before the pass, and an ink cell
            // without a boundary corner keeps the code 1). The border cells make the reads safe.
            // Sixteen cells of background at once (the cells still hold 0 or 1).
            if ((x & 15) == 0 && x + 16 <= width) {
                const auto load = [&](ptrdiff_t aOffset) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + aOffset));
                };
                const __m128i any =
                    _mm_or_si128(_mm_or_si128(load(0), load(4)), _mm_or_si128(load(8), load(12)));
                if (_mm_movemask_epi8(_mm_cmpgt_epi32(any, _mm_setzero_si128())) == 0) {
                    x += 15;
                    cell += 15;
                    continue;
                }
            }
            if ((x & 3) == 0 && x + 4 <= width) {
                const __m128i zero = _mm_setzero_si128();
                const auto load = [&](ptrdiff_t aOffset) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + aOffset));
                };
                const __m128i centre = load(0);
                if (_mm_movemask_epi8(_mm_cmpgt_epi32(centre, zero)) == 0) {
                    x += 3;
                    cell += 3;
                    continue;
                }
                __m128i ink = _mm_and_si128(_mm_cmpgt_epi32(load(-1), zero), _mm_cmpgt_epi32(load(1), zero));
                for (const ptrdiff_t row : {-stride, stride}) {
                    ink = _mm_and_si128(ink, _mm_cmpgt_epi32(load(row - 1), zero));
                    ink = _mm_and_si128(ink, _mm_cmpgt_epi32(load(row + 1), zero));
                }
                if (_mm_movemask_epi8(ink) == 0xFFFF) {
                    x += 3;
                    cell += 3;
                    continue;
                }
            }
#endif
            if (*cell <= 0) {
                continue;
            }
            const bool left = cell[-1] <= 0;
            const bool upperLeft = cell[-stride - 1] <= 0;
            const bool upper = cell[-stride] <= 0;
            const bool upperRight = cell[-stride + 1] <= 0;
            const bool right = cell[1] <= 0;
            const bool lowerRight = cell[stride + 1] <= 0;
            const bool lower = cell[stride] <= 0;
            const bool lowerLeft = cell[stride - 1] <= 0;
            int32_t code = 1;
            if (left || upperLeft || upper) {
                code += kCornerBits[0];
            }
            if (upper || upperRight || right) {
                code += kCornerBits[1];
            }
            if (lower || lowerRight || right) {
                code += kCornerBits[2];
            }
            if (left || lowerLeft || lower) {
                code += kCornerBits[3];
            }
            *cell = code;
        }
    }
}

void TBitmapToContours::FollowContours() {
    int32_t* cells = TheDynamicIntegerArray->Cells();
    const ptrdiff_t stride = fSourceWidth + 2;
    // Every pixel may start a contour: the grid holds a border of background cells beyond the last
    // column and row, so shapes there are traced too. A pixel starts a contour while it has a boundary
    // corner left (a code above 1); codes only lose corners as contours are followed.
    for (int32_t y = 0; y < fSourceHeight; ++y) {
        int32_t* const row = cells + CellIndex(0, y);
        for (int32_t x = 0; x < fSourceWidth; ++x) {
#if defined(__SSE2__)
            // Sixteen cells at once, then four, where none has a corner left.
            if ((x & 15) == 0 && x + 16 <= fSourceWidth) {
                const auto load = [&](int32_t aOffset) {
                    return _mm_cmpgt_epi32(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + aOffset)),
                        _mm_set1_epi32(1));
                };
                const __m128i any =
                    _mm_or_si128(_mm_or_si128(load(0), load(4)), _mm_or_si128(load(8), load(12)));
                if (_mm_movemask_epi8(any) == 0) {
                    x += 15;
                    continue;
                }
            }
            if ((x & 3) == 0 && x + 4 <= fSourceWidth) {
                const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                if (_mm_movemask_epi8(_mm_cmpgt_epi32(four, _mm_set1_epi32(1))) == 0) {
                    x += 3;
                    continue;
                }
            }
#endif
            int32_t* cell = row + x;
            int32_t code = *cell;
            if (code <= 1) {
                continue;
            }
            auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
            int32_t state = (code & kCornerBits[0]) != 0   ? 0
                            : (code & kCornerBits[1]) != 0 ? 1
                            : (code & kCornerBits[3]) != 0 ? 3
                                                           : 2;
            const int32_t* const startCell = cell;
            const int32_t startState = state;
            int32_t cx = x;
            int32_t cy = y;
            TCoordinatePoint firstPoint;
            TCoordinatePoint lastPoint;
            for (;;) {
                const TCoordinatePoint corner{static_cast<double>(cx + (state == 1 || state == 2 ? 1 : 0)),
                                              static_cast<double>(cy + (state >= 2 ? 1 : 0))};
                auto same = [&](const TCoordinatePoint& aPoint) {
                    return aPoint.X == corner.X && aPoint.Y == corner.Y;
                };
                if (contour->Count() == 0) {
                    firstPoint = corner;
                }
                if (contour->Count() == 0 || (!same(lastPoint) && !same(firstPoint))) {
                    contour->Add(new TAdvancedTrueTypePoint(corner, true));
                    lastPoint = corner;
                }
                if (cell == startCell && state == startState && contour->Count() > 1) {
                    break;
                }
                code -= kCornerBits[state];
                *cell = code;
                const bool lastStep = code < 1;
                switch (state) {
                case 0:
                    if (cell[-stride] > 0) {
                        cell -= stride;
                        --cy;
                        state = 3;
                    } else {
                        state = 1;
                    }
                    break;
                case 1:
                    if (cell[1] > 0) {
                        cell += 1;
                        ++cx;
                        state = 0;
                    } else {
                        state = 2;
                    }
                    break;
                case 2:
                    if (cell[stride] > 0) {
                        cell += stride;
                        ++cy;
                        state = 1;
                    } else {
                        state = 3;
                    }
                    break;
                default:
                    if (cell[-1] > 0) {
                        cell -= 1;
                        --cx;
                        state = 2;
                    } else {
                        state = 0;
                    }
                    break;
                }
                code = *cell;
                if (lastStep) {
                    break;
                }
            }
            fContours->Add(std::move(contour));
        }
    }
}

void TBitmapToContours::RemoveContoursOutsidePointRange() {
    for (int32_t i = fContours->Count() - 1; i >= 0; --i) {
        const int32_t count = fContours->Items(i)->Count();
        if (count < FMinimumPointsInCountour || count > FMaximumPointsInCountour) {
            fContours->Delete(i);
        }
    }
}

void TBitmapToContours::MarkBreakPoints() {
    for (int32_t c = 0; c < fContours->Count(); ++c) {
        TContour& contour = *fContours->Items(c);
        if (contour.Count() < 2) {
            continue;
        }
        TPixelContour pixels(contour);
        MarkBreakPointsOfCoordinate(pixels.fX, pixels.fMarked);
        MarkBreakPointsOfCoordinate(pixels.fY, pixels.fMarked);
        for (int32_t i = 0; i < contour.Count(); ++i) {
            if (auto* point = dynamic_cast<TAdvancedTrueTypePoint*>(contour.Items(i))) {
                point->IsOncurve = pixels.fMarked[static_cast<size_t>(i)] != 0;
            }
        }
    }
}

void TBitmapToContours::FitCurves() {
    if (fContours->Count() == 0) {
        return;
    }
    int64_t total = 0;
    for (int32_t c = 0; c < fContours->Count(); ++c) {
        total += fContours->Items(c)->Count();
    }
    int64_t done = 0;
    // The fitted contours replace the pixel contours, also when the fitting stops early.
    const std::unique_ptr<TOutlineContours> pixelContours = std::move(fContours);
    fContours = std::make_unique<TOutlineContours>();
    TOutlineContours& fitted = *fContours;

    for (int32_t c = 0; c < pixelContours->Count(); ++c) {
        const TPixelContour pixels(*pixelContours->Items(c));
        const int64_t n = pixels.Count();
        TContour& fittedContour =
            *fitted.Items(fitted.Add(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF)));
        if (n == 0) {
            continue;
        }
        const TSegmentFitter fitter(pixels, FSmoothFilter);
        int64_t start0 = 0;
        while (start0 < n && pixels.fMarked[static_cast<size_t>(start0)] == 0) {
            ++start0;
        }
        if (start0 == n) {
            start0 = 0;
        }
        int64_t s = start0;
        do {
            int64_t e = Modulo(s + 1, n);
            while (pixels.fMarked[static_cast<size_t>(e)] == 0 && e != start0) {
                e = Modulo(e + 1, n);
            }
            const bool endMarked = pixels.fMarked[static_cast<size_t>(e)] != 0;
            const int64_t k = Modulo(e - s + 1, n);
            if (k < 2) {
                fittedContour.AddNewCoordinatePoint(fitter.Point(s), true, {});
            } else {
                // The shorter segments searched end between s and the next break point: an end at or
                // behind s would walk the contour backwards and could come back to s for ever.
                const int64_t reach = Modulo(e - s, n);
                auto fitTo = [&](int64_t aEnd) {
                    const int64_t ahead = Modulo(aEnd - s, n);
                    return ahead == 0 || ahead > reach ? TSegmentFit{} : fitter.FitSegment(s, aEnd);
                };
                TSegmentFit fit = fitTo(e);
                TSegmentFit best;
                int64_t bestEnd = e;
                if (!fit.Valid) {
                    int64_t h = 0;
                    if (k >= 3) {
                        h = k / 2;
                        e = Modulo(e - h, n);
                        fit = fitTo(e);
                    }
                    bestEnd = e;
                    if (fit.Valid) {
                        best = fit;
                    }
                    while (h > 0) {
                        const int64_t step = (h + 1) / 2;
                        h = h - step;
                        if (!fit.Valid && Modulo(s + 1, n) != e) {
                            e = Modulo(e - step, n);
                        } else {
                            e = Modulo(e + step, n);
                        }
                        fit = fitTo(e);
                        if (fit.Valid) {
                            best = fit;
                            bestEnd = e;
                        }
                    }
                    e = bestEnd;
                } else {
                    best = fit;
                }
                if (best.Valid) {
                    fittedContour.AddNewCoordinatePoint(fitter.Point(s), true, {});
                    if (!best.IsStraight) {
                        fittedContour.AddNewCoordinatePoint(best.ControlPoint, false, {});
                    }
                } else if (endMarked) {
                    fittedContour.AddNewCoordinatePoint(fitter.Point(s), true, {});
                }
            }
            if (e != start0) {
                ReportProgress(u"Retrieving Contours",
                               RoundToInt(88.0 * static_cast<double>(done + Modulo(e - start0, n)) /
                                          static_cast<double>(total)) +
                                   11);
            }
            s = e;
        } while (s != start0 && !StopRequested());
        done += n;
        if (StopRequested()) {
            break;
        }
    }
}

void TBitmapToContours::PlaceContours() {
    const double m = FMultiplier;
    for (int32_t c = 0; c < fContours->Count(); ++c) {
        TContour& contour = *fContours->Items(c);
        for (int32_t i = 0; i < contour.Count(); ++i) {
            TCoordinatePoint& p = contour.Items(i)->Coordinate;
            p.X = p.X * m;
            p.Y = p.Y * m;
        }
    }
    FCountoursBoundingRectangle = fContours->CalculateContourVisualBoundings();
    const double imageHeight = fSourceHeight * m;
    double left = 0;
    double right = 0;
    double lower = 0;
    double upper = 0;
    if (FBitmapPositionType == TBitmapPositionType::bptContours) {
        left = FCountoursBoundingRectangle.Left;
        right = FCountoursBoundingRectangle.Right;
        lower = imageHeight - FCountoursBoundingRectangle.Bottom;
        upper = imageHeight - FCountoursBoundingRectangle.Top;
    } else {
        // One pixel less than the image in each direction.
        right = (fSourceWidth - 1) * m;
        upper = (fSourceHeight - 1) * m;
    }
    double referenceX = (left + right) / 2;
    double referenceY = (lower + upper) / 2;
    switch (FBitmapPositionOrigin) {
    case TBitmapPositionOrigin::bpoLeftTop:
    case TBitmapPositionOrigin::bpoLeftMid:
    case TBitmapPositionOrigin::bpoLeftBottom:
        referenceX = left;
        break;
    case TBitmapPositionOrigin::bpoRightTop:
    case TBitmapPositionOrigin::bpoRightMid:
    case TBitmapPositionOrigin::bpoRightBottom:
        referenceX = right;
        break;
    default:
        break;
    }
    switch (FBitmapPositionOrigin) {
    case TBitmapPositionOrigin::bpoLeftTop:
    case TBitmapPositionOrigin::bpoMidTop:
    case TBitmapPositionOrigin::bpoRightTop:
        referenceY = upper;
        break;
    case TBitmapPositionOrigin::bpoLeftBottom:
    case TBitmapPositionOrigin::bpoMidBottom:
    case TBitmapPositionOrigin::bpoRightBottom:
        referenceY = lower;
        break;
    default:
        break;
    }
    for (int32_t c = 0; c < fContours->Count(); ++c) {
        TContour& contour = *fContours->Items(c);
        for (int32_t i = 0; i < contour.Count(); ++i) {
            TCoordinatePoint& p = contour.Items(i)->Coordinate;
            p.X = FGlyphPosition.X + p.X - referenceX;
            p.Y = FGlyphPosition.Y + (imageHeight - p.Y) - referenceY;
        }
    }
}

void TBitmapToContours::RunSteps() {
    // The run consumes the grid, however it ends.
    struct TFreeGrid {
        std::unique_ptr<TDynamicIntegerArray>& fGrid;
        ~TFreeGrid() { fGrid.reset(); }
    } freeGrid{TheDynamicIntegerArray};

    ReportProgress(u"Start Generating", 0);
    if (fInitFailed) {
        throw EBitmapToContoursError(kImageTooComplex);
    }
    if (!TheDynamicIntegerArray) {
        return;
    }
    fContours->Clear();
    ReportProgress(u"Analyze Image", 1);
    if (StopRequested()) {
        return;
    }
    ReportProgress(u"Smooth Image", 3);
    ThresholdAndSmooth();
    if (StopRequested()) {
        return;
    }
    ReportProgress(u"Erode or Dilate", 5);
    ErodeDilate(FErode);
    if (StopRequested()) {
        return;
    }
    ReportProgress(u"Retrieving Contours", 7);
    MarkCorners();
    if (StopRequested()) {
        return;
    }
    ReportProgress(u"Retrieving Contours", 8);
    FollowContours();
    if (StopRequested()) {
        return;
    }
    if (!FPixelTrace) {
        RemoveContoursOutsidePointRange();
        ReportProgress(u"Retrieving Contours", 9);
        MarkBreakPoints();
        if (StopRequested()) {
            return;
        }
        ReportProgress(u"Retrieving Contours", 10);
        FitCurves();
        if (StopRequested()) {
            return;
        }
    }
    ReportProgress(u"Clean up contours", 99);
    fContours->RemoveRedundantPoints(true, true, 0, 0);
    // A contour of fewer than three points encloses nothing.
    for (int32_t c = fContours->Count() - 1; c >= 0; --c) {
        if (fContours->Items(c)->Count() < 3) {
            fContours->Delete(c);
        }
    }
    if (StopRequested()) {
        return;
    }
    ReportProgress(u"Calculate Glyph Coordinates", 100);
    PlaceContours();
}

void TBitmapToContours::DoWork() {
    try {
        RunSteps();
    } catch (const EProgressThreadAborted&) {
        throw;
    } catch (...) {
        // No half-traced result: the run ends as failed, with the text the user sees.
        fContours->Clear();
        try {
            ReportProgress(kImageTooComplex, 100, true);
        } catch (...) {
            // The report is lost; the run still ends as failed.
        }
        throw EBitmapToContoursError(kImageTooComplex);
    }
}

const TCanvasBitmap& TBitmapToContours::PreviewContours() {
    const TCanvasBitmap& input = *FConversionBitmapOrg;
    fSourceWidth = RoundToInt(fResize * input.Width());
    fSourceHeight = RoundToInt(fResize * input.Height());
    ThePreviewBitmap2->SetSize(fSourceWidth, fSourceHeight);
    if (fSourceWidth == 0 || fSourceHeight == 0) {
        return *ThePreviewBitmap2;
    }
    struct TFreeGrid {
        std::unique_ptr<TDynamicIntegerArray>& fGrid;
        ~TFreeGrid() { fGrid.reset(); }
    } freeGrid{TheDynamicIntegerArray};
    TCanvasBitmap scaled;
    ScaleBitmapSmooth(input, scaled, fSourceWidth, fSourceHeight);
    TheDynamicIntegerArray = NewGrid();
    fContours->Clear();
    LoadGreyLevels(scaled);
    ThresholdAndSmooth();
    ErodeDilate(FErode);
    for (int32_t y = 0; y < fSourceHeight; ++y) {
        TBitmapPixel* row = ThePreviewBitmap2->ScanLine(y);
        for (int32_t x = 0; x < fSourceWidth; ++x) {
            row[x] = TheDynamicIntegerArray->Cells()[CellIndex(x, y)] > 0 ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    return *ThePreviewBitmap2;
}

} // namespace qm
