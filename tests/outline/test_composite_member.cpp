// Composite members: the matrix and its conventions (judged by fontTools), the matrix tests, edits,
// copying, the status line, the three stored forms byte by byte, and the layer compatibility tests of
// the member list.

#include "outline/composite_member.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/contour_direction.h"
#include "geometry/outline_contours_list.h"
#include "outline/component_walk.h"
#include "rtl/exceptions.h"
#include "rtl/number_format.h"
#include "rtl/streams.h"
#include "support/font_outline_fixture.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Checks composite members from plain matrix arithmetic up to whole nested glyphs. The matrix
// tests send their cases as text lines to a fontTools script and compare the numbers that come
// back. The stream tests compare stored bytes as hex text, which two helpers convert in either
// direction. Member lists are tested through a fixture that owns the members, and decomposition
// through fonts built from a dump. Warnings and user format settings outlive a test, so tests that
// count warnings clear them first and the one that changes the settings restores them.
std::vector<uint8_t> MemberBytesFromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : hex) {
        if (c != ' ') {
            digits += c;
        }
    }
    // Digits are taken in pairs after the spaces are gone, so the spacing of a hex text is free. A
    // single digit left at the end is ignored.
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string MemberHexOf(const TMemoryStream& stream) {
    std::string hex;
    char buf[3];
    for (uint8_t b : stream.ToBytes()) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        hex += buf;
    }
    return hex;
}

// The order is that of the six numbers of a fontTools Transform, so a line of values can be passed
// to the script unchanged. The stored forms use other orders.
struct MemberValues {
    double xScale, scale01, scale10, yScale, offsetX, offsetY;
};

void SetMemberValues(TCompositeMember& m, const MemberValues& v) {
    m.xScale = v.xScale;
    m.scale01 = v.scale01;
    m.scale10 = v.scale10;
    m.yScale = v.yScale;
    m.offsetX = v.offsetX;
    m.offsetY = v.offsetY;
}

// fontTools' glyf composite: transform [[xScale, scale01], [scale10, yScale]] and the offsets, applied to
// a four-point base glyph by Glyph.getCoordinates; and Transform composition (outer after inner).
constexpr const char* kMemberOracleScript = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent
from fontTools.misc.transform import Transform
res = []
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    if f[0] == "glyf":
        a, b, c, d, dx, dy = map(float, f[1:7])
        pen = TTGlyphPen(None)
        pen.moveTo((0, 0)); pen.lineTo((100, 0)); pen.lineTo((100, 200)); pen.lineTo((-30, 70)); pen.closePath()
        comp = Glyph(); comp.numberOfContours = -1
        gc = GlyphComponent(); gc.glyphName = "base"; gc.x = dx; gc.y = dy; gc.flags = 0
        gc.transform = [[a, b], [c, d]]
        comp.components = [gc]
        fb = FontBuilder(1000, isTTF=True)
        fb.setupGlyphOrder([".notdef", "base", "comp"])
        fb.setupGlyf({".notdef": Glyph(), "base": pen.glyph(), "comp": comp})
        glyf = fb.font["glyf"]
        coords, _, _ = glyf["comp"].getCoordinates(glyf)
        res.append(" ".join("%.17g %.17g" % (x, y) for x, y in coords))
    elif f[0] == "compose":
        v = list(map(float, f[1:13]))
        res.append(" ".join("%.17g" % x for x in Transform(*v[:6]).transform(Transform(*v[6:]))))
open(sys.argv[2], "w").write("\n".join(res) + "\n")
)PY";

std::string MemberValuesLine(const MemberValues& v) {
    std::ostringstream out;
    // Seventeen significant digits are enough to bring a double back exactly, so the way through
    // text adds no error of its own.
    out.precision(17);
    out << v.xScale << ' ' << v.scale01 << ' ' << v.scale10 << ' ' << v.yScale << ' ' << v.offsetX << ' '
        << v.offsetY;
    return out.str();
}

std::vector<double> MemberNumbersOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> values;
    // Reading stops at the first word that is not a number. A malformed line therefore gives too
    // few values, which the size checks of the callers catch.
    for (double v; in >> v;) {
        values.push_back(v);
    }
    return values;
}

// The second and last cases have different values for scale01 and scale10, so a matrix with rows
// and columns exchanged cannot pass.
const MemberValues kMemberOracleCases[] = {
    {1, 0, 0, 1, 120, -40},
    {0.5, 0.25, -0.75, 1.5, 10, -20},
    {0, 1, -1, 0, 300.5, 0}, // a quarter turn
    {1, 0, 0.2126, 1, 0, 0}, // a horizontal skew
    {-1, 0, 0, 1, 500, 0},   // mirrored
    {1.25, -0.5, 0.375, 0.875, -7.25, 3.125},
};

} // namespace

TEST(CompositeMember, MatrixMapsPointsAsFontToolsComposites) {
    std::vector<std::string> lines;
    for (const MemberValues& v : kMemberOracleCases) {
        lines.push_back("glyf " + MemberValuesLine(v));
    }
    // All cases go through one run of the script, which answers with one line for each; the size
    // check below makes sure that results and cases still pair up.
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kMemberOracleScript, lines);
    ASSERT_EQ(out.size(), lines.size());
    // The same four points, in the same order, that the script draws as its base glyph. A change
    // here needs the same change there.
    const TCoordinatePoint base[] = {{0, 0}, {100, 0}, {100, 200}, {-30, 70}};
    for (size_t i = 0; i < out.size(); ++i) {
        TCompositeMember m;
        SetMemberValues(m, kMemberOracleCases[i]);
        const std::vector<double> expected = MemberNumbersOf(out[i]);
        ASSERT_EQ(expected.size(), 8u) << out[i];
        for (size_t p = 0; p < 4; ++p) {
            // In case 1 the point (100, 200) goes to x = 0.5 * 100 - 0.75 * 200 + 10 = -90 and y =
            // 0.25 * 100 + 1.5 * 200 - 20 = 305. So scale10 is y's share of x, and scale01 is x's
            // share of y.
            const TCoordinatePoint q = TransformCoordinatePoint(m.Matrix(), base[p]);
            EXPECT_NEAR(q.X, expected[2 * p], 1e-9) << "case " << i << " point " << p;
            EXPECT_NEAR(q.Y, expected[2 * p + 1], 1e-9) << "case " << i << " point " << p;
        }
    }
}

