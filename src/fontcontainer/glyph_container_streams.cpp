// The binary forms of one glyph: the glyph record of the project's glyph block, its colour layers by
// index and by name, its metric expressions, the universal record the clipboard carries between fonts,
// and the readers of the older generation's outline and property blocks.
//
// Every offset and count a reader takes is checked against the record and the bytes left before it is
// used, so a damaged record ends in a FontException that names the glyph and the field.
#include "fontcontainer/glyph_container.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/enum_ordinals.h"
#include "foundation/integer_list.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

namespace {

// The header of the project glyph record: offsets from the record's first byte.
struct TGlyphRecordQM14Header {
    // Counts from the record's first byte, so the 12 header bytes are part of it. The loader seeks
    // to the start plus this value when it finishes.
    int32_t TotalLength = 0;
    int32_t LayersOffset = 0;
    int32_t ColorOffset = 0;
};
// The writer reserves sizeof bytes of zeros and then patches three 32-bit values over them.
// Padding or an added field would shift every byte after the header, so the size is pinned.
static_assert(sizeof(TGlyphRecordQM14Header) == 12);

// The header of the universal glyph record: offsets from the record's first byte.
struct TGlyphRecordUniversalHeader {
    // The field order is the stored order. The offsets array in SaveGlyphDataToStream, the nine
    // reads in LoadGlyphDataFromStream and the positional initialiser there all follow it, so a
    // new or moved field has to change in all of them together.
    int32_t TotalLength = 0;
    int32_t NameOffset = 0;
    int32_t NoteOffset = 0;
    int32_t ClassOffset = 0;
    int32_t AutoAttachOffset = 0;
    int32_t ExpressionsOffset = 0;
    int32_t CodePointsOffset = 0;
    int32_t ColorOffset = 0;
    int32_t SVGOffset = 0;
};
static_assert(sizeof(TGlyphRecordUniversalHeader) == 36);
// Nine fields of four bytes put the last one at byte 32. Together with the size check this shows
// that there are no gaps between them.
static_assert(offsetof(TGlyphRecordUniversalHeader, SVGOffset) == 32);

// Bytes of one colour layer in the project form (glyph index, palette entry) and the least a layer
// takes in the name form (an empty name's length, the palette entry).
constexpr int64_t kColorLayerProjectSize = 8;
// The palette entry takes four bytes, which leaves two for the name's length. Real names make a
// layer longer, so this is a lower bound: CheckCount can refuse an impossible count with it but
// does not prove that the layers fit.
constexpr int64_t kColorLayerNameFormMinSize = 6;
// The glyph record versions the glyph block reader knows; the writer writes the newest.
constexpr int32_t kGlyphRecordFirstVersionWithExpressions = 6;
// Project records below this version hold their colour layers by glyph name, so
// LoadGlyphFromStreamQM14 picks the reader by it: version 7 goes to the name form, version 8 to
// the index form.
constexpr int32_t kGlyphRecordFirstVersionWithColorByIndex = 8;

// Writes in pieces of at most 64 bytes, so 100 zeros go out as 64 and then 36. A count of zero or
// less writes nothing.
void WriteZeros(TStream& aStream, int64_t aCount) {
    static constexpr uint8_t kZeros[64] = {};
    while (aCount > 0) {
        const int64_t n = aCount < 64 ? aCount : 64;
        aStream.WriteBuffer(kZeros, n);
        aCount -= n;
    }
}

// Writes the header fields over the zeros reserved at aStart and returns to aEnd.
void PatchOffsets(TStream& aStream, int64_t aStart, const int32_t* aOffsets, int32_t aCount, int64_t aEnd) {
    // The offsets are known only once the blocks behind the header are written, so the stream must
    // allow seeking back. aOffsets has to list the values in the header's field order.
    aStream.SetPosition(aStart);
    for (int32_t i = 0; i < aCount; ++i) {
        StreamWriteInteger(aStream, aOffsets[i]);
    }
    // Without this the next write would land right behind the header and overwrite the record's
    // own data.
    aStream.SetPosition(aEnd);
}

// Turns a stream position into an offset within the record: a record begun at 1000 with a block at
// 1012 gets 12. The subtraction is done in 64 bits, and a distance above INT32_MAX raises instead
// of being cut to 32 bits.
int32_t OffsetFrom(int64_t aStart, int64_t aPosition, const TGlyphContainer& aGlyph) {
    const int64_t offset = aPosition - aStart;
    if (offset > INT32_MAX) {
        RaiseFontExceptionFmt(u"The record of glyph \"%s\" is too long to store", {aGlyph.Name()});
    }
    return static_cast<int32_t>(offset);
}

// The record at aStart states aTotalLength bytes: at least its header, and no more than the stream holds.
void CheckRecordLength(TStream& aStream, int64_t aStart, int32_t aTotalLength, int64_t aHeaderSize,
                       const char16_t* aRecord, int32_t aGlyphIndex) {
    // Measured from the record's start and not from the current position, because the header has
    // already been read and the stated length includes it. With 500 bytes in the stream and a
    // start of 460, a length of 40 passes and 41 raises.
    const int64_t available = aStream.Size() - aStart;
    if (aTotalLength < aHeaderSize || aTotalLength > available) {
        RaiseFontExceptionFmt(u"The %s of glyph %d states %d bytes, but %d are there (at least %d needed)",
                              {aRecord, aGlyphIndex, aTotalLength, available, aHeaderSize});
    }
}

// A field offset of a record: after the header, inside the record.
void CheckFieldOffset(int32_t aOffset, int32_t aTotalLength, int64_t aHeaderSize, const char16_t* aRecord,
                      const char16_t* aField, int32_t aGlyphIndex) {
    // An offset equal to the total length is accepted, as it still lies on the record's boundary.
    // For a 12-byte header and a record of 100 bytes the accepted range is 12 to 100.
    if (aOffset < aHeaderSize || aOffset > aTotalLength) {
        RaiseFontExceptionFmt(u"The %s of glyph %d: %s %d lies outside the record of %d bytes",
                              {aRecord, aGlyphIndex, aField, aOffset, aTotalLength});
    }
}

// aCount entries of at least aEntrySize bytes fit between the position and aLimit.
void CheckCount(TStream& aStream, int64_t aCount, int64_t aEntrySize, int64_t aLimit, const char16_t* aWhat,
                int32_t aGlyphIndex) {
    // Dividing the bytes left avoids the overflow that multiplying a damaged count by the entry
    // size could cause. With 20 bytes left and 8 per entry, two fit and a count of 3 raises. The
    // test for a negative remainder is needed on its own: -3 / 8 is 0 in C++, so a count of 0
    // would otherwise pass beyond the limit.
    const int64_t left = aLimit - aStream.Position();
    if (aCount < 0 || left < 0 || aCount > left / aEntrySize) {
        RaiseFontExceptionFmt(u"Glyph %d: %s count %d does not fit the %d bytes left",
                              {aGlyphIndex, aWhat, aCount, left < 0 ? 0 : left});
    }
}

// The ordinal is 64 bits wide because the callers read it as a byte, a 16-bit word or an unsigned
// 32-bit value, and each of these fits without a change of sign. An unknown ordinal raises instead
// of falling back to gotAuto.
TGlyphOpenTypeType ReadGlyphClass(int64_t aOrdinal, int32_t aGlyphIndex) {
    TGlyphOpenTypeType type = TGlyphOpenTypeType::gotAuto;
    if (!TryOrdinalToEnum(aOrdinal, type)) {
        RaiseFontExceptionFmt(u"Glyph %d: glyph class %d is not a known class", {aGlyphIndex, aOrdinal});
    }
    return type;
}

} // namespace

