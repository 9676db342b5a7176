#pragma once
// The index a context subtable matches its rules with.
//
// Every class the subtable's rules and exclusion lists use gets a number; every glyph of those classes a
// slot, found through one hash probe, with the numbers of its classes and the kinds of position
// (backtrack, input, lookahead) whose classes hold it. A rule position is compiled to its class number,
// to "class0" or to "no class" (an empty position, which nothing matches). What "class0" accepts at a
// kind of position follows from the slots: a glyph that no class of that kind in the whole subtable holds
// (rule positions of that kind and the exclusion classes). That is the ClassDef the subtable is written
// with, so a rule matches here exactly where it matches in the font written from it.
//
// The rules that can match at a glyph are those whose first input class holds it, or, when no input
// class of the subtable holds it, those that start with "class0"; both lists keep the rules' order. The
// glyphs around the position that the lookup flags do not skip are found once, with their slots, for all
// the rules tried there.
//
// The index refers to the rules and classes as they stand. The subtable keeps it from one run pass to the
// next in a TContextMatchCache, which compares what the index was built from (the rules, their classes
// with their member stamps, the exclusion classes, "class0") with the subtable as it stands and builds it
// anew when anything differs, so that every edit is seen by the next application. Every such edit moves
// the layout edit stamp on: while the stamp is the one of the last comparison, the comparison is not made
// again.

#include "layout/model/glyph_digest.h"
#include "layout/model/layout_edit_stamp.h"
#include "rtl/address_hash.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace qm {

class TAbstractContextBaseLookupSub;
class TContextRule;
class TGlyphContainer;

// The kinds of rule position; each has its own "class0".
enum class TContextPositionKind : uint8_t { cpkBackTrack, cpkInput, cpkLookAhead };

class TContextMatchIndex {
public:
    // A position's code besides a class number.
    static constexpr int32_t kClass0 = -1;
    static constexpr int32_t kNoClass = -2;

    // A rule as its position codes: BackTrackCount codes, then InputCount, then LookAheadCount.
    struct TCompiledRule {
        TContextRule* Rule = nullptr;
        int32_t FirstCode = 0;
        int32_t BackTrackCount = 0;
        int32_t InputCount = 0;
        int32_t LookAheadCount = 0;
    };

    explicit TContextMatchIndex(const TAbstractContextBaseLookupSub& aSubTable);
    TContextMatchIndex(const TContextMatchIndex&) = delete;
    TContextMatchIndex& operator=(const TContextMatchIndex&) = delete;
    ~TContextMatchIndex();

    int32_t RuleCount() const { return static_cast<int32_t>(fRules.size()); }
    const TCompiledRule& Rule(int32_t aRule) const { return fRules[static_cast<size_t>(aRule)]; }
    const int32_t* Codes(const TCompiledRule& aRule) const { return fCodes.data() + aRule.FirstCode; }
    // Every rule's object, in order.
    std::span<TContextRule* const> RuleObjects() const { return fRuleObjects; }

