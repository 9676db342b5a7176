// The element list of an outline: its derived contour and member lists, change notification (and the
// silence of a list being destroyed), index errors, the lookups by index, name and running point
// number, decomposition, the hit tests and the per-element edit loops.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/garbage_collector.h"
#include "geometry/contour_direction.h"
#include "geometry/contour_editing.h"
#include "geometry/coordinate_list.h"
#include "geometry/outline_contours.h"
#include "outline/component_walk.h"
#include "outline/composite_member.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "platform/path_data.h"
#include "rtl/exceptions.h"
#include "support/python_oracle.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::Make;
using qm::testing::Pt;

namespace QM_UNITY_ID {
namespace {

// Exercises an outline's element list on small outlines built in memory, checking element order,
// coordinates, flags and notification counts after an operation. The first tests mostly give the
// list a null parent, which is enough for paths and for components without a glyph. Tests that
// need a component to reach a glyph build a font fixture whose glyphs own the lists, because
// names, glyph indexes and cycles have meaning only there. The last test builds the same
// composites in a Python script with fontTools and compares points and boxes.
constexpr TBezierCurve kQuad = TBezierCurve::bcQuadraticTTF;
constexpr TBezierCurve kCubic = TBezierCurve::bcCubicCFF;

// A closed square of on-curve points, clockwise with y up when aClockwise.
std::unique_ptr<TContour> ElementListSquare(double x, double y, double side, bool aClockwise = true,
                                            TBezierCurve kind = kQuad) {
    // Point 0 is the corner (x, y) in both directions, so tests can recognise a square by the X of
    // its first point.
    std::vector<Pt> pts{{x, y, true}, {x, y + side, true}, {x + side, y + side, true}, {x + side, y, true}};
    if (!aClockwise) {
        // Swapping the second and fourth points reverses the order while the start stays put:
        // (25,25), (25,75), (75,75), (75,25) becomes (25,25), (75,25), (75,75), (25,75).
        std::swap(pts[1], pts[3]);
    }
    return Make(kind, pts);
}

// Copies the coordinates by value, so a result taken before an edit stays a valid reference
// afterwards. On-curve flags are not included, so comparing two results says nothing about them.
std::vector<TCoordinatePoint> ElementListPoints(const TContour& c) {
    std::vector<TCoordinatePoint> out;
    for (const TTrueTypePoint* p : c) {
        out.push_back(p->Coordinate);
    }
    return out;
}

// The handler captures this object's address, so the counter must stay alive and unmoved for as
// long as a list may still call it. Destroying a list is silent, which is why a counter may be
// declared after the list and die first.
struct ElementListChangeCounter {
    int32_t Count = 0;
    TObjectEx* LastSender = nullptr;
    TNotifyEvent Handler() {
        return [this](TObjectEx* Sender) {
            ++Count;
            LastSender = Sender;
        };
    }
};

} // namespace

// The list order after these four calls is c2, the square at 0, c1, the square at 20. Components
// and contours are each filtered out of that order, so the component inserted last comes first.
TEST(OutlineElementList, DerivedListsFollowTheElementsInOrder) {
    TOutlineElements list(nullptr);
    list.AddPath(ElementListSquare(0, 0, 10));
    TOutlineComponent* c1 = list.AddComponent();
    list.AddPath(ElementListSquare(20, 0, 10));
    TOutlineComponent* c2 = list.InsertComponent(0);

    ASSERT_EQ(list.OutlineContours().Count(), 2);
    ASSERT_EQ(list.OutlineComponents().Count(), 2);
    EXPECT_EQ(list.OutlineComponents()[0], c2->fCompositeMember.get());
    EXPECT_EQ(list.OutlineComponents()[1], c1->fCompositeMember.get());
    // The square at 0 comes before the one at 20 here; the exchange of elements 1 and 3 below
    // turns that round.
    EXPECT_EQ(list.OutlineContours()[0]->Items(0)->Coordinate.X, 0);

    // Reordering does not notify by itself; after Changed the derived lists follow the new order.
    list.Exchange(1, 3);
    list.Changed();
    EXPECT_EQ(list.OutlineContours()[0]->Items(0)->Coordinate.X, 20);

    // Adding by curve kind appends a path with no points, yet its contour still appears in the
    // derived list, at index 2.
    list.AddPath(kCubic);
    EXPECT_EQ(list.OutlineContours().Count(), 3);
    EXPECT_EQ(list.OutlineContours()[2]->BezierCurve(), kCubic);
    // Three paths remain out of five elements; clearing the paths afterwards must empty the
    // derived contours as well.
    list.ClearComponents();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.OutlineComponents().Count(), 0);
    list.ClearPaths();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.OutlineContours().Count(), 0);
}

// Three insertions, one deletion and one extraction give five notifications, one for each call.
// The later AddPath leaves two paths in the list, so its destruction has elements to tear down and
// could be noticed if it notified.
TEST(OutlineElementList, EveryMembershipChangeNotifiesAndDestructionIsSilent) {
    ElementListChangeCounter counter;
    auto list = std::make_unique<TOutlineElements>(nullptr);
    // The handler is installed before the first element, so the count starts with the first
    // insertion.
    list->fOnChange = counter.Handler();
    list->AddPath(kQuad);
    list->InsertPath(0, kCubic);
    list->AddComponent();
    EXPECT_EQ(counter.Count, 3);
    EXPECT_EQ(counter.LastSender, list.get());
    list->Delete(2);
    // Extraction hands ownership to the caller, but it still counts as a membership change for the
    // list.
    std::unique_ptr<TOutlineElement> taken = list->ExtractItem(0);
    EXPECT_EQ(counter.Count, 5);
    list->AddPath(kQuad);
    const int32_t before = counter.Count;
    // A list freed by the garbage collector may outlive its parent: its destructor calls nobody.
    list.reset();
    EXPECT_EQ(counter.Count, before);
}

// A reader's replacement of the whole list: the new elements in order, one notification, none when the
// list was and stays empty.
TEST(OutlineElementList, ReplacingAllElementsNotifiesOnce) {
    ElementListChangeCounter counter;
    TOutlineElements list(nullptr);
    list.fOnChange = counter.Handler();
    // The same empty vector serves twice: on an empty list it must stay silent, and on a filled
    // one, further down, it must empty the list and notify.
    std::vector<std::unique_ptr<TOutlineElement>> none;
    list.ReplaceAllElements(none);
    EXPECT_EQ(counter.Count, 0);

    list.AddPath(ElementListSquare(0, 0, 10));
    list.AddComponent();
    // The two additions above have notified already; resetting the count isolates the replacement.
    counter.Count = 0;
    std::vector<std::unique_ptr<TOutlineElement>> elements;
    // The new elements start with a null parent. The list has to set fParent itself when it takes
    // them over, which is checked below.
    elements.push_back(std::make_unique<TOutlineComponent>(nullptr));
    elements.push_back(std::make_unique<TOutlinePath>(nullptr, ElementListSquare(30, 0, 5)));
    // Remembers the address, so the check after the replacement can tell that the element itself
    // was moved in and not a copy of it.
    const TOutlineElement* first = elements[0].get();
    list.ReplaceAllElements(elements);
    EXPECT_EQ(counter.Count, 1);
    // The vector is passed by reference and comes back empty, because its elements now belong to
    // the list.
    EXPECT_TRUE(elements.empty());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), first);
    EXPECT_EQ(list.Items(0)->fParent, &list);
    EXPECT_EQ(list.Items(1)->fParent, &list);
    ASSERT_EQ(list.OutlineContours().Count(), 1);
    EXPECT_EQ(list.OutlineContours()[0]->Items(0)->Coordinate.X, 30);
    EXPECT_EQ(list.OutlineComponents().Count(), 1);

    list.ReplaceAllElements(none);
    EXPECT_EQ(counter.Count, 2);
    EXPECT_EQ(list.Count(), 0);
    // Every single change notifies again afterwards.
    list.AddPath(kQuad);
    EXPECT_EQ(counter.Count, 3);
}

