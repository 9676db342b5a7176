#pragma once
// TOffsets: the glyph-data offsets of an index-to-location table (loca, and the same array of gvar):
// numGlyphs + 1 ascending byte offsets, the last one being the length of the data.
//
// The items are the offsets as the caller gives them. Finalize chooses the form for writing: the short
// form (uint16 values holding offset / 2) whenever every offset, padded so that each glyph starts at an
// even offset, fits it; the long form (uint32) otherwise. In the short form the glyph writer pads every
// glyph's data to an even length exactly as Offsets16 says; the long form writes the offsets unchanged.
//
// Reading checks the stream first: offsets the stream cannot hold raise EReadError before anything is
// added. A uint32 offset above 0x7FFFFFFF keeps its bits in the signed item; readers of the glyph data
// check every offset against the data they have.

#include "fontdata/records/table_records.h"
#include "foundation/integer_list.h"

#include <cstdint>

namespace qm {

class TStream;

class TOffsets : public TIntegerList {
public:
    TOffsets() = default;

    // The form SaveToFontStream and Size use: ofuint16 until Finalize decides otherwise.
    TOffsetFormat Format() const { return fFormat; }
    // The padded offsets of the short form; empty in the long form and before Finalize.
    const TIntegerList& Offsets16() const { return fOffsets16; }

    // Chooses the form for writing; call it after the last offset is added, before SaveToFontStream and
    // Size.
    void Finalize();
    // The bytes SaveToFontStream writes: Count() * 2 in the short form, Count() * 4 in the long form.
    int64_t Size() const;

    // The short form writes Offsets16 halved, the long form the items; no count.
    void SaveToFontStream(TStream& aStream) const;
    // Appends aCount + 1 offsets in aFormat (aCount is the number of glyphs); the list is not emptied and
    // Format() does not change. A negative aCount reads nothing.
    void LoadFromFontStream(TStream& aStream, int32_t aCount, TOffsetFormat aFormat);
    // The oldest project form: empties the list, then a big-endian count and that many big-endian
    // 32-bit values (ReadIntegerListBigEndian).
    void LoadFromStreamQM13(TStream& aStream);

private:
    TIntegerList fOffsets16;
    TOffsetFormat fFormat = TOffsetFormat::ofuint16;
};

// Empties aList, then reads a big-endian signed 32-bit count and that many big-endian signed 32-bit
// values. A negative count reads nothing more; a count beyond what the stream holds raises EReadError
// before anything is added.
void ReadIntegerListBigEndian(TIntegerList& aList, TStream& aStream);

} // namespace qm
