/*
 * Collects subtables that a layout table refers to by offset, appends them after the table and
 * then fills in the offsets. The store calls serialise a coverage, class definition or rule set
 * into an in-memory entry and note where its offset field sits; the field holds a placeholder
 * until later. ProcessAll works in two stages: it lays entries out at the stream's end, which
 * fixes their positions, then goes back and patches the fields. Rule sets own no bytes of their
 * own but list child rules, and a set equal to an earlier one can point at that one's data. Store
 * calls must therefore come before ProcessAll, and the entries must live until it ends.
 */
#include "layout/binary/table_optimizer.h"

#include "fontdata/font_streams.h"
#include "layout/model/class_definition.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/coverage_table.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <cstring>

namespace qm {

namespace {

// The width reserved here has to match what StoreOffset later writes over it: 2 bytes for
// ofuint16, otherwise 4. A mismatch would overwrite the bytes after the field or leave part of the
// placeholder standing.
void WriteOffsetPlaceholder(TStream& aStream, TOffsetFormat aOffsetFormat) {
    if (aOffsetFormat == TOffsetFormat::ofuint16) {
        WriteUInt16BE(aStream, TTableOptimizer::kPlaceholder16);
    } else {
        StreamWriteULongBigEndian(aStream, TTableOptimizer::kPlaceholder32);
    }
}

uint32_t PlaceholderOf(TOffsetFormat aOffsetFormat) {
    return aOffsetFormat == TOffsetFormat::ofuint16 ? TTableOptimizer::kPlaceholder16
                                                    : TTableOptimizer::kPlaceholder32;
}

// TStream::Size is not const; a memory stream's size does not change by asking.
int64_t MemorySize(const TMemoryStream& aStream) {
    return const_cast<TMemoryStream&>(aStream).Size();
}

bool SameBytes(const TMemoryStream& a, const TMemoryStream& b) {
    const int64_t size = MemorySize(a);
    if (size != MemorySize(b)) {
        return false;
    }
    // Empty streams compare equal without reaching memcmp, which must not be given a null pointer
    // even for a length of zero.
    return size == 0 || std::memcmp(a.Memory(), b.Memory(), static_cast<size_t>(size)) == 0;
}

// One rule of a ChainedSequenceRuleSet (glyphs) or a ChainedClassSequenceRuleSet (class values); both
// have this layout, all uint16: backtrackGlyphCount and the backtrack values (nearest first),
// inputGlyphCount (every input position) and the values from the second position on,
// lookaheadGlyphCount and the lookahead values, then the nested lookup records (seqLookupCount, then
// sequenceIndex and lookupListIndex each). aValue gives a position's value: 0 backtrack, 1 input,
// 2 lookahead, and the class there.
template <class Value> void WriteChainedRule(TStream& aStream, const TContextRule& aRule, Value aValue) {
    // The array order defines the kind numbers 0, 1 and 2, and StoreFormat2ClassSet indexes its
    // class lists by the same numbers. Reordering one without the other would look classes up in
    // the wrong list.
    const TGlyphClassReferenceList* const sequences[] = {&aRule.BackTrack(), &aRule.Input(),
                                                         &aRule.LookAhead()};
    for (int kind = 0; kind < 3; ++kind) {
        const TGlyphClassReferenceList& sequence = *sequences[kind];
        // The count covers the whole sequence although the input loop starts at 1. With one
        // backtrack, three input and no lookahead positions the output is 1, b0, 3, i1, i2, 0,
        // then the records.
        WriteUInt16BE(aStream, static_cast<uint16_t>(sequence.Count()));
        for (int32_t i = kind == 1 ? 1 : 0; i < sequence.Count(); ++i) {
            WriteUInt16BE(aStream, aValue(kind, sequence.Items(i)));
        }
    }
    WriteContextLookupRecords(aStream, aRule);
}

// A glyph position of a format 1 rule: the class's primary glyph (0 for a class without glyphs).
uint16_t PrimaryGlyphValue(const TGlyphClass* aClass) {
    // A null class takes the same -1 path as a class without a primary glyph, so both are written
    // as 0.
    const int32_t index = aClass != nullptr ? aClass->PrimaryGlyphIndex() : -1;
    return static_cast<uint16_t>(index >= 0 ? index : 0);
}

} // namespace

// Entries.

TTableOptimizerBase::TTableOptimizerBase() : fStream(std::make_unique<TMemoryStream>()) {}

TTableOptimizerBase::~TTableOptimizerBase() = default;

// Makes this entry an alias. Clearing fRegularCandidate keeps the layout passes of ProcessAll from
// writing it, yet its own offset field is still patched, with the position of aEntry.
void TTableOptimizerBase::Use(TTableOptimizerBase* aEntry) {
    fUse = aEntry;
    fRegularCandidate = false;
}

// Compares serialised content alone; position, offset format and base play no part.
bool TTableOptimizerBase::Matches(const TTableOptimizerBase& aEntry) const {
    return SameBytes(*fStream, *aEntry.fStream);
}

void TTableOptimizerBase::StoreOffset(TStream& aStream, int32_t aBaseOffset, bool aDummyMode) const {
    // An alias has no position of its own, so the target's is taken. The target must be laid out
    // by then.
    const int64_t laidOutAt = fUse != nullptr ? fUse->fOffset : fOffset;
    // Offsets count from fSubOffset when it is set, and zero means not set, so aBaseOffset
    // applies. A rule at 120 in a set that starts at 100 gets 20. The 64-bit signed result lets a
    // target before its base show up as negative instead of wrapping round.
    const int64_t value = laidOutAt - (fSubOffset != 0 ? fSubOffset : aBaseOffset);
    aStream.SetPosition(fPosition);
    if (aDummyMode) {
        return;
    }
    if (fOffsetFormat == TOffsetFormat::ofuint16) {
        // With base 100, an entry at 70000 gives 69900, which exceeds 65535 and throws for a
        // 16-bit field, while a 32-bit field would take it.
        if (value < 0 || value > 0xFFFF) {
            throw TableOptimizerOffsetException(
                Format(u"%s Offset out of ofuint16 bounds (%d)!", {ClassName(), value}));
        }
        WriteUInt16BE(aStream, static_cast<uint16_t>(value));
    } else {
        if (value < 0 || value > 0xFFFFFFFFll) {
            throw TableOptimizerOffsetException(
                Format(u"%s Offset out of ofuint32 bounds (%d)!", {ClassName(), value}));
        }
        StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(value));
    }
}

