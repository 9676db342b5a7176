// The feature-file parser's glyph references, glyph classes, markClass, class definitions and include
// statements, judged where it can be by feaLib (fontTools 4.38) parsing the same text.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_compiler.h"
#include "languages/fea/fea_parser.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/var_anchor_layers.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Parse adds this option on request, and the last part of GlyphElementsAndSequences adds it
// directly. With it a missing glyph or an unknown class gives a warning and the parse goes on;
// without it the same text is a syntax error that stops the parse.
constexpr auto kMissingWarn = TOTLFCompilerOption::loMissingGlyphIsWarning;

// The fixture font's glyphs: letters with small caps, a ligature, a name holding a hyphen beside the
// two names it joins, numbered and "uni" names, marks, and names the glyph-name rules frown on.
const char* const kGlyphNames[] = {
    ".notdef", "a",       "b",       "c",         "d",         "e",         "a.sc",    "b.sc",    "c.sc",
    "d.sc",    "e.sc",    "f_i",     "x",         "y",         "x-y",       "uni0041", "uni0042", "uni0043",
    "glyph08", "glyph09", "glyph10", "acutecomb", "gravecomb", "tildecomb", "mark",    ".null",   "1x",
};

// mkdtemp replaces the six X's in place, so the pattern has to be a writable string, and the same
// string is then the path returned. The caller owns the folder and removes it. EXPECT is used
// because ASSERT cannot stand in a function that returns a value.
std::filesystem::path MakeTempFolder() {
    std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "fea_glyphs_XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    return pattern;
}

// Writes the bytes exactly as given: binary mode changes no line ends, and streaming a std::string
// keeps its zero bytes, which the UTF-16 test depends on. The stream is a temporary, so the file
// is closed and complete when the function returns.
void WriteFile(const std::filesystem::path& aPath, const std::string& aText) {
    // Lets a test name a file such as sub/a.fea without making the folder first; a folder that
    // exists already is no error.
    std::filesystem::create_directories(aPath.parent_path());
    std::ofstream(aPath, std::ios::binary) << aText;
}

// Holds one font with the glyphs above and everything a parse needs. Parse fills the font's
// feature set and fMessages, and Classes and Problems turn both into strings that a case can list.
// gtest builds a new fixture for each test, but within one test Parse may run many times, each run
// starting from an empty feature set.
class FEAGlyphs : public ::testing::Test {
protected:
    // fOutput keeps the address of fBaseOptions, which works because fBaseOptions is declared, and
    // so constructed, before it.
    FEAGlyphs() : fOutput(&fBaseOptions) {
        for (const char* name : kGlyphNames) {
            fFont.AddGlyph()->fName = Utf8ToUtf16(name);
        }
        // MarkClassesAccumulateAndCarryTheirAnchors reads its coordinates back through the default
        // master of the anchor layers.
        fFont.FontMasters()->AddDefault();
        // Each message becomes one string, "level line:column text", with the file's name after
        // the level when there is one, as in "error b.fea 2:8 Syntax error: ...". The expected
        // strings throughout the tests are written in this form, so a change here changes them
        // all.
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                    int32_t aLine, int32_t aCol, const std::u16string& aFile) {
            // Indexed by the numeric value of the level, so the names must stay in the order of
            // the TCompilerMessageLevel enumerators.
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            std::string text = std::string(kLevels[static_cast<int>(aLevel)]) + " ";
            if (!aFile.empty()) {
                // Only the last part of the path is kept, since the folder in front of it has a
                // random name that no expected string could hold.
                text += std::filesystem::path(Utf16ToUtf8(aFile)).filename().string() + " ";
            }
            fMessages.push_back(text + std::to_string(aLine) + ":" + std::to_string(aCol) + " " +
                                Utf16ToUtf8(aMessage));
        });
    }

    // Returns false when the parser threw, true otherwise, warnings or not. The parser and the
    // token list stay in the fixture afterwards, so a test can go on calling the parser's methods.
    // The classes built before an error stay too and can be compared.
    bool Parse(const std::string& aSource, bool aMissingIsWarning = false, const std::string& aPath = {}) {
        fMessages.clear();
        // Without this the classes of the case before would still be there, and a second "@A =
        // ..." would count as a redefinition, with a warning and a class renamed to "A_1".
        fFont.FeatureSet()->Clear(true);
        fTokens.Clear();
        TFEATokenizer().Tokenize(Utf8ToUtf16(aSource), &fTokens);
        // A new parser for each run keeps options from leaking: kMissingWarn set for one parse is
        // gone in the next.
        fParser = std::make_unique<TFEAParser>(&fTokens, &fOutput);
        fParser->fFEAPath = Utf8ToUtf16(aPath);
        if (aMissingIsWarning) {
            fParser->fOptions.Include(kMissingWarn);
        }
        // The exception only ends the parse. Its text has come through the message callback by
        // then, so nothing is read from the exception here.
        try {
            fParser->ParseFeatureSet(&fTokens, fFont.FeatureSet());
        } catch (const EParserException&) {
            return false;
        }
        return true;
    }

    // "Name: glyph glyph ..." per class other than one-glyph classes, in list order.
    std::vector<std::string> Classes() const {
        std::vector<std::string> result;
        for (const TGlyphClass* glyphClass : *fFont.FeatureSet()->GlyphClasses()) {
            // This is not a test on the number of glyphs: a user's "@A = [a];" is still listed, as
            // "A: a". Left out are the shared classes that stand for a single glyph, which would
            // otherwise turn up among the named ones.
            if (glyphClass->IsSingleClass()) {
                continue;
            }
            std::string line = Utf16ToUtf8(glyphClass->Name()) + ":";
            for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
                line += " " + Utf16ToUtf8(glyph->fName);
            }
            result.push_back(line);
        }
        return result;
    }

    // Drops hints, because most cases define classes that nothing refers to, and each such class
    // may bring an "Unreferenced class" hint. Messages of all other levels stay, in the order they
    // came.
    std::vector<std::string> Problems() const {
        std::vector<std::string> result;
        for (const std::string& message : fMessages) {
            if (!message.starts_with("hint ")) {
                result.push_back(message);
            }
        }
        return result;
    }

    // The order of these members matters. Destruction runs backwards, so fParser goes before the
    // tokens, the font and the output it was given pointers to.
    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TCompilerOutput<TFEAToken> fOutput;
    TFontContainer fFont;
    TTokenList<TFEAToken> fTokens;
    std::unique_ptr<TFEAParser> fParser;
    std::vector<std::string> fMessages;
};

