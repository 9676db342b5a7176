#pragma once
// TIntegerList: the list of signed 32-bit integers of the whole model (glyph indices, selections,
// offsets, packed point numbers and deltas), with a change flag, a binary stream form and a
// comma-separated text form.
//
// Stream form: the count n (signed 32-bit little-endian), then the n items (signed 32-bit little-endian).

#include "rtl/lists.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

class TStream;

class TIntegerList : public TList<int32_t> {
public:
    TIntegerList() = default;
    TIntegerList(std::initializer_list<int32_t> items);
    TIntegerList(const TIntegerList& other);
    TIntegerList& operator=(const TIntegerList& other);

    // True once any item was added, inserted, deleted, removed, extracted or cleared.
    bool Changed() const { return fChanged; }
    void ResetChanges() { fChanged = false; }

    // Runs after the change flag is set, for every item notification.
    std::function<void(int32_t item, TCollectionNotification action)> OnNotify;

    // Empties the list, then adds every item of aList in order.
    void Assign(const TIntegerList& aList);
    // Exchanges two items; an index outside the list raises EArgumentOutOfRangeException.
    void Swap(int32_t aIndex1, int32_t aIndex2) { Exchange(aIndex1, aIndex2); }

    // Empties the list and reads the stream form. A count above what the stream still holds raises
    // EReadError before any item is added; a negative count reads as an empty list.
    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;

    // The items in decimal joined by "," without blanks.
    std::u16string ToCommaSeparated() const;
    // Empties the list and adds the integer value of every comma-separated part (0 for a part that is
    // not an integer). Blanks and control characters end a part as a comma does; "" quotes a part.
    void FromCommaSeparated(std::u16string_view aString);
    // Every item followed by " | ", the last one included.
    std::u16string ToLogString() const;

    // Adds the value unless an equal item exists; returns the index of the value.
    int32_t AddUnique(int32_t aValue);
    // Same count and equal items at every index.
    bool Matches(const TIntegerList& aList) const;
    // No item differs from 0 (True for an empty list).
    bool AllZero() const;
    // Binary search of a list sorted ascending: True when found, with the index of the value or of the
    // place where it would be inserted.
    bool BinarySearch(int32_t aValue, int32_t& aIndex) const;

protected:
    void Notify(const int32_t& item, TCollectionNotification action) override;

private:
    bool fChanged = false;
};

} // namespace qm
