// Single, cursive and mark attachment lookups of real fonts judged by hb-shape: each lookup read and
// written back shapes as the font's own, both framed alone in a GPOS with the font's GDEF and GSUB; and
// the application of the lookups read from a font places base + mark texts where hb-shape does.

#include "layout/gpos_test_font.h"
#include "shaping_oracle_checks.h"

#include "layout/binary/table_io/feature_font_stream.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

std::filesystem::path ShapingScript() {
    // This file is in tests/layout/lookups/gpos/.
    const std::filesystem::path tests =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    return tests / "support" / "gpos_lookup_shaping.py";
}

struct TLookupFont {
    const char* Name;
    const char* Path;
};

void PrintTo(const TLookupFont& aFont, std::ostream* aStream) {
    *aStream << aFont.Name;
}

const TLookupFont kLookupFonts[] = {
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"NotoSans", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"},
    {"NotoSansArabic", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"},
    {"NotoNastaliqUrdu", "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf"},
    {"NotoSansDevanagari", "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"},
    {"GentiumPlus", "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"},
    {"Cantarell", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"},
};

class GPOSLookupShapingOracle : public ::testing::TestWithParam<TLookupFont> {};

// Every lookup of type 1, 3, 4, 5 or 6 of the font, read into one of our lookups and written back
// subtable by subtable, shapes in hb-shape as the original lookup on the same texts; the lookups move
// glyphs there at all, so the texts reach them; and OTS accepts the font with our lookups.
TEST_P(GPOSLookupShapingOracle, WrittenBackLookupsShapeAsTheOriginals) {
    const TLookupFont& c = GetParam();
    const std::vector<std::string> dump =
        qm::testing::OracleOutputLines(qm::testing::RunPythonFile(ShapingScript(), {"dump", c.Path}));
    // OpenType lookup type -> our lookup kind.
    const std::map<int32_t, int32_t> kinds = {{1, 1}, {3, 7}, {4, 3}, {5, 6}, {6, 4}};
    TFontContainer font;
    font.FontMasters()->AddDefault();
    std::vector<std::pair<std::string, TAbstractFeatureSetLookup*>> lookups;
    for (const std::string& line : dump) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "font") {
            int32_t glyphCount = 0;
            words >> glyphCount;
            for (int32_t i = 0; i < glyphCount; ++i) {
                font.AddGlyph();
            }
        } else if (kind == "lookup") {
            std::string index;
            int32_t type = 0;
            words >> index >> type;
            lookups.emplace_back(index, font.FeatureSet()->AddLookup(kinds.at(type)));
        } else if (kind == "sub") {
            std::string hex;
            words >> hex;
            ASSERT_FALSE(lookups.empty());
            TOpenTypeFeatureFontStream stream(qm::testing::Hex(hex));
            lookups.back().second->AddSubTable()->LoadFromFontStream(stream);
        }
    }
    ASSERT_FALSE(lookups.empty()) << c.Name;
    std::string written;
    for (auto& [index, lookup] : lookups) {
        lookup->SubTables().PrepareForFontSave();
        lookup->SubTables().SplitOversized();
        written += "lookup " + index;
        for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
            written += " " + Hex(WriteSubTableAlone(sub));
        }
        written += "\n";
    }
    const std::vector<std::string> verdicts = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(ShapingScript(), {"check", c.Path}, written));
    ASSERT_EQ(verdicts.size(), lookups.size() + 1) << c.Name;
    EXPECT_EQ(verdicts.back(), "ots ok") << c.Name;
    int32_t moved = 0;
    for (size_t k = 0; k + 1 < verdicts.size(); ++k) {
        const std::string& verdict = verdicts[k];
        std::istringstream words(verdict);
        std::string word;
        std::string index;
        int32_t texts = 0;
        int32_t changed = 0;
        words >> word >> index >> texts >> changed;
        EXPECT_EQ(word, "same") << c.Name << ": " << verdict;
        moved += changed;
    }
    EXPECT_GT(moved, 0) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(RealFonts, GPOSLookupShapingOracle, ::testing::ValuesIn(kLookupFonts),
                         [](const ::testing::TestParamInfo<TLookupFont>& aInfo) { return aInfo.param.Name; });

