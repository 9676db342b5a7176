/*
 * Turns the state of a glyph being edited into drawing calls on an abstract canvas. PaintOn sets
 * the colours, opens the scene, lets Prepare derive the transform and pixel sizes, and has DoPaint
 * draw from the background up to the tool previews. The steps share the pen fields and one set of
 * outline options; a step that needs other options saves and restores them or configures them
 * afresh. During a drag, DragChangedArea runs before the paint, compares the elements with those
 * of the picture before and returns the changed tiles as TPaintTiles.
 */
#include "ui/glyphedit/glyph_edit_painter_base.h"

#include "document/project.h"
#include "document/project_settings_records.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/selection_modes.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "foundation/performance_manager.h"
#include "geometry/coordinate_list.h"
#include "geometry/outline_contours.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/direct_drawing.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_issues.h"
#include "outline/outline_metrics.h"
#include "outline/selection_boxes.h"
#include "outline/var_anchor_layers.h"
#include "rtl/strings.h"
#include "ui/glyphedit/drag_data.h"
#include "variation/base_layers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace qm {

namespace {

// n pixels at 96 ppi on a screen of aPPI, rounded half away from zero.
int32_t ScaledPixels(int32_t n, int32_t aPPI) {
    // At 120 ppi 4 pixels become 5, and 10 become 12.5, which rounds to 13. At 96 ppi n stays n.
    return static_cast<int32_t>(std::lround(static_cast<double>(n) * aPPI / 96.0));
}

TPointF ToF(const TPoint& p) {
    return {static_cast<float>(p.X), static_cast<float>(p.Y)};
}

bool InMode(TGlyphMode aMode, std::initializer_list<TGlyphMode> aModes) {
    return std::find(aModes.begin(), aModes.end(), aMode) != aModes.end();
}

bool IsFreeDrawMode(TGlyphMode aMode) {
    return InMode(aMode, {TGlyphMode::GM_FreeDrawStart, TGlyphMode::GM_FreeDrawStarted,
                          TGlyphMode::GM_FreeDrawRestart});
}

// Euclidean distance of the colour's RGB from white.
double DistanceFromWhite(uint32_t aColor) {
    // Alpha does not count. Prepare treats a distance below 64 as nearly white: 0xDCDCDC is 35
    // away in each channel, sqrt(3 * 35 * 35) or about 60.6, and falls under it, while 0xD0D0D0
    // with 47 a channel is about 81.4 away and does not.
    const double r = 255.0 - ((aColor >> 16) & 0xFF);
    const double g = 255.0 - ((aColor >> 8) & 0xFF);
    const double b = 255.0 - (aColor & 0xFF);
    return std::sqrt(r * r + g * g + b * b);
}

// Measured for its height alone. It mixes capitals with letters that reach below the baseline, so
// one measurement gives a line height that fits differing texts.
constexpr char16_t kTextHeightProbe[] = u"WinYAJpg-H";

// A 64-bit FNV-1a fingerprint of the values added to it.
class TFingerprint {
public:
    // Eight bytes go in whatever the value, lowest first, so the result does not depend on the
    // machine's byte order. The order of the calls counts: two prints are comparable only if both
    // were fed the same kinds of values in the same sequence.
    void Add(uint64_t aValue) {
        for (int32_t i = 0; i < 8; ++i) {
            fValue = (fValue ^ ((aValue >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
        }
    }
    // Bit patterns are compared, not numbers: 0.0 and -0.0 give different prints. For the drag key
    // that costs no more than an unneeded full repaint.
    void Add(double aValue) { Add(std::bit_cast<uint64_t>(aValue)); }
    // Stands for the identity of the object, not its contents. Whatever may change inside the
    // object has to be added separately.
    void Add(const void* aPointer) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(aPointer))); }
    void Add(std::u16string_view aText) {
        // The length goes first, so that "ab" followed by "c" feeds other values than "a" followed
        // by "bc".
        Add(static_cast<uint64_t>(aText.size()));
        for (const char16_t c : aText) {
            Add(static_cast<uint64_t>(c));
        }
    }
    uint64_t Value() const { return fValue; }

private:
    uint64_t fValue = 0xCBF29CE484222325ull;
};

// What a contour looks like on the canvas: its points, their kinds and how it ends.
uint64_t ContourFingerprint(const TContour& aContour) {
    TFingerprint print;
    print.Add(static_cast<uint64_t>(aContour.Count()));
    print.Add(static_cast<uint64_t>(aContour.Closed()));
    print.Add(static_cast<uint64_t>(aContour.BezierCurve()));
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        const TTrueTypePoint& point = *aContour.Items(i);
        print.Add(point.Coordinate.X);
        print.Add(point.Coordinate.Y);
        // Bit 0 is the on-curve flag and bit 1 the smooth flag, so a smooth on-curve point adds 3.
        // DragChangedArea packs its point kinds the same way.
        print.Add(static_cast<uint64_t>(point.OnCurve) |
                  (static_cast<uint64_t>(point.Flags.Contains(TTrueTypePointFlag::ttpIsSmooth)) << 1));
    }
    return print.Value();
}

} // namespace

// Starts over from vPointOrg, sorts by height and then by left edge, and moves a label down when
// it collides with the one before it in that order. The vector is left sorted, so an index into it
// taken before the call no longer names the same label. With a text height of 10 the step is
// lround(12.5) = 13: two labels with the same X at Y 100 and 103 end at 100 and 116.
void RepositionLabels(std::vector<TAnchorLabel>& aLabels, int32_t aTextHeight) {
    for (TAnchorLabel& label : aLabels) {
        label.vPointUse = label.vPointOrg;
    }
    std::stable_sort(aLabels.begin(), aLabels.end(), [](const TAnchorLabel& a, const TAnchorLabel& b) {
        return a.vPointUse.Y != b.vPointUse.Y ? a.vPointUse.Y < b.vPointUse.Y : a.vPointUse.X < b.vPointUse.X;
    });
    const int32_t step = static_cast<int32_t>(std::lround(1.25 * aTextHeight));
    for (size_t i = 1; i < aLabels.size(); ++i) {
        const TAnchorLabel& first = aLabels[i - 1];
        TAnchorLabel& second = aLabels[i];
        // The labels' left edges are compared. After the sort by height the second label may start
        // left or right of the first, so the gap is held against both widths: the wider reach of
        // either one counts as a collision.
        const int32_t dx = std::abs(second.vPointUse.X - first.vPointUse.X);
        if (std::abs(second.vPointUse.Y - first.vPointUse.Y) < aTextHeight &&
            (dx < first.vTextWidth || dx < second.vTextWidth)) {
            second.vPointUse.Y += step;
        }
    }
}

// Sizes are rounded up, so a partial last column or row has a tile of its own: a width of 2 *
// kTile + 1 gives 3 columns. Negative sizes become zero and give no tiles. fColumns and fRows are
// computed from fWidth and fHeight, which therefore have to be declared before them in the class.
TPaintTiles::TPaintTiles(int32_t aWidth, int32_t aHeight)
    : fWidth(std::max(0, aWidth)), fHeight(std::max(0, aHeight)), fColumns((fWidth + kTile - 1) / kTile),
      fRows((fHeight + kTile - 1) / kTile), fMarks(static_cast<size_t>(fColumns) * fRows, 0) {}

// Marks each tile that the rectangle touches, after cutting it to the picture. Right and bottom
// are exclusive; an empty rectangle or one wholly outside marks nothing.
void TPaintTiles::Add(const TRect& aRect) {
    const int32_t left = std::max(aRect.Left, 0);
    const int32_t top = std::max(aRect.Top, 0);
    const int32_t right = std::min(aRect.Right, fWidth);
    const int32_t bottom = std::min(aRect.Bottom, fHeight);
    if (right <= left || bottom <= top) {
        return;
    }
    // The last tile comes from the last pixel inside, not from the exclusive edge: a rectangle
    // ending exactly at kTile gives (kTile - 1) / kTile = 0 and leaves tile 1 alone.
    for (int32_t row = top / kTile; row <= (bottom - 1) / kTile; ++row) {
        for (int32_t column = left / kTile; column <= (right - 1) / kTile; ++column) {
            uint8_t& mark = fMarks[static_cast<size_t>(row) * fColumns + column];
            if (mark == 0) {
                // fCount counts distinct tiles, so a tile marked before must not count twice. A
                // new mark also makes the sums that Meets keeps out of date.
                mark = 1;
                ++fCount;
                fSummed = false;
            }
        }
    }
}

// Tells whether a marked tile lies under the rectangle. It reads four corners of a table of sums,
// so a query costs the same for a small and a large rectangle, which matters because it is asked
// for many shapes in one paint. Though const, it builds the table at the first query after a new
// mark.
bool TPaintTiles::Meets(const TRect& aRect) const {
    const int32_t left = std::max(aRect.Left, 0);
    const int32_t top = std::max(aRect.Top, 0);
    const int32_t right = std::min(aRect.Right, fWidth);
    const int32_t bottom = std::min(aRect.Bottom, fHeight);
    if (fCount == 0 || right <= left || bottom <= top) {
        return false;
    }
    // The table has one extra row and column of zeros in front. Rectangles that start at tile 0
    // then need no special case.
    const size_t stride = static_cast<size_t>(fColumns) + 1;
    if (!fSummed) {
        fSums.assign(stride * (static_cast<size_t>(fRows) + 1), 0);
        for (int32_t row = 0; row < fRows; ++row) {
            for (int32_t column = 0; column < fColumns; ++column) {
                // Entry (row + 1, column + 1) is the number of marks above and to the left, this
                // tile included. The sum above and the sum to the left both contain the part
                // diagonally before, so that part is taken off once.
                fSums[(row + 1) * stride + column + 1] =
                    fMarks[static_cast<size_t>(row) * fColumns + column] + fSums[row * stride + column + 1] +
                    fSums[(row + 1) * stride + column] - fSums[row * stride + column];
            }
        }
        fSummed = true;
    }
    // Tile range with exclusive ends, c0 to c1 and r0 to r1, which fit the table's shifted indexes
    // directly.
    const size_t c0 = static_cast<size_t>(left / kTile);
    const size_t c1 = static_cast<size_t>((right - 1) / kTile + 1);
    const size_t r0 = static_cast<size_t>(top / kTile);
    const size_t r1 = static_cast<size_t>((bottom - 1) / kTile + 1);
    // The marks inside are the big corner less the strips above and to the left, plus their
    // overlap. With one mark at row 1, column 2, a query over rows 0 to 1 and columns 1 to 2 has
    // r0 = 0, r1 = 2, c0 = 1, c1 = 3 and gives 1 - 0 - 0 + 0 = 1.
    return fSums[r1 * stride + c1] - fSums[r0 * stride + c1] - fSums[r1 * stride + c0] +
               fSums[r0 * stride + c0] >
           0;
}

// Joins marked neighbours within a row into one rectangle; rows are not joined with each other.
// The rectangles do not overlap, come top to bottom and left to right, and are cut at the right
// and bottom of the picture, where the last tiles may stick out.
std::vector<TRect> TPaintTiles::Rects() const {
    std::vector<TRect> rects;
    for (int32_t row = 0; row < fRows; ++row) {
        // The loop header has no increment, as both branches move column on. Marks 1 1 0 1 give a
        // rectangle for columns 0 to 1 and one for column 3.
        for (int32_t column = 0; column < fColumns;) {
            if (fMarks[static_cast<size_t>(row) * fColumns + column] == 0) {
                ++column;
                continue;
            }
            const int32_t first = column;
            while (column < fColumns && fMarks[static_cast<size_t>(row) * fColumns + column] != 0) {
                ++column;
            }
            rects.push_back({first * kTile, row * kTile, std::min(column * kTile, fWidth),
                             std::min((row + 1) * kTile, fHeight)});
        }
    }
    return rects;
}

