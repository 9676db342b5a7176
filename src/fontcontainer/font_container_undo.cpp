// The font's undo snapshots (small streams an edit action writes when it is performed and reads back on
// undo or redo, each read by the partner of the operation that wrote it) and the copy of a whole font
// that the exporters work on.
//
// The snapshots carry no version and no length. The readers of the names, the order, the colour layers
// and the SVG documents check the whole snapshot against the font and the bytes left before they change
// anything; those of the characters and sequences check their counts against the bytes left. A snapshot
// that does not fit so ends in a FontException.
#include "fontcontainer/font_container.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "outline/glyph_layers.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

namespace {

// Code point and glyph index; base, selector and glyph index.
constexpr int64_t kUndoCharacterEntrySize = 8;
constexpr int64_t kUndoSequenceEntrySize = 12;

bool IsBeingDeleted(const TGlyphContainer* aGlyph) {
    return aGlyph != nullptr && aGlyph->fStates.Contains(TGlyphContainerState::gsStoreDataForUndo);
}

// aCount entries of aEntrySize bytes fit the bytes left of the snapshot.
void CheckSnapshotEntries(TStream& aStream, int64_t aCount, int64_t aEntrySize, const char16_t* aSnapshot) {
    const int64_t left = aStream.Remaining();
    if (aCount < 0 || aCount > left / aEntrySize) {
        RaiseFontExceptionFmt(u"The %s snapshot states %d entries, but only %d bytes are left",
                              {aSnapshot, aCount, left});
    }
}

// A glyph count a glyph-wise snapshot is read for: 0 .. the font's glyph count.
void CheckSnapshotGlyphCount(int32_t aGlyphCount, int32_t aFontGlyphs, const char16_t* aSnapshot) {
    if (aGlyphCount < 0 || aGlyphCount > aFontGlyphs) {
        RaiseFontExceptionFmt(u"The %s snapshot is read for %d glyphs, but the font has %d",
                              {aSnapshot, aGlyphCount, aFontGlyphs});
    }
}

// Writes the count over the placeholder at aCountAt and returns to the end of the stream.
void PatchSnapshotCount(TStream& aStream, int64_t aCountAt, uint32_t aCount) {
    const int64_t end = aStream.Position();
    aStream.SetPosition(aCountAt);
    StreamWriteULongBigEndian(aStream, aCount);
    aStream.SetPosition(end);
}

} // namespace

// ---- characters and variation sequences of the glyphs being deleted

void TFontContainer::SaveCharactersMarkedForDeletion(TStream& aStream) {
    UpdateIndexes();
    const int64_t countAt = aStream.Position();
    StreamWriteULongBigEndian(aStream, 0);
    uint32_t count = 0;
    for (int32_t i = fCharacters->Count() - 1; i >= 0; --i) {
        const TCharacterContainer* entry = fCharacters->Items(i);
        if (IsBeingDeleted(entry->Glyph())) {
            WriteInt32BE(aStream, static_cast<int32_t>(entry->Codepoint()));
            WriteInt32BE(aStream, entry->Glyph()->GlyphIndex());
            ++count;
        }
    }
    PatchSnapshotCount(aStream, countAt, count);
}

void TFontContainer::LoadChararactersUndo(TStream& aStream) {
    const int32_t count = ReadInt32BE(aStream);
    CheckSnapshotEntries(aStream, count, kUndoCharacterEntrySize, u"characters");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t codepoint = ReadInt32BE(aStream);
        const int32_t glyphIndex = ReadInt32BE(aStream);
        AddCharacter(codepoint, glyphIndex);
    }
}

void TFontContainer::SaveUVSMarkedForDeletion(TStream& aStream) {
    UpdateIndexes();
    const int64_t countAt = aStream.Position();
    StreamWriteULongBigEndian(aStream, 0);
    uint32_t count = 0;
    for (const TUniVarSequence* sequence : *fUniVarSequences) {
        if (IsBeingDeleted(sequence->Glyph)) {
            StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(sequence->Base));
            StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(sequence->Selector));
            StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(sequence->Glyph->GlyphIndex()));
            ++count;
        }
    }
    PatchSnapshotCount(aStream, countAt, count);
}

void TFontContainer::LoadUVSUndo(TStream& aStream) {
    const uint32_t count = StreamReadULongBigEndian(aStream);
    CheckSnapshotEntries(aStream, count, kUndoSequenceEntrySize, u"variation sequences");
    for (uint32_t i = 0; i < count; ++i) {
        const auto base = static_cast<int32_t>(StreamReadULongBigEndian(aStream));
        const auto selector = static_cast<int32_t>(StreamReadULongBigEndian(aStream));
        const uint32_t glyphIndex = StreamReadULongBigEndian(aStream);
        if (glyphIndex < static_cast<uint32_t>(Count())) {
            fUniVarSequences->AddSequence(base, selector, Items(static_cast<int32_t>(glyphIndex)));
        }
    }
}

