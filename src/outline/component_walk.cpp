/*
 * Guards the descent through nested components with a per-thread stack of the glyphs entered. The
 * constructor pushes the glyph or reports why it was refused, and the destructor pops only what
 * was pushed, so the guard must live as long as the descent it covers.
 */
#include "outline/component_walk.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/warning_collector.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// The glyphs the calling thread's walk has entered, outermost first.
std::vector<const TGlyphContainer*>& ComponentWalkPath() {
    thread_local std::vector<const TGlyphContainer*> path;
    return path;
}

std::u16string WalkGlyphName(const TGlyphContainer* aGlyph) {
    return aGlyph != nullptr ? aGlyph->fName : std::u16string(u"(none)");
}

} // namespace

TComponentWalk::TComponentWalk(const TGlyphContainer* aGlyph) : fGlyph(aGlyph) {
    auto& path = ComponentWalkPath();
    // The cycle test comes first, so a glyph already on a full path is reported as a
    // self-reference, not as nesting too deep.
    if (std::find(path.begin(), path.end(), aGlyph) != path.end()) {
        TWarningCollector::AddFmt(
            u"Component of glyph \"%s\" skipped: the glyph refers to itself through its components",
            {WalkGlyphName(aGlyph)});
        return;
    }
    // With 16 glyphs on the path, the seventeenth is refused.
    if (static_cast<int32_t>(path.size()) >= kMaxComponentDepth) {
        TWarningCollector::AddFmt(
            u"Component of glyph \"%s\" skipped: components are nested more than %d deep",
            {WalkGlyphName(aGlyph), kMaxComponentDepth});
        return;
    }
    path.push_back(aGlyph);
    fEntered = true;
}

TComponentWalk::~TComponentWalk() {
    if (fEntered) {
        auto& path = ComponentWalkPath();
        // Guards nest, so this glyph is the last one entered.
        path.pop_back();
    }
}

int32_t TComponentWalk::Depth() {
    return static_cast<int32_t>(ComponentWalkPath().size());
}

bool TComponentWalk::OnPath(const TGlyphContainer* aGlyph) {
    const auto& path = ComponentWalkPath();
    return std::find(path.begin(), path.end(), aGlyph) != path.end();
}

} // namespace qm
