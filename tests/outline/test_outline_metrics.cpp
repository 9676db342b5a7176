// The spacing of a layer: measured bearings, the setters that move the outline or change the advances,
// linked metrics through the expression factory, and the two stream forms with their hex fixtures.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/metric_expressions.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/font_outline_fixture.h"
#include "support/python_oracle.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::Make;

namespace QM_UNITY_ID {
namespace {

using D = TExpressionDestination;
using T = TExpressionTarget;

// One glyph of a one-master font, drawn as a rectangle.
struct TMetricsGlyph {
    // Glyph and Layer are plain pointers taken from this font, so they are good for no longer than
    // the struct itself. Keep the object where it was made once CountChanges has run: the handler
    // holds its this pointer, and a copy would still count into the old one.
    TFontContainer Font;
    TGlyphContainer* Glyph = nullptr;
    TGlyphLayerMaster* Layer = nullptr;
    int32_t Changes = 0;

    // The order matters: the master goes in first, then the glyph, and the default master layer is
    // asked for last, when both exist. The drawing is left to the test, so a fresh object has an
    // empty outline until AddRect is called.
    TMetricsGlyph() {
        Font.FontMasters()->AddDefault();
        Glyph = Font.AddGlyph();
        Layer = Glyph->Layers()->DefaultMaster();
    }
    // Both accessors look the object up again from Layer at every call and dereference the result
    // unchecked, so they rely on the constructor having found a layer.
    TOutlineMetrics& M() { return *GetLayerMetrics(Layer); }
    TOutlineBase& Outline() { return *GetLayerOutline(Layer); }
    // All four corners are on-curve points joined by straight lines, so the ink box and the point
    // box are the same. That lets the tests below expect the measured bearings and their Hmxt
    // counterparts to agree apart from rounding.
    void AddRect(double left, double bottom, double right, double top) {
        Outline().Elements().AddPath(
            Make(TBezierCurve::bcCubicCFF,
                 {{left, bottom, true}, {left, top, true}, {right, top, true}, {right, bottom, true}}));
    }
    // Counts the metrics' change notifications (in place of the layer's handler).
    void CountChanges() {
        // Changes counts from here on, so a test calls this after the setup that it does not want
        // counted, or at once if it wants everything. The sender is compared as well, which ties
        // each notification to this glyph's metrics.
        M().fOnChange = [this](TObjectEx* Sender) {
            EXPECT_EQ(Sender, &M());
            ++Changes;
        };
    }
};

// Takes two digits at a time, high half first: "1f" gives 31. The bound i + 1 < size makes empty
// text give no bytes without the unsigned size wrapping below 0, and it drops a single digit left
// at the end. A pair such as "zz" makes std::stoi throw.
std::vector<uint8_t> BytesOfHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The digits are lower case because the result is compared as text with the fixtures, which are
// written that way. A byte 0x4a becomes "4" from the upper four bits, then "a" from the lower
// four.
std::string HexOfStream(TMemoryStream& stream) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : stream.ToBytes()) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::unique_ptr<TMemoryStream> StreamOfBytes(const std::vector<uint8_t>& bytes) {
    auto stream = std::make_unique<TMemoryStream>();
    // data() of an empty vector may be null, so nothing is written for it. The test that cuts the
    // fixtures comes through here with 0 bytes at its first cut.
    if (!bytes.empty()) {
        stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    // Writing leaves the position at the end; without this step the first read of a loader would
    // find nothing left.
    stream->SetPosition(0);
    return stream;
}

// An evaluator that understands only integer literals, and notes every text it was asked for.
class TLiteralExpression : public TBasicExpression {
public:
    using TBasicExpression::TBasicExpression;
    // Shared by all instances, because UpdateLinkedMetrics makes its expressions itself and a test
    // never gets hold of them. The list grows across calls, so whoever compares it has to clear it
    // first.
    static inline std::vector<std::u16string> Asked;
    bool Process(const std::u16string& aInput) override {
        Asked.push_back(aInput);
        const std::string text = Utf16ToUtf8(aInput);
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        // strtol stops at the first character that it cannot use, so whatever remains means
        // failure: "6*7" gives 6 and stops at the asterisk. Empty text needs its own check, since
        // there the end pointer also stands on the terminator. fValue is set even on failure, so a
        // caller has to look at the returned result first.
        fFailed = text.empty() || *end != '\0';
        fValue = static_cast<int32_t>(value);
        return !fFailed;
    }
};

// Installs the literal evaluator for one test and puts back what was there.
class TLiteralExpressionFactoryScope {
public:
    // Clears the noted texts, so that a test starts from an empty list, and keeps the factory that
    // was there. The installed factory hands the callback and the destination on to the evaluator,
    // which is why NewBasicExpression still yields an expression with the destination it was asked
    // for.
    TLiteralExpressionFactoryScope() {
        TLiteralExpression::Asked.clear();
        fPrevious = SetBasicExpressionFactory([](TBasicExpressionCallback aCallback, D aDestination) {
            return std::make_unique<TLiteralExpression>(std::move(aCallback), aDestination);
        });
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so the
    // process-wide factory does not leak into the next test.
    ~TLiteralExpressionFactoryScope() { SetBasicExpressionFactory(std::move(fPrevious)); }

private:
    // Empty when no factory was installed before. Putting the empty one back is what makes
    // BasicExpressionFactoryInstalled false again. Nested scopes undo each other in reverse order.
    TBasicExpressionFactory fPrevious;
};

} // namespace

// ---- the expression seam

TEST(BasicExpressionFactory, TheBuiltInEvaluatorServesUntilAnotherIsInstalled) {
    // The factory is state of the whole process. If one were still installed, the lines below
    // would test that evaluator and not the built-in one, so the test stops here.
    ASSERT_FALSE(BasicExpressionFactoryInstalled());
    std::unique_ptr<TBasicExpression> expression = NewBasicExpression(nullptr, D::edLSB);
    ASSERT_NE(expression, nullptr);
    EXPECT_EQ(expression->fDestination, D::edLSB);
    // The parentheses count: 3 + 4 is 7 and twice that is 14, while reading from left to right
    // without them would give 10. No callback is needed, as the text refers to nothing outside
    // itself.
    EXPECT_TRUE(expression->Process(u"2*(3+4)"));
    EXPECT_EQ(expression->fValue, 14);
}

TEST(BasicExpressionFactory, AnInstalledFactoryMakesTheExpressionsUntilUninstalled) {
    {
        // The inner block sets the life of the scope object: its destructor runs at the closing
        // brace, before the check that no factory is installed any more.
        TLiteralExpressionFactoryScope scope;
        ASSERT_TRUE(BasicExpressionFactoryInstalled());
        std::unique_ptr<TBasicExpression> expression = NewBasicExpression(nullptr, D::edBSB);
        ASSERT_NE(expression, nullptr);
        EXPECT_EQ(expression->fDestination, D::edBSB);
        EXPECT_TRUE(expression->Process(u"42"));
        EXPECT_EQ(expression->fValue, 42);
        EXPECT_FALSE(expression->Process(u"6*7")); // the literal evaluator knows no operators
    }
    EXPECT_FALSE(BasicExpressionFactoryInstalled());
    std::unique_ptr<TBasicExpression> builtIn = NewBasicExpression(nullptr, D::edBSB);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_TRUE(builtIn->Process(u"6*7"));
    EXPECT_EQ(builtIn->fValue, 42);
}

// ---- state and measured values

TEST(OutlineMetrics, StartsWithValuesTargetsAndValidityAtRest) {
    // A null owner is allowed: the metrics then have values, targets and texts but no outline to
    // measure. Two later tests build on this, the one for Assign among them.
    TOutlineMetrics m(nullptr);
    for (D metric : {D::edLSB, D::edRSB, D::edAW, D::edTSB, D::edBSB, D::edAH}) {
        EXPECT_EQ(m.Target(metric), T::etValue);
        EXPECT_TRUE(m.ExpressionValid(metric));
        EXPECT_TRUE(m.Expression(metric).empty());
    }
    EXPECT_EQ(m.HorizontalOffset(), 0);
    EXPECT_EQ(m.ValueAW(), 0);
    EXPECT_EQ(m.VerticalOffset(), 0);
    EXPECT_EQ(m.ValueAH(), 0);
    // Without a layer there is nothing to measure: an empty box at 0.
    EXPECT_EQ(m.ValueLSB(), 0);
    // With an empty box at 0 the right bearing is the advance width less the right edge, 0 - 0.
    EXPECT_EQ(m.ValueRSB(), 0);
}

TEST(OutlineMetrics, BearingsAreMeasuredOnTheOutline) {
    TMetricsGlyph g;
    // The right bearing is 300 - 220 = 80. Vertically the origin is -200 + 1000 = 800, so the top
    // bearing is 800 - 700 = 100. The bottom line lies at 800 - 1000 = -200, and the lower edge at
    // -10 is 190 above it.
    g.AddRect(20.5, -10, 220, 700);
    g.M().InitAW(300);
    g.M().InitVerticalMetricsOffset(-200, 1000); // vertical origin at 800
    TOutlineMetrics& m = g.M();
    EXPECT_DOUBLE_EQ(m.ValueLSB(), 20.5);
    EXPECT_EQ(m.IntValueLSB(), 20); // ties to even
    EXPECT_DOUBLE_EQ(m.ValueRSB(), 80);
    // No slant has been given to this font, so the slanted bearings equal the upright ones. The
    // oracle test at the end compares them for an oblique font.
    EXPECT_DOUBLE_EQ(m.ValueLSBSlanted(), 20.5);
    EXPECT_DOUBLE_EQ(m.ValueRSBSlanted(), 80);
    EXPECT_DOUBLE_EQ(m.VerticalOffset(), 800);
    EXPECT_DOUBLE_EQ(m.ValueTSB(), 100);
    EXPECT_DOUBLE_EQ(m.ValueBSB(), 190);
    EXPECT_EQ(m.IntValueHmxtLSB(), 20);
    EXPECT_EQ(m.IntValueHmxtRSB(), 80);
    EXPECT_EQ(m.IntValueHmxtTSB(), 100);
    EXPECT_EQ(m.IntValueHmxtBSB(), 190);
    // The positions are the lines from which the bearings are measured, not the edges of the
    // drawing: 0, the advance width, the vertical origin, and the origin less the advance height.
    EXPECT_EQ(m.PosLSB(), 0);
    EXPECT_EQ(m.PosRSB(), 300);
    EXPECT_EQ(m.PosTSB(), 800);
    EXPECT_EQ(m.PosBSB(), -200);
}

// ---- setters

TEST(OutlineMetrics, AdvancesAreNeverNegativeAndTinyChangesAreNoChange) {
    TMetricsGlyph g;
    g.CountChanges();
    TOutlineMetrics& m = g.M();
    // The value is raised to 0 before it is compared with the stored one. Since 0 was stored
    // already, a negative advance on a fresh object is no change and nobody is notified.
    m.InitAW(-5);
    EXPECT_EQ(m.ValueAW(), 0);
    EXPECT_EQ(g.Changes, 0); // 0 already
    m.InitAW(500);
    EXPECT_EQ(g.Changes, 1);
    // A difference of 0.00005 is dropped altogether: the stored width stays exactly 500 and the
    // count stays at 1. The same holds below for a vertical offset of 0.00001, and AH of -1
    // becomes the 0 it was before.
    m.InitAW(500.00005);
    EXPECT_EQ(m.ValueAW(), 500);
    EXPECT_EQ(g.Changes, 1);
    m.InitAH(-1);
    EXPECT_EQ(m.ValueAH(), 0);
    m.SetVerticalOffset(0.00001);
    EXPECT_EQ(m.VerticalOffset(), 0);
    EXPECT_EQ(g.Changes, 1);
}

TEST(OutlineMetrics, TargetsStoreResetAsValueAndTextsAreTrimmed) {
    TMetricsGlyph g;
    g.CountChanges();
    TOutlineMetrics& m = g.M();
    // etReset is turned into etValue before the comparison, so on a fresh object it changes
    // nothing. After etLayer the same call is a real change, which gives the count of 2: one to
    // etLayer, one back to etValue.
    m.SetTargetRSB(T::etReset);
    EXPECT_EQ(m.TargetRSB(), T::etValue);
    EXPECT_EQ(g.Changes, 0);
    m.SetTargetRSB(T::etLayer);
    m.SetTargetRSB(T::etReset);
    EXPECT_EQ(m.TargetRSB(), T::etValue);
    EXPECT_EQ(g.Changes, 2);
    m.SetExpressionAW(u"  base() \t");
    EXPECT_EQ(m.ExpressionAW(), u"base()");
    // The stored text is already trimmed, so setting the bare text again is equal to it and does
    // not notify. The count of 3 is the two target changes and the first text.
    m.SetExpressionAW(u"base()");
    EXPECT_EQ(g.Changes, 3);
}

TEST(OutlineMetrics, UseBaseFollowsTheEffectiveTexts) {
    struct TCase {
        T TargetLSB;
        const char16_t* LSB;
        T TargetRSB;
        const char16_t* RSB;
        T TargetAW;
        const char16_t* AW;
        bool Left, Width, Right;
    };
    // The effective text is the layer's own for etLayer, the glyph's for etGlyph and none for
    // etValue. In the third row AW holds "base()" but its target is etValue, so the width does not
    // use the base. The comparison follows the trimming, so outer blanks do no harm, while an
    // inner blank or a capital letter makes it another text.
    const TCase cases[] = {
        {T::etValue, u"", T::etLayer, u" base() ", T::etValue, u"", false, false, true},
        {T::etLayer, u"base()", T::etValue, u"", T::etLayer, u"base()", true, true, true},
        {T::etLayer, u"base()", T::etValue, u"", T::etValue, u"base()", true, false, false},
        // The glyph's texts are empty here: a glyph target finds nothing.
        {T::etGlyph, u"base()", T::etGlyph, u"base()", T::etGlyph, u"base()", false, false, false},
        {T::etLayer, u"base( )", T::etLayer, u"Base()", T::etValue, u"", false, false, false},
    };
    for (const TCase& c : cases) {
        TMetricsGlyph g;
        TOutlineMetrics& m = g.M();
        m.SetTargetLSB(c.TargetLSB);
        m.SetExpressionLSB(c.LSB);
        m.SetTargetRSB(c.TargetRSB);
        m.SetExpressionRSB(c.RSB);
        m.SetTargetAW(c.TargetAW);
        m.SetExpressionAW(c.AW);
        SCOPED_TRACE(Utf16ToUtf8(std::u16string(c.LSB) + u"|" + c.RSB + u"|" + c.AW));
        EXPECT_EQ(m.UseBaseLeft(), c.Left);
        EXPECT_EQ(m.UseBaseWidth(), c.Width);
        EXPECT_EQ(m.UseBaseRight(), c.Right);
    }
    TMetricsGlyph g;
    // The counterpart of the row with glyph targets: now the glyph has the text and the layer has
    // none, and the target etGlyph finds it.
    g.Glyph->SetExpressionRSB(u"base()");
    g.M().SetTargetRSB(T::etGlyph);
    EXPECT_TRUE(g.M().UseBaseRight());
}

TEST(OutlineMetrics, SettingTheLeftBearingMovesTheOutlineAndKeepsTheRightOne) {
    TMetricsGlyph g;
    g.AddRect(20, 0, 220, 700);
    TOutlineMetrics& m = g.M();
    m.InitAW(300);
    // The outline moves by 50 - 20 = 30 and then spans 50..250. The width grows by the same 30 to
    // 330, so the right bearing stays 330 - 250 = 80.
    m.SetLSBValueQM14(50);
    EXPECT_DOUBLE_EQ(g.Outline().BoundingBoxInk().Left, 50);
    EXPECT_DOUBLE_EQ(m.ValueAW(), 330);
    EXPECT_DOUBLE_EQ(m.ValueRSB(), 80);
    // The origin stays where it was: the outline moved, not the origin.
    EXPECT_EQ(m.HorizontalOffset(), 0);
}

// Each step runs on a fresh glyph: rectangle 20..220 x 0..700, AW 300, vertical origin 800, AH 1000.
TEST(OutlineMetrics, SettersMoveTheOutlineOrChangeTheAdvances) {
    struct TCase {
        const char* Name;
        // A plain function pointer, so the lambdas in the table must not capture anything; they
        // get the metrics as their argument.
        void (*Apply)(TOutlineMetrics&);
        // InkLeft is read from the outline and LSB from the metrics, so a setter that changed a
        // number without moving the drawing would show. For the vertical values, with the
        // rectangle from 0 to 700, TSB is VerticalOffset - 700 and BSB is AH - VerticalOffset. A
        // top bearing of 50 thus puts the origin at 750, and keeping the bottom bearing at 200
        // needs AH 950.
        double InkLeft, AW, LSB, RSB, VerticalOffset, AH, TSB, BSB;
    };
    // Some rows traced: a right bearing of 30 gives AW 220 + 30 = 250 with the outline at rest.
    // InitSB(10, 40) moves the outline to 10..210, so AW is 210 + 40 = 250. VFInc adds 5 to the
    // left edge and -400 to the width: the outline ends at 225, AW is -100 and the right bearing
    // -325. InitHmtxMetrics takes the width but leaves the outline at 20, although it is given 7.
    const TCase cases[] = {
        {"SetRSBValueQM14(30)", [](TOutlineMetrics& m) { m.SetRSBValueQM14(30); }, 20, 250, 20, 30, 800, 1000,
         100, 200},
        {"InitSB(10, 40)", [](TOutlineMetrics& m) { m.InitSB(10, 40); }, 10, 250, 10, 40, 800, 1000, 100,
         200},
        {"InitMetrics(0, 260, false)", [](TOutlineMetrics& m) { m.InitMetrics(0, 260, false); }, 0, 260, 0,
         60, 800, 1000, 100, 200},
        {"SetTSBValueQM14(50)", [](TOutlineMetrics& m) { m.SetTSBValueQM14(50); }, 20, 300, 20, 80, 750, 950,
         50, 200},
        {"SetBSBValueQM14(120)", [](TOutlineMetrics& m) { m.SetBSBValueQM14(120); }, 20, 300, 20, 80, 800,
         920, 100, 120},
        {"InitVerticalMetrics(60, 900)", [](TOutlineMetrics& m) { m.InitVerticalMetrics(60, 900); }, 20, 300,
         20, 80, 760, 900, 60, 140},
        {"InitVerticalMetricsOrigin(-100, 900)",
         [](TOutlineMetrics& m) { m.InitVerticalMetricsOrigin(-100, 900); }, 20, 300, 20, 80, 800, 900, 100,
         100},
        {"VFInc(5, -400, 10, 20)", [](TOutlineMetrics& m) { m.VFInc(5, -400, 10, 20); }, 25, -100, 25, -325,
         810, 1020, 110, 210},
        {"InitHmtxMetrics(7, 310)", [](TOutlineMetrics& m) { m.InitHmtxMetrics(7, 310); }, 20, 310, 20, 90,
         800, 1000, 100, 200},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMetricsGlyph g;
        g.AddRect(20, 0, 220, 700);
        TOutlineMetrics& m = g.M();
        m.InitAW(300);
        // Gives the vertical origin as -200 + 1000 = 800. Both Init calls come before Apply, as
        // the expected values include what a setter leaves untouched.
        m.InitVerticalMetricsOffset(-200, 1000);
        c.Apply(m);
        EXPECT_DOUBLE_EQ(g.Outline().BoundingBoxInk().Left, c.InkLeft);
        EXPECT_DOUBLE_EQ(m.ValueAW(), c.AW);
        EXPECT_DOUBLE_EQ(m.ValueLSB(), c.LSB);
        EXPECT_DOUBLE_EQ(m.ValueRSB(), c.RSB);
        EXPECT_DOUBLE_EQ(m.VerticalOffset(), c.VerticalOffset);
        EXPECT_DOUBLE_EQ(m.ValueAH(), c.AH);
        EXPECT_DOUBLE_EQ(m.ValueTSB(), c.TSB);
        EXPECT_DOUBLE_EQ(m.ValueBSB(), c.BSB);
        EXPECT_EQ(m.HorizontalOffset(), 0);
    }
}

TEST(OutlineMetrics, InitMetricsCanKeepTheLookOfTheCompositesThatUseTheGlyph) {
    for (bool propagate : {false, true}) {
        SCOPED_TRACE(propagate);
        TMetricsGlyph g;
        g.AddRect(20, 0, 220, 700);
        TGlyphContainer* composite = g.Font.AddGlyph();
        TOutlineBase& compositeOutline = *GetLayerOutline(composite->Layers()->DefaultMaster());
        // The composite consists of the glyph as a component, so its box follows the glyph's
        // outline. The assertion stops the test if the component was not added, since the box
        // would then say nothing about propagation.
        ASSERT_TRUE(compositeOutline.AddGlyphMember(g.Glyph));
        // The glyph moves by 50 - 20 = 30 either way. Without propagation the composite moves
        // along to 50; with it the composite makes up for the 30 and its left edge remains at 20.
        g.M().InitMetrics(50, 300, propagate);
        EXPECT_DOUBLE_EQ(g.Outline().BoundingBoxInk().Left, 50);
        EXPECT_DOUBLE_EQ(compositeOutline.BoundingBoxInk().Left, propagate ? 20 : 50);
    }
}

TEST(OutlineMetrics, HmtxMetricsRecordTheDifferenceToThePointBox) {
    TMetricsGlyph g;
    g.AddRect(20, 0, 220, 700);
    // The given bearing is 27 and the point box begins at 20, so the difference is 7. It is
    // recorded instead of moving the outline, as the InitHmtxMetrics row of the setters' table
    // shows.
    g.M().InitHmtxMetrics(27, 300);
    EXPECT_DOUBLE_EQ(g.M().HorDiff(), 7);
}

TEST(OutlineMetrics, FixLSBMovesOnlyForMoreThanHalfAUnit) {
    struct TCase {
        double Legacy;
        double InkLeft;
    };
    // The distances from the measured bearing of 20 are 0.4, -0.4, 0.6 and -10. The first two are
    // within half a unit and leave the outline alone; the others move it to the unrounded legacy
    // value, to the right or to the left.
    const TCase cases[] = {{20.4, 20}, {19.6, 20}, {20.6, 20.6}, {10, 10}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Legacy);
        TMetricsGlyph g;
        g.AddRect(20, 0, 220, 700);
        // This call notes the legacy bearing and sets the width, but moves nothing, which the two
        // checks after it confirm. The move is left to FixLSB.
        g.M().InitMetricsQM13(c.Legacy, 300);
        EXPECT_DOUBLE_EQ(g.Outline().BoundingBoxInk().Left, 20);
        EXPECT_DOUBLE_EQ(g.M().ValueAW(), 300);
        g.M().FixLSB();
        // A tolerance is needed because the move adds a difference such as 20.6 - 20, which binary
        // floating point does not hold exactly.
        EXPECT_NEAR(g.Outline().BoundingBoxInk().Left, c.InkLeft, 1e-9);
        EXPECT_EQ(g.M().HorizontalOffset(), 0);
    }
}

TEST(OutlineMetrics, VFIncAddsTheDeltasWithoutNotifying) {
    TMetricsGlyph g;
    g.M().InitAW(10);
    g.CountChanges();
    // Unlike InitAW and InitAH, the deltas are added as they come: 10 - 30 leaves a width of -20.
    // A caller that needs the owner to learn of the change has to see to it separately, as
    // fOnChange is not called.
    g.M().VFInc(0, -30, -5, -7);
    EXPECT_EQ(g.M().ValueAW(), -20); // not clamped
    EXPECT_EQ(g.M().VerticalOffset(), -5);
    EXPECT_EQ(g.M().ValueAH(), -7);
    EXPECT_EQ(g.Changes, 0);
}

TEST(OutlineMetrics, AssignCopiesValuesTargetsAndTextsOnly) {
    TMetricsGlyph a;
    a.AddRect(20, 0, 220, 700);
    // These calls fill the fields that Assign must not copy: a difference of 25 - 20 = 5 to the
    // point box, a legacy bearing of 33 and, further down, an invalid TSB. If they were left at
    // rest, the zeros expected of the copy would prove nothing.
    a.M().InitHmtxMetrics(25, 300);
    a.M().InitMetricsQM13(33, 300);
    a.M().InitVerticalMetricsOffset(-200, 1000);
    a.M().SetTargetTSB(T::etLayer);
    a.M().SetExpressionTSB(u"50/0");
    a.M().UpdateLinkedMetrics(); // a division by 0: TSB invalid
    // Guards the later check on the copy: validity there counts as not copied only if it is really
    // false here.
    ASSERT_FALSE(a.M().ExpressionValidTSB());
    TOutlineMetrics b(nullptr);
    int32_t changes = 0;
    // The handler is set before Assign and must survive it without being called, so the copy is
    // silent for its owner.
    b.fOnChange = [&](TObjectEx*) { ++changes; };
    b.Assign(a.M());
    EXPECT_EQ(b.ValueAW(), 300);
    EXPECT_EQ(b.VerticalOffset(), 800);
    EXPECT_EQ(b.ValueAH(), 1000);
    EXPECT_EQ(b.TargetTSB(), T::etLayer);
    EXPECT_EQ(b.ExpressionTSB(), u"50/0");
    EXPECT_TRUE(b.ExpressionValidTSB());
    EXPECT_EQ(b.HorDiff(), 0);
    EXPECT_EQ(b.fLegacyQM13LSB, 0);
    EXPECT_EQ(changes, 0);
    b.Clear();
    EXPECT_EQ(b.ValueAW(), 0);
    EXPECT_EQ(b.ValueAH(), 0);
    EXPECT_EQ(b.VerticalOffset(), 0);
}

// The left bearings 20.2 and 19.8 both round to 20, the widths 300.3 and 299.8 to 300, and the
// right bearings 80.3 and 79.8 to 80. A width of 301 then differs after rounding too, and the
// comparison fails.
TEST(OutlineMetrics, EqualHorizontalComparesRoundedValues) {
    TMetricsGlyph a, b;
    a.AddRect(20.2, 0, 220, 700);
    b.AddRect(19.8, 0, 220, 700);
    a.M().InitAW(300.3);
    b.M().InitAW(299.8);
    EXPECT_TRUE(a.M().EqualHorizontal(b.M()));
    EXPECT_TRUE(a.M().EqualHorizontalSlanted(b.M()));
    b.M().InitAW(301);
    EXPECT_FALSE(a.M().EqualHorizontal(b.M()));
}

// ---- linked metrics

TEST(LinkedMetrics, AFailingExpressionMovesNothingAndKeepsItsText) {
    // The texts with a division and a function call are meant for the built-in evaluator, so no
    // other may be installed.
    ASSERT_FALSE(BasicExpressionFactoryInstalled());
    TMetricsGlyph g;
    g.AddRect(20, 0, 220, 700);
    TOutlineMetrics& m = g.M();
    m.InitAW(300);
    m.SetTargetLSB(T::etLayer);
    // Two ways to fail: this text is well formed but has no value, and the one for AH below breaks
    // off inside its parentheses. Both have to end as an invalid metric and not as an exception
    // out of UpdateLinkedMetrics.
    m.SetExpressionLSB(u"50/0");
    m.SetTargetAH(T::etLayer);
    m.SetExpressionAH(u"min(900");
    m.SetExpressionRSB(u"7"); // target etValue: not an expression
    m.UpdateLinkedMetrics();
    EXPECT_FALSE(m.ExpressionValidLSB());
    EXPECT_FALSE(m.ExpressionValidAH());
    EXPECT_TRUE(m.ExpressionValidRSB());
    EXPECT_TRUE(m.ExpressionValidAW());
    EXPECT_DOUBLE_EQ(m.ValueLSB(), 20);
    EXPECT_DOUBLE_EQ(m.ValueAW(), 300);
    // Sets the target of each invalid metric back to etValue, so the next update does not evaluate
    // it again. Keeping the text lets a user correct it and choose the target anew.
    m.ClearInvalidExpressions();
    EXPECT_EQ(m.TargetLSB(), T::etValue);
    EXPECT_EQ(m.TargetAH(), T::etValue);
    EXPECT_EQ(m.ExpressionLSB(), u"50/0"); // the text stays
}

// The results are whole numbers: a bearing that rounds to its result already keeps its fraction.
TEST(LinkedMetrics, ABearingThatAlreadyRoundsToItsResultStays) {
    TMetricsGlyph g;
    // The bearing 20.4 rounds to the 20 of the expression, so nothing moves and the width stays
    // 300. With "21" the outline moves by the exact 21 - 20.4 = 0.6, and the width takes up the
    // same 0.6.
    g.AddRect(20.4, 0, 220, 700);
    TOutlineMetrics& m = g.M();
    m.InitAW(300);
    m.SetTargetLSB(T::etLayer);
    m.SetExpressionLSB(u"20");
    m.UpdateLinkedMetrics();
    EXPECT_TRUE(m.ExpressionValidLSB());
    EXPECT_DOUBLE_EQ(m.ValueLSB(), 20.4);
    EXPECT_DOUBLE_EQ(m.ValueAW(), 300);
    m.SetExpressionLSB(u"21");
    m.UpdateLinkedMetrics();
    EXPECT_DOUBLE_EQ(m.ValueLSB(), 21);
    EXPECT_DOUBLE_EQ(m.ValueAW(), 300.6);
}

TEST(LinkedMetrics, ResultsAreAppliedInOrder) {
    TLiteralExpressionFactoryScope scope;
    struct TCase {
        const char* Name;
        // The position in this array stands for the metric, in the same order as the metrics array
        // in the loop and the characters of Valid. All of them have to be changed together.
        const char16_t* Texts[6]; // LSB, RSB, AW, TSB, BSB, AH; null: no expression
        // The texts that were evaluated, in order. This shows what the numbers alone cannot: that
        // an over-determined AW or AH is skipped and not evaluated and then thrown away.
        std::vector<std::u16string> Asked;
        const char* Valid;
        // The vertical rows traced: TSB 50 and BSB 120 put the origin at 750 and AH at 750 + 120 =
        // 870, so the text for AH is not asked and counts as invalid. For BSB 120 with AH 900, BSB
        // first makes AH 920; AH 900 would then leave a BSB of 100, so the origin goes down to
        // 780, which gives BSB 120 and TSB 80.
        double LSB, RSB, AW, TSB, BSB, AH;
    };
    // The horizontal rows traced: LSB 50 and RSB 40 give an outline 50..250 and AW 290, which
    // leaves no room for the 999. For RSB 40 with AW 400, the first makes AW 260; widening to 400
    // would make the right bearing 180, so the outline moves right by 140 to 160..360 and the
    // bearing is 40 again. If RSB fails, there is nothing to restore and the outline stays at 20.
    const TCase cases[] = {
        {"LSB moves the outline, AW grows",
         {u"50", nullptr, nullptr, nullptr, nullptr, nullptr},
         {u"50"},
         "111111",
         50,
         80,
         330,
         100,
         200,
         1000},
        {"LSB and RSB make AW over-determined",
         {u"50", u"40", u"999", nullptr, nullptr, nullptr},
         {u"50", u"40"},
         "110111",
         50,
         40,
         290,
         100,
         200,
         1000},
        {"AW after RSB restores the RSB",
         {nullptr, u"40", u"400", nullptr, nullptr, nullptr},
         {u"40", u"400"},
         "111111",
         160,
         40,
         400,
         100,
         200,
         1000},
        {"AW alone",
         {nullptr, nullptr, u"400", nullptr, nullptr, nullptr},
         {u"400"},
         "111111",
         20,
         180,
         400,
         100,
         200,
         1000},
        {"a failing RSB leaves AW alone",
         {nullptr, u"x", u"400", nullptr, nullptr, nullptr},
         {u"x", u"400"},
         "101111",
         20,
         180,
         400,
         100,
         200,
         1000},
        {"TSB keeps the BSB",
         {nullptr, nullptr, nullptr, u"50", nullptr, nullptr},
         {u"50"},
         "111111",
         20,
         80,
         300,
         50,
         200,
         950},
        {"TSB and BSB make AH over-determined",
         {nullptr, nullptr, nullptr, u"50", u"120", u"5"},
         {u"50", u"120"},
         "111110",
         20,
         80,
         300,
         50,
         120,
         870},
        {"AH after BSB restores the BSB",
         {nullptr, nullptr, nullptr, nullptr, u"120", u"900"},
         {u"120", u"900"},
         "111111",
         20,
         80,
         300,
         80,
         120,
         900},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The scope cleared the list once for the whole test; without this line each case would
        // also see the texts of the cases before it.
        TLiteralExpression::Asked.clear();
        TMetricsGlyph g;
        g.AddRect(20, 0, 220, 700);
        TOutlineMetrics& m = g.M();
        m.InitAW(300);
        m.InitVerticalMetricsOffset(-200, 1000);
        const D metrics[] = {D::edLSB, D::edRSB, D::edAW, D::edTSB, D::edBSB, D::edAH};
        for (int i = 0; i < 6; ++i) {
            if (c.Texts[i] != nullptr) {
                // A text without a target of etLayer or etGlyph would not be evaluated, so the
                // target is set together with it. Metrics whose entry is null keep etValue.
                m.SetTarget(metrics[i], T::etLayer);
                m.SetExpression(metrics[i], c.Texts[i]);
            }
        }
        m.UpdateLinkedMetrics();
        EXPECT_EQ(TLiteralExpression::Asked, c.Asked);
        std::string valid;
        for (D metric : metrics) {
            valid += m.ExpressionValid(metric) ? '1' : '0';
        }
        EXPECT_EQ(valid, c.Valid);
        EXPECT_DOUBLE_EQ(m.ValueLSB(), c.LSB);
        EXPECT_DOUBLE_EQ(m.ValueRSB(), c.RSB);
        EXPECT_DOUBLE_EQ(m.ValueAW(), c.AW);
        EXPECT_DOUBLE_EQ(m.ValueTSB(), c.TSB);
        EXPECT_DOUBLE_EQ(m.ValueBSB(), c.BSB);
        EXPECT_DOUBLE_EQ(m.ValueAH(), c.AH);
        EXPECT_EQ(m.HorizontalOffset(), 0);
    }
}

TEST(LinkedMetrics, TheTargetChoosesTheGlyphsTextOrTheLayers) {
    TLiteralExpressionFactoryScope scope;
    TMetricsGlyph g;
    g.AddRect(20, 0, 220, 700);
    // Glyph and layer hold different texts at the same time, so the resulting bearing of 30 or 60
    // tells which one was read. With etValue neither is read: the bearing stays 60 and "90" is
    // missing from the noted texts.
    g.Glyph->SetExpressionLSB(u"30");
    TOutlineMetrics& m = g.M();
    m.SetExpressionLSB(u"60");
    m.SetTargetLSB(T::etGlyph);
    m.UpdateLinkedMetrics();
    EXPECT_DOUBLE_EQ(m.ValueLSB(), 30);
    m.SetTargetLSB(T::etLayer);
    m.UpdateLinkedMetrics();
    EXPECT_DOUBLE_EQ(m.ValueLSB(), 60);
    m.SetTargetLSB(T::etValue);
    m.SetExpressionLSB(u"90");
    m.UpdateLinkedMetrics();
    EXPECT_DOUBLE_EQ(m.ValueLSB(), 60);
    EXPECT_EQ(TLiteralExpression::Asked, (std::vector<std::u16string>{u"30", u"60"}));
}

// ---- streams

namespace {

// Offset 0, AW 600, vertical origin 800, AH 1000; texts "=H", "", "n+10", "", "", ""; targets
// etGlyph, etValue, etLayer, etValue, etValue, etValue.
const char* const kQM14MetricsHex = "00000000000016440000484400007a44"
                                    "020000003d004800"
                                    "00000000"
                                    "040000006e002b0031003000"
                                    "000000000000000000000000"
                                    "000201020202";

// LSB 50, RSB 60, AW 610, TSB 200, BSB -180, AH 1000; texts "", "H", "", "", "", ""; targets etValue,
// etGlyph, etValue, etValue, etValue, etValue.
const char* const kUniversalMetricsHex = "0000000000004940"
                                         "0000000000004e40"
                                         "0000000000108340"
                                         "0000000000006940"
                                         "00000000008066c0"
                                         "0000000000408f40"
                                         "00000000"
                                         "010000004800"
                                         "00000000000000000000000000000000"
                                         "020002020202";

} // namespace

TEST(OutlineMetricsStreams, QM14FormMatchesItsFixture) {
    TMetricsGlyph g;
    TOutlineMetrics& m = g.M();
    m.InitAW(600);
    m.InitVerticalMetricsOffset(-200, 1000);
    m.SetExpressionLSB(u"=H");
    m.SetTargetLSB(T::etGlyph);
    m.SetExpressionAW(u"n+10");
    m.SetTargetAW(T::etLayer);
    TMemoryStream out;
    m.SaveToStreamQM14(out);
    // Comparing the whole stream as text fixes the order and the size of the fields as well as
    // their values, so a writer that changed its layout would fail here even if its own reader
    // could still follow.
    EXPECT_EQ(HexOfStream(out), kQM14MetricsHex);

    TMetricsGlyph h;
    h.AddRect(20, 0, 220, 700);
    auto in = StreamOfBytes(BytesOfHex(kQM14MetricsHex));
    // The second argument is the generation of the stream; at 6 the texts and targets follow the
    // four numbers, at 5 they do not. The stream's offset is 0, so the rectangle must stay at 20,
    // as the last check says.
    h.M().LoadFromStreamQM14(*in, 6);
    EXPECT_EQ(in->Position(), in->Size());
    EXPECT_EQ(h.M().ValueAW(), 600);
    EXPECT_EQ(h.M().VerticalOffset(), 800);
    EXPECT_EQ(h.M().ValueAH(), 1000);
    EXPECT_EQ(h.M().ExpressionLSB(), u"=H");
    EXPECT_EQ(h.M().ExpressionAW(), u"n+10");
    EXPECT_EQ(h.M().TargetLSB(), T::etGlyph);
    EXPECT_EQ(h.M().TargetRSB(), T::etValue);
    EXPECT_EQ(h.M().TargetAW(), T::etLayer);
    EXPECT_DOUBLE_EQ(h.M().ValueLSB(), 20);
}

TEST(OutlineMetricsStreams, QM14OffsetMovesTheOutlineAndOlderGenerationsHaveNoTexts) {
    TMetricsGlyph g;
    g.AddRect(20, 0, 220, 700);
    TMemoryStream stream;
    const float values[4] = {15.5f, 500, 900, 1100};
    stream.WriteBuffer(values, sizeof(values));
    // If the loader read on after the four floats, it would run into these two bytes. The position
    // of 16, four times four bytes, shows that it stopped in time.
    stream.WriteBuffer("\xff\xff", 2); // must not be read by generation 5
    stream.SetPosition(0);
    g.M().SetExpressionRSB(u"keep");
    g.M().LoadFromStreamQM14(stream, 5);
    EXPECT_EQ(stream.Position(), 16);
    // The offset of 15.5 is used up by moving the outline from 20 to 35.5, after which the stored
    // offset is 0. The value has an exact float form, so the comparison needs no wider tolerance.
    EXPECT_DOUBLE_EQ(g.Outline().BoundingBoxInk().Left, 35.5);
    EXPECT_EQ(g.M().HorizontalOffset(), 0);
    EXPECT_EQ(g.M().ValueAW(), 500);
    EXPECT_EQ(g.M().ExpressionRSB(), u"keep");
}

TEST(OutlineMetricsStreams, UniversalFormMatchesItsFixture) {
    TMetricsGlyph g;
    // This form stores bearings, not an origin, so the rectangle is chosen to give the fixture's
    // values: RSB 610 - 550 = 60, TSB 800 - 600 = 200, and BSB -380 + 200 = -180.
    g.AddRect(50, -380, 550, 600);
    TOutlineMetrics& m = g.M();
    m.InitAW(610);
    m.InitVerticalMetricsOffset(-200, 1000);
    m.SetExpressionRSB(u"H");
    m.SetTargetRSB(T::etGlyph);
    TMemoryStream out;
    m.SaveToUniversalStream(out);
    EXPECT_EQ(HexOfStream(out), kUniversalMetricsHex);
}

// Loaded onto the rectangle 20..220 x 0..700 with AW 300, vertical origin 800, AH 1000 and the RSB and
// TSB targets etLayer.
TEST(OutlineMetricsStreams, UniversalFormAppliesTheChosenMetrics) {
    using M = TMetricsPropertyFlag;
    using G = TGlyphPropertyFlag;
    struct TCase {
        const char* Name;
        // Glyph decides whether numbers or expressions are taken at all, Metrics which of the
        // numbers. A metric flag has no effect without gpMetrics, as the row with gpOutline shows.
        TGlyphPropertyFlags Glyph;
        TMetricsPropertyFlags Metrics;
        double Scale;
        double InkLeft, AW, VerticalOffset, AH;
        // Loading the number of a metric sets its target to etValue, so that the old expression
        // does not replace it at the next update; metrics that were not chosen keep etLayer. With
        // gpExpressions the targets come from the stream instead.
        T TargetRSB, TargetTSB;
        const char16_t* ExpressionRSB;
    };
    // Some rows traced: RSB 60 gives AW 220 + 60 = 280. LSB 50 alone moves the outline to 50..250
    // and keeps the old right bearing, so AW is 250 + 80 = 330. TSB 200 puts the origin at 900 and
    // AH at 1100, which keeps BSB at 200. BSB -180 gives AH 800 - 180 = 620. The scale acts on the
    // stream's number: 610 at 0.5 is 305.
    const TCase cases[] = {
        {"RSB only changes the width",
         {G::gpMetrics},
         {M::mpRSB},
         1,
         20,
         280,
         800,
         1000,
         T::etValue,
         T::etLayer,
         u""},
        {"LSB and AW",
         {G::gpMetrics},
         {M::mpLSB, M::mpAW},
         1,
         50,
         610,
         800,
         1000,
         T::etLayer,
         T::etLayer,
         u""},
        {"LSB keeps the RSB", {G::gpMetrics}, {M::mpLSB}, 1, 50, 330, 800, 1000, T::etLayer, T::etLayer, u""},
        {"AW scaled", {G::gpMetrics}, {M::mpAW}, 0.5, 20, 305, 800, 1000, T::etLayer, T::etLayer, u""},
        {"TSB keeps the BSB", {G::gpMetrics}, {M::mpTSB}, 1, 20, 300, 900, 1100, T::etLayer, T::etValue, u""},
        {"BSB", {G::gpMetrics}, {M::mpBSB}, 1, 20, 300, 800, 620, T::etLayer, T::etLayer, u""},
        {"AH scaled",
         {G::gpMetrics},
         {M::mpAH, M::mpORG},
         2,
         20,
         300,
         800,
         2000,
         T::etLayer,
         T::etLayer,
         u""},
        {"metric flags without gpMetrics",
         {G::gpOutline},
         {M::mpAW, M::mpRSB},
         1,
         20,
         300,
         800,
         1000,
         T::etLayer,
         T::etLayer,
         u""},
        {"expressions only", {G::gpExpressions}, {}, 1, 20, 300, 800, 1000, T::etGlyph, T::etValue, u"H"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMetricsGlyph g;
        g.AddRect(20, 0, 220, 700);
        TOutlineMetrics& m = g.M();
        m.InitAW(300);
        m.InitVerticalMetricsOffset(-200, 1000);
        m.SetTargetRSB(T::etLayer);
        m.SetTargetTSB(T::etLayer);
        auto in = StreamOfBytes(BytesOfHex(kUniversalMetricsHex));
        m.LoadFromUniversalStream(*in, c.Scale, c.Glyph, c.Metrics);
        // The whole record is read whatever was chosen, so data behind it in a stream would still
        // be found at the right place.
        EXPECT_EQ(in->Position(), in->Size());
        EXPECT_DOUBLE_EQ(g.Outline().BoundingBoxInk().Left, c.InkLeft);
        EXPECT_DOUBLE_EQ(m.ValueAW(), c.AW);
        EXPECT_DOUBLE_EQ(m.VerticalOffset(), c.VerticalOffset);
        EXPECT_DOUBLE_EQ(m.ValueAH(), c.AH);
        EXPECT_EQ(m.TargetRSB(), c.TargetRSB);
        EXPECT_EQ(m.TargetTSB(), c.TargetTSB);
        EXPECT_EQ(m.ExpressionRSB(), c.ExpressionRSB);
        EXPECT_EQ(m.HorizontalOffset(), 0);
    }
}

namespace {

// Loading the bytes fails with EReadError whose message names the field; nothing has changed.
void ExpectMetricsLoadFails(const std::vector<uint8_t>& bytes, bool universal, const std::u16string& field) {
    TMetricsGlyph g;
    g.AddRect(20, 0, 220, 700);
    TOutlineMetrics& m = g.M();
    // The width, the text and the rectangle differ from what both fixtures hold, so a loader that
    // applied fields while still reading would be caught by the checks after the catch.
    m.InitAW(300);
    m.SetExpressionLSB(u"before");
    auto in = StreamOfBytes(bytes);
    try {
        if (universal) {
            m.LoadFromUniversalStream(*in, 1,
                                      {TGlyphPropertyFlag::gpMetrics, TGlyphPropertyFlag::gpExpressions},
                                      {TMetricsPropertyFlag::mpLSB, TMetricsPropertyFlag::mpAW});
        } else {
            m.LoadFromStreamQM14(*in, 6);
        }
        // Reached when the load returns normally. Only EReadError is caught below, so any other
        // exception leaves the function and fails the test.
        ADD_FAILURE() << "no error for " << Utf16ToUtf8(field);
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find(field), std::u16string::npos) << Utf16ToUtf8(e.Message());
    }
    // These checks need the loaders to read and check the full record first and apply it
    // afterwards. A cut in the very last target would otherwise come too late to undo the width.
    EXPECT_DOUBLE_EQ(g.Outline().BoundingBoxInk().Left, 20);
    EXPECT_EQ(m.ValueAW(), 300);
    EXPECT_EQ(m.ExpressionLSB(), u"before");
}

} // namespace

TEST(OutlineMetricsStreams, EveryCutOfAFixtureNamesTheFieldAndChangesNothing) {
    for (bool universal : {false, true}) {
        const std::vector<uint8_t> whole = BytesOfHex(universal ? kUniversalMetricsHex : kQM14MetricsHex);
        // Where each field of the fixtures starts.
        const std::vector<std::pair<size_t, std::u16string>> fields =
            universal ? std::vector<std::pair<size_t, std::u16string>>{{0, u"ValueLSB"},
                                                                       {8, u"ValueRSB"},
                                                                       {16, u"ValueAW"},
                                                                       {24, u"ValueTSB"},
                                                                       {32, u"ValueBSB"},
                                                                       {40, u"ValueAH"},
                                                                       {48, u"ExpressionLSB"},
                                                                       {52, u"ExpressionRSB"},
                                                                       {58, u"ExpressionAW"},
                                                                       {62, u"ExpressionTSB"},
                                                                       {66, u"ExpressionBSB"},
                                                                       {70, u"ExpressionAH"},
                                                                       {74, u"TargetLSB"},
                                                                       {75, u"TargetRSB"},
                                                                       {76, u"TargetAW"},
                                                                       {77, u"TargetTSB"},
                                                                       {78, u"TargetBSB"},
                                                                       {79, u"TargetAH"}}
                      : std::vector<std::pair<size_t, std::u16string>>{
                            {0, u"HorizontalOffset"}, {4, u"AdvanceWidth"},   {8, u"VerticalOffset"},
                            {12, u"AdvanceHeight"},   {16, u"ExpressionLSB"}, {24, u"ExpressionRSB"},
                            {28, u"ExpressionAW"},    {40, u"ExpressionTSB"}, {44, u"ExpressionBSB"},
                            {48, u"ExpressionAH"},    {52, u"TargetLSB"},     {53, u"TargetRSB"},
                            {54, u"TargetAW"},        {55, u"TargetTSB"},     {56, u"TargetBSB"},
                            {57, u"TargetAH"}};
        // cut is the number of bytes that are kept, from none to all but the last one. The full
        // length is left out because that load succeeds.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            std::u16string field;
            // The table is sorted by start, so the last entry that passes is the field the cut
            // falls into. A cut at 20 of the QM14 form is inside ExpressionLSB, which starts at
            // 16; a cut at 24 has that text complete and must name ExpressionRSB.
            for (const auto& [start, name] : fields) {
                if (start <= cut) {
                    field = name;
                }
            }
            SCOPED_TRACE(::testing::Message() << (universal ? "universal" : "QM14") << " cut at " << cut);
            ExpectMetricsLoadFails(std::vector<uint8_t>(whole.begin(), whole.begin() + cut), universal,
                                   field);
        }
    }
}

