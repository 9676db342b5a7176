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
#include "fontcontainer/glyph_name_generation.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/kinds/view_callbacks.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

class IFontContainerEventListener;
class TBaseGlyphLayer;
class TBaseLayer;
class TVariationMetrics;
class TBaseLayerInstance;
class TCharacterContainer;
class TCharacterList;
class TFontContainerEventManager;
class TFontMaster;
class TFontMasters;
class TFontPalette;
class TGaspRanges;
class TGlyphContainerList;
class TGlobalMetrics;
class TGlyphDictByName;
class TGlyphNameSet;
class TIntegerList;
class THintingTables;
class TItemVariationStore;
class TOpenTypeFeatureSet;
class TPalettesList;
class TStream;
class TStringList;
class TStyleAttributes;
class TTagSettings;
class TUniVarSequences;
class TUnknownTables;
class TVarInstance;
class TVarInstances;
class TVariationAxes;
class TVFVariableFont;
class TVFVariableFonts;
class TVarCoordinates;
class TVariationAxis;
class TStatAxisValue;
class TSingleName;
class TSingleNameList;
struct TFixedRec;
struct TBoundingBoxInfo;
struct TCalculatedProperties;
struct TCharRangeInfo;
class TCharacterRange;
struct TGlyphMetrics;
enum class TGlyphSortBy : uint8_t;
struct TUnicodeRanges;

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
    // The tables of the font file last imported that the document does not model but an export may
    // write again while they still describe the font: the tables of other programs that index the glyphs
    // or the cvt (hdmx, LTSH, VDMX, cvar, ...) and the CFF and VORG tables whose values a CFF export
    // keeps. Filled by the import; never saved with the document nor copied with it; ClearAll empties it.
    TUnknownTables* AsReadTables() const { return fAsReadTables.get(); }
    // Notes the glyphs the font now has, in their order, as the glyphs the as-read tables describe.
    void RecordGlyphsAsRead();
    // The font has exactly the glyphs RecordGlyphsAsRead noted, in that order; false when none were.
    bool GlyphsAsRead() const;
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
    // Switches between Unicode and symbol encoding (its characters in U+F000 .. U+F0FF): when the value
    // changes, every character is rewritten to the other encoding through the system code page, the
    // characters without a code there are removed, then duplicates; the indexes and the encoding are
    // reported changed at the end of the current update bracket. Readers that only record the encoding
    // a file states set fIsSymbol.
    void SetIsSymbol(bool aValue);
    // SetIsSymbol, then every named instance gets the PANOSE and family class of a symbol (Unicode) font
    // and the character ranges are recomputed.
    void ConvertToSymbolEx();
    void ConvertToUnicodeEx();
    bool IncludesVertical() const { return fIncludesVertical; }
    void SetIncludesVertical(bool aValue) { fIncludesVertical = aValue; }
    bool AutoUpdateLinkedMetrics() const { return fAutoUpdateLinkedMetrics; }
    void SetAutoUpdateLinkedMetrics(bool aValue) { fAutoUpdateLinkedMetrics = aValue; }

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
    const TOnExtendedProgress& OnProgress() const { return fOnProgress; }
    void SetOnProgress(TOnExtendedProgress aValue) { fOnProgress = std::move(aValue); }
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

    // ---- update brackets and the change dispatch
    //
    // Every change runs inside nestable brackets. While one is open, changes are only recorded (glyph
    // and layer states, the change flags below) and deleted glyphs are only marked. The outermost
    // EndUpdate takes the marked glyphs out, renumbers, and with aDispatch brings the derived data up
    // to date (usage flags, automatic member positions, linked metrics) and tells the listeners, inside
    // one dispatch bracket, in this order: GlyphsDeleted, FontChanged, GlyphsInserted, GlyphsChanged,
    // GlyphPropertiesChanged, GlyphOutlineSelectionChanged, GlyphSyncSelection, each only with content.
    // Then every glyph's states are reset and the deleted glyphs and characters go to the garbage
    // collector. Without aDispatch the change flags wait for the next dispatching end. When a listener
    // raises, the states are still reset, the lists handed over and the update closed before the
    // exception goes on.

    // The first BeginUpdate creates the deleted-glyph and deleted-character lists.
    void BeginUpdate();
    void EndUpdate(bool aDispatch = true);
    // aBody inside an update bracket, closed with aDispatch also when aBody raises.
    template <class F> void RunInsideUpdate(bool aDispatch, F&& aBody) {
        BeginUpdate();
        try {
            aBody();
        } catch (...) {
            EndUpdate(aDispatch);
            throw;
        }
        EndUpdate(aDispatch);
    }

    // Change notifications: each only records what the next dispatch reports.
    // fsOpenTypeFeatures.
    void AnchorsChanged();
    // fsAxes and fsSettings; the cached interpolations go and the axes' ranges are recomputed.
    void AxesChanged();
    void EncodingChanged();
    void FontOptionsChanged();
    void FontSettingsChanged();
    // The GlyphSyncSelection event.
    void ForceSyncSelection();
    // fsMasters and fsSettings; the font is shown at the default master again, the cached
    // interpolations go and the axes' ranges are recomputed.
    void MastersChanged();
    // No event: the cached interpolations go and the axes' ranges are recomputed.
    void MastersLocationChanged();
    // fsOpenTypeFeatures, and all that AxesChanged does.
    void OpenTypeFeaturesChanged();
    // fsValidation; every glyph forgets its validation result.
    void ClearValidationIssues();

    // The glyph indexes no longer match the list positions (fsIndexes). Outside any bracket the glyphs
    // are renumbered and the listeners told at once.
    void SetDirtyGlyphIndexes();
    // When the indexes are dirty, writes each glyph's list position into it.
    void UpdateIndexes();
    // The feature set marks the layout usage flags (recomputing the OpenType classes when asked), then
    // UpdateGlyphMemberFlags.
    void UpdateUsageFlags(bool aRecalcOTType);
    // The composite-member, colour-member and variation-sequence flags from scratch.
    void UpdateGlyphMemberFlags();
    // Removes those usage flags from every glyph; an empty set removes all of them.
    void ClearFlags(TGlyphContainerFlags aFlags);
    // Recomputes the combined layer states of every glyph (an outline change invalidates its layers'
    // compatibility).
    void CalcCombinedStates();
    // Unless the font is read-only: repositions the auto-attached composites and, when linked metrics
    // update automatically, UpdateLinkedMetricsOfChangingGlyphs. With aAskChangedDependancies every
    // glyph's HasChangedDependancy is asked in the walk that marks the glyphs changing (also when the
    // font is read-only), as the dispatch needs before the members are positioned.
    void ProcessAutoAttach(bool aAskChangedDependancies = false);
    // Recomputes the linked metrics of the glyphs in gsChanging, in sweeps over the font: a glyph waits
    // while a glyph it uses as a component (at any depth) is still changing, so components are done
    // before their composites; glyphs of a component cycle are left as they are.
    void UpdateLinkedMetricsOfChangingGlyphs();

    // Deferred deletion. A glyph is deleted by marking it (TGlyphContainer::MarkForDeletion); it stays
    // in the list until the outermost EndUpdate.
    // Moves every marked glyph to the end, the last first, so the marked glyphs end at the tail in
    // reverse of their order; the indexes are then dirty.
    void MoveGlyphsMarkedForDeletion();
    // Called once the deleting action has written its undo data: the moves of
    // MoveGlyphsMarkedForDeletion, no glyph left in gsStoreDataForUndo, DeleteMarkedGlyphs, then
    // renumbering: the survivors are numbered 0 .. n - 1 and the marked glyphs follow them.
    void DataForUndoStored();
    // Removes every reference to the marked glyphs from the character map, the feature set and the
    // variation sequences.
    void DeleteMarkedGlyphs();
    // Lets the feature set prepare for the deletion of the marked glyphs (before DataForUndoStored).
    void PrepareForGlyphDeletion();
    // On a working copy for export, in a bracket of its own closed without dispatch: every glyph without
    // a layer for aLayer (null: the default master) that no glyph with one uses as a component there is
    // deleted, and colour layers using deleted glyphs are dropped.
    void RemoveGlyphsWithoutLayer(TBaseLayer* aLayer);

    // ---- a new font

    // In one update bracket (dispatching, closed also on failure): everything cleared; a default master
    // with its named instance; 2048 units per em, revision 1.0, created and modified now; the PANOSE and
    // code pages of a Unicode or a symbol font; glyph 0 ".notdef" with the missing-glyph drawing and
    // glyph 1 "space" (550 wide) mapped to U+0020 and U+00A0, or to U+F020 in a symbol font; family
    // "New Font", style "Regular"; one gasp range for all sizes.
    void Init(bool aIsSymbol, int32_t aFontEmbedding);

    // ---- masters, axes and instances

    // A default master (made when there is none), a named instance at its location (made at the axes'
    // defaults when there is none, included only in a font without used axes) which becomes selected,
    // and the font shown at the default master.
    void ForceDefaultInstance();
    // The masters' metrics interpolators and every glyph's layer interpolator and compatibility values
    // are dropped.
    void InvalidateVariations();
    // The name a location is shown by: a master's own name; else the style name of the named instance at
    // the layer's coordinates; else the name of the master at its tuple; else the axes' text of the tuple.
    std::u16string GetLayerName(const TBaseLayer& aLayer) const;
    // Every used axis's minimum, maximum and default from its value map's ends, the masters' locations
    // (the default master giving the default) and the feature variations' conditions, which only widen;
    // then every master recomputes its normalised tuple. Unused axes keep their values.
    void UpdateAxesValues();
    // The weight class of the instance from its "wght" coordinate and its width class from its "wdth"
    // coordinate taken as a width percentage (used axes only); for PANOSE family types 2, 3 and 4 the
    // PANOSE weight then follows the weight class.
    void UpdateAxisValues(TVarInstance& aVarInstance);
    // Every master without a name gets one made from the data (the named instance at its location, else
    // its STAT values or axis values in axis order), then names are made unique and colours assigned.
    void ProcessFontMasters();

    // Edits of the axes, masters and instances, kept in step in every place that refers to them (the
    // masters, the named instances, the shown location, the glyph layers, the layout model and the STAT
    // records). An index outside its list raises the list's error before anything changes.

    // A new axis at aIndex (appended for aIndex < 0); a used one gives every master, instance and the
    // shown location a coordinate 0 at its place.
    TVariationAxis* AddVariationAxis(int32_t aIndex, bool aIsGlobal);
    // The STAT records lose the axis; a used axis also takes its coordinate and conditions along.
    void DeleteVariationAxis(int32_t aIndex);
    // One place up or down; the coordinates follow when both axes are used. A settings change.
    void MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo);
    // No axis stays used; the coordinates are left as they are.
    void ForceGlobalAxes();
    // The master's layers leave every glyph and the layout model, then the master goes. The only master
    // is refused with FontException.
    void DeleteMaster(int32_t aIndex);
    // Every glyph and layout value gets a layer for aMaster (interpolated when missing), which becomes
    // the default master.
    void ForceDefault(TFontMaster* aMaster);
    // aSource's default master becomes a master of this font at aCoordinates (the default master when
    // the font has none), with its named instance. An empty font takes the whole source font; otherwise
    // the glyphs' empty layers are filled (ImportMasterData). Inside a bracket closed without dispatch.
    void ImportMaster(TFontContainer& aSource, const TVarCoordinates& aCoordinates);
    // For every glyph of the source with a counterpart here (by code point, else by name) whose layer
    // for aDstMaster has no outline: the source's drawing at aSrcMaster, and its tag colour; then the
    // layout model's positioning values of that master.
    void ImportMasterData(TFontMaster* aDstMaster, TFontContainer& aSrcContainer, TFontMaster* aSrcMaster);
    // An instance at the axes' defaults, appended.
    TVarInstance* AddVarInstance();
    void DeleteInstance(int32_t aIndex);
    // The glyphs and the layout model keep only the default master's layers (and no feature
    // variations); masters, axes and instances stay.
    void ForceSingleInstance();
    // Reduces the font to its default master: the other masters' layers and the masters themselves,
    // every instance but the default master's, the STAT values off its location; no axis stays used.
    void RemoveVar();
    // Drops the instances, feature-variation ranges and STAT values outside the axes' ranges.
    void TruncateVariableFont();
    // The single substitutions of the feature variation that holds at aLayer move the code points from
    // their input to their output glyphs.
    void ApplyVariations(TBaseLayer* aLayer);

    // ---- STAT axis values and generated instances (font_container_stat.cpp)

    // STAT records from the style names of the included named instances, split into words per axis.
    void GenerateAxisValuesFromInstances();
    // STAT records of the registered axes' usual names for every used registered axis.
    void GenerateDefaultAxisValues();
    // aVarInstances becomes every combination of the STAT records' values, sorted by coordinates.
    void GenerateInstancesFromAxisValues(TVarInstances& aVarInstances);
    // Each appends a record when aValue lies in the axis's range, else returns null: format 1, format 3
    // (when the linked value is in range too), format 4 with a second axis, format 2 with its range.
    TStatAxisValue* AddAxisValue(TVariationAxis* aVariationAxis, double aValue, const std::u16string& aName,
                                 bool aElided);
    TStatAxisValue* AddAxisValueCombi(TVariationAxis* aVariationAxis1, double aValue1,
                                      TVariationAxis* aVariationAxis2, double aValue2,
                                      const std::u16string& aName, bool aElided);
    TStatAxisValue* AddAxisValueLinked(TVariationAxis* aVariationAxis, double aValue, double aLinkedValue,
                                       const std::u16string& aName, bool aElided);
    TStatAxisValue* AddAxisValueRange(TVariationAxis* aVariationAxis, TFixedRec aMin, double aValue,
                                      TFixedRec aMax, const std::u16string& aName, bool aElided);

    // ---- variable-font subset (font_container_subset.cpp)

    // Cuts the font (a working copy for export) down to the design space of the subset definition:
    // axes limited or pinned, masters and instances outside removed, layers, feature variations and
    // STAT values cut, the default master chosen anew. FontException "No masters found in subset %s"
    // when no master is left.
    void SubSet(const TVFVariableFont& vVariableFont);
    // The reduction to lower .. upper around default (user values, one per used axis).
    void ApplySubsetRanges(const TVarCoordinates& aLower, const TVarCoordinates& aDefault,
                           const TVarCoordinates& aUpper);

    // ---- characters

    // An entry mapping aCodepoint to the glyph at aGlyphIndex (EArgumentOutOfRangeException for an
    // invalid index).
    void AddCharacter(int32_t aCodepoint, int32_t aGlyphIndex);
    // AddCharacter of each code point, in list order.
    void AddCharacters(const TIntegerList& aCodepoints, int32_t aGlyphIndex);
    // Detaches the entry (its code point leaves the glyph), moves it to the deleted characters and out
    // of the character map; needs an open update.
    void RemoveCharacter(TCharacterContainer* aCharacterContainer);
    // Removes every entry of aGlyph from the character map.
    void DeleteByGlyph(TGlyphContainer* aGlyph);
    // RemoveCharacter of the entry Find locates for each code point of the list; needs an open update.
    void DeleteCharactersByCodepoint(const TIntegerList& aCodepoints);

    // ---- glyph insertion and order

    // InsertGlyph at the end.
    TGlyphContainer* AddGlyph();
    // A new glyph of this font (in gsNew, so the call belongs inside an update bracket) at aGlyphIndex
    // (0 .. Count, else EArgumentOutOfRangeException before anything changes), with a layer for the
    // default master when there is one. Inserted before the end, the indexes become dirty (fsIndexes).
    TGlyphContainer* InsertGlyph(int32_t aGlyphIndex);
    // InsertGlyph, named "_" and the index, with a default-master advance width of 0.6 em.
    TGlyphContainer* InsertGlyphEx(int32_t aGlyphIndex);
    // A glyph from a definition line ("name" or "name=comp1+comp2..."): with aNew a glyph inserted at
    // aIndex, named and, when the glyph-name list knows a code point for the name that the font does not
    // map yet, mapped to it; else the glyph at aIndex (EArgumentOutOfRangeException when there is none).
    // Its default-master outline is emptied and gets the resolvable components as members, positioned;
    // a glyph without members that is a base or a ligature becomes 0.8 em wide.
    void DoAddGlyphByDefinition(const std::u16string& aDefinition, int32_t aIndex, bool aNew);
    // Splits the text of aStrings into definitions (ranges expanded with aRanges); when the list stopped
    // growing at its limit and aUpdateInput is set, aStrings gets the list written back compactly.
    // Returns the number of definitions without a glyph name, plus those whose name is (aKeepMissing
    // false) or is not (aKeepMissing true) in the font already.
    int32_t CheckGlyphDefinitions(TStringList& aStrings, bool aUpdateInput, bool aKeepMissing, bool aRanges);
    // A new last glyph for the code point, mapped to it. Symbol font: named "u" and at least four
    // lower-case hexadecimal digits. Unicode font: the glyph-name service's name; a code point the
    // Unicode data knows makes a nonspacing mark a mark glyph, anything else a base glyph 0.6 em wide.
    TGlyphContainer* AddCharacterEx(int32_t aCodepoint);
    // For readers, on a font without glyphs: aCount new glyphs of this font without layers, numbered 0 ..
    // aCount - 1. A font that holds more glyphs first shrinks to aCount and still gains aCount more.
    // The new glyphs enter gsNew, so the call belongs inside an update bracket.
    void SetGlyphCount(int32_t aCount);
    // Moves one glyph (the glyphs between shift by one); the indexes are then dirty. Both indexes must be
    // in the list, else EArgumentOutOfRangeException and nothing moves.
    void MoveGlyph(int32_t CurIndex, int32_t NewIndex);
    // Glyph indexes equal to the list positions again.
    void UpdateGlyphIndexes();
    // After loading every glyph: every glyph connects its components by their stored glyph indexes, then
    // every glyph breaks component cycles, then every glyph leaves gsLoading (three complete walks).
    void InitCompositeConnections();
    // 0 <= aGlyphIndex < Count.
    bool ValidGlyphId(int32_t aGlyphIndex) const;

    // ---- lookups (each renumbers first when the indexes are dirty; none raises)

    // aName is trimmed of blanks and control characters at both ends; an empty result finds nothing.
    // Inside a fast lookup period the period's snapshot answers (aCurrentGlyph is not considered);
    // otherwise the first glyph from index 0 up that is not aCurrentGlyph and whose name equals the
    // trimmed name (case-sensitive).
    bool GlyphByNameEx(const std::u16string& aName, const TGlyphContainer* aCurrentGlyph,
                       TGlyphContainer*& aGlyph);
    // GlyphByNameEx of a name not held in a string: no copy is made.
    bool GlyphByNameView(std::u16string_view aName, const TGlyphContainer* aCurrentGlyph,
                         TGlyphContainer*& aGlyph);
    bool GlyphByName(const std::u16string& aName, TGlyphContainer*& aGlyph);
    // The found glyph's index, or -1.
    int32_t GlyphIndexByName(const std::u16string& aName);
    // The glyph of the character map's entry for the code point.
    bool GlyphByCodepoint(int64_t aCodePoint, TGlyphContainer*& aGlyph);
    int32_t GlyphIndexByCodepoint(int64_t aCodepoint);
    // A glyph named by a free text: its exact name, else the glyph of the code point the text stands
    // for: a glyph name of the lists, a number (decimal, or hexadecimal after "$"), "uni" and four
    // hexadecimal digits, or "u" and four to six.
    bool GlyphFromDefinition(const std::u16string& aText, TGlyphContainer*& aGlyph);
    // A nestable period in which name lookups use a snapshot dictionary of the names, taken when the
    // outermost period opens; among equal names the lowest glyph index wins. Open such periods only
    // around work that does not rename, add or remove glyphs.
    void BeginFastGlyphNameSearch();
    void EndFastGlyphNameSearch();
    // Inside a fast lookup period: the glyph after the snapshot's glyph of aName (the next lowest index
    // with that exact name), so a lookup that must pass over the snapshot's glyph finds what the scan
    // would; null without such a glyph or outside a period.
    TGlyphContainer* SecondGlyphNamed(std::u16string_view aName) const;
    // Some glyph's layers use the glyph with that index as a component.
    bool HasDependancy(int32_t GlyphIndex);

    // ---- glyph order (font_container_sorting.cpp)
    //
    // Reordering the whole glyph list runs in an update bracket and is reported as an index change
    // (fsIndexes). Every order but the recommended and the explicit one keeps the special glyphs
    // (TGlyphContainer::SpecialGlyphRank) at the front; each comparison ends in the glyph index, so the
    // result does not depend on the former order, except where a comparison below says otherwise.

    // The offset InitGlyphReordering gives every glyph above the reorder indexes callers hand out.
    static constexpr int32_t kGlyphReorderIndexBase = 0x3C17DEB4;

    // Renumbers first when the indexes are dirty; the stored indexes break the ties. gsbRecommended:
    // the sort keys, a sort by them, the colour-layer keys and a second sort. gsbCodepoint: mapped
    // glyphs by lowest code point, then the unmapped. gsbName: by name. gsbGlyphType: by the default
    // master outline's glyph type, then by name. gsbAlphanumeric: by the lowest code point as a
    // character (ASCII letters without case; equal characters stay undecided), glyphs without one last.
    // gsbGlyphReorderIndex: by fGlyphReorderIndex alone. The listeners are told also when it fails.
    void SortGlyphs(TGlyphSortBy aSortBy);
    // Every glyph's fGlyphReorderIndex := its glyph index + kGlyphReorderIndexBase, so glyphs given the
    // reorder indexes 0, 1, 2, ... move to the front in that order and the rest keep theirs.
    void InitGlyphReordering();

    // The keys of the recommended order, compared by code unit: a band ("10" special glyphs and the
    // space, "20" Latin, "25"/"26" marks, "28"/"29" modifiers, "30" .. "38" numbers, "40" Cyrillic, "42"
    // Greek, "44" Hebrew, "46" Arabic, "60" unknown script, "70" other scripts, "90" the rest), then
    // category, suffixes, base letter and name. H(x) below is x in at least six upper-case hexadecimal
    // digits.
    // Every glyph's fSortName emptied, then GlyphSortKey + "-1-" + GlyphSortSuffix, in list order.
    void BuildRecommendedSortNames();
    // The unmapped layer glyphs of a colour glyph get the key of the glyph its first ligature component
    // names (else its own) + "-3-" + their suffix, so they follow it.
    void BuildColorLayerSortNames();
    // From the preferred code point; without one from the code points of the glyphs the name's ligature
    // components name ("-2-" between them; "90-" + H(index) for a component that names none); for a name
    // without components "26-mark-" + H(index) for a mark, SpecialGlyphSortKey, or "90-" + H(index).
    std::u16string GlyphSortKey(TGlyphContainer* aGlyph);
    // The key of code point aCodepoint drawn by aRefGlyph, glyph suffixes aSuffixes ("-0" without,
    // aSuffixes + "-1", or "-2" for a ligature part, with them).
    std::u16string CodepointSortKey(int32_t aCodepoint, TGlyphContainer* aRefGlyph,
                                    const std::u16string& aSuffixes, bool aLigaturePart);
    // ".notdef" "10-1"; ".null", "null", "NULL" "10-2"; "nonmarkingreturn", "CR" "10-3"; else empty.
    static std::u16string SpecialGlyphSortKey(const TGlyphContainer* aGlyph);
    // The name, "-", the glyph index in decimal, "_": what makes the keys of two glyphs differ.
    static std::u16string GlyphSortSuffix(const TGlyphContainer* aGlyph);

    // The slant at aLayer: the caret offset and italic angle (degrees) of the master metrics there; a
    // used "slnt" axis overrides the angle with the location's user value on it. The angle is clamped to
    // -60 .. 60.
    TSlantData SlantData(const TBaseLayer* aLayer) const;
    // SlantData(aLayer).SlantAngle.
    double ItalicAngle(const TBaseLayer* aLayer) const;
    // The line pitch of text views at those metrics: Windows ascent minus (negative) Windows descent,
    // or the units per em when that is below a tenth of an em.
    int32_t GetSafeLineHeight(const TVariationMetrics& aActiveMetrics) const;
    // Only while the default master has no caret offset and "I" (U+0049) is mapped: every master takes
    // its caret offset from that glyph (CalcCaretOffset).
    void CalcCaretOffsets();
    // For a primary master with an italic angle: half the difference of the glyph's slanted side
    // bearings there, when its layer at the master has outlines.
    void CalcCaretOffset(TFontMaster* aMaster, TGlyphContainer* aGlyph);
    // Every glyph applies the font's metric-expression setting to its first component.
    void SetUseMetricsExpressions();
    // After an older project's font image was read: every glyph's default-master metrics apply the left
    // side bearing the image's hmtx gave, where the outline's ink left differs from it by more than 0.5.
    void FixLSB();
    // With a named instance at the default master: an empty family name is taken from the instance's
    // legacy family list and an empty style from its legacy subfamily list; a legacy list equal to the
    // user-facing one is emptied. The default master is then named after the default style.
    void FixFontNames();

    // ---- naming records (font_container_naming.cpp); the per-instance names are the default instance's

    // The name list of a name ID 0 .. 25 (16 and 17 are the family and style shown to the user); null for
    // 15 and any other ID.
    TSingleNameList* GetSingleNameListByNameID(int32_t aNameID);
    // Sets the language's text in the ID's list; nothing for an ID without list.
    void ForceNamingRecord(int32_t aLanguageID, int32_t aNameID, const std::u16string& aContent);
    // The typographic, legacy (style-linked), full, PostScript, unique and version names from the family
    // and the style: aFamilyNames recomputes the family lists, aExtendedNames the full, PostScript,
    // unique and version names.
    void AutoCalcNaming(bool aAsVariable, bool aFamilyNames, bool aExtendedNames);
    // The entry's text with the placeholders ("<Year>", "<Family>", ... and, with an instance, "<Style>",
    // ...) replaced, without regard to case, in a fixed order.
    std::u16string GetSingleNameOutput(TVarInstance* aVarInstance, const TSingleName& aSingleName);
    // Every entry of the IDs 0 .. 25 gets its placeholders replaced (default instance).
    void ReplaceNameVariables();
    // The family, full and PostScript names' default texts become aFontName.
    void SetFontTestName(const std::u16string& aFontName);
    // Empty or exactly "Regular".
    static bool ExcludeSubfamily(const std::u16string& aSubfamily);

    // In the default-master outline of every glyph, the components that refer to aMember are moved
    // horizontally by aDiffX, so the composites using aMember keep their look when its left side
    // bearing changes.
    void MoveCompositeMembers(const TGlyphContainer* aMember, double aDiffX);

    // Prepares every glyph for the calculation of its OpenType class (TGlyphContainer::InitOTTypeCalc),
    // in glyph order inside a fast glyph-name lookup period.
    void InitOTTypeCalc(bool aRecalcOTType);

    // ---- calculated properties (font_container_calc.cpp)
    //
    // Measured anew at every call on the layer of every glyph at aLayer (a master or any location; null
    // stands for the default master): the glyph's own layer there or an interpolated one, freed at once.

    // The maxp, hhea, vhea, head and OS/2 values: maxima with the first glyph that reaches them, minimum
    // side bearings and extents of the glyphs with outlines, the first and last character, the average
    // of the positive advance widths, the break character and the font box.
    TCalculatedProperties CalcCalculatedProperties(TBaseLayer* aLayer);
    // The average advance width at the default master.
    int32_t CalculateAvgCharWidth();
    // The box of every glyph with outlines with the first glyph that reaches each side; all zero with
    // indexes -1 when no glyph has outlines.
    TBoundingBoxInfo CalculateFontBoundingBox(TBaseLayer* aLayer);
    // The lowest and highest code point of the character list (in its order) mapped to a glyph other
    // than glyph 0, with their glyph indexes; 0, 0, -1, -1 when there is none.
    void GetMinMaxIndexValues(int32_t& aFirstIndex, int32_t& aLastIndex, int32_t& aFirstCharIndexIndex,
                              int32_t& aLastCharIndexIndex) const;
    // The ink box of the characters 20..127 and 160..255 (in a symbol font: of every glyph but
    // ".notdef"); all zero when none has outlines.
    TDoubleRect CalculateMetricsBoundingBox(TBaseLayer* aLayer);
    TDoubleRect CalculateMetricsBoundingBoxAll(TBaseLayer* aLayer);

    // ---- reference heights and additional metrics (font_container_calc.cpp)

    // The average ink top (rounded per glyph) of the glyphs with outlines mapped to A-Z, and to the
    // lower-case letters without ascenders; 0.7 em without any.
    int32_t CalcCapHeightAverage(TBaseLayer* aLayer);
    int32_t CalcxHeightAverage(TBaseLayer* aLayer);
    // The ink top of "H" (of "x"); 0.7 em (0.5 em) when it is unmapped or has no height.
    int32_t SuggestedAdditionalMetricsCapHeight(TBaseLayer* aLayer);
    int32_t SuggestedAdditionalMetricsxHeight(TBaseLayer* aLayer);
    // The cap height and x height of every primary master from its "H" and "x".
    void PerformMetricsCapx();
    // The typographic and Windows line metrics of every primary master from the ink of all masters:
    // the characters of Latin 1 give ascender and descender (scaled up to one em when they span less),
    // all glyphs the Windows values; the line gap makes up the difference, at most a fifth of an em. A
    // font without any height keeps its metrics.
    void PerformMetricsHorizontal();
    // Sub- and superscript sizes and offsets from the digits and their superscript and subscript forms,
    // strikeout from the em dash and underline from the low line, for every primary master (the others
    // keep theirs).
    void AutoCalcAdditionalMetrics();
    // The cap height, x height and baseline of the glyphs "H" (or "h" for a small or petite capital)
    // and "x" with the suffixes of aLayer's glyph, at aLayer's location; empty without suffixes.
    TGlyphMetrics GetMetricsByGlyphName(TBaseGlyphLayer* aLayer);
    // GetMetricsByGlyphName, and the location's cap height and x height when neither was found.
    TGlyphMetrics GetMetricsByGlyphNameEx(TBaseGlyphLayer* aLayer);

    // ---- character ranges (font_container_ranges.cpp)
    //
    // A symbol font covers no Unicode range: every count is 0. Code points below U+0020 never count.

    // The defined and undefined characters from aCodepointStart to aCodepointEnd; each is appended to
    // aCharacterRange when one is given.
    TCharRangeInfo GetCharacterRangeEx(int32_t aCodepointStart, int32_t aCodepointEnd,
                                       TCharacterRange* aCharacterRange);
    int32_t GetCharacterRange(int32_t aCodepointStart, int32_t aCodepointEnd,
                              TCharacterRange* aCharacterRange);
    int32_t CharacterRangeCount(int32_t aCodepointStart, int32_t aCodepointEnd);
    // At least a hundredth of the range's code points (counted from aCodepointStart as given) are defined
    // characters of the font.
    bool SupportsCharacterRange(int32_t aCodepointStart, int32_t aCodepointEnd);
    // The character map's entry of the code point; null when it is not mapped.
    TCharacterContainer* CharacterByCodepoint(int32_t aCodepoint);
    // The OS/2 Unicode range words: a bit is set when one of its blocks passes SupportsCharacterRange on
    // its own; non-plane-0 (57), private use (60) and the private use planes (90) need one character;
    // Mathematical Operators (38) needs Greek and Coptic (7) too.
    TUnicodeRanges CalculatedUnicodeRanges();
    // The Unicode range words and the code-page range words into the global metrics.
    void AutoCalcCharRanges();
    // Every named instance gets the PANOSE and family class of a symbol (a Unicode) font, then
    // AutoCalcCharRanges.
    void ApplySymbolInstanceStyle();
    void ApplyUnicodeInstanceStyle();

    // ---- font-wide outline operations (font_container_outline_ops.cpp)
    //
    // One operation over every glyph in glyph order; none opens an update bracket (the caller does, so
    // that the changes are reported once).

    void ConvertVariableComposites();
    void DecomposeHybrids();
    void ForceSupportedComponents();
    void FlattenComponents();
    // Every composite decomposed, every contour cubic and starting on-curve, single points deleted.
    void ForceCubicBezierCurves();
    void ForceQuadraticBezierCurves();
    void DeleteOpenContours();
    void ProcessElementsOutOfBounds();
    void RemoveAllGlyphOutlines();
    void InvalidateValidationIssues();
    void ClearAnchorSelections();
    void ClearReferences();
    // Every default-master layer whose outline uses the glyph at aGlyphIndex as a component is
    // decomposed; the other masters' layers stay.
    void DecomposeCompositesThatUseGlyph(int32_t aGlyphIndex);
    // Decomposes, in all their layers, the glyphs the action picks (all, those with scaled components,
    // those with overlapping components, or either).
    void ProcessComponentAction(TComponentAction aComponentAction);
    // Without a main outline that holds something: the missing-glyph drawing for every master, sized
    // by the master's cap height (0.7 em when that is below a quarter em).
    void ForceNotdefOutline(TGlyphContainer* aGlyph);

    // ---- glyph names (font_container_names.cpp)
    //
    // A usable name is non-empty and at most kMaxGlyphNameLength characters. An index outside the glyph
    // list raises EArgumentOutOfRangeException.

    // The name the glyph's code point gives (".notdef", ".null" and "nonmarkingreturn" for the first
    // three unmapped glyphs without ink as their places and widths say); possibly empty.
    std::u16string GenerateGlyphNameBasic(int32_t aIndex);
    // The name an unmapped glyph's composite members suggest at the default master; possibly empty.
    std::u16string GenerateGlyphNameBasicCo(int32_t aIndex);
    // Every glyph gets a usable name, unique in the font: trimmed names are kept (earlier glyphs first),
    // then basic names; the rest get composite, release or "glyph<index>" names.
    void ForceBasicUniqueGlyphNames();
    // aName (empty: "Glyph." and the index in three digits) when no other glyph has it, else the first
    // free ".nnn" numbering of it.
    std::u16string ForceUniqueGlyphName(TGlyphContainer* aGlyph, const std::u16string& aName);
    // Every name PostScript-safe and unique (mapped glyphs keep theirs first), then the layout model's
    // names.
    void ForceValidNames();
    // Every glyph renamed to its release name (in a symbol font its name made valid), made unique;
    // aAsCFF also keeps to the characters PostScript allows.
    void ForceValidPostScriptNames(bool aAsCFF);
    // The case of a name's components and the name of the other case.
    TGlyphNameExtendedInfo GetGlyphNameInfo(const std::u16string& aName);
    // Every glyph's name set empty through the name setter.
    void ClearGlyphNames();
    // Lines "%.4x;%s" (UTF-8) of each character whose glyph's name is not the plain "uni" form of its
    // code point (code points from 32, outside the Private Use Area): the format of the glyph-name
    // override lists. The file system's error passes on.
    void StoreCodepointGlyphNamePairs(const std::u16string& aFilename);
    // Renames every glyph from scratch: code points first, then old names that stand for code points,
    // then the layout substitutions that produce a glyph (the feature tag as suffix), old names for the
    // rest; all unique.
    void AutoNameGlyphs();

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
    // Empties the colour layers of every glyph; SVG documents stay.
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

    // ---- project stream (font_container_streams.cpp)
    //
    // FONT stream, little-endian unless marked BE; offsets count from the stream's first byte. An 80-byte
    // header: int32 version (20), uint32 font id, uint8 symbol font, uint8 includes vertical metrics, two
    // reserved bytes, then the int32 offsets of the blocks: axes, masters, named instances, style
    // attributes, global metrics, font names (0), palettes, tags, glyphs, characters, layout, variation
    // sequences, gasp, unknown tables, hinting tables, note (0) and variable fonts (0 without any; the
    // slot is missing before version 19, whose header is 76 bytes). The blocks follow in that order.
    // Glyph block: int32 version (10), int32 glyph count, int32 count and the end offsets (from the
    // block's start) of every glyph's record, each record followed by zero bytes up to the next stream
    // position that is a multiple of 4.
    // Characters block: int32 BE count, per entry int32 BE code point and int32 BE glyph index.
    // Variation sequences block: uint32 BE count, per sequence uint32 BE base, selector and glyph index.
    static constexpr int32_t kFontProjectStreamVersion = 20;
    static constexpr int32_t kGlyphBlockVersion = 10;

    // Reserves the header, writes the blocks, then the header, and leaves the stream after the blocks.
    void SaveToProjectStreamEx(TStream& aStream);
    // Reads every block from its offset, each bounded by the next block's offset (or the stream's end),
    // then shows the font at its default master, marks that master selected and, with named instances,
    // marks exactly one selected: the one at the default master's coordinates, else the first. Font
    // names kept in the older naming block are read last (LoadFontNamesFromStream). An offset outside
    // the stream and a version above 20 raise FontException, as do the damaged blocks. The stream is
    // left at its end.
    void LoadFromProjectStreamEx(TStream& aStream);
    // The older naming block of a project: read into the global metrics and the default instance (one
    // is added at the default master when there is none), then the names are repaired (FixFontNames).
    void LoadFontNamesFromStream(TStream& aStream);
    // Reports progress "Processing glyph outlines" before each glyph.
    void SaveGlyphOutlinesToProjectStream(TStream& aStream);
    // Inside an update bracket without events: SetGlyphCount, every glyph's record from its slot, then
    // InitCompositeConnections. The end offsets must rise, the first after the list, the last within the
    // stream, and their count must equal the glyph count.
    void LoadGlyphOutlinesFromStreamQM14(TStream& aStream);
    // The character list in its order.
    void SaveCharactersToStream(TStream& aStream);
    // Clears the character map and adds every entry whose glyph index is valid and whose code point is
    // not negative; the others are skipped silently.
    void LoadChararactersFromStream(TStream& aStream);
    // Clears the sequences and adds every one whose glyph index is valid; the others are skipped.
    void LoadUVSFromStream(TStream& aStream);
    // Older generation, after an OpenType font was imported into the container: uint32 BE version, int32
    // BE count and the int32 BE end offsets of the outline records (from the block's start). Inside an
    // update bracket closed with EndUpdate(aUpdate): the listed glyphs enter gsLoading, read their
    // outlines, and the components are connected. More entries than glyphs raise FontException.
    void LoadGlyphOutlinesFromStreamQM13(TStream& aStream, bool aUpdate);
    // Older generation: uint32 version (0: nothing follows), uint32 ignored, then the property records of
    // the first aGlyphCount glyphs, inside an update bracket closed with EndUpdate(True).
    void LoadGlyphPropsFromStreamQM13(TStream& aStream, int32_t aGlyphCount);

    // ---- undo snapshots and the copy of a whole font (font_container_undo.cpp)
    //
    // Each snapshot is written by one Save and read by its Load partner, on the same font structure: none
    // carries a version or a length. Little-endian unless marked BE. A glyph counts as being deleted
    // while it is in gsStoreDataForUndo. Glyph-wise snapshots run in glyph-index order.

    // int32 BE count (patched once written), then code point and glyph index (int32 BE each) of every
    // character of a glyph being deleted, the last entry of the character list first.
    void SaveCharactersMarkedForDeletion(TStream& aStream);
    // AddCharacter of every entry read; nothing is cleared first.
    void LoadChararactersUndo(TStream& aStream);
    // uint32 BE count (patched once written), then base, selector and glyph index (BE each) of every
    // variation sequence of a glyph being deleted, in list order.
    void SaveUVSMarkedForDeletion(TStream& aStream);
    // Adds every sequence read whose glyph index is valid in the font; nothing is cleared first.
    void LoadUVSUndo(TStream& aStream);
    // The layout model's glyph-deletion record, written before the glyphs go and read on undo.
    void SaveOTLFMarkedForDeletion(TStream& aStream);
    void LoadKerningPairsUndo(TStream& aStream);
    // The axis-dependent parts of the masters, the named instances, the STAT axis values and the
    // feature variations, in this order (around the deletion of an axis).
    void SaveToUndoStreamAxis(TStream& aStream);
    void LoadFromUndoStreamAxis(TStream& aStream);
    // Every glyph's layers of the masters marked for deletion, then the layout model's master part; the
    // glyph count and order must not change in between.
    void SaveToUndoStreamMasters(TStream& aStream);
    void LoadFromUndoStreamMasters(TStream& aStream);
    // Every glyph's name as a BE string, no count. The reader sets the names of exactly as many glyphs as
    // the font has, through the name setter, once all of them have been read.
    void SaveGlyphNamesToStream(TStream& aStream);
    void LoadGlyphNamesFromStream(TStream& aStream);
    // Every glyph's current glyph index (int32) in list order, no count. The reader sets each glyph's
    // fGlyphReorderIndex in list order; the caller then sorts the glyphs by it.
    void SaveGlyphOrderToStream(TStream& aStream);
    void RestoreGlyphOrderFromStream(TStream& aStream);
    // Every glyph's colour layers in their project form; the reader gives the first aGlyphCount glyphs
    // theirs.
    void SaveGlyphColorToStream(TStream& aStream);
    void LoadGlyphColorFromStream(TStream& aStream, int32_t aGlyphCount);
    // Every glyph's SVG document (uint32 BE length and bytes); the reader gives the first aGlyphCount
    // glyphs theirs.
    void SaveGlyphColorSVGToStream(TStream& aStream);
    void LoadGlyphColorSVGFromStream(TStream& aStream, int32_t aGlyphCount);
    // The palette list's stream form. The reader reads it as of font stream version 20 when aVersion is
    // above 1, else as of version 19; then, with palettes, the palette selection is reset.
    void SavePalettesToStream(TStream& aStream);
    void LoadPalettesFromStream(TStream& aStream, int32_t aVersion);
    // The readers of the name, colour, SVG and order snapshots check the whole snapshot before they
    // change anything: a glyph count above the font's, or a length or count the bytes left cannot hold,
    // raises FontException and leaves the font as it was.

    // Every glyph takes the calculated OpenType class of the source glyph at its index.
    void AssignOtherFields(TFontContainer& aSource);
    // aSingleNameList becomes a copy of this font's list of aNameID (GetSingleNameListByNameID); an ID
    // without a list leaves it as it is.
    void AssignNameValuesByID(TSingleNameList& aSingleNameList, int32_t aNameID);
    // A copy of the whole of aSource, in an update bracket closed without events: everything cleared;
    // palettes and the font's flags; axes, masters, named instances, style attributes and variable-font
    // subsets; the active layer (the master of the source's active master's name, else an instance at
    // the source's active location); tag settings and global metrics; the glyphs; characters, unknown
    // and hinting tables, gasp ranges and variation sequences; the layout model.
    void AssignQM14(TFontContainer& aSource);
    // As many glyphs as aSource has, each a copy of the source glyph at its index (TGlyphContainer::
    // AssignQM14), their components then connected. Meant for an empty font.
    void AssignGlyphs(TFontContainer& aSource);
    // What a copy takes of aSource after its glyphs: characters, unknown and hinting tables, gasp ranges,
    // variation sequences and the layout model.
    void AssignGlyphDependents(TFontContainer& aSource);

    // The glyphs one glyph makes members: its main outline's components, then its colour layers' glyphs;
    // Used: the glyphs whose changes reach it, the components of every layer's outline and the colour
    // layers' glyphs.
    struct TGlyphMembers {
        std::vector<TGlyphContainer*> Composite;
        std::vector<TGlyphContainer*> Color;
        std::vector<TGlyphContainer*> Used;
    };
    // How many glyphs (with repeats) make a glyph a composite member and a colour member, and the glyphs
    // that use it (with repeats, one per entry of their Used).
    struct TMemberUses {
        int32_t Composite = 0;
        int32_t Color = 0;
        std::vector<TGlyphContainer*> Users;
    };

    // ---- the changed glyphs
    //
    // Every glyph that entered a state since the states were last reset is on one list, so that the
    // outermost EndUpdate looks at those glyphs, the glyphs using them (at any depth) and the glyphs with
    // linked metrics or automatic member positions instead of walking the whole font. While the usage
    // flags are not up to date, or the glyphs, the encoding, the layout, the masters or the axes changed,
    // it walks every glyph as before.
    void NoteChangedGlyph(TGlyphContainer* aGlyph);
    // Takes aGlyph off the list (a glyph leaving the font or freed).
    void ForgetChangedGlyph(TGlyphContainer* aGlyph);
    int32_t ChangedGlyphCount() const { return static_cast<int32_t>(fChangedGlyphs.size()); }
    // On (the default): the outermost EndUpdate looks only at the changed glyphs where it can. Off: it
    // walks every glyph (the whole pass the incremental one must equal).
    bool IncrementalUpdates() const { return fIncrementalUpdates; }
    void SetIncrementalUpdates(bool aValue) { fIncrementalUpdates = aValue; }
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
    std::unique_ptr<TUnknownTables> fAsReadTables;
    std::vector<const TGlyphContainer*> fGlyphsAsRead;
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
    // The usage flags were marked over the whole font, and since then only outlines changed (no glyph
    // came, went or changed its properties, encoding or anchors, no layout or master edit, every
    // bracket dispatched): an outline edit then leaves the layout flags as they are and recounts the
    // members of the edited glyphs alone. Until then a dispatch that needs usage flags marks them all.
    bool fUsageFlagsUpToDate = false;
    // Of the last count: each glyph that has members with them, and each member with its users.
    std::unordered_map<const TGlyphContainer*, TGlyphMembers> fMembersOfGlyph;
    std::unordered_map<TGlyphContainer*, TMemberUses> fMemberUses;
    // Of the last count too: every glyph whose linked metrics or automatic member positions an update
    // has to look at (TGlyphContainer::HasLinkedMetricsOrAutoAttach), once each, and maybe a glyph that
    // no longer has any.
    std::vector<TGlyphContainer*> fLinkedGlyphs;
    std::unordered_set<const TGlyphContainer*> fLinkedGlyphSet;
    std::vector<TGlyphContainer*> fChangedGlyphs;
    bool fIncrementalUpdates = true;

