#pragma once
// TSet<E>: a set of the values of an enumeration (ordinals 0 .. 255), as a bit set.

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace qm {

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
    static constexpr unsigned Bit(E v) { return static_cast<unsigned>(static_cast<std::underlying_type_t<E>>(v)); }
    std::bitset<N> fBits;
};

} // namespace qm
