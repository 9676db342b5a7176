// Variation regions, headers and header lists: the region scalar judged by fontTools' supportScalar (with and
// without extrapolation), the region queries, the headers' Useless, and the combining of headers that
// continue each other with proportional deltas.

#include "variation/variation_regions.h"

#include "support/python_oracle.h"
#include "variation/variation_axes.h"

#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::OracleLine;
using qm::testing::OracleNumbers;
using qm::testing::RunPythonOracle;

namespace QM_UNITY_ID {
namespace {

// One axis of a scalar case: the region's start, peak and end, the location's value, and the kind of the
// axis: 0 a default strictly inside the range, 1 the default at the minimum, 2 at the maximum.
struct RegionScalarAxis {
    // The region and location values are normalised, with the default at 0. The cases fill these
    // fields by position, so their order matters, and the oracle line is written as s, p, e, v,
    // kind to match how the script unpacks each group of five.
    double s, p, e, v;
    // Both sides read this: MakeRegionTestAxes turns it into axis limits and the script into an
    // axis range, so a new kind has to be added in both places.
    int kind;
};

// One scalar to compute. The axes are listed by tuple position, and the result is the product of
// their factors, so one axis with factor 0 makes the whole scalar 0.
struct RegionScalarCase {
    const char* name;
    bool extrapolate;
    std::vector<RegionScalarAxis> axes;
};

// supportScalar over the same axes. With extrapolation our normalised values beyond the missing side of an
// axis whose default is its minimum (maximum) start at -1 (+1); fontTools continues from 0, and its axis
// range is 0 ... 1 (-1 ... 0) there.
constexpr const char* kSupportScalarOracle = R"PY(
import sys
from fontTools.varLib.models import supportScalar
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]):
    f = [float(x) for x in line.split()[1:]]
    extrapolate, n, vals = f[0] > 0.5, int(f[1]), f[2:]
    location, support, ranges = {}, {}, {}
    for k in range(n):
        s, p, e, v, kind = vals[5 * k:5 * k + 5]
        axis = 'a%d' % k
        support[axis] = (s, p, e)
        if kind == 1:
            ranges[axis] = (0.0, 1.0)
            if extrapolate and v < 0:
                v += 1
        elif kind == 2:
            ranges[axis] = (-1.0, 0.0)
            if extrapolate and v > 0:
                v -= 1
        else:
            ranges[axis] = (-1.0, 1.0)
        location[axis] = v
    if extrapolate:
        r = supportScalar(location, support, ot=True, extrapolate=True, axisRanges=ranges)
    else:
        r = supportScalar(location, support, ot=True)
    out.write('%.17g\n' % r)
)PY";

