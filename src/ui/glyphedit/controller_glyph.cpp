/*
 * Keeps a glyph window's state in step with the font: which glyph is shown, which layer and
 * metrics apply at the current design location, and how the view is zoomed. The location lives in
 * fBaseLayerInstance, and UpdateActiveLayer derives the layer and metrics instances from it; the
 * other methods read them through ActiveLayer and ActiveMetrics and must cope with null. Font
 * events are gathered as flags between BeginDispatch and EndDispatch, which then asks the window
 * for one refresh. A change of glyph runs through SetGlyphContainer, whose call to RefreshGlyph
 * leads back to UpdateActiveLayer. Changes of selection or mode are wrapped in InsideUpdate.
 */
#include "ui/glyphedit/controller_glyph.h"

#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/state_flags.h"
#include "fontdata/unicode/smart_text.h"
#include "foundation/application_settings.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "outline/selection_boxes.h"
#include "platform/canvas_bitmap.h"
#include "platform/timer.h"
#include "ui/glyphedit/drag_data.h"
#include "ui/glyphedit/free_draw_layer.h"
#include "ui/glyphedit/glyph_selection_helper.h"
#include "ui/glyphedit/glyph_snap.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <cmath>

namespace qm {

// ---- mouse move data

void TMouseMoveData::SetFirst(TShiftState aShift, int32_t X, int32_t Y) {
    (void)aShift;
    // The shift state of the press is not kept; SameLast compares with the state stored by
    // SetLast.
    fPointFirst = {X, Y};
}

void TMouseMoveData::SetLast(TShiftState aShift, int32_t X, int32_t Y) {
    fShiftLast = aShift;
    fPointLast = {X, Y};
}

// True when neither the position nor the shift state differs from the last recorded move. A
// modifier key pressed with the mouse at rest therefore counts as a change.
bool TMouseMoveData::SameLast(TShiftState aShift, int32_t X, int32_t Y) const {
    return fShiftLast == aShift && fPointLast == TPoint{X, Y};
}

// Integer division cuts towards zero: 3 and 6 give 4, while -3 and 0 give -1.
TPoint TMouseMoveData::MidPointOfMove() const {
    return {(fPointFirst.X + fPointLast.X) / 2, (fPointFirst.Y + fPointLast.Y) / 2};
}

// ---- construction

TControllerGlyph::TControllerGlyph(IControllerFontActions* aControllerFontActions,
                                   IControllerGlyphActions* aControllerGlyphActions,
                                   TTrueTypeFontManager* aFontManager, TGlyphSelectionHelper* aSelection,
                                   TGlyphEditPainterBase* aGlyphEditPainter)
    : fControllerFontActions(aControllerFontActions), fControllerGlyphActions(aControllerGlyphActions),
      fSelection(aSelection), fGlyphEditPainter(aGlyphEditPainter), fFontManager(aFontManager) {
    fNewTrueTypeContour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    fFreehandContour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    fBackgroundBitmapOrg = std::make_unique<TCanvasBitmap>();
    fFreeDrawLayer = std::make_unique<TFreeDrawLayer>();
    fFreeDrawLayer->SetOnChange([this](TFreeDrawLayer*) {
        if (fOnAppliedUserAction) {
            fOnAppliedUserAction(this);
        }
    });
    fDragData = std::make_unique<TDragData>();
    // The snapper keeps working with the drag data it is given, so the drag data has to be created
    // first.
    fSnapper = std::make_unique<TGlyphSnapper>(fDragData.get());
    fBaseLayerInstance = std::make_unique<TBaseLayerInstance>();
    fSmartText = std::make_unique<TSmartText>();
    fSmartText->fOnChange = [this](TSmartText*) {
        // The caret shows at once and blinks anew from there.
        fCaretVisible = true;
        // The timer is created further down, after the smart text, so a change notified before
        // that finds it null.
        if (tmrBlinkingCaret != nullptr && tmrBlinkingCaret->Enabled()) {
            tmrBlinkingCaret->SetEnabled(false);
            tmrBlinkingCaret->SetEnabled(true);
        }
        fControllerGlyphActions->TextToolChanged();
        fControllerGlyphActions->InvalidateCanvas();
    };

    tmrBlinkingCaret = std::make_unique<TTimer>();
    tmrBlinkingCaret->SetEnabled(false);
    tmrBlinkingCaret->SetInterval(kCaretBlinkInterval);
    tmrBlinkingCaret->SetOnTimer([this](TTimer*) {
        fCaretVisible = !fCaretVisible;
        fControllerGlyphActions->InvalidateCaret();
    });
    tmrAutoScroll = std::make_unique<TTimer>();
    tmrAutoScroll->SetEnabled(false);
    tmrAutoScroll->SetInterval(kAutoScrollInterval);
    tmrAutoScroll->SetOnTimer([this](TTimer*) { fControllerGlyphActions->AutoScroll(); });

    // The helper is handed this very object. Later changes of location are made in place with
    // Assign or SetLayer, so the pointer stays good until the destructor.
    fSelection->SetBaseLayerInstance(fBaseLayerInstance.get());

    // Needs fDragData, which receives the snap distance. A factor of 1 stands for 96 pixels per
    // inch.
    InitDistanceValues(1.0);
    fBackgroundMono = true;
    fBackgroundMonoColor = fFontManager->AppSettings().BackgroundInitColor;
    fBackgroundScale = fFontManager->AppSettings().BackgroundInitScale;

    // Registered last, so that an event can only reach a fully built controller. The font manager
    // must already have a font container here.
    Font()->Events()->AddListener(this);
}

TControllerGlyph::~TControllerGlyph() {
    // The font container may already be gone when the window closes; there is then nothing to
    // unregister from.
    if (fFontManager->FontContainer() != nullptr && fFontManager->FontContainer()->Events() != nullptr) {
        Font()->Events()->RemoveListener(this);
    }
    // The snapper refers to the drag data; the layer and metrics instances may refer to the location's
    // layer, so they go before the base layer instance.
    fSnapper.reset();
    fDragData.reset();
    fLayerInstance.reset();
    fMetricsInstance.reset();
    fBaseLayerInstance.reset();
    fSmartText.reset();
    tmrBlinkingCaret.reset();
    tmrAutoScroll.reset();
    fNewTrueTypeContour.reset();
    fFreehandContour.reset();
    fBackgroundBitmapOrg.reset();
    fFreeDrawLayer.reset();
}

// Asked of the manager at each call and not cached, so the controller never holds on to a
// container the manager has given up.
TFontContainer* TControllerGlyph::Font() const {
    return fFontManager->FontContainer();
}

void TControllerGlyph::BeginUpdate() {
    Font()->BeginUpdate();
}

void TControllerGlyph::EndUpdate() {
    Font()->EndUpdate();
}

// Does nothing when no gesture is in progress, so the window is not told of a change from GM_None
// to GM_None. The field is set before the call, which lets the window read the new mode from the
// controller while it handles the notification.
void TControllerGlyph::EndGesture() {
    if (fGlyphMode != TGlyphMode::GM_None) {
        const TGlyphMode old = fGlyphMode;
        fGlyphMode = TGlyphMode::GM_None;
        fControllerGlyphActions->GlyphModeChanged(old, fGlyphMode);
    }
}

// ---- font-container listener

bool TControllerGlyph::OwnGlyphIn(TGlyphListEx* aGlyphs) const {
    int32_t index = -1;
    // Find wants somewhere to put the position; only its result matters. Once GlyphsDeleted has
    // cleared fGlyphContainer, the answer is false for any list.
    return fGlyphContainer != nullptr && aGlyphs != nullptr && aGlyphs->Find(fGlyphContainer, index);
}

void TControllerGlyph::BeginDispatch(TFontContainerEventManager*) {
    // Flags of an earlier dispatch must not leak into this one, or EndDispatch would refresh for a
    // change that is already dealt with.
    fInvalidateEvents = {};
}

void TControllerGlyph::EndDispatch(TFontContainerEventManager*) {
    // Deletion outranks the other flags: the same dispatch may also have reported the glyph as
    // changed, and refreshing would ask for a glyph that is no longer there.
    if (fInvalidateEvents.Contains(TGlyphInvalidateEvent::gieGlyphDeleted)) {
        return;
    }
    // RefreshGlyph brings the caption up to date as well, so the caption is updated by itself only
    // when the glyph needs no refresh.
    if (fInvalidateEvents.Contains(TGlyphInvalidateEvent::gieGlyph)) {
        fControllerGlyphActions->RefreshGlyph();
    } else if (fInvalidateEvents.Contains(TGlyphInvalidateEvent::gieCaption)) {
        fControllerGlyphActions->UpdateCaption();
    }
}

void TControllerGlyph::FontChanged(TFontContainerEventManager*, TFontChangeStates aFontChangeStates) {
    fInvalidateEvents.Include(TGlyphInvalidateEvent::gieCaption);
    if (aFontChangeStates.Contains(TFontChangeState::fsSettings) ||
        aFontChangeStates.Contains(TFontChangeState::fsOpenTypeFeatures)) {
        fInvalidateEvents.Include(TGlyphInvalidateEvent::gieGlyph);
    }
    // Handled at once and not left to EndDispatch, since the layer and metrics instances were
    // derived from the former masters and axes. The font's location is taken over here even when
    // fSyncCoordinates is off, which UpdateActiveLayer by itself would not do.
    if (aFontChangeStates.Contains(TFontChangeState::fsMasters) ||
        aFontChangeStates.Contains(TFontChangeState::fsAxes)) {
        if (Font()->LayerInstance() != nullptr) {
            fBaseLayerInstance->Assign(*Font()->LayerInstance());
        }
        UpdateActiveLayer();
    }
}

void TControllerGlyph::GlyphsInserted(TFontContainerEventManager*, TGlyphListEx*) {}

void TControllerGlyph::GlyphsChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) {
    if (fAvailable && OwnGlyphIn(aGlyphs)) {
        fInvalidateEvents.Include(TGlyphInvalidateEvent::gieGlyph);
    }
}