TEST(OutlineElementList, IndexErrorsAreArgumentOutOfRange) {
    TOutlineElements list(nullptr);
    list.AddPath(ElementListSquare(0, 0, 10));
    list.AddPath(ElementListSquare(20, 0, 10));
    // Index 1 is valid and 5 is not. Were the indexes not checked before the deletions start,
    // element 1 could be gone by the time the exception is raised.
    TElementSelection selection;
    selection.AddSelection(1);
    selection.AddSelection(5);
    EXPECT_THROW(list.DeleteElements(selection), EArgumentOutOfRangeException);
    // The raise comes before anything is deleted.
    EXPECT_EQ(list.Count(), 2);
    // With two elements, 3 lies beyond even the position after the last one.
    EXPECT_THROW(list.InsertPath(3, kQuad), EArgumentOutOfRangeException);
    EXPECT_THROW(list.InsertComponent(-1), EArgumentOutOfRangeException);
    EXPECT_THROW(list.DecomposeElement(2), EArgumentOutOfRangeException);
    EXPECT_THROW(list.DecomposeSelectedComponents(selection), EArgumentOutOfRangeException);
    EXPECT_EQ(list.Count(), 2);

    // The answering lookups say False instead.
    TOutlinePath* path = nullptr;
    TOutlineComponent* component = nullptr;
    EXPECT_FALSE(list.ValidIndex(2));
    EXPECT_FALSE(list.ValidIndex(-1));
    EXPECT_FALSE(list.ElementAsPath(2, path));
    // The index is valid here but the element is a path; a wrong kind answers False just like a
    // wrong index.
    EXPECT_FALSE(list.ElementAsComponent(0, component));
    EXPECT_TRUE(list.ElementAsPath(1, path));
    EXPECT_EQ(path, list.Items(1));
}

// The squares start at X 0, 10, 20, 30 and 40, so the first X identifies the survivors. Two
// invalid elements follow at indexes 5 and 6.
TEST(OutlineElementList, DeletesBySelectionMarkAndValidity) {
    TOutlineElements list(nullptr);
    for (int32_t i = 0; i < 5; ++i) {
        list.AddPath(ElementListSquare(10.0 * i, 0, 5));
    }
    list.AddPath(kQuad); // no points: invalid
    list.AddComponent(); // no glyph: invalid
    TElementSelection selection;
    // Removing elements 3 and 0 must leave 10, 20 and 40. If 0 were deleted first without
    // adjusting the other index, 3 would then hit the square at 40 and leave 10, 20 and 30.
    selection.AddSelection(3);
    selection.AddSelection(0);
    list.DeleteElements(selection);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.OutlineContours()[0]->Items(0)->Coordinate.X, 10);
    EXPECT_EQ(list.OutlineContours()[1]->Items(0)->Coordinate.X, 20);
    EXPECT_EQ(list.OutlineContours()[2]->Items(0)->Coordinate.X, 40);
    // Removes the path without points and the component without a glyph, leaving the three
    // squares.
    list.DeleteInvalidElements();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.OutlineComponents().Count(), 0);
}

TEST(OutlineElementList, SelectionRoundTripAndInfo) {
    TOutlineElements list(nullptr);
    list.AddPath(ElementListSquare(0, 0, 5));
    list.AddComponent();
    list.AddPath(ElementListSquare(10, 0, 5));
    list.AddComponent();
    // Elements are marked out of order, yet the selection read back below is ascending.
    list.Items(3)->MarkSelected();
    list.Items(0)->MarkSelected();
    TElementSelection selection;
    // A stale entry that the update must throw away: the selection is replaced by the marked
    // elements and not merged with them.
    selection.AddSelection(99);
    list.UpdateSelection(selection);
    EXPECT_EQ(selection.Vector(), (std::vector<int32_t>{0, 3}));

    // The selection now names 0, 1 and 3 as real elements. Element 0 is a path and 1 and 3 are
    // components, giving the counts 1 and 2 below.
    selection.AddSelection(1);
    selection.AddSelection(7); // not an element: not counted
    selection.AddSelection(-2);
    const TElementSelectionInfo info = list.SelectionInfo(selection);
    EXPECT_EQ(info.SelectedContours, 1);
    EXPECT_EQ(info.SelectedComponents, 2);

    list.MarkAllSelected();
    list.ClearMarks();
    // With no marks left, the update must also clear the entries still in the selection from the
    // steps above.
    list.UpdateSelection(selection);
    EXPECT_TRUE(selection.IsEmpty());
}

// The paths have 3 and 4 points, so running numbers go from 0 to 6 and the component between them
// uses up none.
TEST(OutlineElementList, RunningPointNumberSkipsComponents) {
    TOutlineElements list(nullptr);
    list.AddPath(Make(kQuad, {{0, 0, true}, {1, 1, false}, {2, 0, true}}));
    list.AddComponent();
    list.AddPath(Make(kQuad, {{10, 0, true}, {11, 1, true}, {12, 2, true}, {13, 3, true}}));
    TTrueTypePoint* node = nullptr;
    // Number 5 minus the 3 points of the first path gives point 2 of the second path, which is
    // element 2 because the component still has an element index.
    ASSERT_TRUE(list.GetNode(5, node));
    EXPECT_EQ(node, list.Items(2)->AsPath()->Contour().Items(2));
    ASSERT_TRUE(list.GetNode(0, node));
    EXPECT_EQ(node->Coordinate.X, 0);
    // Number 7 is one past the last point: the call answers False and sets the pointer to null. A
    // negative number raises instead.
    EXPECT_FALSE(list.GetNode(7, node));
    EXPECT_EQ(node, nullptr);
    EXPECT_THROW(list.GetNode(-1, node), EArgumentOutOfRangeException);

    // By element and point index: only a path's valid point answers.
    struct {
        int32_t Element, Point;
        bool Found;
    } const cases[] = {{0, 2, true},  {0, 3, false},  {1, 0, false}, {2, 3, true},
                       {3, 0, false}, {-1, 0, false}, {2, -1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.GetNode(c.Element, c.Point, node), c.Found) << c.Element << "," << c.Point;
        // The out argument is cleared on failure in the element and point form too, so a pointer
        // from an earlier case can't linger. The overload taking a selection item must agree.
        EXPECT_EQ(node != nullptr, c.Found);
        EXPECT_EQ(list.GetNode(TPointSelectionItem{c.Element, c.Point}, node), c.Found);
    }
}

// Unlike GetNode, these lookups don't clear the out argument when nothing is found, so a caller
// has to go by the returned flag.
TEST(OutlineElementList, FirstOfAKindLeavesTheOutArgumentAloneWhenMissing) {
    TOutlineElements list(nullptr);
    list.AddComponent();
    list.AddPath(kQuad);
    TOutlinePath* path = nullptr;
    TOutlineComponent* component = nullptr;
    ASSERT_TRUE(list.FindFirstPath(path));
    EXPECT_EQ(path, list.Items(1));
    EXPECT_EQ(path->fElementIndex, 1);
    ASSERT_TRUE(list.FindFirstComponent(component));
    list.ClearComponents();
    // A non-null address that is merely compared and never dereferenced. Starting from null could
    // not tell an untouched argument from one that was cleared.
    auto* const marker = reinterpret_cast<TOutlineComponent*>(&list);
    component = marker;
    EXPECT_FALSE(list.FindFirstComponent(component));
    EXPECT_EQ(component, marker);
}

