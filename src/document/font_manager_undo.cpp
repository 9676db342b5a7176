// The undo items the font manager writes and replays: the action item of the runner, the hinting
// items, and the snapshot and record items of the manager's own operations.
//
// Every replay reads what its item names (glyphs, masters) before it records anything, so an item that
// names a glyph or master no longer there raises with the font and the history as they were.

#include "document/font_manager.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/exception_handler.h"
#include "foundation/undo_history.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "rtl/lists.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

namespace qm {

namespace {

// The feature-set snapshot is read as the generation it is written in.
constexpr int32_t kFeatureSetSnapshotVersion = 12;

// Targets whose selection block carries a master index after the glyph list. CheckActionItem and
// ReplayActionItem both ask here, so the two readers agree on where that block ends.
bool HasMasterIndex(TSelectionTarget aTarget) {
    return aTarget == TSelectionTarget::stActiveLayer || aTarget == TSelectionTarget::stAllLayers;
}

// Targets whose data is one block handed to UndoFont or RedoFont, instead of a run of per-glyph
// records.
bool IsFontTarget(TSelectionTarget aTarget) {
    return aTarget == TSelectionTarget::stFont || aTarget == TSelectionTarget::stFontGlyphs;
}

// An offset equal to the size is accepted, because an empty last block starts exactly at the end
// of the item. With a 40-byte item, offset 40 passes and leaves nothing to read, while 41 and -1
// raise. aBlock goes into the message only.
void SeekChecked(TStream& aStream, int32_t aOffset, const char16_t* aBlock) {
    if (aOffset < 0 || aOffset > aStream.Size()) {
        throw EReadError(Format(u"Undo item: %s offset %d lies outside the item", {aBlock, aOffset}));
    }
    aStream.SetPosition(aOffset);
}

// Skips the instructions of a hint entry: a big-endian byte count, then the bytes.
void SkipHintingData(TStream& aStream) {
    // The count is big-endian although the indexes and offsets around it in the action item are
    // little-endian.
    const uint32_t count = ReadBigEndian<uint32_t>(aStream, u"hint entry byte count");
    // The comparison is made in 64 bits, so a huge count cannot wrap into a small or negative one:
    // 0xFFFFFFFF with 10 bytes left compares as 4294967295 > 10 and raises before the position
    // moves.
    if (count > static_cast<uint64_t>(aStream.Size() - aStream.Position())) {
        throw EReadError(u"Undo item: hint entry instructions run past the item");
    }
    aStream.Seek(count, TSeekOrigin::soCurrent);
}

// Stands in for the instructions where a glyph has no layer for the master. The zero count keeps
// the entry in the normal shape, so SkipHintingData reads four bytes and moves no further.
void WriteEmptyHintingData(TStream& aStream) {
    StreamWriteULongBigEndian(aStream, 0);
}

} // namespace

// ---- headers

void TTrueTypeFontManager::WriteHeaderGlyphLayer(TStream& aStream, TBaseGlyphLayer* aLayer) {
    // Eight bytes, glyph index first and then the index of the layer's base. The layer must have a
    // base layer, which is not tested here. UndoRemoveLayerHinting reads these same two fields by
    // hand, so a change of layout has to be made there as well.
    WriteLittleEndian<int32_t>(aStream, aLayer->GlyphIndex());
    WriteLittleEndian<int32_t>(aStream, aLayer->BaseLayer()->ItemIndex());
}

// Both indexes are consumed before either is looked up, which leaves the stream just behind the
// header. A glyph without layers, or without one for the master, gives nullptr, so callers have to
// test the result.
TGlyphLayerMaster* TTrueTypeFontManager::ReadHeaderGlyphLayer(TStream& aStream) {
    const int32_t glyphIndex = ReadLittleEndian<int32_t>(aStream, u"glyph index");
    const int32_t masterIndex = ReadLittleEndian<int32_t>(aStream, u"master index");
    TGlyphContainer* glyph = StoredGlyph(glyphIndex);
    TFontMaster* master = StoredMaster(masterIndex);
    return glyph->Layers() != nullptr ? glyph->Layers()->FindByLayer(master) : nullptr;
}

void TTrueTypeFontManager::WriteHeaderAnchorLayer(TStream& aStream, TGlyphContainer* aGlyph,
                                                  TFontMaster* aMaster) {
    WriteLittleEndian<int32_t>(aStream, aGlyph->GlyphIndex());
    WriteLittleEndian<int32_t>(aStream, aMaster->ItemIndex());
}

// Counterpart of WriteHeaderAnchorLayer. It hands back the glyph and the master separately and
// does not look for a layer joining them. When the master lookup raises, aGlyph has already been
// assigned.
void TTrueTypeFontManager::ReadHeaderAnchorLayer(TStream& aStream, TGlyphContainer*& aGlyph,
                                                 TFontMaster*& aMaster) {
    const int32_t glyphIndex = ReadLittleEndian<int32_t>(aStream, u"glyph index");
    const int32_t masterIndex = ReadLittleEndian<int32_t>(aStream, u"master index");
    aGlyph = StoredGlyph(glyphIndex);
    aMaster = StoredMaster(masterIndex);
}

// Flags are big-endian, unlike the little-endian indexes of the layer headers, so the two kinds of
// header cannot share a reader.
void TTrueTypeFontManager::WriteHeaderFlags(TStream& aStream, uint16_t aFlags) {
    WriteUInt16BE(aStream, aFlags);
}

uint16_t TTrueTypeFontManager::ReadHeaderFlags(TStream& aStream) {
    return ReadUInt16BE(aStream);
}

// ---- hinting items

void TTrueTypeFontManager::RemoveLayerHinting(TBaseGlyphLayer* aLayer) {
    // A layer without instructions leaves no item, so the history gets no step that changes
    // nothing.
    if (!aLayer->Outline()->HasHintingData()) {
        return;
    }
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::UndoRemoveLayerHinting);
    WriteHeaderGlyphLayer(*stream, aLayer);
    // Saving has to come before removal, as the item holds the copy from which
    // UndoRemoveLayerHinting restores the instructions.
    aLayer->Outline()->SaveHintingDataToStream(*stream);
    aLayer->Outline()->RemoveHintingData();
}