TEST_F(FEAGlyphs, ClassDefinitions) {
    // Ok is the result expected from Parse. Classes is checked for failing cases too and then
    // holds what was built before the error: "@A = [a] b" fails at "b" but leaves "A: a". Columns
    // count from 1, and a class is reported at its name, after the "@", hence 1:2 for "@A" at the
    // start.
    struct TCase {
        const char* Source;
        bool Ok;
        std::vector<std::string> Classes;
        std::vector<std::string> Messages;
    };
    const TCase cases[] = {
        {"@A = [a b c];", true, {"A: a b c"}, {}},
        {"@R = [a-c];", true, {"R: a b c"}, {}},
        {"@R = [a - c d -e];", true, {"R: a b c d e"}, {}},
        {"@R = [a.sc-c.sc f_i];", true, {"R: a.sc b.sc c.sc f_i"}, {}},
        // A hyphenated name is the glyph of that name first, a range only when the font has none.
        {"@H = [x-y];", true, {"H: x-y"}, {}},
        {"@H = [x - y];", true, {"H: x y"}, {}},
        {"@H = [d-e];", true, {"H: d e"}, {}},
        {"@U = [uni0041-uni0043];", true, {"U: uni0041 uni0042 uni0043"}, {}},
        // Only a name that is a number (or a "uni", "u", "$" or "0x" code) runs by number.
        {"@N = [glyph08-glyph10];", false, {"N:"}, {"error 1:2 Syntax error: Class cannot be empty"}},
        {"@A = [a b];\n@B = [c @A d];", true, {"A: a b", "B: c a b d"}, {}},
        {"@A = [a b];\n@B = [@A a];",
         true,
         {"A: a b", "B: a b a"},
         {"warning 2:2 Class does not contain unique glyphs: a"}},
        // A class copied from another keeps the glyphs it had then.
        {"@A = [a];\n@C = @A;\n@A = [b];",
         true,
         {"A_1: a", "C: a", "A: b"},
         {"warning 3:2 Glyph class A redefined"}},
        // The older class is the one a redefinition refers to by the name.
        {"@A = [a];\n@A = [@A b];\n@A = @A;",
         true,
         {"A_1: a", "A_2: a b", "A: a b"},
         {"warning 2:2 Glyph class A redefined", "warning 3:2 Glyph class A redefined"}},
        {"@A = [a];\n@A_1 = [b];\n@A = [c];",
         true,
         {"A_2: a", "A_1: b", "A: c"},
         {"warning 3:2 Glyph class A redefined"}},
        {"@E = [\\mark \\a];", true, {"E: mark a"}, {}},
        // A keyword may name a class, and a reference may then name it too.
        {"@lookup = [a];\n@B = [@lookup b];", true, {"lookup: a", "B: a b"}, {}},
        {"@a.b-c:d = [a];", true, {"a.b-c:d: a"}, {}},
        {"@N = [.null];",
         true,
         {"N: .null"},
         {"warning 1:7 Invalid glyph name, but since it is a very special name, we will accept it."}},
        {"@N = [1x];", true, {"N: 1x"}, {"warning 1:7 Invalid glyph name \"1x\""}},
        {"@1N = [a];", true, {"1N: a"}, {"warning 1:2 Invalid class name \"1N\""}},
        // Two names that bound no run, and a run backwards, add nothing.
        {"@A = [a a-b.sc];", true, {"A: a"}, {}},
        {"@A = [c-a];", false, {"A:"}, {"error 1:2 Syntax error: Class cannot be empty"}},
        {"@CLASS0 = [a];",
         false,
         {},
         {"error 1:2 Syntax error: Class 0 is a system class and cannot be user-defined"}},
        {"@A = b;", false, {}, {"error 1:6 Syntax error: \"@\" expected but \"b\" found"}},
        {"@A = [zz];", false, {}, {"error 1:7 Syntax error: Glyph \"zz\" not found"}},
        {"@A = [a-zz];", false, {}, {"error 1:9 Syntax error: Glyph \"zz\" not found"}},
        {"@A = [@Nope];", false, {}, {"error 1:8 Syntax error: Class \"Nope\" not found"}},
        {"@A = [a b", false, {}, {"error 1:10 Syntax error: Declaration expected but end of file found"}},
        {"@A = [a ; b];", false, {}, {"error 1:9 Syntax error: Unexpected \";\""}},
        {"@A = [a] b", false, {"A: a"}, {"error 1:10 Syntax error: \";\" expected but \"b\" found"}},
    };
    // The checks are EXPECTs, so one bad case does not hide those after it. The source is streamed
    // into each because the line number is the same for all cases.
    for (const TCase& c : cases) {
        EXPECT_EQ(Parse(c.Source), c.Ok) << c.Source;
        EXPECT_EQ(Classes(), c.Classes) << c.Source;
        EXPECT_EQ(Problems(), c.Messages) << c.Source;
    }
}

