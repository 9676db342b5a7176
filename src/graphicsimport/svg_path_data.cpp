// Path data ("d"), with implicit repetition, relative and smooth commands, quadratic segments, and
// elliptical arcs turned into cubic segments of at most a quarter turn each.

#include "geometry/contour_editing.h"
#include "geometry/curve_approximation.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/svg_converter.h"
#include "graphicsimport/svg_numbers.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace qm {

namespace svgnumbers {

// Finds only the extent of the token and does not check its grammar: "1e2.5" comes back whole and
// is refused later by TryNumberValue. The result is a view into the cursor's own text, so it lives
// no longer than that text. When no number starts here the view is empty and the cursor has moved
// over the blanks alone.
std::string_view ReadNumber(TSVGValueCursor& aCursor, bool aSkipAfter) {
    SkipBlanks(aCursor);
    const std::string_view text = aCursor.Text;
    const size_t start = aCursor.Position;
    size_t i = start;
    // One point is allowed per token, exponent included, so "0.5.5" stops at its second point and
    // the next call begins with ".5".
    bool pointTaken = false;
    while (i < text.size()) {
        const char c = text[i];
        if (IsDigit(c)) {
            ++i;
        } else if (c == 'e' || c == 'E') {
            ++i;
        } else if (c == '-' || c == '+') {
            // A sign starts a number or an exponent; anywhere else it starts the next number.
            if (i != start && text[i - 1] != 'e' && text[i - 1] != 'E') {
                break;
            }
            ++i;
        } else if (c == '.' && !pointTaken) {
            pointTaken = true;
            ++i;
        } else {
            break;
        }
    }
    aCursor.Position = i;
    if (aSkipAfter) {
        SkipBlanks(aCursor);
    }
    return text.substr(start, i - start);
}

// Succeeds only when the whole text is one number. aValue is meaningful only after true: for
// "1e2.5" the conversion may already have stored 100 before the leftover ".5" makes the result
// false.
bool TryNumberValue(std::string_view aText, double& aValue) {
    // std::from_chars accepts no leading plus, so it is taken off first. A second sign behind it
    // has to be refused here, or "+-5" would pass as -5.
    if (!aText.empty() && aText.front() == '+') {
        aText.remove_prefix(1);
        if (!aText.empty() && (aText.front() == '-' || aText.front() == '+')) {
            return false;
        }
    }
    if (aText.empty()) {
        return false;
    }
    // Most numbers of path data are short decimals: up to 15 digits and no exponent make a mantissa and a
    // power of ten both exact in a double, so their quotient is the correctly rounded value.
    {
        static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // The text is known not to be empty here, so front() is valid. For "-12.50" the loop
        // gathers the mantissa 1250 with 4 digits, 2 of them behind the point, giving 1250 / 100 =
        // 12.5 before the sign is put back.
        size_t i = aText.front() == '-' ? 1 : 0;
        uint64_t mantissa = 0;
        int digits = 0;
        // -1 means that no point has been seen yet; from 0 upward it counts the digits behind the
        // point.
        int fraction = -1;
        for (; i < aText.size(); ++i) {
            const char c = aText[i];
            if (IsDigit(c)) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
                ++digits;
                if (fraction >= 0) {
                    ++fraction;
                }
            } else if (c == '.' && fraction < 0) {
                fraction = 0;
            } else {
                break;
            }
        }
        // The digit limit also guards the steps before it: a long digit run may wrap the mantissa,
        // but it then has more than 15 digits and the mantissa is dropped. As fraction never
        // exceeds digits, the index into the table stays within 15. A lone "-" or "." has no
        // digits and goes on to from_chars, which refuses it.
        if (i == aText.size() && digits > 0 && digits <= 15) {
            const double magnitude = fraction > 0 ? static_cast<double>(mantissa) / kPowersOfTen[fraction]
                                                  : static_cast<double>(mantissa);
            aValue = aText.front() == '-' ? -magnitude : magnitude;
            return true;
        }
    }
    const char* first = aText.data();
    const char* last = first + aText.size();
    const auto [end, error] = std::from_chars(first, last, aValue, std::chars_format::general);
    // Leftover characters, an overflow and the words for infinity or NaN, which from_chars
    // understands, all count as failure.
    return error == std::errc() && end == last && std::isfinite(aValue);
}

} // namespace svgnumbers

