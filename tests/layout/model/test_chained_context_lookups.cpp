// Chained context subtables: reading the three formats into rules, the preparation before writing
// (exclusion classes, splitting overlapping rules) and the writer's choice of format, judged by
// fontTools reading the written bytes.

#include "context_font_fixture.h"
#include "layout/context_subtable_test_helpers.h"
#include "layout/layout_test_bytes.h"

#include "layout/model/chained_context_lookups.h"
#include "layout/model/context_rules.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::layout_test;
using Bytes = std::vector<uint8_t>;

// Glyph ids of the context test font: a 1, b 2, c 3, d 4, f 5, i 6, x 7, y 8, z 9, 20 glyphs in all.
constexpr int32_t kTestGlyphCount = 20;

class ChainedContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ContextWarnings().Warnings.clear();
        fSub = fFont.AddSub();
        fLookup = fFont.Set->AddLookup(&TWarningChainedLookup::Create);
    }
    TAbstractContextBaseLookupSub* Read(const Bytes& aBytes) {
        return ReadContextSubTable(*fFont.Set, fLookup, aBytes);
    }
    std::u16string Names(const TGlyphClassReferenceList& aList) {
        std::u16string text;
        for (TGlyphClass* glyphClass : aList) {
            text += text.empty() ? u"" : u" ";
            if (glyphClass == fFont.Class0()) {
                text += u"class0";
                continue;
            }
            text += u"[";
            for (int32_t i = 0; i < glyphClass->GlyphCount(); ++i) {
                text += (i > 0 ? u" " : u"") + glyphClass->Glyphs().Items(i)->Name();
            }
            text += u"]";
        }
        return text;
    }

    TContextTestFont fFont;
    TTestSingleLookup* fSub = nullptr;
    TAbstractFeatureSetLookup* fLookup = nullptr;
};

TEST_F(ChainedContextTest, Format1DropsOnlyTheRuleWithAGlyphTheFontLacks) {
    // Coverage [a]; one rule set: x | a b | c with a record, a rule looking ahead at glyph 999, and a rule
    // whose input count is 0.
    const Bytes bytes = Words(
        {1, 8, 1, 14, 1, 1, 1, 3, 8, 26, 36, 1, 7, 2, 2, 1, 3, 1, 0, 0, 0, 1, 1, 999, 0, 0, 0, 0, 1, 0, 0});
    TAbstractContextBaseLookupSub* sub = Read(bytes);
    ASSERT_EQ(sub->Rules().Count(), 2);
    const TContextRule* first = sub->Rules().Items(0);
    EXPECT_EQ(Names(first->BackTrack()), u"[x]");
    EXPECT_EQ(Names(first->Input()), u"[a] [b]");
    EXPECT_EQ(Names(first->LookAhead()), u"[c]");
    ASSERT_EQ(first->SubstTables().Count(), 1);
    EXPECT_EQ(first->SubstTables().Items(0)->Table(), fSub);
    // An input count of 0 still gives the coverage glyph.
    EXPECT_EQ(Names(sub->Rules().Items(1)->Input()), u"[a]");
    // Glyphs are the feature set's single-glyph classes.
    EXPECT_EQ(first->Input().Items(0), fFont.S(u"a"));
}

TEST_F(ChainedContextTest, Format3SharesTheClassOfACoverageOffsetAndDropsRulesThatCannotMatch) {
    // Backtrack and lookahead use the coverage [x y] at 16; the input [a] at 24.
    TAbstractContextBaseLookupSub* sub = Read(Words({3, 1, 16, 1, 24, 1, 16, 0, 1, 2, 7, 8, 1, 1, 1}));
    ASSERT_EQ(sub->Rules().Count(), 1);
    const TContextRule* rule = sub->Rules().Items(0);
    EXPECT_EQ(rule->BackTrack().Items(0), rule->LookAhead().Items(0));
    EXPECT_EQ(Names(rule->BackTrack()), u"[x y]");
    EXPECT_EQ(rule->Input().Items(0), fFont.S(u"a"));

    // An empty coverage, or one listing a glyph the font lacks, gives no rule.
    for (const Bytes& input : {Words({3, 0, 1, 12, 0, 0, 1, 0}), Words({3, 0, 1, 12, 0, 0, 1, 1, 999})}) {
        EXPECT_EQ(Read(input)->Rules().Count(), 0);
    }
}

