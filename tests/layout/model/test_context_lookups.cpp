// Plain context subtables (GSUB 5, GPOS 7): reading the three formats, refusing to be written in a form
// of their own, and becoming chained context lookups before a table is written.

#include "context_font_fixture.h"
#include "layout/context_subtable_test_helpers.h"
#include "layout/layout_test_bytes.h"

#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/model/chained_context_lookups.h"
#include "layout/model/context_lookups.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::layout_test;
using Bytes = std::vector<uint8_t>;

// Format 1 with coverage [a b]: for a the rules [a] (a record calling lookup 0) and [a b]; for b a rule
// with glyph 999 and the rule [b a] (a record).
const Bytes kFormat1 =
    Words({1, 10, 2, 18, 38, 1, 2, 1, 2, 2, 6, 14, 1, 1, 0, 0, 2, 0, 2, 2, 6, 12, 2, 0, 999, 2, 1, 1, 0, 0});

class ContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ContextWarnings().Warnings.clear();
        fSub = fFont.AddSub();
        fLookup = fFont.Set->AddLookup(&TWarningContextLookup::Create);
    }
    TAbstractContextBaseLookupSub* Read(const Bytes& aBytes) {
        return ReadContextSubTable(*fFont.Set, fLookup, aBytes);
    }

    TContextTestFont fFont;
    TTestSingleLookup* fSub = nullptr;
    TAbstractFeatureSetLookup* fLookup = nullptr;
};

TEST_F(ContextTest, Format1RulesHoldTheSingleGlyphClassesOfTheirGlyphs) {
    TAbstractContextBaseLookupSub* sub = Read(kFormat1);
    ASSERT_EQ(sub->Rules().Count(), 3);
    const TContextRule* alone = sub->Rules().Items(0);
    // glyphCount 1 reads no glyph id: the coverage glyph alone, with its record.
    ASSERT_EQ(alone->Input().Count(), 1);
    EXPECT_EQ(alone->Input().Items(0), fFont.S(u"a"));
    ASSERT_EQ(alone->SubstTables().Count(), 1);
    EXPECT_EQ(alone->SubstTables().Items(0)->Table(), fSub);
    // The same glyph in two rules is one class; the rule with glyph 999 is gone.
    const TContextRule* ab = sub->Rules().Items(1);
    const TContextRule* ba = sub->Rules().Items(2);
    EXPECT_EQ(ab->Input().Items(1), ba->Input().Items(0));
    EXPECT_EQ(ba->Input().Items(1), fFont.S(u"a"));
    EXPECT_TRUE(ab->BackTrack().Count() == 0 && ab->LookAhead().Count() == 0);

    // A glyphCount of 0 leaves a rule without input, which never matches: it is not kept.
    EXPECT_EQ(Read(Words({1, 8, 1, 14, 1, 1, 1, 1, 4, 0, 1, 0, 0}))->Rules().Count(), 0);
}

TEST_F(ContextTest, Format2DropsARuleWithAClassValueOutsideItsClassDef) {
    // ClassDef: a 1, b 2; class set 1 holds a rule with the class value 5 and the rule 1 2 (a record).
    TAbstractContextBaseLookupSub* sub =
        Read(Words({2, 12, 18, 2, 0, 28, 1, 1, 1, 1, 1, 2, 1, 2, 2, 6, 12, 2, 0, 5, 2, 1, 2, 0, 0}));
    ASSERT_EQ(sub->Rules().Count(), 1);
    const TContextRule* rule = sub->Rules().Items(0);
    ASSERT_EQ(rule->Input().Count(), 2);
    EXPECT_TRUE(rule->Input().Items(0)->HasGlyph(fFont.G(u"a")));
    EXPECT_TRUE(rule->Input().Items(1)->HasGlyph(fFont.G(u"b")));
    EXPECT_EQ(rule->SubstTables().Count(), 1);
    EXPECT_EQ(
        ContextWarnings().Warnings,
        std::vector<std::u16string>{u"A rule of class set 1 uses a class value outside its ClassDef; the "
                                    u"rule is dropped"});

    // Without a ClassDef the subtable cannot be read.
    try {
        Read(Words({2, 8, 0, 0, 1, 1, 1}));
        ADD_FAILURE() << "read";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.ClassName()), "Exception");
        EXPECT_EQ(std::string(e.what()), "ClassDef table offset is 0 ?");
    }
}

