/*
 * Checks the numeric base of the font code: rounding and tolerant comparison, points and
 * rectangles, 3x3 matrices, four-byte tags and 16.16 fixed values. Most checks compare against
 * numbers worked out by hand, while matrix products and fixed conversions are also compared with
 * fontTools. For those, the cases go to a Python script as arguments, the script prints a line per
 * case, and the test reads the lines back in the same order. The number format test changes the
 * user's format settings, which are shared state, and puts them back at its end.
 */
#include "fontdata/records/font_data_types.h"

#include "rtl/exceptions.h"
#include "rtl/number_format.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// NaN compares unequal even to itself, so range checks and tolerance tests need their own cases
// for it.
const double kFdtNaN = std::numeric_limits<double>::quiet_NaN();
const double kFdtInf = std::numeric_limits<double>::infinity();

// Runs a Python script with fontTools and returns its output lines.
std::vector<std::string> FdtRunPython(const std::string& script, const std::vector<std::string>& args) {
    return qm::testing::OracleOutputLines(qm::testing::RunPythonScript(script, args));
}

// Reading stops at the first token that is not a number, so a malformed line gives a short vector.
// The caller has to check the size before indexing.
std::vector<double> FdtParseNumbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> values;
    for (double v; in >> v;) {
        values.push_back(v);
    }
    return values;
}

// Fills the matrix row by row: elements 0 to 2 are the first row, and 2 and 5 hold the
// translation. The loop writes as many elements as it is given, so callers pass nine values.
TCM FdtMatrix(std::initializer_list<double> values) {
    TCM m;
    int i = 0;
    for (double v : values) {
        m[i++] = v;
    }
    return m;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Rounding and comparisons

TEST(FontDataTypesRounding, RoundToIntTiesToEven) {
    const struct {
        double x;
        int32_t expected;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999999999999996, 2},
        {0.49999999999999994, 0}, // floor(x + 0.5) would give 1
        {-7.6, -8},
        {2147483647.4, 2147483647},
        {2147483646.5, 2147483646},
        {-2147483648.5, -2147483648},
    };
    // The range applies to the rounded result, not to the input: -2147483648.5 is below the
    // smallest integer, but its tie goes to the even -2147483648 and is accepted.
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
    }
}

TEST(FontDataTypesRounding, RoundToIntRaisesOutsideTheRange) {
    // 2147483647.5 is a tie whose even neighbour is 2147483648, one too many. -2147483648.51 is
    // past the tie and rounds to -2147483649.
    for (double x : {kFdtNaN, kFdtInf, -kFdtInf, 2147483647.5, -2147483648.51, 1e20, -1e300}) {
        EXPECT_THROW(RoundToInt(x), ERangeError) << x;
    }
    try {
        RoundToInt(3e9);
        // Reached when nothing was thrown; without it a missing exception would let the test pass
        // unnoticed.
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), u"Cannot convert 3000000000 to a 32-bit integer");
    }
}

TEST(FontDataTypesRounding, TolerancesAreAbsoluteAndInclusive) {
    // The fine tolerance is 1e-7 and the coarse one 1e-4, and a difference equal to the limit
    // still counts as the same.
    EXPECT_TRUE(SameValueFine(0, 1e-7));
    EXPECT_FALSE(SameValueFine(0, 2e-7));
    EXPECT_FALSE(SameValueFine(1, 1 + 1e-7)); // the difference in doubles is slightly above 1e-7
    EXPECT_TRUE(SameValueFine(1e6, 1e6 + 5e-8 * 1.5));
    EXPECT_FALSE(SameValueFine(1e9, 1e9 + 1e-6)); // absolute, not relative
    EXPECT_TRUE(SameValueCoarse(0, 0.0001));
    EXPECT_FALSE(SameValueCoarse(0, 0.00011));
    EXPECT_FALSE(SameValueFine(kFdtNaN, kFdtNaN));

    // The ordered forms share the fine tolerance. At 5e-8 apart two values are the same, so the
    // strict tests fail and the "or same" tests hold in both directions; at 5e-7 the plain order
    // decides.
    EXPECT_FALSE(LessNotSame(1, 1 + 5e-8));
    EXPECT_TRUE(LessNotSame(1, 1 + 5e-7));
    EXPECT_TRUE(LessOrSame(1 + 5e-8, 1));
    EXPECT_FALSE(LessOrSame(1 + 5e-7, 1));
    EXPECT_TRUE(GreaterOrSame(1, 1 + 5e-8));
    EXPECT_FALSE(GreaterNotSame(1 + 5e-8, 1));
    EXPECT_TRUE(GreaterNotSame(1 + 5e-7, 1));
}

TEST(FontDataTypesRounding, CompareF2Dot14RoundsTiesToEven) {
    // One step of the F2Dot14 format. Both sides are rounded to whole steps before they are
    // compared, so values that would be stored alike compare as equal.
    const double unit = 1.0 / 16384;
    EXPECT_EQ(CompareF2Dot14(0.5 * unit, 0), 0);        // 0.5 -> 0
    EXPECT_EQ(CompareF2Dot14(1.5 * unit, 2 * unit), 0); // 1.5 -> 2
    EXPECT_EQ(CompareF2Dot14(2.5 * unit, 2 * unit), 0); // 2.5 -> 2
    // 2.6 steps round to 3, which is greater than 2.
    EXPECT_EQ(CompareF2Dot14(2.6 * unit, 2 * unit), 1);
    EXPECT_EQ(CompareF2Dot14(-0.7, -0.6), -1);
    EXPECT_EQ(CompareF2Dot14(1e300, -1e300), 1); // far beyond 64 bits, still ordered
    EXPECT_TRUE(GreaterOrEqualF2Dot14(0.5 * unit, 0));
    EXPECT_FALSE(GreaterOrEqualF2Dot14(0, 0.6 * unit));
    EXPECT_TRUE(LessOrEqualF2Dot14(0, 0.4 * unit));
    EXPECT_FALSE(LessOrEqualF2Dot14(0.6 * unit, 0));
}

