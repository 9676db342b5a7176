// Applying a pair adjustment subtable to a run: the pair that matches a first and a second glyph, kept
// per thread while the model is unchanged, and whether any pair has a value for its second glyph, asked
// only where the answer changes what the pass does.

#include "layout/lookups/gpos/gpos_pair.h"

#include "fontcontainer/glyph_container.h"
#include "layout/lookups/gpos/gpos_item_support.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_index.h"
#include "layout/model/layout_edit_stamp.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <vector>

namespace qm {

namespace {

// Whether the pair has a value for its second glyph, as the union of the second formats counts it. A
// lone layer has formats exactly where its value is not empty.
bool PairHasSecondValue(const TGPOSPair& aPair) {
    const TGPOSValueLayers& layers = *aPair.fLayersSecond;
    return layers.Count() == 1 ? !layers.begin()[0]->fValue->Empty()
                               : !aPair.GetValueFormatsSecond().IsEmpty();
}

// A pair stored in a lookup's own pass without the trace, whose subtable was not yet asked whether any
// pair has second values: the pass went on after the first glyph, as it does when none has. That
// answer walks every pair, and it matters only where the pass stores another pair at a glyph up to the
// second one, which it would have passed over had the answer been yes: there the answer is asked, and
// on yes that pair is not stored and the pass goes on after the second glyph. Nothing else the pass
// does on the way has any effect: a pair lookup's subtables change the run only by storing pairs.
struct TUnaskedSecondValues {
    const TScriptSegment* Segment = nullptr;
    uint64_t Pass = 0;
    const TGPOSPairLookupSub* SubTable = nullptr;
    int32_t Second = -1;
};
thread_local TUnaskedSecondValues tUnaskedSecondValues;

// What applying a pair subtable finds for a first and a second glyph: the pair that applies (-1: none)
// and, where none does, the class that covers the first glyph (nil: none).
struct TPairMatch {
    int32_t Pair = -1;
    const TGlyphClass* Covering = nullptr;
};

// The match among aPairs of the pairs whose first class holds the first glyph (aFirsts) and those whose
// second class holds the second (aSeconds), both in pair order: the first pair in both lists wins, as in
// a walk over every pair; where none does, the last pair of aFirsts that has a second class names the
// covering class.
TPairMatch MatchOfCandidates(const TGPOSPairList& aPairs, std::span<const int32_t> aFirsts,
                             std::span<const int32_t> aSeconds) {
    TPairMatch match;
    auto second = aSeconds.begin();
    for (const int32_t i : aFirsts) {
        while (second != aSeconds.end() && *second < i) {
            ++second;
        }
        if (second != aSeconds.end() && *second == i) {
            match.Pair = i;
            return match;
        }
    }
    for (auto i = aFirsts.rbegin(); i != aFirsts.rend() && match.Covering == nullptr; ++i) {
        const TGPOSPair* pair = aPairs.Items(*i);
        match.Covering = pair->ClassSecond() != nullptr ? pair->ClassFirst() : nullptr;
    }
    return match;
}

// The matches of one subtable by glyph pair, by open addressing (a nil first glyph is a free entry; at
// most half the entries are taken). A match rests on the pairs, their classes and the classes' members
// alone, every edit of which moves the layout edit stamp on: the matches are kept per thread while the
// stamp is the one they were found at. A line holds few distinct glyph pairs, and lines come one after
// the other with the model unchanged.
class TPairMatches {
public:
    static constexpr size_t kMostKept = size_t{1} << 16;

