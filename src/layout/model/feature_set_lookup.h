#pragma once
// TAbstractFeatureSetLookup: the base of every GSUB and GPOS lookup of the layout model. A lookup carries
// the OpenType LookupFlag word and an optional mark filtering set (a glyph class of its feature set), and
// owns its subtables in order; almost every editing, counting and per-master operation is forwarded to
// them. The concrete lookup classes add their kind, their subtable class and a few overrides.
//
// Lookup kinds (GetLookupType) are the model's own numbers (fontdata/kinds/lookup_kinds.h), not the OpenType
// lookupType: 1-8 GPOS, 11-17 GSUB, 0 unknown, 255 extension. The plain context lookups (GSUB 5, GPOS 7)
// report the chained kinds (ChainedContextLookupKind below), so that a lookup that is stored and read
// again, cloned or created by kind becomes a chained context lookup; no class reports 8 or 16.
//
// Invariant kept by SetFilterClass and UpdateFlags: lfUseMarkFilteringSet is set exactly when a
// FilterClass is assigned. Clear, NormalizeMarks, DeleteMarkedItems and the project stream readers store
// the class without touching the bit; the binary writer calls UpdateFlags (through FontLookupFlag) before
// it writes a lookup, so the written flag always agrees with the class.

#include "layout/model/feature_set_object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TStream;
class TOpenTypeFeatureSet;
class TGlyphClass;
class TFontMaster;
class TGlyphNameData;
class TLookupList;
class TAnchorClass;
class TScriptSegment;
class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TFeatureSetLookupSubList;

// Virtual constructors: a lookup class and a subtable class are factories.
using TFeatureSetLookupClass =
    std::unique_ptr<TAbstractFeatureSetLookup> (*)(TOpenTypeFeatureSet* aFeatureSet);
using TFeatureSetLookupSubClass = std::unique_ptr<TAbstractFeatureSetLookupSub> (*)(
    TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);

// The OpenType LookupFlag word.
using TOTLFLookupFlags = uint16_t;
inline constexpr TOTLFLookupFlags lfRightToLeft = 0x0001;
inline constexpr TOTLFLookupFlags lfIgnoreBaseGlyphs = 0x0002;
inline constexpr TOTLFLookupFlags lfIgnoreLigatures = 0x0004;
inline constexpr TOTLFLookupFlags lfIgnoreMarks = 0x0008;
inline constexpr TOTLFLookupFlags lfUseMarkFilteringSet = 0x0010;
inline constexpr TOTLFLookupFlags lfMarkAttachmentTypeMask = 0xFF00;

// The two layout tables a lookup can belong to.
enum class TLookupType : uint8_t { ltGSUB, ltGPOS };

// The kind a context or chained context lookup of a table reports: 15 (ChainingContext) for GSUB, 5
// (ChainedContextPositioning) for GPOS. The plain context lookups report it as well.
constexpr uint8_t ChainedContextLookupKind(TLookupType aTable) {
    return aTable == TLookupType::ltGSUB ? 15 : 5;
}

class TAbstractFeatureSetLookup : public TAbstractFeatureSetObject {
    QM_CLASS(TAbstractFeatureSetLookup, TAbstractFeatureSetObject)
public:
    explicit TAbstractFeatureSetLookup(TOpenTypeFeatureSet* aFeatureSet);
    // Frees the subtables at once (see the definition for why not on the collector thread).
    ~TAbstractFeatureSetLookup() override;

    TOTLFLookupFlags Flags() const { return fFlags; }
    // Stores the word unchanged (a set lfUseMarkFilteringSet without a class stays until UpdateFlags).
    void SetFlags(TOTLFLookupFlags aValue) { fFlags = aValue; }
    TGlyphClass* FilterClass() const { return fFilterClass; }
    // Stores the class, then sets lfUseMarkFilteringSet when it is assigned and clears it otherwise.
    void SetFilterClass(TGlyphClass* aValue);
    TFeatureSetLookupSubList& SubTables() { return *fSubTables; }
    const TFeatureSetLookupSubList& SubTables() const { return *fSubTables; }

    // Of the base object.
    std::u16string DisplayNameEx() const override;
    bool Empty() const override;
    void AssignContent(TAbstractFeatureSetObject* aSource) override;
    void AssignContentByRef(TAbstractFeatureSetObject* aSource) override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    void SaveToUndoStream(TStream& aStream) override;
    void Clear() override;
    void LoadFromUndoStream(TStream& aStream) override;

