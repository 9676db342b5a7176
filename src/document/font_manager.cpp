/*
 * Runs editing actions on the selected glyphs and layers and records each run so that it can be
 * undone and replayed. A run starts from shared state, the selected glyph list and layer instance,
 * which have to be set first. PerformSelectionAction prepares the action; RecordSelectionAction
 * then opens an undo group, writes header, selection, hinting and glyph data to one stream item
 * while the font changes, and closes the group. Around this runner sit the undo brackets and
 * captions for other edits, whole-font conversions, the choice of outline settings, and the
 * filename that follows the project's name.
 */
#include "document/font_manager.h"

#include "document/project.h"
#include "document/project_meta.h"
#include "fontcontainer/character_ranges.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/application_settings.h"
#include "foundation/exception_handler.h"
#include "foundation/undo_history.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "platform/shell_services.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

namespace qm {

namespace {

// The marks the runner clears on every layer before an action prepares.
TLayerStates RunnerLayerMarks() {
    // RecordSelectionAction strips the hinting of layers that carry either hinting mark, so a mark
    // left by an earlier run would cost a layer its instructions without this action asking for
    // it.
    TLayerStates marks;
    marks.Include(TLayerState::lsCustom);
    marks.Include(TLayerState::lsRemoveHinting);
    marks.Include(TLayerState::lsHasMemberRemoveHinting);
    return marks;
}

// Negative means no glyph and gives an empty text, so captions never show -1; 0 is a real index
// and gives "0".
std::u16string GlyphIndexText(int32_t aGlyphIndex) {
    return aGlyphIndex < 0 ? std::u16string() : Format(u"%d", {aGlyphIndex});
}

// Calls aBody for every layer of every glyph, in font order.
template <class F> void ForEachLayer(TFontContainer& aFont, F&& aBody) {
    for (int32_t g = 0; g < aFont.Count(); ++g) {
        TGlyphLayers* layers = aFont.Items(g)->Layers();
        // A glyph may have no layers object at all, which is different from having one with a
        // count of 0.
        if (layers == nullptr) {
            continue;
        }
        for (int32_t l = 0; l < layers->Count(); ++l) {
            aBody(layers->Items(l));
        }
    }
}

// Writes the three offsets of an action item at aPosition and returns to where the stream was.
void WriteBufferAtOffsets(TStream& aStream, int64_t aPosition, int32_t aSelectionOffset, int32_t aHintOffset,
                          int32_t aDataOffset) {
    const int64_t back = aStream.Position();
    aStream.SetPosition(aPosition);
    // Order and width must match the three zeros RecordSelectionAction reserves: with aPosition
    // 40, the selection offset lands at 40, the hint offset at 44 and the data offset at 48.
    WriteLittleEndian<int32_t>(aStream, aSelectionOffset);
    WriteLittleEndian<int32_t>(aStream, aHintOffset);
    WriteLittleEndian<int32_t>(aStream, aDataOffset);
    aStream.SetPosition(back);
}

} // namespace

TTrueTypeFontManager::TTrueTypeFontManager()
    : fFontContainer(std::make_unique<TFontContainer>()),
      fUndoRedoRepeat(std::make_unique<TztcUndoRedoRepeatStreamer>()),
      fSelectedLayerInstance(std::make_unique<TBaseLayerInstance>()),
      fSelectedGlyphList(std::make_unique<TSelectedGlyphList>()),
      fSelectedCharacterList(std::make_unique<TCharacterRange>()) {
    fProject = std::make_unique<TQuillmoorProject>();
    // The project gets a raw pointer while the manager keeps ownership, so the container has to
    // outlive the project; the destructor resets them in that order.
    fProject->SetFontContainer(fFontContainer.get());
    // The handler captures this, so it must be detached before the manager goes away.
    fProject->SetOnNameChange(
        [this](TObjectEx* Sender, const std::u16string& FileName) { ProjectNameChanged(Sender, FileName); });
}

TTrueTypeFontManager::~TTrueTypeFontManager() {
    // The project's event points back here; it goes first, before anything it could reach.
    if (fProject != nullptr) {
        fProject->SetOnNameChange({});
    }
    fProject.reset();
    fFontContainer.reset();
    fUndoRedoRepeat.reset();
    fSelectedLayerInstance.reset();
    fSelectedGlyphList.reset();
    fSelectedCharacterList.reset();
}

// Settings are looked up in three steps: those supplied from outside, then the manager's own, then
// plain defaults. The defaults are one static object shared by all managers, which is why they are
// handed out as const only.
const TAppSettings& TTrueTypeFontManager::AppSettings() const {
    if (fAppSettings != nullptr) {
        return *fAppSettings;
    }
    if (fOwnAppSettings) {
        return *fOwnAppSettings;
    }
    static const TAppSettings defaults;
    return defaults;
}

// Never hands out the shared defaults for writing: without outside settings, the first call
// creates the manager's own, and from then on AppSettings() returns those too. With outside
// settings, a change goes straight into them.
TAppSettings& TTrueTypeFontManager::MutableAppSettings() {
    if (fAppSettings != nullptr) {
        return *fAppSettings;
    }
    if (!fOwnAppSettings) {
        fOwnAppSettings = std::make_unique<TAppSettings>();
    }
    return *fOwnAppSettings;
}

void TTrueTypeFontManager::SetFilename(const std::u16string& Value) {
    if (Value == fFileName) {
        return;
    }
    // Stored before the callback runs, so a listener that sets the same name again stops at the
    // comparison above instead of looping.
    fFileName = Value;
    if (fUpdateFileName) {
        fUpdateFileName(this, fFileName);
    }
}

void TTrueTypeFontManager::ProjectNameChanged(TObjectEx*, const std::u16string& FileName) {
    SetFilename(FileName);
}

// Replaces the whole selection with this one glyph, on the layer the font container currently
// works with. aGlyph must not be null.
void TTrueTypeFontManager::SetSelectedGlyph(TGlyphContainer* aGlyph) {
    fSelectedLayerInstance->Assign(*fFontContainer->LayerInstance());
    fSelectedGlyphList->Clear();
    fSelectedGlyphList->SetSelected(aGlyph->GlyphIndex(), true);
}

// Unlike SetSelectedGlyph, takes the layer from the glyph layer itself, whatever layer the font
// container is on. Both parts are set together because the runner finds its target by combining
// the glyph list with the layer instance.
void TTrueTypeFontManager::SetSelectedGlyphLayer(TBaseGlyphLayer* aGlyphLayer) {
    fSelectedLayerInstance->SetLayer(aGlyphLayer->BaseLayer());
    fSelectedGlyphList->Clear();
    fSelectedGlyphList->SetSelected(aGlyphLayer->GlyphIndex(), true);
}

void TTrueTypeFontManager::TestItem(int32_t) {}

// A handler, when set, decides with the glyph at hand; otherwise the overload without a glyph
// answers.
bool TTrueTypeFontManager::ConfirmDeleteAnchor(TGlyphContainer* aGlyph) {
    return fOnConfirmDeleteAnchor ? fOnConfirmDeleteAnchor(aGlyph) : ConfirmDeleteAnchor();
}

// Without a handler the result is false and aGlyphs is left as it came.
bool TTrueTypeFontManager::SelectGlyphMembers(TBaseGlyphLayer* aLayer, TSelectedGlyphList& aGlyphs) const {
    return fOnSelectGlyphMembers ? fOnSelectGlyphMembers(aLayer, aGlyphs) : false;
}

// ---- the action runner

std::unique_ptr<TActionBase> TTrueTypeFontManager::CreateAction(TActionType aActionType,
                                                                TSelectionTarget aTarget) {
    // The qm:: is needed: inside the class the plain name finds this member, which hides the free
    // function.
    return qm::CreateAction(fFontContainer.get(), aActionType, aTarget);
}

// Settles stAllLayers glyph by glyph; other targets pass through unchanged. With editing across
// layers on, a glyph whose layers are compatible is changed as a whole (stGlyphs), while one with
// incompatible layers falls back to its active layer. One run can therefore mix both, and the
// result is never stAllLayers.
TSelectionTarget TTrueTypeFontManager::EffectiveTarget(const TActionBase& aAction,
                                                       TGlyphContainer* aGlyph) const {
    if (aAction.Target() != TSelectionTarget::stAllLayers) {
        return aAction.Target();
    }
    if (!aAction.EditAcrossLayers() || aGlyph->Layers() == nullptr) {
        return TSelectionTarget::stActiveLayer;
    }
    return aGlyph->Layers()->CompatibleLayers() ? TSelectionTarget::stGlyphs
                                                : TSelectionTarget::stActiveLayer;
}

// Null means the glyph has nothing at the selected location, and the callers then leave that glyph
// out.
TGlyphLayerMaster* TTrueTypeFontManager::SelectedLayerOf(TGlyphContainer* aGlyph) const {
    if (aGlyph->Layers() == nullptr) {
        return nullptr;
    }
    return aGlyph->Layers()->FindByLayer(fSelectedLayerInstance->Layer());
}

// Turns a layer into an index that can be stored in an undo item, where a pointer would not do.
// The result is -1 for no layer and for a location that matches no master. With masters at A, B
// and C, a layer that is no master but lies at B gives 1.
int32_t TTrueTypeFontManager::RecordedMasterIndex(const TBaseLayer* aLayer) const {
    if (aLayer == nullptr) {
        return -1;
    }
    if (aLayer->IsMaster()) {
        return aLayer->ItemIndex();
    }
    // A location that is a master's: the glyphs' layers found there (SelectedLayerOf) are that master's,
    // and the replay must find them again by it.
    const TVarTuple* tuple = aLayer->Tuple();
    TFontMasters* masters = fFontContainer->FontMasters();
    // The null test stands in the loop condition, so a layer without a tuple skips the search and
    // ends at -1.
    for (int32_t i = 0; tuple != nullptr && i < masters->Count(); ++i) {
        const TVarTuple* at = masters->Items(i)->Tuple();
        if (at != nullptr && at->Equals(tuple)) {
            return i;
        }
    }
    return -1;
}

// For indexes kept in a list or stream, which may no longer fit the font. With 5 glyphs, 0 to 4
// pass, while -1 and 5 go to RaiseListIndexError before Items is reached.
TGlyphContainer* TTrueTypeFontManager::StoredGlyph(int32_t aGlyphIndex) const {
    if (aGlyphIndex < 0 || aGlyphIndex >= fFontContainer->Count()) {
        RaiseListIndexError(aGlyphIndex, fFontContainer->Count());
    }
    return fFontContainer->Items(aGlyphIndex);
}

// The -1 that RecordedMasterIndex uses for "no master" is out of range here, so it must be tested
// for before this call.
TFontMaster* TTrueTypeFontManager::StoredMaster(int32_t aMasterIndex) const {
    TFontMasters* masters = fFontContainer->FontMasters();
    if (aMasterIndex < 0 || aMasterIndex >= masters->Count()) {
        RaiseListIndexError(aMasterIndex, masters->Count());
    }
    return masters->Items(aMasterIndex);
}

// Prepares everything first and opens an undo group only if the action then agrees to run. False
// means that the run was refused with a beep or that a glyph stopped it; an action that finds
// nothing to do still gives true.
bool TTrueTypeFontManager::PerformSelectionAction(TActionBase& aAction) {
    TExceptionHandler::StoreInfo(u"TTrueTypeFontManager.PerformSelectionAction", aAction.Name());
    if (aAction.Target() == TSelectionTarget::stVisibleLayers) {
        // Its record would hold a selection position with no selection behind it, which a replay reads
        // as a glyph list: no operation takes this target, and the runner takes no action on it.
        throw EFontManagerException(u"An action can't be run on the visible layers");
    }
    TBaseLayer* selectedLayer = fSelectedLayerInstance->Layer();
    // Only a plain stActiveLayer is refused here. An stAllLayers action may run from a location
    // that is no master, although single glyphs can still fall back to the active layer.
    if (aAction.Target() == TSelectionTarget::stActiveLayer &&
        (selectedLayer == nullptr || !selectedLayer->IsMaster())) {
        MessageBeep();
        return false;
    }
    // The action works on the manager's own selection objects, not on copies made here, so they
    // have to stay in place for the whole run.
    aAction.SetSelectedGlyphList(fSelectedGlyphList.get());
    aAction.SetSelectedLayerInstance(fSelectedLayerInstance.get());
    // Must be set before the loop below, because EffectiveTarget reads it from the action, and it
    // is also written to the item's header.
    aAction.SetEditAcrossLayers(AppSettings().EditAcrossLayers);
    const TLayerStates marks = RunnerLayerMarks();
    // Has to come before Prepare and the per-glyph preparation: marks set there are read later,
    // when the hinting is collected, and clearing them afterwards would lose them.
    ForEachLayer(*fFontContainer,
                 [&](TGlyphLayerMaster* aLayer) { aLayer->fStates = aLayer->fStates - marks; });

    bool continueFlag = true;
    aAction.Prepare();
    for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
        TGlyphContainer* glyph = StoredGlyph(fSelectedGlyphList->Items(i));
        switch (EffectiveTarget(aAction, glyph)) {
        case TSelectionTarget::stFontGlyphs:
        case TSelectionTarget::stGlyphs:
            aAction.PrepareGlyph(glyph);
            break;
        case TSelectionTarget::stActiveLayer:
            // A glyph without a layer at the selected location is passed over here and gets a 0
            // byte when the run is recorded.
            if (TGlyphLayerMaster* layer = SelectedLayerOf(glyph)) {
                aAction.PrepareLayer(layer);
            }
            break;
        default:
            break;
        }
    }
    // No undo group is open yet, so an action that declines leaves no entry in the history.
    if (!aAction.Perform()) {
        return continueFlag;
    }
    return RecordSelectionAction(aAction, continueFlag);
}

