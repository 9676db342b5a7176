// The font header, the horizontal and vertical headers and the maximum profile: their fixed values,
// what export fills in, tables that end early and metric values too large for their fields.

#include "sfnt/font_header_tables.h"

#include "support/stream_test_bytes.h"
#include "table_test_support.h"

#include "fontdata/records/font_properties.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "variation/named_instances.h"
#include "variation/variation_metrics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::BytesAt;
using qm::testing::CollectedWarnings;
using qm::testing::Hex;
using qm::testing::Join;
using qm::testing::LoadTable;
using qm::testing::SavedTable;

namespace QM_UNITY_ID {
namespace {

constexpr auto& kHeadLayout = TTableHead::TFields::Layout;

// The head field of that name in the table's bytes, as a number of aBytes bytes.
uint32_t HeadField(const std::vector<uint8_t>& aTable, std::u16string_view aField, int aBytes) {
    return BytesAt(aTable, kHeadLayout.OffsetOf(aField), aBytes);
}

class HeaderTables : public ::testing::Test {
protected:
    void SetUp() override { TWarningCollector::Clear(); }
};

TEST_F(HeaderTables, EachClassRefusesAnotherTag) {
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { TTableHead t(Tag("hhea")); }, "Creating Fonttable TTableHead with tag hhea"},
        {[] { TTableHhea t(Tag("vhea")); }, "Creating Fonttable TTableHhea with tag vhea"},
        {[] { TTableVhea t(Tag("hhea")); }, "Creating Fonttable TTableVhea with tag hhea"},
        {[] { TTableMaxp t(Tag("max")); }, "Creating Fonttable TTableMaxp with tag max "},
    };
    for (const auto& [create, message] : cases) {
        try {
            create();
            ADD_FAILURE() << "no exception for " << message;
        } catch (const FontException& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST_F(HeaderTables, HeadWritesItsFixedValuesWhateverWasRead) {
    std::vector<uint8_t> bytes = Hex("00020000 00018000 11223344 12345678 000B 0400"
                                     "0000000012345678 0000000012345679 FF9C FF38 0834 07D0"
                                     "0001 0009 0001 0001 0005");
    TTableHead head(Tag("head"));
    LoadTable(head, bytes);
    EXPECT_EQ(head.MagicNumber(), 0x12345678u) << "reading checks nothing";
    EXPECT_EQ(head.UnitsPerEm(), 1024);
    EXPECT_EQ(head.CheckSumAdjustment(), 0x11223344u);
    const std::vector<uint8_t> written = SavedTable(head);
    std::vector<uint8_t> expected = bytes;
    const std::vector<uint8_t> fixed = Hex("00010000");
    std::copy(fixed.begin(), fixed.end(), expected.begin());
    const std::vector<uint8_t> magic = Hex("5F0F3CF5");
    std::copy(magic.begin(), magic.end(), expected.begin() + kHeadLayout.OffsetOf(u"magicNumber"));
    StoreBigEndian(expected.data() + kHeadLayout.OffsetOf(u"fontDirectionHint"), int16_t{2});
    StoreBigEndian(expected.data() + kHeadLayout.OffsetOf(u"glyphDataFormat"), int16_t{0});
    EXPECT_EQ(written, expected);
    EXPECT_EQ(CollectedWarnings(), "");
}

TEST_F(HeaderTables, NewHeadHasTheDefaults) {
    TTableHead head(Tag("head"));
    const std::vector<uint8_t> b = SavedTable(head);
    ASSERT_EQ(b.size(), kHeadLayout.Size);
    EXPECT_EQ(HeadField(b, u"version", 4), 0x00010000u);
    EXPECT_EQ(HeadField(b, u"fontRevision", 4), 0x00010000u);
    EXPECT_EQ(HeadField(b, u"checkSumAdjustment", 4), 0u);
    EXPECT_EQ(HeadField(b, u"flags", 2), 3u);
    EXPECT_EQ(HeadField(b, u"unitsPerEm", 2), 2048u);
    EXPECT_EQ(HeadField(b, u"lowestRecPPEM", 2), 7u);
    EXPECT_EQ(head.Created, head.Modified);
    EXPECT_GT(head.Created, 3600LL * 24 * 365 * 100) << "now, counted from 1904";
}

TEST_F(HeaderTables, ATableThatEndsEarlyReadsTheRestAsZeroWithOneWarning) {
    TTableHead head(Tag("head"));
    LoadTable(head, Hex("00010000 00010000 00000000 5F0F3CF5 0003 03E8 0000"));
    EXPECT_EQ(head.UnitsPerEm(), 1000);
    EXPECT_EQ(head.Created, 0);
    EXPECT_EQ(head.LowestRecPPEM, 0);
    EXPECT_EQ(CollectedWarnings(),
              "'head' table ends before its field created; the missing fields read as 0\n");

    TWarningCollector::Clear();
    TTableHhea hhea(Tag("hhea"));
    LoadTable(hhea, Hex("00010000 0320 FF38 00"));
    EXPECT_EQ(hhea.Ascender, 800);
    EXPECT_EQ(hhea.Descender, -200);
    EXPECT_EQ(hhea.LineGap, 0);
    EXPECT_EQ(hhea.NumberOfHMetrics, 0);
    EXPECT_EQ(CollectedWarnings(),
              "'hhea' table ends before its field lineGap; the missing fields read as 0\n");

    TWarningCollector::Clear();
    TTableMaxp maxp(Tag("maxp"));
    LoadTable(maxp, Hex("00010000 0010 0020"));
    EXPECT_EQ(maxp.NumGlyphs(), 16);
    EXPECT_EQ(maxp.maxPoints, 32);
    EXPECT_EQ(maxp.maxContours, 0);
    EXPECT_EQ(CollectedWarnings(),
              "'maxp' table ends before its field maxContours; the missing fields read as 0\n");
}

TEST_F(HeaderTables, HeadMetricsExport) {
    TGlobalMetrics metrics;
    metrics.fFontRevision = TFixedRec::FromFixed(0x00028000);
    metrics.fUnitsPerEm = 1000;
    metrics.fCreated = 100;
    metrics.fModified = 200;
    metrics.fFlags = 0x1000B;
    TVarInstance instance;
    instance.fSelection = 0x2B; // bold, underline, outline, italic
    TCalculatedProperties calculated;
    calculated.BoundingBoxInfo.BoundingBox = {-40000.4, -12.5, 70000.0, 13.5};
    for (const auto& [lowest, expected] : std::vector<std::pair<int, int>>{{3, 7}, {9, 9}}) {
        metrics.fLowestRecPPEM = lowest;
        TTableHead head(Tag("head"));
        head.IndexToLocFormat = 1;
        head.MetricsExport(metrics, instance, calculated);
        EXPECT_EQ(head.LowestRecPPEM, expected);
        const std::vector<uint8_t> b = SavedTable(head);
        EXPECT_EQ(HeadField(b, u"fontRevision", 4), 0x00028000u);
        EXPECT_EQ(HeadField(b, u"flags", 2), 0x000Bu) << "flags keep their low bits";
        EXPECT_EQ(HeadField(b, u"unitsPerEm", 2), 1000u);
        EXPECT_EQ(HeadField(b, u"created", 8), 100u);
        EXPECT_EQ(HeadField(b, u"modified", 8), 200u);
        EXPECT_EQ(HeadField(b, u"xMin", 2), 0x8000u);
        EXPECT_EQ(HeadField(b, u"yMin", 2), 0xFFF4u) << "-12.5 rounds to the even -12";
        EXPECT_EQ(HeadField(b, u"xMax", 2), 0x7FFFu);
        EXPECT_EQ(HeadField(b, u"yMax", 2), 14u);
        EXPECT_EQ(HeadField(b, u"macStyle", 2), 0x0Fu) << "macStyle bold, italic, underline, outline";
        EXPECT_EQ(HeadField(b, u"indexToLocFormat", 2), 1u) << "indexToLocFormat is the exporter's";
    }
    TGlobalMetrics back;
    TTableHead head(Tag("head"));
    head.MetricsExport(metrics, instance, calculated);
    head.GlobalMetricsImport(back);
    EXPECT_EQ(back.fFontRevision, metrics.fFontRevision);
    EXPECT_EQ(back.fUnitsPerEm, 1000);
    EXPECT_EQ(back.fCreated, 100);
    EXPECT_EQ(back.fFlags, 0x000B);
}

TEST_F(HeaderTables, HheaKeepsWhatItReadAndExportResetsVersionAndReserved) {
    const std::vector<uint8_t> bytes =
        Hex("00011000 0320 FF38 0010 0400 FFF0 FFE0 03F0 0001 0000 0000 0001 0002 0003 0004 0005 0102");
    TTableHhea hhea(Tag("hhea"));
    LoadTable(hhea, bytes);
    EXPECT_EQ(SavedTable(hhea), bytes);

    TGlobalMetrics global;
    TVariationMetricsPrimary variation(nullptr);
    variation.f_hcrs = 5;
    variation.f_hcrn = -1;
    variation.f_hcof = 40000;
    TVariationMetricsExPrimary extended(nullptr);
    extended.fAscender = 900;
    extended.fDescender = -70000;
    extended.fLineGap = 10;
    TCalculatedProperties calculated;
    calculated.AdvanceWidthMax = 70000;
    calculated.MinLeftSideBearing = -50000;
    calculated.MinRightSideBearing = -3;
    calculated.MaxXExtent = 1200;
    hhea.MetricsExport(global, variation, extended, calculated, 7);
    EXPECT_EQ(
        SavedTable(hhea),
        Hex("00010000 0384 8000 000A FFFF 8000 FFFD 04B0 0005 FFFF 7FFF 0000 0000 0000 0000 0000 0007"));
    EXPECT_EQ(CollectedWarnings(),
              "'hhea' descender -70000 does not fit 16 bits; written as -32768\n"
              "'hhea' advanceWidthMax 70000 does not fit 16 bits; written as 65535\n"
              "'hhea' minLeftSideBearing -50000 does not fit 16 bits; written as -32768\n"
              "'hhea' caretOffset 40000 does not fit 16 bits; written as 32767\n");

    TVariationMetricsPrimary variationBack(nullptr);
    TVariationMetricsExPrimary extendedBack(nullptr);
    hhea.VariationMetricsImport(variationBack, extendedBack);
    EXPECT_EQ(extendedBack.fAscender, 900);
    EXPECT_EQ(extendedBack.fDescender, -32768);
    EXPECT_EQ(variationBack.f_hcrs, 5);
    EXPECT_EQ(variationBack.f_hcof, 32767);
}

TEST_F(HeaderTables, NewVheaKeepsVersionOnePointOneThroughExport) {
    TTableVhea vhea(Tag("vhea"));
    TVariationMetricsPrimary variation(nullptr);
    variation.f_vasc = 500;
    variation.f_vdsc = -500;
    variation.f_vlgp = 0;
    variation.f_vcrs = 0;
    variation.f_vcrn = 1;
    TCalculatedProperties calculated;
    calculated.AdvanceHeightMax = 1000;
    calculated.MinTopSideBearing = 10;
    calculated.MinBottomSideBearing = -20;
    calculated.MaxYExtent = 990;
    vhea.NumOfLongVerMetrics = 3;
    vhea.MetricsExport(variation, calculated);
    EXPECT_EQ(
        SavedTable(vhea),
        Hex("00011000 01F4 FE0C 0000 03E8 000A FFEC 03DE 0000 0001 0000 0000 0000 0000 0000 0000 0003"));
    TVariationMetricsPrimary back(nullptr);
    vhea.VariationMetricsImport(back);
    EXPECT_EQ(back.f_vasc, 500);
    EXPECT_EQ(back.f_vcrn, 1);
}

TEST_F(HeaderTables, MaxpOfVersionOhPointFiveIsHeldAsOnePointOh) {
    TTableMaxp maxp(Tag("maxp"));
    maxp.maxPoints = 9;
    LoadTable(maxp, Hex("00005000 052A"));
    EXPECT_EQ(SavedTable(maxp), Join({Hex("00010000 052A"), std::vector<uint8_t>(26, 0)}));
    EXPECT_EQ(CollectedWarnings(), "") << "a 0.5 table is not short";
}

TEST_F(HeaderTables, MaxpOfAnUnknownVersionKeepsItsCounts) {
    TTableMaxp maxp(Tag("maxp"));
    maxp.maxPoints = 9;
    LoadTable(maxp, Hex("00020000 0003 0004"));
    EXPECT_EQ(CollectedWarnings(), "Unknown maxp table version (2,0)\n");
    EXPECT_EQ(maxp.maxPoints, 9);
    EXPECT_EQ(maxp.Version().AsFixed(), TTableMaxp::kVersion10);

    TTableMaxp other(Tag("maxp"));
    other.Assign(maxp);
    EXPECT_EQ(other.maxPoints, 9);
    EXPECT_EQ(other.NumGlyphs(), 3);
}

TEST_F(HeaderTables, MaxpExportData) {
    TGlobalMetrics global;
    global.fMaxTwilightPoints = 4;
    global.fMaxStorage = 5;
    global.fMaxFunctionDefs = 6;
    global.fMaxInstructionDefs = 7;
    global.fMaxStackElements = 8;
    TCalculatedProperties calculated;
    calculated.MaxPoints = 100;
    calculated.MaxContours = 70000;
    calculated.MaxCompositePoints = 2;
    calculated.MaxCompositeContours = 3;
    calculated.MaxSizeOfInstructions = 11;
    calculated.MaxComponentElements = 12;
    calculated.MaxComponentDepth = 13;

    TTableMaxp maxp(Tag("maxp"));
    maxp.ExportData(global, calculated, 5, true, true);
    EXPECT_EQ(SavedTable(maxp), Hex("00005000 0005"));

    for (const auto& [zones, expected] : std::vector<std::pair<int, uint16_t>>{{0, 1}, {2, 2}, {5, 1}}) {
        global.fMaxZones = zones;
        maxp.ExportData(global, calculated, 5, false, true);
        EXPECT_EQ(maxp.maxZones, expected);
    }
    EXPECT_EQ(SavedTable(maxp),
              Hex("00010000 0005 0064 FFFF 0002 0003 0001 0004 0005 0006 0007 0008 000B 000C 000D"));

    maxp.ExportData(global, calculated, 5, false, false);
    EXPECT_EQ(SavedTable(maxp),
              Hex("00010000 0005 0064 FFFF 0002 0003 0001 0000 0000 0000 0000 0000 0000 000C 000D"));
    EXPECT_NE(CollectedWarnings().find("'maxp' maxContours 70000 does not fit 16 bits; written as 65535"),
              std::string::npos);

    TGlobalMetrics back;
    maxp.ExportData(global, calculated, 5, false, true);
    maxp.GlobalMetricsImport(back);
    EXPECT_EQ(back.fMaxZones, 1);
    EXPECT_EQ(back.fMaxStackElements, 8);
    EXPECT_EQ(back.fMaxSizeOfInstructions, 11);
}

} // namespace
} // namespace QM_UNITY_ID
