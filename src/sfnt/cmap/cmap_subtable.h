#pragma once
// One subtable of the character map: the character-to-glyph mappings of one encoding record, the Unicode
// variation sequences of a format 14 subtable, the subtable's language and its format number.
//
// The format is never derived from the data: whoever creates the record sets it, or it is read from the
// file; a subtable reads and writes itself in that format (0, 2, 4, 6, 12, 13 or 14).
//
// Reading checks every offset, count and length against the subtable's bytes (its length field, cut to
// the bytes the table holds): a field that does not fit ends the subtable with a warning, keeping what
// was read. Formats 4, 12 and 13 map each code point once, the first time it is met; glyph indexes at or
// above the font's glyph count (when known) and above 65,535 are dropped with a warning.
//
// Writing sorts the mappings by character (stably) and writes each character's first mapping; what a
// format cannot hold is left out: formats 0 and 6 write 8-bit and 16-bit codes, formats 2 and 4 the
// Basic Multilingual Plane (format 4 never U+FFFF), formats 12 and 13 code points up to U+10FFFF. A
// format 4 subtable is limited to 65,535 bytes: the mappings beyond are left out with a warning, and
// Format4CutCount tells beforehand how many that would be, so that the exporter can add format 12
// records for them.

#include "fontdata/records/table_list_items.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qm {

class TBoundedReader;
class TStream;

namespace cmap_io {
class TCmapMappingSink;
} // namespace cmap_io

// A Unicode variation sequence of a format 14 subtable. A negative GlyphIndex marks a default sequence
// (the glyph is the one the base character maps to); the readers store -Base there.
struct TVariationSequence {
    int32_t Base = 0;
    int32_t Selector = 0;
    int32_t GlyphIndex = 0;

    friend bool operator==(const TVariationSequence&, const TVariationSequence&) = default;
};

class TUnicodeVariationSequences {
public:
    void AddSequence(int32_t aBase, int32_t aSelector, int32_t aGlyphIndex);
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    // Raises EArgumentOutOfRangeException outside 0 .. Count - 1.
    const TVariationSequence& Get(int32_t Index) const;
    void Clear() { fItems.clear(); }
    // By Selector, then by Base, ascending; equal sequences keep their order.
    void SortForExport();

    std::vector<TVariationSequence> fItems;
};

// The mappings of a subtable, in the order they were added or read until a sort.
class TCharacterToGlyphIndexMappings {
public:
    void Add(const TCharacterToGlyphIndexMapping& aMapping) {
        CharacterToGlyphIndexMappingsList.push_back(aMapping);
    }
    // Both raise EArgumentOutOfRangeException outside 0 .. Count - 1.
    void Delete(int32_t Index);
    const TCharacterToGlyphIndexMapping& Get(int32_t Index) const;
    int32_t Count() const { return static_cast<int32_t>(CharacterToGlyphIndexMappingsList.size()); }
    void Clear() { CharacterToGlyphIndexMappingsList.clear(); }
    // Ascending Character, compared as signed 32-bit values; mappings of one character keep their order.
    void SortTheMappings();

    std::vector<TCharacterToGlyphIndexMapping> CharacterToGlyphIndexMappingsList;
};

// How many code points the subtables of one table may still produce or pass over while they are read,
// so that a hostile table (thousands of records on one subtable of all of Unicode) cannot run away. The
// default allows three subtables of every code point: a last-resort font maps all of Unicode in its
// (0, 4) and (3, 10) records, beside its Basic Multilingual Plane records.
struct TCmapReadBudget {
    static constexpr int64_t kDefaultCodePoints = 3 * int64_t{0x110000};
    int64_t CodePointsLeft = kDefaultCodePoints;
    bool Reported = false;
};

class TCmapEncodingSubTable {
public:
    TCmapEncodingSubTable();
    ~TCmapEncodingSubTable();

    // Frees all mappings; the variation sequences stay.
    void Clear();
    // Reads the subtable whose format field is at the stream's position, with the glyph check against
    // InitialNumGlyphs (0: none). An unknown format gives the warning "Unsupported cmap encoding format:
    // Format %d" and an empty format 4 subtable. Only a format 4 subtable of no segments raises
    // (FontException). The stream is left after the bytes read.
    void LoadFromStream(TStream& aStream, uint32_t InitialNumGlyphs);
    // The same from the bytes of the subtable to the end of its table.
    void LoadFromBytes(std::span<const uint8_t> aData, uint32_t InitialNumGlyphs, TCmapReadBudget& aBudget);
    // Sorts the mappings, writes the format, then the subtable in it; leaves the stream at its end. Any
    // other format raises FontException "Unsupported cmap encoding format: Format %d Version %d" after
    // the format word.
    void SaveToStream(TStream& aStream);