TGlyphEditPainterBase::~TGlyphEditPainterBase() = default;

bool TGlyphEditPainterBase::InColorEditMode() const {
    if (fActiveLayer == nullptr) {
        return false;
    }
    const TElementSelectionMode mode = fActiveLayer->SelectionMode();
    return mode == TElementSelectionMode::smColorCOLR || mode == TElementSelectionMode::smColorSVG;
}

// A selection set in fSelection goes before the layer's own. The result is null when neither
// exists, so callers test it.
TGlyphLayerSelection* TGlyphEditPainterBase::ActiveSelection() const {
    if (fSelection != nullptr) {
        return fSelection;
    }
    return fActiveLayer != nullptr ? fActiveLayer->Selection() : nullptr;
}

// Rounds to whole logical pixels, half away from zero. Nodes, handles, frames and anchors all pass
// through here, so marks for the same point land on the same pixel. The transform has to be set by
// Prepare first.
TPoint TGlyphEditPainterBase::PointToCanvas(const TCoordinatePoint& aPoint) const {
    const TPointF p = TransformPointToPointF(aPoint, fOutlinePositionScaleTransformData.Matrix());
    return {static_cast<int32_t>(std::lround(p.X)), static_cast<int32_t>(std::lround(p.Y))};
}

// The other coordinate is passed as 0. That is right as long as the matrix scales and shifts
// without mixing X and Y; the same goes for YToCanvas.
int32_t TGlyphEditPainterBase::XToCanvas(double X) const {
    return PointToCanvas({X, 0}).X;
}

int32_t TGlyphEditPainterBase::YToCanvas(double Y) const {
    return PointToCanvas({0, Y}).Y;
}

// The way back from pixels to units, with Y turned over because the canvas counts down. With scale
// 0.5 and scroll (100, -800) the pixel (50, 100) is X = 100 + 100 = 200 and Y = -200 + 800 = 600.
// It uses the unrounded scroll position while fOrigin is rounded, so going there and back can
// differ by a fraction of a pixel. fScaleFactor must not be zero.
TCoordinatePoint TGlyphEditPainterBase::CanvasToPoint(const TPointF& aPoint) const {
    return {aPoint.X / fScaleFactor + fScrollPos.X, -aPoint.Y / fScaleFactor - fScrollPos.Y};
}

// Has to run before Prepare, which derives the text colours from ColorOutlineFill and
// ColorHighlightText. PaintOn and DragChangedArea both keep that order.
void TGlyphEditPainterBase::SetColorScheme() {
    if (fAppSettings != nullptr && fAppSettings->ForceLightGlyphBackground) {
        ColorSelectFill = 0xFF4C63B1u;
        ColorHighlightText = 0xFFFFFFFFu;
        ColorGrayText = 0xFF808080u;
        ColorOutlineFill = 0xFF000000u;
        fBackgroundColor = 0xFFFFFFFFu;
    } else {
        const TStyleColors colors = StyleColors();
        // The alpha byte is forced to 0xFF, so a translucent palette colour cannot let older
        // pixels of the reused picture show through.
        ColorSelectFill = colors.Highlight | 0xFF000000u;
        ColorHighlightText = colors.HighlightText | 0xFF000000u;
        ColorGrayText = colors.GrayText | 0xFF000000u;
        ColorOutlineFill = colors.WindowText | 0xFF000000u;
        fBackgroundColor = colors.Background | 0xFF000000u;
    }
    // Colour glyphs are edited over the background of the font's current palette.
    if (InColorEditMode() && fFontContainer != nullptr && fFontContainer->Palettes() != nullptr) {
        TPalettesList& palettes = *fFontContainer->Palettes();
        const int32_t index = fFontContainer->ColorPaletteIndex();
        // A palette index outside the list leaves the background chosen above.
        if (index >= 0 && index < palettes.Count()) {
            fBackgroundColor = palettes.Items(index)->BackgroundColor();
        }
    }
    fForegroundColor = ColorOutlineFill;
}

// Derives all values that a paint reads from the settings, the view, the drag and the pixel
// density, and draws nothing. Both DragChangedArea and PaintOn call it for the same picture, so
// for unchanged input it must give the same values both times. The matrix data is set before
// PointToCanvas is first used for the drag points.
void TGlyphEditPainterBase::Prepare(int32_t aWidth, int32_t aHeight) {
    // 1. Settings of this paint.
    if (fQuillmoorProject != nullptr) {
        OpenContours = fQuillmoorProject->OpenContours();
    }
    // Without application settings the fill mode stays 0 and the other settings keep the values
    // they had.
    int32_t fillMode = 0;
    if (fAppSettings != nullptr) {
        const TAppSettings& s = *fAppSettings;
        LayoutMode = s.OpenTypeDesignerLayoutMode;
        GlyphFillApplyAll = s.GlyphFillApplyAll;
        GlyphFillAlpha = s.GlyphFillAlpha;
        FilledOutline = s.FilledOutline;
        GlyphDrawMode = s.GlyphDrawMode;
        ShowWarningPoints = s.ShowWarningPoints;
        ShowIntersections = s.ShowIntersections;
        EnableGlyphProblemDetection = s.EnableGlyphProblemDetection;
        ShowConnectionsBetweenPoints = s.ShowConnectionsBetweenPoints;
        ShowFirstAndLastPointIndicators = s.ShowFirstAndLastPointIndicators;
        fillMode = s.GlyphOutlineFillMode;
    }
    // Needs OpenContours and fillMode, so it follows both sources of settings.
    OutlineMode = TFontContainer::OutlineMode(OpenContours, fillMode);
    // 2. The view.
    fRect = {0, 0, aWidth, aHeight};
    // The origin lies on a whole pixel, so scrolling shifts the picture by whole pixels. A scroll
    // X of 33.3 at scale 0.5 gives -lround(16.65) = -17.
    fOrigin = {static_cast<float>(-std::lround(fScrollPos.X * fScaleFactor)),
               static_cast<float>(-std::lround(fScrollPos.Y * fScaleFactor))};
    fOutlinePositionScaleTransformData = TOutlinePositionScaleTransformData{};
    fOutlinePositionScaleTransformData.Layer = nullptr;
    fOutlinePositionScaleTransformData.Origin = fOrigin;
    fOutlinePositionScaleTransformData.Scale = fScaleFactor;
    // The top left pixel has the larger Y in units, as the two Y axes run against each other.
    // Taking minimum and maximum makes fRectUnits an ordered rectangle.
    const TCoordinatePoint a = CanvasToPoint({0, 0});
    const TCoordinatePoint b = CanvasToPoint({static_cast<float>(aWidth), static_cast<float>(aHeight)});
    fRectUnits = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    // 3. Pixel-density values.
    DPIValueS1 = static_cast<float>(fCurrentPPI / 96.0);
    DPIValueS1D5 = static_cast<float>(1.5 * fCurrentPPI / 96.0);
    DPIValue2 = ScaledPixels(2, fCurrentPPI);
    DPIValue3 = ScaledPixels(3, fCurrentPPI);
    DPIValue4 = ScaledPixels(4, fCurrentPPI);
    DPIValue6 = ScaledPixels(6, fCurrentPPI);
    DPIValue8 = ScaledPixels(8, fCurrentPPI);
    DPIValue10 = ScaledPixels(10, fCurrentPPI);
    DPIValue12 = ScaledPixels(12, fCurrentPPI);
    MinGridPixel = ScaledPixels(8, fCurrentPPI);
    // Scaled first and halved afterwards by integer division: 16 / 2 = 8 at 96 ppi and 20 / 2 = 10
    // at 120 ppi.
    fIndicatorSizeDiv2 = ScaledPixels(16, fCurrentPPI) / 2;
    fWorkingPointHalfSize = ScaledPixels(4, fCurrentPPI);
    fWorkingPointSkewHalfSizeSmall = ScaledPixels(2, fCurrentPPI);
    fWorkingPointSkewHalfSizeLarge = ScaledPixels(3, fCurrentPPI);
    fWorkDist = ScaledPixels(20, fCurrentPPI);
    // 4. Glyph colours: a nearly white text colour would vanish on a light canvas.
    fColorText = DistanceFromWhite(ColorOutlineFill) < 64 ? 0xFFF0FBFFu : ColorOutlineFill;
    fColorTextSelected = ColorHighlightText;
    // 6. Origin and transform.
    fCursorPos = fOrigin;
    fOutlinePositionScaleTransformData.Layer = fActiveLayer;
    // 7. Drag points.
    if (fDragData != nullptr) {
        // The drag's ends are held in units and converted again for each paint, so they stay on
        // the same place of the glyph when the view scrolls or zooms during the drag.
        fStartPoint = PointToCanvas(fDragData->PointStartUnits());
        fEndPoint = PointToCanvas(fDragData->PointEndUnits());
    } else {
        fStartPoint = fEndPoint = {};
    }
    // 8. Slant.
    fItalicAngle = fFontContainer != nullptr && fLayer != nullptr ? fFontContainer->ItalicAngle(fLayer) : 0;
}

// Draws one picture. fCanvas is set just for the length of this call and the drawing methods use
// it without a test, so they may run only from within it. The two guards undo their steps in
// reverse order, also when drawing throws: the scene ends first, then fCanvas is cleared.
void TGlyphEditPainterBase::PaintOn(TCanvas& aCanvas, int32_t aWidth, int32_t aHeight) {
    if (fScaleFactor <= 0 || aWidth <= 0 || aHeight <= 0) {
        return;
    }
    SetColorScheme();
    fCanvas = &aCanvas;
    struct TCanvasReset {
        TCanvas*& Canvas;
        ~TCanvasReset() { Canvas = nullptr; }
    } reset{fCanvas};
    // A scene that was refused must not be ended, so the guard calling EndScene is made after this
    // test.
    if (!aCanvas.BeginScene()) {
        return;
    }
    struct TSceneEnd {
        TCanvas& Canvas;
        ~TSceneEnd() { Canvas.EndScene(); }
    } end{aCanvas};
    Prepare(aWidth, aHeight);
    DoPaint();
}

// Sets the colour and width fields and the canvas's caps, joins and dashes together. The width
// goes back to 1 here, so a caller that wants another one has to set fPenWidth after the call.
void TGlyphEditPainterBase::SetPenStyle(TGuideLineStyle aStyle, uint32_t aColor) {
    fPenColor = aColor;
    fPenWidth = 1;
    fCanvas->SetStrokeCap(TStrokeCap::scFlat);
    fCanvas->SetStrokeJoin(TStrokeJoin::sjMiter);
    const auto dash = [this](int32_t aOn, int32_t aOff) {
        fCanvas->SetDash({static_cast<float>(aOn), static_cast<float>(aOff)}, 0);
    };
    switch (aStyle) {
    case TGuideLineStyle::glsLine:
        fCanvas->SetSolid();
        break;
    case TGuideLineStyle::glsDots:
        dash(DPIValue2, DPIValue4);
        break;
    case TGuideLineStyle::glsSelect:
        dash(DPIValue2, DPIValue2);
        break;
    case TGuideLineStyle::glsDash:
        dash(DPIValue4, DPIValue4);
        break;
    case TGuideLineStyle::glsWorkPoint:
    case TGuideLineStyle::glsCompPoint:
        fCanvas->SetSolid();
        fPenWidth = DPIValueS1;
        break;
    case TGuideLineStyle::glsCompSelectedPoint:
        fCanvas->SetSolid();
        fPenWidth = static_cast<float>(DPIValue2);
        break;
    }
}

