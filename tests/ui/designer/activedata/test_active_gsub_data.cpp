// The substitution and rule data under edit: which refreshes each operation asks for (the common set
// and the page's own), and what it leaves in the layout model, on subtables built in code.

#include "layout/gsub_test_font.h"

#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/glyph_class_reference_list.h"
#include "rtl/strings.h"
#include "ui/designer/activedata/active_gsub_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace QM_UNITY_ID {

using namespace qm;
using namespace qm::gsub_test;

namespace {

// Builds the text the expectations compare: the name at index i stands for the enumerator with
// value i, so each table of names must follow its enum's declaration order. The output has that
// order too, whatever order the changes were requested in. An empty set gives "", which is how the
// cases say that no refresh was asked for.
template <class TChange, size_t N>
std::string SetText(const TSet<TChange, 8>& aSet, const char* const (&aNames)[N]) {
    std::string text;
    for (size_t i = 0; i < N; ++i) {
        if (aSet.Contains(static_cast<TChange>(i))) {
            text += (text.empty() ? "" : " ") + std::string(aNames[i]);
        }
    }
    return text;
}

std::string CommonText(const TCommonDataChanges& aSet) {
    static const char* const names[] = {"Repaint", "SubTables", "Tree", "Flags", "Filter", "FilterList"};
    return SetText(aSet, names);
}

std::string SimpleText(const TSubSingleDataChanges& aSet) {
    static const char* const names[] = {"Repaint", "List", "Item", "Combos", "GlyphIn", "GlyphOut"};
    return SetText(aSet, names);
}

// The rule page's enum starts with RefCount, the reverse page's with List. The same pair of
// requests therefore reads "RefCount List" here and "List RefCount" in ReverseText, and the
// expected strings of the two case tables are not interchangeable.
std::string RuleText(const TChainedContextDataChanges& aSet) {
    static const char* const names[] = {"RefCount", "List"};
    return SetText(aSet, names);
}

std::string ReverseText(const TRevChainedContextDataChanges& aSet) {
    static const char* const names[] = {"List", "RefCount"};
    return SetText(aSet, names);
}

// A null glyph gives "-", so an absent glyph stays visible in the expected text instead of
// vanishing into an empty string.
std::string GlyphText(const TGlyphContainer* aGlyph) {
    return aGlyph != nullptr ? Utf16ToUtf8(aGlyph->Name()) : std::string("-");
}

// The member names joined by "+".
std::string ClassText(const TGlyphClass* aClass) {
    std::string text;
    if (aClass != nullptr) {
        for (const TGlyphContainer* glyph : aClass->Glyphs()) {
            text += (text.empty() ? "" : "+") + GlyphText(glyph);
        }
    }
    return text;
}

// The classes in the order given, the entry at aSelected marked "*", joined by blanks.
std::string ListText(const TGlyphClassReferenceList* aList, int32_t aSelected, bool aReversed = false) {
    if (aList == nullptr) {
        return "";
    }
    std::string text;
    // aSelected is compared with the position shown, not with the stored index, so a reversed list
    // needs the reversed selection as well. With "b c a" stored, aReversed set and aSelected 1,
    // the entries are read at 2, 1 and 0, and the result is "a c* b".
    const int32_t count = aList->Count();
    for (int32_t i = 0; i < count; ++i) {
        text += (i == 0 ? "" : " ") + ClassText(aList->Items(aReversed ? count - i - 1 : i)) +
                (i == aSelected ? "*" : "");
    }
    return text;
}

// "lookup@sequence" per entry, the selected one marked "*".
std::string SubstText(const TContextSubstTableList* aList, int32_t aSelected) {
    if (aList == nullptr) {
        return "";
    }
    std::string text;
    for (int32_t i = 0; i < aList->Count(); ++i) {
        // The lookup's name identifies the entry in the text, which is why the fixtures name each
        // lookup they put into a rule. The number after "@" is the sequence index stored in the
        // entry, not its position in the list.
        const TContextSubstTable* entry = aList->Items(i);
        text += (i == 0 ? "" : " ") + Utf16ToUtf8(entry->Table()->Name()) + "@" +
                std::to_string(entry->Sequence()) + (i == aSelected ? "*" : "");
    }
    return text;
}

// Three separators keep the levels apart: "+" joins the glyphs of one class, "|" the classes of
// one side, and ">" the two sides. A ligature of f and i reads "f|i>f_i", a single substitution of
// two glyphs "a+c>x". An item without classes gives ">", which differs from the "-" of no item at
// all.
std::string ItemText(const TGSUBSimpleItem* aItem) {
    if (aItem == nullptr) {
        return "-";
    }
    auto side = [](const TGlyphClassReferenceList& aList) {
        std::string text;
        for (int32_t i = 0; i < aList.Count(); ++i) {
            text += (i == 0 ? "" : "|") + ClassText(aList.Items(i));
        }
        return text;
    };
    return side(aItem->Input()) + ">" + side(aItem->Output());
}

// Writes the pairs in list order, so an expected string checks the order of the flat list as well
// as its content.
std::string FlatText(const TFlatItemList& aList) {
    std::string text;
    for (const TFlatListItem* pair : aList) {
        text += (text.empty() ? "" : " ") + GlyphText(pair->Left) + ">" + GlyphText(pair->Right);
    }
    return text;
}

// Common base of the page fixtures. The test font supplies the feature set and the short helpers
// for glyphs, classes and items; what is added here are a class without glyphs, lookups with a
// readable name, and a check that a class is still in the set's list.
class ActiveGSUBData : public ::testing::Test, public TGSUBTestFont {
protected:
    TGlyphClass* EmptyClass() {
        auto glyphClass = std::make_unique<TGlyphClass>(Set.get(), TGlyphClassSource::gcsFont);
        glyphClass->SetName(u"empty");
        // The plain pointer has to be taken before the move below, which hands the class to the
        // set's list and leaves glyphClass null. The caller gets a pointer it doesn't own.
        TGlyphClass* result = glyphClass.get();
        Set->GlyphClasses()->Add(std::move(glyphClass));
        return result;
    }
    // TLookupClass picks the kind of lookup through its static Create, which AddLookup receives as
    // a factory. The set keeps the lookup, and the returned pointer is for use within the test.
    template <class TLookupClass> TAbstractFeatureSetLookup* NamedLookup(const std::u16string& aName) {
        TAbstractFeatureSetLookup* lookup = Set->AddLookup(&TLookupClass::Create);
        lookup->SetName(aName);
        return lookup;
    }
    // Tells whether a class is still registered in the set. The tests use it after deletions,
    // since taking a class out of an item or a rule must not take it out of the font's class list.
    bool Listed(TGlyphClass* aClass) const { return Set->GlyphClasses()->IndexOf(aClass) >= 0; }
};

// ---------------------------------------------------------------------------------------------------------
// Single, multiple, alternate and ligature substitution

class ActiveGSUBSimple : public ActiveGSUBData {
protected:
    ActiveGSUBSimple() {
        fLookup = NamedLookup<TGSUBSingleLookup>(u"single");
        fSub = static_cast<TAbstractGSUBSimpleLookupSub*>(fLookup->AddSubTable());
        fB = AddItem(fSub->Items(), {{u"b"}}, {{u"b.1"}});
        fAC = AddItem(fSub->Items(), {{u"a", u"c"}}, {{u"x"}});
        fD = AddItem(fSub->Items(), {{u"d"}}, {{u"y"}});
        // The items were added as b, a+c, d. Sorting puts a+c first, and the expected texts build
        // on the order a+c, b, d: selecting the subtable selects its first item, so the cases
        // begin with fAC.
        fSub->SortItems();
        // A second subtable of the same lookup holds an item that is valid in itself but foreign
        // to fSub. With it the tests can check that selecting and deleting go by membership in the
        // current subtable.
        auto* other = static_cast<TAbstractGSUBSimpleLookupSub*>(fLookup->AddSubTable());
        fStranger = AddItem(other->Items(), {{u"e"}}, {{u"z"}});
    }
    // Puts the whole visible state into one string: the selected item, the input and output glyph
    // chosen, then all items of the subtable in order. Any side effect of an operation on another
    // part thus fails the same comparison. Without a subtable the brackets stay empty.
    std::string Model(TActiveGSUBSimpleData& aData) const {
        std::string items;
        if (aData.SubTable() != nullptr) {
            for (const TGSUBSimpleItem* item : aData.SubTable()->Items()) {
                items += (items.empty() ? "" : ",") + ItemText(item);
            }
        }
        return ItemText(aData.SelectedItem()) + " in=" + GlyphText(aData.GlyphInput()) +
               " out=" + GlyphText(aData.GlyphOutput()) + " [" + items + "]";
    }

