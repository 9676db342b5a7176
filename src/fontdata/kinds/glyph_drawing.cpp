#include "fontdata/kinds/glyph_drawing.h"

#include <algorithm>

namespace qm {

std::atomic<TGlyphOutlineMode> DefaultGlyphOutlineMode{TGlyphOutlineMode::gomFMX_Winding};

void TOutlineDrawOptions::InitEx(int32_t aCurrentPPI) {
    constexpr uint32_t opaqueBlack = 0xFF000000u;
    GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    GlyphOutlineMode = DefaultGlyphOutlineMode.load(std::memory_order_relaxed);
    OpenContourMode = TOpenContourMode::ocmClose;
    EditMode = false;
    LineColor = opaqueBlack;
    FillColor = opaqueBlack;
    NodeColor = opaqueBlack;
    FillOutline = true;
    DrawLine = true;
    PaletteIndex = 0;
    PenWidth = static_cast<float>(std::max(aCurrentPPI * 0.7 / 96.0, 1.0));
    StrokeWidth = 10;
    FillBackground = false;
    BackgroundColor = 0;
    IncludeLayerTag = false;
    GlyphTagColor = 0;
    LayerTagColor = 0;
    ShowMetrics = false;
    AdvanceWidth = 0;
    ShowNodes = false;
    NodeRadiusOn = 2;
    NodeRadiusOff = 1.5f;
    ShowUnderline = false;
    UnderlineThickness = 0;
    UnderlinePosition = 0;
    ShowStrikethrough = false;
    StrikethroughSize = 0;
    StrikethroughPosition = 0;
}

} // namespace qm
