#pragma once
// Kinds of problem the checks report: the interpolation incompatibilities between layers, with the
// options of the master-compatibility display, and the kinds of place a validation detail names.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"
#include "rtl/sets.h"

#include <cstdint>

namespace qm {

// Options of the master-compatibility display.
enum class TCompatibilityOption : uint8_t {
    copVisible,
    copOffset,
    copAllMasters,
    copIncompatible,
    copAllConnections
};
using TCompatibilityOptions = TSet<TCompatibilityOption>;

// Interpolation problems between layers.
enum class TLayerCompatibilityIssue : uint8_t {
    lciOutlines,
    lciOutlineContourMismatch,
    lciOutlineContourFlavour,
    lciOutlineNodeType,
    lciOutlineGlyphMatrix,
    lciOutlineGlyphMismatch
};
using TInterpolationIssues = TSet<TLayerCompatibilityIssue>;

enum class TLayerCompatibilityIssueExtended : uint8_t {
    lciOutlineContourDirection,
    lciOutlineContourStart,
    lciOutlineContourSwapped,
    lciOutlineAngles,
    lciOutlineGlyphSwapped,
    lciAnchors
};
using TInterpolationIssuesExtended = TSet<TLayerCompatibilityIssueExtended>;

// Kind of place a validation detail names.
enum class TValidationDetailType : uint8_t { dtUnknown, dtElement, dtPoint, dtCoordinate };
using TValidationDetailTypes = TSet<TValidationDetailType>;

QM_ENUM_COUNT_FROM_LAST(TCompatibilityOption, copAllConnections)
QM_ENUM_COUNT_FROM_LAST(TLayerCompatibilityIssue, lciOutlineGlyphMismatch)
QM_ENUM_COUNT_FROM_LAST(TLayerCompatibilityIssueExtended, lciAnchors)
QM_ENUM_COUNT_FROM_LAST(TValidationDetailType, dtCoordinate)

} // namespace qm