void TControllerGlyph::GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) {
    if (!OwnGlyphIn(aGlyphs)) {
        return;
    }
    // OwnGlyphIn has to be asked before this point, because it compares with fGlyphContainer,
    // which is cleared below.
    fInvalidateEvents.Include(TGlyphInvalidateEvent::gieGlyphDeleted);
    // Makes ValidGlyph false straight away, also for handlers that run later in the same dispatch.
    fAvailable = false;
    // The glyph is freed once the dispatch is over: nothing may keep it, its layers or its selection,
    // or a later paint would come back to it.
    fLayerInstance.reset();
    fActiveLayerIsMaster = false;
    fActiveLayerMaster = nullptr;
    fGlyphContainer = nullptr;
    fSelection->SetGlyph(nullptr);
}

void TControllerGlyph::GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) {
    if (OwnGlyphIn(aGlyphs)) {
        fInvalidateEvents.Include(TGlyphInvalidateEvent::gieCaption);
        fInvalidateEvents.Include(TGlyphInvalidateEvent::gieGlyph);
    }
}

void TControllerGlyph::GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) {
    // ValidGlyph also rules out a glyph that is marked for deletion but not yet reported as
    // deleted.
    if (ValidGlyph() && OwnGlyphIn(aGlyphs)) {
        fInvalidateEvents.Include(TGlyphInvalidateEvent::gieGlyph);
    }
}

