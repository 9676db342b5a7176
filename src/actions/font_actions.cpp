/*
 * Names several font-level actions and implements deleting and pasting glyphs with undo and redo.
 * Both operations write a record that opens with int32 block positions relative to its own start;
 * zeros reserve the room and are overwritten once the blocks are in place. Deleting stores whole
 * glyphs, and its undo leaves only the selection, because redo simply deletes again. Pasting runs
 * Prepare first, which parses the block and settles the selection, then PerformFont, which records
 * the selected glyphs and loads the new data. Paste undo and redo exchange states through records
 * of the same shape, and a failed paste is rolled back through that same undo.
 */
#include "actions/font_actions.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layers.h"
#include "rtl/lists.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qm {

// An explicitly set fName takes precedence; otherwise the name is derived from the property the
// action changes.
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

// The cases are tested in order, so a global axis ignores fAxisTag. With no fName, a non-global
// axis tagged wght gives "Add Axis wght", and an empty tag gives the custom axis text.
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

// The order of the enumerators is the order of the positions in the header, and dbCount sizes it:
// four int32 values, so the first block starts at offset 16.
enum TDeleteBlock : size_t { dbSelection, dbGlyphs, dbComposites, dbCharacters, dbCount };

constexpr int32_t kDeletedGlyphVersion = 10;

// Indexes here come from selections and stored records, so they are checked before use; a negative
// index or one equal to the count raises.
TGlyphContainer* GlyphAt(TFontContainer& aFont, int32_t aIndex) {
    if (aIndex < 0 || aIndex >= aFont.Count()) {
        RaiseListIndexError(aIndex, aFont.Count());
    }
    return aFont.Items(aIndex);
}

// Positions are kept relative to the record's start, so a record can begin anywhere in a longer
// stream.
int32_t Relative(TStream& aStream, int64_t aStart) {
    return static_cast<int32_t>(aStream.Position() - aStart);
}

} // namespace

// Writes the record while marking glyphs, and hands the marked glyphs on for deletion only at the
// end. The order matters: the selected glyphs are marked before the search for composites, which
// asks each glyph whether its components are marked, and the character, layout and variation
// sequence blocks are likewise saved from the marks.
void TActionFontDeleteGlyphs::PerformFont(TStream& aStream) {
    TFontContainer& font = *fFontContainer;
    TSelectedGlyphList& selection = *fSelectedGlyphList;
    const int64_t start = aStream.Position();
    std::array<int32_t, dbCount> offsets{};
    // Reserves the header; the real positions are known only after the blocks have been written.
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
        // Saved before marking, so the record holds the glyph in its unmarked state.
        glyph->SaveGlyphToStreamQM14(aStream);
        glyph->MarkForDeletion();
    }

    offsets[dbComposites] = Relative(aStream, start);
    const int64_t countPosition = aStream.Position();
    // Placeholder for the number of affected glyphs, which is known only after the loop and is
    // then written back at countPosition.
    StreamWriteInteger(aStream, 0);
    int32_t users = 0;
    for (int32_t g = 0; g < font.Count(); ++g) {
        TGlyphContainer* glyph = font.Items(g);
        TGlyphLayers* layers = glyph->Layers();
        // Glyphs that are being deleted themselves are skipped, since the glyph block already
        // holds them whole; so are glyphs without layers and those using no marked component.
        if (layers == nullptr || glyph->fStates.Contains(TGlyphContainerState::gsDeletePending) ||
            !layers->HasComponentsMarkedForDeletion()) {
            continue;
        }
        StreamWriteInteger(aStream, g);
        // The layers are saved before their marked components are decomposed, because undo must
        // bring the component references back.
        layers->SaveToStreamQM14(aStream);
        layers->DecomposedComponentsMarkedForDeletion();
        ++users;
    }
    const int64_t afterComposites = aStream.Position();
    aStream.SetPosition(countPosition);
    StreamWriteInteger(aStream, users);
    // Returns to the end of the block; otherwise the character data would overwrite the composites
    // just written.
    aStream.SetPosition(afterComposites);

    offsets[dbCharacters] = Relative(aStream, start);
    font.SaveCharactersMarkedForDeletion(aStream);
    font.SaveOTLFMarkedForDeletion(aStream);
    font.SaveUVSMarkedForDeletion(aStream);

    const int64_t end = aStream.Position();
    // Fills in the reserved header, then the position goes back to the end so that the stream
    // continues after the record.
    aStream.SetPosition(start);
    for (int32_t offset : offsets) {
        StreamWriteInteger(aStream, offset);
    }
    aStream.SetPosition(end);

    font.PrepareForGlyphDeletion();
    font.DataForUndoStored();
    // The selected indexes named glyphs that are going away, so none of them may stay selected.
    selection.Clear();
    font.FontSettingsChanged();
}

