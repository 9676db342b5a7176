#pragma once
// TFontContainer: the in-memory font document. It is itself the owning list of the font's glyphs in
// glyph-index order (a glyph's list position is its glyph index), and owns every font-wide part: the
// character map, palettes, global metrics, variation sequences, gasp ranges, raw and hinting tables, tag
// settings, the variation data (axes, masters, named instances, style attributes, item variation store,
// variable-font subsets), the layout feature set and the event manager its views listen to.
//
// Where an operation takes a layer that may be null, null stands for the font's default master.
//
// Freeing. A closed font and the glyphs deleted in an update are freed on the garbage collector's
// thread while the main thread goes on editing other fonts. So every destructor of the font model frees
// only what it owns, after clearing its hooks: it sends no event and calls nothing through an owner,
// font, master, tag-settings, member-glyph or listener pointer. What is handed to the collector is
// detached first: deleted glyphs have left the glyph list and the character map, and the listeners have
// been told (GlyphsDeleted), before the list of them is handed over.

#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/glyph_drawing.h"
#include "fontdata/view_callbacks.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class IFontContainerEventListener;
class TBaseLayer;
class TBaseLayerInstance;
class TCharacterContainer;
class TCharacterList;
class TFontContainerEventManager;
class TFontMasters;
class TFontPalette;
class TGaspRanges;
class TGlyphContainerList;
class TGlobalMetrics;
class TGlyphDictByName;
class THintingTables;
class TItemVariationStore;
class TOpenTypeFeatureSet;
class TPalettesList;
class TStyleAttributes;
class TTagSettings;
class TUniVarSequences;
class TUnknownTables;
class TVarInstance;
class TVarInstances;
class TVariationAxes;
class TVFVariableFonts;

// The list of the glyphs deleted in one update: it owns them, and no hook of it reaches the font.
using TDeletedGlyphList = TGlyphListEx;

class TFontContainer : public TObjectEx, public TGlyphListEx {
    QM_CLASS(TFontContainer, TObjectEx)
public:
    // An empty document: no glyphs, no axes, no masters. Its parts are created in a fixed order (the
    // event manager first, the name dictionary last); a failure frees what was built and goes on.
    TFontContainer();
    TFontContainer(const TFontContainer&) = delete;
    TFontContainer& operator=(const TFontContainer&) = delete;
    // Frees the parts in a fixed order (the name dictionary and the feature set first, the masters before
    // the axes they refer to, the event manager last), then the glyphs.
    ~TFontContainer() override;

    // The font is in glyph-index order: the identity searches of the glyph list would sort it by address
    // and so renumber the font.
    bool Find(const TGlyphContainer* aGlyphContainer, int32_t& aIndex) = delete;
    bool FindKey(uintptr_t aKey, int32_t& aIndex) = delete;
    bool ExistsEx(const TGlyphContainer* aGlyphContainer) = delete;
    bool AddUnique(TGlyphContainer* aGlyphContainer) = delete;
    void SortNeeded() = delete;

    // The identity of this document instance, told apart from every other font of the run: a paste
    // compares it to recognise data that came from the same font. Milliseconds of the steady clock in
    // 32 bits, raised above the last identity issued so that fonts created in one tick differ.
    uint32_t FontId() const { return fFontId; }
    void SetFontId(uint32_t aValue) { fFontId = aValue; }

