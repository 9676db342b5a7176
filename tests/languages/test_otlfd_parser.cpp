// The otlfd parser's top level: scripts, languages, features, classes and groups, and glyph texts by
// name, code point, index and range. Sources parse into a small font's feature set; results are
// compared as token and feature-set dumps, and messages as "level line:col text".
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/otlfd/otlfd_parser.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Turns a glyph that is not found from an error that stops the parse into a warning: "class @x
// [zz];" fails without it, and with it goes on to the next statement.
constexpr auto kMissingWarn = TOTLFCompilerOption::loMissingGlyphIsWarning;
// Lowers the message for an unknown script or language tag to a hint; "script zzzz { }" gives a
// warning without it. The parse succeeds either way.
constexpr auto kTagHint = TOTLFCompilerOption::loUnknownTagIsHint;

// Drives tokenizer and parser directly, without the compiler front. Parse() fills fTokens, the
// feature set of fFont, fMessages and fRecordsLeft; TokenDump() and SetDump() then write the first
// two as text. Parse() does not reset this state itself, so a test that parses several sources
// clears the messages and tokens between them, and calls NewFont() where earlier declarations
// would clash.
class OTLFDParserTest : public ::testing::Test {
protected:
    // Members are initialized in declaration order, so fBaseOptions has to stay above fOutput to
    // be complete when its address is passed.
    OTLFDParserTest() : fOutput(&fBaseOptions) {
        NewFont();
        // Set once and used by every Parse(), since fOutput lives as long as the fixture. No level
        // is filtered out, so an additional message of whatever level breaks the exact comparisons
        // in the tests.
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            // The numeric level is the index, so the words must keep the order of the enumerators.
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
    }

    // A font whose glyph 11 (A) maps U+0041 and glyph 13 (C) U+0043; B has no code point.
    void NewFont() {
        // Replacing the font also replaces what Set() returns, so scripts, features and classes
        // declared by an earlier source are gone.
        fFont = std::make_unique<TFontContainer>();
        // The position in this list is the glyph index: a is 1, one is 5, A is 11, B is 12, C is
        // 13 and uni0044 is 14. The mappings below, the "12" in the golden source and the expected
        // results depend on it, so new names belong at the end.
        for (const char16_t* name : {u".notdef", u"a", u"b", u"c", u"d", u"one", u"two", u"three", u"a.sc",
                                     u"b.sc", u"c.sc", u"A", u"B", u"C", u"uni0044"}) {
            fFont->AddGlyph()->fName = name;
        }
        // U+0042 stays unmapped although a glyph named B exists. That is why "uni0042" is reported
        // as a missing codepoint, while "uni0044" is found through the glyph of that name.
        fFont->AddCharacter(0x41, 11);
        fFont->AddCharacter(0x43, 13);
    }

    // Asks the current font each time; a pointer kept from before NewFont() belongs to the
    // replaced font.
    TOpenTypeFeatureSet* Set() { return fFont->FeatureSet(); }

    // Parses into the font's feature set; false when the parse stopped with a syntax error.
    bool Parse(const std::string& aSource, TOTLFCompilerOptions aOptions = {}, bool aLookupMode = false) {
        // Tokens go into the fixture's list rather than a local one, so TokenDump() can still read
        // them after the parser is gone.
        TOTLFDTokenizer().Tokenize(Utf8ToUtf16(aSource), &fTokens);
        TOTLFDParser parser(&fTokens, &fOutput);
        // Options are set on a new parser for each call, so none carry over from one case to the
        // next.
        parser.fOptions = aOptions;
        bool result = false;
        try {
            if (aLookupMode) {
                // Needed only as an argument for ParseLookup(); the tests look at its result and
                // messages, not at the lookup.
                TAbstractFeatureSetLookup* lookup = nullptr;
                result = parser.ParseLookup(&fTokens, Set(), lookup);
            } else {
                result = parser.ParseFeatureSet(&fTokens, Set());
            }
        } catch (const EParserException&) {
            // A syntax error reaches this point as an exception, after its text has gone to
            // fOutput. Catching it here lets the record count below be read for failed sources
            // too. An exception of another type is not caught and fails the test.
            result = false;
        }
        // Read on success and on failure alike, and before the parser is destroyed on return. The
        // tests expect 0, also after a parse that stopped halfway.
        fRecordsLeft = parser.CompilerDataCount();
        return result;
    }

