#pragma once
// What the readers and writers of the plain and the chained context subtables share: the budget that
// bounds the work of reading one subtable, the class a coverage table of a rule position becomes, the
// glyphs "class0" accepts at the first input position of a class-based subtable, and the check of a
// class-based subtable's coverage against the glyphs its rules start with.

#include <cstdint>
#include <string_view>

namespace qm {

class TAbstractContextBaseLookupSub;
class TContextRule;
class TOpenTypeFeatureSet;
class TGlyphClass;
class TGlyphClassReferenceList;
class TGlyphIdList;
class TOpenTypeCoverageTable;
class TOpenTypeFeatureFontStream;
class TOTClassDef;

// Rule sets and rules are reached through offsets that may all point to the same bytes, so the counts
// of a subtable alone do not bound the work of reading it. The subtable base bounds the rules it keeps
// and the bytes their reading takes; this budget bounds what that leaves open: the rules read and then
// dropped (65,535 rule sets of 65,535 rules for glyphs the font does not have fit in a few hundred
// kilobytes) and the glyphs of the coverages of a format 3 subtable. Reading one subtable may read at
// most max(65,536, table bytes / 2) rules and take at most max(4,194,304, 16 * table bytes) coverage
// glyphs; beyond that it fails with EOTLFTableReaderException (the reader drops the subtable). A font's
// own rules come nowhere near: without sharing a rule takes at least 8 bytes.
class TContextReadBudget {
public:
    // A new budget for a subtable of a table of aTableSize bytes.
    void Reset(int64_t aTableSize);
    // One more rule; aField names what is being read.
    void SpendRule(std::u16string_view aField);
    // aCount more values.
    void SpendValues(int64_t aCount, std::u16string_view aField);

private:
    int64_t fRulesLeft = 0;
    int64_t fValuesLeft = 0;
};

// A set of glyph ids of a rule position (a Coverage table, a ClassDef class) as the model keeps it:
// ascending, each once, without the ids the font does not have. Such an id never occurs in a run; read
// as glyph 0 it would make the position match .notdef, and an unsorted or repeating list would make
// the class come out otherwise when it is written and read again.
void NormalizeContextGlyphIds(const TAbstractContextBaseLookupSub& aSubTable, TGlyphIdList& aIds);

// NormalizeContextGlyphIds on every class of the ClassDef from value 1 on, and a glyph that format 2
// ranges list in several classes stays in the lowest (the class TOTClassDef::ClassOf gives it): a glyph
// has one class value, and classes that shared glyphs would not be written back as they were read.
void NormalizeClassDefinition(const TAbstractContextBaseLookupSub& aSubTable, TOTClassDef& aClassDef);

// Reads the Coverage table at the stream's position and returns the class of the feature set that stands
// for it (its ids normalized as above): with aSingleGlyphClass a coverage of one glyph gives that
// glyph's single-glyph class; any other gives a class of its glyphs (an equal class of the set is reused,
// a new one is added and named). A coverage left without glyphs gives nil: the position never matches.
// Its glyphs are spent from aBudget.
TGlyphClass* ContextClassOfCoverage(TAbstractContextBaseLookupSub& aSubTable,
                                    TOpenTypeFeatureFontStream& aStream, bool aSingleGlyphClass,
                                    TContextReadBudget& aBudget);

// True when a position of the rule holds a class without glyphs other than "class0": a ClassDef may
// define such a class value, and a rule that uses it never matches.
bool UsesClassWithoutGlyphs(const TContextRule& aRule, const TOpenTypeFeatureSet& aFeatureSet);

// Adds to aCoverage every glyph of the font that no class of aInputClasses (from position 1; position 0
// is "class0") holds, the glyphs "class0" accepts at the first input position, and sorts it ascending.
void AddClass0InputGlyphs(const TAbstractContextBaseLookupSub& aSubTable,
                          const TGlyphClassReferenceList& aInputClasses, TOpenTypeCoverageTable& aCoverage);

// Reads the subtable's Coverage at aSubTableStart + aCoverageOffset and logs a warning when it leaves out
// a glyph that one of the subtable's rules starts with (the model starts a class-based rule at every
// glyph of its first class). aInputClasses are the class lists of the input ClassDef.
void WarnNarrowContextCoverage(TAbstractContextBaseLookupSub& aSubTable, TOpenTypeFeatureFontStream& aStream,
                               int64_t aSubTableStart, uint16_t aCoverageOffset,
                               const TGlyphClassReferenceList& aInputClasses);

} // namespace qm
