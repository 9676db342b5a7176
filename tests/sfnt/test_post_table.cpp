// The post table: the standard Macintosh names, stored names never shared, the refused versions, the
// limit of stored names and names or counts beyond the table's end.

#include "sfnt/post_table.h"

#include "support/stream_test_bytes.h"
#include "table_test_support.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/format.h"
#include "variation/named_instances.h"
#include "variation/variation_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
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

// Loads and saves post tables as bytes and checks how glyph names map to indexes: below 258 an
// index means a standard Macintosh name, from 258 on it means a stored string that follows the
// index array. The helpers build a 32-byte header for any version and pick the indexes out of
// saved bytes. Versions without usable names are expected to be written back as version 3.0, the
// header alone. Warnings are shared between tables, so they are emptied before each test.
class PostTable : public ::testing::Test {
protected:
    void SetUp() override { TWarningCollector::Clear(); }
};

// The 28 header bytes after the version: italic angle 0, underline position FF27 = -217, thickness
// 0096 = 150, then not fixed pitch and four memory sizes of 0. These are the values of a new
// table, so a changed default has to be changed here as well.
const std::vector<uint8_t> kHeaderTail =
    Hex("00000000 FF270096 00000000 00000000 00000000 00000000 00000000");

// Takes the version as eight hex digits in 16.16 form, so "00020000" means 2.0.
std::vector<uint8_t> HeaderOf(const char* aVersion) {
    std::vector<uint8_t> b = Hex(aVersion);
    b.insert(b.end(), kHeaderTail.begin(), kHeaderTail.end());
    return b;
}

// Version 2.0's numGlyphs follows the header, and the glyphNameIndex values follow it.
constexpr size_t kNumGlyphsAt = TTablePost::TFields::Header.Size;
// Two bytes after the 32-byte header, at 34.
constexpr size_t kGlyphNameIndexAt = kNumGlyphsAt + TTablePost::TFields::Version2.Size;

// Makes sense only for version 2.0 bytes, as other versions have no count at this place. It reads
// as many indexes as the count states.
std::vector<uint16_t> IndexesOf(const std::vector<uint8_t>& b) {
    std::vector<uint16_t> indexes;
    const uint32_t count = BytesAt(b, kNumGlyphsAt, 2);
    for (uint32_t i = 0; i < count; ++i) {
        indexes.push_back(static_cast<uint16_t>(BytesAt(b, kGlyphNameIndexAt + 2 * i, 2)));
    }
    return indexes;
}

TEST_F(PostTable, ANewTableIsAVersionThreeHeader) {
    TTablePost post(Tag("post"));
    EXPECT_EQ(SavedTable(post), HeaderOf("00030000"));
    // The constructor accepts only its own tag.
    EXPECT_THROW(TTablePost(Tag("name")), FontException);
}

TEST_F(PostTable, VersionOneReadsTheStandardNamesAndIsWrittenAsVersionTwo) {
    TTablePost post(Tag("post"));
    LoadTable(post, HeaderOf("00010000"));
    // Version 1.0 stores no names in its bytes; it stands for the 258 standard names in their
    // fixed order.
    ASSERT_EQ(post.NumberOfEntries(), 258);
    EXPECT_EQ(post.GetPostScriptName(0), u".notdef");
    EXPECT_EQ(post.GetPostScriptName(172), u"nonbreakingspace");
    EXPECT_EQ(post.GetPostScriptName(210), u"apple");
    EXPECT_EQ(post.GetPostScriptName(250), u"Idotaccent");
    EXPECT_EQ(post.GetPostScriptName(257), u"dcroat");
    // One past the last glyph gives an empty name, not an exception.
    EXPECT_EQ(post.GetPostScriptName(258), u"");
    const std::vector<uint8_t> b = SavedTable(post);
    EXPECT_EQ(BytesAt(b, TTablePost::TFields::Header.OffsetOf(u"version"), 4), 0x00020000u);
    // 34 bytes up to the indexes and 2 * 258 for them give 550, with no strings after them.
    ASSERT_EQ(b.size(), kGlyphNameIndexAt + 2 * 258) << "no stored names";
    // The standard order is the index order, so each glyph's index is its own number.
    for (uint16_t i = 0; i < 258; ++i) {
        EXPECT_EQ(IndexesOf(b)[i], i);
    }
}

