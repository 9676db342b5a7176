#pragma once
// Variation regions and variation headers.
//
// A region says where in the design space a set of deltas applies: a start, a peak and an end value per
// axis position, in normalised coordinates (position k is the used axis whose LocationIndex is k). Its
// scalar at a location is the weight of those deltas there, by the OpenType tuple-variation rules, with
// an optional extrapolation past the ends of the axes.
//
// A header is a region with one master's deltas for one varying thing. A header list owns the headers
// of one varying thing, knows the default master's value object (fDefault), and merges headers whose
// regions continue each other on one axis and whose deltas are proportional (DoCombineEx).

#include "fontdata/records/var_tuples.h"
#include "foundation/base_object.h"
#include "foundation/integer_list.h"
#include "rtl/lists.h"

#include <cstdint>
#include <functional>
#include <type_traits>

namespace qm {

class TVariationAxes;

class TVariationRegion : public TObjectEx {
    QM_CLASS(TVariationRegion, TObjectEx)
public:
    // Empty tuples, no axis list.
    TVariationRegion();
    // Copies the values of the three tuples; aVariationAxes is not owned and may be null.
    TVariationRegion(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple,
                     TVariationAxes* aVariationAxes);
    TVariationRegion(const TVariationRegion&) = delete;
    TVariationRegion& operator=(const TVariationRegion&) = delete;
    ~TVariationRegion() override;

    // The axis-list reference and the values of the three tuples.
    void Assign(const TVariationRegion& aSource);

    // The weight of the region's deltas at the location aVarTuple. With aAllowExtrapolation and an axis
    // list, a region that reaches an end of an axis keeps its outer ramp going past that end (and the
    // used axes of the list decide which positions are looked at); otherwise the OpenType rules, over the
    // positions of aVarTuple.
    double CalcAxisScalar(const TVarTuple& aVarTuple, bool aAllowExtrapolation) const;
    // The OpenType scalar of the region (aStart, aPeak, aEnd) at aLocation, over the positions of
    // aLocation; the region's tuples must be at least as long.
    static double CalcRegionScalar(const TVarTuple& aStart, const TVarTuple& aPeak, const TVarTuple& aEnd,
                                   const TVarTuple& aLocation);

    // Start, peak and end pairwise equal by TVarTuple equality.
    bool EqualsEx(const TVariationRegion& aOther) const;
    // This region contains aOther on every axis position except aIgnoreIndex (1e-7 tolerance); False when
    // the start tuples differ in length.
    bool HoldsRegion(const TVariationRegion& aOther, int32_t aIgnoreIndex) const;
    // Of start and end, the one strictly closer to the default location is aTupleClose (end on a tie),
    // the other aTupleFar; the region's own tuples, not copies. Always True.
    bool GetExtremeTuples(const TVarTuple*& aTupleFar, const TVarTuple*& aTupleClose) const;

    TVariationAxes* fVariationAxes = nullptr;
    TVarTuple fStartTuple;
    TVarTuple fPeakTuple;
    TVarTuple fEndTuple;
};

class TVarBaseHeader : public TVariationRegion {
    QM_CLASS(TVarBaseHeader, TVariationRegion)
public:
    using TVariationRegion::TVariationRegion;
    ~TVarBaseHeader() override;

    // True when the deltas make no difference and the header can be dropped. Abstract here: raises
    // EAbstractError unless a subclass answers it.
    virtual bool Useless() const;

    // The header stands for a master whose outline cannot be matched with the default master's: it
    // carries no deltas and is never combined.
    bool fIncompatible = false;
};

class TVarIntegerHeader : public TVarBaseHeader {
    QM_CLASS(TVarIntegerHeader, TVarBaseHeader)
public:
    TVarIntegerHeader();
    TVarIntegerHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple,
                      TVariationAxes* aVariationAxes);
    ~TVarIntegerHeader() override;

    // Every delta is 0 (also when there are none).
    bool Useless() const override;

    TIntegerList fDeltas;
};

class TVarSingleHeader : public TVarBaseHeader {
    QM_CLASS(TVarSingleHeader, TVarBaseHeader)
public:
    TVarSingleHeader();
    TVarSingleHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple,
                     TVariationAxes* aVariationAxes);
    ~TVarSingleHeader() override;

    // Every delta is below 0.5 in absolute value (also when there are none).
    bool Useless() const override;

    TSingleList fDeltas;
};

// Distinct tuples, by reference (not owned).
class TVarTupleRefs : public TList<TVarTuple*> {
public:
    // Appends aVarTuple unless an equal tuple (TVarTuple equality) is held; returns the index of the
    // tuple that stands for it.
    int32_t AddUnique(TVarTuple* aVarTuple);
};