// Writes one undo item and changes the font as it goes. The item holds the action header, two
// bytes, three offsets, then the selection, the hinting block and the change data. An offset of 0
// means that the block is absent, which is unambiguous because the header always takes up the
// start of the stream. aContinue turns false when PerformGlyph asks to stop.
bool TTrueTypeFontManager::RecordSelectionAction(TActionBase& aAction, bool aContinue) {
    // Kept outside the try: if the group can't be opened, the handler below must not close or undo
    // one.
    UndoBeginUpdateAction(aAction);
    // Declared out here, like the offsets, so that the handler can still finish a half-written
    // item.
    TMemoryStream* stream = nullptr;
    int64_t offsetsPosition = 0;
    int32_t selectionOffset = 0;
    int32_t hintOffset = 0;
    int32_t dataOffset = 0;
    // The end of the data of the last glyph whose change completed: a failure cuts the item back to it, so
    // that a replay restores exactly what was changed.
    int64_t completedEnd = 0;
    try {
        stream = AddItem(&TTrueTypeFontManager::RestorePerformSelectionAction);
        WriteActionHeader(*stream, aAction);
        WriteLittleEndian<uint8_t>(*stream, 1);
        WriteLittleEndian<uint8_t>(*stream, 1);
        offsetsPosition = stream->Position();
        // Room for the offsets, which are known only once the blocks have been written;
        // WriteBufferAtOffsets fills them in at the end.
        WriteLittleEndian<int32_t>(*stream, 0);
        WriteLittleEndian<int32_t>(*stream, 0);
        WriteLittleEndian<int32_t>(*stream, 0);

        const TSelectionTarget target = aAction.Target();
        // An stFont action doesn't depend on the selection, so none is stored and its offset stays
        // 0.
        if (target != TSelectionTarget::stFont) {
            selectionOffset = static_cast<int32_t>(stream->Position());
            if (target != TSelectionTarget::stVisibleLayers) {
                fSelectedGlyphList->SaveToStream(*stream);
            }
            if (target == TSelectionTarget::stActiveLayer || target == TSelectionTarget::stAllLayers) {
                // For stActiveLayer this is a master's index, as the caller has checked; for
                // stAllLayers it can be -1.
                WriteLittleEndian<int32_t>(*stream, RecordedMasterIndex(fSelectedLayerInstance->Layer()));
            }
        }

        // Hinting: the marks the action set while preparing reach every glyph that uses a marked glyph.
        ForEachLayer(*fFontContainer, [](TGlyphLayerMaster* aLayer) { aLayer->SetHasMemberRemoveHinting(); });
        // Collected before anything is written, because the count goes in front of the entries.
        // Layers without hinting data are left out, and if none remain there is no block.
        std::vector<TGlyphLayerMaster*> hinted;
        ForEachLayer(*fFontContainer, [&](TGlyphLayerMaster* aLayer) {
            if ((aLayer->fStates.Contains(TLayerState::lsRemoveHinting) ||
                 aLayer->fStates.Contains(TLayerState::lsHasMemberRemoveHinting)) &&
                aLayer->Outline()->HasHintingData()) {
                hinted.push_back(aLayer);
            }
        });
        if (!hinted.empty()) {
            const int32_t blockStart = static_cast<int32_t>(stream->Position());
            WriteLittleEndian<int32_t>(*stream, static_cast<int32_t>(hinted.size()));
            for (TGlyphLayerMaster* layer : hinted) {
                // Each entry names its layer first, so that the data after it can be matched to
                // the right one.
                WriteHeaderGlyphLayer(*stream, layer);
                layer->Outline()->SaveHintingDataToStream(*stream);
            }
            // Written whole before any instruction goes, so the block always matches the font.
            hintOffset = blockStart;
            for (TGlyphLayerMaster* layer : hinted) {
                layer->Outline()->RemoveHintingData();
            }
        }

        dataOffset = static_cast<int32_t>(stream->Position());
        // Nothing has completed yet, so a failure in the first glyph cuts the data block back to
        // empty. If data starts at 200, the first glyph ends at 260 and the second fails at 290,
        // the item is cut to 260.
        completedEnd = dataOffset;
        if (target == TSelectionTarget::stFont || target == TSelectionTarget::stFontGlyphs) {
            // A font-wide change counts as one step: if it throws, completedEnd still points to
            // the start of the data and none of its output is kept.
            aAction.PerformFont(*stream);
            completedEnd = stream->Position();
        } else if (target != TSelectionTarget::stVisibleLayers) {
            for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
                TGlyphContainer* glyph = StoredGlyph(fSelectedGlyphList->Items(i));
                const TSelectionTarget effective = EffectiveTarget(aAction, glyph);
                // Only here can the target differ from glyph to glyph, so it is stored with each
                // one; otherwise the target in the header is enough.
                if (target == TSelectionTarget::stAllLayers) {
                    WriteLittleEndian<uint8_t>(*stream, static_cast<uint8_t>(effective));
                }
                if (effective == TSelectionTarget::stGlyphs) {
                    if (TGlyphLayerMaster* main =
                            glyph->Layers() != nullptr ? glyph->Layers()->DefaultMaster() : nullptr) {
                        aAction.AssignSelections(main);
                    }
                    // A stop doesn't leave the loop. Each remaining glyph still writes its 0 byte,
                    // so the data has an entry for every glyph in the stored selection: if the
                    // second of three glyphs asks to stop, the bytes are 1, 1, 0.
                    const bool included = aContinue && aAction.IncludeGlyph(glyph);
                    WriteLittleEndian<uint8_t>(*stream, included ? 1 : 0);
                    if (included) {
                        aContinue = aAction.PerformGlyph(glyph, *stream);
                    }
                } else {
                    // After a stop the layer is taken as null, which leads to the 0 byte and
                    // SkipLayer. PerformLayer gives no say in going on, so only a whole-glyph
                    // change can end a run.
                    TGlyphLayerMaster* layer = aContinue ? SelectedLayerOf(glyph) : nullptr;
                    bool included = false;
                    if (layer != nullptr) {
                        aAction.AssignSelections(layer);
                        included = aAction.IncludeLayer(layer);
                    }
                    WriteLittleEndian<uint8_t>(*stream, included ? 1 : 0);
                    if (included) {
                        aAction.PerformLayer(layer, *stream);
                    } else {
                        // In this branch the action hears of every glyph exactly once, through
                        // PerformLayer or SkipLayer, and so stays in step with the glyph list.
                        aAction.SkipLayer();
                    }
                }
                if (glyph->Layers() != nullptr) {
                    glyph->Layers()->PreventSelectionOutOfBounds();
                }
                // Moved only after the glyph's flag and data are complete and its selection has
                // been checked.
                completedEnd = stream->Position();
            }
        }
    } catch (...) {
        // The item keeps what completed: its data cut back to the last whole glyph, its offsets in place.
        if (stream != nullptr && offsetsPosition > 0) {
            try {
                // Still 0 when the failure came before the data block; completedEnd has no meaning
                // then, so the item keeps its length.
                if (dataOffset != 0) {
                    stream->SetSize(completedEnd);
                }
                WriteBufferAtOffsets(*stream, offsetsPosition, selectionOffset, hintOffset, dataOffset);
            } catch (...) {
            }
        }
        try {
            // The group must be closed before PerformUndo, which works on finished groups; the
            // undo then reads the offsets patched in above.
            fFontContainer->ForceSyncSelection();
            UndoEndUpdate();
            // Undone at once: the font is as before the run and the history holds no trace of it.
            PerformUndo(1);
            // Undoing makes the failed run available for redo, so that has to be dropped as well.
            fUndoRedoRepeat->ClearRedo();
        } catch (...) {
            // The caller learns of the first failure, the one that stopped the run.
        }
        // The inner handlers have ended by now, so this passes on the exception that stopped the
        // run, not one raised while cleaning up.
        throw;
    }
    // Must happen before the group is closed, as the item would otherwise keep three zero offsets
    // and appear to have no blocks.
    WriteBufferAtOffsets(*stream, offsetsPosition, selectionOffset, hintOffset, dataOffset);
    fFontContainer->ForceSyncSelection();
    UndoEndUpdate();
    return aContinue;
}

