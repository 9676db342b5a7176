#pragma once
// The drag data of a glyph window: where a drag started and where it is now, in font units, the
// modifier keys, the whole-unit displacement edits are committed with, and the best snap candidate of
// each kind offered for the current mouse position. The snap sources (glyph_snap.h) offer candidates;
// CalculateBestEndPoint decides the snapped end; the painter draws the preview and hints from here.

#include "fontdata/records/font_data_types.h"
#include "fontdata/records/line_double.h"
#include "foundation/base_object.h"
#include "platform/shell_services.h"
#include "rtl/lists.h"

#include <memory>

namespace qm {

class TGuideline;
class TTrueTypePoint;

// seLineSegment is declared and never produced.
enum class TSnapElement : uint8_t { seUnkown, seLine, seLineSegment, sePoint };

// What a candidate was taken from.
class TSnapSource : public TObjectEx {
    QM_CLASS(TSnapSource, TObjectEx)
public:
    TSnapElement fSnapElement = TSnapElement::seUnkown;
    // The line's first point, or the element point of a point snap.
    TCoordinatePoint fPoint1;
    TCoordinatePoint fPoint2;
    // The outline point whose alignment line produced the candidate, or nullptr; not owned.
    TTrueTypePoint* fTTPoint = nullptr;
};

// References to the sources of the applied candidates; the list owns none of them.
using TSnapSources = TList<TSnapSource*>;

// The best candidate of one kind.
class TSnapDataBase : public TObjectEx {
    QM_CLASS(TSnapDataBase, TObjectEx)
public:
    TSnapDataBase();
    ~TSnapDataBase() override;
    TSnapDataBase(const TSnapDataBase&) = delete;
    TSnapDataBase& operator=(const TSnapDataBase&) = delete;

    void Clear() { fAvailable = false; }

    bool Available() const { return fAvailable; }
    const TCoordinatePoint& PointUnits() const { return fPointUnits; }
    // In pixels.
    double Dist() const { return fDist; }
    // In font units; breaks ties of Dist.
    double DistSecondary() const { return fDistSecondary; }
    TSnapSource* SnapSource() const { return fSnapSource.get(); }

protected:
    // True when a candidate at (aDist, aDistSecondary) replaces the stored one: none is stored, or
    // aDist is smaller, or equal within the coarse tolerance with a smaller secondary distance.
    bool IsBetter(double aDist, double aDistSecondary) const;
    void SetSnap(const TCoordinatePoint& aPointUnits, double aDist, double aDistSecondary);

    bool fAvailable = false;
    TCoordinatePoint fPointUnits;
    double fDist = 0;
    double fDistSecondary = 0;
    std::unique_ptr<TSnapSource> fSnapSource;
};

// The best line candidate of one direction.
class TSnapData : public TSnapDataBase {
    QM_CLASS(TSnapData, TSnapDataBase)
public:
    void TrySnapLine(const TCoordinatePoint& aSnapPoint, double aDist, double aDistSecondary,
                     const TCoordinatePoint& aLinePoint1, const TCoordinatePoint& aLinePoint2,
                     TTrueTypePoint* aSourcePoint);
};

// The best point candidate.
class TSnapDataPoint : public TSnapDataBase {
    QM_CLASS(TSnapDataPoint, TSnapDataBase)
public:
    void TrySnapPoint(const TCoordinatePoint& aSnapPoint, double aDist, double aDistSecondary,
                      const TCoordinatePoint& aElementPoint);
};

// One per glyph edit controller.
class TDragData : public TObjectEx {
    QM_CLASS(TDragData, TObjectEx)
public:
    TDragData();
    ~TDragData() override;
    TDragData(const TDragData&) = delete;
    TDragData& operator=(const TDragData&) = delete;

