/*
 * Draws Type 2 charstrings as cubic contours and encodes glyph layers back into charstrings.
 * Reading goes from DrawGlyph through LoadGlyphFromStream to Execute, which runs the bytes on an
 * operand stack and re-enters itself through CallSubroutine. Points collect in a buffer,
 * CloseContour makes a path of them and FlushLayer hands the paths to the layer. Writing brackets
 * the operands of each segment between BeginSaveOperator and EndSaveOperator and holds the
 * operator back, so that like segments can share it. Stack, current point and buffer are members,
 * so one object draws one glyph at a time.
 */
#include "sfnt/cff/type2_charstrings.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "geometry/contour_editing.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "sfnt/cff/cff_font.h"
#include "sfnt/cmap/cmap_table.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

using Op = TType2Operator;

// The operators of the single bytes 0 to 31 (28 is an operand) and of the escapes 12 0 to 12 37.
constexpr Op kSingleByteOperators[32] = {
    Op::tt2Reserved,   Op::tt2hstem,     Op::tt2Reserved,   Op::tt2vstem,      Op::tt2vmoveto,
    Op::tt2rlineto,    Op::tt2hlineto,   Op::tt2vlineto,    Op::tt2rrcurveto,  Op::tt2Reserved,
    Op::tt2callsubr,   Op::tt2return,    Op::tt2NoOperator, Op::tt2Reserved,   Op::tt2endchar,
    Op::tt2Reserved,   Op::tt2Reserved,  Op::tt2Reserved,   Op::tt2hstemhm,    Op::tt2hintmask,
    Op::tt2cntrmask,   Op::tt2rmoveto,   Op::tt2hmoveto,    Op::tt2vstemhm,    Op::tt2rcurveline,
    Op::tt2rlinecurve, Op::tt2vvcurveto, Op::tt2hhcurveto,  Op::tt2NoOperator, Op::tt2callgsubr,
    Op::tt2vhcurveto,  Op::tt2hvcurveto};

// Indexed by the byte after the escape 12; Execute rejects a second byte of 38 or more before it
// looks here.
constexpr Op kEscapedOperators[38] = {
    Op::tt2dotsection, Op::tt2Reserved, Op::tt2Reserved, Op::tt2and,      Op::tt2or,       Op::tt2not,
    Op::tt2Reserved,   Op::tt2Reserved, Op::tt2Reserved, Op::tt2abs,      Op::tt2add,      Op::tt2sub,
    Op::tt2div,        Op::tt2Reserved, Op::tt2neg,      Op::tt2eq,       Op::tt2Reserved, Op::tt2Reserved,
    Op::tt2drop,       Op::tt2Reserved, Op::tt2put,      Op::tt2get,      Op::tt2ifelse,   Op::tt2random,
    Op::tt2mul,        Op::tt2Reserved, Op::tt2sqrt,     Op::tt2dup,      Op::tt2exch,     Op::tt2index,
    Op::tt2roll,       Op::tt2Reserved, Op::tt2Reserved, Op::tt2Reserved, Op::tt2hflex,    Op::tt2flex,
    Op::tt2hflex1,     Op::tt2flex1};