// Clears the layer's instructions, then those of the layers in other glyphs, under the same
// master, whose outlines use this glyph. Each cleared layer gets its own undo item through
// RemoveLayerHinting.
void TTrueTypeFontManager::RemoveLayerHintingWithUsers(TBaseGlyphLayer* aLayer) {
    RemoveLayerHinting(aLayer);
    TBaseLayer* base = aLayer->BaseLayer();
    // Other glyphs are searched by master, so for a base that is no master the work ends with the
    // layer itself.
    if (base == nullptr || !base->IsMaster()) {
        return;
    }
    const int32_t glyphIndex = aLayer->GlyphIndex();
    for (int32_t g = 0; g < fFontContainer->Count(); ++g) {
        TGlyphContainer* glyph = fFontContainer->Items(g);
        // The loop position is compared with a glyph index, so this relies on a glyph's index
        // being its place in the container. The glyph itself is passed over because its layer was
        // handled above.
        if (g == glyphIndex || glyph->Layers() == nullptr) {
            continue;
        }
        TGlyphLayerMaster* layer = glyph->Layers()->FindByLayer(base);
        if (layer != nullptr && layer->Outline()->HasHintingData() &&
            layer->Outline()->UsesGlyph(glyphIndex)) {
            // Calls the single-layer method and not this one again, so the search for users is not
            // repeated for the glyphs found here.
            RemoveLayerHinting(layer);
        }
    }
}

// Puts the saved instructions back and records the redo. The header is read field by field, since
// the raw indexes are needed again for the inverse even when no layer is found.
void TTrueTypeFontManager::UndoRemoveLayerHinting(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const int32_t glyphIndex = ReadLittleEndian<int32_t>(aStream, u"glyph index");
    const int32_t masterIndex = ReadLittleEndian<int32_t>(aStream, u"master index");
    TGlyphContainer* glyph = StoredGlyph(glyphIndex);
    TFontMaster* master = StoredMaster(masterIndex);
    TGlyphLayerMaster* layer = glyph->Layers() != nullptr ? glyph->Layers()->FindByLayer(master) : nullptr;
    // The redo item holds just the two indexes. RedoRemoveLayerHinting needs no stored
    // instructions, because it takes them from the layer at the time it runs.
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RedoRemoveLayerHinting);
    WriteLittleEndian<int32_t>(*inverse, glyphIndex);
    WriteLittleEndian<int32_t>(*inverse, masterIndex);
    // A glyph without a layer for the master has nothing to take the instructions back.
    if (layer != nullptr) {
        layer->Outline()->LoadHintingDataFromStream(aStream);
    }
}

