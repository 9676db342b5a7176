// Points and contours: cyclic index arithmetic, point ownership, insertion, transformations and the
// two binary forms (contour data stream, contour project stream), including hostile input.

#include "geometry/outline_contours.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using Bytes = std::vector<uint8_t>;

// A point that counts how many of its kind are alive, to see ownership at work.
struct TCountedPoint : TTrueTypePoint {
    // One counter shared by all tests, so each test that checks it exactly sets it to 0 first.
    // Plain TTrueTypePoint objects, such as those made by AddNewPointDouble, do not show up in it.
    static inline int Alive = 0;
    TCountedPoint() { ++Alive; }
    ~TCountedPoint() override { --Alive; }
};

// Point i lies at (10i, 20i) and is on-curve for even i, so a coordinate alone reveals which
// original point it was.
std::unique_ptr<TContour> MakeContour(int n, TBezierCurve kind = TBezierCurve::bcQuadraticTTF) {
    auto c = std::make_unique<TContour>(kind);
    for (int i = 0; i < n; ++i) {
        c->AddNewPointDouble(i * 10.0, i * 20.0, i % 2 == 0);
    }
    return c;
}

// A single quadratic arch: on-curve, off-curve, on-curve. The stream tests write out its bytes by
// hand, so changing a point here means changing those tables too.
std::unique_ptr<TContour> ExampleContour() {
    auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    c->AddNewPointDouble(0, 0, true);
    c->AddNewPointDouble(50, 100, false);
    c->AddNewPointDouble(100, 0, true);
    return c;
}

