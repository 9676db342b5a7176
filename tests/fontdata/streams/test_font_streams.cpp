/*
 * Checks typed stream reading and writing from both ends: values are written to a memory stream
 * and compared with bytes spelled out by hand, or given bytes are read and the result compared.
 * Small helpers run a lambda against a fresh stream and return either the bytes written or the
 * message of the read error. WriteEveryKind and ReadEveryKind share one sequence and have to
 * change together, in the same order. The first group of tests covers the big-endian font forms
 * with their limits, the second the project forms and the time conversions, whose fixture changes
 * the TZ variable of the whole process.
 */
#include "fontdata/streams/font_streams.h"

#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using TByteVector = std::vector<uint8_t>;

TByteVector BytesWrittenBy(const std::function<void(TStream&)>& write) {
    TMemoryStream s;
    write(s);
    return s.ToBytes();
}

// A stream that is not a memory stream and moves one byte per call, so every value takes the slow path
// and a reader has to collect its bytes over several Read calls.
class TTrickleStream : public TStream {
public:
    // Takes its own copy of the bytes, and reading starts at position 0.
    explicit TTrickleStream(TByteVector bytes = {}) : fBytes(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t count) override {
        // Returning 0 is how the end is told to the caller. The position may lie past the end
        // after a Seek, hence >= and not ==.
        if (count <= 0 || fPos >= static_cast<int64_t>(fBytes.size())) {
            return 0;
        }
        *static_cast<uint8_t*>(buffer) = fBytes[static_cast<size_t>(fPos++)];
        return 1;
    }
    int64_t Write(const void* buffer, int64_t count) override {
        if (count <= 0) {
            return 0;
        }
        // Grows only as far as the byte about to be written. After a Seek past the end, resize
        // fills the gap with zeros.
        if (fPos >= static_cast<int64_t>(fBytes.size())) {
            fBytes.resize(static_cast<size_t>(fPos) + 1);
        }
        fBytes[static_cast<size_t>(fPos++)] = *static_cast<const uint8_t*>(buffer);
        return 1;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        // No range check: a position past the end is allowed, where Read returns 0 and Write
        // extends the data.
        fPos = origin == TSeekOrigin::soBeginning ? offset
               : origin == TSeekOrigin::soCurrent ? fPos + offset
                                                  : static_cast<int64_t>(fBytes.size()) + offset;
        return fPos;
    }
    const TByteVector& Bytes() const { return fBytes; }

private:
    TByteVector fBytes;
    int64_t fPos = 0;
};

// Every typed writer once; the readers below read the same sequence back.
void WriteEveryKind(TStream& s) {
    WriteUInt8(s, 0xAB);
    WriteInt8(s, -3);
    // 2 and not 1, to show that the byte is kept as it is; ReadEveryKind expects 2 back.
    WriteBooleanByte(s, 2);
    WriteUInt16BE(s, 0xBEEF);
    WriteInt16BE(s, -12345);
    StreamWriteUInt24BigEndian(s, 0x123456);
    WriteInt32BE(s, -123456789);
    StreamWriteULongBigEndian(s, 0xDEADBEEF);
    StreamWriteInt64BigEndian(s, -1234567890123456789LL);
    WriteOffsetBE(s, 0x0B0C0D, 3);
    WriteF2Dot14(s, -0.5);
    WriteFixedBE(s, -1.5);
    // 600 lies in the range written as two bytes, 254 and then 600 - 506 = 94.
    Write255UInt16(s, 600);
    StreamWriteUIntBase128(s, 0xFFFFFFFF);
    // Three letters, so the reader gets the tag back with a blank at the end.
    StreamWriteTag(s, Tag("cv1"));
    StreamWriteShortAnsiString(s, "name");
    StreamWriteUnicodeStringBigEndian(s, u"Ab\U0001F600");
    StreamWriteInteger(s, -42);
    StreamWriteDouble(s, 0.1);
    StreamWriteUnicodeString(s, u"xyz");
}

// The calls must follow the order of WriteEveryKind exactly. If one reader takes a wrong number of
// bytes, all values after it are shifted, so the first failure is the one to look at.
void ReadEveryKind(TStream& s) {
    EXPECT_EQ(ReadUInt8(s), 0xAB);
    EXPECT_EQ(ReadInt8(s), -3);
    EXPECT_EQ(ReadBooleanByte(s), 2);
    EXPECT_EQ(ReadUInt16BE(s), 0xBEEF);
    EXPECT_EQ(ReadInt16BE(s), -12345);
    EXPECT_EQ(StreamReadUInt24BigEndian(s), 0x123456u);
    EXPECT_EQ(ReadInt32BE(s), -123456789);
    EXPECT_EQ(StreamReadULongBigEndian(s), 0xDEADBEEFu);
    EXPECT_EQ(StreamReadInt64BigEndian(s), -1234567890123456789LL);
    EXPECT_EQ(StreamReadUIntOfSize(s, 3), 0x0B0C0Du);
    EXPECT_EQ(ReadF2Dot14(s), -0.5);
    // The writer's counterpart is put together here from the raw 32 bits; the cast keeps the sign
    // of -1.5.
    EXPECT_EQ(FixedToDouble(static_cast<int32_t>(StreamReadULongBigEndian(s))), -1.5);
    EXPECT_EQ(StreamRead255UInt16(s), 600);
    EXPECT_EQ(StreamReadUIntBase128(s), 0xFFFFFFFFu);
    EXPECT_EQ(TagToString(StreamReadTag(s)), u"cv1 ");
    EXPECT_EQ(StreamReadShortAnsiString(s), "name");
    EXPECT_EQ(StreamReadUnicodeStringBigEndian(s), u"Ab\U0001F600");
    EXPECT_EQ(StreamReadInteger(s), -42);
    EXPECT_EQ(StreamReadDouble(s), 0.1);
    EXPECT_EQ(StreamReadUnicodeString(s), u"xyz");
}

