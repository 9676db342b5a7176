#pragma once
// TAbstractFeatureSetLookupSub: the base of every lookup subtable, and TFeatureSetLookupSubList, the list
// in which a lookup owns its subtables.
//
// The subtable's virtual operations below are the one slot table through which lookups, lookup lists,
// the feature set, the optimiser, the shaping engine and the binary writer drive every subtable class;
// each has its default here, and a concrete subtable class overrides what it supports. BreakClass,
// RemoveClass and BuildExplorer have no sensible default: every concrete class supplies them, and the
// base raises EAbstractError.
//
// Project form of the base part: Name and Comment; from version 10 the uint16 InternalFlags; when its
// bit 0 is set an int32 size and an extra block of that many bytes (written by SaveInternalData, skipped
// by its size on reading: nothing of it is kept). The subtable class's own data follows.

#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_set_object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace qm {

class TStream;
class TOpenTypeFeatureSet;
class TGlyphClass;
class TGlyphContainer;
class TGlyphDigest;
class TFontMaster;
class TGlyphNameData;
class TLookupList;
class TAnchorClass;
class TScriptSegment;
class TContextRule;
class TOTLFExplorerGroup;

// One glyph-name suggestion of a subtable: the glyph it names, whether the source is a single
// substitution (else a ligature) and the source's glyphs (the replaced glyph, or the components in order).
using TSuggestedGlyphNameSink = std::function<void(const TGlyphContainer* aNamed, bool aSingle,
                                                   std::span<TGlyphContainer* const> aSources)>;

// Bit 0: an extra data block follows in the project stream. Bit 1: the pair positioning subtable keeps
// PairPosFormat1. The other bits are not used.
using TInternalLookupSubFlags = uint16_t;
inline constexpr TInternalLookupSubFlags ilsfHasExtraData = 0x0001;
inline constexpr TInternalLookupSubFlags ilsfPairPosFormat1 = 0x0002;

class TAbstractFeatureSetLookupSub : public TAbstractFeatureSetObject {
    QM_CLASS(TAbstractFeatureSetLookupSub, TAbstractFeatureSetObject)
public:
    TAbstractFeatureSetLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TAbstractFeatureSetLookupSub() override;

    TAbstractFeatureSetLookup* Parent() const { return fParent; }
    // MergeWith moves a subtable to another lookup.
    void SetParent(TAbstractFeatureSetLookup* aParent) { fParent = aParent; }
    TInternalLookupSubFlags InternalFlags() const { return fInternalFlags; }
    void SetInternalFlags(TInternalLookupSubFlags aValue) { fInternalFlags = aValue; }

    // The parent lookup's answers (false without a parent).
    bool IsGPOS() const;
    bool IsGSUB() const;
    // Every class the subtable references (other than one-glyph classes) is broken into its glyphs, then
    // the items are sorted.
    void BreakReferencedClasses();

    // Of the base object. DisplayName: Name when ItemCount < 0, "%s (%d)" when FullItemCount < 0, else
    // "%s (%d/%d)".
    std::u16string DisplayName() const override;
    // True here.
    bool Empty() const override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;