Bytes LE(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Bytes b;
    for (int i = 0; i < 8; ++i) {
        b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    return b;
}

// Joins header and record pieces in the order given, so an expected stream can be laid out field
// by field.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

Bytes DataBytes(const TContour& c) {
    TBytesStream s;
    c.SaveToStream(s);
    return s.Bytes();
}

Bytes ProjectBytes(const TContour& c) {
    TBytesStream s;
    c.SaveToProjectStream(s);
    return s.Bytes();
}

// The points of a contour as (x, y, on) triples, for whole-contour comparisons.
struct PointRec {
    // The defaulted comparison is exact on both coordinates, with no tolerance, and flags other
    // than on-curve are not part of it.
    double X, Y;
    bool On;
    friend bool operator==(const PointRec&, const PointRec&) = default;
};
std::vector<PointRec> PointsOf(const TContour& c) {
    std::vector<PointRec> r;
    for (const TTrueTypePoint* p : c) {
        r.push_back({p->Coordinate.X, p->Coordinate.Y, p->OnCurve});
    }
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Index arithmetic

TEST(ContourModel, CyclicIndexArithmetic) {
    auto c = MakeContour(5);
    // C++ keeps the sign of the dividend in %, so -1 % 5 is -1; adding 5 and reducing again gives
    // 4. The extreme values check that indices are reduced in 64 bits: INT32_MAX + 1 must give 3
    // and INT64_MIN must give 2.
    struct Case {
        int64_t index;
        int32_t real;
    } cases[] = {{-1, 4},
                 {12, 2},
                 {0, 0},
                 {4, 4},
                 {5, 0},
                 {-5, 0},
                 {-6, 4},
                 {INT32_MIN, static_cast<int32_t>(((int64_t{INT32_MIN} % 5) + 5) % 5)},
                 {int64_t{INT32_MAX} + 1, static_cast<int32_t>((int64_t{INT32_MAX} + 1) % 5)},
                 {INT64_MIN, static_cast<int32_t>(((INT64_MIN % 5) + 5) % 5)},
                 {INT64_MAX, static_cast<int32_t>(INT64_MAX % 5)}};
    for (const Case& k : cases) {
        EXPECT_EQ(c->RealIndex(k.index), k.real) << k.index;
        EXPECT_EQ(c->RealPoint(k.index), c->Items(k.real)) << k.index;
    }
    // The offset is added before reducing: 0 - 7 = -7 becomes 3, and 3 + 4 = 7 becomes 2.
    EXPECT_EQ(c->PointNear(0, -7), c->Items(3));
    EXPECT_EQ(c->PointNear(3, 4), c->Items(2));
    EXPECT_EQ(c->PreviousIndex(0), 4);
    EXPECT_EQ(c->NextIndex(4), 0);
    // Stepping back from INT32_MIN leaves the 32-bit range, so the subtraction has to be done in
    // 64 bits.
    EXPECT_EQ(c->PreviousIndex(INT32_MIN), c->RealIndex(int64_t{INT32_MIN} - 1));
    // Validity is judged without wrapping, so 5 and -1 are refused although the cyclic calls
    // accept them.
    EXPECT_TRUE(c->ValidIndex(4));
    EXPECT_FALSE(c->ValidIndex(5));
    EXPECT_FALSE(c->ValidIndex(-1));

    // Both ends are included and the range may pass the end of the list: from 3 to 1 it visits 3,
    // 4, 0 and 1. The ends are reduced first, so -1 to 6 means 4 to 1 and counts 3 points, not 8.
    EXPECT_EQ(c->NumberOfPointsInRange(2, 2), 1);
    EXPECT_EQ(c->NumberOfPointsInRange(1, 3), 3);
    EXPECT_EQ(c->NumberOfPointsInRange(3, 1), 4);
    EXPECT_EQ(c->NumberOfPointsInRange(-1, 6), 3);
}

TEST(ContourModel, CyclicAccessOnEmptyContourRaisesIndexError) {
    TContour c(TBezierCurve::bcCubicCFF);
    int32_t found = 0;
    // With no points there is nothing to wrap to, and a remainder by zero would be undefined, so
    // each cyclic call has to refuse before computing one.
    EXPECT_THROW(c.RealIndex(0), EArgumentOutOfRangeException);
    EXPECT_THROW(c.RealPoint(3), EArgumentOutOfRangeException);
    EXPECT_THROW(c.PointNear(0, 1), EArgumentOutOfRangeException);
    EXPECT_THROW(c.PreviousIndex(0), EArgumentOutOfRangeException);
    EXPECT_THROW(c.NumberOfPointsInRange(0, 0), EArgumentOutOfRangeException);
    EXPECT_THROW(c.NextNotMarkedForDeletion(0, found), EArgumentOutOfRangeException);
    EXPECT_THROW(c.PointBefore(0), EArgumentOutOfRangeException);
    EXPECT_THROW(c.PointAfter(0), EArgumentOutOfRangeException);
}

TEST(ContourModel, PointBeforeAndAfterWrapOneStepOnly) {
    auto c = MakeContour(4);
    EXPECT_EQ(c->PointBefore(0), c->Items(3));
    EXPECT_EQ(c->PointBefore(2), c->Items(1));
    EXPECT_EQ(c->PointAfter(3), c->Items(0));
    EXPECT_EQ(c->PointAfter(1), c->Items(2));
    // Unlike the cyclic calls, these two take only a real index and wrap just the neighbour. With
    // 4 points, index 4 is therefore an error and not another name for 0.
    EXPECT_THROW(c->PointBefore(4), EArgumentOutOfRangeException);
    EXPECT_THROW(c->PointAfter(-1), EArgumentOutOfRangeException);
}

TEST(ContourModel, SetFirstPointRotatesCyclically) {
    // A non-negative index is reduced by the count, so 7 of 5 selects point 2. The expectation for
    // -3 is that the order stays as it was, not a rotation to point 2.
    struct Case {
        int count;
        int64_t index;
        int first; // original index of the new first point
    } cases[] = {{5, 7, 2},
                 {5, 0, 0},
                 {5, -3, 0},
                 {5, 4, 4},
                 {5, 5, 0},
                 {0, 3, -1},
                 {5, (int64_t{1} << 40) + 3, static_cast<int>(((int64_t{1} << 40) + 3) % 5)}};
    for (const Case& k : cases) {
        auto c = MakeContour(k.count);
        // Keeps the pointers themselves, because rotation must reorder the existing objects rather
        // than copy them. With an empty contour the check below runs zero times, so its first
        // index of -1 is not used.
        std::vector<TTrueTypePoint*> before(c->begin(), c->end());
        c->SetFirstPoint(k.index);
        ASSERT_EQ(c->Count(), k.count);
        for (int i = 0; i < k.count; ++i) {
            EXPECT_EQ(c->Items(i), before[static_cast<size_t>((k.first + i) % k.count)]) << k.index;
        }
    }
}

TEST(ContourModel, NotMarkedForDeletionWalks) {
    auto c = MakeContour(5);
    c->Items(0)->MarkForDeletion();
    // A value no walk below could produce, so a call that forgets to set the result is noticed.
    int32_t found = -99;
    // Past the end: the index found is not reduced.
    ASSERT_TRUE(c->NextNotMarkedForDeletion(4, found));
    // From 4 the walk tries 5, which is the marked point 0, and stops at 6, which is point 1.
    // Callers have to reduce the result before using it as a plain index.
    EXPECT_EQ(found, 6);
    EXPECT_EQ(c->RealPoint(found), c->Items(1));
    c->Items(4)->MarkForDeletion();
    ASSERT_TRUE(c->PreviousNotMarkedForDeletion(0, found));
    // Backwards from 0, index -1 is the marked point 4, so -2 is returned, meaning point 3.
    EXPECT_EQ(found, -2);
    EXPECT_EQ(c->RealPoint(found), c->Items(3));

    // Every other point marked: the walk comes back home.
    for (TTrueTypePoint* p : *c) {
        p->MarkForDeletion();
    }
    // Point 2 is now the only unmarked one. Starting from it, the walk finds no other point and
    // answers false; starting from 3, it can reach it.
    c->Items(2)->Flags.Exclude(TTrueTypePointFlag::ttpfMarkForDeletion);
    EXPECT_FALSE(c->NextNotMarkedForDeletion(2, found));
    EXPECT_FALSE(c->PreviousNotMarkedForDeletion(2, found));
    ASSERT_TRUE(c->NextNotMarkedForDeletion(3, found));
    EXPECT_EQ(c->RealIndex(found), 2);
    // A start at the edge of 32 bits (point 2) still gives an index that reads the right point.
    c->Items(3)->Flags.Exclude(TTrueTypePointFlag::ttpfMarkForDeletion);
    ASSERT_TRUE(c->NextNotMarkedForDeletion(INT32_MAX, found));
    // Only the point is compared, since the successor of INT32_MAX does not fit a 32-bit result.
    EXPECT_EQ(c->RealPoint(found), c->Items(3));
}

// ---------------------------------------------------------------------------------------------------
// Ownership

TEST(ContourModel, OwnedPointsAreFreedExactlyOnce) {
    TCountedPoint::Alive = 0;
    {
        TContour c(TBezierCurve::bcQuadraticTTF);
        for (int i = 0; i < 4; ++i) {
            c.Add(new TCountedPoint);
        }
        // Deleting from an owning contour frees the point, leaving 3. Extracting hands ownership
        // to the caller instead, so the count stays at 3 until the unique_ptr is reset.
        c.Delete(0);
        EXPECT_EQ(TCountedPoint::Alive, 3);
        std::unique_ptr<TTrueTypePoint> extracted(c.ExtractAt(0));
        EXPECT_EQ(TCountedPoint::Alive, 3);
        extracted.reset();
        EXPECT_EQ(TCountedPoint::Alive, 2);
    }
    // Leaving the scope destroyed the contour, which freed the two points it still held. A
    // negative count here would mean a point was freed twice.
    EXPECT_EQ(TCountedPoint::Alive, 0);

    // A non-owning contour leaves its points alone.
    TCountedPoint a, b;
    {
        // The points live on the stack, so a contour that tried to free them would be an error in
        // itself. Deletion, clearing and destruction are each exercised, the last with one point
        // still listed.
        TContour view(TBezierCurve::bcQuadraticTTF);
        view.SetOwnsObjects(false);
        view.Add(&a);
        view.Add(&b);
        view.Delete(0);
        view.Clear();
        view.Add(&a);
    }
    EXPECT_EQ(TCountedPoint::Alive, 2);
}

TEST(ContourModel, AddFromContourMovesThePointObjects) {
    TCountedPoint::Alive = 0;
    {
        TContour target(TBezierCurve::bcQuadraticTTF);
        target.AddNewPointDouble(1, 1, true);
        auto source = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
        TTrueTypePoint* p = new TCountedPoint;
        source->Add(p);
        source->Add(new TCountedPoint);
        target.AddFromContour(*source);
        EXPECT_EQ(target.Count(), 3);
        // The same pointer must reappear after the existing point, which shows that the object was
        // moved and not copied.
        EXPECT_EQ(target.Items(1), p);
        EXPECT_EQ(source->Count(), 0);
        // The emptied source has also given up ownership, so it has to be told to own objects
        // again before it is reused for points it should free.
        EXPECT_FALSE(source->OwnsObjects());
        // Destroying the source must not touch the moved points, which belong to the target by
        // now.
        source.reset();
        EXPECT_EQ(TCountedPoint::Alive, 2);

        // Taking over one's own points changes nothing.
        target.AddFromContour(target);
        EXPECT_EQ(target.Count(), 3);
        EXPECT_TRUE(target.OwnsObjects());
    }
    EXPECT_EQ(TCountedPoint::Alive, 0);
}

TEST(ContourModel, ClearKeepingRoomFreesOnlyOwnedPoints) {
    TCountedPoint::Alive = 0;
    {
        TCountedPoint a, b;
        TContour view(TBezierCurve::bcQuadraticTTF);
        view.SetOwnsObjects(false);
        view.Add(&a);
        view.Add(&b);
        view.ClearKeepingRoom();
        EXPECT_EQ(view.Count(), 0);
        EXPECT_EQ(TCountedPoint::Alive, 2);
        // The cleared contour stays usable, and its ownership setting still applies to points
        // added afterwards.
        view.Add(&b);
        EXPECT_EQ(view.Items(0), &b);
    }
    {
        TContour owner(TBezierCurve::bcQuadraticTTF);
        owner.Add(new TCountedPoint);
        // For an owning contour, keeping the room concerns the list alone; the point objects are
        // freed at once.
        owner.ClearKeepingRoom();
        EXPECT_EQ(owner.Count(), 0);
        EXPECT_EQ(TCountedPoint::Alive, 0);
    }
}

TEST(ContourModel, AssignProjectRecordIsWhatTheProjectStreamReadsBack) {
    // Both kinds are tried, the cubic one open and the quadratic one closed, so a field that was
    // ignored would show up in one of the two rounds.
    for (const bool cubic : {false, true}) {
        auto source =
            std::make_unique<TContour>(cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF);
        source->AddNewPointDouble(0, 0, true);
        source->AddNewPointDouble(50.25, 100, false);
        source->AddNewPointDouble(100, -0.5, true);
        source->SetClosed(!cubic);
        source->Items(1)->Flags.Include(TTrueTypePointFlag::ttpfSelected);
        TContour read(TBezierCurve::bcQuadraticTTF);
        // Starts with the opposite kind and a stale point, so the assignment has to replace both.
        TContour copied(cubic ? TBezierCurve::bcQuadraticTTF : TBezierCurve::bcCubicCFF);
        copied.AddNewPointDouble(9, 9, true);
        TBytesStream in(ProjectBytes(*source));
        read.LoadFromProjectStream(in, 3);
        copied.AssignProjectRecord(*source);
        // Equal bytes compare every field the format stores at once. The selected flag is not
        // among those fields, so it is checked separately at the end.
        EXPECT_EQ(ProjectBytes(copied), ProjectBytes(read));
        EXPECT_EQ(copied.BezierCurve(), read.BezierCurve());
        EXPECT_EQ(copied.Closed(), read.Closed());
        EXPECT_EQ(PointsOf(copied), PointsOf(*source));
        EXPECT_TRUE(copied.Items(1)->Flags.IsEmpty());
    }
}

TEST(ContourModel, AssignMakesAnOwningCopy) {
    TTrueTypePoint a({1, 2}, true, {TTrueTypePointFlag::ttpfSelected});
    TTrueTypePoint b({3, 4}, false);
    TContour source(TBezierCurve::bcCubicCFF);
    // The two points are on the stack, so source must not free them.
    source.SetOwnsObjects(false);
    source.SetClosed(false);
    source.Add(&a);
    source.Add(&b);
    source.RecommendedStartPoint = 7;
    source.RecommendedSwap = true;

    TContour copy(TBezierCurve::bcQuadraticTTF);
    copy.AddNewPointDouble(9, 9, true);
    copy.RecommendedChangeDirection = true;
    copy.Assign(source);
    EXPECT_EQ(copy.BezierCurve(), TBezierCurve::bcCubicCFF);
    EXPECT_FALSE(copy.Closed());
    EXPECT_TRUE(copy.OwnsObjects());
    // The recommendations of source are not carried over, while a recommendation already set on
    // the copy stays in place.
    EXPECT_EQ(copy.RecommendedStartPoint, 0);
    EXPECT_FALSE(copy.RecommendedSwap);
    EXPECT_TRUE(copy.RecommendedChangeDirection);
    EXPECT_EQ(copy.ContourDirectionTmp(), TContourDirection::cdClockwise);
    ASSERT_EQ(copy.Count(), 2);
    // The copy holds new objects, so it can own them while a and b stay with the test. Flags are
    // copied too, which the stream formats do not do.
    EXPECT_NE(copy.Items(0), &a);
    EXPECT_TRUE(copy.Items(0)->IsEqual(a));
    EXPECT_TRUE(copy.Items(0)->Flags == a.Flags);
    EXPECT_TRUE(copy.Items(1)->IsEqual(b));

    // Assigning a contour to itself must not free the points it is copying.
    copy.Assign(copy);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_TRUE(copy.Items(1)->IsEqual(b));
}

TEST(ContourModel, AssignTakingPointsMovesOwnedPointsAndCopiesTheOthers) {
    TCountedPoint::Alive = 0;
    {
        TContour target(TBezierCurve::bcQuadraticTTF);
        target.Add(new TCountedPoint);
        target.RecommendedSwap = true;
        TContour source(TBezierCurve::bcCubicCFF);
        source.SetClosed(false);
        TTrueTypePoint* p = new TCountedPoint;
        source.Add(p);
        source.Add(new TCountedPoint);
        // Three counted points exist before the call. The target's old one is freed and the other
        // two change hands without being copied.
        target.AssignTakingPoints(source);
        // The old point is freed, the two of source are the target's now.
        EXPECT_EQ(TCountedPoint::Alive, 2);
        ASSERT_EQ(target.Count(), 2);
        EXPECT_EQ(target.Items(0), p);
        EXPECT_EQ(target.BezierCurve(), TBezierCurve::bcCubicCFF);
        EXPECT_FALSE(target.Closed());
        EXPECT_TRUE(target.RecommendedSwap);
        EXPECT_EQ(source.Count(), 0);
        // Source ends up empty but still owning, unlike after AddFromContour, so it can take new
        // points of its own straight away.
        EXPECT_TRUE(source.OwnsObjects());

        // Points that source does not own are copied, and stay its owner's.
        TTrueTypePoint a({1, 2}, true, {TTrueTypePointFlag::ttpfSelected});
        TContour view(TBezierCurve::bcQuadraticTTF);
        view.SetOwnsObjects(false);
        view.Add(&a);
        target.AssignTakingPoints(view);
        // The two counted points were replaced and freed. The new one is a plain copy of a, which
        // the counter does not see.
        EXPECT_EQ(TCountedPoint::Alive, 0);
        ASSERT_EQ(target.Count(), 1);
        EXPECT_NE(target.Items(0), &a);
        EXPECT_TRUE(target.Items(0)->IsEqual(a));
        EXPECT_TRUE(target.Items(0)->Flags == a.Flags);
        // Taking from a non-owning contour leaves it filled, because its points were not its own
        // to give away.
        ASSERT_EQ(view.Count(), 1);
        EXPECT_EQ(view.Items(0), &a);

        // Assigning to itself must be caught first, or clearing the target would lose the very
        // points to be taken.
        target.AssignTakingPoints(target);
        EXPECT_EQ(target.Count(), 1);
    }
    EXPECT_EQ(TCountedPoint::Alive, 0);
}

// ---------------------------------------------------------------------------------------------------
// Adding and inserting

TEST(ContourModel, InsertPositions) {
    TContour c(TBezierCurve::bcQuadraticTTF);
    TTrueTypePointFlags flags{TTrueTypePointFlag::ttpfCustom};
    TTrueTypePoint* p0 = c.AddNewCoordinatePoint({0, 0}, true, flags);
    EXPECT_TRUE(p0->Flags == flags);
    c.AddNewPoint(2, 2, false);
    // Inserting at 1 pushes (2, 2) to index 2, so the X values run 0, 1, 2, and the next insertion
    // at 3 equals the count and appends.
    c.InsertNewPointDouble(1, 1, 1, true);
    c.InsertNewOnCurveCoordinatePoint(3, {3, 3}); // at Count: appends
    // The point goes in front of p0, so each later index moves up by one. That is why the point at
    // X = 3 is Items(4) in the next call.
    TTrueTypePoint* before = c.InsertNewCoordinatePointBefore(p0, {-1, -1}, false);
    TTrueTypePoint* after = c.InsertNewCoordinatePointAfter(c.Items(4), {4, 4}, false);
    ASSERT_EQ(c.Count(), 6);
    EXPECT_EQ(c.Items(0), before);
    EXPECT_EQ(c.Items(5), after);
    // The finished X values run from -1 to 4, so each position can be checked with a single
    // formula.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.Items(i)->Coordinate.X, i - 1.0);
    }
    EXPECT_TRUE(c.Items(2)->Flags.IsEmpty());
    EXPECT_TRUE(c.Items(4)->OnCurve);

    // A point that is not in the contour is treated differently by the two calls: inserting before
    // it raises an exception, while inserting after it puts the new point at the front.
    TTrueTypePoint stranger;
    EXPECT_THROW(c.InsertNewCoordinatePointBefore(&stranger, {7, 7}, true), EArgumentOutOfRangeException);
    EXPECT_EQ(c.Count(), 6);
    EXPECT_EQ(c.InsertNewCoordinatePointAfter(&stranger, {8, 8}, true), c.Items(0));
    // Seven points are present by now, so 7 would still append, while 8 and -1 lie outside. The
    // refused calls add nothing.
    EXPECT_THROW(c.InsertNewPointDouble(8, 0, 0, true), EArgumentOutOfRangeException);
    EXPECT_THROW(c.InsertNewPointDouble(-1, 0, 0, true), EArgumentOutOfRangeException);
    EXPECT_EQ(c.Count(), 7);
}

// ---------------------------------------------------------------------------------------------------
// Transformations

TEST(ContourModel, PointTransformUsesTheOriginalCoordinates) {
    TTrueTypePoint p({2, 3}, true);
    p.Transform(10, 20, 2, 3, 0.5, 0.25, true);
    // X becomes 4 + 0.75 + 10 = 14.75 and Y becomes 9 + 1 + 20 = 30. If Y used the new X instead
    // of the old one, it would come out as 36.375.
    EXPECT_DOUBLE_EQ(p.Coordinate.X, 2 * 2 + 0.25 * 3 + 10);
    EXPECT_DOUBLE_EQ(p.Coordinate.Y, 3 * 3 + 0.5 * 2 + 20);
}

TEST(ContourModel, ContourTransformations) {
    auto c = MakeContour(3);
    TCM m;
    InitTranslationMatrix(m, 5, -5);
    ScaleMatrix(m, 2, 3); // scales first, then translates
    c->TransMatrix(m);
    // Each point maps to (2x + 5, 3y - 5): (10, 20) gives (25, 55). Translating before scaling
    // would give (30, 45) instead.
    EXPECT_EQ(PointsOf(*c), (std::vector<PointRec>{{5, -5, true}, {25, 55, false}, {45, 115, true}}));
    c->TransMatrixComplete(m);
    // The matrix is applied a second time on top of the first: 2 * 25 + 5 = 55, and Y becomes 3 *
    // 55 - 5 = 160 before the move adds 0.5.
    EXPECT_EQ(c->Items(1)->Coordinate.X, 55);
    c->MovePoints(-55, 0.5);
    EXPECT_EQ(c->Items(1)->Coordinate.X, 0);
    EXPECT_EQ(c->Items(1)->Coordinate.Y, 55 * 3 - 5 + 0.5);

    TContour r(TBezierCurve::bcQuadraticTTF);
    // Halves go to the even neighbour: 2.5 to 2, -2.5 to -2 and 3.5 to 4. Rounding halves away
    // from zero would give 3 and -3 for the first point.
    r.AddNewPointDouble(2.5, -2.5, true);
    r.AddNewPointDouble(3.5, 0.49, true);
    r.RoundCoordinates();
    EXPECT_EQ(PointsOf(r), (std::vector<PointRec>{{2, -2, true}, {4, 0, true}}));

    TContour d(TBezierCurve::bcQuadraticTTF);
    // 0.125 is exact in binary and so a true tie at two digits, which goes to the even 0.12.
    d.AddNewPointDouble(0.125, 1.23456, true);
    d.RoundCoordinatesEx(2);
    EXPECT_DOUBLE_EQ(d.Items(0)->Coordinate.X, 0.12);
    EXPECT_DOUBLE_EQ(d.Items(0)->Coordinate.Y, 1.23);
    // A negative digit count behaves like 0 here and rounds to whole units: 1.23 becomes 1,
    // whereas rounding to tens would give 0.
    d.RoundCoordinatesEx(-1);
    EXPECT_EQ(d.Items(0)->Coordinate.Y, 1);

    // A coordinate beyond 32 bits cannot be rounded: nothing changes.
    TContour big(TBezierCurve::bcQuadraticTTF);
    big.AddNewPointDouble(1.4, 0, true);
    big.AddNewPointDouble(1e20, 0, true);
    EXPECT_THROW(big.RoundCoordinates(), ERangeError);
    // The first point could have been rounded to 1 but keeps 1.4, so the range has to be checked
    // for all points before any is changed.
    EXPECT_EQ(big.Items(0)->Coordinate.X, 1.4);
}

// ---------------------------------------------------------------------------------------------------
// Streams

TEST(ContourModel, DataStreamBytes) {
    auto c = ExampleContour();
    c->Items(1)->Flags.Include(TTrueTypePointFlag::ttpfSelected); // never stored
    // The header is a two-byte kind, a closed byte and a two-byte count with the high byte first.
    // Each point follows as X, Y and an on-curve byte, 17 bytes in all, with the doubles in the
    // opposite byte order to the count.
    const Bytes expected = Cat({{0x00, 0x00, 0x01, 0x00, 0x03},
                                LE(0),
                                LE(0),
                                {0x01},
                                LE(50),
                                LE(100),
                                {0x00},
                                LE(100),
                                LE(0),
                                {0x01}});
    EXPECT_EQ(DataBytes(*c), expected);

    // Starts with the other kind and open, so both values can only be right if they were read from
    // the stream.
    TContour back(TBezierCurve::bcCubicCFF);
    back.SetClosed(false);
    TBytesStream in(expected);
    back.LoadFromStream(in);
    EXPECT_EQ(back.BezierCurve(), TBezierCurve::bcQuadraticTTF);
    EXPECT_TRUE(back.Closed());
    EXPECT_EQ(PointsOf(back), PointsOf(*c));
    EXPECT_TRUE(back.Items(1)->Flags.IsEmpty());
}

TEST(ContourModel, ProjectStreamBytes) {
    auto c = ExampleContour();
    c->SetClosed(false);
    // Differs from the data stream in two ways: the count takes four bytes, and the on-curve flag
    // is a two-byte word that comes before the coordinates. A header of 7 bytes is followed by 18
    // bytes per point.
    const Bytes expected = Cat({{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03},
                                {0x00, 0x01},
                                LE(0),
                                LE(0),
                                {0x00, 0x00},
                                LE(50),
                                LE(100),
                                {0x00, 0x01},
                                LE(100),
                                LE(0)});
    EXPECT_EQ(ProjectBytes(*c), expected);

    TContour back(TBezierCurve::bcCubicCFF);
    TBytesStream in(expected);
    back.LoadFromProjectStream(in, 3);
    EXPECT_EQ(back.BezierCurve(), TBezierCurve::bcQuadraticTTF);
    EXPECT_FALSE(back.Closed());
    EXPECT_EQ(PointsOf(back), PointsOf(*c));
}

TEST(ContourModel, ProjectStreamOfVersionTwoHasNoClosedByte) {
    // The count follows the kind directly. Read as version 3, the first count byte would be taken
    // for the closed flag and all later fields would shift by one.
    const Bytes v2 = Cat({{0x00, 0x01, 0x00, 0x00, 0x00, 0x01}, {0x00, 0x02}, LE(7), LE(8)});
    TContour c(TBezierCurve::bcQuadraticTTF);
    c.SetClosed(false);
    TBytesStream in(v2);
    c.LoadFromProjectStream(in, 2);
    EXPECT_EQ(c.BezierCurve(), TBezierCurve::bcCubicCFF);
    EXPECT_FALSE(c.Closed());                                       // kept
    EXPECT_EQ(PointsOf(c), (std::vector<PointRec>{{7, 8, false}})); // only the word 1 is on-curve
    // Ending exactly at the last byte shows that neither the missing field nor anything extra was
    // consumed.
    EXPECT_EQ(in.Position(), in.Size());

    // A count of -1 loads as an empty contour instead of failing, and the closed flag in front of
    // it is still applied.
    const Bytes negative = {0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF};
    TBytesStream in2(negative);
    c.LoadFromProjectStream(in2, 5);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_TRUE(c.Closed());
}

TEST(ContourModel, DataStreamReadsAnyNonZeroByteAsTrue) {
    // Both the closed byte and the on-curve byte hold 2 and read as true. In the project stream,
    // an on-curve word of 2 means off-curve, so the two readers cannot share this test.
    const Bytes data = Cat({{0x00, 0x01, 0x02, 0x00, 0x01}, LE(1), LE(2), {0x02}});
    TContour c(TBezierCurve::bcQuadraticTTF);
    c.SetClosed(false);
    TBytesStream in(data);
    c.LoadFromStream(in);
    EXPECT_TRUE(c.Closed());
    EXPECT_EQ(PointsOf(c), (std::vector<PointRec>{{1, 2, true}}));

    // Ending right after the closed byte: the count reads 0.
    TBytesStream shortIn(Bytes{0x00, 0x00, 0x00});
    c.LoadFromStream(shortIn);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(c.Closed());
}

TEST(ContourModel, HostileStreamsRaiseAndLeaveTheContourUnchanged) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        // Names the case in failure messages, since the byte lists are hard to tell apart.
        const char* what;
        Bytes bytes;
        bool project;
    } cases[] = {
        {"data count beyond the bytes", Cat({{0x00, 0x01, 0x00, 0xFF, 0xFF}, LE(1), LE(2), {0x01}}), false},
        {"data record cut short", Cat({{0x00, 0x01, 0x00, 0x00, 0x02}, LE(1), LE(2), {0x01}, LE(3)}), false},
        {"data infinite X", Cat({{0x00, 0x01, 0x00, 0x00, 0x01}, LE(inf), LE(2), {0x01}}), false},
        {"data NaN Y", Cat({{0x00, 0x01, 0x00, 0x00, 0x01}, LE(1), LE(nan), {0x01}}), false},
        {"data without closed byte", Bytes{0x00, 0x01}, false},
        {"project huge count", Cat({{0x00, 0x01, 0x00, 0x7F, 0xFF, 0xFF, 0xFF}, {0x00, 0x01}, LE(1), LE(2)}),
         true},
        {"project record cut short", Cat({{0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}, {0x00, 0x01}, LE(1)}),
         true},
        {"project NaN X", Cat({{0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}, {0x00, 0x01}, LE(nan), LE(2)}),
         true},
        {"project count cut short", Bytes{0x00, 0x01, 0x00, 0x00, 0x00}, true},
    };
    for (const Case& k : cases) {
        // A fresh contour for each case, so that a failed load cannot influence the next one. It
        // is quadratic while the bytes announce a cubic one, which would reveal a kind stored
        // before the rest was checked.
        auto c = ExampleContour();
        c->SetClosed(false);
        const std::vector<PointRec> before = PointsOf(*c);
        TBytesStream in(k.bytes);
        if (k.project) {
            // Version 3 is passed because these byte lists include the closed byte.
            EXPECT_THROW(c->LoadFromProjectStream(in, 3), EReadError) << k.what;
        } else {
            EXPECT_THROW(c->LoadFromStream(in), EReadError) << k.what;
        }
        // A failed load must leave everything as it was, so points and header values have to be
        // read and checked before the contour is changed.
        EXPECT_EQ(PointsOf(*c), before) << k.what;
        EXPECT_EQ(c->BezierCurve(), TBezierCurve::bcQuadraticTTF) << k.what;
        EXPECT_FALSE(c->Closed()) << k.what;
    }
}

