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

// An edit stamp: one process-wide count of the edits of one kind of data. A cache of answers worked
// out from that data holds while the stamp is the one it was filled at. Edits move it on; readers on
// any thread only read it.
class TEditStamp {
public:
    uint64_t Now() const { return fCount.load(std::memory_order_acquire); }
    void MoveOn() { fCount.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<uint64_t> fCount{1};
};

// The glyph data stamp: the edits of what text shaping reads of the fonts' glyphs: the character map,
// the glyph list, a glyph's layer list, a layer's advance width and origin, and the ink box of its
// outline. A cache of a glyph's layer and metrics (or of the glyph a character maps to) holds while the
// stamp is what it was when the cache was filled. Every writer of that data calls GlyphDataChanged
// after (or as) it changes it.
inline TEditStamp gGlyphDataStamp;

inline uint64_t GlyphDataStamp() {
    return gGlyphDataStamp.Now();
}

inline void GlyphDataChanged() {
    gGlyphDataStamp.MoveOn();
}

} // namespace qm
