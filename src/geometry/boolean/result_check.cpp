#include "geometry/boolean/combiner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace qm {

namespace {

// Test points sit this far (font units) to either side of an edge. Winding numbers are counted on the
// curves themselves; flattening (ten times finer than the test distance) only measures how long a piece
// is and compares pieces for crossings.
constexpr double kSideTestDistance = 0.02;
constexpr double kSideTestFlatness = 0.002;
// A result edge whose sides the test distance cannot tell apart (another edge passes closer along all
// of it: the thin tip where a crossing falls just beside a point) is judged once more this close.
constexpr double kCloseSideTestDistance = 0.002;
constexpr double kCloseSideTestFlatness = 0.0002;
// Flattened edges cross only when each passes the other's line by more than this: chords of curves
// that merely touch never count.
constexpr double kChordCrossMargin = 0.005;
constexpr int32_t kMaxFlatteningSteps = 512;
// Where along a result piece its two sides are compared, the middle first.
constexpr double kSideTestParameters[] = {0.5, 0.25, 0.75};

struct DrawnPoint {
    double X = 0;
    double Y = 0;
};

DrawnPoint LerpDrawnPoint(const DrawnPoint& a, const DrawnPoint& b, double t) {
    return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// One drawn piece of a contour: a line (2 points), a quadratic (3) or a cubic (4), with the box of its
// points (which holds the whole piece).
struct DrawnPiece {
    DrawnPoint p[4] = {};
    int32_t n = 2;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;

    DrawnPoint At(double t) const {
        DrawnPoint q[4] = {p[0], p[1], p[2], p[3]};
        for (int32_t level = n - 1; level > 0; --level) {
            for (int32_t k = 0; k < level; ++k) {
                q[k] = LerpDrawnPoint(q[k], q[k + 1], t);
            }
        }
        return q[0];
    }
    DrawnPoint Tangent(double t) const {
        const double h = 1e-4;
        const DrawnPoint a = At(std::max(0.0, t - h));
        const DrawnPoint b = At(std::min(1.0, t + h));
        return {b.X - a.X, b.Y - a.Y};
    }
    void SetBox() {
        minX = maxX = p[0].X;
        minY = maxY = p[0].Y;
        for (int32_t k = 1; k < n; ++k) {
            minX = std::min(minX, p[k].X);
            maxX = std::max(maxX, p[k].X);
            minY = std::min(minY, p[k].Y);
            maxY = std::max(maxY, p[k].Y);
        }
    }
    // The halves of the piece at parameter t, by de Casteljau.
    void Split(double t, DrawnPiece& aFirst, DrawnPiece& aSecond) const {
        DrawnPoint q[4] = {p[0], p[1], p[2], p[3]};
        aFirst.n = aSecond.n = n;
        aFirst.p[0] = q[0];
        aSecond.p[n - 1] = q[n - 1];
        for (int32_t level = n - 1; level > 0; --level) {
            for (int32_t k = 0; k < level; ++k) {
                q[k] = LerpDrawnPoint(q[k], q[k + 1], t);
            }
            aFirst.p[n - level] = q[0];
            aSecond.p[level - 1] = q[level - 1];
        }
        aFirst.SetBox();
        aSecond.SetBox();
    }
    // The largest second difference of the points: the chord of the piece is within
    // (n - 1) n / 8 of it.
    double ChordError() const {
        double deviation = 0;
        for (int32_t k = 0; k + 2 < n; ++k) {
            deviation = std::max(deviation, std::hypot(p[k].X - 2 * p[k + 1].X + p[k + 2].X,
                                                       p[k].Y - 2 * p[k + 1].Y + p[k + 2].Y));
        }
        return (n == 4 ? 0.75 : 0.25) * deviation;
    }
};

struct DrawnOutline {
    std::vector<DrawnPiece> pieces;
};

// The pieces and their y-monotone parts of a set of outlines; winding numbers are counted on the parts,
// exactly on the curves. A shape is reset and filled again for every check on a thread: the outlines
// past the ones in use, and every vector, keep their storage for the next.
struct DrawnShape {
    std::vector<DrawnOutline> outlines;
    std::size_t outlineCount = 0;
    std::vector<DrawnPiece> monotone;
    // The parts by horizontal band: a part is listed in every band its height range meets, so a
    // height is looked up in one band only.
    double bandBottom = 0;
    double bandTop = 0;
    double bandHeight = 1;
    double bandScale = 1;
    std::vector<int32_t> bandStart;
    std::vector<int32_t> bandParts;
    // Where each band's next part goes while the index is made.
    std::vector<int32_t> bandFill;

    void Reset() {
        outlineCount = 0;
        monotone.clear();
    }
    // The next outline, empty.
    DrawnOutline& NewOutline() {
        if (outlineCount == outlines.size()) {
            outlines.emplace_back();
        }
        DrawnOutline& outline = outlines[outlineCount++];
        outline.pieces.clear();
        return outline;
    }
    std::span<const DrawnOutline> Outlines() const { return {outlines.data(), outlineCount}; }

    int32_t BandOf(double y) const {
        // Any band numbering that never decreases with the height serves: a part is listed in every band
        // from that of its lowest point to that of its highest.
        const double band = std::floor((y - bandBottom) * bandScale);
        const double last = static_cast<double>(bandStart.size()) - 2;
        return static_cast<int32_t>(std::clamp(band, 0.0, last));
    }
    void Index() {
        bandStart.assign(2, 0);
        bandParts.clear();
        if (monotone.empty()) {
            return;
        }
        bandBottom = monotone[0].minY;
        bandTop = monotone[0].maxY;
        for (const DrawnPiece& part : monotone) {
            bandBottom = std::min(bandBottom, part.minY);
            bandTop = std::max(bandTop, part.maxY);
        }
        const int32_t bands = std::clamp(static_cast<int32_t>(monotone.size() / 4), 1, 256);
        bandHeight = (bandTop - bandBottom) / bands;
        if (!(bandHeight > 0) || !std::isfinite(bandHeight)) {
            bandHeight = 1;
        }
        bandScale = 1 / bandHeight;
        if (!std::isfinite(bandScale)) {
            bandScale = 1;
        }
        bandStart.assign(static_cast<size_t>(bands) + 1, 0);
        for (const DrawnPiece& part : monotone) {
            for (int32_t b = BandOf(part.minY), last = BandOf(part.maxY); b <= last; ++b) {
                ++bandStart[static_cast<size_t>(b) + 1];
            }
        }
        for (size_t b = 1; b < bandStart.size(); ++b) {
            bandStart[b] += bandStart[b - 1];
        }
        bandParts.resize(static_cast<size_t>(bandStart.back()));
        bandFill.assign(bandStart.begin(), bandStart.end() - 1);
        for (size_t i = 0; i < monotone.size(); ++i) {
            for (int32_t b = BandOf(monotone[i].minY), last = BandOf(monotone[i].maxY); b <= last; ++b) {
                bandParts[static_cast<size_t>(bandFill[static_cast<size_t>(b)]++)] = static_cast<int32_t>(i);
            }
        }
    }
};

// The parameters in (0, 1) where the y of a piece turns, in increasing order.
int32_t YTurnParameters(const DrawnPiece& aPiece, double aTurns[2]) {
    int32_t count = 0;
    const auto keep = [&](double t) {
        if (t > 1e-12 && t < 1 - 1e-12) {
            aTurns[count++] = t;
        }
    };
    const DrawnPoint* p = aPiece.p;
    if (aPiece.n == 3) {
        const double a = p[0].Y - 2 * p[1].Y + p[2].Y;
        if (a != 0) {
            keep((p[0].Y - p[1].Y) / a);
        }
    } else if (aPiece.n == 4) {
        // y'(t) / 3 = a t^2 + 2 b t + c.
        const double a = -p[0].Y + 3 * p[1].Y - 3 * p[2].Y + p[3].Y;
        const double b = p[0].Y - 2 * p[1].Y + p[2].Y;
        const double c = p[1].Y - p[0].Y;
        if (std::fabs(a) < 1e-12 * (std::fabs(b) + std::fabs(c)) || a == 0) {
            if (b != 0) {
                keep(-c / (2 * b));
            }
        } else {
            const double discriminant = b * b - a * c;
            if (discriminant >= 0) {
                const double root = std::sqrt(discriminant);
                double t1 = (-b - root) / a;
                double t2 = (-b + root) / a;
                if (t1 > t2) {
                    std::swap(t1, t2);
                }
                keep(t1);
                if (t2 != t1) {
                    keep(t2);
                }
            }
        }
    }
    return count;
}

void AddMonotoneParts(std::vector<DrawnPiece>& aMonotone, const DrawnPiece& aPiece) {
    double turns[2];
    const int32_t count = YTurnParameters(aPiece, turns);
    DrawnPiece rest = aPiece;
    double done = 0;
    for (int32_t k = 0; k < count; ++k) {
        DrawnPiece first;
        DrawnPiece second;
        rest.Split((turns[k] - done) / (1 - done), first, second);
        done = turns[k];
        if (first.p[0].Y != first.p[first.n - 1].Y) {
            aMonotone.push_back(first);
        }
        rest = second;
    }
    rest.SetBox();
    if (rest.p[0].Y != rest.p[rest.n - 1].Y) {
        aMonotone.push_back(rest);
    }
}

void AddDrawnPiece(DrawnOutline& aOutline, const DrawnPoint* aPoints, int32_t aCount) {
    DrawnPiece piece;
    piece.n = aCount;
    for (int32_t k = 0; k < aCount; ++k) {
        piece.p[k] = aPoints[k];
    }
    piece.SetBox();
    aOutline.pieces.push_back(piece);
}

// The closed outline of a point cycle, into aOutline (empty): quadratic contours get their implied
// on-curve points, runs between on-curve points become lines, quadratics or cubics, and anything else is
// drawn straight.
void DrawnOutlineOf(const std::vector<DrawnPoint>& aPoints, const std::vector<char>& aOnCurve,
                    bool aQuadratic, DrawnOutline& aOutline) {
    // Kept from one outline to the next.
    thread_local std::vector<DrawnPoint> points;
    thread_local std::vector<char> on;
    points.clear();
    on.clear();
    const size_t count = aPoints.size();
    points.reserve(2 * count);
    on.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        points.push_back(aPoints[i]);
        on.push_back(aOnCurve[i]);
        const size_t next = (i + 1) % count;
        if (aQuadratic && count > 1 && !aOnCurve[i] && !aOnCurve[next]) {
            points.push_back(LerpDrawnPoint(aPoints[i], aPoints[next], 0.5));
            on.push_back(1);
        }
    }
    DrawnOutline& outline = aOutline;
    const size_t n = points.size();
    if (n < 2) {
        return;
    }
    outline.pieces.reserve(n);
    const auto first = std::find(on.begin(), on.end(), 1);
    if (first == on.end()) {
        for (size_t i = 0; i < n; ++i) {
            const DrawnPoint line[2] = {points[i], points[(i + 1) % n]};
            AddDrawnPiece(outline, line, 2);
        }
        return;
    }
    const size_t start = static_cast<size_t>(first - on.begin());
    size_t i = start;
    do {
        size_t k = (i + 1) % n;
        size_t length = 2;
        while (!on[k]) {
            ++length;
            k = (k + 1) % n;
        }
        if (length <= 4) {
            DrawnPoint run[4];
            for (size_t r = 0; r < length; ++r) {
                run[r] = points[(i + r) % n];
            }
            AddDrawnPiece(outline, run, static_cast<int32_t>(length));
        } else {
            for (size_t r = 0; r + 1 < length; ++r) {
                const DrawnPoint line[2] = {points[(i + r) % n], points[(i + r + 1) % n]};
                AddDrawnPiece(outline, line, 2);
            }
        }
        i = k;
    } while (i != start);
}

// Adds the outline of aContour, and its monotone parts, to aShape.
template <class TPointList> void AddDrawnOutline(DrawnShape& aShape, const TPointList& aContour) {
    // Kept from one contour to the next.
    thread_local std::vector<DrawnPoint> points;
    thread_local std::vector<char> on;
    points.clear();
    on.clear();
    for (const auto* point : aContour) {
        points.push_back({point->Coordinate.X, point->Coordinate.Y});
        on.push_back(point->OnCurve ? 1 : 0);
    }
    DrawnOutline& outline = aShape.NewOutline();
    DrawnOutlineOf(points, on, aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF, outline);
    for (const DrawnPiece& piece : outline.pieces) {
        AddMonotoneParts(aShape.monotone, piece);
    }
}

// The x where a y-monotone piece meets the height y, which lies between the heights of its ends.
double MonotoneCrossingX(const DrawnPiece& aPiece, double y) {
    const DrawnPoint* p = aPiece.p;
    const double y0 = p[0].Y;
    const double y1 = p[aPiece.n - 1].Y;
    if (aPiece.n == 2) {
        const double t = (y - y0) / (y1 - y0);
        return p[0].X + (p[1].X - p[0].X) * t;
    }
    // The piece's y rises (or falls) with t: find the parameter by bisection steered by Newton steps.
    const double sign = y1 > y0 ? 1 : -1;
    double lo = 0;
    double hi = 1;
    double t = (y - y0) / (y1 - y0);
    for (int32_t step = 0; step < 100 && hi - lo > 1e-13; ++step) {
        double value;
        double slope;
        if (aPiece.n == 3) {
            const double u = 1 - t;
            value = u * u * p[0].Y + 2 * u * t * p[1].Y + t * t * p[2].Y - y;
            slope = 2 * (u * (p[1].Y - p[0].Y) + t * (p[2].Y - p[1].Y));
        } else {
            const double u = 1 - t;
            value =
                u * u * u * p[0].Y + 3 * u * u * t * p[1].Y + 3 * u * t * t * p[2].Y + t * t * t * p[3].Y - y;
            slope =
                3 * (u * u * (p[1].Y - p[0].Y) + 2 * u * t * (p[2].Y - p[1].Y) + t * t * (p[3].Y - p[2].Y));
        }
        if (value * sign < 0) {
            lo = t;
        } else if (value * sign > 0) {
            hi = t;
        } else {
            break;
        }
        double next = slope != 0 ? t - value / slope : -1;
        if (!(next > lo && next < hi)) {
            next = 0.5 * (lo + hi);
        }
        if (std::fabs(next - t) < 1e-15) {
            break;
        }
        t = next;
    }
    return aPiece.At(t).X;
}

// The winding number of the shape around aPoint, counter-clockwise positive: a rising part passing to
// the right of the point counts +1, a falling one -1, each taken as holding its lower end and not its
// upper one.
int32_t WindingAtPoint(const DrawnShape& aShape, const DrawnPoint& aPoint) {
    int32_t winding = 0;
    if (aShape.monotone.empty() || aPoint.Y < aShape.bandBottom || aPoint.Y >= aShape.bandTop) {
        return 0;
    }
    const int32_t band = aShape.BandOf(aPoint.Y);
    const int32_t* first = aShape.bandParts.data() + aShape.bandStart[static_cast<size_t>(band)];
    const int32_t* last = aShape.bandParts.data() + aShape.bandStart[static_cast<size_t>(band) + 1];
    for (const int32_t* i = first; i != last; ++i) {
        const DrawnPiece& part = aShape.monotone[static_cast<size_t>(*i)];
        if (aPoint.Y < part.minY || aPoint.Y >= part.maxY || aPoint.X > part.maxX) {
            continue;
        }
        const double y0 = part.p[0].Y;
        const double y1 = part.p[part.n - 1].Y;
        const bool rising = y0 < y1;
        if (rising ? !(y0 <= aPoint.Y && aPoint.Y < y1) : !(y1 <= aPoint.Y && aPoint.Y < y0)) {
            continue;
        }
        if (aPoint.X < part.minX || aPoint.X < MonotoneCrossingX(part, aPoint.Y)) {
            winding += rising ? 1 : -1;
        }
    }
    return winding;
}

// Whether two shapes hold the same y-monotone parts, point for point bit for bit, in any order. A
// winding number is a sum over the parts, each counted by its own points alone, so two such shapes wind
// the same way around every point. The result of an operation often repeats its input exactly.
uint64_t PartBits(double aValue) {
    uint64_t bits = 0;
    std::memcpy(&bits, &aValue, sizeof bits);
    return bits;
}

bool SameParts(const DrawnPiece& a, const DrawnPiece& b) {
    if (a.n != b.n) {
        return false;
    }
    for (int32_t k = 0; k < a.n; ++k) {
        if (PartBits(a.p[k].X) != PartBits(b.p[k].X) || PartBits(a.p[k].Y) != PartBits(b.p[k].Y)) {
            return false;
        }
    }
    return true;
}

uint64_t PartHash(const DrawnPiece& aPart) {
    uint64_t hash = static_cast<uint64_t>(aPart.n) * 0x9e3779b97f4a7c15ULL;
    for (int32_t k = 0; k < aPart.n; ++k) {
        hash = (hash ^ PartBits(aPart.p[k].X)) * 0x100000001b3ULL;
        hash = (hash ^ PartBits(aPart.p[k].Y)) * 0x100000001b3ULL;
    }
    return hash ^ (hash >> 31);
}

bool SameMonotoneParts(const DrawnShape& a, const DrawnShape& b) {
    const std::size_t n = a.monotone.size();
    if (n != b.monotone.size()) {
        return false;
    }
    bool inOrder = true;
    for (std::size_t i = 0; i < n && inOrder; ++i) {
        inOrder = SameParts(a.monotone[i], b.monotone[i]);
    }
    if (inOrder) {
        return true;
    }
    // Kept from one check to the next.
    thread_local std::vector<std::pair<uint64_t, const DrawnPiece*>> first;
    thread_local std::vector<std::pair<uint64_t, const DrawnPiece*>> second;
    first.clear();
    second.clear();
    uint64_t sumA = 0;
    uint64_t sumB = 0;
    for (std::size_t i = 0; i < n; ++i) {
        first.emplace_back(PartHash(a.monotone[i]), &a.monotone[i]);
        second.emplace_back(PartHash(b.monotone[i]), &b.monotone[i]);
        sumA += first.back().first;
        sumB += second.back().first;
    }
    if (sumA != sumB) {
        return false;
    }
    const auto byHash = [](const auto& x, const auto& y) { return x.first < y.first; };
    std::sort(first.begin(), first.end(), byHash);
    std::sort(second.begin(), second.end(), byHash);
    for (std::size_t i = 0; i < n; ++i) {
        if (first[i].first != second[i].first) {
            return false;
        }
    }
    // Within each run of one hash, every part of the first is matched by its own part of the second.
    for (std::size_t i = 0; i < n;) {
        std::size_t end = i + 1;
        while (end < n && first[end].first == first[i].first) {
            ++end;
        }
        for (std::size_t x = i; x < end; ++x) {
            bool found = false;
            for (std::size_t y = i; y < end && !found; ++y) {
                if (second[y].second != nullptr && SameParts(*first[x].second, *second[y].second)) {
                    second[y].second = nullptr;
                    found = true;
                }
            }
            if (!found) {
                return false;
            }
        }
        i = end;
    }
    return true;
}

// The winding numbers of one shape at points asked before, by the point's coordinates bit for bit: the
// test points beside a result edge that runs where an input edge runs are those beside the input edge,
// and both are asked about. A table of fixed size, open addressing; once it is nearly full the rest is
// counted afresh.
class WindingMemo {
public:
    WindingMemo(const DrawnShape& aShape, std::size_t aQuestions) : fShape(aShape), fSlots(ThreadSlots()) {
        std::size_t size = 16;
        while (size < 2 * aQuestions) {
            size *= 2;
        }
        fSlots.assign(size, Slot{});
        fMask = size - 1;
    }
    WindingMemo(const WindingMemo&) = delete;
    WindingMemo& operator=(const WindingMemo&) = delete;