// Removes the instructions again after saving them into a new undo item, in the layout that
// RemoveLayerHinting writes: two indexes, then one hint entry.
void TTrueTypeFontManager::RedoRemoveLayerHinting(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const int32_t glyphIndex = ReadLittleEndian<int32_t>(aStream, u"glyph index");
    const int32_t masterIndex = ReadLittleEndian<int32_t>(aStream, u"master index");
    TGlyphContainer* glyph = StoredGlyph(glyphIndex);
    TFontMaster* master = StoredMaster(masterIndex);
    TGlyphLayerMaster* layer = glyph->Layers() != nullptr ? glyph->Layers()->FindByLayer(master) : nullptr;
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::UndoRemoveLayerHinting);
    WriteLittleEndian<int32_t>(*inverse, glyphIndex);
    WriteLittleEndian<int32_t>(*inverse, masterIndex);
    if (layer != nullptr) {
        layer->Outline()->SaveHintingDataToStream(*inverse);
        layer->Outline()->RemoveHintingData();
    } else {
        // Without a layer the undo item still gets an entry, so its layout does not depend on what
        // the font held.
        WriteEmptyHintingData(*inverse);
    }
}

// ---- the action item

void TTrueTypeFontManager::CheckActionItem(TMemoryStream& aStream) {
    std::unique_ptr<TActionBase> action = ReadActionHeader(aStream);
    // An item without content ends after this byte, so there are no direction and offsets to read.
    if (ReadLittleEndian<uint8_t>(aStream, u"content present") == 0) {
        aStream.SetPosition(0);
        return;
    }
    ReadLittleEndian<uint8_t>(aStream, u"direction");
    const int32_t selectionOffset = ReadLittleEndian<int32_t>(aStream, u"selection offset");
    const int32_t hintOffset = ReadLittleEndian<int32_t>(aStream, u"hint offset");
    const int32_t dataOffset = ReadLittleEndian<int32_t>(aStream, u"data offset");
    if (hintOffset != 0) {
        SeekChecked(aStream, hintOffset, u"hint");
        const int32_t count = ReadLittleEndian<int32_t>(aStream, u"hint count");
        for (int32_t i = 0; i < count; ++i) {
            // The entries have no fixed size, so the walk must step over the instructions of one
            // to reach the indexes of the next: 8 bytes of indexes, 4 of count, then the
            // instructions.
            StoredGlyph(ReadLittleEndian<int32_t>(aStream, u"hint glyph index"));
            StoredMaster(ReadLittleEndian<int32_t>(aStream, u"hint master index"));
            SkipHintingData(aStream);
        }
    }
    if (selectionOffset > 0) {
        SeekChecked(aStream, selectionOffset, u"selection");
        TSelectedGlyphList stored;
        // For stVisibleLayers no glyph list is stored. The local list then stays empty and the
        // loop below does nothing.
        if (action->Target() != TSelectionTarget::stVisibleLayers) {
            stored.LoadFromStream(aStream);
        }
        for (int32_t i = 0; i < stored.Count(); ++i) {
            StoredGlyph(stored.Items(i));
        }
        if (HasMasterIndex(action->Target())) {
            const int32_t masterIndex = ReadLittleEndian<int32_t>(aStream, u"selection master index");
            // A negative index means that the run recorded no master, which is valid here.
            // ReplayActionItem turns it into a null master.
            if (masterIndex >= 0) {
                StoredMaster(masterIndex);
            }
        }
    }
    // Just the start of the data can be checked. What follows is read by the action's own undo and
    // redo methods, and finding its end would mean replaying it.
    if (dataOffset > 0) {
        SeekChecked(aStream, dataOffset, u"data");
    }
    aStream.SetPosition(0);
}

