/*
 * Weighs deltas by location and folds variation headers together where one region can serve for
 * two. A region's weight is a product of one factor per axis position, and CalcAxisScalar chooses
 * between the plain rules and a version that continues the ramps past the axis ends. For
 * combining, SortVarHeadersForCombine orders the headers first, then TryCombineVarHeaders checks
 * that two regions differ on one axis and touch there, and asks its callback how far the deltas
 * are from proportional. A merge rewrites the target's start or end tuple in place and leaves both
 * delta lists alone, so removing the source is left to the caller.
 */
#include "variation/variation_regions.h"

#include "fontdata/records/font_data_types.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The scalar of an axis whose start, peak and end break the OpenType rules, or whose peak is 0: the axis
// does not take part.
bool RegionAxisIsIgnored(double s, double p, double e) {
    // A region that spans the default with its peak off it is ignored too: (-1, 0.5, 1) takes no
    // part, while (0, 0.5, 1) does. Past this test s <= p <= e holds, which the ramp formulas
    // need.
    return s > p || p > e || (s < 0 && e > 0 && p != 0) || SameValueCoarse(p, 0);
}

// The ramp inside [s, e]: 1 at the peak, falling to 0 at the start and the end.
double RegionRampInside(double s, double p, double e, double v) {
    if (SameValueCoarse(v, p)) {
        return 1;
    }
    // The equality test above keeps the divisors from being 0: for v in [s, e], p > v gives p > s,
    // and otherwise v > p gives e > p. With (0, 0.5, 1), both v = 0.25 and v = 0.75 yield 0.5.
    return p > v ? (v - s) / (p - s) : (e - v) / (e - p);
}

// The factor of one used axis with extrapolation past the ends of the axis. An axis whose default is its
// minimum (maximum) has no normalised range below (above) the default: its values there start at -1
// (+1), so they are shifted back before the ramp continues.
double ExtrapolatedAxisFactor(const TVariationAxis& aAxis, double s, double p, double e, double v) {
    if (RegionAxisIsIgnored(s, p, e)) {
        return 1;
    }
    if (LessNotSame(v, s)) {
        const bool noLowerRange = SameValueCoarse(aAxis.defaultValue, aAxis.minValue);
        // With default equal to minimum, v = -1.5 becomes -0.5, measured from a reference of 0.
        // For the region (0, 1, 1) the factor is then (-0.5 - 0) / (1 - 0) = -0.5.
        const double reference = noLowerRange ? 0 : -1;
        const double shifted = noLowerRange ? v + 1 : v;
        // A region that starts short of the axis end has already dropped to 0 there, so it has no
        // ramp to carry on.
        if (!SameValueCoarse(s, reference)) {
            return 0;
        }
        // With the peak on the start, the slope between peak and end is what continues outward:
        // (-1, -1, 0) at v = -1.5 gives -1.5 / -1 = 1.5.
        if (SameValueCoarse(p, s)) {
            // A region without width has no ramp to continue (and p - e would be 0).
            return SameValueCoarse(p, e) ? 0 : (shifted - e) / (p - e);
        }
        return (shifted - s) / (p - s);
    }
    if (v > e) {
        const bool noUpperRange = SameValueCoarse(aAxis.defaultValue, aAxis.maxValue);
        const double reference = noUpperRange ? 0 : 1;
        const double shifted = noUpperRange ? v - 1 : v;
        if (!SameValueCoarse(e, reference)) {
            return 0;
        }
        // Mirror of the lower side: (0, 1, 1) at v = 1.5 gives 1.5, whereas (0, 0.5, 1) goes on
        // falling below and gives 0.5 / -0.5 = -1.
        if (SameValueCoarse(p, e)) {
            return SameValueCoarse(p, s) ? 0 : (shifted - s) / (p - s);
        }
        return (shifted - e) / (p - e);
    }
    return RegionRampInside(s, p, e, v);
}

