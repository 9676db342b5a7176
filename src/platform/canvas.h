#pragma once
// The 2D canvas the core draws outlines, guides and nodes on: paths recorded as TRecordedPathData
// (path_data.h) filled with a fill rule or stroked with caps and joins, rectangles, ellipses and lines,
// each in one ARGB colour (alpha in the top byte) at an opacity of 0 to 1. Coordinates are device pixels,
// y growing downwards, (0, 0) the top left corner of the top left pixel.
//
// The editor paints through a QPainter implementation; the core draws into bitmaps through the raster
// canvas (raster_canvas.h), which needs nothing but memory. Drawing happens between BeginScene and
// EndScene; a canvas that cannot draw now answers BeginScene with false.

#include "platform/canvas_bitmap.h"
#include "platform/path_data.h"
#include "rtl/geometry_types.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class TFillRule : uint8_t { frNonZero, frEvenOdd };
enum class TStrokeCap : uint8_t { scFlat, scRound };
enum class TStrokeJoin : uint8_t { sjMiter, sjRound, sjBevel };
// Where a text sits in its rectangle, along one axis.
enum class TTextAlign : uint8_t { taLeading, taCenter, taTrailing };

// How a text is drawn: the font family (empty: the back end's default), its size in device pixels
// (a printer canvas at 600 dots per inch draws a 72-point text at 600), the colour and the alignment
// in the rectangle. Text runs on one line; line breaks in it start new lines.
struct TTextSettings {
    std::u16string FontFamily;
    float FontSize = 12;
    uint32_t Color = 0xFF000000;
    TTextAlign HorzAlign = TTextAlign::taLeading;
    TTextAlign VertAlign = TTextAlign::taLeading;
};

struct TRectF {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    friend bool operator==(const TRectF&, const TRectF&) = default;
};

class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    virtual ~TCanvas();

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;

    // Scenes nest; only the outermost EndScene finishes the picture.
    virtual bool BeginScene() = 0;
    virtual void EndScene() = 0;

    TFillRule FillRule() const { return fFillRule; }
    void SetFillRule(TFillRule aValue) { fFillRule = aValue; }
    TStrokeCap StrokeCap() const { return fStrokeCap; }
    void SetStrokeCap(TStrokeCap aValue) { fStrokeCap = aValue; }
    TStrokeJoin StrokeJoin() const { return fStrokeJoin; }
    void SetStrokeJoin(TStrokeJoin aValue) { fStrokeJoin = aValue; }
    // The dashes of strokes: lengths in pixels, on and off in turn, restarting at the start of each
    // figure aOffset pixels into the pattern. Empty (also after a pattern of an odd count, or with a
    // length not above zero or not finite): solid.
    const std::vector<float>& DashPattern() const { return fDashPattern; }
    float DashOffset() const { return fDashOffset; }
    void SetDash(std::vector<float> aPattern, float aOffset = 0);
    void SetSolid() { SetDash({}); }

    // Saves the state (fill rule, caps, joins, dashes, and what the back end keeps besides) and brings
    // back the last one saved; a restore without a save does nothing.
    virtual void SaveState();
    virtual void RestoreState();

    // Every pixel replaced by the colour.
    virtual void Clear(uint32_t aColor) = 0;
    virtual void FillRect(const TRectF& aRect, uint32_t aColor, float aOpacity) = 0;
    // Each figure is closed for filling; the fill rule decides what is inside.
    virtual void FillPath(const TRecordedPathData& aPath, uint32_t aColor, float aOpacity) = 0;
    // A pen of aThickness pixels along every figure, with the canvas's caps and joins; a figure ended by
    // ClosePath joins its end to its start.
    virtual void StrokePath(const TRecordedPathData& aPath, uint32_t aColor, float aThickness,
                            float aOpacity) = 0;
    virtual void FillEllipse(const TRectF& aRect, uint32_t aColor, float aOpacity) = 0;
    virtual void StrokeEllipse(const TRectF& aRect, uint32_t aColor, float aThickness, float aOpacity) = 0;
    virtual void StrokeLine(const TPointF& aFrom, const TPointF& aTo, uint32_t aColor, float aThickness,
                            float aOpacity) = 0;
    // The arc of the ellipse about aCenter with radii aRadius from aStartAngle over aSweepAngle, in degrees,
    // 0 pointing right and growing clockwise on the canvas (y down), stroked as StrokePath strokes.
    virtual void StrokeArc(const TPointF& aCenter, const TPointF& aRadius, float aStartAngle,
                           float aSweepAngle, uint32_t aColor, float aThickness, float aOpacity);

    // The canvas pixels of aSource (clipped to the canvas) into aTarget, which takes the size of aSource;
    // pixels outside the canvas come out transparent. False when the canvas cannot be read back.
    virtual bool CopyToBitmap(const TRect& aSource, TCanvasBitmap& aTarget) = 0;
    // aBitmap stretched onto aDest, replacing the pixels there (no blending).
    virtual void StretchBitmap(const TCanvasBitmap& aBitmap, const TRect& aDest) = 0;
    // aBitmap (premultiplied) scaled into aDest and blended over the canvas at the opacity. The base
    // canvas draws nothing.
    virtual void DrawBitmap(const TCanvasBitmap& aBitmap, const TRectF& aDest, float aOpacity);

    // The text drawn in aRect, aligned as the settings say and clipped to the rectangle. The base canvas
    // has no text renderer and draws nothing.
    virtual void FillText(const TRectF& aRect, std::u16string_view aText, const TTextSettings& aSettings,
                          float aOpacity);
    // The width and height the text takes with the settings. The base canvas measures with a fixed
    // metric: a line is 1.2 sizes high and each character 0.6 sizes wide (the longest line counts).
    virtual TPointF MeasureText(std::u16string_view aText, const TTextSettings& aSettings);

    // Whether SVG documents can be drawn: only a canvas of a back end with an SVG renderer can.
    virtual bool CanDrawSVGDocuments() const { return false; }
    // The document's bytes drawn with its user units mapped by (x, y) -> (aScale x + aOrigin.X,
    // aScale y + aOrigin.Y); false when the canvas cannot.
    virtual bool DrawSVGDocument(std::span<const uint8_t> aDocument, const TPointF& aOrigin, double aScale);

private:
    struct TState {
        TFillRule FillRule;
        TStrokeCap StrokeCap;
        TStrokeJoin StrokeJoin;
        std::vector<float> DashPattern;
        float DashOffset;
    };

    TFillRule fFillRule = TFillRule::frNonZero;
    TStrokeCap fStrokeCap = TStrokeCap::scRound;
    TStrokeJoin fStrokeJoin = TStrokeJoin::sjRound;
    std::vector<float> fDashPattern;
    float fDashOffset = 0;
    std::vector<TState> fSavedStates;
};

// The arc of StrokeArc as cubic curves (at most a quarter turn each) added to aPath, starting a figure.
void AddArcToPath(TPathData& aPath, const TPointF& aCenter, const TPointF& aRadius, float aStartAngle,
                  float aSweepAngle);

} // namespace qm
