#pragma once
// The value types the font model shares: a point and a rectangle of doubles, a 3x3 transformation
// matrix, a four-character tag and a 16.16 fixed-point value, with the tolerant comparisons of doubles
// and the rounding rule the whole system uses; on top of them the angle, handle and transform-record
// helpers of the glyph editor and the transformation programs.
//
// Everything here is a plain value or a free function. Rounding raises ERangeError where the result
// cannot be represented (NaN, infinities, values beyond 32 bits, Fixed values beyond 16.16); nothing
// else fails.

#include "foundation/enum_ordinals.h"
#include "foundation/settings_enums.h"
#include "rtl/geometry_types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// Rounding and tolerant comparison

// x rounded to the nearest integer, ties to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Raises
// ERangeError for NaN and for results outside the 32-bit range.
int32_t RoundToInt(double x);
// The same rounding kept as a double, without a range limit: values of 2^52 and beyond are integers
// already and stay as they are; NaN stays NaN.
double RoundHalfEvenToDouble(double x);

// |a - b| <= 1e-4 and |a - b| <= 1e-7: absolute, inclusive tolerances.
bool SameValueCoarse(double a, double b);
bool SameValueFine(double a, double b);
bool LessOrSame(double a, double b);
bool GreaterOrSame(double a, double b);
bool LessNotSame(double a, double b);
bool GreaterNotSame(double a, double b);

// Three-way comparison of two values as F2Dot14 (round(v * 16384), ties to even).
int32_t CompareF2Dot14(double a, double b);
bool GreaterOrEqualF2Dot14(double a, double b);
bool LessOrEqualF2Dot14(double a, double b);

int32_t CompareBooleans(bool a, bool b);
int32_t CompareInt64(int64_t a, int64_t b);
int32_t CompareDoubles(double a, double b);

// Bit n (taken modulo 32) of a 32-bit value.
bool IsBitSet(uint32_t v, int32_t n);
uint32_t SetBit(uint32_t v, int32_t n);
uint32_t ClearBit(uint32_t v, int32_t n);
uint32_t ChangeBit(uint32_t v, int32_t n, bool on);
uint32_t MakeLongHiLo(uint32_t hi, uint32_t lo);

// a * b / c rounded half away from zero; -1 when c is 0. Raises ERangeError when the result leaves 32 bits.
int32_t MulDivRounded(int32_t a, int32_t b, int32_t c);
// c * a / b; c when b is (fine-)zero.
double ScaleByRatio(double a, double b, double c);

// ---------------------------------------------------------------------------------------------------
// Points

struct TCoordinatePoint {
    double X = 0;
    double Y = 0;

    static TCoordinatePoint Add(const TCoordinatePoint& a, const TCoordinatePoint& b);
    static TCoordinatePoint Subtract(const TCoordinatePoint& a, const TCoordinatePoint& b);
    static TCoordinatePoint Zero() { return {}; }
    // Fine-tolerance equality of both coordinates.
    static bool IsEqual(const TCoordinatePoint& a, const TCoordinatePoint& b);
    static double DistanceTo(const TCoordinatePoint& a, const TCoordinatePoint& b);
    // Direction of a -> b in degrees: 0 points up (+y), 90 to the right (+x), range (-180, 180].
    static double AngleTo(const TCoordinatePoint& a, const TCoordinatePoint& b);
    // Change of direction at b, in degrees folded into (-180, 180]; negative turns clockwise.
    static double TurnAngle(const TCoordinatePoint& a, const TCoordinatePoint& b, const TCoordinatePoint& c);

    void Init() { X = Y = 0; }
    TPoint AsPoint() const;
    TPointF AsPointF() const;
    // Both coordinates RoundToInt, kept as doubles.
    TCoordinatePoint Round() const;

    friend bool operator==(const TCoordinatePoint&, const TCoordinatePoint&) = default;
};

TCoordinatePoint CoordinatePoint(double x, double y);
TCoordinatePoint PointToCoordinatePoint(const TPoint& p);
TCoordinatePoint MidPoint(const TCoordinatePoint& a, const TCoordinatePoint& b);
TCoordinatePoint ScaleCoordinatePoint(const TCoordinatePoint& p, double f);
// Each coordinate clamped to -16384 ... 16383.
TCoordinatePoint ClampCoordinatePoint(const TCoordinatePoint& p);

// ---------------------------------------------------------------------------------------------------
// Rectangles. Top holds the smaller y, Bottom the larger y of a normalised rectangle.

