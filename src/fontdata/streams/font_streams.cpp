/*
 * Reads and writes the primitive values of font files and project streams: offsets, UIntBase128
 * numbers, dates, tags, text, checksums, padding and memory blocks. Most readers have a writer
 * that mirrors them byte for byte, so the two sides of a pair have to change together. Counted
 * reads of text and blocks first check the count against the bytes left, then allocate or copy,
 * and a short stream ends in an exception. Nearly all functions work at the stream's current
 * position and leave it after the bytes they handled; the checksum and the padding to a multiple
 * choose their own position.
 */
#include "fontdata/streams/font_streams.h"

#include "foundation/stream_helpers.h"
#include "rtl/strings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace qm {

// aOffset is whatever position the thrower passes. TRecordLayout::ReadWhole passes the start of
// the record, so the message gives the record's place and the field's name, not the field's own
// offset.
EFontDataEnd::EFontDataEnd(std::u16string_view aField, int64_t aOffset)
    : EReadError(Format(u"Failed to read %s at offset %d", {aField, aOffset})), fField(aField),
      fOffset(aOffset) {}

namespace {

// Blocks are handed to the target stream in pieces of at most 1 MiB.
constexpr int64_t kMemoryBlockCopyChunk = 1 << 20;
// Has to stay a multiple of 4: CalcStreamChecksum sums each chunk in whole 32-bit words, and no
// word may straddle two chunks.
constexpr int64_t kChecksumReadChunk = 1 << 16;
// 9999-12-31 23:59:59 in seconds since 1904-01-01.
constexpr int64_t kLastLongDateTime = 255485145599LL;
// The TDateTime day number of 1904-01-01, counted from 1899-12-30.
constexpr double kLongDateTimeEpochDay = 1462.0;
constexpr double kLongDateTimeSecondsPerDay = 86400.0;

// A size below 2 means 1 byte, above 4 means 4 bytes.
int32_t ClampedOffsetSize(int32_t size) {
    return size < 2 ? 1 : (size > 4 ? 4 : size);
}

// Counts in UTF-16 code units, two bytes each; zero or a negative count gives an empty string and
// reads nothing. The check on the remaining bytes comes before the buffer is allocated, so a count
// larger than the stream raises instead of claiming memory for it.
std::u16string ReadBigEndianUtf16(TStream& stream, int64_t units, const char16_t* what) {
    if (units <= 0) {
        return {};
    }
    RequireRemainingDetailed(stream, units * 2, what);
    std::vector<uint8_t> bytes(static_cast<size_t>(units * 2));
    fds_detail::ReadExact(stream, bytes.data(), units * 2, what);
    return BytesToUtf16(bytes.data(), bytes.size(), true);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Exceptions

void RaiseFontException(std::u16string_view message, std::source_location where) {
    // The location is handed on, so the exception carries the place the caller supplied instead of
    // this line.
    throw FontException(std::u16string(message), where);
}

void RaiseFontExceptionFmt(std::u16string_view format, std::initializer_list<TVarRec> args,
                           std::source_location where) {
    throw FontException(Format(format, args), where);
}

// ---------------------------------------------------------------------------------------------------
// Slow paths of the inline readers

namespace fds_detail {

void ReadExactSlow(TStream& stream, void* buffer, int64_t count, const char16_t* what) {
    ReadExactOrRaiseDetailed(stream, buffer, count, what);
}

// Fetches the two bytes one at a time to tell an exhausted stream, which gives 0, from one that
// ends inside the value, which raises with 1 of 2 bytes read.
uint16_t ReadUInt16BESlow(TStream& stream) {
    uint8_t b[2];
    if (stream.Read(b, 1) <= 0) {
        // The end of the stream reads as 0; callers check table lengths before they read.
        return 0;
    }
    if (stream.Read(b + 1, 1) <= 0) {
        RaiseDetailedReadError(u"uint16", 2, 1);
    }
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

} // namespace fds_detail

// Neither scales nor clamps. The argument must already be in 1/16384 units and within the int16
// range, since the cast keeps only the low 16 bits of the rounded number.
int16_t DoubleToF2Dot14Slow(double scaled) {
    return static_cast<int16_t>(RoundToInt(scaled));
}

// ---------------------------------------------------------------------------------------------------
// Offsets

uint32_t StreamReadUIntOfSize(TStream& stream, int32_t size) {
    // Uses the same clamping as WriteOffsetBE, so both agree on the width for odd sizes: 0 takes
    // one byte and 7 takes four.
    switch (ClampedOffsetSize(size)) {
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

void WriteOffsetBE(TStream& stream, uint32_t value, int32_t size) {
    int32_t n = ClampedOffsetSize(size);
    // Refuses a value whose high bytes would be cut off, before anything is written: 70000 with
    // size 2 leaves 70000 >> 16 = 1 and raises. The n < 4 test must come first, because shifting a
    // 32-bit value by 32 is undefined.
    if (n < 4 && value >> (8 * n) != 0) {
        throw FontException(u"Offset value " + IntToStr(value) + u" does not fit in " + IntToStr(n) +
                            u" bytes");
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
    // Finds the fewest 7-bit groups that hold the value; 0 still takes one. Five groups cover 35
    // bits, and the bound of 5 keeps the shift at 28 or less.
    while (n < 5 && (value >> (7 * n)) != 0) {
        ++n;
    }
    for (int i = 0; i < n; ++i) {
        // The most significant group goes first, and each byte but the last has its high bit set.
        // For 300, n is 2: the groups 2 and 44 are written as 0x82 0x2C.
        uint8_t group = static_cast<uint8_t>((value >> (7 * (n - 1 - i))) & 0x7F);
        b[i] = static_cast<uint8_t>(i + 1 < n ? group | 0x80 : group);
    }
    stream.WriteBuffer(b, n);
}

// Builds the value from groups of 7 bits, high group first: 0x82 0x2C gives 2, then 2 * 128 + 44 =
// 300. A byte without the high bit ends the number.
uint32_t StreamReadUIntBase128(TStream& stream) {
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t code = ReadUInt8(stream);
        // A leading zero group would give the same value a second, longer form.
        if (i == 0 && code == 0x80) {
            throw Exception(u"Invalid UintBase128-encoded");
        }
        // The next step shifts left by 7. From 2^25 on, that would push bits out of the 32-bit
        // value, so the check has to precede the shift.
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
    // Zero, negative and too late values all read as 1904-01-01, so a date before the epoch
    // doesn't survive a round trip, although DateTimeToLongDateTime can return negative seconds.
    // Inside the range, 129600 seconds give 1.5 + 1462 = 1463.5, noon on 1904-01-02.
    if (seconds <= 0 || seconds > kLastLongDateTime) {
        return kLongDateTimeEpochDay;
    }
    return static_cast<double>(seconds) / kLongDateTimeSecondsPerDay + kLongDateTimeEpochDay;
}

int64_t DateTimeToLongDateTime(TDateTime d) {
    double s = RoundHalfEvenToDouble((d - kLongDateTimeEpochDay) * kLongDateTimeSecondsPerDay);
    // Only NaN differs from itself. It is caught here because converting it to an integer is
    // undefined, as it is for values outside int64, which the next two tests saturate.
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
    // The length is always 4, so trailing blanks read from the file stay part of the tag.
    t.Length = 4;
    return t;
}

void StreamWriteTag(TStream& stream, const TTag& t) {
    // A tag shorter than four characters is padded with blanks, so exactly four bytes go out.
    TTag n = NormalizeTag(t);
    stream.WriteBuffer(n.Chars, 4);
}

TPanose StreamReadPanose(TStream& stream) {
    uint8_t b[10];
    fds_detail::ReadExact(stream, b, 10, u"PANOSE");
    // Filled by position: the result is right only while TPanose declares its members in the order
    // in which StreamWritePanose lists them.
    return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9]};
}

void StreamWritePanose(TStream& stream, const TPanose& p) {
    const uint8_t b[10] = {p.FamilyType,      p.SerifStyle, p.Weight,     p.Proportion, p.Contrast,
                           p.StrokeVariation, p.ArmStyle,   p.Letterform, p.Midline,    p.XHeight};
    stream.WriteBuffer(b, 10);
}

std::string StreamReadShortAnsiString(TStream& stream) {
    // The count is a single byte, so the string has 0 to 255 bytes. They are returned as stored,
    // without any conversion.
    uint8_t n = ReadUInt8(stream);
    std::string s(n, '\0');
    fds_detail::ReadExact(stream, s.data(), n, u"counted byte string");
    return s;
}

void StreamWriteShortAnsiString(TStream& stream, std::string_view s) {
    // Checked before the count byte is written, so a string that is too long leaves the stream
    // unchanged instead of storing a truncated count.
    if (s.size() > 255) {
        throw FontException(u"A counted byte string holds at most 255 bytes, not " +
                            IntToStr(static_cast<int64_t>(s.size())));
    }
    WriteUInt8(stream, static_cast<uint8_t>(s.size()));
    stream.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
}

std::u16string StreamReadAnsiChars(TStream& stream, int32_t count) {
    if (count <= 0) {
        return {};
    }
    RequireRemainingDetailed(stream, count, u"ANSI text");
    std::string bytes(static_cast<size_t>(count), '\0');
    fds_detail::ReadExact(stream, bytes.data(), count, u"ANSI text");
    return AnsiToUnicode(bytes);
}

// Writes neither count nor terminator. StreamReadAnsiChars needs the number of converted bytes,
// which has to be recorded elsewhere.
void StreamWriteAnsiChars(TStream& stream, std::u16string_view s) {
    std::string bytes = UnicodeToAnsi(s);
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::u16string StreamReadUnicodeCharsBigEndian(TStream& stream, int32_t byteLength) {
    // An odd length is rounded down to whole code units: 7 bytes give 3 units, and the seventh
    // byte stays unread in the stream.
    return ReadBigEndianUtf16(stream, byteLength / 2, u"UTF-16BE text");
}

void StreamWriteUnicodeCharsBigEndian(TStream& stream, std::u16string_view s) {
    if (s.empty()) {
        return;
    }
    const std::vector<uint8_t> bytes = Utf16ToBytes(s, true);
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::u16string StreamReadUnicodeStringBigEndian(TStream& stream) {
    uint16_t byteLength = ReadUInt16BE(stream);
    return StreamReadUnicodeCharsBigEndian(stream, byteLength);
}

void StreamWriteUnicodeStringBigEndian(TStream& stream, std::u16string_view s) {
    // The 16-bit byte length holds at most 32767 code units: a longer text is cut there, one unit
    // earlier when the cut would split a surrogate pair, so the reader never finds half a character.
    constexpr size_t kMaxUnits = 32767;
    if (s.size() > kMaxUnits) {
        size_t units = kMaxUnits;
        const char16_t last = s[units - 1];
        // Exists because this branch is entered only when s has more than kMaxUnits units.
        const char16_t next = s[units];
        if (last >= 0xD800 && last <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            --units;
        }
        s = s.substr(0, units);
    }
    // The prefix counts bytes, not units. After the cut it is at most 2 * 32767 = 65534, which
    // fits the 16 bits.
    WriteUInt16BE(stream, static_cast<uint16_t>(2 * s.size()));
    StreamWriteUnicodeCharsBigEndian(stream, s);
}

// ---------------------------------------------------------------------------------------------------
// Layout helpers

void WriteAlignmentPadding(TStream& stream, int32_t n) {
    // Only the low 8 bits of n count, so the unit is at most 255 and the padding at most 254
    // bytes, within the zeros array. Units 0 and 1 write nothing.
    int64_t unit = static_cast<uint8_t>(n);
    if (unit <= 1) {
        return;
    }
    // Alignment follows the current position, not the stream's size: at position 10 with unit 4
    // the rest is 2, and two zeros are written.
    int64_t rest = stream.Position() % unit;
    if (rest <= 0) {
        return;
    }
    static constexpr uint8_t zeros[255] = {};
    stream.WriteBuffer(zeros, unit - rest);
}

void PadStreamToMultiple(TStream& stream, int32_t n) {
    if (n <= 0) {
        RaiseFontExceptionFmt(u"Cannot pad a stream to a multiple of %d", {n});
    }
    const int64_t size = stream.Size();
    // The padding belongs after the last byte wherever the stream stood before; the position is
    // left at the end.
    stream.Seek(0, TSeekOrigin::soEnd);
    // The outer modulo turns a full unit into 0 for a size that is already a multiple. With n = 4,
    // size 10 gives (4 - 2) % 4 = 2 and size 12 gives 4 % 4 = 0.
    int64_t missing = (n - size % n) % n;
    static constexpr uint8_t zeros[256] = {};
    while (missing > 0) {
        const int64_t step = std::min<int64_t>(missing, sizeof(zeros));
        stream.WriteBuffer(zeros, step);
        missing -= step;
    }
}

uint32_t CalcStreamChecksum(TStream& stream, int64_t start, int64_t length) {
    // Only whole 32-bit words are summed: a length of 10 covers 8 bytes, and the last 2 don't
    // enter the sum. A negative length counts as 0.
    int64_t bytes = length > 0 ? length / 4 * 4 : 0;
    int64_t size = stream.Size();
    // Written as a subtraction so that start + bytes can't overflow. Once this passes, the
    // in-place loop below stays inside the memory stream's buffer.
    if (start < 0 || start > size || bytes > size - start) {
        RaiseDetailedReadError(u"checksum range", bytes, start < 0 || start > size ? 0 : size - start);
    }
    // Unsigned, so the sum wraps modulo 2^32, as the checksums of font tables are defined.
    uint32_t sum = 0;
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
        // The bytes are at hand: summed in place, and the stream left where reading them would leave it.
        const uint8_t* p = memory->Memory() + start;
        for (int64_t i = 0; i < bytes; i += 4) {
            sum += LoadBigEndian<uint32_t>(p + i);
        }
        stream.SetPosition(start + bytes);
        return sum;
    }
    stream.SetPosition(start);
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(bytes, kChecksumReadChunk)));
    while (bytes > 0) {
        int64_t n = std::min(bytes, kChecksumReadChunk);
        fds_detail::ReadExact(stream, chunk.data(), n, u"checksum range");
        for (int64_t i = 0; i < n; i += 4) {
            sum += LoadBigEndian<uint32_t>(chunk.data() + i);
        }
        bytes -= n;
    }
    return sum;
}

// Computes the searchRange, entrySelector and rangeShift values of font tables. For n = 10 and
// unitSize = 16, the largest power of two not above n is 8, so the result is 128, 3 and (10 - 8) *
// 16 = 32. No entries give an empty header.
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
    // Multiplied in 64 bits, so that a product too large for int32 reaches the 16-bit check below
    // intact.
    int64_t searchRange = int64_t(unitSize) * p;
    int64_t rangeShift = int64_t(unitSize) * (n - p);
    if (!IsUInt16(searchRange) || !IsUInt16(rangeShift)) {
        throw FontException(u"Binary search header of " + IntToStr(n) + u" entries of " + IntToStr(unitSize) +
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
    // The order of these reads is the stored order: left, top, right, bottom.
    r.Left = StreamReadDouble(stream);
    r.Top = StreamReadDouble(stream);
    r.Right = StreamReadDouble(stream);
    r.Bottom = StreamReadDouble(stream);
    return r;
}

TCM ReadMatrix(TStream& stream) {
    TCM m;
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
    return ReadUnicodeStringFromStream(stream, TStreamErrorText::Detailed);
}

void StreamWriteUnicodeString(TStream& stream, std::u16string_view s) {
    WriteUnicodeStringToStream(stream, s, TStreamErrorText::Detailed);
}

void ReadMemoryStreamBlock(TStream& stream, TMemoryStream& target) {
    // Emptied before the count is read, so old content is gone even when the block turns out empty
    // or the read raises.
    target.Clear();
    uint32_t count = StreamReadULongBigEndian(stream);
    if (count == 0) {
        return;
    }
    // The same limit as in WriteMemoryStreamBlock, so every block that one writes has a count
    // accepted here.
    if (count > static_cast<uint32_t>(INT32_MAX)) {
        RaiseDetailedReadError(u"memory block", count, stream.Remaining());
    }
    RequireRemainingDetailed(stream, count, u"memory block");
    target.CopyFrom(stream, count);
}

// Stores the whole source from its first byte, whatever its position, behind a big-endian 32-bit
// count. The size is checked before the count goes out, so a refused block writes nothing.
void WriteMemoryStreamBlock(TStream& stream, TMemoryStream& source) {
    int64_t size = source.Size();
    if (size > INT32_MAX) {
        throw EWriteError(u"A memory block of " + IntToStr(size) +
                          u" bytes is too large for a project stream");
    }
    StreamWriteULongBigEndian(stream, static_cast<uint32_t>(size));
    const uint8_t* data = source.Memory();
    for (int64_t done = 0; done < size; done += kMemoryBlockCopyChunk) {
        stream.WriteBuffer(data + done, std::min(size - done, kMemoryBlockCopyChunk));
    }
}

bool SameMemoryStreams(const TMemoryStream& a, const TMemoryStream& b) {
    // The casts are there because Size() can't be called on a const stream; the contents are only
    // compared.
    int64_t size = const_cast<TMemoryStream&>(a).Size();
    if (size != const_cast<TMemoryStream&>(b).Size()) {
        return false;
    }
    // Two empty streams are equal without a call to memcmp, which must not be given a null pointer
    // even for zero bytes.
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
