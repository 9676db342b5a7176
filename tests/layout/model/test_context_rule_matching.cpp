// Matching context rules against runs and applying their nested lookups.

#include "context_test_font.h"

#include "layout/model/context_rule_matching.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

using TOT = TContextPositionKind;

// One context lookup built on a fresh font, then run over inputs. Expected is what hb-shape gives for
// the same rules compiled by feaLib (or, where feaLib cannot say it, built with fontTools' otTables and
// patched record by record), with the lookups in feature ss01, --no-positions --no-clusters.
struct TMatchCase {
    const char* What;
    std::function<TAbstractFeatureSetLookup*(TContextTestFont&)> Build;
    std::vector<std::pair<std::u16string, std::u16string>> Runs;
};

std::vector<TMatchCase> HarfBuzzMatchCases() {
    return {
        // lookup SUB {...}; feature ss01 { sub a b x' lookup SUB c; } ss01;
        {"backtrack (nearest first) and lookahead",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TGSUBChainedContextLookup* ctx = t.AddChained();
             t.AddRule(t.Sub(ctx), t.Singles({u"b", u"a"}), t.Singles({u"x"}), t.Singles({u"c"}), {{0, sub}});
             return ctx;
         },
         {{u"a b x c", u"a b X c"}, {u"b a x c", u"b a x c"}, {u"b x c", u"b x c"}, {u"a b x", u"a b x"}}},
        // lookup CTX { lookupflag IgnoreMarks; sub f' i' lookup SUB; } CTX;
        {"IgnoreMarks: a mark between input glyphs is skipped and not part of the input",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TGSUBChainedContextLookup* ctx = t.AddChained(lfIgnoreMarks);
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"f", u"i"}), {}, {{1, sub}});
             return ctx;
         },
         {{u"f m1 i", u"f m1 z"}, {u"f i", u"f z"}}},
        // lookup LIG { lookupflag IgnoreMarks; sub f i by f_i; } LIG;
        // lookup CTX { lookupflag IgnoreMarks; sub f' lookup LIG i'; } CTX;
        {"a ligature over a mark inside a context",
         [](TContextTestFont& t) {
             TTestLigatureLookup* lig = AddTestLigatureLookup(*t.Set, {t.G(u"f"), t.G(u"i")}, t.G(u"f_i"));
             lig->SetFlags(lfIgnoreMarks);
             TGSUBChainedContextLookup* ctx = t.AddChained(lfIgnoreMarks);
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"f", u"i"}), {}, {{0, lig}});
             return ctx;
         },
         {{u"f m1 i", u"f_i m1"}}},
        // @MS = [m1]; lookup CTX { lookupflag UseMarkFilteringSet @MS; sub a' lookup SUB b; } CTX;
        {"a mark filtering set skips the marks outside it",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TGSUBChainedContextLookup* ctx = t.AddChained(0, t.Class(u"MS", {u"m1"}));
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"a"}), t.Singles({u"b"}), {{0, sub}});
             return ctx;
         },
         {{u"a m2 b", u"A m2 b"}, {u"a m1 b", u"a m1 b"}, {u"a b", u"A b"}}},
        // lookup CTX { sub f' lookup LIG i' x' lookup SUB; } CTX; the record of x names input 2, which
        // the ligature took away.
        {"a ligature in a context followed by a later record past the input left",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TTestLigatureLookup* lig = AddTestLigatureLookup(*t.Set, {t.G(u"f"), t.G(u"i")}, t.G(u"f_i"));
             TGSUBChainedContextLookup* ctx = t.AddChained();
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"f", u"i", u"x"}), {}, {{0, lig}, {2, sub}});
             return ctx;
         },
         {{u"f i x", u"f_i x"}}},
        // The same with IgnoreMarks and the later record patched to sequence index 1: after the ligature
        // the x is input 1.
        {"a ligature in a context followed by a later record counted in the new sequence",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TTestLigatureLookup* lig = AddTestLigatureLookup(*t.Set, {t.G(u"f"), t.G(u"i")}, t.G(u"f_i"));
             lig->SetFlags(lfIgnoreMarks);
             TGSUBChainedContextLookup* ctx = t.AddChained(lfIgnoreMarks);
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"f", u"i", u"x"}), {}, {{0, lig}, {1, sub}});
             return ctx;
         },
         {{u"f m1 i x", u"f_i m1 X"}, {u"f i x", u"f_i X"}, {u"f m1 i m2 x", u"f_i m1 m2 X"}}},
        // lookup INNER { sub a' lookup SUB b; } INNER;
        // lookup OUTER { sub a' lookup INNER b' c' lookup SUB; } OUTER;
        {"a nested context followed by a later record keeps the outer rule's marks",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TGSUBChainedContextLookup* inner = t.AddChained();
             t.AddRule(t.Sub(inner), {}, t.Singles({u"a"}), t.Singles({u"b"}), {{0, sub}});
             TGSUBChainedContextLookup* outer = t.AddChained();
             t.AddRule(t.Sub(outer), {}, t.Singles({u"a", u"b", u"c"}), {}, {{0, inner}, {2, sub}});
             return outer;
         },
         {{u"a b c", u"A b C"}}},
        // lookup LAB { sub a b by ab; } LAB; lookup INNER { sub a' lookup LAB b'; } INNER;
        // lookup OUTER { sub a' lookup INNER b' c' lookup SUB; } OUTER;
        {"a nested context that makes a ligature shortens the outer input",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TTestLigatureLookup* lab = AddTestLigatureLookup(*t.Set, {t.G(u"a"), t.G(u"b")}, t.G(u"ab"));
             TGSUBChainedContextLookup* inner = t.AddChained();
             t.AddRule(t.Sub(inner), {}, t.Singles({u"a", u"b"}), {}, {{0, lab}});
             TGSUBChainedContextLookup* outer = t.AddChained();
             t.AddRule(t.Sub(outer), {}, t.Singles({u"a", u"b", u"c"}), {}, {{0, inner}, {2, sub}});
             return outer;
         },
         {{u"a b c", u"ab c"}}},
        // lookup MULT { sub a by x y; } MULT; lookup CTX { sub a' lookup MULT b' lookup SUB; } CTX;
        // The glyphs a nested lookup adds become input glyphs: input 1 is then the y.
        {"glyphs a multiple substitution adds take the following input positions",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TTestMultipleLookup* mult = AddTestMultipleLookup(*t.Set, t.G(u"a"), {t.G(u"x"), t.G(u"y")});
             TGSUBChainedContextLookup* ctx = t.AddChained();
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"a", u"b"}), {}, {{0, mult}, {1, sub}});
             return ctx;
         },
         {{u"a b", u"x y b"}}},
        // lookup CTX { lookupflag IgnoreMarks; sub a' lookup MULT b' lookup SUB; } CTX; with the second
        // record patched to sequence index 2: the b, behind the mark and the two new glyphs.
        {"marks move past a multiple substitution and the ignored glyphs after it",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TTestMultipleLookup* mult = AddTestMultipleLookup(*t.Set, t.G(u"a"), {t.G(u"x"), t.G(u"y")});
             TGSUBChainedContextLookup* ctx = t.AddChained(lfIgnoreMarks);
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"a", u"b"}), {}, {{0, mult}, {2, sub}});
             return ctx;
         },
         {{u"a m1 b", u"x y m1 B"}}},
        // lookup DEL { sub a by NULL; } DEL; feature ss01 { lookup DEL; } ss01; the glyph that moves into
        // the deleted one's place is looked at too.
        {"a deletion leaves the next glyph to the same lookup",
         [](TContextTestFont& t) { return AddTestMultipleLookup(*t.Set, t.G(u"a"), {}); },
         {{u"a a b", u"b"}, {u"a b", u"b"}, {u"a a a b", u"b"}}},
        // feature ss01 { sub a' lookup DEL; } ss01;
        {"a deletion inside a context leaves the next glyph to the context",
         [](TContextTestFont& t) {
             TTestMultipleLookup* del = AddTestMultipleLookup(*t.Set, t.G(u"a"), {});
             TGSUBChainedContextLookup* ctx = t.AddChained();
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"a"}), {}, {{0, del}});
             return ctx;
         },
         {{u"a a b", u"b"}, {u"a b", u"b"}, {u"a a a b", u"b"}}},
        // lookup CTX { ignore sub a' b'; sub a' lookup SUB; sub b' lookup SUB; } CTX;
        {"ignore: a rule without records matches and stops the later rules and its input",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TGSUBChainedContextLookup* ctx = t.AddChained();
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"a", u"b"}), {}, {});
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"a"}), {}, {{0, sub}});
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"b"}), {}, {{0, sub}});
             return ctx;
         },
         {{u"a b", u"a b"}, {u"a c", u"A c"}, {u"b", u"B"}, {u"b a b", u"B a b"}}},
        // lookup CTX { sub a' b' lookup SUB; sub b' lookup SUB; } CTX;
        {"the run goes on after a matched input",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TGSUBChainedContextLookup* ctx = t.AddChained();
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"a", u"b"}), {}, {{1, sub}});
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"b"}), {}, {{0, sub}});
             return ctx;
         },
         {{u"a b b", u"a B B"}, {u"a a b", u"a a B"}}},
        // lookup LX { sub a by X; } LX; lookup CTX { sub a' lookup SUB b; sub a' lookup LX b; } CTX;
        {"the first rule that matches wins",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TTestSingleLookup* lx = AddTestSingleLookup(*t.Set, {{t.G(u"a"), t.G(u"X")}});
             TGSUBChainedContextLookup* ctx = t.AddChained();
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"a"}), t.Singles({u"b"}), {{0, sub}});
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"a"}), t.Singles({u"b"}), {{0, lx}});
             return ctx;
         },
         {{u"a b", u"A b"}}},
        // sub a' lookup SUB b; with the record patched to call its own lookup: nothing applies.
        {"self-recursion applies nothing",
         [](TContextTestFont& t) {
             TGSUBChainedContextLookup* ctx = t.AddChained();
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"a"}), t.Singles({u"b"}), {{0, ctx}});
             return ctx;
         },
         {{u"a b", u"a b"}, {u"a b a b", u"a b a b"}}},
        // The same with a second record to SUB: the innermost rule applies it.
        {"self-recursion with a further record applies it once, innermost",
         [](TContextTestFont& t) {
             TTestSingleLookup* sub = t.AddSub();
             TGSUBChainedContextLookup* ctx = t.AddChained();
             t.AddRule(t.Sub(ctx), {}, t.Singles({u"a"}), t.Singles({u"b"}), {{0, ctx}, {0, sub}});
             return ctx;
         },
         {{u"a b", u"A b"}, {u"a b a b", u"A b A b"}}},
    };
}

