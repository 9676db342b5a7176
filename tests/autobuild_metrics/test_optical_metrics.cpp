// The optical metrics engine: settings, caches, similarity and classes, and the side bearings of
// character sets from pair values (seeded into the pair cache where a test needs exact values).
#include "autobuild/metrics/optical_metrics.h"

#include "autobuild_metrics/metrics_test_font.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "platform/snippets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using metrics_test::Rectangle;
using metrics_test::TMetricsTestFont;

// Takes each UTF-16 unit as one character, so the text must stay within the basic plane; a
// surrogate pair would become two entries.
TCharList Chars(std::u16string_view aText) {
    TCharList list;
    for (const char16_t c : aText) {
        list.Add(c);
    }
    return list;
}

// A font with a rectangle glyph for every character of aText.
void AddRectangles(TMetricsTestFont& aFont, std::u16string_view aText) {
    for (const char16_t c : aText) {
        // Ink from 0 to 100 in an advance of 200 leaves a left bearing of 0 and a right one of
        // 100. Glyph indexes follow the order of the text.
        aFont.Add(std::u16string(1, c), c, {Rectangle(0, 0, 100, 500)}, 200);
    }
}

// Puts a ready pair into the engine's cache, so that later calculations take this value instead of
// measuring the rasters. Both characters must be mapped in the font. Seeding has to follow any
// change of the measuring settings, since such a change empties the cache.
void Seed(TOpticalMetrics& aEngine, int32_t aLeft, int32_t aRight, int32_t aValue, bool aFound = true) {
    TFontContainer& font = *aEngine.FontContainer();
    auto pair = std::make_unique<TKernPair>();
    pair->Found = aFound;
    pair->CodePointLeft = aLeft;
    pair->CodePointRight = aRight;
    pair->GlyphIndexLeft = font.GlyphIndexByCodepoint(aLeft);
    pair->GlyphIndexRight = font.GlyphIndexByCodepoint(aRight);
    pair->Value = aValue;
    // The list takes over ownership of the pair.
    aEngine.KerningPairs().Add(std::move(pair));
}

TEST(OpticalMetrics, UnitsPerEmZeroRaises) {
    // The scale is 200 pixels divided by the units per em, so zero has no usable scale and the
    // constructor refuses it.
    TMetricsTestFont font(0);
    EXPECT_THROW(TOpticalMetrics(font.Font.get(), nullptr), FontException);
}

TEST(OpticalMetrics, SettingsAreClampedAndTheRasterHeightStays) {
    TMetricsTestFont font(2048);
    TOpticalMetrics engine(font.Font.get(), nullptr);
    EXPECT_EQ(engine.RasterHeight(), 400);
    EXPECT_DOUBLE_EQ(engine.ScaleFactor(), 200.0 / 2048);
    // The call is accepted but has no effect: height and scale stay as they were.
    engine.SetRasterHeight(100);
    EXPECT_EQ(engine.RasterHeight(), 400);
    EXPECT_DOUBLE_EQ(engine.ScaleFactor(), 200.0 / 2048);
    EXPECT_DOUBLE_EQ(engine.UpemPerc(), 0.27);
    EXPECT_DOUBLE_EQ(engine.MarginPerc(), 0.08);
    EXPECT_DOUBLE_EQ(engine.FaultFactor1(), 0);
    EXPECT_DOUBLE_EQ(engine.FaultFactor2(), 0.3);
    const struct {
        double Written;
        double Upem;
        double Margin;
    } cases[] = {{0.01, 0.05, 0.03}, {0.9, 0.5, 0.9}, {0.3, 0.3, 0.3}, {-1, 0.05, 0.03}};
    // The same number goes to both settings, which have different limits: 0.05 to 0.5 for the
    // first and 0.03 to 0.9 for the second. So 0.9 is cut to 0.5 in one and kept in the other.
    for (const auto& c : cases) {
        engine.SetUpemPerc(c.Written);
        engine.SetMarginPerc(c.Written);
        EXPECT_DOUBLE_EQ(engine.UpemPerc(), c.Upem) << c.Written;
        EXPECT_DOUBLE_EQ(engine.MarginPerc(), c.Margin) << c.Written;
    }
}