TEST_F(ContextTest, Format2ClassesThatNoRuleUsesKeepTheirGlyphsOutOfClass0WhenWrittenChained) {
    // Coverage [a]; ClassDef a 1, b 2, c 3; class set 1 holds the rules 1 2 and 1 0 (each a record). No
    // rule uses class 3: written without it, c would fall into class 0 and "a c" would match 1 0.
    const Bytes bytes =
        Words({2, 12, 18, 2, 0, 30, 1, 1, 1, 1, 1, 3, 1, 2, 3, 2, 6, 16, 2, 1, 2, 0, 0, 2, 1, 0, 0, 0});
    for (const bool gpos : {false, true}) {
        SCOPED_TRACE(gpos ? "GPOS" : "GSUB");
        TContextTestFont font;
        TAbstractFeatureSetLookup* nested = font.AddSub();
        TAbstractFeatureSetLookup* plain =
            font.Set->AddLookup(gpos ? &TGPOSContextLookup::Create : &TGSUBContextLookup::Create);
        const TAbstractContextBaseLookupSub* read = ReadContextSubTable(*font.Set, plain, bytes);
        ASSERT_EQ(read->Rules().Count(), 2);
        ASSERT_EQ(read->InputExcl().Count(), 1);
        EXPECT_EQ(read->InputExcl().Items(0)->GlyphCount(), 1);
        EXPECT_TRUE(read->InputExcl().Items(0)->HasGlyph(font.G(u"c")));
        EXPECT_EQ(read->BackTrackExcl().Count() + read->LookAheadExcl().Count(), 0);

        font.Set->RecreatePlainContextLookups();
        ASSERT_EQ(font.Set->Lookups()->Count(), 2);
        TAbstractFeatureSetLookup* chained = font.Set->Lookups()->Items(1);
        ASSERT_NE(dynamic_cast<TAbstractChainedContextLookup*>(chained), nullptr);
        TAbstractContextBaseLookupSub* sub = TContextTestFont::Sub(chained);
        EXPECT_EQ(sub->Rules().Items(0)->SubstTables().Items(0)->Table(), nested);
        sub->PrepareForFontSave();
        font.Set->RebuildIds();
        const std::string out = qm::testing::RunPythonFile(ContextFontScript(), {"decode", "20"},
                                                           ContextBytesHex(WriteSubTableAlone(sub)) + "\n");
        // fontTools finds c (glyph 3) in a class of the input ClassDef that no rule names (the coverage
        // lists it too, as the first input exclusion class; its class has no rule set).
        EXPECT_EQ(out, "format 2 cov=1,3 bcd= icd=1:1,2:2,3:3 lcd= sets=2 | B= I=1,2 L= R=0:0 | B= I=1,0 L= "
                       "R=0:0\n");
    }
}

TEST_F(ContextTest, Format3GivesEqualCoveragesOneClassAndAnEmptyCoverageNoRule) {
    TAbstractContextBaseLookupSub* sub = Read(Words({3, 2, 1, 14, 22, 1, 0, 1, 2, 7, 8, 1, 2, 7, 8}));
    ASSERT_EQ(sub->Rules().Count(), 1);
    const TContextRule* rule = sub->Rules().Items(0);
    ASSERT_EQ(rule->Input().Count(), 2);
    EXPECT_EQ(rule->Input().Items(0), rule->Input().Items(1));
    EXPECT_EQ(rule->Input().Items(0)->GlyphCount(), 2);
    ASSERT_EQ(rule->SubstTables().Count(), 1);
    EXPECT_EQ(rule->SubstTables().Items(0)->Sequence(), 1);

    EXPECT_EQ(Read(Words({3, 1, 0, 8, 1, 0}))->Rules().Count(), 0);
}

TEST_F(ContextTest, APlainSubtableIsNeverWrittenInAFormOfItsOwn) {
    TAbstractContextBaseLookupSub* sub = Read(kFormat1);
    TMemoryStream bytes;
    TTableOptimizer optimizer(&bytes, 0);
    try {
        sub->SaveToFontStream(bytes, &optimizer);
        ADD_FAILURE() << "written";
    } catch (const EFeatureSetException& e) {
        EXPECT_EQ(std::string(e.what()), "Not implemented, should have been converted to Chained Context!");
    }
    EXPECT_EQ(bytes.Size(), 0);
    EXPECT_EQ(optimizer.EntryCount(), 0);
}