TEST_F(PostTable, StandardNamesGetTheirIndexOtherNamesAreStoredOncePerGlyph) {
    TTablePost post(Tag("post"));
    // Matching is exact: "Space" with a capital is no standard name, nor is "nbspace". The
    // repeated "f_f" and the empty name are there to show that each gets a stored entry of its
    // own.
    for (const char16_t* name : {u"A", u"a", u"Space", u"f_f", u"f_f", u"", u"nbspace"}) {
        post.AddPostScriptName(name);
    }
    const std::vector<uint8_t> b = SavedTable(post);
    EXPECT_EQ(IndexesOf(b), (std::vector<uint16_t>{36, 68, 258, 259, 260, 261, 262}));
    // Strings begin at 34 + 7 * 2 = 48. Each is a length byte and its characters, so the empty
    // name is a single 00.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 48, b.end()),
              Join({Hex("05"), std::vector<uint8_t>{'S', 'p', 'a', 'c', 'e'}, Hex("03"),
                    std::vector<uint8_t>{'f', '_', 'f'}, Hex("03"), std::vector<uint8_t>{'f', '_', 'f'},
                    Hex("00"), Hex("07"), std::vector<uint8_t>{'n', 'b', 's', 'p', 'a', 'c', 'e'}}));

    TTablePost read(Tag("post"));
    LoadTable(read, b);
    for (int32_t i = 0; i < post.NumberOfEntries(); ++i) {
        EXPECT_EQ(read.GetPostScriptName(i), post.GetPostScriptName(i));
    }
    // A second save must give identical bytes, so reading does not merge the two equal names.
    EXPECT_EQ(SavedTable(read), b);
}

TEST_F(PostTable, AnIndexReadsTheStoredNamesItPassesOver) {
    TTablePost post(Tag("post"));
    // Two glyphs with indexes 0104 = 260 and 0102 = 258, then the strings a, b and c. Index 260 is
    // stored name 260 - 258 = 2, that is c, and 258 is a. No glyph uses b, but it must be stepped
    // over to find c, as strings have no offsets.
    LoadTable(post, Join({HeaderOf("00020000"), Hex("0002 0104 0102 0161 0162 0163")}));
    ASSERT_EQ(post.NumberOfEntries(), 2);
    EXPECT_EQ(post.GetPostScriptName(0), u"c");
    EXPECT_EQ(post.GetPostScriptName(1), u"a");
    EXPECT_EQ(CollectedWarnings(), "");
}

TEST_F(PostTable, NamesBeyondTheEndReadAsEmptyAndCountsBeyondItRaise) {
    TTablePost post(Tag("post"));
    // The indexes are 258, 259 and 36. The first string is a complete "a"; the second claims 5
    // characters where one is left, so stored name 1 reads as empty. Glyph 2 is unaffected because
    // 36 is the standard name A.
    LoadTable(post, Join({HeaderOf("00020000"), Hex("0003 0102 0103 0024 0161 0562")}));
    ASSERT_EQ(post.NumberOfEntries(), 3);
    EXPECT_EQ(post.GetPostScriptName(0), u"a");
    EXPECT_EQ(post.GetPostScriptName(1), u"");
    EXPECT_EQ(post.GetPostScriptName(2), u"A");
    EXPECT_EQ(CollectedWarnings(), "'post' stored name 1 lies beyond the table's end; read as empty\n");

    try {
        // 65535 indexes need 131070 bytes and only 2 follow the count. Unlike a broken string this
        // fails the load, since the names cannot be assigned to glyphs at all.
        LoadTable(post, Join({HeaderOf("00020000"), Hex("FFFF 0102")}));
        ADD_FAILURE() << "no exception";
    } catch (const FontException& e) {
        EXPECT_STREQ(e.what(), "'post' table cannot hold the name indexes of 65535 glyphs in its 36 bytes");
    }
}

