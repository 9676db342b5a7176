// The kern converter base and the merging of single adjustments of one value into class items.

#include "gpos_test_font.h"

#include "layout/lookups/kerning/kern_converter.h"
#include "layout/model/lookup_lists.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::layout_test;

namespace {

// Fixture with one single adjustment lookup holding one subtable. Tests fill it through Add, run a
// converter, and compare what ItemTexts reads back.
class KernConverter : public GPOSTestFont {
protected:
    KernConverter() {
        fLookup = static_cast<TGPOSSingleLookup*>(Set()->AddLookup(1));
        fSub = static_cast<TGPOSSingleLookupSub*>(fLookup->AddSubTable());
    }
    // Appends an item whose class holds just this glyph. The list takes ownership of the item, so
    // the returned pointer is only for adding layers before a conversion replaces items.
    TGPOSSingle* Add(const std::u16string& aGlyph, int16_t aXAdvance) {
        auto item = std::make_unique<TGPOSSingle>(Set(), ClassOf({aGlyph}));
        // The default master's layer goes in first, so a layer added later for another master is
        // the one at index 1.
        item->fLayers->AddMaster(F.Default)->fValue->fXAdvance = aXAdvance;
        TGPOSSingle* result = item.get();
        fSub->Items().Add(std::move(item));
        return result;
    }
    // Gives one text per item in list order, such as "a+b+c=7", with the default master's advance
    // only. Differences in other masters don't show here.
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
    // Two items of -30 stay below the limit of four, so they survive separately behind the merged
    // one.
    Add(u"f", -30);
    Add(u"acute", -30);
    fSub->AutoClass();
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"a+b+c+d+e=-20", "f=-30", "acute=-30"}));
    const TGlyphClass* merged = fSub->Items().Items(0)->fGlyphClass;
    EXPECT_EQ(merged->Source(), TGlyphClassSource::gcsAuto);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the generated name open.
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
    // Counted after the Add calls, since those go through ClassOf too; any difference later comes
    // from the conversion alone.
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
    // Item 4 is e. Its bold value becomes -50 while a to d keep -40, which still leaves four equal
    // items to merge.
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
    // This lookup gets no subtable, and the conversion must not give it one.
    TAbstractFeatureSetLookup* other = Set()->AddLookup(3);
    TAdvancedSingleToClassKernConverter converter(Set());
    converter.Convert();
    EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"a+b+c+d=1"}));
    EXPECT_EQ(other->SubTables().Count(), 0);
    // The base converter changes nothing.
    Add(u"e", 1);
    TAbstractKernConverter base(Set());
    base.Convert();
    // The merged item and the new e make two.
    EXPECT_EQ(fSub->ItemCount(), 2);
}

} // namespace
