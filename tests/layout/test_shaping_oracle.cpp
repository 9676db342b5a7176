// The shaping engine against hb-shape on real fonts: a font of the same glyphs, code points, advance
// widths and GDEF glyph classes as the font HarfBuzz shapes, with every letter-only feature switched off
// on HarfBuzz's side and no features in our feature set; the glyph names in logical order and their
// origins must agree.

#include "shaping_oracle_font.h"

#include "fontdata/global_metrics.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/glyph_positioning.h"
#include "layout/shaping/glyph_run.h"
#include "layout/shaping/script_segment.h"
#include "support/python_oracle.h"
#include "variation/base_layers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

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
          // Composition stops at the first pair that does not compose; HarfBuzz composes past it.
          {u"a\u0316\u0301", "a uni0316 acutecomb", "aacute uni0316"}}},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         ScriptTag("hebr"),
         {{u"(\u05D0) [\u05D1]", "", ""}}},
        {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
         ScriptTag("arab"),
         {{u"\u0628\u064A\u062A", "", ""},
          // Fatha and kasra on one base: our dotted circle before the kasra.
          {u"\u0628\u064E\u0650", "uni0628 uni064E uni25CC uni0650", "uni0628 uni064E uni0650"}}},
        {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
         ScriptTag("hebr"),
         {{u"\u05B7\u05D0", "uni25CC uni05B7 uni05D0", "uni05D0 uni05B7"}}},
        {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
         ScriptTag("thai"),
         {{u"\u0E01\u0E33", "", ""},
          // HarfBuzz moves the nikhahit before the tone mark.
          {u"\u0E01\u0E48\u0E33", "uni0E01 uni0E48 uni0E4D uni0E32", "uni0E01 uni0E4D uni0E48 uni0E32"}}},
        {"/usr/share/fonts/truetype/noto/NotoSansLao-Regular.ttf",
         ScriptTag("lao "),
         {{u"\u0E81\u0EC8\u0EB3", "", ""},
          // Without a mark before it, the AM stays whole; HarfBuzz decomposes it.
          {u"\u0E81\u0EB3", "koKai-lao amVowel-lao", "koKai-lao niggahita-lao aaVowel-lao"}}},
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