protected:
    // A glyph added or taken out counts as an edit of the glyph data (GlyphDataChanged).
    void Notify(TGlyphContainer* const& aItem, TCollectionNotification aAction) override;

private:
    // The names ForceValidPostScriptNames hands out, kept with its room so that exporting again does not
    // allocate it anew.
    std::unique_ptr<TGlyphNameSet> fExportNames;
    // ImportMaster into an empty font: everything of aSource but its variation data.
    void CopyFontContent(TFontContainer& aSource);
    // As many glyphs as aSource has, each a copy of its counterpart (TGlyphContainer::AssignMasterQM14)
    // whose one layer, of this font's default master, is the drawing at aSource's default master.
    void CopyGlyphsOfDefaultMaster(TFontContainer& aSource);
    // DeleteMaster, except that the last master goes too (the font is then left without masters).
    void DropMaster(int32_t aIndex);
    // Frees the parts in the destruction order; safe on a partly built container.
    void FreeParts() noexcept;
    // The derived data and the events of an outermost dispatching end, aDeleted being the glyphs taken
    // out.
    void DispatchChanges(TDeletedGlyphList& aDeleted);
    // The glyphs in gsDeletePending move, last index first, from the glyph list to aDeleted without
    // being freed; the indexes are then dirty. Nothing when no glyph is marked.
    void ProcessDeletedGlyphs(TDeletedGlyphList& aDeleted);
    // The move of MoveGlyphsMarkedForDeletion; with aStored the glyphs also leave gsStoreDataForUndo.
    void MoveMarkedGlyphsToTheEnd(bool aStored);
    void ResetGlyphStates();
    // The member flags brought up to date for aChanged alone, the glyphs whose outlines changed, from
    // the members each glyph gave its flags to at the last count and the users each member has.
    void UpdateGlyphMemberFlagsOf(const std::vector<TGlyphContainer*>& aChanged);
    // The next dispatch that needs usage flags marks them over the whole font.
    void InvalidateUsageFlags() {
        if (fUsageFlagsUpToDate) {
            fUsageFlagsUpToDate = false;
            fMembersOfGlyph.clear();
            fMemberUses.clear();
            fLinkedGlyphs.clear();
            fLinkedGlyphSet.clear();
        }
    }
    static TGlyphMembers MembersOf(TGlyphContainer& aGlyph);
    void CountMemberUses(TGlyphContainer* aUser, const TGlyphMembers& aMembers, int32_t aDelta);
    // aGlyph joins fLinkedGlyphs when it has linked metrics or positions its members.
    void NoteLinkedGlyph(TGlyphContainer* aGlyph);
    // The listed changed glyphs that are in the font, in glyph order, once each.
    std::vector<TGlyphContainer*> ChangedGlyphsInFont() const;
    // aGlyphs with every glyph using one of them, at any depth (fMemberUses), in glyph order.
    std::vector<TGlyphContainer*> WithUsers(std::vector<TGlyphContainer*> aGlyphs) const;
    // aGlyphs with every glyph that is a component of one of them, at any depth, in glyph order.
    std::vector<TGlyphContainer*> WithComponents(std::vector<TGlyphContainer*> aGlyphs) const;
    // Whether the dispatch of an outermost end can look at the changed glyphs alone.
    bool IncrementalDispatch(const TDeletedGlyphList& aDeleted) const;
    // The dispatch of an outermost end, over the changed glyphs alone with aIncremental.
    void DispatchChangesOf(TDeletedGlyphList& aDeleted, bool aIncremental);
    // ProcessAutoAttach over aGlyphs alone (in glyph order), the glyphs whose members, linked metrics
    // or states can change.
    void ProcessAutoAttachOf(const std::vector<TGlyphContainer*>& aGlyphs, bool aAskChangedDependancies);
    void UpdateLinkedMetricsOf(const std::vector<TGlyphContainer*>& aGlyphs);
    // Resets the states of the listed glyphs still in the font (of every glyph with aAll) and empties
    // the list.
    void ResetChangedGlyphStates(bool aAll);
    // The dictionary of the fast lookup period: each name under the glyph of the lowest index.
    void FillGlyphNameSearcher();
    // Units per em times aFactor, rounded: the advance widths given to new glyphs.
    int32_t EmFraction(double aFactor) const;
    // The range words, bits 0-31 .. 96-127 (font_container_ranges.cpp).
    uint32_t CalculatedUnicodeRange1();
    uint32_t CalculatedUnicodeRange2();
    uint32_t CalculatedUnicodeRange3();
    uint32_t CalculatedUnicodeRange4();
};

// Opens a fast glyph-name lookup period for its lifetime (closed also when the work inside raises).
class TFastGlyphNameSearchScope {
public:
    explicit TFastGlyphNameSearchScope(TFontContainer& aFont) : fFont(aFont) {
        fFont.BeginFastGlyphNameSearch();
    }
    ~TFastGlyphNameSearchScope() { fFont.EndFastGlyphNameSearch(); }
    TFastGlyphNameSearchScope(const TFastGlyphNameSearchScope&) = delete;
    TFastGlyphNameSearchScope& operator=(const TFastGlyphNameSearchScope&) = delete;

private:
    TFontContainer& fFont;
};

// The identity a new font gets: the steady clock's milliseconds in 32 bits, or the last identity
// issued plus 1 when that is not above it (unsigned comparison, so the clock may wrap).
uint32_t NextFontId();

} // namespace qm
