#include "autobuild/composites/glyph_composer_manager.h"

#include "autobuild/composites/glyph_composer.h"
#include "composer_test_font.h"
#include "fontcontainer/glyph_lists.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using composer_test::TComposerTestFont;
using Names = std::vector<std::string>;
using Point = std::optional<std::pair<int, int>>;

Point At(int aX, int aY) {
    return std::make_pair(aX, aY);
}

// A font with A (cap height 700), acutecomb and the requested glyph Aacute.
struct TAacuteFont : TComposerTestFont {
    TAacuteFont() {
        Add(u"A", 0x41, 600, 0, 0, 600, 700);
        Add(u"acutecomb", 0x301, 0, -150, 520, -50, 650);
        Add(u"Aacute", 0xC1, 600);
    }
};

// ProcessGlyphs inside an update of the font, the glyphs requested in that order.
void Process(TComposerTestFont& aFont, TGlyphComposerManager& aManager,
             const std::vector<std::u16string>& aNames, bool aOverrideAnchors) {
    TSelectedGlyphList list;
    for (const std::u16string& name : aNames) {
        list.fIntegerList.Add(aFont.G(name)->GlyphIndex());
    }
    aFont.Font.BeginUpdate();
    aManager.ProcessGlyphs(list, aOverrideAnchors);
    aFont.Font.EndUpdate(false);
}

TEST(ComposerManagerTest, SizesFollowTheUnitsPerEm) {
    TComposerTestFont thousand(1000);
    TGlyphComposerManager manager(&thousand.Font);
    EXPECT_EQ(manager.Size16(), 8);
    EXPECT_EQ(manager.Size100(), 49);
    EXPECT_EQ(manager.Size140(), 68);
    TComposerTestFont large(2048);
    TGlyphComposerManager exact(&large.Font);
    EXPECT_EQ(exact.Size16(), 16);
    EXPECT_EQ(exact.Size140(), 140);
}

TEST(ComposerManagerTest, AnEmptyRequestOnlyMeasuresTheNarrowMarks) {
    TComposerTestFont f;
    f.Add(u"ogonekcomb", 0x328, 0, -180, -200, -30, 0);
    f.Add(u"ogonekcomb.narrow", -1, 0, -150, -200, -80, 0);
    f.Add(u"cedillacomb", 0x327, 0, -100, -200, -40, 0);
    TGlyphComposerManager manager(&f.Font);
    Process(f, manager, {}, true);
    EXPECT_EQ(manager.NarrowWidth(), 150);
    EXPECT_EQ(manager.ProcessedGlyphs().Count(), 0);
    EXPECT_EQ(f.Font.FeatureSet()->AnchorClasses()->Count(), 0);

    TComposerTestFont plain;
    plain.Add(u"ogonekcomb", 0x328, 0, -180, -200, -30, 0);
    TGlyphComposerManager none(&plain.Font);
    Process(plain, none, {}, true);
    EXPECT_EQ(none.NarrowWidth(), -1);
}

TEST(ComposerManagerTest, BuildsTheCompositeAndItsAnchors) {
    TAacuteFont f;
    TGlyphComposerManager manager(&f.Font);
    Process(f, manager, {u"Aacute", u"Aacute"}, true);
    TGlyphContainer* aacute = f.G(u"Aacute");
    EXPECT_EQ(f.Components(u"Aacute"), (Names{"A", "acutecomb"})); // listed twice, built once
    EXPECT_EQ(aacute->ExpressionLSB(), u"base()");
    EXPECT_EQ(aacute->ExpressionAW(), u"base()");
    EXPECT_EQ(aacute->ExpressionRSB(), u"");
    EXPECT_TRUE(aacute->AutoAttach());
    EXPECT_EQ(aacute->OTType(), TGlyphOpenTypeType::gotBase);
    EXPECT_EQ(manager.ProcessedGlyphs().Count(), 1);
    // A: the top at the cap height over the middle of the outline's top, the bottom on the baseline.
    EXPECT_EQ(f.Anchor(u"A", u"top", false), At(300, 700));
    EXPECT_EQ(f.Anchor(u"A", u"bottom", false), At(300, 0));
    // The acute: a third into its box (-150 .. -50), at the x-height; its stacking anchor 8 below its top.
    EXPECT_EQ(f.Anchor(u"acutecomb", u"top", true), At(-117, 500));
    EXPECT_EQ(f.Anchor(u"acutecomb", u"top", false), At(-117, 642));
    EXPECT_EQ(f.G(u"acutecomb")->DefaultMetrics()->ValueAW(), 0);
    EXPECT_EQ(f.G(u"acutecomb")->OTType(), TGlyphOpenTypeType::gotMark);
}

