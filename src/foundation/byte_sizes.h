#pragma once
// Byte counts as short texts for people: disk and memory sizes in error reports, the system-information
// and about dialogs, file sizes in font lists.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// One unit of a size system: its prefix (UTF-16 and 8-bit, the same letters) and its size in bytes.
struct TPrefixRec {
    std::u16string_view PrefixW;
    std::string_view PrefixA;
    uint64_t Value;
};

// Three size systems of seven units: 0 decimal (k, M, G ...), 1 binary (Ki, Mi ...), 2 binary with short
// letters (K, M ...).
inline constexpr TPrefixRec cBytePrefixes[3][7] = {
    {{u"", "", 1},
     {u"k", "k", 1000ULL},
     {u"M", "M", 1000ULL * 1000},
     {u"G", "G", 1000ULL * 1000 * 1000},
     {u"T", "T", 1000ULL * 1000 * 1000 * 1000},
     {u"P", "P", 1000ULL * 1000 * 1000 * 1000 * 1000},
     {u"E", "E", 1000ULL * 1000 * 1000 * 1000 * 1000 * 1000}},
    {{u"", "", 1},
     {u"Ki", "Ki", 1ULL << 10},
     {u"Mi", "Mi", 1ULL << 20},
     {u"Gi", "Gi", 1ULL << 30},
     {u"Ti", "Ti", 1ULL << 40},
     {u"Pi", "Pi", 1ULL << 50},
     {u"Ei", "Ei", 1ULL << 60}},
    {{u"", "", 1},
     {u"K", "K", 1ULL << 10},
     {u"M", "M", 1ULL << 20},
     {u"G", "G", 1ULL << 30},
     {u"T", "T", 1ULL << 40},
     {u"P", "P", 1ULL << 50},
     {u"E", "E", 1ULL << 60}},
};

// The count in the largest unit of the system that is not above it, with `digits` decimals (user number
// format), a blank and the unit's prefix ("1.5 Ki"); below the first unit the plain count and a blank
// ("512 "). The caller appends the unit symbol. A system outside 0 to 2 raises
// EArgumentOutOfRangeException.
std::u16string FormatByteSizeUnits(uint64_t bytes, int system, int32_t digits);
// "1 byte", "%d bytes" below 1024, else whole KB, MB or GB (steps of 1024), rounded up when that is
// within 1 % of the value.
std::u16string FormatByteSize(uint64_t bytes);
// Whole kilobytes rounded up, with thousands separators: "1,234 KB".
std::u16string FormatKiloBytes(int64_t bytes);

} // namespace qm
