/*
 * Compares and hashes names without folding case, so equal names always get equal hashes.
 */
#include "shell/name_eq_comp.h"

namespace qm {

uint32_t NameHashFNV1a(std::u16string_view aValue) {
    constexpr uint32_t kOffsetBasis = 0x811C9DC5u;
    constexpr uint32_t kPrime = 0x01000193u;
    uint32_t hash = kOffsetBasis;
    for (const char16_t unit : aValue) {
        hash = (hash ^ (static_cast<uint32_t>(unit) & 0xFFu)) * kPrime;
        // The high byte is mixed in even when it is zero: "A" feeds the bytes 41 and 00.
        hash = (hash ^ (static_cast<uint32_t>(unit) >> 8)) * kPrime;
    }
    return hash;
}

bool TNameEqComp::Equals(std::u16string_view Left, std::u16string_view Right) const {
    return Left == Right;
}

int32_t TNameEqComp::GetHashCode(std::u16string_view Value) const {
    return static_cast<int32_t>(NameHashFNV1a(Value));
}

} // namespace qm
