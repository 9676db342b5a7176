// The glyph-name grammar: parsing, rebuilding, suffix and component edits, ligature definitions, locl
// suffixes and the script of a language.
#include "font_data_suite.h"

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/script_tags.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

std::vector<std::u16string> Entries(const TStringList& aList) {
    std::vector<std::u16string> entries;
    for (int32_t i = 0; i < aList.Count(); ++i) {
        entries.push_back(aList[i]);
    }
    return entries;
}

TEST(ComplexGlyphName, ParsesComponentsScriptAndSuffixesAndRebuildsTheName) {
    struct TCase {
        const char16_t* Name;
        std::vector<std::u16string> Ligatures;
        const char16_t* Script;
        std::vector<std::u16string> Suffixes;
        const char16_t* Rebuilt;
    };
    const std::vector<TCase> cases = {
        {u"f_f_i.liga", {u"f", u"f", u"i"}, u"", {u"liga"}, u"f_f_i.liga"},
        {u"lam_alef-ar.fina.alt", {u"lam", u"alef"}, u"ar", {u"fina", u"alt"}, u"lam_alef-ar.fina.alt"},
        {u".notdef", {}, u"", {u"notdef"}, u".notdef"},
        {u"a-cy-x.sc", {u"a"}, u"cy-x", {u"sc"}, u"a-cy-x.sc"},
        {u"a.b-c", {u"a"}, u"", {u"b-c"}, u"a.b-c"},
        // A name starting with "_" is not parsed.
        {u"_part", {}, u"", {}, u""},
        {u"  a.sc \t", {u"a"}, u"", {u"sc"}, u"a.sc"},
        // Blanks separate entries and are dropped; empty entries stay, also a trailing one; quotes are
        // ordinary characters.
        {u"a..b", {u"a"}, u"", {u"", u"b"}, u"a..b"},
        {u"a.b.", {u"a"}, u"", {u"b", u""}, u"a.b."},
        {u"a.", {u"a"}, u"", {}, u"a"},
        {u"a b_c", {u"a", u"b", u"c"}, u"", {}, u"a_b_c"},
        {u"\"a_b\".x", {u"\"a", u"b\""}, u"", {u"x"}, u"\"a_b\".x"},
    };
    for (const TCase& c : cases) {
        const TComplexGlyphName name(c.Name);
        EXPECT_EQ(Entries(name.Ligatures()), c.Ligatures) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(name.Script(), c.Script) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(Entries(name.SuffixList()), c.Suffixes) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(name.GlyphName(), c.Rebuilt) << Utf16ToUtf8(c.Name);
    }
    EXPECT_EQ(TComplexGlyphName(u"_part").Name(), u"_part");
}

TEST(ComplexGlyphName, PartsOfTheName) {
    const TComplexGlyphName name(u"lam_alef-ar.fina.alt");
    EXPECT_EQ(name.GlyphNameWithoutSuffix(), u"lam_alef-ar");
    EXPECT_EQ(name.GlyphNameWithoutLastSuffix(), u"lam_alef-ar.fina");
    EXPECT_EQ(name.LigatureWithoutSuffix(1), u"alef-ar");
    EXPECT_EQ(name.LigatureWithSuffix(0), u"lam-ar.fina.alt");
    EXPECT_EQ(name.LastSuffix(), u"alt");
    EXPECT_FALSE(name.GlyphIsBasicScript());
    EXPECT_THROW(name.LigatureWithoutSuffix(2), Exception);
    EXPECT_EQ(TComplexGlyphName(u"a").LastSuffix(), u"");
    EXPECT_EQ(TComplexGlyphName(u"a").GlyphNameWithoutLastSuffix(), u"a");
}

