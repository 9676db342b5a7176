#pragma once
// The kind of a font: its outline and container kind, and its style link.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"

#include <cstdint>

namespace qm {

// Outline and container kind of a font file.
enum class TFontDataType : uint8_t {
    fdtUnknown,
    fdtRaster,
    fdtVector,
    fdtPostScript,
    fdtTrueTypeCollectionTT,
    fdtTrueTypeCollectionCFF,
    fdtTrueType,
    fdtOpenTypeTT,
    fdtOpenTypeTTVar,
    fdtOpenTypeCFF,
    fdtOpenTypeCFFVar,
    fdtError,
    fdtPostScriptMM
};

// Style link of a font or instance.
enum class TFontSubfamilyStyle : uint8_t { fsfsVariable, fsfsRegular, fsfsItalic, fsfsBold, fsfsBoldItalic };

QM_ENUM_COUNT_FROM_LAST(TFontDataType, fdtPostScriptMM)
QM_ENUM_COUNT_FROM_LAST(TFontSubfamilyStyle, fsfsBoldItalic)

} // namespace qm