TEST(ContextRuleMatching, RunsComeOutAsHarfBuzzShapesThem) {
    for (const TMatchCase& c : HarfBuzzMatchCases()) {
        SCOPED_TRACE(c.What);
        for (const auto& [input, expected] : c.Runs) {
            SCOPED_TRACE(std::string(input.begin(), input.end()));
            // With the trace off (the fast path by first glyph) and on (every rule tried in order).
            for (bool recording : {false, true}) {
                TContextTestFont font;
                TAbstractFeatureSetLookup* lookup = c.Build(font);
                std::unique_ptr<TScriptSegment> segment = font.Run(input);
                segment->DebugData()->SetRecordsEnabled(recording);
                lookup->ApplyToRunFull(segment.get(), 0);
                EXPECT_EQ(TContextTestFont::Text(*segment), expected) << "recording " << recording;
                EXPECT_EQ(segment->fDepth, 0);
                EXPECT_EQ(segment->fOperateRangeLength, 0);
                EXPECT_EQ(segment->SequenceMarks(), nullptr);
            }
        }
    }
}

// "class0" accepts what the ClassDef written for the subtable gives class 0: no glyph that a class of
// that kind of position holds in any rule of the subtable, nor one of its exclusion classes.
TEST(ContextRuleMatching, Class0AcceptsOnlyGlyphsOutsideEveryClassOfItsKind) {
    struct Case {
        const char16_t* Input;
        const char16_t* Expected;
    };
    // Rule 1: a then class0 (-> SUB at a); rule 2: a then @Y (-> LX at a); @X is a lookahead exclusion
    // class. As a format 2 subtable with lookahead ClassDef {x: 1, y: 2}, hb-shape gives these.
    const Case cases[] = {{u"a c", u"A c"}, {u"a y", u"X y"}, {u"a x", u"a x"}, {u"a", u"a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Input, c.Input + std::char_traits<char16_t>::length(c.Input)));
        TContextTestFont t;
        TTestSingleLookup* sub = t.AddSub();
        TTestSingleLookup* lx = AddTestSingleLookup(*t.Set, {{t.G(u"a"), t.G(u"X")}});
        TGSUBChainedContextLookup* ctx = t.AddChained();
        TAbstractContextBaseLookupSub* table = t.Sub(ctx);
        t.AddRule(table, {}, t.Singles({u"a"}), {t.Class0()}, {{0, sub}});
        t.AddRule(table, {}, t.Singles({u"a"}), {t.Class(u"Y", {u"y"})}, {{0, lx}});
        table->LookAheadExcl().Add(t.Class(u"X", {u"x"}));
        EXPECT_EQ(t.Shape(ctx, c.Input), c.Expected);
    }
}

TEST(ContextRuleMatching, Class0AtTheFirstInputTakesTheGlyphsNoInputClassHolds) {
    TContextTestFont t;
    TTestSingleLookup* sub = t.AddSub();
    TGSUBChainedContextLookup* ctx = t.AddChained();
    TAbstractContextBaseLookupSub* table = t.Sub(ctx);
    // A class0 rule listed before a rule for a: a belongs to an input class, so only the second applies.
    TTestSingleLookup* lx = AddTestSingleLookup(*t.Set, {{t.G(u"a"), t.G(u"X")}});
    t.AddRule(table, {}, {t.Class0()}, t.Singles({u"d"}), {{0, sub}});
    t.AddRule(table, {}, t.Singles({u"a"}), t.Singles({u"d"}), {{0, lx}});
    EXPECT_EQ(t.Shape(ctx, u"a d b d x d d"), u"X d B d X d d");
}

TEST(ContextRuleMatching, TheIndexAnswersMembershipByKindOfPosition) {
    TContextTestFont t;
    TGSUBChainedContextLookup* ctx = t.AddChained();
    TAbstractContextBaseLookupSub* table = t.Sub(ctx);
    TGlyphClass* ab = t.Class(u"AB", {u"a", u"b"});
    t.AddRule(table, {ab}, {t.Class0(), ab}, {t.S(u"c")}, {});
    t.AddRule(table, {}, {t.S(u"x"), t.S(u"b")}, {t.Class0()}, {});
    table->InputExcl().Add(t.Class(u"D", {u"d"}));
    TContextMatchIndex index(*table);
    const int32_t* codes = index.Codes(index.Rule(0));
    // Rule 0: backtrack @AB; input class0, @AB; lookahead c.
    EXPECT_TRUE(index.Accepts(codes[0], TOT::cpkBackTrack, t.G(u"b")));
    EXPECT_FALSE(index.Accepts(codes[0], TOT::cpkBackTrack, t.G(u"c")));
    EXPECT_EQ(codes[1], TContextMatchIndex::kClass0);
    for (const char16_t* glyph : {u"a", u"b", u"x", u"d"}) {
        EXPECT_FALSE(index.Accepts(TContextMatchIndex::kClass0, TOT::cpkInput, t.G(glyph)))
            << static_cast<char>(glyph[0]);
    }
    EXPECT_TRUE(index.Accepts(TContextMatchIndex::kClass0, TOT::cpkInput, t.G(u"c")));
    EXPECT_TRUE(index.Accepts(TContextMatchIndex::kClass0, TOT::cpkInput, t.G(u"z")));
    // At the lookahead only c is held by a class.
    EXPECT_TRUE(index.Accepts(TContextMatchIndex::kClass0, TOT::cpkLookAhead, t.G(u"a")));
    EXPECT_FALSE(index.Accepts(TContextMatchIndex::kClass0, TOT::cpkLookAhead, t.G(u"c")));
    EXPECT_FALSE(index.Accepts(TContextMatchIndex::kNoClass, TOT::cpkInput, t.G(u"a")));
    // Candidates keep the rules' order: x starts rule 1 only, class0 glyphs rule 0.
    EXPECT_EQ(std::vector<int32_t>(index.Candidates(t.G(u"x")).begin(), index.Candidates(t.G(u"x")).end()),
              std::vector<int32_t>{1});
    EXPECT_EQ(std::vector<int32_t>(index.Candidates(t.G(u"z")).begin(), index.Candidates(t.G(u"z")).end()),
              std::vector<int32_t>{0});
    EXPECT_TRUE(index.Candidates(t.G(u"d")).empty());
    EXPECT_TRUE(index.Candidates(t.G(u"a")).empty());
}

TEST(ContextRuleMatching, BoundsStopARuleBeforeAnyGlyphIsTestedAndTheOperateRangeDoesNot) {
    TContextTestFont t;
    TTestSingleLookup* sub = t.AddSub();
    TGSUBChainedContextLookup* ctx = t.AddChained();
    TAbstractContextBaseLookupSub* table = t.Sub(ctx);
    TContextRule* rule = t.AddRule(table, t.Singles({u"b", u"a"}), t.Singles({u"x"}), {}, {{0, sub}});
    std::unique_ptr<TScriptSegment> run = t.Run(u"a x");
    EXPECT_FALSE(rule->ApplyToRun(table, run.get(), 1, 0)); // only one glyph before x
    run = t.Run(u"b a x y");
    EXPECT_FALSE(table->ApplyToRun(run.get(), 2, 0)); // the nearest glyph before x must be b
    run = t.Run(u"a b x");
    EXPECT_TRUE(rule->ApplyToRun(table, run.get(), 2, 0));
    EXPECT_EQ(TContextTestFont::Text(*run), u"a b X");

    // Applied by another rule's record, a rule may match past the input left there, as HarfBuzz has it.
    TContextRule* pair = t.AddRule(table, {}, t.Singles({u"c", u"d"}), {}, {{0, sub}});
    run = t.Run(u"c d");
    run->fOperateRangeLength = 1;
    EXPECT_TRUE(pair->ApplyToRun(table, run.get(), 0, 0));
    EXPECT_EQ(TContextTestFont::Text(*run), u"C d");
    EXPECT_EQ(run->fOperateRangeLength, 1);
    // An index outside the run matches nothing.
    EXPECT_FALSE(table->ApplyToRun(run.get(), 5, 0));
    EXPECT_FALSE(table->ApplyToRun(run.get(), -1, 0));
}

TEST(ContextRuleMatching, SelfRecursionWarnsOnceAtDepth100AndTheRunGoesOn) {
    TContextTestFont t;
    TGSUBChainedContextLookup* ctx = t.AddChained();
    t.AddRule(t.Sub(ctx), {}, t.Singles({u"a"}), {}, {{0, ctx}});
    TScriptSegment* run = nullptr;
    EXPECT_EQ(t.Shape(ctx, u"a b a", &run), u"a b a");
    const std::vector<std::u16string> warnings = t.TraceTexts(TOTLFDebugRecordKind::drkWarning);
    ASSERT_EQ(warnings.size(), 2u); // one per a
    EXPECT_EQ(warnings[0], u"Context depth overrun. Be aware of infinite recursion.");
    // 99 rules apply their record at each a, the 100th nothing.
    EXPECT_EQ(t.TraceCount(TOTLFDebugRecordKind::drkRuleMatch), 2 * 99);
    EXPECT_EQ(run->fDepth, 0);
}

// Two calls of its own lookup per rule would make 2^99 applications below the depth limit: the run's
// budget of nested lookups ends them, with one warning; the rest of the pass applies no nested lookup.
TEST(ContextRuleMatching, BranchingSelfRecursionEndsWithTheRunsBudgetOfNestedLookups) {
    const std::u16string warning = u"Too many nested lookups in this run; the others are not applied";
    TContextTestFont t;
    TTestSingleLookup* sub = t.AddSub();
    TGSUBChainedContextLookup* ctx = t.AddChained();
    t.AddRule(t.Sub(ctx), {}, t.Singles({u"a"}), {}, {{0, ctx}, {0, ctx}});
    t.AddRule(t.Sub(ctx), {}, t.Singles({u"b"}), {}, {{0, sub}});
    TScriptSegment* run = nullptr;
    EXPECT_EQ(t.Shape(ctx, u"a b a b", &run), u"a b a b");
    const std::vector<std::u16string> warnings = t.TraceTexts(TOTLFDebugRecordKind::drkWarning);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1);
    EXPECT_EQ(run->fDepth, 0);
    // Outside a run pass each outermost rule application has a budget of its own.
    std::unique_ptr<TScriptSegment> alone = t.Run(u"a a");
    for (int32_t position : {0, 1}) {
        EXPECT_TRUE(t.Sub(ctx)->ApplyToRun(alone.get(), position, 0));
    }
    int32_t warned = 0;
    for (const TOTLFDebugRecord& record : alone->DebugData()->Records()) {
        warned += record.Kind == TOTLFDebugRecordKind::drkWarning && record.Text == warning ? 1 : 0;
    }
    EXPECT_EQ(warned, 2);
}