using namespace svgnumbers;

namespace {

// The parser enters its command switch only for these letters, which is why the default branch
// there can stand for 'Z' and 'z'.
bool IsPathCommand(char c) {
    switch (c) {
    case 'M':
    case 'm':
    case 'Z':
    case 'z':
    case 'L':
    case 'l':
    case 'H':
    case 'h':
    case 'V':
    case 'v':
    case 'C':
    case 'c':
    case 'S':
    case 's':
    case 'Q':
    case 'q':
    case 'T':
    case 't':
    case 'A':
    case 'a':
        return true;
    default:
        return false;
    }
}

TCoordinatePoint Plus(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return {a.X + b.X, a.Y + b.Y};
}

// Mirrors aPoint through aCentre: (8, 4) through (10, 0) gives (12, -4). Smooth commands use it to
// continue the previous curve's tangent.
TCoordinatePoint Reflected(const TCoordinatePoint& aCentre, const TCoordinatePoint& aPoint) {
    return {2 * aCentre.X - aPoint.X, 2 * aCentre.Y - aPoint.Y};
}

} // namespace

// aStart is the zero-based offset of the operand in the value and serves the error message only.
double TSVGConverter::NumberValue(std::string_view aToken, size_t aStart) const {
    double value = 0;
    if (!TryNumberValue(aToken, value)) {
        if (aToken.empty()) {
            RaiseInValue(aStart, u"a number is missing");
        }
        RaiseInValue(aStart, Format(u"\"%s\" is not a number", {Utf8ToUtf16(aToken)}));
    }
    return value;
}

// Skips blanks on both sides of the number but no commas, so a comma in front of the operand is
// reported as a missing number. For "12.5,7" it returns 12.5 and leaves the cursor on the comma.
double TSVGConverter::ReadOperand(TSVGValueCursor& aCursor) {
    SkipBlanks(aCursor);
    // The common short decimal is read and converted in one pass; anything else goes through ReadNumber.
    const std::string_view text = aCursor.Text;
    // Kept for the slow path, which reads the token again from here, and as the position named
    // when the operand is malformed.
    const size_t start = aCursor.Position;
    size_t i = start;
    const bool negative = i < text.size() && text[i] == '-';
    i += negative ? 1 : 0;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            ++digits;
            fraction += fraction >= 0 ? 1 : 0;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    // The end of the text counts as a blank. An exponent or another point behind the digits sends
    // the token to ReadNumber, which decides where it ends; so does a leading plus, because the
    // loop then finds no digits.
    const char next = i < text.size() ? text[i] : ' ';
    if (digits > 0 && digits <= 15 && next != 'e' && next != 'E' && next != '.') {
        static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // The cursor moves only once the short form is accepted. The blanks behind the number are
        // skipped just as ReadNumber does with aSkipAfter, so callers see the same cursor position
        // on either path.
        aCursor.Position = i;
        SkipBlanks(aCursor);
        const double magnitude = fraction > 0 ? static_cast<double>(mantissa) / kPowersOfTen[fraction]
                                              : static_cast<double>(mantissa);
        return negative ? -magnitude : magnitude;
    }
    aCursor.Position = start;
    return NumberValue(ReadNumber(aCursor, true), start);
}

double TSVGConverter::ReadSingle(TSVGValueCursor& aCursor) {
    return ReadOperand(aCursor);
}

// Separators behind the pair are skipped as well, so that the repetition test in ParsePathCommands
// looks straight at the next operand. In "10,20 30,40" the first call ends on the 3 of "30".
TCoordinatePoint TSVGConverter::ReadCoordinate(TSVGValueCursor& aCursor) {
    if (aCursor.AtEnd()) {
        return {0, 0};
    }
    SkipBlanksAndCommas(aCursor);
    const double xValue = ReadOperand(aCursor);
    SkipBlanksAndCommas(aCursor);
    const double yValue = ReadOperand(aCursor);
    SkipBlanksAndCommas(aCursor);
    return {xValue, yValue};
}

