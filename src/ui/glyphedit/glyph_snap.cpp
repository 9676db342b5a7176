/*
 * Gathers snap candidates for a drag in a glyph window and lets the drag data choose the end point
 * from them. The inputs come from fContext: zoom, grid and guideline settings, outline, mask,
 * selection and mode. The snapping methods hand each candidate to fDragData with its distance in
 * units times the zoom, so how near something counts depends on the screen, not on the design
 * size. CalcEndPoint settles the result, so each combination at the end of the file calls it last,
 * after its candidates are in. Guidelines, grid lines and outline points mostly pass through
 * SnapToGuideline, while a moved selection is matched by the edges of its box.
 */
#include "ui/glyphedit/glyph_snap.h"

#include "document/project_settings_records.h"
#include "fontdata/kinds/font_data_enums.h"
#include "geometry/outline_contours.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "ui/glyphedit/drag_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qm {

namespace {

// Both modes count as one, so Shift is treated alike in SnapToGrid and CalcEndPoint whichever of
// the two is set.
bool IsNewObjectMode(TGlyphMode aMode) {
    return aMode == TGlyphMode::GM_NewObjectStart || aMode == TGlyphMode::GM_NewObjectStarted;
}

// SnapToPoints asks this to let the knife snap to points even when ElementsSnapTo is off.
bool IsKnifeMode(TGlyphMode aMode) {
    return aMode == TGlyphMode::GM_KnifeStart || aMode == TGlyphMode::GM_KnifeStarted;
}

// Missing settings mean no snapping, and a hidden grid does not attract even if its snap option is
// on.
bool GridSnaps(const TGridSettings* aGrid) {
    return aGrid != nullptr && aGrid->Visible() && aGrid->SnapToGrid();
}

// As with the grid, guidelines attract only while they are shown.
bool GuidelinesSnap(const TGuideLineSettings* aGuideLines) {
    return aGuideLines != nullptr && aGuideLines->ShowGuideLines() && aGuideLines->SnapGuideLines();
}

// A grid line's position as a guideline stores it; false beyond the 32 bits of a guideline.
bool GridPosition(int64_t aValue, int32_t& aPosition) {
    // The range is tested before the cast, which would otherwise turn a far value into an
    // unrelated position. On false aPosition keeps its old value; the loops of BuildGridLines end
    // on that result.
    if (aValue < std::numeric_limits<int32_t>::min() || aValue > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    aPosition = static_cast<int32_t>(aValue);
    return true;
}

// The grid's spacing in units at the window's zoom: doubled from the stored minimum while 100 spacings
// measure fewer pixels than 100 times the pixel minimum. Both minimums count as at least 1, so that the
// doubling ends and a far zoomed-out window gets a bounded number of lines.
int64_t GridSpacing(const TGridSettings& aGrid, double aZoom, int32_t aPixelsPerInch) {
    int64_t spacing = std::max<int64_t>(1, aGrid.MinGridUnits());
    // The pixel minimum is given for 96 pixels per inch and scaled to the window: 8 becomes 12 at
    // 144.
    const int32_t minPixel = std::max(1, MulDivRounded(aGrid.MinGridPixel(), aPixelsPerInch, 96));
    // The cap stops the doubling for a minute zoom. At 2^40 the product 100 * spacing is about
    // 1.1e14, far inside 64 bits, and the spacing is already wider than any guideline position.
    constexpr int64_t kLargestSpacing = int64_t{1} << 40;
    // With a minimum of 10 units and 8 pixels at zoom 0.1, the products 100, 200 and 400 are below
    // 800, so the spacing goes 10, 20, 40, 80 and stops there, where 80 units measure exactly 8
    // pixels.
    while (static_cast<double>(100 * spacing) * aZoom < 100.0 * minPixel && spacing < kLargestSpacing) {
        spacing *= 2;
    }
    return spacing;
}

// A guideline whose two points coincide has no direction to snap along.
bool HasDirection(const TLineDouble& aLine) {
    return !TCoordinatePoint::IsEqual(aLine.Point1, aLine.Point2);
}

} // namespace

// The pointer is used without a null test throughout, so it must be valid for as long as the
// snapper is used.
TGlyphSnapper::TGlyphSnapper(TDragData* aDragData) : fDragData(aDragData) {}

TGlyphSnapper::~TGlyphSnapper() = default;

// The key state is read from the drag data at each call, so it must be up to date there before
// snapping starts.
bool TGlyphSnapper::AltHeld() const {
    return fDragData->Shift().Contains(TShiftStateItem::ssAlt);
}

bool TGlyphSnapper::ShiftHeld() const {
    return fDragData->Shift().Contains(TShiftStateItem::ssShift);
}

// ---------------------------------------------------------------------------------------------------
// Guidelines

void TGlyphSnapper::SnapToGuideline(const TGuideline& aGuideline, TTrueTypePoint* aSourcePoint,
                                    bool aOneDirection) {
    const TLineDouble line = aGuideline.GetLine();
    if (!HasDirection(line)) {
        return;
    }
    const TCoordinatePoint& start = fDragData->PointStartUnits();
    const TCoordinatePoint& end = fDragData->PointEndUnits();
    const double zoom = fContext.Zoom;
    // Without the constraint one candidate is enough: the point of the guideline nearest to the
    // end.
    if (!aOneDirection) {
        const TCoordinatePoint nearest = aGuideline.NearestPointOnGuideline(end);
        fDragData->SnapLine(nearest, zoom * TCoordinatePoint::DistanceTo(end, nearest), line, aSourcePoint);
        return;
    }
    // The drag is constrained to an axis: the crossings with the horizontal and the vertical line
    // through the start. Each is taken through a second point one unit along the axis, so that the line
    // never collapses into a point.
    TCoordinatePoint cross;
    // The candidate takes Y from the start itself, so it stays exactly on the axis, while the
    // distance is measured from the free end. With start (100, 100), end (180, 110) and a
    // guideline at x = 200, the crossing is (200, 100), about 22.4 units away. When no crossing is
    // reported, this axis offers nothing.
    if (aGuideline.CalcCrossPoint(LineDouble(start.X, start.Y, start.X + 1, start.Y), cross)) {
        fDragData->SnapLine({cross.X, start.Y}, zoom * TCoordinatePoint::DistanceTo(end, cross), line,
                            aSourcePoint);
    }
    // The same for the vertical axis. A diagonal guideline can give a candidate on both axes, and
    // both are offered.
    if (aGuideline.CalcCrossPoint(LineDouble(start.X, start.Y, start.X, start.Y + 1), cross)) {
        fDragData->SnapLine({start.X, cross.Y}, zoom * TCoordinatePoint::DistanceTo(end, cross), line,
                            aSourcePoint);
    }
}

void TGlyphSnapper::SnapToGuidelines() {
    const TGuideLineSettings* settings = fContext.GuideLines;
    if (AltHeld() || !GuidelinesSnap(settings)) {
        return;
    }
    const bool oneDirection = ShiftHeld();
    const TGuidelinesHorizontal& horizontal = *settings->GuidelinesHorizontal();
    for (int32_t i = 0; i < horizontal.Count(); ++i) {
        // The null source says that no outline point lies behind this line, unlike the alignment
        // lines made in SnapToContourPoints.
        SnapToGuideline(*horizontal.Get(i), nullptr, oneDirection);
    }
    const TGuidelinesVertical& vertical = *settings->GuidelinesVertical();
    for (int32_t i = 0; i < vertical.Count(); ++i) {
        SnapToGuideline(*vertical.Get(i), nullptr, oneDirection);
    }
    const TGuidelinesDiagonal& diagonal = *settings->GuidelinesDiagonal();
    for (int32_t i = 0; i < diagonal.Count(); ++i) {
        SnapToGuideline(*diagonal.Get(i), nullptr, oneDirection);
    }
}

// ---------------------------------------------------------------------------------------------------
// Grid

void TGlyphSnapper::BuildGridLines(TObjectList<TGuideline>& aHorizontal, TObjectList<TGuideline>& aVertical,
                                   TObjectList<TGuideline>& aDiagonal) const {
    // The lists are emptied before any test, so each early return below leaves them empty instead
    // of holding lines of an earlier call.
    aHorizontal.Clear();
    aVertical.Clear();
    aDiagonal.Clear();
    const double zoom = fContext.Zoom;
    // A zoom that is zero, negative or not a number gives no usable pixel distance, so no lines
    // are built.
    if (fContext.Grid == nullptr || !std::isfinite(zoom) || zoom <= 0) {
        return;
    }
    const int64_t spacing = GridSpacing(*fContext.Grid, zoom, fContext.PixelsPerInch);
    const TDoubleRect& visible = fContext.VisibleUnits;
    const TCoordinatePoint center = fContext.CenterUnits;
    // The limit of 1e9 keeps the rounded centre within 32 bits and the sums below far from
    // overflow; NaN and infinity are refused before rounding.
    if (!std::isfinite(center.X) || !std::isfinite(center.Y) || std::abs(center.X) > 1e9 ||
        std::abs(center.Y) > 1e9) {
        return;
    }
    // Integer division drops the remainder towards zero, so lines fall on multiples of the spacing
    // and do not shift as the view scrolls. With spacing 80 a centre of 333 gives 320, and -50
    // gives 0.
    const int64_t firstX = spacing * (static_cast<int64_t>(RoundToInt(center.X)) / spacing);
    const int64_t firstY = spacing * (static_cast<int64_t>(RoundToInt(center.Y)) / spacing);

    // Upwards from the first line until one lies past the top edge, then downwards from one spacing
    // below it until one lies past the bottom edge; the first line outside is still added.
    int32_t position = 0;
    // Y grows upwards in units, so visible.Bottom holds the larger value. From 240 with spacing 80
    // and Bottom at 700, the lines run 320, 400 and so on to 640, then 720 is added and ends the
    // loop.
    for (int64_t y = firstY; GridPosition(y, position); y += spacing) {
        auto line = std::make_unique<TGuidelineHorizontal>(nullptr);
        line->SetYValue(position);
        aHorizontal.Add(std::move(line));
        if (y > visible.Bottom) {
            break;
        }
    }
    // Starting one spacing lower avoids adding the first line twice.
    for (int64_t y = firstY - spacing; GridPosition(y, position); y -= spacing) {
        auto line = std::make_unique<TGuidelineHorizontal>(nullptr);
        line->SetYValue(position);
        aHorizontal.Add(std::move(line));
        if (y < visible.Top) {
            break;
        }
    }

    // The italic angle is measured from the vertical and the line's angle from the horizontal,
    // hence the 90 degrees: -12 becomes 78, which leans to the right.
    const double angle = fContext.ItalicAngle + 90;
    const double radians = angle * std::numbers::pi / 180.0;
    // The horizontal shift of a slanted line per unit of height.
    const double shiftPerUnit = std::cos(radians) / std::sin(radians);
    // The cotangent is unusable for a line that lies flat, and the grid then falls back to upright
    // lines.
    const bool slanted = fContext.Grid->Slanted() && std::isfinite(shiftPerUnit);
    if (!slanted) {
        for (int64_t x = firstX; GridPosition(x, position); x += spacing) {
            auto line = std::make_unique<TGuidelineVertical>(nullptr);
            line->SetXValue(position);
            aVertical.Add(std::move(line));
            if (x > visible.Right) {
                break;
            }
        }
        for (int64_t x = firstX - spacing; GridPosition(x, position); x -= spacing) {
            auto line = std::make_unique<TGuidelineVertical>(nullptr);
            line->SetXValue(position);
            aVertical.Add(std::move(line));
            if (x < visible.Left) {
                break;
            }
        }
        // Either aVertical or aDiagonal is filled, not both, so callers can walk all three lists
        // without snapping to two kinds of upright line.
        return;
    }
    // A slanted line through (x, 0): the x of its visible segment's ends at the bottom and top edges.
    auto addSlanted = [&](int64_t x, int32_t at) {
        // The line is added before its extent is returned, so the first one outside the view is
        // kept here too. At 78 degrees the shift is about 0.213 per unit: for x = 100 and a view
        // from -200 to 800 the ends lie near 57 and 270.
        auto line = std::make_unique<TGuidelineDiagonal>(nullptr, TGuideType::gtDiagonalAngle);
        line->SetPoint1(TPoint{at, 0});
        line->SetAngle(angle);
        aDiagonal.Add(std::move(line));
        const double low = static_cast<double>(x) + visible.Top * shiftPerUnit;
        const double high = static_cast<double>(x) + visible.Bottom * shiftPerUnit;
        return std::pair{std::min(low, high), std::max(low, high)};
    };
    // Going right, a line is out of view only when its leftmost end is past the right edge;
    // testing x alone would stop too early for lines that lean back into the view.
    for (int64_t x = firstX; GridPosition(x, position); x += spacing) {
        if (addSlanted(x, position).first > visible.Right) {
            break;
        }
    }
    // Going left, the rightmost end decides for the same reason.
    for (int64_t x = firstX - spacing; GridPosition(x, position); x -= spacing) {
        if (addSlanted(x, position).second < visible.Left) {
            break;
        }
    }
}

void TGlyphSnapper::SnapToGrid() {
    if (AltHeld() || !GridSnaps(fContext.Grid)) {
        return;
    }
    // In the new-object modes Shift does not tie the drag to an axis, so grid lines are taken by
    // their nearest points. CalcEndPoint uses the same condition, and the two must agree.
    const bool oneDirection = ShiftHeld() && !IsNewObjectMode(fContext.GlyphMode);
    // These lines are destroyed on return, before CalcEndPoint runs, so no pointer to them may be
    // kept.
    TObjectList<TGuideline> horizontal;
    TObjectList<TGuideline> vertical;
    TObjectList<TGuideline> diagonal;
    BuildGridLines(horizontal, vertical, diagonal);
    for (const TObjectList<TGuideline>* lines : {&horizontal, &vertical, &diagonal}) {
        for (int32_t i = 0; i < lines->Count(); ++i) {
            SnapToGuideline(*lines->Items(i), nullptr, oneDirection);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Outline points

void TGlyphSnapper::SnapToContourPoints(TContour& aContour, int32_t aElementIndex,
                                        const TPointSelection* aSelection) {
    if (AltHeld()) {
        return;
    }
    const TCoordinatePoint& end = fDragData->PointEndUnits();
    const double zoom = fContext.Zoom;
    const bool oneDirection = ShiftHeld();
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        TTrueTypePoint* point = aContour.Items(i);
        const TCoordinatePoint& at = point->Coordinate;
        // aElementIndex is the element's index in the outline that aSelection belongs to. A null
        // selection makes every point count as unselected.
        const bool selected = aSelection != nullptr && aSelection->PointSelectionExists(aElementIndex, i);
        // The dragged point itself may snap back onto the place it had before the drag.
        if (!selected || point == fDragData->SelectedPoint()) {
            // The larger of the two axis distances makes the catch area a square: 3 units across
            // and 4 up count as 4, not 5.
            const double chessboard = std::max(std::abs(end.X - at.X), std::abs(end.Y - at.Y));
            fDragData->SnapPoint(at, zoom * chessboard, at);
        }
        // Selected points are left out, including the dragged one, which may return to its old
        // place but does not align with its own old axes.
        if (!selected && point->OnCurve) {
            // The end aligns with the other on-curve points.
            TGuidelineVertical vertical(nullptr);
            // A guideline holds whole units, so a point at x = 10.4 offers the line x = 10, while
            // the direct point candidate above keeps 10.4.
            vertical.SetXValue(RoundToInt(at.X));
            SnapToGuideline(vertical, point, oneDirection);
            TGuidelineHorizontal horizontal(nullptr);
            horizontal.SetYValue(RoundToInt(at.Y));
            SnapToGuideline(horizontal, point, oneDirection);
        }
    }
}

void TGlyphSnapper::SnapContoursToPoints(TOutlineBase& aOutline, const TPointSelection* aSelection) {
    const TOutlineElements& elements = aOutline.Elements();
    for (int32_t i = 0; i < elements.Count(); ++i) {
        TOutlinePath* path = nullptr;
        // Elements that are not paths have no contour here and are passed over, but i still counts
        // them, so it matches the indices in the selection.
        if (elements.ElementAsPath(i, path)) {
            SnapToContourPoints(path->Contour(), i, aSelection);
        }
    }
}

void TGlyphSnapper::SnapToPoints() {
    // This gate also covers the mask: with ElementsSnapTo off and no knife in use, MaskSnapTo has
    // no effect.
    if (!fContext.ElementsSnapTo && !IsKnifeMode(fContext.GlyphMode)) {
        return;
    }
    if (fContext.Outline != nullptr) {
        SnapContoursToPoints(*fContext.Outline, fContext.Selection);
    }
    if (fContext.IsMaster && fContext.MaskVisible && fContext.MaskSnapTo && fContext.Mask != nullptr &&
        fContext.Mask->GlyphType() == TGlyphType::gtSimple) {
        // The selection's indices refer to the edited outline, so the mask is passed none and all
        // its points are eligible.
        SnapContoursToPoints(*fContext.Mask, nullptr);
    }
}

void TGlyphSnapper::SnapGuidelineToPoints() {
    const TGlyphMode mode = fContext.GlyphMode;
    const bool horizontal = mode == TGlyphMode::GM_GuidelineHorizontalStarted ||
                            mode == TGlyphMode::GM_MoveGuidelineHorizontalStarted;
    const bool vertical = mode == TGlyphMode::GM_GuidelineVerticalStarted ||
                          mode == TGlyphMode::GM_MoveGuidelineVerticalStarted;
    // For a guideline of another kind, or with no outline, no candidate is offered.
    if ((!horizontal && !vertical) || fContext.Outline == nullptr) {
        return;
    }
    const TCoordinatePoint& end = fDragData->PointEndUnits();
    const double zoom = fContext.Zoom;
    const TOutlineElements& elements = fContext.Outline->Elements();
    for (int32_t e = 0; e < elements.Count(); ++e) {
        TOutlinePath* path = nullptr;
        if (!elements.ElementAsPath(e, path)) {
            continue;
        }
        const TContour& contour = path->Contour();
        for (int32_t i = 0; i < contour.Count(); ++i) {
            const TTrueTypePoint* point = contour.Items(i);
            if (!point->OnCurve) {
                continue;
            }
            const TCoordinatePoint& at = point->Coordinate;
            // Only the distance across the guideline counts, however far along it the point lies.
            // The coordinate is rounded because the guideline will hold whole units: a horizontal
            // guideline at 695 is 5 units from a point at y = 699.6.
            const double distance =
                horizontal ? std::abs(end.Y - RoundToInt(at.Y)) : std::abs(end.X - RoundToInt(at.X));
            fDragData->SnapPoint(at, zoom * distance, at);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Edges of a moved selection

void TGlyphSnapper::SnapRectToHorizontal(const TDoubleRect& aRect, const TGuideline& aGuideline, double aY) {
    const TCoordinatePoint& start = fDragData->PointStartUnits();
    const TCoordinatePoint& end = fDragData->PointEndUnits();
    const TLineDouble line = aGuideline.GetLine();
    for (const double edge : {aRect.Bottom, aRect.Top}) {
        // The box moves by end minus start, so this is the end Y that brings the edge onto the
        // guideline. With an edge at 700, the start at 650 and the guideline at 720, it is 670, a
        // move of 20. aRect must therefore be the box as it was when the drag began.
        const double y = aY - edge + start.Y;
        // X stays that of the current end, so a horizontal guideline does not hold back the
        // sideways movement.
        fDragData->SnapLine({end.X, y}, fContext.Zoom * std::abs(y - end.Y), line, nullptr);
    }
}

void TGlyphSnapper::SnapRectToVertical(const TDoubleRect& aRect, const TGuideline& aGuideline, double aX) {
    const TCoordinatePoint& start = fDragData->PointStartUnits();
    const TCoordinatePoint& end = fDragData->PointEndUnits();
    const TLineDouble line = aGuideline.GetLine();
    for (const double edge : {aRect.Left, aRect.Right}) {
        // The mirror of the horizontal case: the end X that puts this edge on the guideline, with
        // Y left free.
        const double x = aX - edge + start.X;
        fDragData->SnapLine({x, end.Y}, fContext.Zoom * std::abs(x - end.X), line, nullptr);
    }
}

void TGlyphSnapper::SnapRectToGuidelines(const TDoubleRect& aRect) {
    const TGuideLineSettings* settings = fContext.GuideLines;
    if (AltHeld() || !GuidelinesSnap(settings)) {
        return;
    }
    // Only horizontal and vertical guidelines are matched with the box; diagonal ones take no part
    // in moving a selection.
    const TGuidelinesHorizontal& horizontal = *settings->GuidelinesHorizontal();
    for (int32_t i = 0; i < horizontal.Count(); ++i) {
        SnapRectToHorizontal(aRect, *horizontal.Get(i), horizontal.Get(i)->YValue());
    }
    const TGuidelinesVertical& vertical = *settings->GuidelinesVertical();
    for (int32_t i = 0; i < vertical.Count(); ++i) {
        SnapRectToVertical(aRect, *vertical.Get(i), vertical.Get(i)->XValue());
    }
}

void TGlyphSnapper::SnapRectToGrid(const TDoubleRect& aRect) {
    if (AltHeld() || !GridSnaps(fContext.Grid)) {
        return;
    }
    TObjectList<TGuideline> horizontal;
    TObjectList<TGuideline> vertical;
    TObjectList<TGuideline> diagonal;
    BuildGridLines(horizontal, vertical, diagonal);
    for (int32_t i = 0; i < horizontal.Count(); ++i) {
        // The cast holds because BuildGridLines puts nothing but TGuidelineHorizontal into this
        // list; a change there must keep that.
        const auto& line = static_cast<const TGuidelineHorizontal&>(*horizontal.Items(i));
        SnapRectToHorizontal(aRect, line, line.YValue());
    }
    // With a slanted grid this list is empty, so the box then snaps to the grid by its top and
    // bottom edges only.
    for (int32_t i = 0; i < vertical.Count(); ++i) {
        const auto& line = static_cast<const TGuidelineVertical&>(*vertical.Items(i));
        SnapRectToVertical(aRect, line, line.XValue());
    }
}

// ---------------------------------------------------------------------------------------------------
// End point and combinations

void TGlyphSnapper::CalcEndPoint() {
    // In the new-rectangle and ellipse modes Shift makes the object square instead.
    fDragData->CalculateBestEndPoint(ShiftHeld() && !IsNewObjectMode(fContext.GlyphMode));
}

// The order of the three sources is followed by CalcEndPoint, which must stay last: a candidate
// offered after it could not affect this result.
void TGlyphSnapper::SnapAll() {
    SnapToGuidelines();
    SnapToPoints();
    SnapToGrid();
    CalcEndPoint();
}

// The start is snapped as if it were an end: the end goes to the given point, all sources are
// tried, and the end that results becomes the start. Whatever end the drag had before is
// overwritten.
void TGlyphSnapper::SnapStartPoint(const TCoordinatePoint& aPointUnits) {
    fDragData->MoveTo(aPointUnits);
    SnapAll();
    fDragData->SnapStart(fDragData->PointEndUnits());
}

// aSelectionBox is in units and not yet moved. Outline points are not tried here, only the box
// edges against guidelines and grid.
void TGlyphSnapper::SnapMovedElements(const TDoubleRect& aSelectionBox) {
    SnapRectToGuidelines(aSelectionBox);
    SnapRectToGrid(aSelectionBox);
    CalcEndPoint();
}

// Anchors snap by the pointer's end, not by a box, and outline points are left out.
void TGlyphSnapper::SnapMovedAnchors() {
    SnapToGuidelines();
    SnapToGrid();
    CalcEndPoint();
}

void TGlyphSnapper::SnapMovedGuideline() {
    // The end is made whole before the candidates are gathered, because their distances are
    // measured from it and a guideline can only rest on whole units.
    fDragData->MoveTo(fDragData->PointEndUnits().Round());
    SnapGuidelineToPoints();
    CalcEndPoint();
}

} // namespace qm
