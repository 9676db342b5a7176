// The legacy kern table: which subtables it reads and what it warns about, tables that end early, its
// pair list (limit, order, repeats, look-up), the written form with its wrapping 16-bit fields, and the
// snapshot of the pairs touching a glyph selection. fontTools judges the written bytes of real tables.

#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontcontainer/kern_table.h"

#include "sfnt/table_test_support.h"
#include "support/python_oracle.h"
#include "support/stream_test_bytes.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::CollectedWarnings;
using qm::testing::Hex;
using qm::testing::HexText;
using qm::testing::LoadTable;
using qm::testing::SavedTable;

namespace QM_UNITY_ID {
namespace {

class KernTable : public ::testing::Test {
protected:
    void SetUp() override { TWarningCollector::Clear(); }

    // "left/right=value" of every pair in list order.
    static std::string PairTexts(const TTableKern& aTable) {
        std::string text;
        for (int32_t i = 0; i < aTable.Count(); ++i) {
            const TKerningPairEx* pair = aTable.Get(i);
            text += (i > 0 ? " " : "") + std::to_string(pair->Left) + "/" + std::to_string(pair->Right) +
                    "=" + std::to_string(pair->Value);
        }
        return text;
    }

    TTableKern fKern{Tag("kern")};
};

TEST_F(KernTable, OnlyTheKernTagIsAccepted) {
    EXPECT_THROW(TTableKern(Tag("KERN")), FontException);
    EXPECT_NO_THROW(TTableKern(Tag("kern")));
}

// Each case: the table's bytes, the pairs read and the warnings.
TEST_F(KernTable, SubtablesReadAndWarnings) {
    struct TCase {
        const char* Name;
        const char* Bytes;
        const char* Pairs;
        const char* Warnings;
    };
    const TCase cases[] = {
        {"every format 0 subtable",
         "0000 0002  0000 0014 0001 0001 0006 0000 0000  0003 0004 0010  "
         "0000 0014 0001 0001 0006 0000 0000  0001 0002 FFCE",
         "1/2=-50 3/4=16", ""},
        {"a format 2 subtable too short for its header, then format 0",
         "0000 0002  0000 0008 0201 AAAA  0000 0014 0001 0001 0006 0000 0000  0005 0006 0007", "5/6=7",
         "'kern' table ends inside the header of its format 2 subtable 1\n"},
        {"unknown format, format 0 of version 1",
         "0000 0002  0003 0006 0301  0001 0014 0001 0001 0006 0000 0000  0005 0006 0007", "",
         "Unknown Kern FormatType 3 Version 3.\n"
         "Unsupported Kern SubtableVersion: FormatType 0 SubtableVersion 1.\n"},
        {"search values recomputed",
         "0000 0001  0000 0020 0001 0003 0006 0000 0000  0001 0001 0001  0001 0002 0002  0002 0001 0003",
         "1/1=1 1/2=2 2/1=3",
         "Integrity: Kern SubtableFormat0 SearchRange not correct (6 should be 12).\n"
         "Integrity: Kern SubtableFormat0 EntrySelector not correct (0 should be 1).\n"
         "Integrity: Kern SubtableFormat0 RangeShift not correct (0 should be 6).\n"},
        {"repeated pairs",
         "0000 0001  0000 0026 0001 0004 0018 0002 0000  0009 0001 0001  0002 0003 0004  "
         "0009 0001 0001  0009 0001 0001",
         "2/3=4 9/1=1",
         "kern table has same kerning pair twice (9, 1) (or more).\n"
         "kern table has same kerning pair twice (9, 1) (or more).\n"},
        {"no subtables", "0003 0000", "", ""},
        {"two 32-bit header words", "0001 0000 0000 0000", "", ""},
        {"unsigned glyph order",
         "0000 0001  0000 001A 0001 0002 000C 0001 0000  8000 0001 0001  0005 8000 0002",
         "5/32768=2 32768/1=1", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWarningCollector::Clear();
        LoadTable(fKern, Hex(c.Bytes));
        EXPECT_EQ(PairTexts(fKern), c.Pairs);
        EXPECT_EQ(CollectedWarnings(), c.Warnings);
    }
    EXPECT_EQ(fKern.Version, 0);
    LoadTable(fKern, Hex("0001 0000 0000 0000"));
    EXPECT_EQ(fKern.Version, 1);
    EXPECT_TRUE(fKern.IsEmpty());
}

// A subtable for KernTableBytes: its coverage and either format 0 pairs or the whole format 2 body.
struct TKernSubtableSpec {
    uint16_t Coverage = 1;
    std::vector<TKernPairRecord> Pairs;
    std::vector<uint8_t> Format2Body;
};

// A kern table of the subtables, built through the table's record layouts.
std::vector<uint8_t> KernTableBytes(const std::vector<TKernSubtableSpec>& aSubtables) {
    std::vector<uint8_t> bytes;
    kKernHeaderLayout.Append(bytes, TKernHeader{0, uint16_t(aSubtables.size())});
    for (const TKernSubtableSpec& sub : aSubtables) {
        std::vector<uint8_t> body = sub.Format2Body;
        if ((sub.Coverage >> 8) == 0) {
            uint16_t power = 1;
            uint16_t log2 = 0;
            while (power * 2u <= sub.Pairs.size()) {
                power = uint16_t(power * 2);
                ++log2;
            }
            const auto count = uint16_t(sub.Pairs.size());
            kKernFormat0HeaderLayout.Append(
                body, TKernFormat0Header{count, uint16_t(6 * power), log2, uint16_t(6 * (count - power))});
            for (const TKernPairRecord& pair : sub.Pairs) {
                kKernPairRecordLayout.Append(body, pair);
            }
        }
        kKernSubtableHeaderLayout.Append(
            bytes,
            TKernSubtableHeader{0, uint16_t(kKernSubtableHeaderLayout.Size + body.size()), sub.Coverage});
        bytes.insert(bytes.end(), body.begin(), body.end());
    }
    return bytes;
}

// A format 2 body (after the subtable header) of left glyphs from aLeftFirst in the rows aLeftRows and
// right glyphs from aRightFirst in the columns aRightColumns of the array aRows.
std::vector<uint8_t> Format2Body(uint16_t aLeftFirst, const std::vector<uint16_t>& aLeftRows,
                                 uint16_t aRightFirst, const std::vector<uint16_t>& aRightColumns,
                                 const std::vector<std::vector<int16_t>>& aRows) {
    const uint16_t rowWidth = uint16_t(2 * aRows.front().size());
    const uint16_t left = uint16_t(kKernSubtableHeaderLayout.Size + kKernFormat2HeaderLayout.Size);
    const uint16_t right = uint16_t(left + kKernClassTableHeaderLayout.Size + 2 * aLeftRows.size());
    const uint16_t array = uint16_t(right + kKernClassTableHeaderLayout.Size + 2 * aRightColumns.size());
    std::vector<uint8_t> body;
    kKernFormat2HeaderLayout.Append(body, TKernFormat2Header{rowWidth, left, right, array});
    kKernClassTableHeaderLayout.Append(body, TKernClassTableHeader{aLeftFirst, uint16_t(aLeftRows.size())});
    for (const uint16_t row : aLeftRows) {
        AppendBigEndian<uint16_t>(body, uint16_t(array + row * rowWidth));
    }
    kKernClassTableHeaderLayout.Append(body,
                                       TKernClassTableHeader{aRightFirst, uint16_t(aRightColumns.size())});
    for (const uint16_t column : aRightColumns) {
        AppendBigEndian<uint16_t>(body, uint16_t(2 * column));
    }
    for (const std::vector<int16_t>& row : aRows) {
        for (const int16_t value : row) {
            AppendBigEndian<int16_t>(body, value);
        }
    }
    return body;
}

// Subtables combine as a shaper applies them: values of one pair add up, an override subtable replaces
// them; vertical, cross-stream and minimum subtables are left out; format 2 gives a pair for every two
// glyphs of its class tables whose value is not 0.
TEST_F(KernTable, SubtablesCombine) {
    const std::vector<TKernPairRecord> first = {{1, 2, -50}, {1, 3, -10}};
    const std::vector<TKernPairRecord> second = {{5, 6, 7}, {1, 2, -30}};
    // Left glyphs 1 and 2 in rows 0 and 1, right glyphs 3 and 4 in columns 1 and 2: column 0, the one of
    // glyphs outside the right class table, is 0.
    const std::vector<uint8_t> classes = Format2Body(1, {0, 1}, 3, {1, 2}, {{0, 0, -20}, {0, -30, 40}});
    struct TCase {
        const char* Name;
        std::vector<TKernSubtableSpec> Subtables;
        const char* Pairs;
        const char* Warnings;
    };
    const TCase cases[] = {
        {"values add up", {{1, first, {}}, {1, second, {}}}, "1/2=-80 1/3=-10 5/6=7", ""},
        {"override replaces", {{1, first, {}}, {0x0009, second, {}}}, "1/2=-30 1/3=-10 5/6=7", ""},
        {"vertical left out",
         {{1, first, {}}, {0x0000, second, {}}},
         "1/2=-50 1/3=-10",
         "'kern' subtable 2 (coverage 0) is not horizontal kerning added to the advances (vertical, "
         "cross-stream or minimum values); left out\n"},
        {"minimum and cross-stream left out",
         {{0x0003, first, {}}, {0x0005, second, {}}},
         "",
         "'kern' subtable 1 (coverage 3) is not horizontal kerning added to the advances (vertical, "
         "cross-stream or minimum values); left out\n"
         "'kern' subtable 2 (coverage 5) is not horizontal kerning added to the advances (vertical, "
         "cross-stream or minimum values); left out\n"},
        {"sums stay within 16 bits", {{1, {{1, 2, -32000}}, {}}, {1, {{1, 2, -1000}}, {}}}, "1/2=-32768", ""},
        {"format 2", {{0x0201, {}, classes}}, "1/4=-20 2/3=-30 2/4=40", ""},
        {"format 2 after format 0",
         {{1, {{2, 3, 5}, {9, 9, 1}}, {}}, {0x0201, {}, classes}},
         "1/4=-20 2/3=-25 2/4=40 9/9=1",
         ""},
        {"format 2 kerning glyphs outside its class tables",
         {{0x0201, {}, Format2Body(1, {0}, 3, {1}, {{-5, -20}})}},
         "1/3=-20",
         "'kern' format 2 subtable 1 kerns glyphs outside its class tables; those pairs are left out\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWarningCollector::Clear();
        LoadTable(fKern, KernTableBytes(c.Subtables));
        EXPECT_EQ(PairTexts(fKern), c.Pairs);
        EXPECT_EQ(CollectedWarnings(), c.Warnings);
    }
}

// Format 2 class tables that lie outside the table leave the subtable out with a warning.
TEST_F(KernTable, Format2ClassTableOutsideTheTable) {
    std::vector<uint8_t> body;
    kKernFormat2HeaderLayout.Append(body, TKernFormat2Header{4, 14, 200, 22});
    kKernClassTableHeaderLayout.Append(body, TKernClassTableHeader{1, 1});
    AppendBigEndian<uint16_t>(body, 22);
    LoadTable(fKern, KernTableBytes({{0x0201, {}, body}}));
    EXPECT_EQ(PairTexts(fKern), "");
    EXPECT_EQ(CollectedWarnings(), "'kern' format 2 subtable 1: its right class table at offset 200 does not "
                                   "fit the table; the subtable is left out\n");
}

// Hostile subtables cost no more than their bytes: a subtable length too small to step on stops the
// walk, and class tables spanning more glyph pairs than a kern table can hold leave their subtable out.
TEST_F(KernTable, HostileSubtablesAreBounded) {
    std::vector<uint8_t> zeroLength;
    kKernHeaderLayout.Append(zeroLength, TKernHeader{0, 65535});
    kKernSubtableHeaderLayout.Append(zeroLength, TKernSubtableHeader{0, 0, 1});
    kKernFormat0HeaderLayout.Append(zeroLength, TKernFormat0Header{1, 6, 0, 0});
    kKernPairRecordLayout.Append(zeroLength, TKernPairRecord{1, 2, 3});
    LoadTable(fKern, zeroLength);
    EXPECT_EQ(PairTexts(fKern), "");
    EXPECT_EQ(CollectedWarnings(),
              "'kern' table ends inside its format 0 subtable header\n"
              "'kern' subtable 1 of 65535 has a length of 0 bytes; the subtables after it "
              "are not read\n");

    TWarningCollector::Clear();
    // One class table of 5,000 glyphs serves both sides: 25 million glyph pairs.
    std::vector<uint8_t> body;
    kKernFormat2HeaderLayout.Append(body, TKernFormat2Header{2, 14, 14, 14});
    kKernClassTableHeaderLayout.Append(body, TKernClassTableHeader{0, 5000});
    body.resize(body.size() + 2 * 5000, 0);
    LoadTable(fKern, KernTableBytes({{0x0201, {}, body}}));
    EXPECT_EQ(PairTexts(fKern), "");
    EXPECT_EQ(CollectedWarnings(),
              "'kern' format 2 subtable 1 has class tables of 5000 and 5000 glyphs, more "
              "than a kern table can hold pairs of; the subtable is left out\n");
}

// A table that ends early keeps what it holds, with a warning, instead of reading zeros as pairs.
TEST_F(KernTable, TruncatedTableStopsAtItsEndWithAWarning) {
    struct TCase {
        const char* Bytes;
        const char* Pairs;
        const char* Warning;
    };
    const TCase cases[] = {
        {"0000 0001  0000 0020 0001 0003 000C 0001 0006  0001 0002 FFF6  0001 0003 FFF5  0001",
         "1/2=-10 1/3=-11", "'kern' table holds 2 of its 3 pairs\n"},
        {"0000 0001  0000 0020 0001 0003 000C", "",
         "'kern' table ends inside its format 0 subtable header\n"},
        {"0000 0002  0000 0008 0201 AAAA  0000", "",
         "'kern' table ends inside the header of its format 2 subtable 1\n"
         "'kern' table ends before subtable 2 of its 2\n"},
        {"0000 0001  0000 FFFF", "", "'kern' table ends before subtable 1 of its 1\n"},
        {"00", "", "'kern' table of 1 bytes ends inside its header\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bytes);
        TWarningCollector::Clear();
        LoadTable(fKern, Hex(c.Bytes));
        EXPECT_EQ(PairTexts(fKern), c.Pairs);
        EXPECT_EQ(CollectedWarnings(), c.Warning);
    }
}

TEST_F(KernTable, EmptyTableWritesItsVersionAndNoSubtable) {
    LoadTable(fKern, Hex("0002 0000"));
    EXPECT_TRUE(fKern.IsEmpty());
    EXPECT_EQ(HexText(SavedTable(fKern)), "00020000");
}

TEST_F(KernTable, WrittenSortedWithSearchValues) {
    fKern.AddKerningPairNew(7, 2, -30);
    fKern.AddKerningPairNew(1, 0x8001, 0x1FFFF);
    fKern.AddKerningPairNew(1, 3, 20);
    EXPECT_EQ(HexText(SavedTable(fKern)), "00000001"
                                          "0000002000010003000c00010006"
                                          "00010003001400018001ffff00070002ffe2");
    EXPECT_EQ(fKern.KerningPairIndex(1, 3), 0);
    EXPECT_EQ(fKern.KerningPairIndex(3, 1), -1);
    fKern.Remove(fKern.Get(0));
    EXPECT_EQ(PairTexts(fKern), "1/32769=-1 7/2=-30");
}

// 20,000 pairs are written as two subtables of 10,920 and 9,080 pairs, each length within its 16 bits
// (ots-sanitize drops a kern table with a subtable of more than 10,922 pairs), and read back whole.
TEST_F(KernTable, LargeTableIsWrittenInSubtablesWhoseLengthsFit) {
    for (int32_t i = 0; i < 20000; ++i) {
        fKern.AddKerningPairNew(i / 150, i % 150, -(i % 200) - 1);
    }
    const std::vector<uint8_t> bytes = SavedTable(fKern);
    ASSERT_EQ(bytes.size(), 4u + 2u * 14u + 6u * 20000u);
    EXPECT_EQ(HexText({bytes.begin(), bytes.begin() + 18}), "000000020000fffe00012aa8c000000d3ff0");
    const size_t second = 4 + 14 + 6 * 10920;
    EXPECT_EQ(HexText({bytes.begin() + long(second), bytes.begin() + long(second) + 14}),
              "0000d4de00012378c000000d14d0");
    TTableKern again(Tag("kern"));
    LoadTable(again, bytes);
    EXPECT_EQ(again.Count(), 20000);
    EXPECT_EQ(CollectedWarnings(), "");
    EXPECT_EQ(SavedTable(again), bytes);
}

// Other writers keep one subtable of 20,000 pairs, its length and searchRange wrapped to 16 bits: every
// pair is read, from nPairs and the table's end.
TEST_F(KernTable, OneSubtableWithAWrappedLengthReadsWhole) {
    std::vector<uint8_t> bytes;
    kKernHeaderLayout.Append(bytes, TKernHeader{0, 1});
    kKernSubtableHeaderLayout.Append(bytes, TKernSubtableHeader{0, uint16_t(14 + 6 * 20000), 1});
    kKernFormat0HeaderLayout.Append(bytes, TKernFormat0Header{20000, uint16_t(6 * 16384), 14, 6 * 3616});
    for (int32_t i = 0; i < 20000; ++i) {
        kKernPairRecordLayout.Append(bytes, TKernPairRecord{uint16_t(i / 150), uint16_t(i % 150), -7});
    }
    LoadTable(fKern, bytes);
    EXPECT_EQ(fKern.Count(), 20000);
    EXPECT_EQ(CollectedWarnings(), "");
}

TEST_F(KernTable, AtMost65535Pairs) {
    for (int32_t i = 0; i < TTableKern::kMaxKerningPairs + 2; ++i) {
        fKern.AddKerningPairNew(i >> 8, i & 0xFF, 1);
    }
    EXPECT_EQ(fKern.Count(), 65535);
    const std::vector<uint8_t> bytes = SavedTable(fKern);
    // Six subtables of 10,920 pairs and one of 15.
    EXPECT_EQ(qm::testing::BytesAt(bytes, 2, 2), 7u);
    EXPECT_EQ(bytes.size(), 4u + 7u * 14u + 6u * 65535u);
    EXPECT_EQ(qm::testing::BytesAt(bytes, bytes.size() - 6u * 15u - 8u, 2), 15u);
}

TEST_F(KernTable, SnapshotOfThePairsTouchingSelectedGlyphs) {
    fKern.AddKerningPairNew(1, 2, -10);
    fKern.AddKerningPairNew(3, 4, -20);
    fKern.AddKerningPairNew(2, 2, -30);
    fKern.AddKerningPairNew(5, 1, -40);
    TSelectedGlyphList selection;
    selection.SetSelected(2, true);
    selection.SetSelected(5, true);
    TMemoryStream stream;
    WriteUInt16BE(stream, 0xABCD);
    fKern.SaveKerningPairsToStream(stream, selection);
    EXPECT_EQ(stream.Position(), stream.Size());
    // Last pair first, the pair of two selected glyphs once.
    EXPECT_EQ(HexText(stream.ToBytes()), "abcd0003"
                                         "00050001ffd8"
                                         "00020002ffe2"
                                         "00010002fff6");
    TTableKern copy(Tag("kern"));
    copy.AddKerningPairNew(9, 9, 9);
    stream.SetPosition(2);
    copy.LoadKerningPairsFromStream(stream);
    EXPECT_EQ(PairTexts(copy), "9/9=9 5/1=-40 2/2=-30 1/2=-10");

    TBytesStream shortStream(Hex("0002 0001 0002 FFFF"));
    EXPECT_THROW(copy.LoadKerningPairsFromStream(shortStream), EReadError);
    EXPECT_EQ(copy.Count(), 4);
}

} // namespace
} // namespace QM_UNITY_ID
