// The single and pair adjustment data under edit: which refreshes each operation asks for (the common
// set and the page's own), and what it leaves in the layout model, on subtables built in code.

#include "layout/gpos_test_font.h"

#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "ui/designer/activedata/active_gpos_data.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

// Each enum value from 0 to 5 indexes the names array, so the array, the loop bound and the order
// of TCommonDataChange have to change together. Set flags are joined by single spaces in enum
// order, whatever order they were raised in: Flags then Repaint still gives "Repaint Flags". An
// empty set gives "".
std::string CommonText(const TCommonDataChanges& aSet) {
    static const char* const names[] = {"Repaint", "SubTables", "Tree", "Flags", "Filter", "FilterList"};
    std::string text;
    for (int i = 0; i < 6; ++i) {
        if (aSet.Contains(static_cast<TCommonDataChange>(i))) {
            text += (text.empty() ? "" : " ") + std::string(names[i]);
        }
    }
    return text;
}

// Built like CommonText, but over the pair page's own seven flags.
std::string PairText(const TPairDataChanges& aSet) {
    static const char* const names[] = {"List", "Combos", "Hide", "GlyphL", "GlyphR", "ValueL", "ValueR"};
    std::string text;
    for (int i = 0; i < 7; ++i) {
        if (aSet.Contains(static_cast<TPairDataChange>(i))) {
            text += (text.empty() ? "" : " ") + std::string(names[i]);
        }
    }
    return text;
}

std::string SingleText(const TSingleDataChanges& aSet) {
    static const char* const names[] = {"List", "Combo", "Hide", "Glyph", "Value"};
    std::string text;
    for (int i = 0; i < 5; ++i) {
        if (aSet.Contains(static_cast<TSingleDataChange>(i))) {
            text += (text.empty() ? "" : " ") + std::string(names[i]);
        }
    }
    return text;
}

// The order is XAdvance, YAdvance, XPlacement, YPlacement, the same as the arguments of the
// SetValue...Coord calls, so an expected text can be read against the call. A null value gives
// "-", which keeps "no value" apart from "0,0,0,0".
std::string ValueText(const TOTGPOSValue* aValue) {
    if (aValue == nullptr) {
        return "-";
    }
    return std::to_string(aValue->fXAdvance) + "," + std::to_string(aValue->fYAdvance) + "," +
           std::to_string(aValue->fXPlacement) + "," + std::to_string(aValue->fYPlacement);
}

// One pair lookup with one subtable holding a|b, a|c and b|c in that order. The order matters:
// selecting the subtable shows the first pair, and deleting the last one moves to the one before
// it.
class ActiveGPOSData : public GPOSTestFont {
protected:
    ActiveGPOSData() {
        fLookup = static_cast<TGPOSPairLookup*>(Set()->AddLookup(2));
        fSub = static_cast<TGPOSPairLookupSub*>(fLookup->AddSubTable());
        fAB = Add(u"a", u"b", -10);
        fAC = Add(u"a", u"c", -20);
        fBC = Add(u"b", u"c", -30);
    }
    // Only the first glyph's layer gets an advance; the second side has a default layer too, which
    // the tests expect to read as zeros.
    TGPOSPair* Add(const std::u16string& aFirst, const std::u16string& aSecond, int16_t aXAdvance) {
        auto pair = std::make_unique<TGPOSPair>(Set(), ClassOf({aFirst}), ClassOf({aSecond}));
        pair->fLayersFirst->AddMaster(F.Default)->fValue->fXAdvance = aXAdvance;
        pair->fLayersSecond->AddMaster(F.Default);
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. It
        // stays usable only while the item is in the subtable's list.
        TGPOSPair* result = pair.get();
        fSub->Items().Add(std::move(pair));
        return result;
    }
    // The model as the page shows it: left and right glyphs, left and right values.
    std::string Model(const TActiveGPOSPairData& aData) const {
        auto name = [](const TGlyphContainer* aGlyph) {
            return aGlyph != nullptr ? Utf8(aGlyph->Name()) : std::string("-");
        };
        return name(aData.GlyphLeft()) + "|" + name(aData.GlyphRight()) + " " + ValueText(aData.ValueLeft()) +
               "|" + ValueText(aData.ValueRight());
    }
    // Reads the pair's default layers directly, past the data object, so a test can tell a shown
    // value from a stored one. Both sides need a default layer, which Add provides.
    std::string Stored(const TGPOSPair* aPair) const {
        return ValueText(aPair->fLayersFirst->DefaultMaster()->Value()) + "|" +
               ValueText(aPair->fLayersSecond->DefaultMaster()->Value());
    }

