// Type 2 charstrings: the interpreter's widths, closing, hint masks, storage and subroutine limits, and
// the encoder's operator choice, merging, widths and refusals.

#include "cff_test_support.h"

#include "fontdata/streams/warning_collector.h"
#include "geometry/outline_contours.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

// A charstring item: an operand (number) or an operator byte (op; escaped ones as 1200 + b).
struct TCS {
    bool op = false;
    int32_t value = 0;
};
TCS N(int32_t v) {
    return {false, v};
}
TCS OP(int32_t code) {
    return {true, code};
}

// Operands go through the library's own integer writer, so an expectation built with CS checks
// operators and values but not the byte form of the numbers. Where that form matters, the tests
// below spell the bytes out.
std::vector<uint8_t> CS(std::initializer_list<TCS> aItems) {
    TMemoryStream s;
    for (const TCS& item : aItems) {
        if (!item.op) {
            TCFFObject::WriteCharStringInteger(s, item.value);
        } else if (item.value >= 1200) {
            // An escaped operator takes two bytes: kPut, 1220, becomes 12 20.
            const uint8_t b[2] = {12, static_cast<uint8_t>(item.value - 1200)};
            s.WriteBuffer(b, 2);
        } else {
            // The cast keeps the low eight bits only, so a plain operator code has to lie within 0
            // to 255.
            const uint8_t b = static_cast<uint8_t>(item.value);
            s.WriteBuffer(&b, 1);
        }
    }
    return s.ToBytes();
}

constexpr int32_t kHstemhm = 18, kHintmask = 19, kRmoveto = 21, kHmoveto = 22, kVmoveto = 4, kRlineto = 5,
                  kHlineto = 6, kVlineto = 7, kCallsubr = 10, kReturn = 11, kEndchar = 14, kCallgsubr = 29,
                  kPut = 1220, kGet = 1221, kAdd = 1210;

