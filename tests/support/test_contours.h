#pragma once
// Contours written out as point tables in tests: {x, y, on-curve} per point.

#include "geometry/outline_contours.h"

#include <memory>
#include <vector>

namespace qm::testing {

struct Pt {
    double x;
    double y;
    bool on;
};

inline std::unique_ptr<TContour> Make(TBezierCurve kind, const std::vector<Pt>& pts, bool closed = true) {
    auto c = std::make_unique<TContour>(kind);
    c->SetClosed(closed);
    for (const Pt& p : pts) {
        c->AddNewPointDouble(p.x, p.y, p.on);
    }
    return c;
}

} // namespace qm::testing