// Uses an open cubic contour so that the curve kind and the closed flag have to survive the copy,
// not just the points.
TEST(OutlineElementList, AddContoursAndAssignCopyFully) {
    TOutlineContours contours;
    contours.Add(Make(kCubic, {{0, 0, true}, {5, 5, false}, {10, 5, false}, {15, 0, true}}, false).release());
    contours.Add(ElementListSquare(0, 0, 10).release());
    TOutlineElements list(nullptr);
    list.AddContours(contours);
    ASSERT_EQ(list.Count(), 2);
    const TContour& open = list.Items(0)->AsPath()->Contour();
    // The list must hold a contour of its own; sharing the object would let an edit of the list
    // change the source.
    EXPECT_NE(&open, contours[0]);
    EXPECT_EQ(open.BezierCurve(), kCubic);
    EXPECT_FALSE(open.Closed());
    EXPECT_EQ(ElementListPoints(open), ElementListPoints(*contours[0]));
    // A list handed its own derived contours copies them once.
    list.AddContours(list.OutlineContours());
    EXPECT_EQ(list.Count(), 4);

    list.Items(1)->MarkSelected();
    list.AddComponent()->CompositeMember().offsetX = 7;
    TOutlineElements copy(nullptr);
    // This path has to disappear: the assignment replaces the content, so the count is 5 and not
    // 6.
    copy.AddPath(kQuad);
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 5);
    EXPECT_FALSE(copy.Items(1)->Selected()); // flags are not copied
    EXPECT_EQ(copy.Items(4)->AsComponent()->CompositeMember().offsetX, 7);
    EXPECT_EQ(ElementListPoints(copy.Items(1)->AsPath()->Contour()),
              ElementListPoints(list.Items(1)->AsPath()->Contour()));
    // Assigning a list to itself must not clear it before copying.
    copy.Assign(copy);
    EXPECT_EQ(copy.Count(), 5);
}

// The last argument chooses between asking whether all elements lie inside (true) and whether at
// least one does (false). For an empty list the first holds and the second doesn't.
TEST(OutlineElementList, ElementsInContourOfAnEmptyList) {
    TOutlineElements list(nullptr);
    // The frame runs from -100 to 200 on both axes, so it encloses the square at 0 and leaves out
    // the one at 500.
    const auto frame = ElementListSquare(-100, -100, 300);
    EXPECT_TRUE(list.ElementsInContour(*frame, nullptr, true));
    EXPECT_FALSE(list.ElementsInContour(*frame, nullptr, false));

    list.AddPath(ElementListSquare(0, 0, 10));
    list.AddPath(ElementListSquare(500, 0, 10));
    TElementSelection inside;
    // The selection is filled with the enclosed elements even though the answer is False, because
    // the square at 500 lies outside.
    EXPECT_FALSE(list.ElementsInContour(*frame, &inside, true));
    EXPECT_EQ(inside.Vector(), (std::vector<int32_t>{0}));
    EXPECT_TRUE(list.ElementsInContour(*frame, nullptr, false));
}

// The first square spans 0 to 100, the second 25 to 75 inside it with the opposite direction, and
// the third stands apart from 300 to 400.
TEST(OutlineElementList, HitTestsPutTheInnermostElementFirst) {
    TOutlineElements list(nullptr);
    list.AddPath(ElementListSquare(0, 0, 100));
    list.AddPath(ElementListSquare(25, 25, 50, false));
    list.AddPath(ElementListSquare(300, 0, 100));
    TElementSelection hits;
    EXPECT_TRUE(list.ElementsAtPos({50, 50}, 1, hits, {TElementType::etPath, TElementType::etComponent}));
    EXPECT_EQ(hits.Vector(), (std::vector<int32_t>{1, 0}));
    // The point (10, 10) is inside the outer square alone. The selection still holds {1, 0} from
    // the call before, so this also shows that a hit test replaces its content.
    EXPECT_TRUE(list.ElementsAtPos({10, 10}, 1, hits, {TElementType::etPath}));
    EXPECT_EQ(hits.Vector(), (std::vector<int32_t>{0}));
    // Both squares contain this point, but the type filter leaves out paths, so nothing is hit.
    EXPECT_FALSE(list.ElementsAtPos({50, 50}, 1, hits, {TElementType::etComponent}));
    EXPECT_FALSE(list.ElementsAtPos({200, 50}, 1, hits, {TElementType::etPath}));

    // X 100 is the right side of the outer square. The point at X 90 in the next check is 10 from
    // that side and 15 from the inner square, far beyond the tolerance of 0.5.
    EXPECT_TRUE(list.PointOnOutline({100, 40}, 0.5));
    EXPECT_FALSE(list.PointOnOutline({90, 40}, 0.5));

    // Rectangle edges count; the rectangle may come in any orientation. Selections are added to.
    TPointSelection points;
    points.AddSelection(9, 9);
    // Left is greater than right here, so the area is X 0 to 75 and Y 75 to 100. It holds the
    // corner (0, 100) of the outer square, and the inner square's (75, 75) and (25, 75), which lie
    // exactly on its edge.
    EXPECT_TRUE(list.PointsInRectangle({75, 100, 0, 75}, points));
    EXPECT_EQ(points.Vector(), (std::vector<TPointSelectionItem>{{9, 9}, {0, 1}, {1, 2}, {1, 3}}));

    TPointSelection enclosed;
    const auto frame = ElementListSquare(20, 20, 60);
    // The frame spans 20 to 80, so it takes in the four corners of the inner square and none of
    // the outer one.
    EXPECT_TRUE(list.PointsInContour(*frame, enclosed));
    EXPECT_EQ(enclosed.Count(), 4);
    EXPECT_EQ(enclosed[0].ElementIndex, 1);

    TCoordinateList crossings;
    // The lower edge of this square runs along Y 40 from X -10 to 490 and cuts the vertical sides
    // of the squares, for instance at X 0, 25, 75 and 100.
    const auto bar = ElementListSquare(-10, 40, 500);
    EXPECT_TRUE(list.IntersectsWithContour(*bar, crossings));
    EXPECT_GE(crossings.Count(), 4);
}

// ---------------------------------------------------------------------------------------------------
// The per-element edit loops

TEST(OutlineElementList, TransMatrixReachesPathsAndMembers) {
    TOutlineElements list(nullptr);
    list.AddPath(Make(kQuad, {{0, 0, true}, {10, 20, false}, {30, 0, true}}));
    TCompositeMember& member = list.AddComponent()->CompositeMember();
    member.xScale = 0.1;
    member.offsetX = 5;
    member.offsetY = 7;
    TCM m;
    MakeMatrix(m, 100, -3, 2, 1.5, 0.25, 0);
    // Worked out before the transformation, because the member is changed in place and its old
    // matrix is gone afterwards. The outer matrix is the left operand.
    const TCM expectedMember = MultiplyMatrix(m, member.Matrix());

    // Keeps the untransformed points as input for the comparison, and serves again below as the
    // list for the scale-keeping form.
    TOutlineElements copy(nullptr);
    copy.Assign(list);
    list.TransMatrix(m);
    const TContour& c = list.Items(0)->AsPath()->Contour();
    for (int32_t i = 0; i < c.Count(); ++i) {
        const TCoordinatePoint p = copy.Items(0)->AsPath()->Contour().Items(i)->Coordinate;
        const TCoordinatePoint q = TransformCoordinatePoint(m, p);
        EXPECT_NEAR(c.Items(i)->Coordinate.X, q.X, 1e-9);
        EXPECT_NEAR(c.Items(i)->Coordinate.Y, q.Y, 1e-9);
    }
    EXPECT_TRUE(SameMatrix(member.Matrix(), expectedMember));

    // The scale-keeping form: positions follow, the member's own scale stays (in single precision).
    TCompositeMember& kept = copy.Items(1)->AsComponent()->CompositeMember();
    copy.TransMatrixEx(m);
    // 0.1 has no exact binary form, so its single precision value differs from the double. An
    // exact comparison with plain 0.1 would fail here.
    EXPECT_EQ(kept.xScale, static_cast<double>(0.1f));
    EXPECT_EQ(kept.yScale, 1);
    // Elements 2 and 5 of the combined matrix are its translation, which becomes the member's
    // offset although the scale part is not taken over.
    EXPECT_EQ(kept.offsetX, expectedMember[2]);
    EXPECT_EQ(kept.offsetY, expectedMember[5]);
    // Paths have no scale of their own to keep, so both forms must give them exactly the same
    // points.
    EXPECT_EQ(ElementListPoints(copy.Items(0)->AsPath()->Contour()), ElementListPoints(c));
}

