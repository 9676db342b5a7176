// Pair, single and mark adjustment find their items through an index by glyph: the first matching item
// still wins where classes overlap, and every edit made after an application is seen by the next one.

#include "layout/gpos_test_font.h"

#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class_index.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_edit_stamp.h"
#include "layout/model/mark_anchor_pairs.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

class LookupGlyphIndex : public GPOSTestFont {
protected:
    // The lookup applied over a fresh line of aText as a feature applies it (one run pass).
    TScriptSegment& Apply(TAbstractFeatureSetLookup* aLookup, const std::u16string& aText) {
        TScriptSegment& segment = Shape(aText);
        aLookup->ApplyToRunFull(&segment, 0);
        return segment;
    }
    TGPOSPair* AddPair(TGPOSPairLookupSub* aSub, TGlyphClass* aFirst, TGlyphClass* aSecond,
                       int16_t aXAdvance) {
        auto pair = std::make_unique<TGPOSPair>(Set(), aFirst, aSecond);
        pair->fLayersFirst->AddMaster(F.Default)->fValue->fXAdvance = aXAdvance;
        pair->fLayersSecond->AddMaster(F.Default);
        TGPOSPair* result = pair.get();
        aSub->Items().Add(std::move(pair));
        return result;
    }
};

TEST_F(LookupGlyphIndex, PairsFirstMatchWinsAndEditsAreSeen) {
    auto* lookup = Set()->AddLookup(2);
    auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    const auto add = [&](TGlyphClass* aFirst, TGlyphClass* aSecond, int16_t aXAdvance) {
        return AddPair(sub, aFirst, aSecond, aXAdvance);
    };
    const auto kern = [&](const std::u16string& aText) { return Apply(lookup, aText)[0]->XAdvance(); };
    TGlyphClass* wide = ClassOf({u"a", u"b"});
    TGlyphClass* right = ClassOf({u"c", u"f"});
    add(wide, right, -10);
    TGPOSPair* narrow = add(ClassOf({u"a"}), right, -20);
    add(ClassOf({u"d"}), right, -5);
    EXPECT_EQ(kern(u"ac"), -10);
    EXPECT_EQ(kern(u"bf"), -10);
    EXPECT_EQ(kern(u"dc"), -5);
    EXPECT_EQ(kern(u"ae"), 0);

    struct Case {
        const char* Edit;
        std::function<void()> Make;
        const char16_t* Text;
        int32_t XAdvance;
    };
    const Case cases[] = {
        {"pairs reordered", [&] { sub->Items().Exchange(0, 1); }, u"bc", -10},
        {"member added to a first class", [&] { wide->AddGlyphByID(F.G(u"d")->GlyphIndex()); }, u"dc", -10},
        {"member added to a second class", [&] { right->AddGlyphByID(F.G(u"e")->GlyphIndex()); }, u"ae", -20},
        {"first class replaced", [&] { narrow->SetClassFirst(ClassOf({u"b"})); }, u"bc", -20},
        {"second class dropped", [&] { narrow->SetClassSecond(nullptr); }, u"bc", -10},
        {"pair deleted", [&] { sub->Items().Delete(1); }, u"bc", 0},
        {"pair added", [&] { add(ClassOf({u"b"}), ClassOf({u"c"}), -3); }, u"bc", -3},
    };
    for (const Case& c : cases) {
        c.Make();
        EXPECT_EQ(kern(c.Text), c.XAdvance) << c.Edit;
    }
    // Outside a run pass an edit is seen as well.
    TScriptSegment& segment = Shape(u"ea");
    EXPECT_FALSE(sub->ApplyToRun(&segment, 0, 0));
    add(ClassOf({u"e"}), ClassOf({u"a"}), -7);
    EXPECT_TRUE(sub->ApplyToRun(&segment, 0, 0));
    EXPECT_EQ(segment[0]->XAdvance(), -7);
}

TEST_F(LookupGlyphIndex, PairClassMatchFollowsEditsOfAPairWithoutSecondClass) {
    auto* lookup = Set()->AddLookup(2);
    auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    AddPair(sub, ClassOf({u"a", u"b"}), ClassOf({u"c"}), -30);
    TGPOSPair* loose = AddPair(sub, ClassOf({u"e", u"f"}), nullptr, 0);
    // a is covered but b is no second glyph of it: the class match ends the lookup while no two first
    // classes overlap.
    const auto classMatch = [&] {
        const TScriptSegment& segment = Apply(lookup, u"ab");
        const auto& records = segment.DebugData()->Records();
        return std::any_of(records.begin(), records.end(), [](const TOTLFDebugRecord& aRecord) {
            return aRecord.Text == u"Class based match for first cls_a_b - Index 0 : a";
        });
    };
    EXPECT_TRUE(classMatch());
    loose->ClassFirst()->AddGlyphByID(F.G(u"a")->GlyphIndex());
    EXPECT_FALSE(classMatch());
}

