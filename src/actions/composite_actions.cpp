/*
 * Builds the display name of the complete-composites action: an fName that is set wins, otherwise
 * the text follows fAction.
 */
#include "actions/composite_actions.h"

namespace qm {

std::u16string TActionFontCompleteComposites::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    switch (fAction) {
    case TCompleteCompositesAction::ccAuto:
        return u"Complete Composites - Auto";
    case TCompleteCompositesAction::ccAnchorBased:
        return u"Complete Composites - Anchor Based";
    case TCompleteCompositesAction::ccAnchorBasedReposition:
        return u"Complete Composites - Anchor Based Reposition";
    case TCompleteCompositesAction::ccCompositeData:
        return u"Complete Composites - Composite Data";
    }
    // Reached only when fAction holds none of the four values handled above.
    return u"Complete Composites";
}

} // namespace qm
