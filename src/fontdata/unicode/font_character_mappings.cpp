/*
 * Looks up characters in a raw 'cmap' table kept in a memory stream, giving the glyph, the
 * character's position among the mapped ones and its mapped neighbours. Each lookup parses the
 * table afresh: it lists the encoding records, settles on one preferred kind of mapping, then
 * reads the platform 3 subtable of that kind as format 4 or format 12. Both formats hand their
 * ranges to one shared routine, which keeps a running count and expects the ranges in ascending
 * order. Choosing the preferred mapping rewrites the FPref fields, so even a lookup changes the
 * object.
 */
#include "fontdata/unicode/font_character_mappings.h"

#include "fontdata/records/cmap_records.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "rtl/files.h"
#include "rtl/strings.h"

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

namespace qm {

namespace {

// The raw 'cmap' table held by the stream.
TBoundedReader CmapTableReader(TMemoryStream& stream) {
    // A negative size counts as empty; converted to size_t it would become a huge length. The span
    // does not own the bytes, which stay the stream's.
    return TBoundedReader(std::span<const uint8_t>(static_cast<const uint8_t*>(stream.Memory()),
                                                   static_cast<size_t>(std::max<int64_t>(0, stream.Size()))));
}

// The encoding records of the 'cmap' header that lie inside the table.
std::vector<TCmapEncodingRecord> CmapEncodingRecords(const TBoundedReader& reader) {
    // An empty answer from TryReadRecord means success. Reading stops at the first record that
    // does not fit, so a header announcing five records with room for three yields those three, in
    // table order.
    std::vector<TCmapEncodingRecord> records;
    TCmapHeader header;
    if (!reader.TryReadRecord(0, kCmapHeaderLayout, header).empty()) {
        return records;
    }
    for (int64_t i = 0; i < header.numTables; ++i) {
        TCmapEncodingRecord record;
        if (!reader
                 .TryReadRecord(kCmapHeaderLayout.Size + kCmapEncodingRecordLayout.Size * i,
                                kCmapEncodingRecordLayout, record)
                 .empty()) {
            break;
        }
        records.push_back(record);
    }
    return records;
}

// Malformed, overlapping ranges can add up to more than an int32_t holds, so the 64-bit count is
// capped rather than wrapped.
int32_t ClampMappingIndex(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, -1, std::numeric_limits<int32_t>::max()));
}

// The rules shared by the format-4 segments and the format-12 groups. Returns true for the range that
// holds the code point.
bool VisitMappedRange(int64_t start, int64_t end, int64_t c, int64_t& count, TCharacterMappingInfo& info) {
    // Example with the ranges 32..126 and 160..255 and c = 161: the first range adds 95 to count
    // and sets the previous character to 126; the second adds 1, giving the zero-based index 96
    // with neighbours 160 and 162.
    if (end < start) {
        return false; // a malformed range covers nothing
    }
    if (end < c) {
        info.PreviousCharacterValue = end;
        count += end - start + 1;
        return false;
    }
    if (start > c) {
        // Only the first range above c may set this; later ones lie further away.
        if (info.NextCharacterValue == -1) {
            info.NextCharacterValue = start;
        }
        return false;
    }
    count += c - start;
    info.UnicodeMappingIndex = ClampMappingIndex(count);
    // At the start of a range the previous character stays the end of the range before; likewise,
    // at the end of a range the next one is left for a following range to fill in.
    if (c > start) {
        info.PreviousCharacterValue = c - 1;
    }
    if (c < end) {
        info.NextCharacterValue = c + 1;
    }
    return true;
}

constexpr int32_t kPreferredMappingNone = 0;
constexpr int32_t kPreferredMappingUnicodeBmp = 1;
constexpr int32_t kPreferredMappingUnicodeFull = 2;
constexpr int32_t kPreferredMappingSymbol = 3;
// Base value for the encodings 2 to 6, which become 4 to 8, so the numbers after it must stay
// free.
constexpr int32_t kPreferredMappingShiftJis = 4;

} // namespace

// ---------------------------------------------------------------------------------------------------
// TFontCharacterMappings

TFontCharacterMappings::TFontCharacterMappings() = default;

TFontCharacterMappings::~TFontCharacterMappings() = default;