// When any pair of the subtable has a second value (valueFormat2 not 0), a pair that matches takes its
// second glyph along, so no pair starts there; the values may sit in the lone default layer or in a
// second master's layer. Every edit of them is seen by the next line, with the trace and without it
// (where the pass asks for the second values only when a pair follows at the second glyph), though the
// answer is kept from line to line while nothing changes.
TEST_F(LookupGlyphIndex, PairSecondValuesOfAnyPairTakeTheSecondGlyphAlong) {
    auto* lookup = Set()->AddLookup(2);
    auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    AddPair(sub, ClassOf({u"a"}), ClassOf({u"b"}), -10);
    AddPair(sub, ClassOf({u"b"}), ClassOf({u"c"}), -20);
    TGPOSPair* other = AddPair(sub, ClassOf({u"e"}), ClassOf({u"f"}), -5);
    TFontMaster* bold = AddBoldMaster();
    const auto bAdvance = [&](bool aTrace) {
        TScriptSegment& segment = Shape(u"abc");
        segment.DebugData()->SetRecordsEnabled(aTrace);
        lookup->ApplyToRunFull(&segment, 0);
        return segment[1]->XAdvance();
    };
    EXPECT_EQ(bAdvance(true), -20);
    EXPECT_EQ(bAdvance(false), -20);
    struct Case {
        const char* Edit;
        std::function<void()> Make;
        int32_t BAdvance;
    };
    const Case cases[] = {
        {"second value in the lone layer", [&] { other->fLayersSecond->Items(0)->fValue->fYPlacement = 3; },
         0},
        {"second value cleared", [&] { other->fLayersSecond->Items(0)->fValue->fYPlacement = 0; }, -20},
        {"second value only in another master's layer",
         [&] { other->fLayersSecond->AddMaster(bold)->fValue->fXAdvance = 4; }, 0},
        {"the other master's layer deleted", [&] { other->fLayersSecond->DeleteMaster(bold); }, -20},
        {"second value set by its format",
         [&] { other->fLayersSecond->Items(0)->fValue->SetValueByFormat(TValueFormat::vfXAdvance, 7); }, 0},
        {"the lone layer made again, empty",
         [&] {
             other->fLayersSecond->Delete(0);
             other->fLayersSecond->AddMaster(F.Default);
         },
         -20},
        {"a pair with a second value added",
         [&] {
             auto pair = std::make_unique<TGPOSPair>(Set(), ClassOf({u"e"}), ClassOf({u"f"}));
             pair->fLayersFirst->AddMaster(F.Default);
             pair->fLayersSecond->AddMaster(F.Default)->fValue->fXPlacement = 2;
             sub->Items().Add(std::move(pair));
         },
         0},
        {"that pair deleted", [&] { sub->Items().Delete(sub->Items().Count() - 1); }, -20},
    };
    for (const Case& c : cases) {
        c.Make();
        for (const bool trace : {true, false}) {
            EXPECT_EQ(bAdvance(trace), c.BAdvance) << c.Edit << ", trace " << trace;
        }
    }
}

// Which subtable's second values count is the one of the pair stored first: its second glyph starts no
// pair of any subtable when that subtable has second values, whatever the later subtable has; a mark
// the lookup skips between the two glyphs changes nothing. The same with the trace and without it.
TEST_F(LookupGlyphIndex, PairSecondValuesOfTheSubtableThatStoredThePairCount) {
    F.Add(u"grave", 0x300, 0, TGlyphOpenTypeType::gotMark);
    struct Case {
        const char* Name;
        bool FirstHasSecondValues;
        bool LaterHasSecondValues;
        const char16_t* Text;
        int32_t At;
        int32_t Advance;
    };
    const Case cases[] = {
        {"first subtable has them", true, false, u"abc", 1, 0},
        {"only the later subtable has them", false, true, u"abc", 1, -20},
        {"neither has them", false, false, u"abc", 1, -20},
        {"first has them, a mark between", true, false, u"ab\u0300c", 1, 0},
        {"neither has them, a mark between", false, false, u"ab\u0300c", 1, -20},
        {"first has them, a chain of three", true, false, u"abcd", 2, -30},
    };
    for (const Case& c : cases) {
        auto* lookup = Set()->AddLookup(2);
        lookup->SetFlags(0x0008);
        auto* first = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
        auto* later = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
        AddPair(first, ClassOf({u"a"}), ClassOf({u"b"}), -10);
        AddPair(later, ClassOf({u"b"}), ClassOf({u"c"}), -20);
        AddPair(later, ClassOf({u"c"}), ClassOf({u"d"}), -30);
        for (const auto& [sub, has] :
             {std::pair{first, c.FirstHasSecondValues}, std::pair{later, c.LaterHasSecondValues}}) {
            AddPair(sub, ClassOf({u"e"}), ClassOf({u"f"}), -5)->fLayersSecond->Items(0)->fValue->fXAdvance =
                has ? 2 : 0;
        }
        for (const bool trace : {true, false}) {
            TScriptSegment& segment = Shape(c.Text);
            segment.DebugData()->SetRecordsEnabled(trace);
            lookup->ApplyToRunFull(&segment, 0);
            EXPECT_EQ(segment[c.At]->XAdvance(), c.Advance) << c.Name << ", trace " << trace;
        }
    }
}

