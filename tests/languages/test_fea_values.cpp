// The feature-file parser's value records, anchors, and their named forms (valueRecordDef, anchorDef),
// judged where it can be by feaLib (fontTools 4.38) parsing the same text.
#include "fealib_verdicts.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_parser.h"
#include "layout/model/feature_set.h"
#include "layout/model/gpos_values.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/var_anchor_layers.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Fixture shared by the value and anchor tests. A test passes source text to Parse, which leaves
// the parser and the collected messages in members; the other helpers turn that state into short
// strings, so a case is a plain comparison of text. The state lasts until the next Parse. The font
// holds .notdef and the letters a to z, so a source can name glyphs such as a or [a b].
class FEAValues : public ::testing::Test {
protected:
    FEAValues() : fOutput(&fBaseOptions) {
        fFont.AddGlyph()->fName = u".notdef";
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            fFont.AddGlyph()->fName = std::u16string(1, static_cast<char16_t>(letter));
        }
        fFont.FontMasters()->AddDefault();
        // Flattens each message to "level line:column text", as in "error 1:16 Syntax error: ...",
        // the form the expected strings below are written in. The last callback argument is left
        // out.
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            // Indexed by the numeric value of TCompilerMessageLevel, so the words must stay in the
            // order of that enum.
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
    }

    // Returns false only when the parser throws EParserException; warnings and hints still count
    // as a successful parse. Another kind of exception is not caught here and fails the test. The
    // messages gathered before a throw remain available to FirstError.
    bool Parse(const std::string& aSource) {
        fMessages.clear();
        // The set belongs to the font and outlives the parser, so without this the classes and
        // rules of one source would still be there when a test parses its next one.
        fFont.FeatureSet()->Clear(true);
        fTokens.Clear();
        TFEATokenizer().Tokenize(Utf8ToUtf16(aSource), &fTokens);
        // Replaces the parser of the previous call. Anything a test got from the old parser's
        // lists should be read before parsing again.
        fParser = std::make_unique<TFEAParser>(&fTokens, &fOutput);
        try {
            fParser->ParseFeatureSet(&fTokens, fFont.FeatureSet());
        } catch (const EParserException&) {
            return false;
        }
        return true;
    }

    // The blank in the searched prefix ends the level word, and the whole message is returned with
    // its position. An empty string means no error was reported.
    std::string FirstError() const {
        for (const std::string& message : fMessages) {
            if (message.starts_with("error ")) {
                return message;
            }
        }
        return {};
    }

    // "Name: XPlacement YPlacement XAdvance YAdvance" of each named value record's default master.
    std::vector<std::string> ValueRecords() const {
        // Needs an earlier Parse, since fParser is null until then. A redefined name appears once,
        // with its latest value.
        std::vector<std::string> result;
        for (const TValueRecordDef* def : fParser->ValueRecordDefs()) {
            const TOTGPOSValue& v = *def->ValueLayers()->DefaultMaster()->Value();
            result.push_back(Utf16ToUtf8(def->Name()) + ": " + std::to_string(v.fXPlacement) + " " +
                             std::to_string(v.fYPlacement) + " " + std::to_string(v.fXAdvance) + " " +
                             std::to_string(v.fYAdvance));
        }
        return result;
    }

    // "Name: x y" of each named anchor's default master ("Name: NULL" for an empty one).
    std::vector<std::string> Anchors() const {
        std::vector<std::string> result;
        for (const TAnchorDef* def : fParser->AnchorDefs()) {
            result.push_back(Utf16ToUtf8(def->Name()) + ": " + AnchorText(*def->AnchorsLayers()));
        }
        return result;
    }

    static std::string AnchorText(const TVarAnchorLayers& aLayers) {
        // Tested first because the anchor found below is dereferenced without a check.
        if (aLayers.IsNull()) {
            return "NULL";
        }
        const TOTGPOSAnchor* anchor = aLayers.DefaultMaster()->Anchors()->FindAnchor(0);
        return std::to_string(anchor->fXCoord) + " " + std::to_string(anchor->fYCoord);
    }

    // Declared before fOutput, whose constructor receives its address: members are built in order
    // of declaration.
    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TCompilerOutput<TFEAToken> fOutput;
    TFontContainer fFont;
    TTokenList<TFEAToken> fTokens;
    // Comes after fOutput and fTokens, so it is destroyed before the two objects whose addresses
    // it was given.
    std::unique_ptr<TFEAParser> fParser;
    std::vector<std::string> fMessages;
};

