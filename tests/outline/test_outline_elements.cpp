// Outline elements: the drawing commands of paths (the curve walks, the closed and open sinks), the
// GLIF lines of paths and components, the kind tests and the abstract base; components drawn,
// flattened, cached and loaded in small fonts built in code, cycles and deep chains included; and every
// glyph of the fixture fonts replayed into fontTools' BoundsPen and AreaPen.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/outline_contours.h"
#include "outline/component_walk.h"
#include "outline/composite_member.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/path_data.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "support/font_outline_fixture.h"
#include "support/python_oracle.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace qm;
using qm::testing::Pt;

namespace QM_UNITY_ID {
namespace {

// The slots a command does not use stay zero. CommandText reads only the first PointCount() of
// them, so the zeros never reach a comparison.
TPathCommand Move(float x, float y) {
    return {TPathCommandKind::pckMoveTo, {{x, y}, {}, {}}};
}
TPathCommand Line(float x, float y) {
    return {TPathCommandKind::pckLineTo, {{x, y}, {}, {}}};
}
// The control point comes first and the end point second, so the end of a quadratic is Points[1],
// while a cubic has its end in Points[2].
TPathCommand Quad(float cx, float cy, float x, float y) {
    return {TPathCommandKind::pckQuadCurveTo, {{cx, cy}, {x, y}, {}}};
}
TPathCommand Cubic(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    return {TPathCommandKind::pckCurveTo, {{c1x, c1y}, {c2x, c2y}, {x, y}}};
}
TPathCommand Close() {
    return {TPathCommandKind::pckClosePath, {}};
}

// Turns a command list into text so that a failed EXPECT_EQ shows both drawings in readable form.
// Move(100, 0) becomes "M 100.000000,0.000000; ". std::to_string writes six decimals, so a smaller
// difference between two coordinates does not show up here.
std::string CommandText(const std::vector<TPathCommand>& commands) {
    // Indexed by the numeric value of the command kind, so the letters must stay in the order of
    // the enum: move, line, quadratic, cubic, close.
    static const char* const kNames[] = {"M", "L", "Q", "C", "Z"};
    std::string text;
    for (const TPathCommand& command : commands) {
        text += kNames[static_cast<int>(command.Kind)];
        for (int32_t i = 0; i < command.PointCount(); ++i) {
            text += " " + std::to_string(command.Points[i].X) + "," + std::to_string(command.Points[i].Y);
        }
        text += "; ";
    }
    return text;
}

// One contour and what it must leave in the two sinks. Both lists are compared for every case, so
// an empty list is also an expectation: nothing may be written to that sink.
struct AddToPathCase {
    const char* name;
    TBezierCurve curve;
    bool closed;
    // Matters only when closed is false: with ocmClose the open contour is drawn into the closed
    // sink and ends in a ClosePath.
    TOpenContourMode mode;
    std::vector<Pt> points;
    std::vector<TPathCommand> closedCommands;
    std::vector<TPathCommand> openCommands;
};

constexpr auto Q = TBezierCurve::bcQuadraticTTF;
constexpr auto C = TBezierCurve::bcCubicCFF;
constexpr auto kOpen = TOpenContourMode::ocmOpen;

// Quadratic contours are expected from the last point towards the first. With four off-curve
// points the start is the midpoint of the last, (100, 0), and the first, (0, 0), which is (50, 0).
// The first curve then has control (100, 0) and ends halfway to (100, 100), at (100, 50).
const std::vector<AddToPathCase>& AddToPathCases() {
    // Cubic contours keep their stored order but must start on an on-curve point: the first if it
    // is one, else the second, else the last. If the walk starts at the last point, the line that
    // arrives there is written out as Line(0, 0). If it starts at the first, the straight way back
    // is left to ClosePath.
    static const std::vector<AddToPathCase> cases = {
        {"empty contour adds nothing", Q, true, kOpen, {}, {}, {}},
        {"quadratic triangle is walked backwards",
         Q,
         true,
         kOpen,
         {{0, 0, true}, {50, 100, false}, {100, 0, true}},
         {Move(100, 0), Quad(50, 100, 0, 0), Close()},
         {}},
        {"four off-curve points imply their midpoints",
         Q,
         true,
         kOpen,
         {{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}},
         {Move(50, 0), Quad(100, 0, 100, 50), Quad(100, 100, 50, 100), Quad(0, 100, 0, 50), Quad(0, 0, 50, 0),
          Close()},
         {}},
        {"quadratic starting at the first point when the last is off-curve",
         Q,
         true,
         kOpen,
         {{0, 0, true}, {0, 100, false}, {100, 100, false}},
         {Move(0, 0), Quad(100, 100, 50, 100), Quad(0, 100, 0, 0), Close()},
         {}},
        {"quadratic lines only",
         Q,
         true,
         kOpen,
         {{0, 0, true}, {0, 10, true}, {10, 10, true}},
         {Move(10, 10), Line(0, 10), Line(0, 0), Close()},
         {}},
        {"cubic curve, closing line left to ClosePath",
         C,
         true,
         kOpen,
         {{0, 0, true}, {0, 50, false}, {50, 100, false}, {100, 100, true}},
         {Move(0, 0), Cubic(0, 50, 50, 100, 100, 100), Close()},
         {}},
        {"cubic curve back to the start ends the walk past the last point",
         C,
         true,
         kOpen,
         {{0, 0, true}, {0, 50, false}, {50, 100, false}, {100, 100, true}, {100, 50, false}, {50, 0, false}},
         {Move(0, 0), Cubic(0, 50, 50, 100, 100, 100), Cubic(100, 50, 50, 0, 0, 0), Close()},
         {}},
        {"cubic starting at the second point",
         C,
         true,
         kOpen,
         {{50, 0, false}, {100, 50, true}, {100, 100, false}, {0, 100, false}, {0, 50, true}, {0, 0, false}},
         {Move(100, 50), Cubic(100, 100, 0, 100, 0, 50), Cubic(0, 0, 50, 0, 100, 50), Close()},
         {}},
        {"cubic starting at the last point",
         C,
         true,
         kOpen,
         {{0, 50, false}, {50, 100, false}, {100, 100, true}, {0, 0, true}},
         {Move(0, 0), Cubic(0, 50, 50, 100, 100, 100), Line(0, 0), Close()},
         {}},
        {"cubic lines",
         C,
         true,
         kOpen,
         {{0, 0, true}, {10, 0, true}, {10, 10, true}},
         {Move(0, 0), Line(10, 0), Line(10, 10), Close()},
         {}},
        {"single quadratic point", Q, true, kOpen, {{7, 8, true}}, {Move(7, 8), Line(7, 8), Close()}, {}},
        {"single cubic point", C, true, kOpen, {{7, 8, false}}, {Move(7, 8), Line(7, 8), Close()}, {}},
        {"open contour drawn open",
         C,
         false,
         kOpen,
         {{0, 0, true}, {10, 0, true}},
         {},
         {Move(0, 0), Line(10, 0)}},
        {"open contour closed by the options",
         C,
         false,
         TOpenContourMode::ocmClose,
         {{0, 0, true}, {10, 0, true}},
         {Move(0, 0), Line(10, 0), Close()},
         {}},
        {"open contour with exclusion still goes to the open path",
         Q,
         false,
         TOpenContourMode::ocmExclude,
         {{0, 0, true}, {10, 0, true}},
         {},
         {Move(10, 0), Line(0, 0)}},
    };
    return cases;
}

} // namespace

TEST(OutlinePathAddToPath, CommandsOfEachContourShape) {
    for (const AddToPathCase& test : AddToPathCases()) {
        TOutlinePath path(nullptr, qm::testing::Make(test.curve, test.points, test.closed));
        // New recorders for each case, because AddToPath appends to what a sink already holds.
        TRecordedPathData closedPath;
        TRecordedPathData openPath;
        TOutlineDrawOptions options;
        options.OpenContourMode = test.mode;
        path.AddToPath(closedPath, openPath, options, IdentityMatrix());
        // Checking both sinks catches a contour that was drawn correctly but sent to the wrong
        // one, or to both.
        EXPECT_EQ(CommandText(closedPath.Commands()), CommandText(test.closedCommands)) << test.name;
        EXPECT_EQ(CommandText(openPath.Commands()), CommandText(test.openCommands)) << test.name;
    }
}

// The scale applies to both axes and y is flipped, so x becomes 10 + 0.5x and y becomes 200 -
// 0.5y. The start (100, 0) lands on (60, 200) and the control point (50, 100) on (35, 150).
TEST(OutlinePathAddToPath, PointsAreMappedByTheDrawingMatrix) {
    TOutlinePath path(nullptr, qm::testing::Make(Q, {{0, 0, true}, {50, 100, false}, {100, 0, true}}));
    TOutlinePositionScaleTransformData transform;
    transform.Origin = {10, 200};
    transform.Scale = 0.5;
    TRecordedPathData closedPath;
    TRecordedPathData openPath;
    path.AddToPath(closedPath, openPath, TOutlineDrawOptions{}, transform.Matrix());
    EXPECT_EQ(CommandText(closedPath.Commands()),
              CommandText({Move(60, 200), Quad(35, 150, 10, 200), Close()}));
    // A fractional and a negative input: 10 + 0.5 * 0.1 = 10.05 and 200 + 0.5 * 3 = 201.5. The
    // comparison has no tolerance, so the x result must be exactly the float nearest to 10.05.
    const TPointF mapped = TransformPointToPointF({0.1, -3}, transform.Matrix());
    EXPECT_EQ(mapped.X, 10.05f);
    EXPECT_EQ(mapped.Y, 201.5f);
}

namespace {

// Copies the exported lines into a vector, which gtest can compare and print as a whole. A
// missing, extra or reordered line then fails in a single check.
std::vector<std::u16string> GlifLinesOf(const TOutlineElement& aElement) {
    TStringList output;
    aElement.ExportToUFO(output);
    std::vector<std::u16string> lines;
    for (int32_t i = 0; i < output.Count(); ++i) {
        lines.push_back(output[i]);
    }
    return lines;
}

struct GlifPathCase {
    const char* name;
    TBezierCurve curve;
    bool closed;
    std::vector<Pt> points;
    // Only the lines of the points. The test adds the surrounding contour tags itself, so an empty
    // list still stands for an exported, empty contour.
    std::vector<std::u16string> pointLines;
};

} // namespace

// The type of an on-curve point comes from the point before it: "line" after an on-curve point,
// "curve" or "qcurve" after an off-curve one. In a closed contour the first point looks back to
// the last, which is why (0, 0) after the off-curve (50, 100) is a "curve". An open contour starts
// with "move" instead. Coordinates round half to even: 10.5 gives 10, 11.5 gives 12 and -2.5 gives
// -2.
TEST(OutlinePathExportToUFO, PointTypesFollowTheirNeighbours) {
    const std::vector<GlifPathCase> cases = {
        {"empty contour", Q, true, {}, {}},
        {"closed quadratic",
         Q,
         true,
         {{0, 0, true}, {0, 100, false}, {100, 100, true}},
         {u"      <point x=\"0\" y=\"0\" type=\"line\"/>", u"      <point x=\"0\" y=\"100\"/>",
          u"      <point x=\"100\" y=\"100\" type=\"qcurve\"/>"}},
        {"open cubic",
         C,
         false,
         {{0, 0, true}, {10, 50, false}, {40, 60, false}, {50, 100, true}},
         {u"      <point x=\"0\" y=\"0\" type=\"move\"/>", u"      <point x=\"10\" y=\"50\"/>",
          u"      <point x=\"40\" y=\"60\"/>", u"      <point x=\"50\" y=\"100\" type=\"curve\"/>"}},
        // Off-curve points at the ends of an open contour are left out: it starts with its "move".
        {"open quadratic starting off-curve",
         Q,
         false,
         {{0, 0, false}, {50, 50, true}, {100, 0, true}},
         {u"      <point x=\"50\" y=\"50\" type=\"move\"/>",
          u"      <point x=\"100\" y=\"0\" type=\"line\"/>"}},
        {"open cubic with off-curve points at both ends",
         C,
         false,
         {{5, 5, false}, {0, 0, true}, {10, 50, false}, {40, 60, false}, {50, 100, true}, {60, 90, false}},
         {u"      <point x=\"0\" y=\"0\" type=\"move\"/>", u"      <point x=\"10\" y=\"50\"/>",
          u"      <point x=\"40\" y=\"60\"/>", u"      <point x=\"50\" y=\"100\" type=\"curve\"/>"}},
        {"open, off-curve points only", Q, false, {{0, 0, false}, {50, 50, false}}, {}},
        {"closed cubic, first point after an off-curve point",
         C,
         true,
         {{0, 0, true}, {10, 50, true}, {40, 60, false}, {50, 100, false}},
         {u"      <point x=\"0\" y=\"0\" type=\"curve\"/>", u"      <point x=\"10\" y=\"50\" type=\"line\"/>",
          u"      <point x=\"40\" y=\"60\"/>", u"      <point x=\"50\" y=\"100\"/>"}},
        {"closed, all on-curve, ties round to even",
         Q,
         true,
         {{10.5, 11.5, true}, {-2.5, 3.5, true}},
         {u"      <point x=\"10\" y=\"12\" type=\"line\"/>",
          u"      <point x=\"-2\" y=\"4\" type=\"line\"/>"}},
    };
    for (const GlifPathCase& test : cases) {
        TOutlinePath path(nullptr, qm::testing::Make(test.curve, test.points, test.closed));
        std::vector<std::u16string> expected = {u"    <contour>"};
        expected.insert(expected.end(), test.pointLines.begin(), test.pointLines.end());
        expected.push_back(u"    </contour>");
        EXPECT_EQ(GlifLinesOf(path), expected) << test.name;
    }
}

// Only off-curve points at an end of an open contour are lost in the export, so only they are
// worth a warning. An off-curve point in the middle, or at the start of a closed contour, is
// written out and must stay silent.
TEST(OutlinePathExportToUFO, LeavingOutTheEndsOfAnOpenContourIsWarned) {
    struct Case {
        bool closed;
        std::vector<Pt> points;
        size_t warnings;
    };
    const std::vector<Case> cases = {
        {false, {{0, 0, false}, {50, 50, true}, {100, 0, true}}, 1},
        {false, {{0, 0, true}, {50, 50, true}, {100, 0, false}}, 1},
        {false, {{0, 0, true}, {50, 50, false}, {100, 0, true}}, 0},
        {true, {{0, 0, false}, {50, 50, true}, {100, 0, true}}, 0},
    };
    for (const Case& test : cases) {
        // The collector is shared by the whole process, so the count is only meaningful when it
        // starts from zero for each case.
        TWarningCollector::Clear();
        TOutlinePath path(nullptr, qm::testing::Make(Q, test.points, test.closed));
        // Called only for the warnings it raises; the lines themselves are checked in the test
        // above.
        GlifLinesOf(path);
        EXPECT_EQ(static_cast<size_t>(TWarningCollector::Warnings().Count()), test.warnings);
    }
    // Leaves no warning of the last case behind for a test that runs later.
    TWarningCollector::Clear();
}

TEST(OutlineElement, KindsAndFlags) {
    // Built from a curve kind alone, so the contour has no points. Such a path counts as both
    // invalid and empty, unlike a component without a glyph, which is invalid but not empty.
    TOutlinePath path(nullptr, TBezierCurve::bcCubicCFF);
    EXPECT_EQ(path.ElementType(), TElementType::etPath);
    EXPECT_EQ(path.AsPath(), &path);
    EXPECT_EQ(path.AsComponent(), nullptr);
    EXPECT_EQ(path.Contour().BezierCurve(), TBezierCurve::bcCubicCFF);
    EXPECT_TRUE(path.IsInvalid());
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_FALSE(path.Selected());
    // The two marks are independent members of one flag set: setting the second must not drop the
    // first, and ClearFlags removes both at once.
    path.MarkSelected();
    path.MarkForDeletion();
    EXPECT_TRUE(path.Selected());
    EXPECT_TRUE(path.Flags.Contains(TElementFlag::efMarkedForDeletion));
    path.ClearFlags();
    EXPECT_TRUE(path.Flags.IsEmpty());
}

// The base class can be constructed, but its kind, export, move and emptiness calls raise until a
// subclass overrides them. The two decomposing calls are different: on a plain element they must
// simply return, so code can make them without knowing the kind of element.
TEST(OutlineElement, TheBaseClassRaisesTheAbstractError) {
    TOutlineElement element(nullptr);
    TStringList lines;
    EXPECT_THROW(element.ElementType(), EAbstractError);
    EXPECT_THROW(element.ExportToUFO(lines), EAbstractError);
    EXPECT_THROW(element.MoveElement(1, 2), EAbstractError);
    EXPECT_THROW(element.IsEmpty(), EAbstractError);
    EXPECT_NO_THROW(element.CreateDecomposed());
    EXPECT_NO_THROW(element.FreeDecomposed());
}

TEST(OutlinePath, DirectionMovesAndComparisons) {
    // path and copy get the same points in separate contours, so IsEqual has to compare values,
    // not identity.
    TOutlinePath path(nullptr, qm::testing::Make(Q, {{0, 0, true}, {0, 100, false}, {100, 100, true}}));
    TOutlinePath copy(nullptr, qm::testing::Make(Q, {{0, 0, true}, {0, 100, false}, {100, 100, true}}));
    TOutlinePath other(nullptr, qm::testing::Make(Q, {{0, 0, true}, {5, 5, true}, {9, 0, true}}));
    EXPECT_TRUE(path.IsEqual(copy));
    // other agrees with path in curve kind and number of points, but not in positions, nor in its
    // middle point, which is on-curve. CompatibleBasic accepts that; IsEqual does not.
    EXPECT_TRUE(path.CompatibleBasic(other));
    EXPECT_FALSE(path.IsEqual(other));
    // Reversing keeps the first point in place and turns the rest around: (0, 0), (0, 100), (100,
    // 100) becomes (0, 0), (100, 100), (0, 100). Items(1) therefore shows the direction, and a
    // second call restores the stored order.
    path.ChangeContourDirection();
    EXPECT_EQ(path.Contour().Items(1)->Coordinate, (TCoordinatePoint{100, 100}));
    EXPECT_TRUE(path.IsEqual(copy)) << "equal cycles, whatever the direction";
    path.ChangeContourDirection();
    EXPECT_EQ(path.Contour().Items(1)->Coordinate, (TCoordinatePoint{0, 100}));
    // Point 2 goes from (100, 100) to (110, 95). The left edge of the box, 0 before, must follow
    // to 10, so the bounds may not be left over from before the move.
    path.MoveElement(10, -5);
    EXPECT_EQ(path.Contour().Items(2)->Coordinate, (TCoordinatePoint{110, 95}));
    EXPECT_EQ(path.VisualBoundingBox().Left, 10);
}

// ---------------------------------------------------------------------------------------------------
// Components

namespace {

// A font with a default master whose glyphs are built in code.
class SmallFont {
public:
    // The master is added before any glyph, because the helpers below reach a glyph's elements
    // through its main outline.
    SmallFont() { fFont.FontMasters()->AddDefault(); }

