/*
 * Runs a CFF2 charstring for one glyph and appends its contours to the outline of fGlyphLayer.
 * LoadFromStream resets the state, and Execute decodes bytes into operands on fStack and hands
 * operators to ProcessOperator, which moves operands to fNumbers and reads them in order with
 * Take. Subroutines re-enter Execute on the same stacks, and blend replaces default values and
 * deltas with values for the current master's tuple. Points are written one step late: each
 * segment stores its start, while its end waits in CurrentCoordinate until the next segment or
 * ClosePath writes it. The layer must be set before anything is drawn, and fFontMaster before a
 * blend runs.
 */
#include "sfnt/cff2/cff2_charstring.h"

#include "fontdata/streams/font_streams.h"
#include "geometry/contour_editing.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "variation/font_masters.h"

#include <cmath>
#include <cstdlib>

namespace qm::cff2 {

namespace {

constexpr int32_t kMaxSubrDepth = 10;

// Two-byte operators are the second byte added to kEscapedOperatorBase, the same sum Execute forms
// after byte 12, so 12 35 arrives as opFlex.
enum : int32_t {
    opHStem = 1,
    opVStem = 3,
    opVMoveTo = 4,
    opRLineTo = 5,
    opHLineTo = 6,
    opVLineTo = 7,
    opRRCurveTo = 8,
    opCallSubr = 10,
    opVSIndex = 15,
    opBlend = 16,
    opHStemHM = 18,
    opHintMask = 19,
    opCntrMask = 20,
    opRMoveTo = 21,
    opHMoveTo = 22,
    opVStemHM = 23,
    opRCurveLine = 24,
    opRLineCurve = 25,
    opVVCurveTo = 26,
    opHHCurveTo = 27,
    opCallGSubr = 29,
    opVHCurveTo = 30,
    opHVCurveTo = 31,
    opHFlex = kEscapedOperatorBase + 34,
    opFlex = kEscapedOperatorBase + 35,
    opHFlex1 = kEscapedOperatorBase + 36,
    opFlex1 = kEscapedOperatorBase + 37,
};

// Raised when an operand or escaped operator needs a byte beyond its own span. A number cannot
// start in a subroutine and finish in its caller.
[[noreturn]] void RaiseTruncatedCharString() {
    throw EReadError(u"Stream read error");
}

TCoordinatePoint Offset(const TCoordinatePoint& aPoint, double aDX, double aDY) {
    return {aPoint.X + aDX, aPoint.Y + aDY};
}

} // namespace

// aItemVariationStore may be null for a font without variations; a blend then raises.
// aGlobalSubrINDEX is dereferenced by callgsubr.
TCharString::TCharString(const TIndex* aGlobalSubrINDEX, const TItemVariationStore* aItemVariationStore)
    : GlobalSubrINDEX(aGlobalSubrINDEX), ItemVariationStore(aItemVariationStore) {}

// Every run starts from the origin with empty stacks, so one object can serve glyph after glyph.
// The private DICT gives the local subroutines and the initial variation data index, which vsindex
// can replace for the rest of this run only.
void TCharString::LoadFromStream(std::span<const uint8_t> aData) {
    fSubrDepth = 0;
    fSubrINDEX = PrivateDICT != nullptr ? PrivateDICT->fLocalSubrINDEX.get() : nullptr;
    fVariationStoreIndex = PrivateDICT != nullptr ? PrivateDICT->fVariationStoreIndex : 0;
    CurrentCoordinate = {};
    // A run that threw never reached ClosePath, so this pointer may still refer to the earlier
    // glyph's contour.
    fCurrentContour = nullptr;
    fNumStems = 0;
    fWork = 0;
    fStack->Clear();
    fNumbers->Clear();
    Execute(aData);
    // No operator here ends a glyph, so the last contour is closed once the data runs out.
    ClosePath();
}

void TCharString::Execute(std::span<const uint8_t> aData) {
    // The total covers the charstring and each subroutine call, counted again on every repeat.
    // Nesting depth alone would not bound the time: ten levels that each call the next many times
    // multiply into a huge run.
    fWork += static_cast<int64_t>(aData.size());
    if (fWork > kMaxCharStringWork) {
        throw Exception(Format(u"Charstring executes more than %d bytes", {kMaxCharStringWork}));
    }
    const size_t size = aData.size();
    size_t pos = 0;
    auto next = [&]() -> int32_t {
        if (pos >= size) {
            RaiseTruncatedCharString();
        }
        return aData[pos++];
    };
    while (pos < size) {
        const int32_t b0 = aData[pos++];
        // One byte covers -107 to 107: byte 139 is 0 and byte 239 is 100.
        if (b0 >= 32 && b0 <= 246) {
            fStack->Push(b0 - 139);
        } else if (b0 >= 247 && b0 <= 250) {
            // Two bytes cover 108 to 1131: 247 0 gives 108, and 250 255 gives 3 * 256 + 255 + 108
            // = 1131.
            fStack->Push((b0 - 247) * 256 + next() + 108);
        } else if (b0 >= 251 && b0 <= 254) {
            // The negative mirror, -108 to -1131: 251 0 gives -108.
            fStack->Push(-(b0 - 251) * 256 - next() - 108);
        } else if (b0 == 28) {
            // The high byte is read in its own statement because the operands of | have no fixed
            // evaluation order. The cast to int16_t restores the sign: FF 38 gives -200.
            const int32_t hi = next();
            fStack->Push(static_cast<int32_t>(static_cast<int16_t>((hi << 8) | next())));
        } else if (b0 == 255) {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k) {
                v = (v << 8) | static_cast<uint32_t>(next());
            }
            // A signed 16.16 fixed-point number: 00 01 80 00 gives 98304 / 65536 = 1.5.
            fStack->Push(static_cast<int32_t>(v) / 65536.0);
        } else {
            const int32_t op = b0 == 12 ? kEscapedOperatorBase + next() : b0;
            fMaskBytes = 0;
            ProcessOperator(op);
            fNumbers->Clear();
            // A subroutine shares its caller's operands and may leave some for it, and blend
            // pushes its results for the operator that follows. All other operators, unknown ones
            // included, end with an empty stack.
            if (op != opCallSubr && op != opCallGSubr && op != opBlend) {
                fStack->Clear();
            }
            pos = std::min(size, pos + static_cast<size_t>(fMaskBytes));
        }
    }
}

