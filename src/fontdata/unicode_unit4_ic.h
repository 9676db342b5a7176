#pragma once
// Four small services around characters:
// - TFontCharacterMappings: the character map ('cmap' table) of an installed font, for "does this font
//   have a glyph for the character" and for stepping through the characters it covers. The font file
//   is found through fontconfig and its 'cmap' read from the file; look-ups walk the raw table.
// - Conversions between code points or texts and the Windows code pages (932, 936, 949, 950, 1250 to
//   1258, 1361) through iconv, for the 'cmap' and 'name' tables.
// - TUnicodeArabicShapingEntries: the joining type of each character, from a file in the layout of
//   ArabicShaping.txt.
// - TUnicodeOMPL: the OpenType Mirroring Pairs List, the mirror of a character in a right-to-left run.
// Both lists are sorted by code point when they are loaded, never on a look-up, so concurrent look-ups
// (binary searches) need no lock.

#include "fontdata/font_data_types_records.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TStringList;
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

// ---------------------------------------------------------------------------------------------------
// Code pages. A code page this system does not convert behaves as one in which nothing is valid.

// The one UTF-16 unit of a single-byte code (below 256) or a double-byte code (high byte first); -1
// when the code is negative, invalid in the code page or does not give exactly one unit.
int32_t CodePageCharToUnicode(int32_t code, int32_t codePage);
// A two-byte code as high byte * 256 + low byte, a one-byte code as that byte; -1 for a negative code
// point, a character the code page cannot represent, or any other length.
int32_t UnicodeToCodePageChar(int32_t codePoint, int32_t codePage);
// The text's bytes in the code page (a character it cannot represent becomes its default character
// "?"), returned one byte per character as U+0000..U+00FF; empty when the conversion gives nothing.
std::u16string EncodeTextToCodePage(std::u16string_view text, int32_t codePage);
// Each character of U+0100 or above gives two bytes (high, then low), every other character one byte
// (its low byte); the bytes decoded from the code page, or empty when they are invalid in it.
std::u16string DecodeCodePageText(std::u16string_view text, int32_t codePage);

// ---------------------------------------------------------------------------------------------------
// Mirroring pairs

class TOMPLPair {
public:
    uint32_t UnicodeValue = 0;
    uint32_t Mirror = 0;
};

class TUnicodeOMPL : public TObjectList<TOMPLPair> {
public:
    // Replaces the pairs by the lines of the stream (UTF-8: "0028; 0029 # LEFT PARENTHESIS"); lines
    // that do not parse are skipped. The list is sorted by code point afterwards.
    void LoadFromStream(TStream& stream);
    bool Exists(uint32_t codePoint, uint32_t& mirror) const;

    bool fSortedByCodepoint = false;

protected:
    // A pair added from outside a load ends the sorted state; look-ups then search linearly.
    void Notify(TOMPLPair* const& item, TCollectionNotification action) override;

private:
    bool fLoading = false;
};

// ---------------------------------------------------------------------------------------------------
// Arabic joining types

class TZtUnicodeArabicShapingEntry {
public:
    uint32_t CodePoint = 0;
    TOpenTypeJoiningTypes JoiningType = TOpenTypeJoiningTypes::OTJTUndefined;
};

class TUnicodeArabicShapingEntries : public TObjectList<TZtUnicodeArabicShapingEntry> {
public:
    // Empties the list, then reads the file when it exists (byte-order-mark detection, else the ANSI
    // code page).
    void LoadFromFile(const std::u16string& fileName);
    void LoadFromStream(TStream& stream);
    // OTJTUndefined for a character without an entry.
    TOpenTypeJoiningTypes GetArabicShapingEntry(uint32_t codePoint) const;

    bool fSortedByCodepoint = false;

protected:
    void Notify(TZtUnicodeArabicShapingEntry* const& item, TCollectionNotification action) override;

private:
    void LoadFromLines(const TStringList& lines);
    bool fLoading = false;
};

} // namespace qm
