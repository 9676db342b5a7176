#pragma once
// Byte layouts written out in the stream tests: hexadecimal text (blanks and line breaks ignored) to
// bytes and bytes to lower-case hexadecimal text, the bytes of a memory stream, and a stream positioned at 0
// over given bytes.

#include "rtl/streams.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

using TStreamBytes = std::vector<uint8_t>;

// Two lower-case digits per byte, nothing between them: the form the Python oracles take.
inline std::string HexText(const std::vector<uint8_t>& aBytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(aBytes.size() * 2);
    for (uint8_t byte : aBytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

inline TStreamBytes Hex(std::string_view aText) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    TStreamBytes bytes;
    int high = -1;
    for (char c : aText) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        }
        const int d = digit(c);
        if (d < 0) {
            throw std::invalid_argument("not a hexadecimal digit");
        }
        if (high < 0) {
            high = d;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + d));
            high = -1;
        }
    }
    if (high >= 0) {
        throw std::invalid_argument("odd number of hexadecimal digits");
    }
    return bytes;
}

inline TStreamBytes BytesOf(TMemoryStream& aStream) {
    TStreamBytes bytes(static_cast<size_t>(aStream.Size()));
    const int64_t position = aStream.Position();
    aStream.SetPosition(0);
    if (!bytes.empty()) {
        aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    aStream.SetPosition(position);
    return bytes;
}

// Fills aStream with the bytes and rewinds it.
inline void SetStreamBytes(TMemoryStream& aStream, const TStreamBytes& aBytes) {
    aStream.SetSize(0);
    if (!aBytes.empty()) {
        aStream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    }
    aStream.SetPosition(0);
}

// The pieces one after the other.
inline TStreamBytes Join(std::initializer_list<TStreamBytes> aPieces) {
    TStreamBytes bytes;
    for (const TStreamBytes& piece : aPieces) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    return bytes;
}

} // namespace qm::testing
