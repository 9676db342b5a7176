#include "foundation/byte_sizes.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"

#include <cmath>

namespace qm {

std::u16string FormatByteSizeUnits(uint64_t bytes, int system, int32_t digits) {
    if (system < 0 || system > 2) {
        throw EArgumentOutOfRangeException(u"Byte size system " + IntToStr(system) + u" out of range 0..2");
    }
    const TPrefixRec(&units)[7] = cBytePrefixes[system];
    if (bytes < units[1].Value) {
        return UIntToStr(bytes) + u" " + std::u16string(units[0].PrefixW);
    }
    int k = 6;
    while (units[k].Value > bytes) {
        --k;
    }
    const double value = static_cast<double>(bytes) / static_cast<double>(units[k].Value);
    return FloatToStrF(value, TFloatFormat::ffFixed, 18, digits) + u" " + std::u16string(units[k].PrefixW);
}

std::u16string FormatByteSize(uint64_t bytes) {
    if (bytes == 1) {
        return Format(u"%d byte", {bytes});
    }
    if (bytes < 1024) {
        return Format(u"%d bytes", {bytes});
    }
    const char16_t* pattern = u"%.*f KB";
    double unit = 1024.0;
    if (bytes >= (1ULL << 30)) {
        pattern = u"%.*f GB";
        unit = static_cast<double>(1ULL << 30);
    } else if (bytes >= (1ULL << 20)) {
        pattern = u"%.*f MB";
        unit = static_cast<double>(1ULL << 20);
    }
    const double x = static_cast<double>(bytes) / unit;
    const double up = std::ceil(x);
    // Ties to even, as the runtime's Round does.
    const double shown = up - x <= 0.01 * x ? up : std::nearbyint(x);
    return Format(pattern, {0, shown});
}

std::u16string FormatKiloBytes(int64_t bytes) {
    const int64_t kilobytes = bytes <= 0 ? 0 : (bytes - 1) / 1024 + 1;
    return Format(u"%.0n KB", {static_cast<double>(kilobytes)});
}

} // namespace qm