void TGlyphEditPainterBase::Line(const TPointF& aFrom, const TPointF& aTo, float aOpacity) {
    // Shifts the line up and left by half the pen. A 1 pixel pen along Y = 10 then runs at 9.5 and
    // fills the row from 9 to 10 fully, instead of half covering two rows.
    const float h = fPenWidth / 2;
    fCanvas->StrokeLine({aFrom.X - h, aFrom.Y - h}, {aTo.X - h, aTo.Y - h}, fPenColor, fPenWidth, aOpacity);
}

void TGlyphEditPainterBase::OutlineRect(const TRectF& aRect, float aOpacity) {
    // The same shift as in Line, so a frame and a line given the same coordinates cover the same
    // pixels. Closing the path joins the last corner like the other three.
    const float h = fPenWidth / 2;
    TRecordedPathData path;
    path.MoveTo({aRect.Left - h, aRect.Top - h});
    path.LineTo({aRect.Right - h, aRect.Top - h});
    path.LineTo({aRect.Right - h, aRect.Bottom - h});
    path.LineTo({aRect.Left - h, aRect.Bottom - h});
    path.ClosePath();
    fCanvas->StrokePath(path, fPenColor, fPenWidth, aOpacity);
}

TTextSettings TGlyphEditPainterBase::TextSettings(uint32_t aColor) const {
    TTextSettings settings;
    settings.FontSize = static_cast<float>(DPIValue10);
    settings.Color = aColor;
    return settings;
}

bool TGlyphEditPainterBase::InView(const TPoint& aPoint) const {
    // Looks at the centre alone. Right and bottom are exclusive, as in fRect.
    return aPoint.X >= fRect.Left && aPoint.X < fRect.Right && aPoint.Y >= fRect.Top &&
           aPoint.Y < fRect.Bottom;
}

// An empty paint area means that the whole picture is being drawn, so all points pass. It cannot
// stand for a drag that changed nothing, since Paint then does not draw at all. The 1 is added
// because right and bottom are exclusive: a half size of 9 around X = 100 tests 91 to 110.
bool TGlyphEditPainterBase::InPaintArea(const TPoint& aPoint, int32_t aHalf) const {
    return fPaintArea.Empty() ||
           fPaintArea.Meets({aPoint.X - aHalf, aPoint.Y - aHalf, aPoint.X + aHalf + 1, aPoint.Y + aHalf + 1});
}

// Gives nullopt when the picture cannot be patched, otherwise a fingerprint of what it shows apart
// from the elements' points, which DragChangedArea compares itself. Reads the values of
// SetColorScheme and Prepare, so both must have run for this picture.
std::optional<uint64_t> TGlyphEditPainterBase::DragPictureKey(uint64_t aViewKey) {
    // Only the moving copy's elements change from one picture of these drags to the next; the other
    // modes and the steps that look at the whole outline (intersections, warnings) draw the whole
    // picture. The anchors stay where they are unless elements are dragged with selected anchors.
    if (fMovingLayer == nullptr || fActiveLayer == nullptr || fSelection != nullptr || InTextMode() ||
        !InMode(fGlyphMode, {TGlyphMode::GM_MovePointsStarted, TGlyphMode::GM_MoveElementsStarted})) {
        return std::nullopt;
    }
    const TElementSelectionMode mode = fActiveLayer->SelectionMode();
    const TGlyphContainer* glyph = fActiveLayer->Glyph();
    const bool anchorsMove = fGlyphMode == TGlyphMode::GM_MoveElementsStarted && glyph != nullptr &&
                             glyph->AnchorSelection() != nullptr && glyph->AnchorSelection()->Count() > 0;
    if ((mode != TElementSelectionMode::smPoint && mode != TElementSelectionMode::smElement) ||
        ShowIntersections || ShowWarningPoints || anchorsMove) {
        return std::nullopt;
    }
    TOutlineElements& before = fActiveLayer->Outline()->Elements();
    TOutlineElements& moving = fMovingLayer->Outline()->Elements();
    // The elements of the two layers are paired by index from here on, which needs equal counts.
    if (before.Count() != moving.Count()) {
        return std::nullopt;
    }
    // Contours can be compared point by point, other kinds of elements cannot. DragChangedArea
    // relies on this check and uses AsPath on each element without a test.
    for (int32_t i = 0; i < before.Count(); ++i) {
        if (before.Items(i)->AsPath() == nullptr || moving.Items(i)->AsPath() == nullptr) {
            return std::nullopt;
        }
    }
    TFingerprint key;
    key.Add(aViewKey);
    // Each value here decides how the whole picture looks. The last one tells whether
    // DrawDragGhost can draw the ghost element by element, because the two ways differ outside the
    // moved elements.
    for (const int32_t value :
         {fRect.Width(), fRect.Height(), fCurrentPPI, static_cast<int32_t>(fGlyphMode),
          static_cast<int32_t>(mode), static_cast<int32_t>(fShowAll), static_cast<int32_t>(FilledOutline),
          GlyphFillAlpha, static_cast<int32_t>(OutlineMode), static_cast<int32_t>(OpenContours),
          static_cast<int32_t>(GlyphDrawMode), static_cast<int32_t>(ShowConnectionsBetweenPoints),
          static_cast<int32_t>(ShowFirstAndLastPointIndicators), before.Count(),
          static_cast<int32_t>(glyph == nullptr || glyph->ModeNormalized(TGlyphDrawMode::gdmMonochrome) ==
                                                       TGlyphDrawMode::gdmMonochrome)}) {
        key.Add(static_cast<uint64_t>(static_cast<uint32_t>(value)));
    }
    for (const double value : {fScaleFactor, fScrollPos.X, fScrollPos.Y, static_cast<double>(fOrigin.X),
                               static_cast<double>(fOrigin.Y)}) {
        key.Add(value);
    }
    for (const uint32_t color :
         {fBackgroundColor, fColorText, ColorGrayText, ColorSelectFill, ColorHighlightText}) {
        key.Add(static_cast<uint64_t>(color));
    }
    // The three addresses make a switch to another layer, location or font start with a whole
    // picture even if all numbers agree.
    key.Add(static_cast<const void*>(fActiveLayer));
    key.Add(static_cast<const void*>(fLayer));
    key.Add(static_cast<const void*>(fFontContainer));
    for (int32_t i = 0;; ++i) {
        const std::u16string line = StatusLine(i);
        // The empty line that ends the list is added too, before the loop stops, and so marks
        // where the texts end and the next values begin.
        key.Add(std::u16string_view(line));
        if (line.empty()) {
            break;
        }
    }
    // DrawNodes draws a small circle at this point, outside the tiles that the moving elements
    // would mark, so its place belongs to the key.
    if (fDragData != nullptr && fDragData->SelectedPoint() != nullptr) {
        key.Add(fDragData->SelectedPoint()->Coordinate.X);
        key.Add(fDragData->SelectedPoint()->Coordinate.Y);
    }
    if (const TGlyphLayerSelection* selection = ActiveSelection()) {
        // The selection chooses the image of each node and the highlighted elements. A change to
        // it alters the picture where no point has moved.
        const TPointSelection& points = *selection->PointSelection();
        key.Add(static_cast<uint64_t>(points.Count()));
        for (int32_t k = 0; k < points.Count(); ++k) {
            // The element index takes the upper 32 bits and the point index the lower: element 2,
            // point 5 gives 0x0000000200000005.
            key.Add(static_cast<uint64_t>(static_cast<uint32_t>(points.Items(k).ElementIndex)) << 32 |
                    static_cast<uint32_t>(points.Items(k).PointIndex));
        }
        const TElementSelection& elements = *selection->ElementSelection();
        key.Add(static_cast<uint64_t>(elements.Count()));
        for (int32_t k = 0; k < elements.Count(); ++k) {
            key.Add(static_cast<uint64_t>(static_cast<uint32_t>(elements.Items(k))));
        }
    }
    return key.Value();
}

