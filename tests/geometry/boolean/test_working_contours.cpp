// Working contours of the boolean operations: copying outline contours in and out (judged by fontTools'
// reading of implied on-curve points), sharing of points and contours by reference counts, the time
// budget, equality and the segment cut.

#include "geometry/boolean/working_contours.h"

#include "geometry/contour_measures.h"
#include "geometry/outline_contours.h"
#include "rtl/exceptions.h"
#include "support/processor_time.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Equality is the defaulted member-wise one, so coordinates are compared as exact doubles with no
// tolerance. Expected values in these tests therefore have to be numbers that the code under test
// reproduces to the last bit, such as midpoints of whole numbers.
struct TPt {
    double X;
    double Y;
    bool On;
    friend bool operator==(const TPt&, const TPt&) = default;
    // GoogleTest finds this overload by argument-dependent lookup, so a failed comparison of point
    // lists prints "(50, 100 on)" instead of raw bytes.
    friend void PrintTo(const TPt& p, std::ostream* os) {
        *os << "(" << p.X << ", " << p.Y << (p.On ? " on)" : " off)");
    }
};

std::unique_ptr<TContour> MakeContour(TBezierCurve kind, const std::vector<TPt>& pts) {
    auto c = std::make_unique<TContour>(kind);
    for (const TPt& p : pts) {
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    return c;
}

// Copies the values out, so a list taken before an operation still shows the old state afterwards.
// The overload for working contours yields the same type, which lets both forms be compared with
// one expected list.
std::vector<TPt> PointsOf(const TContour& c) {
    std::vector<TPt> out;
    for (const TTrueTypePoint* p : c) {
        out.push_back({p->Coordinate.X, p->Coordinate.Y, p->OnCurve});
    }
    return out;
}

std::vector<TPt> PointsOf(const TContourMSI& c) {
    std::vector<TPt> out;
    for (const TTrueTypePointMSI* p : c) {
        out.push_back({p->Coordinate.X, p->Coordinate.Y, p->OnCurve});
    }
    return out;
}

// A working contour holding exactly these points (no implied points inserted).
std::unique_ptr<TContourMSI> RawMSI(TBezierCurve kind, const std::vector<TPt>& pts) {
    auto c = std::make_unique<TContourMSI>(kind);
    for (const TPt& p : pts) {
        auto point = std::make_unique<TTrueTypePointMSI>();
        point->Coordinate = {p.X, p.Y};
        point->OnCurve = p.On;
        // The contour takes over the point here and becomes its first holder. The sharing test
        // below builds on that: a point reaches a count of 2 once a second contour holds it as
        // well.
        c->Add(point.release());
    }
    return c;
}

// Tries each start offset k in the first list against the second, so the start point may differ
// but the direction may not. {A, B, C} against {B, C, A} succeeds at k = 1, while {C, B, A} fails
// at all three offsets.
bool CyclicallyEqual(const std::vector<TPt>& a, const std::vector<TPt>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t k = 0; k < a.size(); ++k) {
        bool all = true;
        for (size_t j = 0; j < a.size() && all; ++j) {
            all = a[(k + j) % a.size()] == b[j];
        }
        if (all) {
            return true;
        }
    }
    // Two empty lists skip the loop and count as equal. A non-empty pair that gets here has failed
    // at each offset, so the result is false.
    return a.empty();
}

constexpr auto kQ = TBezierCurve::bcQuadraticTTF;
constexpr auto kC = TBezierCurve::bcCubicCFF;

// Prints, per input contour, the points of fontTools' segment decomposition: on-curve points (implied
// ones included) and the off-curve control points, in contour order.
const char* kImpliedOracle = R"PY(
import sys
from fontTools.pens.basePen import BasePen
from fontTools.pens.pointPen import PointToSegmentPen

class Rec(BasePen):
    def __init__(self):
        super().__init__(None)
        self.pts = []
    def _moveTo(self, p):
        self.pts.append((p, 1))
    def _lineTo(self, p):
        self.pts.append((p, 1))
    def _qCurveToOne(self, c, p):
        self.pts.append((c, 0))
        self.pts.append((p, 1))
    def _closePath(self):
        pass

