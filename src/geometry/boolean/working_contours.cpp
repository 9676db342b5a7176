/*
 * Gives the working contours and their lists their ownership, copying, comparison and clean-up
 * behaviour. Outline points enter through TContourMSI::Assign as fresh point objects and leave
 * through AssignTo, while BasicCopy and the list copies share existing objects instead. Sharing
 * rests on two reference counts: TContourMSI::Notify keeps the one on points, and
 * TContourMSIList::Add and Delete keep the one on contours. Both start at 0, so a new object
 * belongs to nobody until it is first added. Searches and comparisons go through SameWorkingPoint,
 * and TContourMSIPointIndex speeds up repeated searches of one unchanged contour.
 */
#include "geometry/boolean/working_contours.h"

#include "geometry/contour_measures.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qm {

namespace {

// Both the fallback and the ceiling: a request of 0, as TContourMSI makes for its processed
// contours, and a request of 9000 both end up as 5000.
constexpr uint64_t kDefaultListTimeoutMs = 5000;

bool PointCoordinatesFinite(const TTrueTypePoint& aPoint) {
    return std::isfinite(aPoint.Coordinate.X) && std::isfinite(aPoint.Coordinate.Y);
}

// TTrueTypePoint::IsEqual (same OnCurve, both coordinates within the fine tolerance of 1e-7), inline:
// the contour comparisons below call it for every pairing of two point lists.
bool SameWorkingPoint(const TTrueTypePointMSI& a, const TTrueTypePointMSI& b) {
    // Applied to each axis separately, so it describes a square and not a circle. The relation
    // does not chain: X values 0, 0.8e-7 and 1.6e-7 match pairwise as neighbours, but the outer
    // two do not. A NaN coordinate fails the comparison, so such a point does not even equal
    // itself.
    constexpr double kPointFineTolerance = 1e-7;
    return a.OnCurve == b.OnCurve && std::fabs(a.Coordinate.X - b.Coordinate.X) <= kPointFineTolerance &&
           std::fabs(a.Coordinate.Y - b.Coordinate.Y) <= kPointFineTolerance;
}

// Both contours have Count points; offset k of this contour matches point j of the other.
bool MatchesForwardsFrom(const TContourMSI& aThis, const TContourMSI& aOther, int32_t k) {
    const int32_t count = aThis.Count();
    int32_t i = k;
    for (int32_t j = 0; j < count; ++j) {
        if (!SameWorkingPoint(*aOther.Items(j), *aThis.Items(i))) {
            return false;
        }
        // Wraps at the end: with 4 points and k = 2 the indices visited are 2, 3, 0, 1.
        i = i + 1 == count ? 0 : i + 1;
    }
    return true;
}

bool MatchesBackwardsFrom(const TContourMSI& aThis, const TContourMSI& aOther, int32_t k) {
    const int32_t count = aThis.Count();
    int32_t i = k;
    for (int32_t j = 0; j < count; ++j) {
        if (!SameWorkingPoint(*aOther.Items(j), *aThis.Items(i))) {
            return false;
        }
        // The mirror of the forward walk: with 4 points and k = 1 the indices visited are 1, 0, 3,
        // 2.
        i = i == 0 ? count - 1 : i - 1;
    }
    return true;
}

} // namespace

void RaiseMSIError(std::u16string_view aMessage) {
    throw Exception(std::u16string(aMessage));
}

// ---------------------------------------------------------------------------------------------------
// Points and crossing links

void TCrossPointList::Add(TCrossContourPointItem* TheCrossContourPointItem) {
    // The list takes ownership of the link, so it must be a heap object that nothing else frees.
    TheList.Add(TheCrossContourPointItem);
}

TTrueTypePointMSI::~TTrueTypePointMSI() = default;

// Makes the link in one direction only; aPoint gets no link back unless it is connected by a call
// of its own. Existing links are not checked, so the same pair can be linked twice.
void TTrueTypePointMSI::ConnectToOtherContour(TContourMSI* aContour, TTrueTypePointMSI* aPoint) {
    auto link = std::make_unique<TCrossContourPointItem>(aContour, aPoint);
    CrossContourPointList.TheList.Add(std::move(link));
}

