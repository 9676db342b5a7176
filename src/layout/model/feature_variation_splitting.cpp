// Feature variation splitting. In a FeatureVariations table only the first record whose conditions hold
// applies, so records whose condition boxes overlap would silently lose the later record inside the
// overlap. SplitOverlappingVariations rewrites the records so that no two of them overlap: the part
// covered by two records becomes one record with the lookups of both, and what each covers alone keeps
// its own lookups.
//
// A record's box has one range per axis of the font: its condition on the axis, or the axis's whole
// range when it has none. Two records are split only where their boxes meet on every axis; records that
// are apart on one axis never share a location, whatever their other ranges. Along the axes where the
// two ranges differ, all but the last are cut first: the slabs of each record outside the other's range
// on that axis lie outside the other record and become records of their own, and both records narrow to
// the common range. The last differing axis is then split by the table of cases below, which is also all
// that happens to records conditioned on one axis.
//
// Phase 1 visits every pair (i, j), i < j, reading the number of records anew at every step, so that
// the pieces made on the way are visited too. Case table for ranges a (record A) and b (record B) that
// overlap on axis X, "~" equal within 1e-7:
//
//   1  aMin ~ bMin, aMax ~ bMax   nothing
//   2  aMin ~ bMin, bMax > aMax   b.Min := aMax; A gets B's lookups
//   3  aMin ~ bMin, bMax < aMax   a.Min := bMax; B gets A's lookups
//   4  bMin > aMin, aMax ~ bMax   a.Max := bMin; B gets A's lookups
//   5  bMin > aMin, bMax > aMax   piece of B from aMax to bMax; b.Max := aMax; a.Max := bMin; B gets A's
//   6  bMin > aMin, bMax < aMax   piece of A from bMax to aMax; a.Max := bMin; B gets A's
//   7  bMin < aMin, aMax ~ bMax   b.Max := aMin; A gets B's
//   8  bMin < aMin, bMax > aMax   piece of B from aMax to bMax; b.Max := aMin; A gets B's
//   9  bMin < aMin, bMax < aMax   piece of A from bMax to aMax; a.Max := bMax; b.Max := aMin; A gets B's
//
// Phase 2 merges records with equal boxes into the first of them.
//
// A piece of record P is a record whose box is P's with the range on X replaced; when a record with that
// box exists the piece goes into it. A record gets another's lookups substitution by substitution: the
// alternate feature of its own substitution of the same feature receives the lookups, and a feature it
// does not substitute yet gets a substitution to a new alternate feature of its own, so that every
// substitution of both records survives. A record without substitutions makes no pieces (a location no
// record covers substitutes nothing either).

#include "layout/model/feature_set.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/font_data_types.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

struct TSplitAxisRange {
    double Min = 0;
    double Max = 0;
};

class TFeatureVariationSplitter {
public:
    TFeatureVariationSplitter(TOpenTypeFeatureSet& aFeatureSet, const TVariationAxes& aAxes)
        : fFeatureSet(aFeatureSet), fVariations(*aFeatureSet.Variations()), fAxes(aAxes) {}

    void Run() {
        for (int32_t i = 0; i < fVariations.Count(); ++i) {
            for (int32_t j = i + 1; j < fVariations.Count(); ++j) {
                SplitPair(fVariations.Items(i), fVariations.Items(j));
            }
        }
        for (int32_t i = 0; i < fVariations.Count(); ++i) {
            TOpenTypeFeatureVariation* first = fVariations.Items(i);
            for (int32_t j = fVariations.Count() - 1; j > i; --j) {
                TOpenTypeFeatureVariation* other = fVariations.Items(j);
                if (SameBox(*first->Conditions(), *other->Conditions())) {
                    MergeLookups(other, first);
                    fVariations.Delete(j);
                }
            }
        }
    }

private:
    // The range of the conditions on the axis: the intersection of their conditions on it, or the
    // axis's whole range (user units) when there is none.
    static TSplitAxisRange RangeOf(const TVarConditions& aConditions, const TVariationAxis* aAxis) {
        TSplitAxisRange range{aAxis->minValue, aAxis->maxValue};
        bool conditioned = false;
        for (const TVarCondition* condition : aConditions) {
            if (condition->Axis() != aAxis) {
                continue;
            }
            range.Min = conditioned ? std::max(range.Min, condition->Min()) : condition->Min();
            range.Max = conditioned ? std::min(range.Max, condition->Max()) : condition->Max();
            conditioned = true;
        }
        return range;
    }