// The action lives only for this call. Whatever a replay needs must be in the stream, from which
// ReadActionHeader builds a new one.
bool TTrueTypeFontManager::PerformActionByType(TActionType aActionType, TSelectionTarget aTarget,
                                               const std::u16string& aCaption) {
    std::unique_ptr<TActionBase> action = CreateAction(aActionType, aTarget);
    action->SetName(aCaption);
    return PerformSelectionAction(*action);
}

// Field order and widths are shared with ReadActionHeader: two bytes of type, one of target, one
// for editing across layers, then whatever the action adds itself. A change here needs the same
// change there.
void TTrueTypeFontManager::WriteActionHeader(TStream& aStream, TActionBase& aAction) {
    WriteLittleEndian<uint16_t>(aStream, static_cast<uint16_t>(aAction.ActionType()));
    WriteLittleEndian<uint8_t>(aStream, static_cast<uint8_t>(aAction.Target()));
    WriteLittleEndian<uint8_t>(aStream, aAction.EditAcrossLayers() ? 1 : 0);
    aAction.SaveHeaderToStream(aStream);
}

std::unique_ptr<TActionBase> TTrueTypeFontManager::ReadActionHeader(TStream& aStream) {
    const uint16_t type = ReadLittleEndian<uint16_t>(aStream, u"action type");
    const uint8_t target = ReadLittleEndian<uint8_t>(aStream, u"action target");
    TSelectionTarget selectionTarget{};
    // The byte is checked before it is used as an enum, so an unknown value raises an error
    // instead of producing an action with no valid target.
    if (!TryOrdinalToEnum(target, selectionTarget)) {
        RaiseError(u"Unknown selection target %d", {static_cast<int32_t>(target)});
    }
    // The action has to exist before the rest can be read, since the remaining fields are set on
    // it and it loads its own part of the header.
    std::unique_ptr<TActionBase> action = CreateActionByOrdinal(fFontContainer.get(), type, selectionTarget);
    action->SetEditAcrossLayers(ReadLittleEndian<uint8_t>(aStream, u"edit across layers") != 0);
    action->LoadHeaderFromStream(aStream);
    return action;
}

