// The raw table directory: loading keeps every record and byte as read and refuses what lies outside
// the stream; saving lays records and data out in list order with the binary-search fields recomputed.
#include "fontio/raw_table_directory.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Tag must have at least four characters, because MakeSfnt copies exactly four. CheckSum is
// written as given and need not match Data.
struct TRawTable {
    const char* Tag;
    std::vector<uint8_t> Data;
    uint32_t CheckSum;
};

// An sfnt of the given tables, records in the given order, data padded to 4 in the same order.
std::vector<uint8_t> MakeSfnt(const std::vector<TRawTable>& aTables, uint16_t aNumTables) {
    std::vector<uint8_t> out;
    AppendBigEndian<uint32_t>(out, 0x00010000);
    // The count is taken from the caller, not from the list, so a test can announce more records
    // than the font has.
    AppendBigEndian<uint16_t>(out, aNumTables);
    // None of these three values is a correct search field, which lets a test tell recomputed
    // fields from copied ones.
    AppendBigEndian<uint16_t>(out, 0x1234);
    AppendBigEndian<uint16_t>(out, 0x5678);
    AppendBigEndian<uint16_t>(out, 0x9ABC);
    // Data starts right after the directory, so four tables put the first one at 12 + 64 = 76.
    uint32_t offset = static_cast<uint32_t>(12 + 16 * aTables.size());
    for (const TRawTable& t : aTables) {
        out.insert(out.end(), t.Tag, t.Tag + 4);
        AppendBigEndian<uint32_t>(out, t.CheckSum);
        AppendBigEndian<uint32_t>(out, offset);
        AppendBigEndian<uint32_t>(out, static_cast<uint32_t>(t.Data.size()));
        // Lengths are rounded up to 4 for the next offset only; the record keeps the true length.
        // Five bytes advance the offset by 8, and an empty table by 0, so it shares its offset
        // with the table after it.
        offset += static_cast<uint32_t>((t.Data.size() + 3) / 4 * 4);
    }
    for (const TRawTable& t : aTables) {
        out.insert(out.end(), t.Data.begin(), t.Data.end());
        // Padding the total size matches the offsets computed above because the directory, 12 +
        // 16n bytes, is itself a multiple of 4.
        out.resize((out.size() + 3) / 4 * 4, 0);
    }
    return out;
}

std::vector<uint8_t> SaveBytes(TSimpleTrueTypeFont& aFont) {
    TMemoryStream out;
    aFont.SaveToStream(out);
    return out.ToBytes();
}

TEST(RawTableDirectoryTest, LoadKeepsRecordsAndSaveReproducesAPaddedFont) {
    const std::vector<TRawTable> tables = {{"OS/2", {1, 2, 3, 4, 5}, 0x11111111},
                                           {"cmap", {6, 7, 8, 9}, 0x22222222},
                                           {"glyf", {}, 0},
                                           {"head", {10, 11}, 0x33333333}};
    const std::vector<uint8_t> sfnt = MakeSfnt(tables, 4);
    TBytesStream in(sfnt);
    TSimpleTrueTypeFont font;
    ASSERT_TRUE(font.LoadFromStream(in));
    ASSERT_EQ(font.Tables().Count(), 4);
    EXPECT_EQ(font.Size(), sfnt.size());
    for (int32_t i = 0; i < 4; ++i) {
        TTrueTypeTableInfo& t = *font.Tables().Items(i);
        // Ids count from one in file order, while Items counts from zero.
        EXPECT_EQ(t.Id(), i + 1);
        EXPECT_EQ(t.Tag(), std::u16string(tables[size_t(i)].Tag, tables[size_t(i)].Tag + 4));
        EXPECT_EQ(t.Entry.CheckSum, tables[size_t(i)].CheckSum);
        // Each table's stream holds its bytes without the padding: five for OS/2, not eight.
        EXPECT_EQ(t.Stream().ToBytes(), tables[size_t(i)].Data);
    }
    // The binary-search fields are recomputed (64, 2, 0 for four tables); all else is the file's bytes.
    std::vector<uint8_t> expected = sfnt;
    // Four is itself a power of two, so the range is 4 * 16 = 64, the selector is log2 of 4 = 2,
    // and the shift is 4 * 16 - 64 = 0.
    const uint8_t search[6] = {0, 64, 0, 2, 0, 0};
    std::memcpy(expected.data() + 6, search, 6);
    EXPECT_EQ(SaveBytes(font), expected);
}

