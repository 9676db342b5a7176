// Kern table pairs into a GPOS pair lookup and back, and the flattened feature array with its
// reductions.

#include "kern_test_font.h"

#include "fontcontainer/kern_table.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/feature_array.h"
#include "fontio/kern_conversion.h"
#include "layout/model/glyph_class_list.h"
#include "rtl/strings.h"
#include "sfnt/table_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;
using namespace qm::fontio_test;
using qm::testing::CollectedWarnings;

namespace QM_UNITY_ID {
namespace {

// .notdef, A, V, T (encoded), the ligature f_i (no code point).
TKernTestFont LatinFont() {
    // A glyph's id is its position here: .notdef 0, A 1, V 2, T 3, f_i 4. The pairs in the tests
    // below use these numbers, so inserting a glyph shifts them all, and 5 is the first id the
    // font does not have.
    return TKernTestFont{{u".notdef", -1}, {u"A", 0x41}, {u"V", 0x56}, {u"T", 0x54}, {u"f_i", -1}};
}

// Writes the pairs in table order as left/right=value, for example "1/2=-80 3/1=-40", so one
// string comparison checks content, order and count. An empty table gives an empty string.
std::string KernPairs(const TTableKern& aTable) {
    std::string text;
    for (int32_t i = 0; i < aTable.Count(); ++i) {
        const TKerningPairEx* pair = aTable.Get(i);
        text += (i > 0 ? " " : "") + std::to_string(pair->Left) + "/" + std::to_string(pair->Right) + "=" +
                std::to_string(pair->Value);
    }
    return text;
}

class KernConversion : public ::testing::Test {
protected:
    // The warnings are collected in static state that outlives a test; without clearing, those of
    // an earlier test would show up in this one's checks.
    void SetUp() override { TWarningCollector::Clear(); }
};

TEST_F(KernConversion, KernPairsBecomeOneLookupOfSingleGlyphClasses) {
    TKernTestFont f = LatinFont();
    TTableKern kern(Tag("kern"));
    kern.AddKerningPairNew(1, 2, -50);
    kern.AddKerningPairNew(3, 1, -20);
    kern.AddKerningPairNew(1, 3, 15);
    TGPOSPairLookup* lookup = TKerningConverter::KernToGPOS(f.Set(), &kern);

    ASSERT_EQ(f.Set()->Lookups()->Count(), 1);
    EXPECT_EQ(f.Set()->Lookups()->Items(0), lookup);
    EXPECT_EQ(lookup->Name(), u"KerningFromKernTable");
    // In GPOS, lookup type 2 is pair adjustment.
    EXPECT_EQ(lookup->GetLookupType(), 2);
    ASSERT_EQ(lookup->SubTables().Count(), 1);
    const auto& pairs = static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(0))->Items();
    ASSERT_EQ(pairs.Count(), 3);
    // The lookup keeps the order of the kern table: (3, 1) stays ahead of (1, 3) although sorting
    // would swap them.
    const int32_t expected[3][3] = {{1, 2, -50}, {3, 1, -20}, {1, 3, 15}};
    for (int32_t i = 0; i < 3; ++i) {
        const TGPOSPair* pair = pairs.Items(i);
        ASSERT_EQ(pair->ClassFirst()->GlyphCount(), 1);
        ASSERT_EQ(pair->ClassSecond()->GlyphCount(), 1);
        EXPECT_EQ(pair->ClassFirst()->Glyphs().Items(0)->GlyphIndex(), expected[i][0]);
        EXPECT_EQ(pair->ClassSecond()->Glyphs().Items(0)->GlyphIndex(), expected[i][1]);
        // Only the default master holds a value, and only the first glyph's x advance.
        ASSERT_EQ(pair->fLayersFirst->Count(), 1);
        EXPECT_EQ(pair->fLayersFirst->Items(0)->fMaster, f.Default());
        EXPECT_EQ(pair->fLayersFirst->Items(0)->fValue->fXAdvance, expected[i][2]);
        EXPECT_EQ(pair->fLayersFirst->Items(0)->fValue->fXPlacement, 0);
        // The second glyph has a layer for the default master too, but an empty one: the kern
        // value moves only what follows the first glyph.
        ASSERT_EQ(pair->fLayersSecond->Count(), 1);
        EXPECT_EQ(pair->fLayersSecond->Items(0)->fMaster, f.Default());
        EXPECT_TRUE(pair->fLayersSecond->AllEmpty());
    }
    // A glyph of two pairs has one class; V's class serves both sides.
    EXPECT_EQ(pairs.Items(0)->ClassFirst(), pairs.Items(2)->ClassFirst());
    // Glyph 1 is the second glyph of (3, 1) and the first of (1, 2). The pointers are compared, so
    // it has to be one shared class object, not two of equal content.
    EXPECT_EQ(pairs.Items(1)->ClassSecond(), pairs.Items(0)->ClassFirst());
    // No feature uses the lookup yet.
    EXPECT_EQ(f.Set()->Features()->Count(), 0);
    // The feature array is built by walking the features, so a lookup that none of them uses does
    // not appear in it even though the set owns it.
    EXPECT_FALSE(TOpenTypeFeatureArray(f.Set()).LookupExists(lookup));
    EXPECT_EQ(CollectedWarnings(), "");
}

// Glyph ids the font does not have would otherwise become .notdef and kern it.
TEST_F(KernConversion, PairNamingAGlyphOutsideTheFontIsSkippedWithAWarning) {
    TKernTestFont f = LatinFont();
    TTableKern kern(Tag("kern"));
    // With five glyphs the ids run from 0 to 4, so 5 is the nearest one outside and 0xFFFF below
    // the largest a kern table can name. The valid pair between them shows that a skipped pair
    // does not end the conversion.
    kern.AddKerningPairNew(1, 5, -10);
    kern.AddKerningPairNew(1, 2, -20);
    kern.AddKerningPairNew(0xFFFF, 3, -30);
    TGPOSPairLookup* lookup = TKerningConverter::KernToGPOS(f.Set(), &kern);
    const auto& pairs = static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(0))->Items();
    ASSERT_EQ(pairs.Count(), 1);
    EXPECT_EQ(pairs.Items(0)->ClassSecond()->Glyphs().Items(0)->GlyphIndex(), 2);
    EXPECT_EQ(CollectedWarnings(),
              "kern pair (1, 5) names a glyph the font does not have (5 glyphs); skipped.\n"
              "kern pair (65535, 3) names a glyph the font does not have (5 glyphs); "
              "skipped.\n");
}