bool TSVGConverter::ReadFlag(TSVGValueCursor& aCursor) {
    // Flags are single characters, so "0110 10" holds two flags and the number 10.
    SkipBlanksAndCommas(aCursor);
    const char c = aCursor.Current();
    if (c != '0' && c != '1') {
        RaiseInValue(aCursor.Position, aCursor.AtEnd() ? std::u16string(u"an arc flag is missing")
                                                       : Format(u"'%s' is no arc flag (0 or 1)",
                                                                {Utf8ToUtf16(std::string_view(&c, 1))}));
    }
    // Exactly one character is consumed and nothing behind it, since the next flag or number may
    // follow without a separator.
    ++aCursor.Position;
    return c == '1';
}

void TSVGConverter::RaiseInValue(size_t aPosition, std::u16string_view aMessage) const {
    // ParsePathData can run without an element being read, and then there is no node whose file,
    // line and column could be named. Both forms turn the zero-based offset into a count from 1.
    if (fCurrentNode == nullptr) {
        throw ESVGImportError(Format(u"path data, character %d: %s",
                                     {static_cast<int64_t>(aPosition) + 1, std::u16string(aMessage)}));
    }
    const std::u16string where = Format(
        u"attribute \"%s\", character %d: %s",
        {Utf8ToUtf16(fCurrentAttribute), static_cast<int64_t>(aPosition) + 1, std::u16string(aMessage)});
    RaiseAt(*fCurrentNode, where);
}

// ---------------------------------------------------------------------------------------------------
// Contour bookkeeping

void TSVGConverter::NewContour() {
    // Each call adds one entry to the matrix list and one to the contours, which keeps the two in
    // step. The matrix is stored now because fTransformationMatrix may differ by the time the
    // contour is mapped.
    fTransformationMatrixList->Add(std::make_unique<TTransformationMatrix>(fTransformationMatrix));
    auto contour = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
    // fContours takes ownership on the next line; fCurrentContour merely observes the contour, so
    // the pointer has to be taken before the move.
    fCurrentContour = contour.get();
    fContours->Add(std::move(contour));
    fCurrentContourClosed = false;
}

// Called before drawing commands add points, so that AddPoint has an open contour to append to.
// With no contour at all it starts an empty one, and a path beginning with "L 5 5" has (5, 5) as
// its first point.
void TSVGConverter::EnsureContour() {
    if (fCurrentContour == nullptr) {
        NewContour();
    } else if (fCurrentContourClosed) {
        // Drawing on after a close path starts a new subpath at the start of the closed one.
        const TCoordinatePoint start = CurrentPoint();
        NewContour();
        AddPoint(start, true);
    }
}

// Gives (0, 0) before anything is drawn, which makes a leading relative command act as an absolute
// one. After a close it is the first point of the closed contour, the base for whatever relative
// command follows.
TCoordinatePoint TSVGConverter::CurrentPoint() const {
    if (fCurrentContour == nullptr || fCurrentContour->Count() == 0) {
        return {0, 0};
    }
    if (fCurrentContourClosed) {
        return fCurrentContour->Items(0)->Coordinate;
    }
    return fCurrentContour->Items(fCurrentContour->Count() - 1)->Coordinate;
}

// The contour stays current after closing, because CurrentPoint still needs its first point; the
// flag makes the next drawing command open a new one.
void TSVGConverter::ClosePath() {
    if (fCurrentContour != nullptr) {
        DeleteLastPointIfEqualToFirst(*fCurrentContour);
        fCurrentContourClosed = true;
    }
}

// Runs before the points are appended, so the limit stops the growth of the contour rather than
// noticing it afterwards. The count covers the whole load and is not reset per path.
void TSVGConverter::CountDrawnPoints(int64_t aCount) {
    fDrawnPoints += aCount;
    if (fDrawnPoints > kMaxDrawnPoints) {
        const std::u16string message = Format(u"the document draws more than %d points", {kMaxDrawnPoints});
        if (fCurrentElement == nullptr) {
            throw ESVGImportError(message);
        }
        RaiseAt(*fCurrentElement, message);
    }
}