// ---- layout, axes and masters

void TFontContainer::SaveOTLFMarkedForDeletion(TStream& aStream) {
    fFeatureSet->SaveToUndoStream(aStream);
}

void TFontContainer::LoadKerningPairsUndo(TStream& aStream) {
    fFeatureSet->LoadFromUndoStream(aStream);
}

void TFontContainer::SaveToUndoStreamAxis(TStream& aStream) {
    fFontMasters->SaveToUndoStreamAxis(aStream);
    fVarInstances->SaveToUndoStreamAxis(aStream);
    fStyleAttributes->StatAxisValues.SaveToUndoStreamAxis(aStream);
    fFeatureSet->Variations()->SaveToUndoStreamAxis(aStream);
}

void TFontContainer::LoadFromUndoStreamAxis(TStream& aStream) {
    fFontMasters->LoadFromUndoStreamAxis(aStream);
    fVarInstances->LoadFromUndoStreamAxis(aStream);
    fStyleAttributes->StatAxisValues.LoadFromUndoStreamAxis(aStream);
    fFeatureSet->Variations()->LoadFromUndoStreamAxis(aStream);
}

void TFontContainer::SaveToUndoStreamMasters(TStream& aStream) {
    UpdateIndexes();
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->SaveToUndoStreamMasters(aStream);
    }
    fFeatureSet->SaveToUndoStreamMasters(aStream);
}

void TFontContainer::LoadFromUndoStreamMasters(TStream& aStream) {
    UpdateIndexes();
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->LoadFromUndoStreamMasters(aStream);
    }
    fFeatureSet->LoadFromUndoStreamMasters(aStream);
}

// ---- glyph names and glyph order

void TFontContainer::SaveGlyphNamesToStream(TStream& aStream) {
    UpdateIndexes();
    for (const TGlyphContainer* glyph : *this) {
        StreamWriteUnicodeStringBigEndian(aStream, glyph->Name());
    }
}

void TFontContainer::LoadGlyphNamesFromStream(TStream& aStream) {
    UpdateIndexes();
    const int32_t count = Count();
    // Each name takes at least its 16-bit length.
    CheckSnapshotEntries(aStream, count, 2, u"glyph names");
    std::vector<std::u16string> names(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        CheckSnapshotEntries(aStream, 1, 2, u"glyph names");
        const uint16_t byteLength = ReadUInt16BE(aStream);
        if (byteLength > aStream.Remaining()) {
            RaiseFontExceptionFmt(u"The glyph names snapshot: the name of glyph %d states %d bytes, but only "
                                  u"%d are left",
                                  {i, byteLength, aStream.Remaining()});
        }
        names[static_cast<size_t>(i)] = StreamReadUnicodeCharsBigEndian(aStream, byteLength);
    }
    for (int32_t i = 0; i < count; ++i) {
        Items(i)->SetName(names[static_cast<size_t>(i)]);
    }
}

void TFontContainer::SaveGlyphOrderToStream(TStream& aStream) {
    for (const TGlyphContainer* glyph : *this) {
        StreamWriteInteger(aStream, glyph->GlyphIndex());
    }
}

void TFontContainer::RestoreGlyphOrderFromStream(TStream& aStream) {
    CheckSnapshotEntries(aStream, Count(), 4, u"glyph order");
    for (TGlyphContainer* glyph : *this) {
        glyph->fGlyphReorderIndex = StreamReadInteger(aStream);
    }
}

// ---- colour layers, SVG documents and palettes

void TFontContainer::SaveGlyphColorToStream(TStream& aStream) {
    UpdateIndexes();
    for (const TGlyphContainer* glyph : *this) {
        glyph->SaveColorDataToStream(aStream);
    }
}

void TFontContainer::LoadGlyphColorFromStream(TStream& aStream, int32_t aGlyphCount) {
    static constexpr char16_t kSnapshot[] = u"colour layers";
    UpdateIndexes();
    CheckSnapshotGlyphCount(aGlyphCount, Count(), kSnapshot);
    // Every glyph's count is checked before the first glyph changes.
    const int64_t start = aStream.Position();
    for (int32_t i = 0; i < aGlyphCount; ++i) {
        CheckSnapshotEntries(aStream, 1, 4, kSnapshot);
        const int32_t layers = StreamReadInteger(aStream);
        // Glyph index and palette entry.
        CheckSnapshotEntries(aStream, layers, 8, kSnapshot);
        aStream.Seek(8 * static_cast<int64_t>(layers), TSeekOrigin::soCurrent);
    }
    aStream.SetPosition(start);
    for (int32_t i = 0; i < aGlyphCount; ++i) {
        Items(i)->LoadColorDataFromStream(aStream);
    }
}