// The glyph classes of the set in list order: name and glyph ids.
std::string ClassLines(TOpenTypeFeatureSet& aSet) {
    std::string text;
    for (const TGlyphClass* glyphClass : *aSet.GlyphClasses()) {
        text += Utf16ToUtf8(glyphClass->Name()) + ":";
        for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
            text += " " + std::to_string(glyph->GlyphIndex());
        }
        text += "\n";
    }
    return text;
}

// Beside GPOS kerning the importer does not build the lookup only to delete it: what is left of that is
// the same, the warnings and the glyph classes in their order.
TEST_F(KernConversion, PairClassesAloneLeaveWhatTheLookupLeavesOnceDeleted) {
    TTableKern kern(Tag("kern"));
    // The order matters here: glyph 2 appears first on the right and later on the left, glyph 4
    // the other way round, and one pair is skipped between them. Classes created in another order
    // or twice would change the lines compared at the end.
    kern.AddKerningPairNew(3, 1, -20);
    kern.AddKerningPairNew(1, 5, -10);
    kern.AddKerningPairNew(4, 2, -20);
    kern.AddKerningPairNew(2, 4, 30);
    TKernTestFont built = LatinFont();
    TGPOSPairLookup* lookup = TKerningConverter::KernToGPOS(built.Set(), &kern);
    // Deleting the lookup leaves the glyph classes made for it in the set, and these are what the
    // shorter way has to reproduce.
    built.Set()->DeleteLookup(lookup);
    // Copied before the collector is cleared, so that the warnings of the two runs can be compared
    // separately.
    const std::string builtWarnings = CollectedWarnings();
    TWarningCollector::Clear();
    // A second, identical font, because the first one's set already holds the classes and would
    // hide whether this call creates them.
    TKernTestFont classesOnly = LatinFont();
    TKerningConverter::ForcePairClassesOnly(classesOnly.Set(), &kern);

    EXPECT_EQ(classesOnly.Set()->Lookups()->Count(), 0);
    EXPECT_EQ(CollectedWarnings(), builtWarnings);
    EXPECT_EQ(builtWarnings, "kern pair (1, 5) names a glyph the font does not have (5 glyphs); skipped.\n");
    EXPECT_EQ(ClassLines(*classesOnly.Set()), ClassLines(*built.Set()));
    // Guards the comparison above, which two sets without classes would pass as well.
    EXPECT_NE(ClassLines(*built.Set()), "");
}

