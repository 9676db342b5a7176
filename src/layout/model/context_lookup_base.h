#pragma once
// The common bases of the context lookups (GSUB 5, GPOS 7) and the chained context lookups (GSUB 6,
// GPOS 8).
//
// TAbstractContextBaseLookupSub owns the rules (tried in order; the first that matches applies its nested
// lookups) and three lists of exclusion classes: classes of a format 2 ClassDef that no rule uses at that
// kind of position. They matter only where a rule uses "class0", which accepts no glyph of them. The
// subtable fills the subtable interface for rules and holds what the binary readers of both families
// share: the dispatch on the format word, format 1 (a coverage and one rule set per coverage glyph),
// format 2 class sets, nested lookup records, and the conversion between ClassDefs and class lists. The
// families supply the rules' own forms (ReadRule, ReadClassRule) and formats 2 and 3.
//
// Every offset and count read from a font is checked against the table before it is followed or
// allocated for; a failure raises EOTLFTableReaderException naming the field, and the reader drops the
// subtable. Since rules can be shared through their offsets, the rules read and the bytes they read are
// bounded as well (by the table's size, with generous floors).
//
// Project form after the base subtable's part: from version 8 the rule list and the three exclusion
// lists; up to version 7 one rule (its three class lists and its records, without name) and no exclusion
// lists. The undo form of a subtable is its project form. The undo form of a context lookup records only
// the subtables whose deletion flags are set (see TAbstractContextBaseLookup).
//
// While a segment is shaped, matching runs on an index of the rules (rules by first glyph, class
// membership, what "class0" accepts) that the subtable builds on first use and keeps while its rules and
// classes stay as they were, so that an edit of the rules never meets an index of their earlier state.

#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/lookup_subtable_records.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qm {

class TContextMatchCache;
class TContextMatchIndex;
class TGlyphClassReferenceList;
class TOpenTypeCoverageTable;
class TOpenTypeFeatureFontStream;
class TOTClassDef;

// The class lists of a format 2 subtable: a class's position in a list is its class value in the
// backtrack, input or lookahead ClassDef; position 0 is always "class0".
class TChainedContextFormat2Helper {
public:
    explicit TChainedContextFormat2Helper(TOpenTypeFeatureSet* aFeatureSet);
    TChainedContextFormat2Helper(const TChainedContextFormat2Helper&) = delete;
    TChainedContextFormat2Helper& operator=(const TChainedContextFormat2Helper&) = delete;
    ~TChainedContextFormat2Helper();

    std::unique_ptr<TGlyphClassReferenceList> fBackTrack;
    std::unique_ptr<TGlyphClassReferenceList> fInput;
    std::unique_ptr<TGlyphClassReferenceList> fLookahead;
};

// The big-endian uint16 at the stream's position, which it passes; a table that ends first raises
// EOTLFTableReaderException "Failed to read context subtable at %d: %s" with the position and aField.
uint16_t ReadContextUInt16(TOpenTypeFeatureFontStream& aStream, std::u16string_view aField);
// The message of a context subtable that ends inside a field: its position and name.
inline constexpr char16_t kShortContextSubTable[] = u"Failed to read context subtable at %d: %s";
// A record of aLayout (layout/model/lookup_subtable_records.h) at the stream's position, which it passes;
// a table that ends inside it raises the same error with the position of that field and its name, after
// aStructure and a blank when given ("SequenceRule glyphCount").
template <class Layout, class Record>
void ReadContextRecord(TOpenTypeFeatureFontStream& aStream, const Layout& aLayout, Record& aRecord,
                       std::u16string_view aStructure = {}) {
    aStream.ReadRecord(aLayout, aRecord, kShortContextSubTable, aStructure);
}
// The same error unless aCount uint16 values are left from the stream's position.
void RequireContextWords(TOpenTypeFeatureFontStream& aStream, int64_t aCount, std::u16string_view aField);
// aCount uint16 values (offsets of rule sets, rules or coverages, glyph ids, class values) from the
// stream's position, which passes them; checked against the table as a whole first. TakeContextWords
// gives them in place, valid while the stream's bytes are.
TBoundedReader TakeContextWords(TOpenTypeFeatureFontStream& aStream, int64_t aCount,
                                std::u16string_view aField);
std::vector<uint16_t> ReadContextWords(TOpenTypeFeatureFontStream& aStream, int64_t aCount,
                                       std::u16string_view aField);
// A rule's nested lookup records as the binary forms store them: uint16 count, then per record a
// SequenceLookupRecord, the sequence index and the lookup id (the bound lookup's Id234, else the id it
// was read with). The subtable writers and the table optimizer's rule sets share it.
void WriteContextLookupRecords(TStream& aStream, const TContextRule& aRule);

