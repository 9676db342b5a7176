#pragma once
// Flattened polygons of quadratic contours in a device coordinate system (TPolyPolyGon): every contour
// becomes a run of integer points, the runs kept in one point array with a second array of run lengths
// (the layout of a multi-polygon drawing call). Curves are flattened by adaptive subdivision until the
// pieces are short or straight at the target scale. A second mode computes the bounding rectangle of
// a flattened contour without storing points.
//
// Contours are read with the quadratic on-curve rule (two consecutive controls imply an on-curve point
// at their middle). Device points saturate at the 32-bit range instead of wrapping; NaN and infinite
// contour coordinates raise EArgumentException before anything is added.

#include "fontdata/records/font_data_types.h"
#include "rtl/geometry_types.h"

#include <cstdint>
#include <vector>

namespace qm {

class TContour;

class TPolyPolyGon {
public:
    // Every field 0 except MinScale = 1.0; Scale, xscale and yscale must be set before use.
    TPolyPolyGon();
    ~TPolyPolyGon();
    TPolyPolyGon(const TPolyPolyGon&) = delete;
    TPolyPolyGon& operator=(const TPolyPolyGon&) = delete;

    // Both counts 0, both arrays emptied, buffer size 0.
    void Clear();
    // Appends the contour as one run (nothing below 2 points; a run of fewer than 2 points is taken
    // back). aScale is the subdivision scale of its curves, raised to MinScale when smaller: a piece is
    // subdivided while aScale times its device chord exceeds 1 and its ends turn by 0.003 radians or more.
    void AddOutlines(const TContour& TheContour, double aScale);
    // Appends a copy of the very first stored point and counts it in the last run; nothing when no
    // points are stored.
    void CloseOutline();
    // The bounds of the flattened contour in contour orientation (Top holds the smaller y), mapped
    // exactly (sets CalculateExactBounding); (0, 0, 0, 0) for an empty contour.
    TDoubleRect CalculateBoundingRect(const TContour& TheContour);

    bool CalculateExactBounding = false;
    bool StartCalculateBoundingRect = false;
    int32_t FBufferSize = 0;
    int32_t NumberOfPoints = 0;
    int32_t NumberOfContours = 0;
    int32_t tmpNumberOfPoints = 0;
    TCoordinatePoint PreviousPoint;
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
    double MinScale = 1.0;
    // FBufferSize entries, of which the first NumberOfPoints are used.
    std::vector<TPoint> PolysArray;
    std::vector<int32_t> PolyCountsArray;
    TPoint Origin;
    double Scale = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    double xscale = 0;
    double yscale = 0;
    // Both non-zero swap the axes before the axis scales.
    double scale01 = 0;
    double scale10 = 0;
    // Kept for the caller; not read here.
    TRect DestRect;

    // A contour point in device coordinates, unrounded: (x, y) rounded first unless
    // CalculateExactBounding, axes swapped, scaled, offset, then Origin + Scale * (x, -y).
    TCoordinatePoint Map(const TCoordinatePoint& p) const;

private:
    struct TFlattenCurve;

    void AddDevicePoint(const TCoordinatePoint& aDevicePoint);
    void UpdateBounds(const TCoordinatePoint& aDevicePoint);
    void EmitDevicePoint(const TCoordinatePoint& aDevicePoint);
    void LineTo(const TCoordinatePoint& p);
    void CurveTo(const TCoordinatePoint& q, const TCoordinatePoint& e, double s);
    void Subdivide(const TFlattenCurve& aCurve, const TCoordinatePoint& L, const TCoordinatePoint& R,
                   double t, double dt);
    void WalkContour(const TContour& TheContour, double s);

    bool fBoundsMode = false;
};

// The smallest distance between a vertex of this contour's flattened polygon and one of TheContour's
// (both flattened at scale 1 with the subdivision scale 0.1); -1 unless each gives exactly one polygon.
// Raises EArgumentException for NaN or infinite coordinates.
double DistanceBetweenContours(const TContour& aContour, const TContour& TheContour);

} // namespace qm