// Region corners are matched with the fine tolerance, while the factor arithmetic above uses the
// coarse one. Mixing them up would change which headers merge.
bool SameFine(double a, double b) {
    return SameValueFine(a, b);
}

// The one axis position at which two regions differ (start, peak or end not all equal within 1e-7), or
// -1 when they differ at none or at several. Regions of different lengths never continue each other.
int32_t SingleDifferingAxisPosition(const TVariationRegion& aSource, const TVariationRegion& aTarget) {
    const int32_t count = aTarget.fStartTuple.Count();
    // The target's start tuple supplies the count, and these are the other five. Equal lengths
    // make the indexing in the loop below valid.
    const std::initializer_list<const TVarTuple*> tuples = {&aSource.fStartTuple, &aSource.fPeakTuple,
                                                            &aSource.fEndTuple, &aTarget.fPeakTuple,
                                                            &aTarget.fEndTuple};
    for (const TVarTuple* tuple : tuples) {
        if (tuple->Count() != count) {
            return -1;
        }
    }
    int32_t position = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (SameFine(aSource.fStartTuple[i], aTarget.fStartTuple[i]) &&
            SameFine(aSource.fPeakTuple[i], aTarget.fPeakTuple[i]) &&
            SameFine(aSource.fEndTuple[i], aTarget.fEndTuple[i])) {
            continue;
        }
        // Identical regions leave the position at -1 as well, so callers see them as not
        // continuing each other.
        if (position >= 0) {
            return -1;
        }
        position = i;
    }
    return position;
}