TEST(CompositeMember, TransMatrixAppliesTheMemberFirstAsFontToolsComposes) {
    // A doubling with a move, a quarter turn and a skew with a move. None of them commutes with
    // all the members, so the wrong order of multiplication shows.
    const MemberValues outer[] = {{2, 0, 0, 2, 5, 7}, {0, 1, -1, 0, 0, 0}, {1, 0, 0.3, 1, -10, 4}};
    std::vector<std::string> lines;
    for (const MemberValues& o : outer) {
        for (const MemberValues& v : kMemberOracleCases) {
            lines.push_back("compose " + MemberValuesLine(o) + " " + MemberValuesLine(v));
        }
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kMemberOracleScript, lines);
    ASSERT_EQ(out.size(), lines.size());
    // Walks through the results in the order in which the lines were written, so both pairs of
    // loops must nest alike.
    size_t k = 0;
    for (const MemberValues& o : outer) {
        TCompositeMember outerMember;
        SetMemberValues(outerMember, o);
        for (const MemberValues& v : kMemberOracleCases) {
            TCompositeMember m;
            SetMemberValues(m, v);
            // With the first outer matrix and the first member, the offset (120, -40) becomes (2 *
            // 120 + 5, 2 * -40 + 7) = (245, -73). The other order would give (125, -33).
            m.TransMatrix(outerMember.Matrix());
            const std::vector<double> e = MemberNumbersOf(out[k]);
            ASSERT_EQ(e.size(), 6u);
            const double got[6] = {m.xScale, m.scale01, m.scale10, m.yScale, m.offsetX, m.offsetY};
            for (int j = 0; j < 6; ++j) {
                EXPECT_NEAR(got[j], e[j], 1e-9) << "line " << k << " value " << j;
            }
            ++k;
        }
    }
}

TEST(CompositeMember, MatrixRowsAndSetterIgnoreTheLastRow) {
    TCompositeMember m;
    SetMemberValues(m, {0.5, 0.25, -0.75, 1.5, 10, -20});
    // The matrix is stored row by row with the offsets in the third column. scale10 stands in the
    // first row and scale01 in the second, the reverse of their order in MemberValues.
    const TCM expected{{0.5, -0.75, 10, 0.25, 1.5, -20, 0, 0, 1}};
    EXPECT_EQ(m.Matrix(), expected);
    TCompositeMember n;
    TCM withRow2 = expected;
    // Two numbers of the last row are spoilt. A member has no fields for that row, so Matrix()
    // gives 0, 0, 1 again.
    withRow2[6] = 9;
    withRow2[8] = 7;
    n.SetMatrix(withRow2);
    EXPECT_EQ(n.Matrix(), expected);
}

