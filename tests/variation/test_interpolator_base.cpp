// The interpolator driver: which masters it visits, in which order, and the region each one gets from
// the masters around it.

#include "variation/interpolator_base.h"

#include "fontdata/records/var_tuples.h"
#include "variation/base_layers.h"
#include "variation/variable_font_subsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// One recorded AddMasterDeltas call. The start and end values are copied out of the tuples, so the
// checks can read them after Prepare has returned. The master is kept as a plain pointer and
// compared by identity; the fixture owns it.
struct TRecordedRegion {
    const TBaseLayer* fMaster;
    std::vector<double> fStart;
    std::vector<double> fEnd;
};

// Collects the given masters in order and records every header it is asked to add.
class RegionRecordingInterpolator : public TGlyphLayerInterpolatorBase {
public:
    // The default master and the collected list are separate arguments, and nothing here adds the
    // default to the list. A test can therefore name a default that takes no part in the region
    // search.
    RegionRecordingInterpolator(std::vector<TFontMaster*> aCollected, TFontMaster* aDefault)
        : TGlyphLayerInterpolatorBase(nullptr), fCollected(std::move(aCollected)), fDefault(aDefault) {}

    TFontMaster* GetDefaultMaster() override { return fDefault; }
    void AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                         const TVarTuple& aEndTuple) override {
        fRegions.push_back({aMaster, aStartTuple.Vector(), aEndTuple.Vector()});
    }
    void CollectMasters() override {
        // List order is kept, because it decides the visiting order of masters at equal distance.
        for (TFontMaster* master : fCollected) {
            fMasters->Add(master);
        }
    }
    // Counts the calls, so a test can show that Prepare reaches this step once even when no region
    // was recorded.
    void CombineHeaders() override { ++fCombineCalls; }

    std::vector<TFontMaster*> fCollected;
    TFontMaster* fDefault;
    std::vector<TRecordedRegion> fRegions;
    int fCombineCalls = 0;
};

class InterpolatorBaseTest : public ::testing::Test {
protected:
    // Builds a master at the given location, one value per axis. The pointer stays valid while
    // fOwned grows, because growing moves the unique_ptr and not the master, and it dangles once
    // fOwned is cleared.
    TFontMaster* Master(std::initializer_list<double> aTuple) {
        fOwned.push_back(std::make_unique<TFontMaster>(nullptr));
        for (double v : aTuple) {
            fOwned.back()->Tuple()->Add(v);
        }
        return fOwned.back().get();
    }

    std::vector<std::unique_ptr<TFontMaster>> fOwned;
};

} // namespace

TEST_F(InterpolatorBaseTest, IntermediateMasterOnOneAxisSplitsTheRange) {
    TFontMaster* base = Master({0});
    TFontMaster* half = Master({0.5});
    TFontMaster* full = Master({1});
    // The farthest master comes first and the default sits in the middle, so list order alone
    // could not give the expected result.
    RegionRecordingInterpolator interpolator({full, base, half}, base);
    interpolator.Prepare();
    ASSERT_EQ(interpolator.fRegions.size(), 2u);
    // Nearest first; the master at 0.5 spans to 1 (score 3 beats 2), the one at 1 starts at the nearer 0.5.
    EXPECT_EQ(interpolator.fRegions[0].fMaster, half);
    EXPECT_EQ(interpolator.fRegions[0].fStart, (std::vector<double>{0}));
    EXPECT_EQ(interpolator.fRegions[0].fEnd, (std::vector<double>{1}));
    EXPECT_EQ(interpolator.fRegions[1].fMaster, full);
    // For the master at 1 the pairs (0, 1) and (0.5, 1) both score 2. Their squared distances are
    // 1 and 0.25, so the tie goes to the start at 0.5.
    EXPECT_EQ(interpolator.fRegions[1].fStart, (std::vector<double>{0.5}));
    EXPECT_EQ(interpolator.fRegions[1].fEnd, (std::vector<double>{1}));
    EXPECT_EQ(interpolator.fCombineCalls, 1);
}

