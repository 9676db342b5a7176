// Splitting overlapping feature variations: the one-axis cases exactly, boxes over several axes, and on a
// grid of locations the lookups of the first matching record against fontTools'
// varLib.featureVars.overlayFeatureVariations.
#include "feature_set_fixture.h"
#include "support/python_oracle.h"

#include "fontdata/records/var_tuples.h"
#include "layout/model/feature_variations.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

struct TRange {
    const char* Axis;
    double Min;
    double Max;
};

// What one record switches: the From feature's tag and the lookups of its alternate.
struct TSwitch {
    const char* From;
    std::vector<int32_t> Lookups;
};

class FeatureVariationSplitting : public FeatureSetFixture {
protected:
    FeatureVariationSplitting() {
        AddAxis("wght", 100, 400, 900);
        AddAxis("wdth", 50, 100, 200);
        for (int32_t i = 0; i < 12; ++i) {
            fLookups.push_back(AddTestLookup(11));
        }
        fRvrn = AddTestFeature("rvrn", {});
        fCalt = AddTestFeature("calt", {});
    }

    void AddAxis(const char* aTag, double aMin, double aDefault, double aMax) {
        TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis();
        axis->AxisTag = TTag::FromBytes(aTag);
        axis->minValue = aMin;
        axis->defaultValue = aDefault;
        axis->maxValue = aMax;
        fFont.VariationAxes()->RebuildIds();
    }
    TVariationAxis* Axis(const std::string& aTag) const {
        for (TVariationAxis* axis : *fFont.VariationAxes()) {
            if (axis->AxisTag == TTag::FromBytes(aTag)) {
                return axis;
            }
        }
        return nullptr;
    }
    TOpenTypeFeature* FeatureOfTag(const std::string& aTag) const { return aTag == "calt" ? fCalt : fRvrn; }

    // A record with the ranges (user units) and one substitution per switch, each to a new alternate.
    TOpenTypeFeatureVariation* AddRecord(const std::vector<TRange>& aRanges,
                                         const std::vector<TSwitch>& aSwitches) {
        TOpenTypeFeatureVariation* variation = fSet.Variations()->AddVariation();
        for (const TRange& range : aRanges) {
            variation->Conditions()->AddConditionUser(Axis(range.Axis), range.Min, range.Max);
        }
        for (const TSwitch& s : aSwitches) {
            TOpenTypeFeature* from = FeatureOfTag(s.From);
            TOpenTypeFeature* alternate = fSet.AddFeature(from->Tag());
            fSet.Features()->ForceUniqueName(alternate);
            for (int32_t index : s.Lookups) {
                alternate->Lookups()->Add(fLookups[static_cast<size_t>(index)]);
            }
            variation->Substitutions()->AddSubstitution(from, alternate);
        }
        return variation;
    }
    // A record that switches rvrn to the one lookup.
    TOpenTypeFeatureVariation* AddRecordOf(const std::vector<TRange>& aRanges, int32_t aLookup) {
        return AddRecord(aRanges, std::vector<TSwitch>{{"rvrn", {aLookup}}});
    }

    int32_t LookupIndex(const TAbstractFeatureSetLookup* aLookup) const {
        auto it = std::find(fLookups.begin(), fLookups.end(), aLookup);
        return it == fLookups.end() ? -1 : static_cast<int32_t>(it - fLookups.begin());
    }

    // "wght 100:300 | rvrn 0 1; calt 2": the conditions in their order, then each substitution.
    std::string Describe(const TOpenTypeFeatureVariation* aVariation) const {
        std::ostringstream out;
        for (const TVarCondition* condition : *aVariation->Conditions()) {
            out << condition->Axis()->AxisTag.Bytes() << ' ' << condition->Min() << ':' << condition->Max()
                << ' ';
        }
        out << '|';
        bool first = true;
        for (const TVarFeatureSubstitution* substitution : *aVariation->Substitutions()) {
            out << (first ? " " : "; ") << substitution->FeatureFrom()->Tag().ToAnsiString();
            for (const TAbstractFeatureSetLookup* lookup : *substitution->FeatureTo()->Lookups()) {
                out << ' ' << LookupIndex(lookup);
            }
            first = false;
        }
        return out.str();
    }
    std::vector<std::string> DescribeAll() const {
        std::vector<std::string> result;
        for (const TOpenTypeFeatureVariation* variation : *fSet.Variations()) {
            result.push_back(Describe(variation));
        }
        return result;
    }

    std::vector<TStreamTestLookup*> fLookups;
    TOpenTypeFeature* fRvrn = nullptr;
    TOpenTypeFeature* fCalt = nullptr;
};

