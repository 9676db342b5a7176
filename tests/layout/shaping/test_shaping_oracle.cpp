// The shaping engine against hb-shape on real fonts: a font of the same glyphs, code points, advance
// widths and GDEF glyph classes as the font HarfBuzz shapes, with every letter-only feature switched off
// on HarfBuzz's side and no features in our feature set; the glyph names in logical order and their
// origins must agree.

#include "layout/model/test_lookups.h"
#include "layout/shaping_oracle_font.h"

#include "fontdata/records/global_metrics.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "support/python_oracle.h"
#include "variation/base_layers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

struct TOracleRow {
    std::u16string Text;
    // Empty: ours equals hb-shape's. Else our glyph names, where hb-shape is known to differ.
    std::string OurNames;
    std::string HbNames;
};

struct TOracleFontRows {
    const char* Font;
    uint32_t Script;
    std::vector<TOracleRow> Rows;
};

std::string NamesOf(const std::vector<TPlacedGlyph>& aGlyphs) {
    std::string names;
    for (const TPlacedGlyph& glyph : aGlyphs) {
        names += (names.empty() ? "" : " ") + glyph.Name;
    }
    return names;
}

} // namespace

TEST(ShapingOracle, FeaturesOffAgreeWithHbShape) {
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    const TOracleFontRows fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         ScriptTag("latn"),
         {{u"AVAffi Wave", "", ""},
          {u"e\u0301", "", ""},
          {u"o\u031B\u0301", "", ""},
          {u"a\u0301\u0323", "", ""},
          // A mark composes past one of a lower class between it and its base.
          {u"a\u0316\u0301", "", ""}}},
        {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
         ScriptTag("latn"),
         {// The font lacks U+2260 but has its decomposition.
          {u"\u2260 \u00C5\u030A", "", ""},
          // ZWNJ, ZWJ, CGJ and a variation selector: the space glyph without advance.
          {u"a\u200Cb\u200Dc\u034Fd\uFE0Fe\u00AD", "", ""}}},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         ScriptTag("hebr"),
         {{u"(\u05D0) [\u05D1]", "", ""}}},
        {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
         ScriptTag("arab"),
         {{u"\u0628\u064A\u062A", "", ""},
          // Fatha and kasra on one base: our dotted circle before the kasra.
          {u"\u0628\u064E\u0650", "uni0628 uni064E uni25CC uni0650", "uni0628 uni064E uni0650"},
          // Alef with madda above composes; shadda goes before the other harakat.
          {u"\u0627\u0653 \u0628\u064E\u0651", "", ""}}},
        {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
         ScriptTag("hebr"),
         {{u"\u05B7\u05D0", "uni25CC uni05B7 uni05D0", "uni05D0 uni05B7"},
          // Marks in canonical order (shin dot before qamats); without a GPOS 'mark' feature shin with
          // shin dot, and bet with dagesh, take their presentation forms.
          {u"\u05E9\u05B8\u05C1 \u05D1\u05BC\u05B0", "", ""}}},
        {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
         ScriptTag("thai"),
         {{u"\u0E01\u0E33", "", ""},
          // The nikhahit of SARA AM goes before the tone mark.
          {u"\u0E01\u0E48\u0E33", "", ""},
          {u"\u0E19\u0E49\u0E33 \u0E01\u0E35\u0E48\u0E33", "", ""}}},
        {"/usr/share/fonts/truetype/noto/NotoSansLao-Regular.ttf",
         ScriptTag("lao "),
         {{u"\u0E81\u0EC8\u0EB3", "", ""}, {u"\u0E81\u0EB3", "", ""}, {u"\u0E81\u0EC9\u0EB3", "", ""}}},
    };
    for (const TOracleFontRows& font : fonts) {
        std::vector<std::u16string> texts;
        for (const TOracleRow& row : font.Rows) {
            texts.push_back(row.Text);
        }
        std::string input;
        for (const std::u16string& text : texts) {
            input += JsonString(text) + "\n";
        }
        TOracleFont oracle(
            qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kShapingOracle, {font.Font}, input)),
            font.Script);
        ASSERT_EQ(oracle.HarfBuzz.size(), texts.size()) << font.Font;
        for (size_t k = 0; k < texts.size(); ++k) {
            const TOracleRow& row = font.Rows[k];
            bool leftToRight = true;
            const std::vector<TPlacedGlyph> ours = oracle.Shape(row.Text, leftToRight);
            std::vector<TPlacedGlyph> expected = oracle.HarfBuzz[k];
            if (!leftToRight) {
                std::reverse(expected.begin(), expected.end());
            }
            if (row.OurNames.empty()) {
                EXPECT_EQ(ours, expected) << font.Font << " " << Utf8(row.Text);
            } else {
                EXPECT_EQ(NamesOf(ours), row.OurNames) << font.Font << " " << Utf8(row.Text);
                EXPECT_EQ(NamesOf(expected), row.HbNames) << font.Font << " " << Utf8(row.Text);
            }
        }
    }
}

namespace {

// DejaVu Sans with its GSUB and GPOS replaced by these features, written next to the test binary.
constexpr const char* kDefaultFeatures = R"FEA(
languagesystem DFLT dflt;
languagesystem latn dflt;
languagesystem hebr dflt;
markClass acutecomb <anchor 0 1400> @TOP;
markClass uni05B7 <anchor 300 -50> @BELOW;
feature liga { sub f i by fi; } liga;
feature kern { pos A V -100; pos V A -80; } kern;
feature mark {
  pos base x <anchor 600 1100> mark @TOP;
  pos base uni05D0 <anchor 400 0> mark @BELOW;
} mark;
)FEA";

