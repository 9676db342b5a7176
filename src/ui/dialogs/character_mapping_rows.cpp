/*
 * Turns the Unicode name table into display rows for one block, and finds the block that holds a
 * code point. The row builder searches for the block's first entry and walks on until an entry
 * passes the block's end, so both steps rely on the table's code-point order.
 */
#include "ui/dialogs/character_mapping_rows.h"

#include "fontcontainer/font_container.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "fontdata/unicode/unicode_names.h"
#include "foundation/code_and_number_text.h"

namespace qm {

namespace {

// The first entry at or above the code point: the entries are in code-point order.
int32_t FirstEntryFrom(const TUnicodeNames& aNames, int32_t aCodePoint) {
    // Binary search: entries before low are below the code point, entries from high on are not.
    // With entries 20, 41, 42 and code point 33 it returns 1. It returns Count() when every entry
    // is lower or the table is empty, and the caller's loop then adds no row.
    int32_t low = 0;
    int32_t high = aNames.Count();
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (aNames.Items(middle).UnicodeValue < aCodePoint) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

} // namespace

std::vector<TCharacterMappingRow> CharacterMappingRows(const TUnicodeNames& aNames,
                                                       const TUnicodeBlock& aBlock,
                                                       TFontContainer* aFontContainer) {
    std::vector<TCharacterMappingRow> rows;
    for (int32_t i = FirstEntryFrom(aNames, aBlock.StartCode); i < aNames.Count(); ++i) {
        const TUnicodeMapping& entry = aNames.Items(i);
        if (entry.UnicodeValue > aBlock.EndCode) {
            break;
        }
        TCharacterMappingRow row;
        row.CodePoint = entry.UnicodeValue;
        row.Value = CodeToText(entry.UnicodeValue);
        if (aFontContainer != nullptr) {
            row.Glyph = IntToStrOrEmpty(aFontContainer->GlyphIndexByCodepoint(entry.UnicodeValue));
        }
        row.Name = entry.UnicodeName;
        rows.push_back(std::move(row));
    }
    return rows;
}

int32_t BlockIndexOfCodePoint(const TUnicodeBlocks& aBlocks, int32_t aCodePoint) {
    for (int32_t i = 0; i < aBlocks.Count(); ++i) {
        if (aBlocks.Items(i).Contains(aCodePoint)) {
            return i;
        }
    }
    return -1;
}

} // namespace qm