// Catches EReadError alone, so another exception leaves the helper and fails the test. When
// nothing is raised, the text returned cannot match an expected message.
template <class F> std::u16string ReadErrorMessageOf(const TByteVector& bytes, F read) {
    TBytesStream s(bytes);
    try {
        read(s);
    } catch (const EReadError& e) {
        return e.Message();
    }
    return u"<no EReadError>";
}

} // namespace

TEST(FontDataStreams, FixedWidthIntegersAreBigEndian) {
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { WriteUInt16BE(s, 0x1234); }), (TByteVector{0x12, 0x34}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { WriteFWord(s, -2); }), (TByteVector{0xFF, 0xFE}));
    // Only the low three bytes are written; the 0xAA on top is dropped without an error.
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteUInt24BigEndian(s, 0xAABBCCDD); }),
              (TByteVector{0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteLongIntBigEndian(s, 0x01020304); }),
              (TByteVector{1, 2, 3, 4}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteInt64BigEndian(s, 0x0102030405060708LL); }),
              (TByteVector{1, 2, 3, 4, 5, 6, 7, 8}));
    // The low byte alone is written here too: 0x1FF gives 0xFF, and -2 below gives 0xFE.
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { WriteInt8(s, 0x1FF); }), (TByteVector{0xFF}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { WriteByteArg(s, -2); }), (TByteVector{0xFE}));

    // Read in sequence as 2 + 2 + 4 + 8 bytes. The same pair FF FE comes first as unsigned 65534
    // and then as signed -2.
    TBytesStream in(
        {0xFF, 0xFE, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE});
    EXPECT_EQ(ReadUFWord(in), 0xFFFE);
    EXPECT_EQ(ReadFWord(in), -2);
    EXPECT_EQ(StreamReadLongIntBigEndian(in), INT32_MIN);
    EXPECT_EQ(StreamReadInt64BigEndian(in), -2);
}

TEST(FontDataStreams, ByteSwaps) {
    EXPECT_EQ(SwapWord(0x1234), 0x3412);
    // The signed swaps work on the bits: 0xFF00 is negative, its swap 0x00FF is 255, and the
    // 32-bit swap below goes the other way, from 255 to a negative number.
    EXPECT_EQ(SwapSmallInt(static_cast<int16_t>(0xFF00)), 0x00FF);
    EXPECT_EQ(SwapLongWord(0x12345678u), 0x78563412u);
    EXPECT_EQ(SwapLongInt(0x000000FF), static_cast<int32_t>(0xFF000000u));
    EXPECT_EQ(SwapInt64(0x0102030405060708LL), 0x0807060504030201LL);
}

TEST(FontDataStreams, EveryKindRoundTripsThroughMemoryAndThroughAByteAtATimeStream) {
    TMemoryStream memory;
    WriteEveryKind(memory);
    memory.SetPosition(0);
    ReadEveryKind(memory);
    // Ending exactly at the end shows that the readers took as many bytes as the writers wrote.
    EXPECT_EQ(memory.Position(), memory.Size());

    TTrickleStream written;
    WriteEveryKind(written);
    // Each Write of this stream accepts a single byte, so equal bytes show that the writers carry
    // on until the whole value is out.
    EXPECT_EQ(written.Bytes(), memory.ToBytes());

    TTrickleStream read(memory.ToBytes());
    ReadEveryKind(read);
}

TEST(FontDataStreams, ShortStreamsRaiseReadErrorsNamingTheValue) {
    // The message gives the name of the value, the bytes it needs and the bytes left. With a need
    // of one, as in the next check, it says "byte".
    EXPECT_EQ(ReadErrorMessageOf({1, 2, 3}, [](TStream& s) { StreamReadULongBigEndian(s); }),
              u"Stream read error: uint32 needs 4 bytes, 3 left");
    EXPECT_EQ(ReadErrorMessageOf({}, [](TStream& s) { ReadUInt8(s); }),
              u"Stream read error: uint8 needs 1 byte, 0 left");
    EXPECT_EQ(ReadErrorMessageOf({1}, [](TStream& s) { ReadInt16BE(s); }),
              u"Stream read error: int16 needs 2 bytes, 1 left");
    EXPECT_EQ(ReadErrorMessageOf({1}, [](TStream& s) { ReadUInt16BE(s); }),
              u"Stream read error: uint16 needs 2 bytes, 1 left");
    EXPECT_EQ(ReadErrorMessageOf({1, 2}, [](TStream& s) { StreamReadTag(s); }),
              u"Stream read error: tag needs 4 bytes, 2 left");
    // The code 253 announces two more bytes. It has been read by then, so the message counts only
    // what follows it.
    EXPECT_EQ(ReadErrorMessageOf({253, 1}, [](TStream& s) { StreamRead255UInt16(s); }),
              u"Stream read error: 255UInt16 needs 2 bytes, 1 left");
    // 0x81 has its high bit set, so another byte must follow. The groups are read one byte at a
    // time, which is why the message names uint8 and not the whole number.
    EXPECT_EQ(ReadErrorMessageOf({0x81}, [](TStream& s) { StreamReadUIntBase128(s); }),
              u"Stream read error: uint8 needs 1 byte, 0 left");
    EXPECT_EQ(ReadErrorMessageOf({1, 2, 3, 4, 5, 6, 7, 8, 9}, [](TStream& s) { StreamReadPanose(s); }),
              u"Stream read error: PANOSE needs 10 bytes, 9 left");
    EXPECT_EQ(ReadErrorMessageOf({1, 2}, [](TStream& s) { StreamReadUIntOfSize(s, 3); }),
              u"Stream read error: offset needs 3 bytes, 2 left");
    EXPECT_EQ(ReadErrorMessageOf({1, 2, 3, 4, 5, 6, 7}, [](TStream& s) { StreamReadDouble(s); }),
              u"Stream read error: Double needs 8 bytes, 7 left");
    // The caller's own name for the value goes into the message.
    EXPECT_EQ(ReadErrorMessageOf({}, [](TStream& s) { ReadBigEndian<uint16_t>(s, u"numTables"); }),
              u"Stream read error: numTables needs 2 bytes, 0 left")
        << "the strict reads do not give 0 at the end";
    EXPECT_EQ(ReadErrorMessageOf({1, 2, 3}, [](TStream& s) { ReadLittleEndian<int32_t>(s, u"count"); }),
              u"Stream read error: count needs 4 bytes, 3 left");

    // The end of the stream itself reads as 0, also past the end.
    TBytesStream empty;
    // This reader raises when one byte is left, as checked above, but gives 0 when none is.
    // ReadUInt8 has no such exception and raises at the end.
    EXPECT_EQ(ReadUInt16BE(empty), 0);
    empty.SetPosition(10);
    EXPECT_EQ(ReadUInt16BE(empty), 0);
    // The same rule has to hold for a stream that is not held in memory.
    TTrickleStream trickle;
    EXPECT_EQ(ReadUInt16BE(trickle), 0);
}