    // Narrows the conditions on the axis to the range (which lies inside their range there): the first
    // condition on it takes the range, which is then the intersection; without one a condition is added.
    static void SetRange(TVarConditions& aConditions, TVariationAxis* aAxis, double aMin, double aMax) {
        if (TVarCondition* condition = aConditions.FindByAxis(aAxis)) {
            condition->SetMin(aMin);
            condition->SetMax(aMax);
        } else {
            aConditions.AddConditionUser(aAxis, aMin, aMax);
        }
    }

    // Ranges that share more than an end (touching ranges do not overlap).
    static bool RangesOverlap(const TSplitAxisRange& a, const TSplitAxisRange& b) {
        return !(LessOrSame(a.Max, b.Min) || LessOrSame(b.Max, a.Min));
    }

    static bool SameRange(const TSplitAxisRange& a, const TSplitAxisRange& b) {
        return SameValueFine(a.Min, b.Min) && SameValueFine(a.Max, b.Max);
    }

    bool SameBox(const TVarConditions& a, const TVarConditions& b) const {
        for (const TVariationAxis* axis : fAxes) {
            if (!SameRange(RangeOf(a, axis), RangeOf(b, axis))) {
                return false;
            }
        }
        return true;
    }

    void SplitPair(TOpenTypeFeatureVariation* aA, TOpenTypeFeatureVariation* aB) {
        // Records apart on one axis never apply at the same location: splitting them along another axis
        // would give each the other's lookups where the other does not hold.
        std::vector<TVariationAxis*> differing;
        for (TVariationAxis* axis : fAxes) {
            const TSplitAxisRange a = RangeOf(*aA->Conditions(), axis);
            const TSplitAxisRange b = RangeOf(*aB->Conditions(), axis);
            if (!RangesOverlap(a, b)) {
                return;
            }
            if (!SameRange(a, b)) {
                differing.push_back(axis);
            }
        }
        if (differing.empty()) {
            return;
        }
        for (size_t k = 0; k + 1 < differing.size(); ++k) {
            CutOutsideCommonRange(aA, aB, differing[k]);
        }
        SplitAlongAxis(aA, aB, differing.back());
    }

    // The slabs of each record outside the common range on the axis become pieces, and both records
    // narrow to the common range there.
    void CutOutsideCommonRange(TOpenTypeFeatureVariation* aA, TOpenTypeFeatureVariation* aB,
                               TVariationAxis* aAxis) {
        const TSplitAxisRange a = RangeOf(*aA->Conditions(), aAxis);
        const TSplitAxisRange b = RangeOf(*aB->Conditions(), aAxis);
        const TSplitAxisRange common{std::max(a.Min, b.Min), std::min(a.Max, b.Max)};
        for (TOpenTypeFeatureVariation* record : {aA, aB}) {
            const TSplitAxisRange own = record == aA ? a : b;
            if (LessNotSame(own.Min, common.Min)) {
                SplitOffPiece(record, aAxis, own.Min, common.Min);
            }
            if (GreaterNotSame(own.Max, common.Max)) {
                SplitOffPiece(record, aAxis, common.Max, own.Max);
            }
            SetRange(*record->Conditions(), aAxis, common.Min, common.Max);
        }
    }