TEST(ContourModel, DataStreamRefusesMoreThan65535PointsBeforeWriting) {
    auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    // 65535 is the largest count that fits the 16-bit field. X = i and Y = -i let the last point
    // prove that none was lost or shifted.
    for (int i = 0; i < 65535; ++i) {
        c->AddNewPoint(i, -i, i % 3 != 0);
    }
    TBytesStream ok;
    c->SaveToStream(ok);
    // Five header bytes plus 17 per point, 1114100 in total.
    EXPECT_EQ(ok.Size(), 5 + 65535 * 17);
    TContour back(TBezierCurve::bcCubicCFF);
    // Writing left the position at the end, so it has to be set back before reading.
    ok.SetPosition(0);
    back.LoadFromStream(ok);
    EXPECT_EQ(back.Count(), 65535);
    EXPECT_EQ(back.Items(65534)->Coordinate.Y, -65534);

    // One point more would wrap a 16-bit count to 0, so saving has to refuse it.
    c->AddNewPoint(0, 0, true);
    TBytesStream tooMany;
    EXPECT_THROW(c->SaveToStream(tooMany), EWriteError);
    // Nothing may have been written when the exception is raised, or the caller would be left with
    // a partial record in the stream.
    EXPECT_EQ(tooMany.Size(), 0);
    // The project stream counts in 32 bits.
    TBytesStream project;
    c->SaveToProjectStream(project);
    // The same 65536 points fit here: 7 header bytes plus 18 per point make 1179655.
    EXPECT_EQ(project.Size(), 7 + 65536 * 18);
}

} // namespace QM_UNITY_ID
