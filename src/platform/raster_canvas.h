#pragma once
// The canvas of the core: anti-aliased drawing into a TCanvasBitmap in memory, with no window system.
//
// Paths are flattened into line segments (curves to within a tenth of a pixel) whose signed area is
// accumulated per pixel: each pixel's coverage is the exact area the figures cover in it, limited to one
// for the non-zero rule and folded for the even-odd rule, as scan converters of font outlines do. A
// stroke is the union of its segments widened to rectangles, round caps and joins made of circles,
// accumulated in one pass, so that overlapping pieces do not darken each other; dashes cut each figure
// into such strokes of their own. A colour is blended over the pixels (source over, premultiplied) with
// its alpha times the opacity times the coverage.
//
// Coordinates outside the bitmap are clipped; non-finite coordinates end the figure they are in.
//
// There is no text renderer: texts are recorded with where the fixed metric of TCanvas::MeasureText
// places them, and draw no pixels.

#include "platform/canvas.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class TCoverageRaster;

// One text a raster canvas was asked to draw, and the box the base metric gives it in its rectangle.
struct TRecordedText {
    TRectF Rect;
    std::u16string Text;
    TTextSettings Settings;
    float Opacity = 1;
    TRectF Placed;
};

// The box a text of aSize (MeasureText's) takes in aRect with the settings' alignment.
TRectF PlaceTextInRect(const TRectF& aRect, const TPointF& aSize, const TTextSettings& aSettings);

class TRasterCanvas : public TCanvas {
public:
    // Draws on aBitmap, which must outlive the canvas; its size is read at every drawing operation.
    explicit TRasterCanvas(TCanvasBitmap& aBitmap);
    ~TRasterCanvas() override;

    TCanvasBitmap& Bitmap() const { return fBitmap; }

    int32_t Width() const override { return fBitmap.Width(); }
    int32_t Height() const override { return fBitmap.Height(); }
    bool BeginScene() override;
    void EndScene() override;
    int32_t SceneDepth() const { return fSceneDepth; }

    void Clear(uint32_t aColor) override;
    void FillRect(const TRectF& aRect, uint32_t aColor, float aOpacity) override;
    void FillPath(const TRecordedPathData& aPath, uint32_t aColor, float aOpacity) override;
    void StrokePath(const TRecordedPathData& aPath, uint32_t aColor, float aThickness,
                    float aOpacity) override;
    void FillEllipse(const TRectF& aRect, uint32_t aColor, float aOpacity) override;
    void StrokeEllipse(const TRectF& aRect, uint32_t aColor, float aThickness, float aOpacity) override;
    void StrokeLine(const TPointF& aFrom, const TPointF& aTo, uint32_t aColor, float aThickness,
                    float aOpacity) override;
    bool CopyToBitmap(const TRect& aSource, TCanvasBitmap& aTarget) override;
    void StretchBitmap(const TCanvasBitmap& aBitmap, const TRect& aDest) override;
    void DrawBitmap(const TCanvasBitmap& aBitmap, const TRectF& aDest, float aOpacity) override;
    void FillText(const TRectF& aRect, std::u16string_view aText, const TTextSettings& aSettings,
                  float aOpacity) override;

    const std::vector<TRecordedText>& RecordedTexts() const { return fTexts; }

private:
    TCanvasBitmap& fBitmap;
    std::unique_ptr<TCoverageRaster> fRaster;
    int32_t fSceneDepth = 0;
    std::vector<TRecordedText> fTexts;
};

// Four cubic curves approximating the ellipse in aRect, starting at its right end, as one closed figure.
void AddEllipseToPath(TPathData& aPath, const TRectF& aRect);

} // namespace qm