TEST(FontDataStreams, Woff2255UInt16) {
    struct Case {
        uint16_t value;
        TByteVector bytes;
    };
    // The writer's ranges: up to 252 the value itself; 253 to 508 as 255 and value - 253; 509 to
    // 761 as 254 and value - 506; above that 253 and the value big-endian. So 508 gives 255, 255,
    // while 509 gives 254, 3, and 762 = 0x02FA gives 253, 2, 250.
    const Case cases[] = {{0, {0}},          {252, {252}},         {253, {255, 0}},
                          {506, {255, 253}}, {508, {255, 255}},    {509, {254, 3}},
                          {761, {254, 255}}, {762, {253, 2, 250}}, {65535, {253, 255, 255}}};
    for (const Case& c : cases) {
        EXPECT_EQ(BytesWrittenBy([&](TStream& s) { Write255UInt16(s, c.value); }), c.bytes) << c.value;
    }
    // The other valid forms: 506 ... 508 as 254 and 0 ... 2, small values in three bytes.
    const std::pair<TByteVector, uint16_t> otherForms[] = {
        {{254, 0}, 506}, {{254, 2}, 508}, {{253, 0, 5}, 5}};
    for (const auto& [bytes, value] : otherForms) {
        TBytesStream s(bytes);
        EXPECT_EQ(StreamRead255UInt16(s), value);
    }
    // All 65536 values go into one stream, so a value written and read with different lengths
    // would also upset the ones after it.
    TMemoryStream all;
    for (uint32_t v = 0; v <= 65535; ++v) {
        Write255UInt16(all, static_cast<uint16_t>(v));
    }
    all.SetPosition(0);
    for (uint32_t v = 0; v <= 65535; ++v) {
        ASSERT_EQ(StreamRead255UInt16(all), v);
    }
    EXPECT_EQ(all.Position(), all.Size());
}

TEST(FontDataStreams, Woff2UIntBase128) {
    struct Case {
        uint32_t value;
        TByteVector bytes;
    };
    // Seven bits per byte, highest group first, with the high bit set on each byte but the last.
    // 128 is 1 * 128 + 0, hence 81 00. 32 bits need four full groups and four bits more, which is
    // why the largest value starts with 8F.
    const Case cases[] = {{0, {0x00}},
                          {127, {0x7F}},
                          {128, {0x81, 0x00}},
                          {16383, {0xFF, 0x7F}},
                          {16384, {0x81, 0x80, 0x00}},
                          {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
                          {0x10000000, {0x81, 0x80, 0x80, 0x80, 0x00}},
                          {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const Case& c : cases) {
        EXPECT_EQ(BytesWrittenBy([&](TStream& s) { StreamWriteUIntBase128(s, c.value); }), c.bytes)
            << c.value;
        TBytesStream s(c.bytes);
        EXPECT_EQ(StreamReadUIntBase128(s), c.value);
    }
    // In the last row the top group is 0x10, and 0x10 shifted left by 28 is 2^32, one more than a
    // uint32 holds.
    const TByteVector invalid[] = {
        {0x80, 0x01},                         // leading zero group
        {0x81, 0x81, 0x81, 0x81, 0x81, 0x01}, // six bytes
        {0x90, 0x80, 0x80, 0x80, 0x00},       // beyond 32 bits
    };
    for (const TByteVector& bytes : invalid) {
        TBytesStream s(bytes);
        // The order of the handlers matters: FontException derives from Exception, so it has to be
        // caught first to be told apart. The class name check then demands the plain base class.
        try {
            StreamReadUIntBase128(s);
            ADD_FAILURE() << "no exception";
        } catch (const FontException&) {
            ADD_FAILURE() << "a FontException";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.ClassName(), "Exception");
            EXPECT_EQ(e.Message(), u"Invalid UintBase128-encoded");
        }
    }
}

TEST(FontDataStreams, F2Dot14AndFixed) {
    // Values are scaled by 16384, rounded with ties to even and clamped to an int16: 2.0 would be
    // 32768 and becomes 32767, 1.5 steps become 2, and -1.5 steps become -2, written FF FE.
    const std::pair<double, TByteVector> writes[] = {
        {2.0, {0x7F, 0xFF}},         {-2.5, {0x80, 0x00}},         {-0.5, {0xE0, 0x00}},
        {1e300, {0x7F, 0xFF}},       {-1e300, {0x80, 0x00}},       {0.5 / 16384, {0x00, 0x00}},
        {1.5 / 16384, {0x00, 0x02}}, {-1.5 / 16384, {0xFF, 0xFE}}, {1.0, {0x40, 0x00}}};
    for (const auto& [x, bytes] : writes) {
        EXPECT_EQ(BytesWrittenBy([&](TStream& s) { WriteF2Dot14(s, x); }), bytes) << x;
    }
    // Infinite or huge values could be clamped, but NaN has no nearest step, so it raises.
    EXPECT_THROW(DoubleToF2Dot14(std::nan("")), ERangeError);

    const std::pair<TByteVector, double> reads[] = {{{0xC0, 0x00}, -1.0},
                                                    {{0x80, 0x00}, -2.0},
                                                    {{0x7F, 0xFF}, 32767 / 16384.0},
                                                    {{0x00, 0x01}, 1 / 16384.0}};
    for (const auto& [bytes, x] : reads) {
        TBytesStream s(bytes);
        EXPECT_EQ(ReadF2Dot14(s), x);
    }
    // Each int16 has an exact double, since dividing by 16384 only changes the exponent, so exact
    // comparison is right in both directions.
    for (int v = -32768; v <= 32767; ++v) {
        ASSERT_EQ(F2Dot14ToDouble(static_cast<int16_t>(v)), v / 16384.0);
        ASSERT_EQ(DoubleToF2Dot14(v / 16384.0), v);
    }

    EXPECT_TRUE(FitsF2Dot14(-2.0));
    // Ties to even: 32766.5 rounds to 32766 and fits, 32767.5 rounds to 32768 and does not.
    EXPECT_TRUE(FitsF2Dot14(32766.5 / 16384));
    EXPECT_FALSE(FitsF2Dot14(32767.5 / 16384));
    // The lower end follows the same rule: -32768.5 goes to the even -32768 and fits, while
    // -32768.6 goes to -32769 and does not.
    EXPECT_TRUE(FitsF2Dot14(-32768.5 / 16384));
    EXPECT_FALSE(FitsF2Dot14(2.0));
    EXPECT_FALSE(FitsF2Dot14(-32768.6 / 16384));
    EXPECT_FALSE(FitsF2Dot14(std::nan("")));

    // -1.5 * 65536 = -98304, which is 0xFFFE8000 in two's complement.
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { WriteFixedBE(s, -1.5); }),
              (TByteVector{0xFF, 0xFE, 0x80, 0x00}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { WriteFixedBE(s, 1.0); }),
              (TByteVector{0x00, 0x01, 0x00, 0x00}));
}