    TGPOSPairLookup* fLookup = nullptr;
    TGPOSPairLookupSub* fSub = nullptr;
    // Non-owning, like the two below: the subtable's list holds the pairs, so a test must not use
    // one of these after deleting its pair.
    TGPOSPair* fAB = nullptr;
    TGPOSPair* fAC = nullptr;
    TGPOSPair* fBC = nullptr;
};

// The cases run in sequence on one data object and each starts from the state the previous one
// left, so adding, removing or moving a case changes what the later ones must expect.
TEST_F(ActiveGPOSData, PairOperationsAskForTheirRefreshes) {
    struct Case {
        const char* Name;
        std::function<void(TActiveGPOSPairData&)> Operation;
        std::string Common;
        std::string Own;
        std::string Model;
    };
    // Values are clamped to 16 bits: 40000 becomes 32767 and -40000 becomes -32768. Reset returns
    // to the value found when the pair was chosen, here -30 after the edit to -35. Setting 0x10000
    // leaves the low word at 0, so no common flag is raised, yet the page still asks for List and
    // Combos. Right to left swaps the sides shown: b|c with -30 on the left becomes c|b with -30
    // on the right.
    const std::vector<Case> cases = {
        {"select the subtable", [&](TActiveGPOSPairData& d) { d.SetSubTable(fLookup, fSub); },
         "Repaint Tree Flags FilterList", "List Combos GlyphL GlyphR ValueL ValueR", "a|b -10,0,0,0|0,0,0,0"},
        {"the same pair again", [&](TActiveGPOSPairData& d) { d.SetPair(fAB); }, "", "",
         "a|b -10,0,0,0|0,0,0,0"},
        {"another pair", [&](TActiveGPOSPairData& d) { d.SetPair(fBC); }, "", "Combos GlyphL GlyphR",
         "b|c -30,0,0,0|0,0,0,0"},
        {"an unchanged value", [&](TActiveGPOSPairData& d) { d.SetValueLeftCoord(-30, 0, 0, 0); }, "", "",
         "b|c -30,0,0,0|0,0,0,0"},
        {"the left value", [&](TActiveGPOSPairData& d) { d.SetValueLeftCoord(-35, 0, 0, 0); }, "", "ValueL",
         "b|c -35,0,0,0|0,0,0,0"},
        {"beyond 16 bits", [&](TActiveGPOSPairData& d) { d.SetValueRightCoord(40000, -40000, 7, 0); }, "",
         "ValueR", "b|c -35,0,0,0|32767,-32768,7,0"},
        {"reset", [&](TActiveGPOSPairData& d) { d.ResetValues(); }, "", "ValueL ValueR",
         "b|c -30,0,0,0|0,0,0,0"},
        {"the same flags", [&](TActiveGPOSPairData& d) { d.SetFlags(0x10000); }, "", "List Combos",
         "b|c -30,0,0,0|0,0,0,0"},
        {"right to left", [&](TActiveGPOSPairData& d) { d.SetFlags(lfRightToLeft); }, "Repaint Flags",
         "List Combos", "c|b 0,0,0,0|-30,0,0,0"},
        {"the right value, right to left",
         [&](TActiveGPOSPairData& d) { d.SetValueRightCoord(-40, 0, 0, 0); }, "", "ValueR",
         "c|b 0,0,0,0|-40,0,0,0"},
        {"delete the last pair", [&](TActiveGPOSPairData& d) { d.DeletePair(); }, "Tree",
         "List Combos GlyphL GlyphR", "c|a 0,0,0,0|-20,0,0,0"},
    };
    TActiveGPOSPairData data(F.Default);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Flags accumulate until cleared, so without this a case would also see the refreshes of
        // those before it.
        data.ClearChanges();
        c.Operation(data);
        EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), c.Common);
        EXPECT_EQ(PairText(data.RequiredAdditionalUpdatesUI()), c.Own);
        EXPECT_EQ(Model(data), c.Model);
    }
    EXPECT_EQ(fSub->Items().Count(), 2);
    // The first pair was selected but never edited, so its stored values must be as built.
    EXPECT_EQ(Stored(fAB), "-10,0,0,0|0,0,0,0");
    // Logical order in the preview, whatever the direction.
    EXPECT_EQ(Utf8(data.SelectionToPreviewText()), "/a/c");
    // The lookup is still right to left, so the left side shows the pair's second class.
    EXPECT_EQ(data.GroupLeft(), fAC->ClassSecond());
    // Two pairs are left, so these two calls empty the list and leave no current pair.
    data.DeletePair();
    data.DeletePair();
    EXPECT_EQ(data.Pair(), nullptr);
    EXPECT_EQ(Model(data), "-|- -|-");
    EXPECT_EQ(Utf8(data.SelectionToPreviewText()), "");
    // With no pair chosen an edit must be harmless and must not create an item.
    data.SetValueLeftCoord(5, 0, 0, 0);
    EXPECT_EQ(fSub->Items().Count(), 0);
}

