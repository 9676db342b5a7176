// The mark and cursive attachment data under edit: which refreshes each operation asks for (the common
// set and the page's own), what it shows and what it leaves in the layout model, on subtables and
// anchors built in code.

#include "layout/gpos_test_font.h"

#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "rtl/streams.h"
#include "ui/designer/activedata/active_mark_data.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

// Bit i of the set is written as names[i], so the array has to follow the order of the
// enumeration, and both it and the limit 6 must grow with it. The words come in that order, not in
// the order of the requests: Tree asked for before Repaint still reads "Repaint Tree".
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

// Built like CommonText, over the page's own twelve refreshes. An empty text means that the
// operation asked the page for nothing, which many cases below expect.
std::string MarkText(const TMarkDataChanges& aSet) {
    static const char* const names[] = {"List",   "AnchorCombo", "ComboL", "ComboR", "Comp",   "Anchor",
                                        "GroupL", "GroupR",      "GlyphL", "GlyphR", "ValueL", "ValueR"};
    std::string text;
    for (int i = 0; i < 12; ++i) {
        if (aSet.Contains(static_cast<TMarkDataChange>(i))) {
            text += (text.empty() ? "" : " ") + std::string(names[i]);
        }
    }
    return text;
}

// "x,y", "null" for a NULL anchor, "-" for none.
std::string AnchorText(const TOTGPOSAnchor* aAnchor) {
    // Three states are kept apart: no anchor object, an anchor flagged NULL, and a real anchor at
    // the origin, which reads "0,0". The flag is tested before the coordinates, because a NULL
    // anchor still has coordinate fields.
    if (aAnchor == nullptr) {
        return "-";
    }
    if (aAnchor->fIsNULL) {
        return "null";
    }
    return std::to_string(aAnchor->fXCoord) + "," + std::to_string(aAnchor->fYCoord);
}

std::string GlyphText(const TGlyphContainer* aGlyph) {
    return aGlyph != nullptr ? Utf8(aGlyph->Name()) : std::string("-");
}

// The page's view: left and right glyph, anchor class, the two anchors, component index and count.
std::string Model(const TActiveGPOSMarkData& aData) {
    // A full example is "a|acute top 100,700|50,500 0/1". The component index counts from 0, so
    // "0/1" is the first of one component; with nothing selected on the left the text ends in
    // "0/0".
    const TAnchorClass* anchorClass = aData.AnchorClass();
    return GlyphText(aData.GlyphLeft()) + "|" + GlyphText(aData.GlyphRight()) + " " +
           (anchorClass != nullptr ? Utf8(anchorClass->Name()) : std::string("-")) + " " +
           AnchorText(aData.ValueLeft()) + "|" + AnchorText(aData.ValueRight()) + " " +
           std::to_string(aData.ComponentIndex()) + "/" + std::to_string(aData.ComponentCount());
}

// One step of a scenario: the operation, then the common refreshes, the page's own refreshes and
// the view expected right after it. Name appears in the trace of a failure.
struct Case {
    const char* Name;
    std::function<void(TActiveGPOSMarkData&)> Operation;
    std::string Common;
    std::string Own;
    std::string Model;
};

// The cases share one data object and are not independent: each starts from the state the one
// before left, so moving or removing a case changes what the later ones must expect.
void RunCases(TActiveGPOSMarkData& aData, const std::vector<Case>& aCases) {
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.Name);
        // Requests pile up in the data until cleared. Without this, a case would also report the
        // refreshes of the cases before it.
        aData.ClearChanges();
        c.Operation(aData);
        EXPECT_EQ(CommonText(aData.RequiredUpdatesUI()), c.Common);
        EXPECT_EQ(MarkText(aData.RequiredAdditionalUpdatesUI()), c.Own);
        EXPECT_EQ(Model(aData), c.Model);
    }
}

