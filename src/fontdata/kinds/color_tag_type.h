#pragma once
// TTagType: the kind of colour tag of a glyph or layer.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"

#include <cstdint>

namespace qm {

// Kind of colour tag: none, a colour of its own, or an entry of the font's tag list.
enum class TTagType : uint8_t { ttNone, ttCustom, ttIndex };

QM_ENUM_COUNT_FROM_LAST(TTagType, ttIndex)

} // namespace qm
