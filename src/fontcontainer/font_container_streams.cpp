// The font's part of a project file (the FONT block): a header of block offsets, then the blocks of
// every part of the font, each written by the class that owns it; the glyph and character blocks, which
// the font writes itself; the reader of the variation sequences; and the readers of the older
// generation's outline and property blocks.
//
// The readers check every offset and count against the bytes there before they use it. Each block of
// the FONT stream is read from a copy of its bytes, which end where the next block (by offset) begins,
// and each glyph record from a copy of its slot in the glyph block, so no reader can read into its
// neighbour; what does not fit ends in a FontException naming the block or the glyph.
#include "fontcontainer/font_container.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qm {

namespace {

// The header of the FONT stream; offsets count from the stream's first byte. Streams before version 19
// end the header before the variable-font slot.
struct TFontProjectHeader {
    int32_t Version = 0;
    uint32_t FontId = 0;
    uint8_t IsSymbol = 0;
    uint8_t IncludesVertical = 0;
    uint8_t Reserved1 = 0;
    uint8_t Reserved2 = 0;
    int32_t Axes = 0;
    int32_t Masters = 0;
    int32_t Instances = 0;
    int32_t StyleAttributes = 0;
    int32_t GlobalMetrics = 0;
    int32_t FontNames = 0;
    int32_t Palettes = 0;
    int32_t Tags = 0;
    int32_t Glyphs = 0;
    int32_t Characters = 0;
    int32_t FeatureSet = 0;
    int32_t VariationSequences = 0;
    int32_t Gasp = 0;
    int32_t UnknownTables = 0;
    int32_t HintingTables = 0;
    int32_t Note = 0;
    int32_t VariableFonts = 0;
};
static_assert(sizeof(TFontProjectHeader) == 80);
static_assert(offsetof(TFontProjectHeader, Axes) == 12);
static_assert(offsetof(TFontProjectHeader, Glyphs) == 44);
static_assert(offsetof(TFontProjectHeader, VariableFonts) == 76);

// The block offsets in header order, with the names the read errors give them.
struct TFontProjectBlock {
    int32_t TFontProjectHeader::*Offset;
    const char16_t* Name;
    // Offset 0 means the block is absent.
    bool Optional;
};
constexpr TFontProjectBlock kFontProjectBlocks[] = {
    {&TFontProjectHeader::Axes, u"axes", false},
    {&TFontProjectHeader::Masters, u"masters", false},
    {&TFontProjectHeader::Instances, u"named instances", false},
    {&TFontProjectHeader::StyleAttributes, u"style attributes", false},
    {&TFontProjectHeader::GlobalMetrics, u"global metrics", false},
    {&TFontProjectHeader::FontNames, u"font names", true},
    {&TFontProjectHeader::Palettes, u"palettes", false},
    {&TFontProjectHeader::Tags, u"tags", false},
    {&TFontProjectHeader::Glyphs, u"glyphs", false},
    {&TFontProjectHeader::Characters, u"characters", false},
    {&TFontProjectHeader::FeatureSet, u"layout", false},
    {&TFontProjectHeader::VariationSequences, u"variation sequences", false},
    {&TFontProjectHeader::Gasp, u"gasp", false},
    {&TFontProjectHeader::UnknownTables, u"unknown tables", false},
    {&TFontProjectHeader::HintingTables, u"hinting tables", false},
    {&TFontProjectHeader::Note, u"note", true},
    {&TFontProjectHeader::VariableFonts, u"variable fonts", true},
};
constexpr int32_t kFontProjectBlockCount = 17;
static_assert(std::size(kFontProjectBlocks) == kFontProjectBlockCount);

constexpr int32_t kFontProjectFirstVersionWithVariableFonts = 19;
constexpr int64_t kFontProjectHeaderSizeBefore19 = offsetof(TFontProjectHeader, VariableFonts);

// Glyph block: version, glyph count, then the end-offset list (its own count, then the offsets).
constexpr int64_t kGlyphBlockHeadSize = 12;
constexpr int32_t kGlyphBlockFirstVersionWithColorByIndex = 8;
// Characters: code point and glyph index; variation sequences: base, selector and glyph index.
constexpr int64_t kCharacterEntrySize = 8;
constexpr int64_t kVariationSequenceEntrySize = 12;
// The least a property record of the older generation takes: an empty name and the tag.
constexpr int64_t kPropertyRecordQM13MinSize = 6;

void WriteZeroBytes(TStream& aStream, int64_t aCount) {
    const std::vector<uint8_t> zeros(static_cast<size_t>(aCount), 0);
    aStream.WriteBuffer(zeros.data(), aCount);
}

int32_t BlockOffset(int64_t aStart, int64_t aPosition, const char16_t* aWhat) {
    const int64_t offset = aPosition - aStart;
    if (offset > INT32_MAX) {
        RaiseFontExceptionFmt(u"The %s block lies more than 2 GiB into the font stream", {aWhat});
    }
    return static_cast<int32_t>(offset);
}

// Replaces aCopy by the aLength bytes of aStream at aPosition, positioned at 0.
void CopyBytes(TStream& aStream, int64_t aPosition, int64_t aLength, TMemoryStream& aCopy) {
    aCopy.SetSize(aLength);
    aStream.SetPosition(aPosition);
    if (aLength > 0) {
        aStream.ReadBuffer(aCopy.Memory(), aLength);
    }
    aCopy.SetPosition(0);
}

// aCount entries of aEntrySize bytes fit the bytes left.
void CheckEntryCount(TStream& aStream, int64_t aCount, int64_t aEntrySize, const char16_t* aBlock) {
    const int64_t left = aStream.Remaining();
    if (aCount < 0 || aCount > left / aEntrySize) {
        RaiseFontExceptionFmt(u"The %s block states %d entries, but only %d bytes are left",
                              {aBlock, aCount, left});
    }
}

// The end offsets of a glyph list after its head: aCount offsets, each past the one before (the first
// past aListEnd), the last within aBlockLength.
void CheckEndOffsets(const std::vector<int32_t>& aOffsets, int64_t aListEnd, int64_t aBlockLength,
                     const char16_t* aBlock) {
    int64_t previous = aListEnd;
    for (size_t i = 0; i < aOffsets.size(); ++i) {
        const int64_t offset = aOffsets[i];
        if (offset <= previous || offset > aBlockLength) {
            RaiseFontExceptionFmt(
                u"The %s block: the end offset %d of glyph %d does not lie after %d and within "
                u"the block of %d bytes",
                {aBlock, offset, static_cast<int64_t>(i), previous, aBlockLength});
        }
        previous = offset;
    }
}

} // namespace