// Bases {a, b} and {c}; marks {acute, grave} on "top", {dotbelow} on "bottom", {cedilla} on "cedilla".
// b has no bottom anchor and c no cedilla anchor.
class ActiveMarkData : public GPOSTestFont {
protected:
    // Adds to the glyphs that the base fixture already has; a, b, c and acute come from there. The
    // three components set on f_f_i are what the mark-to-ligature test sees as "0/3".
    ActiveMarkData() {
        F.Add(u"grave", 0x300, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"dotbelow", 0x323, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"cedilla", 0x327, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"f_f_i", -1, 1500, TGlyphOpenTypeType::gotLigature)->SetLigaCompCount(3);
    }
    // Called by the tests instead of the constructor, because some of them need a set that has no
    // anchor classes or lookups yet. The coordinates all differ from one another, so a wrong
    // glyph, class or side shows in the expected text.
    void Build() {
        fTop = Set()->AnchorClasses()->CreateClass(u"top");
        fBottom = Set()->AnchorClasses()->CreateClass(u"bottom");
        fCedilla = Set()->AnchorClasses()->CreateClass(u"cedilla");
        fLookup = Set()->AddLookup(3);
        // The cast is unchecked: the type given to AddLookup must be one whose subtables really
        // are of this class.
        fSub = static_cast<TGPOSMarkToXXXLookupSub*>(fLookup->AddSubTable());
        fAB = ClassOf({u"a", u"b"});
        fC = ClassOf({u"c"});
        fSub->Bases().Add(fAB);
        fSub->Bases().Add(fC);
        fAcuteGrave = ClassOf({u"acute", u"grave"});
        fDotBelow = ClassOf({u"dotbelow"});
        fCedillaClass = ClassOf({u"cedilla"});
        AddMarkClass(fAcuteGrave, fTop);
        AddMarkClass(fDotBelow, fBottom);
        AddMarkClass(fCedillaClass, fCedilla);
        Put(u"a", fTop, false, 100, 700);
        Put(u"a", fBottom, false, 100, 0);
        Put(u"a", fCedilla, false, 150, -5);
        Put(u"b", fTop, false, 200, 710);
        Put(u"b", fCedilla, false, 250, -5);
        Put(u"c", fTop, false, 300, 720);
        Put(u"c", fBottom, false, 300, -10);
        Put(u"acute", fTop, true, 50, 500);
        Put(u"grave", fTop, true, 60, 510);
        Put(u"dotbelow", fBottom, true, 40, -20);
        Put(u"cedilla", fCedilla, true, 30, 0);
    }
    // A mark class needs both entries. The list makes it selectable, the pair gives it its anchor
    // class; without a pair the data shows no anchor class for it.
    void AddMarkClass(TGlyphClass* aClass, TAnchorClass* aAnchorClass) {
        fSub->Marks().Add(aClass);
        fSub->Pairs().ForceAnchor(aClass, aAnchorClass);
    }
    // Writes straight into the layout model, past the data under test, so it asks for no refresh.
    // Component 0 of the default master is meant unless stated otherwise; the coordinates are
    // 16-bit, as in the model.
    TOTGPOSAnchor* Put(const std::u16string& aGlyph, TAnchorClass* aClass, bool aMark, int16_t aX, int16_t aY,
                       int32_t aComponent = 0, TFontMaster* aMaster = nullptr) {
        TOTGPOSAnchor* anchor = Set()->Anchors()->ForceAnchor(F.G(aGlyph), aClass, aMark, aComponent,
                                                              aMaster != nullptr ? aMaster : F.Default);
        anchor->fXCoord = aX;
        anchor->fYCoord = aY;
        return anchor;
    }
    // The stored anchor of a master (the default one without), as AnchorText gives it.
    std::string Stored(const std::u16string& aGlyph, TAnchorClass* aClass, bool aMark, int32_t aComponent = 0,
                       TFontMaster* aMaster = nullptr) {
        // Reads the model and not the data, so a test can tell what was stored from what is merely
        // shown. An interpolated value, for example, can be shown while this gives "-".
        return AnchorText(Set()->Anchors()->FindAnchor(F.G(aGlyph), aClass, aMark, aComponent,
                                                       aMaster != nullptr ? aMaster : F.Default));
    }
    // "mark class=anchor class" per pair, "/" between them.
    std::string PairsText() const {
        // The pairs come in list order with a space between them, for instance "acute+grave=top
        // cedilla=cedilla", so a pair removed from the wrong place is visible.
        std::string text;
        for (const TMarkBaseSetAnchorPair* pair : fSub->Pairs()) {
            text += (text.empty() ? "" : " ") + ClassText(pair->MarkClass()) + "=" +
                    (pair->AnchorClass() != nullptr ? Utf8(pair->AnchorClass()->Name()) : std::string("-"));
        }
        return text;
    }
    std::string MarksText() const {
        std::string text;
        for (const TGlyphClass* mark : fSub->Marks()) {
            text += (text.empty() ? "" : " ") + ClassText(mark);
        }
        return text;
    }

    // Plain pointers into the font's set, null until Build has run. Deleting a class through the
    // data takes it out of the subtable's lists while the font keeps it, so these can still be
    // compared afterwards.
    TAnchorClass* fTop = nullptr;
    TAnchorClass* fBottom = nullptr;
    TAnchorClass* fCedilla = nullptr;
    TAbstractFeatureSetLookup* fLookup = nullptr;
    TGPOSMarkToXXXLookupSub* fSub = nullptr;
    TGlyphClass* fAB = nullptr;
    TGlyphClass* fC = nullptr;
    TGlyphClass* fAcuteGrave = nullptr;
    TGlyphClass* fDotBelow = nullptr;
    TGlyphClass* fCedillaClass = nullptr;
};

