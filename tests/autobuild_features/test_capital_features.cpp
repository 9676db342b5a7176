// Small and petite capitals from suffixes, and capital spacing.
#include "autobuild/features/feature_builder.h"

#include "autobuild_features/builder_test_font.h"
#include "fontcontainer/font_data_suite.h"
#include "fontdata/records/global_metrics.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_single.h"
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

// The upper-case pass finds the capital of a glyph name through the program's glyph-name data.
class CapitalFeatures : public testing::FontDataSuite {};

TEST_F(CapitalFeatures, SmallCapitalsOfLettersAndFigures) {
    TBuilderTestFont f;
    f.Add(u"a", 'a');
    f.Add(u"a.sc");
    f.Add(u"b", 'b');
    f.Add(u"b.smcp");
    f.Add(u"A", 'A');
    f.Add(u"A.sc");
    f.Add(u"one", '1');
    f.Add(u"one.sc");
    // A base may have a suffix of its own: a.alt.sc loses only its last suffix and so belongs to
    // a.alt, not to a.
    f.Add(u"a.alt", -1);
    f.Add(u"a.alt.sc");
    TOpenTypeFeatureBuilder builder(f.Font.get());
    // The two features share the .sc glyphs but start from different letters: c2sc from capitals,
    // smcp from lower case. A figure has no case, so one > one.sc is expected in both lists.
    builder.AddCapitals(FeatureTag("c2sc"));
    builder.AddCapitals(FeatureTag("smcp"));
    // A takes the lower-case small capital a.sc, found first, not A.sc.
    EXPECT_EQ(f.Items(u"latn_c2sc"), (Names{"A > a.sc", "one > one.sc"}));
    EXPECT_EQ(f.Items(u"latn_smcp"), (Names{"a > a.sc", "b > b.smcp", "one > one.sc", "a.alt > a.alt.sc"}));
    EXPECT_EQ(f.FeatureLookups("latn", "smcp"), Names{"latn_smcp"});
}

TEST_F(CapitalFeatures, UpperCaseOnlyFormsServeWhenNoLowerCaseOneIs) {
    TBuilderTestFont f;
    f.Add(u"a", 'a');
    f.Add(u"A", 'A');
    f.Add(u"A.c2sc");
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddCapitals(FeatureTag("c2sc"));
    // The letter a has no small capital here, so A falls back on its own suffixed form.
    EXPECT_EQ(f.Items(u"latn_c2sc"), Names{"A > A.c2sc"});
    builder.AddCapitals(FeatureTag("pcap"));
    // No glyph has a petite form, and a feature without pairs must not leave an empty lookup.
    EXPECT_EQ(f.Lookup(u"latn_pcap"), nullptr);
}

// Every i-based pair gives its dotless form the same small capital: i and i.ss01 both.
TEST_F(CapitalFeatures, DotlessIAndFinalSigmaTakeTheFormsOfIAndSigma) {
    TBuilderTestFont f;
    f.Add(u"i", 'i');
    f.Add(u"i.sc");
    f.Add(u"idotless", 0x0131);
    f.Add(u"i.ss01");
    f.Add(u"i.ss01.sc");
    // The remaining suffix has to agree: idotless.ss01 follows the pair i.ss01 > i.ss01.sc, while
    // plain idotless follows i > i.sc.
    f.Add(u"idotless.ss01");
    f.Add(u"sigma-grek", 0x03C3);
    f.Add(u"sigma-grek.sc");
    f.Add(u"finalsigma-grek", 0x03C2);
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddCapitals(FeatureTag("smcp"));
    // Neither dotless form nor the final sigma has a small capital of its own. Each borrowed pair
    // comes directly after the pair it was taken from.
    EXPECT_EQ(f.Items(u"latn_smcp"),
              (Names{"i > i.sc", "idotless > i.sc", "i.ss01 > i.ss01.sc", "idotless.ss01 > i.ss01.sc",
                     "sigma-grek > sigma-grek.sc", "finalsigma-grek > sigma-grek.sc"}));
}