    int32_t At(const DrawnPoint& aPoint) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, &aPoint.X, sizeof x);
        std::memcpy(&y, &aPoint.Y, sizeof y);
        std::size_t slot = static_cast<std::size_t>((x * 0x9e3779b97f4a7c15ULL) ^ (y + (x >> 29))) & fMask;
        while (fSlots[slot].Used) {
            if (fSlots[slot].X == x && fSlots[slot].Y == y) {
                return fSlots[slot].Winding;
            }
            slot = (slot + 1) & fMask;
        }
        const int32_t winding = WindingAtPoint(fShape, aPoint);
        if (2 * (fUsed + 1) <= fSlots.size()) {
            fSlots[slot] = {x, y, winding, true};
            ++fUsed;
        }
        return winding;
    }

private:
    struct Slot {
        uint64_t X = 0;
        uint64_t Y = 0;
        int32_t Winding = 0;
        bool Used = false;
    };
    // One table per thread, emptied for every memo: a check holds one memo at a time.
    static std::vector<Slot>& ThreadSlots() {
        thread_local std::vector<Slot> slots;
        return slots;
    }

    const DrawnShape& fShape;
    std::vector<Slot>& fSlots;
    std::size_t fMask = 0;
    std::size_t fUsed = 0;
};

bool FilledUnderOperation(TMSIOperation aOperation, int32_t aWinding) {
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

// True when the drawn length of a piece reaches aLength: its chord already does, or else its
// flattening within aFlatness.
bool PieceLongerThan(const DrawnPiece& aPiece, double aLength, double aFlatness) {
    const DrawnPoint& start = aPiece.p[0];
    const DrawnPoint& end = aPiece.p[aPiece.n - 1];
    // The chord against the length: its square tells at once unless within a billionth of the length's
    // square, far beyond the rounding of either way of measuring; only then is the chord measured.
    const double dx = end.X - start.X;
    const double dy = end.Y - start.Y;
    const double squared = dx * dx + dy * dy;
    const double limit = aLength * aLength;
    if (squared > limit * (1 + 1e-9) || (!(squared < limit * (1 - 1e-9)) && std::hypot(dx, dy) >= aLength)) {
        return true;
    }
    const double error = aPiece.ChordError();
    int32_t steps = 1;
    if (error > 0) {
        steps = static_cast<int32_t>(std::clamp(std::ceil(std::sqrt(error / aFlatness)), 1.0,
                                                static_cast<double>(kMaxFlatteningSteps)));
    }
    double length = 0;
    DrawnPoint previous = start;
    for (int32_t s = 1; s <= steps; ++s) {
        const DrawnPoint next = aPiece.At(static_cast<double>(s) / steps);
        length += std::hypot(next.X - previous.X, next.Y - previous.Y);
        previous = next;
    }
    return length >= aLength;
}

// The two test points beside a piece at parameter aT; False for a piece too short to have sides.
bool SideTestPoints(const DrawnPiece& aPiece, DrawnPoint& aLeft, DrawnPoint& aRight, double aT = 0.5,
                    double aDistance = kSideTestDistance, double aFlatness = kSideTestFlatness) {
    if (!PieceLongerThan(aPiece, 4 * aDistance, aFlatness)) {
        return false;
    }
    const DrawnPoint& start = aPiece.p[0];
    const DrawnPoint& end = aPiece.p[aPiece.n - 1];
    const DrawnPoint middle = aPiece.At(aT);
    DrawnPoint tangent = aPiece.Tangent(aT);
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

double SignedLineDistance(const DrawnPoint& a, const DrawnPoint& b, const DrawnPoint& p) {
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    if (length == 0) {
        return 0;
    }
    return ((b.X - a.X) * (p.Y - a.Y) - (p.X - a.X) * (b.Y - a.Y)) / length;
}

// The side of the line a -> b that p lies on, as SignedLineDistance's sign: the distance is this
// product divided by the positive length of a -> b.
double LineSideProduct(const DrawnPoint& a, const DrawnPoint& b, const DrawnPoint& p) {
    return (b.X - a.X) * (p.Y - a.Y) - (p.X - a.X) * (b.Y - a.Y);
}

bool OppositeSides(double a, double b) {
    return (a > 0 && b < 0) || (a < 0 && b > 0);
}

bool ChordsCross(const DrawnPoint& a, const DrawnPoint& b, const DrawnPoint& c, const DrawnPoint& d) {
    // Chords cross only with the ends of each on opposite sides of the other, beyond the margin; the
    // signs alone settle most pairs without measuring a length.
    if (!OppositeSides(LineSideProduct(a, b, c), LineSideProduct(a, b, d)) ||
        !OppositeSides(LineSideProduct(c, d, a), LineSideProduct(c, d, b))) {
        return false;
    }
    const double c1 = SignedLineDistance(a, b, c);
    const double c2 = SignedLineDistance(a, b, d);
    const double a1 = SignedLineDistance(c, d, a);
    const double a2 = SignedLineDistance(c, d, b);
    const double m = kChordCrossMargin;
    return ((c1 > m && c2 < -m) || (c1 < -m && c2 > m)) && ((a1 > m && a2 < -m) || (a1 < -m && a2 > m));
}

bool PieceBoxesMeet(const DrawnPiece& a, const DrawnPiece& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

constexpr double kLargestHullTestCoordinate = 1e9;

// True when every point of aOther lies clearly on one side of the band the points of aPiece span across
// aPiece's chord. Each piece lies within the hull of its points, and so do the pieces halved from it
// and their chords, but for the rounding of the halving (far below the slack, a billionth of the
// largest coordinate); two chords that cross share a point, which such pieces cannot have. Coordinates
// up to a billion keep the rounding of the chord test far below its margin, so that what it counts as a
// crossing is one.
bool PieceHullsApartAcrossChord(const DrawnPiece& aPiece, const DrawnPiece& aOther) {
    const DrawnPoint& start = aPiece.p[0];
    const double nx = -(aPiece.p[aPiece.n - 1].Y - start.Y);
    const double ny = aPiece.p[aPiece.n - 1].X - start.X;
    double largest = 1;
    const auto across = [&](const DrawnPoint& q) {
        largest = std::max({largest, std::fabs(q.X), std::fabs(q.Y)});
        return nx * (q.X - start.X) + ny * (q.Y - start.Y);
    };
    double low = 0;
    double high = 0;
    for (int32_t k = 1; k < aPiece.n; ++k) {
        const double d = across(aPiece.p[k]);
        low = std::min(low, d);
        high = std::max(high, d);
    }
    double otherLow = across(aOther.p[0]);
    double otherHigh = otherLow;
    for (int32_t k = 1; k < aOther.n; ++k) {
        const double d = across(aOther.p[k]);
        otherLow = std::min(otherLow, d);
        otherHigh = std::max(otherHigh, d);
    }
    largest = std::max({largest, std::fabs(start.X), std::fabs(start.Y)});
    // Beyond this the rounding of the chord test itself nears its margin: such pieces are left to it.
    if (!(largest <= kLargestHullTestCoordinate)) {
        return false;
    }
    const double slack = 1e-9 * largest * (std::fabs(nx) + std::fabs(ny));
    // A NaN fails both comparisons: never apart.
    return otherHigh < low - slack || otherLow > high + slack;
}

// Whether two pieces cross: both are halved where their boxes meet until each is within the
// flatness of its chord, and the chords are compared. Pieces that merely touch or run along each other
// never count, nor do pieces whose hulls lie apart across the chord of either.
bool DrawnPiecesCross(const DrawnPiece& aFirst, const DrawnPiece& aSecond) {
    // The chord errors of a and b, once known; a piece passed on unhalved keeps its own.
    constexpr double kUnknownError = -1;
    struct Pair {
        DrawnPiece a;
        DrawnPiece b;
        int32_t depth;
        double errorA;
        double errorB;
    };
    // Past this many halvings a piece is far below any tolerance of the check.
    constexpr int32_t kMaxDepth = 48;
    // The storage is kept from one call to the next: most pairs end after a few halvings.
    thread_local std::vector<Pair> pending;
    pending.clear();
    pending.push_back({aFirst, aSecond, 0, kUnknownError, kUnknownError});
    while (!pending.empty()) {
        const Pair pair = pending.back();
        pending.pop_back();
        if (!PieceBoxesMeet(pair.a, pair.b) || PieceHullsApartAcrossChord(pair.a, pair.b) ||
            PieceHullsApartAcrossChord(pair.b, pair.a)) {
            continue;
        }
        const double errorA = pair.errorA == kUnknownError ? pair.a.ChordError() : pair.errorA;
        const double errorB = pair.errorB == kUnknownError ? pair.b.ChordError() : pair.errorB;
        const bool flatA = errorA <= kSideTestFlatness || pair.depth >= kMaxDepth;
        const bool flatB = errorB <= kSideTestFlatness || pair.depth >= kMaxDepth;
        if (flatA && flatB) {
            if (ChordsCross(pair.a.p[0], pair.a.p[pair.a.n - 1], pair.b.p[0], pair.b.p[pair.b.n - 1])) {
                return true;
            }
            continue;
        }
        DrawnPiece first;
        DrawnPiece second;
        if (!flatA && (flatB || errorA >= errorB)) {
            pair.a.Split(0.5, first, second);
            pending.push_back({first, pair.b, pair.depth + 1, kUnknownError, errorB});
            pending.push_back({second, pair.b, pair.depth + 1, kUnknownError, errorB});
        } else {
            pair.b.Split(0.5, first, second);
            pending.push_back({pair.a, first, pair.depth + 1, errorA, kUnknownError});
            pending.push_back({pair.a, second, pair.depth + 1, errorA, kUnknownError});
        }
    }
    return false;
}

// Whether pieces of two different outlines cross: a sweep over the pieces in order of their left ends.
bool DrawnOutlinesCross(std::span<const DrawnOutline> aOutlines) {
    struct Entry {
        const DrawnPiece* piece;
        size_t outline;
    };
    // Kept from one check to the next.
    thread_local std::vector<Entry> entries;
    entries.clear();
    for (size_t i = 0; i < aOutlines.size(); ++i) {
        for (const DrawnPiece& piece : aOutlines[i].pieces) {
            entries.push_back({&piece, i});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.piece->minX < b.piece->minX; });
    for (size_t i = 0; i < entries.size(); ++i) {
        const DrawnPiece& a = *entries[i].piece;
        for (size_t k = i + 1; k < entries.size() && entries[k].piece->minX <= a.maxX; ++k) {
            if (entries[k].outline == entries[i].outline) {
                continue;
            }
            const DrawnPiece& b = *entries[k].piece;
            if (a.minY <= b.maxY && b.minY <= a.maxY && DrawnPiecesCross(a, b)) {
                return true;
            }
        }
    }
    return false;
}

// Contours of fewer than three points enclose nothing and are dropped from every result.
constexpr int32_t kLeastResultContourPoints = 3;

bool SamePointBits(double a, double b) {
    return PartBits(a) == PartBits(b);
}

// Whether the result's contours that count are the input's contours in their order, each of the same
// curve kind and point for point the same (coordinates bit for bit and on-curve state): everything
// their drawn outlines are made of.
bool SameContoursInOrder(const TContourMSIList& aInput, const TOutlineContours& aResult) {
    int32_t next = 0;
    for (const TContour* contour : aResult) {
        if (contour->Count() < kLeastResultContourPoints) {
            continue;
        }
        if (next >= aInput.Count()) {
            return false;
        }
        const TContourMSI& other = *aInput.Get(next++);
        if (other.Count() != contour->Count() ||
            (other.BezierCurve() == TBezierCurve::bcQuadraticTTF) !=
                (contour->BezierCurve() == TBezierCurve::bcQuadraticTTF)) {
            return false;
        }
        for (int32_t k = 0; k < contour->Count(); ++k) {
            const TTrueTypePoint& p = *contour->Items(k);
            const TTrueTypePointMSI& q = *other.Items(k);
            if (p.OnCurve != q.OnCurve || !SamePointBits(p.Coordinate.X, q.Coordinate.X) ||
                !SamePointBits(p.Coordinate.Y, q.Coordinate.Y)) {
                return false;
            }
        }
    }
    return next == aInput.Count();
}

} // namespace

bool CheckCombinedResult(const TContourMSIList& aInput, const TOutlineContours& aResult,
                         TMSIOperation aOperation) {
    thread_local DrawnShape input;
    thread_local DrawnShape drawnResult;
    input.Reset();
    drawnResult.Reset();
    for (const TContourMSI* contour : aInput.ContourList) {
        AddDrawnOutline(input, *contour);
    }
    // A result that repeats the input contour for contour is drawn as the input is, outline for outline.
    const bool sameContours = SameContoursInOrder(aInput, aResult);
    if (!sameContours) {
        for (const TContour* contour : aResult) {
            if (contour->Count() >= kLeastResultContourPoints) {
                AddDrawnOutline(drawnResult, *contour);
            }
        }
    }
    const DrawnShape& result = sameContours ? input : drawnResult;
    input.Index();
    // A result of the very parts of the input winds as the input does everywhere (see below); its own
    // index is then never read.
    const bool sameParts = sameContours || SameMonotoneParts(input, drawnResult);
    if (!sameParts) {
        drawnResult.Index();
    }

    if (DrawnOutlinesCross(result.Outlines())) {
        return false;
    }
    std::size_t pieces = 0;
    for (const DrawnOutline& outline : result.Outlines()) {
        pieces += outline.pieces.size();
    }
    for (const DrawnOutline& outline : input.Outlines()) {
        pieces += outline.pieces.size();
    }
    WindingMemo inputWinding(input, 2 * pieces);
    // Every result edge lies between a filled and an unfilled side. Where another edge passes closer
    // than the test distance, one pair of test points straddles both edges; an edge between two regions
    // of the same fill shows so along its whole length, so it is enough that one of a few places along
    // the piece tells the sides apart, at the test distance or, failing that, closer.
    const auto separates = [&](const DrawnPiece& aPiece, double aDistance, double aFlatness, bool& aJudged) {
        aJudged = false;
        for (const double t : kSideTestParameters) {
            DrawnPoint left{};
            DrawnPoint right{};
            if (!SideTestPoints(aPiece, left, right, t, aDistance, aFlatness)) {
                return false;
            }
            aJudged = true;
            if (FilledUnderOperation(aOperation, inputWinding.At(left)) !=
                FilledUnderOperation(aOperation, inputWinding.At(right))) {
                return true;
            }
        }
        return false;
    };
    for (const DrawnOutline& outline : result.Outlines()) {
        for (const DrawnPiece& piece : outline.pieces) {
            bool judged = false;
            if (separates(piece, kSideTestDistance, kSideTestFlatness, judged) || !judged) {
                continue;
            }
            if (!separates(piece, kCloseSideTestDistance, kCloseSideTestFlatness, judged)) {
                return false;
            }
        }
    }
    // Beside every input edge the result fills exactly what the operation asks for: a region lost or
    // added shows here even where no result edge runs. A result of the very parts of the input winds as
    // the input does everywhere: its union then fills exactly what is asked, and for the other
    // operations the input's windings counted so far serve for the result's.
    if (sameParts && aOperation == TMSIOperation::opUnion) {
        return true;
    }
    for (const DrawnOutline& outline : input.Outlines()) {
        for (const DrawnPiece& piece : outline.pieces) {
            DrawnPoint sides[2]{};
            if (!SideTestPoints(piece, sides[0], sides[1])) {
                continue;
            }
            for (const DrawnPoint& side : sides) {
                const bool wanted = FilledUnderOperation(aOperation, inputWinding.At(side));
                const bool filled = (sameParts ? inputWinding.At(side) : WindingAtPoint(result, side)) != 0;
                if (wanted != filled) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace qm