TEST_F(ActiveGPOSData, CommonSetOfTheBase) {
    TActiveGPOSPairData data(F.Default);
    auto* empty = static_cast<TGPOSPairLookup*>(Set()->AddLookup(2));
    // Choosing a lookup also asks for SubTables, which choosing a subtable in the pair test does
    // not. With no subtable to pick, both subtable getters give null.
    data.SetLookup(empty);
    EXPECT_EQ(data.LookupSub(), nullptr);
    EXPECT_EQ(data.SubTable(), nullptr);
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "Repaint SubTables Tree Flags FilterList");
    // A lookup that has subtables selects its first one, and with it that subtable's first pair.
    data.SetLookup(fLookup);
    EXPECT_EQ(data.LookupSub(), fSub);
    EXPECT_EQ(data.Pair(), fAB);

    TGlyphClass* marks = ClassOf({u"acute", u"f"});
    data.ClearChanges();
    // There is no filter class yet, so setting null changes nothing and raises nothing.
    data.SetFilterClass(nullptr);
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "");
    data.SetFilterClass(marks);
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "Filter");
    EXPECT_EQ(fLookup->FilterClass(), marks);
    data.ClearChanges();
    data.SetFilterClass(marks);
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "");

    // Only the low word is the lookup's: 0x10008 sets IgnoreMarks and nothing else.
    const uint16_t flags = fLookup->Flags();
    // The high word is all ones but the low word equals the current flags, so this counts as no
    // change.
    data.SetFlags(0xFFFF0000u | flags);
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "");
    data.SetFlags(0x10000u | flags | lfIgnoreMarks);
    EXPECT_EQ(fLookup->Flags(), flags | lfIgnoreMarks);

    // Two operations before one refresh: the union of their flags.
    data.ClearChanges();
    // List is absent from the union because choosing a pair does not ask for the list to be
    // rebuilt.
    data.SetPair(fBC);
    data.SetValueLeftCoord(1, 0, 0, 0);
    EXPECT_EQ(PairText(data.RequiredAdditionalUpdatesUI()), "Combos GlyphL GlyphR ValueL");
    data.ClearChanges();
    EXPECT_EQ(PairText(data.RequiredAdditionalUpdatesUI()), "");
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "");
}

TEST_F(ActiveGPOSData, IsBasicFollowsTheEditedPair) {
    TActiveGPOSPairData data(F.Default);
    data.SetSubTable(fLookup, fSub);
    EXPECT_TRUE(data.IsBasic());
    // A YPlacement of 5 is enough to make the pair not basic; putting it back to 0 restores it.
    data.SetValueLeftCoord(-10, 0, 0, 5);
    EXPECT_FALSE(data.IsBasic());
    data.SetValueLeftCoord(-10, 0, 0, 0);
    EXPECT_TRUE(data.IsBasic());
    // Right to left, a plain pair has its XPlacement equal to its XAdvance.
    data.SetFlags(lfRightToLeft);
    // The pair has XAdvance -10 but XPlacement 0, so it stops being plain once the direction
    // changes.
    EXPECT_FALSE(data.IsBasic());
    fSub->Items().Clear();
    // The list was emptied directly, not through the data object, so Init has to run before the
    // data is asked again. With no pair, IsBasic is true.
    data.Init();
    EXPECT_TRUE(data.IsBasic());
}

