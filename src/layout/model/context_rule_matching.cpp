// Matching context rules against a glyph run and applying their nested lookups.

#include "layout/model/context_rule_matching.h"

#include "fontcontainer/glyph_container.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/format.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <utility>

namespace qm {

namespace {

// At this many matched rules applying their lookups at once the innermost applies nothing: lookups that
// call each other would otherwise recurse without end.
constexpr int32_t kContextDepthLimit = 100;

// Entries sorted by slot within each slot's range, built from (slot, value) pairs whose values come in
// ascending order: the ranges come out sorted, and repeats (a class that lists a glyph twice) are dropped.
void BuildSlotRanges(int32_t aSlotCount, const std::vector<std::pair<int32_t, int32_t>>& aPairs,
                     std::vector<int32_t>& aStart, std::vector<int32_t>& aValues) {
    std::vector<int32_t> counts(static_cast<size_t>(aSlotCount) + 1, 0);
    for (const auto& [slot, value] : aPairs) {
        (void)value;
        ++counts[static_cast<size_t>(slot) + 1];
    }
    for (size_t i = 1; i < counts.size(); ++i) {
        counts[i] += counts[i - 1];
    }
    std::vector<int32_t> placed(aPairs.size());
    std::vector<int32_t> fill(counts.begin(), counts.end() - 1);
    for (const auto& [slot, value] : aPairs) {
        placed[static_cast<size_t>(fill[static_cast<size_t>(slot)]++)] = value;
    }
    aStart.assign(static_cast<size_t>(aSlotCount) + 1, 0);
    aValues.clear();
    aValues.reserve(placed.size());
    for (int32_t slot = 0; slot < aSlotCount; ++slot) {
        aStart[static_cast<size_t>(slot)] = static_cast<int32_t>(aValues.size());
        for (int32_t i = counts[static_cast<size_t>(slot)]; i < counts[static_cast<size_t>(slot) + 1]; ++i) {
            const int32_t value = placed[static_cast<size_t>(i)];
            if (aValues.size() == static_cast<size_t>(aStart[static_cast<size_t>(slot)]) ||
                aValues.back() != value) {
                aValues.push_back(value);
            }
        }
    }
    aStart[static_cast<size_t>(aSlotCount)] = static_cast<int32_t>(aValues.size());
}

const TGlyphContainer* GlyphOfRunAt(const TScriptSegment* aSegment, int32_t aIndex) {
    return aSegment->Items(aIndex)->fGlyph;
}

std::u16string GlyphNameOfRunAt(const TScriptSegment* aSegment, int32_t aIndex) {
    const TGlyphContainer* glyph =
        aIndex >= 0 && aIndex < aSegment->Count() ? GlyphOfRunAt(aSegment, aIndex) : nullptr;
    return glyph != nullptr ? glyph->Name() : std::u16string();
}

// The lookup flags and mark filtering set the rules of a subtable are matched under.
struct TContextRuleSkip {
    uint16_t Flags = 0;
    const TGlyphClass* FilterClass = nullptr;
};

TContextRuleSkip SkipOfSubTable(const TAbstractContextBaseLookupSub& aSubTable) {
    const TAbstractFeatureSetLookup* lookup = aSubTable.Parent();
    return lookup != nullptr ? TContextRuleSkip{lookup->Flags(), lookup->FilterClass()} : TContextRuleSkip{};
}

// The glyphs around one position of the run as the rules of a subtable see them: the nearest glyphs
// before and after it that the lookup flags and the mark filtering set do not skip, each with its slot in
// the subtable's index. Every rule tried at the position tests the same glyphs (the input and then the
// lookahead follow one another along the run), so they are looked up once, as far as some rule needs
// them, and kept for the next rule. The run does not change while the rules are tried: a rule that
// matches applies its lookups after the last use of the window.
class TContextWindow {
public:
    TContextWindow(const TContextMatchIndex& aIndex, const TScriptSegment& aSegment, int32_t aPosition,
                   const TContextRuleSkip& aSkip)
        : fIndex(aIndex), fSegment(aSegment), fPosition(aPosition), fSkip(aSkip) {}
    TContextWindow(const TContextWindow&) = delete;
    TContextWindow& operator=(const TContextWindow&) = delete;