// Format 2: input classes 1 [a], 2 [b], 3 [c]; lookahead class 1 [x]; class set 1 holds a b | x and a
// rule with the input class value 9.
Bytes Format2Subtable(uint16_t aCoveredGlyph) {
    return Words({2, 18, 0, 24, 36, 3, 0, 44, 0, 1, 1, aCoveredGlyph, 1, 1, 3, 1, 2, 3, 1, 7, 1, 1, 2, 6, 18,
                  0, 2,  2, 1,  1,  0, 0, 2,  9, 0, 0});
}

TEST_F(ChainedContextTest, Format2DropsARuleWithAClassValueOutsideItsClassDefAndKeepsUnusedClasses) {
    TAbstractContextBaseLookupSub* sub = Read(Format2Subtable(1));
    ASSERT_EQ(sub->Rules().Count(), 1);
    EXPECT_EQ(Names(sub->Rules().Items(0)->Input()), u"[a] [b]");
    EXPECT_EQ(Names(sub->Rules().Items(0)->LookAhead()), u"[x]");
    ASSERT_EQ(ContextWarnings().Warnings.size(), 1u);
    EXPECT_EQ(ContextWarnings().Warnings[0],
              u"A rule of class set 1 uses a class value outside its ClassDef; the rule is dropped");
    // Class 3 is defined but used by no rule: an input exclusion class, which saving without "class0"
    // drops.
    EXPECT_EQ(Names(sub->InputExcl()), u"[c]");
    EXPECT_EQ(sub->BackTrackExcl().Count() + sub->LookAheadExcl().Count(), 0);
    sub->PrepareForFontSave();
    EXPECT_EQ(sub->InputExcl().Count(), 0);
}

TEST_F(ChainedContextTest, Format2WarnsWhenTheCoverageLeavesOutGlyphsTheRulesStartWith) {
    Read(Format2Subtable(2));
    ASSERT_EQ(ContextWarnings().Warnings.size(), 2u);
    EXPECT_EQ(ContextWarnings().Warnings[1], u"Coverage table leaves out 1 glyphs that the subtable's rules "
                                             u"start with; the rules are read as starting at them too");
}

TEST_F(ChainedContextTest, OffsetsAndCountsBeyondTheTableFailNamingTheField) {
    struct TCase {
        Bytes Input;
        const char* Field;
    };
    const TCase cases[] = {
        {Words({2, 18, 0, 24, 36, 300}), "chainedClassSeqRuleSetOffsets"},
        {Words({2, 14, 0, 0, 0, 1, 40, 1, 1, 1}), "chainedClassSeqRuleSetOffsets"},
        {Words({2, 12, 0, 300, 0, 0, 1, 1, 1}), "inputClassDefOffset"},
        {Words({3, 1, 16}), "coverageOffsets"},
        {Words({3, 2, 8}), "coverageOffsets"},
        // A rule whose backtrack count runs past the end.
        {Words({1, 8, 1, 14, 1, 1, 1, 1, 4, 500, 7}), "glyph sequence"},
        // A rule whose records run past the end.
        {Words({1, 8, 1, 14, 1, 1, 1, 1, 4, 0, 1, 0, 9, 0}), "seqLookupRecords"},
    };
    for (const TCase& c : cases) {
        try {
            Read(c.Input);
            ADD_FAILURE() << c.Field << ": read";
        } catch (const EOTLFTableReaderException& e) {
            EXPECT_NE(std::string(e.what()).find(c.Field), std::string::npos) << c.Field << ": " << e.what();
        }
    }
    EXPECT_EQ(fLookup->SubTables().Count(), 0);
}

