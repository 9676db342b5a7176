// The checks and repairs of an element list: the questions the validation of a glyph drawing asks
// (directions, duplicate knots, intersections, redundant points, duplicates, empty or scaled
// components, tiny or open contours, values out of range) and the repairs that answer them.
//
// A Check reports into the selections and coordinate lists it is given and returns whether it found
// anything; a repair returns whether it changed anything. None raises for what it finds: the Remove
// forms delete only indexes their Check has just reported.

#include "outline/outline_element_list.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/garbage_collector.h"
#include "geometry/contour_cleanup.h"
#include "geometry/contour_direction.h"
#include "geometry/contour_editing.h"
#include "geometry/contour_hits.h"
#include "geometry/contour_pairs.h"
#include "geometry/coordinate_list.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/layer_selection.h"
#include "outline/outline_elements.h"

#include <memory>
#include <string>

namespace qm {

namespace {

// Filters the contours whose direction is judged: an open contour, or one of two points or fewer,
// encloses no area that a direction could describe.
bool IsClosedContourOfMoreThanTwoPoints(const TContour& aContour) {
    return aContour.Closed() && aContour.Count() > 2;
}

// Wrong when the stored direction disagrees with the nesting: at an even depth a contour runs
// counter-clockwise, at an odd depth clockwise. A cubic contour counts one level deeper, so that its
// outer contours run counter-clockwise and a quadratic outline's clockwise. An unknown direction is
// never wrong.
bool ContourDirectionWrongForDepth(TContourDirection aDirection, int32_t aDepth) {
    // Clockwise is wrong at an odd depth and counter-clockwise at an even one. A quadratic outer
    // contour at depth 0 therefore passes when clockwise, and a hole in it at depth 1 passes when
    // counter-clockwise.
    const bool odd = (aDepth % 2) != 0;
    switch (aDirection) {
    case TContourDirection::cdClockwise:
        return odd;
    case TContourDirection::cdCounterClockwise:
        return !odd;
    default:
        return false;
    }
}

// The name used in a matched-point warning: the glyph's name, or a placeholder for a list that belongs
// to no glyph.
std::u16string MatchedPointGlyphName(const TOutlineElements& aElements) {
    const TGlyphContainer* glyph = aElements.GetGlyph();
    return glyph != nullptr ? glyph->fName : std::u16string(u"(no glyph)");
}

// The point at running number aPointIndex of aElements (TrueType numbering); nil when there is none,
// also for a negative number.
const TTrueTypePoint* MatchedPointOrNil(const TOutlineElements& aElements, int32_t aPointIndex) {
    // The negative case is settled here, so GetNode is asked for numbers from 0 upward.
    if (aPointIndex < 0) {
        return nullptr;
    }
    TTrueTypePoint* node = nullptr;
    return aElements.GetNode(aPointIndex, node) ? node : nullptr;
}

// Adds up the points of paths and skips other elements. The warnings in FixAllNotAreXYValues call
// it on lists filled by CopyDecomposed, to show how many points were available to match.
int32_t RunningPointCount(const TOutlineElements& aElements) {
    int32_t count = 0;
    for (int32_t i = 0; i < aElements.Count(); ++i) {
        if (const TOutlinePath* path = aElements.Elements(i)->AsPath()) {
            count += path->Contour().Count();
        }
    }
    return count;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Checks

bool TOutlineElements::CheckContourDirection(TElementSelection& aContoursWrongDirection,
                                             TElementSelection& aContoursOverlapping) {
    // Runs before the loop below reads ContourDirectionTmp, so that the depth test judges
    // refreshed directions.
    UpdateContourDirections();
    TContourPairs contourPairs;
    CalcContourPairs(contourPairs, aContoursOverlapping);
    for (int32_t i = 0; i < Count(); ++i) {
        TOutlinePath* path = Items(i)->AsPath();
        if (path == nullptr || !IsClosedContourOfMoreThanTwoPoints(path->Contour())) {
            continue;
        }
        const TContour& contour = path->Contour();
        // Counts the pairs in which this contour stands first. CalcContourPairs puts the inner
        // contour first, so the sure count is the number of contours around this one.
        const TContourPairCount counts = contourPairs.CountAsContour1(&contour);
        // Nested and crossing at once: the nesting depth says nothing certain.
        if (counts.CountSure != 0 && counts.CountMaybe != 0) {
            continue;
        }
        // A cubic contour lying inside two others gets depth 2 + 1 = 3, which is odd, so it is
        // reported when it runs clockwise. A quadratic one in the same place has depth 2 and is
        // reported when it runs counter-clockwise.
        const int32_t depth = counts.CountSure + (contour.BezierCurve() == TBezierCurve::bcCubicCFF ? 1 : 0);
        if (ContourDirectionWrongForDepth(contour.ContourDirectionTmp(), depth)) {
            aContoursWrongDirection.AddSelection(i);
        }
    }
    // Neither selection is cleared by this method, so the caller should pass empty ones: entries
    // already present in aContoursWrongDirection would also make the result true.
    return aContoursWrongDirection.Count() > 0;
}

// Visits each pair of paths once, with j above i, and records either a crossing or a nesting for
// it. Contours that lie apart leave no pair, so their depth does not grow.
void TOutlineElements::CalcContourPairs(TContourPairs& aContourPairs,
                                        TElementSelection& aContoursOverlapping) {
    TCoordinateList touchingPoints;
    for (int32_t i = 0; i < Count(); ++i) {
        TOutlinePath* pathI = Items(i)->AsPath();
        if (pathI == nullptr) {
            continue;
        }
        TContour& contourI = pathI->Contour();
        for (int32_t j = i + 1; j < Count(); ++j) {
            TOutlinePath* pathJ = Items(j)->AsPath();
            if (pathJ == nullptr) {
                continue;
            }
            TContour& contourJ = pathJ->Contour();
            // The list must hold the touching points of the current pair alone; points left over
            // from an earlier pair would be wrongly passed over in the nesting test below.
            touchingPoints.Clear();
            if (OverlapsWithContourInternaly(contourI, contourJ, false, nullptr, &touchingPoints)) {
                aContoursOverlapping.AddSelection(i);
                aContoursOverlapping.AddSelection(j);
                // A crossing is symmetric, so it is entered in both orders and each contour gets
                // an uncertain count. The nesting test is then skipped, since one point cannot
                // settle the nesting of contours that cross.
                aContourPairs.AddPair(&contourJ, &contourI, TContourMatch::cmThroughMaybe);
                aContourPairs.AddPair(&contourI, &contourJ, TContourMatch::cmThroughMaybe);
                continue;
            }
            TCoordinatePoint point;
            // A point on the other contour's outline cannot tell inside from outside, so a point
            // that does not touch is tested. If contour J is not found inside I, the reverse is
            // tried. For a ring inside another ring the pair is (inner, outer), which gives the
            // inner one depth 1 and the outer one depth 0.
            if (GetPointNotInList(contourJ, touchingPoints, point) &&
                PointInContourInternally(contourI, point)) {
                aContourPairs.AddPair(&contourJ, &contourI, TContourMatch::cmInside);
            } else if (GetPointNotInList(contourI, touchingPoints, point) &&
                       PointInContourInternally(contourJ, point)) {
                aContourPairs.AddPair(&contourI, &contourJ, TContourMatch::cmInside);
            }
        }
    }
}

bool TOutlineElements::CheckDuplicateKnots(TPointSelection& aDuplicateKnots) {
    aDuplicateKnots.Clear();
    for (int32_t i = 0; i < Count(); ++i) {
        if (const TOutlinePath* path = Items(i)->AsPath()) {
            // The qm:: prefix is required: inside this method the plain name finds the member
            // function, which hides the free one. The index i goes along so that the reported
            // knots can name their element.
            qm::CheckDuplicateKnots(path->Contour(), i, aDuplicateKnots);
        }
    }
    return aDuplicateKnots.Count() > 0;
}

bool TOutlineElements::CheckIntersectingElements(TElementSelection& aIntersectingElements,
                                                 TElementSelection& aIntersectingComponents,
                                                 TCoordinateList& aContoursPoints,
                                                 TCoordinateList& aComponentsPoints) {
    // The bracket is a named local, so it stays in force until the method returns and covers all
    // the comparisons below.
    TDecomposedElementsBracket bracket(*this);
    // A duplicate covers its original exactly; it would cross it everywhere and tells nothing new.
    TElementSelection duplicates;
    // Selects the later element of an equal pair. If elements 1 and 4 are equal, 4 is skipped
    // below while 1 is still tested against the rest.
    CheckDuplicateElements(duplicates, TElementTypes{TElementType::etPath, TElementType::etComponent});
    bool found = false;
    for (int32_t i = 0; i < Count(); ++i) {
        if (duplicates.SelectionExists(i)) {
            continue;
        }
        const TOutlineElement& elementI = *Items(i);
        if (const TOutlinePath* path = elementI.AsPath()) {
            // Self-intersection is tested for paths only, and its points join aContoursPoints
            // along with those of crossings between elements.
            if (SelfIntersecting(path->Contour(), &aContoursPoints)) {
                aIntersectingElements.AddSelection(i);
                found = true;
            }
        }
        for (int32_t j = i + 1; j < Count(); ++j) {
            if (duplicates.SelectionExists(j)) {
                continue;
            }
            const TOutlineElement& elementJ = *Items(j);
            // Crossings between two components are reported apart from the others. A path that
            // crosses a component counts as an element crossing, so both indexes go to
            // aIntersectingElements and the points to aContoursPoints.
            const bool bothComponents = elementI.ElementType() == TElementType::etComponent &&
                                        elementJ.ElementType() == TElementType::etComponent;
            if (bothComponents) {
                if (elementI.IntersectsWithElement(elementJ, aComponentsPoints)) {
                    aIntersectingComponents.AddSelection(i);
                    aIntersectingComponents.AddSelection(j);
                    found = true;
                }
            } else if (elementI.IntersectsWithElement(elementJ, aContoursPoints)) {
                aIntersectingElements.AddSelection(i);
                aIntersectingElements.AddSelection(j);
                found = true;
            }
        }
    }
    // The result comes from a flag and not from the selections' counts, because the four output
    // lists are not cleared here and may already hold entries.
    return found;
}

bool TOutlineElements::CheckRedundantPoints(TPointSelection& aRedundantPoints,
                                            TPointSelection& aSuspiciousPoints, bool AllowOnCurveDiagonals,
                                            bool AllowOffCurveDiagonals,
                                            double TheMaximumRedundantOnCurvePointDistance,
                                            double TheMaximumRedundantOffCurvePointDistance) {
    aRedundantPoints.Clear();
    aSuspiciousPoints.Clear();
    for (int32_t i = 0; i < Count(); ++i) {
        if (const TOutlinePath* path = Items(i)->AsPath()) {
            qm::CheckRedundantPoints(path->Contour(), i, &aRedundantPoints, &aSuspiciousPoints,
                                     AllowOnCurveDiagonals, AllowOffCurveDiagonals,
                                     TheMaximumRedundantOnCurvePointDistance,
                                     TheMaximumRedundantOffCurvePointDistance);
        }
    }
    // Suspicious points alone are enough for true, so a caller that wants to know about redundant
    // points must look at aRedundantPoints itself.
    return aRedundantPoints.Count() > 0 || aSuspiciousPoints.Count() > 0;
}

// Compares each element of the wanted types with the later ones and selects the later of an equal
// pair, so the first of a group stays unselected. With equal elements at 0, 2 and 5, round 0
// selects 2 and 5, and round 2 passes 5 to AddSelection again. aSelection is not cleared, so the
// result rests on a separate flag.
bool TOutlineElements::CheckDuplicateElements(TElementSelection& aSelection, TElementTypes aElementTypes) {
    bool found = false;
    for (int32_t i = 0; i < Count(); ++i) {
        const TOutlineElement& elementI = *Items(i);
        if (!aElementTypes.Contains(elementI.ElementType())) {
            continue;
        }
        for (int32_t j = i + 1; j < Count(); ++j) {
            const TOutlineElement& elementJ = *Items(j);
            if (aElementTypes.Contains(elementJ.ElementType()) && elementI.IsEqual(elementJ)) {
                aSelection.AddSelection(j);
                found = true;
            }
        }
    }
    return found;
}

bool TOutlineElements::CheckDuplicateContours(TElementSelection& aSelection) {
    return CheckDuplicateElements(aSelection, TElementTypes{TElementType::etPath});
}

bool TOutlineElements::CheckDuplicateComponents(TElementSelection& aSelection) {
    return CheckDuplicateElements(aSelection, TElementTypes{TElementType::etComponent});
}

bool TOutlineElements::CheckEmptyComposites(TElementSelection& aSelection) {
    aSelection.Clear();
    for (int32_t i = 0; i < Count(); ++i) {
        const TOutlineElement& element = *Items(i);
        if (element.ElementType() == TElementType::etComponent && element.IsEmpty()) {
            aSelection.AddSelection(i);
        }
    }
    return aSelection.Count() > 0;
}

// A null aSelection asks for a plain yes or no, and the search then stops at the first scaled
// component. With a selection the whole list is walked to collect them all.
bool TOutlineElements::CheckScaledComponents(TElementSelection* aSelection) {
    if (aSelection != nullptr) {
        aSelection->Clear();
    }
    bool found = false;
    for (int32_t i = 0; i < Count(); ++i) {
        const TOutlineComponent* component = Items(i)->AsComponent();
        if (component == nullptr || !component->CompositeMember().IsScaled()) {
            continue;
        }
        found = true;
        if (aSelection == nullptr) {
            break;
        }
        aSelection->AddSelection(i);
    }
    return found;
}

bool TOutlineElements::ContainsScaledComponent() {
    return CheckScaledComponents(nullptr);
}

bool TOutlineElements::NeedsRemoveContoursWithOneAndTwoPoints(TElementSelection& aSelection) {
    // The limit is exclusive, so 3 selects contours of two points, one point or none.
    return SelectContoursWithFewPoints(aSelection, 3);
}

// Selects paths with fewer than aCount points, whether open or closed. Components are passed over,
// since they have no contour of their own to count.
bool TOutlineElements::SelectContoursWithFewPoints(TElementSelection& aSelection, int32_t aCount) {
    aSelection.Clear();
    for (int32_t i = 0; i < Count(); ++i) {
        const TOutlinePath* path = Items(i)->AsPath();
        if (path != nullptr && path->Contour().Count() < aCount) {
            aSelection.AddSelection(i);
        }
    }
    return aSelection.Count() > 0;
}

// ---------------------------------------------------------------------------------------------------
// Repairs

bool TOutlineElements::CorrectContourDirections(int32_t aStartIndex) {
    TElementSelection wrongDirection;
    TElementSelection overlapping;
    // The whole list is checked even when aStartIndex is above 0, because the nesting depth of a
    // later contour depends on the earlier ones. All the wrong ones are collected before the first
    // is reversed, so no reversal affects the verdict on another. With aStartIndex 4 and wrong
    // contours 1 and 5, only 5 is reversed.
    CheckContourDirection(wrongDirection, overlapping);
    bool changed = false;
    for (int32_t k = 0; k < wrongDirection.Count(); ++k) {
        const int32_t index = wrongDirection[k];
        if (index >= aStartIndex) {
            // The element notifies through this list.
            Items(index)->ChangeContourDirection();
            changed = true;
        }
    }
    return changed;
}

bool TOutlineElements::FixDuplicateKnots() {
    bool changed = false;
    for (int32_t i = 0; i < Count(); ++i) {
        TOutlinePath* path = Items(i)->AsPath();
        if (path != nullptr && qm::FixDuplicateKnots(path->Contour())) {
            changed = true;
            // Called once for each contour that was altered, so a list that needed no repair sends
            // no notification from here.
            Changed();
        }
    }
    return changed;
}

bool TOutlineElements::RemoveRedundantPoints(bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                                             double TheMaximumRedundantOnCurvePointDistance,
                                             double TheMaximumRedundantOffCurvePointDistance) {
    bool changed = false;
    for (int32_t i = 0; i < Count(); ++i) {
        TOutlinePath* path = Items(i)->AsPath();
        // The null test comes first, so components never reach the free function. That function
        // gets the same four settings as CheckRedundantPoints, and the repair matches an earlier
        // check only if the caller passes equal values.
        if (path != nullptr &&
            qm::RemoveRedundantPoints(path->Contour(), AllowOnCurveDiagonals, AllowOffCurveDiagonals,
                                      TheMaximumRedundantOnCurvePointDistance,
                                      TheMaximumRedundantOffCurvePointDistance)) {
            changed = true;
            Changed();
        }
    }
    return changed;
}

bool TOutlineElements::RemoveDuplicateContours() {
    TElementSelection duplicates;
    if (!CheckDuplicateContours(duplicates)) {
        return false;
    }
    // The selected indexes hold good for the list as it was checked, so they are deleted in one
    // call with no other change in between. The first contour of an equal group was not selected
    // and remains.
    DeleteElements(duplicates);
    return true;
}

bool TOutlineElements::RemoveDuplicateComponents() {
    TElementSelection duplicates;
    if (!CheckDuplicateComponents(duplicates)) {
        return false;
    }
    DeleteElements(duplicates);
    return true;
}

bool TOutlineElements::RemoveEmptyComponents() {
    TElementSelection empty;
    if (!CheckEmptyComposites(empty)) {
        return false;
    }
    // An empty composite is a component whose IsEmpty is true; empty paths are not selected by the
    // check and stay in the list.
    DeleteElements(empty);
    return true;
}

bool TOutlineElements::RemoveContoursWithOneAndTwoPoints() {
    return DeleteContoursWithFewPoints(3);
}

bool TOutlineElements::DeleteSinglePointContours() {
    // With the exclusive limit of 2 this removes contours of one point and also those without
    // points; two-point contours stay.
    return DeleteContoursWithFewPoints(2);
}

bool TOutlineElements::DeleteContoursWithFewPoints(int32_t aCount) {
    TElementSelection fewPoints;
    if (!SelectContoursWithFewPoints(fewPoints, aCount)) {
        return false;
    }
    DeleteElements(fewPoints);
    return true;
}

bool TOutlineElements::DeleteOpenContours() {
    // Marks left from earlier work must go first, because DeleteMarkedElements below would
    // otherwise remove those elements as well.
    ClearMarks();
    bool marked = false;
    for (int32_t i = 0; i < Count(); ++i) {
        TOutlinePath* path = Items(i)->AsPath();
        if (path != nullptr && !path->Contour().Closed()) {
            path->MarkForDeletion();
            marked = true;
        }
    }
    DeleteMarkedElements();
    return marked;
}

void TOutlineElements::ProcessElementsOutOfBounds() {
    ClearMarks();
    for (int32_t i = 0; i < Count(); ++i) {
        // Applies to paths and components alike: OutOfBounds is asked of the element itself.
        // Marking first and deleting after the loop keeps the indexes steady during the walk.
        if (Items(i)->OutOfBounds()) {
            Items(i)->MarkForDeletion();
        }
    }
    DeleteMarkedElements();
}

bool TOutlineElements::ForceSupportedComponents() {
    // Empty components go first, so the loop below does not have to decompose them. The result is
    // carried on in changed, so a removal counts even if no component is decomposed afterwards.
    bool changed = RemoveEmptyComponents();
    // From the last element down: a decomposed component's contours are appended at the end, so the
    // indexes still to visit stay where they are.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TOutlineComponent* component = Items(i)->AsComponent();
        if (component == nullptr) {
            continue;
        }
        const TCompositeMember& member = component->CompositeMember();
        // Either condition alone is enough to replace the component by its contours. Both
        // component and member refer to the element at i and must not be used once
        // DecomposeElement has run.
        if (member.ScaleOutOfBounds() || member.OppositeDirection) {
            DecomposeElement(i);
            changed = true;
        }
    }
    return changed;
}

void TOutlineElements::ForceFirstOnCurve() {
    for (int32_t i = 0; i < Count(); ++i) {
        // Paths alone are handled. The method returns nothing and does not call Changed itself,
        // unlike the other repairs of contour points.
        if (TOutlinePath* path = Items(i)->AsPath()) {
            StartWithON(path->Contour());
        }
    }
}

bool TOutlineElements::InsertOnCurveExtremePoints(bool aPerform, TCoordinateList* aIntersectingPoints,
                                                  bool aLocal, bool aRound, const TDoubleRect& aBoundingBox) {
    bool missing = false;
    for (int32_t i = 0; i < Count(); ++i) {
        TOutlinePath* path = Items(i)->AsPath();
        if (path != nullptr && qm::InsertOnCurveExtremePoints(path->Contour(), aPerform, aIntersectingPoints,
                                                              aLocal, aRound, aBoundingBox)) {
            missing = true;
        }
    }
    // With aPerform false the method only asks the question, so no notification is sent. With
    // true, Changed is called once after the loop, however many contours were touched. The result
    // says that extreme points were missing, and stays true after they have been inserted.
    if (aPerform && missing) {
        Changed();
    }
    return missing;
}

// A point-matched member is placed so that its point Match2 lands on point Match1 of the composite,
// where the composite's points are those of the elements before the member, as already placed (the
// TrueType reading: a member may be matched to a member that was itself matched). The offsets are
// corrected by the distance between the two points, so whatever offsets the member carried before do
// not move it off the point. A point that does not exist leaves the offsets as they are, with a
// warning.
void TOutlineElements::FixAllNotAreXYValues() {
    // A first pass looks for a matched member, so that lists without one return before any
    // decomposed copies are built.
    bool anyMatched = false;
    for (int32_t i = 0; i < Count() && !anyMatched; ++i) {
        const TOutlineComponent* component = Items(i)->AsComponent();
        anyMatched = component != nullptr && !component->CompositeMember().AreXYValues;
    }
    if (!anyMatched) {
        return;
    }
    for (int32_t k = 0; k < Count(); ++k) {
        TOutlineComponent* component = Items(k)->AsComponent();
        if (component == nullptr || component->CompositeMember().AreXYValues) {
            continue;
        }
        TCompositeMember& member = component->CompositeMember();
        // Set before the component is copied below, so that from here on its offsets count as
        // plain offsets. It also stays set when a point is missing, so the member is not treated
        // as matched again.
        member.AreXYValues = true;
        // Built afresh for each matched member, because the offsets of earlier members may have
        // been corrected in this same loop. It holds elements 0 to k - 1, so for k = 0 it is empty
        // and there is no point to match.
        auto placed = std::make_unique<TOutlineElements>(fParent);
        for (int32_t e = 0; e < k; ++e) {
            Items(e)->CopyDecomposed(*placed);
        }
        const TTrueTypePoint* target = MatchedPointOrNil(*placed, member.Match1);
        if (target == nullptr) {
            TWarningCollector::AddFmt(
                u"Glyph \"%s\": component %d is matched to point %d, but the components before it have %d "
                u"points; its offsets are kept",
                {MatchedPointGlyphName(*this), k, member.Match1, RunningPointCount(*placed)});
            TGarbageCollector::Collect(std::move(placed));
            continue;
        }
        auto alone = std::make_unique<TOutlineElements>(fParent);
        // The copy is made with the member's current offsets, so the position of its own point
        // already includes them. That is why the difference is added below and does not replace
        // the offset.
        component->CopyDecomposed(*alone);
        const TTrueTypePoint* own = MatchedPointOrNil(*alone, member.Match2);
        if (own == nullptr) {
            TWarningCollector::AddFmt(
                u"Glyph \"%s\": component %d is matched by its point %d, but its glyph has %d points; its "
                u"offsets are kept",
                {MatchedPointGlyphName(*this), k, member.Match2, RunningPointCount(*alone)});
        } else {
            // If the target lies at X 300 and the member's own point at X 70 with offsetX 50, the
            // offset becomes 50 + 230 = 280 and the point moves from 70 to 300.
            member.offsetX += target->Coordinate.X - own->Coordinate.X;
            member.offsetY += target->Coordinate.Y - own->Coordinate.Y;
        }
        // target and own point into these two lists, so the lists are handed over only after the
        // offsets have been computed.
        TGarbageCollector::Collect(std::move(alone));
        TGarbageCollector::Collect(std::move(placed));
    }
}

// ---------------------------------------------------------------------------------------------------
// Compatibility between two layers of one glyph

TInterpolationIssues TOutlineElements::Compatible(TOutlineElements& aElements) {
    // Contours are matched against contours and components against components, and the issues of
    // both comparisons are combined, so a problem in one group does not hide one in the other.
    return OutlineContours().Compatible(aElements.OutlineContours()) +
           OutlineComponents().Compatible(aElements.OutlineComponents());
}

// Splits the elements the same way as Compatible, so a change to that split belongs in both
// methods.
TInterpolationIssuesExtended TOutlineElements::CompatibleEx(TOutlineElements& aElements) {
    return OutlineContours().CompatibleExtended(aElements.OutlineContours()) +
           OutlineComponents().CompatibleExtended(aElements.OutlineComponents());
}

} // namespace qm
