#include "layout/shaping/glyph_positioning.h"

#include "fontdata/smart_text.h"

namespace qm {

TGlyphPositioning::TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph,
                                     TSmartChar* smartChar)
    : fSmartChar(smartChar), fScriptSegment(scriptSegment), fGlyph(glyph) {
    // The smart-text item learns which positioning it became.
    if (fSmartChar != nullptr) {
        fSmartChar->fDestination = this;
    }
}

TGlyphPositioning::~TGlyphPositioning() = default;

} // namespace qm
