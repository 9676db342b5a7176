#pragma once
// TGlyphEditPainterBase: everything a glyph window shows, drawn on the core's canvas (platform/canvas.h)
// without the window system: the edited layer in font units and the decorations around it (nodes,
// selection frame and handles, tool feedback, status texts). The glyph edit controller fills the public
// state before every repaint; PaintOn then draws one picture on a canvas. The window's painter
// (glyph_edit_painter.h) adds the pooled bitmap and the paint box.
//
// All pixel sizes are logical pixels at fCurrentPPI (96 is 1:1) and are computed once per paint in
// Prepare.

#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/kinds/view_states.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "foundation/settings_enums.h"
#include "outline/outline_elements.h"
#include "platform/canvas.h"
#include "rtl/geometry_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class TAppSettings;
class TBaseGlyphLayer;
class TBaseLayer;
class TContour;
class TDragData;
class TFontContainer;
class TGlyphLayerSelection;
class TQuillmoorProject;
class TVariationMetrics;

// The pictures of the indicator list, by index.
enum class TIndicatorImage : uint8_t {
    Anchor,
    AnchorSelected,
    PointIssue,
    PointWarning,
    PointFirst,
    PointLast,
    PointOnCurve,
    PointOnCurveSelected,
    PointOffCurve,
    PointOffCurveSelected,
    PointSmooth,
    PointSmoothSelected,
    Reserved1,
    Reserved2,
    Reserved3,
    MetricsMovHor,
    MetricsMovVer,
    MetricsLocked,
    MetricsLinked
};

// Bit n of a working-point mask stands for TWorkingPoint member n.
using TWorkingPointMask = uint16_t;
constexpr TWorkingPointMask WorkingPointBit(TWorkingPoint aPoint) {
    return static_cast<TWorkingPointMask>(1u << static_cast<uint8_t>(aPoint));
}

// The selection frame of GetSelectionFrame.
struct TSelectionFrame {
    TWorkingPointMask Mask = 0;
    TRect Frame;
    TRect Handles;
    TPoint ControlPoint;
};

// One anchor's label: where it belongs, where it is drawn after overlaps are removed, its text and
// width (text width plus a small gap).
struct TAnchorLabel {
    TPoint vPointOrg;
    TPoint vPointUse;
    std::u16string vAnchorName;
    int32_t vTextWidth = 0;
};

// Square tiles of a view of Width x Height logical pixels, some of them marked: where a paint draws the
// picture again.
class TPaintTiles {
public:
    static constexpr int32_t kTile = 16;

    TPaintTiles() = default;
    TPaintTiles(int32_t aWidth, int32_t aHeight);
    // Marks the tiles that aRect (right and bottom exclusive) reaches.
    void Add(const TRect& aRect);
    bool Empty() const { return fCount == 0; }
    // Whether aRect reaches a marked tile.
    bool Meets(const TRect& aRect) const;
    // The marked tiles within the view as rectangles, row by row, neighbours joined.
    std::vector<TRect> Rects() const;

private:
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    int32_t fColumns = 0;
    int32_t fRows = 0;
    int32_t fCount = 0;
    std::vector<uint8_t> fMarks;
    // Counts of marked tiles above and left of each tile corner, (fColumns + 1) x (fRows + 1), made
    // when first asked after a change.
    mutable std::vector<int32_t> fSums;
    mutable bool fSummed = false;
};

// Labels of text height aTextHeight sorted once by height, then by x; of each consecutive pair that
// overlaps (heights less than aTextHeight apart, x less than either's width apart) the second moves
// down by round(1.25 aTextHeight). One pass: a moved label is not sorted again.
void RepositionLabels(std::vector<TAnchorLabel>& aLabels, int32_t aTextHeight);

class TGlyphEditPainterBase : public TObjectEx {
    QM_CLASS(TGlyphEditPainterBase, TObjectEx)
public:
    // The grey of the placeholder character of a glyph without outlines.
    static constexpr uint32_t kPlaceholderColor = 0xFFD8D8D8u;
    // The outline of the layer being edited while a copy of it is dragged.
    static constexpr uint32_t kGhostColor = 0xFFC0C0C0u;

    TGlyphEditPainterBase() = default;
    TGlyphEditPainterBase(const TGlyphEditPainterBase&) = delete;
    TGlyphEditPainterBase& operator=(const TGlyphEditPainterBase&) = delete;
    ~TGlyphEditPainterBase() override;

    virtual double Scale() const { return 1.0; }
    virtual void Paint() = 0;

    // One picture of aWidth x aHeight logical pixels on aCanvas: the colour scheme, then, when the
    // canvas begins a scene, Prepare and DoPaint; the scene is ended on every path. Nothing for a zoom
    // not above zero or an empty size.
    void PaintOn(TCanvas& aCanvas, int32_t aWidth, int32_t aHeight);