TEST_F(PostTable, RefusedVersionsWarnAndHoldNoNames) {
    // The message prints the fraction of the version as a plain number: 5000 hex is 20480 and 8000
    // hex is 32768.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"00025000", "Unsupported Post Space Saving Table FormatType 2.20480\n"},
        {"00040000", "[Apple for use with QuickDraw GX] Unsupported Post FormatType 4.0\n"},
        {"00028000", "Unknown Post FormatType 2.32768\n"},
        {"00050000", "Unknown Post FormatType 5.0\n"},
    };
    for (const auto& [version, warning] : cases) {
        TWarningCollector::Clear();
        TTablePost post(Tag("post"));
        // The added bytes would be one glyph with index 0 in version 2.0. They must not be read as
        // such, so the entry count stays 0.
        LoadTable(post, Join({HeaderOf(version), Hex("0001 0000")}));
        EXPECT_EQ(post.NumberOfEntries(), 0);
        // The table reports 2.0 after the refusal, yet saving writes 3.0 because it holds no
        // names.
        EXPECT_EQ(post.FormatType().AsFixed(), 0x00020000);
        EXPECT_EQ(CollectedWarnings(), warning);
        EXPECT_EQ(SavedTable(post), HeaderOf("00030000")) << "written back without names";
    }
}

TEST_F(PostTable, AShortHeaderReadsAsZeroWithAWarning) {
    TTablePost post(Tag("post"));
    // Ends after ten bytes, just behind the underline position FFB0 = -80. Fields that are present
    // keep their values and only those behind the end become 0.
    LoadTable(post, Hex("00030000 00000000 FFB0"));
    EXPECT_EQ(post.UnderlinePosition(), -80);
    EXPECT_EQ(post.UnderlineThickness(), 0);
    EXPECT_EQ(CollectedWarnings(),
              "'post' table ends before its field underlineThickness; the missing fields read as 0\n");
}

TEST_F(PostTable, NamesPastTheLastStoredIndexMakeAVersionThreeTable) {
    // The last index a stored name can have is 65,535; past it an index would wrap onto another
    // glyph's name, so a font needing more stored names is written without names.
    const int32_t stored = 65535 - 258 + 1;
    for (const auto& [custom, version, warning] : std::vector<std::tuple<int32_t, uint32_t, std::string>>{
             {stored, 0x00020000u, ""},
             {stored + 1, 0x00030000u,
              "'post' table: 65279 of the 65281 glyph names are not standard names, more than the 65278 "
              "a version 2.0 table can store; written as version 3.0 without glyph names\n"}}) {
        TWarningCollector::Clear();
        TTablePost post(Tag("post"));
        // The two standard names use indexes 0 and 36 and take no stored place. That is why the
        // second case has 65281 glyphs but only 65279 names to store.
        post.AddPostScriptName(u".notdef");
        post.AddPostScriptName(u"A");
        for (int32_t i = 0; i < custom; ++i) {
            post.AddPostScriptName(Format(u"g%d", {i}));
        }
        // Gives the same answer before saving that the written version shows afterwards.
        EXPECT_EQ(post.StoredNamesFit(), version == 0x00020000u);
        const std::vector<uint8_t> b = SavedTable(post);
        EXPECT_EQ(BytesAt(b, TTablePost::TFields::Header.OffsetOf(u"version"), 4), version);
        EXPECT_EQ(CollectedWarnings(), warning);
        if (version == 0x00030000u) {
            EXPECT_EQ(b, HeaderOf("00030000"));
            // The header is the whole table in this case, so there are no indexes to look at.
            continue;
        }
        const std::vector<uint16_t> indexes = IndexesOf(b);
        ASSERT_EQ(indexes.size(), static_cast<size_t>(custom + 2));
        EXPECT_EQ(indexes[0], 0);
        EXPECT_EQ(indexes[1], 36);
        // The last stored name has index 258 + 65277 = 65535, the highest 16 bits can hold.
        EXPECT_EQ(indexes.back(), 65535);
        TTablePost read(Tag("post"));
        LoadTable(read, b);
        // Two standard names come first, so name g0 belongs to glyph 2 and the last one, g65277,
        // to glyph 65279.
        EXPECT_EQ(read.GetPostScriptName(custom + 1), Format(u"g%d", {custom - 1}));
    }
}