    TAbstractFeatureSetLookup* fLookup = nullptr;
    TAbstractGSUBSimpleLookupSub* fSub = nullptr;
    TGSUBSimpleItem* fB = nullptr;
    // These pointers don't own their items. The case table deletes this one, so no later step may
    // use fAC: the cases that select it must come before "delete the first item".
    TGSUBSimpleItem* fAC = nullptr;
    TGSUBSimpleItem* fD = nullptr;
    TGSUBSimpleItem* fStranger = nullptr;
};

TEST_F(ActiveGSUBSimple, OperationsAskForTheirRefreshes) {
    // One step of a sequence: the operation, the common and the page's own refreshes it must ask
    // for, and the state it must leave. The operations capture by reference and read the fixture's
    // members when they run, not when the table is built.
    struct Case {
        const char* Name;
        std::function<void(TActiveGSUBSimpleData&)> Operation;
        std::string Common;
        std::string Own;
        std::string Model;
    };
    const std::string all = "[a+c>x,b>b.1,d>y]";
    // The steps run on one data object, each starting from the state the previous one left, so
    // their order is part of the test. Deleting the last item moves the selection to the one
    // before it (e to d), deleting the first moves it to the next (a+c to b). Setting a glyph or
    // flags already in place still asks for the page's refresh, while choosing the selected item
    // again, or one of another subtable, asks for nothing.
    const std::vector<Case> cases = {
        {"select the subtable", [&](TActiveGSUBSimpleData& d) { d.SetSubTable(fLookup, fSub); },
         "Repaint Tree Flags FilterList", "List Item Combos GlyphIn GlyphOut", "a+c>x in=a out=x " + all},
        {"the same item", [&](TActiveGSUBSimpleData& d) { d.SetSelectedItem(fAC); }, "", "",
         "a+c>x in=a out=x " + all},
        {"an item of another subtable", [&](TActiveGSUBSimpleData& d) { d.SetSelectedItem(fStranger); }, "",
         "", "a+c>x in=a out=x " + all},
        {"another item", [&](TActiveGSUBSimpleData& d) { d.SetSelectedItem(fB); }, "",
         "Item Combos GlyphIn GlyphOut", "b>b.1 in=b out=b.1 " + all},
        {"the input glyph shown", [&](TActiveGSUBSimpleData& d) { d.SetGlyphInput(G(u"b")); }, "", "GlyphIn",
         "b>b.1 in=b out=b.1 " + all},
        {"another output glyph", [&](TActiveGSUBSimpleData& d) { d.SetGlyphOutput(G(u"z")); }, "", "GlyphOut",
         "b>b.1 in=b out=z " + all},
        {"the same flags", [&](TActiveGSUBSimpleData& d) { d.SetFlags(0x10000); }, "", "Repaint Combos",
         "b>b.1 in=b out=z " + all},
        {"new flags", [&](TActiveGSUBSimpleData& d) { d.SetFlags(lfIgnoreMarks); }, "Repaint Flags",
         "Repaint Combos", "b>b.1 in=b out=z " + all},
        {"add an item",
         [&](TActiveGSUBSimpleData& d) {
             // The item is complete before it is handed over, since AddItem selects it at once and
             // the glyphs shown, e and z, come from its classes. It ends up behind d, which makes
             // it the last item for the next step.
             auto item = std::make_unique<TGSUBSimpleItem>(Set.get());
             item->Input().Add(S(u"e"));
             item->Output().Add(S(u"z"));
             d.AddItem(std::move(item));
         },
         "Tree", "List Item Combos GlyphIn GlyphOut", "e>z in=e out=z [a+c>x,b>b.1,d>y,e>z]"},
        {"delete the last item", [&](TActiveGSUBSimpleData& d) { d.DeleteSelectedItem(); }, "Tree",
         "List Item Combos GlyphIn GlyphOut", "d>y in=d out=y " + all},
        {"input changed", [&](TActiveGSUBSimpleData& d) { d.InputChanged(); }, "Repaint Tree",
         "List Combos GlyphIn", "d>y in=d out=y " + all},
        {"output changed", [&](TActiveGSUBSimpleData& d) { d.OutputChanged(); }, "Repaint Tree",
         "List Combos GlyphOut", "d>y in=d out=y " + all},
        {"rebuild", [&](TActiveGSUBSimpleData& d) { d.ForceRebuildSelectedItem(); }, "Repaint Tree",
         "List Combos", "d>y in=d out=y " + all},
        {"the first item", [&](TActiveGSUBSimpleData& d) { d.SetSelectedItem(fAC); }, "",
         "Item Combos GlyphIn GlyphOut", "a+c>x in=a out=x " + all},
        {"delete the first item", [&](TActiveGSUBSimpleData& d) { d.DeleteSelectedItem(); }, "Tree",
         "List Item Combos GlyphIn GlyphOut", "b>b.1 in=b out=b.1 [b>b.1,d>y]"},
        {"select none", [&](TActiveGSUBSimpleData& d) { d.SetSelectedItem(nullptr); }, "",
         "Item Combos GlyphIn GlyphOut", "- in=- out=- [b>b.1,d>y]"},
        {"delete with none selected", [&](TActiveGSUBSimpleData& d) { d.DeleteSelectedItem(); }, "", "",
         "- in=- out=- [b>b.1,d>y]"},
        {"init", [&](TActiveGSUBSimpleData& d) { d.Init(); }, "Repaint Tree Flags FilterList",
         "List Item Combos GlyphIn GlyphOut", "b>b.1 in=b out=b.1 [b>b.1,d>y]"},
    };
    TActiveGSUBSimpleData data(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Requests add up until they are cleared. Without this, each step would also report the
        // refreshes of the steps before it.
        data.ClearChanges();
        c.Operation(data);
        // The sets are compared as a whole, so a superfluous refresh fails just as a missing one
        // does.
        EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), c.Common);
        EXPECT_EQ(SimpleText(data.RequiredAdditionalUpdatesUI()), c.Own);
        EXPECT_EQ(Model(data), c.Model);
    }
    // The flags set midway were written to the lookup itself and have outlived the later steps,
    // the final Init included.
    EXPECT_EQ(fLookup->Flags(), lfIgnoreMarks);
    // The deleted items' classes stay in the class list.
    EXPECT_TRUE(Listed(S(u"e")));
    EXPECT_TRUE(Listed(S(u"x")));

    // Init left b selected in the list b, d. The first delete removes b and moves the selection to
    // d, the second removes d and empties the subtable, so there is no neighbour left to select.
    data.DeleteSelectedItem();
    data.ClearChanges();
    data.DeleteSelectedItem();
    EXPECT_EQ(data.SelectedItem(), nullptr);
    EXPECT_EQ(fSub->Items().Count(), 0);
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "");
    // The emptied subtable takes an item again.
    data.AddItem(std::make_unique<TGSUBSimpleItem>(Set.get()));
    EXPECT_EQ(fSub->Items().Count(), 1);
    // The item without classes is selected, which gives ">" where no selection would give "-".
    // Both glyphs are "-" because there is no class to take them from.
    EXPECT_EQ(Model(data), "> in=- out=- [>]");
}

