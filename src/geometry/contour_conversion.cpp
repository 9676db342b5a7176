#include "geometry/contour_conversion.h"

#include "foundation/integer_list.h"
#include "geometry/contour_editing.h"
#include "geometry/contour_segments.h"
#include "geometry/curve_approximation.h"
#include "geometry/outline_contours.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace qm {

namespace {

const char16_t kConversionToleranceMessage[] =
    u"Curve conversion tolerance must be finite and greater than 0";

void CheckConversionTolerance(double aTolerance) {
    if (!(std::isfinite(aTolerance) && aTolerance > 0)) {
        throw EArgumentException(kConversionToleranceMessage);
    }
}

// The walk treats the contour as closed so that an open path's closing segment is visited too; the
// contour's own value comes back however the walk ends.
class TClosedForWalk {
public:
    explicit TClosedForWalk(TContour& aContour) : fContour(aContour), fSaved(aContour.Closed()) {
        fContour.SetClosed(true);
    }
    TClosedForWalk(const TClosedForWalk&) = delete;
    TClosedForWalk& operator=(const TClosedForWalk&) = delete;
    ~TClosedForWalk() { fContour.SetClosed(fSaved); }

    bool Saved() const { return fSaved; }

private:
    TContour& fContour;
    bool fSaved;
};

// The segment's start and inner points; its end comes with the next segment. aPieces, when given, fixes the
// number of quadratic pieces of a cubic segment, else the tolerance decides.
void AppendConvertedSegment(TContourIterationConvertBezier& aVisitor, const TContourSegment& aSegment,
                            std::optional<int32_t> aPieces) {
    TContour& target = *aVisitor.Contour;
    switch (aSegment.SegmentType) {
    case TSegmentType::stPoint:
    case TSegmentType::stLine:
        target.AddNewCoordinatePoint(aSegment.GetPoint1(), true, {});
        break;
    case TSegmentType::stQuadratic:
        AddCubicABC(target,
                    QuadraticToCubicBezier(aSegment.GetPoint1(), aSegment.GetPoint2(), aSegment.GetPoint3()));
        break;
    case TSegmentType::stCubic:
        if (aPieces) {
            AppendCubicAsQuadraticPieces(target, aSegment.ToBezierRecCubic(), aVisitor.Tolerance, *aPieces);
        } else {
            AppendCubicAsQuadratics(target, aSegment.ToBezierRecCubic(), aVisitor.Tolerance);
        }
        break;
    case TSegmentType::stUndefined:
        break;
    }
}

// The conversion of a quadratic contour to cubic curves, read straight from its points: the segments the
// segment reader cuts from it treated as closed (lines, and curves whose ends fall midway between two
// off-curve points where no on-curve point stands), each appended as AppendConvertedSegment does.
void AppendQuadraticAsCubic(TContour& aTarget, const TContour& aContour) {
    const int32_t count = aContour.Count();
    if (count == 1) {
        aTarget.AddNewCoordinatePoint(aContour.Items(0)->Coordinate, true, {});
        return;
    }
    int64_t i = 0;
    while (i <= count - 1) {
        const TTrueTypePoint& p1 = *aContour.RealPoint(i);
        const TTrueTypePoint& p2 = *aContour.RealPoint(i + 1);
        if (p2.OnCurve) {
            // A line, or (off, then on) no segment at all.
            if (p1.OnCurve) {
                aTarget.AddNewCoordinatePoint(p1.Coordinate, true, {});
            }
            i += 1;
            continue;
        }
        const TTrueTypePoint& p3 = *aContour.RealPoint(i + 2);
        const TCoordinatePoint start = p1.OnCurve ? p1.Coordinate : MidPoint(p1.Coordinate, p2.Coordinate);
        const TCoordinatePoint end = p3.OnCurve ? p3.Coordinate : MidPoint(p2.Coordinate, p3.Coordinate);
        AddCubicABC(aTarget, QuadraticToCubicBezier(start, p2.Coordinate, end));
        i += p3.OnCurve ? 2 : 1;
    }
}

// Takes the new points and kind, gives Closed its value back and reverses the winding, which the other
// curve kind's outer contours run the other way round.
void TakeConvertedResult(TContour& aContour, TContour& aConverted, bool aClosed) {
    aContour.AssignTakingPoints(aConverted);
    aContour.SetClosed(aClosed);
    ChangeDirection(aContour);
}

} // namespace