constexpr const char* kBuildFeatureFont = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
font = TTFont(sys.argv[1])
for tag in ("GSUB", "GPOS"):
    if tag in font:
        del font[tag]
addOpenTypeFeaturesFromString(font, sys.stdin.read(), tables=["GSUB", "GPOS"])
font.save(sys.argv[2])
)PY";

} // namespace

TEST(ShapingOracle, DefaultFeaturesAgreeWithHbShape) {
    const std::string fontPath = std::string(QM_TEST_BINARY_DIR) + "/shaping_default_features.ttf";
    qm::testing::RunPythonScript(
        kBuildFeatureFont, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fontPath}, kDefaultFeatures);
    const std::vector<std::u16string> texts{u"AVA fi", u"x\u0301", u"\u05D0\u05B7"};
    std::string input;
    for (const std::u16string& text : texts) {
        input += JsonString(text) + "\n";
    }
    TOracleFont oracle(
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kShapingOracle, {fontPath, "on"}, input)),
        ScriptTag("latn"));
    ASSERT_EQ(oracle.HarfBuzz.size(), texts.size());
    TOpenTypeFeatureSet& set = *oracle.F.Font.FeatureSet();
    set.AddScript(TOpenTypeScriptTag(ScriptTag("hebr")))->ForceLanguage(DefaultLanguageTag);
    auto glyph = [&](const char16_t* aName) { return oracle.F.G(aName); };
    TAbstractFeatureSetLookup* liga = AddTestLigatureLookup(set, {glyph(u"f"), glyph(u"i")}, glyph(u"fi"));
    auto* kern = static_cast<TTestPairLookup*>(set.AddLookup(&TTestPairLookup::Create));
    TOTGPOSValue av;
    av.fXAdvance = -100;
    TOTGPOSValue va;
    va.fXAdvance = -80;
    kern->Sub().Items = {{glyph(u"A"), glyph(u"V"), av}, {glyph(u"V"), glyph(u"A"), va}};
    auto* mark = static_cast<TTestMarkBaseLookup*>(set.AddLookup(&TTestMarkBaseLookup::Create));
    mark->Sub().Items = {{glyph(u"x"), {600, 1100}, glyph(u"acutecomb"), {0, 1400}},
                         {glyph(u"uni05D0"), {400, 0}, glyph(u"uni05B7"), {300, -50}}};
    for (const auto& [tag, lookup] : std::vector<std::pair<uint32_t, TAbstractFeatureSetLookup*>>{
             {FeatureTag("liga"), liga}, {FeatureTag("kern"), kern}, {FeatureTag("mark"), mark}}) {
        TOpenTypeFeature* feature = set.AddFeature(TOpenTypeFeatureTagRec(tag));
        feature->Lookups()->Add(lookup);
        for (TOpenTypeFeatureScript* script : *set.Scripts()) {
            script->DefaultLanguage()->Features()->Add(feature);
        }
        oracle.Tags.AddFeature(TOpenTypeFeatureTagRec(tag));
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        bool leftToRight = true;
        const std::vector<TPlacedGlyph> ours = oracle.Shape(texts[k], leftToRight);
        std::vector<TPlacedGlyph> expected = oracle.HarfBuzz[k];
        if (!leftToRight) {
            std::reverse(expected.begin(), expected.end());
        }
        EXPECT_EQ(ours, expected) << Utf8(texts[k]);
    }
    // The advances of "AVA fi": the kerning on the first glyph of each pair, the ligature's own.
    TGlyphRun run(&oracle.F.Font);
    oracle.ShapeInto(run, u"AVA fi");
    std::vector<int32_t> advances;
    for (const TGlyphPositioning* record : *run[0]) {
        advances.push_back(record->TotalBaseWidth());
    }
    EXPECT_EQ(advances, (std::vector<int32_t>{1301, 1321, 1401, 651, 1290}));
}

// Whether the language system has a 'mark' feature decides whether Hebrew marks compose into
// presentation forms. The answer is kept between lines: a feature added to the language system, or a
// feature's tag changed, counts from the next line on.
TEST(ShapingOracle, HebrewCompositionFollowsEditsOfTheMarkFeature) {
    TOracleFont oracle(
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(
            kShapingOracle, {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf"}, "")),
        ScriptTag("hebr"));
    TOpenTypeFeatureSet& set = *oracle.F.Font.FeatureSet();
    set.AddScript(TOpenTypeScriptTag(ScriptTag("hebr")))->ForceLanguage(DefaultLanguageTag);
    TOpenTypeFeatureScript* script = set.Scripts()->FindByEnum(ScriptTag("hebr"));
    ASSERT_NE(script, nullptr);
    TOpenTypeFeatureLanguage* language = script->DefaultLanguage();
    ASSERT_NE(language, nullptr);
    const auto names = [&oracle]() {
        bool leftToRight = true;
        std::string text;
        for (const TPlacedGlyph& glyph : oracle.Shape(u"\u05E9\u05C1", leftToRight)) {
            text += (text.empty() ? "" : " ") + glyph.Name;
        }
        return text;
    };
    EXPECT_EQ(names(), "uniFB2A");
    TOpenTypeFeature* feature = set.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("mark")));
    language->Features()->Add(feature);
    EXPECT_EQ(names(), "uni05E9 uni05C1");
    feature->SetTag(TOpenTypeFeatureTagRec(FeatureTag("kern")));
    EXPECT_EQ(names(), "uniFB2A");
    feature->SetTag(TOpenTypeFeatureTagRec(FeatureTag("mark")));
    EXPECT_EQ(names(), "uni05E9 uni05C1");
}

} // namespace QM_UNITY_ID