TEST(FontDataStreams, Offsets) {
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { WriteOffsetBE(s, 0x0B0C0D, 3); }),
              (TByteVector{0x0B, 0x0C, 0x0D}));
    // The size is brought into 1 to 4: a size of 0 writes one byte and a size of 9 writes four.
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { WriteOffsetBE(s, 0xFF, 0); }), (TByteVector{0xFF}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { WriteOffsetBE(s, 0x0A0B0C0D, 9); }),
              (TByteVector{0x0A, 0x0B, 0x0C, 0x0D}));
    // A value that its size cannot hold would point elsewhere: refused.
    TMemoryStream s;
    EXPECT_THROW(WriteOffsetBE(s, 0x0A0B0C0D, 3), FontException);
    EXPECT_THROW(WriteOffsetBE(s, 0x100, 1), FontException);
    // The value is checked before the first byte goes out, so a refused offset leaves the stream
    // as it was.
    EXPECT_EQ(s.Size(), 0);

    // The reader limits the size in the same way: -1 takes one byte and 5 takes four, so the last
    // byte stays unread.
    TBytesStream in({0x0B, 0x0C, 0x0D, 0xEE, 0x01, 0x02, 0x03, 0x04, 0x05});
    EXPECT_EQ(StreamReadUIntOfSize(in, 3), 0x0B0C0Du);
    EXPECT_EQ(StreamReadUIntOfSize(in, -1), 0xEEu);
    EXPECT_EQ(StreamReadUIntOfSize(in, 5), 0x01020304u);
}

TEST(FontDataStreams, LongDateTime) {
    // The font time counts seconds from the start of 1904, which is day 1462 of TDateTime. Times
    // before it, or after the last second of the year 9999, are read as that same day.
    EXPECT_EQ(LongDateTimeToDateTime(0), 1462.0);
    EXPECT_EQ(LongDateTimeToDateTime(-86400), 1462.0);
    EXPECT_EQ(LongDateTimeToDateTime(255485145599LL + 1), 1462.0);
    EXPECT_EQ(LongDateTimeToDateTime(86400), 1463.0);
    EXPECT_EQ(DateTimeToLongDateTime(1462.0), 0);
    EXPECT_EQ(DateTimeToLongDateTime(1462.0 + 1.0 / 86400), 1);
    // Writing does accept a day before 1904 and gives a negative count, but reading that count
    // back gives 1462, so such dates do not survive a round trip.
    EXPECT_EQ(DateTimeToLongDateTime(1461.0), -86400);
    // 9999-12-31 23:59:59 comes back to the second.
    EXPECT_EQ(DateTimeToLongDateTime(LongDateTimeToDateTime(255485145599LL)), 255485145599LL);
    // To the nearest second.
    EXPECT_EQ(DateTimeToLongDateTime(1462.0 + 0.4 / 86400), 0);
    EXPECT_EQ(DateTimeToLongDateTime(1462.0 + 0.6 / 86400), 1);
    EXPECT_EQ(DateTimeToLongDateTime(1462.0 - 0.6 / 86400), -1);
    // A date too large for the count saturates at the int64 limit, and NaN becomes 0.
    EXPECT_EQ(DateTimeToLongDateTime(1e300), INT64_MAX);
    EXPECT_EQ(DateTimeToLongDateTime(std::nan("")), 0);
}

