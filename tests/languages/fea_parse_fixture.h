/*
 * Builds a small font in memory and runs feature-file source through the tokenizer and parser into
 * that font's feature set, so that tests can check both the parsed result and the messages. The
 * parser reports through a shared compiler output, whose handler turns each message into one line
 * of text in a list. Each parse first empties the messages, the feature set and the tokens, so one
 * test can parse several sources in turn. The glyphs and the axis stay from parse to parse,
 * together with changes a parser made to the font.
 */
#pragma once
// A feature-file parse of a source against a small font (.notdef, a-z, a few alternates and ligatures,
// one default master), collecting every message as "level line:column text".
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_parser.h"
#include "layout/model/feature_set.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm::testing {

class TFEAParseFixture : public ::testing::Test {
protected:
    // With aWeightAxis the font has a wght axis (100, 400, 900) before its default master is made.
    explicit TFEAParseFixture(bool aWeightAxis = false) : fOutput(&fBaseOptions) {
        if (aWeightAxis) {
            TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis(-1);
            axis->AxisTag = TTag::FromBytes("wght");
            axis->minValue = 100;
            axis->defaultValue = 400;
            axis->maxValue = 900;
            fFont.VariationAxes()->RebuildIds();
        }
        // OpenType reserves glyph 0 for .notdef, so it is added before the others.
        fFont.AddGlyph()->fName = u".notdef";
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            fFont.AddGlyph()->fName = std::u16string(1, static_cast<char16_t>(letter));
        }
        for (const char16_t* name : {u"a.1", u"a.2", u"a.swsh", u"b.1", u"c.1", u"f_i", u"f_f_i", u"acute"}) {
            fFont.AddGlyph()->fName = name;
        }
        fFont.FontMasters()->AddDefault();
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
    }

    // Parses into the font's feature set; with aFont the parser may change the font's tables.
    bool Parse(const std::string& aSource, bool aFont = false) {
        fMessages.clear();
        fFont.FeatureSet()->Clear(true);
        fTokens.Clear();
        TFEATokenizer().Tokenize(Utf8ToUtf16(aSource), &fTokens);
        fParser = std::make_unique<TFEAParser>(&fTokens, &fOutput);
        if (aFont) {
            fParser->SetFontContainer(&fFont);
        }
        try {
            // Only EParserException becomes false; another exception goes on to the test. True
            // means that no such exception came out, so a test that needs a parse without errors
            // must look at the messages too.
            fParser->ParseFeatureSet(&fTokens, fFont.FeatureSet());
        } catch (const EParserException&) {
            return false;
        }
        return true;
    }

    // Returns an empty string when there is no error, so a test can compare the result directly.
    std::string FirstError() const {
        for (const std::string& message : fMessages) {
            if (message.starts_with("error ")) {
                return message;
            }
        }
        return {};
    }

    // The warnings (and errors) only, in order.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> result;
        for (const std::string& message : fMessages) {
            if (message.starts_with("warning ") || message.starts_with("error ")) {
                result.push_back(message);
            }
        }
        return result;
    }

    TGlyphContainer* Glyph(const char16_t* aName) {
        TGlyphContainer* glyph = nullptr;
        fFont.GlyphByName(aName, glyph);
        return glyph;
    }

    // The order of the fields matters. The output is built with the address of the options, so
    // they come first. The parser holds pointers to the tokens, the output and perhaps the font,
    // and as it is declared after them it is destroyed before them.
    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TCompilerOutput<TFEAToken> fOutput;
    TFontContainer fFont;
    TTokenList<TFEAToken> fTokens;
    std::unique_ptr<TFEAParser> fParser;
    std::vector<std::string> fMessages;
};

} // namespace qm::testing
