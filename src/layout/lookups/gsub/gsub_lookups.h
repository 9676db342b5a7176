#pragma once
// The GSUB lookup classes and their subtable classes, as the feature set creates them by kind and the
// table reader by OpenType lookup type. They carry their kind and subtable class. The context subtables
// hold the rules of the context lookup base; the single, multiple, alternate and ligature subtables hold
// substitution items (gsub_simple_items.h); the reverse chaining subtable holds one context rule.
//
//   lookup class                    kind  GSUB type  subtable class
//   TGSUBSingleLookup               11    1          TGSUBSingleLookupSub
//   TGSUBMultipleLookup             12    2          TGSUBMultipleLookupSub
//   TGSUBAlternateLookup            13    3          TGSUBAlternateLookupSub
//   TGSUBLigatureLookup             14    4          TGSUBLigatureLookupSub
//   TGSUBContextLookup              15    5          TGSUBContextLookupSub (reports the chained kind)
//   TGSUBChainedContextLookup       15    6          TGSUBChainedContextLookupSub
//   TGSUBRevChainingContextLookup   17    8          TGSUBRevChainingContextLookupSub
//   TGSUBUnknownLookup               0    other      TGSUBUnknownLookupSub
// (TGSUBExtensionLookup, type 7, is in layout/model/extension_lookup.h.)

#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/chained_context_lookups.h"
#include "layout/model/context_lookups.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"

#include <cstdint>
#include <memory>
#include <span>

namespace qm {

class TGlyphItemIndex;

// Bases of every substitution lookup and subtable. IsGSUB answers by class.
class TAbstractGSUBLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TAbstractGSUBLookup, TAbstractFeatureSetLookup)
public:
    explicit TAbstractGSUBLookup(TOpenTypeFeatureSet* aFeatureSet);
    bool IsGSUB() const override;
};

class TAbstractGSUBLookupSub : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TAbstractGSUBLookupSub, TAbstractFeatureSetLookupSub)
public:
    TAbstractGSUBLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
};

// The base of the lookups of types 1 to 4 and of the unknown GSUB lookup.
class TAbstractGSUBSimpleLookup : public TAbstractGSUBLookup {
    QM_CLASS(TAbstractGSUBSimpleLookup, TAbstractGSUBLookup)
public:
    explicit TAbstractGSUBSimpleLookup(TOpenTypeFeatureSet* aFeatureSet);
};

// The base of their subtables: a list of substitution items (one input class per position, the output
// classes in order) and every operation the four types share.
class TAbstractGSUBSimpleLookupSub : public TAbstractGSUBLookupSub {
    QM_CLASS(TAbstractGSUBSimpleLookupSub, TAbstractGSUBLookupSub)
public:
    TAbstractGSUBSimpleLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TAbstractGSUBSimpleLookupSub() override;

    TGSUBSimpleList& Items() const { return *fItems; }

    bool Empty() const override;
    void Clear() override;
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    // The items' glyph-deletion record only.
    void SaveToUndoStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;

    // BreakItem at every position, ascending, whose item refers to the very class object.
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
    // The input count of the first item; raises "GetContextInputCount: No input items!" without items.
    int32_t ContextInputCount() const override;
    int32_t ItemCount() const override;
    int32_t FullItemCount() const override;
    int32_t GetMaxContext() const override;
    bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
    void AutoClass() override;
    void DeleteMarkedItems() override;
    bool AddInputGlyphs(int32_t aIndex, TGlyphClass* aClass) override;
    // Raises "Lookup %s subtable %s has too many input items (%d)" when the expanded inputs (or else
    // outputs) exceed 65535.
    void CheckRanges() override;
    void RemoveInvalidItems() override;
    void ReferenceClasses(bool aIncludeSingle) override;
    void RemoveDroppedItems() override;
    // Moves the items from the first one that takes the estimated size past 65000 bytes into a new
    // subtable right behind this one.
    void SplitOversized() override;
    void PrepareForFontSave() override;
    // Renumbers and sorts; duplicates are marked, not removed.
    void SortItems() override;
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;
    // Only a glyph some item's first input class holds: every kind of these subtables applies its items
    // to that glyph alone, and without one it stores nothing.
    bool MayApplyToGlyph(const TScriptSegment& aScriptSegment, const TGlyphContainer* aGlyph) override;
    bool AddToGlyphDigest(const TScriptSegment& aScriptSegment, TGlyphDigest& aDigest) override;

