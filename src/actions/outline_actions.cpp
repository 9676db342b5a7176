/*
 * Performs, undoes and redoes outline edits one glyph layer at a time, driven by a binary record.
 * TActionOutlineBase walks a glyph's layers and puts a table of offsets before the layer records;
 * TActionOutlineBaseEx adds the outline's left edge before and after the edit, then hands over to
 * the hooks of the concrete actions. Undoing reads one record and writes another for the opposite
 * direction, so every field must be read in the order it was written. The restoring hooks check
 * what they read before the layer changes, or put the layer back, because the rollback in the
 * bases does not repair the layer that failed.
 */
#include "actions/outline_actions.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "geometry/outline_contours.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/element_edit_records.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/selection_boxes.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace qm {

// The first two names need the action set to hold that one flag and nothing else: {paForceAlign}
// gives "Smooth and Align Curves", but {paForceAlign, paSetPosX} falls through to "Move Points".
std::u16string TActionOutlineMovePoints::GetName() const {
    if (fActions == TPointActions{TPointAction::paForceAlign}) {
        return u"Smooth and Align Curves";
    }
    if (fActions == TPointActions{TPointAction::paSetForceG1}) {
        return u"Smooth Curves";
    }
    // Setting either coordinate makes the edit a move, whatever curve flags come with it:
    // {paSetPosX, paSetOffCurve} is "Move Points", while {paSetOnCurve, paSetOffCurve} is
    // "Off-Curve Points".
    const bool setsPosition =
        fActions.Contains(TPointAction::paSetPosX) || fActions.Contains(TPointAction::paSetPosY);
    // Off-curve wins when both kinds are asked for.
    if (!setsPosition && fActions.Contains(TPointAction::paSetOffCurve)) {
        return u"Off-Curve Points";
    }
    if (!setsPosition && fActions.Contains(TPointAction::paSetOnCurve)) {
        return u"On-Curve Points";
    }
    return u"Move Points";
}

// A name stored in fName wins; only an empty one is replaced by the name derived from the action's
// setting. The align and distribute variants below follow the same rule.
std::u16string TActionOutlineElementsOrder::GetName() const {
    return fName.empty() ? GetOrderActionName(fOrderAction) : fName;
}

std::u16string TActionOutlineElementsAlign::GetName() const {
    return fName.empty() ? GetAlignActionName(fAlignAction) : fName;
}

std::u16string TActionOutlinePointsAlign::GetName() const {
    return fName.empty() ? GetAlignActionName(fAlignAction) : fName;
}

std::u16string TActionOutlineElementsDistribute::GetName() const {
    return fName.empty() ? GetDistributeActionName(fDistributeAction) : fName;
}

std::u16string TActionOutlinePointsDistribute::GetName() const {
    return fName.empty() ? GetDistributeActionName(fDistributeAction) : fName;
}

bool TActionOutlineConvertCurves::GetAutoSelectAll() const {
    return true;
}

std::u16string TActionOutlineConvertCurves::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    switch (fConvertTo) {
    case TBezierCurve::bcQuadraticTTF:
        return u"Curves to Quadratic";
    case TBezierCurve::bcCubicCFF:
        return u"Curves to Cubic";
    }
    // Reached only when fConvertTo is neither of the two curve kinds handled above.
    return u"Curves";
}

// ---- outline bases

namespace {

// The limit is the largest allowed value, not the count, and it is printed as the end of the
// range. Never returns, so callers need no branch after it.
[[noreturn]] void RaiseRecordError(const std::u16string& aField, int64_t aValue, int64_t aLimit) {
    throw EReadError(Format(u"Outline action record: %s %d is outside 0..%d",
                            {aField, static_cast<int64_t>(aValue), static_cast<int64_t>(aLimit)}));
}

// Accepts 0 to aCount - 1. Index 5 in a layer of 5 elements raises "5 is outside 0..4".
void CheckIndex(const char16_t* aField, int64_t aValue, int64_t aCount) {
    if (aValue < 0 || aValue >= aCount) {
        RaiseRecordError(aField, aValue, aCount - 1);
    }
}

// Reads a count and refuses it when the rest of the stream could not hold that many entries of at
// least aEntrySize bytes, so that a damaged count does not lead to a huge allocation. With 40
// bytes left and 4 bytes per entry, 10 passes and 11 raises "11 is outside 0..10". An aEntrySize
// of 0 leaves only the test for a negative count.
int32_t ReadCount(TStream& aStream, const char16_t* aField, int64_t aEntrySize) {
    const int32_t count = ReadLittleEndian<int32_t>(aStream, aField);
    const int64_t left = aStream.Size() - aStream.Position();
    // The product is taken in 64 bits, as a large 32-bit count times the entry size would overflow
    // an Int32.
    if (count < 0 || (aEntrySize > 0 && static_cast<int64_t>(count) * aEntrySize > left)) {
        RaiseRecordError(aField, count, aEntrySize > 0 ? left / aEntrySize : 0);
    }
    return count;
}

// Writes the number of values and then the values at aPosition, and puts the stream back where it
// was. The callers use it twice on the same place: first with zeros to reserve the table, later
// with the real offsets. The vector must have the same length both times, or the second write
// would run into the layer records.
void WriteInt32At(TStream& aStream, int64_t aPosition, const std::vector<int32_t>& aValues) {
    const int64_t end = aStream.Position();
    aStream.SetPosition(aPosition);
    WriteLittleEndian<int32_t>(aStream, static_cast<int32_t>(aValues.size()));
    for (int32_t value : aValues) {
        WriteLittleEndian<int32_t>(aStream, value);
    }
    aStream.SetPosition(end);
}

// Dereferences the outline without a test, so the layer passed in must have one.
TOutlineElements& ElementsOf(TGlyphLayerMaster* aLayer) {
    return aLayer->Outline()->Elements();
}

// Every selected element exists in the layer.
void CheckElementSelection(TGlyphLayerMaster* aLayer, const TElementSelection& aSelection) {
    const int32_t count = ElementsOf(aLayer).Count();
    for (int32_t index : aSelection) {
        CheckIndex(u"element index", index, count);
    }
}

} // namespace

// The kind byte goes first because the reader has to create an object of the right class before
// that object can load itself.
void WriteElementWithKind(TStream& aStream, const TOutlineElement& aElement) {
    WriteLittleEndian<uint8_t>(aStream, static_cast<uint8_t>(aElement.ElementType()));
    aElement.SaveToStream(aStream);
}

