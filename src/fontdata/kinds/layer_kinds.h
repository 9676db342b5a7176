#pragma once
// The kind of a glyph layer, and a step to the previous or next layer.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"

#include <cstdint>

namespace qm {

// Kind of glyph layer.
enum class TLayerType : uint8_t { ltPrimaryMaster, ltIntermediateMaster, ltNamed, ltInterpolated };

// Step to the previous or next layer (TLayerChangeEvent).
enum class TLayerChange : uint8_t { lcPrevious, lcNext };

QM_ENUM_COUNT_FROM_LAST(TLayerType, ltInterpolated)
QM_ENUM_COUNT_FROM_LAST(TLayerChange, lcNext)

} // namespace qm