// A run pass leaves untried the subtables that cannot apply at a glyph (without the trace, the whole
// position when none can): the subtable that can still applies, whatever its place (also beyond the
// 64 subtables asked about one by one, where the answer is kept for groups of them), and the trace still
// shows every subtable as tried at every position.
TEST_F(LookupGlyphIndex, SubtablesThatCannotApplyAtAGlyphAreLeftUntriedYetTraced) {
    for (const int32_t subTables : {2, 65, 70, 129, 200}) {
        auto* lookup = Set()->AddLookup(2);
        std::vector<TAbstractFeatureSetLookupSub*> subs;
        for (int32_t k = 0; k < subTables; ++k) {
            subs.push_back(lookup->AddSubTable());
        }
        // The last subtable but one kerns b c; every other one kerns only a d.
        for (int32_t k = 0; k < subTables; ++k) {
            const bool kernsB = k == subTables - 2;
            AddPair(static_cast<TGPOSPairLookupSub*>(subs[static_cast<size_t>(k)]),
                    ClassOf({kernsB ? u"b" : u"a"}), ClassOf({kernsB ? u"c" : u"d"}), kernsB ? -7 : -1);
        }
        for (const bool trace : {true, false}) {
            TScriptSegment& segment = Shape(u"ebce");
            segment.DebugData()->SetRecordsEnabled(trace);
            lookup->ApplyToRunFull(&segment, 0);
            EXPECT_EQ(segment[0]->XAdvance(), 0) << subTables << " subtables, trace " << trace;
            EXPECT_EQ(segment[1]->XAdvance(), -7) << subTables << " subtables, trace " << trace;
            EXPECT_EQ(segment[2]->XAdvance(), 0) << subTables << " subtables, trace " << trace;
            if (!trace) {
                EXPECT_EQ(segment.DebugData()->RecordCount(), 0);
                continue;
            }
            // Every position tries every subtable in order, up to the one that applies at b.
            std::vector<const void*> expected;
            for (int32_t position = 0; position < 4; ++position) {
                const int32_t tried = position == 1 ? subTables - 1 : subTables;
                expected.insert(expected.end(), subs.begin(), subs.begin() + tried);
            }
            std::vector<const void*> stored;
            for (const TOTLFDebugRecord& record : segment.DebugData()->Records()) {
                if (record.Kind == TOTLFDebugRecordKind::drkLookupSub) {
                    stored.push_back(record.Object);
                }
            }
            EXPECT_EQ(stored, expected) << subTables << " subtables";
        }
    }
}

TEST_F(LookupGlyphIndex, SingleAdjustmentFirstMatchWinsAndEditsAreSeen) {
    auto* lookup = Set()->AddLookup(1);
    auto* sub = static_cast<TGPOSSingleLookupSub*>(lookup->AddSubTable());
    const auto add = [&](TGlyphClass* aClass, int16_t aXAdvance) {
        auto item = std::make_unique<TGPOSSingle>(Set(), aClass);
        item->fLayers->AddMaster(F.Default)->fValue->fXAdvance = aXAdvance;
        sub->Items().Add(std::move(item));
    };
    const auto advance = [&](const std::u16string& aText) { return Apply(lookup, aText)[0]->XAdvance(); };
    TGlyphClass* wide = ClassOf({u"a", u"b"});
    add(wide, -1);
    add(ClassOf({u"a"}), -2);
    EXPECT_EQ(advance(u"a"), -1);
    EXPECT_EQ(advance(u"c"), 0);
    sub->Items().Exchange(0, 1);
    EXPECT_EQ(advance(u"a"), -2);
    wide->AddGlyphByID(F.G(u"c")->GlyphIndex());
    EXPECT_EQ(advance(u"c"), -1);
    sub->Items().Items(1)->SetGlyphClass(ClassOf({u"d"}));
    EXPECT_EQ(advance(u"c"), 0);
    EXPECT_EQ(advance(u"d"), -1);
}

