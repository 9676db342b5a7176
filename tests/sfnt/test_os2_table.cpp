// The OS/2 table: every version kept as read, raised only when asked, the weight class repair, what export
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

#include <algorithm>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::BytesAt;
using qm::testing::CollectedWarnings;
using qm::testing::LoadTable;
using qm::testing::SavedTable;

namespace QM_UNITY_ID {
namespace {

// Builds OS/2 tables of chosen versions and lengths as bytes, loads them, and compares what is
// saved again or handed to the font records. Each later version only appends a tail of fields to
// the earlier layout, so the tests find a field by adding its offset within a tail to the place
// where that tail begins. Most expectations are on exact bytes or exact warning text, so warnings
// are emptied before each test.
class OS2Table : public ::testing::Test {
protected:
    void SetUp() override { TWarningCollector::Clear(); }
};

using TOS2Fields = TTableOS_2::TFields;
// Where each version's tail begins.
constexpr size_t kVersion1TailAt = TOS2Fields::Version0.Size;
constexpr size_t kVersion2TailAt = kVersion1TailAt + TOS2Fields::Version1Tail.Size;
// Also the full length of versions 2, 3 and 4, which have the same fields: 78 bytes for version 0,
// 8 for the version 1 tail and 10 for the version 2 tail make 96.
constexpr size_t kVersion5TailAt = kVersion2TailAt + TOS2Fields::Version2Tail.Size;
// The version 5 tail is two 16-bit optical sizes, bringing the table to 100 bytes.
constexpr size_t kVersion5Size = kVersion5TailAt + TOS2Fields::Version5Tail.Size;

// Overwrites two bytes in place, high byte first. There is no bounds check: the vector must
// already reach aAt + 2.
void PutUInt16(std::vector<uint8_t>& aBytes, size_t aAt, uint16_t aValue) {
    StoreBigEndian(aBytes.data() + aAt, aValue);
}

// A new table's bytes as a table of the given version and length.
std::vector<uint8_t> TableOfVersion(uint16_t aVersion, size_t aLength) {
    TTableOS_2 table(Tag("OS/2"));
    std::vector<uint8_t> b = SavedTable(table);
    // Cuts the saved bytes or pads them with zeros, so fields beyond the new table's own length
    // are 0 until a test sets them. Version and length are not checked against each other, which
    // lets a test build a table that ends too early.
    b.resize(aLength, 0);
    PutUInt16(b, TOS2Fields::Version0.OffsetOf(u"version"), aVersion);
    return b;
}

TEST_F(OS2Table, EveryVersionIsKeptAndWrittenWithExactlyItsFields) {
    for (const auto& [version, length] : std::vector<std::pair<uint16_t, size_t>>{
             {0, kVersion1TailAt}, {1, kVersion2TailAt}, {2, kVersion5TailAt}, {3, kVersion5TailAt}}) {
        // Version and length belong together in each pair, so nothing is missing and the load must
        // give no warning. Versions 2 and 3 have the same length.
        std::vector<uint8_t> bytes = TableOfVersion(version, length);
        TTableOS_2 table(Tag("OS/2"));
        LoadTable(table, bytes);
        EXPECT_EQ(table.Version(), version);
        EXPECT_EQ(SavedTable(table), bytes) << version;
    }
    EXPECT_EQ(CollectedWarnings(), "");
}

TEST_F(OS2Table, RaisingTheVersionGivesTheNewFieldsTheSpecificationsValues) {
    // Read is the version loaded, Asked the one passed to RaiseVersion, Held the one expected
    // afterwards, and Size the number of bytes then written.
    struct TCase {
        uint16_t Read;
        uint16_t Asked;
        uint16_t Held;
        size_t Size;
    };
    // Version 1 rises to 4 or 5 and gains the tails in between. Version 0 stays 0 although 4 is
    // asked, a request for 2 does not lower version 3, and asking for the version already held
    // changes nothing.
    for (const TCase& c :
         {TCase{1, 4, 4, kVersion5TailAt}, TCase{1, 5, 5, kVersion5Size}, TCase{0, 4, 0, kVersion1TailAt},
          TCase{3, 2, 3, kVersion5TailAt}, TCase{1, 1, 1, kVersion2TailAt}}) {
        std::vector<uint8_t> bytes = TableOfVersion(c.Read, c.Read == 0   ? kVersion1TailAt
                                                            : c.Read == 1 ? kVersion2TailAt
                                                                          : kVersion5TailAt);
        TTableOS_2 table(Tag("OS/2"));
        LoadTable(table, bytes);
        if (c.Read == 1) {
            // Set before the raise, while version 1 has no such field in its bytes. The 3 must
            // survive, as RaiseVersion is given only the two heights.
            table.usMaxContext = 3; // as the exporter sets it from the layout tables
        }
        table.RaiseVersion(c.Asked, 1062, 1493);
        EXPECT_EQ(table.Version(), c.Held) << c.Read << " to " << c.Asked;
        const std::vector<uint8_t> written = SavedTable(table);
        // Must stop the test on a mismatch: the comparison below walks the whole length of the
        // bytes read and would run past a shorter result.
        ASSERT_EQ(written.size(), c.Size) << c.Read << " to " << c.Asked;
        EXPECT_EQ(BytesAt(written, TOS2Fields::Version0.OffsetOf(u"version"), 2), c.Held);
        // What the table read stays as it was.
        EXPECT_TRUE(std::equal(bytes.begin() + 2, bytes.end(), written.begin() + 2)) << c.Read;
        if (c.Read == 1 && c.Asked >= 2) {
            // Reads a 16-bit field of the version 2 tail from the written bytes, which exist only
            // when the raise reached version 2 or later.
            const auto tail = [&](const char16_t* aField) {
                return BytesAt(written, kVersion2TailAt + TOS2Fields::Version2Tail.OffsetOf(aField), 2);
            };
            EXPECT_EQ(tail(u"sxHeight"), 1062u);
            EXPECT_EQ(tail(u"sCapHeight"), 1493u);
            EXPECT_EQ(tail(u"usDefaultChar"), 0u);
            // The break character defaults to 32, the space, while the default character stays 0.
            EXPECT_EQ(tail(u"usBreakChar"), 32u);
            EXPECT_EQ(tail(u"usMaxContext"), 3u);
        }
        if (c.Asked >= 5 && c.Held >= 5) {
            // The lower size 0 and the upper size 65535 read together as the 32-bit value
            // 0000FFFF, which is 65535.
            EXPECT_EQ(BytesAt(written, kVersion5TailAt, 4), 65535u) << "optical sizes 0 and 65535";
        }
    }
}

TEST_F(OS2Table, VersionFiveKeepsItsOpticalSizes) {
    std::vector<uint8_t> bytes = TableOfVersion(5, kVersion5Size);
    // 8 and 72 differ from the 0 and 65535 that a raised table receives, so defaults written over
    // the read sizes would show.
    PutUInt16(bytes, kVersion5TailAt + TOS2Fields::Version5Tail.OffsetOf(u"usLowerOpticalPointSize"), 8);
    PutUInt16(bytes, kVersion5TailAt + TOS2Fields::Version5Tail.OffsetOf(u"usUpperOpticalPointSize"), 72);
    TTableOS_2 table(Tag("OS/2"));
    LoadTable(table, bytes);
    EXPECT_EQ(table.Version(), 5);
    EXPECT_EQ(SavedTable(table), bytes);
}

TEST_F(OS2Table, KeptAsReadTheVersionDefaultCharAndOpticalSizesAreTheReadOnes) {
    struct TCase {
        uint16_t Version;
        size_t Length;
    };
    // The document's table is version 4 with 96 bytes. The cases cover a shorter result (version
    // 1, 86 bytes), an equal length (version 3) and a longer one (version 5, 100 bytes).
    for (const TCase& c : {TCase{1, kVersion2TailAt}, TCase{3, kVersion5TailAt}, TCase{5, kVersion5Size}}) {
        std::vector<uint8_t> bytes = TableOfVersion(c.Version, c.Length);
        if (c.Version >= 2) {
            PutUInt16(bytes, kVersion2TailAt + TOS2Fields::Version2Tail.OffsetOf(u"usDefaultChar"), 0x25A1);
        }
        if (c.Version >= 5) {
            PutUInt16(bytes, kVersion5TailAt + TOS2Fields::Version5Tail.OffsetOf(u"usLowerOpticalPointSize"),
                      8);
        }
        TTableOS_2 read(Tag("OS/2"));
        LoadTable(read, bytes);
        // A table written from a document: version 4, USE_TYPO_METRICS and WWS among the style bits.
        TTableOS_2 written(Tag("OS/2"));
        LoadTable(written, TableOfVersion(4, kVersion5TailAt));
        std::vector<uint8_t> b = SavedTable(written);
        // 01C0 is bit 6 (REGULAR), bit 7 (USE_TYPO_METRICS) and bit 8 (WWS). The last two are
        // defined only from version 4 on.
        PutUInt16(b, TOS2Fields::Version0.OffsetOf(u"fsSelection"), 0x01C0);
        LoadTable(written, b);
        // Works on the table to be written and takes the version and the version-bound values from
        // the one that was read. The style bits stay the document's own, less those the version
        // does not define: 01C0 becomes 0040 for versions 1 and 3 and is kept for 5.
        written.KeepAsRead(read);
        const std::vector<uint8_t> out = SavedTable(written);
        ASSERT_EQ(out.size(), c.Length) << c.Version;
        EXPECT_EQ(BytesAt(out, TOS2Fields::Version0.OffsetOf(u"version"), 2), c.Version);
        EXPECT_EQ(BytesAt(out, TOS2Fields::Version0.OffsetOf(u"fsSelection"), 2),
                  c.Version >= 4 ? 0x01C0u : 0x0040u);
        if (c.Version >= 2) {
            EXPECT_EQ(BytesAt(out, kVersion2TailAt + TOS2Fields::Version2Tail.OffsetOf(u"usDefaultChar"), 2),
                      0x25A1u);
        }
        if (c.Version >= 5) {
            // The lower size fills the upper half of the four bytes. Only it was set in the
            // source, so the upper size is the padding's 0.
            EXPECT_EQ(BytesAt(out, kVersion5TailAt, 4), 8u << 16) << "the optical sizes read, 8 and 0";
        }
    }
}

TEST_F(OS2Table, WeightClassOutsideOneToThousandReadsAsFourHundredWithAWarning) {
    struct TCase {
        uint16_t Weight;
        uint16_t Read;
        const char* Warning;
    };
    // 0 and 1001 are the nearest values outside the range; 1000 is its inclusive upper end and
    // must pass without a warning.
    for (const TCase& c :
         {TCase{0, 400, "'OS/2' usWeightClass 0 lies outside 1 to 1000; read as 400\n"},
          TCase{1001, 400, "'OS/2' usWeightClass 1001 lies outside 1 to 1000; read as 400\n"},
          TCase{1000, 1000, ""}}) {
        // SetUp runs once for the whole test, not per case, so the loop has to empty the warnings
        // itself.
        TWarningCollector::Clear();
        std::vector<uint8_t> bytes = TableOfVersion(4, kVersion5TailAt);
        PutUInt16(bytes, TOS2Fields::Version0.OffsetOf(u"usWeightClass"), c.Weight);
        TTableOS_2 table(Tag("OS/2"));
        LoadTable(table, bytes);
        TGeneralFontInfoItem info;
        table.AddGeneralFontInfo(info);
        EXPECT_EQ(info.Weight, c.Read) << c.Weight;
        EXPECT_EQ(CollectedWarnings(), c.Warning) << c.Weight;
    }
}

TEST_F(OS2Table, ATableThatEndsEarlyReadsTheRestAsZero) {
    // The table ends inside usDefaultChar, the third field of version 2's tail.
    const size_t defaultCharAt = kVersion2TailAt + TOS2Fields::Version2Tail.OffsetOf(u"usDefaultChar");
    // Leaves one byte of a two-byte field. The half field counts as missing and reads as 0, as do
    // the fields after it.
    std::vector<uint8_t> bytes = TableOfVersion(4, defaultCharAt + 1);
    TTableOS_2 table(Tag("OS/2"));
    LoadTable(table, bytes);
    const std::vector<uint8_t> written = SavedTable(table);
    // Writing restores the full length of version 4; the four bytes checked next are usDefaultChar
    // and usBreakChar.
    ASSERT_EQ(written.size(), kVersion5TailAt);
    EXPECT_EQ(BytesAt(written, defaultCharAt, 4), 0u);
    // One warning covers the whole gap and names only the first field that is missing.
    EXPECT_EQ(CollectedWarnings(),
              "'OS/2' table ends before its field usDefaultChar; the missing fields read as 0\n");
}

TEST_F(OS2Table, ExportDataAndImports) {
    TGlobalMetrics global;
    // Has a bit above the 16 that fsType can hold, so 10004 must come out as 4, and come back as 4
    // from the import.
    global.fFontEmbedding = 0x10004;
    global.fUnicodeRange1 = 7;
    // Bit 31 of the first code page range marks a symbol character set; IsSymbol is expected from
    // it further down.
    global.fCodePageRange1 = 0x80000001;
    global.fVendID = Tag("QM");
    global.fUseTypoMetrics = true;
    TVariationMetricsPrimary metrics(nullptr);
    metrics.f_hasc = 800;
    metrics.f_hdsc = -200;
    metrics.f_hcla = 900;
    metrics.f_hcld = -200;
    metrics.f_xhgt = 500;
    // Above 32767, the most a signed 16-bit field can hold, so it is written as that limit with a
    // warning.
    metrics.f_cpht = 40000;
    metrics.f_strs = 50;
    TVarInstance instance;
    instance.fWeightClass = 700;
    instance.fFamilyClass = -2;
    // Bit 0 is italic and bit 5 bold. fUseTypoMetrics adds bit 7, so 21 is written as A1.
    instance.fSelection = 0x21;
    instance.fPanose.FamilyType = 2;
    TCalculatedProperties calculated;
    calculated.AvgCharWidth = 512;
    calculated.FirstCharacter = 32;
    // Lies beyond the 16-bit range. usLastCharIndex is expected to stop at FFFF, and without a
    // warning, since the list checked below holds only the one for sCapHeight.
    calculated.LastCharacter = 0x1F600;
    calculated.BreakChar = 32;

    TTableOS_2 table(Tag("OS/2"));
    table.ExportData(global, metrics, instance, calculated, false);
    std::vector<uint8_t> b = SavedTable(table);
    ASSERT_EQ(b.size(), kVersion5TailAt);
    // Captures the saved bytes by reference and reads aBytes bytes at a version 0 field, so a
    // field of any width up to 4 can be compared as one number.
    const auto V0 = [&](std::u16string_view aField, int aBytes) {
        return BytesAt(b, TOS2Fields::Version0.OffsetOf(aField), aBytes);
    };
    const auto V2 = [&](std::u16string_view aField, int aBytes) {
        return BytesAt(b, kVersion2TailAt + TOS2Fields::Version2Tail.OffsetOf(aField), aBytes);
    };
    EXPECT_EQ(V0(u"version", 2), 4u);
    EXPECT_EQ(V0(u"xAvgCharWidth", 2), 512u);
    EXPECT_EQ(V0(u"usWeightClass", 2), 700u);
    EXPECT_EQ(V0(u"fsType", 2), 4u) << "fsType keeps its low bits";
    EXPECT_EQ(V0(u"yStrikeoutSize", 2), 50u);
    // The signed -2 is compared as its 16-bit pattern, FFFE.
    EXPECT_EQ(V0(u"sFamilyClass", 2), 0xFFFEu);
    EXPECT_EQ(V0(u"panose", 1), 2u);
    EXPECT_EQ(V0(u"achVendID", 4), 0x514D2020u) << "QM and two blanks";
    EXPECT_EQ(V0(u"fsSelection", 2), 0xA1u) << "USE_TYPO_METRICS added";
    EXPECT_EQ(V0(u"usFirstCharIndex", 2), 32u);
    EXPECT_EQ(V0(u"usLastCharIndex", 2), 0xFFFFu);
    EXPECT_EQ(V0(u"sTypoAscender", 2), 800u);
    EXPECT_EQ(V0(u"usWinDescent", 2), 200u) << "usWinDescent is the descender negated";
    EXPECT_EQ(V2(u"sxHeight", 2), 500u);
    EXPECT_EQ(V2(u"sCapHeight", 2), 32767u);
    EXPECT_EQ(V2(u"usBreakChar", 2), 32u);
    EXPECT_EQ(CollectedWarnings(), "'OS/2' sCapHeight 40000 does not fit 16 bits; written as 32767\n");

    // Imports go into fresh objects, so each value checked can only have come from the table. They
    // return what was written and not what was exported: the selection comes back as A1, with the
    // added bit.
    TGlobalMetrics globalBack;
    table.GlobalMetricsImport(globalBack);
    EXPECT_EQ(globalBack.fFontEmbedding, 4);
    EXPECT_EQ(globalBack.fCodePageRange1, 0x80000001u);
    EXPECT_TRUE(globalBack.fUseTypoMetrics);
    TVariationMetricsPrimary metricsBack(nullptr);
    table.VariationMetricsImport(metricsBack);
    // The sign is turned again on import: usWinDescent 200 becomes the descender -200.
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
    // 78 bytes is the whole of version 0, which ends before the code page ranges, so there is no
    // symbol bit to read.
    std::vector<uint8_t> bytes = TableOfVersion(0, 78);
    TTableOS_2 table(Tag("OS/2"));
    LoadTable(table, bytes);
    TGeneralFontInfoItem info;
    table.AddGeneralFontInfo(info);
    EXPECT_FALSE(info.IsSymbol);
    EXPECT_TRUE(info.IsRegular);
}

} // namespace
} // namespace QM_UNITY_ID
