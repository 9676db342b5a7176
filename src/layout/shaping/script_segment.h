#pragma once
// TScriptSegment: the glyph run of one script, the positionings of that segment in order. It owns them.

#include "fontdata/script_tags.h"
#include "layout/shaping/glyph_positioning.h"
#include "rtl/lists.h"

namespace qm {

class TScriptSegment : public TObjectList<TGlyphPositioning> {
public:
    TScriptSegment() = default;
    explicit TScriptSegment(TOpenTypeScriptTag script) : Script(script) {}

    // Creates a positioning of the glyph at the end of the segment and returns it.
    TGlyphPositioning* AddGlyph(TGlyphContainer* glyph, TSmartChar* smartChar = nullptr);

    // The segment's script.
    TOpenTypeScriptTag Script;
};

} // namespace qm
