#pragma once
// TLineDouble, a line between two points as the geometry code reads it, and TCrossArea, the points around
// a crossing.

#include "fontdata/records/font_data_types.h"

namespace qm {

// A point before a crossing, the crossing point and a point after it.
struct TCrossArea {
    TCoordinatePoint Point1;
    TCoordinatePoint Point2;
    TCoordinatePoint Point3;
};

// A line from Point1 to Point2; the geometry code also reads it as x1, y1, x2, y2.
struct TLineDouble {
    TCoordinatePoint Point1;
    TCoordinatePoint Point2;

    double x1() const { return Point1.X; }
    double y1() const { return Point1.Y; }
    double x2() const { return Point2.X; }
    double y2() const { return Point2.Y; }
    double& x1() { return Point1.X; }
    double& y1() { return Point1.Y; }
    double& x2() { return Point2.X; }
    double& y2() { return Point2.Y; }

    friend bool operator==(const TLineDouble&, const TLineDouble&) = default;
};

TLineDouble LineDouble(const TCoordinatePoint& p1, const TCoordinatePoint& p2);
TLineDouble LineDouble(double x1, double y1, double x2, double y2);

} // namespace qm
