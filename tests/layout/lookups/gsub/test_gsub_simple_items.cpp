// Substitution items shared by the single, multiple, alternate and ligature subtables: item types,
// sorting with duplicate marking, flattening, breaking, splitting, range checks and the glyph-deletion
// undo record.

#include "layout/gsub_test_font.h"

#include "fontcontainer/glyph_container.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::gsub_test;
using enum TGSUBSimpleItemType;
using Names = std::vector<std::u16string>;

class GSUBSimpleItems : public ::testing::Test {
protected:
    void SetUp() override { fSub = fFont.AddSub<TGSUBUnknownLookup>(); }
    TGSUBSimpleList& Items() { return fSub->Items(); }
    // Returns the list's own item, so that a test can set flags on it. The pointer is not used
    // after Items().Clear().
    TGSUBSimpleItem* Add(const TPositions& aInput, const TPositions& aOutput) {
        return fFont.AddItem(Items(), aInput, aOutput);
    }
    Names Describe() { return TGSUBTestFont::Describe(Items()); }

    TGSUBTestFont fFont;
    TAbstractGSUBSimpleLookupSub* fSub = nullptr;
};

// The table is symmetric, and an invalid type spoils any merge. Single is the weakest kind and
// gives way to multiple or ligature; alternate combines only with itself, because a lookup has one
// type for all its items.
TEST(GSUBItemTypes, MergeFollowsTheTableOfLookupKinds) {
    // This order labels both the rows and the columns of the table below, so the two must be
    // changed together.
    const TGSUBSimpleItemType order[] = {sitInvalid, sitSingle, sitMultiple, sitAlternate, sitLigature};
    // Rows: the type so far; columns: the next item's type.
    const TGSUBSimpleItemType expected[5][5] = {
        {sitInvalid, sitInvalid, sitInvalid, sitInvalid, sitInvalid},
        {sitInvalid, sitSingle, sitMultiple, sitInvalid, sitLigature},
        {sitInvalid, sitMultiple, sitMultiple, sitInvalid, sitInvalid},
        {sitInvalid, sitInvalid, sitInvalid, sitAlternate, sitInvalid},
        {sitInvalid, sitLigature, sitInvalid, sitInvalid, sitLigature},
    };
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            EXPECT_EQ(MergeGSUBItemTypes(order[row], order[column]), expected[row][column])
                << row << " " << column;
        }
    }
}

TEST_F(GSUBSimpleItems, ItemTypeFollowsTheClassCountsAndTheAlternateMark) {
    // A list without items has no type to report.
    EXPECT_EQ(Items().ItemType(), sitInvalid);
    struct Case {
        TPositions Input;
        TPositions Output;
        bool Alternate;
        TGSUBSimpleItemType Type;
    };
    // The alternate mark matters only for one input position: marked a>b is an alternate, but
    // marked f i>f_i stays a ligature. One input with no output counts as multiple, the form that
    // deletes a glyph, and two inputs with two outputs fit no kind.
    const Case cases[] = {
        {{{u"a"}}, {{u"b"}}, false, sitSingle},
        {{{u"a"}}, {}, false, sitMultiple},
        {{{u"a"}}, {{u"b"}, {u"c"}}, false, sitMultiple},
        {{{u"a"}}, {{u"b"}}, true, sitAlternate},
        {{}, {{u"b"}}, false, sitLigature},
        {{{u"f"}, {u"i"}}, {{u"f_i"}}, true, sitLigature},
        {{{u"f"}, {u"i"}}, {{u"f"}, {u"i"}}, false, sitInvalid},
    };
    for (const Case& test : cases) {
        TGSUBSimpleItem* item = Add(test.Input, test.Output);
        if (test.Alternate) {
            item->SetFlags(TGSUBSimpleItemFlags{TGSUBSimpleItemFlag::sifMarkedAsAlternate});
        }
        EXPECT_EQ(item->ItemType(), test.Type);
        // Also leaves the list empty for the mixed check after the loop.
        Items().Clear();
    }
    Add({{u"a"}}, {{u"b"}});
    Add({{u"f"}, {u"i"}}, {{u"f_i"}});
    // Single merged with ligature gives ligature, since a one-glyph input can be written as a
    // ligature of one component.
    EXPECT_EQ(Items().ItemType(), sitLigature);
}