// The value of the default master of each item: x placement and x advance.
std::vector<std::pair<int32_t, int32_t>> Spacing(TBuilderTestFont& f) {
    std::vector<std::pair<int32_t, int32_t>> values;
    auto* lookup = f.Lookup(u"latn_cpsp");
    // A missing lookup and one without items both give an empty list, so a caller that must tell
    // them apart also checks the lookup itself.
    if (lookup == nullptr) {
        return values;
    }
    // The cast and the index rely on latn_cpsp being a single adjustment lookup with at least one
    // subtable, even when that has no items.
    auto* sub = static_cast<TGPOSSingleLookupSub*>(lookup->SubTables()[0]);
    for (TGPOSSingle* item : sub->Items()) {
        const TOTGPOSValue* value = item->Layers().DefaultMaster()->Value();
        values.emplace_back(value->fXPlacement.Get(), value->fXAdvance.Get());
    }
    return values;
}

TEST_F(CapitalFeatures, CapitalSpacingRoundsHalvesToEven) {
    TBuilderTestFont f;
    // The values are read from the default master, so it has to exist before the builder fills the
    // items.
    f.Font->FontMasters()->AddDefault();
    f.Font->GlobalMetrics()->fUnitsPerEm = 1000;
    // The widths 700 and 740 give halves on either side of an even number. The lower-case a and
    // the zero-width C are expected to get no spacing.
    for (const auto& [name, codePoint, width] : {std::tuple{u"A", 'A', 700}, std::tuple{u"B", 'B', 740},
                                                 std::tuple{u"a", 'a', 500}, std::tuple{u"C", 'C', 0}}) {
        f.Add(name, codePoint)->DefaultMetrics()->InitAW(width);
    }
    f.Add(u"a.case")->DefaultMetrics()->InitAW(500);
    f.Add(u"A_B")->DefaultMetrics()->InitAW(1400);
    // A small capital form is left out although its base is a capital, unlike a.case and the
    // ligature A_B, which are included.
    f.Add(u"A.smcp")->DefaultMetrics()->InitAW(600);
    TOpenTypeFeatureBuilder builder(f.Font.get());
    // Mode 0 takes a share of each glyph's width: 700 * 0.05 = 35, half of it is 17.5 and rounds
    // to 18. The advance is twice the rounded placement, 36 and not 35, so both sides stay equal.
    builder.AddCapitalSpacing(0, 0.05);
    // A: 17.5 -> 18; B: 18.5 -> 18; a.case: 12.5 -> 12; A_B: 35.
    EXPECT_EQ(Spacing(f), (std::vector<std::pair<int32_t, int32_t>>{{18, 36}, {18, 36}, {12, 24}, {35, 70}}));
    EXPECT_EQ(f.FeatureLookups("latn", "cpsp"), Names{"latn_cpsp"});
    // Mode 1 takes the share from the units per em, 1000 * 0.05 = 50, so all four glyphs get 25
    // and 50 whatever their width.
    builder.AddCapitalSpacing(1, 0.05);
    EXPECT_EQ(Spacing(f), (std::vector<std::pair<int32_t, int32_t>>{{25, 50}, {25, 50}, {25, 50}, {25, 50}}));
    // Zero spacing removes the items but keeps the lookup, which the next two checks tell apart.
    builder.AddCapitalSpacing(0, 0);
    EXPECT_EQ(Spacing(f).size(), 0u);
    EXPECT_NE(f.Lookup(u"latn_cpsp"), nullptr);
    // The 16-bit fields stop at their largest value.
    builder.AddCapitalSpacing(0, 100);
    // For A the placement would be 700 * 100 / 2 = 35000 and the advance 70000, both beyond the
    // limit.
    EXPECT_EQ(Spacing(f)[0], (std::pair<int32_t, int32_t>{32767, 32767}));
}

TEST_F(CapitalFeatures, NoCapitalsLeaveAnOlderLookupAlone) {
    TBuilderTestFont f;
    f.Font->FontMasters()->AddDefault();
    f.Add(u"a", 'a')->DefaultMetrics()->InitAW(500);
    // Both older lookups have the names the builder would use, so comparing the pointers
    // afterwards shows whether either was renewed without need.
    TAbstractFeatureSetLookup* old = f.Set()->AddLookup(&TGPOSSingleLookup::Create);
    old->SetName(u"latn_cpsp");
    TAbstractFeatureSetLookup* smcp = f.Set()->AddLookup(&TGSUBSingleLookup::Create);
    smcp->SetName(u"latn_smcp");
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddCapitalSpacing(0, 0.05);
    builder.AddCapitals(FeatureTag("smcp"));
    EXPECT_EQ(f.Lookup(u"latn_cpsp"), old);
    EXPECT_EQ(f.Lookup(u"latn_smcp"), smcp);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