// One long session on the mark-to-base subtable, from selecting it to deleting classes. Each step
// pins down exactly which controls are refreshed, so both a missing and a needless refresh fail.
TEST_F(ActiveMarkData, OperationsAskForTheirRefreshes) {
    Build();
    TActiveGPOSMarkData data(F.Default);
    // Coordinates are limited to 16 bits: 40000 becomes 32767 and -70000 becomes -32768.
    // ResetValues goes back to what was shown when the glyphs were chosen, so it still gives
    // 100,700 after ClearValues. ChangeAnchor writes into the pair of the mark class, which is why
    // ReinitAnchor afterwards stays on bottom. After a deletion the class that moved into the
    // place is selected, cedilla after dotbelow; when the last one goes, the one before it.
    const std::vector<Case> cases = {
        {"select the subtable", [&](TActiveGPOSMarkData& d) { d.SetSubTable(fLookup, fSub); },
         "Repaint Tree Flags FilterList",
         "List AnchorCombo ComboL ComboR Comp Anchor GroupL GroupR GlyphL GlyphR ValueL ValueR",
         "a|acute top 100,700|50,500 0/1"},
        // The class is the current one: the anchor class is derived and the first glyph shown again.
        {"the same right class again", [&](TActiveGPOSMarkData& d) { d.SetGroupRight(fAcuteGrave); }, "",
         "Anchor GlyphR ValueR", "a|acute top 100,700|50,500 0/1"},
        {"the same left class again", [&](TActiveGPOSMarkData& d) { d.SetGroupLeft(fAB); }, "", "",
         "a|acute top 100,700|50,500 0/1"},
        {"the second mark glyph", [&](TActiveGPOSMarkData& d) { d.SetGlyphRight(F.G(u"grave")); }, "",
         "GlyphR ValueR", "a|grave top 100,700|60,510 0/1"},
        {"an unchanged anchor", [&](TActiveGPOSMarkData& d) { d.SetValueLeftCoord(100, 700); }, "", "",
         "a|grave top 100,700|60,510 0/1"},
        {"the base anchor, beyond 16 bits", [&](TActiveGPOSMarkData& d) { d.SetValueLeftCoord(110, 40000); },
         "", "ValueL", "a|grave top 110,32767|60,510 0/1"},
        {"the mark anchor, below 16 bits", [&](TActiveGPOSMarkData& d) { d.SetValueRightCoord(-70000, 5); },
         "", "ValueR", "a|grave top 110,32767|-32768,5 0/1"},
        {"reset", [&](TActiveGPOSMarkData& d) { d.ResetValues(); }, "", "ValueL ValueR",
         "a|grave top 100,700|60,510 0/1"},
        {"clear", [&](TActiveGPOSMarkData& d) { d.ClearValues(); }, "", "ValueL ValueR",
         "a|grave top 0,0|0,0 0/1"},
        {"reset again", [&](TActiveGPOSMarkData& d) { d.ResetValues(); }, "", "ValueL ValueR",
         "a|grave top 100,700|60,510 0/1"},
        // The only anchor of the set in the master: what is shown is a NULL copy, no longer the master's.
        {"base anchor as NULL", [&](TActiveGPOSMarkData& d) { d.AnchorFirstAsNull(); }, "", "ValueL",
         "a|grave top null|60,510 0/1"},
        {"no second NULL on a copy", [&](TActiveGPOSMarkData& d) { d.AnchorFirstAsNull(); }, "", "",
         "a|grave top null|60,510 0/1"},
        {"base anchor typed again", [&](TActiveGPOSMarkData& d) { d.SetValueLeftCoord(120, 680); }, "",
         "ValueL", "a|grave top 120,680|60,510 0/1"},
        {"another anchor class for the mark class", [&](TActiveGPOSMarkData& d) { d.ChangeAnchor(fBottom); },
         "", "Anchor ValueL ValueR", "a|grave bottom 100,0|- 0/1"},
        {"back to the pair's", [&](TActiveGPOSMarkData& d) { d.ReinitAnchor(); }, "", "AnchorCombo Anchor",
         "a|grave bottom 100,0|- 0/1"},
        {"the top class again", [&](TActiveGPOSMarkData& d) { d.ChangeAnchor(fTop); }, "",
         "Anchor ValueL ValueR", "a|grave top 120,680|60,510 0/1"},
        {"the same flags", [&](TActiveGPOSMarkData& d) { d.SetFlags(0x10000); }, "", "",
         "a|grave top 120,680|60,510 0/1"},
        {"component 1 of a base", [&](TActiveGPOSMarkData& d) { d.SetComponentIndex(1); }, "", "",
         "a|grave top 120,680|60,510 0/1"},
        {"the left glyph b", [&](TActiveGPOSMarkData& d) { d.SetGlyphLeft(F.G(u"b")); }, "",
         "Comp GlyphL ValueL", "b|grave top 200,710|60,510 0/1"},
        {"the class {c}", [&](TActiveGPOSMarkData& d) { d.SetGroupLeft(fC); }, "",
         "ComboL Comp GroupL GlyphL ValueL", "c|grave top 300,720|60,510 0/1"},
        {"the bottom marks", [&](TActiveGPOSMarkData& d) { d.SetGroupRight(fDotBelow); }, "",
         "ComboR Anchor GroupR GlyphR ValueL ValueR", "c|dotbelow bottom 300,-10|40,-20 0/1"},
        {"delete the middle mark class", [&](TActiveGPOSMarkData& d) { d.DeleteMark(); }, "Tree",
         "List ComboR Anchor GroupR GlyphR ValueL ValueR", "c|cedilla cedilla -|30,0 0/1"},
        {"delete the last mark class", [&](TActiveGPOSMarkData& d) { d.DeleteMark(); }, "Tree",
         "List ComboR Anchor GroupR GlyphR ValueL ValueR", "c|acute top 300,720|50,500 0/1"},
        {"delete the last base class", [&](TActiveGPOSMarkData& d) { d.DeleteBase(); }, "Tree",
         "List ComboL Comp GroupL GlyphL ValueL", "a|acute top 120,680|50,500 0/1"},
    };
    RunCases(data, cases);
    // The base keeps the value typed after the NULL step, grave has its reset value, and acute was
    // shown but not edited.
    EXPECT_EQ(Stored(u"a", fTop, false), "120,680");
    EXPECT_EQ(Stored(u"grave", fTop, true), "60,510");
    EXPECT_EQ(Stored(u"acute", fTop, true), "50,500");
    // The classes went from the lists, not from the font.
    EXPECT_EQ(MarksText(), "acute+grave");
    // The pair is top again because the session changed the class to bottom and back; the pairs of
    // the two deleted mark classes went with them.
    EXPECT_EQ(PairsText(), "acute+grave=top");
    EXPECT_EQ(fSub->Bases().Count(), 1);
    EXPECT_GE(Set()->GlyphClasses()->IndexOf(fDotBelow), 0);
    EXPECT_EQ(Utf8(data.SelectionToPreviewText()), "/a/acute");
    EXPECT_TRUE(data.IsMasterLeft());
    EXPECT_FALSE(data.IsCursive());
    // The same operation on the mark side: the anchor is stored with its NULL flag instead of
    // being removed, and the base's anchor is left alone.
    data.ClearChanges();
    data.AnchorSecondAsNull();
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()), "ValueR");
    EXPECT_EQ(Stored(u"acute", fTop, true), "null");
    EXPECT_EQ(Stored(u"a", fTop, false), "120,680");
}

