// The streams of glyph layers and of a glyph's layer list: the project (QM14) records, the undo record of
// the layers of masters about to be deleted, the universal (clipboard) records, and the outline-only
// records of the edit actions. All little-endian.
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_metrics.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <array>
#include <cstring>
#include <vector>

namespace qm {

namespace {

// The glyph block versions at which the project layer record changed: the metrics carry their
// expressions from version 6, the outline has its current form from version 9, the mask follows it from
// version 10.
constexpr int32_t kFirstLayerVersionWithExpressions = 6;
constexpr int32_t kFirstLayerVersionWithCurrentOutline = 9;
constexpr int32_t kFirstLayerVersionWithMask = 10;

// The offsets that head a universal layer block, from the block's first byte, in stream order.
struct TUniversalLayerBlockHeader {
    int32_t TagOffset = 0;
    int32_t OutlineOffset = 0;
    int32_t DecomposedOffset = 0;
    int32_t MaskOffset = 0;
    int32_t MetricsOffset = 0;
};
static_assert(sizeof(TUniversalLayerBlockHeader) == 20);
constexpr int32_t kUniversalLayerBlockHeaderBytes = sizeof(TUniversalLayerBlockHeader);

std::array<uint8_t, kUniversalLayerBlockHeaderBytes>
UniversalLayerBlockHeaderBytes(const TUniversalLayerBlockHeader& aHeader) {
    const int32_t fields[5] = {aHeader.TagOffset, aHeader.OutlineOffset, aHeader.DecomposedOffset,
                               aHeader.MaskOffset, aHeader.MetricsOffset};
    std::array<uint8_t, kUniversalLayerBlockHeaderBytes> bytes{};
    for (int i = 0; i < 5; ++i) {
        StoreLittleEndian(bytes.data() + 4 * i, static_cast<uint32_t>(fields[i]));
    }
    return bytes;
}

// The offset of what follows in the stream, from aStart; a block beyond the Integer range cannot be
// addressed.
int32_t OffsetFromStart(TStream& aStream, int64_t aStart) {
    const int64_t offset = aStream.Position() - aStart;
    if (offset > INT32_MAX) {
        RaiseFontExceptionFmt(u"A layer record of %d bytes is too long for its offsets", {offset});
    }
    return static_cast<int32_t>(offset);
}

// An offset of a record that starts at aStart must lie after the record's first aHeaderBytes and inside
// the stream.
void CheckLayerRecordOffset(TStream& aStream, int64_t aStart, int64_t aOffset, int64_t aHeaderBytes,
                            const char16_t* aField) {
    const int64_t bytesFromStart = aStream.Size() - aStart;
    if (aOffset < aHeaderBytes || aOffset >= bytesFromStart) {
        RaiseFontExceptionFmt(u"Invalid %s %d in a universal layer record (%d bytes from its start)",
                              {aField, aOffset, bytesFromStart});
    }
}

// The fewest bytes a project layer record of a glyph block version takes: the tag, the outline (a kind
// byte in the older forms; a count and an instruction length in the current one), the mask from version
// 10, the four metrics values and, from version 6, six empty expressions and six targets.
int64_t SmallestLayerRecordBytes(int32_t aVersion) {
    const int64_t tag = 2 + 4;
    const int64_t outline = aVersion >= kFirstLayerVersionWithCurrentOutline ? 4 + 4 : 1;
    const int64_t mask = aVersion >= kFirstLayerVersionWithMask ? 4 + 4 : 0;
    const int64_t metrics = 4 * 4 + (aVersion >= kFirstLayerVersionWithExpressions ? 6 * 4 + 6 : 0);
    return tag + outline + mask + metrics;
}

TFontMasters& MastersOfLayers(const TGlyphLayers& aLayers) {
    TGlyphContainer* glyph = aLayers.Glyph();
    TFontContainer* font = glyph != nullptr ? glyph->FontContainer() : nullptr;
    if (font == nullptr || font->FontMasters() == nullptr) {
        RaiseFontException(u"The layers of a glyph without a font cannot be read");
    }
    return *font->FontMasters();
}

// The master at that position of the font's master list (the list's index error for a bad one).
TFontMaster* MasterOfStoredIndex(const TGlyphLayers& aLayers, int32_t aMasterIndex) {
    return MastersOfLayers(aLayers).Items(aMasterIndex);
}

int32_t StoredMasterIndex(const TGlyphLayerMaster& aLayer) {
    return aLayer.fMaster != nullptr ? aLayer.fMaster->ItemIndex() : -1;
}

// The records an untagged layer and an empty mask write. A layer whose tag or mask has not been made
// yet (both are made on the first ask) writes these without making them, and a reader that meets them
// in a layer still without one makes none: a font of 65,535 glyphs would otherwise carry that many
// empty masks and tags after a save or a copy.
const std::vector<uint8_t>& UntaggedLayerTagRecord() {
    static const std::vector<uint8_t> record = [] {
        TMemoryStream out;
        TTagObject(nullptr).SaveToStream(out);
        return out.ToBytes();
    }();
    return record;
}

const std::vector<uint8_t>& EmptyMaskRecord() {
    static const std::vector<uint8_t> record = [] {
        TMemoryStream out;
        TOutlineData(nullptr).Outline()->PreciseSaveToStreamEx(out);
        return out.ToBytes();
    }();
    return record;
}

void WriteRecord(TStream& aStream, const std::vector<uint8_t>& aRecord) {
    aStream.WriteBuffer(aRecord.data(), static_cast<int64_t>(aRecord.size()));
}

// True, past it, when the stream goes on with exactly aRecord; else the stream stays where it was.
bool SkipRecord(TStream& aStream, const std::vector<uint8_t>& aRecord) {
    const auto size = static_cast<int64_t>(aRecord.size());
    if (aStream.Remaining() < size) {
        return false;
    }
    std::vector<uint8_t> next(aRecord.size());
    const int64_t start = aStream.Position();
    aStream.ReadBuffer(next.data(), size);
    if (next == aRecord) {
        return true;
    }
    aStream.SetPosition(start);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TBaseGlyphLayer

void TBaseGlyphLayer::SaveOutlineToStream(TStream& aStream) {
    Outline()->PreciseSaveToStreamEx(aStream);
}

void TBaseGlyphLayer::LoadOutlineFromStream(TStream& aStream, int32_t aVersion) {
    Outline()->PreciseLoadFromStreamEx(aStream, aVersion);
    ClearOwnSelection();
}

void TBaseGlyphLayer::SaveToUniversalStream(TStream& aStream) {
    TagObject()->SaveToUniversalStream(aStream);
    fMain->SaveToUniversalStream(aStream);
    Metrics()->SaveToUniversalStream(aStream);
}

// ---------------------------------------------------------------------------------------------------
// TGlyphLayerNew

void TGlyphLayerNew::SaveToStreamQM14(TStream& aStream) {
    if (fTagObject != nullptr) {
        fTagObject->SaveToStream(aStream);
    } else {
        WriteRecord(aStream, UntaggedLayerTagRecord());
    }
    Outline()->PreciseSaveToStreamEx(aStream);
    if (fMask != nullptr) {
        fMask->Outline()->PreciseSaveToStreamEx(aStream);
    } else {
        WriteRecord(aStream, EmptyMaskRecord());
    }
    Metrics()->SaveToStreamQM14(aStream);
}

void TGlyphLayerNew::LoadFromStreamQM14(TStream& aStream, int32_t aVersion) {
    if (fTagObject != nullptr || !SkipRecord(aStream, UntaggedLayerTagRecord())) {
        TagObject()->LoadFromStream(aStream);
    }
    LoadOutlineFromStream(aStream, aVersion);
    if (aVersion >= kFirstLayerVersionWithMask) {
        // The empty mask is only told apart in the current outline form.
        if (fMask != nullptr || aVersion < TGlyphLayers::kLayerRecordVersion ||
            !SkipRecord(aStream, EmptyMaskRecord())) {
            Mask()->PreciseLoadFromStreamEx(aStream, aVersion);
        }
    } else if (fMask != nullptr) {
        fMask->Outline()->Clear();
    }
    Metrics()->LoadFromStreamQM14(aStream, aVersion);
}

void TGlyphLayerNew::AssignQM14(TGlyphLayerNew& aSource, TMemoryStream& aScratch) {
    auto streamed = [&aScratch](auto&& aSave) -> TMemoryStream& {
        aScratch.SetSize(0);
        aSave(aScratch);
        aScratch.SetPosition(0);
        return aScratch;
    };
    if (aSource.fTagObject != nullptr) {
        TMemoryStream& tag = streamed([&](TStream& aStream) { aSource.fTagObject->SaveToStream(aStream); });
        if (fTagObject != nullptr || !SkipRecord(tag, UntaggedLayerTagRecord())) {
            TagObject()->LoadFromStream(tag);
        }
    }
    if (Outline()->AssignProjectRecord(*aSource.Outline())) {
        ClearOwnSelection();
    } else {
        LoadOutlineFromStream(
            streamed([&](TStream& aStream) { aSource.Outline()->PreciseSaveToStreamEx(aStream); }),
            TGlyphLayers::kLayerRecordVersion);
    }
    // The reader makes no mask for the record of an empty one.
    if (aSource.fMask != nullptr) {
        TOutlineBase& mask = *aSource.fMask->Outline();
        if (fMask != nullptr || mask.Elements().Count() > 0 || mask.InstructionStream().Size() > 0) {
            if (!Mask()->AssignProjectRecord(mask)) {
                Mask()->PreciseLoadFromStreamEx(
                    streamed([&](TStream& aStream) { mask.PreciseSaveToStreamEx(aStream); }),
                    TGlyphLayers::kLayerRecordVersion);
            }
        }
    }
    Metrics()->AssignQM14(*aSource.Metrics());
}

void TGlyphLayerNew::SaveToUniversalStream(TStream& aStream) {
    const int64_t start = aStream.Position();
    TUniversalLayerBlockHeader header;
    aStream.WriteBuffer(UniversalLayerBlockHeaderBytes(header).data(), kUniversalLayerBlockHeaderBytes);
    header.TagOffset = OffsetFromStart(aStream, start);
    TagObject()->SaveToUniversalStream(aStream);
    header.OutlineOffset = OffsetFromStart(aStream, start);
    fMain->SaveToUniversalStream(aStream);
    if (Outline()->HasComposites()) {
        header.DecomposedOffset = OffsetFromStart(aStream, start);
        // A receiving font without the member glyphs still gets the drawing.
        TOutlineBase decomposed(this);
        decomposed.CopyFromEx(*Outline());
        decomposed.Decompose();
        decomposed.SaveToUniversalStream(aStream);
    } else {
        header.DecomposedOffset = header.OutlineOffset;
    }
    header.MaskOffset = OffsetFromStart(aStream, start);
    MaskData().SaveToUniversalStream(aStream);
    header.MetricsOffset = OffsetFromStart(aStream, start);
    Metrics()->SaveToUniversalStream(aStream);
    WriteBufferAt(aStream, UniversalLayerBlockHeaderBytes(header).data(), kUniversalLayerBlockHeaderBytes,
                  start);
}

void TGlyphLayerNew::LoadFromUniversalStream(TStream& aStream, bool aSameFont, double aScale,
                                             TGlyphPropertyFlags aGlyphPropertyFlags,
                                             TMetricsPropertyFlags aMetricsPropertyFlags) {
    using enum TGlyphPropertyFlag;
    const int64_t start = aStream.Position();
    RequireRemainingDetailed(aStream, kUniversalLayerBlockHeaderBytes, u"layer block offsets");
    TUniversalLayerBlockHeader header;
    header.TagOffset = StreamReadInteger(aStream);
    header.OutlineOffset = StreamReadInteger(aStream);
    header.DecomposedOffset = StreamReadInteger(aStream);
    header.MaskOffset = StreamReadInteger(aStream);
    header.MetricsOffset = StreamReadInteger(aStream);
    const int64_t headerBytes = kUniversalLayerBlockHeaderBytes;
    CheckLayerRecordOffset(aStream, start, header.TagOffset, headerBytes, u"tag offset");
    CheckLayerRecordOffset(aStream, start, header.OutlineOffset, headerBytes, u"outline offset");
    CheckLayerRecordOffset(aStream, start, header.DecomposedOffset, headerBytes,
                           u"decomposed outline offset");
    // A mask offset of 0 or less marks a block without a mask.
    if (header.MaskOffset > 0) {
        CheckLayerRecordOffset(aStream, start, header.MaskOffset, headerBytes, u"mask offset");
    }
    CheckLayerRecordOffset(aStream, start, header.MetricsOffset, headerBytes, u"metrics offset");

    if (aGlyphPropertyFlags.Contains(gpNoteTagExport)) {
        aStream.SetPosition(start + header.TagOffset);
        TagObject()->LoadFromUniversalStream(aStream);
    }
    if (aGlyphPropertyFlags.Contains(gpOutline)) {
        const int32_t offset = aGlyphPropertyFlags.Contains(gpOutlineDecomposed) ? header.DecomposedOffset
                                                                                 : header.OutlineOffset;
        aStream.SetPosition(start + offset);
        fMain->LoadFromUniversalStream(aStream, aSameFont, aScale);
        ClearOwnSelection();
    }
    if (aGlyphPropertyFlags.Contains(gpMask) && header.MaskOffset > 0) {
        aStream.SetPosition(start + header.MaskOffset);
        MaskData().LoadFromUniversalStream(aStream, aSameFont, aScale);
    }
    aStream.SetPosition(start + header.MetricsOffset);
    Metrics()->LoadFromUniversalStream(aStream, aScale, aGlyphPropertyFlags, aMetricsPropertyFlags);
}

void TGlyphLayerNew::SaveMaskToStream(TStream& aStream) {
    Mask()->PreciseSaveToStreamEx(aStream);
}

void TGlyphLayerNew::LoadMaskFromStream(TStream& aStream) {
    // Any generation above the older forms reads the current one; the edit actions' records give 20.
    constexpr int32_t kMaskRecordVersion = 20;
    Mask()->PreciseLoadFromStreamEx(aStream, kMaskRecordVersion);
}

// ---------------------------------------------------------------------------------------------------
// TGlyphLayers

void TGlyphLayers::SaveToStreamQM14(TStream& aStream) {
    StreamWriteInteger(aStream, Count());
    for (TGlyphLayerMaster* layer : *this) {
        StreamWriteInteger(aStream, StoredMasterIndex(*layer));
        layer->SaveToStreamQM14(aStream);
    }
}

void TGlyphLayers::LoadGlyphFromStreamQM14(TStream& aStream, int32_t aVersion) {
    InvalidateInstance();
    Clear();
    const int32_t count = StreamReadInteger(aStream);
    if (count > 0) {
        RequireRemainingDetailed(aStream, int64_t{count} * (4 + SmallestLayerRecordBytes(aVersion)),
                                 u"layer count");
    }
    for (int32_t i = 0; i < count; ++i) {
        TFontMaster* master = MasterOfStoredIndex(*this, StreamReadInteger(aStream));
        AddMaster(master)->LoadFromStreamQM14(aStream, aVersion);
    }
    InvalidateCompatibility();
    InvalidateInstance();
}

void TGlyphLayers::AssignQM14(TGlyphLayers& aSource, TMemoryStream& aScratch) {
    InvalidateInstance();
    Clear();
    for (TGlyphLayerMaster* layer : aSource) {
        TFontMaster* master = MasterOfStoredIndex(*this, StoredMasterIndex(*layer));
        AddMaster(master)->AssignQM14(*layer, aScratch);
    }
    InvalidateCompatibility();
    InvalidateInstance();
}

void TGlyphLayers::SaveToUndoStreamMasters(TStream& aStream) {
    const int64_t countPosition = aStream.Position();
    StreamWriteInteger(aStream, 0);
    int32_t count = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        TGlyphLayerMaster* layer = Items(i);
        if (layer->fMaster == nullptr || !layer->fMaster->MarkedForDeletion()) {
            continue;
        }
        StreamWriteInteger(aStream, i);
        StreamWriteInteger(aStream, StoredMasterIndex(*layer));
        layer->SaveToStreamQM14(aStream);
        ++count;
    }
    uint8_t countBytes[4];
    StoreLittleEndian(countBytes, static_cast<uint32_t>(count));
    WriteBufferAt(aStream, countBytes, 4, countPosition);
}

void TGlyphLayers::LoadFromUndoStreamMasters(TStream& aStream) {
    const int32_t count = StreamReadInteger(aStream);
    if (count > 0) {
        RequireRemainingDetailed(aStream,
                                 int64_t{count} * (4 + 4 + SmallestLayerRecordBytes(kLayerRecordVersion)),
                                 u"layer count");
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t position = StreamReadInteger(aStream);
        TFontMaster* master = MasterOfStoredIndex(*this, StreamReadInteger(aStream));
        auto layer = std::make_unique<TGlyphLayerMaster>(this, master);
        layer->LoadFromStreamQM14(aStream, kLayerRecordVersion);
        if (position < 0 || position > Count()) {
            RaiseListIndexError(position, Count() + 1);
        }
        Insert(position, layer.release());
    }
}

void TGlyphLayers::SaveToUniversalStream(TStream& aStream) {
    const int64_t start = aStream.Position();
    const int32_t count = Count();
    // The count, then an offset per layer. Through uint32_t the size is seen to hold the count itself:
    // a list's count is never negative.
    std::vector<uint8_t> table(4 * (static_cast<size_t>(static_cast<uint32_t>(count)) + 1));
    StoreLittleEndian(table.data(), static_cast<uint32_t>(count));
    aStream.WriteBuffer(table.data(), static_cast<int64_t>(table.size()));
    TFontContainer* font = fGlyph != nullptr ? fGlyph->FontContainer() : nullptr;
    TVariationAxes* axes = font != nullptr ? font->VariationAxes() : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        TGlyphLayerMaster* layer = Items(i);
        StoreLittleEndian(table.data() + 4 * (i + 1), static_cast<uint32_t>(OffsetFromStart(aStream, start)));
        TDSLocation location;
        if (axes != nullptr && layer->BaseLayer() != nullptr) {
            axes->SetLocation(location, *layer->BaseLayer());
        } else if (layer->BaseLayer() != nullptr) {
            location.SetName(layer->BaseLayer()->Name());
        }
        location.SaveToStream(aStream);
        layer->SaveToUniversalStream(aStream);
    }
    WriteBufferAt(aStream, table.data(), static_cast<int64_t>(table.size()), start);
}

void TGlyphLayers::LoadFromUniversalStream(TStream& aStream, bool aSameFont, double aScale,
                                           TGlyphPropertyFlags aGlyphPropertyFlags,
                                           TMetricsPropertyFlags aMetricsPropertyFlags) {
    const int64_t start = aStream.Position();
    const int32_t count = StreamReadInteger(aStream);
    if (count < 0) {
        RaiseFontExceptionFmt(u"Invalid layer count %d in a universal layer record", {count});
    }
    RequireRemainingDetailed(aStream, int64_t{count} * 4, u"layer offsets");
    std::vector<int32_t> offsets(static_cast<size_t>(count));
    for (int32_t& offset : offsets) {
        offset = StreamReadInteger(aStream);
    }
    const int64_t tableBytes = 4 * (int64_t{count} + 1);
    for (int32_t offset : offsets) {
        CheckLayerRecordOffset(aStream, start, offset, tableBytes, u"layer offset");
    }
    TFontMasters& masters = MastersOfLayers(*this);
    const bool pasteOutlines = aGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpOutline);
    // lsCustom marks the layers pasted here; a mark left by an earlier walk must not keep a layer.
    for (TGlyphLayerMaster* layer : *this) {
        layer->DoStateChange({}, {TLayerState::lsCustom});
    }
    for (int32_t offset : offsets) {
        aStream.SetPosition(start + offset);
        TDSLocation location;
        location.LoadFromStream(aStream);
        TFontMaster* master = masters.ForceByLocation(location, true);
        TGlyphLayerMaster* layer = pasteOutlines ? ForceMaster(master, false) : FindByMaster(master);
        if (layer == nullptr) {
            continue;
        }
        layer->DoStateChange({TLayerState::lsCustom}, {});
        layer->LoadFromUniversalStream(aStream, aSameFont, aScale, aGlyphPropertyFlags,
                                       aMetricsPropertyFlags);
    }
    if (pasteOutlines) {
        for (int32_t i = Count() - 1; i >= 0; --i) {
            if (!Items(i)->fStates.Contains(TLayerState::lsCustom)) {
                Delete(i);
            }
        }
        // The interpolator and the cached issues may refer to the deleted layers.
        InvalidateInstance();
        InvalidateCompatibility();
    }
}

void TGlyphLayers::OutlinesSaveToStream(TStream& aStream) {
    for (TGlyphLayerMaster* layer : *this) {
        layer->SaveOutlineToStream(aStream);
    }
}

void TGlyphLayers::OutlinesLoadFromStream(TStream& aStream) {
    for (TGlyphLayerMaster* layer : *this) {
        layer->LoadOutlineFromStream(aStream, kLayerRecordVersion);
    }
}

} // namespace qm
