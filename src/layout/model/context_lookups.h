#pragma once
// The plain context lookups (GSUB lookup type 5, GPOS lookup type 7) as read from a font. Their rules
// have no backtrack and no lookahead; everything else they share with the chained context lookups. The
// model never writes them in their own form: a plain context lookup reports the kind of its table's
// chained context lookup, so whatever re-creates lookups by kind (AddLookup, CloneLookup, the lookup list's
// assignment, TOpenTypeFeatureSet::RecreatePlainContextLookups before a table is written) turns it into
// a chained one with copies of its rules.
//
// Reading (offsets from the subtable's format word, every offset and count checked against the table):
// - Format 1 (SequenceRule): the input glyphs, each its single-glyph class; a glyph id the font does
//   not have drops the rule.
// - Format 2 (SequenceContextFormat2): the input ClassDef becomes a class list (position = class value,
//   position 0 "class0"); a class value outside it drops the rule with a warning, a class without glyphs
//   drops it silently. A class that no rule uses becomes an input exclusion class, so that "class0"
//   goes on leaving out its glyphs. A narrower coverage than the glyphs the rules start with is reported as a
//   warning.
// - Format 3 (SequenceContextFormat3): one rule of the coverages' classes; a coverage left without
//   glyphs gives no rule.
// ClassDef classes and coverages are read as sets (NormalizeContextGlyphIds).
// A rule left without input (a glyphCount of 0) never matches and is not kept.

#include "layout/model/context_lookup_base.h"
#include "layout/model/context_subtable_support.h"

#include <cstdint>
#include <memory>

namespace qm {

class TAbstractContextLookup : public TAbstractContextBaseLookup {
    QM_CLASS(TAbstractContextLookup, TAbstractContextBaseLookup)
public:
    explicit TAbstractContextLookup(TOpenTypeFeatureSet* aFeatureSet);
    ~TAbstractContextLookup() override;
};

class TAbstractContextLookupSub : public TAbstractContextBaseLookupSub {
    QM_CLASS(TAbstractContextLookupSub, TAbstractContextBaseLookupSub)
public:
    TAbstractContextLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TAbstractContextLookupSub() override;

    // Starts a new reading budget (context_subtable_support.h), then reads the subtable.
    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    // A plain context subtable has no binary form of its own: it raises EFeatureSetException "Not
    // implemented, should have been converted to Chained Context!" and writes nothing.
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
    void ReadContextFormat2(TOpenTypeFeatureFontStream& aStream) override;
    void ReadContextFormat3(TOpenTypeFeatureFontStream& aStream) override;
    bool ReadRule(TOpenTypeFeatureFontStream& aStream, TContextRule* aRule, uint16_t aFirstGlyph) override;
    void ReadClassRule(TOpenTypeFeatureFontStream& aStream, TChainedContextFormat2Helper* aHelper,
                       int32_t aClassIndex, TContextRule* aRule) override;
    // aCount coverage offsets from aSubTableStart, each appended to the rule's input as its class; false
    // for a coverage left without glyphs. The stream ends right after the offsets.
    bool ReadCoverageSequence(TOpenTypeFeatureFontStream& aStream, int64_t aSubTableStart,
                              TContextRule* aRule, int32_t aCount);

private:
    TContextReadBudget fReadBudget;
};

} // namespace qm
