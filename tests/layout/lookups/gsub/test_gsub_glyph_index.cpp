// Single, multiple, alternate and ligature substitution find their items through an index by first
// glyph: the first matching item still wins where input classes overlap, and every edit made after an
// application is seen by the next one.

#include "layout/gsub_test_font.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_subtable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::gsub_test;
using Names = std::vector<std::u16string>;

// Shapes short glyph runs, edits the lookup's items in place and shapes again through the same
// lookup. The shaping before an edit is essential: without it no index would exist yet that the
// edit could leave outdated. Items that overlap have different outputs, so the resulting name
// tells which item answered. The edits reach every level: the order of items, the classes in an
// item's input, and the members of a class.
TEST(GSUBGlyphIndex, SingleFirstMatchWinsAndEditsAreSeen) {
    TGSUBTestFont font;
    TAbstractFeatureSetLookup* lookup = font.Set->AddLookup(&TGSUBSingleLookup::Create);
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    TGlyphClass* wide = font.Class({u"a", u"b"});
    TGSUBSimpleItem* first = sub->Items().AddItem();
    first->Input().Add(wide);
    first->Output().Add(font.Class({u"a.1", u"b.1"}));
    font.AddItem(sub->Items(), {{u"a"}}, {{u"a.2"}});
    EXPECT_EQ(font.Shape(lookup, {u"a", u"b", u"c"}), (Names{u"a.1", u"b.1", u"c"}));
    // Now a>a.2 stands first and takes a, while b is not in its input and falls through to the
    // wide class.
    sub->Items().Exchange(0, 1);
    EXPECT_EQ(font.Shape(lookup, {u"a", u"b"}), (Names{u"a.2", u"b.1"}));
    // The input class becomes [a b c] against an output of [a.1 b.1]; c has no counterpart at
    // place 2 and gets the first output glyph.
    wide->AddGlyphByID(font.Id(u"c"));
    EXPECT_EQ(font.Shape(lookup, {u"c"}), (Names{u"a.1"}));
    // Removes a>a.2, so the wide item answers for a again.
    sub->Items().Delete(0);
    EXPECT_EQ(font.Shape(lookup, {u"a"}), (Names{u"a.1"}));
    // Replaces the class in the item rather than editing it: a no longer matches anything, and x
    // does.
    first->Input().Items(0) = font.S(u"x");
    EXPECT_EQ(font.Shape(lookup, {u"a", u"x"}), (Names{u"a", u"a.1"}));
}

TEST(GSUBGlyphIndex, LigatureFirstMatchWinsAndEditsAreSeen) {
    TGSUBTestFont font;
    TAbstractFeatureSetLookup* lookup = font.Set->AddLookup(&TGSUBLigatureLookup::Create);
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    TGSUBSimpleItem* fi = font.AddItem(sub->Items(), {{u"f"}, {u"i"}}, {{u"f_i"}});
    font.AddItem(sub->Items(), {{u"f", u"F"}, {u"i"}}, {{u"F_i"}});
    EXPECT_EQ(font.Shape(lookup, {u"f", u"i", u"F", u"i"}), (Names{u"f_i", u"F_i"}));
    sub->Items().Exchange(0, 1);
    EXPECT_EQ(font.Shape(lookup, {u"f", u"i"}), (Names{u"F_i"}));
    // The item now reads x i and still stands second; the exchange below brings it back to the
    // front, so the index must follow a changed first glyph and a changed order together.
    fi->Input().Items(0) = font.S(u"x");
    sub->Items().Exchange(0, 1);
    EXPECT_EQ(font.Shape(lookup, {u"x", u"i", u"f", u"i"}), (Names{u"f_i", u"F_i"}));
    // Between these two calls the input is i alone; inserting at 0 restores two components, now [x
    // y] and i.
    fi->Input().Delete(0);
    fi->Input().Insert(0, font.Class({u"x", u"y"}));
    EXPECT_EQ(font.Shape(lookup, {u"y", u"i"}), (Names{u"f_i"}));
}

