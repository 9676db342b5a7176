/*
 * Writes values with the binary writers and reads them back, checking bytes, results, positions
 * and error texts. Two layouts are covered. The tagged one puts a type letter before each payload
 * and a '|' after it, and stores a byte count for strings and raw blocks. The plain one holds
 * payloads alone, so the caller must ask for the right types in the right order. ReadError turns
 * an exception into text that can be compared in one line.
 */
#include "foundation/binary_reader_writer.h"
#include "foundation/tagged_serialization.h"

#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

// Runs the action and returns the message of the EReadException it raises.
std::u16string ReadError(const std::function<void()>& action) {
    try {
        action();
    } catch (const EReadException& e) {
        return e.Message();
    }
    return u"(no EReadException)";
}

// RoundTripEveryType reads these values back one by one, so the order here must match the reads
// there. The casts pick the overload and with it the stored type: a bare -7 would go out as a
// four-byte integer.
void WriteEveryType(TBinaryWriter& w) {
    w.Write('q');
    w.Write(std::string("caf\xE9"));
    w.Write(true);
    w.Write(uint8_t(200));
    w.Write(uint32_t(4000000000u));
    const uint8_t raw[3] = {9, 8, 7};
    w.Write(raw, 3);
    w.Write(2.5);
    w.Write(int32_t(-123456));
    w.Write(int64_t(-5000000000LL));
    // The explicit length is needed because the data starts with a NUL, where a constructor from a
    // C string would stop.
    w.Write(RawByteString("\x00\x01\xFF", 3));
    w.Write(int8_t(-7));
    w.Write(1.25f);
    w.Write(int16_t(-300));
    w.Write(char16_t(0x20AC));
    w.Write(std::u16string(u"ab\u00E9"));
    w.Write(uint16_t(65000));
    w.Write(uint64_t(0xFFFFFFFFFFFFFFF0ull));
    w.WriteNull();
}

} // namespace

TEST(BinarySerializer, FramesEveryValue) {
    TBinarySerializer s;
    s.Write(int32_t(1));
    s.Write(std::u16string(u"ab"));
    s.WriteNull();
    // The integer takes 6 bytes: 'i' (0x69), four bytes with the lowest first, and '|' (0x7C). The
    // string takes 10: 'U' (0x55), a size of 4 counted in bytes, two UTF-16 units and '|'. Null is
    // just '0' and '|', which makes 18.
    EXPECT_EQ(s.GetBytes(),
              Bytes({0x69, 1, 0, 0, 0, 0x7C, 0x55, 4, 0, 0, 0, 0x61, 0, 0x62, 0, 0x7C, 0x30, 0x7C}));
    RawByteString raw = s.AsRawByteString();
    EXPECT_EQ(raw.size(), 18u);
    EXPECT_EQ(raw[0], 'i');
}

TEST(BinaryWriter, PayloadsBackToBack) {
    TBinaryWriter w;
    w.WriteInteger(1);
    w.Write(std::u16string(u"ab"));
    w.Write(std::u16string());
    w.WriteNull();
    w.Write(int16_t(-2));
    // 4 bytes for the integer, 4 for "ab" and 2 for -2. The empty string and the null leave no
    // trace, so a reader of this layout can't tell that they were written.
    EXPECT_EQ(w.GetBytes(), Bytes({1, 0, 0, 0, 0x61, 0, 0x62, 0, 0xFE, 0xFF}));
}

TEST(BinaryReaderWriter, RoundTripEveryType) {
    TBinarySerializer s;
    WriteEveryType(s);
    // An owned block must come from malloc; the reader frees it.
    void* block = std::malloc(static_cast<size_t>(s.Size()));
    std::memcpy(block, s.Data(), static_cast<size_t>(s.Size()));
    // The third argument hands the block to the reader, so the test must not free it. The
    // serializer keeps its own buffer, hence the copy.
    TBinaryDeSerializer r(block, s.Size(), true);
    EXPECT_TRUE(r.Owns());
    EXPECT_EQ(r.ReadAnsiChar(), 'q');
    EXPECT_EQ(r.ReadAnsiString(), "caf\xE9");
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.ReadByte(), 200);
    EXPECT_EQ(r.ReadCardinal(), 4000000000u);
    uint8_t raw[3] = {};
    r.Read(raw, 3);
    EXPECT_EQ(raw[2], 7);
    EXPECT_EQ(r.ReadExtended(), 2.5);
    EXPECT_EQ(r.ReadInteger(), -123456);
    EXPECT_EQ(r.ReadInt64(), -5000000000LL);
    EXPECT_EQ(r.ReadRawByteString(), RawByteString("\x00\x01\xFF", 3));
    EXPECT_EQ(r.ReadShortInt(), -7);
    EXPECT_EQ(r.ReadSingle(), 1.25f);
    EXPECT_EQ(r.ReadSmallInt(), -300);
    EXPECT_EQ(r.ReadWideChar(), char16_t(0x20AC));
    EXPECT_EQ(r.ReadWideString(), WideString(u"ab\u00E9"));
    EXPECT_EQ(r.ReadWord(), 65000);
    EXPECT_EQ(r.ReadUInt64(), 0xFFFFFFFFFFFFFFF0ull);
    r.ReadNull();
    EXPECT_EQ(r.Position(), r.Size());
}