TEST(CompositeMember, MatrixTests) {
    // The five flags are the expected answers of the five tests, in the order in which the loop
    // asks for them.
    const struct {
        const char* name;
        MemberValues v;
        bool identity, scaled, twoByTwo, scaleOut, out;
    } cases[] = {
        {"new member", {1, 0, 0, 1, 0, 0}, true, false, false, false, false},
        {"offsets round to 0, ties to even", {1, 0, 0, 1, 0.5, -0.5}, true, false, false, false, false},
        {"1.5 rounds to 2", {1, 0, 0, 1, 1.5, 0}, false, false, false, false, false},
        {"scale within 1e-5", {1.000009, 0, 0, 1, 0, 0}, false, false, false, false, false},
        {"scale past 1e-5", {1.00002, 0, 0, 1, 0, 0}, false, true, false, false, false},
        {"y scale past 1e-5", {1, 0, 0, 0.99998, 0, 0}, false, true, false, false, false},
        {"tiny scale01 is 2x2", {1, 1e-12, 0, 1, 0, 0}, false, true, true, false, false},
        {"tiny scale10 is 2x2", {1, 0, -1e-12, 1, 0, 0}, false, true, true, false, false},
        {"2.0 does not fit 2.14", {2.0, 0, 0, 1, 0, 0}, false, true, false, true, true},
        {"-2.0 fits", {-2.0, 0, 0, 1, 0, 0}, false, true, false, false, false},
        {"largest 2.14", {1.99993896484375, 0, 0, 1, 0, 0}, false, true, false, false, false},
        {"scale01 too big", {1, 2.5, 0, 1, 0, 0}, false, true, true, true, true},
        {"offset 32767.4 inside", {1, 0, 0, 1, 32767.4, 0}, false, false, false, false, false},
        {"offset 32767.6 outside", {1, 0, 0, 1, 32767.6, 0}, false, false, false, false, true},
        {"-32768.5 rounds to even", {1, 0, 0, 1, 0, -32768.5}, false, false, false, false, false},
        {"offset -32769 outside", {1, 0, 0, 1, 0, -32769}, false, false, false, false, true},
        {"huge offset does not wrap", {1, 0, 0, 1, 1e300, 0}, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        TCompositeMember m;
        SetMemberValues(m, c.v);
        // This test is stricter on scale than IsScaled: at 1.000009 the member is neither an
        // identity nor scaled. Offsets are rounded first, so 0.5 and -0.5 both count as 0.
        EXPECT_EQ(m.IdentityMatrix(), c.identity) << c.name;
        EXPECT_EQ(m.IsScaled(), c.scaled) << c.name;
        // The two cross terms have no tolerance: even 1e-12 makes the member a two by two one, and
        // with that a scaled one.
        EXPECT_EQ(m.Is2By2(), c.twoByTwo) << c.name;
        // A 2.14 number runs from -2 to 2 - 1/16384 = 1.99993896484375. That is why -2.0 fits and
        // 2.0 does not.
        EXPECT_EQ(m.ScaleOutOfBounds(), c.scaleOut) << c.name;
        // Adds the offsets to the scale test, rounded and held against the signed 16-bit range:
        // 32767.4 becomes 32767 and fits, 32767.6 becomes 32768 and does not. The value 1e300
        // shows that a huge offset is not first squeezed into a small integer.
        EXPECT_EQ(m.OutOfBounds(), c.out) << c.name;
    }
}

TEST(CompositeMember, NewMemberAndReset) {
    TCompositeMember m;
    EXPECT_EQ(m.fGlyph, nullptr);
    // A new member is placed by offsets. With this flag off, a composite is placed by matching
    // point numbers instead.
    EXPECT_TRUE(m.AreXYValues);
    EXPECT_EQ(m.Matrix(), IdentityMatrix());
    EXPECT_EQ(m.Match1, 0);
    EXPECT_FALSE(m.OppositeDirection || m.UseRound || m.UseMetrics || m.OverlapCompound ||
                 m.ScaledComponentOffset || m.UnscaledComponentOffset);

    TGlyphContainer glyph(u"acute");
    m.SetGlyph(&glyph);
    m.GlyphIndexOrg = 12;
    m.UseMetrics = m.UseRound = m.OppositeDirection = true;
    m.AreXYValues = false;
    SetMemberValues(m, {0.5, 0.25, -0.75, 1.5, 10, -20});
    // Of everything set above, only the matrix and UseMetrics go back. The glyph, its index, the
    // rounding and direction flags and even the cleared AreXYValues stay, so Reset does not turn a
    // used member into a new one.
    m.Reset();
    EXPECT_EQ(m.Matrix(), IdentityMatrix());
    EXPECT_FALSE(m.UseMetrics);
    EXPECT_EQ(m.fGlyph, &glyph);
    EXPECT_EQ(m.GlyphIndexOrg, 12);
    EXPECT_TRUE(m.UseRound && m.OppositeDirection);
    EXPECT_FALSE(m.AreXYValues);
}

TEST(CompositeMember, MoveAndRounding) {
    TCompositeMember m;
    m.Move(10.25, -3.5);
    // 10.25 + 0.25 is exact in binary, which allows the plain equality below and makes 10.5 a true
    // tie.
    m.Move(0.25, 0.0);
    EXPECT_EQ(m.offsetX, 10.5);
    EXPECT_EQ(m.offsetY, -3.5);
    m.RoundOffset();
    EXPECT_EQ(m.offsetX, 10.0); // ties to even
    EXPECT_EQ(m.offsetY, -4.0);

    // A tie goes to the even digit, so 1.25 to one decimal is 1.2. A negative number of decimals
    // acts like 0: with -3, the pair (2.5, -0.75) becomes (2, -1).
    const struct {
        double x, y;
        int32_t decimals;
        double rx, ry;
    } cases[] = {
        {1.25, -2.5, 1, 1.2, -2.5},
        {2.5, 3.5, 0, 2, 4},
        {2.5, -0.75, -3, 2, -1},
        {0.123456, 7.5555, 3, 0.123, 7.556},
    };
    TCompositeMember huge;
    huge.offsetX = 2.5;
    // Only y is too large. x could be rounded to 2, so finding it still at 2.5 proves that both
    // results are worked out before either is stored.
    huge.offsetY = 1e12;
    EXPECT_THROW(huge.RoundOffset(), ERangeError);
    EXPECT_THROW(huge.RoundOffsetEx(2), ERangeError);
    EXPECT_EQ(huge.offsetX, 2.5); // nothing stored

    for (const auto& c : cases) {
        TCompositeMember r;
        r.offsetX = c.x;
        r.offsetY = c.y;
        r.RoundOffsetEx(c.decimals);
        EXPECT_DOUBLE_EQ(r.offsetX, c.rx) << c.x << " to " << c.decimals;
        EXPECT_DOUBLE_EQ(r.offsetY, c.ry) << c.y << " to " << c.decimals;
    }
}

TEST(CompositeMember, TransMatrixExKeepsTheOwnScalesInSinglePrecision) {
    TCompositeMember m;
    SetMemberValues(m, {0.1, 0.25, -0.5, 0.3, 40, -12});
    TCM twice;
    InitIdentityMatrix(twice);
    ScaleMatrixUniform(twice, 2);
    // The cross terms and the offsets are multiplied by 2, but xScale and yScale are kept and only
    // pass through single precision. 0.1 has no exact binary form, so the trip changes it
    // slightly, and the test pins that change.
    m.TransMatrixEx(twice);
    EXPECT_EQ(m.xScale, static_cast<double>(0.1f));
    EXPECT_NE(m.xScale, 0.1);
    EXPECT_EQ(m.yScale, static_cast<double>(0.3f));
    EXPECT_DOUBLE_EQ(m.scale01, 0.5);
    EXPECT_DOUBLE_EQ(m.scale10, -1.0);
    EXPECT_DOUBLE_EQ(m.offsetX, 80);
    EXPECT_DOUBLE_EQ(m.offsetY, -24);
}

TEST(CompositeMember, AssignCopiesTheMatrixAndAssignExAlsoTheGlyph) {
    TGlyphContainer acute(u"acute");
    TGlyphContainer grave(u"grave");
    TCompositeMember source;
    source.SetGlyph(&acute);
    source.GlyphIndexOrg = 7;
    SetMemberValues(source, {0.5, 0.25, -0.75, 1.5, 10, -20});
    source.OppositeDirection = true;
    source.AreXYValues = false;
    source.UseRound = source.UseMetrics = source.OverlapCompound = true;
    source.ScaledComponentOffset = source.UnscaledComponentOffset = true;
    source.Match1 = 200;
    source.Match2 = 3;

    // The target has another glyph and otherwise the values of a new member, so each value that
    // Assign leaves out can be seen below.
    TCompositeMember target;
    target.SetGlyph(&grave);
    target.Assign(source);
    EXPECT_EQ(target.fGlyph, &grave);
    EXPECT_EQ(target.GlyphIndexOrg, 7);
    EXPECT_EQ(target.Matrix(), source.Matrix());
    EXPECT_TRUE(target.OppositeDirection);
    EXPECT_TRUE(target.AreXYValues);
    EXPECT_FALSE(target.UseRound || target.UseMetrics || target.OverlapCompound ||
                 target.ScaledComponentOffset || target.UnscaledComponentOffset);
    EXPECT_EQ(target.Match1, 0);
    // The glyph, the other flags and the match points still differ after Assign, and Equals takes
    // such differences into account. AssignEx closes them.
    EXPECT_FALSE(target.Equals(source));
    target.AssignEx(source);
    EXPECT_EQ(target.fGlyph, &acute);
    EXPECT_TRUE(target.Equals(source));
    EXPECT_EQ(GetMemberGlyph(&target), &acute);
    EXPECT_EQ(GetMemberGlyph(nullptr), nullptr);

    // Equals: matrices within 1e-7; SameScale: scale terms within 1e-4, offsets ignored.
    target.offsetX += 5e-8;
    EXPECT_TRUE(target.Equals(source));
    // The steps add up: the offset is now about 1.05e-6 away, past the 1e-7 that Equals allows,
    // while SameScale does not look at offsets.
    target.offsetX += 1e-6;
    EXPECT_FALSE(target.Equals(source));
    EXPECT_TRUE(target.SameScale(source));
    target.scale10 += 5e-5;
    EXPECT_TRUE(target.SameScale(source));
    // Together with the step before, scale10 is now 1.5e-4 away, which is past the tolerance of
    // 1e-4.
    target.scale10 += 1e-4;
    EXPECT_FALSE(target.SameScale(source));
}

TEST(CompositeMember, SetGlyphAndIndexCopiesTheCurrentIndex) {
    TGlyphContainer glyph(u"acute");
    glyph.SetGlyphIndex(300);
    TCompositeMember m;
    m.SetGlyphAndIndex(&glyph);
    EXPECT_EQ(m.fGlyph, &glyph);
    EXPECT_EQ(m.GlyphIndexOrg, 300);
    glyph.SetGlyphIndex(301);
    // SetGlyph alone leaves GlyphIndexOrg as it was. The stored number is a copy taken at one
    // moment and can lag behind the glyph's own index, here 300 against 301.
    m.SetGlyph(&glyph);
    EXPECT_EQ(m.GlyphIndexOrg, 300);
}

TEST(CompositeMember, InfoNamesPositionAndWhatIsNotNeutral) {
    // The settings are shared with the rest of the program. The loop uses EXPECT and not ASSERT,
    // so a wrong text does not skip the line that restores them.
    const TFormatSettings saved = UserFormatSettings();
    TGlyphContainer acute(u"acute");
    const struct {
        MemberValues v;
        char16_t separator;
        const char16_t* text;
    } cases[] = {
        {{1, 0, 0, 1, 120.4, 500}, u'.', u"glyph acute, position: (120, 500)"},
        {{0.5, 0, 0, 0.5, 120.4, 500},
         u'.',
         u"glyph acute, position: (120, 500) scale: (50.0000%, 50.0000%)"},
        {{0.5, 0, 0, 0.5, 120.4, 500},
         u',',
         u"glyph acute, position: (120, 500) scale: (50,0000%, 50,0000%)"},
        {{0, 1, -1, 0, 2.5, -3.5}, u'.', u"glyph acute, position: (2, -4) rotate: (90.0000 degrees)"},
        {{1, 0, 0.5, 1, 0, 0}, u'.', u"glyph acute, position: (0, 0) skew horizontal: (26.5651 degrees)"},
    };
    for (const auto& c : cases) {
        TFormatSettings s = saved;
        // The user's separator reaches the numbers with decimals; the commas between the parts of
        // the text are fixed.
        s.DecimalSeparator = c.separator;
        SetUserFormatSettings(s);
        TCompositeMember m;
        m.SetGlyph(&acute);
        SetMemberValues(m, c.v);
        // Positions are rounded with ties to even, so (2.5, -3.5) reads (2, -4). A quarter turn is
        // reported as a rotation although both scales are 0, and a skew as an angle: the
        // arctangent of 0.5 is 26.5651 degrees.
        EXPECT_EQ(m.Info(), c.text);
    }
    SetUserFormatSettings(saved);
}

// ---------------------------------------------------------------------------------------------------
// Stored forms

namespace {

// The older 62-byte form: index 0x0102 big-endian, AreXYValues, two skipped bytes, UseRound, UseMetrics,
// six little-endian doubles (0.5, 1.5, 0.25, -0.75, 120.5, -3), Match1 0x00C8 and Match2 0xFFC8 big-endian
// (an older writer's 200 and the 8-bit -56 it turned 200 into: both low bytes are 200), then the three
// offset and overlap flags.
const char* const kOlderMemberHex = "0102 01 ABCD 01 00"
                                    "000000000000E03F 000000000000F83F 000000000000D03F 000000000000E8BF"
                                    "0000000000205E40 00000000000008C0"
                                    "00C8 FFC8 01 00 01";

} // namespace

TEST(CompositeMemberStreams, OlderFormFixture) {
    TBytesStream stream(MemberBytesFromHex(kOlderMemberHex));
    // The size adds up as 2 for the index, 1 for AreXYValues, 2 skipped, 2 flags, 48 for six
    // doubles, 4 for the match points and 3 flags, 62 in all.
    ASSERT_EQ(stream.Size(), TCompositeMember::kOlderFormSize);
    TCompositeMember m;
    // Set before loading, so that a load which resets the whole member would be noticed at the
    // end.
    m.OppositeDirection = true;
    m.LoadFromStream(stream);
    EXPECT_EQ(stream.Position(), 62);
    EXPECT_EQ(m.GlyphIndexOrg, 0x0102);
    EXPECT_TRUE(m.AreXYValues);
    EXPECT_TRUE(m.UseRound);
    EXPECT_FALSE(m.UseMetrics);
    EXPECT_EQ(m.xScale, 0.5);
    // In this form yScale comes directly after xScale and before the cross terms. The four scales
    // are all different, so a mixed-up order cannot pass.
    EXPECT_EQ(m.yScale, 1.5);
    EXPECT_EQ(m.scale01, 0.25);
    EXPECT_EQ(m.scale10, -0.75);
    EXPECT_EQ(m.offsetX, 120.5);
    EXPECT_EQ(m.offsetY, -3);
    EXPECT_EQ(m.Match1, 200);
    EXPECT_EQ(m.Match2, 200);
    EXPECT_TRUE(m.OverlapCompound);
    EXPECT_FALSE(m.ScaledComponentOffset);
    EXPECT_TRUE(m.UnscaledComponentOffset);
    EXPECT_TRUE(m.OppositeDirection); // not part of the form
}

TEST(CompositeMemberStreams, TruncatedOlderFormNamesTheField) {
    const std::vector<uint8_t> full = MemberBytesFromHex(kOlderMemberHex);
    // Each length cuts the form inside or just before the named field. xScale starts at byte 7,
    // and scale01 covers bytes 23 to 30, so a length of 30 lacks its last byte. A cut in the index
    // is reported under AreXYValues.
    const struct {
        size_t length;
        const char* field;
    } cases[] = {{0, "AreXYValues"},
                 {2, "AreXYValues"},
                 {4, "reserved"},
                 {6, "UseMetrics"},
                 {7, "xScale"},
                 {30, "scale01"},
                 {54, "offsetY"},
                 {55, "Match1"},
                 {57, "Match2"},
                 {59, "OverlapCompound"},
                 {61, "UnscaledComponentOffset"}};
    for (const auto& c : cases) {
        TBytesStream stream(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(c.length)));
        TCompositeMember m;
        // A value that is neither the default nor the one in the stream. Finding it afterwards,
        // even when only the last flag was missing, shows that nothing is stored until the whole
        // form has been read.
        m.GlyphIndexOrg = 5;
        try {
            m.LoadFromStream(stream);
            ADD_FAILURE() << "no error at length " << c.length;
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << c.length << ": " << e.what();
        }
        EXPECT_EQ(m.GlyphIndexOrg, 5) << c.length; // unchanged
        EXPECT_EQ(m.Matrix(), IdentityMatrix()) << c.length;
    }
}