TEST_F(ActiveGPOSData, EditsAtALocationStoreNothingAndAMasterEditStays) {
    TFontMaster* bold = AddBoldMaster();
    fAB->fLayersFirst->AddMaster(bold)->fValue->fXAdvance = -50;
    fAB->fLayersSecond->AddMaster(bold);
    // Declared before the data that receives its address, so it is destroyed after it.
    TLayerInterpolated middle(TVarTuple{0.5});
    TActiveGPOSPairData data(&middle);
    data.SetSubTable(fLookup, fSub);
    // Halfway between the default's -10 and bold's -50: -10 + 0.5 * (-40) = -30.
    EXPECT_EQ(Model(data), "a|b -30,0,0,0|0,0,0,0");
    EXPECT_FALSE(data.IsMasterLeft());
    data.SetValueLeftCoord(-99, 0, 0, 0);
    // Still just the default and bold layers, with their old values: the edit to -99 created no
    // layer at the location.
    EXPECT_EQ(fAB->fLayersFirst->Count(), 2);
    EXPECT_EQ(fAB->fLayersFirst->FindByLayer(bold)->Value()->fXAdvance, -50);
    EXPECT_EQ(Stored(fAB), "-10,0,0,0|0,0,0,0");

    // A master without a layer of the pair gets one, interpolated, on the first edit.
    data.UpdateTuple(bold);
    data.SetPair(fAC);
    // Choosing the pair alone must not add the layer; only the edit below does.
    EXPECT_EQ(fAC->fLayersFirst->FindByLayer(bold), nullptr);
    data.SetValueLeftCoord(-70, 0, 0, 0);
    ASSERT_NE(fAC->fLayersFirst->FindByLayer(bold), nullptr);
    EXPECT_EQ(fAC->fLayersFirst->FindByLayer(bold)->Value()->fXAdvance, -70);

    data.UpdateTuple(F.Default);
    data.SetValueLeftCoord(-15, 0, 0, 0);
    // Leaving the pair and coming back makes the data read it afresh, so -15 can only come from
    // the model.
    data.SetPair(fAB);
    data.SetPair(fAC);
    EXPECT_EQ(Model(data), "a|c -15,0,0,0|0,0,0,0");
    EXPECT_EQ(Stored(fAC), "-15,0,0,0|0,0,0,0");
}

TEST_F(ActiveGPOSData, SelectionDeleteRemovesOnlyItsOwnItems) {
    TActiveGPOSPairData data(F.Default);
    data.SetSubTable(fLookup, fSub);
    // Lives on the stack and is in no subtable, so SelectionDelete has to pass over it while still
    // removing the items on either side of it in the selection.
    TGPOSPair stranger(Set(), ClassOf({u"d"}), ClassOf({u"e"}));
    data.Selection().Add(fAB);
    data.Selection().Add(&stranger);
    data.Selection().Add(fBC);
    data.SelectionDelete();
    ASSERT_EQ(fSub->Items().Count(), 1);
    EXPECT_EQ(fSub->Items().Items(0), fAC);
    // The current pair was among those deleted. Unlike DeletePair, this does not move on to a
    // remaining pair, although a|c is still there.
    EXPECT_EQ(data.Pair(), nullptr);
    EXPECT_EQ(data.Selection().Count(), 0);
}

TEST_F(ActiveGPOSData, AddingAndDeletingAMastersLayerKeepsTheResetCopies) {
    TFontMaster* bold = AddBoldMaster();
    TActiveGPOSPairData data(bold);
    data.SetSubTable(fLookup, fSub);
    // Without a layer of its own the master shows the value the default gives.
    EXPECT_EQ(Model(data), "a|b -10,0,0,0|0,0,0,0");
    data.ClearChanges();
    // One call adds the layer on both sides of the pair, hence both value flags.
    data.AddLayer(bold);
    EXPECT_EQ(PairText(data.RequiredAdditionalUpdatesUI()), "ValueL ValueR");
    ASSERT_NE(fAB->fLayersFirst->FindByLayer(bold), nullptr);
    ASSERT_NE(fAB->fLayersSecond->FindByLayer(bold), nullptr);
    data.SetValueLeftCoord(-60, 0, 0, 0);
    EXPECT_EQ(fAB->fLayersFirst->FindByLayer(bold)->Value()->fXAdvance, -60);
    // The layer the values were read from goes; what is shown is interpolated again.
    data.DeleteLayer(bold);
    EXPECT_EQ(fAB->fLayersFirst->FindByLayer(bold), nullptr);
    // The -60 went with bold's layer, and the default's -10 shows again; the default layer itself
    // was never touched.
    EXPECT_EQ(Model(data), "a|b -10,0,0,0|0,0,0,0");
    EXPECT_EQ(Stored(fAB), "-10,0,0,0|0,0,0,0");
}

