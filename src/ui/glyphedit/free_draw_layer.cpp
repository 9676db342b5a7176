/*
 * Records freehand strokes as lists of points. Start opens a stroke and makes it current, Move
 * extends the current one, and each change to the list of strokes or their points is reported
 * through fOnChange.
 */
#include "ui/glyphedit/free_draw_layer.h"

#include <algorithm>
#include <cmath>

namespace qm {

void TFreeDrawShape::Move(double aX, double aY, TShiftState aShift) {
    if (!fShape.empty()) {
        const TShapePoint& last = fShape.back();
        // With Shift held, the first move of more than 0.001 picks the axis, which then stays
        // locked until a move without Shift. From (10, 10), a move to (13, 11) locks horizontal
        // and stores (13, 10); a later (14, 30) stores (14, 10).
        if (!aShift.Contains(TShiftStateItem::ssShift)) {
            fShapeDirection = TShapeDirection::sdUnknown;
        } else if (fShapeDirection == TShapeDirection::sdUnknown &&
                   (std::abs(aX - last.X) > 0.001 || std::abs(aY - last.Y) > 0.001)) {
            fShapeDirection = std::abs(aY - last.Y) > std::abs(aX - last.X) ? TShapeDirection::sdVert
                                                                            : TShapeDirection::sdHor;
        }
        if (fShapeDirection == TShapeDirection::sdHor) {
            aY = last.Y;
        } else if (fShapeDirection == TShapeDirection::sdVert) {
            aX = last.X;
        }
    }
    fShape.push_back({aX, aY});
}

void TFreeDrawShape::GlobalInc() {
    fBrushWidth = std::min(fBrushWidth + 1, kMaxBrushWidth);
}

void TFreeDrawShape::GlobalDec() {
    fBrushWidth = std::max(fBrushWidth - 1, kMinBrushWidth);
}

void TFreeDrawLayer::Changed() {
    if (fOnChange) {
        fOnChange(this);
    }
}

void TFreeDrawLayer::Start(double aX, double aY, int32_t aBrushWidth, bool aDraw) {
    fStrokes.emplace_back(aBrushWidth, aDraw);
    fStrokes.back().SetStartPoint(aX, aY);
    fCurrent = Count() - 1;
    Changed();
}

void TFreeDrawLayer::Move(double aX, double aY, TShiftState aShift) {
    if (fCurrent < 0) {
        return;
    }
    fStrokes[static_cast<size_t>(fCurrent)].Move(aX, aY, aShift);
    Changed();
}

void TFreeDrawLayer::RemoveLastStroke() {
    if (fStrokes.empty()) {
        return;
    }
    fStrokes.pop_back();
    // No stroke is current now, so Move does nothing until the next Start.
    fCurrent = -1;
    Changed();
}

void TFreeDrawLayer::Clear() {
    fStrokes.clear();
    fCurrent = -1;
    Changed();
}

void TFreeDrawLayer::GlobalInc() {
    fBrushWidth = std::min(fBrushWidth + 1, TFreeDrawShape::kMaxBrushWidth);
    // Each stroke is clamped by itself, so widths that differ can merge at the limit, and a later
    // GlobalDec does not separate them again.
    for (TFreeDrawShape& stroke : fStrokes) {
        stroke.GlobalInc();
    }
}

void TFreeDrawLayer::GlobalDec() {
    fBrushWidth = std::max(fBrushWidth - 1, TFreeDrawShape::kMinBrushWidth);
    for (TFreeDrawShape& stroke : fStrokes) {
        stroke.GlobalDec();
    }
}

} // namespace qm
