// Record layouts: one declaration that reads and writes a fixed record big-endian and names the field a
// short read stops at.

#include "fontdata/streams/font_record_layout.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace {

struct TMixedRecord {
    uint8_t flags = 0;
    int16_t delta = 0;
    uint32_t offset = 0;
    uint16_t count = 0;
};

constexpr TRecordLayout kMixedRecordLayout{
    TRecordField{u"flags", &TMixedRecord::flags},
    TRecordField{u"delta", &TMixedRecord::delta},
    TRecordField{u"offset", &TMixedRecord::offset},
    TRecordField{u"count", &TMixedRecord::count},
};
static_assert(kMixedRecordLayout.Size == 9);

const std::vector<uint8_t> kMixedBytes = {0x81, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0xBE, 0xEF};

} // namespace

TEST(FontRecordLayout, StoresAndLoadsEveryFieldBigEndian) {
    const TMixedRecord record{.flags = 0x81, .delta = -2, .offset = 0x01020304, .count = 0xBEEF};
    std::vector<uint8_t> bytes(kMixedRecordLayout.Size + 2, 0x55);
    kMixedRecordLayout.Store(bytes, record);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 9), kMixedBytes);
    EXPECT_EQ(bytes[9], 0x55) << "nothing is written past the record";

    TMixedRecord back;
    EXPECT_EQ(kMixedRecordLayout.Load(bytes, back), u"");
    EXPECT_EQ(back.flags, 0x81);
    EXPECT_EQ(back.delta, -2);
    EXPECT_EQ(back.offset, 0x01020304u);
    EXPECT_EQ(back.count, 0xBEEF);

    std::vector<uint8_t> tooShort(kMixedRecordLayout.Size - 1);
    EXPECT_THROW(kMixedRecordLayout.Store(tooShort, record), EWriteError);
}

TEST(FontRecordLayout, ShortReadsNameTheFieldTheyStopAt) {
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
        EXPECT_EQ(stream.Position(), static_cast<int64_t>(length));
    }
}
