#pragma once
// TCoordinateList: the plain list of points that the geometry code passes around (crossings found and
// their exclusion lists, points met while testing contours, the points the outline checks collect to
// find an outline's extremes).
//
// Equality for the list itself (IndexOf, Contains, Remove, AddCoordinateUnique) compares the bits of the
// two doubles, so 0.0 and -0.0 differ; HasEqual is the tolerant test. The extreme-point queries sort the
// list in place: query a copy where the insertion order matters.

#include "fontdata/records/font_data_types.h"
#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TCoordinateList : public TList<TCoordinatePoint> {
public:
    TCoordinateList() = default;
    TCoordinateList(std::initializer_list<TCoordinatePoint> items) : TList<TCoordinatePoint>(items) {}

    // Bitwise equality of both doubles.
    static bool SameBits(const TCoordinatePoint& a, const TCoordinatePoint& b);
    int32_t IndexOf(const TCoordinatePoint& value) const;
    bool Contains(const TCoordinatePoint& value) const { return IndexOf(value) >= 0; }
    int32_t Remove(const TCoordinatePoint& value);

    // Appends unless the same bits are already in the list.
    void AddCoordinateUnique(const TCoordinatePoint& aCoordinate);
    // Appends unless the last point lies within 0.1 in X and in Y (bounds included).
    void AddCoordinateSpecial(const TCoordinatePoint& aCoordinate);
    // Some point within 1e-7 in X and in Y.
    bool HasEqual(const TCoordinatePoint& aCoordinate) const;
    // With more than one point: drops the last when it lies within 0.1 of the first in X and in Y.
    void RemoveLastIfEqualToFirst();

    // X ascending, then Y; exact comparisons.
    void SortHorizontal();
    // Y ascending, then X.
    void SortVertical();

    // (0, 0) for an empty list; each sorts the list first.
    TCoordinatePoint PointMostLeft();
    TCoordinatePoint PointMostRight();
    TCoordinatePoint PointMostTop();
    // The middle of the two left-most points (the point itself when alone).
    TCoordinatePoint PointCenterLeft();

    // Perimeter of the closed polyline through the points.
    double PointLength() const;
    // Appends to aPoints aCount points spread evenly by length along the closed polyline of this list,
    // each through AddCoordinateSpecial.
    void AddPointsByLength(TCoordinateList& aPoints, int32_t aCount) const;
};

} // namespace qm