// The test walks this table to write the oracle input and then indexes it again by output
// position, so both passes must see the same cases in the same order.
const std::vector<RegionScalarCase>& RegionScalarCases() {
    static const std::vector<RegionScalarCase> cases = {
        {"peak inside, rising", false, {{0, 1, 1, 0.25, 0}}},
        {"peak inside, falling", false, {{0, 0.5, 1, 0.75, 0}}},
        {"at the peak", false, {{-1, -0.5, 0, -0.5, 0}}},
        {"negative side rising", false, {{-1, -0.5, 0, -0.9, 0}}},
        {"outside below", false, {{0.2, 0.5, 1, 0.1, 0}}},
        {"outside above", false, {{0, 0.5, 0.8, 0.9, 0}}},
        {"at the start", false, {{0.2, 0.5, 1, 0.2, 0}}},
        {"every peak zero", false, {{0, 0, 0, 0.7, 0}, {-1, 0, 1, -0.3, 0}}},
        {"peak zero ignores the location", false, {{0, 0, 1, 5, 0}, {0, 1, 1, 0.5, 0}}},
        {"start above peak ignored", false, {{0.6, 0.5, 1, -1, 0}, {0, 1, 1, 0.5, 0}}},
        {"peak above end ignored", false, {{0, 1, 0.5, -1, 0}, {0, 1, 1, 0.5, 0}}},
        {"spanning zero ignored", false, {{-0.5, 0.5, 1, -1, 0}, {0, 1, 1, 0.5, 0}}},
        {"outside on one axis", false, {{0, 1, 1, -0.5, 0}, {-1, -1, 0, -0.5, 0}, {0.6, 0.5, 1, 0, 0}}},
        {"two axes multiply", false, {{0, 1, 1, 0.5, 0}, {-1, -1, 0, -0.25, 0}}},
        {"intermediate on two axes", false, {{0.25, 0.5, 1, 0.4, 0}, {-1, -0.5, -0.25, -0.3, 0}}},
        {"beyond the end, no extrapolation", false, {{0, 1, 1, 1.5, 0}}},
        {"extrapolate above", true, {{0, 1, 1, 1.5, 0}}},
        {"extrapolate above, falling ramp", true, {{0, 0.5, 1, 1.5, 0}}},
        {"extrapolate below", true, {{-1, -1, 0, -1.5, 0}}},
        {"extrapolate below, rising ramp", true, {{-1, -0.5, 0, -1.25, 0}}},
        {"region short of the end", true, {{0, 0.5, 0.8, 1.5, 0}}},
        {"region short of the start", true, {{-0.8, -0.5, 0, -1.5, 0}}},
        {"below a positive region", true, {{0, 1, 1, -0.5, 0}}},
        {"default at minimum, below", true, {{0, 1, 1, -1.25, 1}}},
        {"default at minimum, below, falling", true, {{0, 0.5, 1, -1.5, 1}}},
        {"default at minimum, above", true, {{0, 1, 1, 1.25, 1}}},
        {"default at maximum, above", true, {{-1, -1, 0, 1.25, 2}}},
        {"default at maximum, above, half", true, {{-1, -0.5, 0, 1.5, 2}}},
        {"extrapolate inside", true, {{0, 0.5, 1, 0.75, 0}, {-1, -1, 0, -0.5, 0}}},
        {"extrapolate two axes", true, {{0, 1, 1, 1.5, 0}, {-1, -1, 0, -1.25, 0}}},
        {"extrapolate with a zero axis", true, {{0, 1, 1, 1.5, 0}, {0, 0.5, 0.8, 1.2, 0}}},
        {"extrapolate with an ignored axis", true, {{0, 1, 1, 2, 0}, {0, 0, 1, 7, 0}}},
        {"zero-width region below the axis", true, {{-1, -1, -1, -1.5, 0}}},
        {"zero-width region above the axis", true, {{1, 1, 1, 1.5, 0}}},
    };
    return cases;
}

// An axis list of n used axes of the kinds asked for, numbered.
std::unique_ptr<TVariationAxes> MakeRegionTestAxes(const std::vector<RegionScalarAxis>& aAxes) {
    // Kind 0 gives 100/400/900, kind 1 gives 400/400/900 and kind 2 gives 100/400/400. When a
    // limit equals the default, that side of the axis has no extent, which is what the shifted
    // extrapolation cases depend on.
    auto axes = std::make_unique<TVariationAxes>();
    for (const RegionScalarAxis& a : aAxes) {
        TVariationAxis* axis = axes->AddVariationAxis();
        axis->minValue = a.kind == 1 ? 400 : 100;
        axis->defaultValue = 400;
        axis->maxValue = a.kind == 2 ? 400 : 900;
    }
    // Numbering comes last, once the list is complete, because the region's tuples are matched to
    // axes by position.
    axes->RebuildIds();
    return axes;
}

// Runs one case through the code under test. The axis list is built for cases without
// extrapolation too, so both modes take the same path here.
double OurRegionScalar(const RegionScalarCase& aCase) {
    TVarTuple start, peak, end, location;
    for (const RegionScalarAxis& a : aCase.axes) {
        start.Add(a.s);
        peak.Add(a.p);
        end.Add(a.e);
        location.Add(a.v);
    }
    // The region receives a plain pointer to this list. Declaring the list first means it is
    // destroyed after the region that refers to it.
    const std::unique_ptr<TVariationAxes> axes = MakeRegionTestAxes(aCase.axes);
    const TVariationRegion region(start, peak, end, axes.get());
    return region.CalcAxisScalar(location, aCase.extrapolate);
}

TVarTuple RegionTuple(std::initializer_list<double> aValues) {
    return TVarTuple(aValues);
}

} // namespace

