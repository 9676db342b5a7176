// Reverse chaining single substitution: reading into a rule and a temporary single substitution
// lookup, the preparation for writing, writing, the preview and the editing operations.

#include "layout/gsub_test_font.h"
#include "layout/layout_test_bytes.h"

#include "layout/model/context_rules.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::gsub_test;
using qm::layout_test::Words;
using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::u16string>;

constexpr uint32_t a = 1, b = 2, c = 3, x = 8, y = 9, z = 10, a1 = 11, b1 = 12;

// Input [a b] -> [a.1 b.1] after the backtrack [x], no lookahead.
const Bytes kAfterX = Words({1, 16, 1, 24, 0, 2, a1, b1, 1, 2, a, b, 1, 1, x});

// The lookup starts without subtables; a test adds them from bytes with Read or from items with
// AddRule.
class GSUBReverse : public ::testing::Test {
protected:
    void SetUp() override { fLookup = fFont.Set->AddLookup(&TGSUBRevChainingContextLookup::Create); }
    TGSUBRevChainingContextLookupSub* Read(const Bytes& aBytes) {
        return static_cast<TGSUBRevChainingContextLookupSub*>(fFont.Read(fLookup, aBytes, false));
    }
    // A rule of the context whose substitution table is a new single substitution lookup of the items.
    TGSUBRevChainingContextLookupSub* AddRule(const std::vector<std::pair<TPositions, TPositions>>& aItems) {
        auto* sub = static_cast<TGSUBRevChainingContextLookupSub*>(fLookup->AddSubTable());
        // The pairs live in a lookup of their own, next to fLookup in the same set. With no items
        // the rule still gets its table, only without pairs. Context is left empty for the test to
        // add.
        TAbstractFeatureSetLookup* single = fFont.Set->AddLookup(&TGSUBSingleLookup::Create);
        auto* singleSub = static_cast<TAbstractGSUBSimpleLookupSub*>(single->AddSubTable());
        for (const auto& [input, output] : aItems) {
            fFont.AddItem(singleSub->Items(), input, output);
        }
        sub->Rule().SubstTables().Add(single, -1);
        return sub;
    }

    TGSUBTestFont fFont;
    TAbstractFeatureSetLookup* fLookup = nullptr;
};

// In kAfterX the header takes eight words, so Coverage starts at 16 and, being four words long,
// puts the backtrack coverage at 24. The bytes come back equal only if the writer uses this same
// order and the same coverage format.
TEST_F(GSUBReverse, ReadingMakesARuleWithATemporarySingleSubstitutionAndWritingGivesTheBytesBack) {
    TGSUBRevChainingContextLookupSub* sub = Read(kAfterX);
    ASSERT_EQ(sub->Rule().BackTrack().Count(), 1);
    EXPECT_EQ(sub->Rule().BackTrack().Items(0), fFont.S(u"x"));
    EXPECT_EQ(sub->Rule().LookAhead().Count(), 0);
    ASSERT_EQ(sub->Rule().SubstTables().Count(), 1);
    const auto* single = dynamic_cast<TGSUBSingleLookup*>(sub->Rule().SubstTables().Items(0)->Table());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(TGSUBTestFont::Describe(
                  static_cast<TAbstractGSUBSimpleLookupSub*>(single->SubTables().Items(0))->Items()),
              (Names{u"a>a.1", u"b>b.1"}));
    EXPECT_FALSE(sub->Empty());
    // Only a follows x. The glyph before b is a, so b stays.
    EXPECT_EQ(fFont.Shape(fLookup, {u"x", u"a", u"b"}), (Names{u"x", u"a.1", u"b"}));
    // The rule has to be inspected before this step, which leaves it without substitution tables.
    // Write still puts out both pairs afterwards, so it does not depend on those tables any more.
    fLookup->SaveToInternalStream();
    EXPECT_EQ(sub->Rule().SubstTables().Count(), 0);
    EXPECT_EQ(TGSUBTestFont::Write(sub), kAfterX);
}