    // The slot table, in order, with the defaults.
    // Makes sure every value has a layer for aMaster. Nothing.
    virtual void ForceDefault(TFontMaster* aMaster);
    // Adds an interpolated layer for every font master that has none. Nothing.
    virtual void ForceIntersections();
    // Keeps only default-master layers. Nothing.
    virtual void DeleteVarLayers();
    // Drops the layers of a master. Nothing.
    virtual void DeleteMaster(TFontMaster* aFontMaster);
    // Recomputes the layers of a master by interpolation. Nothing.
    virtual void Reinterpolate(TFontMaster* aFontMaster);
    // Replaces a glyph class used by the subtable by its single glyphs. Raises EAbstractError.
    virtual void BreakClass(TGlyphClass* aClass);
    // Drops the items that use a glyph class being removed. Raises EAbstractError.
    virtual void RemoveClass(TGlyphClass* aClass);
    // Number of input positions. 1.
    virtual int32_t ContextInputCount() const;
    // Number of items shown to the user. 0.
    virtual int32_t ItemCount() const;
    // Number of items with classes expanded; -1: not counted. -1.
    virtual int32_t FullItemCount() const;
    // Applies the subtable at one run position; true when it applied. False.
    virtual bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex);
    // Whether ApplyToRun, in the run pass under way, could do anything at a record of aGlyph. False only
    // where it is sure to return false there and to store nothing, not even in the trace, but the rules of
    // RulesTriedWhereNoneApplies, so that the pass may leave the subtable untried for that glyph. True.
    virtual bool MayApplyToGlyph(const TScriptSegment& aScriptSegment, const TGlyphContainer* aGlyph);
    // Adds to aDigest every glyph MayApplyToGlyph may say yes to in the run pass under way, where it says
    // no to a record without a glyph; false where the glyphs cannot be told that way (aDigest may then
    // hold some of them). False.
    virtual bool AddToGlyphDigest(const TScriptSegment& aScriptSegment, TGlyphDigest& aDigest);
    // The context rules ApplyToRun stores as tried, with the trace on and the run's break point not set, at
    // a glyph where MayApplyToGlyph says no, in the run pass under way. None.
    virtual std::span<TContextRule* const> RulesTriedWhereNoneApplies(const TScriptSegment& aScriptSegment);
    // Context length for OS/2 usMaxContext. 0.
    virtual int32_t GetMaxContext() const;
    // Glyph-name suggestions for a glyph the subtable produces. False.
    virtual bool GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData);
    // Every suggestion GetSuggestedGlyphNameInfo makes, for all glyphs in one walk: aAdd gets each glyph
    // named with one source, and a glyph's sources come in the order that call adds them. False where
    // the subtable cannot list them (it is then asked glyph by glyph). False.
    virtual bool ListSuggestedGlyphNames(const TSuggestedGlyphNameSink& aAdd) const;
    // Same content. False.
    virtual bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const;
    // Turns repeated glyph groups into automatic classes. Nothing.
    virtual void AutoClass();
    // Marks items that use glyphs or classes marked for deletion. Nothing.
    virtual void CalculateDeletionFlags();
    // Sets every value to zero. Nothing.
    virtual void ClearValues();
    // Deletes items whose glyphs are marked for deletion. Nothing.
    virtual void DeleteMarkedItems();
    // Adds the glyphs at input position aIndex to aClass; false when there is no such position. True.
    virtual bool AddInputGlyphs(int32_t aIndex, TGlyphClass* aClass);
    // Checks that the items fit the 16-bit counts of the binary format. Nothing.
    virtual void CheckRanges();
    // Deletes items that lost their glyphs or classes. Nothing.
    virtual void RemoveInvalidItems();
    // Counts references to anchors. Nothing.
    virtual void ReferenceAnchors();
    // Counts references to the glyph classes used. Nothing.
    virtual void ReferenceClasses(bool aIncludeSingle);
    // Counts references to nested lookups. Nothing.
    virtual void ReferenceLookups(bool aIncludeRev);
    // Deletes the items whose item index is -1. Nothing.
    virtual void RemoveDroppedItems();
    // Drops an anchor class. Nothing.
    virtual void RemoveAnchorClass(TAnchorClass* aClass);
    // Replaces an anchor class. Nothing.
    virtual void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew);
    // Replaces references to a nested lookup. Nothing.
    virtual void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew);
    // Binds nested-lookup references read as ids (nullptr: the feature set's lookups). Nothing.
    virtual void ResolveLookupReferences(TLookupList* aLookupList);
    // Marks the glyph kinds the subtable reaches; the number of glyphs newly marked. 0.
    virtual int32_t MarkGlyphFlags();
    // Splits a subtable too large for its binary form; new subtables go right behind it. Nothing.
    virtual void SplitOversized();
    // Brings the items into their writable form. Nothing.
    virtual void PrepareForFontSave();
    // Writes the extra project data and sets InternalFlags. InternalFlags := 0, nothing written.
    virtual void SaveInternalData(TStream& aStream);
    // Follows moved code points. Nothing.
    virtual void MoveCodepoints();
    // Reads the items saved before masters are deleted. Nothing.
    virtual void LoadFromUndoStreamMasters(TStream& aStream);
    // Writes the items that the deletion of marked masters affects. Nothing.
    virtual void SaveToUndoStreamMasters(TStream& aStream);
    // (The virtual constructor is the class's TFeatureSetLookupSubClass factory.)
    // Sorts the items into their canonical order. Nothing.
    virtual void SortItems();
    // Adds the subtable's nodes to the layout explorer tree. Raises EAbstractError.
    virtual void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                               TGlyphClass* aGlyphClass);