TEST(OutlineMetricsStreams, HostileValuesAreErrorsOfTheirField) {
    struct TCase {
        bool Universal;
        size_t Offset;
        std::vector<uint8_t> Bytes;
        const char16_t* Field;
    };
    const TCase cases[] = {
        {false, 57, {0x09}, u"TargetAH"},                        // no such target
        {false, 4, {0x00, 0x00, 0xc0, 0x7f}, u"AdvanceWidth"},   // NaN
        {false, 16, {0xff, 0xff, 0xff, 0x7f}, u"ExpressionLSB"}, // 2^31 - 1 code units announced
        {true, 0, {0, 0, 0, 0, 0, 0, 0xf0, 0x7f}, u"ValueLSB"},  // infinity
        {true, 16, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe0, 0x41}, u"ValueAW"}, // 2^31: no whole unit
        {true, 79, {0xfe}, u"TargetAH"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Field));
        std::vector<uint8_t> bytes = BytesOfHex(c.Universal ? kUniversalMetricsHex : kQM14MetricsHex);
        // The bytes are overwritten in place and the length stays the same, so the error has to
        // come from the value itself and not from a stream that ends early. For the text length
        // that means refusing a count that the rest of the stream cannot hold.
        std::copy(c.Bytes.begin(), c.Bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.Offset));
        ExpectMetricsLoadFails(bytes, c.Universal, c.Field);
    }
}

