// The character map table: its records, the exporter's way of filling it, sharing of equal subtables,
// the code-page records and the reader's checks.

#include "sfnt/cmap/cmap_table.h"

#include "support/stream_test_bytes.h"

#include "fontdata/records/cmap_records.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
using qm::testing::Hex;

namespace QM_UNITY_ID {
namespace {

using TRecords = std::vector<std::pair<uint16_t, uint16_t>>;

// The pairs come in the table's own order, so comparing them with a literal list checks the
// sorting as well as the contents.
TRecords RecordsOf(const TTableCmap& cmap) {
    TRecords records;
    for (int32_t i = 0; i < cmap.NumberOfEncodingTables(); ++i) {
        const TCmapEncodingTableEntry* e = cmap.GetCmapEncodingTableEntry(i);
        records.emplace_back(e->PlatFormID, e->PlatformSpecificEncodingID);
    }
    return records;
}

std::vector<uint8_t> Saved(TTableCmap& cmap) {
    TMemoryStream out;
    cmap.SaveToStream(out);
    return out.ToBytes();
}

void Load(TTableCmap& cmap, const std::vector<uint8_t>& bytes) {
    TBytesStream in(bytes);
    cmap.LoadFromStream(in);
}

uint32_t At(const std::vector<uint8_t>& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        v = v << 8 | b.at(at + static_cast<size_t>(i));
    }
    return v;
}

// Where encoding record aIndex starts.
size_t RecordAt(size_t aIndex) {
    // With a header of 4 bytes and records of 8, record 4 would start at 4 + 4 * 8 = 36, which is
    // also where the subtables begin in a table of four records.
    return kCmapHeaderLayout.Size + kCmapEncodingRecordLayout.Size * aIndex;
}

TCmapEncodingRecord EncodingRecord(const std::vector<uint8_t>& b, size_t aIndex) {
    TCmapEncodingRecord record;
    TBoundedReader(b).ReadRecord(static_cast<int64_t>(RecordAt(aIndex)), kCmapEncodingRecordLayout, record);
    return record;
}

uint32_t SubtableOffset(const std::vector<uint8_t>& b, size_t aIndex) {
    return EncodingRecord(b, aIndex).subtableOffset;
}

// A cmap header of numTables records and the records, all pointing at aSubtable after the last record.
std::vector<uint8_t> TableOfRecordsOn(const TRecords& records, const std::vector<uint8_t>& aSubtable) {
    std::vector<uint8_t> b;
    kCmapHeaderLayout.Append(b, TCmapHeader{0, static_cast<uint16_t>(records.size())});
    const auto offset = static_cast<uint32_t>(RecordAt(records.size()));
    for (const auto& [p, e] : records) {
        // Every record gets the same offset, so the reader meets one subtable through several
        // records.
        kCmapEncodingRecordLayout.Append(b, TCmapEncodingRecord{p, e, offset});
    }
    b.insert(b.end(), aSubtable.begin(), aSubtable.end());
    return b;
}

// A cmap of the given records, each pointing at one format 6 subtable mapping code 0x41 to glyph 1.
std::vector<uint8_t> TableOfRecords(const TRecords& records) {
    // The words are format 6, length 12, language 0, first code 0x41, one entry, glyph 1.
    return TableOfRecordsOn(records, Hex("0006 000C 0000 0041 0001 0001"));
}

// The exporter's filling: records, then every character, then the variation sequences.
void FillAsExporter(TTableCmap& cmap, const std::vector<std::pair<uint32_t, int32_t>>& characters,
                    bool symbol) {
    // AddCharacterEx names no platform, so the records have to be in place before the characters
    // are added.
    cmap.Clear();
    if (symbol) {
        cmap.AddNewPlatform(1, 0);
        cmap.AddNewPlatform(3, 0);
    } else {
        cmap.AddNewPlatform(1, 0);
        cmap.AddNewPlatform(3, 1);
        cmap.AddNewPlatform(0, 3);
        // Only the last character is looked at, so the list must be non-empty and ascending by
        // code point. A list ending in 0x1F600 gets the two full-range records, one ending in
        // 0xF8FF does not.
        if (characters.back().first > 0xFFFF) {
            cmap.AddNewPlatform(3, 10);
            cmap.AddNewPlatform(0, 4);
        }
    }
    for (const auto& [codePoint, glyph] : characters) {
        // The glyph goes first and the code point second, the reverse of the pair's order.
        cmap.AddCharacterEx(glyph, codePoint, !symbol);
    }
}

class CmapTable : public ::testing::Test {
protected:
    // The collector is shared by the whole process, so warnings left by an earlier test would
    // spoil the counts and texts checked here.
    void SetUp() override { TWarningCollector::Clear(); }
};

} // namespace

