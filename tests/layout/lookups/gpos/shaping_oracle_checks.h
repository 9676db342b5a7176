#pragma once
// The oracle tests' use of TOracleFont: a font dumped with its own layout tables, shaped by hb-shape, and
// our shaping of the same texts compared with hb-shape's.
//
//   auto font = ShapedByHarfBuzz(path, texts, ScriptTag("latn"));   // "real", hb-shape's default features
//   ExpectSameAsHarfBuzz(*font, texts);                            // ours placed as hb-shape places them

#include "layout/shaping_oracle_font.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qm::layout_test {

// The font at aPath dumped with "real" (its own GDEF, GSUB and GPOS read by our readers) and hb-shape's
// shaping of the texts in it, at aVariation if given; our side asks for the features a shaper applies
// unasked, curs among them for every script.
inline std::unique_ptr<TOracleFont> ShapedByHarfBuzz(const std::string& aPath,
                                                     const std::vector<std::u16string>& aTexts,
                                                     uint32_t aScript, const std::string& aVariation = {}) {
    std::vector<std::string> args{aPath, "real"};
    if (!aVariation.empty()) {
        args.push_back(aVariation);
    }
    auto font = std::make_unique<TOracleFont>(
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kShapingOracle, args, JsonLines(aTexts))),
        aScript);
    EXPECT_EQ(font->HarfBuzz.size(), aTexts.size()) << aPath;
    font->Tags.AddDefaultFeatures();
    return font;
}

// Our glyphs and origins of each text, at aLayer (a master; nil: the default), are hb-shape's. A
// right-to-left line is judged from its first glyph on both sides: hb-shape's line starts at its pen,
// which a cursive glyph at the left end may overhang, where the preview puts the leftmost glyph at the
// line's start. Glyphs aLeftOut names are judged on neither side.
inline void ExpectSameAsHarfBuzz(TOracleFont& aFont, const std::vector<std::u16string>& aTexts,
                                 TBaseLayer* aLayer = nullptr,
                                 bool (*aLeftOut)(const TPlacedGlyph&) = nullptr) {
    for (size_t k = 0; k < aTexts.size() && k < aFont.HarfBuzz.size(); ++k) {
        bool leftToRight = true;
        std::vector<TPlacedGlyph> ours = aFont.Shape(aTexts[k], leftToRight, aLayer);
        std::vector<TPlacedGlyph> expected = aFont.HarfBuzz[k];
        if (!leftToRight) {
            std::reverse(expected.begin(), expected.end());
            for (std::vector<TPlacedGlyph>* glyphs : {&ours, &expected}) {
                const int32_t origin = glyphs->empty() ? 0 : glyphs->front().X;
                for (TPlacedGlyph& glyph : *glyphs) {
                    glyph.X -= origin;
                }
            }
        }
        if (aLeftOut != nullptr) {
            for (std::vector<TPlacedGlyph>* glyphs : {&ours, &expected}) {
                std::erase_if(*glyphs, aLeftOut);
            }
        }
        EXPECT_EQ(ours, expected) << Utf8(aTexts[k]);
    }
}

} // namespace qm::layout_test
