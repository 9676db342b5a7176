#pragma once
// The sizes the glyph grid lays its cells and group headers out by, in device pixels.

#include <cstdint>

namespace qm {

struct TGlyphCellSize {
    double Width = 0;
    double Height = 0;
};

// The cell at aPixelsPerInch for the zoom factors, without the caption below it (which is not scaled
// again): 84.25 x 94.15 at 96 pixels per inch, font zoom 48 and grid zoom 1.
TGlyphCellSize CalcGlyphCellSize(int32_t aPixelsPerInch, double aFontZoomFactor, double aGridZoomFactor,
                                 int32_t aCaptionHeight = 0);
// The cell is laid out anew only when a side changes by more than 0.75 pixel: zoom factors that round to
// the same size then keep the layout and the scroll position.
bool CellSizeNeedsUpdate(const TGlyphCellSize& aCurrent, const TGlyphCellSize& aNew);
// The group header: 0 without headers; else the measured height of the caption text plus 2, at least 21.
int32_t CalcGroupHeaderHeight(bool aShowGroupHeaders, int32_t aTextHeight);

// The text whose measured height sizes the group header.
inline constexpr char16_t kGroupHeaderMeasureText[] = u"VFIOGRTJ$tgkfdvs4~#)MF_=";

} // namespace qm