// Appends the element to the end of aInto, so a run of calls yields the elements in record order.
// An unknown kind raises before anything is added; aRecord only names the record in the message.
void ReadElementWithKind(TStream& aStream, TOutlineElements& aInto, std::u16string_view aRecord) {
    const uint8_t kind = ReadLittleEndian<uint8_t>(aStream, u"element kind");
    if (kind == static_cast<uint8_t>(TElementType::etPath)) {
        aInto.AddPath(TBezierCurve::bcQuadraticTTF)->LoadFromStream(aStream);
    } else if (kind == static_cast<uint8_t>(TElementType::etComponent)) {
        aInto.AddComponent()->LoadFromStream(aStream);
    } else {
        throw EReadError(Format(u"%s: element kind %d is outside 0..1",
                                {std::u16string(aRecord), static_cast<int64_t>(kind)}));
    }
}

// Copies through the saved form, so what arrives in aTo is what SaveToStream writes and
// LoadFromStream reads back. Both elements must be of the same kind, since the kind byte is not
// part of this data.
void CopyElementData(const TOutlineElement& aFrom, TOutlineElement& aTo) {
    TMemoryStream data;
    aFrom.SaveToStream(data);
    // Saving leaves the position at the end of the data; without the rewind the load would find
    // nothing to read.
    data.SetPosition(0);
    aTo.LoadFromStream(data);
}

bool TActionOutlineBase::GetAutoSelectAll() const {
    return true;
}

void TActionOutlineBase::PrepareGlyph(TGlyphContainer* aGlyph) {
    PrepareGlyphLayers(aGlyph);
}

void TActionOutlineBase::PrepareLayer(TGlyphLayerMaster* aLayer) {
    MarkLayerRemoveHinting(aLayer);
}

// Runs the action on the glyph's layers in order and builds the glyph's record: layer count, one
// offset per layer, then the layer records. Offsets count from the start of the glyph's record, so
// it can lie anywhere in the stream. With 3 layers the table takes 4 + 3 * 4 = 16 bytes and the
// first layer's offset is 16. Null layers count as none and leave a record of just the count 0.
bool TActionOutlineBase::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
    TGlyphLayers* layers = aGlyph->Layers();
    const int32_t count = layers != nullptr ? layers->Count() : 0;
    const int64_t start = aStream.Position();
    std::vector<int32_t> entries(static_cast<size_t>(count), 0);
    WriteInt32At(aStream, start, entries);
    // WriteInt32At has returned the stream to the start of the table, so the position must be
    // moved past it before the first layer writes.
    aStream.SetPosition(start + 4 + 4 * static_cast<int64_t>(count));
    bool continueFlag = true;
    int32_t i = 0;
    try {
        // An abort stops the loop between layers. Layers not reached keep the offset 0, which
        // RestoreGlyph takes as "nothing recorded".
        for (; i < count && !fAborted; ++i) {
            entries[static_cast<size_t>(i)] = static_cast<int32_t>(aStream.Position() - start);
            PerformLayer(layers->Items(i), aStream);
        }
    } catch (...) {
        // The layers before the failing one are put back from what they recorded, last first.
        TMemoryStream scratch;
        for (int32_t k = i - 1; k >= 0; --k) {
            // The offsets come from the vector, as the table in the stream still holds its zeros
            // at this point. What the undo writes for a redo goes to a scratch stream and is
            // dropped.
            aStream.SetPosition(start + entries[static_cast<size_t>(k)]);
            UndoLayer(layers->Items(k), aStream, scratch);
        }
        // Layer i is not among the layers put back: its own record was not finished, so there is
        // nothing complete to read for it.
        throw;
    }
    continueFlag = !fAborted;
    // The table is completed after an abort too, so the layers that were changed can still be
    // undone, although the result is then False.
    WriteInt32At(aStream, start, entries);
    aStream.SetPosition(aStream.Size());
    return continueFlag;
}

void TActionOutlineBase::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
    RestoreGlyph(aGlyph, aStreamIn, aStreamOut, false);
}

void TActionOutlineBase::RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
    RestoreGlyph(aGlyph, aStreamIn, aStreamOut, true);
}

// Shared body of undo and redo. It reads the table of the glyph's record, restores each layer that
// has an entry, and writes a record of the same shape to aStreamOut for the opposite direction.
// The table is checked in full before the first layer is touched.
void TActionOutlineBase::RestoreGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut,
                                      bool aRedo) {
    TGlyphLayers* layers = aGlyph->Layers();
    const int32_t layerCount = layers != nullptr ? layers->Count() : 0;
    const int64_t inStart = aStreamIn.Position();
    const int32_t count = ReadCount(aStreamIn, u"layer count", 4);
    // Layers are matched to records by position alone, so a glyph that has gained or lost a layer
    // since cannot be restored from this record.
    if (count != layerCount) {
        throw EReadError(
            Format(u"Outline action record: layer count %d does not match the %d layers of glyph %d",
                   {count, layerCount, aGlyph->GlyphIndex()}));
    }
    std::vector<int32_t> entries(static_cast<size_t>(count));
    const int64_t listEnd = inStart + 4 + 4 * static_cast<int64_t>(count);
    for (int32_t& entry : entries) {
        entry = ReadLittleEndian<int32_t>(aStreamIn, u"layer offset");
        // An offset below 1 marks a layer without a record and is let through. A real one must
        // point behind the table and inside the stream: with 2 layers the table takes 12 bytes, so
        // 12 is the smallest offset accepted and 8 is refused.
        if (entry >= 1 && (inStart + entry < listEnd || inStart + entry >= aStreamIn.Size())) {
            RaiseRecordError(u"layer offset", entry, aStreamIn.Size() - inStart - 1);
        }
    }
    const int64_t outStart = aStreamOut.Position();
    std::vector<int32_t> newEntries(static_cast<size_t>(count), 0);
    WriteInt32At(aStreamOut, outStart, newEntries);
    aStreamOut.SetPosition(outStart + 4 + 4 * static_cast<int64_t>(count));
    int64_t inEnd = listEnd;
    int32_t i = 0;
    try {
        for (; i < count; ++i) {
            const int32_t entry = entries[static_cast<size_t>(i)];
            // The layer's new entry stays 0, so a layer skipped here is skipped in the opposite
            // direction as well.
            if (entry < 1) {
                continue;
            }
            aStreamIn.SetPosition(inStart + entry);
            newEntries[static_cast<size_t>(i)] = static_cast<int32_t>(aStreamOut.Position() - outStart);
            if (aRedo) {
                RedoLayer(layers->Items(i), aStreamIn, aStreamOut);
            } else {
                UndoLayer(layers->Items(i), aStreamIn, aStreamOut);
            }
            // The offsets need not ascend, so the furthest position reached is kept. The input is
            // left there at the end, behind the whole glyph record, ready for what follows it.
            inEnd = std::max(inEnd, aStreamIn.Position());
        }
    } catch (...) {
        // The layers already restored go back through what they wrote, the opposite way, last first.
        TMemoryStream scratch;
        for (int32_t k = i - 1; k >= 0; --k) {
            if (entries[static_cast<size_t>(k)] < 1) {
                continue;
            }
            // Each restored layer has written its reverse record to aStreamOut, and that is now
            // read as input. This is why the direction is swapped: a layer that was redone is
            // undone, and one that was undone is redone.
            aStreamOut.SetPosition(outStart + newEntries[static_cast<size_t>(k)]);
            if (aRedo) {
                UndoLayer(layers->Items(k), aStreamOut, scratch);
            } else {
                RedoLayer(layers->Items(k), aStreamOut, scratch);
            }
        }
        throw;
    }
    // Only now are the real offsets known; after a failure the table in aStreamOut keeps its
    // zeros.
    WriteInt32At(aStreamOut, outStart, newEntries);
    aStreamOut.SetPosition(aStreamOut.Size());
    aStreamIn.SetPosition(inEnd);
}