// The FPref fields keep their values here; GetPreferredMappingFromStream resets them when it next
// runs.
void TFontCharacterMappings::Clear() {
    TheMappingStream.Clear();
    TheAvailableUnicodeBlocks.Clear();
    TheUnicodeBlocksExtended.Clear();
}

int32_t TFontCharacterMappings::GetPreferredMappingFromStream() {
    FPrefPlatformID = -1;
    FPrefPlatformSpecificEncodingID = -1;
    if (TheMappingStream.Size() == 0) {
        return kPreferredMappingNone;
    }
    int32_t result = kPreferredMappingNone;
    for (const TCmapEncodingRecord& record : CmapEncodingRecords(CmapTableReader(TheMappingStream))) {
        FPrefPlatformID = record.platformID;
        FPrefPlatformSpecificEncodingID = record.encodingID;
        if (record.platformID != 3) {
            continue;
        }
        // Encoding 10 wins wherever it stands in the table. Among the others the first recognised
        // record decides, and later ones do not replace it.
        if (record.encodingID == 10) {
            result = kPreferredMappingUnicodeFull;
        } else if (result == kPreferredMappingNone) {
            if (record.encodingID == 1) {
                result = kPreferredMappingUnicodeBmp;
            } else if (record.encodingID == 0) {
                result = kPreferredMappingSymbol;
            } else if (record.encodingID >= 2 && record.encodingID <= 6) {
                result = kPreferredMappingShiftJis + record.encodingID - 2;
            }
        }
    }
    return result;
}

TCharacterMappingInfo TFontCharacterMappings::GetGlyphIndexFromStream(int32_t codePoint) {
    TCharacterMappingInfo result;
    if (TheMappingStream.Size() == 0) {
        // With no table, each code point serves as its own index.
        result.UnicodeMappingIndex = codePoint;
        return result;
    }
    int64_t c = codePoint;
    int32_t preferred = GetPreferredMappingFromStream();
    const TBoundedReader reader = CmapTableReader(TheMappingStream);
    for (const TCmapEncodingRecord& record : CmapEncodingRecords(reader)) {
        uint16_t format = 0;
        if (record.platformID != 3 || !reader.TryRead(record.subtableOffset, format)) {
            continue;
        }
        switch (record.encodingID) {
        case 1:
            if (preferred == kPreferredMappingUnicodeBmp && format == 4) {
                result = GetMappingInfoFormat4(record.subtableOffset, c);
            }
            break;
        case 0:
            if (preferred != kPreferredMappingSymbol) {
                break;
            }
            // Symbol fonts map their characters to U+F000..U+F0FF; a character of that area itself
            // is not looked up, and one of the 8-bit range is looked up at its place there.
            if (c >= 0xF000 && c <= 0xF0FF) {
                result.GlyphIndex = -1;
                break;
            }
            // For example 0x41 is looked up as 0xF041, and the neighbours in the result are then
            // values of that area too.
            if (c >= 0 && c <= 255) {
                c += 0xF000;
            }
            if (format == 4) {
                result = GetMappingInfoFormat4(record.subtableOffset, c);
            }
            break;
        case 10:
        case 2:
            // The results 5 to 8 (encodings 3 to 6) match no case, so such a table gives the
            // default result.
            if ((record.encodingID == 10 && preferred == kPreferredMappingUnicodeFull) ||
                (record.encodingID == 2 && preferred == kPreferredMappingShiftJis)) {
                if (format == 4) {
                    result = GetMappingInfoFormat4(record.subtableOffset, c);
                } else if (format == 12) {
                    result = GetMappingInfoFormat12(record.subtableOffset, c);
                }
            }
            break;
        default:
            break;
        }
    }
    return result;
}

