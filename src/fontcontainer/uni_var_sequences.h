#pragma once
// The Unicode variation sequences of a font: a base character followed by a variation selector that
// selects a glyph (the format 14 subtable of the character map). Entries stay in insertion order.

#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TFontContainer;
class TGlyphContainer;

struct TUniVarSequence {
    int32_t Base = 0;
    int32_t Selector = 0;
    // Not owned.
    TGlyphContainer* Glyph = nullptr;
};

class TUniVarSequences : public TObjectList<TUniVarSequence> {
public:
    explicit TUniVarSequences(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}
    TUniVarSequences(const TUniVarSequences&) = delete;
    TUniVarSequences& operator=(const TUniVarSequences&) = delete;

    TFontContainer* FontContainer() const { return fFontContainer; }
    TUniVarSequence* AddSequence(int32_t aBase, int32_t aSelector, TGlyphContainer* aGlyph);
    // From the last entry to the first, removes every entry whose glyph is in gsDeletePending.
    void DeleteMarkedGlyphs();

private:
    TFontContainer* fFontContainer = nullptr;
};

} // namespace qm
