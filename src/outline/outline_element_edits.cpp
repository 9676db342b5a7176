// The geometric edits of an element list: reordering and transforming elements, the point edits behind
// the glyph editor's drag and delete, joining contours at corners, hollow outlines, and making one
// layer's element order match another's for interpolation. Most of them walk the elements and leave the
// work to the contour or the member; what is decided here is which elements are visited, in which
// order, what is marked around the work and when the list notifies.

#include "geometry/contour_direction.h"
#include "geometry/contour_editing.h"
#include "geometry/contour_hits.h"
#include "geometry/contour_matching.h"
#include "geometry/contour_measures.h"
#include "geometry/contour_point_deletion.h"
#include "geometry/contour_point_moves.h"
#include "geometry/contour_thickness.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"
#include "outline/composite_member.h"
#include "outline/layer_selection.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"

#include <algorithm>
#include <memory>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// Order and placement

void TOutlineElements::MoveEx(int32_t CurIndex, int32_t NewIndex) {
    // Notifies on every call, so MatchComponentOrder, which moves elements through here, notifies
    // once for each move.
    Move(CurIndex, NewIndex);
    Changed();
}

void TOutlineElements::MoveGlyph(const TGlyphContainer* aGlyph, double aDiffX, double aDiffY) {
    // A null glyph would otherwise compare equal to any null that GetMemberGlyph returns and move
    // that component.
    if (aGlyph == nullptr) {
        return;
    }
    for (TOutlineElement* element : *this) {
        TOutlineComponent* component = element->AsComponent();
        if (component != nullptr && GetMemberGlyph(component->fCompositeMember.get()) == aGlyph) {
            component->CompositeMember().Move(aDiffX, aDiffY);
            // Sent once for each component moved, so a glyph that no component uses causes no
            // notification.
            Changed();
        }
    }
}

// The list sends no notification of its own here, nor in the other plain walks below that only
// pass a call on to each element.
void TOutlineElements::TransMatrix(const TCM& aMatrix) {
    for (TOutlineElement* element : *this) {
        element->TransMatrix(aMatrix);
    }
}

void TOutlineElements::TransMatrixEx(const TCM& aMatrix) {
    for (TOutlineElement* element : *this) {
        element->TransMatrixEx(aMatrix);
    }
}

void TOutlineElements::TransMatrixSolo(const TCM& aMatrix, TCornerKind aCornerKind) {
    for (TOutlineElement* element : *this) {
        // Moved to the origin, transformed and moved back: each element grows or shrinks about its own
        // reference point, which stays in place.
        const TCoordinatePoint reference =
            GetDoubleRectCornerPoint(element->VisualBoundingBox(), aCornerKind);
        // The matrix is built anew for each element because the reference point differs. The
        // factor multiplied in last acts first on a point, so the shift to the origin stands at
        // the end. Doubling about the reference (100, 50) takes (110, 70) to (120, 90) and leaves
        // (100, 50) where it is.
        TCM matrix = IdentityMatrix();
        TranslateMatrixByPoint(matrix, reference);
        matrix = MultiplyMatrix(matrix, aMatrix);
        TranslateMatrix(matrix, -reference.X, -reference.Y);
        element->TransMatrix(matrix);
    }
}

void TOutlineElements::RoundCoordinates() {
    for (TOutlineElement* element : *this) {
        element->RoundCoordinates();
    }
}

void TOutlineElements::RoundCoordinatesEx(int32_t aDecimals) {
    for (TOutlineElement* element : *this) {
        element->RoundCoordinatesEx(aDecimals);
    }
}

void TOutlineElements::SetAllBezierCurves(TBezierCurve aBezierCurve, double aTolerance) {
    for (TOutlineElement* element : *this) {
        element->SetBezierCurve(aBezierCurve, aTolerance);
    }
}

void TOutlineElements::OptimizeContours(double aTolerance) {
    for (TOutlineElement* element : *this) {
        element->OptimizeContour(aTolerance);
    }
}

