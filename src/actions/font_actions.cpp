#include "actions/font_actions.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/streams/font_streams.h"
#include "outline/glyph_layers.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qm {

std::u16string TActionFontPropertyChangeBase::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    return u"Set " + UniversalFontPropertyName(fChangedFontData.FontProperty);
}

std::u16string TActionFontSetSingleNameBase::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    return u"Set " + UniversalFontPropertyName(fFontProperty);
}

std::u16string TActionFontMastersCalc::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    return u"Calculate " + MetricsGroupName(fCalcProperty);
}

std::u16string TActionFontAxesAdd::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    if (fIsGlobal) {
        return u"Add Global Axis";
    }
    if (fAxisTag.empty()) {
        return u"Add Custom Axis";
    }
    return u"Add Axis " + fAxisTag;
}

std::u16string TActionFontAxisOrder::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    return u"Axis " + GetOrderActionName(fOrderAction);
}

// ---- deleting glyphs
//
// Record (little-endian): four int32 positions relative to its start (selection, glyphs, composites,
// characters); the selection in its stream form; each selected glyph in selection order in its project
// form; int32 n and n times (int32 glyph index, the glyph's layers in their project form) for the glyphs
// whose components used a deleted glyph; the characters, the layout references and the variation
// sequences of the deleted glyphs.

namespace {

enum TDeleteBlock : size_t { dbSelection, dbGlyphs, dbComposites, dbCharacters, dbCount };

constexpr int32_t kDeletedGlyphVersion = 10;

TGlyphContainer* GlyphAt(TFontContainer& aFont, int32_t aIndex) {
    if (aIndex < 0 || aIndex >= aFont.Count()) {
        RaiseListIndexError(aIndex, aFont.Count());
    }
    return aFont.Items(aIndex);
}

int32_t Relative(TStream& aStream, int64_t aStart) {
    return static_cast<int32_t>(aStream.Position() - aStart);
}

} // namespace

void TActionFontDeleteGlyphs::PerformFont(TStream& aStream) {
    TFontContainer& font = *fFontContainer;
    TSelectedGlyphList& selection = *fSelectedGlyphList;
    const int64_t start = aStream.Position();
    std::array<int32_t, dbCount> offsets{};
    for (size_t i = 0; i < dbCount; ++i) {
        StreamWriteInteger(aStream, 0);
    }
    offsets[dbSelection] = Relative(aStream, start);
    selection.SaveToStream(aStream);

    // Every index is checked before anything is marked, so a bad selection leaves the font alone.
    std::vector<TGlyphContainer*> deleted;
    deleted.reserve(static_cast<size_t>(selection.Count()));
    for (int32_t i = 0; i < selection.Count(); ++i) {
        deleted.push_back(GlyphAt(font, selection.Items(i)));
    }
    offsets[dbGlyphs] = Relative(aStream, start);
    for (TGlyphContainer* glyph : deleted) {
        glyph->SaveGlyphToStreamQM14(aStream);
        glyph->MarkForDeletion();
    }

    offsets[dbComposites] = Relative(aStream, start);
    const int64_t countPosition = aStream.Position();
    StreamWriteInteger(aStream, 0);
    int32_t users = 0;
    for (int32_t g = 0; g < font.Count(); ++g) {
        TGlyphContainer* glyph = font.Items(g);
        TGlyphLayers* layers = glyph->Layers();
        if (layers == nullptr || glyph->fStates.Contains(TGlyphContainerState::gsDeletePending) ||
            !layers->HasComponentsMarkedForDeletion()) {
            continue;
        }
        StreamWriteInteger(aStream, g);
        layers->SaveToStreamQM14(aStream);
        layers->DecomposedComponentsMarkedForDeletion();
        ++users;
    }
    const int64_t afterComposites = aStream.Position();
    aStream.SetPosition(countPosition);
    StreamWriteInteger(aStream, users);
    aStream.SetPosition(afterComposites);

    offsets[dbCharacters] = Relative(aStream, start);
    font.SaveCharactersMarkedForDeletion(aStream);
    font.SaveOTLFMarkedForDeletion(aStream);
    font.SaveUVSMarkedForDeletion(aStream);

    const int64_t end = aStream.Position();
    aStream.SetPosition(start);
    for (int32_t offset : offsets) {
        StreamWriteInteger(aStream, offset);
    }
    aStream.SetPosition(end);

    font.PrepareForGlyphDeletion();
    font.DataForUndoStored();
    selection.Clear();
    font.FontSettingsChanged();
}

void TActionFontDeleteGlyphs::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
    TFontContainer& font = *fFontContainer;
    const int64_t start = aStreamIn.Position();
    std::array<int32_t, dbCount> offsets{};
    for (int32_t& offset : offsets) {
        offset = StreamReadInteger(aStreamIn);
    }
    aStreamIn.SetPosition(start + offsets[dbSelection]);
    TSelectedGlyphList selection;
    selection.LoadFromStream(aStreamIn);
    // The inverse record is the selection alone: redo deletes these glyphs again.
    selection.SaveToStream(aStreamOut);

    std::vector<int32_t> ascending;
    ascending.reserve(static_cast<size_t>(selection.Count()));
    for (int32_t i = 0; i < selection.Count(); ++i) {
        ascending.push_back(selection.Items(i));
    }
    std::sort(ascending.begin(), ascending.end());
    for (int32_t index : ascending) {
        if (index < 0 || index > font.Count()) {
            RaiseListIndexError(index, font.Count() + 1);
        }
        font.InsertGlyph(index);
    }
    font.SetDirtyGlyphIndexes();
    font.UpdateIndexes();

    aStreamIn.SetPosition(start + offsets[dbGlyphs]);
    for (int32_t i = 0; i < selection.Count(); ++i) {
        GlyphAt(font, selection.Items(i))->LoadGlyphFromStreamQM14(aStreamIn, kDeletedGlyphVersion);
    }
    aStreamIn.SetPosition(start + offsets[dbComposites]);
    const int32_t users = StreamReadInteger(aStreamIn);
    for (int32_t i = 0; i < users; ++i) {
        TGlyphContainer* glyph = GlyphAt(font, StreamReadInteger(aStreamIn));
        glyph->Layers()->LoadGlyphFromStreamQM14(aStreamIn, kDeletedGlyphVersion);
    }
    aStreamIn.SetPosition(start + offsets[dbCharacters]);
    font.LoadChararactersUndo(aStreamIn);
    font.LoadKerningPairsUndo(aStreamIn);
    font.LoadUVSUndo(aStreamIn);

    if (fSelectedGlyphList != nullptr) {
        fSelectedGlyphList->Assign(selection);
    }
    font.ForceSyncSelection();
    font.FontSettingsChanged();
}

void TActionFontDeleteGlyphs::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
    fSelectedGlyphList->LoadFromStream(aStreamIn);
    PerformFont(aStreamOut);
}

std::unique_ptr<TActionBase> CreateFontDeleteGlyphs(TFontContainer* aFontContainer, TActionType aActionType,
                                                    TSelectionTarget aTarget) {
    return std::make_unique<TActionFontDeleteGlyphs>(aFontContainer, aActionType, aTarget);
}

} // namespace qm
