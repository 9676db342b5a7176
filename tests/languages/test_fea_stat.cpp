// The feature-file parser's STAT table block and the per-master metric values of the metric fields.
#include "fontcontainer/font_container.h"
#include "languages/fea/fea_parser.h"
#include "layout/model/feature_set.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Feeds feature-file source through the tokenizer and the parser against a small font with two
// axes, then compares messages and font state with expected text. Each Parse of the fixture starts
// with fresh messages, tokens, feature set and parser, while axes, masters, metrics and style
// attributes stay in the font from one run to the next. The parser holds its changes back as table
// edits; Parse applies them after a success or leaves them in the parser, so that a test can look
// at the font on both sides of that step. Axis values are flattened to strings so that one
// comparison covers the whole list.
std::string Number(double aValue) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", aValue);
    return text;
}

// Glyphs a-z; axes wght 100 ... 400 ... 900 and slnt -10 ... 0 with masters at the default and at wght 900.
class FEAStat : public ::testing::Test {
protected:
    FEAStat() : fOutput(&fBaseOptions) {
        fFont.AddGlyph()->fName = u".notdef";
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            fFont.AddGlyph()->fName = std::u16string(1, static_cast<char16_t>(letter));
        }
        AddAxis("wght", 100, 400, 900);
        AddAxis("slnt", -10, 0, 0);
        fFont.VariationAxes()->RebuildIds();
        fFont.FontMasters()->AddDefault();
        // Added after the axes, since the tuple gives one normalised coordinate per axis in axis
        // order: {1.0, 0.0} is wght at its maximum of 900 and slnt at its default of 0. The tests
        // reach this master through wght=900u as well as wght=1n.
        fHeavy = fFont.FontMasters()->AddMaster(TVarTuple{1.0, 0.0});
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            // Indexed by the numeric value of TCompilerMessageLevel, so the order has to follow
            // that enum. FirstError and Warnings search for these words at the start of a message
            // and find nothing if they are changed here alone.
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
    }

    // The limits are in user units. The new axis goes to the end of the list, so the order of the
    // calls is the order the tests index by: wght is axis 0.
    void AddAxis(const char* aTag, double aMin, double aDefault, double aMax) {
        TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes(aTag);
        axis->minValue = aMin;
        axis->defaultValue = aDefault;
        axis->maxValue = aMax;
    }

    // Parses with the font's tables to change; with aApply the held-back edits are made afterwards.
    // Statements "mN ...;" read the value of metric N.
    bool Parse(const std::string& aSource, bool aApply = true) {
        // Without this, FirstError would return the error of an earlier source when a test parses
        // several in a loop.
        fMessages.clear();
        fFont.FeatureSet()->Clear(true);
        fTokens.Clear();
        TFEATokenizer().Tokenize(Utf8ToUtf16(aSource), &fTokens);
        // A new parser for each source, so edits that an earlier one still held are gone with it.
        // It works on pointers to fTokens and fOutput, which are members and therefore outlive the
        // call.
        fParser = std::make_unique<TFEAParser>(&fTokens, &fOutput);
        fParser->SetFontContainer(&fFont);
        fParser->SetStatementHandler(
            TFEABlockKind::bkTopLevel, TFEATokenType::ttIdentifier, [](TFEAParser& aSelf) {
                // The digits after the first letter select the metric: "m20" gives "20" and so
                // metric 20. What follows the letter has to be a number, as std::stoi throws
                // otherwise.
                TFEAToken* token = aSelf.Walker().Pivot();
                aSelf.ParseMetricValue(token, std::stoi(Utf16ToUtf8(token->fValue.substr(1))));
            });
        try {
            fParser->ParseFeatureSet(&fTokens, fFont.FeatureSet());
        } catch (const EParserException&) {
            // Leaves before the edits are applied, so a source with a syntax error changes no
            // axis, master or metric of the font.
            return false;
        }
        if (aApply) {
            fParser->ApplyTableEdits();
        }
        return true;
    }

    // Empty when no error was reported, which lets the tests stream it into an assertion on Parse.
    std::string FirstError() const {
        for (const std::string& message : fMessages) {
            if (message.starts_with("error ")) {
                return message;
            }
        }
        return {};
    }

    std::vector<std::string> Warnings() const {
        std::vector<std::string> result;
        for (const std::string& message : fMessages) {
            if (message.starts_with("warning ")) {
                result.push_back(message);
            }
        }
        return result;
    }

    // "format flags [tag=value ...] min max linked name" per axis value of the font.
    std::vector<std::string> AxisValues() const {
        std::vector<std::string> result;
        for (const TStatAxisValue* value : fFont.StyleAttributes()->StatAxisValues) {
            std::string text = std::to_string(value->format) + " " + std::to_string(value->Flags()) + " [";
            for (const TAxisItem* item : value->axisCombinations) {
                text += Utf16ToUtf8(TagToString(item->axis->AxisTag)) + "=" + Number(item->value) + " ";
            }
            // The range limits are 16.16 fixed-point numbers, hence the division: 250 is held as
            // 16384000. The linked value is printed as it is. A field that the format does not use
            // shows as 0.
            text += "] " + Number(value->rangeMinValue.AsFixed() / 65536.0) + " " +
                    Number(value->rangeMaxValue.AsFixed() / 65536.0) + " " + Number(value->linkedValue) +
                    " " + Utf16ToUtf8(value->ValueNames.DefaultName());
            result.push_back(text);
        }
        return result;
    }

    // Declared ahead of fOutput because members are initialised in declaration order and fOutput's
    // constructor is handed the address of these options.
    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TCompilerOutput<TFEAToken> fOutput;
    TFontContainer fFont;
    TFontMaster* fHeavy = nullptr;
    TTokenList<TFEAToken> fTokens;
    std::unique_ptr<TFEAParser> fParser;
    std::vector<std::string> fMessages;
};

