/*
 * Cuts the declared record count to what the table holds before allocating, so the buffer is
 * bounded by the stream's size.
 */
#include "sfnt/table_record_arrays.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"

#include <algorithm>

namespace qm {

std::vector<uint8_t> ReadFittingRecordBytes(TStream& aStream, int64_t aTableStart, uint32_t aOffset,
                                            uint32_t aCount, uint32_t aRecordSize,
                                            std::u16string_view aTableName,
                                            std::u16string_view aRecordsName) {
    const int64_t tableSize = aStream.Size() - aTableStart;
    // An offset past the end would make this negative; 0 yields no records instead.
    const int64_t room = std::max<int64_t>(0, tableSize - static_cast<int64_t>(aOffset));
    // Whole records are counted: 30 bytes of room at 12 bytes each give 2. aRecordSize must not be
    // 0.
    const int64_t fitting = std::min<int64_t>(aCount, room / aRecordSize);
    if (fitting < aCount) {
        LogFontWarningFmt(u"'%s' table holds %d of its %d %s",
                          {aTableName, fitting, static_cast<int64_t>(aCount), aRecordsName});
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(fitting) * aRecordSize);
    if (!bytes.empty()) {
        aStream.SetPosition(aTableStart + aOffset);
        aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    return bytes;
}

} // namespace qm