// Mark classes and pairs are two lists that must shrink together. If the wrong pair went with the
// middle class, the cedilla marks would lose their anchor class or take over that of dotbelow.
TEST_F(ActiveMarkData, DeletingAMarkClassTakesItsOwnPair) {
    Build();
    TActiveGPOSMarkData data(F.Default);
    data.SetSubTable(fLookup, fSub);
    data.SetGroupRight(fDotBelow);
    data.DeleteMark();
    // The cedilla marks keep the cedilla class, and the shaping of the font sees the same pairs.
    EXPECT_EQ(MarksText(), "acute+grave cedilla");
    EXPECT_EQ(PairsText(), "acute+grave=top cedilla=cedilla");
    // The place of the deleted class is now held by the cedilla class, which becomes current along
    // with its own anchor class.
    EXPECT_EQ(data.GroupRight(), fCedillaClass);
    EXPECT_EQ(data.AnchorClass(), fCedilla);
    // The selection removes by position too; a class not in the list removes nothing.
    data.SetSelectionPart(TSelectionPart::spMark);
    // A class of e and f is in the font but not among the marks. It is put first in the selection,
    // so a removal at a wrongly found place would show in the classes that are left.
    TGlyphClass* stranger = ClassOf({u"e", u"f"});
    data.Selection().Add(stranger);
    data.Selection().Add(fAcuteGrave);
    data.ClearChanges();
    data.SelectionDelete();
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()), "List ComboR Anchor GroupR GlyphR ValueL ValueR");
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "Tree");
    EXPECT_EQ(MarksText(), "cedilla");
    EXPECT_EQ(PairsText(), "cedilla=cedilla");
    // Unlike DeleteMark, this picks no neighbour: the cedilla class was current and is still in
    // the list, yet the right side is empty afterwards. The left glyph a stays.
    EXPECT_EQ(data.GroupRight(), nullptr);
    EXPECT_EQ(data.AnchorClass(), nullptr);
    EXPECT_EQ(Model(data), "a|- - -|- 0/1");
    EXPECT_EQ(data.Selection().Count(), 0);

    // Nothing is removed while the selection is of no list.
    data.SetSelectionPart(TSelectionPart::spNone);
    data.Selection().Add(fCedillaClass);
    data.ClearChanges();
    data.SelectionDelete();
    EXPECT_EQ(MarksText(), "cedilla");
    // The list is drawn again even though nothing was removed.
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()), "List");

    data.SetSelectionPart(TSelectionPart::spBase);
    // Drops what the step before put in, so that just the class {c} is up for removal.
    data.Selection().Clear();
    data.Selection().Add(fC);
    data.SelectionDelete();
    ASSERT_EQ(fSub->Bases().Count(), 1);
    EXPECT_EQ(fSub->Bases().Items(0), fAB);
    EXPECT_EQ(data.GroupLeft(), nullptr);
    EXPECT_EQ(data.GlyphLeft(), nullptr);
    // Base classes have no pairs, so removing one leaves the pair list as it was.
    EXPECT_EQ(PairsText(), "cedilla=cedilla");
}

// Every combination, in the order right glyphs, right classes, left glyphs, left classes.
TEST_F(ActiveMarkData, SelectNextAndPreviousWalkEveryCombinationInOrder) {
    Build();
    // An empty mark class between the others is passed over.
    auto emptyClass = std::make_unique<TGlyphClass>(Set(), TGlyphClassSource::gcsFont);
    emptyClass->SetName(u"nothing");
    // The raw pointer has to be taken before the move below, after which emptyClass holds null.
    TGlyphClass* empty = emptyClass.get();
    Set()->GlyphClasses()->Add(std::move(emptyClass));
    // Place 1 here and place 1 in the pairs below keep the two lists parallel. The walk then has
    // to cross the empty class in both directions, between grave and dotbelow.
    fSub->Marks().Insert(1, empty);
    auto emptyPair = std::make_unique<TMarkBaseSetAnchorPair>(Set());
    emptyPair->SetMarkClass(empty);
    emptyPair->SetAnchorClass(fTop);
    // release() gives up the local ownership. With get() the local pointer would delete the pair
    // at the end of the test while the list still referred to it.
    fSub->Pairs().Insert(1, emptyPair.release());

    TActiveGPOSMarkData data(F.Default);
    data.SetSubTable(fLookup, fSub);
    // Three left glyphs times four right glyphs make twelve combinations, the right glyph changing
    // fastest. The empty class adds none. A missing anchor, as for b with dotbelow, does not make
    // the walk skip a combination.
    const std::vector<std::string> expected = {
        "a|acute top 100,700|50,500 0/1",       "a|grave top 100,700|60,510 0/1",
        "a|dotbelow bottom 100,0|40,-20 0/1",   "a|cedilla cedilla 150,-5|30,0 0/1",
        "b|acute top 200,710|50,500 0/1",       "b|grave top 200,710|60,510 0/1",
        "b|dotbelow bottom -|40,-20 0/1",       "b|cedilla cedilla 250,-5|30,0 0/1",
        "c|acute top 300,720|50,500 0/1",       "c|grave top 300,720|60,510 0/1",
        "c|dotbelow bottom 300,-10|40,-20 0/1", "c|cedilla cedilla -|30,0 0/1",
    };
    // The state after selecting the subtable is the first entry, so eleven steps fill the twelve
    // places.
    std::vector<std::string> forward = {Model(data)};
    for (size_t i = 1; i < expected.size(); ++i) {
        data.SelectNext();
        forward.push_back(Model(data));
    }
    EXPECT_EQ(forward, expected);
    // At the very last combination nothing changes.
    data.ClearChanges();
    data.SelectNext();
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()), "");
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "");
    EXPECT_EQ(Model(data), expected.back());

    std::vector<std::string> backward = {Model(data)};
    for (size_t i = 1; i < expected.size(); ++i) {
        data.SelectPrevious();
        backward.push_back(Model(data));
    }
    // Going back must give the same combinations in reverse, which also shows that both directions
    // pass the empty class alike.
    EXPECT_EQ(backward, std::vector<std::string>(expected.rbegin(), expected.rend()));
    data.ClearChanges();
    data.SelectPrevious();
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()), "");
    EXPECT_EQ(Model(data), expected.front());

    // Stepping from the first glyph of a class onto the previous class lands on its last glyph.
    data.SetGlyphLeft(F.G(u"b"));
    data.SelectPrevious();
    EXPECT_EQ(Model(data), "a|cedilla cedilla 150,-5|30,0 0/1");
    // From dotbelow the step back passes the empty class and enters {acute, grave} at its end,
    // giving grave and not acute.
    data.SetGroupRight(fDotBelow);
    data.SelectPrevious();
    EXPECT_EQ(Model(data), "a|grave top 100,700|60,510 0/1");

    // Without both glyphs there is nothing to walk from.
    data.SetGroupRight(empty);
    // Choosing the empty class leaves no right glyph and no anchor class, while the left glyph
    // stays; the two moves below then have to do nothing.
    EXPECT_EQ(Model(data), "a|- - -|- 0/1");
    data.ClearChanges();
    data.SelectNext();
    data.SelectPrevious();
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()), "");
}