void TOutlineElements::OptimizeSelectedContours(const TElementSelection& aSelection) {
    // The indexes go straight to Items, so the selection must have been made for this list in its
    // present order. The tolerance is fixed here, while OptimizeContours takes it from its caller.
    for (int32_t index : aSelection) {
        Items(index)->OptimizeContour(2.0);
    }
}

void TOutlineElements::ChangeContourDirections() {
    for (TOutlineElement* element : *this) {
        element->ChangeContourDirection();
    }
}

void TOutlineElements::ChangeThickness(int32_t SizeX, int32_t SizeY) {
    for (TOutlineElement* element : *this) {
        if (TOutlinePath* path = element->AsPath()) {
            // The qm:: is needed: inside the class the plain name finds the member of the same
            // name, which hides the free function that works on a contour. The same holds for the
            // other qualified calls in these methods.
            qm::ChangeThickness(path->Contour(), SizeX, SizeY);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Contour-wide point operations

void TOutlineElements::ProcessPathContours(TPathContourOperation aOperation) {
    // Becomes true for the first path found, whether or not the operation alters its contour. The
    // list then notifies once after the whole walk instead of once for each contour, and a list of
    // components alone stays silent.
    bool anyPath = false;
    for (TOutlineElement* element : *this) {
        TOutlinePath* path = element->AsPath();
        if (path == nullptr) {
            continue;
        }
        anyPath = true;
        TContour& contour = path->Contour();
        switch (aOperation) {
        case TPathContourOperation::ExtendCorners:
            qm::ExtendCorners(contour);
            break;
        case TPathContourOperation::PerformSingleStroke:
            qm::PerformSingleStroke(contour);
            break;
        case TPathContourOperation::PerformDoubleStroke:
            qm::PerformDoubleStroke(contour);
            break;
        case TPathContourOperation::InitContourFlags:
            InitFlags(contour);
            break;
        }
    }
    if (anyPath) {
        Changed();
    }
}

void TOutlineElements::ExtendCorners() {
    ProcessPathContours(TPathContourOperation::ExtendCorners);
}

void TOutlineElements::PerformSingleStroke() {
    ProcessPathContours(TPathContourOperation::PerformSingleStroke);
}

void TOutlineElements::PerformDoubleStroke() {
    ProcessPathContours(TPathContourOperation::PerformDoubleStroke);
}

// Notifies when the list has a path, so DoMovePoints and DoDeletePoints, which start with it, send
// a notification before their edit as well as after it.
void TOutlineElements::InitContourFlags() {
    ProcessPathContours(TPathContourOperation::InitContourFlags);
}

// Kept apart from TransformSelectedPointsPerform so that DoMovePoints can write the undo record in
// between, once every contour is prepared and before any point has moved.
void TOutlineElements::TransformSelectedPointsPrepare(TPointActions aActions) {
    for (TOutlineElement* element : *this) {
        if (TOutlinePath* path = element->AsPath()) {
            qm::TransformSelectedPointsPrepare(path->Contour(), aActions);
        }
    }
}

// Expects the contours to have been through TransformSelectedPointsPrepare with the same actions,
// as DoMovePoints does it.
void TOutlineElements::TransformSelectedPointsPerform(double aOffsetX, double aOffsetY,
                                                      TPointActions aActions) {
    for (TOutlineElement* element : *this) {
        if (TOutlinePath* path = element->AsPath()) {
            qm::TransformSelectedPointsPerform(path->Contour(), aOffsetX, aOffsetY, aActions);
        }
    }
}

// First half of a deletion. It runs over all contours before DoDeletePoints writes the undo
// record, which takes the deletion state of each contour from the marks on its points.
void TOutlineElements::DeleteSelectedPointsPrepare() {
    for (TOutlineElement* element : *this) {
        if (TOutlinePath* path = element->AsPath()) {
            qm::DeleteSelectedPointsPrepare(path->Contour());
        }
    }
}

void TOutlineElements::DeleteSelectedPointsPerform(bool aSmart, double aMargin) {
    // Only the contours that lose points change: the deletion's undo record holds no others, and a
    // cubic contour's lone handles are paired only where points went.
    for (TOutlineElement* element : *this) {
        TOutlinePath* path = element->AsPath();
        if (path != nullptr && ContourDeletionState(path->Contour()) != TContourDeletionState::cdsNone) {
            qm::DeleteSelectedPointsPerform(path->Contour(), aSmart, aMargin);
        }
    }
}

void TOutlineElements::UpdateContourDirections() {
    for (TOutlineElement* element : *this) {
        if (TOutlinePath* path = element->AsPath()) {
            UpdateDirection(path->Contour());
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Point edits

void TOutlineElements::DoMovePoints(const TPointSelection& aPointSelection, double aOffsetX, double aOffsetY,
                                    TPointActions aActions, TStream* aUndoStream) {
    // Flags from an earlier edit have to go first, or their points would count as selected in this
    // move and would enter its undo record.
    InitContourFlags();
    for (const TPointSelectionItem& item : aPointSelection) {
        TTrueTypePoint* node = nullptr;
        // An item for which GetNode finds no point is passed over, and the rest of the selection
        // still moves.
        if (GetNode(item, node)) {
            node->Flags.Include(TTrueTypePointFlag::ttpfSelected);
        }
    }
    TransformSelectedPointsPrepare(aActions);
    if (aUndoStream != nullptr) {
        // The record chooses its points by their flags and stores their coordinates. It therefore
        // has to come after the selection and the preparation and before the move, or it would
        // miss points or hold the moved places.
        SaveMoveUndoData(*aUndoStream);
    }
    TransformSelectedPointsPerform(aOffsetX, aOffsetY, aActions);
    Changed();
}

void TOutlineElements::DoDeletePoints(const TPointSelection& aPointSelection, bool aSmart, double aMargin,
                                      TStream* aUndoStream) {
    // Starts from clean flags, so that only the points of this selection, and what the preparation
    // makes of them, decide what is deleted.
    InitContourFlags();
    for (const TPointSelectionItem& item : aPointSelection) {
        TTrueTypePoint* node = nullptr;
        if (GetNode(item, node)) {
            node->MarkForDeletion();
        }
    }
    DeleteSelectedPointsPrepare();
    if (aUndoStream != nullptr) {
        // Besides writing the record, this removes the elements whose contours lose all their
        // points. The element indexes in aPointSelection may no longer fit the list afterwards, so
        // the selection must not be used below this step.
        SaveDeleteUndoData(*aUndoStream);
    }
    DeleteSelectedPointsPerform(aSmart, aMargin);
    Changed();
}

bool TOutlineElements::PerformSegmentMove(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd,
                                          double aMargin) {
    for (TOutlineElement* element : *this) {
        TOutlinePath* path = element->AsPath();
        // Elements are tried in list order and the first contour that takes the move ends the
        // search. Where two contours both pass within the margin of the start position, only the
        // earlier one changes.
        if (path != nullptr && qm::PerformSegmentMove(path->Contour(), aPosStart, aPosEnd, aMargin)) {
            Changed();
            return true;
        }
    }
    return false;
}

bool TOutlineElements::SplitContourSegmentAtPos(const TCoordinatePoint& aPos, double aMargin,
                                                TPointSelection& aPointSelection) {
    // Cleared before the search, so a caller that gets false back also gets an empty selection,
    // not its old one.
    aPointSelection.Clear();
    // The selection is filled from fElementIndex below, which has to agree with the element's
    // place in the list by then.
    ForceValidIndexes();
    for (TOutlineElement* element : *this) {
        TOutlinePath* path = element->AsPath();
        int32_t pointIndex = -1;
        if (path != nullptr && qm::SplitContourSegmentAtPos(path->Contour(), aPos, aMargin, pointIndex)) {
            aPointSelection.AddSelection(element->fElementIndex, pointIndex);
            Changed();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Joining contours at corners

void TOutlineElements::FindCornerStartPair(int32_t& aElement1, int32_t& aPoint1, int32_t& aElement2,
                                           int32_t& aPoint2) const {
    // Corner A is the first corner start in list order and B is the nearest of those after it,
    // possibly in the same contour. An element index of -1 means that the corner was not found;
    // with a single corner in the list only the second pair stays at -1.
    aElement1 = -1;
    aPoint1 = -1;
    aElement2 = -1;
    aPoint2 = -1;
    TCoordinatePoint a;
    TBezierCurve kind = TBezierCurve::bcQuadraticTTF;
    double nearest = 0;
    for (int32_t e = 0; e < Count(); ++e) {
        const TOutlinePath* path = Items(e)->AsPath();
        if (path == nullptr) {
            continue;
        }
        const TContour& contour = path->Contour();
        // A corner of the other curve kind cannot be joined to A's contour.
        if (aElement1 >= 0 && contour.BezierCurve() != kind) {
            continue;
        }
        for (int32_t p = 0; p < contour.Count(); ++p) {
            const TTrueTypePoint& point = *contour.Items(p);
            if (!point.Flags.Contains(TTrueTypePointFlag::ttpfCornerStart)) {
                continue;
            }
            if (aElement1 < 0) {
                aElement1 = e;
                aPoint1 = p;
                a = point.Coordinate;
                kind = contour.BezierCurve();
                continue;
            }
            const double distance = TIntersecting::DistanceBetweenPoints(a, point.Coordinate);
            // The distance in nearest means nothing until a first candidate is stored, hence the
            // test of aElement2 before it. The strict comparison keeps the earlier corner on a
            // tie: for distances 30, 12 and 12 the second candidate wins.
            if (aElement2 < 0 || distance < nearest) {
                aElement2 = e;
                aPoint2 = p;
                nearest = distance;
            }
        }
    }
}

// Joins one pair of corners in each round and searches again from the start, because a join
// changes both the points of A's contour and the indexes of the elements after B. It ends when no
// second corner is left.
void TOutlineElements::AddOverlap() {
    for (;;) {
        int32_t e1 = -1, p1 = -1, e2 = -1, p2 = -1;
        FindCornerStartPair(e1, p1, e2, p2);
        TOutlinePath* pathA = nullptr;
        TOutlinePath* pathB = nullptr;
        if (!ElementAsPath(e1, pathA) || !ElementAsPath(e2, pathB)) {
            return;
        }
        TContour& contourA = pathA->Contour();
        TContour& contourB = pathB->Contour();
        // Both corners lose their flags before anything else, so that each round uses up two
        // corners and the loop comes to an end. It also has to precede the copying, since B itself
        // is among the copied points and would otherwise bring its corner flag along.
        contourA.Items(p1)->Flags = {};
        contourB.Items(p2)->Flags = {};
        // Two corners of one contour are not joined; they only drop out of the search.
        if (e1 == e2) {
            continue;
        }
        // B's contour goes in whole, from the point after B round to B, so that it runs from A's corner
        // and comes back to it.
        const int32_t countB = contourB.Count();
        // With p1 = 2, p2 = 1 and four points in B's contour, k runs from 1 to 4, takes B's points
        // 2, 3, 0 and 1 and puts them at 3, 4, 5 and 6 in A's contour.
        for (int32_t k = 1; k <= countB; ++k) {
            const TTrueTypePoint& source = *contourB.RealPoint(int64_t{p2} + k);
            TTrueTypePoint* copy =
                contourA.InsertNewCoordinatePoint(p1 + k, source.Coordinate, source.OnCurve);
            copy->Assign(source);
        }
        // FindCornerStartPair walks upward, so e2 lies after e1 and the deletion does not shift
        // A's element. It has to wait until the copying is done, as contourB belongs to the
        // deleted element.
        Delete(e2);
    }
}

// ---------------------------------------------------------------------------------------------------
// Hollow outlines

void TOutlineElements::MakeHollow(int32_t SizeX, int32_t SizeY) {
    // Runs from the end because each path gains a new element at its own index and moves up by
    // one. From A, B the list becomes A, B', B and then A', A, B', B. An upward walk would meet
    // the shifted source again and hollow it once more.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TOutlinePath* source = Items(i)->AsPath();
        if (source == nullptr) {
            continue;
        }
        TContour& s = source->Contour();
        // Brought to the common direction before the copy is taken, so that both contours of the
        // pair enter the thickness change running the same way.
        if (!CommonDirection(s)) {
            ChangeDirection(s);
        }
        TContour& n = InsertPath(i, s.BezierCurve())->Contour();
        n.Assign(s);
        // Integer division truncates toward zero, so an odd thickness loses its odd unit on both sides.
        qm::ChangeThickness(n, SizeX / 2, SizeY / 2);
        // Division truncates the same way for both signs, so the two contours get opposite sizes
        // of equal amount: a SizeX of 15 gives 7 for the new contour and -7 for the source.
        qm::ChangeThickness(s, (-SizeX) / 2, (-SizeY) / 2);
        // One of the pair runs the common way, the other against it, so the band between them fills.
        if (CommonDirection(n)) {
            ChangeDirection(s);
        } else {
            ChangeDirection(n);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Compatible element order

namespace {

// Null stands for an index without a component. The search in MatchComponentOrder also asks for
// indexes past the end of the main list and counts on null there.
const TCompositeMember* ComponentMemberAt(const TOutlineElements& aElements, int32_t aIndex) {
    TOutlineComponent* component = nullptr;
    return aElements.ElementAsComponent(aIndex, component) ? component->fCompositeMember.get() : nullptr;
}

// The contour can be changed even though the list is passed as const. MatchContourOrder keeps the
// main list's contours behind const pointers, so only this list's contours are altered.
TContour* PathContourAt(const TOutlineElements& aElements, int32_t aIndex) {
    TOutlinePath* path = nullptr;
    return aElements.ElementAsPath(aIndex, path) ? path->fContour.get() : nullptr;
}

// Compares the offsets alone; any other difference between the two members does not count.
double MemberDistance(const TCompositeMember& a, const TCompositeMember& b) {
    return TIntersecting::DistanceBetweenPoints(TCoordinatePoint{a.offsetX, a.offsetY},
                                                TCoordinatePoint{b.offsetX, b.offsetY});
}

} // namespace

void TOutlineElements::PerformMakeCompatible(const TOutlineElements& aMainElements) {
    // Matching a list with itself has nothing to do, and this way it sends no notification either.
    if (&aMainElements == this) {
        return;
    }
    // Components go first because their moves, insertions and deletions shift the paths between
    // them. The contours are paired by index, so they can be matched only after those indexes have
    // settled.
    MatchComponentOrder(aMainElements);
    MatchContourOrder(aMainElements);
    Changed();
}

void TOutlineElements::MatchComponentOrder(const TOutlineElements& aMainElements) {
    const TOutlineElements& main = aMainElements;
    // Each of the main list's components gets a component of its glyph at its position, taken from
    // further on unless that one already stands where the main list has the same glyph.
    for (int32_t i = 0; i < main.Count(); ++i) {
        const TCompositeMember* a = ComponentMemberAt(main, i);
        if (a == nullptr) {
            continue;
        }
        const TGlyphContainer* glyph = GetMemberGlyph(a);
        int32_t found = -1;
        // Places before i are already settled, so the search starts at i itself.
        for (int32_t j = i; j < Count() && found < 0; ++j) {
            const TCompositeMember* s = ComponentMemberAt(*this, j);
            if (s == nullptr || GetMemberGlyph(s) != glyph) {
                continue;
            }
            // A component at i is exempt from the check below: it has the wanted glyph and simply
            // stays. For main glyphs P, P and own glyphs Q, P, the P at 1 is passed over for place
            // 0 because it already suits place 1. A new P goes in at 0, which gives P, Q, P; the
            // last P then moves to 1, and Q ends up as the surplus component that is deleted
            // below.
            const TCompositeMember* m = j != i ? ComponentMemberAt(main, j) : nullptr;
            if (m != nullptr && GetMemberGlyph(m) == GetMemberGlyph(s)) {
                continue;
            }
            found = j;
        }
        if (found >= 0) {
            MoveEx(found, i);
        } else {
            // A list shorter than the main one gets the new component at its end.
            InsertComponent(std::min(i, Count()))->CompositeMember().AssignEx(*a);
        }
    }
    // Two components of one glyph whose offsets suit the other's place better trade places.
    for (int32_t i = 0; i < main.Count(); ++i) {
        const TCompositeMember* a = ComponentMemberAt(main, i);
        if (a == nullptr) {
            continue;
        }
        int32_t best = -1;
        // Starts below zero so that a pair of exact fits, whose distances add up to 0, is still
        // accepted.
        double bestScore = -1;
        for (int32_t j = i + 1; j < Count(); ++j) {
            const TCompositeMember* c = ComponentMemberAt(*this, i);
            const TCompositeMember* d = ComponentMemberAt(*this, j);
            if (c == nullptr || d == nullptr) {
                continue;
            }
            if (j < main.Count()) {
                const TCompositeMember* b = ComponentMemberAt(main, j);
                if (b == nullptr || GetMemberGlyph(b) != GetMemberGlyph(a)) {
                    continue;
                }
                const double d1 = MemberDistance(*a, *c);
                const double d2 = MemberDistance(*a, *d);
                const double d3 = MemberDistance(*b, *c);
                // c, now at i, must lie more than twice as far from a as d does, and more than
                // twice as far from a as from its other place b. With a at 0, b at 100, c at 98
                // and d at 3 on one line, d1 is 98, d2 is 3 and d3 is 2, so the pair qualifies
                // with a score of 5.
                if (d1 > 2 * d2 && d1 > 2 * d3 && d2 + d3 > bestScore) {
                    best = j;
                    bestScore = d2 + d3;
                }
            } else {
                // The main list has no element at j, so there is no b to compare with and only the
                // fit to a is judged. With c 50 away from a and d 10 away, 50 exceeds 20 and d
                // qualifies.
                const double d1 = MemberDistance(*a, *c);
                const double d2 = MemberDistance(*a, *d);
                if (d1 > 2 * d2 && d1 + d2 > bestScore) {
                    best = j;
                    bestScore = d1 + d2;
                }
            }
        }
        if (best >= 0) {
            MoveEx(i, best);
        }
    }
    // Components beyond the main list's number of them have no partner to interpolate with.
    ClearMarks();
    // Counted instead of compared by index, since paths may stand between the components of either
    // list.
    int32_t mainComponents = 0;
    for (const TOutlineElement* element : main) {
        if (element->AsComponent() != nullptr) {
            ++mainComponents;
        }
    }
    int32_t seen = 0;
    for (TOutlineElement* element : *this) {
        // The counter goes up only for components, because the left side of the && is tested
        // first. With two components in the main list, the third and later ones here are marked.
        if (element->AsComponent() != nullptr && ++seen > mainComponents) {
            element->MarkForDeletion();
        }
    }
    DeleteMarkedElements();
}

void TOutlineElements::MatchContourOrder(const TOutlineElements& aMainElements) {
    const TOutlineElements& main = aMainElements;
    // Each exchange puts another contour at i, which is then compared afresh and may be exchanged
    // again. The limit stops a chain of exchanges that would not settle by itself.
    constexpr int32_t kMaxRounds = 6;
    for (int32_t i = 0; i < main.Count() && i < Count(); ++i) {
        TComparedContours r;
        // The contour r was measured against: after an exchange it stands at index i.
        TContour* matched = nullptr;
        for (int32_t round = 0; round < kMaxRounds; ++round) {
            int32_t best = -1;
            double bestScore = -1;
            // Reset in each round, so that the result of an earlier round is not applied below to
            // a contour it was not measured on.
            r = TComparedContours();
            matched = nullptr;
            const TContour* cm = PathContourAt(main, i);
            TContour* s = PathContourAt(*this, i);
            if (cm != nullptr && s != nullptr) {
                const TComparedContours c0 = CompareEx(*cm, *s);
                r = c0;
                matched = s;
                for (int32_t k = i + 1; k < Count(); ++k) {
                    TContour* sk = PathContourAt(*this, k);
                    if (sk == nullptr) {
                        continue;
                    }
                    const TComparedContours ck = CompareEx(*cm, *sk);
                    if (!ck.Valid) {
                        continue;
                    }
                    const TContour* mk = k < main.Count() ? PathContourAt(main, k) : nullptr;
                    // The contour at i cannot be matched with cm at all, so a valid candidate is
                    // taken without weighing scores. After the exchange the next round starts from
                    // a valid comparison and can look for a better one.
                    if (!c0.Valid) {
                        best = k;
                        bestScore = -1;
                        r = ck;
                        matched = sk;
                    } else if (mk != nullptr) {
                        const TComparedContours a = CompareEx(*mk, *s);
                        const TComparedContours b = CompareEx(*mk, *sk);
                        // A lower score is a better match. This first test drops k when the
                        // crossed pairing scores at least twice as badly as the present one: with
                        // 100 for the present pairing, a crossed sum of 150 goes on to the closer
                        // test and one of 220 does not.
                        if (!a.Valid || !b.Valid || !(2 * (c0.Score + b.Score) > ck.Score + a.Score)) {
                            continue;
                        }
                        // Judged again with every contour taken relative to the centre of its pair.
                        const TCoordinatePoint p = MidPoint(CalcCenter(*cm), CalcCenter(*mk));
                        // Taking each list's pair relative to its own midpoint removes a shift
                        // that the whole pair shares. Main centres at 0 and 100 have their
                        // midpoint at 50, and centres at 300 and 400 here have it at 350, so in
                        // both lists the contours lie at -50 and +50.
                        const TCoordinatePoint q = MidPoint(CalcCenter(*s), CalcCenter(*sk));
                        const double e = ScoreContourMatch(c0, *cm, *s, p, q);
                        const double f = ScoreContourMatch(b, *mk, *sk, p, q);
                        const double g = ScoreContourMatch(ck, *cm, *sk, p, q);
                        const double h = ScoreContourMatch(a, *mk, *s, p, q);
                        // Both present matches have to be worse than the average of the crossed
                        // ones, not just their sum. Scores e = 40 and f = 30 against g = 10 and h
                        // = 20 pass, as both exceed 15; with f = 12 the exchange is refused. The
                        // negated form also refuses when a score is not a number.
                        if (!(e > (g + h) / 2 && f > (g + h) / 2)) {
                            continue;
                        }
                        if (best < 0) {
                            best = k;
                            bestScore = g;
                            r = ck;
                            matched = sk;
                        } else if (bestScore > g) {
                            best = k;
                            bestScore = -1;
                            r = ck;
                            matched = sk;
                        }
                    } else if (k >= main.Count() && 2 * c0.Score > ck.Score) {
                        best = k;
                        bestScore = -1;
                        r = ck;
                        matched = sk;
                    }
                }
            }
            if (best < 0) {
                break;
            }
            // An exchange touches just the two places, so the elements between them keep their
            // indexes and their pairing with the main list.
            Exchange(best, i);
            Changed();
        }
        // However the rounds ended, r was measured on the contour that now stands at i: without a
        // better candidate it is the comparison of the contour already there, and after a last
        // exchange it is that of the one just brought in.
        if (r.Valid && matched != nullptr) {
            if (r.StartIndex != 0) {
                // Has to come before the reversal, because StartIndex counts the points in the
                // order in which they were compared.
                matched->SetFirstPoint(r.StartIndex);
            }
            if (!r.SameDirection) {
                ChangeDirection(*matched);
            }
        }
    }
}

} // namespace qm