// Finds the smallest finite X among the layer's path points, on-curve and off-curve alike. When
// there is none it returns False and leaves aLeft as the caller set it.
bool TActionOutlineBaseEx::LeftEdge(TGlyphLayerMaster* aLayer, double& aLeft) {
    // The layer's own contour points: a member's box follows its glyph, which the same action (or its
    // undo) may change before this layer comes, and moving by that would misplace this layer's outline.
    bool found = false;
    const TOutlineElements& elements = aLayer->Outline()->Elements();
    for (int32_t e = 0; e < elements.Count(); ++e) {
        const TOutlinePath* path = elements[e]->AsPath();
        if (path == nullptr) {
            continue;
        }
        const TContour& contour = path->Contour();
        for (int32_t p = 0; p < contour.Count(); ++p) {
            const double x = contour[p]->Coordinate.X;
            if (std::isfinite(x) && (!found || x < aLeft)) {
                aLeft = x;
                found = true;
            }
        }
    }
    return found;
}

// Puts two doubles before the hook's record: the left edge before the edit and after it. They can
// only be filled in once the hook has run, so zeros hold their place first. UndoLayer uses them to
// cancel a sideways shift the outline received after this action.
void TActionOutlineBaseEx::PerformLayer(TGlyphLayerMaster* aLayer, TStream& aStream) {
    const int64_t position = aStream.Position();
    StreamWriteDouble(aStream, 0);
    StreamWriteDouble(aStream, 0);
    double before = 0;
    const bool hadEdge = LeftEdge(aLayer, before);
    PerformLayerHook(aLayer, aStream);
    double after = 0;
    const bool hasEdge = LeftEdge(aLayer, after);
    if (!hadEdge || !hasEdge) {
        // No box on one side: nothing to line the outline up with on undo.
        before = 0;
        after = 0;
    }
    // The hook leaves the stream at the end of its record; the position is kept so that the next
    // layer is appended there and does not overwrite it.
    const int64_t end = aStream.Position();
    aStream.SetPosition(position);
    StreamWriteDouble(aStream, before);
    StreamWriteDouble(aStream, after);
    aStream.SetPosition(end);
}

// Moves the outline to where the action had left it, then lets the hook restore it. Say the record
// holds 50 before and 80 after, and the left edge now stands at 95: the shift is 80 - 95 = -15,
// the edge returns to 80, and the hook works on the coordinates it expects.
void TActionOutlineBaseEx::UndoLayer(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
    const double before = StreamReadDouble(aStreamIn);
    const double after = StreamReadDouble(aStreamIn);
    // Tested before anything is written or moved, since a NaN or an infinite edge would otherwise
    // spread to every coordinate through the shift.
    if (!std::isfinite(before) || !std::isfinite(after)) {
        throw EReadError(u"Outline action record: the left edges are not finite");
    }
    // Written in swapped order: the state after the undo is the "before" of the redo. RedoLayer
    // swaps them again, so the next undo finds 50 and 80 in their first places.
    StreamWriteDouble(aStreamOut, after);
    StreamWriteDouble(aStreamOut, before);
    double current = 0;
    double shift = 0;
    // Two zeros stand for "no edge recorded", so no move is made then. Nor is there one when the
    // layer has no contour point now, or when its edge already stands where it should.
    if ((before != 0 || after != 0) && LeftEdge(aLayer, current) && after != current) {
        shift = after - current;
        aLayer->Outline()->MoveOutline(shift, 0);
    }
    try {
        UndoLayerHook(aLayer, aStreamIn, aStreamOut);
    } catch (...) {
        // The hook changed nothing: the layer goes back to where it stood.
        if (shift != 0) {
            aLayer->Outline()->MoveOutline(-shift, 0);
        }
        throw;
    }
}

// Passes the edges on in swapped order and makes no move of its own. Here the first double read is
// the edge as it was after the edit, because the undo wrote it first.
void TActionOutlineBaseEx::RedoLayer(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
    const double before = StreamReadDouble(aStreamIn);
    const double after = StreamReadDouble(aStreamIn);
    StreamWriteDouble(aStreamOut, after);
    StreamWriteDouble(aStreamOut, before);
    RedoLayerHook(aLayer, aStreamIn, aStreamOut);
}

// By default redo is the undo hook run on the record the undo wrote. This holds only for hooks
// whose output has the same layout as their input, with old and new state exchanged; an action
// whose two directions differ has to override it.
void TActionOutlineBaseEx::RedoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
    UndoLayerHook(aLayer, aStreamIn, aStreamOut);
}

// ---- transform elements

namespace {

// The selected anchors of the layer's glyph that exist at the layer's master, in selection order.
std::vector<TOTGPOSAnchor*> SelectedAnchors(TGlyphLayerMaster* aLayer, const TAnchorSelection& aSelection) {
    std::vector<TOTGPOSAnchor*> anchors;
    TFontContainer* font = aLayer->Font();
    TGlyphContainer* glyph = aLayer->Glyph();
    if (aSelection.Count() == 0 || font == nullptr || glyph == nullptr) {
        return anchors;
    }
    TOpenTypeFeatureSet* features = font->FeatureSet();
    for (const TAnchorSelectionItem& item : aSelection) {
        TAnchorClass* anchorClass = features->AnchorClasses()->FindClassByIndex(item.AnchorClassIndex);
        TOTGPOSAnchor* anchor =
            anchorClass != nullptr ? features->Anchors()->FindAnchor(glyph, anchorClass, item.Mark,
                                                                     item.ComponentIndex, aLayer->BaseLayer())
                                   : nullptr;
        if (IsAnchorValid(anchor)) {
            anchors.push_back(anchor);
        }
    }
    return anchors;
}

// Anchors that follow their glyph's members are placed by the attachment, not by the transform. The
// attachment's pass turns the inherited mark into the was-inherited one between its runs: either counts,
// so that the undo leaves alone what the action left alone.
void TransformAnchors(const std::vector<TOTGPOSAnchor*>& aAnchors, const TCM& aMatrix) {
    for (TOTGPOSAnchor* anchor : aAnchors) {
        if (!anchor->AutoAttach() && !anchor->WasInherited()) {
            anchor->TransMatrix(aMatrix, false);
        }
    }
}

// Tells the glyph once after the whole run of anchors has changed, and not at all when the
// selection found no anchor or the layer has no glyph.
void AnchorsChanged(TGlyphLayerMaster* aLayer, const std::vector<TOTGPOSAnchor*>& aAnchors) {
    if (!aAnchors.empty() && aLayer->Glyph() != nullptr) {
        aLayer->Glyph()->AnchorsChanged();
    }
}

} // namespace

