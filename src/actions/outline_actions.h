#pragma once
// The outline action classes the font manager's outline operations create, with the parameters the
// caller sets before the runner prepares and performs them. The font manager creates each through the
// action registry for its type, so an undo record names the type alone and the class comes back from it.
//
// Classes whose name depends on their parameters give it here; a name set with SetName always wins.

#include "actions/action_base.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "fontdata/records/font_data_types.h"
#include "geometry/contour_point_moves.h"

#include <string>

namespace qm {

class TOutlineElements;

class TActionOutlineTransformElements : public TActionBase {
public:
    using TActionBase::TActionBase;
    TCM fMatrix;
};

class TActionOutlineTransformPoints : public TActionBase {
public:
    using TActionBase::TActionBase;
    TCM fMatrix;
};

class TActionOutlineMovePoints : public TActionBase {
public:
    using TActionBase::TActionBase;
    // "Move Points"; "Smooth and Align Curves" for exactly {paForceAlign}, "Smooth Curves" for exactly
    // {paSetForceG1}; "On-Curve Points" / "Off-Curve Points" for a change of curve kind that sets no
    // position.
    std::u16string GetName() const override;
    TPointActions fActions;
    TCoordinatePoint fOffset;
};

class TActionOutlineContourSplitSegment : public TActionBase {
public:
    using TActionBase::TActionBase;
    TCoordinatePoint fPos;
    double fMargin = 0;
};

class TActionOutlineContourMoveSegment : public TActionBase {
public:
    using TActionBase::TActionBase;
    TCoordinatePoint fPosStart;
    TCoordinatePoint fPosEnd;
    double fMargin = 0;
};

class TActionOutlineContourKnifeOperation : public TActionBase {
public:
    using TActionBase::TActionBase;
    TCoordinatePoint fPosStart;
    TCoordinatePoint fPosEnd;
    // The knife cuts along its line exactly.
    double fMargin = 0;
};

class TActionOutlineContoursOperation : public TActionBase {
public:
    using TActionBase::TActionBase;
    TMSIOperation fOperation = TMSIOperation::opUnion;
};

class TActionOutlineDeletePoints : public TActionBase {
public:
    using TActionBase::TActionBase;
    bool fSmart = false;
};

class TActionOutlineAddElementsBase : public TActionBase {
public:
    using TActionBase::TActionBase;
    TPreferredBezierCurve fPreferredOutlineFormat = TPreferredBezierCurve::pbcAsIsQuadratic;
    bool fFixContourDirection = false;
};

class TActionOutlineAddElements : public TActionOutlineAddElementsBase {
public:
    using TActionOutlineAddElementsBase::TActionOutlineAddElementsBase;
    // Copied into every target layer; the caller keeps them alive for the run.
    const TOutlineElements* fOutlineElements = nullptr;
    // Maps the elements from the clipboard's vector space into font units first.
    bool fPerformExchangeTransform = false;
};

class TActionOutlineDuplicateElements : public TActionBase {
public:
    using TActionBase::TActionBase;
    TCoordinatePoint fOffset;
};

class TActionOutlineAddComponents : public TActionBase {
public:
    using TActionBase::TActionBase;
    // The member glyphs to add; the caller keeps the list alive for the run.
    TSelectedGlyphList* fGlyphList = nullptr;
};

class TActionOutlineElementsOrder : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TOrderAction fOrderAction = TOrderAction::oaBringToFront;
};

class TActionOutlineElementsAlign : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TAlignAction fAlignAction = TAlignAction::aaAlignLeft;
};

class TActionOutlinePointsAlign : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TAlignAction fAlignAction = TAlignAction::aaAlignLeft;
};

class TActionOutlineElementsDistribute : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TDistributeAction fDistributeAction = TDistributeAction::daHorizontally;
};

class TActionOutlinePointsDistribute : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TDistributeAction fDistributeAction = TDistributeAction::daHorizontally;
};

class TActionOutlineConvertCurves : public TActionBase {
public:
    using TActionBase::TActionBase;
    // "Curves to Quadratic", "Curves to Cubic".
    std::u16string GetName() const override;
    TBezierCurve fConvertTo = TBezierCurve::bcQuadraticTTF;
};

} // namespace qm
