// The feature builder's frame: its state at creation, renewing lookups and classes in place, pairing
// suffixed glyphs and finding ligature components.
#include "autobuild/features/feature_builder.h"

#include "autobuild_features/builder_test_font.h"
#include "fontcontainer/complex_glyph_names.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using builder_test::TBuilderTestFont;

// Keeps the order and any repeats of the list, so comparisons built on it also check both.
std::vector<std::string> NamesOf(const TGlyphContainerList& aGlyphs) {
    std::vector<std::string> names;
    for (TGlyphContainer* glyph : aGlyphs) {
        names.push_back(Utf16ToUtf8(glyph->Name()));
    }
    return names;
}

TEST(FeatureBuilder, AFontWithoutGlyphsGivesNoScriptsAndChangesNothing) {
    TBuilderTestFont f;
    {
        // The inner scope ends the builder before the set is examined, so whatever its destruction
        // does is covered by the last check too.
        TOpenTypeFeatureBuilder builder(f.Font.get());
        EXPECT_EQ(builder.FeatureSet(), f.Set());
        EXPECT_EQ(builder.Scripts().Count(), 0);
        // Minus one means that no narrow width was found, which keeps it apart from a real width
        // of zero.
        EXPECT_EQ(builder.NarrowWidth(), -1);
        EXPECT_EQ(builder.ClassMarkTop(), nullptr);
        builder.AddAnchorBased();
        builder.AddCursivePositioning();
    }
    EXPECT_TRUE(f.Set()->IsEmpty());
}

// The scripts are the glyphs' scripts with their counts, sorted by the scripts' names.
TEST(FeatureBuilder, CollectsTheGlyphScriptsByName) {
    TBuilderTestFont f;
    f.Add(u"alef-ar", 0x0627);
    f.Add(u"a", 'a');
    f.Add(u"b", 'b');
    TOpenTypeFeatureBuilder builder(f.Font.get());
    // Three glyphs fall into two scripts: the alef counts once for arab, a and b together give
    // latn a count of two.
    ASSERT_EQ(builder.Scripts().Count(), 2);
    EXPECT_EQ(builder.Scripts().Items(0)->OpenTypeScriptEnum(), ScriptTag("arab"));
    EXPECT_EQ(builder.Scripts().Items(0)->GlyphCount(), 1);
    EXPECT_EQ(builder.Scripts().Items(1)->OpenTypeScriptEnum(), ScriptTag("latn"));
    EXPECT_EQ(builder.Scripts().Items(1)->GlyphCount(), 2);
}

// The fast name period lasts exactly as long as the builder: a rename after it is seen at once.
TEST(FeatureBuilder, TheFastNamePeriodEndsWithTheBuilder) {
    TBuilderTestFont f;
    TGlyphContainer* a = f.Add(u"a", 'a');
    {
        TOpenTypeFeatureBuilder builder(f.Font.get());
        // The search by name happens while the fast period is on, so a name remembered from it
        // could still be around when the glyph is renamed below.
        EXPECT_EQ(builder.GlyphNamed(u"a"), a);
    }
    a->SetName(u"b");
    TGlyphContainer* found = nullptr;
    // The font is asked directly here, since the builder is gone; an outdated name table would
    // miss b.
    EXPECT_TRUE(f.Font->GlyphByName(u"b", found));
    EXPECT_EQ(found, a);
}