TEST_F(FEAGlyphs, MissingGlyphsAsWarnings) {
    // The unknown names are skipped and the rest is kept, so "[zz a]" becomes "a" and "[@Nope b]"
    // becomes "b". "[yy]" loses its only glyph, which gives two warnings: one at the glyph as it
    // is read, then one at the class name, once the whole class is known to be empty.
    EXPECT_TRUE(Parse("@A = [zz a];\n@B = [yy];\n@C = [@Nope b];", true));
    EXPECT_EQ(Problems(), (std::vector<std::string>{
                              "warning 1:7 Glyph \"zz\" not found",
                              "warning 2:7 Glyph \"yy\" not found",
                              "warning 2:2 Class is empty as it does not contain known glyphs",
                              "warning 3:8 Class \"Nope\" not found",
                          }));
    // The empty class leaves the feature set when the parse ends.
    EXPECT_EQ(Classes(), (std::vector<std::string>{"A: a", "C: b"}));
}

// Two classes go unreferenced here, the first one under its new name and the second as "Upper",
// but only the second gets a hint. The test compares fMessages directly, since Problems would drop
// the hint it is about.
TEST_F(FEAGlyphs, TheUnreferencedClassCheckPassesOverARedefinedClass) {
    EXPECT_TRUE(Parse("@Upper = [a];\n@Upper = [b];"));
    EXPECT_EQ(fMessages, (std::vector<std::string>{"warning 2:2 Glyph class Upper redefined",
                                                   "hint 2:2 Unreferenced class \"Upper\""}));
}

// The first two statements build TOP from three marks. The third repeats acutecomb with equal
// coordinates and is reported as a duplicate; the fifth gives gravecomb other coordinates, and the
// later ones win. The fourth shows that a NULL anchor still puts the glyphs into the class.
// Neither repeated glyph is listed twice.
TEST_F(FEAGlyphs, MarkClassesAccumulateAndCarryTheirAnchors) {
    ASSERT_TRUE(Parse("markClass [acutecomb gravecomb] <anchor 100 -20> @TOP;\n"
                      "markClass tildecomb <anchor 50 300> @TOP;\n"
                      "markClass acutecomb <anchor 100 -20> @TOP;\n"
                      "markClass @TOP <anchor NULL> @BOTH;\n"
                      "markClass gravecomb <anchor -7 -8> @TOP;"));
    EXPECT_EQ(Classes(), (std::vector<std::string>{"TOP: acutecomb gravecomb tildecomb",
                                                   "BOTH: acutecomb gravecomb tildecomb"}));
    EXPECT_EQ(Problems(), (std::vector<std::string>{
                              "warning 3:39 duplicate anchor point \"TOP\" for glyph \"acutecomb\"",
                              "warning 5:37 overriding anchor point \"TOP\" for glyph \"gravecomb\"",
                          }));
    TAnchorClass* top = fFont.FeatureSet()->AnchorClasses()->FindClass(u"TOP");
    ASSERT_NE(top, nullptr);
    // Gives the coordinates of a glyph's anchor for TOP as "x y". The last argument of
    // FindAnchorSet picks the mark side when true and the base side when false, as the check at
    // the end of the test uses it.
    const auto anchorOf = [&](const char16_t* aGlyph) {
        TGlyphContainer* glyph = nullptr;
        EXPECT_TRUE(fFont.GlyphByName(aGlyph, glyph));
        TVarAnchorSet* set = fFont.FeatureSet()->Anchors()->FindAnchorSet(glyph, top, true);
        EXPECT_NE(set, nullptr);
        // Coordinates are stored per master, so the way to them leads through the set's layers to
        // the default master and then to its anchor 0.
        TOTGPOSAnchor* anchor = set->AnchorsLayers()->DefaultMaster()->Anchors()->FindAnchor(0);
        return std::to_string(anchor->fXCoord) + " " + std::to_string(anchor->fYCoord);
    };
    EXPECT_EQ(anchorOf(u"acutecomb"), "100 -20");
    EXPECT_EQ(anchorOf(u"gravecomb"), "-7 -8");
    EXPECT_EQ(anchorOf(u"tildecomb"), "50 300");
    // No base-side set was made.
    TGlyphContainer* acute = nullptr;
    ASSERT_TRUE(fFont.GlyphByName(u"acutecomb", acute));
    EXPECT_EQ(fFont.FeatureSet()->Anchors()->FindAnchorSet(acute, top, false), nullptr);
}