// All cases go to Python in a single run, one line per case: a label that the script drops, the
// extrapolation flag, the axis count, then five numbers per axis.
TEST(VariationRegions, ScalarMatchesFontToolsSupportScalar) {
    std::vector<std::string> lines;
    for (const RegionScalarCase& c : RegionScalarCases()) {
        // The line carries numbers only, so the flag travels as 1 or 0 and the script tests it
        // against 0.5.
        std::vector<double> values = {c.extrapolate ? 1.0 : 0.0, static_cast<double>(c.axes.size())};
        for (const RegionScalarAxis& a : c.axes) {
            values.insert(values.end(), {a.s, a.p, a.e, a.v, static_cast<double>(a.kind)});
        }
        lines.push_back(OracleLine("scalar", values));
    }
    const std::vector<std::string> out = RunPythonOracle(kSupportScalarOracle, lines);
    // This has to stop the test: the loop below pairs output line i with case i, and a missing
    // line would compare the wrong cases or read past the table.
    ASSERT_EQ(out.size(), RegionScalarCases().size());
    for (size_t i = 0; i < out.size(); ++i) {
        const RegionScalarCase& c = RegionScalarCases()[i];
        const std::vector<double> expected = OracleNumbers(out[i]);
        ASSERT_EQ(expected.size(), 1u) << c.name;
        // The script prints 17 significant digits, which preserves a double exactly, so the
        // tolerance only has to absorb differences in the order of the arithmetic.
        EXPECT_NEAR(OurRegionScalar(c), expected[0], 1e-12) << c.name;
    }
}