TEST(OpticalMetrics, PairsAreMeasuredOnceUntilAMeasuringSettingChanges) {
    TMetricsTestFont font;
    AddRectangles(font, u"ab");
    TOpticalMetrics engine(font.Font.get(), nullptr);
    // Acts as the target gap in raster pixels: 7 leads to 55 units for these rectangles, as in the
    // raster tests, and 0 to a kern of 0.
    engine.SetFaultFactor1(7);
    TKernPair* pair = engine.KernValueOfChars('a', 'b');
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(pair->Found);
    EXPECT_EQ(pair->Value, 55);
    EXPECT_EQ(pair->CodePointLeft, 'a');
    EXPECT_EQ(pair->GlyphIndexRight, 1);
    // The same pointer comes back, which shows that the pair was taken from the cache and not
    // measured again.
    EXPECT_EQ(engine.KernValueOfChars('a', 'b'), pair);
    EXPECT_EQ(engine.KerningPairs().Count(), 1);
    EXPECT_EQ(engine.RasterizedCount(), 2);

    // Writing the value a setting already has, here 7 and the default 0.27, must not throw away
    // measured pairs.
    engine.SetFaultFactor1(7);
    engine.SetUpemPerc(0.27);
    EXPECT_EQ(engine.KerningPairs().Count(), 1);
    // A real change, from 0.3 to 0.5, empties the cache. The pointer held in pair is not used from
    // here on.
    engine.SetFaultFactor2(0.5);
    EXPECT_EQ(engine.KerningPairs().Count(), 0);
    engine.SetFaultFactor1(0);
    EXPECT_EQ(engine.KernValueOfChars('a', 'b')->Value, 0);
    // The rasters outlive the pairs.
    EXPECT_EQ(engine.RasterizedCount(), 2);

    // A character the font lacks gives null and leaves nothing in the cache.
    EXPECT_EQ(engine.KernValueOfChars('a', 'z'), nullptr);
    // An invalid glyph index gives a pair marked as not found, and that pair is cached as well, so
    // the next request returns the same object.
    TKernPair* none = engine.KernValueOfGlyphIndexes(-1, 0, 'x', 'a');
    EXPECT_FALSE(none->Found);
    EXPECT_EQ(engine.KernValueOfGlyphIndexes(-1, 0, 'x', 'a'), none);
    EXPECT_EQ(engine.PairByGlyphIndexes(-1, 0), none);
    // The two are a with b, and the failed pair; the request for z added none.
    EXPECT_EQ(engine.KerningPairs().Count(), 2);

    // Clear goes further than a change of settings: the rasters are dropped along with the pairs.
    engine.Clear();
    EXPECT_EQ(engine.KerningPairs().Count(), 0);
    EXPECT_EQ(engine.RasterByGlyphIndex(0), nullptr);
}

TEST(OpticalMetrics, CompositeFollowingItsBaseIsMeasuredAsTheBase) {
    TMetricsTestFont font;
    AddRectangles(font, u"ab");
    TGlyphContainer* base = nullptr;
    ASSERT_TRUE(font.Font->GlyphByCodepoint('a', base));
    TGlyphContainer* composite = font.AddComposite(u"aacute", 0xE1, base, 30);
    TOutlineMetrics* metrics = composite->Layers()->DefaultMaster()->Metrics();
    // Ties the right side bearing to the base glyph. This is what lets the composite stand in for
    // its base as the left partner, where the right side faces the other glyph.
    metrics->SetExpressionRSB(u"base()");
    metrics->SetTargetRSB(TExpressionTarget::etLayer);
    TOpticalMetrics engine(font.Font.get(), nullptr);
    // By default the composite is measured as itself, even though its bearing follows the base.
    EXPECT_EQ(engine.KernValueOfChars(0xE1, 'b')->GlyphIndexLeft, composite->GlyphIndex());
    engine.fUseBaseGlyphMetrics = true;
    // The pair cached above does not get in the way, because the left partner now resolves to
    // another glyph index.
    TKernPair* pair = engine.KernValueOfChars(0xE1, 'b');
    EXPECT_EQ(pair->GlyphIndexLeft, base->GlyphIndex());
    // The pair still names the character asked for; just the glyph is exchanged.
    EXPECT_EQ(pair->CodePointLeft, 0xE1);
    // On the right of a pair the composite follows its base only for its left side bearing.
    EXPECT_EQ(engine.KernValueOfChars('b', 0xE1)->GlyphIndexRight, composite->GlyphIndex());
}