    TGlyphContainer* AddGlyph(const std::u16string& aName) {
        TGlyphContainer* glyph = fFont.AddGlyph();
        glyph->fName = aName;
        return glyph;
    }
    // Needs a glyph that has a main outline, as those from AddGlyph do. A TGlyphContainer built on
    // its own in a test has none and must not be passed here.
    static TOutlineElements& ElementsOf(TGlyphContainer* aGlyph) { return aGlyph->MainOutline()->Elements(); }
    // The points run up the left side, across the top and down the right side. As a quadratic
    // contour it is drawn backwards: AddSquare(glyph, 0, 10) is drawn from (10, 0) through (10,
    // 10) and (0, 10) to (0, 0).
    static TOutlinePath* AddSquare(TGlyphContainer* aGlyph, double aLeft, double aSize) {
        TOutlinePath* path = ElementsOf(aGlyph).AddPath(qm::testing::Make(Q, {{aLeft, 0, true},
                                                                              {aLeft, aSize, true},
                                                                              {aLeft + aSize, aSize, true},
                                                                              {aLeft + aSize, 0, true}}));
        return path;
    }
    // Adds a reference to aMember, not a copy of its outline, so shapes added to aMember later are
    // drawn too. The cycle test relies on this when it links two glyphs to each other.
    static TOutlineComponent* AddComponent(TGlyphContainer* aGlyph, TGlyphContainer* aMember, double aOffsetX,
                                           bool aOpposite = false) {
        TOutlineComponent* component = ElementsOf(aGlyph).AddComponent();
        component->CompositeMember().SetGlyphAndIndex(aMember);
        component->CompositeMember().offsetX = aOffsetX;
        component->CompositeMember().OppositeDirection = aOpposite;
        return component;
    }
    TFontContainer& Font() { return fFont; }

private:
    TFontContainer fFont;
};

// Describes a path by its point 1, not point 0, because point 0 stays where it is when a contour
// is reversed. A square of size 20 at 1050 gives "path 1050,20" in its stored direction and "path
// 1070,0" when reversed. Coordinates are cut to whole numbers, and a member must have its glyph
// set.
std::string FirstPointsOf(const TOutlineElements& aElements) {
    std::string text;
    for (int32_t i = 0; i < aElements.Count(); ++i) {
        const TOutlineElement* element = aElements.Items(i);
        if (const TOutlinePath* path = element->AsPath()) {
            const TTrueTypePoint& p1 = *path->Contour().Items(1);
            text += "path " + std::to_string(static_cast<int>(p1.Coordinate.X)) + "," +
                    std::to_string(static_cast<int>(p1.Coordinate.Y)) + "; ";
        } else {
            const TCompositeMember& member = element->AsComponent()->CompositeMember();
            text += "member " + Utf16ToUtf8(member.fGlyph->fName) + " at " +
                    std::to_string(static_cast<int>(member.offsetX)) +
                    (member.OppositeDirection ? " reversed; " : "; ");
        }
    }
    return text;
}

} // namespace

TEST(OutlineComponentExportToUFO, AttributesInTheirFixedOrder) {
    struct Case {
        const char* name;
        // The four matrix terms come before the offsets in every row. The test copies them by
        // name, so scale01 ends up as xyScale and scale10 as yxScale.
        double xScale, scale01, scale10, yScale, offsetX, offsetY;
        const char16_t* glyphName;
        std::u16string line;
    };
    // An attribute is written only when it differs from its default. Offsets are rounded first, so
    // 0.4 becomes 0 and disappears while 120.6 is written as 121. A scale of 1.00000005 is 5e-8
    // away from 1 and is dropped; 1.0000002 is 2e-7 away and is written unrounded.
    const std::vector<Case> cases = {
        {"identity, offset rounding to 0", 1, 0, 0, 1, 0, 0.4, u"acute", u"  <component base=\"acute\"/>"},
        {"scaled and moved", 0.5, 0, 0, 0.5, 120.6, -30, u"acute",
         u"  <component base=\"acute\" xScale=\"0.5\" yScale=\"0.5\" xOffset=\"121\" yOffset=\"-30\"/>"},
        {"skew terms", 1, 0.2, -0.2, 1, 0, 0, u"acute",
         u"  <component base=\"acute\" xyScale=\"0.2\" yxScale=\"-0.2\"/>"},
        {"scale within 1e-7 of 1", 1.00000005, 0, 0, 1, 0, 0, u"acute", u"  <component base=\"acute\"/>"},
        {"scale beyond 1e-7 of 1", 1.0000002, 0, 0, 1, 0, 0, u"acute",
         u"  <component base=\"acute\" xScale=\"1.0000002\"/>"},
        {"tiny term in scientific form", 1, 0.000005, 0, 1, 0, 0, u"acute",
         u"  <component base=\"acute\" xyScale=\"5E-6\"/>"},
        {"escaped name", 1, 0, 0, 1, 0, 0, u"a&b<\"c\">",
         u"  <component base=\"a&amp;b&lt;&quot;c&quot;&gt;\"/>"},
    };
    for (const Case& test : cases) {
        // Declared before the component, so it is destroyed after it: the member refers to this
        // glyph during the export.
        TGlyphContainer glyph(test.glyphName);
        TOutlineComponent component(nullptr);
        TCompositeMember& member = component.CompositeMember();
        member.SetGlyph(&glyph);
        member.xScale = test.xScale;
        member.scale01 = test.scale01;
        member.scale10 = test.scale10;
        member.yScale = test.yScale;
        member.offsetX = test.offsetX;
        member.offsetY = test.offsetY;
        member.OppositeDirection = true; // GLIF has no place for it
        EXPECT_EQ(GlifLinesOf(component), std::vector<std::u16string>{test.line}) << test.name;
    }
}

// A component line is useless without a base name, so nothing at all is written, and the warning
// is the only trace of the loss.
TEST(OutlineComponentExportToUFO, AComponentWithoutGlyphIsLeftOutWithAWarning) {
    TWarningCollector::Clear();
    TOutlineComponent component(nullptr);
    EXPECT_TRUE(GlifLinesOf(component).empty());
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 1);
}

