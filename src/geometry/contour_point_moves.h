#pragma once
// Moving the selected points of a contour while the points around them follow the curve rules: handles
// of a smooth point stay in line, mirrored handles stay mirrored, points marked for alignment snap to
// horizontal or vertical, and handles move with their on-curve point.
//
// The caller marks the selection with ttpfSelected, calls TransformSelectedPointsPrepare once for a drag
// or a typed position, then TransformSelectedPointsPerform. The preparation records the rules in the
// point flags (ttpIsSmooth, ttpfG1, ttpfC1, ttpfG1BS, ttpfC1BS, ttpfAlign) and adds ttpfSelected to
// handles that move with their point; it never clears a flag, so the caller resets the working marks
// between moves. Neighbours are read cyclically (prev, cur, next at positions i, i + 1, i + 2) in open
// and closed contours alike. Nothing here fails on geometry; the point count never changes.

#include "rtl/sets.h"

#include <cstdint>

namespace qm {

class TContour;

enum class TPointAction : uint8_t {
    paKeepG1,
    paKeepC1,
    paKeepOnInLine,
    paMoveForceG1,
    paMoveForceC1,
    paSetForceG1,
    paForceAlign,
    paSetForceHarmonize, // accepted; the moves here do not harmonize
    paSetForceRound,
    paSet,
    paSetPosX,
    paSetPosY,
    paSetOnCurve,
    paSetOffCurve
};
using TPointActions = TSet<TPointAction, 16>;

// Marks the rules for the coming move from the selection and aActions. Contours of fewer than 3 points
// are left as they are.
void TransformSelectedPointsPrepare(TContour& aContour, TPointActions aActions);

// Moves every selected point by (aOffsetX, aOffsetY), or to x = aOffsetX with paSetPosX and to
// y = aOffsetY with paSetPosY, then applies the rounding, on/off-curve changes, alignment, smoothness
// and in-line rules that aActions and the prepared flags ask for. The rules between neighbours need at
// least 3 points; smaller contours only move, round and change on/off-curve. RoundToInt of a coordinate
// beyond its range raises ERangeError.
void TransformSelectedPointsPerform(TContour& aContour, double aOffsetX, double aOffsetY,
                                    TPointActions aActions);

} // namespace qm
