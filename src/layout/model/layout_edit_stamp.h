#pragma once
// The layout model's edit stamp: one process-wide number that every edit shaping's kept answers depend
// on moves on (a layout list gaining, losing or reordering items, a class's members changing, an item
// pointed at another class). An answer worked out from the model holds while the stamp is the one it was
// worked out at, so shaping line after line asks the model again only after an edit.
//
// Edits are never made while the model is being shaped; shaping threads only read the stamp.

#include <atomic>
#include <cstdint>

namespace qm {

namespace layout_detail {
inline std::atomic<uint64_t> gLayoutEditStamp{1};
} // namespace layout_detail

inline uint64_t LayoutEditStamp() {
    return layout_detail::gLayoutEditStamp.load(std::memory_order_acquire);
}

inline void NoteLayoutEdit() {
    layout_detail::gLayoutEditStamp.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace qm