    void InvalidateGlyphRun() { fOutdatedGlyphRun = true; }
    void SetCurrentOffsetUnits(const TCoordinatePoint& aValue) { fCurrentOffsetUnits = aValue; }
    const TCoordinatePoint& CurrentOffsetUnits() const { return fCurrentOffsetUnits; }

    // The view transform.
    TPoint PointToCanvas(const TCoordinatePoint& aPoint) const;
    int32_t XToCanvas(double X) const;
    int32_t YToCanvas(double Y) const;
    TCoordinatePoint CanvasToPoint(const TPointF& aPoint) const;
    bool InTextMode() const { return fGlyphMode == TGlyphMode::GM_TextToolStarted; }
    bool HasActiveLayer() const { return fActiveLayer != nullptr; }
    bool InColorEditMode() const;
    TBaseGlyphLayer* PaintLayer() const { return fMovingLayer != nullptr ? fMovingLayer : fActiveLayer; }
    TGlyphLayerSelection* ActiveSelection() const;

    // The pixel values of this paint, for fCurrentPPI and a view of aWidth x aHeight.
    void Prepare(int32_t aWidth, int32_t aHeight);
    // The colours of this paint: forced light, or the style's (StyleColors).
    void SetColorScheme();
    // The selection frame of the paint layer, in the element and point selection modes.
    TSelectionFrame GetSelectionFrame();
    // The status lines shown at the top left (not in colour-edit mode), in order.
    std::u16string StatusLine(int32_t aIndex);
    const std::vector<TAnchorLabel>& AnchorLabels() const { return fAnchorLabels; }

    // While points or elements are dragged, the tiles of a picture of aWidth x aHeight that may differ
    // from the last one drawn: nullopt when the whole picture must be drawn, no tile when nothing
    // changed. aViewKey stands for what the window adds to the view (its pixel ratio). Records this
    // picture's state for the next one; ForgetLastPicture when it is not drawn.
    std::optional<TPaintTiles> DragChangedArea(int32_t aWidth, int32_t aHeight, uint64_t aViewKey);
    void ForgetLastPicture() { fLastDragPicture.Valid = false; }

    // Set by the controller (and the window) before each paint; not owned.
    const TAppSettings* fAppSettings = nullptr;
    TFontContainer* fFontContainer = nullptr;
    TQuillmoorProject* fQuillmoorProject = nullptr;
    TVariationMetrics* fActiveMetrics = nullptr;
    TBaseGlyphLayer* fActiveLayer = nullptr;
    TBaseGlyphLayer* fMovingLayer = nullptr;
    TContour* fUserDefinedContour = nullptr;
    TCoordinatePoint fUserDefinedContourPoint;
    bool fUserDefinedContourOpen = false;
    TContour* fContourNewObject = nullptr;
    TGlyphLayerSelection* fSelection = nullptr;
    TGlyphMode fGlyphMode = TGlyphMode::GM_None;
    double fScaleFactor = 1;
    TCoordinatePoint fScrollPos;
    TDragData* fDragData = nullptr;
    bool fShowAll = true;
    TContour* fFreehandContour = nullptr;
    TBaseLayer* fLayer = nullptr;
    bool fCaretHide = false;

    // Copied from the settings by Prepare.
    bool LayoutMode = true;
    TOpenContours OpenContours = TOpenContours::ocClose;
    bool GlyphFillApplyAll = false;
    int32_t GlyphFillAlpha = 26;
    bool FilledOutline = true;
    TGlyphDrawMode GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    TGlyphOutlineMode OutlineMode = TGlyphOutlineMode::gomFMX_Winding;
    bool ShowIntersections = false;
    bool EnableGlyphProblemDetection = true;
    bool ShowConnectionsBetweenPoints = false;
    bool ShowFirstAndLastPointIndicators = false;
    bool ShowWarningPoints = false;
    uint32_t ColorSelectFill = 0;
    uint32_t ColorHighlightText = 0;
    uint32_t ColorGrayText = 0;
    uint32_t ColorOutlineFill = 0;

    // The part of the picture this paint draws again over the last one, outside which the steps may
    // leave out what they draw; no tile when the whole picture is drawn.
    TPaintTiles fPaintArea;

