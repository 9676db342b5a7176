#include "fontdata/unicode/font_character_mappings.h"

#include "fontdata/unicode/unicode_blocks.h"
#include "rtl/files.h"
#include "rtl/strings.h"

#include <algorithm>
#include <limits>

namespace qm {

namespace {

// Big-endian reads from the raw 'cmap' table; a read that does not fit the table fails.
class TCmapTableReader {
public:
    explicit TCmapTableReader(TMemoryStream& stream)
        : fData(stream.Memory()), fSize(static_cast<uint64_t>(std::max<int64_t>(0, stream.Size()))) {}

    bool U16(uint64_t offset, uint16_t& value) const {
        if (fSize < 2 || offset > fSize - 2) {
            return false;
        }
        value = static_cast<uint16_t>(fData[offset] << 8 | fData[offset + 1]);
        return true;
    }
    bool U32(uint64_t offset, uint32_t& value) const {
        if (fSize < 4 || offset > fSize - 4) {
            return false;
        }
        value = static_cast<uint32_t>(fData[offset]) << 24 | static_cast<uint32_t>(fData[offset + 1]) << 16 |
                static_cast<uint32_t>(fData[offset + 2]) << 8 | static_cast<uint32_t>(fData[offset + 3]);
        return true;
    }
    // Whether count bytes starting at offset lie inside the table.
    bool Fits(uint64_t offset, uint64_t count) const { return offset <= fSize && count <= fSize - offset; }

private:
    const uint8_t* fData;
    uint64_t fSize;
};

struct TCmapEncodingRecord {
    uint16_t PlatformID = 0;
    uint16_t EncodingID = 0;
    uint32_t Offset = 0;
};

// The encoding records of the 'cmap' header that lie inside the table.
std::vector<TCmapEncodingRecord> CmapEncodingRecords(const TCmapTableReader& reader) {
    std::vector<TCmapEncodingRecord> records;
    uint16_t numTables = 0;
    if (!reader.U16(2, numTables)) {
        return records;
    }
    for (uint32_t i = 0; i < numTables; ++i) {
        uint64_t at = 4 + 8 * static_cast<uint64_t>(i);
        TCmapEncodingRecord record;
        if (!reader.U16(at, record.PlatformID) || !reader.U16(at + 2, record.EncodingID) ||
            !reader.U32(at + 4, record.Offset)) {
            break;
        }
        records.push_back(record);
    }
    return records;
}

int32_t ClampMappingIndex(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, -1, std::numeric_limits<int32_t>::max()));
}

// The rules shared by the format-4 segments and the format-12 groups. Returns true for the range that
// holds the code point.
bool VisitMappedRange(int64_t start, int64_t end, int64_t c, int64_t& count, TCharacterMappingInfo& info) {
    if (end < start) {
        return false; // a malformed range covers nothing
    }
    if (end < c) {
        info.PreviousCharacterValue = end;
        count += end - start + 1;
        return false;
    }
    if (start > c) {
        if (info.NextCharacterValue == -1) {
            info.NextCharacterValue = start;
        }
        return false;
    }
    count += c - start;
    info.UnicodeMappingIndex = ClampMappingIndex(count);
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
constexpr int32_t kPreferredMappingShiftJis = 4;

} // namespace

// ---------------------------------------------------------------------------------------------------
// TFontCharacterMappings

TFontCharacterMappings::TFontCharacterMappings() = default;

TFontCharacterMappings::~TFontCharacterMappings() = default;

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
    for (const TCmapEncodingRecord& record : CmapEncodingRecords(TCmapTableReader(TheMappingStream))) {
        FPrefPlatformID = record.PlatformID;
        FPrefPlatformSpecificEncodingID = record.EncodingID;
        if (record.PlatformID != 3) {
            continue;
        }
        if (record.EncodingID == 10) {
            result = kPreferredMappingUnicodeFull;
        } else if (result == kPreferredMappingNone) {
            if (record.EncodingID == 1) {
                result = kPreferredMappingUnicodeBmp;
            } else if (record.EncodingID == 0) {
                result = kPreferredMappingSymbol;
            } else if (record.EncodingID >= 2 && record.EncodingID <= 6) {
                result = kPreferredMappingShiftJis + record.EncodingID - 2;
            }
        }
    }
    return result;
}