// The walk has to remember a place in the class, not just a glyph. Looking up acute by name would
// find the first place again, and stepping forward would circle between acute and grave without
// reaching the end.
TEST_F(ActiveMarkData, AWalkPassesAGlyphThatAClassHoldsTwice) {
    Build();
    // Places 0 to 3 hold acute, grave, acute, acute. With {c} as the single base class, a step
    // cannot move on to another left glyph, so the ends of this class are the ends of the walk.
    TGlyphClass* twice = ClassOf({u"acute", u"grave", u"acute", u"acute"});
    fSub->Marks().Clear();
    fSub->Pairs().Clear();
    AddMarkClass(twice, fTop);
    fSub->Bases().Clear();
    fSub->Bases().Add(fC);
    TActiveGPOSMarkData data(F.Default);
    data.SetSubTable(fLookup, fSub);
    // Each step, the glyph and what the page is asked to refresh.
    auto step = [&](void (TActiveGPOSMarkData::*aMove)()) {
        data.ClearChanges();
        (data.*aMove)();
        return GlyphText(data.GlyphRight()) + " " + MarkText(data.RequiredAdditionalUpdatesUI());
    };
    std::vector<std::string> seen;
    // From place 0 the steps reach 1, 2 and 3, and the fourth finds no further place. Between
    // places 2 and 3 the glyph control is refreshed but the value is not, because the anchor is
    // the same one.
    for (int i = 0; i < 4; ++i) {
        seen.push_back(step(&TActiveGPOSMarkData::SelectNext));
    }
    // From the third place to the fourth: the same glyph, another step.
    EXPECT_EQ(seen, (std::vector<std::string>{"grave GlyphR ValueR", "acute GlyphR ValueR", "acute GlyphR",
                                              "acute "}));
    std::vector<std::string> back;
    // Back from place 3 to 2, 1 and 0, then a step that changes nothing.
    for (int i = 0; i < 4; ++i) {
        back.push_back(step(&TActiveGPOSMarkData::SelectPrevious));
    }
    EXPECT_EQ(back, (std::vector<std::string>{"acute GlyphR", "grave GlyphR ValueR", "acute GlyphR ValueR",
                                              "acute "}));
    // Choosing grave sets place 1, and the next step goes to the acute at place 2. Had it been
    // taken for the acute at place 0, the step back would find nothing before it and grave would
    // not return.
    data.SetGlyphRight(F.G(u"grave"));
    data.SelectNext();
    EXPECT_EQ(step(&TActiveGPOSMarkData::SelectPrevious), "grave GlyphR ValueR");
}

// Build is not called, so the font has no anchor class. The first mark class added must bring one
// into being, or it would have no pair to store anchors under.
TEST_F(ActiveMarkData, AddMarkWithoutAnchorClassesMakesOne) {
    auto* lookup = Set()->AddLookup(3);
    auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(lookup->AddSubTable());
    TActiveGPOSMarkData data(F.Default);
    data.SetSubTable(lookup, sub);
    // The subtable is selected but has no classes, so there is no glyph on either side and the
    // component count is 0.
    EXPECT_EQ(Model(data), "-|- - -|- 0/0");
    EXPECT_EQ(Set()->AnchorClasses()->Count(), 0);
    data.ClearChanges();
    TGlyphClass* acute = ClassOf({u"acute"});
    data.AddMark(acute);
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "Tree");
    // ValueL and ValueR are missing from the list because neither side had an anchor before and
    // neither has one now.
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()),
              "List AnchorCombo ComboR Comp Anchor GroupR GlyphR");
    ASSERT_EQ(Set()->AnchorClasses()->Count(), 1);
    TAnchorClass* made = Set()->AnchorClasses()->Items(0);
    EXPECT_EQ(made->Id(), 0);
    // Just the seven characters of the prefix are compared; the rest of the generated name is left
    // open, and later checks use the name read from the class.
    EXPECT_EQ(Utf8(made->Name()).substr(0, 7), "Anchor_");
    EXPECT_EQ(data.AnchorClass(), made);
    ASSERT_EQ(sub->Pairs().Count(), 1);
    EXPECT_EQ(sub->Pairs().Items(0)->MarkClass(), acute);
    EXPECT_EQ(sub->Pairs().Items(0)->AnchorClass(), made);
    // A second mark class takes the current anchor class; no other is made.
    data.AddMark(ClassOf({u"grave"}));
    EXPECT_EQ(Set()->AnchorClasses()->Count(), 1);
    EXPECT_EQ(sub->Pairs().Items(1)->AnchorClass(), made);
    data.AddBase(ClassOf({u"a"}));
    // The class added last is the current one, so the mark is grave and not acute. Both glyphs are
    // there but have no anchor in the new class yet.
    EXPECT_EQ(Model(data), "a|grave " + Utf8(made->Name()) + " -|- 0/1");
    // An anchor typed for the new pair is the glyphs' first of that class.
    data.SetValueLeftCoord(500, 600);
    // Typing a value where "-" was shown creates the anchor, on the mark side here and on the base
    // side in the line before.
    data.SetValueRightCoord(50, 60);
    EXPECT_EQ(Model(data), "a|grave " + Utf8(made->Name()) + " 500,600|50,60 0/1");
}

// Build gives the font three anchor classes, while the new subtable has no current one. The first
// of the font's list is then taken, and the count stays at three.
TEST_F(ActiveMarkData, AddMarkTakesTheFirstAnchorClassWhenNoneIsCurrent) {
    Build();
    auto* lookup = Set()->AddLookup(4);
    auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(lookup->AddSubTable());
    TActiveGPOSMarkData data(F.Default);
    data.SetSubTable(lookup, sub);
    data.AddBase(ClassOf({u"acute"}));
    data.AddMark(ClassOf({u"grave"}));
    EXPECT_EQ(data.AnchorClass(), fTop);
    EXPECT_EQ(Set()->AnchorClasses()->Count(), 3);
    // Anchors belong to the glyph and the anchor class, not to the lookup, so grave brings its
    // 60,510 from Build. Acute has a top anchor as a mark, but as a base it has none: the two
    // sides are stored separately.
    EXPECT_EQ(Model(data), "acute|grave top -|60,510 0/1");
}

