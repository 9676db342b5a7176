// The font metrics interpolators: which masters take part, the headers they leave, the values they give
// at any location, and the same values as fontTools' VariationModel on one-axis sets and full grids.

#include "variation/metrics_interpolators.h"

#include "fontdata/records/var_tuples.h"
#include "rtl/exceptions.h"
#include "support/python_oracle.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"
#include "variation/variation_metrics.h"

#include "masters_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using qm::masters_testing::AllMetricsFields;
using qm::masters_testing::TMetricsField;

// Takes one value per axis, in axis order, so the vector's length must equal the font's axis
// count. No check is made here.
TVarTuple TupleOf(const std::vector<double>& aValues) {
    TVarTuple tuple;
    for (double v : aValues) {
        tuple.Add(v);
    }
    return tuple;
}

// A font of aAxisCount axes 100 / 400 / 900 with a default master at the origin.
class MetricsFont {
public:
    // The order matters: the axes must exist before the master list is built on them and before
    // AddDefault places a master, because the default's tuple needs one coordinate per axis. Tests
    // then give locations in normalized coordinates, where 0 stands for 400, 1 for 900 and -1 for
    // 100.
    explicit MetricsFont(int32_t aAxisCount) {
        for (int32_t a = 0; a < aAxisCount; ++a) {
            TVariationAxis* axis = fAxes.AddVariationAxis();
            axis->minValue = 100;
            axis->defaultValue = 400;
            axis->maxValue = 900;
        }
        fAxes.RebuildIds();
        fMasters = std::make_unique<TFontMasters>(&fAxes);
        fMasters->AddDefault();
    }

    TFontMaster* Default() const { return fMasters->DefaultMaster(); }
    // The new master starts with the default's metrics, so a test sets only the fields that should
    // differ. Change the default's fields before calling this if the added master should share
    // them.
    TFontMaster* Add(const std::vector<double>& aTuple) { return fMasters->AddMaster(TupleOf(aTuple)); }

    // Prepare works from the masters as they stand at this moment, so metrics, layer types and
    // enabled flags must be set first. After adding or changing a master, ask for a new
    // interpolator. The interpolator receives plain pointers to this font's axes and masters, so
    // the font has to outlive it.
    std::unique_ptr<TFontMetricsInterpolator> Prepared() {
        auto interpolator = std::make_unique<TFontMetricsInterpolator>(&fAxes, fMasters.get());
        interpolator->Prepare();
        return interpolator;
    }
    std::unique_ptr<TFontMetricsExInterpolator> PreparedEx() {
        auto interpolator = std::make_unique<TFontMetricsExInterpolator>(&fAxes, fMasters.get());
        interpolator->Prepare();
        return interpolator;
    }

    // Declared before fMasters on purpose: members are destroyed in reverse order, so the master
    // list, which was given a pointer to these axes, goes first.
    TVariationAxes fAxes;
    std::unique_ptr<TFontMasters> fMasters;
};

// Starts from a fresh instance on each call, so no value from an earlier location can leak into
// the result. Generate reads the location from the instance's own tuple and writes the metrics
// back into it.
int32_t AscenderAt(const TFontMetricsInterpolator& aInterpolator, const std::vector<double>& aTuple) {
    TVariationMetricsInterpolated metrics(TupleOf(aTuple));
    aInterpolator.Generate(metrics);
    return metrics.f_hasc;
}

} // namespace

// With no difference between the masters there is nothing to store, and Generate has to fall back
// to the default's values everywhere. The location tried, (0.3, -1.7), lies outside the -1 to 1
// range on its second axis to cover extrapolation too.
TEST(MetricsInterpolators, EqualMetricsGiveNoHeaders) {
    MetricsFont font(2);
    font.Default()->Metrics()->f_xhgt = 500;
    font.Default()->MetricsEx()->fItalicAngle = -12;
    // Only the first element spells out its type; the loop's braced list deduces its element type
    // from that one, so it can't be shortened like the others.
    for (const std::vector<double>& tuple : {std::vector<double>{1, 0}, {0, -1}, {1, 1}}) {
        font.Add(tuple); // copies the default's metrics
    }
    auto interpolator = font.Prepared();
    EXPECT_EQ(interpolator->FontMetricsHeaders()->Count(), 0);
    EXPECT_FALSE(interpolator->HasVariableMetrics());
    TVariationMetricsInterpolated metrics(TupleOf({0.3, -1.7}));
    interpolator->Generate(metrics);
    for (TMetricsField field : AllMetricsFields()) {
        EXPECT_EQ(metrics.*field, font.Default()->Metrics()->*field);
    }
    // The temporary interpolator lives until the end of this full expression, so its header list
    // is still valid when Count is read.
    EXPECT_EQ(font.PreparedEx()->FontMetricsExHeaders()->Count(), 0);
}

