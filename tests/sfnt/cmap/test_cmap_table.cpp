// The character map table: its records, the exporter's way of filling it, sharing of equal subtables,
// the code-page records and the reader's checks.

#include "sfnt/cmap/cmap_table.h"

#include "support/stream_test_bytes.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
using qm::testing::Hex;

namespace {

using TRecords = std::vector<std::pair<uint16_t, uint16_t>>;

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

// A cmap of the given records, each pointing at one format 6 subtable mapping code 0x41 to glyph 1.
std::vector<uint8_t> TableOfRecords(const TRecords& records) {
    std::vector<uint8_t> b = Hex("0000");
    b.push_back(0);
    b.push_back(static_cast<uint8_t>(records.size()));
    const uint32_t offset = 4 + 8 * static_cast<uint32_t>(records.size());
    for (const auto& [p, e] : records) {
        for (uint32_t v : {uint32_t{p} >> 8, uint32_t{p} & 0xFF, uint32_t{e} >> 8, uint32_t{e} & 0xFF, offset >> 24,
                           (offset >> 16) & 0xFF, (offset >> 8) & 0xFF, offset & 0xFF}) {
            b.push_back(static_cast<uint8_t>(v));
        }
    }
    const std::vector<uint8_t> sub = Hex("0006 000C 0000 0041 0001 0001");
    b.insert(b.end(), sub.begin(), sub.end());
    return b;
}

// The exporter's filling: records, then every character, then the variation sequences.
void FillAsExporter(TTableCmap& cmap, const std::vector<std::pair<uint32_t, int32_t>>& characters, bool symbol) {
    cmap.Clear();
    if (symbol) {
        cmap.AddNewPlatform(1, 0);
        cmap.AddNewPlatform(3, 0);
    } else {
        cmap.AddNewPlatform(1, 0);
        cmap.AddNewPlatform(3, 1);
        cmap.AddNewPlatform(0, 3);
        if (characters.back().first > 0xFFFF) {
            cmap.AddNewPlatform(3, 10);
            cmap.AddNewPlatform(0, 4);
        }
    }
    for (const auto& [codePoint, glyph] : characters) {
        cmap.AddCharacterEx(glyph, codePoint, !symbol);
    }
}

class CmapTable : public ::testing::Test {
protected:
    void SetUp() override { TWarningCollector::Clear(); }
};

} // namespace

TEST_F(CmapTable, RecordsComeSortedAndDuplicatesOnlyOnTheMacPlatform) {
    TTableCmap cmap(Tag("cmap"));
    Load(cmap, TableOfRecords({{3, 1}, {0, 3}, {1, 0}, {3, 1}, {1, 0}}));
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 3}, {1, 0}, {1, 0}, {3, 1}}));
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 1);
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(1, 0), cmap.GetCmapEncodingTableEntry(2)->CmapEncodingSubTable.get());
    const std::vector<uint8_t> written = Saved(cmap);
    EXPECT_EQ(At(written, 2, 2), 4u);
    // Equal subtables are stored once.
    EXPECT_EQ(written.size(), 4u + 4 * 8 + 12);
    EXPECT_EQ(At(written, 4 + 4, 4), At(written, 4 + 3 * 8 + 4, 4));
    // A mapping added to a missing record makes a format 4 record at its sorted place.
    cmap.Add(0, 5, 3, 0x41);
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 3}, {0, 5}, {1, 0}, {1, 0}, {3, 1}}));
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(0, 5)->SubTableFormat(), 4);
    EXPECT_THROW(TTableCmap(Tag("CMAP")), FontException);
}

TEST_F(CmapTable, BasicPlaneFontAsTheExporterBuildsIt) {
    TTableCmap cmap(Tag("cmap"));
    FillAsExporter(cmap, {{0x20, 3}, {0x41, 4}, {0xC4, 5}, {0x20AC, 6}, {0xF8FF, 7}}, false);
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 3}, {1, 0}, {3, 1}}));
    const std::vector<uint8_t> b = Saved(cmap);
    EXPECT_EQ(At(b, 4 + 4, 4), At(b, 4 + 2 * 8 + 4, 4)) << "(3, 1) shares the subtable of (0, 3)";
    const uint32_t mac = At(b, 4 + 8 + 4, 4);
    EXPECT_EQ(At(b, mac, 2), 0u);
    EXPECT_EQ(At(b, mac + 2, 2), 262u);
    EXPECT_EQ(b[mac + 6 + 0x80], 5) << "U+00C4 is Mac Roman 0x80";
    EXPECT_EQ(b[mac + 6 + 0xDB], 6) << "the euro sign is Mac Roman 0xDB";
    EXPECT_EQ(b[mac + 6 + 0xF0], 0) << "Mac code 240 maps to glyph 0";
    EXPECT_FALSE(cmap.Format4SubtablesCut());
}

