// The shaping engine against hb-shape on real fonts with their own lookups: DejaVu Sans and Noto Sans
// Arabic with their GDEF, GSUB and GPOS read into our feature set, hb-shape's default features on its
// side and our staged order on ours. The glyph names in logical order and their origins must agree on
// every line.

#include "layout/shaping_oracle_font.h"

#include "layout/model/feature_tags.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

// Lines of words of random Arabic letters (U+0628 .. U+064A), about a fifth of the characters harakat,
// each haraka right after a letter: a haraka at a word's start or on top of another one gets our dotted
// circle, which HarfBuzz does not insert for Arabic.
std::vector<std::u16string> ArabicLines(int32_t aCount) {
    std::mt19937 random(27);
    std::vector<std::u16string> lines;
    for (int32_t k = 0; k < aCount; ++k) {
        std::u16string line;
        for (int32_t i = 0; i < 30; ++i) {
            const char16_t last = line.empty() ? u' ' : line.back();
            const bool afterLetter = last >= 0x0628 && last <= 0x064A;
            if (i % 6 == 5) {
                line += u' ';
            } else if (afterLetter && random() % 4 == 0) {
                line += static_cast<char16_t>(0x064B + random() % 8);
            } else {
                line += static_cast<char16_t>(0x0628 + random() % 35);
            }
        }
        lines.push_back(line);
    }
    return lines;
}

void ExpectAgreement(const char* aFont, uint32_t aScript, const std::vector<std::u16string>& aTexts) {
    std::string input;
    for (const std::u16string& text : aTexts) {
        input += JsonString(text) + "\n";
    }
    TOracleFont oracle(
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kShapingOracle, {aFont, "real"}, input)),
        aScript);
    ASSERT_EQ(oracle.HarfBuzz.size(), aTexts.size()) << aFont;
    for (size_t k = 0; k < aTexts.size(); ++k) {
        bool leftToRight = true;
        const std::vector<TPlacedGlyph> ours = oracle.Shape(aTexts[k], leftToRight);
        std::vector<TPlacedGlyph> expected = oracle.HarfBuzz[k];
        if (!leftToRight) {
            std::reverse(expected.begin(), expected.end());
        }
        EXPECT_EQ(ours, expected) << aFont << " " << Utf8(aTexts[k]);
    }
}

} // namespace

TEST(ShapingOracle, RealLookupsAgreeWithHbShape) {
    ExpectAgreement("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", ScriptTag("latn"),
                    {u"AVAffi Wave", u"To Yvonne, LTA: \"Fjord\" 1/2 -- 10.5%",
                     u"Tr\u00E8s \u0153uvre na\u00EFve",
                     u"e\u0301 o\u031B\u0301 a\u0301\u0323 i\u0308 \u1EA5", u"ffl fl ff office waffle",
                     u"Kerning: AT AY Av Aw Ay F. L' P. T, Te To V. Wa Ya"});
    ExpectAgreement("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", ScriptTag("arab"),
                    ArabicLines(100));
}

// Normalization, SARA AM and default-ignorable characters before the fonts' own lookups: pointed Hebrew
// with its marks in canonical order, Thai tone marks after the nikhahit of SARA AM, and ZWJ and ZWNJ
// that keep or break Arabic joining before they are hidden.
TEST(ShapingOracle, PreparedTextWithRealLookupsAgreesWithHbShape) {
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    ExpectAgreement((noto + "NotoSansHebrew-Regular.ttf").c_str(), ScriptTag("hebr"),
                    {u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD", u"\u05E9\u05C1\u05B8 \u05D1\u05BC\u05B0",
                     u"\u05D9\u05B4\u05E9\u05B0\u05C2\u05E8\u05B8\u05D0\u05B5\u05DC"});
    ExpectAgreement((noto + "NotoSansThai-Regular.ttf").c_str(), ScriptTag("thai"),
                    {u"\u0E19\u0E49\u0E33 \u0E01\u0E35\u0E48\u0E33 \u0E17\u0E33"});
    ExpectAgreement((noto + "NotoSansArabic-Regular.ttf").c_str(), ScriptTag("arab"),
                    {u"\u0628\u200C\u0628 \u0628\u200D", u"\u0644\u200D\u0627 \u0644\u200C\u0627"});
}

// A mark after lam with alef attaches to the ligature's last component: the component it follows only
// when it lay between the ligature's components. Each word is followed by another, so that no mark hangs
// past the line's start, where our line layout keeps the ink inside the line.
TEST(ShapingOracle, MarksOnLamAlefLigatures) {
    ExpectAgreement("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", ScriptTag("arab"),
                    {u"\u0644\u0625\u0650 \u0628", u"\u0644\u0623\u064E \u0628", u"\u0644\u0627\u064E \u0628",
                     u"\u0644\u0650\u0627 \u0628", u"\u0628\u0644\u0625\u0650 \u0628",
                     u"\u0644\u0625\u0651\u0650 \u0628", u"\u0628\u0644\u0625\u0651\u0650 \u0628",
                     u"\u0628\u0644\u0625\u0650\u0651 \u0628"});
    ExpectAgreement(
        "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", ScriptTag("arab"),
        {u"\u0644\u0625\u0650 \u0628", u"\u0644\u0623\u064E \u0628", u"\u0644\u0650\u0627 \u0628"});
}

} // namespace QM_UNITY_ID
