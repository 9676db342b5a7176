/*
 * Holds, edits, reads and writes the rules of contextual and chained contextual lookups. A
 * subtable owns a rule list and three exclusion lists, one each for backtrack, input and lookahead
 * positions. Font data enters through LoadFromFontStream, which picks a reader by format; the
 * class-based helpers turn ClassDef values into glyph classes and note the ones that no rule uses.
 * Deletion works through flags: CalculateDeletionFlags has to run before the undo save and
 * DeleteMarkedItems, since both act on what it set. The lookup class carries these steps across
 * its subtables and puts them back from the undo stream.
 */
#include "layout/model/context_lookup_base.h"

#include "layout/model/layout_explorer.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/class_definition.h"
#include "layout/model/context_rule_matching.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>
#include <span>
#include <vector>

namespace qm {

namespace {

// The undo form of a subtable is read as the project form of this version.
constexpr int32_t kContextUndoProjectVersion = 12;
// The project version from which a context subtable holds a rule list and exclusion lists.
constexpr int32_t kContextRuleListProjectVersion = 8;
// Rule sets and rules may be shared through their offsets, so a small table can name billions of rules
// and, in every one, read the same long sequences again. A subtable reads at most this many rules, or one
// per byte of its table when that is more, and its rules together read at most this many bytes, or 16
// times its table: real fonts stay far below, and a hostile table ends with an error instead of
// exhausting memory.
constexpr int64_t kContextRulesReadAtLeast = 65536;
// 1,048,576 bytes. The other limit, 16 times the table, takes over once the table is larger than
// 65,536 bytes.
constexpr int64_t kContextRuleBytesReadAtLeast = 1 << 20;

// Called before a rule is allocated, with the number of rules already in the list. A 10,000-byte
// table may hold 65,536 rules and is refused the next one; a 200,000-byte table gets as far as
// 200,000.
void RequireRoomForAnotherContextRule(TOpenTypeFeatureFontStream& aStream, int32_t aRulesRead) {
    const int64_t limit = std::max<int64_t>(kContextRulesReadAtLeast, aStream.Size());
    if (aRulesRead >= limit) {
        throw EOTLFTableReaderException(Format(u"Failed to read context subtable at %d: more than %d rules",
                                               {aStream.Position(), limit}));
    }
}

// Adds what one rule consumed, measured as the distance the stream moved, to the running total of
// the subtable. The test comes after the rule was read, so the total can pass the limit by the
// length of that one rule before the error. A 100,000-byte table may read 1,600,000 bytes; a
// 20,000-byte table still gets 1,048,576.
void CountContextRuleBytes(TOpenTypeFeatureFontStream& aStream, int64_t aRuleStart, int64_t& aBytesRead) {
    // A position before the rule's start counts as 0, so a backward seek cannot lower the total.
    aBytesRead += std::max<int64_t>(0, aStream.Position() - aRuleStart);
    const int64_t limit = std::max<int64_t>(kContextRuleBytesReadAtLeast, 16 * aStream.Size());
    if (aBytesRead > limit) {
        throw EOTLFTableReaderException(
            Format(u"Failed to read context subtable at %d: its rules read more than %d bytes",
                   {aStream.Position(), limit}));
    }
}

// Null when there is no feature set, when it has no class list or when that list has no class 0;
// the caller has to allow for all three.
TGlyphClass* Class0OfContextFeatureSet(const TOpenTypeFeatureSet* aFeatureSet) {
    TGlyphClassList* classes = aFeatureSet != nullptr ? aFeatureSet->GlyphClasses() : nullptr;
    return classes != nullptr ? classes->Class0() : nullptr;
}

// The strict counterpart of Class0OfContextFeatureSet: a missing feature set or class list is an
// error here, because reading a ClassDef needs a list to put its classes in.
TGlyphClassList& ContextClassListOrRaise(const TAbstractFeatureSetObject& aObject) {
    TGlyphClassList* classes =
        aObject.FeatureSet() != nullptr ? aObject.FeatureSet()->GlyphClasses() : nullptr;
    if (classes == nullptr) {
        aObject.RaiseError(u"The context subtable belongs to no feature set with glyph classes");
    }
    return *classes;
}

// The entries refer to the same glyph class objects as the source; only the list of references is
// extended. Existing entries stay in front.
void AppendExclusionClasses(TGlyphClassReferenceList& aList, const TGlyphClassReferenceList& aSource) {
    for (TGlyphClass* glyphClass : aSource) {
        aList.Add(glyphClass);
    }
}

// Takes out one entry at most and leaves the list alone when the class is not in it.
void RemoveFirstExclusionEntry(TGlyphClassReferenceList& aList, TGlyphClass* aClass) {
    const int32_t index = aList.IndexOf(aClass);
    if (index >= 0) {
        aList.Delete(index);
    }
}

void RemoveMarkedExclusionClasses(TGlyphClassReferenceList& aList) {
    // Runs from the end so that a deletion shifts only entries that were already looked at. Going
    // upwards would skip the entry after each deleted one.
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        const TGlyphClass* glyphClass = aList.Items(i);
        if (glyphClass != nullptr && glyphClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) {
            aList.Delete(i);
        }
    }
}

void RemoveNilExclusionEntries(TGlyphClassReferenceList& aList) {
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        if (aList.Items(i) == nullptr) {
            aList.Delete(i);
        }
    }
}

// Looks at the flags of the classes themselves; null entries are passed over. The answer becomes
// ccfExclusionChanged in CalculateDeletionFlags.
bool ExclusionListHoldsMarkedClass(const TGlyphClassReferenceList& aList) {
    for (const TGlyphClass* glyphClass : aList) {
        if (glyphClass != nullptr && glyphClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) {
            return true;
        }
    }
    return false;
}

