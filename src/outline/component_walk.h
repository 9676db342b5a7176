#pragma once
// The guard of every walk that descends from an outline into the glyphs its components refer to
// (decomposition, flattening, the composite counts, HasOutlines, UsesGlyph, the decomposed caches and
// drawing). A font read before its composites were checked may hold a cycle (a -> b -> a), and a long
// chain of components would exhaust the stack. So each thread keeps the glyphs of the walk it is in;
// a walk does not enter a glyph that is already on its path, nor go more than kMaxComponentDepth
// members deep. A member refused so is skipped by the walk, and the refusal is reported once per
// refusal to the warning collector.
//
// Usage, around the descent into one member's glyph:
//     TComponentWalk walk(memberGlyph);
//     if (!walk.Entered()) { continue; } // skip this member
//     ... descend ...

#include <cstdint>

namespace qm {

class TGlyphContainer;

class TComponentWalk {
public:
    static constexpr int32_t kMaxComponentDepth = 16;

    explicit TComponentWalk(const TGlyphContainer* aGlyph);
    ~TComponentWalk();
    TComponentWalk(const TComponentWalk&) = delete;
    TComponentWalk& operator=(const TComponentWalk&) = delete;

    // False when the glyph was refused: it is on the current path already, or the path is full.
    bool Entered() const { return fEntered; }

    // How many glyphs the calling thread's current walk has entered.
    static int32_t Depth();
    // The glyph is on the calling thread's current path.
    static bool OnPath(const TGlyphContainer* aGlyph);

private:
    const TGlyphContainer* fGlyph;
    bool fEntered = false;
};

} // namespace qm
