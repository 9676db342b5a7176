// The streams of the font's anchor store: the project form, the two undo forms and the universal forms
// of one glyph.
#include "outline/glyph_anchors.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

namespace qm {

namespace {

// Smallest records: a glyph's container (glyph index and an empty set list), a set touching a deleted
// master (glyph index, class id, side and an empty layer list), a universal set (cursive flag, side and
// layer count) and a universal layer (location name and value count, slot count).
constexpr int64_t kContainerRecordBytes = 8;
// The fixed parts add up to this: 4 bytes of glyph index, 4 of class id, 1 for the side and 4 for
// an empty layer count make 13.
constexpr int64_t kMasterSetRecordBytes = 13;
// This is the size of a cursive set, 1 + 1 + 4 bytes. A set of a named class also carries its
// name, so it is larger.
constexpr int64_t kUniversalSetBytes = 6;
constexpr int64_t kUniversalLayerBytes = 12;

// Writes the head of a universal set record. ReadUniversalClass takes back only the flag and the
// name, so a reader must fetch the side itself straight afterwards.
void WriteUniversalClass(TStream& aStream, const TVarAnchorSet& aSet) {
    const bool cursive = aSet.AnchorClass()->IsCursive();
    StreamWriteBoolean(aStream, cursive);
    if (!cursive) {
        StreamWriteUnicodeString(aStream, aSet.AnchorClass()->Name());
    }
    StreamWriteBoolean(aStream, aSet.Mark());
}

// Patches the int32 count reserved at aCountPosition and goes on behind the last record.
void PatchRecordCount(TStream& aStream, int64_t aCountPosition, int32_t aCount) {
    // The stream must stand behind the last record when this is called, as that position is
    // restored at the end. With the count at 100 and records up to 150, the position goes from 150
    // to 100, to 104 after the write, and back to 150.
    const int64_t end = aStream.Position();
    aStream.Seek(aCountPosition, TSeekOrigin::soBeginning);
    StreamWriteInteger(aStream, aCount);
    aStream.Seek(end, TSeekOrigin::soBeginning);
}

// The class of a universal set record: the cursive class, or the font's class of that name (made when
// the font has none).
TAnchorClass* ReadUniversalClass(TStream& aStream, TAnchorClassList& aClasses) {
    // The flag decides whether a name follows. Reading a name for a cursive record would consume
    // the side and the data behind it.
    if (StreamReadBoolean(aStream)) {
        return aClasses.EntryExitClass();
    }
    return aClasses.ForceClass(StreamReadUnicodeString(aStream));
}

// The font whose masters the universal forms name by design-space location. The store of a feature set
// made without a font has no masters to name.
TFontContainer& FontOfUniversalAnchors(const TGlyphAnchors& aAnchors) {
    // The instance forms do not come through here: they store no location, so they work without
    // asking for the font.
    TFontContainer* font = aAnchors.FontContainer();
    if (font == nullptr) {
        RaiseFontException(u"The universal form of glyph anchors needs a font; the anchor store has none");
    }
    return *font;
}

} // namespace

// Writes a count and then one record per container, keyed by glyph index. The glyph order at
// loading must therefore be the one at saving.
void TGlyphAnchors::WriteContainers(TStream& aStream, bool aPendingDeletionOnly) const {
    const int64_t countPosition = aStream.Position();
    // With the filter on, the number of records is known only after the loop, so a zero holds the
    // place until PatchRecordCount fills it in.
    StreamWriteInteger(aStream, 0);
    int32_t count = 0;
    for (const TAnchorContainer* container : *this) {
        if (aPendingDeletionOnly &&
            !container->Glyph()->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            continue;
        }
        StreamWriteInteger(aStream, container->Glyph()->GlyphIndex());
        container->AnchorSets()->SaveToProjectStream(aStream);
        ++count;
    }
    PatchRecordCount(aStream, countPosition, count);
}

// Adds to what the store holds: ForceByGlyph returns the set list of a glyph that already has one.
// A caller that wants a replacement clears first, as LoadFromStreamQM14 does.
void TGlyphAnchors::ReadContainers(TStream& aStream, const char16_t* aWhat) {
    const int32_t count = ReadAnchorRecordCount(aStream, kContainerRecordBytes, aWhat);
    for (int32_t i = 0; i < count; ++i) {
        TGlyphContainer* glyph = GlyphAt(StreamReadInteger(aStream));
        ForceByGlyph(glyph)->LoadFromStreamQM14(aStream, *this);
    }
}

void TGlyphAnchors::SaveToProjectStream(TStream& aStream) const {
    WriteContainers(aStream, false);
}

void TGlyphAnchors::LoadFromStreamQM14(TStream& aStream) {
    Clear();
    ReadContainers(aStream, u"glyph anchors");
}

// Picks glyphs by their gsDeletePending state, so it has to run while that state is set and before
// DeleteMarkedGlyphs drops their containers.
void TGlyphAnchors::SaveToUndoStream(TStream& aStream) const {
    WriteContainers(aStream, true);
}

// There is no Clear here, because the surviving glyphs keep their anchors. The deleted glyphs must
// be back at their old indices first, since each record finds its glyph by index.
void TGlyphAnchors::LoadFromUndoStream(TStream& aStream) {
    ReadContainers(aStream, u"glyph anchors of deleted glyphs");
}

// Writes one record per set rather than per glyph, so a glyph with three touched sets appears
// three times, each time with its own class id and side.
void TGlyphAnchors::SaveToUndoStreamMasters(TStream& aStream) const {
    const int64_t countPosition = aStream.Position();
    StreamWriteInteger(aStream, 0);
    int32_t count = 0;
    for (const TAnchorContainer* container : *this) {
        for (const TVarAnchorSet* set : *container->AnchorSets()) {
            // Sets without a master marked for deletion are left out, as deleting the masters
            // takes nothing from them.
            if (set->AnchorsLayers()->ContainsMasterMarkedForDeletion() == TDeleteRange::drNone) {
                continue;
            }
            StreamWriteInteger(aStream, container->Glyph()->GlyphIndex());
            StreamWriteInteger(aStream, set->AnchorClass()->Id());
            StreamWriteBoolean(aStream, set->Mark());
            set->AnchorsLayers()->SaveToProjectStream(aStream);
            ++count;
        }
    }
    PatchRecordCount(aStream, countPosition, count);
}

void TGlyphAnchors::LoadFromUndoStreamMasters(TStream& aStream) {
    const int32_t count =
        ReadAnchorRecordCount(aStream, kMasterSetRecordBytes, u"anchor sets of deleted masters");
    for (int32_t i = 0; i < count; ++i) {
        TGlyphContainer* glyph = GlyphAt(StreamReadInteger(aStream));
        TAnchorClass* anchorClass = AnchorClassById(StreamReadInteger(aStream));
        const bool mark = StreamReadBoolean(aStream);
        // The set is forced rather than looked up: DeleteMaster ends in CompactAll, which may have
        // dropped the glyph's whole container.
        ForceAnchorSet(glyph, anchorClass, mark)->AnchorsLayers()->LoadFromStreamQM14(aStream);
    }
}

void TGlyphAnchors::SaveToUniversalStream(TStream& aStream, const TGlyphContainer* aGlyph) const {
    const TAnchorContainer* container = ByGlyph(aGlyph);
    // A glyph without anchors is written as a plain zero count before the font is asked for, so
    // this case also works in a store without a font.
    if (container == nullptr) {
        StreamWriteInteger(aStream, 0);
        return;
    }
    const TVariationAxes* axes = FontOfUniversalAnchors(*this).VariationAxes();
    StreamWriteInteger(aStream, container->AnchorSets()->Count());
    for (const TVarAnchorSet* set : *container->AnchorSets()) {
        WriteUniversalClass(aStream, *set);
        StreamWriteInteger(aStream, set->AnchorsLayers()->Count());
        for (const TVarAnchorLayerPrimary* layer : *set->AnchorsLayers()) {
            // The design-space location stands in front of each layer as its key, because a master
            // pointer means nothing to the font that reads the stream.
            TDSLocation location;
            axes->SetLocation(location, *layer->fMaster);
            location.SaveToStream(aStream);
            layer->SaveToUniversalStream(aStream);
        }
    }
}

// Replaces the glyph's anchors on all masters. The old container goes before the count is read, so
// a stream with a zero count leaves the glyph without anchors.
void TGlyphAnchors::LoadFromUniversalStream(TStream& aStream, TGlyphContainer* aGlyph, double aScale) {
    DeleteByGlyph(aGlyph);
    const int32_t count = ReadAnchorRecordCount(aStream, kUniversalSetBytes, u"universal glyph anchors");
    TFontMasters* masters = FontOfUniversalAnchors(*this).FontMasters();
    for (int32_t i = 0; i < count; ++i) {
        TAnchorClass* anchorClass = ReadUniversalClass(aStream, *AnchorClasses());
        const bool mark = StreamReadBoolean(aStream);
        TVarAnchorSet* set = ForceAnchorSet(aGlyph, anchorClass, mark);
        const int32_t layerCount =
            ReadAnchorRecordCount(aStream, kUniversalLayerBytes, u"universal anchor layers");
        for (int32_t j = 0; j < layerCount; ++j) {
            TDSLocation location;
            location.LoadFromStream(aStream);
            TFontMaster* master = masters->ForceByLocation(location, true);
            set->AnchorsLayers()->ForceMaster(master, false)->LoadFromUniversalStream(aStream, aScale);
        }
    }
}

// Writes one layer per set, taken at aBaseLayer, with neither layer count nor location. Only
// LoadFromUniversalStreamInstance can read this form.
void TGlyphAnchors::SaveToUniversalStreamInstance(TStream& aStream, const TGlyphContainer* aGlyph,
                                                  TBaseLayer* aBaseLayer) const {
    const TAnchorContainer* container = ByGlyph(aGlyph);
    if (container == nullptr) {
        StreamWriteInteger(aStream, 0);
        return;
    }
    TBaseLayer* layer = aBaseLayer != nullptr ? aBaseLayer : MasterOrDefault(nullptr);
    StreamWriteInteger(aStream, container->AnchorSets()->Count());
    for (const TVarAnchorSet* set : *container->AnchorSets()) {
        WriteUniversalClass(aStream, *set);
        // The instance is a temporary that lives until the end of this statement, so the pointer
        // from Layer() must not be kept beyond it.
        set->AnchorsLayers()->InstanceNeededEx(layer)->Layer()->SaveToUniversalStream(aStream);
    }
}

// Replaces the anchors of one master, the default one when aBaseLayer is null, and leaves the
// glyph's other masters as they are.
void TGlyphAnchors::LoadFromUniversalStreamInstance(TStream& aStream, TGlyphContainer* aGlyph, double aScale,
                                                    TFontMaster* aBaseLayer) {
    TFontMaster* master = MasterOrDefault(aBaseLayer);
    if (TAnchorContainer* container = ByGlyph(aGlyph)) {
        // The old layer goes from all the glyph's sets before reading. Otherwise a class that the
        // stream does not name would keep its former anchors on this master.
        container->AnchorSets()->DeleteLayer(master);
    }
    const int32_t count = ReadAnchorRecordCount(aStream, kUniversalSetBytes, u"universal glyph anchors");
    for (int32_t i = 0; i < count; ++i) {
        TAnchorClass* anchorClass = ReadUniversalClass(aStream, *AnchorClasses());
        const bool mark = StreamReadBoolean(aStream);
        TVarAnchorSet* set = ForceAnchorSet(aGlyph, anchorClass, mark);
        set->AnchorsLayers()->ForceMaster(master, false)->LoadFromUniversalStream(aStream, aScale);
    }
}

} // namespace qm
