// The checks and repairs of an element list, on small outlines written out as point tables: contour
// directions by nesting depth, duplicates, tiny and open contours, scaled and out-of-range components,
// intersections and matched-point placement.

#include "fontdata/streams/warning_collector.h"
#include "geometry/contour_direction.h"
#include "geometry/coordinate_list.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/layer_selection.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "support/font_outline_fixture.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "support/test_contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
using qm::testing::Make;
using qm::testing::Pt;

namespace QM_UNITY_ID {
namespace {

constexpr TBezierCurve kQuad = TBezierCurve::bcQuadraticTTF;
constexpr TBezierCurve kCubic = TBezierCurve::bcCubicCFF;

// An axis-aligned square of on-curve points, clockwise or counter-clockwise (y up).
std::vector<Pt> Square(double x0, double y0, double size, bool clockwise) {
    // Both orders start at the lower left corner and have the upper right one at index 2, so tests
    // can read Items(2) as the far corner whichever way the square runs.
    if (clockwise) {
        return {{x0, y0, true}, {x0, y0 + size, true}, {x0 + size, y0 + size, true}, {x0 + size, y0, true}};
    }
    return {{x0, y0, true}, {x0 + size, y0, true}, {x0 + size, y0 + size, true}, {x0, y0 + size, true}};
}

struct PathSpec {
    TBezierCurve kind;
    std::vector<Pt> points;
    // Rows that leave this out describe a closed contour; an open one has to say false.
    bool closed = true;
};

void AddPaths(TOutlineElements& aElements, const std::vector<PathSpec>& aPaths) {
    for (const PathSpec& spec : aPaths) {
        aElements.AddPath(Make(spec.kind, spec.points, spec.closed));
    }
}

// Keeps the order in which the selection stores its indexes, so a comparison with this result
// checks that order too. SortedIndexes is for checks where the order does not matter.
std::vector<int32_t> Indexes(const TElementSelection& aSelection) {
    std::vector<int32_t> result;
    for (int32_t i = 0; i < aSelection.Count(); ++i) {
        result.push_back(aSelection[i]);
    }
    return result;
}

std::vector<int32_t> SortedIndexes(const TElementSelection& aSelection) {
    std::vector<int32_t> result = Indexes(aSelection);
    std::sort(result.begin(), result.end());
    return result;
}

// AsPath is dereferenced unchecked, so aIndex must name a path. The index counts all elements,
// components included, not just the contours.
TContour& ContourAt(TOutlineElements& aElements, int32_t aIndex) {
    return aElements.Elements(aIndex)->AsPath()->Contour();
}

// The element at aIndex must be a component, for the same reason as in ContourAt.
TCompositeMember& MemberAt(TOutlineElements& aElements, int32_t aIndex) {
    return aElements.Elements(aIndex)->AsComponent()->CompositeMember();
}

// ---------------------------------------------------------------------------------------------------
// Contour directions

struct DirectionCase {
    const char* name;
    std::vector<PathSpec> paths;
    // Both index lists are written in ascending order, because they are compared with
    // SortedIndexes.
    std::vector<int32_t> wrong;
    std::vector<int32_t> overlapping;
};

TEST(OutlineElementChecks, ContourDirectionFollowsNestingDepthAndCurveKind) {
    // A quadratic contour at even depth should run clockwise and at odd depth counter-clockwise;
    // cubic contours are the reverse. In the three-level row the 500 square is at depth 0 and the
    // 300 one at depth 1, both right, while the counter-clockwise 100 one at depth 2 should run
    // clockwise, so only index 2 is wrong.
    const std::vector<DirectionCase> cases = {
        {"quadratic outer and inner clockwise: the inner is wrong",
         {{kQuad, Square(0, 0, 300, true)}, {kQuad, Square(100, 100, 100, true)}},
         {1},
         {}},
        {"quadratic outer clockwise, inner counter-clockwise: right",
         {{kQuad, Square(0, 0, 300, true)}, {kQuad, Square(100, 100, 100, false)}},
         {},
         {}},
        {"cubic outer and inner clockwise: the outer is wrong",
         {{kCubic, Square(0, 0, 300, true)}, {kCubic, Square(100, 100, 100, true)}},
         {0},
         {}},
        {"inner listed first: nesting is found in either order",
         {{kQuad, Square(100, 100, 100, true)}, {kQuad, Square(0, 0, 300, true)}},
         {0},
         {}},
        {"three levels: the middle runs as a hole, the innermost as an outer contour",
         {{kQuad, Square(0, 0, 500, true)},
          {kQuad, Square(100, 100, 300, false)},
          {kQuad, Square(200, 200, 100, false)}},
         {2},
         {}},
        {"two crossing clockwise contours: overlapping, neither wrong",
         {{kQuad, Square(0, 0, 200, true)}, {kQuad, Square(100, 100, 200, true)}},
         {},
         {0, 1}},
        {"two crossing counter-clockwise quadratic contours: both wrong at depth 0",
         {{kQuad, Square(0, 0, 200, false)}, {kQuad, Square(100, 100, 200, false)}},
         {0, 1},
         {0, 1}},
        {"nested in one and crossing another: never wrong",
         {{kQuad, Square(0, 0, 1000, true)},
          {kQuad, Square(100, 100, 200, true)},
          {kQuad, Square(250, 250, 200, false)}},
         {},
         {1, 2}},
        {"open path and closed path of two points are never judged",
         {{kQuad, Square(0, 0, 300, false), false}, {kQuad, {{0, 0, true}, {100, 100, true}}}},
         {},
         {}},
        {"disjoint contours are each at depth 0",
         {{kQuad, Square(0, 0, 100, true)}, {kQuad, Square(200, 0, 100, false)}},
         {1},
         {}},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOutlineElements elements(nullptr);
        AddPaths(elements, c.paths);
        TElementSelection wrong;
        TElementSelection overlapping;
        // The result speaks of wrong directions alone: two crossing clockwise contours fill the
        // overlapping list and still give false.
        EXPECT_EQ(elements.CheckContourDirection(wrong, overlapping), !c.wrong.empty());
        EXPECT_EQ(SortedIndexes(wrong), c.wrong);
        EXPECT_EQ(SortedIndexes(overlapping), c.overlapping);
    }
}

TEST(OutlineElementChecks, ContourDirectionCountsWhatTheSelectionHeldBefore) {
    TOutlineElements elements(nullptr);
    AddPaths(elements, {{kQuad, Square(0, 0, 100, true)}});
    TElementSelection wrong;
    TElementSelection overlapping;
    // The check adds to the selection without clearing it and answers by whether it holds anything
    // at the end. The square is right, yet the old index 7 makes the result true, so a caller who
    // wants a clean answer must pass an empty selection.
    wrong.AddSelection(7);
    EXPECT_TRUE(elements.CheckContourDirection(wrong, overlapping));
    EXPECT_EQ(Indexes(wrong), std::vector<int32_t>{7});
}

TEST(OutlineElementChecks, CorrectContourDirectionsReversesFromTheStartIndex) {
    TOutlineElements elements(nullptr);
    AddPaths(elements, {{kQuad, Square(0, 0, 300, true)}, {kQuad, Square(100, 100, 100, true)}});
    int32_t changes = 0;
    // Hooked up after the paths were added, so the counter sees only what CorrectContourDirections
    // reports.
    elements.fOnChange = [&changes](TObjectEx*) { ++changes; };
    EXPECT_TRUE(elements.CorrectContourDirections(0));
    EXPECT_EQ(changes, 1);
    // The outer square at depth 0 was already clockwise and keeps its direction; only the inner
    // one at depth 1 is turned.
    EXPECT_EQ(ContourDirection(ContourAt(elements, 1)), TContourDirection::cdCounterClockwise);
    EXPECT_EQ(ContourDirection(ContourAt(elements, 0)), TContourDirection::cdClockwise);
    TElementSelection wrong;
    TElementSelection overlapping;
    EXPECT_FALSE(elements.CheckContourDirection(wrong, overlapping));
    // With nothing left to turn the call returns false, so the result tells whether the outline
    // was changed.
    EXPECT_FALSE(elements.CorrectContourDirections(0));

    // Four disjoint counter-clockwise quadratic contours are all wrong; from index 2 on only the last
    // two turn.
    TOutlineElements four(nullptr);
    AddPaths(four, {{kQuad, Square(0, 0, 100, false)},
                    {kQuad, Square(200, 0, 100, false)},
                    {kQuad, Square(400, 0, 100, false)},
                    {kQuad, Square(600, 0, 100, false)}});
    // The argument is the first element that may be turned. Elements 0 and 1 are just as wrong but
    // lie before it and stay counter-clockwise.
    EXPECT_TRUE(four.CorrectContourDirections(2));
    const std::vector<TContourDirection> expected = {
        TContourDirection::cdCounterClockwise, TContourDirection::cdCounterClockwise,
        TContourDirection::cdClockwise, TContourDirection::cdClockwise};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ContourDirection(ContourAt(four, i)), expected[i]) << i;
    }
}