bool TActionOutlineTransformElements::GetAutoSelectAll() const {
    return false;
}

// Writes the invertible flag, the element selection, the control point of the selection boxes and
// the anchor selection, then the means of undoing. For an invertible matrix these are two
// matrices: a scale by 2 is undone with a scale by 0.5. A matrix that flattens the shape, such as
// a scale by 0 in X, loses coordinates, so the elements and anchors are saved whole. All of it
// must be written before the first TransMatrix.
void TActionOutlineTransformElements::PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) {
    TOutlineElements& elements = ElementsOf(aLayer);
    CheckElementSelection(aLayer, *fElementSelection);
    // InvertMatrix works in place, so it is given a copy and fMatrix stays the forward matrix.
    TCM inverse = fMatrix;
    const bool invertible = InvertMatrix(inverse);
    WriteLittleEndian<uint8_t>(aStream, invertible ? 1 : 0);
    fElementSelection->SaveToStream(aStream);
    WriteCoordinatePoint(aStream, aLayer->SelectionBoundingBoxes()->ControlPoint());
    // The glyph's anchor selection as it stands (an empty one for a layer of no glyph).
    static const TAnchorSelection kNoAnchors;
    const TAnchorSelection* glyphAnchors = aLayer->Selection()->AnchorSelection();
    const TAnchorSelection& anchors = glyphAnchors != nullptr ? *glyphAnchors : kNoAnchors;
    anchors.SaveToStream(aStream);
    const std::vector<TOTGPOSAnchor*> selectedAnchors = SelectedAnchors(aLayer, anchors);
    if (invertible) {
        // The matrix to apply next comes first, the one for the opposite direction second.
        WriteMatrix(aStream, inverse);
        WriteMatrix(aStream, fMatrix);
    } else {
        for (int32_t index : *fElementSelection) {
            elements[index]->SaveToStream(aStream);
        }
        for (const TOTGPOSAnchor* anchor : selectedAnchors) {
            anchor->SaveToStreamQM14(aStream);
        }
    }
    for (int32_t index : *fElementSelection) {
        elements[index]->TransMatrix(fMatrix);
    }
    TransformAnchors(selectedAnchors, fMatrix);
    AnchorsChanged(aLayer, selectedAnchors);
    aLayer->Outline()->Changed();
}

// Serves both directions. In the invertible case it applies the first matrix and writes the two
// exchanged, so the names inverse and matrix fit the undo; on a redo the first one read is the
// forward matrix. Otherwise it exchanges the stored elements and anchors with the present ones.
void TActionOutlineTransformElements::UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn,
                                                    TStream& aStreamOut) {
    TOutlineElements& elements = ElementsOf(aLayer);
    const uint8_t invertible = ReadLittleEndian<uint8_t>(aStreamIn, u"invertible flag");
    TElementSelection selection;
    selection.LoadFromStream(aStreamIn);
    const TCoordinatePoint controlPoint = ReadCoordinatePoint(aStreamIn);
    TAnchorSelection anchors;
    anchors.LoadFromStream(aStreamIn);
    // Checked before the selection is used as indexes into the elements, and before anything is
    // written.
    CheckElementSelection(aLayer, selection);
    TCM inverse;
    TCM matrix;
    if (invertible != 0) {
        inverse = ReadMatrix(aStreamIn);
        matrix = ReadMatrix(aStreamIn);
    }
    const std::vector<TOTGPOSAnchor*> selectedAnchors = SelectedAnchors(aLayer, anchors);
    WriteLittleEndian<uint8_t>(aStreamOut, invertible);
    selection.SaveToStream(aStreamOut);
    WriteCoordinatePoint(aStreamOut, controlPoint);
    anchors.SaveToStream(aStreamOut);
    if (invertible != 0) {
        WriteMatrix(aStreamOut, matrix);
        WriteMatrix(aStreamOut, inverse);
        for (int32_t index : selection) {
            elements[index]->TransMatrix(inverse);
        }
        TransformAnchors(selectedAnchors, inverse);
    } else {
        // Read whole before the first element changes, so a damaged record changes nothing.
        // Components resolve their glyphs through the outline the list names as its parent.
        TOutlineElements scratch(aLayer->Outline());
        // The record holds no kind for these elements; it is taken from the element now at the
        // same index. The record therefore fits only while the list has the same kinds at the
        // selected indexes.
        for (int32_t index : selection) {
            const TOutlineElement* current = elements[index];
            TOutlineElement* copy =
                current->ElementType() == TElementType::etPath
                    ? static_cast<TOutlineElement*>(scratch.AddPath(TBezierCurve::bcQuadraticTTF))
                    : static_cast<TOutlineElement*>(scratch.AddComponent());
            copy->LoadFromStream(aStreamIn);
        }
        const auto storedAnchors = std::make_unique<TOTGPOSAnchor[]>(selectedAnchors.size());
        for (size_t i = 0; i < selectedAnchors.size(); ++i) {
            storedAnchors[i].LoadFromStreamQM14(aStreamIn);
        }
        // The present state has to be saved before the loops below overwrite it, elements first
        // and anchors second, which is the order this hook reads them in.
        for (int32_t i = 0; i < selection.Count(); ++i) {
            elements[selection[i]]->SaveToStream(aStreamOut);
        }
        for (const TOTGPOSAnchor* anchor : selectedAnchors) {
            anchor->SaveToStreamQM14(aStreamOut);
        }
        for (int32_t i = 0; i < selection.Count(); ++i) {
            TMemoryStream data;
            scratch[i]->SaveToStream(data);
            data.SetPosition(0);
            elements[selection[i]]->LoadFromStream(data);
        }
        for (size_t i = 0; i < selectedAnchors.size(); ++i) {
            selectedAnchors[i]->Assign(storedAnchors[i]);
        }
    }
    AnchorsChanged(aLayer, selectedAnchors);
    // The recorded selection, control point and anchor selection come back with the geometry, so
    // the user sees the same things selected as when the action ran.
    aLayer->Selection()->ElementSelection()->Assign(selection);
    aLayer->SelectionBoundingBoxes()->SetControlPoint(controlPoint);
    if (TAnchorSelection* glyphAnchors = aLayer->Selection()->AnchorSelection()) {
        glyphAnchors->Assign(anchors);
    }
    aLayer->Outline()->Changed();
}

// ---- transform points

