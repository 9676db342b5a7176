// The font-wide calculated values and the font-wide outline operations on small fonts made here.

#include "fontcontainer/font_container.h"

#include "support/font_outline_fixture.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/global_metrics.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/variation_metrics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::TFixtureComponent;
using qm::testing::TFixtureContour;
using qm::testing::TFixtureGlyph;
using qm::testing::TFontOutlineDump;

namespace QM_UNITY_ID {
namespace {

// Each box adds four on-curve points and one contour to its glyph, which is what the expected
// totals are counted from. Here aTop is the larger y.
TFixtureContour Box(double aLeft, double aBottom, double aRight, double aTop) {
    return {true,
            {{aLeft, aBottom, true}, {aRight, aBottom, true}, {aRight, aTop, true}, {aLeft, aTop, true}}};
}

TFixtureGlyph Glyph(const std::string& aName, int32_t aAdvance, std::vector<TFixtureContour> aContours = {},
                    std::vector<TFixtureComponent> aComponents = {}) {
    TFixtureGlyph g;
    g.name = aName;
    g.advance = aAdvance;
    g.contours = std::move(aContours);
    g.components = std::move(aComponents);
    return g;
}

// The index has to be the position of the named glyph in the list given to FontOf; nothing here
// checks that the two agree. The scale goes to both diagonal terms, so the component grows evenly.
TFixtureComponent Member(const std::string& aName, int32_t aIndex, double aDX, double aScale = 1) {
    TFixtureComponent c;
    c.glyph = aName;
    c.index = aIndex;
    c.dx = aDX;
    c.xx = aScale;
    c.yy = aScale;
    return c;
}

// The list is taken as it is: its first glyph becomes glyph 0, and no .notdef is added. The font
// comes back with an update open, which the caller has to close.
std::unique_ptr<TFontContainer> FontOf(std::vector<TFixtureGlyph> aGlyphs, int32_t aUnitsPerEm = 1000) {
    TFontOutlineDump dump;
    dump.unitsPerEm = aUnitsPerEm;
    dump.glyphs = std::move(aGlyphs);
    auto font = qm::testing::BuildFontFromOutlineDump(dump);
    font->GlobalMetrics()->fUnitsPerEm = aUnitsPerEm;
    font->BeginUpdate();
    return font;
}

// Calculates anew at each call, so a test can change the font between two calls and compare the
// results, as the monospaced case does.
TCalculatedProperties PropertiesOf(TFontContainer& aFont) {
    return aFont.CalcCalculatedProperties(aFont.FontMasters()->DefaultMaster());
}

// ---------------------------------------------------------------------------------------------------
// Calculated properties

TEST(FontContainerCalculatedProperties, MaximaKeepTheFirstGlyphAndMinimaNeedOutlines) {
    // Glyphs 1 and 2 have the same point count; glyph 3 has no outline and the widest advance.
    auto font = FontOf({Glyph(".notdef", 0), Glyph("a", 500, {Box(50, 0, 450, 500)}),
                        Glyph("b", 600, {Box(-20, -10, 400, 700)}), Glyph("space", 900)});
    const TCalculatedProperties p = PropertiesOf(*font);
    EXPECT_EQ(p.MaxPoints, 4);
    // Both boxes have four points, and the earlier glyph keeps the maximum because an equal value
    // does not replace it.
    EXPECT_EQ(p.MaxPointsIndex, 1);
    EXPECT_EQ(p.TotalPoints, 8);
    EXPECT_EQ(p.MaxContoursIndex, 1);
    EXPECT_EQ(p.MaxComponentDepth, 0);
    // The index -1 means that no glyph set the value; with no composite in the font the depth
    // stays 0.
    EXPECT_EQ(p.MaxComponentDepthIndex, -1);
    EXPECT_EQ(p.AdvanceWidthMax, 900);
    EXPECT_EQ(p.AdvanceWidthMaxIndex, 3);
    // The left bearings are 50 and -20. The right ones are 500 - 450 = 50 and 600 - 400 = 200, so
    // glyph 1 has the smaller. The space, though it sets the largest advance, takes no part, as it
    // has no outline.
    EXPECT_EQ(p.MinLeftSideBearing, -20);
    EXPECT_EQ(p.MinLeftSideBearingIndex, 2);
    EXPECT_EQ(p.MinRightSideBearing, 50);
    EXPECT_EQ(p.MinRightSideBearingIndex, 1);
    EXPECT_EQ(p.MaxXExtent, 450);
    EXPECT_EQ(p.MaxXExtentIndex, 1);
    // (500 + 600 + 900) div 3; the advance 0 of .notdef does not count.
    EXPECT_EQ(p.AvgCharWidth, 666);
    // In this box Top is the lower y and Bottom the higher one: glyph 2 reaches from -10 to 700,
    // and so gives both.
    const TBoundingBoxInfo& info = p.BoundingBoxInfo;
    EXPECT_EQ(info.BoundingBox.Left, -20);
    EXPECT_EQ(info.BoundingBox.Top, -10);
    EXPECT_EQ(info.BoundingBox.Right, 450);
    EXPECT_EQ(info.BoundingBox.Bottom, 700);
    EXPECT_EQ(info.xMinIndex, 2);
    EXPECT_EQ(info.xMaxIndex, 1);
    EXPECT_EQ(info.yMinIndex, 2);
    EXPECT_EQ(info.yMaxIndex, 2);
    font->EndUpdate(false);
}

TEST(FontContainerCalculatedProperties, AFontWithoutOutlinesHasAZeroBox) {
    auto font = FontOf({Glyph(".notdef", 0), Glyph("space", 0)});
    const TCalculatedProperties p = PropertiesOf(*font);
    // The zero box alone cannot be told from a real one at the origin, so the index has to be
    // tested for -1 first; 0 is a real answer, namely .notdef.
    EXPECT_EQ(p.BoundingBoxInfo.xMinIndex, -1);
    EXPECT_EQ(p.BoundingBoxInfo.yMaxIndex, -1);
    EXPECT_EQ(p.BoundingBoxInfo.BoundingBox.Right, 0);
    EXPECT_EQ(p.MinLeftSideBearingIndex, -1);
    EXPECT_EQ(p.MinRightSideBearingIndex, -1);
    EXPECT_EQ(p.MaxXExtentIndex, -1);
    // The vertical minima take values from glyphs without outlines too.
    EXPECT_EQ(p.MinTopSideBearingIndex, 0);
    EXPECT_EQ(p.MinBottomSideBearingIndex, 0);
    // No glyph has an advance above 0, so nothing is counted, and the average is 0 instead of a
    // division by zero.
    EXPECT_EQ(p.AvgCharWidth, 0);
    font->EndUpdate(false);
}

TEST(FontContainerCalculatedProperties, CharactersOfGlyphZeroAndTheBreakCharacter) {
    auto font = FontOf({Glyph(".notdef", 500), Glyph("A", 600, {Box(0, 0, 500, 700)}), Glyph("space", 250)});
    // Characters that show glyph 0 do not count for the first and last character, so U+0020 and
    // U+10FFFD drop out and U+0041 and U+E000 remain. For the break character the mapping itself
    // is enough: it is U+0020 although glyph 0 shows it.
    font->AddCharacter(0x20, 0);
    font->AddCharacter(0x41, 1);
    font->AddCharacter(0x10FFFD, 0);
    font->AddCharacter(0xE000, 2);
    TCalculatedProperties p = PropertiesOf(*font);
    EXPECT_EQ(p.FirstCharacter, 0x41);
    EXPECT_EQ(p.FirstCharacterIndex, 1);
    EXPECT_EQ(p.LastCharacter, 0xE000);
    EXPECT_EQ(p.LastCharacterIndex, 2);
    EXPECT_EQ(p.BreakChar, 0x20);
    font->EndUpdate(false);
    // Without U+0020 no break character; a new symbol font maps its space to U+F020.
    auto unmapped = FontOf({Glyph(".notdef", 500), Glyph("space", 250)});
    EXPECT_EQ(PropertiesOf(*unmapped).BreakChar, 0);
    unmapped->EndUpdate(false);
    for (const bool symbol : {false, true}) {
        // A bare container is used because here Init itself maps the space; no update is opened,
        // so there is none to close.
        TFontContainer fresh;
        fresh.Init(symbol, 0);
        EXPECT_EQ(PropertiesOf(fresh).BreakChar, symbol ? 0xF020 : 0x20);
    }
}

TEST(FontContainerCalculatedProperties, AMonospacedFontAveragesTheWidthOfA) {
    auto font = FontOf({Glyph(".notdef", 500), Glyph("a", 500), Glyph("wide", 2000), Glyph("wider", 2000)});
    font->AddCharacter(0x61, 1);
    // (500 + 500 + 2000 + 2000) div 4 = 1250; 1250 * 0.7 > 500.
    EXPECT_EQ(PropertiesOf(*font).AvgCharWidth, 1250);
    // In Panose a proportion of 9 marks a monospaced design. The advance of "a", 500, then
    // replaces the average, because 0.7 * 1250 = 875 is larger. Without the mark the same widths
    // gave the plain average.
    font->GetDefaultVarInstance()->fPanose.Proportion = 9;
    EXPECT_EQ(PropertiesOf(*font).AvgCharWidth, 500);
    font->EndUpdate(false);
}

TEST(FontContainerCalculatedProperties, MetricsBoxesUnionTheInkOfTheirCharacters) {
    auto font =
        FontOf({Glyph(".notdef", 500, {Box(0, -500, 500, 1500)}), Glyph("A", 600, {Box(0, 0, 500, 700)}),
                Glyph("g", 600, {Box(20, -200, 480, 500)}), Glyph("uni0100", 600, {Box(0, 0, 500, 900)})});
    font->AddCharacter(0x14, 1); // a control code in 20..31 counts
    font->AddCharacter(0x67, 2);
    font->AddCharacter(0x100, 3); // outside 160..255
    // The ink of .notdef, from -500 to 1500, is in neither box because no character is mapped to
    // it. The first box joins "A" and "g" to -200 and 700; the second has no limit on the
    // character range and also takes the 900 of U+0100.
    const TDoubleRect metrics = font->CalculateMetricsBoundingBox(nullptr);
    EXPECT_EQ(metrics.Top, -200);
    EXPECT_EQ(metrics.Bottom, 700);
    const TDoubleRect all = font->CalculateMetricsBoundingBoxAll(nullptr);
    EXPECT_EQ(all.Top, -200);
    EXPECT_EQ(all.Bottom, 900);
    font->EndUpdate(false);
}

// ---------------------------------------------------------------------------------------------------
// Font-wide outline operations

TEST(FontContainerOutlineOperations, NotdefGetsTheMissingGlyphDrawingSizedByTheCapHeight) {
    // A quarter of the em of 2048 is 512, so a cap height of 400 is too small to size the drawing.
    // It is replaced by 0.7 of the em, 1433.6, rounded to 1434, the same height that the first
    // value gives directly.
    for (const int32_t capHeight : {1434, 400}) {
        auto font = FontOf({Glyph(".notdef", 0)}, 2048);
        font->FontMasters()->DefaultMaster()->Metrics()->f_cpht = capHeight;
        TGlyphContainer* notdef = font->Items(0);
        font->ForceNotdefOutline(notdef);
        TGlyphLayerMaster* layer = notdef->Layers()->DefaultMaster();
        ASSERT_NE(layer, nullptr);
        // The drawing goes into the layer the glyph already has, without a second one being added.
        EXPECT_EQ(notdef->Layers()->Count(), 1);
        // Height 1434 either way (400 is below a quarter em): width 1075, thickness and bearings 180.
        const TDoubleRect box = layer->Outline()->BoundingBox();
        EXPECT_EQ(box.Right - box.Left, 1075) << capHeight;
        EXPECT_EQ(box.Bottom - box.Top, 1434) << capHeight;
        EXPECT_EQ(layer->Metrics()->IntValueLSB(), 180) << capHeight;
        // The advance is the width plus a bearing of 180 on each side, 1435 in all.
        EXPECT_EQ(layer->Metrics()->IntValueAW(), 1075 + 360) << capHeight;
        font->EndUpdate(false);
    }
    // A glyph with contours keeps them.
    auto font = FontOf({Glyph(".notdef", 300, {Box(0, 0, 100, 100)})});
    font->ForceNotdefOutline(font->Items(0));
    EXPECT_EQ(font->Items(0)->MainOutline()->BoundingBox().Right, 100);
    font->EndUpdate(false);
}

TEST(FontContainerOutlineOperations, ComponentActionsDecomposeTheGlyphsTheyPick) {
    auto font =
        FontOf({Glyph("base", 500, {Box(0, 0, 100, 100)}), Glyph("plain", 500, {}, {Member("base", 0, 10)}),
                Glyph("scaled", 500, {}, {Member("base", 0, 10, 2)})});
    // The element list holds contours and components together, so taking away the number of
    // contours leaves the components.
    auto components = [&](int32_t aGlyph) {
        return font->Items(aGlyph)->MainOutline()->Elements().Count() -
               font->Items(aGlyph)->MainOutline()->NumberOfContours();
    };
    // The first action must change nothing, and the second must pick only the glyph whose
    // component is scaled. In that glyph the right edge becomes 100 * 2 + 10 = 210, so the offset
    // itself is not scaled.
    font->ProcessComponentAction(TComponentAction::comNoChange);
    font->ProcessComponentAction(TComponentAction::comDecomposeScaled);
    EXPECT_EQ(components(1), 1);
    EXPECT_EQ(components(2), 0);
    EXPECT_EQ(font->Items(2)->MainOutline()->BoundingBox().Right, 210);
    font->ProcessComponentAction(TComponentAction::comDecomposeAll);
    EXPECT_EQ(components(1), 0);
    font->EndUpdate(false);
}

TEST(FontContainerOutlineOperations, MembersMoveAndDecomposeWithTheGlyphTheyUse) {
    auto font = FontOf({Glyph("base", 500, {Box(0, 0, 100, 100)}), Glyph("other", 500, {Box(0, 0, 50, 50)}),
                        Glyph("composite", 500, {}, {Member("base", 0, 10), Member("other", 1, 200)})});
    // This pointer is used before and after both operations, so they have to change the outline in
    // place and not replace it.
    TOutlineBase* composite = font->Items(2)->MainOutline();
    font->MoveCompositeMembers(font->Items(0), 25);
    EXPECT_EQ(composite->Elements().Items(0)->AsComponent()->CompositeMember().offsetX, 35);
    EXPECT_EQ(composite->Elements().Items(1)->AsComponent()->CompositeMember().offsetX, 200);
    // Takes a glyph index, whereas MoveCompositeMembers takes the glyph itself. Although just the
    // second member uses glyph 1, the whole composite is turned into contours, two in all. The
    // left edge at 35 comes from the offset moved above, 10 + 25.
    font->DecomposeCompositesThatUseGlyph(1);
    EXPECT_EQ(composite->NumberOfContours(), 2);
    EXPECT_EQ(composite->BoundingBox().Left, 35);
    font->EndUpdate(false);
}

} // namespace
} // namespace QM_UNITY_ID