void SetBezierCurve(TContour& aContour, TBezierCurve aBezierCurve, double aTolerance) {
    CheckConversionTolerance(aTolerance);
    if (aContour.BezierCurve() == aBezierCurve) {
        return;
    }
    TContourIterationConvertBezier visitor(aBezierCurve);
    visitor.Tolerance = aTolerance;
    if (aBezierCurve == TBezierCurve::bcCubicCFF) {
        // From quadratic curves: every segment starts at a point of its own and gives at most three
        // cubic points.
        visitor.Contour->SetCapacity(static_cast<int32_t>(std::min<int64_t>(
            3 * static_cast<int64_t>(aContour.Count()), std::numeric_limits<int32_t>::max())));
        AppendQuadraticAsCubic(*visitor.Contour, aContour);
        TakeConvertedResult(aContour, *visitor.Contour, aContour.Closed());
        return;
    }
    bool closed = false;
    {
        TClosedForWalk walk(aContour);
        closed = walk.Saved();
        IterateSegments(
            aContour,
            [](const TContourSegment& aSegment, void* aData, bool&) {
                AppendConvertedSegment(*static_cast<TContourIterationConvertBezier*>(aData), aSegment,
                                       std::nullopt);
            },
            &visitor);
    }
    TakeConvertedResult(aContour, *visitor.Contour, closed);
}

void CompatConvertToQuadraticInit(TContour& aContour, TIntegerList& aMaxSegments, double aTolerance) {
    CheckConversionTolerance(aTolerance);
    TContourIterationCompatConvertInit visitor;
    visitor.Tolerance = aTolerance;
    visitor.MaxSegments = &aMaxSegments;
    visitor.Index = 0;
    TClosedForWalk walk(aContour);
    IterateSegments(
        aContour,
        [](const TContourSegment& aSegment, void* aData, bool&) {
            auto& v = *static_cast<TContourIterationCompatConvertInit*>(aData);
            const int32_t n = aSegment.SegmentType == TSegmentType::stCubic
                                  ? CountQuadraticPieces(aSegment.ToBezierRecCubic(), v.Tolerance)
                                  : 1;
            if (v.Index < v.MaxSegments->Count()) {
                v.MaxSegments->SetItems(v.Index, std::max(v.MaxSegments->Items(v.Index), n));
            } else {
                v.MaxSegments->Add(n);
            }
            ++v.Index;
        },
        &visitor);
}

void CompatConvertToQuadraticApply(TContour& aContour, const TIntegerList& aMaxSegments, double aTolerance) {
    CheckConversionTolerance(aTolerance);
    if (aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF) {
        return;
    }
    TContourIterationCompatConvertApply visitor(TBezierCurve::bcQuadraticTTF);
    visitor.Tolerance = aTolerance;
    visitor.Index = 0;
    struct Walk {
        TContourIterationCompatConvertApply* Visitor;
        const TIntegerList* MaxSegments;
    } data{&visitor, &aMaxSegments};
    bool closed = false;
    {
        TClosedForWalk walk(aContour);
        closed = walk.Saved();
        IterateSegments(
            aContour,
            [](const TContourSegment& aSegment, void* aData, bool&) {
                auto& w = *static_cast<Walk*>(aData);
                TContourIterationCompatConvertApply& v = *w.Visitor;
                // The list's own index check raises for a cubic segment beyond its end.
                std::optional<int32_t> pieces;
                if (aSegment.SegmentType == TSegmentType::stCubic) {
                    pieces = w.MaxSegments->Items(v.Index);
                }
                AppendConvertedSegment(v, aSegment, pieces);
                ++v.Index;
            },
            &data);
    }
    TakeConvertedResult(aContour, *visitor.Contour, closed);
}

} // namespace qm