// A chained rule subtable handed to the page for simple substitutions counts as no subtable. The
// operations that follow must then change neither the model nor the refresh sets.
TEST_F(ActiveGSUBSimple, WithoutItsKindOfSubtableNothingChanges) {
    TAbstractFeatureSetLookup* rules = NamedLookup<TGSUBChainedContextLookup>(u"rules");
    TAbstractFeatureSetLookupSub* ruleSub = rules->AddSubTable();
    TActiveGSUBSimpleData data(nullptr);
    data.SetSubTable(rules, ruleSub);
    EXPECT_EQ(data.SubTable(), nullptr);
    // Item and the two glyph refreshes are missing here because no item was selected before and
    // none is selected now; the list and the combos are asked for all the same.
    EXPECT_EQ(SimpleText(data.RequiredAdditionalUpdatesUI()), "List Combos");
    data.ClearChanges();
    data.SetSelectedItem(fAC);
    data.AddItem(std::make_unique<TGSUBSimpleItem>(Set.get()));
    data.DeleteSelectedItem();
    // The selection is filled directly, without any check for membership. SelectionDelete
    // therefore has to hold back by itself, and the count of 3 below shows that b was left in its
    // subtable.
    data.Selection().Add(fB);
    data.SelectionDelete();
    EXPECT_EQ(SimpleText(data.RequiredAdditionalUpdatesUI()), "");
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "");
    EXPECT_EQ(data.SelectedItem(), nullptr);
    EXPECT_EQ(fSub->Items().Count(), 3);
    EXPECT_EQ(FlatText(data.SingleSubsList()), "");
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "");
    // A lookup without subtables: no subtable, the flags of Init.
    TActiveGSUBSimpleData none(nullptr);
    none.SetLookup(NamedLookup<TGSUBLigatureLookup>(u"empty"));
    EXPECT_EQ(none.LookupSub(), nullptr);
    // SetLookup also asks for SubTables, which SetSubTable on a first selection does not, as the
    // case table above shows.
    EXPECT_EQ(CommonText(none.RequiredUpdatesUI()), "Repaint SubTables Tree Flags FilterList");
}

TEST_F(ActiveGSUBSimple, SelectionDeleteRemovesOnlyItsOwnItems) {
    TActiveGSUBSimpleData data(nullptr);
    data.SetSubTable(fLookup, fSub);
    // The foreign item is placed between two of fSub's own, so a deletion that stopped at the
    // first stranger would leave d behind and fail the check of the remaining items.
    data.Selection().Add(fAC);
    data.Selection().Add(fStranger);
    data.Selection().Add(fD);
    data.ClearChanges();
    data.SelectionDelete();
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "Tree");
    EXPECT_EQ(SimpleText(data.RequiredAdditionalUpdatesUI()), "List Item Combos GlyphIn GlyphOut");
    // The selected item a+c was among those deleted. Unlike DeleteSelectedItem, which moves on to
    // a neighbour, SelectionDelete leaves no item selected although b remains.
    EXPECT_EQ(Model(data), "- in=- out=- [b>b.1]");
    // The selection ends up empty, with the foreign item dropped from it as well, while that item
    // keeps its input class in the other subtable.
    EXPECT_EQ(data.Selection().Count(), 0);
    EXPECT_EQ(fStranger->Input().Count(), 1);
    // A deleted item leaves the selection for SelectionDelete too.
    data.SetSelectedItem(fB);
    // The selection holds plain pointers to items. DeleteSelectedItem must take its item out of
    // there too, or the selection would go on naming an item that is no longer in the subtable.
    data.Selection().Add(fB);
    data.DeleteSelectedItem();
    EXPECT_EQ(data.Selection().Count(), 0);
}

// Input and Output give one list of glyph names per class. EmptyOutputClass adds an output class
// without glyphs, a different situation from having no output class at all; both must give an
// empty list. Kind is the lookup type passed to AddLookup.
struct FlatCase {
    const char* Name;
    int32_t Kind;
    TPositions Input;
    TPositions Output;
    bool EmptyOutputClass;
    std::string Pairs;
};

