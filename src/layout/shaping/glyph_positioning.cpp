#include "layout/shaping/glyph_positioning.h"

namespace qm {

TGlyphPositioning::TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph,
                                     TSmartChar* smartChar)
    : fSmartChar(smartChar), fScriptSegment(scriptSegment), fGlyph(glyph) {}

TGlyphPositioning::~TGlyphPositioning() = default;

} // namespace qm