// The items enter at 0, 1 and 2 as b>x, a>y, a>z. Sorting brings both a items to the front in
// their old order; a>y keeps its index 1 and a>z gets -1, the mark by which the save preparation
// drops it.
TEST_F(GSUBSimpleItems, SortingMarksLaterDuplicatesAndSaving_KeepsTheEarliest) {
    Add({{u"b"}}, {{u"x"}});
    Add({{u"a"}}, {{u"y"}});
    Add({{u"a"}}, {{u"z"}});
    fSub->SortItems();
    EXPECT_EQ(Describe(), (Names{u"a>y", u"a>z", u"b>x"}));
    EXPECT_EQ(Items().Items(0)->ItemIndex(), 1);
    EXPECT_EQ(Items().Items(1)->ItemIndex(), -1);
    Items().PrepareForFontSave();
    EXPECT_EQ(Describe(), (Names{u"a>y", u"b>x"}));
}

TEST_F(GSUBSimpleItems, LongerInputSequencesSortFirstAndTheFirstOfEqualLigaturesSurvivesResorting) {
    Add({{u"f"}, {u"i"}}, {{u"f_i"}});
    Add({{u"f"}, {u"f"}, {u"i"}}, {{u"f_f_i"}});
    Add({{u"f"}, {u"f"}}, {{u"f_f"}});
    Add({{u"f"}, {u"f"}}, {{u"x"}});
    fSub->SortItems();
    // Three positions come before two, and among equal lengths f f comes before f i. The two f f
    // items keep the order in which they were added.
    EXPECT_EQ(Describe(), (Names{u"f|f|i>f_f_i", u"f|f>f_f", u"f|f>x", u"f|i>f_i"}));
    // The marked duplicate stays behind its survivor, so sorting again (as a round trip through a font
    // does) keeps the first ligature.
    fSub->SortItems();
    fSub->SortItems();
    // Repeated sorting must not let x take over from f_f: only the item marked as a duplicate may
    // go here.
    Items().RemoveDuplicates();
    EXPECT_EQ(Describe(), (Names{u"f|f|i>f_f_i", u"f|f>f_f", u"f|i>f_i"}));
}

TEST_F(GSUBSimpleItems, FlatteningPairsEqualSizesAndOtherwiseTakesTheFirstOutput) {
    struct Case {
        TPositions Input;
        TPositions Output;
        Names Flat;
    };
    // Sizes are compared by input combinations: two classes of two make four, which pair with four
    // outputs, the last position varying fastest. Three inputs with two outputs do not pair, so
    // all three take x. An item that is already one to one, has no input or has two output
    // positions gives an empty list.
    const Case cases[] = {
        {{{u"a", u"b", u"c"}}, {{u"a.1", u"b.1", u"c.1"}}, {u"a>a.1", u"b>b.1", u"c>c.1"}},
        {{{u"a", u"b", u"c"}}, {{u"x"}}, {u"a>x", u"b>x", u"c>x"}},
        {{{u"a", u"b", u"c"}}, {{u"x", u"y"}}, {u"a>x", u"b>x", u"c>x"}},
        {{{u"f", u"F"}, {u"i", u"I"}},
         {{u"f_i", u"f_I", u"F_i", u"F_I"}},
         {u"f|i>f_i", u"f|I>f_I", u"F|i>F_i", u"F|I>F_I"}},
        {{{u"a", u"b"}}, {{u"x", u"y"}, {u"a.1", u"b.1"}}, {}},
        {{{u"a"}}, {{u"b"}}, {}},
        {{}, {{u"b"}}, {}},
    };
    for (const Case& test : cases) {
        TGSUBSimpleItem* item = Add(test.Input, test.Output);
        TGSUBSimpleList flat(fFont.Set.get(), true);
        // Works on the one item passed, so the items left in fSub by earlier cases do not matter.
        flat.BuildFlattened(item);
        EXPECT_EQ(TGSUBTestFont::Describe(flat), test.Flat);
    }
}

