#pragma once
// TBitmapToContours: traces a raster picture of a glyph into closed quadratic contours in glyph units.
//
// A caller copies its picture into ConversionBitmapOrg, sets the options and runs the worker under the
// progress dialog (which calls Init on the main thread, then starts the work) or on its own thread with
// ExecuteWithoutMultiThreadingEx, and takes Contours once the work completed. The tracing dialog also
// renders the cleaned-up black-and-white image with PreviewContours without running the worker.
//
// The pipeline: scale the picture (bilinear when it grows, the average of the covered area when it
// shrinks), grey levels of the straight (unpremultiplied) pixels, threshold (optionally inverted),
// optional smoothing, erode or dilate, mark the pixel corners on the boundary between ink and
// background, follow them into pixel-edge contours, drop contours with too few or too many points,
// choose break points on the staircase edges, fit quadratic segments between them, remove redundant
// points, then scale, flip and place the contours.
//
// A work that fails (a picture too large for memory, an internal error of the fitting) ends in the
// error state with "Image is too complex. The operation is cancelled." and leaves no contours.

#include "fontdata/records/font_data_types.h"
#include "foundation/settings_enums.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "platform/canvas_bitmap.h"
#include "rtl/geometry_types.h"
#include "ui/dialogs/progress_thread.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TDynamicIntegerArray;

// The failure of a tracing run, with the text the user sees.
QM_DECLARE_EXCEPTION(EBitmapToContoursError, Exception)

// A point of a pixel contour: IsOncurve marks a break point of the curve fitting; IsExtreme and
// CorrelationCoefficient are carried and never set.
class TAdvancedTrueTypePoint : public TTrueTypePoint {
public:
    TAdvancedTrueTypePoint(const TCoordinatePoint& aCoordinate, bool aOnCurve)
        : TTrueTypePoint(aCoordinate, aOnCurve) {}

    bool IsOncurve = false;
    bool IsExtreme = false;
    double CorrelationCoefficient = 0;
};

// The fit of one quadratic segment between two break points.
struct TSegmentFit {
    // The segment is a straight line: no control point is needed.
    bool IsStraight = false;
    TCoordinatePoint ControlPoint;
    double Error = 0;
    double MaxDeviation = 0;
    double MaxRun = 0;
    bool Valid = false;
};

class TBitmapToContours : public TProgressThreadEx {
    QM_CLASS(TBitmapToContours, TProgressThreadEx, .LogTagName = u"TBitmapToContours")
public:
    static constexpr const char16_t* kImageTooComplex = u"Image is too complex. The operation is cancelled.";

    TBitmapToContours();
    TBitmapToContours(const TBitmapToContours&) = delete;
    TBitmapToContours& operator=(const TBitmapToContours&) = delete;
    ~TBitmapToContours() override;

    // The result, in glyph units.
    TOutlineContours& Contours() const { return *fContours; }
    // The input picture; the caller copies its picture into it before Init.
    TCanvasBitmap& ConversionBitmapOrg() const { return *FConversionBitmapOrg; }
    // The box of the scaled contours before they were flipped and placed (y down).
    const TDoubleRect& CountoursBoundingRectangle() const { return FCountoursBoundingRectangle; }