// Rebuilds the font in stages: empty glyphs go in at their old indexes, their contents are loaded,
// then the composites get their component layers back, and last the characters and references
// return. Later stages address glyphs by index, so all the insertions must come first.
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

    // Inserting in ascending order puts each glyph at its final index. If 2 and 5 were deleted
    // from eight glyphs, six remain; inserting at 2 and then at 5 restores both places, while the
    // reverse order would push the glyph at 5 on to 6.
    std::vector<int32_t> ascending;
    ascending.reserve(static_cast<size_t>(selection.Count()));
    for (int32_t i = 0; i < selection.Count(); ++i) {
        ascending.push_back(selection.Items(i));
    }
    std::sort(ascending.begin(), ascending.end());
    for (int32_t index : ascending) {
        // An index equal to the current count is allowed here, because it appends.
        if (index < 0 || index > font.Count()) {
            RaiseListIndexError(index, font.Count() + 1);
        }
        font.InsertGlyph(index);
    }
    // The index bookkeeping is brought up to date after all the insertions and before any glyph
    // data is loaded.
    font.SetDirtyGlyphIndexes();
    font.UpdateIndexes();

    aStreamIn.SetPosition(start + offsets[dbGlyphs]);
    // Goes through the selection in its stored order, not the sorted one, because the glyph block
    // was written in that order.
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
    // Only the first of these three blocks has a position in the header. The other two follow it
    // directly, so the loads must keep the order in which PerformFont saved them.
    font.LoadChararactersUndo(aStreamIn);
    font.LoadKerningPairsUndo(aStreamIn);
    font.LoadUVSUndo(aStreamIn);

    // Undo works on its own local selection and copies it to the shared list only if there is one.
    if (fSelectedGlyphList != nullptr) {
        fSelectedGlyphList->Assign(selection);
    }
    font.ForceSyncSelection();
    font.FontSettingsChanged();
}

// The input is the bare selection that UndoFont wrote. Performing the deletion again produces a
// full record for the next undo.
void TActionFontDeleteGlyphs::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
    fSelectedGlyphList->LoadFromStream(aStreamIn);
    PerformFont(aStreamOut);
}

std::unique_ptr<TActionBase> CreateFontDeleteGlyphs(TFontContainer* aFontContainer, TActionType aActionType,
                                                    TSelectionTarget aTarget) {
    return std::make_unique<TActionFontDeleteGlyphs>(aFontContainer, aActionType, aTarget);
}

// ---- pasting glyphs
//
// Record (little-endian): six int32 positions relative to its start (glyphs added, changed glyphs,
// characters or 0, masters added, anchor classes added, tags added); the changed glyphs (int32 n, per
// glyph int32 index, the glyph in its project form and its anchors in universal form); the character map
// when code points were pasted; the counts of masters, anchor classes, tags and glyphs the paste added.
// Undo writes the same shape, with the added glyphs, masters, anchor classes and tags themselves after
// their counts, which is what redo reads.