// For a path the change reverses its points; for a component it toggles a flag on the member.
// Doing it twice must restore both, including the point the contour starts at.
TEST(OutlineElementList, ChangeContourDirectionsTwiceRestores) {
    TOutlineElements list(nullptr);
    list.AddPath(ElementListSquare(0, 0, 10));
    TCompositeMember& member = list.AddComponent()->CompositeMember();
    const std::vector<TCoordinatePoint> before = ElementListPoints(list.Items(0)->AsPath()->Contour());
    list.ChangeContourDirections();
    // The direction read below is a stored value, so it is refreshed after each change before it
    // is read.
    list.UpdateContourDirections();
    EXPECT_EQ(list.Items(0)->AsPath()->Contour().ContourDirectionTmp(),
              TContourDirection::cdCounterClockwise);
    EXPECT_TRUE(member.OppositeDirection);
    list.ChangeContourDirections();
    list.UpdateContourDirections();
    EXPECT_EQ(list.Items(0)->AsPath()->Contour().ContourDirectionTmp(), TContourDirection::cdClockwise);
    EXPECT_FALSE(member.OppositeDirection);
    EXPECT_EQ(ElementListPoints(list.Items(0)->AsPath()->Contour()), before);
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 0.25 at one decimal gives 0.2. A
// negative number of decimals acts like zero, so 7.6 gives 8. The double nearest to 1.005 lies
// slightly below it, so at two decimals the result is 1.0 and no tie arises.
TEST(OutlineElementList, RoundCoordinatesExRoundsPointsAndOffsets) {
    struct {
        int32_t Decimals;
        double Value, Expected;
    } const cases[] = {{0, 2.5, 2},    {0, 3.5, 4},       {-3, 7.6, 8},
                       {1, 0.25, 0.2}, {2, -1.005, -1.0}, {3, 1.23456, 1.235}};
    for (const auto& c : cases) {
        TOutlineElements list(nullptr);
        // X and Y carry the same value with opposite signs, so each case also checks that rounding
        // is symmetric about zero.
        list.AddPath(Make(kQuad, {{c.Value, -c.Value, true}}));
        TCompositeMember& member = list.AddComponent()->CompositeMember();
        member.offsetX = c.Value;
        member.offsetY = -c.Value;
        list.RoundCoordinatesEx(c.Decimals);
        const TCoordinatePoint p = list.Items(0)->AsPath()->Contour().Items(0)->Coordinate;
        EXPECT_DOUBLE_EQ(p.X, c.Expected) << c.Decimals << " " << c.Value;
        EXPECT_DOUBLE_EQ(p.Y, -c.Expected) << c.Decimals << " " << c.Value;
        EXPECT_DOUBLE_EQ(member.offsetX, c.Expected) << c.Decimals << " " << c.Value;
        EXPECT_DOUBLE_EQ(member.offsetY, -c.Expected) << c.Decimals << " " << c.Value;
    }
}

// ---------------------------------------------------------------------------------------------------
// Lists of glyphs in a font: components resolved by name, cycles refused, decomposition

namespace {

// A font with a default master; every glyph added gets its layer there.
struct ElementListFont {
    TFontContainer font;
    ElementListFont() { font.FontMasters()->AddDefault(); }

    TGlyphContainer* Glyph(const std::u16string& aName) {
        TGlyphContainer* glyph = font.AddGlyph();
        glyph->fName = aName;
        return glyph;
    }
    static TOutlineElements& Elements(TGlyphContainer* aGlyph) { return aGlyph->MainOutline()->Elements(); }
    static TCompositeMember& Member(TGlyphContainer* aOwner, TGlyphContainer* aGlyph) {
        TCompositeMember& member = Elements(aOwner).AddComponent()->CompositeMember();
        member.SetGlyphAndIndex(aGlyph);
        return member;
    }
};

// The element must be a component: the result of AsComponent is dereferenced without a check.
const TCompositeMember& ElementListMemberAt(TOutlineElements& aList, int32_t aIndex) {
    return aList.Items(aIndex)->AsComponent()->CompositeMember();
}

} // namespace

// The source font has c using b and b using a, so both a direct and an indirect cycle can be tried
// on a.
TEST(OutlineElementList, AddElementResolvesByNameAndRefusesCycles) {
    ElementListFont source;
    TGlyphContainer* a = source.Glyph(u"a");
    TGlyphContainer* b = source.Glyph(u"b");
    TGlyphContainer* c = source.Glyph(u"c");
    ElementListFont::Elements(a).AddPath(ElementListSquare(0, 0, 10));
    TCompositeMember& toA = ElementListFont::Member(b, a);
    toA.offsetX = 30;
    toA.scale01 = 0.5;
    toA.OppositeDirection = true;
    ElementListFont::Member(c, b);
    const TOutlineElement* componentOfA = ElementListFont::Elements(b).Items(0);
    const TOutlineElement* componentOfB = ElementListFont::Elements(c).Items(0);

    // The glyph itself, and a glyph that uses it, would close a cycle: nothing is added.
    EXPECT_EQ(ElementListFont::Elements(a).AddElement(componentOfA), nullptr);
    EXPECT_EQ(ElementListFont::Elements(a).AddElement(componentOfB), nullptr);
    EXPECT_EQ(ElementListFont::Elements(a).Count(), 1);
    // Glyph c already reaches a through b. Using the same glyph twice is no cycle, so this one is
    // accepted.
    ASSERT_NE(ElementListFont::Elements(c).AddElement(componentOfA), nullptr);

    // Into another font: found by name there, with the matrix and the direction flag.
    ElementListFont target;
    TGlyphContainer* other = target.Glyph(u"x");
    TGlyphContainer* otherA = target.Glyph(u"a");
    TOutlineElements& list = ElementListFont::Elements(other);
    EXPECT_EQ(list.AddElement(componentOfB), nullptr); // no glyph "b" there
    TOutlineElement* added = list.AddElement(componentOfA);
    ASSERT_NE(added, nullptr);
    const TCompositeMember& copy = added->AsComponent()->CompositeMember();
    EXPECT_EQ(GetMemberGlyph(&copy), otherA);
    // The index is that of the target font, where "a" was added second; in the source font the
    // same name has index 0.
    EXPECT_EQ(copy.GlyphIndexOrg, 1);
    EXPECT_EQ(copy.offsetX, 30);
    EXPECT_EQ(copy.scale01, 0.5);
    EXPECT_TRUE(copy.OppositeDirection);

    // AssignUniversal across fonts keeps the paths and drops the unknown names; within one font it
    // keeps the glyph objects.
    TOutlineElements& mixed = ElementListFont::Elements(c);
    // The list of c is now a component of b, a component of a, and this path. In the other font
    // the first has no match, so two of the three elements arrive.
    mixed.AddPath(ElementListSquare(5, 5, 5));
    list.AssignUniversal(mixed);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(GetMemberGlyph(&ElementListMemberAt(list, 0)), otherA);
    EXPECT_NE(list.Items(1)->AsPath(), nullptr);
    // The parent places this list in the source font, so the members keep pointing at the very
    // same glyph objects and all three elements survive.
    TOutlineElements scratch(a->MainOutline());
    scratch.AssignUniversal(mixed);
    ASSERT_EQ(scratch.Count(), 3);
    EXPECT_EQ(GetMemberGlyph(&ElementListMemberAt(scratch, 0)), b);
}

// The final order is path, a, path, a, a, b, so "a" is found first at 1 and last at 4, and "b" at
// 5 both ways.
TEST(OutlineElementList, FindFirstAndLastMatchTheNameExactly) {
    ElementListFont f;
    TGlyphContainer* a = f.Glyph(u"a");
    TGlyphContainer* b = f.Glyph(u"b");
    TGlyphContainer* owner = f.Glyph(u"owner");
    TOutlineElements& list = ElementListFont::Elements(owner);
    list.AddPath(kQuad);
    ElementListFont::Member(owner, b);
    // The second member was added for b. After this call the lookup must go by the glyph it now
    // has, or "b" would be found at 1.
    list.Items(1)->AsComponent()->CompositeMember().SetGlyph(a);
    list.AddPath(kQuad);
    ElementListFont::Member(owner, a);
    ElementListFont::Member(owner, a);
    ElementListFont::Member(owner, b);
    list.Items(1)->AsComponent()->CompositeMember().SetGlyph(a);
    struct {
        std::u16string Name;
        int32_t First, Last;
    } const cases[] = {{u"a", 1, 4}, {u"A", -1, -1}, {u"b", 5, 5}, {u"", -1, -1}, {u"owner", -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.FindFirst(c.Name), c.First);
        EXPECT_EQ(list.FindLast(c.Name), c.Last);
    }
}

// The members start with nothing but a stored glyph index, and the call turns it into a glyph.
// Elements left without a glyph or without points are removed.
TEST(OutlineElementList, InitCompositeConnectionsResolvesAndDropsTheRest) {
    ElementListFont f;
    f.Glyph(u"a");
    TGlyphContainer* b = f.Glyph(u"b");
    TOutlineElements list(f.Glyph(u"owner")->MainOutline());
    // Index 1 is "b", the second glyph added. The owner glyph is the third, so 2 is the highest
    // valid index.
    list.AddComponent()->CompositeMember().GlyphIndexOrg = 1;
    list.AddPath(kQuad);                                      // no points
    list.AddComponent()->CompositeMember().GlyphIndexOrg = 3; // beyond the three glyphs
    list.AddPath(ElementListSquare(0, 0, 1));
    list.InitCompositeConnections();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(GetMemberGlyph(&ElementListMemberAt(list, 0)), b);
    EXPECT_NE(list.Items(1)->AsPath(), nullptr);
}

TEST(OutlineElementList, UsesGlyphEndsOnCyclesAndDeepChains) {
    ElementListFont f;
    TGlyphContainer* a = f.Glyph(u"a");
    TGlyphContainer* b = f.Glyph(u"b");
    TGlyphContainer* c = f.Glyph(u"c");
    ElementListFont::Member(a, b);
    ElementListFont::Member(b, a); // a -> b -> a, as a file read before the repair may hold
    TWarningCollector::Clear();
    EXPECT_TRUE(ElementListFont::Elements(a).UsesGlyph(b->GlyphIndex()));
    // The walk ends; whether the cycle counts as use is the outline's business.
    ElementListFont::Elements(a).UsesGlyph(c->GlyphIndex());
    // The depth counter must be back at zero after a walk that was cut short, or later walks would
    // begin part of the way to their limit.
    EXPECT_EQ(TComponentWalk::Depth(), 0);

    // g0 -> g1 -> ... -> g17: the walk stops 16 members deep and warns.
    std::vector<TGlyphContainer*> chain;
    for (int32_t i = 0; i < 18; ++i) {
        chain.push_back(f.Glyph(u"g" + std::u16string(1, static_cast<char16_t>(u'a' + i))));
        if (i > 0) {
            ElementListFont::Member(chain[i - 1], chain[i]);
        }
    }
    // The walks around the cycle may have left warnings behind; clearing them ties the next checks
    // to the chain.
    TWarningCollector::Clear();
    // Glyph 10 of the chain lies within the depth limit, so it is found without a warning.
    EXPECT_TRUE(ElementListFont::Elements(chain[0]).UsesGlyph(chain[10]->GlyphIndex()));
    EXPECT_TRUE(TWarningCollector::Warnings().IsEmpty());
    // Glyph c is not in the chain, so the walk goes on until it reaches the limit, answers False
    // and leaves a warning.
    EXPECT_FALSE(ElementListFont::Elements(chain[0]).UsesGlyph(c->GlyphIndex()));
    EXPECT_FALSE(TWarningCollector::Warnings().IsEmpty());
    EXPECT_EQ(TComponentWalk::Depth(), 0);
}

// Two of the three members use a, so two notifications are expected, one for each member moved.
// The path and the member using b stay where they were.
TEST(OutlineElementList, MoveGlyphMovesOnlyThatGlyphsMembers) {
    ElementListFont f;
    TGlyphContainer* a = f.Glyph(u"a");
    TGlyphContainer* b = f.Glyph(u"b");
    TOutlineElements list(nullptr);
    for (TGlyphContainer* g : {a, b, a}) {
        list.AddComponent()->CompositeMember().SetGlyph(g);
    }
    list.AddPath(ElementListSquare(0, 0, 10));
    ElementListChangeCounter counter;
    list.fOnChange = counter.Handler();
    list.MoveGlyph(a, 12.5, -3);
    EXPECT_EQ(counter.Count, 2);
    EXPECT_EQ(ElementListMemberAt(list, 0).offsetX, 12.5);
    EXPECT_EQ(ElementListMemberAt(list, 2).offsetY, -3);
    EXPECT_EQ(ElementListMemberAt(list, 1).offsetX, 0);
    EXPECT_EQ(list.Items(3)->AsPath()->Contour().Items(0)->Coordinate.X, 0);

    EXPECT_FALSE(list.ContainsMarkedComponent());
    // The mark sits on the glyph and not on the list or its elements; the list finds it through
    // the member that uses b.
    b->fFlags.Include(TGlyphContainerFlag::gfUsedBy);
    EXPECT_TRUE(list.ContainsMarkedComponent());
}

// The component at index 0 is taken out and its contours go to the end, so the path that was at 1
// moves down to 0. The member's offset is added to the points: 0 becomes 100 and 2 becomes 102.
TEST(OutlineElementList, DecomposeElementAppendsTheContours) {
    ElementListFont f;
    TGlyphContainer* base = f.Glyph(u"base");
    ElementListFont::Elements(base).AddPath(ElementListSquare(0, 0, 10));
    ElementListFont::Elements(base).AddPath(ElementListSquare(2, 2, 6, false));
    TGlyphContainer* owner = f.Glyph(u"owner");
    TOutlineElements& list = ElementListFont::Elements(owner);
    ElementListFont::Member(owner, base).offsetX = 100;
    list.AddPath(ElementListSquare(-50, 0, 10));
    list.DecomposeElement(0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0)->AsPath()->Contour().Items(0)->Coordinate.X, -50);
    EXPECT_EQ(list.Items(1)->AsPath()->Contour().Items(0)->Coordinate.X, 100);
    EXPECT_EQ(list.Items(2)->AsPath()->Contour().Items(0)->Coordinate.X, 102);
    EXPECT_EQ(list.OutlineComponents().Count(), 0);
}