// ---- FONT stream

void TFontContainer::SaveToProjectStreamEx(TStream& aStream) {
    UpdateIndexes();
    const int64_t start = aStream.Position();
    WriteZeroBytes(aStream, sizeof(TFontProjectHeader));
    TFontProjectHeader header;
    header.Version = kFontProjectStreamVersion;
    header.FontId = fFontId;
    header.IsSymbol = fIsSymbol ? 1 : 0;
    header.IncludesVertical = fIncludesVertical ? 1 : 0;
    auto mark = [&](int32_t& aOffset, const char16_t* aWhat) {
        aOffset = BlockOffset(start, aStream.Position(), aWhat);
    };
    mark(header.Axes, u"axes");
    fVariationAxes->SaveToProjectStream(aStream);
    mark(header.Masters, u"masters");
    fFontMasters->SaveToProjectStream(aStream);
    mark(header.Instances, u"named instances");
    fVarInstances->SaveToProjectStream(aStream);
    mark(header.StyleAttributes, u"style attributes");
    fStyleAttributes->SaveToProjectStream(aStream);
    mark(header.GlobalMetrics, u"global metrics");
    fGlobalMetrics->SaveToStream(aStream);
    mark(header.Palettes, u"palettes");
    fPalettes->SaveToStream(aStream);
    mark(header.Tags, u"tags");
    fTags->SaveToStream(aStream);
    mark(header.Glyphs, u"glyphs");
    SaveGlyphOutlinesToProjectStream(aStream);
    mark(header.Characters, u"characters");
    SaveCharactersToStream(aStream);
    mark(header.FeatureSet, u"layout");
    fFeatureSet->SaveToProjectStreamEx(aStream);
    mark(header.VariationSequences, u"variation sequences");
    fUniVarSequences->SaveToStream(aStream);
    mark(header.Gasp, u"gasp");
    fGaspRanges->SaveToStream(aStream);
    mark(header.UnknownTables, u"unknown tables");
    fUnknownTables->SaveToStream(aStream);
    mark(header.HintingTables, u"hinting tables");
    fHintingTables->SaveToStream(aStream);
    if (fVariableFonts->Count() > 0) {
        mark(header.VariableFonts, u"variable fonts");
        fVariableFonts->SaveToStream(aStream);
    }
    const int64_t end = aStream.Position();

    aStream.SetPosition(start);
    StreamWriteInteger(aStream, header.Version);
    StreamWriteLongWord(aStream, header.FontId);
    const uint8_t flags[4] = {header.IsSymbol, header.IncludesVertical, header.Reserved1, header.Reserved2};
    aStream.WriteBuffer(flags, 4);
    for (const TFontProjectBlock& block : kFontProjectBlocks) {
        StreamWriteInteger(aStream, header.*block.Offset);
    }
    aStream.SetPosition(end);
}

