#pragma once
// The character map ('cmap' table) of an installed font, for "does this font have a glyph for the
// character" and for stepping through the characters it covers. The font file is found through
// fontconfig and its 'cmap' read from the file; look-ups walk the raw table.
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TUnicodeBlock;

// -1 in a field means "none".
struct TCharacterMappingInfo {
    int32_t GlyphIndex = -1;
    // The position of the character among those the table covers, counting from 0.
    int32_t UnicodeMappingIndex = -1;
    // The covered characters before and after it.
    int64_t PreviousCharacterValue = -1;
    int64_t NextCharacterValue = -1;
};

class TFontCharacterMappings {
public:
    TFontCharacterMappings();
    TFontCharacterMappings(const TFontCharacterMappings&) = delete;
    TFontCharacterMappings& operator=(const TFontCharacterMappings&) = delete;
    ~TFontCharacterMappings();

    // Reads the 'cmap' of the installed font of that family and style into TheMappingStream: 0 on
    // success; -4 when no installed font of exactly that family exists or its data cannot be read, -2
    // when it has no 'cmap', -3 when the 'cmap' cannot be read. On failure the stream is empty.
    int32_t GetFontDataMappings(std::u16string_view faceName, bool bold, bool italic);
    // The same for a font file (faceIndex chooses the font of a collection).
    int32_t GetFontDataMappingsFromFontFile(const std::u16string& fileName, int32_t faceIndex);

    // 0 none, 1 Windows Unicode BMP (3,1), 2 Windows Unicode full repertoire (3,10), 3 Windows symbol
    // (3,0), 4 to 8 the Windows encodings 2 to 6.
    int32_t GetPreferredMappingFromStream();
    TCharacterMappingInfo GetGlyphIndexFromStream(int32_t codePoint);
    void Clear();

    bool IncludeAllUnicodeCharacters() const { return FIncludeAllUnicodeCharacters; }
    void SetIncludeAllUnicodeCharacters(bool value) { FIncludeAllUnicodeCharacters = value; }
    bool IsType1() const { return FIsType1; }
    int32_t PrefPlatformID() const { return FPrefPlatformID; }
    int32_t PrefPlatformSpecificEncodingID() const { return FPrefPlatformSpecificEncodingID; }

    // The raw 'cmap' table, big-endian as in the font file; empty when none was read.
    TMemoryStream TheMappingStream;
    TObjectList<TUnicodeBlock> TheAvailableUnicodeBlocks;
    TObjectList<TUnicodeBlock> TheUnicodeBlocksExtended;

private:
    TCharacterMappingInfo GetMappingInfoFormat4(uint32_t subtableOffset, int64_t codePoint);
    TCharacterMappingInfo GetMappingInfoFormat12(uint32_t subtableOffset, int64_t codePoint);

    bool FIncludeAllUnicodeCharacters = false;
    bool FIsType1 = false;
    int32_t FPrefPlatformID = -1;
    int32_t FPrefPlatformSpecificEncodingID = -1;
};

} // namespace qm