// Returns false for an operator it has no case for; Execute ignores the result, so such an
// operator merely discards its operands. Operands left over in fNumbers after a case are dropped
// by Execute too.
bool TCharString::ProcessOperator(int32_t aOperator) {
    switch (aOperator) {
    case opRMoveTo: {
        fStack->MoveToNumbers(2, *fNumbers);
        // Separate statements fix the order of the two reads; as arguments of one call, dy could
        // be taken before dx.
        const double dx = Take();
        const double dy = Take();
        MoveTo(CurrentCoordinate.X + dx, CurrentCoordinate.Y + dy);
        return true;
    }
    case opHMoveTo:
        fStack->MoveToNumbers(1, *fNumbers);
        MoveTo(CurrentCoordinate.X + Take(), CurrentCoordinate.Y);
        return true;
    case opVMoveTo:
        fStack->MoveToNumbers(1, *fNumbers);
        MoveTo(CurrentCoordinate.X, CurrentCoordinate.Y + Take());
        return true;
    case opRLineTo:
        fStack->MoveToNumbers(-1, *fNumbers);
        while (fNumbers->Count() >= 2) {
            const double dx = Take();
            const double dy = Take();
            LineTo(CurrentCoordinate.X + dx, CurrentCoordinate.Y + dy);
        }
        return true;
    case opHLineTo:
    case opVLineTo:
        fStack->MoveToNumbers(-1, *fNumbers);
        Lines(aOperator == opHLineTo);
        return true;
    case opRRCurveTo:
        fStack->MoveToNumbers(-1, *fNumbers);
        while (fNumbers->Count() >= 6) {
            const TCoordinatePoint a = TakeOffset(CurrentCoordinate);
            const TCoordinatePoint b = TakeOffset(a);
            AddCurve(a, b, TakeOffset(b));
        }
        return true;
    case opHHCurveTo:
    case opVVCurveTo: {
        fStack->MoveToNumbers(-1, *fNumbers);
        const bool horizontal = aOperator == opHHCurveTo;
        // One operand beyond a multiple of four comes first and shifts the first control point of
        // the first curve across the main direction. With 9 operands, 9 % 4 is 1, so one is taken
        // and two curves of four follow.
        double extra = fNumbers->Count() % 4 == 1 ? Take() : 0;
        while (fNumbers->Count() >= 4) {
            const double d = Take();
            const TCoordinatePoint a =
                horizontal ? Offset(CurrentCoordinate, d, extra) : Offset(CurrentCoordinate, extra, d);
            extra = 0;
            const TCoordinatePoint b = TakeOffset(a);
            const double last = Take();
            AddCurve(a, b, horizontal ? Offset(b, last, 0) : Offset(b, 0, last));
        }
        return true;
    }
    case opHVCurveTo:
    case opVHCurveTo:
        fStack->MoveToNumbers(-1, *fNumbers);
        AlternatingCurves(aOperator == opHVCurveTo);
        return true;
    case opRCurveLine:
        fStack->MoveToNumbers(-1, *fNumbers);
        // Curves take six operands each and the final line takes two: 14 operands give two curves,
        // then a line.
        while (fNumbers->Count() > 2 && fNumbers->Count() >= 6) {
            const TCoordinatePoint a = TakeOffset(CurrentCoordinate);
            const TCoordinatePoint b = TakeOffset(a);
            AddCurve(a, b, TakeOffset(b));
        }
        if (fNumbers->Count() >= 2) {
            const double dx = Take();
            const double dy = Take();
            LineTo(CurrentCoordinate.X + dx, CurrentCoordinate.Y + dy);
        }
        return true;
    case opRLineCurve:
        fStack->MoveToNumbers(-1, *fNumbers);
        // Lines are read until six operands remain for the closing curve: 10 operands give two
        // lines, then a curve.
        while (fNumbers->Count() > 6) {
            const double dx = Take();
            const double dy = Take();
            LineTo(CurrentCoordinate.X + dx, CurrentCoordinate.Y + dy);
        }
        if (fNumbers->Count() >= 6) {
            const TCoordinatePoint a = TakeOffset(CurrentCoordinate);
            const TCoordinatePoint b = TakeOffset(a);
            AddCurve(a, b, TakeOffset(b));
        }
        return true;
    case opFlex:
    case opHFlex:
    case opHFlex1:
    case opFlex1:
        Flex(aOperator);
        return true;
    case opHStem:
    case opVStem:
    case opHStemHM:
    case opVStemHM:
        // Stems matter only for their number, which sets the length of later masks; their
        // positions are not used for drawing.
        CountStems();
        fStack->MoveToNumbers(-1, *fNumbers);
        return true;
    case opHintMask:
    case opCntrMask:
        // Operands still waiting before a mask can be stems themselves, so they are counted before
        // the mask length is worked out. Nine stems give 8 / 8 + 1 = 2 bytes.
        CountStems();
        // Truncating division: no stem and up to 8 stems both take one byte.
        fMaskBytes = (fNumStems - 1) / 8 + 1;
        return true;
    case opCallSubr: {
        // The number is popped first, so the subroutine sees just the operands below it.
        const int32_t number = fStack->PopInteger();
        if (fSubrINDEX == nullptr) {
            throw Exception(u"No subroutine for callsubr");
        }
        CallSubroutine(*fSubrINDEX, number);
        return true;
    }
    case opCallGSubr:
        CallSubroutine(*GlobalSubrINDEX, fStack->PopInteger());
        return true;
    case opVSIndex:
        fVariationStoreIndex = fStack->PopInteger();
        return true;
    case opBlend:
        Blend();
        return true;
    default:
        return false;
    }
}