void TControllerGlyph::GlyphSyncSelection(TFontContainerEventManager*) {}

// ---- the glyph and its layer

void TControllerGlyph::UpdateActiveLayer() {
    // A load or save thread works on the font: the last state stays until it is done.
    if (fFontManager->Busy()) {
        return;
    }
    // Has to be worked out before the call of ValidGlyph below, which reads fAvailable.
    fAvailable = fGlyphContainer != nullptr &&
                 !fGlyphContainer->fStates.Contains(TGlyphContainerState::gsDeletePending);
    // With synchronised coordinates the window follows the font's common location; otherwise it
    // keeps its own.
    if (Font()->fSyncCoordinates && Font()->LayerInstance() != nullptr) {
        fBaseLayerInstance->Assign(*Font()->LayerInstance());
    }
    // Dropped before new ones are requested, so that when no layer can be had the accessors give
    // null and not the layer of the former location.
    fLayerInstance.reset();
    fMetricsInstance.reset();
    fActiveLayerIsMaster = false;
    fActiveLayerMaster = nullptr;
    if (ValidGlyph() && fGlyphContainer->Layers() != nullptr) {
        fLayerInstance = fGlyphContainer->Layers()->InstanceNeededEx(fBaseLayerInstance->Layer());
        TGlyphLayerNew* layer = fLayerInstance != nullptr ? fLayerInstance->Layer() : nullptr;
        if (layer == nullptr) {
            // An instance without a layer is discarded, so that ValidLayer, which looks at the
            // instance, and ActiveLayer, which looks at the layer, agree.
            fLayerInstance.reset();
        } else {
            fActiveLayerIsMaster = layer->IsMaster();
            // Null when the layer is not of the master type. ActiveLayerEditable wants both this
            // pointer and the flag above.
            fActiveLayerMaster = dynamic_cast<TGlyphLayerMaster*>(layer);
        }
    }
    // Metrics belong to the font and not to the glyph, so they are fetched even when no glyph is
    // shown.
    if (Font()->FontMasters() != nullptr) {
        fMetricsInstance = Font()->FontMasters()->MetricsNeeded(fBaseLayerInstance->Layer());
    }
}