out = open(sys.argv[2], "w")
for line in open(sys.argv[1]):
    v = [float(x) for x in line.split()[1:]]
    rec = Rec()
    pen = PointToSegmentPen(rec)
    pen.beginPath()
    for i in range(0, len(v), 3):
        pen.addPoint((v[i], v[i + 1]), "qcurve" if v[i + 2] else None)
    pen.endPath()
    pts = rec.pts
    if len(pts) > 1 and pts[-1] == pts[0]:
        pts = pts[:-1]
    out.write(" ".join("%r %r %d" % (p[0], p[1], on) for p, on in pts) + "\n")
)PY";

} // namespace

// Random outlines go two ways: through fontTools, which decomposes them into segments, and through
// Assign, which inserts the implied points. Both point lists must agree up to the start point, and
// AssignTo must then give the input back. The fixed seed keeps the outlines the same from run to
// run.
TEST(ContoursMSI, QuadraticCopyInMakesImpliedPointsAsFontToolsAndCopyOutRestoresOutline) {
    std::mt19937 rng(7);
    std::vector<std::vector<TPt>> inputs;
    std::vector<std::string> lines;
    for (int n = 0; n < 60; ++n) {
        std::vector<TPt> pts;
        // Gives 2 to 9 points. At least two are needed because the start check below reads the
        // second item of the working contour.
        const int count = 2 + static_cast<int>(rng() % 8);
        for (int i = 0; i < count; ++i) {
            // X grows strictly: point i lies between 37i and 37i + 29, and the next one starts at
            // 37i + 37. No two input points coincide, so Assign merges nothing and the point
            // counts can be compared exactly further down.
            pts.push_back({double(i * 37 + rng() % 30), double(rng() % 500) - 250, (rng() % 3) == 0});
        }
        // Hits n = 0, 10, 20, 30, 40 and 50. Such an outline has no on-curve point to start from,
        // so its start has to be an implied midpoint.
        if (n % 10 == 0) {
            for (TPt& p : pts) {
                p.On = false; // wholly implied outlines
            }
        }
        inputs.push_back(pts);
        std::vector<double> values;
        for (const TPt& p : pts) {
            // Each point becomes three numbers, x, y and an on-curve flag of 1 or 0, the layout
            // that the script reads in steps of three and also writes back.
            values.insert(values.end(), {p.X, p.Y, p.On ? 1.0 : 0.0});
        }
        lines.push_back(qm::testing::OracleLine("c", values));
    }
    const std::vector<std::string> expected = qm::testing::RunPythonOracle(kImpliedOracle, lines);
    // The loop below indexes the answers by input number, so a missing answer line has to end the
    // test here.
    ASSERT_EQ(expected.size(), inputs.size());

    for (size_t n = 0; n < inputs.size(); ++n) {
        SCOPED_TRACE(lines[n]);
        auto outline = MakeContour(kQ, inputs[n]);
        // Created as cubic although the outline is quadratic, so the kind check after Assign shows
        // that the kind is taken from the source and not kept.
        TContourMSI work(kC);
        work.Assign(*outline);
        EXPECT_EQ(work.BezierCurve(), kQ);
        EXPECT_EQ(PointsOf(*outline), inputs[n]) << "the source outline is left as it was";

        const std::vector<double> v = qm::testing::OracleNumbers(expected[n]);
        std::vector<TPt> oracle;
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            oracle.push_back({v[i], v[i + 1], v[i + 2] != 0});
        }
        // The comparison is cyclic because Assign may begin at another point than the outline
        // does, for instance at an implied one, while fontTools picks its own start.
        EXPECT_TRUE(CyclicallyEqual(PointsOf(work), oracle));
        // An off-curve start is accepted only when the second point is off-curve too. If the
        // second one were on-curve, the copy should have begun there.
        EXPECT_TRUE(work.Items(0)->OnCurve || !work.Items(1)->OnCurve);
        int virtualCount = 0;
        for (const TTrueTypePointMSI* p : work) {
            // Freshly copied points have the working contour as their single holder, the inserted
            // ones included.
            EXPECT_EQ(p->RefCount, 1);
            if (p->IsVirtual()) {
                EXPECT_TRUE(p->OnCurve);
                ++virtualCount;
            }
        }
        // Taking away the inserted points must leave as many as the source has, so nothing was
        // lost or doubled on the way in.
        EXPECT_EQ(work.Count() - virtualCount, outline->Count());

        // The way back drops the virtual points. Their places stay implied by the controls around
        // them, so the outline is the input again, though possibly rotated to the start that
        // Assign chose.
        TContour back(kC);
        work.AssignTo(back);
        EXPECT_EQ(back.BezierCurve(), kQ);
        EXPECT_TRUE(CyclicallyEqual(PointsOf(back), inputs[n]));
    }
}

