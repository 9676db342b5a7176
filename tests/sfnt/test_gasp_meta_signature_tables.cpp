// The grid-fitting, metadata, signature and VOLT source tables: their order and version rules, and
// data that lies beyond the table or exceeds its limit.

#include "sfnt/gasp_table.h"
#include "sfnt/meta_table.h"
#include "sfnt/signature_table.h"
#include "sfnt/volt_source_table.h"

#include "support/stream_test_bytes.h"
#include "table_test_support.h"

#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/string_list.h"
#include "variation/variation_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;
using qm::testing::CollectedWarnings;
using qm::testing::Hex;
using qm::testing::Join;
using qm::testing::LoadTable;
using qm::testing::SavedTable;

namespace QM_UNITY_ID {
namespace {

class SmallTables : public ::testing::Test {
protected:
    void SetUp() override { TWarningCollector::Clear(); }
};

std::vector<uint8_t> BytesOfText(std::string_view aText) {
    return {aText.begin(), aText.end()};
}

TEST_F(SmallTables, GaspRangesStayInSizeOrderEqualSizesAsAdded) {
    TTableGasp gasp(Tag("gasp"));
    gasp.AddRange(20, 1);
    gasp.AddRange(8, 2);
    gasp.AddRange(65535, 3);
    gasp.AddRange(8, 0);
    ASSERT_EQ(gasp.Count(), 4);
    EXPECT_EQ(SavedTable(gasp), Hex("0000 0004 0008 0002 0008 0000 0014 0001 FFFF 0003"));
    gasp.Delete(0);
    gasp.Remove(gasp.Get(0));
    EXPECT_EQ(SavedTable(gasp), Hex("0000 0002 0014 0001 FFFF 0003"));
}

TEST_F(SmallTables, GaspVersionFollowsTheBehaviours) {
    const std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> cases = {
        {Hex("0000 0001 FFFF 000F"), Hex("0001 0001 FFFF 000F")},
        {Hex("0000 0002 0008 0002 FFFF 0003"), Hex("0000 0002 0008 0002 FFFF 0003")},
        {Hex("0001 0001 FFFF 0002"), Hex("0001 0001 FFFF 0002")},
    };
    for (const auto& [read, written] : cases) {
        TTableGasp gasp(Tag("gasp"));
        LoadTable(gasp, read);
        EXPECT_EQ(SavedTable(gasp), written);
        EXPECT_EQ(gasp.Version(), written[1]);
    }
    TTableGasp gasp(Tag("gasp"));
    gasp.SetSingleGrayRange();
    EXPECT_EQ(SavedTable(gasp), Hex("0001 0001 FFFF 000A"));
    EXPECT_EQ(CollectedWarnings(), "");
}

TEST_F(SmallTables, GaspReadsWhatLiesInsideAndRefusesUnknownVersions) {
    TTableGasp gasp(Tag("gasp"));
    LoadTable(gasp, Hex("0001 0003 0008 0002 FFFF 000F 00"));
    EXPECT_EQ(gasp.Count(), 2);
    EXPECT_EQ(CollectedWarnings(), "'gasp' table holds 2 of its 3 ranges\n");
    TWarningCollector::Clear();
    LoadTable(gasp, Hex("0002 0001 FFFF 000F"));
    EXPECT_EQ(gasp.Count(), 0);
    EXPECT_EQ(gasp.Version(), 2);
    EXPECT_EQ(CollectedWarnings(), "Unknown gasp table version (2)\n");
}

TEST_F(SmallTables, GaspSizesComeFromAndGoToTheMastersMetrics) {
    TTableGasp gasp(Tag("gasp"));
    gasp.AddRange(8, 2);
    gasp.AddRange(65535, 3);
    TVariationMetricsPrimary metrics(nullptr);
    metrics.f_gsp0 = 9;
    metrics.f_gsp1 = 100;
    metrics.f_gsp2 = 7;
    gasp.MetricsExport(metrics);
    EXPECT_EQ(SavedTable(gasp), Hex("0000 0002 0009 0002 0064 0003"));
    TVariationMetricsPrimary back(nullptr);
    gasp.VariationMetricsImport(back);
    EXPECT_EQ(back.f_gsp0, 9);
    EXPECT_EQ(back.f_gsp1, 100);
    EXPECT_EQ(back.f_gsp2, 0);
}

TEST_F(SmallTables, MetaWritesOneMapPerText) {
    TTableMeta meta(Tag("meta"));
    EXPECT_TRUE(meta.IsEmpty());
    meta.fDataDlng = u"Latn";
    EXPECT_EQ(meta.NumDataMaps(), 1u);
    const std::vector<uint8_t> one = SavedTable(meta);
    EXPECT_EQ(one, Join({Hex("00000001 00000000 0000001C 00000001"), BytesOfText("dlng"),
                         Hex("0000001C 00000004"), BytesOfText("Latn")}));
    meta.fDataSlng = u"Cyrl, Grëk";
    TTableMeta read(Tag("meta"));
    LoadTable(read, SavedTable(meta));
    EXPECT_EQ(read.fDataDlng, u"Latn");
    EXPECT_EQ(read.fDataSlng, u"Cyrl, Grëk");
    TGlobalMetrics global;
    read.GlobalMetricsImport(global);
    EXPECT_EQ(global.fDataSlng, u"Cyrl, Grëk");
    TTableMeta exported(Tag("meta"));
    exported.GlobalMetricsExport(global);
    EXPECT_EQ(SavedTable(exported), SavedTable(meta));
}

TEST_F(SmallTables, MetaReadsWhatLiesInsideAndSkipsLongData) {
    // A map of 10,000 bytes is read, one of 10,001 skipped; a record and data beyond the end are left out.
    const auto table = [](uint32_t length, uint32_t count) {
        std::vector<uint8_t> b = Join({Hex("00000001 00000000 0000001C"),
                                       Hex("000000"),
                                       {static_cast<uint8_t>(count)},
                                       BytesOfText("slng"),
                                       Hex("0000001C"),
                                       Hex("0000")});
        AppendBigEndian<uint16_t>(b, static_cast<uint16_t>(length));
        b.resize(28 + length, 'a');
        return b;
    };
    TTableMeta meta(Tag("meta"));
    LoadTable(meta, table(10000, 1));
    EXPECT_EQ(meta.fDataSlng.size(), 10000u);
    EXPECT_EQ(CollectedWarnings(), "");

    TTableMeta longer(Tag("meta"));
    LoadTable(longer, table(10001, 1));
    EXPECT_TRUE(longer.IsEmpty());
    EXPECT_EQ(CollectedWarnings(),
              "'meta' data map slng of 10001 bytes is longer than 10000 bytes and is skipped\n");

    TWarningCollector::Clear();
    std::vector<uint8_t> beyond = table(4, 2);
    beyond.resize(30);
    TTableMeta cut(Tag("meta"));
    LoadTable(cut, beyond);
    EXPECT_TRUE(cut.IsEmpty());
    EXPECT_EQ(CollectedWarnings(), "'meta' table holds 1 of its 2 data map records\n"
                                   "'meta' data map slng lies beyond the table's end and is skipped\n");

    TWarningCollector::Clear();
    std::vector<uint8_t> version2 = table(4, 1);
    StoreBigEndian<uint32_t>(&version2[kMetaHeaderLayout.OffsetOf(u"version")], 2);
    TTableMeta unknown(Tag("meta"));
    LoadTable(unknown, version2);
    EXPECT_TRUE(unknown.IsEmpty());
    EXPECT_EQ(CollectedWarnings(), "Unknown meta table version (2)\n");
}

TEST_F(SmallTables, DSIGIsWrittenWithoutSignatures) {
    TTableDSIG dsig(Tag("DSIG"));
    EXPECT_EQ(SavedTable(dsig), Hex("00000001 0000 0000"));
    LoadTable(dsig, Hex("00000001 0001 0001 00000001 00000004 0000000C 00000000"));
    EXPECT_EQ(dsig.NumSigs(), 1);
    EXPECT_EQ(SavedTable(dsig), Hex("00000001 0000 0001"));
    LoadTable(dsig, Hex("00000001"));
    EXPECT_EQ(dsig.Flag(), 0);
    EXPECT_EQ(CollectedWarnings(),
              "'DSIG' table ends before its field numSignatures; the missing fields read as 0\n");
}

TEST_F(SmallTables, TSIVReadsTextLinesInTheirEncodingAndWritesNothing) {
    const std::vector<std::pair<std::vector<uint8_t>, std::vector<std::u16string>>> cases = {
        {Join({Hex("EFBBBF"), BytesOfText("DEF_GLYPH \"\xC3\xA9\"\r\nEND")}), {u"DEF_GLYPH \"é\"", u"END"}},
        {BytesOfText("caf\xE9\rEND\n"), {u"café", u"END"}},
        {Hex("FFFE 4100 0A00 4200"), {u"A", u"B"}},
    };
    for (const auto& [bytes, lines] : cases) {
        TTableTSIV tsiv(Tag("TSIX"));
        LoadTable(tsiv, bytes);
        ASSERT_EQ(tsiv.Data().Count(), static_cast<int32_t>(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(tsiv.Data()[static_cast<int32_t>(i)], lines[i]);
        }
        EXPECT_TRUE(SavedTable(tsiv).empty());
    }
}

TEST_F(SmallTables, TheFixedTagClassesRefuseOtherTags) {
    EXPECT_THROW(TTableGasp(Tag("meta")), FontException);
    EXPECT_THROW(TTableMeta(Tag("gasp")), FontException);
    EXPECT_THROW(TTableDSIG(Tag("dsig")), FontException);
}

} // namespace
} // namespace QM_UNITY_ID