// Whether a lone number moves the horizontal or the vertical advance is settled where the number
// is read, not where its name is used. V is defined as 7 inside vkrn and gives "0 0 0 7"; X refers
// to V outside any feature and still gets "0 0 0 7". In halt, by contrast, 4 becomes "0 0 4 0".
TEST_F(FEAValues, ValueRecordForms) {
    struct TCase {
        const char* Source;
        std::vector<std::string> Records;
        // The first error, else every message.
        std::vector<std::string> Messages;
    };
    // Positions count from 1: "valueRecordDef " fills 15 columns, so its value starts at 1:16. A
    // name that another definition refers to draws no hint, which is why V is silent once W uses
    // it. A redefinition is warned about where it stands, but the unreferenced hint points to the
    // first definition: Z is defined at 3:45 and 3:67, and the hint says 3:45.
    const TCase cases[] = {
        {"valueRecordDef 10 V;", {"V: 0 0 10 0"}, {"hint 1:1 Unreferenced named value record \"V\""}},
        {"valueRecordDef -10 V;\nvalueRecordDef <V> W;",
         {"V: 0 0 -10 0", "W: 0 0 -10 0"},
         {"hint 2:1 Unreferenced named value record \"W\""}},
        {"valueRecordDef <1 -2 3 4> V;\nvalueRecordDef <V> W;\nvalueRecordDef <W> V;",
         {"V: 1 -2 3 4", "W: 1 -2 3 4"},
         {"warning 3:1 Redefining named value record \"V\""}},
        // Lone numbers of the vertical features adjust the vertical advance.
        {"feature vkrn { valueRecordDef 7 V; } vkrn;\nfeature kern { valueRecordDef 7 W; } kern;\n"
         "valueRecordDef <V> X; valueRecordDef <W> Y; valueRecordDef <X> Z; valueRecordDef <Y> Z;",
         {"V: 0 0 0 7", "W: 0 0 7 0", "X: 0 0 0 7", "Y: 0 0 7 0", "Z: 0 0 7 0"},
         {"warning 1:16 Suspicious place to define a named value record",
          "warning 2:16 Suspicious place to define a named value record",
          "warning 3:67 Redefining named value record \"Z\"",
          "hint 3:45 Unreferenced named value record \"Z\""}},
        {"feature vhal { valueRecordDef <A> A; } vhal; feature vpal { valueRecordDef 2 B; } vpal;\n"
         "feature valt { valueRecordDef 3 C; } valt; feature halt { valueRecordDef 4 D; } halt;\n"
         "valueRecordDef 1 A;",
         {},
         {"error 1:32 Syntax error: Named value record \"A\" not found"}},
        {"feature vhal { valueRecordDef 1 A; } vhal; feature vpal { valueRecordDef 2 B; } vpal;\n"
         "feature valt { valueRecordDef 3 C; } valt; feature halt { valueRecordDef 4 D; } halt;\n"
         "valueRecordDef <A> E; valueRecordDef <B> E; valueRecordDef <C> E; valueRecordDef <D> E;",
         {"A: 0 0 0 1", "B: 0 0 0 2", "C: 0 0 0 3", "D: 0 0 4 0", "E: 0 0 4 0"},
         {"warning 1:16 Suspicious place to define a named value record",
          "warning 1:59 Suspicious place to define a named value record",
          "warning 2:16 Suspicious place to define a named value record",
          "warning 2:59 Suspicious place to define a named value record",
          "warning 3:23 Redefining named value record \"E\"",
          "warning 3:45 Redefining named value record \"E\"",
          "warning 3:67 Redefining named value record \"E\"",
          "hint 3:1 Unreferenced named value record \"E\""}},
        {"valueRecordDef (25) V; valueRecordDef <(1) 2 (3) -4> W; valueRecordDef (<1 2 3 4>) X;"
         "valueRecordDef <V> A; valueRecordDef <W> A; valueRecordDef <X> A;",
         {"V: 0 0 25 0", "W: 1 2 3 -4", "X: 1 2 3 4", "A: 1 2 3 4"},
         {"warning 1:108 Redefining named value record \"A\"",
          "warning 1:130 Redefining named value record \"A\"",
          "hint 1:86 Unreferenced named value record \"A\""}},
        {"valueRecordDef $kern V; valueRecordDef <V> W;",
         {},
         {"error 1:16 Syntax error: Unexpected \"$kern\""}},
        {"valueRecordDef <1 $x 3 4> V; valueRecordDef <V> W;",
         {"V: 1 0 3 4", "W: 1 0 3 4"},
         {"warning 1:19 Ignore unoffical fea code \"$x\"",
          "hint 1:30 Unreferenced named value record \"W\""}},
        {"valueRecordDef 40000 V;", {}, {"error 1:16 Syntax error: Value out of bounds (-32768..32767)"}},
        {"valueRecordDef - 10 V;", {}, {"error 1:16 Syntax error: Unexpected \"-\""}},
        {"valueRecordDef (10 20) V;",
         {},
         {"error 1:20 Syntax error: \"Can not set value for default instance twice\" expected but \"20\" "
          "found"}},
        {"valueRecordDef (10 @heavy:20) V;", {}, {"error 1:21 Syntax error: Location \"heavy\" not found"}},
        {"valueRecordDef (wght=900:20) V;", {}, {"error 1:22 Syntax error: \"unit suffix\" expected"}},
        {"valueRecordDef <NULL> V;", {}, {"error 1:17 Syntax error: Null value record not implemented"}},
        {"valueRecordDef <1 2 3 4 <device 8 1>> V;", {}, {"error 1:25 Syntax error: Not supported"}},
        {"valueRecordDef <1 2 3> V;", {}, {"error 1:22 Syntax error: Unexpected \">\""}},
        {"valueRecordDef <W> V;", {}, {"error 1:17 Syntax error: Named value record \"W\" not found"}},
        {"valueRecordDef <anchor> V;", {}, {"error 1:17 Syntax error: Unexpected keyword \"anchor\""}},
        {"valueRecordDef 1 V", {}, {"error 1:19 Syntax error: Declaration expected but end of file found"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        const bool ok = Parse(c.Source);
        // The outcome needs no flag of its own. A source that fails unexpectedly gives an error
        // that does not match the listed hints or warnings, and one that parses unexpectedly gives
        // messages that lack the listed error. Records are not compared for a failed parse.
        if (!ok) {
            EXPECT_EQ(std::vector<std::string>{FirstError()}, c.Messages);
            continue;
        }
        EXPECT_EQ(ValueRecords(), c.Records);
        // Compares the full list, so an extra message or a changed order fails too. Hints about
        // unreferenced names follow the warnings even when they point to an earlier place, as with
        // 1:86 after 1:130.
        EXPECT_EQ(fMessages, c.Messages);
    }
}

// Several sources add a markClass that uses A. This keeps the unreferenced hint away from the
// anchor and moves it to the class M, which nothing uses.
TEST_F(FEAValues, AnchorForms) {
    struct TCase {
        const char* Source;
        std::vector<std::string> Anchors;
        std::vector<std::string> Messages;
    };
    // A contour point costs a warning and the coordinates stay, while a device or a bracketed
    // contourpoint ends the parse. An unknown location is reported at its name, after the @ sign:
    // in "anchorDef 100 (@light:5" the sign is in column 16 and the error at 1:17. A pair where a
    // single coordinate is due is refused at its opening bracket, 1:14 in "anchorDef 1 (<1 2>)
    // A;".
    const TCase cases[] = {
        {"anchorDef 120 -20 A;", {"A: 120 -20"}, {"hint 1:1 Unreferenced named anchor \"A\""}},
        {"anchorDef 120 -20 contourpoint 5 A; markClass a <anchor A> @M;",
         {"A: 120 -20"},
         {"warning 1:19 Anchor format B not supported", "hint 1:37 Unreferenced class \"M\""}},
        {"anchorDef (<10 20>) A; anchorDef 1 2 A; markClass a <anchor A> @M;",
         {"A: 1 2"},
         {"warning 1:24 Redefining named anchor \"A\"", "hint 1:41 Unreferenced class \"M\""}},
        {"anchorDef 120 $y A; markClass a <anchor A> @M;",
         {"A: 120 0"},
         {"warning 1:15 Ignore unoffical fea code \"$y\"", "hint 1:21 Unreferenced class \"M\""}},
        {"anchorDef 40000 0 A;", {}, {"error 1:11 Syntax error: Value out of bounds (-32768..32767)"}},
        {"anchorDef - 5 0 A;", {}, {"error 1:11 Syntax error: Unexpected \"-\""}},
        {"anchorDef 100 (@light:5 @bold:9) A;",
         {},
         {"error 1:17 Syntax error: Location \"light\" not found"}},
        // A lone number in a list of pairs names no master: it is passed over.
        {"anchorDef (<1 2> 3) A;", {"A: 1 2"}, {"hint 1:1 Unreferenced named anchor \"A\""}},
        {"anchorDef 1 (<1 2>) A;", {}, {"error 1:14 Syntax error: Invalid format"}},
        {"anchorDef NULL A;", {}, {"error 1:11 Syntax error: Failed to parse anchor"}},
        {"anchorDef 1 2 <device 0> A;", {}, {"error 1:15 Syntax error: Failed to parse anchor"}},
        {"anchorDef 1 2 <contourpoint 0> A;", {}, {"error 1:15 Syntax error: Anchor format C not supported"}},
        {"markClass a <anchor B> @M;", {}, {"error 1:21 Syntax error: Named anchor \"B\" not found"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        const bool ok = Parse(c.Source);
        if (!ok) {
            // Only the first error counts here; warnings that came before it are not compared.
            EXPECT_EQ(std::vector<std::string>{FirstError()}, c.Messages);
            continue;
        }
        EXPECT_EQ(Anchors(), c.Anchors);
        EXPECT_EQ(fMessages, c.Messages);
    }
}

// A rule that uses a named anchor gets a copy: a later redefinition does not move it.
TEST_F(FEAValues, NamedAnchorsAreCopiedWhereUsed) {
    // A is 10 20 when the mark class takes glyph a and 30 40 when it takes glyph b. If a rule kept
    // a reference to the definition instead, both glyphs would end at 30 40.
    ASSERT_TRUE(Parse("anchorDef 10 20 A;\nmarkClass a <anchor A> @M;\nanchorDef 30 40 A;\n"
                      "markClass b <anchor A> @M;\nmarkClass c <anchor NULL> @M;"))
        << FirstError();
    // The class is looked up by its name without the @ sign of the source.
    TAnchorClass* m = fFont.FeatureSet()->AnchorClasses()->FindClass(u"M");
    ASSERT_NE(m, nullptr);
    // Tells two cases apart: "none" when the glyph has no anchor set for the class, "NULL" when
    // the set exists but its anchor is empty.
    const auto markAnchor = [&](const char16_t* aGlyph) {
        TGlyphContainer* glyph = nullptr;
        // An EXPECT and not an ASSERT, because a fatal gtest assertion can't be used in a function
        // that returns a value.
        EXPECT_TRUE(fFont.GlyphByName(aGlyph, glyph));
        TVarAnchorSet* set = fFont.FeatureSet()->Anchors()->FindAnchorSet(glyph, m, true);
        return set != nullptr ? AnchorText(*set->AnchorsLayers()) : std::string("none");
    };
    EXPECT_EQ(markAnchor(u"a"), "10 20");
    EXPECT_EQ(markAnchor(u"b"), "30 40");
    EXPECT_EQ(markAnchor(u"c"), "NULL");
    // The parser's own list keeps just the later definition, though glyph a still holds the
    // earlier coordinates.
    EXPECT_EQ(Anchors(), (std::vector<std::string>{"A: 30 40"}));
}

// Prints one line per path, in the order of the arguments, so that a verdict can be matched to its
// source by index. Each path gets a new FontBuilder, so definitions don't carry over, and the
// glyph order equals the fixture's, so both parsers know the same names. FeatureLibError has to be
// caught before Exception, which would otherwise take it and lose the line and column.
constexpr const char* kFeaLibVerdicts = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.feaLib.error import FeatureLibError
for path in sys.argv[1:]:
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef"] + [chr(c) for c in range(ord("a"), ord("z") + 1)])
    try:
        addOpenTypeFeaturesFromString(fb.font, open(path).read())
        print("ok")
    except FeatureLibError as e:
        print("error %d %d" % (e.location.line, e.location.column))
    except Exception as e:
        print("refused " + type(e).__name__)
)PY";

// Texts feaLib accepts or refuses as we do; where both blame one token, at the same line and column.
TEST_F(FEAValues, FeaLibAcceptsAndRefusesAlike) {
    struct TCase {
        const char* Source;
        // The outcome expected of both parsers.
        bool Ok;
        // Set only for refusals. False means the position is not compared, whether the text is
        // accepted or refused.
        bool SamePosition;
    };
    const TCase cases[] = {
        {"valueRecordDef 10 V;\nvalueRecordDef <1 -2 3 4> W;\nanchorDef 120 -20 A;", true, false},
        {"valueRecordDef 10 V;\nvalueRecordDef <V> W;", true, false},
        {"anchorDef 120 -20 contourpoint 2 A;\nmarkClass a <anchor A> @M;", true, false},
        {"anchorDef 1 2 A;\nmarkClass [a b] <anchor A> @M;", true, false},
        {"valueRecordDef <1 2 3> V;", false, true},
        {"valueRecordDef\n  <W> V;", false, true},
        {"valueRecordDef 10 V", false, false},
        {"markClass a\n <anchor B> @M;", false, true},
        {"anchorDef NULL A;", false, true},
        {"anchorDef 1 2 <device 0> A;", false, false},
        {"valueRecordDef <1 2 3 4 <device 8 1>> V;", false, false},
    };
    std::vector<std::string> sources;
    for (const TCase& c : cases) {
        sources.push_back(c.Source);
    }
    // All the sources go in one call; the test then walks cases and verdicts side by side.
    const std::vector<std::string> verdicts = qm::testing::FeaLibVerdicts(kFeaLibVerdicts, sources);
    // Fatal, because the loop below indexes verdicts by the number of cases.
    ASSERT_EQ(verdicts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Source);
        // A "refused" verdict counts as a refusal just like "error", since only "ok" means
        // acceptance.
        EXPECT_EQ(verdicts[i] == "ok", c.Ok) << verdicts[i];
        // Has to run before the position check, which reads the messages this call leaves behind.
        EXPECT_EQ(Parse(c.Source), c.Ok) << FirstError();
        if (c.SamePosition) {
            const std::string prefix = qm::testing::FeaLibErrorPrefix(verdicts[i]);
            // The test for an empty prefix matters: every string starts with an empty one, so a
            // verdict without a position would otherwise pass.
            EXPECT_TRUE(!prefix.empty() && FirstError().starts_with(prefix))
                << FirstError() << " / feaLib " << verdicts[i];
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
