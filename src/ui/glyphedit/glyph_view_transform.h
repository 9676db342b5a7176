#pragma once
// The view of a glyph window: the zoom (pixels per font unit) and the two scroll bars, which hold the
// view position in pixels. The window maps it onto its own scroll bars; it is Qt-free so that the
// controller's tests drive it through a window of their own.
//
// Font units grow upwards, pixels downwards. The scroll positions in units are those of the surface's
// top left corner: a canvas point (x, y) is the unit point (x / zoom + ScrollPositionX,
// -y / zoom - ScrollPositionY). The conversions take and give single-precision values and compute in
// double precision.

#include "rtl/geometry_types.h"

#include <cstdint>

namespace qm {

// A scroll bar: its range and position in pixels; the position always lies in the range.
struct TViewScrollBar {
    int32_t Min = 0;
    int32_t Max = 1;
    int32_t Position = 0;
    bool Enabled = false;

    void SetPosition(int32_t aValue);
};

class TGlyphViewTransform {
public:
    static constexpr float kMinZoom = 0.001f;
    static constexpr float kMaxZoom = 500.0f;

    // Zoom 0.2 on an empty surface, the ranges made for it.
    TGlyphViewTransform();

    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }
    // A new surface size; the ranges follow.
    void SetSurfaceSize(int32_t aWidth, int32_t aHeight);
    double Zoom() const { return fZoom; }
    const TViewScrollBar& HorzBar() const { return fHorz; }
    const TViewScrollBar& VertBar() const { return fVert; }
    void SetHorzPosition(int32_t aValue) { fHorz.SetPosition(aValue); }
    void SetVertPosition(int32_t aValue) { fVert.SetPosition(aValue); }

    // The bars' ranges for the zoom and the surface: Round(zoom × -16384 + (3 × size) div 8) to
    // Round(zoom × 16383 - (3 × size) div 8); an empty range disables the bar at position 0 (range 0 … 1).
    void UpdateScrollBarRanges();

    // The scroll positions in units; writing one sets its bar to Round(value × zoom + size / 2),
    // clamped to the bar's range.
    double ScrollPositionX() const;
    double ScrollPositionY() const;
    void SetScrollPositionX(double aValue);
    void SetScrollPositionY(double aValue);

    float CanvasToUnitsX(float x) const;
    float CanvasToUnitsY(float y) const;
    float UnitsToCanvasX(float x) const;
    float UnitsToCanvasY(float y) const;
    TPointF CanvasPointToUnits(const TPointF& aPoint) const;

    // The zoom becomes aValue rounded to single precision and clamped to 0.001 … 500, the ranges follow
    // and each bar's position is scaled by the ratio of the new zoom to the old one. False (nothing
    // changed) when aValue equals the zoom.
    bool SetActualZoomFactor(double aValue);
    // Scrolls so that canvas point aCanvasPoint is in the surface's centre, then SetActualZoomFactor.
    bool ZoomAtPoint(double aZoomFactor, const TPointF& aCanvasPoint);
    // Scrolls so that the unit point is in the surface's centre.
    void CenterCoordinate(const TPointF& aPointUnits);
    // The positions move by dx, dy units (each unless 0 within 1e-7).
    void ScrollByUnits(float dx, float dy);
    // The bars move by dx, dy positions (each unless 0), clamped.
    void ScrollByPixels(int32_t dx, int32_t dy);

private:
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    double fZoom = 0.2;
    TViewScrollBar fHorz;
    TViewScrollBar fVert;
};

} // namespace qm