TEST_F(KernConversion, EmptyKernTableGivesALookupWithOneEmptySubtable) {
    TKernTestFont f = LatinFont();
    TTableKern kern(Tag("kern"));
    TGPOSPairLookup* lookup = TKerningConverter::KernToGPOS(f.Set(), &kern);
    // Even without pairs the lookup gets its subtable, so callers can reach the first one without
    // asking whether it exists.
    ASSERT_EQ(lookup->SubTables().Count(), 1);
    EXPECT_EQ(lookup->ItemCount(), 0);
}

// A pair lookup used by kern in two languages, a subtable with x placements, a zero pair and a pair of
// an unencoded glyph: only what a kern table can hold, once.
TEST_F(KernConversion, GPOSPairKerningBecomesKernPairsOfEncodedGlyphs) {
    TKernTestFont f = LatinFont();
    // The cast relies on AddLookup creating the pair lookup class for type 2; the number and the
    // class have to be changed together.
    auto* lookup = static_cast<TGPOSPairLookup*>(f.Set()->AddLookup(2));
    auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    f.AddPair(sub, {1}, {2}, -80);
    // A class pair stands for every combination of its glyphs, so this one becomes two kern pairs,
    // 3/1 and 3/2, each of -40.
    f.AddPair(sub, {3}, {1, 2}, -40);
    // A value of 0 moves nothing, and no kern pair is written for it.
    f.AddPair(sub, {2}, {3}, 0);
    // Glyph 4 has no code point, so this pair is left out although its value is not 0.
    f.AddPair(sub, {4}, {1}, -15);
    auto* placed = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    // The last argument is an x placement, which a kern pair has no room for. The result must hold
    // no 2/1, neither with -60 nor with any other value.
    f.AddPair(placed, {2}, {1}, -60, 5);
    // A pair lookup only a feature other than kern uses takes part too.
    auto* other = static_cast<TGPOSPairLookup*>(f.Set()->AddLookup(2));
    f.AddPair(static_cast<TGPOSPairLookupSub*>(other->AddSubTable()), {2}, {2}, 7);
    // A lookup no language system uses does not.
    auto* unused = static_cast<TGPOSPairLookup*>(f.Set()->AddLookup(2));
    f.AddPair(static_cast<TGPOSPairLookupSub*>(unused->AddSubTable()), {3}, {3}, 9);
    // Used by two language systems, yet each pair may appear only once in the result.
    f.Feature("kern", {lookup},
              {f.Language("latn", DefaultLanguageTag), f.Language("latn", FeatureTag("TRK "))});
    f.Feature("dist", {other}, {f.Language("DFLT", DefaultLanguageTag)});

    TTableKern kern(Tag("kern"));
    // A leftover pair that must not survive: the conversion replaces the table's content instead
    // of adding to it.
    kern.AddKerningPairNew(9, 9, 9);
    TKerningConverter::GPOSToKern(f.Set(), &kern);
    // The result is sorted by left glyph, then right. 2/2 comes from the later lookup but stands
    // before 3/1; in the order of the lookups it would be last.
    EXPECT_EQ(KernPairs(kern), "1/2=-80 2/2=7 3/1=-40 3/2=-40");
    EXPECT_EQ(CollectedWarnings(), "");
}

