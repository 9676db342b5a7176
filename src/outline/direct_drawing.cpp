/*
 * Turns outline elements, selected elements or an SVG glyph document into drawing calls on a
 * canvas, and lends out the bitmaps that layers are drawn on. The element functions build a closed
 * and an open path already mapped to canvas coordinates, pass them to DrawOutlinePaths, and only
 * afterwards give them away for disposal. Painting happens between BeginScene and EndScene, held
 * by a scope guard, and later steps cover earlier ones, so the order of the helper calls is the
 * stacking order. DrawLayerOnBitmap works on a pooled copy and writes it back at the end. The
 * pool's list and its lock flags are shared between threads and are touched under the pool's
 * mutex.
 */
#include "outline/direct_drawing.h"

#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/colors.h"
#include "foundation/garbage_collector.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/raster_canvas.h"
#include "rtl/streams.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace qm {

namespace {

// How far the areas outside the advance reach beyond the canvas, so that a steep slant still covers it.
constexpr float kGuideOverhang = 50000;
// Goes to the stroke calls as it is, not through ScaledStrokeWidth, so the guides stay equally
// thin at every zoom.
constexpr float kGuideLineWidth = 0.1f;

// Pairs BeginScene with EndScene on every way out of a scope, exceptions included. EndScene is
// called only if BeginScene succeeded, so callers must test Open() before drawing. Copying is
// deleted because a second guard would end the same scene twice.
class TSceneGuard {
public:
    explicit TSceneGuard(TCanvas& aCanvas) : fCanvas(aCanvas), fOpen(aCanvas.BeginScene()) {}
    ~TSceneGuard() {
        if (fOpen) {
            fCanvas.EndScene();
        }
    }
    TSceneGuard(const TSceneGuard&) = delete;
    TSceneGuard& operator=(const TSceneGuard&) = delete;
    bool Open() const { return fOpen; }

private:
    TCanvas& fCanvas;
    bool fOpen;
};

// The modes DrawOutlinePaths accepts; with any other value it throws.
bool IsDrawingMode(TGlyphOutlineMode aMode) {
    return aMode == TGlyphOutlineMode::gomFMX_Winding || aMode == TGlyphOutlineMode::gomFMX_Alternate ||
           aMode == TGlyphOutlineMode::gomFMX_OpenContours;
}

TPointF MapPoint(const TCM& aMatrix, double aX, double aY) {
    return TransformPointToPointF(TCoordinatePoint{aX, aY}, aMatrix);
}

// Without FillBackground the canvas keeps its present picture, which DrawLayerOnBitmap relies on
// when it copies the window's pixels in first. A tag colour of 0 means no tag. With
// IncludeLayerTag the glyph's tag takes the left half and the layer's the right half, and a
// missing tag leaves its half in the background colour; otherwise the glyph's tag covers the full
// width.
void DrawBackground(TCanvas& aCanvas, const TOutlineDrawOptions& aOptions) {
    if (!aOptions.FillBackground) {
        return;
    }
    aCanvas.Clear(aOptions.BackgroundColor);
    const float width = static_cast<float>(aCanvas.Width());
    const float height = static_cast<float>(aCanvas.Height());
    if (aOptions.IncludeLayerTag) {
        if (aOptions.GlyphTagColor != 0) {
            aCanvas.FillRect({0, 0, width / 2, height}, aOptions.GlyphTagColor, 1);
        }
        if (aOptions.LayerTagColor != 0) {
            aCanvas.FillRect({width / 2, 0, width, height}, aOptions.LayerTagColor, 1);
        }
    } else if (aOptions.GlyphTagColor != 0) {
        aCanvas.FillRect({0, 0, width, height}, aOptions.GlyphTagColor, 1);
    }
}

// The canvas-high band from aLeft to aRight, skewed about aPivot: points above the pivot move right
// by their height times aSlant.
void AddSkewedBand(TRecordedPathData& aPath, float aLeft, float aRight, float aHeight, const TPointF& aPivot,
                   double aSlant) {
    // Canvas y grows downwards, so aPivot.Y - y is the height above the pivot. With the pivot at Y
    // 100 and a slant of 0.2, a corner at y 0 moves 20 to the right and one at y 150 moves 10 to
    // the left. Only the pivot's Y matters; its X is not read.
    auto skewed = [&](float x, float y) {
        return TPointF{static_cast<float>(x + (aPivot.Y - y) * aSlant), y};
    };
    aPath.MoveTo(skewed(aLeft, 0));
    aPath.LineTo(skewed(aRight, 0));
    aPath.LineTo(skewed(aRight, aHeight));
    aPath.LineTo(skewed(aLeft, aHeight));
    aPath.ClosePath();
}

void DrawMetricGuides(TCanvas& aCanvas, const TOutlineDrawOptions& aOptions, const TCM& aMatrix) {
    if (!aOptions.ShowMetrics) {
        return;
    }
    const float width = static_cast<float>(aCanvas.Width());
    const float height = static_cast<float>(aCanvas.Height());
    // SlantAngle is in degrees; 45 gives a slant of 1, one unit sideways for each unit of height.
    const double slant = std::tan(aOptions.SlantAngle * std::numbers::pi / 180);
    // The glyph's origin on the baseline, shifted by SlantOffset. Its X is the left edge of the
    // advance, its Y the baseline on the canvas.
    const TPointF p = MapPoint(aMatrix, aOptions.SlantOffset, 0);
    // With no advance the two edges would coincide, so the whole canvas gets a faint tint and only
    // the left band is outlined. The band's far side lies well off the canvas, and its right side
    // shows as the slanted line through the origin.
    if (aOptions.AdvanceWidth == 0) {
        aCanvas.FillRect({0, 0, width, height}, aOptions.LineColor, 0.04f);
        TRecordedPathData left;
        AddSkewedBand(left, -kGuideOverhang, p.X, height, p, slant);
        aCanvas.StrokePath(left, aOptions.LineColor, kGuideLineWidth, 1);
    } else {
        // The sum is taken in double, so a large offset and advance cannot overflow an integer.
        const TPointF q = MapPoint(aMatrix, double(aOptions.SlantOffset) + aOptions.AdvanceWidth, 0);
        TRecordedPathData outside;
        AddSkewedBand(outside, -kGuideOverhang, p.X, height, p, slant);
        // Both bands go into one path, so that an overlap is shaded once and not twice at partial
        // opacity. Passing p as the pivot here too keeps both edges parallel and leaning about the
        // same baseline.
        AddSkewedBand(outside, q.X, width + kGuideOverhang, height, p, slant);
        const auto shade =
            static_cast<uint32_t>(AddToColorChannels(static_cast<TColor>(aOptions.BackgroundColor), -30));
        const TFillRule rule = aCanvas.FillRule();
        // With a negative advance q lies left of p and the bands overlap. Both run in the same
        // direction, so the non-zero rule keeps the overlap filled where even-odd would leave a
        // hole. The canvas's own rule is put back after the fill.
        aCanvas.SetFillRule(TFillRule::frNonZero);
        aCanvas.FillPath(outside, shade, 0.4f);
        aCanvas.SetFillRule(rule);
    }
    aCanvas.StrokeLine({0, p.Y}, {width, p.Y}, aOptions.LineColor, kGuideLineWidth, 1);
}

// aPosition is the upper edge in font units and the bar reaches aSize below it: position -100 with
// size 50 covers y from -100 to -150. The matrix may turn the y axis round, so the corners are
// sorted with min and max before the rectangle is built. The bar runs from x 0 to the advance and
// does not follow the slant.
void DrawBar(TCanvas& aCanvas, const TCM& aMatrix, int32_t aAdvanceWidth, int32_t aPosition, int32_t aSize,
             uint32_t aColor) {
    const TPointF a = MapPoint(aMatrix, 0, aPosition);
    const TPointF b = MapPoint(aMatrix, aAdvanceWidth, double(aPosition) - aSize);
    aCanvas.FillRect({std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)}, aColor,
                     1);
}