TEST(OutlineElementList, HitTestsReachComponentsThroughTheirGlyphs) {
    ElementListFont f;
    TGlyphContainer* base = f.Glyph(u"base");
    ElementListFont::Elements(base).AddPath(ElementListSquare(0, 0, 10));
    TGlyphContainer* owner = f.Glyph(u"owner");
    TOutlineElements& list = ElementListFont::Elements(owner);
    list.AddPath(ElementListSquare(0, 0, 200));
    // With its offset the component covers X 100 to 110 and Y 50 to 60, inside the large square.
    TCompositeMember& member = ElementListFont::Member(owner, base);
    member.offsetX = 100;
    member.offsetY = 50;
    TElementSelection hits;
    EXPECT_TRUE(list.ElementsAtPos({105, 55}, 0.5, hits, {TElementType::etPath, TElementType::etComponent}));
    EXPECT_EQ(hits.Vector(), (std::vector<int32_t>{1, 0}));
    EXPECT_TRUE(list.ElementsAtPos({105, 55}, 0.5, hits, {TElementType::etComponent}));
    EXPECT_EQ(hits.Vector(), (std::vector<int32_t>{1}));
    // The point (5, 5) lies in the base glyph's own square but not in the shifted one, so a hit
    // here would mean the offset was ignored.
    EXPECT_FALSE(list.ElementsAtPos({5, 5}, 0.5, hits, {TElementType::etComponent}));

    const auto frame = ElementListSquare(90, 40, 30);
    TElementSelection inside;
    // The frame covers X 90 to 120 and Y 40 to 70. It encloses the shifted component, while the
    // corners of the large square lie outside.
    EXPECT_TRUE(list.ElementsInContour(*frame, &inside, false));
    EXPECT_EQ(inside.Vector(), (std::vector<int32_t>{1}));
    TCoordinateList crossings;
    // The lower edge of this square, at Y 52 from X 95 to 115, crosses the component at X 100 and
    // 110. It lies wholly within the large path, which therefore adds no crossing.
    const auto bar = ElementListSquare(95, 52, 20);
    EXPECT_TRUE(list.IntersectsWithContour(*bar, crossings));
    EXPECT_EQ(crossings.Count(), 2);
}

