#include "fontdata/records/table_records.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"

#include <span>

namespace qm {

namespace {

// Up to aBytes.size() bytes from the stream's position; returns how many it had.
size_t ReadAvailableBytes(TStream& aStream, std::vector<uint8_t>& aBytes) {
    size_t got = 0;
    while (got < aBytes.size()) {
        const int64_t n = aStream.Read(aBytes.data() + got, static_cast<int64_t>(aBytes.size() - got));
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    return got;
}

} // namespace

std::u16string_view ReadTableDirectory(TStream& aStream, TTableDirectory& aDirectory) {
    aDirectory.Records.clear();
    uint8_t header[kOffsetTableLayout.Size];
    const size_t headerBytes = kOffsetTableLayout.ReadUpTo(aStream, header);
    const std::u16string_view cut =
        kOffsetTableLayout.Load(std::span<const uint8_t>(header, headerBytes), aDirectory.OffsetTable);
    if (!cut.empty()) {
        return cut;
    }
    std::vector<uint8_t> records(kTableRecordLayout.Size * aDirectory.OffsetTable.numTables);
    const TBoundedReader directory(
        std::span<const uint8_t>(records.data(), ReadAvailableBytes(aStream, records)));
    aDirectory.Records.reserve(aDirectory.OffsetTable.numTables);
    for (int64_t at = 0; directory.Fits(at, kTableRecordLayout.Size); at += kTableRecordLayout.Size) {
        directory.ReadRecord(at, kTableRecordLayout, aDirectory.Records.emplace_back());
    }
    return {};
}

} // namespace qm