// ---- against fontTools

namespace {

// Per glyph: name, hmtx advance, then the BoundsPen xMin and xMax of the glyph, of the glyph un-slanted
// by the post table's italic angle (TransformPen x' = x + tan(angle) y) and the ControlBoundsPen xMin
// and xMax (the point box, components decomposed), or "-" when nothing is drawn.
const char* const kMetricsOracleScript = R"PY(
import math, sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen, ControlBoundsPen
from fontTools.pens.transformPen import TransformPen

font = TTFont(sys.argv[1])
glyphs = font.getGlyphSet()
glyf = font["glyf"] if "glyf" in font else None
slant = math.tan(math.radians(font["post"].italicAngle))

def draw(name, pen):
    # The glyph set would shift a glyf outline by its header xMin minus the hmtx lsb; the points as
    # stored are what the font model holds.
    if glyf is not None:
        glyf[name].draw(pen, glyf)
    else:
        glyphs[name].draw(pen)

for name in font.getGlyphOrder():
    aw = font["hmtx"][name][0]
    ink = BoundsPen(glyphs)
    draw(name, ink)
    slanted = BoundsPen(glyphs)
    draw(name, TransformPen(slanted, (1, 0, slant, 1, 0, 0)))
    points = ControlBoundsPen(glyphs)
    draw(name, points)
    if ink.bounds is None:
        print(name, aw, "-")
    else:
        print(name, aw, *(repr(v) for v in (ink.bounds[0], ink.bounds[2], slanted.bounds[0],
                                             slanted.bounds[2], points.bounds[0], points.bounds[2])))
)PY";

} // namespace

