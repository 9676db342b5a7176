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

std::u16string TActionLayerPropertyChange::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    switch (fGlyphProperty) {
    case TGlyphProperty::gpLSB:
        return u"Set Left Side-bearing";
    case TGlyphProperty::gpRSB:
        return u"Set Right Side-bearing";
    case TGlyphProperty::gpAW:
        return u"Set Advance Width";
    case TGlyphProperty::gpTSB:
        return u"Set Top Side-bearing";
    case TGlyphProperty::gpBSB:
        return u"Set Bottom Side-bearing";
    case TGlyphProperty::gpAH:
        return u"Set Advance Height";
    default:
        return u"Set Layer Property";
    }
}

TActionTagChange::TActionTagChange(TFontContainer* aFontContainer, TActionType aActionType,
                                   TSelectionTarget aTarget)
    : TActionBase(aFontContainer, aActionType, aTarget),
      fTag(std::make_unique<TTagObject>(aFontContainer != nullptr ? aFontContainer->Tags() : nullptr)) {}

} // namespace qm