TEST(CompositeMemberStreams, ElementFormFixtureAndRoundTrip) {
    TGlyphContainer glyph(u"acute");
    glyph.SetGlyphIndex(0x0107);
    TCompositeMember m;
    m.SetGlyph(&glyph);
    m.GlyphIndexOrg = 3; // saving writes the glyph's current index, not this one
    SetMemberValues(m, {0.5, 0.25, -0.75, 1.5, 120.5, -3});
    m.OppositeDirection = true;
    TMemoryStream stream;
    m.SaveToStreamEx(stream);
    ASSERT_EQ(stream.Size(), TCompositeMember::kElementFormSize);
    // Four bytes of little-endian index (0x0107), nine doubles and the direction flag make 77
    // bytes. The matrix is written row by row, 0.5, -0.75, 120.5 first, and includes the fixed
    // last row 0, 0, 1.
    EXPECT_EQ(MemberHexOf(stream), "07010000"
                                   "000000000000E03F000000000000E8BF0000000000205E40"
                                   "000000000000D03F000000000000F83F00000000000008C0"
                                   "00000000000000000000000000000000000000000000F03F"
                                   "01");

    // A loaded member keeps a new member's flags; the index keeps its low 16 bits.
    std::vector<uint8_t> bytes = stream.ToBytes();
    // Byte 2 is the third byte of the little-endian index, so this adds 0x10000, which loading
    // drops.
    bytes[2] = 0x01; // index 0x00010107
    TBytesStream in(bytes);
    TCompositeMember loaded;
    loaded.LoadFromStreamEx(in);
    EXPECT_EQ(in.Position(), 77);
    EXPECT_EQ(loaded.GlyphIndexOrg, 0x0107);
    EXPECT_EQ(loaded.Matrix(), m.Matrix());
    EXPECT_TRUE(loaded.OppositeDirection);
    EXPECT_TRUE(loaded.AreXYValues);
    // Loading restores only the number; finding the glyph that belongs to it is left to the
    // caller.
    EXPECT_EQ(loaded.fGlyph, nullptr);

    // A short stream names the field and leaves the member unchanged.
    TBytesStream shortStream(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60));
    // The stream holds 60 bytes, which is 4 for the index and 7 doubles of 8. The first value
    // missing is therefore matrix[7].
    TCompositeMember untouched;
    EXPECT_THROW(
        {
            try {
                untouched.LoadFromStreamEx(shortStream);
            } catch (const EReadError& e) {
                EXPECT_NE(std::string(e.what()).find("matrix[7]"), std::string::npos) << e.what();
                // Thrown again after the message has been checked, so that the outer EXPECT_THROW
                // can check the type.
                throw;
            }
        },
        EReadError);
    EXPECT_EQ(untouched.Matrix(), IdentityMatrix());
    EXPECT_EQ(untouched.GlyphIndexOrg, 0);
}

