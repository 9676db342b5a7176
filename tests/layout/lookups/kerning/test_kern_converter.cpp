// The kern converter base and the merging of single adjustments of one value into class items.

#include "layout/gpos_test_font.h"

#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/kerning/kern_converter.h"
#include "layout/lookups/kerning/kerning_classes.h"
#include "layout/model/lookup_lists.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

class KernConverter : public GPOSTestFont {
protected:
    KernConverter() {
        fLookup = static_cast<TGPOSSingleLookup*>(Set()->AddLookup(1));
        fSub = static_cast<TGPOSSingleLookupSub*>(fLookup->AddSubTable());
    }
    TGPOSSingle* Add(const std::u16string& aGlyph, int16_t aXAdvance) {
        auto item = std::make_unique<TGPOSSingle>(Set(), ClassOf({aGlyph}));
        item->fLayers->AddMaster(F.Default)->fValue->fXAdvance = aXAdvance;
        TGPOSSingle* result = item.get();
        fSub->Items().Add(std::move(item));
        return result;
    }
    std::vector<std::string> ItemTexts() const {
        std::vector<std::string> texts;
        for (const TGPOSSingle* item : fSub->Items()) {
            texts.push_back(ClassText(item->fGlyphClass) + "=" +
                            std::to_string(item->ValueNoMoreUse()->fXAdvance));
        }
        return texts;
    }

    TGPOSSingleLookup* fLookup = nullptr;
    TGPOSSingleLookupSub* fSub = nullptr;
};

TEST_F(KernConverter, MergesRowsOfFourOrMoreIntoAClassItem) {
    for (const char16_t* glyph : {u"a", u"b", u"c", u"d", u"e"}) {
        Add(glyph, -20);
    }
    Add(u"f", -30);
    Add(u"acute", -30);
    fSub->AutoClass();
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"a+b+c+d+e=-20", "f=-30", "acute=-30"}));
    const TGlyphClass* merged = fSub->Items().Items(0)->fGlyphClass;
    EXPECT_EQ(merged->Source(), TGlyphClassSource::gcsAuto);
    EXPECT_EQ(merged->Name().rfind(u"SingleClass", 0), 0u);

    // Three of one value stay as they are.
    fSub->Items().Clear();
    for (const char16_t* glyph : {u"a", u"b", u"c"}) {
        Add(glyph, 7);
    }
    fSub->AutoClass();
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"a=7", "b=7", "c=7"}));
}

TEST_F(KernConverter, ReusesAnEqualClass) {
    TGlyphClass* existing = ClassOf({u"a", u"b", u"c", u"d"});
    for (const char16_t* glyph : {u"a", u"b", u"c", u"d"}) {
        Add(glyph, 5);
    }
    const int32_t classCount = Set()->GlyphClasses()->Count();
    TAdvancedSingleToClassKernConverter converter(Set());
    converter.ConvertSingleLookupSub(fSub);
    ASSERT_EQ(fSub->ItemCount(), 1);
    EXPECT_EQ(fSub->Items().Items(0)->fGlyphClass, existing);
    EXPECT_EQ(Set()->GlyphClasses()->Count(), classCount);
}

// Glyphs whose default values agree but whose other masters differ are not merged, and a merged item
// keeps every master's value.
TEST_F(KernConverter, GroupsByEveryMasterAndKeepsAllLayers) {
    TFontMaster* bold = F.Font.FontMasters()->AddMaster(TVarTuple{1});
    for (const char16_t* glyph : {u"a", u"b", u"c", u"d", u"e"}) {
        Add(glyph, -10)->fLayers->AddMaster(bold)->fValue->fXAdvance = -40;
    }
    fSub->Items().Items(4)->fLayers->Items(1)->fValue->fXAdvance = -50;
    fSub->AutoClass();
    ASSERT_EQ(ItemTexts(), (std::vector<std::string>{"a+b+c+d=-10", "e=-10"}));
    const TGPOSValueLayers& layers = *fSub->Items().Items(0)->fLayers;
    ASSERT_EQ(layers.Count(), 2);
    EXPECT_EQ(layers.FindByLayer(bold)->fValue->fXAdvance, -40);
}

