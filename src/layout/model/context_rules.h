#pragma once
// The rule model of the context and chained context lookups (GSUB lookup types 5 and 6, GPOS 7 and 8).
//
// A rule holds three sequences of glyph classes of its feature set (backtrack, nearest glyph first as
// OpenType stores it; input; lookahead) and the nested lookup records, applied in list order, each naming
// a lookup of the same feature set and the input position it is applied at. Glyph-, class- and
// coverage-based subtables all load into this one form: a glyph of the binary form becomes a single-glyph
// class, class value 0 of a ClassDef becomes the feature set's "class0".
//
// Records read from a stream know only their lookup's id; ResolveLookupReferences binds them once all
// lookups exist (a bad id drops its record without a message). The rule list sorts its rules by first
// input class and groups consecutive rules of equal first class into a class tree, which the writer of the
// chained context subtable turns into rule sets and class sets.
//
// Project form (little-endian): a record is int32 lookup id, int32 sequence index (no name or comment);
// a record list int32 count and the records; a rule the base object's part (Name, Comment), the three
// class lists (int32 count, int32 class id per entry, -1 for "class0") and its record list; a rule list
// int32 count and the rules.

#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_set_object.h"
#include "rtl/lists.h"
#include "rtl/sets.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TAbstractContextBaseLookupSub;
class TAbstractFeatureSetLookup;
class TGlyphClass;
class TGlyphClassReferenceList;
class TLookupList;
class TScriptSegment;
class TStream;

enum class TContextFlag : uint8_t {
    ccfDelete,          // a rule: it uses a class marked for deletion; a subtable: every rule has it
    ccfChanged,         // a subtable: some rule is marked
    ccfExclusionChanged // a subtable: some exclusion class is marked for deletion
};
using TContextFlags = TSet<TContextFlag, 8>;

// A nested lookup record: the lookup applied at input position fSequence of the matched rule.
class TContextSubstTable : public TAbstractFeatureSetObject {
    QM_CLASS(TContextSubstTable, TAbstractFeatureSetObject)
public:
    explicit TContextSubstTable(TOpenTypeFeatureSet* aFeatureSet);
    ~TContextSubstTable() override;

    // The nested lookup (not owned); nil until the record is bound.
    TAbstractFeatureSetLookup* Table() const { return fTable; }
    void SetTable(TAbstractFeatureSetLookup* aValue) { fTable = aValue; }
    // The lookup's id as read, used only to bind Table.
    int32_t Index() const { return fIndex; }
    void SetIndex(int32_t aValue) { fIndex = aValue; }
    // The 0-based input position the lookup is applied at.
    int32_t Sequence() const { return fSequence; }
    void SetSequence(int32_t aValue) { fSequence = aValue; }

    // Copies the lookup, its id and the sequence index.
    void AssignContent(TAbstractFeatureSetObject* aSource) override;
    // int32 id and int32 sequence index; the record is unbound afterwards.
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    // The bound lookup's id (an unbound record fails the check "fTable is not assigned, did you forget to
    // resolve references?" and writes the id it was read with) and the sequence index.
    void SaveToProjectStreamQM14(TStream& aStream) override;
    // From a record of another, numbered feature set: unbound, with the id of the source's lookup.
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;

    // References the nested lookup, and while its count stays below 100 the lookups it nests in turn:
    // the limit ends the walk for lookups that reach themselves.
    void ReferenceLookups(bool aIncludeRev);
    // Applies the nested lookup at the glyph marked with rank Sequence in the matched rule's input;
    // aIndex is not used, aOperateRange is the rule's input length. The nested lookup's result.
    bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aOperateRange,
                    int32_t aAlternateIndex);

private:
    TAbstractFeatureSetLookup* fTable = nullptr;
    int32_t fIndex = 0;
    int32_t fSequence = 0;
};

// The records of a rule, in the order they are applied.
class TContextSubstTableList : public TFeatureSetObjectList<TContextSubstTable> {
public:
    explicit TContextSubstTableList(TOpenTypeFeatureSet* aFeatureSet);
    ~TContextSubstTableList() override;

    using TFeatureSetObjectList<TContextSubstTable>::Add;
    // A new unbound record with the lookup id, appended.
    TContextSubstTable* Add(int32_t aIndex, int32_t aSequence);
    // A new record bound to the lookup, appended.
    TContextSubstTable* Add(TAbstractFeatureSetLookup* aTable, int32_t aSequence);
    // Appends copies of the source's records (the same lookups); the list is not cleared first.
    void Assign(const TContextSubstTableList& aSource);
    // Appends records made by AssignQM14 from the source's; not cleared first.
    void AssignQM14(const TContextSubstTableList& aSource);
    // Holds exactly the records read (int32 count, then the records), unbound.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;

    // The same length and, record by record, the same lookup object and sequence index.
    bool Matches(const TContextSubstTableList& aList) const;
    // The largest sequence index, -1 for no record.
    int32_t MaxSequence() const;
    void ReferenceLookups(bool aIncludeRev);
    // Deletes the last record that calls aTable (at most one).
    void RemoveByTable(TAbstractFeatureSetLookup* aTable);
    void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew);
    // Binds the unbound records to the entries of aLookupList (nil: the feature set's lookups) at their
    // ids, from the last record to the first; a record whose id lies outside the list is deleted.
    void ResolveLookupReferences(TLookupList* aLookupList);
};

