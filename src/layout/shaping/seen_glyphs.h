#pragma once
// TSeenGlyphs: the glyphs one pass over a segment meets, each once, with a number the pass gives it and
// what an earlier pass judged of the same glyph. The trace's passes over a segment's records (its glyph
// names, the glyph class checks) ask it at every record and do their own work once per glyph.
//
// An open-addressed table the thread keeps from pass to pass: each slot holds the number of the pass
// that met its glyph last, so that a pass starts with no glyph met without clearing the table, and a
// glyph's slot keeps what was judged of it until another glyph takes the slot. A thread has one pass at
// a time.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

class TGlyphContainer;

class TSeenGlyphs {
public:
    struct TSlot {
        const TGlyphContainer* Glyph = nullptr;
        // The pass that met the glyph last, and the number it gave it.
        uint32_t Pass = 0;
        uint32_t Number = 0;
        // What a pass judged of the glyph (Judged), under what it was judged from (Epoch, 0: nothing).
        uint32_t Epoch = 0;
        uint32_t Judged = 0;
    };

    // A pass over aRecords records (so at most as many glyphs).
    explicit TSeenGlyphs(size_t aRecords) : fPass(StartPass(aRecords)) {}
    TSeenGlyphs(const TSeenGlyphs&) = delete;
    TSeenGlyphs& operator=(const TSeenGlyphs&) = delete;

    // The slot of aGlyph (not nil); aFirst tells whether this pass meets it for the first time, and the
    // slot then holds Number 0.
    TSlot& Meet(const TGlyphContainer* aGlyph, bool& aFirst) {
        size_t slot =
            static_cast<size_t>((reinterpret_cast<uintptr_t>(aGlyph) * 0x9E3779B97F4A7C15ULL) >> fPass.Shift);
        for (;;) {
            TSlot& held = fPass.Slots[slot];
            if (held.Pass != fPass.Number) {
                if (held.Glyph != aGlyph) {
                    held = {aGlyph, fPass.Number, 0, 0, 0};
                } else {
                    held.Pass = fPass.Number;
                    held.Number = 0;
                }
                aFirst = true;
                return held;
            }
            if (held.Glyph == aGlyph) {
                aFirst = false;
                return held;
            }
            slot = (slot + 1) & fPass.Mask;
        }
    }
    // True when aGlyph (not nil) was not met before in this pass.
    bool Add(const TGlyphContainer* aGlyph) {
        bool first;
        Meet(aGlyph, first);
        return first;
    }
    // The number aGlyph (not nil) was given in this pass; at its first meeting aNumber() gives it.
    template <class F> uint32_t Number(const TGlyphContainer* aGlyph, F&& aNumber) {
        bool first;
        TSlot& slot = Meet(aGlyph, first);
        if (first) {
            slot.Number = aNumber();
        }
        return slot.Number;
    }

private:
    // The table as one pass uses it. Kept by value, so that a loop over the records holds it in registers.
    struct TPass {
        TSlot* Slots;
        size_t Mask;
        int Shift;
        uint32_t Number;
    };
    struct TTable {
        std::vector<TSlot> Slots;
        uint32_t Pass = 0;
    };
    static TTable& Table() {
        thread_local TTable tTable;
        return tTable;
    }
    static TPass StartPass(size_t aRecords) {
        TTable& table = Table();
        if (table.Slots.size() < 2 * aRecords || table.Slots.size() > kKeptSlots || ++table.Pass == 0)
            [[unlikely]] {
            Prepare(table, aRecords);
        }
        const size_t slots = table.Slots.size();
        return {table.Slots.data(), slots - 1, 64 - std::countr_zero(slots), table.Pass};
    }
    // At most half full, so that a probe seldom looks past its first slot. The table only grows, so that
    // the glyphs keep their slots from pass to pass; one grown for a very long segment is not kept for
    // the thread's life.
    static constexpr size_t kKeptSlots = 16 * 1024;
    [[gnu::noinline]] static void Prepare(TTable& aTable, size_t aRecords) {
        size_t slots = std::max<size_t>(aTable.Slots.size(), 64);
        if (slots > kKeptSlots && 2 * aRecords <= kKeptSlots) {
            slots = kKeptSlots;
        }
        while (slots < 2 * aRecords) {
            slots *= 2;
        }
        if (aTable.Slots.size() != slots) {
            aTable.Slots.assign(slots, TSlot());
            aTable.Slots.shrink_to_fit();
        }
        // A new pass number: here as well when the table was small, or the numbers went round, and then
        // no slot may look met by the new pass.
        if (aTable.Pass == 0 || ++aTable.Pass == 0) {
            for (TSlot& slot : aTable.Slots) {
                slot.Pass = 0;
            }
            aTable.Pass = 1;
        }
    }

    const TPass fPass;
};

} // namespace qm