bool TTrueTypePointMSI::IsConnectedWithPoint(const TTrueTypePointMSI* aPoint) const {
    const auto& links = CrossContourPointList.TheList;
    return std::any_of(links.begin(), links.end(),
                       [aPoint](const TCrossContourPointItem* link) { return link->Point == aPoint; });
}

void TTrueTypePointMSI::Unconnect(const TTrueTypePointMSI* aPoint) {
    auto& links = CrossContourPointList.TheList;
    // Runs from the end so that a deletion does not shift the links still to be examined.
    for (int32_t i = links.Count() - 1; i >= 0; --i) {
        if (links.Items(i)->Point == aPoint) {
            links.Delete(i);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Working contours: life and copying

TContourMSI::TContourMSI(TBezierCurve aBezierCurve)
    : TPointObjectList<TTrueTypePointMSI>(aBezierCurve),
      TheProcessedContours(std::make_unique<TContourMSIList>(0)) {}

TContourMSI::~TContourMSI() {
    // The base's destructor no longer reaches this class's Notify: release the points here.
    Clear();
}

// This is where the reference count of a point changes. Actions other than cnAdded and cnRemoved
// leave it alone, so an extracted point keeps the reference this contour took, and whoever
// extracts it has to account for that.
void TContourMSI::Notify(TTrueTypePointMSI* const& item, TCollectionNotification action) {
    TPointObjectList<TTrueTypePointMSI>::Notify(item, action);
    if (item == nullptr) {
        return;
    }
    if (action == TCollectionNotification::cnAdded) {
        ++item->RefCount;
    } else if (action == TCollectionNotification::cnRemoved) {
        // A point held by two contours goes from 2 to 1 here and survives. When it is freed its
        // own links go with it, but links in other points that name it are not removed.
        if (--item->RefCount <= 0) {
            delete item;
        }
    }
}

void TContourMSI::SetItems(int32_t index, TTrueTypePointMSI* value) {
    CheckIndex(index);
    // Inserting first matters when value is already the point at index and this is its only
    // holder: its count goes 1, 2, 1. Deleting first would take it to 0 and free the point about
    // to be inserted.
    Insert(index, value);
    Delete(index + 1);
}

void TContourMSI::Assign(const TContour& Source) {
    // The whole source is checked before anything is cleared, which is what keeps this contour
    // intact when the exception is raised.
    for (int32_t i = 0; i < Source.Count(); ++i) {
        if (!PointCoordinatesFinite(*Source.Items(i))) {
            throw EArgumentException(
                Format(u"Contour point %d has a coordinate that is not a finite number", {i}));
        }
    }
    Clear();
    fBezierCurve = Source.BezierCurve();
    for (int32_t i = 0; i < Source.Count(); ++i) {
        const TTrueTypePoint& from = *Source.Items(i);
        auto point = std::make_unique<TTrueTypePointMSI>();
        point->Coordinate = from.Coordinate;
        point->OnCurve = from.OnCurve;
        Add(point.release());
    }
    if (fBezierCurve == TBezierCurve::bcQuadraticTTF) {
        // The order of these two calls matters. Two coincident off-curve neighbours first get an
        // on-curve point between them, and since the comparison includes OnCurve, none of the
        // three then equals its neighbour. Removing first would merge the pair and lose a curve
        // piece.
        InsertImpliedOnCurves();
        RemoveAdjacentPoints();
    }
    // By now an off-curve first point of a quadratic contour with two or more points is followed
    // by an on-curve one, so the contour ends up starting on the curve.
    StartAtOnCurve();
}

void TContourMSI::AssignTo(TContour& aContour) const {
    // Assigning an empty contour clears aContour and sets its kind without converting any curve.
    const bool closed = aContour.Closed();
    aContour.Assign(TContour(fBezierCurve));
    aContour.SetClosed(closed);
    // Counts the virtual points too, so it is an upper bound on what is appended.
    aContour.SetCapacity(Count());
    for (const TTrueTypePointMSI* point : *this) {
        if (!point->IsVirtual()) {
            aContour.AddNewPointDouble(point->Coordinate.X, point->Coordinate.Y, point->OnCurve);
        }
    }
}

void TContourMSI::BasicCopy(const TContourMSI& Source) {
    // Without this test, Clear would empty the source before it is read.
    if (&Source == this) {
        return;
    }
    Clear();
    for (TTrueTypePointMSI* point : Source) {
        // Adds the same object, not a copy: a later change to its coordinate, flags or links shows
        // in both contours.
        Add(point);
    }
}

void TContourMSI::ListCopy(const TContourMSI& Source) {
    fBezierCurve = Source.BezierCurve();
    BasicCopy(Source);
}

// ---------------------------------------------------------------------------------------------------
// Comparison and point search

bool TContourMSI::IsEqualSameDirection(const TContourMSI& OtherContour) const {
    const int32_t count = Count();
    if (count == 0 || OtherContour.Count() != count) {
        return false;
    }
    // Tries each rotation in turn. The worst case grows with the square of the count, but a wrong
    // offset usually ends at its first mismatch.
    for (int32_t k = 0; k < count; ++k) {
        if (MatchesForwardsFrom(*this, OtherContour, k)) {
            return true;
        }
    }
    return false;
}

bool TContourMSI::IsEqual(const TContourMSI& OtherContour) const {
    const int32_t count = Count();
    if (count == 0 || OtherContour.Count() != count) {
        return false;
    }
    // A match either way from offset k starts with the other's first point there, so both ways are
    // tried only at the offsets that hold it.
    const TTrueTypePointMSI& first = *OtherContour.Items(0);
    // For example, this contour A B C D against C B A D: offset 2 holds C, the forward walk fails
    // at D, and the backward walk reads C, B, A, D and matches.
    for (int32_t k = 0; k < count; ++k) {
        if (SameWorkingPoint(first, *Items(k)) &&
            (MatchesForwardsFrom(*this, OtherContour, k) || MatchesBackwardsFrom(*this, OtherContour, k))) {
            return true;
        }
    }
    return false;
}

int32_t TContourMSI::GetIndexOfEqualPointByPoint(const TTrueTypePointMSI& aPoint) const {
    int32_t i = 0;
    for (const TTrueTypePointMSI* point : *this) {
        if (SameWorkingPoint(*point, aPoint)) {
            return i;
        }
        ++i;
    }
    return -1;
}

int32_t TContourMSI::GetIndexOfEqualPoint(const TContourMSI& aContour, int32_t aIndex,
                                          bool aOnlyOncurve) const {
    if (!aContour.ValidIndex(aIndex)) {
        return -1;
    }
    const TTrueTypePointMSI& wanted = *aContour.Items(aIndex);
    if (aOnlyOncurve && !wanted.OnCurve) {
        return -1;
    }
    // -1 equals no index, so nothing is passed over when the contours differ, even if both hold
    // the very same point object.
    const int32_t skipped = &aContour == this ? aIndex : -1;
    int32_t i = 0;
    for (const TTrueTypePointMSI* point : *this) {
        if (i != skipped && SameWorkingPoint(*point, wanted)) {
            return i;
        }
        ++i;
    }
    return -1;
}

TContourMSIPointIndex::TContourMSIPointIndex(const TContourMSI& aContour) : fContour(aContour) {
    bool first = true;
    for (const TTrueTypePointMSI* point : aContour) {
        const TCoordinatePoint& p = point->Coordinate;
        if (first) {
            // The box starts from the first point and not from its zero defaults, which would
            // stretch it to the origin. A NaN here stays in its side, and the box test then
            // rejects nothing by that side.
            fLeft = fRight = p.X;
            fLow = fHigh = p.Y;
            first = false;
            continue;
        }
        // min and max keep the side when a comparison with NaN fails.
        fLeft = std::min(fLeft, p.X);
        fRight = std::max(fRight, p.X);
        fLow = std::min(fLow, p.Y);
        fHigh = std::max(fHigh, p.Y);
    }
}

int32_t TContourMSIPointIndex::FirstIndexOfEqualPoint(const TTrueTypePointMSI& aPoint,
                                                      int32_t aSkipped) const {
    constexpr int32_t kFewPoints = 32;
    // Ten times the comparison tolerance, so rounding at the edge of the box cannot reject a point
    // that would compare equal.
    constexpr double kBoxMargin = 1e-6;
    const TCoordinatePoint& p = aPoint.Coordinate;
    if (fContour.Count() == 0 || p.X < fLeft - kBoxMargin || p.X > fRight + kBoxMargin ||
        p.Y < fLow - kBoxMargin || p.Y > fHigh + kBoxMargin) {
        return -1;
    }
    if (fContour.Count() <= kFewPoints) {
        int32_t i = 0;
        for (const TTrueTypePointMSI* point : fContour) {
            if (i != aSkipped && SameWorkingPoint(*point, aPoint)) {
                return i;
            }
            ++i;
        }
        return -1;
    }
    if (!fSorted) {
        fSorted = true;
        fByX.reserve(static_cast<std::size_t>(fContour.Count()));
        for (int32_t i = 0; i < fContour.Count(); ++i) {
            const double x = fContour.Items(i)->Coordinate.X;
            // A NaN equals nothing.
            if (!std::isnan(x)) {
                fByX.emplace_back(x, i);
            }
        }
        // Pairs sort by X and then by index. NaN values had to be left out because they would
        // break the ordering that both the sort and the binary search below rely on.
        std::sort(fByX.begin(), fByX.end());
    }
    constexpr double kPointIndexWindow = 1e-6;
    auto it = std::lower_bound(fByX.begin(), fByX.end(), p.X - kPointIndexWindow,
                               [](const std::pair<double, int32_t>& e, double v) { return e.first < v; });
    int32_t first = -1;
    for (; it != fByX.end() && it->first <= p.X + kPointIndexWindow; ++it) {
        const int32_t i = it->second;
        // The window is walked in order of X, not of index, so the search cannot stop at the first
        // match. If index 40 matches first and index 7 later, 7 replaces it; candidates above the
        // best index so far skip the comparison.
        if (i != aSkipped && (first < 0 || i < first) && SameWorkingPoint(*fContour.Items(i), aPoint)) {
            first = i;
        }
    }
    return first;
}

int32_t TContourMSI::NumberOfConnectionsWithContour(const TContourMSI* aContour) const {
    int32_t result = 0;
    for (const TTrueTypePointMSI* point : *this) {
        for (const TCrossContourPointItem* link : point->CrossContourPointList.TheList) {
            // Counts links and not points: one point with two links to aContour adds 2.
            if (link->Contour == aContour) {
                ++result;
            }
        }
    }
    return result;
}

void TContourMSI::RemoveAdjacentPoints() {
    // Down to one point: a last point is never compared with itself.
    for (int32_t i = Count() - 1; i >= 0 && Count() >= 2; --i) {
        if (i >= Count()) {
            continue;
        }
        // The earlier point of an equal pair goes. A B B A becomes A B: the last A equals the
        // first across the seam and is deleted, then the first B equals the second.
        if (Items(i)->IsEqual(*RealPoint(i + 1))) {
            Delete(i);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Shape and measures

double TContourMSI::CalcContourAngle() const {
    // The kind given here is only a placeholder, since AssignTo replaces it with this contour's
    // kind.
    TContour temp(TBezierCurve::bcQuadraticTTF);
    AssignTo(temp);
    return CalcContourAngleInternal(temp);
}

double TContourMSI::CalcContourLength() const {
    TContour temp(TBezierCurve::bcQuadraticTTF);
    AssignTo(temp);
    // The qualifier is needed because the member of the same name hides the free function.
    return qm::CalcContourLength(temp);
}

void TContourMSI::Reverse() {
    TPointObjectList<TTrueTypePointMSI>::Reverse();
    if (FContourDirection == TContourDirection::cdClockwise) {
        FContourDirection = TContourDirection::cdCounterClockwise;
    } else if (FContourDirection == TContourDirection::cdCounterClockwise) {
        FContourDirection = TContourDirection::cdClockwise;
    }
}

// Clears only the links held by these points; links from other contours to them stay. As points
// can be shared, the links also vanish for every other contour holding the same objects.
void TContourMSI::ClearConnections() {
    for (TTrueTypePointMSI* point : *this) {
        point->CrossContourPointList.Clear();
    }
}

void TContourMSI::InsertImpliedOnCurves() {
    if (fBezierCurve != TBezierCurve::bcQuadraticTTF || Count() < 2) {
        return;
    }
    // Going backwards, each insertion lands behind the pairs still to be visited, so an inserted
    // point is never read as part of a pair. Off-curve P0 P1 P2 become P0 M01 P1 M12 P2 M20, where
    // the last one comes from the wrap to P0.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TTrueTypePointMSI& p = *RealPoint(i);
        const TTrueTypePointMSI& q = *RealPoint(static_cast<int64_t>(i) + 1);
        if (!p.OnCurve && !q.OnCurve) {
            auto implied = std::make_unique<TTrueTypePointMSI>();
            implied->Coordinate = MidPoint(p.Coordinate, q.Coordinate);
            implied->OnCurve = true;
            implied->MarkVirtual();
            Insert(i + 1, implied.release());
        }
    }
}

void TContourMSI::StartAtOnCurve() {
    // Two leading off-curve points are left alone, because starting at the second would still not
    // start on the curve.
    if (Count() >= 2 && !Items(0)->OnCurve && Items(1)->OnCurve) {
        SetFirstPoint(1);
    }
}

// ---------------------------------------------------------------------------------------------------
// Working lists

TContourMSIList::TContourMSIList(uint64_t aTimeout)
    : fTimeout(aTimeout >= 1 && aTimeout < kDefaultListTimeoutMs ? aTimeout : kDefaultListTimeoutMs),
      fStopwatch(fTimeout) {}

TContourMSIList::~TContourMSIList() {
    Clear();
}

// Value must not be null. Adding the same contour twice is allowed and takes two references, each
// needing its own Delete.
void TContourMSIList::Add(TContourMSI* Value) {
    ++Value->RefCount;
    ContourList.Add(Value);
}

void TContourMSIList::Add(const TContour& aContour) {
    // Held by the unique_ptr until Assign has succeeded, so a rejected outline frees the new
    // contour and leaves the list as it was.
    auto contour = std::make_unique<TContourMSI>(TBezierCurve::bcQuadraticTTF);
    contour->Assign(aContour);
    Add(contour.release());
}

void TContourMSIList::Append(const TContourMSIList& Source) {
    // Read once before the loop: when a list is appended to itself, a live count would grow with
    // every Add and the loop would not end.
    const int32_t count = Source.Count();
    for (int32_t i = 0; i < count; ++i) {
        Add(Source.Get(i));
    }
}

void TContourMSIList::ListCopy(const TContourMSIList& Source) {
    if (&Source == this) {
        return;
    }
    Clear();
    Append(Source);
}

// ContourList holds plain pointers and knows nothing of the count, so contours have to enter and
// leave through Add and Delete. The entry is removed before the contour is freed, so the list
// never holds a dangling pointer.
void TContourMSIList::Delete(int32_t Index) {
    TContourMSI* contour = ContourList.Items(Index);
    ContourList.Delete(Index);
    if (--contour->RefCount <= 0) {
        delete contour;
    }
}

void TContourMSIList::Clear() {
    // Goes through Delete for each entry because emptying ContourList directly would skip the
    // release of the references.
    while (Count() > 0) {
        Delete(Count() - 1);
    }
}

void TContourMSIList::CheckTimeout() const {
    // The budget is not enforced by itself; a long computation stops only where it calls this.
    if (fStopwatch.Spent()) {
        RaiseMSIError(SMSITimeout);
    }
}

} // namespace qm
