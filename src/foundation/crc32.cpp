#include "foundation/crc32.h"

#include <zlib.h>

namespace qm {

uint32_t UpdateCRC32(const void* buffer, uint32_t length, uint32_t value) {
    if (length == 0) {
        return value;
    }
    // zlib inverts the register on entry and on exit; undoing both leaves the bare register update.
    const auto* bytes = static_cast<const Bytef*>(buffer);
    uLong crc = static_cast<uLong>(~value);
    // crc32_z takes a size_t length, so a 32-bit count never needs splitting.
    crc = crc32_z(crc, bytes, static_cast<z_size_t>(length));
    return ~static_cast<uint32_t>(crc);
}

} // namespace qm