TCharacterMappingInfo TFontCharacterMappings::GetGlyphIndexFromStream(int32_t codePoint) {
    TCharacterMappingInfo result;
    if (TheMappingStream.Size() == 0) {
        result.UnicodeMappingIndex = codePoint;
        return result;
    }
    int64_t c = codePoint;
    int32_t preferred = GetPreferredMappingFromStream();
    TCmapTableReader reader(TheMappingStream);
    for (const TCmapEncodingRecord& record : CmapEncodingRecords(reader)) {
        uint16_t format = 0;
        if (record.PlatformID != 3 || !reader.U16(record.Offset, format)) {
            continue;
        }
        switch (record.EncodingID) {
        case 1:
            if (preferred == kPreferredMappingUnicodeBmp && format == 4) {
                result = GetMappingInfoFormat4(record.Offset, c);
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
            if (c >= 0 && c <= 255) {
                c += 0xF000;
            }
            if (format == 4) {
                result = GetMappingInfoFormat4(record.Offset, c);
            }
            break;
        case 10:
        case 2:
            if ((record.EncodingID == 10 && preferred == kPreferredMappingUnicodeFull) ||
                (record.EncodingID == 2 && preferred == kPreferredMappingShiftJis)) {
                if (format == 4) {
                    result = GetMappingInfoFormat4(record.Offset, c);
                } else if (format == 12) {
                    result = GetMappingInfoFormat12(record.Offset, c);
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
    TCmapTableReader reader(TheMappingStream);
    uint16_t segCountX2 = 0;
    if (!reader.U16(uint64_t{subtableOffset} + 6, segCountX2) || segCountX2 < 4) {
        return info;
    }
    uint64_t segCount = segCountX2 / 2;
    uint64_t endCodes = uint64_t{subtableOffset} + 14;
    uint64_t startCodes = endCodes + 2 * segCount + 2; // after reservedPad
    uint64_t idDeltas = startCodes + 2 * segCount;
    uint64_t idRangeOffsets = idDeltas + 2 * segCount;
    if (!reader.Fits(idRangeOffsets, 2 * segCount)) {
        return info;
    }
    int64_t count = 0;
    for (uint64_t i = 0; i + 1 < segCount; ++i) {
        uint16_t end = 0, start = 0, delta = 0, rangeOffset = 0;
        reader.U16(endCodes + 2 * i, end);
        reader.U16(startCodes + 2 * i, start);
        reader.U16(idDeltas + 2 * i, delta);
        reader.U16(idRangeOffsets + 2 * i, rangeOffset);
        if (!VisitMappedRange(start, end, codePoint, count, info)) {
            continue;
        }
        if (rangeOffset == 0) {
            info.GlyphIndex = static_cast<int32_t>((delta + codePoint) % 65536);
            continue;
        }
        // idRangeOffset counts from its own position into glyphIdArray; an address outside the table
        // maps to the missing glyph.
        uint16_t glyph = 0;
        uint64_t at = idRangeOffsets + 2 * i + rangeOffset + 2 * static_cast<uint64_t>(codePoint - start);
        reader.U16(at, glyph);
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
    TCmapTableReader reader(TheMappingStream);
    uint32_t numGroups = 0;
    uint64_t groups = uint64_t{subtableOffset} + 16;
    if (!reader.U32(uint64_t{subtableOffset} + 12, numGroups) ||
        !reader.Fits(groups, 12 * uint64_t{numGroups})) {
        return info;
    }
    int64_t count = 0;
    for (uint64_t i = 0; i < numGroups; ++i) {
        uint32_t start = 0, end = 0, startGlyph = 0;
        reader.U32(groups + 12 * i, start);
        reader.U32(groups + 12 * i + 4, end);
        reader.U32(groups + 12 * i + 8, startGlyph);
        if (VisitMappedRange(start, end, codePoint, count, info)) {
            int64_t glyph = codePoint + startGlyph - int64_t{start};
            info.GlyphIndex = glyph > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(glyph);
        }
    }
    return info;
}

} // namespace qm
