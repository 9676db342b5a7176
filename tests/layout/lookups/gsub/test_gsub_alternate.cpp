// Alternate substitution subtables: AlternateSets read and written, class items broken per input glyph,
// and the chosen or random alternate in the preview.

#include "layout/gsub_test_font.h"
#include "layout/layout_test_bytes.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/glyph_run.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::gsub_test;
using qm::layout_test::Words;
using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::u16string>;

// Checks one alternate lookup in two ways: raw big-endian words are parsed, described as
// "input>alternates" text and written back, and items built by glyph name are shaped with a
// requested alternate index. The fixture gives each test its own font, lookup and first subtable.
// These constants are glyph ids for the raw tables and must agree with the order of glyphs in
// TGSUBTestFont, since results are compared by name.
constexpr uint32_t a = 1, b = 2, x = 8, y = 9, z = 10;

class GSUBAlternate : public ::testing::Test {
protected:
    void SetUp() override {
        fLookup = fFont.Set->AddLookup(&TGSUBAlternateLookup::Create);
        fSub = static_cast<TAbstractGSUBSimpleLookupSub*>(fLookup->AddSubTable());
    }
    TAbstractGSUBSimpleLookupSub* Read(const Bytes& aBytes) {
        return static_cast<TAbstractGSUBSimpleLookupSub*>(fFont.Read(fLookup, aBytes));
    }
    TGSUBSimpleItem* Add(const TPositions& aInput, const TPositions& aOutput) {
        return fFont.AddItem(fSub->Items(), aInput, aOutput);
    }

    TGSUBTestFont fFont;
    // Borrowed pointers, valid after SetUp; the fixture never deletes them.
    TAbstractFeatureSetLookup* fLookup = nullptr;
    TAbstractGSUBSimpleLookupSub* fSub = nullptr;
};

TEST_F(GSUBAlternate, AnAlternateSetReadsAsOneItemAndIsWrittenBackAsItWas) {
    // Coverage [a b]; a -> x y z, b -> nothing (no item).
    const Bytes data = Words({1, 10, 2, 18, 26, 1, 2, a, b, 3, x, y, z, 0});
    // The set for b at byte 26 has count 0, so b yields no item, and the rewritten coverage and
    // offset array shrink to a alone.
    TAbstractGSUBSimpleLookupSub* sub = Read(data);
    EXPECT_EQ(TGSUBTestFont::Describe(sub->Items()), (Names{u"a>x|y|z"}));
    EXPECT_EQ(TGSUBTestFont::Write(sub), Words({1, 8, 1, 14, 1, 1, a, 3, x, y, z}));
}

TEST_F(GSUBAlternate, ClassesOfTheInputsSizeGiveEachInputGlyphItsOwnAlternates) {
    Add({{u"a", u"b"}}, {{u"a.1", u"b.1"}, {u"a.2", u"b.2"}});
    // Each output position is one alternate, and a glyph's place in the input class picks from it:
    // index 1 selects [a.2 b.2], so b, at place 1, becomes b.2.
    EXPECT_EQ(fFont.Shape(fLookup, {u"a", u"b"}, 1), (Names{u"a.2", u"b.2"}));
    fSub->PrepareForFontSave();
    EXPECT_EQ(TGSUBTestFont::Describe(Read(TGSUBTestFont::Write(fSub))->Items()),
              (Names{u"a>a.1|a.2", u"b>b.1|b.2"}));
}

TEST_F(GSUBAlternate, OneOutputGlyphServesEveryInputAndAnIndexBeyondTheAlternatesSubstitutesNothing) {
    Add({{u"a", u"b"}}, {{u"x"}});
    EXPECT_EQ(fFont.Shape(fLookup, {u"a", u"b"}, 0), (Names{u"x", u"x"}));
    // Without this the item for [a b] would still stand first and answer for a.
    fSub->Items().Clear();
    Add({{u"a"}}, {{u"x"}, {u"y"}, {u"z"}});
    EXPECT_EQ(fFont.Shape(fLookup, {u"a"}, 5), (Names{u"a"}));
    EXPECT_EQ(fFont.Shape(fLookup, {u"a"}, 2), (Names{u"z"}));
}

TEST_F(GSUBAlternate, ARandomIndexCanGiveEveryAlternate) {
    // An item without alternates stands first, so the random choice is also made with an empty
    // item in the subtable.
    Add({{u"b"}}, {});
    Add({{u"a"}}, {{u"x"}, {u"y"}, {u"z"}});
    // The fixed seed makes the draws repeatable; 40 even draws would miss one of three alternates
    // with a chance of about 3 * (2/3)^40.
    ShapingRandomGenerator().seed(123);
    std::set<std::u16string> seen;
    for (int i = 0; i < 40; ++i) {
        seen.insert(fFont.Shape(fLookup, {u"a"}, -1)[0]);
    }
    EXPECT_EQ(seen, (std::set<std::u16string>{u"x", u"y", u"z"}));
}

TEST_F(GSUBAlternate, BadSubtablesRaiseAndSetsWithGlyphsTheFontLacksAreDropped) {
    struct Case {
        Bytes Data;
        const char16_t* Error;
    };
    // In turn: an unknown format, two sets against a coverage of one glyph, and a set offset of 90
    // in 14 bytes of data. A null Error accepts whatever message the exception carries.
    const Case cases[] = {
        {Words({2, 8, 0, 1, 0}), u"ReadSubTableAlternate: Only SubstFormat 1 is supported!"},
        {Words({1, 10, 2, 16, 16, 1, 1, a, 1, x}),
         u"Expecting coverage table to be the same size as number of Ligature Sets"},
        {Words({1, 8, 1, 90, 1, 1, a}), nullptr},
    };
    for (const Case& test : cases) {
        try {
            Read(test.Data);
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            if (test.Error != nullptr) {
                EXPECT_EQ(error.Message(), test.Error);
            }
        }
    }
    // Glyph 300 is not in the font, so the whole set of a goes, its valid x included, while the
    // set of b stays.
    EXPECT_EQ(TGSUBTestFont::Describe(Read(Words({1, 10, 2, 18, 24, 1, 2, a, b, 2, x, 300, 1, y}))->Items()),
              (Names{u"b>y"}));
}

} // namespace
} // namespace QM_UNITY_ID