// Runs one subroutine on the current stacks and contour. The sum is made in 64 bits because a
// large operand plus the bias could overflow 32. With a bias of 107, operand -107 names subroutine
// 0.
void TCharString::CallSubroutine(const TIndex& aIndex, int32_t aNumber) {
    // The number is charstring data, biased by the INDEX's count: one past the subroutines is damage.
    const int64_t biased = static_cast<int64_t>(aNumber) + aIndex.Bias();
    if (biased < 0 || biased >= aIndex.Count()) {
        RaiseFontException(Format(
            u"CFF2 %s %d names subroutine %d, but the INDEX holds %d",
            {&aIndex == GlobalSubrINDEX ? u"callgsubr" : u"callsubr", aNumber, biased, aIndex.Count()}));
    }
    const TIndexItemInfo info = aIndex.GetSubrInfo(aNumber);
    // An empty subroutine does nothing and does not count against the nesting limit.
    if (info.Length <= 0) {
        return;
    }
    // Ten calls may be open at once; the eleventh raises.
    if (fSubrDepth == kMaxSubrDepth) {
        throw Exception(Format(u"Subroutine stack limit exceeded %d", {fSubrDepth}));
    }
    ++fSubrDepth;
    try {
        Execute(aIndex.ItemBytes(info));
    } catch (...) {
        --fSubrDepth;
        throw;
    }
    --fSubrDepth;
}

