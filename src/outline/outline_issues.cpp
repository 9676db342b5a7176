#include "outline/outline_issues.h"

#include "geometry/coordinate_list.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/validation_settings.h"

namespace qm {

namespace {

TOutlineBase* IssuesLayerOutline(const TBaseGlyphLayer* aLayer) {
    return aLayer != nullptr && aLayer->fMain ? aLayer->fMain->fOutline.get() : nullptr;
}

} // namespace

TOutlineIssues::TOutlineIssues(TObjectEx* aOwner)
    : fOwner(aOwner), fIntersectingElements(std::make_unique<TElementSelection>()),
      fIntersectingContoursPoints(std::make_unique<TCoordinateList>()),
      fIntersectingComponents(std::make_unique<TElementSelection>()),
      fIntersectingComponentsPoints(std::make_unique<TCoordinateList>()),
      fDuplicateKnots(std::make_unique<TPointSelection>()),
      fOffCurveExtremePoints(std::make_unique<TCoordinateList>()),
      fRedundantPoints(std::make_unique<TPointSelection>()),
      fSuspiciousPoints(std::make_unique<TPointSelection>()),
      fOneAndTwoPointsContours(std::make_unique<TElementSelection>()),
      fContoursWrongDirection(std::make_unique<TElementSelection>()),
      fContoursOverlapping(std::make_unique<TElementSelection>()),
      fDuplicateGlyphs(std::make_unique<TElementSelection>()),
      fEmptyComposites(std::make_unique<TElementSelection>()),
      fScaledComponents(std::make_unique<TElementSelection>()),
      fDuplicateContours(std::make_unique<TElementSelection>()) {}

TOutlineIssues::~TOutlineIssues() = default;

void TOutlineIssues::Invalidate() {
    fFieldsCalculated = false;
    fIntersectingElements->Clear();
    fIntersectingContoursPoints->Clear();
    fIntersectingComponents->Clear();
    fIntersectingComponentsPoints->Clear();
    fDuplicateKnots->Clear();
    fOffCurveExtremePoints->Clear();
    fRedundantPoints->Clear();
    fSuspiciousPoints->Clear();
    fOneAndTwoPointsContours->Clear();
    fContoursWrongDirection->Clear();
    fContoursOverlapping->Clear();
    fDuplicateGlyphs->Clear();
    fEmptyComposites->Clear();
    fScaledComponents->Clear();
    fDuplicateContours->Clear();
}

void TOutlineIssues::CalculateIfNeeded() {
    if (!fFieldsCalculated) {
        Calculate();
    }
}

void TOutlineIssues::Calculate() {
    // Marked first: a check that raises leaves what was found so far until the next Invalidate.
    fFieldsCalculated = true;
    auto* layer = CheckedCast<TBaseGlyphLayer>(fOwner);
    TOutlineBase* outline = IssuesLayerOutline(layer);
    if (outline == nullptr) {
        return;
    }
    const TValidationSettings settings = ValidationSettings();

    outline->CheckIntersectingElements(*fIntersectingElements, *fIntersectingComponents,
                                       *fIntersectingContoursPoints, *fIntersectingComponentsPoints);
    fIntersectingContoursPoints->SortHorizontal();
    fIntersectingComponentsPoints->SortHorizontal();

    outline->CheckDuplicateKnots(*fDuplicateKnots);
    fDuplicateKnots->SortByIndex();

    outline->NeedsAddOnCurveExtremes(*fOffCurveExtremePoints, settings.LocalExtremeCoordinatesDetection);
    fOffCurveExtremePoints->SortHorizontal();

    outline->CheckRedundantPoints(
        *fRedundantPoints, *fSuspiciousPoints, settings.DiagonalRedundantOnCurvePointsDetection,
        settings.DiagonalRedundantOffCurvePointsDetection, settings.MaximumRedundantOnCurvePointsDistance,
        settings.MaximumRedundantOffCurvePointsDistance);
    fRedundantPoints->SortByIndex();

    outline->NeedsRemoveContoursWithOneAndTwoPoints(*fOneAndTwoPointsContours);
    fOneAndTwoPointsContours->SortByIndex();

    outline->CheckContourDirection(*fContoursWrongDirection, *fContoursOverlapping);
    fContoursWrongDirection->SortByIndex();

    outline->CheckDuplicateCompositeGlyphs(*fDuplicateGlyphs);
    fDuplicateGlyphs->SortByIndex();

    outline->CheckEmptyComposites(*fEmptyComposites);
    fEmptyComposites->SortByIndex();

    outline->CheckScaledComponents(fScaledComponents.get());
    fScaledComponents->SortByIndex();

    outline->CheckDuplicateContours(*fDuplicateContours);
    fDuplicateContours->SortByIndex();
}

#define QM_OUTLINE_ISSUES_LIST(Type, Name)                                                                   \
    Type& TOutlineIssues::Name() {                                                                           \
        CalculateIfNeeded();                                                                                 \
        return *f##Name;                                                                                     \
    }

QM_OUTLINE_ISSUES_LIST(TElementSelection, IntersectingElements)
QM_OUTLINE_ISSUES_LIST(TCoordinateList, IntersectingContoursPoints)
QM_OUTLINE_ISSUES_LIST(TElementSelection, IntersectingComponents)
QM_OUTLINE_ISSUES_LIST(TCoordinateList, IntersectingComponentsPoints)
QM_OUTLINE_ISSUES_LIST(TPointSelection, DuplicateKnots)
QM_OUTLINE_ISSUES_LIST(TCoordinateList, OffCurveExtremePoints)
QM_OUTLINE_ISSUES_LIST(TPointSelection, RedundantPoints)
QM_OUTLINE_ISSUES_LIST(TPointSelection, SuspiciousPoints)
QM_OUTLINE_ISSUES_LIST(TElementSelection, OneAndTwoPointsContours)
QM_OUTLINE_ISSUES_LIST(TElementSelection, ContoursWrongDirection)
QM_OUTLINE_ISSUES_LIST(TElementSelection, ContoursOverlapping)
QM_OUTLINE_ISSUES_LIST(TElementSelection, DuplicateGlyphs)
QM_OUTLINE_ISSUES_LIST(TElementSelection, EmptyComposites)
QM_OUTLINE_ISSUES_LIST(TElementSelection, ScaledComponents)
QM_OUTLINE_ISSUES_LIST(TElementSelection, DuplicateContours)

#undef QM_OUTLINE_ISSUES_LIST

} // namespace qm