// ---------------------------------------------------------------------------------------------------
// Duplicates, few points, open contours

TEST(OutlineElementChecks, DuplicateContoursReportTheLaterCopiesAndRemoveKeepsTheFirst) {
    TOutlineElements elements(nullptr);
    // The same square three times: as stored, from another start point, and reversed.
    AddPaths(elements, {{kQuad, Square(0, 0, 100, true)},
                        {kQuad, {{0, 100, true}, {100, 100, true}, {100, 0, true}, {0, 0, true}}},
                        {kQuad, Square(0, 0, 100, false)},
                        {kQuad, Square(500, 0, 100, true)}});
    TElementSelection duplicates;
    EXPECT_TRUE(elements.CheckDuplicateContours(duplicates));
    // The first of the equal contours is not reported, so removing everything that is reported
    // leaves one copy.
    EXPECT_EQ(Indexes(duplicates), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(elements.RemoveDuplicateContours());
    ASSERT_EQ(elements.Count(), 2);
    // Point 1 of the stored square is (0, 100), while point 1 of the reversed copy is (100, 0), so
    // a Y of 100 rules out that the reversed one was kept.
    EXPECT_DOUBLE_EQ(ContourAt(elements, 0).Items(1)->Coordinate.Y, 100);
    EXPECT_DOUBLE_EQ(ContourAt(elements, 1).Items(0)->Coordinate.X, 500);
    EXPECT_FALSE(elements.RemoveDuplicateContours());
}

TEST(OutlineElementChecks, DuplicateElementsFilterByKind) {
    TOutlineElements elements(nullptr);
    // Two members without a glyph and with the same matrix are equal components.
    elements.AddComponent();
    AddPaths(elements, {{kQuad, Square(0, 0, 100, true)}});
    elements.AddComponent();
    AddPaths(elements, {{kQuad, Square(0, 0, 100, true)}});
    elements.AddComponent();
    // The offset of 10 makes the component at index 4 differ from those at 0 and 2, so it must not
    // count as their copy.
    MemberAt(elements, 4).offsetX = 10;

    TElementSelection paths;
    EXPECT_TRUE(elements.CheckDuplicateElements(paths, TElementTypes{TElementType::etPath}));
    EXPECT_EQ(Indexes(paths), std::vector<int32_t>{3});
    TElementSelection components;
    EXPECT_TRUE(elements.CheckDuplicateComponents(components));
    EXPECT_EQ(Indexes(components), std::vector<int32_t>{2});
    TElementSelection both;
    EXPECT_TRUE(elements.CheckDuplicateElements(
        both, TElementTypes{TElementType::etPath, TElementType::etComponent}));
    EXPECT_EQ(SortedIndexes(both), (std::vector<int32_t>{2, 3}));
    TElementSelection none;
    // An empty set of types lets no element through, so nothing is compared although the list
    // holds duplicates of both kinds.
    EXPECT_FALSE(elements.CheckDuplicateElements(none, TElementTypes{}));
    EXPECT_EQ(none.Count(), 0);

    EXPECT_TRUE(elements.RemoveDuplicateComponents());
    ASSERT_EQ(elements.Count(), 4);
    // Removing the component at 2 moves the second square from 3 to 2. It is a copy of the square
    // at 1 but stays, because this call touches components alone.
    EXPECT_EQ(elements.Elements(2)->ElementType(), TElementType::etPath);
}

TEST(OutlineElementChecks, ContoursWithFewPoints) {
    const auto build = [](TOutlineElements& e) {
        AddPaths(e, {{kQuad, {}},
                     {kQuad, {{0, 0, true}}},
                     {kQuad, {{0, 0, true}, {10, 10, true}}},
                     {kQuad, {{0, 0, true}, {10, 10, true}, {20, 0, true}}}});
        e.AddComponent();
    };
    TOutlineElements elements(nullptr);
    build(elements);
    TElementSelection few;
    // A leftover index. This check clears the selection first, unlike CheckContourDirection, so 9
    // must be gone from the result.
    few.AddSelection(9);
    EXPECT_TRUE(elements.NeedsRemoveContoursWithOneAndTwoPoints(few));
    EXPECT_EQ(Indexes(few), (std::vector<int32_t>{0, 1, 2}));

    // Five elements become three: the contour without points goes together with the one of a
    // single point, and the two-point contour is now first.
    EXPECT_TRUE(elements.DeleteSinglePointContours());
    ASSERT_EQ(elements.Count(), 3);
    EXPECT_EQ(ContourAt(elements, 0).Count(), 2);
    EXPECT_FALSE(elements.DeleteSinglePointContours());

    // A fresh list is needed because the call above has already taken two of the contours that
    // this repair should find by itself.
    TOutlineElements again(nullptr);
    build(again);
    EXPECT_TRUE(again.RemoveContoursWithOneAndTwoPoints());
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(ContourAt(again, 0).Count(), 3);
    EXPECT_EQ(again.Elements(1)->ElementType(), TElementType::etComponent);
    // The list still holds 0, 1 and 2 from the first check. Finding nothing must empty it as well
    // as return false.
    EXPECT_FALSE(again.NeedsRemoveContoursWithOneAndTwoPoints(few));
    EXPECT_EQ(few.Count(), 0);
}

TEST(OutlineElementChecks, DeleteOpenContoursAndOutOfBoundsElements) {
    TOutlineElements elements(nullptr);
    AddPaths(elements, {{kQuad, Square(0, 0, 100, true), false},
                        {kQuad, Square(0, 0, 100, true)},
                        {kQuad, Square(40000, 0, 100, true)},
                        {kCubic, Square(0, 0, 50, true), false}});
    elements.AddComponent();
    elements.AddComponent();
    // Set before anything is deleted, since the component at index 5 moves down when the two open
    // contours go. Its offset of -32768.6 and the square at 40000 both lie outside the signed
    // 16-bit range of -32768 to 32767.
    MemberAt(elements, 5).offsetY = -32768.6;
    EXPECT_TRUE(elements.DeleteOpenContours());
    // Elements 0 and 3 were open. The two components have no contour to be open and stay.
    ASSERT_EQ(elements.Count(), 4);
    EXPECT_FALSE(elements.DeleteOpenContours());
    elements.ProcessElementsOutOfBounds();
    ASSERT_EQ(elements.Count(), 2);
    EXPECT_EQ(elements.Elements(0)->ElementType(), TElementType::etPath);
    EXPECT_DOUBLE_EQ(ContourAt(elements, 0).Items(0)->Coordinate.X, 0);
    EXPECT_EQ(elements.Elements(1)->ElementType(), TElementType::etComponent);
}

TEST(OutlineElementChecks, ScaledComponents) {
    TOutlineElements elements(nullptr);
    elements.AddComponent();
    AddPaths(elements, {{kQuad, Square(0, 0, 100, true)}});
    elements.AddComponent();
    elements.AddComponent();
    // This scale is 0.000009 away from 1 and still counts as unscaled, whereas 1e-12 off the
    // diagonal of the next member is enough to report it.
    MemberAt(elements, 0).xScale = 1.000009;
    MemberAt(elements, 2).scale01 = 1e-12;
    MemberAt(elements, 3).yScale = 0.5;
    EXPECT_TRUE(elements.ContainsScaledComponent());
    TElementSelection scaled;
    // Index 0 was put in beforehand and is not part of the result, so this check clears the
    // selection before it fills it.
    scaled.AddSelection(0);
    EXPECT_TRUE(elements.CheckScaledComponents(&scaled));
    EXPECT_EQ(Indexes(scaled), (std::vector<int32_t>{2, 3}));
    MemberAt(elements, 2).scale01 = 0;
    MemberAt(elements, 3).yScale = 1;
    // Member 0 still has its scale of 1.000009 at this point, so the false result confirms the
    // tolerance on the diagonal.
    EXPECT_FALSE(elements.ContainsScaledComponent());
    EXPECT_FALSE(elements.CheckScaledComponents(&scaled));
    EXPECT_EQ(scaled.Count(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Per-path checks and repairs

TEST(OutlineElementChecks, PerPathChecksReportElementIndexes) {
    TOutlineElements elements(nullptr);
    elements.AddComponent();
    // A quadratic contour with two neighbouring controls that round to the same point, and a square
    // with a point in the middle of a side.
    AddPaths(elements,
             {{kQuad,
               {{0, 0, true},
                {-30, 50, false},
                {-29.7, 50.2, false},
                {0, 100, true},
                {100, 100, true},
                {100, 0, true}}},
              {kQuad, {{0, 0, true}, {0, 50, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}}});
    TPointSelection knots;
    // An entry that exists in no contour here; it has to be cleared for the count of 1 below to
    // hold.
    knots.AddSelection(9, 9);
    EXPECT_TRUE(elements.CheckDuplicateKnots(knots));
    ASSERT_EQ(knots.Count(), 1);
    // An item is made of the element index and the point index. The component takes element 0, so
    // the first contour is element 1. Its points 1 and 2 both round to (-30, 50), and the earlier
    // one of the pair is reported.
    EXPECT_EQ(knots[0], (TPointSelectionItem{1, 1}));
    TPointSelection redundant;
    TPointSelection suspicious;
    EXPECT_TRUE(elements.CheckRedundantPoints(redundant, suspicious, false, false, 0, 0));
    ASSERT_EQ(redundant.Count(), 1);
    // Point 1 of element 2 is (0, 50), halfway along the straight side from (0, 0) to (0, 100), so
    // dropping it would not alter the shape.
    EXPECT_EQ(redundant[0], (TPointSelectionItem{2, 1}));

    int32_t changes = 0;
    elements.fOnChange = [&changes](TObjectEx*) { ++changes; };
    EXPECT_TRUE(elements.FixDuplicateKnots());
    // Element 2 has no duplicate knots, so repairing element 1 gives a single notification.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(elements.CheckDuplicateKnots(knots));

    // Only the path that changed notifies.
    TOutlineElements squares(nullptr);
    squares.AddComponent();
    AddPaths(squares,
             {{kQuad, Square(500, 0, 100, true)},
              {kQuad, {{0, 0, true}, {0, 50, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}}});
    changes = 0;
    squares.fOnChange = [&changes](TObjectEx*) { ++changes; };
    EXPECT_TRUE(squares.RemoveRedundantPoints(false, false, 0, 0));
    EXPECT_EQ(changes, 1);
    // The plain square had four points and keeps them; the other contour goes from five to four by
    // losing (0, 50).
    EXPECT_EQ(ContourAt(squares, 1).Count(), 4);
    EXPECT_EQ(ContourAt(squares, 2).Count(), 4);
    EXPECT_FALSE(squares.RemoveRedundantPoints(false, false, 0, 0));
    // A run that finds nothing must not notify, so the counter stays where the first run left it.
    EXPECT_EQ(changes, 1);
}

TEST(OutlineElementChecks, ForceFirstOnCurveAndExtremePoints) {
    TOutlineElements elements(nullptr);
    // Quadratic contours starting with a control; the curve over (50, 100) has its top extreme on no
    // point.
    AddPaths(elements, {{kQuad, {{50, 100, false}, {100, 0, true}, {0, 0, true}}},
                        {kQuad, {{50, 100, false}, {60, 90, false}, {100, 0, true}, {0, 0, true}}},
                        {kQuad, {{0, 0, false}, {100, 0, false}, {100, 100, false}}}});
    int32_t changes = 0;
    elements.fOnChange = [&changes](TObjectEx*) { ++changes; };
    elements.ForceFirstOnCurve();
    // Turning the point list to another start leaves the shape as it is, and the repair sends no
    // change notification for it.
    EXPECT_EQ(changes, 0);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(ContourAt(elements, i).Items(0)->OnCurve) << i;
        // The first contour starts one point later and the second two points later; in both the
        // first on-curve point is (100, 0).
        EXPECT_DOUBLE_EQ(ContourAt(elements, i).Items(0)->Coordinate.X, 100) << i;
        EXPECT_DOUBLE_EQ(ContourAt(elements, i).Items(0)->Coordinate.Y, 0) << i;
    }
    // No on-curve point among the first three: left as it is.
    EXPECT_FALSE(ContourAt(elements, 2).Items(0)->OnCurve);
    EXPECT_DOUBLE_EQ(ContourAt(elements, 2).Items(0)->Coordinate.X, 0);

    TCoordinateList missing;
    const TDoubleRect box{0, 0, 100, 100};
    elements.ClearPaths();
    changes = 0;
    AddPaths(elements,
             {{kQuad, {{100, 0, true}, {0, 0, true}, {50, 100, false}}}, {kQuad, Square(0, 0, 100, true)}});
    // The callback is still hooked up while the new paths go in, so the counter has to be reset
    // after AddPaths for the checks below to count the insertions alone.
    changes = 0;
    const int32_t before = ContourAt(elements, 0).Count() + ContourAt(elements, 1).Count();
    // With false as first argument the call only collects the missing extremes. The curve from (0,
    // 0) to (100, 0) with its control at (50, 100) peaks at (50, 50), where there is no point, so
    // the list fills while the point counts stay the same.
    EXPECT_TRUE(elements.InsertOnCurveExtremePoints(false, &missing, true, false, box));
    EXPECT_GT(missing.Count(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ContourAt(elements, 0).Count() + ContourAt(elements, 1).Count(), before);
    // Now the points are really inserted. The list of positions is optional and is left out.
    EXPECT_TRUE(elements.InsertOnCurveExtremePoints(true, nullptr, true, false, box));
    EXPECT_EQ(changes, 1);
    EXPECT_GT(ContourAt(elements, 0).Count() + ContourAt(elements, 1).Count(), before);
    // The extremes now lie on points, so a second run finds none, returns false and notifies
    // nobody.
    EXPECT_FALSE(elements.InsertOnCurveExtremePoints(true, nullptr, true, false, box));
    EXPECT_EQ(changes, 1);
}

// ---------------------------------------------------------------------------------------------------
// Intersections between paths

TEST(OutlineElementChecks, IntersectingPathsAndSelfIntersection) {
    TOutlineElements elements(nullptr);
    AddPaths(elements, {{kQuad, Square(0, 0, 200, true)},
                        {kQuad, Square(0, 0, 200, true)}, // a duplicate takes no part
                        {kQuad, Square(100, 100, 200, true)},
                        {kQuad, Square(1000, 0, 100, true)},
                        // a bow tie crosses itself at (1550, 50)
                        {kQuad, {{1500, 0, true}, {1600, 100, true}, {1600, 0, true}, {1500, 100, true}}}});
    TElementSelection intersecting;
    TElementSelection components;
    TCoordinateList contourPoints;
    TCoordinateList componentPoints;
    EXPECT_TRUE(elements.CheckIntersectingElements(intersecting, components, contourPoints, componentPoints));
    // The first two big squares coincide along every side, yet index 1 is absent from the result:
    // the later copy is left out of the search. Element 3 stands apart, and element 4 is reported
    // for crossing itself.
    EXPECT_EQ(SortedIndexes(intersecting), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(components.Count(), 0);
    EXPECT_EQ(componentPoints.Count(), 0);
    // The points come in the order of the search. Sorting by X gives them fixed places: (100, 200)
    // and (200, 100) from the two squares, then (1550, 50) from the bow tie.
    contourPoints.SortHorizontal();
    ASSERT_EQ(contourPoints.Count(), 3);
    EXPECT_NEAR(contourPoints[0].X, 100, 1e-9);
    EXPECT_NEAR(contourPoints[0].Y, 200, 1e-9);
    EXPECT_NEAR(contourPoints[1].X, 200, 1e-9);
    EXPECT_NEAR(contourPoints[1].Y, 100, 1e-9);
    EXPECT_NEAR(contourPoints[2].X, 1550, 1e-9);
    EXPECT_NEAR(contourPoints[2].Y, 50, 1e-9);

    TOutlineElements apart(nullptr);
    AddPaths(apart, {{kQuad, Square(0, 0, 100, true)}, {kQuad, Square(300, 0, 100, true)}});
    TElementSelection none;
    EXPECT_FALSE(apart.CheckIntersectingElements(none, components, contourPoints, componentPoints));
    EXPECT_EQ(none.Count(), 0);
}

TEST(OutlineElementChecks, TinyAndEmptyPathsTakePartWithoutHarm) {
    TOutlineElements elements(nullptr);
    AddPaths(elements, {{kQuad, {}},
                        {kQuad, {{50, 50, true}}},
                        {kQuad, {{0, 0, true}, {100, 100, true}}},
                        {kCubic, {{10, 10, false}}},
                        {kQuad, Square(0, 0, 100, false)}});
    TElementSelection wrong;
    TElementSelection overlapping;
    // Elements 0 to 3 have fewer than three points and are not judged. The square at index 4 is
    // quadratic and counter-clockwise at depth 0, so it is the one wrong contour.
    EXPECT_TRUE(elements.CheckContourDirection(wrong, overlapping));
    EXPECT_EQ(Indexes(wrong), std::vector<int32_t>{4});
    TElementSelection intersecting;
    TElementSelection components;
    TCoordinateList contourPoints;
    TCoordinateList componentPoints;
    // The result is not checked; the call has to come back from contours with no point, one point
    // and a lone control. No element is a component, so that selection must stay empty.
    elements.CheckIntersectingElements(intersecting, components, contourPoints, componentPoints);
    EXPECT_EQ(components.Count(), 0);
    TPointSelection knots;
    EXPECT_FALSE(elements.CheckDuplicateKnots(knots));
    TPointSelection redundant;
    TPointSelection suspicious;
    // Called just to run over the small contours with both flags set. It must leave the outline
    // intact for the repairs that follow.
    elements.CheckRedundantPoints(redundant, suspicious, true, true, 1, 1);
    elements.ForceFirstOnCurve();
    // The small contours keep their places, so the square is still at index 4 when it is turned.
    EXPECT_TRUE(elements.CorrectContourDirections(0));
    EXPECT_EQ(ContourDirection(ContourAt(elements, 4)), TContourDirection::cdClockwise);
}

// ---------------------------------------------------------------------------------------------------
// Matched points and compatibility

TEST(OutlineElementChecks, MatchedPointThatDoesNotExistKeepsTheOffsetsAndWarns) {
    // The collector is reached through static calls and so is shared by all tests. Warnings left
    // by an earlier one would spoil the count of 2 below.
    TWarningCollector::Clear();
    TOutlineElements elements(nullptr);
    AddPaths(elements, {{kQuad, {{0, 0, true}, {10, 0, true}, {10, 10, true}}}});
    elements.AddComponent();
    elements.AddComponent();
    for (int32_t i = 1; i <= 2; ++i) {
        TCompositeMember& member = MemberAt(elements, i);
        member.AreXYValues = false;
        member.offsetX = 7;
        member.offsetY = 8;
    }
    // The triangle has points 0 to 2, and a component without a glyph adds none, so 3 lies just
    // beyond the end for both members. -1 covers the other end of the range.
    MemberAt(elements, 1).Match1 = 3; // one past the last point before it
    MemberAt(elements, 2).Match1 = -1;
    elements.FixAllNotAreXYValues();
    for (int32_t i = 1; i <= 2; ++i) {
        const TCompositeMember& member = MemberAt(elements, i);
        // An impossible match is turned into a plain offset: the flag becomes true and the 7 and 8
        // the member carried are kept as its placement.
        EXPECT_TRUE(member.AreXYValues) << i;
        EXPECT_EQ(member.offsetX, 7) << i;
        EXPECT_EQ(member.offsetY, 8) << i;
    }
    const TStringList warnings = TWarningCollector::Warnings();
    ASSERT_EQ(warnings.Count(), 2);
    EXPECT_NE(warnings[0].find(u"component 1 is matched to point 3"), std::u16string::npos);
    EXPECT_NE(warnings[0].find(u"have 3 points"), std::u16string::npos);
    EXPECT_NE(warnings[1].find(u"component 2 is matched to point -1"), std::u16string::npos);

    // Nothing to do: nothing changes and nothing is said.
    TWarningCollector::Clear();
    // The first call has set AreXYValues on both members, so there is no match left to resolve and
    // a repeat must be silent.
    elements.FixAllNotAreXYValues();
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 0);
}

TEST(OutlineElementChecks, CompatibleJoinsContoursAndComponents) {
    TOutlineElements a(nullptr);
    TOutlineElements b(nullptr);
    AddPaths(a, {{kQuad, Square(0, 0, 100, true)}});
    AddPaths(b, {{kQuad, Square(0, 0, 200, true)}});
    a.AddComponent();
    b.AddComponent();
    // The squares differ in size only. Interpolation needs the same structure, not the same
    // coordinates, so 100 against 200 raises no issue.
    EXPECT_EQ(a.Compatible(b), TInterpolationIssues{});
    EXPECT_EQ(a.CompatibleEx(b), TInterpolationIssuesExtended{});
    MemberAt(b, 1).xScale = 0.5;
    EXPECT_EQ(a.Compatible(b), TInterpolationIssues{TLayerCompatibilityIssue::lciOutlineGlyphMatrix});
    // The square of b now has five points against the four of a. That raises the general outline
    // issue and the contour mismatch together, and the matrix issue from the changed scale stays
    // beside them.
    ContourAt(b, 0).AddNewPointDouble(50, 50, true);
    EXPECT_EQ(a.Compatible(b), (TInterpolationIssues{TLayerCompatibilityIssue::lciOutlines,
                                                     TLayerCompatibilityIssue::lciOutlineContourMismatch,
                                                     TLayerCompatibilityIssue::lciOutlineGlyphMatrix}));
    // Reversed in the other layer: a direction issue of the contours.
    TOutlineElements c(nullptr);
    AddPaths(c, {{kQuad, Square(0, 0, 100, false)}});
    c.AddComponent();
    // CompatibleEx reports in a set of its own issue type, which has an entry for contours that
    // have the same points count but run in opposite directions.
    EXPECT_TRUE(a.CompatibleEx(c).Contains(TLayerCompatibilityIssueExtended::lciOutlineContourDirection));
}

// ---------------------------------------------------------------------------------------------------
// Components of a small font built in code

qm::testing::TFixtureContour FixtureSquare(double x0, double y0, double size) {
    qm::testing::TFixtureContour contour;
    // The points run clockwise from the lower left corner, so point 2 is the far corner here as
    // well.
    contour.points = {
        {x0, y0, true}, {x0, y0 + size, true}, {x0 + size, y0 + size, true}, {x0 + size, y0, true}};
    return contour;
}

// Glyphs: 0 "square" (a 100 x 100 square at the origin), 1 "empty", 2 "composite" with the members
// the test adds itself.
std::unique_ptr<TFontContainer> SmallComponentFont() {
    qm::testing::TFontOutlineDump dump;
    dump.unitsPerEm = 1000;
    // The position in this list is the glyph index that ElementsOfGlyph and AddMember take, so the
    // order of the three glyphs must not change.
    dump.glyphs.resize(3);
    dump.glyphs[0].name = "square";
    dump.glyphs[0].contours = {FixtureSquare(0, 0, 100)};
    dump.glyphs[1].name = "empty";
    dump.glyphs[2].name = "composite";
    return qm::testing::BuildFontFromOutlineDump(dump);
}

// The reference points into the font, which must outlive it.
TOutlineElements& ElementsOfGlyph(TFontContainer& aFont, int32_t aIndex) {
    return aFont.Items(aIndex)->MainOutline()->Elements();
}

TOutlineComponent* AddMember(TOutlineElements& aElements, TFontContainer& aFont, int32_t aGlyph, double aDx,
                             double aDy) {
    // The list owns the component. The returned pointer lets a test set a matrix or a flag on the
    // new member in the same statement.
    TOutlineComponent* component = aElements.AddComponent();
    component->CompositeMember().SetGlyphAndIndex(aFont.Items(aGlyph));
    component->CompositeMember().offsetX = aDx;
    component->CompositeMember().offsetY = aDy;
    return component;
}

TEST(OutlineElementChecks, EmptyComponentsAreReportedAndRemoved) {
    std::unique_ptr<TFontContainer> font = SmallComponentFont();
    TOutlineElements& elements = ElementsOfGlyph(*font, 2);
    AddMember(elements, *font, 1, 0, 0);
    AddMember(elements, *font, 0, 0, 0);
    AddMember(elements, *font, 1, 50, 0);
    elements.AddComponent(); // no glyph: not empty, only invalid
    TElementSelection empty;
    // Index 3 is the member without a glyph, which must not be reported as empty. Putting it in
    // first shows that the selection is cleared before the check.
    empty.AddSelection(3);
    EXPECT_TRUE(elements.CheckEmptyComposites(empty));
    EXPECT_EQ(Indexes(empty), (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(elements.RemoveEmptyComponents());
    ASSERT_EQ(elements.Count(), 2);
    // The members of the empty glyph at 0 and 2 are gone. What remains is the one of the square,
    // now first, and the one without a glyph.
    EXPECT_EQ(GetMemberGlyph(&MemberAt(elements, 0)), font->Items(0));
    EXPECT_FALSE(elements.RemoveEmptyComponents());
}

TEST(OutlineElementChecks, ForceSupportedComponentsDecomposesWhatGlyfCannotHold) {
    std::unique_ptr<TFontContainer> font = SmallComponentFont();
    TOutlineElements& elements = ElementsOfGlyph(*font, 2);
    // F2Dot14 numbers run from -2 to just below 2, so a scale of 2.5 cannot be written and the
    // member has to become a contour.
    AddMember(elements, *font, 0, 0, 0)->CompositeMember().xScale = 2.5;
    AddPaths(elements, {{kQuad, Square(500, 0, 10, true)}});
    EXPECT_TRUE(elements.ForceSupportedComponents());
    ASSERT_EQ(elements.Count(), 2);
    // The decomposed contour is added at the end and does not take the place of its component, so
    // the small square moves up from index 1 to 0.
    EXPECT_DOUBLE_EQ(ContourAt(elements, 0).Items(0)->Coordinate.X, 500);
    const TContour& decomposed = ContourAt(elements, 1);
    ASSERT_EQ(decomposed.Count(), 4);
    // The far corner (100, 100) becomes (250, 100), as xScale applies to X alone.
    EXPECT_DOUBLE_EQ(decomposed.Items(2)->Coordinate.X, 250);
    EXPECT_DOUBLE_EQ(decomposed.Items(2)->Coordinate.Y, 100);

    // A reversed member is decomposed reversed, an empty one removed, a supported one kept; the walk
    // goes from the last element down.
    TOutlineElements& more = ElementsOfGlyph(*font, 2);
    // This is the same list as elements, for the same glyph, so the results of the first half have
    // to go before the new members are added.
    more.Clear();
    AddMember(more, *font, 0, 0, 0)->CompositeMember().OppositeDirection = true;
    AddMember(more, *font, 1, 0, 0);
    AddMember(more, *font, 0, 300, 0)->CompositeMember().scale10 = -2.0; // -2 fits F2Dot14
    // The greatest F2Dot14 value is 2 - 1/16384, so plus 2 does not fit although minus 2 does.
    AddMember(more, *font, 0, 600, 0)->CompositeMember().yScale = 2.0;
    EXPECT_TRUE(more.ForceSupportedComponents());
    ASSERT_EQ(more.Count(), 3);
    EXPECT_EQ(more.Elements(0)->ElementType(), TElementType::etComponent);
    EXPECT_DOUBLE_EQ(MemberAt(more, 0).offsetX, 300);
    // Point 2 of the square, (100, 100), is doubled in Y and shifted by 600 to (700, 200). The
    // member behind it was handled first, so its contour comes before that of the reversed member.
    EXPECT_DOUBLE_EQ(ContourAt(more, 1).Items(2)->Coordinate.X, 700); // the yScale 2 member came first
    EXPECT_DOUBLE_EQ(ContourAt(more, 1).Items(2)->Coordinate.Y, 200);
    EXPECT_EQ(ContourDirection(ContourAt(more, 2)), TContourDirection::cdCounterClockwise);
    // The one component left has a matrix that fits and the rest are contours, so a second run
    // changes nothing.
    EXPECT_FALSE(more.ForceSupportedComponents());
}

TEST(OutlineElementChecks, IntersectingComponentsAndPaths) {
    std::unique_ptr<TFontContainer> font = SmallComponentFont();
    TOutlineElements& elements = ElementsOfGlyph(*font, 2);
    AddMember(elements, *font, 0, 0, 0);
    AddMember(elements, *font, 0, 50, 50);                    // crosses member 0 at (100, 50) and (50, 100)
    AddMember(elements, *font, 0, 0, 0);                      // a duplicate of member 0: takes no part
    AddPaths(elements, {{kQuad, Square(-50, 20, 60, true)}}); // crosses member 0 only
    TElementSelection intersecting;
    TElementSelection components;
    TCoordinateList contourPoints;
    TCoordinateList componentPoints;
    EXPECT_TRUE(elements.CheckIntersectingElements(intersecting, components, contourPoints, componentPoints));
    // Crossings between two components go to the component lists. A crossing that involves a path
    // goes to the other pair, so member 0 appears in both selections and the path at index 3 only
    // in the second.
    EXPECT_EQ(SortedIndexes(components), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(SortedIndexes(intersecting), (std::vector<int32_t>{0, 3}));
    componentPoints.SortHorizontal();
    ASSERT_EQ(componentPoints.Count(), 2);
    EXPECT_NEAR(componentPoints[0].X, 50, 1e-9);
    EXPECT_NEAR(componentPoints[0].Y, 100, 1e-9);
    EXPECT_NEAR(componentPoints[1].X, 100, 1e-9);
    EXPECT_NEAR(componentPoints[1].Y, 50, 1e-9);
    contourPoints.SortHorizontal();
    ASSERT_EQ(contourPoints.Count(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(contourPoints[i].X, 0, 1e-9);
    }
    // The path spans -50 to 10 in X and 20 to 80 in Y. Its lower and upper sides meet the left
    // side of member 0, the line X = 0, at Y = 20 and Y = 80.
    EXPECT_NEAR(std::min(contourPoints[0].Y, contourPoints[1].Y), 20, 1e-9);
    EXPECT_NEAR(std::max(contourPoints[0].Y, contourPoints[1].Y), 80, 1e-9);
    // The check closes every cache it opened.
    for (int32_t i = 0; i < 3; ++i) {
        // fDecomposed holds a component's decomposed outline during the check. One left behind
        // would go stale as soon as the member or its glyph changed.
        EXPECT_EQ(elements.Elements(i)->AsComponent()->fDecomposed, nullptr) << i;
    }
}

TEST(OutlineElementChecks, MatchedPointMissingInTheMembersGlyphKeepsTheOffsetsAndWarns) {
    std::unique_ptr<TFontContainer> font = SmallComponentFont();
    TOutlineElements& elements = ElementsOfGlyph(*font, 2);
    AddMember(elements, *font, 0, 0, 0);
    TCompositeMember& member = AddMember(elements, *font, 0, 5, 6)->CompositeMember();
    member.AreXYValues = false;
    // Match1 counts through the points of the elements before this one. Member 0 supplies 0 to 3,
    // so 2 is its corner (100, 100) and exists; only Match2, which counts within the member's own
    // glyph, is out of range.
    member.Match1 = 2;
    member.Match2 = 4; // the square has points 0 .. 3
    // The reference to the earlier member is still used after this call, so a component must keep
    // its address while the list grows.
    TCompositeMember& placed = AddMember(elements, *font, 0, 5, 6)->CompositeMember();
    placed.AreXYValues = false;
    placed.Match1 = 2;
    placed.Match2 = 0;
    TWarningCollector::Clear();
    elements.FixAllNotAreXYValues();
    EXPECT_TRUE(member.AreXYValues);
    EXPECT_EQ(member.offsetX, 5);
    EXPECT_EQ(member.offsetY, 6);
    // The offsets a matched member carried do not move it off the point: point 0 lands on (100, 100).
    EXPECT_TRUE(placed.AreXYValues);
    // The target (100, 100) less the member's own point 0 at (0, 0) gives the offset of 100 on
    // both axes. The 5 and 6 it carried are replaced, not added.
    EXPECT_EQ(placed.offsetX, 100);
    EXPECT_EQ(placed.offsetY, 100);
    const TStringList warnings = TWarningCollector::Warnings();
    // The member that could be placed gives no warning, so the one message belongs to component 1.
    ASSERT_EQ(warnings.Count(), 1);
    EXPECT_NE(warnings[0].find(
                  u"Glyph \"composite\": component 1 is matched by its point 4, but its glyph has 4 points"),
              std::u16string::npos);
}

// ---------------------------------------------------------------------------------------------------
// Against fontTools and booleanOperations

// Every point of the list with its components decomposed, in element order: the numbering of a
// TrueType composite.
std::vector<TCoordinatePoint> DecomposedPoints(TOutlineElements& aElements) {
    // The temporary list gets the same parent as the source, so its elements lead to the same
    // glyph and font.
    TOutlineElements decomposed(aElements.fParent);
    aElements.Decompose(decomposed);
    std::vector<TCoordinatePoint> points;
    for (int32_t i = 0; i < decomposed.Count(); ++i) {
        // An element that is still a component after decomposing has no points of its own to
        // number and is passed over.
        if (const TOutlinePath* path = decomposed.Elements(i)->AsPath()) {
            for (int32_t k = 0; k < path->Contour().Count(); ++k) {
                points.push_back(path->Contour().Items(k)->Coordinate);
            }
        }
    }
    return points;
}

// A font built with fontBuilder whose composites place members by matched points; prints, per
// composite, fontTools' reading of its points (Glyph.getCoordinates) as "name x y x y ...".
constexpr const char* kMatchedPointsFontOracle = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

glyphs = {}

def simple(contours):
    pen = TTGlyphPen(glyphs)
    for contour in contours:
        pen.moveTo(contour[0][:2])
        pending = []
        for x, y, on in contour[1:]:
            if on:
                if pending:
                    pen.qCurveTo(*pending, (x, y))
                    pending = []
                else:
                    pen.lineTo((x, y))
            else:
                pending.append((x, y))
        if pending:
            pen.qCurveTo(*pending, contour[0][:2])
        pen.closePath()
    return pen.glyph()

# components: (glyph name, 2x2 or None, ('xy', dx, dy) or ('match', firstPt, secondPt))
def composite(components):
    pen = TTGlyphPen(glyphs)
    for name, matrix, placement in components:
        a, b, c, d = matrix if matrix else (1, 0, 0, 1)
        dx, dy = (placement[1], placement[2]) if placement[0] == 'xy' else (0, 0)
        pen.addComponent(name, (a, b, c, d, dx, dy))
    glyph = pen.glyph()
    for component, (_, _, placement) in zip(glyph.components, components):
        if placement[0] == 'match':
            del component.x, component.y
            component.firstPt, component.secondPt = placement[1], placement[2]
    return glyph

def add(name, make):
    glyphs[name] = make()

add('.notdef', lambda: simple([]))
add('base', lambda: simple([[(0, 0, 1), (0, 700, 1), (500, 700, 1), (500, 0, 1)],
                            [(100, 100, 1), (250, 300, 0), (400, 100, 1)]]))
add('acute', lambda: simple([[(0, 0, 1), (50, 100, 1), (100, 0, 1)]]))
add('ring', lambda: simple([[(0, 0, 1), (0, 60, 0), (60, 60, 1), (60, 0, 0)]]))
# a member matched to a point of the base
add('matched', lambda: composite([('base', None, ('xy', 0, 0)), ('acute', None, ('match', 2, 0))]))
# a member matched to a point of a member that was matched itself
add('chained', lambda: composite([('base', None, ('xy', 30, -20)), ('acute', None, ('match', 1, 1)),
                                  ('ring', None, ('match', 8, 2))]))
# the member's 2x2 applies before the points are matched
add('scaledmatch', lambda: composite([('base', None, ('xy', 0, 0)),
                                      ('acute', (0.5, 0.25, 0, 1.5), ('match', 4, 2))]))
# a composite member with matched members of its own, itself matched
add('nested', lambda: composite([('ring', None, ('xy', 10, 10)), ('chained', None, ('match', 3, 12))]))

order = list(glyphs)
builder = FontBuilder(1000, isTTF=True)
builder.setupGlyphOrder(order)
builder.setupCharacterMap({})
builder.setupGlyf(glyphs)
builder.setupHorizontalMetrics({name: (600, 0) for name in order})
builder.setupHorizontalHeader()
builder.setupMaxp()
builder.setupPost()
builder.setupOS2()
builder.setupNameTable({'familyName': 'Matched', 'styleName': 'Regular'})
builder.save(sys.argv[1])

font = TTFont(sys.argv[1])
glyf = font['glyf']
for name in order:
    glyph = glyf[name]
    if glyph.isComposite():
        coordinates, _, _ = glyph.getCoordinates(glyf)
        print(name, ' '.join('%r %r' % (x, y) for x, y in coordinates))
)PY";

class OutlineElementChecksFiles : public qm::testing::TTempFolderTest {};

TEST_F(OutlineElementChecksFiles, MatchedPointsPlaceMembersAsFontToolsReadsThem) {
    const std::string fontPath = (fRoot / "matched.ttf").string();
    // The script saves the font under fontPath before it reads it back and prints, so the file
    // exists when the fixture loads it below.
    const std::vector<std::string> lines =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kMatchedPointsFontOracle, {fontPath}));
    // The script prints composites alone, one line each, and defines four of them: matched,
    // chained, scaledmatch and nested.
    ASSERT_EQ(lines.size(), 4u);
    qm::testing::TFontOutlineFixture fixture = qm::testing::LoadFontOutlineFixture(fontPath);
    ASSERT_NE(fixture.font, nullptr);
    TFontContainer& font = *fixture.font;
    // fontTools keeps no ARGS_ARE_XY_VALUES bit in the flags it reads, so the placement comes from
    // whether the dump gave match points.
    for (int32_t g = 0; g < font.Count(); ++g) {
        TOutlineElements& elements = font.Items(g)->MainOutline()->Elements();
        const auto& components = fixture.dump.glyphs[static_cast<size_t>(g)].components;
        // In this font a glyph holds either contours or components. The check makes sure that
        // component c of the dump is also element c of the list, which MemberAt relies on in the
        // loop below.
        ASSERT_EQ(static_cast<size_t>(elements.Count()),
                  components.size() + fixture.dump.glyphs[static_cast<size_t>(g)].contours.size());
        for (size_t c = 0; c < components.size(); ++c) {
            MemberAt(elements, static_cast<int32_t>(c)).AreXYValues = !components[c].matched;
        }
    }
    TWarningCollector::Clear();
    // As a font is read: every glyph's outline, in glyph order.
    for (int32_t g = 0; g < font.Count(); ++g) {
        // In chained, point 1 of the base lies at (30, 680) after its shift of (30, -20). The
        // acute's point 1 is (50, 100), so its offset is (-20, 580). The ring then matches point
        // 8, which is that same acute point, with its own (60, 60) and gets (-30, 620). Each
        // member thus needs the earlier ones placed first.
        font.Items(g)->MainOutline()->Elements().FixAllNotAreXYValues();
    }
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 0) << Utf16ToUtf8(TWarningCollector::Warnings().Text());
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string name;
        in >> name;
        SCOPED_TRACE(name);
        std::vector<double> expected;
        // Reading stops at the end of the line, so the number of values tells how many points
        // fontTools counted.
        for (double v; in >> v;) {
            expected.push_back(v);
        }
        TGlyphContainer* glyph = nullptr;
        ASSERT_TRUE(font.GlyphByName(Utf8ToUtf16(name), glyph));
        TOutlineElements& elements = glyph->MainOutline()->Elements();
        for (int32_t i = 0; i < elements.Count(); ++i) {
            // Lines exist only for composites, and these have components alone, so MemberAt fits
            // every element. No member may be left matched once the placement is resolved.
            EXPECT_TRUE(MemberAt(elements, i).AreXYValues) << i;
        }
        const std::vector<TCoordinatePoint> points = DecomposedPoints(elements);
        // Checked before the loop, as expected holds two numbers for each point and is read at 2 *
        // k and 2 * k + 1.
        ASSERT_EQ(points.size() * 2, expected.size());
        for (size_t k = 0; k < points.size(); ++k) {
            EXPECT_NEAR(points[k].X, expected[2 * k], 1e-6) << "point " << k;
            EXPECT_NEAR(points[k].Y, expected[2 * k + 1], 1e-6) << "point " << k;
        }
    }
}

// For the glyphs first .. last - 1 of the font (input line "font first last"), each pair of top-level
// elements (a simple glyph's contours, a composite's components) whose crossings booleanOperations
// finds: those of both decomposed together minus those of each alone, quadratic pieces raised to cubic.
// Output lines "name i j x y x y ...". Pairs whose control boxes are apart cannot cross and are not run.
constexpr const char* kPairCrossingsOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from booleanOperations.booleanOperationManager import BooleanOperationManager

class CubicContour:
    def __init__(self, segments):
        self.segments = segments
    def __len__(self):
        return len(self.segments)
    def drawPoints(self, pointPen):
        pointPen.beginPath()
        for kind, points in self.segments:
            for p in points[:-1]:
                pointPen.addPoint(p, None)
            pointPen.addPoint(points[-1], kind)
        pointPen.endPath()

def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)

def cubic_contours(recording):
    contours, segments, start, last = [], None, None, None
    for op, args in recording:
        if op == 'moveTo':
            segments, start, last = [], args[0], args[0]
        elif op == 'lineTo':
            segments.append(('line', [args[0]]))
            last = args[0]
        elif op == 'curveTo':
            segments.append(('curve', list(args)))
            last = args[-1]
        elif op == 'qCurveTo':
            points = list(args)
            if points[-1] is None:  # a contour of controls only
                points = points[:-1]
                start = last = lerp(points[-1], points[0], 0.5)
                segments = []
                points.append(start)
            for k in range(len(points) - 1):
                control = points[k]
                end = points[k + 1] if k == len(points) - 2 else lerp(points[k], points[k + 1], 0.5)
                segments.append(('curve', [lerp(last, control, 2 / 3), lerp(end, control, 2 / 3), end]))
                last = end
        elif op in ('closePath', 'endPath'):
            if segments:
                if last != start:
                    segments.append(('line', [start]))
                contours.append(CubicContour(segments))
            segments = None
    return contours

def control_box(contours):
    xs = [p[0] for c in contours for _, ps in c.segments for p in ps]
    ys = [p[1] for c in contours for _, ps in c.segments for p in ps]
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None

fontPath, first, last = open(sys.argv[1]).read().split()
font = TTFont(fontPath)
glyphSet = font.getGlyphSet()
glyf = font['glyf']
out = open(sys.argv[2], 'w')
for name in font.getGlyphOrder()[int(first):int(last)]:
    glyph = glyf[name]
    elements = []
    if glyph.isComposite():
        for component in glyph.components:
            pen = DecomposingRecordingPen(glyphSet)
            componentName, transform = component.getComponentInfo()
            glyphSet[componentName].draw(TransformPen(pen, transform))
            elements.append(cubic_contours(pen.value))
    else:
        pen = DecomposingRecordingPen(glyphSet)
        glyphSet[name].draw(pen)
        elements = [[c] for c in cubic_contours(pen.value)]
    boxes = [control_box(e) for e in elements]
    alone = {}
    for i in range(len(elements)):
        for j in range(i + 1, len(elements)):
            a, b = boxes[i], boxes[j]
            if a is None or b is None or a[0] > b[2] or b[0] > a[2] or a[1] > b[3] or b[1] > a[3]:
                continue
            crossings = set(BooleanOperationManager.getIntersections(elements[i] + elements[j]))
            if not crossings:
                continue
            for k in (i, j):
                if k not in alone:
                    alone[k] = set(BooleanOperationManager.getIntersections(elements[k]))
                crossings -= alone[k]
            if crossings:
                out.write('%s %d %d %s\n' % (name, i, j, ' '.join('%r %r' % p for p in sorted(crossings))))
)PY";

void CopyElementInto(TOutlineElements& aDest, const TOutlineElement& aElement) {
    if (const TOutlinePath* path = aElement.AsPath()) {
        // The new contour takes over the curve kind at construction and the points through Assign.
        // The source keeps its own contour, so the glyph under test is left unchanged.
        auto contour = std::make_unique<TContour>(path->Contour().BezierCurve());
        contour->Assign(path->Contour());
        aDest.AddPath(std::move(contour));
    } else {
        // Any element that is not a path is taken to be a component.
        aDest.AddComponent()->CompositeMember().AssignEx(aElement.AsComponent()->CompositeMember());
    }
}

struct PairCheck {
    TElementSelection elements;
    TElementSelection components;
    std::vector<TCoordinatePoint> points; // contour and component points together
};

PairCheck RunIntersectionCheck(TOutlineElements& aElements) {
    PairCheck result;
    TCoordinateList contourPoints;
    TCoordinateList componentPoints;
    aElements.CheckIntersectingElements(result.elements, result.components, contourPoints, componentPoints);
    // The two lists are joined because the comparison with the oracle asks where things cross.
    // Which kind of element crosses is checked through the two selections.
    for (int32_t i = 0; i < contourPoints.Count(); ++i) {
        result.points.push_back(contourPoints[i]);
    }
    for (int32_t i = 0; i < componentPoints.Count(); ++i) {
        result.points.push_back(componentPoints[i]);
    }
    return result;
}

bool HasPointNear(const std::vector<TCoordinatePoint>& aPoints, const TCoordinatePoint& aPoint,
                  double aTolerance) {
    // The tolerance applies to X and Y separately, so the accepted area is a square around aPoint
    // and not a circle.
    return std::any_of(aPoints.begin(), aPoints.end(), [&](const TCoordinatePoint& p) {
        return std::abs(p.X - aPoint.X) <= aTolerance && std::abs(p.Y - aPoint.Y) <= aTolerance;
    });
}

// The directions of the straight pieces (two neighbouring on-curve points) of the contours that pass
// through or end at aPoint.
std::vector<TCoordinatePoint> StraightRunsThrough(const TOutlineContours& aContours,
                                                  const TCoordinatePoint& aPoint) {
    std::vector<TCoordinatePoint> directions;
    for (int32_t c = 0; c < aContours.Count(); ++c) {
        const TContour& contour = *aContours.Items(c);
        const int32_t count = contour.Count();
        // A contour of one point would be paired with itself through the modulo, so it needs more
        // than one to have a piece at all.
        for (int32_t k = 0; k < count && count > 1; ++k) {
            const TTrueTypePoint& a = *contour.Items(k);
            const TTrueTypePoint& b = *contour.Items((k + 1) % count);
            // The pair from the last point back to the first is a real side only in a closed
            // contour, so it is skipped for an open one.
            if (!a.OnCurve || !b.OnCurve || (k + 1 == count && !contour.Closed())) {
                continue;
            }
            const double dx = b.Coordinate.X - a.Coordinate.X;
            const double dy = b.Coordinate.Y - a.Coordinate.Y;
            const double length = std::hypot(dx, dy);
            // Two equal neighbours have no direction, and the divisions below would be by zero.
            if (length == 0) {
                continue;
            }
            const double px = aPoint.X - a.Coordinate.X;
            const double py = aPoint.Y - a.Coordinate.Y;
            // along is the distance of the point from a, measured on the line, and across its
            // distance from the line. For a side from (0, 0) to (0, 100) and the point (0, 20)
            // they are 20 and 0, so the side counts and gives the direction (0, 1).
            const double along = (px * dx + py * dy) / length;
            const double across = std::abs(px * dy - py * dx) / length;
            if (across <= 1e-6 && along >= -1e-6 && along <= length + 1e-6) {
                directions.push_back({dx / length, dy / length});
            }
        }
    }
    return directions;
}

// Both elements' outlines run straight along one line at aPoint. The crossing test counts a shared
// direction as a crossing (contours that share a piece of edge overlap there); a union, and so
// booleanOperations, sees no new point there.
bool SharedStraightRunAt(const TOutlineElement& aFirst, const TOutlineElement& aSecond,
                         const TCoordinatePoint& aPoint) {
    TOutlineContours first;
    TOutlineContours second;
    // Decomposing both first lets a path and a component go through the same comparison of
    // contours.
    aFirst.CopyDecomposed(first);
    aSecond.CopyDecomposed(second);
    for (const TCoordinatePoint& d1 : StraightRunsThrough(first, aPoint)) {
        for (const TCoordinatePoint& d2 : StraightRunsThrough(second, aPoint)) {
            // For unit vectors this cross product is the sine of the angle between them. It is
            // zero for equal and for opposite directions, so sides running against each other
            // count as shared too.
            if (std::abs(d1.X * d2.Y - d1.Y * d2.X) <= 1e-9) {
                return true;
            }
        }
    }
    return false;
}

bool HasSameBits(const std::vector<TCoordinatePoint>& aPoints, const TCoordinatePoint& aPoint) {
    // Bits are compared instead of distances, because a real crossing between two elements may lie
    // very near a point where one of them crosses itself, and a tolerance would drop it.
    return std::any_of(aPoints.begin(), aPoints.end(),
                       [&](const TCoordinatePoint& p) { return TCoordinateList::SameBits(p, aPoint); });
}

// The parameter range of the suite below uses the same constant, so changing it keeps all glyphs
// covered.
constexpr int32_t kPairCrossingChunks = 4;

class PairCrossingsAgainstBooleanOperations : public ::testing::TestWithParam<int32_t> {};

TEST_P(PairCrossingsAgainstBooleanOperations, DejaVuSans) {
    qm::testing::TFontOutlineFixture fixture =
        qm::testing::LoadFontOutlineFixture(qm::testing::kDejaVuSansPath);
    ASSERT_NE(fixture.font, nullptr);
    TFontContainer& font = *fixture.font;
    // The end of one chunk is computed like the start of the next, so the ranges meet without gap
    // or overlap even when the count does not divide by four: 10 glyphs give 0 to 2, 2 to 5, 5 to
    // 7 and 7 to 10, each without its upper end.
    const int32_t first = font.Count() * GetParam() / kPairCrossingChunks;
    const int32_t last = font.Count() * (GetParam() + 1) / kPairCrossingChunks;
    const std::vector<std::string> lines = qm::testing::RunPythonOracle(
        kPairCrossingsOracle, {std::string(qm::testing::kDejaVuSansPath) + " " + std::to_string(first) + " " +
                               std::to_string(last)});
    // The key is the glyph name with both element indexes, the smaller first, as the script prints
    // it. The lookup further down must build exactly the same text.
    std::map<std::string, std::vector<TCoordinatePoint>> expectedByPair;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string name;
        int32_t i = 0;
        int32_t j = 0;
        in >> name >> i >> j;
        std::vector<TCoordinatePoint>& points =
            expectedByPair[name + " " + std::to_string(i) + " " + std::to_string(j)];
        for (double x, y; in >> x >> y;) {
            points.push_back({x, y});
        }
    }
    int32_t pairsFound = 0;
    int32_t sharedRunContacts = 0;
    for (int32_t g = first; g < last; ++g) {
        TGlyphContainer* glyph = font.Items(g);
        TOutlineElements& elements = glyph->MainOutline()->Elements();
        const std::string name = Utf16ToUtf8(glyph->fName);
        std::vector<std::vector<TCoordinatePoint>> alonePoints;
        for (int32_t k = 0; k < elements.Count(); ++k) {
            // Each element is first checked alone, so that its crossings with itself can be told
            // from those with a partner later on.
            TOutlineElements one(elements.fParent);
            CopyElementInto(one, *elements.Elements(k));
            alonePoints.push_back(RunIntersectionCheck(one).points);
        }
        TElementSelection expectedElements;
        TElementSelection expectedComponents;
        for (int32_t k = 0; k < elements.Count(); ++k) {
            if (!alonePoints[k].empty()) {
                // An element that crosses itself is expected among the elements even when it is a
                // component; the component selection is for pairs.
                expectedElements.AddSelection(k);
            }
        }
        for (int32_t i = 0; i < elements.Count(); ++i) {
            for (int32_t j = i + 1; j < elements.Count(); ++j) {
                const std::string pair = name + " " + std::to_string(i) + " " + std::to_string(j);
                SCOPED_TRACE(pair);
                TOutlineElements two(elements.fParent);
                // In this list element i becomes index 0 and element j index 1, whatever their
                // places in the glyph. The check for reported elements below uses these new
                // indexes.
                CopyElementInto(two, *elements.Elements(i));
                CopyElementInto(two, *elements.Elements(j));
                const PairCheck check = RunIntersectionCheck(two);
                std::vector<TCoordinatePoint> crossings;
                // Leaves only what needs both elements, just as the script subtracts the crossings
                // of each one alone.
                for (const TCoordinatePoint& p : check.points) {
                    if (!HasSameBits(alonePoints[i], p) && !HasSameBits(alonePoints[j], p)) {
                        crossings.push_back(p);
                    }
                }
                const auto found = expectedByPair.find(pair);
                const std::vector<TCoordinatePoint> expected =
                    found != expectedByPair.end() ? found->second : std::vector<TCoordinatePoint>{};
                if (!expected.empty()) {
                    ++pairsFound;
                }
                // One direction only: what the oracle finds must be found here, while crossings
                // that it does not have are examined one by one below.
                EXPECT_TRUE(expected.empty() || !crossings.empty());
                if (crossings.empty()) {
                    continue;
                }
                // booleanOperations gives its points rounded to integers: ours lie within 0.5 of the
                // unit square a rounded point stands for.
                for (const TCoordinatePoint& p : expected) {
                    EXPECT_TRUE(HasPointNear(crossings, p, 1.0))
                        << "booleanOperations' " << p.X << " " << p.Y;
                }
                for (const TCoordinatePoint& p : crossings) {
                    // A crossing that the oracle lacks is accepted solely where both outlines run
                    // straight along a common line. Such points are counted so that the final
                    // check knows that something was compared.
                    if (!HasPointNear(expected, p, 1.0)) {
                        ++sharedRunContacts;
                        EXPECT_TRUE(SharedStraightRunAt(*elements.Elements(i), *elements.Elements(j), p))
                            << "ours " << p.X << " " << p.Y;
                    }
                }
                const bool bothComponents =
                    elements.Elements(i)->ElementType() == TElementType::etComponent &&
                    elements.Elements(j)->ElementType() == TElementType::etComponent;
                // A pair of two components is reported in the component selection, and a pair with
                // at least one path in the element selection.
                const TElementSelection& reported = bothComponents ? check.components : check.elements;
                EXPECT_TRUE(reported.SelectionExists(0) && reported.SelectionExists(1));
                (bothComponents ? expectedComponents : expectedElements).AddSelection(i);
                (bothComponents ? expectedComponents : expectedElements).AddSelection(j);
            }
        }
        // The whole glyph at once reports the same elements.
        const PairCheck whole = RunIntersectionCheck(elements);
        // Nothing is subtracted here, so self-crossings gathered in alonePoints and the pairs from
        // the loops together must give the selections of the whole glyph.
        EXPECT_EQ(SortedIndexes(whole.elements), SortedIndexes(expectedElements)) << name;
        EXPECT_EQ(SortedIndexes(whole.components), SortedIndexes(expectedComponents)) << name;
    }
    // Every pair the oracle found belongs to the glyphs walked, and the oracle found some.
    EXPECT_EQ(pairsFound, static_cast<int32_t>(expectedByPair.size()));
    // Keeps a chunk from passing when there was nothing in it to compare.
    EXPECT_GT(pairsFound + sharedRunContacts, 0);
}

INSTANTIATE_TEST_SUITE_P(GlyphRanges, PairCrossingsAgainstBooleanOperations,
                         ::testing::Range(0, kPairCrossingChunks));

// Every closed contour of more than 2 points of every glyph.
std::vector<int32_t> JudgedContours(TOutlineElements& aElements) {
    std::vector<int32_t> result;
    for (int32_t i = 0; i < aElements.Count(); ++i) {
        const TOutlinePath* path = aElements.Elements(i)->AsPath();
        // Components have no path and are left out. The indexes are collected in ascending order,
        // so the result can be compared directly with SortedIndexes.
        if (path != nullptr && path->Contour().Closed() && path->Contour().Count() > 2) {
            result.push_back(i);
        }
    }
    return result;
}

class ContourDirectionOverFonts : public ::testing::TestWithParam<const char*> {};

TEST_P(ContourDirectionOverFonts, NothingWrongAndEverythingWrongOnceReversed) {
    qm::testing::TFontOutlineFixture fixture = qm::testing::LoadFontOutlineFixture(GetParam());
    ASSERT_NE(fixture.font, nullptr);
    TFontContainer& font = *fixture.font;
    std::vector<std::string> wrongAsStored;
    std::vector<std::string> missedReversed;
    int32_t judged = 0;
    for (int32_t g = 0; g < font.Count(); ++g) {
        TGlyphContainer* glyph = font.Items(g);
        TOutlineElements& elements = glyph->MainOutline()->Elements();
        TElementSelection wrong;
        TElementSelection overlapping;
        if (elements.CheckContourDirection(wrong, overlapping)) {
            wrongAsStored.push_back(Utf16ToUtf8(glyph->fName));
        }
        // The contours are turned in the loaded font itself. This happens after the check of the
        // stored state and is not undone, so the order of the two checks matters.
        elements.ChangeContourDirections();
        // A new selection is needed because CheckContourDirection keeps what a selection already
        // holds. The overlapping one is reused, since nothing reads it here.
        TElementSelection wrongReversed;
        elements.CheckContourDirection(wrongReversed, overlapping);
        const std::vector<int32_t> expected = JudgedContours(elements);
        judged += static_cast<int32_t>(expected.size());
        // Turning every contour leaves the nesting as it was, so each contour that was right at
        // its depth is now wrong. Any judged contour absent from the result was overlooked.
        if (SortedIndexes(wrongReversed) != expected) {
            missedReversed.push_back(Utf16ToUtf8(glyph->fName));
        }
    }
    // Without a lower bound the test would also pass on a font whose outlines failed to load, as
    // both lists would stay empty.
    EXPECT_GT(judged, 1000);
    EXPECT_EQ(wrongAsStored, std::vector<std::string>{});
    EXPECT_EQ(missedReversed, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Fonts, ContourDirectionOverFonts,
                         ::testing::Values(qm::testing::kDejaVuSansPath, qm::testing::kNotoSansPath,
                                           qm::testing::kCantarellPath),
                         [](const ::testing::TestParamInfo<const char*>& aInfo) {
                             const std::string path = aInfo.param;
                             // When the path has no slash, the search gives npos, which plus 1
                             // wraps to 0, and the whole string is taken as the file name.
                             std::string stem = path.substr(path.find_last_of('/') + 1);
                             stem = stem.substr(0, stem.find('.'));
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter name. A file such as Some-Font.ttf is first cut at its
                             // dot to Some-Font and then becomes SomeFont.
                             stem.erase(std::remove(stem.begin(), stem.end(), '-'), stem.end());
                             return stem;
                         });

} // namespace
} // namespace QM_UNITY_ID