// Serves as both undo and redo of an action. The direction is a byte inside the item, and the
// inverse carries the opposite one, so the item recorded at the end names this same method.
void TTrueTypeFontManager::RestorePerformSelectionAction(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    CheckActionItem(aStream);
    if (fUndoRedoRepeat->UndoRedoRepeatState() == TUndoRedoRepeatState::urrsNone) {
        // Outside an undo or redo the history takes no item: it refuses here, before anything changes.
        AddItem(&TTrueTypeFontManager::RestorePerformSelectionAction);
    }
    // The inverse is written aside and becomes the history's item only when the replay succeeds: a
    // replay that fails puts back what it restored and leaves no item behind.
    TMemoryStream inverse;
    TSelectedGlyphList selectionBefore;
    // The replay loads the stored selection into the manager's list, so the present one is kept
    // for the failure path.
    selectionBefore.Assign(*fSelectedGlyphList);
    // Length up to which the inverse describes finished changes. It stays at -1 until the replay
    // has something that can be rolled back.
    int64_t completedEnd = -1;
    try {
        ReplayActionItem(aStream, inverse, completedEnd);
    } catch (...) {
        try {
            if (completedEnd >= 0) {
                // Cuts off what was written for the unfinished step, then replays the rest. The
                // inverse has the direction flipped, so this undoes the finished part. If the
                // third of five glyphs fails, the cut falls after the second, and the rollback
                // restores two glyphs and stops at the end of the stream.
                inverse.SetSize(completedEnd);
                inverse.SetPosition(0);
                TMemoryStream scratch;
                int64_t ignored = -1;
                ReplayActionItem(inverse, scratch, ignored);
            }
        } catch (...) {
            // The caller learns of the first failure, the one that stopped the replay.
        }
        // Comes after the rollback, because that replay loads the stored selection into the same
        // list once more.
        fSelectedGlyphList->Assign(selectionBefore);
        fFontContainer->ForceSyncSelection();
        throw;
    }
    // An item without content is recorded as well, holding a header and a zero byte, so each
    // successful replay leaves its counterpart in the history.
    TMemoryStream* item = AddItem(&TTrueTypeFontManager::RestorePerformSelectionAction);
    item->WriteBuffer(inverse.Memory(), inverse.Size());
}

