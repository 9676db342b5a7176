#include "geometry/boolean/combiner.h"

#include "geometry/boolean/crossings.h"
#include "geometry/boolean/point_location.h"
#include "geometry/contour_cleanup.h"
#include "geometry/contour_keys.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm {

namespace {

constexpr uint64_t kDefaultCombineTimeoutMs = 5000;
constexpr int32_t kMaxPendingRegions = 400;
constexpr int32_t kMaxRegionWalkPoints = 20500;
// Contours whose point boxes lie farther apart than this are not searched for crossings.
constexpr double kContoursApartMargin = 1.0;

uint64_t ClampedCombineTimeout(uint64_t aTimeout) {
    return aTimeout >= 1 && aTimeout < kDefaultCombineTimeoutMs ? aTimeout : kDefaultCombineTimeoutMs;
}

// The contours this thread has found without redundant points, by everything the search for them reads
// (kind, closing, and every point's coordinates bit for bit, on-curve state and flags). The combiner
// cleans its source and its result, and a result contour often repeats a source contour point for point,
// as glyphs repeat each other's contours.
class CleanContourAnswers {
public:
    // RemoveRedundantPoints(aContour, false, false, 0, 0), passed over for a contour known to be clean.
    void Clean(TContour& aContour) {
        const uint64_t hash = TContourKey<kFields>::HashOf(aContour);
        const uint64_t generation = fNumbers.Generation();
        const uint32_t number = fNumbers.NumberOf(aContour, hash);
        if (fNumbers.Generation() != generation) {
            fClean.clear();
        }
        if (number < fClean.size() && fClean[number] != 0) {
            return;
        }
        // Nothing found is nothing removed: the contour is still the one the number stands for.
        if (!RemoveRedundantPoints(aContour, false, false, 0.0, 0.0)) {
            if (number >= fClean.size()) {
                fClean.resize(static_cast<std::size_t>(number) + 1, 0);
            }
            fClean[number] = 1;
        }
    }

private:
    static constexpr unsigned kFields = ckfClosed | ckfFlags;
    // Points held in the keys, a few dozen bytes each: a few megabytes per thread at most.
    static constexpr std::size_t kMaxKeptPoints = 1 << 17;

    TContourKeyNumbers<kFields> fNumbers{kMaxKeptPoints};
    std::vector<char> fClean;
};

// aContours.RemoveRedundantPoints(false, false, 0, 0), contour by contour as it does.
void RemoveRedundantPointsOf(TOutlineContours& aContours) {
    thread_local CleanContourAnswers answers;
    for (TContour* contour : aContours) {
        answers.Clean(*contour);
    }
}

bool SourceCoordinatesFinite(const TOutlineContours& aSource) {
    for (const TContour* contour : aSource) {
        for (const TTrueTypePoint* point : *contour) {
            if (!std::isfinite(point->Coordinate.X) || !std::isfinite(point->Coordinate.Y)) {
                return false;
            }
        }
    }
    return true;
}

// True when two contours can neither cross nor touch: both of one curve kind (a quadratic against a
// cubic contour must still be refused by the crossing search) and their boxes more than aMargin apart.
bool ContoursCannotMeet(const TContourMSI& a, const TContourMSI& b, double aMargin) {
    if (a.Count() == 0 || b.Count() == 0 ||
        (a.BezierCurve() == TBezierCurve::bcQuadraticTTF) !=
            (b.BezierCurve() == TBezierCurve::bcQuadraticTTF)) {
        return false;
    }
    // The boxes of all points, off-curve points included, so each whole outline lies in its box.
    const TContourPointBox p = ContourPointBox(a);
    const TContourPointBox q = ContourPointBox(b);
    return p.Right + aMargin < q.Left || q.Right + aMargin < p.Left || p.High + aMargin < q.Low ||
           q.High + aMargin < p.Low;
}

double SquaredPointDistance(const TTrueTypePointMSI& a, const TTrueTypePointMSI& b) {
    const double dx = a.Coordinate.X - b.Coordinate.X;
    const double dy = a.Coordinate.Y - b.Coordinate.Y;
    return dx * dx + dy * dy;
}

bool AlreadyWalkedWith(const TContourMSI& aContour, const TContourMSI* aOther) {
    return aContour.TheProcessedContours->ContourList.Contains(const_cast<TContourMSI*>(aOther));
}

int32_t WindingClassOf(const TContourMSI& aContour) {
    return aContour.UnitedDirection < 0 ? 0 : (aContour.UnitedDirection == 0 ? 1 : 2);
}

void DeleteDroppedRegions(TContourMSIList& aList) {
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        if (aList.Get(i)->ElementDepth2 == -1) {
            aList.Delete(i);
        }
    }
}

int32_t MaxElementDepth2(const TContourMSIList& aList) {
    int32_t result = 0;
    for (const TContourMSI* contour : aList.ContourList) {
        result = std::max(result, contour->ElementDepth2);
    }
    return result;
}

