// The font container's palettes and colour glyphs: palette selection, palette and entry edits that keep
// the colour layers pointing at their colours, colour layers by glyph index, and the SVG documents made
// of the layers.
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "fontdata/records/global_metrics.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <memory>

namespace qm {

namespace {

// The colour GetBestColorIndex searches for when no colour layer uses the glyph.
constexpr TAlphaColor kOpaqueBlue = 0xFF0000FF;

// Raises the list error of aPalette unless 0 <= aIndex <= count (aInsert) or < count.
void CheckPaletteEntryIndex(const TFontPalette& aPalette, int32_t aIndex, bool aInsert) {
    // The limit is exclusive. With three colours, inserting accepts 0 to 3, where 3 appends, and
    // deleting accepts 0 to 2.
    const int32_t limit = aInsert ? aPalette.Count() + 1 : aPalette.Count();
    if (aIndex < 0 || aIndex >= limit) {
        RaiseListIndexError(aIndex, limit);
    }
}

// Every colour layer of the font naming an entry from aFirst on, the foreground excepted, moves by aBy.
void ShiftPaletteEntries(TFontContainer& aFont, int32_t aFirst, int32_t aBy) {
    for (TGlyphContainer* glyph : aFont) {
        TColorGlyphs& layers = *glyph->ColorGlyphs();
        for (int32_t i = 0; i < layers.Count(); ++i) {
            const int32_t entry = layers.Items(i)->PaletteEntryIndex();
            // The foreground value is a marker and not a position in the palette; shifting it
            // would turn it into an ordinary entry number.
            if (entry != kForegroundPaletteEntry && entry >= aFirst) {
                layers.SetPaletteEntryIndex(i, entry + aBy);
            }
        }
    }
}

} // namespace

// Reading repairs the selection: an index left over from a deleted palette falls back to 0 and is
// stored that way. With no palettes the result is 0 as well, so it does not prove that a palette
// exists.
int32_t TFontContainer::ColorPaletteIndex() {
    if (!fPalettes->ValidIndex(fColorPaletteIndex)) {
        fColorPaletteIndex = 0;
    }
    return fColorPaletteIndex;
}

// The value is stored unchecked, and ColorPaletteIndex corrects it when it is next read. Setting
// the same value again causes no notification.
void TFontContainer::SetColorPaletteIndex(int32_t aValue) {
    if (aValue == fColorPaletteIndex) {
        return;
    }
    BeginUpdate();
    fColorPaletteIndex = aValue;
    FontSettingsChanged();
    EndUpdate();
}

int32_t TFontContainer::ColorPaletteEntryIndex() {
    if (!fPalettes->ValidEntryIndex(fColorPaletteEntryIndex)) {
        fColorPaletteEntryIndex = 0;
    }
    return fColorPaletteEntryIndex;
}

// Unlike the palette selection, this sends no change notification; the range is checked on
// reading.
void TFontContainer::SetColorPaletteEntryIndex(int32_t aValue) {
    fColorPaletteEntryIndex = aValue;
}

// Despite its name, the argument is compared with the number of colours, so it is an entry within
// a palette. The foreground marker counts as valid.
bool TFontContainer::ValidPaletteId(int32_t aPaletteIndex) const {
    return aPaletteIndex == kForegroundPaletteEntry ||
           (aPaletteIndex >= 0 && aPaletteIndex < PaletteColorsCount());
}

TFontPalette* TFontContainer::AddDefaultPalette() {
    return fPalettes->AddDefaultPalette();
}

// Existing palettes are kept, but the selection is reset in either case.
void TFontContainer::InitPalette() {
    if (fPalettes->Count() == 0) {
        AddDefaultPalette();
    }
    ResetPaletteSelection();
}

TFontPalette* TFontContainer::InsertPalette(int32_t aIndex) {
    auto palette = std::make_unique<TFontPalette>();
    TFontPalette* result = palette.get();
    // The pointer is released only after the insertion, so an exception from Insert still frees
    // the palette; from then on the list owns it.
    fPalettes->Insert(aIndex, result);
    palette.release();
    return result;
}

// Colour layers name entries and not palettes, so none of them has to be adjusted here.
void TFontContainer::DeletePalette(int32_t aIndex) {
    fPalettes->Delete(aIndex);
}

// The colour goes into every palette at the same position, because a layer's entry number applies
// to whichever palette is selected.
void TFontContainer::InsertPaletteColor(int32_t aIndex, uint32_t aColor) {
    // All palettes are checked before any is changed; an error halfway through would leave them
    // with different lengths.
    for (const TFontPalette* palette : *fPalettes) {
        CheckPaletteEntryIndex(*palette, aIndex, true);
    }
    for (TFontPalette* palette : *fPalettes) {
        auto color = std::make_unique<TFontColor>(aColor);
        palette->Insert(aIndex, color.get());
        color.release();
    }
    // After an insertion at 2, layers naming 2 or more move up by one and keep their colour, while
    // 0 and 1 stay.
    ShiftPaletteEntries(*this, aIndex, 1);
}

void TFontContainer::DeletePaletteColor(int32_t aIndex) {
    for (const TFontPalette* palette : *fPalettes) {
        CheckPaletteEntryIndex(*palette, aIndex, false);
    }
    // Deleting entry 2 turns 3 into 2 and 4 into 3. Layers that name entry 2 itself are not
    // shifted.
    ShiftPaletteEntries(*this, aIndex + 1, -1);
    for (TFontPalette* palette : *fPalettes) {
        palette->Delete(aIndex);
    }
}

void TFontContainer::AddColorLayer(int32_t aBaseGlyphIndex, int32_t aLayerGlyphIndex,
                                   int32_t aPaletteEntryIndex) {
    TGlyphContainer* base = Items(aBaseGlyphIndex);
    TGlyphContainer* layer = Items(aLayerGlyphIndex);
    base->ColorGlyphs()->Add(layer, aPaletteEntryIndex);
}

// Returns the entry of the first layer, in glyph order, that draws the given glyph; failing that,
// the entry of the first palette closest to blue. That palette is fetched before the search, so
// the font must have at least one.
int32_t TFontContainer::GetBestColorIndex(int32_t aGlyphIndex) const {
    const TFontPalette* first = fPalettes->Items(0);
    // The glyph at that list position, whatever index it last stored.
    const TGlyphContainer* target = ValidGlyphId(aGlyphIndex) ? Items(aGlyphIndex) : nullptr;
    for (const TGlyphContainer* glyph : *this) {
        const TColorGlyphs& layers = *glyph->ColorGlyphs();
        // An invalid glyph index leaves the target null, which skips all layers and leads straight
        // to the colour search.
        for (int32_t i = 0; target != nullptr && i < layers.Count(); ++i) {
            if (layers.Items(i)->Glyph() == target) {
                return layers.Items(i)->PaletteEntryIndex();
            }
        }
    }
    return first->FindClosestColor(kOpaqueBlue);
}

// Found glyphs are added to the caller's list, and the result looks at the whole list, so it
// answers for this colour only if the list was empty on entry.
bool TFontContainer::ColorInUse(int32_t aColorIndex, TGlyphContainerList& aGlyphList) const {
    for (TGlyphContainer* glyph : *this) {
        if (glyph->UsesColor(aColorIndex)) {
            aGlyphList.Add(glyph);
        }
    }
    return aGlyphList.Count() > 0;
}

void TFontContainer::ClearColorGlyphs() {
    for (TGlyphContainer* glyph : *this) {
        glyph->ClearColorGlyphs();
    }
}

void TFontContainer::RemoveDeletedGlyphsFromColor() {
    for (TGlyphContainer* glyph : *this) {
        glyph->RemoveDeletedGlyphsFromColor();
    }
}

void TFontContainer::ConvertCOLRtoSVG(bool aIncludeCPAL, bool aSingleLine) {
    // Whole units: 1000 per em gives 31, 2048 gives 64.
    const int32_t strokeWidth = fGlobalMetrics->fUnitsPerEm / 32;
    // Read through the getter, so a selection that is no longer valid is corrected before the
    // glyphs use it.
    const int32_t paletteIndex = ColorPaletteIndex();
    for (TGlyphContainer* glyph : *this) {
        // A glyph that already has an SVG document keeps it, so a second run does not rebuild
        // earlier results.
        if (glyph->SVGDocument().Size() == 0) {
            glyph->ConvertCOLRtoSVG(aIncludeCPAL, aSingleLine, strokeWidth, paletteIndex);
        }
    }
}

} // namespace qm
