// The feature-file parser's variable-font statements: condition sets, variation blocks, named locations,
// the location syntax and the values given per master in value records and anchors.
#include "fontcontainer/font_container.h"
#include "languages/fea/compiler_front.h"
#include "languages/fea/fea_parser.h"
#include "languages/writers/fea_writer.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/gpos_values.h"
#include "outline/var_anchor_layers.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Uses %g so that whole numbers print without decimals: 700.0 gives "700" and 900.5 gives "900.5",
// where std::to_string would give "700.000000". It keeps six significant digits, enough for the
// values in these tests.
std::string Num(double aValue) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", aValue);
    return text;
}

// Glyphs a-z; a weight axis 100 ... 400 ... 900 with masters at 400 (default) and 900.
class FEAVariations : public ::testing::Test {
protected:
    // The axis gets its tag and range before any master is placed, since a master's position is a
    // tuple with one coordinate per axis.
    FEAVariations() : fOutput(&fBaseOptions) {
        fFont.AddGlyph()->fName = u".notdef";
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            fFont.AddGlyph()->fName = std::u16string(1, static_cast<char16_t>(letter));
        }
        TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes("wght");
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
        fFont.VariationAxes()->RebuildIds();
        fFont.FontMasters()->AddDefault();
        // The coordinate is normalized: 0 is the default 400 and 1.0 the axis maximum 900. By the
        // same scale the weight 700 used in later tests lies at (700 - 400) / (900 - 400) = 0.6,
        // where this font has no master yet.
        fHeavy = fFont.FontMasters()->AddMaster(TVarTuple{1.0});
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            // The order must follow the numeric values of TCompilerMessageLevel, which index this
            // array.
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
    }

    // With aWithFont false the parser is not handed the font, so it has no tables in which to make
    // a master, yet it still fills the font's feature set. The result is false only for an
    // EParserException.
    bool Parse(const std::string& aSource, bool aWithFont = true) {
        fMessages.clear();
        // Only the feature set is emptied. Masters that were added to the font by applied edits
        // stay for later calls in the same test, and the write and read back test depends on that.
        fFont.FeatureSet()->Clear(true);
        fTokens.Clear();
        TFEATokenizer().Tokenize(Utf8ToUtf16(aSource), &fTokens);
        fParser = std::make_unique<TFEAParser>(&fTokens, &fOutput);
        if (aWithFont) {
            // Has to come before the parse, as locations and new masters are dealt with while the
            // source is read.
            fParser->SetFontContainer(&fFont);
        }
        try {
            fParser->ParseFeatureSet(&fTokens, fFont.FeatureSet());
        } catch (const EParserException&) {
            return false;
        }
        return true;
    }

    std::string FirstError() const {
        for (const std::string& message : fMessages) {
            if (message.starts_with("error ")) {
                return message;
            }
        }
        return {};
    }

    // Leaves out hints, so the expected lists need not name every unreferenced definition.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> result;
        for (const std::string& message : fMessages) {
            if (message.starts_with("warning ")) {
                result.push_back(message);
            }
        }
        return result;
    }

    // "weight: XPlacement YPlacement XAdvance YAdvance" per master layer of the named value record.
    std::vector<std::string> ValueLayers(const std::string& aName) const {
        // Gives an empty list for an unknown name, so a missing record shows up as a mismatch. The
        // entries follow the order of the layers, not of the source: "(@Heavy:-30 -10)" names the
        // heavy value first, but the 400 layer is listed first.
        std::vector<std::string> result;
        for (const TValueRecordDef* def : fParser->ValueRecordDefs()) {
            if (Utf16ToUtf8(def->Name()) != aName) {
                continue;
            }
            for (const TGPOSValueLayerMasterPrimary* layer : *def->ValueLayers()) {
                const TOTGPOSValue& v = *layer->Value();
                result.push_back(Weight(layer->fMaster) + ": " + std::to_string(v.fXPlacement) + " " +
                                 std::to_string(v.fYPlacement) + " " + std::to_string(v.fXAdvance) + " " +
                                 std::to_string(v.fYAdvance));
            }
        }
        return result;
    }

    // "weight: x y" per master layer of the named anchor.
    std::vector<std::string> AnchorLayers(const std::string& aName) const {
        std::vector<std::string> result;
        for (const TAnchorDef* def : fParser->AnchorDefs()) {
            if (Utf16ToUtf8(def->Name()) != aName) {
                continue;
            }
            for (const TVarAnchorLayerPrimary* layer : *def->AnchorsLayers()) {
                // The result is used without a check, so this helper is meant for anchors that
                // have coordinates in each layer, not for a NULL anchor.
                const TOTGPOSAnchor* anchor = layer->Anchors()->FindAnchor(0);
                result.push_back(Weight(layer->fMaster) + ": " + std::to_string(anchor->fXCoord) + " " +
                                 std::to_string(anchor->fYCoord));
            }
        }
        return result;
    }

    // The master's design weight, rounded.
    static std::string Weight(const TFontMaster* aMaster) {
        // Index 0 is the weight because the fixture's font has just one axis. Rounding comes
        // before the cast since the cast alone cuts off decimals: a weight computed as 699.9999
        // would print as 699 instead of 700.
        return std::to_string(static_cast<int>(std::lround((*aMaster->Coordinates())[0])));
    }

    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TCompilerOutput<TFEAToken> fOutput;
    TFontContainer fFont;
    TFontMaster* fHeavy = nullptr;
    TTokenList<TFEAToken> fTokens;
    // Declared after the font, the tokens and the output, so it is destroyed before the objects it
    // points to.
    std::unique_ptr<TFEAParser> fParser;
    std::vector<std::string> fMessages;
};

