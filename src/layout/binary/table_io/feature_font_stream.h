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

    // Reads a record of aLayout (fontdata/streams/font_record_layout.h) at the position and moves past
    // it. Returns the name of the first field that the table ends in, or an empty view; the position then
    // stays at the record's start, so that the reader can say where the field lies.
    template <class Layout, class Record>
    std::u16string_view TryReadRecord(const Layout& aLayout, Record& aRecord) {
        const int64_t at = Position();
        const std::u16string_view failed = aLayout.Read(*this, aRecord);
        if (!failed.empty()) {
            SetPosition(at);
        }
        return failed;
    }
    // The same for a record that must be there: a table that ends inside it raises
    // EOTLFTableReaderException with aMessage, a Format pattern given the field's position (%d) and its
    // name (%s, after aStructure and a blank when there is one: "SequenceRule glyphCount").
    template <class Layout, class Record>
    void ReadRecord(const Layout& aLayout, Record& aRecord, std::u16string_view aMessage,
                    std::u16string_view aStructure = {}) {
        const std::u16string_view failed = TryReadRecord(aLayout, aRecord);
        if (!failed.empty()) {
            RaiseFieldEnd(aMessage, Position() + static_cast<int64_t>(aLayout.OffsetOf(failed)), aStructure,
                          failed);
        }
    }
    [[noreturn]] static void RaiseFieldEnd(std::u16string_view aMessage, int64_t aAt,
                                           std::u16string_view aStructure, std::u16string_view aField);
};

} // namespace qm