// Applies an action item and builds its inverse along the way, in this order: present hints saved,
// selection loaded, data replayed, stored hints loaded. aCompletedEnd is moved forward as steps
// finish and tells the caller how much of aInverse can be used for a rollback. Nothing is added to
// the history here.
void TTrueTypeFontManager::ReplayActionItem(TMemoryStream& aStream, TMemoryStream& aInverse,
                                            int64_t& aCompletedEnd) {
    TMemoryStream* inverse = &aInverse;
    std::unique_ptr<TActionBase> action = ReadActionHeader(aStream);
    TExceptionHandler::StoreInfo(u"TTrueTypeFontManager.RestorePerformSelectionAction", action->Name());
    action->SetSelectedGlyphList(fSelectedGlyphList.get());
    WriteActionHeader(*inverse, *action);

    const uint8_t content = ReadLittleEndian<uint8_t>(aStream, u"content present");
    WriteLittleEndian<uint8_t>(*inverse, content);
    if (content == 0) {
        return;
    }
    const bool undo = ReadLittleEndian<uint8_t>(aStream, u"direction") != 0;
    // Flipped for the inverse: an undo (1) writes 0, so the next replay of that item is a redo.
    WriteLittleEndian<uint8_t>(*inverse, undo ? 0 : 1);
    const int32_t selectionOffset = ReadLittleEndian<int32_t>(aStream, u"selection offset");
    const int32_t hintOffset = ReadLittleEndian<int32_t>(aStream, u"hint offset");
    const int32_t dataOffset = ReadLittleEndian<int32_t>(aStream, u"data offset");
    const int64_t inverseOffsets = inverse->Position();
    // These three values only reserve 12 bytes. The blocks of the inverse may lie elsewhere, since
    // the present instructions can differ in length from the stored ones: an entry with 20 bytes
    // of instructions takes 32 bytes, an empty one 12. fillOffsets writes the real positions.
    WriteLittleEndian<int32_t>(*inverse, selectionOffset);
    WriteLittleEndian<int32_t>(*inverse, hintOffset);
    WriteLittleEndian<int32_t>(*inverse, dataOffset);
    // Zero marks a block as absent, and it stays so for blocks the item does not have. A real
    // block cannot start at 0, where the header lies.
    int32_t inverseSelection = 0;
    int32_t inverseHint = 0;
    int32_t inverseData = 0;
    // Goes back to the reserved bytes, writes the offsets and returns to the end, so that the
    // stream can be extended afterwards.
    auto fillOffsets = [&] {
        const int64_t end = inverse->Position();
        inverse->SetPosition(inverseOffsets);
        WriteLittleEndian<int32_t>(*inverse, inverseSelection);
        WriteLittleEndian<int32_t>(*inverse, inverseHint);
        WriteLittleEndian<int32_t>(*inverse, inverseData);
        inverse->SetPosition(end);
    };
    // Hints, first pass: the present instructions of the listed layers go into the inverse.
    if (hintOffset != 0) {
        SeekChecked(aStream, hintOffset, u"hint");
        inverseHint = static_cast<int32_t>(inverse->Position());
        const int32_t count = ReadLittleEndian<int32_t>(aStream, u"hint count");
        WriteLittleEndian<int32_t>(*inverse, count);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t glyphIndex = ReadLittleEndian<int32_t>(aStream, u"hint glyph index");
            const int32_t masterIndex = ReadLittleEndian<int32_t>(aStream, u"hint master index");
            WriteLittleEndian<int32_t>(*inverse, glyphIndex);
            WriteLittleEndian<int32_t>(*inverse, masterIndex);
            TGlyphContainer* glyph = StoredGlyph(glyphIndex);
            TGlyphLayerMaster* layer = glyph->Layers() != nullptr
                                           ? glyph->Layers()->FindByLayer(StoredMaster(masterIndex))
                                           : nullptr;
            if (layer != nullptr) {
                // The instructions must be taken now, before the data changes the outlines. The
                // stored ones are skipped in this pass and loaded in the second.
                layer->Outline()->SaveHintingDataToStream(*inverse);
            } else {
                WriteEmptyHintingData(*inverse);
            }
            SkipHintingData(aStream);
        }
    }

    TFontMaster* recordedMaster = nullptr;
    if (selectionOffset > 0) {
        SeekChecked(aStream, selectionOffset, u"selection");
        inverseSelection = static_cast<int32_t>(inverse->Position());
        if (action->Target() != TSelectionTarget::stVisibleLayers) {
            // The list is loaded and then written on unchanged. The data records carry no glyph
            // index and are matched to glyphs by their order in this list, so the inverse needs
            // the same glyphs in the same order.
            fSelectedGlyphList->LoadFromStream(aStream);
            fSelectedGlyphList->SaveToStream(*inverse);
        }
        if (HasMasterIndex(action->Target())) {
            const int32_t masterIndex = ReadLittleEndian<int32_t>(aStream, u"selection master index");
            WriteLittleEndian<int32_t>(*inverse, masterIndex);
            // Master under which layer records are applied. It stays null for a negative index and
            // for targets without one, and a layer record then raises.
            recordedMaster = masterIndex >= 0 ? StoredMaster(masterIndex) : nullptr;
        }
    }

    // From here on the font changes: a failure leaves the inverse readable up to what completed.
    try {
        if (dataOffset > 0) {
            SeekChecked(aStream, dataOffset, u"data");
            inverseData = static_cast<int32_t>(inverse->Position());
            // Set before the first glyph, so that a failure there still triggers the rollback,
            // with an empty data block, for the selection and hints already written. Font targets
            // set it once their whole step is done.
            if (!IsFontTarget(action->Target())) {
                aCompletedEnd = inverse->Position();
            }
            const TSelectionTarget target = action->Target();
            if (IsFontTarget(target)) {
                // A run that failed before the font's data was written left the block empty.
                if (aStream.Position() < aStream.Size()) {
                    if (undo) {
                        action->UndoFont(aStream, *inverse);
                    } else {
                        action->RedoFont(aStream, *inverse);
                    }
                }
                // Glyphs are moved first and indexes renewed second, so the new indexes reflect
                // the final places. Both run even when the data block is empty.
                fFontContainer->MoveGlyphsMarkedForDeletion();
                fFontContainer->UpdateIndexes();
                aCompletedEnd = inverse->Position();
            } else if (target != TSelectionTarget::stVisibleLayers) {
                for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
                    // The data of a run that failed ends after its last whole glyph.
                    if (aStream.Position() >= aStream.Size()) {
                        break;
                    }
                    TGlyphContainer* glyph = StoredGlyph(fSelectedGlyphList->Items(i));
                    TSelectionTarget effective = target;
                    if (target == TSelectionTarget::stAllLayers) {
                        // For stAllLayers the run noted per glyph whether it worked on the glyph
                        // or on a layer. The byte is copied to the inverse as read, so both
                        // directions choose the same branch.
                        const uint8_t stored = ReadLittleEndian<uint8_t>(aStream, u"effective target");
                        WriteLittleEndian<uint8_t>(*inverse, stored);
                        effective = stored == static_cast<uint8_t>(TSelectionTarget::stGlyphs)
                                        ? TSelectionTarget::stGlyphs
                                        : TSelectionTarget::stActiveLayer;
                    }
                    // A glyph that was left out has this zero byte and no data after it, so the
                    // next record follows at once. Its byte still counts as completed, which keeps
                    // list and records in step during a rollback.
                    const bool included = ReadLittleEndian<uint8_t>(aStream, u"glyph included") != 0;
                    WriteLittleEndian<uint8_t>(*inverse, included ? 1 : 0);
                    if (!included) {
                        aCompletedEnd = inverse->Position();
                        continue;
                    }
                    if (effective == TSelectionTarget::stGlyphs) {
                        if (undo) {
                            action->UndoGlyph(glyph, aStream, *inverse);
                        } else {
                            action->RedoGlyph(glyph, aStream, *inverse);
                        }
                        aCompletedEnd = inverse->Position();
                        continue;
                    }
                    TGlyphLayerMaster* layer = recordedMaster != nullptr && glyph->Layers() != nullptr
                                                   ? glyph->Layers()->FindByLayer(recordedMaster)
                                                   : nullptr;
                    if (layer == nullptr) {
                        // The layer's data has no length to skip it by: the glyphs after it cannot be read.
                        throw EReadError(Format(u"Undo item: glyph %d has no layer for the recorded master",
                                                {glyph->GlyphIndex()}));
                    }
                    if (undo) {
                        action->UndoLayer(layer, aStream, *inverse);
                    } else {
                        action->RedoLayer(layer, aStream, *inverse);
                    }
                    // Moved after each whole record and not inside one, so a cut at this point
                    // leaves the inverse ending on a glyph boundary.
                    aCompletedEnd = inverse->Position();
                }
            }
        }

        // Hints, second pass: the stored instructions come back after the data.
        if (hintOffset > 0) {
            // The hint block is read a second time from its start. Loading after the data gives
            // the stored instructions the last word, whatever the replay did to the outlines.
            SeekChecked(aStream, hintOffset, u"hint");
            const int32_t count = ReadLittleEndian<int32_t>(aStream, u"hint count");
            for (int32_t i = 0; i < count; ++i) {
                const int32_t glyphIndex = ReadLittleEndian<int32_t>(aStream, u"hint glyph index");
                const int32_t masterIndex = ReadLittleEndian<int32_t>(aStream, u"hint master index");
                TGlyphContainer* glyph = StoredGlyph(glyphIndex);
                TGlyphLayerMaster* layer = glyph->Layers() != nullptr
                                               ? glyph->Layers()->FindByLayer(StoredMaster(masterIndex))
                                               : nullptr;
                if (layer != nullptr) {
                    layer->Outline()->LoadHintingDataFromStream(aStream);
                } else {
                    SkipHintingData(aStream);
                }
            }
        }
    } catch (...) {
        // The rollback in RestorePerformSelectionAction reads this inverse, so its offsets must be
        // real even though the replay stopped halfway.
        fillOffsets();
        throw;
    }

    fillOffsets();
    // Reached on success only; after a failure the caller syncs, once it has put the old selection
    // back.
    fFontContainer->ForceSyncSelection();
}

