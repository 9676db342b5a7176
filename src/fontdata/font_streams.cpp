/*
 * Reads and writes the basic values of font tables (offsets, variable-length integers, dates,
 * tags, counted strings) and of project streams (points, matrices, text, memory blocks) on a
 * TStream. The functions work at the stream's current position and move it forward, so fields must
 * be read in the order they were written; the checksum function seeks by itself. Large counts are
 * checked against the bytes left before a buffer is sized for them. Writers test a length or value
 * against its field before the first byte goes out, so a refused value leaves the stream
 * unchanged.
 */
#include "fontdata/font_streams.h"

#include "rtl/strings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace qm {

namespace {

constexpr int64_t kFdsCopyChunk = 1 << 20;
// Must stay a multiple of 4: the checksum loop takes whole 32-bit words from each chunk, and a
// word split between two chunks would be read past the end of the buffer.
constexpr int64_t kFdsChecksumChunk = 1 << 16;
// 9999-12-31 23:59:59 in seconds since 1904-01-01.
constexpr int64_t kFdsLastLongDateTime = 255485145599LL;
// 1904-01-01, the zero point of LONGDATETIME, as a TDateTime: days counted from 1899-12-30.
constexpr double kFdsDay1904 = 1462.0;
constexpr double kFdsSecondsPerDay = 86400.0;

std::u16string FdsNum(int64_t v) {
    return IntToStr(v);
}

// A negative available count is reported as 0 bytes left.
[[noreturn]] void FdsRaiseReadError(const char16_t* what, int64_t needed, int64_t available) {
    throw EReadError(std::u16string(SReadError) + u": " + what + u" needs " + FdsNum(needed) +
                     (needed == 1 ? u" byte, " : u" bytes, ") + FdsNum(available < 0 ? 0 : available) +
                     u" left");
}

// Throws unless the stream holds count more bytes; used before anything is allocated for a count read
// from the stream.
void FdsRequireRemaining(TStream& stream, int64_t count, const char16_t* what) {
    int64_t remaining = stream.Remaining();
    if (count > remaining) {
        FdsRaiseReadError(what, count, remaining);
    }
}

// Limits a field width to 1..4 bytes: 0 gives 1 and 7 gives 4. Reading and writing offsets both go
// through here, so an out-of-range size still selects the same width on both sides.
int32_t FdsOffsetSize(int32_t size) {
    return size < 2 ? 1 : (size > 4 ? 4 : size);
}

// Counts in UTF-16 code units, not bytes. Zero or a negative count gives an empty string and
// leaves the stream where it is.
std::u16string FdsReadUnicodeBE(TStream& stream, int64_t units, const char16_t* what) {
    std::u16string result;
    if (units <= 0) {
        return result;
    }
    FdsRequireRemaining(stream, units * 2, what);
    std::vector<uint8_t> bytes(static_cast<size_t>(units * 2));
    fds_detail::ReadExact(stream, bytes.data(), units * 2, what);
    result.resize(static_cast<size_t>(units));
    for (size_t i = 0; i < result.size(); ++i) {
        // Built from single bytes, so the result does not depend on the host's byte order: 0x20
        // 0xAC becomes 0x20AC.
        result[i] = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Exceptions

void RaiseFontException(std::u16string_view message, std::source_location where) {
    throw FontException(std::u16string(message), where);
}

void RaiseFontExceptionFmt(std::u16string_view format, std::initializer_list<TVarRec> args,
                           std::source_location where) {
    throw FontException(Format(format, args), where);
}

// ---------------------------------------------------------------------------------------------------
// Slow paths of the inline readers

namespace fds_detail {

// One Read may deliver fewer bytes than asked, so the loop goes on until count is reached. A
// result of 0 or less before that is an error, and the bytes already read stay consumed.
void ReadExactSlow(TStream& stream, void* buffer, int64_t count, const char16_t* what) {
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        int64_t n = stream.Read(p + done, count - done);
        if (n <= 0) {
            // done is what the stream still held when the call began, so asking for 4 bytes where
            // 2 exist reports "needs 4 bytes, 2 bytes left" in substance.
            FdsRaiseReadError(what, count, done);
        }
        done += n;
    }
}

// Reads byte by byte to tell a clean end of the stream, which gives 0, from a value cut in half,
// which throws.
uint16_t ReadUInt16BESlow(TStream& stream) {
    uint8_t b[2];
    if (stream.Read(b, 1) <= 0) {
        // The end of the stream reads as 0; callers check table lengths before they read.
        return 0;
    }
    if (stream.Read(b + 1, 1) <= 0) {
        FdsRaiseReadError(u"uint16", 2, 1);
    }
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

} // namespace fds_detail

// Expects a value that is already scaled. The rounded number must lie in -32768..32767, since the
// cast keeps only 16 bits.
int16_t DoubleToF2Dot14Slow(double scaled) {
    return static_cast<int16_t>(RoundToInt(scaled));
}

// ---------------------------------------------------------------------------------------------------
// Offsets

uint32_t StreamReadUIntOfSize(TStream& stream, int32_t size) {
    switch (FdsOffsetSize(size)) {
    case 1:
        return static_cast<uint32_t>(fds_detail::ReadBE<1>(stream, u"offset"));
    case 2:
        return static_cast<uint32_t>(fds_detail::ReadBE<2>(stream, u"offset"));
    case 3:
        return static_cast<uint32_t>(fds_detail::ReadBE<3>(stream, u"offset"));
    default:
        return static_cast<uint32_t>(fds_detail::ReadBE<4>(stream, u"offset"));
    }
}

// Writes the low n bytes, most significant first, after checking that nothing is lost. The value
// 300 with size 1 throws because 300 >> 8 is 1; with size 2 it is written as 01 2C.
void WriteOffsetBE(TStream& stream, uint32_t value, int32_t size) {
    int32_t n = FdsOffsetSize(size);
    // The n < 4 test must come first: shifting a 32-bit value by 32 is undefined, and four bytes
    // hold any uint32_t anyway.
    if (n < 4 && value >> (8 * n) != 0) {
        throw FontException(u"Offset value " + FdsNum(value) + u" does not fit in " + FdsNum(n) + u" bytes");
    }
    switch (n) {
    case 1:
        fds_detail::WriteBE<1>(stream, value);
        break;
    case 2:
        fds_detail::WriteBE<2>(stream, value);
        break;
    case 3:
        fds_detail::WriteBE<3>(stream, value);
        break;
    default:
        fds_detail::WriteBE<4>(stream, value);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// UIntBase128

void StreamWriteUIntBase128(TStream& stream, uint32_t value) {
    uint8_t b[5];
    int n = 1;
    // Finds the fewest 7-bit groups that hold the value; 0 still takes one byte. For 300, 300 >> 7
    // is 2 and 300 >> 14 is 0, so n ends at 2. The limit of 5 also keeps the shift below 32.
    while (n < 5 && (value >> (7 * n)) != 0) {
        ++n;
    }
    // Groups go out from the most significant down, with the top bit set on all but the last: 300
    // = 2 * 128 + 44 becomes 82 2C.
    for (int i = 0; i < n; ++i) {
        uint8_t group = static_cast<uint8_t>((value >> (7 * (n - 1 - i))) & 0x7F);
        b[i] = static_cast<uint8_t>(i + 1 < n ? group | 0x80 : group);
    }
    stream.WriteBuffer(b, n);
}

// Shifts in 7 bits per byte until a byte without the top bit ends the number: 82 2C gives 2, then
// 2 * 128 + 44 = 300.
uint32_t StreamReadUIntBase128(TStream& stream) {
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t code = ReadUInt8(stream);
        // A leading zero group would give the same value a second, longer form.
        if (i == 0 && code == 0x80) {
            throw Exception(u"Invalid UintBase128-encoded");
        }
        // The next shift by 7 would push bits out of 32 once the value reaches 2^25, so such a
        // number is refused instead of being cut.
        if (value >= 0x02000000u) {
            throw Exception(u"Invalid UintBase128-encoded");
        }
        value = (value << 7) | (code & 0x7Fu);
        if ((code & 0x80) == 0) {
            return value;
        }
    }
    // Reached when the fifth byte still announces another one.
    throw Exception(u"Invalid UintBase128-encoded");
}

// ---------------------------------------------------------------------------------------------------
// LONGDATETIME

TDateTime LongDateTimeToDateTime(int64_t seconds) {
    // Zero, negative and too late values all become 1904-01-01, so the result stays within the
    // years 1904 to 9999.
    if (seconds <= 0 || seconds > kFdsLastLongDateTime) {
        return kFdsDay1904;
    }
    // 86400 seconds give 1 + 1462 = 1463, which is 1904-01-02.
    return static_cast<double>(seconds) / kFdsSecondsPerDay + kFdsDay1904;
}

// Unlike the other direction, this accepts dates before 1904 and returns negative seconds for
// them.
int64_t DateTimeToLongDateTime(TDateTime d) {
    // A second is not an exact fraction of a day in binary, so the product can land just below a
    // whole number; a plain cast would then lose a second.
    double s = fds_detail::RoundHalfEven((d - kFdsDay1904) * kFdsSecondsPerDay);
    // Only NaN differs from itself. It has to be caught here because converting it to an integer
    // is undefined, as it is for the out-of-range values handled below.
    if (!(s == s)) {
        return 0;
    }
    // 2^63 is exactly representable; every double below it converts.
    if (s >= 9223372036854775808.0) {
        return INT64_MAX;
    }
    if (s <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(s);
}

// ---------------------------------------------------------------------------------------------------
// Tags, PANOSE and strings

TTag StreamReadTag(TStream& stream) {
    TTag t;
    fds_detail::ReadExact(stream, t.Chars, 4, u"tag");
    t.Length = 4;
    return t;
}

void StreamWriteTag(TStream& stream, const TTag& t) {
    // The field is four bytes wide whatever tag is passed, so the bytes come from the normalized
    // copy and not from t.
    TTag n = NormalizeTag(t);
    stream.WriteBuffer(n.Chars, 4);
}

TPanose StreamReadPanose(TStream& stream) {
    uint8_t b[10];
    fds_detail::ReadExact(stream, b, 10, u"PANOSE");
    // Filled by position, so the member order of TPanose must match the order in which
    // StreamWritePanose lists the fields.
    return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9]};
}

void StreamWritePanose(TStream& stream, const TPanose& p) {
    const uint8_t b[10] = {p.FamilyType,      p.SerifStyle, p.Weight,     p.Proportion, p.Contrast,
                           p.StrokeVariation, p.ArmStyle,   p.Letterform, p.Midline,    p.XHeight};
    stream.WriteBuffer(b, 10);
}

// The length byte limits the buffer to 255 bytes, so it is allocated without first checking what
// the stream still holds.
std::string StreamReadShortAnsiString(TStream& stream) {
    uint8_t n = ReadUInt8(stream);
    std::string s(n, '\0');
    fds_detail::ReadExact(stream, s.data(), n, u"counted byte string");
    return s;
}

void StreamWriteShortAnsiString(TStream& stream, std::string_view s) {
    // The length must fit one byte; 256 would be stored as 0 and the text after it would be taken
    // for the next field.
    if (s.size() > 255) {
        throw FontException(u"A counted byte string holds at most 255 bytes, not " +
                            FdsNum(static_cast<int64_t>(s.size())));
    }
    WriteUInt8(stream, static_cast<uint8_t>(s.size()));
    stream.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
}

// count is a number of bytes in the stream, not of characters in the result.
std::u16string StreamReadAnsiChars(TStream& stream, int32_t count) {
    if (count <= 0) {
        return {};
    }
    FdsRequireRemaining(stream, count, u"ANSI text");
    std::string bytes(static_cast<size_t>(count), '\0');
    fds_detail::ReadExact(stream, bytes.data(), count, u"ANSI text");
    return AnsiToUnicode(bytes);
}

// Writes no length. A caller that stores one needs the size of the converted bytes, which need not
// equal s.size().
void StreamWriteAnsiChars(TStream& stream, std::u16string_view s) {
    std::string bytes = UnicodeToAnsi(s);
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// An odd length is rounded down: 7 bytes give 3 code units, and the seventh byte stays unread.
std::u16string StreamReadUnicodeCharsBigEndian(TStream& stream, int32_t byteLength) {
    return FdsReadUnicodeBE(stream, byteLength / 2, u"UTF-16BE text");
}

void StreamWriteUnicodeCharsBigEndian(TStream& stream, std::u16string_view s) {
    if (s.empty()) {
        return;
    }
    std::vector<uint8_t> bytes(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(s[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(s[i]);
    }
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::u16string StreamReadUnicodeStringBigEndian(TStream& stream) {
    // The prefix counts bytes, so it is twice the number of code units.
    uint16_t byteLength = ReadUInt16BE(stream);
    return StreamReadUnicodeCharsBigEndian(stream, byteLength);
}

void StreamWriteUnicodeStringBigEndian(TStream& stream, std::u16string_view s) {
    // 32767 units make 65534 bytes, the largest even length that fits the 16-bit prefix; 32768
    // units would wrap to 0.
    if (s.size() > 32767) {
        throw FontException(u"A UTF-16BE string holds at most 32767 code units, not " +
                            FdsNum(static_cast<int64_t>(s.size())));
    }
    WriteUInt16BE(stream, static_cast<uint16_t>(2 * s.size()));
    StreamWriteUnicodeCharsBigEndian(stream, s);
}

// ---------------------------------------------------------------------------------------------------
// Layout helpers

void WriteAlignmentPadding(TStream& stream, int32_t n) {
    // Only the low byte of n counts. That keeps the unit at 255 or less and the padding, at most
    // 254 bytes, within the zeros array.
    int64_t unit = static_cast<uint8_t>(n);
    if (unit <= 1) {
        return;
    }
    // Alignment is measured from the start of the stream, not of a table: at position 10 with unit
    // 4 the rest is 2, and two zeros bring it to 12.
    int64_t rest = stream.Position() % unit;
    if (rest <= 0) {
        return;
    }
    static constexpr uint8_t zeros[255] = {};
    stream.WriteBuffer(zeros, unit - rest);
}

// Sums big-endian 32-bit words and leaves the stream behind the last one. A tail of 1 to 3 bytes
// is left out, so length 10 covers 8 bytes; for the tail to count, the length must include its
// padding.
uint32_t CalcStreamChecksum(TStream& stream, int64_t start, int64_t length) {
    int64_t bytes = length > 0 ? length / 4 * 4 : 0;
    int64_t size = stream.Size();
    // Comparing with size - start, after start is known to lie inside the stream, avoids the
    // overflow that start + bytes could cause.
    if (start < 0 || start > size || bytes > size - start) {
        FdsRaiseReadError(u"checksum range", bytes, start < 0 || start > size ? 0 : size - start);
    }
    stream.SetPosition(start);
    uint32_t sum = 0;
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(bytes, kFdsChecksumChunk)));
    while (bytes > 0) {
        int64_t n = std::min(bytes, kFdsChecksumChunk);
        fds_detail::ReadExact(stream, chunk.data(), n, u"checksum range");
        for (int64_t i = 0; i < n; i += 4) {
            // Unsigned addition wraps modulo 2^32, which is how the checksum is defined.
            sum += static_cast<uint32_t>(fds_detail::LoadBE<4>(chunk.data() + i));
        }
        bytes -= n;
    }
    return sum;
}

// Takes the largest power of two p not above n. For 10 entries of 16 bytes p is 8, giving a search
// range of 128, an entry selector of 3 and a range shift of (10 - 8) * 16 = 32. No entries give a
// default header.
TBinarySearchHeader CalcBinarySearchHeader(int32_t n, int32_t unitSize) {
    if (n <= 0) {
        return {};
    }
    int64_t p = 1;
    int32_t log2p = 0;
    while (p * 2 <= n) {
        p *= 2;
        ++log2p;
    }
    int64_t searchRange = int64_t(unitSize) * p;
    int64_t rangeShift = int64_t(unitSize) * (n - p);
    // 4096 entries of 16 bytes already need 65536 and throw.
    if (!IsUInt16(searchRange) || !IsUInt16(rangeShift)) {
        throw FontException(u"Binary search header of " + FdsNum(n) + u" entries of " + FdsNum(unitSize) +
                            u" bytes does not fit 16 bits");
    }
    return {static_cast<uint16_t>(searchRange), static_cast<uint16_t>(log2p),
            static_cast<uint16_t>(rangeShift)};
}

// ---------------------------------------------------------------------------------------------------
// Project streams

TCoordinatePoint ReadCoordinatePoint(TStream& stream) {
    TCoordinatePoint p;
    p.X = StreamReadDouble(stream);
    p.Y = StreamReadDouble(stream);
    return p;
}

void WriteCoordinatePoint(TStream& stream, const TCoordinatePoint& p) {
    StreamWriteDouble(stream, p.X);
    StreamWriteDouble(stream, p.Y);
}

TDoubleRect ReadDoubleRect(TStream& stream) {
    TDoubleRect r;
    r.Left = StreamReadDouble(stream);
    r.Top = StreamReadDouble(stream);
    r.Right = StreamReadDouble(stream);
    r.Bottom = StreamReadDouble(stream);
    return r;
}

TCM ReadMatrix(TStream& stream) {
    TCM m;
    // The array carries no count in the stream, so its fixed size and element order are part of
    // the format shared with WriteMatrix.
    for (double& e : m.m) {
        e = StreamReadDouble(stream);
    }
    return m;
}

void WriteMatrix(TStream& stream, const TCM& m) {
    for (double e : m.m) {
        StreamWriteDouble(stream, e);
    }
}

std::u16string StreamReadUnicodeString(TStream& stream) {
    int32_t count = StreamReadInteger(stream);
    std::u16string s;
    if (count <= 0) {
        return s;
    }
    // Widened before doubling, since a count above 2^30 would overflow 32 bits.
    int64_t bytes = int64_t(count) * 2;
    FdsRequireRemaining(stream, bytes, u"text");
    s.resize(static_cast<size_t>(count));
    fds_detail::ReadExact(stream, s.data(), bytes, u"text");
    // The text is stored little-endian and read straight into the string; other hosts swap each
    // unit afterwards.
    if constexpr (std::endian::native != std::endian::little) {
        for (char16_t& c : s) {
            c = static_cast<char16_t>((c >> 8) | (c << 8));
        }
    }
    return s;
}

void StreamWriteUnicodeString(TStream& stream, std::u16string_view s) {
    if (s.size() > static_cast<size_t>(INT32_MAX)) {
        throw EWriteError(u"A text of " + FdsNum(static_cast<int64_t>(s.size())) +
                          u" code units is too long for a project stream");
    }
    StreamWriteInteger(stream, static_cast<int32_t>(s.size()));
    if (s.empty()) {
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        stream.WriteBuffer(s.data(), static_cast<int64_t>(s.size() * 2));
    } else {
        for (char16_t c : s) {
            StreamWriteWord(stream, c);
        }
    }
}

// The target is emptied first, so it does not keep its old content when the length is 0 or is
// refused.
void ReadMemoryStreamBlock(TStream& stream, TMemoryStream& target) {
    target.Clear();
    uint32_t count = StreamReadULongBigEndian(stream);
    if (count == 0) {
        return;
    }
    // The same upper limit that WriteMemoryStreamBlock puts on a block.
    if (count > static_cast<uint32_t>(INT32_MAX)) {
        FdsRaiseReadError(u"memory block", count, stream.Remaining());
    }
    FdsRequireRemaining(stream, count, u"memory block");
    target.CopyFrom(stream, count);
}

void WriteMemoryStreamBlock(TStream& stream, TMemoryStream& source) {
    int64_t size = source.Size();
    if (size > INT32_MAX) {
        throw EWriteError(u"A memory block of " + FdsNum(size) + u" bytes is too large for a project stream");
    }
    StreamWriteULongBigEndian(stream, static_cast<uint32_t>(size));
    // Takes the bytes from the start of the memory, so the source's current position does not
    // matter.
    const uint8_t* data = source.Memory();
    for (int64_t done = 0; done < size; done += kFdsCopyChunk) {
        stream.WriteBuffer(data + done, std::min(size - done, kFdsCopyChunk));
    }
}

bool SameMemoryStreams(const TMemoryStream& a, const TMemoryStream& b) {
    // Size() is not a const member, hence the casts.
    int64_t size = const_cast<TMemoryStream&>(a).Size();
    if (size != const_cast<TMemoryStream&>(b).Size()) {
        return false;
    }
    // Empty streams are equal without calling memcmp, which must not be given a null pointer even
    // for zero bytes.
    return size == 0 || std::memcmp(a.Memory(), b.Memory(), static_cast<size_t>(size)) == 0;
}

// ---------------------------------------------------------------------------------------------------
// Local time and UTC

// The runtime's conversions already follow the TZ zone with whole-second offsets, and they know the
// TDateTime form of days before 1899-12-30.
TDateTime LocalTimeToUniversal(TDateTime t) {
    return LocalToUniversal(t);
}

TDateTime UniversalTimeToLocal(TDateTime t) {
    return UniversalToLocal(t);
}

} // namespace qm
