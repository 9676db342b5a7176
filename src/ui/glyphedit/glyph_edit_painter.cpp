/*
 * Renders the glyph window's picture into a cached premultiplied image and hands that image to the
 * paint box. Paint sizes the image, asks DragChangedArea which tiles differ from the previous drag
 * picture, then either draws everything into the cached image or draws into a second image and
 * copies just the changed tiles over. Both ways run the inherited PaintOn, which comes back to
 * DrawIndicator here for the node images. The cached pixels and the base class's drag record
 * describe the same picture, so whatever replaces or spoils the pixels must also call
 * ForgetLastPicture.
 */
#include "ui/glyphedit/glyph_edit_painter.h"

#include "ui/canvas/qt_canvas.h"
#include "ui/glyphedit/paint_box.h"
#include "ui/shell/indicator_module.h"
#include "ui/shell/shell_modules.h"

#include <QtGui/QPainter>
#include <QtGui/QPalette>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

// The rows of a band of a long outline's fill: a whole picture's in about eight.
constexpr int32_t kFillBandRows = 112;

uint32_t Argb(const QColor& aColor) {
    return static_cast<uint32_t>(aColor.rgba());
}

} // namespace

// The image starts with at least 1 by 1 pixel, whatever size the paint box has at this moment.
// Paint replaces it as soon as the real pixel size differs.
TGlyphEditPainter::TGlyphEditPainter(TZtcPaintBox* aPaintBox) : fPaintBox(aPaintBox) {
    if (fPaintBox != nullptr) {
        fBitmapVCL = QImage(std::max(1, fPaintBox->width()), std::max(1, fPaintBox->height()),
                            QImage::Format_ARGB32_Premultiplied);
    }
}

TGlyphEditPainter::~TGlyphEditPainter() = default;

// Gray comes from the disabled group and the other four colours from the active group, so the
// picture keeps its colours when the window loses the focus.
TGlyphEditPainter::TStyleColors TGlyphEditPainter::StyleColors() const {
    if (fPaintBox == nullptr) {
        return {};
    }
    const QPalette& palette = fPaintBox->palette();
    TStyleColors colors;
    colors.Highlight = Argb(palette.color(QPalette::Active, QPalette::Highlight));
    colors.HighlightText = Argb(palette.color(QPalette::Active, QPalette::HighlightedText));
    colors.GrayText = Argb(palette.color(QPalette::Disabled, QPalette::Text));
    colors.WindowText = Argb(palette.color(QPalette::Active, QPalette::WindowText));
    colors.Background = Argb(palette.color(QPalette::Active, QPalette::Base));
    return colors;
}