namespace {

// The enumerators fix the order of the header positions, not the order of the blocks: PerformFont
// writes the changed glyphs first and the number of added glyphs last. With six positions, the
// first block starts at offset 24.
enum TPasteBlock : size_t {
    pbGlyphsAdded,
    pbChanged,
    pbCharacters,
    pbMasters,
    pbAnchorClasses,
    pbTags,
    pbCount
};

constexpr int32_t kPastedGlyphVersion = 10;

// Reads an int32 at a position of the block; a position outside it raises EReadError.
int32_t BlockInteger(TStream& aStream, int64_t aStart, int64_t aPosition) {
    // The sum is formed in 64 bits, and all four bytes must lie inside the stream.
    if (aPosition < 0 || aStart + aPosition + 4 > aStream.Size()) {
        throw EReadError(u"The pasted glyph data is truncated");
    }
    aStream.SetPosition(aStart + aPosition);
    return StreamReadInteger(aStream);
}

// Reads a counted list of per-glyph positions and checks each one before it is kept. The list may
// be longer than aGlyphCount, in which case the surplus is ignored, but not shorter. The stored
// positions stay relative to aStart.
void ReadPositionList(TStream& aStream, int64_t aStart, int32_t aListPosition, int32_t aGlyphCount,
                      TIntegerList& aList) {
    aList.Clear();
    const int32_t count = BlockInteger(aStream, aStart, aListPosition);
    if (count < aGlyphCount) {
        RaiseListIndexError(count, aGlyphCount);
    }
    for (int32_t i = 0; i < aGlyphCount; ++i) {
        // The count takes the first four bytes: in a list at 100, entry 3 is read at 100 + 4 + 12
        // = 116.
        const int32_t position = BlockInteger(aStream, aStart, aListPosition + 4 + 4 * int64_t{i});
        if (position < 0 || aStart + position >= aStream.Size()) {
            throw EReadError(u"The pasted glyph data is truncated");
        }
        aList.Add(position);
    }
}

// Null when the font has no feature set. The helpers below then write or read nothing and count
// zero classes, so a record has to be read under the same condition it was written in.
TGlyphAnchors* FontAnchors(TFontContainer& aFont) {
    return aFont.FeatureSet() != nullptr ? aFont.FeatureSet()->Anchors() : nullptr;
}

void SaveGlyphAnchors(TFontContainer& aFont, TStream& aStream, TGlyphContainer* aGlyph) {
    if (TGlyphAnchors* anchors = FontAnchors(aFont)) {
        anchors->SaveToUniversalStream(aStream, aGlyph);
    }
}

void LoadGlyphAnchors(TFontContainer& aFont, TStream& aStream, TGlyphContainer* aGlyph, double aScale) {
    if (TGlyphAnchors* anchors = FontAnchors(aFont)) {
        anchors->LoadFromUniversalStream(aStream, aGlyph, aScale);
    }
}

int32_t AnchorClassCount(TFontContainer& aFont) {
    TGlyphAnchors* anchors = FontAnchors(aFont);
    return anchors != nullptr ? anchors->AnchorClasses()->Count() : 0;
}

int32_t TagCount(TFontContainer& aFont) {
    return aFont.Tags() != nullptr ? aFont.Tags()->Count() : 0;
}

// Overwrites the zeros reserved at aStart and returns to the previous position, so the caller can
// go on appending.
void WriteHeader(TStream& aStream, int64_t aStart, const std::array<int32_t, pbCount>& aOffsets) {
    const int64_t end = aStream.Position();
    aStream.SetPosition(aStart);
    for (int32_t offset : aOffsets) {
        StreamWriteInteger(aStream, offset);
    }
    aStream.SetPosition(end);
}

// Leaves the stream just behind the header; the blocks are then reached through the returned
// positions.
std::array<int32_t, pbCount> ReadHeader(TStream& aStream) {
    std::array<int32_t, pbCount> offsets{};
    for (int32_t& offset : offsets) {
        offset = StreamReadInteger(aStream);
    }
    return offsets;
}

} // namespace

TActionFontGlyphsFromStream::TActionFontGlyphsFromStream(TFontContainer* aFontContainer,
                                                         TActionType aActionType, TSelectionTarget aTarget)
    : TActionBase(aFontContainer, aActionType, aTarget) {}

TActionFontGlyphsFromStream::~TActionFontGlyphsFromStream() = default;