    int32_t Position() const { return fPosition; }
    // The position of the glyph of rank aRank (0 the nearest) before or after the window's position that
    // is not skipped; -1 when there is none.
    int32_t Before(int32_t aRank) { return Walk(fBefore, aRank, false).Position; }
    int32_t After(int32_t aRank) { return Walk(fAfter, aRank, true).Position; }
    // Whether that glyph is there and the position coded aCode of kind aKind accepts it.
    bool AcceptsBefore(int32_t aRank, int32_t aCode) {
        const TEntry entry = Walk(fBefore, aRank, false);
        return entry.Position >= 0 && fIndex.Accepts(aCode, TContextPositionKind::cpkBackTrack, entry.Slot);
    }
    bool AcceptsAfter(int32_t aRank, int32_t aCode, TContextPositionKind aKind) {
        const TEntry entry = Walk(fAfter, aRank, true);
        return entry.Position >= 0 && fIndex.Accepts(aCode, aKind, entry.Slot);
    }

private:
    struct TEntry {
        int32_t Position;
        int32_t Slot;
    };
    static constexpr TEntry kNoEntry{-1, -1};
    // The glyphs kept in each direction; a rule reaching farther walks on from the last one kept. Only
    // the first Count entries are set.
    static constexpr int32_t kKept = 24;
    struct TDirection {
        TEntry Entries[kKept];
        int32_t Count = 0;
        bool Ended = false;
    };

    TEntry EntryAt(int32_t aPosition) const {
        return aPosition >= 0 ? TEntry{aPosition, fIndex.SlotOf(fSegment.Items(aPosition)->fGlyph)}
                              : kNoEntry;
    }
    int32_t Step(int32_t aFrom, bool aForward) const {
        return aForward ? fSegment.GetNextCompGlyph(aFrom, fSkip.Flags, fSkip.FilterClass)
                        : fSegment.GetPrevCompGlyph(aFrom, fSkip.Flags, fSkip.FilterClass);
    }
    TEntry Walk(TDirection& aDirection, int32_t aRank, bool aForward) {
        if (aRank < aDirection.Count) {
            return aDirection.Entries[aRank];
        }
        return WalkOn(aDirection, aRank, aForward);
    }
    TEntry WalkOn(TDirection& aDirection, int32_t aRank, bool aForward) {
        while (aDirection.Count <= aRank && aDirection.Count < kKept && !aDirection.Ended) {
            const int32_t from =
                aDirection.Count > 0 ? aDirection.Entries[aDirection.Count - 1].Position : fPosition;
            const int32_t next = Step(from, aForward);
            if (next < 0) {
                aDirection.Ended = true;
                break;
            }
            aDirection.Entries[aDirection.Count++] = EntryAt(next);
        }
        if (aRank < aDirection.Count) {
            return aDirection.Entries[aRank];
        }
        if (aDirection.Ended) {
            return kNoEntry;
        }
        int32_t position = aDirection.Entries[kKept - 1].Position;
        for (int32_t rank = kKept; rank <= aRank && position >= 0; ++rank) {
            position = Step(position, aForward);
        }
        return EntryAt(position);
    }

