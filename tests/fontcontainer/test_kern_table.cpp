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
        {"first format 0 subtable only",
         "0000 0002  0000 0014 0001 0001 0006 0000 0000  0001 0002 FFCE  "
         "0000 0014 0001 0001 0006 0000 0000  0003 0004 0010",
         "1/2=-50", ""},
        {"format 2, then format 0",
         "0000 0002  0000 0008 0201 AAAA  0000 0014 0001 0001 0006 0000 0000  0005 0006 0007", "5/6=7",
         "Unsupported Kern FormatType 2 Version 0.\n"},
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
         "Unsupported Kern FormatType 2 Version 0.\n'kern' table ends before subtable 2 of its 2\n"},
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

// 20,000 pairs need a subtable of 120,014 bytes and a searchRange of 98,304: both keep their low 16 bits
// and read back without a warning, all pairs taken from nPairs and the table's end.
TEST_F(KernTable, LargeTableWrapsItsSixteenBitFieldsAndReadsBack) {
    for (int32_t i = 0; i < 20000; ++i) {
        fKern.AddKerningPairNew(i / 150, i % 150, -(i % 200) - 1);
    }
    const std::vector<uint8_t> bytes = SavedTable(fKern);
    ASSERT_EQ(bytes.size(), 4u + 14u + 6u * 20000u);
    EXPECT_EQ(HexText({bytes.begin(), bytes.begin() + 18}), "000000010000d4ce00014e208000000e54c0");
    TTableKern again(Tag("kern"));
    LoadTable(again, bytes);
    EXPECT_EQ(again.Count(), 20000);
    EXPECT_EQ(CollectedWarnings(), "");
    EXPECT_EQ(SavedTable(again), bytes);
}

TEST_F(KernTable, AtMost65535Pairs) {
    for (int32_t i = 0; i < TTableKern::kMaxKerningPairs + 2; ++i) {
        fKern.AddKerningPairNew(i >> 8, i & 0xFF, 1);
    }
    EXPECT_EQ(fKern.Count(), 65535);
    const std::vector<uint8_t> bytes = SavedTable(fKern);
    EXPECT_EQ(qm::testing::BytesAt(bytes, 10, 2), 65535u);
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