// ---- project glyph record

void TGlyphContainer::SaveGlyphToStreamQM14(TStream& aStream) {
    // Offsets are taken relative to this position, so a record can stand anywhere in the stream
    // and many can follow one another.
    const int64_t start = aStream.Position();
    WriteZeros(aStream, sizeof(TGlyphRecordQM14Header));
    StreamWriteInt64(aStream, DateTimeToLongDateTime(fLastChange));
    StreamWriteUnicodeStringBigEndian(aStream, fName);
    StreamWriteUnicodeStringBigEndian(aStream, fGlyphNote);
    TagObject()->SaveToStream(aStream);
    // The class, component count and export mask are stored as 16-bit words, and
    // LoadGlyphFromStreamQM14 reads them back in this order and width.
    StreamWriteWord(aStream, static_cast<uint16_t>(fOTType));
    StreamWriteWord(aStream, static_cast<uint16_t>(fLigaCompCount));
    StreamWriteWord(aStream, static_cast<uint16_t>(fExportOptions.ToMask()));
    StreamWriteBoolean(aStream, fAutoAttach);
    // Written without a version test, since the writer produces the newest form. The loader makes
    // the test for older records.
    SaveExpressionsToStream(aStream);
    TGlyphRecordQM14Header header;
    header.LayersOffset = OffsetFrom(start, aStream.Position(), *this);
    fLayers->SaveToStreamQM14(aStream);
    // The colour offset covers two blocks: the colour layers and, directly behind them, the SVG
    // document, which has no offset of its own in this header.
    header.ColorOffset = OffsetFrom(start, aStream.Position(), *this);
    SaveColorDataToStream(aStream);
    ColorSVGDocumentToStreamEx(aStream);
    const int64_t end = aStream.Position();
    header.TotalLength = OffsetFrom(start, end, *this);
    const int32_t offsets[] = {header.TotalLength, header.LayersOffset, header.ColorOffset};
    PatchOffsets(aStream, start, offsets, 3, end);
}