// A ligature is passed over by its length and its one second glyph before the item is read: edits of
// the second component and of the length are seen by the next application.
TEST(GSUBGlyphIndex, LigatureSecondComponentAndLengthEditsAreSeen) {
    TGSUBTestFont font;
    TAbstractFeatureSetLookup* lookup = font.Set->AddLookup(&TGSUBLigatureLookup::Create);
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    TGSUBSimpleItem* fi = font.AddItem(sub->Items(), {{u"f"}, {u"i"}}, {{u"f_i"}});
    font.AddItem(sub->Items(), {{u"f"}, {u"x"}}, {{u"F_i"}});
    EXPECT_EQ(font.Shape(lookup, {u"f", u"i", u"f", u"x"}), (Names{u"f_i", u"F_i"}));
    // With y as second component, f i matches neither item and stays, while f y forms f_i.
    fi->Input().Items(1) = font.S(u"y");
    EXPECT_EQ(font.Shape(lookup, {u"f", u"i", u"f", u"y"}), (Names{u"f", u"i", u"f_i"}));
    TGlyphClass* second = font.Class({u"y"});
    fi->Input().Items(1) = second;
    // The class is already in the item when i joins it, so this edit touches neither the item nor
    // its input list, and the second component stops being a single glyph.
    second->AddGlyphByID(font.Id(u"i"));
    EXPECT_EQ(font.Shape(lookup, {u"f", u"i", u"f", u"y"}), (Names{u"f_i", u"f_i"}));
    // The item now needs f, then y or i, then x. In the next run the first f i is followed by f
    // and stays, while the second is followed by x and forms f_i.
    fi->Input().Add(font.S(u"x"));
    EXPECT_EQ(font.Shape(lookup, {u"f", u"i", u"f", u"i", u"x"}), (Names{u"f", u"i", u"f_i"}));
    // The run ends before the third component, so nothing is substituted.
    EXPECT_EQ(font.Shape(lookup, {u"f", u"i"}), (Names{u"f", u"i"}));
}

TEST(GSUBGlyphIndex, MultipleAndAlternateSeeAnEditedInput) {
    TGSUBTestFont font;
    TAbstractFeatureSetLookup* multiple = font.Set->AddLookup(&TGSUBMultipleLookup::Create);
    auto* multipleSub = static_cast<TAbstractGSUBSimpleLookupSub*>(multiple->AddSubTable());
    // The two output positions are a sequence here, so a becomes b c; in the alternate item below
    // they are choices, and index 1 picks a.2.
    TGSUBSimpleItem* split = font.AddItem(multipleSub->Items(), {{u"a"}}, {{u"b"}, {u"c"}});
    TAbstractFeatureSetLookup* alternate = font.Set->AddLookup(&TGSUBAlternateLookup::Create);
    auto* alternateSub = static_cast<TAbstractGSUBSimpleLookupSub*>(alternate->AddSubTable());
    TGSUBSimpleItem* choice = font.AddItem(alternateSub->Items(), {{u"a"}}, {{u"a.1"}, {u"a.2"}});
    EXPECT_EQ(font.Shape(multiple, {u"a", u"x"}), (Names{u"b", u"c", u"x"}));
    EXPECT_EQ(font.Shape(alternate, {u"a", u"x"}, 1), (Names{u"a.2", u"x"}));
    split->Input().Items(0) = font.S(u"x");
    choice->Input().Items(0) = font.S(u"x");
    EXPECT_EQ(font.Shape(multiple, {u"a", u"x"}), (Names{u"a", u"b", u"c"}));
    EXPECT_EQ(font.Shape(alternate, {u"a", u"x"}, 1), (Names{u"a", u"a.2"}));
}

// A class item maps the glyph by where it stands in the input class: the index keeps that place with the
// item, and a reordering of the class's members reaches the next application.
TEST(GSUBGlyphIndex, TheGlyphsPlaceInTheInputClassFollowsAnEdit) {
    struct Case {
        const char* Kind;
        TFeatureSetLookupClass Create;
        TPositions Output;
        int32_t AlternateIndex;
        Names Before;
        Names After;
    };
    // The input class is [b a], so a stands at place 1 and takes the second glyph of an output
    // class. Sorted by glyph id it becomes [a b]; a moves to place 0 and takes the first. The
    // output classes are not sorted along, which is why a.1 turns into b.1. For the alternate
    // case, index 1 first selects the position [b.1 a.1].
    const Case cases[] = {
        {"single", &TGSUBSingleLookup::Create, {{u"b.1", u"a.1"}}, 0, {u"a.1"}, {u"b.1"}},
        {"multiple",
         &TGSUBMultipleLookup::Create,
         {{u"b.1", u"a.1"}, {u"b.2", u"a.2"}},
         0,
         {u"a.1", u"a.2"},
         {u"b.1", u"b.2"}},
        {"alternate",
         &TGSUBAlternateLookup::Create,
         {{u"b.2", u"a.2"}, {u"b.1", u"a.1"}},
         1,
         {u"a.1"},
         {u"b.1"}},
    };
    for (const Case& c : cases) {
        TGSUBTestFont font;
        TAbstractFeatureSetLookup* lookup = font.Set->AddLookup(c.Create);
        auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        TGSUBSimpleItem* item = font.AddItem(sub->Items(), {{u"b", u"a"}}, c.Output);
        EXPECT_EQ(font.Shape(lookup, {u"a"}, c.AlternateIndex), c.Before) << c.Kind;
        // Reorders the members inside the class; the item, its input list and the set of matching
        // glyphs stay the same, so only the stored place can go out of date.
        item->Input().Items(0)->SortByGlyphId();
        EXPECT_EQ(font.Shape(lookup, {u"a"}, c.AlternateIndex), c.After) << c.Kind;
    }
}

} // namespace
} // namespace QM_UNITY_ID
