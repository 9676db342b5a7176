#pragma once
// The number of values of a stored enumeration, and the checked way back from a stored ordinal.
//
// Project streams, undo entries, settings and the panels store enumerations by ordinal. Each header that
// declares such an enumeration states its count beside it with QM_ENUM_COUNT_FROM_LAST, so whoever sees
// the enumeration sees its count too. A set of such an enumeration (TSet) has bit n for the value of
// ordinal n.

#include <cstdint>

namespace qm {

// TEnumTraits<E>::Count is the number of values of E; only enumerations that state their count have it.
template <class E> struct TEnumTraits;

// States the count of E, whose values run from 0 to Last without gaps.
#define QM_ENUM_COUNT_FROM_LAST(E, Last)                                                                     \
    template <> struct TEnumTraits<E> { static constexpr int32_t Count = static_cast<int32_t>(E::Last) + 1; };

// The value of a stored ordinal: False (value untouched) for an ordinal the enumeration does not have.
template <class E> bool TryOrdinalToEnum(int64_t ordinal, E& value) {
    if (ordinal < 0 || ordinal >= TEnumTraits<E>::Count) {
        return false;
    }
    value = static_cast<E>(ordinal);
    return true;
}

} // namespace qm
