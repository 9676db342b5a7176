// The OS/2 table: versions below 4 held as 4, version 5 kept, the weight class repair, what export
// fills in and the light readers' flags.

#include "sfnt/os2_table.h"

#include "support/stream_test_bytes.h"
#include "table_test_support.h"

#include "fontdata/records/font_properties.h"
#include "fontdata/records/general_font_info.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/warning_collector.h"
#include "variation/named_instances.h"
#include "variation/variation_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;
using qm::testing::BytesAt;
using qm::testing::CollectedWarnings;
using qm::testing::LoadTable;
using qm::testing::SavedTable;

namespace {

class OS2Table : public ::testing::Test {
protected:
    void SetUp() override { TWarningCollector::Clear(); }
};

// A new table's bytes as a table of the given version and length.
std::vector<uint8_t> TableOfVersion(uint16_t aVersion, size_t aLength) {
    TTableOS_2 table(Tag("OS/2"));
    std::vector<uint8_t> b = SavedTable(table);
    b.resize(aLength, 0);
    b[0] = static_cast<uint8_t>(aVersion >> 8);
    b[1] = static_cast<uint8_t>(aVersion);
    return b;
}

TEST_F(OS2Table, OlderVersionsAreHeldAsVersionFourWithTheAddedFieldsZero) {
    for (const auto& [version, length] : std::vector<std::pair<uint16_t, size_t>>{{0, 78}, {1, 86}}) {
        std::vector<uint8_t> bytes = TableOfVersion(version, length);
        TTableOS_2 table(Tag("OS/2"));
        LoadTable(table, bytes);
        EXPECT_EQ(table.Version(), 4);
        const std::vector<uint8_t> written = SavedTable(table);
        ASSERT_EQ(written.size(), 96u);
        std::vector<uint8_t> expected = bytes;
        expected.resize(96, 0);
        expected[1] = 4;
        if (version == 0) {
            EXPECT_EQ(BytesAt(written, 78, 4), 0u) << "no code page ranges";
        }
        EXPECT_EQ(written, expected) << version;
    }
    EXPECT_EQ(CollectedWarnings(), "");
}

TEST_F(OS2Table, VersionFiveKeepsItsOpticalSizes) {
    std::vector<uint8_t> bytes = TableOfVersion(5, 100);
    bytes[97] = 8;
    bytes[99] = 72;
    TTableOS_2 table(Tag("OS/2"));
    LoadTable(table, bytes);
    EXPECT_EQ(table.Version(), 5);
    EXPECT_EQ(SavedTable(table), bytes);
}

TEST_F(OS2Table, WeightClassOutsideOneToThousandReadsAsFourHundred) {
    for (const auto& [weight, expected] :
         std::vector<std::pair<uint16_t, uint16_t>>{{0, 400}, {1001, 400}, {1000, 1000}}) {
        std::vector<uint8_t> bytes = TableOfVersion(4, 96);
        bytes[4] = static_cast<uint8_t>(weight >> 8);
        bytes[5] = static_cast<uint8_t>(weight);
        TTableOS_2 table(Tag("OS/2"));
        LoadTable(table, bytes);
        TGeneralFontInfoItem info;
        table.AddGeneralFontInfo(info);
        EXPECT_EQ(info.Weight, expected) << weight;
    }
}

TEST_F(OS2Table, ATableThatEndsEarlyReadsTheRestAsZero) {
    std::vector<uint8_t> bytes = TableOfVersion(4, 90);
    TTableOS_2 table(Tag("OS/2"));
    LoadTable(table, bytes);
    const std::vector<uint8_t> written = SavedTable(table);
    ASSERT_EQ(written.size(), 96u);
    EXPECT_EQ(BytesAt(written, 86, 4), 0u);
    EXPECT_EQ(CollectedWarnings(),
              "'OS/2' table ends before its field usDefaultChar; the missing fields read as 0\n");
}

TEST_F(OS2Table, ExportDataAndImports) {
    TGlobalMetrics global;
    global.fFontEmbedding = 0x10004;
    global.fUnicodeRange1 = 7;
    global.fCodePageRange1 = 0x80000001;
    global.fVendID = Tag("QM");
    global.fUseTypoMetrics = true;
    TVariationMetricsPrimary metrics(nullptr);
    metrics.f_hasc = 800;
    metrics.f_hdsc = -200;
    metrics.f_hcla = 900;
    metrics.f_hcld = -200;
    metrics.f_xhgt = 500;
    metrics.f_cpht = 40000;
    metrics.f_strs = 50;
    TVarInstance instance;
    instance.fWeightClass = 700;
    instance.fFamilyClass = -2;
    instance.fSelection = 0x21;
    instance.fPanose.FamilyType = 2;
    TCalculatedProperties calculated;
    calculated.AvgCharWidth = 512;
    calculated.FirstCharacter = 32;
    calculated.LastCharacter = 0x1F600;
    calculated.BreakChar = 32;

    TTableOS_2 table(Tag("OS/2"));
    table.ExportData(global, metrics, instance, calculated, false);
    std::vector<uint8_t> b = SavedTable(table);
    ASSERT_EQ(b.size(), 96u);
    EXPECT_EQ(BytesAt(b, 0, 2), 4u);
    EXPECT_EQ(BytesAt(b, 2, 2), 512u);
    EXPECT_EQ(BytesAt(b, 4, 2), 700u);
    EXPECT_EQ(BytesAt(b, 8, 2), 4u) << "fsType keeps its low bits";
    EXPECT_EQ(BytesAt(b, 26, 2), 50u);
    EXPECT_EQ(BytesAt(b, 30, 2), 0xFFFEu);
    EXPECT_EQ(b[32], 2);
    EXPECT_EQ(BytesAt(b, 58, 4), 0x514D2020u) << "QM and two blanks";
    EXPECT_EQ(BytesAt(b, 62, 2), 0xA1u) << "USE_TYPO_METRICS added";
    EXPECT_EQ(BytesAt(b, 64, 2), 32u);
    EXPECT_EQ(BytesAt(b, 66, 2), 0xFFFFu);
    EXPECT_EQ(BytesAt(b, 68, 2), 800u);
    EXPECT_EQ(BytesAt(b, 76, 2), 200u) << "usWinDescent is the descender negated";
    EXPECT_EQ(BytesAt(b, 86, 2), 500u);
    EXPECT_EQ(BytesAt(b, 88, 2), 32767u);
    EXPECT_EQ(BytesAt(b, 92, 2), 32u);
    EXPECT_EQ(CollectedWarnings(), "'OS/2' sCapHeight 40000 does not fit 16 bits; written as 32767\n");

    TGlobalMetrics globalBack;
    table.GlobalMetricsImport(globalBack);
    EXPECT_EQ(globalBack.fFontEmbedding, 4);
    EXPECT_EQ(globalBack.fCodePageRange1, 0x80000001u);
    EXPECT_TRUE(globalBack.fUseTypoMetrics);
    TVariationMetricsPrimary metricsBack(nullptr);
    table.VariationMetricsImport(metricsBack);
    EXPECT_EQ(metricsBack.f_hcld, -200);
    EXPECT_EQ(metricsBack.f_strs, 50);
    TVarInstance instanceBack;
    table.VarInstanceImport(instanceBack);
    EXPECT_EQ(instanceBack.fFamilyClass, -2);
    EXPECT_EQ(instanceBack.fSelection, 0xA1u);
    TGeneralFontInfoItem info;
    table.AddGeneralFontInfo(info);
    EXPECT_TRUE(info.IsSymbol);
    EXPECT_EQ(info.Italic, 1);
    EXPECT_FALSE(info.IsRegular);

    table.ExportData(global, metrics, instance, calculated, true);
    EXPECT_EQ(SavedTable(table).size(), 86u) << "a symbol font's version 1 table";
}

TEST_F(OS2Table, AVersionZeroTableNeverSetsIsSymbol) {
    std::vector<uint8_t> bytes = TableOfVersion(0, 78);
    TTableOS_2 table(Tag("OS/2"));
    LoadTable(table, bytes);
    TGeneralFontInfoItem info;
    table.AddGeneralFontInfo(info);
    EXPECT_FALSE(info.IsSymbol);
    EXPECT_TRUE(info.IsRegular);
}

} // namespace