TEST(FontDataTypesRounding, ThreeWayComparisons) {
    EXPECT_EQ(CompareBooleans(false, true), -1);
    EXPECT_EQ(CompareBooleans(true, false), 1);
    EXPECT_EQ(CompareBooleans(true, true), 0);
    EXPECT_EQ(CompareInt64(INT64_MIN, INT64_MAX), -1); // no subtraction overflow
    EXPECT_EQ(CompareInt64(INT64_MAX, INT64_MIN), 1);
    EXPECT_EQ(CompareInt64(5, 5), 0);
    EXPECT_EQ(CompareDoubles(0.1, 0.2), -1);
    EXPECT_EQ(CompareDoubles(0.3, 0.2), 1);
    // The two zeros have different bits but compare as equal.
    EXPECT_EQ(CompareDoubles(-0.0, 0.0), 0);
}

TEST(FontDataTypesRounding, BitHelpers) {
    EXPECT_TRUE(IsBitSet(0x80000000u, 31));
    EXPECT_TRUE(IsBitSet(0x80000000u, 63)); // modulo 32
    EXPECT_FALSE(IsBitSet(0x80000000u, 0));
    // Bit numbers wrap at 32, so 33 means bit 1 and the result is 2.
    EXPECT_EQ(SetBit(0, 33), 2u);
    EXPECT_EQ(SetBit(0, 31), 0x80000000u);
    EXPECT_EQ(ClearBit(0xFFFFFFFFu, 4), 0xFFFFFFEFu);
    EXPECT_EQ(ChangeBit(0, 3, true), 8u);
    EXPECT_EQ(ChangeBit(8, 3, false), 0u);
    // Both arguments are cut to their low 16 bits: 0xABCDEF contributes 0xCDEF, and 0x12345678
    // below contributes 0x5678 as the high half.
    EXPECT_EQ(MakeLongHiLo(0x1234, 0xABCDEF), 0x1234CDEFu);
    EXPECT_EQ(MakeLongHiLo(0x12345678, 0), 0x56780000u);
}

