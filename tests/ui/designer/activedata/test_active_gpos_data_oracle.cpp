// The pair data of the designer over a real font's class kerning: the value it shows for each pair
// item is the kerning fontTools finds for the item's two primary glyphs in the same lookup.

#include "fontio/sfnt_import_test_support.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "ui/designer/activedata/active_gpos_data.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// argv: the font, then optionally a wght value to instantiate it at. stdin: lines "n s first second";
// stdout: the x advance of the first glyph that the n-th pair adjustment lookup of the GPOS table gives
// the pair (in its subtable s, or for s = -1 the first subtable that covers the first glyph and holds
// the pair), or "none".
constexpr const char* kKernOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
if len(sys.argv) > 2:
    from fontTools.varLib import instancer
    font = instancer.instantiateVariableFont(font, {"wght": float(sys.argv[2])})
lookups = [l for l in font['GPOS'].table.LookupList.Lookup
           if l.LookupType == 2 or (l.LookupType == 9 and l.SubTable[0].ExtensionLookupType == 2)]
def kern(lookup, index, first, second):
    for i, sub in enumerate(lookup.SubTable):
        if index >= 0 and i != index:
            continue
        if lookup.LookupType == 9:
            sub = sub.ExtSubTable
        if first not in sub.Coverage.glyphs:
            continue
        if sub.Format == 1:
            pairs = sub.PairSet[sub.Coverage.glyphs.index(first)].PairValueRecord
            for record in pairs:
                if record.SecondGlyph == second:
                    return getattr(record.Value1, 'XAdvance', 0) if record.Value1 else 0
            continue
        c1 = sub.ClassDef1.classDefs.get(first, 0)
        c2 = sub.ClassDef2.classDefs.get(second, 0)
        value = sub.Class1Record[c1].Class2Record[c2].Value1
        return getattr(value, 'XAdvance', 0) if value else 0
    return 'none'
for line in sys.stdin:
    n, index, first, second = line.split()
    print(kern(lookups[int(n)], int(index), first, second))
)PY";

TEST(ActiveGPOSDataOracle, PairValuesOfDejaVuSansAreFontToolsKerning) {
    auto imported = fontio_test::ImportFile(testing::kDejaVuSansPath);
    TOpenTypeFeatureSet* set = imported->Font->FeatureSet();
    TActiveGPOSPairData data(imported->Font->FontMasters()->DefaultMaster());
    std::vector<std::string> questions;
    std::vector<std::string> shown;
    int32_t pairLookup = 0;
    for (int32_t i = 0; i < set->Lookups()->Count(); ++i) {
        auto* lookup = dynamic_cast<TGPOSPairLookup*>(set->Lookups()->Items(i));
        if (lookup == nullptr) {
            continue;
        }
        for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
            data.SetSubTable(lookup, lookup->SubTables().Items(s));
            auto* sub = data.SubTable();
            ASSERT_NE(sub, nullptr);
            for (TGPOSPair* pair : sub->Items()) {
                data.SetPair(pair);
                ASSERT_TRUE(data.ValidPair());
                questions.push_back(std::to_string(pairLookup) + " -1 " +
                                    Utf16ToUtf8(data.GlyphLeft()->Name()) + " " +
                                    Utf16ToUtf8(data.GlyphRight()->Name()));
                shown.push_back(data.ValueLeft() != nullptr ? std::to_string(data.ValueLeft()->fXAdvance)
                                                            : "0");
            }
        }
        ++pairLookup;
    }
    EXPECT_EQ(pairLookup, 2);
    ASSERT_GT(questions.size(), 100u);
    std::string input;
    for (const std::string& line : questions) {
        input += line + "\n";
    }
    const std::vector<std::string> expected =
        testing::OracleOutputLines(testing::RunPythonScript(kKernOracle, {testing::kDejaVuSansPath}, input));
    ASSERT_EQ(expected.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], expected[i]) << questions[i];
    }
}

constexpr char kInterRoman[] = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";

std::vector<uint8_t> ProjectBytes(TOpenTypeFeatureSet& aSet) {
    TMemoryStream stream;
    aSet.SaveToProjectStreamEx(stream);
    return stream.ToBytes();
}

TEST(ActiveGPOSDataOracle, InterAtWeight650ShowsTheInstancersKerningAndStoresNoEdit) {
    auto imported = fontio_test::ImportFile(kInterRoman);
    TFontContainer& font = *imported->Font;
    TOpenTypeFeatureSet* set = font.FeatureSet();
    TVariationAxes* axes = font.VariationAxes();
    ASSERT_EQ(axes->Count(), 1);
    TLayerInterpolated at650(TVarTuple{axes->Axes(0)->UserToNormalized(650)});
    TActiveGPOSPairData data(&at650);
    TGPOSPairLookup* lookup = nullptr;
    for (int32_t i = 0; i < set->Lookups()->Count() && lookup == nullptr; ++i) {
        lookup = dynamic_cast<TGPOSPairLookup*>(set->Lookups()->Items(i));
    }
    ASSERT_NE(lookup, nullptr);

    // Every 50th pair of every subtable, glyph pairs and class pairs.
    std::vector<std::string> questions;
    std::vector<int32_t> shown;
    for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
        data.SetSubTable(lookup, lookup->SubTables().Items(s));
        TGPOSPairList& items = data.SubTable()->Items();
        for (int32_t i = 0; i < items.Count(); i += 50) {
            data.SetPair(items.Items(i));
            ASSERT_TRUE(data.ValidPair());
            ASSERT_FALSE(data.IsMasterLeft());
            questions.push_back("0 " + std::to_string(s) + " " + Utf16ToUtf8(data.GlyphLeft()->Name()) + " " +
                                Utf16ToUtf8(data.GlyphRight()->Name()));
            shown.push_back(data.ValueLeft() != nullptr ? data.ValueLeft()->fXAdvance.Get() : 0);
        }
    }
    ASSERT_GT(questions.size(), 20u);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int32_t aValue) { return aValue != 0; }));
    std::string input;
    for (const std::string& line : questions) {
        input += line + "\n";
    }
    const std::vector<std::string> expected =
        testing::OracleOutputLines(testing::RunPythonScript(kKernOracle, {kInterRoman, "650"}, input));
    ASSERT_EQ(expected.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_NE(expected[i], "none") << questions[i];
        EXPECT_NEAR(shown[i], std::stoi(expected[i]), 1) << questions[i];
    }

    // An edit at the location changes the copy shown and nothing in the font.
    data.SetSubTable(lookup, lookup->SubTables().Items(0));
    TGPOSPair* first = data.SubTable()->Items().Items(0);
    TGPOSPair* second = data.SubTable()->Items().Items(1);
    const std::vector<uint8_t> before = ProjectBytes(*set);
    const int16_t at = data.ValueLeft()->fXAdvance.Get();
    data.SetValueLeftCoord(at + 25, 0, 0, 0);
    EXPECT_EQ(data.ValueLeft()->fXAdvance, at + 25);
    EXPECT_EQ(ProjectBytes(*set), before);

    // One on the default master is the font's, and is there when the pair is chosen again.
    data.UpdateTuple(font.FontMasters()->DefaultMaster());
    const int16_t stored = data.ValueLeft()->fXAdvance.Get();
    data.SetValueLeftCoord(stored - 9, 0, 0, 0);
    EXPECT_NE(ProjectBytes(*set), before);
    data.SetPair(second);
    data.SetPair(first);
    EXPECT_EQ(data.ValueLeft()->fXAdvance, stored - 9);
    EXPECT_EQ(first->fLayersFirst->DefaultMaster()->Value()->fXAdvance, stored - 9);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