TEST(ContextRuleMatching, TraceRecordsRulesMatchesAndBadSequenceIndexes) {
    TContextTestFont t;
    TTestSingleLookup* sub = t.AddSub();
    sub->SetName(u"SUB");
    TGSUBChainedContextLookup* ctx = t.AddChained(lfIgnoreMarks);
    TAbstractContextBaseLookupSub* table = t.Sub(ctx);
    TContextRule* first = t.AddRule(table, {}, t.Singles({u"d"}), {}, {{0, sub}});
    TContextRule* second =
        t.AddRule(table, t.Singles({u"b"}), t.Singles({u"a", u"x"}), t.Singles({u"c"}), {{2, sub}, {1, sub}});
    TScriptSegment* run = nullptr;
    EXPECT_EQ(t.Shape(ctx, u"b m1 a m2 x c", &run), u"b m1 a m2 X c");
    EXPECT_EQ(t.TraceTexts(TOTLFDebugRecordKind::drkRuleMatch),
              std::vector<std::u16string>{u"Match index 2 : BackTrack: b Input: a x LookAhead: c"});
    // The lookup runs without a feature, so there is no subtable node to hang rule nodes on: each rule
    // match reports that it could not be stored.
    EXPECT_EQ(
        t.TraceTexts(TOTLFDebugRecordKind::drkError),
        (std::vector<std::u16string>{u"Failed to store substitution", u"SUB - Sequence index out of bounds 2",
                                     u"Failed to store substitution"}));
    // Every rule tried is bracketed, in list order, also those that fail.
    std::vector<const void*> begun;
    int32_t ends = 0;
    for (const TOTLFDebugRecord& record : run->DebugData()->Records()) {
        if (record.Kind == TOTLFDebugRecordKind::drkBeginContextRule && record.Object != nullptr) {
            begun.push_back(record.Object);
        }
        ends += record.Kind == TOTLFDebugRecordKind::drkEndContextRule ? 1 : 0;
    }
    ASSERT_GE(begun.size(), 2u);
    EXPECT_EQ(begun[0], first);
    EXPECT_EQ(begun[1], second);
    EXPECT_EQ(ends, static_cast<int32_t>(begun.size()));
    // The failed record leaves "lookup done" before its error; the good one a lookup entry.
    const std::vector<TOTLFDebugRecord>& records = run->DebugData()->Records();
    for (size_t i = 0; i + 1 < records.size(); ++i) {
        if (records[i + 1].Kind == TOTLFDebugRecordKind::drkError &&
            records[i + 1].Text != u"Failed to store substitution") {
            EXPECT_EQ(records[i].Kind, TOTLFDebugRecordKind::drkLookupDone);
        }
    }
}

