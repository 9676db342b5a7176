#pragma once
// States and modes of the windows and panels: the active document window, a panel's update status, the
// kerning editor mode, the purpose of the glyph-member picker, the overview's sort order and the
// directions in which something is covered.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"

#include <cstdint>

namespace qm {

// Which kind of document window is active.
enum class TActiveForm : uint8_t { tafNone, tafFont, tafGlyph };

// What a panel is updating; while not idle a control ignores its own change events.
enum class TUpdateStatus : uint8_t { usIdle, usUpdatingUI, usUpdatingValues };

// Kerning editor mode.
enum class TKerningEditMode : uint8_t { kemSimple, kemAdvanced };

// Purpose in which the glyph-member picker is shown.
enum class TGlyphMemberFormStyle : uint8_t {
    gmfsCompositeMemberSingle,
    gmfsCompositeMemberMultiple,
    gmfsColorSelection,
    gmfsKerningGroup,
    gmfsGlyphsAutoMetrics,
    gmfsTextTool,
    gmfsUVS
};

// Sort order of the glyph overview.
enum class TGlyphSortBy : uint8_t {
    gsbRecommended,
    gsbCodepoint,
    gsbName,
    gsbGlyphType,
    gsbAlphanumeric,
    gsbGlyphReorderIndex
};

// In which directions something is covered.
enum class TCoverageKind : uint8_t { ckNone, ckHorizontal, ckVertical, ckBoth };

QM_ENUM_COUNT_FROM_LAST(TActiveForm, tafGlyph)
QM_ENUM_COUNT_FROM_LAST(TKerningEditMode, kemAdvanced)
QM_ENUM_COUNT_FROM_LAST(TUpdateStatus, usUpdatingValues)
QM_ENUM_COUNT_FROM_LAST(TGlyphMemberFormStyle, gmfsUVS)
QM_ENUM_COUNT_FROM_LAST(TGlyphSortBy, gsbGlyphReorderIndex)
QM_ENUM_COUNT_FROM_LAST(TCoverageKind, ckBoth)

} // namespace qm
