#pragma once
// Typed values on byte streams, in the two byte orders of the system.
//
// Font streams (OpenType tables, WOFF and WOFF2 containers, layout and variation data) store every
// integer big-endian, with the 2.14 and 16.16 fixed-point numbers, the variable-length integers of WOFF2,
// offsets of one to four bytes, tags, PANOSE bytes, LONGDATETIME values, counted strings, alignment
// padding, the table checksum and the binary-search header of sorted tables.
//
// Project streams (project-file blocks, undo and redo snapshots, the clipboard's own streams) store
// numbers little-endian and doubles and singles as raw IEEE 754 values; only the byte count of an
// embedded memory block is big-endian.
//
// The fixed-width readers and writers are inline and move their bytes with TStream::ReadDirect /
// WriteDirect, so a memory stream costs no virtual call; anything else takes an out-of-line path.
//
// Reading checks before it trusts: a stream that ends inside a value raises EReadError naming the value
// (except that ReadUInt16BE gives 0 when not a single byte is left), and every count or length read is
// compared with the bytes that remain before anything is allocated for it. Writing a value that does
// not fit its field (a counted string above 255 bytes, an offset too big for its size) raises
// FontException; a UTF-16BE string above 32767 code units is cut; the low-byte writers and the clamps
// keep the low bits or clamp, as their names say.

#include "fontdata/records/font_data_types.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qm {

// The exceptions of the font model. Opening a document reports a FontException as
// "Cannot open file %s. %s" (file name, message) and shows the message of a FontExceptionComplete as it is.
QM_DECLARE_EXCEPTION(FontException, Exception)
QM_DECLARE_EXCEPTION(FontExceptionComplete, Exception)

[[noreturn]] void RaiseFontException(std::u16string_view message,
                                     std::source_location where = std::source_location::current());
// Formats with Format (%s, %d ...) and raises FontException with the result.
[[noreturn]] void RaiseFontExceptionFmt(std::u16string_view format, std::initializer_list<TVarRec> args,
                                        std::source_location where = std::source_location::current());
// The table readers' diagnostic hook: formats without raising and hands the text to TWarningCollector.
void LogFontWarningFmt(std::u16string_view format, std::initializer_list<TVarRec> args);

// The ten PANOSE classification bytes of the OS/2 table, in file order.
struct TPanose {
    uint8_t FamilyType = 0;
    uint8_t SerifStyle = 0;
    uint8_t Weight = 0;
    uint8_t Proportion = 0;
    uint8_t Contrast = 0;
    uint8_t StrokeVariation = 0;
    uint8_t ArmStyle = 0;
    uint8_t Letterform = 0;
    uint8_t Midline = 0;
    uint8_t XHeight = 0;

    friend bool operator==(const TPanose&, const TPanose&) = default;
};
static_assert(sizeof(TPanose) == 10);

// searchRange, entrySelector and rangeShift of the table directory and of format 4 character maps.
struct TBinarySearchHeader {
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;

    friend bool operator==(const TBinarySearchHeader&, const TBinarySearchHeader&) = default;
};