// What a lookup's pass learns of the model (which subtables can start at a glyph, each subtable's index
// by glyph) is kept from one shaping to the next: every edit of the pairs, their classes, a class's
// members or the subtables in between reaches the second shaping, with the trace and without it.
TEST_F(LookupGlyphIndex, AnEditBetweenTwoShapingsReachesTheSecond) {
    auto* pairs = Set()->AddLookup(2);
    auto* first = static_cast<TGPOSPairLookupSub*>(pairs->AddSubTable());
    TGlyphClass* seconds = ClassOf({u"c"});
    TGPOSPair* ae = AddPair(first, ClassOf({u"a", u"e"}), seconds, -10);
    TGlyphClass* bf = ClassOf({u"b", u"f"});
    AddPair(first, bf, seconds, -20);
    TGPOSPairLookupSub* later = nullptr;
    auto* singles = Set()->AddLookup(1);
    auto* single = static_cast<TGPOSSingleLookupSub*>(singles->AddSubTable());
    single->Items().Add(std::make_unique<TGPOSSingle>(Set(), ClassOf({u"d"})));
    single->Items().Items(0)->fLayers->AddMaster(F.Default)->fValue->fXAdvance = -5;
    const auto advance = [&](TAbstractFeatureSetLookup* aLookup, const std::u16string& aText, bool aTrace) {
        TScriptSegment& segment = Shape(aText);
        segment.DebugData()->SetRecordsEnabled(aTrace);
        aLookup->ApplyToRunFull(&segment, 0);
        return segment[0]->XAdvance();
    };
    struct Case {
        const char* Edit;
        std::function<void()> Make;
        TAbstractFeatureSetLookup* Lookup;
        const char16_t* Text;
        int32_t Before;
        int32_t After;
    };
    const Case cases[] = {
        {"a pair's first class", [&] { ae->SetClassFirst(ClassOf({u"d"})); }, pairs, u"dc", 0, -10},
        {"a pair's second class", [&] { ae->SetClassSecond(ClassOf({u"e"})); }, pairs, u"de", 0, -10},
        {"a member added to a first class", [&] { bf->AddGlyphByID(F.G(u"a")->GlyphIndex()); }, pairs, u"ac",
         0, -20},
        {"a first class made from a coverage",
         [&] {
             TOpenTypeCoverageTable coverage(Set());
             coverage.Add(static_cast<uint16_t>(F.G(u"e")->GlyphIndex()));
             bf->BuildFromCoverageTable(coverage);
         },
         pairs, u"ec", 0, -20},
        {"a pair inserted first",
         [&] {
             AddPair(first, ClassOf({u"e"}), seconds, -30);
             first->Items().Move(2, 0);
         },
         pairs, u"ec", -20, -30},
        {"a pair moved last", [&] { first->Items().Move(0, 2); }, pairs, u"ec", -30, -20},
        {"a pair deleted", [&] { first->Items().Delete(1); }, pairs, u"ec", -20, -30},
        {"a subtable added",
         [&] {
             later = static_cast<TGPOSPairLookupSub*>(pairs->AddSubTable());
             AddPair(later, ClassOf({u"f"}), ClassOf({u"f"}), -7);
             AddPair(later, ClassOf({u"e"}), seconds, -40);
         },
         pairs, u"ff", 0, -7},
        {"two subtables exchanged", [&] { pairs->SubTables().Exchange(0, 1); }, pairs, u"ec", -30, -40},
        {"two subtables exchanged back", [&] { pairs->SubTables().Exchange(0, 1); }, pairs, u"ff", -7, -7},
        {"a single adjustment's class", [&] { single->Items().Items(0)->SetGlyphClass(ClassOf({u"b"})); },
         singles, u"b", 0, -5},
    };
    for (const Case& c : cases) {
        // Shaping edits nothing: what the first shaping kept is there for the second.
        const uint64_t stamp = LayoutEditStamp();
        for (const bool trace : {false, true}) {
            EXPECT_EQ(advance(c.Lookup, c.Text, trace), c.Before) << c.Edit << " (before), trace " << trace;
        }
        EXPECT_EQ(LayoutEditStamp(), stamp) << c.Edit;
        c.Make();
        for (const bool trace : {false, true}) {
            EXPECT_EQ(advance(c.Lookup, c.Text, trace), c.After) << c.Edit << ", trace " << trace;
        }
    }
}