void TControllerGlyph::SetGlyphContainer(TGlyphContainer* aGlyph) {
    // Read before the layer is dropped: the selection mode of the old glyph is carried over to the
    // new one, so a user editing points stays in point mode when moving on.
    const bool hadLayer = ValidGlyph() && ActiveLayer() != nullptr;
    const TElementSelectionMode mode =
        hadLayer ? ActiveLayer()->SelectionMode() : TElementSelectionMode::smUnknown;
    if (aGlyph != fGlyphContainer) {
        // The old layer goes before the new glyph is stored, so that the new glyph is never paired
        // with the layer of the previous one.
        fLayerInstance.reset();
        fActiveLayerIsMaster = false;
        fActiveLayerMaster = nullptr;
        fGlyphContainer = aGlyph;
        if (aGlyph != nullptr) {
            fSmartText->SetCurrentCharEx(aGlyph->PreferredCodePoint(), aGlyph->Name());
        }
        // Through this call the window runs UpdateActiveLayer, so from the next line on ValidGlyph
        // and ActiveLayer speak of the new glyph.
        fControllerGlyphActions->RefreshGlyph();
        if (hadLayer && ValidGlyph() && ActiveLayer() != nullptr && ActiveLayer()->SelectionMode() != mode) {
            InsideUpdate([&] { ActiveLayer()->SetSelectionMode(mode); });
        }
    }
    // Also done when the glyph is the same as before, as is the notification below.
    fSelection->SetGlyph(aGlyph);
    if (fGlyphChanged) {
        fGlyphChanged(this);
    }
}

void TControllerGlyph::SelectGlyph(TGlyphContainer* aGlyph) {
    SetGlyphContainer(aGlyph);
    if (!ValidGlyph() || ActiveLayer() == nullptr) {
        return;
    }
    const TGlyphDrawMode format = fGlyphContainer->ModeNormalized(TGlyphDrawMode::gdmColorIfAvailable);
    const TElementSelectionMode mode = SelectionMode();
    // Either colour mode counts as being on, so a COLR glyph already in smColorSVG mode is left as
    // it is. For a monochrome glyph a colour mode falls back to smElement, while point mode stays.
    const bool colourOn =
        mode == TElementSelectionMode::smColorCOLR || mode == TElementSelectionMode::smColorSVG;
    if (format == TGlyphDrawMode::gdmColorCOLR && !colourOn) {
        SetSelectionMode(TElementSelectionMode::smColorCOLR);
    } else if (format == TGlyphDrawMode::gdmColorSVG && !colourOn) {
        SetSelectionMode(TElementSelectionMode::smColorSVG);
    } else if (format == TGlyphDrawMode::gdmMonochrome && colourOn) {
        SetSelectionMode(TElementSelectionMode::smElement);
    }
}

void TControllerGlyph::SelectGlyphLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer) {
    if (aLayer != fBaseLayerInstance->Layer()) {
        // The location moves first, so the glyph chosen below is resolved at the new one. The
        // refresh is needed here because SetGlyphContainer does not refresh when the glyph stays
        // the same.
        fBaseLayerInstance->SetLayer(aLayer);
        fControllerGlyphActions->RefreshGlyph();
    }
    SelectGlyph(aGlyph);
}

