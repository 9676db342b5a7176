// Cutting contours along a line: the pieces of filled regions judged by fontTools' AreaPen (signed
// areas and their sum), contours the line misses or only enters, overlapping contours, the failure
// paths that must hand the outline back, and degenerate inputs that once kept the cut walking for
// seconds.

#include "geometry/boolean/knife_cut.h"

#include "geometry/boolean/combiner.h"
#include "geometry/contour_direction.h"
#include "geometry/contour_matching.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "rtl/exceptions.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

struct CutPt {
    double X;
    double Y;
    // Defaults to on-curve, so straight-sided contours are written as bare coordinate pairs and
    // only control points spell out false.
    bool On = true;
};

// Builds a contour from the points in the order given, hands it to the list and returns a pointer
// to it. The list owns the contour, so the pointer is good only while the list keeps it.
TContour* CutAdd(TOutlineContours& aList, const std::vector<CutPt>& pts,
                 TBezierCurve kind = TBezierCurve::bcQuadraticTTF) {
    auto c = std::make_unique<TContour>(kind);
    for (const CutPt& p : pts) {
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    // Taken before the move, since afterwards c holds null.
    TContour* raw = c.get();
    aList.Add(std::move(c));
    return raw;
}

// Clockwise squares (y up).
const std::vector<CutPt> kCutSquare = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
// Runs counterclockwise, opposite to kCutSquare, so its signed area is +2500 against the square's
// -10000. Used together they sum to -7500, the ink of a square with a hole.
const std::vector<CutPt> kCutHole = {{25, 25}, {75, 25}, {75, 75}, {25, 75}};
// A clockwise circle of radius 50 around (50, 50) made of four cubic arcs: each on-curve point is
// followed by two control points lying 27.6 units from the arc's ends. The last two control points
// lead back to the first point, which is not repeated.
const std::vector<CutPt> kCutCircle = {
    {0, 50},   {0, 77.6, false},   {22.4, 100, false}, {50, 100}, {77.6, 100, false}, {100, 77.6, false},
    {100, 50}, {100, 22.4, false}, {77.6, 0, false},   {50, 0},   {22.4, 0, false},   {0, 22.4, false}};

// Flattens a contour into one line of oracle input: a tag for the curve type, then x, y and an
// on-curve flag for each point. An on-curve point at (0, 50) adds 0, 50, 1. The tag comes from the
// contour itself, so a piece with the wrong curve type would be measured as that type.
std::string CutOracleLine(const TContour& c) {
    std::vector<double> values;
    for (const TTrueTypePoint* p : c) {
        values.insert(values.end(), {p->Coordinate.X, p->Coordinate.Y, p->OnCurve ? 1.0 : 0.0});
    }
    return qm::testing::OracleLine(c.BezierCurve() == TBezierCurve::bcQuadraticTTF ? "q" : "c", values);
}

TLineDouble CutLine(double x1, double y1, double x2, double y2) {
    return LineDouble(x1, y1, x2, y2);
}

} // namespace