class TAbstractContextBaseLookupSub : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TAbstractContextBaseLookupSub, TAbstractFeatureSetLookupSub)
public:
    TAbstractContextBaseLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TAbstractContextBaseLookupSub() override;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);

    TGlyphClassReferenceList& BackTrackExcl() const { return *fBackTrackExcl; }
    TGlyphClassReferenceList& InputExcl() const { return *fInputExcl; }
    TGlyphClassReferenceList& LookAheadExcl() const { return *fLookAheadExcl; }
    TContextRuleList& Rules() const { return *fRules; }
    // The result of CalculateDeletionFlags.
    TContextFlags Flags() const { return fFlags; }
    void SetFlags(TContextFlags aValue) { fFlags = aValue; }

    // Every rule is empty (also without rules).
    bool Empty() const override;
    // Name and Comment, copies of the rules (the source keeps its own), then the source's exclusion
    // classes appended.
    void AssignContent(TAbstractFeatureSetObject* aSource) override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    // The project form.
    void SaveToUndoStream(TStream& aStream) override;
    void Clear() override;
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;
    // The project form of the current version.
    void LoadFromUndoStream(TStream& aStream) override;
    // With the stream at the subtable's format word: formats 1, 2 and 3; any other raises "Unknown
    // (chaining) context format (%d): not supported".
    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    // Rules refer to classes; nothing is broken up.
    void BreakClass(TGlyphClass* aClass) override;
    // Takes the class out of the exclusion lists and deletes every rule that uses it.
    void RemoveClass(TGlyphClass* aClass) override;
    int32_t ItemCount() const override;
    // True when a rule matched at aIndex (the first that matches applies its nested lookups).
    bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
    // Only a glyph that starts some rule's input. With the trace on, every rule is stored as tried at the
    // others.
    bool MayApplyToGlyph(const TScriptSegment& aScriptSegment, const TGlyphContainer* aGlyph) override;
    // The glyphs that start some rule's input; none can be told where a rule starts with "class0".
    bool AddToGlyphDigest(const TScriptSegment& aScriptSegment, TGlyphDigest& aDigest) override;
    // Every rule, in list order.
    std::span<TContextRule* const> RulesTriedWhereNoneApplies(const TScriptSegment& aScriptSegment) override;
    int32_t GetMaxContext() const override;
    // Another context subtable of a lookup of the same kind, with the same flags, exclusion lists and
    // rules.
    bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
    void CalculateDeletionFlags() override;
    void DeleteMarkedItems() override;
    void RemoveInvalidItems() override;
    void ReferenceClasses(bool aIncludeSingle) override;
    void ReferenceLookups(bool aIncludeRev) override;
    void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) override;
    void ResolveLookupReferences(TLookupList* aLookupList) override;
    // The layout explorer shows no context rules yet.
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;

    // The binary readers; each starts with the stream right after the format word.
    // Format 1: a coverage and one rule set per coverage glyph.
    virtual void ReadContextFormat1(TOpenTypeFeatureFontStream& aStream);
    // Formats 2 and 3 belong to the families; nothing here.
    virtual void ReadContextFormat2(TOpenTypeFeatureFontStream& aStream);
    virtual void ReadContextFormat3(TOpenTypeFeatureFontStream& aStream);
    // One format 1 rule into aRule (aFirstGlyph is its coverage glyph); false drops the rule. Each family
    // has its own form: here it raises EAbstractError.
    virtual bool ReadRule(TOpenTypeFeatureFontStream& aStream, TContextRule* aRule, uint16_t aFirstGlyph);
    // uint16 rule count, then Offset16 per rule from the rule set's start.
    virtual void ReadRuleSet(TOpenTypeFeatureFontStream& aStream, uint16_t aFirstGlyph);
    // The same for a format 2 class set; every rule read is kept.
    virtual void ReadClassSet(TOpenTypeFeatureFontStream& aStream, TChainedContextFormat2Helper* aHelper,
                              int32_t aClassIndex);
    // One format 2 rule into aRule; the families' own form, nothing here.
    virtual void ReadClassRule(TOpenTypeFeatureFontStream& aStream, TChainedContextFormat2Helper* aHelper,
                               int32_t aClassIndex, TContextRule* aRule);

    // Names the rules "Rule %d" by 1-based position: all of them with aForce, else those whose name is
    // empty or blank.
    void CreatePrettyRuleNames(bool aForce);
    bool UsesClass0() const;
    bool HasLookups() const;
    // Every class of every rule position has exactly one member (true without rules).
    bool AllClassesSingle() const;
    // The glyph indexes of the first input classes of the rules, then of the first input exclusion class,
    // each once, sorted ascending.
    void BuildCoverage(TOpenTypeCoverageTable& aCoverage) const;
    // Appends "class0", then for every class value from 1 on the class list's class of those glyphs (an
    // equal class of the set is reused; a new one is added and named).
    void ReadClassDefinition(const TOTClassDef& aClassDef, TGlyphClassReferenceList& aList);
    // Classes of aHelper's lists (from position 1) that no rule uses at that kind of position become
    // exclusion classes of that kind: a ClassDef class without a rule set still keeps its glyphs out of
    // "class0" when the subtable is written again. A class without glyphs excludes nothing and is left out.
    void ComputeExclusionClasses(TChainedContextFormat2Helper& aHelper);
    // Clears aClassDef, then appends the classes of aList from position 1 on as values 1, 2, ...;
    // "class0" at such a position raises Exception "What now?".
    void WriteClassDefinition(const TGlyphClassReferenceList& aList, TOTClassDef& aClassDef) const;
    // aCount records of uint16 sequenceIndex and uint16 lookupListIndex, appended unbound.
    void ReadLookupRecords(TOpenTypeFeatureFontStream& aStream, TContextRule* aRule, int32_t aCount);
    // A uint16 count, then the records.
    void ReadCountedLookupRecords(TOpenTypeFeatureFontStream& aStream, TContextRule* aRule);
    // uint16 count, then per record uint16 sequence index and uint16 lookup id.
    void WriteLookupRecords(TStream& aStream, const TContextRule* aRule) const;
    // The rule list's operations of the same names.
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
    void RemoveCallsToEmptyLookups();
    // Up to project version 7: one rule named "Rule 1" and no exclusion lists.
    void LoadOldProjectForm(TStream& aStream, int32_t aVersion);

    // The matching index of the rules as they stand (built anew only after an edit; the rules are
    // compared again only after the layout edit stamp has moved on).
    const TContextMatchIndex& MatchIndex(const TScriptSegment* aScriptSegment);
    // How many times the matching index was built (for tests).
    int32_t MatchIndexBuilds() const;