TEST_F(ChainedContextTest, SharedRuleSetsOfGlyphsTheFontLacksStillEndReading) {
    // Coverage: glyphs 1000 to 1018, which the font does not have, as one range; 19 rule sets at one
    // offset, each of 4000 rules at one offset: 76,000 rules read, and dropped, from 8 kilobytes.
    std::vector<uint32_t> words{1, 0, 19};
    const uint32_t coverageAt = 2 * (3 + 19);
    words[kContextFormat1HeadLayout.OffsetOf(u"coverageOffset") / 2] = coverageAt;
    const uint32_t ruleSetAt = coverageAt + 10;
    for (int i = 0; i < 19; ++i) {
        words.push_back(ruleSetAt);
    }
    for (uint32_t w : {2u, 1u, 1000u, 1018u, 0u}) {
        words.push_back(w);
    }
    words.push_back(4000);
    const uint32_t ruleAt = 2 + 2 * 4000;
    for (int i = 0; i < 4000; ++i) {
        words.push_back(ruleAt);
    }
    for (uint32_t w : {0u, 1u, 0u, 0u}) {
        words.push_back(w);
    }
    Bytes bytes;
    for (uint32_t w : words) {
        AppendBigEndian(bytes, static_cast<uint16_t>(w));
    }
    try {
        Read(bytes);
        ADD_FAILURE() << "read " << fLookup->SubTables().Count();
    } catch (const EOTLFTableReaderException& e) {
        EXPECT_NE(std::string(e.what()).find("more rules than its table can hold"), std::string::npos)
            << e.what();
    }
}

TEST_F(ChainedContextTest, SplitsFromTheFirstRuleWhoseClassesOverlapEarlierOnes) {
    TGlyphClass* ab = fFont.Class(u"AB", {u"a", u"b"});
    TGlyphClass* bc = fFont.Class(u"BC", {u"b", u"c"});
    auto* sub = static_cast<TAbstractContextBaseLookupSub*>(fLookup->AddSubTable());
    fFont.AddRule(sub, {}, {ab}, {}, {{0, fSub}});
    fFont.AddRule(sub, {}, {bc}, {}, {{0, fSub}});
    fLookup->SplitOversizedSubTables();
    ASSERT_EQ(fLookup->SubTables().Count(), 2);
    EXPECT_EQ(TContextTestFont::Sub(fLookup, 0)->Rules().Count(), 1);
    EXPECT_EQ(Names(TContextTestFont::Sub(fLookup, 1)->Rules().Items(0)->Input()), u"[b c]");

    // An overlap within the first rule moves every later rule; the moved rules do not overlap and stay
    // together.
    TAbstractFeatureSetLookup* second = fFont.Set->AddLookup(&TWarningChainedLookup::Create);
    auto* split = static_cast<TAbstractContextBaseLookupSub*>(second->AddSubTable());
    fFont.AddRule(split, {}, {ab, bc}, {}, {});
    fFont.AddRule(split, {}, fFont.Singles({u"x"}), {}, {});
    fFont.AddRule(split, fFont.Singles({u"d"}), fFont.Singles({u"y"}), {}, {});
    second->SplitOversizedSubTables();
    ASSERT_EQ(second->SubTables().Count(), 2);
    EXPECT_EQ(TContextTestFont::Sub(second, 1)->Rules().Count(), 2);

    // Classes that share no glyph stay in one subtable.
    TAbstractFeatureSetLookup* third = fFont.Set->AddLookup(&TWarningChainedLookup::Create);
    auto* whole = static_cast<TAbstractContextBaseLookupSub*>(third->AddSubTable());
    fFont.AddRule(whole, {bc}, {ab}, {}, {});
    fFont.AddRule(whole, {bc}, fFont.Singles({u"x"}), {}, {});
    third->SplitOversizedSubTables();
    EXPECT_EQ(third->SubTables().Count(), 1);
}

TEST_F(ChainedContextTest, BothHalvesOfASplitKeepWhatClass0Accepted) {
    // "class0" in the lookahead of the second rule accepts no x, which only the first rule's lookahead
    // holds; the split moves the second rule away from it.
    auto* sub = static_cast<TAbstractContextBaseLookupSub*>(fLookup->AddSubTable());
    fFont.AddRule(sub, {}, {fFont.Class(u"AB", {u"a", u"b"})}, fFont.Singles({u"x"}), {{0, fSub}});
    fFont.AddRule(sub, {}, {fFont.Class(u"BC", {u"b", u"c"})}, {fFont.Class0()}, {{0, fSub}});
    EXPECT_EQ(fFont.Shape(fLookup, u"c x c y"), u"c x C y");

    fLookup->SplitOversizedSubTables();
    ASSERT_EQ(fLookup->SubTables().Count(), 2);
    EXPECT_EQ(Names(TContextTestFont::Sub(fLookup, 1)->LookAheadExcl()), u"[x]");
    EXPECT_EQ(fFont.Shape(fLookup, u"c x c y"), u"c x C y");
}