    // start := end := aPointUnits, then ResetAll.
    void StartFrom(const TCoordinatePoint& aPointUnits);
    // Moves the start onto a snapped position (the exact place of a grabbed anchor, say).
    void SnapStart(const TCoordinatePoint& aPointUnits);
    // The dragged outline point (not owned); the start becomes its coordinate.
    void SnapSelectedPoint(TTrueTypePoint* aSelectedPoint);
    void UpdateShift(TShiftState aShift) { fShift = aShift; }
    // A new end; the slant follows Ctrl, every candidate and source is dropped.
    void MoveTo(const TCoordinatePoint& aPointUnits);
    // The snap radius in pixels; drops the candidates.
    void InitSnapDistance(double aSnapDistance);
    void ResetAll();

    // aSnapDistance in pixels; a candidate farther than the radius is ignored.
    void SnapPoint(const TCoordinatePoint& aSnapPoint, double aSnapDistance,
                   const TCoordinatePoint& aElementPoint);
    // aLine the line's two points; aSourcePoint an outline point or nullptr. Ignored once a point
    // candidate is available.
    void SnapLine(const TCoordinatePoint& aSnapPoint, double aSnapDistance, const TLineDouble& aLine,
                  TTrueTypePoint* aSourcePoint);
    // Applies the best candidates to the end and computes DiffUnits; aOneDirection constrains the drag
    // to the axis of its larger displacement.
    void CalculateBestEndPoint(bool aOneDirection);

    void SetGuidelinePos(const TCoordinatePoint& aPointUnits) { fGuidelinePos = aPointUnits; }
    void SetMovingGuideline(TGuideline* aGuideline) { fGuideline = aGuideline; }

    const TCoordinatePoint& PointStartUnits() const { return fPointStartUnits; }
    const TCoordinatePoint& PointEndUnits() const { return fPointEndUnits; }
    TShiftState Shift() const { return fShift; }
    bool SlantActive() const { return fSlantActive; }
    double SlantWidth() const { return fSlantWidth; }
    // Round(end) - Round(start), ties to even: the displacement edits are committed with.
    TPoint DiffUnits() const { return fDiffUnits; }
    TSnapDataPoint* SnapDataPoint() const { return fSnapDataPoint.get(); }
    TSnapData* SnapHorizontal() const { return fSnapHorizontal.get(); }
    TSnapData* SnapVertical() const { return fSnapVertical.get(); }
    TSnapData* SnapDiagonal() const { return fSnapDiagonal.get(); }
    // The sources of the applied candidates, from CalculateBestEndPoint to the next MoveTo.
    const TSnapSources& SnapSources() const { return fSnapSources; }
    double SnapDistance() const { return fSnapDistance; }
    TTrueTypePoint* SelectedPoint() const { return fSelectedPoint; }
    const TCoordinatePoint& GuidelinePos() const { return fGuidelinePos; }
    TGuideline* Guideline() const { return fGuideline; }

    double WidthUnits() const;
    double HeightUnits() const;
    // The drag's length in units (the name is spelled so).
    double LenghtUnits() const;
    // Start to end, both rounded, counter-clockwise from +x in [0, 360); 0 for a zero-length drag.
    double AngleDegrees() const;
    // GuidelinePos to the end, both rounded: right 0, up 90, down -90, left -180.
    double GuidelineAngle() const;

private:
    void ClearSnaps();
    // The available one with the smaller Dist, aSecond on equal distances; nullptr when neither is.
    static TSnapData* BestSnap(TSnapData* aFirst, TSnapData* aSecond);
    void ConstrainToAxis();

    TCoordinatePoint fPointStartUnits;
    TCoordinatePoint fPointEndUnits;
    TShiftState fShift;
    bool fSlantActive = false;
    double fSlantWidth = 0;
    TPoint fDiffUnits;
    std::unique_ptr<TSnapDataPoint> fSnapDataPoint;
    std::unique_ptr<TSnapData> fSnapHorizontal;
    std::unique_ptr<TSnapData> fSnapVertical;
    std::unique_ptr<TSnapData> fSnapDiagonal;
    TSnapSources fSnapSources;
    double fSnapDistance = 6;
    TTrueTypePoint* fSelectedPoint = nullptr;
    TCoordinatePoint fGuidelinePos;
    TGuideline* fGuideline = nullptr;
};

} // namespace qm