// Finds what differs between the picture about to be drawn and the one before. No value means that
// the whole picture must be drawn; a value without marks means that nothing changed. It runs ahead
// of PaintOn, hence its own calls of SetColorScheme and Prepare.
std::optional<TPaintTiles> TGlyphEditPainterBase::DragChangedArea(int32_t aWidth, int32_t aHeight,
                                                                  uint64_t aViewKey) {
    // The old record is taken out and the member emptied at once, so each early return below
    // leaves no record and the next picture is drawn whole.
    TDragPicture last = std::move(fLastDragPicture);
    fLastDragPicture = {};
    if (fScaleFactor <= 0 || aWidth <= 0 || aHeight <= 0) {
        return std::nullopt;
    }
    SetColorScheme();
    Prepare(aWidth, aHeight);
    const std::optional<uint64_t> key = DragPictureKey(aViewKey);
    if (!key) {
        return std::nullopt;
    }
    TOutlineElements& before = fActiveLayer->Outline()->Elements();
    TOutlineElements& moving = fMovingLayer->Outline()->Elements();
    const TCM matrix = fOutlinePositionScaleTransformData.Matrix();
    TDragPicture picture;
    picture.Valid = true;
    picture.Elements.resize(static_cast<size_t>(before.Count()));
    int32_t movedCount = 0;
    // Boxes far outside the view are kept to its neighbourhood, where they still reach no tile.
    const auto toRect = [](float aLeft, float aTop, float aRight, float aBottom) {
        // The negated comparisons are also true for NaN. An element without points still has left
        // = +infinity and right = -infinity here and comes out as an empty rectangle.
        if (!(aLeft <= aRight) || !(aTop <= aBottom) || !std::isfinite(aLeft) || !std::isfinite(aTop) ||
            !std::isfinite(aRight) || !std::isfinite(aBottom)) {
            return TRect{};
        }
        const auto clamped = [](float aValue) { return std::clamp(aValue, -1.0e6f, 1.0e6f); };
        // Rounded outward plus one pixel, for right and bottom are exclusive: an edge at 20.5
        // gives 22.
        return TRect{static_cast<int32_t>(std::floor(clamped(aLeft))),
                     static_cast<int32_t>(std::floor(clamped(aTop))),
                     static_cast<int32_t>(std::ceil(clamped(aRight))) + 1,
                     static_cast<int32_t>(std::ceil(clamped(aBottom))) + 1};
    };
    for (int32_t i = 0; i < before.Count(); ++i) {
        const TContour& was = before.Items(i)->AsPath()->Contour();
        const TContour& now = moving.Items(i)->AsPath()->Contour();
        // DrawDragGhost decides with the same IsEqual which elements get a ghost. The two must
        // agree, or a ghost would appear or vanish outside the marked tiles.
        const bool moved = !before.Items(i)->IsEqual(*moving.Items(i));
        movedCount += moved ? 1 : 0;
        TDragElement& element = picture.Elements[static_cast<size_t>(i)];
        TFingerprint original;
        // The flag is part of the print because an element that starts or stops being moved gains
        // or loses its ghost. Its whole box is then drawn again, even if its points would say
        // less.
        original.Add(static_cast<uint64_t>(moved));
        original.Add(ContourFingerprint(was));
        // From the moving contour only its closing and curve kind go in. Its points are left out
        // on purpose, as they change with each mouse move and are compared one by one below.
        original.Add(static_cast<uint64_t>(now.Closed()) | static_cast<uint64_t>(now.BezierCurve()) << 1);
        element.Original = original.Value();
        float left = std::numeric_limits<float>::infinity();
        float top = left;
        float right = -left;
        float bottom = -left;
        const auto extend = [&](const TPointF& p) {
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        };
        // The box spans the contour where it was and where it is now, so it holds the ghost as
        // well as the copy.
        for (int32_t j = 0; j < was.Count(); ++j) {
            extend(TransformPointToPointF(was.Items(j)->Coordinate, matrix));
        }
        element.Points.reserve(static_cast<size_t>(now.Count()));
        element.Kinds.reserve(static_cast<size_t>(now.Count()));
        for (int32_t j = 0; j < now.Count(); ++j) {
            const TTrueTypePoint& point = *now.Items(j);
            // Kept as canvas coordinates, unrounded, so a move of less than a pixel still counts
            // as a change.
            element.Points.push_back(TransformPointToPointF(point.Coordinate, matrix));
            element.Kinds.push_back(static_cast<uint8_t>(
                (point.OnCurve ? 1 : 0) | (point.Flags.Contains(TTrueTypePointFlag::ttpIsSmooth) ? 2 : 0)));
            extend(element.Points.back());
        }
        element.Box = toRect(left, top, right, bottom);
        // A point that is not on the canvas at all cannot be told where it changes the picture.
        if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) {
            // Infinite bounds are normal for a pair of contours without points; these pass with an
            // empty box. With points present, some coordinate is not finite and the picture has to
            // be drawn whole.
            if (now.Count() > 0 || was.Count() > 0) {
                return std::nullopt;
            }
        }
    }
    // The ghost of a drag that moves every element is drawn in one piece, of one that moves some
    // element by element.
    TFingerprint whole;
    whole.Add(*key);
    whole.Add(static_cast<uint64_t>(movedCount == before.Count()));
    picture.Key = whole.Value();
    std::optional<TPaintTiles> result;
    // The first picture of a drag has no record to compare with, or one with another key. It gives
    // no value, is drawn whole and is recorded below, and the pictures after it can be patched.
    if (last.Valid && last.Key == picture.Key && last.Elements.size() == picture.Elements.size()) {
        TPaintTiles tiles(aWidth, aHeight);
        // Around an outline: its nodes and their first and last point marks, and the pen.
        const int32_t margin = 2 * fIndicatorSizeDiv2 + DPIValue4;
        // At 96 ppi the margin is 2 * 8 + 4 = 20 pixels. Empty boxes are left out before the
        // margin is added, as it would turn them into an area of 40 by 40 pixels around nothing.
        const auto add = [&tiles, margin](const TRect& aRect) {
            if (aRect.Right > aRect.Left && aRect.Bottom > aRect.Top) {
                tiles.Add(
                    {aRect.Left - margin, aRect.Top - margin, aRect.Right + margin, aRect.Bottom + margin});
            }
        };
        for (size_t i = 0; i < picture.Elements.size(); ++i) {
            const TDragElement& was = last.Elements[i];
            const TDragElement& now = picture.Elements[i];
            // Points can be paired by index only when their number is the same. Otherwise, or when
            // the original changed, the whole element is drawn again, both where it was and where
            // it is.
            if (was.Original != now.Original || was.Points.size() != now.Points.size()) {
                add(was.Box);
                add(now.Box);
                continue;
            }
            // A piece of the outline (a line, a quadratic or a cubic segment, a node) lies among at most
            // four neighbouring points: where one of four moved, the fill, the line and the nodes change
            // only within the box of the four as they were and as they are.
            const size_t n = now.Points.size();
            std::vector<uint8_t> changed(n, 0);
            bool any = false;
            for (size_t j = 0; j < n; ++j) {
                changed[j] = was.Points[j] != now.Points[j] || was.Kinds[j] != now.Kinds[j] ? 1 : 0;
                any = any || changed[j] != 0;
            }
            if (!any) {
                continue;
            }
            // A contour of fewer than four points has a window of all its points, which avoids
            // counting one twice.
            const size_t window = std::min<size_t>(4, n);
            // A window starts at each point and wraps around the end. Of ten points with just
            // number 5 moved, the windows starting at 2, 3, 4 and 5 contain it and are marked.
            // Open contours wrap as well, which can mark more than needed but not less.
            for (size_t j = 0; j < n; ++j) {
                bool touched = false;
                for (size_t k = 0; k < window; ++k) {
                    touched = touched || changed[(j + k) % n] != 0;
                }
                if (!touched) {
                    continue;
                }
                float left = std::numeric_limits<float>::infinity();
                float top = left;
                float right = -left;
                float bottom = -left;
                for (size_t k = 0; k < window; ++k) {
                    // Old and new places both count: the old one has to be wiped and the new one
                    // drawn.
                    for (const TPointF& p : {was.Points[(j + k) % n], now.Points[(j + k) % n]}) {
                        left = std::min(left, p.X);
                        right = std::max(right, p.X);
                        top = std::min(top, p.Y);
                        bottom = std::max(bottom, p.Y);
                    }
                }
                add(toRect(left, top, right, bottom));
            }
        }
        result = std::move(tiles);
    }
    // Recorded before the picture exists, so the caller has to finish drawing it. Paint forgets
    // the record again if the drawing is broken off.
    fLastDragPicture = std::move(picture);
    return result;
}

// Puts the shared outline options into the state for drawing the active layer in the present mode.
// It sets the fields again rather than restoring them, so a step that left other values behind is
// undone by calling it once more.
void TGlyphEditPainterBase::ConfigureOutlineOptions() {
    SetPen(TGuideLineStyle::glsLine);
    if (fFontContainer != nullptr) {
        fFontContainer->InitOutlineDrawOptions(fOutlineDrawOptions, fCurrentPPI, GlyphDrawMode, OutlineMode,
                                               FilledOutline, true);
    } else {
        fOutlineDrawOptions.InitEx(fCurrentPPI);
        fOutlineDrawOptions.GlyphDrawMode = GlyphDrawMode;
        fOutlineDrawOptions.GlyphOutlineMode = OutlineMode;
        fOutlineDrawOptions.FillOutline = FilledOutline;
    }
    // Without a layer there is no editing mode to apply, so the font's general options stand.
    if (fActiveLayer == nullptr) {
        return;
    }
    switch (OpenContours) {
    case TOpenContours::ocClose:
        fOutlineDrawOptions.OpenContourMode = TOpenContourMode::ocmClose;
        break;
    case TOpenContours::ocExclude:
        fOutlineDrawOptions.OpenContourMode = TOpenContourMode::ocmExclude;
        break;
    case TOpenContours::ocSingleStroke:
    case TOpenContours::ocDoubleStroke:
        fOutlineDrawOptions.OpenContourMode = TOpenContourMode::ocmOpen;
        break;
    }
    fOutlineDrawOptions.EditMode = true;
    // Overrides the draw mode set from the settings above: while editing, the layer's selection
    // mode decides what is shown. Points and elements are edited in monochrome, whatever the
    // user's display setting is.
    switch (fActiveLayer->SelectionMode()) {
    case TElementSelectionMode::smElement:
    case TElementSelectionMode::smPoint:
        fOutlineDrawOptions.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
        break;
    case TElementSelectionMode::smColorCOLR:
        fOutlineDrawOptions.GlyphDrawMode =
            fShowAll ? TGlyphDrawMode::gdmColorDev : TGlyphDrawMode::gdmColorCOLR;
        break;
    case TElementSelectionMode::smColorSVG:
        fOutlineDrawOptions.GlyphDrawMode = TGlyphDrawMode::gdmColorSVG;
        break;
    case TElementSelectionMode::smUnknown:
        break;
    }
    const bool panning = InMode(fGlyphMode, {TGlyphMode::GM_HandStart, TGlyphMode::GM_HandStarted});
    // While the view is panned the outline is filled in the plain text colour, without the user's
    // alpha and even if filling is switched off.
    if (panning) {
        fOutlineDrawOptions.FillOutline = true;
        fOutlineDrawOptions.FillColor = fColorText;
    } else if (IsFreeDrawMode(fGlyphMode)) {
        fOutlineDrawOptions.FillColor = ColorGrayText;
    } else {
        // The user's alpha replaces the colour's own: 128 with text colour 0xFF102030 gives
        // 0x80102030. The clamp keeps a setting outside 0 to 255 from spilling into the other
        // channels.
        const uint32_t alpha = static_cast<uint32_t>(std::clamp(GlyphFillAlpha, 0, 255));
        fOutlineDrawOptions.FillColor = (fColorText & 0x00FFFFFFu) | (alpha << 24);
    }
    if (InColorEditMode()) {
        if (fOutlineDrawOptions.FillOutline) {
            fOutlineDrawOptions.LineColor = ColorGrayText;
        }
    } else if (fShowAll && fOutlineDrawOptions.FillOutline && GlyphFillAlpha > 240) {
        // Above 240 the fill is nearly as strong as a line in the same text colour, and the line
        // would not stand out from it. Gray keeps the contour visible under its nodes.
        fOutlineDrawOptions.LineColor = ColorGrayText;
    } else {
        fOutlineDrawOptions.LineColor = fColorText;
    }
    fOutlinePositionScaleTransformData.Origin = fOrigin;
    fOutlinePositionScaleTransformData.Layer = fActiveLayer;
}

// Draws the layer, or for a glyph still without outlines its character in gray text as a guide. A
// colour glyph counts as empty only while it is shown in monochrome.
void TGlyphEditPainterBase::DrawLayerOrPlaceholder(TBaseGlyphLayer& aLayer) {
    // In these modes the user is drawing a new shape, and the placeholder stays away so as not to
    // lie under it.
    const bool drawingMode =
        InMode(fGlyphMode,
               {TGlyphMode::GM_UserDefinedContour, TGlyphMode::GM_UserDefinedContourDragging,
                TGlyphMode::GM_FreeDrawStart, TGlyphMode::GM_FreeDrawStarted, TGlyphMode::GM_FreeDrawRestart,
                TGlyphMode::GM_NewObjectStart, TGlyphMode::GM_NewObjectStarted});
    TGlyphContainer* glyph = aLayer.Glyph();
    const bool placeholder =
        !drawingMode && glyph != nullptr && !aLayer.Outline()->HasOutlines() && glyph->MissingOutlines() &&
        (fOutlineDrawOptions.GlyphDrawMode == TGlyphDrawMode::gdmMonochrome || !glyph->HasColor());
    if (!placeholder) {
        aLayer.DrawOnBitmap(*fCanvas, fOutlineDrawOptions, fOutlinePositionScaleTransformData);
        return;
    }
    const int32_t codePoint = glyph->PreferredCodePoint();
    // A negative value, one beyond 0x10FFFF or a surrogate from 0xD800 to 0xDFFF is no character
    // that can be drawn, so nothing appears.
    const bool scalar = codePoint >= 0 && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
    if (!scalar || fFontContainer == nullptr) {
        return;
    }
    const double unitsPerEm = fFontContainer->GlobalMetrics()->fUnitsPerEm;
    const double advance = aLayer.Metrics() != nullptr ? aLayer.Metrics()->ValueAW() : 0;
    TTextSettings settings = TextSettings(kPlaceholderColor);
    // One em in canvas pixels, so the character has the size the outline would have: 1000 units
    // per em at scale 0.5 give 500.
    settings.FontSize = static_cast<float>(fScaleFactor * unitsPerEm);
    settings.HorzAlign = TTextAlign::taCenter;
    settings.VertAlign = TTextAlign::taLeading;
    const TPointF origin = fOutlinePositionScaleTransformData.Origin;
    // The middle of the advance width: with origin X 40, scale 0.5 and an advance of 600 it is 40
    // + 150 = 190. The rectangle reaches one view width to either side of it, which makes centred
    // text centre on the glyph and not on the window.
    const float centre = origin.X + static_cast<float>(fScaleFactor * advance / 2);
    const float width = static_cast<float>(fRect.Width());
    const TRectF rect{centre - width, origin.Y - static_cast<float>(fScaleFactor * 1.08 * unitsPerEm),
                      centre + width, static_cast<float>(fRect.Bottom)};
    fCanvas->FillText(rect, CodePointToString(static_cast<char32_t>(codePoint)), settings, 1);
}