TEST_F(GSUBSimpleItems, BreakingPairsTheVaryingPositionsOrCollapsesToTheFirstGlyphs) {
    struct Case {
        TPositions Input;
        TPositions Output;
        Names Broken;
    };
    // Unlike flattening, breaking stops at the shorter side: [a b c] with [x y] gives a>x and b>y,
    // and c is lost. One input with three outputs gives three items. When two input positions vary
    // against a single output, only the first glyph of each remains.
    const Case cases[] = {
        {{{u"a", u"b", u"c"}}, {{u"x", u"y"}}, {u"a>x", u"b>y"}},
        {{{u"a"}}, {{u"x", u"y", u"z"}}, {u"a>x", u"a>y", u"a>z"}},
        {{{u"f", u"F"}, {u"i", u"I"}}, {{u"f_i"}}, {u"f|i>f_i"}},
        {{{u"a", u"b"}}, {{u"x"}, {u"a.1"}}, {u"a>x|a.1", u"b>x|a.1"}},
    };
    for (const Case& test : cases) {
        Items().Clear();
        // An item in front of the broken one shows that the rest of the list keeps its place; the
        // item to break is therefore at index 1.
        Add({{u"e"}}, {{u"d"}});
        Add(test.Input, test.Output);
        fSub->BreakItem(1);
        Names expected{u"e>d"};
        expected.insert(expected.end(), test.Broken.begin(), test.Broken.end());
        // The last item made stands first.
        std::reverse(expected.begin() + 1, expected.end());
        EXPECT_EQ(Describe(), expected);
    }
}

TEST_F(GSUBSimpleItems, SplittingMovesTheItemThatPassesTheLimitIntoTheNextSubtable) {
    // Every one-to-one item counts 8 bytes: 8125 of them make exactly 65000.
    for (int32_t i = 0; i < 8125; ++i) {
        // The same item is repeated on purpose. Nothing sorts the list here, so duplicates are
        // neither marked nor dropped and only the size counts.
        Add({{u"a"}}, {{u"b"}});
    }
    TAbstractFeatureSetLookup* lookup = fSub->Parent();
    fSub->SplitOversized();
    // A list that just reaches 65000 is not split; the limit has to be passed.
    EXPECT_EQ(lookup->SubTables().Count(), 1);
    Add({{u"c"}}, {{u"d"}});
    Add({{u"d"}}, {{u"e"}});
    fSub->SplitOversized();
    ASSERT_EQ(lookup->SubTables().Count(), 2);
    // The first subtable stays filled to the limit, and both later items move on in their order.
    EXPECT_EQ(Items().Count(), 8125);
    const auto* next = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->SubTables().Items(1));
    EXPECT_EQ(TGSUBTestFont::Describe(next->Items()), (Names{u"c>d", u"d>e"}));
}

// What is limited is the product of the class sizes, not any one class: 255 times 257 is 65535 and
// passes, while 256 times 256 is 65536 and raises, although neither class is large.
TEST_F(GSUBSimpleItems, RangeCheckCountsEveryExpandedInputAndOutput) {
    auto repeated = [&](int32_t aCount) {
        // The same glyph over and over will do, as the check counts entries rather than distinct
        // glyphs.
        std::vector<std::u16string> glyphs(static_cast<size_t>(aCount), u"a");
        return fFont.Class(glyphs);
    };
    TGSUBSimpleItem* item = Items().AddItem();
    item->Input().Add(repeated(255));
    item->Input().Add(repeated(257));
    item->Output().Add(fFont.S(u"x"));
    EXPECT_NO_THROW(fSub->CheckRanges());
    item->Input().SetItems(0, repeated(256));
    item->Input().SetItems(1, repeated(256));
    // The message quotes both names, so they are set before the check that raises.
    fSub->Parent()->SetName(u"L");
    fSub->SetName(u"S");
    try {
        fSub->CheckRanges();
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), u"Lookup L subtable S (1/1) has too many input items (65536)");
    }
}