namespace fds_detail {

// Reads exactly count bytes the slow way or raises EReadError naming what was read.
void ReadExactSlow(TStream& stream, void* buffer, int64_t count, const char16_t* what);
inline void ReadExact(TStream& stream, void* buffer, int64_t count, const char16_t* what) {
    if (!stream.ReadDirect(buffer, count)) {
        ReadExactSlow(stream, buffer, count, what);
    }
}
uint16_t ReadUInt16BESlow(TStream& stream);

// Unsigned integers of exactly N bytes (1, 2, 3, 4 or 8) from and to memory, in either byte order. Spelled
// out per width so that each becomes one load or store and a byte swap.
template <int N> struct ByteWidth;
template <> struct ByteWidth<1> { using Type = uint8_t; };
template <> struct ByteWidth<2> { using Type = uint16_t; };
template <> struct ByteWidth<4> { using Type = uint32_t; };
template <> struct ByteWidth<8> { using Type = uint64_t; };

template <class T> inline T ByteSwap(T v) {
    if constexpr (sizeof(T) == 1) {
        return v;
    } else if constexpr (sizeof(T) == 2) {
        return __builtin_bswap16(v);
    } else if constexpr (sizeof(T) == 4) {
        return __builtin_bswap32(v);
    } else {
        return __builtin_bswap64(v);
    }
}

template <int N> inline uint64_t LoadOrdered(const uint8_t* b, bool bigEndian) {
    if constexpr (N == 3) {
        return bigEndian ? (uint64_t(b[0]) << 16) | (uint64_t(b[1]) << 8) | b[2]
                         : (uint64_t(b[2]) << 16) | (uint64_t(b[1]) << 8) | b[0];
    } else {
        typename ByteWidth<N>::Type v;
        std::memcpy(&v, b, N);
        return bigEndian == (std::endian::native == std::endian::big) ? v : ByteSwap(v);
    }
}
// A 32-bit word whose first three bytes in memory are b0, b1, b2. Written whole and copied from, it
// lets the processor forward the store to the copy (separate byte stores read back as one wider load
// would stall).
inline uint32_t PackBytes3(uint32_t b0, uint32_t b1, uint32_t b2) {
    if constexpr (std::endian::native == std::endian::little) {
        return b0 | (b1 << 8) | (b2 << 16);
    } else {
        return (b0 << 24) | (b1 << 16) | (b2 << 8);
    }
}
template <int N> inline void StoreOrdered(uint8_t* b, uint64_t value, bool bigEndian) {
    if constexpr (N == 3) {
        uint32_t hi = static_cast<uint8_t>(value >> 16), mid = static_cast<uint8_t>(value >> 8),
                 lo = static_cast<uint8_t>(value);
        uint32_t word = bigEndian ? PackBytes3(hi, mid, lo) : PackBytes3(lo, mid, hi);
        std::memcpy(b, &word, 3);
    } else {
        using T = typename ByteWidth<N>::Type;
        T v = static_cast<T>(value);
        if (bigEndian != (std::endian::native == std::endian::big)) {
            v = ByteSwap(v);
        }
        std::memcpy(b, &v, N);
    }
}
template <int N> inline uint64_t ReadBE(TStream& stream, const char16_t* what) {
    uint8_t b[N];
    ReadExact(stream, b, N, what);
    return LoadOrdered<N>(b, true);
}
template <int N> inline void WriteBE(TStream& stream, uint64_t v) {
    uint8_t b[N];
    StoreOrdered<N>(b, v, true);
    stream.WriteBuffer(b, N);
}
template <int N> inline uint64_t ReadLE(TStream& stream, const char16_t* what) {
    uint8_t b[N];
    ReadExact(stream, b, N, what);
    return LoadOrdered<N>(b, false);
}
template <int N> inline void WriteLE(TStream& stream, uint64_t v) {
    uint8_t b[N];
    StoreOrdered<N>(b, v, false);
    stream.WriteBuffer(b, N);
}

} // namespace fds_detail

// ---------------------------------------------------------------------------------------------------
// Big-endian values in memory: the one load and the one store of the font files' byte order, which
// every reader and writer of font data in memory goes through (the stream primitives below too)

template <class T> inline T LoadBigEndian(const uint8_t* aBytes) {
    static_assert(std::is_integral_v<T> && sizeof(T) != 3,
                  "a big-endian value is an integer of 1, 2, 4 or 8 bytes");
    return static_cast<T>(
        static_cast<std::make_unsigned_t<T>>(fds_detail::LoadOrdered<sizeof(T)>(aBytes, true)));
}
template <class T> inline void StoreBigEndian(uint8_t* aBytes, T aValue) {
    static_assert(std::is_integral_v<T>, "a big-endian value is an integer of 1, 2, 4 or 8 bytes");
    fds_detail::StoreOrdered<sizeof(T)>(aBytes, static_cast<std::make_unsigned_t<T>>(aValue), true);
}
// The uint24 of WOFF2 and of a few layout fields.
inline uint32_t LoadUInt24BigEndian(const uint8_t* aBytes) {
    return static_cast<uint32_t>(fds_detail::LoadOrdered<3>(aBytes, true));
}
// Stores the low 24 bits.
inline void StoreUInt24BigEndian(uint8_t* aBytes, uint32_t aValue) {
    fds_detail::StoreOrdered<3>(aBytes, aValue, true);
}
// Appends the value to a growing buffer of table bytes.
template <class T> inline void AppendBigEndian(std::vector<uint8_t>& aBytes, T aValue) {
    const size_t at = aBytes.size();
    aBytes.resize(at + sizeof(T));
    StoreBigEndian(aBytes.data() + at, aValue);
}
inline void AppendUInt24BigEndian(std::vector<uint8_t>& aBytes, uint32_t aValue) {
    const size_t at = aBytes.size();
    aBytes.resize(at + 3);
    StoreUInt24BigEndian(aBytes.data() + at, aValue);
}

