// The reference heights, line metrics and additional (sub- and superscript, strikeout, underline)
// metrics the font derives from its outlines, and the reference heights of suffixed glyphs, on small
// fonts made here (1000 units per em).

#include "fontcontainer/font_container.h"

#include "support/font_outline_fixture.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/glyph_metrics.h"
#include "outline/glyph_layers.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
using qm::testing::TFixtureContour;
using qm::testing::TFixtureGlyph;
using qm::testing::TFontOutlineDump;

namespace QM_UNITY_ID {
namespace {

// Runs counterclockwise from the lower left corner through four on-curve points; the leading true
// makes the contour closed.
TFixtureContour Box(double aLeft, double aBottom, double aRight, double aTop) {
    return {true,
            {{aLeft, aBottom, true}, {aRight, aBottom, true}, {aRight, aTop, true}, {aLeft, aTop, true}}};
}

// A glyph, the code point it is mapped to (-1: none) and its box (none when all are 0).
struct TGlyphSpec {
    std::string name;
    int32_t codepoint;
    double left = 0, bottom = 0, right = 0, top = 0;
};

// Hands the font back with an update still open, which the caller has to close with EndUpdate.
// Glyph 0 is .notdef, added here, so the first glyph of the list has index 1.
std::unique_ptr<TFontContainer> FontOf(const std::vector<TGlyphSpec>& aGlyphs, double aItalicAngle = 0) {
    TFontOutlineDump dump;
    dump.unitsPerEm = 1000;
    dump.italicAngle = aItalicAngle;
    dump.glyphs.push_back(TFixtureGlyph{".notdef", 500, {}, {}});
    for (const TGlyphSpec& g : aGlyphs) {
        // The advance is 500 for each glyph, even where the box is wider, so these fonts suit
        // tests of heights and boxes but not of widths.
        TFixtureGlyph glyph{g.name, 500, {}, {}};
        // One side other than 0 is enough for an outline, so a box that starts at the origin, such
        // as 0, 0, 500, 50, is still drawn.
        if (g.left != 0 || g.bottom != 0 || g.right != 0 || g.top != 0) {
            glyph.contours.push_back(Box(g.left, g.bottom, g.right, g.top));
        }
        dump.glyphs.push_back(glyph);
    }
    auto font = qm::testing::BuildFontFromOutlineDump(dump);
    font->GlobalMetrics()->fUnitsPerEm = 1000;
    font->BeginUpdate();
    for (size_t i = 0; i < aGlyphs.size(); ++i) {
        // A glyph with -1 stays out of the character map. It can still enlarge the box of the font
        // or be found by name, but does not count as a letter. The added 1 skips .notdef.
        if (aGlyphs[i].codepoint >= 0) {
            font->AddCharacter(aGlyphs[i].codepoint, static_cast<int32_t>(i) + 1);
        }
    }
    return font;
}

TFontMaster* Default(TFontContainer& aFont) {
    return aFont.FontMasters()->DefaultMaster();
}

TEST(ReferenceHeights, AveragesAndSuggestionsFallBackOnFractionsOfTheEm) {
    // "b" has an ascender; the averages round half to even (695.5 -> 696).
    auto font = FontOf({{"H", 0x48, 0, 0, 600, 700},
                        {"E", 0x45, 0, 0, 600, 691},
                        {"x", 0x78, 0, 0, 500, 500},
                        {"o", 0x6F, 0, -10, 500, 510},
                        {"b", 0x62, 0, 0, 500, 750}});
    TFontMaster* master = Default(*font);
    // The cap height average takes "H" and "E", (700 + 691) / 2 = 695.5. The x height average
    // takes "x" and "o", (500 + 510) / 2 = 505; the 750 of "b" stays out, as it would raise the
    // result. The suggestions are 700 and 500, not these averages.
    EXPECT_EQ(font->CalcCapHeightAverage(master), 696);
    EXPECT_EQ(font->CalcxHeightAverage(master), 505);
    EXPECT_EQ(font->SuggestedAdditionalMetricsCapHeight(master), 700);
    EXPECT_EQ(font->SuggestedAdditionalMetricsxHeight(master), 500);
    // Stores the suggested heights in the master, not the averages: 700 and not 696, 500 and not
    // 505.
    font->PerformMetricsCapx();
    EXPECT_EQ(master->Metrics()->f_cpht, 700);
    EXPECT_EQ(master->Metrics()->f_xhgt, 500);
    font->EndUpdate(false);

    // No letters at all, and an "H" without outline.
    auto empty = FontOf({{"H", 0x48}});
    // With nothing to measure, the values are shares of the em of 1000 units. Both averages fall
    // back on 0.7 of it, the one for the x height too, while the suggested x height is 0.5 of it.
    master = Default(*empty);
    EXPECT_EQ(empty->CalcCapHeightAverage(master), 700);
    EXPECT_EQ(empty->CalcxHeightAverage(master), 700);
    EXPECT_EQ(empty->SuggestedAdditionalMetricsCapHeight(master), 700);
    EXPECT_EQ(empty->SuggestedAdditionalMetricsxHeight(master), 500);
    empty->EndUpdate(false);
}

TEST(LineMetrics, AscenderAndDescenderSpanAtLeastOneEmTheGapAtMostAFifth) {
    struct TCase {
        const char* what;
        std::vector<TGlyphSpec> glyphs;
        // f_hasc, f_hdsc, f_hlgp, f_hcla, f_hcld
        std::vector<int32_t> expected;
    };
    // In the first case "a" spans 700 + 200 = 900, less than an em, so both parts grow by 1000 /
    // 900 to 778 and -222. The unmapped "big" sets the Windows pair, 900 and -300, and the gap is
    // what that pair has beyond the em: 1200 - 1000 = 200. In the second case the same sum gives
    // 1800 - 1000 = 800, which is cut to 200.
    const std::vector<TCase> cases = {
        {"700 / -200 scaled to an em",
         {{"a", 0x61, 0, -200, 500, 700}, {"big", -1, 0, -300, 500, 900}},
         {778, -222, 200, 900, -300}},
        {"a line gap above a fifth of the em",
         {{"a", 0x61, 0, -200, 500, 800}, {"big", -1, 0, -500, 500, 1300}},
         {800, -200, 200, 1300, -500}},
        {"only marks: the Windows box decides, no gap",
         {{"acutecomb", 0x0301, 0, 1200, 100, 1250}, {"big", -1, 0, -50, 500, 1300}},
         {1300, -50, 0, 1300, -50}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto font = FontOf(c.glyphs);
        // In the case with only a mark, the 1200 to 1250 of the accent is not used for the line.
        // Ascender and descender are then equal to the Windows pair, 1300 and -50, which leaves 0
        // for the gap.
        font->PerformMetricsHorizontal();
        const TVariationMetrics& m = *Default(*font)->Metrics();
        EXPECT_EQ((std::vector<int32_t>{m.f_hasc, m.f_hdsc, m.f_hlgp, m.f_hcla, m.f_hcld}), c.expected);
        const TMetricsExtended& e = *Default(*font)->MetricsEx();
        // The extended record takes the Windows pair and not the scaled one, and has no gap: the
        // first case gives 900, -300 and 0 beside 778, -222 and 200.
        EXPECT_EQ((std::vector<int32_t>{e.fAscender, e.fDescender, e.fLineGap}),
                  (std::vector<int32_t>{c.expected[3], c.expected[4], 0}));
        font->EndUpdate(false);
    }
}

// Neither .notdef nor the space has an outline, so there is no height to derive a line from. The
// values set by hand before the call survive it instead of being overwritten with zeros.
TEST(LineMetrics, AFontWithoutHeightKeepsItsMetrics) {
    auto font = FontOf({{"space", 0x20}});
    TVariationMetrics& m = *Default(*font)->Metrics();
    m.f_hasc = 800;
    m.f_hdsc = -200;
    m.f_hcla = 900;
    font->PerformMetricsHorizontal();
    EXPECT_EQ(m.f_hasc, 800);
    EXPECT_EQ(m.f_hdsc, -200);
    EXPECT_EQ(m.f_hcla, 900);
    font->EndUpdate(false);
}

// The sub- and superscript, strikeout and underline fields of the default master.
std::vector<int32_t> AdditionalMetrics(TFontContainer& aFont) {
    // Each expected row below uses this order: two sizes and two offsets for the subscript, the
    // same four for the superscript, then size and position of the strikeout and of the underline.
    // A field added here shifts all the rows.
    const TVariationMetrics& m = *Default(aFont)->Metrics();
    return {m.f_sbxs, m.f_sbys, m.f_sbxo, m.f_sbyo, m.f_spxs, m.f_spys,
            m.f_spxo, m.f_spyo, m.f_strs, m.f_stro, m.f_unds, m.f_undo};
}

TEST(AdditionalMetrics, DigitsDashAndLowLineGiveTheirValues) {
    // The plain zero is 400 wide and 700 high, the small ones 240 and 420. The bottom of the
    // raised zero, 300, becomes the superscript offset; the bottom of the lowered one, -150,
    // becomes 150, because the subscript offset counts downwards.
    const std::vector<TGlyphSpec> digits = {{"zero", 0x30, 50, 0, 450, 700},
                                            {"zerosuperior", 0x2070, 50, 300, 290, 720},
                                            {"zeroinferior", 0x2080, 50, -150, 290, 270}};
    struct TCase {
        const char* what;
        std::vector<TGlyphSpec> glyphs;
        double italicAngle;
        std::vector<int32_t> expected;
    };
    // Copies the digits before adding to them, so the glyphs of one case do not turn up in the
    // next.
    auto with = [&](std::vector<TGlyphSpec> aMore) {
        std::vector<TGlyphSpec> glyphs = digits;
        glyphs.insert(glyphs.end(), aMore.begin(), aMore.end());
        return glyphs;
    };
    // The italic angle changes just the two x offsets, from 0 to -16 and -31. A low line from -120
    // to -70 gives the underline size 50 and its top edge -70; a dash from 250 to 310 gives the
    // strikeout 60 and 310. A low line that lies above the baseline is passed over, which leaves
    // 25 and -50.
    const std::vector<TCase> cases = {
        // Scales 240/400 and 420/700; the strikeout sits at half the x height (501 / 2 to even: 250).
        {"upright digits", digits, 0, {600, 600, 0, 150, 600, 600, 0, 300, 50, 250, 25, -50}},
        {"italic digits", digits, 10, {600, 600, -16, 150, 600, 600, -31, 300, 50, 250, 25, -50}},
        {"a low line and an em dash",
         with({{"underscore", 0x5F, 0, -120, 500, -70}, {"emdash", 0x2014, 0, 250, 1000, 310}}),
         0,
         {600, 600, 0, 150, 600, 600, 0, 300, 60, 310, 50, -70}},
        {"a low line above the baseline",
         with({{"underscore", 0x5F, 0, 0, 500, 50}}),
         0,
         {600, 600, 0, 150, 600, 600, 0, 300, 50, 250, 25, -50}},
        {"no superscript forms: the defaults",
         {{"zero", 0x30, 50, 0, 450, 700}},
         0,
         {700, 650, 0, 150, 700, 650, 0, 450, 50, 250, 25, -50}},
        // U+2080 shows glyph 0, so the ones decide.
        {"a subscript zero of glyph 0",
         {{"zero", 0x30, 0, 0, 400, 700},
          {"zerosuperior", 0x2070, 0, 0, 400, 700},
          {"one", 0x31, 50, 0, 450, 700},
          {"onesuperior", 0xB9, 50, 300, 290, 720},
          {"oneinferior", 0x2081, 50, -150, 290, 270}},
         0,
         {600, 600, 0, 150, 600, 600, 0, 300, 50, 250, 25, -50}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto font = FontOf(c.glyphs, c.italicAngle);
        // FontOf cannot map a character to glyph 0, so it is done here. The raised zero of this
        // case is as large as the plain one and would give a scale of 1000; the expected 600 shows
        // that the pair of zeros is dropped as a whole and the ones are used.
        if (std::string(c.what) == "a subscript zero of glyph 0") {
            font->AddCharacter(0x2080, 0);
        }
        // Has to be set before the calculation, which takes the x height from the master; these
        // fonts have no "x" to measure.
        Default(*font)->Metrics()->f_xhgt = 501;
        font->AutoCalcAdditionalMetrics();
        EXPECT_EQ(AdditionalMetrics(*font), c.expected);
        font->EndUpdate(false);
    }
}

TEST(AdditionalMetrics, EveryPrimaryMasterIsWrittenIntermediateOnesKeepTheirs) {
    auto font = FontOf({});
    font->fIsSymbol = true;
    TFontMaster* intermediate = font->FontMasters()->AddMaster();
    // Done before the third master is added, so that the third one stays primary. The assertion
    // below checks this, since the test would otherwise say nothing about a second primary master.
    font->FontMasters()->ForceIntermediate(intermediate);
    TFontMaster* last = font->FontMasters()->AddMaster();
    ASSERT_TRUE(last->IsPrimary());
    // A marker that differs from the 601 written to the other masters, so overwriting it would
    // show.
    intermediate->Metrics()->f_sbxs = 1;
    font->AutoCalcAdditionalMetrics();
    // A symbol font takes the symbol defaults.
    const std::vector<int32_t> symbol = {601, 601, 0, 386, 601, 601, 0, 386, 50, 0, 25, -50};
    EXPECT_EQ(AdditionalMetrics(*font), symbol);
    EXPECT_EQ(last->Metrics()->f_sbxs, 601);
    EXPECT_EQ(last->Metrics()->f_spyo, 386);
    EXPECT_EQ(intermediate->Metrics()->f_sbxs, 1);
    font->EndUpdate(false);
}

TEST(SuffixMetrics, ReferenceGlyphsWithTheSameSuffixes) {
    // With .notdef at 0, a.sc is glyph 1, a.alt 3, a.ss01 4 and the plain "a" 7; these are the
    // indexes passed to layer below.
    auto font = FontOf({{"a.sc", -1, 0, 0, 400, 500},
                        {"h.sc", -1, 0, 0, 400, 520},
                        {"a.alt", -1, 0, 0, 400, 480},
                        {"a.ss01", -1, 0, 0, 400, 480},
                        {"H.ss01", -1, 0, -5, 600, 690},
                        {"x.ss01", -1, 0, -10, 500, 470},
                        {"a", 0x61, 0, 0, 400, 480}});
    TFontMaster* master = Default(*font);
    // These heights differ from the tops of the suffixed reference glyphs, 520, 690 and 470, so
    // each result tells whether it came from a glyph or from the master.
    master->Metrics()->f_xhgt = 500;
    master->Metrics()->f_cpht = 700;
    auto layer = [&](int32_t aIndex) { return font->Items(aIndex)->Layers()->DefaultMaster(); };
    using O = TMetricsOrigin;

    // A small capital: cap height and base from h.sc, no x height, no defaults.
    TGlyphMetrics m = font->GetMetricsByGlyphNameEx(layer(1));
    // One reference glyph is enough to keep the defaults out: the x height stays 0 and is not
    // filled with the master's 500.
    EXPECT_EQ(m.Suffix, u"sc");
    EXPECT_EQ(m.CapHeight(), 520);
    EXPECT_EQ(m.Base(), 0);
    EXPECT_EQ(m.xHeight(), 0);
    EXPECT_EQ(m.fMetricsOrigin, (TMetricsOrigins{O::moSuffixCap, O::moSuffixBase}));

    // Neither H.alt nor x.alt: the location's heights.
    m = font->GetMetricsByGlyphNameEx(layer(3));
    // The Ex form fills in the master's 700 and 500 and marks them as defaults in the origin set.
    // The plain form does not fill in, so its origin set is empty.
    EXPECT_EQ(m.CapHeight(), 700);
    EXPECT_EQ(m.xHeight(), 500);
    EXPECT_EQ(m.Base(), 0);
    EXPECT_EQ(m.fMetricsOrigin, (TMetricsOrigins{O::moDefaultCap, O::moDefaultX}));
    EXPECT_EQ(font->GetMetricsByGlyphName(layer(3)).fMetricsOrigin, TMetricsOrigins{});

    // Both found: the base comes from the x glyph.
    m = font->GetMetricsByGlyphNameEx(layer(4));
    // The tops give the heights, 690 for H.ss01 and 470 for x.ss01. Their bottoms differ, -5 and
    // -10, which is how the choice of the base can be seen.
    EXPECT_EQ(m.CapHeight(), 690);
    EXPECT_EQ(m.xHeight(), 470);
    EXPECT_EQ(m.Base(), -10);

    // Without suffixes nothing is looked up.
    m = font->GetMetricsByGlyphName(layer(7));
    EXPECT_EQ(m.Suffix, u"");
    EXPECT_EQ(m.fMetricsOrigin, TMetricsOrigins{});
    font->EndUpdate(false);
}

} // namespace
} // namespace QM_UNITY_ID
