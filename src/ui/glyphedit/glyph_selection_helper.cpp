/*
 * Runs the editing commands of one glyph window through the shared font manager, which works on
 * its own selected glyph list and layer instance. Nearly every command first calls Retarget, which
 * gives up while the manager is busy and otherwise lets SyncTarget point that selection at fGlyph
 * and fBaseLayerInstance; then it forwards its arguments to one manager method. The selection is
 * shared state, so it is written again before each command instead of being relied on from the
 * last one. A void command that meets a busy manager returns without a sign to its caller.
 */
#include "ui/glyphedit/glyph_selection_helper.h"

#include "document/font_manager.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/selection_modes.h"
#include "fontdata/records/font_properties.h"
#include "rtl/strings.h"
#include "variation/layer_instances.h"

namespace qm {

// The pointer is kept and later dereferenced without a null test, so the manager must exist before
// the first command and outlive the last one.
TGlyphSelectionHelper::TGlyphSelectionHelper(TTrueTypeFontManager* aFontManager)
    : fFontManager(aFontManager) {}

// Makes the manager's selection match this helper's glyph. The result tells whether there was a
// glyph to select; it says nothing about the layer instance. There is no busy test here, so a
// caller that needs one makes it first, as Retarget does.
bool TGlyphSelectionHelper::SyncTarget() {
    // Clearing comes before the null test, so without a glyph the list ends up empty and does not
    // keep another glyph selected. It also leaves exactly one entry afterwards: with glyphs 5 and
    // 9 selected before and fGlyph at index 37, the list goes from 5, 9 to empty to 37.
    fFontManager->SelectedGlyphList()->Clear();
    if (fGlyph == nullptr) {
        return false;
    }
    // Without a base layer instance the manager's selected instance is left as it was, so a
    // command then runs with whichever instance was set last.
    if (fBaseLayerInstance != nullptr) {
        fFontManager->SelectedLayerInstance()->Assign(*fBaseLayerInstance);
    }
    // The glyph is passed by index, not by pointer. The index is read anew at each call, so a
    // glyph whose index has changed since the last command is still found.
    fFontManager->SelectedGlyphList()->SetSelected(fGlyph->GlyphIndex(), true);
    return true;
}

// Brings the selection up to date without running a command. It does not ask Busy and drops
// SyncTarget's result, so the caller learns neither whether the manager was at work nor whether a
// glyph was set.
void TGlyphSelectionHelper::SyncNeeded() {
    SyncTarget();
}

// The gate before a command. True means that the manager was not busy and that the selection has
// been rewritten; it does not mean that a glyph is selected, because SyncTarget's result is
// dropped. With fGlyph null the command is still forwarded, with an empty glyph list.
bool TGlyphSelectionHelper::Retarget() {
    // Asked before SyncTarget, because a running operation may still be reading the selection that
    // SyncTarget clears. When this returns false the selection is untouched.
    if (fFontManager->Busy()) {
        return false;
    }
    SyncTarget();
    return true;
}

// ---- fixed captions

void TGlyphSelectionHelper::ActionAutoSideBearings() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionOutlineAutoSideBearings();
}

void TGlyphSelectionHelper::ActionDecomposeComponents() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionDecomposeComponents();
}

void TGlyphSelectionHelper::ActionGlyphDecompose() {
    if (!Retarget()) {
        return;
    }
    // The target is fixed here and callers cannot narrow it: this command, like making the glyph
    // empty, converting curves and adding contours, names all layers, while the mask commands and
    // PasteContours name the active layer.
    fFontManager->ActionGlyphDecompose(TSelectionTarget::stAllLayers);
}

void TGlyphSelectionHelper::ActionGlyphMakeEmpty() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionGlyphMakeEmpty(TSelectionTarget::stAllLayers);
}

void TGlyphSelectionHelper::ActionOutlineAddToMask() {
    if (!Retarget()) {
        return;
    }
    // The three mask commands must keep the same target, so that a mask set or extended on the
    // active layer is also the one that gets cleared.
    fFontManager->ActionOutlineAddToMask(TSelectionTarget::stActiveLayer);
}