// Expects the stream at the record's first byte, and fGlyphIndex already set, since the error
// messages name the glyph by it. The three header values are checked before any property of the
// glyph changes.
void TGlyphContainer::LoadGlyphFromStreamQM14(TStream& aStream, int32_t aVersion) {
    static constexpr char16_t kRecord[] = u"glyph record";
    const int64_t start = aStream.Position();
    TGlyphRecordQM14Header header;
    header.TotalLength = StreamReadInteger(aStream);
    header.LayersOffset = StreamReadInteger(aStream);
    header.ColorOffset = StreamReadInteger(aStream);
    constexpr int64_t headerSize = sizeof(TGlyphRecordQM14Header);
    CheckRecordLength(aStream, start, header.TotalLength, headerSize, kRecord, fGlyphIndex);
    CheckFieldOffset(header.LayersOffset, header.TotalLength, headerSize, kRecord, u"layers offset",
                     fGlyphIndex);
    CheckFieldOffset(header.ColorOffset, header.TotalLength, headerSize, kRecord, u"colour offset",
                     fGlyphIndex);

    // A glyph never changed has the date 0, which lies before the long-date epoch and reads back as
    // the epoch: it comes back as 0, so that a project reads back as it was written.
    const int64_t lastChange = StreamReadInt64(aStream);
    fLastChange = lastChange == DateTimeToLongDateTime(0) ? 0 : LongDateTimeToDateTime(lastChange);
    // The stored name is taken as it stands. The clipboard loader, in contrast, passes it through
    // ForceUniqueGlyphName.
    fName = StreamReadUnicodeStringBigEndian(aStream);
    fGlyphNote = StreamReadUnicodeStringBigEndian(aStream);
    TagObject()->LoadFromStream(aStream);
    SetOTType(ReadGlyphClass(StreamReadWord(aStream), fGlyphIndex));
    SetLigaCompCount(StreamReadWord(aStream));
    SetExportOptions(TGlyphExportOptions::FromMask(StreamReadWord(aStream)));
    SetAutoAttach(StreamReadBoolean(aStream));
    // An older record has no expression strings here, and reading them would consume bytes of the
    // next block. In that case the glyph's expression fields keep the values they had.
    if (aVersion >= kGlyphRecordFirstVersionWithExpressions) {
        LoadExpressionsFromStream(aStream);
    }

    // Seeking by offset makes the layers independent of how many bytes the property fields before
    // them took.
    aStream.SetPosition(start + header.LayersOffset);
    fLayers->LoadGlyphFromStreamQM14(aStream, aVersion);
    aStream.SetPosition(start + header.ColorOffset);
    if (aVersion >= kGlyphRecordFirstVersionWithColorByIndex) {
        LoadColorDataFromStream(aStream);
    } else {
        LoadColorDataFromStreamCB(aStream);
    }
    // Reads on from where the colour layers ended, so both colour readers have to consume every
    // stored layer, including those they drop.
    ColorSVGDocumentFromStreamEx(aStream);
    // Leaves the stream at the end of the record whatever the blocks consumed, so the caller can
    // go straight on to the next one.
    aStream.SetPosition(start + header.TotalLength);
}

// ---- colour layers

void TGlyphContainer::SaveColorDataToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, fColorGlyphs->Count());
    for (int32_t i = 0; i < fColorGlyphs->Count(); ++i) {
        const TColorGlyph* layer = fColorGlyphs->Items(i);
        // A layer without a glyph still gets an entry, with the index -1, because the count
        // written above includes it.
        StreamWriteInteger(aStream, layer->Glyph() != nullptr ? layer->Glyph()->GlyphIndex() : -1);
        StreamWriteInteger(aStream, layer->PaletteEntryIndex());
    }
}