// The numbers after the axis tag choose the format: a lone value gives 1, value with minimum and
// maximum gives 2, value with a linked value gives 3, and several locations give 4. Flags add up,
// so OlderSiblingFontAttribute (1) with ElidableAxisValueName (2) prints as 3.
TEST_F(FEAStat, AxisValueFormatsByTheirLocations) {
    ASSERT_TRUE(
        Parse("table STAT {\n"
              "  AxisValue { location wght 400; name \"Regular\"; flag ElidableAxisValueName; };\n"
              "  AxisValue { location wght 700 400; name \"Bold\"; };\n"
              "  AxisValue { location wght 300 250 350; name \"Light\"; flag OlderSiblingFontAttribute "
              "ElidableAxisValueName; };\n"
              "  AxisValue { location wght 700; location slnt -10; name 3 1 0x409 \"Bold Italic\"; };\n"
              "} STAT;"))
        << FirstError();
    EXPECT_EQ(AxisValues(),
              (std::vector<std::string>{"1 2 [wght=400 ] 0 0 0 Regular", "3 0 [wght=700 ] 0 0 400 Bold",
                                        "2 3 [wght=300 ] 250 350 0 Light",
                                        "4 0 [wght=700 slnt=-10 ] 0 0 0 Bold Italic"}));
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(fMessages);
}