// The component count depends on the lookup as well as on the glyph: f_f_i has three components in
// this lookup and one in the mark-to-base lookup at the end.
TEST_F(ActiveMarkData, ComponentCountIsALigaturesOnlyInMarkToLigature) {
    Build();
    auto* lookup = Set()->AddLookup(6);
    auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(lookup->AddSubTable());
    sub->Bases().Add(ClassOf({u"f_f_i"}));
    sub->Marks().Add(fAcuteGrave);
    sub->Pairs().ForceAnchor(fAcuteGrave, fTop);
    // Components 0 and 2 get anchors and component 1 is left out, so that a gap between stored
    // components is met.
    Put(u"f_f_i", fTop, false, 200, 700, 0);
    Put(u"f_f_i", fTop, false, 1200, 720, 2);
    TActiveGPOSMarkData data(F.Default);
    // Indices 0 to 2 are accepted; 3 and -1 leave the component and the refreshes untouched. The
    // edit to 1210,725 has to land on component 2 and not on component 0. Moving to the glyph a
    // brings the index back to 0, since a has a single component.
    const std::vector<Case> cases = {
        {"select the subtable", [&](TActiveGPOSMarkData& d) { d.SetSubTable(lookup, sub); },
         "Repaint Tree Flags FilterList",
         "List AnchorCombo ComboL ComboR Comp Anchor GroupL GroupR GlyphL GlyphR ValueL ValueR",
         "f_f_i|acute top 200,700|50,500 0/3"},
        // The middle component has no anchor: its slot is NULL.
        {"component 1", [&](TActiveGPOSMarkData& d) { d.SetComponentIndex(1); }, "", "ValueL",
         "f_f_i|acute top null|50,500 1/3"},
        {"component 2", [&](TActiveGPOSMarkData& d) { d.SetComponentIndex(2); }, "", "ValueL",
         "f_f_i|acute top 1200,720|50,500 2/3"},
        {"no component 3", [&](TActiveGPOSMarkData& d) { d.SetComponentIndex(3); }, "", "",
         "f_f_i|acute top 1200,720|50,500 2/3"},
        {"no component -1", [&](TActiveGPOSMarkData& d) { d.SetComponentIndex(-1); }, "", "",
         "f_f_i|acute top 1200,720|50,500 2/3"},
        {"an edit of component 2", [&](TActiveGPOSMarkData& d) { d.SetValueLeftCoord(1210, 725); }, "",
         "ValueL", "f_f_i|acute top 1210,725|50,500 2/3"},
        {"the same on every glyph of the class", [&](TActiveGPOSMarkData& d) { d.SameFirst(); }, "", "ValueL",
         "f_f_i|acute top 1210,725|50,500 2/3"},
        {"the marks' anchors alike", [&](TActiveGPOSMarkData& d) { d.SameSecond(); }, "", "ValueR",
         "f_f_i|acute top 1210,725|50,500 2/3"},
        {"another left glyph", [&](TActiveGPOSMarkData& d) { d.AddBase(ClassOf({u"a"})); }, "Tree",
         "List ComboL Comp GroupL GlyphL ValueL", "a|acute top 100,700|50,500 0/1"},
    };
    RunCases(data, cases);
    EXPECT_EQ(Stored(u"f_f_i", fTop, false, 2), "1210,725");
    // SameSecond copied the shown mark anchor to the whole class: grave had 60,510 and now has
    // acute's 50,500.
    EXPECT_EQ(Stored(u"grave", fTop, true), "50,500");

    // The same ligature in a mark-to-base lookup is one glyph.
    TActiveGPOSMarkData base(F.Default);
    fSub->Bases().Add(ClassOf({u"f_f_i"}));
    base.SetSubTable(fLookup, fSub);
    // Place 2, because the classes {a, b} and {c} from Build come first. As one glyph, the
    // ligature shows the anchor of component 0.
    base.SetGroupLeft(fSub->Bases().Items(2));
    EXPECT_EQ(Model(base), "f_f_i|acute top 200,700|50,500 0/1");
}