// A small feature set with every kind of overlap the reductions must handle: kern belongs to two
// languages, and the pair lookup is used by both kern and dist. That makes seven entries: kern has
// 2 lookups in 2 languages, liga 2 in one, dist 1 in one. Types 2 and 1 count as GPOS here, 14 and
// 11 as GSUB.
class FeatureArray : public ::testing::Test {
protected:
    FeatureArray() : fFont(LatinFont()) {
        TOpenTypeFeatureSet* set = fFont.Set();
        fPair = set->AddLookup(2);
        fSingle = set->AddLookup(1);
        fLigature = set->AddLookup(14);
        fSubst = set->AddLookup(11);
        TOpenTypeFeatureLanguage* latnDefault = fFont.Language("latn", DefaultLanguageTag);
        TOpenTypeFeatureLanguage* turkish = fFont.Language("latn", FeatureTag("TRK "));
        TOpenTypeFeatureLanguage* dflt = fFont.Language("DFLT", DefaultLanguageTag);
        fFont.Feature("kern", {fPair, fSingle}, {latnDefault, turkish});
        fFont.Feature("liga", {fLigature, fSubst}, {latnDefault});
        fFont.Feature("dist", {fPair}, {dflt});
    }

    // "script/language/feature/lookup kind" of every entry.
    static std::vector<std::string> Texts(const TOpenTypeFeatureArray& aArray) {
        std::vector<std::string> texts;
        for (const TOpenTypeFeatureArrayEntry* entry : aArray.Entries()) {
            const auto script = entry->fScript->Tag().Tag();
            // The default language system is spelled out as dflt instead of printing its tag, so
            // the expected texts do not depend on how that tag is stored.
            const auto language = entry->fLanguage->IsDefault() ? std::array<char, 4>{'d', 'f', 'l', 't'}
                                                                : entry->fLanguage->Tag().Tag();
            const auto feature = entry->fFeature->Tag().Tag();
            texts.push_back(std::string(script.begin(), script.end()) + "/" +
                            std::string(language.begin(), language.end()) + "/" +
                            std::string(feature.begin(), feature.end()) + "/" +
                            std::to_string(entry->fLookup->GetLookupType()));
        }
        return texts;
    }

    TKernTestFont fFont;
    TAbstractFeatureSetLookup* fPair = nullptr;
    TAbstractFeatureSetLookup* fSingle = nullptr;
    TAbstractFeatureSetLookup* fLigature = nullptr;
    TAbstractFeatureSetLookup* fSubst = nullptr;
};

TEST_F(FeatureArray, EntriesFollowScriptsLanguagesFeaturesAndLookups) {
    const TOpenTypeFeatureArray array(fFont.Set());
    // DFLT comes first although the fixture asks for the latn languages before it, and the default
    // language comes before TRK. Within kern the lookups keep the feature's own order, 2 before 1.
    EXPECT_EQ(Texts(array),
              (std::vector<std::string>{"DFLT/dflt/dist/2", "latn/dflt/kern/2", "latn/dflt/kern/1",
                                        "latn/dflt/liga/14", "latn/dflt/liga/11", "latn/TRK /kern/2",
                                        "latn/TRK /kern/1"}));
    EXPECT_TRUE(array.LookupExists(fLigature));
}