// True for an empty list, since no entry breaks the rule. A null entry counts as not single, so a
// true result also means that every entry can be dereferenced.
bool ClassesAllHaveOneGlyph(const TGlyphClassReferenceList& aList) {
    for (const TGlyphClass* glyphClass : aList) {
        if (glyphClass == nullptr || glyphClass->GlyphCount() != 1) {
            return false;
        }
    }
    return true;
}

// Adds one reference per entry, so a class listed twice is counted twice.
void ReferenceExclusionClasses(TGlyphClassReferenceList& aList) {
    for (TGlyphClass* glyphClass : aList) {
        if (glyphClass != nullptr) {
            glyphClass->Reference();
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Checked reading

uint16_t ReadContextUInt16(TOpenTypeFeatureFontStream& aStream, std::u16string_view aField) {
    // The span is taken before the position moves, so it still begins at the wanted word when the
    // value is loaded below. With fewer than 2 bytes left the error is reported at the position
    // where the word should have begun.
    std::span<const uint8_t> bytes = aStream.RemainingBytes();
    if (bytes.size() < 2) {
        TOpenTypeFeatureFontStream::RaiseFieldEnd(kShortContextSubTable, aStream.Position(), {}, aField);
    }
    aStream.SetPosition(aStream.Position() + 2);
    return LoadBigEndian<uint16_t>(bytes.data());
}

// Checks that the given number of 16-bit words is left, without moving the stream. Halving the
// bytes left, instead of doubling the count, keeps a huge count from overflowing. With 5 bytes
// left, 2 words pass and 3 fail.
void RequireContextWords(TOpenTypeFeatureFontStream& aStream, int64_t aCount, std::u16string_view aField) {
    const uint64_t left = aStream.RemainingBytes().size();
    if (aCount < 0 || static_cast<uint64_t>(aCount) > left / 2) {
        throw EOTLFTableReaderException(
            Format(u"Failed to read context subtable at %d: %s (%d values, %d bytes left)",
                   {aStream.Position(), aField, aCount, static_cast<int64_t>(left)}));
    }
}

TBoundedReader TakeContextWords(TOpenTypeFeatureFontStream& aStream, int64_t aCount,
                                std::u16string_view aField) {
    // Has to come first: taking more bytes from the span than it holds is undefined behaviour, and
    // the reader returned here is later used without bounds checks.
    RequireContextWords(aStream, aCount, aField);
    // A view of the stream's bytes, not a copy, so it must not outlive them.
    const TBoundedReader words(aStream.RemainingBytes().first(static_cast<size_t>(2 * aCount)));
    aStream.SetPosition(aStream.Position() + 2 * aCount);
    return words;
}

std::vector<uint16_t> ReadContextWords(TOpenTypeFeatureFontStream& aStream, int64_t aCount,
                                       std::u16string_view aField) {
    // The count is checked against the bytes left before the vector is sized, so a false count in
    // a short table raises an error instead of allocating memory. The values are copied out, which
    // lets callers keep a list of offsets while they seek elsewhere.
    const TBoundedReader words = TakeContextWords(aStream, aCount, aField);
    std::vector<uint16_t> values(static_cast<size_t>(aCount));
    for (size_t i = 0; i < values.size(); ++i) {
        // Unchecked reading is in range here because the reader holds exactly aCount words and i
        // stays below aCount.
        values[i] = words.ReadUnchecked<uint16_t>(2 * static_cast<int64_t>(i));
    }
    return values;
}

// ---------------------------------------------------------------------------------------------------
// TChainedContextFormat2Helper

TChainedContextFormat2Helper::TChainedContextFormat2Helper(TOpenTypeFeatureSet* aFeatureSet)
    : fBackTrack(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fInput(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fLookahead(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)) {}

TChainedContextFormat2Helper::~TChainedContextFormat2Helper() = default;

// ---------------------------------------------------------------------------------------------------
// TAbstractContextBaseLookupSub

TAbstractContextBaseLookupSub::TAbstractContextBaseLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                             TAbstractFeatureSetLookup* aParent)
    : TAbstractFeatureSetLookupSub(aFeatureSet, aParent),
      fBackTrackExcl(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fInputExcl(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fLookAheadExcl(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fRules(std::make_unique<TContextRuleList>(aFeatureSet)),
      fMatchCache(std::make_unique<TContextMatchCache>()) {}

TAbstractContextBaseLookupSub::~TAbstractContextBaseLookupSub() = default;

// The factory that TAbstractContextBaseLookup::GetSubTableClass hands out as the class of its
// subtables.
std::unique_ptr<TAbstractFeatureSetLookupSub>
TAbstractContextBaseLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TAbstractContextBaseLookupSub>(aFeatureSet, aParent);
}

// Only the rules decide: a subtable that still has exclusion classes but no rule counts as empty.
bool TAbstractContextBaseLookupSub::Empty() const {
    return fRules->IsEmpty();
}

void TAbstractContextBaseLookupSub::AssignContent(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetObject::AssignContent(aSource);
    auto* source = CheckedCast<TAbstractContextBaseLookupSub>(aSource);
    // Copying from itself would append to the rule list while the loop below walks it, so this
    // case ends here.
    if (source == this) {
        return;
    }
    // A copy leaves its source as it was: the rules are copied, not taken from the source.
    for (TContextRule* sourceRule : *source->fRules) {
        // The new rule is created for the feature set of this subtable, which need not be the one
        // of the source.
        auto rule = std::make_unique<TContextRule>(FeatureSet());
        rule->Assign(sourceRule);
        fRules->Add(std::move(rule));
    }
    AppendExclusionClasses(*fBackTrackExcl, *source->fBackTrackExcl);
    AppendExclusionClasses(*fInputExcl, *source->fInputExcl);
    AppendExclusionClasses(*fLookAheadExcl, *source->fLookAheadExcl);
}

// The parts must be read in the order in which SaveToProjectStreamQM14 writes them: base data,
// rules, then backtrack, input and lookahead exclusions. Nothing between them marks where one
// ends, so a changed order misreads everything after it.
void TAbstractContextBaseLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TAbstractFeatureSetLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
    // Before version 8 a subtable held one set of sequences without a rule list or exclusion
    // lists, so the lists below must not be read from such a stream.
    if (aVersion < kContextRuleListProjectVersion) {
        LoadOldProjectForm(aStream, aVersion);
        return;
    }
    fRules->LoadFromProjectStream(aStream, aVersion);
    fBackTrackExcl->LoadFromProjectStream(aStream, aVersion);
    fInputExcl->LoadFromProjectStream(aStream, aVersion);
    fLookAheadExcl->LoadFromProjectStream(aStream, aVersion);
}

// Any change to what is written here, or to its order, also has to be made in
// LoadFromProjectStreamQM13. The undo stream uses the same form, so it changes along with it.
void TAbstractContextBaseLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractFeatureSetLookupSub::SaveToProjectStreamQM14(aStream);
    fRules->SaveToProjectStream(aStream);
    fBackTrackExcl->SaveToProjectStream(aStream);
    fInputExcl->SaveToProjectStream(aStream);
    fLookAheadExcl->SaveToProjectStream(aStream);
}

void TAbstractContextBaseLookupSub::LoadOldProjectForm(TStream& aStream, int32_t aVersion) {
    // Add takes ownership of the rule and returns its index, through which the pointer is fetched
    // again. The single sequence set of the old form becomes the only rule added.
    TContextRule* rule = fRules->Items(fRules->Add(std::make_unique<TContextRule>(FeatureSet())));
    rule->SetName(u"Rule 1");
    rule->LoadSequencesFromProjectStream(aStream, aVersion);
}

// Writes no version number, which is why the reader has to assume a fixed one.
void TAbstractContextBaseLookupSub::SaveToUndoStream(TStream& aStream) {
    SaveToProjectStreamQM14(aStream);
}

void TAbstractContextBaseLookupSub::LoadFromUndoStream(TStream& aStream) {
    // Version 12 is above the limit of 8, so the rule list and the exclusion lists are read. If
    // the project form gains fields behind a later version check, this constant has to follow, or
    // undo data would be read by the older layout.
    LoadFromProjectStreamQM13(aStream, kContextUndoProjectVersion);
}

void TAbstractContextBaseLookupSub::Clear() {
    TAbstractFeatureSetLookupSub::Clear();
    fBackTrackExcl->Clear();
    fInputExcl->Clear();
    fLookAheadExcl->Clear();
    fRules->Clear();
}

void TAbstractContextBaseLookupSub::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetLookupSub::AssignQM14(aSource);
    auto* source = CheckedCast<TAbstractContextBaseLookupSub>(aSource);
    fBackTrackExcl->AssignQM14(source->fBackTrackExcl.get());
    fInputExcl->AssignQM14(source->fInputExcl.get());
    fLookAheadExcl->AssignQM14(source->fLookAheadExcl.get());
    fRules->AssignQM14(*source->fRules);
}

void TAbstractContextBaseLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    // The byte budget applies to one subtable. Without the reset, rules read by an earlier load
    // into the same object would use it up.
    fFontRuleBytesRead = 0;
    // Each format reads its header from the format on.
    const int64_t start = aStream.Position();
    TSubtableFormat subtableFormat;
    ReadContextRecord(aStream, kContextFormatLayout, subtableFormat);
    // Only the format word was needed so far. The reader chosen below takes its starting position
    // as the base of all offsets, so the stream has to stand at the format again.
    aStream.SetPosition(start);
    const uint16_t format = subtableFormat.format;
    switch (format) {
    case 1:
        ReadContextFormat1(aStream);
        break;
    case 2:
        ReadContextFormat2(aStream);
        break;
    case 3:
        ReadContextFormat3(aStream);
        break;
    default:
        RaiseError(u"Unknown (chaining) context format (%d): not supported", {format});
    }
}

// Does nothing: rules and exclusion lists keep referring to the class.
void TAbstractContextBaseLookupSub::BreakClass(TGlyphClass* aClass) {
    (void)aClass;
}

void TAbstractContextBaseLookupSub::RemoveClass(TGlyphClass* aClass) {
    RemoveFirstExclusionEntry(*fBackTrackExcl, aClass);
    RemoveFirstExclusionEntry(*fInputExcl, aClass);
    RemoveFirstExclusionEntry(*fLookAheadExcl, aClass);
    // A rule that loses a position would match other glyph sequences than it was written for ([a][@X][b]
    // would become [a][b]): a rule that uses the class goes with it.
    for (int32_t i = fRules->Count() - 1; i >= 0; --i) {
        // One occurrence in any of the three sequences is enough to delete the rule. The loop runs
        // downwards, so deletions do not move rules that are still to be checked.
        const TContextRule* rule = fRules->Items(i);
        if (rule->LookAhead().Contains(aClass) || rule->Input().Contains(aClass) ||
            rule->BackTrack().Contains(aClass)) {
            fRules->Delete(i);
        }
    }
}

int32_t TAbstractContextBaseLookupSub::ItemCount() const {
    return fRules->ItemCount();
}

int32_t TAbstractContextBaseLookupSub::GetMaxContext() const {
    return fRules->GetMaxContext();
}

bool TAbstractContextBaseLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
    // A subtable never matches itself, so a search for equals through a list that contains it
    // finds only others.
    if (aSubTable == this) {
        return false;
    }
    const auto* other = dynamic_cast<const TAbstractContextBaseLookupSub*>(aSubTable);
    if (other == nullptr) {
        return false;
    }
    // Two subtables with parents are of one kind when the lookup types agree. If a parent is
    // missing, they are of one kind only when both are missing: comparing the pointers then gives
    // true for null and null, false for null and a lookup.
    const bool sameKind = Parent() != nullptr && other->Parent() != nullptr
                              ? Parent()->GetLookupType() == other->Parent()->GetLookupType()
                              : Parent() == other->Parent();
    // The flags take part in the comparison, so two subtables with equal rules differ when only
    // one of them has been marked for change or deletion.
    return sameKind && fFlags == other->fFlags && fBackTrackExcl->Matches(other->fBackTrackExcl.get()) &&
           fInputExcl->Matches(other->fInputExcl.get()) &&
           fLookAheadExcl->Matches(other->fLookAheadExcl.get()) && fRules->Matches(other->fRules.get());
}