TEST_F(CmapTable, RecordsComeSortedAndDuplicatesOnlyOnTheMacPlatform) {
    TTableCmap cmap(Tag("cmap"));
    // Both (3, 1) and (1, 0) come twice and out of order. One (3, 1) is dropped with the single
    // warning, while both Macintosh records stay.
    Load(cmap, TableOfRecords({{3, 1}, {0, 3}, {1, 0}, {3, 1}, {1, 0}}));
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 3}, {1, 0}, {1, 0}, {3, 1}}));
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 1);
    // Of two equal records the lookup gives the later one: index 2, not 1.
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(1, 0),
              cmap.GetCmapEncodingTableEntry(2)->CmapEncodingSubTable.get());
    const std::vector<uint8_t> written = Saved(cmap);
    EXPECT_EQ(At(written, kCmapHeaderLayout.OffsetOf(u"numTables"), 2), 4u);
    // Equal subtables are stored once.
    EXPECT_EQ(written.size(), RecordAt(4) + 12);
    EXPECT_EQ(SubtableOffset(written, 0), SubtableOffset(written, 3));
    // A mapping added to a missing record makes a format 4 record at its sorted place.
    cmap.Add(0, 5, 3, 0x41);
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 3}, {0, 5}, {1, 0}, {1, 0}, {3, 1}}));
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(0, 5)->SubTableFormat(), 4);
    // Tags are compared with their case, so a table of another tag cannot be constructed.
    EXPECT_THROW(TTableCmap(Tag("CMAP")), FontException);
}

TEST_F(CmapTable, BasicPlaneFontAsTheExporterBuildsIt) {
    TTableCmap cmap(Tag("cmap"));
    FillAsExporter(cmap, {{0x20, 3}, {0x41, 4}, {0xC4, 5}, {0x20AC, 6}, {0xF8FF, 7}}, false);
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 3}, {1, 0}, {3, 1}}));
    const std::vector<uint8_t> b = Saved(cmap);
    EXPECT_EQ(SubtableOffset(b, 0), SubtableOffset(b, 2)) << "(3, 1) shares the subtable of (0, 3)";
    // Index 1 is (1, 0) once the records are sorted, although it was added first.
    const uint32_t mac = SubtableOffset(b, 1);
    TCmapByteHeader macHeader;
    TBoundedReader(b).ReadRecord(mac, kCmapByteHeaderLayout, macHeader);
    EXPECT_EQ(macHeader.format, 0u);
    // A format 0 subtable is a 6-byte header and one glyph byte for each of the 256 codes.
    EXPECT_EQ(macHeader.length, 262u);
    const uint32_t glyphIdArray = mac + kCmapByteHeaderLayout.Size;
    EXPECT_EQ(b[glyphIdArray + 0x80], 5) << "U+00C4 is Mac Roman 0x80";
    EXPECT_EQ(b[glyphIdArray + 0xDB], 6) << "the euro sign is Mac Roman 0xDB";
    // U+F8FF was added with glyph 7 and belongs at Mac Roman 0xF0, yet that slot is written as 0.
    EXPECT_EQ(b[glyphIdArray + 0xF0], 0) << "Mac code 240 maps to glyph 0";
    EXPECT_FALSE(cmap.Format4SubtablesCut());
}

