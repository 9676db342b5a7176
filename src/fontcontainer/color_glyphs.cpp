/*
 * Edits, queries and stores the colour layers of a glyph and the palettes they are painted from. A
 * layer holds only an entry index, so colours are resolved at drawing time through GetColor, and
 * changing a palette never touches the layers. Edits to the layer list end in DoChange, while a
 * change of the selection takes its own path through SelectionChanged. Loading a palette list
 * loads its palettes one after another, and both levels read into temporaries first and replace
 * their content only when the whole record has been read.
 */
#include "fontcontainer/color_glyphs.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

namespace qm {

namespace {

// The stream must still hold aCount records of aRecordSize bytes; else the read fails before any record
// is taken, naming the field.
void CheckPaletteRecordsFit(TStream& aStream, int64_t aCount, int64_t aRecordSize, const char16_t* aField) {
    // Dividing the bytes left avoids the overflow that multiplying the count could bring. With 10
    // bytes left and 4-byte records 10 / 4 = 2, so a count of 2 passes and 3 raises. The negative
    // test matters because the current palette form stores a signed count.
    const int64_t left = aStream.Size() - aStream.Position();
    if (aCount < 0 || aCount > left / aRecordSize) {
        throw EReadError(
            Format(u"Failed to read the palettes: %s %d exceeds the %d bytes left", {aField, aCount, left}));
    }
}

} // namespace

// ---- TColorGlyphs

TColorGlyphs::TColorGlyphs() {
    // The handler captures this, which stays valid because the class cannot be copied and the
    // destructor takes the handler off again.
    fSelection.fOnItemChange = [this] { SelectionChanged(); };
}

TColorGlyphs::~TColorGlyphs() {
    // The members are destroyed only after this body, so a selection that notified while going
    // would otherwise call into an object already being torn down.
    fSelection.fOnItemChange = nullptr;
    fOnChange = nullptr;
    fOnSelectionChange = nullptr;
}

void TColorGlyphs::DoChange() {
    if (fOnChange) {
        fOnChange(this);
    }
}

void TColorGlyphs::SelectionChanged() {
    // The state is set before the event, so a handler already sees it. It stays set until
    // ResetStates.
    fStates.Include(TLayerState::lsSelectionChanged);
    if (fOnSelectionChange) {
        fOnSelectionChange(this);
    }
}

void TColorGlyphs::Add(TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex) {
    fColorGlyphs.Add(std::make_unique<TColorGlyph>(aGlyph, aPaletteEntryIndex));
    DoChange();
}

void TColorGlyphs::Insert(int32_t aIndex, TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex) {
    auto layer = std::make_unique<TColorGlyph>(aGlyph, aPaletteEntryIndex);
    // The local pointer keeps ownership until the list has accepted the layer: when Insert raises
    // for a bad index, the layer is freed and no event is sent. Releasing earlier would leak it.
    fColorGlyphs.Insert(aIndex, layer.get());
    layer.release();
    DoChange();
}

void TColorGlyphs::Delete(int32_t Index) {
    fColorGlyphs.Delete(Index);
    DoChange();
}

void TColorGlyphs::Clear() {
    // The event is sent even when the list was already empty.
    fColorGlyphs.Clear();
    DoChange();
}

void TColorGlyphs::ChangeGlyphOrder(int32_t aFrom, int32_t aTo) {
    fColorGlyphs.Move(aFrom, aTo);
    DoChange();
}

void TColorGlyphs::SetPaletteEntryIndex(int32_t aMemberIndex, int32_t aPaletteEntryIndex) {
    // A bad index raises here, before DoChange. Setting the entry a layer already has still sends
    // the event.
    fColorGlyphs.Items(aMemberIndex)->SetPaletteEntryIndex(aPaletteEntryIndex);
    DoChange();
}

void TColorGlyphs::Assign(const TColorGlyphs& aSrc) {
    // Without this test, assigning a list to itself would clear the source before it is read.
    if (&aSrc == this) {
        return;
    }
    fColorGlyphs.Clear();
    for (const TColorGlyph* layer : aSrc.fColorGlyphs) {
        // Adds to the inner list directly, because the public Add would send one event per layer.
        // The glyph pointers are shared, not copied.
        fColorGlyphs.Add(std::make_unique<TColorGlyph>(layer->Glyph(), layer->PaletteEntryIndex()));
    }
    DoChange();
}

bool TColorGlyphs::Contains(const TGlyphContainer* aGlyph) const {
    for (const TColorGlyph* layer : fColorGlyphs) {
        // Pointers are compared, so a null aGlyph finds a layer that has no glyph.
        if (layer->Glyph() == aGlyph) {
            return true;
        }
    }
    return false;
}

bool TColorGlyphs::ContainsMarkedComponent() const {
    for (const TColorGlyph* layer : fColorGlyphs) {
        if (layer->Glyph() != nullptr && layer->Glyph()->fFlags.Contains(TGlyphContainerFlag::gfUsedBy)) {
            return true;
        }
    }
    return false;
}

bool TColorGlyphs::HasMemberChanges() const {
    for (const TColorGlyph* layer : fColorGlyphs) {
        if (layer->Glyph() != nullptr &&
            layer->Glyph()->fStates.Contains(TGlyphContainerState::gsOutlineChanged)) {
            return true;
        }
    }
    return false;
}

bool TColorGlyphs::UsesColor(int32_t aIndex) const {
    for (const TColorGlyph* layer : fColorGlyphs) {
        if (layer->PaletteEntryIndex() == aIndex) {
            return true;
        }
    }
    return false;
}

TDoubleRect TColorGlyphs::GetBoundingBox(TBaseLayer* aLayer) const {
    TDoubleRect result{};
    // Starting the union from the zero rectangle would pull the origin into the box: glyphs
    // spanning 100 to 200 and 150 to 300 must give 100 to 300, not 0 to 300. Layers without a
    // glyph leave the flag as it is.
    bool first = true;
    for (const TColorGlyph* layer : fColorGlyphs) {
        if (layer->Glyph() == nullptr) {
            continue;
        }
        const TDoubleRect box = layer->Glyph()->BoundingBoxInk(aLayer);
        result = first ? box : UnionDoubleRect(result, box);
        first = false;
    }
    return result;
}

// ---- TFontPalette

void TFontPalette::AddColor(TAlphaColor aColor) {
    Add(std::make_unique<TFontColor>(aColor));
}

void TFontPalette::Assign(const TFontPalette& aPalette) {
    if (&aPalette == this) {
        return;
    }
    Clear();
    for (const TFontColor* color : aPalette) {
        AddColor(color->Color());
    }
    fForegroundColor = aPalette.fForegroundColor;
    fBackgroundColor = aPalette.fBackgroundColor;
}

TAlphaColor TFontPalette::GetColor(int32_t aIndex) const {
    // Tested before the range check, which would otherwise turn 0xFFFF into opaque black for a
    // palette of ordinary size.
    if (aIndex == kForegroundPaletteEntry) {
        return fForegroundColor;
    }
    if (aIndex < 0 || aIndex >= Count()) {
        return 0xFF000000;
    }
    return Items(aIndex)->Color();
}

int32_t TFontPalette::FindClosestColor(TAlphaColor aColor) const {
    int32_t result = 0;
    // 3 * 256 * 256, above the largest possible distance of 3 * 255 * 255 = 195075, so the first
    // entry is always taken as a candidate.
    int64_t best = 196608;
    const auto channel = [](TAlphaColor c, int shift) { return static_cast<int64_t>((c >> shift) & 0xFF); };
    for (int32_t i = 0; i < Count(); ++i) {
        const TAlphaColor c = Items(i)->Color();
        int64_t distance = 0;
        for (int shift : {16, 8, 0}) {
            const int64_t d = channel(c, shift) - channel(aColor, shift);
            distance += d * d;
        }
        // Strictly less, so the earlier of two equally near entries wins.
        if (distance < best) {
            best = distance;
            result = i;
        }
    }
    return result;
}

void TFontPalette::LoadFromStream(TStream& aStream, int32_t aVersion) {
    std::vector<TAlphaColor> colors;
    TAlphaColor foreground = 0;
    TAlphaColor background = 0;
    if (aVersion >= 20) {
        const int32_t count = StreamReadInteger(aStream);
        foreground = StreamReadLongWord(aStream);
        background = StreamReadLongWord(aStream);
        // Checked after the two special colours, so that the bytes left belong to the entries, and
        // before reserve, so that a damaged count cannot ask for a huge allocation.
        CheckPaletteRecordsFit(aStream, count, 4, u"entry count");
        colors.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            colors.push_back(StreamReadLongWord(aStream));
        }
    } else {
        const uint16_t count = ReadUInt16BE(aStream);
        // Only the two special colours need converting in the older form; the entries are already
        // ARGB and are taken as read.
        foreground = ColorToOpaqueArgb(ReadInt32BE(aStream));
        background = ColorToOpaqueArgb(ReadInt32BE(aStream));
        CheckPaletteRecordsFit(aStream, count, 4, u"entry count");
        colors.reserve(count);
        for (int32_t i = 0; i < count; ++i) {
            colors.push_back(StreamReadULongBigEndian(aStream));
        }
    }
    // Nothing is read from the stream after this point, so a read error cannot leave a half-filled
    // palette.
    Clear();
    for (TAlphaColor color : colors) {
        AddColor(color);
    }
    fForegroundColor = foreground;
    fBackgroundColor = background;
}

