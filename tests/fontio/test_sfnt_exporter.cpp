// The sfnt file layout of the exporter: offset table, table records, table data in the preferred order,
// padding, checksums and checkSumAdjustment; progress, aborting and the 32-bit limits.

#include "fontdata/records/table_base.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "rtl/streams.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/font_table_list.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Writes the tables it is given, as the table building would have left them.
class TTablesExporter : public TOpenTypeExporter {
public:
    explicit TTablesExporter(TAbstractTTFExportOptions* aOptions = nullptr)
        : TOpenTypeExporter(nullptr, aOptions, nullptr) {
        SetTableOrderFolder(u""); // the built-in lists
    }

    // The vector owns the tables until BuildFontTables hands them on. Tests fill it before
    // SaveToStream, in the order they like, as the exporter decides the order of records and data
    // itself.
    std::vector<std::unique_ptr<TFontTable>> Pending;

protected:
    void BuildFontTables() override {
        for (auto& table : Pending) {
            FontTables().Add(std::move(table));
        }
        // The loop has given the tables away, so the leftover entries are dropped; a second build
        // would otherwise add them again.
        Pending.clear();
    }
};

// Wraps the bytes as an opaque table under the tag. The 0 passed to CopyFrom stands for the whole
// source, not for nothing: a name table made of 13 bytes is later found with length 13.
std::unique_ptr<TFontTable> RawTable(const char* aTag, const std::vector<uint8_t>& aBytes) {
    auto table = std::make_unique<TStreamTable>(TTag::FromBytes(aTag));
    TBytesStream bytes(aBytes);
    table->CopyFrom(bytes, 0);
    return table;
}

// Reads big-endian, as sfnt data are stored: 00 01 00 00 gives 0x00010000. The casts come before
// the shifts so that a high byte never moves into the sign bit of an int. The caller must leave
// four bytes from at on.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// One decoded table record. Records fills it by position, so the order of the three numbers
// matters. Offset counts from the start of the font.
struct TRecord {
    std::string Tag;
    uint32_t Checksum, Offset, Length;
};

constexpr uint32_t kOffsetTableSize = kOffsetTableLayout.Size;
constexpr uint32_t kTableRecordSize = kTableRecordLayout.Size;
// Looked up by name in the layout, so the tests follow the field if the layout changes. The offset
// counts from the start of the head table, not of the font.
constexpr uint32_t kCheckSumAdjustmentAt = TTableHead::TFields::Layout.OffsetOf(u"checkSumAdjustment");

TOffsetTable OffsetTableOf(const std::vector<uint8_t>& aFont) {
    TOffsetTable offsetTable;
    TBoundedReader(aFont).ReadRecord(0, kOffsetTableLayout, offsetTable);
    return offsetTable;
}

// Returns the records as they stand in the directory, without sorting, so tests can check that
// order. The count comes from the font's own numTables; record 2, for example, is read at 12 + 2 *
// 16 = 44. The font must start at index 0 of the vector.
std::vector<TRecord> Records(const std::vector<uint8_t>& aFont) {
    const TBoundedReader font(aFont);
    std::vector<TRecord> records;
    for (size_t i = 0; i < OffsetTableOf(aFont).numTables; ++i) {
        TTableRecord record;
        font.ReadRecord(kOffsetTableSize + kTableRecordSize * i, kTableRecordLayout, record);
        records.push_back(
            {std::string(record.tableTag.Bytes()), record.checksum, record.offset, record.length});
    }
    return records;
}

// The sfnt checksum: big-endian words added with wrap-around at 32 bits. A length that is no
// multiple of 4 still takes in its whole last word, so 13 bytes sum 16, and the padding must be
// present in the vector.
uint32_t WordSum(const std::vector<uint8_t>& aBytes, size_t aStart, size_t aLength) {
    uint32_t sum = 0;
    for (size_t i = 0; i < aLength; i += 4) {
        sum += U32(aBytes, aStart + i);
    }
    return sum;
}