    const TPairMatch* Find(const TGlyphContainer* aFirst, const TGlyphContainer* aSecond) const {
        if (fFirsts.empty()) {
            return nullptr;
        }
        for (size_t at = SlotOf(aFirst, aSecond); fFirsts[at] != nullptr; at = (at + 1) & fMask) {
            if (fFirsts[at] == aFirst && fSeconds[at] == aSecond) {
                return &fMatches[at];
            }
        }
        return nullptr;
    }
    void Keep(const TGlyphContainer* aFirst, const TGlyphContainer* aSecond, const TPairMatch& aMatch) {
        if ((fUsed + 1) * 2 > fFirsts.size()) {
            Grow();
        }
        size_t at = SlotOf(aFirst, aSecond);
        while (fFirsts[at] != nullptr) {
            at = (at + 1) & fMask;
        }
        fFirsts[at] = aFirst;
        fSeconds[at] = aSecond;
        fMatches[at] = aMatch;
        ++fUsed;
    }
    // Empty, as of aStamp.
    void Reset(uint64_t aStamp) {
        fFirsts.clear();
        fSeconds.clear();
        fMatches.clear();
        fUsed = 0;
        fStamp = aStamp;
    }
    uint64_t Stamp() const { return fStamp; }

private:
    size_t SlotOf(const TGlyphContainer* aFirst, const TGlyphContainer* aSecond) const {
        const uint64_t key = reinterpret_cast<uintptr_t>(aFirst) * 0x9e3779b97f4a7c15ULL ^
                             reinterpret_cast<uintptr_t>(aSecond);
        return static_cast<size_t>((key * 0xff51afd7ed558ccdULL) >> fShift);
    }
    void Grow() {
        std::vector<const TGlyphContainer*> firsts = std::move(fFirsts);
        std::vector<const TGlyphContainer*> seconds = std::move(fSeconds);
        std::vector<TPairMatch> matches = std::move(fMatches);
        // Past the bound the matches start again rather than grow on.
        const size_t capacity = firsts.empty() || firsts.size() >= kMostKept ? 64 : firsts.size() * 2;
        fFirsts.assign(capacity, nullptr);
        fSeconds.assign(capacity, nullptr);
        fMatches.assign(capacity, TPairMatch());
        fMask = capacity - 1;
        fShift = static_cast<unsigned>(64 - std::countr_zero(capacity));
        fUsed = 0;
        if (firsts.size() >= kMostKept) {
            return;
        }
        for (size_t i = 0; i < firsts.size(); ++i) {
            if (firsts[i] != nullptr) {
                Keep(firsts[i], seconds[i], matches[i]);
            }
        }
    }

