// Mark, mark-to-mark, mark-to-ligature and cursive lookups built from the glyph anchors.
#include "autobuild/features/feature_builder.h"

#include "autobuild_features/builder_test_font.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/mark_anchor_pairs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using builder_test::TBuilderTestFont;

// A missing class reads as an empty list, so a caller sees a plain mismatch of names instead of a
// null access. The order of the class is kept, so the expectations below check the glyph order as
// well.
std::vector<std::string> GlyphNames(const TGlyphClass* aClass) {
    std::vector<std::string> names;
    if (aClass != nullptr) {
        for (TGlyphContainer* glyph : aClass->Glyphs()) {
            names.push_back(Utf16ToUtf8(glyph->Name()));
        }
    }
    return names;
}

// Null stands for three failures: no lookup, a number of subtables other than one, or a subtable
// of another kind. Callers assert on the result before they read the bases and marks through it.
TGPOSXXXLookupSub* OnlySubTable(TAbstractFeatureSetLookup* aLookup) {
    if (aLookup == nullptr || aLookup->SubTables().Count() != 1) {
        return nullptr;
    }
    return dynamic_cast<TGPOSXXXLookupSub*>(aLookup->SubTables().Items(0));
}

// a, e, o carry top; acutecomb and gravecomb attach to it; acutecomb also carries top for further marks.
struct LatinFont : TBuilderTestFont {
    LatinFont() {
        // The third argument of Put picks the side of the anchor: false makes the glyph a base for
        // the anchor class, true makes it a mark that attaches. The three letters are added in the
        // order in which the base class is expected to list them.
        for (const auto& [name, cp] : {std::pair{u"a", 'a'}, std::pair{u"e", 'e'}, std::pair{u"o", 'o'}}) {
            Put(Add(name, cp), u"top", false);
        }
        acute = Mark(u"acutecomb", 0x0301);
        grave = Mark(u"gravecomb", 0x0300);
        Put(acute, u"top", true);
        Put(grave, u"top", true);
        // With both sides of top, acutecomb is the one glyph that can be a mark and also carry
        // another mark. Without this line there would be no base for latn_mkmk_top and the lookup
        // would have nothing to build on.
        Put(acute, u"top", false);
        // A mark by code point whose class in use is base never joins a mark class.
        TGlyphContainer* baseMark = Add(u"tildecomb", 0x0303);
        // The anchor alone would qualify tildecomb as a mark, so its absence from the expected
        // mark classes shows that the class in use decides, not the code point or the anchor.
        Put(baseMark, u"top", true);
        // A letter with a complete base-side anchor, so that only the "#" in the anchor class name
        // can keep it out of the classes and lookups.
        Put(Add(u"b", 'b'), u"#entry", false);
    }
    TGlyphContainer* acute = nullptr;
    TGlyphContainer* grave = nullptr;
};

