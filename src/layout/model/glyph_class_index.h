#pragma once
// TGlyphItemIndex: for a subtable whose items each need the glyph at hand in one class of theirs (the
// first class of a pair, the input class of a substitution, the mark class of a mark set), the items a
// glyph can match, in item order, so that applying the subtable to a glyph visits those items alone and
// the first matching item still wins as in a walk over all of them.
//
// The subtable hands its items' classes to Update before it asks; the index compares them (each class
// with its member stamp) to those it was built from and builds itself anew when anything differs, so
// every edit of the items, their order or the classes' members is seen by the next application. Each
// such edit moves the layout edit stamp on: while the stamp is the one of the last comparison, across
// run passes and lines, the comparison is not made again.
//
// Shaping runs on several threads; the index is built and compared under its own lock, and the built
// lists are only replaced by an edit of the model, which is never made while the model is being shaped.

#include "layout/model/glyph_class.h"
#include "layout/model/glyph_digest.h"
#include "layout/model/layout_edit_stamp.h"
#include "rtl/address_hash.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace qm {

class TGlyphContainer;

class TGlyphItemIndex {
public:
    TGlyphItemIndex() = default;
    TGlyphItemIndex(const TGlyphItemIndex&) = delete;
    TGlyphItemIndex& operator=(const TGlyphItemIndex&) = delete;

    // aCount items; aKeyAt(i) the class item i needs the glyph in (nil: the item never matches), for i
    // from 0 below aCount only. Asked before every match: the test that nothing was edited since is
    // inline, the comparison out of line.
    template <class TKeyAt> [[gnu::always_inline]] void Update(int32_t aCount, TKeyAt&& aKeyAt) {
        const uint64_t stamp = LayoutEditStamp();
        if (fStamp.load(std::memory_order_acquire) != stamp) [[unlikely]] {
            UpdateFrom(stamp, aCount, aKeyAt);
        }
    }
    // The positions of the items whose class holds aGlyph, ascending; valid until the next Update.
    [[gnu::always_inline]] std::span<const int32_t> Candidates(const TGlyphContainer* aGlyph) const {
        if (aGlyph == nullptr || fRangeKeys.empty()) {
            return {};
        }
        for (size_t at = HashOf(aGlyph) & fRangeMask; fRangeKeys[at] != nullptr; at = (at + 1) & fRangeMask) {
            if (fRangeKeys[at] == aGlyph) {
                const std::pair<uint32_t, uint32_t>& range = fRanges[at];
                return {fPositions.data() + range.first, range.second};
            }
        }
        return {};
    }
    // For each of aCandidates (as Candidates gave them, until the next Update): where the glyph first
    // stands in that item's class.
    std::span<const int32_t> RanksOf(std::span<const int32_t> aCandidates) const {
        if (aCandidates.empty()) {
            return {};
        }
        return {fRanks.data() + (aCandidates.data() - fPositions.data()), aCandidates.size()};
    }
    // Every glyph Candidates finds items for, summed up; valid until the next Update.
    const TGlyphDigest& Digest() const { return fDigest; }
    // How many times the lists were built (for tests).
    int32_t Builds() const { return fBuilds; }

private:
    // Update where the layout was edited since the last comparison; aStamp is the layout's stamp now.
    template <class TKeyAt>
    [[gnu::noinline]] void UpdateFrom(uint64_t aStamp, int32_t aCount, TKeyAt& aKeyAt) {
        std::lock_guard<std::mutex> lock(fMutex);
        bool same = static_cast<int32_t>(fKeys.size()) == aCount;
        for (int32_t i = 0; same && i < aCount; ++i) {
            const TGlyphClass* key = aKeyAt(i);
            same = fKeys[static_cast<size_t>(i)] == TKey{key, StampOf(key)};
        }
        if (!same) {
            fKeys.clear();
            fKeys.reserve(static_cast<size_t>(aCount));
            for (int32_t i = 0; i < aCount; ++i) {
                const TGlyphClass* key = aKeyAt(i);
                fKeys.emplace_back(key, StampOf(key));
            }
            Build();
        }
        fStamp.store(aStamp, std::memory_order_release);
    }
    using TKey = std::pair<const TGlyphClass*, uint64_t>;
    static uint64_t StampOf(const TGlyphClass* aClass) {
        return aClass != nullptr ? aClass->MemberStamp() : 0;
    }
    void Build();
    static size_t HashOf(const TGlyphContainer* aGlyph) { return AddressHash(aGlyph); }

    std::mutex fMutex;
    // The layout edit stamp of the last comparison (0: none made).
    std::atomic<uint64_t> fStamp{0};
    std::vector<TKey> fKeys;
    // Every glyph's item positions, ascending, one after the other, and beside each where the glyph
    // first stands in the item's class; fRanges: where a glyph's start and how many there are, by open
    // addressing from the glyph (fRangeKeys; a nil key is a free entry).
    std::vector<int32_t> fPositions;
    std::vector<int32_t> fRanks;
    std::vector<const TGlyphContainer*> fRangeKeys;
    std::vector<std::pair<uint32_t, uint32_t>> fRanges;
    size_t fRangeMask = 0;
    TGlyphDigest fDigest;
    int32_t fBuilds = 0;
};

} // namespace qm