// The header list's algorithms on the header base, shared by every instantiation.

// Combines source into target when their regions differ on exactly one axis position and continue each
// other there, and aDeviation(factor) (the largest difference between a source delta and factor times
// the target's) says the source's deltas are the target's scaled by the target's weight at the source's
// peak. On success the target's region is widened over the source's; the caller drops the source.
bool TryCombineVarHeaders(TVarBaseHeader& aSource, TVarBaseHeader& aTarget,
                          const std::function<double(double)>& aDeviation);
// Sorts by the distance of the peak tuple to the default location, farthest first; ties keep their
// order, so that combining does not depend on the sort algorithm.
void SortVarHeadersForCombine(std::vector<TVarBaseHeader*>& aHeaders);
// The largest |aSource[i] - aFactor * aTarget[i]| over the deltas, a delta missing from the shorter list
// counting as 0; 0 when both are empty.
double CalcDeltaDeviation(const TIntegerList& aSource, const TIntegerList& aTarget, double aFactor);
double CalcDeltaDeviation(const TSingleList& aSource, const TSingleList& aTarget, double aFactor);

// An owning list of the headers of one varying thing.
template <class T> class TObjectVarHeaderList : public TObjectList<T> {
public:
    // aDefault is the default master's value object of this list's kind, not owned, may be null.
    explicit TObjectVarHeaderList(TObjectEx* aDefault) : TObjectList<T>(true), fDefault(aDefault) {}
    ~TObjectVarHeaderList() override = default;

    // Every header is useless (True for an empty list).
    bool Useless() const {
        for (const T* header : *this) {
            if (!header->Useless()) {
                return false;
            }
        }
        return true;
    }

    // By the distance of the peak tuple to the default location, farthest first; ties keep list order.
    void SortForCombine() {
        static_assert(std::is_base_of_v<TVarBaseHeader, T>);
        std::vector<TVarBaseHeader*> headers(this->begin(), this->end());
        SortVarHeadersForCombine(headers);
        for (size_t i = 0; i < headers.size(); ++i) {
            this->RawItems()[i] = static_cast<T*>(headers[i]);
        }
    }

    // Merges every compatible header into the first compatible header it continues with proportional
    // deltas; merged headers are removed and freed. The list is sorted for combining first.
    void DoCombineEx() {
        if (this->Count() < 2) {
            return;
        }
        SortForCombine();
        for (int32_t a = this->Count() - 1; a >= 0; --a) {
            T* source = this->Items(a);
            if (source->fIncompatible) {
                continue;
            }
            for (int32_t b = 0; b < this->Count(); ++b) {
                T* target = this->Items(b);
                if (b == a || target->fIncompatible) {
                    continue;
                }
                if (TryCombineVarHeaders(*source, *target,
                                         [&](double aFactor) { return Deviation(a, b, aFactor); })) {
                    this->Delete(a);
                    break;
                }
            }
        }
    }

    // The largest absolute difference between a delta of the source header and aFactor times the delta
    // at the same position of the target header; 0 when the source has no deltas. Abstract here: raises
    // EAbstractError.
    virtual double Deviation(int32_t aSourceIndex, int32_t aTargetIndex, double aFactor) const {
        (void)aSourceIndex;
        (void)aTargetIndex;
        (void)aFactor;
        AbstractError();
    }

    TObjectEx* fDefault = nullptr;
};

// Header lists over integer deltas.
template <class T> class TObjectVarIntegerHeaderList : public TObjectVarHeaderList<T> {
public:
    using TObjectVarHeaderList<T>::TObjectVarHeaderList;

    double Deviation(int32_t aSourceIndex, int32_t aTargetIndex, double aFactor) const override {
        static_assert(std::is_base_of_v<TVarIntegerHeader, T>);
        return CalcDeltaDeviation(this->Items(aSourceIndex)->fDeltas, this->Items(aTargetIndex)->fDeltas,
                                  aFactor);
    }
};

// Header lists over single-precision deltas.
template <class T> class TObjectVarSingleHeaderList : public TObjectVarHeaderList<T> {
public:
    using TObjectVarHeaderList<T>::TObjectVarHeaderList;

    double Deviation(int32_t aSourceIndex, int32_t aTargetIndex, double aFactor) const override {
        static_assert(std::is_base_of_v<TVarSingleHeader, T>);
        return CalcDeltaDeviation(this->Items(aSourceIndex)->fDeltas, this->Items(aTargetIndex)->fDeltas,
                                  aFactor);
    }
};

} // namespace qm
