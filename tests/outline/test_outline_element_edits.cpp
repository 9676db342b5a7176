// The edits of an element list and the undo records they leave: element order and its record, the
// per-element transformation about each element's own reference point, the contour-wide point
// operations and their notification, the point moves and deletions with and without an undo stream,
// the segment edits, joining contours at corner starts, hollow outlines, and making one layer's element
// order match another's.

#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/element_edit_records.h"
#include "outline/layer_selection.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline_test_font.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "support/test_contours.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::Make;
using qm::testing::Pt;
using qm::testing::TOutlineTestFont;

namespace QM_UNITY_ID {
namespace {

constexpr TBezierCurve kQuad = TBezierCurve::bcQuadraticTTF;
constexpr TBezierCurve kCubic = TBezierCurve::bcCubicCFF;

// A closed square of on-curve points starting at its lower left corner, clockwise with y up unless
// aClockwise is False.
std::unique_ptr<TContour> EditSquare(double x, double y, double side, bool aClockwise = true,
                                     TBezierCurve kind = kQuad) {
    std::vector<Pt> pts{{x, y, true}, {x, y + side, true}, {x + side, y + side, true}, {x + side, y, true}};
    if (!aClockwise) {
        std::swap(pts[1], pts[3]);
    }
    return Make(kind, pts);
}

std::vector<TCoordinatePoint> EditPoints(const TContour& c) {
    std::vector<TCoordinatePoint> out;
    for (const TTrueTypePoint* p : c) {
        out.push_back(p->Coordinate);
    }
    return out;
}

const TContour& EditContourAt(const TOutlineElements& list, int32_t i) {
    return list.Items(i)->AsPath()->Contour();
}

TCompositeMember& EditMemberAt(const TOutlineElements& list, int32_t i) {
    return list.Items(i)->AsComponent()->CompositeMember();
}

// Twice the signed area by the shoelace formula: positive for counter-clockwise with y up.
double EditSignedArea(const TContour& c) {
    double sum = 0;
    for (int32_t i = 0; i < c.Count(); ++i) {
        const TCoordinatePoint& p = c.Items(i)->Coordinate;
        const TCoordinatePoint& q = c.Items((i + 1) % c.Count())->Coordinate;
        sum += p.X * q.Y - q.X * p.Y;
    }
    return sum;
}

// Offsetting along edge normals leaves the last bit of a coordinate to rounding.
void ExpectBoxNear(const TDoubleRect& actual, const TDoubleRect& expected, const std::string& what) {
    EXPECT_NEAR(actual.Left, expected.Left, 1e-9) << what;
    EXPECT_NEAR(actual.Top, expected.Top, 1e-9) << what;
    EXPECT_NEAR(actual.Right, expected.Right, 1e-9) << what;
    EXPECT_NEAR(actual.Bottom, expected.Bottom, 1e-9) << what;
}

struct EditChangeCounter {
    int32_t Count = 0;
    TNotifyEvent Handler() {
        return [this](TObjectEx*) { ++Count; };
    }
};

// Expected record bytes written out field by field, independently of the stream helpers.
class EditBytes {
public:
    EditBytes& Int32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            fBytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
        }
        return *this;
    }
    EditBytes& Byte(uint8_t v) {
        fBytes.push_back(v);
        return *this;
    }
    EditBytes& Word16BE(uint16_t v) {
        AppendBigEndian(fBytes, v);
        return *this;
    }
    EditBytes& Double(double v) {
        const auto u = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) {
            fBytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
        }
        return *this;
    }
    // The contour data form: curve kind, closed byte, point count, then x, y and on-curve per point.
    EditBytes& ContourData(const std::vector<Pt>& pts, TBezierCurve kind = kQuad) {
        Word16BE(static_cast<uint16_t>(kind)).Byte(1).Word16BE(static_cast<uint16_t>(pts.size()));
        for (const Pt& p : pts) {
            Double(p.x).Double(p.y).Byte(p.on ? 1 : 0);
        }
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return fBytes; }

private:
    std::vector<uint8_t> fBytes;
};

