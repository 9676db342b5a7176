#pragma once
// TQtCanvas: the core's canvas (platform/canvas.h) on a QPainter, the one canvas every Qt painter of the
// editor draws through. It draws either on a paint device of its own choosing (an image: BeginScene
// opens a painter on it and the outermost EndScene closes it) or with a painter that is already active
// (a widget's paintEvent), whose state it leaves as it found it.
//
// Paths, rectangles and ellipses are anti-aliased; colours are ARGB with the canvas's opacity on top;
// dashes are in pixels, as the core's canvas keeps them. Texts are drawn with the painter's font family
// (or the settings') at the settings' pixel size and measured with its metrics.
//
// Bitmaps of the core (premultiplied ARGB32) are shown as premultiplied QImages over the same pixels,
// without a copy (BitmapImage).

#include "platform/canvas.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

#include <algorithm>
#include <functional>
#include <memory>

class QPaintDevice;
class QPixmap;

namespace qm {

// A QImage over the bitmap's pixels, valid while the bitmap keeps its size; no copy is made.
QImage BitmapImage(const TCanvasBitmap& aBitmap);

class TQtCanvas : public TCanvas {
public:
    // Draws on aDevice between BeginScene and EndScene; the device must outlive the canvas.
    explicit TQtCanvas(QPaintDevice& aDevice);
    // Draws with an active painter over an area of aWidth x aHeight pixels; scenes always begin.
    TQtCanvas(QPainter& aPainter, int32_t aWidth, int32_t aHeight);
    ~TQtCanvas() override;

    int32_t Width() const override { return fWidth; }
    int32_t Height() const override { return fHeight; }
    bool BeginScene() override;
    void EndScene() override;
    int32_t SceneDepth() const { return fSceneDepth; }
    // The painter of the current scene; null outside one.
    QPainter* Painter() const { return fSceneDepth > 0 ? fPainter : nullptr; }

    void Clear(uint32_t aColor) override;
    void FillRect(const TRectF& aRect, uint32_t aColor, float aOpacity) override;
    void FillPath(const TRecordedPathData& aPath, uint32_t aColor, float aOpacity) override;
    void StrokePath(const TRecordedPathData& aPath, uint32_t aColor, float aThickness,
                    float aOpacity) override;
    void FillEllipse(const TRectF& aRect, uint32_t aColor, float aOpacity) override;
    void StrokeEllipse(const TRectF& aRect, uint32_t aColor, float aThickness, float aOpacity) override;
    void StrokeLine(const TPointF& aFrom, const TPointF& aTo, uint32_t aColor, float aThickness,
                    float aOpacity) override;
    // Only a canvas on an image reads back.
    bool CopyToBitmap(const TRect& aSource, TCanvasBitmap& aTarget) override;
    void StretchBitmap(const TCanvasBitmap& aBitmap, const TRect& aDest) override;
    void DrawBitmap(const TCanvasBitmap& aBitmap, const TRectF& aDest, float aOpacity) override;
    void FillText(const TRectF& aRect, std::u16string_view aText, const TTextSettings& aSettings,
                  float aOpacity) override;
    TPointF MeasureText(std::u16string_view aText, const TTextSettings& aSettings) override;
    void SaveState() override;
    void RestoreState() override;
    // SVG documents are drawn with Qt's SVG renderer (its static subset: no scripts, no animation).
    bool CanDrawSVGDocuments() const override { return true; }
    bool DrawSVGDocument(std::span<const uint8_t> aDocument, const TPointF& aOrigin, double aScale) override;

    // Only the pixels of aArea (in the canvas's units) need be right from here on, when it is not empty:
    // a fill leaves out the parts of its path whose boxes aReaches says cannot reach the area (its pixels
    // stay what the whole fill makes them; those outside become anything) and Clear clears the area
    // alone, and a unit around it. aReaches answers for a box whether it meets the area.
    void SetExactArea(const QRegion& aArea, std::function<bool(const QRectF&)> aReaches);

    // Long paths (kBandedFillCommands commands or more) are filled in bands of aRows rows, each with only
    // what reaches it: the same pixels, in less time. Only where canvas rows are whole device rows (a
    // whole pixel ratio); 0, the default: in one piece.
    static constexpr size_t kBandedFillCommands = 400;
    void SetFillBand(int32_t aRows) { fFillBand = std::max(0, aRows); }

    // Images in rectangles (the indicator pictures, background images), scaled and blended at the opacity.
    void DrawImage(const QImage& aImage, const TRectF& aDest, float aOpacity);
    void DrawPixmap(const QPixmap& aPixmap, const TRectF& aDest, float aOpacity);

private:
    // False outside a scene: nothing is drawn then.
    bool Ready() const { return fSceneDepth > 0 && fPainter != nullptr && fPainter->isActive(); }
    void Prepare(float aOpacity);
    QPen Pen(uint32_t aColor, float aThickness) const;
    QFont FontOf(const TTextSettings& aSettings) const;

    QPaintDevice* fDevice = nullptr;
    QImage* fImage = nullptr;
    std::unique_ptr<QPainter> fOwnPainter;
    QPainter* fPainter = nullptr;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    int32_t fSceneDepth = 0;
    int32_t fSavedCount = 0;
    QRegion fExactArea;
    int32_t fFillBand = 0;
    std::function<bool(const QRectF&)> fReaches;
};

} // namespace qm