// Builds the list anew at each call and returns one entry, or an empty string beyond its end.
// DrawStatusTexts and DragPictureKey count up from 0 until they get the empty string, so an entry
// itself must not be empty. Lines that do not apply leave no gap.
std::u16string TGlyphEditPainterBase::StatusLine(int32_t aIndex) {
    std::vector<std::u16string> lines;
    if (fActiveLayer == nullptr) {
        return {};
    }
    if (!fActiveLayer->IsMaster()) {
        lines.push_back(u"Interpolated");
    }
    if (fActiveLayer->Glyph() != nullptr && fActiveLayer->Glyph()->AutoAttach()) {
        lines.push_back(u"Auto Attach");
    }
    int32_t quadratic = 0;
    int32_t cubic = 0;
    TOutlineElements& elements = fActiveLayer->Outline()->Elements();
    for (int32_t i = 0; i < elements.Count(); ++i) {
        if (const TOutlinePath* path = elements.Items(i)->AsPath()) {
            (path->Contour().BezierCurve() == TBezierCurve::bcCubicCFF ? cubic : quadratic) += 1;
        }
    }
    // Reported only when both kinds are present: 3 quadratic contours and 1 cubic give "Mixed
    // contours: 3 quadratic, 1 cubic".
    if (quadratic > 0 && cubic > 0) {
        lines.push_back(u"Mixed contours: " + IntToStr(quadratic) + u" quadratic, " + IntToStr(cubic) +
                        u" cubic");
    }
    return aIndex >= 0 && aIndex < static_cast<int32_t>(lines.size()) ? lines[static_cast<size_t>(aIndex)]
                                                                      : std::u16string();
}

void TGlyphEditPainterBase::DrawStatusTexts() {
    if (InColorEditMode()) {
        return;
    }
    const TTextSettings settings = TextSettings(0xFF000080u);
    // The step comes from the fixed probe text, so the lines keep equal distances whatever letters
    // they contain.
    const int32_t step =
        static_cast<int32_t>(std::lround(fCanvas->MeasureText(kTextHeightProbe, settings).Y)) + DPIValue4;
    float y = static_cast<float>(DPIValue8);
    for (int32_t i = 0;; ++i) {
        const std::u16string line = StatusLine(i);
        if (line.empty()) {
            break;
        }
        fCanvas->FillText({static_cast<float>(DPIValue8), y, static_cast<float>(fRect.Right),
                           static_cast<float>(fRect.Bottom)},
                          line, settings, 1);
        y += static_cast<float>(step);
    }
}

// A step added here that draws during a drag of points or elements must either be part of
// DragPictureKey or make it refuse the drag: a drag picture is drawn again only where elements moved.
void TGlyphEditPainterBase::DoPaint() {
    {
        TPerformanceTimerScope timer(u"TGlyphEditPainterBase.DoPaint A");
        // The picture's memory still holds the paint before, so the background has to cover it
        // ahead of all other steps.
        fCanvas->Clear(fBackgroundColor);
    }
    {
        // The preview text run around the glyph is drawn here once the window shapes one.
        TPerformanceTimerScope timer(u"TGlyphEditPainterBase.DoPaint B");
    }
    // Text mode and a missing layer end with the bare background. The steps below use fActiveLayer
    // without testing it.
    if (InTextMode() || fActiveLayer == nullptr) {
        return;
    }
    {
        TPerformanceTimerScope timer(u"TGlyphEditPainterBase.DoPaint C");
        if (fMovingLayer != nullptr) {
            // The layer as it was, as a light unfilled ghost under the copy being dragged.
            ConfigureOutlineOptions();
            fOutlineDrawOptions.LineColor = kGhostColor;
            fOutlineDrawOptions.PenWidth = DPIValueS1;
            fOutlineDrawOptions.FillOutline = false;
            DrawDragGhost();
            // Takes back the ghost's colour, pen and missing fill before the moving copy is drawn
            // over it.
            ConfigureOutlineOptions();
            fMovingLayer->DrawOnBitmap(*fCanvas, fOutlineDrawOptions, fOutlinePositionScaleTransformData);
        } else {
            ConfigureOutlineOptions();
            DrawLayerOrPlaceholder(*fActiveLayer);
        }
    }
    {
        // The other masters and the mask are drawn here once the window shows them.
        TPerformanceTimerScope timer(u"TGlyphEditPainterBase.DoPaint D");
    }
    TPerformanceTimerScope timer(u"TGlyphEditPainterBase.DoPaint E");
    // The highlights and nodes below start from these options; the highlights save and restore
    // them, because they are not configured again between the steps.
    ConfigureOutlineOptions();
    DrawStatusTexts();
    if (fShowAll) {
        HighlightSelectedColorLayers();
        HighlightSelectedElements();
        if (!InColorEditMode()) {
            DrawIntersections();
            DrawWarningPoints();
        }
        // Drawn after the highlights, so the nodes lie on top of the red lines and stay readable.
        DrawNodes(*PaintLayer(), false);
        DrawAnchors();
        DrawSelectionFrame();
        DrawSelectionLasso();
        DrawMeasureLine();
    }
    // The previews of tools do not depend on fShowAll and come last, above the rest.
    DrawUserDefinedContour();
    DrawNewObject();
    DrawNewObjectStart();
}

// Draws the outline as it was before the drag, using the options DoPaint has set for it. Needs
// both layers.
void TGlyphEditPainterBase::DrawDragGhost() {
    TOutlineElements& before = fActiveLayer->Outline()->Elements();
    TOutlineElements& moving = fMovingLayer->Outline()->Elements();
    const TGlyphContainer* glyph = fActiveLayer->Glyph();
    const bool monochrome = glyph == nullptr || glyph->ModeNormalized(fOutlineDrawOptions.GlyphDrawMode) ==
                                                    TGlyphDrawMode::gdmMonochrome;
    // Colour glyphs are not drawn element by element here, and without equal counts the elements
    // cannot be paired. In both cases the whole layer is the ghost.
    if (!monochrome || before.Count() != moving.Count()) {
        fActiveLayer->DrawOnBitmap(*fCanvas, fOutlineDrawOptions, fOutlinePositionScaleTransformData);
        return;
    }
    // An element the drag leaves where it was lies under the moving copy's own line: only the elements
    // that move get a ghost.
    std::vector<TElementSelectionItem> moved;
    for (int32_t i = 0; i < before.Count(); ++i) {
        if (!before.Items(i)->IsEqual(*moving.Items(i))) {
            moved.push_back(i);
        }
    }
    // One drawing of the layer stands for a ghost made of all elements. DragChangedArea puts this
    // very case into its key, so a change between the two ways leads to a whole picture.
    if (moved.size() == static_cast<size_t>(before.Count())) {
        fActiveLayer->DrawOnBitmap(*fCanvas, fOutlineDrawOptions, fOutlinePositionScaleTransformData);
        return;
    }
    if (moved.empty()) {
        return;
    }
    // DrawSelectedElements takes a selection object, so the moved elements are put into a
    // temporary one; the user's selection is not touched.
    TElementSelection selection;
    for (const TElementSelectionItem index : moved) {
        selection.AddSelection(index);
    }
    DrawSelectedElements(*fCanvas, before, selection, fOutlineDrawOptions,
                         fOutlinePositionScaleTransformData);
}

void TGlyphEditPainterBase::DrawIndicator(TIndicatorImage aImage, const TPoint& aPoint) {
    // Small shapes: squares for corners, circles for smooth and off-curve nodes, dark when selected.
    const float r = static_cast<float>(fIndicatorSizeDiv2) / 2;
    // r is half of the half size, so at 96 ppi the shape is 8 pixels wide inside the 16 pixel
    // place of a node image.
    const TRectF box{aPoint.X - r, aPoint.Y - r, aPoint.X + r, aPoint.Y + r};
    uint32_t fill = 0xFFFFFFFFu;
    uint32_t line = 0xFF2050A0u;
    bool round = false;
    switch (aImage) {
    case TIndicatorImage::PointOnCurveSelected:
        fill = 0xFF2050A0u;
        break;
    case TIndicatorImage::PointOnCurve:
        break;
    case TIndicatorImage::PointSmoothSelected:
        // The selected kinds set only their fill and fall through to share the line colour and the
        // round shape of the unselected kind.
        fill = 0xFF20A050u;
        [[fallthrough]];
    case TIndicatorImage::PointSmooth:
        line = 0xFF20A050u;
        round = true;
        break;
    case TIndicatorImage::PointOffCurveSelected:
        fill = 0xFFC04020u;
        [[fallthrough]];
    case TIndicatorImage::PointOffCurve:
        line = 0xFFC04020u;
        round = true;
        break;
    case TIndicatorImage::Anchor:
    case TIndicatorImage::AnchorSelected:
        line = 0xFF800080u;
        fill = aImage == TIndicatorImage::AnchorSelected ? line : fill;
        round = true;
        break;
    case TIndicatorImage::PointIssue:
    case TIndicatorImage::PointWarning:
        line = aImage == TIndicatorImage::PointIssue ? 0xFFFF0000u : 0xFFFF8000u;
        break;
    // Takes in the marks of the first and last point, which become gray squares with a white
    // middle.
    default:
        line = 0xFF606060u;
        break;
    }
    if (round) {
        fCanvas->FillEllipse(box, fill, 1);
        fCanvas->StrokeEllipse(box, line, 1, 1);
    } else {
        fCanvas->FillRect(box, fill, 1);
        TRecordedPathData path;
        path.MoveTo({box.Left, box.Top});
        path.LineTo({box.Right, box.Top});
        path.LineTo({box.Right, box.Bottom});
        path.LineTo({box.Left, box.Bottom});
        path.ClosePath();
        fCanvas->StrokePath(path, line, 1, 1);
    }
}