// The project streams' little-endian order, in memory.
template <class T> inline T LoadLittleEndian(const uint8_t* aBytes) {
    static_assert(std::is_integral_v<T> && sizeof(T) != 3,
                  "a little-endian value is an integer of 1, 2, 4 or 8 bytes");
    return static_cast<T>(
        static_cast<std::make_unsigned_t<T>>(fds_detail::LoadOrdered<sizeof(T)>(aBytes, false)));
}
template <class T> inline void StoreLittleEndian(uint8_t* aBytes, T aValue) {
    static_assert(std::is_integral_v<T>, "a little-endian value is an integer of 1, 2, 4 or 8 bytes");
    fds_detail::StoreOrdered<sizeof(T)>(aBytes, static_cast<std::make_unsigned_t<T>>(aValue), false);
}

// Strict stream reads that name what they read: a stream that ends inside the value raises EReadError
// naming aField (unlike ReadUInt16BE, which gives 0 at the end of the stream).
template <class T> inline T ReadBigEndian(TStream& aStream, const char16_t* aField) {
    uint8_t b[sizeof(T)];
    fds_detail::ReadExact(aStream, b, sizeof(T), aField);
    return LoadBigEndian<T>(b);
}
template <class T> inline T ReadLittleEndian(TStream& aStream, const char16_t* aField) {
    uint8_t b[sizeof(T)];
    fds_detail::ReadExact(aStream, b, sizeof(T), aField);
    return LoadLittleEndian<T>(b);
}
template <class T> inline void WriteLittleEndian(TStream& aStream, T aValue) {
    uint8_t b[sizeof(T)];
    StoreLittleEndian(b, aValue);
    aStream.WriteBuffer(b, sizeof(T));
}
// Exactly aCount bytes, or EReadError naming aField.
inline void ReadBytesExact(TStream& aStream, void* aBuffer, int64_t aCount, const char16_t* aField) {
    fds_detail::ReadExact(aStream, aBuffer, aCount, aField);
}

// ---------------------------------------------------------------------------------------------------
// The bounded reader: big-endian values and records at offsets of a block of font data in memory

// Raised by a bounded read that does not fit the block: the field it was reading and the offset it was
// looked for at, so that a reader can end what it reads there with a message naming both.
class EFontDataEnd : public EReadError {
public:
    EFontDataEnd(std::u16string_view aField, int64_t aOffset);
    static constexpr const char* StaticClassName() { return "EFontDataEnd"; }
    const char* ClassName() const noexcept override { return StaticClassName(); }
    std::unique_ptr<Exception> Clone() const override { return std::make_unique<EFontDataEnd>(*this); }
    [[noreturn]] void Rethrow() const override { throw *this; }

    std::u16string_view Field() const { return fField; }
    int64_t Offset() const { return fOffset; }

private:
    std::u16string_view fField;
    int64_t fOffset;
};

// A table's (or a subtable's) bytes, read at offsets from their start. Every read checks its bytes
// against the block before it trusts them, in a form that cannot overflow (OTS's check): Read raises
// EFontDataEnd naming the field, TryRead answers false, and the unchecked reads are for loops over
// arrays that one Fits or Require has checked as a whole.
class TBoundedReader {
public:
    TBoundedReader() = default;
    explicit TBoundedReader(std::span<const uint8_t> aBytes) : fBytes(aBytes) {}