void TAbstractContextBaseLookupSub::CalculateDeletionFlags() {
    // The rules work out their own flags first, because the loop below reads them; old flags of
    // the subtable are then dropped.
    fRules->CalculateDeletionFlags();
    fFlags.Clear();
    bool someMarked = false;
    // Starts true and is only lowered by an unmarked rule. With one of three rules marked the
    // subtable gets ccfChanged; with all three marked it gets ccfChanged and ccfDelete; with no
    // rules at all it gets ccfDelete alone.
    bool allMarked = true;
    for (const TContextRule* rule : *fRules) {
        const bool marked = rule->Flags().Contains(TContextFlag::ccfDelete);
        someMarked = someMarked || marked;
        allMarked = allMarked && marked;
    }
    if (someMarked) {
        fFlags.Include(TContextFlag::ccfChanged);
    }
    if (allMarked) {
        fFlags.Include(TContextFlag::ccfDelete);
    }
    // Kept apart from the rule flags: a marked class in an exclusion list changes the subtable but
    // deletes neither a rule nor the subtable.
    if (ExclusionListHoldsMarkedClass(*fBackTrackExcl) || ExclusionListHoldsMarkedClass(*fInputExcl) ||
        ExclusionListHoldsMarkedClass(*fLookAheadExcl)) {
        fFlags.Include(TContextFlag::ccfExclusionChanged);
    }
}