// The single adjustment counterpart: one subtable with items for a, b and c, each with a default
// layer.
class ActiveGPOSSingle : public GPOSTestFont {
protected:
    ActiveGPOSSingle() {
        fLookup = static_cast<TGPOSSingleLookup*>(Set()->AddLookup(1));
        fSub = static_cast<TGPOSSingleLookupSub*>(fLookup->AddSubTable());
        for (const char16_t* name : {u"a", u"b", u"c"}) {
            auto single = std::make_unique<TGPOSSingle>(Set(), ClassOf({name}));
            // The character code serves as the advance, giving a 97, b 98 and c 99, so an expected
            // value also tells which item is shown.
            single->Layers().AddMaster(F.Default)->fValue->fXAdvance = static_cast<int16_t>(name[0]);
            fSub->Items().Add(std::move(single));
        }
    }
    TGPOSSingleLookup* fLookup = nullptr;
    TGPOSSingleLookupSub* fSub = nullptr;
};

TEST_F(ActiveGPOSSingle, OperationsAskForTheirRefreshes) {
    struct Case {
        const char* Name;
        std::function<void(TActiveGPOSSingleData&)> Operation;
        std::string Common;
        std::string Own;
        std::string Model;
    };
    // These cases form a chain as well. The value -70000 is clamped to -32768. Clear writes zeros
    // but keeps the copy that reset uses, so reset still brings back 97. Deleting the last item,
    // c, moves to b.
    const std::vector<Case> cases = {
        {"select the subtable", [&](TActiveGPOSSingleData& d) { d.SetSubTable(fLookup, fSub); },
         "Repaint Tree Flags FilterList", "List Combo Glyph Value", "a 97,0,0,0"},
        {"an unchanged value", [&](TActiveGPOSSingleData& d) { d.SetValueCoord(97, 0, 0, 0); }, "", "",
         "a 97,0,0,0"},
        {"a value", [&](TActiveGPOSSingleData& d) { d.SetValueCoord(1, 2, 3, -70000); }, "", "Value",
         "a 1,2,3,-32768"},
        {"clear", [&](TActiveGPOSSingleData& d) { d.ClearValues(); }, "", "Value", "a 0,0,0,0"},
        {"reset", [&](TActiveGPOSSingleData& d) { d.ResetValues(); }, "", "Value", "a 97,0,0,0"},
        {"the last item", [&](TActiveGPOSSingleData& d) { d.SetSingle(d.SubTable()->Items().Items(2)); }, "",
         "Combo Glyph", "c 99,0,0,0"},
        {"delete it", [&](TActiveGPOSSingleData& d) { d.DeleteSingle(); }, "Tree", "List Combo Glyph",
         "b 98,0,0,0"},
        {"the same flags", [&](TActiveGPOSSingleData& d) { d.SetFlags(0); }, "", "List Combo", "b 98,0,0,0"},
    };
    TActiveGPOSSingleData data(F.Default);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        data.ClearChanges();
        c.Operation(data);
        EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), c.Common);
        EXPECT_EQ(SingleText(data.RequiredAdditionalUpdatesUI()), c.Own);
        EXPECT_EQ(Utf8(data.Glyph() != nullptr ? data.Glyph()->Name() : u"-") + " " + ValueText(data.Value()),
                  c.Model);
    }
    EXPECT_TRUE(data.IsMaster());
    EXPECT_EQ(Utf8(data.SelectionToPreviewText()), "/b");
    // Items a and b remain after the table, so two deletions empty the list; the value getter must
    // then give null.
    data.DeleteSingle();
    data.DeleteSingle();
    EXPECT_FALSE(data.ValidSingle());
    EXPECT_EQ(data.Value(), nullptr);
    EXPECT_EQ(fSub->Items().Count(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