namespace {

bool LayerHasContours(TGlyphLayerMaster* aLayer) {
    return aLayer->Outline()->HasContours();
}

// The path points the selection names; items naming no path point are passed over.
std::vector<TTrueTypePoint*> ResolvePoints(TGlyphLayerMaster* aLayer, const TPointSelection& aSelection) {
    std::vector<TTrueTypePoint*> points;
    const TOutlineElements& elements = ElementsOf(aLayer);
    for (const TPointSelectionItem& item : aSelection) {
        TTrueTypePoint* node = nullptr;
        if (item.ElementIndex >= 0 && item.ElementIndex < elements.Count() && item.PointIndex >= 0 &&
            elements.GetNode(item, node)) {
            points.push_back(node);
        }
    }
    return points;
}

} // namespace

bool TActionOutlineTransformPoints::IncludeLayer(TGlyphLayerMaster* aLayer) {
    return LayerHasContours(aLayer);
}

// Records like the element transform, but for a matrix that cannot be inverted it stores the
// layer's whole outline and not just the selected points. The outline must be saved before the
// points move. fPointSelection is written as it stands, including entries that ResolvePoints
// passes over.
void TActionOutlineTransformPoints::PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) {
    const std::vector<TTrueTypePoint*> points = ResolvePoints(aLayer, *fPointSelection);
    TCM inverse = fMatrix;
    const bool invertible = InvertMatrix(inverse);
    WriteLittleEndian<uint8_t>(aStream, invertible ? 1 : 0);
    fPointSelection->SaveToStream(aStream);
    WriteCoordinatePoint(aStream, aLayer->SelectionBoundingBoxes()->ControlPoint());
    if (invertible) {
        WriteMatrix(aStream, inverse);
        WriteMatrix(aStream, fMatrix);
    } else {
        aLayer->SaveOutlineToStream(aStream);
    }
    for (TTrueTypePoint* point : points) {
        point->TransMatrix(fMatrix);
    }
    ElementsOf(aLayer).Changed();
    aLayer->Outline()->Changed();
}

// Also valid as a redo, since it writes the same layout with the matrices, or the outlines,
// exchanged. The matrix case moves only the points the recorded selection still finds; the other
// case replaces the entire outline.
void TActionOutlineTransformPoints::UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn,
                                                  TStream& aStreamOut) {
    const uint8_t invertible = ReadLittleEndian<uint8_t>(aStreamIn, u"invertible flag");
    TPointSelection selection;
    selection.LoadFromStream(aStreamIn);
    const TCoordinatePoint controlPoint = ReadCoordinatePoint(aStreamIn);
    WriteLittleEndian<uint8_t>(aStreamOut, invertible);
    selection.SaveToStream(aStreamOut);
    WriteCoordinatePoint(aStreamOut, controlPoint);
    if (invertible != 0) {
        const TCM inverse = ReadMatrix(aStreamIn);
        const TCM matrix = ReadMatrix(aStreamIn);
        WriteMatrix(aStreamOut, matrix);
        WriteMatrix(aStreamOut, inverse);
        for (TTrueTypePoint* point : ResolvePoints(aLayer, selection)) {
            point->TransMatrix(inverse);
        }
        ElementsOf(aLayer).Changed();
        aLayer->Outline()->Changed();
    } else {
        // The present outline is held in memory because it has two uses: it becomes the record for
        // the opposite direction, or it is loaded back if the stored one turns out to be
        // unreadable. It goes to aStreamOut only after the load has succeeded.
        TMemoryStream current;
        aLayer->SaveOutlineToStream(current);
        try {
            aLayer->LoadOutlineFromStream(aStreamIn, TGlyphLayers::kLayerRecordVersion);
        } catch (...) {
            // A damaged outline record: the layer gets back the outline it had.
            current.SetPosition(0);
            aLayer->LoadOutlineFromStream(current, TGlyphLayers::kLayerRecordVersion);
            throw;
        }
        aStreamOut.WriteBuffer(current.Memory(), current.Size());
    }
    // Assigned last, after the outline has been replaced, so that the selection's indexes refer to
    // the points now in the layer.
    aLayer->Selection()->PointSelection()->Assign(selection);
    aLayer->SelectionBoundingBoxes()->SetControlPoint(controlPoint);
}

// ---- delete elements

bool TActionOutlineDeleteElements::GetAutoSelectAll() const {
    return false;
}

bool TActionOutlineDeleteElements::IncludeLayer(TGlyphLayerMaster* aLayer) {
    return ElementsOf(aLayer).Count() > 0;
}

// Works on a sorted copy, so that the elements are recorded in ascending index order, which the
// undo needs for inserting them again. The elements are written before DeleteElements, as they are
// gone afterwards.
void TActionOutlineDeleteElements::PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) {
    TOutlineElements& elements = ElementsOf(aLayer);
    TElementSelection selection;
    selection.Assign(*fElementSelection);
    selection.SortByIndex();
    CheckElementSelection(aLayer, selection);
    selection.SaveToStream(aStream);
    for (int32_t index : selection) {
        WriteElementWithKind(aStream, *elements[index]);
    }
    elements.DeleteElements(selection);
    // The remaining elements have moved up, so the old indexes would name other elements or none.
    // Both selections are emptied for that reason.
    aLayer->Selection()->ClearElementSelection();
    aLayer->Selection()->ClearPointSelection();
}

// Inserts the elements in ascending order, each at its original index. If 1 and 3 were deleted
// from A B C D, A C is left: inserting at 1 gives A B C, then inserting at 3 gives A B C D. In
// descending order, index 3 would lie beyond the end of A C.
void TActionOutlineDeleteElements::UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn,
                                                 TStream& aStreamOut) {
    TOutlineElements& elements = ElementsOf(aLayer);
    TElementSelection selection;
    selection.LoadFromStream(aStreamIn);
    selection.SortByIndex();
    // All elements are read into a separate list first, so a damaged record raises before the
    // layer is changed. The list is given the layer's outline as its parent.
    TOutlineElements stored(aLayer->Outline());
    int32_t count = elements.Count();
    for (int32_t i = 0; i < selection.Count(); ++i) {
        // Ascending and distinct: each index at most the count the list has reached by then.
        if (selection[i] < 0 || selection[i] > count || (i > 0 && selection[i] == selection[i - 1])) {
            RaiseRecordError(u"element index", selection[i], count);
        }
        // Follows the count as the insertions would raise it. With 2 elements left, index 3 is
        // refused as the first entry but accepted as the second, when the count has reached 3.
        ++count;
        ReadElementWithKind(aStreamIn, stored, u"Outline action record");
    }
    // Only the selection is written: a redo deletes elements that are in the layer again by then,
    // and takes their data from there.
    selection.SaveToStream(aStreamOut);
    aLayer->Selection()->ClearElementSelection();
    aLayer->Selection()->ClearPointSelection();
    for (int32_t i = 0; i < selection.Count(); ++i) {
        const TOutlineElement* from = stored[i];
        TOutlineElement* inserted =
            from->ElementType() == TElementType::etPath
                ? static_cast<TOutlineElement*>(
                      elements.InsertPath(selection[i], TBezierCurve::bcQuadraticTTF))
                : static_cast<TOutlineElement*>(elements.InsertComponent(selection[i]));
        CopyElementData(*from, *inserted);
    }
    elements.Changed();
    // Selected only after all insertions, when every recorded index is final.
    for (int32_t index : selection) {
        aLayer->Selection()->AddElementSelection(index);
    }
}

