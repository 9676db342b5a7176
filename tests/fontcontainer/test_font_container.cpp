// The font container: its glyph list and name lookup, the slant of a location, moving the components
// that use a glyph; and the font fixture that builds a container from a real font through fontTools.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"
#include "support/font_outline_fixture.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::LoadFontOutlineFixture;

// The master is added before the glyphs because AddGlyph gives a layer for the default master it
// finds at that moment. The layers are counted for both situations, a font with a master and one
// without.
TEST(FontContainer, AddGlyphNumbersAndGivesADefaultMasterLayer) {
    TFontContainer font;
    TFontMaster* master = font.FontMasters()->AddDefault();
    TGlyphContainer* a = font.AddGlyph();
    TGlyphContainer* b = font.AddGlyph();
    ASSERT_EQ(font.Count(), 2);
    EXPECT_EQ(font.Items(1), b);
    EXPECT_EQ(a->GlyphIndex(), 0);
    EXPECT_EQ(b->GlyphIndex(), 1);
    EXPECT_EQ(b->FontContainer(), &font);
    EXPECT_TRUE(b->fStates.Contains(TGlyphContainerState::gsNew));
    ASSERT_EQ(b->Layers()->Count(), 1);
    EXPECT_EQ(b->Layers()->Items(0)->fMaster, master);
    EXPECT_EQ(b->MainOutline(), b->Layers()->Items(0)->Outline());
    // Gives glyph a a number that no longer matches its place in the list, so that
    // UpdateGlyphIndexes has something to repair: 5 goes back to position 0.
    a->SetGlyphIndex(5);
    font.UpdateGlyphIndexes();
    EXPECT_EQ(a->GlyphIndex(), 0);

    TFontContainer empty;
    EXPECT_EQ(empty.AddGlyph()->Layers()->Count(), 0); // no master to give a layer for
}

TEST(FontContainer, ValidGlyphId) {
    TFontContainer font;
    font.AddGlyph();
    font.AddGlyph();
    // With two glyphs the valid range is 0 to 1, so the cases sit just inside and just outside
    // both bounds. INT32_MAX would expose a check that adds one to the index before comparing.
    const std::pair<int32_t, bool> cases[] = {
        {-1, false}, {0, true}, {1, true}, {2, false}, {INT32_MAX, false}};
    for (const auto& [index, valid] : cases) {
        EXPECT_EQ(font.ValidGlyphId(index), valid) << index;
    }
}

TEST(FontContainer, GlyphByNameTrimsAndIsCaseSensitive) {
    TFontContainer font;
    // The position in this array is the glyph index that the cases expect: "A" is 1, and "dup"
    // stands at 3 and 7 so that a lookup has to choose between namesakes.
    const char16_t* names[] = {u"x", u"A", u"y", u"dup", u"z", u"w", u"v", u"dup"};
    for (const char16_t* name : names) {
        font.AddGlyph()->fName = name;
    }
    struct Case {
        std::u16string Name;
        int32_t Expected;
    };
    // Of two namesakes the lower index wins, 3 and not 7. A name that is empty, or becomes empty
    // by trimming, is simply not found, and GlyphIndexByName reports that as -1.
    const Case cases[] = {
        {u"A", 1}, {u"  A \t", 1}, {u"a", -1}, {u"dup", 3}, {u"", -1}, {u"   ", -1}, {u"B", -1},
    };
    for (const Case& c : cases) {
        // This start value points to no glyph and must not be dereferenced. Because it is not
        // null, it shows that a failed lookup writes null to the out parameter itself instead of
        // leaving what the caller had there.
        TGlyphContainer* glyph = reinterpret_cast<TGlyphContainer*>(1);
        const bool found = font.GlyphByName(c.Name, glyph);
        EXPECT_EQ(found, c.Expected >= 0) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(glyph, c.Expected >= 0 ? font.Items(c.Expected) : nullptr) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(font.GlyphIndexByName(c.Name), c.Expected) << Utf16ToUtf8(c.Name);
    }
    // Passing over the current glyph finds the next namesake.
    TGlyphContainer* glyph = nullptr;
    ASSERT_TRUE(font.GlyphByNameEx(u"dup", font.Items(3), glyph));
    EXPECT_EQ(glyph, font.Items(7));
    // "A" belongs to glyph 1 alone, so passing that glyph over leaves no match. The variable still
    // holds glyph 7 from the call above, and the failed call has to reset it.
    EXPECT_FALSE(font.GlyphByNameEx(u"A", font.Items(1), glyph));
    EXPECT_EQ(glyph, nullptr);
}