TEST(ContoursMSI, CopyInStartsAndMergesAsTheOutlineRequires) {
    // Four control points: alternating virtual on-curve and off-curve, from the middle of the first two.
    auto circle = MakeContour(kQ, {{0, 100, false}, {100, 100, false}, {100, 0, false}, {0, 0, false}});
    TContourMSI work(kQ);
    work.Assign(*circle);
    // Four controls plus the four midpoints between cyclic neighbours make eight points. The start
    // (50, 100) is the middle of (0, 100) and (100, 100), which pushes the first control to the
    // very end.
    ASSERT_EQ(work.Count(), 8);
    EXPECT_EQ(PointsOf(work)[0], (TPt{50, 100, true}));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(work.Items(i)->IsVirtual(), i % 2 == 0);
        EXPECT_EQ(work.Items(i)->OnCurve, i % 2 == 0);
    }
    TContour back(kQ);
    // Without its virtual start the outline begins at (100, 100), and (0, 100) comes last: the
    // same ring, rotated by one point.
    work.AssignTo(back);
    EXPECT_EQ(PointsOf(back),
              (std::vector<TPt>{{100, 100, false}, {100, 0, false}, {0, 0, false}, {0, 100, false}}));

    struct Case {
        TBezierCurve kind;
        std::vector<TPt> in;
        std::vector<TPt> out;
    };
    // The expected lists are compared index by index, so they fix the start as well. With controls
    // (0, 0) and (20, 0) in front, the copy starts at their middle (10, 0) and (0, 0) moves to the
    // end. With an on-curve second point no midpoint is made and the copy starts at that point.
    const std::vector<Case> cases = {
        // The closing point equal to the first is merged.
        {kQ, {{0, 0, true}, {50, 80, false}, {0, 0, true}}, {{0, 0, true}, {50, 80, false}}},
        {kQ,
         {{10, 0, false}, {20, 0, true}, {30, 10, true}},
         {{20, 0, true}, {30, 10, true}, {10, 0, false}}},
        {kQ,
         {{0, 0, false}, {20, 0, false}, {20, 20, true}},
         {{10, 0, true}, {20, 0, false}, {20, 20, true}, {0, 0, false}}},
        // A cubic contour gets no implied points; it starts at an on-curve second point only.
        {kC,
         {{0, 5, false}, {5, 10, false}, {10, 10, true}, {10, 0, false}, {5, -5, false}, {0, 0, true}},
         {{0, 5, false}, {5, 10, false}, {10, 10, true}, {10, 0, false}, {5, -5, false}, {0, 0, true}}},
        {kC,
         {{0, 0, false}, {0, 10, true}, {5, 10, false}, {10, 5, false}, {10, 0, true}, {5, -5, false}},
         {{0, 10, true}, {5, 10, false}, {10, 5, false}, {10, 0, true}, {5, -5, false}, {0, 0, false}}},
    };
    for (const Case& c : cases) {
        auto outline = MakeContour(c.kind, c.in);
        TContourMSI w(kQ);
        w.Assign(*outline);
        EXPECT_EQ(w.BezierCurve(), c.kind);
        EXPECT_EQ(PointsOf(w), c.out);
    }

    // Points that all coincide keep one point rather than vanishing.
    auto dot = MakeContour(kQ, {{5, 5, true}, {5, 5, true}, {5, 5, true}});
    // The contour still holds the eight circle points at this moment, so the single expected point
    // also shows that Assign replaces the old content and does not append to it.
    work.Assign(*dot);
    EXPECT_EQ(PointsOf(work), (std::vector<TPt>{{5, 5, true}}));
}

TEST(ContoursMSI, CopyOutTakesOnlyTheKindOfTheTargetAndKeepsItsClosedFlag) {
    auto work = RawMSI(kC, {{0, 0, true}, {0, 10, false}, {10, 10, false}, {10, 0, true}});
    // This point is on-curve and carries no implied position, yet it must be missing from the
    // copy: the virtual mark alone decides what is left out, not the geometry.
    work->Items(3)->MarkVirtual();
    // The target differs from the source in kind, points and closed flag. Afterwards the kind and
    // the points must be those of the source, while the open state must still be the target's own.
    auto target = MakeContour(kQ, {{1, 1, true}, {2, 2, false}, {3, 1, true}});
    target->SetClosed(false);
    work->AssignTo(*target);
    EXPECT_EQ(target->BezierCurve(), kC);
    EXPECT_FALSE(target->Closed());
    EXPECT_EQ(PointsOf(*target), (std::vector<TPt>{{0, 0, true}, {0, 10, false}, {10, 10, false}}));
    for (const TTrueTypePoint* p : *target) {
        EXPECT_TRUE(p->Flags.IsEmpty());
    }
}