void TGlyphSelectionHelper::ActionOutlineClearMask() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionOutlineClearMask(TSelectionTarget::stActiveLayer);
}

void TGlyphSelectionHelper::ActionOutlineSetAsMask() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionOutlineSetAsMask(TSelectionTarget::stActiveLayer);
}

void TGlyphSelectionHelper::AddOverlap() {
    if (!Retarget()) {
        return;
    }
    fFontManager->AddOverlap();
}

void TGlyphSelectionHelper::AddSelectedPoints() {
    if (!Retarget()) {
        return;
    }
    // No points are passed. This helper sets the glyph and the layer instance; which points are
    // meant has to be known to the manager already. The same holds for the other commands on
    // selected points and elements.
    fFontManager->AddSelectedPoints();
}

void TGlyphSelectionHelper::ChangeDirectionSelectedContours() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionOutlineContoursDirection();
}

void TGlyphSelectionHelper::Colorize() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionGlyphColorize();
}

void TGlyphSelectionHelper::ColrToSvg() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionGlyphCOLRtoSVG();
}

void TGlyphSelectionHelper::CompositesAutoAttach(bool aActivate) {
    if (!Retarget()) {
        return;
    }
    fFontManager->CompositesAutoAttach(aActivate);
}

void TGlyphSelectionHelper::Decolorize() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionGlyphDecolorize();
}

void TGlyphSelectionHelper::DeleteSelectedElements() {
    if (!Retarget()) {
        return;
    }
    fFontManager->DeleteSelectedElements();
}

void TGlyphSelectionHelper::DeleteSelectedPoints(bool aSmart) {
    if (!Retarget()) {
        return;
    }
    fFontManager->DeleteSelectedPoints(aSmart);
}

void TGlyphSelectionHelper::ExtendCorner() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ExtendCorner();
}

void TGlyphSelectionHelper::GlyphCopySelectedElements(double aDiffX, double aDiffY) {
    if (!Retarget()) {
        return;
    }
    // Copying is the manager's duplicate command, with the offset passed on unchanged.
    // GlyphMoveSelectedElements takes the same two offsets but moves the elements themselves.
    fFontManager->GlyphDuplicateSelectedElements(aDiffX, aDiffY);
}

void TGlyphSelectionHelper::JoinContours() {
    if (!Retarget()) {
        return;
    }
    fFontManager->JoinContours();
}

void TGlyphSelectionHelper::KnifeOperation(const TCoordinatePoint& aPointStart,
                                           const TCoordinatePoint& aPointEnd) {
    if (!Retarget()) {
        return;
    }
    // Both points are handed over as they come, without conversion or reordering, so the caller
    // supplies them in the coordinates the manager works in.
    fFontManager->KnifeOperation(aPointStart, aPointEnd);
}

void TGlyphSelectionHelper::OptimizeContours() {
    if (!Retarget()) {
        return;
    }
    fFontManager->OptimizeContours();
}

void TGlyphSelectionHelper::SegmentMove(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd,
                                        float aMargin) {
    if (!Retarget()) {
        return;
    }
    fFontManager->SegmentMove(aPosStart, aPosEnd, aMargin);
}

void TGlyphSelectionHelper::SetFirstPoint() {
    if (!Retarget()) {
        return;
    }
    fFontManager->SetFirstPoint();
}

void TGlyphSelectionHelper::SplitContours() {
    if (!Retarget()) {
        return;
    }
    fFontManager->SplitContours();
}

void TGlyphSelectionHelper::SplitContourSegmentAtPos(const TCoordinatePoint& aPos, float aMargin) {
    if (!Retarget()) {
        return;
    }
    fFontManager->SplitContourSegmentAtPos(aPos, aMargin);
}

void TGlyphSelectionHelper::SplitSelfIntersectingContours() {
    if (!Retarget()) {
        return;
    }
    fFontManager->SplitSelfIntersectingContours();
}

void TGlyphSelectionHelper::ToggleOpenContours() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ToggleOpenContours();
}

void TGlyphSelectionHelper::ActionTurnIntoComponent(const std::u16string& aGlyphName) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionTurnIntoComponent(aGlyphName);
}

// ---- captions that follow an argument