// With exactly one output glyph each input glyph is paired with it: a, b, c to x gives three
// pairs. Otherwise glyphs are paired by position until the shorter class ends, so a, b, c to x, y
// gives a>x b>y and c gets no pair. Just the first class of each side counts, and the multiple and
// ligature kinds give no pairs.
TEST_F(ActiveGSUBData, FlatListIsManyToOneElseByPosition) {
    const std::vector<FlatCase> cases = {
        {"three to one", 11, {{u"a", u"b", u"c"}}, {{u"x"}}, false, "a>x b>x c>x"},
        {"three to two", 11, {{u"a", u"b", u"c"}}, {{u"x", u"y"}}, false, "a>x b>y"},
        {"one to three", 11, {{u"a"}}, {{u"x", u"y", u"z"}}, false, "a>x"},
        {"two to two", 11, {{u"b", u"a"}}, {{u"b.1", u"a.1"}}, false, "b>b.1 a>a.1"},
        {"one to one", 11, {{u"a"}}, {{u"x"}}, false, "a>x"},
        {"only the first classes", 11, {{u"a", u"b"}, {u"c"}}, {{u"x", u"y"}, {u"z"}}, false, "a>x b>y"},
        {"to an empty class", 11, {{u"a", u"b"}}, {}, true, ""},
        {"no output", 11, {{u"a", u"b"}}, {}, false, ""},
        {"no input", 11, {}, {{u"x"}}, false, ""},
        {"a multiple substitution", 12, {{u"a", u"b", u"c"}}, {{u"x"}}, false, ""},
        {"a ligature", 14, {{u"f"}, {u"i"}}, {{u"f_i"}}, false, ""},
    };
    for (const FlatCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAbstractFeatureSetLookup* lookup = Set->AddLookup(c.Kind);
        auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        TGSUBSimpleItem* item = AddItem(sub->Items(), c.Input, c.Output);
        if (c.EmptyOutputClass) {
            item->Output().Add(EmptyClass());
        }
        TActiveGSUBSimpleData data(nullptr);
        data.SetSubTable(lookup, sub);
        // Selecting the subtable must have selected its only item. This is an ASSERT because the
        // checks below would mean nothing for any other selection.
        ASSERT_EQ(data.SelectedItem(), item);
        // The list is built on demand, so the order of these three checks matters: it is invalid
        // after the selection, built by the call in the middle, and valid afterwards. That holds
        // for an empty result too, so validity can't be read from the number of pairs.
        EXPECT_FALSE(data.ValidSingleSubsList());
        EXPECT_EQ(FlatText(data.SingleSubsList()), c.Pairs);
        EXPECT_TRUE(data.ValidSingleSubsList());
    }
}

TEST_F(ActiveGSUBSimple, FlatListIsBuiltOncePerItemAndChange) {
    TActiveGSUBSimpleData data(nullptr);
    data.SetSubTable(fLookup, fSub);
    EXPECT_EQ(FlatText(data.SingleSubsList()), "a>x c>x");
    // Keeping the address of the first pair lets the test tell a list that was kept from one
    // rebuilt with equal content. Choosing the same item again must keep it, since nothing the
    // list depends on has changed.
    const TFlatListItem* first = data.SingleSubsList().Items(0);
    data.ClearChanges();
    data.SetSelectedItem(fAC);
    EXPECT_TRUE(data.ValidSingleSubsList());
    EXPECT_EQ(data.SingleSubsList().Items(0), first);
    EXPECT_EQ(SimpleText(data.RequiredAdditionalUpdatesUI()), "");

    // The page changes the output class in place: the list follows only after OutputChanged.
    fAC->Output().SetItems(0, Class({u"x", u"y"}));
    EXPECT_EQ(FlatText(data.SingleSubsList()), "a>x c>x");
    // Until this call the list still shows the old pairs, since the data object isn't told of
    // edits made directly in the model. The output class now has two glyphs, which ends the
    // many-to-one pairing: c goes with y by position instead of with x.
    data.OutputChanged();
    EXPECT_FALSE(data.ValidSingleSubsList());
    EXPECT_EQ(FlatText(data.SingleSubsList()), "a>x c>y");
    // The same for the input side. Three input glyphs against the two output glyphs x and y leave
    // the third, c, without a pair.
    fAC->Input().SetItems(0, Class({u"a", u"b", u"c"}));
    data.InputChanged();
    EXPECT_EQ(FlatText(data.SingleSubsList()), "a>x b>y");

    // Another item makes the list invalid without any model change, because it belongs to the
    // selected item. With no item selected it is simply empty.
    data.SetSelectedItem(fB);
    EXPECT_FALSE(data.ValidSingleSubsList());
    EXPECT_EQ(FlatText(data.SingleSubsList()), "b>b.1");
    data.SetSelectedItem(nullptr);
    EXPECT_EQ(FlatText(data.SingleSubsList()), "");
    data.SetSelectedItem(fD);
    data.ForceRebuildSelectedItem();
    EXPECT_FALSE(data.ValidSingleSubsList());
    EXPECT_EQ(FlatText(data.SingleSubsList()), "d>y");
}

struct PreviewCase {
    const char* Name;
    int32_t Kind;
    TPositions Input;
    TPositions Output;
    std::string Preview;
};

TEST_F(ActiveGSUBData, PreviewTextOfTheSelectedItem) {
    const std::vector<PreviewCase> cases = {
        {"a ligature", 14, {{u"f"}, {u"f"}, {u"i"}}, {{u"f_f_i"}}, "/f/f/i"},
        {"a ligature of classes", 14, {{u"F", u"f"}, {u"i", u"I"}}, {{u"F_i", u"f_i"}}, "/F/i"},
        {"a single substitution", 11, {{u"b", u"a"}}, {{u"b.1", u"a.1"}}, "/b"},
        {"a multiple substitution", 12, {{u"c"}}, {{u"x"}, {u"y"}}, "/c"},
        {"an alternate substitution", 13, {{u"d"}, {u"e"}}, {{u"x"}, {u"y"}}, "/d"},
        {"no input", 11, {}, {{u"x"}}, ""},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAbstractFeatureSetLookup* lookup = Set->AddLookup(c.Kind);
        auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        AddItem(sub->Items(), c.Input, c.Output);
        TActiveGSUBSimpleData data(nullptr);
        data.SetSubTable(lookup, sub);
        EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), c.Preview);
    }
    // A class without glyphs contributes nothing.
    TAbstractFeatureSetLookup* ligatures = Set->AddLookup(14);
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(ligatures->AddSubTable());
    TGSUBSimpleItem* item = AddItem(sub->Items(), {{u"f"}}, {{u"f_i"}});
    // The class without glyphs sits between f and i, so the test also shows that the classes after
    // it are still read and that no lone slash is left in its place.
    item->Input().Add(EmptyClass());
    item->Input().Add(S(u"i"));
    TActiveGSUBSimpleData data(nullptr);
    data.SetSubTable(ligatures, sub);
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "/f/i");
    data.SetSelectedItem(nullptr);
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "");
}

// ---------------------------------------------------------------------------------------------------------
// Contextual and chained contextual rules