// Replaces the current layers. Indexes are resolved against the container at once, so its glyphs
// and palette have to be in place first: a layer whose glyph or palette entry the container does
// not accept is left out without an error.
void TGlyphContainer::LoadColorDataFromStream(TStream& aStream) {
    fColorGlyphs->Clear();
    const int32_t count = StreamReadInteger(aStream);
    CheckCount(aStream, count, kColorLayerProjectSize, aStream.Size(), u"colour layer", fGlyphIndex);
    for (int32_t i = 0; i < count; ++i) {
        // Both values are read before the test, so a dropped layer still moves the stream on by
        // its 8 bytes.
        const int32_t glyphIndex = StreamReadInteger(aStream);
        const int32_t paletteEntry = StreamReadInteger(aStream);
        if (fFontContainer != nullptr && fFontContainer->ValidGlyphId(glyphIndex) &&
            fFontContainer->ValidPaletteId(paletteEntry)) {
            fColorGlyphs->Add(fFontContainer->Items(glyphIndex), paletteEntry);
        }
    }
}

void TGlyphContainer::SaveColorDataToStreamCB(TStream& aStream) const {
    // The count is stored in 16 bits. The test comes before the first write, so a refused glyph
    // adds nothing of this block to the stream.
    if (fColorGlyphs->Count() > 0xFFFF) {
        RaiseFontExceptionFmt(u"Glyph \"%s\" has %d colour layers; at most 65535 can be stored by name",
                              {fName, fColorGlyphs->Count()});
    }
    WriteUInt16BE(aStream, static_cast<uint16_t>(fColorGlyphs->Count()));
    for (int32_t i = 0; i < fColorGlyphs->Count(); ++i) {
        const TColorGlyph* layer = fColorGlyphs->Items(i);
        StreamWriteUnicodeStringBigEndian(aStream, layer->Glyph() != nullptr ? layer->Glyph()->Name() : u"");
        // The cast keeps the bits: an entry of -1 goes out as 0xFFFFFFFF, and the loader's cast
        // makes it -1 again.
        StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(layer->PaletteEntryIndex()));
    }
}

// Finds each layer's glyph by name in the receiving container, so the layers survive a move to a
// font where the glyphs have other indexes. Names that are not found are dropped.
void TGlyphContainer::LoadColorDataFromStreamCB(TStream& aStream) {
    fColorGlyphs->Clear();
    const auto count = static_cast<int32_t>(ReadBigEndian<uint16_t>(aStream, u"colour layer count"));
    CheckCount(aStream, count, kColorLayerNameFormMinSize, aStream.Size(), u"colour layer", fGlyphIndex);
    for (int32_t i = 0; i < count; ++i) {
        const std::u16string name = StreamReadUnicodeStringBigEndian(aStream);
        const auto paletteEntry = static_cast<int32_t>(StreamReadULongBigEndian(aStream));
        TGlyphContainer* glyph = nullptr;
        if (fFontContainer != nullptr && fFontContainer->GlyphByName(name, glyph)) {
            // Unlike the index form, a palette entry that this font lacks does not drop the layer:
            // it is added with entry 0.
            fColorGlyphs->Add(glyph, fFontContainer->ValidPaletteId(paletteEntry) ? paletteEntry : 0);
        }
    }
}

// ---- metric expressions

void TGlyphContainer::SaveExpressionsToStream(TStream& aStream) const {
    // The six strings carry no count or labels, so their order is the format.
    // LoadExpressionsFromStream must read them in the same order, and both the project and the
    // universal record depend on it.
    StreamWriteUnicodeString(aStream, fExpressionLSB);
    StreamWriteUnicodeString(aStream, fExpressionRSB);
    StreamWriteUnicodeString(aStream, fExpressionAW);
    StreamWriteUnicodeString(aStream, fExpressionTSB);
    StreamWriteUnicodeString(aStream, fExpressionBSB);
    StreamWriteUnicodeString(aStream, fExpressionAH);
}