bool TControllerGlyph::JumpToGlyph(int32_t aGlyphIndex) {
    if (aGlyphIndex < 0 || aGlyphIndex >= Font()->Count()) {
        return false;
    }
    // The gesture's mode belongs to the glyph being left, so it ends before the switch. An index
    // out of range returns earlier and leaves the gesture running.
    EndGesture();
    SetGlyphContainer(Font()->Items(aGlyphIndex));
    return true;
}

void TControllerGlyph::GlyphNext() {
    if (fGetNextGlyph) {
        // Primed with the current index: a handler that leaves it alone says there is no further
        // glyph, and nothing moves.
        int32_t next = GlyphIndex();
        fGetNextGlyph(this, GlyphIndex(), next);
        if (next != GlyphIndex()) {
            JumpToGlyph(next);
        }
    }
}

void TControllerGlyph::GlyphPrevious() {
    if (fGetPrevGlyph) {
        int32_t previous = GlyphIndex();
        fGetPrevGlyph(this, GlyphIndex(), previous);
        if (previous != GlyphIndex()) {
            JumpToGlyph(previous);
        }
    }
}

// Puts the same question as GlyphNext without acting on the answer, so the handler is also called
// when no move follows. Without a handler there is no navigation.
bool TControllerGlyph::CanNavNext() {
    if (!fGetNextGlyph) {
        return false;
    }
    int32_t next = GlyphIndex();
    fGetNextGlyph(this, GlyphIndex(), next);
    return next != GlyphIndex();
}

bool TControllerGlyph::CanNavPrevious() {
    if (!fGetPrevGlyph) {
        return false;
    }
    int32_t previous = GlyphIndex();
    fGetPrevGlyph(this, GlyphIndex(), previous);
    return previous != GlyphIndex();
}

// ---- coordinates and zoom

TCoordinatePoint TControllerGlyph::CanvasToUnits(int32_t X, int32_t Y) {
    return {fControllerGlyphActions->CanvasToUnitsX(static_cast<float>(X)),
            fControllerGlyphActions->CanvasToUnitsY(static_cast<float>(Y))};
}

TCoordinatePoint TControllerGlyph::CanvasToUnitsCP(const TPoint& aPoint) {
    return CanvasToUnits(aPoint.X, aPoint.Y);
}

TPoint TControllerGlyph::UnitsToCanvas(const TCoordinatePoint& aPoint) {
    // Rounding to whole pixels means that a conversion to the canvas and back need not return the
    // exact units.
    return {RoundToInt(fControllerGlyphActions->UnitsToCanvasX(static_cast<float>(aPoint.X))),
            RoundToInt(fControllerGlyphActions->UnitsToCanvasY(static_cast<float>(aPoint.Y)))};
}

// The margin is in pixels, so its size in units shrinks as the zoom grows. With a margin of 4, X =
// 100 covers pixels 96 to 104.
TDoubleRect TControllerGlyph::MarginRectUnits(int32_t X, int32_t Y) {
    return TDoubleRect::Create(CanvasToUnits(X - fSelectionMargin, Y - fSelectionMargin),
                               CanvasToUnits(X + fSelectionMargin, Y + fSelectionMargin), true);
}

double TControllerGlyph::ActualZoomFactor() const {
    return fControllerGlyphActions->GetActualZoomFactor();
}

void TControllerGlyph::ApplyZoomFit(const TDoubleRect& aRect, double aWidth, double aHeight, double aScale,
                                    double aEmpty, bool aStopAutoCenter) {
    // Held as double so that the ratios below are not cut to whole numbers.
    const double W = fControllerGlyphActions->GetCanvasWidth();
    const double H = fControllerGlyphActions->GetCanvasHeight();
    double zoom = aEmpty;
    if (aWidth > 0 && aHeight > 0) {
        // The smaller ratio lets both directions fit. A canvas of 800 by 600 and a box of 500 by
        // 1000 give min(1.6, 0.6) = 0.6, and with a scale of 0.92 a zoom of 0.552 pixels per unit.
        // A direction without extent is ignored, and with none at all aEmpty is the zoom.
        zoom = aScale * std::min(W / aWidth, H / aHeight);
    } else if (aWidth > 0) {
        zoom = aScale * W / aWidth;
    } else if (aHeight > 0) {
        zoom = aScale * H / aHeight;
    }
    // The zoom is set first, so that the centring takes place at the new scale.
    fControllerGlyphActions->SetActualZoomFactor(zoom, aStopAutoCenter);
    const TCoordinatePoint centre = aRect.CenterPoint();
    fControllerGlyphActions->CenterCoordinate({static_cast<float>(centre.X), static_cast<float>(centre.Y)});
}