TEST_F(ChainedContextTest, CoveragesAndClassDefClassesAreReadAsSetsOfTheFontsGlyphs) {
    // Format 3 whose input coverage lists x, 999, a, x.
    TAbstractContextBaseLookupSub* sub = Read(Words({3, 0, 1, 12, 0, 0, 1, 4, 7, 999, 1, 7}));
    ASSERT_EQ(sub->Rules().Count(), 1);
    EXPECT_EQ(Names(sub->Rules().Items(0)->Input()), u"[a x]");

    // Format 2 whose input ClassDef ranges give a and b to class 1, b and c to class 2 and nothing to
    // class 3: b stays in class 1, and the rule of class set 1 whose second position is class 3 never
    // matches; the rule of class set 2 starts with c alone.
    TAbstractContextBaseLookupSub* classes =
        Read(Words({2, 18, 0, 24, 0, 3, 0, 46, 60, 1, 1, 3, 2, 3, 1, 2, 1, 2, 3,
                    2, 4,  3, 3,  1, 4, 0, 2,  3,  0, 0, 1, 4, 0, 1, 0, 1, 0, 0}));
    ASSERT_EQ(classes->Rules().Count(), 1);
    EXPECT_EQ(Names(classes->Rules().Items(0)->Input()), u"[c]");
}

TEST_F(ChainedContextTest, Format3WithSeveralRulesRaisesAndWritesNothing) {
    auto* sub = static_cast<TAbstractChainedContextLookupSub*>(fLookup->AddSubTable());
    fFont.AddRule(sub, {}, fFont.Singles({u"a"}), {}, {});
    fFont.AddRule(sub, {}, fFont.Singles({u"b"}), {}, {});
    TMemoryStream bytes;
    TTableOptimizer optimizer(&bytes, 0);
    try {
        sub->WriteFormat3(bytes, &optimizer);
        ADD_FAILURE() << "written";
    } catch (const EFeatureSetException& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot store format 3 with multiple rules!");
    }
    EXPECT_EQ(bytes.Size(), 0);
    EXPECT_EQ(optimizer.EntryCount(), 0);
}

// The writer's formats, read back by fontTools: per subtable "format N", for formats 1 and 2 the coverage,
// for format 2 the three ClassDefs (glyph:class) and the class set count, then the rules.
struct TFormatCase {
    const char* Name;
    // Builds the rules into the subtable.
    void (*Build)(TContextTestFont& aFont, TAbstractContextBaseLookupSub* aSub,
                  TAbstractFeatureSetLookup* aNested);
    const char* Expected;
};

