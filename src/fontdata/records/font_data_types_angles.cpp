// Angles, handles of a selection rectangle and the transform records of the interactive skew,
// rotation and resize.

#include "fontdata/records/font_data_types.h"

#include "rtl/strings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

constexpr double kAnglePi = std::numbers::pi;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Direction of a -> b in degrees, 0 up and 90 to the right; a dy within the tolerance counts as
// horizontal. Adding 0 turns a negative zero dx into +0, so straight down is 180, never -180.
double DirectionInDegrees(const TCoordinatePoint& a, const TCoordinatePoint& b, double dyTolerance,
                          bool inclusive) {
    // Both callers differ only in the flat-line test: AngleTo takes |dy| <= 1e-12, TurnAngle takes
    // |dy| < 1e-8.
    const double dx = (b.X - a.X) + 0.0;
    const double dy = b.Y - a.Y;
    const bool horizontal = inclusive ? std::fabs(dy) <= dyTolerance : std::fabs(dy) < dyTolerance;
    if (horizontal) {
        // Coincident points end here too: dx is then 0, so a segment without length reports 90
        // rather than an error.
        return dx >= 0 ? 90.0 : -90.0;
    }
    // The arguments are swapped against the usual atan2(y, x), which puts 0 on +y and makes angles
    // grow towards +x: dx 1, dy 1 gives 45 and dx -1, dy -1 gives -135.
    return std::atan2(dx, dy) * kDegreesPerRadian;
}

