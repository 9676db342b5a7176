// The glyph edit controller's mouse gestures and its paint hand-off: the glyph mode machine, the hit
// test of a press, the drag threshold, the commits of the releases and the previews painted while a
// drag lasts (on temporary copies, so the model never changes before the release).

#include "ui/glyphedit/controller_glyph.h"

#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_settings.h"
#include "document/project_settings_records.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "geometry/outline_contours.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "outline/selection_boxes.h"
#include "platform/timer.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "ui/glyphedit/drag_data.h"
#include "ui/glyphedit/free_draw_layer.h"
#include "ui/glyphedit/glyph_selection_helper.h"
#include "ui/glyphedit/glyph_snap.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <cmath>

namespace qm {

namespace {

using M = TGlyphMode;
using S = TShiftStateItem;
namespace gc = glyphcursor;

// These four values index kModes in HitBearing, and that method also treats values up to
// kLineRight as the upright lines when it picks a cursor. Keep the numbering and the order left,
// right, top, bottom together with that array. A renumbering would start the drag of the wrong
// line.
constexpr int32_t kLineLeft = 0;
constexpr int32_t kLineRight = 1;
constexpr int32_t kLineTop = 2;
constexpr int32_t kLineBottom = 3;

bool ShiftHeld(TShiftState aShift) {
    return aShift.Contains(S::ssShift);
}

// Ctrl and the macOS Command key count as the same modifier, so copying, forced point moves and
// the duplicate cursors answer to either key. Test Ctrl through this helper, because a direct
// check for ssCtrl would miss Command.
bool CtrlHeld(TShiftState aShift) {
    return aShift.Contains(S::ssCtrl) || aShift.Contains(S::ssCommand);
}

// Distance of aPoint from the infinite line through aFrom in direction aAngle (radians).
double DistanceToLine(const TCoordinatePoint& aPoint, const TCoordinatePoint& aFrom, double aAngle) {
    // The direction vector has length 1, so the cross product below is already a distance in units
    // and needs no division. For an upright line through (2, 0) the direction is (0, 1), and the
    // point (5, 7) gives |3 * 1 - 7 * 0| = 3.
    const double dx = std::cos(aAngle);
    const double dy = std::sin(aAngle);
    return std::fabs((aPoint.X - aFrom.X) * dy - (aPoint.Y - aFrom.Y) * dx);
}

} // namespace

// ---- the mode

bool TControllerGlyph::InNormalMode() const {
    switch (fGlyphMode) {
    case M::GM_None:
    case M::GM_HandStart:
    case M::GM_ZoomInStart:
    case M::GM_FreeDrawStart:
    case M::GM_FreehandStart:
    case M::GM_MeasureStart:
    case M::GM_KnifeStart:
    case M::GM_NewObjectStart:
    case M::GM_PaintBucket:
        return true;
    default:
        return false;
    }
}

// Mode changes made by the mouse handlers go through here, apart from CancelGesture, which writes
// the field itself. A switch to the mode already in force does nothing beyond resetting the idle
// counter, except for GM_None, where the repeated switch has a meaning of its own.
void TControllerGlyph::SetGlyphMode(TGlyphMode aMode) {
    const TGlyphMode old = fGlyphMode;
    if (aMode == M::GM_None && old == M::GM_None) {
        // A second switch to idle in a row (Escape in idle) clears the selection, once.
        if (ValidGlyph() && fNoneCount == 0) {
            // The counter stops a third and later switch to idle from clearing again. Sequence:
            // the first GM_None leaves a tool and resets the counter to 0, the second clears the
            // selection and sets 1, the third finds 1 and returns. A real mode change resets the
            // counter.
            fNoneCount = 1;
            if (TGlyphLayerNew* layer = ActiveLayer()) {
                InsideUpdate([&] { layer->Selection()->ClearSelections(); });
            }
        }
        return;
    }
    fNoneCount = 0;
    if (aMode != old) {
        InsideUpdate([&] {
            if (aMode == M::GM_PaintBucket && ActiveLayer() != nullptr) {
                ActiveLayer()->Selection()->ClearColorGlyphSelection();
            }
            // Leaving a guideline drag forgets which guideline was grabbed. The commits in
            // ReleaseLeft read these indices, so they have to run before they switch to GM_None.
            // The matching Start modes are not in this list, so after a plain click on a guideline
            // the indices survive, and DblClick relies on that.
            switch (old) {
            case M::GM_MoveGuidelineDiagonalStarted:
            case M::GM_MoveGuidelineDiagonalAngleStarted:
            case M::GM_GuidelineHorizontalStarted:
            case M::GM_MoveGuidelineHorizontalStarted:
            case M::GM_GuidelineVerticalStarted:
            case M::GM_MoveGuidelineVerticalStarted:
                TheHorizontalGuidelineIndex = -1;
                TheVerticalGuidelineIndex = -1;
                TheDiagonalGuidelineIndex = -1;
                break;
            default:
                break;
            }
            // The text tool's caret, the free-draw conversion and the text line belong to the tools and
            // the text line; they join here when those are built.
            fGlyphMode = aMode;
            if (aMode == M::GM_FreeDrawStart || aMode == M::GM_MeasureStart) {
                fControllerGlyphActions->RefreshGlyph();
            }
            // The callback comes after fGlyphMode has been written, so a listener that asks for
            // the current mode sees the new one. The previous mode is passed along because it can
            // no longer be read from the controller by then.
            fControllerGlyphActions->GlyphModeChanged(old, aMode);
        });
    }
    // PaintTheGlyph hands over fShowAll as false in the hand modes, so arming the hand can change
    // what is shown even though the glyph itself is untouched. That is why a repaint is requested
    // here.
    if (old == M::GM_HandStart || aMode == M::GM_HandStart || old == M::GM_UserDefinedContour) {
        fControllerGlyphActions->InvalidateCanvas();
    }
}

// Tells whether a press has turned into a drag, measured in canvas pixels between the press and
// the last recorded position. MouseMove must therefore store the new position before it asks. Once
// the mode has moved on to its Started form the threshold is not tested again, so dragging back
// near the press still counts as a drag.
bool TControllerGlyph::DragStarted(int32_t aKind) {
    const TPoint first = MouseMoveData.fPointFirst;
    const TPoint last = MouseMoveData.fPointLast;
    const double dx = last.X - first.X;
    const double dy = last.Y - first.Y;
    // A distance equal to the threshold already starts the drag. With fDragDist at 5, a move of 3
    // across and 4 down has length 5 and starts it, while 3 and 3 gives about 4.24 and stays a
    // click.
    if (std::sqrt(dx * dx + dy * dy) < fDragDist) {
        return false;
    }
    // The kinds differ in what they need from the glyph. Selecting and zooming need an active
    // layer but not an editable one, guidelines belong to the project and need no layer, and the
    // kinds that change the glyph need a layer that may be edited. A refused drag stays in its
    // Start mode, so its release is treated as a click.
    switch (aKind) {
    case 1: // rectangle selection, zoom rectangle
        return ActiveLayer() != nullptr;
    case 2: // guidelines
        return true;
    case 3: // metric lines
    case 4: // points, elements, segments, working points, pen handles, new objects
    case 5: // anchors
        return ActiveLayer() != nullptr && ActiveLayerEditable();
    default:
        return false;
    }
}

// ---- helpers

void TControllerGlyph::SetCursor(TCursor aCursor) {
    fControllerGlyphActions->SetCanvasCursor(aCursor, false);
}

// Empties the element, point and anchor selections but leaves the colour layer selection alone,
// which HitTestAtPress handles separately. Without an active layer it does nothing, and a layer
// without an anchor selection is accepted.
void TControllerGlyph::ClearAllSelections() {
    if (TGlyphLayerNew* layer = ActiveLayer()) {
        layer->Selection()->ClearElementSelection();
        layer->Selection()->ClearPointSelection();
        if (TAnchorSelection* anchors = layer->Selection()->AnchorSelection()) {
            anchors->Clear();
        }
    }
}

// The right and bottom edges are excluded: on a canvas 800 wide, X from 0 to 799 is inside and 800
// is outside. For a released guideline this test decides between moving it and removing it.
bool TControllerGlyph::PointInCanvas(int32_t X, int32_t Y) {
    return X >= 0 && Y >= 0 && X < fControllerGlyphActions->GetCanvasWidth() &&
           Y < fControllerGlyphActions->GetCanvasHeight();
}

// Switches temporarily to the hand, from idle alone, so an armed tool is not lost. The flag makes
// repeated calls harmless while the pan lasts. MouseDown uses the same path for the middle button,
// so the flag can be set without the space bar being down.
void TControllerGlyph::StartPanning() {
    if (fGlyphMode == M::GM_None && !KeyAlreadyDown_Spacebar) {
        KeyAlreadyDown_Spacebar = true;
        SetGlyphMode(M::GM_HandStart);
        SetCursor(gc::crHandPoint);
    }
}

void TControllerGlyph::EndPanning() {
    // The flag shows that StartPanning armed the hand. Without this test, a middle release would
    // also drop a tool that had been armed some other way, because the body switches to GM_None.
    if (KeyAlreadyDown_Spacebar) {
        KeyAlreadyDown_Spacebar = false;
        SetGlyphMode(M::GM_None);
        SetCursor(gc::crDefault);
        fControllerGlyphActions->RefreshCursor();
    }
}

TWorkingPoint TControllerGlyph::HitWorkingPoint(int32_t, int32_t) {
    return TWorkingPoint::wpNone;
}

// Besides choosing the actions this snaps the drag data, so callers must read DiffUnits after the
// call, not before. PreviewMovePoints and the release both go through here, which keeps the
// painted preview and the committed move on the same displacement and the same rules.
TPointActions TControllerGlyph::GetMovePointActions() {
    UpdateSnapContext();
    fSnapper->SnapAll();
    const TShiftState shift = fDragData->Shift();
    const bool ctrl = CtrlHeld(shift);
    // The combinations are tested before the single keys, since Ctrl alone would otherwise catch
    // them. Ctrl with Alt wins over Ctrl with Shift when the three keys are held together. Ctrl
    // alone returns an empty set, so the points move with no continuity action requested.
    if (ctrl && shift.Contains(S::ssAlt)) {
        return {TPointAction::paMoveForceC1};
    }
    if (ctrl && ShiftHeld(shift)) {
        return {TPointAction::paMoveForceG1};
    }
    if (ctrl) {
        return {};
    }
    if (shift.Contains(S::ssAlt)) {
        return {TPointAction::paKeepOnInLine};
    }
    return {TPointAction::paKeepG1, TPointAction::paKeepC1};
}

void TControllerGlyph::MovePoints(double dX, double dY, TPointActions aActions) {
    fSelection->GlyphMoveSelectedPoints(dX, dY, aActions);
}

// Guidelines are stored in the project, not in the glyph, so an edit is reported to the project
// settings and then to the open glyph forms. Call it after the guideline lists have been changed.
// Both the project and the font controller may be absent.
void TControllerGlyph::GuidelinesEdited() {
    if (TQuillmoorProject* project = fFontManager->Project()) {
        project->Settings().DoChange();
    }
    if (fControllerFontActions != nullptr) {
        fControllerFontActions->UpdateAllGlyphForms();
    }
}

// Applies fFreehandContour to whichever selection the current mode works on. The caller passes the
// selection, so the same code serves the release, with the layer's real selection, and the
// preview, with a copy. A null layer or selection is ignored.
void TControllerGlyph::SelectInPolygon(TGlyphLayerNew* aLayer, TGlyphLayerSelection* aSelection) {
    if (aLayer == nullptr || aSelection == nullptr) {
        return;
    }
    if (InColorEditMode()) {
        TElementSelection* colour = aSelection->ColorGlyphSelection();
        TElementSelection inside;
        if (colour != nullptr) {
            // In colour mode the old selection is emptied first, so the toggles below amount to a
            // replacement: what lies inside the contour becomes the selection.
            colour->Clear();
            aLayer->ColorGlyphInContour(*fFreehandContour, &inside);
            for (int32_t i = 0; i < inside.Count(); ++i) {
                colour->ToggleSelection(inside.Items(i));
            }
        }
    } else if (SelectionMode() == TElementSelectionMode::smElement) {
        TElementSelection inside;
        aLayer->Outline()->Elements().ElementsInContour(*fFreehandContour, &inside, false);
        // Toggling inverts what is enclosed and leaves the rest. If elements 1 and 2 are selected
        // and the contour encloses 2 and 3, the result is 1 and 3. Running this twice on the same
        // selection would undo it, so a preview needs a fresh copy for each paint.
        for (int32_t i = 0; i < inside.Count(); ++i) {
            aSelection->ElementSelection()->ToggleSelection(inside.Items(i));
        }
    } else if (SelectionMode() == TElementSelectionMode::smPoint) {
        TPointSelection inside;
        aLayer->Outline()->Elements().PointsInContour(*fFreehandContour, inside);
        for (int32_t i = 0; i < inside.Count(); ++i) {
            aSelection->PointSelection()->ToggleSelection(inside.Items(i).ElementIndex,
                                                          inside.Items(i).PointIndex);
        }
    }
}

// Turns the drag into a four-cornered contour and passes it on to SelectInPolygon. It overwrites
// fFreehandContour, the same object the lasso uses, so the two gestures cannot keep a shape there
// at the same time. The drag data must have been snapped by the caller beforehand.
void TControllerGlyph::SelectInRectangle(TGlyphLayerNew* aLayer, TGlyphLayerSelection* aSelection) {
    const TCoordinatePoint start = fDragData->PointStartUnits();
    const TCoordinatePoint end = fDragData->PointEndUnits();
    const double s = fDragData->SlantWidth();
    fFreehandContour->Clear();
    if (std::fabs(s) < 1e-4) {
        fFreehandContour->AddNewPointDouble(start.X, start.Y, true);
        fFreehandContour->AddNewPointDouble(end.X, start.Y, true);
        fFreehandContour->AddNewPointDouble(end.X, end.Y, true);
        fFreehandContour->AddNewPointDouble(start.X, end.Y, true);
    } else {
        // With a slant the band is a parallelogram whose horizontal edges are both s wide. With
        // the start at (0, 0), the end at (300, 200) and s = 260, the corners are (0, 0), (260,
        // 0), (300, 200) and (40, 200), so both sides lean by 40 over a height of 200.
        fFreehandContour->AddNewPointDouble(start.X, start.Y, true);
        fFreehandContour->AddNewPointDouble(start.X + s, start.Y, true);
        fFreehandContour->AddNewPointDouble(end.X, end.Y, true);
        fFreehandContour->AddNewPointDouble(end.X - s, end.Y, true);
    }
    SelectInPolygon(aLayer, aSelection);
}

// ---- hit tests of a press in GM_None

bool TControllerGlyph::HitAnchor(TShiftState aShift, int32_t X, int32_t Y) {
    TQuillmoorProject* project = fFontManager->Project();
    TGlyphLayerNew* layer = ActiveLayer();
    TGlyphAnchors* anchors = Font()->FeatureSet() != nullptr ? Font()->FeatureSet()->Anchors() : nullptr;
    if (project == nullptr || !project->Anchors()->Visible() || project->Anchors()->Locked() ||
        layer == nullptr || anchors == nullptr || layer->Selection()->AnchorSelection() == nullptr) {
        return false;
    }
    TAnchorSelection hits;
    if (!anchors->AnchorsInRectangle(layer, MarginRectUnits(X, Y), &hits) || hits.Count() == 0) {
        return false;
    }
    TAnchorSelection* selection = layer->Selection()->AnchorSelection();
    // Where anchors overlap, one that is already selected is preferred to the first in the list.
    // Otherwise a press on a selected group could pick an unselected neighbour and throw the group
    // away before the drag begins.
    const int32_t selected = hits.FindFirst(*selection);
    const TAnchorSelectionItem item = hits.Items(selected >= 0 ? selected : 0);
    if (const TOTGPOSAnchor* anchor = anchors->FindAnchor(fGlyphContainer, item.AnchorClassIndex, item.Mark,
                                                          item.ComponentIndex, layer->BaseLayer())) {
        // The drag is measured from the anchor's own coordinates and not from the pressed pixel. A
        // press 3 units beside an anchor would otherwise carry that offset into the snapping. If
        // no anchor is found, the start stays where the press was.
        fDragData->SnapStart({static_cast<double>(anchor->fXCoord), static_cast<double>(anchor->fYCoord)});
    }
    if (ShiftHeld(aShift)) {
        // GM_DUMMY starts no drag in MouseMove, and ReleaseLeft turns it back into idle. A Shift
        // press therefore changes the selection and nothing else, even if the mouse moves before
        // the release.
        SetGlyphMode(M::GM_DUMMY);
        selection->ToggleSelection(item.AnchorClassIndex, item.Mark, item.ComponentIndex);
    } else {
        SetGlyphMode(M::GM_MoveAnchorStart);
        // An anchor that was already selected leaves the selection as it is, so a drag can move
        // the whole group. A press on an unselected one replaces the selection with that anchor.
        if (selected < 0) {
            ClearAllSelections();
            selection->AddSelection(item.AnchorClassIndex, item.Mark, item.ComponentIndex);
        }
    }
    fControllerGlyphActions->RefreshGlyph();
    return true;
}

// Point counterpart of HitAnchor, used in point mode. It reads the layer without a null test, so
// the caller must have checked it, as HitTestAtPress does. The mode it sets also records whether
// the point was selected before the press, which the release needs for telling a first click from
// a repeated one.
bool TControllerGlyph::HitPoint(TShiftState aShift, int32_t X, int32_t Y) {
    TGlyphLayerNew* layer = ActiveLayer();
    if (SelectionMode() != TElementSelectionMode::smPoint) {
        return false;
    }
    TPointSelection hits;
    if (!layer->Outline()->PointsInRectangle(MarginRectUnits(X, Y), hits) || hits.Count() == 0) {
        return false;
    }
    TPointSelection* selection = layer->Selection()->PointSelection();
    const int32_t selected = hits.FindFirst(*selection);
    const TPointSelectionItem item = hits.Items(selected >= 0 ? selected : 0);
    TOutlinePath* path = layer->Outline()->Elements()[item.ElementIndex]->AsPath();
    // Both tests guard the lookup: an element that is not a path gives null here, and the index
    // must lie inside the contour. When either fails the drag simply starts from the pressed
    // position.
    if (path != nullptr && item.PointIndex < path->Contour().Count()) {
        fDragData->SnapSelectedPoint(path->Contour().Items(item.PointIndex));
    }
    if (ShiftHeld(aShift)) {
        SetGlyphMode(M::GM_DUMMY);
        selection->ToggleSelection(item.ElementIndex, item.PointIndex);
    } else if (selected >= 0) {
        SetGlyphMode(M::GM_MovePointsAlreadySelectedStart);
    } else {
        SetGlyphMode(M::GM_MovePointsStart);
        ClearAllSelections();
        layer->Selection()->AddPointSelection(item.ElementIndex, item.PointIndex);
        layer->SetPointSelectionMode(TPointSelectionMode::psmMove);
    }
    return true;
}

bool TControllerGlyph::HitElement(TShiftState aShift, int32_t X, int32_t Y) {
    TGlyphLayerNew* layer = ActiveLayer();
    const bool pointMode = SelectionMode() == TElementSelectionMode::smPoint;
    // In point mode the contours of paths are edited through their points, so components are the
    // sole elements that can be grabbed there. HoverCursor builds the same set, and the two must
    // agree or the cursor would announce a hit that the press does not make.
    TElementTypes types = pointMode ? TElementTypes{TElementType::etComponent}
                                    : TElementTypes{TElementType::etPath, TElementType::etComponent};
    TElementSelection hits;
    // The tolerance is given in pixels and divided by the zoom, so it looks the same on screen at
    // different scales. A fDragDist of 4 at zoom 0.5 reaches 8 units, and at zoom 2 it reaches 2
    // units.
    const double margin = fDragDist / ActualZoomFactor();
    if (!layer->Outline()->Elements().ElementsAtPos(CanvasToUnits(X, Y), margin, hits, types) ||
        hits.Count() == 0) {
        return false;
    }
    TElementSelection* selection = layer->Selection()->ElementSelection();
    const int32_t selected = hits.FindFirst(*selection);
    const int32_t element = hits.Items(selected >= 0 ? selected : 0);
    if (ShiftHeld(aShift)) {
        SetGlyphMode(M::GM_DUMMY);
        selection->ToggleSelection(element);
    } else if (selected >= 0) {
        SetGlyphMode(M::GM_MoveElementsAlreadySelectedStart);
    } else {
        SetGlyphMode(M::GM_MoveElementsStart);
        ClearAllSelections();
        layer->Selection()->AddElementSelection(element);
        layer->SetContourSelectionMode(TContourSelectionMode::csmResize);
    }
    return true;
}

// Tests one side bearing line without changing any state, so both the press and the hover can use
// it. A line that is not switched on in the project's settings cannot be hit, and the top and
// bottom lines also require a font with vertical metrics.
bool TControllerGlyph::HitMetricLine(const TCoordinatePoint& aPoint, int32_t aLine) {
    TQuillmoorProject* project = fFontManager->Project();
    TGlyphLayerNew* layer = ActiveLayer();
    if (project == nullptr || layer == nullptr) {
        return false;
    }
    const TMetricReferenceLines lines = project->Metrics()->Lines();
    const double margin = fSelectionMargin / ActualZoomFactor();
    const double caretOffset = ActiveMetrics() != nullptr ? ActiveMetrics()->f_hcof : 0;
    const double italic = fMetricsInstance != nullptr && fMetricsInstance->MetricsEx() != nullptr
                              ? fMetricsInstance->MetricsEx()->fItalicAngle
                              : 0;
    // Adding 90 turns an italic angle into the direction of the line itself. An angle of 0 gives
    // 90 degrees, an upright line, and -12 gives 78 degrees, a line that leans to the right as Y
    // grows. The left and right lines pass through their position at Y = 0 with this slope.
    const double angle = (italic + 90) * M_PI / 180;
    switch (aLine) {
    case kLineLeft:
        return lines.Contains(TMetricReferenceLine::mrlLeftSideBearing) &&
               DistanceToLine(aPoint, {MetricsLeft() + caretOffset, 0}, angle) <= margin;
    case kLineRight:
        return lines.Contains(TMetricReferenceLine::mrlRightSideBearing) &&
               DistanceToLine(aPoint, {MetricsRight() + caretOffset, 0}, angle) <= margin;
    case kLineTop:
        return lines.Contains(TMetricReferenceLine::mrlTopSideBearing) && Font()->IncludesVertical() &&
               std::fabs(aPoint.Y - layer->Metrics()->PosTSB()) <= margin;
    case kLineBottom:
        return lines.Contains(TMetricReferenceLine::mrlBottomSideBearing) && Font()->IncludesVertical() &&
               std::fabs(aPoint.Y - layer->Metrics()->PosBSB()) <= margin;
    default:
        return false;
    }
}

// Starts the drag of a side bearing line. It demands a pressed button, so it cannot serve for
// hovering; HoverCursor calls HitMetricLine directly instead.
bool TControllerGlyph::HitBearing(int32_t X, int32_t Y) {
    TQuillmoorProject* project = fFontManager->Project();
    if (project == nullptr || !project->Metrics()->Visible() || project->Metrics()->Locked() ||
        !fLeftMouseButtonDown) {
        return false;
    }
    const TCoordinatePoint p = CanvasToUnits(X, Y);
    static constexpr TGlyphMode kModes[] = {M::GM_MoveBearingLeftStart, M::GM_MoveBearingRightStart,
                                            M::GM_MoveBearingTopStart, M::GM_MoveBearingBottomStart};
    // The first line within the margin wins, and left comes before right. On a glyph with zero
    // advance the two lines can coincide, so the left one is grabbed when both are shown. The
    // release of the left line has a branch for exactly that glyph.
    for (int32_t line = kLineLeft; line <= kLineBottom; ++line) {
        if (HitMetricLine(p, line)) {
            SetGlyphMode(kModes[line]);
            SetCursor(line <= kLineRight ? gc::crHSplit : gc::crVSplit);
            return true;
        }
    }
    return false;
}

// Looks for a guideline near the pixel and leaves its index in the matching member. It returns at
// the first kind that hits, so the indices of the kinds after it keep their old values. Callers
// therefore set the indices to -1 beforehand, and then test them in the same order: horizontal,
// vertical, diagonal.
bool TControllerGlyph::FindGuidelineAt(int32_t X, int32_t Y) {
    TQuillmoorProject* project = fFontManager->Project();
    TGuideLineSettings* guides = project != nullptr ? project->GuideLines() : nullptr;
    if (guides == nullptr || !guides->ShowGuideLines() || guides->LockGuideLines()) {
        return false;
    }
    // Canvas Y grows downwards while glyph units grow upwards, so the pixel below the mouse gives
    // the lower bound and the pixel above it the upper one. Swapping the signs would pass an
    // inverted range.
    const double yLow = CanvasToUnitsCP({X, Y + fSelectionMargin}).Y;
    const double yHigh = CanvasToUnitsCP({X, Y - fSelectionMargin}).Y;
    TheHorizontalGuidelineIndex = guides->GuidelinesHorizontal()->PositionAtGuideLine(yLow, yHigh);
    if (TheHorizontalGuidelineIndex >= 0) {
        return true;
    }
    const double xLow = CanvasToUnitsCP({X - fSelectionMargin, Y}).X;
    const double xHigh = CanvasToUnitsCP({X + fSelectionMargin, Y}).X;
    TheVerticalGuidelineIndex = guides->GuidelinesVertical()->PositionAtGuideLine(xLow, xHigh);
    if (TheVerticalGuidelineIndex >= 0) {
        return true;
    }
    return guides->GuidelinesDiagonal()->GuidelineAtPos(CanvasToUnits(X, Y),
                                                        fSelectionMargin / ActualZoomFactor(),
                                                        TheDiagonalGuidelineIndex, TheDiagonalCrossPoint);
}

// Starts moving a guideline or, with Shift, turning it. A true result from FindGuidelineAt implies
// that the project and its guideline settings exist, which is why they are used below without a
// further test.
bool TControllerGlyph::HitGuideline(TShiftState aShift, int32_t X, int32_t Y) {
    if (!FindGuidelineAt(X, Y)) {
        return false;
    }
    TGuideLineSettings* guides = fFontManager->Project()->GuideLines();
    TGuideline* guideline = nullptr;
    if (TheHorizontalGuidelineIndex >= 0) {
        guideline = guides->GuidelinesHorizontal()->Get(TheHorizontalGuidelineIndex);
    } else if (TheVerticalGuidelineIndex >= 0) {
        guideline = guides->GuidelinesVertical()->Get(TheVerticalGuidelineIndex);
    } else {
        guideline = guides->GuidelinesDiagonal()->Get(TheDiagonalGuidelineIndex);
    }
    fDragData->SetMovingGuideline(guideline);
    if (ShiftHeld(aShift)) {
        const int32_t w = fControllerGlyphActions->GetCanvasWidth();
        const int32_t h = fControllerGlyphActions->GetCanvasHeight();
        // Turning needs a fixed point, and the point of the guideline nearest to the middle of the
        // canvas is likely to be in view. On a canvas of 800 by 600 that is the point nearest to
        // pixel (400, 300). It becomes the drag start, which the commit reads, and the guideline
        // position, which the status text reads.
        const TCoordinatePoint pivot = guideline->NearestPointOnGuideline(CanvasToUnits(w / 2, h / 2));
        fDragData->SnapStart(pivot);
        fDragData->SetGuidelinePos(pivot);
        // The kinds keep separate Start modes, but once the drag begins they share
        // GM_MoveGuidelineDiagonalAngleStarted, because a turned guideline ends up diagonal. The
        // indices then still tell the commit which list the old one must be removed from.
        SetGlyphMode(TheHorizontalGuidelineIndex >= 0 ? M::GM_MoveGuidelineHorizontalAngleStart
                     : TheVerticalGuidelineIndex >= 0 ? M::GM_MoveGuidelineVerticalAngleStart
                                                      : M::GM_MoveGuidelineDiagonalAngleStart);
        SetCursor(gc::ZtGUIDELINED);
        return true;
    }
    TCursor cursor = gc::crSizeAll;
    if (TheHorizontalGuidelineIndex >= 0) {
        SetGlyphMode(M::GM_MoveGuidelineHorizontalStart);
        cursor = gc::crVSplit;
    } else if (TheVerticalGuidelineIndex >= 0) {
        SetGlyphMode(M::GM_MoveGuidelineVerticalStart);
        cursor = gc::crHSplit;
    } else {
        fDragData->SnapStart(TheDiagonalCrossPoint);
        SetGlyphMode(M::GM_MoveGuidelineDiagonalStart);
    }
    // The cursor is a hint and nothing is decided here. Whether a copy is made depends on the Ctrl
    // state at the release, so the user can press or let go of the key while dragging.
    SetCursor(CtrlHeld(aShift) ? gc::ZtDUPLICATE : cursor);
    return true;
}

// Finds out what lies under an idle press by trying the candidates in a fixed order; the first hit
// sets the mode and ends the search. HoverCursor follows the same order for its cursor, so a
// change of priority has to be made in both. If nothing is hit the mode stays GM_None, from which
// a drag becomes a rubber band.
void TControllerGlyph::HitTestAtPress(TMouseButton aButton, TShiftState aShift, int32_t X, int32_t Y) {
    TGlyphLayerNew* layer = ActiveLayer();
    const bool left = aButton == TMouseButton::mbLeft;
    // 1: anchors.
    if (HitAnchor(aShift, X, Y)) {
        return;
    }
    // 2: in colour edit mode the colour layers, then metric lines and guidelines; nothing else.
    if (layer != nullptr && InColorEditMode()) {
        TElementSelection* colour = layer->Selection()->ColorGlyphSelection();
        TElementSelection hits;
        const bool hit =
            colour != nullptr && layer->ColorGlyphAtPos(CanvasToUnits(X, Y), &hits) && hits.Count() > 0;
        if (hit) {
            const int32_t selected = hits.FindFirst(*colour);
            const int32_t member = hits.Items(selected >= 0 ? selected : 0);
            if (ShiftHeld(aShift)) {
                SetGlyphMode(M::GM_DUMMY);
                colour->ToggleSelection(member);
            } else if (selected < 0) {
                // The colour selection becomes just it; a drag from here is a rubber band.
                colour->Clear();
                colour->AddSelection(member);
            }
            return;
        }
        if (left && (HitBearing(X, Y) || HitGuideline(aShift, X, Y))) {
            return;
        }
        // A press on nothing in colour mode empties the colour selection and leaves the element,
        // point and anchor selections untouched. Shift keeps the selection, so that a band drawn
        // next does not start by losing it.
        if (!ShiftHeld(aShift) && colour != nullptr) {
            colour->Clear();
        }
        return;
    }
    if (layer != nullptr) {
        // 3, 4: the working points of the selection.
        const TWorkingPoint w = HitWorkingPoint(X, Y);
        if (w != TWorkingPoint::wpNone) {
            fActiveWorkingPoint = w;
            if (SelectionMode() == TElementSelectionMode::smPoint) {
                SetGlyphMode(w == TWorkingPoint::wpControlPoint ? M::GM_PointWorkingControlPointStart
                                                                : M::GM_PointWorkingPointStart);
            } else {
                SetGlyphMode(w == TWorkingPoint::wpControlPoint ? M::GM_ContourWorkingControlPointStart
                                                                : M::GM_ContourWorkingPointStart);
            }
            return;
        }
        // 5: points, 6: elements.
        if (HitPoint(aShift, X, Y) || HitElement(aShift, X, Y)) {
            return;
        }
        // 7: the outline between points.
        if (SelectionMode() == TElementSelectionMode::smPoint &&
            layer->Outline()->PointOnOutline(CanvasToUnits(X, Y), fDragDist / ActualZoomFactor())) {
            SetGlyphMode(M::GM_OutlineSelectedStart);
            SetCursor(gc::ZtSEGMENT);
            return;
        }
    }
    // 8: metric lines, then guidelines.
    if (left && (HitBearing(X, Y) || HitGuideline(aShift, X, Y))) {
        return;
    }
    // 9: a plain press on nothing clears.
    if (!ShiftHeld(aShift)) {
        ClearAllSelections();
    }
}

// ---- the mouse

void TControllerGlyph::MouseDown(TMouseButton aButton, TShiftState aShift, int32_t X, int32_t Y) {
    tmrAutoScroll->SetEnabled(true);
    // While a press is being followed, a second button is ignored and the recorded start is not
    // disturbed. Resetting the start here would make the running drag jump.
    if (fLeftMouseButtonDown) {
        return;
    }
    if (aButton == TMouseButton::mbLeft) {
        fLeftMouseButtonDown = true;
    }
    // First and last are both set to the press, so the drag distance starts at 0. The drag data
    // get the same point in glyph units. This happens before the double-click exit below, so the
    // recorded positions are fresh there too.
    MouseMoveData.SetFirst(aShift, X, Y);
    MouseMoveData.SetLast(aShift, X, Y);
    fDragData->UpdateShift(aShift);
    fDragData->StartFrom(CanvasToUnits(X, Y));
    StartPointObsolete = {X, Y};
    // The second press of a double click leaves before the guideline indices are reset, so the
    // guideline found by the first press is still known to DblClick. The button flag is already
    // set by now, which keeps MouseUp from ignoring the release that follows.
    if (aShift.Contains(S::ssDouble)) {
        return;
    }
    TheHorizontalGuidelineIndex = -1;
    TheVerticalGuidelineIndex = -1;
    TheDiagonalGuidelineIndex = -1;
    if (aButton == TMouseButton::mbMiddle) {
        StartPanning();
        // The flag stands for a followed press in general, not just for the left button. MouseMove
        // scrolls in its button-down branch, so without this line a middle drag would be treated
        // as hovering.
        fLeftMouseButtonDown = true;
    }
    // This comes before the test for a valid glyph, so the canvas can be panned when there is no
    // glyph to edit.
    if (fGlyphMode == M::GM_HandStart) {
        SetGlyphMode(M::GM_HandStarted);
        return;
    }
    if (!ValidGlyph()) {
        return;
    }
    InsideUpdate([&] {
        CursorPositionInUnits = CanvasToUnits(X, Y);
        switch (fGlyphMode) {
        case M::GM_None:
            HitTestAtPress(aButton, aShift, X, Y);
            fControllerGlyphActions->InvalidateCanvas();
            break;
        case M::GM_ZoomInStart: {
            const bool alt = aShift.Contains(S::ssAlt);
            const bool zoomOut = FInitialZoomMode == TInitialZoomMode::IZM_ZoomOut;
            // Alt reverses whichever zoom direction is set. Zooming out needs exactly one of the
            // two: Alt with a zoom-in tool, or no Alt with a zoom-out tool. In the other two cases
            // the mode stays GM_ZoomInStart, and a click or rectangle zooms in at the release.
            if (aButton == TMouseButton::mbLeft && alt != zoomOut) {
                fControllerGlyphActions->ZoomAtPoint(ActualZoomFactor() * kZoomStepOut,
                                                     {static_cast<float>(X), static_cast<float>(Y)});
                fControllerGlyphActions->RefreshGlyph();
                // The separate mode tells the release that this click has been dealt with. In
                // GM_ZoomInStart the release would zoom in again and undo the step.
                SetGlyphMode(M::GM_ZoomOutStarted);
            }
            break;
        }
        case M::GM_PaintBucket: {
            TGlyphLayerNew* layer = ActiveLayer();
            TElementSelection hits;
            if (layer != nullptr && layer->ColorGlyphAtPos(CanvasToUnits(X, Y), &hits) && hits.Count() > 0) {
                // The bucket gives the first layer hit the palette entry chosen in the form. The
                // change is made at the press; the mode stays, so the next press can fill another
                // layer.
                fFontManager->ApplyColorPaletteIndex(GlyphIndex(), hits.Items(0),
                                                     fControllerGlyphActions->GetSelectedPaletteIndex());
            }
            break;
        }
        default:
            // The drawing tools start their gestures with the tools.
            break;
        }
    });
}

void TControllerGlyph::MouseMove(TShiftState aShift, int32_t X, int32_t Y) {
    if (fLeftMouseButtonDown && !aShift.Contains(S::ssLeft) && !aShift.Contains(S::ssMiddle) &&
        fGlyphMode != M::GM_HandStarted) {
        // The release went elsewhere (another window, a modal dialog): the gesture is dropped rather
        // than committed stale by the next release.
        CancelGesture();
    }
    if (MouseMoveData.SameLast(aShift, X, Y)) {
        return;
    }
    // The old position has to be saved before SetLast overwrites it, because the pan scrolls by
    // the difference between the two.
    const TPoint previous = MouseMoveData.fPointLast;
    MouseMoveData.SetLast(aShift, X, Y);
    const TCoordinatePoint units = CanvasToUnits(X, Y);
    fDragData->UpdateShift(aShift);
    fDragData->MoveTo(units);
    EndPointUnitsObsolete = units;
    CursorPositionInUnits = units;
    // The drag data above are updated even when the mouse is outside the canvas, so a release out
    // there still has a current position. What is skipped is the change to a Started mode, the
    // repaint and the cursor.
    if (!PointInCanvas(X, Y)) {
        return;
    }
    TCursor cursor = gc::crDefault;
    bool chosen = false;
    // Remembers that a branch asked for a cursor, apart from which one. Calling choose with the
    // default cursor is therefore different from not calling it at all, and the last line of the
    // method depends on that.
    auto choose = [&](TCursor aCursor) {
        cursor = aCursor;
        chosen = true;
    };
    try {
        fControllerGlyphActions->UpdateStatus();
        fControllerGlyphActions->UpdateRulerMarkers(X, Y);
        if (fLeftMouseButtonDown) {
            // Moves a Start mode on to its Started form once the drag threshold is passed and that
            // kind of drag is allowed. The numbers are the kinds that DragStarted knows.
            auto to = [&](int32_t aKind, TGlyphMode aMode) {
                if (DragStarted(aKind)) {
                    SetGlyphMode(aMode);
                }
            };
            switch (fGlyphMode) {
            case M::GM_None:
                to(1, M::GM_RectangleSelectionStarted);
                break;
            case M::GM_HandStarted:
                // The scroll runs against the mouse, so the drawing appears to stick to the hand.
                // Going from X = 100 to X = 90 scrolls by +10.
                fControllerGlyphActions->ScrollByPixels(previous.X - X, previous.Y - Y);
                StartPointObsolete = {X, Y};
                break;
            case M::GM_ZoomInStart:
                to(1, M::GM_ZoomInStarted);
                break;
            case M::GM_MoveBearingLeftStart:
                to(3, M::GM_MoveBearingLeftStarted);
                break;
            case M::GM_MoveBearingRightStart:
                to(3, M::GM_MoveBearingRightStarted);
                break;
            case M::GM_MoveBearingTopStart:
                to(3, M::GM_MoveBearingTopStarted);
                break;
            case M::GM_MoveBearingBottomStart:
                to(3, M::GM_MoveBearingBottomStarted);
                break;
            case M::GM_MovePointsStart:
            case M::GM_MovePointsAlreadySelectedStart:
                to(4, M::GM_MovePointsStarted);
                choose(gc::ZtMOVEPOINT);
                break;
            case M::GM_MovePointsStarted:
                choose(gc::ZtMOVEPOINT);
                break;
            case M::GM_MoveElementsStart:
            case M::GM_MoveElementsAlreadySelectedStart:
                to(4, M::GM_MoveElementsStarted);
                choose(CtrlHeld(aShift) ? gc::ZtDUPLICATE : gc::ZtMOVECONTOUR);
                break;
            case M::GM_MoveElementsStarted:
                choose(CtrlHeld(aShift) ? gc::ZtDUPLICATE : gc::ZtMOVECONTOUR);
                break;
            case M::GM_OutlineSelectedStart:
                to(4, M::GM_OutlineSelectedStarted);
                choose(gc::ZtSEGMENT);
                break;
            case M::GM_OutlineSelectedStarted:
                choose(gc::ZtSEGMENT);
                break;
            case M::GM_PointWorkingControlPointStart:
                to(4, M::GM_PointWorkingControlPointStarted);
                break;
            case M::GM_ContourWorkingControlPointStart:
                to(4, M::GM_ContourWorkingControlPointStarted);
                break;
            case M::GM_MoveGuidelineDiagonalStart:
                to(2, M::GM_MoveGuidelineDiagonalStarted);
                break;
            case M::GM_MoveGuidelineDiagonalAngleStart:
                to(2, M::GM_MoveGuidelineDiagonalAngleStarted);
                // The mode is read again because the call above may just have changed it. The
                // cursor is chosen in the move that passes the threshold; until then the one set
                // at the press remains.
                if (fGlyphMode == M::GM_MoveGuidelineDiagonalAngleStarted) {
                    choose(CtrlHeld(aShift) ? gc::ZtDUPLICATE : gc::crSizeAll);
                }
                break;
            case M::GM_MoveGuidelineDiagonalAngleStarted: {
                const TCoordinatePoint pivot = fDragData->GuidelinePos();
                fControllerGlyphActions->SetStatusTexts(
                    Format(u"Diagonal guideline: point 1 (%d, %d) angle %1.3f degrees",
                           {RoundToInt(pivot.X), RoundToInt(pivot.Y), fDragData->GuidelineAngle()}),
                    {}, {});
                break;
            }
            case M::GM_MoveGuidelineHorizontalAngleStart:
            case M::GM_MoveGuidelineVerticalAngleStart:
                to(2, M::GM_MoveGuidelineDiagonalAngleStarted);
                break;
            case M::GM_MoveGuidelineHorizontalStart:
                to(2, M::GM_MoveGuidelineHorizontalStarted);
                choose(CtrlHeld(aShift) ? gc::ZtDUPLICATE : gc::crVSplit);
                break;
            case M::GM_MoveGuidelineHorizontalStarted:
                choose(CtrlHeld(aShift) ? gc::ZtDUPLICATE : gc::crVSplit);
                break;
            case M::GM_MoveGuidelineVerticalStart:
                to(2, M::GM_MoveGuidelineVerticalStarted);
                choose(CtrlHeld(aShift) ? gc::ZtDUPLICATE : gc::crHSplit);
                break;
            case M::GM_MoveGuidelineVerticalStarted:
                choose(CtrlHeld(aShift) ? gc::ZtDUPLICATE : gc::crHSplit);
                break;
            case M::GM_MoveAnchorStart:
                to(5, M::GM_MoveAnchorStarted);
                break;
            default:
                // The working-point transforms, the drawing tools and the measure texts follow their
                // own gestures; here only the preview is repainted.
                break;
            }
            // Moves edit nothing themselves: they record positions and modes and ask for a
            // repaint. PaintTheGlyph then builds the preview from that state, so a change to what
            // a drag shows belongs there.
            fControllerGlyphActions->InvalidateCanvas();
        } else if (fGlyphMode == M::GM_None && ValidGlyph()) {
            choose(HoverCursor(aShift, X, Y));
        } else if (fGlyphMode == M::GM_PaintBucket && ActiveLayer() != nullptr) {
            TElementSelection hits;
            if (ActiveLayer()->ColorGlyphAtPos(CanvasToUnits(X, Y), &hits) && hits.Count() > 0) {
                choose(gc::ZtPAINTBUCKET);
            }
        }
    } catch (const std::exception& e) {
        fControllerGlyphActions->SetStatusTexts(Utf8ToUtf16(e.what()), {}, {});
        MessageBeep();
    }
    // While hovering the cursor is set on each move that gets this far, if need be to the default.
    // During a press it is replaced just when a branch chose one, so the split cursor that
    // HitBearing set, for example, stays for the whole drag of a metric line.
    if (!fLeftMouseButtonDown || chosen) {
        SetCursor(cursor);
    }
}

// Chooses the cursor for an idle mouse by asking the questions of HitTestAtPress in the same
// order, but without selecting anything or changing the mode. It first looks at anchors, then at
// the colour layers or the outline, and last at metric lines and guidelines.
TCursor TControllerGlyph::HoverCursor(TShiftState aShift, int32_t X, int32_t Y) {
    TGlyphLayerNew* layer = ActiveLayer();
    TQuillmoorProject* anchorsProject = fFontManager->Project();
    TGlyphAnchors* anchors = Font()->FeatureSet() != nullptr ? Font()->FeatureSet()->Anchors() : nullptr;
    if (layer != nullptr && anchors != nullptr && anchorsProject != nullptr &&
        anchorsProject->Anchors()->Visible() && !anchorsProject->Anchors()->Locked() &&
        anchors->AnchorsInRectangle(layer, MarginRectUnits(X, Y), nullptr)) {
        return gc::ZtMOVEPOINT;
    }
    if (layer != nullptr && InColorEditMode()) {
        TElementSelection hits;
        if (layer->ColorGlyphAtPos(CanvasToUnits(X, Y), &hits) && hits.Count() > 0) {
            return gc::ZtSELECTCONTOUR;
        }
    } else if (layer != nullptr) {
        const bool pointMode = SelectionMode() == TElementSelectionMode::smPoint;
        TPointSelection points;
        if (pointMode && layer->Outline()->PointsInRectangle(MarginRectUnits(X, Y), points) &&
            points.Count() > 0) {
            return gc::ZtSELECTPOINT;
        }
        TElementSelection elements;
        const double margin = fDragDist / ActualZoomFactor();
        const TElementTypes types = pointMode
                                        ? TElementTypes{TElementType::etComponent}
                                        : TElementTypes{TElementType::etPath, TElementType::etComponent};
        if (layer->Outline()->Elements().ElementsAtPos(CanvasToUnits(X, Y), margin, elements, types) &&
            elements.Count() > 0) {
            return CtrlHeld(aShift) ? gc::ZtDUPLICATE : gc::ZtSELECTCONTOUR;
        }
        if (pointMode && layer->Outline()->PointOnOutline(CanvasToUnits(X, Y), margin)) {
            return gc::ZtSEGMENT;
        }
    }
    TQuillmoorProject* project = fFontManager->Project();
    if (layer != nullptr && project != nullptr && project->Metrics()->Visible() &&
        !project->Metrics()->Locked()) {
        const TCoordinatePoint p = CanvasToUnits(X, Y);
        if (HitMetricLine(p, kLineLeft) || HitMetricLine(p, kLineRight)) {
            return gc::crHSplit;
        }
        if (HitMetricLine(p, kLineTop) || HitMetricLine(p, kLineBottom)) {
            return gc::crVSplit;
        }
    }
    const int32_t h = TheHorizontalGuidelineIndex;
    const int32_t v = TheVerticalGuidelineIndex;
    // FindGuidelineAt returns at the first kind it hits, and the cursor below is chosen from these
    // indices. A leftover value from an earlier press would make a diagonal guideline look like a
    // vertical one.
    TheHorizontalGuidelineIndex = -1;
    TheVerticalGuidelineIndex = -1;
    if (FindGuidelineAt(X, Y)) {
        TCursor cursor = TheHorizontalGuidelineIndex >= 0 ? gc::crVSplit
                         : TheVerticalGuidelineIndex >= 0 ? gc::crHSplit
                                                          : gc::crSizeAll;
        if (ShiftHeld(aShift)) {
            cursor = gc::ZtGUIDELINED;
        }
        if (CtrlHeld(aShift)) {
            cursor = gc::ZtDUPLICATE;
        }
        TheHorizontalGuidelineIndex = h;
        TheVerticalGuidelineIndex = v;
        return cursor;
    }
    TheHorizontalGuidelineIndex = h;
    TheVerticalGuidelineIndex = v;
    return gc::crDefault;
}

void TControllerGlyph::MouseUp(TMouseButton aButton, TShiftState aShift, int32_t X, int32_t Y) {
    // A left release in idle without a followed press is ignored. That happens after MouseMove has
    // cancelled a gesture whose release was lost, or when the press was made elsewhere.
    if (fGlyphMode == M::GM_None && aButton == TMouseButton::mbLeft && !fLeftMouseButtonDown) {
        return;
    }
    tmrAutoScroll->SetEnabled(false);
    // A middle release ends the pan and returns early, so it cannot commit anything.
    if (aButton == TMouseButton::mbMiddle) {
        EndPanning();
        fLeftMouseButtonDown = false;
        return;
    }
    // The release position is recorded before the commit, so the result uses the place where the
    // button went up even if no move event arrived for it.
    MouseMoveData.SetLast(aShift, X, Y);
    fDragData->UpdateShift(aShift);
    fDragData->MoveTo(CanvasToUnits(X, Y));
    InsideUpdate([&] {
        CursorPositionInUnits = CanvasToUnits(X, Y);
        // The flag follows the left button's state and not the button of this event. A right
        // release while the left button is still held, as when a free-draw stroke is interrupted,
        // leaves the press active.
        if (!aShift.Contains(S::ssLeft)) {
            fLeftMouseButtonDown = false;
        }
        if (aButton == TMouseButton::mbRight) {
            if (fGlyphMode == M::GM_FreeDrawStarted) {
                SetGlyphMode(M::GM_FreeDrawRestart);
                fControllerGlyphActions->InvalidateCanvas();
            }
        }
    });
    // The commits run outside the bracket: the font manager records an edit as one action of its own.
    if (aButton == TMouseButton::mbLeft) {
        try {
            ReleaseLeft(aShift, X, Y);
        } catch (...) {
            // A refused commit ends the gesture all the same: no drag mode outlives its release.
            CancelGesture();
            throw;
        }
    }
    if (fGlyphMode == M::GM_None) {
        SetCursor(gc::crDefault);
    }
    // Editing the double-clicked component belongs to the text line; the flag is dropped here.
    CompositeDoubleClick = false;
    if (GuidelineDoubleClick) {
        GuidelineDoubleClick = false;
        // The indices are looked up afresh at the release position, since the ones from the press
        // may no longer apply. They are set to -1 first for the usual reason: FindGuidelineAt
        // fills in just the kinds it tried.
        TheHorizontalGuidelineIndex = -1;
        TheVerticalGuidelineIndex = -1;
        TheDiagonalGuidelineIndex = -1;
        if (FindGuidelineAt(X, Y)) {
            TGuideLineSettings* guides = fFontManager->Project()->GuideLines();
            TGuideline* guideline =
                TheHorizontalGuidelineIndex >= 0
                    ? static_cast<TGuideline*>(
                          guides->GuidelinesHorizontal()->Get(TheHorizontalGuidelineIndex))
                : TheVerticalGuidelineIndex >= 0
                    ? static_cast<TGuideline*>(guides->GuidelinesVertical()->Get(TheVerticalGuidelineIndex))
                    : static_cast<TGuideline*>(guides->GuidelinesDiagonal()->Get(TheDiagonalGuidelineIndex));
            fControllerGlyphActions->ModifyGuideline(guides, guideline);
            if (fControllerFontActions != nullptr) {
                fControllerFontActions->UpdateAllGlyphForms();
            }
        }
    }
}

// Turns the current mode into its result: a Start mode means the press stayed a click, a Started
// mode means a drag to commit. Drags usually return to idle, while tools go back to their armed
// mode. It may throw when a commit fails, and MouseUp then cancels the gesture.
void TControllerGlyph::ReleaseLeft(TShiftState aShift, int32_t X, int32_t Y) {
    TGlyphLayerNew* layer = ActiveLayer();
    // The comparison relies on the four bearing modes standing next to each other in TGlyphMode,
    // from left to bottom. A mode inserted between them would be snapped here as well.
    if (fGlyphMode >= M::GM_MoveBearingLeftStarted && fGlyphMode <= M::GM_MoveBearingBottomStarted) {
        // The metric lines commit the displacement their preview shows, also without a paint since the
        // last move.
        UpdateSnapContext();
        fSnapper->CalcEndPoint();
    }
    // This value is meant for the bearing cases, whose snapping has just run. The cases that snap
    // in their own branch must read DiffUnits again afterwards, because this copy still holds the
    // displacement from before.
    const TPoint diff = fDragData->DiffUnits();
    auto idle = [&] {
        SetGlyphMode(M::GM_None);
        fControllerGlyphActions->RefreshGlyph();
    };
    TGuideLineSettings* guides =
        fFontManager->Project() != nullptr ? fFontManager->Project()->GuideLines() : nullptr;
    switch (fGlyphMode) {
    case M::GM_None:
        // A click on another glyph of the text line switches to it (with the text line).
        break;
    case M::GM_HandStarted:
        // End of a pan: the hand stays armed.
        SetGlyphMode(M::GM_HandStart);
        break;
    case M::GM_RectangleSelectionStarted:
        // A rubber band: the enclosed points or elements are toggled.
        if (layer != nullptr) {
            // The end point is snapped just as PaintTheGlyph does it for the preview, so the
            // release selects what the last painted band showed. Here the toggles go to the
            // layer's real selection.
            UpdateSnapContext();
            fSnapper->CalcEndPoint();
            SelectInRectangle(layer, layer->Selection());
        }
        fControllerGlyphActions->RefreshGlyph();
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_ZoomInStart:
        // A click with the zoom tool zooms in about the middle of press and release.
        fControllerGlyphActions->ZoomAtPoint(ActualZoomFactor() * kZoomStepIn,
                                             {static_cast<float>(MouseMoveData.MidPointOfMove().X),
                                              static_cast<float>(MouseMoveData.MidPointOfMove().Y)});
        fControllerGlyphActions->RefreshGlyph();
        break;
    case M::GM_ZoomInStarted: {
        // A zoom rectangle fills the surface along its tighter side.
        const double dx = std::abs(MouseMoveData.fPointLast.X - MouseMoveData.fPointFirst.X);
        const double dy = std::abs(MouseMoveData.fPointLast.Y - MouseMoveData.fPointFirst.Y);
        const double W = fControllerGlyphActions->GetCanvasWidth();
        const double H = fControllerGlyphActions->GetCanvasHeight();
        // A rectangle without width or height would divide by zero below, so it leaves the zoom
        // alone.
        if (dx > 0 && dy > 0) {
            // The side that takes up the larger share of the canvas sets the zoom, so the whole
            // rectangle fits. On a canvas of 800 by 600 a rectangle of 200 by 100 takes shares of
            // 0.25 and 0.17, so the zoom is multiplied by 800 / 200 = 4. The height would have
            // given 6 and cut off the sides.
            const double zoom = dx / W > dy / H ? W / dx * ActualZoomFactor() : H / dy * ActualZoomFactor();
            const TPoint mid = MouseMoveData.MidPointOfMove();
            fControllerGlyphActions->ZoomAtPoint(zoom,
                                                 {static_cast<float>(mid.X), static_cast<float>(mid.Y)});
        }
        fControllerGlyphActions->RefreshGlyph();
        SetGlyphMode(M::GM_ZoomInStart);
        break;
    }
    case M::GM_ZoomOutStarted:
        // The zoom-out happened at the press.
        SetGlyphMode(M::GM_ZoomInStart);
        break;
    case M::GM_MoveBearingLeftStart:
    case M::GM_MoveBearingRightStart:
    case M::GM_MoveBearingTopStart:
    case M::GM_MoveBearingBottomStart:
        // A click on a metric line changes nothing.
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_MoveBearingLeftStarted:
        // The left side bearing moves and the view follows, so the outline stays put on screen; on a
        // zero-advance glyph a move to the right widens it by the right side bearing instead.
        if (layer != nullptr) {
            // Moving the line towards the ink makes the bearing smaller: from 50, a move of 10 to
            // the right gives 40, and the view scrolls by -10 to match. With a zero advance, a
            // move of 1 or more to the right takes the other branch and adds to the right bearing.
            if (layer->Metrics()->ValueAW() != 0 || diff.X < 1) {
                fSelection->OutlineMetricsLSB(layer->Metrics()->IntValueLSBSlanted() - diff.X);
                fControllerGlyphActions->ScrollByUnits(static_cast<float>(-diff.X), 0);
            } else {
                fSelection->OutlineMetricsRSB(layer->Metrics()->IntValueRSBSlanted() + diff.X);
            }
        }
        idle();
        break;
    case M::GM_MoveBearingRightStarted:
        // The right side bearing follows the line.
        if (layer != nullptr) {
            fSelection->OutlineMetricsRSB(layer->Metrics()->IntValueRSBSlanted() + diff.X);
        }
        idle();
        break;
    case M::GM_MoveBearingTopStarted:
        // The top side bearing: from the line to the top of the ink.
        if (layer != nullptr) {
            // Despite its name, the box's Bottom is the upper edge of the ink here, because Y
            // grows upwards in glyph units, and Top is the lower edge used for the bottom line.
            // With the line at 900 and the ink reaching up to 700, the top bearing becomes 200.
            fSelection->OutlineMetricsTSB(fDragData->PointEndUnits().Y -
                                          layer->Outline()->BoundingBoxInk().Bottom);
        }
        idle();
        break;
    case M::GM_MoveBearingBottomStarted:
        // The bottom side bearing: from the bottom of the ink to the line.
        if (layer != nullptr) {
            fSelection->OutlineMetricsBSB(layer->Outline()->BoundingBoxInk().Top -
                                          fDragData->PointEndUnits().Y);
        }
        idle();
        break;
    case M::GM_MovePointsStart:
    case M::GM_MoveElementsStart:
    case M::GM_PointWorkingPointStart:
    case M::GM_PointWorkingControlPointStart:
    case M::GM_ContourWorkingPointStart:
    case M::GM_ContourWorkingControlPointStart:
    case M::GM_MoveGuidelineDiagonalStart:
    case M::GM_MoveGuidelineDiagonalAngleStart:
    case M::GM_MoveGuidelineHorizontalStart:
    case M::GM_MoveGuidelineVerticalStart:
    case M::GM_MoveAnchorStart:
    case M::GM_MoveGuidelineHorizontalAngleStart:
    case M::GM_MoveGuidelineVerticalAngleStart:
        // A click that selected: nothing moves.
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_MovePointsAlreadySelectedStart:
        // A click on a selected point cycles the point selection mode.
        if (layer != nullptr) {
            const TPointSelectionMode mode = layer->PointSelectionMode();
            // Any mode other than moving goes back to moving. From moving, the resize mode is
            // entered when at least two points are selected; with a single point the mode stays as
            // it is.
            if (mode != TPointSelectionMode::psmMove) {
                layer->SetPointSelectionMode(TPointSelectionMode::psmMove);
            } else if (layer->Selection()->PointSelection()->Count() > 1) {
                layer->SetPointSelectionMode(TPointSelectionMode::psmResize);
            }
        }
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_MovePointsStarted: {
        // The selected points move by the snapped whole-unit displacement.
        const TPointActions actions = GetMovePointActions();
        const TPoint moved = fDragData->DiffUnits();
        MovePoints(moved.X, moved.Y, actions);
        SetGlyphMode(M::GM_None);
        break;
    }
    case M::GM_MoveElementsAlreadySelectedStart:
        // A click on a selected element toggles the element transform.
        if (layer != nullptr) {
            layer->SetContourSelectionMode(layer->ContourSelectionMode() == TContourSelectionMode::csmResize
                                               ? TContourSelectionMode::csmRotateAndSkew
                                               : TContourSelectionMode::csmResize);
        }
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_MoveElementsStarted: {
        // The selected elements move, or with Ctrl a copy of them does.
        if (layer != nullptr) {
            // The boxes of the selected elements are what gets snapped, the same input
            // PreviewMoveElements uses, so the elements land where the preview showed them.
            UpdateSnapContext();
            fSnapper->SnapMovedElements(layer->SelectionBoundingBoxes()->Elements());
        }
        const TPoint moved = fDragData->DiffUnits();
        if (CtrlHeld(aShift)) {
            fSelection->GlyphCopySelectedElements(moved.X, moved.Y);
        } else {
            fSelection->GlyphMoveSelectedElements(moved.X, moved.Y);
        }
        SetGlyphMode(M::GM_None);
        break;
    }
    case M::GM_OutlineSelectedStart:
        // A click on the outline inserts a point there.
        fSelection->SplitContourSegmentAtPos(CanvasToUnitsCP(StartPointObsolete),
                                             static_cast<float>(fDragDist / ActualZoomFactor()));
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_OutlineSelectedStarted:
        // A dragged segment bends through the release.
        fSelection->SegmentMove(CanvasToUnitsCP(StartPointObsolete), CursorPositionInUnits,
                                static_cast<float>(fDragDist / ActualZoomFactor()));
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_PointWorkingControlPointStarted:
    case M::GM_ContourWorkingControlPointStarted:
    case M::GM_PointWorkingPointStarted:
    case M::GM_ContourWorkingPointStarted:
        // The working-point transforms commit with the working points.
        idle();
        break;
    case M::GM_MoveGuidelineDiagonalStarted:
        // A diagonal guideline moves; dropped outside the surface it goes, with Ctrl a copy stays.
        if (guides != nullptr && TheDiagonalGuidelineIndex >= 0) {
            UpdateSnapContext();
            fSnapper->CalcEndPoint();
            const TPoint moved = fDragData->DiffUnits();
            const int32_t index = TheDiagonalGuidelineIndex;
            // A move is a moved copy followed by removal of the original. Inside the canvas
            // without Ctrl the copy replaces it, and with Ctrl both remain. Outside without Ctrl
            // the guideline is removed, and with Ctrl nothing changes. The copy has to come first,
            // because it is made from the original.
            if (PointInCanvas(X, Y)) {
                guides->GuidelinesDiagonal()->Duplicate(index)->Move(moved.X, moved.Y);
            }
            if (!CtrlHeld(aShift)) {
                guides->GuidelinesDiagonal()->Delete(index);
            }
            GuidelinesEdited();
        }
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_MoveGuidelineDiagonalAngleStarted:
        // The grabbed guideline becomes a diagonal one through the pivot and the release.
        if (guides != nullptr) {
            // The start is the pivot that HitGuideline stored when Shift was held at the press, so
            // the new line passes through a point of the old one. Both points are rounded to whole
            // units as they are added.
            const TCoordinatePoint a = fDragData->PointStartUnits();
            const TCoordinatePoint b = fDragData->PointEndUnits();
            // At most one guideline is removed, from the list it was grabbed in, and the
            // replacement goes into the diagonal list whatever the old kind was. This has to
            // happen before SetGlyphMode below, which resets the indices.
            if (TheHorizontalGuidelineIndex >= 0) {
                guides->GuidelinesHorizontal()->Delete(TheHorizontalGuidelineIndex);
            } else if (TheVerticalGuidelineIndex >= 0) {
                guides->GuidelinesVertical()->Delete(TheVerticalGuidelineIndex);
            } else if (TheDiagonalGuidelineIndex >= 0) {
                guides->GuidelinesDiagonal()->Delete(TheDiagonalGuidelineIndex);
            }
            guides->GuidelinesDiagonal()->Add({RoundToInt(a.X), RoundToInt(a.Y)},
                                              {RoundToInt(b.X), RoundToInt(b.Y)}, 0,
                                              TGuideType::gtDiagonalPoints);
            GuidelinesEdited();
        }
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_MoveGuidelineHorizontalStarted:
        // A horizontal guideline moves; dropped outside the surface it goes, with Ctrl it stays and no
        // copy is added.
        if (guides != nullptr && TheHorizontalGuidelineIndex >= 0) {
            if (!CtrlHeld(aShift)) {
                guides->GuidelinesHorizontal()->Delete(TheHorizontalGuidelineIndex);
            }
            if (PointInCanvas(X, Y)) {
                UpdateSnapContext();
                fSnapper->SnapMovedGuideline();
                guides->GuidelinesHorizontal()->Add(fDragData->PointEndUnits().Y);
            }
            GuidelinesEdited();
        }
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_MoveGuidelineVerticalStarted:
        // The same for a vertical guideline.
        if (guides != nullptr && TheVerticalGuidelineIndex >= 0) {
            if (!CtrlHeld(aShift)) {
                guides->GuidelinesVertical()->Delete(TheVerticalGuidelineIndex);
            }
            if (PointInCanvas(X, Y)) {
                UpdateSnapContext();
                fSnapper->SnapMovedGuideline();
                guides->GuidelinesVertical()->Add(fDragData->PointEndUnits().X);
            }
            GuidelinesEdited();
        }
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_FreeDrawStarted:
        // A stroke ends; more may follow.
        SetGlyphMode(M::GM_FreeDrawRestart);
        fControllerGlyphActions->InvalidateCanvas();
        break;
    case M::GM_FreehandStart:
        // A click with the lasso selects nothing.
        fControllerGlyphActions->RefreshGlyph();
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_FreehandStarted:
        // The lasso toggles what it encloses.
        if (layer != nullptr) {
            SelectInPolygon(layer, layer->Selection());
        }
        fControllerGlyphActions->RefreshGlyph();
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_MeasureStart:
    case M::GM_MeasureStarted:
        // The measure tool stays armed.
        fControllerGlyphActions->RefreshGlyph();
        SetGlyphMode(M::GM_MeasureStart);
        break;
    case M::GM_KnifeStarted:
        // The cut belongs to the knife tool; the tool stays armed.
        SetGlyphMode(M::GM_KnifeStart);
        break;
    case M::GM_NewObjectStart:
    case M::GM_NewObjectStarted:
        // The new object belongs to its tool; the tool stays armed.
        SetGlyphMode(M::GM_NewObjectStart);
        break;
    case M::GM_MoveAnchorStarted:
        // The selected anchors move with the selection.
        UpdateSnapContext();
        fSnapper->SnapMovedAnchors();
        fSelection->GlyphMoveSelectedElements(fDragData->DiffUnits().X, fDragData->DiffUnits().Y);
        SetGlyphMode(M::GM_None);
        break;
    case M::GM_DUMMY:
        // The rest of a Shift-click is swallowed.
        SetGlyphMode(M::GM_None);
        SetCursor(gc::crDefault);
        break;
    default:
        // The pen tool, the knife and the paint bucket keep their mode; the text tool types.
        break;
    }
}

void TControllerGlyph::DblClick() {
    if (ActiveLayer() == nullptr) {
        return;
    }
    // In these modes a click already means something to the tool, such as a zoom step or part of a
    // drawing, so two quick clicks must not switch the selection mode as well.
    switch (fGlyphMode) {
    case M::GM_ZoomInStart:
    case M::GM_UserDefinedContour:
    case M::GM_FreeDrawStart:
    case M::GM_FreeDrawStarted:
    case M::GM_FreeDrawRestart:
        return;
    default:
        break;
    }
    // The indices come from the press on the guideline and are still set, because a click without
    // a drag does not reset them. A guideline takes precedence over the switch between point and
    // element mode below.
    if (TheHorizontalGuidelineIndex >= 0 || TheVerticalGuidelineIndex >= 0 ||
        TheDiagonalGuidelineIndex >= 0) {
        // The guideline's dialog opens at the release.
        GuidelineDoubleClick = true;
        return;
    }
    if (InColorEditMode()) {
        return;
    }
    CompositeDoubleClick = true;
    SetSelectionMode(SelectionMode() == TElementSelectionMode::smElement ? TElementSelectionMode::smPoint
                                                                         : TElementSelectionMode::smElement);
}

// Abandons a press without committing it. It serves moves that arrive after a lost release and
// commits that threw. Since previews are painted on copies, there is nothing in the model to
// restore; resetting the mode and the drag data and repainting is enough.
void TControllerGlyph::CancelGesture() {
    fLeftMouseButtonDown = false;
    tmrAutoScroll->SetEnabled(false);
    if (!InNormalMode()) {
        const TGlyphMode old = fGlyphMode;
        // The field is written directly, so none of the side effects of SetGlyphMode run except
        // the callback, which is made below. With the counter back at 0, the next switch to idle
        // clears the selection as usual.
        fGlyphMode = M::GM_None;
        fNoneCount = 0;
        fControllerGlyphActions->GlyphModeChanged(old, fGlyphMode);
    }
    fDragData->ResetAll();
    SetCursor(gc::crDefault);
    fControllerGlyphActions->InvalidateCanvas();
}

// ---- painting

void TControllerGlyph::PreviewMovePoints(TGlyphLayerNew* aLayer) {
    const TPointActions actions = GetMovePointActions();
    const TPoint diff = fDragData->DiffUnits();
    // The selection is read from the active layer while the points are moved in the copy. That
    // works because the copy was just made from that layer, so element and point indices mean the
    // same in both.
    aLayer->Outline()->Elements().DoMovePoints(*ActiveLayer()->Selection()->PointSelection(), diff.X, diff.Y,
                                               actions, nullptr);
}

void TControllerGlyph::PreviewMoveElements(TGlyphLayerNew* aLayer) {
    UpdateSnapContext();
    fSnapper->SnapMovedElements(ActiveLayer()->SelectionBoundingBoxes()->Elements());
    const TPoint diff = fDragData->DiffUnits();
    TOutlineElements& elements = aLayer->Outline()->Elements();
    TElementSelection* selection = ActiveLayer()->Selection()->ElementSelection();
    for (int32_t i = 0; i < elements.Count(); ++i) {
        if (selection->SelectionExists(i)) {
            elements[i]->MoveElement(diff.X, diff.Y);
        }
    }
}

// Builds the preview for the running gesture, updates the rulers and status, and hands the state
// to the painter. The preview takes the same snapping and the same selection helpers as
// ReleaseLeft, so a new drag mode usually needs a case in both methods.
void TControllerGlyph::PaintTheGlyph() {
    if (!fAvailable) {
        return;
    }
    // The active layer is brought up to date before it is fetched, so the pointer used for the
    // rest of the paint is the current one.
    UpdateActiveLayer();
    TGlyphLayerNew* active = ActiveLayer();
    // The previews live for this paint alone and are freed here, on the painting thread, after it: the
    // copies still refer to the glyph's layer list.
    std::unique_ptr<TGlyphLayerTemp> moving;
    std::unique_ptr<TGlyphLayerSelection> preview;
    // Makes the temporary layer that a drag is allowed to deform, at the variation position of the
    // current base layer, or with an empty tuple if there is none. It reads the active layer, so
    // it may be called just where that has been tested.
    auto makeMoving = [&] {
        TBaseLayer* base = fBaseLayerInstance->Layer();
        TVarTuple* tuple = base != nullptr ? base->Tuple() : nullptr;
        moving = std::make_unique<TGlyphLayerTemp>(fGlyphContainer->Layers(),
                                                   tuple != nullptr ? *tuple : TVarTuple());
        // The copy's change callback is removed so that filling and deforming it does not announce
        // an edit. It is cleared again after the duplication, which covers a handler set during
        // the copy.
        moving->Outline()->fOnChange = nullptr;
        moving->SetSelectionMode(active->SelectionMode());
        moving->Duplicate_C222(active, false, true);
        moving->Outline()->fOnChange = nullptr;
    };
    if (ValidGlyph() && active != nullptr) {
        switch (fGlyphMode) {
        case M::GM_None:
            fDragData->ResetAll();
            break;
        case M::GM_RectangleSelectionStarted:
            preview = std::make_unique<TGlyphLayerSelection>(active);
            // The band is applied to a new copy of the selection in each paint. SelectInPolygon
            // toggles, so working on the previous paint's result would make enclosed points
            // flicker between selected and not selected.
            preview->Assign(*active->Selection());
            UpdateSnapContext();
            fSnapper->CalcEndPoint();
            SelectInRectangle(active, preview.get());
            break;
        case M::GM_MoveBearingLeftStarted:
        case M::GM_MoveBearingRightStarted:
        case M::GM_MoveGuidelineDiagonalStarted:
            UpdateSnapContext();
            fSnapper->CalcEndPoint();
            break;
        case M::GM_MovePointsStarted:
            makeMoving();
            PreviewMovePoints(moving.get());
            break;
        case M::GM_MoveElementsStarted:
            makeMoving();
            PreviewMoveElements(moving.get());
            break;
        case M::GM_OutlineSelectedStarted:
            makeMoving();
            moving->Outline()->Elements().PerformSegmentMove(
                CanvasToUnitsCP(StartPointObsolete), CursorPositionInUnits, fDragDist / ActualZoomFactor());
            break;
        case M::GM_GuidelineHorizontalStarted:
        case M::GM_MoveGuidelineHorizontalStarted:
        case M::GM_GuidelineVerticalStarted:
        case M::GM_MoveGuidelineVerticalStarted:
            UpdateSnapContext();
            fSnapper->SnapMovedGuideline();
            break;
        case M::GM_FreehandStarted:
            preview = std::make_unique<TGlyphLayerSelection>(active);
            preview->Assign(*active->Selection());
            SelectInPolygon(active, preview.get());
            break;
        case M::GM_KnifeStarted:
            UpdateSnapContext();
            fSnapper->SnapAll();
            break;
        case M::GM_MoveAnchorStarted:
            UpdateSnapContext();
            fSnapper->SnapMovedAnchors();
            makeMoving();
            PreviewMoveElements(moving.get());
            break;
        default:
            // The working-point transforms, the measure texts and the new objects preview with their
            // tools.
            break;
        }
    }
    fControllerGlyphActions->PaintRulers();
    fControllerGlyphActions->UpdateStatus();
    fControllerGlyphActions->UpdateHintingIndicator();
    // Without a registered painter the input is not built. The pointers to the moving layer and
    // the preview selection refer to locals of this method, so the receiver must be done with them
    // when the call returns. Both are null in modes that have no such preview, which tells the
    // painter to show the real layer and selection.
    if (fPaintHandOff) {
        TGlyphPaintInput input;
        input.fQuillmoorProject = fFontManager->Project();
        input.fLayer = active;
        input.fActiveMetrics = ActiveMetrics();
        input.fActiveLayer = active;
        input.fMovingLayer = moving.get();
        input.fUserDefinedContour = fNewTrueTypeContour.get();
        input.fFreeDrawLayer = fFreeDrawLayer.get();
        input.fFreehandContour = fFreehandContour.get();
        input.fSelection = preview.get();
        if (fControllerFontActions != nullptr) {
            input.fScriptLanguageInfo = fControllerFontActions->GetScriptLanguageInfo();
            input.fAlternateIndex = fControllerFontActions->AlternateIndex();
        }
        input.fSmartText = fSmartText.get();
        input.fGlyphMode = fGlyphMode;
        input.fScaleFactor = ActualZoomFactor();
        input.fScrollPos = fControllerGlyphActions->GetScrollPosition();
        input.fCurrentOffsetUnits = fCurrentOffsetUnits;
        input.fDragData = fDragData.get();
        // The reduced view applies while the hand is armed or panning, and also when the canvas
        // hide mode asks for it.
        input.fShowAll = fGlyphMode != M::GM_HandStart && fGlyphMode != M::GM_HandStarted &&
                         CanvasHideMode == TCanvasHideMode::hmNone;
        input.fCaretHide = !fCaretVisible;
        input.fBackgroundVisible = fBackgroundVisible;
        input.fBackgroundScale = fBackgroundScale;
        input.fBackgroundPos = {fBackgroundXPos, fBackgroundYPos};
        fPaintHandOff(input);
    }
}

} // namespace qm