TEST_F(LookupGlyphIndex, MarkToBaseFirstMatchWinsAndEditsAreSeen) {
    F.Add(u"grave", 0x300, 0, TGlyphOpenTypeType::gotMark);
    auto* lookup = Set()->AddLookup(3);
    auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(lookup->AddSubTable());
    TAnchorClass* top = Set()->AnchorClasses()->ForceClass(u"top");
    TAnchorClass* high = Set()->AnchorClasses()->ForceClass(u"high");
    TGlyphClass* bases = ClassOf({u"a", u"b"});
    TGlyphClass* acute = Set()->GlyphClasses()->ForceByGlyph(F.G(u"acute"));
    TGlyphClass* marks = ClassOf({u"acute", u"grave"});
    sub->Bases().Add(bases);
    sub->Marks().Add(acute);
    sub->Marks().Add(marks);
    sub->Pairs().ForceAnchor(acute, top);
    sub->Pairs().ForceAnchor(marks, high);
    for (const char16_t* base : {u"a", u"b", u"c"}) {
        Set()->Anchors()->ForceAnchor(F.G(base), top, false, 0, F.Default)->fYCoord = 700;
        Set()->Anchors()->ForceAnchor(F.G(base), high, false, 0, F.Default)->fYCoord = 900;
    }
    for (const char16_t* mark : {u"acute", u"grave"}) {
        Set()->Anchors()->ForceAnchor(F.G(mark), top, true, 0, F.Default)->fYCoord = 500;
        Set()->Anchors()->ForceAnchor(F.G(mark), high, true, 0, F.Default)->fYCoord = 300;
    }
    const auto raise = [&](const std::u16string& aText) { return Apply(lookup, aText)[1]->YPlacement(); };
    // acute is in both mark classes: the first pair, "top", places it.
    EXPECT_EQ(raise(u"a\u0301"), 200);
    EXPECT_EQ(raise(u"b\u0300"), 600);
    EXPECT_EQ(raise(u"c\u0301"), 0);
    sub->Pairs().Exchange(0, 1);
    EXPECT_EQ(raise(u"a\u0301"), 600);
    bases->AddGlyphByID(F.G(u"c")->GlyphIndex());
    EXPECT_EQ(raise(u"c\u0301"), 600);
    sub->Pairs().Delete(0);
    EXPECT_EQ(raise(u"c\u0301"), 200);
    EXPECT_EQ(raise(u"c\u0300"), 0);
    sub->Bases().Clear();
    EXPECT_EQ(raise(u"a\u0301"), 0);
}

TEST(GlyphItemIndex, IsBuiltOncePerChangeAndComparedOnlyAfterAnEdit) {
    TShapingTestFont font;
    font.Add(u"a", u'a', 500);
    font.Add(u"b", u'b', 500);
    TGlyphClass glyphs(font.Font.FeatureSet(), TGlyphClassSource::gcsUser);
    glyphs.AddGlyphByID(font.G(u"b")->GlyphIndex());
    glyphs.AddGlyphByID(font.G(u"a")->GlyphIndex());
    glyphs.AddGlyphByID(font.G(u"b")->GlyphIndex());
    std::vector<const TGlyphClass*> keys{&glyphs, nullptr, &glyphs};
    TGlyphItemIndex index;
    int32_t asked = 0;
    const auto keyAt = [&](int32_t i) {
        ++asked;
        return keys[static_cast<size_t>(i)];
    };
    const auto candidates = [&](const std::u16string& aGlyph) {
        const std::span<const int32_t> span = index.Candidates(font.G(aGlyph));
        return std::vector<int32_t>(span.begin(), span.end());
    };
    index.Update(3, keyAt);
    EXPECT_EQ(candidates(u"b"), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(candidates(u"a"), (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(candidates(u".notdef").empty());
    asked = 0;
    index.Update(3, keyAt);
    EXPECT_EQ(asked, 0);
    // An edit elsewhere: the keys are compared again, found the same, and nothing is built.
    NoteLayoutEdit();
    index.Update(3, keyAt);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(index.Builds(), 1);
    glyphs.RemoveDupes();
    index.Update(3, keyAt);
    EXPECT_EQ(index.Builds(), 2);
    // The item list's own edit moves the stamp on, as a list of the model does.
    keys.pop_back();
    NoteLayoutEdit();
    index.Update(2, keyAt);
    EXPECT_EQ(candidates(u"a"), (std::vector<int32_t>{0}));
}

} // namespace
} // namespace QM_UNITY_ID