    int64_t Size() const { return static_cast<int64_t>(fBytes.size()); }
    std::span<const uint8_t> Bytes() const { return fBytes; }
    const uint8_t* Data() const { return fBytes.data(); }

    // Whether aCount bytes from aAt lie inside the block.
    bool Fits(int64_t aAt, int64_t aCount) const {
        return aAt >= 0 && aCount >= 0 && aAt <= Size() && aCount <= Size() - aAt;
    }
    // Raises EFontDataEnd (aField, aAt) unless aCount bytes from aAt lie inside the block. The field names
    // are plain literals, measured only when a read fails: hot loops pass them at every call.
    void Require(int64_t aAt, int64_t aCount, const char16_t* aField) const {
        if (!Fits(aAt, aCount)) {
            throw EFontDataEnd(aField, aAt);
        }
    }
    // The bytes from aAt on (none when aAt lies outside the block).
    TBoundedReader From(int64_t aAt) const {
        return Fits(aAt, 0) ? TBoundedReader(fBytes.subspan(static_cast<size_t>(aAt))) : TBoundedReader();
    }
    // aCount bytes from aAt; raises EFontDataEnd (aField, aAt) when they do not fit.
    TBoundedReader Window(int64_t aAt, int64_t aCount, const char16_t* aField) const {
        Require(aAt, aCount, aField);
        return TBoundedReader(fBytes.subspan(static_cast<size_t>(aAt), static_cast<size_t>(aCount)));
    }

    template <class T> T Read(int64_t aAt, const char16_t* aField) const {
        Require(aAt, sizeof(T), aField);
        return LoadBigEndian<T>(fBytes.data() + aAt);
    }
    uint32_t ReadUInt24(int64_t aAt, const char16_t* aField) const {
        Require(aAt, 3, aField);
        return LoadUInt24BigEndian(fBytes.data() + aAt);
    }
    template <class T> bool TryRead(int64_t aAt, T& aValue) const {
        if (!Fits(aAt, sizeof(T))) {
            return false;
        }
        aValue = LoadBigEndian<T>(fBytes.data() + aAt);
        return true;
    }
    template <class T> T ReadUnchecked(int64_t aAt) const { return LoadBigEndian<T>(fBytes.data() + aAt); }

    // A record of a layout (fontdata/streams/font_record_layout.h) at aAt; raises EFontDataEnd naming the
    // first field that does not fit.
    template <class Layout, class Record>
    void ReadRecord(int64_t aAt, const Layout& aLayout, Record& aRecord) const {
        const std::u16string_view failed = TryReadRecord(aAt, aLayout, aRecord);
        if (!failed.empty()) {
            throw EFontDataEnd(failed, aAt);
        }
    }
    // The same without raising: the name of the first field that does not fit (the fields before it are
    // filled), or an empty view.
    template <class Layout, class Record>
    std::u16string_view TryReadRecord(int64_t aAt, const Layout& aLayout, Record& aRecord) const {
        return aLayout.Load(From(aAt).fBytes, aRecord);
    }

private:
    std::span<const uint8_t> fBytes;
};

// ---------------------------------------------------------------------------------------------------
// Byte swaps between the machine's order and the font files' big-endian order

inline uint16_t SwapWord(uint16_t v) {
    return fds_detail::ByteSwap(v);
}
inline int16_t SwapSmallInt(int16_t v) {
    return static_cast<int16_t>(fds_detail::ByteSwap(static_cast<uint16_t>(v)));
}
inline int32_t SwapLongInt(int32_t v) {
    return static_cast<int32_t>(fds_detail::ByteSwap(static_cast<uint32_t>(v)));
}
inline uint32_t SwapLongWord(uint32_t v) {
    return fds_detail::ByteSwap(v);
}
// The two halves exchanged and each reversed: all eight bytes in reverse order.
inline int64_t SwapInt64(int64_t v) {
    return static_cast<int64_t>(fds_detail::ByteSwap(static_cast<uint64_t>(v)));
}

// ---------------------------------------------------------------------------------------------------
// Big-endian fixed-width integers

inline uint8_t ReadUInt8(TStream& stream) {
    return static_cast<uint8_t>(fds_detail::ReadBE<1>(stream, u"uint8"));
}
inline void WriteUInt8(TStream& stream, uint8_t value) {
    fds_detail::WriteBE<1>(stream, value);
}