// Relies on the rule flags set by the last CalculateDeletionFlags. The exclusion lists test the
// mark on each class directly, so they do not depend on that call.
void TAbstractContextBaseLookupSub::DeleteMarkedItems() {
    TAbstractFeatureSetLookupSub::DeleteMarkedItems();
    for (int32_t i = fRules->Count() - 1; i >= 0; --i) {
        if (fRules->Items(i)->Flags().Contains(TContextFlag::ccfDelete)) {
            fRules->Delete(i);
        }
    }
    RemoveMarkedExclusionClasses(*fBackTrackExcl);
    RemoveMarkedExclusionClasses(*fInputExcl);
    RemoveMarkedExclusionClasses(*fLookAheadExcl);
}

void TAbstractContextBaseLookupSub::RemoveInvalidItems() {
    fRules->RemoveInvalidItems();
    RemoveNilExclusionEntries(*fBackTrackExcl);
    RemoveNilExclusionEntries(*fInputExcl);
    RemoveNilExclusionEntries(*fLookAheadExcl);
}

// The switch for single-glyph classes reaches only the rules; classes in the exclusion lists are
// counted whatever its value.
void TAbstractContextBaseLookupSub::ReferenceClasses(bool aIncludeSingle) {
    fRules->ReferenceClasses(aIncludeSingle);
    ReferenceExclusionClasses(*fBackTrackExcl);
    ReferenceExclusionClasses(*fInputExcl);
    ReferenceExclusionClasses(*fLookAheadExcl);
}

void TAbstractContextBaseLookupSub::ReferenceLookups(bool aIncludeRev) {
    fRules->ReferenceLookups(aIncludeRev);
}

void TAbstractContextBaseLookupSub::ReplaceLookup(TAbstractFeatureSetLookup* aOld,
                                                  TAbstractFeatureSetLookup* aNew) {
    fRules->ReplaceLookup(aOld, aNew);
}

void TAbstractContextBaseLookupSub::ResolveLookupReferences(TLookupList* aLookupList) {
    fRules->ResolveLookupReferences(aLookupList);
}

namespace {

// Compares addresses, so another class with the same glyphs does not count as a use of this one.
bool ReferencesClassObject(const TGlyphClassReferenceList& aList, const TGlyphClass* aClass) {
    for (const TGlyphClass* item : aList) {
        if (item == aClass) {
            return true;
        }
    }
    return false;
}

} // namespace

