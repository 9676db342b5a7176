/*
 * Keeps the drawings of one glyph at the font's masters and interpolates a drawing where a master
 * or location has none. Two groups of derived data are cached and dropped separately: the
 * interpolator, built on demand by GetInterpolator and dropped by InvalidateInstance, and the
 * compatibility results, recalculated on the next query after InvalidateCompatibility. An edit
 * therefore has to drop whichever of them it makes stale. DefaultMaster is the reference for the
 * interpolation issues, the main outline and the joint curve conversion, so what it returns,
 * including its handling of ignored layers, affects them all. The curve conversion matches layers
 * by element index and cuts contours of equal structure at the same places, which keeps them fit
 * for interpolation.
 */
#include "outline/glyph_layers.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/content_serial.h"
#include "foundation/integer_list.h"
#include "geometry/contour_conversion.h"
#include "geometry/contour_editing.h"
#include "geometry/contour_measures.h"
#include "geometry/contour_optimiser.h"
#include "geometry/contour_segments.h"
#include "geometry/outline_contours.h"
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
#include "variation/glyph_layer_interpolator.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"

#include <cmath>
#include <vector>

namespace qm {

namespace {

// The contour of element aIndex when that element is a path; null otherwise (also for a bad index).
TContour* PathContourAt(TBaseGlyphLayer* aLayer, int32_t aIndex) {
    // A null layer is accepted so that the result of DefaultMaster can be passed on without a
    // test, as ConvertElementTogether does.
    TOutlineBase* outline = aLayer != nullptr ? aLayer->Outline() : nullptr;
    if (outline == nullptr || !outline->Elements().ValidIndex(aIndex)) {
        return nullptr;
    }
    TOutlinePath* path = outline->Elements()[aIndex]->AsPath();
    return path != nullptr ? &path->Contour() : nullptr;
}

// Same curve kind, point count and on-curve pattern: a split or a piece count taken from one contour
// lands on the same segments of the other.
bool SameContourStructure(const TContour& a, const TContour& b) {
    // The counts have to be equal before the loop below runs, because it uses the indices of a for
    // b as well.
    if (a.BezierCurve() != b.BezierCurve() || a.Count() != b.Count() || a.Closed() != b.Closed()) {
        return false;
    }
    for (int32_t k = 0; k < a.Count(); ++k) {
        if (a.Items(k)->OnCurve != b.Items(k)->OnCurve) {
            return false;
        }
    }
    return true;
}

// A contour converted on its own, as contours of incompatible layers are.
void ConvertContourAlone(TContour& aContour, TBezierCurve aBezierCurve, double aTolerance) {
    SetBezierCurve(aContour, aBezierCurve, aTolerance);
    OptimizeContour(aContour, 0.5, true);
}

// Throws unless the tolerance is a finite number above 0. The finiteness test also turns away NaN
// and infinity: 0.5 passes, while 0, -1 and NaN throw.
void CheckCurveTolerance(double aTolerance) {
    if (!(std::isfinite(aTolerance) && aTolerance > 0)) {
        throw EArgumentException(u"Curve conversion tolerance must be finite and greater than 0");
    }
}

// A split leaves the inflection at the ends of the two new curves, where it is not found again, so the
// splitting ends after at most two splits per curve of every layer; the bound only guards against a
// contour whose inflection keeps being found.
int32_t InflectionSplitLimit(const std::vector<TContour*>& aContours) {
    // The number of points stands in for the number of curves, which it is at least as large as.
    // Two contours of 12 points each give 2 * 24 + 8 = 56 rounds; contours without points still
    // give 8.
    int32_t points = 0;
    for (const TContour* contour : aContours) {
        points += contour->Count();
    }
    return 2 * points + 8;
}

} // namespace

TGlyphLayers::TGlyphLayers(TGlyphContainer* aGlyph) : fGlyph(aGlyph) {}

TGlyphLayers::~TGlyphLayers() {
    // The interpolator was built with a pointer to this list, so it goes first, while the layers
    // still exist; the inherited list frees them only after this body has ended.
    fInterpolator.reset();
    // The inherited list frees the layers without Notify.
    GlyphDataChanged();
}

void TGlyphLayers::Notify(TGlyphLayerMaster* const& aItem, TCollectionNotification aAction) {
    GlyphDataChanged();
    // A layer that comes may bring linked metrics.
    if (aAction == TCollectionNotification::cnAdded && fGlyph != nullptr) {
        fGlyph->NoteLinkedMetricsChange();
    }
    TObjectList<TGlyphLayerMaster>::Notify(aItem, aAction);
}

// ---- finding layers

TGlyphLayerMaster* TGlyphLayers::FindByMaster(const TFontMaster* aMaster) const {
    for (TGlyphLayerMaster* layer : *this) {
        // A null aMaster is not refused: it finds the first layer that has no master.
        if (layer->fMaster == aMaster) {
            return layer;
        }
    }
    return nullptr;
}

TGlyphLayerMaster* TGlyphLayers::FindByLayer(const TBaseLayer* aLayer) const {
    if (aLayer == nullptr) {
        return nullptr;
    }
    if (aLayer->IsMaster()) {
        return FindByMaster(aLayer->AsMaster());
    }
    // Layers that are not at a master are matched by the value of their location, so a different
    // TBaseLayer object at an equal location is found too. IndexByLayer, in contrast, needs the
    // very same object.
    const TVarTuple* tuple = aLayer->Tuple();
    for (TGlyphLayerMaster* layer : *this) {
        const TBaseLayer* base = layer->BaseLayer();
        if (base != nullptr && base->Tuple() != nullptr && base->Tuple()->Equals(tuple)) {
            return layer;
        }
    }
    return nullptr;
}

int32_t TGlyphLayers::IndexByLayer(const TBaseLayer* aLayer) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->BaseLayer() == aLayer) {
            return i;
        }
    }
    return -1;
}