inline int8_t ReadInt8(TStream& stream) {
    return static_cast<int8_t>(static_cast<uint8_t>(fds_detail::ReadBE<1>(stream, u"int8")));
}
// Both write the low byte of the value.
inline void WriteInt8(TStream& stream, int32_t value) {
    fds_detail::WriteBE<1>(stream, static_cast<uint32_t>(value));
}
inline void WriteByteArg(TStream& stream, int32_t value) {
    WriteInt8(stream, value);
}

// The byte itself (a point's on-curve flag): any value, not only 0 and 1.
inline uint8_t ReadBooleanByte(TStream& stream) {
    return static_cast<uint8_t>(fds_detail::ReadBE<1>(stream, u"flag byte"));
}
inline void WriteBooleanByte(TStream& stream, uint8_t value) {
    fds_detail::WriteBE<1>(stream, value);
}

// 0 when the stream has no byte left at all; a single last byte raises EReadError.
inline uint16_t ReadUInt16BE(TStream& stream) {
    uint8_t b[2];
    if (stream.ReadDirect(b, 2)) {
        return static_cast<uint16_t>((b[0] << 8) | b[1]);
    }
    return fds_detail::ReadUInt16BESlow(stream);
}
inline uint16_t ReadUFWord(TStream& stream) {
    return ReadUInt16BE(stream);
}
inline void WriteUInt16BE(TStream& stream, uint16_t value) {
    fds_detail::WriteBE<2>(stream, value);
}
inline void WriteUFWord(TStream& stream, uint16_t value) {
    WriteUInt16BE(stream, value);
}

inline int16_t ReadInt16BE(TStream& stream) {
    return static_cast<int16_t>(static_cast<uint16_t>(fds_detail::ReadBE<2>(stream, u"int16")));
}
inline int16_t ReadFWord(TStream& stream) {
    return ReadInt16BE(stream);
}
inline void WriteInt16BE(TStream& stream, int16_t value) {
    fds_detail::WriteBE<2>(stream, static_cast<uint16_t>(value));
}
inline void WriteFWord(TStream& stream, int16_t value) {
    WriteInt16BE(stream, value);
}

inline uint32_t StreamReadUInt24BigEndian(TStream& stream) {
    return static_cast<uint32_t>(fds_detail::ReadBE<3>(stream, u"uint24"));
}
// Writes the low 24 bits.
inline void StreamWriteUInt24BigEndian(TStream& stream, uint32_t value) {
    fds_detail::WriteBE<3>(stream, value);
}

inline int32_t ReadInt32BE(TStream& stream) {
    return static_cast<int32_t>(static_cast<uint32_t>(fds_detail::ReadBE<4>(stream, u"int32")));
}
inline int32_t StreamReadLongIntBigEndian(TStream& stream) {
    return ReadInt32BE(stream);
}
inline void WriteInt32BE(TStream& stream, int32_t value) {
    fds_detail::WriteBE<4>(stream, static_cast<uint32_t>(value));
}
inline void StreamWriteLongIntBigEndian(TStream& stream, int32_t value) {
    WriteInt32BE(stream, value);
}

inline uint32_t StreamReadULongBigEndian(TStream& stream) {
    return static_cast<uint32_t>(fds_detail::ReadBE<4>(stream, u"uint32"));
}
inline void StreamWriteULongBigEndian(TStream& stream, uint32_t value) {
    fds_detail::WriteBE<4>(stream, value);
}

// LONGDATETIME: signed seconds since 1904-01-01 00:00.
inline int64_t StreamReadInt64BigEndian(TStream& stream) {
    return static_cast<int64_t>(fds_detail::ReadBE<8>(stream, u"int64"));
}
inline void StreamWriteInt64BigEndian(TStream& stream, int64_t value) {
    fds_detail::WriteBE<8>(stream, static_cast<uint64_t>(value));
}

// An offset of size bytes: a size below 2 means 1 byte, above 4 means 4 bytes.
uint32_t StreamReadUIntOfSize(TStream& stream, int32_t size);
// Raises FontException when the value needs more than size bytes (size taken as above).
void WriteOffsetBE(TStream& stream, uint32_t value, int32_t size);