// Draws in this order the nodes, the circle of the point picked for a drag, the lines between
// on-curve and off-curve points, and the marks of first and last points. aForce skips the test for
// point mode, which lets DrawPreviewContour show nodes on its temporary layers; colour editing
// still shows none.
void TGlyphEditPainterBase::DrawNodes(TBaseGlyphLayer& aLayer, bool aForce) {
    if (InColorEditMode() || (aLayer.SelectionMode() != TElementSelectionMode::smPoint && !aForce)) {
        return;
    }
    TGlyphLayerSelection* selection = ActiveSelection();
    TOutlineElements& elements = aLayer.Outline()->Elements();
    // The selected points as one flag a point, contour after contour: asking the selection at every node
    // would search its list once a node.
    std::vector<int32_t> firstFlag(static_cast<size_t>(elements.Count()) + 1, 0);
    // Running sums: entry i is the place of element i's first flag, and the difference to the next
    // entry is its number of points. Elements of 3 points, no path and 4 points give 0, 3, 3, 7.
    for (int32_t i = 0; i < elements.Count(); ++i) {
        const TOutlinePath* path = elements.Items(i)->AsPath();
        firstFlag[i + 1] = firstFlag[i] + (path != nullptr ? path->Contour().Count() : 0);
    }
    std::vector<uint8_t> selectedFlags(static_cast<size_t>(firstFlag.back()), 0);
    if (selection != nullptr) {
        const TPointSelection& points = *selection->PointSelection();
        for (int32_t k = 0; k < points.Count(); ++k) {
            const TPointSelectionItem& item = points.Items(k);
            // A selected index that does not exist in this layer is passed over. That can happen
            // with a preview layer, whose single contour has nothing to do with the selection's
            // indexes, and it would otherwise write outside the flags.
            if (item.ElementIndex >= 0 && item.ElementIndex < elements.Count() && item.PointIndex >= 0 &&
                item.PointIndex < firstFlag[item.ElementIndex + 1] - firstFlag[item.ElementIndex]) {
                selectedFlags[static_cast<size_t>(firstFlag[item.ElementIndex] + item.PointIndex)] = 1;
            }
        }
    }
    for (int32_t i = 0; i < elements.Count(); ++i) {
        const TOutlinePath* path = elements.Items(i)->AsPath();
        if (path == nullptr) {
            continue;
        }
        const TContour& contour = path->Contour();
        for (int32_t j = 0; j < contour.Count(); ++j) {
            const TTrueTypePoint& point = *contour.Items(j);
            const bool selected = selectedFlags[static_cast<size_t>(firstFlag[i] + j)] != 0;
            TIndicatorImage image;
            // Smooth is tested first, so a smooth point has the smooth image whether it lies on
            // the curve or not.
            if (point.Flags.Contains(TTrueTypePointFlag::ttpIsSmooth)) {
                image = selected ? TIndicatorImage::PointSmoothSelected : TIndicatorImage::PointSmooth;
            } else if (point.OnCurve) {
                image = selected ? TIndicatorImage::PointOnCurveSelected : TIndicatorImage::PointOnCurve;
            } else {
                image = selected ? TIndicatorImage::PointOffCurveSelected : TIndicatorImage::PointOffCurve;
            }
            const TPoint at = PointToCanvas(point.Coordinate);
            // Points out of view are skipped, and during a drag also those whose image cannot
            // reach a changed tile. The extra pixel allows for an image moved by snapping to
            // device pixels.
            if (InView(at) && InPaintArea(at, fIndicatorSizeDiv2 + 1)) {
                DrawIndicator(image, at);
            }
        }
    }
    if (fDragData != nullptr && fDragData->SelectedPoint() != nullptr) {
        SetPenStyle(TGuideLineStyle::glsWorkPoint, 0xFF808080u);
        const TPoint c = PointToCanvas(fDragData->SelectedPoint()->Coordinate);
        const float r = static_cast<float>(DPIValue2);
        fCanvas->StrokeEllipse({c.X - r, c.Y - r, c.X + r, c.Y + r}, fPenColor, fPenWidth, 1);
    }
    if (ShowConnectionsBetweenPoints) {
        SetPenStyle(TGuideLineStyle::glsLine, 0xFF808080u);
        for (int32_t i = 0; i < elements.Count(); ++i) {
            const TOutlinePath* path = elements.Items(i)->AsPath();
            if (path == nullptr) {
                continue;
            }
            const TContour& contour = path->Contour();
            const int32_t n = contour.Count();
            // A handle joins an off-curve point to each on-curve neighbour of its segment.
            for (int32_t j = 0; j < n && n > 1; ++j) {
                const TTrueTypePoint& p = *contour.Items(j);
                const TTrueTypePoint& q = *contour.Items((j + 1) % n);
                // Just pairs of one on-curve and one off-curve point are joined. In a closed
                // contour on, off, off, on these are 0-1 and 2-3, while 1-2 and 3-0 get no line.
                // The pair from the last point to the first exists only in a closed contour.
                if (p.OnCurve != q.OnCurve && (contour.Closed() || j + 1 < n)) {
                    Line(ToF(PointToCanvas(p.Coordinate)), ToF(PointToCanvas(q.Coordinate)));
                }
            }
        }
    }
    if (ShowFirstAndLastPointIndicators) {
        for (int32_t i = 0; i < elements.Count(); ++i) {
            const TOutlinePath* path = elements.Items(i)->AsPath();
            if (path == nullptr || path->Contour().Count() == 0) {
                continue;
            }
            const TContour& contour = path->Contour();
            const auto shifted = [this](const TCoordinatePoint& p) {
                TPoint at = PointToCanvas(p);
                // Moved left by half an image, so the mark stands beside the node and does not
                // cover it. DragChangedArea's margin of twice the half size takes this shift into
                // account.
                at.X -= fIndicatorSizeDiv2;
                return at;
            };
            // A contour of one point gets the first mark alone. The first mark is drawn second and
            // so lies on top where the two overlap.
            if (contour.Count() >= 2) {
                const TPoint last = shifted(contour.Items(contour.Count() - 1)->Coordinate);
                if (InView(last) && InPaintArea(last, fIndicatorSizeDiv2 + 1)) {
                    DrawIndicator(TIndicatorImage::PointLast, last);
                }
            }
            const TPoint first = shifted(contour.Items(0)->Coordinate);
            if (InView(first) && InPaintArea(first, fIndicatorSizeDiv2 + 1)) {
                DrawIndicator(TIndicatorImage::PointFirst, first);
            }
        }
    }
}

// Works out the selection's box on the canvas, the larger box on which the handles sit, and a mask
// of the handles that make sense. The mask stays 0 for a layer outside element and point mode and
// for a box without width and height.
TSelectionFrame TGlyphEditPainterBase::GetSelectionFrame() {
    TSelectionFrame frame;
    TBaseGlyphLayer* layer = PaintLayer();
    if (layer == nullptr) {
        return frame;
    }
    const TElementSelectionMode mode = layer->SelectionMode();
    if (mode != TElementSelectionMode::smElement && mode != TElementSelectionMode::smPoint) {
        return frame;
    }
    TSelectionBoundingBoxes* boxes = layer->SelectionBoundingBoxes();
    frame.ControlPoint = PointToCanvas(boxes->ControlPoint());
    TDoubleRect units;
    if (mode == TElementSelectionMode::smElement) {
        units = boxes->Elements();
    } else {
        TGlyphLayerSelection* selection = ActiveSelection();
        // In move mode the points have no box to resize, so units stays as constructed.
        if (selection != nullptr && selection->PointSelectionMode() != TPointSelectionMode::psmMove) {
            units = boxes->Point();
        }
    }
    const bool wide = std::abs(units.Right - units.Left) > 0.1;
    const bool high = std::abs(units.Bottom - units.Top) > 0.1;
    if (wide) {
        frame.Mask |= WorkingPointBit(TWorkingPoint::wpLeft) | WorkingPointBit(TWorkingPoint::wpRight);
    }
    if (high) {
        frame.Mask |= WorkingPointBit(TWorkingPoint::wpTop) | WorkingPointBit(TWorkingPoint::wpBottom);
    }
    if (wide && high) {
        for (TWorkingPoint p : {TWorkingPoint::wpLeftTop, TWorkingPoint::wpRightTop,
                                TWorkingPoint::wpRightBottom, TWorkingPoint::wpLeftBottom}) {
            frame.Mask |= WorkingPointBit(p);
        }
    }
    const TPoint a = PointToCanvas(units.TopLeft());
    const TPoint b = PointToCanvas(units.BottomRight());
    // Ordered again after the conversion, as top and bottom change places on the canvas.
    frame.Frame = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    frame.Handles = frame.Frame;
    // Keeps the handles of a small selection apart while Frame keeps the true box. With fWorkDist
    // 20 a width of 6 grows by 7 on each side to 20; a width of 5 also grows by 7, the half pixel
    // being dropped, to 19.
    if (frame.Handles.Width() < fWorkDist) {
        const int32_t grow = (fWorkDist - frame.Handles.Width()) / 2;
        frame.Handles.Left -= grow;
        frame.Handles.Right += grow;
    }
    if (frame.Handles.Height() < fWorkDist) {
        const int32_t grow = (fWorkDist - frame.Handles.Height()) / 2;
        frame.Handles.Top -= grow;
        frame.Handles.Bottom += grow;
    }
    return frame;
}

void TGlyphEditPainterBase::DrawSquareHandle(const TPoint& aPoint) {
    SetPenStyle(TGuideLineStyle::glsWorkPoint, fColorText);
    const float s = static_cast<float>(fWorkingPointHalfSize);
    const float h = fPenWidth / 2;
    // Fill and outline have to cover the same place: OutlineRect shifts by half the pen by itself,
    // FillRect does not, so the shift is written out here. The fill is slightly transparent and
    // lets the outline below show.
    fCanvas->FillRect({aPoint.X - s - h, aPoint.Y - s - h, aPoint.X + s - h, aPoint.Y + s - h}, 0xFFFFFFFFu,
                      0.8f);
    OutlineRect({aPoint.X - s, aPoint.Y - s, aPoint.X + s, aPoint.Y + s});
}

void TGlyphEditPainterBase::DrawCircleHandle(const TPoint& aPoint) {
    SetPenStyle(TGuideLineStyle::glsWorkPoint, fColorText);
    const float s = static_cast<float>(fWorkingPointHalfSize);
    const float h = fPenWidth / 2;
    // The box already contains the half pen shift and serves both calls, as neither goes through
    // Line or OutlineRect.
    const TRectF box{aPoint.X - s - h, aPoint.Y - s - h, aPoint.X + s - h, aPoint.Y + s - h};
    fCanvas->FillEllipse(box, 0xFFFFFFFFu, 0.8f);
    fCanvas->StrokeEllipse(box, fPenColor, fPenWidth, 1);
}

// Takes both half sizes, so one method draws the flat handles at the top and bottom and the
// upright ones at the sides.
void TGlyphEditPainterBase::DrawSkewHandle(const TPoint& aPoint, int32_t aHalfWidth, int32_t aHalfHeight) {
    SetPenStyle(TGuideLineStyle::glsWorkPoint, fColorText);
    const float w = static_cast<float>(aHalfWidth);
    const float v = static_cast<float>(aHalfHeight);
    const float h = fPenWidth / 2;
    fCanvas->FillRect({aPoint.X - w - h, aPoint.Y - v - h, aPoint.X + w - h, aPoint.Y + v - h}, 0xFFFFFFFFu,
                      0.8f);
    OutlineRect({aPoint.X - w, aPoint.Y - v, aPoint.X + w, aPoint.Y + v});
}

void TGlyphEditPainterBase::DrawRotationCentre(const TPoint& aPoint) {
    SetPenStyle(TGuideLineStyle::glsWorkPoint, fColorText);
    const float s = static_cast<float>(fWorkingPointHalfSize);
    const float h = fPenWidth / 2;
    fCanvas->FillEllipse({aPoint.X - s - h, aPoint.Y - s - h, aPoint.X + s - h, aPoint.Y + s - h},
                         0xFFFFFFFFu, 0.8f);
    // Two diagonals across the disc mark the point that rotation turns about.
    Line({aPoint.X - s, aPoint.Y - s}, {aPoint.X + s, aPoint.Y + s});
    Line({aPoint.X - s, aPoint.Y + s}, {aPoint.X + s, aPoint.Y - s});
}

void TGlyphEditPainterBase::DrawMismatchDot(const TPoint& aPoint) {
    SetPenStyle(TGuideLineStyle::glsCompPoint, fColorText);
    const float s = static_cast<float>(fWorkingPointHalfSize);
    const float h = fPenWidth / 2;
    const TRectF box{aPoint.X - s - h, aPoint.Y - s - h, aPoint.X + s - h, aPoint.Y + s - h};
    fCanvas->FillEllipse(box, 0xFFFF0000u, 0.8f);
    fCanvas->StrokeEllipse(box, fPenColor, fPenWidth, 1);
}