TEST(RawTableDirectoryTest, NoTablesGiveTheOffsetTableAlone) {
    TBytesStream in(MakeSfnt({}, 0));
    TSimpleTrueTypeFont font;
    font.LoadFromStream(in);
    EXPECT_EQ(font.Tables().Count(), 0);
    // With no tables the three search fields are all zero, and only the version is left of the
    // values MakeSfnt wrote.
    EXPECT_EQ(SaveBytes(font), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RawTableDirectoryTest, SetHeaderFieldsCountDiffersFromTheSearchFields) {
    TSimpleTrueTypeFont font;
    const uint8_t otto[4] = {'O', 'T', 'T', 'O'};
    font.SetHeaderFields(otto, 7);
    // Create also enters the new table in the font's list, which is why saving finds it without a
    // separate add.
    TTrueTypeTableInfo& t = TTrueTypeTableInfo::Create(font.Tables());
    t.Entry.Tag = TagTextToNumber(u"CFF ");
    t.Stream().WriteBuffer("abcde", 5);
    const std::vector<uint8_t> bytes = SaveBytes(font);
    ASSERT_EQ(bytes.size(), 12u + 16u + 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OTTO");
    EXPECT_EQ(LoadBigEndian<uint16_t>(bytes.data() + 4), 7);  // numTables as set
    EXPECT_EQ(LoadBigEndian<uint16_t>(bytes.data() + 6), 16); // searchRange for the one table listed
    EXPECT_EQ(LoadBigEndian<uint32_t>(bytes.data() + 12 + 8), 28u);
    EXPECT_EQ(LoadBigEndian<uint32_t>(bytes.data() + 12 + 12), 5u);
    // The length 8 is passed explicitly, since a string built from the literal alone would stop at
    // the first zero and lose the padding.
    EXPECT_EQ(std::string(bytes.begin() + 28, bytes.end()), std::string("abcde\0\0\0", 8));
}

TEST(RawTableDirectoryTest, RecordsOutsideTheStreamAreRefusedNamingTheTag) {
    struct TCase {
        uint32_t Offset;
        uint32_t Length;
    };
    // Past the end, and an offset whose sum with the length wraps round 32 bits.
    for (const TCase c : {TCase{40, 100}, TCase{0xFFFFFFF0u, 0x20}}) {
        // This font is 32 bytes long: 12 of header, 16 of record and 4 of data. Offset 40 is
        // already past that, while 0xFFFFFFF0 + 0x20 wraps to 0x10, which would look as if it were
        // inside if summed in 32 bits.
        std::vector<uint8_t> sfnt = MakeSfnt({{"name", {1, 2, 3, 4}, 0}}, 1);
        StoreBigEndian<uint32_t>(sfnt.data() + 12 + 8, c.Offset);
        StoreBigEndian<uint32_t>(sfnt.data() + 12 + 12, c.Length);
        TBytesStream in(sfnt);
        TSimpleTrueTypeFont font;
        try {
            font.LoadFromStream(in);
            FAIL() << "loaded a record at " << c.Offset;
        } catch (const ESimpleTrueTypeFontException& e) {
            EXPECT_NE(std::string(e.what()).find("'name'"), std::string::npos) << e.what();
        }
    }
}

TEST(RawTableDirectoryTest, ShortStreamsAndTooManyRecordsAreNotFonts) {
    // Eleven bytes are one short of the 12-byte header.
    TBytesStream shortStream(std::vector<uint8_t>(11, 0));
    TSimpleTrueTypeFont font;
    EXPECT_THROW(font.LoadFromStream(shortStream), ESimpleTrueTypeFontException);
    std::vector<uint8_t> sfnt = MakeSfnt({}, 0);
    // The header now announces three records, but the stream ends right after it.
    StoreBigEndian<uint16_t>(sfnt.data() + 4, 3);
    TBytesStream many(sfnt);
    EXPECT_THROW(font.LoadFromStream(many), ESimpleTrueTypeFontException);
    // A refused load leaves no tables behind in the font.
    EXPECT_EQ(font.Tables().Count(), 0);
}

TEST(RawTableDirectoryTest, LookupIsExactAndSortsFollowTheirKeys) {
    TSimpleTrueTypeFont font;
    const char* tags[] = {"cmap", "OS/2", "glyf", "CFF "};
    // The offset 0xF0000000 would be negative as a signed number and sort first; it has to come
    // last, so the comparison must be unsigned.
    const uint32_t offsets[] = {300, 100, 0xF0000000u, 200};
    for (int i = 0; i < 4; ++i) {
        TTrueTypeTableInfo& t = TTrueTypeTableInfo::Create(font.Tables());
        t.Entry.Tag = TagTextToNumber(std::u16string(tags[i], tags[i] + 4));
        t.Entry.Offset = offsets[i];
    }
    TTrueTypeTableInfoList& list = font.Tables();
    EXPECT_NE(list.GetTableByTag(u"OS/2"), nullptr);
    EXPECT_EQ(list.GetTableByTag(u"os/2"), nullptr);
    EXPECT_EQ(list.GetTableByTag(u"CFF "), list.Items(3));
    // Reads the tags in the list's current order, so each call shows the effect of the latest
    // sort.
    auto order = [&] {
        std::u16string text;
        for (TTrueTypeTableInfo* t : list) {
            text += t->Tag() + u"|";
        }
        return text;
    };
    list.SortByWOFF2Order();
    // The expected order is by tag bytes, in which capitals come before small letters.
    EXPECT_EQ(order(), u"CFF |OS/2|cmap|glyf|");
    list.SortByOffset();
    EXPECT_EQ(order(), u"OS/2|CFF |cmap|glyf|");
    list.SortByIndex();
    // The earlier sorts moved the entries but not their indexes, so this brings back the order of
    // creation.
    EXPECT_EQ(order(), u"cmap|OS/2|glyf|CFF |");
}

TEST(PadStreamToMultipleTest, PadsAtTheEndAndRefusesZero) {
    TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    // The position is moved off the end to show that padding is still appended there, leaving the
    // position at the new end.
    stream.SetPosition(1);
    PadStreamToMultiple(stream, 4);
    EXPECT_EQ(stream.ToBytes(), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 0, 0}));
    EXPECT_EQ(stream.Position(), 8);
    // A size that is already a multiple gains nothing, not a further block of four.
    PadStreamToMultiple(stream, 4);
    EXPECT_EQ(stream.Size(), 8);
    PadStreamToMultiple(stream, 300);
    EXPECT_EQ(stream.Size(), 300);
    EXPECT_THROW(PadStreamToMultiple(stream, 0), FontException);
    EXPECT_THROW(PadStreamToMultiple(stream, -4), FontException);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