    // Replaces the item at aIndex by glyph-level items: with at most one varying input and one varying
    // output position, one item per glyph of the varying class (the shorter of the two when both vary),
    // else one item of the first glyphs. The last one made stands first.
    virtual void BreakItem(int32_t aIndex);
    // Merges glyph items into class items after AutoClass broke and cleaned them. Nothing here.
    virtual void AutoClassItems();

protected:
    // The positions of the items whose first input class holds aGlyph, in item order: the only items
    // that can apply at a glyph. The index behind it follows every edit of the items and their classes.
    std::span<const int32_t> ItemsForGlyph(const TScriptSegment& aScriptSegment,
                                           const TGlyphContainer* aGlyph) const;
    // Beside each of aItems, as ItemsForGlyph gave them for a glyph: where the glyph first stands in that
    // item's first input class (its IndexOf there).
    std::span<const int32_t> GlyphRanks(std::span<const int32_t> aItems) const;
    // The single-glyph class of aGlyph in the feature set.
    TGlyphClass* SingleClass(TGlyphContainer* aGlyph) const;
    // The single-glyph class of a glyph id read from a font (glyph 0 for an id the font does not have).
    TGlyphClass* SingleClassById(int32_t aGlyphId) const;
    // Whether the font has the glyph id.
    bool ValidGlyphId(int32_t aGlyphId) const;

private:
    // Brings fFirstIndex up to the items as they stand.
    void UpdateFirstIndex() const;

    std::unique_ptr<TGSUBSimpleList> fItems;
    std::unique_ptr<TGlyphItemIndex> fFirstIndex;
};

// Single substitution (formats 1 and 2). A class item maps input glyph i to output glyph i when both
// classes hold the same number of glyphs, else every input glyph to the first output glyph; the font,
// the preview and breaking all follow that rule, and the first item for a glyph wins in each.
class TGSUBSingleLookupSub : public TAbstractGSUBSimpleLookupSub {
    QM_CLASS(TGSUBSingleLookupSub, TAbstractGSUBSimpleLookupSub)
public:
    TGSUBSingleLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);

    // aGlyph is in the first input class of some item.
    bool IncludesGlyph(const TGlyphContainer* aGlyph) const;
    // The glyph pairs, the first offered for an input glyph winning, sorted by input glyph id.
    void GetFlatList(TFlatItemList& aList) const;
    // Every pair of the flat list has the same delta modulo 65536 (format 1).
    bool AllDeltasEqual() const;

    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
    int32_t FullItemCount() const override;
    bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
    bool GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) override;
    bool ListSuggestedGlyphNames(const TSuggestedGlyphNameSink& aAdd) const override;
    int32_t MarkGlyphFlags() override;
    void MoveCodepoints() override;
    void AutoClassItems() override;
    // Classes of unequal size break into input glyph i -> first output glyph, as the font maps them.
    void BreakItem(int32_t aIndex) override;

private:
    void ReadFormat1(TOpenTypeFeatureFontStream& aStream, int64_t aStart);
    void ReadFormat2(TOpenTypeFeatureFontStream& aStream, int64_t aStart);
    // Merges the run of items aFirst..aLast into one class item.
    void MergeRun(int32_t aFirst, int32_t aLast);
};