TEST(ComplexGlyphName, SuffixEdits) {
    EXPECT_FALSE(TComplexGlyphName(u"a.ss01.ss01").LastSuffixEquals(u"ss01"));
    EXPECT_TRUE(TComplexGlyphName(u"a.sc.ss01").LastSuffixEquals(u"ss01"));
    EXPECT_FALSE(TComplexGlyphName(u"a").LastSuffixEquals(u""));

    TComplexGlyphName name(u"a.sc.alt.ss01.alt");
    EXPECT_TRUE(name.ContainsSuffix(u"alt"));
    EXPECT_FALSE(name.ContainsSuffix(u"ALT"));
    EXPECT_TRUE(name.RemoveSuffix(u"alt"));
    EXPECT_EQ(name.GlyphName(), u"a.sc.ss01.alt");
    EXPECT_FALSE(name.RemoveSuffix(u"x"));
    EXPECT_TRUE(name.TrimSuffixes(u"ss01"));
    EXPECT_EQ(name.GlyphName(), u"a.sc");
    EXPECT_FALSE(name.TrimSuffixes(u"ss01"));
    name.RemoveLastSuffix();
    name.RemoveLastSuffix();
    EXPECT_EQ(name.GlyphName(), u"a");

    EXPECT_TRUE(TComplexGlyphName(u"a.pc").HasCapSuffix());
    EXPECT_FALSE(TComplexGlyphName(u"a.SC").HasCapSuffix());
    TGlyphNameBaseSuffix cut;
    cut.FromGlyphName(u"a.SC");
    EXPECT_TRUE(cut.HasCapSuffix());
    EXPECT_TRUE(cut.HasSuffix(u"sc"));
}

TEST(ComplexGlyphName, ComponentEdits) {
    TComplexGlyphName joined(u"a");
    EXPECT_TRUE(joined.AddGlyph(u"b-cy"));
    EXPECT_EQ(joined.GlyphName(), u"a_b-cy");
    TComplexGlyphName clash(u"a-ar");
    EXPECT_FALSE(clash.AddGlyph(u"b-cy"));
    EXPECT_EQ(clash.GlyphName(), u"a-ar");
    TComplexGlyphName suffixes(u"a.sc.alt");
    EXPECT_TRUE(suffixes.AddGlyph(u"b.alt.ss01"));
    EXPECT_EQ(suffixes.GlyphName(), u"a_b.sc.alt.ss01");

    TComplexGlyphName tail(u"acutecomb");
    EXPECT_TRUE(tail.BaseRemoveTail(u"comb"));
    EXPECT_EQ(tail.Base(), u"acute");
    TComplexGlyphName exact(u"comb");
    EXPECT_FALSE(exact.BaseRemoveTail(u"comb"));
    EXPECT_EQ(exact.Base(), u"comb");
    EXPECT_FALSE(TComplexGlyphName(u"a_comb").BaseRemoveTail(u"comb"));

    TComplexGlyphName reversed(u"a_b_c.x");
    reversed.ReverseLigatures();
    EXPECT_EQ(reversed.GlyphName(), u"c_b_a.x");
    reversed.SetBase(u"f_i");
    EXPECT_EQ(reversed.GlyphName(), u"f_i.x");
}

TEST(GlyphNameBaseSuffix, CutsOnceWithoutTrimming) {
    TGlyphNameBaseSuffix cut;
    cut.FromGlyphName(u"lam_alef-ar.fina.alt");
    EXPECT_EQ(cut.Base, u"lam_alef");
    EXPECT_EQ(cut.Script, u"ar");
    EXPECT_EQ(cut.Suffix, u"fina.alt");
    EXPECT_EQ(cut.GlyphNameWithoutSuffix(), u"lam_alef-ar");
    EXPECT_EQ(cut.GlyphNameWithAdditionalSuffix(u"ss01"), u"lam_alef-ar.fina.alt.ss01");
    EXPECT_EQ(cut.ExtendBase(u"_lam"), u"lam_alef_lam-ar.fina.alt");
    cut.FromGlyphName(u" a");
    EXPECT_EQ(cut.Base, u" a");
    EXPECT_EQ(cut.GlyphNameWithAdditionalSuffix(u"sc"), u" a.sc");
    cut.FromGlyphName(u"acutecomb");
    EXPECT_TRUE(cut.BaseEndsWithComb());
    cut.FromGlyphName(u"comb");
    EXPECT_FALSE(cut.BaseEndsWithComb());

    TGlyphNameAndSuffix pair;
    pair.FromGlyphName(u"a.sc.alt");
    EXPECT_EQ(pair.Name, u"a");
    EXPECT_EQ(pair.Suffix, u"sc.alt");
    pair.FromGlyphName(u"a");
    EXPECT_EQ(pair.Suffix, u"");
}

