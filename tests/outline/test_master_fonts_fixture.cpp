// The fixture that turns static fonts of one family into the masters of one font: which master each font
// becomes, which layers a glyph gets and in which order, and how components find their glyphs.
#include "support/master_fonts_fixture.h"

#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"

#include <gtest/gtest.h>

namespace qm::testing {
namespace QM_UNITY_ID {
namespace {

TFixtureGlyph SquareGlyph(const std::string& aName, double aSize, int32_t aAdvance) {
    TFixtureGlyph g;
    g.name = aName;
    g.advance = aAdvance;
    g.contours.push_back({true, {{0, 0, true}, {aSize, 0, true}, {aSize, aSize, true}, {0, aSize, true}}});
    return g;
}

TFontOutlineDump DumpOf(std::vector<TFixtureGlyph> aGlyphs) {
    TFontOutlineDump dump;
    dump.unitsPerEm = 1000;
    dump.glyphs = std::move(aGlyphs);
    return dump;
}

TEST(MasterFontsFixture, EveryFontBecomesAMasterAndGlyphsGetLayersInFontOrder) {
    TFixtureGlyph composite;
    composite.name = "composite";
    composite.components.push_back({.glyph = "a", .index = 7}); // index of another font: found by name
    std::vector<TFontOutlineDump> dumps;
    dumps.push_back(DumpOf({SquareGlyph("a", 10, 100)}));                                     // light, -1
    dumps.push_back(DumpOf({SquareGlyph("a", 20, 200), SquareGlyph("b", 5, 50), composite})); // default
    dumps.push_back(DumpOf({SquareGlyph("a", 30, 300), SquareGlyph("c", 5, 50)})); // bold; c is dropped
    TMasterFontsFixture f = BuildMasterFontsFixture(std::move(dumps), {-1, 0, 1});
    ASSERT_EQ(f.font->FontMasters()->Count(), 3);
    EXPECT_EQ(f.font->FontMasters()->DefaultMaster(), f.masters[1]);
    EXPECT_EQ(f.masters[0]->Tuple()->Vector(), (std::vector<double>{-1}));
    EXPECT_EQ(f.masters[2]->Tuple()->Vector(), (std::vector<double>{1}));
    ASSERT_EQ(f.font->Count(), 3);

    TGlyphLayers* a = f.font->Items(0)->Layers();
    ASSERT_EQ(a->Count(), 3);
    const double sizes[] = {10, 20, 30};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a->Items(i)->fMaster, f.masters[i]);
        EXPECT_EQ(a->Items(i)->Outline()->Elements().Count(), 1);
        EXPECT_EQ(a->Items(i)->Metrics()->IntValueAW(), 100 * (i + 1));
        EXPECT_EQ(a->Items(i)->Outline()->Elements().OutlineContours().Items(0)->Items(2)->Coordinate.X,
                  sizes[i]);
    }
    EXPECT_EQ(a->DefaultMaster(), a->Items(1));
    EXPECT_EQ(f.font->Items(1)->Layers()->Count(), 1); // "b" only in the default font
    TOutlineElements& compositeElements = f.font->Items(2)->MainOutline()->Elements();
    ASSERT_EQ(compositeElements.OutlineComponents().Count(), 1);
    EXPECT_EQ(compositeElements.OutlineComponents().Items(0)->fGlyph, f.font->Items(0));
}

TEST(MasterFontsFixture, RefusesLocationsWithoutADefault) {
    std::vector<TFontOutlineDump> dumps;
    dumps.push_back(DumpOf({SquareGlyph("a", 10, 100)}));
    EXPECT_THROW(BuildMasterFontsFixture(std::move(dumps), {1}), std::runtime_error);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm::testing
