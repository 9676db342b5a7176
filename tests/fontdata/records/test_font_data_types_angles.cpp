/*
 * Checks the angle, caret slope, rectangle handle and matrix helpers of the font data types
 * against worked values. Most tests run a table of inputs and expected results through one
 * function and stream the failing input into the message, so a new case is usually one more row.
 * The tables concentrate on edges: coincident points, negative zero, ties, limits, NaN and unknown
 * enum values. Output variables are often seeded with odd values such as 7 or 123, which shows
 * whether a call wrote them or left them alone. The tests share no state beyond the small degree
 * and radian converters, so they can run in any order.
 */
#include "fontdata/records/font_data_types.h"

#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

constexpr double kFdaTestPi = std::numbers::pi;

double FdaDegrees(double radians) {
    return radians * 180 / kFdaTestPi;
}
double FdaRadians(double degrees) {
    return degrees * kFdaTestPi / 180;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Angles

TEST(FontDataTypesAngles, AngleToMeasuresFromUpClockwise) {
    // Angles run from straight up (0) through right (90) to straight down (180), with the left
    // side negative, as atan2(dx, dy) would give them. Coincident points have no direction and
    // yield 90. For dx = -0.0 and dy = -1 a bare atan2 would return -180, so that row pins the
    // sign of the half turn.
    const struct {
        double x, y, expected;
    } cases[] = {
        {1, 0, 90},      {-1, 0, -90}, {0, 1, 0},  {0, -1, 180},
        {-1, -1, -135},  {1, 1, 45},   {0, 0, 90}, {-1, 1e-12, -90}, // within the tolerance: horizontal
        {-0.0, -1, 180}, // a negative zero dx is still straight down
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(TCoordinatePoint::AngleTo(CoordinatePoint(0, 0), CoordinatePoint(c.x, c.y)), c.expected,
                    1e-12)
            << c.x << "," << c.y;
    }
    // A dy of 1e-9 over a dx of 1 must still tilt the result, by about 5.7e-8 degrees. The margin
    // of 1e-9 is tighter than that, so a tolerance wide enough to swallow this slope would fail
    // here.
    EXPECT_NEAR(TCoordinatePoint::AngleTo(CoordinatePoint(5, 5), CoordinatePoint(6, 5 + 1e-9)),
                90 - FdaDegrees(1e-9), 1e-9);
}

// Radians here also start at up and grow clockwise, but the range differs from AngleTo: left is
// 3π/2 and lower left 5π/4, while upper left is -π/4. The values therefore jump by a full turn
// just above the left direction. Coincident points give 0, not a quarter turn.
TEST(FontDataTypesAngles, CoordinateAngleRadians) {
    const struct {
        double x, y, expected;
    } cases[] = {
        {0, 0, 0},
        {1, 0, kFdaTestPi / 2},
        {-1, 0, 3 * kFdaTestPi / 2},
        {-1, 1, -kFdaTestPi / 4},
        {1, 1, kFdaTestPi / 4},
        {0, -1, kFdaTestPi},
        {-1, -1, 5 * kFdaTestPi / 4},
        {1, -1, 3 * kFdaTestPi / 4},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(CoordinateAngleRadians(CoordinatePoint(0, 0), CoordinatePoint(c.x, c.y)), c.expected,
                    1e-12)
            << c.x << "," << c.y;
    }
    EXPECT_NEAR(PointAngle(Point(3, 3), Point(2, 3)), 3 * kFdaTestPi / 2, 1e-12);
    EXPECT_EQ(PointAngle(Point(3, 3), Point(3, 3)), 0);
}

// The turn is the direction of b to c minus the direction of a to b, brought into (-180, 180]. For
// (0,0), (0,-1), (-1,-2) the directions are 180 and -135, the difference is -315, and adding 360
// gives 45.
TEST(FontDataTypesAngles, TurnAngleIsFoldedIntoHalfOpenRange) {
    const struct {
        TCoordinatePoint a, b, c;
        double expected;
    } cases[] = {
        {{0, 0}, {1, 0}, {1, 1}, -90},   {{0, 0}, {1, 0}, {1, -1}, 90},
        {{0, 0}, {1, 0}, {2, 0}, 0},     {{0, 0}, {1, 0}, {0, 0}, 180}, // an about-turn, never -180
        {{0, 0}, {-1, 0}, {0, 0}, 180},  {{0, 0}, {0, 1}, {0, 0}, 180},
        {{0, 0}, {0, -1}, {-1, -2}, 45}, {{0, 0}, {1, 5e-9}, {2, 0}, 0}, // dy below 1e-8 counts as horizontal
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(TCoordinatePoint::TurnAngle(c.a, c.b, c.c), c.expected, 1e-12)
            << c.b.X << "," << c.b.Y << " -> " << c.c.X << "," << c.c.Y;
    }
}

// Folding shifts by 360 at most once. 540 becomes 180, but -540 becomes -180, which still lies
// outside the half-open range, so callers must pass values no more than one turn away. The
// comparisons are exact because whole degrees of this size have no rounding error.
TEST(FontDataTypesAngles, FoldOnce) {
    const struct {
        double x, expected;
    } cases[] = {{540, 180}, {-180, 180}, {181, -179}, {180, 180}, {-179, -179}, {-540, -180}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(FoldAngleDegrees(c.x), c.expected) << c.x;
    }
    // 3π/2 is 270 degrees, and one fold takes it to -90.
    EXPECT_NEAR(RadToDegNormalized(3 * kFdaTestPi / 2), -90, 1e-12);
    EXPECT_NEAR(RadToDegNormalized(kFdaTestPi / 4), 45, 1e-12);
}

// The arguments are rise, then run, and the angle is the negated arc tangent of run / rise, so a
// positive run gives a negative angle. A rise of 0 must not be divided by: with no run it counts
// as upright, and with a run of 5 it gives 90.
TEST(FontDataTypesAngles, CaretSlopeToItalicAngle) {
    EXPECT_NEAR(CaretSlopeToItalicAngle(1000, 212), -11.969, 1e-3);
    EXPECT_NEAR(CaretSlopeToItalicAngle(1000, -212), 11.969, 1e-3);
    EXPECT_EQ(CaretSlopeToItalicAngle(1000, 0), 0);
    EXPECT_EQ(CaretSlopeToItalicAngle(0, 0), 0);
    EXPECT_EQ(CaretSlopeToItalicAngle(0, 5), 90);

    // The text form is run/rise, the reverse of the argument order above. It needs exactly one
    // slash with a number on both sides.
    const struct {
        const char16_t* text;
        bool ok;
        double angle;
    } cases[] = {
        {u"212/1000", true, CaretSlopeToItalicAngle(1000, 212)},
        {u"-212/1000", true, CaretSlopeToItalicAngle(1000, -212)},
        {u"0/1", true, 0},
        {u"5/0", true, 90},
        {u"212", false, 0},
        {u"212/", false, 0},
        {u"a/1000", false, 0},
        {u"1/2/3", false, 0},
        {u"", false, 0},
    };
    for (const auto& c : cases) {
        // Seeding with 123 proves that a failed parse also writes the angle, setting it to 0.
        double angle = 123;
        EXPECT_EQ(TryParseCaretSlopeAngle(c.text, angle), c.ok);
        EXPECT_DOUBLE_EQ(angle, c.angle);
    }
}

// Finds the closest fraction within a denominator and a numerator limit. With denominators up to
// 100, π gives 311/99 (error about 0.00018), which beats the better known 22/7 (error about
// 0.0013). A value of 1e-6 gives 0/1, since even 1/32767 is farther away than zero. With both
// limits 0 the result falls back to a whole number over 1.
TEST(FontDataTypesAngles, BestRationalApproximation) {
    const struct {
        double x;
        int32_t maxDen, maxNum, num, den;
    } cases[] = {
        {0.5, 1000, 1000, 1, 2},
        {-0.75, 1000, 1000, -3, 4},
        {kFdaTestPi, 1000, 1000, 355, 113},
        {kFdaTestPi, 100, 1000, 311, 99},
        {2, 1000, 1000, 2, 1},
        {0, 1000, 1000, 0, 1},
        {0.333, 10, 10, 1, 3},
        {1e-6, 32767, 32767, 0, 1},
        {1.5, 0, 0, 2, 1},
    };
    for (const auto& c : cases) {
        int32_t num = 0;
        int32_t den = 0;
        BestRationalApproximation(c.x, c.maxDen, c.maxNum, num, den);
        EXPECT_EQ(num, c.num) << c.x << " " << c.maxDen;
        EXPECT_EQ(den, c.den) << c.x << " " << c.maxDen;
    }
    int32_t num = 0;
    int32_t den = 0;
    // NaN has no nearest fraction, and 1e12 does not fit a 32-bit numerator, so both raise an
    // error instead of returning a ratio.
    EXPECT_THROW(BestRationalApproximation(std::numeric_limits<double>::quiet_NaN(), 1000, 1000, num, den),
                 ERangeError);
    EXPECT_THROW(BestRationalApproximation(1e12, 1000, 1000, num, den), ERangeError);
    // The whole part is returned although it exceeds the numerator limit of 32767, so that limit
    // does not bound whole-number results.
    BestRationalApproximation(2147483647.2, 32767, 32767, num, den); // trunc + 1 leaves 32 bits
    EXPECT_EQ(num, 2147483647);
    EXPECT_EQ(den, 1);
}

TEST(FontDataTypesAngles, ItalicAngleToCaretSlopeFindsTheClosestRatio) {
    // Angles of both signs, up to just under 60 degrees, are compared with an exhaustive search.
    // Rise must stay at least 1 so that the ratio can be divided.
    for (double angle : {-12.0, 12.0, -7.3, 45.0, -59.9}) {
        for (int32_t limit : {50, 1000, 5000}) {
            int32_t rise = 0;
            int32_t run = 0;
            ItalicAngleToCaretSlope(angle, limit, rise, run);
            const int32_t bound = std::max(limit, 1000); // a limit below 1000 counts as 1000
            EXPECT_GE(rise, 1);
            EXPECT_LE(rise, bound);
            EXPECT_LE(std::abs(run), bound);
            const double target = std::tan(FdaRadians(-angle));
            double bestError = 1e9;
            // For a given denominator only the numerators just below and just above target * d can
            // be closest, so trying these two covers the whole search space. Clamping keeps steep
            // slopes within the bound: at -59.9 degrees the target is about 1.725, so a rise of
            // 1000 would need a run of 1725.
            for (int32_t d = 1; d <= bound; ++d) {
                for (double n : {std::floor(target * d), std::ceil(target * d)}) {
                    n = std::clamp(n, -double(bound), double(bound));
                    bestError = std::min(bestError, std::fabs(target - n / d));
                }
            }
            // Errors are compared, not the pairs themselves, because equal ratios such as 1/2 and
            // 2/4 are equally good answers.
            EXPECT_NEAR(std::fabs(target - static_cast<double>(run) / rise), bestError, 1e-15)
                << angle << " " << limit;
            EXPECT_NEAR(CaretSlopeToItalicAngle(rise, run), angle, 0.01);
        }
    }
    int32_t rise = 0;
    int32_t run = 0;
    ItalicAngleToCaretSlope(-12, 1000, rise, run);
    EXPECT_NEAR(static_cast<double>(run) / rise, 0.21256, 1e-5);
    // Angles too close to zero, too steep or not a number give the upright slope 1/0. The 7s show
    // that both outputs are overwritten in that case.
    for (double angle : {0.00005, -0.0001, 75.0, -60.5, std::numeric_limits<double>::quiet_NaN()}) {
        rise = 7;
        run = 7;
        ItalicAngleToCaretSlope(angle, 1000, rise, run);
        EXPECT_EQ(rise, 1) << angle;
        EXPECT_EQ(run, 0) << angle;
    }
}

// ---------------------------------------------------------------------------------------------------
// Handles

TEST(FontDataTypesHandles, WorkingAndCornerPoints) {
    const TDoubleRect r = DoubleRect(0, 10, 100, 50); // Top is the smaller y
    // Middles are plain averages, here x = 50 and y = 30. Kinds that name no place on the
    // rectangle, including a value outside the enum, give the origin.
    const struct {
        TWorkingPoint wp;
        TCoordinatePoint expected;
    } working[] = {
        {TWorkingPoint::wpLeftTop, {0, 10}},       {TWorkingPoint::wpTop, {50, 10}},
        {TWorkingPoint::wpRightTop, {100, 10}},    {TWorkingPoint::wpRight, {100, 30}},
        {TWorkingPoint::wpRightBottom, {100, 50}}, {TWorkingPoint::wpBottom, {50, 50}},
        {TWorkingPoint::wpLeftBottom, {0, 50}},    {TWorkingPoint::wpLeft, {0, 30}},
        {TWorkingPoint::wpCenter, {50, 30}},       {TWorkingPoint::wpNone, {0, 0}},
        {TWorkingPoint::wpControlPoint, {0, 0}},   {static_cast<TWorkingPoint>(200), {0, 0}},
    };
    for (const auto& c : working) {
        EXPECT_EQ(GetDoubleRectWorkingPoint(r, c.wp), c.expected) << int(c.wp);
    }
    // The corner kinds take Bottom, the larger y, for their upper points.
    const struct {
        TCornerKind ck;
        TCoordinatePoint expected;
    } corners[] = {
        {TCornerKind::ckLeftTop, {0, 50}},       {TCornerKind::ckTop, {50, 50}},
        {TCornerKind::ckRightTop, {100, 50}},    {TCornerKind::ckLeft, {0, 30}},
        {TCornerKind::ckMiddle, {50, 30}},       {TCornerKind::ckRight, {100, 30}},
        {TCornerKind::ckLeftBottom, {0, 10}},    {TCornerKind::ckBottom, {50, 10}},
        {TCornerKind::ckRightBottom, {100, 10}}, {static_cast<TCornerKind>(9), {0, 0}},
    };
    for (const auto& c : corners) {
        EXPECT_EQ(GetDoubleRectCornerPoint(r, c.ck), c.expected) << int(c.ck);
    }
}

TEST(FontDataTypesHandles, IntegerWorkingPointsTruncateTheirMiddles) {
    // For integer rectangles the top handles take the larger y, so wpLeftTop is (-3, 4). This is
    // the opposite of the floating-point version, where wpLeftTop takes the smaller y.
    const TRect r = Rect(-3, 1, 0, 4); // middles -1.5 and 2.5 truncate to -1 and 2
    const struct {
        TWorkingPoint wp;
        TPoint expected;
    } cases[] = {
        {TWorkingPoint::wpLeftTop, {-3, 4}},    {TWorkingPoint::wpTop, {-1, 4}},
        {TWorkingPoint::wpRightTop, {0, 4}},    {TWorkingPoint::wpRight, {0, 2}},
        {TWorkingPoint::wpRightBottom, {0, 1}}, {TWorkingPoint::wpBottom, {-1, 1}},
        {TWorkingPoint::wpLeftBottom, {-3, 1}}, {TWorkingPoint::wpLeft, {-3, 2}},
        {TWorkingPoint::wpCenter, {-1, 2}},     {TWorkingPoint::wpNone, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetRectWorkingPoint(r, c.wp), c.expected) << int(c.wp);
    }
    // The sum of the edges is 4100000000 in size, beyond 32 bits, so averaging them in plain
    // int32_t arithmetic would overflow.
    const TRect wide = Rect(2000000000, -2100000000, 2100000000, -2000000000);
    EXPECT_EQ(GetRectWorkingPoint(wide, TWorkingPoint::wpCenter), Point(2050000000, -2050000000));
}

TEST(FontDataTypesHandles, OppositeWorkingPoint) {
    using W = TWorkingPoint;
    // Edges and corners swap in pairs, so applying the function twice returns the start. The
    // centre has no opposite and gives wpNone, which does not lead back.
    const struct {
        W wp, expected;
    } cases[] = {
        {W::wpLeftTop, W::wpRightBottom}, {W::wpRightBottom, W::wpLeftTop}, {W::wpTop, W::wpBottom},
        {W::wpBottom, W::wpTop},          {W::wpRightTop, W::wpLeftBottom}, {W::wpLeftBottom, W::wpRightTop},
        {W::wpRight, W::wpLeft},          {W::wpLeft, W::wpRight},          {W::wpCenter, W::wpNone},
        {W::wpNone, W::wpNone},           {W::wpControlPoint, W::wpNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OppositeWorkingPoint(c.wp), c.expected) << int(c.wp);
    }
}

// ---------------------------------------------------------------------------------------------------
// Transform records

TEST(FontDataTypesTransforms, SkewAndRotateAboutTheirPoint) {
    // The reference point must stay fixed. With AngleX at 45 degrees, a point 10 above it in y
    // moves by 10 * tan(45) = 10 in x, from 100 to 110. With AngleY at -45 degrees, a point 10 to
    // the right moves by -10 in y.
    TSkewRecord skew{CoordinatePoint(100, 50), FdaRadians(45), 0};
    TCM m = skew.Matrix();
    EXPECT_TRUE(TCoordinatePoint::IsEqual(TransformCoordinatePoint(m, CoordinatePoint(100, 50)),
                                          CoordinatePoint(100, 50)));
    EXPECT_TRUE(TCoordinatePoint::IsEqual(TransformCoordinatePoint(m, CoordinatePoint(100, 60)),
                                          CoordinatePoint(110, 60)));
    skew.AngleX = 0;
    skew.AngleY = FdaRadians(-45);
    m = skew.Matrix();
    EXPECT_TRUE(TCoordinatePoint::IsEqual(TransformCoordinatePoint(m, CoordinatePoint(110, 50)),
                                          CoordinatePoint(110, 40)));

    // A positive quarter turn carries the +x direction to +y: the offset (1, 0) becomes (0, 1).
    const TRotateRecord rotate{CoordinatePoint(10, 20), kFdaTestPi / 2};
    m = rotate.Matrix();
    EXPECT_TRUE(TCoordinatePoint::IsEqual(TransformCoordinatePoint(m, CoordinatePoint(10, 20)),
                                          CoordinatePoint(10, 20)));
    EXPECT_TRUE(TCoordinatePoint::IsEqual(TransformCoordinatePoint(m, CoordinatePoint(11, 20)),
                                          CoordinatePoint(10, 21)));
}

TEST(FontDataTypesTransforms, SkewRoundsToWholeDegreesTiesToEven) {
    // Halves go to the even neighbour, so 12.5 drops to 12 while 13.5 rises to 14. AngleY gets the
    // negated input, which checks that rounding is symmetric about zero.
    const struct {
        double degrees, expected;
    } cases[] = {{12.5, 12}, {13.5, 14}, {7.5, 8},   {1.5, 2}, {-7.5, -8},
                 {-0.5, 0},  {12.4, 12}, {29.5, 30}, {0, 0}};
    for (const auto& c : cases) {
        TSkewRecord s{{}, FdaRadians(c.degrees), FdaRadians(-c.degrees)};
        s.RoundToDegrees();
        EXPECT_NEAR(FdaDegrees(s.AngleX), c.expected, 1e-12) << c.degrees;
        EXPECT_NEAR(FdaDegrees(s.AngleY), -c.expected, 1e-12) << c.degrees;
    }
}

TEST(FontDataTypesTransforms, ResizeRecord) {
    TResizeRecord r;
    r.ScaleX = 2;
    r.ScaleY = 0.5;
    r.V2PointOrgFrom = CoordinatePoint(10, 10);
    r.V2PointNewTo = CoordinatePoint(50, 30);
    r.V2BoundingRectOrg = DoubleRect(10, 10, 30, 50);
    // Scaling is anchored at V2PointOrgFrom. The corner (30, 50) is (20, 40) away from it, which
    // scales to (40, 20) and lands on (50, 30).
    const TCM m = r.Matrix();
    EXPECT_EQ(TransformCoordinatePoint(m, CoordinatePoint(10, 10)), CoordinatePoint(10, 10));
    EXPECT_EQ(TransformCoordinatePoint(m, CoordinatePoint(30, 50)), CoordinatePoint(50, 30));

    using W = TWorkingPoint;
    // The active handle decides which axes change. Top and bottom keep the original width of 10 to
    // 30, left and right keep the original height of 10 to 50, and a corner or wpNone changes
    // both.
    const struct {
        W wp;
        TDoubleRect expected;
    } cases[] = {
        {W::wpRightBottom, {10, 10, 50, 30}}, {W::wpTop, {10, 10, 30, 30}},  {W::wpBottom, {10, 10, 30, 30}},
        {W::wpRight, {10, 10, 50, 50}},       {W::wpLeft, {10, 10, 50, 50}}, {W::wpNone, {10, 10, 50, 30}},
    };
    for (const auto& c : cases) {
        r.V2ActiveWorkingPoint = c.wp;
        EXPECT_EQ(r.VisibleBoundingRect(), c.expected) << int(c.wp);
    }
}

TEST(FontDataTypesTransforms, DecomposeMatrix) {
    // The nine values are rows, with dx and dy ending the first two. A horizontal mirror must come
    // back as scaleX -1 without rotation, and a half turn as rotation π with positive scales. In
    // the fourth row the first column is zero and gives no direction to measure, so rotation and
    // skew are 0 and scaleY is the length of the second column, √(2² + 3²).
    const struct {
        TCM m;
        double dx, dy, scaleX, scaleY, rotation, skew;
    } cases[] = {
        {{{-1, 0, 0, 0, 1, 0, 0, 0, 1}}, 0, 0, -1, 1, 0, 0},          // a horizontal mirror
        {{{-1, 0, 0, -0.0, 1, 0, 0, 0, 1}}, 0, 0, -1, 1, 0, 0},       // the same with a negative zero
        {{{-1, 0, 0, 0, -1, 0, 0, 0, 1}}, 0, 0, 1, 1, kFdaTestPi, 0}, // a half turn
        {{{0, 2, 5, 0, 3, 6, 0, 0, 1}}, 5, 6, 0, std::sqrt(13.0), 0, 0},
        {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, 0, 0, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        double dx, dy, scaleX, scaleY, rotation, skew;
        DecomposeMatrix(c.m, dx, dy, scaleX, scaleY, rotation, skew);
        EXPECT_NEAR(dx, c.dx, 1e-12);
        EXPECT_NEAR(dy, c.dy, 1e-12);
        EXPECT_NEAR(scaleX, c.scaleX, 1e-12);
        EXPECT_NEAR(scaleY, c.scaleY, 1e-12);
        EXPECT_NEAR(rotation, c.rotation, 1e-12);
        EXPECT_NEAR(skew, c.skew, 1e-12);
    }

    // Built by the matrix operations: a mirror, a half turn, and translate-rotate-scale-skew.
    TCM m = IdentityMatrix();
    ScaleMatrix(m, -1, 1);
    double dx, dy, scaleX, scaleY, rotation, skew;
    DecomposeMatrix(m, dx, dy, scaleX, scaleY, rotation, skew);
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(scaleX, -1);
    EXPECT_EQ(scaleY, 1);
    m = IdentityMatrix();
    RotateMatrix(m, kFdaTestPi);
    DecomposeMatrix(m, dx, dy, scaleX, scaleY, rotation, skew);
    // These need a margin because the sine of the double nearest π is not exactly zero.
    EXPECT_NEAR(rotation, kFdaTestPi, 1e-12);
    EXPECT_NEAR(scaleX, 1, 1e-12);
    EXPECT_NEAR(scaleY, 1, 1e-12);

    // Each operation acts inside the ones before it, so the translation stays (30, -40) despite
    // the later rotation and scaling. This order lets the decomposition return exactly the values
    // put in; another order would mix them.
    m = IdentityMatrix();
    TranslateMatrix(m, 30, -40);
    RotateMatrix(m, 0.6);
    ScaleMatrix(m, 2, 3);
    SkewMatrix(m, 0.25, 0);
    DecomposeMatrix(m, dx, dy, scaleX, scaleY, rotation, skew);
    EXPECT_NEAR(dx, 30, 1e-12);
    EXPECT_NEAR(dy, -40, 1e-12);
    EXPECT_NEAR(rotation, 0.6, 1e-12);
    EXPECT_NEAR(scaleX, 2, 1e-12);
    EXPECT_NEAR(scaleY, 3, 1e-12);
    EXPECT_NEAR(skew, 0.25, 1e-12);
}

TEST(FontDataTypesTransforms, LineEquation) {
    double slope = 7;
    double intercept = 8;
    bool vertical = true;
    // The rectangle stands for the line from (Left, Top) to (Right, Bottom). Here the slope is (7
    // - 3) / (3 - 1) = 2 and the intercept 3 - 2 * 1 = 1.
    TDoubleRect::LineEquation(DoubleRect(1, 3, 3, 7), slope, intercept, vertical);
    EXPECT_FALSE(vertical);
    EXPECT_DOUBLE_EQ(slope, 2);
    EXPECT_DOUBLE_EQ(intercept, 1);
    slope = 7;
    intercept = 8;
    // A width of 5e-9 counts as vertical, which avoids a huge slope. Callers must test the flag
    // before using the other two outputs.
    TDoubleRect::LineEquation(DoubleRect(1, 3, 1 + 5e-9, 7), slope, intercept, vertical);
    EXPECT_TRUE(vertical);
    EXPECT_EQ(slope, 7); // untouched
    EXPECT_EQ(intercept, 8);
}

} // namespace QM_UNITY_ID