// The bearings of every glyph drawn with contours only equal fontTools' pens (the boxes of composites
// are the outline's own oracle test).
TEST(OutlineMetricsOracle, BearingsMatchFontToolsPens) {
    // With an italic angle of 0 the script's shear is 0 and its slanted box repeats the upright
    // one, so it is the oblique font that can tell the two kinds of bearing apart.
    const char* const fonts[] = {qm::testing::kDejaVuSansPath, qm::testing::kDejaVuSansObliquePath,
                                 qm::testing::kCantarellPath};
    for (const char* path : fonts) {
        SCOPED_TRACE(path);
        qm::testing::TFontOutlineFixture fixture = qm::testing::LoadFontOutlineFixture(path);
        ASSERT_NE(fixture.font, nullptr);
        const std::vector<std::string> lines =
            qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kMetricsOracleScript, {path}));
        // Lines and glyphs are matched by index, so a missing line would shift all that follow.
        // The name check in the loop makes sure that the two orders agree as well.
        ASSERT_EQ(static_cast<int32_t>(lines.size()), fixture.font->Count());
        int32_t drawn = 0;
        for (int32_t i = 0; i < fixture.font->Count(); ++i) {
            std::istringstream in(lines[static_cast<size_t>(i)]);
            // inkMin is read as text because the script prints "-" for a glyph without a drawing;
            // it becomes a number only after that case is sorted out.
            std::string name, inkMin;
            int32_t aw = 0;
            in >> name >> aw >> inkMin;
            TGlyphContainer* glyph = fixture.font->Items(i);
            ASSERT_EQ(Utf16ToUtf8(glyph->fName), name);
            SCOPED_TRACE(name);
            TOutlineMetrics& m = *GetLayerMetrics(glyph->Layers()->DefaultMaster());
            // Stands before the skip, so the advance is compared for empty glyphs and composites
            // too.
            EXPECT_EQ(m.IntValueAW(), aw);
            if (inkMin == "-" || !fixture.dump.glyphs[static_cast<size_t>(i)].components.empty()) {
                continue;
            }
            ++drawn;
            const double xMin = std::stod(inkMin);
            double xMax = 0, slantedMin = 0, slantedMax = 0, pointMin = 0, pointMax = 0;
            in >> xMax >> slantedMin >> slantedMax >> pointMin >> pointMax;
            EXPECT_NEAR(m.ValueLSB(), xMin, 0.01);
            // The script gives edges and not bearings, so the right bearing is derived as the
            // advance less the right edge: an advance of 600 and an edge of 550 would give 50.
            EXPECT_NEAR(m.ValueRSB(), aw - xMax, 0.01);
            EXPECT_NEAR(m.ValueLSBSlanted(), slantedMin, 0.01);
            EXPECT_NEAR(m.ValueRSBSlanted(), aw - slantedMax, 0.01);
            // These use the point box, which includes off-curve points and can be wider than the
            // ink. They are whole numbers, so the script's value goes through RoundToInt and is
            // compared exactly.
            EXPECT_EQ(m.IntValueHmxtLSB(), RoundToInt(pointMin));
            EXPECT_EQ(m.IntValueHmxtRSB(), RoundToInt(aw - pointMax));
        }
        // Keeps the test from passing on nothing: if the loop skipped nearly all glyphs as empty
        // or composite, no bearing would have been compared.
        EXPECT_GT(drawn, 500);
    }
}

} // namespace QM_UNITY_ID