TEST(OutlineComponent, KindsDirectionAndValidity) {
    TGlyphContainer acute(u"acute");
    TGlyphContainer grave(u"grave");
    TOutlineComponent component(nullptr);
    TOutlinePath path(nullptr, TBezierCurve::bcQuadraticTTF);
    EXPECT_EQ(component.ElementType(), TElementType::etComponent);
    EXPECT_EQ(component.AsComponent(), &component);
    EXPECT_EQ(component.AsPath(), nullptr);
    // Without a glyph the component is invalid, yet not empty: emptiness is not the way to find an
    // unresolved reference.
    EXPECT_TRUE(component.IsInvalid());
    EXPECT_FALSE(component.IsEmpty());
    component.CompositeMember().SetGlyph(&acute);
    EXPECT_FALSE(component.IsInvalid());
    EXPECT_FALSE(component.IsEmpty()) << "a glyph without main outline is not empty";

    // A path and a component never match, and the test asks from both sides because each class has
    // its own comparison.
    EXPECT_FALSE(component.CompatibleBasic(path));
    EXPECT_FALSE(path.CompatibleBasic(component));
    TOutlineComponent other(nullptr);
    other.CompositeMember().SetGlyph(&acute);
    other.CompositeMember().offsetX = 30;
    // Compatibility depends on the referenced glyph and ignores the offset. Equality takes the
    // offset into account, so moving other by 30 breaks only that.
    EXPECT_TRUE(component.CompatibleBasic(other));
    EXPECT_FALSE(component.IsEqual(other));
    other.CompositeMember().SetGlyph(&grave);
    EXPECT_FALSE(component.CompatibleBasic(other));

    // A component has no points to turn around, so a change of direction toggles the flag on the
    // member; two calls cancel out.
    component.ChangeContourDirection();
    EXPECT_TRUE(component.CompositeMember().OppositeDirection);
    component.ChangeContourDirection();
    EXPECT_FALSE(component.CompositeMember().OppositeDirection);
    component.MoveElement(10.5, -2);
    // The offset 10.5 is a tie and rounds to the even neighbour 10, not to 11. The -2 is already
    // whole and stays.
    component.RoundCoordinates();
    EXPECT_EQ(component.CompositeMember().offsetX, 10);
    EXPECT_EQ(component.CompositeMember().offsetY, -2);
}