// Decomposing goes one level deep: a path inside the component's glyph becomes a path, while a
// component inside it stays a component with combined offset and direction.
TEST(OutlineElementList, DecomposeSelectedComponentsCombinesTheDirection) {
    ElementListFont f;
    TGlyphContainer* dot = f.Glyph(u"dot");
    ElementListFont::Elements(dot).AddPath(ElementListSquare(0, 0, 5));
    TGlyphContainer* base = f.Glyph(u"base");
    ElementListFont::Elements(base).AddPath(ElementListSquare(0, 0, 10));
    TCompositeMember& reversedDot = ElementListFont::Member(base, dot);
    reversedDot.OppositeDirection = true;
    reversedDot.offsetY = 20;
    TGlyphContainer* owner = f.Glyph(u"owner");
    TOutlineElements& list = ElementListFont::Elements(owner);
    TCompositeMember& reversedBase = ElementListFont::Member(owner, base);
    reversedBase.OppositeDirection = true;
    reversedBase.offsetX = 100;
    list.AddPath(ElementListSquare(-50, 0, 10));
    ElementListFont::Member(owner, dot).offsetX = 300; // not selected: stays

    // Element 0 is the reversed base and 1 a plain path. The dot at index 2 is left out and must
    // stay a component at its own offset.
    TElementSelection selection;
    selection.AddSelection(0);
    selection.AddSelection(1); // a path: passed over
    list.DecomposeSelectedComponents(selection);
    ASSERT_EQ(list.Count(), 4);
    // [own path, the other component, base's path reversed and moved, dot as a member]
    EXPECT_NE(list.Items(0)->AsPath(), nullptr);
    EXPECT_EQ(ElementListMemberAt(list, 1).offsetX, 300);
    const TContour& square = list.Items(2)->AsPath()->Contour();
    // The contour is reached through a const reference, and its stored direction has to be
    // computed before the check can read it.
    UpdateDirection(const_cast<TContour&>(square));
    EXPECT_EQ(square.ContourDirectionTmp(), TContourDirection::cdCounterClockwise);
    // The reversal keeps the starting corner, so the first point is still the base's (0, 0) moved
    // by 100.
    EXPECT_EQ(square.Items(0)->Coordinate.X, 100);
    // The dot was reversed inside a reversed base: it is drawn the right way round again.
    const TCompositeMember& dotCopy = ElementListMemberAt(list, 3);
    EXPECT_EQ(GetMemberGlyph(&dotCopy), dot);
    EXPECT_FALSE(dotCopy.OppositeDirection);
    // The dot's own offset (0, 20) and the base's offset (100, 0) add up to (100, 20).
    EXPECT_EQ(dotCopy.offsetX, 100);
    EXPECT_EQ(dotCopy.offsetY, 20);

    // The elements that replaced the component come out marked as selected, and reading the marks
    // back replaces the old selection {0, 1}.
    list.UpdateSelection(selection);
    EXPECT_EQ(selection.Vector(), (std::vector<int32_t>{2, 3}));
}

// The left side bearing given to the base glyph is subtracted from the member's offset: 100 - 25 =
// 75 and 100 + 40 = 140. A shift as small as 0.00005 is ignored, with neither a move nor a
// notification.
TEST(OutlineElementList, ProcessMemberHorDiffMovesMembersByTheirGlyphsShift) {
    struct {
        double LSB;
        double ExpectedOffsetX;
        int32_t Notifications;
    } const cases[] = {{25, 75, 1}, {-40, 140, 1}, {0.00005, 100, 0}, {0, 100, 0}};
    for (const auto& c : cases) {
        ElementListFont f;
        TGlyphContainer* base = f.Glyph(u"base");
        ElementListFont::Elements(base).AddPath(ElementListSquare(0, 0, 10));
        GetLayerMetrics(base->Layers()->DefaultMaster())->InitHmtxMetrics(c.LSB, 500);
        TGlyphContainer* owner = f.Glyph(u"owner");
        TOutlineElements& list = ElementListFont::Elements(owner);
        ElementListFont::Member(owner, base).offsetX = 100;
        list.AddPath(ElementListSquare(0, 0, 10));
        ElementListChangeCounter counter;
        list.fOnChange = counter.Handler();
        list.ProcessMemberHorDiff();
        EXPECT_DOUBLE_EQ(ElementListMemberAt(list, 0).offsetX, c.ExpectedOffsetX) << c.LSB;
        EXPECT_EQ(counter.Count, c.Notifications) << c.LSB;
        // The list belongs to the font, which is destroyed after the counter, so the handler is
        // detached before the counter goes out of scope.
        list.fOnChange = nullptr;
    }
}

