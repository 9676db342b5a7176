#pragma once
// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, the CRC of zlib), as a running register.

#include <cstdint>

namespace qm {

// Runs the CRC register over length bytes: for each byte b, value := (value >> 8) ^ T[(b ^ value) & 0xFF].
// Neither the initial nor the final inversion of the usual CRC-32 is applied here: starting from
// 0xFFFFFFFF gives the complement of the usual CRC-32 of the bytes. A length of 0 returns value.
uint32_t UpdateCRC32(const void* buffer, uint32_t length, uint32_t value);

} // namespace qm