// Requires fCurrentContour to be set, which callers ensure through NewContour or EnsureContour.
void TSVGConverter::AddPoint(const TCoordinatePoint& aPoint, bool aOnCurve) {
    CountDrawnPoints(1);
    fCurrentContour->AppendNewPoint(aPoint, aOnCurve);
}

void TSVGConverter::MoveTo(const TCoordinatePoint& aPoint) {
    NewContour();
    AddPoint(aPoint, true);
}

void TSVGConverter::LineTo(const TCoordinatePoint& aPoint) {
    EnsureContour();
    AddPoint(aPoint, true);
}

// The order of control, control, end point matters beyond drawing: the smooth cubic command finds
// the second control point as the last but one point of the contour.
void TSVGConverter::CurveTo(const TCoordinatePoint& c1, const TCoordinatePoint& c2,
                            const TCoordinatePoint& p) {
    EnsureContour();
    AddPoint(c1, false);
    AddPoint(c2, false);
    AddPoint(p, true);
}

// Stored as a cubic, since the contours hold cubic curves only. PointA is not added because it is
// the current point, which the contour already ends with.
void TSVGConverter::QuadraticCurveTo(const TCoordinatePoint& c, const TCoordinatePoint& p) {
    const TCoordinatePoint start = CurrentPoint();
    EnsureContour();
    const TBezierCubic cubic = QuadraticToCubicBezier(start, c, p);
    AddPoint(cubic.PointB, false);
    AddPoint(cubic.PointC, false);
    AddPoint(cubic.PointD, true);
    // The quadratic control point cannot be read back from the cubic points, so it is remembered
    // here. Smooth segments also come through this method and store their derived control, which
    // lets a chain of them reflect one another.
    fLastQuadraticControl = c;
}

// ---------------------------------------------------------------------------------------------------
// Arcs

namespace {

// One cubic of an arc of at most a quarter turn: the unit arc from -h to +h, turned by its middle angle
// and placed on the ellipse; the start point is the current point and not added.
void AddArcSegment(TContour& aContour, double cx, double cy, double rx, double ry, double aStart,
                   double aSweep) {
    // The arc is laid out symmetrically around the x axis, so both control points share one x and
    // have opposite y. For a quarter turn h is 45 degrees, k about 0.3905 and t about 0.3166,
    // which puts the controls at (1.0976, -0.3166) and (1.0976, 0.3166). The curve then touches
    // the unit circle at its middle. A negative sweep works through the sign of sin(h); a zero
    // sweep would divide by zero and is kept out by AddArc.
    const double h = aSweep / 2;
    const double k = 4.0 / 3.0 * (1 - std::cos(h));
    const double t = std::sin(h) - k * std::cos(h) / std::sin(h);
    const double u[3] = {std::cos(h) + k, std::cos(h) + k, std::cos(h)};
    const double v[3] = {-t, t, std::sin(h)};
    const double c = std::cos(aStart + h);
    const double s = std::sin(aStart + h);
    for (int i = 0; i < 3; ++i) {
        // The unit point is turned first and scaled by the radii afterwards, so the angles are
        // parameters of the ellipse and not directions measured from its centre.
        aContour.AppendNewPoint({cx + rx * (u[i] * c - v[i] * s), cy + ry * (u[i] * s + v[i] * c)}, i == 2);
    }
}

// The arc around (cx, cy) from aStart over aSweep (degrees), in cubic segments of a quarter turn.
void AddArc(TContour& aContour, double cx, double cy, double rx, double ry, double aStart, double aSweep) {
    // Angles come in degrees and are worked on in radians. The start is reduced to within one turn
    // and the sweep limited to a full turn, so at most four segments, or twelve points, are added.
    constexpr double pi = std::numbers::pi;
    double start = aStart * pi / 180;
    start -= 2 * pi * std::trunc(start / (2 * pi));
    double sweep = std::clamp(aSweep * pi / 180, -2 * pi, 2 * pi);
    if (std::abs(sweep) < 1e-10) {
        return;
    }
    const double quarter = sweep < 0 ? -pi / 2 : pi / 2;
    // The margin of 0.01 keeps a quarter turn that rounding made slightly too long as one segment
    // instead of adding a sliver. It also leaves more than 0.01 for the final segment. A sweep of
    // 200 degrees becomes segments of 90, 90 and 20 degrees.
    while (std::abs(sweep) > pi / 2 + 0.01) {
        AddArcSegment(aContour, cx, cy, rx, ry, start, quarter);
        start += quarter;
        sweep -= quarter;
    }
    AddArcSegment(aContour, cx, cy, rx, ry, start, sweep);
}

} // namespace