// A lookup that raises, for the restoring of the segment's state on the way out.
class TRaisingSub : public TTestSubstitutionSub {
    QM_CLASS(TRaisingSub, TTestSubstitutionSub)
public:
    using TTestSubstitutionSub::TTestSubstitutionSub;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TRaisingSub>(aFeatureSet, aParent);
    }
    bool ApplyToRun(TScriptSegment*, int32_t, int32_t) override { throw Exception(u"nested failure"); }
};
using TRaisingLookup = TTestSubstitutionLookup<TRaisingSub, 11>;

TEST(ContextRuleMatching, ANestedExceptionPassesAndLeavesDepthRangeMarksAndTraceClosed) {
    for (bool recording : {false, true}) {
        TContextTestFont t;
        auto* raising = static_cast<TRaisingLookup*>(t.Set->AddLookup(&TRaisingLookup::Create));
        raising->Sub();
        TGSUBChainedContextLookup* inner = t.AddChained();
        t.AddRule(t.Sub(inner), {}, t.Singles({u"b"}), {}, {{0, raising}});
        TGSUBChainedContextLookup* outer = t.AddChained();
        t.AddRule(t.Sub(outer), {}, t.Singles({u"a", u"b"}), {}, {{1, inner}});
        std::unique_ptr<TScriptSegment> run = t.Run(u"a b");
        run->DebugData()->SetRecordsEnabled(recording);
        run->fOperateRangeLength = 0;
        EXPECT_THROW(outer->ApplyToRunFull(run.get(), 0), Exception);
        EXPECT_EQ(run->fDepth, 0);
        EXPECT_EQ(run->fOperateRangeLength, 0);
        EXPECT_EQ(run->SequenceMarks(), nullptr);
        EXPECT_EQ(run->RunPassSerial(), 0u);
        int32_t begins = 0;
        int32_t ends = 0;
        for (const TOTLFDebugRecord& record : run->DebugData()->Records()) {
            begins += record.Kind == TOTLFDebugRecordKind::drkBeginContextRule ? 1 : 0;
            ends += record.Kind == TOTLFDebugRecordKind::drkEndContextRule ? 1 : 0;
        }
        EXPECT_EQ(begins, recording ? 2 : 0);
        EXPECT_EQ(ends, begins);
    }
}

