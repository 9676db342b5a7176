/*
 * Compares, filters, sorts and resamples a list of points. Bitwise matching drives lookup and
 * removal, while a coarser per-axis margin keeps nearly coincident neighbours out. The
 * extreme-point queries sort the list itself and then read its ends, so they reorder what
 * PointLength and AddPointsByLength later walk as a closed outline. Call those two before any sort
 * if the outline matters.
 */
#include "geometry/coordinate_list.h"

#include <bit>
#include <cmath>

namespace qm {

namespace {

constexpr double kSpecialPointMargin = 0.1;
constexpr double kMinEdgeLength = 1e-10;

// Tests a square, not a circle: offsets of 0.09 in both X and Y match although the points lie
// about 0.127 apart. A NaN coordinate never matches.
bool WithinSpecialMargin(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return std::fabs(a.X - b.X) <= kSpecialPointMargin && std::fabs(a.Y - b.Y) <= kSpecialPointMargin;
}

int CompareByXThenY(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    const int32_t byX = CompareDoubles(a.X, b.X);
    return byX != 0 ? byX : CompareDoubles(a.Y, b.Y);
}

int CompareByYThenX(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    const int32_t byY = CompareDoubles(a.Y, b.Y);
    return byY != 0 ? byY : CompareDoubles(a.X, b.X);
}

} // namespace

bool TCoordinateList::SameBits(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    // Unlike ==, comparing bits lets a NaN coordinate match an identical NaN, so such a point can
    // still be found and removed.
    return std::bit_cast<uint64_t>(a.X) == std::bit_cast<uint64_t>(b.X) &&
           std::bit_cast<uint64_t>(a.Y) == std::bit_cast<uint64_t>(b.Y);
}

int32_t TCoordinateList::IndexOf(const TCoordinatePoint& value) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (SameBits(Vector()[static_cast<size_t>(i)], value)) {
            return i;
        }
    }
    return -1;
}

// Removes the first match only, so later duplicates stay; returns the index it had, or -1.
int32_t TCoordinateList::Remove(const TCoordinatePoint& value) {
    const int32_t i = IndexOf(value);
    if (i >= 0) {
        Delete(i);
    }
    return i;
}

void TCoordinateList::AddCoordinateUnique(const TCoordinatePoint& aCoordinate) {
    if (!Contains(aCoordinate)) {
        Add(aCoordinate);
    }
}

void TCoordinateList::AddCoordinateSpecial(const TCoordinatePoint& aCoordinate) {
    // Only the last point is compared, so a path may return to an earlier position and record it
    // again.
    if (!IsEmpty() && WithinSpecialMargin(Last(), aCoordinate)) {
        return;
    }
    Add(aCoordinate);
}

bool TCoordinateList::HasEqual(const TCoordinatePoint& aCoordinate) const {
    for (const TCoordinatePoint& p : *this) {
        if (TCoordinatePoint::IsEqual(p, aCoordinate)) {
            return true;
        }
    }
    return false;
}

void TCoordinateList::RemoveLastIfEqualToFirst() {
    if (Count() > 1 && WithinSpecialMargin(Last(), First())) {
        Delete(Count() - 1);
    }
}

void TCoordinateList::SortHorizontal() {
    Sort(CompareByXThenY);
}

void TCoordinateList::SortVertical() {
    Sort(CompareByYThenX);
}

TCoordinatePoint TCoordinateList::PointMostLeft() {
    if (IsEmpty()) {
        return {};
    }
    SortHorizontal();
    return First();
}

TCoordinatePoint TCoordinateList::PointMostRight() {
    if (IsEmpty()) {
        return {};
    }
    SortHorizontal();
    // Among points sharing the largest X, this is the one with the largest Y.
    return Last();
}

TCoordinatePoint TCoordinateList::PointMostTop() {
    if (IsEmpty()) {
        return {};
    }
    SortVertical();
    return Last();
}

TCoordinatePoint TCoordinateList::PointCenterLeft() {
    SortHorizontal();
    if (IsEmpty()) {
        return {};
    }
    if (Count() == 1) {
        return First();
    }
    return MidPoint(Items(0), Items(1));
}

double TCoordinateList::PointLength() const {
    if (IsEmpty()) {
        return 0;
    }
    double total = 0;
    for (int32_t i = 1; i < Count(); ++i) {
        total += TCoordinatePoint::DistanceTo(Items(i - 1), Items(i));
    }
    // The closing edge counts too: (0, 0) and (3, 4) give 5 + 5 = 10, and a single point gives 0.
    return total + TCoordinatePoint::DistanceTo(Last(), First());
}

void TCoordinateList::AddPointsByLength(TCoordinateList& aPoints, int32_t aCount) const {
    if (IsEmpty() || aCount <= 0) {
        return;
    }
    // A copy, so that adding to this very list walks the points as they were.
    const std::vector<TCoordinatePoint> points = Vector();
    const double step = PointLength() / aCount;
    aPoints.AddCoordinateSpecial(points.front());
    // Both target and walked are measured from the first point, so spacing carries over corners.
    double target = step;
    double walked = 0;
    TCoordinatePoint prev = points.front();
    // The extra pass, k equal to the size, walks the edge back to the first point.
    for (size_t k = 1; k <= points.size(); ++k) {
        const bool closing = k == points.size();
        const TCoordinatePoint q = closing ? points.front() : points[k];
        const double l = TCoordinatePoint::DistanceTo(prev, q);
        // Keeps the division below from a near-zero length. If all points coincide, step is 0 and
        // the inner loop would never end without this test.
        if (l > kMinEdgeLength) {
            while (target - walked <= l) {
                // With walked 10, target 15 and an edge of length 10, t is 0.5, the edge's middle.
                const double t = (target - walked) / l;
                aPoints.AddCoordinateSpecial({prev.X + (q.X - prev.X) * t, prev.Y + (q.Y - prev.Y) * t});
                target += step;
            }
        } else if (closing) {
            return;
        }
        walked += l;
        prev = q;
    }
}

} // namespace qm