// Bounds outside the axis range are warned about but kept as written, not clamped: 900.5 stays
// 900.5 on an axis that ends at 900. A condition on an axis the font lacks is dropped instead,
// which can leave the set empty and brings a second warning at the set's own start.
TEST_F(FEAVariations, ConditionSetsAndTheirMessages) {
    struct TCase {
        const char* Source;
        // "min max" per condition of the first set, or the first error.
        std::vector<std::string> Expected;
        // Compared only when the source parses without an error.
        std::vector<std::string> Warnings;
    };
    // Each bound is reported at its own column. In the second source wght starts at column 22, 700
    // at 27 and 900.5 at 31, hence 1:31, and the two bounds of the second condition follow at 43
    // and 46. A wrong closing label is an error at that label, 1:34.
    const TCase cases[] = {
        {"conditionset heavy { wght 700 900; } heavy;", {"700 900"}, {}},
        {"conditionset heavy { wght 700 900.5; wght 50 60; } heavy;",
         {"700 900.5", "50 60"},
         {"warning 1:31 Value (900.50) out of bounds (100.00..900.00)",
          "warning 1:43 Value (50.00) out of bounds (100.00..900.00)",
          "warning 1:46 Value (60.00) out of bounds (100.00..900.00)"}},
        // Without the axis the bounds are read and the condition dropped.
        {"conditionset wide { wdth 80 -100; } wide;",
         {},
         {"warning 1:21 Axis wdth not found", "warning 1:1 Condition set \"wide\" is empty"}},
        {"conditionset a { wght 700 900; } a;\nconditionset a { wght 1 2; } a;",
         {"error 2:1 Syntax error: Duplicate declaration of condition set \"a\""},
         {}},
        {"conditionset a { wght 700 900; } b;", {"error 1:34 Syntax error: label mismatch \"a\" \"b\""}, {}},
        {"conditionset a { wght 700 x9; } a;", {"error 1:27 Syntax error: Unexpected \"x9\""}, {}},
        {"conditionset a { wght 700; } a;", {"error 1:26 Syntax error: Unexpected \";\""}, {}},
        {"conditionset a { [a] 700 900; } a;", {"error 1:18 Syntax error: Unexpected \"[\""}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        std::vector<std::string> got;
        if (!Parse(c.Source)) {
            // The error takes the place of the conditions in the same list, so one comparison
            // covers both outcomes.
            got.push_back(FirstError());
        } else if (fParser->ConditionSets().Count() > 0) {
            // Reads the first set only. When no set is there, got stays empty, as the source with
            // the unknown axis expects.
            for (const TCondition* condition : *fParser->ConditionSets()[0]) {
                got.push_back(Num(condition->fMin) + " " + Num(condition->fMax));
            }
        }
        EXPECT_EQ(got, c.Expected);
        if (FirstError().empty()) {
            EXPECT_EQ(Warnings(), c.Warnings);
        }
    }
}

TEST_F(FEAVariations, VariationBlockSubstitutesEveryFeatureOfItsTag) {
    // Three language systems make the rvrn block register three features, and the one variation
    // block has to supply an alternate for each of them.
    ASSERT_TRUE(Parse("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK ;\n"
                      "feature rvrn { sub a by b; } rvrn;\n"
                      "conditionset heavy { wght 700 900; } heavy;\n"
                      "variation rvrn heavy { sub c by d; sub e by f; } rvrn;\n"))
        << FirstError();
    TOpenTypeFeatureSet& set = *fFont.FeatureSet();
    ASSERT_EQ(set.Variations()->Count(), 1);
    const TOpenTypeFeatureVariation& variation = *set.Variations()->Items(0);
    ASSERT_EQ(variation.Conditions()->Count(), 1);
    const TVarCondition& condition = *variation.Conditions()->Items(0);
    EXPECT_EQ(condition.Axis(), fFont.VariationAxes()->Items(0));
    // The model holds the bounds in the axis's own units, 700 and 900, not as normalized
    // coordinates.
    EXPECT_DOUBLE_EQ(condition.Min(), 700);
    EXPECT_DOUBLE_EQ(condition.Max(), 900);
    // One feature per language system, each replaced by a feature of its own lookups and the block's.
    ASSERT_EQ(variation.Substitutions()->Count(), 3);
    // Holds the block's lookup as seen in the first substitution; the later ones must point to the
    // same object, which shows that the lookup is shared and not built once per language system.
    const TAbstractFeatureSetLookup* blockLookup = nullptr;
    for (int32_t i = 0; i < 3; ++i) {
        const TVarFeatureSubstitution& substitution = *variation.Substitutions()->Items(i);
        const TOpenTypeFeature& from = *substitution.FeatureFrom();
        const TOpenTypeFeature& to = *substitution.FeatureTo();
        // The feature that is replaced keeps its single lookup; the block adds nothing to it.
        ASSERT_EQ(from.Lookups()->Count(), 1);
        ASSERT_EQ(to.Lookups()->Count(), 2);
        // An alternate takes the place of the whole feature when the condition holds. It therefore
        // has to repeat the original lookup, or "sub a by b" would stop working at heavy weights.
        EXPECT_EQ(to.Lookups()->Items(0), from.Lookups()->Items(0));
        if (blockLookup == nullptr) {
            blockLookup = to.Lookups()->Items(1);
        }
        EXPECT_EQ(to.Lookups()->Items(1), blockLookup);
        // The block's two substitutions, c by d and e by f, end up together in one subtable.
        EXPECT_EQ(to.Lookups()->Items(1)->SubTables().Count(), 1);
        for (int32_t j = 0; j < i; ++j) {
            // Though the lookups are shared, each substitution has an alternate feature object of
            // its own.
            EXPECT_NE(variation.Substitutions()->Items(j)->FeatureTo(), &to);
        }
    }
    // Alternates are listed in the set beside the registered features: 3 + 3 = 6.
    EXPECT_EQ(set.Features()->Count(), 6);
}

TEST_F(FEAVariations, VariationOfAnUnregisteredTagAddsTheRegisteredFeature) {
    // There is no rvrn feature block here, so the variation has nothing to replace until the
    // parser registers a feature itself.
    ASSERT_TRUE(Parse("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                      "conditionset heavy { wght 700 900; } heavy;\n"
                      "variation rvrn heavy { sub c by d; } rvrn;\n"))
        << FirstError();
    TOpenTypeFeatureSet& set = *fFont.FeatureSet();
    ASSERT_EQ(set.Variations()->Count(), 1);
    const TVarFeatureSubstitutions& substitutions = *set.Variations()->Items(0)->Substitutions();
    // One substitution is enough for two language systems, because both refer to the same
    // registered feature.
    ASSERT_EQ(substitutions.Count(), 1);
    const TOpenTypeFeature* registered = substitutions.Items(0)->FeatureFrom();
    // The registered feature is empty, so nothing is substituted outside the condition; the
    // block's lookup sits in the alternate alone.
    EXPECT_EQ(registered->Lookups()->Count(), 0);
    EXPECT_EQ(substitutions.Items(0)->FeatureTo()->Lookups()->Count(), 1);
    // Registered for every script and language.
    for (const TOpenTypeFeatureScript* script : *set.Scripts()) {
        // Compares pointers: each script must hold this very feature and not one of its own with
        // the same tag.
        EXPECT_EQ(script->DefaultLanguage()->Features()->FindByTag(registered->Tag()), registered);
    }
    // The empty registered feature and its alternate.
    EXPECT_EQ(set.Features()->Count(), 2);
}

TEST_F(FEAVariations, VariationBlockLookupsOfEveryLanguageJoinTheAlternate) {
    // The script and language statements inside the block don't split it by language. The lookup
    // for "sub a by b" and the one written under latn TRK both go into the single alternate, which
    // gives the count of 2 below.
    ASSERT_TRUE(Parse("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK ;\n"
                      "conditionset heavy { wght 700 900; } heavy;\n"
                      "variation rvrn heavy { sub a by b; script latn; language TRK; sub c by d; } rvrn;\n"))
        << FirstError();
    const TVarFeatureSubstitutions& substitutions =
        *fFont.FeatureSet()->Variations()->Items(0)->Substitutions();
    ASSERT_EQ(substitutions.Count(), 1);
    EXPECT_EQ(substitutions.Items(0)->FeatureTo()->Lookups()->Count(), 2);
}

TEST_F(FEAVariations, VariationErrors) {
    // A condition set has to be defined before the block that names it; the first source has the
    // two in the wrong order and fails at the name. The third shows that a five letter word is
    // refused as a feature tag.
    const std::pair<const char*, const char*> cases[] = {
        {"variation rvrn heavy { sub c by d; } rvrn;\nconditionset heavy { wght 700 900; } heavy;",
         "error 1:16 Syntax error: Condition set \"heavy\" not defined"},
        {"conditionset heavy { wght 700 900; } heavy;\nvariation [a] heavy { } rvrn;",
         "error 2:11 Syntax error: Unexpected \"[\""},
        {"conditionset heavy { wght 700 900; } heavy;\nvariation rvrnx heavy { } rvrnx;",
         "error 2:11 Syntax error: \"rvrnx\" is not a valid <feature tag> identifier"},
    };
    for (const auto& [source, error] : cases) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(Parse(source));
        EXPECT_EQ(FirstError(), error);
    }
    // A wrong closing tag on a variation block is only a hint and the source still parses, unlike
    // the closing label of a condition set, which is an error.
    ASSERT_TRUE(
        Parse("conditionset heavy { wght 700 900; } heavy;\nvariation rvrn heavy { sub c by d; } rlig;"));
    // Searches for the hint instead of comparing the whole list, so other messages may stand
    // beside it. Column 38 is where the closing rlig begins.
    EXPECT_NE(
        std::find(fMessages.begin(), fMessages.end(), "hint 2:38 Feature tag mismatch \"rvrn\" vs \"rlig\""),
        fMessages.end())
        << ::testing::PrintToString(fMessages);
}