// Replaces n default values and their deltas with n blended values. The operands are the n
// defaults, then one group of deltas per value, then n itself on top. For n = 2 and 3 regions,
// that is 2 * (3 + 1) = 8 operands before n: two defaults, three deltas for the first, three for
// the second.
void TCharString::Blend() {
    // vsindex comes from the charstring or its private DICT: a number the variation store does not hold
    // is damaged data, not a programming error.
    const int32_t dataCount =
        ItemVariationStore != nullptr ? ItemVariationStore->fItemVariationDataSubtables.Count() : 0;
    if (fVariationStoreIndex < 0 || fVariationStoreIndex >= dataCount) {
        RaiseFontException(Format(u"CFF2 blend uses variation data %d, but the variation store holds %d",
                                  {fVariationStoreIndex, dataCount}));
    }
    const TItemVariationDataSubtable& subtable =
        *ItemVariationStore->fItemVariationDataSubtables.Items(fVariationStoreIndex);
    const int32_t regions = subtable.RegionIndexes.Count();
    const int32_t n = fStack->PopInteger();
    // Widened to 64 bits so that a huge n cannot wrap round and pass the check. A negative n needs
    // its own test, since its product is never above the stack count.
    const int64_t operands = static_cast<int64_t>(n) * (regions + 1);
    if (n < 0 || operands > fStack->Count()) {
        throw Exception(Format(u"Stack index out of bounds (%d)", {-1}));
    }
    fStack->MoveToNumbers(static_cast<int32_t>(operands), *fNumbers);
    // The defaults are all read before any delta, because they stand together at the front.
    std::vector<double> results(static_cast<size_t>(n));
    for (double& result : results) {
        result = Take();
    }
    const TVarTuple& tuple = *fFontMaster->Tuple();
    for (double& result : results) {
        fDeltas.Clear();
        for (int32_t k = 0; k < regions; ++k) {
            fDeltas.Add(RoundToInt(Take()));
        }
        // The deltas, rounded to integers, are combined for the current tuple, and the result is
        // added to the default.
        result += ItemVariationStore->GetCFF2Delta(tuple, fVariationStoreIndex, fDeltas);
    }
    for (const double result : results) {
        fStack->Push(result);
    }
}

// ---------------------------------------------------------------------------------------------------
// Contours

void TCharString::OpenContour() {
    fCurrentContour = &fGlyphLayer->Outline()->Elements().AddPath(TBezierCurve::bcCubicCFF)->Contour();
}

// Drawing without a preceding moveto opens a contour here, starting at the current point, which is
// the origin at the start of a glyph.
void TCharString::AddPoint(double aX, double aY, bool aOnCurve) {
    if (fCurrentContour == nullptr) {
        OpenContour();
    }
    fCurrentContour->AddNewPointDouble(aX, aY, aOnCurve);
}

// Writes the pending end point, then drops it if it repeats the first. A square drawn with four
// lines stores four corners, and the fifth point, back at the start, is removed; with three lines
// the fourth corner is written here and stays. CurrentCoordinate is kept, as the next moveto is
// relative to it.
void TCharString::ClosePath() {
    if (fCurrentContour == nullptr) {
        return;
    }
    fCurrentContour->AddNewPointDouble(CurrentCoordinate.X, CurrentCoordinate.Y, true);
    DeleteLastPointIfEqualToFirst(*fCurrentContour);
    fCurrentContour = nullptr;
}

// The old contour must be closed before CurrentCoordinate changes, or its last point would be
// written at the new position. The new start is not stored until a segment or ClosePath needs it.
void TCharString::MoveTo(double aX, double aY) {
    ClosePath();
    OpenContour();
    CurrentCoordinate = {aX, aY};
}

void TCharString::LineTo(double aX, double aY) {
    AddPoint(CurrentCoordinate.X, CurrentCoordinate.Y, true);
    CurrentCoordinate = {aX, aY};
}

// Stores the on-curve start and the two off-curve control points; aC stays pending as the start of
// the next segment.
void TCharString::AddCurve(const TCoordinatePoint& aA, const TCoordinatePoint& aB,
                           const TCoordinatePoint& aC) {
    AddPoint(CurrentCoordinate.X, CurrentCoordinate.Y, true);
    AddPoint(aA.X, aA.Y, false);
    AddPoint(aB.X, aB.Y, false);
    CurrentCoordinate = aC;
}