TCharacterMappingInfo TFontCharacterMappings::GetMappingInfoFormat4(uint32_t subtableOffset,
                                                                    int64_t codePoint) {
    TCharacterMappingInfo info;
    const TBoundedReader reader = CmapTableReader(TheMappingStream);
    uint16_t segCountX2 = 0;
    // The loop below leaves out the last segment, so fewer than two segments leave nothing to
    // search.
    if (!reader.TryRead(int64_t{subtableOffset} + kCmapFormat4HeaderLayout.OffsetOf(u"segCountX2"),
                        segCountX2) ||
        segCountX2 < 4) {
        return info;
    }
    const int64_t segCount = segCountX2 / 2;
    // Four parallel arrays follow the header. With segCountX2 = 8 there are 4 segments, and the
    // start codes, deltas and range offsets begin 10, 18 and 26 bytes after the end codes.
    const int64_t endCodes = int64_t{subtableOffset} + kCmapFormat4HeaderLayout.Size;
    const int64_t startCodes = endCodes + 2 * segCount + 2; // after reservedPad
    const int64_t idDeltas = startCodes + 2 * segCount;
    const int64_t idRangeOffsets = idDeltas + 2 * segCount;
    // The range offsets come last, so if they fit, the other three arrays do too. The unchecked
    // reads in the loop rely on this.
    if (!reader.Fits(idRangeOffsets, 2 * segCount)) {
        return info;
    }
    int64_t count = 0;
    // The last segment is the format's closing 0xFFFF entry; skipping it keeps it out of the count
    // and the neighbours. The loop runs on after a hit because a later segment may supply the next
    // character.
    for (int64_t i = 0; i + 1 < segCount; ++i) {
        const auto end = reader.ReadUnchecked<uint16_t>(endCodes + 2 * i);
        const auto start = reader.ReadUnchecked<uint16_t>(startCodes + 2 * i);
        const auto delta = reader.ReadUnchecked<uint16_t>(idDeltas + 2 * i);
        const auto rangeOffset = reader.ReadUnchecked<uint16_t>(idRangeOffsets + 2 * i);
        if (!VisitMappedRange(start, end, codePoint, count, info)) {
            continue;
        }
        if (rangeOffset == 0) {
            // The delta is read unsigned and the sum wraps: 65507 (that is, -29) plus character 32
            // is 65539, giving glyph 3.
            info.GlyphIndex = static_cast<int32_t>((delta + codePoint) % 65536);
            continue;
        }
        // idRangeOffset counts from its own position into glyphIdArray; an address outside the table
        // maps to the missing glyph.
        uint16_t glyph = 0;
        // With 4 segments, a range offset of 6 in segment 1 points just past the offsets array, at
        // the first glyph entry; the character start + 3 then takes the fourth.
        reader.TryRead(idRangeOffsets + 2 * i + rangeOffset + 2 * (codePoint - start), glyph);
        // Glyph 0 means missing and must stay 0, so the delta is not applied to it.
        if (glyph != 0 && delta != 0) {
            glyph = static_cast<uint16_t>((glyph + delta) % 65536);
        }
        info.GlyphIndex = glyph;
    }
    return info;
}

TCharacterMappingInfo TFontCharacterMappings::GetMappingInfoFormat12(uint32_t subtableOffset,
                                                                     int64_t codePoint) {
    TCharacterMappingInfo info;
    const TBoundedReader reader = CmapTableReader(TheMappingStream);
    uint32_t numGroups = 0;
    const int64_t groups = int64_t{subtableOffset} + kCmapGroupsHeaderLayout.Size;
    // Checking that all groups fit also bounds numGroups by the table's size, and the 64-bit
    // product cannot wrap for a huge count.
    if (!reader.TryRead(int64_t{subtableOffset} + kCmapGroupsHeaderLayout.OffsetOf(u"numGroups"),
                        numGroups) ||
        !reader.Fits(groups, kCmapMapGroupLayout.Size * int64_t{numGroups})) {
        return info;
    }
    int64_t count = 0;
    for (int64_t i = 0; i < numGroups; ++i) {
        TCmapMapGroup group;
        // The result can be ignored because the groups were checked as a whole above.
        reader.TryReadRecord(groups + kCmapMapGroupLayout.Size * i, kCmapMapGroupLayout, group);
        if (VisitMappedRange(group.startCharCode, group.endCharCode, codePoint, count, info)) {
            // A group starting at 0x1F600 with glyph 500 gives 503 for 0x1F603. The sum is 64-bit,
            // and a glyph too large for int32_t becomes -1.
            int64_t glyph = codePoint + group.startGlyphID - int64_t{group.startCharCode};
            info.GlyphIndex = glyph > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(glyph);
        }
    }
    return info;
}

} // namespace qm
