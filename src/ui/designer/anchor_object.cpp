/*
 * Draws and hit-tests a plus-shaped marker from the same centre and half sizes.
 */
#include "ui/designer/anchor_object.h"

#include "platform/canvas.h"

namespace qm {

namespace {

TRectF AnchorBarRect(const TPoint& aCentre, int32_t aHalfWidth, int32_t aHalfHeight) {
    return {static_cast<float>(aCentre.X - aHalfWidth), static_cast<float>(aCentre.Y - aHalfHeight),
            static_cast<float>(aCentre.X + aHalfWidth), static_cast<float>(aCentre.Y + aHalfHeight)};
}

} // namespace

TAnchorObject::TAnchorObject() : fColor(MakeColorRGB(255, 0, 0)) {}

void TAnchorObject::Draw(TCanvas& aCanvas) const {
    if (!fVisible) {
        return;
    }
    const TAlphaColor color = ColorToOpaqueArgb(fColor);
    // With fSize 15, fWidth 1 and the centre at (100, 50), this bar runs from (99, 35) to (101,
    // 65) and the next one from (85, 49) to (115, 51), so both cover the small square in the
    // middle.
    aCanvas.FillRect(AnchorBarRect(fPosition, fWidth, fSize), color, 1);
    aCanvas.FillRect(AnchorBarRect(fPosition, fSize, fWidth), color, 1);
}

bool TAnchorObject::HitTest(const TPoint& aPoint) const {
    return fVisible && aPoint.X >= fPosition.X - fSize && aPoint.X < fPosition.X + fSize &&
           aPoint.Y >= fPosition.Y - fSize && aPoint.Y < fPosition.Y + fSize;
}

} // namespace qm
