/*
 * Fills and caches the fifteen issue lists of a layer's outline, lazily and all at once. Whichever
 * accessor is read first runs the calculation, which takes the outline from the owner layer, runs
 * its checks one after another and sorts most of the results; later reads return the stored lists
 * until Invalidate clears the flag. The flag and the list storage are shared by all the accessors.
 */
#include "outline/outline_issues.h"

#include "geometry/coordinate_list.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/validation_settings.h"

namespace qm {

namespace {

// Null for a null layer, for a layer without fMain, or when fMain holds no outline; the caller
// then reports no issues.
TOutlineBase* IssuesLayerOutline(const TBaseGlyphLayer* aLayer) {
    return aLayer != nullptr && aLayer->fMain ? aLayer->fMain->fOutline.get() : nullptr;
}

} // namespace

// Each member needs a matching Clear in Invalidate, a check in Calculate that fills it, and an
// accessor of the same name below.
struct TOutlineIssues::TLists {
    TElementSelection IntersectingElements;
    TCoordinateList IntersectingContoursPoints;
    TElementSelection IntersectingComponents;
    TCoordinateList IntersectingComponentsPoints;
    TPointSelection DuplicateKnots;
    TCoordinateList OffCurveExtremePoints;
    TPointSelection RedundantPoints;
    TPointSelection SuspiciousPoints;
    TElementSelection OneAndTwoPointsContours;
    TElementSelection ContoursWrongDirection;
    TElementSelection ContoursOverlapping;
    TElementSelection DuplicateGlyphs;
    TElementSelection EmptyComposites;
    TElementSelection ScaledComponents;
    TElementSelection DuplicateContours;
};

// Keeps only a non-owning pointer; its type is not tested until Calculate casts it.
TOutlineIssues::TOutlineIssues(TObjectEx* aOwner) : fOwner(aOwner) {}

// Defined here because unique_ptr can only destroy TLists where that type is complete.
TOutlineIssues::~TOutlineIssues() = default;

// Empties the lists but keeps their storage, so references handed out earlier stay valid and
// simply see empty lists. Calculate does no clearing of its own: without this, a layer that lost
// its outline would go on showing the old findings.
void TOutlineIssues::Invalidate() {
    fFieldsCalculated = false;
    if (!fLists) {
        return;
    }
    fLists->IntersectingElements.Clear();
    fLists->IntersectingContoursPoints.Clear();
    fLists->IntersectingComponents.Clear();
    fLists->IntersectingComponentsPoints.Clear();
    fLists->DuplicateKnots.Clear();
    fLists->OffCurveExtremePoints.Clear();
    fLists->RedundantPoints.Clear();
    fLists->SuspiciousPoints.Clear();
    fLists->OneAndTwoPointsContours.Clear();
    fLists->ContoursWrongDirection.Clear();
    fLists->ContoursOverlapping.Clear();
    fLists->DuplicateGlyphs.Clear();
    fLists->EmptyComposites.Clear();
    fLists->ScaledComponents.Clear();
    fLists->DuplicateContours.Clear();
}

void TOutlineIssues::CalculateIfNeeded() {
    if (!fFieldsCalculated) {
        Calculate();
    }
}

void TOutlineIssues::Calculate() {
    // Marked first: a check that raises leaves what was found so far until the next Invalidate.
    fFieldsCalculated = true;
    // Must precede the cast and the early return below, since the accessors dereference fLists
    // even when there is no outline to check.
    if (!fLists) {
        fLists = std::make_unique<TLists>();
    }
    auto* layer = CheckedCast<TBaseGlyphLayer>(fOwner);
    TOutlineBase* outline = IssuesLayerOutline(layer);
    if (outline == nullptr) {
        return;
    }
    // One copy serves both checks that use it. A later change of the settings reaches the lists
    // only after an Invalidate.
    const TValidationSettings settings = ValidationSettings();

    // The two element lists come first, then the two point lists; each pair shares a type, so
    // swapped arguments would still compile.
    outline->CheckIntersectingElements(fLists->IntersectingElements, fLists->IntersectingComponents,
                                       fLists->IntersectingContoursPoints,
                                       fLists->IntersectingComponentsPoints);
    fLists->IntersectingContoursPoints.SortHorizontal();
    fLists->IntersectingComponentsPoints.SortHorizontal();

    // If this check raised, the intersection lists above would stay filled, while those of the
    // later checks would read as empty until the next Invalidate.
    outline->CheckDuplicateKnots(fLists->DuplicateKnots);
    fLists->DuplicateKnots.SortByIndex();

    outline->NeedsAddOnCurveExtremes(fLists->OffCurveExtremePoints,
                                     settings.LocalExtremeCoordinatesDetection);
    fLists->OffCurveExtremePoints.SortHorizontal();

    outline->CheckRedundantPoints(
        fLists->RedundantPoints, fLists->SuspiciousPoints, settings.DiagonalRedundantOnCurvePointsDetection,
        settings.DiagonalRedundantOffCurvePointsDetection, settings.MaximumRedundantOnCurvePointsDistance,
        settings.MaximumRedundantOffCurvePointsDistance);
    fLists->RedundantPoints.SortByIndex();

    outline->NeedsRemoveContoursWithOneAndTwoPoints(fLists->OneAndTwoPointsContours);
    fLists->OneAndTwoPointsContours.SortByIndex();

    outline->CheckContourDirection(fLists->ContoursWrongDirection, fLists->ContoursOverlapping);
    fLists->ContoursWrongDirection.SortByIndex();

    outline->CheckDuplicateCompositeGlyphs(fLists->DuplicateGlyphs);
    fLists->DuplicateGlyphs.SortByIndex();

    outline->CheckEmptyComposites(fLists->EmptyComposites);
    fLists->EmptyComposites.SortByIndex();

    outline->CheckScaledComponents(&fLists->ScaledComponents);
    fLists->ScaledComponents.SortByIndex();

    outline->CheckDuplicateContours(fLists->DuplicateContours);
    fLists->DuplicateContours.SortByIndex();
}

// Name is both the accessor and the TLists member, so the two must be spelled alike. The reference
// is mutable: a caller's edits persist in the cache until Invalidate.
#define QM_OUTLINE_ISSUES_LIST(Type, Name)                                                                   \
    Type& TOutlineIssues::Name() {                                                                           \
        CalculateIfNeeded();                                                                                 \
        return fLists->Name;                                                                                 \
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