TEST(FontDataStreams, TagsAndPanose) {
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteTag(s, Tag("cvt")); }),
              (TByteVector{'c', 'v', 't', ' '}));
    // Even an empty tag fills its four bytes, with blanks.
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteTag(s, Tag("")); }),
              (TByteVector{' ', ' ', ' ', ' '}));
    TBytesStream tag({'O', 'S', '/', '2'});
    TTag t = StreamReadTag(tag);
    // A tag that was read has all four bytes; blanks at its end would count in the length.
    EXPECT_EQ(t.Length, 4);
    EXPECT_TRUE(SameTag(t, Tag("OS/2")));

    TPanose p{2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
    TByteVector bytes = BytesWrittenBy([&](TStream& s) { StreamWritePanose(s, p); });
    EXPECT_EQ(bytes, (TByteVector{2, 11, 6, 4, 2, 2, 2, 2, 2, 4}));
    TBytesStream in(bytes);
    EXPECT_EQ(StreamReadPanose(in), p);
}

TEST(FontDataStreams, ByteStrings) {
    // 0x80 passes through unchanged: the counted byte strings do no character conversion, unlike
    // StreamReadAnsiChars below.
    std::string name = "a\x80z";
    TByteVector bytes = BytesWrittenBy([&](TStream& s) { StreamWriteShortAnsiString(s, name); });
    EXPECT_EQ(bytes, (TByteVector{3, 'a', 0x80, 'z'}));
    TBytesStream in(bytes);
    EXPECT_EQ(StreamReadShortAnsiString(in), name);

    // 255 is the most that the one length byte can hold, so the longest string takes 256 bytes.
    EXPECT_EQ(
        BytesWrittenBy([&](TStream& s) { StreamWriteShortAnsiString(s, std::string(255, 'x')); }).size(),
        256u);
    TMemoryStream tooLong;
    EXPECT_THROW(StreamWriteShortAnsiString(tooLong, std::string(256, 'x')), FontException);
    // The refusal comes before the length byte is written.
    EXPECT_EQ(tooLong.Size(), 0);
    EXPECT_EQ(ReadErrorMessageOf({5, 'a', 'b'}, [](TStream& s) { StreamReadShortAnsiString(s); }),
              u"Stream read error: counted byte string needs 5 bytes, 2 left");

    // Windows-1252: 0x80 is the euro sign.
    TBytesStream ansi({'E', 0x80, 'x'});
    EXPECT_EQ(StreamReadAnsiChars(ansi, 2), u"E\u20AC");
    // Counts of 0 and below read nothing; the position check below still finds the 2 bytes of the
    // first call.
    EXPECT_EQ(StreamReadAnsiChars(ansi, 0), u"");
    EXPECT_EQ(StreamReadAnsiChars(ansi, -5), u"");
    EXPECT_EQ(ansi.Position(), 2);
    // A hostile count is refused before anything is allocated for it.
    EXPECT_THROW(StreamReadAnsiChars(ansi, INT32_MAX), EReadError);
    // U+4E00 has no place in Windows-1252 and is written as a question mark.
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteAnsiChars(s, u"E\u20AC\u4E00"); }),
              (TByteVector{'E', 0x80, '?'}));
}

TEST(FontDataStreams, Utf16BigEndianStrings) {
    std::u16string text = u"A\u00E9\U0001F600";
    // The length in front counts bytes, not characters: two letters and a surrogate pair are four
    // code units, so 8.
    TByteVector bytes = BytesWrittenBy([&](TStream& s) { StreamWriteUnicodeStringBigEndian(s, text); });
    EXPECT_EQ(bytes, (TByteVector{0, 8, 0x00, 0x41, 0x00, 0xE9, 0xD8, 0x3D, 0xDE, 0x00}));
    TBytesStream in(bytes);
    EXPECT_EQ(StreamReadUnicodeStringBigEndian(in), text);

    // An odd byte length reads the whole code units and leaves the last byte.
    TBytesStream odd({0x00, 0x41, 0x00, 0x42, 0x07});
    // Three bytes hold one whole code unit. The third byte is not consumed, so a caller that goes
    // by the stored length has to step over it.
    EXPECT_EQ(StreamReadUnicodeCharsBigEndian(odd, 3), u"A");
    EXPECT_EQ(odd.Position(), 2);
    EXPECT_EQ(StreamReadUnicodeCharsBigEndian(odd, -4), u"");

    TBytesStream atEnd;
    // At the end the length itself reads as 0, hence an empty text and no error. A length that is
    // there but promises too much does raise.
    EXPECT_EQ(StreamReadUnicodeStringBigEndian(atEnd), u"");
    EXPECT_EQ(
        ReadErrorMessageOf({0xFF, 0xFE, 0x00, 0x41}, [](TStream& s) { StreamReadUnicodeStringBigEndian(s); }),
        u"Stream read error: UTF-16BE text needs 65534 bytes, 2 left");

    // 32767 code units make 65534 bytes, the largest even number that the 16-bit length can hold.
    EXPECT_EQ(BytesWrittenBy([](TStream& s) {
                  StreamWriteUnicodeStringBigEndian(s, std::u16string(32767, u'x'));
              }).size(),
              2u + 65534u);
    // Longer texts are cut at 32767 code units, one earlier where that would split a surrogate pair.
    auto readBack = [](const std::u16string& aText) {
        TMemoryStream s;
        StreamWriteUnicodeStringBigEndian(s, aText);
        s.SetPosition(0);
        std::u16string read = StreamReadUnicodeStringBigEndian(s);
        // The stored length must be that of the text after cutting, otherwise bytes would be left
        // over or missing here.
        EXPECT_EQ(s.Position(), s.Size());
        return read;
    };
    EXPECT_EQ(readBack(std::u16string(40000, u'x')), std::u16string(32767, u'x'));
    // The pair takes units 32766 and 32767, counted from 0. A cut after 32767 units would keep its
    // first half alone, so the text ends before the pair.
    const std::u16string pairAtCut = std::u16string(32766, u'x') + u"😀" + u"y";
    EXPECT_EQ(readBack(pairAtCut), std::u16string(32766, u'x'));
    // Here the pair ends exactly at unit 32767, so it is kept whole and only the y is lost.
    const std::u16string pairBeforeCut = std::u16string(32765, u'x') + u"😀" + u"y";
    EXPECT_EQ(readBack(pairBeforeCut), pairBeforeCut.substr(0, 32767));
}