// Marks the contour points of path elements; elements of other kinds are passed over. The radii
// are not multiplied by the scale, so nodes keep their size on the canvas when zooming. Cap and
// join are changed and not put back, which is harmless to the scene because nodes are its last
// step.
void DrawNodes(TCanvas& aCanvas, const TList<const TOutlineElement*>& aNodeElements,
               const TOutlineDrawOptions& aOptions, const TCM& aMatrix) {
    aCanvas.SetStrokeCap(TStrokeCap::scFlat);
    aCanvas.SetStrokeJoin(TStrokeJoin::sjMiter);
    for (const TOutlineElement* element : aNodeElements) {
        const auto* path = dynamic_cast<const TOutlinePath*>(element);
        if (path == nullptr) {
            continue;
        }
        const TContour& contour = path->Contour();
        for (int32_t i = 0; i < contour.Count(); ++i) {
            const TTrueTypePoint& point = *contour.Items(i);
            const TPointF centre = TransformPointToPointF(point.Coordinate, aMatrix);
            const float radius = point.OnCurve ? aOptions.NodeRadiusOn : aOptions.NodeRadiusOff;
            aCanvas.FillEllipse({centre.X - radius, centre.Y - radius, centre.X + radius, centre.Y + radius},
                                aOptions.NodeColor, 1);
        }
    }
}