// Draws the zoom rectangle if one is being pulled, then the frame of the selection with the
// handles of the tool in use. The zoom part does not return, so the selection's frame is drawn as
// well.
void TGlyphEditPainterBase::DrawSelectionFrame() {
    if (fGlyphMode == TGlyphMode::GM_ZoomInStarted) {
        SetPenStyle(TGuideLineStyle::glsLine, 0xFF0000FFu);
        // Has to follow SetPenStyle, which puts the width back to 1.
        fPenWidth = DPIValueS1;
        const double slant = fDragData != nullptr ? fDragData->SlantWidth() : 0;
        TRecordedPathData path;
        if (slant == 0) {
            const float l = static_cast<float>(std::min(fStartPoint.X, fEndPoint.X));
            const float r = static_cast<float>(std::max(fStartPoint.X, fEndPoint.X));
            const float t = static_cast<float>(std::min(fStartPoint.Y, fEndPoint.Y));
            const float b = static_cast<float>(std::max(fStartPoint.Y, fEndPoint.Y));
            path.MoveTo({l, t});
            path.LineTo({r, t});
            path.LineTo({r, b});
            path.LineTo({l, b});
        } else {
            // A parallelogram whose two horizontal edges have the signed length slant. Start (100,
            // 50), end (300, 200) and slant 20 give the corners (100, 50), (120, 50), (300, 200)
            // and (280, 200). Start and end are not sorted here, as the sign of the slant belongs
            // to their order.
            const float s = static_cast<float>(slant);
            path.MoveTo(ToF(fStartPoint));
            path.LineTo({fStartPoint.X + s, static_cast<float>(fStartPoint.Y)});
            path.LineTo(ToF(fEndPoint));
            path.LineTo({fEndPoint.X - s, static_cast<float>(fEndPoint.Y)});
        }
        path.ClosePath();
        fCanvas->FillPath(path, 0x408DBFF4u, 1);
        fCanvas->StrokePath(path, fPenColor, fPenWidth, 1);
    }
    // While points or elements move, the frame would lag behind the moving copy.
    if (InMode(fGlyphMode,
               {TGlyphMode::GM_MovePointsStarted, TGlyphMode::GM_MoveElementsStarted,
                TGlyphMode::GM_PointWorkingPointStarted, TGlyphMode::GM_ContourWorkingPointStarted})) {
        return;
    }
    TBaseGlyphLayer* layer = PaintLayer();
    TGlyphLayerSelection* selection = ActiveSelection();
    if (layer == nullptr || selection == nullptr) {
        return;
    }
    SetPen(TGuideLineStyle::glsSelect);
    const TElementSelectionMode mode = fActiveLayer->SelectionMode();
    // Selected colour layers get a frame without handles, and the method ends here for them.
    if (mode == TElementSelectionMode::smColorCOLR) {
        if (selection->ColorGlyphSelection() != nullptr && selection->ColorGlyphSelection()->Count() > 0) {
            const TDoubleRect box = layer->SelectionBoundingBoxes()->ColorGlyph();
            const TPoint a = PointToCanvas(box.TopLeft());
            const TPoint b = PointToCanvas(box.BottomRight());
            OutlineRect({static_cast<float>(std::min(a.X, b.X)), static_cast<float>(std::min(a.Y, b.Y)),
                         static_cast<float>(std::max(a.X, b.X)), static_cast<float>(std::max(a.Y, b.Y))});
        }
        return;
    }
    if (fActiveLayer->Outline()->Elements().Count() == 0 || mode == TElementSelectionMode::smUnknown ||
        mode == TElementSelectionMode::smColorSVG) {
        return;
    }
    // The box of an empty selection says nothing, so element and point mode both stop before
    // asking for a frame.
    if (mode == TElementSelectionMode::smElement && selection->ElementSelection()->Count() == 0) {
        return;
    }
    if (mode == TElementSelectionMode::smPoint && selection->PointSelection()->Count() == 0) {
        return;
    }
    const TSelectionFrame frame = GetSelectionFrame();
    const TRect& f = frame.Frame;
    // A mask of 0 means a box without extent, for which a frame would be invisible. A selected
    // element, such as a single point, is then shown by one square in its middle.
    if (frame.Mask != 0) {
        OutlineRect({static_cast<float>(f.Left), static_cast<float>(f.Top), static_cast<float>(f.Right),
                     static_cast<float>(f.Bottom)});
    } else if (mode == TElementSelectionMode::smElement) {
        DrawSquareHandle({(f.Left + f.Right) / 2, (f.Top + f.Bottom) / 2});
    }
    const TRect& h = frame.Handles;
    // Centres come from the widened box, so the middle handles stay between the corner handles of
    // a small selection.
    const int32_t cx = (h.Left + h.Right) / 2;
    const int32_t cy = (h.Top + h.Bottom) / 2;
    switch (selection->UserSelector()) {
    case TUserSelector::usResize: {
        const std::pair<TWorkingPoint, TPoint> points[] = {
            {TWorkingPoint::wpLeftTop, {h.Left, h.Top}},         {TWorkingPoint::wpTop, {cx, h.Top}},
            {TWorkingPoint::wpRightTop, {h.Right, h.Top}},       {TWorkingPoint::wpRight, {h.Right, cy}},
            {TWorkingPoint::wpRightBottom, {h.Right, h.Bottom}}, {TWorkingPoint::wpBottom, {cx, h.Bottom}},
            {TWorkingPoint::wpLeftBottom, {h.Left, h.Bottom}},   {TWorkingPoint::wpLeft, {h.Left, cy}}};
        for (const auto& [point, at] : points) {
            // Draws only handles that GetSelectionFrame allows. For a flat selection the corner
            // and middle points would fall on each other's lines.
            if ((frame.Mask & WorkingPointBit(point)) != 0) {
                DrawSquareHandle(at);
            }
        }
        break;
    }
    case TUserSelector::usRotateAndSkew:
        DrawRotationCentre(frame.ControlPoint);
        // The corner and skew handles do not look at the mask: a selection without height can
        // still be turned.
        for (const TPoint& at : {TPoint{h.Left, h.Top}, TPoint{h.Right, h.Top}, TPoint{h.Left, h.Bottom},
                                 TPoint{h.Right, h.Bottom}}) {
            DrawCircleHandle(at);
        }
        // The longer half size lies along the edge that the handle belongs to: 3 wide and 2 high
        // at the top and bottom at 96 ppi, the other way round at the sides.
        DrawSkewHandle({cx, h.Top}, fWorkingPointSkewHalfSizeLarge, fWorkingPointSkewHalfSizeSmall);
        DrawSkewHandle({cx, h.Bottom}, fWorkingPointSkewHalfSizeLarge, fWorkingPointSkewHalfSizeSmall);
        DrawSkewHandle({h.Left, cy}, fWorkingPointSkewHalfSizeSmall, fWorkingPointSkewHalfSizeLarge);
        DrawSkewHandle({h.Right, cy}, fWorkingPointSkewHalfSizeSmall, fWorkingPointSkewHalfSizeLarge);
        break;
    case TUserSelector::usNone:
    case TUserSelector::usMove:
        break;
    }
}

void TGlyphEditPainterBase::DrawMeasureLine() {
    if (!InMode(fGlyphMode, {TGlyphMode::GM_MeasureStarted, TGlyphMode::GM_KnifeStarted})) {
        return;
    }
    SetPen(TGuideLineStyle::glsLine);
    fPenWidth = 2;
    Line(ToF(fStartPoint), ToF(fEndPoint));
}

// Outlines the selected colour layers in red over the glyph. Each colour layer refers to a glyph
// of its own, so the outline comes from that glyph and not from the active layer.
void TGlyphEditPainterBase::HighlightSelectedColorLayers() {
    TGlyphLayerSelection* selection = ActiveSelection();
    TGlyphContainer* glyph = fActiveLayer->Glyph();
    if (fActiveLayer->SelectionMode() != TElementSelectionMode::smColorCOLR || selection == nullptr ||
        glyph == nullptr || glyph->ColorGlyphs() == nullptr || selection->ColorGlyphSelection() == nullptr) {
        return;
    }
    const TElementSelection& selected = *selection->ColorGlyphSelection();
    const TColorGlyphs& layers = *glyph->ColorGlyphs();
    const TOutlineDrawOptions saved = fOutlineDrawOptions;
    fOutlineDrawOptions.FillOutline = false;
    fOutlineDrawOptions.DrawLine = true;
    fOutlineDrawOptions.LineColor = 0xFFFF0000u;
    fOutlineDrawOptions.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    for (int32_t i = 0; i < selected.Count(); ++i) {
        const int32_t index = selected.Items(i);
        // An index that the list does not have, or a member without layers, is passed over.
        TGlyphContainer* member = layers.ValidIndex(index) ? layers.Items(index)->Glyph() : nullptr;
        if (member == nullptr || member->Layers() == nullptr) {
            continue;
        }
        // Gets the member's layer at the location fLayer; the instance object stays alive until
        // the drawing is done.
        TLayerInstance instance(member->Layers(), fLayer);
        if (instance.Layer() != nullptr) {
            TOutlinePositionScaleTransformData transform = fOutlinePositionScaleTransformData;
            // The transform is copied for this, as its Layer has to name the layer being drawn
            // while the shared one goes on naming the active layer.
            transform.Layer = instance.Layer();
            instance.Layer()->DrawOnBitmap(*fCanvas, fOutlineDrawOptions, transform);
        }
    }
    fOutlineDrawOptions = saved;
}

void TGlyphEditPainterBase::HighlightSelectedElements() {
    TGlyphLayerSelection* selection = ActiveSelection();
    if (InColorEditMode() || fActiveLayer->SelectionMode() != TElementSelectionMode::smElement ||
        selection == nullptr || selection->ElementSelection()->Count() == 0) {
        return;
    }
    // Saved and put back at the end, because the steps after this one read the same options
    // without configuring them again.
    const TOutlineDrawOptions saved = fOutlineDrawOptions;
    fOutlineDrawOptions.FillOutline = false;
    fOutlineDrawOptions.DrawLine = true;
    fOutlineDrawOptions.LineColor = 0xFFFF0000u;
    fOutlineDrawOptions.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    DrawSelectedElements(*fCanvas, PaintLayer()->Outline()->Elements(), *selection->ElementSelection(),
                         fOutlineDrawOptions, fOutlinePositionScaleTransformData);
    fOutlineDrawOptions = saved;
}

