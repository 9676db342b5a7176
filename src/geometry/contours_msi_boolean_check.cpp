#include "geometry/contours_msi_boolean.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qm {

namespace {

// Test points sit this far (font units) to either side of an edge; the outlines are flattened ten
// times finer, so a test point never lands on the wrong side of a flattened edge.
constexpr double kMsiCheckSideDistance = 0.02;
constexpr double kMsiCheckFlatness = 0.002;
// A result edge whose sides the test distance cannot tell apart (another edge passes closer along all
// of it: the thin tip where a crossing falls just beside a point) is judged once more this close, on
// the input flattened ten times finer again.
constexpr double kMsiCheckCloseSideDistance = 0.002;
constexpr double kMsiCheckCloseFlatness = 0.0002;
// Flattened edges cross only when each passes the other's line by more than this: chords of curves
// that merely touch never count.
constexpr double kMsiCheckCrossMargin = 0.005;
constexpr int32_t kMsiCheckMaxSteps = 512;
// Where along a result piece its two sides are compared, the middle first.
constexpr double kMsiCheckSideParameters[] = {0.5, 0.25, 0.75};

struct MsiCheckPoint {
    double X;
    double Y;
};

MsiCheckPoint MsiCheckLerp(const MsiCheckPoint& a, const MsiCheckPoint& b, double t) {
    return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// One drawn piece of a contour: a line (2 points), a quadratic (3) or a cubic (4), with its flattening
// and the box of that flattening.
struct MsiCheckPiece {
    MsiCheckPoint p[4];
    int32_t n = 2;
    std::vector<MsiCheckPoint> flat;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;

    MsiCheckPoint At(double t) const {
        MsiCheckPoint q[4] = {p[0], p[1], p[2], p[3]};
        for (int32_t level = n - 1; level > 0; --level) {
            for (int32_t k = 0; k < level; ++k) {
                q[k] = MsiCheckLerp(q[k], q[k + 1], t);
            }
        }
        return q[0];
    }
    MsiCheckPoint Tangent(double t) const {
        const double h = 1e-4;
        const MsiCheckPoint a = At(std::max(0.0, t - h));
        const MsiCheckPoint b = At(std::min(1.0, t + h));
        return {b.X - a.X, b.Y - a.Y};
    }
};

struct MsiCheckOutline {
    std::vector<MsiCheckPiece> pieces;
};

void MsiCheckFlatten(MsiCheckPiece& aPiece, double aFlatness) {
    double deviation = 0;
    for (int32_t k = 0; k + 2 < aPiece.n; ++k) {
        deviation =
            std::max(deviation, std::hypot(aPiece.p[k].X - 2 * aPiece.p[k + 1].X + aPiece.p[k + 2].X,
                                           aPiece.p[k].Y - 2 * aPiece.p[k + 1].Y + aPiece.p[k + 2].Y));
    }
    // Uniform steps keep the chord error below (n - 1) n / 8 * deviation / steps^2.
    const double factor = aPiece.n == 4 ? 0.75 : 0.25;
    int32_t steps = 1;
    if (deviation > 0) {
        steps = static_cast<int32_t>(std::clamp(std::ceil(std::sqrt(factor * deviation / aFlatness)), 1.0,
                                                static_cast<double>(kMsiCheckMaxSteps)));
    }
    aPiece.flat.clear();
    for (int32_t s = 0; s <= steps; ++s) {
        aPiece.flat.push_back(aPiece.At(static_cast<double>(s) / steps));
    }
    aPiece.minX = aPiece.maxX = aPiece.flat[0].X;
    aPiece.minY = aPiece.maxY = aPiece.flat[0].Y;
    for (const MsiCheckPoint& q : aPiece.flat) {
        aPiece.minX = std::min(aPiece.minX, q.X);
        aPiece.maxX = std::max(aPiece.maxX, q.X);
        aPiece.minY = std::min(aPiece.minY, q.Y);
        aPiece.maxY = std::max(aPiece.maxY, q.Y);
    }
}

void MsiCheckAddPiece(MsiCheckOutline& aOutline, const std::vector<MsiCheckPoint>& aPoints,
                      double aFlatness) {
    MsiCheckPiece piece;
    piece.n = static_cast<int32_t>(aPoints.size());
    for (int32_t k = 0; k < piece.n; ++k) {
        piece.p[k] = aPoints[static_cast<size_t>(k)];
    }
    MsiCheckFlatten(piece, aFlatness);
    aOutline.pieces.push_back(std::move(piece));
}

// The closed outline of a point cycle: quadratic contours get their implied on-curve points, runs
// between on-curve points become lines, quadratics or cubics, and anything else is drawn straight.
MsiCheckOutline MsiCheckOutlineOf(const std::vector<MsiCheckPoint>& aPoints,
                                  const std::vector<bool>& aOnCurve, bool aQuadratic, double aFlatness) {
    std::vector<MsiCheckPoint> points;
    std::vector<bool> on;
    const size_t count = aPoints.size();
    for (size_t i = 0; i < count; ++i) {
        points.push_back(aPoints[i]);
        on.push_back(aOnCurve[i]);
        const size_t next = (i + 1) % count;
        if (aQuadratic && count > 1 && !aOnCurve[i] && !aOnCurve[next]) {
            points.push_back(MsiCheckLerp(aPoints[i], aPoints[next], 0.5));
            on.push_back(true);
        }
    }
    MsiCheckOutline outline;
    const size_t n = points.size();
    if (n < 2) {
        return outline;
    }
    const auto first = std::find(on.begin(), on.end(), true);
    if (first == on.end()) {
        for (size_t i = 0; i < n; ++i) {
            MsiCheckAddPiece(outline, {points[i], points[(i + 1) % n]}, aFlatness);
        }
        return outline;
    }
    const size_t start = static_cast<size_t>(first - on.begin());
    size_t i = start;
    do {
        std::vector<MsiCheckPoint> run{points[i]};
        size_t k = (i + 1) % n;
        while (!on[k]) {
            run.push_back(points[k]);
            k = (k + 1) % n;
        }
        run.push_back(points[k]);
        if (run.size() <= 4) {
            MsiCheckAddPiece(outline, run, aFlatness);
        } else {
            for (size_t r = 0; r + 1 < run.size(); ++r) {
                MsiCheckAddPiece(outline, {run[r], run[r + 1]}, aFlatness);
            }
        }
        i = k;
    } while (i != start);
    return outline;
}

template <class TPointList>
MsiCheckOutline MsiCheckOutlineOfContour(const TPointList& aContour, double aFlatness = kMsiCheckFlatness) {
    std::vector<MsiCheckPoint> points;
    std::vector<bool> on;
    for (const auto* point : aContour) {
        points.push_back({point->Coordinate.X, point->Coordinate.Y});
        on.push_back(point->OnCurve);
    }
    return MsiCheckOutlineOf(points, on, aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF, aFlatness);
}

// The winding number of the outlines around aPoint, counter-clockwise positive.
int32_t MsiCheckWinding(const std::vector<MsiCheckOutline>& aOutlines, const MsiCheckPoint& aPoint) {
    int32_t winding = 0;
    for (const MsiCheckOutline& outline : aOutlines) {
        for (const MsiCheckPiece& piece : outline.pieces) {
            if (aPoint.Y < piece.minY || aPoint.Y >= piece.maxY || aPoint.X > piece.maxX) {
                continue;
            }
            for (size_t k = 0; k + 1 < piece.flat.size(); ++k) {
                const MsiCheckPoint& a = piece.flat[k];
                const MsiCheckPoint& b = piece.flat[k + 1];
                const double side = (b.X - a.X) * (aPoint.Y - a.Y) - (aPoint.X - a.X) * (b.Y - a.Y);
                if (a.Y <= aPoint.Y) {
                    if (b.Y > aPoint.Y && side > 0) {
                        ++winding;
                    }
                } else if (b.Y <= aPoint.Y && side < 0) {
                    --winding;
                }
            }
        }
    }
    return winding;
}

bool MsiCheckFilled(TMSIOperation aOperation, int32_t aWinding) {
    switch (aOperation) {
    case TMSIOperation::opIntersection:
        return std::abs(aWinding) >= 2;
    case TMSIOperation::opExclusion:
        return std::abs(aWinding) == 1;
    case TMSIOperation::opUnion:
        break;
    }
    return aWinding != 0;
}

// The two test points beside a piece at parameter aT; False for a piece too short to have sides.
bool MsiCheckSides(const MsiCheckPiece& aPiece, MsiCheckPoint& aLeft, MsiCheckPoint& aRight, double aT = 0.5,
                   double aDistance = kMsiCheckSideDistance) {
    const MsiCheckPoint& start = aPiece.p[0];
    const MsiCheckPoint& end = aPiece.p[aPiece.n - 1];
    double length = 0;
    for (size_t k = 0; k + 1 < aPiece.flat.size(); ++k) {
        length +=
            std::hypot(aPiece.flat[k + 1].X - aPiece.flat[k].X, aPiece.flat[k + 1].Y - aPiece.flat[k].Y);
    }
    if (length < 4 * aDistance) {
        return false;
    }
    const MsiCheckPoint middle = aPiece.At(aT);
    MsiCheckPoint tangent = aPiece.Tangent(aT);
    double norm = std::hypot(tangent.X, tangent.Y);
    if (norm < 1e-9) {
        // A cusp at the middle: the chord gives the direction of the piece.
        tangent = {end.X - start.X, end.Y - start.Y};
        norm = std::hypot(tangent.X, tangent.Y);
        if (norm < 1e-9) {
            return false;
        }
    }
    const double nx = -tangent.Y / norm * aDistance;
    const double ny = tangent.X / norm * aDistance;
    aLeft = {middle.X + nx, middle.Y + ny};
    aRight = {middle.X - nx, middle.Y - ny};
    return true;
}

double MsiCheckSignedDistance(const MsiCheckPoint& a, const MsiCheckPoint& b, const MsiCheckPoint& p) {
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    if (length == 0) {
        return 0;
    }
    return ((b.X - a.X) * (p.Y - a.Y) - (p.X - a.X) * (b.Y - a.Y)) / length;
}

bool MsiCheckEdgesCross(const MsiCheckPoint& a, const MsiCheckPoint& b, const MsiCheckPoint& c,
                        const MsiCheckPoint& d) {
    const double c1 = MsiCheckSignedDistance(a, b, c);
    const double c2 = MsiCheckSignedDistance(a, b, d);
    const double a1 = MsiCheckSignedDistance(c, d, a);
    const double a2 = MsiCheckSignedDistance(c, d, b);
    const double m = kMsiCheckCrossMargin;
    return ((c1 > m && c2 < -m) || (c1 < -m && c2 > m)) && ((a1 > m && a2 < -m) || (a1 < -m && a2 > m));
}

bool MsiCheckBoxesMeet(const MsiCheckPiece& a, const MsiCheckPiece& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

bool MsiCheckOutlinesCross(const MsiCheckOutline& aFirst, const MsiCheckOutline& aSecond) {
    for (const MsiCheckPiece& a : aFirst.pieces) {
        for (const MsiCheckPiece& b : aSecond.pieces) {
            if (!MsiCheckBoxesMeet(a, b)) {
                continue;
            }
            for (size_t i = 0; i + 1 < a.flat.size(); ++i) {
                for (size_t k = 0; k + 1 < b.flat.size(); ++k) {
                    if (MsiCheckEdgesCross(a.flat[i], a.flat[i + 1], b.flat[k], b.flat[k + 1])) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

} // namespace

bool CheckCombinedResult(const TContourMSIList& aInput, const TOutlineContours& aResult,
                         TMSIOperation aOperation) {
    std::vector<MsiCheckOutline> input;
    for (const TContourMSI* contour : aInput.ContourList) {
        input.push_back(MsiCheckOutlineOfContour(*contour));
    }
    std::vector<MsiCheckOutline> result;
    for (const TContour* contour : aResult) {
        // Contours of fewer than three points enclose nothing and are dropped from every result.
        if (contour->Count() >= 3) {
            result.push_back(MsiCheckOutlineOfContour(*contour));
        }
    }

    for (size_t i = 0; i < result.size(); ++i) {
        for (size_t k = i + 1; k < result.size(); ++k) {
            if (MsiCheckOutlinesCross(result[i], result[k])) {
                return false;
            }
        }
    }
    // Every result edge lies between a filled and an unfilled side. Where another edge passes closer
    // than the test distance, one pair of test points straddles both edges; an edge between two regions
    // of the same fill shows so along its whole length, so it is enough that one of a few places along
    // the piece tells the sides apart, at the test distance or, failing that, closer.
    std::vector<MsiCheckOutline> closeInput;
    const auto separates = [&](const MsiCheckPiece& aPiece, const std::vector<MsiCheckOutline>& aInput,
                               double aDistance, bool& aJudged) {
        aJudged = false;
        for (const double t : kMsiCheckSideParameters) {
            MsiCheckPoint left{};
            MsiCheckPoint right{};
            if (!MsiCheckSides(aPiece, left, right, t, aDistance)) {
                return false;
            }
            aJudged = true;
            if (MsiCheckFilled(aOperation, MsiCheckWinding(aInput, left)) !=
                MsiCheckFilled(aOperation, MsiCheckWinding(aInput, right))) {
                return true;
            }
        }
        return false;
    };
    for (const MsiCheckOutline& outline : result) {
        for (const MsiCheckPiece& piece : outline.pieces) {
            bool judged = false;
            if (separates(piece, input, kMsiCheckSideDistance, judged) || !judged) {
                continue;
            }
            if (closeInput.empty()) {
                for (const TContourMSI* contour : aInput.ContourList) {
                    closeInput.push_back(MsiCheckOutlineOfContour(*contour, kMsiCheckCloseFlatness));
                }
            }
            MsiCheckPiece closePiece;
            closePiece.n = piece.n;
            std::copy(std::begin(piece.p), std::end(piece.p), std::begin(closePiece.p));
            MsiCheckFlatten(closePiece, kMsiCheckCloseFlatness);
            if (!separates(closePiece, closeInput, kMsiCheckCloseSideDistance, judged)) {
                return false;
            }
        }
    }
    // Beside every input edge the result fills exactly what the operation asks for: a region lost or
    // added shows here even where no result edge runs.
    for (const MsiCheckOutline& outline : input) {
        for (const MsiCheckPiece& piece : outline.pieces) {
            MsiCheckPoint sides[2]{};
            if (!MsiCheckSides(piece, sides[0], sides[1])) {
                continue;
            }
            for (const MsiCheckPoint& side : sides) {
                const bool wanted = MsiCheckFilled(aOperation, MsiCheckWinding(input, side));
                const bool filled = MsiCheckWinding(result, side) != 0;
                if (wanted != filled) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace qm