// Values worked out by hand, so these edge cases are checked without relying on the Python
// script's shifting of the location.
TEST(VariationRegions, ScalarEdgeValues) {
    struct Case {
        const char* name;
        RegionScalarCase scalarCase;
        double expected;
    };
    // For the first case, -1.25 on an axis without a negative side lies 0.25 beyond -1, so it
    // continues the ramp from 0 to 1 at -0.25. With the peak at 0.5, the falling ramp at 1.5 gives
    // (1.5 - 1) / (0.5 - 1) = -1. The zero-width region has no slope to continue and gives 0. Axes
    // with a zero peak contribute a factor of 1.
    const Case cases[] = {
        {"a quarter below a minimum default", {"", true, {{0, 1, 1, -1.25, 1}}}, -0.25},
        {"half beyond the maximum", {"", true, {{0, 1, 1, 1.5, 0}}}, 1.5},
        {"half beyond the maximum, peak inside", {"", true, {{0, 0.5, 1, 1.5, 0}}}, -1},
        {"zero-width region has no ramp", {"", true, {{1, 1, 1, 1.5, 0}}}, 0},
        {"all peaks zero", {"", false, {{0, 0, 0, 0.3, 0}, {0, 0, 0, -0.9, 0}}}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(OurRegionScalar(c.scalarCase), c.expected) << c.name;
    }
}

TEST(VariationRegions, ExtrapolationNeedsAnAxisListAndSkipsUnusedAxes) {
    // The same region and location as the plain 1.5 extrapolation case, but without an axis list.
    // The request to extrapolate then has no effect, and a location beyond the end gives 0.
    const TVariationRegion noAxes(RegionTuple({0}), RegionTuple({1}), RegionTuple({1}), nullptr);
    EXPECT_EQ(noAxes.CalcAxisScalar(RegionTuple({1.5}), true), 0);

    // wght used, slnt unused, wdth used: positions 0 and 1 are wght and wdth.
    TVariationAxes axes;
    for (int i = 0; i < 3; ++i) {
        TVariationAxis* axis = axes.AddVariationAxis();
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
    }
    // The flag must be set before RebuildIds, which leaves two numbered axes for the two-entry
    // tuples below.
    axes.Axes(1)->axisUsed = false;
    axes.RebuildIds();
    const TVariationRegion region(RegionTuple({0, -1}), RegionTuple({1, -1}), RegionTuple({1, 0}), &axes);
    // Axis 0 gives (1.5 - 0) / (1 - 0) = 1.5 and axis 1 gives (-1.5 - 0) / (-1 - 0) = 1.5, so the
    // product is 2.25. Had the unused axis taken position 1, the second entry would have been
    // matched to the wrong axis.
    EXPECT_DOUBLE_EQ(region.CalcAxisScalar(RegionTuple({1.5, -1.5}), true), 1.5 * 1.5);
    EXPECT_DOUBLE_EQ(region.CalcAxisScalar(RegionTuple({1.5, -1.5}), false), 0);
}

// The axis list stays empty here: these queries work on the tuples, and the list matters only for
// its address.
TEST(VariationRegions, AssignEqualsHoldsAndExtremeTuples) {
    TVariationAxes axes;
    const TVariationRegion region(RegionTuple({0, -1}), RegionTuple({0.5, -1}), RegionTuple({1, 0}), &axes);
    TVariationRegion copy;
    copy.Assign(region);
    // Assign takes over the pointer, so both regions refer to the same axis list and depend on its
    // lifetime.
    EXPECT_EQ(copy.fVariationAxes, &axes);
    EXPECT_TRUE(copy.EqualsEx(region));
    copy.fPeakTuple[0] = 0.5 + 1e-5; // within one F2Dot14 step
    EXPECT_TRUE(copy.EqualsEx(region));
    // A change of 0.1 is about 1638 steps of 1/16384, far outside the tolerance that accepted 1e-5
    // above.
    copy.fPeakTuple[0] = 0.6;
    EXPECT_FALSE(copy.EqualsEx(region));

    // Its ranges, 0.2 to 0.6 and -0.5 to 0, lie inside the 0 to 1 and -1 to 0 of the region above.
    // Its peak on axis 1 differs from that region's, which shows that holding is about the ranges
    // and does not need equal peaks.
    const TVariationRegion inner(RegionTuple({0.2, -0.5}), RegionTuple({0.5, -0.5}), RegionTuple({0.6, 0}),
                                 nullptr);
    // Reaches down to -1 on axis 0, where the outer region starts at 0, but fits on axis 1.
    const TVariationRegion wideOnZero(RegionTuple({-1, -0.5}), RegionTuple({0.5, -0.5}), RegionTuple({1, 0}),
                                      nullptr);
    EXPECT_TRUE(region.HoldsRegion(inner, -1));
    EXPECT_FALSE(inner.HoldsRegion(region, -1));
    // The second argument is the index of an axis to leave out of the check, and -1 leaves out
    // none. Axis 0 is the one that does not fit, so skipping it turns the answer to true.
    EXPECT_FALSE(region.HoldsRegion(wideOnZero, -1));
    EXPECT_TRUE(region.HoldsRegion(wideOnZero, 0));
    // On axis 0 this would fit, so the differing tuple length alone makes the answer false.
    const TVariationRegion shorter(RegionTuple({0}), RegionTuple({0.5}), RegionTuple({0.6}), nullptr);
    EXPECT_FALSE(region.HoldsRegion(shorter, -1));

    // GetExtremeTuples points these at the region's own start and end tuples rather than at
    // copies, so they are valid only while that region lives.
    const TVarTuple* far = nullptr;
    const TVarTuple* close = nullptr;
    EXPECT_TRUE(region.GetExtremeTuples(far, close)); // both at distance 1: end is the close one
    EXPECT_EQ(close, &region.fEndTuple);
    EXPECT_EQ(far, &region.fStartTuple);
    EXPECT_TRUE(inner.GetExtremeTuples(far, close)); // |start| = 0.539 < |end| = 0.6
    EXPECT_EQ(close, &inner.fStartTuple);
    EXPECT_EQ(far, &inner.fEndTuple);
}

// Useless asks whether a header's deltas have any effect; the region plays no part in these
// checks.
TEST(VariationRegions, HeadersAndTupleRefs) {
    TVarBaseHeader base;
    EXPECT_FALSE(base.fIncompatible);
    // The base header has no deltas to judge, so the call throws; the integer and single headers
    // supply their own answer.
    EXPECT_THROW(base.Useless(), EAbstractError);

    // A real region with no deltas at all is useless, as is one with nothing but zeros. A single
    // non-zero delta is enough to keep the header.
    TVarIntegerHeader integers(RegionTuple({0}), RegionTuple({1}), RegionTuple({1}), nullptr);
    EXPECT_TRUE(integers.Useless());
    integers.fDeltas = {0, 0};
    EXPECT_TRUE(integers.Useless());
    integers.fDeltas.Add(-1);
    EXPECT_FALSE(integers.Useless());

    TVarSingleHeader singles;
    EXPECT_TRUE(singles.Useless());
    singles.fDeltas.Add(0.49f);
    singles.fDeltas.Add(-0.49f);
    EXPECT_TRUE(singles.Useless());
    // Magnitudes below 0.5 count as no change, and exactly 0.5 already counts, on the negative
    // side as well.
    singles.fDeltas.Add(-0.5f);
    EXPECT_FALSE(singles.Useless());

    TVarTuple a = RegionTuple({0.5, 1});
    TVarTuple b = RegionTuple({0.5 + 1e-5, 1});
    TVarTuple c = RegionTuple({0.5});
    TVarTupleRefs refs;
    // The result is the index of the matching entry. The tuple b differs from a by less than the
    // tolerance and gets a's index without being added, while c has another length and becomes a
    // new entry.
    EXPECT_EQ(refs.AddUnique(&a), 0);
    EXPECT_EQ(refs.AddUnique(&b), 0);
    EXPECT_EQ(refs.AddUnique(&c), 1);
    ASSERT_EQ(refs.Count(), 2);
    // The list holds pointers and keeps the first of several equal tuples, so the tuples must
    // outlive it.
    EXPECT_EQ(refs[0], &a);
}

// ---------------------------------------------------------------------------------------------------
// Header lists and combining

namespace {

// Describes a header for both list types. The deltas are floats so that one struct serves integer
// and single headers; fractional values appear only in the cases run on the single list.
struct CombineHeaderSpec {
    std::vector<double> start, peak, end;
    std::vector<float> deltas;
    bool incompatible = false;
};

// The expected order is that of the combine sort, with the peak farthest from the default first,
// so it can differ from the input order even when nothing merges.
struct CombineCase {
    const char* name;
    std::vector<CombineHeaderSpec> headers;
    std::vector<CombineHeaderSpec> expected; // the list after combining, in order
};

TVarTuple TupleOf(const std::vector<double>& aValues) {
    TVarTuple tuple;
    for (double v : aValues) {
        tuple.Add(v);
    }
    return tuple;
}

// THeader must be named by the caller, since it does not appear in the parameters and cannot be
// deduced.
template <class TList, class THeader> void FillCombineList(TList& aList, const CombineCase& aCase) {
    for (const CombineHeaderSpec& spec : aCase.headers) {
        auto header =
            std::make_unique<THeader>(TupleOf(spec.start), TupleOf(spec.peak), TupleOf(spec.end), nullptr);
        for (float d : spec.deltas) {
            header->fDeltas.Add(d);
        }
        header->fIncompatible = spec.incompatible;
        // Ownership passes to the list, so the header has to be completely filled in before this
        // line.
        aList.Add(std::move(header));
    }
}

template <class TList> void ExpectCombined(const TList& aList, const CombineCase& aCase) {
    // A failed ASSERT returns from this helper only, so the calling loop still goes on to its next
    // case. It must come before the loop, which indexes the expected headers by list position.
    ASSERT_EQ(aList.Count(), static_cast<int32_t>(aCase.expected.size())) << aCase.name;
    for (int32_t i = 0; i < aList.Count(); ++i) {
        const CombineHeaderSpec& want = aCase.expected[static_cast<size_t>(i)];
        const auto* header = aList[i];
        const TVarTuple start = TupleOf(want.start);
        const TVarTuple peak = TupleOf(want.peak);
        const TVarTuple end = TupleOf(want.end);
        EXPECT_TRUE(header->fStartTuple.Equals(&start) && header->fPeakTuple.Equals(&peak) &&
                    header->fEndTuple.Equals(&end))
            << aCase.name << ": region of header " << i;
        ASSERT_EQ(header->fDeltas.Count(), static_cast<int32_t>(want.deltas.size())) << aCase.name;
        for (int32_t k = 0; k < header->fDeltas.Count(); ++k) {
            // Compared as float because the expected deltas are stored as float, whatever type the
            // header uses.
            EXPECT_FLOAT_EQ(static_cast<float>(header->fDeltas[k]), want.deltas[static_cast<size_t>(k)])
                << aCase.name << ": delta " << k << " of header " << i;
        }
    }
}

using TestIntegerHeaderList = TObjectVarIntegerHeaderList<TVarIntegerHeader>;
using TestSingleHeaderList = TObjectVarSingleHeaderList<TVarSingleHeader>;

} // namespace

// Two headers may merge when the sum of their ramps is one straight ramp. In the first case the
// master at 0.5 contributes 50 there, and the merged ramp from 0 to 1 gives 0.5 * 100 = 50. At
// 0.75 the pair gives 25 + 50 = 75, and so does the merged header.
TEST(VariationRegions, DoCombineExMergesContinuingProportionalHeaders) {
    const double third = 1.0 / 3;
    // The surviving header keeps its peak and deltas and takes a wider range. It need not be the
    // farther one: in the upward case the master at 0.5 absorbs the one at 0.75, as (1 - 0.75) /
    // (1 - 0.5) * 40 = 20. With three masters the merged ramp gives 30 at one third and 60 at two
    // thirds. On an axis with a zero peak, ranges on opposite sides join when the deltas are
    // equal. In the non-proportional case 80 stands against an expected 50, so both headers
    // remain.
    const CombineCase cases[] = {
        {"master at 0.5 continues the master at 1 downward",
         {{{0}, {0.5}, {1}, {50, -20, 0}}, {{0.5}, {1}, {1}, {100, -40, 0}}},
         {{{0}, {1}, {1}, {100, -40, 0}}}},
        {"not proportional",
         {{{0}, {0.5}, {1}, {80, -20, 0}}, {{0.5}, {1}, {1}, {100, -40, 0}}},
         {{{0.5}, {1}, {1}, {100, -40, 0}}, {{0}, {0.5}, {1}, {80, -20, 0}}}},
        {"the negative side continues upward",
         {{{-1}, {-0.5}, {0}, {-30, 10}}, {{-1}, {-1}, {-0.5}, {-60, 20}}},
         {{{-1}, {-1}, {0}, {-60, 20}}}},
        {"upward continuation from the start",
         {{{0}, {0.5}, {0.75}, {40}}, {{0}, {0.75}, {1}, {20}}},
         {{{0}, {0.5}, {1}, {40}}}},
        {"three masters on one line become one",
         {{{0}, {third}, {2 * third}, {30, -9}},
          {{third}, {2 * third}, {1}, {60, -18}},
          {{2 * third}, {1}, {1}, {90, -27}}},
         {{{0}, {1}, {1}, {90, -27}}}},
        {"regions differing on two axes stay",
         {{{0, 0}, {0.5, 0}, {1, 0}, {50}}, {{0.5, 0}, {1, 1}, {1, 1}, {100}}},
         {{{0.5, 0}, {1, 1}, {1, 1}, {100}}, {{0, 0}, {0.5, 0}, {1, 0}, {50}}}},
        {"an incompatible source stays",
         {{{0}, {0.5}, {1}, {}, true}, {{0.5}, {1}, {1}, {100}}},
         {{{0.5}, {1}, {1}, {100}}, {{0}, {0.5}, {1}, {}, true}}},
        {"an incompatible target absorbs nothing",
         {{{0}, {0.5}, {1}, {50}}, {{0.5}, {1}, {1}, {}, true}},
         {{{0.5}, {1}, {1}, {}, true}, {{0}, {0.5}, {1}, {50}}}},
        {"opposite sides of a zero peak",
         {{{-1, 0}, {0, 1}, {0, 1}, {7, 7}}, {{0, 0}, {0, 1}, {1, 1}, {7, 7}}},
         {{{-1, 0}, {0, 1}, {1, 1}, {7, 7}}}},
        {"regions of different lengths stay",
         {{{0}, {0.5}, {1}, {50}}, {{0.5, 0}, {1, 0}, {1, 0}, {100}}},
         {{{0.5, 0}, {1, 0}, {1, 0}, {100}}, {{0}, {0.5}, {1}, {50}}}},
        {"a single header is left alone", {{{0}, {0}, {0}, {0}}}, {{{0}, {0}, {0}, {0}}}},
    };
    for (const CombineCase& c : cases) {
        // A fresh list per case, without a default header, so no header carries over from the case
        // before.
        TestIntegerHeaderList list(nullptr);
        FillCombineList<TestIntegerHeaderList, TVarIntegerHeader>(list, c);
        list.DoCombineEx();
        ExpectCombined(list, c);
    }
}

// A quarter of the weight is 0.25 * 0.5 = 0.125. The first case has 50.1 against 50, which is
// within it; the second has -20.2 against -20, which is not, although its other delta fits
// exactly. A merge keeps the target's deltas, so the 0.1 is dropped.
TEST(VariationRegions, DoCombineExDeviationLimitIsAQuarterOfTheScale) {
    // The weight of the master at 1 at 0.5 is 0.5: the limit is 0.125 per delta.
    const CombineCase cases[] = {
        {"0.1 off combines",
         {{{0}, {0.5}, {1}, {50.1f, -20}}, {{0.5}, {1}, {1}, {100, -40}}},
         {{{0}, {1}, {1}, {100, -40}}}},
        {"0.2 off stays",
         {{{0}, {0.5}, {1}, {50, -20.2f}}, {{0.5}, {1}, {1}, {100, -40}}},
         {{{0.5}, {1}, {1}, {100, -40}}, {{0}, {0.5}, {1}, {50, -20.2f}}}},
    };
    for (const CombineCase& c : cases) {
        // The single list is needed because these cases differ by fractions of a unit.
        TestSingleHeaderList list(nullptr);
        FillCombineList<TestSingleHeaderList, TVarSingleHeader>(list, c);
        list.DoCombineEx();
        ExpectCombined(list, c);
    }
}

TEST(VariationRegions, HeaderListUselessSortAndDeviation) {
    // The list refers to this header by address, so it is declared first and outlives the list.
    TVarIntegerHeader defaultValue;
    TestIntegerHeaderList list(&defaultValue);
    EXPECT_EQ(list.fDefault, &defaultValue);
    EXPECT_TRUE(list.Useless());

    // Ties keep list order: three headers at distance 0.5 behind the one at distance 1.
    const std::vector<std::vector<double>> peaks = {{0.5, 0}, {0, -0.5}, {1, 0}, {-0.5, 0}};
    for (const std::vector<double>& peak : peaks) {
        list.Add(std::make_unique<TVarIntegerHeader>(TupleOf(peak), TupleOf(peak), TupleOf(peak), nullptr));
    }
    // Remembers the objects by address, because the sort moves entries within the list and the
    // peaks alone would not show the identity check as directly. The list still owns them.
    std::vector<TVarIntegerHeader*> before(list.begin(), list.end());
    EXPECT_TRUE(list.Useless());
    // The distances are 0.5, 0.5, 1 and 0.5, so the third header moves to the front and the others
    // must keep their relative order. An unstable sort could break the checks that follow.
    list.SortForCombine();
    EXPECT_EQ(list[0], before[2]);
    EXPECT_EQ(list[1], before[0]);
    EXPECT_EQ(list[2], before[1]);
    EXPECT_EQ(list[3], before[3]);

    // Indexes now mean sorted positions; headers 0 and 3 stay without deltas for the checks below.
    list[1]->fDeltas = {10, -4};
    list[2]->fDeltas = {20, -8};
    EXPECT_FALSE(list.Useless());
    // Deviation scales the second header's deltas and returns the largest absolute difference from
    // the first: 10 - 0.5 * 20 and -4 - 0.5 * -8 are both 0.
    EXPECT_DOUBLE_EQ(list.Deviation(1, 2, 0.5), 0);
    // The differences are 20 - 10 = 10 and -8 + 4 = -4; the result is the largest magnitude, not
    // the sum.
    EXPECT_DOUBLE_EQ(list.Deviation(2, 1, 1), 10);
    EXPECT_DOUBLE_EQ(list.Deviation(0, 3, 1), 0); // both without deltas
    // A delta missing from one header counts as 0, so a header without deltas is not taken for the scaled
    // image of one with deltas.
    EXPECT_DOUBLE_EQ(list.Deviation(0, 2, 0.5), 10);
    // The same rule with the arguments swapped: the header without deltas is now the scaled one,
    // leaving 10 - 0 = 10.
    EXPECT_DOUBLE_EQ(list.Deviation(1, 0, 0.5), 10);

    // The general list leaves the comparison of deltas to the integer and single lists. It throws
    // even though it is empty, so index 0 is not looked up first.
    TObjectVarHeaderList<TVarIntegerHeader> abstractList(nullptr);
    EXPECT_THROW(abstractList.Deviation(0, 0, 1), EAbstractError);
}

} // namespace QM_UNITY_ID