    // Computed per paint.
    TOutlineDrawOptions fOutlineDrawOptions;
    TOutlinePositionScaleTransformData fOutlinePositionScaleTransformData;
    TRect fRect;
    TDoubleRect fRectUnits;
    TPointF fOrigin;
    TCoordinatePoint fCurrentOffsetUnits;
    TPointF fCursorPos;
    uint32_t fColorText = 0xFF000000u;
    uint32_t fColorTextSelected = 0xFFFFFFFFu;
    int32_t fCurrentPPI = 96;
    float DPIValueS1 = 1;
    float DPIValueS1D5 = 1.5f;
    int32_t DPIValue2 = 2;
    int32_t DPIValue3 = 3;
    int32_t DPIValue4 = 4;
    int32_t DPIValue6 = 6;
    int32_t DPIValue8 = 8;
    int32_t DPIValue10 = 10;
    int32_t DPIValue12 = 12;
    int32_t MinGridPixel = 8;
    uint32_t fBackgroundColor = 0xFFFFFFFFu;
    uint32_t fForegroundColor = 0xFF000000u;
    int32_t fWorkingPointHalfSize = 4;
    int32_t fIndicatorSizeDiv2 = 8;
    int32_t fWorkDist = 20;
    int32_t fWorkingPointSkewHalfSizeSmall = 2;
    int32_t fWorkingPointSkewHalfSizeLarge = 3;
    TPoint fStartPoint;
    TPoint fEndPoint;
    double fItalicAngle = 0;
    bool fOutdatedGlyphRun = true;

protected:
    // The style's highlight, highlight text, grey text, window text and background; the core has no
    // style and answers the light scheme.
    struct TStyleColors {
        uint32_t Highlight = 0xFF4C63B1u;
        uint32_t HighlightText = 0xFFFFFFFFu;
        uint32_t GrayText = 0xFF808080u;
        uint32_t WindowText = 0xFF000000u;
        uint32_t Background = 0xFFFFFFFFu;
    };
    virtual TStyleColors StyleColors() const { return {}; }
    // An indicator picture centred on aPoint in a square of side 2 x fIndicatorSizeDiv2. The core
    // draws its own small shapes; the window draws the shell's pictures.
    virtual void DrawIndicator(TIndicatorImage aImage, const TPoint& aPoint);

    void DoPaint();
    void ConfigureOutlineOptions();
    void SetPenStyle(TGuideLineStyle aStyle, uint32_t aColor);
    void SetPen(TGuideLineStyle aStyle) { SetPenStyle(aStyle, fColorText); }
    void DrawLayerOrPlaceholder(TBaseGlyphLayer& aLayer);
    void DrawStatusTexts();

    // Nodes, selection and tool feedback.
    void DrawNodes(TBaseGlyphLayer& aLayer, bool aForce);
    // The layer as it was under the copy being dragged: light and unfilled, for the elements the drag
    // moves.
    void DrawDragGhost();
    void DrawSelectionFrame();
    void DrawMeasureLine();
    void DrawAnchors();
    void HighlightSelectedColorLayers();
    void HighlightSelectedElements();
    void DrawIntersections();
    void DrawWarningPoints();
    void DrawSelectionLasso();
    void DrawUserDefinedContour();
    void DrawNewObject();
    void DrawNewObjectStart();
    // aContour (and, when given, one more on-curve point) drawn through a temporary layer of the glyph at
    // the current location with the current options; then its nodes when aNodes.
    void DrawPreviewContour(const TContour* aContour, const TCoordinatePoint* aExtraPoint, bool aOpen,
                            bool aNodes);
    void DrawSquareHandle(const TPoint& aPoint);
    void DrawCircleHandle(const TPoint& aPoint);
    void DrawSkewHandle(const TPoint& aPoint, int32_t aHalfWidth, int32_t aHalfHeight);
    void DrawRotationCentre(const TPoint& aPoint);
    void DrawMismatchDot(const TPoint& aPoint);

    // Decoration primitives in the current pen, each point moved by minus half the pen width.
    void Line(const TPointF& aFrom, const TPointF& aTo, float aOpacity = 1);
    void OutlineRect(const TRectF& aRect, float aOpacity = 1);
    TTextSettings TextSettings(uint32_t aColor) const;
    bool InView(const TPoint& aPoint) const;
    // Whether a square of half side aHalf about aPoint reaches fPaintArea (always, without one).
    bool InPaintArea(const TPoint& aPoint, int32_t aHalf) const;

    TCanvas* fCanvas = nullptr;
    // The anchor labels of the last paint, where they were drawn.
    std::vector<TAnchorLabel> fAnchorLabels;
    uint32_t fPenColor = 0xFF000000u;
    float fPenWidth = 1;

private:
    // What a drag picture drew: one key for everything but the elements; for each element a
    // fingerprint of its original form (with whether it moved), where both its forms lie on the canvas,
    // and its moved form's points on the canvas with their kinds.
    struct TDragElement {
        uint64_t Original = 0;
        TRect Box;
        std::vector<TPointF> Points;
        std::vector<uint8_t> Kinds;
    };
    struct TDragPicture {
        bool Valid = false;
        uint64_t Key = 0;
        std::vector<TDragElement> Elements;
    };
    // The key of everything a drag picture shows besides the elements; nullopt when a drag picture
    // cannot be told apart from the last one by its elements alone.
    std::optional<uint64_t> DragPictureKey(uint64_t aViewKey);
    TDragPicture fLastDragPicture;
};

} // namespace qm