void TGlyphContainer::LoadExpressionsFromStream(TStream& aStream) {
    fExpressionLSB = StreamReadUnicodeString(aStream);
    fExpressionRSB = StreamReadUnicodeString(aStream);
    fExpressionAW = StreamReadUnicodeString(aStream);
    fExpressionTSB = StreamReadUnicodeString(aStream);
    fExpressionBSB = StreamReadUnicodeString(aStream);
    fExpressionAH = StreamReadUnicodeString(aStream);
    // The fields are assigned directly, so the change is reported once, after all six hold their
    // new values.
    NoteLinkedMetricsChange();
}

// ---- universal glyph record

void TGlyphContainer::SaveGlyphDataToStream(TStream& aStream) {
    // Each group of properties gets an offset, which lets the loader take the groups the user
    // chose and skip the others without parsing them.
    const int64_t start = aStream.Position();
    WriteZeros(aStream, sizeof(TGlyphRecordUniversalHeader));
    TGlyphRecordUniversalHeader header;
    header.NameOffset = OffsetFrom(start, aStream.Position(), *this);
    StreamWriteUnicodeString(aStream, fName);
    header.NoteOffset = OffsetFrom(start, aStream.Position(), *this);
    StreamWriteUnicodeString(aStream, fGlyphNote);
    // The clipboard carries an index tag's colour: the receiving font finds its own entry by colour.
    TagObject()->SaveToUniversalStream(aStream);
    // The tag and the export mask have no offsets. They belong to the note's block, and the loader
    // reads them straight after the note.
    StreamWriteWord(aStream, static_cast<uint16_t>(fExportOptions.ToMask()));
    header.ClassOffset = OffsetFrom(start, aStream.Position(), *this);
    // One byte here, where the project record uses a 16-bit word. The component count behind it
    // shares the class offset.
    WriteLittleEndian<uint8_t>(aStream, static_cast<uint8_t>(fOTType));
    StreamWriteWord(aStream, static_cast<uint16_t>(fLigaCompCount));
    header.AutoAttachOffset = OffsetFrom(start, aStream.Position(), *this);
    StreamWriteBoolean(aStream, fAutoAttach);
    header.ExpressionsOffset = OffsetFrom(start, aStream.Position(), *this);
    SaveExpressionsToStream(aStream);
    header.CodePointsOffset = OffsetFrom(start, aStream.Position(), *this);
    fCodepoints.SaveToStream(aStream);
    header.ColorOffset = OffsetFrom(start, aStream.Position(), *this);
    // The name form is used because a glyph index has no meaning in another font.
    SaveColorDataToStreamCB(aStream);
    header.SVGOffset = OffsetFrom(start, aStream.Position(), *this);
    ColorSVGDocumentToStreamEx(aStream);
    const int64_t end = aStream.Position();
    header.TotalLength = OffsetFrom(start, end, *this);
    const int32_t offsets[] = {header.TotalLength,      header.NameOffset,       header.NoteOffset,
                               header.ClassOffset,      header.AutoAttachOffset, header.ExpressionsOffset,
                               header.CodePointsOffset, header.ColorOffset,      header.SVGOffset};
    PatchOffsets(aStream, start, offsets, 9, end);
}

// ---- universal instance record

void TGlyphContainer::SaveInstanceToUniversalStream(TStream& aStream, TBaseLayer* aBaseLayer) {
    const int64_t start = aStream.Position();
    // Room for two 32-bit offsets. This record stores no total length, so its loader checks them
    // against the bytes left in the stream.
    WriteZeros(aStream, 8);
    const int32_t layerOffset = OffsetFrom(start, aStream.Position(), *this);
    {
        // The scope frees the instance as soon as its layer is written, before the anchors are
        // handled. A glyph without a drawing raises here, when the eight reserved bytes are
        // already in the stream.
        const std::unique_ptr<TLayerInstance> instance = fLayers->InstanceNeededEx(aBaseLayer);
        if (instance == nullptr || instance->Layer() == nullptr) {
            RaiseFontExceptionFmt(u"Glyph \"%s\" has no drawing to copy", {fName});
        }
        instance->Layer()->SaveToUniversalStream(aStream);
    }
    const int32_t anchorsOffset = OffsetFrom(start, aStream.Position(), *this);
    TGlyphAnchors* anchors = fFontContainer != nullptr ? fFontContainer->FeatureSet()->Anchors() : nullptr;
    if (anchors != nullptr) {
        anchors->SaveToUniversalStreamInstance(aStream, this, aBaseLayer);
    } else {
        // Without a font container or anchors a single zero integer takes the block's place, so
        // the anchors offset still points at data.
        StreamWriteInteger(aStream, 0);
    }
    const int64_t end = aStream.Position();
    const int32_t offsets[] = {layerOffset, anchorsOffset};
    PatchOffsets(aStream, start, offsets, 2, end);
}