// Deltas are found by position: f_hasc is slot 0 and f_gsp9 is slot 37, the last one, since 38
// already throws. Both sit in the same header because a header belongs to a master, not to a
// field.
TEST(MetricsInterpolators, HeadersHoldEachMastersDifferenceInTagOrder) {
    MetricsFont font(1);
    font.Default()->Metrics()->f_hasc = 700;
    TFontMaster* bold = font.Add({1});
    bold->Metrics()->f_hasc = 760;
    bold->Metrics()->f_gsp9 = -3;
    auto interpolator = font.Prepared();
    ASSERT_EQ(interpolator->FontMetricsHeaders()->Count(), 1);
    const TFontMetricsHeader* header = interpolator->FontMetricsHeaders()->Items(0);
    ASSERT_EQ(header->fDeltas.Count(), kFontMetricsDeltaCount);
    EXPECT_EQ(header->Delta(0), 60);
    EXPECT_EQ(header->Delta(37), -3);
    EXPECT_EQ(header->Delta(8), 0); // hcrs is 1 in both
    EXPECT_THROW(header->Delta(38), EArgumentOutOfRangeException);
    EXPECT_EQ(header->fPeakTuple.Vector(), (std::vector<double>{1}));
    EXPECT_TRUE(interpolator->HasVariableMetrics());
    // Inside the range and, extrapolated, beyond it.
    EXPECT_EQ(AscenderAt(*interpolator, {0.5}), 730);
    EXPECT_EQ(AscenderAt(*interpolator, {1.5}), 790);
    EXPECT_EQ(AscenderAt(*interpolator, {-1}), 700);
}

// The default's ascender is 0 here, so the result is the rounded sum itself. Rounding each
// header's share separately would turn 0.5 + 0.5 into 0 + 0 and lose a unit at (0.5, 0.5).
TEST(MetricsInterpolators, SumsAreRoundedOnceAfterAllHeaders) {
    // Two headers each giving 0.5 add 1; one giving 0.5 adds 0 (ties to even); -0.5 adds 0 too.
    MetricsFont font(2);
    font.Add({1, 0})->Metrics()->f_hasc = 1;
    font.Add({0, 1})->Metrics()->f_hasc = 1;
    auto interpolator = font.Prepared();
    EXPECT_EQ(AscenderAt(*interpolator, {0.5, 0.5}), 1);
    EXPECT_EQ(AscenderAt(*interpolator, {0.5, 0}), 0);
    EXPECT_EQ(AscenderAt(*interpolator, {1.5, 0}), 2); // 1.5 rounds to the even 2
    // The earlier interpolator was prepared without this master, so a second one is built. At
    // (-0.5, 0) the new master's difference of 1 counts half, and the sum of 0.5 rounds to the
    // even 0.
    font.Add({-1, 0})->Metrics()->f_hasc = 1;
    auto withMinus = font.Prepared();
    EXPECT_EQ(AscenderAt(*withMinus, {-0.5, 0}), 0);
}

TEST(MetricsInterpolators, OnlyEnabledPrimaryMastersTakePart) {
    MetricsFont font(1);
    font.Default()->Metrics()->f_hasc = 100;
    TFontMaster* full = font.Add({1});
    full->Metrics()->f_hasc = 200;
    // An intermediate master's stored metrics are not an input; a disabled primary brackets nothing.
    TFontMaster* intermediate = font.Add({0.5});
    intermediate->Metrics()->f_hasc = 1000;
    intermediate->fLayerType = TLayerType::ltIntermediateMaster;
    TFontMaster* disabled = font.Add({-1});
    disabled->Metrics()->f_hasc = -5000;
    disabled->SetEnabled(false);
    auto interpolator = font.Prepared();
    EXPECT_EQ(interpolator->Masters()->Count(), 2);
    EXPECT_EQ(interpolator->FontMetricsHeaders()->Count(), 1);
    EXPECT_EQ(AscenderAt(*interpolator, {0.5}), 150);
    EXPECT_EQ(AscenderAt(*interpolator, {-1}), 100);
}