// Not the undo hook in reverse: the input holds just the selection, while the output must be a
// full record with the elements' data, in the same layout as PerformLayerHook writes, so that the
// next undo can read it.
void TActionOutlineDeleteElements::RedoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn,
                                                 TStream& aStreamOut) {
    TOutlineElements& elements = ElementsOf(aLayer);
    TElementSelection selection;
    selection.LoadFromStream(aStreamIn);
    CheckElementSelection(aLayer, selection);
    selection.SortByIndex();
    selection.SaveToStream(aStreamOut);
    for (int32_t index : selection) {
        WriteElementWithKind(aStreamOut, *elements[index]);
    }
    elements.DeleteElements(selection);
    aLayer->Selection()->ClearElementSelection();
    aLayer->Selection()->ClearPointSelection();
}

// ---- delete points

bool TActionOutlineDeletePoints::IncludeLayer(TGlyphLayerMaster* aLayer) {
    return LayerHasContours(aLayer);
}

// The selection is saved first; DoDeletePoints then adds its own undo data to the same stream
// while it deletes. UndoLayerHook reads the two in that order.
void TActionOutlineDeletePoints::PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) {
    fPointSelection->SaveToStream(aStream);
    TFontContainer* font = aLayer->Font();
    // A quarter of the em, 250 for an em of 1000 units, or 0 when the layer belongs to no font.
    const double margin = font != nullptr ? font->GlobalMetrics()->fUnitsPerEm * 0.25 : 0;
    ElementsOf(aLayer).DoDeletePoints(*fPointSelection, fSmart, margin, &aStream);
    aLayer->Selection()->ClearPointSelection();
    aLayer->Outline()->Changed();
}

// The record has one entry for each element that stood in the layer before the deletion: removed
// whole (cdsAll), changed (cdsSome) or untouched. The first gets its path inserted again, the
// second gets its old contour assigned, the third needs nothing. Everything is checked against the
// layer before the first change.
void TActionOutlineDeletePoints::UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn,
                                               TStream& aStreamOut) {
    TOutlineElements& elements = ElementsOf(aLayer);
    TPointSelection selection;
    selection.LoadFromStream(aStreamIn);
    std::vector<TDeleteUndoEntry> entries = LoadDeleteUndoData(aStreamIn);
    // The removed paths come back at their indexes: the list must be the record's count less them, and
    // every changed contour must meet a path.
    int32_t removed = 0;
    for (const TDeleteUndoEntry& entry : entries) {
        removed += entry.State == TContourDeletionState::cdsAll ? 1 : 0;
    }
    if (static_cast<int32_t>(entries.size()) - removed != elements.Count()) {
        RaiseRecordError(u"element count", static_cast<int64_t>(entries.size()), elements.Count() + removed);
    }
    // Here current counts only the elements still in the layer. With the entries untouched,
    // cdsAll, cdsSome, the list must hold 3 - 1 = 2 elements, and the third entry is checked
    // against element 1.
    int32_t current = 0;
    for (const TDeleteUndoEntry& entry : entries) {
        if (entry.State == TContourDeletionState::cdsAll) {
            continue;
        }
        if (entry.State == TContourDeletionState::cdsSome && elements[current]->AsPath() == nullptr) {
            RaiseRecordError(u"changed contour index", current, elements.Count() - 1);
        }
        ++current;
    }
    selection.SaveToStream(aStreamOut);
    WriteLittleEndian<int32_t>(aStreamOut, static_cast<int32_t>(entries.size()));
    // In this loop i can be used directly as the element index: going upwards, every path removed
    // before i has already been inserted again, so the list up to i is as it was before the
    // deletion.
    for (int32_t i = 0; i < static_cast<int32_t>(entries.size()); ++i) {
        TDeleteUndoEntry& entry = entries[static_cast<size_t>(i)];
        WriteLittleEndian<uint8_t>(aStreamOut, static_cast<uint8_t>(entry.State));
        if (entry.State == TContourDeletionState::cdsSome) {
            TContour& contour = elements[i]->AsPath()->Contour();
            // The shortened contour is kept for the redo before the old one replaces it. For a
            // path that was removed whole no contour is written; its state byte is enough to
            // remove it again.
            contour.SaveToStream(aStreamOut);
            contour.Assign(*entry.Contour);
        } else if (entry.State == TContourDeletionState::cdsAll) {
            elements.InsertPath(i, entry.Contour->BezierCurve())->Contour().Assign(*entry.Contour);
        }
    }
    elements.Changed();
    aLayer->Selection()->PointSelection()->Assign(selection);
    aLayer->Outline()->Changed();
}

// Reads the shorter record the undo wrote and writes a full one. Code 1 is followed by the contour
// to put in place, code 2 marks a path to remove, and 0 leaves the element alone. All codes and
// contours are read before the layer changes.
void TActionOutlineDeletePoints::RedoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn,
                                               TStream& aStreamOut) {
    TOutlineElements& elements = ElementsOf(aLayer);
    TPointSelection selection;
    selection.LoadFromStream(aStreamIn);
    // An entry takes at least its one state byte, hence the entry size of 1.
    const int32_t count = ReadCount(aStreamIn, u"element count", 1);
    if (count != elements.Count()) {
        RaiseRecordError(u"element count", count, elements.Count());
    }
    std::vector<uint8_t> codes(static_cast<size_t>(count));
    std::vector<std::unique_ptr<TContour>> contours(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t code = ReadLittleEndian<uint8_t>(aStreamIn, u"contour state");
        if (code > 2) {
            RaiseRecordError(u"contour state", code, 2);
        }
        if (code != 0 && elements[i]->AsPath() == nullptr) {
            RaiseRecordError(u"changed contour index", i, count - 1);
        }
        if (code == 1) {
            contours[static_cast<size_t>(i)] = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
            contours[static_cast<size_t>(i)]->LoadFromStream(aStreamIn);
        }
        codes[static_cast<size_t>(i)] = code;
    }
    selection.SaveToStream(aStreamOut);
    WriteLittleEndian<int32_t>(aStreamOut, count);
    // Marks left from earlier work would make DeleteMarkedElements remove elements that this
    // record does not name.
    elements.ClearMarks();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t code = codes[static_cast<size_t>(i)];
        WriteLittleEndian<uint8_t>(aStreamOut, code);
        if (code == 0) {
            continue;
        }
        TContour& contour = elements[i]->AsPath()->Contour();
        // The contour as it stands is written for code 2 as well as for 1, since the next undo
        // needs it to build the removed path again.
        contour.SaveToStream(aStreamOut);
        if (code == 1) {
            contour.Assign(*contours[static_cast<size_t>(i)]);
        } else {
            // Only marked here and deleted after the loop, so that the indexes of the following
            // elements still match the record.
            elements[i]->MarkForDeletion();
        }
    }
    elements.DeleteMarkedElements();
    elements.Changed();
    aLayer->Selection()->ClearPointSelection();
    aLayer->Outline()->Changed();
}