void TGlyphSelectionHelper::ActionConvertCurves(TBezierCurve aConvertTo) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionConvertCurves(aConvertTo, TSelectionTarget::stAllLayers);
}

void TGlyphSelectionHelper::ActionOutlineElementsOrder(TOrderAction aOrderAction) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionOutlineElementsOrder(aOrderAction);
}

void TGlyphSelectionHelper::ActionOutlineElementsAlign(TAlignAction aAlignAction) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionOutlineElementsAlign(aAlignAction);
}

void TGlyphSelectionHelper::ActionOutlinePointsAlign(TAlignAction aAlignAction) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionOutlinePointsAlign(aAlignAction);
}

void TGlyphSelectionHelper::ActionOutlineElementsDistribute(TDistributeAction aDistributeAction) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionOutlineElementsDistribute(aDistributeAction);
}

void TGlyphSelectionHelper::ActionOutlinePointsDistribute(TDistributeAction aDistributeAction) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionOutlinePointsDistribute(aDistributeAction);
}

void TGlyphSelectionHelper::CompleteComposites(TCompleteCompositesAction aAction) {
    if (!Retarget()) {
        return;
    }
    fFontManager->CompleteComposites(aAction);
}

void TGlyphSelectionHelper::ContoursOperation(TMSIOperation aOperation) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ContoursOperation(aOperation, TSelectionTarget::stAllLayers, false);
}

void TGlyphSelectionHelper::GlyphMoveSelectedPoints(double aDiffX, double aDiffY, TPointActions aActions) {
    if (!Retarget()) {
        return;
    }
    fFontManager->GlyphMoveSelectedPoints(aDiffX, aDiffY, aActions);
}

void TGlyphSelectionHelper::GlyphSelectedPointsChangeCurveKind(bool aCurveKind) {
    if (!Retarget()) {
        return;
    }
    fFontManager->GlyphSelectedPointsChangeCurveKind(aCurveKind);
}

void TGlyphSelectionHelper::ApplyPointPosition(bool aUpdateX, bool aUpdateY, bool aUpdateCurve,
                                               double aValueX, double aValueY, bool aOnCurve) {
    if (!Retarget()) {
        return;
    }
    // All six values are passed whatever the flags say, so a value whose update flag is false
    // still travels along, and it is the flag that marks it as not meant.
    fFontManager->ApplyPointPosition(aUpdateX, aUpdateY, aUpdateCurve, aValueX, aValueY, aOnCurve);
}

void TGlyphSelectionHelper::OutlineMetricsLSB(double aValue) {
    if (!Retarget()) {
        return;
    }
    // The property change takes text, so the number is rounded to a whole unit first: 12.7 is sent
    // as "13" and the fraction is lost. The other three side bearings go the same way and differ
    // in the property they name.
    fFontManager->ActionLayerPropertyChange(TGlyphProperty::gpLSB, IntToStr(RoundToInt(aValue)));
}

void TGlyphSelectionHelper::OutlineMetricsRSB(double aValue) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionLayerPropertyChange(TGlyphProperty::gpRSB, IntToStr(RoundToInt(aValue)));
}

void TGlyphSelectionHelper::OutlineMetricsTSB(double aValue) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionLayerPropertyChange(TGlyphProperty::gpTSB, IntToStr(RoundToInt(aValue)));
}

void TGlyphSelectionHelper::OutlineMetricsBSB(double aValue) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ActionLayerPropertyChange(TGlyphProperty::gpBSB, IntToStr(RoundToInt(aValue)));
}

// ---- captions given by the caller

void TGlyphSelectionHelper::ActionOutlineAddContours(const std::u16string& aUndoRedoText,
                                                     const TOutlineContours& aOutlineContours,
                                                     bool aFixContourDirection) {
    if (!Retarget()) {
        return;
    }
    // Two flags stand side by side here: the third argument is fixed to false, and the caller's
    // aFixContourDirection is the fourth. Swapping them would still compile.
    fFontManager->ActionOutlineAddContours(aUndoRedoText, aOutlineContours, false, aFixContourDirection,
                                           TSelectionTarget::stAllLayers);
}