TEST_F(KernConverter, ConvertLookupsTouchesOnlySingleAndPairAdjustments) {
    for (const char16_t* glyph : {u"a", u"b", u"c", u"d"}) {
        Add(glyph, 1);
    }
    TAbstractFeatureSetLookup* other = Set()->AddLookup(3);
    TAdvancedSingleToClassKernConverter converter(Set());
    converter.Convert();
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"a+b+c+d=1"}));
    EXPECT_EQ(other->SubTables().Count(), 0);
    // The base converter changes nothing.
    Add(u"e", 1);
    TAbstractKernConverter base(Set());
    base.Convert();
    EXPECT_EQ(fSub->ItemCount(), 2);
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// Glyph pairs merged into class pairs: a grid per group of equal right side bearings (first glyphs)
// against each group of equal left side bearings (second glyphs). The glyphs a to f share both side
// bearings, acute has its own.
class PairKernConverter : public GPOSTestFont {
protected:
    PairKernConverter() {
        fLookup = static_cast<TGPOSPairLookup*>(Set()->AddLookup(2));
        fSub = static_cast<TGPOSPairLookupSub*>(fLookup->AddSubTable());
    }
    TGPOSPair* Add(const std::vector<std::u16string>& aFirst, const std::u16string& aSecond,
                   int16_t aXAdvance) {
        auto pair = std::make_unique<TGPOSPair>(Set(), ClassOf(aFirst), ClassOf({aSecond}));
        pair->fLayersFirst->AddMaster(F.Default)->fValue->fXAdvance = aXAdvance;
        pair->fLayersSecond->AddMaster(F.Default);
        TGPOSPair* result = pair.get();
        fSub->Items().Add(std::move(pair));
        return result;
    }
    // Every first glyph of aFirsts against every second glyph of aSeconds.
    void AddBlock(const std::u16string& aFirsts, const std::u16string& aSeconds, int16_t aXAdvance) {
        for (const char16_t first : aFirsts) {
            for (const char16_t second : aSeconds) {
                Add({std::u16string(1, first)}, std::u16string(1, second), aXAdvance);
            }
        }
    }
    std::vector<std::string> PairTexts() const {
        std::vector<std::string> texts;
        for (const TGPOSPair* pair : fSub->Items()) {
            texts.push_back(ClassText(pair->ClassFirst()) + "/" + ClassText(pair->ClassSecond()) + "=" +
                            std::to_string(pair->fLayersFirst->DefaultMaster()->Value()->fXAdvance));
        }
        return texts;
    }

    TGPOSPairLookup* fLookup = nullptr;
    TGPOSPairLookupSub* fSub = nullptr;
};

TEST_F(PairKernConverter, FourFirstGlyphsAgainstOneSecondBecomeOneClassPair) {
    AddBlock(u"abcd", u"e", -50);
    Add({u"a"}, u"f", -7);
    fSub->AutoClass();
    EXPECT_EQ(PairTexts(), (std::vector<std::string>{"a+b+c+d/e=-50", "a/f=-7"}));
    const TGlyphClass* merged = fSub->Items().Items(0)->ClassFirst();
    EXPECT_EQ(merged->Source(), TGlyphClassSource::gcsAuto);
    EXPECT_EQ(merged->Name().rfind(u"PairClass", 0), 0u);
    EXPECT_TRUE(fSub->Items().Items(0)->ClassSecond()->IsSingleClass());

    // Three pairs of one value stay glyph pairs.
    fSub->Items().Clear();
    AddBlock(u"abc", u"e", -50);
    fSub->AutoClass();
    EXPECT_EQ(PairTexts(), (std::vector<std::string>{"a/e=-50", "b/e=-50", "c/e=-50"}));
}

// A 2 x 2 block of one value and a fifth pair of it: the grid narrows to the block (the column f goes
// first, as the row e's glyph comes before it, then the row e of no weight); the fifth stays.
TEST_F(PairKernConverter, NarrowsTheGridToTheRectangleOfTheValue) {
    AddBlock(u"ab", u"cd", -10);
    Add({u"e"}, u"f", -10);
    fSub->AutoClass();
    EXPECT_EQ(PairTexts(), (std::vector<std::string>{"a+b/c+d=-10", "e/f=-10"}));
}

// Groups follow the side bearings: acute (width 0) is a group of its own on both sides.
TEST_F(PairKernConverter, GlyphsOfOtherSideBearingsAreOtherGrids) {
    AddBlock(u"abc", u"e", -30);
    Add({u"acute"}, u"e", -30);
    fSub->AutoClass();
    EXPECT_EQ(PairTexts(), (std::vector<std::string>{"a/e=-30", "b/e=-30", "c/e=-30", "acute/e=-30"}));
    TAdvancedPairToClassKernConverter converter(Set());
    converter.ConvertPairLookupSub(fSub);
    EXPECT_EQ(converter.ClassesLeft().Count(), 2);
    EXPECT_EQ(converter.ClassesRight().Count(), 1);
}