// Marks the glyph's anchors at the current location and writes their names beside them. The names
// are collected first and written after the loop, for RepositionLabels needs all of them to move
// apart those that collide.
void TGlyphEditPainterBase::DrawAnchors() {
    // Emptied before the tests below, so an early return leaves no labels of another glyph.
    fAnchorLabels.clear();
    if (fQuillmoorProject == nullptr || fFontContainer == nullptr ||
        fQuillmoorProject->Anchors() == nullptr || !fQuillmoorProject->Anchors()->Visible() ||
        fFontContainer->FeatureSet() == nullptr) {
        return;
    }
    TGlyphContainer* glyph = fActiveLayer->Glyph();
    TGlyphAnchors* anchors = fFontContainer->FeatureSet()->Anchors();
    TVarAnchorSetList* sets = nullptr;
    // Without a chosen location the active layer's own is used.
    TBaseLayer* location = fLayer != nullptr ? fLayer : fActiveLayer->BaseLayer();
    if (glyph == nullptr || anchors == nullptr || !anchors->FindByGlyph(glyph, sets) || sets == nullptr) {
        return;
    }
    TTextSettings settings = TextSettings(0xFF808080u);
    const int32_t h =
        static_cast<int32_t>(std::lround(fCanvas->MeasureText(kTextHeightProbe, settings).Y)) - DPIValue2;
    TPoint offset;
    if (fDragData != nullptr &&
        InMode(fGlyphMode, {TGlyphMode::GM_MoveElementsStarted, TGlyphMode::GM_MoveAnchorStarted})) {
        // In units, like the anchor coordinates it is added to below. In other modes the offset
        // stays zero.
        offset = fDragData->DiffUnits();
    }
    for (int32_t k = 0; k < sets->Count(); ++k) {
        TVarAnchorSet* set = sets->Items(k);
        TAnchorClass* anchorClass = set->AnchorClass();
        if (anchorClass == nullptr) {
            continue;
        }
        // The list is read from this instance, so the instance is held until the set's anchors are
        // done.
        const std::unique_ptr<TVarAnchorLayerInstance> instance =
            anchors->InstanceNeededEx(glyph, anchorClass, set->Mark(), location);
        TOTGPOSAnchorList* list = instance->Anchors();
        for (int32_t j = 0; j < list->Count(); ++j) {
            TOTGPOSAnchor* anchor = nullptr;
            if (!list->ValidAnchor(j, anchor)) {
                continue;
            }
            const bool selected =
                glyph->AnchorSelection() != nullptr &&
                glyph->AnchorSelection()->AnchorSelectionExists(anchorClass->Id(), set->Mark(), j);
            // Anchors that are attached automatically do not follow the mouse, so they are shown
            // without the offset even when selected.
            const bool moved = selected && !anchor->AutoAttach();
            const int32_t x = anchor->fXCoord + (moved ? offset.X : 0);
            const int32_t y = anchor->fYCoord + (moved ? offset.Y : 0);
            const TPoint at{XToCanvas(x), YToCanvas(y)};
            // Only the mark depends on the view. The label is kept in any case, since its text
            // runs to the right and may reach into the window from an anchor left of it.
            if (InView(at)) {
                DrawIndicator(selected ? TIndicatorImage::AnchorSelected : TIndicatorImage::Anchor, at);
            }
            std::u16string name = anchorClass->Name();
            if (j > 0) {
                name += u" " + IntToStr(j);
            }
            if (anchorClass->Id() < 0) {
                // The cursive class: its mark side is the entry.
                name += set->Mark() ? u" [Entry]" : u" [Exit]";
            } else if (set->Mark()) {
                name += u" [M]";
            }
            // While an anchor moves, its name shows where it would land: the second mark anchor of
            // a class "top" dragged to (120, 700) reads "top 1 [M] (120, 700)".
            if (moved) {
                name += u" (" + IntToStr(x) + u", " + IntToStr(y) + u")";
            }
            // Measured with all suffixes added and before the name is moved into the label.
            const int32_t width =
                static_cast<int32_t>(std::lround(fCanvas->MeasureText(name, settings).X)) + DPIValue4;
            fAnchorLabels.push_back({{at.X - DPIValue2, at.Y - h}, {}, std::move(name), width});
        }
    }
    RepositionLabels(fAnchorLabels, h);
    settings.VertAlign = TTextAlign::taCenter;
    for (const TAnchorLabel& label : fAnchorLabels) {
        const float ly = static_cast<float>(label.vPointUse.Y);
        // With centred alignment a box of 200 pixels above and below puts the middle of the text
        // at the label's Y, however tall the text is.
        fCanvas->FillText(
            {static_cast<float>(label.vPointUse.X), ly - 200, static_cast<float>(fRect.Right), ly + 200},
            label.vAnchorName, settings, 1);
    }
}

// Marks the places where components or contours cross, as far as the layer's issues list them.
// Contours drawn as strokes are left out, for crossing strokes are ordinary there.
void TGlyphEditPainterBase::DrawIntersections() {
    const bool stroked =
        OpenContours == TOpenContours::ocSingleStroke || OpenContours == TOpenContours::ocDoubleStroke;
    if (!ShowIntersections || !EnableGlyphProblemDetection || stroked ||
        !fActiveLayer->Outline()->AllowValidation()) {
        return;
    }
    TOutlineIssues& issues = *fActiveLayer->Issues();
    for (TCoordinateList* points :
         {&issues.IntersectingComponentsPoints(), &issues.IntersectingContoursPoints()}) {
        for (int32_t i = 0; i < points->Count(); ++i) {
            const TPoint at = PointToCanvas(points->Items(i));
            if (InView(at)) {
                DrawIndicator(TIndicatorImage::PointIssue, at);
            }
        }
    }
}

// Marks the outline's possible problems. Some issue lists hold coordinates and are marked
// directly; others hold element and point indexes, which pointAt turns into coordinates.
void TGlyphEditPainterBase::DrawWarningPoints() {
    if (!ShowWarningPoints || !EnableGlyphProblemDetection || !fActiveLayer->Outline()->AllowValidation()) {
        return;
    }
    TOutlineElements& elements = fActiveLayer->Outline()->Elements();
    // The coordinate of point (element, point), when both exist.
    const auto pointAt = [&elements](int32_t aElement, int32_t aPoint, TCoordinatePoint& aAt) {
        // Indexes are checked against the present outline, so an entry for a point that does not
        // exist is skipped. aAt is written only when the result is true.
        if (aElement < 0 || aElement >= elements.Count()) {
            return false;
        }
        const TOutlinePath* path = elements.Items(aElement)->AsPath();
        if (path == nullptr || aPoint < 0 || aPoint >= path->Contour().Count()) {
            return false;
        }
        aAt = path->Contour().Items(aPoint)->Coordinate;
        return true;
    };
    const auto indicate = [this](TIndicatorImage aImage, const TCoordinatePoint& aAt) {
        const TPoint at = PointToCanvas(aAt);
        if (InView(at)) {
            DrawIndicator(aImage, at);
        }
    };
    const auto indicateSelection = [&](TIndicatorImage aImage, const TPointSelection& aPoints) {
        for (int32_t i = 0; i < aPoints.Count(); ++i) {
            TCoordinatePoint at;
            if (pointAt(aPoints.Items(i).ElementIndex, aPoints.Items(i).PointIndex, at)) {
                indicate(aImage, at);
            }
        }
    };
    TOutlineIssues& issues = *fActiveLayer->Issues();
    indicateSelection(TIndicatorImage::PointWarning, issues.DuplicateKnots());
    for (int32_t i = 0; i < issues.OffCurveExtremePoints().Count(); ++i) {
        indicate(TIndicatorImage::PointIssue, issues.OffCurveExtremePoints().Items(i));
    }
    indicateSelection(TIndicatorImage::PointWarning, issues.RedundantPoints());
    indicateSelection(TIndicatorImage::PointWarning, issues.SuspiciousPoints());
    // A contour of one or two points encloses nothing and is reported as suspect, but as a stroke
    // it is a usable dot or line.
    if (OpenContours == TOpenContours::ocSingleStroke || OpenContours == TOpenContours::ocDoubleStroke) {
        return;
    }
    const TElementSelection& small = issues.OneAndTwoPointsContours();
    for (int32_t i = 0; i < small.Count(); ++i) {
        const int32_t element = small.Items(i);
        TCoordinatePoint at;
        // Has no count of its own: pointAt fails at the first index past the end. For a contour of
        // two points it marks 0 and 1 and stops at 2.
        for (int32_t j = 0; pointAt(element, j, at); ++j) {
            indicate(TIndicatorImage::PointWarning, at);
        }
    }
}

// Draws a contour that is not part of the outline by placing a copy of it in a temporary layer at
// the current location. The caller's contour is not changed. The shared options must have been set
// up for the preview beforehand.
void TGlyphEditPainterBase::DrawPreviewContour(const TContour* aContour, const TCoordinatePoint* aExtraPoint,
                                               bool aOpen, bool aNodes) {
    TGlyphContainer* glyph = fActiveLayer->Glyph();
    TBaseLayer* location = fLayer != nullptr ? fLayer : fActiveLayer->BaseLayer();
    if (glyph == nullptr || location == nullptr || location->Tuple() == nullptr) {
        return;
    }
    TGlyphLayerTemp layer(glyph->Layers(), *location->Tuple());
    // With no contour an empty quadratic one is made, so an extra point alone can be shown.
    auto contour = std::make_unique<TContour>(aContour != nullptr ? aContour->BezierCurve()
                                                                  : TBezierCurve::bcQuadraticTTF);
    if (aContour != nullptr) {
        contour->Assign(*aContour);
    }
    // Added to the copy only: it shows the point that a click would add next, without adding it.
    if (aExtraPoint != nullptr) {
        contour->AddNewPointDouble(aExtraPoint->X, aExtraPoint->Y, true);
    }
    // false leaves the closing as it was copied; it does not close an open contour.
    if (aOpen) {
        contour->SetClosed(false);
    }
    // The layer owns the contour from here and the local pointer is empty.
    layer.Outline()->Elements().AddPath(std::move(contour));
    TOutlinePositionScaleTransformData transform = fOutlinePositionScaleTransformData;
    transform.Layer = &layer;
    layer.DrawOnBitmap(*fCanvas, fOutlineDrawOptions, transform);
    if (aNodes) {
        // Forced, because the temporary layer need not be in point mode.
        DrawNodes(layer, true);
    }
}

// Shows the area being pulled for a selection, in the same blue as the zoom rectangle. The contour
// comes ready made in fFreehandContour for the rectangle as well as for the free shape.
void TGlyphEditPainterBase::DrawSelectionLasso() {
    if (fFreehandContour == nullptr ||
        !InMode(fGlyphMode, {TGlyphMode::GM_RectangleSelectionStarted, TGlyphMode::GM_FreehandStarted})) {
        return;
    }
    // The options are changed for this one contour and restored, as DoPaint goes on with them
    // afterwards.
    const TOutlineDrawOptions saved = fOutlineDrawOptions;
    fOutlineDrawOptions.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    fOutlineDrawOptions.GlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
    fOutlineDrawOptions.LineColor = 0xFF0000FFu;
    fOutlineDrawOptions.FillColor = 0x408DBFF4u;
    fOutlineDrawOptions.PenWidth = DPIValueS1;
    fOutlineDrawOptions.FillOutline = true;
    fOutlineDrawOptions.ShowNodes = false;
    DrawPreviewContour(fFreehandContour, nullptr, false, false);
    fOutlineDrawOptions = saved;
}

// Shows the contour that the user is setting point by point, together with the point under the
// mouse as if it were already placed.
void TGlyphEditPainterBase::DrawUserDefinedContour() {
    if (fUserDefinedContour == nullptr ||
        !InMode(fGlyphMode, {TGlyphMode::GM_UserDefinedContour, TGlyphMode::GM_UserDefinedContourDragging})) {
        return;
    }
    ConfigureOutlineOptions();
    bool open = false;
    if (OpenContours == TOpenContours::ocSingleStroke || OpenContours == TOpenContours::ocDoubleStroke) {
        open = true;
    } else {
        // A contour that will be closed is shown as a line without fill. The line is gray where
        // the glyph's own fill is strong enough to swallow the text colour.
        fOutlineDrawOptions.LineColor =
            fOutlineDrawOptions.FillOutline && GlyphFillAlpha > 240 ? 0xFF808080u : fColorText;
        fOutlineDrawOptions.FillOutline = false;
    }
    // Applies to both cases above: as long as the contour is marked open it is drawn open, also in
    // projects that close or leave out open contours.
    if (fUserDefinedContourOpen) {
        fOutlineDrawOptions.GlyphOutlineMode = TGlyphOutlineMode::gomFMX_OpenContours;
        fOutlineDrawOptions.OpenContourMode = TOpenContourMode::ocmOpen;
        open = true;
    }
    DrawPreviewContour(fUserDefinedContour, &fUserDefinedContourPoint, open, true);
}

void TGlyphEditPainterBase::DrawNewObject() {
    if (fContourNewObject == nullptr || fGlyphMode != TGlyphMode::GM_NewObjectStarted) {
        return;
    }
    // Configures afresh, since DrawUserDefinedContour may have left other options behind and does
    // not restore them.
    ConfigureOutlineOptions();
    fOutlineDrawOptions.FillOutline = false;
    fOutlineDrawOptions.LineColor = fColorText;
    DrawPreviewContour(fContourNewObject, nullptr, false, true);
}

void TGlyphEditPainterBase::DrawNewObjectStart() {
    if (fGlyphMode != TGlyphMode::GM_NewObjectStart || fDragData == nullptr) {
        return;
    }
    ConfigureOutlineOptions();
    // Held in a local variable because its address is passed on. Before the drag begins the new
    // object is just this one point, which is why there is no contour yet.
    const TCoordinatePoint start = fDragData->PointStartUnits();
    DrawPreviewContour(nullptr, &start, false, true);
}

} // namespace qm
