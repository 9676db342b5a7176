#pragma once
// TAnchorObject: the anchor marker of the designer's mark attachment page, a plus sign centred on an
// anchor's pixel position that the page draws on its visual area and hit-tests. Pixel rectangles here
// exclude their right and bottom edges, as the canvas's rectangles do.

#include "foundation/colors.h"
#include "rtl/geometry_types.h"

#include <cstdint>

namespace qm {

class TCanvas;

class TAnchorObject {
public:
    TAnchorObject();

    // A vertical and a horizontal bar, 2 * fSize long and 2 * fWidth thick, filled in fColor; nothing
    // when invisible.
    void Draw(TCanvas& aCanvas) const;
    // The point lies in the square of 2 * fSize about the centre; never when invisible.
    bool HitTest(const TPoint& aPoint) const;

    TColor fColor;
    // The centre, in pixels.
    TPoint fPosition;
    // Half the length of an arm.
    int32_t fSize = 15;
    // Half the thickness of an arm.
    int32_t fWidth = 1;
    bool fVisible = true;
};

} // namespace qm