// Two value pairs of four cells each: the one seen first (row a) is merged first, so its first class
// enters the class list before the other's.
TEST_F(PairKernConverter, EqualCountsMergeInTheOrderFirstSeen) {
    AddBlock(u"ab", u"ef", -10);
    AddBlock(u"cd", u"ef", -20);
    fSub->AutoClass();
    ASSERT_EQ(PairTexts(), (std::vector<std::string>{"a+b/e+f=-10", "c+d/e+f=-20"}));
    const TGlyphClassList& classes = *Set()->GlyphClasses();
    EXPECT_LT(classes.IndexOf(fSub->Items().Items(0)->ClassFirst()),
              classes.IndexOf(fSub->Items().Items(1)->ClassFirst()));
    EXPECT_EQ(fSub->Items().Items(0)->ClassSecond(), fSub->Items().Items(1)->ClassSecond());
}

// Pairs of larger classes are no grid's cells when the converter runs alone, and an equal class that
// exists is used for a merged side.
TEST_F(PairKernConverter, LeavesClassPairsAndReusesAnEqualClass) {
    TGlyphClass* existing = ClassOf({u"a", u"b", u"c", u"d"});
    auto classPair = std::make_unique<TGPOSPair>(Set(), ClassOf({u"a", u"f"}), ClassOf({u"e"}));
    classPair->fLayersFirst->AddMaster(F.Default)->fValue->fXAdvance = -50;
    classPair->fLayersSecond->AddMaster(F.Default);
    fSub->Items().Add(std::move(classPair));
    AddBlock(u"abcd", u"c", -50);
    TAdvancedPairToClassKernConverter converter(Set());
    converter.ConvertPairLookupSub(fSub);
    fSub->SortItems();
    EXPECT_EQ(PairTexts(), (std::vector<std::string>{"a+b+c+d/c=-50", "a+f/e=-50"}));
    EXPECT_EQ(fSub->Items().Items(0)->ClassFirst(), existing);
}

// Pairs whose default values agree but whose other masters differ are not one value pair, and a merged
// pair keeps every master of both sides.
TEST_F(PairKernConverter, GroupsByEveryMasterAndKeepsAllLayers) {
    TFontMaster* bold = AddBoldMaster();
    for (const char16_t first : std::u16string(u"abcde")) {
        TGPOSPair* pair = Add({std::u16string(1, first)}, u"f", -10);
        pair->fLayersFirst->AddMaster(bold)->fValue->fXAdvance = first == u'e' ? -60 : -40;
        pair->fLayersSecond->AddMaster(bold)->fValue->fXPlacement = 3;
    }
    fSub->AutoClass();
    ASSERT_EQ(PairTexts(), (std::vector<std::string>{"a+b+c+d/f=-10", "e/f=-10"}));
    const TGPOSPair& merged = *fSub->Items().Items(0);
    ASSERT_EQ(merged.fLayersFirst->Count(), 2);
    EXPECT_EQ(merged.fLayersFirst->FindByLayer(bold)->fValue->fXAdvance, -40);
    EXPECT_EQ(merged.fLayersSecond->FindByLayer(bold)->fValue->fXPlacement, 3);
}

// The grid's lines: weights of the visible cells, hiding moves a line behind the visible ones, the
// lowest weight prefers the greater code point, and indexes outside the visible lines raise.
TEST_F(PairKernConverter, GridLinesWeighHideAndCheckTheirIndexes) {
    TKernGrid grid;
    TFontKerningClass group;
    for (const char16_t* name : {u"a", u"b"}) {
        grid.AddRow(&group, F.G(name));
    }
    for (const char16_t* name : {u"c", u"d", u"e"}) {
        grid.AddColumn(&group, F.G(name));
    }
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            grid.AddCell(grid.GetRow(r), grid.GetColumn(c))->fMarked = r == 0 || c == 1;
        }
    }
    grid.CalculateWeights();
    EXPECT_EQ(grid.TotalColWeight(), 4);
    EXPECT_EQ(grid.TotalRowWeight(), 4);
    EXPECT_EQ(grid.LowestWeightCol()->fGlyph, F.G(u"e"));
    EXPECT_EQ(grid.LowestWeightRow()->fGlyph, F.G(u"b"));
    grid.HideColumn(0);
    EXPECT_EQ(grid.GetColumn(0)->fGlyph, F.G(u"d"));
    EXPECT_EQ(grid.GetRow(1)->fCells[2]->fCol->fGlyph, F.G(u"c"));
    EXPECT_THROW(grid.GetColumn(2), EKernConverterException);
    grid.HideRow(grid.GetRow(1));
    EXPECT_EQ(grid.CellCount(), 2);
    EXPECT_THROW(grid.GetRow(1), EKernConverterException);
    grid.Reset();
    EXPECT_EQ(grid.CellCount(), 6);
}

} // namespace
} // namespace QM_UNITY_ID