TEST(OutlineComponentAddToPath, DrawsTheMemberGlyphMovedAndReversedWhenAsked) {
    SmallFont font;
    TGlyphContainer* base = font.AddGlyph(u"base");
    SmallFont::AddSquare(base, 0, 10);
    TGlyphContainer* composite = font.AddGlyph(u"composite");
    TOutlineComponent* component = SmallFont::AddComponent(composite, base, 100);

    TRecordedPathData closedPath;
    TRecordedPathData openPath;
    // The square is drawn backwards from its last point (10, 0) with 100 added to x, so the
    // drawing starts at (110, 0).
    component->AddToPath(closedPath, openPath, TOutlineDrawOptions{}, IdentityMatrix());
    EXPECT_EQ(CommandText(closedPath.Commands()),
              CommandText({Move(110, 0), Line(110, 10), Line(100, 10), Line(100, 0), Close()}));
    EXPECT_TRUE(openPath.IsEmpty());

    component->ChangeContourDirection();
    // Without this the second drawing would be appended to the first and the comparison would see
    // two contours.
    closedPath.Clear();
    // The reversed square is (0, 0), (10, 0), (10, 10), (0, 10). Its last point is now (0, 10), so
    // the backward walk starts at (100, 10) and goes round the other way. The bounds checked below
    // are the same for either direction.
    component->AddToPath(closedPath, openPath, TOutlineDrawOptions{}, IdentityMatrix());
    EXPECT_EQ(CommandText(closedPath.Commands()),
              CommandText({Move(100, 10), Line(110, 10), Line(110, 0), Line(100, 0), Close()}));
    EXPECT_EQ(component->VisualBoundingBox(), DoubleRect(100, 0, 110, 10));
}

