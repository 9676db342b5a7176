#include "layout/shaping/script_segment.h"

#include <memory>

namespace qm {

TGlyphPositioning* TScriptSegment::AddGlyph(TGlyphContainer* glyph, TSmartChar* smartChar) {
    auto positioning = std::make_unique<TGlyphPositioning>(this, glyph, smartChar);
    TGlyphPositioning* result = positioning.get();
    Add(std::move(positioning));
    return result;
}

} // namespace qm
