/*
 * Holds the zoom and the two bar positions of a view and derives the conversions between canvas
 * pixels and font units from them. A bar stores a whole pixel position that stands for the centre
 * of the surface, while the scroll positions in units describe its top left corner and are worked
 * out anew at each call. A change of size or zoom therefore also changes what the conversions
 * return. The ranges are rebuilt before a new position is written, because writing clamps to the
 * range in force.
 */
#include "ui/glyphedit/glyph_view_transform.h"

#include "fontdata/records/font_data_types.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

void SetRange(TViewScrollBar& aBar, double aZoom, int32_t aSize) {
    // For a size of 800 the margin is 300, so at zoom 0.2 the range runs from Round(-3276.8 + 300)
    // = -2977 to Round(3276.6 - 300) = 2977.
    const int32_t margin = (3 * aSize) / 8;
    const int32_t min = RoundToInt(aZoom * -16384 + margin);
    const int32_t max = RoundToInt(aZoom * 16383 - margin);
    if (min < max) {
        aBar.Min = min;
        aBar.Max = max;
        aBar.Enabled = true;
        // Writes the old position back through the clamp, as the new range may no longer contain
        // it.
        aBar.SetPosition(aBar.Position);
    } else {
        // Reached when the margins are wider than the scaled unit range: at zoom 0.001 and size
        // 800, min is 284 and max is -284.
        aBar.Min = 0;
        aBar.Max = 1;
        aBar.Position = 0;
        aBar.Enabled = false;
    }
}

int32_t RoundToPosition(double aValue) {
    // Positions far outside any range are clamped before rounding, so that no value overflows.
    return RoundToInt(std::clamp(aValue, -2.0e9, 2.0e9));
}

} // namespace

void TViewScrollBar::SetPosition(int32_t aValue) {
    Position = std::clamp(aValue, Min, Max);
}

TGlyphViewTransform::TGlyphViewTransform() {
    UpdateScrollBarRanges();
}

void TGlyphViewTransform::SetSurfaceSize(int32_t aWidth, int32_t aHeight) {
    fWidth = std::max(aWidth, 0);
    fHeight = std::max(aHeight, 0);
    UpdateScrollBarRanges();
}

void TGlyphViewTransform::UpdateScrollBarRanges() {
    SetRange(fHorz, fZoom, fWidth);
    SetRange(fVert, fZoom, fHeight);
}

double TGlyphViewTransform::ScrollPositionX() const {
    // With width 800, zoom 0.2 and position 0 the left edge is at unit -2000 and the centre at
    // unit 0.
    return (fHorz.Position - fWidth / 2.0) / fZoom;
}

double TGlyphViewTransform::ScrollPositionY() const {
    return (fVert.Position - fHeight / 2.0) / fZoom;
}

void TGlyphViewTransform::SetScrollPositionX(double aValue) {
    fHorz.SetPosition(RoundToPosition(aValue * fZoom + fWidth / 2.0));
}

void TGlyphViewTransform::SetScrollPositionY(double aValue) {
    fVert.SetPosition(RoundToPosition(aValue * fZoom + fHeight / 2.0));
}

float TGlyphViewTransform::CanvasToUnitsX(float x) const {
    return static_cast<float>(static_cast<double>(x) / fZoom + ScrollPositionX());
}

float TGlyphViewTransform::CanvasToUnitsY(float y) const {
    return static_cast<float>(-static_cast<double>(y) / fZoom - ScrollPositionY());
}

float TGlyphViewTransform::UnitsToCanvasX(float x) const {
    return static_cast<float>((static_cast<double>(x) - ScrollPositionX()) * fZoom);
}

float TGlyphViewTransform::UnitsToCanvasY(float y) const {
    return static_cast<float>(-(static_cast<double>(y) + ScrollPositionY()) * fZoom);
}

TPointF TGlyphViewTransform::CanvasPointToUnits(const TPointF& aPoint) const {
    return {CanvasToUnitsX(aPoint.X), CanvasToUnitsY(aPoint.Y)};
}

bool TGlyphViewTransform::SetActualZoomFactor(double aValue) {
    // NaN passes through std::clamp unchanged, so it is turned away here before it can become the
    // zoom.
    if (aValue == fZoom || std::isnan(aValue)) {
        return false;
    }
    const double zoom = std::clamp(static_cast<float>(aValue), kMinZoom, kMaxZoom);
    // Catches values that differ from the zoom only until clamped, such as 600 when the zoom is
    // already 500.
    if (zoom == fZoom) {
        return false;
    }
    const double ratio = zoom / fZoom;
    fZoom = zoom;
    UpdateScrollBarRanges();
    // Scaling keeps the centre unit in place: position 100 at zoom 0.2 is unit 500, and so is
    // position 200 at zoom 0.4.
    fHorz.SetPosition(RoundToPosition(fHorz.Position * ratio));
    fVert.SetPosition(RoundToPosition(fVert.Position * ratio));
    return true;
}

bool TGlyphViewTransform::ZoomAtPoint(double aZoomFactor, const TPointF& aCanvasPoint) {
    const TPointF centre{static_cast<float>(fWidth / 2.0), static_cast<float>(fHeight / 2.0)};
    const double px = CanvasToUnitsX(aCanvasPoint.X);
    const double py = CanvasToUnitsY(aCanvasPoint.Y);
    const double cx = CanvasToUnitsX(centre.X);
    const double cy = CanvasToUnitsY(centre.Y);
    SetScrollPositionX(ScrollPositionX() + px - cx);
    // The vertical bar grows downwards and units upwards, so the difference is taken the other way
    // round than for x.
    SetScrollPositionY(ScrollPositionY() + cy - py);
    // The result speaks of the zoom alone: the view may have scrolled even when it is false.
    return SetActualZoomFactor(aZoomFactor);
}

void TGlyphViewTransform::CenterCoordinate(const TPointF& aPointUnits) {
    const double cx = CanvasToUnitsX(static_cast<float>(fWidth / 2.0));
    const double cy = CanvasToUnitsY(static_cast<float>(fHeight / 2.0));
    SetScrollPositionX(ScrollPositionX() - cx + aPointUnits.X);
    SetScrollPositionY(ScrollPositionY() + cy - aPointUnits.Y);
}

void TGlyphViewTransform::ScrollByUnits(float dx, float dy) {
    if (std::abs(dx) > 1e-7) {
        SetScrollPositionX(ScrollPositionX() + dx);
    }
    if (std::abs(dy) > 1e-7) {
        SetScrollPositionY(ScrollPositionY() + dy);
    }
}

void TGlyphViewTransform::ScrollByPixels(int32_t dx, int32_t dy) {
    if (dx != 0) {
        fHorz.SetPosition(fHorz.Position + dx);
    }
    if (dy != 0) {
        fVert.SetPosition(fVert.Position + dy);
    }
}

} // namespace qm