// Flattening top opens one level: the square of middle becomes a path, while leaf stays a member
// with the offsets added, 1000 + 100 = 1100. The path is reversed when top is. The leaf is
// reversed when exactly one of the two flags is set, since two reversals cancel out.
TEST(OutlineComponentAddFlattened, OppositeDirectionCombinesDownTheChain) {
    SmallFont font;
    TGlyphContainer* leaf = font.AddGlyph(u"leaf");
    SmallFont::AddSquare(leaf, 0, 10);
    TGlyphContainer* middle = font.AddGlyph(u"middle");
    SmallFont::AddSquare(middle, 50, 20);
    SmallFont::AddComponent(middle, leaf, 100, true);
    struct Case {
        bool middleReversed;
        bool topReversed;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {true, false, "path 1050,20; member leaf at 1100 reversed; "},
        {true, true, "path 1070,0; member leaf at 1100; "},
        {false, true, "path 1070,0; member leaf at 1100 reversed; "},
        {false, false, "path 1050,20; member leaf at 1100; "},
    };
    for (const Case& test : cases) {
        // The square was added to middle first, so the component is element 1. Its flag is set
        // anew for each case, which overrides the value it was created with.
        SmallFont::ElementsOf(middle).Items(1)->AsComponent()->CompositeMember().OppositeDirection =
            test.middleReversed;
        TOutlineComponent top(nullptr);
        top.CompositeMember().SetGlyphAndIndex(middle);
        top.CompositeMember().offsetX = 1000;
        top.CompositeMember().OppositeDirection = test.topReversed;
        // AddFlattened adds to the list it is given, so each case starts with an empty one.
        TOutlineElements flattened(nullptr);
        top.AddFlattened(flattened, IdentityMatrix());
        EXPECT_EQ(FirstPointsOf(flattened), test.expected)
            << "middle reversed " << test.middleReversed << ", top reversed " << test.topReversed;
    }
}