TEST(FontDataStreams, AlignmentPadding) {
    struct Case {
        int64_t position;
        int32_t n;
        int64_t written;
    };
    // Only the low byte of the alignment counts: -1 acts as 255 and pads 5 up to 255 with 250
    // bytes, 0x104 acts as 4, and 0x100 acts as 0. Alignments of 0 and 1 write nothing.
    const Case cases[] = {{5, 4, 3},    {4, 4, 0},     {0, 4, 0},     {5, 1, 0}, {5, 0, 0},
                          {5, -1, 250}, {5, 0x104, 3}, {5, 0x100, 0}, {7, 16, 9}};
    for (const Case& c : cases) {
        TMemoryStream s;
        s.SetSize(c.position);
        // The padding depends on the position, so the stream is set to its end first.
        s.SetPosition(c.position);
        WriteAlignmentPadding(s, c.n);
        EXPECT_EQ(s.Size() - c.position, c.written) << c.position << " " << c.n;
        EXPECT_EQ(s.Position(), s.Size());
    }
    TMemoryStream zeros;
    WriteUInt8(zeros, 9);
    WriteAlignmentPadding(zeros, 4);
    EXPECT_EQ(zeros.ToBytes(), (TByteVector{9, 0, 0, 0}));
}

TEST(FontDataStreams, TableChecksum) {
    // The four bytes are taken as one big-endian number, 0x61626364 = 1633837924. The x in front
    // shows that the sum starts at the offset given.
    TBytesStream abcd({'x', 'a', 'b', 'c', 'd', 'x', 'y', 'z'});
    EXPECT_EQ(CalcStreamChecksum(abcd, 1, 4), 1633837924u);
    EXPECT_EQ(abcd.Position(), 5);
    // A trailing part of less than four bytes is not counted.
    EXPECT_EQ(CalcStreamChecksum(abcd, 1, 7), 1633837924u);
    // An empty range right at the end is valid. One that starts past the end raises even with
    // length 0, as does a range that runs over the end.
    EXPECT_EQ(CalcStreamChecksum(abcd, 8, 0), 0u);
    EXPECT_THROW(CalcStreamChecksum(abcd, 1, 8), EReadError);
    EXPECT_THROW(CalcStreamChecksum(abcd, 9, 0), EReadError);
    EXPECT_THROW(CalcStreamChecksum(abcd, -1, 4), EReadError);

    // Over more than one internal chunk, with wrap-around.
    TMemoryStream big;
    uint32_t expected = 0;
    for (uint32_t i = 0; i < 70000; ++i) {
        uint32_t v = i * 2654435761u;
        StreamWriteULongBigEndian(big, v);
        expected += v;
    }
    EXPECT_EQ(CalcStreamChecksum(big, 0, big.Size()), expected);
    EXPECT_EQ(big.Position(), big.Size());
}

TEST(FontDataStreams, BinarySearchHeader) {
    struct Case {
        int32_t n, unitSize;
        TBinarySearchHeader header;
    };
    // With p the largest power of two up to n, the header is p * unitSize, log2 of p, and n *
    // unitSize - p * unitSize. For 39 units of 16 that is 32 * 16 = 512, then 5, then 624 - 512 =
    // 112. A count of 0 or less gives three zeros.
    const Case cases[] = {
        {0, 16, {0, 0, 0}},    {-3, 16, {0, 0, 0}},    {1, 16, {16, 0, 0}},           {39, 16, {512, 5, 112}},
        {16, 16, {256, 4, 0}}, {100, 2, {128, 6, 72}}, {32767, 2, {32768, 14, 32766}}};
    for (const Case& c : cases) {
        EXPECT_EQ(CalcBinarySearchHeader(c.n, c.unitSize), c.header) << c.n;
    }
    // searchRange 65536 does not fit its uint16 field.
    EXPECT_THROW(CalcBinarySearchHeader(4096, 16), FontException);
    // 5000 units have the same largest power of two, 4096, and so the same range of 4096 * 16 =
    // 65536.
    EXPECT_THROW(CalcBinarySearchHeader(5000, 16), FontException);
}

TEST(FontDataStreams, RangeTestsAndClamps) {
    // Values outside the range go to the nearest limit and do not wrap: 70000 would otherwise turn
    // into 4464.
    EXPECT_EQ(ClampToUInt16(-1), 0);
    EXPECT_EQ(ClampToUInt16(70000), 65535);
    EXPECT_EQ(ClampToUInt16(1234), 1234);
    EXPECT_EQ(ClampToInt16(-40000), -32768);
    EXPECT_EQ(ClampToInt16(40000), 32767);
    EXPECT_EQ(ClampToInt16(-5), -5);
    EXPECT_TRUE(IsInt8(-128) && IsInt8(127) && !IsInt8(128) && !IsInt8(-129));
    EXPECT_TRUE(IsInt16(-32768) && IsInt16(32767) && !IsInt16(32768));
    EXPECT_TRUE(IsUInt16(0) && IsUInt16(65535) && !IsUInt16(-1) && !IsUInt16(65536));
    // The argument has to be 64 bits wide, or 4294967296 would already have become 0 before the
    // test.
    EXPECT_TRUE(IsUInt32(4294967295LL) && !IsUInt32(4294967296LL) && !IsUInt32(-1));
}