TEST_F(InterpolatorBaseTest, CornerMasterSpansFromTheDefaultAndEqualDistancesKeepListOrder) {
    TFontMaster* base = Master({0, 0});
    TFontMaster* x = Master({1, 0});
    TFontMaster* y = Master({0, 1});
    TFontMaster* corner = Master({1, 1});
    TFontMaster* minusY = Master({0, -1});
    // Five orders of the masters at distance 1: whatever the list order, they are visited in it.
    for (const std::vector<TFontMaster*>& collected : std::vector<std::vector<TFontMaster*>>{
             {base, corner, x, y, minusY}, {y, corner, minusY, base, x}, {minusY, y, x, corner, base}}) {
        RegionRecordingInterpolator interpolator(collected, base);
        interpolator.Prepare();
        ASSERT_EQ(interpolator.fRegions.size(), 4u);
        std::vector<const TBaseLayer*> axisOrder;
        // The expected order is read off the list itself: without the default and the corner, the
        // rest stand at distance 1 and must come out as they were collected.
        for (TFontMaster* master : collected) {
            if (master != base && master != corner) {
                axisOrder.push_back(master);
            }
        }
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(interpolator.fRegions[i].fMaster, axisOrder[i]) << i;
        }
        for (const TRecordedRegion& region : interpolator.fRegions) {
            // The record holds the base type. The downcast holds because CollectMasters adds
            // nothing but TFontMaster objects.
            const std::vector<double>& m = static_cast<const TFontMaster*>(region.fMaster)->Tuple()->Vector();
            std::vector<double> start, end;
            for (double v : m) {
                // On each axis the region runs from 0 to the master's own coordinate, whichever
                // side that is on: (0, -1) gives start (0, -1) and end (0, 0).
                start.push_back(std::min(v, 0.0));
                end.push_back(std::max(v, 0.0));
            }
            EXPECT_EQ(region.fStart, start);
            EXPECT_EQ(region.fEnd, end);
        }
        // The corner is visited last although it stands second in two of the lists, since it is
        // farther from the default than 1.
        EXPECT_EQ(interpolator.fRegions[3].fMaster, corner);
    }
}

TEST_F(InterpolatorBaseTest, MasterAtTheDefaultLocationGetsNoRegion) {
    // The all-zero region has scalar 1 everywhere: the duplicate's difference would be added at every
    // location. It takes no part; the other master's region is unchanged.
    TFontMaster* base = Master({0, 0});
    TFontMaster* duplicate = Master({0, 0});
    TFontMaster* x = Master({1, 0});
    RegionRecordingInterpolator interpolator({duplicate, base, x}, base);
    interpolator.Prepare();
    ASSERT_EQ(interpolator.fRegions.size(), 1u);
    EXPECT_EQ(interpolator.fRegions[0].fMaster, x);
    TVarTuple start, end;
    EXPECT_FALSE(interpolator.CalcMasterRegion(duplicate, start, end));
    EXPECT_FALSE(interpolator.CalcMasterRegion(base, start, end));
    // Both refused calls were given this tuple and left it empty, so a false result comes with no
    // half-written region.
    EXPECT_EQ(start.Count(), 0);
}

TEST_F(InterpolatorBaseTest, MasterWithoutBracketingPairGetsNoRegion) {
    // The default master is not collected (a disabled default): nothing brackets the one master.
    TFontMaster* base = Master({0});
    TFontMaster* full = Master({1});
    RegionRecordingInterpolator interpolator({full}, base);
    interpolator.Prepare();
    // The one possible pair is the master with itself. Both ends would then lie on its peak at 1,
    // which brackets nothing.
    EXPECT_TRUE(interpolator.fRegions.empty());
}

TEST_F(InterpolatorBaseTest, MastersOnOppositeSidesAndOffTheMastersAxes) {
    TFontMaster* base = Master({0, 0});
    TFontMaster* minus = Master({-1, 0});
    TFontMaster* plus = Master({1, 0});
    TFontMaster* far = Master({-1, 0.5});
    RegionRecordingInterpolator interpolator({base, minus, plus, far}, base);
    TVarTuple start, end;
    // Filling the master list by hand instead of through Prepare lets the test ask for single
    // regions.
    interpolator.CollectMasters();
    ASSERT_TRUE(interpolator.CalcMasterRegion(minus, start, end));
    // The master at (1, 0) cannot be the other end, as the region would cross zero on the first
    // axis. The one at (-1, 0.5) is ruled out because both ends must be zero on the second axis.
    // That leaves the default.
    EXPECT_EQ(start.Vector(), (std::vector<double>{-1, 0}));
    EXPECT_EQ(end.Vector(), (std::vector<double>{0, 0}));
    // Bracketed by the default on one axis and by itself: (-1, 0) ... (0, 0.5).
    ASSERT_TRUE(interpolator.CalcMasterRegion(far, start, end));
    // The tuples still hold the previous region here, and the result has two values again, so a
    // call replaces their contents instead of appending.
    EXPECT_EQ(start.Vector(), (std::vector<double>{-1, 0}));
    EXPECT_EQ(end.Vector(), (std::vector<double>{0, 0.5}));
}

TEST_F(InterpolatorBaseTest, NoMastersGiveNoHeaders) {
    RegionRecordingInterpolator interpolator({}, nullptr);
    interpolator.Prepare();
    EXPECT_TRUE(interpolator.fRegions.empty());
    // An empty list and a null default still run through to the combining step.
    EXPECT_EQ(interpolator.fCombineCalls, 1);
    EXPECT_EQ(interpolator.Masters()->Count(), 0);
}