// Parses and checks the index part of the pasted block, then turns fPasteDestination into a
// selection. That selection matters beyond display: PerformFont records exactly the selected
// glyphs as the ones to be changed.
void TActionFontGlyphsFromStream::Prepare() {
    TActionBase::Prepare();
    TStream& block = *fStreamGlyphData;
    fOffsetStart = block.Position();
    const int64_t start = fOffsetStart;
    // Six int32 values: the glyph count, then the positions of the names and of the per-glyph
    // lists for glyph data, instances, layers and anchors.
    std::array<int32_t, 6> header{};
    for (size_t i = 0; i < header.size(); ++i) {
        header[i] = BlockInteger(block, start, 4 * static_cast<int64_t>(i));
    }
    fGlyphCount = header[0];
    // Each glyph needs at least one int32 in the lists, so a count above a quarter of the
    // remaining bytes cannot be real. This is tested before the count drives any loop.
    if (fGlyphCount < 0 || fGlyphCount > (block.Size() - start) / 4) {
        throw EReadError(u"The pasted glyph data is truncated");
    }
    const int32_t names = BlockInteger(block, start, header[1]);
    if (names < fGlyphCount) {
        RaiseListIndexError(names, fGlyphCount);
    }
    fGlyphNames.Clear();
    int64_t position = header[1] + 4;
    for (int32_t i = 0; i < fGlyphCount; ++i) {
        const int32_t length = BlockInteger(block, start, position);
        position += 4;
        // The length counts 16-bit units, hence two bytes each; a length of 0 is valid and gives
        // an empty name. The check comes before the string is allocated.
        if (length < 0 || start + position + 2 * int64_t{length} > block.Size()) {
            throw EReadError(u"The pasted glyph data is truncated");
        }
        std::u16string name(static_cast<size_t>(length), u'\0');
        for (int32_t c = 0; c < length; ++c) {
            // Reads on from where BlockInteger left the stream, directly behind the length.
            name[static_cast<size_t>(c)] = static_cast<char16_t>(StreamReadWord(block));
        }
        position += 2 * int64_t{length};
        fGlyphNames.Add(name);
    }
    ReadPositionList(block, start, header[2], fGlyphCount, fOffsetGlyphs);
    ReadPositionList(block, start, header[3], fGlyphCount, fOffsetInstances);
    ReadPositionList(block, start, header[4], fGlyphCount, fOffsetLayers);
    ReadPositionList(block, start, header[5], fGlyphCount, fOffsetAnchors);
    // Puts the block back where it was found, so that preparing again would compute the same
    // fOffsetStart.
    block.SetPosition(start);

    TFontContainer& font = *fFontContainer;
    TSelectedGlyphList& selection = *fSelectedGlyphList;
    switch (fPasteDestination) {
    case TPasteDestination::pdSelection:
        // A single pasted glyph leaves the selection untouched, because PerformFont loads it into
        // every selected glyph.
        if (fGlyphCount > 1) {
            if (selection.Count() > 1) {
                // Both sides are cut to the shorter one: five selected glyphs and three pasted
                // ones keep the first three selected, while three selected and five pasted lower
                // fGlyphCount to 3.
                const int32_t common = std::min(selection.Count(), fGlyphCount);
                selection.DeleteLast(selection.Count() - common);
                fGlyphCount = common;
            } else if (selection.Count() == 1) {
                const int32_t first = selection.Items(0);
                // One selected glyph marks the start of a run: with glyph 10 selected and four
                // pasted glyphs, 10 to 13 become selected. The run stops at the end of the font.
                for (int32_t k = 1; k < fGlyphCount && first + k < font.Count(); ++k) {
                    selection.fIntegerList.Add(first + k);
                }
            }
        }
        break;
    case TPasteDestination::pdGlyphsSameName:
    case TPasteDestination::pdGlyphsSameNameAndNonMatching: {
        // The selection becomes the glyphs whose names match. Names without a match are left to
        // PerformFont, which appends glyphs for them in the second of the two modes.
        selection.Clear();
        for (int32_t i = 0; i < fGlyphCount; ++i) {
            const int32_t index = font.GlyphIndexByName(fGlyphNames.Strings(i));
            if (index >= 0) {
                // Two pasted names may lead to the same glyph, which must be recorded only once.
                selection.fIntegerList.AddUnique(index);
            }
        }
        break;
    }
    case TPasteDestination::pdNewGlyphs:
    case TPasteDestination::pdNewGlyphsAndIgnoreMatching:
        // Nothing that exists is to be changed, so the list of changed glyphs in the record will
        // be empty.
        selection.Clear();
        break;
    }
    font.ForceSyncSelection();
    for (int32_t i = 0; i < selection.Count(); ++i) {
        TGlyphContainer* glyph = GlyphAt(font, selection.Items(i));
        TGlyphLayers* layers = glyph->Layers();
        if (layers == nullptr) {
            continue;
        }
        // Marks every layer, or else just the layer of the selected layer instance. The all-layers
        // flag wins if both are set, as it does in PerformFont.
        if (fGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpAllLayers)) {
            for (int32_t l = 0; l < layers->Count(); ++l) {
                MarkLayerRemoveHinting(layers->Items(l));
            }
        } else if (fGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpActiveLayer) &&
                   fSelectedLayerInstance != nullptr) {
            if (TGlyphLayerMaster* layer = layers->FindByLayer(fSelectedLayerInstance->Layer())) {
                MarkLayerRemoveHinting(layer);
            }
        }
    }
}