TEST(ComposerManagerTest, ExistingAnchorsStayUnlessOverridden) {
    for (bool override : {false, true}) {
        TAacuteFont f;
        TAnchorClass* top = f.Font.FeatureSet()->AnchorClasses()->ForceClass(u"top");
        TOTGPOSAnchor* anchor =
            f.Font.FeatureSet()->Anchors()->ForceAnchor(f.G(u"A"), top, false, 0, f.Default);
        anchor->fXCoord = 10;
        anchor->fYCoord = 20;
        TGlyphComposerManager manager(&f.Font);
        Process(f, manager, {u"Aacute"}, override);
        EXPECT_EQ(f.Anchor(u"A", u"top", false), override ? At(300, 700) : At(10, 20));
        EXPECT_EQ(f.Anchor(u"A", u"bottom", false), At(300, 0));
    }
    // A NULL anchor counts as missing.
    TAacuteFont f;
    TAnchorClass* top = f.Font.FeatureSet()->AnchorClasses()->ForceClass(u"top");
    f.Font.FeatureSet()->Anchors()->ForceAnchor(f.G(u"A"), top, false, 0, f.Default)->fIsNULL = true;
    TGlyphComposerManager manager(&f.Font);
    Process(f, manager, {u"Aacute"}, false);
    EXPECT_EQ(f.Anchor(u"A", u"top", false), At(300, 700));
}

TEST(ComposerManagerTest, AComponentWithoutOutlinesKeepsTheGlyphAsItWas) {
    TComposerTestFont f;
    f.Add(u"A", 0x41, 600, 0, 0, 600, 700);
    f.Add(u"acutecomb", 0x301, 0);
    f.Add(u"Aacute", 0xC1, 600);
    TGlyphComposerManager manager(&f.Font);
    Process(f, manager, {u"Aacute"}, true);
    EXPECT_EQ(f.Components(u"Aacute"), Names{});
    EXPECT_EQ(manager.ProcessedGlyphs().Count(), 0);
    // The component was still composed and given its anchors.
    EXPECT_EQ(f.G(u"acutecomb")->OTType(), TGlyphOpenTypeType::gotMark);
}

TEST(ComposerManagerTest, AComponentThatUsesTheGlyphKeepsItAsItWas) {
    TAacuteFont f;
    TOutlineComponent* member = f.G(u"A")->MainOutline()->Elements().AddComponent();
    member->CompositeMember().SetGlyphAndIndex(f.G(u"Aacute"));
    TGlyphComposerManager manager(&f.Font);
    Process(f, manager, {u"Aacute"}, true);
    EXPECT_EQ(f.Components(u"Aacute"), Names{});
    EXPECT_EQ(manager.ProcessedGlyphs().Count(), 0);
}

TEST(ComposerManagerTest, CaronAsApostropheTakesTheRightSideOfTheMark) {
    TComposerTestFont f;
    f.Add(u"d", 0x64, 550, 40, 0, 500, 720);
    f.Add(u"d.sc", -1, 550, 40, 0, 500, 560);
    f.Add(u"uni0315", 0x315, 0, 20, 600, 80, 720);
    f.Add(u"caroncomb", 0x30C, 0, -200, 520, -50, 600);
    f.Add(u"dcaron", 0x10F, 650);
    f.Add(u"dcaron.sc", -1, 650);
    TGlyphComposerManager manager(&f.Font);
    Process(f, manager, {u"dcaron", u"dcaron.sc"}, true);
    EXPECT_EQ(f.Components(u"dcaron"), (Names{"d", "uni0315"}));
    EXPECT_EQ(f.G(u"dcaron")->ExpressionRSB(), u"rsb(uni0315)");
    // The small capital follows the recipe of the capital, D and a caron.
    EXPECT_EQ(f.Components(u"dcaron.sc"), (Names{"d.sc", "caroncomb"}));
    EXPECT_EQ(f.G(u"dcaron.sc")->ExpressionRSB(), u"");
}