// With the layers Bold and Regular, where Regular is at the default master, the result is Regular
// although Bold comes first. While Regular is ignored the result is Bold, and this is how
// Reinterpolate gets another reference for the layer it redraws.
TGlyphLayerMaster* TGlyphLayers::DefaultMaster() const {
    TGlyphLayerMaster* first = nullptr;
    for (TGlyphLayerMaster* layer : *this) {
        if (layer->fIgnore) {
            continue;
        }
        if (layer->fMaster != nullptr && layer->fMaster->IsDefault()) {
            return layer;
        }
        if (first == nullptr) {
            first = layer;
        }
    }
    return first;
}

TOutlineBase* TGlyphLayers::MainOutline() const {
    const TGlyphLayerMaster* layer = DefaultMaster();
    return layer != nullptr ? layer->Outline() : nullptr;
}

std::unique_ptr<TLayerInstance> TGlyphLayers::InstanceNeededEx(TBaseLayer* aLayer) {
    auto instance = std::make_unique<TLayerInstance>(this, aLayer);
    // Only a layer that the instance owns is filled in. Generating into a layer of the glyph
    // itself would replace its drawing with an interpolated one.
    if (instance->OwnsLayer()) {
        GenerateLayer(instance->Layer());
    }
    return instance;
}

// ---- adding and removing layers

TGlyphLayerMaster* TGlyphLayers::AddMaster(TFontMaster* aFontMaster) {
    auto layer = std::make_unique<TGlyphLayerMaster>(this, aFontMaster);
    // The pointer is taken before the move, after which the unique_ptr is empty and the list owns
    // the layer.
    TGlyphLayerMaster* result = layer.get();
    Add(std::move(layer));
    Changed();
    return result;
}

// Returns the master's existing layer untouched, or appends a new one, interpolated when
// aInterpolate is set and otherwise as constructed. Changed is called in both cases, so even a
// call that finds its layer makes the compatibility results be calculated again.
TGlyphLayerMaster* TGlyphLayers::ForceMaster(TFontMaster* aMaster, bool aInterpolate) {
    TGlyphLayerMaster* result = FindByMaster(aMaster);
    if (result == nullptr) {
        auto layer = std::make_unique<TGlyphLayerMaster>(this, aMaster);
        // The layer is generated before it is added, so the still empty drawing is not among the
        // layers it is interpolated from. The first layer of a list has no source and stays as
        // constructed.
        if (aInterpolate && Count() > 0) {
            GenerateLayer(layer.get());
        }
        result = layer.get();
        Add(std::move(layer));
    }
    Changed();
    return result;
}

