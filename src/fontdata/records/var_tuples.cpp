/*
 * Keeps lists of axis values and moves them between memory, font streams and project streams. The
 * font forms hold the values alone, so a reader must get the axis count from elsewhere; the
 * project forms put the count first, and it is checked against the stream before space is
 * reserved. Loading clears the list before that check, so a refused count leaves it empty.
 * Equality works with tolerances, while the two comparers at the end order lists by length and
 * then by the first value that differs.
 */
#include "fontdata/records/var_tuples.h"

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <cmath>
#include <cstdlib>

namespace qm {

namespace {

// Just under one F2DOT14 step: tuples that round to the same 2.14 values compare equal.
constexpr double kTupleValueTolerance = 0.999 / 16384;

// Reads the signed 32-bit count of a project-stream list and checks that the stream holds count values
// of itemSize bytes; a negative count reads as 0.
int32_t ReadCheckedValueCount(TStream& aStream, int64_t itemSize, const char16_t* what) {
    int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return 0;
    }
    const int64_t remaining = aStream.Remaining();
    // The division rounds down: 30 bytes left hold three values of 8 bytes, so a count of 4 is
    // refused before the caller reserves anything.
    if (count > remaining / itemSize) {
        throw EReadError(qm::Format(u"%s: %d values of %d bytes exceed the %d bytes left in the stream",
                                    {what, count, itemSize, remaining}));
    }
    return count;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TSingleList

void TSingleList::AddUnique(double aValue) {
    // Narrowed before the search, so that it looks for exactly the value that would be stored; 0.1
    // as a double is not equal to 0.1 as a float.
    const float value = static_cast<float>(aValue);
    if (!Contains(value)) {
        Add(value);
    }
}

void TSingleList::Assign(const TSingleList& aSource) {
    // Without this test, Clear would empty the source before it is copied.
    if (&aSource == this) {
        return;
    }
    Clear();
    for (float v : aSource) {
        Add(v);
    }
}

// Needs a list with at least one value, since the index of the last one is Count() - 1. The value
// is read before Delete removes its item.
float TSingleList::Pop() {
    const int32_t last = Count() - 1;
    float value = Items(last);
    Delete(last);
    return value;
}

// ---------------------------------------------------------------------------------------------------
// TVarTuple

void TVarTuple::Assign(const TVarTuple& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    for (double v : aSource) {
        Add(v);
    }
}

// Euclidean distance over this tuple's own count, so aOther must have at least as many values.
// From (0.6, 0) to (0, 0.8) it is the root of 0.36 + 0.64, which is 1.
double TVarTuple::Distance(const TVarTuple& aOther) const {
    double sum = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const double d = Items(i) - aOther.Items(i);
        sum += d * d;
    }
    return std::sqrt(sum);
}

double TVarTuple::DistanceToDefault() const {
    double sum = 0;
    for (double v : *this) {
        sum += v * v;
    }
    return std::sqrt(sum);
}

// True when no value differs from 0 beyond the coarse tolerance; an empty tuple therefore counts
// as default.
bool TVarTuple::IsDefault() const {
    for (double v : *this) {
        if (!SameValueCoarse(v, 0)) {
            return false;
        }
    }
    return true;
}

// At most one value may differ from 0, so the default tuple is on an axis too: (0, 0.5, 0) gives
// true, (0.5, 0.5) gives false.
bool TVarTuple::OnAxis() const {
    int32_t offAxis = 0;
    for (double v : *this) {
        if (!SameValueCoarse(v, 0)) {
            ++offAxis;
        }
    }
    return offAxis < 2;
}

bool TVarTuple::Equals(const TObjectEx* aObject) const {
    const auto* other = dynamic_cast<const TVarTuple*>(aObject);
    if (other == nullptr || other->Count() != Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        // The tolerance is about 0.000061, so 0.5 and 0.50005 are equal, while values a full step
        // of 1/16384 apart are not. Written as a negated less-than so that a NaN on either side
        // makes the tuples unequal.
        if (!(std::fabs(Items(i) - other->Items(i)) < kTupleValueTolerance)) {
            return false;
        }
    }
    return true;
}

std::u16string TVarTuple::ToLogString() const {
    std::u16string s;
    for (double v : *this) {
        s += FloatToStrInvariant(v);
        s += u" | ";
    }
    return s;
}

void TVarTuple::LoadFromStream(TStream& aStream, int32_t aAxisCount) {
    Clear();
    if (aAxisCount <= 0) {
        return;
    }
    const int64_t remaining = aStream.Remaining();
    // Each value takes two bytes, so 5 bytes left are enough for two axes but not for three.
    if (aAxisCount > remaining / 2) {
        throw EReadError(
            qm::Format(u"Variation tuple: %d F2DOT14 values exceed the %d bytes left in the stream",
                       {aAxisCount, remaining}));
    }
    SetCapacity(aAxisCount);
    for (int32_t i = 0; i < aAxisCount; ++i) {
        Add(ReadF2Dot14(aStream));
    }
}

// Writes no count: LoadFromStream has to be given the same number of axes to read the values back.
void TVarTuple::SaveToStream(TStream& aStream) const {
    for (double v : *this) {
        WriteF2Dot14(aStream, v);
    }
}

void TVarTuple::LoadFromStreamEx2(TStream& aStream) {
    Clear();
    const int32_t count = ReadCheckedValueCount(aStream, 8, u"Variation tuple");
    SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        Add(StreamReadDouble(aStream));
    }
}