TTableOptimizerRecursive::~TTableOptimizerRecursive() = default;

void TTableOptimizerRecursive::SaveToStream(TStream& aStream) {
    // Has to be set before DoSaveToStream, which hands fOffset to the children as the base of
    // their offsets.
    fOffset = aStream.Position();
    DoSaveToStream(aStream);
    // Stops the later pass over fEntries from laying this entry out a second time.
    fRegularCandidate = false;
}

TTableOptimizerRefs::~TTableOptimizerRefs() = default;

// Writes the child count and one offset field per child, not the children themselves. For a set at
// 200 with two 16-bit children, the count is at 200 and the fields at 202 and 204. Each child
// learns its field position and base here, which its own StoreOffset uses later.
void TTableOptimizerRefs::DoSaveToStream(TStream& aStream) {
    WriteUInt16BE(aStream, static_cast<uint16_t>(fBaseRefs.size()));
    for (TTableOptimizerBase* child : fBaseRefs) {
        child->fPosition = aStream.Position();
        child->fSubOffset = fOffset;
        WriteOffsetPlaceholder(aStream, child->fOffsetFormat);
    }
}

// The type check comes first because it makes the static_cast below valid. Children are compared
// pairwise, so the same rules in another order do not match; rule order matters in a set.
bool TTableOptimizerRefs::SameEx(const TTableOptimizerRecursive& aEntry) const {
    if (&aEntry.ClassType() != &ClassType()) {
        return false;
    }
    const auto& other = static_cast<const TTableOptimizerRefs&>(aEntry);
    if (other.fBaseRefs.size() != fBaseRefs.size()) {
        return false;
    }
    for (size_t i = 0; i < fBaseRefs.size(); ++i) {
        if (!fBaseRefs[i]->Matches(*other.fBaseRefs[i])) {
            return false;
        }
    }
    return true;
}