TEST_F(FeatureVariationSplitting, RecordsOnOneAxisSplitAsTheCaseTableSays) {
    struct TCase {
        const char* Name;
        std::vector<std::vector<TRange>> Records;
        std::vector<std::string> Expected;
    };
    // Record i switches rvrn to lookup i.
    const std::vector<TCase> cases = {
        {"none", {}, {}},
        {"apart",
         {{{"wght", 100, 300}}, {{"wght", 400, 900}}},
         {"wght 100:300 | rvrn 0", "wght 400:900 | rvrn 1"}},
        {"touching",
         {{{"wght", 100, 500}}, {{"wght", 500, 900}}},
         {"wght 100:500 | rvrn 0", "wght 500:900 | rvrn 1"}},
        {"equal", {{{"wght", 100, 500}}, {{"wght", 100, 500}}}, {"wght 100:500 | rvrn 0 1"}},
        {"2: same start, B longer",
         {{{"wght", 100, 500}}, {{"wght", 100, 900}}},
         {"wght 100:500 | rvrn 0 1", "wght 500:900 | rvrn 1"}},
        {"3: same start, A longer",
         {{{"wght", 100, 900}}, {{"wght", 100, 500}}},
         {"wght 500:900 | rvrn 0", "wght 100:500 | rvrn 1 0"}},
        {"4: same end, B shorter",
         {{{"wght", 100, 900}}, {{"wght", 300, 900}}},
         {"wght 100:300 | rvrn 0", "wght 300:900 | rvrn 1 0"}},
        {"5: B later",
         {{{"wght", 100, 500}}, {{"wght", 300, 900}}},
         {"wght 100:300 | rvrn 0", "wght 300:500 | rvrn 1 0", "wght 500:900 | rvrn 1"}},
        {"6: B inside A",
         {{{"wght", 100, 900}}, {{"wght", 300, 500}}},
         {"wght 100:300 | rvrn 0", "wght 300:500 | rvrn 1 0", "wght 500:900 | rvrn 0"}},
        {"7: same end, B longer",
         {{{"wght", 300, 900}}, {{"wght", 100, 900}}},
         {"wght 300:900 | rvrn 0 1", "wght 100:300 | rvrn 1"}},
        {"8: A inside B",
         {{{"wght", 300, 500}}, {{"wght", 100, 900}}},
         {"wght 300:500 | rvrn 0 1", "wght 100:300 | rvrn 1", "wght 500:900 | rvrn 1"}},
        {"9: B earlier",
         {{{"wght", 300, 900}}, {{"wght", 100, 500}}},
         {"wght 300:500 | rvrn 0 1", "wght 100:300 | rvrn 1", "wght 500:900 | rvrn 0"}},
        {"three in a row",
         {{{"wght", 100, 500}}, {{"wght", 300, 700}}, {{"wght", 400, 900}}},
         {"wght 100:300 | rvrn 0", "wght 300:400 | rvrn 1 0", "wght 400:500 | rvrn 2 1 0",
          "wght 500:700 | rvrn 1 2", "wght 700:900 | rvrn 2"}},
    };
    for (const TCase& c : cases) {
        fSet.Variations()->Clear();
        for (size_t i = 0; i < c.Records.size(); ++i) {
            AddRecordOf(c.Records[i], static_cast<int32_t>(i));
        }
        fSet.SplitOverlappingVariations();
        EXPECT_EQ(DescribeAll(), c.Expected) << c.Name;
    }
}

TEST_F(FeatureVariationSplitting, PiecesGetAlternateFeaturesOfTheirOwnWithUniqueNames) {
    AddRecordOf({{"wght", 100, 500}}, 0);
    AddRecordOf({{"wght", 300, 900}}, 1);
    const int32_t featuresBefore = fSet.Features()->Count();
    fSet.SplitOverlappingVariations();
    ASSERT_EQ(fSet.Variations()->Count(), 3);
    ASSERT_EQ(fSet.Features()->Count(), featuresBefore + 1);
    TOpenTypeFeature* pieceAlternate = fSet.Variations()->Items(2)->Substitutions()->Items(0)->FeatureTo();
    EXPECT_EQ(pieceAlternate, fSet.Features()->Items(featuresBefore));
    EXPECT_EQ(pieceAlternate->Tag(), fRvrn->Tag());
    EXPECT_TRUE(fSet.Features()->HasUniqueName(pieceAlternate));
    EXPECT_NE(pieceAlternate, fSet.Variations()->Items(1)->Substitutions()->Items(0)->FeatureTo());
}