// One build is checked from three sides: the named glyph classes, the contents of the lookups, and
// the features that refer to them. A second build on the same builder must then change none of the
// names or references.
TEST(AnchorPositioning, BuildsMarkAndMarkToMarkForALatinAnchorClass) {
    LatinFont f;
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddAnchorBased();
    // The whole list is compared, so an extra lookup, for ligatures or for "#entry", would fail
    // here too.
    EXPECT_EQ(f.LookupNames(), (std::vector<std::string>{"latn_mark_top", "latn_mkmk_top"}));
    TGlyphClassList* classes = f.Set()->GlyphClasses();
    TGlyphClass* marks = classes->GetClassByName(u"latn_mark_top");
    EXPECT_EQ(GlyphNames(classes->GetClassByName(u"latn_base_top")),
              (std::vector<std::string>{"a", "e", "o"}));
    EXPECT_EQ(GlyphNames(marks), (std::vector<std::string>{"acutecomb", "gravecomb"}));
    // Only acutecomb carries the base side of top among the marks; gravecomb has just the
    // attaching side, so it appears in the mark class below but not in this one.
    EXPECT_EQ(GlyphNames(classes->GetClassByName(u"latn_mkmk_base_top")),
              std::vector<std::string>{"acutecomb"});
    EXPECT_EQ(GlyphNames(classes->GetClassByName(u"latn_mkmk_mark_top")),
              (std::vector<std::string>{"acutecomb", "gravecomb"}));
    // Nothing for ligatures, nothing for the anchor class named with "#".
    EXPECT_EQ(classes->GetClassByName(u"latn_liga_top"), nullptr);
    EXPECT_EQ(classes->GetClassByName(u"latn_base_#entry"), nullptr);
    // The builder hands out the very class object found by name, not a copy with equal glyphs.
    EXPECT_EQ(builder.ClassMarkTop(), marks);

    TAbstractFeatureSetLookup* mark = f.Lookup(u"latn_mark_top");
    EXPECT_NE(dynamic_cast<TGPOSMarkToXXXLookup*>(mark), nullptr);
    // The cast above accepts the general kind, so this one makes sure that the lookup under the
    // mark name is not the mark-to-mark kind.
    EXPECT_EQ(dynamic_cast<TGPOSMarkToMarkLookup*>(mark), nullptr);
    // Latin runs left to right, so no direction flag is set; the Arabic and Hebrew lookups further
    // down do have one.
    EXPECT_EQ(mark->Flags(), 0);
    auto* sub = dynamic_cast<TGPOSMarkToXXXLookupSub*>(OnlySubTable(mark));
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->Bases().Count(), 1);
    EXPECT_EQ(sub->Bases()[0], classes->GetClassByName(u"latn_base_top"));
    ASSERT_EQ(sub->Marks().Count(), 1);
    EXPECT_EQ(sub->Marks()[0], marks);
    // The subtable ties its mark class to an anchor class. Looking up the pair by the mark class
    // must give the set's own "top", since that link says which anchors position the marks.
    EXPECT_EQ(sub->Pairs().FindAnchor(marks), f.Set()->AnchorClasses()->FindClass(u"top"));
    EXPECT_NE(dynamic_cast<TGPOSMarkToMarkLookup*>(f.Lookup(u"latn_mkmk_top")), nullptr);
    EXPECT_EQ(f.FeatureLookups("latn", "mark"), std::vector<std::string>{"latn_mark_top"});
    EXPECT_EQ(f.FeatureLookups("latn", "mkmk"), std::vector<std::string>{"latn_mkmk_top"});

    // Again: the same lookups in their places, each once in its feature.
    builder.AddAnchorBased();
    EXPECT_EQ(f.LookupNames(), (std::vector<std::string>{"latn_mark_top", "latn_mkmk_top"}));
    EXPECT_EQ(f.FeatureLookups("latn", "mark"), std::vector<std::string>{"latn_mark_top"});
    EXPECT_EQ(f.FeatureLookups("latn", "mkmk"), std::vector<std::string>{"latn_mkmk_top"});
}

// Mark stacking kept in an anchor class of its own, which no base carries, still gives mark to mark:
// for a script whose own glyphs carry anchors, even from combining marks of no script of their own.
TEST(AnchorPositioning, AStackingOnlyClassGivesMarkToMark) {
    struct Case {
        // Decides whether any Latin glyph has an anchor. Without one, the marks alone must not
        // bring the Latin script into play.
        bool LatinBaseWithAnchors;
        std::vector<std::string> Lookups;
    };
    // In the first case top has a base and a mark but no mark with a base side, so it gives only
    // latn_mark_top, while stack gives only latn_mkmk_stack. In the second case the same stack
    // anchors are present but the letter a has none, and no lookup is expected.
    for (const Case& c : {Case{true, {"latn_mark_top", "latn_mkmk_stack"}}, Case{false, {}}}) {
        TBuilderTestFont f;
        TGlyphContainer* a = f.Add(u"a", 'a');
        TGlyphContainer* acute = f.Mark(u"acutecomb", 0x0301);
        TGlyphContainer* grave = f.Mark(u"gravecomb", 0x0300);
        if (c.LatinBaseWithAnchors) {
            f.Put(a, u"top", false);
            f.Put(acute, u"top", true);
        }
        // The two calls on acute give it both sides of stack, so it is expected as the only base
        // and also as the first of the two marks.
        f.Put(acute, u"stack", false);
        f.Put(acute, u"stack", true);
        f.Put(grave, u"stack", true);
        TOpenTypeFeatureBuilder builder(f.Font.get());
        builder.AddAnchorBased();
        EXPECT_EQ(f.LookupNames(), c.Lookups);
        if (c.LatinBaseWithAnchors) {
            auto* sub = OnlySubTable(f.Lookup(u"latn_mkmk_stack"));
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(GlyphNames(sub->Bases()[0]), std::vector<std::string>{"acutecomb"});
            EXPECT_EQ(GlyphNames(sub->Marks()[0]), (std::vector<std::string>{"acutecomb", "gravecomb"}));
            EXPECT_EQ(f.FeatureLookups("latn", "mkmk"), std::vector<std::string>{"latn_mkmk_stack"});
            // The roles that stack cannot fill must leave no class behind, not even an empty one
            // under the expected name.
            for (const char16_t* name : {u"latn_base_stack", u"latn_liga_stack", u"latn_mark_stack"}) {
                EXPECT_EQ(f.Set()->GlyphClasses()->GetClassByName(name), nullptr) << Utf16ToUtf8(name);
            }
        }
    }
}