// A renewed lookup is a new empty one in the old one's place: same position, the same features, the
// same context rules calling it; a first one is appended.
TEST(FeatureBuilder, RenewLookupKeepsPositionFeaturesAndCallers) {
    TBuilderTestFont f;
    TGlyphContainer* a = f.Add(u"a", 'a');
    TOpenTypeFeatureSet* set = f.Set();
    // The lookups before and after latn_case make its position visible: a replacement appended at
    // the end, or moved to the front, would change the list of names.
    TAbstractFeatureSetLookup* first = set->AddLookup(&TGSUBSingleLookup::Create);
    first->SetName(u"first");
    TAbstractFeatureSetLookup* old = set->AddLookup(&TGSUBSingleLookup::Create);
    old->SetName(u"latn_case");
    // The old lookup gets a subtable so that the count of zero expected later proves the new one
    // starts empty.
    old->AddSubTable();
    TAbstractFeatureSetLookup* last = set->AddLookup(&TGSUBSingleLookup::Create);
    last->SetName(u"last");
    // The feature lists the old lookup first and then the last one. After the renewal the order
    // must be the same, not with the new lookup at the end.
    set->AddLookupToFeature(TOpenTypeScriptTag(ScriptTag("latn")), TOpenTypeFeatureTagRec(FeatureTag("case")),
                            old, false);
    set->AddLookupToFeature(TOpenTypeScriptTag(ScriptTag("latn")), TOpenTypeFeatureTagRec(FeatureTag("case")),
                            last, false);
    // A chained rule calling the old lookup, and a second record calling another.
    TAbstractFeatureSetLookup* context = set->AddLookup(&TGSUBChainedContextLookup::Create);
    context->SetName(u"context");
    auto* contextSub = static_cast<TAbstractContextBaseLookupSub*>(context->AddSubTable());
    auto rule = std::make_unique<TContextRule>(set);
    rule->Input().Add(set->GlyphClasses()->ForceByGlyph(a));
    // Two records in one rule: the first calls the lookup to be renewed and must be redirected,
    // the second calls another and must stay as it is.
    rule->SubstTables().Add(old, 0);
    rule->SubstTables().Add(last, 0);
    // The plain pointer is taken before the rule is moved into the list. The move hands over
    // ownership but not a new object, so the pointer stays valid for the checks.
    TContextRule* caller = rule.get();
    contextSub->Rules().Add(std::move(rule));

    TOpenTypeFeatureBuilder builder(f.Font.get());
    // From here on the old lookup serves only as an address to compare; its place, its feature
    // entry and its caller belong to the new one.
    TAbstractFeatureSetLookup* renewed = builder.RenewLookup(&TGSUBSingleLookup::Create, u"latn_case");
    EXPECT_NE(renewed, old);
    ASSERT_EQ(caller->SubstTables().Count(), 2);
    EXPECT_EQ(caller->SubstTables().Items(0)->Table(), renewed);
    EXPECT_EQ(caller->SubstTables().Items(1)->Table(), last);
    EXPECT_EQ(renewed->SubTables().Count(), 0);
    EXPECT_EQ(f.LookupNames(), (std::vector<std::string>{"first", "latn_case", "last", "context"}));
    // Index 1 is where the old lookup stood between first and last, so the position is checked by
    // object as well as by name.
    EXPECT_EQ(set->Lookups()->Items(1), renewed);
    EXPECT_EQ(f.FeatureLookups("latn", "case"), (std::vector<std::string>{"latn_case", "last"}));

    // Twice over: still one lookup of the name, referenced once.
    TAbstractFeatureSetLookup* again = builder.RenewLookup(&TGSUBSingleLookup::Create, u"latn_case");
    EXPECT_EQ(caller->SubstTables().Items(0)->Table(), again);
    EXPECT_EQ(f.LookupNames(), (std::vector<std::string>{"first", "latn_case", "last", "context"}));
    EXPECT_EQ(f.FeatureLookups("latn", "case"), (std::vector<std::string>{"latn_case", "last"}));

    // No lookup has this name yet, so there is no place to take over and the new one goes to the
    // end.
    builder.RenewLookup(&TGSUBSingleLookup::Create, u"new");
    EXPECT_EQ(f.LookupNames(), (std::vector<std::string>{"first", "latn_case", "last", "context", "new"}));
    builder.DeleteLookupByName(u"first");
    // Deleting a name that does not exist must be harmless; the list below lacks only first.
    builder.DeleteLookupByName(u"absent");
    EXPECT_EQ(f.LookupNames(), (std::vector<std::string>{"latn_case", "last", "context", "new"}));
}

TEST(FeatureBuilder, RenewClassEmptiesANamedClassForceByNameKeepsIt) {
    TBuilderTestFont f;
    TGlyphContainer* a = f.Add(u"a", 'a');
    TGlyphClass* named = f.Set()->GlyphClasses()->ForceByName(u"letters");
    named->AddUniqueByGlyph(a);
    TOpenTypeFeatureBuilder builder(f.Font.get());
    // Asking for the class by name returns the existing one with its glyph still inside, and
    // creating the builder has not emptied it.
    EXPECT_EQ(f.Set()->GlyphClasses()->ForceByName(u"letters")->GlyphCount(), 1);
    // Renewing is the call that empties: the name then leads to the returned class without its
    // former glyph.
    TGlyphClass* renewed = builder.RenewClass(u"letters");
    EXPECT_EQ(renewed->GlyphCount(), 0);
    EXPECT_EQ(f.Set()->GlyphClasses()->GetClassByName(u"letters"), renewed);
}