class ActiveChainedContext : public ActiveGSUBData {
protected:
    ActiveChainedContext() {
        fL1 = NamedLookup<TGSUBSingleLookup>(u"L1");
        fL2 = NamedLookup<TGSUBSingleLookup>(u"L2");
        fLookup = NamedLookup<TGSUBChainedContextLookup>(u"chain");
        fSub = static_cast<TAbstractContextBaseLookupSub*>(fLookup->AddSubTable());
        // Rule 0 has one class in each list, rule 1 has no input class at all, so switching to it
        // tests a selection in an empty list. The exclusion added last belongs to the subtable,
        // not to a rule, and thus shows up whichever rule is selected.
        TContextRule* first = AddRule({u"b"}, {u"a"}, {u"c"});
        first->SubstTables().Add(fL1, 0);
        TContextRule* second = AddRule({u"e"}, {}, {u"d"});
        second->SubstTables().Add(fL1, 0);
        fSub->InputExcl().Add(S(u"x"));
    }
    // A rule of one-glyph classes; aBackTrack as stored, nearest glyph first.
    TContextRule* AddRule(const std::vector<std::u16string>& aBackTrack,
                          const std::vector<std::u16string>& aInput,
                          const std::vector<std::u16string>& aLookAhead) {
        // The rule is filled first and then moved into fSub, behind the existing ones. The
        // constructor's rules have the indexes 0 and 1, so the next one added by a test gets index
        // 2.
        auto rule = std::make_unique<TContextRule>(Set.get());
        for (const auto& name : aBackTrack) {
            rule->BackTrack().Add(S(name));
        }
        for (const auto& name : aInput) {
            rule->Input().Add(S(name));
        }
        for (const auto& name : aLookAhead) {
            rule->LookAhead().Add(S(name));
        }
        TContextRule* result = rule.get();
        fSub->Rules().Add(std::move(rule));
        return result;
    }
    // The rule's lists as the page shows them (the backtrack in reading order), selections marked, and
    // the subtable's exclusion lists.
    static std::string Model(const TActiveChainedContextData& aData) {
        std::string text = "r" + (aData.SelectedRuleIndex() < 0 ? std::string("-")
                                                                : std::to_string(aData.SelectedRuleIndex()));
        // The lists of a rule are written just when one is selected, the exclusion lists whenever
        // there is a subtable. "r- ex[|x|i]" is thus a valid state: no rule, but exclusions that
        // can still be edited.
        if (aData.SelectedRule() != nullptr) {
            // The reversed selection and the reversed flag are passed together, as the mark would
            // otherwise fall on the wrong class.
            text += " bt[" + ListText(aData.BackTrack(), aData.SelectedBackTrackReversed(), true) + "] in[" +
                    ListText(aData.Input(), aData.SelectedInput()) + "] la[" +
                    ListText(aData.LookAhead(), aData.SelectedLookAhead()) + "] st[" +
                    SubstText(aData.SubstTables(), aData.SelectedSubstTable()) + "]";
        }
        if (aData.SubTable() != nullptr) {
            text += " ex[" + ListText(aData.BackTrackExcl(), aData.SelectedBackTrackExcl()) + "|" +
                    ListText(aData.InputExcl(), aData.SelectedInputExcl()) + "|" +
                    ListText(aData.LookAheadExcl(), aData.SelectedLookAheadExcl()) + "]";
        }
        return text;
    }

    TAbstractFeatureSetLookup* fL1 = nullptr;
    TAbstractFeatureSetLookup* fL2 = nullptr;
    TAbstractFeatureSetLookup* fLookup = nullptr;
    TAbstractContextBaseLookupSub* fSub = nullptr;
};