// One "slnt" axis from -20 to 0 degrees, the default master at 0.
struct TSlantedFont {
    TFontContainer font;
    TFontMaster* def = nullptr;

    // The tag decides whether the axis has a say in the slant: the same range under "wght" gives a
    // font whose italic angle comes from the master.
    explicit TSlantedFont(const char* aTag) {
        TVariationAxis* axis = font.VariationAxes()->AddVariationAxis();
        axis->InitByTag(TTag::FromBytes(aTag));
        // The default equals the maximum, so the axis extends to one side only: normalised
        // coordinates run from -1 at -20 degrees to 0 at the default.
        axis->minValue = -20;
        axis->defaultValue = 0;
        axis->maxValue = 0;
        // Comes after the axis fields are set and before an angle is asked for; the test that
        // clears axisUsed later calls it again for the same reason.
        font.VariationAxes()->RebuildIds();
        def = font.FontMasters()->AddDefault();
    }
};

TEST(FontContainer, SlantDataOfTheMasterMetrics) {
    struct Case {
        double Angle;
        double Expected;
    };
    // Angles are limited to the range from -60 to 60 degrees: -75 comes back as -60 and 90 as 60,
    // while 12.5 passes without rounding.
    const Case cases[] = {{-11, -11}, {0, 0}, {12.5, 12.5}, {-75, -60}, {90, 60}};
    for (const Case& c : cases) {
        TFontContainer font;
        TFontMaster* master = font.FontMasters()->AddDefault();
        // The angle is read from the extended metrics and the slant offset from f_hcof of the
        // plain ones, so the two values have to be set on different records of the same master.
        master->MetricsEx()->fItalicAngle = c.Angle;
        master->Metrics()->f_hcof = -42;
        EXPECT_DOUBLE_EQ(font.ItalicAngle(master), c.Expected) << c.Angle;
        EXPECT_DOUBLE_EQ(font.ItalicAngle(nullptr), c.Expected) << "null stands for the default master";
        EXPECT_EQ(font.SlantData(master).SlantOffset, -42);
    }
    // Without a master null has no default to stand for, and both the angle and the offset are
    // then 0.
    TFontContainer noMasters;
    EXPECT_DOUBLE_EQ(noMasters.ItalicAngle(nullptr), 0);
    EXPECT_EQ(noMasters.SlantData(nullptr).SlantOffset, 0);
}

TEST(FontContainer, AUsedSlantAxisOverridesTheItalicAngle) {
    TSlantedFont slanted("slnt");
    // This -5 has no effect while the slant axis is in use. Even the default location reports 0,
    // which is the axis value there.
    slanted.def->MetricsEx()->fItalicAngle = -5;
    // Half of the way from the default 0 to the minimum -20 gives -10 degrees, and the whole way
    // gives -20.
    TLayerInterpolated halfway(TVarTuple{-0.5});
    TLayerInterpolated full(TVarTuple{-1.0});
    EXPECT_DOUBLE_EQ(slanted.font.ItalicAngle(&halfway), -10);
    EXPECT_DOUBLE_EQ(slanted.font.ItalicAngle(&full), -20);
    EXPECT_DOUBLE_EQ(slanted.font.ItalicAngle(slanted.def), 0);

    TSlantedFont unused("slnt");
    // Once the axis is marked unused and the ids are rebuilt, the angle falls back on the master's
    // own value, -5. A used axis with another tag, as in the weight font below, leads to the same
    // fallback.
    unused.font.VariationAxes()->Axes(0)->axisUsed = false;
    unused.font.VariationAxes()->RebuildIds();
    unused.def->MetricsEx()->fItalicAngle = -5;
    EXPECT_DOUBLE_EQ(unused.font.ItalicAngle(unused.def), -5);

    TSlantedFont weight("wght");
    weight.def->MetricsEx()->fItalicAngle = -5;
    EXPECT_DOUBLE_EQ(weight.font.ItalicAngle(weight.def), -5);
}