TEST_F(FEAStat, DesignAxesElidedNamesAndTheirMessages) {
    // An entry the font has before the parse; it must be gone from the list compared further down.
    fFont.StyleAttributes()->StatAxisValues.AddStatAxisValue();
    ASSERT_TRUE(
        Parse("table STAT {\n"
              "  DesignAxis wght 1 { name \"Weight\"; name 3 1 0x407 \"Gewicht\"; name 1 0 0 \"Mac\"; };\n"
              "  DesignAxis ital 2 { name \"Italic\"; };\n"
              "  ElidedFallbackName { name \"Regular\"; };\n"
              "  AxisValue { location ital 1; location wdth 100; flag Unknown; name \"Italic\"; };\n"
              "  AxisValue { location wdth 100; name \"Normal\"; };\n"
              "  AxisValue { name \"Nowhere\"; };\n"
              "} STAT;"))
        << FirstError();
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{
                  "warning 2:69 Ignoring obsolete name platform; only Windows platform (3) is used",
                  "warning 5:41 Axis wdth not found",
                  "warning 5:56 axis flag value \"Unknown\" is not "
                  "supported",
                  "warning 6:24 Axis wdth not found", "warning 7:31 AxisValue without location dropped"}));
    const TVariationAxes& axes = *fFont.VariationAxes();
    ASSERT_EQ(axes.Count(), 3);
    EXPECT_EQ(axes[0]->axisOrdering, 1);
    EXPECT_EQ(Utf16ToUtf8(axes[0]->Names.DefaultName()), "Weight");
    EXPECT_EQ(Utf16ToUtf8(axes[0]->Names.NameByLanguage(0x407)), "Gewicht");
    // A tag the font lacks becomes an axis of the style attributes only.
    EXPECT_EQ(Utf16ToUtf8(TagToString(axes[2]->AxisTag)), "ital");
    EXPECT_FALSE(axes[2]->axisUsed);
    EXPECT_EQ(axes[2]->axisOrdering, 2);
    // The masters keep their two coordinates, for wght and slnt; the added ital axis does not
    // widen the design space.
    EXPECT_EQ(fFont.FontMasters()->Items(0)->Coordinates()->Count(), 2);
    // The block replaces the axis values; the one left out is on the missing axis.
    EXPECT_EQ(AxisValues(), (std::vector<std::string>{"4 0 [ital=1 ] 0 0 0 Italic"}));
    EXPECT_EQ(Utf16ToUtf8(fFont.StyleAttributes()->ElidedFallbackNames.DefaultName()), "Regular");

    // The record has to exist before the parse, because the statement names it by its id (2) and
    // takes over its text, here for language 1033, which is 0x409.
    fFont.ForceNamingRecord(1033, 2, u"Book");
    ASSERT_TRUE(Parse("table STAT { ElidedFallbackNameID 2; } STAT;")) << FirstError();
    EXPECT_EQ(Utf16ToUtf8(fFont.StyleAttributes()->ElidedFallbackNames.DefaultName()), "Book");

    // An unexpected token is reported where it stands: in the first source the closing brace at
    // column 44, where the semicolon is missing, and not the 400 before it.
    const std::pair<const char*, const char*> errors[] = {
        {"table STAT { AxisValue { location wght 400 } } STAT;", "error 1:44 Syntax error: Unexpected \"}\""},
        {"table STAT { AxisValue { size 4; }; } STAT;", "error 1:26 Syntax error: Unexpected \"size\""},
        {"table STAT { DesignAxis wght x { }; } STAT;", "error 1:30 Syntax error: Unexpected \"x\""},
        {"table STAT { DesignAxis wght 1 { label \"W\"; }; } STAT;",
         "error 1:34 Syntax error: Unexpected \"label\""},
        {"table STAT { Axes { }; } STAT;", "error 1:14 Syntax error: Unexpected \"Axes\""},
        {"table STAT { } STATS;", "error 1:16 Syntax error: Table tag mismatch \"STAT\" \"STATS\""},
    };
    for (const auto& [source, error] : errors) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(Parse(source));
        EXPECT_EQ(FirstError(), error);
    }
}

