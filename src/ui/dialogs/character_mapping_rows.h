#pragma once
// The rows of the character dialog's two lists: the Unicode blocks, and the named characters of one
// block with the glyph the font maps to each.

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class TFontContainer;
class TUnicodeBlock;
class TUnicodeBlocks;
class TUnicodeNames;

struct TCharacterMappingRow {
    int32_t CodePoint = 0;
    // The code in the user's code notation.
    std::u16string Value;
    // The index of the mapped glyph; empty when the font maps none.
    std::u16string Glyph;
    std::u16string Name;
};

// The entries of the name table inside the block, in table order. Without a font every glyph cell is
// empty.
std::vector<TCharacterMappingRow> CharacterMappingRows(const TUnicodeNames& aNames,
                                                       const TUnicodeBlock& aBlock,
                                                       TFontContainer* aFontContainer);

// The position of the first block in list order that holds the code point; -1 when none does.
int32_t BlockIndexOfCodePoint(const TUnicodeBlocks& aBlocks, int32_t aCodePoint);

} // namespace qm
