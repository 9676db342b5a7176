#include "foundation/stream_helpers.h"

#include "foundation/utf8_string_lists.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"

#include <bit>
#include <climits>
#include <vector>

namespace qm {

namespace {

[[noreturn]] void HcReadError() {
    throw EReadError(std::u16string(SReadError));
}

} // namespace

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
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

void WriteUnicodeStringToStream(TStream& stream, std::u16string_view text) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        throw EWriteError(std::u16string(SWriteError));
    }
    WriteInt32ToStream(stream, static_cast<int32_t>(text.size()));
    if (text.empty()) {
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()) * 2);
    } else {
        std::vector<uint8_t> bytes(text.size() * 2);
        for (size_t i = 0; i < text.size(); ++i) {
            bytes[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

std::u16string ReadUnicodeStringFromStream(TStream& stream) {
    const int32_t length = ReadInt32FromStream(stream);
    if (length <= 0) {
        return {};
    }
    if (length > stream.Remaining() / 2) {
        HcReadError();
    }
    std::u16string text(static_cast<size_t>(length), u'\0');
    stream.ReadBuffer(text.data(), static_cast<int64_t>(length) * 2);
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
        HcReadError();
    }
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

void AddFormatted(TStringList& list, std::u16string_view format, std::initializer_list<TVarRec> args) {
    list.Add(Format(format, args));
}

} // namespace qm