struct TDoubleRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    TCoordinatePoint TopLeft() const { return {Left, Top}; }
    TCoordinatePoint BottomRight() const { return {Right, Bottom}; }
    void SetTopLeft(const TCoordinatePoint& p) {
        Left = p.X;
        Top = p.Y;
    }
    void SetBottomRight(const TCoordinatePoint& p) {
        Right = p.X;
        Bottom = p.Y;
    }

    // Left/Top from p1, Right/Bottom from p2, then normalised when asked.
    static TDoubleRect Create(const TCoordinatePoint& p1, const TCoordinatePoint& p2, bool normalize);
    // Touching rectangles (within the fine tolerance) overlap.
    static bool Overlaps(const TDoubleRect& a, const TDoubleRect& b);
    // The line through (Left, Top) and (Right, Bottom): slope and intercept, or vertical (then slope
    // and intercept are left as they are).
    static void LineEquation(const TDoubleRect& r, double& slope, double& intercept, bool& vertical);

    void NormalizeRect();
    TCoordinatePoint CenterPoint() const;
    // Edges included, exact comparison.
    bool Contains(const TPoint& p) const;
    bool Contains(const TCoordinatePoint& p) const;
    bool Contains(const TRect& r) const;
    bool Contains(const TDoubleRect& r) const;
    // Every side RoundToInt, kept as doubles.
    TDoubleRect Rounded() const;

    friend bool operator==(const TDoubleRect&, const TDoubleRect&) = default;
};

TDoubleRect DoubleRect(double left, double top, double right, double bottom);
TDoubleRect DoubleRectFromPoint(const TCoordinatePoint& p);
TDoubleRect UnionDoubleRect(const TDoubleRect& a, const TDoubleRect& b);
void IncludePointInDoubleRect(TDoubleRect& r, const TCoordinatePoint& p);
// The bounds of a cubic curve's control polygon.
TDoubleRect BoundsOfFourPoints(const TCoordinatePoint& p0, const TCoordinatePoint& p1,
                               const TCoordinatePoint& p2, const TCoordinatePoint& p3);
TCoordinatePoint DoubleRectCenter(const TDoubleRect& r);
double DoubleRectCenterX(const TDoubleRect& r);
double DoubleRectCenterY(const TDoubleRect& r);
// Signed: Right - Left, Bottom - Top.
double DoubleRectWidth(const TDoubleRect& r);
double DoubleRectHeight(const TDoubleRect& r);
int32_t RectWidth(const TRect& r);
int32_t RectHeight(const TRect& r);
TRect DoubleRectToRect(const TDoubleRect& r);
// The smallest integer rectangle that holds r (floor of Left/Top, ceiling of Right/Bottom).
TRect DoubleRectToRectOuter(const TDoubleRect& r);

// ---------------------------------------------------------------------------------------------------
// Matrices: m0 m1 m2 / m3 m4 m5 / m6 m7 m8, row by row; (x, y) maps to
// (m0*x + m1*y + m2, m3*x + m4*y + m5). Every multiplication by X replaces M by M x X, so X acts on a
// point before M does.

struct TCM {
    double m[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};

    double& operator[](int i) { return m[i]; }
    double operator[](int i) const { return m[i]; }
    friend bool operator==(const TCM&, const TCM&) = default;
};

TCoordinatePoint TransformCoordinatePoint(const TCM& m, const TCoordinatePoint& p);
// Each result coordinate RoundToInt.
TPoint TransformPoint(const TCM& m, const TPoint& p);

void InitIdentityMatrix(TCM& m);
TCM IdentityMatrix();
// The argument order of a composite glyph's offsets and 2x2 scale:
// x' = xx*x + xy*y + dx, y' = yx*x + yy*y + dy.
void MakeMatrix(TCM& m, double dx, double dy, double xx, double yy, double yx, double xy);
void InitTranslationMatrix(TCM& m, double dx, double dy);
void TranslateMatrix(TCM& m, double dx, double dy);
void TranslateMatrixByPoint(TCM& m, const TCoordinatePoint& p);
void TranslateMatrixByIntPoint(TCM& m, const TPoint& p);
void ScaleMatrix(TCM& m, double sx, double sy);
void ScaleMatrixUniform(TCM& m, double s);
void ScaleMatrixAboutPoint(TCM& m, const TCoordinatePoint& p, double sx, double sy);
// Angles in radians.
void RotateMatrix(TCM& m, double angle);
void SkewMatrix(TCM& m, double angleX, double angleY);
TCM MultiplyMatrix(const TCM& a, const TCM& b);
void MultiplyMatrixByScalar(TCM& m, double f);
double MatrixDeterminant(const TCM& m);
void AdjugateMatrix(TCM& m);
// False (and m the identity) when |determinant| <= 1e-12.
bool InvertMatrix(TCM& m);
// Every element rounded to five decimals (ties to even), in 64 bits.
void RoundMatrix(TCM& m);
bool SameMatrix(const TCM& a, const TCM& b);
bool IsIdentityMatrix(const TCM& m);
// Exactly the default FontMatrix of CFF fonts, (0.001, 0, 0, 0, 0.001, 0, 0, 0, 1).
bool IsThousandthScaleMatrix(const TCM& m);
// The matrix mirrors: contours transformed by it run the opposite way.
bool MatrixReversesDirection(const TCM& m);

