/*
 * Tracks one drag from its start to its snapped end. Each MoveTo stores the raw end and drops the
 * old candidates; SnapPoint and SnapLine then fill four slots, each keeping its best offer, and
 * CalculateBestEndPoint turns the slots into the final end and the whole-unit displacement. Offers
 * made before MoveTo are therefore lost, and the measuring methods see the unsnapped end until
 * CalculateBestEndPoint has run.
 */
#include "ui/glyphedit/drag_data.h"

#include "foundation/system_utils.h"
#include "geometry/outline_contours.h"

#include <cmath>
#include <numbers>

namespace qm {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// An angle in degrees folded into [0, 360).
double FoldIntoFullTurn(double aDegrees) {
    // One correction each way is enough because atan2 yields -180 to 180 degrees. A tiny negative
    // angle can round to exactly 360 after the addition, which is why the upper check follows
    // instead of being an else.
    if (aDegrees < 0) {
        aDegrees += 360;
    }
    if (aDegrees >= 360) {
        aDegrees -= 360;
    }
    // Adding 0.0 turns a negative zero into a plain zero.
    return aDegrees + 0.0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Candidates

TSnapDataBase::TSnapDataBase() : fSnapSource(std::make_unique<TSnapSource>()) {}

TSnapDataBase::~TSnapDataBase() = default;

bool TSnapDataBase::IsBetter(double aDist, double aDistSecondary) const {
    if (!fAvailable) {
        return true;
    }
    // Distances that are nearly equal count as a tie. With (3, 10) stored, an offer of (3, 4) wins
    // on the secondary distance and (2, 50) wins on the first; a full tie keeps the earlier offer.
    if (SameValueCoarse(aDist, fDist)) {
        return aDistSecondary < fDistSecondary;
    }
    return aDist < fDist;
}

void TSnapDataBase::SetSnap(const TCoordinatePoint& aPointUnits, double aDist, double aDistSecondary) {
    fAvailable = true;
    fPointUnits = aPointUnits;
    fDist = aDist;
    fDistSecondary = aDistSecondary;
}

void TSnapData::TrySnapLine(const TCoordinatePoint& aSnapPoint, double aDist, double aDistSecondary,
                            const TCoordinatePoint& aLinePoint1, const TCoordinatePoint& aLinePoint2,
                            TTrueTypePoint* aSourcePoint) {
    if (!IsBetter(aDist, aDistSecondary)) {
        return;
    }
    // The source object is overwritten in place, never replaced, so a pointer handed out earlier
    // shows the new candidate's data.
    SetSnap(aSnapPoint, aDist, aDistSecondary);
    fSnapSource->fSnapElement = TSnapElement::seLine;
    fSnapSource->fPoint1 = aLinePoint1;
    fSnapSource->fPoint2 = aLinePoint2;
    fSnapSource->fTTPoint = aSourcePoint;
}

void TSnapDataPoint::TrySnapPoint(const TCoordinatePoint& aSnapPoint, double aDist, double aDistSecondary,
                                  const TCoordinatePoint& aElementPoint) {
    if (!IsBetter(aDist, aDistSecondary)) {
        return;
    }
    SetSnap(aSnapPoint, aDist, aDistSecondary);
    fSnapSource->fSnapElement = TSnapElement::sePoint;
    fSnapSource->fPoint1 = aElementPoint;
    fSnapSource->fPoint2 = TCoordinatePoint{};
    fSnapSource->fTTPoint = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The drag

TDragData::TDragData()
    : fSnapDataPoint(std::make_unique<TSnapDataPoint>()), fSnapHorizontal(std::make_unique<TSnapData>()),
      fSnapVertical(std::make_unique<TSnapData>()), fSnapDiagonal(std::make_unique<TSnapData>()) {}

TDragData::~TDragData() = default;

void TDragData::StartFrom(const TCoordinatePoint& aPointUnits) {
    fPointStartUnits = aPointUnits;
    fPointEndUnits = aPointUnits;
    // This also empties the shift state, so UpdateShift has to come after StartFrom. The snap
    // radius and the guideline position survive.
    ResetAll();
}

void TDragData::SnapStart(const TCoordinatePoint& aPointUnits) {
    fPointStartUnits = aPointUnits;
}

void TDragData::SnapSelectedPoint(TTrueTypePoint* aSelectedPoint) {
    fSelectedPoint = aSelectedPoint;
    if (aSelectedPoint != nullptr) {
        fPointStartUnits = aSelectedPoint->Coordinate;
    }
}

void TDragData::MoveTo(const TCoordinatePoint& aPointUnits) {
    // The first move with Ctrl sets the width from the start, further moves with Ctrl leave it
    // alone, and moves after release add their own X step. From start X 100, Ctrl at 130 gives 30,
    // going on to 150 keeps 30, and releasing and moving to 160 gives 40. The step is measured
    // from the previous end, so fPointEndUnits must be overwritten only afterwards.
    if (TSystemUtils::IncludesCtrlCommand(fShift)) {
        if (!fSlantActive) {
            fSlantActive = true;
            fSlantWidth = aPointUnits.X - fPointStartUnits.X;
        }
    } else if (fSlantActive) {
        fSlantWidth += aPointUnits.X - fPointEndUnits.X;
    }
    fPointEndUnits = aPointUnits;
    ClearSnaps();
}

void TDragData::InitSnapDistance(double aSnapDistance) {
    fSnapDistance = aSnapDistance;
    // Stored candidates were accepted under the old radius, so they cannot stay.
    ClearSnaps();
}

void TDragData::ResetAll() {
    ClearSnaps();
    fShift = {};
    fSlantActive = false;
    fSlantWidth = 0;
    fSelectedPoint = nullptr;
    fGuideline = nullptr;
}

void TDragData::ClearSnaps() {
    fSnapDataPoint->Clear();
    fSnapHorizontal->Clear();
    fSnapVertical->Clear();
    fSnapDiagonal->Clear();
    fSnapSources.Clear();
}

void TDragData::SnapPoint(const TCoordinatePoint& aSnapPoint, double aSnapDistance,
                          const TCoordinatePoint& aElementPoint) {
    // An offer exactly at the radius still counts.
    if (aSnapDistance > fSnapDistance) {
        return;
    }
    const double secondary = TCoordinatePoint::DistanceTo(fPointEndUnits, aSnapPoint);
    fSnapDataPoint->TrySnapPoint(aSnapPoint, aSnapDistance, secondary, aElementPoint);
}

void TDragData::SnapLine(const TCoordinatePoint& aSnapPoint, double aSnapDistance, const TLineDouble& aLine,
                         TTrueTypePoint* aSourcePoint) {
    if (fSnapDataPoint->Available() || aSnapDistance > fSnapDistance) {
        return;
    }
    // Among equally near lines, the one whose outline point lies closest to the end wins; a line
    // without such a point gets 0 and so ranks first.
    const double secondary = aSourcePoint != nullptr
                                 ? TCoordinatePoint::DistanceTo(fPointEndUnits, aSourcePoint->Coordinate)
                                 : 0.0;
    TSnapData* bucket = fSnapDiagonal.get();
    // The slot is named after the direction the end moves, not the line's own direction. With the
    // end at (100, 203), a level line at Y 200 offers (100, 200): X is unchanged, so it goes to
    // the vertical slot. An offer equal to the end also lands there.
    if (SameValueCoarse(aSnapPoint.X, fPointEndUnits.X)) {
        bucket = fSnapVertical.get();
    } else if (SameValueCoarse(aSnapPoint.Y, fPointEndUnits.Y)) {
        bucket = fSnapHorizontal.get();
    }
    bucket->TrySnapLine(aSnapPoint, aSnapDistance, secondary, aLine.Point1, aLine.Point2, aSourcePoint);
}

TSnapData* TDragData::BestSnap(TSnapData* aFirst, TSnapData* aSecond) {
    const bool first = aFirst != nullptr && aFirst->Available();
    const bool second = aSecond != nullptr && aSecond->Available();
    if (first && second) {
        return aFirst->Dist() < aSecond->Dist() ? aFirst : aSecond;
    }
    if (first) {
        return aFirst;
    }
    return second ? aSecond : nullptr;
}

void TDragData::ConstrainToAxis() {
    // Equal displacements keep X: a drag from (0, 0) to (30, 30) ends at (30, 0).
    if (std::abs(fPointEndUnits.Y - fPointStartUnits.Y) > std::abs(fPointEndUnits.X - fPointStartUnits.X)) {
        fPointEndUnits.X = fPointStartUnits.X;
    } else {
        fPointEndUnits.Y = fPointStartUnits.Y;
    }
}

// A point beats all lines. Otherwise a horizontal and a vertical snap combine, whatever the
// diagonal offers: (98, 203) and (100, 200) give (98, 200). Failing that, the nearest single line
// applies, and with no candidate the end stays where MoveTo put it.
void TDragData::CalculateBestEndPoint(bool aOneDirection) {
    if (fSnapDataPoint->Available()) {
        fPointEndUnits = fSnapDataPoint->PointUnits();
        fSnapSources.Add(fSnapDataPoint->SnapSource());
    } else if (fSnapHorizontal->Available() && fSnapVertical->Available()) {
        // The crossing of the two lines.
        fPointEndUnits = {fSnapHorizontal->PointUnits().X, fSnapVertical->PointUnits().Y};
        fSnapSources.Add(fSnapHorizontal->SnapSource());
        fSnapSources.Add(fSnapVertical->SnapSource());
    } else if (TSnapData* best =
                   BestSnap(BestSnap(fSnapVertical.get(), fSnapHorizontal.get()), fSnapDiagonal.get());
               best != nullptr) {
        fPointEndUnits = best->PointUnits();
        fSnapSources.Add(best->SnapSource());
    }
    // The constraint runs after snapping, so the axis has the last word over a snapped coordinate.
    if (aOneDirection) {
        ConstrainToAxis();
    }
    // Each end is rounded before subtracting, so the result matches the distance between
    // whole-unit positions: 0.6 to 2.4 gives 2 - 1 = 1, although the raw difference is 1.8.
    fDiffUnits = {RoundToInt(fPointEndUnits.X) - RoundToInt(fPointStartUnits.X),
                  RoundToInt(fPointEndUnits.Y) - RoundToInt(fPointStartUnits.Y)};
}

double TDragData::WidthUnits() const {
    return std::abs(fPointEndUnits.X - fPointStartUnits.X);
}

double TDragData::HeightUnits() const {
    return std::abs(fPointEndUnits.Y - fPointStartUnits.Y);
}

double TDragData::LenghtUnits() const {
    return std::hypot(WidthUnits(), HeightUnits());
}

double TDragData::AngleDegrees() const {
    if (LenghtUnits() == 0) {
        return 0;
    }
    const TCoordinatePoint start = fPointStartUnits.Round();
    const TCoordinatePoint end = fPointEndUnits.Round();
    return FoldIntoFullTurn(std::atan2(end.Y - start.Y, end.X - start.X) * kDegreesPerRadian);
}

double TDragData::GuidelineAngle() const {
    const TCoordinatePoint pivot = fGuidelinePos.Round();
    const TCoordinatePoint end = fPointEndUnits.Round();
    // The compass bearing: clockwise from +y, in [0, 360).
    const double bearing = FoldIntoFullTurn(std::atan2(end.X - pivot.X, end.Y - pivot.Y) * kDegreesPerRadian);
    // Turns the bearing into an angle from +x, in the range (-270, 90]. An end left of the pivot
    // has bearing 270 and gives -180; an end on the pivot has bearing 0 and gives 90.
    return 90 - bearing;
}

} // namespace qm