TEST(LigatureDefinition, NameAndComponents) {
    const TLigatureDefinition fi(u" fi = f + i ");
    EXPECT_EQ(fi.GlyphName(), u"fi");
    EXPECT_EQ(Entries(fi.Components()), (std::vector<std::u16string>{u"f", u"i"}));
    const TLigatureDefinition alone(u"fi");
    EXPECT_EQ(alone.GlyphName(), u"fi");
    EXPECT_EQ(alone.Components().Count(), 0);
    EXPECT_EQ(Entries(TLigatureDefinition(u"ffi=f f+i").Components()),
              (std::vector<std::u16string>{u"f", u"f", u"i"}));
}

TEST(LoclSuffix, LanguagesOfTheSuffix) {
    EXPECT_EQ(Entries(TLoclSuffix(u"loclTRK_AZE").Languages()),
              (std::vector<std::u16string>{u"TRK", u"AZE"}));
    EXPECT_EQ(TLoclSuffix(u"ss01").Languages().Count(), 0);
    EXPECT_EQ(TLoclSuffix(u"locl").Languages().Count(), 0);
}

uint32_t LanguageTag(const char (&tag)[5]) {
    return ScriptTag(tag);
}

TEST(ScriptTagFromLanguageTag, LatinTableAndTheFiveOtherScripts) {
    EXPECT_EQ(ScriptTagFromLanguageTag(LanguageTag("TRK ")), ScriptTag("latn"));
    EXPECT_EQ(ScriptTagFromLanguageTag(LanguageTag("ZUL ")), ScriptTag("latn"));
    EXPECT_EQ(ScriptTagFromLanguageTag(LanguageTag("KON0")), ScriptTag("latn"));
    EXPECT_EQ(ScriptTagFromLanguageTag(LanguageTag("SRB ")), ScriptTag("cyrl"));
    EXPECT_EQ(ScriptTagFromLanguageTag(LanguageTag("BGR ")), ScriptTag("cyrl"));
    EXPECT_EQ(ScriptTagFromLanguageTag(LanguageTag("ELL ")), ScriptTag("grek"));
    EXPECT_EQ(ScriptTagFromLanguageTag(LanguageTag("ARA ")), ScriptTag("arab"));
    EXPECT_EQ(ScriptTagFromLanguageTag(LanguageTag("IWR ")), ScriptTag("hebr"));
    EXPECT_EQ(ScriptTagFromLanguageTag(LanguageTag("JAN ")), kNoScriptFromLanguage);
    EXPECT_EQ(ScriptTagFromLanguageTag(LanguageTag("TRK0")), kNoScriptFromLanguage);
}

// ---- with the program's Unicode and glyph-name data

class ComplexGlyphNameData : public testing::FontDataSuite {};

TEST_F(ComplexGlyphNameData, ExpandLigaturesThroughCodePoints) {
    TComplexGlyphName name(u"uni00410042.alt");
    EXPECT_TRUE(name.ExpandLigatures());
    EXPECT_EQ(name.GlyphName(), u"A_B.alt");
    TComplexGlyphName mixed(u"f_uni0069.liga");
    EXPECT_TRUE(mixed.ExpandLigatures());
    EXPECT_EQ(mixed.GlyphName(), u"f_i.liga");
    TComplexGlyphName unknown(u"f_ornament.liga");
    EXPECT_FALSE(unknown.ExpandLigatures());
    EXPECT_EQ(unknown.GlyphName(), u"f_ornament.liga");
}