TEST(OpticalMetrics, SimilarGlyphsAndMatchingClasses) {
    TMetricsTestFont font;
    AddRectangles(font, u"HIo");
    // The same ink as the others in an advance of 260: the right bearing is 160 instead of 100,
    // and the left one is equal.
    TGlyphContainer* wide = font.Add(u"W", 'W', {Rectangle(0, 0, 100, 500)}, 260);
    TGlyphContainer* h = font.Font->Items(0);
    TGlyphContainer* i = font.Font->Items(1);
    TGlyphContainer* o = font.Font->Items(2);
    TOpticalMetrics engine(font.Font.get(), nullptr);
    engine.SetFaultFactor1(7);
    const TCharList chars = Chars(u"HI");
    // Left means that the glyphs are compared as left partners, by their kerning against the given
    // characters. The last argument asks for equal side bearings too, on the side that faces the
    // partner.
    EXPECT_TRUE(engine.IsSimilarGlyphLeft(h, i, chars, true));
    EXPECT_TRUE(engine.IsSimilarGlyphRight(h, i, chars, true));
    // Another general category, another right side bearing, no pairs at all.
    EXPECT_FALSE(engine.IsSimilarGlyphLeft(h, o, chars, false));
    EXPECT_FALSE(engine.IsSimilarGlyphLeft(h, wide, chars, true));
    // Without the bearing check the wider advance does not count, since the ink and so the kerning
    // are the same.
    EXPECT_TRUE(engine.IsSimilarGlyphLeft(h, wide, chars, false));
    // As a right partner the glyph shows its left side, where the bearings agree, so the check
    // passes.
    EXPECT_TRUE(engine.IsSimilarGlyphRight(h, wide, chars, true));
    // Neither x nor y is in the font. With nothing to compare, the answer is not similar, rather
    // than similar by default.
    EXPECT_FALSE(engine.IsSimilarGlyphLeft(h, i, Chars(u"xy"), false));

    TGlyphClassList classes(font.Font->FeatureSet(), true);
    // An empty class stands first in the list: it has no glyph to compare with and must be passed
    // over, not matched.
    classes.Add(std::make_unique<TGlyphClass>(font.Font->FeatureSet(), TGlyphClassSource::gcsUser));
    EXPECT_EQ(engine.FindMatchingGlyphClassLeft(classes, i, chars, false), nullptr);
    auto withH = std::make_unique<TGlyphClass>(font.Font->FeatureSet(), TGlyphClassSource::gcsUser);
    withH->AddUniqueByGlyph(h);
    // The raw pointer is taken before the move, because withH is empty afterwards; the list keeps
    // the object alive.
    TGlyphClass* hClass = withH.get();
    classes.Add(std::move(withH));
    EXPECT_EQ(engine.FindMatchingGlyphClassLeft(classes, i, chars, false), hClass);
    EXPECT_EQ(engine.FindMatchingGlyphClassRight(classes, i, chars, false), hClass);
    EXPECT_EQ(engine.FindMatchingGlyphClassRight(classes, o, chars, false), nullptr);
}