TEST_F(ActiveChainedContext, OperationsAskForTheirRefreshes) {
    struct Case {
        const char* Name;
        std::function<void(TActiveChainedContextData&)> Operation;
        std::string Common;
        std::string Own;
        std::string Model;
    };
    const std::string ex = " ex[|x|]";
    // The steps again build on each other. Changing a selection inside a list asks for no refresh,
    // while choosing another rule asks for List. Deleting a class asks for Tree, adding one
    // doesn't; adding or removing a lookup asks for both Tree and RefCount. Positions past the end
    // are ignored, whereas a negative one clears the selection. Going to no rule also clears the
    // marks in the exclusion lists, and going back to a rule sets them again.
    const std::vector<Case> cases = {
        {"select the subtable", [&](TActiveChainedContextData& d) { d.SetSubTable(fLookup, fSub); },
         "Repaint Tree Flags FilterList", "List", "r0 bt[b*] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"add a backtrack class", [&](TActiveChainedContextData& d) { d.AddBackTrack(S(u"x")); }, "", "List",
         "r0 bt[b x*] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"the backtrack class up", [&](TActiveChainedContextData& d) { d.MoveSelectedBacktrack(true); }, "",
         "List", "r0 bt[x* b] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"up past the top", [&](TActiveChainedContextData& d) { d.MoveSelectedBacktrack(true); }, "", "",
         "r0 bt[x* b] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"and down", [&](TActiveChainedContextData& d) { d.MoveSelectedBacktrack(false); }, "", "List",
         "r0 bt[b x*] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"down past the bottom", [&](TActiveChainedContextData& d) { d.MoveSelectedBacktrack(false); }, "",
         "", "r0 bt[b x*] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"the first shown", [&](TActiveChainedContextData& d) { d.SetSelectedBackTrackReversed(0); }, "", "",
         "r0 bt[b* x] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"one past the last shown", [&](TActiveChainedContextData& d) { d.SetSelectedBackTrackReversed(2); },
         "", "", "r0 bt[b* x] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"a negative one", [&](TActiveChainedContextData& d) { d.SetSelectedBackTrackReversed(-5); }, "", "",
         "r0 bt[b x] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"move without a selection", [&](TActiveChainedContextData& d) { d.MoveSelectedBacktrack(false); },
         "", "", "r0 bt[b x] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"delete without a selection", [&](TActiveChainedContextData& d) { d.DeleteBackTrack(); }, "", "",
         "r0 bt[b x] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"the farthest stored", [&](TActiveChainedContextData& d) { d.SetSelectedBackTrack(1); }, "", "",
         "r0 bt[b* x] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"delete it", [&](TActiveChainedContextData& d) { d.DeleteBackTrack(); }, "Tree", "List",
         "r0 bt[x*] in[a*] la[c*] st[L1@0*] ex[|x*|]"},
        {"add an input class", [&](TActiveChainedContextData& d) { d.AddInput(S(u"y")); }, "", "List",
         "r0 bt[x*] in[a y*] la[c*] st[L1@0*] ex[|x*|]"},
        {"the last input down", [&](TActiveChainedContextData& d) { d.MoveInput(1, false); }, "", "",
         "r0 bt[x*] in[a y*] la[c*] st[L1@0*] ex[|x*|]"},
        {"an input outside the list up", [&](TActiveChainedContextData& d) { d.MoveInput(5, true); }, "", "",
         "r0 bt[x*] in[a y*] la[c*] st[L1@0*] ex[|x*|]"},
        {"the last input up", [&](TActiveChainedContextData& d) { d.MoveInput(1, true); }, "", "List",
         "r0 bt[x*] in[y* a] la[c*] st[L1@0*] ex[|x*|]"},
        {"add a lookup", [&](TActiveChainedContextData& d) { d.AddSubstTable(fL2); }, "Tree", "RefCount List",
         "r0 bt[x*] in[y* a] la[c*] st[L1@0 L2@0*] ex[|x*|]"},
        {"its sequence index", [&](TActiveChainedContextData& d) { d.SetSequence(1); }, "", "",
         "r0 bt[x*] in[y* a] la[c*] st[L1@0 L2@1*] ex[|x*|]"},
        {"the lookup up", [&](TActiveChainedContextData& d) { d.MoveSubst(1, true); }, "", "List",
         "r0 bt[x*] in[y* a] la[c*] st[L2@1* L1@0] ex[|x*|]"},
        {"delete it", [&](TActiveChainedContextData& d) { d.DeleteSubstTable(); }, "Tree", "RefCount List",
         "r0 bt[x*] in[y* a] la[c*] st[L1@0*] ex[|x*|]"},
        {"delete the only lookahead", [&](TActiveChainedContextData& d) { d.DeleteLookAhead(); }, "Tree",
         "List", "r0 bt[x*] in[y* a] la[] st[L1@0*] ex[|x*|]"},
        {"delete again", [&](TActiveChainedContextData& d) { d.DeleteLookAhead(); }, "", "",
         "r0 bt[x*] in[y* a] la[] st[L1@0*] ex[|x*|]"},
        {"move in the empty lookahead", [&](TActiveChainedContextData& d) { d.MoveLookahead(0, false); }, "",
         "", "r0 bt[x*] in[y* a] la[] st[L1@0*] ex[|x*|]"},
        {"the lookups changed", [&](TActiveChainedContextData& d) { d.SubstTablesChanged(); }, "Tree",
         "RefCount List", "r0 bt[x*] in[y* a] la[] st[L1@0] ex[|x*|]"},
        {"a sequence index without a selection", [&](TActiveChainedContextData& d) { d.SetSequence(9); }, "",
         "", "r0 bt[x*] in[y* a] la[] st[L1@0] ex[|x*|]"},
        {"add an input exclusion", [&](TActiveChainedContextData& d) { d.AddInputExcl(S(u"z")); }, "", "List",
         "r0 bt[x*] in[y* a] la[] st[L1@0] ex[|x z*|]"},
        {"add a lookahead exclusion", [&](TActiveChainedContextData& d) { d.AddLookAheadExcl(S(u"i")); }, "",
         "List", "r0 bt[x*] in[y* a] la[] st[L1@0] ex[|x z*|i*]"},
        {"delete the input exclusion", [&](TActiveChainedContextData& d) { d.DeleteInputExcl(); }, "Tree",
         "List", "r0 bt[x*] in[y* a] la[] st[L1@0] ex[|x*|i*]"},
        {"select the other rule", [&](TActiveChainedContextData& d) { d.SetSelectedRuleIndex(1); }, "",
         "List", "r1 bt[e*] in[] la[d*] st[L1@0*] ex[|x*|i*]"},
        {"a rule past the end", [&](TActiveChainedContextData& d) { d.SetSelectedRuleIndex(2); }, "", "",
         "r1 bt[e*] in[] la[d*] st[L1@0*] ex[|x*|i*]"},
        {"an input selection in the empty list", [&](TActiveChainedContextData& d) { d.SetSelectedInput(0); },
         "", "", "r1 bt[e*] in[] la[d*] st[L1@0*] ex[|x*|i*]"},
        {"no rule", [&](TActiveChainedContextData& d) { d.SetSelectedRuleIndex(-1); }, "", "List",
         "r- ex[|x|i]"},
        {"add without a rule",
         [&](TActiveChainedContextData& d) {
             // Each of these works on a list of the selected rule. With none selected they must
             // all do nothing, and one text for the state after the whole group is enough to show
             // it.
             d.AddInput(S(u"y"));
             d.AddBackTrack(S(u"y"));
             d.AddSubstTable(fL2);
             d.DeleteLookAhead();
             d.MoveInput(0, false);
             d.MoveSelectedBacktrack(true);
         },
         "", "", "r- ex[|x|i]"},
        {"init", [&](TActiveChainedContextData& d) { d.Init(); }, "Repaint Tree Flags FilterList", "List",
         "r0 bt[x*] in[y* a] la[] st[L1@0*] ex[|x*|i*]"},
    };
    TActiveChainedContextData data(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        data.ClearChanges();
        c.Operation(data);
        EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), c.Common);
        EXPECT_EQ(RuleText(data.RequiredAdditionalUpdatesUI()), c.Own);
        EXPECT_EQ(Model(data), c.Model);
    }
    // Stored nearest glyph first; the classes taken out of the rule are still the class list's.
    EXPECT_EQ(ListText(&fSub->Rules().Items(0)->BackTrack(), -1), "x");
    // The rule is read from the subtable rather than through the data object, which shows that the
    // moves changed the model and not just the page's view of it.
    EXPECT_EQ(ListText(&fSub->Rules().Items(0)->Input(), -1), "y a");
    // b was deleted from the backtrack, c from the lookahead and z from the input exclusions. Each
    // must still be listed and still hold its glyph.
    for (const char16_t* name : {u"b", u"c", u"z"}) {
        EXPECT_TRUE(Listed(S(name)));
        EXPECT_EQ(ClassText(S(name)), Utf16ToUtf8(name));
    }
    EXPECT_EQ(fSub->Rules().Count(), 2);
}

TEST_F(ActiveChainedContext, BackTrackIsShownInReadingOrder) {
    TActiveChainedContextData data(nullptr);
    data.SetSubTable(fLookup, fSub);
    data.SetSelectedRuleIndex(1);
    data.DeleteBackTrack();
    // Rule 1 had the one backtrack class e. Deleting the last class leaves nothing to select, and
    // both ways of counting then use -1.
    EXPECT_EQ(data.SelectedBackTrackReversed(), -1);
    data.AddBackTrack(S(u"a"));
    data.AddBackTrack(S(u"b"));
    // New classes go to the front of the stored list: a, then b, is stored as "b a" and shown as
    // "a b". The shown position is count - 1 - stored, so with two classes the new one, stored at
    // 0, is shown at 1, and choosing shown position 0 gives stored index 1.
    EXPECT_EQ(ListText(data.BackTrack(), -1), "b a");
    EXPECT_EQ(ListText(data.BackTrack(), -1, true), "a b");
    EXPECT_EQ(data.SelectedBackTrack(), 0);
    EXPECT_EQ(data.SelectedBackTrackReversed(), 1);
    data.SetSelectedBackTrackReversed(0);
    EXPECT_EQ(data.SelectedBackTrack(), 1);
    data.AddBackTrack(S(u"c"));
    // The newest is nearest the input: shown last.
    EXPECT_EQ(ListText(data.BackTrack(), data.SelectedBackTrackReversed(), true), "a b c*");
    // Up means up in the list shown, which is towards the end of the stored one: c goes from shown
    // position 2 to 1 and from stored index 0 to 1. The last two checks look at the same state
    // from both sides.
    data.MoveSelectedBacktrack(true);
    EXPECT_EQ(ListText(data.BackTrack(), data.SelectedBackTrackReversed(), true), "a c* b");
    EXPECT_EQ(ListText(data.BackTrack(), data.SelectedBackTrack()), "b c* a");
}