    // Joins the dump lines of all tokens from first to last. Each line brings its own "\r\n", so
    // no separator is added, and the end-of-data token is part of the result.
    std::string TokenDump() {
        std::u16string dump;
        for (TOTLFDToken* token = fTokens.First(); token != nullptr;
             token = TTokenList<TOTLFDToken>::NextOf(token)) {
            dump += token->GetDumpLine();
        }
        return Utf16ToUtf8(dump);
    }

    // Writes the glyph names in class order, separated by spaces. Repeated glyphs are kept, so a
    // class holding B twice shows it twice.
    static std::string Names(const TGlyphClass* aClass) {
        std::string text;
        for (const TGlyphContainer* glyph : aClass->Glyphs()) {
            text += (text.empty() ? "" : " ") + Utf16ToUtf8(glyph->fName);
        }
        return text;
    }

    // Scripts with their language systems and feature references, features with tag and lookups, and
    // the user classes, one item a line.
    std::string SetDump() {
        std::string dump;
        // Shared by the default language and the listed ones, so both are written in the same
        // form. It appends to dump through the captured reference.
        auto language = [&dump](const TOpenTypeFeatureLanguage* aLanguage) {
            // The tag is written with its padding, so TRK appears as "lang TRK :" with a space
            // before the colon, while DFLT fills all four places.
            dump += "  lang " + Utf16ToUtf8(aLanguage->Tag().ToWideString()) + ":";
            for (const TOpenTypeFeature* feature : *aLanguage->Features()) {
                dump += " " + Utf16ToUtf8(feature->Name());
            }
            dump += "\n";
        };
        for (const TOpenTypeFeatureScript* script : *Set()->Scripts()) {
            dump += "script " + Utf16ToUtf8(script->Tag().ToString()) + "\n";
            // Null when the script has no feature references outside its language blocks. In the
            // golden source cyrl has only SRB, so no DFLT line is written for it.
            if (script->DefaultLanguage() != nullptr) {
                language(script->DefaultLanguage());
            }
            for (const TOpenTypeFeatureLanguage* item : *script->Languages()) {
                language(item);
            }
        }
        for (const TOpenTypeFeature* feature : *Set()->Features()) {
            dump += "feature " + Utf16ToUtf8(feature->Name()) + " '" +
                    Utf16ToUtf8(feature->Tag().ToWideString()) + "'";
            // Lookup names follow the tag on the same line; a feature without lookups ends right
            // after the closing quote.
            for (const TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                dump += " " + Utf16ToUtf8(lookup->Name());
            }
            dump += "\n";
        }
        // Classes must remain the last part of the dump: MessagesWithLevelAndPosition cuts it at
        // the first "class @" and compares everything from there on.
        for (const TGlyphClass* glyphClass : *Set()->GlyphClasses()) {
            // The set's class list can also hold single classes, which are left out so that only
            // the user's declarations show.
            if (!glyphClass->IsSingleClass()) {
                dump += "class @" + Utf16ToUtf8(glyphClass->Name()) + ": " + Names(glyphClass) + "\n";
            }
        }
        return dump;
    }

    // Must stay above fOutput, whose constructor is given its address.
    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TCompilerOutput<TOTLFDToken> fOutput;
    std::unique_ptr<TFontContainer> fFont;
    TTokenList<TOTLFDToken> fTokens;
    std::vector<std::string> fMessages;
    // Starts at -1, a value no test expects, so a check for 0 cannot pass unless Parse() has
    // stored a real count.
    int32_t fRecordsLeft = -1;
};

