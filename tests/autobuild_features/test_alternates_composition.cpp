// Access all alternates gathered from the substitutions present, and the composition lookups the
// anchor-based build makes: dotless forms before top marks, narrow, case and cap mark forms, stacked
// marks.
#include "autobuild/features/feature_builder.h"

#include "autobuild_features/builder_test_font.h"
#include "fontcontainer/color_glyphs.h"
#include "geometry/outline_contours.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using builder_test::TBuilderTestFont;
using Names = std::vector<std::string>;

// A lookup of the kind with one subtable whose items map each input to the outputs.
void AddItems(TBuilderTestFont& f, TFeatureSetLookupClass aClass, const std::u16string& aName,
              const std::vector<std::pair<std::u16string, std::vector<std::u16string>>>& aItems) {
    // The kind is passed as the lookup class's Create function, so one helper serves both single
    // and alternate substitutions.
    TAbstractFeatureSetLookup* lookup = f.Set()->AddLookup(aClass);
    lookup->SetName(aName);
    // The cast is unchecked. It holds for the single and alternate lookups used in this file; a
    // contextual lookup has another subtable type and must not be passed in.
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    TGlyphClassList* classes = f.Set()->GlyphClasses();
    for (const auto& [input, outputs] : aItems) {
        TGSUBSimpleItem* item = sub->Items().AddItem();
        TGlyphClass* inputClass = nullptr;
        // Items refer to glyph classes, not to glyphs, so each name is first turned into a class,
        // handed back through the second argument.
        classes->ForceByGlyphName(input, inputClass);
        item->Input().Add(inputClass);
        for (const std::u16string& output : outputs) {
            TGlyphClass* outputClass = nullptr;
            classes->ForceByGlyphName(output, outputClass);
            item->Output().Add(outputClass);
        }
    }
}

TEST(AccessAllAlternates, GathersSinglesAndAlternatesOnce) {
    TBuilderTestFont f;
    f.Add(u"a", 'a');
    f.Add(u"a.sc");
    f.Add(u"a.alt1");
    f.Add(u"a.alt2");
    f.Add(u"b", 'b');
    f.Add(u"b.ss01");
    f.Add(u"a.ss01");
    f.Add(u"a.ss01.sc");
    // "a" reaches a.sc through this lookup and again through latn_salt below, which tests that a
    // repeated alternate is listed once.
    AddItems(f, &TGSUBSingleLookup::Create, u"latn_smcp", {{u"a", {u"a.sc"}}, {u"a.ss01", {u"a.ss01.sc"}}});
    AddItems(f, &TGSUBAlternateLookup::Create, u"latn_salt", {{u"a", {u"a.alt1", u"a.alt2", u"a.sc"}}});
    AddItems(f, &TGSUBSingleLookup::Create, u"latn_ss01", {{u"b", {u"b.ss01"}}});
    // Only latn_ss01 is put into a feature by this test; the items of the other two lookups are
    // gathered all the same.
    f.Set()->AddLookupToFeature(TOpenTypeScriptTag(ScriptTag("latn")),
                                TOpenTypeFeatureTagRec(FeatureTag("ss01")), f.Lookup(u"latn_ss01"), false);
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddAalt();
    // a.ss01 has no code point: its small capital is not gathered.
    EXPECT_EQ(f.Items(u"aalt_alternates"), Names{"a > a.sc a.alt1 a.alt2"});
    // The number of alternates decides the lookup: "b" has one and goes to the single
    // substitutions, "a" has three and goes to the alternates.
    EXPECT_EQ(f.Items(u"aalt_substitutes"), Names{"b > b.ss01"});
    EXPECT_EQ(f.FeatureLookups("latn", "aalt"), (Names{"aalt_substitutes", "aalt_alternates"}));
    const Names lookups = f.LookupNames();
    // A second run must change nothing: no new lookups, no repeated alternates and no lookup
    // entered twice in the feature.
    builder.AddAalt();
    EXPECT_EQ(f.LookupNames(), lookups);
    EXPECT_EQ(f.Items(u"aalt_alternates"), Names{"a > a.sc a.alt1 a.alt2"});
    EXPECT_EQ(f.FeatureLookups("latn", "aalt"), (Names{"aalt_substitutes", "aalt_alternates"}));
}

TEST(AccessAllAlternates, NoSingleAlternateDeletesTheSubstitutes) {
    TBuilderTestFont f;
    f.Add(u"a", 'a');
    f.Add(u"a.sc");
    f.Add(u"a.alt1");
    AddItems(f, &TGSUBSingleLookup::Create, u"latn_smcp", {{u"a", {u"a.sc"}}});
    AddItems(f, &TGSUBAlternateLookup::Create, u"latn_salt", {{u"a", {u"a.alt1"}}});
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddAalt();
    // The only glyph with alternates, "a", has two, so nothing is left for the single
    // substitutions. The lookup must then be absent, not present and empty.
    EXPECT_EQ(f.Lookup(u"aalt_substitutes"), nullptr);
    EXPECT_EQ(f.Items(u"aalt_alternates"), Names{"a > a.sc a.alt1"});
}