// Works in two passes. The first cuts every case and gathers the oracle input; the second walks
// the answers in the same order and checks them against the pieces still held by the managers.
TEST(ContoursMsiCuttingTest, LineThroughRegionsGivesPiecesOfTheSameArea) {
    struct Case {
        const char* Name;
        std::vector<std::vector<CutPt>> Contours;
        TBezierCurve Kind;
        TLineDouble Line;
        int32_t PiecePoints;            // of each piece; 0: not checked
        std::vector<double> PieceAreas; // ascending; empty: not checked
    };
    // The slanted line rises by half its run, so it crosses the square's sides at (0, 15) and
    // (100, 65). The part below has area (15 + 65) / 2 * 100 = 4000 and the part above 6000;
    // clockwise contours make both negative, hence -6000 before -4000 in ascending order. With the
    // hole, each half keeps 7500 / 2 = 3750 and has eight corners: four from the outer square and
    // four from the notch left by the hole.
    const std::vector<Case> cases = {
        {"square", {kCutSquare}, TBezierCurve::bcQuadraticTTF, CutLine(-10, 50, 110, 50), 4, {-5000, -5000}},
        {"square, slanted line",
         {kCutSquare},
         TBezierCurve::bcQuadraticTTF,
         CutLine(-10, 10, 110, 70),
         4,
         {-6000, -4000}},
        {"square with a hole",
         {kCutSquare, kCutHole},
         TBezierCurve::bcQuadraticTTF,
         CutLine(110, 50, -10, 50),
         8,
         {-3750, -3750}},
        {"two squares apart",
         {kCutSquare, {{200, 0}, {200, 100}, {300, 100}, {300, 0}}},
         TBezierCurve::bcQuadraticTTF,
         CutLine(-10, 50, 310, 50),
         4,
         {-5000, -5000, -5000, -5000}},
        {"cubic circle", {kCutCircle}, TBezierCurve::bcCubicCFF, CutLine(-10, 60, 110, 60), 0, {}},
    };
    // Sources and pieces of every case go to fontTools in one run: source lines first, then pieces.
    std::vector<std::unique_ptr<TOutlineContours>> sources;
    std::vector<std::unique_ptr<TContourMSIManager>> managers;
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto source = std::make_unique<TOutlineContours>();
        for (const auto& pts : c.Contours) {
            CutAdd(*source, pts, c.Kind);
        }
        auto manager = std::make_unique<TContourMSIManager>(c.Kind, 0);
        // A non-fatal check, so one failing case does not stop the others from being queued and
        // measured.
        EXPECT_EQ(manager->CutThroughContours(*source, c.Line), TCutThroughResult::ccrCutPerformed);
        // Written out after the cut, so the areas compared later are those of the source as the
        // cut left it.
        for (const TContour* contour : *source) {
            lines.push_back(CutOracleLine(*contour));
        }
        for (const TContour* piece : manager->OutlineContours) {
            lines.push_back(CutOracleLine(*piece));
        }
        sources.push_back(std::move(source));
        managers.push_back(std::move(manager));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(qm::testing::kContourAreaOracle, lines);
    // Must hold before the second pass, which indexes the answers without further bounds checks.
    ASSERT_EQ(out.size(), lines.size());
    // Runs on across all cases. Each case has to consume exactly one answer per source contour and
    // then one per piece, or every later case would read areas belonging to something else.
    std::size_t next = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.Name);
        const TOutlineContours& pieces = managers[k]->OutlineContours;
        double sourceSum = 0;
        for (int32_t i = 0; i < sources[k]->Count(); ++i) {
            sourceSum += std::stod(out[next++]);
        }
        std::vector<double> areas;
        for (int32_t i = 0; i < pieces.Count(); ++i) {
            areas.push_back(std::stod(out[next++]));
        }
        // With no areas listed, two pieces are expected, as for the circle. The check is fatal
        // because the final loop indexes areas by the length of PieceAreas.
        ASSERT_EQ(pieces.Count(), c.PieceAreas.empty() ? 2 : static_cast<int32_t>(c.PieceAreas.size()));
        double piecesSum = 0;
        for (double a : areas) {
            piecesSum += a;
        }
        // Signed areas are summed, so holes subtract on the source side. For the square with a
        // hole, -10000 + 2500 has to match -3750 - 3750.
        EXPECT_NEAR(piecesSum, sourceSum, 0.05);
        for (int32_t i = 0; i < pieces.Count(); ++i) {
            const TContour& piece = *pieces.Items(i);
            EXPECT_EQ(piece.BezierCurve(), c.Kind);
            // Each piece runs the way of the region it came from, is no sliver, and does not repeat its
            // first point at its end.
            EXPECT_LT(areas[static_cast<std::size_t>(i)], -0.2 * std::abs(sourceSum) / pieces.Count());
            EXPECT_FALSE(TCoordinatePoint::IsEqual(piece.Items(0)->Coordinate,
                                                   piece.Items(piece.Count() - 1)->Coordinate));
            if (c.PiecePoints > 0) {
                EXPECT_EQ(piece.Count(), c.PiecePoints);
            }
        }
        // Sorting has to wait until the loop above is done, because there areas[i] still belongs
        // to piece i. Afterwards the order in which the cut delivers its pieces no longer matters.
        std::sort(areas.begin(), areas.end());
        for (std::size_t a = 0; a < c.PieceAreas.size(); ++a) {
            EXPECT_NEAR(areas[a], c.PieceAreas[a], 1e-6);
        }
    }
}