// Compares three views of one valid source: the tokens, the resulting feature set and the
// messages. A change in the tokenizer shows in the first, one in the parser in the other two.
TEST_F(OTLFDParserTest, GoldenTokenAndFeatureSetDumps) {
    // Mixes both comment styles, quoted names with and without a space, an upper-case keyword, a
    // feature tag that is also a keyword (mark), the old word group, and class members given as
    // class, name, range, code-point name and index.
    const std::string source = "# top level\n"
                               "script latn {\n"
                               "  feature Kerning;\n"
                               "  feature \"Liga tures\";\n"
                               "  language TRK {\n"
                               "    feature Kerning; // turkish\n"
                               "  }\n"
                               "}\n"
                               "SCRIPT \"cyrl\" { language SRB { feature Kerning; } }\n"
                               "feature Kerning kern { }\n"
                               "feature \"Liga tures\" liga { }\n"
                               "feature Marks mark { }\n"
                               "class @lower [a b c];\n"
                               "class @\"all\" [@lower - one A-C uni0044 12];\n"
                               "group @small [a.sc-c.sc];\n";
    // ASSERT, because the dumps below would only add noise if the parse had stopped early.
    ASSERT_TRUE(Parse(source)) << ::testing::PrintToString(fMessages);
    // Names lose their quotes, but positions still count them: "Liga tures" starts at 4:11 and
    // takes twelve columns with its quotes, so the semicolon is at 4:23. SCRIPT is dumped as
    // script, and the digits 12 are an Identifier, not a number token. Comments leave no token but
    // still advance the line, so the first token is at 2:1.
    EXPECT_EQ(TokenDump(), "[2:1] [Keyword] [script]\r\n"
                           "[2:8] [Identifier] [latn]\r\n"
                           "[2:13] [CurlyBracketOpen] [{]\r\n"
                           "[3:3] [Keyword] [feature]\r\n"
                           "[3:11] [Identifier] [Kerning]\r\n"
                           "[3:18] [Semicolon] [;]\r\n"
                           "[4:3] [Keyword] [feature]\r\n"
                           "[4:11] [Identifier] [Liga tures]\r\n"
                           "[4:23] [Semicolon] [;]\r\n"
                           "[5:3] [Keyword] [language]\r\n"
                           "[5:12] [Identifier] [TRK]\r\n"
                           "[5:16] [CurlyBracketOpen] [{]\r\n"
                           "[6:5] [Keyword] [feature]\r\n"
                           "[6:13] [Identifier] [Kerning]\r\n"
                           "[6:20] [Semicolon] [;]\r\n"
                           "[7:3] [CurlyBracketClose] [}]\r\n"
                           "[8:1] [CurlyBracketClose] [}]\r\n"
                           "[9:1] [Keyword] [script]\r\n"
                           "[9:8] [Identifier] [cyrl]\r\n"
                           "[9:15] [CurlyBracketOpen] [{]\r\n"
                           "[9:17] [Keyword] [language]\r\n"
                           "[9:26] [Identifier] [SRB]\r\n"
                           "[9:30] [CurlyBracketOpen] [{]\r\n"
                           "[9:32] [Keyword] [feature]\r\n"
                           "[9:40] [Identifier] [Kerning]\r\n"
                           "[9:47] [Semicolon] [;]\r\n"
                           "[9:49] [CurlyBracketClose] [}]\r\n"
                           "[9:51] [CurlyBracketClose] [}]\r\n"
                           "[10:1] [Keyword] [feature]\r\n"
                           "[10:9] [Identifier] [Kerning]\r\n"
                           "[10:17] [Identifier] [kern]\r\n"
                           "[10:22] [CurlyBracketOpen] [{]\r\n"
                           "[10:24] [CurlyBracketClose] [}]\r\n"
                           "[11:1] [Keyword] [feature]\r\n"
                           "[11:9] [Identifier] [Liga tures]\r\n"
                           "[11:22] [Identifier] [liga]\r\n"
                           "[11:27] [CurlyBracketOpen] [{]\r\n"
                           "[11:29] [CurlyBracketClose] [}]\r\n"
                           "[12:1] [Keyword] [feature]\r\n"
                           "[12:9] [Identifier] [Marks]\r\n"
                           "[12:15] [Keyword] [mark]\r\n"
                           "[12:20] [CurlyBracketOpen] [{]\r\n"
                           "[12:22] [CurlyBracketClose] [}]\r\n"
                           "[13:1] [Keyword] [class]\r\n"
                           "[13:7] [At] [@]\r\n"
                           "[13:8] [Identifier] [lower]\r\n"
                           "[13:14] [BracketOpen] [[]\r\n"
                           "[13:15] [Identifier] [a]\r\n"
                           "[13:17] [Identifier] [b]\r\n"
                           "[13:19] [Identifier] [c]\r\n"
                           "[13:20] [BracketClose] []]\r\n"
                           "[13:21] [Semicolon] [;]\r\n"
                           "[14:1] [Keyword] [class]\r\n"
                           "[14:7] [At] [@]\r\n"
                           "[14:8] [Identifier] [all]\r\n"
                           "[14:14] [BracketOpen] [[]\r\n"
                           "[14:15] [At] [@]\r\n"
                           "[14:16] [Identifier] [lower]\r\n"
                           "[14:22] [Dash] [-]\r\n"
                           "[14:24] [Identifier] [one]\r\n"
                           "[14:28] [Identifier] [A]\r\n"
                           "[14:29] [Dash] [-]\r\n"
                           "[14:30] [Identifier] [C]\r\n"
                           "[14:32] [Identifier] [uni0044]\r\n"
                           "[14:40] [Identifier] [12]\r\n"
                           "[14:42] [BracketClose] []]\r\n"
                           "[14:43] [Semicolon] [;]\r\n"
                           "[15:1] [Keyword] [group]\r\n"
                           "[15:7] [At] [@]\r\n"
                           "[15:8] [Identifier] [small]\r\n"
                           "[15:14] [BracketOpen] [[]\r\n"
                           "[15:15] [Identifier] [a.sc]\r\n"
                           "[15:19] [Dash] [-]\r\n"
                           "[15:20] [Identifier] [c.sc]\r\n"
                           "[15:24] [BracketClose] []]\r\n"
                           "[15:25] [Semicolon] [;]\r\n"
                           "[16:1] [<END-OF-DATA>] []\r\n");
    // Scripts are kept in tag order; glyph index 12 is B.
    EXPECT_EQ(SetDump(), "script cyrl\n"
                         "  lang SRB : Kerning\n"
                         "script latn\n"
                         "  lang DFLT: Kerning Liga tures\n"
                         "  lang TRK : Kerning\n"
                         "feature Kerning 'kern'\n"
                         "feature Liga tures 'liga'\n"
                         "feature Marks 'mark'\n"
                         "class @lower: a b c\n"
                         "class @all: a b c one A B C uni0044 B\n"
                         "class @small: a.sc b.sc c.sc\n");
    // Order matters. Messages about a declaration come as it is read, and the unreferenced hints
    // only after the whole source, features before classes. @lower is reported although @all
    // contains it, so use inside another class does not count as a reference. The repeated B gives
    // only a warning and stays in the class.
    EXPECT_EQ(
        fMessages,
        (std::vector<std::string>{
            "warning 10:9 Empty feature declared", "warning 11:9 Empty feature declared",
            "warning 12:9 Empty feature declared", "warning 14:8 Class does not contain unique glyphs: B",
            "hint 15:1 Use of keyword \"group\" is deprecated. Use "
            "\"class\" instead.",
            "hint 12:9 Unreferenced feature \"Marks\"", "hint 13:8 Unreferenced class \"lower\"",
            "hint 14:8 Unreferenced class \"all\"", "hint 15:8 Unreferenced class \"small\""}));
    EXPECT_EQ(fRecordsLeft, 0);
}

