#pragma once
// The memory stream of one layout table (GSUB, GPOS or GDEF) as the layout reader hands it to every
// object's LoadFromFontStream, and the reader's exception.

#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

// A layout table that cannot be read: an unknown format, an offset outside the table, a table that
// lists more glyphs than a font can have. The message names the table and the field.
QM_DECLARE_EXCEPTION(EOTLFTableReaderException, Exception)

class TOpenTypeFeatureFontStream : public TMemoryStream {
public:
    TOpenTypeFeatureFontStream();
    // A copy of the table's bytes, positioned at 0.
    explicit TOpenTypeFeatureFontStream(std::span<const uint8_t> aTable);
    ~TOpenTypeFeatureFontStream() override;

    // The whole table, and the bytes from the position on (empty past the end).
    std::span<const uint8_t> Bytes() const;
    std::span<const uint8_t> RemainingBytes() const;

    // Positions the stream at aBase + aOffset, the start of a sub-table reached through the offset
    // field aField; a position outside the table raises EOTLFTableReaderException naming the field.
    void SeekOffset(int64_t aBase, uint32_t aOffset, std::u16string_view aField);
};

} // namespace qm