// Gives the glyph a layer at each font master where it has none, interpolated from the layers
// present. Existing layers are kept as they are. Changed is called once at the end, also when
// nothing was added or the glyph has no font.
void TGlyphLayers::ForceIntersections() {
    TFontContainer* font = fGlyph != nullptr ? fGlyph->FontContainer() : nullptr;
    TFontMasters* masters = font != nullptr ? font->FontMasters() : nullptr;
    if (masters != nullptr) {
        for (TFontMaster* master : *masters) {
            if (FindByMaster(master) != nullptr) {
                continue;
            }
            auto layer = std::make_unique<TGlyphLayerMaster>(this, master);
            if (Count() > 0) {
                GenerateLayer(layer.get());
            }
            Add(std::move(layer));
        }
    }
    Changed();
}

// For a master without a layer this works like ForceMaster with interpolation. An existing layer
// keeps its object and its place in the list, and its drawing is generated anew from the other
// layers.
TGlyphLayerMaster* TGlyphLayers::Reinterpolate(TFontMaster* aMaster) {
    TGlyphLayerMaster* layer = FindByMaster(aMaster);
    if (layer == nullptr) {
        auto created = std::make_unique<TGlyphLayerMaster>(this, aMaster);
        if (Count() > 0) {
            GenerateLayer(created.get());
        }
        layer = created.get();
        Add(std::move(created));
        Changed();
        return layer;
    }
    // The ignored layer is passed over by DefaultMaster and by the interpolator built now; the mark is
    // taken off again whatever the interpolation does.
    struct TIgnoreWhileRegenerated {
        TGlyphLayerMaster* fLayer;
        ~TIgnoreWhileRegenerated() { fLayer->fIgnore = false; }
    } ignore{layer};
    layer->fIgnore = true;
    // Both caches may have been filled while this layer still counted. They are dropped after the
    // mark is set, so that GenerateLayer builds an interpolator that passes the layer over; an old
    // one would let the layer's previous drawing into the result.
    InvalidateInstance();
    InvalidateCompatibility();
    GenerateLayer(layer);
    // The interpolator used above was built without this layer, so it must not serve later
    // requests. The next one is built after the mark has been taken off.
    InvalidateInstance();
    return layer;
}

void TGlyphLayers::DeleteMaster(TFontMaster* aFontMaster) {
    // Going backwards keeps the indices still to be visited valid after a deletion. The loop does
    // not stop at the first match, because AddMaster can have added several layers for one master.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->fMaster == aFontMaster) {
            Delete(i);
        }
    }
    InvalidateInstance();
    InvalidateCompatibility();
}

void TGlyphLayers::DeleteVarLayers() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TFontMaster* master = Items(i)->fMaster;
        // A layer without a master counts as a variation layer here and is deleted too.
        if (master == nullptr || !master->IsDefault()) {
            Delete(i);
        }
    }
    InvalidateInstance();
    InvalidateCompatibility();
}

void TGlyphLayers::ForceDecomposedInstances(const TList<TFontMaster*>& aMasters) {
    // Without this return an empty list of masters would still decompose the layers the glyph has.
    if (aMasters.Count() == 0) {
        return;
    }
    // The missing layers are interpolated while the existing ones still hold their components;
    // Decompose then treats old and new layers alike.
    for (TFontMaster* master : aMasters) {
        ForceMaster(master, true);
    }
    Decompose();
}

void TGlyphLayers::DecomposedComponentsMarkedForDeletion() {
    // The masters are gathered in a loop of their own because ForceMaster may append to this list,
    // which must not happen while the list is being walked.
    TList<TFontMaster*> masters;
    for (TGlyphLayerMaster* layer : *this) {
        if (TOutlineBase* outline = layer->Outline()) {
            outline->NeedsSimplification(masters, false);
        }
    }
    for (TFontMaster* master : masters) {
        ForceMaster(master, true);
    }
    // This second walk includes the layers just forced, so they are decomposed together with those
    // that were there before.
    for (TGlyphLayerMaster* layer : *this) {
        layer->DecomposeComponentsMarkedForDeletion();
    }
}

// ---- interpolation

