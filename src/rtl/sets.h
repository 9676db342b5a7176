#pragma once
// TSet<E>: a set of the values of an enumeration (ordinals 0 .. 255), as a bit set. A set of at most
// 32 members is held in one 32-bit word (a std::bitset takes a 64-bit one), so that the flags every
// point and element carries keep those objects small.

#include <bit>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>

namespace qm {

// The std::bitset operations TSet uses, on one 32-bit word; set raises std::out_of_range for a bit
// outside the set, as std::bitset does.
template <unsigned N> class TSmallBitSet {
    static_assert(N > 0 && N <= 32);

public:
    constexpr bool operator[](std::size_t aBit) const { return ((fWord >> aBit) & 1u) != 0; }
    constexpr TSmallBitSet& set(std::size_t aBit) {
        if (aBit >= N) {
            throw std::out_of_range("TSmallBitSet::set: bit outside the set");
        }
        fWord |= uint32_t(1) << aBit;
        return *this;
    }
    constexpr TSmallBitSet& reset(std::size_t aBit) {
        fWord &= ~(uint32_t(1) << aBit);
        return *this;
    }
    constexpr TSmallBitSet& reset() {
        fWord = 0;
        return *this;
    }
    constexpr bool none() const { return fWord == 0; }
    constexpr std::size_t count() const { return static_cast<std::size_t>(std::popcount(fWord)); }
    constexpr TSmallBitSet operator~() const {
        TSmallBitSet r;
        r.fWord = ~fWord & kMask;
        return r;
    }
    constexpr TSmallBitSet& operator|=(const TSmallBitSet& b) {
        fWord |= b.fWord;
        return *this;
    }
    constexpr TSmallBitSet& operator&=(const TSmallBitSet& b) {
        fWord &= b.fWord;
        return *this;
    }
    friend constexpr TSmallBitSet operator&(TSmallBitSet a, const TSmallBitSet& b) { return a &= b; }
    friend constexpr bool operator==(const TSmallBitSet& a, const TSmallBitSet& b) {
        return a.fWord == b.fWord;
    }

private:
    static constexpr uint32_t kMask = N == 32 ? ~uint32_t(0) : (uint32_t(1) << N) - 1;
    uint32_t fWord = 0;
};

template <class E, unsigned N = 256> class TSet {
    static_assert(std::is_enum_v<E>);

public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> values) {
        for (E v : values) {
            Include(v);
        }
    }

    constexpr bool Contains(E v) const { return Bit(v) < N && fBits[Bit(v)]; }
    constexpr TSet& Include(E v) {
        fBits.set(Bit(v));
        return *this;
    }
    constexpr TSet& Exclude(E v) {
        if (Bit(v) < N) {
            fBits.reset(Bit(v));
        }
        return *this;
    }
    bool IsEmpty() const { return fBits.none(); }
    int Count() const { return static_cast<int>(fBits.count()); }
    void Clear() { fBits.reset(); }

    friend TSet operator+(TSet a, const TSet& b) {
        a.fBits |= b.fBits;
        return a;
    }
    friend TSet operator-(TSet a, const TSet& b) {
        a.fBits &= ~b.fBits;
        return a;
    }
    friend TSet operator*(TSet a, const TSet& b) {
        a.fBits &= b.fBits;
        return a;
    }
    TSet& operator+=(const TSet& b) {
        fBits |= b.fBits;
        return *this;
    }
    TSet& operator-=(const TSet& b) {
        fBits &= ~b.fBits;
        return *this;
    }
    TSet& operator*=(const TSet& b) {
        fBits &= b.fBits;
        return *this;
    }
    friend bool operator==(const TSet& a, const TSet& b) { return a.fBits == b.fBits; }
    // a <= b: every member of a is in b.
    friend bool operator<=(const TSet& a, const TSet& b) { return (a.fBits & ~b.fBits).none(); }

    // The members as a bit mask (ordinal n is bit n), for stream forms of small sets.
    uint64_t ToMask() const {
        uint64_t m = 0;
        for (unsigned i = 0; i < 64 && i < N; ++i) {
            if (fBits[i]) {
                m |= uint64_t(1) << i;
            }
        }
        return m;
    }
    static TSet FromMask(uint64_t mask) {
        TSet s;
        for (unsigned i = 0; i < 64 && i < N; ++i) {
            if (mask & (uint64_t(1) << i)) {
                s.fBits.set(i);
            }
        }
        return s;
    }

private:
    static constexpr unsigned Bit(E v) {
        return static_cast<unsigned>(static_cast<std::underlying_type_t<E>>(v));
    }
    std::conditional_t<(N <= 32), TSmallBitSet<N>, std::bitset<N>> fBits;
};

} // namespace qm
