#pragma once
// TDeltaSetIndexMap: for each glyph in glyph-index order, the value record of its row in an item
// variation store (HVAR and VVAR). Written as an OpenType DeltaSetIndexMap of format 0:
//   uint8 format (0), uint8 entryFormat ((entrySize - 1) << 4 | (innerBits - 1)), uint16 mapCount,
//   mapCount entries of entrySize bytes, each (outer << innerBits) | inner, most significant first.
// A repeated tail is trimmed first (readers apply the last entry to every glyph beyond the map). A map
// of more than 65535 entries after trimming raises FontException.

#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TStream;
class TVarValueRecord;

class TDeltaSetIndexMap : public TList<TVarValueRecord*> {
public:
    TDeltaSetIndexMap() = default;

    // Trims the map, chooses the entry format and writes the map.
    void SaveToStream(TStream& aStream);
    // Removes trailing entries equal to the entry before them.
    void TrimRepeatedTail();
    // The entry format byte for the map as it stands.
    uint8_t EntryFormat() const;
};

} // namespace qm