// An empty Error means that the statement must parse, as the contour point form does. Each other
// case stops at its first error, and the position is that of the token blamed: in "<anchor 1
// 99999>" column 31 is the start of 99999, which is above 32767.
TEST_F(FEAGlyphs, MarkClassErrors) {
    struct TCase {
        const char* Source;
        const char* Error;
    };
    const TCase cases[] = {
        {"markClass acutecomb <anchor 1 2> TOP;",
         "error 1:34 Syntax error: \"@\" expected but \"TOP\" found"},
        {"markClass acutecomb anchor 1 2> @TOP;", "error 1:21 Syntax error: Unexpected keyword \"anchor\""},
        {"markClass acutecomb <anchor 1 2 contourpoint 3> @TOP;", ""},
        {"markClass acutecomb <anchor 1 2 <device 1 2>> @TOP;",
         "error 1:33 Syntax error: Failed to parse anchor"},
        {"markClass acutecomb <anchor 1 99999> @TOP;",
         "error 1:31 Syntax error: Value out of bounds (-32768..32767)"},
        {"markClass acutecomb <anchor 1 x> @TOP;", "error 1:31 Syntax error: Unexpected \"x\""},
        {"markClass acutecomb <anchor ZZ> @TOP;", "error 1:29 Syntax error: Named anchor \"ZZ\" not found"},
        {"markClass @Nope <anchor 1 2> @TOP;", "error 1:12 Syntax error: Class \"Nope\" not found"},
        {"markClass acutecomb <anchor 1 2> @TOP",
         "error 1:38 Syntax error: Declaration expected but end of file found"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Parse(c.Source), *c.Error == 0) << c.Source;
        // Hints and warnings may come before the error, so the list is searched for the first
        // error. If there is none the string stays empty, which is just what a case with an empty
        // Error expects.
        std::string first;
        for (const std::string& message : fMessages) {
            if (message.starts_with("error ")) {
                first = message;
                break;
            }
        }
        EXPECT_EQ(first, c.Error) << c.Source;
    }
}

TEST_F(FEAGlyphs, GlyphElementsAndSequences) {
    // Has to come first: it creates the parser that the walks below drive by hand, and it defines
    // the class "A" they refer to. No later step calls Parse, so classes made by one walk are
    // still there for the next.
    ASSERT_TRUE(Parse("@A = [a b];"));
    TGlyphClassList* classes = fFont.FeatureSet()->GlyphClasses();
    // A walker over a text of its own, sharing the parser's state.
    const auto walk = [&](const char* aText) {
        fTokens.Clear();
        TFEATokenizer().Tokenize(Utf8ToUtf16(aText), &fTokens);
        fParser->Walker().SetPivot(fTokens.First());
    };
    // The third class has the glyphs of the first two in another order. Order counts in the
    // comparison, so it does not match "A" and gets a class of its own with a generated name.
    walk("[a b] [a b] [b a]");
    TGlyphClass* first = nullptr;
    TGlyphClass* second = nullptr;
    TGlyphClass* third = nullptr;
    ASSERT_TRUE(fParser->ParseGlyphOrClass(false, true, false, false, first));
    // ParseGlyphOrClass leaves the walker on the last token of what it read, here the "]", so the
    // caller has to step on before reading the next element.
    fParser->Walker().Next();
    ASSERT_TRUE(fParser->ParseGlyphOrClass(false, true, false, false, second));
    fParser->Walker().Next();
    ASSERT_TRUE(fParser->ParseGlyphOrClass(false, true, false, false, third));
    // An equal bracketed class is the class that exists, here the named one.
    EXPECT_EQ(first, classes->GetClassByName(u"A"));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(Utf16ToUtf8(third->Name()).starts_with("CG_")) << Utf16ToUtf8(third->Name());

    walk("@A");
    // Owns the copy that the call below makes, while copied is a plain pointer to the same object.
    // The copy has the glyphs of "A" but is a separate class, so changing it would leave the named
    // one as it was.
    std::unique_ptr<TGlyphClass> copy;
    TGlyphClass* copied = nullptr;
    ASSERT_TRUE(fParser->ParseGlyphOrClass(true, true, false, false, copied, &copy));
    EXPECT_EQ(copied, copy.get());
    EXPECT_NE(copied, classes->GetClassByName(u"A"));
    EXPECT_EQ(copied->GlyphCount(), 2);

    // The second flag admits classes: with it false, "@A" is refused where a glyph would do. The
    // third flag admits "@class0", which is refused by default and otherwise gives the class
    // list's own Class0 object.
    walk("@A");
    EXPECT_THROW(fParser->ParseGlyphOrClass(false, false, false, false, copied), EParserException);
    walk("@class0");
    EXPECT_THROW(fParser->ParseGlyphOrClass(false, true, false, false, copied), EParserException);
    walk("@class0");
    EXPECT_TRUE(fParser->ParseGlyphOrClass(false, true, true, false, copied));
    EXPECT_EQ(copied, classes->Class0());
    // NULL is a valid element: the call returns true and sets the class to null. A true result
    // therefore does not mean that there is a class to use.
    walk("NULL");
    EXPECT_TRUE(fParser->ParseGlyphOrClass(false, true, false, false, copied));
    EXPECT_EQ(copied, nullptr);
    // A repeated glyph is an error in a class written in place, while a class definition such as
    // "@B = [@A a];" only gets a warning for it.
    walk("[a a]");
    EXPECT_THROW(fParser->ParseGlyphOrClass(false, true, false, false, copied), EParserException);
    EXPECT_EQ(fMessages.back(),
              "error 1:1 Syntax error: Class does not contain unique glyphs, duplicates are not allowed: a");

    // A sequence ends at a number, a keyword, a contextual mark or ";"; a name starting with a digit
    // goes on only when escaped.
    struct TCase {
        // Count is the number of elements, not of glyphs: "a b [c d] @A f_i" has five, as a
        // bracketed class and a class name count as one each. Stop is the text of the token the
        // walker rests on afterwards.
        const char* Text;
        int32_t Count;
        const char* Stop;
    };
    const TCase cases[] = {
        {"a b [c d] @A f_i;", 5, ";"}, {"a b' c", 2, "'"},          {"a 1x b", 1, "1x"},
        {"a \\1x b by", 3, "by"},      {"a.sc x-y 120;", 2, "120"}, {"a\n.null c;", 3, ";"},
    };
    for (const TCase& c : cases) {
        walk(c.Text);
        TGlyphClassReferenceList list(fFont.FeatureSet());
        // Reaching a token that ends the sequence is no failure. That token is not consumed, so
        // the caller finds it under the walker and can decide what it means.
        EXPECT_TRUE(fParser->ParseGlyphSequence(list, false)) << c.Text;
        EXPECT_EQ(list.Count(), c.Count) << c.Text;
        EXPECT_EQ(Utf16ToUtf8(fParser->Walker().Pivot()->fValue), c.Stop) << c.Text;
    }
    // A glyph's shared one-glyph class is the class list's, however often it is named.
    walk("f_i b f_i");
    TGlyphClassReferenceList singles(fFont.FeatureSet());
    EXPECT_TRUE(fParser->ParseGlyphSequence(singles, true));
    ASSERT_EQ(singles.Count(), 3);
    TGlyphContainer* ligature = nullptr;
    ASSERT_TRUE(fFont.GlyphByName(u"f_i", ligature));
    // The comparison is of pointers, not of contents: both uses of f_i must give the very object
    // the class list returns for that glyph, and b must give another.
    EXPECT_EQ(singles.Items(0), classes->ForceByGlyph(ligature));
    EXPECT_EQ(singles.Items(2), singles.Items(0));
    EXPECT_NE(singles.Items(1), singles.Items(0));

    // With the option set, an unknown glyph no longer throws. The sequence is read to its end and
    // holds the two known glyphs, and the result is false to tell the caller that something was
    // left out.
    fParser->fOptions.Include(kMissingWarn);
    walk("a zz b;");
    TGlyphClassReferenceList list(fFont.FeatureSet());
    EXPECT_FALSE(fParser->ParseGlyphSequence(list, false));
    EXPECT_EQ(list.Count(), 2);
    fTokens.Clear();
}

