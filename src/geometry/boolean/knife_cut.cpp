#include "geometry/boolean/knife_cut.h"

#include "geometry/boolean/combiner.h"
#include "geometry/boolean/crossings.h"
#include "geometry/boolean/point_location.h"
#include "geometry/contour_cleanup.h"
#include "geometry/contour_direction.h"
#include "geometry/outline_contours_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace qm {

namespace {

// A piece that grows beyond this many points is taken for a walk that lost its way.
constexpr int32_t kMaxCutPiecePoints = 20500;

int32_t CrossingLinkCount(const TTrueTypePointMSI& aPoint) {
    return aPoint.CrossContourPointList.Count();
}

// The next point of K, from aFrom on, at which a piece may start: a crossing not yet passed as often as
// its links allow. Sets aCrossed when a crossing is met on the way; -1 when none is left.
int32_t FindPieceStart(const TContourMSIList& aBudget, const TContourMSI& K, int32_t aFrom, bool& aCrossed) {
    for (int32_t i = aFrom; i < K.Count(); ++i) {
        aBudget.CheckTimeout();
        const TTrueTypePointMSI& p = *K.Items(i);
        const int32_t links = CrossingLinkCount(p);
        if (links > 0) {
            aCrossed = true;
            if (p.AlreadyWalked < 2 * links) {
                return i;
            }
        }
    }
    return -1;
}

// A line whose ends are the same point crosses nothing: it has no side for the walk to follow.
bool LineIsPoint(const TLineDouble& aCutLine) {
    return TCoordinatePoint::IsEqual(aCutLine.Point1, aCutLine.Point2);
}

// Everything that decides a piece walk's next step. The walk is deterministic in it, so a walk that comes
// back to a state it was in goes round the same loop for ever and never closes: a line running along a
// contour's edge in both directions, or crossings that coincide where a contour collapses to a point.
struct TPieceWalkState {
    const TContourMSI* Contour;
    int32_t Index;
    bool Back;
    bool Closed;
    int32_t LastOnL;
    int32_t Inside;
    bool TurnsOdd;
    bool TurnedBefore;
    auto Key() const {
        return std::tie(Contour, Index, Back, Closed, LastOnL, Inside, TurnsOdd, TurnedBefore);
    }
    bool operator<(const TPieceWalkState& o) const { return Key() < o.Key(); }
};

// The points whose walk counter one step of a piece walk raised: the point appended and, when the walk
// changed contour, the point it moved to.
struct TPieceWalkStep {
    TTrueTypePointMSI* Appended;
    TTrueTypePointMSI* MovedTo;
};

// A walk caught in a loop would go round it until the piece outgrew kMaxCutPiecePoints points and was
// dropped; the loop's points get the walk counts of those rounds, so that later starts are chosen as they
// would have been.
void CountRemainingLoopRounds(const std::vector<TPieceWalkStep>& aSteps, std::size_t aLoopStart,
                              std::size_t aRemaining) {
    const std::size_t period = aSteps.size() - aLoopStart;
    for (std::size_t k = 0; k < period; ++k) {
        const int32_t rounds = static_cast<int32_t>(aRemaining / period + (k < aRemaining % period ? 1 : 0));
        const TPieceWalkStep& step = aSteps[aLoopStart + k];
        step.Appended->AlreadyWalked += rounds;
        if (step.MovedTo != nullptr) {
            step.MovedTo->AlreadyWalked += rounds;
        }
    }
}

bool ContourCoordinatesFinite(const TContour& aContour) {
    for (const TTrueTypePoint* p : aContour) {
        if (!std::isfinite(p->Coordinate.X) || !std::isfinite(p->Coordinate.Y)) {
            return false;
        }
    }
    return true;
}

// The contours that take part: those with points. Quadratic and cubic contours cannot be cut together.
void CheckOneCurveKind(const TOutlineContours& aSource) {
    bool haveKind = false;
    TBezierCurve kind = TBezierCurve::bcQuadraticTTF;
    for (const TContour* c : aSource) {
        if (c->Count() == 0) {
            continue;
        }
        if (!haveKind) {
            kind = c->BezierCurve();
            haveKind = true;
        } else if (c->BezierCurve() != kind) {
            RaiseMSIError(SMSICubicWithQuadratic);
        }
    }
}

// Drops every crossing link of the line and of the list's contours, so that none names the line once it
// is freed.
struct TCrossingLinkGuard {
    TContourMSIList& List;
    TContourMSI& Line;
    ~TCrossingLinkGuard() {
        ClearAllConnections(List);
        Line.ClearConnections();
    }
};

// The signed areas summed over the contours (holes run the other way and count negative).
double TotalSignedArea(const TOutlineContours& aContours) {
    double area = 0;
    for (const TContour* contour : aContours) {
        area += CalcContourArea(*contour);
    }
    return area;
}

// The pieces hold the source's ink within 0.1 % (at least 1 square unit).
bool PiecesKeepArea(const TOutlineContours& aSource, const TOutlineContours& aPieces) {
    const double before = std::fabs(TotalSignedArea(aSource));
    const double after = std::fabs(TotalSignedArea(aPieces));
    return std::fabs(before - after) <= std::max(1.0, before * 1e-3);
}

// Cuts the contours of aSource with points (all assumed finite and of one kind) into aPieces, cleaned and
// without pieces of fewer than 3 points. On ccrInternalFailure aPieces holds copies of aSource instead.
TCutThroughResult CutSourceIntoPieces(const TContourMSIManager& aManager, const TOutlineContours& aSource,
                                      const TLineDouble& aCutLine, TOutlineContours& aPieces) {
    TCutThroughResult r;
    {
        std::unique_ptr<TContourMSIList> list = aManager.NewList();
        for (const TContour* contour : aSource) {
            list->CheckTimeout();
            if (contour->Count() == 0) {
                continue;
            }
            // Assign takes the contour's own curve kind.
            auto working = std::make_unique<TContourMSI>(aManager.BezierCurve());
            working->Assign(*contour);
            list->Add(working.release());
        }
        std::unique_ptr<TContourMSIList> pieces = aManager.NewList();
        r = PerformCutThroughContours(*list, aCutLine, *pieces);
        if (r != TCutThroughResult::ccrInternalFailure) {
            AddToContours(*pieces, aPieces);
        }
    }
    if (r == TCutThroughResult::ccrInternalFailure) {
        // Nothing was cut: the contours come back as the caller cleaned them rather than vanish.
        aPieces.Clear();
        aPieces.AddContours(aSource);
        return r;
    }
    aPieces.RemoveRedundantPoints(false, false, 0.0, 0.0);
    for (int32_t i = aPieces.Count() - 1; i >= 0; --i) {
        aManager.CheckTimeout();
        if (aPieces.Items(i)->Count() < 3) {
            aPieces.Delete(i);
        }
    }
    // A cut divides the outline, it never removes ink: when the pieces do not cover the area of the
    // source (walks on degenerate arrangements can be dropped whole), the cut failed, and the contours
    // come back uncut rather than vanish under the knife.
    if (r == TCutThroughResult::ccrCutPerformed && !PiecesKeepArea(aSource, aPieces)) {
        aPieces.Clear();
        aPieces.AddContours(aSource);
        return TCutThroughResult::ccrInternalFailure;
    }
    return r;
}

void MovePiecesToTarget(TOutlineContours& aPieces, TOutlineContours& aTarget) {
    while (aPieces.Count() > 0) {
        aTarget.Add(aPieces.ExtractItem(0));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The manager's entries

TCutThroughResult TContourMSIManager::CutThroughContours(TOutlineContours& aSource,
                                                         const TLineDouble& aCutLine) {
    if (aSource.Count() == 0) {
        return TCutThroughResult::ccrNoIntersection;
    }
    TOutlineContours pieces(true);
    if (LineIsPoint(aCutLine)) {
        pieces.AddContours(aSource);
        MovePiecesToTarget(pieces, OutlineContours);
        return TCutThroughResult::ccrNoIntersection;
    }
    bool finite = true;
    for (const TContour* c : aSource) {
        finite = finite && ContourCoordinatesFinite(*c);
    }
    if (!finite || !std::isfinite(aCutLine.x1()) || !std::isfinite(aCutLine.y1()) ||
        !std::isfinite(aCutLine.x2()) || !std::isfinite(aCutLine.y2())) {
        // A NaN or infinite coordinate has no place in the plane: nothing is cut and nothing is lost.
        pieces.AddContours(aSource);
        MovePiecesToTarget(pieces, OutlineContours);
        return TCutThroughResult::ccrInternalFailure;
    }
    aSource.RemoveRedundantPoints(false, false, 0.0, 0.0);
    CheckOneCurveKind(aSource);
    const TCutThroughResult r = CutSourceIntoPieces(*this, aSource, aCutLine, pieces);
    MovePiecesToTarget(pieces, OutlineContours);
    return r;
}

bool TContourMSIManager::CutThroughContour(TContour& aSource, const TLineDouble& aCutLine) {
    if (aSource.Count() <= 1) {
        return false;
    }
    TOutlineContours single(false);
    single.Add(&aSource);
    TOutlineContours pieces(true);
    if (LineIsPoint(aCutLine) || !ContourCoordinatesFinite(aSource) || !std::isfinite(aCutLine.x1()) ||
        !std::isfinite(aCutLine.y1()) || !std::isfinite(aCutLine.x2()) || !std::isfinite(aCutLine.y2())) {
        pieces.AddContours(single);
        MovePiecesToTarget(pieces, OutlineContours);
        return true;
    }
    RemoveRedundantPoints(aSource, false, false, 0.0, 0.0);
    if (aSource.Count() <= 1) {
        return false;
    }
    CutSourceIntoPieces(*this, single, aCutLine, pieces);
    MovePiecesToTarget(pieces, OutlineContours);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Working lists

TCutThroughResult PerformCutThroughContours(TContourMSIList& aList, const TLineDouble& TheCutLine,
                                            TContourMSIList& TheNewContourMSIList) {
    if (LineIsPoint(TheCutLine)) {
        for (int32_t k = aList.Count() - 1; k >= 0; --k) {
            aList.CheckTimeout();
            auto copy = std::make_unique<TContourMSI>(aList.Get(k)->BezierCurve());
            copy->ListCopy(*aList.Get(k));
            TheNewContourMSIList.Add(copy.release());
        }
        return TCutThroughResult::ccrNoIntersection;
    }
    auto line = std::make_unique<TContourMSI>(TBezierCurve::bcQuadraticTTF);
    for (const TCoordinatePoint& c : {TheCutLine.Point1, TheCutLine.Point2}) {
        auto point = std::make_unique<TTrueTypePointMSI>();
        point->Coordinate = c;
        point->OnCurve = true;
        line->Add(point.release());
    }
    TContourMSI& L = *line;
    const TCrossingLinkGuard guard{aList, L};

    for (int32_t k = aList.Count() - 1; k >= 0; --k) {
        aList.CheckTimeout();
        TContourMSI& K = *aList.Get(k);
        // The line is open: its closing segment back to the start is no part of the cut.
        if (!PrepairConnectionsBetweenTwoContours(aList, L, K, 2 * K.Count(), true)) {
            return TCutThroughResult::ccrInternalFailure;
        }
    }

    for (int32_t later = aList.Count() - 1; later >= 0; --later) {
        const TContourMSI& b = *aList.Get(later);
        if (b.NumberOfConnectionsWithContour(&L) <= 0) {
            continue;
        }
        for (int32_t earlier = 0; earlier < later; ++earlier) {
            aList.CheckTimeout();
            const TContourMSI& a = *aList.Get(earlier);
            if (a.NumberOfConnectionsWithContour(&L) > 0 &&
                OverlapStatus(b, a) == TOverlapStatus::osOverlapping) {
                return TCutThroughResult::ccrOverlappingContours;
            }
        }
    }

    // The line then runs from its first crossing to its last, unless an end lies on a contour.
    if (L.Count() > 1) {
        if (CrossingLinkCount(*L.Items(L.Count() - 1)) == 0) {
            L.Delete(L.Count() - 1);
        }
        if (CrossingLinkCount(*L.Items(0)) == 0) {
            L.Delete(0);
        }
    }

    TCutThroughResult r = TCutThroughResult::ccrNoIntersection;
    for (int32_t k = aList.Count() - 1; k >= 0; --k) {
        aList.CheckTimeout();
        if (CutThroughContour(aList, k, L, TheNewContourMSIList)) {
            r = TCutThroughResult::ccrCutPerformed;
        }
    }
    return r;
}

bool CutThroughContour(TContourMSIList& aList, int32_t Index, TContourMSI& TheCutContour,
                       TContourMSIList& TheNewContourMSIList) {
    TContourMSI& K = *aList.Get(Index);
    TContourMSI& L = TheCutContour;
    if (K.Count() == 0) {
        return false;
    }
    bool crossed = false;
    int32_t s = L.Count() > 0 ? FindPieceStart(aList, K, 0, crossed) : -1;
    while (s >= 0) {
        TContourMSI* W = new TContourMSI(K.BezierCurve());
        TheNewContourMSIList.Add(W);
        int32_t i = s;
        TContourMSI* C = &K;
        bool back = false;
        int32_t inside = 0;
        bool closed = false;
        int32_t turns = 0;
        int32_t lastOnL = -1;
        const int32_t lastL = L.Count() - 1;
        bool ended = false;
        std::map<TPieceWalkState, std::size_t> seen;
        std::vector<TPieceWalkStep> steps;
        while (!ended) {
            aList.CheckTimeout();
            if (W->Count() > 0) {
                const TPieceWalkState state{C, i, back, closed, lastOnL, inside, turns % 2 == 1, turns > 1};
                const auto [at, isNew] = seen.emplace(state, steps.size());
                if (!isNew) {
                    const std::size_t remaining = static_cast<std::size_t>(kMaxCutPiecePoints + 1) -
                                                  static_cast<std::size_t>(W->Count());
                    CountRemainingLoopRounds(steps, at->second, remaining);
                    inside = 2;
                    break;
                }
            }
            TTrueTypePointMSI* p = C->Items(i);
            W->Add(p);
            ++p->AlreadyWalked;
            const TTrueTypePointMSI* handled = p;
            TTrueTypePointMSI* movedTo = nullptr;

            if (W->Count() > 1 && CrossingLinkCount(*p) > 0) {
                const TCrossPointList& links = p->CrossContourPointList;
                const TCrossContourPointItem* link = nullptr;
                for (int32_t k = 0; k < links.Count() && link == nullptr; ++k) {
                    if (links.Get(k)->Contour == &K) {
                        link = links.Get(k);
                    }
                }
                if (link == nullptr) {
                    link = links.Get(links.Count() - 1);
                }
                TContourMSI* T = link->Contour;
                const int32_t j = T != nullptr ? T->IndexOf(link->Point) : -1;
                ++turns;
                bool moved = false;
                if (j < 0) {
                    // A link that names no point of its contour: this walk cannot be trusted.
                    inside = 2;
                } else if (T == &L) {
                    const int32_t before =
                        j == 0 ? 0
                               : GetLocationUnitedDirection(aList, HalfWayAfterPoint(L, L.PreviousIndex(j)));
                    const int32_t after =
                        j == lastL ? 0 : GetLocationUnitedDirection(aList, HalfWayAfterPoint(L, j));
                    const bool touch = turns > 1 && turns % 2 == 1 &&
                                       ((j == 0 && lastOnL != 0 && std::abs(lastOnL - j) == 1) ||
                                        (j == lastL && lastOnL != j && std::abs(lastOnL - j) == 1));
                    if (!touch && (before != 0 || after != 0)) {
                        C = &L;
                        i = j;
                        if (before == 0) {
                            back = false;
                        } else if (after == 0) {
                            back = true;
                        } else {
                            const TCoordinatePoint tb = HalfWayAfterPoint(L, L.PreviousIndex(j));
                            const TCoordinatePoint ta = HalfWayAfterPoint(L, j);
                            if (PointInContour(K, tb.X, tb.Y)) {
                                back = true;
                            }
                            if (PointInContour(K, ta.X, ta.Y)) {
                                back = false;
                            }
                        }
                        if (i == 0) {
                            back = false;
                        } else if (i == lastL) {
                            back = true;
                        }
                        moved = true;
                    }
                    lastOnL = j;
                    if (p == W->Items(0)) {
                        closed = true;
                    }
                } else {
                    if (T == &K || closed || !PointInContour(K, p->Coordinate.X, p->Coordinate.Y) ||
                        p == L.Items(0) || p == L.Items(lastL)) {
                        C = T;
                        i = j;
                        back = false;
                        moved = true;
                    } else {
                        // The line runs through another contour inside K here.
                        ++inside;
                    }
                }
                if (moved) {
                    movedTo = C->Items(i);
                    ++movedTo->AlreadyWalked;
                    handled = movedTo;
                }
            }
            steps.push_back({p, movedTo});

            i = back ? C->PreviousIndex(i) : C->NextIndex(i);
            if (W->Count() > kMaxCutPiecePoints) {
                inside = 2;
            }
            ended = inside > 1 || (W->Count() >= 2 && handled == W->Items(0) && C == &K);
            if (C == &L) {
                lastOnL = i;
            }
        }
        if (inside > 1) {
            TheNewContourMSIList.Delete(TheNewContourMSIList.Count() - 1);
        } else if (W->Count() > 1) {
            // The walk closes on the point where it started, reached along the other contour: the
            // piece must not repeat its first point as a zero-length closing edge.
            const TTrueTypePointMSI& first = *W->Items(0);
            const TTrueTypePointMSI& last = *W->Items(W->Count() - 1);
            if (first.OnCurve == last.OnCurve &&
                TCoordinatePoint::IsEqual(first.Coordinate, last.Coordinate)) {
                W->Delete(W->Count() - 1);
            }
        }
        s = FindPieceStart(aList, K, s + 1, crossed);
    }
    if (!crossed) {
        auto copy = std::make_unique<TContourMSI>(K.BezierCurve());
        copy->ListCopy(K);
        TheNewContourMSIList.Add(copy.release());
    }
    return crossed;
}

} // namespace qm
