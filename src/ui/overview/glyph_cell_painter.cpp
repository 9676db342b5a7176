/*
 * Paints the cells of the glyph list view. PaintCell renders the glyph picture through DrawItem,
 * then lays caption, tag bar, note strip, border and focus frame over it, so the order of the
 * steps decides what covers what. Values that hold for the whole font are read into fields by
 * RefreshFontValues while fFirstPaint is set, and DrawItem works from those fields. Glyphs are
 * rendered into one bitmap, fPaintBitmap, reused from cell to cell. A glyph without outlines can
 * show a grey sample character, drawn with the font that SetSampleFont loaded.
 */
#include "ui/overview/glyph_cell_painter.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "foundation/colors.h"
#include "foundation/performance_manager.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "ui/canvas/qt_canvas.h"
#include "ui/overview/glyph_list_view.h"
#include "ui/shell/qt_text.h"
#include "variation/layer_instances.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The bounding box of this text sets the height of the caption strip, so it mixes tall characters
// with ones that reach below the baseline.
constexpr char16_t kCaptionMeasureText[] = u"1!_{]bdpqXHQPDByYjWgq\\|~',./";
const QColor kBorderColor(153, 153, 153);
const QColor kCaptionBase(168, 192, 255);
const QColor kWarningBase(221, 102, 88);

// Drops the alpha of a palette colour and sets it to 0xFF, since the cell backgrounds and fills
// built from it are meant to be solid.
uint32_t Opaque(const QColor& aColor) {
    return 0xFF000000u | (aColor.rgb() & 0x00FFFFFFu);
}

// A colour with a zero alpha byte still comes out solid.
QColor FromArgb(uint32_t aArgb) {
    return QColor::fromRgb(static_cast<QRgb>(aArgb | 0xFF000000u));
}

// Clamping keeps the channels within the range QColor accepts: blue 255 plus 20 stays 255.
QColor AddToChannels(const QColor& aColor, int32_t aDelta) {
    return QColor(std::clamp(aColor.red() + aDelta, 0, 255), std::clamp(aColor.green() + aDelta, 0, 255),
                  std::clamp(aColor.blue() + aDelta, 0, 255));
}

// Dark colours lighter by aAmount, light ones darker, about the grey level 128.
QColor AdjustContrast(const QColor& aColor, int32_t aAmount) {
    // The caption base (168, 192, 255) has grey level 205, so an amount of 20 darkens it to (148,
    // 172, 235).
    const int32_t grey = (aColor.red() + aColor.green() + aColor.blue()) / 3;
    return AddToChannels(aColor, grey < 128 ? aAmount : -aAmount);
}

QFont CaptionFont(const QFont& aFont) {
    QFont font = aFont;
    // pixelSize() is -1 for a font set in points; QFontInfo then gives the size in pixels that is
    // really used.
    const double size = aFont.pixelSize() > 0 ? aFont.pixelSize() : QFontInfo(aFont).pixelSize();
    // Captions use 90 percent of the view's font size, so 13 pixels give 11.7, rounded to 12. The
    // minimum of 1 is there because Qt rejects a pixel size of 0.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * 0.9))));
    return font;
}

} // namespace

// Mixes 25 percent of the tag colour with 75 percent of the background, channel by channel. Alpha
// bytes of both inputs are ignored and the result is opaque.
uint32_t BlendTagTint(uint32_t aTag, uint32_t aBackground) {
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t tag = (aTag >> shift) & 0xFF;
        const uint32_t bg = (aBackground >> shift) & 0xFF;
        // Adding 50 before the division rounds to nearest: tag 255 over background 0 gives 6425 /
        // 100 = 64.
        result |= ((25 * tag + 75 * bg + 50) / 100) << shift;
    }
    return result;
}

// aShare is the percentage of the first colour and must lie in 0 to 100 to keep the channels in
// range. With a share of 25, channels 200 and 100 mix to 125.
QColor MixColors(const QColor& aFirst, const QColor& aSecond, int32_t aShare) {
    const auto mix = [aShare](int a, int b) { return (aShare * a + (100 - aShare) * b + 50) / 100; };
    return QColor(mix(aFirst.red(), aSecond.red()), mix(aFirst.green(), aSecond.green()),
                  mix(aFirst.blue(), aSecond.blue()));
}