// The classes feaLib builds from each file: one line per class definition and markClass statement,
// "name: glyph ..." in order, or "error LINE COLUMN" of its FeatureLibError.
constexpr const char* kFeaLibClasses = R"PY(
import sys
from fontTools.feaLib.parser import Parser
from fontTools.feaLib.error import FeatureLibError
from fontTools.feaLib import ast
names = sys.argv[1].split(",")
for path in sys.argv[2:]:
    try:
        doc = Parser(path, glyphNames=names).parse()
        out = {}
        for s in doc.statements:
            if isinstance(s, ast.GlyphClassDefinition):
                out[s.name] = s.glyphSet()
            elif isinstance(s, ast.MarkClassDefinition):
                out[s.markClass.name] = s.markClass.glyphSet()
        print("|".join(k + ": " + " ".join(v) for k, v in out.items()))
    except FeatureLibError as e:
        # A glyph missing from the glyph set is reported after the parse, without a location.
        loc = e.location
        print("error %d %d" % (loc.line, loc.column) if loc else "error 0 0")
)PY";

// Runs in three steps: write each case to a file, have one Python run judge all of the files, then
// parse the same texts here and compare. Where feaLib accepts a text, the class lists must be
// equal; where it refuses, ours must refuse as well, and SamePosition says whether the positions
// are compared too.
TEST_F(FEAGlyphs, FeaLibBuildsTheSameClasses) {
    struct TCase {
        const char* Source;
        // Both blame the same token: our error stands where feaLib's does.
        bool SamePosition;
    };
    const TCase cases[] = {
        {"@A = [a b c];", false},
        {"@R = [a-c];", false},
        {"@R = [a - c d - e];", false},
        {"@R = [a.sc-c.sc f_i];", false},
        {"@H = [x-y];", false},
        {"@H = [x - y];", false},
        {"@H = [d-e];", false},
        {"@U = [uni0041-uni0043];", false},
        {"@A = [a b];\n@B = [c @A d];", false},
        {"@A = [a];\n@C = @A;", false},
        {"@E = [\\mark \\a];", false},
        {"@a.b-c = [a];", false},
        {"@lookup = [a];\n@B = [@lookup b];", false},
        {"@A = [a];\n@A = [@A b];", false},
        {"markClass [acutecomb gravecomb] <anchor 100 -20> @TOP;\nmarkClass tildecomb <anchor 50 300> @TOP;",
         false},
        {"markClass acutecomb <anchor 1 2 contourpoint 3> @TOP;", false},
        // Refused by both. feaLib blames a missing glyph after the parse, without a position, and an
        // unknown class at its "@", where ours names the class's name.
        {"@A = [zz];", false},
        {"@A = [a-zz];", false},
        {"@B = [@Nope];", false},
        {"@A = [c-a];", false},
        {"@A = b;", true},
        {"@A = [a b", false},
        {"markClass acutecomb <anchor 1 2> TOP;", true},
        {"markClass @Nope <anchor 1 2> @TOP;", false},
    };
    const std::filesystem::path dir = MakeTempFolder();
    std::string names;
    for (const char* name : kGlyphNames) {
        names += std::string(names.empty() ? "" : ",") + name;
    }
    // The script takes the glyph names, joined by commas, as its first argument and the files
    // after it. It prints one line for each file in the order given, so verdict i belongs to case
    // i.
    std::vector<std::string> args{names};
    for (size_t i = 0; i < std::size(cases); ++i) {
        args.push_back((dir / ("case" + std::to_string(i) + ".fea")).string());
        WriteFile(args.back(), cases[i].Source);
    }
    const std::vector<std::string> verdicts =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kFeaLibClasses, args));
    // Cleaning up before the checks means that a failed ASSERT cannot leave the folder behind. The
    // overload taking an error code does not throw, so a file that cannot be removed does not fail
    // the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // An ASSERT, because the loop below reads the verdicts by index. The script catches only
    // FeatureLibError, so another exception would end it early and leave fewer lines than cases.
    ASSERT_EQ(verdicts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        const bool ok = Parse(c.Source);
        // No class list can be mistaken for an error: a name is followed at once by a colon, so
        // even a class called "error" would give "error: ...".
        if (!verdicts[i].starts_with("error ")) {
            EXPECT_TRUE(ok) << c.Source << ": " << (fMessages.empty() ? "" : fMessages.back());
            // feaLib keeps no class a redefinition replaced; ours keeps it renamed, "A" becoming "A_1".
            std::string ours;
            // Joined with "|" just as the script joins its classes, so the two strings can be
            // compared whole. The prefix test drops each name starting with "A_", so a new case
            // must not define such a class itself if it is to be compared.
            for (const std::string& line : Classes()) {
                if (line.starts_with("A_")) {
                    continue;
                }
                ours += (ours.empty() ? "" : "|") + line;
            }
            EXPECT_EQ(ours, verdicts[i]) << c.Source;
            continue;
        }
        EXPECT_FALSE(ok) << c.Source;
        if (c.SamePosition) {
            int32_t line = 0;
            int32_t column = 0;
            ASSERT_EQ(std::sscanf(verdicts[i].c_str(), "error %d %d", &line, &column), 2) << verdicts[i];
            const std::string error = Problems().empty() ? "" : Problems().back();
            // The space after the column is part of the match. Without it an expected "1:3" would
            // also accept an error at 1:34.
            EXPECT_TRUE(
                error.starts_with("error " + std::to_string(line) + ":" + std::to_string(column) + " "))
                << c.Source << ": " << error;
        }
    }
}

