// Multiple substitution subtables: reading and writing Sequences, breaking class items per input glyph,
// and the preview against the font.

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

// Glyph ids for the raw subtable words. They must match the test font's glyph order, since the
// tests compare what is read from them with the names.
constexpr uint32_t a = 1, b = 2, c = 3, x = 8, y = 9;

// The lookup starts with one empty subtable, fSub, at index 0. Read adds its result to the same
// lookup, so the first subtable read stands at index 1 and takes part in later previews.
class GSUBMultiple : public ::testing::Test {
protected:
    void SetUp() override {
        fLookup = fFont.Set->AddLookup(&TGSUBMultipleLookup::Create);
        fSub = static_cast<TAbstractGSUBSimpleLookupSub*>(fLookup->AddSubTable());
    }
    TAbstractGSUBSimpleLookupSub* Read(const Bytes& aBytes) {
        return static_cast<TAbstractGSUBSimpleLookupSub*>(fFont.Read(fLookup, aBytes));
    }
    // The items as the written subtable reads back.
    Names WrittenItems() { return TGSUBTestFont::Describe(Read(TGSUBTestFont::Write(fSub))->Items()); }

    TGSUBTestFont fFont;
    TAbstractFeatureSetLookup* fLookup = nullptr;
    TAbstractGSUBSimpleLookupSub* fSub = nullptr;
};

// The offsets follow from the sizes: the header is five words, so Coverage starts at 10; its four
// words end at 18, where the three words of the first Sequence begin; the second starts at 24 and
// holds only the count 0.
TEST_F(GSUBMultiple, SequencesReadAsItemsAndAnEmptySequenceDeletesTheGlyph) {
    // Coverage [a b]; a -> x y, b -> nothing.
    const Bytes data = Words({1, 10, 2, 18, 24, 1, 2, a, b, 2, x, y, 0});
    const TAbstractGSUBSimpleLookupSub* sub = Read(data);
    // In these descriptions ">" parts input from output and "|" parts positions, so "b>" is an
    // item without output.
    EXPECT_EQ(TGSUBTestFont::Describe(sub->Items()), (Names{u"a>x|y", u"b>"}));
    EXPECT_EQ(fFont.Shape(fLookup, {u"a", u"b"}), (Names{u"x", u"y"}));
    EXPECT_EQ(TGSUBTestFont::Describe(Read(TGSUBTestFont::Write(fLookup->SubTables().Items(1)))->Items()),
              (Names{u"a>x|y", u"b>"}));
}

TEST_F(GSUBMultiple, ClassItemsBreakPerInputGlyphInTheFontAndThePreview) {
    struct Case {
        TPositions Input;
        TPositions Output;
        Names Written;
        Names Shaping;
        Names Shaped;
    };
    // A position with a single glyph is repeated for each input, while one as long as the input
    // class is picked by index. In the first case b is at index 1 and gives x b.1.
    const Case cases[] = {
        {{{u"a", u"b", u"c"}},
         {{u"x"}, {u"a.1", u"b.1", u"c.1"}},
         {u"a>x|a.1", u"b>x|b.1", u"c>x|c.1"},
         {u"b", u"c"},
         {u"x", u"b.1", u"x", u"c.1"}},
        // No varying output: every input glyph gets the sequence, not only the first.
        {{{u"a", u"b", u"c"}},
         {{u"x"}, {u"y"}},
         {u"a>x|y", u"b>x|y", u"c>x|y"},
         {u"b", u"c"},
         {u"x", u"y", u"x", u"y"}},
        // A shorter output class gives its first glyph.
        {{{u"a", u"b", u"c"}},
         {{u"a.1", u"b.1"}},
         {u"a>a.1", u"b>b.1", u"c>a.1"},
         {u"b", u"c"},
         {u"b.1", u"a.1"}},
        {{{u"a", u"b", u"c"}}, {}, {u"a>", u"b>", u"c>"}, {u"x", u"c"}, {u"x"}},
    };
    for (const Case& test : cases) {
        fSub->Items().Clear();
        fFont.AddItem(fSub->Items(), test.Input, test.Output);
        // The preview has to come before WrittenItems, which adds the subtable it reads back to
        // this same lookup.
        EXPECT_EQ(fFont.Shape(fLookup, test.Shaping), test.Shaped);
        EXPECT_EQ(WrittenItems(), test.Written);
        // Removes that read-back subtable, so that the next preview sees only fSub and index 1 is
        // free again.
        fLookup->SubTables().Delete(1);
    }
}

// SortItems is not called, so the rule is checked for items in plain list order.
TEST_F(GSUBMultiple, TheFirstItemForAGlyphWinsInThePreviewAndTheFont) {
    fFont.AddItem(fSub->Items(), {{u"a"}}, {{u"x"}, {u"y"}});
    fFont.AddItem(fSub->Items(), {{u"a"}}, {{u"y"}});
    EXPECT_EQ(fFont.Shape(fLookup, {u"a"}), (Names{u"x", u"y"}));
    EXPECT_EQ(WrittenItems(), (Names{u"a>x|y"}));
}

TEST_F(GSUBMultiple, BadSubtablesRaiseAndSequencesWithGlyphsTheFontLacksAreDropped) {
    struct Case {
        Bytes Data;
        // Null means that only the raising is checked, not the text.
        const char16_t* Error;
    };
    // The last case has its Sequence at 14, where the count promises three glyphs but one follows.
    // The glyph array starts after the count, hence the 16 in the message.
    const Case cases[] = {
        {Words({2, 8, 0, 1, 0}), u"ReadSubTableMultiple: Only SubstFormat 1 is supported!"},
        {Words({1, 10, 2, 16, 16, 1, 1, a, 1, x}),
         u"Expecting coverage table to be the same size as number of Sequences"},
        {Words({1, 8, 1, 200, 1, 1, a}), nullptr},
        {Words({1, 8, 1, 14, 1, 1, a, 3, x}),
         u"Failed to read substitution subtable at 16: substituteGlyphIDs"},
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
    // Coverage [a b]: a -> x and glyph 300, b -> y.
    const Bytes data = Words({1, 10, 2, 18, 24, 1, 2, a, b, 2, x, 300, 1, y});
    // The item for a goes as a whole, although x exists: a shortened sequence would be a different
    // substitution.
    EXPECT_EQ(TGSUBTestFont::Describe(Read(data)->Items()), (Names{u"b>y"}));
}

} // namespace
} // namespace QM_UNITY_ID