// Halves go away from zero here, unlike RoundToInt: 1/2 gives 1 and 2*3/-4 = -1.5 gives -2. A zero
// divisor returns -1 without raising, which a caller cannot tell from a genuine -1 such as -1*1/2.
// The product needs 64 bits: 65536*65536 is already 2^32, though the quotient fits again.
TEST(FontDataTypesRounding, MulDivRoundedHalfAwayFromZero) {
    const struct {
        int32_t a, b, c, expected;
    } cases[] = {
        {1, 1, 2, 1},   {-1, 1, 2, -1},           {5, 7, 0, -1},
        {3, 1, 2, 2},   {-3, 1, 2, -2},           {10, 10, 3, 33},
        {2, 3, -4, -2}, {1000, 2048, 1000, 2048}, {65536, 65536, 65536, 65536},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MulDivRounded(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
    }
    // The intermediate product may be large, but a quotient outside 32 bits raises.
    EXPECT_THROW(MulDivRounded(INT32_MAX, INT32_MAX, 1), ERangeError);
}

TEST(FontDataTypesRounding, ScaleByRatio) {
    // The value is multiplied by first/second: 100 * 3/4 = 75. A second argument at or very near
    // zero, such as 1e-8, returns the value unchanged instead of a huge number.
    EXPECT_DOUBLE_EQ(ScaleByRatio(3, 4, 100), 75);
    EXPECT_DOUBLE_EQ(ScaleByRatio(3, 1e-8, 100), 100);
    EXPECT_DOUBLE_EQ(ScaleByRatio(3, 0, 100), 100);
}

// ---------------------------------------------------------------------------------------------------
// Points and rectangles

TEST(FontDataTypesPoints, Operations) {
    const TCoordinatePoint a = CoordinatePoint(1.5, -2.5);
    const TCoordinatePoint b = CoordinatePoint(3, 4);
    EXPECT_EQ(TCoordinatePoint::Add(a, b), CoordinatePoint(4.5, 1.5));
    EXPECT_EQ(TCoordinatePoint::Subtract(a, b), CoordinatePoint(-1.5, -6.5));
    // Both coordinates are ties: 1.5 goes up to 2 and -2.5 goes to -2, the even neighbours.
    EXPECT_EQ(a.AsPoint(), Point(2, -2));
    EXPECT_EQ(a.Round(), CoordinatePoint(2, -2));
    EXPECT_EQ(a.AsPointF(), (TPointF{1.5f, -2.5f}));
    EXPECT_EQ(MidPoint(a, b), CoordinatePoint(2.25, 0.75));
    EXPECT_DOUBLE_EQ(TCoordinatePoint::DistanceTo(CoordinatePoint(0, 0), b), 5);
    EXPECT_EQ(ScaleCoordinatePoint(b, -2), CoordinatePoint(-6, -8));
    // The limits are not symmetric: -16384 is allowed, but the upper end is 16383.
    EXPECT_EQ(ClampCoordinatePoint(CoordinatePoint(-20000, 20000)), CoordinatePoint(-16384, 16383));
    EXPECT_EQ(ClampCoordinatePoint(a), a);
    EXPECT_EQ(PointToCoordinatePoint(Point(-7, 9)), CoordinatePoint(-7, 9));
    // The tolerance holds per coordinate, not for the distance. These offsets of 0.9e-7 and 0.5e-7
    // are about 1.03e-7 apart as a distance, yet the points count as equal.
    EXPECT_TRUE(TCoordinatePoint::IsEqual(a, CoordinatePoint(1.5 + 0.9e-7, -2.5 - 0.5e-7)));
    EXPECT_FALSE(TCoordinatePoint::IsEqual(a, CoordinatePoint(1.5, -2.5 + 2e-7)));
    TCoordinatePoint z = b;
    z.Init();
    EXPECT_EQ(z, TCoordinatePoint::Zero());
    EXPECT_THROW(CoordinatePoint(3e9, 0).AsPoint(), ERangeError);
}

TEST(FontDataTypesRects, ConstructionAndNormalisation) {
    // The last argument decides whether the corners are put in order. With false they are kept as
    // given, so width and height can be negative.
    TDoubleRect r = TDoubleRect::Create(CoordinatePoint(10, 20), CoordinatePoint(-5, 3), false);
    EXPECT_EQ(r, DoubleRect(10, 20, -5, 3));
    EXPECT_DOUBLE_EQ(DoubleRectWidth(r), -15); // signed: only NormalizeRect reorders
    EXPECT_DOUBLE_EQ(DoubleRectHeight(r), -17);
    r.NormalizeRect();
    EXPECT_EQ(r, DoubleRect(-5, 3, 10, 20));
    // With true, Create gives the same result as a later NormalizeRect.
    EXPECT_EQ(TDoubleRect::Create(CoordinatePoint(10, 20), CoordinatePoint(-5, 3), true), r);
    EXPECT_EQ(r.TopLeft(), CoordinatePoint(-5, 3));
    EXPECT_EQ(r.BottomRight(), CoordinatePoint(10, 20));
    r.SetTopLeft(CoordinatePoint(0, 1));
    r.SetBottomRight(CoordinatePoint(8, 9));
    EXPECT_EQ(r, DoubleRect(0, 1, 8, 9));
    EXPECT_EQ(r.CenterPoint(), CoordinatePoint(4, 5));
    EXPECT_EQ(DoubleRectCenter(r), CoordinatePoint(4, 5));
    EXPECT_DOUBLE_EQ(DoubleRectCenterX(r), 4);
    EXPECT_DOUBLE_EQ(DoubleRectCenterY(r), 5);
    EXPECT_EQ(DoubleRectFromPoint(CoordinatePoint(2, 3)), DoubleRect(2, 3, 2, 3));
    // Integer rectangles keep the sign as well: 2 - 5 = -3.
    EXPECT_EQ(RectWidth(Rect(5, 0, 2, 0)), -3);
    EXPECT_EQ(RectHeight(Rect(0, 1, 0, 11)), 10);
}

TEST(FontDataTypesRects, UnionAndBounds) {
    EXPECT_EQ(UnionDoubleRect(DoubleRect(0, 0, 1, 1), DoubleRect(-2, 0.5, 0.5, 3)), DoubleRect(-2, 0, 1, 3));
    // The box starts with no size on its first point. (-1, 5) makes it (-1, 0, 0, 5), then (3, -2)
    // makes it (-1, -2, 3, 5); top is the smaller Y throughout.
    TDoubleRect r = DoubleRectFromPoint(CoordinatePoint(0, 0));
    IncludePointInDoubleRect(r, CoordinatePoint(-1, 5));
    IncludePointInDoubleRect(r, CoordinatePoint(3, -2));
    EXPECT_EQ(r, DoubleRect(-1, -2, 3, 5));
    // Left and right come from different points than top and bottom: X runs from 0 to 10, Y from
    // -3 to 10.
    EXPECT_EQ(BoundsOfFourPoints(CoordinatePoint(5, 5), CoordinatePoint(0, 10), CoordinatePoint(10, -3),
                                 CoordinatePoint(6, 6)),
              DoubleRect(0, -3, 10, 10));
}

TEST(FontDataTypesRects, ContainsIncludesEdges) {
    const TDoubleRect r = DoubleRect(0, 0, 10, 5);
    EXPECT_TRUE(r.Contains(CoordinatePoint(0, 0)));
    EXPECT_TRUE(r.Contains(CoordinatePoint(10, 5)));
    EXPECT_FALSE(r.Contains(CoordinatePoint(10 + 1e-9, 5))); // exact comparison
    EXPECT_TRUE(r.Contains(Point(10, 5)));
    EXPECT_FALSE(r.Contains(Point(-1, 2)));
    EXPECT_TRUE(r.Contains(DoubleRect(0, 0, 10, 5)));
    EXPECT_TRUE(r.Contains(DoubleRect(2, 1, 3, 4)));
    // One edge outside is enough: the right side 11 exceeds 10 although the other three sides fit.
    EXPECT_FALSE(r.Contains(DoubleRect(2, 1, 11, 4)));
    EXPECT_TRUE(r.Contains(Rect(0, 0, 10, 5)));
    EXPECT_FALSE(r.Contains(Rect(0, -1, 10, 5)));
}

TEST(FontDataTypesRects, OverlapsWithFineTolerance) {
    const TDoubleRect a = DoubleRect(0, 0, 10, 10);
    EXPECT_TRUE(TDoubleRect::Overlaps(a, DoubleRect(10, 0, 20, 10)));                // shared edge
    EXPECT_TRUE(TDoubleRect::Overlaps(a, DoubleRect(10 + 5e-8, 10 + 5e-8, 20, 20))); // 5e-8 apart
    // A gap of 1e-6 is beyond the fine tolerance. A gap on one axis separates the rectangles,
    // whatever the other axis does; the next line shows the same for Y.
    EXPECT_FALSE(TDoubleRect::Overlaps(a, DoubleRect(10 + 1e-6, 0, 20, 10)));
    EXPECT_FALSE(TDoubleRect::Overlaps(a, DoubleRect(0, 11, 10, 20)));
    EXPECT_TRUE(TDoubleRect::Overlaps(a, DoubleRect(2, 2, 3, 3)));
}

TEST(FontDataTypesRects, RoundingToIntegers) {
    const TDoubleRect r = DoubleRect(-0.5, 1.5, 2.5, 3.2);
    // Each edge is rounded by itself with ties to even: -0.5, 1.5, 2.5 and 3.2 become 0, 2, 2 and
    // 3. The result can therefore be smaller than the original; here the left edge moves inwards.
    EXPECT_EQ(r.Rounded(), DoubleRect(0, 2, 2, 3));
    EXPECT_EQ(DoubleRectToRect(r), Rect(0, 2, 2, 3));
    // The outer form takes the floor of left and top and the ceiling of right and bottom, so the
    // original is covered completely. Whole numbers, as in the next line, do not grow.
    EXPECT_EQ(DoubleRectToRectOuter(r), Rect(-1, 1, 3, 4));
    EXPECT_EQ(DoubleRectToRectOuter(DoubleRect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
    // The ceiling of 2147483647.5 no longer fits into 32 bits.
    EXPECT_THROW(DoubleRectToRectOuter(DoubleRect(0, 0, 2147483647.5, 0)), ERangeError);
    EXPECT_THROW(DoubleRectToRect(DoubleRect(kFdtNaN, 0, 0, 0)), ERangeError);
}

// ---------------------------------------------------------------------------------------------------
// Matrices

namespace {

// One operation sequence, applied to an identity both here and by fontTools.misc.transform:
// "T dx dy", "S sx sy", "R angle", "K ax ay", "I" (invert), "M xx xy yx yy dx dy" (multiply).
TCM FdtApplyOps(const std::string& ops) {
    // Operations are applied from left to right, and a later one acts on points earlier, as in the
    // fontTools chain.
    TCM m = IdentityMatrix();
    std::istringstream all(ops);
    for (std::string op; std::getline(all, op, ';');) {
        std::istringstream in(op);
        std::string kind;
        in >> kind;
        std::vector<double> a;
        for (double v; in >> v;) {
            a.push_back(v);
        }
        if (kind == "T") {
            TranslateMatrix(m, a[0], a[1]);
        } else if (kind == "S") {
            ScaleMatrix(m, a[0], a[1]);
        } else if (kind == "R") {
            RotateMatrix(m, a[0]);
        } else if (kind == "K") {
            SkewMatrix(m, a[0], a[1]);
        } else if (kind == "I") {
            // A sequence with "I" has to be invertible at that place; otherwise the comparison
            // with fontTools that follows has no meaning.
            EXPECT_TRUE(InvertMatrix(m));
        } else if (kind == "M") {
            TCM x;
            // The text holds the fontTools order xx xy yx yy dx dy, while MakeMatrix takes the
            // translation first, then the diagonal. Its fifth argument lands in element 3, which
            // fontTools calls xy, and its sixth in element 1, called yx there. Swapping the two
            // would mirror rotations and skews.
            MakeMatrix(x, a[4], a[5], a[0], a[3], a[1], a[2]);
            m = MultiplyMatrix(m, x);
        }
    }
    return m;
}

// Prints six numbers per argument in the fontTools order. repr writes as many digits as are needed
// to read the same double back, so the text form adds no error.
const char* const kFdtTransformOracle = R"PY(
import sys
from fontTools.misc.transform import Identity, Transform
for line in sys.argv[1:]:
    t = Identity
    for op in line.split(';'):
        parts = op.split()
        kind, a = parts[0], [float(v) for v in parts[1:]]
        if kind == 'T': t = t.translate(*a)
        elif kind == 'S': t = t.scale(*a)
        elif kind == 'R': t = t.rotate(*a)
        elif kind == 'K': t = t.skew(*a)
        elif kind == 'I': t = t.inverse()
        elif kind == 'M': t = t.transform(Transform(*a))
    print(' '.join(repr(float(v)) for v in t))
)PY";

} // namespace

// Runs the sequences through both implementations with a single Python call for the whole list.
// The cases cover single steps, different orders of the same steps and inverses after several
// steps.
TEST(FontDataTypesMatrix, ProductsAndInversesAgreeWithFontTools) {
    const std::vector<std::string> cases = {
        "T 10 20",
        "S 2 3",
        "R 0.5",
        "K 0.1 0.2",
        "T 10 20;S 2 3;R 0.5",
        "R 0.5;S 2 3;T 10 20",
        "T 100 -50;K 0.2 0;S -1 1;R 1.2",
        "M 1 0.5 -0.25 2 30 40;T -3 7",
        "S 0.001 0.001;T 250 -120;I",
        "T 10 20;S 2 3;R 0.5;K 0.3 -0.1;I",
        "M 0 1 1 0 5 5;I",
        "R 0.7;I;R 0.7",
    };
    const std::vector<std::string> lines = FdtRunPython(kFdtTransformOracle, cases);
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::vector<double> t = FdtParseNumbers(lines[i]); // xx xy yx yy dx dy
        // The six elements are read by index next, so a short line has to end the test.
        ASSERT_EQ(t.size(), 6u) << lines[i];
        // fontTools lists the matrix column by column; here it is turned into rows, with 0 0 1 as
        // the last one.
        const TCM expected = FdtMatrix({t[0], t[2], t[4], t[1], t[3], t[5], 0, 0, 1});
        const TCM m = FdtApplyOps(cases[i]);
        for (int k = 0; k < 9; ++k) {
            // The tolerance is absolute below 1 and relative above it. An expected element of
            // 1000, as in the inverse of the 0.001 scale, may differ by 1e-6.
            EXPECT_NEAR(m[k], expected[k], 1e-9 * std::max(1.0, std::fabs(expected[k])))
                << cases[i] << " element " << k;
        }
    }
}

TEST(FontDataTypesMatrix, MultiplicationOrderAndPointMapping) {
    // translate, scale, rotate on an identity: rotates first, then scales, then translates.
    TCM m;
    InitTranslationMatrix(m, 10, 20);
    ScaleMatrix(m, 2, 3);
    RotateMatrix(m, std::numbers::pi / 2);
    // (1, 0) turns to (0, 1), is scaled to (0, 3) and then moved to (10, 23).
    const TCoordinatePoint p = TransformCoordinatePoint(m, CoordinatePoint(1, 0));
    EXPECT_NEAR(p.X, 10, 1e-12);
    EXPECT_NEAR(p.Y, 23, 1e-12);

    MakeMatrix(m, 5, 6, 2, 3, 0.5, 0.25); // dx dy xx yy yx xy
    EXPECT_EQ(m, FdtMatrix({2, 0.25, 5, 0.5, 3, 6, 0, 0, 1}));
    // X = 2*4 + 0.25*8 + 5 = 15 and Y = 0.5*4 + 3*8 + 6 = 32.
    EXPECT_EQ(TransformCoordinatePoint(m, CoordinatePoint(4, 8)), CoordinatePoint(15, 32));
    EXPECT_EQ(TransformPoint(m, Point(1, 1)), Point(7, 10)); // 7.25 and 9.5 -> ties to even
    MakeMatrix(m, 0, 0, 1e6, 1e6, 0, 0);
    // 10000 times 1e6 is 1e10, too large for an integer point. The floating-point version has no
    // such limit.
    EXPECT_THROW(TransformPoint(m, Point(10000, 0)), ERangeError);

    InitIdentityMatrix(m);
    // The given point stays where it is. (110, 70) lies (10, 20) away from it, which scales to
    // (20, 10) and gives (120, 60).
    ScaleMatrixAboutPoint(m, CoordinatePoint(100, 50), 2, 0.5);
    EXPECT_EQ(TransformCoordinatePoint(m, CoordinatePoint(100, 50)), CoordinatePoint(100, 50));
    EXPECT_EQ(TransformCoordinatePoint(m, CoordinatePoint(110, 70)), CoordinatePoint(120, 60));
    InitIdentityMatrix(m);
    TranslateMatrixByPoint(m, CoordinatePoint(1.5, 2));
    TranslateMatrixByIntPoint(m, Point(-1, 3));
    // The two moves add up to (0.5, 5). Scaling afterwards changes the diagonal and not the
    // translation, because the scale acts on points before the move does.
    ScaleMatrixUniform(m, 4);
    EXPECT_EQ(m, FdtMatrix({4, 0, 0.5, 0, 4, 5, 0, 0, 1}));
}

TEST(FontDataTypesMatrix, FullThreeByThreeAlgebra) {
    // Neither matrix has 0 0 1 as its last row, so a shortcut that treats it as fixed would fail
    // here.
    const TCM a = FdtMatrix({2, -1, 0, 1, 3, 2, 4, 0, 1});
    const TCM b = FdtMatrix({1, 2, 3, 0, 1, 4, 5, 6, 0});
    EXPECT_EQ(MultiplyMatrix(a, b), FdtMatrix({2, 3, 2, 11, 17, 15, 9, 14, 12}));
    EXPECT_DOUBLE_EQ(MatrixDeterminant(a), -1);
    EXPECT_DOUBLE_EQ(MatrixDeterminant(b), 1);
    TCM adj = a;
    // Works in place, so a copy is passed and the original stays available for the product below.
    AdjugateMatrix(adj);
    EXPECT_EQ(adj, FdtMatrix({3, 1, -2, 7, 2, -4, -12, -4, 7}));
    // A x adj(A) = det(A) x I
    TCM expected = IdentityMatrix();
    MultiplyMatrixByScalar(expected, MatrixDeterminant(a));
    EXPECT_EQ(MultiplyMatrix(a, adj), expected);
    TCM inv = b;
    ASSERT_TRUE(InvertMatrix(inv));
    // The determinant of b is 1, so its inverse has whole elements and can be compared exactly.
    EXPECT_EQ(inv, FdtMatrix({-24, 18, 5, 20, -15, -4, -5, 4, 1}));
}

TEST(FontDataTypesMatrix, SingularMatricesDoNotInvert) {
    TCM m;
    InitIdentityMatrix(m);
    ScaleMatrix(m, 0, 1);
    // A failed inversion overwrites the matrix with the identity. Callers that still need the old
    // one must keep a copy, and must use the return value: the identity is also the correct
    // inverse of itself.
    EXPECT_FALSE(InvertMatrix(m));
    EXPECT_TRUE(IsIdentityMatrix(m));
    // A determinant this close to zero is treated as zero, although dividing by it would be
    // possible.
    MakeMatrix(m, 0, 0, 1e-7, 1e-6, 0, 0); // determinant 1e-13
    EXPECT_FALSE(InvertMatrix(m));
    // A NaN determinant must take the failure path too, or NaN would spread through the whole
    // result.
    MakeMatrix(m, 0, 0, kFdtNaN, 1, 0, 0);
    EXPECT_FALSE(InvertMatrix(m));
    EXPECT_TRUE(IsIdentityMatrix(m));
    InitIdentityMatrix(m);
    EXPECT_TRUE(InvertMatrix(m));
    EXPECT_TRUE(IsIdentityMatrix(m));
}

TEST(FontDataTypesMatrix, RoundMatrixToFiveDecimalsIn64Bits) {
    TCM m = IdentityMatrix();
    RotateMatrix(m, std::numbers::pi / 2);
    const TCoordinatePoint p = TransformCoordinatePoint(m, CoordinatePoint(1, 0));
    // The cosine of the nearest double to pi/2 is tiny but not zero, so the unrounded results need
    // a tolerance.
    EXPECT_NEAR(p.X, 0, 1e-15);
    EXPECT_NEAR(p.Y, 1, 1e-15);
    EXPECT_FALSE(IsIdentityMatrix(m));
    RoundMatrix(m);
    // Rounding removes that residue, which allows an exact comparison.
    EXPECT_EQ(m, FdtMatrix({0, -1, 0, 1, 0, 0, 0, 0, 1}));

    // Translations beyond +-21474.83647 leave 32 bits once multiplied by 100000.
    MakeMatrix(m, 30000.123456, -1234567.891234, 1.0000049, -2.5e-6, 0, 0);
    RoundMatrix(m);
    // 30000.123456 * 100000 is about 3000012345.6, more than a signed 32-bit integer holds; it
    // rounds to 3000012346 and is divided again.
    EXPECT_DOUBLE_EQ(m[2], 30000.12346);
    EXPECT_DOUBLE_EQ(m[5], -1234567.89123);
    // 1.0000049 becomes 100000.49, which rounds down to 100000.
    EXPECT_DOUBLE_EQ(m[0], 1.0);
    EXPECT_DOUBLE_EQ(m[4], -0.0); // -0.25 rounds to even 0
    MakeMatrix(m, 1e300, kFdtInf, 1, 1, 0, 0);
    RoundMatrix(m);
    // Values too large for a 64-bit step, and infinity, come back unchanged rather than raising.
    EXPECT_EQ(m[2], 1e300);
    EXPECT_EQ(m[5], kFdtInf);
}

TEST(FontDataTypesMatrix, Predicates) {
    TCM m = IdentityMatrix();
    EXPECT_TRUE(IsIdentityMatrix(m));
    EXPECT_FALSE(IsThousandthScaleMatrix(m));
    ScaleMatrixUniform(m, 0.001);
    EXPECT_TRUE(IsThousandthScaleMatrix(m));
    EXPECT_FALSE(IsIdentityMatrix(m));

    TCM n = IdentityMatrix();
    // An offset of 1e-7 is still the same for SameMatrix but too much for IsIdentityMatrix, so the
    // two tests cannot replace each other.
    n[2] = 1e-7;
    EXPECT_TRUE(SameMatrix(n, IdentityMatrix()));
    EXPECT_FALSE(IsIdentityMatrix(n));
    // The last element is compared as well; 2e-7 is beyond the tolerance.
    n[8] = 1 + 2e-7;
    EXPECT_FALSE(SameMatrix(n, IdentityMatrix()));

    // Mirroring one axis reverses the direction of a contour, and mirroring both is a half turn
    // that keeps it. The factor -1e-9 gives a negative determinant too small to count.
    const struct {
        double sx, sy;
        bool reverses;
    } cases[] = {{-1, 1, true}, {1, -1, true}, {-1, -1, false}, {2, 3, false}, {-1e-9, 1, false}};
    for (const auto& c : cases) {
        TCM s = IdentityMatrix();
        ScaleMatrix(s, c.sx, c.sy);
        EXPECT_EQ(MatrixReversesDirection(s), c.reverses) << c.sx << " " << c.sy;
    }
}

// ---------------------------------------------------------------------------------------------------
// Tags

TEST(FontDataTypesTags, RecordIsSmallAndTriviallyCopyable) {
    static_assert(std::is_trivially_copyable_v<TTag>);
    // Four characters and one length byte, with no padding between them.
    static_assert(sizeof(TTag) == 5);
    constexpr TTag t = Tag("GSUB");
    static_assert(t.Length == 4 && t.Chars[0] == 'G');
    // Bytes after the fourth are dropped, while a shorter tag keeps its real length.
    EXPECT_EQ(TTag::FromBytes("kernel"), Tag("kern"));
    EXPECT_EQ(TTag::FromBytes("cv1"), Tag("cv1"));
    EXPECT_FALSE(Tag("cv1") == Tag("cv1 ")); // exact; SameTag normalises
    EXPECT_EQ(Tag("cv1").Bytes(), "cv1");
}

TEST(FontDataTypesTags, PackingAndComparison) {
    // The first character goes into the highest byte: l is 0x6C.
    EXPECT_EQ(TagToLongWord(Tag("liga")), 0x6C696761u);
    EXPECT_EQ(TagToLongWord(Tag("cv1")), TagToLongWord(Tag("cv1 ")));
    // Missing characters are packed as spaces, 0x20, so an empty tag is not zero.
    EXPECT_EQ(TagToLongWord(Tag("")), 0x20202020u);
    EXPECT_TRUE(SameTag(Tag("cv1"), Tag("cv1 ")));
    EXPECT_FALSE(SameTag(Tag("cv1"), Tag("cv10")));
    // LongWordToTag takes the lowest byte as the first character, so it does not undo
    // TagToLongWord. "abcd" packs to 0x61626364, whose lowest byte is d.
    EXPECT_EQ(LongWordToTag(TagToLongWord(Tag("abcd"))), Tag("dcba"));
    EXPECT_EQ(LongWordToTag(0x64636261u), Tag("abcd"));

    // Upper case before lower case; first character first; unsigned beyond 0x7F.
    const struct {
        TTag a, b;
        int32_t expected;
    } cases[] = {
        {Tag("GSUB"), Tag("gsub"), -1}, {Tag("Zzzz"), Tag("aaaa"), -1}, {Tag("liga"), Tag("liga"), 0},
        {Tag("ss02"), Tag("ss01"), 1},  {Tag("ab"), Tag("ab a"), -1},   {LongWordToTag(0xFF), Tag("zzzz"), 1},
    };
    // Short tags compare as if padded: "ab" against "ab a" is decided at the fourth character,
    // where a space is less than a.
    for (const auto& c : cases) {
        EXPECT_EQ(CompareTags(c.a, c.b), c.expected) << TagToLongWord(c.a) << " " << TagToLongWord(c.b);
    }
}

TEST(FontDataTypesTags, TextConversions) {
    EXPECT_EQ(NormalizeTag(Tag("cv")), Tag("cv  "));
    EXPECT_EQ(NormalizeTag(Tag("liga")), Tag("liga"));
    EXPECT_EQ(StringToPaddedTag(u"ab"), Tag("ab  "));
    EXPECT_EQ(StringToPaddedTag(u"abcdef"), Tag("abcd"));
    EXPECT_EQ(StringToPaddedTag(u""), Tag("    "));
    EXPECT_EQ(TextToPaddedTag(u"ss1"), Tag("ss1 "));
    EXPECT_EQ(StringToPaddedTag(u"a\u20ACb"), Tag("a?b ")); // no single byte for the euro sign
    EXPECT_EQ(TagToString(Tag("kern")), u"kern");
    EXPECT_EQ(TagToString(Tag("ab")), u"ab  ");
    // Bytes above 0x7F stand for the characters with the same code, so 0xE9 becomes U+00E9, and
    // the next line converts it back.
    EXPECT_EQ(TagToString(TTag::FromBytes("\xE9t\xE9")), u"\u00E9t\u00E9 ");
    EXPECT_EQ(StringToPaddedTag(u"\u00E9t\u00E9"), TTag::FromBytes("\xE9t\xE9 "));
    // The short text is the last two of the four padded characters; for "cv" these are both
    // spaces.
    EXPECT_EQ(TagToShortText(Tag("ss01")), u"01");
    EXPECT_EQ(TagToShortText(Tag("cv")), u"  ");

    TTag bad = Tag("abcd");
    bad.Length = 200; // a corrupt length reads as four characters
    EXPECT_EQ(TagToString(bad), u"abcd");
    EXPECT_EQ(bad, Tag("abcd"));
}

// ---------------------------------------------------------------------------------------------------
// Fixed values

namespace {

// An argument starting with f holds a number to convert to 16.16, and any other kind holds a fixed
// integer to convert back. One line is printed per argument.
const char* const kFdtFixedOracle = R"PY(
import sys
from fontTools.misc.fixedTools import floatToFixed, fixedToFloat
for a in sys.argv[1:]:
    kind, v = a.split()
    if kind == 'f': print(floatToFixed(float(v), 16))
    else: print(repr(fixedToFloat(int(v), 16)))
)PY";

} // namespace