// Binds a restore method to this manager and stores it with a new item. The callback holds this,
// so the history must not replay items after the manager is gone. Callers write through the
// returned stream and don't free it.
TMemoryStream* TTrueTypeFontManager::AddItem(void (TTrueTypeFontManager::*aProcedure)(TUndoRedoRepeatItem&,
                                                                                      TMemoryStream&)) {
    return fUndoRedoRepeat->Add([this, aProcedure](TUndoRedoRepeatItem& aItem, TMemoryStream& aStream) {
        (this->*aProcedure)(aItem, aStream);
    });
}

// ---- undo groups

void TTrueTypeFontManager::UndoBeginUpdate(const std::u16string& aCaption) {
    // The history may refuse (a group is open already): then no bracket of the font stays open.
    fUndoRedoRepeat->UndoBeginUpdate(aCaption);
    // Opened second and closed last; UndoEndUpdate undoes this bracket on both its paths, so every
    // successful begin needs exactly one end.
    fFontContainer->BeginUpdate();
    TExceptionHandler::StoreInfo(u"TTrueTypeFontManager.UndoBeginUpdate", aCaption);
}

void TTrueTypeFontManager::UndoEndUpdate() {
    // Cleared at the end of every group, even one whose closing fails.
    fValidInternalCopyState = false;
    try {
        fUndoRedoRepeat->UndoEndUpdate();
    } catch (...) {
        // The font's bracket is closed on failure too, or the container would stay in its updating
        // state.
        fFontContainer->EndUpdate(true);
        throw;
    }
    fFontContainer->EndUpdate(true);
}