// The enum value of an option is its bit number in the mask. The all option wins over the rest and
// gives no prefix.
std::u16string ExportPrefix(uint16_t aExportOptionBits) {
    const auto has = [aExportOptionBits](TGlyphExportOption aOption) {
        return (aExportOptionBits & (1u << static_cast<unsigned>(aOption))) != 0;
    };
    std::u16string prefix;
    if (has(TGlyphExportOption::eoAll)) {
        return prefix;
    }
    // Later marks go in front of earlier ones, so desktop and web together give "(w) (d) ".
    if (has(TGlyphExportOption::eoDesktop)) {
        prefix = u"(d) " + prefix;
    }
    if (has(TGlyphExportOption::eoWeb)) {
        prefix = u"(w) " + prefix;
    }
    if (has(TGlyphExportOption::eoNone)) {
        prefix = u"(x) " + prefix;
    }
    return prefix;
}

TGlyphListViewPainter::TGlyphListViewPainter(TGlyphListView& aListView) : fListView(aListView) {}

TGlyphListViewPainter::~TGlyphListViewPainter() = default;

// Without application settings the palette colours apply.
bool TGlyphListViewPainter::ForceLight() const {
    const TAppSettings* settings = fListView.AppSettings();
    return settings != nullptr && settings->ForceLightGlyphBackground;
}

int32_t TGlyphListViewPainter::CaptionHeight() {
    // Zero marks the height as not measured yet. A measured value is at least 2, so the text is
    // not measured again while the field keeps it.
    if (fCaptionHeight == 0) {
        const QFontMetrics metrics(CaptionFont(fListView.font()));
        int32_t height = metrics.boundingRect(ToQString(kCaptionMeasureText)).height();
        // An empty bounding box falls back to the general line height of the font.
        if (height <= 0) {
            height = std::abs(metrics.height());
        }
        fCaptionHeight = height + 2;
    }
    return fCaptionHeight;
}

void TGlyphListViewPainter::SetSampleFont(const std::u16string& aName) {
    // The same name keeps the mappings and raw font already loaded.
    if (aName == fSampleFont) {
        return;
    }
    fSampleFont = aName;
    // A result of 0 counts as success. The flag stays true only if the raw font below matches as
    // well, so SampleGlyphIndex never hands out an index for a font that cannot draw it.
    fSampleFontLoaded = fFontCharacterMappings.GetFontDataMappings(aName, false, false) == 0;
    fSampleRawFont = QRawFont();
    if (fSampleFontLoaded) {
        QFont font(ToQString(aName));
        // Keeps Qt from taking missing characters from other fonts.
        font.setStyleStrategy(QFont::NoFontMerging);
        QRawFont raw = QRawFont::fromFont(font);
        // Glyph indexes come from the installed font's own map: another family would draw other glyphs.
        if (raw.isValid() && raw.familyName().compare(ToQString(aName), Qt::CaseInsensitive) == 0) {
            fSampleRawFont = raw;
        } else {
            fSampleFontLoaded = false;
        }
    }
    InvalidateGlobalHeight();
}

// Returns a glyph index above 0, or -1 if nothing can be drawn.
int32_t TGlyphListViewPainter::SampleGlyphIndex(int32_t aCodePoint) {
    if (!fSampleFontLoaded) {
        return -1;
    }
    int32_t index = fFontCharacterMappings.GetGlyphIndexFromStream(aCodePoint).GlyphIndex;
    // Index 0 is the font's missing-glyph shape, so it counts as not found and the question mark
    // is tried instead.
    if (index <= 0) {
        index = fFontCharacterMappings.GetGlyphIndexFromStream(u'?').GlyphIndex;
    }
    return index > 0 ? index : -1;
}

void TGlyphListViewPainter::RefreshFontValues() {
    // Cleared before anything else, so PaintCell does not read the values again for the next cell,
    // even when there is no font.
    fFirstPaint = false;
    TFontContainer* font = fListView.FontContainer();
    fGlyphDrawMode = fListView.GlyphDrawMode();
    fGlyphOutlineMode = fListView.GlyphOutlineMode();
    fFilledOutlines = fListView.FilledOutlines();
    // Defaults come first because the method can leave early: without a font or a valid palette,
    // painting goes on with 1000 units per em, palette 0 and a white background.
    fUnitsPerEm = 1000;
    fPaletteIndex = 0;
    fColorBackground = 0xFFFFFFFF;
    if (font == nullptr) {
        return;
    }
    if (font->GlobalMetrics() != nullptr && font->GlobalMetrics()->fUnitsPerEm > 0) {
        fUnitsPerEm = font->GlobalMetrics()->fUnitsPerEm;
    }
    fPaletteIndex = font->ColorPaletteIndex();
    TPalettesList* palettes = font->Palettes();
    if (palettes != nullptr && palettes->ValidIndex(fPaletteIndex)) {
        fColorBackground = palettes->Items(fPaletteIndex)->BackgroundColor();
    }
}