// Components can refer to each other in a circle or nest very deeply, and a walk must end in both
// cases. It keeps what it has reached so far and reports the cut with a warning instead of
// raising.
TEST(OutlineComponentWalks, ACycleAndADeepChainEndWithWarnings) {
    SmallFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    TGlyphContainer* b = font.AddGlyph(u"b");
    SmallFont::AddSquare(a, 0, 10);
    SmallFont::AddSquare(b, 0, 20);
    TOutlineComponent* aUsesB = SmallFont::AddComponent(a, b, 0);
    // Closes the circle: a uses b and b uses a. The two squares give the walks something to return
    // before they are stopped.
    SmallFont::AddComponent(b, a, 0);

    // Cleared once for the three walks that follow, drawing, flattening and decomposing. The final
    // check for at least three warnings covers them together.
    TWarningCollector::Clear();
    TRecordedPathData closedPath;
    TRecordedPathData openPath;
    aUsesB->AddToPath(closedPath, openPath, TOutlineDrawOptions{}, IdentityMatrix());
    EXPECT_FALSE(closedPath.IsEmpty());
    TOutlineElements flattened(nullptr);
    aUsesB->AddFlattened(flattened, IdentityMatrix());
    EXPECT_FALSE(flattened.IsEmpty());
    {
        // The inner scope limits the life of the cache: it is built here and released at the
        // closing brace, before the warnings are counted.
        TDecomposedCacheGuard cache(*aUsesB);
        ASSERT_NE(aUsesB->fDecomposed, nullptr);
        EXPECT_FALSE(aUsesB->fDecomposed->IsEmpty());
    }
    EXPECT_GE(TWarningCollector::Warnings().Count(), 3);

    // A chain 17 deep: glyph i uses glyph i + 1.
    std::vector<TGlyphContainer*> chain;
    // Makes two glyphs more than the depth limit. With a limit of sixteen these are 18 glyphs
    // joined by 17 links, so exactly the last one lies too deep to be drawn.
    for (int32_t i = 0; i < TComponentWalk::kMaxComponentDepth + 2; ++i) {
        chain.push_back(font.AddGlyph(u"chain" + Utf8ToUtf16(std::to_string(i))));
        SmallFont::AddSquare(chain.back(), i, 1);
    }
    // Written as i + 1 < size so that the last glyph, which has nothing to refer to, gets no
    // component.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        SmallFont::AddComponent(chain[i], chain[i + 1], 0);
    }
    TWarningCollector::Clear();
    // The sink still holds the contours of the cycle, which would otherwise be counted with those
    // of the chain.
    closedPath.Clear();
    SmallFont::ElementsOf(chain[0]).AddToPath(closedPath, openPath, TOutlineDrawOptions{}, IdentityMatrix());
    int32_t contours = 0;
    for (const TPathCommand& command : closedPath.Commands()) {
        // The squares are closed contours and each ends in one ClosePath, so counting these counts
        // contours. Glyph 0 and the sixteen levels below it give 17; the 18th square is missing
        // and accounts for the single warning.
        contours += command.Kind == TPathCommandKind::pckClosePath ? 1 : 0;
    }
    EXPECT_EQ(contours, TComponentWalk::kMaxComponentDepth + 1) << "the own path and sixteen levels";
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 1);
}

