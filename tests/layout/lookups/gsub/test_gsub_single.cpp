// Single substitution subtables: the two binary formats as read and written, class items of unequal
// size, the preview against the font, and the merging of glyph runs into class items.

#include "layout/gsub_test_font.h"
#include "layout/layout_test_bytes.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::gsub_test;
using qm::layout_test::Words;
using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::u16string>;

// Glyph ids of the test font.
constexpr uint32_t a = 1, b = 2, c = 3, d = 4, e = 5, x = 8, y = 9, z = 10, a1 = 11, b1 = 12, c1 = 13;

// GoogleTest builds a new fixture for every test, so each starts with its own font, one lookup and
// one empty subtable. Add fills that subtable directly, while Read parses bytes and hands back the
// subtable they describe.
class GSUBSingle : public ::testing::Test {
protected:
    void SetUp() override {
        fLookup = fFont.Set->AddLookup(&TGSUBSingleLookup::Create);
        fSub = static_cast<TGSUBSingleLookupSub*>(fLookup->AddSubTable());
    }
    // The outer list holds positions and the inner one the glyphs of a class, so {{u"a", u"b"}} is
    // one position with two glyphs.
    TGSUBSimpleItem* Add(const TPositions& aInput, const TPositions& aOutput) {
        return fFont.AddItem(fSub->Items(), aInput, aOutput);
    }
    // The cast holds because fLookup is created in SetUp as a single substitution lookup.
    // Malformed bytes surface as an exception from here.
    TGSUBSingleLookupSub* Read(const Bytes& aBytes) {
        return static_cast<TGSUBSingleLookupSub*>(fFont.Read(fLookup, aBytes));
    }
    Names Describe(const TAbstractGSUBSimpleLookupSub* aSub) {
        return TGSUBTestFont::Describe(aSub->Items());
    }

    TGSUBTestFont fFont;
    TAbstractFeatureSetLookup* fLookup = nullptr;
    TGSUBSingleLookupSub* fSub = nullptr;
};

TEST_F(GSUBSingle, EqualDeltasWriteFormat1AndOthersFormat2) {
    struct Case {
        TPositions Input;
        TPositions Output;
        Bytes Written;
    };
    // The second word is the coverage offset in bytes: 6 after the three words of format 1, 10
    // after the five words of a format 2 with two substitutes. In the last case a -> y is +8 and b
    // -> x is +6, so no single delta fits. The run a to c gets a coverage range, while a and c
    // with a gap get a glyph list.
    const Case cases[] = {
        // No pair: format 1, delta 0 and an empty coverage.
        {{}, {}, Words({1, 6, 0, 2, 0})},
        {{{u"a"}}, {{u"x"}}, Words({1, 6, x - a, 1, 1, a})},
        // b -> a: the delta is taken modulo 65536.
        {{{u"b"}}, {{u"a"}}, Words({1, 6, 0xFFFF, 1, 1, b})},
        {{{u"a", u"b", u"c"}}, {{u"a.1", u"b.1", u"c.1"}}, Words({1, 6, a1 - a, 2, 1, a, c, 0})},
        {{{u"a", u"c"}}, {{u"x", u"z"}}, Words({1, 6, x - a, 1, 2, a, c})},
        {{{u"a", u"b"}}, {{u"y", u"x"}}, Words({2, 10, 2, y, x, 1, 2, a, b})},
    };
    for (const Case& test : cases) {
        // All cases share one subtable, so it is emptied first; the case without a pair then
        // writes it empty.
        fSub->Items().Clear();
        if (!test.Input.empty()) {
            Add(test.Input, test.Output);
        }
        EXPECT_EQ(TGSUBTestFont::Write(fSub), test.Written);
    }
}

TEST_F(GSUBSingle, ReadingFormat1MakesOneClassItemFromThreeGlyphsAndGlyphItemsBelow) {
    // The delta is 11 - 1 = 10, which takes 1, 2, 3 to 11, 12, 13.
    const auto* three = Read(Words({1, 6, a1 - a, 1, 3, a, b, c}));
    ASSERT_EQ(Describe(three), (Names{u"a b c>a.1 b.1 c.1"}));
    const TGSUBSimpleItem* item = three->Items().Items(0);
    EXPECT_EQ(item->Input().Items(0)->Name().substr(0, 10), u"SubstClass");
    EXPECT_EQ(item->Input().Items(0)->Source(), TGlyphClassSource::gcsFont);
    // The same glyphs again share the classes read before.
    const auto* again = Read(Words({1, 6, a1 - a, 1, 3, a, b, c}));
    // This compares pointers: both items must hold the very same class object, not merely an equal
    // one.
    EXPECT_EQ(again->Items().Items(0)->Input().Items(0), item->Input().Items(0));
    // 2 + 0xFFFF wraps to 1, so b becomes a and c becomes b. Two mappings are too few for a class
    // and stay separate items.
    const auto* two = Read(Words({1, 6, 0xFFFF, 1, 2, b, c}));
    EXPECT_EQ(Describe(two), (Names{u"b>a", u"c>b"}));
    EXPECT_TRUE(two->Items().Items(0)->Input().Items(0)->IsSingleClass());
}