// Records the selected glyphs, decides which glyph receives which pasted one, sets names and then
// loads the data. Additions are recorded only as counts: new masters, anchor classes, tags and
// glyphs are taken to be at the ends of their lists, where undo removes them.
void TActionFontGlyphsFromStream::PerformFont(TStream& aStream) {
    TFontContainer& font = *fFontContainer;
    TSelectedGlyphList& selection = *fSelectedGlyphList;
    TStream& block = *fStreamGlyphData;
    const int64_t start = aStream.Position();
    std::array<int32_t, pbCount> offsets{};
    for (size_t i = 0; i < pbCount; ++i) {
        StreamWriteInteger(aStream, 0);
    }
    // Counts taken before the load; the differences afterwards tell undo how much to remove from
    // the end of each list.
    const int32_t glyphsBefore = font.Count();
    const int32_t mastersBefore = font.FontMasters()->Count();
    const int32_t classesBefore = AnchorClassCount(font);
    const int32_t tagsBefore = TagCount(font);

    // The changed glyphs in their former state; every index is checked before anything changes.
    std::vector<TGlyphContainer*> changed;
    changed.reserve(static_cast<size_t>(selection.Count()));
    for (int32_t i = 0; i < selection.Count(); ++i) {
        changed.push_back(GlyphAt(font, selection.Items(i)));
    }
    offsets[pbChanged] = Relative(aStream, start);
    StreamWriteInteger(aStream, static_cast<int32_t>(changed.size()));
    for (size_t i = 0; i < changed.size(); ++i) {
        StreamWriteInteger(aStream, selection.Items(static_cast<int32_t>(i)));
        changed[i]->SaveGlyphToStreamQM14(aStream);
        SaveGlyphAnchors(font, aStream, changed[i]);
    }
    // Without pasted characters this position stays 0. Zero can mean "no block" because the header
    // itself occupies offset 0.
    if (fCharacterPropertyFlag != TCharacterPropertyFlag::cpfNone) {
        offsets[pbCharacters] = Relative(aStream, start);
        font.SaveCharactersToStream(aStream);
    }

    // The numbers of what the load added, and the header.
    const auto finish = [&] {
        offsets[pbMasters] = Relative(aStream, start);
        StreamWriteInteger(aStream, font.FontMasters()->Count() - mastersBefore);
        offsets[pbAnchorClasses] = Relative(aStream, start);
        StreamWriteInteger(aStream, AnchorClassCount(font) - classesBefore);
        offsets[pbTags] = Relative(aStream, start);
        StreamWriteInteger(aStream, TagCount(font) - tagsBefore);
        offsets[pbGlyphsAdded] = Relative(aStream, start);
        StreamWriteInteger(aStream, font.Count() - glyphsBefore);
        WriteHeader(aStream, start, offsets);
    };

    try {
        // Which glyph receives which pasted glyph.
        struct TTarget {
            TGlyphContainer* Glyph;
            int32_t Source;
        };
        std::vector<TTarget> targets;
        // Adds a glyph at the end of the font, selects it and pairs it with the pasted glyph it is
        // to receive.
        const auto append = [&](int32_t aSource) {
            TGlyphContainer* glyph = font.AddGlyph();
            selection.fIntegerList.Add(font.Count() - 1);
            targets.push_back({glyph, aSource});
        };
        switch (fPasteDestination) {
        case TPasteDestination::pdSelection:
            // One pasted glyph goes into every selected glyph, so source 0 is used repeatedly.
            if (fGlyphCount == 1 && selection.Count() > 1) {
                for (TGlyphContainer* glyph : changed) {
                    targets.push_back({glyph, 0});
                }
            } else if (selection.Count() == 1) {
                const int32_t first = selection.Items(0);
                for (int32_t k = 0; k < fGlyphCount && first + k < font.Count(); ++k) {
                    targets.push_back({font.Items(first + k), k});
                }
            } else {
                // Pairs the selected and pasted glyphs one to one, up to the end of the shorter
                // side.
                for (int32_t k = 0; k < fGlyphCount && k < static_cast<int32_t>(changed.size()); ++k) {
                    targets.push_back({changed[static_cast<size_t>(k)], k});
                }
            }
            break;
        case TPasteDestination::pdGlyphsSameName:
        case TPasteDestination::pdGlyphsSameNameAndNonMatching:
            for (int32_t k = 0; k < fGlyphCount; ++k) {
                const int32_t index = font.GlyphIndexByName(fGlyphNames.Strings(k));
                // Only glyphs that existed before this run count as matches, because glyphs
                // appended during the loop have no former state in the record.
                if (index >= 0 && index < glyphsBefore) {
                    targets.push_back({font.Items(index), k});
                } else if (fPasteDestination == TPasteDestination::pdGlyphsSameNameAndNonMatching) {
                    append(k);
                }
            }
            break;
        case TPasteDestination::pdNewGlyphs:
        case TPasteDestination::pdNewGlyphsAndIgnoreMatching:
            for (int32_t k = 0; k < fGlyphCount; ++k) {
                if (fPasteDestination == TPasteDestination::pdNewGlyphsAndIgnoreMatching &&
                    font.GlyphIndexByName(fGlyphNames.Strings(k)) >= 0) {
                    // A skipped glyph leaves a gap in the sources but does not renumber them: k
                    // remains the index into the names and the position lists.
                    continue;
                }
                append(k);
            }
            break;
        }

        const bool withNames = fGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpfName);
        if (withNames) {
            for (const TTarget& target : targets) {
                const std::u16string& name = fGlyphNames.Strings(fGlyphCount == 1 ? 0 : target.Source);
                target.Glyph->SetName(font.ForceUniqueGlyphName(target.Glyph, name));
            }
        }
        // The name is set above, unique in the font; the glyph data must not set it again.
        TGlyphPropertyFlags dataFlags = fGlyphPropertyFlags;
        dataFlags.Exclude(TGlyphPropertyFlag::gpfName);
        TBaseLayer* activeLayer =
            fSelectedLayerInstance != nullptr ? fSelectedLayerInstance->Layer() : nullptr;
        // The cast is valid only because IsMaster was tested first. If the selected layer is not a
        // master, this stays null and an active-layer paste loads no layer data.
        TFontMaster* activeMaster = activeLayer != nullptr && activeLayer->IsMaster()
                                        ? static_cast<TFontMaster*>(activeLayer)
                                        : nullptr;
        for (const TTarget& target : targets) {
            const size_t source = static_cast<size_t>(target.Source);
            // Each part is reached by an absolute seek, so it does not matter where the previous
            // loader stopped, and the same source can be loaded into several glyphs.
            block.SetPosition(fOffsetStart + fOffsetGlyphs.Items(static_cast<int32_t>(source)));
            target.Glyph->LoadGlyphDataFromStream(block, dataFlags, fMetricsPropertyFlags,
                                                  fCharacterPropertyFlag);
            if (fGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpAllLayers)) {
                // With all layers the data comes from the layer list, otherwise from the instance
                // list into the active master alone. Anchors are loaded only in the first case.
                block.SetPosition(fOffsetStart + fOffsetLayers.Items(static_cast<int32_t>(source)));
                target.Glyph->Layers()->LoadFromUniversalStream(block, fSameFont, fScale, fGlyphPropertyFlags,
                                                                fMetricsPropertyFlags);
                if (fGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpAnchors)) {
                    block.SetPosition(fOffsetStart + fOffsetAnchors.Items(static_cast<int32_t>(source)));
                    LoadGlyphAnchors(font, block, target.Glyph, fScale);
                }
            } else if (fGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpActiveLayer) &&
                       activeMaster != nullptr) {
                block.SetPosition(fOffsetStart + fOffsetInstances.Items(static_cast<int32_t>(source)));
                target.Glyph->LoadInstanceFromUniversalStream(block, activeMaster, fSameFont, fScale,
                                                              fGlyphPropertyFlags, fMetricsPropertyFlags);
            }
        }

    } catch (...) {
        // A pasted glyph whose data cannot be read: everything this run changed goes back, so the font
        // is as before and the error reaches the caller.
        finish();
        const int64_t end = aStream.Position();
        aStream.SetPosition(start);
        // Undo always writes an inverse record; here nobody will redo, so it goes to a temporary
        // stream.
        TMemoryStream discarded;
        UndoFont(aStream, discarded);
        // UndoFont moved the position while reading, so the stream is set back to the end of the
        // record before the error is passed on.
        aStream.SetPosition(end);
        throw;
    }
    finish();
    font.ForceSyncSelection();
    font.MastersChanged();
}