TEST(FontDataStreams, ExceptionsOfTheFontModel) {
    try {
        RaiseFontExceptionFmt(u"Unknown %s table version (%d)", {u"gasp", 7});
    } catch (const FontException& e) {
        EXPECT_EQ(e.Message(), u"Unknown gasp table version (7)");
    }
    EXPECT_THROW(RaiseFontException(u"bad"), FontException);
    // Both derive from Exception directly: a FontExceptionComplete is no FontException.
    try {
        throw FontExceptionComplete(u"shown as it is");
    } catch (const FontException&) {
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "FontExceptionComplete");
    }
    // Nothing is checked about the text; the call just has to accept a number and a text and
    // return without an exception.
    LogFontWarningFmt(u"%d %s", {1, u"x"});
}

// ---------------------------------------------------------------------------------------------------
// Project streams

TEST(ProjectStreams, NumbersAreLittleEndian) {
    // The reverse of the font forms above: the low byte comes first, so a project number read with
    // a font reader would come out with its bytes swapped.
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteSmallInt(s, -2); }), (TByteVector{0xFE, 0xFF}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteWord(s, 0x1234); }), (TByteVector{0x34, 0x12}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteInteger(s, 0x01020304); }),
              (TByteVector{4, 3, 2, 1}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteLongWord(s, 0xFFFFFFFE); }),
              (TByteVector{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteInt64(s, 0x0102030405060708LL); }),
              (TByteVector{8, 7, 6, 5, 4, 3, 2, 1}));
    // 1.0f is 0x3F800000 and the double 1.0 is 0x3FF0000000000000, both stored from the lowest
    // byte up.
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteSingle(s, 1.0f); }),
              (TByteVector{0, 0, 0x80, 0x3F}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteDouble(s, 1.0); }),
              (TByteVector{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteBoolean(s, true); }), (TByteVector{1}));

    TBytesStream in({0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0});
    EXPECT_EQ(StreamReadSmallInt(in), -2);
    EXPECT_EQ(StreamReadWord(in), 0xFFFE);
    EXPECT_EQ(StreamReadLongInt(in), -1);
    // The byte is 2: the reader takes it as true and does not insist on 1.
    EXPECT_TRUE(StreamReadBoolean(in));
    EXPECT_FALSE(StreamReadBoolean(in));
}

TEST(ProjectStreams, PointsRectanglesAndMatrices) {
    TCM m;
    for (int i = 0; i < 9; ++i) {
        // Nine different values, from -1 to 1 in steps of 0.25, so that two cells swapped or
        // transposed would show.
        m[i] = i * 0.25 - 1;
    }
    TMemoryStream s;
    WriteCoordinatePoint(s, CoordinatePoint(1.5, -2.25));
    // Two doubles for the point, then nine for the matrix: 16 and 72 bytes with nothing in front
    // of them.
    EXPECT_EQ(s.Size(), 16);
    WriteMatrix(s, m);
    EXPECT_EQ(s.Size(), 16 + 72);
    // The rectangle is written as four plain doubles, which also fixes the order in which
    // ReadDoubleRect expects them.
    for (double v : {1.0, 2.0, 3.0, 4.0}) {
        StreamWriteDouble(s, v);
    }
    s.SetPosition(0);
    EXPECT_EQ(ReadCoordinatePoint(s), CoordinatePoint(1.5, -2.25));
    EXPECT_EQ(ReadMatrix(s), m);
    EXPECT_EQ(ReadDoubleRect(s), DoubleRect(1, 2, 3, 4));
}

TEST(ProjectStreams, Texts) {
    // The count in front is a 32-bit number of code units, unlike the big-endian font strings,
    // whose 16-bit length counts bytes.
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteUnicodeString(s, u"abc"); }),
              (TByteVector{3, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0}));
    EXPECT_EQ(BytesWrittenBy([](TStream& s) { StreamWriteUnicodeString(s, u""); }),
              (TByteVector{0, 0, 0, 0}));

    TBytesStream minusOne({0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0});
    EXPECT_EQ(StreamReadUnicodeString(minusOne), u"");
    // A count of -1 gives an empty text, and only the four bytes of the count are consumed.
    EXPECT_EQ(minusOne.Position(), 4);

    std::u16string text = u"\u00E9\U0001F600";
    TMemoryStream s;
    StreamWriteUnicodeString(s, text);
    s.SetPosition(0);
    EXPECT_EQ(StreamReadUnicodeString(s), text);

    // Three code units need 6 bytes; the error is counted in bytes although the stored count is
    // not.
    EXPECT_EQ(
        ReadErrorMessageOf({3, 0, 0, 0, 0x61, 0, 0x62}, [](TStream& st) { StreamReadUnicodeString(st); }),
        u"Stream read error: text needs 6 bytes, 3 left");
    // A hostile count is refused before anything is allocated for it.
    EXPECT_THROW(
        {
            TBytesStream hostile({0xFF, 0xFF, 0xFF, 0x7F, 0x61, 0});
            StreamReadUnicodeString(hostile);
        },
        EReadError);
}

TEST(ProjectStreams, MemoryBlocks) {
    // 300 bytes, so that the size no longer fits into one byte and its byte order shows.
    TMemoryStream source;
    for (int i = 0; i < 300; ++i) {
        WriteUInt8(source, static_cast<uint8_t>(i));
    }
    source.SetPosition(123); // the whole source is written, whatever its position
    TMemoryStream s;
    WriteMemoryStreamBlock(s, source);
    TByteVector bytes = s.ToBytes();
    ASSERT_EQ(bytes.size(), 304u);
    // The size is big-endian here: 300 = 0x012C. The fifth byte is already the first one of the
    // data.
    EXPECT_EQ((TByteVector(bytes.begin(), bytes.begin() + 5)), (TByteVector{0x00, 0x00, 0x01, 0x2C, 0x00}));
    // The data bytes wrap at 256, so the last one is 299 - 256 = 43.
    EXPECT_EQ(bytes.back(), 299 & 0xFF);

    TMemoryStream target;
    WriteUInt8(target, 77); // emptied first
    s.SetPosition(0);
    ReadMemoryStreamBlock(s, target);
    EXPECT_TRUE(SameMemoryStreams(target, source));
    EXPECT_EQ(s.Position(), s.Size());

    TMemoryStream empty, emptyBlock;
    WriteMemoryStreamBlock(emptyBlock, empty);
    EXPECT_EQ(emptyBlock.ToBytes(), (TByteVector{0, 0, 0, 0}));
    emptyBlock.SetPosition(0);
    // The target still holds the 300 bytes from above; reading an empty block has to clear it.
    ReadMemoryStreamBlock(emptyBlock, target);
    EXPECT_EQ(target.Size(), 0);

    // In turn: a size of 5 with two bytes following, a size with all bits set, and a size that is
    // itself cut off after two bytes.
    for (const TByteVector& bad :
         {TByteVector{0, 0, 0, 5, 1, 2}, TByteVector{0xFF, 0xFF, 0xFF, 0xFF, 1}, TByteVector{0, 0}}) {
        TBytesStream in(bad);
        EXPECT_THROW(ReadMemoryStreamBlock(in, target), EReadError);
    }
}