// Nested lookups are not followed: the lookups a rule calls show under their own lookup nodes.
void TAbstractContextBaseLookupSub::BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup,
                                                  TGlyphContainer* aGlyph, TGlyphClass* aGlyphClass) {
    if (aOTLFExplorerGroup == nullptr) {
        return;
    }
    for (TContextRule* rule : *fRules) {
        // The two searches are independent: the caller may pass a glyph, a class or both, and null
        // switches the matching search off.
        if (aGlyph != nullptr &&
            (rule->BackTrack().ContainsGlyph(aGlyph) || rule->Input().ContainsGlyph(aGlyph) ||
             rule->LookAhead().ContainsGlyph(aGlyph))) {
            aOTLFExplorerGroup->AddNode<TOTLFExplorerContextRule>(rule);
        }
        if (aGlyphClass != nullptr && (ReferencesClassObject(rule->BackTrack(), aGlyphClass) ||
                                       ReferencesClassObject(rule->Input(), aGlyphClass) ||
                                       ReferencesClassObject(rule->LookAhead(), aGlyphClass))) {
            aOTLFExplorerGroup->AddNode<TOTLFExplorerContextRule>(rule);
        }
    }
}

void TAbstractContextBaseLookupSub::ReadContextFormat1(TOpenTypeFeatureFontStream& aStream) {
    // The stream stands at the format word, and both the coverage offset and the rule set offsets
    // are measured from here.
    const int64_t start = aStream.Position();
    TContextFormat1Head head;
    ReadContextRecord(aStream, kContextFormat1HeadLayout, head);
    const std::vector<uint16_t> ruleSetOffsets =
        ReadContextWords(aStream, head.ruleSetCount, u"ruleSetOffsets");
    const int64_t afterHeader = aStream.Position();

    TOpenTypeCoverageTable coverage(FeatureSet());
    aStream.SeekOffset(start, head.coverageOffset, u"context subtable: coverageOffset");
    coverage.LoadFromStream(aStream);
    // Reading the coverage moved the stream. This puts it back behind the header, which is where
    // it stays when no rule set follows.
    aStream.SetPosition(afterHeader);

    const int32_t ruleSetCount = static_cast<int32_t>(ruleSetOffsets.size());
    if (coverage.Count() != ruleSetCount) {
        LogWarning(u"Coverage table count (%d) does not match ChainSubRulSetCount (%d)",
                   {coverage.Count(), ruleSetCount});
    }
    // Rule set i belongs to coverage glyph i, so only indexes present in both can be read. With 5
    // covered glyphs and 3 rule sets, the first 3 glyphs get their rules and the other 2 get none,
    // after the warning above.
    const int32_t common = std::min(coverage.Count(), ruleSetCount);
    for (int32_t i = 0; i < common; ++i) {
        // An offset of 0 means that the glyph has no rule set. Following it would read the
        // subtable's own header as a rule set.
        if (ruleSetOffsets[static_cast<size_t>(i)] == 0) {
            continue;
        }
        aStream.SeekOffset(start, ruleSetOffsets[static_cast<size_t>(i)],
                           u"context subtable: ruleSetOffsets");
        ReadRuleSet(aStream, coverage.Items(i));
    }
}

// This class reads nothing for format 2: no rule is added and no error is raised. The same holds
// for format 3 below.
void TAbstractContextBaseLookupSub::ReadContextFormat2(TOpenTypeFeatureFontStream& aStream) {
    (void)aStream;
}

void TAbstractContextBaseLookupSub::ReadContextFormat3(TOpenTypeFeatureFontStream& aStream) {
    (void)aStream;
}

bool TAbstractContextBaseLookupSub::ReadRule(TOpenTypeFeatureFontStream& aStream, TContextRule* aRule,
                                             uint16_t aFirstGlyph) {
    (void)aStream;
    (void)aRule;
    (void)aFirstGlyph;
    // The base class knows no rule layout. ReadRuleSet depends on this step, so format 1 can be
    // read only where a working ReadRule is supplied.
    AbstractError();
}

void TAbstractContextBaseLookupSub::ReadRuleSet(TOpenTypeFeatureFontStream& aStream, uint16_t aFirstGlyph) {
    // Rule offsets count from the start of the rule set, not from that of the subtable, so the
    // position is kept before the head is read.
    const int64_t start = aStream.Position();
    TSubtableArrayHead ruleSet;
    ReadContextRecord(aStream, kContextRuleSetHeadLayout, ruleSet);
    const std::vector<uint16_t> ruleOffsets = ReadContextWords(aStream, ruleSet.count, u"ruleOffsets");
    for (uint16_t offset : ruleOffsets) {
        aStream.SeekOffset(start, offset, u"context rule set: ruleOffsets");
        RequireRoomForAnotherContextRule(aStream, fRules->Count());
        auto rule = std::make_unique<TContextRule>(FeatureSet());
        const int64_t ruleStart = aStream.Position();
        // The first input glyph is not stored in a format 1 rule; it comes from the coverage and
        // is handed in. A false result means that the rule is not wanted, and it is freed with its
        // unique_ptr.
        const bool kept = ReadRule(aStream, rule.get(), aFirstGlyph);
        // Counted before the result is looked at, so a dropped rule uses up the byte budget as
        // well.
        CountContextRuleBytes(aStream, ruleStart, fFontRuleBytesRead);
        if (kept) {
            fRules->Add(std::move(rule));
        }
    }
}

void TAbstractContextBaseLookupSub::ReadClassSet(TOpenTypeFeatureFontStream& aStream,
                                                 TChainedContextFormat2Helper* aHelper, int32_t aClassIndex) {
    const int64_t start = aStream.Position();
    TSubtableArrayHead classSet;
    ReadContextRecord(aStream, kContextClassSetHeadLayout, classSet);
    const std::vector<uint16_t> ruleOffsets =
        ReadContextWords(aStream, classSet.count, u"classSeqRuleOffsets");
    for (uint16_t offset : ruleOffsets) {
        aStream.SeekOffset(start, offset, u"context class set: classSeqRuleOffsets");
        RequireRoomForAnotherContextRule(aStream, fRules->Count());
        // Unlike in ReadRuleSet, the rule joins the list before it is read: ReadClassRule fills it
        // in place and returns nothing by which it could be refused.
        TContextRule* rule = fRules->Items(fRules->Add(std::make_unique<TContextRule>(FeatureSet())));
        const int64_t ruleStart = aStream.Position();
        ReadClassRule(aStream, aHelper, aClassIndex, rule);
        CountContextRuleBytes(aStream, ruleStart, fFontRuleBytesRead);
    }
}