void TFontContainer::LoadFromProjectStreamEx(TStream& aStream) {
    const int64_t start = aStream.Position();
    const int64_t length = aStream.Size() - start;
    if (length < kFontProjectHeaderSizeBefore19) {
        RaiseFontExceptionFmt(u"The font stream of %d bytes is shorter than its header", {length});
    }
    TFontProjectHeader header;
    header.Version = StreamReadInteger(aStream);
    header.FontId = StreamReadLongWord(aStream);
    uint8_t flags[4];
    aStream.ReadBuffer(flags, 4);
    if (header.Version < 1 || header.Version > kFontProjectStreamVersion) {
        RaiseFontExceptionFmt(u"Unsupported font stream version %d", {header.Version});
    }
    const bool hasVariableFonts = header.Version >= kFontProjectFirstVersionWithVariableFonts;
    const int64_t headerSize = hasVariableFonts ? sizeof(TFontProjectHeader) : kFontProjectHeaderSizeBefore19;
    if (length < headerSize) {
        RaiseFontExceptionFmt(u"The font stream of %d bytes is shorter than its header", {length});
    }
    for (const TFontProjectBlock& block : kFontProjectBlocks) {
        if (block.Offset != &TFontProjectHeader::VariableFonts || hasVariableFonts) {
            header.*block.Offset = StreamReadInteger(aStream);
        }
    }
    std::vector<int64_t> offsets;
    for (const TFontProjectBlock& block : kFontProjectBlocks) {
        const int32_t offset = header.*block.Offset;
        if (block.Optional && offset == 0) {
            continue;
        }
        if (offset < headerSize || offset > length) {
            RaiseFontExceptionFmt(u"The offset %d of the %s block lies outside the font stream of %d bytes",
                                  {offset, block.Name, length});
        }
        offsets.push_back(offset);
    }
    std::sort(offsets.begin(), offsets.end());

    fFontId = header.FontId;
    fIsSymbol = flags[0] != 0;
    fIncludesVertical = flags[1] != 0;

    // Each block from a copy of its bytes: up to the next block by offset, or the stream's end.
    TMemoryStream block;
    auto open = [&](int32_t aOffset) -> TMemoryStream& {
        const auto next = std::upper_bound(offsets.begin(), offsets.end(), static_cast<int64_t>(aOffset));
        const int64_t end = next != offsets.end() ? *next : length;
        CopyBytes(aStream, start + aOffset, end - aOffset, block);
        return block;
    };
    fVariationAxes->LoadFromProjectStream(open(header.Axes));
    fFontMasters->LoadFromProjectStream(open(header.Masters));
    fVarInstances->LoadFromProjectStream(open(header.Instances));
    fStyleAttributes->LoadFromProjectStream(open(header.StyleAttributes));
    fGlobalMetrics->LoadFromStream(open(header.GlobalMetrics), header.Version);
    fPalettes->LoadFromStream(open(header.Palettes), header.Version);
    if (fPalettes->Count() > 0) {
        ResetPaletteSelection();
    }
    fTags->LoadFromStream(open(header.Tags));
    LoadGlyphOutlinesFromStreamQM14(open(header.Glyphs));
    LoadChararactersFromStream(open(header.Characters));
    fFeatureSet->LoadFromProjectStreamEx(open(header.FeatureSet));
    LoadUVSFromStream(open(header.VariationSequences));
    fGaspRanges->LoadFromStream(open(header.Gasp));
    fUnknownTables->LoadFromStream(open(header.UnknownTables));
    fHintingTables->LoadFromStream(open(header.HintingTables));
    if (header.Note > 0) {
        const std::u16string note = StreamReadUnicodeString(open(header.Note));
        TFontMaster* master = fFontMasters->DefaultMaster();
        if (master == nullptr) {
            RaiseFontException(u"The font note cannot be kept: the font stream has no default master");
        }
        master->SetNote(note);
    }
    if (header.VariableFonts > 0) {
        fVariableFonts->LoadFromStream(open(header.VariableFonts));
    }
    if (header.FontNames > 0) {
        LoadFontNamesFromStream(open(header.FontNames));
    }
    aStream.SetPosition(start + length);

    // The font is shown at its default master, and one named instance stands selected.
    TFontMaster* defaultMaster = fFontMasters->DefaultMaster();
    if (defaultMaster != nullptr) {
        fLayerInstance->SetLayer(defaultMaster);
        defaultMaster->SetSelected(true);
    }
    if (fVarInstances->Count() > 0) {
        fVarInstances->ClearSelection();
        TVarInstance* instance = nullptr;
        if (defaultMaster == nullptr || defaultMaster->Coordinates() == nullptr ||
            !fVarInstances->FindByCoordinates(*defaultMaster->Coordinates(), instance)) {
            instance = fVarInstances->Items(0);
        }
        instance->fSelected = true;
    }
}