TEST_F(CmapTable, SupplementaryAndSymbolFonts) {
    TTableCmap cmap(Tag("cmap"));
    FillAsExporter(cmap, {{0x41, 4}, {0x1F600, 9}}, false);
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 3}, {0, 4}, {1, 0}, {3, 1}, {3, 10}}));
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(3, 10)->Count(), 2);
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(3, 1)->Count(), 1);
    const std::vector<uint8_t> b = Saved(cmap);
    EXPECT_EQ(At(b, 4 + 8 + 4, 4), At(b, 4 + 4 * 8 + 4, 4)) << "(3, 10) shares the subtable of (0, 4)";
    EXPECT_EQ(At(b, At(b, 4 + 8 + 4, 4), 2), 12u);
    EXPECT_EQ(cmap.GetGlyphIndexFromUnicodeCharMapping(0x1F600), 9);
    EXPECT_EQ(cmap.GetGlyphIndexFromUnicodeCharMapping(0x41), 4);

    TTableCmap symbol(Tag("cmap"));
    FillAsExporter(symbol, {{0xF041, 3}}, true);
    EXPECT_EQ(symbol.GetCmapEncodingSubTable(1, 0)->GetGlyphIndex(0x41), 3);
    EXPECT_EQ(symbol.GetGlyphIndexFromSymbolCharMapping(0x41), 3);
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
    EXPECT_FALSE(cmap.IsEmpty());
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 5}}));
}

TEST_F(CmapTable, CodePageRecordsHoldUnicodeInMemory) {
    TTableCmap cmap(Tag("cmap"));
    cmap.CmapMappingTable->AddNewPlatform(3, 3, 2);
    TCmapEncodingSubTable* gbk = cmap.GetCmapEncodingSubTable(3, 3);
    gbk->AddCharacterToGlyphIndexMappings(5, 0x554A); // 啊, GBK 0xB0A1
    gbk->AddCharacterToGlyphIndexMappings(6, 0x41);
    gbk->AddCharacterToGlyphIndexMappings(7, 0x0E01); // Thai: not in code page 936, dropped
    const std::vector<uint8_t> b = Saved(cmap);
    EXPECT_EQ(gbk->Count(), 3);
    const uint32_t sub = At(b, 8, 4);
    EXPECT_EQ(At(b, sub + 6 + 2 * 0xB0, 2), 8u) << "lead byte 0xB0 has a subheader";
    TTableCmap back(Tag("cmap"));
    Load(back, b);
    TCmapEncodingSubTable* read = back.GetCmapEncodingSubTable(3, 3);
    EXPECT_EQ(read->GetGlyphIndex(0x554A), 5);
    EXPECT_EQ(read->GetGlyphIndex(0x41), 6);
    EXPECT_EQ(read->Count(), 2);
}

TEST_F(CmapTable, ReaderChecksRecordsOffsetsAndLanguages) {
    std::vector<uint8_t> b = TableOfRecords({{1, 0}, {3, 1}, {0, 3}});
    b[4 + 8 + 7] = 0xF0; // (3, 1) points beyond the table
    b[4 + 3 * 8 + 5] = 0x02; // the shared subtable's language: 2
    b[3] = 5; // records 3 and 4 read the subtable's bytes and beyond
    TTableCmap cmap(Tag("cmap"));
    cmap.InitializeNumGlyphs(1);
    Load(cmap, b);
    EXPECT_EQ(RecordsOf(cmap), (TRecords{{0, 3}, {1, 0}}));
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(0, 3)->FSubTableLanguage, 0u);
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(0, 3)->Count(), 0) << "glyph 1 is not below the glyph count";
    const TStringList warnings = TWarningCollector::Warnings();
    std::u16string all;
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        all += warnings[i] + u"\n";
    }
    EXPECT_NE(all.find(u"The Macintosh Roman subtable has a non-zero language value. PID 1 PSEID 0 LV 2"), std::u16string::npos) << Utf16ToUtf8(all);
    EXPECT_NE(all.find(u"A non-mac subtable has a non-zero language value. PID 0 PSEID 3 LV 2"), std::u16string::npos) << Utf16ToUtf8(all);
    EXPECT_NE(all.find(u"lies beyond the table"), std::u16string::npos) << Utf16ToUtf8(all);
    EXPECT_NE(all.find(u"Encoding record 4 of 5"), std::u16string::npos) << Utf16ToUtf8(all);
    // The glyph count checks one reading only.
    Load(cmap, TableOfRecords({{3, 1}}));
    EXPECT_EQ(cmap.GetCmapEncodingSubTable(3, 1)->Count(), 1);
}

TEST_F(CmapTable, ThousandsOfRecordsOnOneSubtableOfAllUnicodeStayBounded) {
    // 8,000 Macintosh records on one format 13 group of every code point.
    constexpr uint32_t records = 8000;
    std::vector<uint8_t> b = {0, 0, static_cast<uint8_t>(records >> 8), static_cast<uint8_t>(records & 0xFF)};
    const uint32_t offset = 4 + 8 * records;
    for (uint32_t i = 0; i < records; ++i) {
        for (uint32_t v : {0u, 1u, 0u, 0u, offset >> 24, (offset >> 16) & 0xFF, (offset >> 8) & 0xFF, offset & 0xFF}) {
            b.push_back(static_cast<uint8_t>(v));
        }
    }
    const std::vector<uint8_t> sub = Hex("000D 0000 0000001C 00000000 00000001 00000000 0010FFFF 00000001");
    b.insert(b.end(), sub.begin(), sub.end());
    const auto start = std::chrono::steady_clock::now();
    TTableCmap cmap(Tag("cmap"));
    Load(cmap, b);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    int64_t mappings = 0;
    for (int32_t i = 0; i < cmap.NumberOfEncodingTables(); ++i) {
        mappings += cmap.GetCmapEncodingTableEntry(i)->CmapEncodingSubTable->Count();
    }
    EXPECT_EQ(mappings, TCmapReadBudget::kDefaultCodePoints);
    cmap.IsEmpty();
    EXPECT_EQ(cmap.NumberOfEncodingTables(), 3);
}
