// The pair data of the designer over a real font's class kerning: the value it shows for each pair
// item is the kerning fontTools finds for the item's two primary glyphs in the same lookup.

#include "fontio/sfnt_import_test_support.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "ui/designer/activedata/active_gpos_data.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// stdin: lines "n first second"; stdout: the x advance of the first glyph that the n-th pair adjustment
// lookup of the GPOS table gives the pair (the first subtable that covers the first glyph and holds
// the pair), or "none".
constexpr const char* kKernOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
lookups = [l for l in font['GPOS'].table.LookupList.Lookup
           if l.LookupType == 2 or (l.LookupType == 9 and l.SubTable[0].ExtensionLookupType == 2)]
def kern(lookup, first, second):
    for sub in lookup.SubTable:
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
    n, first, second = line.split()
    print(kern(lookups[int(n)], first, second))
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
                questions.push_back(std::to_string(pairLookup) + " " + Utf16ToUtf8(data.GlyphLeft()->Name()) +
                                    " " + Utf16ToUtf8(data.GlyphRight()->Name()));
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

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
