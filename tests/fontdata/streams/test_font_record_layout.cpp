// Record layouts: one declaration that reads and writes a fixed record big-endian and names the field a
// short read stops at.

#include "fontdata/streams/font_record_layout.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The field widths are mixed on purpose. Compilers usually pad such a struct, so its size in
// memory says nothing about the 9 bytes of the stored form, which follow from the layout alone.
struct TMixedRecord {
    uint8_t flags = 0;
    int16_t delta = 0;
    uint32_t offset = 0;
    uint16_t count = 0;
};

// The order of the entries is the byte order of the record, and the names are what a short read
// reports.
constexpr TRecordLayout kMixedRecordLayout{
    TRecordField{u"flags", &TMixedRecord::flags},
    TRecordField{u"delta", &TMixedRecord::delta},
    TRecordField{u"offset", &TMixedRecord::offset},
    TRecordField{u"count", &TMixedRecord::count},
};
// 1 + 2 + 4 + 2, with no padding between the fields.
static_assert(kMixedRecordLayout.Size == 9);

// The fields start at bytes 0, 1, 3 and 7. FF FE is -2 as a signed big-endian word.
const std::vector<uint8_t> kMixedBytes = {0x81, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0xBE, 0xEF};

} // namespace

TEST(FontRecordLayout, StoresAndLoadsEveryFieldBigEndian) {
    const TMixedRecord record{.flags = 0x81, .delta = -2, .offset = 0x01020304, .count = 0xBEEF};
    // Two spare bytes with a marker value show whether Store writes beyond its 9 bytes. Load gets
    // the same 11 bytes below and ignores the surplus.
    std::vector<uint8_t> bytes(kMixedRecordLayout.Size + 2, 0x55);
    kMixedRecordLayout.Store(bytes, record);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 9), kMixedBytes);
    EXPECT_EQ(bytes[9], 0x55) << "nothing is written past the record";

    TMixedRecord back;
    // An empty name means that each field was read.
    EXPECT_EQ(kMixedRecordLayout.Load(bytes, back), u"");
    EXPECT_EQ(back.flags, 0x81);
    EXPECT_EQ(back.delta, -2);
    EXPECT_EQ(back.offset, 0x01020304u);
    EXPECT_EQ(back.count, 0xBEEF);

    // One byte short: Store raises instead of writing the fields that would still fit.
    std::vector<uint8_t> tooShort(kMixedRecordLayout.Size - 1);
    EXPECT_THROW(kMixedRecordLayout.Store(tooShort, record), EWriteError);
}

TEST(FontRecordLayout, ShortReadsNameTheFieldTheyStopAt) {
    // Entry n is the answer for n bytes. The fields end at 1, 3, 7 and 9, so 2 bytes hold flags
    // and half of delta and the answer is delta; only 9 bytes give the empty name.
    const std::vector<std::u16string> expected = {u"flags",  u"delta",  u"delta", u"offset", u"offset",
                                                  u"offset", u"offset", u"count", u"count",  u""};
    for (size_t length = 0; length <= kMixedBytes.size(); ++length) {
        TMixedRecord record;
        const std::vector<uint8_t> part(kMixedBytes.begin(),
                                        kMixedBytes.begin() + static_cast<ptrdiff_t>(length));
        EXPECT_EQ(kMixedRecordLayout.Load(part, record), expected[length]) << length;
        // The fields before the one that failed are filled.
        EXPECT_EQ(record.flags, length >= 1 ? 0x81 : 0) << length;
        EXPECT_EQ(record.delta, length >= 3 ? -2 : 0) << length;

        TBytesStream stream(part);
        TMixedRecord streamed;
        EXPECT_EQ(kMixedRecordLayout.Read(stream, streamed), expected[length]) << length;
        // The stream ends up behind all the bytes there were, including those of the field that
        // could not be completed. With 2 bytes the position is 2, not 1.
        EXPECT_EQ(stream.Position(), static_cast<int64_t>(length));
    }
}

namespace {

// A record with every kind of field: a Fixed, a tag, PANOSE bytes and an array.
struct TKindsRecord {
    TFixedRec version;
    TTag tag;
    TPanose panose;
    int16_t reserved[2] = {0, 0};
};

constexpr TRecordLayout kKindsLayout{
    TRecordField{u"version", &TKindsRecord::version},
    TRecordField{u"tag", &TKindsRecord::tag},
    TRecordField{u"panose", &TKindsRecord::panose},
    TRecordField{u"reserved", &TKindsRecord::reserved},
};
// 4 for the Fixed, 4 for the tag, 10 for PANOSE and 2 * 2 for the array.
static_assert(kKindsLayout.Size == 22);
// 4 + 4 = 8 and 8 + 10 = 18. Byte 7 is the last one of the tag, and 22 is one past the record,
// where no field is found.
static_assert(kKindsLayout.OffsetOf(u"panose") == 8 && kKindsLayout.OffsetOf(u"reserved") == 18);
static_assert(kKindsLayout.FieldAt(7) == u"tag" && kKindsLayout.FieldAt(22).empty());

} // namespace