// A line that enters the square without leaving it still reports ccrCutPerformed, although just
// one contour comes back. The result therefore does not tell whether anything was divided; the
// number of contours does.
TEST(ContoursMsiCuttingTest, ContoursTheLineMissesOrOnlyEntersComeBackWhole) {
    struct Case {
        const char* Name;
        TLineDouble Line;
        TCutThroughResult Result;
    };
    // The second line enters at (0, 50) and stops in the middle; the third starts in the middle
    // and leaves through the top at (50, 100). Each crosses the outline once, which is not enough
    // to separate a piece.
    const std::vector<Case> cases = {
        {"missed", CutLine(-10, 150, 110, 150), TCutThroughResult::ccrNoIntersection},
        {"ends inside", CutLine(-10, 50, 50, 50), TCutThroughResult::ccrCutPerformed},
        {"starts inside", CutLine(50, 50, 50, 150), TCutThroughResult::ccrCutPerformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TOutlineContours source;
        TContour* square = CutAdd(source, kCutSquare);
        // A redundant point on the left edge is cleaned away.
        square->InsertNewPointDouble(1, 0, 30, true);
        TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
        EXPECT_EQ(manager.CutThroughContours(source, c.Line), c.Result);
        ASSERT_EQ(manager.OutlineContours.Count(), 1);
        TOutlineContours expected;
        // Compared with a newly built four-point square rather than the source, which was given a
        // fifth point at (0, 30).
        EXPECT_TRUE(Equals(*manager.OutlineContours.Items(0), *CutAdd(expected, kCutSquare)))
            << qm::testing::OracleLine("got",
                                       {static_cast<double>(manager.OutlineContours.Items(0)->Count())});
    }
}

TEST(ContoursMsiCuttingTest, OverlappingContoursAreNotCut) {
    TOutlineContours source;
    CutAdd(source, kCutSquare);
    // Shares the area from x 50 to 100 and y 20 to 80 with the first square, and the line runs
    // through that shared part.
    CutAdd(source, {{50, 20}, {50, 80}, {150, 80}, {150, 20}});
    TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
    EXPECT_EQ(manager.CutThroughContours(source, CutLine(-10, 50, 160, 50)),
              TCutThroughResult::ccrOverlappingContours);
    // Here the manager holds nothing, unlike after ccrInternalFailure, where it holds the
    // contours. A caller that gets this result has to go on with its own source.
    EXPECT_EQ(manager.OutlineContours.Count(), 0);
    EXPECT_EQ(source.Count(), 2);
}

// For a single contour the result is a bool, and true also covers a line that misses: the contour
// is then handed back whole.
TEST(ContoursMsiCuttingTest, SingleContour) {
    TOutlineContours holder;
    TContour* square = CutAdd(holder, kCutSquare);
    {
        TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
        EXPECT_TRUE(manager.CutThroughContour(*square, CutLine(-10, 150, 110, 150)));
        ASSERT_EQ(manager.OutlineContours.Count(), 1);
        EXPECT_TRUE(Equals(*manager.OutlineContours.Items(0), *square));
    }
    {
        TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
        EXPECT_TRUE(manager.CutThroughContour(*square, CutLine(50, -10, 50, 110)));
        EXPECT_EQ(manager.OutlineContours.Count(), 2);
    }
    // The line passes exactly through this lone point, yet there is no area to divide, so the call
    // returns false and delivers nothing.
    TContour* dot = CutAdd(holder, {{5, 5}});
    TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
    EXPECT_FALSE(manager.CutThroughContour(*dot, CutLine(0, 0, 10, 10)));
    EXPECT_EQ(manager.OutlineContours.Count(), 0);
}

TEST(ContoursMsiCuttingTest, FailuresKeepTheOutline) {
    {
        TOutlineContours source;
        CutAdd(source, kCutSquare);
        // The NaN coordinate makes the whole cut fail, so the valid square beside it comes back
        // undivided too, even though the line crosses it.
        CutAdd(source, {{200, 0}, {200, std::numeric_limits<double>::quiet_NaN()}, {300, 100}});
        TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
        EXPECT_EQ(manager.CutThroughContours(source, CutLine(-10, 50, 310, 50)),
                  TCutThroughResult::ccrInternalFailure);
        ASSERT_EQ(manager.OutlineContours.Count(), 2);
        EXPECT_TRUE(Equals(*manager.OutlineContours.Items(0), *source.Items(0)));
        // Only the number of points is compared, since NaN is unequal even to itself.
        EXPECT_EQ(manager.OutlineContours.Items(1)->Count(), 3);
    }
    {
        TOutlineContours source;
        CutAdd(source, kCutSquare);
        // A cubic contour in a source given to a quadratic manager. Mixed curve types are reported
        // by an exception, not by a result value.
        CutAdd(source, kCutCircle, TBezierCurve::bcCubicCFF);
        // Declared outside the try block so that its contours can still be inspected after the
        // throw.
        TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
        try {
            manager.CutThroughContours(source, CutLine(-10, 50, 110, 50));
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), std::u16string(SMSICubicWithQuadratic));
        }
        EXPECT_EQ(manager.OutlineContours.Count(), 0);
    }
    TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
    TOutlineContours empty;
    EXPECT_EQ(manager.CutThroughContours(empty, CutLine(0, 0, 1, 1)), TCutThroughResult::ccrNoIntersection);
}