namespace {

// The region search written out pair by pair, position by position, as the model states it.
bool ReferenceMasterRegion(const std::vector<std::vector<double>>& aMasters, const std::vector<double>& m,
                           std::vector<double>& aStart, std::vector<double>& aEnd) {
    const auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-7; };
    // A peak that is zero on all axes, within the tolerance, has no region, so (5e-8, 0, -5e-8)
    // counts as the default location.
    if (std::all_of(m.begin(), m.end(), [&](double v) { return same(v, 0); })) {
        return false;
    }
    int bestScore = -1;
    // Scores start at 0, so the first passing pair beats -1 on score alone and replaces this
    // distance before it is compared.
    double bestDistance = 123456789012345.0;
    const std::vector<double>* bestP = nullptr;
    const std::vector<double>* bestQ = nullptr;
    for (const std::vector<double>& p : aMasters) {
        for (const std::vector<double>& q : aMasters) {
            int score = 0;
            double distance = 0;
            bool passes = true;
            for (size_t i = 0; i < m.size() && passes; ++i) {
                if (same(m[i], 0)) {
                    // On an axis the master does not use, both ends must be zero too.
                    passes = same(p[i], 0) && same(q[i], 0);
                } else if ((p[i] < -1e-7 && q[i] > 1e-7) || (p[i] > 1e-7 && q[i] < -1e-7)) {
                    // The ends may not lie on opposite sides of zero: -0.5 with 0.3 fails whatever
                    // the peak is.
                    passes = false;
                } else if (same(p[i], m[i])) {
                    // One end may sit on the peak, but not both.
                    passes = !same(q[i], m[i]);
                    score += 2;
                } else {
                    score += same(q[i], m[i]) ? 2 : 3;
                    // The other end must lie across the peak or on it. With a peak of 0.3 and p =
                    // 1, q = 0 passes and scores 3, q = 0.3 passes and scores 2, and q = 0.5
                    // fails.
                    passes = m[i] < p[i] ? !(q[i] - m[i] > 1e-7) : !(m[i] - q[i] > 1e-7);
                }
                distance += (m[i] - p[i]) * (m[i] - p[i]) + (m[i] - q[i]) * (m[i] - q[i]);
            }
            // The <= lets the later of two equal pairs win, so the loop order is part of the rule.
            // A pair and its mirror image tie, but both give the same region.
            if (passes && (score > bestScore || (score == bestScore && distance <= bestDistance))) {
                bestScore = score;
                bestDistance = distance;
                bestP = &p;
                bestQ = &q;
            }
        }
    }
    if (bestP == nullptr) {
        return false;
    }
    aStart.clear();
    aEnd.clear();
    for (size_t i = 0; i < m.size(); ++i) {
        // Which end is lower can differ by axis, so the bounds are taken per axis: (-1, 0.5) with
        // (0, 0) gives (-1, 0) to (0, 0.5).
        aStart.push_back(std::min((*bestP)[i], (*bestQ)[i]));
        aEnd.push_back(std::max((*bestP)[i], (*bestQ)[i]));
    }
    return true;
}

} // namespace

TEST_F(InterpolatorBaseTest, RegionSearchMatchesThePairByPairRule) {
    // Scattered masters on three axes, values near the tolerances included; the search that tests each
    // master alone first must pick the same region as the plain pair loop.
    const std::vector<double> values = {-1,     -0.5,   -1.5e-7, -5e-8,      0, 5e-8,
                                        1.5e-7, 2.5e-7, 0.3,     0.3 + 5e-8, 1};
    // The fixed seed repeats the same masters on each run with a given standard library. Another
    // library may map the draws differently through uniform_int_distribution.
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, values.size() - 1);
    for (int round = 0; round < 40; ++round) {
        // This destroys the masters of the round before. Nothing still points at them, because the
        // list and the interpolator are local to the loop body.
        fOwned.clear();
        std::vector<TFontMaster*> masters{Master({0, 0, 0})};
        std::vector<std::vector<double>> tuples{{0, 0, 0}};
        for (int n = 0; n < 12; ++n) {
            // The masters and their plain tuples are appended in step, so index k means the same
            // location on both sides. A braced list is evaluated left to right, which fixes the
            // order of the three draws.
            tuples.push_back({values[pick(random)], values[pick(random)], values[pick(random)]});
            masters.push_back(Master({tuples.back()[0], tuples.back()[1], tuples.back()[2]}));
        }
        RegionRecordingInterpolator interpolator(masters, masters[0]);
        interpolator.CollectMasters();
        for (size_t k = 0; k < masters.size(); ++k) {
            std::vector<double> start, end;
            TVarTuple ourStart, ourEnd;
            const bool expected = ReferenceMasterRegion(tuples, tuples[k], start, end);
            ASSERT_EQ(interpolator.CalcMasterRegion(masters[k], ourStart, ourEnd), expected)
                << round << " " << k;
            if (expected) {
                // Exact comparison works because the bounds are master coordinates passed through
                // unchanged, not computed values.
                EXPECT_EQ(ourStart.Vector(), start) << round << " " << k;
                EXPECT_EQ(ourEnd.Vector(), end) << round << " " << k;
            }
        }
    }
}

} // namespace QM_UNITY_ID
