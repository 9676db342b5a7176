#pragma once
// Direct drawing of outlines onto a canvas (platform/canvas.h), and the pool of canvas bitmaps through
// which layers are drawn into the bitmaps of windows and printouts.
//
// One scene of an outline draws, in this order: the background (cleared to the background colour, with
// the glyph's and the layer's tag colours), the metric guides (the areas outside the advance, skewed by
// the slant, and the baseline), the outline filled and stroked, the underline and strikethrough bars,
// and the nodes. Paths are rebuilt for every drawing and handed to the garbage collector afterwards.
//
// The pool keeps at most 16 canvas bitmaps, most recently used first; a lock takes the first free one of
// exactly the asked size, else resizes the least recently used free one, else makes a new one. Locking
// and unlocking are safe from any thread (one mutex guards the list); a locked bitmap belongs to its
// caller until unlocked.

#include "foundation/base_object.h"
#include "platform/canvas.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace qm {

class TBaseGlyphLayer;
class TElementSelection;
class TGlyphPositioningList;
class TGlyphRun;
class TOutlineElement;
class TOutlineElements;
class TStream;
struct TOutlineDrawOptions;
struct TOutlinePositionScaleTransformData;

// All elements of an outline.
void DrawOutlineElements(TCanvas& aCanvas, TOutlineElements& aElements,
                         const TOutlineDrawOptions& aOutlineDrawOptions,
                         const TOutlinePositionScaleTransformData& aTransformData);
// Only the selected elements whose index is valid, in selection order.
void DrawSelectedElements(TCanvas& aCanvas, TOutlineElements& aElements, const TElementSelection& aSelection,
                          const TOutlineDrawOptions& aOutlineDrawOptions,
                          const TOutlinePositionScaleTransformData& aTransformData);
// The background and the metric guides alone (empty cells).
void DrawBackgroundAndGuides(TCanvas& aCanvas, const TOutlineDrawOptions& aOutlineDrawOptions,
                             const TOutlinePositionScaleTransformData& aTransformData);
// The scene of two built paths (closed and open figures); the nodes are those of aNodeElements' paths.
// Raises Exception "Invalid GlyphOutlineMode" before drawing anything unless the mode is one of the
// three drawing modes; a canvas without pixels, or one that cannot open a scene, draws nothing.
void DrawOutlinePaths(TCanvas& aCanvas, const TRecordedPathData& aPathClosed,
                      const TRecordedPathData& aPathOpen, const TList<const TOutlineElement*>& aNodeElements,
                      const TOutlineDrawOptions& aOutlineDrawOptions,
                      const TOutlinePositionScaleTransformData& aTransformData);

// The width a pen of aWidth font-drawing units gets at aScale: below a scale of 0.25, max(1, aWidth x 4 x
// aScale), else max(1, aWidth).
float ScaledStrokeWidth(float aWidth, double aScale);

// Background, guides and the glyph's SVG document (aSVG from its start, aUnitsPerEm units to the em).
// False, with nothing drawn, on a canvas that cannot draw SVG documents (every canvas of the core).
bool DrawSVGDocumentOnCanvas(TCanvas& aCanvas, TStream& aSVG, int32_t aUnitsPerEm,
                             const TOutlineDrawOptions& aOutlineDrawOptions,
                             const TOutlinePositionScaleTransformData& aTransformData);

// The fill colours of a run's glyphs: the selected colour for glyphs in the selection, else with
// ColorMarks the mark or the base colour by what the glyph acts as, else the default colour; with
// KeepFillColor the options' own fill colour for every glyph.
struct TRunColorOptions {
    bool ColorMarks = false;
    uint32_t DefaultColor = 0xFF000000u;
    uint32_t SelectedColor = 0xFF000000u;
    uint32_t BaseColor = 0xFF000000u;
    uint32_t MarkColor = 0xFF000000u;
    bool KeepFillColor = false;
};

// A long run stops once more than this many glyphs were drawn and more than this many milliseconds
// have passed since it started, so that previews stay responsive.
inline constexpr int32_t kRunDrawingGlyphLimit = 200;
inline constexpr int64_t kRunDrawingTimeLimitMs = 1000;
// The test after each glyph drawn.
inline bool RunDrawingShouldStop(int32_t aDrawn, int64_t aElapsedMs) {
    return aDrawn > kRunDrawingGlyphLimit && aElapsedMs > kRunDrawingTimeLimitMs;
}