class TGSUBSingleLookup : public TAbstractGSUBSimpleLookup {
    QM_CLASS(TGSUBSingleLookup, TAbstractGSUBSimpleLookup)
public:
    explicit TGSUBSingleLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// Multiple substitution: one input glyph becomes the sequence of the output classes (none: the glyph
// is deleted). Input glyph j of a class item becomes glyph j of every output class, or its first glyph
// where the class is shorter, in the font and the preview alike.
class TGSUBMultipleLookupSub : public TAbstractGSUBSimpleLookupSub {
    QM_CLASS(TGSUBMultipleLookupSub, TAbstractGSUBSimpleLookupSub)
public:
    TGSUBMultipleLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);

    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    // Breaks every class item first (the items change), then writes one Sequence per input glyph.
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
    int32_t FullItemCount() const override;
    bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
    int32_t MarkGlyphFlags() override;
    // An item of one input class of several glyphs becomes one item per input glyph.
    void BreakItem(int32_t aIndex) override;
};

class TGSUBMultipleLookup : public TAbstractGSUBSimpleLookup {
    QM_CLASS(TGSUBMultipleLookup, TAbstractGSUBSimpleLookup)
public:
    explicit TGSUBMultipleLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// Alternate substitution: output class k of an item is alternate k. A class item whose varying output
// classes have the input's size gives input glyph j the glyphs j of its classes.
class TGSUBAlternateLookupSub : public TAbstractGSUBSimpleLookupSub {
    QM_CLASS(TGSUBAlternateLookupSub, TAbstractGSUBSimpleLookupSub)
public:
    TGSUBAlternateLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);

    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
    int32_t FullItemCount() const override;
    // An alternate index of -1 draws one from the shaping engine's generator for each item tried.
    bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
    int32_t MarkGlyphFlags() override;
    // Per input glyph when every varying output class has the input's size, else as the base breaks.
    void BreakItem(int32_t aIndex) override;
};

class TGSUBAlternateLookup : public TAbstractGSUBSimpleLookup {
    QM_CLASS(TGSUBAlternateLookup, TAbstractGSUBSimpleLookup)
public:
    explicit TGSUBAlternateLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// Ligature substitution: the input classes are the components, the first output class holds the
// ligature; combination n of a class item (first component most significant) gives output glyph n when
// the output class has a glyph per combination, else its first glyph.
class TGSUBLigatureLookupSub : public TAbstractGSUBSimpleLookupSub {
    QM_CLASS(TGSUBLigatureLookupSub, TAbstractGSUBSimpleLookupSub)
public:
    TGSUBLigatureLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TGSUBLigatureLookupSub() override;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);

    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
    int32_t FullItemCount() const override;
    int32_t GetMaxContext() const override;
    bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
    bool GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) override;
    bool ListSuggestedGlyphNames(const TSuggestedGlyphNameSink& aAdd) const override;
    int32_t MarkGlyphFlags() override;
    // Breaks every class item, then sorts (longer ligatures first) and drops duplicates.
    void PrepareForFontSave() override;
    // One item per combination of component glyphs; they stand in reverse order of their combinations.
    void BreakItem(int32_t aIndex) override;

private:
    void ReadLigatureSets(TOpenTypeFeatureFontStream& aStream, int64_t aSetStart, uint16_t aFirstGlyph);
    void ReadLigature(TOpenTypeFeatureFontStream& aStream, uint16_t aFirstGlyph);
    // What applying the subtable reads of each item before the item itself, in item order: most items
    // a first glyph finds fail at their length or their second component.
    struct TItemKeys;
    const TItemKeys& ItemKeys() const;
    std::unique_ptr<TItemKeys> fItemKeys;
};