// Neighbouring bytes differ by 7 modulo 256, so a shifted or lost byte shows up. Bytes(3, 4) gives
// 4, 11, 18.
std::vector<uint8_t> Bytes(size_t aCount, uint8_t aSeed) {
    std::vector<uint8_t> bytes(aCount);
    for (size_t i = 0; i < aCount; ++i) {
        bytes[i] = static_cast<uint8_t>(aSeed + 7 * i);
    }
    return bytes;
}

// Gives a head table as plain bytes. Passed through RawTable, it reaches the exporter as a stream
// table, not as a TTableHead, so the adjustment has to be put right in the written data.
std::vector<uint8_t> HeadBytes() {
    TTableHead head(Tag("head"));
    head.SetCheckSumAdjustment(0x12345678); // an old file's adjustment must not survive
    TBytesStream stream;
    head.SaveToStream(stream);
    return stream.Bytes();
}

TEST(SfntExporter, SearchFieldsForOneAndTwentyTables) {
    // For 20 tables the largest power of two that fits is 16: searchRange is 16 * 16 = 256,
    // entrySelector is log2(16) = 4 and rangeShift is 20 * 16 - 256 = 64. No tables must give
    // zeros, as there is no power of two to take.
    struct TCase {
        int Tables;
        uint16_t SearchRange, EntrySelector, RangeShift;
    } cases[] = {{0, 0, 0, 0}, {1, 16, 0, 0}, {20, 256, 4, 64}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Tables);
        TTablesExporter exporter;
        // The second letter keeps the tags distinct, and the lengths 1 to 20 run through each
        // remainder modulo 4, so each amount of padding occurs.
        for (int i = 0; i < c.Tables; ++i) {
            const char tag[5] = {'t', static_cast<char>('a' + i), 'b', 'l', 0};
            exporter.Pending.push_back(
                RawTable(tag, Bytes(static_cast<size_t>(i + 1), static_cast<uint8_t>(i))));
        }
        TBytesStream stream;
        exporter.SaveToStream(stream);
        const std::vector<uint8_t> font = stream.Bytes();
        const TOffsetTable offsetTable = OffsetTableOf(font);
        EXPECT_EQ(offsetTable.sfntVersion, 0x00010000u);
        EXPECT_EQ(offsetTable.numTables, c.Tables);
        EXPECT_EQ(offsetTable.searchRange, c.SearchRange);
        EXPECT_EQ(offsetTable.entrySelector, c.EntrySelector);
        EXPECT_EQ(offsetTable.rangeShift, c.RangeShift);
        // Adds up the size the font must have: directory first, then each table rounded up to 4
        // bytes, the last one too. With 20 tables that is 12 + 320 + 240 = 572; with none it stays
        // at 12.
        uint32_t expectedEnd = kOffsetTableSize + kTableRecordSize * static_cast<uint32_t>(c.Tables);
        for (const TRecord& r : Records(font)) {
            EXPECT_EQ(r.Offset % 4, 0u) << r.Tag;
            // None of these tables is a head, so each checksum can be compared directly with the
            // sum of the bytes written, zero padding included.
            EXPECT_EQ(r.Checksum, WordSum(font, r.Offset, (r.Length + 3) / 4 * 4)) << r.Tag;
            expectedEnd += (r.Length + 3) / 4 * 4;
        }
        EXPECT_EQ(font.size(), expectedEnd);
    }
}