// ---- snapshot items

void TTrueTypeFontManager::AddFeatureSetSnapshot() {
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreFeatureSet);
    fFontContainer->FeatureSet()->SaveToProjectStreamRecent(*stream);
}

// Exchanges states: the present feature set goes into the inverse, then the stored one is loaded.
// The same method therefore serves undo and redo. Saving must precede loading, or the inverse
// would hold the state just restored.
void TTrueTypeFontManager::RestoreFeatureSet(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreFeatureSet);
    fFontContainer->FeatureSet()->SaveToProjectStreamRecent(*inverse);
    fFontContainer->FeatureSet()->LoadFromProjectStreamRecent(aStream, kFeatureSetSnapshotVersion);
    fFontContainer->ClearAnchorSelections();
    fFontContainer->OpenTypeFeaturesChanged();
}

void TTrueTypeFontManager::AddVariationSequencesSnapshot() {
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreVariationSequences);
    fFontContainer->UniVarSequences()->SaveToStream(*stream);
}

// The same exchange for variation sequences, ending with the notice that the encoding changed.
void TTrueTypeFontManager::RestoreVariationSequences(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreVariationSequences);
    fFontContainer->UniVarSequences()->SaveToStream(*inverse);
    fFontContainer->LoadUVSFromStream(aStream);
    fFontContainer->EncodingChanged();
}

// Stores the glyph list and then the names in list order, with no index beside each name. Call it
// before renaming, since it reads the names the glyphs have now.
void TTrueTypeFontManager::AddGlyphRenamesItem(const TSelectedGlyphList& aGlyphs) {
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreGlyphRenames);
    aGlyphs.SaveToStream(*stream);
    for (int32_t i = 0; i < aGlyphs.Count(); ++i) {
        StreamWriteUnicodeStringBigEndian(*stream, StoredGlyph(aGlyphs.Items(i))->Name());
    }
}