TEST_F(ComplexGlyphNameData, ToUpperCase) {
    struct TCase {
        const char16_t* Name;
        bool Changed;
        const char16_t* Result;
    };
    const std::vector<TCase> cases = {
        {u"i.dotaccent", true, u"Idotaccent"},
        {u"a.sc", true, u"A.sc"},
        {u"a_b.sc", true, u"A_b.sc"},
        {u"A", false, u"A"},
        {u"one", false, u"one"},
        {u"_a", false, u""},
    };
    for (const TCase& c : cases) {
        TComplexGlyphName name(c.Name);
        EXPECT_EQ(name.ToUpperCase(), c.Changed) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(name.GlyphName(), c.Result) << Utf16ToUtf8(c.Name);
    }
}

TEST_F(ComplexGlyphNameData, AGlyphServesItsScriptAndTheBlocksThatScriptBorrows) {
    struct TCase {
        int32_t CodePoint;
        const char* Script;
        bool Used;
    };
    const std::vector<TCase> cases = {
        {0x61, "latn", true},    {0x61, "grek", false},  {0x301, "latn", true},  {0x301, "cyrl", true},
        {0x301, "grek", true},   {0x301, "arab", false}, {0x1AB0, "latn", true}, {0x1AFF, "cyrl", true},
        {0x1B00, "latn", false}, {0x52F, "cyrl", true},  {0x530, "cyrl", false}, {0x5B7, "hebr", true},
        {0x64E, "arab", true},   {0x64E, "syrc", false}, {0x74F, "syrc", true},  {0x7B0, "thaa", true},
        {0x7EB, "nko ", true},   {0x83F, "samr", true},  {0x840, "samr", false},
    };
    for (const TCase& c : cases) {
        TFontContainer font;
        TGlyphContainer* glyph = font.AddGlyph();
        glyph->SetName(u"g");
        font.AddCharacter(c.CodePoint, glyph->GlyphIndex());
        const uint32_t script = static_cast<uint32_t>(static_cast<uint8_t>(c.Script[0])) |
                                static_cast<uint32_t>(static_cast<uint8_t>(c.Script[1])) << 8 |
                                static_cast<uint32_t>(static_cast<uint8_t>(c.Script[2])) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(c.Script[3])) << 24;
        EXPECT_EQ(glyph->UsedWithScript(script), c.Used) << std::hex << c.CodePoint << " " << c.Script;
    }
    TFontContainer font;
    TGlyphContainer* unmapped = font.AddGlyph();
    unmapped->SetName(u"acutecomb");
    EXPECT_FALSE(unmapped->UsedWithScript(ScriptTag("latn")));
}

TEST_F(ComplexGlyphNameData, ScriptsOfTheFontCountTheirGlyphsSortedByName) {
    TFontContainer font;
    const std::vector<std::pair<const char16_t*, int32_t>> glyphs = {
        {u"a", 0x61}, {u"alpha", 0x3B1}, {u"b", 0x62}, {u"a.sc", -1}, {u"x_alpha", -1}, {u"ornament", -1}};
    for (const auto& [name, cp] : glyphs) {
        TGlyphContainer* glyph = font.AddGlyph();
        glyph->SetName(name);
        if (cp >= 0) {
            font.AddCharacter(cp, glyph->GlyphIndex());
        }
    }
    EXPECT_EQ(font.Items(3)->GetScriptEnum(), static_cast<int32_t>(ScriptTag("latn")));
    // A Latin and a Greek component, and a name that determines nothing.
    EXPECT_EQ(font.Items(4)->GetScriptEnum(), 8);
    EXPECT_EQ(font.Items(5)->GetScriptEnum(), 4);
    font.Items(5)->SetName(u"alpha.alt");
    EXPECT_EQ(font.Items(5)->GetScriptEnum(), static_cast<int32_t>(ScriptTag("grek")));

    const TOpenTypeScripts scripts(&font);
    std::vector<std::pair<std::u16string, int32_t>> counts;
    for (TOpenTypeScript* script : scripts) {
        counts.emplace_back(ScriptCodeToName(script->OpenTypeScriptEnum()), script->GlyphCount());
    }
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0].second, 2);
    EXPECT_EQ(counts[1].second, 3);
    EXPECT_EQ(counts[1].first, ScriptCodeToName(ScriptTag("latn")));
    EXPECT_EQ(counts[2].first, ScriptCodeToName(8));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