// What two equal contours share: their point counts, their on-curve counts and, since every point of
// one lies within 1e-7 of a point of the other, the sides of their point boxes within that much.
struct ContourEqualityKey {
    int32_t Count = 0;
    int32_t OnCurveCount = 0;
    TContourPointBox Box;
};

ContourEqualityKey EqualityKeyOf(const TContourMSI& aContour) {
    ContourEqualityKey key;
    key.Count = aContour.Count();
    for (const TTrueTypePointMSI* point : aContour) {
        if (point->OnCurve) {
            ++key.OnCurveCount;
        }
    }
    key.Box = ContourPointBox(aContour);
    return key;
}

// False only when the contours cannot be equal; the box sides get ten times the point tolerance, so
// rounding never rejects a pair that the point comparison would accept.
bool KeysMayBeEqual(const ContourEqualityKey& a, const ContourEqualityKey& b) {
    constexpr double kEqualityKeyTolerance = 1e-6;
    return a.Count == b.Count && a.OnCurveCount == b.OnCurveCount &&
           !(std::fabs(a.Box.Left - b.Box.Left) > kEqualityKeyTolerance ||
             std::fabs(a.Box.Right - b.Box.Right) > kEqualityKeyTolerance ||
             std::fabs(a.Box.Low - b.Box.Low) > kEqualityKeyTolerance ||
             std::fabs(a.Box.High - b.Box.High) > kEqualityKeyTolerance);
}

// RemoveEqualContours for a list whose contours before aFirstNew are already pairwise unequal (and
// unchanged since they were compared): only the contours from aFirstNew on are compared, with everything
// before them, in the same order and with the same survivors as the full comparison. aKeys holds the
// key of every contour of the list in order, or of the first ones only: the missing keys are taken
// here, and the keys of deleted contours go with them, so that a caller whose list only loses contours
// and gains new ones at its end can keep the keys from one call to the next.
void RemoveEqualNewContours(TContourMSIList& aList, int32_t aFirstNew,
                            std::vector<ContourEqualityKey>& aKeys) {
    for (std::size_t i = aKeys.size(); i < static_cast<std::size_t>(aList.Count()); ++i) {
        aKeys.push_back(EqualityKeyOf(*aList.Get(static_cast<int32_t>(i))));
    }
    if (aList.Count() < 2) {
        return;
    }
    // Only contours of one key can be equal, so the point lists are compared only there.
    std::vector<ContourEqualityKey>& keys = aKeys;
    int32_t firstNew = std::max(aFirstNew, 1);
    for (int32_t x = aList.Count() - 1; x >= firstNew; --x) {
        if (x >= aList.Count()) {
            continue;
        }
        for (int32_t y = x - 1; y >= 0; --y) {
            if (KeysMayBeEqual(keys[static_cast<std::size_t>(y)], keys[static_cast<std::size_t>(x)]) &&
                aList.Get(y)->IsEqual(*aList.Get(x))) {
                aList.Delete(y);
                keys.erase(keys.begin() + y);
                --x; // the kept contour moved down with the deletion
                if (y < firstNew) {
                    firstNew = std::max(firstNew - 1, 1);
                }
            }
        }
    }
}

void RemoveEqualNewContours(TContourMSIList& aList, int32_t aFirstNew) {
    std::vector<ContourEqualityKey> keys;
    keys.reserve(static_cast<std::size_t>(aList.Count()));
    RemoveEqualNewContours(aList, aFirstNew, keys);
}

// Whether the walks found the test points of one contour's pieces inside another. A trace asks
// the same questions again from every start on a contour, and no contour or point changes while it
// runs; every contour asked about is held until the trace ends, so no address of an entry can pass to
// a new contour.
class TraceLocationMemo {
public:
    TraceLocationMemo() : fHolder(0) {}

    bool Inside(const TContourMSI& aContour, const TContourMSI& aOther, int32_t aIndex) {
        const Key key{&aContour, &aOther, aIndex};
        const auto found = fMap.find(key);
        if (found != fMap.end()) {
            return found->second;
        }
        const bool inside = Target(aContour).InsideHalfWayAfterPoint(aOther, aIndex);
        Hold(aOther);
        fMap.emplace(key, inside);
        return inside;
    }

    // aContour read for location tests, once for the whole trace; aContour is held until the trace ends.
    const TLocationTarget& Target(const TContourMSI& aContour) {
        std::unique_ptr<TLocationTarget>& target = fTargets[&aContour];
        if (!target) {
            Hold(aContour);
            target = std::make_unique<TLocationTarget>(aContour);
        }
        return *target;
    }