void TFontContainer::SaveGlyphColorSVGToStream(TStream& aStream) {
    UpdateIndexes();
    for (const TGlyphContainer* glyph : *this) {
        glyph->ColorSVGDocumentToStreamEx(aStream);
    }
}

void TFontContainer::LoadGlyphColorSVGFromStream(TStream& aStream, int32_t aGlyphCount) {
    static constexpr char16_t kSnapshot[] = u"SVG documents";
    UpdateIndexes();
    CheckSnapshotGlyphCount(aGlyphCount, Count(), kSnapshot);
    const int64_t start = aStream.Position();
    for (int32_t i = 0; i < aGlyphCount; ++i) {
        CheckSnapshotEntries(aStream, 1, 4, kSnapshot);
        const uint32_t size = StreamReadULongBigEndian(aStream);
        if (size > aStream.Remaining()) {
            RaiseFontExceptionFmt(
                u"The SVG documents snapshot: the document of glyph %d states %d bytes, but "
                u"only %d are left",
                {i, static_cast<int64_t>(size), aStream.Remaining()});
        }
        aStream.Seek(size, TSeekOrigin::soCurrent);
    }
    aStream.SetPosition(start);
    for (int32_t i = 0; i < aGlyphCount; ++i) {
        Items(i)->ColorSVGDocumentFromStreamEx(aStream);
    }
}

void TFontContainer::SavePalettesToStream(TStream& aStream) {
    fPalettes->SaveToStream(aStream);
}

void TFontContainer::LoadPalettesFromStream(TStream& aStream, int32_t aVersion) {
    fPalettes->LoadFromStream(aStream, aVersion > 1 ? kFontProjectStreamVersion : 19);
    // Without palettes there is no selection to reset (the reset would raise the list's index error).
    if (fPalettes->Count() > 0) {
        ResetPaletteSelection();
    }
}

// ---- copies

void TFontContainer::AssignOtherFields(TFontContainer& aSource) {
    aSource.UpdateIndexes();
    UpdateIndexes();
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->SetOTTypeCalc(aSource.Items(i)->OTTypeCalc());
    }
}

void TFontContainer::AssignNameValuesByID(TSingleNameList& aSingleNameList, int32_t aNameID) {
    if (const TSingleNameList* names = GetSingleNameListByNameID(aNameID)) {
        aSingleNameList.Assign(*names);
    }
}

void TFontContainer::AssignQM14(TFontContainer& aSource) {
    if (&aSource == this) {
        return;
    }
    aSource.UpdateIndexes();
    RunInsideUpdate(false, [&] {
        ClearAll();

        fPalettes->Assign(*aSource.fPalettes);
        fFontId = aSource.fFontId;
        fIncludesVertical = aSource.fIncludesVertical;
        fIsSymbol = aSource.fIsSymbol;
        fColorPaletteIndex = aSource.fColorPaletteIndex;
        fColorPaletteEntryIndex = aSource.fColorPaletteEntryIndex;

        fVariationAxes->Assign(*aSource.fVariationAxes);
        fFontMasters->Assign(*aSource.fFontMasters);
        fVarInstances->Assign(*aSource.fVarInstances);
        fStyleAttributes->Assign(*aSource.fStyleAttributes);
        fVariableFonts->Assign(*aSource.fVariableFonts);

        // A location that is no master has no name to look for: it stays a location in the copy.
        if (const TBaseLayer* active = aSource.fLayerInstance->Layer()) {
            TFontMaster* master = nullptr;
            if (active->LayerType() != TLayerType::ltInterpolated &&
                fFontMasters->FindByName(active->Name(), master)) {
                fLayerInstance->SetLayer(master);
            } else if (const TVarTuple* tuple = active->Tuple()) {
                fLayerInstance->SetInstance(*tuple);
            }
        }

        fTags->Assign(*aSource.fTags);
        fGlobalMetrics->Assign(*aSource.fGlobalMetrics);

        AssignGlyphs(aSource);

        AssignGlyphDependents(aSource);
    });
}

void TFontContainer::AssignGlyphDependents(TFontContainer& aSource) {
    fCharacters->Assign(*aSource.fCharacters);
    fUnknownTables->Assign(*aSource.fUnknownTables);
    fHintingTables->Assign(*aSource.fHintingTables);
    fGaspRanges->Assign(*aSource.fGaspRanges);
    fUniVarSequences->Assign(*aSource.fUniVarSequences);
    fFeatureSet->AssignQM14(aSource.fFeatureSet.get());
}

void TFontContainer::AssignGlyphs(TFontContainer& aSource) {
    aSource.UpdateIndexes();
    SetGlyphCount(aSource.Count());
    TMemoryStream layers;
    for (int32_t i = 0; i < aSource.Count(); ++i) {
        Items(i)->AssignQM14(*aSource.Items(i), &layers);
    }
    // The layer records name their member glyphs by index, connected once every glyph is there.
    InitCompositeConnections();
}

} // namespace qm