// ---- glyph block

void TFontContainer::SaveGlyphOutlinesToProjectStream(TStream& aStream) {
    UpdateIndexes();
    const int64_t blockStart = aStream.Position();
    const int32_t count = Count();
    StreamWriteInteger(aStream, kGlyphBlockVersion);
    StreamWriteInteger(aStream, count);
    const int64_t listStart = aStream.Position();
    WriteZeroBytes(aStream, 4 + 4 * static_cast<int64_t>(count));
    std::vector<uint8_t> list(4 + 4 * static_cast<size_t>(count));
    StoreLittleEndian(list.data(), static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        DoProgress(u"Processing glyph outlines", RoundToInt(static_cast<double>(i) / count * 100));
        Items(i)->SaveGlyphToStreamQM14(aStream);
        WriteAlignmentPadding(aStream, 4);
        const int32_t end = BlockOffset(blockStart, aStream.Position(), u"glyph");
        StoreLittleEndian(list.data() + 4 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(end));
    }
    const int64_t end = aStream.Position();
    aStream.SetPosition(listStart);
    aStream.WriteBuffer(list.data(), static_cast<int64_t>(list.size()));
    aStream.SetPosition(end);
}

void TFontContainer::LoadGlyphOutlinesFromStreamQM14(TStream& aStream) {
    static constexpr char16_t kBlock[] = u"glyph";
    const int64_t blockStart = aStream.Position();
    const int64_t blockLength = aStream.Size() - blockStart;
    const int32_t version = StreamReadInteger(aStream);
    if (version < 1 || version > kGlyphBlockVersion) {
        RaiseFontExceptionFmt(u"Unsupported glyph block version %d", {version});
    }
    const int32_t count = StreamReadInteger(aStream);
    const int32_t listCount = StreamReadInteger(aStream);
    if (listCount != count) {
        RaiseFontExceptionFmt(u"The glyph block states %d glyphs but %d end offsets", {count, listCount});
    }
    CheckEntryCount(aStream, count, 4, kBlock);
    std::vector<int32_t> ends(static_cast<size_t>(count));
    for (int32_t& end : ends) {
        end = StreamReadInteger(aStream);
    }
    const int64_t listEnd = kGlyphBlockHeadSize + 4 * static_cast<int64_t>(count);
    CheckEndOffsets(ends, listEnd, blockLength, kBlock);

    RunInsideUpdate(false, [&] {
        SetGlyphCount(count);
        // Records before version 8 name the glyphs of their colour layers, and a name resolves only
        // once its glyph has read its record: those records are read a second time, when every glyph
        // has its name, so that no layer naming a later glyph is lost.
        const int32_t passes = version < kGlyphBlockFirstVersionWithColorByIndex ? 2 : 1;
        TMemoryStream record;
        for (int32_t pass = 0; pass < passes; ++pass) {
            int64_t slotStart = listEnd;
            for (int32_t i = 0; i < count; ++i) {
                CopyBytes(aStream, blockStart + slotStart, ends[i] - slotStart, record);
                Items(i)->LoadGlyphFromStreamQM14(record, version);
                slotStart = ends[i];
            }
        }
        InitCompositeConnections();
    });
    aStream.SetPosition(blockStart + (count > 0 ? ends.back() : listEnd));
}

// ---- characters and variation sequences