    // Drops what was read of aContour for location tests; a later test reads it again. The contour stays
    // held, and the answers found for it stay kept.
    void Release(const TContourMSI& aContour) { fTargets.erase(&aContour); }

private:
    struct Key {
        const TContourMSI* Contour;
        const TContourMSI* Other;
        int32_t Index;
        bool operator==(const Key& b) const {
            return Contour == b.Contour && Other == b.Other && Index == b.Index;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            const std::size_t a = std::hash<const void*>()(k.Contour);
            const std::size_t b = std::hash<const void*>()(k.Other);
            return (a * 31 + b) * 1000003u + static_cast<std::size_t>(static_cast<uint32_t>(k.Index));
        }
    };

    void Hold(const TContourMSI& aContour) {
        if (std::find(fHeld.begin(), fHeld.end(), &aContour) == fHeld.end()) {
            fHeld.push_back(&aContour);
            fHolder.Add(const_cast<TContourMSI*>(&aContour));
        }
    }

    std::unordered_map<Key, bool, KeyHash> fMap;
    std::vector<const TContourMSI*> fHeld;
    TContourMSIList fHolder;
    // Declared after the holder, so that the targets go before the contours they read.
    std::unordered_map<const TContourMSI*, std::unique_ptr<TLocationTarget>> fTargets;
};

// The memo of the trace that runs on this thread, if any.
thread_local TraceLocationMemo* gTraceLocationMemo = nullptr;

bool InsideHalfWayAfterPoint(const TContourMSI& aContour, const TContourMSI& aOther, int32_t aIndex) {
    if (gTraceLocationMemo == nullptr) {
        return PointInsideHalfWayAfterPoint(aContour, aOther, aIndex);
    }
    return gTraceLocationMemo->Inside(aContour, aOther, aIndex);
}

// PointInsideHalfWayAfterPoint(aRegion, aInput, aIndex), with the region read once for all the tests of
// the trace that runs, if one does, against it; outside a trace, aTarget (when given) keeps aRegion as
// read by the first test for the caller's later ones.
bool InsideRegion(const TContourMSI& aRegion, const TContourMSI& aInput, int32_t aIndex,
                  std::optional<TLocationTarget>* aTarget) {
    if (gTraceLocationMemo != nullptr) {
        return gTraceLocationMemo->Target(aRegion).InsideHalfWayAfterPoint(aInput, aIndex);
    }
    if (aTarget != nullptr) {
        if (!*aTarget) {
            aTarget->emplace(aRegion);
        }
        return (*aTarget)->InsideHalfWayAfterPoint(aInput, aIndex);
    }
    return PointInsideHalfWayAfterPoint(aRegion, aInput, aIndex);
}

// Installs a memo for the trace that constructs it, and removes it however the trace ends.
class TraceLocationMemoScope {
public:
    TraceLocationMemoScope() : fOuter(gTraceLocationMemo) { gTraceLocationMemo = &fMemo; }
    ~TraceLocationMemoScope() { gTraceLocationMemo = fOuter; }
    TraceLocationMemo& Memo() { return fMemo; }
    TraceLocationMemoScope(const TraceLocationMemoScope&) = delete;
    TraceLocationMemoScope& operator=(const TraceLocationMemoScope&) = delete;

private:
    TraceLocationMemo fMemo;
    TraceLocationMemo* fOuter;
};

void OrientContourTo(TContourMSI& aContour, TContourDirection aWanted) {
    const TContourDirection current = ContourDirection(aContour);
    if ((aWanted == TContourDirection::cdClockwise && current == TContourDirection::cdCounterClockwise) ||
        (aWanted == TContourDirection::cdCounterClockwise && current == TContourDirection::cdClockwise)) {
        aContour.Reverse();
    }
}

// True when a stretch of aInput runs through aRegion's inside from one place on aRegion's outline to
// another: aRegion is then the outline of several neighbouring regions (a walk went round a corner
// where more than two contours meet), not one region of the arrangement, and the outline around them
// would give the whole a single winding number. A loop of aInput that leaves the outline and comes
// back to the same place only lies inside aRegion, like a contour nested in it, and splits nothing.
// aPoints indexes aRegion's points; aTarget, if given, keeps aRegion read for location tests (see
// InsideRegion).
bool InputSplitsRegion(const TContourMSI& aRegion, const TContourMSIPointIndex& aPoints,
                       const TContourMSI& aInput, std::optional<TLocationTarget>* aTarget = nullptr) {
    // The on-curve points of aInput on aRegion's outline, in aInput's order. Contours that only touch
    // keep a point each at the place they share, so the places are compared, not the points.
    if (aRegion.Count() == 0) {
        return false;
    }
    // Asked for every region and input, so the list's storage stays with the thread; no call runs
    // inside another.
    thread_local std::vector<int32_t> onOutline;
    onOutline.clear();
    for (int32_t k = 0; k < aInput.Count(); ++k) {
        const TTrueTypePointMSI* point = aInput.Items(k);
        if (point->OnCurve && aPoints.FirstIndexOfEqualPoint(*point) >= 0) {
            onOutline.push_back(k);
        }
    }
    const size_t n = onOutline.size();
    for (size_t s = 0; s < n && n > 1; ++s) {
        const int32_t from = onOutline[s];
        const int32_t to = onOutline[(s + 1) % n];
        if (aInput.Items(from)->IsEqual(*aInput.Items(to))) {
            continue;
        }
        // No crossing lies between two such points, so the first piece tells where the whole stretch
        // lies.
        if (InsideRegion(aRegion, aInput, from, aTarget)) {
            return true;
        }
    }
    return false;
}

