#pragma once
// TGlyphListViewPainter: draws one cell of a glyph grid: the glyph rendered by its layer's own drawing
// into one reused bitmap, the caption strip above it, the tag colour bar, the note strip, a placeholder
// character from an installed sample font for glyphs without outlines, the border and the focus frame.
// The font-wide values the cells share are read once per update of the grid.

#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/unicode/font_character_mappings.h"
#include "platform/canvas_bitmap.h"

#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QRawFont>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QPainter;

namespace qm {

class TAppSettings;
class TGlyphListView;
class TRow;
enum class TGlyphExportOption : uint8_t;

// A tag colour blended over a background: per channel (25 x tag + 75 x background + 50) div 100, opaque.
uint32_t BlendTagTint(uint32_t aTag, uint32_t aBackground);
// The per-channel mix (aShare x a + (100 - aShare) x b + 50) div 100 of two screen colours.
QColor MixColors(const QColor& aFirst, const QColor& aSecond, int32_t aShare);
// The marks before a caption of a glyph that does not export everywhere: "(x) ", "(w) ", "(d) " for
// none, web and desktop, in that order; empty for a glyph that exports to all.
std::u16string ExportPrefix(uint16_t aExportOptionBits);

// How a cell is selected: 0 not, 1 with the grid focused, 2 in an unfocused grid.
enum class TCellSelectionState : uint8_t { csNone, csFocused, csUnfocused };

class TGlyphListViewPainter {
public:
    explicit TGlyphListViewPainter(TGlyphListView& aListView);
    TGlyphListViewPainter(const TGlyphListViewPainter&) = delete;
    TGlyphListViewPainter& operator=(const TGlyphListViewPainter&) = delete;
    ~TGlyphListViewPainter();

    // The caption strip's height, measured once until invalidated.
    int32_t CaptionHeight();
    void InvalidateCaptionHeight() { fCaptionHeight = 0; }
    void InvalidateGlobalHeight() { fGlobalHeightDirty = true; }
    // The next cell paint reads the font-wide values again.
    void SetFirstPaint() { fFirstPaint = true; }
    void SetOpenContours(TOpenContours aValue) { fOpenContours = aValue; }
    // The installed font the placeholders come from; its character map is read when the name changes.
    void SetSampleFont(const std::u16string& aName);
    const std::u16string& SampleFont() const { return fSampleFont; }
    // The glyph index the sample font draws a placeholder of aCodePoint with: its own, else that of "?",
    // else -1.
    int32_t SampleGlyphIndex(int32_t aCodePoint);

    // Paints the cell of aRow into aCell of the painter's device.
    void PaintCell(QPainter& aPainter, const QRect& aCell, TRow& aRow, TCellSelectionState aState,
                   bool aFocused);
    // The bitmap the last glyph was rendered into.
    const TCanvasBitmap& PaintBitmap() const { return fPaintBitmap; }

private:
    void RefreshFontValues();
    void DrawItem(QPainter& aPainter, const QRect& aCell, TRow& aRow, TCellSelectionState aState);
    void PaintCaption(QPainter& aPainter, const QRect& aCell, TRow& aRow, TCellSelectionState aState);
    void PaintTagBar(QPainter& aPainter, const QRect& aCell, TRow& aRow);
    void DrawPlaceholder(QImage& aPicture, int32_t aCodePoint, int32_t aBaseline, TCellSelectionState aState);
    bool ForceLight() const;

    TGlyphListView& fListView;
    bool fFirstPaint = true;
    bool fFilledOutlines = true;
    TGlyphOutlineMode fGlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
    TFontCharacterMappings fFontCharacterMappings;
    bool fSampleFontLoaded = false;
    QRawFont fSampleRawFont;
    uint32_t fColorBackground = 0xFFFFFFFF;
    bool fGlobalHeightDirty = true;
    TCanvasBitmap fPaintBitmap;
    int32_t fPaletteIndex = 0;
    TGlyphDrawMode fGlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    TOpenContours fOpenContours = TOpenContours::ocClose;
    std::u16string fSampleFont;
    int32_t fUnitsPerEm = 1000;
    int32_t fCaptionHeight = 0;
};

} // namespace qm