TEST_F(GSUBReverse, ABacktrackOfSeveralGlyphsBecomesAFontClassSharedWithAnEqualOne) {
    // The class must exist before the reading, which looks for an equal one. The coverage is a
    // single range from x to z, so y belongs to it without being named in the words.
    TGlyphClass* existing = fFont.Class({u"x", u"y", u"z"});
    // Backtrack coverage [x y z].
    TGSUBRevChainingContextLookupSub* sub = Read(Words({1, 14, 1, 20, 0, 1, a1, 1, 1, a, 2, 1, x, z, 0}));
    ASSERT_EQ(sub->Rule().BackTrack().Count(), 1);
    // Compares pointers: the rule must refer to this very class, not to a copy with the same
    // glyphs.
    EXPECT_EQ(sub->Rule().BackTrack().Items(0), existing);
    EXPECT_EQ(fFont.Shape(fLookup, {u"y", u"a", u"a"}), (Names{u"y", u"a.1", u"a"}));
}

// Empty must give the right answer after the preparation too, when the rule's tables can no longer
// tell a filled subtable from a bare one. Missing context must not count as empty.
TEST_F(GSUBReverse, AfterPreparationOnlyASubtableWithoutPairsIsEmpty) {
    // A rule without context is a valid subtable and stays for writing.
    TGSUBRevChainingContextLookupSub* free = AddRule({{{{u"a", u"b"}}, {{u"a.1", u"b.1"}}}});
    TGSUBRevChainingContextLookupSub* none = AddRule({});
    EXPECT_FALSE(free->Empty());
    fLookup->SaveToInternalStream();
    EXPECT_FALSE(free->Empty());
    EXPECT_TRUE(none->Empty());
    EXPECT_EQ(TGSUBTestFont::Write(free), Words({1, 14, 0, 0, 2, a1, b1, 1, 2, a, b}));
}

TEST_F(GSUBReverse, TheFirstSubstitutionTableOfAGlyphIsWritten) {
    TGSUBRevChainingContextLookupSub* sub = AddRule({{{{u"a"}}, {{u"x"}}}});
    TAbstractFeatureSetLookup* second = fFont.Set->AddLookup(&TGSUBSingleLookup::Create);
    fFont.AddItem(static_cast<TAbstractGSUBSimpleLookupSub*>(second->AddSubTable())->Items(), {{u"a"}},
                  {{u"y"}});
    fFont.AddItem(static_cast<TAbstractGSUBSimpleLookupSub*>(second->SubTables().Items(0))->Items(), {{u"c"}},
                  {{u"z"}});
    sub->Rule().SubstTables().Add(second, -1);
    sub->PrepareForExport();
    // Pairs are merged glyph by glyph, not table by table: a keeps x from the first table and its
    // y is dropped, while c still takes z from the second.
    EXPECT_EQ(TGSUBTestFont::Write(sub), Words({1, 14, 0, 0, 2, x, z, 1, 2, a, c}));
}

TEST_F(GSUBReverse, RemovingALookaheadClassEmptiesTheRule) {
    TGSUBRevChainingContextLookupSub* sub = AddRule({{{{u"a"}}, {{u"x"}}}});
    TGlyphClass* lookahead = fFont.Class({u"b", u"c"});
    sub->Rule().LookAhead().Add(lookahead);
    // The class of y is not used by the rule, so removing it must leave the lookahead alone.
    sub->RemoveClass(fFont.S(u"y"));
    EXPECT_EQ(sub->Rule().LookAhead().Count(), 1);
    sub->RemoveClass(lookahead);
    EXPECT_EQ(sub->Rule().LookAhead().Count(), 0);
    // The substitution goes along with the lookahead. Kept without it, the rule would match in
    // places where the context had ruled it out.
    EXPECT_EQ(sub->Rule().SubstTables().Count(), 0);
}

TEST_F(GSUBReverse, BadSubtablesRaise) {
    struct Case {
        Bytes Data;
        const char16_t* Error;
    };
    // The second case declares two substitutes but covers one glyph. Its second substitute falls
    // on the first word of the coverage at 12, so there are bytes enough and only the comparison
    // of counts can raise. In the third, three offsets should start at 6, where a single word is
    // left.
    const Case cases[] = {
        {Words({2, 10, 0, 0, 0}), u"Unsupported ReverseChainSingleSubstFormat"},
        {Words({1, 12, 0, 0, 2, a1, 1, 1, a}),
         u"ReverseChainingContext: Coverage(1) and substition(2) counts do not match!"},
        {Words({1, 10, 3, 0}), u"Failed to read substitution subtable at 6: backtrackCoverageOffsets"},
    };
    for (const Case& test : cases) {
        try {
            Read(test.Data);
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), test.Error);
        }
    }
    (void)y;
}

} // namespace
} // namespace QM_UNITY_ID