    uint64_t fStamp = 0;
    std::vector<const TGlyphContainer*> fFirsts;
    std::vector<const TGlyphContainer*> fSeconds;
    std::vector<TPairMatch> fMatches;
    size_t fMask = 0;
    unsigned fShift = 64;
    size_t fUsed = 0;
};

// The kept matches of a subtable on this thread, emptied when the model has been edited since. The last
// few subtables asked in the run pass under way are at hand without a search: a lookup tries its
// subtables one after the other at every glyph.
TPairMatches& KeptPairMatches(const TGPOSPairLookupSub* aSubTable, uint64_t aPass) {
    struct TAtHand {
        const TGPOSPairLookupSub* SubTable = nullptr;
        uint64_t Pass = 0;
        TPairMatches* Matches = nullptr;
    };
    constexpr size_t kAtHand = 4;
    constexpr size_t kKeptSubTables = 1024;
    thread_local TAtHand atHand[kAtHand];
    thread_local size_t nextAtHand = 0;
    thread_local std::unordered_map<const TGPOSPairLookupSub*, TPairMatches> kept;
    for (const TAtHand& hand : atHand) {
        if (hand.SubTable == aSubTable && hand.Pass == aPass) {
            return *hand.Matches;
        }
    }
    if (kept.size() >= kKeptSubTables && kept.find(aSubTable) == kept.end()) {
        kept.clear();
        std::fill(std::begin(atHand), std::end(atHand), TAtHand());
    }
    TPairMatches& matches = kept[aSubTable];
    const uint64_t stamp = LayoutEditStamp();
    if (matches.Stamp() != stamp) {
        matches.Reset(stamp);
    }
    atHand[nextAtHand] = TAtHand{aSubTable, aPass, &matches};
    nextAtHand = (nextAtHand + 1) % kAtHand;
    return matches;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TGPOSPairLookupSub: applying the pairs to a run

bool TGPOSPairLookupSub::MatchesByClass(const TScriptSegment& aScriptSegment) const {
    const uint64_t pass = aScriptSegment.RunPassSerial();
    if (pass == 0) {
        return KeepsClasses();
    }
    if (fKeepsClassesPass != pass) {
        // Applying the subtable has brought both indexes up to date in this pass; they hold every class
        // of every pair, so while neither was rebuilt the classes and their members are the ones the
        // last answer was worked out for.
        const std::tuple<int32_t, int32_t, bool> key{fFirstIndex->Builds(), fSecondIndex->Builds(),
                                                     fPairPosFormat1};
        if (key != fKeepsClassesKey) {
            fKeepsClassesIndexed = KeepsClasses();
            fKeepsClassesKey = key;
        }
        fKeepsClassesInPass = fKeepsClassesIndexed;
        fKeepsClassesPass = pass;
    }
    return fKeepsClassesInPass;
}

bool TGPOSPairLookupSub::HasSecondValues(const TScriptSegment& aScriptSegment) const {
    // The union walks every pair; within a run pass the values cannot change, so it is worked out once.
    // The union is empty unless some pair's is: the walk stops at the first that is not. A pair whose
    // second side has one layer answers from that layer's value alone, so while every pair the walk
    // met had one layer, the answer holds until the pairs or the values change (both stamps): the
    // lines shaped one after the other while nobody edits keep it. With more layers the answer rests
    // on which master is the font's default too, and is worked out again in every pass.
    const auto anySecondValues = [this](bool& aLoneLayers) {
        aLoneLayers = true;
        for (const TGPOSPair* pair : *fItems) {
            aLoneLayers = aLoneLayers && pair->fLayersSecond->Count() == 1;
            if (PairHasSecondValue(*pair)) {
                return true;
            }
        }
        return false;
    };
    bool loneLayers = false;
    const uint64_t pass = aScriptSegment.RunPassSerial();
    if (pass == 0) {
        return anySecondValues(loneLayers);
    }
    if (fSecondValuesPass != pass) {
        // Edits are never made while the model is shaped: the stamps read before the walk are the ones
        // it worked with.
        const std::pair<uint64_t, uint64_t> stamps{LayoutEditStamp(), GPOSValueStamp()};
        if (stamps != fSecondValuesStamps) {
            fSecondValuesInPass = anySecondValues(loneLayers);
            fSecondValuesStamps = loneLayers ? stamps : std::pair<uint64_t, uint64_t>{0, 0};
        }
        fSecondValuesPass = pass;
    }
    return fSecondValuesInPass;
}

bool TGPOSPairLookupSub::AskSecondValuesLater(TScriptSegment& aScriptSegment, int32_t aIndex, int32_t aNext,
                                              const TGPOSPair& aPair, bool& aSecondValues) const {
    // Only in the lookup's own pass forward without the trace, outside context rules.
    const uint64_t pass = aScriptSegment.RunPassSerial();
    const TOTLFDebugData* debugData = aScriptSegment.DebugData();
    if (pass == 0 || aScriptSegment.fDepth != 0 || aScriptSegment.OperateRangeActive() ||
        aScriptSegment.RunModeIsReverse() || (debugData != nullptr && debugData->RecordsEnabled())) {
        aSecondValues = HasSecondValues(aScriptSegment);
        return true;
    }
    TUnaskedSecondValues& unasked = tUnaskedSecondValues;
    if (unasked.Pass == pass && unasked.Segment == &aScriptSegment && aIndex <= unasked.Second) {
        const TUnaskedSecondValues earlier = unasked;
        unasked = TUnaskedSecondValues();
        if (earlier.SubTable->HasSecondValues(aScriptSegment)) {
            aScriptSegment.UpdateRunIndex(earlier.Second);
            return false;
        }
    }
    // A pair with a second value answers at once.
    aSecondValues = PairHasSecondValue(aPair);
    unasked =
        aSecondValues ? TUnaskedSecondValues() : TUnaskedSecondValues{&aScriptSegment, pass, this, aNext};
    return true;
}

// Asked at every glyph the pass tries the subtable at: inline, as the index's own test is.
[[gnu::always_inline]] inline void TGPOSPairLookupSub::UpdateFirstIndex() {
    fFirstIndex->Update(fItems->Count(), [this](int32_t i) { return fItems->begin()[i]->ClassFirst(); });
}

bool TGPOSPairLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) {
    (void)aAlternateIndex;
    const uint16_t flags = Parent() != nullptr ? Parent()->Flags() : 0;
    const TGlyphClass* filterClass = Parent() != nullptr ? Parent()->FilterClass() : nullptr;
    if (aScriptSegment->AtBreakPoint() || !aScriptSegment->ValidIndex(aIndex) ||
        aIndex > aScriptSegment->Count() - 2 || aScriptSegment->IgnoreGlyph(aIndex, flags, filterClass) ||
        (aScriptSegment->OperateRangeActive() && aScriptSegment->OperateRangeLength() < 2)) {
        return false;
    }
    const int32_t next = aScriptSegment->GetNextCompGlyph(aIndex, flags, filterClass);
    if (next < 0) {
        return false;
    }
    TGlyphContainer* firstGlyph = aScriptSegment->Items(aIndex)->fGlyph;
    TGlyphContainer* secondGlyph = aScriptSegment->Items(next)->fGlyph;
    // Both indexes are brought up to date before the match is found or taken from those kept, as
    // MatchesByClass asks.
    UpdateFirstIndex();
    fSecondIndex->Update(fItems->Count(), [this](int32_t i) { return fItems->begin()[i]->ClassSecond(); });
    // A first glyph no pair's first class holds matches nothing: it is not kept among the matches.
    if (fFirstIndex->Candidates(firstGlyph).empty()) {
        return false;
    }
    const auto matchOf = [&] {
        return MatchOfCandidates(*fItems, fFirstIndex->Candidates(firstGlyph),
                                 fSecondIndex->Candidates(secondGlyph));
    };
    const uint64_t pass = aScriptSegment->RunPassSerial();
    TPairMatch match;
    if (pass == 0 || firstGlyph == nullptr || secondGlyph == nullptr) {
        match = matchOf();
    } else {
        TPairMatches& kept = KeptPairMatches(this, pass);
        if (const TPairMatch* found = kept.Find(firstGlyph, secondGlyph)) {
            match = *found;
        } else {
            match = matchOf();
            kept.Keep(firstGlyph, secondGlyph, match);
        }
    }
    if (match.Pair >= 0) {
        TGPOSPair* pair = fItems->Items(match.Pair);
        bool secondValues = false;
        if (!AskSecondValuesLater(*aScriptSegment, aIndex, next, *pair, secondValues)) {
            return true;
        }
        TBaseLayer* layer = aScriptSegment->LayerInstance()->Layer();
        aScriptSegment->StorePair(aIndex, next, pair, firstGlyph, secondGlyph,
                                  ValueAtLayer(*pair->fLayersFirst, layer),
                                  ValueAtLayer(*pair->fLayersSecond, layer), secondValues);
        return true;
    }
    // A covered first glyph ends the lookup in PairPosFormat2: only where the subtable is written so.
    if (match.Covering != nullptr && MatchesByClass(*aScriptSegment)) {
        TOTLFDebugData* debugData = aScriptSegment->DebugData();
        if (debugData != nullptr && debugData->RecordsEnabled()) {
            debugData->StoreClassBasedMatch(match.Covering->Name(), aIndex, firstGlyph->fName);
        }
        return true;
    }
    return false;
}

bool TGPOSPairLookupSub::MayApplyToGlyph(const TScriptSegment&, const TGlyphContainer* aGlyph) {
    UpdateFirstIndex();
    return !fFirstIndex->Candidates(aGlyph).empty();
}

bool TGPOSPairLookupSub::AddToGlyphDigest(const TScriptSegment&, TGlyphDigest& aDigest) {
    UpdateFirstIndex();
    aDigest.Add(fFirstIndex->Digest());
    return true;
}

} // namespace qm