TEST(MetricsInterpolators, ExtendedMetricsRoundAllButTheItalicAngle) {
    MetricsFont font(1);
    TMetricsExtended& base = *font.Default()->MetricsEx();
    base.fAscender = 800;
    base.fDescender = -200;
    base.fLineGap = 0;
    base.fItalicAngle = 0;
    TMetricsExtended& full = *font.Add({1})->MetricsEx();
    full.fAscender = 801;
    full.fDescender = -203;
    full.fLineGap = 10;
    full.fItalicAngle = -10;
    auto interpolator = font.PreparedEx();
    ASSERT_EQ(interpolator->FontMetricsExHeaders()->Count(), 1);
    // The slots run ascender, descender, line gap, italic angle. They are floats, unlike the
    // whole-number deltas of the plain metrics, so the comparison needs a float vector.
    EXPECT_EQ(interpolator->FontMetricsExHeaders()->Items(0)->fDeltas.Vector(),
              (std::vector<float>{1, -3, 10, -10}));
    TVariationMetricsExInterpolated half(TupleOf({0.5}));
    interpolator->Generate(half);
    EXPECT_EQ(half.fAscender, 800);   // 0.5 rounds to the even 0
    EXPECT_EQ(half.fDescender, -202); // -1.5 rounds to -2
    EXPECT_EQ(half.fLineGap, 5);
    // The angle's share is -10 × 0.5 = -5, added without rounding, hence the floating-point
    // comparison where the other three fields are compared as whole numbers.
    EXPECT_DOUBLE_EQ(half.fItalicAngle, -5);
}

// The angle is the only field that differs, so -0.4 alone decides whether a header is kept. The
// price is that even at the slanted master's own location the angle stays at the default's 0.
TEST(MetricsInterpolators, ItalicAngleBelowHalfADegreeLeavesNoExtendedHeader) {
    MetricsFont font(1);
    font.Default()->MetricsEx()->fItalicAngle = 0;
    TFontMaster* slanted = font.Add({1});
    slanted->MetricsEx()->fItalicAngle = -0.4;
    auto interpolator = font.PreparedEx();
    EXPECT_EQ(interpolator->FontMetricsExHeaders()->Count(), 0);
    TVariationMetricsExInterpolated at(TupleOf({1}));
    interpolator->Generate(at);
    EXPECT_DOUBLE_EQ(at.fItalicAngle, 0);
}

// A header whose peak is 0 on every axis would have no axis to limit it and would count fully
// everywhere, adding 200 at -1 and at 1. So the duplicate must leave no header, and the default
// master, not the duplicate, sets the value at the origin.
TEST(MetricsInterpolators, DuplicateOfTheDefaultLocationAddsNothingElsewhere) {
    // A second primary master at the default location with other metrics: its difference is not spread
    // over the whole design space.
    MetricsFont font(1);
    font.Default()->Metrics()->f_hasc = 700;
    font.Add({0})->Metrics()->f_hasc = 900;
    font.Add({1})->Metrics()->f_hasc = 800;
    auto interpolator = font.Prepared();
    EXPECT_EQ(interpolator->FontMetricsHeaders()->Count(), 1);
    EXPECT_EQ(AscenderAt(*interpolator, {0}), 700);
    EXPECT_EQ(AscenderAt(*interpolator, {-1}), 700);
    EXPECT_EQ(AscenderAt(*interpolator, {1}), 800);
}