TTableOptimizerRuleSet::~TTableOptimizerRuleSet() = default;

// Yields the first match in list order and skips aEntry itself, which would otherwise match at
// once. aSame is null when the result is false.
bool TRecursiveRefs::FindSame(const TTableOptimizerRecursive* aEntry,
                              TTableOptimizerRecursive*& aSame) const {
    for (TTableOptimizerRecursive* entry : *this) {
        if (entry != aEntry && aEntry->SameEx(*entry)) {
            aSame = entry;
            return true;
        }
    }
    aSame = nullptr;
    return false;
}

// The optimizer.

TTableOptimizer::TTableOptimizer() = default;

// The stream is borrowed, and aOffset becomes the base for entries that have no fSubOffset.
TTableOptimizer::TTableOptimizer(TStream* aStreamDest, int32_t aOffset)
    : fStreamDest(aStreamDest), fOffset(aOffset) {}

TTableOptimizer::~TTableOptimizer() = default;

// While no destination is set, any stream passes. Field positions are meaningful in one stream
// only, so once a destination is known, entries for another are refused.
void TTableOptimizer::CheckStream(const TStream& aStream) const {
    if (fStreamDest != nullptr && fStreamDest != &aStream) {
        RaiseError(u"TTableOptimizer.CheckStream Mismatch!");
    }
}

// Nothing is written to aStream here. The placeholder is returned for a caller that writes the
// field at aPosition itself.
uint32_t TTableOptimizer::StoreEntry(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                     std::unique_ptr<TTableOptimizerBase> aEntry) {
    CheckStream(aStream);
    aEntry->fOffsetFormat = aOffsetFormat;
    aEntry->fPosition = aPosition;
    aEntry->fSubOffset = fSubOffset;
    fEntries.push_back(std::move(aEntry));
    return PlaceholderOf(aOffsetFormat);
}

uint32_t TTableOptimizer::OptStoreCoverage(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                           const TOpenTypeCoverageTable* aCoverage) {
    if (aCoverage == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreCoverage: no coverage table");
    }
    CheckStream(aStream);
    auto entry = std::make_unique<TTableOptimizerBase>();
    // The bytes are taken now, so later changes to the coverage table do not reach the entry.
    aCoverage->SaveToStream(entry->Stream());
    return StoreEntry(aStream, aPosition, aOffsetFormat, std::move(entry));
}

uint32_t TTableOptimizer::OptStoreClassDefinition(TStream& aStream, int64_t aPosition,
                                                  TOffsetFormat aOffsetFormat, TOTClassDef* aClassDef) {
    if (aClassDef == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreClassDefinition: no class definition");
    }
    CheckStream(aStream);
    auto entry = std::make_unique<TTableOptimizerBase>();
    aClassDef->SaveToStream(entry->Stream());
    return StoreEntry(aStream, aPosition, aOffsetFormat, std::move(entry));
}

void TTableOptimizer::OptStoreInstantCoverage(TStream& aStream, const TOpenTypeCoverageTable* aCoverage) {
    // The position is read before the placeholder moves it on, so it marks the start of the field.
    // Swapping the two lines would record the position after it.
    OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, aCoverage);
    WriteOffsetPlaceholder(aStream, TOffsetFormat::ofuint16);
}

void TTableOptimizer::OptStoreInstantClassDefinition(TStream& aStream, TOTClassDef* aClassDef) {
    OptStoreClassDefinition(aStream, aStream.Position(), TOffsetFormat::ofuint16, aClassDef);
    WriteOffsetPlaceholder(aStream, TOffsetFormat::ofuint16);
}

