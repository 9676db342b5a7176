#pragma once
// Locations in the design space of a variable font.
//
// TVarTuple holds normalised axis coordinates (-1 ... 1, default 0), one double per axis in axis order:
// the peak, start and end of a variation region and the location of a layer. TVarCoordinates holds the
// coordinates in the axes' user units as singles: the location of a master or a named instance. Both
// are plain value lists that the variation model owns and fills; indexing outside them raises
// EArgumentOutOfRangeException.
//
// Stream forms:
//   TVarTuple font form      axisCount F2DOT14 values, big-endian, no count (gvar tuple records)
//   TVarTuple Ex2 form       int32 count, then count doubles (project streams, little-endian)
//   TVarTuple ExOld form     int32 count, then count big-endian F2DOT14 values (older projects)
//   TVarCoordinates QM14     int32 count, then count singles
//   TVarCoordinates font     each value a big-endian 16.16 Fixed, no count (fvar instance records)
// F2DOT14 rounds to 1/16384 with ties to even and clamps to -2 ... 1.99994. Every loader empties the list
// first and checks the count against the bytes left before it reads a value; a negative count reads
// nothing.

#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <string>

namespace qm {

class TStream;

class TSingleList : public TObjectEx, public TList<float> {
    QM_CLASS(TSingleList, TObjectEx)
public:
    TSingleList() = default;
    TSingleList(std::initializer_list<float> items) : TList<float>(items) {}

    // Appends the value as a single unless an equal single (exact comparison) is already held.
    void AddUnique(double aValue);
    void Assign(const TSingleList& aSource);
    // Removes and returns the last value; raises EArgumentOutOfRangeException on an empty list.
    float Pop();
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
};

class TVarTuple : public TObjectEx, public TList<double> {
    QM_CLASS(TVarTuple, TObjectEx)
public:
    TVarTuple() = default;
    TVarTuple(std::initializer_list<double> items) : TList<double>(items) {}

    void Assign(const TVarTuple& aSource);
    // Euclidean distance over the indexes of this tuple; aOther must be at least as long.
    double Distance(const TVarTuple& aOther) const;
    double DistanceToDefault() const;
    // Every value is (coarsely) 0; an empty tuple is the default location.
    bool IsDefault() const;
    // Fewer than two values differ (coarsely) from 0.
    bool OnAxis() const;
    // Another TVarTuple of the same count whose values each differ by less than 0.999/16384 (just under
    // one F2DOT14 step).
    bool Equals(const TObjectEx* aObject) const override;
    // Each value in invariant notation followed by " | ", the last one included.
    std::u16string ToLogString() const;

    void LoadFromStream(TStream& aStream, int32_t aAxisCount);
    void SaveToStream(TStream& aStream) const;
    void LoadFromStreamEx2(TStream& aStream);
    void SaveToStreamEx2(TStream& aStream) const;
    void LoadFromStreamExOld(TStream& aStream);
};

class TVarCoordinates : public TSingleList {
    QM_CLASS(TVarCoordinates, TSingleList)
public:
    TVarCoordinates() = default;
    TVarCoordinates(std::initializer_list<float> items) : TSingleList(items) {}

    // Another TVarCoordinates of the same count whose values are pairwise SameValueCoarse.
    bool Equals(const TObjectEx* aObject) const override;
    // Any-axis tests, not an order: True when the counts differ, else when at least one coordinate is
    // (beyond the fine tolerance) below, respectively above, the other's at the same index.
    bool Less(const TVarCoordinates& aOther) const;
    bool More(const TVarCoordinates& aOther) const;

    void SaveToFontStream(TStream& aStream) const;
    void LoadFromStreamQM14(TStream& aStream);
    void SaveToStreamQM14(TStream& aStream) const;
};

// Three-way comparers for sorting: the count difference first, then the first non-zero
// RoundToInt((a[i] - b[i]) * 100000).
int32_t CompareVarTuples(const TVarTuple& a, const TVarTuple& b);
int32_t CompareVarCoordinates(const TVarCoordinates& a, const TVarCoordinates& b);

} // namespace qm
