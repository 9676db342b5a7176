#pragma once
// The chained context lookups (GSUB lookup type 6, GPOS lookup type 8): reading the three formats of a
// ChainedSequenceContext subtable into the rule model, preparing the rules for writing, and the writer,
// which chooses format 1, 2 or 3 by the content of the rules. Every context rule of the model is written
// through this class, also those read from plain context lookups (context_lookups.h).
//
// Reading (offsets count from the subtable's format word; every offset and count is checked against the
// table first and a failure raises EOTLFTableReaderException naming the field):
// - Format 1 rules (ChainedSequenceRule): backtrack, input (from the second glyph) and lookahead glyph
//   ids, each a single-glyph class of the feature set. A glyph id the font does not have drops its rule.
// - Format 2 (ChainedSequenceContextFormat2): the three ClassDefs become class lists (position = class
//   value, position 0 "class0"); rules hold the classes of their values. A class value outside its
//   ClassDef drops the rule with a warning, and so does silently one that uses a class without glyphs
//   (it never matches). Classes a ClassDef defines but no rule uses at that kind of
//   position become exclusion classes. The coverage is compared with the glyphs the rules start with,
//   and a narrower one is reported as a warning (the model starts the rules at every such glyph).
// - Format 3 (ChainedSequenceContextFormat3): one rule; a coverage of one glyph gives its single-glyph
//   class, a larger one a class of its glyphs. Positions that share a coverage share the class. A
//   coverage left without glyphs gives no rule.
// ClassDef classes and coverages are read as sets: ascending, each glyph once, glyph ids the font does
// not have left out (NormalizeContextGlyphIds).
// A rule left without input never matches and none of the formats can write it: it is not kept.
//
// Writing (SaveToFontStream): format 2 when a rule uses "class0"; otherwise, when every class has one
// glyph, format 3 for a single rule of fewer than 4 positions and format 1 for anything else; otherwise
// format 3 for a single rule and format 2 for more. Formats 1 and 2 sort the rules (SortByClass) in
// place. The format 2 coverage also holds every glyph that "class0" accepts at the first input
// position when a rule starts with "class0", so that such rules are reached.

#include "layout/model/context_lookup_base.h"
#include "layout/model/context_subtable_support.h"

#include <cstdint>
#include <map>
#include <memory>

namespace qm {

class TGlyphClass;
class TOpenTypeCoverageTable;
class TStream;
class TTableOptimizer;

// The class made from each coverage table of one format 3 subtable, by the table's absolute position.
class TGlyphClassReaderOptimizer : public std::map<int64_t, TGlyphClass*> {};

class TAbstractChainedContextLookup : public TAbstractContextBaseLookup {
    QM_CLASS(TAbstractChainedContextLookup, TAbstractContextBaseLookup)
public:
    explicit TAbstractChainedContextLookup(TOpenTypeFeatureSet* aFeatureSet);
    ~TAbstractChainedContextLookup() override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

class TAbstractChainedContextLookupSub : public TAbstractContextBaseLookupSub {
    QM_CLASS(TAbstractChainedContextLookupSub, TAbstractContextBaseLookupSub)
public:
    TAbstractChainedContextLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TAbstractChainedContextLookupSub() override;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);

    // Starts a new reading budget (context_subtable_support.h), then reads the subtable.
    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    // Writes the subtable in the format its rules call for; sub-tables go through aOptimizer, whose
    // SubOffset is the subtable's position.
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
    // Moves the rules from the first one whose classes overlap those of the rules before it (at the same
    // kind of position) into a new subtable right behind this one. An overlap is never forgotten within
    // one call, so one inside the first rule moves every later rule. Both halves keep what "class0"
    // accepted (the new one gets the exclusion classes, and each excludes the other half's glyphs);
    // a half without "class0" drops its exclusion classes.
    void SplitOversized() override;
    // Without a rule that uses "class0" the exclusion classes are dropped.
    void PrepareForFontSave() override;
    void ReadContextFormat2(TOpenTypeFeatureFontStream& aStream) override;
    void ReadContextFormat3(TOpenTypeFeatureFontStream& aStream) override;
    bool ReadRule(TOpenTypeFeatureFontStream& aStream, TContextRule* aRule, uint16_t aFirstGlyph) override;
    void ReadClassRule(TOpenTypeFeatureFontStream& aStream, TChainedContextFormat2Helper* aHelper,
                       int32_t aClassIndex, TContextRule* aRule) override;

    // A uint16 count and that many glyph ids (one fewer with aStartWithSecondGlyph, aFirstGlyph going in
    // front), each appended to aList as its single-glyph class; false when the font lacks one of them
    // (glyph 0 stands in).
    bool ReadGlyphSequence(TOpenTypeFeatureFontStream& aStream, TGlyphClassReferenceList& aList,
                           bool aStartWithSecondGlyph, uint16_t aFirstGlyph);
    // A uint16 count and the class values (the first is aFirst instead when aFirst is not -1), each
    // appended as the class of aClassList at that value; false when a value lies outside aClassList.
    bool ReadClassSequence(TOpenTypeFeatureFontStream& aStream, const TGlyphClassReferenceList& aClassList,
                           TGlyphClassReferenceList& aList, int32_t aFirst);
    // A uint16 count and that many coverage offsets from aSubTableStart, each appended as its class
    // (shared by position through aOptimizer); false for a coverage left without glyphs. The stream
    // ends right after the offsets.
    bool ReadCoverageSequence(TOpenTypeFeatureFontStream& aStream, int64_t aSubTableStart,
                              TGlyphClassReaderOptimizer& aOptimizer, TGlyphClassReferenceList& aList);
    // "class0", the first input classes in rule order, then every rule's backtrack, input and lookahead
    // classes, then the exclusion classes, each once by content.
    void FillFormat2Helper(TChainedContextFormat2Helper& aHelper) const;
    // Appends the rules from aFrom on, in order, to aSubTable's rules; they change owner.
    void MoveRulesTo(TAbstractChainedContextLookupSub* aSubTable, int32_t aFrom);
    void WriteFormat1(TStream& aStream, TTableOptimizer* aOptimizer);
    void WriteFormat2(TStream& aStream, TTableOptimizer* aOptimizer);
    // Only for a single rule: several raise EFeatureSetException "Cannot store format 3 with multiple
    // rules!" before anything is written.
    void WriteFormat3(TStream& aStream, TTableOptimizer* aOptimizer);
    void WriteFormat3Rule(TStream& aStream, TTableOptimizer* aOptimizer, const TContextRule* aRule);

private:
    // After a split: when this half uses "class0", the glyphs the other half's classes hold at a kind of
    // position that this half's classes and exclusion classes do not hold become an exclusion class of
    // that kind, so that "class0" accepts what it accepted before the split.
    void KeepClass0Exclusions(const TAbstractChainedContextLookupSub& aOther);
    TContextReadBudget fReadBudget;
};

} // namespace qm