// All four masters lie at distance 1 from the default, so distance alone can't order them. The
// list mixes axes and signs so that sorting by either would fail the test. Each has a difference
// of 10, because a master without one might leave no header to look at.
TEST(MetricsInterpolators, HeadersOfMastersAtEqualDistanceKeepListOrder) {
    MetricsFont font(3);
    for (const std::vector<double>& tuple :
         {std::vector<double>{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}}) {
        font.Add(tuple)->Metrics()->f_hasc = 10;
    }
    auto interpolator = font.Prepared();
    const TFontMetricsHeaders& headers = *interpolator->FontMetricsHeaders();
    ASSERT_EQ(headers.Count(), 4);
    EXPECT_EQ(headers[0]->fPeakTuple.Vector(), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(headers[1]->fPeakTuple.Vector(), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(headers[2]->fPeakTuple.Vector(), (std::vector<double>{0, -1, 0}));
    EXPECT_EQ(headers[3]->fPeakTuple.Vector(), (std::vector<double>{0, 1, 0}));
}

TEST(MetricsInterpolators, AMasterInsideTheSpaceGetsItsOwnMetricsBackBesideTheAxisMasters) {
    // A 3 x 3 grid with one more master at (0.5, 0.5) and none on the axes at 0.5: the axis masters
    // are farther from the default than the inner one, and their regions reach over it.
    MetricsFont font(2);
    std::vector<std::pair<std::vector<double>, int32_t>> masters;
    int32_t ascender = 700;
    for (const std::vector<double>& tuple : {std::vector<double>{0.5, 0.5},
                                             {-1, -1},
                                             {-1, 0},
                                             {-1, 1},
                                             {0, -1},
                                             {0, 1},
                                             {1, -1},
                                             {1, 0},
                                             {1, 1}}) {
        // Every master gets its own value, from 737 for the inner one up to 1033 for (1, 1), so a
        // result taken from the wrong master can't pass by chance. The inner master is the hard
        // case: half of the (1, 0) difference of 296 plus half of the (0, 1) difference of 222
        // would already add 259 there, while only 37 is wanted.
        ascender += 37;
        TFontMaster* master = font.Add(tuple);
        master->fLayerType = TLayerType::ltPrimaryMaster;
        master->Metrics()->f_hasc = ascender;
        masters.emplace_back(tuple, ascender);
    }
    // Setting the default last does no harm: the other masters already have explicit ascenders,
    // and differences are taken only in Prepare.
    font.Default()->Metrics()->f_hasc = 700;
    auto interpolator = font.Prepared();
    EXPECT_EQ(AscenderAt(*interpolator, {0, 0}), 700);
    for (const auto& [tuple, expected] : masters) {
        EXPECT_EQ(AscenderAt(*interpolator, tuple), expected) << tuple[0] << ", " << tuple[1];
    }
}

TEST(MetricsInterpolators, DifferencesAndSumsBeyondThe32BitRangeStopAtItsEnds) {
    // Only damaged project data holds such values; they must not wrap around.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    MetricsFont font(1);
    font.Default()->Metrics()->f_hasc = 0;
    // The descender covers a difference that overflows, the ascender a sum that does. From kMin to
    // kMax is 4294967295, about twice what fits, so the stored delta must be cut to kMax.
    font.Default()->Metrics()->f_hdsc = kMin;
    TFontMaster* full = font.Add({1});
    full->Metrics()->f_hasc = kMax;
    full->Metrics()->f_hdsc = kMax;
    font.Add({-1})->Metrics()->f_hasc = kMin;
    auto interpolator = font.Prepared();
    ASSERT_EQ(interpolator->FontMetricsHeaders()->Count(), 2);
    const TFontMetricsHeader* plus = interpolator->FontMetricsHeaders()->Items(0);
    // The test does not depend on which side's header comes first, so it picks the one with the
    // positive peak.
    if (plus->fPeakTuple[0] < 0) {
        plus = interpolator->FontMetricsHeaders()->Items(1);
    }
    EXPECT_EQ(plus->Delta(1), kMax); // kMax - kMin does not fit
    EXPECT_EQ(AscenderAt(*interpolator, {1}), kMax);
    EXPECT_EQ(AscenderAt(*interpolator, {1.5}), kMax);
    EXPECT_EQ(AscenderAt(*interpolator, {-1}), kMin);
    EXPECT_EQ(AscenderAt(*interpolator, {-2}), kMin);
    // Half of 2147483647 is 1073741823.5, which rounds to the even neighbour above. This shows
    // that values inside the range are still computed normally.
    EXPECT_EQ(AscenderAt(*interpolator, {0.5}), 1073741824);
}

// AddDefault is not called, so there is no default master to read from. Prepare must cope with the
// empty list, and Generate must leave the 12 alone rather than reset it.
TEST(MetricsInterpolators, NoMastersLeaveTheInstanceAtItsValues) {
    TVariationAxes axes;
    TFontMasters masters(&axes);
    TFontMetricsInterpolator interpolator(&axes, &masters);
    interpolator.Prepare();
    EXPECT_FALSE(interpolator.HasVariableMetrics());
    TVariationMetricsInterpolated metrics(TVarTuple{});
    metrics.f_hasc = 12;
    interpolator.Generate(metrics);
    EXPECT_EQ(metrics.f_hasc, 12);
}

// ---------------------------------------------------------------------------------------------------
// fontTools' VariationModel as the oracle

namespace {

// Input: "model <axes>" starts a model; "master <location...> <values...>" adds a master (the first
// is the default); "at <location...>" asks for every value at a location, one output line each.
constexpr const char* kVariationModelOracle = R"PY(
import sys
from fontTools.varLib.models import VariationModel
out = open(sys.argv[2], "w")
axes, masters, model = 0, [], None
for line in open(sys.argv[1]):
    words = line.split()
    if not words:
        continue
    if words[0] == "model":
        axes, masters, model = int(words[1]), [], None
    elif words[0] == "master":
        numbers = [float(w) for w in words[1:]]
        masters.append((numbers[:axes], numbers[axes:]))
    elif words[0] == "at":
        if model is None:
            names = ["a%d" % i for i in range(axes)]
            model = VariationModel([{n: v for n, v in zip(names, loc) if v != 0} for loc, _ in masters], names)
        location = {n: float(v) for n, v in zip(names, words[1:])}
        values = [model.interpolateFromMasters(location, [vals[k] for _, vals in masters])
                  for k in range(len(masters[0][1]))]
        out.write(" ".join(repr(v) for v in values) + "\n")
)PY";

struct TOracleCase {
    std::string fName;
    int32_t fAxes;
    // The order is a contract with the script and the test: both take entry 0 as the default
    // master, so it must be all zeros.
    std::vector<std::vector<double>> fLocations; // the default first
};

// Starts from one empty location and, for each axis, replaces every location by one copy per step.
// Two axes with steps {0, 1} go from {} to {0}, {1} and then to {0,0}, {0,1}, {1,0}, {1,1}. The
// count is the number of steps to the power of the axes, so 81 for three steps on four axes.
std::vector<std::vector<double>> GridLocations(int32_t aAxes, const std::vector<double>& aSteps) {
    std::vector<std::vector<double>> locations{{}};
    for (int32_t a = 0; a < aAxes; ++a) {
        std::vector<std::vector<double>> next;
        for (const std::vector<double>& location : locations) {
            for (double step : aSteps) {
                next.push_back(location);
                next.back().push_back(step);
            }
        }
        locations = next;
    }
    return locations; // aSteps starts with 0, so the default comes first
}

} // namespace

TEST(MetricsInterpolators, MatchFontToolsVariationModelOnOneAxisSetsAndFullGrids) {
    const std::vector<TOracleCase> cases = {
        {"one axis, two masters", 1, {{0}, {1}}},
        {"one axis, both sides", 1, {{0}, {-1}, {1}}},
        {"one axis, intermediates", 1, {{0}, {-1}, {-0.4}, {0.3}, {0.7}, {1}}},
        {"one axis, one side with intermediates", 1, {{0}, {0.25}, {0.5}, {1}}},
        {"2^2 grid", 2, GridLocations(2, {0, 1})},
        {"2^3 grid", 3, GridLocations(3, {0, 1})},
        {"3^2 grid", 2, GridLocations(2, {0, 1, -1})},
        {"3^3 grid", 3, GridLocations(3, {0, 1, -1})},
        {"3^4 grid", 4, GridLocations(4, {0, 1, -1})},
    };
    constexpr int kQueries = 25;
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // may yield other numbers elsewhere. All cases draw from this one generator, so inserting a
    // case changes the data of those after it.
    std::mt19937 random(1216);
    std::uniform_int_distribution<int32_t> metric(-2000, 2000);
    std::uniform_real_distribution<double> coordinate(-1, 1);
    std::vector<std::string> lines;
    // Python runs once for all cases, after the loop, so each case's results wait here. fOurs and
    // fAt are indexed by query, fMasterValues by master.
    struct TCaseResults {
        std::vector<std::vector<int32_t>> fOurs;
        std::vector<std::vector<double>> fAt;
        std::vector<std::vector<int32_t>> fMasterValues;
    };
    std::vector<TCaseResults> results;
    for (const TOracleCase& oracleCase : cases) {
        MetricsFont font(oracleCase.fAxes);
        TCaseResults caseResults;
        lines.push_back("model " + std::to_string(oracleCase.fAxes));
        for (size_t m = 0; m < oracleCase.fLocations.size(); ++m) {
            // The font already has its default, so entry 0 reuses it; adding it again would create
            // a duplicate at the origin.
            TFontMaster* master = m == 0 ? font.Default() : font.Add(oracleCase.fLocations[m]);
            std::vector<double> values = oracleCase.fLocations[m];
            caseResults.fMasterValues.emplace_back();
            for (TMetricsField field : AllMetricsFields()) {
                // The values go out in the order of AllMetricsFields, and the results are read
                // back in the same order, so column k of the oracle's answer is field k here.
                master->Metrics()->*field = metric(random);
                values.push_back(master->Metrics()->*field);
                caseResults.fMasterValues.back().push_back(master->Metrics()->*field);
            }
            lines.push_back(qm::testing::OracleLine("master", values));
        }
        auto interpolator = font.Prepared();
        for (int q = 0; q < kQueries; ++q) {
            std::vector<double> at;
            for (int32_t a = 0; a < oracleCase.fAxes; ++a) {
                // Drawn even when a master's location replaces it below, so each query uses up the
                // same amount of randomness however many masters the case has.
                at.push_back(coordinate(random));
            }
            // Every master's own location too: it gives that master's metrics.
            if (q < static_cast<int>(oracleCase.fLocations.size())) {
                at = oracleCase.fLocations[static_cast<size_t>(q)];
            }
            TVariationMetricsInterpolated metrics(TupleOf(at));
            interpolator->Generate(metrics);
            std::vector<int32_t> ours;
            for (TMetricsField field : AllMetricsFields()) {
                ours.push_back(metrics.*field);
            }
            caseResults.fOurs.push_back(ours);
            caseResults.fAt.push_back(at);
            // These lines must follow all the master lines of the case: the script builds its
            // model at the first query and would not rebuild it for a master added later.
            lines.push_back(qm::testing::OracleLine("at", at));
        }
        results.push_back(caseResults);
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kVariationModelOracle, lines);
    // Stops the test on a mismatch, because the loops below index the output rows without
    // checking. Only queries produce a line, hence 25 per case.
    ASSERT_EQ(out.size(), cases.size() * kQueries);
    // Runs on across the cases, since the output has one row per query in the order the queries
    // were written, with no mark between cases.
    size_t row = 0;
    for (size_t c = 0; c < cases.size(); ++c) {
        for (int q = 0; q < kQueries; ++q, ++row) {
            const std::vector<double> expected = qm::testing::OracleNumbers(out[row]);
            ASSERT_EQ(expected.size(), AllMetricsFields().size());
            for (size_t k = 0; k < expected.size(); ++k) {
                const double ours = results[c].fOurs[static_cast<size_t>(q)][k];
                // Our values are whole numbers and the oracle's are not, so rounding alone can put
                // them 0.5 apart; the bound leaves as much again.
                EXPECT_LE(std::fabs(ours - expected[k]), 1.0)
                    << cases[c].fName << ", value " << k << " at "
                    << qm::testing::OracleLine("", results[c].fAt[static_cast<size_t>(q)]);
                // The first queries are the masters' own locations in list order, so query q
                // belongs to master q. There the stored value must come back exactly, with no
                // tolerance.
                if (q < static_cast<int>(cases[c].fLocations.size())) {
                    EXPECT_EQ(ours, results[c].fMasterValues[static_cast<size_t>(q)][k])
                        << cases[c].fName << ": master " << q << ", value " << k;
                }
            }
        }
    }
}

} // namespace QM_UNITY_ID
