#pragma once
// TSeenGlyphs: the glyphs one pass over a segment meets, each once, in the order it meets them, with
// what an earlier pass judged of the same glyph. The trace's passes over a segment's records (its glyph
// names, the glyph class checks) ask it at every record and do their own work once per glyph.
//
// An open-addressed table the thread keeps from pass to pass: each slot holds the number of the pass
// that met its glyph last, so that a pass starts with no glyph met without clearing the table, and a
// glyph's slot keeps what was judged of it until another glyph takes the slot. A thread has one pass at
// a time; the glyphs its last pass met can be asked for until the next one starts.

#include "rtl/address_hash.h"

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
        uint32_t Judged = 0;
    };
    // A glyph met, and the pass that met it before (0: none the table knows of).
    struct TMet {
        TSlot* Slot;
        uint64_t Previous;
    };

    // A pass over aRecords records (so at most as many glyphs).
    explicit TSeenGlyphs(size_t aRecords) : fPass(StartPass(aRecords)), fMetEnd(fPass.Met) {}
    ~TSeenGlyphs() { Table().MetCount = static_cast<size_t>(fMetEnd - fPass.Met); }
    TSeenGlyphs(const TSeenGlyphs&) = delete;
    TSeenGlyphs& operator=(const TSeenGlyphs&) = delete;

    // The pass's number, which no other pass of the process has.
    uint64_t Pass() const { return fPass.Number; }
    // The glyphs this pass met so far, in the order it met them.
    std::span<const TMet> Met() const { return {fPass.Met, fMetEnd}; }
    // The same for the thread's last pass when that was pass aPass and it is over; else none.
    static std::span<const TMet> MetBy(uint64_t aPass) {
        const TTable& table = Table();
        return table.Pass == aPass ? std::span<const TMet>(table.Met.data(), table.MetCount)
                                   : std::span<const TMet>();
    }

    // Meets aGlyph (nil too); true when this pass had not met it before.
    [[gnu::always_inline]] bool Meet(const TGlyphContainer* aGlyph) {
        size_t slot = AddressSlot(aGlyph, fPass.Shift);
        for (;;) {
            TSlot& held = fPass.Slots[slot];
            if (held.Pass != fPass.Number) {
                uint64_t previous = held.Pass;
                if (held.Glyph != aGlyph) {
                    held = {aGlyph, 0, 0, 0};
                    previous = 0;
                }
                held.Pass = fPass.Number;
                // There is room for every glyph of the pass.
                *fMetEnd++ = {&held, previous};
                return true;
            }
            if (held.Glyph == aGlyph) {
                return false;
            }
            slot = (slot + 1) & fPass.Mask;
        }
    }

private:
    // The table as one pass uses it. Kept by value, so that a loop over the records holds it in registers.
    struct TPass {
        TSlot* Slots;
        size_t Mask;
        int Shift;
        uint64_t Number;
        TMet* Met;
    };
    struct TTable {
        std::vector<TSlot> Slots;
        uint64_t Pass = 0;
        // Room for as many glyphs as the table has slots; the first MetCount met by the last pass.
        std::vector<TMet> Met;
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
            aTable.Met.assign(slots, TMet());
            aTable.Met.shrink_to_fit();
        }
    }

    const TPass fPass;
    TMet* fMetEnd;
};

} // namespace qm