private:
    std::unique_ptr<TGlyphClassReferenceList> fBackTrackExcl;
    std::unique_ptr<TGlyphClassReferenceList> fInputExcl;
    std::unique_ptr<TGlyphClassReferenceList> fLookAheadExcl;
    std::unique_ptr<TContextRuleList> fRules;
    TContextFlags fFlags;
    std::unique_ptr<TContextMatchCache> fMatchCache;
    // The bytes the rules of the font subtable being read have read so far (shared rules count each time).
    int64_t fFontRuleBytesRead = 0;
};

// The undo form of a context lookup (little-endian): the filter-class pair, int32 N (written as a
// placeholder and patched), then N times the int32 position of a subtable whose deletion flags are set, a
// byte 1 when it is marked for deletion (else 0), and its undo form. Reading recreates the deleted
// subtables at their positions and reloads the changed ones, then binds the nested lookups.
class TAbstractContextBaseLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TAbstractContextBaseLookup, TAbstractFeatureSetLookup)
public:
    explicit TAbstractContextBaseLookup(TOpenTypeFeatureSet* aFeatureSet);
    ~TAbstractContextBaseLookup() override;

    // A flag of the layout-language parsers; nothing here reads or writes it.
    bool ParserIsReverse() const { return fParserIsReverse; }
    void SetParserIsReverse(bool aValue) { fParserIsReverse = aValue; }

    void SaveToUndoStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;
    // Rules are not counted at the lookup: -1.
    int32_t ItemCount() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
    // The base part, then the subtables marked for deletion go, from the last to the first.
    void DeleteMarkedItems() override;
    // Every subtable deletes the rules that call aLookup; a subtable left without rules goes.
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup) override;
    // Every subtable's RemoveCallsToEmptyLookups, from the last to the first.
    void RemoveInvalidItems() override;
    // The base part ("Subtable %d"), then every subtable's CreatePrettyRuleNames.
    void CreatePrettySubTableNames(bool aForce) override;
    // With d = aDepth - 1 > 0: every nested lookup of every rule is moved to the front of aLookups, then
    // its own nested lookups are collected with d.
    void GetUsedLookups(TLookupList* aLookups, int32_t aDepth) override;

    // Some subtable has a nested lookup record.
    bool IsReferencingTables() const;

private:
    bool fParserIsReverse = false;
};

} // namespace qm