void TGlyphSelectionHelper::AddContoursToGlyphEx(TBaseGlyphLayer* aLayerMasterSrc,
                                                 const std::u16string& aTitle) {
    if (!Retarget()) {
        return;
    }
    fFontManager->AddContoursToGlyphEx(aLayerMasterSrc, aTitle);
}

void TGlyphSelectionHelper::GlyphMoveSelectedElements(double aDiffX, double aDiffY) {
    if (!Retarget()) {
        return;
    }
    fFontManager->GlyphMoveSelectedElements(aDiffX, aDiffY);
}

void TGlyphSelectionHelper::GlyphTransformSelectedElements(const std::u16string& aTitle, const TCM& aMatrix) {
    if (!Retarget()) {
        return;
    }
    fFontManager->GlyphTransformSelectedElements(aTitle, aMatrix);
}

void TGlyphSelectionHelper::GlyphTransformSelectedPoints(const std::u16string& aTitle, const TCM& aMatrix) {
    if (!Retarget()) {
        return;
    }
    fFontManager->GlyphTransformSelectedPoints(aTitle, aMatrix);
}

void TGlyphSelectionHelper::ImportFromBackground(const TCanvasBitmap& aBitmap, double aMultiplier,
                                                 const TPoint& aPosition) {
    if (!Retarget()) {
        return;
    }
    // Shares the manager method with ImportFromFreeDraw; the title is the one difference between
    // the two calls.
    fFontManager->ImportFromFreeDraw(aBitmap, aMultiplier, aPosition, u"Background to Contours");
}

void TGlyphSelectionHelper::ImportFromFreeDraw(const TCanvasBitmap& aBitmap, double aMultiplier,
                                               const TPoint& aPosition) {
    if (!Retarget()) {
        return;
    }
    fFontManager->ImportFromFreeDraw(aBitmap, aMultiplier, aPosition, u"Free Draw");
}

// False has two sources: the manager was busy and no file was tried, or the import itself returned
// false. A caller cannot tell them apart from the result.
bool TGlyphSelectionHelper::ImportFromFiles(const std::vector<std::u16string>& aFileNames) {
    if (!Retarget()) {
        return false;
    }
    return fFontManager->ActionOutlineImportFromFiles(aFileNames, false, false);
}

// ---- dialogs and the clipboard

void TGlyphSelectionHelper::CustomFormula() {
    if (!Retarget()) {
        return;
    }
    fFontManager->CustomFormula();
}

void TGlyphSelectionHelper::ShowAddCompositeGlyphMember() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ShowAddCompositeGlyphMember();
}

void TGlyphSelectionHelper::ShowReplaceCompositeGlyphMember() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ShowReplaceCompositeGlyphMember();
}

void TGlyphSelectionHelper::ImportImage() {
    if (!Retarget()) {
        return;
    }
    fFontManager->ImportImage();
}

void TGlyphSelectionHelper::Transform() {
    if (!Retarget()) {
        return;
    }
    fFontManager->Transform();
}

void TGlyphSelectionHelper::CopySelectedContours() {
    if (!Retarget()) {
        return;
    }
    fFontManager->CopySelectedContours();
}

void TGlyphSelectionHelper::CutSelectedContours() {
    if (!Retarget()) {
        return;
    }
    fFontManager->CutSelectedContours();
}

void TGlyphSelectionHelper::PasteContours() {
    if (!Retarget()) {
        return;
    }
    fFontManager->PasteSelectedContoursToGlyphLayer(TSelectionTarget::stActiveLayer);
}

void TGlyphSelectionHelper::PasteSelectedGlyphsToGlyph(bool aAsColorMembers) {
    if (!Retarget()) {
        return;
    }
    fFontManager->PasteSelectedGlyphsToGlyph(aAsColorMembers);
}

void TGlyphSelectionHelper::ImportGlyphOutlineFromClipBoard() {
    // Unlike the other commands, this one also needs a glyph: it tests SyncTarget's result, so
    // with fGlyph null the import is not called, though the list has been cleared. The order
    // matters: the short circuit keeps SyncTarget from touching the selection while the manager is
    // busy.
    if (!fFontManager->Busy() && SyncTarget()) {
        fFontManager->ImportGlyphOutlineFromClipBoard();
    }
}

} // namespace qm