void TControllerGlyph::CenterAndZoomGlyph() {
    TGlyphLayerNew* layer = ActiveLayer();
    if (layer == nullptr) {
        return;
    }
    AutoCenterAndZoomGlyph = true;
    TDoubleRect r = layer->Outline()->BoundingBoxInk();
    // The width before the side bearings stand in for an empty box.
    const double w = r.Right - r.Left;
    // For a glyph without ink, such as a space, the side bearings only serve to centre the view.
    // The width passed on stays 0, so the height alone sets the zoom.
    if (w == 0) {
        r.Left = layer->Metrics()->PosLSB();
        r.Right = layer->Metrics()->PosRSB();
    }
    if (TVariationMetrics* metrics = ActiveMetrics()) {
        // Bottom holds the larger Y here and Top the smaller, and the box can only grow. Ink from
        // -10 to 700 with f_hcla 900 and f_hcld -200 becomes -200 to 900, a height of 1100.
        r.Bottom = std::max<double>(r.Bottom, metrics->f_hcla);
        r.Top = std::min<double>(r.Top, metrics->f_hcld);
    }
    const double h = r.Bottom - r.Top;
    // The scale of 0.92 leaves some room around the glyph. Passing false keeps the view following
    // the glyph, in line with the flag set above.
    ApplyZoomFit(r, w, h, 0.92, 0.2, false);
}

void TControllerGlyph::ZoomToSelection(double aScale) {
    TGlyphLayerNew* layer = ActiveLayer();
    if (layer == nullptr) {
        return;
    }
    TDoubleRect r;
    TGlyphLayerSelection* selection = layer->Selection();
    // Each mode looks at its own kind of selection; an empty one falls back to a box of the whole
    // layer.
    if (InColorEditMode()) {
        TElementSelection* colour = selection->ColorGlyphSelection();
        r = colour != nullptr && colour->Count() > 0 ? layer->SelectionBoundingBoxes()->ColorGlyph()
                                                     : layer->BoundingBoxByMode(TGlyphDrawMode::gdmColorCOLR);
    } else if (SelectionMode() == TElementSelectionMode::smPoint) {
        r = selection->PointSelection()->Count() > 0 ? layer->SelectionBoundingBoxes()->Point()
                                                     : layer->Outline()->BoundingBox();
    } else {
        r = selection->ElementSelection()->Count() > 0 ? layer->SelectionBoundingBoxes()->Elements()
                                                       : layer->Outline()->BoundingBox();
    }
    // A selection without extent, such as one point, gets 5 pixels per unit whatever aScale says.
    // Passing true ends the automatic fit, which would otherwise override this view.
    ApplyZoomFit(r, r.Right - r.Left, r.Bottom - r.Top, aScale, 5, true);
}

void TControllerGlyph::ZoomStepIn() {
    // The two steps are reciprocal, 1.25 × 0.8 = 1, so a step in and a step out cancel unless the
    // window clamps the zoom.
    fControllerGlyphActions->SetActualZoomFactor(ActualZoomFactor() * kZoomStepIn, true);
}

void TControllerGlyph::ZoomStepOut() {
    fControllerGlyphActions->SetActualZoomFactor(ActualZoomFactor() * kZoomStepOut, true);
}

// Scales the pixel distances with the display, so they keep their apparent size. A factor of 2
// gives a drag distance of 6, a snap distance of 12 and a selection margin of 8.
void TControllerGlyph::InitDistanceValues(double aFactor) {
    fDragDist = RoundToInt(3 * aFactor);
    fSnapDist = RoundToInt(6 * aFactor);
    // The drag data keeps its own snap distance and has to be told whenever the controller's
    // changes.
    fDragData->InitSnapDistance(fSnapDist);
    fWorkDist = RoundToInt(20 * aFactor);
    fSelectionMargin = RoundToInt(4 * aFactor);
    fWorkingPointHalfSize = RoundToInt(4 * aFactor);
    fWorkingPointSkewHalfSizeSmall = RoundToInt(2 * aFactor);
    fWorkingPointSkewHalfSizeLarge = RoundToInt(3 * aFactor);
}