TEST_F(PostTable, ExportAndImportOfTheMetrics) {
    TVariationMetricsPrimary metrics(nullptr);
    metrics.f_unds = 50;
    metrics.f_undo = -40000;
    TVariationMetricsExPrimary extended(nullptr);
    extended.fItalicAngle = -12.5;
    // Fixed pitch needs both PANOSE values: family 2 (Latin text) and proportion 9 (monospaced).
    // Proportion 3, or proportion 9 in family 3, gives 0.
    for (const auto& [family, proportion, fixed] :
         std::vector<std::tuple<uint8_t, uint8_t, uint32_t>>{{2, 9, 1}, {2, 3, 0}, {3, 9, 0}}) {
        TVarInstance instance;
        instance.fPanose.FamilyType = family;
        instance.fPanose.Proportion = proportion;
        TTablePost post(Tag("post"));
        post.ExportData(metrics, extended, instance);
        EXPECT_EQ(post.IsFixedPitch(), fixed);
        // -12.5 in 16.16 form is -12.5 * 65536 = -819200, or -C8000 hex.
        EXPECT_EQ(post.ItalicAngle().AsFixed(), -0x000C8000);
        EXPECT_EQ(post.UnderlinePosition(), -32768);
        EXPECT_EQ(post.UnderlineThickness(), 50);
    }
    // Searches for the text instead of comparing the whole, because three tables were exported
    // with the same value that does not fit.
    EXPECT_NE(
        CollectedWarnings().find("'post' underlinePosition -40000 does not fit 16 bits; written as -32768"),
        std::string::npos);

    TTablePost post(Tag("post"));
    // FFF40000 is -12.0 in 16.16 form, FF9C is -100 and 0032 is 50.
    LoadTable(post, Hex("00030000 FFF40000 FF9C 0032 00000000 00000000 00000000 00000000 00000000"));
    TVariationMetricsPrimary metricsBack(nullptr);
    TVariationMetricsExPrimary extendedBack(nullptr);
    // The two imports share the header between them: this one fills the italic angle, the next the
    // underline values.
    post.GlobalMetricsImport(extendedBack);
    post.VariationMetricsImport(metricsBack);
    EXPECT_EQ(extendedBack.fItalicAngle, -12.0);
    EXPECT_EQ(metricsBack.f_undo, -100);
    EXPECT_EQ(metricsBack.f_unds, 50);
}

TEST_F(PostTable, SetPostScriptNamePastTheEndRaises) {
    TTablePost post(Tag("post"));
    post.AddPostScriptName(u"a");
    post.SetPostScriptName(0, u"b");
    EXPECT_EQ(post.GetPostScriptName(0), u"b");
    try {
        // An index equal to the count does not append a name; AddPostScriptName is the way to grow
        // the table. The message gives the index, the refused value and the count.
        post.SetPostScriptName(1, u"c");
        ADD_FAILURE() << "no exception";
    } catch (const FontException& e) {
        EXPECT_STREQ(e.what(), "SetPostScriptName Index 1, Value c, while count is 1");
    }
}

} // namespace
} // namespace QM_UNITY_ID