// PointInElement works on the decomposed copy held in fDecomposed and finds nothing when there is
// none. The guard creates that copy and releases it when its scope ends, in whatever way the scope
// is left.
TEST(OutlineComponentCache, TheGuardOpensAndClosesTheBracketAlsoOnAnException) {
    SmallFont font;
    TGlyphContainer* base = font.AddGlyph(u"base");
    SmallFont::AddSquare(base, 0, 10);
    TGlyphContainer* composite = font.AddGlyph(u"composite");
    TOutlineComponent* component = SmallFont::AddComponent(composite, base, 100);

    EXPECT_EQ(component->PointInElement({105, 5}, 0), nullptr) << "no cache, nothing to point into";
    try {
        // Placed inside the try block so that the throw destroys the guard before the handler
        // runs; the check after the handler then sees the released cache.
        TDecomposedCacheGuard cache(*component);
        ASSERT_NE(component->fDecomposed, nullptr);
        TContour* hit = component->PointInElement({105, 5}, 0);
        ASSERT_NE(hit, nullptr);
        // The hit contour is the decomposed one with the offset already applied: the first corner
        // (0, 0) of base appears at (100, 0). Use the pointer only while the guard is alive.
        EXPECT_EQ(hit->Items(0)->Coordinate, (TCoordinatePoint{100, 0}));
        { TDecomposedCacheGuard nested(*component); }
        EXPECT_NE(component->fDecomposed, nullptr) << "a nested guard leaves the open cache alone";
        throw std::runtime_error("leaving the bracket");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(component->fDecomposed, nullptr);

    // The component covers x 100 to 110 and y 0 to 10. The first contour spans 90 to 120 and -10
    // to 20 and so encloses it; the second ends at 5 and does not touch it.
    const auto inside =
        qm::testing::Make(Q, {{90, -10, true}, {90, 20, true}, {120, 20, true}, {120, -10, true}});
    const auto apart = qm::testing::Make(Q, {{0, 0, true}, {0, 5, true}, {5, 5, true}, {5, 0, true}});
    EXPECT_TRUE(component->ElementInContour(*inside)) << "without a cache the test decomposes for itself";
    EXPECT_FALSE(component->ElementInContour(*apart));
}

TEST(OutlineComponentStreams, LoadingResolvesTheGlyphAndRejectsAnIndexBeyondTheFont) {
    SmallFont font;
    TGlyphContainer* base = font.AddGlyph(u"base");
    TGlyphContainer* composite = font.AddGlyph(u"composite");
    TOutlineComponent* component = SmallFont::AddComponent(composite, base, 100);
    TMemoryStream stream;
    component->SaveToStream(stream);

    TOutlineElements& elements = SmallFont::ElementsOf(composite);
    // Added to the elements of a glyph in the font, so that loading has a font in which to look up
    // the stored index.
    TOutlineComponent* loaded = elements.AddComponent();
    // Saving leaves the stream at its end, so it must be rewound before it can be read.
    stream.SetPosition(0);
    loaded->LoadFromStream(stream);
    EXPECT_EQ(loaded->CompositeMember().fGlyph, base);
    EXPECT_TRUE(loaded->IsEqual(*component));

    TGlyphContainer stray(u"stray");
    // Glyph indexes run from 0 to Count() - 1, so Count() is the smallest index outside the font.
    // With two glyphs here that is 2.
    stray.SetGlyphIndex(font.Font().Count());
    component->CompositeMember().SetGlyph(&stray);
    TMemoryStream beyond;
    component->SaveToStream(beyond);
    beyond.SetPosition(0);
    TOutlineComponent* unresolved = elements.AddComponent();
    // The failed load must not leave a half-resolved reference: the component ends up without a
    // glyph, which IsInvalid reports.
    EXPECT_THROW(unresolved->LoadFromStream(beyond), EArgumentOutOfRangeException);
    EXPECT_TRUE(unresolved->IsInvalid());
}

TEST(OutlineComponent, EditsNotifyTheListAndAMemberWithoutGlyphDrawsNothing) {
    TOutlineElements elements(nullptr);
    int32_t changes = 0;
    elements.fOnChange = [&](TObjectEx*) { ++changes; };
    TOutlineComponent* component = elements.AddComponent();
    // Adding the component may itself notify the list, so counting starts again here. From now on
    // each edit must notify exactly once, even the identity transform, which changes no value.
    changes = 0;
    component->MoveElement(3, 4);
    EXPECT_EQ(changes, 1);
    component->TransMatrixEx(IdentityMatrix());
    EXPECT_EQ(changes, 2);
    component->RoundCoordinates();
    EXPECT_EQ(changes, 3);
    component->ChangeContourDirection();
    EXPECT_EQ(changes, 4);

    TRecordedPathData closedPath;
    TRecordedPathData openPath;
    // The three walks run on a member with no glyph. They must cope with the missing reference by
    // adding nothing, rather than follow it.
    component->AddToPath(closedPath, openPath, TOutlineDrawOptions{}, IdentityMatrix());
    TOutlineElements flattened(nullptr);
    component->AddFlattened(flattened, IdentityMatrix());
    component->CopyDecomposed(flattened);
    EXPECT_TRUE(closedPath.IsEmpty());
    EXPECT_TRUE(flattened.IsEmpty());
}

// ---------------------------------------------------------------------------------------------------
// Every glyph of the fixture fonts, simple and composite, drawn and replayed into fontTools' pens,
// against the pens fed by fontTools' own drawing of the font.

namespace {

// BoundsPen and AreaPen of each glyph's replayed commands and of fontTools' drawing of it. Input: the
// font file, then per glyph a line "name<TAB>commands"; output per glyph: name, our bounds, fontTools'
// bounds, our area, fontTools' area.
const char* const kReplayIntoPensOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.boundsPen import BoundsPen

def replay(commands, pen):
    tokens = commands.split()
    i = 0
    while i < len(tokens):
        kind = tokens[i]
        count = {"M": 1, "L": 1, "Q": 2, "C": 3, "Z": 0}[kind]
        values = [float(v) for v in tokens[i + 1:i + 1 + 2 * count]]
        points = [(values[2 * k], values[2 * k + 1]) for k in range(count)]
        i += 1 + 2 * count
        if kind == "M":
            pen.moveTo(points[0])
        elif kind == "L":
            pen.lineTo(points[0])
        elif kind == "Q":
            pen.qCurveTo(*points)
        elif kind == "C":
            pen.curveTo(*points)
        else:
            pen.closePath()

def bounds_text(bounds):
    return "none" if bounds is None else " ".join(repr(float(v)) for v in bounds)

lines = open(sys.argv[1]).read().splitlines()
font = TTFont(lines[0])
glyphs = font.getGlyphSet()
# The glyf records drawn as stored, members included: the glyph set would shift a record where hmtx's
# side bearing disagrees with its xMin.
if "glyf" in font:
    glyf = font["glyf"]

    class StoredGlyph:
        def __init__(self, name):
            self.name = name

        def draw(self, pen):
            glyf[self.name].draw(pen, glyf)

    class StoredGlyphs(dict):
        def __missing__(self, name):
            return StoredGlyph(name)

    glyphs = StoredGlyphs()

with open(sys.argv[2], "w") as out:
    for line in lines[1:]:
        name, _, commands = line.partition("\t")
        ours_bounds, ours_area = BoundsPen(None), AreaPen(None)
        theirs_bounds, theirs_area = BoundsPen(glyphs), AreaPen(glyphs)
        replay(commands, ours_bounds)
        replay(commands, ours_area)
        glyphs[name].draw(theirs_bounds)
        glyphs[name].draw(theirs_area)
        out.write("%s\t%s\t%s\t%r\t%r\n" % (name, bounds_text(ours_bounds.bounds),
                  bounds_text(theirs_bounds.bounds), ours_area.value, theirs_area.value))
)PY";

// Writes the format that replay() splits at white space: a letter, then its coordinates without
// commas, as in "M 100 0 ". The letters must match the keys of the table in the script. Nine
// significant digits are enough to give back the exact float.
std::string PenCommandsText(const TRecordedPathData& aPath) {
    static const char* const kLetters[] = {"M", "L", "Q", "C", "Z"};
    std::string text;
    char number[64];
    for (const TPathCommand& command : aPath.Commands()) {
        text += kLetters[static_cast<int>(command.Kind)];
        for (int32_t i = 0; i < command.PointCount(); ++i) {
            std::snprintf(number, sizeof number, " %.9g %.9g", command.Points[i].X, command.Points[i].Y);
            text += number;
        }
        // The space after the last command also allows two of these texts to be joined directly,
        // as the test does with the closed and the open sink.
        text += ' ';
    }
    return text;
}

// An empty result stands for a glyph that drew nothing, for which the script writes "none".
// Otherwise the line holds the four numbers of the bounds.
std::vector<double> ParseBounds(const std::string& aText) {
    std::vector<double> values;
    if (aText == "none") {
        return values;
    }
    std::istringstream in(aText);
    double v;
    while (in >> v) {
        values.push_back(v);
    }
    return values;
}

// Keeps an empty field between two tabs but drops one at the very end of the line. The script ends
// each line with an area, so that case does not come up.
std::vector<std::string> SplitTabs(const std::string& aLine) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(aLine);
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

class OutlineElementsReplay : public ::testing::TestWithParam<const char*> {};

} // namespace

