// Transformation runs: the run of a transformation worker under the progress dialog, its record as one
// undo item, and the application of a record, which writes the inverse record as it goes so that undo,
// redo and the rollback of a cancelled or failed run are one routine.

#include "document/font_manager.h"
#include "document/transform_record.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/integer_list.h"
#include "foundation/undo_history.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "platform/font_tool_hooks.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"

#include <set>
#include <string>

namespace qm {

namespace {

constexpr TSnippetRec kPerformTransformation{u"Dialogs.PerformTransformation", u"Performing transformation"};
constexpr std::u16string_view kGlyphTransformer = u"Glyph Transformer";

// This function never returns, so code after a failed check can rely on the condition it tested.
[[noreturn]] void RaiseBadRecord(std::u16string_view aWhat) {
    throw EFontManagerException(
        Format(u"The transformation record is damaged: %s.", {std::u16string(aWhat)}));
}

// Reads an integer list at aOffset of the record (aStart its first byte, aSize its length), its count
// checked against the bytes left.
TIntegerList ReadRecordList(TStream& aRecord, int64_t aStart, int64_t aSize, int32_t aOffset,
                            std::u16string_view aWhat) {
    // The list must start behind the header and leave four bytes for its count. A record of 100
    // bytes accepts offsets up to 96.
    if (aOffset < TTransformRecordHeader::kSize || aOffset > aSize - 4) {
        RaiseBadRecord(Format(u"the offset of the %s (%d) lies outside the record of %d bytes",
                              {std::u16string(aWhat), static_cast<int64_t>(aOffset), aSize}));
    }
    // Offsets count from the start of the record, which need not be the start of the stream.
    aRecord.SetPosition(aStart + aOffset);
    const int32_t count = StreamReadInteger(aRecord);
    // The division keeps a huge count from overflowing, as count times four could. With 100 bytes
    // and offset 40, 56 bytes remain after the count, so at most 14 entries pass.
    if (count < 0 || count > (aSize - aOffset - 4) / 4) {
        RaiseBadRecord(Format(u"the %s holds %d entries, more than the record has room for",
                              {std::u16string(aWhat), static_cast<int64_t>(count)}));
    }
    TIntegerList list;
    for (int32_t i = 0; i < count; ++i) {
        list.Add(StreamReadInteger(aRecord));
    }
    return list;
}

void CheckRecordOffset(int32_t aOffset, int64_t aSize, std::u16string_view aWhat) {
    // This tests only that the block starts behind the header and before the end of the record.
    // What the block contains is not examined here.
    if (aOffset < TTransformRecordHeader::kSize || aOffset >= aSize) {
        RaiseBadRecord(Format(u"the offset of the %s (%d) lies outside the record of %d bytes",
                              {std::u16string(aWhat), static_cast<int64_t>(aOffset), aSize}));
    }
}

// The record at aRecord's position checked whole against itself and the font; the stream is left at
// the record's start.
TTransformRecordHeader CheckTransformRecord(TStream& aRecord, TFontContainer& aFont) {
    const int64_t start = aRecord.Position();
    // The record is taken to reach from the current position to the end of the stream, so nothing
    // else may follow it.
    const int64_t size = aRecord.Size() - start;
    if (size < TTransformRecordHeader::kSize) {
        RaiseBadRecord(Format(u"it holds %d bytes, fewer than its header of 33", {size}));
    }
    TTransformRecordHeader header;
    header.LoadFromStream(aRecord);

    const TIntegerList masters = ReadRecordList(aRecord, start, size, header.MastersOffset, u"master list");
    std::set<int32_t> seen;
    for (int32_t i = 0; i < masters.Count(); ++i) {
        const int32_t master = masters.Items(i);
        // A repeated master is refused as well as an index out of range, since
        // ApplyTransformUndoRecord would store and load the same master twice.
        if (master < 0 || master >= aFont.FontMasters()->Count() || !seen.insert(master).second) {
            RaiseBadRecord(Format(u"master index %d of the master list is not a master of the font",
                                  {static_cast<int64_t>(master)}));
        }
    }
    const int32_t glyphCount = aFont.Count();
    // The count is compared with the font only while the appended glyphs are in it. When they have
    // been taken out, the font says nothing about them, and the record must hold their stored data
    // instead.
    if (header.AppendedCount < 0 || (header.AppendedPresent && header.AppendedCount > glyphCount)) {
        RaiseBadRecord(
            Format(u"its appended count %d does not fit the font's %d glyphs",
                   {static_cast<int64_t>(header.AppendedCount), static_cast<int64_t>(glyphCount)}));
    }
    if (header.AppendedCount > 0 && !header.AppendedPresent) {
        CheckRecordOffset(header.StoredGlyphsOffset, size, u"stored glyphs");
    }
    const TIntegerList glyphs =
        ReadRecordList(aRecord, start, size, header.GlyphListOffset, u"touched-glyph list");
    // The touched glyphs are glyphs the font had before the run, never the ones it appended.
    const int32_t keptCount = header.AppendedPresent ? glyphCount - header.AppendedCount : glyphCount;
    // With 120 glyphs of which 20 are appended and present, keptCount is 100 and only indexes 0 to
    // 99 pass.
    for (int32_t i = 0; i < glyphs.Count(); ++i) {
        const int32_t glyph = glyphs.Items(i);
        if (glyph < 0 || glyph >= keptCount) {
            RaiseBadRecord(Format(u"glyph index %d of the touched-glyph list is not a glyph of the font",
                                  {static_cast<int64_t>(glyph)}));
        }
    }
    if (glyphs.Count() > 0) {
        CheckRecordOffset(header.GlyphDataOffset, size, u"glyph data");
        aRecord.SetPosition(start + header.GlyphDataOffset);
        // Five bytes are the four of the glyph index and at least one for the flag behind it. The
        // length is tested first, so the read cannot run past the record.
        if (size - header.GlyphDataOffset < 5 || StreamReadInteger(aRecord) != glyphs.Items(0)) {
            RaiseBadRecord(u"its glyph data do not begin with the first touched glyph");
        }
    }
    // An offset of 0 means that the run did not change the character map; any other value must
    // point into the record.
    if (header.CharacterMapOffset != 0) {
        CheckRecordOffset(header.CharacterMapOffset, size, u"character map");
    }
    // Both selections are read only for their checks and the lists are dropped.
    // ApplyTransformUndoRecord reads them again after the font has been changed, when a damaged
    // list would be found too late.
    for (const auto& [offset, what] : {std::pair{header.SelectionOffset, u"selection to restore"},
                                       std::pair{header.OtherSelectionOffset, u"other selection"}}) {
        ReadRecordList(aRecord, start, size, offset, what);
    }
    aRecord.SetPosition(start);
    return header;
}

bool LayerOfListedMaster(const TIntegerList& aMasters, const TGlyphLayerMaster* aLayer) {
    // A layer without a master is never part of a record. Saving and loading both choose their
    // layers with this function, which keeps the two sides in step: a rule changed for one side
    // alone would shift every later read.
    if (aLayer->Master() == nullptr) {
        return false;
    }
    const int32_t index = aLayer->Master()->ItemIndex();
    for (int32_t i = 0; i < aMasters.Count(); ++i) {
        if (aMasters.Items(i) == index) {
            return true;
        }
    }
    return false;
}

int32_t StreamOffset(TStream& aStream) {
    return static_cast<int32_t>(aStream.Position());
}

} // namespace

void TTrueTypeFontManager::Transform() {
    // Without a dialog hook the command does nothing. A hook that returns no thread ends it too,
    // with the font unchanged.
    const TTransformationDialogHook& hook = TransformationDialogHook();
    if (!hook) {
        return;
    }
    std::unique_ptr<TTransformRecordingThread> thread = hook(*this, fSelectedGlyphList->Count());
    if (!thread) {
        return;
    }
    const TActionStatus status = RunTransformation(*thread);
    // The worker is freed before any message appears; the status is a separate object and stays
    // usable. Only an error is shown, and a cancelled run ends silently.
    thread.reset();
    if (status.fResult == TActionResult::arError) {
        ShowMessageDialog(status.fInfo, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    }
}

TActionStatus TTrueTypeFontManager::RunTransformation(TTransformRecordingThread& aThread) {
    // The worker gets its own copy of the selection. It is copied back to the manager only after a
    // successful run, inside the undo group.
    aThread.SelectedGlyphList().Assign(*fSelectedGlyphList);
    // A layer already chosen for the worker is kept; otherwise the currently selected one is used.
    if (aThread.Layer == nullptr) {
        aThread.Layer = fSelectedLayerInstance->Layer();
    }
    TActionStatus status;
    {
        TFontManagerBusyScope busy(*this);
        status = RunWithProgressDialog(nullptr, aThread, SnippetText(kPerformTransformation));
    }
    TMemoryStream& record = aThread.Stream();
    if (status.Succeeded()) {
        // The record is checked before the history keeps it, so a worker that broke its contract
        // leaves no item that could not be replayed.
        record.SetPosition(0);
        try {
            CheckTransformRecord(record, *fFontContainer);
        } catch (const EFontManagerException& e) {
            status.Error(e.Message());
            return status;
        }
        UndoBeginUpdate(std::u16string(kGlyphTransformer));
        CloseUndoGroupAfter([&] {
            fSelectedGlyphList->Assign(aThread.SelectedGlyphList());
            // The worker's record already describes the way back, so it is stored as it is and
            // replayed by RestoreTransform when the user undoes the step.
            TMemoryStream* item = AddItem(&TTrueTypeFontManager::RestoreTransform);
            item->CopyFrom(record);
        });
        return status;
    }
    // Cancelled and failed runs both come here. The worker must therefore leave a complete record
    // even when it stops early, because the rollback checks it like any other.
    record.SetPosition(0);
    try {
        RevertTransformation(record);
    } catch (const Exception& e) {
        // A failed rollback turns even a cancelled run into an error, so that Transform, which is
        // silent about a cancel, shows it.
        status.Error(Format(u"The changes of the transformation could not be undone. %s", {e.Message()}));
    }
    return status;
}

void TTrueTypeFontManager::RevertTransformation(TStream& aRecord) {
    // The inverse is written because the routine always produces one, and is then dropped: a
    // rolled-back run cannot be redone.
    TMemoryStream inverse;
    ApplyTransformUndoRecord(aRecord, inverse);
}

void TTrueTypeFontManager::RestoreTransform(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    // The counterpart is added first, since the routine writes straight into its stream. It names
    // this same method, so undo and redo alternate by swapping records.
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreTransform);
    ApplyTransformUndoRecord(aStream, *inverse);
}

// Saves the present state to aInverse while putting back the state in aRecord. Suppose a run
// appended 3 glyphs: its record says 3, present. Applying it stores those glyphs, marks them for
// deletion and writes an inverse saying 3, not present. Applying that one adds them again and
// flips the flag back. Everything about to be overwritten must be saved before it is loaded.
void TTrueTypeFontManager::ApplyTransformUndoRecord(TStream& aRecord, TStream& aInverse) {
    TFontContainer& font = *fFontContainer;
    const int64_t w = aRecord.Position();
    const TTransformRecordHeader header = CheckTransformRecord(aRecord, font);
    TFontMasters& masters = *font.FontMasters();
    TVarInstances& instances = *font.VarInstances();
    TGlyphAnchors& anchors = *font.FeatureSet()->Anchors();

    font.RunInsideUpdate(true, [&] {
        TTransformRecordHeader inverse;
        inverse.AppendedCount = header.AppendedCount;
        inverse.AppendedPresent = !header.AppendedPresent;
        aInverse.SetSize(0);
        // This first header only reserves its space. The offsets are not known yet, and the
        // finished header is written over it at the end.
        inverse.SaveToStream(aInverse);

        // Masters and the instances' style names.
        aRecord.SetPosition(w + header.MastersOffset);
        TIntegerList masterList;
        masterList.LoadFromStream(aRecord);
        // The stored masters and style names follow the master list directly and have no offset of
        // their own. Their position is kept here because the stream is moved elsewhere before they
        // are loaded.
        const int64_t p = aRecord.Position();
        inverse.MastersOffset = StreamOffset(aInverse);
        masterList.SaveToStream(aInverse);
        for (int32_t i = 0; i < masterList.Count(); ++i) {
            masters.Items(masterList.Items(i))->SaveToUndoStream(aInverse);
        }
        // No count is written with the style names. The loading loop goes by the font's instances
        // at that time, so their number and order must be the same when the record is replayed.
        for (int32_t i = 0; i < instances.Count(); ++i) {
            instances.Items(i)->fStyleName.SaveToStream(aInverse);
        }

        // The touched glyphs as they are now, their master layers cleared for the stored ones.
        aRecord.SetPosition(w + header.GlyphListOffset);
        TIntegerList glyphList;
        glyphList.LoadFromStream(aRecord);
        inverse.GlyphListOffset = StreamOffset(aInverse);
        glyphList.SaveToStream(aInverse);
        inverse.GlyphDataOffset = StreamOffset(aInverse);
        for (int32_t i = 0; i < glyphList.Count(); ++i) {
            TGlyphContainer* glyph = font.Items(glyphList.Items(i));
            // For each glyph come its index, the attach flag, the layers of listed masters and the
            // anchors. The loading loop below reads them in exactly this order, so a change to one
            // loop needs the same change in the other.
            StreamWriteInteger(aInverse, glyphList.Items(i));
            StreamWriteBoolean(aInverse, glyph->AutoAttach());
            TGlyphLayers& layers = *glyph->Layers();
            for (int32_t l = 0; l < layers.Count(); ++l) {
                TGlyphLayerMaster* layer = layers.Items(l);
                if (LayerOfListedMaster(masterList, layer)) {
                    layer->SaveToStreamQM14(aInverse);
                    // The outline is cleared only after the layer has been saved; the other way
                    // round, the inverse would hold an empty outline.
                    layer->Outline()->Clear();
                }
            }
            anchors.SaveToUniversalStream(aInverse, glyph);
        }

        // Appended glyphs: stored and taken out, or put back from the record.
        inverse.StoredGlyphsOffset = 0;
        if (header.AppendedCount >= 1) {
            if (header.AppendedPresent) {
                inverse.StoredGlyphsOffset = StreamOffset(aInverse);
                // Appended glyphs are always the last ones: with 120 glyphs and 20 appended, the
                // first is 100. The loop relies on MarkForDeletion leaving the glyph in its place,
                // as an immediate removal would shift the indexes.
                const int32_t first = font.Count() - header.AppendedCount;
                for (int32_t g = first; g < font.Count(); ++g) {
                    TGlyphContainer* glyph = font.Items(g);
                    glyph->SaveGlyphToStreamQM14(aInverse);
                    glyph->MarkForDeletion();
                    TGlyphLayers& layers = *glyph->Layers();
                    for (int32_t l = 0; l < layers.Count(); ++l) {
                        layers.Items(l)->Outline()->Clear();
                    }
                }
            } else {
                aRecord.SetPosition(w + header.StoredGlyphsOffset);
                // The glyphs are added at the end in the order in which they were stored, so each
                // returns to its former index.
                for (int32_t g = 0; g < header.AppendedCount; ++g) {
                    font.AddGlyph()->LoadGlyphFromStreamQM14(aRecord, 10);
                }
            }
        }

        // Loading starts here, once the present masters, names and touched glyphs are all in the
        // inverse.
        aRecord.SetPosition(p);
        for (int32_t i = 0; i < masterList.Count(); ++i) {
            masters.Items(masterList.Items(i))->LoadFromUndoStream(aRecord);
        }
        for (int32_t i = 0; i < instances.Count(); ++i) {
            instances.Items(i)->fStyleName.LoadFromStream(aRecord, false);
        }

        aRecord.SetPosition(w + header.GlyphDataOffset);
        for (int32_t i = 0; i < glyphList.Count(); ++i) {
            const int32_t index = StreamReadInteger(aRecord);
            // The earlier check saw only the first glyph's index. Comparing each one here notices
            // when the data of the glyph before it were longer or shorter than what was read.
            if (index != glyphList.Items(i)) {
                RaiseBadRecord(
                    Format(u"its glyph data hold glyph %d where glyph %d was listed",
                           {static_cast<int64_t>(index), static_cast<int64_t>(glyphList.Items(i))}));
            }
            TGlyphContainer* glyph = font.Items(index);
            glyph->SetAutoAttach(StreamReadBoolean(aRecord));
            TGlyphLayers& layers = *glyph->Layers();
            for (int32_t l = 0; l < layers.Count(); ++l) {
                TGlyphLayerMaster* layer = layers.Items(l);
                if (LayerOfListedMaster(masterList, layer)) {
                    layer->LoadFromStreamQM14(aRecord, 10);
                }
            }
            anchors.LoadFromUniversalStream(aRecord, glyph, 1);
        }

        inverse.CharacterMapOffset = 0;
        // A record without a character map produces an inverse without one, as the map was not
        // changed in either direction.
        if (header.CharacterMapOffset >= 1) {
            inverse.CharacterMapOffset = StreamOffset(aInverse);
            font.SaveCharactersToStream(aInverse);
            aRecord.SetPosition(w + header.CharacterMapOffset);
            font.LoadChararactersFromStream(aRecord);
        }

        // The two selections trade places. If the record restores A and holds B as the other, A is
        // selected now and the inverse restores B with A as its other. Both come from the record,
        // so selecting other glyphs in the meantime does not affect undo or redo.
        aRecord.SetPosition(w + header.SelectionOffset);
        TSelectedGlyphList selection;
        selection.LoadFromStream(aRecord);
        aRecord.SetPosition(w + header.OtherSelectionOffset);
        TSelectedGlyphList other;
        other.LoadFromStream(aRecord);
        inverse.SelectionOffset = StreamOffset(aInverse);
        other.SaveToStream(aInverse);
        inverse.OtherSelectionOffset = StreamOffset(aInverse);
        selection.SaveToStream(aInverse);
        fSelectedGlyphList->Assign(selection);

        // The header has a fixed size, so rewriting it at position 0 fills the reserved bytes
        // exactly and leaves the data behind it alone. The position then returns to the end of the
        // record.
        const int64_t end = aInverse.Position();
        aInverse.SetPosition(0);
        inverse.SaveToStream(aInverse);
        aInverse.SetPosition(end);

        // The font is told of the change only after glyphs, character map and selection are all in
        // place, so that whatever reacts to it does not meet a half-restored font.
        font.FontSettingsChanged();
        font.ForceSyncSelection();
    });
}

} // namespace qm