TEST(FontDataTypesFixed, ConversionsAgreeWithFontTools) {
    // No exact ties here: fontTools rounds them half up, we round them to even.
    const std::vector<double> doubles = {0,        1,       -1,       0.5,          -1.5,       2.2,
                                         -2.2,     1.0e-5,  -0.61884, 32767.99998,  -32768,     12345.6789,
                                         -0.00001, 3.14159, 100.001,  -32767.99999, 1.000007629};
    const std::vector<int32_t> fixeds = {0,          1,         -1,         0x10000, -0x18000,
                                         0x7FFFFFFF, INT32_MIN, 0x12345678, -98765};
    std::vector<std::string> args;
    for (double d : doubles) {
        char buffer[64];
        // 17 significant digits are enough to identify a double, so Python converts exactly the
        // same number.
        std::snprintf(buffer, sizeof buffer, "f %.17g", d);
        args.push_back(buffer);
    }
    for (int32_t v : fixeds) {
        args.push_back("x " + std::to_string(v));
    }
    const std::vector<std::string> lines = FdtRunPython(kFdtFixedOracle, args);
    ASSERT_EQ(lines.size(), args.size());
    // The output keeps the order of the arguments: first the doubles, then the fixed values, whose
    // lines therefore start at doubles.size().
    for (size_t i = 0; i < doubles.size(); ++i) {
        EXPECT_EQ(DoubleToFixed(doubles[i]), std::stol(lines[i])) << doubles[i];
    }
    for (size_t i = 0; i < fixeds.size(); ++i) {
        // A 32-bit fixed value divided by 65536 fits a double without rounding, so exact equality
        // is right here.
        EXPECT_EQ(FixedToDouble(fixeds[i]), std::stod(lines[doubles.size() + i])) << fixeds[i];
    }
}