void TControllerGlyph::Scrolled() {
    // Restarting the timer keeps the caret visible just after a scroll. A stopped timer is not
    // started by this.
    if (fGlyphMode == TGlyphMode::GM_TextToolStart && tmrBlinkingCaret->Enabled()) {
        fCaretVisible = true;
        tmrBlinkingCaret->SetEnabled(false);
        tmrBlinkingCaret->SetEnabled(true);
    }
}

void TControllerGlyph::SyncNeeded() {
    fSelection->SyncNeeded();
}

// Copies the current state into the snapper's context. Nothing updates that copy when the view
// scrolls or zooms or the layer is replaced, so it has to be filled again before it is used; the
// pointers in it are borrowed.
void TControllerGlyph::UpdateSnapContext() {
    TGlyphSnapContext& context = fSnapper->Context();
    const int32_t width = fControllerGlyphActions->GetCanvasWidth();
    const int32_t height = fControllerGlyphActions->GetCanvasHeight();
    context.Zoom = ActualZoomFactor();
    // ScaleToPPI multiplies by the window's pixels per inch and divides by 96, so passing 96
    // yields the pixels per inch themselves, for example 144 on a display at 150 %.
    context.PixelsPerInch = fControllerGlyphActions->ScaleToPPI(96);
    const TCoordinatePoint topLeft = CanvasToUnits(0, 0);
    const TCoordinatePoint bottomRight = CanvasToUnits(width, height);
    // Canvas Y runs down while unit Y runs up, so the canvas bottom supplies the smaller Y value.
    context.VisibleUnits = {topLeft.X, bottomRight.Y, bottomRight.X, topLeft.Y};
    context.CenterUnits = CanvasToUnits(width / 2, height / 2);
    context.GlyphMode = fGlyphMode;
    TQuillmoorProject* project = fFontManager->Project();
    // Without a project there is neither grid nor guidelines, and the project's snap switches
    // count as off.
    context.Grid = project != nullptr ? project->Grid() : nullptr;
    context.GuideLines = project != nullptr ? project->GuideLines() : nullptr;
    context.ElementsSnapTo = project != nullptr && project->ElementsSnapTo();
    context.MaskVisible = project != nullptr && project->MaskVisible();
    context.MaskSnapTo = project != nullptr && project->MaskSnapTo();
    TGlyphLayerNew* layer = ActiveLayer();
    context.Outline = layer != nullptr ? layer->Outline() : nullptr;
    context.Selection = layer != nullptr ? layer->Selection()->PointSelection() : nullptr;
    context.IsMaster = fActiveLayerIsMaster;
    context.Mask = layer != nullptr ? layer->Mask() : nullptr;
    // Either step may be missing; the angle is then 0, which means upright.
    context.ItalicAngle = fMetricsInstance != nullptr && fMetricsInstance->MetricsEx() != nullptr
                              ? fMetricsInstance->MetricsEx()->fItalicAngle
                              : 0;
}

void TControllerGlyph::SelectAndCenterContour(int32_t aIndex) {
    TGlyphLayerNew* layer = ActiveLayer();
    if (layer == nullptr || aIndex < 0 || aIndex >= layer->Outline()->Elements().Count()) {
        return;
    }
    InsideUpdate([&] {
        // The mode has to be set before ZoomToSelection, which picks the box to fit by mode. This
        // call opens a further update bracket inside the current one and ends any gesture.
        SetSelectionMode(TElementSelectionMode::smElement);
        // Cleared first, so that the fit is made to this contour and not to a box around an
        // earlier selection as well.
        layer->Selection()->ClearSelections();
        layer->Selection()->AddElementSelection(aIndex);
        ZoomToSelection(0.4);
    });
}

