#pragma once
// Colour glyphs in the layered model and the font's palettes.
//
// TColorGlyphs is the layer list of one base glyph: each layer is another glyph of the font painted in
// one palette entry, first layer painted first. The palettes of a font (TPalettesList) all have the same
// number of entries; colours are ARGB, and the entry index kForegroundPaletteEntry (0xFFFF) stands for the
// foreground (text) colour.
//
// Palette project records:
//   TPalettesList  palette count: UInt16 big-endian, then that many palette records
//   TFontPalette   entry count: Int32, foreground: UInt32, background: UInt32, entries: UInt32 each, all
//                  little-endian (format versions 20 and later). Older versions: entry count UInt16, then
//                  foreground and background as Int32 system colours (0x00BBGGRR), then the entries as
//                  UInt32 ARGB, all big-endian.

#include "foundation/base_object.h"
#include "foundation/colors.h"
#include "geometry/point_blocks.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>

namespace qm {

class TBaseLayer;
class TCanvas;
class TFontPalette;
class TGlyphContainer;
class TStream;
struct TDoubleRect;
struct TOutlineDrawOptions;
struct TOutlinePositionScaleTransformData;

inline constexpr int32_t kForegroundPaletteEntry = 0xFFFF;

// One colour layer: a glyph (not owned) painted in a palette entry.
class TColorGlyph {
public:
    TColorGlyph() = default;
    TColorGlyph(TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex)
        : fGlyph(aGlyph), fPaletteEntryIndex(aPaletteEntryIndex) {}

    TGlyphContainer* Glyph() const { return fGlyph; }
    void SetGlyph(TGlyphContainer* aGlyph) { fGlyph = aGlyph; }
    int32_t PaletteEntryIndex() const { return fPaletteEntryIndex; }
    void SetPaletteEntryIndex(int32_t aValue) { fPaletteEntryIndex = aValue; }

    TGlyphContainer* fGlyph = nullptr;
    int32_t fPaletteEntryIndex = 0;
};

class TColorGlyphs : public TObjectEx {
    QM_CLASS(TColorGlyphs, TObjectEx)
public:
    TColorGlyphs();
    TColorGlyphs(const TColorGlyphs&) = delete;
    TColorGlyphs& operator=(const TColorGlyphs&) = delete;
    // Detaches the selection's notification before the selection goes; no event.
    ~TColorGlyphs() override;

    // One per glyph: from the per-thread block storage of the points, as the glyph.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    // Each edit calls OnChange once after the change; an index outside the list raises
    // EArgumentOutOfRangeException and changes nothing.
    void Add(TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex);
    void Insert(int32_t aIndex, TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex);
    void Delete(int32_t Index);
    void Clear();
    // Moves one layer from aFrom to aTo.
    void ChangeGlyphOrder(int32_t aFrom, int32_t aTo);
    void SetPaletteEntryIndex(int32_t aMemberIndex, int32_t aPaletteEntryIndex);
    // Clears, then adds each layer of aSrc (same glyphs and entries); one OnChange.
    void Assign(const TColorGlyphs& aSrc);

    TColorGlyph* GetItem(int32_t Index) const { return fColorGlyphs.Items(Index); }
    TColorGlyph* Items(int32_t Index) const { return GetItem(Index); }
    int32_t Count() const { return fColorGlyphs.Count(); }
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }

    // Some layer uses aGlyph.
    bool Contains(const TGlyphContainer* aGlyph) const;
    // Some layer glyph carries gfUsedBy.
    bool ContainsMarkedComponent() const;
    // Some layer glyph is in gsOutlineChanged.
    bool HasMemberChanges() const;
    // Some layer uses palette entry aIndex.
    bool UsesColor(int32_t aIndex) const;
    void ResetStates() { fStates = TLayerStates(); }

    // The union of the layer glyphs' ink boxes at aLayer (null: the default master); (0, 0, 0, 0)
    // without layers.
    TDoubleRect GetBoundingBox(TBaseLayer* aLayer) const;
    // Each layer glyph's drawing at the transform's layer, in layer order, filled (when the options fill)
    // in its entry of aFontPalette; only the first layer draws the background and the metrics. Without
    // layers, the transform's layer draws as a plain outline (color_glyph_drawing.cpp).
    void DrawOnBitmap(TCanvas& aCanvas, const TOutlineDrawOptions& aOutlineDrawOptions,
                      const TOutlinePositionScaleTransformData& aOutlinePositionScaleTransformData,
                      const TFontPalette& aFontPalette) const;