    // The lookup's own slots, in order.
    virtual int32_t ItemCount() const;
    virtual void ImportMaster(TFontMaster* aMaster, TAbstractFeatureSetLookup* aSourceLookup,
                              TFontMaster* aLayer);
    // The run direction of the run pass.
    virtual bool IsReverse() const;
    // A right-to-left cursive lookup, which aligns the segment's cursive chains after every pass.
    bool AlignsCursiveChains() const;
    virtual int32_t ContextInputCount() const;
    // 0 here; every concrete lookup answers its kind. The plain context lookups answer
    // ChainedContextLookupKind of their table (15 or 5), never 16 or 8.
    virtual uint8_t GetLookupType() const;
    // No class here: passes "Implement me in ancestor, and DO NOT call inherited!! "%s"" to the check
    // hook and returns nullptr (CreateSubTable then raises).
    virtual TFeatureSetLookupSubClass GetSubTableClass() const;
    virtual void DeleteMarkedItems();
    virtual void PrepareForFontSave();
    virtual void BreakClass(TGlyphClass* aClass);
    virtual void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
    virtual void RemoveInvalidItems();
    // Becomes this lookup's copy of aLookup (same kind) through a project round trip of its subtables.
    virtual void Clone(TAbstractFeatureSetLookup* aLookup);
    virtual bool GetInputClass(int32_t aIndex, TGlyphClass* aClass);
    // By kind here (1-8, 11-17); the table bases of the concrete lookups answer by class.
    virtual bool IsGPOS() const;
    virtual bool IsGSUB() const;
    virtual void CreatePrettySubTableNames(bool aForce);
    virtual void GetUsedLookups(TLookupList* aLookups, int32_t aDepth);
    // Nothing here: the reverse chaining lookup prepares its subtables for writing, which the feature
    // set asks of it before it is split into its GSUB and GPOS halves.
    virtual void SaveToInternalStream();

    // Subtables.
    // A new subtable of GetSubTableClass for this lookup, not yet in the list. Raises EFeatureSetException
    // when the class has no subtable class.
    std::unique_ptr<TAbstractFeatureSetLookupSub> CreateSubTable();
    TAbstractFeatureSetLookupSub* AddSubTable(const std::u16string& aName);
    // Named "Subtable %d" with the count before the append plus one.
    TAbstractFeatureSetLookupSub* AddSubTable();
    void RemoveEmptySubTables();
    int32_t FullItemCount() const;

    // Forwarders to every subtable in list order.
    void AutoClass();
    void BreakReferencedClasses();
    void CalculateDeletionFlags();
    void ClearValues();
    void MoveCodepoints();
    void ReferenceAnchors();
    void ReferenceLookups(bool aIncludeRev);
    void SortItems();
    void LoadFromUndoStreamMasters(TStream& aStream);
    void SaveToUndoStreamMasters(TStream& aStream);
    void RemoveAnchorClass(TAnchorClass* aClass);
    void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew);
    void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew);
    void ResolveLookupReferences(TLookupList* aLookupList);
    void Reinterpolate(TFontMaster* aFontMaster);
    void RemoveInvalidSubTableItems();
    void SplitOversizedSubTables();
    int32_t GetMaxContext() const;
    int32_t MarkGlyphFlags();
    bool GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData);

    // References FilterClass once, then the subtables' classes.
    void ReferenceClasses(bool aIncludeSingle);
    // The subtables' RemoveClass, then FilterClass := nil through the property when it is aClass.
    void RemoveClass(TGlyphClass* aClass);
    bool Matches(const TAbstractFeatureSetLookup* aLookup) const;
    // Moves aLookup's subtables behind this lookup's own, named after aLookup.
    void MergeWith(TAbstractFeatureSetLookup* aLookup);
    std::u16string LookupTypeDescription() const;
    void UpdateFlags();
    // With IgnoreMarks set the filter class is dropped (the flag bit stays until UpdateFlags).
    void NormalizeMarks();
    bool IsChainedContext() const;
    bool IsUnknown() const;

    // The shaping engine's entries: the run pass over the whole segment, and the subtables tried in order
    // at one position (nested lookups of context rules).
    void ApplyToRunFull(TScriptSegment* aScriptSegment, int32_t aAlternateIndex);
    bool ApplyToRun1255(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex);

    // The filter-class pair of the project and undo streams: int32 -1, then the class's id or -1.
    void SaveFilterClass(TStream& aStream) const;
    // Reads the pair; each value that is a valid class index selects that class (so the second wins),
    // anything else leaves none; then NormalizeMarks.
    void LoadFilterClass(TStream& aStream);

    // For the binary reader: the full LookupFlag word is stored; FilterClass becomes the mark filtering
    // set or, when there is none, the MarkAttachmentType class (either may be nullptr); then
    // NormalizeMarks.
    void LoadFontLookupFlag(uint16_t aLookupFlag, TGlyphClass* aMarkFilteringSet,
                            TGlyphClass* aMarkAttachmentClass);
    // For the binary writer: UpdateFlags, then the low byte of Flags, the LookupFlag it writes.
    uint16_t FontLookupFlag();

private:
    TOTLFLookupFlags fFlags = 0;
    TGlyphClass* fFilterClass = nullptr;
    std::unique_ptr<TFeatureSetLookupSubList> fSubTables;
};

} // namespace qm