void TTrueTypeFontManager::RestoreGlyphRenames(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TSelectedGlyphList glyphs;
    glyphs.LoadFromStream(aStream);
    for (int32_t i = 0; i < glyphs.Count(); ++i) {
        // Looks up the whole list before anything is recorded, so a missing glyph cannot stop the
        // renaming halfway.
        StoredGlyph(glyphs.Items(i));
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreGlyphRenames);
    glyphs.SaveToStream(*inverse);
    for (int32_t i = 0; i < glyphs.Count(); ++i) {
        TGlyphContainer* glyph = StoredGlyph(glyphs.Items(i));
        const std::u16string stored = StreamReadUnicodeStringBigEndian(aStream);
        // The current name must reach the inverse before SetName replaces it. Reading, writing and
        // setting go glyph by glyph, which keeps both streams in list order.
        StreamWriteUnicodeStringBigEndian(*inverse, glyph->Name());
        glyph->SetName(stored);
    }
    fFontContainer->FontSettingsChanged();
}

namespace {

// Defines the layout that RestoreSymbolConversion reads back: characters, global metrics, then
// PANOSE and family class for each instance. The number of instances is not written, so the font
// must have the same instances, in the same order, when the item is replayed.
void WriteSymbolState(TFontContainer& aFont, TStream& aStream) {
    aFont.SaveCharactersToStream(aStream);
    aFont.GlobalMetrics()->SaveToStream(aStream);
    TVarInstances* instances = aFont.VarInstances();
    for (int32_t i = 0; i < instances->Count(); ++i) {
        aStream.WriteBuffer(&instances->Items(i)->fPanose, sizeof(TPanose));
        WriteLittleEndian<int32_t>(aStream, instances->Items(i)->fFamilyClass);
    }
}

} // namespace

void TTrueTypeFontManager::AddSymbolConversionItem() {
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreSymbolConversion);
    WriteSymbolState(*fFontContainer, *stream);
}

void TTrueTypeFontManager::RestoreSymbolConversion(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreSymbolConversion);
    WriteSymbolState(*fFontContainer, *inverse);
    // The item holds no symbol flag, so the replay toggles it. That fits as long as undo and redo
    // alternate. The state is saved before the toggle, and the stored values are loaded after it,
    // so they are what remains.
    fFontContainer->SetIsSymbol(!fFontContainer->IsSymbol());
    fFontContainer->LoadChararactersFromStream(aStream);
    fFontContainer->GlobalMetrics()->LoadFromStream(aStream, 0);
    TVarInstances* instances = fFontContainer->VarInstances();
    for (int32_t i = 0; i < instances->Count(); ++i) {
        ReadBytesExact(aStream, &instances->Items(i)->fPanose, sizeof(TPanose), u"instance PANOSE");
        instances->Items(i)->fFamilyClass = ReadLittleEndian<int32_t>(aStream, u"instance family class");
    }
}

// ---- colour members

void TTrueTypeFontManager::DeleteColorMembersRecorded(TGlyphContainer* aGlyph) {
    TColorGlyphs* members = aGlyph->ColorGlyphs();
    if (members == nullptr) {
        return;
    }
    TElementSelection& selection = members->ColorGlyphSelection();
    // Ascending order matters to both directions: the deletion below walks it backwards, and the
    // undo inserts along it.
    selection.SortByIndex();
    for (int32_t i = 0; i < selection.Count(); ++i) {
        // The positions are checked before the item is added, so a stale selection raises with
        // neither the history nor the members touched.
        if (!members->ValidIndex(selection.Items(i))) {
            RaiseListIndexError(selection.Items(i), members->Count());
        }
    }
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::UndoDeleteColorMembers);
    WriteUInt16BE(*stream, static_cast<uint16_t>(aGlyph->GlyphIndex()));
    // The item holds the glyph, the sorted positions, then a glyph and palette entry per member.
    // With members A B C D and positions 1 and 3 selected, it keeps B and D, and the deletion
    // removes 3, then 1, leaving A C.
    selection.SaveToStream(*stream);
    for (int32_t i = 0; i < selection.Count(); ++i) {
        TColorGlyph* member = members->Items(selection.Items(i));
        WriteUInt16BE(*stream,
                      static_cast<uint16_t>(member->Glyph() != nullptr ? member->Glyph()->GlyphIndex() : 0));
        WriteUInt16BE(*stream, static_cast<uint16_t>(member->PaletteEntryIndex()));
    }
    // From the highest position down, so the lower positions stay where the item says.
    for (int32_t i = selection.Count() - 1; i >= 0; --i) {
        members->Delete(selection.Items(i));
    }
    selection.Clear();
}