    TFontContainerEventManager* Events() const { return fEvents.get(); }
    TCharacterList* Characters() const { return fCharacters.get(); }
    TPalettesList* Palettes() const { return fPalettes.get(); }
    TUniVarSequences* UniVarSequences() const { return fUniVarSequences.get(); }
    TGlobalMetrics* GlobalMetrics() const { return fGlobalMetrics.get(); }
    TGaspRanges* GaspRanges() const { return fGaspRanges.get(); }
    TUnknownTables* UnknownTables() const { return fUnknownTables.get(); }
    THintingTables* HintingTables() const { return fHintingTables.get(); }
    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet.get(); }
    TTagSettings* Tags() const { return fTags.get(); }
    TBaseLayerInstance* LayerInstance() const { return fLayerInstance.get(); }
    TVariationAxes* VariationAxes() const { return fVariationAxes.get(); }
    TFontMasters* FontMasters() const { return fFontMasters.get(); }
    TVarInstances* VarInstances() const { return fVarInstances.get(); }
    TStyleAttributes* StyleAttributes() const { return fStyleAttributes.get(); }
    TItemVariationStore* ItemVariationStore() const { return fItemVariationStore.get(); }
    TVFVariableFonts* VariableFonts() const { return fVariableFonts.get(); }
    TGlyphDictByName* GlyphNameSearcher2() const { return fGlyphNameSearcher2.get(); }
    // The glyphs deleted in the current update; null outside an update.
    TDeletedGlyphList* DeletedGlyphList() const { return fDeletedGlyphList.get(); }
    TCharacterList* DeletedCharacters() const { return fDeletedCharacters.get(); }

    bool IsUpdating() const { return fIsUpdating; }
    uint32_t UpdateCount() const { return fUpdateCount; }
    // At least one axis is used.
    bool IsVariable() const;
    bool IsSymbol() const { return fIsSymbol; }
    bool IncludesVertical() const { return fIncludesVertical; }
    void SetIncludesVertical(bool aValue) { fIncludesVertical = aValue; }
    bool AutoUpdateLinkedMetrics() const { return fAutoUpdateLinkedMetrics; }

    // Empties every part and removes (frees) all glyphs. The layer instance first lets go of the master
    // it may borrow, since the masters are freed.
    void ClearAll();
    // Clears the feature set fully, the palettes, the character map and the variation sequences; glyphs,
    // metrics and variation data stay.
    void Empty();
    // A glyph of this font that is in no list; the caller frees it.
    std::unique_ptr<TGlyphContainer> CreateTempGlyph();

    // The family name, trimmed; for a static font whose default instance's style is not exactly
    // "Regular", a blank and the trimmed style follow. "Font" when that is empty.
    std::u16string DisplayName() const;
    // The family and the default instance's style as a PostScript font name.
    std::u16string CalcFileName() const;
    // Forwards to fOnProgress (the container as sender, not forced) when one is assigned.
    void DoProgress(const std::u16string& aActivity, int32_t aPercentage);
    void InitOutlineDrawOptions(TOutlineDrawOptions& aOutlineDrawOptions, int32_t aCurrentPPI,
                                TGlyphDrawMode aGlyphDrawMode, TGlyphOutlineMode aGlyphOutlineMode,
                                bool aFilledOutline, bool aInEditor) const;
    static TGlyphOutlineMode OutlineMode(TOpenContours aOpenContours, int32_t aGlyphOutlineFillMode);

    // The listeners of the font's events (passed to the event manager).
    void AddListener(IFontContainerEventListener* aListener);
    void RemoveListener(IFontContainerEventListener* aListener);

    // The named instance at the default master's location; without one the instance list's stand-by
    // instance, never null.
    TVarInstance* GetDefaultVarInstance() const;

    // Update brackets, as far as deleted glyphs go. The first BeginUpdate creates the deleted-glyph and
    // deleted-character lists. The outermost EndUpdate takes the glyphs in gsDeletePending out of the
    // glyph list and the character map, renumbers, and (with aDispatch) tells the listeners
    // (GlyphsDeleted, then FontChanged when flags are set); then it resets the glyph states and hands the
    // two lists to the garbage collector.
    void BeginUpdate();
    void EndUpdate(bool aDispatch = true);
    // The glyph indexes no longer match the list positions.
    void SetDirtyGlyphIndexes();
    // When the indexes are dirty, writes each glyph's list position into it.
    void UpdateIndexes();

    // Characters: an entry mapping aCodepoint to the glyph at aGlyphIndex.
    void AddCharacter(int32_t aCodepoint, int32_t aGlyphIndex);
    // Detaches the entry (its code point leaves the glyph), moves it to the deleted characters and out
    // of the character map; needs an open update.
    void RemoveCharacter(TCharacterContainer* aCharacterContainer);
    // Removes every entry of aGlyph from the character map.
    void DeleteByGlyph(TGlyphContainer* aGlyph);

    // A new glyph of this font appended at the end, with a layer for the default master when there is
    // one; its glyph index is its position.
    TGlyphContainer* AddGlyph();
    // Glyph indexes equal to the list positions again.
    void UpdateGlyphIndexes();
    // For readers, on a font without glyphs: aCount new glyphs of this font without layers, numbered 0 ..
    // aCount - 1. A font that holds more glyphs first shrinks to aCount and still gains aCount more.
    // The new glyphs enter gsNew, so the call belongs inside an update bracket.
    void SetGlyphCount(int32_t aCount);
    // After loading every glyph: every glyph connects its components by their stored glyph indexes, then
    // every glyph breaks component cycles, then every glyph leaves gsLoading (three complete walks).
    void InitCompositeConnections();
    // 0 <= aGlyphIndex < Count.
    bool ValidGlyphId(int32_t aGlyphIndex) const;
    // The first glyph, from index 0 up, that is not aCurrentGlyph and whose name equals aName trimmed of
    // blanks and control characters at both ends (case-sensitive). An empty trimmed name finds nothing.
    bool GlyphByNameEx(const std::u16string& aName, const TGlyphContainer* aCurrentGlyph,
                       TGlyphContainer*& aGlyph) const;
    bool GlyphByName(const std::u16string& aName, TGlyphContainer*& aGlyph) const;
    // The found glyph's index, or -1.
    int32_t GlyphIndexByName(const std::u16string& aName) const;

    // The slant at aLayer: the caret offset and italic angle (degrees) of the master metrics there; a
    // used "slnt" axis overrides the angle with the location's user value on it. The angle is clamped to
    // -60 .. 60.
    TSlantData SlantData(const TBaseLayer* aLayer) const;
    // SlantData(aLayer).SlantAngle.
    double ItalicAngle(const TBaseLayer* aLayer) const;

    // In the default-master outline of every glyph, the components that refer to aMember are moved
    // horizontally by aDiffX, so the composites using aMember keep their look when its left side
    // bearing changes.
    void MoveCompositeMembers(const TGlyphContainer* aMember, double aDiffX);

    // Removes those usage flags from every glyph.
    void ClearFlags(TGlyphContainerFlags aFlags);
    // Prepares every glyph for the calculation of its OpenType class (TGlyphContainer::InitOTTypeCalc).
    void InitOTTypeCalc(bool aRecalcOTType);

    // ---- palettes, colour glyphs and gasp ranges
    //
    // Every palette of a font has the entry count of palette 0, and the operations below keep them in
    // step; the entry index kForegroundPaletteEntry (0xFFFF) is the foreground colour and is never
    // renumbered.

    // The palette that shows colour glyphs. Reading resets an index outside the palettes to 0; writing
    // another value stores it inside an update bracket and reports a settings change.
    int32_t ColorPaletteIndex();
    void SetColorPaletteIndex(int32_t aValue);
    // The entry preselected for new colour layers. Reading resets an entry that palette 0 lacks (and
    // every entry while there is no palette) to 0; writing stores it without notification.
    int32_t ColorPaletteEntryIndex();
    void SetColorPaletteEntryIndex(int32_t aValue);
    // The entry count of the first palette; 0 without palettes.
    int32_t PaletteColorsCount() const;
    // 0 <= aPaletteIndex < PaletteColorsCount, or 0xFFFF.
    bool ValidPaletteId(int32_t aPaletteIndex) const;
    // Palette 0, and in it the entry nearest to opaque blue. Without any palette raises the palette
    // list's EArgumentOutOfRangeException (callers create a default palette first).
    void ResetPaletteSelection();
    // Appends the 19-entry default palette.
    TFontPalette* AddDefaultPalette();
    // The default palette when the font has none; then palette 0 and its entry nearest to opaque blue.
    void InitPalette();
    // A new palette without entries at aIndex (0 .. count); DeletePalette frees the one at aIndex.
    TFontPalette* InsertPalette(int32_t aIndex);
    void DeletePalette(int32_t aIndex);
    // An entry of aColor (ARGB) at aIndex in every palette; the colour layers naming aIndex or a later entry
    // move up one. An index that some palette cannot take raises its list error before anything changes.
    void InsertPaletteColor(int32_t aIndex, uint32_t aColor);
    // The layers naming a later entry than aIndex move down one (those naming aIndex keep it, now the
    // next colour); then entry aIndex leaves every palette. An index outside some palette raises its list
    // error before anything changes.
    void DeletePaletteColor(int32_t aIndex);

    // A layer of the glyph at aLayerGlyphIndex in that entry, appended to the glyph at aBaseGlyphIndex.
    void AddColorLayer(int32_t aBaseGlyphIndex, int32_t aLayerGlyphIndex, int32_t aPaletteEntryIndex);
    // The entry of the first colour layer (glyphs in order, their layers in order) that paints the glyph
    // at aGlyphIndex; else the entry of palette 0 nearest to opaque blue. Without palettes raises the
    // palette list's EArgumentOutOfRangeException.
    int32_t GetBestColorIndex(int32_t aGlyphIndex) const;
    // Appends, in glyph order, every glyph with a colour layer in entry aColorIndex; true when aGlyphList
    // is not empty afterwards (it is not cleared first).
    bool ColorInUse(int32_t aColorIndex, TGlyphContainerList& aGlyphList) const;
    // Empties the colour layers and the SVG document of every glyph.
    void ClearColorGlyphs();
    // In every glyph, the colour layers whose glyph is in gsDeletePending, last to first.
    void RemoveDeletedGlyphsFromColor();
    // Every glyph without an SVG document gets one made of its colour layers, in palette
    // ColorPaletteIndex with a stroke of units per em div 32; the others keep theirs.
    void ConvertCOLRtoSVG(bool aIncludeCPAL, bool aSingleLine);

    // Without any gasp range: the ranges of weight class 400, whose limits also go to the first ten gasp
    // values of every primary master. A font with ranges is left as it is.
    void UpdateGasp();

    // ---- end of palettes, colour glyphs and gasp ranges

    // Fields, in declaration order.
    bool fIsUpdating = false;
    uint32_t fFontId = 0;
    bool fDirtyGlyphIndexes = false;
    bool fHaveOptionsChanged = false;
    bool fHaveSettingsChanged = false;
    bool fHaveGlyphIndexesChanged = false;
    bool fHaveEncodingChanged = false;
    bool fHaveOpenTypeFeaturesChanged = false;
    bool fHaveMastersChanged = false;
    bool fHaveAxesChanged = false;
    bool fHaveGlyphSelectionChanged = false;
    bool fHaveValidationChanged = false;
    uint32_t fUpdateCount = 0;
    uint32_t fFastGlyphNameSearchCount = 0;
    std::unique_ptr<TDeletedGlyphList> fDeletedGlyphList;
    std::unique_ptr<TPalettesList> fPalettes;
    int32_t fColorPaletteIndex = 0;
    int32_t fColorPaletteEntryIndex = 0;
    std::unique_ptr<TCharacterList> fDeletedCharacters;
    std::unique_ptr<TCharacterList> fCharacters;
    std::unique_ptr<TGlobalMetrics> fGlobalMetrics;
    std::unique_ptr<TUniVarSequences> fUniVarSequences;
    std::unique_ptr<TGaspRanges> fGaspRanges;
    std::unique_ptr<TUnknownTables> fUnknownTables;
    std::unique_ptr<THintingTables> fHintingTables;
    std::unique_ptr<TTagSettings> fTags;
    std::unique_ptr<TBaseLayerInstance> fLayerInstance;
    std::unique_ptr<TFontMasters> fFontMasters;
    std::unique_ptr<TVariationAxes> fVariationAxes;
    std::unique_ptr<TVarInstances> fVarInstances;
    std::unique_ptr<TStyleAttributes> fStyleAttributes;
    std::unique_ptr<TItemVariationStore> fItemVariationStore;
    std::unique_ptr<TFontContainerEventManager> fEvents;
    bool fIsSymbol = false;
    TOnExtendedProgress fOnProgress;
    std::unique_ptr<TGlyphDictByName> fGlyphNameSearcher2;
    bool fSyncCoordinates = false;
    bool fIncludesVertical = false;
    std::unique_ptr<TVFVariableFonts> fVariableFonts;
    bool fAutoUpdateLinkedMetrics = true;
    // The font may not be changed (automatic layout class names then become "RO").
    bool fIsReadOnly = false;
    std::unique_ptr<TOpenTypeFeatureSet> fFeatureSet;

private:
    // Frees the parts in the destruction order; safe on a partly built container.
    void FreeParts() noexcept;
    // The events of the outermost EndUpdate: GlyphsDeleted (aDeleted, when not empty), FontChanged (the
    // change flags, which are then cleared), GlyphSyncSelection.
    void DispatchChanges(TDeletedGlyphList& aDeleted);
    // The glyphs in gsDeletePending move, last index first, from the glyph list to aDeleted without
    // being freed; the indexes are then dirty. Nothing when no glyph is marked.
    void ProcessDeletedGlyphs(TDeletedGlyphList& aDeleted);
    void ResetGlyphStates();
};

// The identity a new font gets: the steady clock's milliseconds in 32 bits, or the last identity
// issued plus 1 when that is not above it (unsigned comparison, so the clock may wrap).
uint32_t NextFontId();

} // namespace qm
