#pragma once
// What changed in the model and what part of the views a font change invalidates.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"
#include "rtl/sets.h"

#include <cstdint>

namespace qm {

// What part of the views a font change invalidates.
enum class TFontInvalidateEvent : uint8_t {
    ieFont,
    ieGlyphs,
    ieGlyphsChange,
    ieCategoriesOutlines,
    ieCategoriesFull,
    ieMenuItems,
    ieGlyphSelection,
    ieElementSelection,
    iePosition,
    ieCaption
};
using TFontInvalidateEvents = TSet<TFontInvalidateEvent>;

// What changed in the model (passed by TFontChanged).
enum class TModelChange : uint8_t {
    mcAny,
    mcMenu,
    mcFontProperties,
    mcGlyph,
    mcCoordinates,
    mcMaster,
    mcSelectionMode,
    mcGlyphSelection,
    mcElementSelection
};
using TModelChanges = TSet<TModelChange>;

QM_ENUM_COUNT_FROM_LAST(TFontInvalidateEvent, ieCaption)
QM_ENUM_COUNT_FROM_LAST(TModelChange, mcElementSelection)

} // namespace qm