// Names the glyph only when a glyph action has exactly one selected. Glyph 36 named "A" with the
// action "Rotate" gives "Glyph 36 (A) - Rotate", and "Glyph 36 - Rotate" without a name; in other
// cases the caption is just "Rotate".
std::u16string TTrueTypeFontManager::ActionCaption(TActionBase& aAction) const {
    std::u16string name = aAction.Name();
    if (aAction.Target() == TSelectionTarget::stGlyphs && fSelectedGlyphList->Count() == 1) {
        const int32_t index = fSelectedGlyphList->Items(0);
        const std::u16string indexText = GlyphIndexText(index);
        // Checked by hand instead of through StoredGlyph, so that a stale index costs the caption
        // its glyph name but raises nothing.
        if (index >= 0 && index < fFontContainer->Count() && !fFontContainer->Items(index)->Name().empty()) {
            return Format(u"Glyph %s (%s) - %s", {indexText, fFontContainer->Items(index)->Name(), name});
        }
        return Format(u"Glyph %s - %s", {indexText, name});
    }
    return name;
}

void TTrueTypeFontManager::UndoBeginUpdateAction(TActionBase& aAction) {
    UndoBeginUpdate(ActionCaption(aAction));
}

// Ends in a separator because the caller appends its own text. In a variable font, glyph 36 on
// master "Bold" gives "Glyph 36 - Bold - "; a static font or a null master gives "Glyph 36 - ".
std::u16string TTrueTypeFontManager::GetAnchorLayerCaption(TGlyphContainer* aGlyph,
                                                           TFontMaster* aMaster) const {
    const std::u16string indexText = GlyphIndexText(aGlyph != nullptr ? aGlyph->GlyphIndex() : -1);
    if (fFontContainer->IsVariable() && aMaster != nullptr) {
        return Format(u"Glyph %s - %s - ", {indexText, aMaster->Name()});
    }
    return Format(u"Glyph %s - ", {indexText});
}

