// Metric expressions: the evaluator on its own (tokens, grammar, rounding, nesting bound), and the names
// a layer's metrics resolve in a small font (other glyphs, masters, components, the font's metrics).

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/state_flags.h"
#include "outline/metric_expressions.h"
#include "outline/outline_metrics.h"
#include "outline/outline_test_font.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <cstring>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;
using D = TExpressionDestination;
using qm::testing::TOutlineTestFont;

namespace QM_UNITY_ID {
namespace {

// What the callback was asked, and a value per name: "self" answers 100, every name its length, the
// name "bad" is not resolved.
struct TAsked {
    std::u16string Function;
    std::vector<std::u16string> Params;
};

struct TExpressionResult {
    bool Ok = false;
    int32_t Value = 0;
    std::vector<TAsked> Asked;
};

TExpressionResult EvaluateWithNames(const std::u16string& aText, D aDestination = D::edLSB) {
    TExpressionResult result;
    TBasicExpression expression(
        [&](TObjectEx*, D, const std::u16string& aFunction, const std::vector<std::u16string>& aParams,
            bool& aValid, double& aValue) {
            result.Asked.push_back({aFunction, aParams});
            aValid = !(aParams.size() == 1 && aParams[0] == u"bad");
            aValue = aFunction == u"self" ? 100 : double(aParams.empty() ? 0 : aParams[0].size());
        },
        aDestination);
    result.Ok = expression.Process(aText);
    result.Value = expression.fValue;
    return result;
}

std::u16string Repeated(const std::u16string& aText, int aCount) {
    std::u16string text;
    for (int i = 0; i < aCount; ++i) {
        text += aText;
    }
    return text;
}

} // namespace

TEST(BasicExpression, GrammarRoundingAndFailures) {
    struct Case {
        std::u16string text;
        bool ok;
        int32_t value;
    };
    const std::vector<Case> cases = {
        {u"7/2", true, 4},          {u"5/2", true, 2},          {u"2*(3+4)", true, 14},
        {u"abs(-3)+1", true, 4},    {u"--5", true, 5},          {u"+-+5", true, -5},
        {u"round(2.5)*2", true, 4}, {u"round(3.5)", true, 4},   {u"2.5", true, 2},
        {u"1.5*3", true, 4},        {u"2.", true, 2},           {u"min(3,4)", true, 3},
        {u"max( 3 , 4 )", true, 4}, {u"  1 +  2 ", true, 3},    {u"=12", true, 12},
        {u"10-2-3", true, 5},       {u"2-3*4", true, -10},      {u"(1)", true, 1},
        {u"10/0", false, 0},        {u"10/(3-3)", false, 0},    {u"min(3,4", false, 0},
        {u"min(3;4)", false, 0},    {u"abs(3", false, 0},       {u"(1", false, 0},
        {u"1)", false, 0},          {u"1abc", false, 0},        {u"", false, 0},
        {u"*2", false, 0},          {u"1 2", false, 0},         {u"3%", false, 0},
        {u"1e3", false, 0},         {u"99999999999", false, 0}, {u"=", false, 0},
    };
    for (const Case& test : cases) {
        const TExpressionResult result = EvaluateWithNames(test.text);
        EXPECT_EQ(result.Ok, test.ok) << Utf16ToUtf8(test.text);
        if (test.ok) {
            EXPECT_EQ(result.Value, test.value) << Utf16ToUtf8(test.text);
        }
    }
}

TEST(BasicExpression, NamesAndCallsGoToTheCallbackAsWritten) {
    struct Case {
        std::u16string text;
        bool ok;
        std::u16string function;
        std::vector<std::u16string> params;
    };
    const std::vector<Case> cases = {
        {u"H", true, u"", {u"H"}},
        {u"=H", true, u"", {u"H"}},
        {u"uni0041", true, u"", {u"uni0041"}},
        {u"A.sc", true, u"", {u"A.sc"}},
        {u"f_f_i-ar", true, u"", {u"f_f_i-ar"}},
        {u"lsb(H)", true, u"lsb", {u"H"}},
        {u"lsb( H , Bold )", true, u"lsb", {u"H", u"Bold"}},
        {u"lsb(\"H\",\"Bold\")", true, u"lsb", {u"H", u"Bold"}},
        {u"lsb()", true, u"lsb", {}},
        {u"rsb(,H)", true, u"rsb", {u"H"}},
        {u"comp(acutecomb)", true, u"comp", {u"acutecomb"}},
        {u"\"a name & more\"", true, u"", {u"a name & more"}},
        {u"\"\"", true, u"", {u""}},
        // A blank before "(" ends the name: the rest is left over.
        {u"lsb (H)", false, u"", {u"lsb"}},
        // A quoted parameter is one glyph-name run.
        {u"lsb(\"a b\")", false, u"lsb", {}},
        {u"lsb(H", false, u"lsb", {u"H"}},
        {u"lsb(H;n)", false, u"lsb", {u"H"}},
        {u"\"open", false, u"", {u"open"}},
        {u"a b", false, u"", {u"a"}},
        {u"bad", false, u"", {u"bad"}},
    };
    for (const Case& test : cases) {
        const TExpressionResult result = EvaluateWithNames(test.text);
        EXPECT_EQ(result.Ok, test.ok) << Utf16ToUtf8(test.text);
        ASSERT_FALSE(result.Asked.empty()) << Utf16ToUtf8(test.text);
        EXPECT_EQ(result.Asked[0].Function, test.function) << Utf16ToUtf8(test.text);
        EXPECT_EQ(result.Asked[0].Params, test.params) << Utf16ToUtf8(test.text);
    }
    // "+=" and "-=" build on the own value; "=" is only taken off at the start.
    EXPECT_EQ(EvaluateWithNames(u"+=10").Value, 110);
    EXPECT_EQ(EvaluateWithNames(u"-=10").Value, 90);
    EXPECT_EQ(EvaluateWithNames(u"+=10").Asked[0].Function, u"self");
    EXPECT_FALSE(EvaluateWithNames(u"1+=10").Ok);
    // A name the callback cannot resolve, or no callback at all, fails.
    TBasicExpression withoutCallback(nullptr, D::edRSB);
    EXPECT_FALSE(withoutCallback.Process(u"H"));
    EXPECT_TRUE(withoutCallback.Process(u"3"));
    EXPECT_EQ(withoutCallback.fValue, 3);
}

TEST(BasicExpression, NestingBeyondTheBoundFails) {
    const int depth = kMaxExpressionDepth;
    EXPECT_TRUE(EvaluateWithNames(Repeated(u"(", depth - 10) + u"1" + Repeated(u")", depth - 10)).Ok);
    EXPECT_FALSE(EvaluateWithNames(Repeated(u"(", depth + 1) + u"1" + Repeated(u")", depth + 1)).Ok);
    EXPECT_FALSE(EvaluateWithNames(Repeated(u"(", 100000) + u"1" + Repeated(u")", 100000)).Ok);
    EXPECT_FALSE(EvaluateWithNames(Repeated(u"-", 100000) + u"1").Ok);
    EXPECT_FALSE(EvaluateWithNames(Repeated(u"abs(", 100000) + u"1").Ok);
    // The bound is per nesting: the next text starts afresh.
    EXPECT_TRUE(EvaluateWithNames(u"-(-1)").Ok);
}

namespace {

// A font of a few glyphs (ink boxes and advances in the comments) with a second master "Bold".
class MetricExpressionNames : public ::testing::Test {
protected:
    void SetUp() override {
        TFontContainer& font = fFont.Font();
        TFontMaster* regular = font.FontMasters()->DefaultMaster();
        regular->SetName(u"Regular");
        regular->Metrics()->f_xhgt = 500;
        regular->Metrics()->f_cpht = 700;
        regular->Metrics()->f_hasc = 800;
        regular->Metrics()->f_hdsc = -200;
        fH = AddGlyph(u"H", 50, 0, 200, 300);            // x 50..250, y 0..200, AW 300: LSB 50, RSB 50
        fN = AddGlyph(u"n", 30, 0, 100, 200);            // x 30..130, AW 200: LSB 30, RSB 70
        fAcute = AddGlyph(u"acutecomb", 0, 500, 100, 0); // x 0..100, y 500..600, AW 0: RSB -100
        fT = AddGlyph(u"t", 10, 10, 100, 150);           // x 10..110, y 10..110, AW 150: LSB 10, RSB 40
        // n, then acutecomb at x 50..150 and again at x 120..220: ink x 30..220, y 0..600.
        fComposite = fFont.AddGlyph(u"nacute");
        TOutlineTestFont::AddMember(fComposite, fN);
        TOutlineTestFont::AddMember(fComposite, fAcute, 50, 0);
        TOutlineTestFont::AddMember(fComposite, fAcute, 120, 0);
        TOutlineTestFont::Layer(fComposite)->Metrics()->InitAW(260);

        TFontMaster* bold = font.FontMasters()->AddMaster();
        bold->SetName(u"Bold");
        TGlyphLayerMaster* boldH = fH->Layers()->ForceMaster(bold, false);
        boldH->Outline()->Elements().AddPath(
            qm::testing::Make(TBezierCurve::bcQuadraticTTF,
                              {{80, 0, true}, {80, 200, true}, {280, 200, true}, {280, 0, true}}));
        boldH->Metrics()->InitAW(400); // LSB 80, RSB 120
    }

