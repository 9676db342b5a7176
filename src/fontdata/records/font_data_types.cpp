/*
 * Supplies the value arithmetic for font data: tolerant comparison, half-even rounding, points,
 * rectangles, 3x3 matrices, four-byte tags and 16.16 fixed numbers. Conversions from double to
 * integer end in IntegralToInt32 or a like range check, so a value that does not fit raises
 * ERangeError instead of wrapping. Matrix edits multiply the new step onto the right of the
 * existing matrix, so the step added last acts on a point first. Tag ordering and conversion to
 * text or number go through NormalizeTag, which makes short tags comparable with space-padded
 * ones. The functions share no mutable state; those that change something do so through a
 * reference or their own object.
 */
#include "fontdata/records/font_data_types.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qm {

namespace {

// The value in messages; snprintf stays invariant because the process keeps the C numeric locale.
std::u16string InvariantNumberText(double x) {
    char buffer[64];
    // Fifteen significant digits in %g form need far fewer than 64 characters, even with sign and
    // exponent, so the text is not cut off.
    std::snprintf(buffer, sizeof buffer, "%.15g", x);
    return AsciiToUtf16(buffer);
}

// Both limits are exact in a double. The test must come before the cast, because casting an
// out-of-range double to int32_t is undefined behaviour.
bool IntegralFitsInt32(double integral) {
    return integral >= -2147483648.0 && integral <= 2147483647.0;
}

// An integral double (from rounding, floor or ceiling) as a 32-bit integer.
int32_t IntegralToInt32(double integral, double original) {
    if (!IntegralFitsInt32(integral)) { // also NaN
        throw ERangeError(u"Cannot convert " + InvariantNumberText(original) + u" to a 32-bit integer");
    }
    return static_cast<int32_t>(integral);
}

constexpr double kFineValueTolerance = 1e-7;
constexpr double kCoarseValueTolerance = 1e-4;
constexpr double kSingularDeterminant = 1e-12;
// Beyond this magnitude v * 100000 is an integer already: five decimals are all a double holds there.
constexpr double kMatrixRoundingExactLimit = 4503599627370496.0; // 2^52

} // namespace

// ---------------------------------------------------------------------------------------------------
// Rounding and tolerant comparison

// Whatever the FPU's rounding mode. Values of 2^52 and beyond are integers already, so floor leaves them
// and the difference is 0.
double RoundHalfEvenToDouble(double x) {
    double r = std::floor(x);
    const double diff = x - r;
    // A tie goes up only when the floor is odd: 2.5 has floor 2 and stays 2, 3.5 has floor 3 and
    // becomes 4. Testing fmod against 0 rather than 1 matters for negatives: -2.5 has floor -3,
    // fmod gives -1, and the result is -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0)) {
        r += 1;
    }
    return r;
}

int32_t RoundToInt(double x) {
    return IntegralToInt32(RoundHalfEvenToDouble(x), x);
}

bool SameValueCoarse(double a, double b) {
    return std::fabs(a - b) <= kCoarseValueTolerance;
}
// The limit is inclusive, and NaN equals nothing. The relation is not transitive: a may match b
// and b match c while a and c differ, so it is no basis for sorting or hashing.
bool SameValueFine(double a, double b) {
    return std::fabs(a - b) <= kFineValueTolerance;
}
bool LessOrSame(double a, double b) {
    return a < b || SameValueFine(a, b);
}
bool GreaterOrSame(double a, double b) {
    return a > b || SameValueFine(a, b);
}
// The strict forms demand a gap larger than the tolerance, so for finite values exactly one of
// LessNotSame, SameValueFine and GreaterNotSame holds.
bool LessNotSame(double a, double b) {
    return a < b && !SameValueFine(a, b);
}
bool GreaterNotSame(double a, double b) {
    return a > b && !SameValueFine(a, b);
}

// Compares in steps of 1/16384, so values that round to the same step are equal: 0.50001 gives
// 8192.16, which rounds to 8192, the same as 0.5.
int32_t CompareF2Dot14(double a, double b) {
    // Rounded values compared as doubles order exactly as the 64-bit integers they stand for, and
    // cannot overflow.
    return CompareDoubles(RoundHalfEvenToDouble(a * 16384.0), RoundHalfEvenToDouble(b * 16384.0));
}
bool GreaterOrEqualF2Dot14(double a, double b) {
    return CompareF2Dot14(a, b) >= 0;
}
bool LessOrEqualF2Dot14(double a, double b) {
    return CompareF2Dot14(a, b) <= 0;
}

