#include "fontcontainer/glyph_dict_by_name.h"

#include "fontcontainer/glyph_container.h"

#include <algorithm>

namespace qm {

// ---- TGlyphNameSet

void TGlyphNameSet::Reserve(size_t aCount) {
    fEntries.reserve(aCount);
    // Glyph names are mostly short; the buffer grows past this when they are not.
    fText.reserve(aCount * 12);
    size_t slots = 16;
    while (slots < 2 * aCount) {
        slots *= 2;
    }
    if (slots > fSlots.size()) {
        fSlots.assign(slots, 0);
        for (size_t i = 0; i < fEntries.size(); ++i) {
            const std::u16string_view name = Name(static_cast<int32_t>(i));
            const uint32_t hash = HashOf(name);
            fSlots[SlotOf(name, hash)] = SlotValue(hash, i);
        }
    }
}

void TGlyphNameSet::Clear() {
    fText.clear();
    fEntries.clear();
    std::fill(fSlots.begin(), fSlots.end(), uint64_t{0});
}

uint32_t TGlyphNameSet::HashOf(std::u16string_view aName) {
    // FNV-1a over the code units, then a final mix so that the low bits, which pick the slot, depend on
    // every unit.
    uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char16_t unit : aName) {
        hash = (hash ^ unit) * 0x100000001B3ULL;
    }
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ULL;
    hash ^= hash >> 32;
    return static_cast<uint32_t>(hash);
}

size_t TGlyphNameSet::SlotOf(std::u16string_view aName, uint32_t aHash) const {
    const size_t mask = fSlots.size() - 1;
    for (size_t slot = aHash & mask;; slot = (slot + 1) & mask) {
        const uint64_t held = fSlots[slot];
        if (held == 0) {
            return slot;
        }
        if (static_cast<uint32_t>(held >> 32) == aHash && Name(NumberIn(held)) == aName) {
            return slot;
        }
    }
}

void TGlyphNameSet::Grow() {
    Reserve(fSlots.empty() ? 8 : fSlots.size());
}

int32_t TGlyphNameSet::Find(std::u16string_view aName) const {
    if (fEntries.empty()) {
        return kNotFound;
    }
    const uint64_t held = fSlots[SlotOf(aName, HashOf(aName))];
    return held == 0 ? kNotFound : NumberIn(held);
}

int32_t TGlyphNameSet::Add(std::u16string_view aName, bool& aAdded) {
    return Add(aName, HashOf(aName), aAdded);
}

int32_t TGlyphNameSet::Add(std::u16string_view aName, uint32_t aHash, bool& aAdded) {
    if (2 * (fEntries.size() + 1) > fSlots.size()) {
        Grow();
    }
    const size_t slot = SlotOf(aName, aHash);
    if (fSlots[slot] != 0) {
        aAdded = false;
        return NumberIn(fSlots[slot]);
    }
    aAdded = true;
    fSlots[slot] = SlotValue(aHash, fEntries.size());
    fEntries.push_back({static_cast<uint32_t>(fText.size()), static_cast<uint32_t>(aName.size())});
    fText.insert(fText.end(), aName.begin(), aName.end());
    return static_cast<int32_t>(fEntries.size() - 1);
}

std::u16string_view TGlyphNameSet::Name(int32_t aNumber) const {
    const TEntry& entry = fEntries[static_cast<size_t>(aNumber)];
    return {fText.data() + entry.Offset, entry.Length};
}

// ---- TGlyphDictByName

void TGlyphDictByName::Add(std::u16string_view aName, TGlyphContainer* aGlyph) {
    bool added = false;
    const int32_t number = fNames.Add(aName, added);
    Added(aGlyph, number, added);
}

void TGlyphDictByName::AddAll(const std::vector<TGlyphContainer*>& aGlyphs) {
    fFirsts.reserve(fFirsts.size() + aGlyphs.size());
    // The glyphs lie apart in memory: each is fetched well before its name is read, and its name's text
    // a little before. Adding reads every name twice (its hash first, then the name itself), so the
    // names are read from the glyphs once, into one buffer.
    constexpr size_t kObjectAhead = 16;
    constexpr size_t kTextAhead = 8;
    const size_t count = aGlyphs.size();
    fStaged.clear();
    fStagedEnds.clear();
    for (size_t i = 0; i < count; ++i) {
        if (i + kObjectAhead < count) {
            __builtin_prefetch(&aGlyphs[i + kObjectAhead]->fName);
        }
        if (i + kTextAhead < count) {
            __builtin_prefetch(aGlyphs[i + kTextAhead]->fName.data());
        }
        const std::u16string& name = aGlyphs[i]->fName;
        fStaged.insert(fStaged.end(), name.begin(), name.end());
        fStagedEnds.push_back(static_cast<uint32_t>(fStaged.size()));
    }
    fNames.AddInOrder(
        count,
        [this](size_t aIndex) -> std::u16string_view {
            const size_t start = aIndex == 0 ? 0 : fStagedEnds[aIndex - 1];
            return {fStaged.data() + start, fStagedEnds[aIndex] - start};
        },
        [this, &aGlyphs](size_t aIndex, int32_t aNumber, bool aAdded) {
            Added(aGlyphs[aIndex], aNumber, aAdded);
        });
}

void TGlyphDictByName::Added(TGlyphContainer* aGlyph, int32_t aNumber, bool aAdded) {
    if (aAdded) {
        fFirsts.push_back(aGlyph);
    } else {
        // emplace keeps the first repeat: the second glyph of the name.
        fSeconds.emplace(aNumber, aGlyph);
    }
}

TGlyphContainer* TGlyphDictByName::First(std::u16string_view aName) const {
    const int32_t number = fNames.Find(aName);
    return number == TGlyphNameSet::kNotFound ? nullptr : fFirsts[static_cast<size_t>(number)];
}

TGlyphContainer* TGlyphDictByName::Second(std::u16string_view aName) const {
    const int32_t number = fNames.Find(aName);
    if (number == TGlyphNameSet::kNotFound) {
        return nullptr;
    }
    const auto it = fSeconds.find(number);
    return it != fSeconds.end() ? it->second : nullptr;
}

} // namespace qm