// One source with its options and everything it must produce, used for both the full and the
// lookup mode.
struct TCase {
    // Shown through SCOPED_TRACE when a check fails; it has no part in the comparison.
    const char* Name;
    std::string Source;
    // An empty set gives the plain levels: a missing glyph is an error and an unknown tag a
    // warning.
    TOTLFCompilerOptions Options;
    // False only for sources that end in a syntax error; those with just warnings and hints still
    // succeed.
    bool Succeeds;
    // The complete list in the order of arrival, so an additional, missing or reordered message
    // fails the case.
    std::vector<std::string> Messages;
    // The classes of the set as the dump writes them; not compared when empty.
    std::string Classes = {};
};

// Positions follow the kind of message. A duplicate reference in "script latn { feature F; feature
// F; }" points at the second name, 1:34, while an undeclared feature points at the keyword of the
// reference, 1:15.
TEST_F(OTLFDParserTest, MessagesWithLevelAndPosition) {
    // Only for the source without text. End of file is reported where the text ends, so two
    // comment lines give 3:1 and need their own string.
    const std::string eof = "error 1:1 Syntax error: Declaration expected but end of file found";
    // Some outcomes are easy to misread. 99999999999 does not fit in 32 bits and is looked up as a
    // name, so the message says "Glyph" and not "Glyph index". @Class0 is refused like class0,
    // whatever the case of its letters. For uni0041-uni0043 the codepoint missing in the middle is
    // reported at the end of the range, 1:19, and the class keeps A and C. With missing glyphs as
    // warnings, a class left without glyphs is removed, so it gets no unreferenced hint.
    const std::vector<TCase> cases = {
        {"an empty source is an error", "", {}, false, {eof}},
        {"a source of comments only is an error",
         "# one\n// two\n",
         {},
         false,
         {"error 3:1 Syntax error: Declaration expected but end of file found"}},
        {"a statement must start with a keyword",
         "latn",
         {},
         false,
         {"error 1:1 Syntax error: \"keyword\" expected but \"latn\" found"}},
        {"a keyword that starts no statement",
         "language TRK",
         {},
         false,
         {"error 1:1 Syntax error: Unexpected keyword \"language\""}},
        {"a lookup block needs rules",
         "lookup x { }",
         {},
         false,
         {"error 1:12 Syntax error: Cannot declare empty lookup tables"}},
        {"a parameter block no feature refers to",
         "params p sizeparams { }",
         {},
         true,
         {"hint 1:8 Unreferenced FeatureParam \"p\""}},
        {"script name must be a name",
         "script { }",
         {},
         false,
         {"error 1:8 Syntax error: \"<scripttag>\" expected but \"{\" found"}},
        {"script name must be valid",
         "script a,b { }",
         {},
         false,
         {"error 1:8 Syntax error: \"a,b\" is not a valid script name"}},
        {"script tag too long",
         "script abcde { }",
         {},
         false,
         {"error 1:8 Syntax error: \"abcde\" is not a valid <script tag> identifier"}},
        {"unknown script tag is a warning",
         "script zzzz { }",
         {},
         true,
         {"warning 1:8 \"zzzz\" is not a known script tag"}},
        {"unknown script tag as a hint",
         "script zzzz { }",
         {kTagHint},
         true,
         {"hint 1:8 \"zzzz\" is not a known script tag"}},
        {"duplicate script",
         "script latn { }\nscript latn { }",
         {},
         false,
         {"error 2:8 Syntax error: Duplicate declaration of script \"latn\""}},
        {"empty language",
         "script latn { language TRK { } }",
         {},
         true,
         {"hint 1:15 Empty language declared"}},
        {"unknown language tag",
         "script latn { language QQQ { } }",
         {kTagHint},
         true,
         {"hint 1:24 \"QQQ\" is not a known language tag", "hint 1:15 Empty language declared"}},
        {"default features after a language",
         "script latn {\nlanguage TRK { }\nfeature F;\n}",
         {},
         false,
         {"hint 2:1 Empty language declared",
          "error 3:1 Syntax error: Default language feature references not allowed after languages"}},
        {"only features in a language",
         "script latn { language TRK { lookup x; } }",
         {},
         false,
         {"error 1:30 Syntax error: \"feature\" expected but keyword \"lookup\" found"}},
        {"other keyword in a script",
         "script latn { class x; }",
         {},
         false,
         {"error 1:15 Syntax error: Unexpected keyword \"class\""}},
        {"duplicate feature reference",
         "script latn { feature F; feature F; }\nfeature F kern { }",
         {},
         false,
         {"error 1:34 Syntax error: Duplicate reference to feature \"F\""}},
        {"undeclared feature",
         "script latn { feature F; }",
         {},
         false,
         {"error 1:15 Syntax error: Undeclared feature \"F\""}},
        {"feature declared twice",
         "feature F kern { }\nfeature F liga { }",
         {},
         false,
         {"warning 1:9 Empty feature declared",
          "error 2:9 Syntax error: Feature \"F\" already declared at: 1:9"}},
        {"feature name must be valid",
         "feature a,b kern { }",
         {},
         false,
         {"error 1:9 Syntax error: \"a,b\" is not a valid feature name"}},
        {"feature tag must be a word",
         "feature F \"kern\" { }",
         {},
         false,
         {"error 1:11 Syntax error: Unexpected \"\"kern\"\""}},
        {"feature tag too long",
         "feature F kerning { }",
         {},
         false,
         {"error 1:11 Syntax error: \"kerning\" is not a valid <feature tag> identifier"}},
        {"unknown and deprecated feature tags",
         "feature F zzzz { }\nfeature G crcy { }",
         {},
         true,
         {"warning 1:11 \"zzzz\" is not a known feature tag", "warning 1:9 Empty feature declared",
          "hint 2:11 Feature \"crcy\" is deprecated", "warning 2:9 Empty feature declared",
          "hint 1:9 Unreferenced feature \"F\"", "hint 2:9 Unreferenced feature \"G\""}},
        {"other keyword in a feature",
         "feature F kern { script x; }",
         {},
         false,
         {"error 1:18 Syntax error: Unexpected keyword \"script\""}},
        {"duplicate lookup reference, then the lookup is undeclared",
         "script latn { feature F; }\nfeature F kern { lookup L; lookup L; }",
         {},
         false,
         {"warning 2:35 Skip duplicate reference to lookup \"L\"",
          "error 2:18 Syntax error: Undeclared lookup \"L\""}},
        {"a user class named class0",
         "class @Class0 [a];",
         {},
         false,
         {"error 1:8 Syntax error: Class 0 is a system class and cannot be user-defined"}},
        {"class needs @",
         "class x [a];",
         {},
         false,
         {"error 1:7 Syntax error: \"@\" expected but \"x\" found"}},
        {"duplicate class",
         "class @x [a];\nclass @x [b];",
         {},
         false,
         {"error 2:8 Syntax error: Duplicate declaration of class x"}},
        {"class without ;",
         "class @x [a]",
         {},
         false,
         {"error 1:13 Syntax error: Declaration expected but end of file found"}},
        {"missing glyph", "class @x [a zz];", {}, false, {"error 1:13 Syntax error: Glyph \"zz\" not found"}},
        {"missing code point",
         "class @x [uni0042];",
         {},
         false,
         {"error 1:11 Syntax error: Codepoint \"uni0042\" not found"}},
        {"missing glyph index",
         "class @x [99];",
         {},
         false,
         {"error 1:11 Syntax error: Glyph index \"99\" not found"}},
        {"an empty quoted glyph text",
         "class @x [\" \"];",
         {},
         false,
         {"warning 1:11 Empty string", "error 1:11 Syntax error: Glyph \"\" not found"}},
        {"digits past 32 bits",
         "class @x [99999999999];",
         {},
         false,
         {"error 1:11 Syntax error: Glyph \"99999999999\" not found"}},
        {"missing class in a class",
         "class @x [@y];",
         {},
         false,
         {"error 1:12 Syntax error: Class \"y\" not found"}},
        {"<delete> names no glyph and no message",
         "class @x [\"<delete>\"];",
         {},
         false,
         {"error 1:8 Syntax error: Class cannot be empty"}},
        {"a reversed range adds nothing",
         "class @x [c-a];",
         {},
         false,
         {"error 1:8 Syntax error: Class cannot be empty"}},
        {"missing glyphs as warnings: the empty class is removed",
         "class @x [zz];\nclass @y [a];",
         {kMissingWarn},
         true,
         {"warning 1:11 Glyph \"zz\" not found",
          "warning 1:8 Class is empty as it does not contain known glyphs",
          "hint 2:8 Unreferenced class \"y\""},
         "class @y: a\n"},
        {"a code-point range keeps the members that exist",
         "class @x [uni0041-uni0043];",
         {kMissingWarn},
         true,
         {"warning 1:19 Codepoint \"uni0042\" not found", "hint 1:8 Unreferenced class \"x\""},
         "class @x: A C\n"},
        {"a range with an unknown end adds nothing more",
         "class @x [a b-zz];",
         {kMissingWarn},
         true,
         {"warning 1:15 Glyph \"zz\" not found", "hint 1:8 Unreferenced class \"x\""},
         "class @x: a\n"},
        {"number-word and digit ranges",
         "class @x [one-three];\nclass @y [a - c d];",
         {},
         true,
         {"hint 1:8 Unreferenced class \"x\"", "hint 2:8 Unreferenced class \"y\""},
         "class @x: one two three\nclass @y: a b c d\n"},
        {"group is class after a hint",
         "group @g [a];",
         {},
         true,
         {"hint 1:1 Use of keyword \"group\" is deprecated. Use \"class\" instead.",
          "hint 1:8 Unreferenced class \"g\""},
         "class @g: a\n"},
        {"a name with a percent sign is no format",
         "feature \"50%s\" kern { }",
         {},
         true,
         {"warning 1:9 Empty feature declared", "hint 1:9 Unreferenced feature \"50%s\""}},
    };
    for (const TCase& c : cases) {
        // All cases share one test, so the name is attached to each failure inside this loop pass.
        SCOPED_TRACE(c.Name);
        // The three resets belong together. Old messages would end up in the next comparison, and
        // a font that was kept would still hold @x, which many cases declare again.
        fMessages.clear();
        fTokens.Clear();
        NewFont();
        EXPECT_EQ(Parse(c.Source, c.Options), c.Succeeds);
        EXPECT_EQ(fMessages, c.Messages);
        // Also holds for the sources that fail, so a parse stopped by an exception must not leave
        // records behind.
        EXPECT_EQ(fRecordsLeft, 0);
        // Most cases give no class text. For the others the dump is cut at the first "class @",
        // which drops the script and feature lines and leaves the classes.
        if (!c.Classes.empty()) {
            const std::string dump = SetDump();
            EXPECT_EQ(dump.substr(dump.find("class @")), c.Classes);
        }
    }
}

