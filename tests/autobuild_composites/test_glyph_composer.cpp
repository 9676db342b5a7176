/*
 * Builds small fonts in memory and checks which component glyphs the composer picks for a target
 * glyph. Most cases pass through one helper, which looks for a recipe first, falls back to
 * splitting the glyph's name as a ligature, and returns the component names as one comparable
 * list. The case about stacked marks works on a composition object directly instead. Glyphs stay
 * in a font once added, so within a test the order of additions and checks decides which forms a
 * later call can choose.
 */
#include "autobuild/composites/glyph_composer.h"

#include "autobuild/composites/common_composites.h"
#include "composer_test_font.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using composer_test::TComposerTestFont;

// The composer's answer for the glyph: its component glyph names, "invalid:" in front when not valid.
std::vector<std::string> Compose(TComposerTestFont& aFont, const std::u16string& aName,
                                 int32_t aNarrowWidth = -1) {
    // A width of -1 turns narrow marks off; otherwise it is the limit that the base's advance
    // width must stay below.
    TGlyphComposer composer(&aFont.Font, aNarrowWidth);
    const int32_t index = aFont.G(aName)->GlyphIndex();
    composer.ComposeByGlyph(index);
    // The look-up by glyph has to come first, since it sets the recipe that ComposeByComposite
    // then works from. A null recipe sends names such as "gravecomb_acutecomb" to the ligature
    // path.
    if (composer.CommonComposite() != nullptr) {
        composer.ComposeByComposite();
    } else {
        composer.ComposeByLigatureName(index);
    }
    std::vector<std::string> names;
    // The marker is put in front and the components still follow, so a test can also check what a
    // failed composition managed to find.
    if (!composer.IsValid()) {
        names.push_back("invalid:");
    }
    for (const TGlyphComponent* component : composer.Composition()) {
        // A component may have no glyph; it shows as "?" and keeps its place in the list.
        names.push_back(component->Glyph != nullptr ? Utf16ToUtf8(component->Glyph->Name()) : "?");
    }
    return names;
}

using Names = std::vector<std::string>;

TEST(GlyphComposerTest, PrefersPrecomposedRunsAndCapitalMarks) {
    // U+01D7 breaks down to U, dieresis and acute, but the font has no dieresis mark. The first
    // two parts can therefore only be met by the precomposed Udieresis, and the capital base then
    // asks for the .case acute.
    TComposerTestFont f;
    f.Add(u"U", 0x55, 600, 50, 0, 550, 700);
    f.Add(u"Udieresis", 0xDC, 600, 50, 0, 550, 850);
    f.Add(u"acutecomb", 0x301, 0, -150, 520, -50, 650);
    f.Add(u"acutecomb.case", -1, 0, -150, 720, -50, 820);
    f.Add(u"Udieresisacute", 0x1D7, 600);
    f.Add(u"uacute", 0xFA, 500);
    f.Add(u"u", 0x75, 500, 50, 0, 450, 500);
    EXPECT_EQ(Compose(f, u"Udieresisacute"), (Names{"Udieresis", "acutecomb.case"}));
    // A lower-case base whose top is near the x-height keeps the plain mark.
    EXPECT_EQ(Compose(f, u"uacute"), (Names{"u", "acutecomb"}));
}

TEST(GlyphComposerTest, SmallCapitalsTakeTheirOwnFormsOrFail) {
    // The rows switch optional glyphs on and off. The mark prefers .sc, then .case, then the plain
    // form. In the last row the plain "a" is present but does not stand in for a.sc: the base is
    // missing and the result is invalid.
    const struct {
        bool SmallA;
        bool SmallAcute;
        bool CaseAcute;
        Names Expected;
    } cases[] = {
        {true, false, false, {"a.sc", "acutecomb"}},
        {true, true, false, {"a.sc", "acutecomb.sc"}},
        {true, false, true, {"a.sc", "acutecomb.case"}},
        {false, false, false, {"invalid:", "acutecomb"}},
    };
    for (const auto& c : cases) {
        // Each row needs a new font, or the forms added for one row would be found by the next.
        TComposerTestFont f;
        f.Add(u"a", 0x61, 500, 50, 0, 450, 500);
        f.Add(u"acutecomb", 0x301, 0, -150, 520, -50, 650);
        if (c.SmallA) {
            f.Add(u"a.sc", -1, 550, 50, 0, 500, 550);
        }
        if (c.SmallAcute) {
            f.Add(u"acutecomb.sc", -1, 0, -150, 600, -50, 700);
        }
        if (c.CaseAcute) {
            f.Add(u"acutecomb.case", -1, 0, -150, 720, -50, 820);
        }
        f.Add(u"aacute.sc", -1, 550);
        EXPECT_EQ(Compose(f, u"aacute.sc"), c.Expected) << c.SmallA << c.SmallAcute << c.CaseAcute;
    }
}