    TElementSelection& ColorGlyphSelection() { return fSelection; }
    const TElementSelection& ColorGlyphSelection() const { return fSelection; }
    const TLayerStates& States() const { return fStates; }

    const TNotifyEvent& OnChange() const { return fOnChange; }
    void SetOnChange(TNotifyEvent aEvent) { fOnChange = std::move(aEvent); }
    const TNotifyEvent& OnSelectionChange() const { return fOnSelectionChange; }
    void SetOnSelectionChange(TNotifyEvent aEvent) { fOnSelectionChange = std::move(aEvent); }

    TObjectList<TColorGlyph> fColorGlyphs;
    TElementSelection fSelection;
    TLayerStates fStates;
    TNotifyEvent fOnChange;
    TNotifyEvent fOnSelectionChange;

private:
    void DoChange();
    // A change of the layer selection: lsSelectionChanged, then OnSelectionChange.
    void SelectionChanged();
};

class TFontColor {
public:
    TFontColor() = default;
    explicit TFontColor(TAlphaColor aColor) : fColor(aColor) {}

    TAlphaColor Color() const { return fColor; }
    void SetColor(TAlphaColor aColor) { fColor = aColor; }

    TAlphaColor fColor = 0;
};

class TFontPalette : public TObjectList<TFontColor> {
public:
    static constexpr TAlphaColor kDefaultForegroundColor = 0xFF000000;
    static constexpr TAlphaColor kDefaultBackgroundColor = 0xFFFFFFFF;

    explicit TFontPalette(bool AOwnsObjects = true) : TObjectList<TFontColor>(AOwnsObjects) {}

    // Appends an entry of that colour.
    void AddColor(TAlphaColor aColor);
    // A deep copy with both special colours.
    void Assign(const TFontPalette& aPalette);
    // 0xFFFF: the foreground colour; an index outside the entries: opaque black; else the entry's.
    TAlphaColor GetColor(int32_t aIndex) const;
    // The first entry nearest in red, green and blue (alpha ignored); 0 for an empty palette.
    int32_t FindClosestColor(TAlphaColor aColor) const;

    // Reads one palette record of that format version, replacing the content. Raises EReadError for a
    // short stream or an entry count the stream cannot hold, and leaves the palette as it was.
    void LoadFromStream(TStream& aStream, int32_t aVersion);
    void SaveToStream(TStream& aStream) const;

    TAlphaColor ForegroundColor() const { return fForegroundColor; }
    void SetForegroundColor(TAlphaColor aColor) { fForegroundColor = aColor; }
    TAlphaColor BackgroundColor() const { return fBackgroundColor; }
    void SetBackgroundColor(TAlphaColor aColor) { fBackgroundColor = aColor; }

    TAlphaColor fForegroundColor = kDefaultForegroundColor;
    TAlphaColor fBackgroundColor = kDefaultBackgroundColor;
};

class TPalettesList : public TObjectList<TFontPalette> {
public:
    TPalettesList() = default;

    // The 19-entry default palette, appended.
    TFontPalette* AddDefaultPalette();
    // A deep copy.
    void Assign(const TPalettesList& aSource);
    // Reads the block of that format version, replacing the content. A short stream or a count it
    // cannot hold raises EReadError and leaves the list as it was.
    void LoadFromStream(TStream& aStream, int32_t aVersion);
    // More than 65535 palettes cannot be stored: raises EWriteError before writing anything.
    void SaveToStream(TStream& aStream) const;
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
    // False without palettes; else a valid entry of palette 0, or 0xFFFF.
    bool ValidEntryIndex(int32_t aIndex) const;
    // The entry count of palette 0; 0 without palettes.
    int32_t EntryCount() const;
};

// The default palette's colours, in entry order.
inline constexpr TAlphaColor kDefaultPaletteColors[19] = {
    0xFF000000, 0xFF808080, 0xFFC0C0C0, 0xFFFFFFFF, 0xFFFF0000, 0xFFFF7B00, 0xFFFFD438,
    0xFFFFF000, 0xFF08FF00, 0xFF99FF00, 0xFFB2F23D, 0xFF00FFF0, 0xFF00DDFF, 0xFFA7F5F0,
    0xFF0040FF, 0xFF0088FF, 0xFFBB00FF, 0xFFFF0088, 0xFFFF67B2};

} // namespace qm