TEST(FontContainer, SetGlyphCountAppendsNumberedGlyphsWithoutLayers) {
    TFontContainer font;
    // The default master is here to show a difference from AddGlyph: SetGlyphCount gives its
    // glyphs no layer even when there is a master, so code that needs an outline has to add the
    // layers itself.
    font.FontMasters()->AddDefault();
    font.BeginUpdate();
    font.SetGlyphCount(3);
    ASSERT_EQ(font.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(font.Items(i)->GlyphIndex(), i);
        EXPECT_EQ(font.Items(i)->Layers()->Count(), 0);
        EXPECT_EQ(font.Items(i)->FontContainer(), &font);
    }
    // The numbering is already complete while the update is still open, so no renumbering is left
    // pending.
    EXPECT_FALSE(font.fDirtyGlyphIndexes);
    // A font that already has glyphs first shrinks to the count, then still gains that many.
    font.SetGlyphCount(2);
    // Three glyphs are cut to two and two more are appended, 2 + 2 = 4. For a count above zero the
    // argument is therefore the final count only when the font starts empty.
    ASSERT_EQ(font.Count(), 4);
    EXPECT_EQ(font.Items(3)->GlyphIndex(), 3);
    EXPECT_THROW(font.SetGlyphCount(-1), Exception);
    font.EndUpdate(false);
}

// Components read from a file name their glyphs by index; the connection after loading resolves them,
// breaks a cycle, and ends the loading state of every glyph.
TEST(FontContainer, InitCompositeConnectionsResolvesIndexesAndEndsLoading) {
    TFontContainer font;
    TFontMaster* def = font.FontMasters()->AddDefault();
    font.BeginUpdate();
    font.SetGlyphCount(3);
    for (TGlyphContainer* glyph : font) {
        // SetGlyphCount left the glyphs without layers, and MainOutline, which the components
        // below are added to, needs the one for the default master.
        glyph->Layers()->AddMaster(def);
        glyph->DoStateChange({TGlyphContainerState::gsLoading}, {});
    }
    // Sets the index alone and leaves the glyph pointer unresolved, as in a component whose glyph
    // has not been looked up yet.
    auto addByIndex = [](TGlyphContainer* glyph, int32_t index) {
        glyph->MainOutline()->Elements().AddComponent()->CompositeMember().GlyphIndexOrg = index;
    };
    addByIndex(font.Items(1), 0);
    addByIndex(font.Items(1), 2); // 1 -> 2 -> 1 is a cycle
    addByIndex(font.Items(2), 1);
    addByIndex(font.Items(2), 0);

    font.InitCompositeConnections();

    // The static cast holds only for component elements, so this may be used only on an outline
    // made of components and with an index below its element count.
    auto memberGlyph = [](TGlyphContainer* glyph, int32_t i) {
        return static_cast<TOutlineComponent*>(glyph->MainOutline()->Elements().Items(i))
            ->CompositeMember()
            .fGlyph;
    };
    // Resolving keeps the order of the members: position 0 was added with index 1 and position 1
    // with index 0. Glyph 1 loses more than the member that closes the cycle, since its use of
    // glyph 0 goes too.
    EXPECT_EQ(memberGlyph(font.Items(2), 0), font.Items(1));
    EXPECT_EQ(memberGlyph(font.Items(2), 1), font.Items(0));
    // The cycle is broken where the walk meets it first: glyph 1, which uses itself through glyph 2, loses
    // its drawing; glyph 2 then no longer uses itself and keeps its member.
    EXPECT_TRUE(font.Items(1)->MainOutline()->Elements().Count() == 0);
    for (TGlyphContainer* glyph : font) {
        EXPECT_FALSE(glyph->fStates.Contains(TGlyphContainerState::gsLoading));
    }
    font.EndUpdate(false);
}