void TAbstractContextBaseLookupSub::ReadClassRule(TOpenTypeFeatureFontStream& aStream,
                                                  TChainedContextFormat2Helper* aHelper, int32_t aClassIndex,
                                                  TContextRule* aRule) {
    (void)aStream;
    (void)aHelper;
    (void)aClassIndex;
    (void)aRule;
}

void TAbstractContextBaseLookupSub::CreatePrettyRuleNames(bool aForce) {
    for (int32_t i = 0; i < fRules->Count(); ++i) {
        TContextRule* rule = fRules->Items(i);
        // A name of blanks only counts as missing. Names follow the current position, so the third
        // rule becomes "Rule 3"; with aForce, names that were given by hand are replaced too.
        if (aForce || Trim(rule->Name()).empty()) {
            rule->SetName(Format(u"Rule %d", {i + 1}));
        }
    }
}

bool TAbstractContextBaseLookupSub::UsesClass0() const {
    return fRules->UsesClass0();
}

bool TAbstractContextBaseLookupSub::HasLookups() const {
    return fRules->HasLookups();
}

// True for a subtable without rules. The exclusion lists are not looked at.
bool TAbstractContextBaseLookupSub::AllClassesSingle() const {
    for (const TContextRule* rule : *fRules) {
        if (!ClassesAllHaveOneGlyph(rule->BackTrack()) || !ClassesAllHaveOneGlyph(rule->Input()) ||
            !ClassesAllHaveOneGlyph(rule->LookAhead())) {
            return false;
        }
    }
    return true;
}

// Collects the glyphs on which a match can begin, that is, the members of the classes at the first
// input position.
void TAbstractContextBaseLookupSub::BuildCoverage(TOpenTypeCoverageTable& aCoverage) const {
    auto addMembers = [&aCoverage](const TGlyphClass* aClass) {
        if (aClass == nullptr) {
            return;
        }
        for (const TGlyphContainer* glyph : aClass->Glyphs()) {
            // Several rules can begin with the same class, or with classes that share glyphs,
            // while a coverage lists each glyph once.
            aCoverage.AddUnique(static_cast<uint16_t>(glyph->GlyphIndex()));
        }
    };
    for (const TContextRule* rule : *fRules) {
        if (!rule->IsEmpty()) {
            addMembers(rule->Input().Items(0));
        }
    }
    if (fInputExcl->Count() > 0) {
        addMembers(fInputExcl->Items(0));
    }
    // OpenType requires coverage glyphs in ascending order, and the glyphs were gathered in rule
    // order.
    aCoverage.SortByGlyphIndex();
}

// Turns a ClassDef into a list in which the position is the class value. For a ClassCount of 4 it
// adds class 0 and then the classes for values 1, 2 and 3, so a rule's class value can serve as an
// index. This holds only if aList is empty at the start.
void TAbstractContextBaseLookupSub::ReadClassDefinition(const TOTClassDef& aClassDef,
                                                        TGlyphClassReferenceList& aList) {
    TGlyphClassList& classes = ContextClassListOrRaise(*this);
    aList.Add(classes.Class0());
    for (int32_t value = 1; value < aClassDef.ClassCount(); ++value) {
        auto glyphClass = std::make_unique<TGlyphClass>(FeatureSet(), TGlyphClassSource::gcsFont);
        glyphClass->AddGlyphByIDs(aClassDef.GetClass(value));
        TGlyphClass* found = nullptr;
        // The feature set's class list decides which object stands for these glyphs and returns it
        // in found. Only a true result leads to a new name, so other classes keep the name they
        // have.
        if (classes.ForceByClass(std::move(glyphClass), found)) {
            classes.CreateUniqueContextClassName(found);
        }
        // Added even if the class is empty or is already in the list. Leaving one out would shift
        // every later class to a wrong value.
        aList.Add(found);
    }
}

// Finds the classes that a ClassDef lists but no rule uses at that kind of position. They must be
// remembered because class 0 means every glyph in no other class: if classes 1, 2 and 3 were read
// and the rules use 1 and 3, losing class 2 would move its glyphs into class 0 and change what the
// rules match. Run it after all rules are read.
void TAbstractContextBaseLookupSub::ComputeExclusionClasses(TChainedContextFormat2Helper& aHelper) {
    // Per kind of position: the classes read from its ClassDef, where the rules hold it, and its exclusion
    // list. A plain context subtable fills only the input list.
    TGlyphClassReferenceList* const lists[] = {aHelper.fBackTrack.get(), aHelper.fInput.get(),
                                               aHelper.fLookahead.get()};
    // Pointers to the accessors of TContextRule, in the same order as the two arrays beside them;
    // index k must mean the same kind of position in all three.
    TGlyphClassReferenceList& (TContextRule::*const sequences[])()
        const = {&TContextRule::BackTrack, &TContextRule::Input, &TContextRule::LookAhead};
    TGlyphClassReferenceList* const exclusions[] = {fBackTrackExcl.get(), fInputExcl.get(),
                                                    fLookAheadExcl.get()};
    for (int k = 0; k < 3; ++k) {
        TGlyphClassReferenceList& list = *lists[k];
        // The reference counts serve as use counters here and start again for each kind of
        // position, because a class used in the input may be unused in the lookahead. Counts made
        // earlier, for example by ReferenceClasses, do not survive for these classes.
        list.ClearReferences();
        for (const TContextRule* rule : *fRules) {
            for (TGlyphClass* glyphClass : (rule->*sequences[k])()) {
                if (glyphClass != nullptr) {
                    glyphClass->Reference();
                }
            }
        }
        // Starts at 1 because entry 0 is class 0 itself, which is never an exclusion.
        for (int32_t i = 1; i < list.Count(); ++i) {
            // A class without glyphs excludes nothing from "class0"; kept, it would equal "class0" by
            // content and vanish from the ClassDef written.
            if (list.Items(i)->RefCount() == 0 && list.Items(i)->GlyphCount() > 0) {
                // Two class values can lead to the same glyph class object, which should be listed
                // once.
                exclusions[k]->AddUnique(list.Items(i));
            }
        }
    }
}