TEST_F(ContextTest, BeforeSplittingPlainLookupsBecomeChainedInTheirPlaces) {
    TAbstractContextBaseLookupSub* sub = Read(kFormat1);
    // The lookup calls itself, a chained lookup calls it, a feature uses it.
    fFont.AddRule(sub, {}, fFont.Singles({u"c"}), {}, {{0, fLookup}});
    TGlyphClass* filter = fFont.Class(u"Marks", {u"m1"});
    fLookup->SetFlags(lfIgnoreLigatures);
    fLookup->SetFilterClass(filter);
    fLookup->SetName(u"Plain");
    TAbstractFeatureSetLookup* caller = fFont.AddChained();
    fFont.AddRule(TContextTestFont::Sub(caller), {}, fFont.Singles({u"d"}), {}, {{0, fLookup}});
    TOpenTypeFeature* feature = fFont.Set->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("calt")));
    feature->Lookups()->Add(fLookup);
    TOpenTypeFeature* callerFeature = fFont.Set->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("ss01")));
    callerFeature->Lookups()->Add(caller);
    // Switched on in a language system, so neither is dropped as unreferenced before splitting.
    TOpenTypeFeatureLanguage* language =
        fFont.Set->AddScript(TOpenTypeScriptTag(ScriptTag("DFLT")))->ForceLanguage(DefaultLanguageTag);
    language->Features()->Add(feature);
    language->Features()->Add(callerFeature);
    const int32_t rulesBefore = sub->Rules().Count();

    fFont.Set->PrepareBeforeSplit();
    ASSERT_EQ(fFont.Set->Lookups()->Count(), 3);
    TAbstractFeatureSetLookup* chained = fFont.Set->Lookups()->Items(1);
    EXPECT_NE(dynamic_cast<TGSUBChainedContextLookup*>(chained), nullptr);
    EXPECT_EQ(chained->Name(), u"Plain");
    EXPECT_EQ(chained->Flags(), lfIgnoreLigatures | lfUseMarkFilteringSet);
    EXPECT_EQ(chained->FilterClass(), filter);
    ASSERT_EQ(feature->Lookups()->Count(), 1);
    EXPECT_EQ(feature->Lookups()->Items(0), chained);
    EXPECT_EQ(TContextTestFont::Sub(caller)->Rules().Items(0)->SubstTables().Items(0)->Table(), chained);

    const TAbstractContextBaseLookupSub* copied = TContextTestFont::Sub(chained);
    ASSERT_EQ(copied->Rules().Count(), rulesBefore);
    EXPECT_EQ(copied->Rules().Items(0)->Input().Items(0), fFont.S(u"a"));
    EXPECT_EQ(copied->Rules().Items(0)->SubstTables().Items(0)->Table(), fSub);
    EXPECT_EQ(copied->Rules().Items(rulesBefore - 1)->SubstTables().Items(0)->Table(), chained);

    // Written now, as a chained subtable.
    fFont.Set->RebuildIds();
    const Bytes written = WriteSubTableAlone(chained->SubTables().Items(0));
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[1], 1);
}

TEST_F(ContextTest, ACopyIntoAnotherSetArrivesAsAChainedLookup) {
    Read(kFormat1);
    for (const bool gpos : {false, true}) {
        TContextTestFont source;
        TAbstractFeatureSetLookup* plain =
            source.Set->AddLookup(gpos ? &TGPOSContextLookup::Create : &TGSUBContextLookup::Create);
        ReadContextSubTable(*source.Set, plain, kFormat1);
        TContextTestFont copy;
        copy.Set->AssignQM14(source.Set.get());
        ASSERT_EQ(copy.Set->Lookups()->Count(), 1);
        TAbstractFeatureSetLookup* arrived = copy.Set->Lookups()->Items(0);
        EXPECT_EQ(arrived->GetLookupType(), gpos ? 5 : 15);
        EXPECT_NE(dynamic_cast<TAbstractChainedContextLookup*>(arrived), nullptr);
        EXPECT_EQ(TContextTestFont::Sub(arrived)->Rules().Count(), 3);
    }
}

} // namespace
} // namespace QM_UNITY_ID