// Our lookups read from the font without GSUB (hb-shape shapes the same font) and hb-shape's output for
// the base + mark texts of its mark attachment lookups that NFC leaves apart, after those in aTexts.
std::unique_ptr<TOracleFont> MarkTextsShapedByHarfBuzz(const TLookupFont& aFont,
                                                       std::vector<std::u16string>& aTexts) {
    const std::string withoutGSUB =
        (std::filesystem::path(QM_TEST_BINARY_DIR) / ("lookup_shaping_" + std::string(aFont.Name) + ".ttf"))
            .string();
    const std::vector<std::string> lines = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(ShapingScript(), {"apart", aFont.Path, withoutGSUB}));
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::u16string text;
        std::string code;
        while (words >> code) {
            AppendCodePoint(text, static_cast<char32_t>(std::stoul(code, nullptr, 16)));
        }
        aTexts.push_back(text);
    }
    return ShapedByHarfBuzz(withoutGSUB, aTexts, ScriptTag("DFLT"));
}

struct TApplyCase {
    TLookupFont Font;
    std::vector<std::u16string> Extra;
};

void PrintTo(const TApplyCase& aCase, std::ostream* aStream) {
    *aStream << aCase.Font.Name;
}

class GPOSLookupApplyOracle : public ::testing::TestWithParam<TApplyCase> {};

// Every GPOS lookup of the font applied to base + mark texts by our shaping places each glyph where
// hb-shape does (right-to-left lines judged from their first glyph).
TEST_P(GPOSLookupApplyOracle, ReadLookupsPlaceMarksAsHarfBuzz) {
    const TApplyCase& c = GetParam();
    std::vector<std::u16string> texts = c.Extra;
    std::unique_ptr<TOracleFont> font = MarkTextsShapedByHarfBuzz(c.Font, texts);
    ASSERT_GT(texts.size(), 100u) << c.Font.Name;
    ExpectSameAsHarfBuzz(*font, texts);
}

const TApplyCase kApplyCases[] = {
    {kLookupFonts[0], {}},
    {kLookupFonts[2], {u"\uFCF7\u0611"}},
};

INSTANTIATE_TEST_SUITE_P(RealFonts, GPOSLookupApplyOracle, ::testing::ValuesIn(kApplyCases),
                         [](const ::testing::TestParamInfo<TApplyCase>& aInfo) {
                             return aInfo.param.Font.Name;
                         });

// Urdu words of random letters, a third of them with a haraka after a letter, shaped with Noto
// Nastaliq Urdu's own GDEF, GSUB and GPOS: contextual forms joined by its cursive lookup, which passes
// over the marks, and the harakat attached to them. The font's spacers (sp0, sp1 ...: zero-width marks
// without anchors that its GSUB inserts after a letter) are left out: where the cursive join moves that
// letter, hb-shape leaves the spacer at the pen and we keep it on its letter.
TEST(GPOSNastaliqWordsOracle, WordsJoinAndCarryTheirMarksAsHarfBuzz) {
    const std::u16string letters = u"\u0627\u0628\u067E\u062A\u0679\u062B\u062C\u0686\u062D\u062E\u062F"
                                   u"\u0688\u0630\u0631\u0691\u0632\u0698\u0633\u0634\u0635\u0636\u0637"
                                   u"\u0638\u0639\u063A\u0641\u0642\u06A9\u06AF\u0644\u0645\u0646\u0648"
                                   u"\u06C1\u06BE\u06CC\u06D2";
    std::mt19937 random(26);
    std::vector<std::u16string> texts;
    for (int32_t k = 0; k < 300; ++k) {
        std::u16string word;
        for (uint32_t n = 2 + random() % 5; n > 0; --n) {
            word += letters[random() % letters.size()];
            if (random() % 3 == 0) {
                word += static_cast<char16_t>(0x064E + random() % 5);
            }
        }
        texts.push_back(word);
    }
    std::unique_ptr<TOracleFont> font = ShapedByHarfBuzz(kLookupFonts[3].Path, texts, ScriptTag("arab"));
    ExpectSameAsHarfBuzz(*font, texts, nullptr, [](const TPlacedGlyph& aGlyph) {
        return aGlyph.Name.size() > 2 && aGlyph.Name.starts_with("sp") &&
               std::all_of(aGlyph.Name.begin() + 2, aGlyph.Name.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    });
}

} // namespace
} // namespace QM_UNITY_ID
