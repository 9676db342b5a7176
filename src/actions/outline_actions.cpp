#include "actions/outline_actions.h"

#include "fontdata/records/font_vocabulary.h"

namespace qm {

std::u16string TActionOutlineMovePoints::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    if (fActions == TPointActions{TPointAction::paForceAlign}) {
        return u"Smooth and Align Curves";
    }
    if (fActions == TPointActions{TPointAction::paSetForceG1}) {
        return u"Smooth Curves";
    }
    const bool setsPosition =
        fActions.Contains(TPointAction::paSetPosX) || fActions.Contains(TPointAction::paSetPosY);
    if (!setsPosition && fActions.Contains(TPointAction::paSetOnCurve)) {
        return u"On-Curve Points";
    }
    if (!setsPosition && fActions.Contains(TPointAction::paSetOffCurve)) {
        return u"Off-Curve Points";
    }
    return u"Move Points";
}

std::u16string TActionOutlineElementsOrder::GetName() const {
    return fName.empty() ? GetOrderActionName(fOrderAction) : fName;
}

std::u16string TActionOutlineElementsAlign::GetName() const {
    return fName.empty() ? GetAlignActionName(fAlignAction) : fName;
}

std::u16string TActionOutlinePointsAlign::GetName() const {
    return fName.empty() ? GetAlignActionName(fAlignAction) : fName;
}

std::u16string TActionOutlineElementsDistribute::GetName() const {
    return fName.empty() ? GetDistributeActionName(fDistributeAction) : fName;
}

std::u16string TActionOutlinePointsDistribute::GetName() const {
    return fName.empty() ? GetDistributeActionName(fDistributeAction) : fName;
}

std::u16string TActionOutlineConvertCurves::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    switch (fConvertTo) {
    case TBezierCurve::bcQuadraticTTF:
        return u"Curves to Quadratic";
    case TBezierCurve::bcCubicCFF:
        return u"Curves to Cubic";
    }
    return u"Curves";
}

} // namespace qm