// The operators before which a glyph's width may stand as an extra first operand. Reader and
// writer share this list: the writer puts the width in front of the first of them, and the reader
// looks for it there.
bool ClearsStackForWidth(Op aOperator) {
    switch (aOperator) {
    case Op::tt2hstem:
    case Op::tt2vstem:
    case Op::tt2vmoveto:
    case Op::tt2endchar:
    case Op::tt2hstemhm:
    case Op::tt2hintmask:
    case Op::tt2cntrmask:
    case Op::tt2rmoveto:
    case Op::tt2hmoveto:
    case Op::tt2vstemhm:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void RaiseTruncatedCharstring() {
    RaiseFontException(u"Charstring ends inside an operand or operator");
}

// Converts an operand that has to be a whole number, such as an index or a character code. The
// test is written negated so that NaN, which fails every comparison, is refused along with values
// too large for 32 bits.
int32_t RoundedOperand(double aValue) {
    if (!(std::fabs(aValue) < 2147483647.0)) {
        RaiseFontException(u"Charstring operand out of range");
    }
    return RoundToInt(aValue);
}

} // namespace

// Finds the bytes of an operator by searching both tables, so reading and writing cannot disagree.
// An escaped operator comes back as 12 * 256 plus its second byte: hflex, at 34, gives 3106.
// Values that fill several slots, such as tt2Reserved, return their first slot, so callers must
// not pass them to be written.
int32_t Type2OperatorCode(TType2Operator aOperator) {
    for (int32_t b = 0; b < 32; ++b) {
        if (kSingleByteOperators[b] == aOperator) {
            return b;
        }
    }
    for (int32_t b = 0; b < 38; ++b) {
        if (kEscapedOperators[b] == aOperator) {
            return 12 * 256 + b;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------
// Reading

TCFFCharStrings::TCFFCharStrings(TCFFFont* aParent, TCFFFontEntry* aEntry)
    : TCFFStreamIndex(aParent, aEntry) {
    InitIdentityMatrix(fMatrix);
}

TCFFCharStrings::~TCFFCharStrings() = default;

void TCFFCharStrings::DrawGlyph(int32_t aIndex, const TTableCmap* aCMAPTable, TBaseGlyphLayer* aLayer) {
    TMemoryStream* item = GetItem(aIndex);
    // The drawing starts at the stream's position, and SaveToStream leaves each item positioned at
    // its end, so the item is rewound first.
    item->SetPosition(0);
    CurrentCoordinate = {};
    fLayer = aLayer;
    fIsComposite = false;
    // Local subroutines belong to a Private DICT: a CID-keyed font has one per Font DICT, chosen
    // by glyph, while a name-keyed font has a single set.
    TCFFSubroutines* local = fEntry->fIsCID ? fEntry->GetCIDSubroutines(aIndex) : fEntry->fSubr.get();
    LoadGlyphFromStream(*item, local);
    // Execute sets the flag when endchar carries four operands, which asks for an accented glyph
    // built from two others named by their codes in Adobe's StandardEncoding.
    if (!fIsComposite) {
        return;
    }
    const int32_t accent =
        aCMAPTable != nullptr
            ? aCMAPTable->GetGlyphIndexFromAdobeStandardEncodingVector(fCompositeCharacterCodeA)
            : -1;
    const int32_t base =
        aCMAPTable != nullptr
            ? aCMAPTable->GetGlyphIndexFromAdobeStandardEncodingVector(fCompositeCharacterCodeB)
            : -1;
    // Without a cmap table both lookups yield -1, so a composite then raises just as it does for a
    // code that has no glyph.
    if (accent < 0 || base < 0) {
        RaiseFontExceptionFmt(u"CFF - Can't create composite for encodings %d and %d.",
                              {fCompositeCharacterCodeA, fCompositeCharacterCodeB});
    }
    // The base goes in first and gets no offset here; the accent follows with the offset from the
    // charstring. Both become component references, not copies of the outlines.
    TOutlineElements& elements = aLayer->Outline()->Elements();
    elements.AddComponent()->CompositeMember().GlyphIndexOrg = static_cast<uint16_t>(base);
    TCompositeMember& member = elements.AddComponent()->CompositeMember();
    member.GlyphIndexOrg = static_cast<uint16_t>(accent);
    member.offsetX = fCompositeCharacterCodeAOffsetX;
    member.offsetY = fCompositeCharacterCodeAOffsetY;
}

// Runs one charstring from the stream's position to its end. The buffers are reset here, while the
// current point and the composite flag are reset by DrawGlyph, which has to come first.
void TCFFCharStrings::LoadGlyphFromStream(TStream& aStream, TCFFSubroutines* aSubroutines) {
    fStack.Reset();
    fElements = &fLayer->Outline()->Elements();
    fMatrix = fEntry->Matrix2;
    fApplyMatrix = !IsIdentityMatrix(fMatrix);
    fPointCount = 0;
    fBuilt.clear();
    std::vector<uint8_t> copy;
    const uint8_t* data = nullptr;
    int64_t size = aStream.Remaining();
    // A memory stream is executed in place, without copying and without moving its position; any
    // other stream is read into a local copy that lives until Execute is done.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&aStream)) {
        data = memory->Memory() + memory->Position();
    } else {
        copy.resize(static_cast<size_t>(size));
        aStream.ReadBuffer(copy.data(), size);
        data = copy.data();
    }
    try {
        Execute(data, size, aSubroutines, 0);
    } catch (...) {
        // Contours finished before the error still reach the layer; the one left open is dropped,
        // because FlushLayer zeroes the point count. The caller gets the exception all the same.
        FlushLayer();
        throw;
    }
    // A charstring without a final endchar still keeps its last contour.
    CloseContour();
    FlushLayer();
}

// Hands the finished paths to the layer's elements. An empty list takes them in one step; a list
// that already has elements keeps them, and each contour is moved into a new path behind them.
void TCFFCharStrings::FlushLayer() {
    fPointCount = 0;
    if (fBuilt.empty()) {
        return;
    }
    if (fElements->Count() == 0) {
        fElements->ReplaceAllElements(fBuilt);
    } else {
        for (auto& element : fBuilt) {
            fElements->AddPath(std::move(element->AsPath()->fContour));
        }
    }
    fBuilt.clear();
}

// Inline: every point of every glyph passes here.
[[gnu::always_inline]] inline void TCFFCharStrings::AppendOpenPoint(const TCoordinatePoint& aCoordinate,
                                                                    bool aOnCurve) {
    // The buffer grows from 0 to 256 to 512 points and so on, and is not shrunk between contours
    // or glyphs. fPointCount, not the buffer's size, says how many entries are valid.
    if (fPointCount == fPoints.size()) {
        fPoints.resize(std::max<size_t>(256, 2 * fPoints.size()));
    }
    fPoints[fPointCount++] = {aCoordinate, aOnCurve};
}

[[gnu::always_inline]] inline void TCFFCharStrings::AppendPoint() {
    AppendOpenPoint(CurrentCoordinate, true);
}

[[gnu::always_inline]] inline void TCFFCharStrings::AppendBezierCurve() {
    // A curve with no moveto before it has no start point yet, so the current point is added as
    // the on-curve start. Otherwise the contour would begin with two control points.
    if (fPointCount == 0) {
        AppendOpenPoint(CurrentCoordinate, true);
    }
    AppendOpenPoint(fCoordinateA, false);
    AppendOpenPoint(fCoordinateB, false);
    AppendOpenPoint(fCoordinateC, true);
    CurrentCoordinate = fCoordinateC;
}

// The open contour's points are gathered first, so that each contour is allocated once at its size.
void TCFFCharStrings::CloseContour() {
    if (fPointCount == 0) {
        return;
    }
    // A contour closes by itself, so an end point lying on the start would be a duplicate: a
    // square drawn with four lines arrives as five points and is kept as four. A single point is
    // left as it is.
    size_t n = fPointCount;
    // What DeleteLastPointIfEqualToFirst does, before the contour exists.
    if (n > 1 && fPoints[0].OnCurve && fPoints[n - 1].OnCurve &&
        TCoordinatePoint::IsEqual(fPoints[0].Coordinate, fPoints[n - 1].Coordinate)) {
        --n;
    }
    auto contour = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
    contour->SetCapacity(static_cast<int32_t>(n));
    // Every point of every glyph passes here: each goes straight into the list reserved for them, and the
    // matrix is asked about once per contour, not once per point.
    TContour& points = *contour;
    if (fApplyMatrix) {
        for (size_t i = 0; i < n; ++i) {
            points.AppendNewPoint(TransformCoordinatePoint(fMatrix, fPoints[i].Coordinate),
                                  fPoints[i].OnCurve);
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            points.AppendNewPoint(fPoints[i].Coordinate, fPoints[i].OnCurve);
        }
    }
    // With the count at zero a second call does nothing, which lets endchar, the next moveto and
    // LoadGlyphFromStream each close the contour without checking whether that was done.
    fPointCount = 0;
    fBuilt.push_back(std::make_unique<TOutlinePath>(fElements, std::move(contour)));
}

// Runs the subroutine whose biased number is on top of the stack. With a bias of 107, operand -107
// names index 0. Operands below it stay on the stack for the subroutine, and whatever that leaves
// there is available to the caller.
void TCFFCharStrings::CallSubroutine(TCFFSubroutines* aSubroutines, TCFFSubroutines* aLocal, int32_t aDepth,
                                     bool aGlobal) {
    const int32_t index = RoundedOperand(fStack.Pop()) + (aSubroutines != nullptr ? aSubroutines->fBias : 0);
    if (aSubroutines == nullptr || index < 0 || index >= aSubroutines->Count()) {
        RaiseFontExceptionFmt(
            aGlobal ? u"Global subroutine %d out of range" : u"Local subroutine %d out of range", {index});
    }
    // Nesting is bounded, so a subroutine that calls itself ends here instead of exhausting the stack.
    if (aDepth >= 10) {
        RaiseFontExceptionFmt(aGlobal ? u"Subroutine stack limit exceeded %d"
                                      : u"Subroutine stack limit exceeedd %d",
                              {aDepth + 1});
    }
    TMemoryStream* subroutine = aSubroutines->GetItem(index);
    // The glyph's local subroutines are passed on even into a global subroutine, since a callsubr
    // inside it still refers to the glyph's own set. The glyph itself runs at depth 0, so ten
    // levels may nest; a call from depth 10 raises.
    Execute(subroutine->Memory(), subroutine->Size(), aLocal, aDepth + 1);
    fStack.SubrDepth = aDepth;
}

// Interprets one charstring or subroutine. The read position is local, so a caller resumes behind
// its call operator, while stack, stem count and current point carry over between the levels.
void TCFFCharStrings::Execute(const uint8_t* aData, int64_t aSize, TCFFSubroutines* aLocal, int32_t aDepth) {
    TCFFOperandStack& s = fStack;
    s.SubrDepth = aDepth;
    bool widthChecked = false;
    int64_t pos = 0;
    // These refer to CurrentCoordinate itself. AppendBezierCurve moves it to the end of the curve,
    // so after a curve both already stand where the next segment starts.
    double& x = CurrentCoordinate.X;
    double& y = CurrentCoordinate.Y;
    // Path operators use their operands from the bottom of the stack, in the order they were
    // pushed; subroutine calls, abs, get and put pop from the top.
    auto take = [&s]() __attribute__((always_inline)) {
        return s.Shift();
    };
    // Each pair is relative to the point before it: the first control point to the current point,
    // the second to the first, and the end to the second.
    auto curve = [&](double a1, double a2, double b1, double b2, double c1, double c2)
        __attribute__((always_inline)) {
        fCoordinateA = {x + a1, y + a2};
        fCoordinateB = {fCoordinateA.X + b1, fCoordinateA.Y + b2};
        fCoordinateC = {fCoordinateB.X + c1, fCoordinateB.Y + c2};
        AppendBezierCurve();
    };
    auto reportLeftovers = [&s]() {
        if (s.Count > 0) {
            LogFontWarningFmt(u"Expected no more Stack items %d", {s.Count});
        }
    };
    while (pos < aSize) {
        const uint8_t b0 = aData[pos++];
        // Operands.
        if (b0 >= 32 || b0 == 28) {
            double value = 0;
            // One byte covers -107 to 107: byte 139 is 0 and byte 239 is 100. The test for 28 is
            // needed because 28 is also below 246.
            if (b0 <= 246 && b0 != 28) {
                value = b0 - 139;
            } else if (b0 <= 250 && b0 != 28) {
                if (pos >= aSize) {
                    RaiseTruncatedCharstring();
                }
                // Two bytes cover 108 to 1131: the bytes 247 0 give 108, and 250 255 give 3 * 256
                // + 255 + 108 = 1131.
                value = (b0 - 247) * 256 + aData[pos++] + 108;
            } else if (b0 <= 254 && b0 != 28) {
                if (pos >= aSize) {
                    RaiseTruncatedCharstring();
                }
                // The negative counterpart, from -108 down to -1131: the bytes 251 0 give -108.
                value = -(b0 - 251) * 256 - aData[pos++] - 108;
            } else if (b0 == 28) {
                if (aSize - pos < 2) {
                    RaiseTruncatedCharstring();
                }
                // Two bytes, high byte first; the cast to 16 bits restores the sign, so FF FE is
                // -2.
                value = static_cast<int16_t>((aData[pos] << 8) | aData[pos + 1]);
                pos += 2;
            } else {
                if (aSize - pos < 4) {
                    RaiseTruncatedCharstring();
                }
                const uint32_t v = (uint32_t(aData[pos]) << 24) | (uint32_t(aData[pos + 1]) << 16) |
                                   (uint32_t(aData[pos + 2]) << 8) | aData[pos + 3];
                // Byte 255 introduces a signed 16.16 fixed-point number: 00 01 80 00 is 98304 /
                // 65536 = 1.5. The bytes are joined unsigned and made signed only at the end, so
                // no shift touches a sign bit.
                value = static_cast<int32_t>(v) / 65536.0;
                pos += 4;
            }
            s.Push(value);
            continue;
        }
        Op op = kSingleByteOperators[b0];
        if (b0 == 12) {
            if (pos >= aSize) {
                RaiseTruncatedCharstring();
            }
            const uint8_t b1 = aData[pos++];
            if (b1 >= 38) {
                RaiseFontExceptionFmt(u"Wrong Type 2 Operator bytes %d %d", {12, int32_t{b1}});
            }
            op = kEscapedOperators[b1];
        }
        // The width, if present, is the bottom operand of the first operator that clears the
        // stack. It has to go before that operator runs, or every following operand would be off
        // by one. The value itself is discarded, as the outline does not need it.
        if (!widthChecked && ClearsStackForWidth(op)) {
            widthChecked = true;
            // These two take a single operand, so a second one means a width; the parity test
            // below would get them backwards.
            if (op == Op::tt2vmoveto || op == Op::tt2hmoveto) {
                if (s.Count > 2) {
                    RaiseFontException(u"Problem!");
                }
                if (s.Count == 2) {
                    s.Shift();
                }
            } else if (s.Count % 2 == 1) {
                s.Shift();
            }
        }
        switch (op) {
        case Op::tt2hstem:
        case Op::tt2vstem:
        case Op::tt2hstemhm:
        case Op::tt2vstemhm:
            // Stem positions are not kept. Only the number of stems matters, at two operands each,
            // because it determines how long the masks are.
            s.StemCount += (s.Count + 1) / 2;
            s.Clear();
            break;
        case Op::tt2hintmask:
        case Op::tt2cntrmask:
            // Operands still waiting at a mask are vertical stems whose operator was left out, so
            // they count as well.
            s.StemCount += (s.Count + 1) / 2;
            if (s.HintMaskBytes == 0) {
                // One bit per stem, rounded up to whole bytes: 9 stems need 2 bytes. The length is
                // worked out at the first mask and reused for later ones.
                s.HintMaskBytes = (s.StemCount + 7) / 8;
            }
            // Mask bytes are data and must be skipped, or they would be run as operators. A mask
            // cut short moves the position to the end of the data, which ends the loop.
            pos = std::min<int64_t>(aSize, pos + s.HintMaskBytes);
            s.Clear();
            break;
        case Op::tt2rmoveto:
        case Op::tt2hmoveto:
        case Op::tt2vmoveto:
            // A moveto ends the contour before it. This has to happen before the new start is
            // appended, or the two contours would run together.
            CloseContour();
            if (op != Op::tt2vmoveto) {
                x += take();
            }
            if (op != Op::tt2hmoveto) {
                y += take();
            }
            AppendPoint();
            reportLeftovers();
            break;
        case Op::tt2rlineto:
            while (s.Count >= 2) {
                x += take();
                y += take();
                AppendPoint();
            }
            reportLeftovers();
            break;
        case Op::tt2hlineto:
        case Op::tt2vlineto: {
            // The operands alternate between the axes: 10 20 30 hlineto goes 10 across, 20 up and
            // 30 across.
            bool horizontal = op == Op::tt2hlineto;
            while (s.Count > 0) {
                (horizontal ? x : y) += take();
                AppendPoint();
                horizontal = !horizontal;
            }
            s.CheckEmpty(false);
            break;
        }
        case Op::tt2rrcurveto:
            while (s.Count >= 6) {
                // The operands are taken in separate initialisers because those run from left to
                // right; calls to take() as arguments of curve could run in any order.
                const double a1 = take(), a2 = take(), b1 = take(), b2 = take(), c1 = take(), c2 = take();
                curve(a1, a2, b1, b2, c1, c2);
            }
            s.CheckEmpty(false);
            break;
        case Op::tt2rcurveline:
            // Stops with two operands left for the closing line: 14 operands make two curves and a
            // line.
            while (s.Count > 7) {
                const double a1 = take(), a2 = take(), b1 = take(), b2 = take(), c1 = take(), c2 = take();
                curve(a1, a2, b1, b2, c1, c2);
            }
            x += take();
            y += take();
            AppendPoint();
            break;
        case Op::tt2rlinecurve: {
            // Stops with six operands left for the closing curve: 10 operands make two lines and a
            // curve.
            while (s.Count > 7) {
                x += take();
                y += take();
                AppendPoint();
            }
            const double a1 = take(), a2 = take(), b1 = take(), b2 = take(), c1 = take(), c2 = take();
            curve(a1, a2, b1, b2, c1, c2);
            break;
        }
        case Op::tt2vvcurveto:
        case Op::tt2hhcurveto: {
            const bool vertical = op == Op::tt2vvcurveto;
            // An extra first operand shifts the first control point across the main direction.
            // Adding it to the current point is enough, since the start point is already in the
            // buffer and the deltas that follow build on the shifted value.
            if (s.Count % 4 == 1) {
                (vertical ? x : y) += take();
            }
            while (s.Count > 3) {
                // Both tangents lie along one axis, so four numbers describe a curve: the first
                // and last along that axis, the middle two a full delta.
                const double d1 = take(), b1 = take(), b2 = take(), d2 = take();
                if (vertical) {
                    curve(0, d1, b1, b2, 0, d2);
                } else {
                    curve(d1, 0, b1, b2, d2, 0);
                }
            }
            break;
        }
        case Op::tt2hvcurveto:
        case Op::tt2vhcurveto: {
            bool horizontal = op == Op::tt2hvcurveto;
            while (s.Count > 3) {
                const double d1 = take(), b1 = take(), b2 = take(), d2 = take();
                // Curves start horizontally and vertically in turn, each ending at right angles to
                // its start. A fifth operand on the last curve frees its end from that: of nine
                // operands, the first curve uses four and the second five.
                const double last = s.Count == 1 ? take() : 0;
                if (horizontal) {
                    curve(d1, 0, b1, b2, last, d2);
                } else {
                    curve(0, d1, b1, b2, d2, last);
                }
                horizontal = !horizontal;
            }
            break;
        }
        case Op::tt2hflex:
            if (s.Count > 6) {
                // The starting height is saved because the second curve has to come back to
                // exactly this y.
                const double y0 = y;
                const double d1 = take(), d2 = take(), d3 = take(), d4 = take(), d5 = take(), d6 = take(),
                             d7 = take();
                curve(d1, 0, d2, d3, d4, 0);
                fCoordinateA = {x + d5, y};
                fCoordinateB = {fCoordinateA.X + d6, y0};
                fCoordinateC = {fCoordinateB.X + d7, y0};
                AppendBezierCurve();
            }
            break;
        case Op::tt2flex:
            if (s.Count > 12) {
                for (int k = 0; k < 2; ++k) {
                    const double a1 = take(), a2 = take(), b1 = take(), b2 = take(), c1 = take(), c2 = take();
                    curve(a1, a2, b1, b2, c1, c2);
                }
            }
            // It affects only how a shallow flex is rendered. Both curves are always kept here, so
            // the value is dropped.
            take(); // the flex depth
            break;
        case Op::tt2hflex1:
            if (s.Count > 8) {
                // As in hflex, the pair of curves ends at the height it started from, while its
                // outer control points may have a vertical part.
                const double y0 = y;
                const double d1 = take(), d2 = take(), d3 = take(), d4 = take(), d5 = take(), d6 = take(),
                             d7 = take(), d8 = take(), d9 = take();
                curve(d1, d2, d3, d4, d5, 0);
                fCoordinateA = {x + d6, y};
                fCoordinateB = {fCoordinateA.X + d7, fCoordinateA.Y + d8};
                fCoordinateC = {fCoordinateB.X + d9, y0};
                AppendBezierCurve();
            }
            break;
        case Op::tt2flex1:
            while (s.Count > 10) {
                const double x0 = x, y0 = y;
                const double a1 = take(), a2 = take(), b1 = take(), b2 = take(), c1 = take(), c2 = take();
                curve(a1, a2, b1, b2, c1, c2);
                const double d7 = take(), d8 = take(), d9 = take(), d10 = take(), d11 = take();
                fCoordinateA = {x + d7, y + d8};
                fCoordinateB = {fCoordinateA.X + d9, fCoordinateA.Y + d10};
                // The last operand runs along the axis on which the curves have travelled further,
                // and the other coordinate returns to its start. From 0, 0 to a fifth point at
                // 100, 10 the travel is mainly horizontal, so the operand is added to x and y ends
                // at 0.
                if (std::fabs(x0 - fCoordinateB.X) > std::fabs(y0 - fCoordinateB.Y)) {
                    fCoordinateC = {fCoordinateB.X + d11, y0};
                } else {
                    fCoordinateC = {x0, fCoordinateB.Y + d11};
                }
                AppendBezierCurve();
            }
            break;
        case Op::tt2callsubr:
            CallSubroutine(aLocal, aLocal, aDepth, false);
            break;
        case Op::tt2callgsubr:
            CallSubroutine(fParent->fSubrsGlobal.get(), aLocal, aDepth, true);
            break;
        case Op::tt2return:
            if (aDepth == 0) {
                // Return is meant for subroutines; in the glyph's own charstring it is logged and
                // simply ends the glyph.
                LogFontWarningFmt(u"Subroutine stack misses return operand.", {});
            }
            return;
        case Op::tt2endchar:
            // A width has already been taken off, so four operands remain only for an accented
            // composite: the accent's x and y offset, the base's code and the accent's code.
            if (s.Count == 4) {
                fIsComposite = true;
                fCompositeCharacterCodeAOffsetX = RoundedOperand(take());
                fCompositeCharacterCodeAOffsetY = RoundedOperand(take());
                fCompositeCharacterCodeB = RoundedOperand(take());
                fCompositeCharacterCodeA = RoundedOperand(take());
                s.CheckEmpty(true);
            }
            CloseContour();
            break;
        case Op::tt2abs:
            s.Push(std::fabs(s.Pop()));
            break;
        case Op::tt2get: {
            const int32_t i = RoundedOperand(s.Pop());
            if (i < 0 || i >= 32) {
                RaiseFontExceptionFmt(u"Transient array index %d out of range", {i});
            }
            s.Push(fTransientArray[i]);
            break;
        }
        case Op::tt2put: {
            // The index lies on top and the value below it, so the index is popped first.
            const int32_t i = RoundedOperand(s.Pop());
            const double value = s.Pop();
            if (i < 0 || i >= 32) {
                RaiseFontExceptionFmt(u"Transient array index %d out of range", {i});
            }
            fTransientArray[i] = value;
            break;
        }
        case Op::tt2and:
        case Op::tt2or:
        case Op::tt2not:
        case Op::tt2eq:
        case Op::tt2ifelse:
            RaiseFontException(u"Conditional Operators not implemented yet!");
        case Op::tt2add:
        case Op::tt2sub:
        case Op::tt2div:
        case Op::tt2neg:
        case Op::tt2drop:
        case Op::tt2random:
        case Op::tt2mul:
        case Op::tt2sqrt:
        case Op::tt2dup:
        case Op::tt2exch:
        case Op::tt2index:
        case Op::tt2roll:
            RaiseFontException(u"Arithmetic Operators not implemented yet!");
        default:
            break; // dotsection and the reserved codes
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Writing

void TCFFCharStrings::SaveToStream(TStream& aStream) {
    // The items are rebuilt from the layer's outlines, so those that were read or written before
    // are removed first. Without a font container none are added.
    TCFFStreamIndex::Clear();
    TFontContainer* font = fEntry->fFontContainer;
    TBaseLayer* layer = fParent->fLayerInstance ? fParent->fLayerInstance->Layer() : nullptr;
    if (font != nullptr) {
        // Each charstring is written into one reused stream and then copied into its item at its exact
        // size: a stream grown by writing holds at least 4 KB, a glyph's charstring a few hundred bytes.
        TMemoryStream charString;
        for (int32_t i = 0; i < font->Count(); ++i) {
            // The instance is held in this scope because the encoder works on its layer until the
            // charstring is written.
            std::unique_ptr<TLayerInstance> instance = font->Items(i)->Layers()->InstanceNeededEx(layer);
            TMemoryStream* item = AddItem();
            charString.SetSize(0);
            // A CID-keyed font's widths count from its glyph's Font DICT's Private DICT.
            TCFFFontEntry* widths = fEntry->WritesCIDKeyed() ? fEntry->GetCIDFontDict(i) : fEntry;
            TCFFCharString encoder(fParent, widths, instance->Layer());
            encoder.SaveToStream(charString);
            item->SetSize(charString.Size());
            if (charString.Size() > 0) {
                std::memcpy(item->Memory(), charString.Memory(), static_cast<size_t>(charString.Size()));
            }
            item->SetPosition(item->Size());
        }
    }
    TCFFStreamIndex::SaveToStream(aStream);
}

TCFFCharString::TCFFCharString(TCFFFont* aParent, TCFFFontEntry* aEntry, TBaseGlyphLayer* aLayer)
    : TCFFObject(aParent, aEntry), fLayer(aLayer) {}

// Writes the pending operator. Type 2 puts operators behind their operands, which are already in
// the stream by now, so this must happen before operands of a different operator follow.
void TCFFCharString::FlushOperator(TStream& aStream) {
    if (fCurrentOperator == Op::tt2NoOperator) {
        return;
    }
    const int32_t code = Type2OperatorCode(fCurrentOperator);
    // Codes from 256 up need the escape byte: 3106 is written as 12 34.
    if (code >= 256) {
        WriteUInt8(aStream, 12);
        WriteUInt8(aStream, static_cast<uint8_t>(code & 0xFF));
    } else if (code >= 0) {
        WriteUInt8(aStream, static_cast<uint8_t>(code));
    }
    ++fNumberOfProcessedOperators;
    fCurrentOperator = Op::tt2NoOperator;
    fArgumentCount = 0;
    fActualArgumentCount = 0;
}

// Opens a segment with aCount operands. It either joins the pending operator, whose byte is then
// written once for the whole run, or flushes that operator and makes aOperator the pending one.
// The operand limit is checked first, so a run does not outgrow the reader's stack.
void TCFFCharString::BeginSaveOperator(TStream& aStream, TType2Operator aOperator, int32_t aCount) {
    if (fSaveCount > 0) {
        RaiseFontException(u"BeginSaveOperator not expected!");
    }
    bool join = false;
    if (fCurrentOperator != Op::tt2NoOperator && fArgumentCount + aCount <= TCFFOperandStack::kMaxOperands) {
        const bool even = fArgumentCount % 2 == 0;
        switch (fCurrentOperator) {
        case Op::tt2hlineto:
            // Within one hlineto the axes alternate, so after an even number of operands the next
            // is horizontal and after an odd number vertical. Lines of 10 across, 20 up and 30
            // across thus become 10 20 30 hlineto; two horizontal lines in a row cannot join.
            join = (even && aOperator == Op::tt2hlineto) || (!even && aOperator == Op::tt2vlineto);
            break;
        case Op::tt2vlineto:
            join = (even && aOperator == Op::tt2vlineto) || (!even && aOperator == Op::tt2hlineto);
            break;
        case Op::tt2rlineto:
        case Op::tt2rrcurveto:
            join = aOperator == fCurrentOperator;
            break;
        default:
            break;
        }
    }
    if (join) {
        fArgumentCount += aCount;
    } else {
        FlushOperator(aStream);
        fCurrentOperator = aOperator;
        fArgumentCount = aCount;
        fActualArgumentCount = 0;
    }
    fSaveCount = 1;
    // The width precedes the first operator of this kind, which is the first moveto, or endchar in
    // a glyph without contours. It is written here because the segment's own operands come only
    // after this call. As none of these operators takes part in joining, the extra operand cannot
    // upset the parity test above.
    if (fNeedToStoreWidth && ClearsStackForWidth(aOperator)) {
        fNeedToStoreWidth = false;
        const int32_t width = ClampToInt16(fLayer->Metrics()->IntValueAW());
        // The default width is left out, and any other is stored relative to the nominal width:
        // with default 200 and nominal 500, an advance of 620 is written as 120.
        if (width != fEntry->fDefaultWidthX) {
            ++fArgumentCount;
            WriteOperand(aStream, width - fEntry->fNominalWidthX);
        }
    }
}

void TCFFCharString::WriteOperand(TStream& aStream, int32_t aValue) {
    WriteCharStringInteger(aStream, aValue);
    ++fActualArgumentCount;
}

void TCFFCharString::EndSaveOperator(TStream& aStream) {
    if (fSaveCount == 0) {
        RaiseFontException(u"EndSaveOperator not expected!");
    }
    // Both counters cover the whole pending run, not just this segment, so a wrong number of
    // operands is caught before the operator is written.
    if (fActualArgumentCount != fArgumentCount) {
        RaiseFontException(u"ArgumentCount out of sync!");
    }
    fSaveCount = 0;
    // Nothing comes after endchar that would flush it, so it is written at once.
    if (fCurrentOperator == Op::tt2endchar) {
        FlushOperator(aStream);
    }
}

// Uses the one-operand forms where a delta is zero. A move by 0, 0 is still written, as vmoveto 0,
// because every contour needs a moveto to start it.
void TCFFCharString::SaveMoveTo(TStream& aStream, int32_t aDX, int32_t aDY) {
    if (aDX == 0) {
        BeginSaveOperator(aStream, Op::tt2vmoveto, 1);
        WriteOperand(aStream, aDY);
    } else if (aDY == 0) {
        BeginSaveOperator(aStream, Op::tt2hmoveto, 1);
        WriteOperand(aStream, aDX);
    } else {
        BeginSaveOperator(aStream, Op::tt2rmoveto, 2);
        WriteOperand(aStream, aDX);
        WriteOperand(aStream, aDY);
    }
    EndSaveOperator(aStream);
}

void TCFFCharString::SaveLineTo(TStream& aStream, int32_t aDX, int32_t aDY) {
    // Two points can round to the same position; the line between them is omitted, which leaves
    // the pen where it already is.
    if (aDX == 0 && aDY == 0) {
        return;
    }
    if (aDX == 0) {
        BeginSaveOperator(aStream, Op::tt2vlineto, 1);
        WriteOperand(aStream, aDY);
    } else if (aDY == 0) {
        BeginSaveOperator(aStream, Op::tt2hlineto, 1);
        WriteOperand(aStream, aDX);
    } else {
        BeginSaveOperator(aStream, Op::tt2rlineto, 2);
        WriteOperand(aStream, aDX);
        WriteOperand(aStream, aDY);
    }
    EndSaveOperator(aStream);
}

// The array reference admits exactly six deltas, matching the operand count announced. Successive
// curves join into one rrcurveto as far as the operand limit allows.
void TCFFCharString::SaveCurveTo(TStream& aStream, const int32_t (&aDeltas)[6]) {
    BeginSaveOperator(aStream, Op::tt2rrcurveto, 6);
    for (int32_t d : aDeltas) {
        WriteOperand(aStream, d);
    }
    EndSaveOperator(aStream);
}

void TCFFCharString::SaveToStream(TStream& aStream) {
    fCurrentOperator = Op::tt2NoOperator;
    fArgumentCount = 0;
    fActualArgumentCount = 0;
    fSaveCount = 0;
    fNeedToStoreWidth = true;
    // The pen position runs on from contour to contour, because a moveto is relative to the last
    // point drawn and not to the start of the contour before.
    int32_t px = 0;
    int32_t py = 0;
    TOutlineContours& contours = fLayer->Outline()->Elements().OutlineContours();
    for (int32_t c = 0; c < contours.Count(); ++c) {
        const TContour& contour = *contours.Items(c);
        const int32_t n = contour.Count();
        if (n == 0) {
            continue;
        }
        if (contour.BezierCurve() != TBezierCurve::bcCubicCFF) {
            RaiseFontExceptionFmt(u"Contour %d is not cubic and cannot be written as a charstring", {c});
        }
        // The start StartWithON would choose, without changing the layer's contour.
        int32_t start = 0;
        // A cubic contour has at most two off-curve points in a row, so an on-curve point must
        // turn up among the first three.
        if (n > 1 && !contour.Items(0)->OnCurve) {
            if (contour.Items(1)->OnCurve) {
                start = 1;
            } else if (n > 2 && contour.Items(2)->OnCurve) {
                start = 2;
            } else {
                RaiseFontExceptionFmt(
                    u"Contour %d has no on-curve start and cannot be written as a charstring", {c});
            }
        }
        // Counts from the chosen start and wraps around, so index n is the start point again.
        auto pointAt = [&](int32_t i) { return contour.Items((start + i) % n); };
        // Coordinates are rounded before the deltas are formed, so errors do not add up. Steps of
        // 0.4 rounded one by one would never move, while the positions 0.4, 0.8 and 1.2 round to
        // 0, 1 and 1.
        auto rounded = [&](int32_t i) {
            const TTrueTypePoint* p = pointAt(i);
            return TPoint{RoundToInt(p->Coordinate.X), RoundToInt(p->Coordinate.Y)};
        };
        for (int32_t i = 0; i < n; ++i) {
            if (pointAt(i)->OnCurve) {
                const TPoint p = rounded(i);
                if (i == 0) {
                    SaveMoveTo(aStream, p.X - px, p.Y - py);
                } else {
                    SaveLineTo(aStream, p.X - px, p.Y - py);
                }
                px = p.X;
                py = p.Y;
                continue;
            }
            // A cubic segment: two off-curve points, then an on-curve end (the start when it closes).
            if (pointAt(i + 1)->OnCurve || (i + 2 < n && !pointAt(i + 2)->OnCurve) ||
                (i + 2 >= n && i + 2 != n)) {
                RaiseFontExceptionFmt(u"Contour %d is not cubic and cannot be written as a charstring", {c});
            }
            // The pattern has been checked, so both control points lie inside the contour and the
            // end is either its next point or, at index n, the start.
            const TPoint c1 = rounded(i);
            const TPoint c2 = rounded(i + 1);
            const TPoint end = rounded(i + 2);
            const int32_t deltas[6] = {c1.X - px,   c1.Y - py,    c2.X - c1.X,
                                       c2.Y - c1.Y, end.X - c2.X, end.Y - c2.Y};
            SaveCurveTo(aStream, deltas);
            px = end.X;
            py = end.Y;
            // With the loop's own increment this passes the end point, which the curve has already
            // drawn.
            i += 2;
        }
    }
    // A contour's closing line back to its start is not written, since the next moveto or endchar
    // closes it. Every glyph ends here, and one without contours consists of endchar alone,
    // preceded by its width if that is not the default.
    BeginSaveOperator(aStream, Op::tt2endchar, 0);
    EndSaveOperator(aStream);
}

} // namespace qm