// Location definitions are checked as read, before any value uses them. Naming an axis twice is
// accepted and both entries are kept, as in "wght=1n-, wght=900u".
TEST_F(FEAVariations, LocationSyntax) {
    struct TCase {
        const char* Source;
        // "tag value unit specifier" per axis value of the first location, or the first error.
        std::vector<std::string> Expected;
    };
    // A number needs a unit letter and may have one + or - after it. A missing or unknown unit is
    // reported at the start of the number, column 18 in "locationDef wght=200 @A;". With "200d+-"
    // the number, unit and plus sign are taken, and the second sign fails at column 23. The
    // backslash before a tag or name is not part of it, so \wght reads as wght.
    const TCase cases[] = {
        {"locationDef wght=200d @A;", {"wght 200 d"}},
        {"locationDef wght=200.5u+ @A;", {"wght 200.5 u+"}},
        {"locationDef wght=-0.5n- @A;", {"wght -0.5 n-"}},
        {"locationDef wght=1n-, wght=900u @A;", {"wght 1 n-", "wght 900 u"}},
        {"locationDef \\wght=300u @\\Light;", {"wght 300 u"}},
        {"locationDef wght=200 @A;", {"error 1:18 Syntax error: \"unit suffix\" expected"}},
        {"locationDef wght=200x @A;", {"error 1:18 Syntax error: \"unit suffix\" expected"}},
        {"locationDef wght=2x0d @A;", {"error 1:18 Syntax error: Unexpected \"2x0d\""}},
        {"locationDef wght=200d+- @A;", {"error 1:23 Syntax error: Unexpected \"-\""}},
        {"locationDef wght 200d @A;", {"error 1:18 Syntax error: \"=\" expected but \"200d\" found"}},
        {"locationDef wght=200d A;", {"error 1:23 Syntax error: \"@\" expected but \"A\" found"}},
        {"feature kern { pos a (10 @Nowhere:20); } kern;",
         {"error 1:27 Syntax error: Location \"Nowhere\" not found"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        std::vector<std::string> got;
        if (!Parse(c.Source)) {
            got.push_back(FirstError());
        } else {
            // Both arrays are indexed by the numeric value of the enums in TAxisValue, so their
            // order must follow those enums.
            static const char kUnits[] = {'u', 'd', 'n'};
            static const char* const kSpecifiers[] = {"", "+", "-"};
            for (const TAxisValue* value : *fParser->LocationDefs()[0]) {
                // The text on the left is already a std::string, so the single unit character is
                // appended as a character and not added as a number.
                got.push_back(TagToString(value->Tag).substr(0, 4) == u"wght"
                                  ? "wght " + Num(value->Value) + " " +
                                        kUnits[static_cast<int>(value->UnitType)] +
                                        kSpecifiers[static_cast<int>(value->PositionSpecifier)]
                                  : "other");
            }
        }
        EXPECT_EQ(got, c.Expected);
    }
    // References find the first definition of a name.
    ASSERT_TRUE(Parse("locationDef wght=900u @A;\nlocationDef wght=100u @A;\nvalueRecordDef (1 @A:2) V;"))
        << FirstError();
    // The first definition puts A at 900 and the second at 100; the value 2 at 900 shows that the
    // first wins. Named value records and anchors work the other way round, where the latest
    // definition counts.
    EXPECT_EQ(ValueLayers("V"), (std::vector<std::string>{"400: 0 0 1 0", "900: 0 0 2 0"}));
}

// A value without a location belongs to the default master and may stand before or after the
// located ones.
TEST_F(FEAVariations, ValueRecordsPerMaster) {
    struct TCase {
        const char* Source;
        std::vector<std::string> Layers;
    };
    // The heavy master is reached in three ways: 900u, 900d, and 1n, where 1 is the normalized end
    // of the axis. In "<10 (0 wght=900u:-5) (100 wght=900u:140) 7>" two fields vary, and the 900
    // layer takes 10 and 7 from the default, which gives "10 -5 140 7". The advance rule for
    // vertical features covers the located values as well: in vkrn, 30 at 900 becomes "0 0 0 30".
    const TCase cases[] = {
        {"valueRecordDef (10 wght=900u:30) V;", {"400: 0 0 10 0", "900: 0 0 30 0"}},
        {"locationDef wght=1n @Heavy;\nvalueRecordDef (@Heavy:-30 -10) V;",
         {"400: 0 0 -10 0", "900: 0 0 -30 0"}},
        {"locationDef wght=900d @Heavy;\nvalueRecordDef (<1 2 3 4> @Heavy:<5 6 7 8>) V;",
         {"400: 1 2 3 4", "900: 5 6 7 8"}},
        // A field without a value for the master keeps the default's.
        {"valueRecordDef <10 (0 wght=900u:-5) (100 wght=900u:140) 7> V;",
         {"400: 10 0 100 7", "900: 10 -5 140 7"}},
        // A location at the default master's place gives the default value.
        {"valueRecordDef (10 wght=400u:30) V;", {"400: 0 0 30 0"}},
        {"feature vkrn { valueRecordDef (10 wght=900u:30) V; } vkrn;", {"400: 0 0 0 10", "900: 0 0 0 30"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        // Fatal, since the layers read next would otherwise come from a parse that stopped
        // halfway.
        ASSERT_TRUE(Parse(c.Source)) << FirstError();
        EXPECT_EQ(ValueLayers("V"), c.Layers);
        // Every location in these sources falls on one of the font's two masters, so none has to
        // be made.
        EXPECT_TRUE(fParser->NewMasters().empty());
    }
    // Two plain numbers are refused because both would set the default, although "(10
    // wght=400u:30)" above may override it by location. The range limit holds for each master's
    // value and is reported at that value: 40000 starts at column 27.
    const std::pair<const char*, const char*> errors[] = {
        {"valueRecordDef (10 20) V;", "error 1:20 Syntax error: \"Can not set value for default instance "
                                      "twice\" expected but \"20\" found"},
        {"valueRecordDef (wght=900u:30 wght=900u 40) V;",
         "error 1:40 Syntax error: \":\" expected but \"40\" found"},
        {"valueRecordDef (wght=900u:40000) V;",
         "error 1:27 Syntax error: Value out of bounds (-32768..32767)"},
        {"valueRecordDef (wght=900u:<1 2 3>) V;", "error 1:33 Syntax error: Unexpected \">\""},
        {"valueRecordDef ([a]:1) V;", "error 1:17 Syntax error: Unexpected \"[\""},
    };
    for (const auto& [source, error] : errors) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(Parse(source));
        EXPECT_EQ(FirstError(), error);
    }
}

TEST_F(FEAVariations, AnchorsPerMaster) {
    struct TCase {
        const char* Source;
        std::vector<std::string> Layers;
    };
    // Coordinates may vary separately. With "100 (20 wght=900u:60)" only y has a value at 900, so
    // that layer is "100 60", while varying both gives each layer its own x and y.
    const TCase cases[] = {
        {"anchorDef (<10 20> wght=900u:<30 40>) A;", {"400: 10 20", "900: 30 40"}},
        {"locationDef wght=900u @H;\nanchorDef (<10 20> @H:<30 -40>) A;", {"400: 10 20", "900: 30 -40"}},
        // x for every master, y per master: the master's x is the default's.
        {"anchorDef 100 (20 wght=900u:60) A;", {"400: 100 20", "900: 100 60"}},
        {"anchorDef (100 wght=900u:150) 20 A;", {"400: 100 20", "900: 150 20"}},
        {"anchorDef (100 wght=900u:150) (20 wght=900u:60) A;", {"400: 100 20", "900: 150 60"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        ASSERT_TRUE(Parse(c.Source)) << FirstError();
        EXPECT_EQ(AnchorLayers("A"), c.Layers);
    }
    // One list can't begin with a lone coordinate and go on with a pair. The error falls on the
    // bracket that opens the pair, column 24.
    EXPECT_FALSE(Parse("anchorDef (5 wght=900u:<3 4>) A;"));
    EXPECT_EQ(FirstError(), "error 1:24 Syntax error: Invalid format");
}

TEST_F(FEAVariations, NewMastersWaitForTheCompile) {
    ASSERT_TRUE(Parse("valueRecordDef (10 wght=700u:30) V;\nanchorDef (<1 2> wght=700u:<3 4>) A;\n"
                      "locationDef wght=700u @S;\nvalueRecordDef (10 @S:50) W;"))
        << FirstError();
    // One master for the one new location: the font's while the source is read, then held by the edit.
    ASSERT_EQ(fParser->NewMasters().size(), 1u);
    // Kept to compare by identity once the edits are applied.
    TFontMaster* made = fParser->NewMasters()[0];
    EXPECT_EQ(fFont.FontMasters()->Count(), 3);
    // Taking the edits removes the new master from the font, so the count falls from 3 to 2. The
    // edits hold that master from here on, and the layers read below still point to it, so this
    // vector has to stay alive.
    std::vector<TFEATableEdit> edits = fParser->TakeTableEdits();
    EXPECT_EQ(fFont.FontMasters()->Count(), 2);
    EXPECT_EQ(ValueLayers("V"), (std::vector<std::string>{"400: 0 0 10 0", "700: 0 0 30 0"}));
    EXPECT_EQ(ValueLayers("W"), (std::vector<std::string>{"400: 0 0 10 0", "700: 0 0 50 0"}));
    EXPECT_EQ(AnchorLayers("A"), (std::vector<std::string>{"400: 1 2", "700: 3 4"}));
    // Each edit carries the font it belongs to, and nothing changes in that font until Apply is
    // called.
    for (const TFEATableEdit& edit : edits) {
        edit.Apply(*edit.Font);
    }
    ASSERT_EQ(fFont.FontMasters()->Count(), 3);
    // The font gets back the same object, not an equal one, so the layers that already point to it
    // stay valid without being rewritten.
    EXPECT_EQ(fFont.FontMasters()->Items(2), made);

    // Without the font's tables to change, a value that needs a new master is dropped with a warning.
    ASSERT_TRUE(Parse("valueRecordDef (10 wght=600u:30 wght=900u:40) V;", false)) << FirstError();
    // Only the value at 600 is lost. The one at 900 is kept, since that location already has a
    // master and needs no change to the font.
    EXPECT_EQ(ValueLayers("V"), (std::vector<std::string>{"400: 0 0 10 0", "900: 0 0 40 0"}));
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{"warning 1:20 No master at this location, and the font may "
                                        "not get one: the value is dropped"}));
    // A location on an axis the font lacks: the value is dropped, the axis warned about once.
    ASSERT_TRUE(Parse("valueRecordDef (10 wdth=50u:30) V;")) << FirstError();
    EXPECT_EQ(ValueLayers("V"), (std::vector<std::string>{"400: 0 0 10 0"}));
    // The full list is compared, so the missing axis must not bring a second warning about the
    // dropped value.
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"warning 1:20 Axis wdth not found"}));
}