// ---------------------------------------------------------------------------------------------------
// Tags: a counted single-byte string of at most four characters. The normalised form has four
// characters, padded at the end with blanks.

struct TTag {
    uint8_t Length = 0;
    uint8_t Chars[4] = {0, 0, 0, 0};

    // The characters in use (a Length above 4 counts as 4).
    uint8_t Count() const { return Length > 4 ? 4 : Length; }
    uint8_t operator[](int i) const { return Chars[i]; }
    std::string_view Bytes() const { return {reinterpret_cast<const char*>(Chars), Count()}; }
    // At most the first four bytes of the text, unpadded.
    static TTag FromBytes(std::string_view bytes);

    // Exact equality of the counted strings ("liga" differs from "liga" with a trailing blank here;
    // SameTag compares normalised tags).
    friend bool operator==(const TTag& a, const TTag& b);
};

// A tag from a literal: Tag("GSUB").
template <size_t N> constexpr TTag Tag(const char (&text)[N]) {
    static_assert(N >= 1 && N <= 5, "a tag has at most four characters");
    TTag t;
    t.Length = static_cast<uint8_t>(N - 1);
    for (size_t i = 0; i + 1 < N; ++i) {
        t.Chars[i] = static_cast<uint8_t>(text[i]);
    }
    return t;
}

TTag NormalizeTag(const TTag& t);
// The text padded with blanks and cut to four characters; characters above U+00FF become '?'.
TTag StringToPaddedTag(std::u16string_view s);
TTag TextToPaddedTag(std::u16string_view s);
// The four characters of the normalised tag, each byte as the character of the same code.
std::u16string TagToString(const TTag& t);
// The third and fourth characters of the normalised tag: "ss01" gives "01".
std::u16string TagToShortText(const TTag& t);
// The normalised tag in 32 bits, first character most significant.
uint32_t TagToLongWord(const TTag& t);
// The four bytes of v in memory order (least significant first) as the four characters.
TTag LongWordToTag(uint32_t v);
bool SameTag(const TTag& a, const TTag& b);
int32_t CompareTags(const TTag& a, const TTag& b);

// ---------------------------------------------------------------------------------------------------
// 16.16 fixed-point values. A 32-bit Fixed (int32_t) has the integer part in the high half and the
// fraction (1/65536 units) in the low half; TFixedRec holds the same bits as its two halves.

struct TFixedRec {
    uint16_t Minor = 0;
    int16_t Major = 0;

    // The halves as a 32-bit Fixed, and back.
    int32_t AsFixed() const {
        return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(Major)) << 16) | Minor);
    }
    static TFixedRec FromFixed(int32_t v) {
        return {static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF),
                static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16))};
    }

    bool Equals(int32_t v) const;
    void SetIsMax();
    void SetIsMin();
    // "%d.%.3d" of Major and the thousandths: 1.500 for Major 1, Minor 0x8000.
    std::u16string ToFontVersionString() const;
    // "-INF"/"INF" for the extremes, else the value with a period and up to ten decimals.
    std::u16string ToStringDec() const;
    // "-INF"/"INF" for the extremes, else the value in the user's number format with up to five decimals.
    std::u16string ToStringUI() const;

    friend bool operator==(const TFixedRec&, const TFixedRec&) = default;
};
static_assert(sizeof(TFixedRec) == 4);

