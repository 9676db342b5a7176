// The font manager's operations on the drawing of glyphs: points, contours, composite members and masks.
// Nearly all of them build one action and hand it to the runner; replacing a layer's contours writes
// its own layer snapshot item, and the generic outline item swaps whole outlines of several layers.

#include "actions/composite_actions.h"
#include "actions/outline_actions.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/undo_history.h"
#include "geometry/outline_contours_list.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "platform/shell_services.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <memory>
#include <vector>

namespace qm {

namespace {

// The flag word of a layer snapshot: bit 2 says that the layer's outline follows, bit 1 that its metrics
// follow the outline. A replacement copies the source's metrics too, so its snapshot holds both.
constexpr uint16_t kLayerSnapshotHasMetrics = 1;
// Although its bit is the higher one, the outline comes before the metrics in the stream. Writer
// and reader must both keep to that order.
constexpr uint16_t kLayerSnapshotHasOutline = 2;
// Both bits together, 3. ReplaceContoursInGlyph writes this value, and RestoreLayerSnapshot uses
// it as a mask to ask whether an item carries any layer data at all.
constexpr uint16_t kLayerSnapshotFlags = kLayerSnapshotHasMetrics | kLayerSnapshotHasOutline;

const char16_t kAutoAttachRefusal[] =
    u"This operation can't be performed, as this glyph is set to Auto Attach, which takes care of glyph "
    u"member positioning through anchors.";

} // namespace

// ---- transforms and moves

bool TTrueTypeFontManager::ActionOutlineTransformElements(const std::u16string& aCaption,
                                                          const TCM& aMatrix) {
    // Elements are transformed on the active layer only. The caption becomes the action's name, so
    // callers should pass the text that describes the user's operation.
    auto action = CreateActionOf<TActionOutlineTransformElements>(
        *this, TActionType::atOutlineTransformElements, TSelectionTarget::stActiveLayer);
    action->SetName(aCaption);
    action->fMatrix = aMatrix;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::GlyphTransformSelectedElements(const std::u16string& aCaption,
                                                          const TCM& aMatrix) {
    return ActionOutlineTransformElements(aCaption, aMatrix);
}

// A move is a transform by a translation matrix, so it runs through the same action as scaling or
// rotating and differs only in the matrix and the caption.
bool TTrueTypeFontManager::GlyphMoveSelectedElements(double dx, double dy) {
    TCM matrix;
    InitTranslationMatrix(matrix, dx, dy);
    return ActionOutlineTransformElements(u"Move Selection", matrix);
}

// The counterpart for selected points. It uses an action type of its own, as the element version
// works on whole elements.
bool TTrueTypeFontManager::ActionOutlineTransformPoints(const std::u16string& aCaption, const TCM& aMatrix) {
    auto action = CreateActionOf<TActionOutlineTransformPoints>(*this, TActionType::atOutlineTransformPoints,
                                                                TSelectionTarget::stActiveLayer);
    action->SetName(aCaption);
    action->fMatrix = aMatrix;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::GlyphTransformSelectedPoints(const std::u16string& aCaption, const TCM& aMatrix) {
    return ActionOutlineTransformPoints(aCaption, aMatrix);
}

// Serves relative moves and absolute positioning alike. aActions decides how the pair dx, dy is
// used, so a caller must choose flags that fit the numbers it passes.
bool TTrueTypeFontManager::GlyphMoveSelectedPoints(double dx, double dy, TPointActions aActions) {
    auto action = CreateActionOf<TActionOutlineMovePoints>(*this, TActionType::atOutlineMovePoints,
                                                           TSelectionTarget::stActiveLayer);
    action->fActions = aActions;
    action->fOffset = TCoordinatePoint{dx, dy};
    return PerformSelectionAction(*action);
}

// Sets a position instead of moving by a distance: paSet is always included, and further flags
// select what is to change. With only aUpdateX and x = 120 the set is paSet and paSetPosX; y
// travels along in the offset, but its flag is missing. aOnCurve has a meaning only together with
// aUpdateCurve.
bool TTrueTypeFontManager::ApplyPointPosition(bool aUpdateX, bool aUpdateY, bool aUpdateCurve, double x,
                                              double y, bool aOnCurve) {
    TPointActions actions{TPointAction::paSet};
    if (aUpdateX) {
        actions.Include(TPointAction::paSetPosX);
    }
    if (aUpdateY) {
        actions.Include(TPointAction::paSetPosY);
    }
    if (aUpdateCurve) {
        actions.Include(aOnCurve ? TPointAction::paSetOnCurve : TPointAction::paSetOffCurve);
    }
    return GlyphMoveSelectedPoints(x, y, actions);
}

// Borrows the move action to change the kind of the points. The flags name no position and the
// offset is zero, so only the curve kind is asked for. In contrast to a move, the target is all
// layers.
bool TTrueTypeFontManager::GlyphSelectedPointsChangeCurveKind(bool aOnCurve) {
    auto action = CreateActionOf<TActionOutlineMovePoints>(*this, TActionType::atOutlineMovePoints,
                                                           TSelectionTarget::stAllLayers);
    action->fActions = TPointActions{aOnCurve ? TPointAction::paSetOnCurve : TPointAction::paSetOffCurve};
    action->fOffset = TCoordinatePoint{0, 0};
    return PerformSelectionAction(*action);
}

// ---- points and elements

bool TTrueTypeFontManager::DeleteSelectedPoints(bool aSmart) {
    // The deletion targets all layers, not just the one being edited. aSmart is handed to the
    // action unchanged.
    auto action = CreateActionOf<TActionOutlineDeletePoints>(*this, TActionType::atOutlineDeletePoints,
                                                             TSelectionTarget::stAllLayers);
    action->fSmart = aSmart;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::AddSelectedPoints() {
    // Operations without parameters go through PerformActionByType, which needs only the type and
    // the target. An operation with fields to fill in has to create its action itself and pass it
    // to PerformSelectionAction.
    return PerformActionByType(TActionType::atOutlineAddPoints, TSelectionTarget::stAllLayers, u"");
}

bool TTrueTypeFontManager::ExtendCorner() {
    return PerformActionByType(TActionType::atOutlineExtendCorner, TSelectionTarget::stAllLayers, u"");
}

bool TTrueTypeFontManager::AddOverlap() {
    return PerformActionByType(TActionType::atOutlineAddOverlap, TSelectionTarget::stAllLayers, u"");
}

bool TTrueTypeFontManager::DeleteSelectedElements() {
    return PerformActionByType(TActionType::atOutlineDeleteElements, TSelectionTarget::stAllLayers, u"");
}

// The offset is the distance between originals and copies, not a target position, and it is the
// same for all the layers addressed.
bool TTrueTypeFontManager::GlyphDuplicateSelectedElements(double dx, double dy) {
    auto action = CreateActionOf<TActionOutlineDuplicateElements>(
        *this, TActionType::atOutlineDuplicateElements, TSelectionTarget::stAllLayers);
    action->fOffset = TCoordinatePoint{dx, dy};
    return PerformSelectionAction(*action);
}

// ---- contours

bool TTrueTypeFontManager::ContoursOperation(TMSIOperation aOperation, TSelectionTarget aTarget,
                                             bool aSelectAll) {
    // There is no default branch: an operation added to the enumeration needs a case here, or its
    // action is given an empty caption.
    std::u16string caption;
    switch (aOperation) {
    case TMSIOperation::opUnion:
        caption = u"Union of Contours";
        break;
    case TMSIOperation::opIntersection:
        caption = u"Intersection of Contours";
        break;
    case TMSIOperation::opExclusion:
        caption = u"Exclusion of Contours";
        break;
    }
    auto action = CreateActionOf<TActionOutlineContoursOperation>(
        *this, TActionType::atOutlineOutlineContoursOperation, aTarget);
    action->SetName(caption);
    action->fOperation = aOperation;
    // Lets a caller ask for the operation on all contours regardless of the current selection. The
    // layers concerned are chosen separately, through aTarget.
    action->fAlwaysSelectAll = aSelectAll;
    return PerformSelectionAction(*action);
}

// The cut is the line between two points and applies to the active layer alone. Other masters may
// have their outlines elsewhere, so the same coordinates need not meet the same contour there.
bool TTrueTypeFontManager::KnifeOperation(const TCoordinatePoint& aStart, const TCoordinatePoint& aEnd) {
    auto action = CreateActionOf<TActionOutlineContourKnifeOperation>(
        *this, TActionType::atOutlineContourKnifeOperation, TSelectionTarget::stActiveLayer);
    action->fPosStart = aStart;
    action->fPosEnd = aEnd;
    return PerformSelectionAction(*action);
}

// aMargin goes along with the two positions because a position given by pointer rarely falls
// exactly on a curve. SplitContourSegmentAtPos passes a margin for the same purpose.
bool TTrueTypeFontManager::SegmentMove(const TCoordinatePoint& aStart, const TCoordinatePoint& aEnd,
                                       double aMargin) {
    auto action = CreateActionOf<TActionOutlineContourMoveSegment>(
        *this, TActionType::atOutlineContourMoveSegment, TSelectionTarget::stActiveLayer);
    action->fPosStart = aStart;
    action->fPosEnd = aEnd;
    action->fMargin = aMargin;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::SplitContourSegmentAtPos(const TCoordinatePoint& aPos, double aMargin) {
    auto action = CreateActionOf<TActionOutlineContourSplitSegment>(
        *this, TActionType::atOutlineContourSplitSegment, TSelectionTarget::stActiveLayer);
    action->fPos = aPos;
    action->fMargin = aMargin;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::JoinContours() {
    return PerformActionByType(TActionType::atOutlineJoinContours, TSelectionTarget::stAllLayers, u"");
}

bool TTrueTypeFontManager::SplitContours() {
    return PerformActionByType(TActionType::atOutlineSplitContours, TSelectionTarget::stAllLayers, u"");
}

// Restricted to the active layer, whereas SplitContours above addresses all of them.
bool TTrueTypeFontManager::SplitSelfIntersectingContours() {
    return PerformActionByType(TActionType::atOutlineSplitSelfIntersectingContours,
                               TSelectionTarget::stActiveLayer, u"");
}

bool TTrueTypeFontManager::ActionOutlineContoursDirection() {
    return PerformActionByType(TActionType::atOutlineContoursDirection, TSelectionTarget::stAllLayers, u"");
}

// Also limited to the active layer, so the starting points in the other layers are not part of
// this action.
bool TTrueTypeFontManager::SetFirstPoint() {
    return PerformActionByType(TActionType::atOutlineFirstPoint, TSelectionTarget::stActiveLayer, u"");
}

bool TTrueTypeFontManager::OptimizeContours() {
    return PerformActionByType(TActionType::atOutlineOptimizeContours, TSelectionTarget::stAllLayers, u"");
}

// This and the following validation corrections address all layers, so one call treats the masters
// together.
bool TTrueTypeFontManager::ActionOutlineAddOnCurveExtremes() {
    return PerformActionByType(TActionType::atOutlineValidationAddOnCurveExtremes,
                               TSelectionTarget::stAllLayers, u"");
}

bool TTrueTypeFontManager::ActionOutlineFixDuplicateKnots() {
    return PerformActionByType(TActionType::atOutlineValidationFixDuplicateKnots,
                               TSelectionTarget::stAllLayers, u"");
}

bool TTrueTypeFontManager::ActionOutlineRemoveRedundantPoints() {
    return PerformActionByType(TActionType::atOutlineValidationRemoveRedundantPoints,
                               TSelectionTarget::stAllLayers, u"");
}

bool TTrueTypeFontManager::ActionOutlineRemoveDuplicateElements() {
    return PerformActionByType(TActionType::atOutlineValidationRemoveDuplicateElements,
                               TSelectionTarget::stAllLayers, u"");
}

bool TTrueTypeFontManager::ActionOutlineCorrectContourDirections() {
    return PerformActionByType(TActionType::atOutlineValidationCorrectContourDirections,
                               TSelectionTarget::stAllLayers, u"");
}

bool TTrueTypeFontManager::ActionOutlineRemoveMarginalElements() {
    return PerformActionByType(TActionType::atOutlineValidationRemoveMarginalElements,
                               TSelectionTarget::stAllLayers, u"");
}

// ---- masks, curves, metrics

bool TTrueTypeFontManager::ActionOutlineClearMask(TSelectionTarget aTarget) {
    return PerformActionByType(TActionType::atOutlineClearMask, aTarget, u"");
}

bool TTrueTypeFontManager::ActionOutlineAddToMask(TSelectionTarget aTarget) {
    return PerformActionByType(TActionType::atOutlineAddToMask, aTarget, u"");
}

bool TTrueTypeFontManager::ActionOutlineSetAsMask(TSelectionTarget aTarget) {
    return PerformActionByType(TActionType::atOutlineSetAsMask, aTarget, u"");
}

bool TTrueTypeFontManager::ActionOutlineSwapWithMask(TSelectionTarget aTarget) {
    return PerformActionByType(TActionType::atOutlineSwapWithMask, aTarget, u"");
}

// The target format and the layers are independent choices: aBezierCurve says what to convert to,
// aTarget where.
bool TTrueTypeFontManager::ActionConvertCurves(TBezierCurve aBezierCurve, TSelectionTarget aTarget) {
    auto action =
        CreateActionOf<TActionOutlineConvertCurves>(*this, TActionType::atOutlineConvertCurves, aTarget);
    action->fConvertTo = aBezierCurve;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::ActionOutlineAutoSideBearings() {
    return PerformActionByType(TActionType::atOutlineAutoMetrics, TSelectionTarget::stAllLayers, u"");
}

// ---- components

bool TTrueTypeFontManager::ActionTurnIntoComponent(const std::u16string& aGlyphName) {
    auto action = CreateActionOf<TActionFontTurnElementsIntoComponent>(
        *this, TActionType::atFontTurnElementsIntoComponent, TSelectionTarget::stFont);
    action->fGlyphName = aGlyphName;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::ActionDecomposeComponents() {
    return PerformActionByType(TActionType::atOutlineDecomposeComponents, TSelectionTarget::stAllLayers, u"");
}

// Works on the font as a whole; aAction tells the action which way of completing composites to
// apply.
bool TTrueTypeFontManager::CompleteComposites(TCompleteCompositesAction aAction) {
    auto action = CreateActionOf<TActionFontCompleteComposites>(*this, TActionType::atFontCompleteComposites,
                                                                TSelectionTarget::stFont);
    action->fAction = aAction;
    return PerformSelectionAction(*action);
}

// Auto Attach is a property of the glyph, read from the glyph container in CheckAutoAttach, which
// is why the target is glyphs and not layers.
bool TTrueTypeFontManager::CompositesAutoAttach(bool aActivate) {
    auto action = CreateActionOf<TActionGlyphAutoAttach>(*this, TActionType::atGlyphAutoAttach,
                                                         TSelectionTarget::stGlyphs);
    action->fAutoAttach = aActivate;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::ActionOutlineAddGlyphMembers(TSelectedGlyphList* aGlyphList,
                                                        const std::u16string& aCaption) {
    auto action = CreateActionOf<TActionOutlineAddComponents>(*this, TActionType::atOutlineAddGlyphMembers,
                                                              TSelectionTarget::stAllLayers);
    action->SetName(aCaption);
    // The action receives the caller's pointer, so the list must stay alive and unchanged until
    // PerformSelectionAction has returned.
    action->fGlyphList = aGlyphList;
    return PerformSelectionAction(*action);
}

// ---- order, align, distribute

bool TTrueTypeFontManager::ActionOutlineElementsOrder(TOrderAction aOrderAction) {
    auto action = CreateActionOf<TActionOutlineElementsOrder>(*this, TActionType::atOutlineElementsOrder,
                                                              TSelectionTarget::stAllLayers);
    action->fOrderAction = aOrderAction;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::ActionOutlineElementsAlign(TAlignAction aAlignAction) {
    auto action = CreateActionOf<TActionOutlineElementsAlign>(*this, TActionType::atOutlineElementsAlign,
                                                              TSelectionTarget::stAllLayers);
    action->fAlignAction = aAlignAction;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::ActionOutlinePointsAlign(TAlignAction aAlignAction) {
    auto action = CreateActionOf<TActionOutlinePointsAlign>(*this, TActionType::atOutlinePointsAlign,
                                                            TSelectionTarget::stAllLayers);
    action->fAlignAction = aAlignAction;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::ActionOutlineElementsDistribute(TDistributeAction aDistributeAction) {
    auto action = CreateActionOf<TActionOutlineElementsDistribute>(
        *this, TActionType::atOutlineElementsDistribute, TSelectionTarget::stAllLayers);
    action->fDistributeAction = aDistributeAction;
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::ActionOutlinePointsDistribute(TDistributeAction aDistributeAction) {
    auto action = CreateActionOf<TActionOutlinePointsDistribute>(
        *this, TActionType::atOutlinePointsDistribute, TSelectionTarget::stAllLayers);
    action->fDistributeAction = aDistributeAction;
    return PerformSelectionAction(*action);
}

// ---- adding elements

bool TTrueTypeFontManager::ActionOutlineAddElements(const std::u16string& aCaption,
                                                    const TOutlineElements* aElements,
                                                    bool aFixContourDirection, TSelectionTarget aTarget) {
    // With nothing to add the method returns false before an action exists, so a null or empty
    // list never reaches the runner.
    if (aElements == nullptr || aElements->Count() == 0) {
        return false;
    }
    auto action =
        CreateActionOf<TActionOutlineAddElements>(*this, TActionType::atOutlineAddElements, aTarget);
    action->SetName(aCaption);
    // Only the address is stored. The elements belong to the caller and must outlive the call.
    action->fOutlineElements = aElements;
    action->fFixContourDirection = aFixContourDirection;
    action->fPreferredOutlineFormat = PreferredOutlineFormat();
    // Elements that are already in outline form are added without the exchange transform.
    // ActionOutlineAddContours leaves that choice to its caller.
    action->fPerformExchangeTransform = false;
    action->fAppSettings = &MutableAppSettings();
    return PerformSelectionAction(*action);
}

// Adds bare contours. The action expects an element list, so the contours are first placed in the
// outline of a temporary glyph and handed over from there.
bool TTrueTypeFontManager::ActionOutlineAddContours(const std::u16string& aCaption,
                                                    const TOutlineContours& aContours,
                                                    bool aExchangeTransform, bool aFixContourDirection,
                                                    TSelectionTarget aTarget) {
    if (aContours.Count() == 0) {
        return false;
    }
    std::unique_ptr<TGlyphContainer> temp = fFontContainer->CreateTempGlyph();
    // A layer needs a master to belong to. The default master serves here only to give the
    // temporary outline a home; where the contours end up is decided by aTarget.
    TGlyphLayerMaster* layer = temp->Layers()->AddMaster(fFontContainer->FontMasters()->DefaultMaster());
    layer->Outline()->Elements().AddContours(aContours);
    auto action =
        CreateActionOf<TActionOutlineAddElements>(*this, TActionType::atOutlineAddElements, aTarget);
    action->SetName(aCaption);
    // Points into the temporary glyph. That glyph is declared before the action and so is
    // destroyed after it, which keeps the pointer valid for the action's whole life.
    action->fOutlineElements = &layer->Outline()->Elements();
    action->fPerformExchangeTransform = aExchangeTransform;
    action->fFixContourDirection = aFixContourDirection;
    action->fPreferredOutlineFormat = PreferredOutlineFormat();
    action->fAppSettings = &MutableAppSettings();
    return PerformSelectionAction(*action);
}

// Appends the source layer's elements to the active layer and leaves the existing ones in place;
// ReplaceContoursInGlyph is the one that overwrites. Contour directions are taken over as they
// are, since the fix is switched off.
bool TTrueTypeFontManager::AddContoursToGlyphEx(TBaseGlyphLayer* aSourceLayer,
                                                const std::u16string& aCaption) {
    if (aSourceLayer == nullptr) {
        return false;
    }
    return ActionOutlineAddElements(aCaption, &aSourceLayer->Outline()->Elements(), false,
                                    TSelectionTarget::stActiveLayer);
}

// ---- layer snapshots and generic outline items

void TTrueTypeFontManager::ReplaceContoursInGlyph(TBaseGlyphLayer* aLayer, TBaseGlyphLayer* aSourceLayer,
                                                  const std::u16string& aCaption) {
    // A missing layer on either side makes the call do nothing, without an error and without an
    // undo entry.
    if (aLayer == nullptr || aSourceLayer == nullptr) {
        return;
    }
    // The snapshot names the layer by its master: another layer would be restored into the master's.
    if (aLayer->BaseLayer() == nullptr || !aLayer->BaseLayer()->IsMaster()) {
        // Raised before the undo group is opened, so a refused call leaves no group behind.
        RaiseError(u"Glyph %d: only a master layer's contours can be replaced", {aLayer->GlyphIndex()});
    }
    // The group is opened for this one layer, and CloseUndoGroupAfter ends it once the body has
    // run. Item and change belong together inside it.
    UndoBeginUpdateGlyphLayer(aLayer, aCaption);
    CloseUndoGroupAfter([&] {
        // Names the method that will read the item back. Whatever is written to the stream from
        // here on must match what RestoreLayerSnapshot reads: flags, layer header, outline,
        // metrics.
        TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreLayerSnapshot);
        WriteHeaderFlags(*stream, kLayerSnapshotFlags);
        WriteHeaderGlyphLayer(*stream, aLayer);
        aLayer->SaveOutlineToStream(*stream);
        aLayer->Metrics()->SaveToStreamQM14(*stream);
        // Must come last: the snapshot above has to hold the layer's old state, and this call
        // overwrites it with the source's.
        aLayer->Duplicate_C222(aSourceLayer, true, true);
    });
}

// Serves undo and redo alike. Before the recorded state is put back, the current one is written to
// a new item of the same kind, so running that item reverses this step.
void TTrueTypeFontManager::RestoreLayerSnapshot(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const uint16_t flags = ReadHeaderFlags(aStream);
    // The layer header is needed up to three times: to find the layer, to name it in an error, and
    // to copy it into the inverse item.
    const int64_t headerPosition = aStream.Position();
    TGlyphLayerMaster* layer = ReadHeaderGlyphLayer(aStream);
    // A missing layer matters only if the item carries data for it. With neither bit set, the
    // steps below never touch the layer, and the inverse consists of flags and header alone.
    if (layer == nullptr && (flags & kLayerSnapshotFlags) != 0) {
        // Goes back to read the two indexes again as plain numbers, because a null layer says
        // nothing about which glyph and master were meant. The error is raised before an inverse
        // item has been added.
        aStream.SetPosition(headerPosition);
        const int32_t glyphIndex = ReadLittleEndian<int32_t>(aStream, u"glyph index");
        const int32_t masterIndex = ReadLittleEndian<int32_t>(aStream, u"master index");
        RaiseError(u"Undo item: glyph %d has no layer for master %d", {glyphIndex, masterIndex});
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreLayerSnapshot);
    WriteHeaderFlags(*inverse, flags);
    aStream.SetPosition(headerPosition);
    // The header is two 32-bit indexes, hence 8 bytes, copied unread. If it starts at byte 2, for
    // instance, the copy leaves the stream at byte 10, exactly where the recorded outline begins.
    inverse->CopyFrom(aStream, 8);
    // Both parts of the current state are saved before either is loaded. Loading first would store
    // the restored state in the inverse, and the later redo would change nothing.
    if ((flags & kLayerSnapshotHasOutline) != 0) {
        layer->SaveOutlineToStream(*inverse);
    }
    if ((flags & kLayerSnapshotHasMetrics) != 0) {
        layer->Metrics()->SaveToStreamQM14(*inverse);
    }
    // Reads in the order of writing, outline then metrics. Skipping a part is only right when its
    // bit is clear, since its bytes would otherwise be taken for the next part.
    if ((flags & kLayerSnapshotHasOutline) != 0) {
        layer->LoadOutlineFromStream(aStream, TGlyphLayers::kLayerRecordVersion);
    }
    if ((flags & kLayerSnapshotHasMetrics) != 0) {
        layer->Metrics()->LoadFromStreamQM14(aStream, TGlyphLayers::kLayerRecordVersion);
    }
}

// Records the current outlines of several layers as one undo item, so it has to be called before
// they are changed. Metrics are not included. The pointers must not be null; an empty list gives
// an item with count 0, which the restoring method accepts.
void TTrueTypeFontManager::AddGenericOutlineItem(const std::vector<TBaseGlyphLayer*>& aLayers) {
    // All layers are checked before the item is created, so a refusal at the last one doesn't
    // leave a half-written item. The header identifies a layer by its master, so other layers
    // can't be recorded.
    for (TBaseGlyphLayer* layer : aLayers) {
        if (layer->BaseLayer() == nullptr || !layer->BaseLayer()->IsMaster()) {
            RaiseError(u"Glyph %d: only master layers are recorded", {layer->GlyphIndex()});
        }
    }
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestorePerformGenericOutlineOperation);
    WriteLittleEndian<int32_t>(*stream, static_cast<int32_t>(aLayers.size()));
    // Each entry is the 8-byte layer header followed by the outline. Outlines vary in length and
    // no length is stored, so an entry can be reached only by reading those before it.
    for (TBaseGlyphLayer* layer : aLayers) {
        WriteHeaderGlyphLayer(*stream, layer);
        layer->SaveOutlineToStream(*stream);
    }
}

// Swaps the recorded outlines with the current ones in two passes. The first only reads and
// checks; the second writes the inverse and loads. An error found in the first pass therefore
// leaves the font and the undo history untouched.
void TTrueTypeFontManager::RestorePerformGenericOutlineOperation(TUndoRedoRepeatItem&,
                                                                 TMemoryStream& aStream) {
    const int32_t count = ReadLittleEndian<int32_t>(aStream, u"layer count");
    if (count < 0) {
        RaiseError(u"Undo item: layer count %d", {count});
    }
    // Every layer the item names is found, and every outline read, before anything changes.
    const int64_t start = aStream.Position();
    std::vector<TGlyphLayerMaster*> layers;
    // An item without layers needs no scratch glyph. It still produces an inverse with count 0
    // further down, so undo and redo stay paired.
    if (count > 0) {
        std::unique_ptr<TGlyphContainer> scratch = fFontContainer->CreateTempGlyph();
        TGlyphLayerMaster* scratchLayer =
            scratch->Layers()->AddMaster(fFontContainer->FontMasters()->DefaultMaster());
        for (int32_t i = 0; i < count; ++i) {
            TGlyphLayerMaster* layer = ReadHeaderGlyphLayer(aStream);
            if (layer == nullptr) {
                RaiseError(
                    u"Undo item: entry %d of the outline item names a glyph without that master's layer",
                    {i});
            }
            layers.push_back(layer);
            // Loading into the scratch layer moves the stream to the next entry and brings
            // unreadable data to light. Each load goes into the same layer, whose content is
            // thrown away with the temporary glyph.
            scratchLayer->LoadOutlineFromStream(aStream, TGlyphLayers::kLayerRecordVersion);
        }
    }
    // Back to the first entry, behind the count, so that the second pass sees the same bytes
    // again.
    aStream.SetPosition(start);
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestorePerformGenericOutlineOperation);
    WriteLittleEndian<int32_t>(*inverse, count);
    // For each layer the order is header, save, load. With two layers A and B, A's header is
    // copied, A's present outline goes to the inverse and its recorded one is loaded, which leaves
    // the stream at B's header. The layers found earlier are in stream order, so no header has to
    // be interpreted again.
    for (TGlyphLayerMaster* layer : layers) {
        inverse->CopyFrom(aStream, 8);
        layer->SaveOutlineToStream(*inverse);
        layer->LoadOutlineFromStream(aStream, TGlyphLayers::kLayerRecordVersion);
    }
}

// ---- auto attach, composites, open contours

bool TTrueTypeFontManager::CheckAutoAttach(TGlyphContainer* aGlyph) const {
    if (aGlyph == nullptr || !aGlyph->AutoAttach()) {
        return false;
    }
    ShowMessageDialog(kAutoAttachRefusal, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    return true;
}

// Replaces the current selection with all glyphs whose main outline is a composite, in ascending
// index order. Glyphs without a main outline are passed over.
void TTrueTypeFontManager::SelectComposites() {
    fSelectedGlyphList->Clear();
    for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
        TOutlineBase* outline = fFontContainer->Items(i)->MainOutline();
        if (outline != nullptr && outline->GlyphType() == TGlyphType::gtComposite) {
            fSelectedGlyphList->fIntegerList.Add(i);
        }
    }
}

TOpenContours TTrueTypeFontManager::OpenContours() const {
    return fProject->OpenContours();
}

bool TTrueTypeFontManager::SelectCompositeGlyphMembers(TBaseLayerInstance* aLayer,
                                                       TSelectedGlyphList& aResult,
                                                       TGlyphMemberFormStyle aStyle, int32_t aGlyphIndex,
                                                       const TSelectedGlyphList* aHide) {
    // Cleared at the very start, so the result is empty on both paths that return false, and old
    // content can't be mistaken for a new choice.
    aResult.Clear();
    TGlyphMemberFormSetup setup;
    setup.Layer = aLayer;
    setup.FontContainer = fFontContainer.get();
    setup.OpenContours = OpenContours();
    setup.Style = aStyle;
    // A glyph index of 0 or more takes precedence, and aHide is then ignored. Glyphs that use the
    // given glyph are hidden because making one of them its member would close a circle of
    // references. With a negative index the hidden glyphs come from aHide, if there is one.
    if (aGlyphIndex >= 0) {
        for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
            if (fFontContainer->Items(i)->UsesGlyph(aGlyphIndex)) {
                setup.HiddenGlyphs.push_back(i);
            }
        }
    } else if (aHide != nullptr) {
        for (int32_t i = 0; i < aHide->Count(); ++i) {
            setup.HiddenGlyphs.push_back(aHide->Items(i));
        }
    }
    // The dialog is supplied from outside as a callback. Without one there is nobody to ask, and
    // the answer is the same as for a cancelled choice.
    if (!fOnSelectCompositeGlyphMembers) {
        return false;
    }
    // The callback fills a list of its own, so entries it may have added before returning false
    // don't reach aResult.
    TSelectedGlyphList selection;
    if (!fOnSelectCompositeGlyphMembers(setup, selection)) {
        return false;
    }
    for (int32_t i = 0; i < selection.Count(); ++i) {
        aResult.fIntegerList.Add(selection.Items(i));
    }
    return true;
}

} // namespace qm