// The row must have row data, which is used unchecked. The caption, tag bar and note strip are
// painted directly on the cell and not into the bitmap.
void TGlyphListViewPainter::PaintCell(QPainter& aPainter, const QRect& aCell, TRow& aRow,
                                      TCellSelectionState aState, bool aFocused) {
    const TPerformanceTimerScope timer(u"TGlyphListViewPainter.ItemImageDraw");
    if (fFirstPaint) {
        RefreshFontValues();
    }
    {
        const TPerformanceTimerScope drawTimer(u"TGlyphListViewPainter.DrawItem");
        DrawItem(aPainter, aCell, aRow, aState);
    }
    PaintCaption(aPainter, aCell, aRow, aState);
    PaintTagBar(aPainter, aCell, aRow);
    const QPalette& colors = fListView.palette();
    TGlyphContainer* glyph = aRow.RowData()->GlyphContainer();
    if (glyph != nullptr && !glyph->GlyphNote().empty()) {
        // The note takes the bottom CaptionHeight() rows of the cell, the same height that
        // DrawItem cuts from its picture. QRect::bottom() is the last row inside the rectangle,
        // hence the + 1.
        const QRect strip(aCell.left(), aCell.bottom() + 1 - CaptionHeight(), aCell.width(), CaptionHeight());
        aPainter.fillRect(strip, colors.color(QPalette::Highlight).lighter(150));
        aPainter.setPen(colors.color(QPalette::WindowText));
        aPainter.setFont(CaptionFont(fListView.font()));
        const QRect text = strip.adjusted(2, -1, -2, 1);
        aPainter.drawText(
            text, Qt::AlignCenter | Qt::TextSingleLine,
            aPainter.fontMetrics().elidedText(ToQString(glyph->GlyphNote()), Qt::ElideRight, text.width()));
    }
    // Neighbouring cells share one line: only a cell at the left edge draws its left side.
    const int l = aCell.left();
    const int t = aCell.top();
    // r and b lie one pixel past the cell, because QRect::right() and bottom() are inclusive; r -
    // 1 and b - 1 are the last column and row.
    const int r = aCell.right() + 1;
    const int b = aCell.bottom() + 1;
    aPainter.setPen(kBorderColor);
    if (l == 0) {
        const QPoint closed[] = {{l, b - 1}, {r - 1, b - 1}, {r - 1, t}, {l, t}, {l, b - 1}};
        aPainter.drawPolyline(closed, 5);
    } else {
        // The top line starts one pixel further left to meet the right side drawn by the
        // neighbour.
        const QPoint open[] = {{l, b - 1}, {r - 1, b - 1}, {r - 1, t}, {l - 1, t}};
        aPainter.drawPolyline(open, 4);
    }
    if (aFocused) {
        QStyleOptionFocusRect option;
        option.initFrom(&fListView);
        // Starting from the neighbour's border column makes the frame begin at l after the shrink
        // by 1; at the left edge it begins at 1, inside the cell's own line.
        option.rect = QRect(QPoint(l > 0 ? l - 1 : l, t), QPoint(r - 1, b)).adjusted(1, 1, -1, -1);
        fListView.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &aPainter, &fListView);
    }
}

