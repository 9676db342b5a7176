#pragma once
// Content serials: a table that many look-ups read takes a new number from one process-wide counter
// whenever its content changes. A cache of its answers then tells by one comparison that they still
// hold, even when another table has come to live at the same address.

#include <atomic>
#include <cstdint>

namespace qm {

// A number no table of the process has had before (never 0).
inline uint64_t NextContentSerial() {
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace qm

namespace qm {

// The glyph data stamp: one process-wide count of the edits of what text shaping reads of the fonts'
// glyphs: the character map, the glyph list, a glyph's layer list, a layer's advance width and origin,
// and the ink box of its outline. A cache of a glyph's layer and metrics (or of the glyph a character
// maps to) holds while the stamp is what it was when the cache was filled. Every writer of that data
// calls GlyphDataChanged after (or as) it changes it.
namespace content_serial_detail {
inline std::atomic<uint64_t> glyphDataStamp{1};
} // namespace content_serial_detail

inline uint64_t GlyphDataStamp() {
    return content_serial_detail::glyphDataStamp.load(std::memory_order_relaxed);
}

inline void GlyphDataChanged() {
    content_serial_detail::glyphDataStamp.fetch_add(1, std::memory_order_relaxed);
}

} // namespace qm