// The data can stand on a point between masters, where values are computed and edits are refused,
// or on a master, where the first edit creates what the glyph lacks there.
TEST_F(ActiveMarkData, EditsAtALocationStoreNothingAndAMasterGetsItsLayer) {
    Build();
    TFontMaster* bold = AddBoldMaster();
    Put(u"a", fTop, false, 140, 800, 0, bold);
    // Halfway between the masters: the base's top anchor is (100 + 140) / 2 = 120 and (700 + 800)
    // / 2 = 750.
    TLayerInterpolated middle(TVarTuple{0.5});
    TActiveGPOSMarkData data(&middle);
    data.SetSubTable(fLookup, fSub);
    // The base anchor between its masters; the mark's has one master only.
    EXPECT_EQ(Model(data), "a|acute top 120,750|50,500 0/1");
    EXPECT_FALSE(data.IsMasterLeft());
    // The saved bytes cover the whole anchor set, so a write to an anchor that is not on show
    // would be noticed as well.
    TMemoryStream before;
    Set()->Anchors()->SaveToProjectStream(before);
    data.ClearChanges();
    // Each of these four operations changes an anchor when the data is on a master. Here they must
    // neither store anything nor ask for a refresh.
    data.SetValueLeftCoord(1, 2);
    data.SetValueRightCoord(3, 4);
    data.AnchorFirstAsNull();
    data.SameFirst();
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()), "");
    TMemoryStream after;
    Set()->Anchors()->SaveToProjectStream(after);
    EXPECT_EQ(after.ToBytes(), before.ToBytes());

    // On the bold master the mark has no layer: the first edit makes it, with the anchor.
    data.UpdateTuple(bold);
    // The mark shows 50,500 although the bold master stores nothing for it, which is why
    // IsMasterRight is false and the stored text is "-".
    EXPECT_EQ(Model(data), "a|acute top 140,800|50,500 0/1");
    EXPECT_TRUE(data.IsMasterLeft());
    EXPECT_FALSE(data.IsMasterRight());
    EXPECT_EQ(Stored(u"acute", fTop, true, 0, bold), "-");
    data.ClearChanges();
    data.SetValueRightCoord(55, 520);
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()), "ValueR");
    EXPECT_EQ(Stored(u"acute", fTop, true, 0, bold), "55,520");
    // The edit went into the new bold layer; the anchor of the default master keeps its value.
    EXPECT_EQ(Stored(u"acute", fTop, true), "50,500");
    EXPECT_TRUE(data.IsMasterRight());
    // Reset gives back what the layer showed when it was chosen.
    data.ResetValues();
    EXPECT_EQ(Model(data), "a|acute top 140,800|50,500 0/1");
    // Reset restores the values but does not take the layer away again: the bold master now stores
    // 50,500, where before the edit it had no anchor.
    EXPECT_EQ(Stored(u"acute", fTop, true, 0, bold), "50,500");

    // The grave mark gets the bold layer interpolated, and loses it again.
    data.SetGlyphRight(F.G(u"grave"));
    data.ClearChanges();
    // The other way to get a layer, without typing a value. Grave has an anchor in the default
    // master alone, so the new layer receives the same 60,510.
    data.AddLayer(bold);
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()), "ValueL ValueR");
    EXPECT_EQ(Stored(u"grave", fTop, true, 0, bold), "60,510");
    EXPECT_TRUE(data.IsMasterRight());
    data.DeleteLayer(bold);
    EXPECT_EQ(Stored(u"grave", fTop, true, 0, bold), "-");
    // DeleteLayer works on both glyphs on show, so the bold anchor of a goes too, and the view
    // falls back to 100,700 of the default master.
    EXPECT_EQ(Stored(u"a", fTop, false, 0, bold), "-");
    EXPECT_EQ(Model(data), "a|grave top 100,700|60,510 0/1");
    EXPECT_FALSE(data.IsMasterRight());
    EXPECT_EQ(Stored(u"a", fTop, false), "100,700");
}

// In cursive attachment the left glyph shows its exit anchor and the right glyph its entry anchor,
// both in one class that the user cannot exchange. Build is not called, so the font starts without
// ordinary anchor classes.
TEST_F(ActiveMarkData, CursiveAttachmentUsesItsOneClass) {
    auto* lookup = Set()->AddLookup(7);
    auto* sub = static_cast<TGPOSXXXLookupSub*>(lookup->AddSubTable());
    sub->Bases().Add(ClassOf({u"a", u"b"}));
    sub->Marks().Add(ClassOf({u"b"}));
    TAnchorClass* cursive = Set()->AnchorClasses()->EntryExitClass();
    // Just x is set; the expected "900,0" relies on a new anchor starting with y at 0.
    Set()->Anchors()->ForceExit(F.G(u"a"), F.Default)->fXCoord = 900;
    TOTGPOSAnchor* entry = Set()->Anchors()->ForceEntry(F.G(u"b"), F.Default);
    entry->fXCoord = 10;
    entry->fYCoord = 20;
    TActiveGPOSMarkData data(F.Default);
    data.SetSubTable(lookup, sub);
    EXPECT_TRUE(data.IsCursive());
    EXPECT_EQ(data.AnchorClass(), cursive);
    EXPECT_EQ(Model(data), "a|b Cursive 900,0|10,20 0/1");
    data.ClearChanges();
    // An ordinary class is made so that ChangeAnchor has a real alternative to refuse.
    TAnchorClass* top = Set()->AnchorClasses()->CreateClass(u"top");
    data.ChangeAnchor(top);
    data.ReinitAnchor();
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()), "");
    EXPECT_EQ(data.AnchorClass(), cursive);
    // A new entry class: the cursive class still, and no anchor class is made for it.
    data.AddMark(ClassOf({u"c"}));
    EXPECT_EQ(data.AnchorClass(), cursive);
    // The one counted class is top: the cursive class is not part of this count, and adding an
    // entry class made no other.
    EXPECT_EQ(Set()->AnchorClasses()->Count(), 1);
    data.SetValueRightCoord(15, 25);
    EXPECT_EQ(AnchorText(Set()->Anchors()->FindEntry(F.G(u"c"), F.Default)), "15,25");
    // Now b is on both sides. The exit typed here must not disturb its entry anchor, which still
    // reads 10,20 further down.
    data.SetGlyphLeft(F.G(u"b"));
    data.SetValueLeftCoord(800, 5);
    EXPECT_EQ(AnchorText(Set()->Anchors()->FindExit(F.G(u"b"), F.Default)), "800,5");
    // Deleting a cursive entry class touches no pair list.
    data.DeleteMark();
    // The entry class {c} was the current one and goes; {b} is left and becomes current.
    EXPECT_EQ(sub->Marks().Count(), 1);
    EXPECT_EQ(Model(data), "b|b Cursive 800,5|10,20 0/1");
    EXPECT_EQ(Utf8(data.SelectionToPreviewText()), "/b/b");

    // A subtable whose anchors contradict the others keeps them in a further cursive class of its own:
    // those are the anchors shown and edited.
    auto* other = static_cast<TGPOSCursiveLookupSub*>(lookup->AddSubTable());
    // The class must be given to the subtable before the subtable is selected, since the data
    // takes its anchor class from there.
    TAnchorClass* further = Set()->AnchorClasses()->CreateCursiveClass();
    other->SetAnchorClass(further);
    other->Bases().Add(ClassOf({u"a"}));
    other->Marks().Add(ClassOf({u"b"}));
    // ForceExit takes no class, so an anchor of the further class needs the general call, with
    // false for the exit side and true for the entry side.
    Set()->Anchors()->ForceAnchor(F.G(u"a"), further, false, 0, F.Default)->fXCoord = 700;
    data.SetLookupSub(other);
    EXPECT_EQ(data.AnchorClass(), further);
    // The entry of b reads "-" although it has 10,20 in the first cursive class: values of one
    // class must not show through in the other.
    EXPECT_EQ(Model(data), "a|b Cursive_2 700,0|- 0/1");
    data.SetValueRightCoord(-5, 30);
    // The typed entry goes into the further class, and the check after it shows the first class
    // unchanged.
    EXPECT_EQ(AnchorText(Set()->Anchors()->FindAnchor(F.G(u"b"), further, true, 0, F.Default)), "-5,30");
    EXPECT_EQ(AnchorText(Set()->Anchors()->FindEntry(F.G(u"b"), F.Default)), "10,20");
}