TEST(FeatureBuilder, PairsEachBaseOnceWithItsSuffixedForm) {
    TBuilderTestFont f;
    f.Add(u"a", 'a');
    f.Add(u"a.sc");
    f.Add(u"a.sc.sc"); // its first "sc" is not its last suffix
    f.Add(u"b.sc");    // no glyph b
    f.Add(u"one", '1');
    f.Add(u"one.sc");
    f.Mark(u"acutecomb", 0x0301);
    f.Add(u"acutecomb.sc");
    struct Case {
        // Zero means no filter. Any other value keeps only bases whose category is in the mask.
        uint32_t Mask;
        std::vector<std::string> Bases;
        std::vector<std::string> Variants;
    };
    // With no filter a, one and acutecomb find their forms. The letters mask drops the figure and
    // the mark, and the nonspacing mask keeps the mark alone. The glyph b.sc has no base to pair
    // with, so it is missing from all rows.
    const std::vector<Case> cases = {
        {0, {"a", "one", "acutecomb"}, {"a.sc", "one.sc", "acutecomb.sc"}},
        {kCategoryMaskLetters, {"a"}, {"a.sc"}},
        {kCategoryMaskNonspacingMark, {"acutecomb"}, {"acutecomb.sc"}},
    };
    TOpenTypeFeatureBuilder builder(f.Font.get());
    for (const Case& c : cases) {
        TGlyphContainerList bases;
        TGlyphContainerList variants;
        // The two lists run in parallel: the base at an index belongs to the variant at the same
        // index. They start out empty for each row, so nothing carries over between masks.
        builder.CollectSuffixVariants(bases, variants, u"sc", c.Mask);
        EXPECT_EQ(NamesOf(bases), c.Bases) << c.Mask;
        EXPECT_EQ(NamesOf(variants), c.Variants) << c.Mask;
    }
}

// A suffixed ligature takes suffixed components, borrowing only unsuffixed marks.
TEST(FeatureBuilder, FindsLigatureComponentsAndBuildsItems) {
    TBuilderTestFont f;
    f.Add(u"f", 'f');
    f.Add(u"i", 'i');
    f.Add(u"i.sc");
    f.Add(u"a.sc");
    f.Mark(u"acutecomb", 0x0301);
    TGlyphContainer* fi = f.Add(u"f_i.sc");
    TGlyphContainer* aacute = f.Add(u"a_acutecomb.sc");
    TGlyphContainer* ffi = f.Add(u"f_f_i");
    TGlyphContainer* markFirst = f.Add(u"acutecomb_i");
    TOpenTypeFeatureBuilder builder(f.Font.get());

    // The name splits into the components f and i and the suffix sc; the suffix applies to each
    // component in turn when its glyph is searched.
    const TComplexGlyphName fiName(u"f_i.sc");
    EXPECT_EQ(builder.FindComponentGlyph(fiName, 0), nullptr); // f exists, f.sc does not
    EXPECT_EQ(builder.GlyphNamed(u"i.sc"), builder.FindComponentGlyph(fiName, 1));
    const TComplexGlyphName aName(u"a_acutecomb.sc");
    // There is no acutecomb.sc, so the plain mark is taken. The letter f in the check above gets
    // no such help.
    EXPECT_EQ(builder.FindComponentGlyph(aName, 1), builder.GlyphNamed(u"acutecomb"));

    TAbstractFeatureSetLookup* lookup = builder.RenewLookup(&TGSUBLigatureLookup::Create, u"latn_liga");
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    // One component without a glyph is enough to refuse the whole ligature, and no partial item
    // may be left in the subtable.
    EXPECT_FALSE(builder.AddLigatureFromName(sub, fi, fiName, 2, false));
    EXPECT_TRUE(builder.AddLigatureFromName(sub, aacute, aName, 2, false));
    // The glyph, name and number are the same in this call and the next, so the last argument
    // alone decides: three components are refused with true and accepted with false.
    EXPECT_FALSE(builder.AddLigatureFromName(sub, ffi, TComplexGlyphName(u"f_f_i"), 2, true));
    EXPECT_TRUE(builder.AddLigatureFromName(sub, ffi, TComplexGlyphName(u"f_f_i"), 2, false));
    // Both components exist as glyphs, yet a ligature whose first component is a mark is refused.
    EXPECT_FALSE(builder.AddLigatureFromName(sub, markFirst, TComplexGlyphName(u"acutecomb_i"), 2, false));
    // Of the five calls two succeeded, so item 0 is a_acutecomb.sc and item 1 is f_f_i with its
    // three inputs.
    ASSERT_EQ(sub->Items().Count(), 2);
    EXPECT_EQ(sub->Items().Items(1)->Input().Count(), 3);
    EXPECT_TRUE(sub->Items().Items(1)->Output()[0]->Matches(ffi));

    TGlyphContainerList done;
    // The list of finished glyphs starts empty, so the first call adds an item and records f_f_i.
    EXPECT_TRUE(builder.AddCompositionByName(sub, done, false, u"f_f_i", {'f', 'f', 'i'}));
    // The same composition is refused now because its result is already recorded and the flag is
    // false. The next call passes true and adds it again.
    EXPECT_FALSE(builder.AddCompositionByName(sub, done, false, u"f_f_i", {'f', 'f', 'i'}));
    EXPECT_TRUE(builder.AddCompositionByName(sub, done, true, u"f_f_i", {'f', 'f', 'i'}));
    // No glyph exists for x, so the composition fails although its result does exist.
    EXPECT_FALSE(builder.AddCompositionByName(sub, done, true, u"f_f_i", {'f', 'x'}));
    // The reverse case: the component f is there but the result is not.
    EXPECT_FALSE(builder.AddCompositionByName(sub, done, true, u"nothing", {'f'}));
    EXPECT_FALSE(builder.AddCompositionByCodePoint(sub, done, true, 0xFB01, {'f', 'i'}));
    // The result was added twice but is recorded once.
    EXPECT_EQ(NamesOf(done), std::vector<std::string>{"f_f_i"});
    // Two ligatures from names plus two accepted compositions make four; the refused calls added
    // nothing.
    EXPECT_EQ(sub->Items().Count(), 4);

    TGlyphClass* iClass = f.Set()->GlyphClasses()->ForceByGlyph(builder.GlyphNamed(u"i"));
    TGlyphClass* fClass = f.Set()->GlyphClasses()->ForceByGlyph(builder.GlyphNamed(u"f"));
    // The letter i is an input of the f_f_i items, but only as one of three. An item counts here
    // only when the class is its single input.
    EXPECT_EQ(TOpenTypeFeatureBuilder::FindItemBySingleInput(sub, iClass), nullptr);
    TGlyphContainerList inputs;
    TGlyphContainerList outputs;
    inputs.Add(builder.GlyphNamed(u"i"));
    outputs.Add(builder.GlyphNamed(u"i.sc"));
    TAbstractFeatureSetLookup* single = builder.RenewLookup(&TGSUBSingleLookup::Create, u"latn_smcp");
    auto* singleSub = static_cast<TAbstractGSUBSimpleLookupSub*>(single->AddSubTable());
    inputs.Add(builder.GlyphNamed(u"f"));
    // Two inputs against one output: nothing is filled in, not even the first pair, which would
    // have matched.
    builder.FillSingleSubstitution(singleSub, inputs, outputs); // lengths differ
    EXPECT_EQ(singleSub->Items().Count(), 0);
    outputs.Add(builder.GlyphNamed(u"f"));
    // With equal lengths the lists are paired by index, giving i > i.sc and f > f.
    builder.FillSingleSubstitution(singleSub, inputs, outputs);
    ASSERT_EQ(singleSub->Items().Count(), 2);
    // The class made for f earlier leads to the second item, so the search matches the input and
    // not the position.
    EXPECT_EQ(TOpenTypeFeatureBuilder::FindItemBySingleInput(singleSub, fClass), singleSub->Items().Items(1));
}

