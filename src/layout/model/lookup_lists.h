#pragma once
// The lookup lists of a feature set:
// - TFeatureSetLookupList owns the set's lookups; a lookup's position in it is its id. Besides finding
//   and naming lookups it runs one operation over every lookup (reference counting, per-master values,
//   clean-up, preparation for writing) and holds the project stream of all lookups.
// - TFeatureSetLookupReferenceList refers to lookups owned by the set's list (a feature's lookups); it
//   may hold a lookup more than once and never frees one. It is streamed as lookup ids.

#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_set_lookup.h"

#include <cstdint>
#include <string_view>

namespace qm {

class TAbstractFeatureSetLookupSub;
class TAnchorClass;
class TFontMaster;
class TGlyphClass;
class TLookupList;
class TStream;

class TFeatureSetLookupList : public TFeatureSetObjectList<TAbstractFeatureSetLookup> {
public:
    explicit TFeatureSetLookupList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects = true);

    // The first lookup whose Name equals aName exactly; nullptr when none.
    TAbstractFeatureSetLookup* FindByName(std::u16string_view aName) const;
    // False for a name that is empty once trimmed of blanks; otherwise true when no other lookup of the
    // list has the same trimmed name, ignoring letter case.
    bool HasUniqueName(const TAbstractFeatureSetLookup* aLookup) const;
    // Renames the lookup until its name is unique: the kind name followed by 1, 2, ... (aUseTypeDesc),
    // or its name followed by "_1", "_2", ...
    void ForceUniqueName(TAbstractFeatureSetLookup* aLookup, bool aUseTypeDesc);
    // ForceUniqueName by kind name of every lookup whose name is empty, in list order: the same names,
    // found through an index of the names taken instead of a walk of the list per number tried.
    void ForceUniqueNames();
    // A unique name from the kind and the first subtable ("Subtable 1") for a lookup the user adds.
    void InitForFirstUse(TAbstractFeatureSetLookup* aLookup);
    // Empties the list and fills it with copies of aSource's lookups, made through this list's feature
    // set by kind, then numbers them and binds their nested lookup references.
    void Assign(const TFeatureSetLookupList& aSource);
    // Names lookups without a name (all of them with aForce) by kind name and per-kind number, and their
    // subtables by position. Every lookup advances its kind's number, also one whose name is kept.
    void CreatePrettyNames(bool aForce);
    // Each lookup's ForceValidName, then CreatePrettyNames (false).
    void ForceValidNames();
    void NeedIds() { RebuildIds(); }

    int32_t GetMaxContext() const;
    // One marking pass: the referenced GSUB lookups first, then the referenced GPOS lookups; the sum of
    // their changes.
    int32_t MarkGlyphFlags();
    TOTLFLookupFlags UsedLookupFlags() const;

    // The lookup operation of the same name on every lookup, in order.
    void ReferenceAnchors();
    void ReferenceClasses(bool aIncludeSingle);
    void ReferenceLookups(bool aIncludeRev);
    void CalculateDeletionFlags();
    void AutoClass();
    void SortItems();
    void PrepareForFontSave();
    void SplitOversizedSubTables();
    void BreakClass(TGlyphClass* aClass);
    void RemoveClass(TGlyphClass* aClass);
    void RemoveAnchorClass(TAnchorClass* aClass);
    void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew);
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
    void ResolveLookupReferences(TLookupList* aLookupList);

    // The subtable operation of the same name on every subtable of every lookup.
    void CheckRanges();
    void ForceDefault(TFontMaster* aMaster);
    void ForceIntersections();
    void DeleteMaster(TFontMaster* aFontMaster);
    void DeleteVarLayers();

    // Every subtable's RemoveInvalidItems.
    void RemoveInvalidItems();
    // Every lookup's own RemoveInvalidItems.
    void OptimizeLookups();
    // From the last lookup to the first, an empty lookup is deleted through the feature set, which first
    // removes every reference to it.
    void DeleteEmptyLookups();
    void DeleteEmptySubTables();

    // Empties the list, then reads int32 count and, per lookup, its int32 kind and its record. A lookup
    // of an unsupported kind raises "Unsupported Lookup type "%d"" (EFeatureSetException).
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    // int32 count, then per lookup its kind as an int32 (upper bytes 0) and its record.
    void SaveToProjectStream(TStream& aStream) override;

private:
    // The step of InitForFirstUse for the first subtable's content: a context subtable gets one empty
    // context rule with a readable name; every other subtable starts empty.
    void PrepareFirstSubTable(TAbstractFeatureSetLookupSub* aSubTable);
};

class TFeatureSetLookupReferenceList : public TFeatureSetReferenceList<TAbstractFeatureSetLookup> {
public:
    explicit TFeatureSetLookupReferenceList(TOpenTypeFeatureSet* aFeatureSet);

    // Appends every lookup of aLookups (an owning or a reference list), in order, duplicates included.
    void AppendByRef(const TFeatureSetObjectList<TAbstractFeatureSetLookup>& aLookups);
    // Empties the list, then AppendByRef.
    void AssignByRef(const TFeatureSetObjectList<TAbstractFeatureSetLookup>& aLookups);
    // Empties the list, then appends for every lookup of aSource (a list of another, numbered feature
    // set) the lookup of this set at the source lookup's id; an id beyond this set's lookups raises the
    // list index error.
    void Assign(const TFeatureSetLookupReferenceList& aSource);
    TAbstractFeatureSetLookup* FindByName(std::u16string_view aName) const;
    // True when a referenced lookup belongs to that table (IsGSUB for ltGSUB, IsGPOS for ltGPOS).
    bool ContainsLookupType(TLookupType aLookupType) const;
    // ReferenceLookups of every referenced lookup: the lookups nested in their context rules.
    void ReferenceLookups(bool aIncludeRev);
    // Sorts the references by the position of each lookup in aLookups.
    void ForceFeatureLookupOrder(const TFeatureSetObjectList<TAbstractFeatureSetLookup>& aLookups);
    // Sorts the references by kind, then by id.
    void SortByType();
    // With aReplace the list is emptied first; then aLookup is added unless it is present.
    void AddLookupUnique(TAbstractFeatureSetLookup* aLookup, bool aReplace);

    // int32 count, then per entry an int32 lookup id, resolved against the feature set's lookups and
    // appended (the list is not emptied). An id outside the lookups raises "Lookup index out of bounds
    // (%d)" (EFeatureSetException); the entries read before it stay.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
};

} // namespace qm