TEST(AccessAllAlternates, ColourLayersAreNoAlternates) {
    TBuilderTestFont f;
    TGlyphContainer* smile = f.Add(u"smile", 0x263A);
    TGlyphContainer* layer = f.Add(u"smile.layer0");
    if (smile->fColorGlyphs == nullptr) {
        smile->fColorGlyphs = std::make_unique<TColorGlyphs>();
    }
    // This registration is what makes smile.layer0 a colour layer; the name alone is not what the
    // test relies on.
    smile->fColorGlyphs->Add(layer, 0);
    AddItems(f, &TGSUBSingleLookup::Create, u"latn_ss01", {{u"smile", {u"smile.layer0"}}});
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddAalt();
    // The only substitution leads to a layer, so nothing is gathered and neither aalt lookup may
    // remain.
    EXPECT_EQ(f.LookupNames(), Names{"latn_ss01"});
}

// Latin with top marks and the forms of marks for capitals, small capitals and narrow letters.
struct MarkFormsFont : TBuilderTestFont {
    // The gaps in this font matter. There is a dotless i but no dotless j, the grave has a .cap
    // form but no .case form, and the cedilla has no top anchor. Adding any of these glyphs or
    // anchors can change the lists expected below.
    MarkFormsFont() {
        for (char c : std::string("aeijl")) {
            Put(Add(std::u16string(1, static_cast<char16_t>(c)), c), u"top", false);
        }
        Put(Add(u"A", 'A'), u"top", false);
        Put(Add(u"a.sc"), u"top", false);
        Add(u"dotlessi", 0x0131);
        Put(Mark(u"acutecomb", 0x0301), u"top", true);
        Put(Mark(u"gravecomb", 0x0300), u"top", true);
        Add(u"acutecomb.case");
        Add(u"gravecomb.cap");
        Add(u"acutecomb.cap");
        Mark(u"cedillacomb", 0x0327);
    }
};

TEST(Composition, LatinMarkFormsAndDotlessForms) {
    MarkFormsFont f;
    // Classes of an earlier run: the case context keeps its glyphs, the cap context is made anew.
    TGlyphContainer* earlier = f.Add(u"one", 0x0031);
    // Seeding both classes with "one" before the build tells the two treatments apart: the glyph
    // must still be in the case class afterwards and be gone from the cap class.
    f.Set()->GlyphClasses()->ForceByName(u"latn_base_case")->AddUniqueByGlyph(earlier);
    f.Set()->GlyphClasses()->ForceByName(u"latn_base_cap")->AddUniqueByGlyph(earlier);
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddAnchorBased();
    // "j" has a top anchor too, but with no dotless form to go to it stays out of both the
    // substitution and the class.
    EXPECT_EQ(f.Items(u"latn_ccmp_todotless_ref"), Names{"i > dotlessi"});
    EXPECT_EQ(f.ClassGlyphs(u"latn_base_todotless"), Names{"i"});
    auto* dotless = f.Lookup(u"latn_ccmp_todotless");
    // The same class serves as mark filter and as look-ahead. Marks outside it are skipped while
    // matching, so one standing between the "i" and its top mark does not stop the rule.
    EXPECT_EQ(dotless->FilterClass(), builder.ClassMarkTop());
    const TContextRule* rule =
        static_cast<TAbstractContextBaseLookupSub*>(dotless->SubTables()[0])->Rules()[0];
    EXPECT_EQ(rule->LookAhead()[0], builder.ClassMarkTop());
    // A mark without a case form takes its cap form.
    EXPECT_EQ(f.Items(u"latn_ccmp_tocase_ref"),
              (Names{"acutecomb > acutecomb.case", "gravecomb > gravecomb.cap"}));
    // "one" comes first because it was already there. The small capital is in this class and in
    // the cap class; the capital is in this one only.
    EXPECT_EQ(f.ClassGlyphs(u"latn_base_case"), (Names{"one", "A", "a.sc"}));
    EXPECT_EQ(f.Items(u"latn_ccmp_tocap_ref"),
              (Names{"gravecomb > gravecomb.cap", "acutecomb > acutecomb.cap"}));
    EXPECT_EQ(f.ClassGlyphs(u"latn_base_cap"), Names{"a.sc"});
    // The font has no .narrow mark, so no lookup is made for it.
    EXPECT_EQ(f.Lookup(u"latn_ccmp_tonarrow"), nullptr);
    // The feature lists the contextual lookups and not the "_ref" ones that hold the
    // substitutions. Listed directly, those would apply without regard to the neighbouring
    // letters.
    EXPECT_EQ(f.FeatureLookups("latn", "ccmp"),
              (Names{"latn_ccmp_todotless", "latn_ccmp_tocase", "latn_ccmp_tocap"}));
    auto* toCase = static_cast<TAbstractContextBaseLookupSub*>(f.Lookup(u"latn_ccmp_tocase")->SubTables()[0]);
    // The base stands before its mark in the text, so it is matched as backtrack, whereas the
    // dotless rule looks ahead from the letter to the mark.
    EXPECT_EQ(toCase->Rules()[0]->BackTrack()[0]->Name(), u"latn_base_case");
    EXPECT_EQ(f.Lookup(u"latn_ccmp_tocase")->FilterClass()->Name(), u"latn_mark_tocase");
}

