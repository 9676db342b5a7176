#pragma once
// Plain records of font-table fields: the offset form of an index-to-location table, the range words of
// the OS/2 table and the encoding of a character map.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"

#include <cstdint>

namespace qm {

// Short (uint16 holding offset / 2) or long (uint32) offsets of an index-to-location table.
enum class TOffsetFormat : uint8_t { ofuint16, ofuint32 };

// The range bits of the OS/2 table: ulCodePageRange1-2 and ulUnicodeRange1-4.
struct TCodePageRanges {
    uint32_t Range1 = 0;
    uint32_t Range2 = 0;
};
struct TUnicodeRanges {
    uint32_t Range1 = 0;
    uint32_t Range2 = 0;
    uint32_t Range3 = 0;
    uint32_t Range4 = 0;
};

// A character-map encoding: platformID and encodingID of a cmap encoding record.
struct TEncodingEntryRecord {
    uint16_t PlatformID = 0;
    uint16_t PlatformSpecificEncodingID = 0;

    friend bool operator==(const TEncodingEntryRecord&, const TEncodingEntryRecord&) = default;
};

QM_ENUM_COUNT_FROM_LAST(TOffsetFormat, ofuint32)

} // namespace qm