// A shaped and positioned run (layout/shaping/run/glyph_run.h) on a canvas bitmap at aScale: the
// background once, then every positioned glyph but line breaks at its draw position, each line with
// its location's underline and strikethrough metrics when the run shows them. aSelected may be null.
// Returns the number of glyphs drawn (0 for a bitmap without pixels).
int32_t DrawGlyphRunOnCanvasBitmap(TCanvasBitmap& aBitmap, TGlyphRun& aRun,
                                   const TGlyphPositioningList* aSelected,
                                   const TOutlineDrawOptions& aOutlineDrawOptions, double aScale,
                                   TRunColorOptions aColors);
// The same on a window bitmap through a pooled canvas bitmap of its size, as DrawLayerOnBitmap does.
int32_t DrawGlyphRunOnBitmap(TCanvasBitmap& aBitmap, TGlyphRun& aRun, const TGlyphPositioningList* aSelected,
                             const TOutlineDrawOptions& aOutlineDrawOptions, double aScale,
                             TRunColorOptions aColors);

// One layer drawn on a window bitmap through a pooled canvas bitmap of its size: the bitmap's picture is
// the background unless the options fill it. A bitmap without pixels is left alone.
void DrawLayerOnBitmap(TCanvasBitmap& aBitmap, TBaseGlyphLayer& aLayer,
                       const TOutlineDrawOptions& aOutlineDrawOptions,
                       const TOutlinePositionScaleTransformData& aTransformData);

// Every scanline copied from the window bitmap to the canvas bitmap (aToCanvas) or back, the target
// resized to the source. False, with nothing changed, when the source has no pixels.
bool CopyBitmapPixels(TCanvasBitmap& aGdiBitmap, TCanvasBitmap& aCanvasBitmap, bool aToCanvas);
// aBitmap stretched into aRect of the canvas (source copy); nothing for an empty rectangle.
void StretchDrawBitmapDIB(TCanvas& aGdiCanvas, const TRect& aRect, const TCanvasBitmap& aBitmap);
// The drawing back end made ready before the first window paints. The raster canvas needs no start,
// so nothing happens here.
void WarmUpDirectDrawing();
// r or p moved by -w/2 on both axes.
TRectF OffsetRectHalfStroke(const TRectF& r, float w);
TPointF OffsetPointHalfStroke(const TPointF& p, float w);

class TBitmapPoolObject : public TObjectEx {
    QM_CLASS(TBitmapPoolObject, TObjectEx)
public:
    TBitmapPoolObject(int32_t aWidth, int32_t aHeight);

    void SetSize(int32_t aWidth, int32_t aHeight);
    bool HasSize(int32_t aWidth, int32_t aHeight) const;
    // Marks the object locked and returns its bitmap.
    TCanvasBitmap* LockBitmap();
    // Unlocks when aBitmap is this object's bitmap; True then.
    bool UnlockBitmap(const TCanvasBitmap* aBitmap);
    // Neither locked nor flagged to be discarded.
    bool Available() const { return !fLocked && !fFlush; }

    bool fLocked = false;
    bool fFlush = false;
    std::unique_ptr<TCanvasBitmap> fBitmap;
};

class TBitmapPool : public TObjectEx {
    QM_CLASS(TBitmapPool, TObjectEx)
public:
    static constexpr int32_t kMaxPoolSize = 16;

    TBitmapPool() = default;
    // A bitmap of aWidth x aHeight for the caller alone until UnlockBitmap; never null.
    TCanvasBitmap* LockBitmapBySize(int32_t aWidth, int32_t aHeight);
    // The first object holding aBitmap is unlocked; a bitmap of no object is ignored.
    void UnlockBitmap(const TCanvasBitmap* aBitmap);
    // Objects in the pool, locked ones included.
    int32_t Count();

    std::mutex fLock;
    TObjectList<TBitmapPoolObject> fList;
    int32_t fMaxPoolSize = kMaxPoolSize;

private:
    // Under fLock: steps 1 to 5 of a lock; null when a new object is needed.
    TCanvasBitmap* LockPooledBitmap(int32_t aWidth, int32_t aHeight);
};

// The process-wide pool.
TBitmapPool& BitmapPool();

// Locks a pooled bitmap for one scope and unlocks it on leaving, also by an exception.
class TPooledBitmapLock {
public:
    TPooledBitmapLock(int32_t aWidth, int32_t aHeight)
        : fBitmap(BitmapPool().LockBitmapBySize(aWidth, aHeight)) {}
    ~TPooledBitmapLock() { BitmapPool().UnlockBitmap(fBitmap); }
    TPooledBitmapLock(const TPooledBitmapLock&) = delete;
    TPooledBitmapLock& operator=(const TPooledBitmapLock&) = delete;
    TCanvasBitmap& Bitmap() const { return *fBitmap; }

private:
    TCanvasBitmap* fBitmap;
};

} // namespace qm