TEST(ContoursMSI, NonFiniteCoordinatesAreRejectedWithoutChange) {
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double v : bad) {
        auto outline = MakeContour(kQ, {{0, 0, true}, {v, 5, false}, {10, 0, true}});
        auto work = RawMSI(kC, {{1, 2, true}});
        // The kind and the single old point are checked after the throw, so the coordinates have
        // to be examined before anything in the working contour is touched.
        EXPECT_THROW(work->Assign(*outline), EArgumentException);
        EXPECT_EQ(work->BezierCurve(), kC);
        EXPECT_EQ(PointsOf(*work), (std::vector<TPt>{{1, 2, true}}));

        TContourMSIList list(0);
        // X is made finite again and the bad value goes into Y, so this half covers the other
        // coordinate. The list must still be empty after the throw, with no partly built contour
        // in it.
        outline->Items(1)->Coordinate = {5, v};
        EXPECT_THROW(list.Add(*outline), EArgumentException);
        EXPECT_EQ(list.Count(), 0);
    }
}

TEST(ContoursMSI, PointsAndContoursLiveWhileAHolderIsLeft) {
    // Points shared by two contours.
    auto a = RawMSI(kQ, {{0, 0, true}, {10, 0, true}, {10, 10, true}});
    auto b = std::make_unique<TContourMSI>(kC);
    // Shares the point objects instead of duplicating them: both contours hold the same pointers,
    // each with a count of 2, and the curve kind is taken over too.
    b->ListCopy(*a);
    EXPECT_EQ(b->BezierCurve(), kQ);
    ASSERT_EQ(b->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b->Items(i), a->Items(i));
        EXPECT_EQ(a->Items(i)->RefCount, 2);
    }
    b->BasicCopy(*b); // onto itself: nothing released
    EXPECT_EQ(b->Items(0)->RefCount, 2);
    // Removes the point from one contour and gives up that contour's hold only. The other contour
    // becomes the last holder, so the object has to stay alive.
    a->Delete(0);
    EXPECT_EQ(b->Items(0)->RefCount, 1);
    EXPECT_EQ(b->Items(0)->Coordinate.X, 0); // still alive (ASan would report a freed point)
    TTrueTypePointMSI* same = b->Items(1);
    b->SetItems(1, same); // replacing a point by itself keeps it
    EXPECT_EQ(same->RefCount, 2);
    // Takes the point out of the contour but leaves its count alone, so the hold passes to the
    // caller. The 2 is made up of this extracted hold and the one in the first contour; destroying
    // that contour brings it down to 1.
    TTrueTypePointMSI* extracted = b->ExtractAt(2);
    EXPECT_EQ(extracted->RefCount, 2) << "extraction does not release";
    a.reset();
    EXPECT_EQ(extracted->RefCount, 1);
    delete extracted; // the extracted reference is the caller's
    b.reset();        // frees the last holders' points; LeakSanitizer checks nothing is left

    // Contours shared by two lists, and by a contour's processed list.
    auto list1 = std::make_unique<TContourMSIList>(0);
    TContourMSIList list2(0);
    auto outline = MakeContour(kQ, {{0, 0, true}, {0, 10, false}, {10, 10, false}, {10, 0, true}});
    // Passing an outline makes the list build a working contour from it. The middle (5, 10) of the
    // two controls is inserted, hence the count of 5 for four outline points further down.
    list1->Add(*outline);
    list1->Add(RawMSI(kQ, {{1, 1, true}}).release());
    // Shares the contours themselves, so both lists return the same pointer and each contour has
    // two holders.
    list2.Append(*list1);
    ASSERT_EQ(list2.Count(), 2);
    EXPECT_EQ(list2.Get(0), list1->Get(0));
    EXPECT_EQ(list1->Get(0)->RefCount, 2);
    // A processed list is a full holder. Contour 0 now has three: the two lists and the processed
    // list of contour 1. Deleting it from the first list brings that to 2.
    list2.Get(1)->TheProcessedContours->Add(list2.Get(0));
    EXPECT_EQ(list2.Get(0)->RefCount, 3);
    list1->Delete(0);
    EXPECT_EQ(list2.Get(0)->RefCount, 2);
    EXPECT_EQ(list2.Get(0)->Count(), 5);
    list1->ListCopy(*list1); // onto itself: nothing released
    EXPECT_EQ(list1->Count(), 1);
    list1.reset();
    EXPECT_EQ(list2.Get(1)->RefCount, 1);
    // Ends the last direct hold on the five-point contour. It lives on through the processed list
    // of the other contour, which has moved to index 0 and is read from there.
    list2.Delete(0);
    EXPECT_EQ(list2.Count(), 1);
    EXPECT_EQ(list2.Get(0)->TheProcessedContours->Get(0)->Count(), 5);
    EXPECT_THROW(list2.Get(1), EArgumentOutOfRangeException);
    EXPECT_THROW(list2.Delete(-1), EArgumentOutOfRangeException);
}