// Inputs found by fuzzing: lines along contour edges or ending where contours collapse to one point,
// whose piece walks went round the same few points until the piece was given up, and a line of no
// length. Each must finish well within a budget of a quarter second and leave only closed, finite pieces.
TEST(ContoursMsiCuttingTest, DegenerateCutsFinishWithinTheBudget) {
    struct Case {
        const char* Name;
        std::vector<std::vector<CutPt>> Contours;
        TLineDouble Line;
        bool Unchanged; // every contour comes back as it was, and nothing counts as cut
    };
    const std::vector<Case> cases = {
        {"line ending where contours collapse to a point",
         {{{0, 0, false},
           {0.75, -0.125},
           {0.75, -16.625},
           {3952, 3951.375},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false}},
          {{0, 0, false}, {0, 0, false}, {0, 0, false}},
          {{0, 0, false}, {0, 0, false}, {0, 0, false}},
          {{-31.125, -0.125}}},
         CutLine(31.875, 0, 0, 0),
         false},
        {"line along a flat curve",
         {{{0, 0, false}, {1.875, 0, false}, {1.25, 0, false}, {-0.125, 31.875, false}}},
         CutLine(8, 0, 0, 0),
         false},
        {"line along repeated flat curves",
         {{{456.25, 0, false},
           {0.75, 1856, false},
           {2, 0},
           {-352, 3904, false},
           {160, 0, false},
           {15.25, 0, false},
           {-352, 3904, false},
           {160, 0, false},
           {15.25, 0, false}}},
         CutLine(2400, 0, 0, 0),
         false},
        {"line of no length on a contour's points",
         {{{0, 0, false},
           {0, 0, false},
           {1152, 0, false},
           {0, -1824, false},
           {0, 0, false},
           {0, 32, false},
           {160, 0.625, false},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false},
           {0, 0, false},
           {0, -896, false},
           {0, 0, false}}},
         CutLine(0, 0, 0, 0),
         true},
        {"line of no length inside a square",
         {{{0, 0}, {0, 30}, {0, 100}, {100, 100}, {100, 0}}},
         CutLine(50, 50, 50, 50),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TOutlineContours source;
        // A second copy that is never passed to the cut, kept as the reference because the cut may
        // clean the points of source.
        TOutlineContours original;
        for (const auto& pts : c.Contours) {
            CutAdd(source, pts);
            CutAdd(original, pts);
        }
        // The budget is in milliseconds: 250 is the quarter second named above.
        TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 250);
        TCutThroughResult r = TCutThroughResult::ccrInternalFailure;
        ASSERT_NO_THROW(r = manager.CutThroughContours(source, c.Line));
        const TOutlineContours& pieces = manager.OutlineContours;
        if (c.Unchanged) {
            EXPECT_EQ(r, TCutThroughResult::ccrNoIntersection);
            ASSERT_EQ(pieces.Count(), original.Count());
            for (int32_t i = 0; i < pieces.Count(); ++i) {
                EXPECT_TRUE(Equals(*pieces.Items(i), *original.Items(i)));
                // Checks the input as well as the output. The redundant point at (0, 30) in the
                // last case has to survive in both, whereas a line of real length that misses the
                // square has such a point removed from the result.
                EXPECT_TRUE(Equals(*source.Items(i), *original.Items(i)));
            }
            continue;
        }
        // Either the pieces hold the ink of the (cleaned) source, or the cut gave up and the source
        // comes back whole: a degenerate cut never loses the outline.
        double sourceArea = 0;
        double piecesArea = 0;
        for (const TContour* contour : source) {
            sourceArea += CalcContourArea(*contour);
        }
        for (const TContour* piece : pieces) {
            piecesArea += CalcContourArea(*piece);
        }
        // Giving up is an accepted outcome, provided that every contour is handed back equal to
        // the source. The area checks below apply only to cuts that went through.
        if (r == TCutThroughResult::ccrInternalFailure) {
            ASSERT_EQ(pieces.Count(), source.Count());
            for (int32_t i = 0; i < pieces.Count(); ++i) {
                EXPECT_TRUE(Equals(*pieces.Items(i), *source.Items(i)));
            }
            continue;
        }
        // Absolute values are compared, so the overall direction does not matter here. The
        // tolerance is a thousandth of the area but at least 1: an area of 10000 allows 10, an
        // area of 500 allows 1.
        EXPECT_NEAR(std::fabs(piecesArea), std::fabs(sourceArea),
                    std::max(1.0, std::fabs(sourceArea) * 1e-3));
        for (const TContour* piece : pieces) {
            // Fewer than three points cannot enclose an area.
            EXPECT_GE(piece->Count(), 3);
            for (const TTrueTypePoint* p : *piece) {
                EXPECT_TRUE(std::isfinite(p->Coordinate.X) && std::isfinite(p->Coordinate.Y));
            }
        }
    }
    // One contour cut by a line of no length comes back as it was.
    TOutlineContours holder;
    TContour* square = CutAdd(holder, {{0, 0}, {0, 30}, {0, 100}, {100, 100}, {100, 0}});
    TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 1000);
    EXPECT_TRUE(manager.CutThroughContour(*square, CutLine(50, 50, 50, 50)));
    ASSERT_EQ(manager.OutlineContours.Count(), 1);
    EXPECT_TRUE(Equals(*manager.OutlineContours.Items(0), *square));
    // The comparison above would also pass if both contours had lost the redundant point, so the
    // count pins the argument itself to its five points.
    EXPECT_EQ(square->Count(), 5);
}

} // namespace QM_UNITY_ID