// Per changed glyph: its current state goes to aStreamOut and its stored state comes back; it is
// selected.
void TActionFontGlyphsFromStream::SwapChangedGlyphs(TStream& aStreamIn, TStream& aStreamOut) {
    TFontContainer& font = *fFontContainer;
    const int32_t n = StreamReadInteger(aStreamIn);
    // The list names glyphs of this font, so it cannot be longer than the font; checked before
    // anything is written or loaded.
    if (n < 0 || n > font.Count()) {
        RaiseListIndexError(n, font.Count() + 1);
    }
    StreamWriteInteger(aStreamOut, n);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t index = StreamReadInteger(aStreamIn);
        TGlyphContainer* glyph = GlyphAt(font, index);
        StreamWriteInteger(aStreamOut, index);
        // The current state must be saved before the load replaces it. In both streams each entry
        // is index, glyph, anchors, and the calls have to keep that order.
        glyph->SaveGlyphToStreamQM14(aStreamOut);
        glyph->LoadGlyphFromStreamQM14(aStreamIn, kPastedGlyphVersion);
        SaveGlyphAnchors(font, aStreamOut, glyph);
        // The record comes from this same font, so the anchors are loaded at scale 1 rather than
        // the paste's fScale.
        LoadGlyphAnchors(font, aStreamIn, glyph, 1);
        // On redo the selection already holds the added glyphs, so the changed ones join them
        // without duplicates.
        fSelectedGlyphList->fIntegerList.AddUnique(index);
    }
}

