#pragma once
// Plain records of font-table fields: the offset form of an index-to-location table, the range words of
// the OS/2 table and the encoding of a character map; and the byte layouts of the table directory and
// of the header of a font collection, which the importer, the exporter and the readers of installed
// fonts share.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_record_layout.h"
#include "foundation/enum_ordinals.h"

#include <cstdint>
#include <string_view>
#include <vector>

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

class TStream;

// ---------------------------------------------------------------------------------------------------
// The table directory of an sfnt font: the offset table, then numTables table records. Offsets count
// from the font's first byte.

struct TOffsetTable {
    uint32_t sfntVersion = 0;
    uint16_t numTables = 0;
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
};
constexpr TRecordLayout kOffsetTableLayout{
    TRecordField{u"sfntVersion", &TOffsetTable::sfntVersion},
    TRecordField{u"numTables", &TOffsetTable::numTables},
    TRecordField{u"searchRange", &TOffsetTable::searchRange},
    TRecordField{u"entrySelector", &TOffsetTable::entrySelector},
    TRecordField{u"rangeShift", &TOffsetTable::rangeShift},
};
static_assert(kOffsetTableLayout.Size == 12);

struct TTableRecord {
    TTag tableTag;
    uint32_t checksum = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
};
constexpr TRecordLayout kTableRecordLayout{
    TRecordField{u"tableTag", &TTableRecord::tableTag},
    TRecordField{u"checksum", &TTableRecord::checksum},
    TRecordField{u"offset", &TTableRecord::offset},
    TRecordField{u"length", &TTableRecord::length},
};
static_assert(kTableRecordLayout.Size == 16);

struct TTableDirectory {
    TOffsetTable OffsetTable;
    // In directory order, as many as the data holds whole.
    std::vector<TTableRecord> Records;

    // Every record that numTables promises is there.
    bool Complete() const { return Records.size() == OffsetTable.numTables; }
};

// The table directory at the stream's position, read as far as the stream holds it: the offset table,
// then the records of it that the stream holds whole. Returns the name of the first field of the offset
// table that the stream ends in (the fields before it are filled and no record is read), or an empty
// view. The stream is left after the bytes read.
std::u16string_view ReadTableDirectory(TStream& aStream, TTableDirectory& aDirectory);

// The header of a font collection ('ttcf'); numFonts uint32 offsets of table directories follow it.
struct TCollectionHeader {
    TTag ttcTag;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint32_t numFonts = 0;
};
constexpr TRecordLayout kCollectionHeaderLayout{
    TRecordField{u"ttcTag", &TCollectionHeader::ttcTag},
    TRecordField{u"majorVersion", &TCollectionHeader::majorVersion},
    TRecordField{u"minorVersion", &TCollectionHeader::minorVersion},
    TRecordField{u"numFonts", &TCollectionHeader::numFonts},
};
static_assert(kCollectionHeaderLayout.Size == 12);

// The collection header at the stream's position and the offsets of its members' table directories
// (they count from the collection's first byte).
struct TCollectionDirectory {
    TCollectionHeader Header;
    // In member order, as many as the data holds whole.
    std::vector<uint32_t> TableDirectoryOffsets;

    // Every offset that numFonts promises is there.
    bool Complete() const { return TableDirectoryOffsets.size() == Header.numFonts; }
};

// Whether the bytes at the stream's position begin with the collection tag 'ttcf'; the position is kept.
bool IsCollectionAt(TStream& aStream);

// The collection header at the stream's position and as many member offsets as the stream holds whole.
// Returns the name of the header field that the stream ends in (no offset is read then), or an empty
// view. The stream is left after the bytes read.
std::u16string_view ReadCollectionDirectory(TStream& aStream, TCollectionDirectory& aDirectory);

} // namespace qm