TEST(FontDataTypesFixed, RecordHalves) {
    TFixedRec r;
    // The major half is the floor and the minor half is never negative: -1.5 is stored as -2 +
    // 0x8000/65536. Reading the major half alone would give the wrong whole number for negative
    // fractions.
    DoubleToFixedRec(r, -1.5);
    EXPECT_EQ(r.Major, -2);
    EXPECT_EQ(r.Minor, 0x8000);
    EXPECT_EQ(FixedRecToDouble(r), -1.5);
    EXPECT_EQ(r.AsFixed(), -0x18000);
    EXPECT_TRUE(r.Equals(-0x18000));
    EXPECT_FALSE(r.Equals(-0x17FFF));
    // The low 16 bits form the minor half, which comes first in the record.
    EXPECT_EQ(TFixedRec::FromFixed(0x7FFF1234), (TFixedRec{0x1234, 0x7FFF}));
    EXPECT_TRUE(SameFixedValue(0x10000, 0x10000));
    EXPECT_FALSE(SameFixedValue(0x10000, 0x10001));

    // Ties round to even in units of 1/65536.
    EXPECT_EQ(DoubleToFixed(0.5 / 65536), 0);
    EXPECT_EQ(DoubleToFixed(1.5 / 65536), 2);
    EXPECT_EQ(DoubleToFixed(-2.5 / 65536), -2);

    // The maximum sets all value bits of both halves; the minimum is major -32768 with minor 0.
    r.SetIsMax();
    EXPECT_TRUE(FixedRecIsMax(r));
    EXPECT_EQ(r.AsFixed(), INT32_MAX);
    r.SetIsMin();
    EXPECT_TRUE(FixedRecIsMin(r));
    EXPECT_FALSE(FixedRecIsMax(r));
    EXPECT_EQ(r.AsFixed(), INT32_MIN);
}