double FixedToDouble(int32_t v);
// Raises ERangeError for NaN and for values outside -32768 ... 32767.99998 (after rounding to 1/65536).
int32_t DoubleToFixed(double x);
double FixedRecToDouble(const TFixedRec& r);
void DoubleToFixedRec(TFixedRec& r, double x);
bool SameFixedValue(int32_t a, int32_t b);
// RoundToInt(Minor / 65.536), at most 999.
int32_t FixedRecThousandths(const TFixedRec& r);
// n outside 0 ... 999 counts as 0.
void SetFixedRecThousandths(TFixedRec& r, int32_t n);
bool FixedRecIsMax(const TFixedRec& r);
bool FixedRecIsMin(const TFixedRec& r);

// ---------------------------------------------------------------------------------------------------
// Angles (degrees unless stated)

// Radians: 0 when a = b; pi/2 or 3pi/2 when dy is 0; else arctan(dx / dy), plus pi when dy < 0
// (range -pi/2 ... 3pi/2).
double CoordinateAngleRadians(const TCoordinatePoint& a, const TCoordinatePoint& b);
double PointAngle(const TPoint& p, const TPoint& q);
// One fold: x + 360 when x <= -180, x - 360 when x > 180.
double FoldAngleDegrees(double x);
double RadToDegNormalized(double x);

// The italic angle of the horizontal header's caret slope.
double CaretSlopeToItalicAngle(int32_t rise, int32_t run);
// "run/rise", two integers; angle is 0 when the text is not such a pair.
bool TryParseCaretSlopeAngle(std::u16string_view text, double& angle);
// rise 1, run 0 for (coarsely) upright and for angles beyond 60 degrees; else the best approximation of
// tan(-angle) with numerator and denominator up to limit (clamped to 1000 ... 32767).
void ItalicAngleToCaretSlope(double angle, int32_t limit, int32_t& rise, int32_t& run);
// The Stern-Brocot search for num / den closest to x with den <= maxDen and num <= maxNum.
void BestRationalApproximation(double x, int32_t maxDen, int32_t maxNum, int32_t& num, int32_t& den);

// ---------------------------------------------------------------------------------------------------
// Handles of a selection rectangle (TWorkingPoint is a setting too: foundation/settings_enums.h)

enum class TCornerKind : uint8_t {
    ckLeftTop,
    ckTop,
    ckRightTop,
    ckLeft,
    ckMiddle,
    ckRight,
    ckLeftBottom,
    ckBottom,
    ckRightBottom
};
QM_ENUM_COUNT_FROM_LAST(TCornerKind, ckRightBottom)

// The upper handles take Top here; GetDoubleRectCornerPoint and GetRectWorkingPoint take Bottom (the
// larger y of font space) for them.
TCoordinatePoint GetDoubleRectWorkingPoint(const TDoubleRect& rect, TWorkingPoint wp);
TCoordinatePoint GetDoubleRectCornerPoint(const TDoubleRect& rect, TCornerKind ck);
// The middles are sums halved with truncation towards zero.
TPoint GetRectWorkingPoint(const TRect& rect, TWorkingPoint wp);
TWorkingPoint OppositeWorkingPoint(TWorkingPoint wp);

// ---------------------------------------------------------------------------------------------------
// Transform records of the interactive skew, rotation and resize

struct TSkewRecord {
    TCoordinatePoint PerformPoint;
    double AngleX = 0; // radians
    double AngleY = 0; // radians

    // A skew about PerformPoint.
    TCM Matrix() const;
    // Both angles rounded to whole degrees (ties to even), stored back in radians.
    void RoundToDegrees();
};

struct TRotateRecord {
    TCoordinatePoint PerformPoint;
    double TheAngle = 0; // radians

    // A rotation about PerformPoint.
    TCM Matrix() const;
};

struct TResizeRecord {
    double ScaleX = 1;
    double ScaleY = 1;
    TWorkingPoint V2ActiveWorkingPoint = TWorkingPoint::wpNone; // the handle being dragged
    TDoubleRect V2BoundingRectOrg;                              // the selection bounds when the drag began
    TCoordinatePoint V2PointOrgFrom;
    TCoordinatePoint V2PointOrgTo;
    TCoordinatePoint V2PointNewTo;

    // A scale about V2PointOrgFrom.
    TCM Matrix() const;
    // The rectangle from V2PointOrgFrom to V2PointNewTo; an edge handle changes one dimension only.
    TDoubleRect VisibleBoundingRect() const;
};

// Translation, scale, rotation and skew (radians) of a matrix.
void DecomposeMatrix(const TCM& m, double& dx, double& dy, double& scaleX, double& scaleY, double& rotation,
                     double& skew);

} // namespace qm
