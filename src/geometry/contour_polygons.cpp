/*
 * Turns contours into device points through one shared walk that serves two outputs. WalkContour
 * reads the points and calls LineTo and CurveTo, which emit the start of each piece and leave its
 * end in PreviousPoint for the next piece to emit; Subdivide adds the points inside a curve.
 * EmitDevicePoint then either stores the point or widens the bounds, as fBoundsMode says.
 * AddOutlines and CalculateBoundingRect must set that mode and reset their counters before the
 * walk starts.
 */
#include "geometry/contour_polygons.h"

#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qm {

namespace {

constexpr int32_t kPolygonBufferGrowth = 5000;
// Two chords whose directions differ by less than this (radians) are taken as one straight piece.
constexpr double kStraightChordAngle = 0.003;
// The bounds mode subdivides no finer than this parameter step.
constexpr double kBoundsMinParameterStep = 1e-4;
// Subdivision stops at this parameter step, so a curve yields at most about a million points even where
// the straightness test cannot stop it (chords pointing along the seam of the arc tangent).
constexpr double kMinParameterStep = 1.0 / 4194304.0;

// The nearest 32-bit integer, saturating at the ends of the range instead of failing.
int32_t SaturatedRoundToInt32(double v) {
    if (std::isnan(v)) {
        throw EArgumentException(u"A polygon point is not a number");
    }
    // Both limits are exact as doubles, so a value that passes the two tests rounds to an integer
    // within 32 bits.
    if (v >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return RoundToInt(v);
}

void CheckPolygonCoordinatesFinite(const TContour& aContour) {
    for (const TTrueTypePoint* point : aContour) {
        if (!std::isfinite(point->Coordinate.X) || !std::isfinite(point->Coordinate.Y)) {
            throw EArgumentException(u"A contour point has a coordinate that is not finite");
        }
    }
}

} // namespace

// A curve whose points are already in device space. It stays unchanged through the recursion: each
// piece evaluates the whole curve at its own t instead of splitting control points.
struct TPolyPolyGon::TFlattenCurve {
    TCoordinatePoint P0;
    TCoordinatePoint P1;
    TCoordinatePoint P2;
    double k = 1;
};

TPolyPolyGon::TPolyPolyGon() = default;

TPolyPolyGon::~TPolyPolyGon() {
    Clear();
}

void TPolyPolyGon::Clear() {
    NumberOfPoints = 0;
    NumberOfContours = 0;
    PolysArray.clear();
    PolyCountsArray.clear();
    FBufferSize = 0;
}

TCoordinatePoint TPolyPolyGon::Map(const TCoordinatePoint& p) const {
    double x = p.X;
    double y = p.Y;
    // Rounding comes before scaling, so it works in contour units. With Scale 2, both axis scales
    // 1, no offsets and Origin (100, 200), the point (10.4, 20.6) becomes (10, 21) and then (120,
    // 158).
    if (!CalculateExactBounding) {
        x = SaturatedRoundToInt32(p.X);
        y = SaturatedRoundToInt32(p.Y);
    }
    // The new x is held aside because y still needs the old one: (3, 5) with scale01 = 1 and
    // scale10 = -1 gives (-5, 3).
    if (scale01 != 0 && scale10 != 0) {
        const double swappedX = scale10 * y;
        y = scale01 * x;
        x = swappedX;
    }
    x *= xscale;
    y *= yscale;
    x += OffsetX;
    y += OffsetY;
    return {Origin.X + Scale * x, Origin.Y - Scale * y};
}

void TPolyPolyGon::AddDevicePoint(const TCoordinatePoint& aDevicePoint) {
    // Converted before the buffer and the counts change, so a NaN raises with the polygon still as
    // it was.
    const TPoint stored{SaturatedRoundToInt32(aDevicePoint.X), SaturatedRoundToInt32(aDevicePoint.Y)};
    if (NumberOfPoints >= FBufferSize) {
        if (FBufferSize > std::numeric_limits<int32_t>::max() - kPolygonBufferGrowth) {
            throw EOutOfMemory(u"Too many polygon points");
        }
        FBufferSize += kPolygonBufferGrowth;
        PolysArray.resize(static_cast<size_t>(FBufferSize));
    }
    PolysArray[static_cast<size_t>(NumberOfPoints)] = stored;
    ++NumberOfPoints;
    ++tmpNumberOfPoints;
}

void TPolyPolyGon::UpdateBounds(const TCoordinatePoint& aDevicePoint) {
    // std::min and std::max would silently drop a NaN, or keep it for good if it came first.
    if (std::isnan(aDevicePoint.X) || std::isnan(aDevicePoint.Y)) {
        throw EArgumentException(u"A polygon point is not a number");
    }
    if (StartCalculateBoundingRect) {
        StartCalculateBoundingRect = false;
        MinX = MaxX = aDevicePoint.X;
        MinY = MaxY = aDevicePoint.Y;
        return;
    }
    MinX = std::min(MinX, aDevicePoint.X);
    MaxX = std::max(MaxX, aDevicePoint.X);
    MinY = std::min(MinY, aDevicePoint.Y);
    MaxY = std::max(MaxY, aDevicePoint.Y);
}

void TPolyPolyGon::EmitDevicePoint(const TCoordinatePoint& aDevicePoint) {
    if (fBoundsMode) {
        UpdateBounds(aDevicePoint);
    } else {
        AddDevicePoint(aDevicePoint);
    }
}

void TPolyPolyGon::LineTo(const TCoordinatePoint& p) {
    EmitDevicePoint(Map(PreviousPoint));
    PreviousPoint = p;
}

void TPolyPolyGon::CurveTo(const TCoordinatePoint& q, const TCoordinatePoint& e, double s) {
    TFlattenCurve curve{Map(PreviousPoint), Map(q), Map(e), 1};
    EmitDevicePoint(curve.P0);
    if (!fBoundsMode) {
        curve.k = s < MinScale ? MinScale : s;
    }
    // A chord no longer than 1 / k stays one piece; with k = 0.1 that is up to 10 device units.
    if (curve.k * TIntersecting::DistanceBetweenPoints(curve.P0, curve.P2) > 1) {
        Subdivide(curve, curve.P0, curve.P2, 0.5, 0.25);
    }
    PreviousPoint = e;
}

void TPolyPolyGon::Subdivide(const TFlattenCurve& aCurve, const TCoordinatePoint& L,
                             const TCoordinatePoint& R, double t, double dt) {
    // L and R lie at t - 2 * dt and t + 2 * dt, so M halves the parameter range: 0.5 first, then
    // 0.25 and 0.75. Emitting the left half, M and the right half in that order keeps the points
    // in curve order.
    const TCoordinatePoint M = QuadraticPointAt(aCurve.P0, aCurve.P1, aCurve.P2, t);
    bool deeper;
    if (fBoundsMode) {
        deeper = dt > kBoundsMinParameterStep;
    } else {
        // The two directions are compared as they are: near the seam at +-pi they differ by about 2 pi
        // and the piece is subdivided further.
        const double before = std::atan2(L.Y - M.Y, L.X - M.X);
        const double after = std::atan2(M.Y - R.Y, M.X - R.X);
        // The bend at M is negligible, so M is not emitted and the chord from L to R stands for
        // the piece.
        if (std::fabs(before - after) < kStraightChordAngle) {
            return;
        }
        deeper = dt >= kMinParameterStep;
    }
    if (deeper && aCurve.k * TIntersecting::DistanceBetweenPoints(L, M) > 1) {
        Subdivide(aCurve, L, M, t - dt, dt / 2);
    }
    EmitDevicePoint(M);
    if (deeper && aCurve.k * TIntersecting::DistanceBetweenPoints(M, R) > 1) {
        Subdivide(aCurve, M, R, t + dt, dt / 2);
    }
}

// Each step emits only the start of its piece, which is why an on-curve point at the end of the
// list needs one more LineTo: it emits that point. For on A, off B, off C the pieces are A to the
// middle of B and C, then that middle to A, and the run is left open at A.
void TPolyPolyGon::WalkContour(const TContour& TheContour, double s) {
    const int32_t count = TheContour.Count();
    const TTrueTypePoint& first = *TheContour.Items(0);
    const TTrueTypePoint& last = *TheContour.Items(count - 1);
    int32_t i = 0;
    if (first.OnCurve) {
        PreviousPoint = first.Coordinate;
        i = 1;
    } else if (last.OnCurve) {
        PreviousPoint = last.Coordinate;
    } else {
        PreviousPoint = MidPoint(first.Coordinate, last.Coordinate);
    }
    while (i < count) {
        const TTrueTypePoint& p = *TheContour.Items(i);
        const TTrueTypePoint& q = *TheContour.Items(i + 1 < count ? i + 1 : 0);
        if (p.OnCurve) {
            LineTo(p.Coordinate);
            if (i == count - 1) {
                LineTo(first.Coordinate);
            }
            i += 1;
        } else if (q.OnCurve) {
            CurveTo(p.Coordinate, q.Coordinate, s);
            if (i + 2 == count) {
                LineTo(first.Coordinate);
            }
            i += 2;
        } else {
            CurveTo(p.Coordinate, MidPoint(p.Coordinate, q.Coordinate), s);
            // Advances by one only, because q is the control of the next curve.
            i += 1;
        }
    }
}

void TPolyPolyGon::AddOutlines(const TContour& TheContour, double aScale) {
    if (TheContour.Count() < 2) {
        return;
    }
    CheckPolygonCoordinatesFinite(TheContour);
    tmpNumberOfPoints = 0;
    fBoundsMode = false;
    try {
        WalkContour(TheContour, aScale);
    } catch (...) {
        // tmpNumberOfPoints counts just this run, so subtracting it restores the earlier runs; the
        // leftover buffer entries are overwritten later.
        NumberOfPoints -= tmpNumberOfPoints;
        tmpNumberOfPoints = 0;
        throw;
    }
    // Happens for one on-curve point with a single control: the curve ends where it starts, its
    // chord is 0 and only one point is emitted.
    if (tmpNumberOfPoints < 2) {
        NumberOfPoints -= tmpNumberOfPoints;
        return;
    }
    ++NumberOfContours;
    PolyCountsArray.push_back(tmpNumberOfPoints);
}

void TPolyPolyGon::CloseOutline() {
    if (NumberOfPoints <= 0) {
        return;
    }
    const TPoint first = PolysArray[0];
    ++NumberOfPoints;
    // Cuts off the unused growth space so that back() is the slot right after the last used point.
    // FBufferSize must follow, or the next stored point would be written past the array.
    PolysArray.resize(static_cast<size_t>(NumberOfPoints));
    PolysArray.back() = first;
    FBufferSize = NumberOfPoints;
    if (!PolyCountsArray.empty()) {
        ++PolyCountsArray.back();
    }
}

TDoubleRect TPolyPolyGon::CalculateBoundingRect(const TContour& TheContour) {
    CalculateExactBounding = true;
    MinX = MinY = MaxX = MaxY = 0;
    if (TheContour.Count() > 0) {
        CheckPolygonCoordinatesFinite(TheContour);
        StartCalculateBoundingRect = true;
        fBoundsMode = true;
        try {
            // Covers a contour of one point, which is not walked. With more points the flag is set
            // again, so this box is discarded and an off-curve first point cannot widen the
            // result.
            UpdateBounds(Map(TheContour.Items(0)->Coordinate));
            if (TheContour.Count() > 1) {
                StartCalculateBoundingRect = true;
                WalkContour(TheContour, 1);
            }
        } catch (...) {
            fBoundsMode = false;
            throw;
        }
        fBoundsMode = false;
    }
    // 0.0 - v keeps an empty result free of negative zeros.
    return {MinX, 0.0 - MaxY, MaxX, 0.0 - MinY};
}

double DistanceBetweenContours(const TContour& aContour, const TContour& TheContour) {
    TPolyPolyGon polygons[2];
    const TContour* contours[2] = {&aContour, &TheContour};
    for (int n = 0; n < 2; ++n) {
        polygons[n].Scale = 1;
        polygons[n].xscale = 1;
        polygons[n].yscale = 1;
        polygons[n].MinScale = 0.1;
        polygons[n].AddOutlines(*contours[n], 0.1);
    }
    // A contour of fewer than 2 points, or one whose run was taken back, leaves no polygon to
    // measure.
    if (polygons[0].NumberOfContours != 1 || polygons[1].NumberOfContours != 1) {
        return -1;
    }
    double best = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < polygons[0].NumberOfPoints; ++i) {
        for (int32_t j = 0; j < polygons[1].NumberOfPoints; ++j) {
            best = std::min(
                best, TIntersecting::DistanceBetweenPoints(polygons[0].PolysArray[static_cast<size_t>(i)],
                                                           polygons[1].PolysArray[static_cast<size_t>(j)]));
        }
    }
    return best;
}

} // namespace qm