TEST_F(FeatureArray, ReductionsKeepTheOrderOfWhatStays) {
    struct TCase {
        const char* Name;
        // The lambdas capture nothing and therefore convert to this plain function pointer.
        void (*Reduce)(TOpenTypeFeatureArray&);
        std::vector<std::string> Left;
    };
    const std::vector<TCase> cases = {
        {"RemoveGSUB",
         [](TOpenTypeFeatureArray& a) { a.RemoveGSUB(); },
         {"DFLT/dflt/dist/2", "latn/dflt/kern/2", "latn/dflt/kern/1", "latn/TRK /kern/2",
          "latn/TRK /kern/1"}},
        {"RemoveGPOS",
         [](TOpenTypeFeatureArray& a) { a.RemoveGPOS(); },
         {"latn/dflt/liga/14", "latn/dflt/liga/11"}},
        {"RemoveGSUBLookupType 14",
         [](TOpenTypeFeatureArray& a) { a.RemoveGSUBLookupType(14); },
         {"DFLT/dflt/dist/2", "latn/dflt/kern/2", "latn/dflt/kern/1", "latn/dflt/liga/11", "latn/TRK /kern/2",
          "latn/TRK /kern/1"}},
        {"RemoveGPOSLookupType 2",
         [](TOpenTypeFeatureArray& a) { a.RemoveGPOSLookupType(2); },
         {"latn/dflt/kern/1", "latn/dflt/liga/14", "latn/dflt/liga/11", "latn/TRK /kern/1"}},
        {"RemoveAllGSUBLookupsExcept 11",
         [](TOpenTypeFeatureArray& a) { a.RemoveAllGSUBLookupsExcept(11); },
         {"DFLT/dflt/dist/2", "latn/dflt/kern/2", "latn/dflt/kern/1", "latn/dflt/liga/11", "latn/TRK /kern/2",
          "latn/TRK /kern/1"}},
        {"RemoveAllGPOSLookupsExcept 1",
         [](TOpenTypeFeatureArray& a) { a.RemoveAllGPOSLookupsExcept(1); },
         {"latn/dflt/kern/1", "latn/dflt/liga/14", "latn/dflt/liga/11", "latn/TRK /kern/1"}},
        {"RemoveAllFeaturesExcept kern",
         [](TOpenTypeFeatureArray& a) {
             a.RemoveAllFeaturesExcept(TOpenTypeFeatureTagRec(FeatureTag("kern")));
         },
         {"latn/dflt/kern/2", "latn/dflt/kern/1", "latn/TRK /kern/2", "latn/TRK /kern/1"}},
        {"RemoveDuplicateLookups",
         [](TOpenTypeFeatureArray& a) { a.RemoveDuplicateLookups(); },
         {"DFLT/dflt/dist/2", "latn/dflt/kern/1", "latn/dflt/liga/14", "latn/dflt/liga/11"}},
    };
    // In the last case the first entry of each lookup in array order is the one that stays. The
    // pair lookup is first met under DFLT/dist, so its kern entries go, and the other kern lookup
    // keeps only its entry for the default language.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a new array, since a reduction changes the array it is called on
        // and would otherwise carry over into the next case.
        TOpenTypeFeatureArray array(fFont.Set());
        c.Reduce(array);
        EXPECT_EQ(Texts(array), c.Left);
    }
    // The feature set is untouched; Update brings every entry back.
    TOpenTypeFeatureArray array(fFont.Set());
    array.RemoveGPOS();
    array.Update();
    // Two entries were left after RemoveGPOS. All seven are back because Update rebuilds the list
    // from the feature set.
    EXPECT_EQ(array.Count(), 7);
}

// The importer's question: does a kern feature already use GPOS pair kerning?
TEST_F(FeatureArray, KernFeaturePairLookupsOnce) {
    TOpenTypeFeatureArray array(fFont.Set());
    // The three reductions narrow the seven entries step by step: without GSUB five are left, of
    // kern alone four, of pair lookups two, one for each language.
    array.RemoveGSUB();
    array.RemoveAllFeaturesExcept(TOpenTypeFeatureTagRec(FeatureTag("kern")));
    array.RemoveAllGPOSLookupsExcept(2);
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"latn/dflt/kern/2", "latn/TRK /kern/2"}));
    // This has to come last. Run before the filter on kern, it would keep the pair lookup's entry
    // under dist and drop those under kern, and the filters would then leave nothing.
    array.RemoveDuplicateLookups();
    ASSERT_EQ(array.Count(), 1);
    EXPECT_EQ(array.Items(0)->fLookup, fPair);

    fFont.Set()->RemoveLookup(fPair);
    // The array does not follow changes of the set by itself. Update also brings back the entries
    // removed earlier, so the reductions have to be repeated after it.
    array.Update();
    array.RemoveGSUB();
    array.RemoveAllFeaturesExcept(TOpenTypeFeatureTagRec(FeatureTag("kern")));
    array.RemoveAllGPOSLookupsExcept(2);
    // kern still has its other lookup, but that is not a pair lookup, so the answer is now no.
    EXPECT_EQ(array.Count(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