// Takes the name from the layer's base layer, which is touched only in a variable font. aLayer
// itself must not be null.
std::u16string TTrueTypeFontManager::GetGlyphLayerCaption(TBaseGlyphLayer* aLayer) const {
    const std::u16string indexText = GlyphIndexText(aLayer->GlyphIndex());
    if (fFontContainer->IsVariable()) {
        return Format(u"Glyph %s - %s - ", {indexText, aLayer->BaseLayer()->Name()});
    }
    return Format(u"Glyph %s - ", {indexText});
}

void TTrueTypeFontManager::UndoBeginUpdateAnchorLayer(TGlyphContainer* aGlyph, TFontMaster* aMaster,
                                                      const std::u16string& aText) {
    UndoBeginUpdate(GetAnchorLayerCaption(aGlyph, aMaster) + aText);
}

// Also removes the layer's hinting inside the new group. If that fails, the group is closed here,
// so a caller owes an UndoEndUpdate only after a normal return.
void TTrueTypeFontManager::UndoBeginUpdateGlyphLayer(TBaseGlyphLayer* aLayer, const std::u16string& aText) {
    UndoBeginUpdate(GetGlyphLayerCaption(aLayer) + aText);
    try {
        RemoveLayerHintingWithUsers(aLayer);
    } catch (...) {
        UndoEndUpdate();
        throw;
    }
}

// Brackets font changes without opening an undo group; pair it with EndUpdate, not with
// UndoEndUpdate.
void TTrueTypeFontManager::BeginUpdate() {
    fFontContainer->BeginUpdate();
}

