// The master list's metrics against fontTools' VariationModel, for sets with intermediate masters: every
// master's own location, asked as an interpolated layer through MetricsNeeded, gives that master's
// metrics, and other locations give what fontTools interpolates from the same masters (within one unit).

#include "variation/font_masters.h"

#include "fontdata/records/var_tuples.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_metrics.h"

#include "masters_test_support.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::masters_testing;
using qm::testing::OracleLine;
using qm::testing::OracleNumbers;
using qm::testing::RunPythonOracle;

namespace QM_UNITY_ID {
namespace {

// Input: "master t1 .. tn v1 v2" (normalised location, two metric values), then "query t1 .. tn".
// Output: per query the two values fontTools interpolates.
constexpr const char* kVariationModelOracle = R"PY(
import sys
from fontTools.varLib.models import VariationModel
locations, values, queries = [], [], []
for line in open(sys.argv[1]):
    kind, *numbers = line.split()
    numbers = [float(x) for x in numbers]
    if kind == "master":
        axisCount = len(numbers) - 2
        locations.append({"a%d" % k: v for k, v in enumerate(numbers[:axisCount]) if v != 0})
        values.append(numbers[axisCount:])
    else:
        queries.append({"a%d" % k: v for k, v in enumerate(numbers)})
model = VariationModel(locations, ["a%d" % k for k in range(axisCount)])
with open(sys.argv[2], "w") as out:
    for q in queries:
        first = model.interpolateFromMasters(q, [v[0] for v in values])
        second = model.interpolateFromMasters(q, [v[1] for v in values])
        out.write("%r %r\n" % (first, second))
)PY";

struct OracleMaster {
    std::vector<double> tuple;
    int32_t typoAscender;
    int32_t ascender;
};

struct OracleSet {
    const char* what;
    // Between the masters too; the region model of a grid with intermediates is not fontTools' one,
    // which narrows the corners' regions by the intermediates, so there only the masters' own
    // locations are compared.
    bool betweenMasters;
    std::vector<TestAxisSpec> axes;
    std::vector<OracleMaster> masters; // the first is the default, at the zero tuple
};

void CheckSetAgainstVariationModel(const OracleSet& aSet) {
    SCOPED_TRACE(aSet.what);
    TVariationAxes axes;
    for (const TestAxisSpec& spec : aSet.axes) {
        FillTestAxes(axes, {spec});
    }
    TFontMasters masters(&axes);
    std::vector<std::string> lines;
    for (size_t i = 0; i < aSet.masters.size(); ++i) {
        const OracleMaster& m = aSet.masters[i];
        TVarTuple tuple;
        for (double v : m.tuple) {
            tuple.Add(v);
        }
        TFontMaster* master = i == 0 ? masters.AddDefault() : masters.AddMasterEx(tuple, false);
        ASSERT_TRUE(master->IsPrimary());
        master->Metrics()->f_hasc = m.typoAscender;
        master->MetricsEx()->fAscender = m.ascender;
        std::vector<double> numbers = m.tuple;
        numbers.push_back(m.typoAscender);
        numbers.push_back(m.ascender);
        lines.push_back(OracleLine("master", numbers));
    }
    masters.InvalidateInstance();

    std::vector<std::vector<double>> queries;
    for (const OracleMaster& m : aSet.masters) {
        queries.push_back(m.tuple);
    }
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> inRange(-1, 1);
    for (int i = 0; aSet.betweenMasters && i < 40; ++i) {
        std::vector<double> q;
        for (size_t k = 0; k < aSet.axes.size(); ++k) {
            q.push_back(std::round(inRange(random) * 16384) / 16384);
        }
        queries.push_back(q);
    }
    for (const std::vector<double>& q : queries) {
        lines.push_back(OracleLine("query", q));
    }
    const std::vector<std::string> out = RunPythonOracle(kVariationModelOracle, lines);
    ASSERT_EQ(out.size(), queries.size());

    for (size_t i = 0; i < queries.size(); ++i) {
        TVarTuple tuple;
        for (double v : queries[i]) {
            tuple.Add(v);
        }
        TLayerInterpolated layer(tuple);
        std::unique_ptr<TMetricsInstance> instance = masters.MetricsNeeded(&layer);
        ASSERT_TRUE(instance->OwnsLayer());
        const std::vector<double> expected = OracleNumbers(out[i]);
        ASSERT_EQ(expected.size(), 2u);
        if (i < aSet.masters.size()) {
            // A master's own location: exactly its metrics.
            EXPECT_EQ(instance->Metrics()->f_hasc, aSet.masters[i].typoAscender) << "master " << i;
            EXPECT_EQ(instance->MetricsEx()->fAscender, aSet.masters[i].ascender) << "master " << i;
        }
        EXPECT_LE(std::fabs(instance->Metrics()->f_hasc - expected[0]), 1.0) << OracleLine("at", queries[i]);
        EXPECT_LE(std::fabs(instance->MetricsEx()->fAscender - expected[1]), 1.0)
            << OracleLine("at", queries[i]);
    }
}

} // namespace

TEST(FontMastersOracle, IntermediateMastersOnOneAxis) {
    CheckSetAgainstVariationModel(
        {"one axis, masters between the ends",
         true,
         {{"wght", 100, 400, 900}},
         {{{0}, 500, 800}, {{1}, 760, 1000}, {{0.4}, 640, 850}, {{-1}, 300, 700}, {{-0.25}, 430, 790}}});
}

TEST(FontMastersOracle, IntermediateMastersInAFullGrid) {
    // The 3 x 3 grid with intermediates on both axes and inside the grid.
    std::vector<OracleMaster> masters = {{{0, 0}, 500, 800}};
    int32_t value = 0;
    for (double a : {-1.0, 0.0, 1.0}) {
        for (double b : {-1.0, 0.0, 1.0}) {
            if (a != 0 || b != 0) {
                value += 37;
                masters.push_back(
                    {{a, b}, 500 + value * (a < 0 ? -1 : 1), 800 + 3 * value * (b < 0 ? -1 : 1)});
            }
        }
    }
    masters.push_back({{0.5, 0}, 610, 820});
    masters.push_back({{0, 0.5}, 530, 870});
    masters.push_back({{0, -0.5}, 455, 760});
    masters.push_back({{0.5, 0.5}, 777, 901});
    CheckSetAgainstVariationModel({"two axes, grid with intermediates",
                                   false,
                                   {{"wght", 100, 400, 900}, {"wdth", 50, 100, 200}},
                                   masters});
}

} // namespace QM_UNITY_ID