// Include statements, compiled through the feature-file compiler from a main file in a folder of its own.
class FEAIncludes : public FEAGlyphs {
protected:
    FEAIncludes() : fDir(MakeTempFolder()) {}
    // Removes the folder with all that the test wrote into it. The error code keeps a failed
    // removal from throwing out of a destructor.
    ~FEAIncludes() override {
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    // Compiles the main text as the file main.fea of the folder (or with aFEAPath as the path); the
    // classes of the result replace the font's.
    TCompileStatus Compile(const std::string& aMain, const std::string& aFEAPath = "main.fea") {
        // The compiler is given the text as a string below; the path only tells it which folder
        // the includes start from. That is why a test may pass "." and still compile the same
        // text.
        WriteFile(fDir / "main.fea", aMain);
        fMessages.clear();
        TFEACompiler compiler(fFont.FeatureSet());
        compiler.fFEAPath = Utf8ToUtf16((fDir / aFEAPath).string());
        compiler.fFontContainer = &fFont;
        // Reuses the callback of the fixture, so messages from the compiler arrive in fMessages in
        // the same form as those from Parse.
        compiler.Output()->SetOnMessage(fOutput.OnMessage());
        std::unique_ptr<TOpenTypeFeatureSet> result;
        compiler.CompileFeatureSet(Utf8ToUtf16(aMain), result);
        // The result is a feature set of its own that dies with this function, so its classes are
        // brought into the font's set, where Classes looks. Clearing that set first also means
        // that a compile without a result leaves no classes of an earlier one to be compared by
        // mistake.
        fFont.FeatureSet()->Clear(true);
        if (result != nullptr) {
            fFont.FeatureSet()->GlyphClasses()->Merge(*result->GlyphClasses());
        }
        return compiler.Status();
    }
    // The errors and warnings, without the elapsed time and status lines.
    std::vector<std::string> Reports() const {
        std::vector<std::string> result;
        for (const std::string& message : fMessages) {
            if (message.starts_with("error ") || message.starts_with("warning ")) {
                result.push_back(message);
            }
        }
        return result;
    }

    std::filesystem::path fDir;
};

TEST_F(FEAIncludes, IncludedTextIsParsedWhereTheStatementStands) {
    // A byte-order mark, and an include of a file included itself, both resolved in the main file's
    // folder as feaLib resolves them.
    WriteFile(fDir / "sub" / "a.fea", "\xEF\xBB\xBF@A = [a b];\ninclude(sub/b.fea);\n");
    WriteFile(fDir / "sub" / "b.fea", "# comment\n@B = [@A c];");
    // The path inside sub/a.fea is "sub/b.fea", not "b.fea": it counts from the main file's
    // folder. The classes show that the texts run on in order, since B uses the A of the file
    // around it and M uses the B from two levels down.
    EXPECT_EQ(Compile("include(sub/a.fea);\n@M = [@B d];"), TCompileStatus::csSucceeded);
    EXPECT_EQ(Classes(), (std::vector<std::string>{"A: a b", "B: a b c", "M: a b c d"}));
    // gtest evaluates the streamed part only when the check fails, and then the list has a first
    // element, so front() is never called on an empty list.
    EXPECT_TRUE(Reports().empty()) << Reports().front();
    const std::string hint = "hint 1:1 processing include file: " + (fDir / "sub" / "a.fea").string();
    EXPECT_NE(std::find(fMessages.begin(), fMessages.end(), hint), fMessages.end());

    // A path written with backslashes is tried as written, then with slashes; fFEAPath may name the
    // folder itself.
    EXPECT_EQ(Compile("include(sub\\a.fea);", "."), TCompileStatus::csSucceeded);
    EXPECT_EQ(Classes(), (std::vector<std::string>{"A: a b", "B: a b c"}));

    // A UTF-16 file with its byte-order mark.
    std::string utf16("\xFF\xFE");
    // The text is plain ASCII, so following each byte with a zero byte gives its little-endian
    // UTF-16 form, which is the order the mark FF FE announces.
    for (char c : std::string("@W = [c x-y];")) {
        utf16 += c;
        utf16 += '\0';
    }
    WriteFile(fDir / "wide.fea", utf16);
    EXPECT_EQ(Compile("include(wide.fea);"), TCompileStatus::csSucceeded);
    EXPECT_EQ(Classes(), (std::vector<std::string>{"W: c x-y"}));

    // Without ";" a warning, and the file is still included.
    EXPECT_EQ(Compile("include(sub/b.fea)\n@A = [a];"), TCompileStatus::csFailed);
    EXPECT_EQ(Reports(), (std::vector<std::string>{
                             "warning 1:18 An include file reference must end with \";\". Some programs may "
                             "not accept this syntax.",
                             "error b.fea 2:8 Syntax error: Class \"A\" not found",
                         }));
    EXPECT_EQ(Compile("@A = [a];\ninclude(sub/b.fea)"), TCompileStatus::csSucceeded);
    EXPECT_EQ(Classes(), (std::vector<std::string>{"A: a", "B: a c"}));
}

// Compiles the same text three times with one compiler. If the file list were carried over, the
// count would grow from run to run; it has to be 4 each time, for the main text and its three
// include statements, the repeated b.fea counting twice.
TEST_F(FEAIncludes, EachCompileHasAFileListOfItsOwn) {
    WriteFile(fDir / "b.fea", "@B = [b];");
    WriteFile(fDir / "bad.fea", "@X = [zz];");
    TFEACompiler compiler(fFont.FeatureSet());
    compiler.fFEAPath = Utf8ToUtf16((fDir / "main.fea").string());
    compiler.fFontContainer = &fFont;
    std::vector<std::string> files;
    compiler.Output()->SetOnMessage([&](TCompilerMessageLevel aLevel, const std::u16string&, int32_t, int32_t,
                                        const std::u16string& aFile) {
        // Only errors are kept, so the list ends up with one name per run, and each must be the
        // file that holds the unknown glyph.
        if (aLevel == TCompilerMessageLevel::cmlError) {
            files.push_back(std::filesystem::path(Utf16ToUtf8(aFile)).filename().string());
        }
    });
    std::unique_ptr<TOpenTypeFeatureSet> result;
    for (int32_t i = 0; i < 3; ++i) {
        compiler.CompileFeatureSet(u"include(b.fea);\ninclude(b.fea);\ninclude(bad.fea);", result);
        EXPECT_EQ(compiler.Status(), TCompileStatus::csFailed);
        EXPECT_EQ(compiler.Output()->SourceFileCount(), 4);
    }
    EXPECT_EQ(files, (std::vector<std::string>{"bad.fea", "bad.fea", "bad.fea"}));
}

TEST_F(FEAIncludes, IncludeErrorsArePositionedAndNameTheirFile) {
    WriteFile(fDir / "bad.fea", "@X = [a];\n  @Y = [a] b");
    WriteFile(fDir / "loop.fea", "\ninclude(loop.fea);");
    // Each file includes the next one twice: the text would double at every level.
    for (int32_t i = 1; i <= 16; ++i) {
        const std::string next = "c" + std::to_string(i + 1) + ".fea";
        WriteFile(fDir / ("c" + std::to_string(i) + ".fea"),
                  i < 16 ? "include(" + next + ");\ninclude(" + next + ");" : std::string("@C = [a];"));
    }
    ::mkfifo((fDir / "fifo.fea").c_str(), 0600);
    // A folder under the name of a file is reported as not found, while the pipe made just above
    // exists and is reported as unreadable. Nothing ever writes to that pipe, so an ordinary
    // blocking open would hang the test instead of failing it.
    std::filesystem::create_directories(fDir / "folder.fea");
    // Larger than any include is allowed to be, without taking the disk space.
    { std::ofstream(fDir / "huge.fea", std::ios::binary) << "@H = [a];"; }
    // One byte over the limit, the smallest size that is refused. The block around the stream
    // above closes it first, so the bytes written are in the file before it is stretched.
    std::filesystem::resize_file(fDir / "huge.fea", TFEAParser::kMaxIncludeFileSize + 1);
    struct TCase {
        const char* Main;
        // A std::string, unlike Main, because some of the messages hold the full path in the
        // temporary folder, known only at run time. An include that cannot be opened is blamed on
        // its own statement, in the file that holds it, so such errors carry no file name here.
        std::string Error;
    };
    const TCase cases[] = {
        {"include(bad.fea);", "error bad.fea 2:12 Syntax error: \";\" expected but \"b\" found"},
        {"\n include(nope.fea);",
         "error 2:2 Syntax error: include file not found: " + (fDir / "nope.fea").string()},
        {"include(folder.fea);",
         "error 1:1 Syntax error: include file not found: " + (fDir / "folder.fea").string()},
        {"include(loop.fea);", "error loop.fea 2:1 Syntax error: Too many recursive includes (more than 50)"},
        {"include(c1.fea);", "error c13.fea 2:1 Syntax error: Too many include statements (more than 10000)"},
        {"include(fifo.fea);",
         "error 1:1 Syntax error: Cannot read include file: " + (fDir / "fifo.fea").string()},
        {"include(huge.fea);",
         "error 1:1 Syntax error: Include file too large (more than 64 MB): " + (fDir / "huge.fea").string()},
        {"include(bad.fea", "error 1:16 Syntax error: Declaration expected but end of file found"},
        {"include bad.fea;", "error 1:9 Syntax error: \"(\" expected but \"bad.fea\" found"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Compile(c.Main), TCompileStatus::csFailed) << c.Main;
        const std::vector<std::string> reports = Reports();
        // The error ends the compile, so it is the last report, whatever warnings came before it.
        EXPECT_EQ(reports.empty() ? "" : reports.back(), c.Error) << c.Main;
    }
}

// feaLib parses the main file of a folder: its classes as for FeaLibBuildsTheSameClasses, or the file,
// line and column of its error.
constexpr const char* kFeaLibIncludes = R"PY(
import os, sys
from fontTools.feaLib.parser import Parser
from fontTools.feaLib.error import FeatureLibError
from fontTools.feaLib import ast
names = sys.argv[1].split(",")
for path in sys.argv[2:]:
    try:
        doc = Parser(path, glyphNames=names).parse()
        out = {}
        for s in doc.statements:
            if isinstance(s, ast.GlyphClassDefinition):
                out[s.name] = s.glyphSet()
        print("|".join(k + ": " + " ".join(v) for k, v in out.items()))
    except FeatureLibError as e:
        loc = e.location
        print("error %s %d:%d" % (os.path.basename(loc.file), loc.line, loc.column))
)PY";