const TFormatCase kFormatCases[] = {
    {"SingleRuleOfThreeGlyphs",
     [](TContextTestFont& f, TAbstractContextBaseLookupSub* s, TAbstractFeatureSetLookup* n) {
         f.AddRule(s, f.Singles({u"x"}), f.Singles({u"a"}), f.Singles({u"b"}), {{0, n}});
     },
     "format 3 | B=7 I=1 L=2 R=0:0"},
    {"SingleRuleOfFourGlyphs",
     [](TContextTestFont& f, TAbstractContextBaseLookupSub* s, TAbstractFeatureSetLookup* n) {
         f.AddRule(s, f.Singles({u"x", u"y"}), f.Singles({u"a"}), f.Singles({u"b"}), {{0, n}});
     },
     "format 1 cov=1 | B=7,8 I=1 L=2 R=0:0"},
    {"TwoGlyphRules",
     [](TContextTestFont& f, TAbstractContextBaseLookupSub* s, TAbstractFeatureSetLookup* n) {
         f.AddRule(s, {}, f.Singles({u"b"}), f.Singles({u"c"}), {{0, n}});
         f.AddRule(s, f.Singles({u"x"}), f.Singles({u"a", u"d"}), {}, {{1, n}});
         f.AddRule(s, {}, f.Singles({u"b", u"i"}), {}, {});
     },
     "format 1 cov=1,2 | B=7 I=1,4 L= R=1:0 | B= I=2 L=3 R=0:0 | B= I=2,6 L= R="},
    {"SingleRuleWithAClass",
     [](TContextTestFont& f, TAbstractContextBaseLookupSub* s, TAbstractFeatureSetLookup* n) {
         f.AddRule(s, {}, {f.Class(u"AB", {u"a", u"b"})}, f.Singles({u"c"}), {{0, n}});
     },
     "format 3 | B= I=1,2 L=3 R=0:0"},
    {"TwoRulesWithClasses",
     [](TContextTestFont& f, TAbstractContextBaseLookupSub* s, TAbstractFeatureSetLookup* n) {
         TGlyphClass* xy = f.Class(u"XY", {u"x", u"y"});
         f.AddRule(s, {}, {xy}, f.Singles({u"c"}), {{0, n}});
         f.AddRule(s, {}, {f.Class(u"AB", {u"a", u"b"})}, {xy}, {{0, n}});
     },
     "format 2 cov=1,2,7,8 bcd= icd=1:1,2:1,7:2,8:2 lcd=3:2,7:1,8:1 sets=3 | B= I=1 L=1 R=0:0 | B= I=2 L=2 "
     "R=0:0"},
    {"OnlyRuleUsesClass0",
     [](TContextTestFont& f, TAbstractContextBaseLookupSub* s, TAbstractFeatureSetLookup* n) {
         f.AddRule(s, {}, f.Singles({u"a"}), {f.Class0()}, {{0, n}});
     },
     "format 2 cov=1 bcd= icd=1:1 lcd= sets=2 | B= I=1 L=0 R=0:0"},
    {"FirstClassesAandBandClass0",
     [](TContextTestFont& f, TAbstractContextBaseLookupSub* s, TAbstractFeatureSetLookup* n) {
         f.AddRule(s, {}, {f.Class(u"XY", {u"x", u"y"})}, {}, {{0, n}});
         f.AddRule(s, {}, {f.Class0()}, f.Singles({u"b"}), {{0, n}});
         f.AddRule(s, {}, {f.Class(u"AB", {u"a", u"b"})}, {}, {{0, n}});
     },
     // "class0" accepts every glyph but a, b, x and y at the first input position, so the coverage holds
     // every glyph of the font.
     "format 2 cov=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19 bcd= icd=1:1,2:1,7:2,8:2 lcd=2:1 "
     "sets=3 | B= I=0 L=1 R=0:0 | B= I=1 L= R=0:0 | B= I=2 L= R=0:0"},
};

class ChainedContextFormats : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(ChainedContextFormats, FontToolsReadsTheFormatTheRulesCallFor) {
    const TFormatCase& c = GetParam();
    TContextTestFont font;
    TAbstractFeatureSetLookup* nested = font.AddSub();
    TAbstractFeatureSetLookup* lookup = font.Set->AddLookup(&TGSUBChainedContextLookup::Create);
    auto* sub = static_cast<TAbstractContextBaseLookupSub*>(lookup->AddSubTable());
    c.Build(font, sub, nested);
    font.Set->RebuildIds();
    const Bytes written = WriteSubTableAlone(sub);

    const std::string out = qm::testing::RunPythonFile(
        ContextFontScript(), {"decode", std::to_string(kTestGlyphCount)}, ContextBytesHex(written) + "\n");
    const std::vector<std::string> lines = qm::testing::OracleOutputLines(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_EQ(lines[0], c.Expected);

    // Read back by the model, the subtable writes the same bytes.
    TAbstractFeatureSetLookup* again = font.Set->AddLookup(&TGSUBChainedContextLookup::Create);
    TAbstractContextBaseLookupSub* reread = ReadContextSubTable(*font.Set, again, written);
    font.Set->RebuildIds();
    reread->PrepareForFontSave();
    EXPECT_EQ(WriteSubTableAlone(reread), written);
}

INSTANTIATE_TEST_SUITE_P(Rules, ChainedContextFormats, ::testing::ValuesIn(kFormatCases),
                         [](const ::testing::TestParamInfo<TFormatCase>& aInfo) {
                             return std::string(aInfo.param.Name);
                         });

} // namespace
} // namespace QM_UNITY_ID