// Through the compiler front: a syntax check and a failing compile leave the masters alone.
TEST_F(FEAVariations, OnlyACompileThatSucceedsAddsMasters) {
    const std::u16string good = u"feature kern { pos a (10 wght=700u:30); } kern;";
    // Asks for the master at 700 first and then fails on zz, a glyph the font doesn't have. The
    // failure thus comes after the new location was read, which is the case where a master could
    // be left behind.
    const std::u16string bad = u"feature kern { pos a (10 wght=700u:30); pos b zz; } kern;";
    TOpenTypeCompiler front(fFont.FeatureSet());
    // Gives the front the font whose masters are counted below.
    front.fFontContainer = &fFont;
    // The check reads the same text that later adds a master, and must succeed without adding one.
    front.SyntaxCheckFeatureSet(TOpenTypeCompilerType::dcFEA, good);
    EXPECT_EQ(front.CompileStatus(), TCompileStatus::csSucceeded);
    EXPECT_EQ(fFont.FontMasters()->Count(), 2);
    std::unique_ptr<TOpenTypeFeatureSet> compiled;
    front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, bad, compiled);
    // Excludes success and leaves open which other status the front reports.
    EXPECT_NE(front.CompileStatus(), TCompileStatus::csSucceeded);
    EXPECT_EQ(fFont.FontMasters()->Count(), 2);
    // Reuses the front that has just failed, so this also shows that a failed compile does not
    // stop the next one.
    front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, good, compiled);
    ASSERT_EQ(front.CompileStatus(), TCompileStatus::csSucceeded);
    ASSERT_EQ(fFont.FontMasters()->Count(), 3);
    // The new master is appended after the default and the heavy one, so it is item 2.
    EXPECT_EQ(Weight(fFont.FontMasters()->Items(2)), "700");
}