// ---------------------------------------------------------------------------------------------------
// Fixed-point and variable-length numbers

// (v arithmetically shifted right 14) + (v and 0x3FFF) / 16384: the two parts sum to exactly v / 16384.
inline double F2Dot14ToDouble(int16_t v) {
    return v * (1.0 / 16384);
}
// x * 16384 rounded (ties to even) and clamped to -32768 ... 32767. Raises ERangeError for NaN.
int16_t DoubleToF2Dot14Slow(double scaled);
inline int16_t DoubleToF2Dot14(double x) {
    double v = x * 16384.0;
    if (v >= 32767.0) {
        return 32767;
    }
    if (v <= -32768.0) {
        return -32768;
    }
    if (v != v) {
        return DoubleToF2Dot14Slow(v);
    }
    // Adding and removing 1.5 * 2^52 leaves no fraction bits, so the FPU's round-to-nearest-even does the
    // rounding without a call to the maths library.
    constexpr double kMagic = 6755399441055744.0;
    double shifted = v + kMagic;
    return static_cast<int16_t>(shifted - kMagic);
}
inline double ReadF2Dot14(TStream& stream) {
    return F2Dot14ToDouble(ReadInt16BE(stream));
}
inline void WriteF2Dot14(TStream& stream, double x) {
    WriteInt16BE(stream, DoubleToF2Dot14(x));
}

// DoubleToFixed (x) as a uint32; a Fixed is read with StreamReadULongBigEndian and FixedToDouble.
inline void WriteFixedBE(TStream& stream, double x) {
    StreamWriteULongBigEndian(stream, static_cast<uint32_t>(DoubleToFixed(x)));
}

// WOFF2 255UInt16: below 253 one byte; 253 ... 508 as 255 and v - 253; 509 ... 761 as 254 and v - 506;
// from 762 on 253 and the value as a uint16.
inline void Write255UInt16(TStream& stream, uint16_t value) {
    uint32_t word;
    int n;
    if (value < 253) {
        word = fds_detail::PackBytes3(value, 0, 0);
        n = 1;
    } else if (value <= 508) {
        word = fds_detail::PackBytes3(255, value - 253, 0);
        n = 2;
    } else if (value <= 761) {
        word = fds_detail::PackBytes3(254, value - 506, 0);
        n = 2;
    } else {
        word = fds_detail::PackBytes3(253, value >> 8, value & 0xFF);
        n = 3;
    }
    // Constant sizes, so that each write is a plain store.
    if (n == 1) {
        stream.WriteBuffer(&word, 1);
    } else if (n == 2) {
        stream.WriteBuffer(&word, 2);
    } else {
        stream.WriteBuffer(&word, 3);
    }
}
// Reads every valid encoding (506 ... 508 have two); a stream that ends inside the value raises EReadError.
inline uint16_t StreamRead255UInt16(TStream& stream) {
    uint8_t code = static_cast<uint8_t>(fds_detail::ReadBE<1>(stream, u"255UInt16"));
    switch (code) {
    case 253:
        return static_cast<uint16_t>(fds_detail::ReadBE<2>(stream, u"255UInt16"));
    case 254:
        return static_cast<uint16_t>(506 + fds_detail::ReadBE<1>(stream, u"255UInt16"));
    case 255:
        return static_cast<uint16_t>(253 + fds_detail::ReadBE<1>(stream, u"255UInt16"));
    default:
        return code;
    }
}

// WOFF2 UIntBase128: 7-bit groups, most significant first, the fewest that hold the value.
void StreamWriteUIntBase128(TStream& stream, uint32_t value);
// Raises Exception "Invalid UintBase128-encoded" for a leading zero group, a value beyond 32 bits or more
// than five bytes; EReadError when the stream ends inside the value.
uint32_t StreamReadUIntBase128(TStream& stream);

// LONGDATETIME <-> TDateTime: 1904-01-01 is day 1462. A count of seconds of 0 or less, or after
// 9999-12-31 23:59:59, gives 1904-01-01.
TDateTime LongDateTimeToDateTime(int64_t seconds);
// Seconds from 1904-01-01 to d, rounded to the nearest second (ties to even), clamped to 64 bits.
int64_t DateTimeToLongDateTime(TDateTime d);

