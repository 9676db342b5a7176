/*
 * Feeds short VOLT sources to the compiler and compares text dumps of the lookups, features and
 * messages with literal strings. The helpers nest to build a source: glyph or group references go
 * into Rule, rules into Sub, and Lookup wraps the body with its flags and contexts, while
 * positioning bodies are written out. Each source starts with kGlyphs and ends with END. A
 * TVOLTTestCompile keeps the compiler, its result and its messages for the checks that follow; the
 * last test alone compiles twice with one such object, to see that nothing carries over.
 */
#include "volt_test_support.h"

#include <gtest/gtest.h>

namespace QM_UNITY_ID {
namespace {

using qm::TCompileStatus;
using qm::TVOLTParserOption;
using qm::TVOLTParserOptions;
using qm::testing::TVOLTTestCompile;

// Goes in front of every source here, so that the glyph names used in the rules are declared.
const std::string kGlyphs = qm::testing::VOLTGlyphDefinitions();

// The name is put between the quotes unescaped: "kern\\1" in C++ reaches the compiler as kern\1,
// the form that marks a member of a lookup group. The closing line break lets several lookups be
// joined with +.
std::string Lookup(const std::string& aName, const std::string& aFlags, const std::string& aContexts,
                   const std::string& aBody) {
    return "DEF_LOOKUP \"" + aName + "\" " + aFlags + " " + aContexts + " " + aBody + "\n";
}
// These flags are dumped as 0. Compare the f1 case below: RTL gives 1, SKIP_BASE 2 and marks
// "NONE" 8, together 11; a mark filtering set is dumped as 16 with the name of its group.
const std::string kAll = "PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR";
std::string Sub(const std::string& aRules) {
    return "AS_SUBSTITUTION " + aRules + " END_SUBSTITUTION";
}
// The trailing space lets rules be chained inside Sub. Each side may hold several items, so two
// glyphs in and one out make a ligature, one in and two out a multiple substitution.
std::string Rule(const std::string& aIn, const std::string& aOut) {
    return "SUB " + aIn + " WITH " + aOut + " END_SUB ";
}
std::string G(const std::string& aName) {
    return "GLYPH \"" + aName + "\" ";
}
// A latn script whose default language has one feature listing the lookups.
std::string Script(const std::string& aTag, std::initializer_list<std::string> aLookups) {
    // The script can stand before or after the lookups it names, since references are resolved by
    // name. An empty list would give a feature without lookups.
    std::string text = "DEF_SCRIPT NAME \"Latin\" TAG \"latn\" DEF_LANGSYS NAME \"Default\" TAG \"dflt\" "
                       "DEF_FEATURE NAME \"F\" TAG \"" +
                       aTag + "\"";
    for (const std::string& lookup : aLookups) {
        text += " LOOKUP \"" + lookup + "\"";
    }
    return text + " END_FEATURE END_LANGSYS END_SCRIPT\n";
}

// Source is the part between kGlyphs and END; the loop at the end of the test adds both.
struct TDumpCase {
    const char* What;
    std::string Source;
    // The lookup dump: "name kind flags [filter class]", then " sub name: items" per subtable.
    const char* Lookups;
};

// What each kind of lookup becomes; every source compiles without an error.
TEST(VOLTCompiler, LookupsOfEachKind) {
    // The two POS blocks adjust the first and the second glyph. The dump prints DX first and ADV
    // last, so ADV 1 and an empty block become 0,0,1 and 0,0,0.
    const std::string pair =
        "AS_POSITION ADJUST_PAIR FIRST GLYPH \"a\" SECOND GLYPH \"b\" 1 1 BY POS ADV 1 END_POS "
        "POS END_POS END_ADJUST END_POSITION";
    // Both spellings of hexadecimal 1F must give 31: ADV 0x1F becomes 0,0,31 and DX $1F becomes
    // 31,0,0.
    const std::string pairHex =
        "AS_POSITION ADJUST_PAIR FIRST GLYPH \"c\" SECOND GLYPH \"d\" 1 1 BY POS ADV 0x1F "
        "END_POS POS DX $1F END_POS END_ADJUST END_POSITION";
    // The number after a lookup's name is its kind: 11 to 14 are single, multiple, alternate and
    // ligature substitution, 15 and 17 a substitution context and a reversed one; 1 and 2 are
    // single and pair adjustment, 5 a positioning context, 4, 6 and 7 the attachments. A lookup
    // with contexts is dumped as two: the context lookup keeps the name, and its body moves to a
    // lookup with _ref added, which the context calls. An exception has nothing after the arrow,
    // so a match there stops before the catch-all that calls the body.
    const TDumpCase cases[] = {
        {"single and ligature items decide the kind after parsing",
         Lookup("sub", kAll, "", Sub(Rule(G("a"), G("a.sc")) + Rule(G("f") + G("i"), G("f_i")))),
         "sub 14 0\n sub Subtable 1: a > a.sc; f i > f_i;\n"},
        {"multiple", Lookup("mul", kAll, "", Sub(Rule(G("f_i"), G("f") + G("i")))),
         "mul 12 0\n sub Subtable 1: f_i > f i;\n"},
        {"a repeated input makes alternates, in the order of the sorted items",
         Lookup("alt", kAll, "",
                Sub(Rule(G("b"), G("b.sc")) + Rule(G("a"), G("a.sc")) + Rule(G("a"), G("a.alt")) +
                    Rule(G("b"), G("b.alt")))),
         "alt 13 0\n sub Subtable 1: a > a.sc a.alt; b > b.sc b.alt;\n"},
        {"lookup groups merge, _ref members stay, _PPF1 sets format 1, $ and 0x are hexadecimal",
         Lookup("kern\\1", kAll, "", pair) + Lookup("kern\\1_ref", kAll, "", Sub(Rule(G("a"), G("a.sc")))) +
             Lookup("kern\\2_PPF1", kAll, "", pairHex),
         "kern 2 0\n sub kern\\1: a b 0,0,1 0,0,0;\n sub kern\\2: format1 c d 0,0,31 31,0,0;\n"
         "kern\\1_ref 11 0\n sub Subtable 1: a > a.sc;\n"},
        {"exceptions come first, then the catch-all calling the body",
         Lookup("ctx", kAll,
                "EXCEPT_CONTEXT LEFT GLYPH \"c\" END_CONTEXT EXCEPT_CONTEXT RIGHT GLYPH \"d\" END_CONTEXT",
                Sub(Rule(G("a"), G("a.sc")))),
         "ctx 15 0\n sub Subtable 1: c | a |  =>;\n sub Subtable 2:  | a | d =>;\n"
         " sub Subtable 3:  | a |  => ctx_ref;\nctx_ref 11 0\n sub Subtable 1: a > a.sc;\n"},
        {"the backtrack holds the nearest glyph first; a positioning body makes a positioning context",
         Lookup("ctx", kAll, "IN_CONTEXT LEFT GLYPH \"c\" GLYPH \"d\" END_CONTEXT",
                "AS_POSITION ADJUST_SINGLE GLYPH \"a\" BY POS DX 5 END_POS END_ADJUST END_POSITION"),
         "ctx 5 0\n sub Subtable 1: d c | a |  => ctx_ref;\nctx_ref 1 0\n sub Subtable 1: a 5,0,0;\n"},
        {"REVERSAL over single substitutions",
         Lookup("rev", kAll + " REVERSAL", "IN_CONTEXT RIGHT GLYPH \"b\" END_CONTEXT",
                Sub(Rule(G("a"), G("a.sc")))),
         "rev 17 0\n sub Subtable 1:\nrev_ref 11 0\n sub Subtable 1: a > a.sc;\n"},
        {"flags and mark filtering sets",
         "DEF_GROUP \"marks\" ENUM GLYPH \"acute\" GLYPH \"grave\" END_ENUM END_GROUP\n" +
             Lookup("f1", "SKIP_BASE PROCESS_MARKS \"NONE\" DIRECTION RTL", "",
                    Sub(Rule(G("a"), G("a.sc")))) +
             Lookup("f2", "PROCESS_BASE PROCESS_MARKS \"*marks\" DIRECTION LTR", "",
                    Sub(Rule(G("a"), G("a.sc")))) +
             Lookup("f3", "PROCESS_BASE PROCESS_MARKS MARK_GLYPH_SET \"marks\" DIRECTION LTR", "",
                    Sub(Rule(G("b"), G("b.sc")))),
         "f1 11 11\n sub Subtable 1: a > a.sc;\nf2 11 16 filter marks\n sub Subtable 1: a > a.sc;\n"
         "f3 11 16 filter marks\n sub Subtable 1: b > b.sc;\n"},
        {"the first base's declared type decides mark to mark and mark to ligature",
         Lookup("mkmk", kAll, "",
                "AS_POSITION ATTACH GLYPH \"acute\" TO GLYPH \"grave\" AT ANCHOR \"top\" END_ATTACH "
                "END_POSITION") +
             Lookup("mlig", kAll, "",
                    "AS_POSITION ATTACH GLYPH \"f_i\" TO GLYPH \"grave\" AT ANCHOR \"top\" END_ATTACH "
                    "END_POSITION") +
             Lookup("curs", kAll, "",
                    "AS_POSITION ATTACH_CURSIVE EXIT GLYPH \"a\" ENTER GLYPH \"b\" END_ATTACH END_POSITION"),
         "mkmk 4 0\n sub Subtable 1: bases acute marks grave@top\nmlig 6 0\n sub Subtable 1: bases f_i marks "
         "grave@top\ncurs 7 0\n sub Subtable 1: exit a enter b\n"},
        {"a group member of another kind stays a lookup of its own",
         Lookup("k\\1", kAll, "", pair) +
             Lookup("k\\2", kAll, "",
                    "AS_POSITION ADJUST_SINGLE GLYPH \"a\" BY POS DX 5 END_POS END_ADJUST END_POSITION"),
         "k 2 0\n sub k\\1: a b 0,0,1 0,0,0;\nk\\2 1 0\n sub Subtable 1: a 5,0,0;\n"},
        {"every subtable of a merged single substitution becomes its own alternate subtable",
         Lookup("alt\\1", kAll, "", Sub(Rule(G("a"), G("a.sc")) + Rule(G("a"), G("a.alt")))) +
             Lookup("alt\\2", kAll, "", Sub(Rule(G("b"), G("b.sc")) + Rule(G("c"), G("d")))),
         "alt 13 0\n sub alt\\1: a > a.sc a.alt;\n sub alt\\2: b > b.sc; c > d;\n"},
    };
    for (const TDumpCase& c : cases) {
        TVOLTTestCompile t;
        EXPECT_EQ(t.Compile(kGlyphs + c.Source + "END"), TCompileStatus::csSucceeded) << c.What;
        // Nothing in these sources refers to the lookups, which earns a hint, so the messages are
        // searched for errors and not expected to be empty.
        EXPECT_EQ(t.Messages().find("error"), std::string::npos) << c.What << ": " << t.Messages();
        EXPECT_EQ(t.LookupDump(), c.Lookups) << c.What;
    }
}

TEST(VOLTCompiler, GroupsResolveForwardAndIgnoreLetterCaseUnlessAsked) {
    // The lookup uses both groups before they are declared, so the references must wait until the
    // groups are known. The nested ENUM is flattened to [a b], and the range from a.sc to b.sc
    // gives the two glyphs that pair with them in order.
    const std::string source =
        kGlyphs + Lookup("s", kAll, "", Sub(Rule("GROUP \"Foo\"", "GROUP \"bar\""))) +
        "DEF_GROUP \"foo\" ENUM GLYPH \"a\" ENUM GLYPH \"b\" END_ENUM END_ENUM END_GROUP\n"
        "DEF_GROUP \"bar\" ENUM RANGE \"a.sc\" TO \"b.sc\" END_ENUM END_GROUP\nEND";
    TVOLTTestCompile t;
    EXPECT_EQ(t.Compile(source), TCompileStatus::csSucceeded) << t.Messages();
    EXPECT_EQ(t.LookupDump(), "s 11 0\n sub Subtable 1: [a b] > [a.sc b.sc];\n");
    TVOLTTestCompile exact;
    // With case kept apart, "Foo" no longer finds "foo", and the same source that compiled above
    // fails.
    EXPECT_EQ(exact.Compile(source, TVOLTParserOptions{TVOLTParserOption::vpoCaseSensitive}),
              TCompileStatus::csFailed);
    EXPECT_NE(exact.Messages().find("error 18:"), std::string::npos) << exact.Messages();
    EXPECT_NE(exact.Messages().find("Undeclared class \"Foo\""), std::string::npos) << exact.Messages();
}

TEST(VOLTCompiler, ScriptsLanguagesAndFeaturesListTheirLookups) {
    TVOLTTestCompile t;
    EXPECT_EQ(t.Compile(kGlyphs + Script("smcp", {"sc", "two"}) +
                        Lookup("sc", kAll, "", Sub(Rule(G("a"), G("a.sc")))) +
                        Lookup("two", kAll, "", Sub(Rule(G("b"), G("b.sc")))) + "END"),
              TCompileStatus::csSucceeded);
    // The default language is dumped as DFLT, and the lookups stand in the order in which the
    // feature lists them.
    EXPECT_EQ(t.FeatureDump(), "latn DFLT: smcp(sc;two;)\n");
    // Both lookups are referenced by the feature, so not even the hint about unreferenced lookups
    // may appear.
    EXPECT_EQ(t.Messages(), "");
}

// A group VOLT calls class0 (in any letter case) leaves the parse under a generated name: the name is
// the class list's own for the glyphs no other class holds.
TEST(VOLTCompiler, AGroupNamedClass0IsRenamed) {
    TVOLTTestCompile t;
    // The declaration and the two sides of the rule spell the name in three different ways; all
    // must lead to the one renamed group.
    EXPECT_EQ(t.Compile(kGlyphs + "DEF_GROUP \"Class0\" ENUM GLYPH \"a\" GLYPH \"b\" END_ENUM END_GROUP\n" +
                        Lookup("s", kAll, "", Sub(Rule("GROUP \"class0\"", "GROUP \"CLASS0\""))) + "END"),
              TCompileStatus::csSucceeded)
        << t.Messages();
    // Stops the test here on a null result, which the loop would dereference.
    ASSERT_NE(t.fResult, nullptr);
    int groups = 0;
    for (const qm::TGlyphClass* glyphClass : *t.fResult->GlyphClasses()) {
        // Classes of a single glyph are passed over, so the count below concerns the declared
        // group alone.
        if (!glyphClass->IsSingleClass()) {
            ++groups;
            EXPECT_FALSE(qm::SameText(glyphClass->Name(), u"class0"));
            EXPECT_TRUE(glyphClass->Name().starts_with(u"class")) << qm::Utf16ToUtf8(glyphClass->Name());
        }
    }
    // Also keeps the test from passing when the loop finds no group at all, and fails if the
    // renaming leaves a second copy.
    EXPECT_EQ(groups, 1);
}

// A feature may list a lookup before its DEF_LOOKUP, a context lookup too: the placeholder becomes the
// context lookup, which the feature keeps listing.
TEST(VOLTCompiler, AFeatureListsAContextLookupDefinedLater) {
    TVOLTTestCompile t;
    EXPECT_EQ(t.Compile(kGlyphs + Script("calt", {"ctx"}) +
                        Lookup("ctx", kAll, "IN_CONTEXT LEFT GLYPH \"c\" END_CONTEXT",
                               Sub(Rule(G("a"), G("a.sc")))) +
                        "END"),
              TCompileStatus::csSucceeded)
        << t.Messages();
    // The feature lists the context lookup and not ctx_ref, which is reached through the context.
    EXPECT_EQ(t.FeatureDump(), "latn DFLT: calt(ctx;)\n");
    EXPECT_EQ(t.LookupDump(),
              "ctx 15 0\n sub Subtable 1: c | a |  => ctx_ref;\nctx_ref 11 0\n sub Subtable 1: a > a.sc;\n");
}

// A group that holds itself, directly or through another, is flattened once and ends.
TEST(VOLTCompiler, GroupsHoldingThemselvesEnd) {
    TVOLTTestCompile t;
    // Flattening g takes a, then h, which adds b and leads back to g; without a stop at a group
    // already being visited this would not end. Messages are printed on failure but not compared,
    // as the rule maps the group to itself.
    EXPECT_EQ(t.Compile(kGlyphs +
                        "DEF_GROUP \"g\" ENUM GLYPH \"a\" GROUP \"h\" GROUP \"g\" END_ENUM END_GROUP\n"
                        "DEF_GROUP \"h\" ENUM GLYPH \"b\" GROUP \"g\" END_ENUM END_GROUP\n" +
                        Lookup("s", kAll, "", Sub(Rule("GROUP \"g\"", "GROUP \"g\""))) + "END"),
              TCompileStatus::csSucceeded)
        << t.Messages();
}

// The same compiler object given a second source reads that source alone.
TEST(VOLTCompiler, AReusedCompilerReadsTheNewSourceAlone) {
    TVOLTTestCompile t;
    // The second compile makes sense only with the compiler and result of a successful first one,
    // hence ASSERT.
    ASSERT_EQ(t.Compile(kGlyphs + Lookup("one", kAll, "", Sub(Rule(G("a"), G("a.sc")))) + "END"),
              TCompileStatus::csSucceeded)
        << t.Messages();
    // Calls the compiler kept by the first compile directly and passes t.fResult again, which
    // still holds the first result. The glyph definitions come a second time, so declarations left
    // from the first run would meet their own duplicates.
    t.fCompiler->CompileFeatureSet(
        qm::Utf8ToUtf16(kGlyphs + Lookup("two", kAll, "", Sub(Rule(G("b"), G("b.sc")))) + "END"), t.fResult);
    EXPECT_EQ(t.fCompiler->Status(), TCompileStatus::csSucceeded) << t.Messages();
    // A leftover of the first source would show up as a further lookup named one.
    EXPECT_EQ(t.LookupDump(), "two 11 0\n sub Subtable 1: b > b.sc;\n");
}

} // namespace
} // namespace QM_UNITY_ID