// Chooses the colours, renders the layer's outline into fPaintBitmap and copies the result to the
// cell. Missing objects lead to a plain background instead of an error.
void TGlyphListViewPainter::DrawItem(QPainter& aPainter, const QRect& aCell, TRow& aRow,
                                     TCellSelectionState aState) {
    TGlyphContainer* glyph = aRow.RowData()->GlyphContainer();
    TFontContainer* font = fListView.FontContainer();
    QRect image = aCell;
    if (fListView.CaptionsVisible()) {
        image.setTop(image.top() + CaptionHeight());
    }
    // Taken before the note strip is cut off, so scale and baseline are the same for cells with
    // and without a note and the glyphs of a row line up.
    const int32_t imageHeight = image.height();
    // Pixels per font unit. The em fills 65 percent of the picture height at grid zoom 1: height
    // 100 and 1000 units give 0.065. Dividing by the grid zoom cancels the growth of the cell, so
    // height 200 at zoom 2 gives 0.065 too.
    const double scale = 0.65 / fListView.GridZoomFactor() * imageHeight / std::max(1, fUnitsPerEm);
    double x0 = image.width() / 2;
    // The baseline sits 70 percent down, at row 70 of 100.
    const int32_t y0 = static_cast<int32_t>(std::lround(0.7 * imageHeight));
    if (glyph != nullptr && !glyph->GlyphNote().empty()) {
        image.setBottom(image.bottom() - CaptionHeight());
    }
    if (image.width() <= 0 || image.height() <= 0) {
        return;
    }
    // The bitmap is resized only when the picture size changes and still holds the previous cell,
    // so every path that draws it must first cover it with a background.
    if (!fPaintBitmap.HasSize(image.width(), image.height())) {
        fPaintBitmap.SetSize(image.width(), image.height());
    }

    const QPalette& colors = fListView.palette();
    const bool forceLight = ForceLight();
    // Null for rows that are not colour glyph data. The cast decides both the background here and
    // the fill further down.
    const auto* colorRow = dynamic_cast<const TRowColorGlyphData*>(aRow.RowData());
    uint32_t background = 0;
    switch (aState) {
    case TCellSelectionState::csFocused:
        background = forceLight ? 0xFF4C63B1u : Opaque(QColor(209, 229, 252));
        break;
    case TCellSelectionState::csUnfocused:
        background = forceLight ? 0xFFBDDEFAu
                                : Opaque(colors.color(QPalette::Inactive, QPalette::Highlight).lighter(160));
        break;
    case TCellSelectionState::csNone:
        // Unselected colour glyphs stand on the background of the font's palette, read by
        // RefreshFontValues, and not on that of the user interface.
        if (colorRow != nullptr ||
            (glyph != nullptr && glyph->ModeNormalized(fGlyphDrawMode) != TGlyphDrawMode::gdmMonochrome)) {
            background = fColorBackground;
        } else {
            background = forceLight ? 0xFFFFFFFFu : Opaque(colors.color(QPalette::Base));
        }
        break;
    }
    if (glyph == nullptr || font == nullptr || glyph->Layers() == nullptr) {
        fPaintBitmap.Fill(PremultiplyColor(background));
        aPainter.drawImage(image.topLeft(), BitmapImage(fPaintBitmap));
        return;
    }
    // Without an available tag the tint equals the background.
    uint32_t glyphTint = background;
    if (TTagObject* tag = glyph->TagObject(); tag != nullptr && tag->Available()) {
        glyphTint = BlendTagTint(tag->TagColor(), background);
    }
    // The instance must live until the drawing is done, as layer is a plain pointer obtained from
    // it.
    std::unique_ptr<TLayerInstance> instance =
        glyph->Layers()->InstanceNeededEx(fListView.LayerInstance().Layer());
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    if (layer == nullptr) {
        fPaintBitmap.Fill(PremultiplyColor(background));
        aPainter.drawImage(image.topLeft(), BitmapImage(fPaintBitmap));
        return;
    }
    uint32_t layerTint = 0;
    // Tags of layers that are not masters are not shown; the tint then stays 0.
    if (layer->IsMaster()) {
        if (TTagObject* tag = layer->TagObject(); tag != nullptr && tag->Available()) {
            layerTint = BlendTagTint(tag->TagColor(), background);
        }
    }
    bool missing =
        layer->Outline() != nullptr && !layer->Outline()->HasOutlines() && aRow.RowData()->MissingOutlines();
    // In a colour mode a row with colour has something to show even without outlines, so it gets
    // no sample character.
    if (missing && fGlyphDrawMode != TGlyphDrawMode::gdmMonochrome && aRow.RowData()->HasColor()) {
        missing = false;
    }

    TOutlineDrawOptions options;
    // Must run before the assignments below, which replace single options for this cell.
    font->InitOutlineDrawOptions(options, 96, fGlyphDrawMode, fGlyphOutlineMode, fFilledOutlines, false);
    switch (fOpenContours) {
    case TOpenContours::ocClose:
        options.OpenContourMode = TOpenContourMode::ocmClose;
        break;
    case TOpenContours::ocExclude:
        options.OpenContourMode = TOpenContourMode::ocmExclude;
        break;
    // Single and double stroke are treated alike here: both leave the contour open.
    case TOpenContours::ocSingleStroke:
    case TOpenContours::ocDoubleStroke:
        options.OpenContourMode = TOpenContourMode::ocmOpen;
        break;
    }
    // Covers what the previous cell left in the shared bitmap.
    options.FillBackground = true;
    options.BackgroundColor = background;
    options.IncludeLayerTag = glyph->Layers()->HasTags();
    options.GlyphTagColor = glyphTint;
    options.LayerTagColor = layerTint;
    options.ShowMetrics = true;
    options.AdvanceWidth =
        layer->Metrics() != nullptr ? static_cast<int32_t>(std::lround(layer->Metrics()->ValueAW())) : 0;
    const TSlantData slant = font->SlantData(fListView.LayerInstance().Layer());
    options.SlantOffset = slant.SlantOffset;
    options.SlantAngle = slant.SlantAngle;

    uint32_t fill = 0xFF000000u;
    TPalettesList* palettes = font->Palettes();
    // A colour row is filled with its own palette entry whatever the selection state; other rows
    // take a fill that goes with the background chosen above.
    if (colorRow != nullptr && palettes != nullptr && palettes->ValidIndex(fPaletteIndex)) {
        fill = palettes->Items(fPaletteIndex)->GetColor(colorRow->PaletteEntryIndex());
    } else {
        switch (aState) {
        case TCellSelectionState::csFocused:
            fill = forceLight ? 0xFFFFFFFFu : 0xFF000000u;
            break;
        case TCellSelectionState::csUnfocused:
            fill = forceLight ? 0xFF1A1838u
                              : Opaque(colors.color(QPalette::Inactive, QPalette::HighlightedText));
            break;
        case TCellSelectionState::csNone:
            fill = forceLight ? 0xFF000000u : Opaque(colors.color(QPalette::Text));
            break;
        }
    }
    options.FillColor = fill;
    options.DrawLine = false;
    // Unfilled outlines need a line to be visible at all.
    if (!fFilledOutlines) {
        options.DrawLine = true;
        options.LineColor = Opaque(colors.color(QPalette::WindowText));
    } else if (ArgbColorDistance(fill, background) < 50) {
        // A fill too close to the background is outlined in a colour that stands out from it.
        options.DrawLine = true;
        options.LineColor = ArgbContrastingColor(background);
    }
    options.PaletteIndex = fPaletteIndex;
    const TAppSettings* settings = fListView.AppSettings();
    // Comes after the fill is chosen, because it replaces just the alpha byte: 0xFF000000 with
    // alpha 0x80 becomes 0x80000000.
    if (settings != nullptr && settings->GlyphFillApplyAll) {
        options.DrawLine = true;
        options.FillColor = SetAlphaByte(options.FillColor, settings->GlyphFillAlpha);
        options.FillOutline = settings->FilledOutline;
    } else {
        options.FillOutline = fFilledOutlines;
    }
    const TDoubleRect box = layer->BoundingBoxByMode(fGlyphDrawMode);
    // Moves the origin so that the middle of the bounding box, not of the advance width, falls on
    // the centre. With centre 50, scale 0.065 and a box from 100 to 500 the origin is 50 - 19.5 =
    // 30.5.
    x0 -= scale * (box.Left + box.Right) / 2;

    TOutlinePositionScaleTransformData transform;
    transform.Layer = layer;
    transform.Origin = TPointF{static_cast<float>(x0), static_cast<float>(y0)};
    transform.Scale = scale;
    {
        const TPerformanceTimerScope renderTimer(u"vRowData.DrawBitmap");
        layer->DrawAlpha(fPaintBitmap, options, transform);
    }
    QImage picture = BitmapImage(fPaintBitmap);
    if (missing && fListView.ShowSamples()) {
        // An unmapped glyph shows the character its name stands for; without one, no placeholder.
        int32_t codePoint = aRow.RowData()->CodePoint();
        if (codePoint < 0) {
            codePoint = glyph->FallbackCodePoint();
        }
        if (codePoint >= 0) {
            DrawPlaceholder(picture, codePoint, y0, aState);
        }
    }
    aPainter.drawImage(image.topLeft(), picture);
}