void TGlyphContainer::LoadInstanceFromUniversalStream(TStream& aStream, TFontMaster* aBaseLayer,
                                                      bool aSameFont, double aScale,
                                                      TGlyphPropertyFlags aGlyphPropertyFlags,
                                                      TMetricsPropertyFlags aMetricsPropertyFlags) {
    const int64_t start = aStream.Position();
    const int32_t layerOffset = ReadLittleEndian<int32_t>(aStream, u"instance record layer offset");
    const int32_t anchorsOffset = ReadLittleEndian<int32_t>(aStream, u"instance record anchors offset");
    const int64_t available = aStream.Size() - start;
    // The layer may not start inside the 8-byte header, and the anchors may not start before the
    // layer. With 300 bytes available, offsets 8 and 200 pass, while 200 and 8 raise. The test
    // runs before ForceMaster, so bad offsets leave the glyph's layers alone.
    if (layerOffset < 8 || layerOffset > available || anchorsOffset < layerOffset ||
        anchorsOffset > available) {
        RaiseFontExceptionFmt(
            u"The instance record of glyph \"%s\" has offsets %d and %d outside its %d bytes",
            {fName, layerOffset, anchorsOffset, available});
    }
    TGlyphLayerMaster* layer = fLayers->ForceMaster(aBaseLayer, false);
    aStream.SetPosition(start + layerOffset);
    layer->LoadFromUniversalStream(aStream, aSameFont, aScale, aGlyphPropertyFlags, aMetricsPropertyFlags);
    // Anchors are kept by the container's feature set and not by the layer, so they need a
    // container as well as the flag. The stream is not moved to the record's end afterwards; it
    // stays where the last block read stopped.
    if (aGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpAnchors) && fFontContainer != nullptr) {
        aStream.SetPosition(start + anchorsOffset);
        fFontContainer->FeatureSet()->Anchors()->LoadFromUniversalStreamInstance(aStream, this, aScale,
                                                                                 aBaseLayer);
    }
}