TGlyphLayerInterpolator* TGlyphLayers::GetInterpolator() {
    if (fInterpolator == nullptr) {
        TFontContainer* font = fGlyph != nullptr ? fGlyph->FontContainer() : nullptr;
        if (font == nullptr) {
            return nullptr;
        }
        // The interpolator reads the layers' issues against the default master.
        InterpolationIssues();
        auto interpolator = std::make_unique<TGlyphLayerInterpolator>(font->VariationAxes(), this);
        interpolator->Prepare();
        // The member is set only after Prepare has returned. If Prepare throws, no half-prepared
        // interpolator is kept and the next call starts again.
        fInterpolator = std::move(interpolator);
    }
    return static_cast<TGlyphLayerInterpolator*>(fInterpolator.get());
}

void TGlyphLayers::GenerateLayer(TGlyphLayerNew* aLayer) {
    // With no layers there is nothing to interpolate from, and aLayer keeps the content it came
    // with. The same holds when the glyph has no font, since GetInterpolator then returns null.
    if (aLayer == nullptr || Count() == 0) {
        return;
    }
    if (TGlyphLayerInterpolator* interpolator = GetInterpolator()) {
        interpolator->Generate(aLayer);
    }
}

void TGlyphLayers::InvalidateInstance() {
    // The next GenerateLayer builds a new interpolator from the layers as they are then. The
    // compatibility flags are not touched here, so a caller that needs both dropped calls
    // InvalidateCompatibility as well.
    fInterpolator.reset();
}

// ---- compatibility

void TGlyphLayers::InvalidateCompatibility() {
    fCalcCompatibleLayers = true;
    fCalcInterpolationIssues = true;
    fCalcInterpolationIssuesExtended = true;
}

// Call this after a change to the set of layers or to their outlines. The interpolator stays as it
// is; dropping it takes a separate call to InvalidateInstance.
void TGlyphLayers::Changed() {
    fStates.Include(TLayerState::lsOutlineChanged);
    if (TGlyphContainer* glyph = Glyph()) {
        glyph->NoteStateChange();
    }
    InvalidateCompatibility();
}

TInterpolationIssues TGlyphLayers::InterpolationIssues() {
    if (fCalcInterpolationIssues) {
        // The flag is cleared before the loop, so a call that comes back here during the
        // calculation returns what has been gathered so far instead of starting over without end.
        fCalcInterpolationIssues = false;
        fInterpolationIssues = {};
        TGlyphLayerMaster* main = DefaultMaster();
        for (TGlyphLayerMaster* layer : *this) {
            // The results are joined, so an issue of a single layer is an issue of the whole
            // glyph. Ignored layers are asked too; only DefaultMaster passes them over.
            fInterpolationIssues = fInterpolationIssues + layer->CalcCompatibilityIssues(main);
        }
    }
    return fInterpolationIssues;
}

TInterpolationIssuesExtended TGlyphLayers::InterpolationIssuesExtended() {
    if (fCalcInterpolationIssuesExtended) {
        fCalcInterpolationIssuesExtended = false;
        fInterpolationIssuesExtended = {};
        TGlyphLayerMaster* main = DefaultMaster();
        for (TGlyphLayerMaster* layer : *this) {
            fInterpolationIssuesExtended =
                fInterpolationIssuesExtended + layer->CalcCompatibilityIssuesExtended(main);
        }
    }
    return fInterpolationIssuesExtended;
}

bool TGlyphLayers::CompatibleLayers() {
    if (fCalcCompatibleLayers) {
        fCalcCompatibleLayers = false;
        // Starting from true makes an empty list count as compatible; the first incompatible layer
        // settles the answer.
        fCompatibleLayers = true;
        for (const TGlyphLayerMaster* layer : *this) {
            if (!layer->CompatibleOutlines()) {
                fCompatibleLayers = false;
                break;
            }
        }
    }
    return fCompatibleLayers;
}

bool TGlyphLayers::AllowMakeCompatible() {
    // One layer alone has nothing to be made compatible with. The cheap tests come first, so the
    // issues are not calculated for such a glyph.
    return Count() > 1 && DefaultMaster() != nullptr &&
           (!InterpolationIssues().IsEmpty() || !InterpolationIssuesExtended().IsEmpty());
}

// ---- states