TEST_F(ActiveChainedContext, PreviewTextReadsTheRuleInOrder) {
    TContextRule* rule = AddRule({u"b", u"c"}, {u"f", u"i"}, {u"x", u"y"});
    // The class without glyphs goes between f and i. The preview must pass over it and still read
    // i.
    rule->Input().Insert(1, EmptyClass());
    TActiveChainedContextData data(nullptr);
    data.SetSubTable(fLookup, fSub);
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "/b/a/c");
    data.SetSelectedRuleIndex(2);
    // The backtrack is stored as b, c and read from its far end, giving c, b; then come the input
    // f, i and the lookahead x, y in stored order.
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "/c/b/f/i/x/y");
    data.SetSelectedRuleIndex(-1);
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "");
}

TEST_F(ActiveChainedContext, RulesOfBothTablesAndNoOthers) {
    // A positioning rule subtable is the same page's.
    TAbstractFeatureSetLookup* gpos = Set->AddLookup(&TGPOSChainedContextLookup::Create);
    // The cast goes to the rule base class shared by substitution and positioning subtables. The
    // page works through that base, so which table the lookup belongs to makes no difference to
    // it.
    auto* gposSub = static_cast<TAbstractContextBaseLookupSub*>(gpos->AddSubTable());
    TActiveChainedContextData data(nullptr);
    data.SetSubTable(gpos, gposSub);
    EXPECT_EQ(data.SubTable(), gposSub);
    // A new subtable has no rules, hence no rule index. The exclusion list can be filled even so,
    // because it belongs to the subtable.
    EXPECT_EQ(data.SelectedRuleIndex(), -1);
    EXPECT_EQ(Model(data), "r- ex[||]");
    data.AddBackTrackExcl(S(u"a"));
    EXPECT_EQ(Model(data), "r- ex[a*||]");
    // This rule is added to the model behind the data object's back, so it isn't selected by
    // itself. Index 0 becomes valid through it and has to be chosen explicitly.
    gposSub->Rules().Add(std::make_unique<TContextRule>(Set.get()));
    data.SetSelectedRuleIndex(0);
    EXPECT_EQ(Model(data), "r0 bt[] in[] la[] st[] ex[a*||]");
    data.AddLookAhead(S(u"d"));
    data.AddLookAhead(S(u"e"));
    // Adding d and then e leaves e selected at index 1. After the move up it is first, and the
    // mark has moved with it.
    data.MoveLookahead(1, true);
    EXPECT_EQ(Model(data), "r0 bt[] in[] la[e* d] st[] ex[a*||]");
    data.DeleteBackTrackExcl();
    EXPECT_EQ(Model(data), "r0 bt[] in[] la[e* d] st[] ex[||]");

    // A context (not chained) subtable too.
    TAbstractFeatureSetLookup* context = Set->AddLookup(&TGSUBContextLookup::Create);
    data.SetSubTable(context, context->AddSubTable());
    EXPECT_NE(data.SubTable(), nullptr);

    // A simple subtable is not.
    TAbstractFeatureSetLookup* single = Set->AddLookup(11);
    // Going from a rule subtable to one of another kind must let go of the earlier subtable. If it
    // were kept, the operations below would edit a subtable that is no longer the current one.
    data.SetSubTable(single, single->AddSubTable());
    EXPECT_EQ(data.SubTable(), nullptr);
    EXPECT_EQ(Model(data), "r-");
    data.ClearChanges();
    data.AddInputExcl(S(u"a"));
    data.SetSelectedRuleIndex(0);
    data.DeleteInputExcl();
    EXPECT_EQ(RuleText(data.RequiredAdditionalUpdatesUI()), "");
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "");
}

// ---------------------------------------------------------------------------------------------------------
// Reverse chaining single substitution

class ActiveGSUBReverse : public ActiveGSUBData {
protected:
    ActiveGSUBReverse() {
        fSingle = NamedLookup<TGSUBSingleLookup>(u"S");
        auto* singleSub = static_cast<TAbstractGSUBSimpleLookupSub*>(fSingle->AddSubTable());
        AddItem(singleSub->Items(), {{u"a", u"b"}}, {{u"a.1", u"b.1"}});
        // This lookup deliberately gets no subtable. As the first entry of the rule it stands for
        // a substitution from which no input glyph can be taken.
        fSingle2 = NamedLookup<TGSUBSingleLookup>(u"S2");
        fLookup = NamedLookup<TGSUBRevChainingContextLookup>(u"reverse");
        fSub = static_cast<TGSUBRevChainingContextLookupSub*>(fLookup->AddSubTable());
        // A reverse subtable has a single rule of its own instead of a list, so there is no rule
        // index here. It also has no input list in the page: the input is found through the lookup
        // in SubstTables.
        fSub->Rule().BackTrack().Add(S(u"b"));
        fSub->Rule().LookAhead().Add(S(u"c"));
        fSub->Rule().LookAhead().Add(S(u"d"));
        fSub->Rule().SubstTables().Add(fSingle, 0);
    }
    // Takes the same form as the text of the chained rules, without rule index, input and
    // exclusions. Without a subtable it returns "-" before asking for any list.
    static std::string Model(const TActiveGSUBReverseData& aData) {
        if (aData.SubTable() == nullptr) {
            return "-";
        }
        return "bt[" + ListText(aData.BackTrack(), aData.SelectedBackTrackReversed(), true) + "] la[" +
               ListText(aData.LookAhead(), aData.SelectedLookAhead()) + "] st[" +
               SubstText(aData.SubstTables(), aData.SelectedSubstTable()) + "]";
    }

    TAbstractFeatureSetLookup* fSingle = nullptr;
    TAbstractFeatureSetLookup* fSingle2 = nullptr;
    TAbstractFeatureSetLookup* fLookup = nullptr;
    TGSUBRevChainingContextLookupSub* fSub = nullptr;
};

