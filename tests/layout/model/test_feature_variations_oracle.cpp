// Feature variations against fontTools and HarfBuzz: a variable font made by
// varLib.featureVars.addFeatureVariations, its FeatureVariations records put into the model through the
// Add operations as the font reader does, and at 20 weights the variation FindReplacement picks must
// substitute the glyphs hb-shape shows there.

#include "layout/registered_test_lookups.h"
#include "support/python_oracle.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "rtl/streams.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

// Prints the font's axis, features, single-substitution lookups and FeatureVariations records, then
// hb-shape's glyphs for "ab" at each weight given as an argument.
constexpr const char* kFeatureVariationsFontOracle = R"PY(
import os, subprocess, sys, tempfile
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.varLib.featureVars import addFeatureVariations

glyphs = [".notdef", "a", "b", "a.light", "a.bold", "b.heavy"]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(glyphs)
fb.setupCharacterMap({0x61: "a", 0x62: "b"})
pen = TTGlyphPen(None)
pen.moveTo((0, 0)); pen.lineTo((0, 100)); pen.lineTo((100, 0)); pen.closePath()
outline = pen.glyph()
fb.setupGlyf({g: outline for g in glyphs})
fb.setupHorizontalMetrics({g: (500, 0) for g in glyphs})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "FeatureVariationsOracle", "styleName": "Regular"})
fb.setupOS2()
fb.setupPost()
fb.setupFvar([("wght", 100, 400, 900, "Weight")], [])
font = fb.font
# Ranges below and above the default; the last two overlap, so fontTools puts a record for the overlap
# first, and at the touching end 0.6 two records match.
addFeatureVariations(font, [
    ([{"wght": (-1.0, -0.4)}], {"a": "a.light"}),
    ([{"wght": (0.2, 0.9)}], {"a": "a.bold"}),
    ([{"wght": (0.6, 1.0)}], {"b": "b.heavy"}),
])
path = os.path.join(tempfile.mkdtemp(), "feature-variations-oracle.ttf")
font.save(path)
for axis in font["fvar"].axes:
    print("axis", axis.axisTag, axis.minValue, axis.defaultValue, axis.maxValue)
gsub = font["GSUB"].table
for rec in gsub.FeatureList.FeatureRecord:
    print("feature", rec.FeatureTag, *rec.Feature.LookupListIndex)
for lookup in gsub.LookupList.Lookup:
    assert lookup.LookupType == 1
    print("lookup", *[k + ">" + v for st in lookup.SubTable for k, v in sorted(st.mapping.items())])
for rec in gsub.FeatureVariations.FeatureVariationRecord:
    print("record", *["%d:%d:%d:%d" % (c.Format, c.AxisIndex, round(c.FilterRangeMinValue * 16384),
                                        round(c.FilterRangeMaxValue * 16384))
                      for c in rec.ConditionSet.ConditionTable])
    for s in rec.FeatureTableSubstitution.SubstitutionRecord:
        print("substitution", s.FeatureIndex, *s.Feature.LookupListIndex)
for user in sys.argv[1:]:
    shaped = subprocess.run(["/usr/bin/hb-shape", "--no-positions", "--no-clusters",
                             "--variations=wght=" + user, path, "ab"],
                            check=True, capture_output=True, text=True).stdout.strip()
    print("shape", user, shaped)
)PY";