// The index is built once and kept from line to line while nothing changes; every kind of edit made
// after an application is seen by the next one.
TEST(ContextRuleMatching, TheIndexIsKeptUntilAnEditAndEveryEditIsSeen) {
    TContextTestFont t;
    TTestSingleLookup* sub = t.AddSub();
    TGSUBChainedContextLookup* ctx = t.AddChained();
    TAbstractContextBaseLookupSub* table = t.Sub(ctx);
    TGlyphClass* firsts = t.Class(u"firsts", {u"a"});
    TContextRule* rule = t.AddRule(table, {}, {firsts}, {t.Class0()}, {{0, sub}});
    EXPECT_EQ(t.Shape(ctx, u"a b a"), u"A b a");
    EXPECT_EQ(t.Shape(ctx, u"b a x"), u"b A x");
    // Outside a run pass (a rule applied on its own) the index is compared, not built again.
    std::unique_ptr<TScriptSegment> single = t.Run(u"a x");
    EXPECT_TRUE(rule->ApplyToRun(table, single.get(), 0, 0));
    EXPECT_EQ(table->MatchIndexBuilds(), 1);

    struct Case {
        const char* Edit;
        std::function<void()> Make;
        const char16_t* Text;
        const char16_t* Shaped;
    };
    TGlyphClass* lookahead = t.Class(u"lookahead", {u"y"});
    const Case cases[] = {
        {"member added to an input class", [&] { firsts->AddUniqueByGlyph(t.G(u"c")); }, u"c x", u"C x"},
        {"rule added",
         [&] {
             t.AddRule(table, {}, t.Singles({u"b"}), {}, {{0, sub}});
         },
         u"b a", u"B a"},
        {"class0 replaced", [&] { rule->LookAhead().SetItems(0, lookahead); }, u"a x a y", u"a x A y"},
        {"member added to a lookahead class", [&] { lookahead->AddUniqueByGlyph(t.G(u"x")); }, u"a x",
         u"A x"},
        // A rule without records stops the later rules where it matches.
        {"rule without records added", [&] { t.AddRule(table, {}, {firsts}, {}, {}); }, u"a y", u"A y"},
        {"rules reordered", [&] { table->Rules().Exchange(0, 2); }, u"a x", u"a x"},
        {"rule deleted", [&] { table->Rules().Delete(0); }, u"a x", u"A x"},
        {"input class replaced", [&] { rule->Input().SetItems(0, t.S(u"x")); }, u"x y a x", u"X y a x"},
        {"input exclusion added",
         [&] {
             rule->Input().SetItems(0, t.Class0());
             table->InputExcl().Add(t.S(u"c"));
         },
         u"c x a x", u"c x A x"},
    };
    int32_t builds = table->MatchIndexBuilds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit);
        c.Make();
        EXPECT_EQ(t.Shape(ctx, c.Text), c.Shaped);
        EXPECT_EQ(table->MatchIndexBuilds(), ++builds);
        EXPECT_EQ(t.Shape(ctx, c.Text), c.Shaped);
        EXPECT_EQ(table->MatchIndexBuilds(), builds);
    }
}

