#pragma once
// TGlyphEditPainter: the glyph window's painter on its paint box. Each paint draws the picture of
// TGlyphEditPainterBase through the QPainter canvas into the window's last picture, a premultiplied
// QImage of the paint box's size times its device pixel ratio, and shows it with one drawImage.
//
// While points or elements are dragged only the tiles of the picture that the moved points change are
// drawn again: the whole picture is drawn on a second image, leaving out what cannot reach those tiles,
// and they alone are copied into the last picture, whose other pixels stay as they were.

#include "ui/glyphedit/glyph_edit_painter_base.h"

#include <QtGui/QImage>

#include <array>
#include <optional>

class QPainter;

namespace qm {

class TZtcPaintBox;

class TGlyphEditPainter : public TGlyphEditPainterBase {
    QM_CLASS(TGlyphEditPainter, TGlyphEditPainterBase)
public:
    explicit TGlyphEditPainter(TZtcPaintBox* aPaintBox);
    ~TGlyphEditPainter() override;

    // Draws the picture into fBitmapVCL (nothing for a zoom not above zero or an empty paint box).
    void Paint() override;
    // Paint, then the picture onto the paint box's painter at fRect with one drawImage.
    void PaintTo(QPainter& aPainter);

    // The last picture, premultiplied, at the paint box's device pixel ratio.
    const QImage& BitmapVCL() const { return fBitmapVCL; }
    // The bounds of the part of the picture the last paint drew again (logical pixels; empty when
    // nothing changed), nullopt when it drew the whole picture.
    const std::optional<TRect>& LastChangedArea() const { return fLastChangedArea; }
    // The background image shown under the glyph (loaded by the window).
    QImage fBitmapBackgroundFMX;

protected:
    TStyleColors StyleColors() const override;
    void DrawIndicator(TIndicatorImage aImage, const TPoint& aPoint) override;

private:
    TZtcPaintBox* fPaintBox = nullptr;
    QImage fBitmapVCL;
    // Where a drag's changed part is drawn before it is copied into fBitmapVCL.
    QImage fBitmapPart;
    std::optional<TRect> fLastChangedArea;
    double fPixelRatio = 1;
    // The node images at fIndicatorPixels device pixels, made on first use: a glyph draws hundreds of
    // nodes and the image list would otherwise be asked for each one.
    static constexpr size_t kIndicatorImageCount = static_cast<size_t>(TIndicatorImage::MetricsLinked) + 1;
    std::array<QImage, kIndicatorImageCount> fIndicatorImages;
    std::array<bool, kIndicatorImageCount> fIndicatorImageMade{};
    int32_t fIndicatorPixels = 0;
};

} // namespace qm