void TTrueTypeFontManager::EndUpdate() {
    fFontContainer->EndUpdate(true);
}

// ---- undo, redo, repeat

void TTrueTypeFontManager::PerformUndo(int32_t aCount) {
    fFontContainer->RunInsideUpdate(true, [&] {
        try {
            // Steps are not rolled back together: if the third of five throws, the first two stay
            // undone. A count of 0 or less replays nothing.
            for (int32_t i = 0; i < aCount; ++i) {
                fUndoRedoRepeat->PerformUndo();
            }
        } catch (...) {
            // A replay refused before it changed anything leaves no empty group behind.
            fUndoRedoRepeat->DropEmptyLastGroups();
            throw;
        }
    });
}

void TTrueTypeFontManager::PerformRedo(int32_t aCount) {
    // Same shape as PerformUndo: a single font update spans all steps, and a failure ends the loop
    // and reaches the caller.
    fFontContainer->RunInsideUpdate(true, [&] {
        try {
            for (int32_t i = 0; i < aCount; ++i) {
                fUndoRedoRepeat->PerformRedo();
            }
        } catch (...) {
            fUndoRedoRepeat->DropEmptyLastGroups();
            throw;
        }
    });
}

void TTrueTypeFontManager::PerformRepeat() {}

// ---- document-wide operations

void TTrueTypeFontManager::LayerState(TBaseGlyphLayer* aLayerMaster, bool aEnable) {
    if (aLayerMaster == nullptr) {
        return;
    }
    // Outside the try because it closes its own group on failure; a second UndoEndUpdate would
    // have no group to match.
    UndoBeginUpdateGlyphLayer(aLayerMaster, u"Layer State Change");
    try {
        aLayerMaster->BaseLayer()->SetEnabled(aEnable);
    } catch (...) {
        UndoEndUpdate();
        throw;
    }
    UndoEndUpdate();
}

// Brings the font to 1000 units per em with cubic outlines, gives the default master fixed metrics
// and sets the export format to match. No undo group is opened here.
void TTrueTypeFontManager::ForceFont() {
    TGlobalMetrics* metrics = fFontContainer->GlobalMetrics();
    // Rules out a division by zero and a negative scale, before anything has been changed.
    if (metrics->fUnitsPerEm <= 0) {
        RaiseError(u"Cannot convert a font with %d units per em", {metrics->fUnitsPerEm});
    }
    // Must be worked out before the units are overwritten. From 2048 units it gives 48.828125
    // percent, so a coordinate of 1024 ends up at 500.
    const double scalePercent = 1000.0 / metrics->fUnitsPerEm * 100.0;
    metrics->fUnitsPerEm = 1000;
    ConvertAllCurves(TBezierCurve::bcCubicCFF);
    fFontContainer->RunInsideUpdate(true, [&] {
        for (int32_t g = 0; g < fFontContainer->Count(); ++g) {
            TGlyphLayers* layers = fFontContainer->Items(g)->Layers();
            if (layers == nullptr) {
                continue;
            }
            for (int32_t l = 0; l < layers->Count(); ++l) {
                // About the origin: a scale of the outline alone.
                layers->Items(l)->Outline()->ScaleOutline(scalePercent / 100.0);
            }
        }
    });
    if (TFontMaster* master = fFontContainer->FontMasters()->DefaultMaster()) {
        if (TVariationMetrics* m = master->Metrics()) {
            // These are fixed values, not the old ones scaled, and only the default master
            // receives them.
            m->f_hasc = 750;
            m->f_hdsc = -250;
            m->f_hlgp = 0;
            m->f_xhgt = 450;
            m->f_cpht = 680;
            m->f_hcla = 800;
            m->f_hcld = -200;
            m->f_stro = 250;
            m->f_strs = 50;
            m->f_sbxs = 700;
            m->f_sbys = 650;
            m->f_sbxo = 0;
            m->f_sbyo = 140;
            m->f_spxs = 700;
            m->f_spys = 650;
            m->f_spxo = 100;
            m->f_spyo = 350;
            m->f_undo = -75;
            m->f_unds = 50;
        }
        if (TMetricsExtended* ex = master->MetricsEx()) {
            ex->fAscender = 750;
            ex->fDescender = -250;
            ex->fLineGap = 0;
        }
    }
    // PreferredOutlineFormat reads this ttf value and takes 0 as quadratic and anything else as
    // cubic, so 1 agrees with the conversion above.
    fProject->ExportSettings().WriteInteger(u"options.ttf", u"outlinefmt", 1);
    fProject->ExportSettings().WriteInteger(u"options.woff", u"outlinefmt", 1);
}

void TTrueTypeFontManager::ConvertAllCurves(TBezierCurve aBezierCurve) {
    // One update spans the whole font, so the container isn't opened and closed for each glyph.
    fFontContainer->RunInsideUpdate(true, [&] {
        for (int32_t g = 0; g < fFontContainer->Count(); ++g) {
            fFontContainer->Items(g)->SetAllBezierCurves(aBezierCurve, 0.5, true);
        }
    });
}