// Falls back to the base class's vector shapes when there is no image list, the canvas is not the
// Qt one, or the index lies outside the cache arrays.
void TGlyphEditPainter::DrawIndicator(TIndicatorImage aImage, const TPoint& aPoint) {
    auto* canvas = dynamic_cast<TQtCanvas*>(fCanvas);
    const auto index = static_cast<size_t>(aImage);
    if (DMFMX == nullptr || canvas == nullptr || index >= kIndicatorImageCount) {
        TGlyphEditPainterBase::DrawIndicator(aImage, aPoint);
        return;
    }
    const int32_t side = 2 * fIndicatorSizeDiv2;
    const int32_t pixels = static_cast<int32_t>(std::lround(side * fPixelRatio));
    // A new size or pixel ratio makes all cached images the wrong size. A half size of 8 at ratio
    // 1.5 asks for 16 * 1.5 = 24 pixels.
    if (pixels != fIndicatorPixels) {
        fIndicatorImages.fill(QImage());
        fIndicatorImageMade.fill(false);
        fIndicatorPixels = pixels;
    }
    if (!fIndicatorImageMade[index]) {
        // Marked before the lookup, so an icon that yields no pixmap is not asked for again at the
        // next node.
        fIndicatorImageMade[index] = true;
        const QPixmap pixmap = DMFMX->ilIndicators.Icon(static_cast<int32_t>(aImage)).pixmap(pixels, pixels);
        if (!pixmap.isNull()) {
            fIndicatorImages[index] = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    const QImage& image = fIndicatorImages[index];
    if (image.isNull()) {
        return;
    }
    // The corner on a device pixel, so that the image is copied one to one instead of resampled.
    const double ratio = fPixelRatio;
    // At ratio 1.5 a corner at 11 becomes round(16.5) / 1.5 = 17 / 1.5, about 11.33, which is
    // device pixel 17.
    const auto snap = [ratio](double aValue) {
        return static_cast<float>(std::round(aValue * ratio) / ratio);
    };
    const float half = static_cast<float>(fIndicatorSizeDiv2);
    const float left = snap(aPoint.X - half);
    const float top = snap(aPoint.Y - half);
    canvas->DrawImage(image, {left, top, left + 2 * half, top + 2 * half}, 1);
}

void TGlyphEditPainter::Paint() {
    if (fPaintBox == nullptr || fScaleFactor <= 0 || fPaintBox->width() <= 0 || fPaintBox->height() <= 0) {
        return;
    }
    // Pixel sizes are logical: the image's device pixel ratio maps them to the screen.
    fCurrentPPI = 96;
    fPixelRatio = std::max(1.0, fPaintBox->devicePixelRatioF());
    const int32_t width = fPaintBox->width();
    const int32_t height = fPaintBox->height();
    const int32_t pixelWidth = static_cast<int32_t>(std::lround(width * fPixelRatio));
    const int32_t pixelHeight = static_cast<int32_t>(std::lround(height * fPixelRatio));
    // The picture is drawn straight into the window's last picture, which the paint box shows until the
    // next paint: its pixels are reused while the size stays, so that a repaint allocates and copies
    // nothing.
    if (fBitmapVCL.width() != pixelWidth || fBitmapVCL.height() != pixelHeight ||
        fBitmapVCL.format() != QImage::Format_ARGB32_Premultiplied) {
        fBitmapVCL = QImage(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, so no later step may patch it: without a drag
        // record the whole picture is drawn.
        ForgetLastPicture();
    }
    fBitmapVCL.setDevicePixelRatio(fPixelRatio);
    // A paint that does not end leaves a picture that the next one cannot build on.
    struct TUnfinished {
        TGlyphEditPainter& Painter;
        bool Finished = false;
        ~TUnfinished() {
            Painter.fPaintArea = {};
            if (!Finished) {
                Painter.ForgetLastPicture();
                Painter.fLastChangedArea.reset();
            }
        }
    } unfinished{*this};
    // The bits of the ratio serve as the view key, so a picture made at another ratio is not
    // patched.
    const std::optional<TPaintTiles> changed =
        DragChangedArea(width, height, std::bit_cast<uint64_t>(fPixelRatio));
    if (!changed) {
        TQtCanvas canvas(fBitmapVCL);
        // Bands of rows that are whole device rows.
        if (fPixelRatio == std::round(fPixelRatio)) {
            canvas.SetFillBand(kFillBandRows);
        }
        PaintOn(canvas, width, height);
    } else if (!changed->Empty()) {
        const std::vector<TRect> rects = changed->Rects();
        QRegion area;
        for (const TRect& rect : rects) {
            area += QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
        }
        // This image is kept between paints and may hold older pixels outside the cleared area;
        // the copy below takes just the changed rectangles from it.
        if (fBitmapPart.size() != fBitmapVCL.size() || fBitmapPart.format() != fBitmapVCL.format()) {
            fBitmapPart = QImage(fBitmapVCL.size(), fBitmapVCL.format());
        }
        fBitmapPart.setDevicePixelRatio(fPixelRatio);
        {
            TQtCanvas canvas(fBitmapPart);
            const TPaintTiles& tiles = *changed;
            // The box is rounded outward and widened by one pixel: 10.2 to 20.5 is tested as 10 to
            // 22. Clamping first keeps the conversion to int32_t in range.
            canvas.SetExactArea(area, [&tiles](const QRectF& aBox) {
                return tiles.Meets(
                    {static_cast<int32_t>(std::floor(std::clamp(aBox.left(), -1.0e6, 1.0e6))),
                     static_cast<int32_t>(std::floor(std::clamp(aBox.top(), -1.0e6, 1.0e6))),
                     static_cast<int32_t>(std::ceil(std::clamp(aBox.right(), -1.0e6, 1.0e6))) + 1,
                     static_cast<int32_t>(std::ceil(std::clamp(aBox.bottom(), -1.0e6, 1.0e6))) + 1});
            });
            // Lets InPaintArea skip nodes that cannot reach the tiles; the guard above empties it
            // however the paint ends.
            fPaintArea = tiles;
            PaintOn(canvas, width, height);
        }
        for (const TRect& rect : rects) {
            // The device pixels the tiles touch: the second image has them right, for it was cleared and
            // drawn a pixel beyond the tiles.
            const int32_t left =
                std::clamp(static_cast<int32_t>(std::floor(rect.Left * fPixelRatio)), 0, pixelWidth);
            const int32_t top =
                std::clamp(static_cast<int32_t>(std::floor(rect.Top * fPixelRatio)), 0, pixelHeight);
            const int32_t right =
                std::clamp(static_cast<int32_t>(std::ceil(rect.Right * fPixelRatio)), left, pixelWidth);
            const int32_t bottom =
                std::clamp(static_cast<int32_t>(std::ceil(rect.Bottom * fPixelRatio)), top, pixelHeight);
            // Four bytes a pixel. A rectangle from 64 to 128 at ratio 1.25 covers device pixels 80
            // to 160, so 320 bytes a row.
            const size_t bytes = static_cast<size_t>(right - left) * 4;
            for (int32_t y = top; y < bottom && bytes > 0; ++y) {
                std::memcpy(fBitmapVCL.scanLine(y) + static_cast<ptrdiff_t>(left) * 4,
                            fBitmapPart.constScanLine(y) + static_cast<ptrdiff_t>(left) * 4, bytes);
            }
        }
    }
    if (!changed) {
        fLastChangedArea.reset();
    } else {
        TRect bounds;
        for (const TRect& rect : changed->Rects()) {
            // An empty bounds means that no rectangle has been taken yet, so the first one
            // replaces it instead of being joined with the origin.
            bounds = bounds.Width() <= 0
                         ? rect
                         : TRect{std::min(bounds.Left, rect.Left), std::min(bounds.Top, rect.Top),
                                 std::max(bounds.Right, rect.Right), std::max(bounds.Bottom, rect.Bottom)};
        }
        fLastChangedArea = bounds;
    }
    unfinished.Finished = true;
}

void TGlyphEditPainter::PaintTo(QPainter& aPainter) {
    Paint();
    // When Paint returns early, the image and fRect of the paint before are shown.
    if (!fBitmapVCL.isNull()) {
        aPainter.drawImage(QRectF(fRect.Left, fRect.Top, fRect.Width(), fRect.Height()), fBitmapVCL);
    }
}

} // namespace qm