TLayerStates TGlyphLayers::CalcCombinedStates() {
    TLayerStates result = fStates;
    for (const TGlyphLayerMaster* layer : *this) {
        result = result + layer->fStates;
    }
    // Layers can be marked changed without a call to Changed on this list, and this is where the
    // list catches up. The query thus has a side effect: until ResetStates, each call drops the
    // compatibility results again.
    if (result.Contains(TLayerState::lsOutlineChanged)) {
        InvalidateCompatibility();
    }
    return result;
}

void TGlyphLayers::ResetStates() {
    // Only the state marks are cleared; the recalculation flags stay set where they were, so a
    // pending recalculation is not lost.
    fStates = {};
    for (TGlyphLayerMaster* layer : *this) {
        layer->fStates = {};
    }
}

// ---- queries

bool TGlyphLayers::ContainsOverlappingComponents() const {
    for (TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        // Intersections count only in an outline that has composites, and a layer without an
        // issues object is passed over rather than checked now.
        if (outline != nullptr && outline->HasComposites() && layer->Issues() != nullptr &&
            layer->Issues()->IntersectingElements().Count() > 0) {
            return true;
        }
    }
    return false;
}

bool TGlyphLayers::ContainsScaledComponent() const {
    for (const TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        if (outline != nullptr && outline->ContainsScaledComponent()) {
            return true;
        }
    }
    return false;
}

bool TGlyphLayers::UsesGlyph(int32_t aGlyphIndex) const {
    for (const TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        if (outline != nullptr && outline->UsesGlyph(aGlyphIndex)) {
            return true;
        }
    }
    return false;
}

bool TGlyphLayers::HasChangedDependancy() const {
    for (const TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        if (outline != nullptr && outline->HasChangedDependancy()) {
            return true;
        }
    }
    return false;
}

TGlyphContainerStates TGlyphLayers::HasChangingDependancy() const {
    TGlyphContainerStates result;
    for (const TGlyphLayerMaster* layer : *this) {
        if (TOutlineBase* outline = layer->Outline()) {
            // The states of the layers are joined, so the loop has to visit them all and cannot
            // stop at the first hit.
            result = result + outline->HasChangingDependancy();
        }
    }
    return result;
}

bool TGlyphLayers::HasComponentsMarkedForDeletion() const {
    bool result = false;
    for (const TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        // A layer without a mask yet has no components there: asking would make an empty one.
        TOutlineBase* mask = layer->fMask != nullptr ? layer->fMask->Outline() : nullptr;
        if ((outline != nullptr && outline->HasComponentsMarkedForDeletion()) ||
            (mask != nullptr && mask->HasComponentsMarkedForDeletion())) {
            result = true;
        }
    }
    return result;
}

bool TGlyphLayers::HasMemberChanges() const {
    bool result = false;
    for (const TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        // The outline is asked even when the answer is known: asking marks it changed when its members
        // changed, and a layer passed over would keep the boxes of the old members.
        const bool memberChanges = outline != nullptr && outline->HasMemberChanges();
        if (layer->fStates.Contains(TLayerState::lsOutlineChanged) || memberChanges) {
            result = true;
        }
    }
    return result;
}

bool TGlyphLayers::HasTags() const {
    for (const TGlyphLayerMaster* layer : *this) {
        const TTagObject* tag = layer->TagObject();
        if (tag != nullptr && tag->TagType() != TTagType::ttNone) {
            return true;
        }
    }
    return false;
}

// True when every layer has a tag and all tags have one colour. An empty list gives false, and so
// does one untagged layer among tagged ones. aColor is written only on success, so the caller's
// value survives a false result.
bool TGlyphLayers::SameTagColor(TAlphaColor& aColor) const {
    if (Count() == 0) {
        return false;
    }
    TAlphaColor color = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const TTagObject* tag = Items(i)->TagObject();
        if (tag == nullptr || tag->TagType() == TTagType::ttNone) {
            return false;
        }
        if (i == 0) {
            color = tag->TagColor();
        } else if (tag->TagColor() != color) {
            return false;
        }
    }
    aColor = color;
    return true;
}

bool TGlyphLayers::NeedsSimplification(TList<TFontMaster*>& aMasters, bool aAllMembers) const {
    // The list is emptied first, so earlier contents are lost. The search ends at the first layer
    // that says yes, and aMasters may then lack masters that later layers would have added;
    // DecomposedComponentsMarkedForDeletion asks each outline itself for that reason.
    aMasters.Clear();
    for (const TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        if (outline != nullptr && outline->NeedsSimplification(aMasters, aAllMembers)) {
            return true;
        }
    }
    return false;
}