TEST(FeatureBuilder, NarrowWidthIsTheWidestMarkWithANarrowForm) {
    TBuilderTestFont f;
    f.Mark(u"acutecomb", 0x0301);
    // The mark has its narrow form, so the pairing succeeds and only the lack of outlines can be
    // the reason for the unset width.
    f.Add(u"acutecomb.narrow");
    TOpenTypeFeatureBuilder builder(f.Font.get());
    // Marks without ink leave it unset.
    EXPECT_EQ(builder.NarrowWidth(), -1);
}

TEST(FeatureBuilder, SetsIgnoreMarksAndTheDirectionOfTheScript) {
    TBuilderTestFont f;
    TOpenTypeFeatureSet* set = f.Set();
    struct Case {
        uint32_t Script;
        TOTLFLookupFlags Flags;
    };
    for (const Case& c :
         {Case{ScriptTag("latn"), lfIgnoreMarks}, Case{ScriptTag("arab"), lfIgnoreMarks | lfRightToLeft},
          Case{ScriptTag("hebr"), lfIgnoreMarks | lfRightToLeft}}) {
        // Each case gets a fresh lookup, so no flag is left over from the script before it.
        TAbstractFeatureSetLookup* lookup = set->AddLookup(&TGPOSCursiveLookup::Create);
        // The call is static and needs no builder; the script tag alone settles the direction, and
        // the exact comparison below rules out further flags.
        TOpenTypeFeatureBuilder::SetIgnoreMarksAndDirection(lookup, c.Script);
        EXPECT_EQ(lookup->Flags(), c.Flags);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