template <class RuleBytes>
uint32_t TTableOptimizer::StoreRuleSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                       const TRuleList* aRules, bool aMayShare, RuleBytes aRuleBytes) {
    if (aRules == nullptr) {
        RaiseError(u"TTableOptimizer: no rules for a rule set");
    }
    CheckStream(aStream);
    auto ruleSet = std::make_unique<TTableOptimizerRuleSet>();
    ruleSet->fOffsetFormat = aOffsetFormat;
    ruleSet->fPosition = aPosition;
    ruleSet->fSubOffset = fSubOffset;
    // The children first, so that the set can be compared with those stored before it; they join the
    // optimizer only once all are made, so that a rule that cannot be written leaves nothing behind.
    std::vector<std::unique_ptr<TTableOptimizerBase>> children;
    for (const TContextRule* rule : *aRules) {
        auto child = std::make_unique<TTableOptimizerBase>();
        child->fSubOffset = fSubOffset;
        aRuleBytes(child->Stream(), *rule);
        // A raw pointer is enough: moving the unique_ptr into children and later into fEntries
        // leaves the child at the same address.
        ruleSet->fBaseRefs.push_back(child.get());
        children.push_back(std::move(child));
    }
    TTableOptimizerRecursive* same = nullptr;
    // aMayShare set to false only keeps this set from pointing at an earlier one. It is still
    // registered below, so a later sharing call may pick it as its match.
    if (aMayShare && fRecursiveRefs.FindSame(ruleSet.get(), same)) {
        ruleSet->Use(same);
        // The raw references go together with the children they point to, which this set no longer
        // needs because the matching set already has equal ones.
        ruleSet->fBaseRefs.clear();
        children.clear();
    }
    for (std::unique_ptr<TTableOptimizerBase>& child : children) {
        fEntries.push_back(std::move(child));
    }
    // The pointer must be taken before the move in the next statement, after which ruleSet is
    // null. fEntries owns the set and fRecursiveRefs only refers to it.
    fRecursiveRefs.push_back(ruleSet.get());
    fEntries.push_back(std::move(ruleSet));
    return PlaceholderOf(aOffsetFormat);
}

uint32_t TTableOptimizer::OptStoreChainedSequenceRuleSet(TStream& aStream, int64_t aPosition,
                                                         TOffsetFormat aOffsetFormat,
                                                         const TRuleList* aRules) {
    return StoreRuleSet(
        aStream, aPosition, aOffsetFormat, aRules, true, [](TStream& aBytes, const TContextRule& aRule) {
            WriteChainedRule(aBytes, aRule,
                             [](int, const TGlyphClass* aClass) { return PrimaryGlyphValue(aClass); });
        });
}

uint32_t TTableOptimizer::OptStoreFormat2ClassSet(TStream& aStream, int64_t aPosition,
                                                  TOffsetFormat aOffsetFormat,
                                                  const TChainedContextFormat2Helper* aHelper,
                                                  const TRuleList* aRules) {
    return StoreFormat2ClassSet(aStream, aPosition, aOffsetFormat, aHelper, aRules, true);
}

void TTableOptimizer::OptStoreInstantFormat2ClassSet(TStream& aStream,
                                                     const TChainedContextFormat2Helper* aHelper,
                                                     const TRuleList* aRules) {
    StoreFormat2ClassSet(aStream, aStream.Position(), TOffsetFormat::ofuint16, aHelper, aRules, false);
    WriteOffsetPlaceholder(aStream, TOffsetFormat::ofuint16);
}

