#pragma once
// Overlapping contours: the boolean operation that combines outlines, and whether an outline is known to
// have overlaps.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"

#include <cstdint>

namespace qm {

// Boolean operation on outlines.
enum class TMSIOperation : uint8_t { opUnion, opIntersection, opExclusion };

// Whether an outline has overlapping contours, when known.
enum class THasOverlap : uint8_t { hoUnknown, hoYes, hoNo };

QM_ENUM_COUNT_FROM_LAST(TMSIOperation, opExclusion)
QM_ENUM_COUNT_FROM_LAST(THasOverlap, hoNo)

} // namespace qm
