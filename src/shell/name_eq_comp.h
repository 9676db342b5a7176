#pragma once
// The string comparer of name dictionaries: exact (ordinal, case-sensitive) equality and the 32-bit
// FNV-1a hash of the string's UTF-16 code units taken as little-endian bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TNameEqComp {
public:
    virtual ~TNameEqComp() = default;

    virtual bool Equals(std::u16string_view Left, std::u16string_view Right) const;
    // The empty string hashes to the offset basis 0x811C9DC5.
    virtual int32_t GetHashCode(std::u16string_view Value) const;
};

// FNV-1a over the code units, low byte first.
uint32_t NameHashFNV1a(std::u16string_view aValue);

// Adapters for std::unordered_map.
struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view aValue) const { return NameHashFNV1a(aValue); }
};
struct TNameEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view aLeft, std::u16string_view aRight) const { return aLeft == aRight; }
};

} // namespace qm