// The reverse of ReadClassDefinition: the entry at position i becomes class value i. Clear leaves
// one empty class 0 and each call appends one class, so a list of class 0, A and B gives A the
// value 1 and B the value 2.
void TAbstractContextBaseLookupSub::WriteClassDefinition(const TGlyphClassReferenceList& aList,
                                                         TOTClassDef& aClassDef) const {
    aClassDef.Clear();
    const TGlyphClass* class0 = Class0OfContextFeatureSet(FeatureSet());
    for (int32_t i = 1; i < aList.Count(); ++i) {
        TGlyphClass* glyphClass = aList.Items(i);
        // Class 0 may stand only at position 0, which the loop skips. Further on it would be
        // written as an ordinary class with its glyphs listed, so this raises.
        if (glyphClass == class0) {
            throw Exception(u"What now?");
        }
        aClassDef.AddFromGlyphClass(glyphClass);
    }
}

void TAbstractContextBaseLookupSub::ReadLookupRecords(TOpenTypeFeatureFontStream& aStream,
                                                      TContextRule* aRule, int32_t aCount) {
    // Checks all records at once, so a truncated list raises before any of them is added to the
    // rule. A record is 4 bytes, or 2 words: 3 records need 6 words.
    RequireContextWords(aStream, int64_t{aCount} * (kSequenceLookupRecordLayout.Size / 2),
                        u"seqLookupRecords");
    for (int32_t i = 0; i < aCount; ++i) {
        TSequenceLookupRecord record;
        ReadContextRecord(aStream, kSequenceLookupRecordLayout, record);
        // The font names a lookup by its index in the lookup list, so the record keeps that number
        // here. Note the argument order: lookup first, then position in the sequence.
        aRule->SubstTables().Add(static_cast<int32_t>(record.lookupListIndex),
                                 static_cast<int32_t>(record.sequenceIndex));
    }
}

void TAbstractContextBaseLookupSub::ReadCountedLookupRecords(TOpenTypeFeatureFontStream& aStream,
                                                             TContextRule* aRule) {
    // The count word directly precedes the records, so reading it leaves the stream at the first
    // one.
    ReadLookupRecords(aStream, aRule, ReadContextUInt16(aStream, u"seqLookupCount"));
}

void TAbstractContextBaseLookupSub::WriteLookupRecords(TStream& aStream, const TContextRule* aRule) const {
    WriteContextLookupRecords(aStream, *aRule);
}

// Writes the count and then the records, the layout that ReadCountedLookupRecords reads.
void WriteContextLookupRecords(TStream& aStream, const TContextRule& aRule) {
    const TContextSubstTableList& records = aRule.SubstTables();
    WriteUInt16BE(aStream, static_cast<uint16_t>(records.Count()));
    for (const TContextSubstTable* record : records) {
        // A record tied to a lookup object writes that lookup's current Id234, so this number has
        // to be set before writing. A record without an object falls back to the index it holds.
        kSequenceLookupRecordLayout.Write(
            aStream,
            TSequenceLookupRecord{static_cast<uint16_t>(record->Sequence()),
                                  static_cast<uint16_t>(record->Table() != nullptr ? record->Table()->Id234()
                                                                                   : record->Index())});
    }
}

void TAbstractContextBaseLookupSub::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
    fRules->RemoveLookup(aLookup);
}

void TAbstractContextBaseLookupSub::RemoveCallsToEmptyLookups() {
    fRules->RemoveCallsToEmptyLookups();
}

// ---------------------------------------------------------------------------------------------------
// TAbstractContextBaseLookup

TAbstractContextBaseLookup::TAbstractContextBaseLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetLookup(aFeatureSet) {}

TAbstractContextBaseLookup::~TAbstractContextBaseLookup() = default;

void TAbstractContextBaseLookup::SaveToUndoStream(TStream& aStream) {
    SaveFilterClass(aStream);
    const int64_t countPosition = aStream.Position();
    // A placeholder: the number of subtables written is known only after the loop, which then
    // overwrites it at the kept position.
    int32_t count = 0;
    StreamWriteInteger(aStream, count);
    TFeatureSetLookupSubList& subTables = SubTables();
    for (int32_t i = 0; i < subTables.Count(); ++i) {
        auto* subTable = dynamic_cast<TAbstractContextBaseLookupSub*>(subTables.Items(i));
        // A subtable without flags was not touched and is left out, as is any subtable of another
        // kind. The index written below still counts them, so it is the place in the full list.
        if (subTable == nullptr || subTable->Flags().IsEmpty()) {
            continue;
        }
        StreamWriteInteger(aStream, i);
        StreamWriteBoolean(aStream, subTable->Flags().Contains(TContextFlag::ccfDelete));
        subTable->SaveToUndoStream(aStream);
        ++count;
    }
    WriteBufferAt(aStream, &count, sizeof(count), countPosition);
}

