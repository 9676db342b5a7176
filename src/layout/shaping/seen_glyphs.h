#pragma once
// TSeenGlyphs: the glyphs one pass over a segment meets, each once, with a number the pass gives it and
// what an earlier pass judged of the same glyph. The trace's passes over a segment's records (its glyph
// names, the glyph class checks) ask it at every record and do their own work once per glyph.
//
// An open-addressed table the thread keeps from pass to pass: each slot holds the number of the pass
// that met its glyph last, so that a pass starts with no glyph met without clearing the table, and a
// glyph's slot keeps what was judged of it until another glyph takes the slot. A thread has one pass at
// a time; the glyphs its last pass met can be asked for until the next one starts.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qm {

class TGlyphContainer;

class TSeenGlyphs {
public:
    struct TSlot {
        const TGlyphContainer* Glyph = nullptr;
        // The pass that met the glyph last.
        uint64_t Pass = 0;
        // What a pass judged of the glyph (Judged), under what it was judged from (Epoch, 0: nothing).
        uint32_t Epoch = 0;
        uint16_t Judged = 0;
        // The number the pass that met the glyph last gave it.
        uint16_t Number = 0;
    };

    // A pass over aRecords records (so at most as many glyphs).
    explicit TSeenGlyphs(size_t aRecords) : fPass(StartPass(aRecords)), fMetEnd(fPass.Met) {}
    ~TSeenGlyphs() { Table().MetCount = static_cast<size_t>(fMetEnd - fPass.Met); }
    TSeenGlyphs(const TSeenGlyphs&) = delete;
    TSeenGlyphs& operator=(const TSeenGlyphs&) = delete;

    // The pass's number, which no other pass of the process has.
    uint64_t Pass() const { return fPass.Number; }
    // The slots of the glyphs the thread's last pass met, in the order it met them, when that was pass
    // aPass (and it is over); else none.
    static std::span<TSlot* const> MetBy(uint64_t aPass) {
        const TTable& table = Table();
        return table.Pass == aPass ? std::span<TSlot* const>(table.Met.data(), table.MetCount)
                                   : std::span<TSlot* const>();
    }

    // The slot of aGlyph (not nil); aFirst tells whether this pass meets it for the first time, and the
    // slot then holds Number 0 and aPrevious the pass that met it before (0: none it knows of).
    [[gnu::always_inline]] TSlot& Meet(const TGlyphContainer* aGlyph, bool& aFirst,
                                       uint64_t* aPrevious = nullptr) {
        size_t slot =
            static_cast<size_t>((reinterpret_cast<uintptr_t>(aGlyph) * 0x9E3779B97F4A7C15ULL) >> fPass.Shift);
        for (;;) {
            TSlot& held = fPass.Slots[slot];
            if (held.Pass != fPass.Number) {
                if (held.Glyph != aGlyph) {
                    if (aPrevious != nullptr) {
                        *aPrevious = 0;
                    }
                    held = {aGlyph, fPass.Number, 0, 0, 0};
                } else {
                    if (aPrevious != nullptr) {
                        *aPrevious = held.Pass;
                    }
                    held.Pass = fPass.Number;
                    held.Number = 0;
                }
                // There is room for every glyph of the pass.
                *fMetEnd++ = &held;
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
    template <class F> uint16_t Number(const TGlyphContainer* aGlyph, F&& aNumber) {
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
        uint64_t Number;
        TSlot** Met;
    };
    struct TTable {
        std::vector<TSlot> Slots;
        uint64_t Pass = 0;
        // Room for as many glyphs as the table has slots; the first MetCount met by the last pass.
        std::vector<TSlot*> Met;
        size_t MetCount = 0;
    };
    static TTable& Table() {
        thread_local TTable tTable;
        return tTable;
    }
    static TPass StartPass(size_t aRecords) {
        static std::atomic<uint64_t> sPasses{0};
        TTable& table = Table();
        if (table.Slots.size() < 2 * aRecords || table.Slots.size() > kKeptSlots) [[unlikely]] {
            Prepare(table, aRecords);
        }
        table.Pass = sPasses.fetch_add(1, std::memory_order_relaxed) + 1;
        table.MetCount = 0;
        const size_t slots = table.Slots.size();
        return {table.Slots.data(), slots - 1, 64 - std::countr_zero(slots), table.Pass, table.Met.data()};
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
            aTable.Met.assign(slots, nullptr);
            aTable.Met.shrink_to_fit();
        }
    }

    const TPass fPass;
    TSlot** fMetEnd;
};

} // namespace qm