// ---- operations on every layer

void TGlyphLayers::Decompose() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Decompose();
    }
    // The interpolator was prepared from the outlines as they were before this step. The
    // operations below that end in the same call do so for the same reason.
    InvalidateInstance();
}

void TGlyphLayers::DecomposeHybrids() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->DecomposeHybrids();
    }
    InvalidateInstance();
}

void TGlyphLayers::DeleteSinglePointContours() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->DeleteSinglePointContours();
    }
    InvalidateInstance();
}

void TGlyphLayers::FlattenComponents() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->FlattenComponents();
    }
    InvalidateInstance();
}

void TGlyphLayers::ForceSupportedComponents() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->ForceSupportedComponents();
    }
    InvalidateInstance();
}

void TGlyphLayers::ProcessElementsOutOfBounds() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->ProcessElementsOutOfBounds();
    }
    InvalidateInstance();
}

void TGlyphLayers::DeleteOpenContours() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->DeleteOpenContours();
    }
}

void TGlyphLayers::ForceFirstOnCurve() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->ForceFirstOnCurve();
    }
}

void TGlyphLayers::ResetComposites() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->ResetComposites();
    }
}

void TGlyphLayers::PreventSelectionOutOfBounds() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->PreventSelectionOutOfBounds();
    }
}

void TGlyphLayers::ClearInvalidExpressions() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Metrics()->ClearInvalidExpressions();
    }
}

void TGlyphLayers::ClearTags() {
    for (TGlyphLayerMaster* layer : *this) {
        if (TTagObject* tag = layer->TagObject()) {
            // The tag object stays and only its type is reset; HasTags and SameTagColor treat that
            // like a missing tag.
            tag->SetTagType(TTagType::ttNone);
        }
    }
}

void TGlyphLayers::InvalidateValidationIssues() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->InvalidateIssues();
    }
}

void TGlyphLayers::ResetControlPointContour() {
    for (TGlyphLayerMaster* layer : *this) {
        if (TSelectionBoundingBoxes* boxes = layer->SelectionBoundingBoxes()) {
            boxes->ResetControlPointContour();
        }
    }
}

void TGlyphLayers::ColorSelectionChanged() {
    if (TGlyphContainer* glyph = Glyph()) {
        glyph->NoteStateChange();
    }
    for (TGlyphLayerMaster* layer : *this) {
        layer->DoSelectionChange(this);
    }
}

void TGlyphLayers::InvalidateSelectionBoxes() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->InvalidateSelectionBoxes();
    }
}

// ---- curve kinds

