#pragma once
// Reading an array of fixed-size records that a table places at an offset of its own: the records that
// lie past the table's end are left out with a warning, so that a truncated or hostile table still gives
// what it holds, and nothing is allocated for records the table cannot contain.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

class TStream;

// The bytes of the aCount records of aRecordSize bytes at aTableStart + aOffset of a stream whose table
// ends with the stream, cut to the records that fit. aTableName and aRecordsName name them in the
// warning ("'COLR' table holds %d of its %d base glyph records"). The stream is left after the bytes
// read.
std::vector<uint8_t> ReadFittingRecordBytes(TStream& aStream, int64_t aTableStart, uint32_t aOffset,
                                            uint32_t aCount, uint32_t aRecordSize,
                                            std::u16string_view aTableName, std::u16string_view aRecordsName);

// The same records, each read through its record layout (fontdata/streams/font_record_layout.h).
template <class Record, class Layout>
std::vector<Record> ReadFittingRecords(TStream& aStream, int64_t aTableStart, uint32_t aOffset,
                                       uint32_t aCount, const Layout& aLayout, std::u16string_view aTableName,
                                       std::u16string_view aRecordsName) {
    const std::vector<uint8_t> bytes =
        ReadFittingRecordBytes(aStream, aTableStart, aOffset, aCount, Layout::Size, aTableName, aRecordsName);
    std::vector<Record> records(bytes.size() / Layout::Size);
    for (size_t i = 0; i < records.size(); ++i) {
        aLayout.Load(std::span<const uint8_t>(bytes).subspan(i * Layout::Size, Layout::Size), records[i]);
    }
    return records;
}

} // namespace qm