TEST(SfntExporter, RecordsInTagOrderDataInPreferredOrderAndTheWholeFontSumsToTheMagic) {
    // The tables are added in neither tag order nor data order, so a correct result cannot come
    // from keeping the input order.
    TTablesExporter exporter;
    exporter.Pending.push_back(RawTable("name", Bytes(13, 1)));
    exporter.Pending.push_back(RawTable("OS/2", Bytes(6, 2)));
    exporter.Pending.push_back(RawTable("zzzz", Bytes(4, 3)));
    exporter.Pending.push_back(RawTable("head", HeadBytes()));
    exporter.Pending.push_back(RawTable("cmap", Bytes(3, 4)));
    TBytesStream stream;
    exporter.SaveToStream(stream);
    const std::vector<uint8_t> font = stream.Bytes();
    const std::vector<TRecord> records = Records(font);
    std::vector<std::string> tags;
    for (const TRecord& r : records) {
        tags.push_back(r.Tag);
    }
    // Tags compare by byte value, which puts the capitals of OS/2 before the lower-case tags.
    EXPECT_EQ(tags, (std::vector<std::string>{"OS/2", "cmap", "head", "name", "zzzz"}));
    // A lambda that returns a value cannot use the ASSERT macros, so a missing tag is reported
    // with ADD_FAILURE and an empty record lets the test go on.
    const auto record = [&](const std::string& tag) {
        for (const TRecord& r : records) {
            if (r.Tag == tag) {
                return r;
            }
        }
        ADD_FAILURE() << tag;
        return TRecord{};
    };
    // Built-in TrueType order: head, OS/2, cmap, name, then the rest in tag order.
    EXPECT_EQ(record("head").Offset, kOffsetTableSize + kTableRecordSize * 5);
    EXPECT_LT(record("head").Offset, record("OS/2").Offset);
    EXPECT_LT(record("OS/2").Offset, record("cmap").Offset);
    EXPECT_LT(record("cmap").Offset, record("name").Offset);
    EXPECT_LT(record("name").Offset, record("zzzz").Offset);
    EXPECT_EQ(record("name").Length, 13u);
    // The 13 bytes of name are followed by three bytes of padding; the first and the last of them
    // are checked.
    EXPECT_EQ(font[record("name").Offset + 13], 0);
    EXPECT_EQ(font[record("name").Offset + 15], 0);
    const TRecord head = record("head");
    EXPECT_EQ(head.Length, 54u);
    const uint32_t adjustment = U32(font, head.Offset + kCheckSumAdjustmentAt);
    EXPECT_NE(adjustment, 0x12345678u);
    // The adjustment is the magic number minus the sum of the font taken with the field as 0. With
    // the adjustment in place, the sum of all words therefore comes out as the magic number.
    EXPECT_EQ(WordSum(font, 0, font.size()), TOpenTypeExporter::kChecksumMagic);
    // The record's checksum covers the adjustment as 0.
    EXPECT_EQ(head.Checksum + adjustment, WordSum(font, head.Offset, 56));
    // The stream must be left at the end of the font, so that a caller can go on writing behind
    // it.
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(font.size()));
}

// Here head is a real TTableHead, so the value must end up both in the written bytes and in the
// object.
TEST(SfntExporter, AHeadTableObjectKeepsTheAdjustmentWritten) {
    TTablesExporter exporter;
    exporter.Pending.push_back(std::make_unique<TTableHead>(Tag("head")));
    exporter.Pending.push_back(RawTable("maxp", Bytes(6, 9)));
    TBytesStream stream;
    exporter.SaveToStream(stream);
    const std::vector<uint8_t> font = stream.Bytes();
    // The exporter keeps its tables after the save, so the pointer stays good while the exporter
    // lives. The cast fails for a head that is a mere stream table.
    auto* head = dynamic_cast<TTableHead*>(exporter.FontTableHead());
    ASSERT_NE(head, nullptr);
    // With two records the data start at 12 + 32 = 44, and head comes first, ahead of maxp.
    EXPECT_EQ(head->CheckSumAdjustment(),
              U32(font, kOffsetTableSize + 2 * kTableRecordSize + kCheckSumAdjustmentAt));
    EXPECT_EQ(WordSum(font, 0, font.size()), TOpenTypeExporter::kChecksumMagic);
    EXPECT_NE(exporter.FontTableMaxp(), nullptr);
    EXPECT_EQ(exporter.FontTableGlyf(), nullptr);
}