// Restores subtables in ascending order of their old index, which makes each insertion land
// correctly. If 1 and 3 of four subtables were deleted, two remain: inserting at 1 gives three,
// and then index 3 is the end of the list.
void TAbstractContextBaseLookup::LoadFromUndoStream(TStream& aStream) {
    LoadFilterClass(aStream);
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    TFeatureSetLookupSubList& subTables = SubTables();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t position = StreamReadInteger(aStream);
        const bool deleted = StreamReadBoolean(aStream);
        // A position equal to the count is allowed because a deleted last subtable is inserted
        // there.
        if (position < 0 || position > subTables.Count()) {
            throw Exception(Format(u"Undo/Redo stream error: Chain index out of bounds (%d)", {position}));
        }
        TAbstractFeatureSetLookupSub* subTable = nullptr;
        if (deleted) {
            std::unique_ptr<TAbstractFeatureSetLookupSub> created = CreateSubTable();
            subTable = created.get();
            // The list takes over the subtable; the raw pointer taken before stays valid for
            // loading its content below.
            subTables.Insert(position, created.release());
        } else {
            subTable = subTables.Items(position);
        }
        subTable->LoadFromUndoStream(aStream);
    }
    // Done once, after all subtables are loaded, so that the loaded rules find their lookups
    // again. An undo stream without subtables returns earlier and skips it.
    ResolveLookupReferences(nullptr);
}

int32_t TAbstractContextBaseLookup::ItemCount() const {
    return -1;
}

TFeatureSetLookupSubClass TAbstractContextBaseLookup::GetSubTableClass() const {
    return &TAbstractContextBaseLookupSub::Create;
}

// Deletes whole subtables flagged with ccfDelete. The flags are not worked out again here, so they
// have to be current.
void TAbstractContextBaseLookup::DeleteMarkedItems() {
    TAbstractFeatureSetLookup::DeleteMarkedItems();
    TFeatureSetLookupSubList& subTables = SubTables();
    for (int32_t i = subTables.Count() - 1; i >= 0; --i) {
        auto* subTable = dynamic_cast<TAbstractContextBaseLookupSub*>(subTables.Items(i));
        if (subTable != nullptr && subTable->Flags().Contains(TContextFlag::ccfDelete)) {
            subTables.Delete(i);
        }
    }
}

void TAbstractContextBaseLookup::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
    TFeatureSetLookupSubList& subTables = SubTables();
    for (int32_t i = subTables.Count() - 1; i >= 0; --i) {
        auto* subTable = dynamic_cast<TAbstractContextBaseLookupSub*>(subTables.Items(i));
        if (subTable == nullptr) {
            continue;
        }
        subTable->RemoveLookup(aLookup);
        // A rule list that is empty afterwards takes the subtable with it, also when it held no
        // rules before the call.
        if (subTable->Rules().Count() == 0) {
            subTables.Delete(i);
        }
    }
}

// Removes only calls to empty lookups; no subtable is taken out of the list here.
void TAbstractContextBaseLookup::RemoveInvalidItems() {
    TFeatureSetLookupSubList& subTables = SubTables();
    for (int32_t i = subTables.Count() - 1; i >= 0; --i) {
        if (auto* subTable = dynamic_cast<TAbstractContextBaseLookupSub*>(subTables.Items(i))) {
            subTable->RemoveCallsToEmptyLookups();
        }
    }
}

void TAbstractContextBaseLookup::CreatePrettySubTableNames(bool aForce) {
    TAbstractFeatureSetLookup::CreatePrettySubTableNames(aForce);
    for (TAbstractFeatureSetLookupSub* sub : SubTables()) {
        if (auto* subTable = dynamic_cast<TAbstractContextBaseLookupSub*>(sub)) {
            subTable->CreatePrettyRuleNames(aForce);
        }
    }
}

// Gathers the lookups called by the rules, followed down to a limited depth. The limit also ends
// the recursion when lookups call each other in a circle. With aDepth 3 the direct calls and the
// calls of those lookups are listed; with aDepth 1 nothing is.
void TAbstractContextBaseLookup::GetUsedLookups(TLookupList* aLookups, int32_t aDepth) {
    const int32_t depth = aDepth - 1;
    if (depth <= 0 || aLookups == nullptr) {
        return;
    }
    for (TAbstractFeatureSetLookupSub* sub : SubTables()) {
        auto* subTable = dynamic_cast<TAbstractContextBaseLookupSub*>(sub);
        if (subTable == nullptr) {
            continue;
        }
        for (TContextRule* rule : subTable->Rules()) {
            for (TContextSubstTable* record : rule->SubstTables()) {
                TAbstractFeatureSetLookup* lookup = record->Table();
                if (lookup == nullptr) {
                    continue;
                }
                // Moves a lookup that is already listed to the front instead of listing it twice.
                // Its own calls are inserted after that, again at the front, so they end up ahead
                // of it.
                aLookups->Remove(lookup);
                aLookups->Insert(0, lookup);
                lookup->GetUsedLookups(aLookups, depth);
            }
        }
    }
}

// Stops at the first context subtable with a rule that calls a lookup; subtables of other kinds
// are passed over.
bool TAbstractContextBaseLookup::IsReferencingTables() const {
    for (const TAbstractFeatureSetLookupSub* sub : SubTables()) {
        const auto* subTable = dynamic_cast<const TAbstractContextBaseLookupSub*>(sub);
        if (subTable != nullptr && subTable->HasLookups()) {
            return true;
        }
    }
    return false;
}

} // namespace qm