// A Latin lookup goes under DFLT too when the set has that script.
TEST(AnchorPositioning, LatinLookupsJoinAnExistingDefaultScript) {
    LatinFont f;
    // The script and its default language have to be in the set before the build, because the
    // lookup is expected to join a script that is already there. Both checks below then find the
    // same lookup name under DFLT and latn.
    TOpenTypeFeatureScript* dflt = f.Set()->AddScript(TOpenTypeScriptTag(ScriptTag("DFLT")));
    f.Set()->AddLanguage(dflt, TOpenTypeLanguageTag(DefaultLanguageTag));
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddAnchorBased();
    EXPECT_EQ(f.FeatureLookups("DFLT", "mark"), std::vector<std::string>{"latn_mark_top"});
    EXPECT_EQ(f.FeatureLookups("latn", "mark"), std::vector<std::string>{"latn_mark_top"});
}

// Only when its classes have glyphs is a lookup renewed: an older one of the name stays otherwise.
TEST(AnchorPositioning, AnOlderLookupStaysWhenTheClassesAreEmpty) {
    TBuilderTestFont f;
    f.Add(u"a", 'a');
    TAbstractFeatureSetLookup* older = f.Set()->AddLookup(&TGPOSMarkToXXXLookup::Create);
    // The name is exactly the one the builder would use for this anchor class, so a build that
    // renewed too early would replace this lookup.
    older->SetName(u"latn_mark_top");
    // The anchor class exists but the letter a has no anchor in it, so there is a class to visit
    // and no Latin glyph to collect.
    f.Set()->AnchorClasses()->ForceClass(u"top");
    // Script-neutral glyphs alone give no mark lookup either.
    {
        // The circle and the mark form a complete pair for top. Neither belongs to a script of its
        // own, and the one Latin letter has no anchor, so the pair must not count for Latin.
        TGlyphContainer* circle = f.Add(u"dottedcircle", 0x25CC);
        f.Put(circle, u"top", false);
        f.Put(f.Mark(u"acutecomb", 0x0301), u"top", true);
    }
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddAnchorBased();
    EXPECT_EQ(f.LookupNames(), std::vector<std::string>{"latn_mark_top"});
    // A renewed lookup would carry the same name, so the list of names above cannot tell the two
    // apart; the pointer can.
    EXPECT_EQ(f.Lookup(u"latn_mark_top"), older);
    EXPECT_EQ(builder.ClassMarkTop(), nullptr);
    // Classes that would have been empty must not stay in the set, whichever role they were meant
    // for.
    for (const char16_t* name : {u"latn_base_top", u"latn_mark_top", u"latn_liga_top", u"latn_mkmk_base_top",
                                 u"latn_mkmk_mark_top"}) {
        EXPECT_EQ(f.Set()->GlyphClasses()->GetClassByName(name), nullptr) << Utf16ToUtf8(name);
    }
}

// Mark to ligature: right to left only for Arabic, while the Hebrew mark lookups have the flag.
TEST(AnchorPositioning, MarkToLigatureIsRightToLeftOnlyForArabic) {
    struct Case {
        const char16_t* Prefix;
        int32_t Letter;
        int32_t Ligature;
        int32_t Mark;
        TOTLFLookupFlags LigatureFlags;
    };
    // Both scripts run right to left, yet only the Arabic row expects the flag on the ligature
    // lookup. The Hebrew row expects 0 there, while its mark lookup is still checked for
    // lfRightToLeft.
    for (const Case& c :
         {Case{u"arab", 0x0628, 0xFEFB, 0x064E, lfRightToLeft}, Case{u"hebr", 0x05D1, 0xFB4F, 0x05B8, 0}}) {
        TBuilderTestFont f;
        f.Put(f.Add(u"letter", c.Letter), u"top", false);
        // The explicit ligature type sends this glyph to the mklg lookup. The letter has the same
        // kind of anchor but must not show up among the ligature bases checked below.
        f.Put(f.Add(u"ligature", c.Ligature, TGlyphOpenTypeType::gotLigature), u"top", false);
        f.Put(f.Mark(u"mark", c.Mark), u"top", true);
        TOpenTypeFeatureBuilder builder(f.Font.get());
        builder.AddAnchorBased();
        const std::u16string prefix = c.Prefix;
        TAbstractFeatureSetLookup* mark = f.Lookup(prefix + u"_mark_top");
        TAbstractFeatureSetLookup* ligature = f.Lookup(prefix + u"_mklg_top");
        ASSERT_NE(mark, nullptr) << Utf16ToUtf8(prefix);
        ASSERT_NE(ligature, nullptr) << Utf16ToUtf8(prefix);
        EXPECT_NE(dynamic_cast<TGPOSMarkToLigatureLookup*>(ligature), nullptr);
        EXPECT_EQ(mark->Flags(), lfRightToLeft);
        EXPECT_EQ(ligature->Flags(), c.LigatureFlags);
        auto* sub = OnlySubTable(ligature);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(GlyphNames(sub->Bases()[0]), std::vector<std::string>{"ligature"});
        EXPECT_EQ(GlyphNames(sub->Marks()[0]), std::vector<std::string>{"mark"});
    }
}