TEST(ComposerManagerTest, ADrawnStackedMarkKeepsItsContoursAndGetsItsFirstMarksAnchors) {
    TComposerTestFont f;
    f.Add(u"gravecomb", 0x300, 0, 100, 500, 200, 600);
    f.Add(u"acutecomb", 0x301, 0, 100, 500, 200, 600);
    TGlyphContainer* stacked = f.Add(u"gravecomb_acutecomb", -1, 0, 100, 500, 200, 600);
    layout_test::TShapingTestFont::AddBox(stacked, 120, 650, 300, 760);
    TAnchorClass* top = f.Font.FeatureSet()->AnchorClasses()->ForceClass(u"top");
    f.Font.FeatureSet()->Anchors()->ForceAnchor(stacked, top, true, 0, f.Default);
    TGlyphComposerManager manager(&f.Font);
    Process(f, manager, {u"gravecomb_acutecomb"}, false);
    EXPECT_EQ(stacked->MainOutline()->NumberOfContours(), 2);
    EXPECT_EQ(f.Components(u"gravecomb_acutecomb"), Names{});
    EXPECT_EQ(manager.ProcessedGlyphs().Count(), 0);
    // Two thirds into the first contour (100 .. 200) at the x-height, overwriting the anchor there;
    // the stacking anchor 8 below the whole drawing's top.
    EXPECT_EQ(f.Anchor(u"gravecomb_acutecomb", u"top", true), At(167, 500));
    EXPECT_EQ(f.Anchor(u"gravecomb_acutecomb", u"top", false), At(167, 752));
}

TEST(ComposerManagerTest, EveryMasterLayerGetsTheSameComponents) {
    TAacuteFont f;
    TFontMaster* bold = f.Font.FontMasters()->AddMaster();
    bold->SetName(u"Bold");
    for (const char16_t* name : {u"A", u"acutecomb"}) {
        TGlyphContainer* glyph = f.G(name);
        TGlyphLayerMaster* layer = glyph->Layers()->ForceMaster(bold, false);
        const TDoubleRect box = glyph->MainOutline()->BoundingBox();
        layer->Outline()->Elements().AddPath(
            qm::testing::Make(TBezierCurve::bcQuadraticTTF, {{box.Left, box.Top, true},
                                                             {box.Left, box.Bottom, true},
                                                             {box.Right, box.Bottom, true},
                                                             {box.Right, box.Top, true}}));
    }
    f.G(u"Aacute")->Layers()->ForceMaster(bold, false);
    TGlyphComposerManager manager(&f.Font);
    Process(f, manager, {u"Aacute"}, true);
    EXPECT_EQ(f.Components(u"Aacute"), (Names{"A", "acutecomb"}));
    EXPECT_EQ(f.Components(u"Aacute", bold), (Names{"A", "acutecomb"}));
    EXPECT_EQ(f.Anchor(u"A", u"top", false, bold), At(300, 700));
    EXPECT_EQ(f.Anchor(u"acutecomb", u"top", true, bold), At(-117, 500));
}

TEST(ComposerManagerTest, BaseAnchorsFollowTheLettersHeightsAndDepths) {
    TComposerTestFont f; // x-height 500, cap height 700
    f.Add(u"x", 0x78, 500, 0, 0, 500, 520);
    f.Add(u"l", 0x6C, 200, 50, 0, 150, 700);
    f.Add(u"p", 0x70, 500, 0, -200, 500, 500);
    f.Add(u"y", 0x79, 500, 0, -200, 500, 500);
    f.Add(u"dotaccentcomb", 0x307, 0, -80, 560, -20, 620);
    f.Add(u"dotbelowcomb", 0x323, 0, -80, -120, -20, -60);
    f.Add(u"acutecomb", 0x301, 0, -150, 520, -50, 650);
    f.Add(u"xdotaccent", 0x1E8B, 500);
    f.Add(u"lacute", 0x13A, 200);
    f.Add(u"pdotaccent", 0x1E57, 500);
    f.Add(u"ydotbelow", 0x1EF5, 500);
    TGlyphComposerManager manager(&f.Font);
    Process(f, manager, {u"xdotaccent", u"lacute", u"pdotaccent", u"ydotbelow"}, true);
    EXPECT_EQ(manager.ProcessedGlyphs().Count(), 4);
    const struct {
        const char16_t* Glyph;
        Point Top;
        Point Bottom;
    } cases[] = {
        {u"x", At(250, 500), At(250, 0)},    // top within 49 of the x-height: on it
        {u"l", At(100, 700), At(100, 0)},    // top far above the x-height: its own top
        {u"p", At(250, 500), At(250, -200)}, // a descender more than 49 deep: the bottom there
        {u"y", At(250, 500), At(500, 0)},    // ... except y: the baseline, under its right branch
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.Anchor(c.Glyph, u"top", false), c.Top) << Utf16ToUtf8(c.Glyph);
        EXPECT_EQ(f.Anchor(c.Glyph, u"bottom", false), c.Bottom) << Utf16ToUtf8(c.Glyph);
    }
    // A mark below: its anchor on the baseline under its centre, its stacking anchor 8 above its bottom.
    EXPECT_EQ(f.Anchor(u"dotbelowcomb", u"bottom", true), At(-50, 0));
    EXPECT_EQ(f.Anchor(u"dotbelowcomb", u"bottom", false), At(-50, -112));
}