// Works like FeaLibBuildsTheSameClasses, but through the compiler and with files that include
// others. The main files lie in fDir beside the included ones, so both sides resolve a path such
// as sub/b.fea from the same folder.
TEST_F(FEAIncludes, FeaLibAgrees) {
    // feaLib reads UTF-8 without taking a byte-order mark off, so this file has none.
    WriteFile(fDir / "sub" / "a.fea", "@A = [a b];\ninclude(sub/b.fea);\n");
    WriteFile(fDir / "sub" / "b.fea", "# comment\n@B = [@A c];");
    WriteFile(fDir / "bad.fea", "@X = [a];\n  @Y = [a] b");
    WriteFile(fDir / "loop.fea", "\ninclude(loop.fea);");
    struct TCase {
        const char* Main;
        // Refused by both at the same token: feaLib blames the file name of an include where ours
        // blames its keyword.
        bool SamePosition;
    };
    const TCase cases[] = {
        {"include(sub/a.fea);\n@M = [@B d];", false},
        {"@A = [a];\ninclude(sub/b.fea);", false},
        {"include(bad.fea);", true},
        {"@A = [e];\n\n  include(bad.fea);", true},
        {"include(nope.fea);", false},
        {"include(loop.fea);", false},
    };
    std::string names;
    for (const char* name : kGlyphNames) {
        names += std::string(names.empty() ? "" : ",") + name;
    }
    std::vector<std::string> args{names};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // feaLib reads these numbered files, while Compile writes the same text to main.fea each
        // time. The names differ only in messages, which is evened out below.
        args.push_back((fDir / ("main" + std::to_string(i) + ".fea")).string());
        WriteFile(args.back(), cases[i].Main);
    }
    const std::vector<std::string> verdicts =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kFeaLibIncludes, args));
    ASSERT_EQ(verdicts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const char* const main = cases[i].Main;
        const TCompileStatus status = Compile(main);
        if (verdicts[i].starts_with("error ")) {
            EXPECT_EQ(status, TCompileStatus::csFailed) << main;
            const std::vector<std::string> reports = Reports();
            // Our main file is named in no message; feaLib names every file.
            std::string expected = verdicts[i];
            // An error in main2.fea at 3:4 would come from feaLib as "error main2.fea 3:4" and is
            // cut to "error 3:4" to match our form. An error in an included file, such as "error
            // bad.fea 2:12", stays as it is, since both sides name that file.
            const std::string mainName = "error main" + std::to_string(i) + ".fea ";
            if (expected.starts_with(mainName)) {
                expected = "error " + expected.substr(mainName.size());
            }
            if (cases[i].SamePosition) {
                EXPECT_TRUE(!reports.empty() && reports.back().starts_with(expected + " "))
                    << main << ": " << verdicts[i] << " / " << (reports.empty() ? "" : reports.back());
            }
            continue;
        }
        EXPECT_EQ(status, TCompileStatus::csSucceeded) << main;
        std::string ours;
        // No case here defines a class twice, so there are no renamed classes to leave out and
        // each line is compared.
        for (const std::string& line : Classes()) {
            ours += (ours.empty() ? "" : "|") + line;
        }
        EXPECT_EQ(ours, verdicts[i]) << main;
    }
}

} // namespace
} // namespace QM_UNITY_ID