// The base glyph holds one closed contour with an off-curve point and one open contour, so both
// output paths receive something from the component.
TEST(OutlineElementList, AddToPathDrawsPathsAndReversedMembers) {
    ElementListFont f;
    TGlyphContainer* base = f.Glyph(u"base");
    ElementListFont::Elements(base).AddPath(
        Make(kQuad, {{0, 0, true}, {0, 10, false}, {10, 10, true}, {10, 0, true}}));
    ElementListFont::Elements(base).AddPath(Make(kQuad, {{20, 0, true}, {30, 0, true}}, false));
    TGlyphContainer* owner = f.Glyph(u"owner");
    TOutlineElements& list = ElementListFont::Elements(owner);
    list.AddPath(ElementListSquare(-50, 0, 10));
    TCompositeMember& member = ElementListFont::Member(owner, base);
    member.offsetX = 100;
    member.OppositeDirection = true;

    // The same drawing as plain paths: the member's contours moved and reversed by hand.
    TOutlineElements expected(nullptr);
    expected.AddPath(ElementListSquare(-50, 0, 10));
    TCM shift;
    InitTranslationMatrix(shift, 100, 0);
    for (const TOutlineElement* e : ElementListFont::Elements(base)) {
        auto copy = std::make_unique<TContour>(kQuad);
        copy->Assign(e->AsPath()->Contour());
        // The contour is moved first and then reversed. Both steps are done by hand here, so the
        // expected drawing doesn't depend on how the list treats a member.
        copy->TransMatrixComplete(shift);
        ChangeDirection(*copy);
        expected.AddPath(std::move(copy));
    }
    TOutlineDrawOptions options;
    TCM device;
    InitTranslationMatrix(device, 3, 4);
    TRecordedPathData closed, open, expectedClosed, expectedOpen;
    list.AddToPath(closed, open, options, device);
    expected.AddToPath(expectedClosed, expectedOpen, options, device);
    // Two empty drawings would compare equal, so both outputs are first shown to contain commands.
    EXPECT_FALSE(closed.IsEmpty());
    EXPECT_FALSE(open.IsEmpty());
    EXPECT_EQ(closed.Commands(), expectedClosed.Commands());
    EXPECT_EQ(open.Commands(), expectedOpen.Commands());
}

// There is no expectation in the body: the test passes by getting to its end without touching the
// destroyed outline.
TEST(OutlineElementList, TemporaryListsGoToTheCollectorWithoutTouchingTheirParent) {
    ElementListFont f;
    TGlyphContainer* base = f.Glyph(u"base");
    ElementListFont::Elements(base).AddPath(ElementListSquare(0, 0, 10));
    auto outline = std::make_unique<TOutlineBase>(nullptr);
    auto temporary = std::make_unique<TOutlineElements>(outline.get());
    temporary->AddPath(ElementListSquare(0, 0, 10));
    temporary->AddComponent()->CompositeMember().SetGlyph(base);
    // The handler reaches the outline through the captured pointer. Once the outline is reset, a
    // single notification from the list would go through a null pointer.
    temporary->fOnChange = [&outline](TObjectEx*) { outline->Changed(); };
    TGarbageCollector::Collect(std::move(temporary));
    // The parent may be gone before the collector frees the list (the sanitizer build catches a touch).
    outline.reset();
    SetGarbageCollectorActive(false);
    SetGarbageCollectorActive(true);
}

// Composites built here and in a fontTools glyf table alike; the element list's decomposition, one
// level at a time or whole, and its boxes must match fontTools' getCoordinates and bounds pens.
namespace {

// The same description feeds both the Python script and the font built here. The order of the six
// numbers in MemberSpec matters, because the table below fills them by position.
struct ElementListOracleGlyph {
    std::u16string Name;
    std::vector<std::vector<Pt>> Contours;
    struct MemberSpec {
        std::u16string Glyph;
        double xScale, scale01, scale10, yScale, offsetX, offsetY;
    };
    std::vector<MemberSpec> Members;
};

// Narrows each character to one byte, which is correct for plain ASCII names such as those in the
// table.
std::string ElementListAscii(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

// A glyph may refer only to glyphs listed before it, because members are looked up by name while
// the font is being filled. The table covers an all off-curve contour, skewed and mirrored
// members, and "deep", which reaches "sq" through "nest" and "comp".
const std::vector<ElementListOracleGlyph>& ElementListOracleGlyphs() {
    static const std::vector<ElementListOracleGlyph> glyphs{
        {u"sq", {{{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}}, {}},
        {u"tri",
         {{{0, 0, true}, {50, 80, false}, {100, 0, true}},
          {{10, 10, false}, {20, 40, false}, {30, 5, false}}},
         {}},
        {u"comp", {}, {{u"sq", 0.5, 0.25, -0.3, 1.5, 10, 20}, {u"tri", 1, 0, 0, 1, 200, -40}}},
        {u"nest", {}, {{u"comp", -1, 0, 0, 1, 300, 0}, {u"tri", 2, 0, 0, -2, 0, 500}}},
        {u"deep", {}, {{u"nest", 0.75, 0.1, 0.2, 0.5, -7.25, 3.5}, {u"sq", 1, 0, 0, 1, 1000, 0}}},
    };
    return glyphs;
}

} // namespace

TEST(OutlineElementList, DecompositionAndBoxesMatchFontTools) {
    // The input is plain text with one record on each line: G starts a glyph, C gives a contour as
    // x, y, on triples, M gives a member's glyph and its six numbers, and Q asks for a glyph's
    // result. C and M lines belong to the last G line before them.
    std::vector<std::string> lines;
    for (const auto& g : ElementListOracleGlyphs()) {
        lines.push_back("G " + ElementListAscii(g.Name));
        for (const auto& contour : g.Contours) {
            std::vector<double> values;
            for (const Pt& p : contour) {
                values.insert(values.end(), {p.x, p.y, p.on ? 1.0 : 0.0});
            }
            lines.push_back(qm::testing::OracleLine("C", values));
        }
        for (const auto& m : g.Members) {
            lines.push_back(
                qm::testing::OracleLine(("M " + ElementListAscii(m.Glyph)).c_str(),
                                        {m.xScale, m.scale01, m.scale10, m.yScale, m.offsetX, m.offsetY}));
        }
    }
    const std::vector<std::u16string> queries{u"comp", u"nest", u"deep"};
    for (const auto& q : queries) {
        lines.push_back("Q " + ElementListAscii(q));
    }
    // The script reads the records from its first argument and writes four lines for each query to
    // the second: point coordinates, contour ends, the box of the curves and the box including
    // control points. Numbers are written with repr, so no precision is lost on the way. An
    // identity scale is left out of the component.
    static constexpr const char* kScript = R"PY(
import sys
from array import array
from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent, GlyphCoordinates
from fontTools.ttLib.tables import ttProgram
from fontTools.pens.boundsPen import BoundsPen, ControlBoundsPen

glyphs, order, queries, cur = {}, [], [], None
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == "G":
        cur = {"contours": [], "components": []}
        glyphs[f[1]] = cur
        order.append(f[1])
    elif f[0] == "C":
        v = list(map(float, f[1:]))
        cur["contours"].append([(v[i], v[i + 1], int(v[i + 2])) for i in range(0, len(v), 3)])
    elif f[0] == "M":
        cur["components"].append((f[1], list(map(float, f[2:]))))
    elif f[0] == "Q":
        queries.append(f[1])

def make(d):
    g = Glyph()
    if d["components"]:
        g.numberOfContours = -1
        g.components = []
        for name, (xx, s01, s10, yy, dx, dy) in d["components"]:
            c = GlyphComponent()
            c.glyphName, c.x, c.y, c.flags = name, dx, dy, 0x0002
            if (xx, s01, s10, yy) != (1, 0, 0, 1):
                c.transform = [[xx, s01], [s10, yy]]
            g.components.append(c)
        return g
    pts, flags, ends = [], [], []
    for contour in d["contours"]:
        for x, y, on in contour:
            pts.append((x, y))
            flags.append(1 if on else 0)
        ends.append(len(pts) - 1)
    g.coordinates, g.flags, g.endPtsOfContours = GlyphCoordinates(pts), array("B", flags), ends
    g.numberOfContours = len(ends)
    g.program = ttProgram.Program()
    g.program.fromBytecode(b"")
    return g

fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder([".notdef"] + order)
fb.setupCharacterMap({})
built = {n: make(glyphs[n]) for n in order}
built[".notdef"] = Glyph()
fb.setupGlyf(built, calcGlyphBounds=False)
fb.setupHorizontalMetrics({n: (500, 0) for n in [".notdef"] + order})
glyf, gs = fb.font["glyf"], fb.font.getGlyphSet()
with open(sys.argv[2], "w") as out:
    for q in queries:
        coords, ends, flags = glyf[q].getCoordinates(glyf)
        out.write("coords " + " ".join(repr(float(v)) for p in coords for v in p) + "\n")
        out.write("ends " + " ".join(str(e) for e in ends) + "\n")
        for pen in (BoundsPen(gs), ControlBoundsPen(gs)):
            gs[q].draw(pen)
            out.write("box " + " ".join(repr(float(v)) for v in pen.bounds) + "\n")
)PY";
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kScript, lines);
    // Four lines for each query; the fixed offsets used to index the output below depend on this.
    ASSERT_EQ(out.size(), 4 * queries.size());