// The walk on B has come to S, equal to the point before W's last one: it is walking back along the
// piece it came by, unless S is the control point shared by the two curves on either side of a cusp
// (W's last point), after which the walk goes on to another point (aNext) than the one before.
bool WalkTurnsBack(const TContourMSI& W, const TTrueTypePointMSI& S, const TTrueTypePointMSI& aNext) {
    if (S.OnCurve || W.Count() < 3 || !W.Items(W.Count() - 1)->OnCurve) {
        return true;
    }
    return aNext.IsEqual(*W.Items(W.Count() - 3));
}

// One walk round a region of the arrangement. It goes along A and, at a crossing where B runs into
// A's inside, over to B; along B it goes on until B leaves another contour at a point of A, where it
// goes back to A. It ends when it comes round to its first point.
class RegionWalk {
public:
    // The walk starts at A's point aStartOnA; aSkipFirstTurn keeps it from turning onto B right there.
    RegionWalk(TContourMSI& aA, TContourMSI& aB, TContourMSI* W, int32_t aStartOnA, bool aSkipFirstTurn)
        : A(aA), B(aB), fWalk(W), fIndexOnA(aStartOnA), fSkipTurnOntoB(aSkipFirstTurn),
          // Every turn of this walk adds a point or closes it, so this bound is never met by a sound
          // arrangement; it only keeps coincident points from spinning the walk for ever.
          fStepLimit(4 * (static_cast<int64_t>(A.Count()) + B.Count()) + 2 * kMaxRegionWalkPoints) {
        fWalk->TheProcessedContours->ListCopy(*A.TheProcessedContours);
        fWalk->TheProcessedContours->Add(&B);
        // Along B the walk gives up beyond this many points; along A it mostly stays within them.
        fWalk->SetCapacity(A.Count() + B.Count() + 2);
    }

    // True when the walk closed into a region, which then goes to P.
    bool Run(TContourMSIList& P) {
        while (true) {
            if (!StepWithinLimit()) {
                return false;
            }
            TTrueTypePointMSI* q = A.Items(fIndexOnA);
            if (!AddPointOfA(q)) {
                return false;
            }
            if (FindTurnOntoB(*q)) {
                const TLegEnd end = WalkAlongB();
                if (end == TLegEnd::closed) {
                    P.Add(fWalk.release());
                    return true;
                }
                if (end == TLegEnd::failed) {
                    return false;
                }
            } else {
                fIndexOnA = A.NextIndex(fIndexOnA);
                fSkipTurnOntoB = false;
            }
            if (fWalk->Count() > kMaxRegionWalkPoints) {
                return false;
            }
            if (ClosesAt(*A.Items(fIndexOnA))) {
                // A walk that never left A only went round A itself.
                if (fLeftA) {
                    P.Add(fWalk.release());
                    return true;
                }
                return false;
            }
        }
    }

private:
    enum class TLegEnd { backOnA, closed, failed };
    enum class TWayBack { none, found, blocked };

    bool StepWithinLimit() { return ++fSteps <= fStepLimit; }

    bool ClosesAt(const TTrueTypePointMSI& aPoint) const { return aPoint.IsEqual(*fWalk->Items(0)); }

    // Adds A's point q unless it repeats the last on-curve point; False when the walk turned back on
    // itself.
    bool AddPointOfA(TTrueTypePointMSI* q) {
        if (fWalk->Count() == 0) {
            fWalk->Add(q);
        } else if (fWalk->Count() > 1 && q->OnCurve && q->IsEqual(*fWalk->Items(fWalk->Count() - 2))) {
            return false;
        } else if (!fWalk->Items(fWalk->Count() - 1)->IsEqual(*q) || !q->OnCurve) {
            fWalk->Add(q);
        }
        return true;
    }

