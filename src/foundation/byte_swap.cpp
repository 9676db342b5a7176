#include "foundation/byte_swap.h"

#include "rtl/exceptions.h"

#include <cstring>

namespace qm {

namespace {

[[noreturn]] void RaiseInvalidSwapCount() {
    throw Exception(u"Invalid swap count");
}

} // namespace

void SwapBytes16(void* buffer, int32_t byteCount) {
    if (byteCount < 0 || byteCount % 2 != 0) {
        RaiseInvalidSwapCount();
    }
    auto* p = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < byteCount; i += 2) {
        uint16_t word;
        std::memcpy(&word, p + i, 2);
        word = __builtin_bswap16(word);
        std::memcpy(p + i, &word, 2);
    }
}

void SwapBytes32(void* buffer, int32_t byteCount) {
    if (byteCount < 0 || byteCount % 4 != 0) {
        RaiseInvalidSwapCount();
    }
    auto* p = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < byteCount; i += 4) {
        uint32_t word;
        std::memcpy(&word, p + i, 4);
        word = __builtin_bswap32(word);
        std::memcpy(p + i, &word, 4);
    }
}

void SwapUInt16InPlace(uint16_t& value) {
    SwapBytes16(&value, 2);
}

void SwapUInt32InPlace(uint32_t& value) {
    SwapBytes32(&value, 4);
}

uint16_t SwapUInt16(uint16_t value) {
    SwapUInt16InPlace(value);
    return value;
}

uint32_t SwapUInt32(uint32_t value) {
    SwapUInt32InPlace(value);
    return value;
}

} // namespace qm