TEST(FontDataTypesFixed, DoubleToFixedRaisesBeyondSixteenDotSixteen) {
    // Here the limit also applies after rounding. 32767.99999 is about 2147483647.34 units and
    // fits, while 32767.999995 is about 2147483647.67 and would round to 2^31.
    EXPECT_EQ(DoubleToFixed(32767.99999), 0x7FFFFFFF);
    EXPECT_EQ(DoubleToFixed(-32768), INT32_MIN);
    for (double x : {32768.0, 32767.999995, -32768.00001, 1e10, kFdtNaN, kFdtInf, -kFdtInf}) {
        EXPECT_THROW(DoubleToFixed(x), ERangeError) << x;
    }
    try {
        DoubleToFixed(40000);
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), u"The value 40000 is outside the range of a 16.16 Fixed");
    }
}

TEST(FontDataTypesFixed, ThousandthsAndFontVersion) {
    const struct {
        uint16_t minor;
        int32_t thousandths;
    } cases[] = {{0, 0}, {0x8000, 500}, {65535, 999}, {65503, 999}, {66, 1}, {32, 0}, {3277, 50}};
    // The fraction is rounded but held at 999: 65535 is 999.98 thousandths, and rounding it to
    // 1000 would need a carry into the major half.
    for (const auto& c : cases) {
        EXPECT_EQ(FixedRecThousandths(TFixedRec{c.minor, 1}), c.thousandths) << c.minor;
    }
    TFixedRec r{0, 3};
    SetFixedRecThousandths(r, 500);
    EXPECT_EQ(r.Minor, 32768);
    EXPECT_EQ(r.Major, 3);
    SetFixedRecThousandths(r, 999);
    // 999 * 65536/1000 = 65470.46 is stored as 65470, which is 998.99 thousandths. Reading it back
    // gives 999 because the reader rounds; cutting off the fraction would lose one.
    EXPECT_EQ(r.Minor, 65470);
    EXPECT_EQ(FixedRecThousandths(r), 999);
    // Values outside 0 to 999 set the fraction to zero.
    SetFixedRecThousandths(r, 1000);
    EXPECT_EQ(r.Minor, 0);
    SetFixedRecThousandths(r, -1);
    EXPECT_EQ(r.Minor, 0);

    EXPECT_EQ((TFixedRec{0x8000, 1}).ToFontVersionString(), u"1.500");
    // The thousandths are padded to three digits: 50 is written as 050, so 2.05 does not read as
    // 2.5.
    EXPECT_EQ((TFixedRec{3277, 2}).ToFontVersionString(), u"2.050");
    EXPECT_EQ((TFixedRec{65535, 0}).ToFontVersionString(), u"0.999");
    EXPECT_EQ((TFixedRec{66, 10}).ToFontVersionString(), u"10.001");
}