    // The slot of a glyph of the subtable's classes; -1 for any other glyph.
    int32_t SlotOf(const TGlyphContainer* aGlyph) const {
        if (aGlyph == nullptr || fSlotCount == 0) {
            return -1;
        }
        for (size_t at = HashOf(aGlyph) & fSlotMask; fSlotKeys[at] != nullptr; at = (at + 1) & fSlotMask) {
            if (fSlotKeys[at] == aGlyph) {
                return fSlotValues[at];
            }
        }
        return -1;
    }
    // Whether the position coded aCode, of kind aKind, accepts the glyph in aSlot (-1: a glyph of no
    // class of the subtable).
    bool Accepts(int32_t aCode, TContextPositionKind aKind, int32_t aSlot) const {
        if (aCode >= 0) {
            if (aSlot < 0) {
                return false;
            }
            // A glyph is in few classes: a scan of its sorted numbers beats a search.
            const int32_t* number = fClassNumbers.data() + fClassStart[static_cast<size_t>(aSlot)];
            const int32_t* last = fClassNumbers.data() + fClassStart[static_cast<size_t>(aSlot) + 1];
            for (; number != last && *number < aCode; ++number) {
            }
            return number != last && *number == aCode;
        }
        if (aCode == kClass0) {
            return aSlot < 0 || (fSlotKinds[static_cast<size_t>(aSlot)] & KindBit(aKind)) == 0;
        }
        return false;
    }
    bool Accepts(int32_t aCode, TContextPositionKind aKind, const TGlyphContainer* aGlyph) const {
        return Accepts(aCode, aKind, SlotOf(aGlyph));
    }
    // The rules, by number and in order, whose first input position accepts the glyph.
    std::span<const int32_t> Candidates(const TGlyphContainer* aGlyph) const;
    // Every glyph Candidates finds rules for, summed up; false where that is nearly any glyph (a rule
    // starts with "class0").
    bool CandidateDigest(TGlyphDigest& aDigest) const {
        if (!fClass0Rules.empty()) {
            return false;
        }
        aDigest.Add(fFirstDigest);
        return true;
    }

private:
    static constexpr uint8_t KindBit(TContextPositionKind aKind) {
        return static_cast<uint8_t>(1u << static_cast<unsigned>(aKind));
    }
    int32_t FindOrAddSlot(const TGlyphContainer* aGlyph);
    static size_t HashOf(const TGlyphContainer* aGlyph) { return AddressHash(aGlyph); }

    // Open addressing from glyph to slot; a nil key is a free entry.
    std::vector<const TGlyphContainer*> fSlotKeys;
    std::vector<int32_t> fSlotValues;
    size_t fSlotMask = 0;
    int32_t fSlotCount = 0;
    // Per slot: the kinds of position whose classes hold the glyph, and (from fClassStart[slot] to
    // fClassStart[slot + 1]) the sorted numbers of its classes and the rules it can start.
    std::vector<uint8_t> fSlotKinds;
    std::vector<int32_t> fClassStart;
    std::vector<int32_t> fClassNumbers;
    std::vector<int32_t> fFirstStart;
    std::vector<int32_t> fFirstRules;
    std::vector<int32_t> fClass0Rules;
    TGlyphDigest fFirstDigest;
    std::vector<TCompiledRule> fRules;
    std::vector<TContextRule*> fRuleObjects;
    std::vector<int32_t> fCodes;
};

// A subtable's match index, kept while the subtable stays as it was built from. Shaping runs on several
// threads: the comparison and the building happen under the cache's own lock, and a built index is only
// replaced after an edit of the model, which is never made while the model is being shaped.
class TContextMatchCache {
public:
    TContextMatchCache();
    TContextMatchCache(const TContextMatchCache&) = delete;
    TContextMatchCache& operator=(const TContextMatchCache&) = delete;
    ~TContextMatchCache();

    // The index of aSubTable as it stands. The subtable is compared again only after the layout edit
    // stamp has moved on. Valid until the next call that finds the subtable changed.
    const TContextMatchIndex& Index(const TAbstractContextBaseLookupSub& aSubTable) {
        const uint64_t stamp = LayoutEditStamp();
        if (fStamp.load(std::memory_order_acquire) == stamp) {
            return *fIndex;
        }
        return Refresh(aSubTable, stamp);
    }
    // How many times the index was built (for tests).
    int32_t Builds() const { return fBuilds; }

private:
    using TKey = std::pair<const void*, uint64_t>;
    // Compares the subtable with the keys under the lock, builds the index anew when they differ.
    const TContextMatchIndex& Refresh(const TAbstractContextBaseLookupSub& aSubTable, uint64_t aStamp);

    std::mutex fMutex;
    // The layout edit stamp of the last comparison (0: none made).
    std::atomic<uint64_t> fStamp{0};
    std::vector<TKey> fKeys;
    std::unique_ptr<TContextMatchIndex> fIndex;
    int32_t fBuilds = 0;
};

} // namespace qm