TEST_F(ActiveGSUBReverse, OperationsAskForTheirRefreshes) {
    struct Case {
        const char* Name;
        std::function<void(TActiveGSUBReverseData&)> Operation;
        std::string Common;
        std::string Own;
        std::string Model;
    };
    // Same sequence principle as for the chained rules, and the same rules for selecting, moving
    // and deleting. SubstTablesChanged clears the lookup selection, so the delete after it finds
    // nothing to remove. Init then selects the first entry of each list again, apart from the
    // backtrack, which is empty by then.
    const std::vector<Case> cases = {
        {"select the subtable", [&](TActiveGSUBReverseData& d) { d.SetSubTable(fLookup, fSub); },
         "Repaint Tree Flags FilterList", "List", "bt[b*] la[c* d] st[S@0*]"},
        {"add a backtrack class", [&](TActiveGSUBReverseData& d) { d.AddBackTrack(S(u"e")); }, "", "List",
         "bt[b e*] la[c* d] st[S@0*]"},
        {"the backtrack class up", [&](TActiveGSUBReverseData& d) { d.MoveSelectedBacktrack(true); }, "",
         "List", "bt[e* b] la[c* d] st[S@0*]"},
        {"up past the top", [&](TActiveGSUBReverseData& d) { d.MoveSelectedBacktrack(true); }, "", "",
         "bt[e* b] la[c* d] st[S@0*]"},
        {"the first lookahead down", [&](TActiveGSUBReverseData& d) { d.MoveLookahead(0, false); }, "",
         "List", "bt[e* b] la[d c*] st[S@0*]"},
        {"the last one down", [&](TActiveGSUBReverseData& d) { d.MoveLookahead(1, false); }, "", "",
         "bt[e* b] la[d c*] st[S@0*]"},
        {"a lookahead past the end", [&](TActiveGSUBReverseData& d) { d.SetSelectedLookAhead(2); }, "", "",
         "bt[e* b] la[d c*] st[S@0*]"},
        {"the first lookahead", [&](TActiveGSUBReverseData& d) { d.SetSelectedLookAhead(0); }, "", "",
         "bt[e* b] la[d* c] st[S@0*]"},
        {"add a lookahead class", [&](TActiveGSUBReverseData& d) { d.AddLookAhead(S(u"f")); }, "", "List",
         "bt[e* b] la[d c f*] st[S@0*]"},
        {"delete it", [&](TActiveGSUBReverseData& d) { d.DeleteLookAhead(); }, "Tree", "List",
         "bt[e* b] la[d c*] st[S@0*]"},
        {"add a lookup", [&](TActiveGSUBReverseData& d) { d.AddSubstTable(fSingle2); }, "Tree",
         "List RefCount", "bt[e* b] la[d c*] st[S@0 S2@0*]"},
        {"the lookup up", [&](TActiveGSUBReverseData& d) { d.MoveSubst(1, true); }, "", "List",
         "bt[e* b] la[d c*] st[S2@0* S@0]"},
        {"delete it", [&](TActiveGSUBReverseData& d) { d.DeleteSubstTable(); }, "Tree", "List RefCount",
         "bt[e* b] la[d c*] st[S@0*]"},
        {"the lookups changed", [&](TActiveGSUBReverseData& d) { d.SubstTablesChanged(); }, "Tree",
         "List RefCount", "bt[e* b] la[d c*] st[S@0]"},
        {"delete without a selection", [&](TActiveGSUBReverseData& d) { d.DeleteSubstTable(); }, "", "",
         "bt[e* b] la[d c*] st[S@0]"},
        {"move the lookup outside the list", [&](TActiveGSUBReverseData& d) { d.MoveSubst(0, true); }, "", "",
         "bt[e* b] la[d c*] st[S@0]"},
        {"delete the backtrack class", [&](TActiveGSUBReverseData& d) { d.DeleteBackTrack(); }, "Tree",
         "List", "bt[b*] la[d c*] st[S@0]"},
        {"delete the last one", [&](TActiveGSUBReverseData& d) { d.DeleteBackTrack(); }, "Tree", "List",
         "bt[] la[d c*] st[S@0]"},
        {"delete again", [&](TActiveGSUBReverseData& d) { d.DeleteBackTrack(); }, "", "",
         "bt[] la[d c*] st[S@0]"},
        {"a shown position in the empty backtrack",
         [&](TActiveGSUBReverseData& d) { d.SetSelectedBackTrackReversed(0); }, "", "",
         "bt[] la[d c*] st[S@0]"},
        {"init", [&](TActiveGSUBReverseData& d) { d.Init(); }, "Repaint Tree Flags FilterList", "List",
         "bt[] la[d* c] st[S@0*]"},
    };
    TActiveGSUBReverseData data(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        data.ClearChanges();
        c.Operation(data);
        EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), c.Common);
        EXPECT_EQ(ReverseText(data.RequiredAdditionalUpdatesUI()), c.Own);
        EXPECT_EQ(Model(data), c.Model);
    }
    // Neither choosing position 0 in the empty backtrack nor the Init after it may produce an
    // index; -1 remains the sign for no selection.
    EXPECT_EQ(data.SelectedBackTrackReversed(), -1);
    for (const char16_t* name : {u"b", u"e", u"f"}) {
        EXPECT_TRUE(Listed(S(name)));
    }
}

TEST_F(ActiveGSUBReverse, PreviewTextTakesTheInputFromTheSingleSubstitution) {
    // Appended to the stored list, c is farther from the input than b, so the preview starts with
    // c and then b. The selection made by SetSubTable is the first stored class, the nearest one,
    // which with two classes is shown at position 1.
    fSub->Rule().BackTrack().Add(S(u"c"));
    TActiveGSUBReverseData data(nullptr);
    data.SetSubTable(fLookup, fSub);
    EXPECT_EQ(data.SelectedBackTrackReversed(), 1);
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "/c/b/a/c/d");
    // The first entry decides: a lookup of another kind, or an empty one, gives no input glyph.
    TAbstractFeatureSetLookup* ligature = NamedLookup<TGSUBLigatureLookup>(u"L");
    AddItem(static_cast<TAbstractGSUBSimpleLookupSub*>(ligature->AddSubTable())->Items(), {{u"f"}, {u"i"}},
            {{u"f_i"}});
    // A lookup is added at the end and selected. The move brings it to the front and the selection
    // goes along, which is why DeleteSubstTable further down removes the ligature lookup and
    // leaves S as the first entry again.
    data.AddSubstTable(ligature);
    data.MoveSubst(1, true);
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "/c/b/c/d");
    data.DeleteSubstTable();
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "/c/b/a/c/d");
    data.AddSubstTable(fSingle2);
    data.MoveSubst(1, true);
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "/c/b/c/d");
    // Drops the lookup selection before the list is emptied directly in the model, so no selected
    // index is left for an entry that has gone. With no entries the preview keeps the backtrack
    // and the lookahead and leaves out the input.
    data.SubstTablesChanged();
    fSub->Rule().SubstTables().Clear();
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "/c/b/c/d");
    // A single substitution whose first item's input class is empty gives none either.
    fSub->Rule().SubstTables().Add(fSingle, 0);
    // The lookup, its subtable and its first item all still exist; just the item's input class a+b
    // is replaced by one without glyphs. The search for the input glyph must cope with this last
    // step failing too.
    static_cast<TAbstractGSUBSimpleLookupSub*>(fSingle->SubTables().Items(0))
        ->Items()
        .Items(0)
        ->Input()
        .SetItems(0, EmptyClass());
    EXPECT_EQ(Utf16ToUtf8(data.SelectionToPreviewText()), "/c/b/c/d");

    TActiveGSUBReverseData other(nullptr);
    // A simple subtable isn't a reverse one, so the data object has no subtable to show. The
    // operations below must then ask for no refresh of the page.
    other.SetSubTable(fSingle, fSingle->SubTables().Items(0));
    EXPECT_EQ(other.SubTable(), nullptr);
    EXPECT_EQ(Model(other), "-");
    EXPECT_EQ(Utf16ToUtf8(other.SelectionToPreviewText()), "");
    other.ClearChanges();
    other.AddBackTrack(S(u"a"));
    other.AddSubstTable(fSingle);
    other.DeleteLookAhead();
    EXPECT_EQ(ReverseText(other.RequiredAdditionalUpdatesUI()), "");
}

} // namespace
} // namespace QM_UNITY_ID