std::unique_ptr<TMemoryStream> EditStreamOf(const std::vector<uint8_t>& bytes) {
    auto stream = std::make_unique<TMemoryStream>();
    if (!bytes.empty()) {
        stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    stream->SetPosition(0);
    return stream;
}

void FlagPoint(TOutlineElements& list, int32_t element, int32_t point, TTrueTypePointFlag flag) {
    list.Items(element)->AsPath()->Contour().Items(point)->Flags.Include(flag);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Element order

TEST(OutlineElementEdits, MoveExShiftsTheElementsBetweenAndNotifies) {
    TOutlineElements list(nullptr);
    for (int x : {0, 100, 200}) {
        list.AddPath(EditSquare(x, 0, 10));
    }
    TOutlineElement* first = list.Items(0);
    EditChangeCounter counter;
    list.fOnChange = counter.Handler();
    list.MoveEx(0, 2);
    EXPECT_EQ(counter.Count, 1);
    EXPECT_EQ(list.Items(2), first);
    // The derived contour list follows the new order.
    EXPECT_EQ(list.OutlineContours().Items(2), &first->AsPath()->Contour());
    EXPECT_EQ(list.OutlineContours().Items(0)->Items(0)->Coordinate.X, 100);

    EXPECT_THROW(list.MoveEx(0, 3), EArgumentOutOfRangeException);
    EXPECT_THROW(list.MoveEx(-1, 0), EArgumentOutOfRangeException);
    EXPECT_EQ(list.Items(2), first);
    EXPECT_EQ(counter.Count, 1);
}

TEST(OutlineElementEdits, ElementOrderRecordRestoresAndRecordsTheRedo) {
    TOutlineElements list(nullptr);
    for (int x : {0, 100, 200}) { // A, B, C
        list.AddPath(EditSquare(x, 0, 10));
    }
    TOutlineElement* a = list.Items(0);
    TOutlineElement* b = list.Items(1);
    TOutlineElement* c = list.Items(2);
    list.ForceValidIndexes();
    list.MoveEx(2, 0); // C, A, B
    TMemoryStream reorder;
    list.SaveIndexesToStream(reorder);
    EXPECT_EQ(reorder.ToBytes(), EditBytes().Int32(2).Int32(0).Int32(1).Bytes());

    EditChangeCounter counter;
    list.fOnChange = counter.Handler();
    reorder.SetPosition(0);
    list.RestoreIndexesFromStream(reorder);
    EXPECT_EQ(counter.Count, 1);
    EXPECT_EQ(list.Items(0), a);
    EXPECT_EQ(list.Items(1), b);
    EXPECT_EQ(list.Items(2), c);
    EXPECT_EQ(list.OutlineContours().Items(0), &a->AsPath()->Contour());
    TMemoryStream redo;
    list.SaveIndexesToStream(redo);
    EXPECT_EQ(redo.ToBytes(), EditBytes().Int32(1).Int32(2).Int32(0).Bytes());
}

TEST(OutlineElementEdits, ElementOrderRecordThatDoesNotFitTheListIsRefused) {
    const std::vector<std::vector<int32_t>> records = {
        {2, 0},     // shorter than the list
        {0, 0, 1},  // a position twice
        {0, 1, 3},  // beyond the list
        {-1, 0, 1}, // negative
    };
    for (const std::vector<int32_t>& values : records) {
        TOutlineElements list(nullptr);
        for (int x : {0, 100, 200}) {
            list.AddPath(EditSquare(x, 0, 10));
        }
        const std::vector<TOutlineElement*> before(list.begin(), list.end());
        EditBytes bytes;
        for (int32_t v : values) {
            bytes.Int32(v);
        }
        const auto stream = EditStreamOf(bytes.Bytes());
        EditChangeCounter counter;
        list.fOnChange = counter.Handler();
        EXPECT_THROW(list.RestoreIndexesFromStream(*stream), EReadError) << values.size();
        EXPECT_EQ(std::vector<TOutlineElement*>(list.begin(), list.end()), before);
        EXPECT_EQ(counter.Count, 0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Transformations

TEST(OutlineElementEdits, TransMatrixSoloKeepsEachElementsReferencePoint) {
    TOutlineTestFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    TOutlineTestFont::AddSquare(a, 0, 0, 100);
    TOutlineElements list(nullptr);
    list.AddPath(EditSquare(0, 0, 100));
    TOutlineComponent* component = list.AddComponent();
    component->CompositeMember().SetGlyphAndIndex(a);
    component->CompositeMember().Move(300, 0);
    TCM scale = IdentityMatrix();
    ScaleMatrix(scale, 2, 3);

    list.TransMatrixSolo(scale, TCornerKind::ckLeftBottom);
    EXPECT_EQ(list.Items(0)->VisualBoundingBox(), (TDoubleRect{0, 0, 200, 300}));
    EXPECT_EQ(list.Items(1)->VisualBoundingBox(), (TDoubleRect{300, 0, 500, 300}));
    // About the middle each element grows round its own centre.
    list.TransMatrixSolo(scale, TCornerKind::ckMiddle);
    EXPECT_EQ(list.Items(0)->VisualBoundingBox(), (TDoubleRect{-100, -300, 300, 600}));
    EXPECT_EQ(list.Items(1)->VisualBoundingBox(), (TDoubleRect{200, -300, 600, 600}));
}

TEST(OutlineElementEdits, ChangeThicknessGrowsPathsOnlyAndDoesNotNotify) {
    TOutlineElements list(nullptr);
    list.AddPath(EditSquare(0, 0, 100));
    TCompositeMember& member = list.AddComponent()->CompositeMember();
    member.Move(5, 5);
    const TCM memberBefore = member.Matrix();
    EditChangeCounter counter;
    list.fOnChange = counter.Handler();
    list.ChangeThickness(20, 10);
    EXPECT_EQ(counter.Count, 0);
    ExpectBoxNear(list.Items(0)->VisualBoundingBox(), {-20, -10, 120, 110}, "grown");
    EXPECT_EQ(member.Matrix(), memberBefore);
}

TEST(OutlineElementEdits, OptimizeSelectedContoursRaisesAtTheFirstBadIndex) {
    TOutlineElements list(nullptr);
    list.AddPath(EditSquare(0, 0, 100));
    EditChangeCounter counter;
    list.fOnChange = counter.Handler();
    TElementSelection selection;
    selection.AddSelection(0);
    selection.AddSelection(4);
    EXPECT_THROW(list.OptimizeSelectedContours(selection), EArgumentOutOfRangeException);
    // The entry before the bad one was optimised (a path notifies when it is).
    EXPECT_EQ(counter.Count, 1);
}

// ---------------------------------------------------------------------------------------------------
// Contour-wide point operations

TEST(OutlineElementEdits, PathContourOperationsNotifyOnlyWhenThereIsAPath) {
    struct Case {
        bool withPath;
        int32_t notifications;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        TOutlineElements list(nullptr);
        list.AddComponent();
        list.AddComponent();
        if (c.withPath) {
            list.AddPath(EditSquare(0, 0, 100));
            FlagPoint(list, 2, 1, TTrueTypePointFlag::ttpfCornerStart);
        }
        EditChangeCounter counter;
        list.fOnChange = counter.Handler();
        for (TPathContourOperation operation :
             {TPathContourOperation::ExtendCorners, TPathContourOperation::PerformSingleStroke,
              TPathContourOperation::PerformDoubleStroke, TPathContourOperation::InitContourFlags}) {
            counter.Count = 0;
            list.ProcessPathContours(operation);
            EXPECT_EQ(counter.Count, c.notifications) << static_cast<int>(operation);
        }
        if (c.withPath) {
            // The working flags are gone after InitContourFlags.
            for (const TTrueTypePoint* p : EditContourAt(list, 2)) {
                EXPECT_FALSE(p->Flags.Contains(TTrueTypePointFlag::ttpfCornerStart));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Point moves

TEST(OutlineElementEdits, MoveRecordHoldsTheOldPositionsAfterWhatTheActionWrote) {
    TOutlineElements list(nullptr);
    list.AddComponent();
    list.AddPath(EditSquare(0, 0, 100));
    TPointSelection selection;
    selection.AddSelection(1, 2);
    selection.AddSelection(0, 0); // a component: skipped
    selection.AddSelection(1, 9); // no such point: skipped
    TMemoryStream undo;
    undo.WriteBuffer("abc", 3); // what the action wrote before, e.g. its point selection
    EditChangeCounter counter;
    list.fOnChange = counter.Handler();
    list.DoMovePoints(selection, 10, -5, TPointActions{}, &undo);
    EXPECT_GE(counter.Count, 1);
    EXPECT_EQ(undo.Position(), undo.Size());
    std::vector<uint8_t> expected = {'a', 'b', 'c'};
    const std::vector<uint8_t> record =
        EditBytes().Int32(1).Int32(1).Int32(2).Double(100).Double(100).Byte(1).Bytes();
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(undo.ToBytes(), expected);
    EXPECT_EQ(EditPoints(EditContourAt(list, 1)),
              (std::vector<TCoordinatePoint>{{0, 0}, {0, 100}, {110, 95}, {100, 0}}));

    undo.SetPosition(3);
    const std::vector<TMoveUndoEntry> entries = LoadMoveUndoData(undo);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ElementIndex, 1);
    EXPECT_EQ(entries[0].PointIndex, 2);
    EXPECT_EQ(entries[0].Coordinate, (TCoordinatePoint{100, 100}));
    EXPECT_TRUE(entries[0].OnCurve);
}

TEST(OutlineElementEdits, MoveRecordKeepsTheHandlesThatMoveWithTheirPoint) {
    TOutlineElements list(nullptr);
    list.AddPath(Make(kCubic, {{0, 0, true},
                               {0, 50, false},
                               {50, 100, false},
                               {100, 100, true},
                               {150, 100, false},
                               {200, 50, false},
                               {200, 0, true}}));
    TPointSelection selection;
    selection.AddSelection(0, 3);
    TMemoryStream undo;
    list.DoMovePoints(selection, 0, 20, TPointActions{TPointAction::paKeepG1}, &undo);
    undo.SetPosition(0);
    const std::vector<TMoveUndoEntry> entries = LoadMoveUndoData(undo);
    ASSERT_EQ(entries.size(), 3u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].PointIndex, static_cast<int32_t>(2 + i));
    }
    EXPECT_EQ(entries[0].Coordinate, (TCoordinatePoint{50, 100}));
    EXPECT_FALSE(entries[0].OnCurve);
    EXPECT_EQ(EditContourAt(list, 0).Items(4)->Coordinate, (TCoordinatePoint{150, 120}));
}

TEST(OutlineElementEdits, MoveRecordWithoutQualifyingPointIsACountOfZero) {
    TOutlineElements list(nullptr);
    list.AddPath(EditSquare(0, 0, 100));
    TMemoryStream undo;
    list.DoMovePoints(TPointSelection(), 10, 10, TPointActions{}, &undo);
    EXPECT_EQ(undo.ToBytes(), EditBytes().Int32(0).Bytes());
    EXPECT_EQ(EditPoints(EditContourAt(list, 0)), EditPoints(*EditSquare(0, 0, 100)));
}

TEST(OutlineElementEdits, MoveRecordReaderRefusesACountBeyondItsBytes) {
    const auto stream = EditStreamOf(EditBytes().Int32(2).Int32(0).Int32(0).Bytes());
    EXPECT_THROW(LoadMoveUndoData(*stream), EReadError);
    const auto negative = EditStreamOf(EditBytes().Int32(-1).Bytes());
    EXPECT_THROW(LoadMoveUndoData(*negative), EReadError);
}

// ---------------------------------------------------------------------------------------------------
// Point deletion

TEST(OutlineElementEdits, DeletionRecordOfEveryDeletionState) {
    const std::vector<Pt> five{
        {0, 0, true}, {0, 50, false}, {50, 100, true}, {100, 50, false}, {100, 0, true}};
    const std::vector<Pt> gone{{300, 0, true}, {300, 10, true}, {310, 0, true}};
    TOutlineElements list(nullptr);
    list.AddComponent()->MarkSelected();
    list.AddPath(EditSquare(500, 0, 10));
    list.AddPath(Make(kQuad, five));
    list.AddPath(Make(kQuad, gone));
    FlagPoint(list, 2, 1, TTrueTypePointFlag::ttpfMarkForDeletion);
    FlagPoint(list, 2, 3, TTrueTypePointFlag::ttpfMarkForDeletion);
    for (int32_t p = 0; p < 3; ++p) {
        FlagPoint(list, 3, p, TTrueTypePointFlag::ttpfMarkForDeletion);
    }
    TMemoryStream undo;
    list.SaveDeleteUndoData(undo);
    EXPECT_EQ(
        undo.ToBytes(),
        EditBytes().Int32(4).Byte(0).Byte(0).Byte(1).ContourData(five).Byte(2).ContourData(gone).Bytes());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.Items(0)->Flags.IsEmpty());
    EXPECT_EQ(EditContourAt(list, 2).Count(), 5); // the points themselves go later

    undo.SetPosition(0);
    const std::vector<TDeleteUndoEntry> entries = LoadDeleteUndoData(undo);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].Contour, nullptr);
    EXPECT_EQ(entries[2].State, TContourDeletionState::cdsSome);
    EXPECT_EQ(EditPoints(*entries[2].Contour), EditPoints(*Make(kQuad, five)));
    EXPECT_EQ(entries[3].State, TContourDeletionState::cdsAll);
    EXPECT_EQ(EditPoints(*entries[3].Contour), EditPoints(*Make(kQuad, gone)));
}

TEST(OutlineElementEdits, DeletionRecordReaderRefusesDamage) {
    const auto badState = EditStreamOf(EditBytes().Int32(1).Byte(3).Bytes());
    EXPECT_THROW(LoadDeleteUndoData(*badState), EReadError);
    const auto longCount = EditStreamOf(EditBytes().Int32(1000000).Byte(0).Bytes());
    EXPECT_THROW(LoadDeleteUndoData(*longCount), EReadError);
    const auto shortContour =
        EditStreamOf(EditBytes().Int32(1).Byte(1).Word16BE(0).Byte(1).Word16BE(3).Bytes());
    EXPECT_THROW(LoadDeleteUndoData(*shortContour), EReadError);
}

TEST(OutlineElementEdits, DeletePointsWithAndWithoutAnUndoStream) {
    for (const bool withUndo : {true, false}) {
        TOutlineElements list(nullptr);
        list.AddPath(EditSquare(0, 0, 100));
        list.AddPath(EditSquare(200, 0, 100));
        TPointSelection selection;
        for (int32_t p = 0; p < 4; ++p) {
            selection.AddSelection(0, p);
        }
        selection.AddSelection(1, 2);
        selection.AddSelection(5, 0); // no such element: skipped
        TMemoryStream undo;
        EditChangeCounter counter;
        list.fOnChange = counter.Handler();
        list.DoDeletePoints(selection, false, 250, withUndo ? &undo : nullptr);
        EXPECT_GE(counter.Count, 1);
        if (withUndo) {
            // The fully deleted path went while the record was written.
            ASSERT_EQ(list.Count(), 1) << withUndo;
            EXPECT_EQ(EditPoints(EditContourAt(list, 0)),
                      (std::vector<TCoordinatePoint>{{200, 0}, {200, 100}, {300, 0}}));
            EXPECT_GT(undo.Size(), 0);
        } else {
            ASSERT_EQ(list.Count(), 2) << withUndo;
            EXPECT_EQ(EditContourAt(list, 0).Count(), 0);
            EXPECT_TRUE(list.Items(0)->IsInvalid());
            EXPECT_EQ(EditContourAt(list, 1).Count(), 3);
            list.DeleteInvalidElements();
            EXPECT_EQ(list.Count(), 1);
        }
    }
}

TEST(OutlineElementEdits, DeletingPointsLeavesTheContoursItDoesNotTouch) {
    // A cubic contour with a lone handle is paired up only where points go: a contour the deletion does
    // not touch is not in its undo record, so it must come out as it was.
    TOutlineElements list(nullptr);
    list.AddPath(Make(kCubic, {{0, 0, true}, {50, 100, false}, {100, 0, true}}));
    list.AddPath(Make(kCubic, {{200, 0, true}, {200, 100, true}, {300, 100, true}, {300, 0, true}}));
    const std::vector<TCoordinatePoint> untouched = EditPoints(EditContourAt(list, 0));
    TPointSelection selection;
    selection.AddSelection(1, 2);
    TMemoryStream undo;
    list.DoDeletePoints(selection, false, 250, &undo);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(EditPoints(EditContourAt(list, 0)), untouched);
    EXPECT_EQ(EditContourAt(list, 1).Count(), 3);
}

// ---------------------------------------------------------------------------------------------------
// Segment edits

TEST(OutlineElementEdits, SegmentEditsStopAtTheFirstPathThatTakesThem) {
    TOutlineElements list(nullptr);
    list.AddComponent();
    list.AddPath(EditSquare(0, 0, 100));
    list.AddPath(EditSquare(200, 0, 100));
    EditChangeCounter counter;
    list.fOnChange = counter.Handler();

    TPointSelection selection;
    selection.AddSelection(7, 7);
    ASSERT_TRUE(list.SplitContourSegmentAtPos({250, 0}, 2, selection));
    EXPECT_EQ(counter.Count, 1);
    ASSERT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.Items(0).ElementIndex, 2);
    const TContour& second = EditContourAt(list, 2);
    EXPECT_EQ(second.Count(), 5);
    EXPECT_EQ(second.Items(selection.Items(0).PointIndex)->Coordinate, (TCoordinatePoint{250, 0}));
    EXPECT_EQ(EditContourAt(list, 1).Count(), 4);

    counter.Count = 0;
    EXPECT_FALSE(list.SplitContourSegmentAtPos({150, 50}, 2, selection));
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_EQ(counter.Count, 0);

    const std::vector<TCoordinatePoint> firstBefore = EditPoints(EditContourAt(list, 1));
    EXPECT_TRUE(list.PerformSegmentMove({0, 50}, {-20, 50}, 2));
    EXPECT_EQ(counter.Count, 1);
    EXPECT_NE(EditPoints(EditContourAt(list, 1)), firstBefore);
    EXPECT_FALSE(list.PerformSegmentMove({150, 50}, {150, 80}, 2));
    EXPECT_EQ(counter.Count, 1);
}

// ---------------------------------------------------------------------------------------------------
// Joining contours at corner starts

TEST(OutlineElementEdits, AddOverlapJoinsTheNearestCornerStartOfTheSameKind) {
    // Joined: the first contour up to its corner start, the second from the point after its corner
    // start round to it, the rest of the first.
    {
        TOutlineElements list(nullptr);
        list.AddPath(EditSquare(0, 0, 100));
        list.AddPath(Make(
            kQuad, {{150, 0, true}, {150, 100, true}, {200, 150, true}, {250, 100, true}, {250, 0, true}}));
        FlagPoint(list, 0, 2, TTrueTypePointFlag::ttpfCornerStart);
        FlagPoint(list, 1, 2, TTrueTypePointFlag::ttpfCornerStart);
        list.AddOverlap();
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(EditPoints(EditContourAt(list, 0)), (std::vector<TCoordinatePoint>{{0, 0},
                                                                                     {0, 100},
                                                                                     {100, 100},
                                                                                     {250, 100},
                                                                                     {250, 0},
                                                                                     {150, 0},
                                                                                     {150, 100},
                                                                                     {200, 150},
                                                                                     {100, 0}}));
        for (const TTrueTypePoint* p : EditContourAt(list, 0)) {
            EXPECT_TRUE(p->Flags.IsEmpty());
        }
    }
    // Two corner starts in one contour only lose their flags.
    {
        TOutlineElements list(nullptr);
        list.AddPath(EditSquare(0, 0, 100));
        list.AddPath(EditSquare(200, 0, 100));
        FlagPoint(list, 0, 1, TTrueTypePointFlag::ttpfCornerStart);
        FlagPoint(list, 0, 2, TTrueTypePointFlag::ttpfCornerStart);
        EditChangeCounter counter;
        list.fOnChange = counter.Handler();
        list.AddOverlap();
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(EditPoints(EditContourAt(list, 0)), EditPoints(*EditSquare(0, 0, 100)));
        EXPECT_TRUE(EditContourAt(list, 0).Items(1)->Flags.IsEmpty());
        EXPECT_TRUE(EditContourAt(list, 0).Items(2)->Flags.IsEmpty());
        EXPECT_EQ(counter.Count, 0);
    }
    // After a quadratic first corner start, a nearer cubic one is passed over, and of the quadratic
    // ones the nearest is joined; the others keep their flags.
    {
        TOutlineElements list(nullptr);
        list.AddPath(EditSquare(0, 0, 100));
        list.AddPath(EditSquare(105, 0, 10, true, kCubic));
        list.AddPath(EditSquare(600, 0, 100));
        list.AddPath(EditSquare(200, 0, 100));
        FlagPoint(list, 0, 3, TTrueTypePointFlag::ttpfCornerStart); // (100, 0)
        FlagPoint(list, 1, 0, TTrueTypePointFlag::ttpfCornerStart); // (105, 0)
        FlagPoint(list, 2, 0, TTrueTypePointFlag::ttpfCornerStart); // (600, 0)
        FlagPoint(list, 3, 0, TTrueTypePointFlag::ttpfCornerStart); // (200, 0)
        list.AddOverlap();
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(EditContourAt(list, 0).Count(), 8);
        EXPECT_EQ(EditContourAt(list, 0).Items(7)->Coordinate, (TCoordinatePoint{200, 0}));
        EXPECT_TRUE(EditContourAt(list, 1).Items(0)->Flags.Contains(TTrueTypePointFlag::ttpfCornerStart));
        EXPECT_EQ(EditContourAt(list, 2).Items(0)->Coordinate, (TCoordinatePoint{600, 0}));
        EXPECT_TRUE(EditContourAt(list, 2).Items(0)->Flags.Contains(TTrueTypePointFlag::ttpfCornerStart));
    }
}

// ---------------------------------------------------------------------------------------------------
// Hollow outlines

TEST(OutlineElementEdits, MakeHollowPairsAGrownCopyWithTheShrunkSource) {
    struct Case {
        int32_t size;
        bool clockwise;
        TDoubleRect grown, shrunk;
    };
    const Case cases[] = {
        {20, true, {-10, -10, 110, 110}, {10, 10, 90, 90}},
        // 5 div 2 = 2 and -5 div 2 = -2: the division truncates toward zero.
        {5, true, {-2, -2, 102, 102}, {2, 2, 98, 98}},
        // A source against the common direction is turned first.
        {20, false, {-10, -10, 110, 110}, {10, 10, 90, 90}},
    };
    for (const Case& c : cases) {
        TOutlineElements list(nullptr);
        list.AddPath(EditSquare(0, 0, 100, c.clockwise));
        TOutlineElement* source = list.Items(0);
        list.AddComponent();
        list.MakeHollow(c.size, c.size);
        ASSERT_EQ(list.Count(), 3) << c.size;
        EXPECT_EQ(list.Items(1), source);
        EXPECT_NE(list.Items(2)->AsComponent(), nullptr);
        ExpectBoxNear(list.Items(0)->VisualBoundingBox(), c.grown, "grown " + std::to_string(c.size));
        ExpectBoxNear(list.Items(1)->VisualBoundingBox(), c.shrunk, "shrunk " + std::to_string(c.size));
        // The grown copy runs clockwise, the common way of quadratic contours; the source the other way.
        EXPECT_LT(EditSignedArea(EditContourAt(list, 0)), 0) << c.size;
        EXPECT_GT(EditSignedArea(EditContourAt(list, 1)), 0) << c.size;
    }
}

// ---------------------------------------------------------------------------------------------------
// Compatible element order

namespace {

struct EditGlyphs {
    TOutlineTestFont font;
    TGlyphContainer* a = nullptr;
    TGlyphContainer* b = nullptr;

    EditGlyphs() {
        a = font.AddGlyph(u"a");
        TOutlineTestFont::AddSquare(a, 0, 0, 100);
        b = font.AddGlyph(u"b");
        TOutlineTestFont::AddSquare(b, 0, 0, 50);
    }
};

TOutlineComponent* AddEditMember(TOutlineElements& list, TGlyphContainer* glyph, double x) {
    TOutlineComponent* component = list.AddComponent();
    component->CompositeMember().SetGlyphAndIndex(glyph);
    component->CompositeMember().Move(x, 0);
    return component;
}

} // namespace

TEST(OutlineElementEdits, MakeCompatibleOrdersComponentsByGlyphAndOffset) {
    EditGlyphs g;
    // Two members of one glyph swapped by their offsets.
    {
        TOutlineElements main(nullptr);
        AddEditMember(main, g.a, 300);
        AddEditMember(main, g.a, 0);
        TOutlineElements list(nullptr);
        TOutlineComponent* atZero = AddEditMember(list, g.a, 0);
        AddEditMember(list, g.a, 300);
        EditChangeCounter counter;
        list.fOnChange = counter.Handler();
        list.PerformMakeCompatible(main);
        EXPECT_GE(counter.Count, 1);
        EXPECT_EQ(list.Items(1), atZero);
        EXPECT_EQ(EditMemberAt(list, 0).offsetX, 300);
    }
    // A surplus component goes; the path after it stays.
    {
        TOutlineElements main(nullptr);
        AddEditMember(main, g.a, 0);
        AddEditMember(main, g.b, 0);
        TOutlineElements list(nullptr);
        AddEditMember(list, g.a, 0);
        AddEditMember(list, g.b, 0);
        AddEditMember(list, g.a, 0);
        list.AddPath(EditSquare(0, 0, 10));
        list.PerformMakeCompatible(main);
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(GetMemberGlyph(&EditMemberAt(list, 0)), g.a);
        EXPECT_EQ(GetMemberGlyph(&EditMemberAt(list, 1)), g.b);
        EXPECT_NE(list.Items(2)->AsPath(), nullptr);
    }
    // A member the list lacks is brought in as a copy, also where the list is shorter than the main
    // list's position of it; one found further on is moved to its place.
    {
        TOutlineElements main(nullptr);
        main.AddPath(EditSquare(0, 0, 10));
        main.AddPath(EditSquare(50, 0, 10));
        AddEditMember(main, g.b, 70);
        AddEditMember(main, g.a, 40);
        TOutlineElements list(nullptr);
        list.AddPath(EditSquare(0, 0, 10));
        list.PerformMakeCompatible(main);
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(GetMemberGlyph(&EditMemberAt(list, 1)), g.b);
        EXPECT_EQ(EditMemberAt(list, 1).offsetX, 70);
        EXPECT_EQ(GetMemberGlyph(&EditMemberAt(list, 2)), g.a);

        TOutlineElements later(nullptr);
        AddEditMember(later, g.a, 40);
        later.AddPath(EditSquare(0, 0, 10));
        TOutlineComponent* b = AddEditMember(later, g.b, 70);
        TOutlineElements main2(nullptr);
        AddEditMember(main2, g.b, 70);
        AddEditMember(main2, g.a, 40);
        later.PerformMakeCompatible(main2);
        EXPECT_EQ(later.Items(0), b);
        EXPECT_EQ(later.Count(), 3);
    }
}

TEST(OutlineElementEdits, MakeCompatibleExchangesContoursAndTakesTheMatchedStartAndDirection) {
    TOutlineElements main(nullptr);
    main.AddPath(EditSquare(0, 0, 100));
    main.AddPath(Make(kQuad, {{500, 0, true}, {500, 200, true}, {600, 200, true}, {600, 0, true}}));
    TOutlineElements list(nullptr);
    // The rectangle first, starting one corner on; the square second, counter-clockwise from the top
    // right.
    list.AddPath(Make(kQuad, {{500, 200, true}, {600, 200, true}, {600, 0, true}, {500, 0, true}}));
    list.AddPath(Make(kQuad, {{100, 100, true}, {0, 100, true}, {0, 0, true}, {100, 0, true}}));
    list.PerformMakeCompatible(main);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(EditPoints(EditContourAt(list, 0)), EditPoints(EditContourAt(main, 0)));
    EXPECT_EQ(EditPoints(EditContourAt(list, 1)), EditPoints(EditContourAt(main, 1)));
}

TEST(OutlineElementEdits, MakeCompatibleGivesTheStartToTheContourItWasMatchedWith) {
    // Beyond the main list's contours a candidate less than twice as far off is exchanged in, so the
    // two contours trade places in each of the six rounds, and the sixth exchange leaves x at the
    // front: x, not the contour it pushed away, takes the start point the comparison found.
    TOutlineElements main(nullptr);
    main.AddPath(EditSquare(-50, -50, 100));
    TOutlineElements list(nullptr);
    list.AddPath(Make(kQuad, {{-55, 55, true}, {55, 55, true}, {55, -55, true}, {-55, -55, true}})); // x
    list.AddPath(EditSquare(-57.5, -57.5, 115));                                                     // y
    TOutlineElement* x = list.Items(0);
    list.PerformMakeCompatible(main);
    ASSERT_EQ(list.Items(0), x);
    EXPECT_EQ(EditPoints(EditContourAt(list, 0)),
              (std::vector<TCoordinatePoint>{{-55, -55}, {-55, 55}, {55, 55}, {55, -55}}));
    EXPECT_EQ(EditPoints(EditContourAt(list, 1)), EditPoints(*EditSquare(-57.5, -57.5, 115)));
}

TEST(OutlineElementEdits, MakeCompatibleWithItselfChangesNothing) {
    TOutlineElements list(nullptr);
    list.AddPath(EditSquare(0, 0, 100));
    list.AddPath(Make(kQuad, {{500, 0, true}, {500, 200, true}, {600, 200, true}, {600, 0, true}}));
    TOutlineElement* first = list.Items(0);
    list.PerformMakeCompatible(list);
    EXPECT_EQ(list.Items(0), first);
    EXPECT_EQ(EditPoints(EditContourAt(list, 0)), EditPoints(*EditSquare(0, 0, 100)));
}

} // namespace QM_UNITY_ID