TEST(ContextRuleMatching, ARuleAppliedOnItsOwnMatchesAsInItsSubtable) {
    TContextTestFont t;
    TTestSingleLookup* sub = t.AddSub();
    TGSUBChainedContextLookup* ctx = t.AddChained();
    TAbstractContextBaseLookupSub* table = t.Sub(ctx);
    t.AddRule(table, {}, t.Singles({u"a"}), {t.Class0()}, {{0, sub}});
    TContextRule* second = t.AddRule(table, {}, t.Singles({u"a"}), t.Singles({u"b"}), {{0, sub}});
    std::unique_ptr<TScriptSegment> run = t.Run(u"a b");
    // b is a lookahead class of the subtable, so the first rule's class0 refuses it.
    EXPECT_FALSE(table->Rules().Items(0)->ApplyToRun(table, run.get(), 0, 0));
    EXPECT_TRUE(second->ApplyToRun(table, run.get(), 0, 0));
    EXPECT_EQ(TContextTestFont::Text(*run), u"A b");
    // A rule of another subtable is not matched against this one's index.
    TContextRule stray(t.Set.get());
    stray.Input().Add(t.S(u"A"));
    EXPECT_FALSE(stray.ApplyToRun(table, run.get(), 0, 0));
}

// The glyphs around a position are looked up once for all the rules tried there, as far as the longest
// rule reaches: far beyond what is kept at hand, and past skipped marks, every rank is still tested.
TEST(ContextRuleMatching, RulesReachingFarAlongTheRunTestEveryGlyph) {
    auto repeated = [](const char16_t* aWord, int32_t aCount) {
        std::u16string text;
        for (int32_t i = 0; i < aCount; ++i) {
            text += std::u16string(aWord) + u" ";
        }
        return text;
    };
    const int32_t reach = 40;
    for (bool recording : {false, true}) {
        TContextTestFont t;
        TTestSingleLookup* sub = t.AddSub();
        TGSUBChainedContextLookup* ctx = t.AddChained(lfIgnoreMarks);
        const std::vector<TGlyphClass*> as(static_cast<size_t>(reach), t.S(u"a"));
        const std::vector<TGlyphClass*> bs(static_cast<size_t>(reach), t.S(u"b"));
        t.AddRule(t.Sub(ctx), as, t.Singles({u"x"}), bs, {{0, sub}});
        t.AddRule(t.Sub(ctx), t.Singles({u"c"}), t.Singles({u"x"}), {}, {{0, sub}});
        auto shape = [&](const std::u16string& aText) {
            std::unique_ptr<TScriptSegment> run = t.Run(aText);
            run->DebugData()->SetRecordsEnabled(recording);
            ctx->ApplyToRunFull(run.get(), 0);
            const std::u16string shaped = TContextTestFont::Text(*run);
            return shaped.find(u"X") != std::u16string::npos;
        };
        SCOPED_TRACE(recording);
        EXPECT_TRUE(shape(repeated(u"a m1", reach) + u"x " + repeated(u"m1 b", reach)));
        EXPECT_FALSE(shape(repeated(u"a m1", reach - 1) + u"x " + repeated(u"m1 b", reach)));
        EXPECT_FALSE(shape(u"c " + repeated(u"a m1", reach - 1) + u"x " + repeated(u"m1 b", reach)));
        EXPECT_FALSE(shape(repeated(u"a m1", reach) + u"x " + repeated(u"m1 b", reach - 1) + u"c"));
        EXPECT_TRUE(shape(repeated(u"a m1", reach) + u"x " + repeated(u"m1 b", reach) + u"c"));
    }
}

