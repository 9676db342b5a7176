/*
 * Keeps one drawing of a glyph for one base layer: an outline with metrics, a mask, a selection,
 * selection boxes, issues and tags, of which all but the outline and metrics are made on first
 * use. Most operations go straight to the outline, and the layer then drops what the change made
 * stale and notes the change on its glyph. Derived layers supply the base layer, the reaction to
 * change events and the holder of the selection. Compatible master layers and the intermediate
 * layers share the default master's selection, so Selection() may answer with another layer's
 * object. Layer lists, glyphs and fonts may be missing, and the lookups then yield null, -1 or an
 * empty string.
 */
#include "outline/glyph_layer.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/content_serial.h"
#include "geometry/outline_contours.h"
#include "outline/component_walk.h"
#include "outline/composite_member.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_issues.h"
#include "outline/outline_metrics.h"
#include "outline/selection_boxes.h"
#include "rtl/exceptions.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <cmath>
#include <utility>
#include <vector>

namespace qm {

namespace {

// The font's tag list, through the layer list's glyph; null for a layer of no font.
TTagSettings* TagSettingsOfLayers(TGlyphLayers* aOwner) {
    TGlyphContainer* glyph = aOwner != nullptr ? aOwner->Glyph() : nullptr;
    TFontContainer* font = glyph != nullptr ? glyph->FontContainer() : nullptr;
    return font != nullptr ? font->Tags() : nullptr;
}

// The glyph's colour layers; null without a glyph or colour layers.
TColorGlyphs* ColorLayersOf(TGlyphContainer* aGlyph) {
    return aGlyph != nullptr ? aGlyph->ColorGlyphs() : nullptr;
}

// The default master layer of a layer list, as a layer that owns a selection; null without one.
TGlyphLayerMaster* DefaultMasterLayerOf(TGlyphLayers* aOwner) {
    return aOwner != nullptr ? aOwner->DefaultMaster() : nullptr;
}

} // namespace

// ---- TBaseGlyphLayer

TBaseGlyphLayer::TBaseGlyphLayer(TGlyphLayers* aOwner) : fOwner(aOwner) {
    // Made here and kept until the destructor, which is why Outline() and Metrics() use fMain
    // without a null check. The data receives a layer that is still under construction.
    fMain = std::make_unique<TOutlineData>(this);
}

TBaseGlyphLayer::~TBaseGlyphLayer() {
    // The collector may run this on its own thread: every hook goes first, and nothing freed below
    // calls back into the layer, its list, its glyph or its font.
    if (fSelection != nullptr) {
        fSelection->fOnChange = nullptr;
    }
    if (fSelectionBoundingBoxes != nullptr) {
        fSelectionBoundingBoxes->fOnChange = nullptr;
    }
    if (fTagObject != nullptr) {
        fTagObject->fOnChange = nullptr;
    }
    // The explicit resets fix the order of destruction whatever the order of the member
    // declarations: the helper objects go first and the outline data last.
    fSelectionBoundingBoxes.reset();
    fSelection.reset();
    fTagObject.reset();
    fIssues.reset();
    fMain.reset();
}

// Made on first call although the method is const. Once made the object stays until the layer
// dies, and InvalidateIssues only marks it stale, so a pointer taken here outlives invalidation.
TOutlineIssues* TBaseGlyphLayer::Issues() const {
    if (fIssues == nullptr) {
        fIssues = std::make_unique<TOutlineIssues>(const_cast<TBaseGlyphLayer*>(this));
    }
    return fIssues.get();
}

TSelectionBoundingBoxes* TBaseGlyphLayer::SelectionBoundingBoxes() const {
    if (fSelectionBoundingBoxes == nullptr) {
        auto* self = const_cast<TBaseGlyphLayer*>(this);
        fSelectionBoundingBoxes = std::make_unique<TSelectionBoundingBoxes>(self);
        // A change in the boxes is handled as a selection change, through the derived layer's
        // DoSelectionChange. The destructor clears this hook because it captures the bare layer
        // pointer.
        fSelectionBoundingBoxes->fOnChange = [self](TObjectEx* Sender) { self->DoSelectionChange(Sender); };
    }
    return fSelectionBoundingBoxes.get();
}

TTagObject* TBaseGlyphLayer::TagObject() const {
    if (fTagObject == nullptr) {
        // The layer's list, glyph and font never change, so the tag list found now is the one the layer
        // was made in.
        auto* self = const_cast<TBaseGlyphLayer*>(this);
        fTagObject = std::make_unique<TTagObject>(TagSettingsOfLayers(fOwner));
        // The glyph is looked up when the tag changes and may be null, in which case nobody is
        // told.
        fTagObject->fOnChange = [self](TObjectEx*) {
            if (TGlyphContainer* glyph = self->Glyph()) {
                glyph->TagPropertyChanged();
            }
        };
    }
    return fTagObject.get();
}

// Boxes that were never asked for hold nothing stale, so none are made just to be invalidated.
void TBaseGlyphLayer::InvalidateSelectionBoxes() {
    if (fSelectionBoundingBoxes != nullptr) {
        fSelectionBoundingBoxes->Invalidate();
    }
}

void TBaseGlyphLayer::InvalidateIssues() {
    if (fIssues != nullptr) {
        fIssues->Invalidate();
    }
}

// Derived layers must override this. DisplayName, IsMaster, BoundingBoxByMode and the colour hit
// tests all ask for the base layer and cannot work on the plain base class.
TBaseLayer* TBaseGlyphLayer::BaseLayer() const {
    AbstractError();
}

void TBaseGlyphLayer::DoOutlineChange(TObjectEx*) {
    AbstractError();
}

void TBaseGlyphLayer::DoMetricsChange(TObjectEx*) {
    AbstractError();
}

void TBaseGlyphLayer::DoSelectionChange(TObjectEx*) {
    AbstractError();
}

// The selection in force, made on demand by the layer that holds it. The holder can change when
// layers gain or lose compatibility, so fetch it anew instead of keeping the pointer.
TGlyphLayerSelection* TBaseGlyphLayer::Selection() const {
    return SelectionHolder()->OwnSelection();
}

// Null as long as the holder has made no selection. Use this where an absent selection means there
// is nothing to do, so that none is created needlessly.
TGlyphLayerSelection* TBaseGlyphLayer::MadeSelection() const {
    return SelectionHolder()->fSelection.get();
}

const TBaseGlyphLayer* TBaseGlyphLayer::SelectionHolder() const {
    AbstractError();
}

// Ignores sharing and makes the selection on this very layer. Its change hook therefore reports to
// the layer that holds the selection, not to the one on which Selection() was called.
TGlyphLayerSelection* TBaseGlyphLayer::OwnSelection() const {
    if (fSelection == nullptr) {
        auto* self = const_cast<TBaseGlyphLayer*>(this);
        fSelection = std::make_unique<TGlyphLayerSelection>(self);
        fSelection->fOnChange = [self](TObjectEx* Sender) { self->DoSelectionChange(Sender); };
    }
    return fSelection.get();
}

void TBaseGlyphLayer::ClearOwnSelection() {
    if (fSelection != nullptr) {
        fSelection->Clear();
    } else {
        // With no selection of its own the layer turns to the glyph as a whole. Glyph() may be
        // null here and is passed on as it is.
        TGlyphLayerSelection::ClearGlyphSelections(Glyph());
    }
}

TGlyphContainer* TBaseGlyphLayer::Glyph() const {
    return fOwner != nullptr ? fOwner->Glyph() : nullptr;
}

TFontContainer* TBaseGlyphLayer::Font() const {
    TGlyphContainer* glyph = Glyph();
    return glyph != nullptr ? glyph->FontContainer() : nullptr;
}

TOutlineBase* TBaseGlyphLayer::Outline() const {
    return fMain->Outline();
}

TOutlineMetrics* TBaseGlyphLayer::Metrics() const {
    return fMain->Metrics();
}

std::u16string TBaseGlyphLayer::DisplayName() const {
    const TBaseLayer* base = BaseLayer();
    return base != nullptr ? base->Name() : std::u16string();
}

// -1 stands for a layer without a glyph.
int32_t TBaseGlyphLayer::GlyphIndex() const {
    const TGlyphContainer* glyph = Glyph();
    return glyph != nullptr ? glyph->GlyphIndex() : -1;
}

bool TBaseGlyphLayer::IsMaster() const {
    const TBaseLayer* base = BaseLayer();
    return base != nullptr && base->IsMaster();
}

void TBaseGlyphLayer::DoStateChange(TLayerStates aEnter, TLayerStates aLeave) {
    // Leaving wins over entering: a state given in both sets ends up cleared, yet it still counts
    // as entered in the test below.
    fStates = (fStates + aEnter) - aLeave;
    // The marks of a walk (the runner's hinting walk, a paste) are no change of the glyph.
    static const TLayerStates kWalkMarks{TLayerState::lsCustom, TLayerState::lsRemoveHinting,
                                         TLayerState::lsHasMemberRemoveHinting};
    // Only entered states count, so a call that merely clears states notes no change. Entering
    // lsCustom alone leaves an empty set and stays silent, while lsCustom with lsSelectionChanged
    // leaves one state and is noted.
    if (!(aEnter - kWalkMarks).IsEmpty()) {
        NoteGlyphChange();
    }
}

void TBaseGlyphLayer::NoteGlyphChange() {
    if (TGlyphContainer* glyph = Glyph()) {
        glyph->NoteStateChange();
    }
}

// Sets the state directly instead of through DoStateChange, and notes the change even when the
// mark was already set.
void TBaseGlyphLayer::MarkForUndoRedo() {
    fStates.Include(TLayerState::lsUndoRedo);
    NoteGlyphChange();
}

// A shared selection shows in several masters at once, so the boxes of each layer in the list are
// dropped. A layer without a list has just its own.
void TBaseGlyphLayer::InvalidateMasterSelectionBoxes() {
    if (fOwner == nullptr) {
        InvalidateSelectionBoxes();
        return;
    }
    for (int32_t i = 0; i < fOwner->Count(); ++i) {
        fOwner->Items(i)->InvalidateSelectionBoxes();
    }
}

// Clears the elements in the selection in force, which may belong to the default master layer. The
// decomposing methods call it afterwards because element selections are indices, and these no
// longer name the same elements once components have been replaced.
void TBaseGlyphLayer::ClearSelectedElements() {
    if (TGlyphLayerSelection* selection = MadeSelection()) {
        selection->ClearElementSelection();
    }
}

// ---- selection modes

TElementSelectionMode TBaseGlyphLayer::SelectionMode() const {
    return Selection()->SelectionModeForw();
}

// Switching to elements or points also puts the matching submode back to its starting value,
// csmResize or psmMove. Setting the mode already in force returns early and so keeps the submode.
void TBaseGlyphLayer::SetSelectionMode(TElementSelectionMode aValue) {
    if (aValue == SelectionMode()) {
        return;
    }
    Selection()->SetSelectionModeForw(aValue);
    if (aValue == TElementSelectionMode::smElement) {
        SetContourSelectionMode(TContourSelectionMode::csmResize);
    } else if (aValue == TElementSelectionMode::smPoint) {
        SetPointSelectionMode(TPointSelectionMode::psmMove);
    }
}

TContourSelectionMode TBaseGlyphLayer::ContourSelectionMode() const {
    return Selection()->ContourSelectionModeForw();
}

void TBaseGlyphLayer::SetContourSelectionMode(TContourSelectionMode aValue) {
    if (aValue == ContourSelectionMode()) {
        return;
    }
    // The list's control point contour is reset before rotate and skew takes effect. Asking for
    // that mode again while it is active does not get this far, so the contour then stays.
    if (aValue == TContourSelectionMode::csmRotateAndSkew && fOwner != nullptr) {
        fOwner->ResetControlPointContour();
    }
    Selection()->SetContourSelectionModeForw(aValue);
}

TPointSelectionMode TBaseGlyphLayer::PointSelectionMode() const {
    return Selection()->PointSelectionMode();
}

void TBaseGlyphLayer::SetPointSelectionMode(TPointSelectionMode aValue) {
    Selection()->SetPointSelectionMode(aValue);
}

// ---- forwarded outline operations

bool TBaseGlyphLayer::AddOnCurveExtremes(bool aLocal) {
    return Outline()->AddOnCurveExtremes(aLocal);
}

bool TBaseGlyphLayer::CorrectContourDirections() {
    return Outline()->CorrectContourDirections();
}

// The outline works first and the selection is cleared second; the selected indices refer to the
// element list as it was before.
void TBaseGlyphLayer::Decompose() {
    Outline()->Decompose();
    ClearSelectedElements();
}

void TBaseGlyphLayer::Decompose(const TElementSelection& aSelectionIn, TElementSelection& aSelectionOut) {
    Outline()->Decompose(aSelectionIn, aSelectionOut);
    ClearSelectedElements();
}

void TBaseGlyphLayer::DecomposeHybrids() {
    Outline()->DecomposeHybrids();
    ClearSelectedElements();
}

void TBaseGlyphLayer::ProcessElementsOutOfBounds() {
    Outline()->ProcessElementsOutOfBounds();
    ClearSelectedElements();
}

void TBaseGlyphLayer::ForceFirstOnCurve() {
    Outline()->Elements().ForceFirstOnCurve();
}

// This and the similar clean-up calls leave the selection alone. PreventSelectionOutOfBounds can
// be called afterwards to drop indices that no longer resolve.
void TBaseGlyphLayer::DeleteOpenContours() {
    Outline()->Elements().DeleteOpenContours();
}

void TBaseGlyphLayer::DeleteSinglePointContours() {
    Outline()->Elements().DeleteSinglePointContours();
}

void TBaseGlyphLayer::ResetComposites() {
    Outline()->Elements().ResetComposites();
}

void TBaseGlyphLayer::ForceSupportedComponents() {
    Outline()->ForceSupportedComponents();
}

void TBaseGlyphLayer::FlattenComponents() {
    Outline()->FlattenComponents();
}

void TBaseGlyphLayer::InitCompositeConnections() {
    Outline()->InitCompositeConnections();
}

bool TBaseGlyphLayer::FixDuplicateKnots() {
    return Outline()->FixDuplicateKnots();
}

bool TBaseGlyphLayer::RemoveContoursWithOneAndTwoPoints() {
    return Outline()->RemoveContoursWithOneAndTwoPoints();
}

bool TBaseGlyphLayer::RemoveDuplicateComponents() {
    return Outline()->RemoveDuplicateComponents();
}

bool TBaseGlyphLayer::RemoveDuplicateContours() {
    return Outline()->RemoveDuplicateContours();
}

bool TBaseGlyphLayer::RemoveEmptyComponents() {
    return Outline()->RemoveEmptyComponents();
}

bool TBaseGlyphLayer::RemoveDuplicateElements() {
    return Outline()->RemoveDuplicateElements();
}

bool TBaseGlyphLayer::RemoveRedundantPoints(bool aAllowOnCurveDiagonals, bool aAllowOffCurveDiagonals,
                                            double aMaximumRedundantOnCurvePointDistance,
                                            double aMaximumRedundantOffCurvePointDistance) {
    return Outline()->RemoveRedundantPoints(aAllowOnCurveDiagonals, aAllowOffCurveDiagonals,
                                            aMaximumRedundantOnCurvePointDistance,
                                            aMaximumRedundantOffCurvePointDistance);
}

bool TBaseGlyphLayer::GlyphInContour(TContour& aContour) {
    return Outline()->GlyphInContour(aContour);
}

// ---- other operations

void TBaseGlyphLayer::AddMissingGlyphOutlines(int32_t aWidth, int32_t aHeight, int32_t aThickness,
                                              int32_t aBearings) {
    Outline()->AddMissingGlyphOutlines(aWidth, aHeight, aThickness);
    // The same value is passed for both side bearings, after the outline has been drawn.
    Metrics()->InitSB(aBearings, aBearings);
}

// A glyph that uses itself loses its whole outline, not just the offending component. The metrics
// are not touched here.
void TBaseGlyphLayer::FixCompositeRecursion() {
    if (Outline()->UsesGlyph(GlyphIndex())) {
        Outline()->Clear();
    }
}

void TBaseGlyphLayer::ProcessHorDiff() {
    const double shift = Metrics()->fHorDiff;
    // Differences up to 0.0001 units are treated as none: 0.00005 moves nothing, while -3 moves
    // the outline three units to the left.
    if (std::fabs(shift) > 1e-4) {
        Outline()->MoveOutline(shift, 0);
    }
    // Runs even when the layer's own shift is negligible, since the members' differences are
    // handled separately from fHorDiff.
    Outline()->Elements().ProcessMemberHorDiff();
}

// Replaces outline and metrics with those of the source. A null source is an error here, whereas
// Duplicate_C222 takes it as a request to clear the outline.
void TBaseGlyphLayer::CopyFrom(TBaseGlyphLayer* aSource) {
    if (aSource == nullptr) {
        RaiseError(u"CopyFrom needs a source layer");
    }
    // A layer copied onto itself already is that copy; clearing first would lose the drawing.
    if (aSource == this) {
        return;
    }
    Outline()->Assign(*aSource->Outline());
    Metrics()->Assign(*aSource->Metrics());
    InvalidateSelectionBoxes();
    // The sender is the layer, not its outline, so a master layer's DoOutlineChange does not drop
    // the instances for this call. That is why the list is told explicitly below, along with its
    // compatibility result, which rested on the replaced outline.
    DoOutlineChange(this);
    if (fOwner != nullptr) {
        fOwner->InvalidateInstance();
        fOwner->InvalidateCompatibility();
    }
}

// A null source empties the outline and leaves the metrics alone; the layer itself as source
// changes nothing. Decomposing happens after the copy, on this layer's outline. Without
// aIncludeMetrics the layer keeps its own metrics.
void TBaseGlyphLayer::Duplicate_C222(TBaseGlyphLayer* aSource, bool aDecomposeComposite,
                                     bool aIncludeMetrics) {
    if (aSource == this) {
        return;
    }
    if (aSource != nullptr) {
        Outline()->AssignWithConnections(*aSource->Outline());
        if (aDecomposeComposite) {
            Outline()->Decompose();
        }
        if (aIncludeMetrics) {
            Metrics()->Assign(*aSource->Metrics());
        }
    } else {
        Outline()->Clear();
    }
    InvalidateSelectionBoxes();
    DoOutlineChange(this);
}

// On the default master layer itself this does nothing, because source and target are the same.
// Without a default master the source is null, so the outline is cleared.
void TBaseGlyphLayer::DuplicateDefaultOutline_C111() {
    Duplicate_C222(DefaultMasterLayerOf(fOwner), false, true);
}

std::u16string TBaseGlyphLayer::OutlineTypeString() {
    return GlyphTypeName(Outline()->GlyphType());
}

// The hits are collected because ElementsAtPos asks for a list, then thrown away; the caller
// learns only whether a path or component was struck.
bool TBaseGlyphLayer::OutlineAtPos(const TCoordinatePoint& aPos) {
    TElementSelection hits;
    return Outline()->Elements().ElementsAtPos(aPos, 0, hits,
                                               {TElementType::etPath, TElementType::etComponent});
}

// Checks the selection this layer owns, not a shared one held by the default master. Points and
// elements are tested separately, so a bad point index does not cost the element selection.
void TBaseGlyphLayer::PreventSelectionOutOfBounds() {
    if (fSelection == nullptr) {
        return;
    }
    const TOutlineElements& elements = Outline()->Elements();
    const TPointSelection& points = *fSelection->PointSelection();
    for (int32_t i = 0; i < points.Count(); ++i) {
        TTrueTypePoint* node = nullptr;
        if (!elements.GetNode(points[i], node)) {
            // One stale index drops the whole point selection: with 2 and 40 selected and 40 gone,
            // 2 is dropped too. The loop must stop here, as it was reading the list that has just
            // been cleared.
            fSelection->ClearPointSelection();
            break;
        }
    }
    const TElementSelection& selected = *fSelection->ElementSelection();
    for (int32_t i = 0; i < selected.Count(); ++i) {
        if (!elements.ValidIndex(selected[i])) {
            fSelection->ClearElementSelection();
            break;
        }
    }
}

// Picks the box in three ways: from the colour layers, from the ink of the outline, or, when the
// mode has nothing of its own to measure, from the advance width and the master's vertical
// metrics.
TDoubleRect TBaseGlyphLayer::BoundingBoxByMode(TGlyphDrawMode aMode) {
    TGlyphContainer* glyph = Glyph();
    const TGlyphDrawMode mode = glyph != nullptr ? glyph->ModeNormalized(aMode) : aMode;
    switch (mode) {
    case TGlyphDrawMode::gdmColorCOLR:
    case TGlyphDrawMode::gdmColorDev:
        if (TColorGlyphs* colors = ColorLayersOf(glyph); colors != nullptr && colors->Count() > 0) {
            return colors->GetBoundingBox(BaseLayer());
        }
        // Without colour layers a colour mode goes on to the metrics box below, not to the ink box
        // of the plain outline.
        break;
    case TGlyphDrawMode::gdmColorSVG:
    case TGlyphDrawMode::gdmColorSBIX:
        break;
    default:
        // A glyph with nothing drawn, such as a space, has no ink to measure and also takes the
        // metrics box, so it still gets its advance width.
        if (Outline()->HasOutlines()) {
            return Outline()->BoundingBoxInk();
        }
        break;
    }
    TDoubleRect box;
    box.Right = Metrics()->fAdvanceWidth;
    TFontContainer* font = Font();
    if (font != nullptr && font->FontMasters() != nullptr) {
        // The metrics instance belongs to this block, so its values are copied into the box before
        // it is freed. If there is none, only the right edge has been set.
        std::unique_ptr<TMetricsInstance> master = font->FontMasters()->MetricsNeeded(BaseLayer());
        if (master != nullptr && master->Metrics() != nullptr) {
            box.Top = master->Metrics()->f_hcld;
            box.Bottom = master->Metrics()->f_hcla;
        }
    }
    return box;
}

// ---- colour-layer hit tests

bool TBaseGlyphLayer::ColorGlyphAtPos(const TCoordinatePoint& aPos, TElementSelection* aGlyphs) {
    // Tests the colour layers from last to first, so the last layer in the list is the first to be
    // reported.
    return HitColorLayers(aGlyphs, true,
                          [&aPos](TGlyphLayerNew& aLayer) { return aLayer.OutlineAtPos(aPos); });
}

bool TBaseGlyphLayer::ColorGlyphInContour(TContour& aContour, TElementSelection* aGlyphs) {
    return HitColorLayers(aGlyphs, false,
                          [&aContour](TGlyphLayerNew& aLayer) { return aLayer.GlyphInContour(aContour); });
}

bool TBaseGlyphLayer::ColorGlyphInRectangle(const TDoubleRect& aRect, TElementSelection* aGlyphs) {
    TDoubleRect rect = aRect;
    // The caller's rectangle may have its corners in either order, so both it and the ink box are
    // normalized before comparison. A layer counts only when its whole ink box lies inside;
    // touching the rectangle is not enough.
    rect.NormalizeRect();
    return HitColorLayers(aGlyphs, false, [&rect](TGlyphLayerNew& aLayer) {
        TDoubleRect box = aLayer.Outline()->BoundingBoxInk();
        box.NormalizeRect();
        return rect.Contains(box);
    });
}

// Shared loop of the three colour hit tests. It does not stop at the first hit, since aGlyphs
// collects the list positions of all layers struck. aGlyphs may be null when a yes or no is
// enough; otherwise it is emptied first, so a miss never leaves old hits behind.
bool TBaseGlyphLayer::HitColorLayers(TElementSelection* aGlyphs, bool aLastFirst,
                                     const std::function<bool(TGlyphLayerNew&)>& aHit) {
    if (aGlyphs != nullptr) {
        aGlyphs->Clear();
    }
    TColorGlyphs* colors = ColorLayersOf(Glyph());
    if (colors == nullptr) {
        return false;
    }
    bool result = false;
    const int32_t count = colors->Count();
    for (int32_t n = 0; n < count; ++n) {
        // With three layers the last-first order visits 2, 1, 0 and the other order 0, 1, 2. In
        // both cases i is the true position in the colour list.
        const int32_t i = aLastFirst ? count - 1 - n : n;
        TGlyphContainer* colorGlyph = colors->Items(i)->Glyph();
        if (colorGlyph == nullptr || colorGlyph->Layers() == nullptr) {
            continue;
        }
        // Each colour glyph is tested in the shape it has for this layer's base layer. The
        // instance is held for the whole pass because the tested layer is reached through it.
        std::unique_ptr<TLayerInstance> instance = colorGlyph->Layers()->InstanceNeededEx(BaseLayer());
        if (instance == nullptr || instance->Layer() == nullptr || !aHit(*instance->Layer())) {
            continue;
        }
        result = true;
        if (aGlyphs != nullptr) {
            aGlyphs->AddSelection(i);
        }
    }
    return result;
}

// ---- command flags

TColorGlyphArrangeOptions TBaseGlyphLayer::GetColorGlyphArrangeOptions() {
    TColorGlyphs* colors = ColorLayersOf(Glyph());
    const TElementSelection* selected = Selection()->ColorGlyphSelection();
    if (colors == nullptr || selected == nullptr || selected->Count() != 1) {
        // Arranging needs exactly one selected layer; none or several give the same answer as no
        // layers at all. With the first of three selected, the call below receives 1, 0 and 3. The
        // qm:: prefix is needed because this method's own name hides the free function.
        return qm::GetColorGlyphArrangeOptions(0, -1, 0);
    }
    return qm::GetColorGlyphArrangeOptions(1, (*selected)[0], colors->Count());
}

TElementArrangeOptions TBaseGlyphLayer::GetElementArrangeOptions() {
    return qm::GetElementArrangeOptions(Outline()->Elements(), *Selection()->ElementSelection());
}

TPointSelectionOptions TBaseGlyphLayer::GetPointSelectionOptions() {
    return qm::GetPointSelectionOptions(*Selection()->PointSelection());
}

// ---- TGlyphLayerNew

TGlyphLayerNew::TGlyphLayerNew(TGlyphLayers* aOwner) : TBaseGlyphLayer(aOwner) {}

TGlyphLayerNew::~TGlyphLayerNew() {
    // The mask data was given a pointer to this layer, so it is freed before the base class takes
    // the rest apart.
    fMask.reset();
}

// Made on first use and never null. Methods that reach the mask through here, ClearMask included,
// create an empty one when there was none.
TOutlineData& TGlyphLayerNew::MaskData() const {
    if (fMask == nullptr) {
        fMask = std::make_unique<TOutlineData>(const_cast<TGlyphLayerNew*>(this));
    }
    return *fMask;
}

TOutlineBase* TGlyphLayerNew::Mask() const {
    return MaskData().Outline();
}

namespace {
// The layer is one of the list's own master layers (whose compatibility fields the list's refresh fills).
bool IsListedLayerOf(const TGlyphLayers& aLayers, const TGlyphLayerNew* aLayer) {
    for (const TGlyphLayerMaster* layer : aLayers) {
        if (layer == aLayer) {
            return true;
        }
    }
    return false;
}
} // namespace

TInterpolationIssues TGlyphLayerNew::CompatibilityIssues() const {
    if (fOwner == nullptr) {
        return fCompatibilityIssues;
    }
    // Called for its refresh, not its result: it must run before fCompatibilityIssues is read, or
    // the field could be out of date. Without a list, the value stored last is returned above.
    fOwner->InterpolationIssues();
    // The list's refresh stores the result of its own layers; a layer outside the list (intermediate,
    // temporary) is tested against the default master layer as it stands.
    if (IsListedLayerOf(*fOwner, this)) {
        return fCompatibilityIssues;
    }
    return IssuesAgainst(fOwner->DefaultMaster());
}

TInterpolationIssuesExtended TGlyphLayerNew::CompatibilityIssuesExtended() const {
    if (fOwner == nullptr) {
        return fCompatibilityIssuesExtended;
    }
    fOwner->InterpolationIssuesExtended();
    if (IsListedLayerOf(*fOwner, this)) {
        return fCompatibilityIssuesExtended;
    }
    TGlyphLayerMaster* main = fOwner->DefaultMaster();
    return ExtendedIssuesAgainst(main, IssuesAgainst(main));
}

// Only these four issues make outlines incompatible; a layer may have other issues and still pass.
bool TGlyphLayerNew::CompatibleOutlines() const {
    const TInterpolationIssues issues = CompatibilityIssues();
    return !issues.Contains(TLayerCompatibilityIssue::lciOutlines) &&
           !issues.Contains(TLayerCompatibilityIssue::lciOutlineContourFlavour) &&
           !issues.Contains(TLayerCompatibilityIssue::lciOutlineNodeType) &&
           !issues.Contains(TLayerCompatibilityIssue::lciOutlineGlyphMatrix);
}

TInterpolationIssues TGlyphLayerNew::CalcCompatibilityIssues(TGlyphLayerNew* aMain) {
    fCompatibilityIssues = IssuesAgainst(aMain);
    return fCompatibilityIssues;
}

// Builds on the stored fCompatibilityIssues, so CalcCompatibilityIssues must have run before with
// the same main layer. Otherwise the shortcut for differing outlines decides on an old result.
TInterpolationIssuesExtended TGlyphLayerNew::CalcCompatibilityIssuesExtended(TGlyphLayerNew* aMain) {
    fCompatibilityIssuesExtended = ExtendedIssuesAgainst(aMain, fCompatibilityIssues);
    return fCompatibilityIssuesExtended;
}

// Changes this layer to fit the main one, which defaults to the list's default master. With no
// main layer, or when this is the main layer, there is nothing to adapt to.
void TGlyphLayerNew::MakeCompatible(TGlyphLayerNew* aMain) {
    TGlyphLayerNew* main = aMain != nullptr ? aMain : DefaultMasterLayerOf(fOwner);
    if (main == nullptr || main == this) {
        return;
    }
    Outline()->Elements().PerformMakeCompatible(main->Outline()->Elements());
}

// Having no layer to compare with counts as an outline mismatch, while a layer always agrees with
// itself.
TInterpolationIssues TGlyphLayerNew::IssuesAgainst(const TGlyphLayerNew* aMain) const {
    if (aMain == nullptr) {
        return {TLayerCompatibilityIssue::lciOutlines};
    }
    if (aMain == this) {
        return {};
    }
    return Outline()->Compatible(*aMain->Outline());
}

TInterpolationIssuesExtended TGlyphLayerNew::ExtendedIssuesAgainst(const TGlyphLayerNew* aMain,
                                                                   TInterpolationIssues aIssues) const {
    // The detailed comparison is skipped when the basic one already found lciOutlines, so an empty
    // result here does not by itself mean the layers are compatible.
    if (aMain == nullptr || aMain == this || aIssues.Contains(TLayerCompatibilityIssue::lciOutlines)) {
        return {};
    }
    return Outline()->CompatibleEx(*aMain->Outline());
}

void TGlyphLayerNew::SetHasMemberRemoveHinting() {
    MarkHasMemberRemoveHinting(Glyph());
}

// Walks down the components and carries the hinting mark back up. lsCustom marks a layer as
// visited: a second arrival returns at once and relies on the states found the first time. The
// marks therefore have to be cleared before a new walk. States are set directly, so no glyph
// change is noted.
void TGlyphLayerNew::MarkHasMemberRemoveHinting(const TGlyphContainer* aRoot) {
    if (fStates.Contains(TLayerState::lsCustom)) {
        return;
    }
    fStates.Include(TLayerState::lsCustom);
    TOutlineElements& elements = Outline()->Elements();
    if (!elements.HasComponentElements()) {
        return;
    }
    for (int32_t i = 0; i < elements.Count(); ++i) {
        const TOutlineComponent* component = elements[i]->AsComponent();
        TGlyphContainer* member =
            component != nullptr ? GetMemberGlyph(component->fCompositeMember.get()) : nullptr;
        if (member == nullptr || member->Layers() == nullptr) {
            continue;
        }
        // Follows the member's layer for the same base layer. A member without one is passed over
        // and contributes no mark.
        TGlyphLayerMaster* memberLayer = member->Layers()->FindByLayer(BaseLayer());
        if (memberLayer == nullptr) {
            continue;
        }
        // The walk keeps the glyphs of its path, the one it started from included, and goes at most
        // kMaxComponentDepth members deep: a cycle or a runaway chain is skipped with a warning.
        if (member == aRoot) {
            TWarningCollector::AddFmt(
                u"Component of glyph \"%s\" skipped: the glyph refers to itself through its components",
                {member->fName});
            continue;
        }
        // Has to stay alive across the recursive call below, so that the member counts as part of
        // the path while its own components are walked.
        TComponentWalk walk(member);
        if (!walk.Entered()) {
            continue;
        }
        memberLayer->MarkHasMemberRemoveHinting(aRoot);
        // The recursion comes first so that the member's states are final when read. If A uses B,
        // B uses C and C has lsRemoveHinting, then B gets lsHasMemberRemoveHinting from C, and A
        // gets it from B.
        if (memberLayer->fStates.Contains(TLayerState::lsRemoveHinting) ||
            memberLayer->fStates.Contains(TLayerState::lsHasMemberRemoveHinting)) {
            fStates.Include(TLayerState::lsHasMemberRemoveHinting);
        }
    }
}

void TGlyphLayerNew::ClearMask() {
    Mask()->Clear();
}

void TGlyphLayerNew::CopyToMask(bool aAdd) {
    const TOutlineElements& elements = Outline()->Elements();
    // The indices come from the selection in force, which may be the default master's, but the
    // elements are taken from this layer. An empty selection means the whole outline.
    const TElementSelection& selected = *Selection()->ElementSelection();
    // The elements are looked up before the mask is touched: a stale index raises the list's index
    // error and leaves the mask as it was.
    std::vector<const TOutlineElement*> sources;
    if (selected.Count() == 0) {
        for (int32_t i = 0; i < elements.Count(); ++i) {
            sources.push_back(elements[i]);
        }
    } else {
        for (int32_t i = 0; i < selected.Count(); ++i) {
            sources.push_back(elements.Items(selected[i]));
        }
    }
    // Without aAdd the mask is replaced. The collected pointers stay valid, because they point
    // into the main outline and not into the mask.
    if (!aAdd) {
        Mask()->Clear();
    }
    TOutlineElements& mask = Mask()->Elements();
    for (const TOutlineElement* element : sources) {
        mask.AddCopy(*element);
    }
}

void TGlyphLayerNew::SwapWithMask() {
    // Only the outlines change places; the metrics of the layer and of the mask stay where they
    // are. Outline() then gives the former mask, and the selection is cleared below because its
    // indices referred to the former drawing.
    std::swap(fMain->fOutline, MaskData().fOutline);
    GlyphDataChanged();
    Selection()->Clear();
    DoOutlineChange(this);
    // The drawing changed although no main-outline event was raised: instances must not keep showing
    // the old one.
    if (fOwner != nullptr) {
        fOwner->InvalidateInstance();
    }
}

void TGlyphLayerNew::DecomposeComponentsMarkedForDeletion() {
    Outline()->DecomposeComponentsMarkedForDeletion();
    if (fSelection != nullptr) {
        fSelection->ClearElementSelection();
    }
    // The mask may hold marked components of its own, so it gets the same treatment as the main
    // outline.
    Mask()->DecomposeComponentsMarkedForDeletion();
}

// ---- TGlyphLayerMaster

TGlyphLayerMaster::TGlyphLayerMaster(TGlyphLayers* aOwner, TFontMaster* aMaster)
    : TGlyphLayerNew(aOwner), fMaster(aMaster) {}

TGlyphLayerMaster::~TGlyphLayerMaster() = default;

TBaseLayer* TGlyphLayerMaster::BaseLayer() const {
    return fMaster;
}

void TGlyphLayerMaster::DoOutlineChange(TObjectEx* Sender) {
    // Instances are dropped only when the main outline itself reports the change, and not while
    // lsInterpolating is set. Boxes, issues, the changed state and the list's notification follow
    // in either case.
    if (Sender != nullptr && Sender == Outline() && !fStates.Contains(TLayerState::lsInterpolating) &&
        fOwner != nullptr) {
        fOwner->InvalidateInstance();
    }
    InvalidateSelectionBoxes();
    InvalidateIssues();
    fStates.Include(TLayerState::lsOutlineChanged);
    NoteGlyphChange();
    if (fOwner != nullptr) {
        fOwner->Changed();
    }
}

void TGlyphLayerMaster::DoMetricsChange(TObjectEx*) {
    // A metrics change uses the same state as an outline change, but leaves boxes, issues and
    // instances alone.
    fStates.Include(TLayerState::lsOutlineChanged);
    NoteGlyphChange();
}

void TGlyphLayerMaster::DoSelectionChange(TObjectEx*) {
    // With matching outlines the selection is shared, so the boxes of all masters go stale
    // together. A layer whose outline does not match has its own boxes dropped and no others.
    if (CompatibilityIssues().Contains(TLayerCompatibilityIssue::lciOutlines)) {
        InvalidateSelectionBoxes();
    } else {
        InvalidateMasterSelectionBoxes();
    }
    fStates.Include(TLayerState::lsSelectionChanged);
    NoteGlyphChange();
}

// While the list's layers are compatible, the default master holds one selection for all of them.
// Once they are not, an index would mean different elements in different layers, so each master
// answers with its own.
const TBaseGlyphLayer* TGlyphLayerMaster::SelectionHolder() const {
    if (fOwner != nullptr && fOwner->CompatibleLayers()) {
        if (TGlyphLayerMaster* main = fOwner->DefaultMaster()) {
            return main;
        }
    }
    return this;
}

// ---- TGlyphLayerIntermediate

TGlyphLayerIntermediate::TGlyphLayerIntermediate(TGlyphLayers* aOwner, const TVarTuple& aTuple)
    : TGlyphLayerNew(aOwner), fLayer(std::make_unique<TLayerInterpolated>(aTuple)) {}

TGlyphLayerIntermediate::~TGlyphLayerIntermediate() = default;

// The interpolated base layer is owned by this object, so the returned pointer is valid only as
// long as the layer lives.
TBaseLayer* TGlyphLayerIntermediate::BaseLayer() const {
    return fLayer.get();
}

// Outline and metrics events are ignored here, so an edit such as CopyFrom sets no changed state
// on this kind of layer and notifies no glyph through this route.
void TGlyphLayerIntermediate::DoOutlineChange(TObjectEx*) {}

void TGlyphLayerIntermediate::DoMetricsChange(TObjectEx*) {}

void TGlyphLayerIntermediate::DoSelectionChange(TObjectEx*) {
    if (fOwner != nullptr) {
        InvalidateMasterSelectionBoxes();
    }
    fStates.Include(TLayerState::lsSelectionChanged);
    NoteGlyphChange();
}

// Unlike a master layer, this one goes to the default master without asking whether the layers are
// compatible.
const TBaseGlyphLayer* TGlyphLayerIntermediate::SelectionHolder() const {
    // A glyph without master layers has no selection to share: the layer's own is the one in force.
    if (TGlyphLayerMaster* main = DefaultMasterLayerOf(fOwner)) {
        return main;
    }
    return this;
}

// ---- TGlyphLayerInterpolated

TGlyphLayerInterpolated::TGlyphLayerInterpolated(TGlyphLayers* aOwner, const TVarTuple& aTuple)
    : TGlyphLayerIntermediate(aOwner, aTuple) {}

TGlyphLayerInterpolated::~TGlyphLayerInterpolated() = default;

// ---- TGlyphLayerTemp

TGlyphLayerTemp::TGlyphLayerTemp(TGlyphLayers* aOwner, const TVarTuple& aTuple)
    : TGlyphLayerIntermediate(aOwner, aTuple) {}

TGlyphLayerTemp::~TGlyphLayerTemp() = default;

} // namespace qm