// Turns a raised Exception into its text, so that one EXPECT_EQ checks both that the call raised
// and why. A call that returns normally gives a fixed text that matches no expected message; an
// exception of another type is not caught here and fails the test by itself.
std::string MessageOf(const std::function<void()>& aCall) {
    try {
        aCall();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

using Points = std::vector<TPlainPoint>;

TEST(Type2Reading, WidthOperandsAreDropped) {
    // rmoveto takes two operands, so the first of three, 50, is the width and the move goes to
    // (10, 20).
    TCharstringFixture withWidth(
        CS({N(50), N(10), N(20), OP(kRmoveto), N(30), N(0), OP(kRlineto), OP(kEndchar)}));
    EXPECT_EQ(withWidth.Draw().contours, (std::vector<Points>{{{10, 20, true}, {40, 20, true}}}));
    // vmoveto takes one operand, so 70 is the move itself and there is no width to drop.
    TCharstringFixture vmoveto(CS({N(70), OP(kVmoveto), N(30), OP(kHlineto), OP(kEndchar)}));
    EXPECT_EQ(vmoveto.Draw().contours, (std::vector<Points>{{{0, 70, true}, {30, 70, true}}}));
    // hmoveto takes one operand and a width may precede it; a third operand has no meaning and
    // raises.
    TCharstringFixture problem(CS({N(1), N(2), N(3), OP(kHmoveto), OP(kEndchar)}));
    EXPECT_EQ(MessageOf([&] { problem.Draw(); }), "Problem!");
}

TEST(Type2Reading, ClosingLineBackToTheStartLeavesNoExtraPoint) {
    // hlineto alternates horizontal and vertical deltas: (100, 0), (100, 100), (0, 100), then (0,
    // 0), which equals the start and is dropped. The current point is still (0, 0) there, so the
    // second move lands on (500, 500). That contour does not return to its start and keeps its
    // last point.
    TCharstringFixture square(CS({N(0), N(0), OP(kRmoveto), N(100), N(100), N(-100), N(-100), OP(kHlineto),
                                  N(500), N(500), OP(kRmoveto), N(10), OP(kVlineto), OP(kEndchar)}));
    EXPECT_EQ(square.Draw().contours,
              (std::vector<Points>{{{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}},
                                   {{500, 500, true}, {500, 510, true}}}));
}

TEST(Type2Reading, HintMaskBytesFollowTheStemCount) {
    // Seven horizontal stems, two implicit vertical ones before the mask: 9 stems, two mask bytes, which
    // hold operator codes here and must not be run.
    std::vector<uint8_t> program =
        CS({N(0),   N(10), N(20),  N(10), N(40),        N(10), N(60), N(10), N(80), N(10),
            N(100), N(10), N(120), N(10), OP(kHstemhm), N(0),  N(10), N(20), N(10), OP(kHintmask)});
    // Were no mask byte skipped, this endchar would end the glyph before anything is drawn; were
    // only one skipped, the rmoveto after it would run with no operands.
    program.push_back(kEndchar);
    program.push_back(kRmoveto);
    const std::vector<uint8_t> rest = CS({N(5), N(6), OP(kRmoveto), N(7), OP(kHlineto), OP(kEndchar)});
    program.insert(program.end(), rest.begin(), rest.end());
    TCharstringFixture masked(program);
    EXPECT_EQ(masked.Draw().contours, (std::vector<Points>{{{5, 6, true}, {12, 6, true}}}));
}

TEST(Type2Reading, PutAndGetUseTheTransientArray) {
    // put takes the value and then the index: 5 is stored at 3, fetched back by get, and becomes
    // the x of the move.
    TCharstringFixture storage(CS({N(5), N(3), OP(kPut), N(3), OP(kGet), N(7), OP(kRmoveto), OP(kEndchar)}));
    EXPECT_EQ(storage.Draw().contours, (std::vector<Points>{{{5, 7, true}}}));
    // Indexes 0 to 31 are valid, so 32 is the first one past the end.
    TCharstringFixture outside(CS({N(5), N(32), OP(kPut), OP(kEndchar)}));
    EXPECT_EQ(MessageOf([&] { outside.Draw(); }), "Transient array index 32 out of range");
    TCharstringFixture negative(CS({N(-1), OP(kGet), OP(kEndchar)}));
    EXPECT_EQ(MessageOf([&] { negative.Draw(); }), "Transient array index -1 out of range");
    // The arithmetic operator is refused with an error; the sum is never computed.
    TCharstringFixture arithmetic(CS({N(1), N(2), OP(kAdd), OP(kEndchar)}));
    EXPECT_EQ(MessageOf([&] { arithmetic.Draw(); }), "Arithmetic Operators not implemented yet!");
}

TEST(Type2Reading, SubroutinesNestTenDeepAndNoDeeper) {
    // Subroutine k calls k + 1; the last draws. Biased indexes: subroutine k is called as k - 107.
    auto chain = [](int32_t aLength) {
        std::vector<std::vector<uint8_t>> subrs;
        // Makes aLength - 1 callers; the drawing subroutine added after the loop completes the
        // count. For a length of 10, subroutines 0 to 8 call onwards and 9 draws.
        for (int32_t k = 0; k + 1 < aLength; ++k) {
            subrs.push_back(CS({N(k + 1 - 107), OP(kCallsubr), OP(kReturn)}));
        }
        subrs.push_back(CS({N(1), N(2), OP(kRmoveto), OP(kReturn)}));
        return subrs;
    };
    TCharstringFixture ten(CS({N(-107), OP(kCallsubr), OP(kEndchar)}), chain(10));
    EXPECT_EQ(ten.Draw().contours, (std::vector<Points>{{{1, 2, true}}}));
    TCharstringFixture eleven(CS({N(-107), OP(kCallsubr), OP(kEndchar)}), chain(11));
    EXPECT_EQ(MessageOf([&] { eleven.Draw(); }), "Subroutine stack limit exceeedd 11");
    // The subroutine calls itself without end, and the nesting limit is what stops it.
    TCharstringFixture selfCall(CS({N(-107), OP(kCallsubr), OP(kEndchar)}), {CS({N(-107), OP(kCallsubr)})});
    EXPECT_EQ(MessageOf([&] { selfCall.Draw(); }), "Subroutine stack limit exceeedd 11");
    // -106 + 107 = 1, while the only subroutine has index 0.
    TCharstringFixture outside(CS({N(-106), OP(kCallsubr), OP(kEndchar)}), {CS({OP(kReturn)})});
    EXPECT_EQ(MessageOf([&] { outside.Draw(); }), "Local subroutine 1 out of range");
    // The message holds the operand 5 as it stands, without the bias that turned -106 into 1
    // above.
    TCharstringFixture noGlobal(CS({N(5), OP(kCallgsubr), OP(kEndchar)}));
    EXPECT_EQ(MessageOf([&] { noGlobal.Draw(); }), "Global subroutine 5 out of range");
}

TEST(Type2Reading, TruncatedAndUndefinedBytesRaise) {
    // Byte 28 announces a 16-bit integer, but one byte follows where two are needed.
    TCharstringFixture truncated(std::vector<uint8_t>{28, 1});
    EXPECT_EQ(MessageOf([&] { truncated.Draw(); }), "Charstring ends inside an operand or operator");
    TCharstringFixture wrongEscape(std::vector<uint8_t>{12, 40});
    EXPECT_EQ(MessageOf([&] { wrongEscape.Draw(); }), "Wrong Type 2 Operator bytes 12 40");
    // The collector is shared state: warnings left by earlier code would spoil the count below.
    TWarningCollector::Clear();
    // A return outside a subroutine ends the glyph with a warning. The contour drawn so far is
    // kept and the second move is not run.
    TCharstringFixture mainReturn(CS({N(1), N(1), OP(kRmoveto), OP(kReturn), N(9), N(9), OP(kRmoveto)}));
    EXPECT_EQ(mainReturn.Draw().contours, (std::vector<Points>{{{1, 1, true}}}));
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 1);
}

// ---------------------------------------------------------------------------------------------------
// Encoding

std::vector<uint8_t> Encode(TCFFFontEntry& aEntry, TBaseGlyphLayer& aLayer) {
    // Writes the layer as a charstring, with the default and nominal widths taken from the entry.
    // Errors pass through to the caller, so MessageOf can wrap this call.
    TMemoryStream s;
    TCFFCharString(aEntry.fParent, &aEntry, &aLayer).SaveToStream(s);
    return s.ToBytes();
}

// Coordinates are handed over unrounded, so fractions reach the encoder. The layer's element list
// takes ownership of the contour.
void AddContour(TBaseGlyphLayer& aLayer, const Points& aPoints,
                TBezierCurve aCurve = TBezierCurve::bcCubicCFF) {
    auto contour = std::make_unique<TContour>(aCurve);
    for (const TPlainPoint& p : aPoints) {
        contour->AddNewPointDouble(p.x, p.y, p.on);
    }
    aLayer.Outline()->Elements().AddPath(std::move(contour));
}

struct TEncodeFixture {
    TCFFFont set;
    // Members are initialised in declaration order: set must stand before entry, and layers before
    // layer, since each is obtained from the one before it.
    TCFFFontEntry* entry = set.AddEntry();
    TLayerFont layers;
    TGlyphLayerMaster& layer = *layers.Layer();
};

TEST(Type2Writing, SquareWithTheDefaultWidth) {
    TEncodeFixture f;
    f.layer.Metrics()->InitAW(0);
    AddContour(f.layer, {{0, 0, true}, {500, 0, true}, {500, 700, true}, {0, 700, true}});
    // 139 is 0, and 4 is vmoveto. 500 is written as 248 136, since (248 - 247) * 256 + 136 + 108 =
    // 500; 249 80 is 700 and 252 136 is -500. The three sides share one hlineto (6), and the
    // closing side is left implicit.
    EXPECT_EQ(Encode(*f.entry, f.layer), (std::vector<uint8_t>{139, 4, 248, 136, 249, 80, 252, 136, 6, 14}));
}

TEST(Type2Writing, WidthsDifferingFromTheDefault) {
    TEncodeFixture f;
    f.entry->fDefaultWidthX = 200;
    f.entry->fNominalWidthX = 100;
    f.layer.Metrics()->InitAW(500);
    // The width is written as its difference from the nominal one: 500 - 100 = 400.
    EXPECT_EQ(Encode(*f.entry, f.layer), CS({N(400), OP(kEndchar)}));
    f.layer.Metrics()->InitAW(200);
    // A width equal to the default is left out.
    EXPECT_EQ(Encode(*f.entry, f.layer), CS({OP(kEndchar)}));
    // The width is limited to 32767 before the nominal width is subtracted, which gives 32667. It
    // then stands in front of the first operator's own operand.
    f.layer.Metrics()->InitAW(40000);
    AddContour(f.layer, {{10, 0, true}});
    EXPECT_EQ(Encode(*f.entry, f.layer), CS({N(32767 - 100), N(10), OP(kHmoveto), OP(kEndchar)}));
}

TEST(Type2Writing, LinesMergeUpToFortyEightOperands) {
    TEncodeFixture f;
    Points points = {{0, 0, true}};
    for (int32_t k = 1; k <= 25; ++k) {
        points.push_back({10.0 * k, 20.0 * k, true});
    }
    AddContour(f.layer, points);
    std::vector<uint8_t> expected = {139, 4};
    // 24 lines of two operands fill the 48 allowed for one operator, so the 25th line needs an
    // rlineto of its own. A delta from -107 to 107 takes one byte, 139 plus the value.
    for (int32_t k = 0; k < 24; ++k) {
        expected.insert(expected.end(), {139 + 10, 139 + 20});
    }
    expected.insert(expected.end(), {5, 139 + 10, 139 + 20, 5, 14});
    EXPECT_EQ(Encode(*f.entry, f.layer), expected);
}

TEST(Type2Writing, CurvesRoundTripThroughTheReader) {
    TEncodeFixture f;
    // Starts at the first on-curve point; the last curve closes back to it.
    AddContour(f.layer, {{10.4, 0, false},
                         {100, 0, true},
                         {150, 50, false},
                         {150, 100.6, false},
                         {100, 150, true},
                         {0, 150, true},
                         {5, 0, false}});
    // The leading control (10.4, 0) belongs to the closing curve, so it comes back last, rounded
    // to 10; 100.6 becomes 101. The curve's end at (100, 0) equals the start, and the reader drops
    // it, leaving seven points again.
    const std::vector<uint8_t> bytes = Encode(*f.entry, f.layer);
    TCharstringFixture back(bytes);
    EXPECT_EQ(back.Draw().contours, (std::vector<Points>{{{100, 0, true},
                                                          {150, 50, false},
                                                          {150, 101, false},
                                                          {100, 150, true},
                                                          {0, 150, true},
                                                          {5, 0, false},
                                                          {10, 0, false}}}));
}

TEST(Type2Writing, ContoursThatAreNotCubicOrHaveNoOnCurveStartRaise) {
    TEncodeFixture quadratic;
    AddContour(quadratic.layer, {{0, 0, true}, {50, 50, false}, {100, 0, true}},
               TBezierCurve::bcQuadraticTTF);
    EXPECT_EQ(MessageOf([&] { Encode(*quadratic.entry, quadratic.layer); }),
              "Contour 0 is not cubic and cannot be written as a charstring");
    TEncodeFixture offStart;
    // Three controls precede the only on-curve point and the contour is refused, while the round
    // trip above accepts one leading control.
    AddContour(offStart.layer, {{0, 0, false}, {50, 50, false}, {100, 0, false}, {100, 100, true}});
    EXPECT_EQ(MessageOf([&] { Encode(*offStart.entry, offStart.layer); }),
              "Contour 0 has no on-curve start and cannot be written as a charstring");
    TEncodeFixture lonelyControl;
    // These are the points of the first case, now marked cubic: a single control between on-curve
    // points cannot form a cubic curve, which needs two.
    AddContour(lonelyControl.layer, {{0, 0, true}, {50, 50, false}, {100, 0, true}});
    EXPECT_EQ(MessageOf([&] { Encode(*lonelyControl.entry, lonelyControl.layer); }),
              "Contour 0 is not cubic and cannot be written as a charstring");
}

} // namespace
} // namespace QM_UNITY_ID