// Glyph 0 "base" is a plain square; 1 uses it twice and "other" once; 2 is "other".
TEST(FontContainer, MoveCompositeMembersMovesOnlyTheMembersOfThatGlyph) {
    TFontContainer font;
    TFontMaster* def = font.FontMasters()->AddDefault();
    // The second master gives the composite two outlines, which makes it visible that a move
    // touches just one of them.
    TFontMaster* second = font.FontMasters()->AddMaster();
    TGlyphContainer* base = font.AddGlyph();
    TGlyphContainer* composite = font.AddGlyph();
    TGlyphContainer* other = font.AddGlyph();
    auto addMember = [](TOutlineBase& outline, TGlyphContainer* glyph, double dx) {
        TCompositeMember& member = outline.Elements().AddComponent()->CompositeMember();
        member.SetGlyphAndIndex(glyph);
        member.offsetX = dx;
        member.offsetY = 7;
    };
    // Elements keep the order in which they are added, so positions 0 and 2 use base and position
    // 1 uses other; the checks at the end rely on that.
    TOutlineBase& main = *composite->MainOutline();
    addMember(main, base, 10);
    addMember(main, other, 20);
    addMember(main, base, 30);
    TOutlineBase& secondOutline = *composite->Layers()->AddMaster(second)->Outline();
    addMember(secondOutline, base, 10);
    // Makes sure that adding a layer for the second master has not changed which layer counts as
    // the default one, because the move is expected in that layer.
    ASSERT_EQ(composite->Layers()->DefaultMaster()->fMaster, def);

    // The distance is added to the x offset of the members that use base: 10 - 4.5 = 5.5 and 30 -
    // 4.5 = 25.5. The y offset keeps its 7.
    font.MoveCompositeMembers(base, -4.5);

    auto memberAt = [](TOutlineBase& outline, int32_t i) -> TCompositeMember& {
        return static_cast<TOutlineComponent*>(outline.Elements().Items(i))->CompositeMember();
    };
    EXPECT_DOUBLE_EQ(memberAt(main, 0).offsetX, 5.5);
    EXPECT_DOUBLE_EQ(memberAt(main, 1).offsetX, 20);
    EXPECT_DOUBLE_EQ(memberAt(main, 2).offsetX, 25.5);
    EXPECT_DOUBLE_EQ(memberAt(main, 0).offsetY, 7);
    EXPECT_DOUBLE_EQ(memberAt(secondOutline, 0).offsetX, 10); // other masters are left alone
}

// ---- the font fixture, against the fontTools dump it is built from

class FontOutlineFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(FontOutlineFixture, BuildsEveryGlyphWithItsOutlineAndMembers) {
    const testing::TFontOutlineFixture fixture = LoadFontOutlineFixture(GetParam());
    // This check is fatal because the next line dereferences the pointer. The fixture has to stay
    // alive for the whole test, since font and expected are references into it.
    ASSERT_NE(fixture.font, nullptr);
    const TFontContainer& font = *fixture.font;
    ASSERT_EQ(font.Count(), static_cast<int32_t>(fixture.dump.glyphs.size()));
    // Guards against a nearly empty dump, with which the loop below would pass after checking next
    // to nothing.
    ASSERT_GT(font.Count(), 1000);
    EXPECT_DOUBLE_EQ(font.ItalicAngle(nullptr), fixture.dump.italicAngle);
    const TBezierCurve curve = fixture.dump.cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF;
    int32_t composites = 0;
    for (int32_t i = 0; i < font.Count(); ++i) {
        const testing::TFixtureGlyph& expected = fixture.dump.glyphs[i];
        TGlyphContainer* glyph = font.Items(i);
        // Adds the glyph name to a failure in this pass of the loop; otherwise the message would
        // show bare values among more than a thousand glyphs.
        SCOPED_TRACE(expected.name);
        ASSERT_EQ(glyph->fName, Utf8ToUtf16(expected.name));
        ASSERT_EQ(glyph->GlyphIndex(), i);
        ASSERT_EQ(glyph->Layers()->Count(), 1);
        TOutlineBase* outline = glyph->MainOutline();
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(glyph->Layers()->DefaultMaster()->Metrics()->IntValueAW(), expected.advance);
        TOutlineElements& elements = outline->Elements();
        // The outline keeps contours and components in one list, so the two counts add up: one
        // contour and two components make three elements.
        ASSERT_EQ(elements.Count(),
                  static_cast<int32_t>(expected.contours.size() + expected.components.size()));
        // The dump lists contours and components apart, so each kind has its own cursor, which
        // moves on only when an element of that kind is met. The order within a kind is checked,
        // the mixing of the two kinds is not.
        int32_t path = 0;
        int32_t member = 0;
        for (int32_t e = 0; e < elements.Count(); ++e) {
            if (elements.Items(e)->ElementType() == TElementType::etPath) {
                const TContour& contour = static_cast<TOutlinePath*>(elements.Items(e))->Contour();
                const testing::TFixtureContour& c = expected.contours[path++];
                // Being fatal, this check keeps the point loop below within the points of the
                // dump.
                ASSERT_EQ(contour.Count(), static_cast<int32_t>(c.points.size()));
                EXPECT_EQ(contour.BezierCurve(), curve);
                EXPECT_EQ(contour.Closed(), c.closed);
                for (int32_t p = 0; p < contour.Count(); ++p) {
                    // Coordinates are compared exactly, without a tolerance, so building the font
                    // must not round or scale them.
                    EXPECT_EQ(contour.Items(p)->Coordinate.X, c.points[p].x);
                    EXPECT_EQ(contour.Items(p)->Coordinate.Y, c.points[p].y);
                    EXPECT_EQ(contour.Items(p)->OnCurve, c.points[p].on);
                }
            } else {
                const TCompositeMember& m =
                    static_cast<TOutlineComponent*>(elements.Items(e))->CompositeMember();
                const testing::TFixtureComponent& c = expected.components[member++];
                // The member must point at the glyph object of this very font, not merely carry
                // its number. The check is fatal because the next line follows the pointer.
                ASSERT_EQ(m.fGlyph, font.Items(c.index));
                EXPECT_EQ(m.fGlyph->fName, Utf8ToUtf16(c.glyph));
                EXPECT_EQ(m.GlyphIndexOrg, c.index);
                EXPECT_EQ(m.offsetX, c.dx);
                EXPECT_EQ(m.offsetY, c.dy);
                EXPECT_EQ(m.xScale, c.xx);
                // The mixed terms pair as xy with scale01 and yx with scale10. A swap would show
                // only on a component where the two differ, not on one that is plainly scaled.
                EXPECT_EQ(m.scale01, c.xy);
                EXPECT_EQ(m.scale10, c.yx);
                EXPECT_EQ(m.yScale, c.yy);
                // A TrueType component is placed either by an offset or by matching two points, so
                // this flag is the opposite of matched.
                EXPECT_EQ(m.AreXYValues, !c.matched);
            }
        }
        // Counts glyphs that have at least one component, not the components: a glyph with three
        // members adds 1.
        composites += member > 0 ? 1 : 0;
    }
    if (!fixture.dump.cubic) {
        EXPECT_GT(composites, 100); // the TrueType fonts build their accents as composites
    }
}

// A font added to this list must have more than 1000 glyphs and, if its curves are quadratic, more
// than 100 composites, or the checks above fail.
INSTANTIATE_TEST_SUITE_P(Fonts, FontOutlineFixture,
                         ::testing::Values(testing::kDejaVuSansPath, testing::kDejaVuSansObliquePath,
                                           testing::kNotoSansPath, testing::kCantarellPath));

// In a plain TEST the first name is just a suite name, so this runs once, without the parameter
// class, and loads the font it needs itself.
TEST(FontOutlineFixture, TheObliqueFontLeansElevenDegrees) {
    const testing::TFontOutlineFixture oblique = LoadFontOutlineFixture(testing::kDejaVuSansObliquePath);
    ASSERT_NE(oblique.font, nullptr);
    EXPECT_DOUBLE_EQ(oblique.font->ItalicAngle(nullptr), -11);
    EXPECT_DOUBLE_EQ(oblique.font->ItalicAngle(oblique.font->FontMasters()->DefaultMaster()), -11);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
