#pragma once
// The curve kind of outlines: quadratic (TrueType) or cubic (CFF), and the kind an export keeps or
// converts to.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"
#include "rtl/sets.h"

#include <cstdint>

namespace qm {

// Quadratic (TrueType) or cubic (CFF) outlines, and the curve kind to keep or convert to.
enum class TBezierCurve : uint8_t { bcQuadraticTTF, bcCubicCFF };
using TBezierCurves = TSet<TBezierCurve>;
enum class TPreferredBezierCurve : uint8_t { pbcAsIsQuadratic, pbcAsIsCubic, pbcQuadraticTTF, pbcCubicCFF };

QM_ENUM_COUNT_FROM_LAST(TBezierCurve, bcCubicCFF)
QM_ENUM_COUNT_FROM_LAST(TPreferredBezierCurve, pbcCubicCFF)

} // namespace qm