TEST(ProjectStreams, MemoryBlocksLargerThanOneCopyPiece) {
    TMemoryStream source;
    // 2621447 bytes, two and a half MiB and 7 more, so that the last piece of a copy is an uneven
    // one.
    source.SetSize((5 << 20) / 2 + 7);
    for (int64_t i = 0; i < source.Size(); ++i) {
        // The product alone would repeat every 256 bytes. The shifted term changes every 4096
        // bytes, so neighbouring blocks differ and a block copied twice or left out would be
        // noticed.
        source.Memory()[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    }
    TMemoryStream s;
    WriteMemoryStreamBlock(s, source);
    s.SetPosition(0);
    TMemoryStream target;
    ReadMemoryStreamBlock(s, target);
    EXPECT_TRUE(SameMemoryStreams(target, source));
}

TEST(ProjectStreams, SameMemoryStreams) {
    TMemoryStream a, b;
    EXPECT_TRUE(SameMemoryStreams(a, b));
    WriteUInt8(a, 1);
    // Different sizes, then the same size with different bytes: both have to count as a
    // difference.
    EXPECT_FALSE(SameMemoryStreams(a, b));
    WriteUInt8(b, 2);
    EXPECT_FALSE(SameMemoryStreams(a, b));
    // Goes back to overwrite the byte; without it the stream would get a second one and the sizes
    // would differ.
    b.SetPosition(0);
    WriteUInt8(b, 1);
    EXPECT_TRUE(SameMemoryStreams(a, b));
}

// Sets TZ for a test and puts the previous zone back.
class ProjectStreamsTimeZone : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied into a string, because the pointer from getenv may no longer be
        // valid once setenv has run. A variable that is not set leaves fSaved empty, which
        // TearDown must tell from one set to an empty text.
        const char* tz = std::getenv("TZ");
        if (tz != nullptr) {
            fSaved = tz;
        }
    }
    void TearDown() override {
        if (fSaved) {
            setenv("TZ", fSaved->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps the zone it has already worked out, so it has to be told to read TZ
        // again. Use does the same after setting it.
        tzset();
    }
    static void Use(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // 25569 is the TDateTime of 1970-01-01, and a day has 86400 seconds.
    static TDateTime FromUnix(int64_t seconds) { return 25569.0 + static_cast<double>(seconds) / 86400.0; }

private:
    std::optional<std::string> fSaved;
};

TEST_F(ProjectStreamsTimeZone, LocalTimeAndUniversalTime) {
    // The rule is written out in full: five hours behind UTC, with summer time from the second
    // Sunday in March to the first Sunday in November. No zone database is needed for it.
    Use("EST5EDT,M3.2.0,M11.1.0");
    const double hour = 1.0 / 24;
    struct Case {
        int64_t utcSeconds;
        double offsetHours;
    };
    // 2021-01-15 12:00 UTC (winter), 2021-07-15 12:00 UTC (summer), 2040-07-01 00:00 UTC (beyond 32 bits).
    const Case cases[] = {{1610712000, -5}, {1626350400, -4}, {2224713600, -4}};
    for (const Case& c : cases) {
        TDateTime utc = FromUnix(c.utcSeconds) + 0.25 / 86400; // a fraction of a second survives
        TDateTime local = UniversalTimeToLocal(utc);
        // 1e-9 of a day is about 86 microseconds: enough for the rounding of doubles of this size,
        // and far less than the quarter of a second added above, which would be missed if it were
        // cut off.
        EXPECT_NEAR(local, utc + c.offsetHours * hour, 1e-9) << c.utcSeconds;
        EXPECT_NEAR(LocalTimeToUniversal(local), utc, 1e-9) << c.utcSeconds;
    }
    // 2021-03-14 07:00 UTC is 03:00 EDT, the first hour of summer time.
    EXPECT_NEAR(UniversalTimeToLocal(FromUnix(1615705200)), FromUnix(1615705200) - 4 * hour, 1e-9);
    // One second earlier it is still winter time, 01:59:59. The local hour from 02:00 to 03:00
    // does not occur on that day.
    EXPECT_NEAR(UniversalTimeToLocal(FromUnix(1615705200 - 1)), FromUnix(1615705200 - 1) - 5 * hour, 1e-9);

    Use("UTC0");
    EXPECT_EQ(LocalTimeToUniversal(FromUnix(1610712000)), FromUnix(1610712000));
    // In this notation the sign is reversed: -5:30 means five and a half hours ahead of UTC, so
    // local time is the larger number.
    Use("<+0530>-5:30");
    EXPECT_NEAR(UniversalTimeToLocal(FromUnix(0)), FromUnix(0) + 5.5 * hour, 1e-9);
    EXPECT_NEAR(LocalTimeToUniversal(FromUnix(0)), FromUnix(0) - 5.5 * hour, 1e-9);
}

} // namespace QM_UNITY_ID