TEST(SfntExporter, AFontWrittenAtPosition100CountsItsOffsetsFromItsStart) {
    TTablesExporter atZero;
    TTablesExporter at100;
    // Two exporters get equal input, as one save empties Pending.
    for (TTablesExporter* exporter : {&atZero, &at100}) {
        exporter->Pending.push_back(RawTable("head", HeadBytes()));
        exporter->Pending.push_back(RawTable("glyf", Bytes(10, 5)));
        exporter->Pending.push_back(RawTable("loca", Bytes(2, 6)));
    }
    TBytesStream plain;
    atZero.SaveToStream(plain);
    TBytesStream shifted;
    const std::vector<uint8_t> prefix = Bytes(100, 42);
    // Leaves the stream at position 100, which is where the exporter takes the font to begin.
    shifted.WriteBuffer(prefix.data(), 100);
    at100.SaveToStream(shifted);
    const std::vector<uint8_t> all = shifted.Bytes();
    EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 100), prefix);
    // Equality with the plain font covers the record offsets and all checksums at once: none of
    // them may include the 100 bytes in front.
    EXPECT_EQ(std::vector<uint8_t>(all.begin() + 100, all.end()), plain.Bytes());
    EXPECT_EQ(at100.StreamStartPos(), 100);
    // Unlike the offsets in the records, this one is a position in the stream: 100 + 132 = 232
    // here.
    EXPECT_EQ(at100.NextTableOffset(), static_cast<int64_t>(all.size()));
}

TEST(SfntExporter, CFFOutlinesUseTheirOrderAndVersion) {
    TCustomTTFExportOptions options;
    options.ExportAsCFF = true;
    // The exporter is given a pointer to the options, so they are declared first and outlive it.
    TTablesExporter exporter(&options);
    exporter.SetVersion(TOpenTypeExporter::kVersionCFF);
    exporter.Pending.push_back(RawTable("hmtx", Bytes(8, 1)));
    exporter.Pending.push_back(RawTable("CFF ", Bytes(9, 2)));
    exporter.Pending.push_back(RawTable("cmap", Bytes(4, 3)));
    TBytesStream stream;
    exporter.SaveToStream(stream);
    const std::vector<uint8_t> font = stream.Bytes();
    // The version is the first field of the file and reads as four letters for CFF outlines.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.data()), 4), "OTTO");
    const std::vector<TRecord> records = Records(font);
    ASSERT_EQ(records.size(), 3u);
    // Records: "CFF ", cmap, hmtx; data: cmap, "CFF ", hmtx.
    EXPECT_LT(records[1].Offset, records[0].Offset);
    EXPECT_LT(records[0].Offset, records[2].Offset);
}

class SfntExporterFiles : public qm::testing::TTempFolderTest {};

TEST_F(SfntExporterFiles, AnOrderFileInTheFolderDecidesTheDataOrder) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the exporter looks for it.
    std::ofstream(fRoot / "TableOffsetOrder.txt") << "; glyph data first\nglyf\n";
    TTablesExporter exporter;
    const std::string folder = fRoot.string();
    exporter.SetTableOrderFolder(std::u16string(folder.begin(), folder.end()));
    exporter.Pending.push_back(RawTable("head", HeadBytes()));
    exporter.Pending.push_back(RawTable("glyf", Bytes(4, 1)));
    exporter.Pending.push_back(RawTable("cmap", Bytes(4, 2)));
    TBytesStream stream;
    exporter.SaveToStream(stream);
    const std::vector<TRecord> records = Records(stream.Bytes());
    ASSERT_EQ(records.size(), 3u); // cmap, glyf, head
    EXPECT_EQ(records[1].Offset, kOffsetTableSize + 3 * kTableRecordSize);
    // Tags the file does not list follow in tag order, cmap before head. The built-in TrueType
    // list would have put head first.
    EXPECT_LT(records[0].Offset, records[2].Offset);
}