// The property flags choose which blocks are applied, and each chosen block is reached by its own
// offset. The whole header is checked first, so a bad offset raises before anything in the glyph
// changes.
void TGlyphContainer::LoadGlyphDataFromStream(TStream& aStream, TGlyphPropertyFlags aGlyphPropertyFlags,
                                              TMetricsPropertyFlags aMetricsPropertyFlags,
                                              TCharacterPropertyFlag aCharacterPropertyFlag) {
    (void)aMetricsPropertyFlags; // the metrics travel with the layers
    static constexpr char16_t kRecord[] = u"universal glyph record";
    const int64_t start = aStream.Position();
    int32_t offsets[9];
    for (int32_t& offset : offsets) {
        offset = StreamReadInteger(aStream);
    }
    constexpr int64_t headerSize = sizeof(TGlyphRecordUniversalHeader);
    const int32_t total = offsets[0];
    CheckRecordLength(aStream, start, total, headerSize, kRecord, fGlyphIndex);
    static constexpr const char16_t* kFields[] = {
        u"name offset",        u"note offset",        u"class offset",  u"auto-attach offset",
        u"expressions offset", u"code points offset", u"colour offset", u"SVG offset"};
    // Starts at 1 because entry 0 is the total length, which has no name in kFields. Hence the
    // shift by one: offset 8 is reported as kFields[7], the SVG offset.
    for (int32_t i = 1; i < 9; ++i) {
        CheckFieldOffset(offsets[i], total, headerSize, kRecord, kFields[i - 1], fGlyphIndex);
    }
    TGlyphRecordUniversalHeader header{total,      offsets[1], offsets[2], offsets[3], offsets[4],
                                       offsets[5], offsets[6], offsets[7], offsets[8]};
    using F = TGlyphPropertyFlag;
    if (aGlyphPropertyFlags.Contains(F::gpfName)) {
        aStream.SetPosition(start + header.NameOffset);
        const std::u16string name = StreamReadUnicodeString(aStream);
        // A pasted glyph must not take the name of another glyph of the font.
        SetName(fFontContainer != nullptr ? fFontContainer->ForceUniqueGlyphName(this, name) : name);
    }
    // One flag covers the note, the tag and the export options, which are stored in a row and have
    // to be read in this order.
    if (aGlyphPropertyFlags.Contains(F::gpNoteTagExport)) {
        aStream.SetPosition(start + header.NoteOffset);
        SetGlyphNote(StreamReadUnicodeString(aStream));
        TagObject()->LoadFromUniversalStream(aStream);
        SetExportOptions(TGlyphExportOptions::FromMask(StreamReadWord(aStream)));
    }
    if (aGlyphPropertyFlags.Contains(F::gpType)) {
        aStream.SetPosition(start + header.ClassOffset);
        SetOTType(ReadGlyphClass(ReadLittleEndian<uint8_t>(aStream, u"glyph class"), fGlyphIndex));
        SetLigaCompCount(StreamReadWord(aStream));
    }
    // Auto-attach has no flag of its own and comes along when all layers are pasted.
    if (aGlyphPropertyFlags.Contains(F::gpAllLayers)) {
        aStream.SetPosition(start + header.AutoAttachOffset);
        SetAutoAttach(StreamReadBoolean(aStream));
    }
    if (aGlyphPropertyFlags.Contains(F::gpExpressions)) {
        aStream.SetPosition(start + header.ExpressionsOffset);
        LoadExpressionsFromStream(aStream);
    }
    // The code points are read whatever the property flags say; the character flag decides in
    // ApplyPastedCodepoints what becomes of them.
    aStream.SetPosition(start + header.CodePointsOffset);
    TIntegerList codepoints;
    codepoints.LoadFromStream(aStream);
    ApplyPastedCodepoints(codepoints, aCharacterPropertyFlag);
    if (aGlyphPropertyFlags.Contains(F::gpOutlineColor)) {
        aStream.SetPosition(start + header.ColorOffset);
        LoadColorDataFromStreamCB(aStream);
        aStream.SetPosition(start + header.SVGOffset);
        ColorSVGDocumentFromStreamEx(aStream);
    }
    // Skipped blocks leave the position anywhere in the record, so the stream is set to its end
    // explicitly.
    aStream.SetPosition(start + total);
}

// Maps the pasted code points to this glyph. cpfOverrule and cpfAdd first remove the font's
// characters at those code points; cpfOverrule also calls DeleteByGlyph for this glyph. cpfKeep
// removes nothing and skips code points the font already has: if 65 is taken and 66 is free,
// pasting both adds 66.
void TGlyphContainer::ApplyPastedCodepoints(const TIntegerList& aCodepoints, TCharacterPropertyFlag aFlag) {
    // An empty list returns before any deletion, so even cpfOverrule then leaves the existing
    // mapping as it is.
    if (aFlag == TCharacterPropertyFlag::cpfNone || aCodepoints.Count() == 0) {
        return;
    }
    TFontContainer* font = fFontContainer;
    if (font != nullptr) {
        // Has to come before the test below, which looks this glyph up by fGlyphIndex.
        font->UpdateIndexes();
    }
    // AddCharacter takes an index and not a glyph. If the index belonged to another glyph, the
    // code points would be mapped to that one, so the container must hold this very object there.
    if (font == nullptr || !font->ValidGlyphId(fGlyphIndex) || font->Items(fGlyphIndex) != this) {
        RaiseFontExceptionFmt(
            u"The code points of glyph \"%s\" cannot be mapped: the glyph is not in its font", {fName});
    }
    // Removing characters defers their freeing to the end of an update.
    font->BeginUpdate();
    try {
        // The deletions come before the additions; the other way round they would remove the
        // characters just added.
        if (aFlag == TCharacterPropertyFlag::cpfOverrule || aFlag == TCharacterPropertyFlag::cpfAdd) {
            font->DeleteCharactersByCodepoint(aCodepoints);
        }
        if (aFlag == TCharacterPropertyFlag::cpfOverrule) {
            font->DeleteByGlyph(this);
        }
        for (int32_t codepoint : aCodepoints) {
            int32_t index = 0;
            // Negative values are skipped in every mode. Find fills index, but only its result
            // matters here.
            if (codepoint < 0 ||
                (aFlag == TCharacterPropertyFlag::cpfKeep && font->Characters()->Find(codepoint, index))) {
                continue;
            }
            font->AddCharacter(codepoint, fGlyphIndex);
        }
    } catch (...) {
        // Ends the update on failure too, so that BeginUpdate stays paired, and then passes the
        // exception on to the caller.
        font->EndUpdate();
        throw;
    }
    font->EndUpdate();
}