void TFontContainer::SaveCharactersToStream(TStream& aStream) {
    UpdateIndexes();
    const int32_t count = fCharacters->Count();
    std::vector<uint8_t> bytes(4 + kCharacterEntrySize * static_cast<size_t>(count));
    StoreBigEndian(bytes.data(), static_cast<uint32_t>(count));
    uint8_t* p = bytes.data() + 4;
    for (int32_t i = 0; i < count; ++i) {
        const TCharacterContainer* entry = fCharacters->Items(i);
        StoreBigEndian(p, static_cast<uint32_t>(entry->Codepoint()));
        StoreBigEndian(p + 4, static_cast<uint32_t>(entry->Glyph()->GlyphIndex()));
        p += kCharacterEntrySize;
    }
    aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TFontContainer::LoadChararactersFromStream(TStream& aStream) {
    fCharacters->Clear();
    const int32_t count = ReadInt32BE(aStream);
    CheckEntryCount(aStream, count, kCharacterEntrySize, u"characters");
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * kCharacterEntrySize);
    aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    std::vector<std::pair<int32_t, int32_t>> entries;
    entries.reserve(static_cast<size_t>(count));
    bool ascending = true;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + kCharacterEntrySize * static_cast<size_t>(i);
        const auto codepoint = LoadBigEndian<int32_t>(p);
        const auto glyphIndex = LoadBigEndian<int32_t>(p + 4);
        // An entry the character map cannot hold (no such glyph, a detached code point) is skipped.
        if (codepoint >= 0 && ValidGlyphId(glyphIndex)) {
            ascending = ascending && (entries.empty() || entries.back().first < codepoint);
            entries.emplace_back(codepoint, glyphIndex);
        }
    }
    // The list puts an added code point before an equal one, so entries out of order or sharing a code
    // point would come back in another order than they were saved in. They are appended as they come
    // instead, and the list sorts itself at its next search.
    if (!ascending) {
        fCharacters->MarkUnsorted();
    }
    for (const auto& [codepoint, glyphIndex] : entries) {
        AddCharacter(codepoint, glyphIndex);
    }
}

void TFontContainer::LoadUVSFromStream(TStream& aStream) {
    fUniVarSequences->Clear();
    const uint32_t count = StreamReadULongBigEndian(aStream);
    CheckEntryCount(aStream, count, kVariationSequenceEntrySize, u"variation sequences");
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * kVariationSequenceEntrySize);
    aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + kVariationSequenceEntrySize * i;
        const auto glyphIndex = LoadBigEndian<uint32_t>(p + 8);
        if (glyphIndex < static_cast<uint32_t>(Count())) {
            fUniVarSequences->AddSequence(LoadBigEndian<int32_t>(p), LoadBigEndian<int32_t>(p + 4),
                                          Items(static_cast<int32_t>(glyphIndex)));
        }
    }
}

// ---- older project generation

void TFontContainer::LoadGlyphOutlinesFromStreamQM13(TStream& aStream, bool aUpdate) {
    static constexpr char16_t kBlock[] = u"outline";
    const int64_t blockStart = aStream.Position();
    const int64_t blockLength = aStream.Size() - blockStart;
    const uint32_t version = StreamReadULongBigEndian(aStream);
    const int32_t count = ReadInt32BE(aStream);
    CheckEntryCount(aStream, count, 4, kBlock);
    if (count > Count()) {
        RaiseFontExceptionFmt(u"The outline block lists %d glyphs, but the font has %d", {count, Count()});
    }
    std::vector<int32_t> ends(static_cast<size_t>(count));
    for (int32_t& end : ends) {
        end = ReadInt32BE(aStream);
    }
    const int64_t listEnd = 8 + 4 * static_cast<int64_t>(count);
    CheckEndOffsets(ends, listEnd, blockLength, kBlock);

    RunInsideUpdate(aUpdate, [&] {
        for (int32_t i = 0; i < count; ++i) {
            Items(i)->DoStateChange({TGlyphContainerState::gsLoading}, {});
        }
        TMemoryStream record;
        int64_t slotStart = listEnd;
        for (int32_t i = 0; i < count; ++i) {
            CopyBytes(aStream, blockStart + slotStart, ends[i] - slotStart, record);
            Items(i)->LoadGlyphOutlineFromProjectStreamQM13(record, version);
            slotStart = ends[i];
        }
        InitCompositeConnections();
    });
    aStream.SetPosition(blockStart + (count > 0 ? ends.back() : listEnd));
}

void TFontContainer::LoadGlyphPropsFromStreamQM13(TStream& aStream, int32_t aGlyphCount) {
    const uint32_t version = StreamReadLongWord(aStream);
    if (version == 0) {
        return;
    }
    StreamReadLongWord(aStream);
    if (aGlyphCount < 0 || aGlyphCount > Count()) {
        RaiseFontExceptionFmt(u"The property block is read for %d glyphs, but the font has %d",
                              {aGlyphCount, Count()});
    }
    CheckEntryCount(aStream, aGlyphCount, kPropertyRecordQM13MinSize, u"glyph properties");
    RunInsideUpdate(true, [&] {
        for (int32_t i = 0; i < aGlyphCount; ++i) {
            Items(i)->LoadPropertiesFromStreamQM13(aStream, version);
        }
    });
}

} // namespace qm