int32_t CompareBooleans(bool a, bool b) {
    return a == b ? 0 : (a ? 1 : -1);
}
int32_t CompareInt64(int64_t a, int64_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
int32_t CompareDoubles(double a, double b) {
    const double d = a - b;
    // A NaN difference fails both tests and yields 0.
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

bool IsBitSet(uint32_t v, int32_t n) {
    // The mask keeps the shift below 32, since a larger shift would be undefined. Bit numbers
    // therefore wrap: 32 addresses bit 0 and -1 addresses bit 31.
    return (v >> (n & 31)) & 1u;
}
uint32_t SetBit(uint32_t v, int32_t n) {
    return v | (1u << (n & 31));
}
uint32_t ClearBit(uint32_t v, int32_t n) {
    return v & ~(1u << (n & 31));
}
uint32_t ChangeBit(uint32_t v, int32_t n, bool on) {
    return on ? SetBit(v, n) : ClearBit(v, n);
}
uint32_t MakeLongHiLo(uint32_t hi, uint32_t lo) {
    // Only the low 16 bits of either argument survive: hi loses its upper half in the shift, and
    // lo is masked so that it cannot spill into hi.
    return (hi << 16) | (lo & 0xFFFFu);
}

// Computes a * b / c. A zero divisor gives -1, which callers cannot tell from a real result of -1.
int32_t MulDivRounded(int32_t a, int32_t b, int32_t c) {
    if (c == 0) {
        return -1;
    }
    // The product is formed in 64 bits, where two 32-bit factors cannot overflow.
    const double q = static_cast<double>(static_cast<int64_t>(a) * b) / c;
    // std::round takes ties away from zero, unlike RoundToInt: 5 * 1 / 2 is 2.5 and gives 3, and
    // -2.5 gives -3.
    return IntegralToInt32(std::round(q), q);
}

// Scales c by a / b: 3, 2 and 10 give 15. A b within 1e-7 of zero leaves c unscaled instead of
// dividing by it.
double ScaleByRatio(double a, double b, double c) {
    return SameValueFine(b, 0) ? c : c * a / b;
}

// ---------------------------------------------------------------------------------------------------
// Points

TCoordinatePoint TCoordinatePoint::Add(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return {a.X + b.X, a.Y + b.Y};
}
TCoordinatePoint TCoordinatePoint::Subtract(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return {a.X - b.X, a.Y - b.Y};
}
bool TCoordinatePoint::IsEqual(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return SameValueFine(a.X, b.X) && SameValueFine(a.Y, b.Y);
}
double TCoordinatePoint::DistanceTo(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return std::hypot(b.X - a.X, b.Y - a.Y);
}
// Ties go to the even integer, and a coordinate outside the 32-bit range raises ERangeError. Round
// has the same limits although it returns doubles.
TPoint TCoordinatePoint::AsPoint() const {
    return {RoundToInt(X), RoundToInt(Y)};
}
TPointF TCoordinatePoint::AsPointF() const {
    return {static_cast<float>(X), static_cast<float>(Y)};
}
TCoordinatePoint TCoordinatePoint::Round() const {
    return {static_cast<double>(RoundToInt(X)), static_cast<double>(RoundToInt(Y))};
}

TCoordinatePoint CoordinatePoint(double x, double y) {
    return {x, y};
}
TCoordinatePoint PointToCoordinatePoint(const TPoint& p) {
    return {static_cast<double>(p.X), static_cast<double>(p.Y)};
}
TCoordinatePoint MidPoint(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}
TCoordinatePoint ScaleCoordinatePoint(const TCoordinatePoint& p, double f) {
    return {p.X * f, p.Y * f};
}
TCoordinatePoint ClampCoordinatePoint(const TCoordinatePoint& p) {
    return {std::clamp(p.X, -16384.0, 16383.0), std::clamp(p.Y, -16384.0, 16383.0)};
}

// ---------------------------------------------------------------------------------------------------
// Rectangles

TDoubleRect TDoubleRect::Create(const TCoordinatePoint& p1, const TCoordinatePoint& p2, bool normalize) {
    TDoubleRect r{p1.X, p1.Y, p2.X, p2.Y};
    if (normalize) {
        r.NormalizeRect();
    }
    return r;
}

// On each axis the larger of the two starts must not pass the smaller of the two ends. Touching
// edges count, as does a gap of up to 1e-7. Both rectangles must be normalized.
bool TDoubleRect::Overlaps(const TDoubleRect& a, const TDoubleRect& b) {
    return LessOrSame(std::max(a.Left, b.Left), std::min(a.Right, b.Right)) &&
           LessOrSame(std::max(a.Top, b.Top), std::min(a.Bottom, b.Bottom));
}

void TDoubleRect::NormalizeRect() {
    if (Left > Right) {
        std::swap(Left, Right);
    }
    if (Top > Bottom) {
        std::swap(Top, Bottom);
    }
}

TCoordinatePoint TDoubleRect::CenterPoint() const {
    return {(Left + Right) / 2, (Top + Bottom) / 2};
}

bool TDoubleRect::Contains(const TPoint& p) const {
    return Contains(PointToCoordinatePoint(p));
}
// Edges are inclusive and compared exactly, without the tolerance Overlaps uses. An unnormalized
// rectangle, with Left above Right, contains no point.
bool TDoubleRect::Contains(const TCoordinatePoint& p) const {
    return Left <= p.X && p.X <= Right && Top <= p.Y && p.Y <= Bottom;
}
bool TDoubleRect::Contains(const TRect& r) const {
    return Contains(TDoubleRect{static_cast<double>(r.Left), static_cast<double>(r.Top),
                                static_cast<double>(r.Right), static_cast<double>(r.Bottom)});
}
bool TDoubleRect::Contains(const TDoubleRect& r) const {
    return Left <= r.Left && r.Right <= Right && Top <= r.Top && r.Bottom <= Bottom;
}

TDoubleRect TDoubleRect::Rounded() const {
    return {static_cast<double>(RoundToInt(Left)), static_cast<double>(RoundToInt(Top)),
            static_cast<double>(RoundToInt(Right)), static_cast<double>(RoundToInt(Bottom))};
}

TDoubleRect DoubleRect(double left, double top, double right, double bottom) {
    return {left, top, right, bottom};
}
TDoubleRect DoubleRectFromPoint(const TCoordinatePoint& p) {
    return {p.X, p.Y, p.X, p.Y};
}

// There is no notion of an empty rectangle: an all-zero one counts as the point (0, 0) and pulls
// the union out to the origin.
TDoubleRect UnionDoubleRect(const TDoubleRect& a, const TDoubleRect& b) {
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

void IncludePointInDoubleRect(TDoubleRect& r, const TCoordinatePoint& p) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
}

TDoubleRect BoundsOfFourPoints(const TCoordinatePoint& p0, const TCoordinatePoint& p1,
                               const TCoordinatePoint& p2, const TCoordinatePoint& p3) {
    // Starting from the first point rather than a zero rectangle keeps the origin out of the
    // bounds.
    TDoubleRect r = DoubleRectFromPoint(p0);
    IncludePointInDoubleRect(r, p1);
    IncludePointInDoubleRect(r, p2);
    IncludePointInDoubleRect(r, p3);
    return r;
}

TCoordinatePoint DoubleRectCenter(const TDoubleRect& r) {
    return r.CenterPoint();
}
double DoubleRectCenterX(const TDoubleRect& r) {
    return (r.Left + r.Right) / 2;
}
double DoubleRectCenterY(const TDoubleRect& r) {
    return (r.Top + r.Bottom) / 2;
}
double DoubleRectWidth(const TDoubleRect& r) {
    return r.Right - r.Left;
}
double DoubleRectHeight(const TDoubleRect& r) {
    return r.Bottom - r.Top;
}
int32_t RectWidth(const TRect& r) {
    return r.Width();
}
int32_t RectHeight(const TRect& r) {
    return r.Height();
}

TRect DoubleRectToRect(const TDoubleRect& r) {
    return {RoundToInt(r.Left), RoundToInt(r.Top), RoundToInt(r.Right), RoundToInt(r.Bottom)};
}

// Rounds outward so that the result covers the whole input: 0.2 to 9.1 becomes 0 to 10, where
// DoubleRectToRect would give 0 to 9.
TRect DoubleRectToRectOuter(const TDoubleRect& r) {
    return {IntegralToInt32(std::floor(r.Left), r.Left), IntegralToInt32(std::floor(r.Top), r.Top),
            IntegralToInt32(std::ceil(r.Right), r.Right), IntegralToInt32(std::ceil(r.Bottom), r.Bottom)};
}

// ---------------------------------------------------------------------------------------------------
// Matrices

TCoordinatePoint TransformCoordinatePoint(const TCM& m, const TCoordinatePoint& p) {
    // The matrix is stored row by row, with the translation in elements 2 and 5. The bottom row is
    // not read, so there is no perspective division.
    return {m[0] * p.X + m[1] * p.Y + m[2], m[3] * p.X + m[4] * p.Y + m[5]};
}

TPoint TransformPoint(const TCM& m, const TPoint& p) {
    const TCoordinatePoint q = TransformCoordinatePoint(m, PointToCoordinatePoint(p));
    return {RoundToInt(q.X), RoundToInt(q.Y)};
}

void InitIdentityMatrix(TCM& m) {
    m = TCM{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

TCM IdentityMatrix() {
    TCM m;
    InitIdentityMatrix(m);
    return m;
}

// The parameter order differs from the storage order. The result maps x to xx * x + xy * y + dx,
// and y to yx * x + yy * y + dy.
void MakeMatrix(TCM& m, double dx, double dy, double xx, double yy, double yx, double xy) {
    m = TCM{{xx, xy, dx, yx, yy, dy, 0, 0, 1}};
}

void InitTranslationMatrix(TCM& m, double dx, double dy) {
    InitIdentityMatrix(m);
    TranslateMatrix(m, dx, dy);
}

void TranslateMatrix(TCM& m, double dx, double dy) {
    // Multiplying on the right makes the shift act before what m already does: on a matrix that
    // scales by 2, a dx of 5 moves the result by 10.
    m = MultiplyMatrix(m, TCM{{1, 0, dx, 0, 1, dy, 0, 0, 1}});
}
void TranslateMatrixByPoint(TCM& m, const TCoordinatePoint& p) {
    TranslateMatrix(m, p.X, p.Y);
}
void TranslateMatrixByIntPoint(TCM& m, const TPoint& p) {
    TranslateMatrix(m, p.X, p.Y);
}

void ScaleMatrix(TCM& m, double sx, double sy) {
    m = MultiplyMatrix(m, TCM{{sx, 0, 0, 0, sy, 0, 0, 0, 1}});
}
void ScaleMatrixUniform(TCM& m, double s) {
    ScaleMatrix(m, s, s);
}

// The steps act on a point in reverse order: move p to the origin, scale, move back. With p.X 10
// and sx 2, x 12 becomes 2, then 4, then 14, while p itself stays put.
void ScaleMatrixAboutPoint(TCM& m, const TCoordinatePoint& p, double sx, double sy) {
    TranslateMatrix(m, p.X, p.Y);
    ScaleMatrix(m, sx, sy);
    TranslateMatrix(m, -p.X, -p.Y);
}

// The angle is in radians; a positive one turns the x axis towards positive y.
void RotateMatrix(TCM& m, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    m = MultiplyMatrix(m, TCM{{c, -s, 0, s, c, 0, 0, 0, 1}});
}

void SkewMatrix(TCM& m, double angleX, double angleY) {
    m = MultiplyMatrix(m, TCM{{1, std::tan(angleX), 0, std::tan(angleY), 1, 0, 0, 0, 1}});
}

TCM MultiplyMatrix(const TCM& a, const TCM& b) {
    // The product is built in a separate matrix, which lets callers assign it back to one of the
    // operands.
    TCM r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            r[row * 3 + col] =
                a[row * 3] * b[col] + a[row * 3 + 1] * b[3 + col] + a[row * 3 + 2] * b[6 + col];
        }
    }
    return r;
}

void MultiplyMatrixByScalar(TCM& m, double f) {
    for (double& v : m.m) {
        v *= f;
    }
}

double MatrixDeterminant(const TCM& m) {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Replaces m by its transposed cofactors; m times this result is the determinant times the
// identity.
void AdjugateMatrix(TCM& m) {
    // The copy is needed because each new element is computed from several old ones.
    const TCM a = m;
    m = TCM{{a[4] * a[8] - a[5] * a[7], -(a[1] * a[8] - a[2] * a[7]), a[1] * a[5] - a[2] * a[4],
             -(a[3] * a[8] - a[5] * a[6]), a[0] * a[8] - a[2] * a[6], -(a[0] * a[5] - a[2] * a[3]),
             a[3] * a[7] - a[4] * a[6], -(a[0] * a[7] - a[1] * a[6]), a[0] * a[4] - a[1] * a[3]}};
}

// Returns false and leaves the identity in m when there is no usable inverse, so the previous
// contents are lost either way.
bool InvertMatrix(TCM& m) {
    // Must be taken before AdjugateMatrix overwrites m.
    const double det = MatrixDeterminant(m);
    if (!(std::fabs(det) > kSingularDeterminant)) { // also a NaN determinant
        InitIdentityMatrix(m);
        return false;
    }
    AdjugateMatrix(m);
    for (double& v : m.m) {
        v /= det;
    }
    return true;
}

// Rounds to five decimals, ties to even: 0.1234567 scales to 12345.67, rounds to 12346 and ends as
// 0.12346.
void RoundMatrix(TCM& m) {
    for (double& v : m.m) {
        const double scaled = v * 100000.0;
        if (std::fabs(scaled) < kMatrixRoundingExactLimit) { // NaN and infinities stay as they are
            v = RoundHalfEvenToDouble(scaled) / 100000.0;
        }
    }
}

bool SameMatrix(const TCM& a, const TCM& b) {
    for (int i = 0; i < 9; ++i) {
        if (!SameValueFine(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

bool IsIdentityMatrix(const TCM& m) {
    return m == IdentityMatrix();
}

bool IsThousandthScaleMatrix(const TCM& m) {
    return m == TCM{{0.001, 0, 0, 0, 0.001, 0, 0, 0, 1}};
}

// True for a mirroring transform, whose 2x2 determinant is negative: scaling by (-1, 1) gives -1.
// Results within 1e-7 of zero count as not mirrored.
bool MatrixReversesDirection(const TCM& m) {
    return LessNotSame(m[0] * m[4] - m[1] * m[3], 0);
}

// ---------------------------------------------------------------------------------------------------
// Tags

TTag TTag::FromBytes(std::string_view bytes) {
    TTag t;
    // Bytes after the fourth are dropped; a shorter input keeps its own length and is not padded
    // here.
    t.Length = static_cast<uint8_t>(std::min<size_t>(bytes.size(), 4));
    std::memcpy(t.Chars, bytes.data(), t.Length);
    return t;
}

// Length matters here: a one-byte tag differs from the same letter padded with three spaces, while
// SameTag treats the two as equal.
bool operator==(const TTag& a, const TTag& b) {
    return a.Count() == b.Count() && std::memcmp(a.Chars, b.Chars, a.Count()) == 0;
}

TTag NormalizeTag(const TTag& t) {
    TTag n;
    n.Length = 4;
    for (int i = 0; i < 4; ++i) {
        n.Chars[i] = i < t.Count() ? t.Chars[i] : ' ';
    }
    return n;
}

TTag StringToPaddedTag(std::u16string_view s) {
    TTag t;
    t.Length = 4;
    for (size_t i = 0; i < 4; ++i) {
        const char16_t c = i < s.size() ? s[i] : u' ';
        // A tag holds single bytes, so a character above 0xFF becomes a question mark.
        t.Chars[i] = c <= 0xFF ? static_cast<uint8_t>(c) : '?';
    }
    return t;
}

TTag TextToPaddedTag(std::u16string_view s) {
    return StringToPaddedTag(s);
}

std::u16string TagToString(const TTag& t) {
    const TTag n = NormalizeTag(t);
    return {char16_t(n.Chars[0]), char16_t(n.Chars[1]), char16_t(n.Chars[2]), char16_t(n.Chars[3])};
}

// Gives the last two characters of the padded tag: ss01 yields 01.
std::u16string TagToShortText(const TTag& t) {
    const TTag n = NormalizeTag(t);
    return {char16_t(n.Chars[2]), char16_t(n.Chars[3])};
}

uint32_t TagToLongWord(const TTag& t) {
    const TTag n = NormalizeTag(t);
    // With the first character in the highest byte, unsigned comparison of the numbers in
    // CompareTags orders tags byte by byte from the left.
    return LoadBigEndian<uint32_t>(n.Chars);
}

TTag LongWordToTag(uint32_t v) {
    TTag t;
    t.Length = 4;
    StoreLittleEndian(t.Chars, v);
    return t;
}

bool SameTag(const TTag& a, const TTag& b) {
    return TagToLongWord(a) == TagToLongWord(b);
}

int32_t CompareTags(const TTag& a, const TTag& b) {
    const uint32_t x = TagToLongWord(a);
    const uint32_t y = TagToLongWord(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------
// Fixed values

double FixedToDouble(int32_t v) {
    // The shift rounds down and the low half is always added as a positive fraction: -98304 splits
    // into -2 and 32768, giving -2 + 0.5 = -1.5.
    return (v >> 16) + (v & 0xFFFF) / 65536.0;
}

int32_t DoubleToFixed(double x) {
    const double units = RoundHalfEvenToDouble(x * 65536.0);
    if (!IntegralFitsInt32(units)) { // also NaN
        throw ERangeError(u"The value " + InvariantNumberText(x) + u" is outside the range of a 16.16 Fixed");
    }
    const uint32_t minor = static_cast<uint32_t>(static_cast<int32_t>(units)) & 0xFFFFu;
    // Once the fraction is removed, the rest lies within rounding error of an integer. For -1.5
    // the minor half is 32768, and -1.5 - 0.5 gives major -2. A carry also works out: 0.999999
    // rounds to minor 0 and major 1.
    const int32_t major = RoundToInt(x - minor / 65536.0);
    // The major half is shifted as unsigned because it may be negative.
    return static_cast<int32_t>((static_cast<uint32_t>(major) << 16) | minor);
}

double FixedRecToDouble(const TFixedRec& r) {
    return FixedToDouble(r.AsFixed());
}
void DoubleToFixedRec(TFixedRec& r, double x) {
    r = TFixedRec::FromFixed(DoubleToFixed(x));
}
bool SameFixedValue(int32_t a, int32_t b) {
    return a == b;
}

int32_t FixedRecThousandths(const TFixedRec& r) {
    // The cap keeps three digits: a Minor of 65535 would otherwise round to 1000.
    return std::min(RoundToInt(r.Minor / 65.536), 999);
}

void SetFixedRecThousandths(TFixedRec& r, int32_t n) {
    // An out-of-range count becomes 0 rather than being clamped to the nearest limit.
    if (n < 0 || n > 999) {
        n = 0;
    }
    // The largest input, 999, gives 65470, so the cast to 16 bits loses nothing.
    r.Minor = static_cast<uint16_t>(RoundToInt(n * 65.536));
}

bool FixedRecIsMax(const TFixedRec& r) {
    return r.Major == 32767 && r.Minor == 65535;
}
bool FixedRecIsMin(const TFixedRec& r) {
    return r.Major == -32768 && r.Minor == 0;
}

bool TFixedRec::Equals(int32_t v) const {
    return *this == FromFixed(v);
}

void TFixedRec::SetIsMax() {
    Major = 32767;
    Minor = 65535;
}

void TFixedRec::SetIsMin() {
    Major = -32768;
    Minor = 0;
}

std::u16string TFixedRec::ToFontVersionString() const {
    // The fraction is padded to three digits: Major 1 with Minor 3277 gives 50 thousandths and the
    // text 1.050.
    return Format(u"%d.%.3d", {static_cast<int>(Major), FixedRecThousandths(*this)});
}

std::u16string TFixedRec::ToStringDec() const {
    // The two extreme values stand for open ends of a range, so they must be caught before the
    // number is formatted.
    if (FixedRecIsMin(*this)) {
        return u"-INF";
    }
    if (FixedRecIsMax(*this)) {
        return u"INF";
    }
    return FloatToStrInvariant(FixedRecToDouble(*this));
}

std::u16string TFixedRec::ToStringUI() const {
    if (FixedRecIsMin(*this)) {
        return u"-INF";
    }
    if (FixedRecIsMax(*this)) {
        return u"INF";
    }
    return FloatToStrDisplay(FixedRecToDouble(*this), true);
}

} // namespace qm
