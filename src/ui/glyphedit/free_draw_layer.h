#pragma once
// The strokes of the free-draw brush: each a polyline of points in font units with its own brush
// width and a paint-or-erase flag, in drawing order. The glyph edit controller owns the layer; every
// change notifies its OnChange. A stroke drawn with Shift held is locked to the axis its first clear
// move goes along.

#include "platform/shell_services.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

struct TShapePoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TShapePoint&, const TShapePoint&) = default;
};

enum class TShapeDirection : uint8_t { sdUnknown, sdHor, sdVert };

class TFreeDrawShape {
public:
    static constexpr int32_t kMinBrushWidth = 1;
    static constexpr int32_t kMaxBrushWidth = 512;

    TFreeDrawShape(int32_t aBrushWidth, bool aDraw) : fBrushWidth(aBrushWidth), fDraw(aDraw) {}

    void SetStartPoint(double aX, double aY) { Move(aX, aY, {}); }
    // Appends the point; with Shift the point keeps to the stroke's axis (decided by the first move
    // of more than 0.001 units), without Shift the axis is forgotten.
    void Move(double aX, double aY, TShiftState aShift);
    void GlobalInc();
    void GlobalDec();

    const std::vector<TShapePoint>& Points() const { return fShape; }
    TShapeDirection ShapeDirection() const { return fShapeDirection; }
    int32_t BrushWidth() const { return fBrushWidth; }
    bool Draw() const { return fDraw; }

private:
    std::vector<TShapePoint> fShape;
    TShapeDirection fShapeDirection = TShapeDirection::sdUnknown;
    int32_t fBrushWidth = 1;
    bool fDraw = true;
};

class TFreeDrawLayer {
public:
    using TChangeEvent = std::function<void(TFreeDrawLayer* Sender)>;

    TFreeDrawLayer() = default;
    TFreeDrawLayer(const TFreeDrawLayer&) = delete;
    TFreeDrawLayer& operator=(const TFreeDrawLayer&) = delete;

    // A new stroke of that width and flag starting at (aX, aY) becomes the current stroke.
    void Start(double aX, double aY, int32_t aBrushWidth, bool aDraw);
    // A point of the current stroke; nothing without one.
    void Move(double aX, double aY, TShiftState aShift);
    // The last stroke goes (nothing on an empty layer); no current stroke until the next Start.
    void RemoveLastStroke();
    void Clear();
    bool IsEmpty() const { return fStrokes.empty(); }
    // The brush width and each stroke's width one up (to 512) or down (to 1), each limited on its own.
    void GlobalInc();
    void GlobalDec();

    int32_t Count() const { return static_cast<int32_t>(fStrokes.size()); }
    const TFreeDrawShape& Stroke(int32_t aIndex) const { return fStrokes.at(static_cast<size_t>(aIndex)); }
    bool HasCurrentStroke() const { return fCurrent >= 0; }
    int32_t BrushWidth() const { return fBrushWidth; }
    void SetBrushWidth(int32_t aValue) { fBrushWidth = aValue; }
    void SetOnChange(TChangeEvent aHandler) { fOnChange = std::move(aHandler); }

private:
    void Changed();

    std::vector<TFreeDrawShape> fStrokes;
    int32_t fCurrent = -1;
    int32_t fBrushWidth = 10;
    TChangeEvent fOnChange;
};

} // namespace qm