// Splits at runs of whitespace, so an empty or blank line gives an empty vector, which
// ReadOracleFont rejects before it reads the first word as the line's kind.
std::vector<std::string> OracleWords(const std::string& aLine) {
    std::istringstream in(aLine);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Turns a condition word into its four integers: "1:0:-16384:-6554" becomes 1, 0, -16384, -6554.
// std::stoi throws on a part that doesn't start with a number, so a malformed word ends the test
// rather than passing as zero.
std::vector<int32_t> ColonNumbers(const std::string& aWord) {
    std::vector<int32_t> numbers;
    std::istringstream in(aWord);
    for (std::string part; std::getline(in, part, ':');) {
        numbers.push_back(std::stoi(part));
    }
    return numbers;
}

// Packs the tag with its first character in the lowest byte: "rvrn" gives 0x6E727672. Tags shorter
// than four characters are padded with spaces. The cast to uint8_t comes first so that a negative
// char can't sign-extend over the other bytes.
TOpenTypeFeatureTagRec FeatureTagOf(const std::string& aTag) {
    uint32_t signature = 0;
    for (size_t i = 0; i < 4; ++i) {
        signature |= static_cast<uint32_t>(static_cast<uint8_t>(i < aTag.size() ? aTag[i] : ' ')) << (8 * i);
    }
    return TOpenTypeFeatureTagRec(signature);
}

// Holds the model and the expected shapes for one oracle run. ReadOracleFont must fill it before
// ShapeThrough is used, because the glyph mappings are kept here beside the model, keyed by
// lookup.
class FeatureVariationsOracle : public ::testing::Test {
protected:
    // Builds the model from the oracle's lines, as the font reader would: features and their lookups,
    // then per record a variation, its conditions from F2Dot14 ends and its substitutions into new
    // features with the From feature's tag.
    void ReadOracleFont(const std::vector<std::string>& aLines) {
        // Feature lines are printed before lookup lines, so their lookup indexes can't be resolved
        // yet. They wait here, one entry per feature in file order, until all lines are read.
        std::vector<std::vector<std::string>> featureLookups;
        // The latest record; the substitution lines that follow it attach to this variation.
        TOpenTypeFeatureVariation* variation = nullptr;
        for (const std::string& line : aLines) {
            const std::vector<std::string> words = OracleWords(line);
            // A failed ASSERT returns from this helper only, and the test body carries on, which
            // is why the test checks the record and shape counts itself.
            ASSERT_FALSE(words.empty());
            const std::string& kind = words[0];
            if (kind == "axis") {
                TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis();
                axis->AxisTag = TTag::FromBytes(words[1]);
                axis->minValue = std::stod(words[2]);
                axis->defaultValue = std::stod(words[3]);
                axis->maxValue = std::stod(words[4]);
                fFont.VariationAxes()->RebuildIds();
            } else if (kind == "feature") {
                // The order of these calls matters: substitution lines and the final loop find the
                // file's features by position in the set.
                fSet.AddFeature(FeatureTagOf(words[1]));
                featureLookups.emplace_back(words.begin() + 2, words.end());
            } else if (kind == "lookup") {
                TAbstractFeatureSetLookup* lookup = fSet.AddLookup(11);
                for (size_t i = 1; i < words.size(); ++i) {
                    // "a>a.light" splits at index 1 into the key "a" and the value "a.light".
                    const size_t arrow = words[i].find('>');
                    fMappings[lookup][words[i].substr(0, arrow)] = words[i].substr(arrow + 1);
                }
            } else if (kind == "record") {
                variation = fVariations.AddVariation();
                for (size_t i = 1; i < words.size(); ++i) {
                    const std::vector<int32_t> c = ColonNumbers(words[i]);
                    ASSERT_EQ(c.size(), 4u);
                    // c[0] is the condition format and c[1] the axis index. A condition of another
                    // format or with an unknown axis is left out, while its variation stays with
                    // the remaining conditions.
                    if (c[0] != 1 || !fFont.VariationAxes()->ValidAxisId(c[1])) {
                        continue;
                    }
                    TVarCondition* condition = variation->AddCondition(
                        fFont.VariationAxes()->Axes(c[1]), F2Dot14ToDouble(static_cast<int16_t>(c[2])),
                        F2Dot14ToDouble(static_cast<int16_t>(c[3])));
                    // Written back, the ends are the file's integers.
                    TMemoryStream written;
                    WriteF2Dot14(written, condition->NormalizedMinValue());
                    WriteF2Dot14(written, condition->NormalizedMaxValue());
                    written.SetPosition(0);
                    EXPECT_EQ(ReadInt16BE(written), c[2]) << line;
                    EXPECT_EQ(ReadInt16BE(written), c[3]) << line;
                }
            } else if (kind == "substitution") {
                // A substitution line is meaningful only after a record line has created its
                // variation.
                ASSERT_NE(variation, nullptr);
                TOpenTypeFeature* from = fSet.Features()->Items(std::stoi(words[1]));
                // Lookup lines precede the records, so the alternate's lookups can be attached at
                // once. The alternate is added after all of the file's features and so doesn't
                // disturb their indexes.
                TOpenTypeFeature* alternate = fSet.AddFeature(from->Tag());
                for (size_t i = 2; i < words.size(); ++i) {
                    alternate->Lookups()->Add(fSet.Lookups()->Items(std::stoi(words[i])));
                }
                variation->Substitutions()->AddSubstitution(from, alternate);
            } else if (kind == "shape") {
                // hb-shape's output, such as "[a.light|b]", has no spaces and is therefore a
                // single word. The weight stays text and is parsed in the test.
                fShaped.emplace_back(words[1], words[2]);
            }
        }
        // Now that every lookup exists, the waiting indexes are resolved. featureLookups covers
        // only the file's own features; the alternates got their lookups above.
        for (size_t i = 0; i < featureLookups.size(); ++i) {
            for (const std::string& index : featureLookups[i]) {
                fSet.Features()
                    ->Items(static_cast<int32_t>(i))
                    ->Lookups()
                    ->Add(fSet.Lookups()->Items(std::stoi(index)));
            }
        }
    }

    // hb-shape's form of the glyphs of "ab" after the feature's single substitutions.
    std::string ShapeThrough(const TOpenTypeFeature* aFeature) {
        std::string shaped = "[";
        for (std::string glyph : {"a", "b"}) {
            // Lookups run in the feature's list order, each on the glyph the previous one left, so
            // a later lookup sees the substituted name.
            for (TAbstractFeatureSetLookup* lookup : *aFeature->Lookups()) {
                const auto& mapping = fMappings[lookup];
                if (auto it = mapping.find(glyph); it != mapping.end()) {
                    glyph = it->second;
                }
            }
            // The string is longer than one character once a glyph follows the bracket, so the bar
            // goes between glyphs and not before the first.
            shaped += (shaped.size() > 1 ? "|" : "") + glyph;
        }
        return shaped + "]";
    }

    // Members are constructed in declaration order and destroyed in reverse: the registration
    // outlives the model, and the font and the set exist before the objects that take their
    // addresses.
    TTestLookupRegistration fRegistration;
    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
    TOpenTypeFeatureVariationList fVariations{&fSet};
    // Substituted glyph names by lookup; a lookup with no entry leaves glyphs as they are.
    std::map<TAbstractFeatureSetLookup*, std::map<std::string, std::string>> fMappings;
    // Pairs of the user weight as text and hb-shape's output for it.
    std::vector<std::pair<std::string, std::string>> fShaped;
};

TEST_F(FeatureVariationsOracle, FindReplacementPicksTheFeatureHarfBuzzAppliesAtTwentyWeights) {
    // The range ends (280, 500, 700, 850 are -0.4, 0.2, 0.6, 0.9), a step to either side, and points
    // between them.
    const std::vector<std::string> weights = {"100", "150",   "279.9", "280", "280.1", "300", "399.99",
                                              "400", "450",   "499.9", "500", "500.1", "650", "699.9",
                                              "700", "700.1", "800",   "850", "850.1", "900"};
    // The weights become the script's arguments, and each comes back as one shape line.
    const std::string out = testing::RunPythonScript(kFeatureVariationsFontOracle, weights);
    ReadOracleFont(testing::OracleOutputLines(out));
    // Three ranges give four records because the overlap from 0.6 to 0.9 has its own.
    ASSERT_EQ(fVariations.Count(), 4);
    ASSERT_EQ(fShaped.size(), weights.size());

    TVariationAxis* weight = fFont.VariationAxes()->Axes(0);
    TOpenTypeFeature* rvrn = fSet.Features()->Items(0);
    int32_t substituted = 0;
    for (const auto& [user, shaped] : fShaped) {
        // One coordinate for the single axis: 800 gives (800 - 400) / 500 = 0.8, and 150 gives
        // (150 - 400) / 300, about -0.833. At 280 the value is -0.4 while the stored end is -6554
        // / 16384, about -0.400024, so comparing unrounded values would miss the match that the
        // count below expects.
        TLayerInterpolated layer(TVarTuple{weight->UserToNormalized(std::stod(user))});
        // With no matching record, the default feature itself is shaped.
        const TOpenTypeFeature* applied = rvrn;
        if (TOpenTypeFeatureVariation* variation = fVariations.FindReplacement(&layer, TLookupType::ltGSUB)) {
            for (TVarFeatureSubstitution* substitution : *variation->Substitutions()) {
                // Compared by pointer, since the alternate carries the same tag as the feature it
                // replaces.
                if (substitution->FeatureFrom() == rvrn) {
                    applied = substitution->FeatureTo();
                }
            }
            // Counts weights at which a record matched, whether or not it replaces this feature.
            ++substituted;
        }
        EXPECT_EQ(ShapeThrough(applied), shaped) << "wght " << user;
    }
    // Nothing switches between 280 and 500 (exclusive).
    EXPECT_EQ(substituted, 14);
    // The records have no GPOS lookups.
    TLayerInterpolated heavy(TVarTuple{1.0});
    // The weight 1.0 lies inside the last range and matches for GSUB, as 900 does above, so the
    // null here comes from the table type and not from the position on the axis.
    EXPECT_EQ(fVariations.FindReplacement(&heavy, TLookupType::ltGPOS), nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
