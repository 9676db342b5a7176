#pragma once
// How glyphs are drawn: the outline mode of the canvas, the treatment of open contours, the drawing
// options of an outline with the default outline mode they start with, the slant of a drawing, and the
// kinds and styles of guide lines.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"
#include "foundation/settings_enums.h"

#include <atomic>
#include <cstdint>

namespace qm {

// Fill rule and open-contour treatment of the drawing canvas.
enum class TGlyphOutlineMode : uint8_t {
    gomNotInitialized,
    gomFMX_Winding,
    gomFMX_Alternate,
    gomFMX_OpenContours
};

// How open contours are drawn.
enum class TOpenContourMode : uint8_t { ocmOpen, ocmClose, ocmExclude };

// What a project does with open contours: close them, leave them out, or draw them as strokes.
enum class TOpenContours : uint8_t { ocClose, ocExclude, ocSingleStroke, ocDoubleStroke };

// Drawing style of guide lines and markers.
enum class TGuideLineStyle : uint8_t {
    glsLine,
    glsDots,
    glsSelect,
    glsDash,
    glsWorkPoint,
    glsCompPoint,
    glsCompSelectedPoint
};

// Kind of guide line.
enum class TGuideType : uint8_t { gtHorizontal, gtVertical, gtDiagonalAngle, gtDiagonalPoints };

// How a glyph outline is drawn. Colours are ARGB (alpha in the top byte).
struct TOutlineDrawOptions {
    TGlyphDrawMode GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    TGlyphOutlineMode GlyphOutlineMode = TGlyphOutlineMode::gomNotInitialized;
    TOpenContourMode OpenContourMode = TOpenContourMode::ocmOpen;
    bool EditMode = false;
    uint32_t LineColor = 0;
    uint32_t FillColor = 0;
    uint32_t NodeColor = 0;
    bool FillOutline = false;
    bool DrawLine = false;
    int32_t PaletteIndex = 0;
    float PenWidth = 0;
    float StrokeWidth = 0;
    bool FillBackground = false;
    uint32_t BackgroundColor = 0;
    bool IncludeLayerTag = false;
    uint32_t GlyphTagColor = 0;
    uint32_t LayerTagColor = 0;
    bool ShowMetrics = false;
    int32_t AdvanceWidth = 0;
    int32_t SlantOffset = 0;
    double SlantAngle = 0;
    bool ShowNodes = false;
    float NodeRadiusOn = 0;
    float NodeRadiusOff = 0;
    bool ShowUnderline = false;
    int32_t UnderlineThickness = 0;
    int32_t UnderlinePosition = 0;
    bool ShowStrikethrough = false;
    int32_t StrikethroughSize = 0;
    int32_t StrikethroughPosition = 0;

    // The defaults for a screen of aCurrentPPI pixels per inch: opaque black lines and fills, a pen of
    // 0.7 pixels at 96 ppi scaled to the screen but never thinner than 1, the outline mode of
    // DefaultGlyphOutlineMode. SlantOffset and SlantAngle stay as they are.
    void InitEx(int32_t aCurrentPPI);
};

struct TSlantData {
    int32_t SlantOffset = 0;
    double SlantAngle = 0;
};

// The outline mode new drawing options start with (TOutlineDrawOptions::InitEx). The main window, the
// font frame and the composite-member picker change it; drawing on any thread reads it.
extern std::atomic<TGlyphOutlineMode> DefaultGlyphOutlineMode;

QM_ENUM_COUNT_FROM_LAST(TGuideLineStyle, glsCompSelectedPoint)
QM_ENUM_COUNT_FROM_LAST(TGlyphOutlineMode, gomFMX_OpenContours)
QM_ENUM_COUNT_FROM_LAST(TOpenContourMode, ocmExclude)
QM_ENUM_COUNT_FROM_LAST(TGuideType, gtDiagonalPoints)
QM_ENUM_COUNT_FROM_LAST(TOpenContours, ocDoubleStroke)

} // namespace qm