TEST(FontRecordLayout, FixedTagPanoseAndArrayFieldsRoundTrip) {
    TKindsRecord record;
    record.version = TFixedRec::FromFixed(0x00015000);
    record.tag = Tag("QM");
    record.panose.FamilyType = 2;
    record.panose.XHeight = 9;
    record.reserved[0] = -1;
    record.reserved[1] = 0x1234;
    std::vector<uint8_t> bytes;
    // Append grows the vector itself, whereas Store needs the room to be there already.
    kKindsLayout.Append(bytes, record);
    // PANOSE takes bytes 8 to 17, so FamilyType lands at 8 and XHeight, its last byte, at 17. The
    // array elements follow, each big-endian.
    const std::vector<uint8_t> expected = {0x00, 0x01, 0x50, 0x00, 'Q', 'M', ' ', ' ',  2,    0,    0,
                                           0,    0,    0,    0,    0,   0,   9,   0xFF, 0xFF, 0x12, 0x34};
    EXPECT_EQ(bytes, expected) << "a short tag is written padded with blanks";

    TKindsRecord back;
    EXPECT_EQ(kKindsLayout.Load(bytes, back), u"");
    EXPECT_EQ(back.version, record.version);
    // The tag was set from two letters and comes back with its blanks, so the two are compared as
    // tags.
    EXPECT_TRUE(SameTag(back.tag, record.tag));
    EXPECT_EQ(back.panose, record.panose);
    EXPECT_EQ(back.reserved[0], -1);
    EXPECT_EQ(back.reserved[1], 0x1234);

    TMemoryStream stream;
    kKindsLayout.Write(stream, record);
    EXPECT_EQ(std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.Size()), expected);
}

TEST(FontRecordLayout, MissingFieldsReadAsZeroOrBlanksFromTheFirstOneOn) {
    // Version and tag are complete, but only one of the ten PANOSE bytes is there.
    const std::vector<uint8_t> bytes = {0x00, 0x01, 0x00, 0x00, 'a', 'b', 'c', 'd', 7};
    TKindsRecord record;
    // A leftover value, to show that missing fields are overwritten and not just skipped.
    record.reserved[0] = 5;
    size_t taken = 0;
    EXPECT_EQ(kKindsLayout.LoadOrMissing(bytes, record, &taken), u"panose");
    EXPECT_EQ(taken, 8u) << "a field is taken whole or not at all";
    EXPECT_EQ(record.version.Major, 1);
    EXPECT_EQ(std::string(record.tag.Bytes()), "abcd");
    EXPECT_EQ(record.panose, TPanose{});
    EXPECT_EQ(record.reserved[0], 0);

    TKindsRecord none;
    EXPECT_EQ(kKindsLayout.LoadOrMissing({}, none), u"version");
    // A missing tag becomes four blanks, not four zero bytes.
    EXPECT_EQ(std::string(none.tag.Bytes()), "    ");
}

TEST(BoundedReader, ReadsCheckTheirBytesAndNameTheFieldTheyFailOn) {
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
    const TBoundedReader reader(bytes);
    EXPECT_EQ(reader.Read<uint16_t>(0, u"first"), 0x1234);
    // Bytes 3 and 4 are the last two, so this read ends exactly at the end and must still pass.
    EXPECT_EQ(reader.Read<int16_t>(3, u"last"), static_cast<int16_t>(0x789A));
    EXPECT_EQ(reader.ReadUInt24(2, u"uint24"), 0x56789Au);
    try {
        // Four bytes from offset 2 would end at 6, one past the five there are.
        reader.Read<uint32_t>(2, u"offset");
        FAIL() << "a read past the end raises";
    } catch (const EFontDataEnd& e) {
        EXPECT_EQ(e.Field(), u"offset");
        EXPECT_EQ(e.Offset(), 2);
        EXPECT_EQ(std::string(e.what()), "Failed to read offset at offset 2");
    }
    // A failed TryRead must leave the caller's value as it was.
    uint32_t value = 7;
    EXPECT_FALSE(reader.TryRead(4, value));
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(reader.TryRead(1, value));
    EXPECT_EQ(value, 0x3456789Au);
    // Offsets and counts that would overflow a sum are refused, not wrapped.
    EXPECT_FALSE(reader.Fits(-1, 1));
    EXPECT_FALSE(reader.Fits(1, std::numeric_limits<int64_t>::max()));
    EXPECT_FALSE(reader.Fits(std::numeric_limits<int64_t>::max(), 1));
    // Zero bytes fit even at the end position itself.
    EXPECT_TRUE(reader.Fits(5, 0));
    // From past the end gives an empty reader, while Window raises when its range does not fit: 4
    // + 2 is 6.
    EXPECT_EQ(reader.From(6).Size(), 0);
    // Offsets inside a window count from its start, so 0 here is byte 1 of the outer data.
    EXPECT_EQ(reader.Window(1, 2, u"window").Read<uint16_t>(0, u"inner"), 0x3456);
    EXPECT_THROW(reader.Window(4, 2, u"window"), EFontDataEnd);
}

TEST(BoundedReader, ReadsRecordsThroughTheirLayout) {
    const TBoundedReader reader(kMixedBytes);
    TMixedRecord record;
    reader.ReadRecord(0, kMixedRecordLayout, record);
    EXPECT_EQ(record.count, 0xBEEF);
    // From offset 1 there are 8 bytes left for 9: three fields fit and count has only one of its
    // two bytes. From offset 3 there are 6, so offset has three of its four.
    EXPECT_EQ(reader.TryReadRecord(1, kMixedRecordLayout, record), u"count");
    try {
        reader.ReadRecord(3, kMixedRecordLayout, record);
        FAIL() << "a record past the end raises";
    } catch (const EFontDataEnd& e) {
        EXPECT_EQ(e.Field(), u"offset");
    }
}

} // namespace QM_UNITY_ID