// ---------------------------------------------------------------------------------------------------
// Tags, PANOSE and strings

// Four bytes as a tag of four characters.
TTag StreamReadTag(TStream& stream);
// The four characters of NormalizeTag (t): a shorter tag gets trailing blanks.
void StreamWriteTag(TStream& stream, const TTag& t);

TPanose StreamReadPanose(TStream& stream);
void StreamWritePanose(TStream& stream, const TPanose& panose);

// A length byte and that many single-byte characters (the glyph names of a version 2 post table).
std::string StreamReadShortAnsiString(TStream& stream);
// Raises FontException for a string of more than 255 bytes.
void StreamWriteShortAnsiString(TStream& stream, std::string_view s);
// count bytes (none when count <= 0) from the ANSI code page (Windows-1252) as text.
std::u16string StreamReadAnsiChars(TStream& stream, int32_t count);
// The text in the ANSI code page, no length.
void StreamWriteAnsiChars(TStream& stream, std::u16string_view s);

// byteLength div 2 big-endian UTF-16 code units (none when byteLength <= 1).
std::u16string StreamReadUnicodeCharsBigEndian(TStream& stream, int32_t byteLength);
// Every code unit big-endian, no length.
void StreamWriteUnicodeCharsBigEndian(TStream& stream, std::u16string_view s);
// A uint16 byte length, then the code units.
std::u16string StreamReadUnicodeStringBigEndian(TStream& stream);
// A text of more than 32767 code units (the byte length is 16 bits) is cut to 32767, or to 32766 when
// unit 32767 would be the first half of a surrogate pair.
void StreamWriteUnicodeStringBigEndian(TStream& stream, std::u16string_view s);

// ---------------------------------------------------------------------------------------------------
// Layout helpers

// Only the low byte of n counts; above 1, writes zero bytes up to the next multiple of it.
void WriteAlignmentPadding(TStream& stream, int32_t n);
// Appends zero bytes at the stream's end until its size is a multiple of n; the stream is left at its
// end. Raises FontException for n of 0 or less (no size is a multiple of it).
void PadStreamToMultiple(TStream& stream, int32_t n);
// The sum modulo 2^32 of the length div 4 uint32 values at start; the stream is left after the last one.
// Raises EReadError when the stream does not hold them.
uint32_t CalcStreamChecksum(TStream& stream, int64_t start, int64_t length);
// All 0 for n <= 0; else, p the largest power of two <= n: unitSize * p, log2 p, unitSize * (n - p).
// Raises FontException when a value does not fit 16 bits.
TBinarySearchHeader CalcBinarySearchHeader(int32_t n, int32_t unitSize);

// ---------------------------------------------------------------------------------------------------
// Range tests and clamps for values that enter font fields

inline uint16_t ClampToUInt16(int64_t v) {
    return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}
inline int16_t ClampToInt16(int64_t v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}
inline bool IsInt8(int64_t v) {
    return v >= -128 && v <= 127;
}
inline bool IsInt16(int64_t v) {
    return v >= -32768 && v <= 32767;
}
inline bool IsUInt16(int64_t v) {
    return v >= 0 && v <= 65535;
}
inline bool IsUInt32(int64_t v) {
    return v >= 0 && v <= 4294967295LL;
}
// round(x * 16384), ties to even, lies in -32768 ... 32767 (a composite scale fits F2DOT14).
inline bool FitsF2Dot14(double x) {
    double r = RoundHalfEvenToDouble(x * 16384.0);
    return r >= -32768.0 && r <= 32767.0;
}

// ---------------------------------------------------------------------------------------------------
// Project streams: little-endian numbers, raw IEEE 754 doubles and singles

// 0 is False, any other byte True; True is written as 1.
inline bool StreamReadBoolean(TStream& stream) {
    return fds_detail::ReadLE<1>(stream, u"Boolean") != 0;
}
inline void StreamWriteBoolean(TStream& stream, bool value) {
    fds_detail::WriteLE<1>(stream, value ? 1 : 0);
}

