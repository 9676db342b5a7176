/*
 * Moves 32-bit integers, UTF-16 texts, string lists and raw bytes between memory and a TStream, in
 * little-endian order on any host. A text is stored as its count of code units and then the units;
 * a list is its count and then its texts, so the list functions build on the text functions, and
 * those on the integer form. Counts read from a stream are checked against the bytes that remain
 * before anything is sized by them. A failed read raises EReadError, either with the plain text or
 * with one naming what was being read, how much it needed and how much was left.
 */
#include "foundation/stream_helpers.h"

#include "foundation/utf8_string_lists.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <bit>
#include <climits>
#include <vector>

namespace qm {

namespace {

[[noreturn]] void RaisePlainReadError() {
    throw EReadError(std::u16string(SReadError));
}

// The bytes are widened to unsigned before shifting, since a top byte of 128 or more would
// otherwise reach the sign bit of an int. FE FF FF FF gives -2.
int32_t LittleEndianInt32(const uint8_t* b) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

} // namespace

void RaiseDetailedReadError(std::u16string_view what, int64_t needed, int64_t available) {
    throw EReadError(std::u16string(SReadError) + u": " + std::u16string(what) + u" needs " +
                     IntToStr(needed) + (needed == 1 ? u" byte, " : u" bytes, ") +
                     IntToStr(available < 0 ? 0 : available) + u" left");
}

// The fallback loop starts again from the first byte, so it relies on a failed ReadDirect leaving
// the position where it was.
void ReadExactOrRaiseDetailed(TStream& stream, void* buffer, int64_t count, std::u16string_view what) {
    if (stream.ReadDirect(buffer, count)) {
        return;
    }
    // Byte by byte where the stream gives less than asked, so the error can say how much there was.
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const int64_t n = stream.Read(p + done, count - done);
        // Without this exit a stream at its end would keep the loop running; done is then exactly
        // the number of bytes that were there.
        if (n <= 0) {
            RaiseDetailedReadError(what, count, done);
        }
        done += n;
    }
}

void RequireRemainingDetailed(TStream& stream, int64_t count, std::u16string_view what) {
    const int64_t remaining = stream.Remaining();
    if (count > remaining) {
        RaiseDetailedReadError(what, count, remaining);
    }
}

// Overwrites bytes at an absolute position and puts the stream back where it stood, also when the
// write raises, so that a caller can go on appending.
int64_t WriteBufferAt(TStream& stream, const void* buffer, int64_t count, int64_t position) {
    const int64_t here = stream.Position();
    stream.Seek(position, TSeekOrigin::soBeginning);
    try {
        stream.WriteBuffer(buffer, count);
    } catch (...) {
        stream.Seek(here, TSeekOrigin::soBeginning);
        throw;
    }
    return stream.Seek(here, TSeekOrigin::soBeginning);
}

void WriteInt32ToStream(TStream& stream, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    stream.WriteBuffer(bytes, 4);
}

int32_t ReadInt32FromStream(TStream& stream) {
    uint8_t b[4];
    stream.ReadBuffer(b, 4);
    return LittleEndianInt32(b);
}

void WriteUnicodeStringToStream(TStream& stream, std::u16string_view text, TStreamErrorText errors) {
    // Checked before the first write, so a refused text leaves no stray length in the stream.
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        if (errors == TStreamErrorText::Detailed) {
            throw EWriteError(u"A text of " + IntToStr(static_cast<int64_t>(text.size())) +
                              u" code units is too long for a project stream");
        }
        throw EWriteError(std::u16string(SWriteError));
    }
    // Counts code units, not bytes or characters: "Ab" becomes 02 00 00 00 41 00 62 00, and a
    // surrogate pair counts as 2.
    WriteInt32ToStream(stream, static_cast<int32_t>(text.size()));
    if (text.empty()) {
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()) * 2);
    } else {
        const std::vector<uint8_t> bytes = Utf16ToBytes(text, false);
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

std::u16string ReadUnicodeStringFromStream(TStream& stream, TStreamErrorText errors) {
    const bool detailed = errors == TStreamErrorText::Detailed;
    // The plain form reads with ReadBuffer, which leaves a memory stream where it was when it fails.
    auto readExact = [&](void* buffer, int64_t count, std::u16string_view what) {
        if (detailed) {
            ReadExactOrRaiseDetailed(stream, buffer, count, what);
        } else {
            stream.ReadBuffer(buffer, count);
        }
    };
    uint8_t lengthBytes[4];
    readExact(lengthBytes, 4, u"Integer");
    const int32_t length = LittleEndianInt32(lengthBytes);
    // A negative length reads as an empty text, just like 0; only the four length bytes are
    // consumed.
    if (length <= 0) {
        return {};
    }
    // Computed in 64 bits, because a length above 1073741823 would overflow 32 bits when doubled.
    const int64_t bytes = static_cast<int64_t>(length) * 2;
    const int64_t remaining = stream.Remaining();
    if (bytes > remaining) {
        if (detailed) {
            RaiseDetailedReadError(u"text", bytes, remaining);
        }
        RaisePlainReadError();
    }
    std::u16string text(static_cast<size_t>(length), u'\0');
    readExact(text.data(), bytes, u"text");
    if constexpr (std::endian::native != std::endian::little) {
        for (char16_t& c : text) {
            c = static_cast<char16_t>((c >> 8) | (c << 8));
        }
    }
    return text;
}

void WriteStringListToStream(const TStringList& strings, TStream& stream) {
    WriteInt32ToStream(stream, strings.Count());
    for (int32_t i = 0; i < strings.Count(); ++i) {
        WriteUnicodeStringToStream(stream, strings.Strings(i));
    }
}

void ReadStringListFromStream(TStringList& strings, TStream& stream) {
    strings.Clear();
    const int32_t count = ReadInt32FromStream(stream);
    if (count <= 0) {
        return;
    }
    // Every string takes at least its 4-byte length.
    if (count > stream.Remaining() / 4) {
        RaisePlainReadError();
    }
    // If a text fails to read, the strings added before it stay in the list.
    for (int32_t i = 0; i < count; ++i) {
        strings.Add(ReadUnicodeStringFromStream(stream));
    }
}

void SaveStringListUTF8(TStringList& list, const std::u16string& fileName) {
    SaveToFileUTF8(list, fileName);
}

void LoadStringListUTF8(TStringList& list, const std::u16string& fileName) {
    LoadFromFileUTF8(list, fileName);
}

// The text is formatted before Add runs, so a Format that raises leaves the list unchanged.
void AddFormatted(TStringList& list, std::u16string_view format, std::initializer_list<TVarRec> args) {
    list.Add(Format(format, args));
}

} // namespace qm
