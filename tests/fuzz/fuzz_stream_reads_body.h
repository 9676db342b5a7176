// One fuzz input through the counted and typed stream reads: the little-endian strings and string lists
// of the plain stream helpers, and the font-stream and project-stream values (strings of every form,
// counted byte strings, memory blocks, UIntBase128, 255UInt16, offsets of 1 to 4 bytes, tags, PANOSE,
// matrices, the checksum range and the localised name records).
//
// Input: byte 0 bit 0 picks the stream (clear: a memory stream, set: a stream of the general kind, so
// that the slow paths read); then, until the stream ends, one byte choosing the read (its value modulo
// the number of reads; the rest of the byte is the size of an offset) and the bytes of the value.
//
// Each value read is written back with the matching writer, and that form must read back to a value
// that writes the same bytes again. Where the stored form was the writer's own (no negative count, no
// odd UTF-16 byte length, no second encoding of a 255UInt16), the written bytes must equal the bytes
// read. A finding is a broken round trip or an exception other than EReadError and the UIntBase128
// reader's "Invalid UintBase128-encoded".
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "rtl/string_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace stream_reads {

using TBytes = std::span<const uint8_t>;

inline int32_t LoadLE32(TBytes b, size_t at) {
    return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                uint32_t(b[at + 3]) << 24);
}

// A count, then that many strings, each a count and two bytes a unit: written as read when no count
// is negative.
inline bool NoNegativeCounts(TBytes b, size_t at, int32_t items, bool withLanguage, bool withNameId) {
    for (int32_t i = 0; i < items; ++i) {
        at += (withLanguage ? 4 : 0) + (withNameId ? 4 : 0);
        const int32_t units = LoadLE32(b, at);
        if (units < 0) {
            return false;
        }
        at += 4 + 2 * static_cast<size_t>(units);
    }
    return true;
}

inline bool ListWrittenAsRead(TBytes b, bool withLanguage, bool withNameId) {
    const int32_t count = LoadLE32(b, 0);
    return count >= 0 && NoNegativeCounts(b, 4, count, withLanguage, withNameId);
}

struct TRead {
    const char* Name;
    // Reads one value from in and writes it to out.
    void (*Copy)(TStream& in, TStream& out, int32_t offsetSize);
    // Whether the writer gives back exactly the bytes read; null: always.
    bool (*WrittenAsRead)(TBytes read);
};

inline const TRead kReads[] = {
    {"Int32", [](TStream& in, TStream& out, int32_t) { WriteInt32ToStream(out, ReadInt32FromStream(in)); },
     nullptr},
    {"UnicodeString",
     [](TStream& in, TStream& out, int32_t) {
         WriteUnicodeStringToStream(out, ReadUnicodeStringFromStream(in));
     },
     [](TBytes b) { return LoadLE32(b, 0) >= 0; }},
    {"StringList",
     [](TStream& in, TStream& out, int32_t) {
         TStringList list;
         ReadStringListFromStream(list, in);
         WriteStringListToStream(list, out);
     },
     [](TBytes b) { return ListWrittenAsRead(b, false, false); }},
    {"ProjectUnicodeString",
     [](TStream& in, TStream& out, int32_t) { StreamWriteUnicodeString(out, StreamReadUnicodeString(in)); },
     [](TBytes b) { return LoadLE32(b, 0) >= 0; }},
    {"UnicodeStringBigEndian",
     [](TStream& in, TStream& out, int32_t) {
         StreamWriteUnicodeStringBigEndian(out, StreamReadUnicodeStringBigEndian(in));
     },
     [](TBytes b) { return b.size() >= 2 && (b[1] & 1) == 0; }},
    {"UnicodeCharsBigEndian",
     [](TStream& in, TStream& out, int32_t) {
         const int32_t byteLength = ReadInt32FromStream(in);
         WriteInt32ToStream(out, byteLength);
         StreamWriteUnicodeCharsBigEndian(out, StreamReadUnicodeCharsBigEndian(in, byteLength));
     },
     nullptr},
    {"AnsiChars",
     [](TStream& in, TStream& out, int32_t) {
         const int32_t count = ReadInt32FromStream(in);
         WriteInt32ToStream(out, count);
         StreamWriteAnsiChars(out, StreamReadAnsiChars(in, count));
     },
     nullptr},
    {"ShortAnsiString",
     [](TStream& in, TStream& out, int32_t) {
         StreamWriteShortAnsiString(out, StreamReadShortAnsiString(in));
     },
     nullptr},
    {"MemoryStreamBlock",
     [](TStream& in, TStream& out, int32_t) {
         TMemoryStream block;
         ReadMemoryStreamBlock(in, block);
         WriteMemoryStreamBlock(out, block);
     },
     nullptr},
    {"UIntBase128",
     [](TStream& in, TStream& out, int32_t) { StreamWriteUIntBase128(out, StreamReadUIntBase128(in)); },
     nullptr},
    {"255UInt16", [](TStream& in, TStream& out, int32_t) { Write255UInt16(out, StreamRead255UInt16(in)); },
     [](TBytes b) {
         const uint16_t value = b[0] == 253 && b.size() == 3 ? uint16_t(b[1] << 8 | b[2]) : 0;
         return !(b[0] == 254 && b.size() == 2 && b[1] <= 2) && !(b[0] == 253 && value < 762);
     }},
    {"UIntOfSize",
     [](TStream& in, TStream& out, int32_t size) {
         WriteOffsetBE(out, StreamReadUIntOfSize(in, size), size);
     },
     nullptr},
    {"UInt16BE", [](TStream& in, TStream& out, int32_t) { WriteUInt16BE(out, ReadUInt16BE(in)); },
     [](TBytes b) { return !b.empty(); }},
    {"UInt24BE",
     [](TStream& in, TStream& out, int32_t) {
         StreamWriteUInt24BigEndian(out, StreamReadUInt24BigEndian(in));
     },
     nullptr},
    {"Int64BE",
     [](TStream& in, TStream& out, int32_t) { StreamWriteInt64BigEndian(out, StreamReadInt64BigEndian(in)); },
     nullptr},
    {"Tag", [](TStream& in, TStream& out, int32_t) { StreamWriteTag(out, StreamReadTag(in)); }, nullptr},
    {"Panose", [](TStream& in, TStream& out, int32_t) { StreamWritePanose(out, StreamReadPanose(in)); },
     nullptr},
    {"Single", [](TStream& in, TStream& out, int32_t) { StreamWriteSingle(out, StreamReadSingle(in)); },
     nullptr},
    {"CoordinatePoint",
     [](TStream& in, TStream& out, int32_t) { WriteCoordinatePoint(out, ReadCoordinatePoint(in)); }, nullptr},
    {"Matrix", [](TStream& in, TStream& out, int32_t) { WriteMatrix(out, ReadMatrix(in)); }, nullptr},
    {"SingleNameList",
     [](TStream& in, TStream& out, int32_t) {
         TSingleNameList names;
         names.LoadFromStream(in, false);
         names.SaveToStream(out);
     },
     [](TBytes b) { return ListWrittenAsRead(b, true, false); }},
    {"NameInfoList",
     [](TStream& in, TStream& out, int32_t) {
         TNameInfoList names;
         names.LoadFromStream(in);
         names.SaveToStream(out);
     },
     [](TBytes b) { return ListWrittenAsRead(b, true, true); }},
};