TEST(SfntExporter, ProgressOfOneFileOfAFolderExportAndAbortBetweenTables) {
    TTablesExporter exporter;
    // The export index counts from 0, so 1 is the second of three files. Its own percentage p is
    // reported as (p + 100) / 3 in whole numbers: 67 becomes 55 and 90 becomes 63, inside this
    // file's share of 33 to 66.
    exporter.fNumberOfExports = 3;
    exporter.fCurrentExport = 1;
    std::vector<int32_t> seen;
    exporter.fOnProgress = [&](TObjectEx*, const std::u16string&, int32_t aPercentage, bool) {
        seen.push_back(aPercentage);
    };
    exporter.Pending.push_back(RawTable("head", HeadBytes()));
    exporter.Pending.push_back(RawTable("glyf", Bytes(4, 1)));
    TBytesStream stream;
    exporter.SaveToStream(stream);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (67 + 100) / 3);
    EXPECT_EQ(seen.back(), (90 + 100) / 3);
    for (int32_t p : seen) {
        EXPECT_GE(p, 33);
        EXPECT_LE(p, 66);
    }

    TTablesExporter aborted;
    std::u16string lastText;
    int32_t dataReports = 0;
    aborted.fOnProgress = [&](TObjectEx*, const std::u16string& aText, int32_t, bool) {
        lastText = aText;
        // The first report opens the table data, the second follows the first table.
        if (aText == u"Export font data" && ++dataReports == 2) {
            aborted.Abort();
        }
    };
    aborted.Pending.push_back(RawTable("head", HeadBytes()));
    aborted.Pending.push_back(RawTable("glyf", Bytes(400, 1)));
    TBytesStream partial;
    EXPECT_THROW(aborted.SaveToStream(partial), ETTFExportAborted);
    EXPECT_EQ(lastText, u"Export font data");
    // The stream holds the directory of 12 + 32 bytes and the padded head of 56, so 100 bytes in
    // all; nothing of the 400 bytes of glyf was written.
    EXPECT_EQ(partial.Size(), kOffsetTableSize + 2 * kTableRecordSize + 56);
    EXPECT_TRUE(aborted.Aborted());
}

// Remembers only how far it was written: room for a table past 4 GiB without the memory.
class TSparseStream : public TStream {
public:
    int64_t Read(void* buffer, int64_t count) override {
        std::memset(buffer, 0, static_cast<size_t>(count));
        fPosition += count;
        return count;
    }
    int64_t Write(const void*, int64_t count) override {
        fPosition += count;
        fSize = std::max(fSize, fPosition);
        return count;
    }
    // Seeking past the end moves the position but leaves the size alone; the size grows with the
    // next Write.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        fPosition = origin == TSeekOrigin::soBeginning ? offset
                    : origin == TSeekOrigin::soCurrent ? fPosition + offset
                                                       : fSize + offset;
        return fPosition;
    }
    int64_t Size() override { return fSize; }

private:
    int64_t fPosition = 0;
    int64_t fSize = 0;
};

class THugeTable : public TFontTable {
public:
    THugeTable() : TFontTable(Tag("glyf")) {}
    void SaveToStream(TStream& aStream) override {
        // Skips 4 GiB and then writes one byte, as the seek alone would not enlarge the stream.
        // The length is 0x100000001, which cut to 32 bits would pass for 1.
        aStream.Seek(0x100000000LL, TSeekOrigin::soCurrent);
        const uint8_t last = 1;
        aStream.WriteBuffer(&last, 1);
    }
};

TEST(SfntExporter, ATablePastFourGibibytesRaises) {
    TTablesExporter exporter;
    exporter.Pending.push_back(std::make_unique<THugeTable>());
    TSparseStream stream;
    try {
        exporter.SaveToStream(stream);
        // FAIL records the failure and returns from the test; it throws nothing the handler below
        // could take for the expected exception.
        FAIL() << "no exception";
    } catch (const FontException& e) {
        // The message has to name the table that is too large.
        EXPECT_NE(e.Message().find(u"glyf"), std::u16string::npos);
    }
}

} // namespace
} // namespace QM_UNITY_ID