// Derives centre, start angle and sweep from the two end points, then draws the arc as cubics.
// aStart has to be the current point, because the arc's own start is never added. Example, traced
// through the steps below: from (0, 0) to (10, 10) with both radii 10, no rotation, small arc,
// sweep set.
void TSVGConverter::EllipticalArcTo(const TCoordinatePoint& aStart, double rx, double ry, double aRotation,
                                    bool aLargeArc, bool aSweep, const TCoordinatePoint& aEnd) {
    // Coinciding end points fix no centre, so nothing is drawn and no contour is started.
    if (TCoordinatePoint::DistanceTo(aStart, aEnd) < 0.0001) {
        return;
    }
    if (rx == 0 || ry == 0) {
        // A radius of zero makes the arc a straight line.
        LineTo(aEnd);
        return;
    }
    // The centre and the angles are found in single precision.
    constexpr float pi = std::numbers::pi_v<float>;
    float frx = std::abs(static_cast<float>(rx));
    float fry = std::abs(static_cast<float>(ry));
    const float phi = static_cast<float>(aRotation) * pi / 180;
    const float cosPhi = std::cos(phi);
    const float sinPhi = std::sin(phi);
    const float x1 = static_cast<float>(aStart.X);
    const float y1 = static_cast<float>(aStart.Y);
    const float x2 = static_cast<float>(aEnd.X);
    const float y2 = static_cast<float>(aEnd.Y);
    const float dx = (x1 - x2) / 2;
    const float dy = (y1 - y2) / 2;
    // Half the chord, turned into the axes of the ellipse with the chord's midpoint as origin. In
    // the example it is (-5, -5).
    const float x1p = cosPhi * dx + sinPhi * dy;
    const float y1p = -sinPhi * dx + cosPhi * dy;
    // Above 1 the radii are too small to span the chord. From (0, 0) to (10, 0) with radii of 1 it
    // is 25, so both radii grow by its root to 5 and keep their proportion. The example gives 0.5
    // and keeps its radii.
    const float lambda = x1p * x1p / (frx * frx) + y1p * y1p / (fry * fry);
    const bool scaled = lambda > 1;
    if (scaled) {
        frx *= std::sqrt(lambda);
        fry *= std::sqrt(lambda);
    }
    const float rx2 = frx * frx;
    const float ry2 = fry * fry;
    const float denominator = rx2 * y1p * y1p + ry2 * x1p * x1p;
    // Radii scaled up to just reach make the centre the midpoint: s is zero, which the subtraction of
    // nearly equal single-precision terms would miss by enough for its square root to move the centre.
    const float s =
        scaled || denominator == 0 ? 0 : (rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p) / denominator;
    float k = s < 0 ? 0 : std::sqrt(s);
    // Two ellipses of this size pass through both end points, one centre on each side of the
    // chord; the two flags together pick the side. In the example s is 1 and the flags differ, so
    // k stays 1 and the centre becomes (0, 10).
    if (aLargeArc == aSweep) {
        k = -k;
    }
    const float cxp = k * frx * y1p / fry;
    const float cyp = -k * fry * x1p / frx;
    const float cx = cosPhi * cxp - sinPhi * cyp + (x1 + x2) / 2;
    const float cy = sinPhi * cxp + cosPhi * cyp + (y1 + y2) / 2;
    // u and v point from the centre to the start and the end, scaled to the unit circle. The
    // example has u = (0, -1) and v = (1, 0).
    const float ux = (x1p - cxp) / frx;
    const float uy = (y1p - cyp) / fry;
    const float vx = (-x1p - cxp) / frx;
    const float vy = (-y1p - cyp) / fry;
    const float uLength = std::sqrt(ux * ux + uy * uy);
    const float vLength = std::sqrt(vx * vx + vy * vy);
    // Rounding can push the cosine slightly past 1, where acos would return NaN, hence the clamp.
    // Since acos only covers 0 to 180 degrees, the sign comes from uy: the example starts at -90
    // degrees.
    float theta1 = std::acos(std::clamp(uLength == 0 ? 1.0f : ux / uLength, -1.0f, 1.0f));
    if (uy < 0) {
        theta1 = -theta1;
    }
    const float uv = uLength * vLength;
    float delta = std::acos(std::clamp(uv == 0 ? 1.0f : (ux * vx + uy * vy) / uv, -1.0f, 1.0f));
    // The cross product gives the direction of the shorter way from u to v; it is 1 in the
    // example, so delta stays +90 degrees.
    if (ux * vy - uy * vx < 0) {
        delta = -delta;
    }
    // The sweep flag fixes the sign of the angle, and a wrong sign is replaced by the rest of the
    // full turn. With the sweep flag cleared and the large arc flag set, the example keeps its
    // centre but turns by 90 - 360 = -270 degrees.
    if (!aSweep && delta > 0) {
        delta -= 2 * pi;
    } else if (aSweep && delta < 0) {
        delta += 2 * pi;
    }

    EnsureContour();
    // Built in a contour of its own around the origin and without tilt, so that the placement
    // matrix, which supplies centre and rotation, touches these points and not those already
    // drawn.
    TContour arc(TBezierCurve::bcCubicCFF);
    AddArc(arc, 0, 0, frx, fry, static_cast<double>(theta1) * 180 / std::numbers::pi,
           static_cast<double>(delta) * 180 / std::numbers::pi);
    TCM placement = IdentityMatrix();
    TranslateMatrix(placement, cx, cy);
    RotateMatrix(placement, static_cast<double>(phi));
    arc.TransMatrix(placement);
    // The arc ends where the path data says, not where single precision put it, so that relative
    // commands behind it do not drift.
    if (arc.Count() > 0) {
        arc.Items(arc.Count() - 1)->Coordinate = aEnd;
    }
    // The arc's points bypass AddPoint and therefore have to be counted here, before they join the
    // path.
    CountDrawnPoints(arc.Count());
    fCurrentContour->AddFromContour(arc);
}