// Marks with narrow forms: letters narrower than the widest such mark take them.
TEST(Composition, NarrowLettersTakeNarrowMarks) {
    TBuilderTestFont f;
    f.Font->FontMasters()->AddDefault();
    TGlyphContainer* acute = f.Mark(u"acutecomb", 0x0301);
    // A closed rectangle from 0 to 200.4 gives the mark its ink width, which the builder reports
    // below as the whole number 200.
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (const auto& [x, y] :
         {std::pair{0.0, 500.0}, std::pair{0.0, 600.0}, std::pair{200.4, 600.0}, std::pair{200.4, 500.0}}) {
        contour->AddNewPointDouble(x, y, true);
    }
    contour->SetClosed(true);
    acute->MainOutline()->Elements().AddPath(std::move(contour));
    f.Add(u"acutecomb.narrow");
    // The widths test the limit of 200: "i" at 150 and "l" at 199 are below it and "m" at 800 is
    // not. "one" is narrow enough at 100 but is a digit, so it must be left out.
    for (const auto& [name, codePoint, width] : {std::tuple{u"i", 'i', 150}, std::tuple{u"l", 'l', 199},
                                                 std::tuple{u"m", 'm', 800}, std::tuple{u"one", '1', 100}}) {
        f.Add(name, codePoint)->DefaultMetrics()->InitAW(width);
    }
    TOpenTypeFeatureBuilder builder(f.Font.get());
    EXPECT_EQ(builder.NarrowWidth(), 200);
    builder.AddAnchorBased();
    EXPECT_EQ(f.Items(u"latn_ccmp_tonarrow_ref"), Names{"acutecomb > acutecomb.narrow"});
    EXPECT_EQ(f.ClassGlyphs(u"latn_base_narrow"), (Names{"i", "l"}));
    EXPECT_EQ(f.ClassGlyphs(u"latn_mark_tonarrow"), Names{"acutecomb"});
    // No glyph here has an anchor, yet the narrow lookup is made; it depends on the mark forms and
    // the letters' widths.
    EXPECT_EQ(f.FeatureLookups("latn", "ccmp"), Names{"latn_ccmp_tonarrow"});
}

TEST(Composition, StackedMarksByNameAndByDecomposition) {
    TBuilderTestFont f;
    f.Add(u"bet-hebr", 0x05D1);
    f.Mark(u"dagesh-hebr", 0x05BC);
    f.Mark(u"qamats-hebr", 0x05B8);
    // The script suffix stands once at the end of the name but belongs to both parts, so the name
    // is read as dagesh-hebr and qamats-hebr.
    f.Add(u"dagesh_qamats-hebr");
    f.Add(u"beh", 0x0628);
    f.Mark(u"shadda", 0x0651);
    f.Mark(u"fatha", 0x064E);
    f.Add(u"shadda_fatha");
    // This glyph's name has no underscore to split at, so its parts have to come from the
    // decomposition, where the leading space is not a mark.
    f.Mark(u"shaddafatha.isol", 0xFC60); // isolated: U+0020 U+064E U+0651
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddAnchorBased();
    EXPECT_EQ(f.Items(u"hebr_ccmp_mark_stacked"), Names{"dagesh-hebr qamats-hebr > dagesh_qamats-hebr"});
    const Names arabic = f.Items(u"arab_ccmp_mark_stacked");
    // Two stacked glyphs give four items. Only the count is checked, so the list is printed on
    // failure to show which sequences were made.
    EXPECT_EQ(arabic.size(), 4u) << ::testing::PrintToString(arabic);
    // The flags are compared as a whole, so any further flag on the lookup would fail here too.
    EXPECT_EQ(f.Lookup(u"arab_ccmp_mark_stacked")->Flags(), lfRightToLeft);
    EXPECT_EQ(f.FeatureLookups("arab", "ccmp"), Names{"arab_ccmp_mark_stacked"});
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