void TFontPalette::SaveToStream(TStream& aStream) const {
    // Writes the current form only, so the record must be read back with a version of 20 or later.
    StreamWriteInteger(aStream, Count());
    StreamWriteLongWord(aStream, fForegroundColor);
    StreamWriteLongWord(aStream, fBackgroundColor);
    for (const TFontColor* color : *this) {
        StreamWriteLongWord(aStream, color->Color());
    }
}

// ---- TPalettesList

TFontPalette* TPalettesList::AddDefaultPalette() {
    auto palette = std::make_unique<TFontPalette>();
    for (TAlphaColor color : kDefaultPaletteColors) {
        palette->AddColor(color);
    }
    // Taken before the move empties the local pointer. The list owns the palette, so the caller
    // must not delete the result.
    TFontPalette* result = palette.get();
    Add(std::move(palette));
    return result;
}

void TPalettesList::Assign(const TPalettesList& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TFontPalette* source : aSource) {
        auto palette = std::make_unique<TFontPalette>();
        palette->Assign(*source);
        Add(std::move(palette));
    }
}

void TPalettesList::LoadFromStream(TStream& aStream, int32_t aVersion) {
    const uint16_t count = ReadUInt16BE(aStream);
    // The smallest palette record is 10 bytes (older form) or 12 bytes (current form).
    CheckPaletteRecordsFit(aStream, count, aVersion >= 20 ? 12 : 10, u"palette count");
    // Collected aside, so that a failure in a later palette discards the earlier ones and leaves
    // the list untouched.
    std::vector<std::unique_ptr<TFontPalette>> palettes;
    for (int32_t i = 0; i < count; ++i) {
        auto palette = std::make_unique<TFontPalette>();
        palette->LoadFromStream(aStream, aVersion);
        palettes.push_back(std::move(palette));
    }
    Clear();
    for (auto& palette : palettes) {
        Add(std::move(palette));
    }
}

void TPalettesList::SaveToStream(TStream& aStream) const {
    // The count is stored in 16 bits, where 65536 palettes would wrap to 0.
    if (Count() > 0xFFFF) {
        throw EWriteError(Format(u"Failed to write the palettes: %d palettes, at most 65535 fit", {Count()}));
    }
    WriteUInt16BE(aStream, static_cast<uint16_t>(Count()));
    for (const TFontPalette* palette : *this) {
        palette->SaveToStream(aStream);
    }
}

bool TPalettesList::ValidEntryIndex(int32_t aIndex) const {
    if (Count() == 0) {
        return false;
    }
    // Palette 0 speaks for the others because they share one entry count. The foreground index is
    // valid even when that palette has no entries.
    return aIndex == kForegroundPaletteEntry || (aIndex >= 0 && aIndex < Items(0)->Count());
}

int32_t TPalettesList::EntryCount() const {
    return Count() > 0 ? Items(0)->Count() : 0;
}

} // namespace qm