void TTrueTypeFontManager::UndoDeleteColorMembers(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const int32_t glyphIndex = ReadUInt16BE(aStream);
    TGlyphContainer* glyph = StoredGlyph(glyphIndex);
    TElementSelection stored;
    stored.LoadFromStream(aStream);
    // Entries are collected first, so a short stream or a missing glyph raises before the item is
    // recorded or a member inserted.
    std::vector<std::pair<TGlyphContainer*, int32_t>> entries;
    for (int32_t i = 0; i < stored.Count(); ++i) {
        TGlyphContainer* member = StoredGlyph(ReadBigEndian<uint16_t>(aStream, u"colour member glyph"));
        entries.emplace_back(member, ReadBigEndian<uint16_t>(aStream, u"colour member palette entry"));
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RedoDeleteColorMembers);
    WriteUInt16BE(*inverse, static_cast<uint16_t>(glyphIndex));
    TColorGlyphs* members = glyph->ColorGlyphs();
    // The restored members end up selected, and the same positions form the redo item, which needs
    // no member data because the deletion reads it from the font again.
    members->ColorGlyphSelection().Assign(stored);
    members->ColorGlyphSelection().SaveToStream(*inverse);
    for (int32_t i = 0; i < stored.Count(); ++i) {
        // Inserting from the lowest position up makes each stored position valid in its turn. For
        // A C with B at 1 and D at 3, the first insert gives A B C and the second A B C D.
        members->Insert(stored.Items(i), entries[i].first, entries[i].second);
    }
}

void TTrueTypeFontManager::RedoDeleteColorMembers(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TGlyphContainer* glyph = StoredGlyph(ReadUInt16BE(aStream));
    TElementSelection stored;
    stored.LoadFromStream(aStream);
    // DeleteColorMembersRecorded works on the glyph's own selection, so the stored positions have
    // to be placed there first.
    glyph->ColorGlyphs()->ColorGlyphSelection().Assign(stored);
    // The deletion records its own item, the inverse of this one.
    DeleteColorMembersRecorded(glyph);
    if (TGlyphLayerSelection* selection = glyph->MainSelection()) {
        selection->Clear();
    }
}

// The positions are written swapped, because the item describes the move that undoes this one. A
// move from 2 to 5 stores 5, 2, and the replay takes the member from 5 back to 2.
void TTrueTypeFontManager::AddColorMemberOrderItem(TGlyphContainer* aGlyph, int32_t aFrom, int32_t aTo) {
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreColorMemberOrder);
    WriteUInt16BE(*stream, static_cast<uint16_t>(aGlyph->GlyphIndex()));
    WriteUInt16BE(*stream, static_cast<uint16_t>(aTo));
    WriteUInt16BE(*stream, static_cast<uint16_t>(aFrom));
}

void TTrueTypeFontManager::RestoreColorMemberOrder(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const uint16_t glyphIndex = ReadBigEndian<uint16_t>(aStream, u"glyph index");
    const uint16_t source = ReadBigEndian<uint16_t>(aStream, u"source position");
    const uint16_t destination = ReadBigEndian<uint16_t>(aStream, u"destination position");
    TColorGlyphs* members = StoredGlyph(glyphIndex)->ColorGlyphs();
    // Both positions are checked before recording. The error names the source if that is the
    // invalid one, otherwise the destination.
    if (!members->ValidIndex(source) || !members->ValidIndex(destination)) {
        RaiseListIndexError(members->ValidIndex(source) ? destination : source, members->Count());
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreColorMemberOrder);
    WriteUInt16BE(*inverse, glyphIndex);
    // Swapped once more for the opposite move: replaying 5, 2 records 2, 5, so one method covers
    // undo and redo.
    WriteUInt16BE(*inverse, destination);
    WriteUInt16BE(*inverse, source);
    members->ChangeGlyphOrder(source, destination);
    members->ColorGlyphSelection().Clear();
    // The selection follows the moved member to its new position, as the old positions may now
    // point at other members.
    members->ColorGlyphSelection().AddSelection(destination);
}

} // namespace qm