TEST_F(CmapTable, SupplementaryAndSymbolFonts) {
    TTableCmap cmap(Tag("cmap"));
    FillAsExporter(cmap, {{0x41, 4}, {0x1F600, 9}}, false);
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 3}, {0, 4}, {1, 0}, {3, 1}, {3, 10}}));
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(3, 10)->Count(), 2);
    // 0x1F600 does not fit in 16 bits, so the (3, 1) subtable takes 0x41 alone while (3, 10) holds
    // both.
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(3, 1)->Count(), 1);
    const std::vector<uint8_t> b = Saved(cmap);
    EXPECT_EQ(SubtableOffset(b, 1), SubtableOffset(b, 4)) << "(3, 10) shares the subtable of (0, 4)";
    EXPECT_EQ(At(b, SubtableOffset(b, 1), 2), 12u) << "format";
    EXPECT_EQ(cmap.GetGlyphIndexFromUnicodeCharMapping(0x1F600), 9);
    EXPECT_EQ(cmap.GetGlyphIndexFromUnicodeCharMapping(0x41), 4);

    TTableCmap symbol(Tag("cmap"));
    FillAsExporter(symbol, {{0xF041, 3}}, true);
    // The Macintosh record of a symbol font is keyed by the low byte: 0xF041 is found there as
    // 0x41.
    EXPECT_EQ(symbol.GetCmapEncodingSubTable(1, 0)->GetGlyphIndex(0x41), 3);
    EXPECT_EQ(symbol.GetGlyphIndexFromSymbolCharMapping(0x41), 3);
    // The symbol lookups work with 0x41 in both directions, though the character was added as
    // 0xF041.
    EXPECT_EQ(symbol.GetFirstSymbolCharMappingFromGlyphIndex(3), 0x41);
}

TEST_F(CmapTable, EmptyTable) {
    TTableCmap cmap(Tag("cmap"));
    EXPECT_EQ(Saved(cmap), Hex("0000 0000"));
    EXPECT_TRUE(cmap.IsEmpty());
    EXPECT_FALSE(cmap.RemoveInvalidMappings(10));
    cmap.AddNewPlatform(3, 1);
    cmap.AddNewPlatform(0, 5);
    cmap.GetCmapEncodingSubTable(0, 5)->fUnicodeVariationSequences.AddSequence(0x4E00, 0xFE00, -0x4E00);
    // IsEmpty also removes records that hold nothing: (3, 1) is gone afterwards, while (0, 5)
    // stays for its variation sequence alone.
    EXPECT_FALSE(cmap.IsEmpty());
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 5}}));
}

TEST_F(CmapTable, CodePageRecordsHoldUnicodeInMemory) {
    TTableCmap cmap(Tag("cmap"));
    // The third argument asks for format 2, the mixed one- and two-byte format. Its mappings are
    // keyed by Unicode in memory and turned into code page 936 codes on saving.
    cmap.CmapMappingTable->AddNewPlatform(3, 3, 2);
    TCmapEncodingSubTable* gbk = cmap.GetCmapEncodingSubTable(3, 3);
    gbk->AddCharacterToGlyphIndexMappings(5, 0x554A); // 啊, GBK 0xB0A1
    gbk->AddCharacterToGlyphIndexMappings(6, 0x41);
    gbk->AddCharacterToGlyphIndexMappings(7, 0x0E01); // Thai: not in code page 936, dropped
    const std::vector<uint8_t> b = Saved(cmap);
    // Saving leaves the memory alone: the Thai character is missing from the bytes only, which is
    // why the copy read back counts 2.
    EXPECT_EQ(gbk->Count(), 3);
    const uint32_t sub = SubtableOffset(b, 0);
    // The 256 two-byte keys after the header hold subheader index times 8. The key of 0xB0 lies at
    // 6 + 352 and is 8, meaning subheader 1, since subheader 0 serves single bytes.
    EXPECT_EQ(At(b, sub + kCmapByteHeaderLayout.Size + 2 * 0xB0, 2), kCmapSubHeaderLayout.Size)
        << "lead byte 0xB0 has a subheader";
    TTableCmap back(Tag("cmap"));
    Load(back, b);
    TCmapEncodingSubTable* read = back.GetCmapEncodingSubTable(3, 3);
    EXPECT_EQ(read->GetGlyphIndex(0x554A), 5);
    EXPECT_EQ(read->GetGlyphIndex(0x41), 6);
    EXPECT_EQ(read->Count(), 2);
}

