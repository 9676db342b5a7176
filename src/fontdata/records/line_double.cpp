/*
 * Builds a line by value, from two points or from their four coordinates.
 */
#include "fontdata/records/line_double.h"

namespace qm {

TLineDouble LineDouble(const TCoordinatePoint& p1, const TCoordinatePoint& p2) {
    return {p1, p2};
}

TLineDouble LineDouble(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x2, y2}};
}

} // namespace qm