// A dialog edits a copy of the feature set and can be cancelled. Each object the data reaches,
// down to the anchor classes, therefore has to belong to the copy, or an edit would slip into the
// font's own set.
TEST_F(ActiveMarkData, EditsReachOnlyTheWorkingCopy) {
    Build();
    auto copy = std::make_unique<TOpenTypeFeatureSet>(&F.Font);
    copy->AssignQM14(Set());
    // The copy has lookups of its own in the same order, so the counterpart of fLookup is found by
    // its position and not by its pointer.
    const int32_t index = Set()->Lookups()->IndexOf(fLookup);
    TAbstractFeatureSetLookup* lookup = copy->Lookups()->Items(index);
    TMemoryStream before;
    Set()->Anchors()->SaveToProjectStream(before);

    TActiveGPOSMarkData data(F.Default);
    data.SetAnchorClasses(copy->AnchorClasses());
    data.SetLookup(lookup);
    EXPECT_EQ(Model(data), "a|acute top 100,700|50,500 0/1");
    // Both sets have a class named top, but as separate objects. A pointer from the font's set
    // would not be the class of the copy's anchors.
    EXPECT_NE(data.AnchorClass(), fTop);
    EXPECT_EQ(data.AnchorClass(), copy->AnchorClasses()->FindClass(u"top"));
    data.SetValueLeftCoord(111, 222);
    // Place 1 is the copy's dotbelow class, so the current anchor class changes from top to
    // bottom.
    data.SetGroupRight(data.SubTable()->Marks().Items(1));
    data.SetValueRightCoord(7, 8);
    // Copies the bottom anchor of a, 100,0, to the rest of the class {a, b}. In Build b has no
    // bottom anchor, so this creates one in the copy.
    data.SameFirst();
    EXPECT_EQ(AnchorText(copy->Anchors()->FindAnchor(F.G(u"a"), data.AnchorClass(), false, 0, F.Default)),
              "100,0");
    EXPECT_EQ(AnchorText(copy->Anchors()->FindAnchor(F.G(u"b"), data.AnchorClass(), false, 0, F.Default)),
              "100,0");
    EXPECT_EQ(AnchorText(copy->Anchors()->FindAnchor(F.G(u"a"), copy->AnchorClasses()->FindClass(u"top"),
                                                     false, 0, F.Default)),
              "111,222");

    // A mark class without a pair has no anchor class: a new one takes the first class of the copy's
    // list, even when the window handed over the font's own.
    data.SetAnchorClasses(Set()->AnchorClasses());
    // The class for e has no pair in this subtable, which leaves no current anchor class, so the
    // next AddMark has to choose one itself.
    data.SetGroupRight(copy->GlyphClasses()->ForceByGlyph(F.G(u"e")));
    EXPECT_EQ(data.AnchorClass(), nullptr);
    data.AddMark(copy->GlyphClasses()->ForceByGlyph(F.G(u"f")));
    // Taking the first class of the list handed over would tie a pair of the copy to an object of
    // the font's set.
    EXPECT_EQ(data.AnchorClass(), copy->AnchorClasses()->Items(0));
    EXPECT_EQ(Set()->AnchorClasses()->Count(), 3);

    // Cancel: the font's own set never saw an edit.
    TMemoryStream after;
    Set()->Anchors()->SaveToProjectStream(after);
    EXPECT_EQ(after.ToBytes(), before.ToBytes());
    EXPECT_EQ(Stored(u"a", fTop, false), "100,700");
    // SameFirst gave b a bottom anchor in the copy; the font's own set still has none.
    EXPECT_EQ(Stored(u"b", fBottom, false), "-");
}

// With no mark subtable selected, each operation must return before it touches a list or asks for
// a refresh.
TEST_F(ActiveMarkData, WithoutASubtableNothingIsShownOrChanged) {
    Build();
    TActiveGPOSMarkData data(F.Default);
    // The subtables of this lookup type are not mark or cursive ones, so SetLookup leaves the data
    // with a null subtable.
    auto* pairs = Set()->AddLookup(2);
    pairs->AddSubTable();
    data.SetLookup(pairs);
    EXPECT_EQ(data.SubTable(), nullptr);
    EXPECT_EQ(Model(data), "-|- - -|- 0/0");
    data.ClearChanges();
    // The arguments are real classes of the other lookup, so an operation that went ahead would
    // have valid objects to change.
    data.AddMark(fAcuteGrave);
    data.AddBase(fAB);
    data.DeleteMark();
    data.DeleteBase();
    data.SelectNext();
    data.SelectPrevious();
    data.SetValueLeftCoord(1, 1);
    data.SameFirst();
    data.ChangeAnchor(fTop);
    data.SelectionDelete();
    EXPECT_EQ(MarkText(data.RequiredAdditionalUpdatesUI()), "");
    EXPECT_EQ(CommonText(data.RequiredUpdatesUI()), "");
    EXPECT_EQ(Utf8(data.SelectionToPreviewText()), "");
    EXPECT_EQ(fSub->Marks().Count(), 3);
}

} // namespace
} // namespace QM_UNITY_ID