TEST(ContoursMSI, TimeBudgetIsClampedAndSpentWithE8140) {
    // Budgets from 1 to 5000 milliseconds are kept as given. Zero and anything larger become 5000,
    // so no list can run without a limit.
    const std::pair<uint64_t, uint64_t> cases[] = {{0, 5000},    {1, 1},        {4999, 4999},
                                                   {5000, 5000}, {60000, 5000}, {UINT64_MAX, 5000}};
    for (const auto& [given, kept] : cases) {
        EXPECT_EQ(TContourMSIList(given).Timeout(), kept) << given;
    }
    EXPECT_EQ(TContourMSI(kQ).TheProcessedContours->Timeout(), 5000u);

    TContourMSIList generous(0);
    EXPECT_NO_THROW(generous.CheckTimeout());
    // Only the thread's processor time counts: a sleeping thread keeps its budget.
    TContourMSIList resting(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_NO_THROW(resting.CheckTimeout());
    // 20 ms of real work exceed the budget of 10 ms. The sleep of 40 ms before it was longer
    // still, yet it used up nothing.
    qm::testing::SpendProcessorTime(20);
    EXPECT_THROW(resting.CheckTimeout(), Exception);
    TContourMSIList tight(1);
    qm::testing::SpendProcessorTime(20);
    try {
        tight.CheckTimeout();
        FAIL() << "budget of 1 ms not spent after 20 ms of work";
    } catch (const Exception& e) {
        // Compares the name of the class itself, so a descendant of Exception would fail here even
        // though the handler catches it as well.
        EXPECT_EQ(std::string(e.ClassName()), "Exception");
        EXPECT_EQ(e.Message(), u"Operation failed: too many or too complex contours. [Error E8140]");
    }
}

TEST(ContoursMSI, EqualityIgnoresStartAndDirectionButNotCurveFlags) {
    const std::vector<TPt> shape = {{0, 0, true}, {0, 10, false}, {10, 20, true}, {20, 0, true}};
    std::vector<TPt> reversed(shape.rbegin(), shape.rend());
    std::vector<TPt> rotated = {shape[2], shape[3], shape[0], shape[1]};
    std::vector<TPt> flag = shape;
    flag[1].On = true;
    std::vector<TPt> moved = shape;
    // A shift of 1e-6 must break equality, while the 5e-8 used for the next variant must not. The
    // tolerance lies somewhere between the two.
    moved[2].X += 1e-6;
    std::vector<TPt> near = shape;
    near[2].X += 5e-8;
    struct Case {
        std::vector<TPt> other;
        bool equal;
        bool sameDirection;
    };
    const std::vector<Case> cases = {
        {shape, true, true},   {reversed, true, false}, {rotated, true, true},      {flag, false, false},
        {moved, false, false}, {near, true, true},      {{shape[0]}, false, false}, {{}, false, false}};
    auto self = RawMSI(kQ, shape);
    for (const Case& c : cases) {
        auto other = RawMSI(kQ, c.other);
        EXPECT_EQ(self->IsEqual(*other), c.equal);
        EXPECT_EQ(self->IsEqualSameDirection(*other), c.sameDirection);
    }
    // Two contours without points do not count as equal, unlike two empty lists in CyclicallyEqual
    // above.
    EXPECT_FALSE(TContourMSI(kQ).IsEqual(TContourMSI(kQ)));
    // An outline through one place twice: only the second offset holding the other's first point
    // starts the match, reversed.
    const std::vector<TPt> twice = {
        {0, 0, true}, {10, 0, true}, {10, 10, true}, {0, 0, true}, {-10, 0, true}};
    // The first point (0, 0) of this outline sits at offsets 0 and 3 of the other. From 0 the next
    // point is (10, 0) forwards or (-10, 0) backwards, but (10, 10) is wanted. From 3 backwards
    // all five agree, so a search that gave up after offset 0 would miss the match.
    const std::vector<TPt> twiceOther = {twice[3], twice[2], twice[1], twice[0], twice[4]};
    EXPECT_TRUE(RawMSI(kQ, twice)->IsEqual(*RawMSI(kQ, twiceOther)));
    EXPECT_FALSE(RawMSI(kQ, twice)->IsEqualSameDirection(*RawMSI(kQ, twiceOther)));

    // Points at the same place: the contour's own index is passed over, off-curve ones when asked.
    auto dup = RawMSI(kQ, {{0, 0, true}, {5, 5, false}, {0, 0, true}, {5, 5, false}});
    // The point at the given index of the passed contour is looked up in the contour called. Index
    // 2 finds its twin at 0, and index 1 finds 3 only when off-curve points are admitted. Index 4
    // lies past the end and gives -1 instead of an exception.
    EXPECT_EQ(dup->GetIndexOfEqualPoint(*dup, 2, true), 0);
    EXPECT_EQ(dup->GetIndexOfEqualPoint(*dup, 0, true), 2);
    EXPECT_EQ(dup->GetIndexOfEqualPoint(*dup, 1, true), -1);
    EXPECT_EQ(dup->GetIndexOfEqualPoint(*dup, 1, false), 3);
    EXPECT_EQ(dup->GetIndexOfEqualPoint(*dup, 4, false), -1);
    EXPECT_EQ(self->GetIndexOfEqualPoint(*dup, 2, true), 0);
    EXPECT_EQ(self->GetIndexOfEqualPointByPoint(*dup->Items(3)), -1);
}

TEST(ContoursMSI, CrossingLinksAreCountedAndRemovedByIdentity) {
    auto a = RawMSI(kQ, {{0, 0, true}, {10, 0, true}, {10, 10, true}});
    auto b = RawMSI(kQ, {{0, 0, true}, {10, 0, true}});
    a->Items(0)->ConnectToOtherContour(b.get(), b->Items(0));
    a->Items(1)->ConnectToOtherContour(b.get(), b->Items(1));
    a->Items(1)->ConnectToOtherContour(a.get(), a->Items(2));
    // Repeats an existing link. Repeats are stored and counted, which is why three connections
    // with the second contour are expected from only two distinct pairs.
    a->Items(1)->ConnectToOtherContour(b.get(), b->Items(1));
    EXPECT_EQ(a->NumberOfConnectionsWithContour(b.get()), 3);
    // The link from point 1 to point 2 of the same contour counts once, so connecting leaves no
    // link back on the target point.
    EXPECT_EQ(a->NumberOfConnectionsWithContour(a.get()), 1);
    EXPECT_TRUE(a->Items(0)->IsConnectedWithPoint(b->Items(0)));
    EXPECT_FALSE(a->Items(0)->IsConnectedWithPoint(b->Items(1)));
    // Removes both copies of the repeated link in one call. The link to the contour's own third
    // point stays, because links are matched by the point object they lead to.
    a->Items(1)->Unconnect(b->Items(1));
    ASSERT_EQ(a->Items(1)->CrossContourPointList.Count(), 1);
    EXPECT_EQ(a->Items(1)->CrossContourPointList.Get(0)->Point, a->Items(2));
    a->ClearConnections();
    EXPECT_EQ(a->NumberOfConnectionsWithContour(b.get()) + a->NumberOfConnectionsWithContour(a.get()), 0);

    a->FContourDirection = TContourDirection::cdClockwise;
    // Turning the point order around also flips a known direction, so the stored value stays true
    // without a new calculation. A direction not yet calculated remains so.
    a->Reverse();
    EXPECT_EQ(a->FContourDirection, TContourDirection::cdCounterClockwise);
    EXPECT_EQ(PointsOf(*a), (std::vector<TPt>{{10, 10, true}, {10, 0, true}, {0, 0, true}}));
    a->FContourDirection = TContourDirection::cdNotCalculated;
    a->Reverse();
    EXPECT_EQ(a->FContourDirection, TContourDirection::cdNotCalculated);

    // Measures go through the outline form of the same points.
    auto outline = MakeContour(kQ, {{0, 0, true}, {0, 100, false}, {100, 100, true}, {100, 0, true}});
    TContourMSI work(kQ);
    work.Assign(*outline);
    EXPECT_DOUBLE_EQ(work.CalcContourAngle(), CalcContourAngleInternal(*outline));
    EXPECT_DOUBLE_EQ(work.CalcContourLength(), CalcContourLength(*outline));
}

TEST(ContoursMSI, SegmentCutFollowsThePointPattern) {
    using ST = TSegmentType;
    // One cut and its full outcome. The advance is how far GetSegment moves the index passed by
    // reference, first and last are the reported point indices, and the two flags tell which ends
    // are implied midpoints. Trailing points not listed are expected to hold the default
    // coordinate.
    struct Case {
        TBezierCurve kind;
        std::vector<TPt> pts;
        int32_t start;
        ST type;
        int32_t advance;
        int32_t first;
        int32_t last;
        bool vFirst;
        bool vLast;
        int32_t objFirst; // index of the point object at the start, -1 for none
        int32_t objLast;
        std::vector<TCoordinatePoint> points;
    };
    const TPt on0{0, 0, true}, off1{10, 20, false}, off2{30, 20, false}, on3{40, 0, true}, on4{50, 0, true};
    // Between two controls a quadratic piece ends at their middle, here (20, 20) for (10, 20) and
    // (30, 20). It then advances by 1 and names the control as its last index, so the next cut
    // starts at that control and finds the same midpoint as its beginning.
    const std::vector<Case> cases = {
        {kQ, {on0}, 0, ST::stPoint, 1, 0, 0, false, false, 0, -1, {{0, 0}}},
        {kQ, {on0, on3, off1}, 0, ST::stLine, 1, 0, 1, false, false, 0, 1, {{0, 0}, {40, 0}}},
        {kQ, {on0, off1, on3}, 0, ST::stQuadratic, 2, 0, 2, false, false, 0, 2, {{0, 0}, {10, 20}, {40, 0}}},
        {kQ,
         {on0, off1, off2},
         0,
         ST::stQuadratic,
         1,
         0,
         1,
         false,
         true,
         0,
         -1,
         {{0, 0}, {10, 20}, {20, 20}}},
        {kQ,
         {on0, off1, off2, on3},
         1,
         ST::stQuadratic,
         2,
         1,
         3,
         true,
         false,
         -1,
         3,
         {{20, 20}, {30, 20}, {40, 0}}},
        {kQ,
         {off1, off2, on4, off2},
         3,
         ST::stQuadratic,
         1,
         3,
         0,
         true,
         true,
         -1,
         -1,
         {{20, 20}, {10, 20}, {20, 20}}},
        {kC,
         {on0, off1, off2, on3},
         0,
         ST::stCubic,
         3,
         0,
         3,
         false,
         false,
         0,
         3,
         {{0, 0}, {10, 20}, {30, 20}, {40, 0}}},
        // A cubic piece with one control point, an off-curve start and an off-on pair do not cut.
        {kC, {on0, off1, on3, on4}, 0, ST::stUndefined, 1, 0, 0, false, false, 0, -1, {}},
        {kC, {on0, off1, off2, on3}, 1, ST::stUndefined, 1, 1, 0, false, false, -1, -1, {}},
        {kQ, {off1, on3, on4}, 0, ST::stUndefined, 1, 0, 0, false, false, -1, -1, {}},
        // Indices are cyclic: the closing line from the last point back to the first.
        {kQ, {on0, on3, on4}, 5, ST::stLine, 1, 2, 0, false, false, 2, 0, {{50, 0}, {0, 0}}},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(n);
        const Case& c = cases[n];
        auto w = RawMSI(c.kind, c.pts);
        int32_t i = c.start;
        const TContourMSISegment s = w->GetSegment(i);
        EXPECT_EQ(s.SegmentType, c.type);
        // The index is moved without being wrapped: from 5 in a contour of three points it goes to
        // 6, while the segment reports the wrapped indices 2 and 0.
        EXPECT_EQ(i - c.start, c.advance);
        EXPECT_EQ(s.FirstIndex, c.first);
        EXPECT_EQ(s.LastIndex, c.last);
        EXPECT_EQ(s.Source, w.get());
        EXPECT_EQ(s.VirtualPoints.Contains(TVirtualPoint::vpFirst), c.vFirst);
        EXPECT_EQ(s.VirtualPoints.Contains(TVirtualPoint::vpLast), c.vLast);
        // An implied end has no point object, so the pointer is null there and the coordinate can
        // be had only through the point getters.
        EXPECT_EQ(s.PointMSIFirst, c.objFirst < 0 ? nullptr : w->Items(c.objFirst));
        EXPECT_EQ(s.PointMSILast, c.objLast < 0 ? nullptr : w->Items(c.objLast));
        const TCoordinatePoint got[] = {s.GetPoint1(), s.GetPoint2(), s.GetPoint3(), s.GetPoint4()};
        for (size_t k = 0; k < 4; ++k) {
            const TCoordinatePoint want = k < c.points.size() ? c.points[k] : TCoordinatePoint{};
            EXPECT_EQ(got[k], want) << k;
        }
        if (!c.points.empty()) {
            EXPECT_EQ(s.LastPoint(), c.points.back());
        }
    }

    TContourMSI empty(kQ);
    // GetSegment advances its argument, so it needs a variable and not a literal. An empty contour
    // has no index to wrap to and raises the range error.
    int32_t zero = 0;
    EXPECT_THROW(empty.GetSegment(zero), EArgumentOutOfRangeException);
}

TEST(ContoursMSI, SegmentWalkAndNeighbours) {
    // A cubic contour whose middle piece lacks a control point: the walk passes over it and ends.
    auto w = RawMSI(kC, {{0, 0, true},
                         {0, 10, false},
                         {10, 10, false},
                         {10, 0, true},
                         {15, 5, false},
                         {20, 0, true},
                         {20, -10, true}});
    std::vector<std::pair<TSegmentType, int32_t>> seen;
    // The cuts at 3 and 4 are undefined and do not reach the callback; the walk goes on one point
    // at a time until the line at 5. The data pointer is handed through unchanged, and setting
    // stop on the third call ends the walk.
    w->IterateSegments(
        [&](const TContourMSISegment& s, void* data, bool& stop) {
            EXPECT_EQ(data, w.get());
            seen.emplace_back(s.SegmentType, s.FirstIndex);
            stop = seen.size() == 3;
        },
        w.get());
    EXPECT_EQ(seen, (std::vector<std::pair<TSegmentType, int32_t>>{
                        {TSegmentType::stCubic, 0}, {TSegmentType::stLine, 5}, {TSegmentType::stLine, 6}}));

    const TContourMSISegment cubic = w->GetSegmentAt(0);
    // Stepping back from index 0 wraps to 6, the line that closes the contour.
    EXPECT_EQ(cubic.GetPrevSegment().FirstIndex, 6);
    const TContourMSISegment next = cubic.GetNextSegment(); // index 3 does not cut; 4 neither
    EXPECT_EQ(next.SegmentType, TSegmentType::stUndefined);
    // Negative indices wrap too: -2 in seven points is 5.
    EXPECT_EQ(w->GetSegmentAt(-2).FirstIndex, 5);
    // Looking back from 5 tries 4, 3 and 2, none of which starts a segment. The cubic at 0 lies
    // further back than that search goes, so the result is undefined instead of the cubic.
    EXPECT_EQ(w->GetSegmentAt(5).GetPrevSegment().SegmentType, TSegmentType::stUndefined)
        << "three undefined cuts back";
    EXPECT_EQ(w->GetSegmentAt(6).GetNextSegment().FirstIndex, 0);
    EXPECT_EQ(w->GetSegmentAt(6).GetPrevSegment().FirstIndex, 5);

    EXPECT_EQ(cubic.ToBezierRecCubic().PointD, (TCoordinatePoint{10, 0}));
    EXPECT_EQ(cubic.PointBeforeLast(), (TCoordinatePoint{10, 10}));
    EXPECT_EQ(w->GetSegmentAt(5).ToLine(), LineDouble(20, 0, 20, -10));
    // The cubic ends at (10, 0), and a distance of 1e-8 still counts as that point. At the other
    // end 1e-3 is already too far from (0, 0).
    EXPECT_TRUE(cubic.PointIsLast({10, 1e-8}));
    EXPECT_FALSE(cubic.PointIsFirst({0, 1e-3}));
    try {
        (void)cubic.ToBezierRecQuadratic();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Wrong bezier curver type");
    }
    // A line does not convert to a cubic record; the conversion throws just as it does for the
    // cubic asked for its quadratic form above.
    EXPECT_THROW((void)w->GetSegmentAt(5).ToBezierRecCubic(), Exception);
}

} // namespace QM_UNITY_ID