TEST(FontDataTypesFixed, TextForms) {
    // The settings are shared by the program, so they are saved before the change and restored
    // after the loop. The loop uses EXPECT, which carries on after a mismatch and still reaches
    // the restore.
    const TFormatSettings saved = UserFormatSettings();
    TFormatSettings german = saved;
    german.DecimalSeparator = u',';
    german.ThousandSeparator = u'.';
    SetUserFormatSettings(german);
    // ToStringDec always writes a point and up to ten decimals; ToStringUI follows the user's
    // separator with up to five. One unit is 0.0000152587890625, so 1 + 1/65536 shows as
    // 1.0000152588 and 1,00002. No thousands separator appears in 30000,5. The two extreme values
    // read as INF and -INF, but one unit above the minimum is an ordinary number again.
    const struct {
        TFixedRec value;
        const char16_t* dec;
        const char16_t* ui;
    } cases[] = {
        {{0x8000, 1}, u"1.5", u"1,5"},
        {{0x8000, -2}, u"-1.5", u"-1,5"},
        {{1, 1}, u"1.0000152588", u"1,00002"},
        {{0x8000, 30000}, u"30000.5", u"30000,5"},
        {{0, 7}, u"7", u"7"},
        {{65535, 32767}, u"INF", u"INF"},
        {{0, -32768}, u"-INF", u"-INF"},
        {{65535, -32768}, u"-32767.0000152588", u"-32767,00002"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.ToStringDec(), c.dec);
        EXPECT_EQ(c.value.ToStringUI(), c.ui);
    }
    SetUserFormatSettings(saved);
}

} // namespace QM_UNITY_ID