// ---- older project generation

void TGlyphContainer::LoadGlyphOutlineFromProjectStreamQM13(TStream& aStream, uint32_t aVersion) {
    TGlyphLayerMaster* layer = fLayers->DefaultMaster();
    if (layer == nullptr) {
        RaiseFontExceptionFmt(u"Glyph %d has no layer of the default master to read its outline into",
                              {fGlyphIndex});
    }
    layer->Outline()->LoadFromProjectStream(aStream, aVersion);
    layer->ClearOwnSelection();
    // Below version 2 the left side bearing and the advance width follow the outline as big-endian
    // integers and must be read after it. In later versions nothing more is read here.
    if (aVersion < 2) {
        const int32_t lsb = ReadInt32BE(aStream);
        const int32_t aw = ReadInt32BE(aStream);
        layer->Metrics()->InitMetrics(lsb, aw, false);
    }
}

// This block has no offsets, so fields are found purely by reading in order. Each version test
// covers what that version added behind the earlier fields: version 3, for example, ends after the
// metrics.
void TGlyphContainer::LoadPropertiesFromStreamQM13(TStream& aStream, uint32_t aVersion) {
    SetName(StreamReadUnicodeStringBigEndian(aStream));
    const uint32_t tag = StreamReadLongWord(aStream);
    // The tag is stored as its index plus one, with 0 for no tag: 1 gives index 0 and 5 gives
    // index 4. Values above 0x80000000 would not fit a signed index after the subtraction and are
    // treated as no tag.
    if (tag == 0 || tag - 1 > static_cast<uint32_t>(INT32_MAX)) {
        TagObject()->SetTagType(TTagType::ttNone);
    } else {
        TagObject()->SetTagIndex(static_cast<int32_t>(tag - 1));
    }
    if (aVersion > 1) {
        SetOTType(ReadGlyphClass(StreamReadLongWord(aStream), fGlyphIndex));
        fLigaCompCount = static_cast<int32_t>(StreamReadLongWord(aStream));
    }
    // Fetched once and tested before any metric is read. The expressions further down use the
    // pointer without a second test, because a version above 5 is also above 2.
    TOutlineMetrics* metrics = aVersion > 2 ? DefaultMetrics() : nullptr;
    if (aVersion > 2 && metrics == nullptr) {
        RaiseFontExceptionFmt(u"Glyph %d has no layer of the default master to read its metrics into",
                              {fGlyphIndex});
    }
    if (aVersion > 2) {
        const int32_t lsb = ReadInt32BE(aStream);
        const int32_t aw = ReadInt32BE(aStream);
        metrics->InitMetricsQM13(lsb, aw);
        // The vertical pair follows the horizontal one: top side bearing, then advance height.
        const int32_t tsb = ReadInt32BE(aStream);
        const int32_t ah = ReadInt32BE(aStream);
        metrics->InitVerticalMetrics(tsb, ah);
    }
    if (aVersion > 3) {
        fExportOptions = TGlyphExportOptions::FromMask(ReadBigEndian<uint16_t>(aStream, u"export options"));
    }
    if (aVersion > 4) {
        fAutoAttach = StreamReadBoolean(aStream);
    }
    // This generation stores three horizontal expressions, as big-endian strings. The three
    // vertical ones are not touched.
    if (aVersion > 5) {
        fExpressionLSB = StreamReadUnicodeStringBigEndian(aStream);
        fExpressionRSB = StreamReadUnicodeStringBigEndian(aStream);
        fExpressionAW = StreamReadUnicodeStringBigEndian(aStream);
        // The block stores no target for an expression, so one that is present sets it to etGlyph.
        // An empty expression leaves the target as it was.
        if (!fExpressionLSB.empty()) {
            metrics->SetTargetLSB(TExpressionTarget::etGlyph);
        }
        if (!fExpressionRSB.empty()) {
            metrics->SetTargetRSB(TExpressionTarget::etGlyph);
        }
        if (!fExpressionAW.empty()) {
            metrics->SetTargetAW(TExpressionTarget::etGlyph);
        }
    }
    // Called for every version, after the last field is read, so whatever it triggers sees the
    // finished metrics and expressions.
    NoteLinkedMetricsChange();
}

} // namespace qm