    // Appends; no check for duplicates. Note the order: glyph first.
    void AddCharacterToGlyphIndexMappings(int32_t GlyphIndex, int32_t Character);
    // Formats 12 and 13.
    bool SupportsSupplementaryPlanes() const;
    // The glyph of the first mapping of the character, or -1.
    int32_t GetGlyphIndex(int32_t Character) const;
    // The character of the first mapping to the glyph, or -1.
    int32_t GlyphsFirstMapping(int32_t TheGlyphIndex) const;
    bool GlyphHasMappings(int32_t TheGlyphIndex) const;
    // A mapping to a glyph other than 0 has a character in RangeStart .. RangeEnd.
    bool HasCharacterInUnicodeRange(uint32_t RangeStart, uint32_t RangeEnd) const;
    // Removes every mapping of exactly that character to that glyph.
    void DeleteCharacterValue(int32_t GlyphIndex, int32_t Character);
    // A glyph was deleted: its mappings go, every higher glyph index goes down by one.
    void DeleteGlyphMappings(int32_t TheGlyphIndex);
    // Removes the mappings to the glyph; other glyph indexes stay.
    void ClearGlyphMappings(int32_t TheGlyphIndex);
    // A glyph was inserted: every glyph index at or above it goes up by one.
    void InsertGlyphMappings(int32_t TheGlyphIndex);
    // Mappings to Index1 point to Index2 and the other way round.
    void Swap(int32_t Index1, int32_t Index2);
    void RemoveAbove64K();
    // Removes each mapping to a glyph index at or above NumberOfGlyphs with a warning; true when any went.
    bool RemoveInvalidMappings(int32_t NumberOfGlyphs);
    // No mappings and no variation sequences.
    bool IsEmpty() const;
    // Widens a character range by the mappings to glyphs other than 0 (a bound of 0 or less is unset),
    // keeping the glyphs of the two ends.
    void GetMinMaxIndexValues(int32_t& FirstIndex, int32_t& LastIndex, int32_t& FirstCharIndexIndex,
                              int32_t& LastCharIndexIndex) const;
    // Macintosh Roman codes become Unicode values; a code without one, or a mapping to glyph 0, goes.
    void ConvertFromMacToMicrosoftUnicodeBMPOnly();
    bool CorrectSubTableFormat0() { return true; }
    bool CorrectSubTableFormat6() { return true; }
    // A copy through the file form: Source is written (and so sorted) and read back without the glyph
    // check; what Source's format cannot hold is not copied.
    void Assign(TCmapEncodingSubTable& Source);
    // How many mappings the format 4 writer would leave out because the subtable would exceed 65,535
    // bytes (0 when everything fits); the mappings get sorted.
    int32_t Format4CutCount();

    int32_t Count() const { return CharacterToGlyphIndexMappings.Count(); }
    const TCharacterToGlyphIndexMapping& Get(int32_t Index) const {
        return CharacterToGlyphIndexMappings.Get(Index);
    }
    uint16_t SubTableFormat() const { return FSubTableFormat; }
    // Only stores the number; the mappings stay as they are.
    void SetSubTableFormat(uint16_t aValue) { FSubTableFormat = aValue; }

    TCharacterToGlyphIndexMappings CharacterToGlyphIndexMappings;
    TUnicodeVariationSequences fUnicodeVariationSequences;
    // Formats 0, 2, 4 and 6 write its low 16 bits, formats 12 and 13 all 32.
    uint32_t FSubTableLanguage = 0;
    uint16_t FSubTableFormat = 0;

private:
    // Each reads aWindow, the subtable's bytes from its format word on as far as its length (cut to the
    // table) goes; a field beyond them raises EFontDataEnd naming the field and its offset.
    void LoadFormat0(const TBoundedReader& aWindow, cmap_io::TCmapMappingSink& aSink);
    void LoadFormat2(const TBoundedReader& aWindow, cmap_io::TCmapMappingSink& aSink);
    void LoadFormat4(const TBoundedReader& aWindow, cmap_io::TCmapMappingSink& aSink);
    void LoadFormat6(const TBoundedReader& aWindow, cmap_io::TCmapMappingSink& aSink);
    void LoadFormat12(const TBoundedReader& aWindow, cmap_io::TCmapMappingSink& aSink);
    void LoadFormat13(const TBoundedReader& aWindow, cmap_io::TCmapMappingSink& aSink);
    void LoadFormat14(const TBoundedReader& aWindow, cmap_io::TCmapMappingSink& aSink);
    // Each appends the whole subtable to aOut, its header first.
    void SaveFormat0(std::vector<uint8_t>& aOut) const;
    void SaveFormat2(std::vector<uint8_t>& aOut) const;
    void SaveFormat4(std::vector<uint8_t>& aOut) const;
    void SaveFormat6(std::vector<uint8_t>& aOut) const;
    void SaveFormat12(std::vector<uint8_t>& aOut) const;
    void SaveFormat13(std::vector<uint8_t>& aOut) const;
    void SaveFormat14(std::vector<uint8_t>& aOut);
    void SortIfNeeded();
};

} // namespace qm
