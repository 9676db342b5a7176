/*
 * Turns zoom factors, pixel density and text heights into the sizes of grid cells and group
 * headers, and tells whether a new cell size differs enough to matter.
 */
#include "ui/overview/glyph_cell_geometry.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The cell's glyph area per unit of font zoom (the em box and the room around it).
constexpr double kCellWidthPerZoom = 1.5468749999999998;
constexpr double kCellHeightPerZoom = 1.7531249999999998;
constexpr double kCellMargin = 10;
constexpr double kCellSizeTolerance = 0.75;
constexpr int32_t kMinGroupHeaderHeight = 21;

} // namespace

TGlyphCellSize CalcGlyphCellSize(int32_t aPixelsPerInch, double aFontZoomFactor, double aGridZoomFactor,
                                 int32_t aCaptionHeight) {
    const double scale = aPixelsPerInch / 96.0;
    TGlyphCellSize size;
    // The margin scales with the pixel density but not with the zoom factors: at 192 pixels per
    // inch 84.25 becomes 168.5.
    size.Width = scale * (aFontZoomFactor * kCellWidthPerZoom * aGridZoomFactor + kCellMargin);
    size.Height =
        scale * (aFontZoomFactor * kCellHeightPerZoom * aGridZoomFactor + kCellMargin) + aCaptionHeight;
    return size;
}

bool CellSizeNeedsUpdate(const TGlyphCellSize& aCurrent, const TGlyphCellSize& aNew) {
    // A difference of exactly 0.75 still counts as unchanged.
    return std::fabs(aCurrent.Width - aNew.Width) > kCellSizeTolerance ||
           std::fabs(aCurrent.Height - aNew.Height) > kCellSizeTolerance;
}

int32_t CalcGroupHeaderHeight(bool aShowGroupHeaders, int32_t aTextHeight) {
    if (!aShowGroupHeaders) {
        return 0;
    }
    // A text height of 18 gives 20, raised to 21; 30 gives 32.
    return std::max(aTextHeight + 2, kMinGroupHeaderHeight);
}

} // namespace qm