// The exit of one letter meets the entry of the next, so glyphs with an exit are listed as bases
// and those with an entry as marks. The letter beh has both and appears on both sides, alef only
// exits, teh only enters, and the Latin letter without such anchors brings no lookup for its
// script.
TEST(AnchorPositioning, CursiveListsExitsAsBasesAndEntriesAsMarks) {
    TBuilderTestFont f;
    TGlyphContainer* beh = f.Add(u"beh", 0x0628);
    TGlyphContainer* alef = f.Add(u"alef", 0x0627);
    TGlyphContainer* teh = f.Add(u"teh", 0x062A);
    f.Add(u"a", 'a');
    f.Entry(beh);
    f.Exit(beh);
    f.Exit(alef);
    f.Entry(teh);
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddCursivePositioning();
    EXPECT_EQ(f.LookupNames(), std::vector<std::string>{"arab_curs"});
    TAbstractFeatureSetLookup* curs = f.Lookup(u"arab_curs");
    // Skipping marks lets two letters join even when a mark stands between them in the text.
    EXPECT_EQ(curs->Flags(), lfIgnoreMarks | lfRightToLeft);
    auto* sub = OnlySubTable(curs);
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(dynamic_cast<TGPOSCursiveLookupSub*>(sub), nullptr);
    std::vector<std::string> bases;
    std::vector<std::string> marks;
    // Each glyph sits in a class of its own here, so the first name stands for the whole class.
    // The index needs a class with at least one glyph.
    for (TGlyphClass* glyphClass : sub->Bases()) {
        bases.push_back(GlyphNames(glyphClass)[0]);
    }
    for (TGlyphClass* glyphClass : sub->Marks()) {
        marks.push_back(GlyphNames(glyphClass)[0]);
    }
    EXPECT_EQ(bases, (std::vector<std::string>{"beh", "alef"}));
    EXPECT_EQ(marks, (std::vector<std::string>{"beh", "teh"}));
    EXPECT_EQ(f.FeatureLookups("arab", "curs"), std::vector<std::string>{"arab_curs"});

    // A second run must renew the lookup under its name instead of appending another arab_curs.
    builder.AddCursivePositioning();
    EXPECT_EQ(f.LookupNames(), std::vector<std::string>{"arab_curs"});
}

TEST(AnchorPositioning, NoEntryOrExitAnchorsLeaveNoCursiveLookup) {
    TBuilderTestFont f;
    f.Add(u"a", 'a');
    f.Add(u"beh", 0x0628);
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddCursivePositioning();
    // Two scripts are present in the font but neither has an anchor to work with, so the builder
    // must not even leave an empty script entry in the set.
    EXPECT_EQ(f.Set()->Lookups()->Count(), 0);
    EXPECT_EQ(f.Set()->Scripts()->Count(), 0);
}

// The composition steps run per script after the anchor classes, once for each script.
TEST(AnchorPositioning, RunsTheCompositionStepPerScript) {
    LatinFont f;
    f.Add(u"beh", 0x0628);
    // Static storage lets the step below write to the list without a capture. The list also
    // outlives the test body, so it is cleared in case the test runs more than once in the
    // process.
    static std::vector<uint32_t> seen;
    seen.clear();
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.SetCompositionStep([](TOpenTypeFeatureBuilder& aBuilder, uint32_t aScript) {
        // The Latin mark class of "top" is known by the time the steps run.
        EXPECT_TRUE(aScript != ScriptTag("latn") || aBuilder.ClassMarkTop() != nullptr);
        seen.push_back(aScript);
    });
    builder.AddAnchorBased();
    // Arabic comes first although its letter was added last, so the order is not that of the
    // glyphs. Several Latin glyphs and two anchor classes still give one call for latn.
    EXPECT_EQ(seen, (std::vector<uint32_t>{ScriptTag("arab"), ScriptTag("latn")}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
