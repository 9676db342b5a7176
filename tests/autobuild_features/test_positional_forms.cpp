// Positional forms from presentation-form decompositions and suffixes, and localised forms: custom
// locl lookups per language and the fixed Catalan, Dutch, Romanian and Turkish sets.
#include "autobuild/features/feature_builder.h"

#include "autobuild_features/builder_test_font.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using builder_test::TBuilderTestFont;
using Names = std::vector<std::string>;

// A tag of four characters, the first in the lowest byte.
uint32_t Language(const char* aTag) {
    // Starts at the last character so that the first ends up in the lowest byte: "TRK " gives
    // 0x204B5254. The cast to an unsigned byte prevents sign extension. Four characters are read,
    // so shorter tags have to be padded with a space.
    uint32_t tag = 0;
    for (int32_t i = 3; i >= 0; --i) {
        tag = tag << 8 | static_cast<uint8_t>(aTag[i]);
    }
    return tag;
}

// The lookups of the locl features of one language system of a script.
Names LoclLookups(const TBuilderTestFont& f, const char (&aScript)[5], const char* aLanguage) {
    Names names;
    TOpenTypeFeatureScript* script = f.Set()->Scripts()->FindByEnum(ScriptTag(aScript));
    TOpenTypeFeatureLanguage* language =
        script == nullptr ? nullptr : script->Languages()->FindByEnum(Language(aLanguage));
    // "(none)" stands for a missing script or language system, while an empty list means that the
    // system exists but has no locl lookup.
    if (language == nullptr) {
        return {"(none)"};
    }
    for (TOpenTypeFeature* feature : *language->Features()) {
        if (feature->Tag() == TOpenTypeFeatureTagRec(FeatureTag("locl"))) {
            for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                names.push_back(Utf16ToUtf8(lookup->Name()));
            }
        }
    }
    return names;
}

TEST(PositionalForms, FromDecompositionsAndSuffixes) {
    TBuilderTestFont f;
    f.Add(u"beh", 0x0628);
    // The form's name does not end in its feature tag, but the code point is a presentation form
    // that decomposes to beh. a.init below has no code point and is found by its suffix.
    f.Add(u"beh.init.ar", 0xFE91);
    f.Add(u"beh.medi.ar", 0xFE92);
    f.Add(u"beh.fina.ar", 0xFE90);
    f.Add(u"beh.isol.ar", 0xFE8F);
    f.Add(u"a", 'a');
    f.Add(u"a.init");
    TOpenTypeFeatureBuilder builder(f.Font.get());
    for (const char* tag : {"init", "medi", "fina", "isol", "fin2"}) {
        // Language packs any four characters, so it serves for feature tags held in variables too.
        builder.AddIMF(Language(tag));
    }
    EXPECT_EQ(f.Items(u"arab_init"), Names{"beh > beh.init.ar"});
    EXPECT_EQ(f.Items(u"arab_medi"), Names{"beh > beh.medi.ar"});
    EXPECT_EQ(f.Items(u"arab_fina"), Names{"beh > beh.fina.ar"});
    EXPECT_EQ(f.Items(u"arab_isol"), Names{"beh > beh.isol.ar"});
    // The right-to-left flag follows the script: set for Arabic, absent for the Latin lookup of
    // the same feature.
    EXPECT_EQ(f.Lookup(u"arab_init")->Flags(), lfRightToLeft);
    EXPECT_EQ(f.Items(u"latn_init"), Names{"a > a.init"});
    EXPECT_EQ(f.Lookup(u"latn_init")->Flags(), 0);
    // No glyph has such a form, so not even an empty lookup is made.
    EXPECT_EQ(f.Lookup(u"syrc_fin2"), nullptr);
    EXPECT_EQ(f.FeatureLookups("arab", "init"), Names{"arab_init"});
}