template <class TDeltaList>
double LargestDeltaDeviation(const TDeltaList& aSource, const TDeltaList& aTarget, double aFactor) {
    const int32_t count = std::max(aSource.Count(), aTarget.Count());
    double result = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double source = i < aSource.Count() ? static_cast<double>(aSource[i]) : 0.0;
        const double target = i < aTarget.Count() ? static_cast<double>(aTarget[i]) : 0.0;
        // Source {10, 3} against target {20} with factor 0.5 gives 0 for the first pair and 3 for
        // the unmatched second delta, so the result is 3.
        result = std::max(result, std::fabs(source - aFactor * target));
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TVariationRegion

TVariationRegion::TVariationRegion() = default;

TVariationRegion::TVariationRegion(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                   const TVarTuple& aEndTuple, TVariationAxes* aVariationAxes)
    : fVariationAxes(aVariationAxes) {
    fStartTuple.Assign(aStartTuple);
    fPeakTuple.Assign(aPeakTuple);
    fEndTuple.Assign(aEndTuple);
}

TVariationRegion::~TVariationRegion() = default;

// Called on a header, this copies the region part alone: the deltas and fIncompatible stay as they
// were.
void TVariationRegion::Assign(const TVariationRegion& aSource) {
    fVariationAxes = aSource.fVariationAxes;
    fStartTuple.Assign(aSource.fStartTuple);
    fPeakTuple.Assign(aSource.fPeakTuple);
    fEndTuple.Assign(aSource.fEndTuple);
}

double TVariationRegion::CalcRegionScalar(const TVarTuple& aStart, const TVarTuple& aPeak,
                                          const TVarTuple& aEnd, const TVarTuple& aLocation) {
    double result = 1;
    for (int32_t i = 0; i < aLocation.Count(); ++i) {
        const double s = aStart[i];
        const double p = aPeak[i];
        const double e = aEnd[i];
        const double v = aLocation[i];
        if (RegionAxisIsIgnored(s, p, e)) {
            continue;
        }
        // One position outside its range makes the whole product 0. A location exactly on s or e
        // passes on to the ramp, which gives 1 if the peak lies there too, as in (0, 1, 1) at 1.
        if (v < s || v > e) {
            return 0;
        }
        result *= RegionRampInside(s, p, e, v);
    }
    return result;
}

double TVariationRegion::CalcAxisScalar(const TVarTuple& aVarTuple, bool aAllowExtrapolation) const {
    if (!aAllowExtrapolation || fVariationAxes == nullptr) {
        return CalcRegionScalar(fStartTuple, fPeakTuple, fEndTuple, aVarTuple);
    }
    double result = 1;
    // Unlike CalcRegionScalar, this loop takes its positions from the axis list, so the region's
    // tuples and aVarTuple must reach the LocationIndex of each used axis. The product is not
    // clamped and may be negative or above 1.
    for (const TVariationAxis* axis : *fVariationAxes) {
        if (!axis->axisUsed) {
            continue;
        }
        const int32_t i = axis->LocationIndex();
        result *= ExtrapolatedAxisFactor(*axis, fStartTuple[i], fPeakTuple[i], fEndTuple[i], aVarTuple[i]);
    }
    return result;
}

bool TVariationRegion::EqualsEx(const TVariationRegion& aOther) const {
    return fStartTuple.Equals(&aOther.fStartTuple) && fPeakTuple.Equals(&aOther.fPeakTuple) &&
           fEndTuple.Equals(&aOther.fEndTuple);
}

// Peaks are not compared, and an aIgnoreIndex of -1 skips no position. The end tuples must be as
// long as the start tuples, whose lengths are the ones checked.
bool TVariationRegion::HoldsRegion(const TVariationRegion& aOther, int32_t aIgnoreIndex) const {
    if (fStartTuple.Count() != aOther.fStartTuple.Count()) {
        return false;
    }
    for (int32_t i = 0; i < fStartTuple.Count(); ++i) {
        if (i == aIgnoreIndex) {
            continue;
        }
        if (GreaterNotSame(fStartTuple[i], aOther.fStartTuple[i]) ||
            LessNotSame(fEndTuple[i], aOther.fEndTuple[i])) {
            return false;
        }
    }
    return true;
}

bool TVariationRegion::GetExtremeTuples(const TVarTuple*& aTupleFar, const TVarTuple*& aTupleClose) const {
    if (fStartTuple.DistanceToDefault() < fEndTuple.DistanceToDefault()) {
        aTupleClose = &fStartTuple;
        aTupleFar = &fEndTuple;
    } else {
        aTupleClose = &fEndTuple;
        aTupleFar = &fStartTuple;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Headers

TVarBaseHeader::~TVarBaseHeader() = default;

bool TVarBaseHeader::Useless() const {
    AbstractError();
}

TVarIntegerHeader::TVarIntegerHeader() = default;

TVarIntegerHeader::TVarIntegerHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                     const TVarTuple& aEndTuple, TVariationAxes* aVariationAxes)
    : TVarBaseHeader(aStartTuple, aPeakTuple, aEndTuple, aVariationAxes) {}

TVarIntegerHeader::~TVarIntegerHeader() = default;

bool TVarIntegerHeader::Useless() const {
    return fDeltas.AllZero();
}

TVarSingleHeader::TVarSingleHeader() = default;

TVarSingleHeader::TVarSingleHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                   const TVarTuple& aEndTuple, TVariationAxes* aVariationAxes)
    : TVarBaseHeader(aStartTuple, aPeakTuple, aEndTuple, aVariationAxes) {}

TVarSingleHeader::~TVarSingleHeader() = default;

bool TVarSingleHeader::Useless() const {
    // The comparison is strict, so a single delta of exactly 0.5 keeps the header.
    return std::all_of(fDeltas.begin(), fDeltas.end(), [](float d) { return std::fabs(d) < 0.5f; });
}

// The search is linear and returns the first match. The list stores the caller's pointer, so the
// tuple must outlive it.
int32_t TVarTupleRefs::AddUnique(TVarTuple* aVarTuple) {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->Equals(aVarTuple)) {
            return i;
        }
    }
    return Add(aVarTuple);
}