class TGSUBLigatureLookup : public TAbstractGSUBSimpleLookup {
    QM_CLASS(TGSUBLigatureLookup, TAbstractGSUBSimpleLookup)
public:
    explicit TGSUBLigatureLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// Context and chained context substitution; both report the chained kind 15. The
// rules, matching and the binary reading they share are the context lookup base's.
class TGSUBContextLookupSub : public TAbstractContextLookupSub {
    QM_CLASS(TGSUBContextLookupSub, TAbstractContextLookupSub)
public:
    TGSUBContextLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
};

class TGSUBContextLookup : public TAbstractContextLookup {
    QM_CLASS(TGSUBContextLookup, TAbstractContextLookup)
public:
    explicit TGSUBContextLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

class TGSUBChainedContextLookupSub : public TAbstractChainedContextLookupSub {
    QM_CLASS(TGSUBChainedContextLookupSub, TAbstractChainedContextLookupSub)
public:
    TGSUBChainedContextLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
};

class TGSUBChainedContextLookup : public TAbstractChainedContextLookup {
    QM_CLASS(TGSUBChainedContextLookup, TAbstractChainedContextLookup)
public:
    explicit TGSUBChainedContextLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// Reverse chaining single substitution; its run pass walks the run from its end. The subtable keeps
// its context in a rule: backtrack and lookahead classes, and substitution tables referring to single
// substitution lookups whose glyphs are the input. A font's input coverage and substitutes become a
// temporary single substitution lookup; before writing, PrepareForExport flattens the single
// substitutions back into glyph pairs and drops the rule's substitution tables (so only the export's
// working copy is prepared).
class TGSUBRevChainingContextLookupSub : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TGSUBRevChainingContextLookupSub, TAbstractFeatureSetLookupSub)
public:
    TGSUBRevChainingContextLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TGSUBRevChainingContextLookupSub() override;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);

    TContextRule& Rule() const { return *fRule; }
    bool PreparedForExport() const { return fPreparedForExport; }
    // The glyph pairs PrepareForExport gathered.
    const TFlatItemList& List() const { return *fList; }
    TContextFlags Flags() const { return fFlags; }
    void PrepareForExport();

    // After PrepareForExport: no glyph pair; before: no substitution table.
    bool Empty() const override;
    int32_t ItemCount() const override;
    void Clear() override;
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;
    // Base fields, int32 1, the rule.
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    void SaveToUndoStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;
    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
    bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
    void CalculateDeletionFlags() override;
    void DeleteMarkedItems() override;
    void BreakClass(TGlyphClass* aClass) override;
    // A class of the backtrack or lookahead being removed empties the whole rule.
    void RemoveClass(TGlyphClass* aClass) override;
    void ReferenceClasses(bool aIncludeSingle) override;
    void ReferenceLookups(bool aIncludeRev) override;
    void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) override;
    void ResolveLookupReferences(TLookupList* aLookupList) override;
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;

private:
    // The class of a backtrack or lookahead coverage read at aStart + aOffset.
    TGlyphClass* ReadContextClass(TOpenTypeFeatureFontStream& aStream, int64_t aStart, uint16_t aOffset);
    bool IncludedBySubstitutions(const TGlyphContainer* aGlyph) const;
    std::u16string MatchText(TScriptSegment* aScriptSegment, int32_t aIndex) const;

    std::unique_ptr<TContextRule> fRule;
    bool fPreparedForExport = false;
    std::unique_ptr<TFlatItemList> fList;
    TContextFlags fFlags;
};

class TGSUBRevChainingContextLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TGSUBRevChainingContextLookup, TAbstractFeatureSetLookup)
public:
    explicit TGSUBRevChainingContextLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
    bool IsReverse() const override;
    // -1: the lookup shows no count.
    int32_t ItemCount() const override;
    // Also removes the subtables whose rule is marked for deletion.
    void DeleteMarkedItems() override;
    // Removes the subtables whose rule refers to aLookup, which is leaving the feature set.
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup) override;
    // The filter class, then a record (position, recreate, subtable) per subtable marked for deletion.
    void SaveToUndoStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;
    // PrepareForExport on every subtable.
    void SaveToInternalStream() override;
};

// A GSUB lookup of a type the model does not know: kind 0; the table reader reads no subtables for it.
class TGSUBUnknownLookupSub : public TAbstractGSUBSimpleLookupSub {
    QM_CLASS(TGSUBUnknownLookupSub, TAbstractGSUBSimpleLookupSub)
public:
    TGSUBUnknownLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
};

class TGSUBUnknownLookup : public TAbstractGSUBSimpleLookup {
    QM_CLASS(TGSUBUnknownLookup, TAbstractGSUBSimpleLookup)
public:
    explicit TGSUBUnknownLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

} // namespace qm