// Takes the paste back and writes what redo needs to repeat it. Everything added is saved in full
// before it is removed, and the added glyphs are only marked until the record is complete, so
// indexes and counts hold throughout.
void TActionFontGlyphsFromStream::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
    TFontContainer& font = *fFontContainer;
    TSelectedGlyphList& selection = *fSelectedGlyphList;
    const int64_t in = aStreamIn.Position();
    const std::array<int32_t, pbCount> stored = ReadHeader(aStreamIn);
    const int64_t out = aStreamOut.Position();
    std::array<int32_t, pbCount> offsets{};
    for (size_t i = 0; i < pbCount; ++i) {
        StreamWriteInteger(aStreamOut, 0);
    }
    selection.Clear();

    aStreamIn.SetPosition(in + stored[pbChanged]);
    offsets[pbChanged] = Relative(aStreamOut, out);
    SwapChangedGlyphs(aStreamIn, aStreamOut);

    aStreamIn.SetPosition(in + stored[pbGlyphsAdded]);
    const int32_t added = StreamReadInteger(aStreamIn);
    if (added < 0 || added > font.Count()) {
        RaiseListIndexError(font.Count() - added, font.Count());
    }
    offsets[pbGlyphsAdded] = Relative(aStreamOut, out);
    StreamWriteInteger(aStreamOut, added);
    // The added glyphs are the last ones in the font. They are saved before the added masters are
    // deleted below, because their layers belong to those masters as well.
    for (int32_t g = font.Count() - added; g < font.Count(); ++g) {
        TGlyphContainer* glyph = font.Items(g);
        glyph->SaveGlyphToStreamQM14(aStreamOut);
        SaveGlyphAnchors(font, aStreamOut, glyph);
        glyph->MarkForDeletion();
    }

    if (stored[pbCharacters] != 0) {
        offsets[pbCharacters] = Relative(aStreamOut, out);
        // The current character map is saved before the former one replaces it.
        font.SaveCharactersToStream(aStreamOut);
        aStreamIn.SetPosition(in + stored[pbCharacters]);
        font.LoadChararactersFromStream(aStreamIn);
    }

    aStreamIn.SetPosition(in + stored[pbMasters]);
    const int32_t masters = StreamReadInteger(aStreamIn);
    // At least one master must remain: in a font with three, removing two is accepted and removing
    // three raises. Zero always passes, as nothing is removed.
    if (masters < 0 || (masters > 0 && masters >= font.FontMasters()->Count())) {
        RaiseListIndexError(masters, font.FontMasters()->Count());
    }
    offsets[pbMasters] = Relative(aStreamOut, out);
    StreamWriteInteger(aStreamOut, masters);
    TFontMasters& fontMasters = *font.FontMasters();
    // Saved from first to last, so that redo, which adds them one after another, restores the same
    // order.
    for (int32_t i = fontMasters.Count() - masters; i < fontMasters.Count(); ++i) {
        fontMasters.Items(i)->SaveToProjectStream(aStreamOut);
    }
    for (int32_t i = 0; i < masters; ++i) {
        // Always deletes the last master; the count is read again each time because it shrinks.
        font.DeleteMaster(fontMasters.Count() - 1);
    }

    aStreamIn.SetPosition(in + stored[pbAnchorClasses]);
    const int32_t classes = StreamReadInteger(aStreamIn);
    if (classes < 0 || classes > AnchorClassCount(font)) {
        RaiseListIndexError(classes, AnchorClassCount(font) + 1);
    }
    offsets[pbAnchorClasses] = Relative(aStreamOut, out);
    StreamWriteInteger(aStreamOut, classes);
    if (classes > 0) {
        TGlyphAnchors* anchors = FontAnchors(font);
        TAnchorClassList* list = anchors->AnchorClasses();
        for (int32_t i = list->Count() - classes; i < list->Count(); ++i) {
            // The name is all that is stored for a class; redo creates the class anew from it.
            StreamWriteUnicodeString(aStreamOut, list->Items(i)->Name());
        }
        for (int32_t i = 0; i < classes; ++i) {
            // References to the class are removed while the class still exists, and only then is
            // it deleted.
            anchors->DeleteClassReferences(list->Items(list->Count() - 1));
            list->Delete(list->Count() - 1);
        }
    }

    aStreamIn.SetPosition(in + stored[pbTags]);
    const int32_t tags = StreamReadInteger(aStreamIn);
    if (tags < 0 || tags > TagCount(font)) {
        RaiseListIndexError(tags, TagCount(font) + 1);
    }
    offsets[pbTags] = Relative(aStreamOut, out);
    StreamWriteInteger(aStreamOut, tags);
    if (tags > 0) {
        TTagSettings* list = font.Tags();
        for (int32_t i = list->Count() - tags; i < list->Count(); ++i) {
            // Colour first, then description: RedoFont reads each tag in this order.
            StreamWriteLongWord(aStreamOut, list->Entries(i)->fTagColor);
            StreamWriteUnicodeString(aStreamOut, list->Entries(i)->fTagDescription);
        }
        for (int32_t i = 0; i < tags; ++i) {
            list->Delete(list->Count() - 1);
        }
    }
    WriteHeader(aStreamOut, out, offsets);

    // Comes after WriteHeader, so the inverse record is complete before the marked glyphs are
    // given up.
    font.PrepareForGlyphDeletion();
    font.DataForUndoStored();
    font.ForceSyncSelection();
    font.MastersChanged();
}

