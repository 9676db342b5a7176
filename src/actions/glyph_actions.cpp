/*
 * Names the glyph property change, where a stored fName takes precedence, and builds the tag
 * change's own tag object.
 */
#include "actions/glyph_actions.h"

#include "fontcontainer/font_container.h"

namespace qm {

std::u16string TActionGlyphPropertyChange::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    switch (fGlyphProperty) {
    case TGlyphProperty::gpNote:
        return u"Set Glyph Note";
    case TGlyphProperty::gpName:
        return u"Set Glyph Name";
    default:
        return u"Set Glyph Property";
    }
}

// The tag object is built on the font's tags; without a font it is constructed with null rather
// than reading through the pointer.
TActionTagChange::TActionTagChange(TFontContainer* aFontContainer, TActionType aActionType,
                                   TSelectionTarget aTarget)
    : TActionBase(aFontContainer, aActionType, aTarget),
      fTag(std::make_unique<TTagObject>(aFontContainer != nullptr ? aFontContainer->Tags() : nullptr)) {}

} // namespace qm