    TGlyphContainer* AddGlyph(const std::u16string& aName, double aX, double aY, double aSize, double aAW) {
        TGlyphContainer* glyph = fFont.AddGlyph(aName);
        TOutlineTestFont::AddSquare(glyph, aX, aY, aSize);
        TOutlineTestFont::Layer(glyph)->Metrics()->InitAW(aAW);
        return glyph;
    }

    // Evaluates the text as the glyph's default layer's metrics do, without applying the result.
    TExpressionResult Evaluate(TGlyphContainer* aGlyph, D aDestination, const std::u16string& aText) {
        TOutlineMetrics* metrics = TOutlineTestFont::Layer(aGlyph)->Metrics();
        TBasicExpression expression(
            [metrics](TObjectEx* Sender, D aDest, const std::u16string& aFunction,
                      const std::vector<std::u16string>& aParams, bool& aValid, double& aValue) {
                metrics->EvaluateExpressionName(Sender, aDest, aFunction, aParams, aValid, aValue);
            },
            aDestination);
        TExpressionResult result;
        result.Ok = expression.Process(aText);
        result.Value = expression.fValue;
        return result;
    }

    TOutlineTestFont fFont;
    TGlyphContainer* fH = nullptr;
    TGlyphContainer* fN = nullptr;
    TGlyphContainer* fAcute = nullptr;
    TGlyphContainer* fT = nullptr;
    TGlyphContainer* fComposite = nullptr;
};

struct TNameCase {
    const char* glyph;
    D destination;
    std::u16string text;
    bool ok;
    int32_t value;
};

} // namespace

TEST_F(MetricExpressionNames, GlyphsMastersComponentsAndFontMetrics) {
    const std::vector<TNameCase> cases = {
        // Other glyphs: a bare name reads the metric being computed.
        {"t", D::edLSB, u"=H", true, 50},
        {"t", D::edLSB, u"H", true, 50},
        {"t", D::edLSB, u"lsb(H)", true, 50},
        {"t", D::edRSB, u"n", true, 70},
        {"t", D::edRSB, u"\"n\"", true, 70},
        {"t", D::edLSB, u"aw(n)-rsb(n)", true, 130},
        {"t", D::edLSB, u"lsb(n)+20", true, 50},
        {"t", D::edAW, u"aw(H)", true, 300},
        {"t", D::edLSB, u"bl(H)", true, 50},
        {"t", D::edLSB, u"br(H)", true, 250},
        {"t", D::edLSB, u"bw(H)", true, 200},
        {"t", D::edLSB, u"bt(acutecomb)", true, 600},
        {"t", D::edLSB, u"bb(acutecomb)", true, 500},
        {"t", D::edLSB, u"bh(acutecomb)", true, 100},
        {"t", D::edLSB, u"nosuch", false, 0},
        {"t", D::edLSB, u"lsb(H,n,H)", false, 0},
        {"t", D::edLSB, u"foo(H)", false, 0},
        // Masters by name.
        {"t", D::edLSB, u"lsb(H, Bold)", true, 80},
        {"t", D::edRSB, u"rsb(H,Bold)", true, 120},
        {"t", D::edLSB, u"lsb(H, Regular)", true, 50},
        {"t", D::edLSB, u"lsb(H, Nonexistent)", false, 0},
        // The glyph's own metrics: another one is read, the one being defined is not.
        {"t", D::edLSB, u"rsb()", true, 40},
        {"t", D::edLSB, u"lsb()", false, 0},
        {"t", D::edLSB, u"t", false, 0},
        {"t", D::edRSB, u"lsb(t)+1", true, 11},
        // The font's vertical metrics, for the vertical bearings only.
        {"t", D::edTSB, u"snap(xheight)", true, 390},
        {"t", D::edTSB, u"snap(capheight)", true, 590},
        {"t", D::edTSB, u"snap(typoascender)", true, 690},
        {"t", D::edBSB, u"snap(typodescender)", true, 210},
        {"t", D::edBSB, u"snap(baseline)", true, 10},
        {"t", D::edBSB, u"snap(origin)", true, 10},
        {"t", D::edLSB, u"snap(xheight)", false, 0},
        {"t", D::edTSB, u"snap(ascender)", false, 0},
        // Components: the first for the left side, the last for the right, the base for "base".
        {"nacute", D::edLSB, u"comp(acutecomb)", true, -20},
        {"nacute", D::edLSB, u"umm(acutecomb)", true, -20},
        {"nacute", D::edRSB, u"comp(acutecomb)", true, -100},
        {"nacute", D::edAW, u"comp(acutecomb)", true, 0},
        {"nacute", D::edLSB, u"comp(H)", false, 0},
        {"nacute", D::edLSB, u"comp()", false, 0},
        {"nacute", D::edLSB, u"base()", true, 30},
        {"nacute", D::edRSB, u"base()", true, -20},
        {"nacute", D::edAW, u"base()", true, 200},
        {"t", D::edLSB, u"base()", false, 0},
        // "+=" and "-=" only once the members were placed in this update.
        {"t", D::edLSB, u"+=10", false, 0},
    };
    for (const TNameCase& test : cases) {
        TGlyphContainer* glyph = nullptr;
        ASSERT_TRUE(fFont.Font().GlyphByName(Utf8ToUtf16(test.glyph), glyph));
        const TExpressionResult result = Evaluate(glyph, test.destination, test.text);
        EXPECT_EQ(result.Ok, test.ok) << test.glyph << " " << Utf16ToUtf8(test.text);
        if (test.ok) {
            EXPECT_EQ(result.Value, test.value) << test.glyph << " " << Utf16ToUtf8(test.text);
        }
    }
    fT->DoStateChange({TGlyphContainerState::gsAutoAttachProcessed}, {});
    EXPECT_EQ(Evaluate(fT, D::edLSB, u"+=10").Value, 20);
    EXPECT_EQ(Evaluate(fT, D::edRSB, u"-=10").Value, 30);
    EXPECT_EQ(Evaluate(fT, D::edAW, u"+=1").Value, 151);
}

TEST_F(MetricExpressionNames, LinkedMetricsApplyTheirValue) {
    TOutlineMetrics* metrics = TOutlineTestFont::Layer(fT)->Metrics();
    metrics->SetTargetLSB(TExpressionTarget::etLayer);
    metrics->SetExpressionLSB(u"=H");
    metrics->SetTargetRSB(TExpressionTarget::etLayer);
    metrics->SetExpressionRSB(u"rsb(n)");
    metrics->UpdateLinkedMetrics();
    EXPECT_TRUE(metrics->ExpressionValidLSB());
    EXPECT_TRUE(metrics->ExpressionValidRSB());
    EXPECT_EQ(metrics->IntValueLSB(), 50);
    EXPECT_EQ(metrics->IntValueRSB(), 70);
    EXPECT_EQ(metrics->IntValueAW(), 220);
}

// A failed link stays marked until its text is gone (or no longer applies); a layer that links nothing
// keeps its values.
TEST_F(MetricExpressionNames, AFailedLinkIsValidAgainOnceNothingIsLinked) {
    for (TExpressionTarget target : {TExpressionTarget::etLayer, TExpressionTarget::etGlyph}) {
        TOutlineMetrics* metrics = TOutlineTestFont::Layer(fT)->Metrics();
        metrics->SetTargetLSB(target);
        const auto setText = [&](const std::u16string& aText) {
            if (target == TExpressionTarget::etGlyph) {
                fT->SetExpressionLSB(aText);
            } else {
                metrics->SetExpressionLSB(aText);
            }
        };
        setText(u"=missing");
        metrics->UpdateLinkedMetrics();
        EXPECT_FALSE(metrics->ExpressionValidLSB()) << static_cast<int>(target);
        setText(u"");
        metrics->UpdateLinkedMetrics();
        EXPECT_TRUE(metrics->ExpressionValidLSB()) << static_cast<int>(target);

        setText(u"=missing");
        metrics->UpdateLinkedMetrics();
        metrics->SetTargetLSB(TExpressionTarget::etValue);
        metrics->UpdateLinkedMetrics();
        EXPECT_TRUE(metrics->ExpressionValidLSB()) << static_cast<int>(target);
        setText(u"");
        EXPECT_EQ(metrics->IntValueLSB(), 10);
        EXPECT_EQ(metrics->IntValueAW(), 150);
    }
}

// "base()" on both the left side and the width, as composites made from a base and marks have them: the
// left side moves the outline first, the width is the base's.
TEST_F(MetricExpressionNames, BaseLeftSideAndWidthOfACompositeApply) {
    TGlyphContainer* composite = fFont.AddGlyph(u"nacute.moved");
    TOutlineTestFont::AddMember(composite, fN, 15, 0);     // x 45..145
    TOutlineTestFont::AddMember(composite, fAcute, 60, 0); // x 60..160
    TOutlineMetrics* metrics = TOutlineTestFont::Layer(composite)->Metrics();
    metrics->InitAW(260);
    composite->SetExpressionLSB(u"base()");
    composite->SetExpressionAW(u"base()");
    metrics->SetTargetLSB(TExpressionTarget::etGlyph);
    metrics->SetTargetAW(TExpressionTarget::etGlyph);
    metrics->UpdateLinkedMetrics();
    EXPECT_TRUE(metrics->ExpressionValidLSB());
    EXPECT_TRUE(metrics->ExpressionValidAW());
    EXPECT_EQ(metrics->IntValueLSB(), 30);
    EXPECT_EQ(metrics->IntValueAW(), 200);
    EXPECT_EQ(metrics->IntValueRSB(), 55);
    EXPECT_DOUBLE_EQ(TOutlineTestFont::Layer(composite)->Outline()->BoundingBoxInk().Left, 30);
}

// Glyphs whose left side is the next one's: a short chain resolves, a chain deeper than the bound fails
// at every link instead of exhausting the stack.
TEST_F(MetricExpressionNames, ChainsOfGlyphsAreBounded) {
    for (int length : {20, 2000}) {
        std::vector<TGlyphContainer*> chain;
        for (int i = 0; i <= length; ++i) {
            chain.push_back(
                AddGlyph(u"c" + Utf8ToUtf16(std::to_string(length)) + u"_" + Utf8ToUtf16(std::to_string(i)),
                         0, 0, 10, 10));
        }
        TOutlineTestFont::Layer(chain.back())->Metrics()->SetLSBValueQM14(7);
        for (int i = 0; i < length; ++i) {
            TOutlineMetrics* metrics = TOutlineTestFont::Layer(chain[i])->Metrics();
            metrics->SetTargetLSB(TExpressionTarget::etLayer);
            metrics->SetExpressionLSB(u"=" + chain[i + 1]->fName);
        }
        chain.front()->UpdateLinkedMetrics(false);
        TOutlineMetrics* first = TOutlineTestFont::Layer(chain.front())->Metrics();
        if (length == 20) {
            EXPECT_TRUE(first->ExpressionValidLSB());
            EXPECT_EQ(first->IntValueLSB(), 7);
        } else {
            EXPECT_FALSE(first->ExpressionValidLSB());
            EXPECT_EQ(first->IntValueLSB(), 0);
        }
    }
}

// In an italic font the sides are measured slanted: a composite whose base member sits at its origin
// and is its leftmost ink has the base's left side, so "base()" gives the composite's own.
TEST_F(MetricExpressionNames, BaseOfAnItalicCompositeIsItsOwnSlantedSide) {
    fFont.Font().FontMasters()->DefaultMaster()->MetricsEx()->fItalicAngle = -12;
    TGlyphContainer* composite = fFont.AddGlyph(u"nacute.it");
    TOutlineTestFont::AddMember(composite, fN);
    TOutlineTestFont::AddMember(composite, fAcute, 300, 0); // right of n however it leans
    TOutlineMetrics* metrics = TOutlineTestFont::Layer(composite)->Metrics();
    metrics->InitAW(460);
    const TExpressionResult lsb = Evaluate(composite, D::edLSB, u"base()");
    ASSERT_TRUE(lsb.Ok);
    EXPECT_EQ(lsb.Value, metrics->IntValueLSBSlanted());
    EXPECT_NE(metrics->IntValueLSBSlanted(), metrics->IntValueLSB());
}

} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

