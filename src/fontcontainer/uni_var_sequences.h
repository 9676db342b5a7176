#pragma once
// The Unicode variation sequences of a font: a base character followed by a variation selector that
// selects a glyph (the format 14 subtable of the character map). Entries stay in insertion order until
// SortByBase; the list refuses no duplicates (callers ask Exists first).
//
// Stream form (project and undo streams), all UInt32 big-endian: the count, then per entry the base,
// the selector and the glyph index of the entry's glyph.
//
// Text file, one line per item:
//   # Unicode Variation Sequences
//   # Base Selector GlyphName
//   <base> <selector> <glyph name>       (one line per entry, in list order)
// Base and selector are written in the application's code notation (decimal, "$" or "0x" and upper-case
// hexadecimal); the notation of bare hexadecimal digits is written with "0x", so that the file reads
// back. Reading takes decimal or "$"/"0x" hexadecimal and skips every line it cannot use.

#include "rtl/lists.h"

#include <cstdint>
#include <string>

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TStream;

struct TUniVarSequence {
    int32_t Base = 0;
    int32_t Selector = 0;
    // Not owned.
    TGlyphContainer* Glyph = nullptr;

    // The same base and selector.
    bool IsSame(int32_t aBase, int32_t aSelector) const { return Base == aBase && Selector == aSelector; }
};

class TUniVarSequences : public TObjectList<TUniVarSequence> {
public:
    explicit TUniVarSequences(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}
    TUniVarSequences(const TUniVarSequences&) = delete;
    TUniVarSequences& operator=(const TUniVarSequences&) = delete;

    TFontContainer* FontContainer() const { return fFontContainer; }
    TUniVarSequence* AddSequence(int32_t aBase, int32_t aSelector, TGlyphContainer* aGlyph);
    // An entry of that base and selector exists.
    bool Exists(int32_t aBase, int32_t aSelector) const;
    // From the last entry to the first, removes every entry whose glyph is in gsDeletePending.
    void DeleteMarkedGlyphs();
    // By base, then selector, both ascending; equal pairs in no fixed order.
    void SortByBase();
    // Clears, then appends each source entry with the glyph of this list's font at the source glyph's
    // index. An index outside this font raises EArgumentOutOfRangeException and keeps the list.
    void Assign(const TUniVarSequences& aSource);

    void SaveToStream(TStream& StreamData) const;
    // Both lists' stream forms are byte for byte the same: same order, values and glyph indexes.
    bool EqualsBinary(const TUniVarSequences& Source) const;

    // Replaces the entries by the file's usable lines; a file that cannot be opened raises EFOpenError.
    void LoadFromFile(const std::u16string& aFilename);
    // Writes a temporary file beside the target and renames it over the target, so that a failed save
    // leaves the old file whole. The file is in the ANSI code page (Windows-1252) unless a glyph name
    // needs more, then UTF-8 with a byte-order mark.
    void SaveToFile(const std::u16string& aFilename) const;

private:
    TFontContainer* fFontContainer = nullptr;
};

} // namespace qm