inline int16_t StreamReadSmallInt(TStream& stream) {
    return static_cast<int16_t>(static_cast<uint16_t>(fds_detail::ReadLE<2>(stream, u"SmallInt")));
}
inline uint16_t StreamReadWord(TStream& stream) {
    return static_cast<uint16_t>(fds_detail::ReadLE<2>(stream, u"Word"));
}
inline void StreamWriteSmallInt(TStream& stream, int16_t value) {
    fds_detail::WriteLE<2>(stream, static_cast<uint16_t>(value));
}
inline void StreamWriteWord(TStream& stream, uint16_t value) {
    fds_detail::WriteLE<2>(stream, value);
}

inline int32_t StreamReadInteger(TStream& stream) {
    return static_cast<int32_t>(static_cast<uint32_t>(fds_detail::ReadLE<4>(stream, u"Integer")));
}
inline int32_t StreamReadLongInt(TStream& stream) {
    return StreamReadInteger(stream);
}
inline uint32_t StreamReadLongWord(TStream& stream) {
    return static_cast<uint32_t>(fds_detail::ReadLE<4>(stream, u"LongWord"));
}
inline void StreamWriteInteger(TStream& stream, int32_t value) {
    fds_detail::WriteLE<4>(stream, static_cast<uint32_t>(value));
}
inline void StreamWriteLongInt(TStream& stream, int32_t value) {
    StreamWriteInteger(stream, value);
}
inline void StreamWriteLongWord(TStream& stream, uint32_t value) {
    fds_detail::WriteLE<4>(stream, value);
}

inline int64_t StreamReadInt64(TStream& stream) {
    return static_cast<int64_t>(fds_detail::ReadLE<8>(stream, u"Int64"));
}
inline void StreamWriteInt64(TStream& stream, int64_t value) {
    fds_detail::WriteLE<8>(stream, static_cast<uint64_t>(value));
}

inline float StreamReadSingle(TStream& stream) {
    return std::bit_cast<float>(static_cast<uint32_t>(fds_detail::ReadLE<4>(stream, u"Single")));
}
inline void StreamWriteSingle(TStream& stream, float value) {
    fds_detail::WriteLE<4>(stream, std::bit_cast<uint32_t>(value));
}
inline double StreamReadDouble(TStream& stream) {
    return std::bit_cast<double>(fds_detail::ReadLE<8>(stream, u"Double"));
}
inline void StreamWriteDouble(TStream& stream, double value) {
    fds_detail::WriteLE<8>(stream, std::bit_cast<uint64_t>(value));
}

// X then Y.
TCoordinatePoint ReadCoordinatePoint(TStream& stream);
void WriteCoordinatePoint(TStream& stream, const TCoordinatePoint& p);
// Left, Top, Right, Bottom.
TDoubleRect ReadDoubleRect(TStream& stream);
// The nine elements in row order.
TCM ReadMatrix(TStream& stream);
void WriteMatrix(TStream& stream, const TCM& m);

// A 32-bit count of UTF-16 code units, then the code units; a count of 0 or less is the empty text.
// Raises EReadError when the stream holds fewer than 2 * count bytes.
std::u16string StreamReadUnicodeString(TStream& stream);
void StreamWriteUnicodeString(TStream& stream, std::u16string_view s);

// A big-endian 32-bit byte count, then the bytes, copied in pieces of at most 1 MiB. The reader empties
// the target first and raises EReadError when the stream holds fewer bytes than the count; the writer
// writes the whole source from its beginning, whatever its position, and raises EWriteError for a block
// of 2 GiB or more.
void ReadMemoryStreamBlock(TStream& stream, TMemoryStream& target);
void WriteMemoryStreamBlock(TStream& stream, TMemoryStream& source);
// The sizes and the bytes are equal.
bool SameMemoryStreams(const TMemoryStream& a, const TMemoryStream& b);

// Local time <-> UTC by the system time zone (daylight saving time as at t), in whole seconds of offset.
TDateTime LocalTimeToUniversal(TDateTime t);
TDateTime UniversalTimeToLocal(TDateTime t);

} // namespace qm
