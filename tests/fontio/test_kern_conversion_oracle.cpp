// Real kern tables judged by fontTools: DejaVu Sans's and one of 20,000 pairs (its subtable length and
// searchRange wrapped) read with every pair fontTools reads, written back to fontTools' bytes (the large
// one in two subtables that give the same pairs), and
// converted into a pair lookup that holds exactly fontTools' kernTables[0].kernTable, which, attached
// to kern, gives those pairs back.

#include "kern_test_font.h"

#include "fontcontainer/kern_table.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/kern_conversion.h"
#include "sfnt/table_test_support.h"
#include "support/kern_fixture_fonts.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "support/written_layout_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::fontio_test;
using qm::testing::CollectedWarnings;

namespace QM_UNITY_ID {
namespace {

class KernConversionOracle : public qm::testing::TTempFolderTest {
protected:
    // Reads the fixture's kern table, checks it against fontTools and converts it.
    void Judge(const std::filesystem::path& aFont, bool aShape = false) {
        ASSERT_FALSE(aFont.empty());
        const std::string raw = qm::testing::ReadWholeFile(aFont.string() + ".kern");
        const std::vector<uint8_t> bytes(raw.begin(), raw.end());
        std::vector<std::string> expected = qm::testing::FontToolsKernPairs(aFont);
        ASSERT_FALSE(expected.empty());
        const int32_t glyphCount = std::atoi(expected.front().c_str() + 7);
        expected.erase(expected.begin());
        ASSERT_GE(expected.size(), 2000u);

        TWarningCollector::Clear();
        TTableKern kern(Tag("kern"));
        qm::testing::LoadTable(kern, bytes);
        EXPECT_EQ(CollectedWarnings(), "");
        std::vector<std::string> read;
        for (int32_t i = 0; i < kern.Count(); ++i) {
            const TKerningPairEx* pair = kern.Get(i);
            read.push_back(Line(pair->Left, pair->Right, pair->Value));
        }
        EXPECT_EQ(read, expected);
        // fontTools writes one subtable whatever its size; past the pairs whose length fits 16 bits the
        // table is written as several, which give the same pairs.
        const std::vector<uint8_t> saved = qm::testing::SavedTable(kern);
        if (kern.Count() <= TTableKern::kMaxPairsPerSubtable) {
            EXPECT_TRUE(saved == bytes) << "the written table differs from fontTools' bytes";
        } else {
            TTableKern again(Tag("kern"));
            qm::testing::LoadTable(again, saved);
            EXPECT_EQ(qm::testing::BytesAt(saved, 2, 2),
                      uint32_t(kern.Count() + TTableKern::kMaxPairsPerSubtable - 1) /
                          TTableKern::kMaxPairsPerSubtable);
            std::vector<std::string> reread;
            for (int32_t i = 0; i < again.Count(); ++i) {
                reread.push_back(Line(again.Get(i)->Left, again.Get(i)->Right, again.Get(i)->Value));
            }
            EXPECT_EQ(reread, expected);
        }

        TKernTestFont font(glyphCount);
        TGPOSPairLookup* lookup = TKerningConverter::KernToGPOS(font.Set(), &kern);
        ASSERT_EQ(lookup->SubTables().Count(), 1);
        std::vector<std::string> converted;
        for (const TGPOSPair* pair :
             static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(0))->Items()) {
            ASSERT_EQ(pair->ClassFirst()->GlyphCount(), 1);
            ASSERT_EQ(pair->ClassSecond()->GlyphCount(), 1);
            converted.push_back(Line(pair->ClassFirst()->Glyphs().Items(0)->GlyphIndex(),
                                     pair->ClassSecond()->Glyphs().Items(0)->GlyphIndex(),
                                     pair->fLayersFirst->DefaultMaster()->fValue->fXAdvance));
        }
        EXPECT_EQ(converted, expected);
        EXPECT_EQ(CollectedWarnings(), "");

        TOpenTypeFeature* feature =
            font.Feature("kern", {lookup}, {font.Language("latn", DefaultLanguageTag)});
        feature->SetName(TKerningConverter::kKernTableLookupName);
        JudgeWayBack(font, expected);
        if (aShape) {
            JudgeWrittenGPOS(font, aFont);
        }
    }

    // With every glyph encoded, the attached lookup gives back the kern table's pairs, bar those of 0.
    static void JudgeWayBack(TKernTestFont& aFont, const std::vector<std::string>& aExpected) {
        for (int32_t i = 0; i < aFont.Font().Count(); ++i) {
            aFont.Font().AddCharacter(0xF0000 + i, i);
        }
        TTableKern back(Tag("kern"));
        TKerningConverter::GPOSToKern(aFont.Set(), &back);
        std::vector<std::string> pairs;
        for (int32_t i = 0; i < back.Count(); ++i) {
            const TKerningPairEx* pair = back.Get(i);
            pairs.push_back(Line(pair->Left, pair->Right, pair->Value));
        }
        std::vector<std::string> nonZero;
        std::copy_if(aExpected.begin(), aExpected.end(), std::back_inserter(nonZero),
                     [](const std::string& line) { return !line.ends_with(" 0"); });
        EXPECT_EQ(pairs, nonZero);
    }

    // The lookup attached to kern in latn's default language system, written as the exporter writes
    // GPOS (split into subtables that fit their offsets), in place of the kern table in a copy of the
    // font: OTS passes it and hb-shape draws every two-letter string as the kern table did.
    void JudgeWrittenGPOS(TKernTestFont& aFont, const std::filesystem::path& aPath) {
        const qm::testing::TWrittenLayoutTables tables = qm::testing::WriteLayoutHalves(*aFont.Set());
        ASSERT_TRUE(tables.count("GPOS"));
        const std::filesystem::path gposPath = fRoot / "GPOS.bin";
        const std::vector<uint8_t>& bytes = tables.at("GPOS");
        std::ofstream(gposPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const std::vector<std::string> verdicts = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
            qm::testing::KernFontsScript(), {"judge", aPath.string(), gposPath.string()}));
        ASSERT_EQ(verdicts.size(), 2u);
        EXPECT_EQ(verdicts[0], "ots ok");
        EXPECT_EQ(verdicts[1], "hb same 20164");
    }

    static std::string Line(int32_t aLeft, int32_t aRight, int32_t aValue) {
        return "p " + std::to_string(aLeft) + " " + std::to_string(aRight) + " " + std::to_string(aValue);
    }
};

TEST_F(KernConversionOracle, DejaVuSansKernTable) {
    Judge(qm::testing::MakeDejaVuKernOnlyFont(fRoot));
}

TEST_F(KernConversionOracle, TwentyThousandPairs) {
    Judge(qm::testing::MakeKernPairsFont(fRoot, 20000), true);
}

} // namespace
} // namespace QM_UNITY_ID