// ---------------------------------------------------------------------------------------------------
// The command grammar

void TSVGConverter::ParsePathData(std::string_view aText) {
    // Matches no command, so a smooth command at the start of this path cannot reflect a control
    // point left over from an earlier one.
    fPrevCommand = '-';
    // A path never continues the contour of an earlier path.
    fCurrentContour = nullptr;
    fCurrentContourClosed = false;
    TSVGValueCursor cursor{aText, 0};
    ParsePathCommands(cursor);
    if (fCurrentContour != nullptr) {
        for (int i = 0; i < 2; ++i) {
            DeleteLastPointIfEqualToFirst(*fCurrentContour);
        }
    }
}

// Each round of the outer loop takes one command letter, each round of the inner one a full set of
// its operands. The first set is read whether or not a number follows, so a letter followed by
// something else raises an error for the missing operand.
void TSVGConverter::ParsePathCommands(TSVGValueCursor& aCursor) {
    for (;;) {
        SkipBlanks(aCursor);
        if (aCursor.AtEnd() || !IsPathCommand(aCursor.Current())) {
            // Anything else ends the path; what was drawn stays.
            return;
        }
        const char command = aCursor.Current();
        ++aCursor.Position;
        bool first = true;
        do {
            // Read afresh for each set of operands and before anything is drawn: "l 10 0 0 10"
            // from (0, 0) reaches (10, 0) and then (10, 10). Within one set, control points and
            // end point are all relative to this same point.
            const TCoordinatePoint current = CurrentPoint();
            switch (command) {
            case 'M':
            case 'm': {
                TCoordinatePoint p = ReadCoordinate(aCursor);
                if (command == 'm') {
                    p = Plus(current, p);
                }
                // Only the first pair moves; further pairs draw lines, so "m 1 1 2 0" from the
                // origin starts at (1, 1) and draws to (3, 1).
                if (first) {
                    MoveTo(p);
                } else {
                    LineTo(p);
                }
                break;
            }
            case 'L':
            case 'l': {
                const TCoordinatePoint p = ReadCoordinate(aCursor);
                LineTo(command == 'l' ? Plus(current, p) : p);
                break;
            }
            case 'H':
            case 'h': {
                const double x = ReadSingle(aCursor);
                // ReadSingle stops at a comma, which would end the repetition of "h 5,5" after its
                // first number.
                SkipSeparator(aCursor);
                LineTo({command == 'h' ? current.X + x : x, current.Y});
                break;
            }
            case 'V':
            case 'v': {
                const double y = ReadSingle(aCursor);
                SkipSeparator(aCursor);
                LineTo({current.X, command == 'v' ? current.Y + y : y});
                break;
            }
            case 'C':
            case 'c': {
                TCoordinatePoint c1 = ReadCoordinate(aCursor);
                TCoordinatePoint c2 = ReadCoordinate(aCursor);
                TCoordinatePoint p = ReadCoordinate(aCursor);
                if (command == 'c') {
                    c1 = Plus(current, c1);
                    c2 = Plus(current, c2);
                    p = Plus(current, p);
                }
                CurveTo(c1, c2, p);
                break;
            }
            case 'S':
            case 's': {
                TCoordinatePoint c2 = ReadCoordinate(aCursor);
                TCoordinatePoint p = ReadCoordinate(aCursor);
                if (command == 's') {
                    c2 = Plus(current, c2);
                    p = Plus(current, p);
                }
                // Without a preceding cubic command the first control point coincides with the
                // current point.
                TCoordinatePoint c1 = current;
                if ((fPrevCommand == 'C' || fPrevCommand == 'S' || fPrevCommand == 'c' ||
                     fPrevCommand == 's') &&
                    fCurrentContour != nullptr && !fCurrentContourClosed && fCurrentContour->Count() > 2) {
                    c1 = Reflected(current, fCurrentContour->Items(fCurrentContour->Count() - 2)->Coordinate);
                }
                CurveTo(c1, c2, p);
                break;
            }
            case 'Q':
            case 'q': {
                TCoordinatePoint c = ReadCoordinate(aCursor);
                TCoordinatePoint p = ReadCoordinate(aCursor);
                if (command == 'q') {
                    c = Plus(current, c);
                    p = Plus(current, p);
                }
                QuadraticCurveTo(c, p);
                break;
            }
            case 'T':
            case 't': {
                TCoordinatePoint p = ReadCoordinate(aCursor);
                if (command == 't') {
                    p = Plus(current, p);
                }
                TCoordinatePoint c = current;
                if ((fPrevCommand == 'Q' || fPrevCommand == 'T' || fPrevCommand == 'q' ||
                     fPrevCommand == 't') &&
                    fCurrentContour != nullptr && !fCurrentContourClosed && fCurrentContour->Count() > 2) {
                    // Reflects the remembered quadratic control and not the last but one contour
                    // point, which belongs to the converted cubic. A control of (5, 10) and a
                    // current point of (10, 0) give (15, -10).
                    c = Reflected(current, fLastQuadraticControl);
                }
                QuadraticCurveTo(c, p);
                break;
            }
            case 'A':
            case 'a': {
                // The reading order is that of the operands: radii, rotation, two flags, end
                // point. Only the end point is relative for 'a'; the signs of the radii are
                // dropped.
                const TCoordinatePoint radii = ReadCoordinate(aCursor);
                const double rotation = ReadSingle(aCursor);
                const bool largeArc = ReadFlag(aCursor);
                const bool sweep = ReadFlag(aCursor);
                TCoordinatePoint p = ReadCoordinate(aCursor);
                if (command == 'a') {
                    p = Plus(current, p);
                }
                EllipticalArcTo(current, std::abs(radii.X), std::abs(radii.Y), rotation, largeArc, sweep, p);
                break;
            }
            default: // 'Z', 'z'
                ClosePath();
                break;
            }
            // Set after every operand set and not just after every letter, so the second set of a
            // repeated 'S' or 'T' already reflects the first.
            fPrevCommand = command;
            first = false;
        } while (command != 'Z' && command != 'z' && NumberFollows(aCursor));
    }
}

} // namespace qm