private:
    TAbstractFeatureSetLookup* fParent;
    TInternalLookupSubFlags fInternalFlags = 0;
};

// A lookup's subtables. It always owns them (the ownership argument is ignored).
class TFeatureSetLookupSubList : public TFeatureSetObjectList<TAbstractFeatureSetLookupSub> {
public:
    TFeatureSetLookupSubList(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent,
                             bool aOwnsObjects = true);
    ~TFeatureSetLookupSubList() override;

    TAbstractFeatureSetLookup* Parent() const { return fParent; }

    TAbstractFeatureSetLookupSub* FindByName(const std::u16string& aName) const;
    int32_t ItemCount() const;
    // The sum up to the first subtable that reports -1 (-1 when that is the first, and for no subtable).
    int32_t FullItemCount() const;
    int32_t GetMaxContext() const;
    bool GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData);
    int32_t MarkGlyphFlags();
    bool GetInputClass(int32_t aIndex, TGlyphClass* aClass);
    bool Matches(const TFeatureSetLookupSubList& aOther) const;
    // Copies of aSource's subtables made by the parent's CreateSubTable and AssignQM14.
    void Assign(const TFeatureSetLookupSubList& aSource);
    void RemoveEmptySubTables();
    // Last subtable first.
    void PrepareForFontSave();
    // Re-reads the count after each subtable, so that subtables a split inserts are visited too.
    void SplitOversized();

    void BreakReferencedClasses();
    void AutoClass();
    void CalculateDeletionFlags();
    void CheckRanges();
    void ClearValues();
    void DeleteMarkedItems();
    void DeleteMaster(TFontMaster* aFontMaster);
    void DeleteVarLayers();
    void ForceDefault(TFontMaster* aMaster);
    void ForceIntersections();
    void Reinterpolate(TFontMaster* aFontMaster);
    void RemoveInvalidItems();
    void ReferenceAnchors();
    void ReferenceClasses(bool aIncludeSingle);
    void ReferenceLookups(bool aIncludeRev);
    void RemoveAnchorClass(TAnchorClass* aClass);
    void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew);
    void RemoveClass(TGlyphClass* aClass);
    void BreakClass(TGlyphClass* aClass);
    void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew);
    void ResolveLookupReferences(TLookupList* aLookupList);
    void MoveCodepoints();
    void SortItems();

    // Project: int32 count, then each subtable (the owning list's writer). Reading appends subtables
    // made by the parent lookup; the lookup empties the list before.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    // Undo: int32 count, then each subtable's undo form; the reader expects the subtables to exist.
    void SaveToUndoStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;
    // Each subtable's form in order, without a count.
    void SaveToUndoStreamMasters(TStream& aStream);
    void LoadFromUndoStreamMasters(TStream& aStream);

    // The run pass: every run position in the parent's direction.
    void ApplyToRun(TScriptSegment* aScriptSegment, int32_t aAlternateIndex);
    // The glyphs some subtable may be tried at, summed up into aDigest (added to what it holds); false
    // where some subtable cannot tell them. The answer rests on the layout model alone.
    bool AddToGlyphDigest(const TScriptSegment& aSegment, TGlyphDigest& aDigest) const;
    // The subtables tried in order at one position; true at the first that applied.
    bool ApplyToRunAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex);

private:
    // ApplyToRunAt trying only the subtables whose bit is set in aTried (bit k: subtable k; in a list of
    // more than 64, the k-th group of SubTableGroupSize neighbours). The others still go into the trace as
    // tried: they would have stored nothing else. aAlternateIndex is the one the subtables are told (-1 under
    // 'rand').
    bool ApplyToRunAtMasked(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex,
                            uint64_t aTried);
    // The parent's CreateSubTable; a list without a parent raises.
    std::unique_ptr<TAbstractFeatureSetLookupSub> CreateSubTableOfParent();

    TAbstractFeatureSetLookup* fParent;
};

} // namespace qm
