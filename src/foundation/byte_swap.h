#pragma once
// Byte-order reversal for the big-endian numbers of font files on this little-endian machine.

#include <cstdint>

namespace qm {

uint16_t SwapUInt16(uint16_t value);
uint32_t SwapUInt32(uint32_t value);
void SwapUInt16InPlace(uint16_t& value);
void SwapUInt32InPlace(uint32_t& value);

// Reverse each consecutive 2-byte (4-byte) word of the buffer in place. A count that is negative or not
// a multiple of the word size raises Exception "Invalid swap count" before the buffer is touched.
void SwapBytes16(void* buffer, int32_t byteCount);
void SwapBytes32(void* buffer, int32_t byteCount);

} // namespace qm