// ---- move points

bool TActionOutlineMovePoints::IncludeLayer(TGlyphLayerMaster* aLayer) {
    return LayerHasContours(aLayer);
}

void TActionOutlineMovePoints::PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) {
    // Forced rounding with nothing selected applies to all points of the layer. The selection is
    // filled before it is saved, so the record and DoMovePoints work with the same list.
    if (fActions.Contains(TPointAction::paSetForceRound) && fPointSelection->Count() == 0) {
        aLayer->Selection()->SelectAllPoints();
        fPointSelection->Assign(*aLayer->Selection()->PointSelection());
    }
    fPointSelection->SaveToStream(aStream);
    // The offset is rounded to whole units first, so 10.6 moves by 11. DoMovePoints appends the
    // old state of the points to the stream, behind the selection.
    ElementsOf(aLayer).DoMovePoints(*fPointSelection, RoundToInt(fOffset.X), RoundToInt(fOffset.Y), fActions,
                                    &aStream);
    aLayer->Outline()->Changed();
}

// Puts back each recorded point's coordinate and its on-curve state, and writes the present ones
// in the same layout, so the output can be read by this same hook on a redo.
void TActionOutlineMovePoints::UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn,
                                             TStream& aStreamOut) {
    TOutlineElements& elements = ElementsOf(aLayer);
    TPointSelection selection;
    selection.LoadFromStream(aStreamIn);
    const std::vector<TMoveUndoEntry> entries = LoadMoveUndoData(aStreamIn);
    std::vector<TTrueTypePoint*> points;
    points.reserve(entries.size());
    // Every entry is resolved to its point before anything is written or changed; one missing
    // point rejects the whole record.
    for (const TMoveUndoEntry& entry : entries) {
        TTrueTypePoint* node = nullptr;
        CheckIndex(u"element index", entry.ElementIndex, elements.Count());
        if (entry.PointIndex < 0 || !elements.GetNode(entry.ElementIndex, entry.PointIndex, node)) {
            RaiseRecordError(u"point index", entry.PointIndex, -1);
        }
        points.push_back(node);
    }
    selection.SaveToStream(aStreamOut);
    WriteLittleEndian<int32_t>(aStreamOut, static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        WriteLittleEndian<int32_t>(aStreamOut, entries[i].ElementIndex);
        WriteLittleEndian<int32_t>(aStreamOut, entries[i].PointIndex);
        // The point is saved before the two assignments below, or the redo would get the values
        // just restored.
        points[i]->SaveToStream(aStreamOut);
        points[i]->Coordinate = entries[i].Coordinate;
        points[i]->OnCurve = entries[i].OnCurve;
    }
    aLayer->Selection()->PointSelection()->Assign(selection);
    elements.Changed();
    aLayer->Outline()->Changed();
}

// ---- add points, extend corner

bool TActionOutlineAddPointsGeneric::IncludeLayer(TGlyphLayerMaster* aLayer) {
    return LayerHasContours(aLayer);
}

namespace {

// Keeps the list of inserted points right when another point is inserted at aAt in the same
// element: entries at or behind that place move up by one. Must be called before the new point
// itself is added to the list, or that entry would be shifted too.
void ShiftInserted(std::vector<TPointSelectionItem>& aInserted, int32_t aElement, int32_t aAt) {
    for (TPointSelectionItem& item : aInserted) {
        if (item.ElementIndex == aElement && item.PointIndex >= aAt) {
            ++item.PointIndex;
        }
    }
}

// Inserts an on-curve point halfway between each selected point and the next one, then repairs
// cubic contours. The points must come sorted, because they are handled from last to first so that
// an insertion leaves the indexes still to come untouched. With points 1 and 2 of four selected,
// the first insertion is at 3 and the second at 2; the earlier one shifts to 4, and the new points
// end at 2 and 4.
void AddPointsAfterSelected(TOutlineElements& aElements, const TPointSelection& aSorted,
                            const TElementSelection& aTouched, std::vector<TPointSelectionItem>& aInserted) {
    for (int32_t i = aSorted.Count() - 1; i >= 0; --i) {
        const TPointSelectionItem item = aSorted[i];
        TOutlinePath* path = nullptr;
        if (!aElements.ElementAsPath(item.ElementIndex, path)) {
            continue;
        }
        TContour& contour = path->Contour();
        const int32_t count = contour.Count();
        if (item.PointIndex < 0 || item.PointIndex >= count) {
            continue;
        }
        int32_t next = item.PointIndex + 1;
        if (next >= count) {
            if (!contour.Closed()) {
                // The last point of an open contour has no next point.
                continue;
            }
            // On a closed contour the last point is followed by the first. The new point goes in
            // at index count, at the end of the list, between those two.
            next = 0;
        }
        const TCoordinatePoint a = contour[item.PointIndex]->Coordinate;
        const TCoordinatePoint b = contour[next]->Coordinate;
        const int32_t at = item.PointIndex + 1;
        contour.InsertNewPointDouble(at, (a.X + b.X) / 2, (a.Y + b.Y) / 2, true);
        ShiftInserted(aInserted, item.ElementIndex, at);
        aInserted.push_back({item.ElementIndex, at});
    }
    // A cubic segment needs two control points: a lone one between two on-curve points is doubled, in
    // the contours the record holds (a contour the record does not hold could not be undone).
    for (int32_t e = aElements.Count() - 1; e >= 0; --e) {
        TOutlinePath* path = nullptr;
        if (!aTouched.SelectionExists(e) || !aElements.ElementAsPath(e, path) ||
            path->Contour().BezierCurve() != TBezierCurve::bcCubicCFF) {
            continue;
        }
        TContour& contour = path->Contour();
        // Runs downwards, so a point inserted at p + 1 does not affect the points still to be
        // looked at. For on, off, off, on with a point added after index 1, the contour becomes
        // on, off, on, off, on; both lone control points are doubled, giving on, off, off, on,
        // off, off, on, with the inserted points at 2, 3 and 5.
        for (int32_t p = contour.Count() - 1; p >= 0; --p) {
            // Taken anew in each round, as the insertion below makes the contour longer and the
            // wrap from the last point to the first depends on it.
            const int32_t count = contour.Count();
            if (contour[p]->OnCurve || count < 3) {
                continue;
            }
            const bool hasPrev = p > 0 || contour.Closed();
            const bool hasNext = p < count - 1 || contour.Closed();
            if (!hasPrev || !hasNext) {
                continue;
            }
            const int32_t prev = p > 0 ? p - 1 : count - 1;
            const int32_t next = p < count - 1 ? p + 1 : 0;
            if (!contour[prev]->OnCurve || !contour[next]->OnCurve) {
                continue;
            }
            const TCoordinatePoint c = contour[p]->Coordinate;
            // The copy has the same coordinates as the control point it doubles and is off-curve
            // like it.
            contour.InsertNewPointDouble(p + 1, c.X, c.Y, false);
            ShiftInserted(aInserted, e, p + 1);
            aInserted.push_back({e, p + 1});
        }
    }
}

} // namespace