// Writes each position as a class value, which is the index of the equal class in the helper's
// list for that kind: a match at index 2 writes 2. The callbacks capture the local array by
// reference, which works because StoreRuleSet calls them before it returns.
uint32_t TTableOptimizer::StoreFormat2ClassSet(TStream& aStream, int64_t aPosition,
                                               TOffsetFormat aOffsetFormat,
                                               const TChainedContextFormat2Helper* aHelper,
                                               const TRuleList* aRules, bool aMayShare) {
    if (aHelper == nullptr) {
        RaiseError(u"TTableOptimizer: no class lists for a class set");
    }
    const TGlyphClassReferenceList* const lists[] = {aHelper->fBackTrack.get(), aHelper->fInput.get(),
                                                     aHelper->fLookahead.get()};
    const TTableOptimizer* self = this;
    return StoreRuleSet(aStream, aPosition, aOffsetFormat, aRules, aMayShare,
                        [&lists, self](TStream& aBytes, const TContextRule& aRule) {
                            WriteChainedRule(
                                aBytes, aRule, [&lists, self](int aKind, const TGlyphClass* aClass) {
                                    const int32_t value = lists[aKind]->FindEqualClass(aClass);
                                    if (value < 0) {
                                        // The helper was filled from these very rules; a class it lacks
                                        // would be written as some other class.
                                        self->RaiseError(u"TTableOptimizer: a rule class is not in the class "
                                                         u"set's ClassDef");
                                    }
                                    return static_cast<uint16_t>(value);
                                });
                        });
}

void TTableOptimizer::ProcessAll(TStream& aStreamDest, int32_t aOffset) {
    (void)aOffset;
    // Set even when there are no entries, so later store calls are checked against this stream.
    fStreamDest = &aStreamDest;
    if (fEntries.empty()) {
        return;
    }
    // The complex recursive entries first, then the other recursive ones, each in creation order:
    // laying a recursive entry out gives its children their offset fields.
    for (const bool complex : {true, false}) {
        for (TTableOptimizerRecursive* entry : fRecursiveRefs) {
            if (entry->fRegularCandidate && entry->fComplex == complex) {
                aStreamDest.Seek(0, TSeekOrigin::soEnd);
                entry->SaveToStream(aStreamDest);
            }
        }
    }
    // Children written here already have their field position and base from the recursive pass
    // above. Aliases and the sets laid out there are skipped.
    for (const std::unique_ptr<TTableOptimizerBase>& entry : fEntries) {
        if (!entry->fRegularCandidate) {
            continue;
        }
        aStreamDest.Seek(0, TSeekOrigin::soEnd);
        entry->fOffset = aStreamDest.Position();
        entry->Stream().SaveToStream(aStreamDest);
        entry->fRegularCandidate = false;
    }
    // Patching waits until layout is done, since a field may point to an entry placed after it.
    // Aliases are included, as their fields need a value too.
    for (const std::unique_ptr<TTableOptimizerBase>& entry : fEntries) {
        entry->StoreOffset(aStreamDest, fOffset, fDummyMode);
    }
    // Patching leaves the position at some offset field, so it returns to the end for whatever the
    // caller writes next.
    aStreamDest.Seek(0, TSeekOrigin::soEnd);
}

// Both lists have to be emptied together, because fRecursiveRefs points into entries that fEntries
// owns.
void TTableOptimizer::ClearFull() {
    fRecursiveRefs.clear();
    fEntries.clear();
}

// Measures by laying the entries out in an empty scratch stream, so the result covers the appended
// data without the table in front of it; with no entries it is 0. Dummy mode leaves out the offset
// writes and their range checks, as the field positions belong to the real stream.
int64_t TTableOptimizer::StreamSize() {
    TMemoryStream measured;
    TStream* const destination = fStreamDest;
    fDummyMode = true;
    try {
        ProcessAll(measured, fOffset);
    } catch (...) {
        fDummyMode = false;
        // ProcessAll has pointed fStreamDest at the local stream. Without restoring it on both
        // paths it would dangle, and CheckStream would refuse the real destination.
        fStreamDest = destination;
        throw;
    }
    fDummyMode = false;
    fStreamDest = destination;
    return measured.Size();
}

} // namespace qm
