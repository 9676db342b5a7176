/*
 * Carries out the operations that concern an outline as a whole: copying, curve kind conversion,
 * bounding boxes, SVG path text, point reduction and ordering by containment. The work on a single
 * contour is left to free functions of namespace qm; the code here chooses which contours take
 * part and joins their results. The separate box queries go through one merge helper, while the
 * accumulator gathers its four boxes in a single walk over the contours. Ordering first builds
 * pairs of contours that cross or contain one another and then rearranges the list from those
 * pairs. The pairing reads the direction stored in each contour and does not compute it, so
 * callers have to set it beforehand.
 */
#include "geometry/outline_contours_list.h"

#include "geometry/contour_cleanup.h"
#include "geometry/contour_conversion.h"
#include "geometry/contour_hits.h"
#include "geometry/contour_measures.h"
#include "geometry/contour_pairs.h"
#include "geometry/coordinate_list.h"
#include "geometry/plane_geometry.h"
#include "outline/layer_selection.h"

#include <deque>
#include <memory>

namespace qm {

namespace {

// Merges aBox over the contours for which aQualifies holds, starting from the first that qualifies.
template <class TBoxOf, class TQualifies>
bool MergeQualifyingContourBoxes(const TOutlineContours& aList, int32_t aFirst, int32_t aEnd,
                                 TQualifies aQualifies, TBoxOf aBoxOf, TDoubleRect& aResult) {
    // aResult is written only once a contour qualifies, so with none the caller keeps its preset
    // value and gets false.
    bool found = false;
    for (int32_t i = aFirst; i < aEnd; ++i) {
        const TContour& contour = *aList.Items(i);
        if (!aQualifies(contour)) {
            continue;
        }
        const TDoubleRect box = aBoxOf(contour);
        // The first box is taken as it is. Merging it into a preset rectangle of zeros would pull
        // the origin in: a box from 100 to 200 would become 0 to 200.
        aResult = found ? TIntersecting::MergeBoundingBoxes(aResult, box) : box;
        found = true;
    }
    return found;
}

// A contour runs as a hole when its stored direction is the one of a counter in its curve kind: outer
// contours run clockwise in quadratic contours and counter-clockwise in cubic ones.
bool ContourRunsAsHole(const TContour& aContour) {
    // This is the stored mark, which a new contour starts with as cdClockwise. A cubic contour
    // whose direction was never set therefore counts as a hole, a quadratic one as an outer
    // contour. cdUnknown and cdNotCalculated are not holes in either kind.
    const TContourDirection direction = aContour.ContourDirectionTmp();
    if (aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF) {
        return direction == TContourDirection::cdCounterClockwise;
    }
    if (aContour.BezierCurve() == TBezierCurve::bcCubicCFF) {
        return direction == TContourDirection::cdClockwise;
    }
    return false;
}

} // namespace

void TBoundingRects::Init() {
    BoundingBoxPoint = TDoubleRect{};
    BoundingBoxInk = TDoubleRect{};
    BoundingBoxOn = TDoubleRect{};
    BoundingBoxRevSlanted = TDoubleRect{};
}

TOutlineContours::~TOutlineContours() = default;

// ---------------------------------------------------------------------------------------------------
// Copying and curve kind

void TOutlineContours::AddContours(const TOutlineContours& aOutlineContours) {
    // The count is read before anything is added, so adding a list to itself doubles it once and
    // the loop still ends.
    const int32_t count = aOutlineContours.Count();
    for (int32_t i = 0; i < count; ++i) {
        AddDuplicateFrom(*aOutlineContours.Items(i));
    }
}

// The curve kind given here is only a placeholder, since TContour::Assign overwrites it along with
// the closed flag and the points. The stored direction and the recommendations are not copied: the
// duplicate has the defaults, so set its direction again before pairing contours.
TContour* TOutlineContours::AddDuplicateFrom(const TContour& aSource) {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    contour->Assign(aSource);
    // The raw pointer is taken before the move, which leaves the unique_ptr empty.
    TContour* result = contour.get();
    Add(std::move(contour));
    return result;
}

void TOutlineContours::Assign(const TOutlineContours& Source) {
    // Without this test Clear would empty the very list that is about to be copied.
    if (&Source == this) {
        return;
    }
    Clear();
    AddContours(Source);
}

void TOutlineContours::SetAllBezierCurves(TBezierCurve aBezierCurve, double aTolerance) {
    for (TContour* contour : *this) {
        // Contours already of the wanted kind are left untouched, so their points take no
        // conversion error.
        if (contour->BezierCurve() != aBezierCurve) {
            SetBezierCurve(*contour, aBezierCurve, aTolerance);
        }
    }
}

// An empty list gives true for either curve kind.
bool TOutlineContours::AllBezierCurves(TBezierCurve aValue) const {
    for (const TContour* contour : *this) {
        if (contour->BezierCurve() != aValue) {
            return false;
        }
    }
    return true;
}

void TOutlineContours::TransMatrix(const TCM& aTransformationMatrix) {
    for (TContour* contour : *this) {
        contour->TransMatrix(aTransformationMatrix);
    }
}

// ---------------------------------------------------------------------------------------------------
// Bounding boxes

TDoubleRect TOutlineContours::CalculateGlyfBoundingBox(int32_t ContourIndex) const {
    return CalculateFullBoundingBox(*Items(ContourIndex));
}

TDoubleRect TOutlineContours::CalculateVisualBoundingBox(int32_t ContourIndex) const {
    // The qualification is needed: inside the class the plain name finds the member that takes an
    // index, which hides the free function that takes a contour.
    return qm::CalculateVisualBoundingBox(*Items(ContourIndex));
}

TDoubleRect TOutlineContours::VisualBoundingBoxSkewed(int32_t aIndex, const TSkewRecord& aSkewRecord) const {
    return qm::VisualBoundingBoxSkewed(*Items(aIndex), aSkewRecord);
}

TDoubleRect TOutlineContours::CalculateContourGlyfBoundings() const {
    TDoubleRect result{};
    MergeQualifyingContourBoxes(
        *this, 0, Count(), [](const TContour&) { return true; },
        [](const TContour& c) { return CalculateFullBoundingBox(c); }, result);
    return result;
}

TDoubleRect TOutlineContours::CalculateContourOnBoundings() const {
    TDoubleRect result{};
    MergeQualifyingContourBoxes(
        *this, 0, Count(), [](const TContour&) { return true; },
        [](const TContour& c) { return CalculateBoundingBoxOn(c); }, result);
    return result;
}

// Contours of fewer than two points have no segment to draw and are left out, unlike in the point
// and on-curve boxes above, which take in every contour.
TDoubleRect TOutlineContours::CalculateContourVisualBoundings() const {
    TDoubleRect result{};
    MergeQualifyingContourBoxes(
        *this, 0, Count(), [](const TContour& c) { return c.Count() >= 2; },
        [](const TContour& c) { return qm::CalculateVisualBoundingBox(c); }, result);
    return result;
}

TDoubleRect TOutlineContours::CalculateContourRevSlantedBoundings(double aAngle) const {
    TSkewRecord skew;
    skew.PerformPoint = TCoordinatePoint{0, 0};
    // The angle goes into the skew record unscaled, so it is in the record's own unit.
    // CalcBoundings takes degrees instead; the same number must not be handed to both.
    skew.AngleX = aAngle;
    skew.AngleY = 0;
    TDoubleRect result{};
    MergeQualifyingContourBoxes(
        *this, 0, Count(), [](const TContour& c) { return c.Count() >= 3; },
        [&skew](const TContour& c) { return qm::VisualBoundingBoxSkewed(c, skew); }, result);
    return result;
}

TBoundingRects TOutlineContours::CalcBoundings(double aAngle) const {
    TBoundingRectsAccumulator accumulator(aAngle);
    for (const TContour* contour : *this) {
        accumulator.Add(*contour);
    }
    return accumulator.Result();
}

// The comparison with zero is a coarse one, so an angle that is nearly zero also counts as upright
// and the skewed walk over the curves is saved.
TBoundingRectsAccumulator::TBoundingRectsAccumulator(double aAngle) : fSlanted(!SameValueCoarse(0, aAngle)) {
    fSkew.PerformPoint = TCoordinatePoint{0, 0};
    // The factor is pi / 180: aAngle comes in degrees and the skew record holds radians, so 10
    // becomes about 0.1745.
    fSkew.AngleX = aAngle * 0.017453292519943295;
    fSkew.AngleY = 0;
    fRects.Init();
}

void TBoundingRectsAccumulator::Add(const TContour& aContour) {
    AddBoxes(aContour, nullptr);
}

// Adds the contour exactly as Add does and also hands back its own visual box. For a contour of
// fewer than two points that box is the initial rectangle, which says nothing about where the
// point lies.
TDoubleRect TBoundingRectsAccumulator::AddGivingVisualBox(const TContour& aContour) {
    TDoubleRect visual{};
    AddBoxes(aContour, &visual);
    return visual;
}

void TBoundingRectsAccumulator::AddBoxes(const TContour& aContour, TDoubleRect* aVisualBox) {
    // Each box has its own found flag because the boxes admit contours from different point
    // counts: any for the point and on-curve boxes, two for ink, three for the slanted one. A
    // shared flag would merge some box with its initial rectangle.
    const auto merge = [](TDoubleRect& aResult, bool& aFound, const TDoubleRect& aBox) {
        aResult = aFound ? TIntersecting::MergeBoundingBoxes(aResult, aBox) : aBox;
        aFound = true;
    };
    const TDoubleRect full = CalculateFullBoundingBox(aContour);
    const TDoubleRect on = CalculateBoundingBoxOn(aContour);
    merge(fRects.BoundingBoxPoint, fHasPoint, full);
    merge(fRects.BoundingBoxOn, fHasOn, on);
    if (aContour.Count() >= 2) {
        if (aVisualBox != nullptr) {
            *aVisualBox = qm::CalculateVisualBoundingBox(aContour);
            // The visual box had to be computed for the caller, yet the ink total still prefers
            // the on-curve box where the shortcut holds. That way Add and AddGivingVisualBox build
            // the same totals for the same contours.
            merge(fRects.BoundingBoxInk, fHasInk, InkIsOnBox(aContour, full, on) ? on : *aVisualBox);
        } else {
            merge(fRects.BoundingBoxInk, fHasInk, InkBoundingBox(aContour, full, on));
        }
    }
    if (fSlanted && aContour.Count() >= 3) {
        merge(fRects.BoundingBoxRevSlanted, fHasRevSlanted, qm::VisualBoundingBoxSkewed(aContour, fSkew));
    }
}

// The comparison is exact on all four sides. With on-curve points reaching y = 100 and a control
// point at y = 120, the full box is taller than the on-curve box, so the curve has to be walked.
// Cubic and open contours always fail the test and take the walk too.
bool TBoundingRectsAccumulator::InkIsOnBox(const TContour& aContour, const TDoubleRect& aFull,
                                           const TDoubleRect& aOn) {
    // A curve stays inside the hull of its control points. In a closed quadratic contour every on-curve
    // and implied point ends a segment, so when no control point lies outside their box, the ink box is
    // that box: most contours of a TrueType font have points at their extremes, and walking their
    // curves for it took a fifth of an export.
    return aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF && aContour.Closed() &&
           aFull.Left == aOn.Left && aFull.Top == aOn.Top && aFull.Right == aOn.Right &&
           aFull.Bottom == aOn.Bottom;
}

TDoubleRect TBoundingRectsAccumulator::InkBoundingBox(const TContour& aContour, const TDoubleRect& aFull,
                                                      const TDoubleRect& aOn) {
    return InkIsOnBox(aContour, aFull, aOn) ? aOn : qm::CalculateVisualBoundingBox(aContour);
}

TBoundingRects TBoundingRectsAccumulator::Result() const {
    TBoundingRects result = fRects;
    // Without a slant AddBoxes never touches the slanted box, so the ink box stands in for it. It
    // then also covers contours of two points, which a slanted run leaves out. Only the returned
    // copy is changed, so more contours can be added afterwards.
    if (!fSlanted) {
        result.BoundingBoxRevSlanted = result.BoundingBoxInk;
    }
    return result;
}

namespace {

// The contour range of the range queries: (0, 0) means all contours; false for a bad range.
bool ResolveContourRange(const TOutlineContours& aList, int32_t aIndex, int32_t& aCount) {
    // The resolved count is handed back through aCount. On an empty list (0, 0) resolves to a
    // count of 0 and is refused below, as is a range such as (3, 0).
    if (aIndex == 0 && aCount == 0) {
        aCount = aList.Count();
    }
    if (aIndex < 0 || aCount <= 0) {
        return false;
    }
    // The sum is formed in 64 bits: index 2147483647 with count 1 would overflow 32 bits, but here
    // it is simply larger than Count and gives false.
    return static_cast<int64_t>(aIndex) + aCount <= aList.Count();
}

} // namespace

bool TOutlineContours::VisualBoundingBoxRange(TDoubleRect& aBoundingBox, int32_t aIndex,
                                              int32_t aCount) const {
    if (!ResolveContourRange(*this, aIndex, aCount)) {
        return false;
    }
    // The box is collected in a local, so aBoundingBox keeps the caller's value whenever the
    // function returns false.
    TDoubleRect box{};
    if (!MergeQualifyingContourBoxes(
            *this, aIndex, aIndex + aCount, [](const TContour& c) { return c.Count() >= 3; },
            [](const TContour& c) { return qm::CalculateVisualBoundingBox(c); }, box)) {
        return false;
    }
    aBoundingBox = box;
    return true;
}

bool TOutlineContours::VisualBoundingBoxRangeSkewed(TDoubleRect& aBoundingBox, int32_t aIndex, int32_t aCount,
                                                    double aAngleX) const {
    TDoubleRect unskewed{};
    // This call checks the range, makes sure that at least one contour has three points, and
    // supplies the box whose centre becomes the pivot of the skew.
    if (!VisualBoundingBoxRange(unskewed, aIndex, aCount)) {
        return false;
    }
    if (aAngleX == 0) {
        aBoundingBox = unskewed;
        return true;
    }
    // VisualBoundingBoxRange received aCount by value, so a (0, 0) request is still unresolved
    // here and would cover no contours. The result can be ignored because the same range has just
    // been accepted.
    ResolveContourRange(*this, aIndex, aCount);
    TSkewRecord skew;
    skew.PerformPoint = DoubleRectCenter(unskewed);
    skew.AngleX = aAngleX;
    skew.AngleY = 0;
    TDoubleRect box{};
    MergeQualifyingContourBoxes(
        *this, aIndex, aIndex + aCount, [](const TContour& c) { return c.Count() >= 3; },
        [&skew](const TContour& c) { return qm::VisualBoundingBoxSkewed(c, skew); }, box);
    aBoundingBox = box;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Other

std::u16string TOutlineContours::ToPath(bool aSingleLine, const std::u16string& aFill) const {
    std::u16string data;
    for (const TContour* contour : *this) {
        const std::u16string text = qm::ToPath(*contour, aSingleLine);
        // Contours without path text are skipped before the separator is added, so no stray or
        // doubled spaces appear in the data.
        if (text.empty()) {
            continue;
        }
        if (!data.empty()) {
            data += u' ';
        }
        data += text;
    }
    // An outline with no path text still gives an element, with an empty d attribute.
    std::u16string result = u"<path d=\"" + data + u"\"";
    if (!aFill.empty()) {
        // aFill is inserted as it stands, so it must be a complete attribute: fill="red" gives
        // <path d="..." fill="red"/>.
        result += u' ' + aFill + u"/>";
    } else {
        result += u" />";
    }
    return result;
}

bool TOutlineContours::RemoveRedundantPoints(bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                                             double TheMaximumRedundantOnCurvePointDistance,
                                             double TheMaximumRedundantOffCurvePointDistance) {
    bool changed = false;
    for (TContour* contour : *this) {
        // The call comes first and the flag is set afterwards, so every contour is processed even
        // once a change is known. The list itself keeps all its contours.
        if (qm::RemoveRedundantPoints(*contour, AllowOnCurveDiagonals, AllowOffCurveDiagonals,
                                      TheMaximumRedundantOnCurvePointDistance,
                                      TheMaximumRedundantOffCurvePointDistance)) {
            changed = true;
        }
    }
    return changed;
}

void TOutlineContours::BuildContourPairs(TContourPairs& aPairs, TContourSelection* aSelection) const {
    TCoordinateList touching;
    const int32_t count = Count();
    // Every contour meets every other: its box, segments and ray copy are taken once.
    std::deque<TContourRelationTest> tests;
    for (int32_t i = 0; i < count; ++i) {
        tests.emplace_back(*Items(i));
    }
    for (int32_t i = 0; i < count; ++i) {
        TContour* ci = Items(i);
        const TContourRelationTest& ti = tests[static_cast<size_t>(i)];
        for (int32_t j = i + 1; j < count; ++j) {
            TContour* cj = Items(j);
            const TContourRelationTest& tj = tests[static_cast<size_t>(j)];
            // The list serves one pair at a time; points left from the previous pair would wrongly
            // be passed over in the inside tests below.
            touching.Clear();
            if (ti.OverlapsWith(tj, false, nullptr, &touching)) {
                if (aSelection != nullptr) {
                    aSelection->AddSelection(i);
                    aSelection->AddSelection(j);
                }
                // A crossing of an outer contour with a hole gives one pair, with the outer
                // contour first. Two outer contours give a pair each way, as neither is known to
                // come first, and two holes give none. Crossing contours never reach the inside
                // tests.
                const bool holeI = ContourRunsAsHole(*ci);
                const bool holeJ = ContourRunsAsHole(*cj);
                if (holeJ && !holeI) {
                    aPairs.AddPair(ci, cj, TContourMatch::cmThroughDir);
                } else if (holeI && !holeJ) {
                    aPairs.AddPair(cj, ci, TContourMatch::cmThroughDir);
                } else if (!holeI && !holeJ) {
                    aPairs.AddPair(cj, ci, TContourMatch::cmThroughMaybe);
                    aPairs.AddPair(ci, cj, TContourMatch::cmThroughMaybe);
                }
                continue;
            }
            TCoordinatePoint point;
            // A point shared by both contours cannot tell which one lies inside, so a point
            // outside the touching list is tested. The inner contour is put first in the pair and
            // its container second.
            if (GetPointNotInList(*cj, touching, point) && ti.PointInside(point)) {
                aPairs.AddPair(cj, ci, TContourMatch::cmInside);
            } else if (GetPointNotInList(*ci, touching, point) && tj.PointInside(point)) {
                aPairs.AddPair(ci, cj, TContourMatch::cmInside);
            }
        }
    }
    aPairs.FixCertains();
}

void TOutlineContours::OrderBySVG() {
    // A single contour has no container to come after.
    if (Count() < 2) {
        return;
    }
    TContourPairs pairs;
    BuildContourPairs(pairs, nullptr);
    // The scratch list holds the same contour objects as this list and must not own them, or
    // Delete below would free contours still in use here.
    TOutlineContours scratch(false);
    // Filling backwards and then walking scratch from its end visits the contours in their
    // original order.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        scratch.Add(Items(i));
    }
    // Each round moves the contours that are second in no pair to the front, so containers,
    // released later, end up ahead of their contents. If A holds B and B holds C, the rounds move
    // C, then B, then A, giving A, B, C. Contours of one round come out reversed: unrelated A, B,
    // C become C, B, A.
    while (scratch.Count() > 0) {
        for (int32_t k = scratch.Count() - 1; k >= 0; --k) {
            TContour* contour = scratch.Items(k);
            if (!pairs.SecondContains(contour)) {
                // The position is looked up afresh each time because every earlier move shifts the
                // contours in front of it.
                Move(IndexOf(contour), 0);
            }
        }
        bool freed = false;
        // Walking downwards keeps the remaining indices valid after Delete.
        for (int32_t k = scratch.Count() - 1; k >= 0; --k) {
            TContour* contour = scratch.Items(k);
            if (!pairs.SecondContains(contour)) {
                pairs.MarkForRemovalFirstContains(contour);
                scratch.Delete(k);
                freed = true;
            }
        }
        // Contours that cross and both run as outer contours hold each other for ever: stop here and
        // leave them where they are.
        if (!freed) {
            break;
        }
        // Marked pairs are dropped only after both loops, so a container set free by this round
        // waits for the next one and is placed before its contents.
        pairs.RemoveMarked();
    }
}

} // namespace qm