void DrawPathsInScene(TCanvas& aCanvas, const TRecordedPathData& aPathClosed,
                      const TRecordedPathData& aPathOpen, const TOutlineDrawOptions& aOptions,
                      double aScale) {
    const TGlyphOutlineMode mode = aOptions.GlyphOutlineMode;
    // In this mode nothing is filled: FillOutline strokes both paths with StrokeWidth in the fill
    // colour, as for single-line shapes. DrawLine below can still add a line on top with PenWidth.
    if (mode == TGlyphOutlineMode::gomFMX_OpenContours) {
        if (aOptions.FillOutline) {
            const float width = ScaledStrokeWidth(aOptions.StrokeWidth, aScale);
            aCanvas.StrokePath(aPathClosed, aOptions.FillColor, width, 1);
            aCanvas.StrokePath(aPathOpen, aOptions.FillColor, width, 1);
        }
    } else {
        aCanvas.SetFillRule(mode == TGlyphOutlineMode::gomFMX_Alternate ? TFillRule::frEvenOdd
                                                                        : TFillRule::frNonZero);
        if (aOptions.FillOutline) {
            aCanvas.FillPath(aPathClosed, aOptions.FillColor, 1);
            // Open figures count as areas only while editing and only when open contours are to be
            // shown closed. Outside EditMode this branch and the line drawing below leave them out
            // entirely.
            if (aOptions.EditMode && aOptions.OpenContourMode == TOpenContourMode::ocmClose) {
                aCanvas.FillPath(aPathOpen, aOptions.FillColor, 1);
            }
        }
    }
    if (aOptions.DrawLine) {
        const float width = ScaledStrokeWidth(aOptions.PenWidth, aScale);
        aCanvas.StrokePath(aPathClosed, aOptions.LineColor, width, 1);
        if (aOptions.EditMode) {
            aCanvas.StrokePath(aPathOpen, aOptions.LineColor, width, 1);
        }
    }
}

// The paths go to the collector's thread: freeing a long path is work the drawing thread need not do.
void CollectPaths(std::unique_ptr<TRecordedPathData> aClosed, std::unique_ptr<TRecordedPathData> aOpen) {
    // The list takes over both paths, so the callers' pointers are empty after this and the paths
    // must not be used again.
    TGarbageObjectList paths;
    paths.emplace_back(std::move(aClosed));
    paths.emplace_back(std::move(aOpen));
    TGarbageCollector::CollectList(paths);
}

} // namespace

float ScaledStrokeWidth(float aWidth, double aScale) {
    if (aScale < 0.25) {
        return static_cast<float>(std::max(1.0, aWidth * 4 * aScale));
    }
    return std::max(1.0f, aWidth);
}