    // Whether the walk turns from A's point q onto B: at q's link to B, the pieces of B on one side of
    // it or on both lie inside A. Sets where on B the walk goes on and in which direction. Raises
    // SMSIAmbiguousTurn when the links leave more than one way.
    bool FindTurnOntoB(const TTrueTypePointMSI& q) {
        if (fSkipTurnOntoB) {
            return false;
        }
        bool found = false;
        for (int32_t l = 0; l < q.CrossContourPointList.Count(); ++l) {
            const TCrossContourPointItem* link = q.CrossContourPointList.Get(l);
            if (link->Contour != &B) {
                continue;
            }
            const int32_t linkIndex = B.IndexOf(link->Point);
            if (linkIndex < 0) {
                continue;
            }
            const bool beforeInside = InsideHalfWayAfterPoint(A, B, B.PreviousIndex(linkIndex));
            const bool afterInside = InsideHalfWayAfterPoint(A, B, linkIndex);
            if (beforeInside && afterInside) {
                if (found) {
                    RaiseMSIError(SMSIAmbiguousTurn);
                }
                found = true;
                fIndexOnB = linkIndex;
                // Both ways run inside: go the way whose next point lies nearer to where the walk came
                // from.
                const TTrueTypePointMSI& beforeLast = *fWalk->RealPoint(fWalk->Count() - 2);
                fBackwardsOnB = SquaredPointDistance(beforeLast, *B.RealPoint(linkIndex - 1)) <
                                SquaredPointDistance(beforeLast, *B.RealPoint(linkIndex + 1));
            } else if (beforeInside != afterInside) {
                if (!found) {
                    found = true;
                    fIndexOnB = linkIndex;
                    fBackwardsOnB = beforeInside;
                }
            } else if (found) {
                RaiseMSIError(SMSIAmbiguousTurn);
            }
        }
        return found;
    }

    // Walks along B from the turn until the walk closes, fails, or goes back to A (which it does not
    // do at the point where it came over).
    TLegEnd WalkAlongB() {
        fLeftA = true;
        bool justCameOver = true;
        while (true) {
            if (!StepWithinLimit()) {
                return TLegEnd::failed;
            }
            TTrueTypePointMSI* s = B.Items(fIndexOnB);
            const TWayBack wayBack = justCameOver ? TWayBack::none : FindWayBackToA(*s);
            if (wayBack == TWayBack::blocked) {
                return TLegEnd::failed;
            }
            if (ClosesAt(*s)) {
                return TLegEnd::closed;
            }
            const bool backToA = wayBack == TWayBack::found;
            if (!backToA) {
                fIndexOnB = fBackwardsOnB ? B.PreviousIndex(fIndexOnB) : B.NextIndex(fIndexOnB);
            }
            justCameOver = false;
            if (fWalk->Count() > A.Count() + B.Count()) {
                return TLegEnd::failed;
            }
            if (fWalk->Count() > 1 && s->IsEqual(*fWalk->Items(fWalk->Count() - 2)) &&
                WalkTurnsBack(*fWalk, *s, backToA ? *A.Items(fIndexOnA) : *B.Items(fIndexOnB))) {
                return TLegEnd::failed;
            }
            if (!s->IsEqual(*fWalk->Items(fWalk->Count() - 1))) {
                fWalk->Add(s);
            }
            if (backToA) {
                // Back on A at the point where it left B, the walk does not turn onto B again there.
                fSkipTurnOntoB = true;
                return TLegEnd::backOnA;
            }
        }
    }

    // Whether the walk goes back to A at B's point s: A passes through s, and at a link of s the
    // pieces of B on either side lie on different sides of the linked contour. The last such link
    // sets where on A the walk goes on; blocked when a link's point is not on A.
    TWayBack FindWayBackToA(const TTrueTypePointMSI& s) {
        // Whether A passes through this point does not depend on the link.
        if (s.CrossContourPointList.Count() == 0 || A.GetIndexOfEqualPoint(B, fIndexOnB, true) < 0) {
            return TWayBack::none;
        }
        TWayBack result = TWayBack::none;
        for (int32_t l = 0; l < s.CrossContourPointList.Count(); ++l) {
            const TCrossContourPointItem* link = s.CrossContourPointList.Get(l);
            const bool beforeInside = InsideHalfWayAfterPoint(*link->Contour, B, B.PreviousIndex(fIndexOnB));
            const bool afterInside = InsideHalfWayAfterPoint(*link->Contour, B, fIndexOnB);
            if (beforeInside != afterInside) {
                const int32_t indexOnA = A.GetIndexOfEqualPointByPoint(*link->Point);
                if (indexOnA < 0) {
                    return TWayBack::blocked;
                }
                fIndexOnA = indexOnA;
                result = TWayBack::found;
            }
        }
        return result;
    }