TEST_F(FeatureVariationSplitting, BoxesSplitOnlyWhereTheyMeetOnEveryAxis) {
    struct TCase {
        const char* Name;
        std::vector<std::vector<TRange>> Records;
        std::vector<std::string> Expected;
    };
    const std::vector<TCase> cases = {
        // Overlapping in weight, apart in width: they never apply together, so nothing changes.
        {"apart on one axis",
         {{{"wght", 100, 500}, {"wdth", 50, 80}}, {{"wght", 300, 900}, {"wdth", 120, 200}}},
         {"wght 100:500 wdth 50:80 | rvrn 0", "wght 300:900 wdth 120:200 | rvrn 1"}},
        // A record without a condition on an axis covers the whole axis.
        {"one axis each",
         {{{"wght", 300, 500}}, {{"wdth", 100, 200}}},
         {"wght 300:500 wdth 50:100 | rvrn 0", "wdth 100:200 wght 300:500 | rvrn 1 0",
          "wdth 100:200 wght 100:300 | rvrn 1", "wdth 100:200 wght 500:900 | rvrn 1"}},
        {"no conditions and one",
         {{}, {{"wght", 300, 500}}},
         {"wght 100:300 | rvrn 0", "wght 300:500 | rvrn 1 0", "wght 500:900 | rvrn 0"}},
        // The same weight range, different widths: only the width splits.
        {"two axes, one differing",
         {{{"wght", 100, 500}, {"wdth", 50, 150}}, {{"wght", 100, 500}, {"wdth", 100, 200}}},
         {"wght 100:500 wdth 50:100 | rvrn 0", "wght 100:500 wdth 100:150 | rvrn 1 0",
          "wght 100:500 wdth 150:200 | rvrn 1"}},
        // Cut along weight first, then split along width.
        {"two axes, both differing",
         {{{"wght", 100, 500}, {"wdth", 50, 150}}, {{"wght", 300, 900}, {"wdth", 100, 200}}},
         {"wght 300:500 wdth 50:100 | rvrn 0", "wght 300:500 wdth 100:150 | rvrn 1 0",
          "wght 100:300 wdth 50:150 | rvrn 0", "wght 500:900 wdth 100:200 | rvrn 1",
          "wght 300:500 wdth 150:200 | rvrn 1"}},
    };
    for (const TCase& c : cases) {
        fSet.Variations()->Clear();
        for (size_t i = 0; i < c.Records.size(); ++i) {
            AddRecordOf(c.Records[i], static_cast<int32_t>(i));
        }
        fSet.SplitOverlappingVariations();
        EXPECT_EQ(DescribeAll(), c.Expected) << c.Name;
    }
}

TEST_F(FeatureVariationSplitting, EverySubstitutionIsCarriedIntoPiecesAndMerges) {
    AddRecord({{"wght", 100, 900}}, std::vector<TSwitch>{{"rvrn", {0}}, {"calt", {2}}});
    AddRecord({{"wght", 300, 500}}, std::vector<TSwitch>{{"rvrn", {1}}});
    // Without substitutions a record makes no pieces, but it receives what overlaps it.
    AddRecord({{"wght", 700, 900}}, std::vector<TSwitch>{});
    fSet.SplitOverlappingVariations();
    EXPECT_EQ(DescribeAll(),
              (std::vector<std::string>{"wght 100:300 | rvrn 0; calt 2", "wght 300:500 | rvrn 1 0; calt 2",
                                        "wght 700:900 | rvrn 0; calt 2", "wght 500:700 | rvrn 0; calt 2"}));
}

TEST_F(FeatureVariationSplitting, WithoutAFontNothingChanges) {
    TOpenTypeFeatureSet set(nullptr);
    TOpenTypeFeatureVariation* variation = set.Variations()->AddVariation();
    set.SplitOverlappingVariations();
    ASSERT_EQ(set.Variations()->Count(), 1);
    EXPECT_EQ(set.Variations()->Items(0), variation);
}

// Prints, for each location of the grid, the input records whose substitutions the first record of
// overlayFeatureVariations that holds there carries. Input on stdin: the axes ("axis tag min default
// max"), the records ("record i tag:min:max ..."; user units, missing axes cover the whole axis) and the
// locations ("point w d").
//
// fontTools before 4.39 cuts the remainder of a box along an axis that the box does not name but the box
// laid over it does, and so loses part of it (fonttools#3005). The records therefore name every axis, an
// axis they leave open as -2 to 2 in normalised coordinates: the whole axis, and not the (-1, 1) that
// fontTools drops from a box again.
constexpr const char* kOverlayOracle = R"PY(
import sys
from fontTools.varLib.featureVars import overlayFeatureVariations
from fontTools.varLib.models import normalizeValue