// Reads the record UndoFont wrote and adds everything again in order of dependence: masters,
// anchor classes and tags, then the added glyphs, the changed glyphs and finally the characters.
// Its own record holds only counts for the additions, like the one from PerformFont, so UndoFont
// can read either.
void TActionFontGlyphsFromStream::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
    TFontContainer& font = *fFontContainer;
    TSelectedGlyphList& selection = *fSelectedGlyphList;
    const int64_t in = aStreamIn.Position();
    const std::array<int32_t, pbCount> stored = ReadHeader(aStreamIn);
    const int64_t out = aStreamOut.Position();
    std::array<int32_t, pbCount> offsets{};
    for (size_t i = 0; i < pbCount; ++i) {
        StreamWriteInteger(aStreamOut, 0);
    }
    selection.Clear();

    // Masters first: the glyphs read below have layers for them.
    aStreamIn.SetPosition(in + stored[pbMasters]);
    const int32_t masters = StreamReadInteger(aStreamIn);
    if (masters < 0) {
        RaiseListIndexError(masters, 0);
    }
    for (int32_t i = 0; i < masters; ++i) {
        font.FontMasters()->AddMaster()->LoadFromProjectStream(aStreamIn, TFontMaster::kMasterStreamVersion);
    }
    offsets[pbMasters] = Relative(aStreamOut, out);
    // Only the number is written, because the next undo saves the masters itself.
    StreamWriteInteger(aStreamOut, masters);

    aStreamIn.SetPosition(in + stored[pbAnchorClasses]);
    const int32_t classes = StreamReadInteger(aStreamIn);
    TGlyphAnchors* anchors = FontAnchors(font);
    // Classes cannot be created without an anchor table, so a positive count then raises; a count
    // of zero passes.
    if (classes < 0 || (classes > 0 && anchors == nullptr)) {
        RaiseListIndexError(classes, 0);
    }
    for (int32_t i = 0; i < classes; ++i) {
        // Created before any glyph's anchors are loaded below.
        anchors->AnchorClasses()->CreateClass(StreamReadUnicodeString(aStreamIn));
    }
    offsets[pbAnchorClasses] = Relative(aStreamOut, out);
    StreamWriteInteger(aStreamOut, classes);

    aStreamIn.SetPosition(in + stored[pbTags]);
    const int32_t tags = StreamReadInteger(aStreamIn);
    if (tags < 0 || (tags > 0 && font.Tags() == nullptr)) {
        RaiseListIndexError(tags, 0);
    }
    for (int32_t i = 0; i < tags; ++i) {
        // Both values are read into locals first, so a failed read leaves no half-filled tag in
        // the list.
        const TAlphaColor color = StreamReadLongWord(aStreamIn);
        std::u16string description = StreamReadUnicodeString(aStreamIn);
        TTagEntry* entry = font.Tags()->AddTag();
        entry->fTagColor = color;
        entry->fTagDescription = std::move(description);
    }
    offsets[pbTags] = Relative(aStreamOut, out);
    StreamWriteInteger(aStreamOut, tags);

    aStreamIn.SetPosition(in + stored[pbGlyphsAdded]);
    const int32_t added = StreamReadInteger(aStreamIn);
    if (added < 0) {
        RaiseListIndexError(added, 0);
    }
    for (int32_t i = 0; i < added; ++i) {
        // Glyphs are appended in the order undo saved them, so each one returns to the index it
        // had after the paste.
        TGlyphContainer* glyph = font.AddGlyph();
        glyph->LoadGlyphFromStreamQM14(aStreamIn, kPastedGlyphVersion);
        LoadGlyphAnchors(font, aStreamIn, glyph, 1);
        selection.fIntegerList.Add(font.Count() - 1);
    }
    offsets[pbGlyphsAdded] = Relative(aStreamOut, out);
    StreamWriteInteger(aStreamOut, added);

    aStreamIn.SetPosition(in + stored[pbChanged]);
    offsets[pbChanged] = Relative(aStreamOut, out);
    // The added glyphs are back by now, so the font has the same number of glyphs as when undo
    // wrote these indexes.
    SwapChangedGlyphs(aStreamIn, aStreamOut);

    if (stored[pbCharacters] != 0) {
        offsets[pbCharacters] = Relative(aStreamOut, out);
        font.SaveCharactersToStream(aStreamOut);
        aStreamIn.SetPosition(in + stored[pbCharacters]);
        // Loaded last, when all the glyphs of the pasted state are present again.
        font.LoadChararactersFromStream(aStreamIn);
    }
    WriteHeader(aStreamOut, out, offsets);

    font.ForceSyncSelection();
    font.MastersChanged();
}

std::unique_ptr<TActionBase> CreateFontGlyphsFromStream(TFontContainer* aFontContainer,
                                                        TActionType aActionType, TSelectionTarget aTarget) {
    return std::make_unique<TActionFontGlyphsFromStream>(aFontContainer, aActionType, aTarget);
}

} // namespace qm