// Draws each glyph of one font here, sends the commands to a single Python run, and compares
// bounds and area with those of fontTools' own drawing. The commands as such are not compared,
// since the starting points and the direction may differ.
TEST_P(OutlineElementsReplay, EveryGlyphGivesFontToolsBoundsAndArea) {
    const std::string fontPath = GetParam();
    const qm::testing::TFontOutlineFixture fixture = qm::testing::LoadFontOutlineFixture(fontPath);
    ASSERT_TRUE(fixture.font);
    const TFontContainer* font = fixture.font.get();
    std::vector<std::string> input = {fontPath};
    int32_t simple = 0;
    // Quadratic contours are drawn backwards, which negates the area; cubic ones keep their order.
    const double areaSign = fixture.dump.cubic ? 1 : -1;
    for (int32_t g = 0; g < font->Count(); ++g) {
        TGlyphContainer* glyph = font->Items(g);
        TOutlineBase* outline = glyph->MainOutline();
        if (outline == nullptr) {
            continue;
        }
        // Counts the glyphs without components, so that the check below fails if the fixture loads
        // few or no simple outlines and the comparison would prove little.
        simple += outline->HasComposites() ? 0 : 1;
        TRecordedPathData closedPath;
        TRecordedPathData openPath;
        TOutlineElements& elements = outline->Elements();
        for (int32_t i = 0; i < elements.Count(); ++i) {
            elements.Items(i)->AddToPath(closedPath, openPath, TOutlineDrawOptions{}, IdentityMatrix());
        }
        // A glyph without drawing commands still gets its line, with nothing after the tab, so the
        // number of results stays predictable.
        input.push_back(Utf16ToUtf8(glyph->fName) + "\t" + PenCommandsText(closedPath) +
                        PenCommandsText(openPath));
    }
    ASSERT_GT(simple, 100);
    const std::vector<std::string> results = qm::testing::RunPythonOracle(kReplayIntoPensOracle, input);
    // The first input line is the font path and has no answer, so there is one result fewer than
    // there are input lines.
    ASSERT_EQ(results.size() + 1, input.size());
    int32_t drawn = 0;
    for (const std::string& line : results) {
        const std::vector<std::string> fields = SplitTabs(line);
        ASSERT_EQ(fields.size(), 5u) << line;
        const std::vector<double> ours = ParseBounds(fields[1]);
        const std::vector<double> theirs = ParseBounds(fields[2]);
        // Either both sides drew something and have four bounds, or both have none. Stopping here
        // also keeps the loop below within both vectors.
        ASSERT_EQ(ours.size(), theirs.size()) << line;
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_NEAR(ours[i], theirs[i], 1e-3) << line;
        }
        const double ourArea = std::stod(fields[3]);
        const double theirArea = std::stod(fields[4]);
        // The tolerance grows with the area: 0.5 for an area of 500000, and never less than 1e-6,
        // so that areas near zero still have some room for rounding.
        EXPECT_NEAR(ourArea, areaSign * theirArea, 1e-6 * std::max(1.0, std::abs(theirArea))) << line;
        // Counts the glyphs that really have bounds. Without this, a run in which both sides drew
        // nothing would pass.
        drawn += ours.empty() ? 0 : 1;
    }
    EXPECT_GT(drawn, 100);
}

// Each font becomes a test of its own with its own Python run, so a failure names the font through
// the test parameter.
INSTANTIATE_TEST_SUITE_P(FixtureFonts, OutlineElementsReplay,
                         ::testing::Values(qm::testing::kDejaVuSansPath, qm::testing::kDejaVuSansObliquePath,
                                           qm::testing::kNotoSansPath, qm::testing::kCantarellPath));

// ---------------------------------------------------------------------------------------------------
// Streams of paths

namespace {

// Writes the high half of each byte first, in capitals, so 0x3F becomes "3F". The expected texts
// in the tests must use capitals as well.
std::string HexOfBytes(const std::vector<uint8_t>& aBytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (uint8_t b : aBytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// The reverse of HexOfBytes: it reads two digits at a time, so "3F" gives 63. A single digit left
// over at the end is ignored, so the constants must have an even length.
std::vector<uint8_t> BytesOfHex(std::string_view aHex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(aHex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Kind byte 0, then the contour: cubic (BE 16), closed, one point (BE 32), on-curve (BE 16), x 1.0 and
// y -2.0 (LE doubles).
constexpr std::string_view kUniversalPathHex = "00"
                                               "0001"
                                               "01"
                                               "00000001"
                                               "0001"
                                               "000000000000F03F"
                                               "00000000000000C0";

} // namespace

TEST(OutlinePathStreams, TheUniversalFormIsAKindByteAndTheContourProjectForm) {
    TOutlinePath path(nullptr, qm::testing::Make(C, {{1, -2, true}}));
    TMemoryStream stream;
    path.SaveToStreamUniversal(stream);
    EXPECT_EQ(HexOfBytes(stream.ToBytes()), kUniversalPathHex);

    // Skips the two digits of the kind byte: LoadFromStream reads the contour alone, while
    // SaveToStreamUniversal puts the kind in front of it.
    TBytesStream saved(BytesOfHex(kUniversalPathHex.substr(2)));
    TOutlineElements elements(nullptr);
    int32_t changes = 0;
    elements.fOnChange = [&](TObjectEx*) { ++changes; };
    // Created as quadratic on purpose, so the test shows that loading also replaces the curve kind
    // and not just the points.
    TOutlinePath* loaded = elements.AddPath(TBezierCurve::bcQuadraticTTF);
    // Resets the count after AddPath, so the one change expected below is that of the load: a
    // single notification for the whole contour, not one per point.
    changes = 0;
    loaded->LoadFromStream(saved);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(loaded->IsEqual(path));
    EXPECT_EQ(loaded->Contour().BezierCurve(), TBezierCurve::bcCubicCFF);
}

TEST(OutlinePathStreams, AHostileCountRaisesAndLeavesThePath) {
    TOutlinePath path(nullptr, qm::testing::Make(Q, {{5, 5, true}, {6, 6, true}}));
    // The first text announces 2147483647 points and ends after the flag of the first. The second
    // announces two and ends after the x of the first. Both must fail by running out of data.
    for (std::string_view hex : {"0001017FFFFFFF0001", "000101000000020001000000000000F03F"}) {
        TBytesStream stream(BytesOfHex(hex));
        EXPECT_THROW(path.LoadFromStream(stream), EReadError) << hex;
        // The two old points are still there after the error, so a load may replace the contour
        // only once the new one has been read completely.
        EXPECT_EQ(path.Contour().Count(), 2) << hex;
    }
}

TEST(OutlineComponentStreams, TheUniversalFormStartsWithKindByteOne) {
    TGlyphContainer acute(u"acute");
    TOutlineComponent component(nullptr);
    component.CompositeMember().SetGlyph(&acute);
    TMemoryStream stream;
    component.SaveToStreamUniversal(stream);
    const std::vector<uint8_t> bytes = stream.ToBytes();
    // One kind byte, a four-byte name length, five UTF-16 units of two bytes, nine values of eight
    // bytes and one last byte: 1 + 4 + 10 + 72 + 1 = 88. Stopping on a wrong size also keeps the
    // slice of 15 bytes below within the data.
    ASSERT_EQ(bytes.size(), 1u + 4 + 2 * 5 + 9 * 8 + 1);
    // The first 15 bytes are the kind 01, the length 5 and the name "acute". Here the length has
    // its low byte first, 05000000, whereas the point count of a contour has its high byte first.
    EXPECT_EQ(HexOfBytes({bytes.begin(), bytes.begin() + 15}), "010500000061006300750074006500");
}

} // namespace QM_UNITY_ID
