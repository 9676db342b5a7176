// Bytes the layout tests compare streams with: big-endian 16-bit words of font tables and little-endian
// int32 values of project streams.
#pragma once

#include "fontdata/streams/font_streams.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qm::layout_test {

// Each value as a big-endian uint16 (the low 16 bits).
inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> aWords) {
    std::vector<uint8_t> out;
    for (uint32_t w : aWords) {
        AppendBigEndian(out, static_cast<uint16_t>(w));
    }
    return out;
}

// Each value as a little-endian int32.
inline std::vector<uint8_t> Int32Bytes(std::initializer_list<int32_t> aValues) {
    std::vector<uint8_t> bytes;
    for (int32_t value : aValues) {
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        StoreLittleEndian(bytes.data() + at, value);
    }
    return bytes;
}

} // namespace qm::layout_test