TGlyphOutlineMode TTrueTypeFontManager::OutlineMode() const {
    return TFontContainer::OutlineMode(fProject->OpenContours(), AppSettings().GlyphOutlineFillMode);
}

// Values 0 to 3 name a format directly and 4 follows the project's ttf export setting. A setting
// outside that range gives the same result as 0.
TPreferredBezierCurve TTrueTypeFontManager::PreferredOutlineFormat() const {
    switch (AppSettings().ExchangeOutlineFormat) {
    case 0:
        return TPreferredBezierCurve::pbcAsIsQuadratic;
    case 1:
        return TPreferredBezierCurve::pbcAsIsCubic;
    case 2:
        return TPreferredBezierCurve::pbcQuadraticTTF;
    case 3:
        return TPreferredBezierCurve::pbcCubicCFF;
    case 4:
        // A project that has never stored this option reads the default 0 and so gets quadratic
        // curves.
        return fProject->ExportSettings().ReadInteger(u"options.ttf", u"outlinefmt", 0) == 0
                   ? TPreferredBezierCurve::pbcQuadraticTTF
                   : TPreferredBezierCurve::pbcCubicCFF;
    default:
        return TPreferredBezierCurve::pbcAsIsQuadratic;
    }
}

void TTrueTypeFontManager::InitOutlineDrawOptions(TOutlineDrawOptions& aOutlineDrawOptions,
                                                  int32_t aCurrentPPI, bool aInEditor) const {
    // Comes first because it receives the whole options structure; the open contour mode chosen
    // below then has the last word.
    fFontContainer->InitOutlineDrawOptions(aOutlineDrawOptions, aCurrentPPI, AppSettings().GlyphDrawMode,
                                           OutlineMode(), AppSettings().FilledOutline, aInEditor);
    switch (fProject->OpenContours()) {
    case TOpenContours::ocClose:
        aOutlineDrawOptions.OpenContourMode = TOpenContourMode::ocmClose;
        break;
    case TOpenContours::ocExclude:
        aOutlineDrawOptions.OpenContourMode = TOpenContourMode::ocmExclude;
        break;
    // Both stroke settings keep the contour open; this option doesn't tell single from double.
    case TOpenContours::ocSingleStroke:
    case TOpenContours::ocDoubleStroke:
        aOutlineDrawOptions.OpenContourMode = TOpenContourMode::ocmOpen;
        break;
    }
}

void TTrueTypeFontManager::ToggleAutoUpdateLinkedMetrics() {
    // Flips the flag directly, with no action and no undo item, unlike ToggleOpenContours below.
    fFontContainer->SetAutoUpdateLinkedMetrics(!fFontContainer->AutoUpdateLinkedMetrics());
}

void TTrueTypeFontManager::ToggleOpenContours() {
    // Goes through the action runner, so the change gets the same checks and recording as any
    // other action.
    PerformActionByType(TActionType::atOutlineToggleOpenContours, TSelectionTarget::stAllLayers, u"");
}

// Compares in two steps: an exact match ends at once, and only a difference pays for a copy in
// editing order.
bool TTrueTypeFontManager::OpenTypeDesignerChanges(TOpenTypeFeatureSet* aFeatureSet) const {
    TOpenTypeFeatureSet* own = fFontContainer->FeatureSet();
    if (own->EqualContent(aFeatureSet)) {
        return false;
    }
    // The designer keeps its copy in editing order (scripts sorted, each feature's lookups in list
    // order), which many fonts are not in: a copy that differs from the font in that order alone holds
    // no change, so closing it asks nothing and applying it records nothing.
    TOpenTypeFeatureSet ordered(fFontContainer.get());
    // The reordering is done on a copy, since asking whether there are changes must not alter the
    // font's own set.
    ordered.AssignQM14(own);
    ordered.ForceEditingOrder();
    return !ordered.EqualContent(aFeatureSet);
}

bool TTrueTypeFontManager::ApplyChangesOpenTypeDesigner(TOpenTypeFeatureSet* aFeatureSet) {
    if (!OpenTypeDesignerChanges(aFeatureSet)) {
        return false;
    }
    UndoBeginUpdate(u"OpenType Designer Changes");
    try {
        // Must come before the assignment, because afterwards the old feature set would no longer
        // be there to save.
        AddFeatureSetSnapshot();
        fFontContainer->FeatureSet()->AssignQM14(aFeatureSet);
        // Runs once the new set is in place, as does the change notice after it, so both see the
        // new content.
        fFontContainer->ClearAnchorSelections();
        fFontContainer->OpenTypeFeaturesChanged();
    } catch (...) {
        UndoEndUpdate();
        throw;
    }
    UndoEndUpdate();
    // True tells the caller that the font changed and an undo group was recorded; false above
    // means neither happened.
    return true;
}

} // namespace qm
