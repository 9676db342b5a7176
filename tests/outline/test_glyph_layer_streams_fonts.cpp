// The layer project records over a real font: every glyph of DejaVu Sans (its outline, components,
// instructions and advance as fontTools reads them) written with SaveToStreamQM14 and read into a second
// font gives the same elements, instructions and metrics, and writes the same bytes again.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/font_outline_fixture.h"
#include "support/stream_test_bytes.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <string>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

// The outline as the dump gives it: contours point by point, then components by glyph index and
// matrix (the element form keeps nothing else of a member), then the instruction bytes.
void ExpectOutlineAsDumped(TOutlineBase& aOutline, const TFixtureGlyph& aGlyph) {
    const std::string& name = aGlyph.name;
    TOutlineElements& elements = aOutline.Elements();
    ASSERT_EQ(elements.Count(), static_cast<int32_t>(aGlyph.contours.size() + aGlyph.components.size()))
        << name;
    int32_t e = 0;
    for (const TFixtureContour& c : aGlyph.contours) {
        const TOutlinePath* path = elements.Items(e++)->AsPath();
        ASSERT_NE(path, nullptr) << name;
        const TContour& contour = path->Contour();
        EXPECT_EQ(contour.BezierCurve(), TBezierCurve::bcQuadraticTTF) << name;
        EXPECT_EQ(contour.Closed(), c.closed) << name;
        ASSERT_EQ(contour.Count(), static_cast<int32_t>(c.points.size())) << name;
        for (int32_t i = 0; i < contour.Count(); ++i) {
            EXPECT_EQ(contour.Items(i)->Coordinate.X, c.points[i].x) << name;
            EXPECT_EQ(contour.Items(i)->Coordinate.Y, c.points[i].y) << name;
            EXPECT_EQ(contour.Items(i)->OnCurve, c.points[i].on) << name;
        }
    }
    for (const TFixtureComponent& c : aGlyph.components) {
        const TOutlineComponent* component = elements.Items(e++)->AsComponent();
        ASSERT_NE(component, nullptr) << name;
        const TCompositeMember& member = component->CompositeMember();
        ASSERT_NE(member.fGlyph, nullptr) << name;
        EXPECT_EQ(member.fGlyph->GlyphIndex(), c.index) << name;
        EXPECT_EQ(member.xScale, c.xx) << name;
        EXPECT_EQ(member.scale01, c.xy) << name;
        EXPECT_EQ(member.scale10, c.yx) << name;
        EXPECT_EQ(member.yScale, c.yy) << name;
        EXPECT_EQ(member.offsetX, c.matched ? 0 : c.dx) << name;
        EXPECT_EQ(member.offsetY, c.matched ? 0 : c.dy) << name;
    }
    EXPECT_EQ(BytesOf(aOutline.InstructionStream()), aGlyph.instructions) << name;
}

TEST(GlyphLayerStreamsOnAFont, DejaVuSansRoundTripsThroughTheProjectRecord) {
    TFontOutlineFixture fixture = LoadFontOutlineFixture(kDejaVuSansPath);
    ASSERT_NE(fixture.font, nullptr);
    TFontContainer& font = *fixture.font;
    size_t withInstructions = 0;
    for (const TFixtureGlyph& g : fixture.dump.glyphs) {
        withInstructions += g.instructions.empty() ? 0 : 1;
    }
    ASSERT_GT(withInstructions, 1000u); // the font is hinted: the records carry real programs

    TFontContainer copy;
    copy.FontMasters()->AddDefault();
    for (int32_t i = 0; i < font.Count(); ++i) {
        copy.AddGlyph()->fName = font.Items(i)->fName;
    }
    TMemoryStream first;
    for (int32_t i = 0; i < font.Count(); ++i) {
        font.Items(i)->Layers()->SaveToStreamQM14(first);
    }
    first.SetPosition(0);
    for (int32_t i = 0; i < copy.Count(); ++i) {
        copy.Items(i)->Layers()->LoadGlyphFromStreamQM14(first, TGlyphLayers::kLayerRecordVersion);
    }
    EXPECT_EQ(first.Position(), first.Size());

    for (int32_t i = 0; i < copy.Count(); ++i) {
        const TFixtureGlyph& g = fixture.dump.glyphs[static_cast<size_t>(i)];
        TGlyphLayers& layers = *copy.Items(i)->Layers();
        ASSERT_EQ(layers.Count(), 1) << g.name;
        EXPECT_EQ(layers.Items(0)->fMaster, copy.FontMasters()->DefaultMaster()) << g.name;
        ExpectOutlineAsDumped(*layers.Items(0)->Outline(), g);
        EXPECT_EQ(layers.Items(0)->Metrics()->ValueAW(), g.advance) << g.name;
        if (::testing::Test::HasFailure()) {
            break;
        }
    }

    TMemoryStream second;
    for (int32_t i = 0; i < copy.Count(); ++i) {
        copy.Items(i)->Layers()->SaveToStreamQM14(second);
    }
    EXPECT_TRUE(BytesOf(second) == BytesOf(first));
}

} // namespace
} // namespace QM_UNITY_ID