TEST_F(FEAStat, NothingChangesBeforeTheEditsAreMade) {
    ASSERT_TRUE(Parse(
        "table STAT { DesignAxis ital 2 { name \"Italic\"; }; AxisValue { location wght 400; }; } STAT;\n"
        "m0 (800 wght=700u:850);",
        false))
        << FirstError();
    // Takes the edits out of the parser that Parse left waiting. The checks that follow find the
    // two axes, no axis value, two masters and a metric of 0, as before the parse.
    std::vector<TFEATableEdit> edits = fParser->TakeTableEdits();
    EXPECT_EQ(fFont.VariationAxes()->Count(), 2);
    EXPECT_EQ(fFont.StyleAttributes()->StatAxisValues.Count(), 0);
    EXPECT_EQ(fFont.FontMasters()->Count(), 2);
    EXPECT_EQ(fFont.FontMasters()->DefaultMaster()->Metrics()->f_hasc, 0);
    for (const TFEATableEdit& edit : edits) {
        edit.Apply(*edit.Font);
    }
    EXPECT_EQ(fFont.VariationAxes()->Count(), 3);
    EXPECT_EQ(fFont.StyleAttributes()->StatAxisValues.Count(), 1);
    // wght 700 lies between the masters at 400 and 900, so the value 850 needs a master of its
    // own, which joins the font at the end of the list, index 2.
    ASSERT_EQ(fFont.FontMasters()->Count(), 3);
    EXPECT_EQ(fFont.FontMasters()->Items(2)->Metrics()->f_hasc, 850);
}

TEST_F(FEAStat, MetricValuesPerMaster) {
    struct TCase {
        const char* Source;
        // Default master, then the heavy master: the metric's field.
        int32_t Default;
        int32_t Heavy;
    };
    // A bare number is the default value, whether it stands before or after the located ones, and
    // a master without a value of its own gets it too. Metric 4 is stored with its sign turned:
    // -200 becomes 200.
    const TCase cases[] = {
        {"m0 800;", 800, 800},
        {"m0 (800 wght=900u:900);", 800, 900},
        {"locationDef wght=900u @H;\nm0 (@H:-900 800);", 800, -900},
        // winDescent holds the descent as a positive number.
        {"m4 (-200 wght=900u:-250);", 200, 250},
        {"m20 (750 wght=1n:780);", 750, 780},
        {"m28 -12;", -12, -12},
    };
    // Picks the field by the statement in the source; the blank after the number keeps "m4 " from
    // matching a longer number such as m40. A source with none of the three is one for metric 0.
    const auto field = [](const TFontMaster* aMaster, const std::string& aSource) {
        if (aSource.find("m4 ") != std::string::npos) {
            return aMaster->Metrics()->f_hcld;
        }
        if (aSource.find("m20 ") != std::string::npos) {
            return aMaster->MetricsEx()->fAscender;
        }
        if (aSource.find("m28 ") != std::string::npos) {
            return aMaster->Metrics()->f_vlgp;
        }
        return aMaster->Metrics()->f_hasc;
    };
    // The cases share one font, so a value from an earlier case would still be there if a later
    // one failed to set it; that is why both masters are compared each time.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        ASSERT_TRUE(Parse(c.Source)) << FirstError();
        EXPECT_EQ(field(fFont.FontMasters()->DefaultMaster(), c.Source), c.Default);
        EXPECT_EQ(field(fHeavy, c.Source), c.Heavy);
    }
    // The values must fit a signed 16-bit number, and one list takes a single bare value. A source
    // that ends too early is reported one column past its last character.
    const std::pair<const char*, const char*> errors[] = {
        {"m0 (800 900);",
         "error 1:9 Syntax error: \"Can not set value for default instance twice\" expected but "
         "\"900\" found"},
        {"m0 40000;", "error 1:4 Syntax error: Value out of bounds (-32768..32767)"},
        {"m0 (800 [a]);", "error 1:9 Syntax error: Unexpected \"[\""},
        {"m0 800", "error 1:7 Syntax error: Declaration expected but end of file found"},
    };
    for (const auto& [source, error] : errors) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(Parse(source));
        EXPECT_EQ(FirstError(), error);
    }
}

} // namespace
} // namespace QM_UNITY_ID
