#pragma once
// The snap sources of the glyph edit controller: each offers candidates to the controller's drag data
// (drag_data.h) from the project's guidelines, the grid, the outline's points and the edges of a moved
// selection, and the fixed combinations the mouse gestures run. The controller owns one TGlyphSnapper
// and fills its context (view, project settings, active layer) before a gesture snaps.

#include "fontdata/kinds/view_states.h"
#include "fontdata/records/font_data_types.h"
#include "rtl/lists.h"

#include <memory>

namespace qm {

class TContour;
class TDragData;
class TGridSettings;
class TGuideline;
class TGuideLineSettings;
class TOutlineBase;
class TPointSelection;
class TTrueTypePoint;

// What the snap sources read of the controller, its window and its project. Pointers are not owned;
// a null settings object counts as hidden, a null outline as an empty one.
struct TGlyphSnapContext {
    // The window's actual zoom factor: pixels per font unit.
    double Zoom = 1;
    // The window's pixels per inch, to which the grid's pixel minimum is scaled from 96.
    int32_t PixelsPerInch = 96;
    // The window's client area in font units: Left/Right the x of its left and right edges, Top the
    // smaller y (the bottom edge), Bottom the larger y (the top edge).
    TDoubleRect VisibleUnits;
    // The window's centre pixel in font units.
    TCoordinatePoint CenterUnits;
    TGlyphMode GlyphMode = TGlyphMode::GM_None;

    TGridSettings* Grid = nullptr;
    TGuideLineSettings* GuideLines = nullptr;
    // The project's point and mask switches.
    bool ElementsSnapTo = false;
    bool MaskVisible = false;
    bool MaskSnapTo = false;

    // The active layer's outline and point selection (the selection may be null), whether the layer is
    // a master, its mask outline (null without one) and the italic angle at its location in degrees.
    TOutlineBase* Outline = nullptr;
    TPointSelection* Selection = nullptr;
    bool IsMaster = false;
    TOutlineBase* Mask = nullptr;
    double ItalicAngle = 0;
};

class TGlyphSnapper {
public:
    // aDragData is the controller's drag data, not owned.
    explicit TGlyphSnapper(TDragData* aDragData);
    ~TGlyphSnapper();
    TGlyphSnapper(const TGlyphSnapper&) = delete;
    TGlyphSnapper& operator=(const TGlyphSnapper&) = delete;

    TDragData* DragData() const { return fDragData; }
    TGlyphSnapContext& Context() { return fContext; }
    const TGlyphSnapContext& Context() const { return fContext; }
    void SetContext(const TGlyphSnapContext& aContext) { fContext = aContext; }

    // The combinations the gestures run, each after MoveTo has set the new end.
    // Guidelines, points, grid, then the end point; also the snap of points being moved.
    void SnapAll();
    // MoveTo aPointUnits, SnapAll, and the start becomes the snapped end. The controller converts the
    // mouse pixel and refreshes the window.
    void SnapStartPoint(const TCoordinatePoint& aPointUnits);
    // Contours and components being moved; aSelectionBox is their bounding box before the move.
    void SnapMovedElements(const TDoubleRect& aSelectionBox);
    void SnapMovedAnchors();
    // A horizontal or vertical guideline being created or moved: the end is rounded first.
    void SnapMovedGuideline();

    // The single sources.
    void SnapToGuideline(const TGuideline& aGuideline, TTrueTypePoint* aSourcePoint, bool aOneDirection);
    void SnapToGuidelines();
    void SnapToGrid();
    // The grid lines about the visible area; the lists are emptied first.
    void BuildGridLines(TObjectList<TGuideline>& aHorizontal, TObjectList<TGuideline>& aVertical,
                        TObjectList<TGuideline>& aDiagonal) const;
    void SnapToContourPoints(TContour& aContour, int32_t aElementIndex, const TPointSelection* aSelection);
    void SnapToPoints();
    void SnapGuidelineToPoints();
    void SnapRectToGuidelines(const TDoubleRect& aRect);
    void SnapRectToGrid(const TDoubleRect& aRect);
    void CalcEndPoint();

private:
    bool AltHeld() const;
    bool ShiftHeld() const;
    // The candidates that put an edge of aRect onto the horizontal line at aY (the vertical one at aX).
    void SnapRectToHorizontal(const TDoubleRect& aRect, const TGuideline& aGuideline, double aY);
    void SnapRectToVertical(const TDoubleRect& aRect, const TGuideline& aGuideline, double aX);
    void SnapContoursToPoints(TOutlineBase& aOutline, const TPointSelection* aSelection);

    TDragData* fDragData;
    TGlyphSnapContext fContext;
};

} // namespace qm
