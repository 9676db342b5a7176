#pragma once
// The code-page range words of the OS/2 table (ulCodePageRange1 and 2), computed from the characters a
// font maps and the character lists of the legacy code pages (TCodePageList) that the global data
// module carries as code-page tables, one per code page ("MSWC1250.dat", "MCROMAN.dat", "OEM.dat" ...).
//
// A table is text: comment lines starting with "#", then "code;unicode" lines in hexadecimal. Only the
// Unicode value counts; control characters, surrogates and the private use area never do.

#include "rtl/lists.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TFontContainer;
class TStream;

// The Unicode values of one code page in file order (duplicates stay).
class TCodePageList : public TList<int32_t> {
public:
    TCodePageList() = default;

    // When set (as after construction), the characters of Windows code page 1252 are left out, so that a
    // list holds only what its code page adds to Latin 1.
    void SetIgnoreLatin1(bool aValue) { FIgnoreLatin1 = aValue; }

    // Both empty the list, then take the lines of the stream (from position 0) or the file (when it
    // exists). A read error leaves the list empty; a line that cannot be parsed is skipped.
    void LoadFromStream(TStream& Stream);
    void LoadFromFile(const std::u16string& TheFilename);

    int32_t GetUnicodeValue(int32_t Index) const { return Items(Index); }
    // Linear search.
    bool HasUnicodeValue(int32_t TheUnicodeValue) const;

    // A character of Windows code page 1252 (what IgnoreLatin1 leaves out).
    static bool IsWindows1252Character(int32_t aCodepoint);

private:
    // The tables are ASCII: a line is taken as its bytes.
    void ParseLine(std::string_view aLine);

    bool FIgnoreLatin1 = true;
};

class TCodePages {
public:
    // Range word 1. A symbol font gets only bit 31. Otherwise bit 0 (Latin 1) and the bits of every code
    // page the font supports; the Chinese and Korean bits of aCurrenTCodePageRange (the font's stored
    // word) are only confirmed, never added, and Japanese is added only while none of them is claimed.
    uint32_t CalculatedCodePageRange1(TFontContainer& aFontContainerList,
                                      uint32_t aCurrenTCodePageRange) const;
    // Range word 2: the DOS code pages in bits 16 to 31; 0 for a symbol font.
    uint32_t CalculatedCodePageRange2(TFontContainer& aFontContainerList) const;
    // Word 1 (from the font's stored word 1) in the low 32 bits, word 2 in the high 32 bits.
    uint64_t CalculatedCodePageRanges(TFontContainer& aFontContainerList) const;

    // Whether the font covers the code page of the table aResourceName (".dat" is appended): at least one
    // of its characters mapped to a glyph other than glyph 0, and at least 82 % of them (14 % for a list
    // of 1000 or more). Yes also when there are no code-page tables or a table cannot be read; no for an
    // empty list.
    bool CodePageSupported(TFontContainer& aFontContainerList, std::u16string_view aResourceName) const;

private:
    // CodePageSupported against aMapped: the code points the font maps to a glyph other than glyph 0,
    // ascending (one walk over the character map serves every code page).
    static bool Supported(const std::vector<int32_t>& aMapped, std::u16string_view aResourceName);
    static std::vector<int32_t> MappedCodepoints(TFontContainer& aFontContainerList);
};

// The process-wide code-page table.
TCodePages& CodePages();

} // namespace qm