    ElementListFont f;
    std::vector<TGlyphContainer*> built;
    for (const auto& g : ElementListOracleGlyphs()) {
        TGlyphContainer* glyph = f.Glyph(g.Name);
        built.push_back(glyph);
        for (const auto& contour : g.Contours) {
            ElementListFont::Elements(glyph).AddPath(Make(kQuad, contour));
        }
        for (const auto& m : g.Members) {
            TGlyphContainer* target = nullptr;
            // Fails if the table names a glyph that has not been added yet, before the target
            // pointer is used.
            ASSERT_TRUE(f.font.GlyphByName(m.Glyph, target));
            TCompositeMember& member = ElementListFont::Member(glyph, target);
            member.xScale = m.xScale;
            member.scale01 = m.scale01;
            member.scale10 = m.scale10;
            member.yScale = m.yScale;
            member.offsetX = m.offsetX;
            member.offsetY = m.offsetY;
        }
    }

    // The points of a list decomposed whole, in order, and the contour ends.
    auto flatPoints = [](const TOutlineElements& aList, std::vector<double>& aCoords,
                         std::vector<double>& aEnds) {
        TOutlineElements flat(nullptr);
        aList.Decompose(flat);
        for (const TOutlineElement* e : flat) {
            ASSERT_NE(e->AsPath(), nullptr);
            for (const TTrueTypePoint* p : e->AsPath()->Contour()) {
                aCoords.push_back(p->Coordinate.X);
                aCoords.push_back(p->Coordinate.Y);
            }
            // The end is the index of the contour's last point, counted over the whole glyph:
            // after a first contour of four points there are 8 numbers, and 8 / 2 - 1 = 3.
            aEnds.push_back(static_cast<double>(aCoords.size() / 2 - 1));
        }
    };
    auto expectNear = [](const std::vector<double>& aGot, const std::vector<double>& aWant, double aTolerance,
                         const std::string& aWhat) {
        // The sizes must match first, since the loop uses the same index in both vectors.
        ASSERT_EQ(aGot.size(), aWant.size()) << aWhat;
        for (size_t i = 0; i < aGot.size(); ++i) {
            EXPECT_NEAR(aGot[i], aWant[i], aTolerance) << aWhat << " value " << i;
        }
    };
    for (size_t q = 0; q < queries.size(); ++q) {
        TGlyphContainer* glyph = nullptr;
        ASSERT_TRUE(f.font.GlyphByName(queries[q], glyph));
        const std::string name = ElementListAscii(queries[q]);
        // Each substr skips the line's label and the space after it: 7 characters for "coords ", 5
        // for "ends ", 4 for "box ".
        const std::vector<double> coords = qm::testing::OracleNumbers(out[4 * q].substr(7));
        const std::vector<double> ends = qm::testing::OracleNumbers(out[4 * q + 1].substr(5));
        const std::vector<double> ink = qm::testing::OracleNumbers(out[4 * q + 2].substr(4));
        const std::vector<double> control = qm::testing::OracleNumbers(out[4 * q + 3].substr(4));

        std::vector<double> gotCoords, gotEnds;
        flatPoints(ElementListFont::Elements(glyph), gotCoords, gotEnds);
        expectNear(gotCoords, coords, 1e-6, name + " points");
        // Contour ends are whole indexes, so no tolerance is allowed, unlike the points above.
        expectNear(gotEnds, ends, 0, name + " ends");

        const TBoundingRects boxes = ElementListFont::Elements(glyph).CalcBoundings(0);
        // fontTools gives its bounds as xMin, yMin, xMax, yMax, so Top is compared with the
        // smallest Y and Bottom with the largest.
        expectNear({boxes.BoundingBoxInk.Left, boxes.BoundingBoxInk.Top, boxes.BoundingBoxInk.Right,
                    boxes.BoundingBoxInk.Bottom},
                   ink, 0.01, name + " ink box");
        expectNear({boxes.BoundingBoxPoint.Left, boxes.BoundingBoxPoint.Top, boxes.BoundingBoxPoint.Right,
                    boxes.BoundingBoxPoint.Bottom},
                   control, 0.01, name + " point box");

        // One level at a time, on a copy: each round replaces the members by their glyphs' elements,
        // and the points end up the same.
        TOutlineElements copy(glyph->MainOutline());
        copy.Assign(ElementListFont::Elements(glyph));
        // "deep" needs three rounds: nest, then comp, then the remaining sq and tri. The bound of
        // 4 stops the loop if components fail to disappear, and the check after it reports that.
        for (int32_t round = 0; round < 4 && copy.OutlineComponents().Count() > 0; ++round) {
            TElementSelection all;
            for (int32_t i = 0; i < copy.Count(); ++i) {
                // Selects paths as well as components; the paths are passed over.
                all.AddSelection(i);
            }
            copy.DecomposeSelectedComponents(all);
        }
        EXPECT_EQ(copy.OutlineComponents().Count(), 0) << name;
        // Each round appends what it decomposes, so the contours come in another order: compare them
        // as sets, each contour rounded to 1e-6.
        auto contourSet = [](const std::vector<double>& aCoords, const std::vector<double>& aEnds) {
            std::vector<std::vector<long long>> contours;
            size_t start = 0;
            for (double end : aEnds) {
                std::vector<long long> contour;
                for (size_t i = start; i <= static_cast<size_t>(end); ++i) {
                    // Rounded integers sort and compare exactly, whereas tiny floating point
                    // differences between the two routes would upset both.
                    contour.push_back(std::llround(aCoords[2 * i] * 1e6));
                    contour.push_back(std::llround(aCoords[2 * i + 1] * 1e6));
                }
                contours.push_back(contour);
                // The next contour starts just after this end: ends 3 and 6 give points 0 to 3 and
                // 4 to 6.
                start = static_cast<size_t>(end) + 1;
            }
            std::sort(contours.begin(), contours.end());
            return contours;
        };
        // Both vectors still hold the result of the whole decomposition, and flatPoints would
        // append to them.
        gotCoords.clear();
        gotEnds.clear();
        flatPoints(copy, gotCoords, gotEnds);
        EXPECT_EQ(contourSet(gotCoords, gotEnds), contourSet(coords, ends))
            << name << ", one level at a time";
    }
}

} // namespace QM_UNITY_ID