TEST_F(CmapTable, ReaderChecksRecordsOffsetsAndLanguages) {
    std::vector<uint8_t> b = TableOfRecords({{1, 0}, {3, 1}, {0, 3}});
    const size_t subtable = SubtableOffset(b, 0);
    // The table is 4 + 3 * 8 + 12 = 40 bytes long, so an offset of 0xF0 = 240 lies outside it.
    kCmapEncodingRecordLayout.Store(std::span<uint8_t>(b).subspan(RecordAt(1)),
                                    TCmapEncodingRecord{3, 1, 0xF0}); // beyond the table
    StoreBigEndian<uint16_t>(&b[subtable + kCmapFormat6HeaderLayout.OffsetOf(u"language")], 2); // shared
    // Records 3 and 4 read the subtable's bytes and beyond.
    kCmapHeaderLayout.Store(b, TCmapHeader{0, 5});
    TTableCmap cmap(Tag("cmap"));
    // With a glyph count of 1 only glyph 0 is valid, so the mapping to glyph 1 is dropped. The
    // count has to be set before loading.
    cmap.InitializeNumGlyphs(1);
    Load(cmap, b);
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 3}, {1, 0}}));
    // The non-zero language is reported and then read as 0 for a record that is not Macintosh.
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(0, 3)->FSubTableLanguage, 0u);
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(0, 3)->Count(), 0) << "glyph 1 is not below the glyph count";
    const TStringList warnings = TWarningCollector::Warnings();
    std::u16string all;
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        all += warnings[i] + u"\n";
    }
    EXPECT_NE(all.find(u"The Macintosh Roman subtable has a non-zero language value. PID 1 PSEID 0 LV 2"),
              std::u16string::npos)
        << Utf16ToUtf8(all);
    EXPECT_NE(all.find(u"A non-mac subtable has a non-zero language value. PID 0 PSEID 3 LV 2"),
              std::u16string::npos)
        << Utf16ToUtf8(all);
    EXPECT_NE(all.find(u"lies beyond the table"), std::u16string::npos) << Utf16ToUtf8(all);
    EXPECT_NE(all.find(u"Encoding record 4 of 5"), std::u16string::npos) << Utf16ToUtf8(all);
    // The glyph count checks one reading only.
    Load(cmap, TableOfRecords({{3, 1}}));
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(3, 1)->Count(), 1);
}

TEST_F(CmapTable, ThousandsOfRecordsOnOneSubtableOfAllUnicodeStayBounded) {
    // 8,000 Macintosh records on one format 13 group of every code point.
    const std::vector<uint8_t> b = TableOfRecordsOn(
        TRecords(8000, {1, 0}), Hex("000D 0000 0000001C 00000000 00000001 00000000 0010FFFF 00000001"));
    const auto start = std::chrono::steady_clock::now();
    TTableCmap cmap(Tag("cmap"));
    Load(cmap, b);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    int64_t mappings = 0;
    for (int32_t i = 0; i < cmap.NumberOfEncodingTables(); ++i) {
        mappings += cmap.GetCmapEncodingTableEntry(i)->CmapEncodingSubTable->Count();
    }
    // All records of one reading draw on the same budget, and it is used up exactly.
    EXPECT_EQ(mappings, TCmapReadBudget::kDefaultCodePoints);
    // Called for its side effect: the records that got no mappings are removed, leaving the three
    // that shared the budget.
    cmap.IsEmpty();
    EXPECT_EQ(cmap.NumberOfEncodingTables(), 3);
}

} // namespace QM_UNITY_ID
