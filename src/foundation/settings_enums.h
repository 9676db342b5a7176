#pragma once
// The choices the application settings keep about how fonts and glyphs are shown and edited: the colour
// theme, the caption of a glyph cell, the drawing of colour glyphs, the working point of a transform and
// the placement of an imported bitmap. The views and the font model use the same values.
//
// settings.json, project streams and the panels store them by ordinal: values are only ever appended,
// never reordered.

#include "foundation/enum_ordinals.h"

#include <cstdint>

namespace qm {

// Colour themes of the font views.
enum class TSupportedThemes : uint8_t { fvtDefault, fvtAluminum, fvtDream };

// What a glyph cell shows as caption.
enum class TGlyphCaptionType : uint8_t {
    gctGlyphName,
    gctGlyphIndex,
    gctCodePoint,
    gctUnicodeName,
    gctCharacter
};

// Monochrome or colour glyph drawing.
enum class TGlyphDrawMode : uint8_t {
    gdmMonochrome,
    gdmColorCOLR,
    gdmColorIfAvailable,
    gdmColorDev,
    gdmColorSVG,
    gdmColorSBIX
};

// The handles of a selection rectangle, its centre, none, or a point of the user's choice.
enum class TWorkingPoint : uint8_t {
    wpLeftTop,
    wpTop,
    wpRightTop,
    wpRight,
    wpRightBottom,
    wpBottom,
    wpLeftBottom,
    wpLeft,
    wpCenter,
    wpNone,
    wpControlPoint
};

// What a background bitmap is positioned by, and its nine anchor positions.
enum class TBitmapPositionType : uint8_t { bptImage, bptContours };
enum class TBitmapPositionOrigin : uint8_t {
    bpoLeftTop,
    bpoMidTop,
    bpoRightTop,
    bpoLeftMid,
    bpoMidMid,
    bpoRightMid,
    bpoLeftBottom,
    bpoMidBottom,
    bpoRightBottom
};

QM_ENUM_COUNT_FROM_LAST(TSupportedThemes, fvtDream)
QM_ENUM_COUNT_FROM_LAST(TGlyphCaptionType, gctCharacter)
QM_ENUM_COUNT_FROM_LAST(TGlyphDrawMode, gdmColorSBIX)
QM_ENUM_COUNT_FROM_LAST(TWorkingPoint, wpControlPoint)
QM_ENUM_COUNT_FROM_LAST(TBitmapPositionType, bptContours)
QM_ENUM_COUNT_FROM_LAST(TBitmapPositionOrigin, bpoRightBottom)

} // namespace qm