TEST_F(GSUBSimpleItems, ASubtableIsNoMatchForItselfAndAsksForItems) {
    // With no items there is no input length to report, and the call raises instead of giving 0.
    EXPECT_THROW(fSub->ContextInputCount(), Exception);
    Add({{u"f"}, {u"i"}}, {{u"f_i"}});
    EXPECT_EQ(fSub->ContextInputCount(), 2);
    // Equal items alone do not make a match: the subtable itself is excluded, while another one
    // with the same ligature matches.
    EXPECT_FALSE(fSub->Matches(fSub));
    auto* other = static_cast<TAbstractGSUBSimpleLookupSub*>(fSub->Parent()->AddSubTable());
    fFont.AddItem(other->Items(), {{u"f"}, {u"i"}}, {{u"f_i"}});
    EXPECT_TRUE(fSub->Matches(other));
}

TEST_F(GSUBSimpleItems, DeletingAGlyphKeepsTheSurvivorsAndTheUndoRecordRestoresTheItem) {
    Add({{u"e"}}, {{u"d"}});
    Add({{u"a", u"b", u"c"}}, {{u"a.1", u"b.1", u"c.1"}});
    Add({{u"x"}}, {{u"y"}});
    // Only the glyph is marked here. The next two calls carry the mark to the classes and refresh
    // the ids before the undo record is written.
    fFont.G(u"b")->fStates.Include(TGlyphContainerState::gsDeletePending);
    fFont.Set->GlyphClasses()->CalculateClassDeletionFlags();
    fFont.Set->RebuildIds();
    TMemoryStream undo;
    // Must run before DeleteMarkedItems, because the record has to hold the item while it still
    // contains b.
    fSub->SaveToUndoStream(undo);
    EXPECT_TRUE(Items().Items(1)->Flags().Contains(TGSUBSimpleItemFlag::sifMarkedForDeletion));
    fSub->DeleteMarkedItems();
    // The class item is replaced by one item for each surviving pair, at the same place in the
    // list.
    EXPECT_EQ(Describe(), (Names{u"e>d", u"a>a.1", u"c>c.1", u"x>y"}));
    undo.SetPosition(0);
    fSub->LoadFromUndoStream(undo);
    // Undoing takes out the two survivors and puts the single class item back at index 1, between
    // its old neighbours.
    EXPECT_EQ(Describe(), (Names{u"e>d", u"a b c>a.1 b.1 c.1", u"x>y"}));
}

TEST_F(GSUBSimpleItems, UndoRecordsOutsideTheListRaiseAndOneAtTheEndAppends) {
    Add({{u"a"}}, {{u"b"}});
    fFont.Set->RebuildIds();
    // Builds an undo record by hand: a leading 1, the index, the number of survivors to replace,
    // then the item itself. This order must follow what LoadFromUndoStream reads.
    auto record = [&](int32_t aIndex, int32_t aSurvivors) {
        TMemoryStream stream;
        StreamWriteInteger(stream, 1);
        StreamWriteInteger(stream, aIndex);
        StreamWriteInteger(stream, aSurvivors);
        Items().Items(0)->SaveToProjectStreamQM14(stream);
        stream.SetPosition(0);
        return stream.ToBytes();
    };
    struct Case {
        int32_t Index;
        int32_t Survivors;
        const char16_t* Error;
    };
    // The list has one item. Index 2 lies past its end, while index 1 is allowed as the place to
    // append. With one survivor at 1 there is nothing to replace, and the message names the end of
    // that span, 1 + 1 = 2.
    const Case cases[] = {
        {2, 0, u"Undo/Redo stream error: Pair index out of bounds (2)"},
        {-1, 0, u"Undo/Redo stream error: Pair index out of bounds (-1)"},
        {1, 1, u"Undo/Redo stream error: Pair index out of bounds (2)"},
    };
    for (const Case& test : cases) {
        TBytesStream stream(record(test.Index, test.Survivors));
        try {
            fSub->LoadFromUndoStream(stream);
            ADD_FAILURE() << test.Index;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), test.Error);
        }
    }
    TBytesStream atEnd(record(1, 0));
    fSub->LoadFromUndoStream(atEnd);
    // Exactly two items also shows that the three failed loads added nothing to the list.
    EXPECT_EQ(Describe(), (Names{u"a>b", u"a>b"}));
}

} // namespace
} // namespace QM_UNITY_ID