TEST(ContextRuleMatching, PositioningContextLookupsMatchTheSameWay) {
    TContextTestFont t;
    TTestSingleLookup* sub = t.AddSub();
    auto* ctx = static_cast<TGPOSChainedContextLookup*>(t.Set->AddLookup(&TGPOSChainedContextLookup::Create));
    ctx->AddSubTable();
    t.AddRule(t.Sub(ctx), t.Singles({u"a"}), t.Singles({u"b"}), {}, {{0, sub}});
    EXPECT_EQ(t.Shape(ctx, u"a b b"), u"a B b");
}

TEST(ContextSequenceMarks, NestedChangesMoveTheMarksAsHarfBuzzDoes) {
    struct Case {
        const char* What;
        std::vector<int32_t> Marks;
        int32_t Sequence;
        int32_t Delta;
        int32_t End;
        std::vector<int32_t> ExpectedMarks;
        int32_t ExpectedEnd;
    };
    const Case cases[] = {
        {"a ligature of marks 0 and 1 over a mark", {0, 2, 3}, 0, -1, 4, {0, 2}, 3},
        {"a multiple substitution at mark 0", {0, 1}, 0, 1, 2, {0, 1, 2}, 3},
        {"an insertion at the last mark", {4, 5}, 1, 2, 6, {4, 5, 6, 7}, 8},
        {"more removed than marks follow", {0, 1}, 0, -3, 2, {0}, 0},
        {"a deletion at the last mark", {0, 1, 2}, 2, -1, 3, {0, 1, 2}, 2},
        {"a rank beyond the marks changes nothing", {0, 1}, 3, -1, 2, {0, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TContextSequenceMarks marks;
        for (int32_t mark : c.Marks) {
            marks.Mark(mark);
        }
        int32_t end = c.End;
        marks.AdjustAfterNestedLookup(c.Sequence, c.Delta, end);
        std::vector<int32_t> got;
        for (int32_t k = 0; k < marks.Count(); ++k) {
            got.push_back(marks.Position(k));
        }
        EXPECT_EQ(got, c.ExpectedMarks);
        EXPECT_EQ(end, c.ExpectedEnd);
    }
    // Long inputs leave the inline marks for the heap and keep their order.
    TContextSequenceMarks many;
    for (int32_t k = 0; k < 100; ++k) {
        many.Mark(2 * k);
    }
    int32_t end = 199;
    many.AdjustAfterNestedLookup(10, 1, end);
    ASSERT_EQ(many.Count(), 101);
    EXPECT_EQ(many.Position(10), 20);
    EXPECT_EQ(many.Position(11), 21);
    EXPECT_EQ(many.Position(12), 23);
    EXPECT_EQ(many.Position(100), 199);
    EXPECT_EQ(many.Position(101), -1);
    EXPECT_EQ(end, 200);
}

} // namespace
} // namespace QM_UNITY_ID
