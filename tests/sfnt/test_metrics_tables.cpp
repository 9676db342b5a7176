// The horizontal and vertical metrics and the glyph locations: the count of full records, the short
// and long location formats, and counts the table's bytes cannot hold.

#include "sfnt/metrics_tables.h"

#include "support/stream_test_bytes.h"
#include "table_test_support.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;
using qm::testing::CollectedWarnings;
using qm::testing::Hex;
using qm::testing::LoadTable;
using qm::testing::SavedTable;

namespace QM_UNITY_ID {
namespace {

// Drives the horizontal and vertical metrics tables and the glyph locations through short byte
// strings, comparing the values read, the bytes written and the exact exception text. Neither the
// glyph count nor the number of full records is stored in these tables' own bytes, so a test sets
// them on the object before LoadTable. Collected warnings outlive a single table, so the fixture
// empties them before each test.
class MetricsTables : public ::testing::Test {
protected:
    void SetUp() override { TWarningCollector::Clear(); }
};

// Turns a raised FontException into its message, so one comparison checks both that the call
// failed and why. If nothing is raised the fixed text comes back and the comparison fails with a
// readable difference. Exceptions of other types are not caught here.
std::string ExceptionText(const std::function<void()>& aRun) {
    try {
        aRun();
    } catch (const FontException& e) {
        return e.what();
    }
    return "no FontException";
}

TEST_F(MetricsTables, FullRecordsCoverAllButTheTrailingRunOfTheLastAdvance) {
    // In {500, 600, 600, 600} the run of 600 starts at glyph 1, whose full record supplies the
    // advance for the glyphs after it, so 2 full records are enough. Equal advances at the front
    // save nothing: {500, 500, 600, 600} needs 3. Three equal advances count as 2, one glyph as 1
    // and an empty table as 0.
    const std::vector<std::pair<std::vector<int>, int>> cases = {
        {{500, 600, 600, 600}, 2}, {{500, 600, 700}, 3}, {{500, 500, 600, 600}, 3},
        {{600, 600, 600}, 2},      {{600}, 1},           {{}, 0},
    };
    for (const auto& [advances, expected] : cases) {
        // Both tables get the same advances, because they are expected to count by the same rule.
        TTableHmtx hmtx(Tag("hmtx"));
        TTableVmtx vmtx(Tag("vmtx"));
        for (int advance : advances) {
            hmtx.AddHorizontalMetrics(0, advance);
            vmtx.AddVerticalMetrics(0, advance);
        }
        hmtx.UpdateNumberOfHMetrics();
        vmtx.UpdateNumberOfVMetrics();
        EXPECT_EQ(hmtx.numberOfHMetrics(), expected) << advances.size();
        EXPECT_EQ(vmtx.NumOfLongVerMetrics(), expected) << advances.size();
    }
}

TEST_F(MetricsTables, HmtxWritesFullRecordsThenSideBearingsAndReadsThemBack) {
    TTableHmtx hmtx(Tag("hmtx"));
    hmtx.AddHorizontalMetrics(10, 500);
    hmtx.AddHorizontalMetrics(-20, 600);
    hmtx.AddHorizontalMetrics(30, 600);
    hmtx.AddHorizontalMetrics(40, 600);
    const std::vector<uint8_t> bytes = SavedTable(hmtx);
    // Two full records of advance then side bearing, 500/10 and 600/-20, followed by the bare side
    // bearings 30 and 40. Advances are unsigned and bearings signed, so -20 is written as FFEC.
    EXPECT_EQ(bytes, Hex("01F4 000A 0258 FFEC 001E 0028"));

    TTableHmtx read(Tag("hmtx"));
    // The 12 bytes split correctly only with both counts: 2 full records take 8 bytes, and the
    // other 4 - 2 = 2 glyphs take 2 bytes each.
    read.InitializeNumGlyphs(4);
    read.SetNumberOfHMetrics(2);
    LoadTable(read, bytes);
    ASSERT_EQ(read.Count(), 4);
    // Glyphs 2 and 3 have no advance of their own in the bytes and take the 600 of the last full
    // record.
    EXPECT_EQ(read.GetHorizontalMetricsWidth(2), 600);
    EXPECT_EQ(read.GetHorizontalMetricsWidth(3), 600);
    EXPECT_EQ(read.GetHorizontalMetricsLeftSide(3), 40);
    EXPECT_EQ(read.GetHorizontalMetricsLeftSide(1), -20);

    TTableHmtx fewer(Tag("hmtx"));
    fewer.InitializeNumGlyphs(1);
    fewer.SetNumberOfHMetrics(2);
    LoadTable(fewer, bytes);
    EXPECT_EQ(fewer.Count(), 1) << "full records beyond the glyph count are ignored";
}

TEST_F(MetricsTables, CountsTheBytesCannotHoldRaiseBeforeAnythingIsRead) {
    TTableHmtx hmtx(Tag("hmtx"));
    hmtx.InitializeNumGlyphs(3);
    // The count of full records is still zero here. With glyphs present there would be no advance
    // to repeat, so this is reported ahead of any size check.
    EXPECT_EQ(ExceptionText([&] { LoadTable(hmtx, Hex("01F4 000A")); }),
              "hmtx numberOfHMetrics is zero while numGlyphs>0 !!");
    // Three glyphs with 2 full records need 2 * 4 + 1 * 2 = 10 bytes, two more than are given.
    hmtx.SetNumberOfHMetrics(2);
    EXPECT_EQ(ExceptionText([&] { LoadTable(hmtx, Hex("01F4 000A 0258 FFEC")); }),
              "'hmtx' table of 8 bytes cannot hold 3 glyphs with 2 full records");
    // The size is checked before records are added, so the two failed loads leave the table empty.
    EXPECT_EQ(hmtx.Count(), 0);
    // The largest 16-bit counts would need 65535 * 4 = 262140 bytes; the load must stop at the
    // comparison with the 4 present.
    hmtx.InitializeNumGlyphs(65535);
    hmtx.SetNumberOfHMetrics(65535);
    EXPECT_EQ(ExceptionText([&] { LoadTable(hmtx, Hex("01F4 000A")); }),
              "'hmtx' table of 4 bytes cannot hold 65535 glyphs with 65535 full records");

    TTableVmtx vmtx(Tag("vmtx"));
    vmtx.InitializeNumGlyphs(2);
    EXPECT_EQ(ExceptionText([&] { LoadTable(vmtx, Hex("")); }),
              "vmtx numOfLongVerMetrics is zero while numGlyphs>0 !!");
    vmtx.SetNumOfLongVerMetrics(1);
    EXPECT_EQ(ExceptionText([&] { LoadTable(vmtx, Hex("03E8 0010")); }),
              "'vmtx' table of 4 bytes cannot hold 2 glyphs with 1 full records");
    // One full record and one bare bearing fill exactly 6 bytes. Glyph 1 takes the height 1000
    // (03E8) from glyph 0 and has its own top side, 0020 = 32.
    LoadTable(vmtx, Hex("03E8 0010 0020"));
    EXPECT_EQ(vmtx.GetVerticalMetricsHeight(1), 1000);
    EXPECT_EQ(vmtx.GetVerticalMetricsTopSide(1), 32);

    TTableLoca loca(Tag("loca"));
    // Locations hold one offset more than there are glyphs, since the last one marks the end of
    // the last glyph. Two glyphs in the long format therefore need 3 * 4 = 12 bytes, not 8.
    loca.NumGlyphs = 2;
    loca.indexToLocFormat = 1;
    EXPECT_EQ(ExceptionText([&] { LoadTable(loca, Hex("00000000 00000010")); }),
              "'loca' table of 8 bytes cannot hold 3 offsets");
    // Only formats 0 and 1 exist. The 12 bytes would be enough for three long offsets, so the
    // format value alone causes this failure.
    loca.indexToLocFormat = 2;
    EXPECT_EQ(ExceptionText([&] { LoadTable(loca, Hex("00000000 00000010 00000020")); }),
              "Wrong indexToLocFormat value 2");
}

TEST_F(MetricsTables, IndexErrorsAndSetters) {
    TTableHmtx hmtx(Tag("hmtx"));
    hmtx.AddHorizontalMetrics(1, 2);
    // An advance cannot be negative, so the setter stores 0 for -5.
    hmtx.SetHorizontalMetricsWidth(0, -5);
    EXPECT_EQ(hmtx.GetHorizontalMetricsWidth(0), 0);
    // Index 1 is the first past the end of a table with one record. The texts are compared in
    // full, so rewording a message in the table classes breaks these lines.
    EXPECT_EQ(ExceptionText([&] { hmtx.GetHorizontalMetricsWidth(1); }), "GetHorizontalMetricsWidth");
    EXPECT_EQ(ExceptionText([&] { hmtx.GetHorizontalMetricsLeftSide(1); }), "GetHorizontalMetricsLeftSide");
    EXPECT_EQ(ExceptionText([&] { hmtx.SetHorizontalMetricsWidth(1, 0); }), "GetHorizontalMetricsLeftSide");
    TTableVmtx vmtx(Tag("vmtx"));
    vmtx.AddVerticalMetrics(1, 2);
    vmtx.SetVerticalMetricsHeight(0, -5);
    EXPECT_EQ(vmtx.GetVerticalMetricsHeight(0), 0);
    EXPECT_EQ(ExceptionText([&] { vmtx.GetVerticalMetricsHeight(1); }), "GetHorizontalMetricsWidth");
    EXPECT_EQ(ExceptionText([&] { vmtx.SetVerticalMetricsTopSide(1, 0); }), "GetHorizontalMetricsLeftSide");
    // The constructor refuses a tag that does not belong to its table.
    EXPECT_EQ(ExceptionText([] { TTableLoca t(Tag("glyf")); }),
              "Creating Fonttable TTableLoca with tag glyf");

    // Insert makes a second record. The bearing 7 is set on index 0 so that, after Swap, finding
    // it at index 1 proves that whole records changed places.
    hmtx.Insert(0);
    hmtx.SetHorizontalMetricsLeftSide(0, 7);
    hmtx.Swap(0, 1);
    EXPECT_EQ(hmtx.GetHorizontalMetricsLeftSide(1), 7);
    hmtx.Delete(1);
    EXPECT_EQ(hmtx.Count(), 1);
}

TEST_F(MetricsTables, AverageWidths) {
    TTableHmtx hmtx(Tag("hmtx"));
    // An empty table gives 0 in both calculations instead of dividing by a count of zero.
    EXPECT_EQ(hmtx.CalculatedAvgCharWidthVersion3(), 0);
    EXPECT_EQ(hmtx.CalculatedAvgCharWidthVersion012(), 0);
    for (int advance : {0, 500, 700}) {
        hmtx.AddHorizontalMetrics(0, advance);
    }
    // The version 3 average leaves out glyphs with zero advance: (500 + 700) / 2 = 600. The other
    // one divides by all three glyphs: 1200 / 3 = 400.
    EXPECT_EQ(hmtx.CalculatedAvgCharWidthVersion3(), 600);
    EXPECT_EQ(hmtx.CalculatedAvgCharWidthVersion012(), 400);
}

TEST_F(MetricsTables, LocaFormatFollowsTheOffsets) {
    // The short format stores half of each offset in 16 bits, so each offset must be even and at
    // most 65535 * 2 = 131070. Thus 251 forces the long format because it is odd, and 131072
    // because its half is 65536.
    const std::vector<std::pair<std::vector<uint32_t>, int>> cases = {
        {{0, 100, 250}, 0}, {{0, 100, 251}, 1}, {{0, 100, 131070}, 0}, {{0, 100, 131072}, 1}, {{}, 0}};
    for (const auto& [offsets, format] : cases) {
        TTableLoca loca(Tag("loca"));
        // Starts from the opposite format, so an update that changes nothing fails in each case.
        loca.indexToLocFormat = 1 - format;
        for (uint32_t offset : offsets) {
            loca.AddOffset(offset);
        }
        loca.UpdateIndexToLocFormat();
        EXPECT_EQ(loca.indexToLocFormat, format) << offsets.size();
    }
}

TEST_F(MetricsTables, LocaShortValuesAreHalfTheOffsets) {
    TTableLoca loca(Tag("loca"));
    loca.NumGlyphs = 2;
    // The format was not set and reads as short: 0032 is 50 and gives offset 100, 0033 is 51 and
    // gives 102. 102 is not a multiple of 4, which causes the warning checked below.
    LoadTable(loca, Hex("0000 0032 0033"));
    ASSERT_EQ(loca.Count(), 3);
    EXPECT_EQ(loca.Get(1)->Offset, 100u);
    EXPECT_EQ(SavedTable(loca), Hex("0000 0032 0033"));
    EXPECT_EQ(CollectedWarnings(), "TheIndexToLocation.Offset mod 4 <> 0\n") << "once per table";

    // The same offsets are now written whole in 32 bits, 100 as 64 and 102 as 66, which shows that
    // the table holds real offsets and halves them only when writing the short format.
    loca.indexToLocFormat = 1;
    EXPECT_EQ(SavedTable(loca), Hex("00000000 00000064 00000066"));
    // Saving checks the offsets against the glyph count too: 3 glyphs need 4 offsets, and the
    // table still holds 3.
    loca.NumGlyphs = 3;
    EXPECT_EQ(ExceptionText([&] { SavedTable(loca); }),
              "'loca' table holds 3 offsets, fewer than the 4 of 3 glyphs");
    loca.NumGlyphs = 0;
    EXPECT_EQ(ExceptionText([&] { SavedTable(loca); }),
              "Can't save loca table to stream when numglyphs is zero!");
}

} // namespace
} // namespace QM_UNITY_ID