    bool InvertBitmap() const { return FInvertBitmap; }
    void SetInvertBitmap(bool aValue) { FInvertBitmap = aValue; }
    uint8_t Threshold() const { return FThreshold; }
    void SetThreshold(uint8_t aValue) { FThreshold = aValue; }
    int32_t Erode() const { return FErode; }
    void SetErode(int32_t aValue) { FErode = aValue; }
    TBitmapPositionType BitmapPositionType() const { return FBitmapPositionType; }
    void SetBitmapPositionType(TBitmapPositionType aValue) { FBitmapPositionType = aValue; }
    TBitmapPositionOrigin BitmapPositionOrigin() const { return FBitmapPositionOrigin; }
    void SetBitmapPositionOrigin(TBitmapPositionOrigin aValue) { FBitmapPositionOrigin = aValue; }
    const TPoint& GlyphPosition() const { return FGlyphPosition; }
    void SetGlyphPosition(const TPoint& aValue) { FGlyphPosition = aValue; }
    double Multiplier() const { return FMultiplier; }
    void SetMultiplier(double aValue) { FMultiplier = aValue; }
    int32_t SmoothFilter() const { return FSmoothFilter; }
    void SetSmoothFilter(int32_t aValue) { FSmoothFilter = aValue; }
    bool PixelTrace() const { return FPixelTrace; }
    void SetPixelTrace(bool aValue) { FPixelTrace = aValue; }
    int32_t MaximumPointsInCountour() const { return FMaximumPointsInCountour; }
    void SetMaximumPointsInCountour(int32_t aValue) { FMaximumPointsInCountour = aValue; }
    double Resize() const { return fResize; }
    void SetResize(double aValue) { fResize = aValue; }
    // The size of the scaled working image.
    int32_t SourceWidth() const { return fSourceWidth; }
    int32_t SourceHeight() const { return fSourceHeight; }

    // On the caller's thread before the work: scales the input and fills the working grid with its grey
    // levels. A scaled width or height of 0 makes no grid, and the work then produces nothing.
    void Init() override;
    // Init and the work on the calling thread, recording the end as a started worker does.
    void ExecuteWithoutMultiThreadingEx();
    // The cleaned-up image (ink opaque black, all else opaque white) at the scaled size, from the
    // current options; clears Contours. Unchanged without an input picture.
    const TCanvasBitmap& PreviewContours();

protected:
    void DoWork() override;

private:
    // The working grid holds the image with a border of one background cell around it: pixel (x, y) is
    // cell (x + 1, y + 1), and the grid's rows are the picture's rows.
    std::unique_ptr<TDynamicIntegerArray> NewGrid() const;
    size_t CellIndex(int32_t x, int32_t y) const;
    // Every image cell's value becomes aFunction(value).
    template <class TFunction> void ForEachCell(TFunction aFunction);

    // Pipeline steps on the working grid, in their order.
    void PrepareGrid();
    void LoadGreyLevels(const TCanvasBitmap& aScaled);
    void ApplyThreshold();
    void ThresholdAndSmooth();
    void SmoothGrid(int32_t aRadius, const int32_t (&aKernel)[5][5]);
    void ErodeDilate(int32_t aAmount);
    void MarkCorners();
    void FollowContours();
    void RemoveContoursOutsidePointRange();
    void MarkBreakPoints();
    void FitCurves();
    void PlaceContours();
    void RunSteps();
    // A termination request or Cancel.
    bool StopRequested() const;

    std::unique_ptr<TOutlineContours> fContours;
    std::unique_ptr<TDynamicIntegerArray> TheDynamicIntegerArray;
    bool FInvertBitmap = false;
    uint8_t FThreshold = 128;
    int32_t FMinimumPointsInCountour = 6;
    std::unique_ptr<TCanvasBitmap> ThePreviewBitmap2;
    std::unique_ptr<TCanvasBitmap> FConversionBitmapOrg;
    int32_t FErode = 0;
    TDoubleRect FCountoursBoundingRectangle;
    TBitmapPositionType FBitmapPositionType = TBitmapPositionType::bptImage;
    TBitmapPositionOrigin FBitmapPositionOrigin = TBitmapPositionOrigin::bpoLeftTop;
    TPoint FGlyphPosition;
    double FMultiplier = 0;
    int32_t FSmoothFilter = 0;
    bool FPixelTrace = false;
    int32_t FMaximumPointsInCountour = 100000;
    int32_t fSourceWidth = 0;
    int32_t fSourceHeight = 0;
    double fResize = 1.0;
    // Init could not prepare the grid (a picture too large for memory); the work reports it.
    bool fInitFailed = false;
};

// The picture drawn into a bitmap of aWidth x aHeight pixels over its whole rectangle: bilinear along an
// axis that grows (or keeps its size), the average of the covered source area along one that shrinks.
// Premultiplied pixels in and out.
void ScaleBitmapSmooth(const TCanvasBitmap& aSource, TCanvasBitmap& aTarget, int32_t aWidth, int32_t aHeight);

} // namespace qm