// ---------------------------------------------------------------------------------------------------
// Combining

void SortVarHeadersForCombine(std::vector<TVarBaseHeader*>& aHeaders) {
    std::stable_sort(aHeaders.begin(), aHeaders.end(), [](const TVarBaseHeader* a, const TVarBaseHeader* b) {
        // A list walked from its end, as DoCombineEx does, offers the headers nearest the default
        // as sources first and tries the farthest ones as targets first.
        return a->fPeakTuple.DistanceToDefault() > b->fPeakTuple.DistanceToDefault();
    });
}

double CalcDeltaDeviation(const TIntegerList& aSource, const TIntegerList& aTarget, double aFactor) {
    return LargestDeltaDeviation(aSource, aTarget, aFactor);
}

double CalcDeltaDeviation(const TSingleList& aSource, const TSingleList& aTarget, double aFactor) {
    return LargestDeltaDeviation(aSource, aTarget, aFactor);
}

bool TryCombineVarHeaders(TVarBaseHeader& aSource, TVarBaseHeader& aTarget,
                          const std::function<double(double)>& aDeviation) {
    const int32_t d = SingleDifferingAxisPosition(aSource, aTarget);
    if (d < 0) {
        return false;
    }
    TVariationRegion& s = aSource;
    TVariationRegion& t = aTarget;
    // The target's weight at the source's peak, with its region widened over the source's: the source
    // is absorbed when its deltas are the target's scaled by that weight, within a quarter unit per
    // scaled unit.
    const auto proportional = [&](const TVarTuple& aStart, const TVarTuple& aPeak, const TVarTuple& aEnd) {
        // Target (0.5, 1, 1) and source (0, 0.5, 1) are tried as (0, 1, 1), which weighs 0.5 at
        // the source's peak. Source delta 50 then fits target delta 100. A weight of 0 can't pass
        // the strict test below.
        const double x = TVariationRegion::CalcRegionScalar(aStart, aPeak, aEnd, s.fPeakTuple);
        return aDeviation(x) < 0.25 * x;
    };
    // The target ends where the source peaks: target (-1, -1, -0.5) and source (-1, -0.5, 0)
    // become (-1, -1, 0). The corner tests come first, so the deltas are compared only for regions
    // that touch.
    if (SameFine(t.fEndTuple[d], s.fPeakTuple[d]) &&
        (SameFine(t.fStartTuple[d], s.fStartTuple[d]) || SameFine(t.fPeakTuple[d], s.fStartTuple[d])) &&
        proportional(t.fStartTuple, t.fPeakTuple, s.fEndTuple)) {
        // Copying the whole tuple is fine, as the other positions already agree within the fine
        // tolerance.
        t.fEndTuple.Assign(s.fEndTuple);
        return true;
    }
    if (SameFine(t.fStartTuple[d], s.fPeakTuple[d]) &&
        (SameFine(t.fEndTuple[d], s.fEndTuple[d]) || SameFine(t.fPeakTuple[d], s.fEndTuple[d])) &&
        proportional(s.fStartTuple, t.fPeakTuple, t.fEndTuple)) {
        t.fStartTuple.Assign(s.fStartTuple);
        return true;
    }
    // Two halves that both peak at the default, such as (-1, 0, 0) and (0, 0, 1), join into (-1,
    // 0, 1). A peak of 0 takes the axis out of the scalar, so the deltas are compared with factor
    // 1.
    if (LessNotSame(t.fStartTuple[d], 0) && SameFine(t.fPeakTuple[d], 0) && SameFine(t.fEndTuple[d], 0) &&
        SameFine(s.fStartTuple[d], 0) && SameFine(s.fPeakTuple[d], 0) && GreaterNotSame(s.fEndTuple[d], 0) &&
        aDeviation(1) < 0.25) {
        t.fEndTuple[d] = s.fEndTuple[d];
        return true;
    }
    return false;
}

} // namespace qm