TEST(ComposerManagerTest, MarksOfOtherClassesOnlyLoseTheirAdvance) {
    TComposerTestFont f;
    // U+035D COMBINING DOUBLE BREVE, canonical combining class 234; a capital-height acute (class 230).
    f.Add(u"uni035D", 0x35D, 300, 0, 600, 300, 700);
    f.Add(u"acutecomb", 0x301, 300, 100, 760, 200, 900);
    TGlyphComposerManager manager(&f.Font);
    Process(f, manager, {u"uni035D", u"acutecomb"}, true);
    EXPECT_EQ(f.G(u"uni035D")->DefaultMetrics()->ValueAW(), 0);
    EXPECT_FALSE(f.Anchor(u"uni035D", u"top", true).has_value());
    EXPECT_FALSE(f.Anchor(u"uni035D", u"top", false).has_value());
    // Lying above the cap height: its mark anchor on the cap height.
    EXPECT_EQ(f.G(u"acutecomb")->DefaultMetrics()->ValueAW(), 0);
    EXPECT_EQ(f.Anchor(u"acutecomb", u"top", true), At(133, 700));
    EXPECT_EQ(f.Anchor(u"acutecomb", u"top", false), At(133, 892));
}

TEST(ComposerManagerTest, AnItalicMasterSlantsPositionsAndTheMarksBox) {
    TComposerTestFont upright;
    TGlyphComposerManager flat(&upright.Font);
    TGlyphContainer* probe = upright.Add(u"x", 0x78, 500, 0, 0, 500, 500);
    flat.SetItalicFromLayer(probe->DefaultMaster());
    EXPECT_EQ(flat.Slant(100, 0, 100), 100);
    upright.Default->MetricsEx()->fItalicAngle = 85; // beyond 80 degrees: upright
    flat.SetItalicFromLayer(probe->DefaultMaster());
    EXPECT_EQ(flat.Slant(100, 0, 100), 100);

    TAacuteFont f;
    f.Default->MetricsEx()->fItalicAngle = -12;
    TGlyphComposerManager manager(&f.Font);
    manager.SetItalicFromLayer(f.G(u"A")->DefaultMaster());
    EXPECT_EQ(manager.Slant(100, 0, 100), 121); // about 0.21 to the right per unit of height
    Process(f, manager, {u"Aacute"}, true);
    // The acute's box is slanted by its layer's own angle before a third of its width is taken.
    const double angle = -12 * std::numbers::pi / 180;
    const TDoubleRect box = f.G(u"acutecomb")->MainOutline()->VisualBoundingBoxSkewed(angle);
    const double x0 = box.Left + (box.Right - box.Left) / 3;
    const double cy = (box.Top + box.Bottom) / 2;
    const int expected = RoundToInt(x0 - RoundToInt(std::tan(angle) * (500 - cy)));
    EXPECT_NE(box.Right - box.Left, 100);
    EXPECT_EQ(f.Anchor(u"acutecomb", u"top", true), At(expected, 500));
    // The base's top anchor moves right of its centre above the box middle.
    const Point top = f.Anchor(u"A", u"top", false);
    ASSERT_TRUE(top.has_value());
    EXPECT_GT(top->first, 300);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
