// Ligature features: the Latin presets, ligatures named from their components, per-script lookups
// with their flags, and the historical ligatures.
#include "autobuild/features/feature_builder.h"

#include "autobuild_features/builder_test_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using builder_test::TBuilderTestFont;
using Names = std::vector<std::string>;

// Takes its argument by value and sorts the copy. Used on both sides of a comparison, it makes the
// check independent of the order of the items.
Names Sorted(Names aNames) {
    std::sort(aNames.begin(), aNames.end());
    return aNames;
}

TEST(LigatureFeatures, StandardLigaturesFromPresetsAndNames) {
    TBuilderTestFont f;
    // Gives each letter its code point; the ligature names below are split into these glyphs.
    for (char c : std::string("fiTlhcts")) {
        f.Add(std::u16string(1, static_cast<char16_t>(c)), c);
    }
    f.Mark(u"acutecomb", 0x0301);
    f.Add(u"fi", 0xFB01);
    f.Add(u"f_i");   // the code point's glyph wins
    f.Add(u"f_f_i"); // no U+FB03: by name
    f.Add(u"T_h");
    f.Add(u"c_t.dlig"); // discretionary, not standard
    f.Add(u"s_t.liga");
    f.Add(u"acutecomb_i.liga"); // a mark first
    f.Add(u"i.sc");
    f.Add(u"f_i.sc.liga"); // no f.sc
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddLigaturesLiga(true);
    builder.AddLigaturesDlig();
    // Four of the candidates remain. f_i yields to the encoded fi, c_t.dlig goes to dlig, the one
    // starting with a mark is refused, and f_i.sc.liga lacks a component.
    EXPECT_EQ(Sorted(f.Items(u"latn_liga")),
              Sorted({"f f i > f_f_i", "f i > fi", "T h > T_h", "s t > s_t.liga"}));
    EXPECT_EQ(f.Items(u"latn_dlig"), Names{"c t > c_t.dlig"});
    // Marks are skipped in matching, so an accent between two letters does not prevent the
    // ligature.
    EXPECT_EQ(f.Lookup(u"latn_liga")->Flags(), lfIgnoreMarks);
    EXPECT_EQ(f.FeatureLookups("latn", "liga"), Names{"latn_liga"});
    // Passing false undoes the earlier call: both the lookup and its entry in the feature have to
    // go.
    builder.AddLigaturesLiga(false);
    EXPECT_EQ(f.Lookup(u"latn_liga"), nullptr);
    EXPECT_EQ(f.FeatureLookups("latn", "liga"), Names{});
}

TEST(LigatureFeatures, ScriptNeutralLigaturesGoToEveryScript) {
    TBuilderTestFont f;
    f.Add(u"exclam", '!');
    f.Add(u"exclam_exclam.dlig");
    // These letters bring Latin and Arabic into the font; exclam belongs to neither, so its
    // ligature is expected in a lookup of each.
    f.Add(u"a", 'a');
    f.Add(u"alef", 0x0627);
    f.Add(u"lam", 0x0644);
    f.Add(u"lam_alef.liga");
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddLigaturesDlig();
    builder.AddLigaturesLiga(true);
    EXPECT_EQ(f.Items(u"latn_dlig"), Names{"exclam exclam > exclam_exclam.dlig"});
    EXPECT_EQ(f.Items(u"arab_dlig"), Names{"exclam exclam > exclam_exclam.dlig"});
    EXPECT_EQ(f.Items(u"arab_liga"), Names{"lam alef > lam_alef.liga"});
    // Arabic lookups carry the right-to-left flag in addition to the one for marks.
    EXPECT_EQ(f.Lookup(u"arab_liga")->Flags(), lfIgnoreMarks | lfRightToLeft);
    // lam_alef is Arabic and exclam_exclam is discretionary, so nothing remains for Latin and no
    // empty lookup is made.
    EXPECT_EQ(f.Lookup(u"latn_liga"), nullptr);
}

TEST(LigatureFeatures, HistoricalLigatures) {
    TBuilderTestFont f;
    f.Add(u"s", 's');
    f.Add(u"t", 't');
    f.Add(u"longs", 0x017F);
    f.Add(u"longs_t", 0xFB05);
    f.Add(u"s.sc");
    f.Add(u"longs.sc");
    // The suffix applies to every component: the parts are longs.sc and s.sc, not the plain
    // letters.
    f.Add(u"longs_s.sc");
    f.Add(u"s_t.hlig");
    f.Add(u"longs_t-grek"); // a script part
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddLigaturesHlig(true);
    EXPECT_EQ(Sorted(f.Items(u"latn_hlig")),
              Sorted({"longs t > longs_t", "longs.sc s.sc > longs_s.sc", "s t > s_t.hlig"}));
    // Unlike liga, hlig does not skip marks.
    EXPECT_EQ(f.Lookup(u"latn_hlig")->Flags(), 0);
    builder.AddLigaturesHlig(false);
    EXPECT_EQ(f.Lookup(u"latn_hlig"), nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