    const TContextMatchIndex& fIndex;
    const TScriptSegment& fSegment;
    int32_t fPosition;
    TContextRuleSkip fSkip;
    TDirection fBefore;
    TDirection fAfter;
};

// The conditions of a rule at the window's position, whose glyph the lookup flags do not skip (the
// caller tested that once for all the rules it tries there, and asks the debugger's break point). A rule
// with only an input and no nested lookup is tested like any other: it is how `ignore sub a' b';`
// reaches a font (a rule without lookup records), and when it matches it must stop the later rules. A
// rule applied by another rule's record may match past the input left to that record (the operate
// range), as shapers match it: a lookup that calls itself at its last input glyph goes on along the run.
// On a match aMarks receives the input positions (ignored glyphs between them stay unmarked).
// aFirstTested: the caller took the rule from the candidates of the glyph at the position.
bool MatchCompiledRule(const TContextMatchIndex& aIndex, const TContextMatchIndex::TCompiledRule& aRule,
                       const TScriptSegment& aSegment, TContextWindow& aWindow, TContextSequenceMarks& aMarks,
                       bool aFirstTested) {
    const int32_t position = aWindow.Position();
    const int32_t backTrackCount = aRule.BackTrackCount;
    const int32_t inputCount = aRule.InputCount;
    const int32_t lookAheadCount = aRule.LookAheadCount;
    if (position - backTrackCount < 0 ||
        int64_t{position} + inputCount + lookAheadCount > int64_t{aSegment.Count()}) {
        return false;
    }
    if (inputCount <= 0) {
        return false;
    }
    const int32_t* codes = aIndex.Codes(aRule);
    const int32_t* inputCodes = codes + backTrackCount;
    const int32_t* lookAheadCodes = inputCodes + inputCount;
    if (!aFirstTested && !aIndex.Accepts(inputCodes[0], TContextPositionKind::cpkInput,
                                         aIndex.SlotOf(aSegment.Items(position)->fGlyph))) {
        return false;
    }
    for (int32_t k = 0; k < backTrackCount; ++k) {
        if (!aWindow.AcceptsBefore(k, codes[k])) {
            return false;
        }
    }
    for (int32_t k = 1; k < inputCount; ++k) {
        if (!aWindow.AcceptsAfter(k - 1, inputCodes[k], TContextPositionKind::cpkInput)) {
            return false;
        }
    }
    for (int32_t k = 0; k < lookAheadCount; ++k) {
        if (!aWindow.AcceptsAfter(inputCount - 1 + k, lookAheadCodes[k],
                                  TContextPositionKind::cpkLookAhead)) {
            return false;
        }
    }
    aMarks.Reset();
    aMarks.Mark(position);
    for (int32_t k = 1; k < inputCount; ++k) {
        aMarks.Mark(aWindow.After(k - 1));
    }
    return true;
}

// " BackTrack: …", " Input: …", " LookAhead: …" with the glyph names of the match, nearest backtrack
// glyph first.
std::u16string RuleMatchText(const TContextMatchIndex::TCompiledRule& aRule, TScriptSegment* aSegment,
                             int32_t aPosition, const TContextRuleSkip& aSkip,
                             const TContextSequenceMarks& aMarks) {
    std::u16string text;
    if (aRule.BackTrackCount > 0) {
        text += u" BackTrack:";
        int32_t q = aPosition;
        for (int32_t k = 0; k < aRule.BackTrackCount; ++k) {
            q = aSegment->GetPrevCompGlyph(q, aSkip.Flags, aSkip.FilterClass);
            text += u' ';
            text += GlyphNameOfRunAt(aSegment, q);
        }
    }
    text += u" Input:";
    for (int32_t k = 0; k < aMarks.Count(); ++k) {
        text += u' ';
        text += GlyphNameOfRunAt(aSegment, aMarks.Position(k));
    }
    if (aRule.LookAheadCount > 0) {
        text += u" LookAhead:";
        int32_t q = aMarks.Last();
        for (int32_t k = 0; k < aRule.LookAheadCount; ++k) {
            q = aSegment->GetNextCompGlyph(q, aSkip.Flags, aSkip.FilterClass);
            text += u' ';
            text += GlyphNameOfRunAt(aSegment, q);
        }
    }
    return text;
}

class TContextDepthGuard {
public:
    explicit TContextDepthGuard(TScriptSegment* aSegment) : fSegment(aSegment) { ++fSegment->fDepth; }
    TContextDepthGuard(const TContextDepthGuard&) = delete;
    TContextDepthGuard& operator=(const TContextDepthGuard&) = delete;
    ~TContextDepthGuard() { --fSegment->fDepth; }

private:
    TScriptSegment* fSegment;
};

// The marks a rule application installs in the segment for its records, and the enclosing application's
// put back afterwards.
class TSequenceMarksInstallation {
public:
    TSequenceMarksInstallation(TScriptSegment* aSegment, TContextSequenceMarks* aMarks)
        : fSegment(aSegment), fPrevious(aSegment->SequenceMarks()) {
        fSegment->SetSequenceMarks(aMarks);
    }
    TSequenceMarksInstallation(const TSequenceMarksInstallation&) = delete;
    TSequenceMarksInstallation& operator=(const TSequenceMarksInstallation&) = delete;
    ~TSequenceMarksInstallation() { fSegment->SetSequenceMarks(fPrevious); }

private:
    TScriptSegment* fSegment;
    TContextSequenceMarks* fPrevious;
};

class TOperateRangeGuard {
public:
    TOperateRangeGuard(TScriptSegment* aSegment, int32_t aLength)
        : fSegment(aSegment), fSaved(aSegment->fOperateRangeLength) {
        fSegment->fOperateRangeLength = aLength;
    }
    TOperateRangeGuard(const TOperateRangeGuard&) = delete;
    TOperateRangeGuard& operator=(const TOperateRangeGuard&) = delete;
    ~TOperateRangeGuard() { fSegment->fOperateRangeLength = fSaved; }

private:
    TScriptSegment* fSegment;
    int32_t fSaved;
};

// The trace's begin and end entries of one rule tried; the end is written also when the rule raised.
class TContextRuleTraceBracket {
public:
    TContextRuleTraceBracket(TOTLFDebugData* aDebugData, TContextRule* aRule) : fDebugData(aDebugData) {
        fDebugData->StoreBeginContextRule(aRule);
    }
    TContextRuleTraceBracket(const TContextRuleTraceBracket&) = delete;
    TContextRuleTraceBracket& operator=(const TContextRuleTraceBracket&) = delete;
    ~TContextRuleTraceBracket() { fDebugData->StoreEndContextRule(); }

private:
    TOTLFDebugData* fDebugData;
};

// A matched rule applies its records in list order, each at the glyph of its sequence index among the
// rule's own marks. A nested lookup that changes the number of glyphs moves the marks along, so a later
// record finds its glyph in the new sequence. The outermost rule then lets the run go on after its input,
// as OpenType has it: the glyphs of a matched input are not tried again by the same lookup (a rule
// `sub a' b' lookup L;` that matched a b does not start another match at the b).
void ApplyMatchedRule(const TContextMatchIndex::TCompiledRule& aRule, TScriptSegment* aSegment,
                      int32_t aPosition, int32_t aAlternateIndex, const TContextRuleSkip& aSkip,
                      TContextSequenceMarks& aMarks) {
    TContextDepthGuard depth(aSegment);
    TOTLFDebugData* debugData = aSegment->DebugData();
    if (aSegment->fDepth >= kContextDepthLimit) {
        if (debugData != nullptr) {
            debugData->StoreWarning(u"Context depth overrun. Be aware of infinite recursion.");
        }
        return;
    }
    if (debugData != nullptr && debugData->RecordsEnabled()) {
        debugData->StoreRuleMatch(Format(
            u"Match index %d :%s", {aPosition, RuleMatchText(aRule, aSegment, aPosition, aSkip, aMarks)}));
    }
    const bool outermost = aSegment->fDepth == 1;
    if (outermost && aSegment->RunPassSerial() == 0) {
        aSegment->ResetNestedLookupBudget();
    }
    int32_t end = aMarks.Last() + 1;
    {
        TSequenceMarksInstallation installation(aSegment, &aMarks);
        for (TContextSubstTable* record : aRule.Rule->SubstTables()) {
            if (!aSegment->SpendNestedLookup()) {
                break;
            }
            const int32_t countBefore = aSegment->Count();
            record->ApplyToRun(aSegment, aPosition, aRule.InputCount, aAlternateIndex);
            const int32_t delta = aSegment->Count() - countBefore;
            if (delta != 0) {
                aMarks.AdjustAfterNestedLookup(record->Sequence(), delta, end);
            }
        }
    }
    if (outermost && !aSegment->RunModeIsReverse() && end - 1 > aSegment->RunIndex()) {
        aSegment->UpdateRunIndex(end - 1);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TContextMatchIndex

TContextMatchIndex::TContextMatchIndex(const TAbstractContextBaseLookupSub& aSubTable) {
    const TOpenTypeFeatureSet* featureSet = aSubTable.FeatureSet();
    const TGlyphClass* class0 = featureSet != nullptr && featureSet->GlyphClasses() != nullptr
                                    ? featureSet->GlyphClasses()->Class0()
                                    : nullptr;

    std::unordered_map<const TGlyphClass*, int32_t> numbers;
    std::vector<const TGlyphClass*> classes;
    std::vector<uint8_t> classKinds;
    auto codeOf = [&](const TGlyphClass* aClass, TContextPositionKind aKind) -> int32_t {
        if (aClass == nullptr) {
            return kNoClass;
        }
        if (aClass == class0) {
            return kClass0;
        }
        auto [entry, added] = numbers.emplace(aClass, static_cast<int32_t>(classes.size()));
        if (added) {
            classes.push_back(aClass);
            classKinds.push_back(0);
        }
        classKinds[static_cast<size_t>(entry->second)] |= KindBit(aKind);
        return entry->second;
    };
    auto addCodes = [&](const TGlyphClassReferenceList& aList, TContextPositionKind aKind) {
        for (const TGlyphClass* glyphClass : aList) {
            fCodes.push_back(codeOf(glyphClass, aKind));
        }
    };

    const TContextRuleList& rules = aSubTable.Rules();
    fRules.reserve(static_cast<size_t>(rules.Count()));
    fRuleObjects.reserve(static_cast<size_t>(rules.Count()));
    for (TContextRule* rule : rules) {
        fRuleObjects.push_back(rule);
        TCompiledRule compiled;
        compiled.Rule = rule;
        compiled.FirstCode = static_cast<int32_t>(fCodes.size());
        compiled.BackTrackCount = rule->BackTrack().Count();
        compiled.InputCount = rule->Input().Count();
        compiled.LookAheadCount = rule->LookAhead().Count();
        addCodes(rule->BackTrack(), TContextPositionKind::cpkBackTrack);
        addCodes(rule->Input(), TContextPositionKind::cpkInput);
        addCodes(rule->LookAhead(), TContextPositionKind::cpkLookAhead);
        fRules.push_back(compiled);
    }
    // The exclusion classes narrow "class0" only; no rule position refers to them.
    const std::pair<const TGlyphClassReferenceList*, TContextPositionKind> exclusions[] = {
        {&aSubTable.BackTrackExcl(), TContextPositionKind::cpkBackTrack},
        {&aSubTable.InputExcl(), TContextPositionKind::cpkInput},
        {&aSubTable.LookAheadExcl(), TContextPositionKind::cpkLookAhead}};
    for (const auto& [list, kind] : exclusions) {
        for (const TGlyphClass* glyphClass : *list) {
            codeOf(glyphClass, kind);
        }
    }

    size_t memberships = 0;
    for (const TGlyphClass* glyphClass : classes) {
        memberships += static_cast<size_t>(glyphClass->GlyphCount());
    }
    size_t capacity = 16;
    while (capacity < 2 * memberships) {
        capacity *= 2;
    }
    fSlotKeys.assign(capacity, nullptr);
    fSlotValues.assign(capacity, -1);
    fSlotMask = capacity - 1;

    std::vector<std::pair<int32_t, int32_t>> classPairs;
    classPairs.reserve(memberships);
    for (size_t number = 0; number < classes.size(); ++number) {
        for (const TGlyphContainer* glyph : classes[number]->Glyphs()) {
            if (glyph == nullptr) {
                continue;
            }
            const int32_t slot = FindOrAddSlot(glyph);
            fSlotKinds[static_cast<size_t>(slot)] |= classKinds[number];
            classPairs.emplace_back(slot, static_cast<int32_t>(number));
        }
    }
    BuildSlotRanges(fSlotCount, classPairs, fClassStart, fClassNumbers);

    std::vector<std::pair<int32_t, int32_t>> firstPairs;
    for (size_t r = 0; r < fRules.size(); ++r) {
        const TCompiledRule& rule = fRules[r];
        if (rule.InputCount <= 0) {
            continue;
        }
        const int32_t firstCode = fCodes[static_cast<size_t>(rule.FirstCode + rule.BackTrackCount)];
        if (firstCode == kClass0) {
            fClass0Rules.push_back(static_cast<int32_t>(r));
        } else if (firstCode >= 0) {
            for (const TGlyphContainer* glyph : classes[static_cast<size_t>(firstCode)]->Glyphs()) {
                const int32_t slot = SlotOf(glyph);
                if (slot >= 0) {
                    firstPairs.emplace_back(slot, static_cast<int32_t>(r));
                    fFirstDigest.Add(glyph->SerialNumber());
                }
            }
        }
    }
    BuildSlotRanges(fSlotCount, firstPairs, fFirstStart, fFirstRules);
}

TContextMatchIndex::~TContextMatchIndex() = default;

int32_t TContextMatchIndex::FindOrAddSlot(const TGlyphContainer* aGlyph) {
    size_t at = HashOf(aGlyph) & fSlotMask;
    while (fSlotKeys[at] != nullptr) {
        if (fSlotKeys[at] == aGlyph) {
            return fSlotValues[at];
        }
        at = (at + 1) & fSlotMask;
    }
    fSlotKeys[at] = aGlyph;
    fSlotValues[at] = fSlotCount;
    fSlotKinds.push_back(0);
    return fSlotCount++;
}

std::span<const int32_t> TContextMatchIndex::Candidates(const TGlyphContainer* aGlyph) const {
    const int32_t slot = SlotOf(aGlyph);
    if (slot >= 0 && (fSlotKinds[static_cast<size_t>(slot)] & KindBit(TContextPositionKind::cpkInput)) != 0) {
        const int32_t first = fFirstStart[static_cast<size_t>(slot)];
        const int32_t last = fFirstStart[static_cast<size_t>(slot) + 1];
        return {fFirstRules.data() + first, static_cast<size_t>(last - first)};
    }
    return {fClass0Rules.data(), fClass0Rules.size()};
}

// ---------------------------------------------------------------------------------------------------
// TContextMatchCache

namespace {

// Everything the match index of a subtable is built from, in a fixed order, as (object, number) pairs to
// aVisit until it returns false: "class0"; per rule the rule and its three lengths, then the class of
// every position with its member stamp; per exclusion list its length, then its classes likewise. Equal
// sequences give equal indexes (a rule made anew where a freed one lived, with the same classes, is
// matched the same way), and any edit that could change what the index answers changes the sequence.
template <class TVisit> bool VisitMatchKeys(const TAbstractContextBaseLookupSub& aSubTable, TVisit&& aVisit) {
    const TOpenTypeFeatureSet* featureSet = aSubTable.FeatureSet();
    const TGlyphClass* class0 = featureSet != nullptr && featureSet->GlyphClasses() != nullptr
                                    ? featureSet->GlyphClasses()->Class0()
                                    : nullptr;
    if (!aVisit(class0, 0)) {
        return false;
    }
    auto visitList = [&aVisit](const TGlyphClassReferenceList& aList) {
        for (const TGlyphClass* glyphClass : aList) {
            if (!aVisit(glyphClass, glyphClass != nullptr ? glyphClass->MemberStamp() : 0)) {
                return false;
            }
        }
        return true;
    };
    for (const TContextRule* rule : aSubTable.Rules()) {
        const uint64_t lengths = (uint64_t{static_cast<uint32_t>(rule->BackTrack().Count())} << 42) ^
                                 (uint64_t{static_cast<uint32_t>(rule->Input().Count())} << 21) ^
                                 uint64_t { static_cast<uint32_t>(rule->LookAhead().Count()) };
        if (!aVisit(rule, lengths) || !visitList(rule->BackTrack()) || !visitList(rule->Input()) ||
            !visitList(rule->LookAhead())) {
            return false;
        }
    }
    for (const TGlyphClassReferenceList* list :
         {&aSubTable.BackTrackExcl(), &aSubTable.InputExcl(), &aSubTable.LookAheadExcl()}) {
        if (!aVisit(nullptr, static_cast<uint64_t>(list->Count())) || !visitList(*list)) {
            return false;
        }
    }
    return true;
}

} // namespace

TContextMatchCache::TContextMatchCache() = default;
TContextMatchCache::~TContextMatchCache() = default;

const TContextMatchIndex& TContextMatchCache::Refresh(const TAbstractContextBaseLookupSub& aSubTable,
                                                      uint64_t aStamp) {
    std::lock_guard<std::mutex> lock(fMutex);
    size_t at = 0;
    const bool same = fIndex != nullptr &&
                      VisitMatchKeys(aSubTable,
                                     [this, &at](const void* aObject, uint64_t aNumber) {
                                         return at < fKeys.size() && fKeys[at++] == TKey{aObject, aNumber};
                                     }) &&
                      at == fKeys.size();
    if (!same) {
        fKeys.clear();
        VisitMatchKeys(aSubTable, [this](const void* aObject, uint64_t aNumber) {
            fKeys.emplace_back(aObject, aNumber);
            return true;
        });
        fIndex = std::make_unique<TContextMatchIndex>(aSubTable);
        ++fBuilds;
    }
    fStamp.store(aStamp, std::memory_order_release);
    return *fIndex;
}

// ---------------------------------------------------------------------------------------------------
// The subtable, the rule and the record

const TContextMatchIndex& TAbstractContextBaseLookupSub::MatchIndex(const TScriptSegment* aScriptSegment) {
    (void)aScriptSegment;
    return fMatchCache->Index(*this);
}

int32_t TAbstractContextBaseLookupSub::MatchIndexBuilds() const {
    return fMatchCache->Builds();
}

bool TAbstractContextBaseLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex,
                                               int32_t aAlternateIndex) {
    if (aScriptSegment == nullptr || aScriptSegment->AtBreakPoint()) {
        return false;
    }
    const TContextMatchIndex& index = MatchIndex(aScriptSegment);
    TOTLFDebugData* debugData = aScriptSegment->DebugData();
    if (debugData != nullptr && debugData->RecordsEnabled()) {
        // The trace shows every rule tried, in list order. Its entries count towards the debugger's break
        // point, which a rule reached there fails at; without the trace it stays where it is. Only the
        // candidates (in list order too) can match: the others are bracketed without a test, and for a
        // glyph that starts none, or one the subtable skips, nothing is set up to test them.
        std::span<const int32_t> candidates;
        if (aScriptSegment->ValidIndex(aIndex)) {
            candidates = index.Candidates(aScriptSegment->Items(aIndex)->fGlyph);
        }
        const TContextRuleSkip skip = SkipOfSubTable(*this);
        if (!candidates.empty() && aScriptSegment->IgnoreGlyph(aIndex, skip.Flags, skip.FilterClass)) {
            candidates = {};
        }
        if (candidates.empty()) {
            debugData->StoreContextRulesTried(index.RuleObjects());
            return false;
        }
        TContextWindow window(index, *aScriptSegment, aIndex, skip);
        TContextSequenceMarks marks;
        // A rule that does not match is only tried, whatever the break point says: the rules up to one
        // that matches are stored as tried in one go, as their brackets would store them. The test
        // writes nothing, so it may come before the bracket; the break point is asked inside it, where
        // the rule's entry counts.
        const std::span<TContextRule* const> rules = index.RuleObjects();
        int32_t stored = 0;
        for (const int32_t r : candidates) {
            if (r < stored || r >= index.RuleCount()) {
                continue;
            }
            const TContextMatchIndex::TCompiledRule& rule = index.Rule(r);
            if (!MatchCompiledRule(index, rule, *aScriptSegment, window, marks, true)) {
                continue;
            }
            if (r > stored) {
                debugData->StoreContextRulesTried(
                    rules.subspan(static_cast<size_t>(stored), static_cast<size_t>(r - stored)));
            }
            stored = r + 1;
            TContextRuleTraceBracket bracket(debugData, rule.Rule);
            if (!aScriptSegment->AtBreakPoint()) {
                ApplyMatchedRule(rule, aScriptSegment, aIndex, aAlternateIndex, skip, marks);
                return true;
            }
        }
        if (stored < index.RuleCount()) {
            debugData->StoreContextRulesTried(rules.subspan(static_cast<size_t>(stored)));
        }
        return false;
    }
    // Most glyphs start no rule: that is asked first, and nothing is set up for them.
    if (!aScriptSegment->ValidIndex(aIndex)) {
        return false;
    }
    const std::span<const int32_t> candidates = index.Candidates(aScriptSegment->Items(aIndex)->fGlyph);
    if (candidates.empty()) {
        return false;
    }
    const TContextRuleSkip skip = SkipOfSubTable(*this);
    if (aScriptSegment->IgnoreGlyph(aIndex, skip.Flags, skip.FilterClass)) {
        return false;
    }
    TContextWindow window(index, *aScriptSegment, aIndex, skip);
    TContextSequenceMarks marks;
    for (int32_t r : candidates) {
        const TContextMatchIndex::TCompiledRule& rule = index.Rule(r);
        if (MatchCompiledRule(index, rule, *aScriptSegment, window, marks, true)) {
            ApplyMatchedRule(rule, aScriptSegment, aIndex, aAlternateIndex, skip, marks);
            return true;
        }
    }
    return false;
}

bool TAbstractContextBaseLookupSub::MayApplyToGlyph(const TScriptSegment& aScriptSegment,
                                                    const TGlyphContainer* aGlyph) {
    return !MatchIndex(&aScriptSegment).Candidates(aGlyph).empty();
}

bool TAbstractContextBaseLookupSub::AddToGlyphDigest(const TScriptSegment& aScriptSegment,
                                                     TGlyphDigest& aDigest) {
    return MatchIndex(&aScriptSegment).CandidateDigest(aDigest);
}

std::span<TContextRule* const>
TAbstractContextBaseLookupSub::RulesTriedWhereNoneApplies(const TScriptSegment& aScriptSegment) {
    // As ApplyToRun stores them at a glyph that starts none.
    return MatchIndex(&aScriptSegment).RuleObjects();
}

bool TContextRule::ApplyToRun(TAbstractContextBaseLookupSub* aSubTable, TScriptSegment* aScriptSegment,
                              int32_t aIndex, int32_t aAlternateIndex) {
    if (aSubTable == nullptr || aScriptSegment == nullptr || aScriptSegment->AtBreakPoint()) {
        return false;
    }
    const int32_t ruleNumber = aSubTable->Rules().IndexOf(this);
    if (ruleNumber < 0) {
        return false;
    }
    const TContextRuleSkip skip = SkipOfSubTable(*aSubTable);
    if (!aScriptSegment->ValidIndex(aIndex) ||
        aScriptSegment->IgnoreGlyph(aIndex, skip.Flags, skip.FilterClass)) {
        return false;
    }
    const TContextMatchIndex& index = aSubTable->MatchIndex(aScriptSegment);
    const TContextMatchIndex::TCompiledRule& rule = index.Rule(ruleNumber);
    TContextWindow window(index, *aScriptSegment, aIndex, skip);
    TContextSequenceMarks marks;
    if (!MatchCompiledRule(index, rule, *aScriptSegment, window, marks, false)) {
        return false;
    }
    ApplyMatchedRule(rule, aScriptSegment, aIndex, aAlternateIndex, skip, marks);
    return true;
}

bool TContextSubstTable::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aOperateRange,
                                    int32_t aAlternateIndex) {
    (void)aIndex;
    if (aScriptSegment == nullptr || aScriptSegment->AtBreakPoint()) {
        return false;
    }
    TOperateRangeGuard operateRange(aScriptSegment, aOperateRange - fSequence);
    TOTLFDebugData* debugData = aScriptSegment->DebugData();
    const int32_t position = aScriptSegment->SequenceIndex(fSequence);
    if (position < 0) {
        if (debugData != nullptr && debugData->RecordsEnabled()) {
            debugData->StoreLookupDone();
            debugData->StoreError(
                Format(u"%s - Sequence index out of bounds %d",
                       {fTable != nullptr ? fTable->DisplayName() : std::u16string(), fSequence}));
        }
        return false;
    }
    if (debugData != nullptr) {
        debugData->StoreLookup(fTable, fSequence);
    }
    return fTable != nullptr && fTable->ApplyToRun1255(aScriptSegment, position, aAlternateIndex);
}

} // namespace qm