void TGlyphLayers::ConvertElementTogether(const std::vector<TGlyphLayerNew*>& aLayers, int32_t aIndex,
                                          TBezierCurve aBezierCurve, double aTolerance) {
    TContour* mainContour = PathContourAt(DefaultMaster(), aIndex);
    // The main contour decides for the whole element. If it is no path or already has the wanted
    // kind, nothing is converted, not even a layer whose contour has another kind.
    if (mainContour == nullptr || mainContour->BezierCurve() == aBezierCurve) {
        return;
    }
    if (aBezierCurve == TBezierCurve::bcCubicCFF) {
        // Quadratic curves become cubic ones exactly, curve by curve: equal structures stay equal.
        for (TGlyphLayerNew* layer : aLayers) {
            // Layers where this element is missing or is no path are passed over. aTolerance plays
            // no part in this direction.
            if (TContour* contour = PathContourAt(layer, aIndex)) {
                SetBezierCurve(*contour, TBezierCurve::bcCubicCFF, 0.5);
                layer->Outline()->Changed();
            }
        }
        InvalidateInstance();
        return;
    }
    // The layers whose contour has the main contour's structure are split and converted together; a
    // split or a piece count taken from another structure would cut a contour at the wrong points, so
    // any other contour is converted on its own.
    std::vector<TContour*> together;
    // Runs parallel to together: entry k is the layer that owns contour k, whose outline must be
    // told of the change at the end.
    std::vector<TGlyphLayerNew*> togetherLayers;
    for (TGlyphLayerNew* layer : aLayers) {
        TContour* contour = PathContourAt(layer, aIndex);
        if (contour == nullptr || contour->BezierCurve() == aBezierCurve) {
            continue;
        }
        // No contour of the group is altered before this loop is done. Splitting the main contour
        // earlier would change its point count, and later layers would wrongly fail the
        // comparison.
        if (SameContourStructure(*contour, *mainContour)) {
            together.push_back(contour);
            togetherLayers.push_back(layer);
        } else {
            ConvertContourAlone(*contour, aBezierCurve, aTolerance);
            layer->Outline()->Changed();
        }
    }
    if (!together.empty()) {
        const int32_t limit = InflectionSplitLimit(together);
        // Each round looks for one inflection in any contour and splits all of them there, so
        // their structures stay equal. If only the second of three layers has an inflection, all
        // three are split at its position. The search then starts afresh, because a split changes
        // the points that the previous result referred to.
        for (int32_t splits = 0; splits < limit; ++splits) {
            TInflectionItem inflection;
            for (const TContour* contour : together) {
                inflection = FindFirstInflection(*contour);
                if (inflection.Found) {
                    break;
                }
            }
            if (!inflection.Found) {
                break;
            }
            for (TContour* contour : together) {
                SplitCubicCurve(*contour, inflection);
            }
        }
        TIntegerList maxSegments;
        // maxSegments is shared by the group. Init has to run over every contour before the first
        // Apply, so that all of them are cut by the same finished list and end up with matching
        // pieces.
        for (TContour* contour : together) {
            CompatConvertToQuadraticInit(*contour, maxSegments, aTolerance);
        }
        for (size_t k = 0; k < together.size(); ++k) {
            CompatConvertToQuadraticApply(*together[k], maxSegments, aTolerance);
            togetherLayers[k]->Outline()->Changed();
        }
    }
    InvalidateInstance();
}

void TGlyphLayers::ForceCompatibleCurves(TBezierCurve aBezierCurve, double aTolerance) {
    // Checked before the first contour is touched, so a bad tolerance throws with all layers
    // unchanged.
    CheckCurveTolerance(aTolerance);
    // The layers are sorted once, before any conversion, so the grouping does not shift while
    // contours change. Compatible layers are converted element by element together, the others
    // each by itself.
    std::vector<TGlyphLayerNew*> compatible;
    std::vector<TGlyphLayerNew*> others;
    for (TGlyphLayerMaster* layer : *this) {
        (layer->CompatibleOutlines() ? compatible : others).push_back(layer);
    }
    if (TOutlineBase* main = MainOutline()) {
        // The index i means the same element in the main outline and in each compatible layer.
        // Conversion changes contours but not the number of elements, so the count can be taken
        // once.
        const int32_t elementCount = main->Elements().Count();
        for (int32_t i = 0; i < elementCount; ++i) {
            ConvertElementTogether(compatible, i, aBezierCurve, aTolerance);
        }
    }
    bool converted = false;
    for (TGlyphLayerNew* layer : others) {
        TOutlineBase* outline = layer->Outline();
        bool layerConverted = false;
        for (TOutlineElement* element : outline->Elements()) {
            TOutlinePath* path = element->AsPath();
            if (path != nullptr && path->Contour().BezierCurve() != aBezierCurve) {
                ConvertContourAlone(path->Contour(), aBezierCurve, aTolerance);
                layerConverted = true;
            }
        }
        // The outline is told once after all its paths are done, and not at all when each path
        // already had the wanted kind.
        if (layerConverted) {
            outline->Changed();
            converted = true;
        }
    }
    if (converted) {
        Changed();
        // The result is not used; the call recalculates the issues at once, because the layers'
        // own issue values are read elsewhere, for instance by the interpolator.
        InterpolationIssues();
    }
}

void TGlyphLayers::KeepCompatibleCurves(const TElementSelection& aElementSelection,
                                        TBezierCurve aBezierCurve) {
    // All layers are passed on, compatible or not, since ConvertElementTogether compares
    // structures for each contour. A selected index that is out of range or belongs to a component
    // has no path contour and is skipped there.
    const std::vector<TGlyphLayerNew*> all(begin(), end());
    for (int32_t k = 0; k < aElementSelection.Count(); ++k) {
        ConvertElementTogether(all, aElementSelection[k], aBezierCurve, 0.5);
    }
}

} // namespace qm