TEST(CompositeMemberStreams, UniversalFormFixtureAndRoundTrip) {
    TGlyphContainer glyph(u"acute");
    TCompositeMember m;
    m.SetGlyph(&glyph);
    SetMemberValues(m, {1, 0, 0, 1, 120.5, -3});
    TMemoryStream stream;
    m.SaveToStreamUniversal(stream);
    // Here the glyph is stored by name and not by index: the length in characters (5), the name in
    // little-endian UTF-16, then the same nine doubles and direction flag as in the element form.
    EXPECT_EQ(MemberHexOf(stream), "05000000"
                                   "61006300750074006500"
                                   "000000000000F03F00000000000000000000000000205E40"
                                   "0000000000000000000000000000F03F00000000000008C0"
                                   "00000000000000000000000000000000000000000000F03F"
                                   "00");
    stream.SetPosition(0);
    TCompositeMember loaded;
    std::u16string name;
    // The name comes back through the second argument, separate from the member.
    loaded.LoadFromStreamUniversal(stream, name);
    EXPECT_EQ(name, u"acute");
    EXPECT_EQ(loaded.Matrix(), m.Matrix());
    EXPECT_FALSE(loaded.OppositeDirection);
    EXPECT_EQ(stream.Position(), stream.Size());

    // A hostile name length is refused before anything is allocated for it.
    std::vector<uint8_t> hostile = stream.ToBytes();
    // Byte 3 is the highest byte of the length, so 5 becomes 0x7F000005, more than two thousand
    // million characters.
    hostile[3] = 0x7F;
    TBytesStream in(hostile);
    try {
        loaded.LoadFromStreamUniversal(in, name);
        ADD_FAILURE() << "hostile length accepted";
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.what()).find("glyph name"), std::string::npos) << e.what();
    }
    // Still the name from the successful load: a refused length does not touch the caller's
    // string.
    EXPECT_EQ(name, u"acute");
}