// Draws a grey sample character over the finished picture, on the same baseline as the outlines.
// Without a usable sample font the picture stays as it is.
void TGlyphListViewPainter::DrawPlaceholder(QImage& aPicture, int32_t aCodePoint, int32_t aBaseline,
                                            TCellSelectionState aState) {
    const int32_t index = SampleGlyphIndex(aCodePoint);
    if (index < 0 || !fSampleRawFont.isValid()) {
        return;
    }
    // Resizing a copy leaves the shared sample font untouched.
    QRawFont raw = fSampleRawFont;
    // The size follows the bitmap, which is lower in a cell with a note: height 80 gives 56
    // pixels.
    raw.setPixelSize(std::max(1.0, std::round(0.7 * fPaintBitmap.Height())));
    const QPainterPath path = raw.pathForGlyph(static_cast<quint32>(index));
    const QVector<QPointF> advances =
        raw.advancesForGlyphIndexes(QVector<quint32>{static_cast<quint32>(index)});
    // If the font reports no advance, the width of the shape is used for centring.
    const double advance = advances.isEmpty() ? path.boundingRect().width() : advances.front().x();
    // The picture over the bitmap is read-only: painting gives this cell its own copy.
    QPainter painter(&aPicture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The path has its origin on the baseline at the left of the glyph. A bitmap 85 wide and an
    // advance of 31 put it at 42.5 - 15.5 = 27.
    painter.translate(fPaintBitmap.Width() / 2.0 - advance / 2, aBaseline);
    painter.fillPath(path, aState == TCellSelectionState::csFocused ? QColor(192, 192, 192)
                                                                    : QColor(216, 216, 216));
}

// Fills the strip at the top of the cell that DrawItem leaves out of its picture when captions are
// visible.
void TGlyphListViewPainter::PaintCaption(QPainter& aPainter, const QRect& aCell, TRow& aRow,
                                         TCellSelectionState aState) {
    if (!fListView.CaptionsVisible()) {
        return;
    }
    const QPalette& colors = fListView.palette();
    const QRect strip(aCell.left(), aCell.top(), aCell.width(), CaptionHeight());
    QColor base = kCaptionBase;
    if (aState == TCellSelectionState::csFocused) {
        // The base is a light colour, so selection darkens it, more with focus than without.
        base = AdjustContrast(base, 20);
    } else if (aState == TCellSelectionState::csUnfocused) {
        base = AdjustContrast(base, 10);
    }
    QColor textColor = colors.color(QPalette::WindowText);
    TGlyphContainer* glyph = aRow.RowData()->GlyphContainer();
    TCharacterContainer* character = aRow.RowData()->CharacterContainer();
    const bool undefined = character != nullptr && character->IsUndefined();
    // The warning colours replace the selection shade, so a cell with an undefined character or
    // incompatible layers looks the same in all states.
    if (undefined ||
        (glyph != nullptr && glyph->Layers() != nullptr && !glyph->Layers()->CompatibleLayers())) {
        base = kWarningBase;
        textColor = colors.color(QPalette::HighlightedText);
    }
    QLinearGradient gradient(strip.topLeft(), strip.bottomLeft());
    gradient.setColorAt(0, AddToChannels(base, 20));
    gradient.setColorAt(1, base);
    aPainter.fillRect(strip, gradient);
    aPainter.setPen(kBorderColor);
    // The line lies one row below the strip, on the first row of the picture, so it has to be
    // drawn after DrawItem.
    aPainter.drawLine(strip.left(), strip.bottom() + 1, strip.right() + 1, strip.bottom() + 1);
    aPainter.setFont(CaptionFont(fListView.font()));
    aPainter.setPen(textColor);
    const QRect text = strip.adjusted(2, 1, -2, 0);
    std::u16string caption = fListView.GetCellCaption(aRow);
    if (glyph != nullptr) {
        // Added before the text is shortened: a long caption loses its end while the export marks
        // stay in front.
        caption = ExportPrefix(static_cast<uint16_t>(glyph->ExportOptions().ToMask())) + caption;
    }
    aPainter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                      aPainter.fontMetrics().elidedText(ToQString(caption), Qt::ElideRight, text.width()));
}

void TGlyphListViewPainter::PaintTagBar(QPainter& aPainter, const QRect& aCell, TRow& aRow) {
    TGlyphContainer* glyph = aRow.RowData()->GlyphContainer();
    TTagObject* tag = glyph != nullptr ? glyph->TagObject() : nullptr;
    // A tag colour of 0 means there is no bar to draw.
    if (tag == nullptr || tag->TagColor() == 0) {
        return;
    }
    // Starts one row below the line that PaintCaption draws under its strip, so the two do not
    // overlap.
    const int32_t top = aCell.top() + CaptionHeight() + 1;
    const QRect bar(aCell.left(), top, aCell.width(), 2);
    const QColor color = FromArgb(tag->TagColor());
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
    // The upper edge is 14 levels lighter than the tag colour, which gives the two-pixel bar a
    // slight relief.
    gradient.setColorAt(0, AddToChannels(color, 14));
    gradient.setColorAt(1, color);
    aPainter.fillRect(bar, gradient);
}

} // namespace qm