TEST(LocalisedForms, CustomLookupsPerLanguage) {
    TBuilderTestFont f;
    f.Add(u"a", 'a');
    f.Add(u"i", 'i');
    f.Add(u"f", 'f');
    f.Add(u"S", 'S');
    f.Add(u"Scedilla", 0x015E);
    f.Add(u"i.loclTRK");
    f.Add(u"f_i.loclTRK");
    // One suffix may name several languages; this glyph goes into a lookup for ROM and another for
    // MOL.
    f.Add(u"Scedilla.loclROM_MOL");
    f.Add(u"a.loclXYZ");
    f.Add(u"x");
    f.Add(u"x.loclABC"); // x is of no script
    f.Add(u"a.loclnotalanguage");
    // A glyph of the scripts shared by all is localised under DFLT, not under a tag of no script.
    f.Add(u"exclam", '!');
    f.Add(u"exclam.loclQQQ");
    // The default language system has a feature that new language systems copy.
    TAbstractFeatureSetLookup* kern = f.Set()->AddLookup(&TGSUBSingleLookup::Create);
    kern->SetName(u"latn_calt");
    f.Set()->AddLookupToFeature(TOpenTypeScriptTag(ScriptTag("latn")),
                                TOpenTypeFeatureTagRec(FeatureTag("calt")), kern, false);
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddLoclCustom();
    // After the lookup that was there before, the new ones follow in the order of their language
    // tags, whatever their script: ABC, MOL, QQQ, ROM, TRK, XYZ. An unfamiliar tag of three
    // letters is accepted, but "notalanguage" yields nothing.
    EXPECT_EQ(f.LookupNames(), (Names{"latn_calt", "DFLT_locl_ABC", "latn_locl_MOL", "DFLT_locl_QQQ",
                                      "latn_locl_ROM", "latn_locl_TRK", "latn_locl_XYZ"}));
    // One ligature lookup for TRK: the single item becomes a one-component ligature.
    EXPECT_NE(dynamic_cast<TGSUBLigatureLookup*>(f.Lookup(u"latn_locl_TRK")), nullptr);
    EXPECT_EQ(f.Items(u"latn_locl_TRK"), (Names{"i > i.loclTRK", "f i > f_i.loclTRK"}));
    // The lookup made for TRK is shared: four other language systems refer to the same one instead
    // of getting copies.
    for (const auto& language : {"TRK ", "AZE ", "CRT ", "KAZ ", "TAT "}) {
        EXPECT_EQ(LoclLookups(f, "latn", language), Names{"latn_locl_TRK"}) << language;
    }
    // With single substitutions alone, the lookup stays of the single type.
    EXPECT_NE(dynamic_cast<TGSUBSingleLookup*>(f.Lookup(u"latn_locl_ROM")), nullptr);
    EXPECT_EQ(LoclLookups(f, "latn", "MOL "), Names{"latn_locl_MOL"});
    // A new language system starts with the default one's features.
    TOpenTypeFeatureLanguage* turkish =
        f.Set()->Scripts()->FindByEnum(ScriptTag("latn"))->Languages()->FindByEnum(Language("TRK "));
    // Shaping with a language system uses that system's features in place of the default ones, so
    // without the copy Turkish text would lose calt.
    EXPECT_NE(turkish->Features()->FindByTag(TOpenTypeFeatureTagRec(FeatureTag("calt"))), nullptr);
}

TEST(LocalisedForms, CommonSets) {
    TBuilderTestFont f;
    for (char c : std::string("LlIJij")) {
        f.Add(std::u16string(1, static_cast<char16_t>(c)), c);
    }
    f.Add(u"periodcentered", 0x00B7);
    // Only the capital has a ligature with the dot, so the Catalan lookup below gets one item and
    // none for l.
    f.Add(u"Ldot", 0x013F);
    f.Add(u"IJ", 0x0132);
    f.Add(u"Iacute", 0x00CD);
    f.Add(u"Iacute_J_acutecomb");
    f.Add(u"Scedilla", 0x015E);
    f.Add(u"Scommaaccent", 0x0218);
    f.Add(u"i.dotaccent");
    // MOL has a locl feature of its own already.
    TAbstractFeatureSetLookup* own = f.Set()->AddLookup(&TGSUBSingleLookup::Create);
    own->SetName(u"mine");
    {
        TOpenTypeFeatureBuilder builder(f.Font.get());
        // Done before the common sets, so that they meet a language system that already has a locl
        // feature.
        builder.AddLoclLookup(ScriptTag("latn"), Language("MOL "), own);
        builder.AddLoclCommon();
    }
    EXPECT_EQ(f.Items(u"latn_locl_CAT_cmn_ref"), Names{"L periodcentered > Ldot"});
    auto* catalan =
        static_cast<TAbstractContextBaseLookupSub*>(f.Lookup(u"latn_locl_CAT_cmn")->SubTables()[0]);
    ASSERT_EQ(catalan->Rules().Count(), 2);
    // The input is the letter and the dot, the lookahead one more letter, so a dot at the end of a
    // word is left alone.
    EXPECT_EQ(catalan->Rules()[0]->Input().Count(), 2);
    EXPECT_EQ(catalan->Rules()[0]->LookAhead().Count(), 1);
    // The feature lists just the contextual lookup. If the _ref lookup were listed as well, it
    // would replace the pair everywhere, without regard to the next letter.
    EXPECT_EQ(LoclLookups(f, "latn", "CAT "), Names{"latn_locl_CAT_cmn"});
    EXPECT_EQ(f.Items(u"latn_locl_NLD_cmn"), (Names{"I J > IJ", "Iacute J > Iacute_J_acutecomb"}));
    EXPECT_EQ(f.Items(u"latn_locl_ROM_cmn"), Names{"Scedilla > Scommaaccent"});
    EXPECT_EQ(LoclLookups(f, "latn", "ROM "), Names{"latn_locl_ROM_cmn"});
    // The common lookup is added behind the existing one; a user's own lookup is neither replaced
    // nor moved.
    EXPECT_EQ(LoclLookups(f, "latn", "MOL "), (Names{"mine", "latn_locl_ROM_cmn"}));
    EXPECT_EQ(f.Items(u"latn_locl_TRK_cmn"), Names{"i > i.dotaccent"});
    for (const auto& language : {"TRK ", "AZE ", "CRT ", "KAZ ", "TAT "}) {
        EXPECT_EQ(LoclLookups(f, "latn", language), Names{"latn_locl_TRK_cmn"}) << language;
    }
}

TEST(LocalisedForms, CatalanNeedsTheMiddleDotAndItsLigatures) {
    TBuilderTestFont f;
    f.Add(u"L", 'L');
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddLoclCommon();
    EXPECT_EQ(f.LookupNames(), Names{});
    // Besides making no lookup, the call must not leave an empty script or language system in the
    // font.
    EXPECT_EQ(f.Set()->Scripts()->Count(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