TEST(BinaryReaderWriter, PlainFormReadsPayloadsOfTheRequestedTypes) {
    TBinaryWriter w;
    w.Write(int32_t(-2));
    w.Write(3.0);
    w.Write(std::u16string(u"lost")); // no size is stored: a plain reader reads an empty string
    TBinaryReader r(w.GetBytes());
    EXPECT_EQ(r.ReadInteger(), -2);
    EXPECT_EQ(r.ReadExtended(), 3.0);
    EXPECT_EQ(r.ReadString(), u"");
    // 4 bytes of integer and 8 of double are consumed; the string read moved nothing, so the 8
    // bytes of "lost" are still ahead.
    EXPECT_EQ(r.Position(), 12);
    uint8_t raw[8] = {};
    r.Read(raw, 8);
    EXPECT_EQ(raw[0], 'l');
    EXPECT_EQ(r.Position(), r.Size());
}

TEST(BinaryDeSerializer, ConvertsCompatibleTypes) {
    struct Case {
        std::vector<uint8_t> token;
        std::function<double(TBinaryDeSerializer&)> read;
        // Results are compared as doubles so that one table can hold them. Up to 32 bits this is
        // exact; the largest unsigned 64-bit value rounds to 2^64 on both sides.
        double expected;
    };
    auto asInt = [](TBinaryDeSerializer& r) { return double(r.ReadInteger()); };
    auto asCardinal = [](TBinaryDeSerializer& r) { return double(r.ReadCardinal()); };
    auto asSmallInt = [](TBinaryDeSerializer& r) { return double(r.ReadSmallInt()); };
    auto asWord = [](TBinaryDeSerializer& r) { return double(r.ReadWord()); };
    auto asInt64 = [](TBinaryDeSerializer& r) { return double(r.ReadInt64()); };
    auto asUInt64 = [](TBinaryDeSerializer& r) { return double(r.ReadUInt64()); };
    auto asSingle = [](TBinaryDeSerializer& r) { return double(r.ReadSingle()); };
    auto asExtended = [](TBinaryDeSerializer& r) { return r.ReadExtended(); };
    auto asByte = [](TBinaryDeSerializer& r) { return double(r.ReadByte()); };
    auto asShortInt = [](TBinaryDeSerializer& r) { return double(r.ReadShortInt()); };
    // Widening depends on the signedness of the requested type. 'S' 0xFF is -1 for ReadInteger but
    // 255 for ReadCardinal, and 'i' FB FF FF FF read as UInt64 gives 4294967291 (2^32 - 5), so the
    // sign is not carried into the upper half. At equal width the bits are taken over: 'c' with
    // the same bytes reads as -5.
    const Case cases[] = {
        {Bytes({'S', 0xFF, '|'}), asInt, -1},
        {Bytes({'S', 0xFF, '|'}), asCardinal, 255},
        {Bytes({'S', 0xFF, '|'}), asWord, 255},
        {Bytes({'S', 0xFF, '|'}), asByte, 255},
        {Bytes({'B', 0xFF, '|'}), asShortInt, -1},
        {Bytes({'B', 0xFF, '|'}), asSmallInt, 255},
        {Bytes({'s', 0xFF, 0xFF, '|'}), asSmallInt, -1},
        {Bytes({'m', 0xFF, 0xFF, '|'}), asSmallInt, -1},
        {Bytes({'s', 0xFF, 0xFF, '|'}), asCardinal, 65535},
        {Bytes({'s', 0xFE, 0xFF, '|'}), asInt64, -2},
        {Bytes({'i', 0xFB, 0xFF, 0xFF, 0xFF, '|'}), asCardinal, 4294967291.0},
        {Bytes({'c', 0xFB, 0xFF, 0xFF, 0xFF, '|'}), asInt, -5},
        {Bytes({'i', 0xFB, 0xFF, 0xFF, 0xFF, '|'}), asInt64, -5},
        {Bytes({'c', 0xFB, 0xFF, 0xFF, 0xFF, '|'}), asInt64, 4294967291.0},
        {Bytes({'i', 0xFB, 0xFF, 0xFF, 0xFF, '|'}), asUInt64, 4294967291.0},
        {Bytes({'I', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, '|'}), asUInt64, 18446744073709551615.0},
        {Bytes({'i', 0xFB, 0xFF, 0xFF, 0xFF, '|'}), asSingle, -5},
        {Bytes({'c', 0xFB, 0xFF, 0xFF, 0xFF, '|'}), asExtended, 4294967291.0},
        {Bytes({'C', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, '|'}), asExtended,
         18446744073709551615.0},
        {Bytes({'I', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, '|'}), asExtended, -1},
        {Bytes({'f', 0, 0, 0xC0, 0x3F, '|'}), asExtended, 1.5},
    };
    int row = 0;
    for (const Case& c : cases) {
        TBinaryDeSerializer r(c.token);
        EXPECT_EQ(c.read(r), c.expected) << "row " << row;
        EXPECT_EQ(r.Position(), r.Size()) << "row " << row;
        ++row;
    }
}

