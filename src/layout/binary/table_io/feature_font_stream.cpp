/*
 * Holds a layout table in memory for reading: it gives views of the bytes, moves to sub-tables
 * through checked offsets and turns a record cut off by the table's end into an exception.
 */
#include "layout/binary/table_io/feature_font_stream.h"

#include "rtl/format.h"

#include <string>

namespace qm {

TOpenTypeFeatureFontStream::TOpenTypeFeatureFontStream() = default;

TOpenTypeFeatureFontStream::TOpenTypeFeatureFontStream(std::span<const uint8_t> aTable) {
    if (!aTable.empty()) {
        WriteBuffer(aTable.data(), static_cast<int64_t>(aTable.size()));
    }
    // Writing left the position at the end, while reading starts at the first byte.
    SetPosition(0);
}

TOpenTypeFeatureFontStream::~TOpenTypeFeatureFontStream() = default;

// The view points into the stream's own memory, so it holds only until the stream is written to or
// freed.
std::span<const uint8_t> TOpenTypeFeatureFontStream::Bytes() const {
    if (fMemSize <= 0) {
        return {};
    }
    return {fMemData, static_cast<size_t>(fMemSize)};
}

std::span<const uint8_t> TOpenTypeFeatureFontStream::RemainingBytes() const {
    if (fMemPosition < 0 || fMemPosition >= fMemSize) {
        return {};
    }
    return {fMemData + fMemPosition, static_cast<size_t>(fMemSize - fMemPosition)};
}

// The base is tested first, so that fMemSize - aBase cannot be negative and wrap when it is cast
// to unsigned. In a table of 100 bytes, base 90 takes offsets 0 to 9.
void TOpenTypeFeatureFontStream::SeekOffset(int64_t aBase, uint32_t aOffset, std::u16string_view aField) {
    // A sub-table must start inside the table; one that starts at its very end has no bytes to read.
    if (aBase < 0 || aBase > fMemSize || aOffset >= static_cast<uint64_t>(fMemSize - aBase)) {
        throw EOTLFTableReaderException(Format(u"Failed to read %s: offset %u from %d lies outside the table "
                                               u"of %d bytes",
                                               {aField, aOffset, aBase, fMemSize}));
    }
    SetPosition(aBase + aOffset);
}

void TOpenTypeFeatureFontStream::RaiseFieldEnd(std::u16string_view aMessage, int64_t aAt,
                                               std::u16string_view aStructure, std::u16string_view aField) {
    const std::u16string field = aStructure.empty()
                                     ? std::u16string(aField)
                                     : std::u16string(aStructure) + u" " + std::u16string(aField);
    throw EOTLFTableReaderException(Format(aMessage, {aAt, field}));
}

} // namespace qm