    void SplitAlongAxis(TOpenTypeFeatureVariation* aA, TOpenTypeFeatureVariation* aB, TVariationAxis* aAxis) {
        TVarConditions& conditionsA = *aA->Conditions();
        TVarConditions& conditionsB = *aB->Conditions();
        const TSplitAxisRange a = RangeOf(conditionsA, aAxis);
        const TSplitAxisRange b = RangeOf(conditionsB, aAxis);
        const bool sameMin = SameValueFine(a.Min, b.Min);
        const bool sameMax = SameValueFine(a.Max, b.Max);
        if (sameMin && sameMax) {
            return;
        }
        if (sameMin) {
            if (b.Max > a.Max) {
                SetRange(conditionsB, aAxis, a.Max, b.Max);
                MergeLookups(aB, aA);
            } else {
                SetRange(conditionsA, aAxis, b.Max, a.Max);
                MergeLookups(aA, aB);
            }
        } else if (b.Min > a.Min) {
            if (sameMax) {
                SetRange(conditionsA, aAxis, a.Min, b.Min);
            } else if (b.Max > a.Max) {
                SplitOffPiece(aB, aAxis, a.Max, b.Max);
                SetRange(conditionsB, aAxis, b.Min, a.Max);
                SetRange(conditionsA, aAxis, a.Min, b.Min);
            } else {
                SplitOffPiece(aA, aAxis, b.Max, a.Max);
                SetRange(conditionsA, aAxis, a.Min, b.Min);
            }
            MergeLookups(aA, aB);
        } else {
            if (sameMax) {
                SetRange(conditionsB, aAxis, b.Min, a.Min);
            } else if (b.Max > a.Max) {
                SplitOffPiece(aB, aAxis, a.Max, b.Max);
                SetRange(conditionsB, aAxis, b.Min, a.Min);
            } else {
                SplitOffPiece(aA, aAxis, b.Max, a.Max);
                SetRange(conditionsA, aAxis, a.Min, b.Max);
                SetRange(conditionsB, aAxis, b.Min, a.Min);
            }
            MergeLookups(aB, aA);
        }
    }

    // A record for P's box with the range on the axis from aLo to aHi, holding P's lookups.
    void SplitOffPiece(TOpenTypeFeatureVariation* aSource, TVariationAxis* aAxis, double aLo, double aHi) {
        if (aSource->Substitutions()->Count() == 0) {
            return;
        }
        TVarConditions conditions(&fFeatureSet);
        conditions.Assign(*aSource->Conditions());
        SetRange(conditions, aAxis, aLo, aHi);
        TOpenTypeFeatureVariation* target = nullptr;
        for (TOpenTypeFeatureVariation* variation : fVariations) {
            if (SameBox(*variation->Conditions(), conditions)) {
                target = variation;
                break;
            }
        }
        if (target == nullptr) {
            target = fVariations.AddVariation();
            target->Conditions()->Assign(conditions);
        }
        MergeLookups(aSource, target);
    }

    // aTarget gets aSource's lookups, substitution by substitution. Merging only the first substitutions
    // would drop the others of aSource in the overlap, or put one feature's lookups under another
    // feature; and a record without substitutions would take the overlap from the other record and
    // switch nothing there.
    void MergeLookups(TOpenTypeFeatureVariation* aSource, TOpenTypeFeatureVariation* aTarget) {
        TVarFeatureSubstitutions& targetSubstitutions = *aTarget->Substitutions();
        // Only what aSource held when the merge began: a record merged into itself gains nothing.
        const int32_t sourceCount = aSource->Substitutions()->Count();
        for (int32_t k = 0; k < sourceCount; ++k) {
            const TVarFeatureSubstitution* given = aSource->Substitutions()->Items(k);
            TOpenTypeFeature* alternate = given->FeatureTo();
            if (given->FeatureFrom() == nullptr || alternate == nullptr) {
                continue;
            }
            TVarFeatureSubstitution* receiving = nullptr;
            for (TVarFeatureSubstitution* substitution : targetSubstitutions) {
                if (substitution->FeatureFrom() == given->FeatureFrom() &&
                    substitution->FeatureTo() != nullptr) {
                    receiving = substitution;
                    break;
                }
            }
            if (receiving == nullptr) {
                TOpenTypeFeature* feature = fFeatureSet.AddFeature(alternate->Tag());
                fFeatureSet.Features()->ForceUniqueName(feature);
                receiving = targetSubstitutions.AddSubstitution(given->FeatureFrom(), feature);
            } else if (receiving->FeatureTo() == alternate) {
                continue;
            }
            receiving->FeatureTo()->Lookups()->AppendByRef(*alternate->Lookups());
        }
    }

    TOpenTypeFeatureSet& fFeatureSet;
    TOpenTypeFeatureVariationList& fVariations;
    const TVariationAxes& fAxes;
};

} // namespace

void TOpenTypeFeatureSet::SplitOverlappingVariations() {
    // Without a font there is no design space for the conditions to lie in.
    if (fFontContainer == nullptr || fFontContainer->VariationAxes() == nullptr) {
        return;
    }
    TFeatureVariationSplitter(*this, *fFontContainer->VariationAxes()).Run();
}

} // namespace qm
