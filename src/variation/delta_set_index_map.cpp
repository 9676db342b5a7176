/*
 * Packs a glyph-to-delta-set map into one fixed entry size: the repeated tail is trimmed, the
 * widest outer and inner indexes set the layout, and the entries follow in that layout.
 */
#include "variation/delta_set_index_map.h"

#include "fontdata/streams/font_streams.h"
#include "variation/base_layers.h"

#include <bit>

namespace qm {

namespace {

constexpr int32_t kMaxMapCount = 65535;

struct TEntryLayout {
    int32_t InnerBits = 1;
    int32_t EntrySize = 1;
};

TEntryLayout EntryLayoutOf(const TDeltaSetIndexMap& aMap) {
    uint32_t maxOuter = 0;
    uint32_t maxInner = 0;
    for (const TVarValueRecord* record : aMap) {
        maxOuter = std::max<uint32_t>(maxOuter, record->deltaSetOuterIndex);
        maxInner = std::max<uint32_t>(maxInner, record->deltaSetInnerIndex);
    }
    const int32_t outerBits = std::bit_width(maxOuter);
    TEntryLayout layout;
    layout.InnerBits = std::max(1, static_cast<int32_t>(std::bit_width(maxInner)));
    // For a largest outer index of 1 and inner of 300 the widths are 1 and 9 bits, so ((10 - 1) >>
    // 3) + 1 gives 2 bytes. The inner part keeps at least 1 bit, as the format byte stores the
    // width minus one.
    layout.EntrySize = ((outerBits + layout.InnerBits - 1) >> 3) + 1;
    return layout;
}

} // namespace

void TDeltaSetIndexMap::TrimRepeatedTail() {
    // Ends before index 0, so a map of equal entries keeps one.
    for (int32_t i = Count() - 1; i >= 1; --i) {
        if (!Items(i)->EqualIndexes(*Items(i - 1))) {
            return;
        }
        Delete(i);
    }
}

uint8_t TDeltaSetIndexMap::EntryFormat() const {
    const TEntryLayout layout = EntryLayoutOf(*this);
    return static_cast<uint8_t>(((layout.EntrySize - 1) << 4) | (layout.InnerBits - 1));
}

void TDeltaSetIndexMap::SaveToStream(TStream& aStream) {
    TrimRepeatedTail();
    if (Count() > kMaxMapCount) {
        RaiseFontExceptionFmt(u"Delta-set index map of %d entries does not fit a 16-bit count.", {Count()});
    }
    const TEntryLayout layout = EntryLayoutOf(*this);
    // One 16-bit write covers two header bytes: format 0, then the entry format.
    WriteUInt16BE(aStream, EntryFormat());
    WriteUInt16BE(aStream, static_cast<uint16_t>(Count()));
    for (const TVarValueRecord* record : *this) {
        const uint32_t value = (static_cast<uint32_t>(record->deltaSetOuterIndex) << layout.InnerBits) +
                               record->deltaSetInnerIndex;
        WriteOffsetBE(aStream, value, layout.EntrySize);
    }
}

} // namespace qm
