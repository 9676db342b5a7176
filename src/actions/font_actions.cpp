#include "actions/font_actions.h"

#include "fontdata/records/font_vocabulary.h"

namespace qm {

std::u16string TActionFontPropertyChangeBase::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    return u"Set " + UniversalFontPropertyName(fChangedFontData.FontProperty);
}

std::u16string TActionFontSetSingleNameBase::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    return u"Set " + UniversalFontPropertyName(fFontProperty);
}

std::u16string TActionFontMastersCalc::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    return u"Calculate " + MetricsGroupName(fCalcProperty);
}

std::u16string TActionFontAxesAdd::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    if (fIsGlobal) {
        return u"Add Global Axis";
    }
    if (fAxisTag.empty()) {
        return u"Add Custom Axis";
    }
    return u"Add Axis " + fAxisTag;
}

std::u16string TActionFontAxisOrder::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    return u"Axis " + GetOrderActionName(fOrderAction);
}

} // namespace qm