class TContextRule : public TAbstractFeatureSetObject {
    QM_CLASS(TContextRule, TAbstractFeatureSetObject)
public:
    explicit TContextRule(TOpenTypeFeatureSet* aFeatureSet);
    // Frees the lists, not the classes or lookups they refer to.
    ~TContextRule() override;

    TGlyphClassReferenceList& BackTrack() const { return *fBackTrack; }
    TGlyphClassReferenceList& Input() const { return *fInput; }
    TGlyphClassReferenceList& LookAhead() const { return *fLookAhead; }
    TContextSubstTableList& SubstTables() const { return *fSubstTables; }
    // Only ccfDelete is used on a rule.
    TContextFlags Flags() const { return fFlags; }
    void SetFlags(TContextFlags aValue) { fFlags = aValue; }

    // Appends the source's classes (the same objects) to the three lists and copies of its records.
    void AssignContent(TAbstractFeatureSetObject* aSource) override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    // Empties the three class lists and the records.
    void Clear() override;
    // From a rule of another, numbered feature set: classes and lookups by id in this rule's set.
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;

    // The three class lists and the records in their project forms (without the base part).
    void LoadSequencesFromProjectStream(TStream& aStream, int32_t aVersion);

    // No input: the rule never matches.
    bool IsEmpty() const;
    // The items of the nested lookups up to the first contextual one (each lookup's FullItemCount when
    // above 0, else its ItemCount).
    int32_t GetItemCount() const;
    // Input length plus lookahead length (OS/2 usMaxContext).
    int32_t GetMaxContext() const;
    // "class0" occurs in the backtrack, the input or the lookahead.
    bool UsesClass0() const;
    // The three class lists match by content and the records match.
    bool Matches(const TContextRule* aOther) const;
    void ReferenceClasses(bool aIncludeSingle);
    void ReferenceLookups(bool aIncludeRev);
    void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew);
    void ResolveLookupReferences(TLookupList* aLookupList);
    // ccfDelete when a class of the three lists is marked for deletion; the flags are set anew.
    void CalculateDeletionFlags();
    // Drops the empty (nil) entries of the three lists.
    void RemoveInvalidItems();
    // True when the rule matches at aIndex of the segment; its nested lookups have then been applied
    // (unless the nesting depth limit was reached).
    bool ApplyToRun(TAbstractContextBaseLookupSub* aSubTable, TScriptSegment* aScriptSegment, int32_t aIndex,
                    int32_t aAlternateIndex);

private:
    std::unique_ptr<TGlyphClassReferenceList> fBackTrack;
    TContextFlags fFlags;
    std::unique_ptr<TGlyphClassReferenceList> fInput;
    std::unique_ptr<TGlyphClassReferenceList> fLookAhead;
    std::unique_ptr<TContextSubstTableList> fSubstTables;
};

// Rules that another list owns.
class TRuleList : public TList<TContextRule*> {};

// Consecutive rules sharing their first input class.
class TClassTreeItem {
public:
    TClassTreeItem() = default;
    TClassTreeItem(const TClassTreeItem&) = delete;
    TClassTreeItem& operator=(const TClassTreeItem&) = delete;

    TRuleList Rules;
    TGlyphClass* GlyphClass = nullptr;
};

class TClassTree : public TObjectList<TClassTreeItem> {
public:
    // The rules of the first item whose class has the same glyphs in the same order as aClass; nil.
    TRuleList* GetRuleList(const TGlyphClass* aClass) const;
};

// A subtable's rules in the order they are tried; it owns them.
class TContextRuleList : public TFeatureSetObjectList<TContextRule> {
public:
    explicit TContextRuleList(TOpenTypeFeatureSet* aFeatureSet);
    ~TContextRuleList() override;

    // The first rule named exactly aName; nil.
    TContextRule* FindByName(const std::u16string& aName) const;
    void DumpToLog() const {}
    int32_t ItemCount() const;
    int32_t GetMaxContext() const;
    // Every rule is empty (also for no rule): unlike the plain list's test, not a count.
    bool IsEmpty() const;
    bool HasLookups() const;
    bool UsesClass0() const;
    // False for this very list; otherwise the same length and matching rules position by position.
    bool Matches(const TContextRuleList* aOther) const;
    // Appends rules made by AssignQM14 from the source's.
    void AssignQM14(const TContextRuleList& aSource);
    // Appends aSource's rules in order and leaves aSource empty; the rules change owner.
    void MoveFrom(TContextRuleList& aSource);
    // int32 count, then each rule, appended before it is read.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;

    void CalculateDeletionFlags();
    void ReferenceClasses(bool aIncludeSingle);
    void ReferenceLookups(bool aIncludeRev);
    void RemoveInvalidItems();
    void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew);
    void ResolveLookupReferences(TLookupList* aLookupList);
    // Deletes, from the last rule to the first, every rule with a record that calls aLookup.
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
    // A rule whose only record calls an empty lookup loses that record; the rule stays.
    void RemoveCallsToEmptyLookups();
    // Rules with an empty input first, then rules starting with "class0", then the others by the glyph
    // index of their first input class's first glyph; equal keys keep their order (the rules are
    // numbered first and the number breaks ties).
    void SortByClass();
    // Appends one item per run of consecutive rules with equal first input classes (by content); rules
    // without input are left out.
    void GetClassTree(TClassTree& aTree) const;
};

} // namespace qm