axes = {}
order = []
records = []
points = []
for line in sys.stdin.read().splitlines():
    words = line.split()
    if not words:
        continue
    if words[0] == "axis":
        axes[words[1]] = tuple(float(w) for w in words[2:5])
        order.append(words[1])
    elif words[0] == "record":
        box = {tag: (-2.0, 2.0) for tag in order}
        for part in words[2:]:
            tag, low, high = part.split(":")
            box[tag] = (normalizeValue(float(low), axes[tag]), normalizeValue(float(high), axes[tag]))
        # One substitution of its own per record, so that fontTools merges none of them by content.
        records.append(([box], {"g%s" % words[1]: "g%s.alt" % words[1]}))
    elif words[0] == "point":
        points.append([normalizeValue(float(w), axes[t]) for w, t in zip(words[1:], order)])

result = overlayFeatureVariations(records)
for point in points:
    found = []
    for box, substitutions in result:
        if all(low <= point[order.index(tag)] <= high for tag, (low, high) in box.items()):
            found = sorted(int(key[1:]) for s in substitutions for key in s)
            break
    print(" ".join(["point"] + [str(v) for v in point] + [":"] + [str(i) for i in found]))
)PY";

TEST_F(FeatureVariationSplitting, TheFirstMatchingRecordHasTheLookupsFontToolsOverlaysOnAGrid) {
    // Boxes that nest, overlap in one or two axes, lie apart on one axis only, cover a whole axis, touch,
    // and overlap three at a time. Ends are multiples of 50 (width: 10), the grid lies between them.
    const std::vector<std::vector<TRange>> records = {
        {{"wght", 100, 500}},
        {{"wght", 300, 900}},
        {{"wdth", 100, 200}},
        {{"wght", 200, 700}, {"wdth", 60, 150}},
        {{"wght", 400, 600}, {"wdth", 160, 200}},
        {{"wght", 250, 350}, {"wdth", 70, 90}},
        {{"wdth", 50, 80}, {"wght", 650, 900}},
        {{"wght", 100, 300}, {"wdth", 180, 200}},
        {{"wght", 500, 650}},
        {},
        {{"wght", 350, 450}, {"wdth", 110, 130}},
    };
    std::ostringstream input;
    input << "axis wght 100 400 900\naxis wdth 50 100 200\n";
    for (size_t i = 0; i < records.size(); ++i) {
        AddRecordOf(records[i], static_cast<int32_t>(i));
        input << "record " << i;
        for (const TRange& range : records[i]) {
            input << ' ' << range.Axis << ':' << range.Min << ':' << range.Max;
        }
        input << '\n';
    }
    std::vector<std::pair<double, double>> grid;
    for (double w = 125; w < 900; w += 50) {
        for (double d = 55; d < 200; d += 10) {
            grid.emplace_back(w, d);
            input << "point " << w << ' ' << d << '\n';
        }
    }
    const std::vector<std::string> lines =
        testing::OracleOutputLines(testing::RunPythonScript(kOverlayOracle, {}, input.str()));
    ASSERT_EQ(lines.size(), grid.size());

    fSet.SplitOverlappingVariations();

    TVariationAxis* weight = Axis("wght");
    TVariationAxis* width = Axis("wdth");
    int32_t withLookups = 0;
    for (size_t p = 0; p < grid.size(); ++p) {
        const auto [w, d] = grid[p];
        TLayerInterpolated layer(TVarTuple{weight->UserToNormalized(w), width->UserToNormalized(d)});
        std::set<int32_t> ours;
        if (TOpenTypeFeatureVariation* variation =
                fSet.Variations()->FindReplacement(&layer, TLookupType::ltGSUB)) {
            for (const TVarFeatureSubstitution* substitution : *variation->Substitutions()) {
                for (const TAbstractFeatureSetLookup* lookup : *substitution->FeatureTo()->Lookups()) {
                    ours.insert(LookupIndex(lookup));
                }
            }
        }
        std::set<int32_t> theirs;
        const std::string& line = lines[p];
        std::istringstream words(line.substr(line.find(':') + 1));
        for (int32_t index; words >> index;) {
            theirs.insert(index);
        }
        EXPECT_EQ(ours, theirs) << "wght " << w << " wdth " << d << ": " << line;
        withLookups += ours.empty() ? 0 : 1;
    }
    EXPECT_EQ(withLookups, static_cast<int32_t>(grid.size())); // record 9 covers everything
    // The records no longer overlap: every location has one record at most.
    for (const auto& [w, d] : grid) {
        TLayerInterpolated layer(TVarTuple{weight->UserToNormalized(w), width->UserToNormalized(d)});
        int32_t matching = 0;
        for (TOpenTypeFeatureVariation* variation : *fSet.Variations()) {
            matching += variation->Matches(&layer, TLookupType::ltGSUB) ? 1 : 0;
        }
        EXPECT_EQ(matching, 1) << "wght " << w << " wdth " << d;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