// Handles both adding points and extending corners. Since either can change the number of points
// in a contour, the record keeps every touched path whole: the touched elements, their data, the
// point selection before, and the one after.
void TActionOutlineAddPointsGeneric::PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) {
    TOutlineElements& elements = ElementsOf(aLayer);
    TPointSelection points;
    points.Assign(*fPointSelection);
    points.SortByIndex();
    TElementSelection touched;
    for (const TPointSelectionItem& item : points) {
        TOutlinePath* path = nullptr;
        if (item.ElementIndex >= 0 && elements.ElementAsPath(item.ElementIndex, path)) {
            touched.AddSelection(item.ElementIndex);
        }
    }
    // Must precede the edit, as this is the only copy of the old contours. Selection entries that
    // name no path are not in touched and get no data.
    touched.SaveToStream(aStream);
    for (int32_t index : touched) {
        elements[index]->SaveToStream(aStream);
    }
    points.SaveToStream(aStream);
    TPointSelection* layerPoints = aLayer->Selection()->PointSelection();
    if (fActionType == TActionType::atOutlineExtendCorner) {
        // The flags are initialised first, then set on the selected on-curve points only, so
        // ExtendCorners does not act on marks from earlier work.
        elements.InitContourFlags();
        for (TTrueTypePoint* point : ResolvePoints(aLayer, points)) {
            if (point->OnCurve) {
                point->Flags = TTrueTypePointFlags{TTrueTypePointFlag::ttpfExtendCorners};
            }
        }
        elements.ExtendCorners();
        aLayer->Selection()->ClearPointSelection();
    } else {
        std::vector<TPointSelectionItem> inserted;
        AddPointsAfterSelected(elements, points, touched, inserted);
        aLayer->Selection()->ClearPointSelection();
        // The new points become the layer's selection. After a corner extension it stays empty,
        // and the second selection in the record is empty as well.
        for (const TPointSelectionItem& item : inserted) {
            layerPoints->AddSelection(item.ElementIndex, item.PointIndex);
        }
    }
    elements.Changed();
    layerPoints->SaveToStream(aStream);
    aLayer->Outline()->Changed();
}

// Exchanges the stored paths with the present ones, so it serves undo and redo alike. The indexes,
// contours and both selections are read before the layer changes.
void TActionOutlineAddPointsGeneric::UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn,
                                                   TStream& aStreamOut) {
    TOutlineElements& elements = ElementsOf(aLayer);
    TElementSelection touched;
    touched.LoadFromStream(aStreamIn);
    TOutlineElements stored(aLayer->Outline());
    for (int32_t index : touched) {
        TOutlinePath* path = nullptr;
        if (index < 0 || !elements.ElementAsPath(index, path)) {
            RaiseRecordError(u"element index", index, elements.Count() - 1);
        }
        stored.AddPath(TBezierCurve::bcQuadraticTTF)->LoadFromStream(aStreamIn);
    }
    TPointSelection first;
    first.LoadFromStream(aStreamIn);
    TPointSelection second;
    second.LoadFromStream(aStreamIn);
    aLayer->Selection()->ClearSelections();
    touched.SaveToStream(aStreamOut);
    for (int32_t i = 0; i < touched.Count(); ++i) {
        // Saved and replaced one path at a time: the save has to come first, or the opposite
        // record would hold the contour just restored.
        elements[touched[i]]->SaveToStream(aStreamOut);
        CopyElementData(*stored[i], *elements[touched[i]]);
    }
    for (int32_t index : touched) {
        aLayer->Selection()->AddElementSelection(index);
    }
    // The two selections are written in swapped order, so the one read first is the one to show
    // after restoring, in either direction.
    second.SaveToStream(aStreamOut);
    aLayer->Selection()->PointSelection()->Assign(first);
    first.SaveToStream(aStreamOut);
    elements.Changed();
    aLayer->Outline()->Changed();
}

// ---- factories

namespace {

// Gives the factories one body: each names its class and gets the action back as a TActionBase the
// caller owns.
template <class T>
std::unique_ptr<TActionBase> MakeAction(TFontContainer* aFontContainer, TActionType aActionType,
                                        TSelectionTarget aTarget) {
    return std::make_unique<T>(aFontContainer, aActionType, aTarget);
}

} // namespace

std::unique_ptr<TActionBase> CreateOutlineTransformElements(TFontContainer* aFontContainer,
                                                            TActionType aActionType,
                                                            TSelectionTarget aTarget) {
    return MakeAction<TActionOutlineTransformElements>(aFontContainer, aActionType, aTarget);
}

std::unique_ptr<TActionBase> CreateOutlineTransformPoints(TFontContainer* aFontContainer,
                                                          TActionType aActionType, TSelectionTarget aTarget) {
    return MakeAction<TActionOutlineTransformPoints>(aFontContainer, aActionType, aTarget);
}

std::unique_ptr<TActionBase> CreateOutlineDeleteElements(TFontContainer* aFontContainer,
                                                         TActionType aActionType, TSelectionTarget aTarget) {
    return MakeAction<TActionOutlineDeleteElements>(aFontContainer, aActionType, aTarget);
}

std::unique_ptr<TActionBase> CreateOutlineDeletePoints(TFontContainer* aFontContainer,
                                                       TActionType aActionType, TSelectionTarget aTarget) {
    return MakeAction<TActionOutlineDeletePoints>(aFontContainer, aActionType, aTarget);
}

std::unique_ptr<TActionBase> CreateOutlineMovePoints(TFontContainer* aFontContainer, TActionType aActionType,
                                                     TSelectionTarget aTarget) {
    return MakeAction<TActionOutlineMovePoints>(aFontContainer, aActionType, aTarget);
}

std::unique_ptr<TActionBase> CreateOutlineAddPoints(TFontContainer* aFontContainer, TActionType aActionType,
                                                    TSelectionTarget aTarget) {
    // The class serves two commands and tells them apart by the action type passed on here:
    // atOutlineExtendCorner extends corners, any other type adds points.
    return MakeAction<TActionOutlineAddPointsGeneric>(aFontContainer, aActionType, aTarget);
}

} // namespace qm
