// Ligature substitution subtables: LigatureSets read and written, the order of ligatures in a set,
// class items and their combinations, and the component checks of the preview.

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

constexpr uint32_t a = 1, f = 6, i = 7, x = 8, f_i = 17, f_f = 18, f_f_i = 19;

class GSUBLigature : public ::testing::Test {
protected:
    void SetUp() override {
        fLookup = fFont.Set->AddLookup(&TGSUBLigatureLookup::Create);
        fSub = static_cast<TAbstractGSUBSimpleLookupSub*>(fLookup->AddSubTable());
    }
    TAbstractGSUBSimpleLookupSub* Read(const Bytes& aBytes, bool aSort = true) {
        return static_cast<TAbstractGSUBSimpleLookupSub*>(fFont.Read(fLookup, aBytes, aSort));
    }
    TGSUBSimpleItem* Add(const TPositions& aInput, const TPositions& aOutput) {
        return fFont.AddItem(fSub->Items(), aInput, aOutput);
    }

    TGSUBTestFont fFont;
    TAbstractFeatureSetLookup* fLookup = nullptr;
    TAbstractGSUBSimpleLookupSub* fSub = nullptr;
};

TEST_F(GSUBLigature, LongerLigaturesStandFirstInTheirSetAndWinInThePreview) {
    Add({{u"f"}, {u"i"}}, {{u"f_i"}});
    Add({{u"f"}, {u"f"}}, {{u"f_f"}});
    Add({{u"f"}, {u"f"}, {u"i"}}, {{u"f_f_i"}});
    fSub->PrepareForFontSave();
    EXPECT_EQ(fSub->GetMaxContext(), 3);
    EXPECT_EQ(fFont.Shape(fLookup, {u"f", u"f", u"i", u"f", u"i"}), (Names{u"f_f_i", u"f_i"}));
    const Bytes written = TGSUBTestFont::Write(fSub);
    // One set of three ligatures (f f i, f f, f i) laid out before the coverage [f], the ligatures after.
    EXPECT_EQ(written, Words({1, 16, 1, 8, 3, 14, 22, 28, 1, 1, f, f_f_i, 3, f, i, f_f, 2, f, f_i, 2, i}));
    EXPECT_EQ(TGSUBTestFont::Describe(Read(written, false)->Items()),
              (Names{u"f|f|i>f_f_i", u"f|f>f_f", u"f|i>f_i"}));
}

TEST_F(GSUBLigature, ClassItemsTakeTheOutputGlyphOfTheirCombination) {
    struct Case {
        std::vector<std::u16string> Output;
        Names Shaped;
        Names Written;
    };
    const Case cases[] = {
        {{u"f_i", u"f_I", u"F_i", u"F_I"},
         {u"F_I", u"f_I"},
         {u"f|i>f_i", u"f|I>f_I", u"F|i>F_i", u"F|I>F_I"}},
        {{u"f_i"}, {u"f_i", u"f_i"}, {u"f|i>f_i", u"f|I>f_i", u"F|i>f_i", u"F|I>f_i"}},
        // Two glyphs for four combinations: the first glyph, and a warning in the trace.
        {{u"f_i", u"f_I"}, {u"f_i", u"f_i"}, {u"f|i>f_i", u"f|I>f_i", u"F|i>f_i", u"F|I>f_i"}},
    };
    for (const Case& test : cases) {
        fSub->Items().Clear();
        Add({{u"f", u"F"}, {u"i", u"I"}}, {test.Output});
        EXPECT_EQ(fFont.Shape(fLookup, {u"F", u"I", u"f", u"I"}), test.Shaped);
        EXPECT_EQ(TGSUBTestFont::Describe(Read(TGSUBTestFont::Write(fSub))->Items()), test.Written);
        fLookup->SubTables().Delete(1);
        fSub->PrepareForFontSave();
        EXPECT_EQ(TGSUBTestFont::Describe(fSub->Items()), test.Written);
    }
}

TEST_F(GSUBLigature, IgnoredMarksAreSkippedAndComponentsOfTwoEarlierLigaturesDoNotCombine) {
    Add({{u"f"}, {u"i"}}, {{u"f_i"}});
    fLookup->SetFlags(lfIgnoreMarks);
    EXPECT_EQ(fFont.Shape(fLookup, {u"f", u"m1", u"i"}), (Names{u"f_i", u"m1"}));
    fLookup->SetFlags(0);
    EXPECT_EQ(fFont.Shape(fLookup, {u"f", u"m1", u"i"}), (Names{u"f", u"m1", u"i"}));
    std::unique_ptr<TScriptSegment> segment = fFont.Segment({u"f", u"i"});
    segment->Items(0)->SetLigatureIndex(2);
    segment->Items(0)->SetComponentIndex(1);
    segment->Items(1)->SetLigatureIndex(3);
    segment->Items(1)->SetComponentIndex(1);
    fLookup->ApplyToRunFull(segment.get(), 0);
    EXPECT_EQ(TGSUBTestFont::GlyphNames(*segment), (Names{u"f", u"i"}));
}

// The records after the first are walked once for all ligatures of the set: a component of another
// ligature ends the walk where it stands, so a longer ligature fails there while a shorter one still
// forms.
TEST_F(GSUBLigature, AComponentOfAnotherLigatureStopsOnlyTheLigaturesThatReachIt) {
    Add({{u"f"}, {u"f"}, {u"i"}}, {{u"f_f_i"}});
    Add({{u"f"}, {u"f"}}, {{u"f_f"}});
    fSub->PrepareForFontSave();
    struct Case {
        int32_t Foreign; // the record that belongs to another ligature, -1: none
        Names Shaped;
    };
    const Case cases[] = {
        {-1, {u"f_f_i"}},
        {2, {u"f_f", u"i"}},
        {1, {u"f", u"f", u"i"}},
    };
    for (const Case& test : cases) {
        std::unique_ptr<TScriptSegment> segment = fFont.Segment({u"f", u"f", u"i"});
        if (test.Foreign >= 0) {
            segment->Items(test.Foreign)->SetLigatureIndex(3);
            segment->Items(test.Foreign)->SetComponentIndex(1);
        }
        fLookup->ApplyToRunFull(segment.get(), 0);
        EXPECT_EQ(TGSUBTestFont::GlyphNames(*segment), test.Shaped) << test.Foreign;
    }
}

TEST_F(GSUBLigature, BadSubtablesRaiseAndLigaturesOfGlyphsTheFontLacksAreDropped) {
    struct Case {
        Bytes Data;
        const char16_t* Error;
    };
    const Case cases[] = {
        {Words({2, 8, 0, 1, 0}), u"ReadSubTableLigature: Only SubstFormat 1 is supported!"},
        {Words({1, 10, 2, 16, 16, 1, 1, f, 0}),
         u"Expecting coverage table to be the same size as number of Ligature Sets"},
        {Words({1, 8, 1, 14, 1, 1, f, 1, 90}), nullptr},
        {Words({1, 8, 1, 14, 1, 1, f, 1, 4, f_i, 3, i}),
         u"Failed to read substitution subtable at 22: componentGlyphIDs"},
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
    // Set of f: f 300 -> f_i, f i -> 300, f -> x (no components: dropped), f i -> f_i.
    const Bytes data =
        Words({1, 8, 1, 14, 1, 1, f, 4, 10, 16, 22, 26, f_i, 2, 300, 300, 2, i, x, 0, f_i, 2, i});
    EXPECT_EQ(TGSUBTestFont::Describe(Read(data)->Items()), (Names{u"f|i>f_i"}));
    (void)a;
    (void)f_f;
}

} // namespace
} // namespace QM_UNITY_ID