// With aLookupMode set, Parse() calls ParseLookup(), which accepts exactly one lookup block and
// nothing else. Too few, too many and another statement each have their own message.
TEST_F(OTLFDParserTest, LookupModeNeedsOneLookupBlock) {
    // The block that succeeds gives no message at all, not even a hint that no feature refers to
    // it. A leading comment is skipped, so the wrong keyword is reported at 2:1.
    const std::vector<TCase> cases = {
        {"empty", "", {}, false, {"error 1:1 Syntax error: Declaration expected but end of file found"}},
        {"not a lookup",
         "# c\nfeature F kern { }",
         {},
         false,
         {"error 2:1 Syntax error: \"lookup\" expected but keyword \"feature\" found"}},
        {"one lookup", "lookup x { sub a -> b; }", {}, true, {}},
        {"two lookups",
         "lookup x { sub a -> b; }\nlookup y { sub a -> b; }",
         {},
         false,
         {"error 2:1 Syntax error: Only 1 lookup may be defined"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Messages and tokens are reset, but the font is kept. The last case therefore declares x
        // again in a set that has already been through the case before, and the expected error is
        // still the one about the second block at 2:1.
        fMessages.clear();
        fTokens.Clear();
        // The third argument selects the lookup mode; the default false would parse a whole
        // feature set.
        EXPECT_EQ(Parse(c.Source, c.Options, true), c.Succeeds);
        EXPECT_EQ(fMessages, c.Messages);
    }
}

} // namespace
} // namespace QM_UNITY_ID
