#pragma once
// Hashed sets of glyph names for whole-font passes over up to 65,535 glyphs: the names are copied into
// one text buffer and found through an open-addressed table, so filling costs no allocation per name and
// a lookup touches two arrays instead of a chain of nodes. Clearing keeps the room, so a font that runs
// the same pass again reuses it.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

class TGlyphContainer;

// Distinct names (case-sensitive, compared by UTF-16 code unit), numbered from 0 in the order added.
class TGlyphNameSet {
public:
    static constexpr int32_t kNotFound = -1;

    // Room for aCount names without growing the table.
    void Reserve(size_t aCount);
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(fEntries.size()); }
    // The number of aName, or kNotFound.
    int32_t Find(std::u16string_view aName) const;
    bool Contains(std::u16string_view aName) const { return Find(aName) != kNotFound; }
    // The number of aName, added when the set lacks it; aAdded tells which.
    int32_t Add(std::u16string_view aName, bool& aAdded);
    // Valid until the next Add.
    std::u16string_view Name(int32_t aNumber) const;
    // Adds aNameOf(0) ... aNameOf(aCount - 1) in that order, calling aAdded(i, number, added) after each
    // (which may add more names). The hashes are made first, so that each name's slot is being loaded
    // while the names before it go in: over a large font the table misses the cache on nearly every
    // name.
    template <class FName, class FAdded>
    void AddInOrder(size_t aCount, const FName& aNameOf, const FAdded& aAdded) {
        constexpr size_t kAhead = 8;
        Reserve(fEntries.size() + aCount);
        fHashes.clear();
        for (size_t i = 0; i < aCount; ++i) {
            fHashes.push_back(HashOf(aNameOf(i)));
        }
        for (size_t i = 0; i < aCount; ++i) {
            if (i + kAhead < aCount) {
                __builtin_prefetch(&fSlots[fHashes[i + kAhead] & (fSlots.size() - 1)]);
            }
            bool added = false;
            const int32_t number = Add(aNameOf(i), fHashes[i], added);
            aAdded(i, number, added);
        }
    }

private:
    struct TEntry {
        uint32_t Offset;
        uint32_t Length;
    };

    static uint32_t HashOf(std::u16string_view aName);
    int32_t Add(std::u16string_view aName, uint32_t aHash, bool& aAdded);
    static uint64_t SlotValue(uint32_t aHash, size_t aNumber) {
        return (uint64_t{aHash} << 32) | static_cast<uint32_t>(aNumber + 1);
    }
    static int32_t NumberIn(uint64_t aSlot) { return static_cast<int32_t>(static_cast<uint32_t>(aSlot) - 1); }
    // The slot holding aName, or the empty slot where it belongs.
    size_t SlotOf(std::u16string_view aName, uint32_t aHash) const;
    void Grow();

    std::vector<char16_t> fText;
    std::vector<TEntry> fEntries;
    // Per slot the name's hash in the high half and its entry number + 1 in the low half, 0 for an empty
    // slot: probing passes over other names without reading their entries. The size is a power of two
    // kept at least twice the entry count.
    std::vector<uint64_t> fSlots;
    // AddInOrder's hashes, kept with their room.
    std::vector<uint32_t> fHashes;
};

// From the exact glyph name to the first glyph (lowest index) and the second glyph of that name, filled
// by the font only while a fast glyph-name lookup period is open.
class TGlyphDictByName {
public:
    void Reserve(size_t aCount) {
        fNames.Reserve(aCount);
        fFirsts.reserve(aCount);
        fStaged.reserve(aCount * 12);
        fStagedEnds.reserve(aCount);
    }
    void Clear() {
        fNames.Clear();
        fFirsts.clear();
        fSeconds.clear();
    }
    // Add of every glyph of aGlyphs in order, faster than one by one.
    void AddAll(const std::vector<TGlyphContainer*>& aGlyphs);
    // The number of distinct names held.
    size_t size() const { return fFirsts.size(); }
    bool empty() const { return fFirsts.empty(); }
    // A later glyph of a name already held becomes its second glyph, unless it has one.
    void Add(std::u16string_view aName, TGlyphContainer* aGlyph);
    TGlyphContainer* First(std::u16string_view aName) const;
    TGlyphContainer* Second(std::u16string_view aName) const;

private:
    void Added(TGlyphContainer* aGlyph, int32_t aNumber, bool aAdded);

    TGlyphNameSet fNames;
    // By name number; the few names held more than once have their second glyph apart, keeping the
    // table that every lookup reads small.
    std::vector<TGlyphContainer*> fFirsts;
    std::unordered_map<int32_t, TGlyphContainer*> fSeconds;
    // AddAll's copy of the names, one after another, and where each ends: the glyphs lie apart in
    // memory, so each is read once and its name then hashed and added from here. Kept with their room.
    std::vector<char16_t> fStaged;
    std::vector<uint32_t> fStagedEnds;
};

} // namespace qm