bool SameBits(const TDoubleRect& aA, const TDoubleRect& aB) {
    return std::memcmp(&aA, &aB, sizeof(TDoubleRect)) == 0;
}

// The boxes of a composite computed afresh, as any reader brings them up to date.
TDoubleRect FreshInkBox(TOutlineBase& aOutline) {
    aOutline.Changed();
    return aOutline.BoundingBoxInk();
}

// A round quadratic glyph, whose ink box needs its curve extremes once it is turned.
TGlyphContainer* AddRoundGlyph(TOutlineTestFont& aFont, const std::u16string& aName) {
    TGlyphContainer* glyph = aFont.AddGlyph(aName);
    TOutlineTestFont::Outline(glyph).Elements().AddPath(
        qm::testing::Make(TBezierCurve::bcQuadraticTTF, {{100, 0, true},
                                                         {0, 0, false},
                                                         {0, 150, true},
                                                         {0, 300, false},
                                                         {100, 300, true},
                                                         {213, 300, false},
                                                         {213, 150, true},
                                                         {213, 0, false}}));
    return glyph;
}

} // namespace

// The member box that the composite's boxes measure on their way is the one its own decomposition gives,
// bit for bit, for turned, mirrored, reversed and nested members, and the boxes are those computed alone.
TEST(MemberBoxWithBoxes, EqualsTheMembersOwnDecomposition) {
    TOutlineTestFont font;
    TGlyphContainer* o = AddRoundGlyph(font, u"o");
    TGlyphContainer* nested = font.AddGlyph(u"o.nested");
    TOutlineTestFont::AddMember(nested, o, 7, 3);
    struct TMemberCase {
        TGlyphContainer* glyph;
        TCM matrix;
        bool opposite;
    };
    TCM turned;
    InitIdentityMatrix(turned);
    RotateMatrix(turned, 0.3);
    turned[2] = 41.25;
    turned[5] = -17.5;
    TCM mirrored;
    InitIdentityMatrix(mirrored);
    mirrored[0] = -1; // x 0 becomes a negative zero
    const TMemberCase cases[] = {
        {o, turned, false}, {o, mirrored, false}, {o, turned, true}, {nested, turned, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TMemberCase& c = cases[i];
        TGlyphContainer* composite = font.AddGlyph(u"composite");
        TOutlineTestFont::AddMember(composite, c.glyph)->CompositeMember().SetMatrix(c.matrix);
        TOutlineTestFont::Outline(composite)
            .Elements()[0]
            ->AsComponent()
            ->CompositeMember()
            .OppositeDirection = c.opposite;
        TOutlineTestFont::AddMember(composite, o, 300, 40);
        TOutlineBase& outline = TOutlineTestFont::Outline(composite);
        const TDoubleRect alone = outline.GetSkewedBoundingBox(0, 0);
        const TDoubleRect ink = FreshInkBox(outline);
        outline.Changed();
        const TDoubleRect measured = outline.GetSkewedBoundingBoxWithBoxes(0, 0);
        EXPECT_TRUE(SameBits(measured, alone)) << i;
        EXPECT_TRUE(SameBits(outline.BoundingBoxInk(), ink)) << i;
        EXPECT_LT(alone.Left, 0) << i; // the turn reached the member
    }
}

// No member box outlives the boxes it was measured with: a member changed after the composite's boxes were
// brought up to date is measured anew, whether the composite's boxes were marked outdated (as the end of
// an update marks those of a glyph whose members changed) or not yet.
TEST(MemberBoxWithBoxes, FollowsAMemberChangedAfterwards) {
    TOutlineTestFont font;
    TGlyphContainer* o = AddRoundGlyph(font, u"o");
    TGlyphContainer* composite = font.AddGlyph(u"composite");
    TCM turned;
    InitIdentityMatrix(turned);
    RotateMatrix(turned, 0.3);
    TOutlineTestFont::AddMember(composite, o)->CompositeMember().SetMatrix(turned);
    TOutlineBase& outline = TOutlineTestFont::Outline(composite);
    const TDoubleRect before = outline.GetSkewedBoundingBoxWithBoxes(0, 0);

    TOutlineTestFont::Outline(o).MoveOutline(25, 0);
    const TDoubleRect stillMarkedCurrent = outline.GetSkewedBoundingBoxWithBoxes(0, 0);
    EXPECT_TRUE(SameBits(stillMarkedCurrent, outline.GetSkewedBoundingBox(0, 0)));
    EXPECT_NE(stillMarkedCurrent.Left, before.Left);

    TOutlineTestFont::Outline(o).MoveOutline(25, 0);
    outline.Changed();
    const TDoubleRect afterUpdate = outline.GetSkewedBoundingBoxWithBoxes(0, 0);
    EXPECT_TRUE(SameBits(afterUpdate, outline.GetSkewedBoundingBox(0, 0)));
    EXPECT_NE(afterUpdate.Left, stillMarkedCurrent.Left);
    EXPECT_TRUE(SameBits(outline.BoundingBoxInk(), FreshInkBox(outline)));
}

} // namespace QM_UNITY_ID