void DrawOutlinePaths(TCanvas& aCanvas, const TRecordedPathData& aPathClosed,
                      const TRecordedPathData& aPathOpen, const TList<const TOutlineElement*>& aNodeElements,
                      const TOutlineDrawOptions& aOutlineDrawOptions,
                      const TOutlinePositionScaleTransformData& aTransformData) {
    // Tested before the canvas size, so a wrong mode is reported even when there are no pixels to
    // draw on.
    if (!IsDrawingMode(aOutlineDrawOptions.GlyphOutlineMode)) {
        throw Exception(u"Invalid GlyphOutlineMode");
    }
    if (aCanvas.Width() == 0 || aCanvas.Height() == 0) {
        return;
    }
    TSceneGuard scene(aCanvas);
    if (!scene.Open()) {
        return;
    }
    const TCM matrix = aTransformData.Matrix();
    aCanvas.SetStrokeCap(TStrokeCap::scRound);
    aCanvas.SetStrokeJoin(TStrokeJoin::sjRound);
    DrawBackground(aCanvas, aOutlineDrawOptions);
    DrawMetricGuides(aCanvas, aOutlineDrawOptions, matrix);
    // The paths are already in canvas coordinates; the scale is passed along only to work out the
    // stroke widths.
    DrawPathsInScene(aCanvas, aPathClosed, aPathOpen, aOutlineDrawOptions, aTransformData.Scale);
    if (aOutlineDrawOptions.ShowUnderline) {
        DrawBar(aCanvas, matrix, aOutlineDrawOptions.AdvanceWidth, aOutlineDrawOptions.UnderlinePosition,
                aOutlineDrawOptions.UnderlineThickness, aOutlineDrawOptions.LineColor);
    }
    if (aOutlineDrawOptions.ShowStrikethrough) {
        DrawBar(aCanvas, matrix, aOutlineDrawOptions.AdvanceWidth, aOutlineDrawOptions.StrikethroughPosition,
                aOutlineDrawOptions.StrikethroughSize, aOutlineDrawOptions.LineColor);
    }
    if (aOutlineDrawOptions.ShowNodes) {
        DrawNodes(aCanvas, aNodeElements, aOutlineDrawOptions, matrix);
    }
}

void DrawOutlineElements(TCanvas& aCanvas, TOutlineElements& aElements,
                         const TOutlineDrawOptions& aOutlineDrawOptions,
                         const TOutlinePositionScaleTransformData& aTransformData) {
    auto closed = std::make_unique<TRecordedPathData>();
    auto open = std::make_unique<TRecordedPathData>();
    // The matrix is applied while the paths are built, so they fit only this transform and cannot
    // be kept for another zoom or position.
    aElements.AddToPath(*closed, *open, aOutlineDrawOptions, aTransformData.Matrix());
    TList<const TOutlineElement*> nodes;
    if (aOutlineDrawOptions.ShowNodes) {
        for (const TOutlineElement* element : aElements) {
            nodes.Add(element);
        }
    }
    DrawOutlinePaths(aCanvas, *closed, *open, nodes, aOutlineDrawOptions, aTransformData);
    // Must follow the drawing, which reads both paths. If the drawing throws, the unique pointers
    // free them on this thread instead.
    CollectPaths(std::move(closed), std::move(open));
}

void DrawSelectedElements(TCanvas& aCanvas, TOutlineElements& aElements, const TElementSelection& aSelection,
                          const TOutlineDrawOptions& aOutlineDrawOptions,
                          const TOutlinePositionScaleTransformData& aTransformData) {
    auto closed = std::make_unique<TRecordedPathData>();
    auto open = std::make_unique<TRecordedPathData>();
    const TCM matrix = aTransformData.Matrix();
    TList<const TOutlineElement*> nodes;
    for (int32_t i = 0; i < aSelection.Count(); ++i) {
        const int32_t index = aSelection.Items(i);
        // A selection can hold indices the element list does not have; they are skipped rather
        // than treated as errors.
        if (index < 0 || index >= aElements.Count()) {
            continue;
        }
        const TOutlineElement* element = aElements.Items(index);
        element->AddToPath(*closed, *open, aOutlineDrawOptions, matrix);
        // Gathered whether or not nodes are shown, as DrawOutlinePaths tests ShowNodes itself.
        nodes.Add(element);
    }
    DrawOutlinePaths(aCanvas, *closed, *open, nodes, aOutlineDrawOptions, aTransformData);
    CollectPaths(std::move(closed), std::move(open));
}

void DrawBackgroundAndGuides(TCanvas& aCanvas, const TOutlineDrawOptions& aOutlineDrawOptions,
                             const TOutlinePositionScaleTransformData& aTransformData) {
    if (aCanvas.Width() == 0 || aCanvas.Height() == 0) {
        return;
    }
    TSceneGuard scene(aCanvas);
    if (!scene.Open()) {
        return;
    }
    aCanvas.SetStrokeCap(TStrokeCap::scRound);
    aCanvas.SetStrokeJoin(TStrokeJoin::sjRound);
    DrawBackground(aCanvas, aOutlineDrawOptions);
    DrawMetricGuides(aCanvas, aOutlineDrawOptions, aTransformData.Matrix());
}

