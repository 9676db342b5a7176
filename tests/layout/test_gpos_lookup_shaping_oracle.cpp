// Single, cursive and mark attachment lookups of real fonts judged by hb-shape: each lookup read and
// written back shapes as the font's own, both framed alone in a GPOS with the font's GDEF and GSUB; and
// the application of the lookups read from a font places base + mark texts where hb-shape does.

#include "gpos_test_font.h"
#include "shaping_oracle_font.h"

#include "layout/binary/feature_font_stream.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace {

std::filesystem::path ShapingScript() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "support" / "gpos_lookup_shaping.py";
}

std::vector<uint8_t> BytesOfHex(const std::string& aHex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(aHex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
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
            TOpenTypeFeatureFontStream stream(BytesOfHex(hex));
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
    std::string input;
    for (const std::u16string& text : aTexts) {
        input += JsonString(text) + "\n";
    }
    auto font = std::make_unique<TOracleFont>(qm::testing::OracleOutputLines(qm::testing::RunPythonScript(
                                                  kShapingOracle, {withoutGSUB, "real"}, input)),
                                              ScriptTag("DFLT"));
    EXPECT_EQ(font->HarfBuzz.size(), aTexts.size()) << aFont.Name;
    font->Tags.AddDefaultFeatures();
    return font;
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
    for (size_t k = 0; k < texts.size() && k < font->HarfBuzz.size(); ++k) {
        bool leftToRight = true;
        std::vector<TPlacedGlyph> ours = font->Shape(texts[k], leftToRight);
        std::vector<TPlacedGlyph> expected = font->HarfBuzz[k];
        if (!leftToRight) {
            std::reverse(expected.begin(), expected.end());
            for (std::vector<TPlacedGlyph>* glyphs : {&ours, &expected}) {
                const int32_t origin = glyphs->empty() ? 0 : glyphs->front().X;
                for (TPlacedGlyph& glyph : *glyphs) {
                    glyph.X -= origin;
                }
            }
        }
        EXPECT_EQ(ours, expected) << Utf8(texts[k]);
    }
}

const TApplyCase kApplyCases[] = {
    {kLookupFonts[0], {}},
    {kLookupFonts[2], {u"\uFCF7\u0611"}},
};

INSTANTIATE_TEST_SUITE_P(RealFonts, GPOSLookupApplyOracle, ::testing::ValuesIn(kApplyCases),
                         [](const ::testing::TestParamInfo<TApplyCase>& aInfo) {
                             return aInfo.param.Font.Name;
                         });

} // namespace
