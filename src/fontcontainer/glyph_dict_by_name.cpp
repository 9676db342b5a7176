#include "fontcontainer/glyph_dict_by_name.h"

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
            fSlots[SlotOf(Name(static_cast<int32_t>(i)), fEntries[i].Hash)] = SlotValue(fEntries[i].Hash, i);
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
    if (2 * (fEntries.size() + 1) > fSlots.size()) {
        Grow();
    }
    const uint32_t hash = HashOf(aName);
    const size_t slot = SlotOf(aName, hash);
    if (fSlots[slot] != 0) {
        aAdded = false;
        return NumberIn(fSlots[slot]);
    }
    aAdded = true;
    fSlots[slot] = SlotValue(hash, fEntries.size());
    fEntries.push_back({static_cast<uint32_t>(fText.size()), static_cast<uint32_t>(aName.size()), hash});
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
    const size_t number = static_cast<size_t>(fNames.Add(aName, added));
    if (added) {
        fGlyphs.push_back({aGlyph, nullptr});
    } else if (fGlyphs[number].Second == nullptr) {
        fGlyphs[number].Second = aGlyph;
    }
}

TGlyphContainer* TGlyphDictByName::First(std::u16string_view aName) const {
    const int32_t number = fNames.Find(aName);
    return number == TGlyphNameSet::kNotFound ? nullptr : fGlyphs[static_cast<size_t>(number)].First;
}

TGlyphContainer* TGlyphDictByName::Second(std::u16string_view aName) const {
    const int32_t number = fNames.Find(aName);
    return number == TGlyphNameSet::kNotFound ? nullptr : fGlyphs[static_cast<size_t>(number)].Second;
}

} // namespace qm