// Stores full doubles behind a count, so values come back without the rounding to 2.14 that
// SaveToStream brings.
void TVarTuple::SaveToStreamEx2(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (double v : *this) {
        StreamWriteDouble(aStream, v);
    }
}

// Starts with a count as LoadFromStreamEx2 does, but takes 2 bytes a value instead of 8. The
// caller must know which form the stream holds, because nothing read here tells them apart.
void TVarTuple::LoadFromStreamExOld(TStream& aStream) {
    Clear();
    const int32_t count = ReadCheckedValueCount(aStream, 2, u"Variation tuple");
    SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        Add(ReadF2Dot14(aStream));
    }
}

// ---------------------------------------------------------------------------------------------------
// TVarCoordinates

bool TVarCoordinates::Equals(const TObjectEx* aObject) const {
    const auto* other = dynamic_cast<const TVarCoordinates*>(aObject);
    if (other == nullptr || other->Count() != Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        // Uses the coarse comparison, not the 2.14 step that TVarTuple::Equals allows.
        if (!SameValueCoarse(Items(i), other->Items(i))) {
            return false;
        }
    }
    return true;
}

bool TVarCoordinates::Less(const TVarCoordinates& aOther) const {
    if (Count() != aOther.Count()) {
        return true;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (LessNotSame(Items(i), aOther.Items(i))) {
            return true;
        }
    }
    return false;
}

bool TVarCoordinates::More(const TVarCoordinates& aOther) const {
    if (Count() != aOther.Count()) {
        return true;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (GreaterNotSame(Items(i), aOther.Items(i))) {
            return true;
        }
    }
    return false;
}

// Values only, with no count before them, unlike SaveToStreamQM14.
void TVarCoordinates::SaveToFontStream(TStream& aStream) const {
    for (float v : *this) {
        WriteFixedBE(aStream, v);
    }
}

void TVarCoordinates::LoadFromStreamQM14(TStream& aStream) {
    Clear();
    const int32_t count = ReadCheckedValueCount(aStream, 4, u"Variation coordinates");
    SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        Add(StreamReadSingle(aStream));
    }
}

void TVarCoordinates::SaveToStreamQM14(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (float v : *this) {
        StreamWriteSingle(aStream, v);
    }
}

// ---------------------------------------------------------------------------------------------------
// Comparers

int32_t CompareVarTuples(const TVarTuple& a, const TVarTuple& b) {
    if (a.Count() != b.Count()) {
        // A shorter tuple sorts first. Counts are not negative, so the difference cannot overflow.
        return a.Count() - b.Count();
    }
    for (int32_t i = 0; i < a.Count(); ++i) {
        // The scaling keeps five decimals: 0.25 against 0.5 gives -25000, and a difference that
        // rounds to 0 moves on to the next value. This is finer than TVarTuple::Equals: 0.5
        // against 0.50005 gives -5 here although Equals takes them as equal.
        const int32_t r = RoundToInt((a[i] - b[i]) * 100000);
        if (r != 0) {
            return r;
        }
    }
    return 0;
}

int32_t CompareVarCoordinates(const TVarCoordinates& a, const TVarCoordinates& b) {
    if (a.Count() != b.Count()) {
        return a.Count() - b.Count();
    }
    for (int32_t i = 0; i < a.Count(); ++i) {
        // Both floats are widened first, so the subtraction and the scaling are done in double;
        // 400 against 400.5 gives -50000.
        const int32_t r = RoundToInt((static_cast<double>(a[i]) - static_cast<double>(b[i])) * 100000);
        if (r != 0) {
            return r;
        }
    }
    return 0;
}

} // namespace qm
