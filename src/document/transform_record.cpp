/*
 * Runs a glyph edit on a worker thread and builds one binary record from which the edit can be
 * undone. DoWork first saves the masters, instance names, character map and selection, then calls
 * the subclass's RunProgram. During that run, SaveGlyphForUndo has to be called for a glyph before
 * it is changed. Finally AssembleRecord joins the separately filled streams behind a header of
 * offsets, even when the run was aborted or threw.
 */
#include "document/transform_record.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "rtl/exceptions.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <cstring>

namespace qm {

void TTransformRecordHeader::LoadFromStream(TStream& aStream) {
    AppendedPresent = StreamReadBoolean(aStream);
    MastersOffset = StreamReadInteger(aStream);
    GlyphListOffset = StreamReadInteger(aStream);
    AppendedCount = StreamReadInteger(aStream);
    GlyphDataOffset = StreamReadInteger(aStream);
    StoredGlyphsOffset = StreamReadInteger(aStream);
    CharacterMapOffset = StreamReadInteger(aStream);
    SelectionOffset = StreamReadInteger(aStream);
    OtherSelectionOffset = StreamReadInteger(aStream);
}

void TTransformRecordHeader::SaveToStream(TStream& aStream) const {
    StreamWriteBoolean(aStream, AppendedPresent);
    // The order must match LoadFromStream field for field, since the values carry no tags.
    for (const int32_t value :
         {MastersOffset, GlyphListOffset, AppendedCount, GlyphDataOffset, StoredGlyphsOffset,
          CharacterMapOffset, SelectionOffset, OtherSelectionOffset}) {
        StreamWriteInteger(aStream, value);
    }
}

TTransformRecordingThread::TTransformRecordingThread(std::u16string_view aName,
                                                     TTrueTypeFontManager& aFontManager)
    : TProgressThreadEx(aName), fFontManager(aFontManager),
      fSelectedGlyphList(std::make_unique<TSelectedGlyphList>()),
      fStreamMasters(std::make_unique<TMemoryStream>()),
      fStreamGlyphLayers(std::make_unique<TMemoryStream>()),
      fStreamCharacters(std::make_unique<TMemoryStream>()),
      fStreamSelInitial(std::make_unique<TMemoryStream>()), fStream(std::make_unique<TMemoryStream>()) {
    Font().BeginUpdate();
}

// Ends the update opened in the constructor, so the font stays inside one update for the whole
// life of this object. The thread is stopped first.
TTransformRecordingThread::~TTransformRecordingThread() {
    StopThread();
    Font().EndUpdate(true);
}

TFontContainer& TTransformRecordingThread::Font() const {
    return *fFontManager.FontContainer();
}

void TTransformRecordingThread::RunProgram() {
    RaiseError(u"Implement me in ancestor TTransformRecordingThread.RunProgram");
}

bool TTransformRecordingThread::MasterListed(int32_t aMasterIndex) const {
    for (int32_t i = 0; i < fMasters.Count(); ++i) {
        if (fMasters.Items(i) == aMasterIndex) {
            return true;
        }
    }
    return false;
}

// Lists the item indexes of the masters the edit targets. For the active layer, a null Layer or
// one that belongs to no master leaves the list empty, and then no glyph layers are stored.
void TTransformRecordingThread::CollectMasters() {
    TFontMasters& masters = *Font().FontMasters();
    fMasters.Clear();
    TFontMaster* active = nullptr;
    if (Target == TSelectionTarget::stActiveLayer && Layer != nullptr &&
        !masters.FindByLayer(Layer, active)) {
        active = nullptr;
    }
    for (int32_t i = 0; i < masters.Count(); ++i) {
        TFontMaster* master = masters.Items(i);
        const bool listed = Target == TSelectionTarget::stAllLayers ||
                            (Target == TSelectionTarget::stVisibleLayers && master->Visible()) ||
                            (Target == TSelectionTarget::stActiveLayer && master == active);
        if (listed) {
            fMasters.Add(master->ItemIndex());
        }
    }
}

// Stores a glyph's state the first time it is named; later calls for the same index return early,
// so the earliest state is kept. Glyphs appended during the run have no earlier state and are
// skipped: with 200 glyphs before the run, index 199 is stored and index 200 is not.
void TTransformRecordingThread::SaveGlyphForUndo(int32_t aGlyphIndex) {
    if (aGlyphIndex < 0 || aGlyphIndex >= fGlyphCountBefore) {
        return;
    }
    for (int32_t i = 0; i < fTouchedGlyphs.Count(); ++i) {
        if (fTouchedGlyphs.Items(i) == aGlyphIndex) {
            return;
        }
    }
    // The index list and the glyph blocks grow together, so both hold the glyphs in the same
    // order.
    fTouchedGlyphs.Add(aGlyphIndex);
    TGlyphContainer* glyph = Font().Items(aGlyphIndex);
    TMemoryStream& stream = *fStreamGlyphLayers;
    StreamWriteInteger(stream, aGlyphIndex);
    StreamWriteBoolean(stream, glyph->AutoAttach());
    TGlyphLayers& layers = *glyph->Layers();
    for (int32_t i = 0; i < layers.Count(); ++i) {
        TGlyphLayerMaster* layer = layers.Items(i);
        if (layer->Master() != nullptr && MasterListed(layer->Master()->ItemIndex())) {
            layer->SaveToStreamQM14(stream);
        }
    }
    Font().FeatureSet()->Anchors()->SaveToUniversalStream(stream, glyph);
}

void TTransformRecordingThread::DoWork() {
    // Stays false if RunProgram throws, because the assignment at the end is then not reached.
    fSuccess = false;
    TFontContainer& font = Font();
    fGlyphCountBefore = font.Count();
    CollectMasters();
    TFontMasters& masters = *font.FontMasters();
    fMasters.SaveToStream(*fStreamMasters);
    for (int32_t i = 0; i < fMasters.Count(); ++i) {
        masters.Items(fMasters.Items(i))->SaveToUndoStream(*fStreamMasters);
    }
    TVarInstances& instances = *font.VarInstances();
    for (int32_t i = 0; i < instances.Count(); ++i) {
        instances.Items(i)->fStyleName.SaveToStream(*fStreamMasters);
    }
    font.SaveCharactersToStream(*fStreamCharacters);
    // The selection must be saved before the block below can replace it with every glyph.
    fSelectedGlyphList->SaveToStream(*fStreamSelInitial);
    if (!UseRangeSelection) {
        fSelectedGlyphList->Clear();
        for (int32_t i = 0; i < fGlyphCountBefore; ++i) {
            fSelectedGlyphList->fIntegerList.Add(i);
        }
    }
    try {
        RunProgram();
    } catch (...) {
        // Glyphs may already have changed when the exception arrives, so the record is completed
        // before it is passed on.
        AssembleRecord();
        throw;
    }
    AssembleRecord();
    fSuccess = !Aborted();
}

void TTransformRecordingThread::AssembleRecord() {
    TMemoryStream& record = *fStream;
    record.Clear();
    TTransformRecordHeader header;
    // Reserves the header's space with placeholder values. The offsets become known only as the
    // blocks are written, and the header is then written again over this one, which relies on both
    // having the same length.
    header.SaveToStream(record);

    header.AppendedPresent = true;
    header.MastersOffset = static_cast<int32_t>(record.Position());
    record.CopyFrom(*fStreamMasters);
    header.GlyphListOffset = static_cast<int32_t>(record.Position());
    fTouchedGlyphs.SaveToStream(record);
    header.GlyphDataOffset = static_cast<int32_t>(record.Position());
    record.CopyFrom(*fStreamGlyphLayers);
    // Appended glyphs are recorded only as a number: 200 glyphs before and 203 now give 3.
    header.AppendedCount = Font().Count() - fGlyphCountBefore;
    header.StoredGlyphsOffset = 0;

    TMemoryStream charactersAfter;
    Font().SaveCharactersToStream(charactersAfter);
    // Sizes are compared first, so memcmp runs only on buffers of equal length.
    const bool charactersChanged = charactersAfter.Size() != fStreamCharacters->Size() ||
                                   std::memcmp(charactersAfter.Memory(), fStreamCharacters->Memory(),
                                               static_cast<size_t>(charactersAfter.Size())) != 0;
    // 0 means that no character map is stored; it cannot be a real offset, because the header
    // occupies the start of the record. When the map did change, the one from before the run is
    // stored.
    header.CharacterMapOffset = 0;
    if (charactersChanged) {
        header.CharacterMapOffset = static_cast<int32_t>(record.Position());
        record.CopyFrom(*fStreamCharacters);
    }
    header.SelectionOffset = static_cast<int32_t>(record.Position());
    record.CopyFrom(*fStreamSelInitial);
    header.OtherSelectionOffset = static_cast<int32_t>(record.Position());
    fSelectedGlyphList->SaveToStream(record);

    const int64_t end = record.Position();
    record.SetPosition(0);
    header.SaveToStream(record);
    // Puts the position back at the end of the record, since rewriting the header left it just
    // behind the header.
    record.SetPosition(end);
}

} // namespace qm