// Whole degrees, ties to even, back in radians. The product with 180/pi can miss an exact half by an
// ulp (7.5 degrees comes back as 7.499999999999999), so values that close to a half count as the half.
double RoundToWholeDegrees(double radians) {
    // Traced for 7.5 degrees: degrees is 7.499999999999999, twice lands next to 15, and 15 is odd,
    // so the value counts as 7.5 and rounds to the even 8; without the test it would round to 7.
    // Whole degrees give an even nearestHalf and skip the correction.
    const double degrees = radians * kDegreesPerRadian;
    const double twice = 2 * degrees;
    const double nearestHalf = std::nearbyint(twice);
    // The tolerance grows with the angle because the error of the product does; below half a
    // degree it stays at 1e-9.
    const bool isHalf = std::fabs(twice - nearestHalf) <= 1e-9 * std::max(1.0, std::fabs(twice)) &&
                        std::fmod(std::fabs(nearestHalf), 2.0) == 1.0;
    return RoundToInt(isHalf ? nearestHalf / 2 : degrees) * kRadiansPerDegree;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Angles

double TCoordinatePoint::AngleTo(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return DirectionInDegrees(a, b, 1e-12, true);
}

double TCoordinatePoint::TurnAngle(const TCoordinatePoint& a, const TCoordinatePoint& b,
                                   const TCoordinatePoint& c) {
    // Each direction lies in (-180, 180], so the difference stays within (-360, 360) and a single
    // fold is enough: directions 170 and then -170 differ by -340, which folds to 20.
    return FoldAngleDegrees(DirectionInDegrees(b, c, 1e-8, false) - DirectionInDegrees(a, b, 1e-8, false));
}

// Unlike AngleTo, the tests for zero are exact, and the result is not folded. dx 1, dy -1 gives
// -pi/4 + pi = 3pi/4, while dx -1, dy 1 gives -pi/4. Straight left is 3pi/2, so directions just
// above it jump to values near -pi/2.
double CoordinateAngleRadians(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    if (dx == 0 && dy == 0) {
        return 0;
    }
    if (dy == 0) {
        return dx > 0 ? kAnglePi / 2 : 3 * kAnglePi / 2;
    }
    // dy is not 0 here. The quotient loses the signs of dx and dy, so opposite directions share
    // one arctangent; adding pi for negative dy tells them apart.
    const double angle = std::atan(dx / dy);
    return dy < 0 ? angle + kAnglePi : angle;
}

double PointAngle(const TPoint& p, const TPoint& q) {
    return CoordinateAngleRadians(PointToCoordinatePoint(p), PointToCoordinatePoint(q));
}

// -180 becomes 180 while 180 stays, which leaves one value for the half turn. Input more than one
// turn out of range is still outside afterwards: 725 gives 365.
double FoldAngleDegrees(double x) {
    if (x <= -180) {
        return x + 360;
    }
    if (x > 180) {
        return x - 360;
    }
    return x;
}

double RadToDegNormalized(double x) {
    return FoldAngleDegrees(x * kDegreesPerRadian);
}

// run is tested first, so 0/0 counts as upright. A rise of 0 gives 90 for either sign of run.
// Otherwise a positive slope yields a negative angle: rise 1000, run 176 gives about -9.98.
double CaretSlopeToItalicAngle(int32_t rise, int32_t run) {
    if (run == 0) {
        return 0;
    }
    if (rise == 0) {
        return 90;
    }
    return -std::atan(static_cast<double>(run) / rise) * kDegreesPerRadian;
}

bool TryParseCaretSlopeAngle(std::u16string_view text, double& angle) {
    angle = 0;
    const std::vector<std::u16string> parts = SplitString(text, u'/');
    int32_t run = 0;
    int32_t rise = 0;
    // Evaluation stops at the first failure, and the size test must come first because it guards
    // parts[0] and parts[1].
    if (parts.size() != 2 || !TryStrToInt(parts[0], run) || !TryStrToInt(parts[1], rise)) {
        return false;
    }
    // The text has run first, the function takes rise first: "1/1" gives -45 and "1/0" gives 90.
    angle = CaretSlopeToItalicAngle(rise, run);
    return true;
}

void ItalicAngleToCaretSlope(double angle, int32_t limit, int32_t& rise, int32_t& run) {
    // The negated test also takes a NaN angle as upright.
    if (SameValueCoarse(angle, 0) || !(std::fabs(angle) <= 60)) {
        rise = 1;
        run = 0;
        return;
    }
    limit = std::clamp(limit, 1000, 32767);
    // run receives the numerator and with it the sign; rise is the denominator and stays at least
    // 1. A slight lean can still come back upright: 0.02 degrees is a slope of about 0.00035, and
    // with limit 1000 the ratio 0/1 is closer than 1/1000.
    BestRationalApproximation(std::tan(-angle * kRadiansPerDegree), limit, limit, run, rise);
}

// Narrows an interval around |x| by testing the mediant of its two ends. For x = 0.4 and maxDen 5
// it starts with 0/1, then takes 1/2 (error 0.1), 1/3 (error 0.067) and 2/5 (error 0).
void BestRationalApproximation(double x, int32_t maxDen, int32_t maxNum, int32_t& num, int32_t& den) {
    const double v = std::fabs(x);
    num = RoundToInt(v); // raises for NaN and values beyond 32 bits, before any search
    den = 1;
    double bestError = std::fabs(v - num);
    // 64-bit bounds: trunc(v) + 1 may pass the 32-bit range.
    int64_t lowerNum = static_cast<int64_t>(std::trunc(v));
    int64_t lowerDen = 1;
    int64_t upperNum = lowerNum + 1;
    int64_t upperDen = 1;
    // Each mediant's denominator is larger than the last, so the search ends within maxDen steps.
    for (;;) {
        const int64_t mediantNum = lowerNum + upperNum;
        const int64_t mediantDen = lowerDen + upperDen;
        // Checked before the mediant is used, so the narrowing casts below cannot lose bits.
        if (mediantDen > maxDen || mediantNum > maxNum) {
            break;
        }
        const double mediant = static_cast<double>(mediantNum) / static_cast<double>(mediantDen);
        const double error = std::fabs(v - mediant);
        // Strictly smaller, so of two equally good ratios the earlier one, with the smaller
        // denominator, stays.
        if (error < bestError) {
            num = static_cast<int32_t>(mediantNum);
            den = static_cast<int32_t>(mediantDen);
            bestError = error;
        }
        // Keeps lower <= v <= upper. An exact hit becomes the upper end, and the search runs on to
        // the bounds without changing the result.
        if (v > mediant) {
            lowerNum = mediantNum;
            lowerDen = mediantDen;
        } else {
            upperNum = mediantNum;
            upperDen = mediantDen;
        }
    }
    // The search ran on the absolute value; the sign goes to the numerator, so den stays positive.
    if (x < 0) {
        num = -num;
    }
}

// ---------------------------------------------------------------------------------------------------
// Handles

TCoordinatePoint GetDoubleRectWorkingPoint(const TDoubleRect& rect, TWorkingPoint wp) {
    const double midX = DoubleRectCenterX(rect);
    const double midY = DoubleRectCenterY(rect);
    switch (wp) {
    case TWorkingPoint::wpLeftTop:
        return {rect.Left, rect.Top};
    case TWorkingPoint::wpTop:
        return {midX, rect.Top};
    case TWorkingPoint::wpRightTop:
        return {rect.Right, rect.Top};
    case TWorkingPoint::wpRight:
        return {rect.Right, midY};
    case TWorkingPoint::wpRightBottom:
        return {rect.Right, rect.Bottom};
    case TWorkingPoint::wpBottom:
        return {midX, rect.Bottom};
    case TWorkingPoint::wpLeftBottom:
        return {rect.Left, rect.Bottom};
    case TWorkingPoint::wpLeft:
        return {rect.Left, midY};
    case TWorkingPoint::wpCenter:
        return {midX, midY};
    default:
        // No handle gives the origin, which a caller cannot tell from a handle that really lies at
        // (0, 0).
        return {};
    }
}

// For Left 0, Top -200, Right 500, Bottom 700, ckLeftTop is (0, 700), whereas
// GetDoubleRectWorkingPoint returns (0, -200) for wpLeftTop. The two are not interchangeable.
TCoordinatePoint GetDoubleRectCornerPoint(const TDoubleRect& rect, TCornerKind ck) {
    const double midX = DoubleRectCenterX(rect);
    const double midY = DoubleRectCenterY(rect);
    switch (ck) {
    case TCornerKind::ckLeftTop:
        return {rect.Left, rect.Bottom};
    case TCornerKind::ckTop:
        return {midX, rect.Bottom};
    case TCornerKind::ckRightTop:
        return {rect.Right, rect.Bottom};
    case TCornerKind::ckLeft:
        return {rect.Left, midY};
    case TCornerKind::ckMiddle:
        return rect.CenterPoint();
    case TCornerKind::ckRight:
        return {rect.Right, midY};
    case TCornerKind::ckLeftBottom:
        return {rect.Left, rect.Top};
    case TCornerKind::ckBottom:
        return {midX, rect.Top};
    case TCornerKind::ckRightBottom:
        return {rect.Right, rect.Top};
    default:
        return {};
    }
}

TPoint GetRectWorkingPoint(const TRect& rect, TWorkingPoint wp) {
    // Summed in 64 bits so that the halves of wide rectangles cannot overflow; the halves fit in 32.
    const auto midX = static_cast<int32_t>((static_cast<int64_t>(rect.Left) + rect.Right) / 2);
    // Division truncates, so sides -3 and 0 have their middle at -1, not -2.
    const auto midY = static_cast<int32_t>((static_cast<int64_t>(rect.Top) + rect.Bottom) / 2);
    switch (wp) {
    case TWorkingPoint::wpLeftTop:
        return {rect.Left, rect.Bottom};
    case TWorkingPoint::wpTop:
        return {midX, rect.Bottom};
    case TWorkingPoint::wpRightTop:
        return {rect.Right, rect.Bottom};
    case TWorkingPoint::wpRight:
        return {rect.Right, midY};
    case TWorkingPoint::wpRightBottom:
        return {rect.Right, rect.Top};
    case TWorkingPoint::wpBottom:
        return {midX, rect.Top};
    case TWorkingPoint::wpLeftBottom:
        return {rect.Left, rect.Top};
    case TWorkingPoint::wpLeft:
        return {rect.Left, midY};
    case TWorkingPoint::wpCenter:
        return {midX, midY};
    default:
        return {};
    }
}

// Applying it twice returns the same corner or edge handle; wpCenter has no opposite and gives
// wpNone.
TWorkingPoint OppositeWorkingPoint(TWorkingPoint wp) {
    switch (wp) {
    case TWorkingPoint::wpLeftTop:
        return TWorkingPoint::wpRightBottom;
    case TWorkingPoint::wpRightBottom:
        return TWorkingPoint::wpLeftTop;
    case TWorkingPoint::wpTop:
        return TWorkingPoint::wpBottom;
    case TWorkingPoint::wpBottom:
        return TWorkingPoint::wpTop;
    case TWorkingPoint::wpRightTop:
        return TWorkingPoint::wpLeftBottom;
    case TWorkingPoint::wpLeftBottom:
        return TWorkingPoint::wpRightTop;
    case TWorkingPoint::wpRight:
        return TWorkingPoint::wpLeft;
    case TWorkingPoint::wpLeft:
        return TWorkingPoint::wpRight;
    default:
        return TWorkingPoint::wpNone;
    }
}

// ---------------------------------------------------------------------------------------------------
// Transform records

TCM TSkewRecord::Matrix() const {
    // The calls read in reverse of their effect: a point is first moved by -PerformPoint, then
    // skewed about the origin, then moved back. That keeps PerformPoint fixed; swapping the two
    // translations would move it.
    TCM m = IdentityMatrix();
    TranslateMatrixByPoint(m, PerformPoint);
    SkewMatrix(m, AngleX, AngleY);
    TranslateMatrix(m, -PerformPoint.X, -PerformPoint.Y);
    return m;
}

void TSkewRecord::RoundToDegrees() {
    AngleX = RoundToWholeDegrees(AngleX);
    AngleY = RoundToWholeDegrees(AngleY);
}

TCM TRotateRecord::Matrix() const {
    // Same order as in TSkewRecord::Matrix, with the rotation between the two translations.
    TCM m = IdentityMatrix();
    TranslateMatrixByPoint(m, PerformPoint);
    RotateMatrix(m, TheAngle);
    TranslateMatrix(m, -PerformPoint.X, -PerformPoint.Y);
    return m;
}

TCM TResizeRecord::Matrix() const {
    TCM m = IdentityMatrix();
    ScaleMatrixAboutPoint(m, V2PointOrgFrom, ScaleX, ScaleY);
    return m;
}

TDoubleRect TResizeRecord::VisibleBoundingRect() const {
    TDoubleRect r = DoubleRect(V2PointOrgFrom.X, V2PointOrgFrom.Y, V2PointNewTo.X, V2PointNewTo.Y);
    // Dragging an edge must not change the other dimension, so those two sides come from the
    // bounds at the start of the drag; corner handles keep both coordinates of the pointer
    // rectangle.
    switch (V2ActiveWorkingPoint) {
    case TWorkingPoint::wpTop:
    case TWorkingPoint::wpBottom:
        r.Left = V2BoundingRectOrg.Left;
        r.Right = V2BoundingRectOrg.Right;
        break;
    case TWorkingPoint::wpRight:
    case TWorkingPoint::wpLeft:
        r.Top = V2BoundingRectOrg.Top;
        r.Bottom = V2BoundingRectOrg.Bottom;
        break;
    default:
        break;
    }
    return r;
}

void DecomposeMatrix(const TCM& m, double& dx, double& dy, double& scaleX, double& scaleY, double& rotation,
                     double& skew) {
    dx = m[2];
    dy = m[5];
    // A negative zero m3 would turn a mirror's rotation into -pi, which the fold below does not see.
    rotation = std::atan2(m[3] + 0.0, m[0]);
    // The length of the first column, hence never negative here; a mirror shows up in the sign of
    // scaleY, which comes from the determinant.
    scaleX = std::sqrt(m[0] * m[0] + m[3] * m[3]);
    // With a vanishing first column the division by scaleX is impossible, so scaleY is the plain
    // length of the second column and the skew is taken as 0.
    if (SameValueFine(scaleX, 0)) {
        scaleY = std::sqrt(m[1] * m[1] + m[4] * m[4]);
        skew = 0;
    } else {
        scaleY = (m[0] * m[4] - m[1] * m[3]) / scaleX;
        skew = std::atan2(m[0] * m[1] + m[3] * m[4], m[0] * m[0] + m[3] * m[3]);
    }
    // Reports a horizontal mirror as a negative scale instead of a half turn. For m0 = -1, m4 = 1
    // the steps above give rotation pi, scaleX 1, scaleY -1; this turns them into 0, -1 and 1. A
    // true half turn has both scales positive and keeps its pi.
    if (SameValueFine(rotation, kAnglePi) && (scaleX < 0 || scaleY < 0)) {
        rotation = 0;
        scaleX = -scaleX;
        scaleY = -scaleY;
    }
}

// The rectangle serves as two points and need not be normalised: (2, 1) and (4, 5) give slope 2
// and intercept -3. Coincident points count as vertical, so test vertical before using the other
// two results.
void TDoubleRect::LineEquation(const TDoubleRect& r, double& slope, double& intercept, bool& vertical) {
    if (std::fabs(r.Left - r.Right) > 1e-8) {
        slope = (r.Bottom - r.Top) / (r.Right - r.Left);
        intercept = r.Top - slope * r.Left;
        vertical = false;
    } else {
        vertical = true;
    }
}

} // namespace qm