TEST(OpticalSideBearings, OutliersStrictlyBeyondTwoDeviationsAreLeftOut) {
    struct TCase {
        std::vector<int32_t> Values;
        int32_t Average;
        int32_t Integer;   // CalcLSB and CalcRSB
        int32_t Frequency; // CalcFreqLSB and CalcFreqRSB
    };
    // The average is subtracted from the mean of the values: 80 - 30 = 50. The deviation divides
    // by the number of values, as in sqrt(12296 / 4) = 55.4. A mean of -7.5 shows the two ways to
    // whole numbers: truncated to -7, rounded to the even -8.
    const TCase cases[] = {
        {{80}, 30, 50, 50},
        // sd 55.4: 200 is 96 from the mean 104, inside 110.9.
        {{70, 72, 74, 200}, 0, 104, 104},
        // sd 79.6: 300 is dropped; 435 / 6 = 72.5 truncates to 72 and rounds to the even 72.
        {{70, 71, 72, 73, 74, 75, 300}, 0, 72, 72},
        // Equal values pass no strict filter: the plain mean stands.
        {{60, 60, 60}, 10, 50, 50},
        {{-7, -8}, 0, -7, -8},
        {{}, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        TMetricsTestFont font;
        AddRectangles(font, u"Rabcdefgh");
        TOpticalMetrics engine(font.Font.get(), nullptr);
        std::u16string lefts;
        for (size_t k = 0; k < c.Values.size(); ++k) {
            lefts += static_cast<char16_t>(u'a' + k);
            // Each value is seeded in both directions: with R on the right it serves the left
            // bearing of R, with R on the left the right bearing.
            Seed(engine, lefts.back(), 'R', c.Values[k]);
            Seed(engine, 'R', lefts.back(), c.Values[k]);
        }
        // A pair not found counts nowhere.
        Seed(engine, 'h', 'R', 9999, false);
        Seed(engine, 'R', 'h', 9999, false);
        lefts += u'h';
        // Here -1 marks that no entry is expected; no case has it as a real result.
        const int32_t expectedInteger = c.Values.empty() ? -1 : c.Integer;
        const int32_t expectedFrequency = c.Values.empty() ? -1 : c.Frequency;
        // Two lists, because both kinds of calculation write the same fields of the entry for R.
        TCharMetricsObjectList integer;
        TCharMetricsObjectList frequency;
        // The characters measured are in the second list here, and in the first one for CalcRSB.
        // The last two numbers are the range for progress reports.
        engine.CalcLSB(integer, Chars(lefts), Chars(u"R"), c.Average, 0, 100);
        engine.CalcRSB(integer, Chars(u"R"), Chars(lefts), c.Average, 0, 100);
        engine.CalcFreqLSB(frequency, Chars(lefts), Chars(u"R"), c.Average, 0, 100);
        engine.CalcFreqRSB(frequency, Chars(u"R"), Chars(lefts), c.Average, 0, 100);
        const TCharMetrics* i = integer.CharMetricsByCodePoint('R');
        const TCharMetrics* f = frequency.CharMetricsByCodePoint('R');
        if (expectedInteger == -1) {
            // Without a single pair found the character gets no entry at all, so a missing result
            // cannot be taken for a bearing of 0.
            EXPECT_EQ(i, nullptr);
            EXPECT_EQ(f, nullptr);
            continue;
        }
        ASSERT_NE(i, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(i->lsb, expectedInteger) << c.Values.size();
        EXPECT_EQ(i->rsb, expectedInteger) << c.Values.size();
        EXPECT_EQ(f->lsb, expectedFrequency) << c.Values.size();
        EXPECT_EQ(f->rsb, expectedFrequency) << c.Values.size();
    }
}

TEST(OpticalSideBearings, AveragesAndLists) {
    TMetricsTestFont font;
    AddRectangles(font, u"ab");
    // A glyph without ink still counts in the average width, which is built from advances.
    font.Add(u"c", 'c', {}, 333);
    TOpticalMetrics engine(font.Font.get(), nullptr);
    Seed(engine, 'a', 'a', 60);
    Seed(engine, 'a', 'b', 61);
    // Seeded as not found so that the engine does not measure these pairs itself.
    Seed(engine, 'b', 'a', 0, false);
    Seed(engine, 'b', 'b', 0, false);
    TCharMetricsObjectList list;
    EXPECT_EQ(engine.CalcAvgRSBByKernMetrics(list, Chars(u"ab"), Chars(u"ab"), 0, 100), 30);
    // Characters missing from the font leave no pairs to average, and the result is 0.
    EXPECT_EQ(engine.CalcAvgRSBByKernMetrics(list, Chars(u"xy"), Chars(u"ab"), 0, 100), 0);
    // The missing z counts neither in the sum nor in the divisor: 733 / 3 gives 244.
    EXPECT_EQ(engine.CalcAvgWidth(Chars(u"abcz")), (200 + 200 + 333) / 3);
    EXPECT_EQ(engine.CalcAvgLSB(list, Chars(u"ab")), 0);

    list.SetRSB('q', 7);
    // Setting one side creates the entry, with the other side at 0.
    EXPECT_EQ(list.CharMetricsByCodePoint('q')->lsb, 0);
    list.SetLSB('q', -3);
    list.SetLSB('r', 4);
    list.SetRSB('r', 10);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->CodePoint, 'q');
    EXPECT_EQ(engine.CalcAvgLSB(list, Chars(u"qrz")), 0); // (-3 + 4) div 2
    EXPECT_EQ(engine.CalcAvgRSB(list, Chars(u"qrz")), 8); // 17 div 2

    TCharList range;
    // Both ends belong to the range, so 5, 6 and 7 are added. The reversed range on the next line
    // adds nothing.
    range.AddRange(5, 7);
    range.AddRange(9, 8);
    EXPECT_EQ(range.Count(), 3);
    // Replaces the content, whereas AddRange appends to it.
    range.NewRange(1, 1);
    ASSERT_EQ(range.Count(), 1);
    EXPECT_EQ(range.Items(0), 1);
}

TEST(OpticalSideBearings, TabularFiguresShareOneAdvance) {
    TMetricsTestFont font;
    // Ink widths 400, 420, 500 and 401; with sides of 50 the advances are 500, 520, 600 and 501.
    const int32_t widths[] = {400, 420, 500, 401};
    for (int32_t k = 0; k < 4; ++k) {
        font.Add(u"digit", '0' + k, {Rectangle(0, 0, widths[k], 700)}, widths[k] + 100);
    }
    TOpticalMetrics engine(font.Font.get(), nullptr);
    TCharMetricsObjectList list;
    for (int32_t k = 0; k < 4; ++k) {
        list.SetLSB('0' + k, 50);
        list.SetRSB('0' + k, 50);
    }
    list.SetLSB('x', 1);
    // The mean 530 is not above 540 (0.9 x 600): every digit becomes 540 wide, an odd remainder on the right.
    engine.CalculateTabularFigures(list);
    const int32_t lsb[] = {70, 60, 20, 69};
    const int32_t rsb[] = {70, 60, 20, 70};
    for (int32_t k = 0; k < 4; ++k) {
        const TCharMetrics* entry = list.CharMetricsByCodePoint('0' + k);
        EXPECT_EQ(entry->lsb, lsb[k]) << k;
        EXPECT_EQ(entry->rsb, rsb[k]) << k;
        EXPECT_EQ(widths[k] + entry->lsb + entry->rsb, 540) << k;
    }
    // An entry that is no figure keeps its bearing.
    EXPECT_EQ(list.CharMetricsByCodePoint('x')->lsb, 1);
}

TEST(OpticalSideBearings, StopKeepsTheFinishedCharacters) {
    TMetricsTestFont font;
    AddRectangles(font, u"RSTab");
    TOpticalMetrics engine(font.Font.get(), nullptr);
    for (const char16_t right : u"RST") {
        // The array of the literal includes its closing zero, which the loop visits too and which
        // must not be seeded.
        if (right != 0) {
            Seed(engine, 'a', right, 40);
            Seed(engine, 'b', right, 40);
        }
    }
    std::vector<std::pair<std::u16string, double>> reports;
    int32_t asked = 0;
    engine.SetOnProgress([&](TOpticalMetrics* aSender, const std::u16string& aAction, double aProgress) {
        EXPECT_EQ(aSender, &engine);
        reports.emplace_back(aAction, aProgress);
    });
    // The fourth pair, the second of S, is not measured.
    engine.SetOnCheckTerminated([&](TOpticalMetrics*, bool& aDoTerminate) { aDoTerminate = ++asked == 4; });
    TCharMetricsObjectList list;
    // An earlier value for T shows whether characters that are not reached keep what they had.
    list.SetLSB('T', 123);
    engine.CalcLSB(list, Chars(u"ab"), Chars(u"RST"), 10, 10, 20);
    ASSERT_NE(list.CharMetricsByCodePoint('R'), nullptr);
    // Both pairs of R are 40, less the average of 10.
    EXPECT_EQ(list.CharMetricsByCodePoint('R')->lsb, 30);
    // One pair of S was done, but no bearing is stored from a partial set.
    EXPECT_EQ(list.CharMetricsByCodePoint('S'), nullptr);
    EXPECT_EQ(list.CharMetricsByCodePoint('T')->lsb, 123);
    // The fourth pair is still reported, although the stop keeps it from being measured.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].first, u"Analyzing character: R");
    EXPECT_EQ(reports[3].first, u"Analyzing character: S");
    EXPECT_DOUBLE_EQ(reports[0].second, 10);
    // Two left and three right characters make six pairs, so each step moves a sixth of the range
    // from 10 to 20. The fourth report comes after three steps, at 15.
    EXPECT_DOUBLE_EQ(reports[1].second, 10 + 10.0 / 6);
    EXPECT_DOUBLE_EQ(reports[3].second, 15);

    // The counter is shared with the new callback and has to start again from 0.
    asked = 0;
    engine.SetOnCheckTerminated([&](TOpticalMetrics*, bool& aDoTerminate) { aDoTerminate = ++asked == 2; });
    // A stopped average returns 0 and not the mean of the pairs done so far.
    EXPECT_EQ(engine.CalcAvgRSBByKernMetrics(list, Chars(u"ab"), Chars(u"RST"), 0, 10), 0);
}

TEST(OpticalSideBearings, ProgressTextFollowsTheTranslation) {
    TMetricsTestFont font;
    AddRectangles(font, u"ab");
    TOpticalMetrics engine(font.Font.get(), nullptr);
    std::vector<std::u16string> texts;
    engine.SetOnProgress(
        [&](TOpticalMetrics*, const std::u16string& aAction, double) { texts.push_back(aAction); });
    TCharMetricsObjectList list;
    TSnippetHooks hooks;
    hooks.Text = [](const TSnippetRec& aSnippet, std::u16string& aText) {
        // The progress text gets a fitting translation. Any other key gets %d, which does not fit
        // the string arguments used below.
        aText = aSnippet.Key == u"Metrics.AnalyzingProgress" ? u"Zeichen: %s" : u"%d";
        return true;
    };
    // The hooks are global, so they must be reset before the test ends or other tests would see
    // these texts.
    SetSnippetHooks(std::move(hooks));
    engine.CalcAvgRSBByKernMetrics(list, Chars(u"a"), Chars(u"b"), 0, 1);
    // A translation whose placeholders do not fit falls back to the English text.
    EXPECT_EQ(FormatSnippet({u"Other", u"English %s"}, {u"x"}), u"English x");
    // Here neither the translation nor the English text fits a string, so a fixed error text is
    // returned instead of an exception.
    EXPECT_EQ(FormatSnippet({u"Other", u"Broken %d"}, {u"x"}), u"FormatError");
    SetSnippetHooks({});
    // With the hooks removed the same call reports in English again, so the translation is looked
    // up at each report and not stored in the engine.
    engine.CalcAvgRSBByKernMetrics(list, Chars(u"b"), Chars(u"a"), 0, 1);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Zeichen: a", u"Analyzing character: b"}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