// What the feature-file writer makes of per-master values and variation blocks reads back to the same
// set: writing the set read from the written text gives the same text.
TEST_F(FEAVariations, WrittenPerMasterValuesReadBack) {
    // Mixes the constructs that carry values per master: a mark class anchor, a lone advance, one
    // field of a value record and one coordinate of a base anchor. The weight 700 has no master
    // yet and is used twice, so the source adds exactly one.
    ASSERT_TRUE(Parse("languagesystem DFLT dflt;\n"
                      "conditionset heavy { wght 700 900; } heavy;\n"
                      "feature rvrn { sub a by b; } rvrn;\n"
                      "variation rvrn heavy { sub c by d; } rvrn;\n"
                      "markClass [x] <anchor (<10 20> wght=900u:<30 40>)> @TOP;\n"
                      "feature kern { pos a b (-10 wght=900u:-20); pos c <1 (2 wght=700u:3) 4 5> d;\n"
                      "  pos base [e f] <anchor 100 (200 wght=900u:250 wght=700u:220)> mark @TOP; } kern;\n"))
        << FirstError();
    // Puts the new master into the font for good. The written text is read against the same font
    // below and has to find it there.
    fParser->ApplyTableEdits();
    ASSERT_EQ(fFont.FontMasters()->Count(), 3);
    // Has to be taken as text before the next Parse, which clears the feature set that the writer
    // reads.
    const std::u16string first = TFEADecompiler(fFont.FeatureSet(), u"", u"").DecompileAll();
    ASSERT_TRUE(Parse(Utf16ToUtf8(first))) << FirstError() << "\n" << Utf16ToUtf8(first);
    // If the written locations missed the existing masters even slightly, the parser would make
    // new ones, and this would fail.
    EXPECT_TRUE(fParser->NewMasters().empty());
    const std::u16string second = TFEADecompiler(fFont.FeatureSet(), u"", u"").DecompileAll();
    // Compares written text with written text, not with the source above, because the writer uses
    // its own names, such as @Master2 where the source says wght=700u.
    EXPECT_EQ(Utf16ToUtf8(second), Utf16ToUtf8(first));
    // The values at the master the source added are written with it.
    EXPECT_NE(first.find(u"<1 (2 @Master2:3) 4 5>"), std::u16string::npos) << Utf16ToUtf8(first);
    // Master1 carries 250, the value at 900, and Master2 carries 220, the value at 700, the master
    // added by this source.
    EXPECT_NE(first.find(u"(200 @Master1:250 @Master2:220)"), std::u16string::npos) << Utf16ToUtf8(first);
}

} // namespace
} // namespace QM_UNITY_ID