void TControllerGlyph::SelectAndCenterPoint(int32_t aContourIndex, int32_t aPointIndex) {
    TGlyphLayerNew* layer = ActiveLayer();
    if (layer == nullptr || aContourIndex < 0 || aContourIndex >= layer->Outline()->Elements().Count()) {
        return;
    }
    // The element may be something other than a path; it then has no points to select and the call
    // does nothing.
    TOutlinePath* path = layer->Outline()->Elements()[aContourIndex]->AsPath();
    if (path == nullptr || aPointIndex < 0 || aPointIndex >= path->Contour().Count()) {
        return;
    }
    InsideUpdate([&] {
        SetSelectionMode(TElementSelectionMode::smPoint);
        layer->Selection()->ClearSelections();
        layer->Selection()->AddPointSelection(aContourIndex, aPointIndex);
        // The scale of 0.75 matters only if the box has an extent; otherwise ZoomToSelection uses
        // its fixed zoom.
        ZoomToSelection(0.75);
    });
}

// ---- properties

TGlyphLayerNew* TControllerGlyph::ActiveLayer() const {
    // The instance is replaced by each UpdateActiveLayer that is not held off by a busy font
    // manager, so callers should ask again and not store the pointer.
    return fLayerInstance != nullptr ? fLayerInstance->Layer() : nullptr;
}

TVariationMetrics* TControllerGlyph::ActiveMetrics() const {
    return fMetricsInstance != nullptr ? fMetricsInstance->Metrics() : nullptr;
}

bool TControllerGlyph::ActiveLayerEditable() const {
    return fActiveLayerIsMaster && fActiveLayerMaster != nullptr && !fFontManager->Busy() &&
           (fActiveLayerMaster->BaseLayer() == nullptr || !fActiveLayerMaster->BaseLayer()->Locked());
}

int32_t TControllerGlyph::GlyphIndex() const {
    return fGlyphContainer != nullptr ? fGlyphContainer->GlyphIndex() : -1;
}

bool TControllerGlyph::ValidGlyph() const {
    // The pending state is tested here again, as the glyph may have been marked for deletion after
    // fAvailable was last worked out.
    return fAvailable && fGlyphContainer != nullptr &&
           !fGlyphContainer->fStates.Contains(TGlyphContainerState::gsDeletePending);
}

bool TControllerGlyph::CurrentGlyphIsColor() const {
    return fGlyphContainer != nullptr && fGlyphContainer->HasColor();
}

bool TControllerGlyph::InColorEditMode() const {
    const TElementSelectionMode mode = SelectionMode();
    return ValidGlyph() &&
           (mode == TElementSelectionMode::smColorCOLR || mode == TElementSelectionMode::smColorSVG);
}

TElementSelectionMode TControllerGlyph::SelectionMode() const {
    TGlyphLayerNew* layer = ActiveLayer();
    return layer != nullptr ? layer->SelectionMode() : TElementSelectionMode::smUnknown;
}

void TControllerGlyph::SetSelectionMode(TElementSelectionMode aValue) {
    TGlyphLayerNew* layer = ActiveLayer();
    if (layer == nullptr) {
        return;
    }
    // The gesture ends even if aValue is the mode already in force, because what is being dragged
    // was chosen under the previous selection state.
    InsideUpdate([&] {
        layer->SetSelectionMode(aValue);
        EndGesture();
    });
}

// Gives 0 outside point mode even if the layer still holds selected points, so commands on points
// see nothing to act on.
int32_t TControllerGlyph::NumberOfSelectedPoints() const {
    TGlyphLayerNew* layer = ActiveLayer();
    if (layer == nullptr || SelectionMode() != TElementSelectionMode::smPoint) {
        return 0;
    }
    return layer->Selection()->PointSelection()->Count();
}

// Counts in element mode alone; in the colour modes the result is 0.
int32_t TControllerGlyph::NumberOfSelectedElements() const {
    TGlyphLayerNew* layer = ActiveLayer();
    if (layer == nullptr || SelectionMode() != TElementSelectionMode::smElement) {
        return 0;
    }
    return layer->Selection()->ElementSelection()->Count();
}

// Without a layer the result is 0, which is also a possible position, so callers that need to know
// the difference must test ActiveLayer.
double TControllerGlyph::MetricsLeft() const {
    TGlyphLayerNew* layer = ActiveLayer();
    return layer != nullptr ? layer->Metrics()->PosLSB() : 0;
}

double TControllerGlyph::MetricsRight() const {
    TGlyphLayerNew* layer = ActiveLayer();
    return layer != nullptr ? layer->Metrics()->PosRSB() : 0;
}

bool TControllerGlyph::FreeDrawIsEmpty() const {
    return fFreeDrawLayer->IsEmpty();
}

} // namespace qm