TEST(CompositeMemberStreams, SavingAnUnresolvedMemberRaises) {
    TCompositeMember m;
    // A stored index does not help. Both forms take what they write from the glyph itself, its
    // current index or its name, and this member has no glyph.
    m.GlyphIndexOrg = 9;
    TMemoryStream stream;
    EXPECT_THROW(m.SaveToStreamEx(stream), FontException);
    EXPECT_THROW(m.SaveToStreamUniversal(stream), FontException);
    // Both calls fail before their first write, so no half-written member is left in the stream.
    EXPECT_EQ(stream.Size(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Member lists

namespace {

// Owns the members that the list only points to. They are allocated one by one, so growth of the
// vector moves pointers and not members, and both the list and the references returned by Add stay
// valid. The list is declared last and so is destroyed first.
struct MemberListFixture {
    std::vector<std::unique_ptr<TCompositeMember>> members;
    TOutlineComponents list;

    TCompositeMember& Add(TGlyphContainer* glyph, double x, double y, double scale = 1) {
        members.push_back(std::make_unique<TCompositeMember>());
        TCompositeMember& m = *members.back();
        m.SetGlyph(glyph);
        m.offsetX = x;
        m.offsetY = y;
        m.xScale = m.yScale = scale;
        list.Add(&m);
        return m;
    }
};

} // namespace

TEST(OutlineComponents, Compatible) {
    using enum TLayerCompatibilityIssue;
    TGlyphContainer acute(u"acute");
    TGlyphContainer grave(u"grave");
    MemberListFixture empty1, empty2;
    // Two lists without members are compatible.
    EXPECT_EQ(empty1.list.Compatible(empty2.list), TInterpolationIssues{});

    MemberListFixture two, three;
    two.Add(&acute, 0, 0);
    two.Add(&grave, 0, 0);
    three.Add(&grave, 0, 0); // different glyphs too: the counts decide first
    three.Add(&acute, 0, 0);
    three.Add(&acute, 0, 0);
    EXPECT_EQ(two.list.Compatible(three.list), TInterpolationIssues{lciOutlines});

    MemberListFixture swappedGlyphs;
    swappedGlyphs.Add(&acute, 0, 0, 1.5); // the glyph mismatch comes before the scale
    swappedGlyphs.Add(&acute, 0, 0);
    // The scales already differ at the first member and the glyphs only at the second, yet only
    // the glyphs are reported. The scales are therefore not judged until all glyphs agree.
    EXPECT_EQ(two.list.Compatible(swappedGlyphs.list),
              (TInterpolationIssues{lciOutlines, lciOutlineGlyphMismatch}));

    MemberListFixture scaled;
    scaled.Add(&acute, 50, 80);
    scaled.Add(&grave, 0, 0, 1.001);
    // A scale of 1.001 is off by more than the 1e-4 that SameScale allows. The first member's
    // other position raises no issue, as masters may place components differently.
    EXPECT_EQ(two.list.Compatible(scaled.list), TInterpolationIssues{lciOutlineGlyphMatrix});

    MemberListFixture moved;
    moved.Add(&acute, 50, 80, 1.00005);
    moved.Add(&grave, -20, 0);
    // 1.00005 is within the tolerance, and both members have moved, so nothing is reported.
    EXPECT_EQ(two.list.Compatible(moved.list), TInterpolationIssues{});
}

TEST(OutlineComponents, CompatibleExtendedFindsSwappedMembersOfOneGlyph) {
    TGlyphContainer acute(u"acute");
    TGlyphContainer grave(u"grave");
    MemberListFixture self;
    self.Add(&acute, 100, 0);
    self.Add(&grave, 250, 0);
    self.Add(&acute, 400, 0);

    MemberListFixture swapped;
    swapped.Add(&acute, 400, 0);
    swapped.Add(&grave, 250, 0);
    swapped.Add(&acute, 100, 0);
    // Both lists name the same glyphs in the same order. Only the positions reveal that the first
    // and third members, at 100 and 400, have changed places.
    EXPECT_EQ(self.list.CompatibleExtended(swapped.list),
              TInterpolationIssuesExtended{TLayerCompatibilityIssueExtended::lciOutlineGlyphSwapped});

    MemberListFixture near;
    near.Add(&acute, 110, 0);
    near.Add(&grave, 250, 0);
    near.Add(&acute, 410, 0);
    // Each acute has moved by 10 but is still far closer to its own partner than to the other one,
    // so this is an ordinary difference between masters.
    EXPECT_EQ(self.list.CompatibleExtended(near.list), TInterpolationIssuesExtended{});

    MemberListFixture shorter;
    shorter.Add(&acute, 100, 0);
    // Lists of different length raise an exception instead of reporting an issue, so equal counts
    // are a precondition of the extended test.
    EXPECT_THROW(self.list.CompatibleExtended(shorter.list), EArgumentOutOfRangeException);
    // The failed comparison has left the members as they were.
    EXPECT_EQ(self.members[0]->offsetX, 100);
}

TEST(OutlineComponents, ResetUseMyMetricsAndFreesNothing) {
    TGlyphContainer acute(u"acute");
    MemberListFixture f;
    f.Add(&acute, 0, 0).UseMetrics = true;
    f.Add(&acute, 1, 0).UseMetrics = true;
    f.list.ResetUseMyMetrics();
    EXPECT_FALSE(f.members[0]->UseMetrics || f.members[1]->UseMetrics);
    f.list.Clear();
    EXPECT_EQ(f.members[1]->offsetX, 1); // still alive: the list refers, the fixture owns
}

// ---------------------------------------------------------------------------------------------------
// Decomposition

namespace {

// A font of a counter-clockwise triangle "base", "comp" (base, scaled and moved), "comp2" (comp, moved
// again), and the cycle "a" -> "b" -> "a" with a triangle in each.
qm::testing::TFontOutlineDump MemberDecompositionDump() {
    using namespace qm::testing;
    const TFixtureContour triangle{true, {{0, 0, true}, {100, 0, true}, {0, 50, true}}};
    TFontOutlineDump dump;
    dump.unitsPerEm = 1000;
    TFixtureGlyph base{"base", 500, {triangle}, {}};
    TFixtureComponent toBase;
    toBase.glyph = "base";
    toBase.index = 0;
    toBase.flags = kFixtureArgsAreXYValues;
    // The resulting mapping is x' = 2x + 10 and y' = 0.5x + y + 20. It takes (100, 0) to (210, 70)
    // and (0, 50) to (10, 70), the points expected by the decomposition test.
    toBase.xx = 2;
    toBase.xy = 0.5; // x's share of y
    toBase.dx = 10;
    toBase.dy = 20;
    TFixtureGlyph comp{"comp", 500, {}, {toBase}};
    TFixtureComponent toComp;
    toComp.glyph = "comp";
    toComp.index = 1;
    toComp.flags = kFixtureArgsAreXYValues;
    toComp.dx = 1000;
    TFixtureGlyph comp2{"comp2", 500, {}, {toComp}};
    TFixtureComponent toB{"b", 4, kFixtureArgsAreXYValues};
    TFixtureComponent toA{"a", 3, kFixtureArgsAreXYValues};
    TFixtureGlyph a{"a", 500, {triangle}, {toB}};
    TFixtureGlyph b{"b", 500, {triangle}, {toA}};
    // The position in this list is the glyph's index, so the order must agree with the component
    // indices set above and with the numbers that the tests pass to FirstMemberOf.
    dump.glyphs = {base, comp, comp2, a, b};
    return dump;
}

// Keeps only the coordinates, so comparisons do not cover the other data of a point.
std::vector<TCoordinatePoint> MemberContourPoints(const TContour& contour) {
    std::vector<TCoordinatePoint> points;
    for (int32_t i = 0; i < contour.Count(); ++i) {
        points.push_back(contour.Items(i)->Coordinate);
    }
    return points;
}

// The glyph must have a component, as nothing is checked here. The reference points into the font,
// which has to outlive it.
TCompositeMember& FirstMemberOf(TFontContainer& font, int32_t glyph) {
    return *font.Items(glyph)->MainOutline()->Elements().OutlineComponents().Items(0);
}

} // namespace

TEST(CompositeMemberDecomposition, AppendsTheGlyphTransformedAndNested) {
    const auto font = qm::testing::BuildFontFromOutlineDump(MemberDecompositionDump());
    TOutlineContours contours;
    // Decomposes the member of "comp", so the result is "base" seen through that member's matrix.
    FirstMemberOf(*font, 1).ConvertCompositeIndexToSimpleEx(contours, nullptr);
    ASSERT_EQ(contours.Count(), 1);
    EXPECT_EQ(MemberContourPoints(*contours.Items(0)),
              (std::vector<TCoordinatePoint>{{10, 20}, {210, 70}, {10, 70}}));

    // comp2 -> comp -> base: both matrices, the inner one first.
    FirstMemberOf(*font, 2).ConvertCompositeIndexToSimpleEx(contours, nullptr);
    // The count has grown from 1 to 2 because decomposing appends to the contours it is given and
    // does not clear them.
    ASSERT_EQ(contours.Count(), 2);
    // The points of the first contour with 1000 added to x. The outer member only moves, so the
    // scale and skew come from the inner one.
    EXPECT_EQ(MemberContourPoints(*contours.Items(1)),
              (std::vector<TCoordinatePoint>{{1010, 20}, {1210, 70}, {1010, 70}}));
    EXPECT_EQ(TComponentWalk::Depth(), 0);
}

TEST(CompositeMemberDecomposition, OppositeDirectionReversesAndAnUnresolvedMemberAddsNothing) {
    const auto font = qm::testing::BuildFontFromOutlineDump(MemberDecompositionDump());
    TCompositeMember& member = FirstMemberOf(*font, 1);
    TOutlineContours plain, reversed;
    member.ConvertCompositeIndexToSimpleEx(plain, nullptr);
    member.OppositeDirection = true;
    member.ConvertCompositeIndexToSimpleEx(reversed, nullptr);
    ASSERT_EQ(reversed.Count(), 1);
    // Reversing a contour changes the sign of its area, so a negative product means that the two
    // run in opposite directions, whichever way the first one runs.
    EXPECT_LT(CalcContourArea(*plain.Items(0)) * CalcContourArea(*reversed.Items(0)), 0);
    EXPECT_NE(ContourDirection(*plain.Items(0)), ContourDirection(*reversed.Items(0)));

    TCompositeMember unresolved;
    TOutlineContours none;
    // A member without a glyph is skipped quietly; it neither raises nor adds an empty contour.
    unresolved.ConvertCompositeIndexToSimpleEx(none, nullptr);
    EXPECT_EQ(none.Count(), 0);
}

TEST(CompositeMemberDecomposition, ACycleEndsWithAWarning) {
    const auto font = qm::testing::BuildFontFromOutlineDump(MemberDecompositionDump());
    // Warnings from earlier tests would otherwise be counted here.
    TWarningCollector::Clear();
    TOutlineContours contours;
    // a's member: b, whose member a leads back to b, which the walk refuses.
    FirstMemberOf(*font, 3).ConvertCompositeIndexToSimpleEx(contours, nullptr);
    // The triangle of "b" must be there, and that of "a" may follow. A third contour would mean
    // that the cycle was entered again.
    EXPECT_GE(contours.Count(), 1);
    EXPECT_LE(contours.Count(), 2);
    EXPECT_GE(TWarningCollector::Warnings().Count(), 1);
    EXPECT_EQ(TComponentWalk::Depth(), 0);
    TWarningCollector::Clear();
}

TEST(CompositeMemberDecomposition, AChainDeeperThanTheWalkAllowsEndsAtItsLimit) {
    using namespace qm::testing;
    // c0 -> c1 -> ... -> c19, a triangle in each, every member moving by 1000.
    TFontOutlineDump dump;
    dump.unitsPerEm = 1000;
    // Has to be larger than the depth limit, or the chain would end by itself and the guard would
    // never act.
    const int32_t glyphs = 20;
    for (int32_t i = 0; i < glyphs; ++i) {
        TFixtureGlyph g{
            "c" + std::to_string(i), 500, {{true, {{0, 0, true}, {100, 0, true}, {0, 50, true}}}}, {}};
        // The last glyph gets no component, so the chain is finite and contains no cycle. Only its
        // depth can stop the walk.
        if (i + 1 < glyphs) {
            TFixtureComponent next{"c" + std::to_string(i + 1), i + 1, kFixtureArgsAreXYValues};
            next.dx = 1000;
            g.components.push_back(next);
        }
        dump.glyphs.push_back(g);
    }
    const auto font = BuildFontFromOutlineDump(dump);
    TWarningCollector::Clear();
    TOutlineContours contours;
    FirstMemberOf(*font, 0).ConvertCompositeIndexToSimpleEx(contours, nullptr);
    // The member enters c1 at depth 1; c16 is the deepest glyph entered.
    ASSERT_EQ(contours.Count(), TComponentWalk::kMaxComponentDepth);
    double furthest = 0;
    for (int32_t i = 0; i < contours.Count(); ++i) {
        // The first point of each triangle is its origin, so its x is simply the sum of the moves
        // on the way there: 1000 for each level.
        furthest = std::max(furthest, contours.Items(i)->Items(0)->Coordinate.X);
    }
    EXPECT_EQ(furthest, 1000.0 * TComponentWalk::kMaxComponentDepth);
    // The walk does not look below a glyph that it refuses, so the glyphs further down the chain
    // add no warnings of their own.
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 1);
    EXPECT_EQ(TComponentWalk::Depth(), 0);
    TWarningCollector::Clear();
}

} // namespace QM_UNITY_ID