bool DrawSVGDocumentOnCanvas(TCanvas& aCanvas, TStream& aSVG, int32_t aUnitsPerEm,
                             const TOutlineDrawOptions& aOutlineDrawOptions,
                             const TOutlinePositionScaleTransformData& aTransformData) {
    if (!aCanvas.CanDrawSVGDocuments() || aUnitsPerEm <= 0) {
        return false;
    }
    std::vector<uint8_t> document(static_cast<size_t>(aSVG.Size()));
    // The stream may have been read before, so its position is reset; the whole document is loaded
    // before the scene opens, and a failing read therefore leaves the canvas untouched.
    aSVG.SetPosition(0);
    if (!document.empty()) {
        aSVG.ReadBuffer(document.data(), static_cast<int64_t>(document.size()));
    }
    TSceneGuard scene(aCanvas);
    if (!scene.Open()) {
        return false;
    }
    DrawBackgroundAndGuides(aCanvas, aOutlineDrawOptions, aTransformData);
    // SVG glyph documents are in font units with y growing downwards from the baseline.
    return aCanvas.DrawSVGDocument(document, aTransformData.Origin, aTransformData.Scale);
}

// The size is set only when it differs, which spares a pooled bitmap of the right size a needless
// resize. Copying row by row makes no assumption about how the rows follow each other in memory.
bool CopyBitmapPixels(TCanvasBitmap& aGdiBitmap, TCanvasBitmap& aCanvasBitmap, bool aToCanvas) {
    const TCanvasBitmap& source = aToCanvas ? aGdiBitmap : aCanvasBitmap;
    TCanvasBitmap& target = aToCanvas ? aCanvasBitmap : aGdiBitmap;
    if (source.IsEmpty()) {
        return false;
    }
    if (!target.HasSize(source.Width(), source.Height())) {
        target.SetSize(source.Width(), source.Height());
    }
    for (int32_t y = 0; y < source.Height(); ++y) {
        std::copy(source.ScanLine(y), source.ScanLine(y) + source.Width(), target.ScanLine(y));
    }
    return true;
}

void StretchDrawBitmapDIB(TCanvas& aGdiCanvas, const TRect& aRect, const TCanvasBitmap& aBitmap) {
    if (aRect.Width() <= 0 || aRect.Height() <= 0) {
        return;
    }
    aGdiCanvas.StretchBitmap(aBitmap, aRect);
}

void DrawLayerOnBitmap(TCanvasBitmap& aBitmap, TBaseGlyphLayer& aLayer,
                       const TOutlineDrawOptions& aOutlineDrawOptions,
                       const TOutlinePositionScaleTransformData& aTransformData) {
    if (aBitmap.IsEmpty()) {
        return;
    }
    TPooledBitmapLock pooled(aBitmap.Width(), aBitmap.Height());
    // A pooled bitmap of matching size still holds what its last user drew, so it needs the
    // window's picture unless the options fill the background.
    if (!aOutlineDrawOptions.FillBackground) {
        CopyBitmapPixels(aBitmap, pooled.Bitmap(), true);
    }
    TRasterCanvas canvas(pooled.Bitmap());
    aLayer.DrawOnBitmap(canvas, aOutlineDrawOptions, aTransformData);
    // aBitmap changes only here. If the layer's drawing throws, the window keeps its old picture
    // and the lock's destructor still returns the pooled bitmap.
    CopyBitmapPixels(aBitmap, pooled.Bitmap(), false);
}

void WarmUpDirectDrawing() {}

// Moves the rectangle without changing its size: 10, 10, 20, 20 with a width of 3 becomes 8.5,
// 8.5, 18.5, 18.5.
TRectF OffsetRectHalfStroke(const TRectF& r, float w) {
    const float half = w / 2;
    return {r.Left - half, r.Top - half, r.Right - half, r.Bottom - half};
}

TPointF OffsetPointHalfStroke(const TPointF& p, float w) {
    const float half = w / 2;
    return {p.X - half, p.Y - half};
}

// ---------------------------------------------------------------------------------------------------
// The bitmap pool

TBitmapPoolObject::TBitmapPoolObject(int32_t aWidth, int32_t aHeight)
    : fBitmap(std::make_unique<TCanvasBitmap>(aWidth, aHeight)) {}

void TBitmapPoolObject::SetSize(int32_t aWidth, int32_t aHeight) {
    fBitmap->SetSize(aWidth, aHeight);
}