TEST(BinaryDeSerializer, ConvertsTexts) {
    // "A" bytes are Windows-1252: 0x80 is the euro sign.
    TBinaryDeSerializer ansi(Bytes({'A', 2, 0, 0, 0, 0x80, 0xE9, '|', 'a', 0xE9, '|', 'a', 0x80, '|'}));
    EXPECT_EQ(ansi.ReadString(), u"\u20AC\u00E9");
    EXPECT_EQ(ansi.ReadString(), u"\u00E9");
    EXPECT_EQ(ansi.ReadWideChar(), char16_t(0x80)); // a character token is zero-extended, not converted

    // The size after 'W' counts bytes, so 2 means one UTF-16 unit. The single character tokens 'w'
    // and 'a' are accepted by the string reads and give strings of length one.
    TBinaryDeSerializer wide(Bytes({'W', 2, 0, 0, 0, 0x41, 0, '|', 'w', 0x42, 0, '|', 'a', 'C', '|'}));
    EXPECT_EQ(wide.ReadString(), u"A");
    EXPECT_EQ(wide.ReadString(), u"B");
    EXPECT_EQ(wide.ReadAnsiString(), "C");
}

TEST(BinaryDeSerializer, RefusesIncompatibleTypes) {
    TBinarySerializer s;
    s.Write(2.0);
    TBinaryDeSerializer r(s.GetBytes());
    // The letters decide, not the value: 2.0 would fit a single, yet the double is refused.
    EXPECT_EQ(ReadError([&] { r.ReadSingle(); }), u"Unable to convert \"E\" to \"f\"");
    EXPECT_EQ(r.Position(), 1); // only the letter is consumed

    struct Case {
        std::vector<uint8_t> token;
        std::function<void(TBinaryDeSerializer&)> read;
        std::u16string message;
    };
    // The message names the letter found, then the letter of the requested type. The integer
    // ending in '#' fails only after its payload, when the closing '|' is checked. For the size 3
    // all three bytes are present, so it is the odd size that is refused, since a UTF-16 unit
    // takes two bytes.
    const Case cases[] = {
        {Bytes({'C', 0, 0, 0, 0, 0, 0, 0, 0, '|'}), [](auto& d) { d.ReadInteger(); },
         u"Unable to convert \"C\" to \"i\""},
        {Bytes({'m', 0, 0, '|'}), [](auto& d) { d.ReadByte(); }, u"Unable to convert \"m\" to \"B\""},
        {Bytes({'b', 1, '|'}), [](auto& d) { d.ReadInteger(); }, u"Unable to convert \"b\" to \"i\""},
        {Bytes({'U', 0, 0, 0, 0, '|'}), [](auto& d) { d.ReadRawByteString(); },
         u"Unable to convert \"U\" to \"r\""},
        {Bytes({'0', '|'}), [](auto& d) { d.ReadString(); }, u"Unable to convert \"0\" to \"U\""},
        {Bytes({'i', 1, 0, 0, 0, '|'}), [](auto& d) { d.ReadNull(); }, u"Unable to convert \"i\" to \"0\""},
        {Bytes({'i', 1, 0, 0, 0, '#'}), [](auto& d) { d.ReadInteger(); }, u"Expecting \"|\""},
        {Bytes({'i', 1, 0, 0}), [](auto& d) { d.ReadInteger(); },
         u"InternalRead: Insufficient data available"},
        {Bytes({}), [](auto& d) { d.NextTokenType(); }, u"InternalPeek: Insufficient data available"},
        // A hostile size is refused before anything is allocated.
        {Bytes({'U', 0xFF, 0xFF, 0xFF, 0xFF, 'x', '|'}), [](auto& d) { d.ReadString(); },
         u"InternalRead: Insufficient data available"},
        {Bytes({'U', 3, 0, 0, 0, 'a', 0, 'b', '|'}), [](auto& d) { d.ReadString(); },
         u"Invalid string size 3"},
        {Bytes({'A', 3, 0, 0, 0, 'a', 'b', 'c', '|'}), [](auto& d) { d.ReadAnsiString(2); },
         u"String of 3 characters exceeds the maximum length 2"},
    };
    for (const Case& c : cases) {
        TBinaryDeSerializer d(c.token);
        EXPECT_EQ(ReadError([&] { c.read(d); }), c.message);
    }
}