TEST(GlyphComposerTest, CapitalToSmallCapitalTakesTheCapForm) {
    TComposerTestFont f;
    f.Add(u"a", 0x61, 500, 50, 0, 450, 500);
    f.Add(u"a.c2sc", -1, 550, 50, 0, 500, 550);
    f.Add(u"acutecomb", 0x301, 0, -150, 520, -50, 650);
    f.Add(u"acutecomb.cap", -1, 0, -150, 600, -50, 700);
    f.Add(u"Aacute.c2sc", -1, 550);
    // The capital in "Aacute.c2sc" leads to the small-letter base a.c2sc; the mark uses .cap, as
    // there is no .c2sc mark in the font.
    EXPECT_EQ(Compose(f, u"Aacute.c2sc"), (Names{"a.c2sc", "acutecomb.cap"}));
}

TEST(GlyphComposerTest, NamedRecipesUseDotlessBasesAndNarrowMarks) {
    TComposerTestFont f;
    f.Add(u"idotless", 0x131, 250, 80, 0, 170, 500);
    f.Add(u"i.sc", -1, 300, 80, 0, 220, 550);
    f.Add(u"dotaccentcomb", 0x307, 0, -170, 560, -80, 650);
    f.Add(u"idotaccent.sc", -1, 300);
    // The recipe's base is the dotless i, yet with the .sc suffix the result is i.sc.
    EXPECT_EQ(Compose(f, u"idotaccent.sc"), (Names{"i.sc", "dotaccentcomb"}));

    f.Add(u"ogonekcomb", 0x328, 0, -200, -200, -50, 0);
    f.Add(u"ogonekcomb.narrow", -1, 0, -150, -200, -80, 0);
    f.Add(u"ogonekcomb.dotless", -1, 0, -150, -200, -80, 0);
    f.Add(u"iogonek.dotless", -1, 250);
    // A base narrower than the widest narrow mark takes the narrow mark, never a .dotless member.
    EXPECT_EQ(Compose(f, u"iogonek.dotless", 300), (Names{"idotless", "ogonekcomb.narrow"}));
    // Without narrow marks (-1) or with a base at or above the width, the plain mark.
    EXPECT_EQ(Compose(f, u"iogonek.dotless", -1), (Names{"idotless", "ogonekcomb"}));
    // The comparison is strict: the base is 250 wide, and 250 is not below 250.
    EXPECT_EQ(Compose(f, u"iogonek.dotless", 250), (Names{"idotless", "ogonekcomb"}));
    // A base without advance width is never narrow.
    f.G(u"idotless")->DefaultMetrics()->InitAW(0);
    // Zero would pass a bare "below 300" test, so it needs its own exclusion. The width stays
    // changed in the font, which is why this check comes last.
    EXPECT_EQ(Compose(f, u"iogonek.dotless", 300), (Names{"idotless", "ogonekcomb"}));
}

TEST(GlyphComposerTest, StackedMarkGlyphsOfLetterCodePointsAreNotRuns) {
    for (const int32_t codePoint : {0x1DC6, 0x1DCA}) {
        // Both passes use the same glyph name and the same run, grave then acute, so the code
        // point alone decides: U+1DCA is accepted as the run's glyph and U+1DC6 is not.
        TComposerTestFont f;
        f.Add(u"graveacutecomb", codePoint, 0, -200, 520, -20, 700);
        TComposition run(&f.Font);
        for (int32_t mark : {0x0300, 0x0301}) {
            auto component = std::make_unique<TGlyphComponent>();
            component->CodePoints.Add(mark);
            component->MasterCodePoint = mark;
            // The run takes ownership here, so the code points must be set before the move.
            run.Add(std::move(component));
        }
        const TCompositeInfo info = run.FindComposite(0, false);
        EXPECT_EQ(info.Valid, codePoint == 0x1DCA) << std::hex << codePoint;
        if (info.Valid) {
            EXPECT_EQ(info.Glyph, f.G(u"graveacutecomb"));
            EXPECT_TRUE(info.IsMark);
        }
        EXPECT_FALSE(run.FindComposite(1, false).Valid); // a run of one
    }
}

TEST(GlyphComposerTest, LigatureNamesOfMarksComposeTheirParts) {
    TComposerTestFont f;
    f.Add(u"gravecomb", 0x300, 0, -200, 520, -50, 650);
    f.Add(u"acutecomb", 0x301, 0, -150, 520, -50, 650);
    f.Add(u"f", 0x66, 300, 20, 0, 300, 700);
    f.Add(u"i", 0x69, 250, 80, 0, 170, 700);
    f.Add(u"gravecomb_acutecomb", -1, 0);
    f.Add(u"f_i", -1, 550);
    f.Add(u"gravecomb_tildecomb", -1, 0);
    EXPECT_EQ(Compose(f, u"gravecomb_acutecomb"), (Names{"gravecomb", "acutecomb"}));
    // Both parts exist and are listed, but they are letters, not marks, so the composition is not
    // valid.
    EXPECT_EQ(Compose(f, u"f_i"), (Names{"invalid:", "f", "i"}));
    // The font has no tildecomb; the part that was found is still reported.
    EXPECT_EQ(Compose(f, u"gravecomb_tildecomb"), (Names{"invalid:", "gravecomb"}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