TEST_F(GSUBSingle, MappingsOfGlyphIdsTheFontLacksAreDroppedOnBothSides) {
    // Glyph 26 + 2 and glyph 300 are beyond the 27 glyphs of the font.
    EXPECT_EQ(Describe(Read(Words({1, 6, 2, 1, 4, a, b, c, 26}))), (Names{u"a b c>c d e"}));
    // Here the input itself is missing from the font; in the line above, glyph 26 exists and only
    // its output 28 does not.
    EXPECT_EQ(Describe(Read(Words({1, 6, 2, 1, 2, a, 300}))), (Names{u"a>c"}));
    // Substitutes pair with coverage by position, so dropping a and its 300 must not shift y away
    // from b.
    EXPECT_EQ(Describe(Read(Words({2, 10, 2, 300, y, 1, 2, a, b}))), (Names{u"b>y"}));
}

TEST_F(GSUBSingle, FormatsAndOffsetsOutsideTheTableRaise) {
    struct Case {
        Bytes Data;
        const char16_t* Error;
    };
    // The offsets in the messages follow from the data: {1, 6} ends after four bytes, just where
    // the delta would start, and {2, 8, 5, 1} announces five substitutes from byte 6 but holds
    // one. The last case points its coverage at byte 60 of a six byte table; a null Error means
    // that any message will do.
    const Case cases[] = {
        {Words({3, 6, 0}), u"Unknown Single Substitution Table format"},
        {Words({1, 6}), u"Failed to read substitution subtable at 4: deltaGlyphID"},
        {Words({2, 8, 5, 1}), u"Failed to read substitution subtable at 6: substituteGlyphIDs"},
        {Words({1, 60, 0}), nullptr},
    };
    for (const Case& test : cases) {
        try {
            Read(test.Data);
            // Reached only when Read returns without raising.
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            if (test.Error != nullptr) {
                EXPECT_EQ(error.Message(), test.Error);
            }
        }
    }
    // Only the subtable from SetUp is left, so a failed read must not leave a half-read one in the
    // lookup.
    EXPECT_EQ(fLookup->SubTables().Count(), 1);
}

TEST_F(GSUBSingle, ClassesOfUnequalSizeMapEveryInputToTheFirstOutputInFontPreviewAndBreaking) {
    Add({{u"a", u"b", u"c", u"d", u"e"}}, {{u"x", u"y", u"z"}});
    // With every output x the deltas run 7, 6, 5, 4, 3, which forces format 2. Its coverage starts
    // at byte 16, after three header words and five substitutes.
    EXPECT_EQ(TGSUBTestFont::Write(fSub), Words({2, 16, 5, x, x, x, x, x, 2, 1, a, e, 0}));
    EXPECT_EQ(fFont.Shape(fLookup, {u"a", u"b", u"c", u"e"}), (Names{u"x", u"x", u"x", u"x"}));
    // Breaking has to yield the same mappings as the written table, or the text would change its
    // shape.
    fSub->BreakItem(0);
    EXPECT_EQ(Describe(fSub), (Names{u"a>x", u"b>x", u"c>x", u"d>x", u"e>x"}));
}

TEST_F(GSUBSingle, TheFirstItemForAGlyphWinsInThePreviewAsInTheFont) {
    Add({{u"a"}}, {{u"x"}});
    Add({{u"a"}}, {{u"y"}});
    Add({{u"b", u"c"}}, {{u"b.1", u"c.1"}});
    fSub->SortItems();
    EXPECT_EQ(fSub->Items().Items(1)->ItemIndex(), -1);
    EXPECT_EQ(fFont.Shape(fLookup, {u"a", u"c", u"d"}), (Names{u"x", u"c.1", u"d"}));
    // The glyph a appears once with x, and y is not written at all. The deltas 7, 10 and 10
    // differ, hence format 2.
    EXPECT_EQ(TGSUBTestFont::Write(fSub), Words({2, 12, 3, x, b1, c1, 2, 1, a, c, 0}));
}

// The items go in out of glyph order, yet a, b and c still merge on their common delta of 10. x
// and y share a delta of -7 and are neighbours too, but two are not enough.
TEST_F(GSUBSingle, AutoClassMergesRunsOfThreeConsecutiveMappings) {
    Add({{u"e"}}, {{u"d"}});
    Add({{u"c"}}, {{u"c.1"}});
    Add({{u"a"}}, {{u"a.1"}});
    Add({{u"b"}}, {{u"b.1"}});
    Add({{u"x"}}, {{u"a"}});
    Add({{u"y"}}, {{u"b"}});
    fSub->AutoClass();
    const Names described = Describe(fSub);
    EXPECT_EQ(described, (Names{u"a b c>a.1 b.1 c.1", u"e>d", u"x>a", u"y>b"}));
    EXPECT_EQ(fSub->Items().Items(0)->Input().Items(0)->Name().substr(0, 11), u"SingleClass");
    // Classes made by AutoClass are marked gcsAuto, those made while reading a font gcsFont.
    EXPECT_EQ(fSub->Items().Items(0)->Input().Items(0)->Source(), TGlyphClassSource::gcsAuto);
}

// Byte equality needs input in the form the writer itself picks. The first table has deltas 7, 8
// and 6, so it cannot turn into format 1, and its coverage is already a range.
TEST_F(GSUBSingle, ReadThenWrittenGivesTheSameBytes) {
    const Bytes format2 = Words({2, 12, 3, x, z, y, 2, 1, a, c, 0});
    EXPECT_EQ(TGSUBTestFont::Write(Read(format2)), format2);
    const Bytes format1 = Words({1, 6, 0xFFFF, 1, 2, b, c});
    EXPECT_EQ(TGSUBTestFont::Write(Read(format1)), format1);
}

} // namespace
} // namespace QM_UNITY_ID