TEST(BinaryDeSerializer, RawBlocksAreBoundedByTheBuffer) {
    TBinarySerializer s;
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    s.Write(five, 5);
    s.Write(five, 2);

    TBinaryDeSerializer r(s.GetBytes());
    EXPECT_EQ(r.NextTokenType(), 'x');
    EXPECT_EQ(r.Position(), 0);
    uint8_t small[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // The stored size 5 is compared with the capacity 4 before copying, so the buffer keeps its
    // 0xAA filling.
    EXPECT_EQ(ReadError([&] { r.Read(small, 4); }),
              u"Raw data of 5 bytes does not fit the buffer of 4 bytes");
    EXPECT_EQ(small[0], 0xAA);

    TBinaryDeSerializer r2(s.GetBytes());
    uint8_t big[8] = {};
    r2.Read(big, 8);
    EXPECT_EQ(big[4], 5);
    // For tagged raw data the count passed to Read is a capacity, not an exact length. The filler
    // proves it: the second block has 2 bytes, so big[2] must still be 0xEE after a read with 8.
    std::memset(big, 0xEE, sizeof big);
    r2.Read(big, 8);
    EXPECT_EQ(big[1], 2);
    EXPECT_EQ(big[2], 0xEE);
    EXPECT_EQ(r2.Position(), r2.Size());
}

TEST(BinaryReader, ReadingPastTheEndKeepsThePosition) {
    TBinaryReader r(Bytes({1, 0, 0, 0, 2, 0}));
    EXPECT_EQ(r.ReadInteger(), 1);
    // Two bytes remain where four are needed. The failed read takes none of them, so they can
    // still be read as a word below.
    EXPECT_EQ(ReadError([&] { r.ReadInteger(); }), u"InternalRead: Insufficient data available");
    EXPECT_EQ(r.Position(), 4);
    EXPECT_EQ(r.ReadWord(), 2);
}

TEST(BinaryReader, BorrowedBlocksAndBadBlocks) {
    const uint8_t block[2] = {7, 0};
    {
        // With false the reader only borrows the block, which is on the stack and must not be
        // freed. The scope ends the reader before the bytes are checked again.
        TBinaryReader r(block, 2, false);
        EXPECT_FALSE(r.Owns());
        EXPECT_EQ(r.ReadSmallInt(), 7);
    }
    EXPECT_EQ(block[0], 7);
    EXPECT_THROW(TBinaryReader(block, -1, false), EReadException);
    // A null block with a size is refused, while with size 0 it makes an empty reader whose first
    // read fails.
    EXPECT_THROW(TBinaryReader(nullptr, 4, false), EReadException);
    TBinaryReader empty(nullptr, 0, false);
    EXPECT_THROW(empty.ReadByte(), EReadException);
}

TEST(BinaryReaderWriter, AbstractOperations) {
    TBinaryDeSerializer r(Bytes({'W', 0, 0, 0, 0, '|'}));
    WideString wide;
    TCustomReader& base = r;
    EXPECT_THROW(base.Read(wide), EAbstractError);

    TCustomWriter writer;
    EXPECT_THROW(writer.Write(int32_t(1)), EAbstractError);
    EXPECT_THROW(writer.WriteNull(), EAbstractError);
}

TEST(BinaryWriter, GrowsInStepsOf64KiBOrByTheLength) {
    TBinaryWriter w;
    EXPECT_EQ(w.MaxSize(), 65536);
    std::vector<uint8_t> big(70000, 0x5A);
    w.Write(big.data(), 70000);
    // 70000 bytes exceed one step of 65536, so the buffer grows by the full length: 65536 + 70000
    // = 135536.
    EXPECT_EQ(w.MaxSize(), 135536);
    EXPECT_EQ(w.Size(), 70000);

    TBinaryWriter steps;
    std::vector<uint8_t> block(65536, 1);
    steps.Write(block.data(), 65536);
    // Filling the buffer exactly doesn't grow it; the next single byte adds a whole step, and the
    // bytes already written must survive that.
    EXPECT_EQ(steps.MaxSize(), 65536);
    steps.Write(uint8_t(2));
    EXPECT_EQ(steps.MaxSize(), 131072);
    EXPECT_EQ(steps.GetBytes().back(), 2);
    EXPECT_EQ(steps.GetBytes()[65535], 1);
}

} // namespace QM_UNITY_ID