    TContourMSI& A;
    TContourMSI& B;
    std::unique_ptr<TContourMSI> fWalk;
    int32_t fIndexOnA;
    int32_t fIndexOnB = -1;
    bool fSkipTurnOntoB;
    bool fBackwardsOnB = false;
    // The walk has been on B at least once.
    bool fLeftA = false;
    int64_t fSteps = 0;
    const int64_t fStepLimit;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// The manager

TContourMSIManager::TContourMSIManager(TBezierCurve aBezierCurve, uint64_t aTimeout)
    : OutlineContours(true), fBezierCurve(aBezierCurve), fTimeout(ClampedCombineTimeout(aTimeout)),
      fStopwatch(fTimeout) {}

TContourMSIManager::~TContourMSIManager() = default;

void TContourMSIManager::CheckTimeout() const {
    if (fStopwatch.Spent()) {
        RaiseMSIError(SMSITimeout);
    }
}

std::unique_ptr<TContourMSIList> TContourMSIManager::NewList() const {
    // The lists of one operation keep the manager's deadline: a list would otherwise restart the clock,
    // and a remainder of 0 would even widen the budget to the default.
    const uint64_t used = fStopwatch.UsedMilliseconds();
    if (used >= fTimeout) {
        RaiseMSIError(SMSITimeout);
    }
    return std::make_unique<TContourMSIList>(fTimeout - used);
}

bool TContourMSIManager::OverlapAdd(TOutlineContours& aSource, TMSIOperation aOperation) {
    if (aSource.Count() == 0) {
        return false;
    }
    // A NaN or infinite coordinate has no place in the plane: refuse before any cleaning works on it.
    if (!SourceCoordinatesFinite(aSource)) {
        return false;
    }
    RemoveRedundantPointsOf(aSource);

    std::unique_ptr<TContourMSIList> inputs = NewList();
    for (const TContour* contour : aSource) {
        if (contour->Count() == 0) {
            continue;
        }
        auto working = std::make_unique<TContourMSI>(contour->BezierCurve());
        working->Assign(*contour);
        working->InsertImpliedOnCurves();
        inputs->Add(working.release());
    }

    if (!SplitSelfIntersectingContours(*inputs)) {
        // A failed split has already deleted contours whose points still carry links to them; no link
        // may outlive its contour, so none survives a failure.
        ClearAllConnections(*inputs);
        return false;
    }
    for (int32_t i = 0; i < inputs->Count(); ++i) {
        for (int32_t j = i + 1; j < inputs->Count(); ++j) {
            TContourMSI& a = *inputs->Get(i);
            TContourMSI& b = *inputs->Get(j);
            if (ContoursCannotMeet(a, b, kContoursApartMargin)) {
                continue;
            }
            const int32_t maxCount = a.Count() + b.Count() + 20;
            if (!PrepairConnectionsBetweenTwoContours(*inputs, a, b, maxCount, false)) {
                return false;
            }
        }
    }

    std::unique_ptr<TContourMSIList> regions = NewList();
    TraceElementaryContours(*inputs, *regions);
    RemoveEqualContours(*regions);
    ClassifyElementaryContours(*regions, *inputs);
    SelectByOperation(*regions, aOperation);

    TOutlineContours result(true);
    AddToContours(*regions, result);
    // A region lost or doubled on the way must not pass for a finished outline: the caller keeps its
    // own contours when this fails. The check reads the traced outline as it is; the cleaning below
    // may move an edge by a few hundredths of a unit where a control lies close to its chord.
    if (!CheckCombinedResult(*inputs, result, aOperation)) {
        return false;
    }
    RemoveRedundantPointsOf(result);
    for (int32_t i = result.Count() - 1; i >= 0; --i) {
        if (result.Items(i)->Count() < 3) {
            result.Delete(i);
        }
    }
    while (result.Count() > 0) {
        OutlineContours.Add(result.ExtractItem(0));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Tracing the elementary regions

void TContourMSIManager::TraceElementaryContours(TContourMSIList& M, TContourMSIList& R) {
    TraceLocationMemoScope scope;
    TraceLocationMemo& memo = scope.Memo();
    for (int32_t a = 0; a < M.Count(); ++a) {
        TContourMSI* contourA = M.Get(a);
        std::unique_ptr<TContourMSIList> pending = NewList();
        bool untouched = true;
        for (int32_t k = 0; k < contourA->Count(); ++k) {
            TTrueTypePointMSI* point = contourA->Items(k);
            for (int32_t l = 0; l < point->CrossContourPointList.Count(); ++l) {
                TContourMSI* other = point->CrossContourPointList.Get(l)->Contour;
                if (other == contourA || AlreadyWalkedWith(*contourA, other)) {
                    continue;
                }
                if (WalkContours(contourA, other, new TContourMSI(fBezierCurve), k, true, *pending)) {
                    untouched = false;
                }
            }
        }
        std::vector<const TContourMSI*> walkedTwice;
        // The equality keys of the waiting regions, in their order: none of them changes while it waits.
        std::vector<ContourEqualityKey> pendingKeys;
        // Once compared, the waiting regions stay pairwise unequal: the walks only append new ones.
        bool compared = false;
        while (pending->Count() > 0) {
            if (pending->Count() > kMaxPendingRegions) {
                RaiseMSIError(SMSITooManyRegions);
            }
            TContourMSI* region = pending->Get(0);
            const int32_t waiting = pending->Count();
            const bool secondWalk =
                std::find(walkedTwice.begin(), walkedTwice.end(), region) != walkedTwice.end();
            bool any = false;
            // Whether a contour already walked still runs through the region, asked once per contour.
            std::vector<std::pair<const TContourMSI*, bool>> splitBy;
            std::optional<TContourMSIPointIndex> regionPoints;
            auto splits = [&](const TContourMSI* other) {
                for (const auto& known : splitBy) {
                    if (known.first == other) {
                        return known.second;
                    }
                }
                if (!regionPoints) {
                    regionPoints.emplace(*region);
                }
                const bool result = InputSplitsRegion(*region, *regionPoints, *other);
                splitBy.emplace_back(other, result);
                return result;
            };
            for (int32_t k = 0; k < region->Count(); ++k) {
                CheckTimeout();
                const TTrueTypePointMSI* point = region->Items(k);
                if (point->CrossContourPointList.Count() == 0) {
                    continue;
                }
                TContourMSI* other = point->CrossContourPointList.Get(0)->Contour;
                if (other == region) {
                    continue;
                }
                // A contour already walked may still run through the region: where it shares corners
                // with another, the walk can have gone round several regions at once. The regions such
                // a second walk traces, and all traced from them, are not walked a second time again,
                // so that the queue ends.
                const bool again = AlreadyWalkedWith(*region, other);
                if (again && (secondWalk || !splits(other))) {
                    continue;
                }
                if (WalkContours(region, other, new TContourMSI(fBezierCurve), k, true, *pending)) {
                    any = true;
                    if (again || secondWalk) {
                        walkedTwice.push_back(pending->Get(pending->Count() - 1));
                    }
                }
            }
            if (!any) {
                R.Add(region);
            }
            // After the front goes, the regions that were waiting come first, those the walks added after.
            // No test reads the front region after this, so what was read of it goes.
            const int32_t known = compared ? waiting - 1 : 0;
            memo.Release(*region);
            pending->Delete(0);
            if (!pendingKeys.empty()) {
                pendingKeys.erase(pendingKeys.begin());
            }
            RemoveEqualNewContours(*pending, known, pendingKeys);
            compared = true;
            walkedTwice.erase(std::remove_if(walkedTwice.begin(), walkedTwice.end(),
                                             [&](const TContourMSI* c) {
                                                 return !pending->ContourList.Contains(
                                                     const_cast<TContourMSI*>(c));
                                             }),
                              walkedTwice.end());
        }
        if (untouched) {
            auto copy = std::make_unique<TContourMSI>(fBezierCurve);
            copy->ListCopy(*contourA);
            R.Add(copy.release());
        }
    }
}

bool TContourMSIManager::WalkContours(TContourMSI* A, TContourMSI* B, TContourMSI* W, int32_t i, bool skip,
                                      TContourMSIList& P) {
    RegionWalk walk(*A, *B, W, i, skip);
    return walk.Run(P);
}

// ---------------------------------------------------------------------------------------------------
// Steps on working lists

void AddToContours(const TContourMSIList& aList, TOutlineContours& TheOutlineContours) {
    for (const TContourMSI* working : aList.ContourList) {
        auto contour = std::make_unique<TContour>(working->BezierCurve());
        contour->SetCapacity(working->Count());
        for (const TTrueTypePointMSI* point : *working) {
            if (!point->IsVirtual()) {
                contour->AddNewPointDouble(point->Coordinate.X, point->Coordinate.Y, point->OnCurve);
            }
        }
        TheOutlineContours.Add(std::move(contour));
    }
}

void RemoveEqualContours(TContourMSIList& aList) {
    RemoveEqualNewContours(aList, 0);
}

void ClassifyElementaryContours(TContourMSIList& R, TContourMSIList& M) {
    for (TContourMSI* region : R.ContourList) {
        region->IsValidElementaryContour = false;
    }
    // Every input is read once for all regions. Whether a region lies apart from every input only
    // matters when no input holds it, so the full statuses are asked only then.
    TLocationPass pass;
    for (int32_t o = 0; o < M.Count(); ++o) {
        pass.Add(*M.Get(o));
    }
    for (int32_t x = R.Count() - 1; x >= 0; --x) {
        TContourMSI& region = *R.Get(x);
        const int32_t r = pass.Add(region);
        int32_t n = 0;
        bool contained = false;
        bool split = false;
        std::optional<TContourMSIPointIndex> regionPoints;
        // The region read once for the location tests of every input that may split it.
        std::optional<TLocationTarget> regionTarget;
        for (int32_t o = 0; o < M.Count() && !split; ++o) {
            R.CheckTimeout();
            if (pass.InsideOrEqual(r, o)) {
                contained = true;
                const TContourDirection direction = ContourDirection(*M.Get(o));
                if (direction == TContourDirection::cdClockwise) {
                    ++n;
                } else if (direction == TContourDirection::cdCounterClockwise) {
                    --n;
                }
            } else if ((regionPoints ? true : (regionPoints.emplace(region), true)) &&
                       InputSplitsRegion(region, *regionPoints, *M.Get(o), &regionTarget) &&
                       pass.Status(r, o) == TOverlapStatus::osOverlapping) {
                // A region is on one side of every input contour, unless it is several regions at once.
                split = true;
            }
        }
        bool none = true;
        for (int32_t o = 0; o < M.Count() && none && !contained && !split; ++o) {
            R.CheckTimeout();
            none = pass.Status(r, o) == TOverlapStatus::osNotOverlapping;
        }
        if (!split && (none || contained)) {
            region.IsValidElementaryContour = true;
            region.UnitedDirection = n;
            region.ElementDepth = 1;
        }
    }
    for (int32_t x = R.Count() - 1; x >= 0; --x) {
        if (!R.Get(x)->IsValidElementaryContour) {
            R.Delete(x);
        }
    }
}

void SelectByOperation(TContourMSIList& R, TMSIOperation aOperation) {
    TContourMSIList S(R.Timeout());
    S.Append(R);
    // A region the operation leaves empty stays as an unfilled region (winding 0) rather than being
    // dropped here: lying inside a filled region it is that region's hole, which the orientation below
    // keeps, and at the top level it goes like any other unfilled region. Dropping it would fill the
    // holes of an intersection (where the holes of two rings overlap) and of an exclusion (where a
    // region is covered twice).
    for (TContourMSI* region : S.ContourList) {
        const int32_t w = region->UnitedDirection;
        const bool coveredOnce = w >= -1 && w <= 1;
        if ((aOperation == TMSIOperation::opIntersection && coveredOnce) ||
            (aOperation == TMSIOperation::opExclusion && !coveredOnce)) {
            region->UnitedDirection = 0;
        }
    }
    CalculateElementDepth2(S);
    for (TContourMSI* contour : S.ContourList) {
        if (ContourDirection(*contour) == TContourDirection::cdCounterClockwise) {
            contour->Reverse();
        }
    }

    for (int32_t d = MaxElementDepth2(S); d >= 0; --d) {
        for (int32_t cls = 0; cls < 3; ++cls) {
            TContourMSIList group(R.Timeout());
            for (int32_t i = S.Count() - 1; i >= 0; --i) {
                TContourMSI* contour = S.Get(i);
                if (contour->ElementDepth2 == d && WindingClassOf(*contour) == cls) {
                    group.Add(contour);
                    S.Delete(i);
                }
            }
            JoinContours(group, R);
            S.Append(group);
        }
    }

    for (int32_t i = 0; i < S.Count(); ++i) {
        for (int32_t j = i + 1; j < S.Count(); ++j) {
            TContourMSI& a = *S.Get(i);
            TContourMSI& b = *S.Get(j);
            if (a.ElementDepth2 >= 0 && b.ElementDepth2 >= 0 && a.IsEqual(b)) {
                (b.ElementDepth2 < a.ElementDepth2 ? b : a).ElementDepth2 = -1;
            }
        }
    }
    DeleteDroppedRegions(S);
    CalculateElementDepth2(S);

    for (int32_t i = S.Count() - 1; i >= 0; --i) {
        TContourMSI& contour = *S.Get(i);
        if (contour.ElementDepth2 != 0) {
            continue;
        }
        if (contour.UnitedDirection == 0) {
            contour.ElementDepth2 = -1;
        } else {
            OrientContourTo(contour, contour.UnitedDirection > 0 ? TContourDirection::cdClockwise
                                                                 : TContourDirection::cdCounterClockwise);
        }
    }
    DeleteDroppedRegions(S);

    const int32_t maxDepth = MaxElementDepth2(S);
    for (int32_t k = 1; k <= maxDepth; ++k) {
        for (int32_t i = S.Count() - 1; i >= 0; --i) {
            TContourMSI& contour = *S.Get(i);
            if (contour.ElementDepth2 != k) {
                continue;
            }
            const TContourMSI* parent = GetParentContour(S, contour);
            const int32_t w = contour.UnitedDirection;
            if (parent == nullptr || parent->UnitedDirection == 0) {
                if (w == 0) {
                    contour.ElementDepth2 = -1;
                } else {
                    OrientContourTo(contour, w > 0 ? TContourDirection::cdClockwise
                                                   : TContourDirection::cdCounterClockwise);
                }
            } else if (w != 0) {
                contour.ElementDepth2 = -1;
            } else {
                // A region of winding 0 inside a filled one is its hole.
                OrientContourTo(contour, parent->UnitedDirection > 0 ? TContourDirection::cdCounterClockwise
                                                                     : TContourDirection::cdClockwise);
            }
        }
        DeleteDroppedRegions(S);
    }
    R.ListCopy(S);
}

} // namespace qm