bool TBitmapPoolObject::HasSize(int32_t aWidth, int32_t aHeight) const {
    return fBitmap->HasSize(aWidth, aHeight);
}

// Does not test whether the object is already locked; the pool checks Available() first, under its
// mutex.
TCanvasBitmap* TBitmapPoolObject::LockBitmap() {
    fLocked = true;
    return fBitmap.get();
}

// Bitmaps are matched by address, not by content or size. False tells the pool to go on to the
// next object.
bool TBitmapPoolObject::UnlockBitmap(const TCanvasBitmap* aBitmap) {
    if (fBitmap.get() != aBitmap) {
        return false;
    }
    fLocked = false;
    return true;
}

// The caller must already hold fLock; std::mutex is not recursive, so locking it again here is not
// allowed.
TCanvasBitmap* TBitmapPool::LockPooledBitmap(int32_t aWidth, int32_t aHeight) {
    // Flagged objects are never lent again and go as soon as they are unlocked. The loop runs
    // backwards because a deletion shifts the later indices.
    for (int32_t i = fList.Count() - 1; i >= 0; --i) {
        if (fList.Items(i)->fFlush && !fList.Items(i)->fLocked) {
            fList.Delete(i);
        }
    }
    if (fList.Count() > fMaxPoolSize) {
        // Trims from the least recently used end to one below the limit, leaving room for a new
        // bitmap: with a limit of 16, a list of 17 shrinks to 15. Locked objects are kept, so the
        // list may stay longer.
        for (int32_t i = fList.Count() - 1; i >= 0 && fList.Count() >= fMaxPoolSize; --i) {
            if (!fList.Items(i)->fLocked) {
                fList.Delete(i);
            }
        }
    }
    for (int32_t i = 0; i < fList.Count(); ++i) {
        TBitmapPoolObject* object = fList.Items(i);
        if (object->Available() && object->HasSize(aWidth, aHeight)) {
            // Moving each lent object to the front keeps the list ordered by last lock. The
            // pointer stays valid, since only its place in the list changes.
            fList.Move(i, 0);
            return object->LockBitmap();
        }
    }
    // While there is room, a new bitmap is preferred to resizing one that another caller may soon
    // want at its present size.
    if (fList.Count() < fMaxPoolSize) {
        return nullptr;
    }
    for (int32_t i = fList.Count() - 1; i >= 0; --i) {
        TBitmapPoolObject* object = fList.Items(i);
        if (object->Available()) {
            object->SetSize(aWidth, aHeight);
            fList.Move(i, 0);
            return object->LockBitmap();
        }
    }
    // Everything is locked or flagged. Null makes the caller add an object even at the limit, so
    // the list can outgrow it until a later lock trims it.
    return nullptr;
}

TCanvasBitmap* TBitmapPool::LockBitmapBySize(int32_t aWidth, int32_t aHeight) {
    {
        std::lock_guard<std::mutex> guard(fLock);
        if (TCanvasBitmap* bitmap = LockPooledBitmap(aWidth, aHeight)) {
            return bitmap;
        }
    }
    // A new bitmap is made outside the lock: other threads need not wait for its memory.
    auto object = std::make_unique<TBitmapPoolObject>(aWidth, aHeight);
    // Other threads may have added objects since the first lock was released, so the count can
    // pass the limit here as well.
    std::lock_guard<std::mutex> guard(fLock);
    TBitmapPoolObject* added = object.get();
    fList.Insert(0, object.release());
    // Locked before the guard is released, so no other thread can find the new object free.
    return added->LockBitmap();
}

// Only the flag is cleared; the object keeps its place, its size and its pixels for the next lock.
void TBitmapPool::UnlockBitmap(const TCanvasBitmap* aBitmap) {
    std::lock_guard<std::mutex> guard(fLock);
    for (TBitmapPoolObject* object : fList) {
        if (object->UnlockBitmap(aBitmap)) {
            return;
        }
    }
}

int32_t TBitmapPool::Count() {
    std::lock_guard<std::mutex> guard(fLock);
    return fList.Count();
}

TBitmapPool& BitmapPool() {
    // Created on first use; C++ makes that initialisation thread-safe, so the first calls may come
    // from several threads at once.
    static TBitmapPool pool;
    return pool;
}

} // namespace qm