// Each operand is one line, alternating between the axes. From the origin, hlineto with 10 20 30
// visits (10, 0), (10, 20) and (40, 20).
void TCharString::Lines(bool aHorizontalFirst) {
    bool horizontal = aHorizontalFirst;
    while (fNumbers->Count() >= 1) {
        const double d = Take();
        if (horizontal) {
            LineTo(CurrentCoordinate.X + d, CurrentCoordinate.Y);
        } else {
            LineTo(CurrentCoordinate.X, CurrentCoordinate.Y + d);
        }
        horizontal = !horizontal;
    }
}

// Curves start along one axis and end along the other, swapping each time, so a run joins smoothly
// with four operands per curve.
void TCharString::AlternatingCurves(bool aHorizontalFirst) {
    bool horizontal = aHorizontalFirst;
    while (fNumbers->Count() >= 4) {
        const double d1 = Take();
        const TCoordinatePoint a =
            horizontal ? Offset(CurrentCoordinate, d1, 0) : Offset(CurrentCoordinate, 0, d1);
        const TCoordinatePoint b = TakeOffset(a);
        const double d4 = Take();
        TCoordinatePoint c = horizontal ? Offset(b, 0, d4) : Offset(b, d4, 0);
        // A single operand left after a curve's four belongs to that last curve and moves its end
        // off the axis. With 9 operands, the first curve leaves 5, and the second takes 4 and then
        // this one.
        if (fNumbers->Count() == 1) {
            if (horizontal) {
                c.X = b.X + Take();
            } else {
                c.Y = b.Y + Take();
            }
        }
        AddCurve(a, b, c);
        horizontal = !horizontal;
    }
}

// Draws the two curves of a flex as ordinary curves. The start point is saved first because
// AddCurve moves CurrentCoordinate, and three of the forms return to a starting coordinate.
void TCharString::Flex(int32_t aOperator) {
    const double x0 = CurrentCoordinate.X;
    const double y0 = CurrentCoordinate.Y;
    switch (aOperator) {
    case opFlex: {
        // Twelve operands make the two curves; the thirteenth, the flex depth, is not read.
        fStack->MoveToNumbers(13, *fNumbers);
        for (int k = 0; k < 2; ++k) {
            const TCoordinatePoint a = TakeOffset(CurrentCoordinate);
            const TCoordinatePoint b = TakeOffset(a);
            AddCurve(a, b, TakeOffset(b));
        }
        return;
    }
    case opHFlex: {
        fStack->MoveToNumbers(7, *fNumbers);
        TCoordinatePoint a = TakeOffsetX(CurrentCoordinate);
        TCoordinatePoint b = TakeOffset(a);
        TCoordinatePoint c = TakeOffsetX(b);
        AddCurve(a, b, c);
        a = TakeOffsetX(c);
        // The second curve returns to the starting height, so its last two points need only x
        // offsets.
        b = {a.X + Take(), y0};
        c = {b.X + Take(), y0};
        AddCurve(a, b, c);
        return;
    }
    case opHFlex1: {
        fStack->MoveToNumbers(9, *fNumbers);
        TCoordinatePoint a = TakeOffset(CurrentCoordinate);
        TCoordinatePoint b = TakeOffset(a);
        TCoordinatePoint c = TakeOffsetX(b);
        AddCurve(a, b, c);
        a = TakeOffsetX(c);
        b = TakeOffset(a);
        // The end takes y0 instead of an operand, whatever the earlier y offsets add up to.
        c = {b.X + Take(), y0};
        AddCurve(a, b, c);
        return;
    }
    default: {
        fStack->MoveToNumbers(11, *fNumbers);
        TCoordinatePoint a = TakeOffset(CurrentCoordinate);
        TCoordinatePoint b = TakeOffset(a);
        TCoordinatePoint c = TakeOffset(b);
        AddCurve(a, b, c);
        a = TakeOffset(c);
        b = TakeOffset(a);
        const double d = Take();
        // The last operand runs along the axis on which the fifth point lies farther from the
        // start; the other coordinate returns to its starting value. From (0, 0) with b at (50,
        // 10) and d = 5, the end is (55, 0). Equal distances take the vertical form.
        c = std::fabs(x0 - b.X) > std::fabs(y0 - b.Y) ? TCoordinatePoint{b.X + d, y0}
                                                      : TCoordinatePoint{x0, b.Y + d};
        AddCurve(a, b, c);
        return;
    }
    }
}

} // namespace qm::cff2