inline constexpr size_t kReadCount = std::size(kReads);

// The checksum has no writer: it only has to stay inside the stream. Start and length are relative to
// the stream, as int32 values read from it.
inline void ChecksumRange(TStream& in) {
    const int32_t start = ReadInt32FromStream(in);
    const int32_t length = ReadInt32FromStream(in);
    const int64_t resume = in.Position();
    CalcStreamChecksum(in, start, length);
    in.SetPosition(resume);
}

inline bool DocumentedError(const Exception& e) {
    return FuzzIsExactly<EReadError>(e) ||
           (FuzzIsExactly<Exception>(e) && e.Message() == u"Invalid UintBase128-encoded");
}

inline std::vector<uint8_t> Copied(const TRead& read, TStream& in, int32_t offsetSize) {
    TMemoryStream out;
    read.Copy(in, out, offsetSize);
    return out.ToBytes();
}

// Empty when the value read from the consumed bytes writes as it should (written: the writer's bytes).
inline std::string CheckRoundTrip(const TRead& read, int32_t offsetSize, TBytes consumed,
                                  const std::vector<uint8_t>& written) {
    TMemoryStream again;
    FuzzFillMemoryStream(again, written.data(), written.size());
    std::vector<uint8_t> rewritten;
    try {
        rewritten = Copied(read, again, offsetSize);
    } catch (const std::exception& e) {
        return std::string(read.Name) + ": the written form does not read back: " + FuzzUnexpected(e);
    }
    if (rewritten != written || again.Position() != again.Size()) {
        return std::string(read.Name) + ": the written form reads back to another value";
    }
    const bool asRead = read.WrittenAsRead == nullptr || read.WrittenAsRead(consumed);
    if (asRead && !std::equal(consumed.begin(), consumed.end(), written.begin(), written.end())) {
        return std::string(read.Name) + ": the writer does not give back the bytes read";
    }
    return {};
}

} // namespace stream_reads

inline std::string FuzzStreamReadsInput(const uint8_t* data, size_t size) {
    using namespace stream_reads;
    if (size == 0) {
        return {};
    }
    TFuzzSpanStream span(data + 1, size - 1);
    TMemoryStream memory;
    FuzzFillMemoryStream(memory, data + 1, size - 1);
    TStream& in = (data[0] & 1) != 0 ? static_cast<TStream&>(span) : memory;
    const TBytes bytes(data + 1, size - 1);

    try {
        while (in.Remaining() > 0) {
            const uint8_t choice = ReadUInt8(in);
            const size_t index = choice % (kReadCount + 1);
            if (index == kReadCount) {
                ChecksumRange(in);
                continue;
            }
            const TRead& read = kReads[index];
            const int32_t offsetSize = choice / (kReadCount + 1);
            const int64_t from = in.Position();
            const std::vector<uint8_t> written = Copied(read, in, offsetSize);
            const int64_t to = in.Position();
            if (from < 0 || to < from || to > static_cast<int64_t>(bytes.size())) {
                return std::string(read.Name) + ": the position left the stream";
            }
            std::string finding = CheckRoundTrip(
                read, offsetSize, bytes.subspan(static_cast<size_t>(from), static_cast<size_t>(to - from)),
                written);
            if (!finding.empty()) {
                return finding;
            }
        }
    } catch (const Exception& e) {
        if (!DocumentedError(e)) {
            return FuzzUnexpected(e);
        }
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz
