// Pair adjustment: pairs and their value formats, order and repeats, breaking classes, the streams,
// importing a master, and the application to a glyph run.

#include "layout/gpos_test_font.h"

#include "fontcontainer/font_container.h"
#include "fontdata/streams/warning_collector.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_explorer.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

// Builds pair adjustment subtables in memory and checks what their queries, edits, streams and
// application to glyph runs give. Each test starts with one type 2 lookup holding one empty
// subtable, fills it through Add, calls the operation, and compares the outcome as text such as
// "a+d/c=-2". Tests that need more subtables append them to the same lookup, so that a subtable's
// position in the lookup can be tested too.
class GPOSPair : public GPOSTestFont {
protected:
    GPOSPair() {
        // GPOS lookup type 2 is pair adjustment. The cast relies on that number, and AddSubTable
        // in turn gives the pair subtable that the next cast expects.
        fLookup = static_cast<TGPOSPairLookup*>(Set()->AddLookup(2));
        fSub = static_cast<TGPOSPairLookupSub*>(fLookup->AddSubTable());
    }
    // Only the first side carries a value, and only in the default master. The second side gets a
    // default layer of zeros, so a test that needs other masters or fields adds them to the
    // returned pair.
    TGPOSPair* Add(const std::vector<std::u16string>& aFirst, const std::vector<std::u16string>& aSecond,
                   int16_t aXAdvance, TGPOSPairLookupSub* aSub = nullptr) {
        auto pair = std::make_unique<TGPOSPair>(Set(), ClassOf(aFirst), ClassOf(aSecond));
        pair->fLayersFirst->AddMaster(F.Default)->fValue->fXAdvance = aXAdvance;
        pair->fLayersSecond->AddMaster(F.Default);
        // Taken before the move below, which leaves the local pointer empty. The list owns the
        // pair from then on, so the result is good only until the pair is deleted or the list is
        // cleared.
        TGPOSPair* result = pair.get();
        (aSub != nullptr ? aSub : fSub)->Items().Add(std::move(pair));
        return result;
    }
    // Shows the pairs in list order, so a comparison checks order as well as content. It reads the
    // default master of the first side only, which means every pair left in the subtable must have
    // that layer when this is called.
    std::vector<std::string> PairTexts() const {
        std::vector<std::string> texts;
        for (const TGPOSPair* pair : fSub->Items()) {
            texts.push_back(ClassText(pair->ClassFirst()) + "/" + ClassText(pair->ClassSecond()) + "=" +
                            std::to_string(pair->fLayersFirst->DefaultMaster()->Value()->fXAdvance));
        }
        return texts;
    }

    TGPOSPairLookup* fLookup = nullptr;
    // The subtable Add fills when none is passed. It is the first one of the lookup, and the tests
    // that append others keep using it under this name.
    TGPOSPairLookupSub* fSub = nullptr;
};

TEST_F(GPOSPair, RepeatsAreJudgedByPrimaryGlyphsAndTheFirstStays) {
    Add({u"b"}, {u"c"}, -1);
    Add({u"a", u"d"}, {u"c"}, -2);
    // The class a+d of the pair before has a as its primary glyph, so this pair counts as a repeat
    // of a+d/c although the two classes differ.
    Add({u"a"}, {u"c"}, -3);
    Add({u"b"}, {u"c"}, -4);
    Add({u"a"}, {u"b"}, -5);
    fSub->RemoveDuplicatePairs();
    // Five pairs become three: -3 falls to the earlier -2, and -4 to the earlier -1. The survivors
    // also come out sorted by first glyph and then second, so a/b, added last, stands first.
    EXPECT_EQ(PairTexts(), (std::vector<std::string>{"a/b=-5", "a+d/c=-2", "b/c=-1"}));
}

TEST_F(GPOSPair, ValueFormatsOfSidesAndSubtables) {
    Add({u"a"}, {u"b"}, 0);
    // At this point the subtable is the only one and so also the last; a pair of zeros then needs
    // no value field at all.
    EXPECT_TRUE(fSub->GetValueFormatsLeft().IsEmpty());
    auto* last = static_cast<TGPOSPairLookupSub*>(fLookup->AddSubTable());
    // Goes into the new subtable, which makes fSub one that is followed by another. The pair in
    // fSub is unchanged; only its place in the lookup alters the format.
    Add({u"c"}, {u"d"}, 0, last);
    // An empty subtable that is not the last writes zero XAdvance values.
    EXPECT_EQ(ValueFormatsToWord(fSub->GetValueFormatsLeft()), 0x0004);
    EXPECT_TRUE(last->GetValueFormatsLeft().IsEmpty());
    TFontMaster* bold = AddBoldMaster();
    TGPOSPair* pair = fSub->Items().Items(0);
    pair->fLayersFirst->AddMaster(bold)->fValue->fXAdvance = -20;
    // The default advance is 0 and bold's is -20. The plain XAdvance bit 0x0004 stays clear
    // because the default is zero, while the difference between masters needs the XAdvance device
    // bit 0x0040.
    EXPECT_EQ(ValueFormatsToWord(pair->GetValueFormatsFirst()), 0x0040);
}

TEST_F(GPOSPair, IsBasicAndAllEmpty) {
    TGPOSPair* pair = Add({u"a"}, {u"b"}, -40);
    EXPECT_TRUE(pair->IsBasic(false));
    EXPECT_FALSE(pair->AllEmpty());
    pair->fLayersFirst->Items(0)->fValue->fXPlacement = 10;
    EXPECT_FALSE(pair->IsBasic(false));
    // Placement and advance are now both -40, the form right-to-left kerning takes. With the
    // argument true such a pair still counts as basic, whereas the placement of 10 above did not
    // pass with false.
    pair->fLayersFirst->Items(0)->fValue->fXPlacement = -40;
    EXPECT_TRUE(pair->IsBasic(true));
    // A single unit on the second side is enough to end being basic, even though the first side
    // still qualifies.
    pair->fLayersSecond->Items(0)->fValue->fXAdvance = 1;
    EXPECT_FALSE(pair->IsBasic(true));
    TGPOSPair* empty = Add({u"c"}, {u"d"}, 0);
    EXPECT_TRUE(empty->AllEmpty());
}

TEST_F(GPOSPair, BreakItemAndBreakClassKeepThePairsPlace) {
    // Five pairs e/a to e/e fill indexes 0 to 4, so the wide pair lands at index 5, the index
    // handed to BreakItem.
    for (int i = 0; i < 5; ++i) {
        Add({u"e"}, {std::u16string(1, static_cast<char16_t>(u'a' + i))}, static_cast<int16_t>(i));
    }
    TGPOSPair* wide = Add({u"b", u"a"}, {u"c", u"d", u"e"}, 9);
    Add({u"f"}, {u"f"}, 8);
    fSub->BreakItem(wide, 5);
    // Seven pairs lose the wide one and gain its 2 x 3 glyph pairs: 7 - 1 + 6 = 12.
    ASSERT_EQ(fSub->ItemCount(), 12);
    std::vector<std::string> texts = PairTexts();
    // Indexes 5 to 10 hold the broken pair. The glyphs follow the order given in the classes, b
    // before a, and are not sorted by glyph; the second glyph runs fastest.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 5, texts.begin() + 11),
              (std::vector<std::string>{"b/c=9", "b/d=9", "b/e=9", "a/c=9", "a/d=9", "a/e=9"}));
    // The pair that followed the wide one still follows its parts, which matters because the first
    // of several equal pairs is the one kept.
    EXPECT_EQ(texts.back(), "f/f=8");

    // A class broken where it stands: its glyph pairs come before a later pair of the same glyphs,
    // which then is the repeat that goes.
    fSub->Items().Clear();
    TGPOSPair* classPair = Add({u"a", u"b"}, {u"c"}, -10);
    Add({u"a"}, {u"c"}, -20);
    // The list is now a/c=-10, b/c=-10, a/c=-20. Had the parts been appended at the end instead,
    // the -20 pair would have come first and been kept.
    fSub->BreakClass(classPair->ClassFirst());
    fSub->RemoveDuplicatePairs();
    EXPECT_EQ(PairTexts(), (std::vector<std::string>{"a/c=-10", "b/c=-10"}));
}

TEST_F(GPOSPair, ApplyToRunMatchesByClassOnlyWhereClassesAreWritten) {
    Add({u"a", u"b"}, {u"c"}, -30);
    Add({u"d"}, {u"a"}, -7);
    TScriptSegment& segment = Shape(u"abcda");
    // a b: the first glyph's class covers it but no second class holds b: applied, nothing moves.
    EXPECT_TRUE(fSub->ApplyToRun(&segment, 0, 0));
    EXPECT_EQ(segment[0]->XAdvance(), 0);
    bool traced = false;
    // The unchanged advance alone cannot tell a class match from no match, so the trace is
    // searched for the record naming the first class and the glyph.
    for (const TOTLFDebugRecord& record : segment.DebugData()->Records()) {
        traced = traced || record.Text == u"Class based match for first cls_a_b - Index 0 : a";
    }
    EXPECT_TRUE(traced);
    // Index 1 is b followed by c. Both lie in the classes of the first pair, so b is narrowed by
    // 30.
    EXPECT_TRUE(fSub->ApplyToRun(&segment, 1, 0));
    EXPECT_EQ(segment[1]->XAdvance(), -30);
    EXPECT_TRUE(fSub->ApplyToRun(&segment, 3, 0));
    EXPECT_EQ(segment[3]->XAdvance(), -7);
    // The last glyph a is covered by the class a+b, but no glyph follows it to make a pair.
    EXPECT_FALSE(fSub->ApplyToRun(&segment, 4, 0));
    // Written as glyph pairs the covered first glyph does not end the lookup.
    fSub->SetPairPosFormat1(true);
    EXPECT_FALSE(fSub->ApplyToRun(&segment, 0, 0));
    fSub->SetPairPosFormat1(false);
    // Overlapping first classes are written as glyph pairs too.
    Add({u"a", u"e"}, {u"e"}, -1);
    // The glyph a is in both a+b and a+e. A class definition can give a glyph one class only, so
    // these first classes cannot be written as they stand.
    EXPECT_TRUE(fSub->OverlappingClasses().IsOverlapping);
    EXPECT_EQ(Utf8(fSub->OverlappingClasses().Info), "First Classes @cls_a_b and @cls_a_e overlap");
    EXPECT_FALSE(fSub->KeepsClasses());
    // KeepsClasses is false although the format 1 switch is off, and the application follows it: a
    // b again gives no match.
    EXPECT_FALSE(fSub->ApplyToRun(&segment, 0, 0));
}

// Class against class, the plain search: the earliest class that shares a glyph with
// a later one, and the first such later class.
std::string OverlapByClassPairs(const std::vector<TGlyphClass*>& aClasses) {
    // The outer loop fixes the earlier class, so a class with any later overlap wins over classes
    // behind it, however far away its partner is.
    for (size_t i = 0; i < aClasses.size(); ++i) {
        for (size_t j = i + 1; j < aClasses.size(); ++j) {
            if (aClasses[i]->OverlapsWith(aClasses[j])) {
                return Utf8(aClasses[i]->DisplayName()) + " and " + Utf8(aClasses[j]->DisplayName());
            }
        }
    }
    // An empty text stands for no overlap; the test derives the expected flag from it as well as
    // the message.
    return "";
}

TEST_F(GPOSPair, AnOverlapOfPairClassesIsTheEarliestClassAgainstItsFirstLaterOverlap) {
    // Listed font classes of one glyph beside the glyphs' own classes and classes of two glyphs; "-" is
    // a class without glyphs.
    const auto named = [&](const std::u16string& aGlyph) {
        auto glyphClass = std::make_unique<TGlyphClass>(Set(), TGlyphClassSource::gcsFont);
        // A class without glyphs overlaps nothing, itself a repeat included, so it must not be
        // reported wherever it stands in a list.
        if (aGlyph != u"-") {
            glyphClass->AddGlyphByID(F.G(aGlyph)->GlyphIndex());
        }
        // The repeated calls for b and for "-" give separate class objects with the same glyphs,
        // which lets the cases hold overlaps between different classes of one glyph.
        glyphClass->SetName(u"one_" + aGlyph);
        // Kept before ownership goes to the feature set's class list below.
        TGlyphClass* result = glyphClass.get();
        Set()->GlyphClasses()->Add(std::move(glyphClass));
        return result;
    };
    TGlyphClass* const a = ClassOf({u"a"});
    TGlyphClass* const b = ClassOf({u"b"});
    TGlyphClass* const c = ClassOf({u"c"});
    TGlyphClass* const oneA = named(u"a");
    TGlyphClass* const oneB = named(u"b");
    TGlyphClass* const oneBAgain = named(u"b");
    TGlyphClass* const none = named(u"-");
    TGlyphClass* const noneAgain = named(u"-");
    TGlyphClass* const ac = ClassOf({u"a", u"c"});
    TGlyphClass* const ce = ClassOf({u"c", u"e"});
    TGlyphClass* const de = ClassOf({u"d", u"e"});
    // The order of the answer matters in lists such as a, b, oneB, oneA. Reading left to right, b
    // meets oneB first, but the answer is a with oneA, because a is the earlier class. In ac, b,
    // ce, oneA the class ac overlaps both ce and oneA, and ce is named as the first.
    const std::vector<std::vector<TGlyphClass*>> cases = {
        {de, a, ac, c},
        {ac, b, ce, oneA},
        {de, ce, none, ac},
        {ac, de, b},
        {a, b, c},
        {a, b, oneB, oneA},
        {b, oneBAgain, a, oneB, oneA},
        {none, a, noneAgain, c, b},
        {c, none, oneA, b, a, oneB},
        {a, b, c, oneB},
    };
    for (const std::vector<TGlyphClass*>& firsts : cases) {
        // Each list is tried on both sides, as the first and the second classes are searched
        // separately and reported under their own heading.
        for (const bool second : {false, true}) {
            fSub->Items().Clear();
            for (TGlyphClass* glyphClass : firsts) {
                // Add makes a pair of placeholders, then one side is replaced by the class under
                // test. The other side is d in each pair, and this repetition of one class must
                // not be reported as an overlap.
                second ? Add({u"d"}, {u"a"}, -1)->SetClassSecond(glyphClass)
                       : Add({u"a"}, {u"d"}, -1)->SetClassFirst(glyphClass);
            }
            const std::string expected = OverlapByClassPairs(firsts);
            // Runs on the list exactly as built, without sorting or removing repeats first, so the
            // order in the case is the order searched.
            const TOverlappingClasses found = fSub->OverlappingClasses();
            EXPECT_EQ(found.IsOverlapping, !expected.empty());
            EXPECT_EQ(Utf8(found.Info), expected.empty() ? ""
                                                         : (second ? "Second Classes " : "First Classes ") +
                                                               expected + " overlap");
        }
    }
}

TEST_F(GPOSPair, ApplyToRunSkipsWhatTheFlagsIgnore) {
    Add({u"a"}, {u"b"}, -5);
    TScriptSegment& segment = Shape(u"a\u0301b");
    // The combining acute U+0301 is a glyph of its own at index 1. Without flags it is the
    // neighbour of a, and a with acute is no pair.
    EXPECT_FALSE(fSub->ApplyToRun(&segment, 0, 0));
    fLookup->SetFlags(lfIgnoreMarks);
    // With marks ignored the search for the second glyph steps over index 1 and finds b at index
    // 2. The adjustment still goes to a at index 0.
    EXPECT_TRUE(fSub->ApplyToRun(&segment, 0, 0));
    EXPECT_EQ(segment[0]->XAdvance(), -5);
    // Index 1 is the mark itself. A glyph the flags ignore cannot be the first of a pair either.
    EXPECT_FALSE(fSub->ApplyToRun(&segment, 1, 0));
}

TEST_F(GPOSPair, ProjectAndUndoStreams) {
    Add({u"a"}, {u"b"}, -5);
    TGPOSPair* marked = Add({u"c", u"d"}, {u"e"}, -6);
    // Set before saving so that the stream carries a value other than the one a new subtable
    // starts with; the copy must then show it without being told.
    fSub->SetPairPosFormat1(true);
    Set()->RebuildIds();
    TMemoryStream project;
    fSub->SaveToProjectStreamQM14(project);
    auto* copy = static_cast<TGPOSPairLookupSub*>(fLookup->AddSubTable());
    // Writing leaves the position at the end of the stream, so it is set back before each read of
    // what was just written.
    project.SetPosition(0);
    copy->LoadFromProjectStreamQM13(project, 12);
    EXPECT_TRUE(copy->PairPosFormat1());
    EXPECT_TRUE(copy->Matches(fSub));

    // The mark is on a glyph class, not on the pair. DeleteMarkedItems removes the pair because
    // one of its classes is marked.
    marked->ClassFirst()->SetFlags(TGlyphClassFlags{TGlyphClassFlag::kgfMarkedForDeletion});
    TMemoryStream undo;
    // Must run before DeleteMarkedItems, since it stores the pair that the deletion takes away.
    fSub->SaveToUndoStream(undo);
    fSub->DeleteMarkedItems();
    EXPECT_EQ(fSub->ItemCount(), 1);
    undo.SetPosition(0);
    fSub->LoadFromUndoStream(undo);
    // The copy was not touched by the deletion, so it serves as the reference for the state before
    // it: the pair must be back with its values and in its place.
    EXPECT_TRUE(copy->Matches(fSub));

    // An index equal to the count appends; a greater one raises.
    TMemoryStream append;
    // The undo data written by hand: the number of pairs, then for each the index and the pair
    // itself. Here one pair goes to index 2 of a subtable holding two.
    StreamWriteInteger(append, 1);
    StreamWriteInteger(append, 2);
    fSub->Items().Items(0)->SaveToStreamQM14(append);
    append.SetPosition(0);
    fSub->LoadFromUndoStream(append);
    EXPECT_EQ(fSub->ItemCount(), 3);
    // One pair for index 9. The subtable holds three, so index 3 would be the last one accepted.
    TBytesStream bad(Int32Bytes({1, 9, 0, 0, 0, 0}));
    try {
        fSub->LoadFromUndoStream(bad);
        // Reached only if the load returned normally; without it a silent success would pass the
        // test.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(Utf8(e.Message()), "Undo/Redo stream error: Pair index out of bounds (9)");
    }
}

TEST_F(GPOSPair, QueriesClassListsAndExplorer) {
    TGPOSPair* pair = Add({u"a", u"b"}, {u"c"}, -5);
    Add({u"a", u"b"}, {u"d", u"e"}, -6);
    // Counts glyph pairs rather than list entries: 2 x 1 for a+b/c and 2 x 2 for a+b/d+e make 6.
    EXPECT_EQ(fSub->FullItemCount(), 6);
    EXPECT_EQ(fSub->ContextInputCount(), 2);
    EXPECT_TRUE(fSub->PairExists(pair->ClassFirst(), pair->ClassSecond()));
    // The order of the classes matters: a+b before c is a pair, c before a+b is not.
    EXPECT_FALSE(fSub->PairExists(pair->ClassSecond(), pair->ClassFirst()));
    EXPECT_EQ(fLookup->FindPairByClassNames(pair->ClassFirst()->Name(), pair->ClassSecond()->Name()), pair);
    TGlyphClassReferenceList firsts(Set());
    TGlyphClassReferenceList seconds(Set());
    fSub->Items().BuildClassLists(firsts, seconds);
    // Both pairs share the first class a+b, which is listed once. Class 0 stands ahead of it at
    // index 0, which gives two entries.
    EXPECT_EQ(firsts.Count(), 2);
    EXPECT_EQ(seconds.Count(), 3);
    EXPECT_EQ(firsts.Items(0), Set()->GlyphClasses()->Class0());
    TGlyphClass input(Set(), TGlyphClassSource::gcsAuto);
    // Position 1 is the second glyph of a pair, so the seconds of both pairs are gathered into one
    // class. Position 2 does not exist in a pair and gives false.
    EXPECT_TRUE(fSub->AddInputGlyphs(1, &input));
    EXPECT_EQ(ClassText(&input), "c+d+e");
    EXPECT_FALSE(fSub->AddInputGlyphs(2, &input));
    TOTLFExplorerGroup group(&F.Font, Set(), nullptr);
    fSub->BuildExplorer(&group, F.G(u"c"), pair->ClassFirst());
    EXPECT_EQ(group.Items().Count(), 2);
}

// A master of another font is copied in by class names: one-glyph classes by glyph name, larger ones
// made by name where missing; a pair whose glyphs this font lacks is skipped.
TEST_F(GPOSPair, APairListCopiedWithinItsFeatureSetKeepsEveryMastersValue) {
    TFontMaster* bold = AddBoldMaster();
    TGPOSPair* pair = Add({u"a"}, {u"b"}, -5);
    pair->fLayersFirst->AddMaster(bold)->fValue->fXAdvance = -9;
    Add({u"c", u"d"}, {u"e"}, -7);
    TGPOSPairList copy(Set());
    // Both lists belong to the same feature set, so the masters are the same objects and the
    // layers can be looked up by them in the copy.
    copy.AssignQM14(fSub->Items());
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0)->fLayersFirst->FindByLayer(F.Default)->Value()->fXAdvance, -5);
    EXPECT_EQ(copy.Items(0)->fLayersFirst->FindByLayer(bold)->Value()->fXAdvance, -9);
    EXPECT_EQ(copy.Items(1)->fLayersFirst->FindByLayer(F.Default)->Value()->fXAdvance, -7);
    // This pair had a default layer only; copying adds no layer for bold just because the font has
    // that master.
    EXPECT_EQ(copy.Items(1)->fLayersSecond->Count(), 1);
}

TEST_F(GPOSPair, ImportMasterCopiesValuesByClassNames) {
    TFontMaster* bold = AddBoldMaster();
    // Gives the pair a bold layer of zeros that the import has to fill, while the default value -5
    // must remain.
    Add({u"a"}, {u"b"}, -5)->fLayersFirst->AddMaster(bold);
    GPOSSourceFont source;
    TFontMaster* sourceMaster = source.Font.FontMasters()->DefaultMaster();
    auto* sourceLookup = static_cast<TGPOSPairLookup*>(source.Font.FeatureSet()->AddLookup(2));
    auto* sourceSub = static_cast<TGPOSPairLookupSub*>(sourceLookup->AddSubTable());
    TGlyphClassList* classes = source.Font.FeatureSet()->GlyphClasses();
    auto add = [&](TGlyphClass* aFirst, TGlyphClass* aSecond, int16_t aValue) {
        auto pair = std::make_unique<TGPOSPair>(source.Font.FeatureSet(), aFirst, aSecond);
        pair->fLayersFirst->AddMaster(sourceMaster)->fValue->fXAdvance = aValue;
        pair->fLayersSecond->AddMaster(sourceMaster);
        sourceSub->Items().Add(std::move(pair));
    };
    // Classes of the source font are separate objects from those of the target, even for the same
    // glyph. That is why the import has to match them by name.
    add(classes->ForceByGlyph(source.Glyph(u"a")), classes->ForceByGlyph(source.Glyph(u"b")), -50);
    // The target font has no class of this name, so the import must create it and translate its
    // glyphs.
    TGlyphClass* group = classes->ForceByName(u"Round");
    group->AddUniqueByGlyph(source.Glyph(u"c"));
    group->AddUniqueByGlyph(source.Glyph(u"d"));
    add(group, classes->ForceByGlyph(source.Glyph(u"e")), -60);
    // Its first glyph z has no counterpart in the target, so this pair must leave no trace: the
    // count below is 2, not 3.
    add(classes->ForceByGlyph(source.Glyph(u"z")), classes->ForceByGlyph(source.Glyph(u"a")), -70);
    // The arguments are the master to write to, the lookup to read, and the master to read from
    // it.
    fLookup->ImportMaster(bold, sourceLookup, sourceMaster);
    // An assertion rather than an expectation, as the lines below index the second pair and would
    // read beyond the list without it.
    ASSERT_EQ(fSub->ItemCount(), 2);
    EXPECT_EQ(fSub->Items().Items(0)->fLayersFirst->FindByLayer(bold)->Value()->fXAdvance, -50);
    EXPECT_EQ(fSub->Items().Items(0)->fLayersFirst->FindByLayer(F.Default)->Value()->fXAdvance, -5);
    const TGPOSPair* imported = fSub->Items().Items(1);
    EXPECT_EQ(Utf8(imported->ClassFirst()->Name()), "Round");
    EXPECT_EQ(ClassText(imported->ClassFirst()), "c+d");
    EXPECT_EQ(imported->fLayersFirst->FindByLayer(bold)->Value()->fXAdvance, -60);
    // The new pair has a default layer next to bold, although the import brought a value for bold
    // only.
    EXPECT_EQ(imported->fLayersFirst->Count(), 2);
}

TEST_F(GPOSPair, MastersDeleteAndPrepare) {
    TFontMaster* bold = AddBoldMaster();
    TGPOSPair* both = Add({u"a"}, {u"b"}, -5);
    both->fLayersFirst->AddMaster(bold);
    both->fLayersSecond->AddMaster(bold);
    TGPOSPair* boldOnly = Add({u"c"}, {u"d"}, -6);
    // Leaves the first side with bold as its only layer, so deleting that master empties the side
    // and takes the whole pair with it.
    boldOnly->fLayersFirst->Clear();
    boldOnly->fLayersFirst->AddMaster(bold);
    Set()->RebuildIds();
    // The save below takes no master as argument, so bold is marked beforehand. The save in turn
    // comes before DeleteMaster, after which its layers are gone.
    bold->MarkForDeletion();
    TMemoryStream undo;
    fSub->SaveToUndoStreamMasters(undo);
    fSub->DeleteMaster(bold);
    // Reading the default layer of each pair is possible here only because the pair without one
    // has been deleted.
    EXPECT_EQ(PairTexts(), (std::vector<std::string>{"a/b=-5"}));
    // Undone: the pair that went comes back, the other gets its bold layers again.
    undo.SetPosition(0);
    fSub->LoadFromUndoStreamMasters(undo);
    ASSERT_EQ(fSub->ItemCount(), 2);
    EXPECT_EQ(fSub->Items().Items(0)->fLayersFirst->Count(), 2);
    // The bold layer was added without a value, so 0 is what undo has to bring back, in a layer
    // that exists.
    EXPECT_EQ(fSub->Items().Items(1)->fLayersFirst->FindByLayer(bold)->Value()->fXAdvance, 0);
    fSub->DeleteMaster(bold);
    Add({u"a"}, {u"b"}, -9);
    // Preparing for the save also removes repeats: the new a/b=-9 goes and the earlier a/b=-5
    // stays.
    fSub->PrepareForFontSave();
    EXPECT_EQ(PairTexts(), (std::vector<std::string>{"a/b=-5"}));
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// feaLib builds a kern lookup of a glyph pair subtable and a class pair subtable, and a third subtable of
// glyph pairs is appended (feaLib would put every glyph pair first); hb-shape of it gives the advances our
// lookup of the same three subtables gives: a first glyph that the class subtable covers ends the lookup
// there, so the later pair a b is not applied.
constexpr const char* kPairLookupScript = R"(
import json, subprocess, sys, tempfile, os
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
names = ['.notdef', 'a', 'b', 'c', 'd', 'e', 'f', 'acute']
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({ord(c): c for c in 'abcdef'})
pen = TTGlyphPen(None)
fb.setupGlyf({n: pen.glyph() for n in names})
fb.setupHorizontalMetrics({n: (0 if n == 'acute' else 500 if n == '.notdef' else 1000, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'GposPair', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()
addOpenTypeFeaturesFromString(fb.font, '''
languagesystem DFLT dflt;
@L = [a b];
@R = [c d];
feature kern {
    pos a e -11;
    pos @L @R -30;
} kern;
''')
from fontTools.otlLib.builder import buildPairPosGlyphsSubtable, buildValue
lookup = fb.font['GPOS'].table.LookupList.Lookup[0]
more = {('a', 'b'): (buildValue({'XAdvance': -50}), None), ('d', 'f'): (buildValue({'XAdvance': -9}), None)}
lookup.SubTable.append(buildPairPosGlyphsSubtable(more, fb.font.getReverseGlyphMap()))
lookup.SubTableCount = len(lookup.SubTable)
path = os.path.join(tempfile.mkdtemp(), 'pair.ttf')
fb.save(path)
out = subprocess.run(['hb-shape', path, '--features=kern', '--output-format=json', '--text=' + sys.argv[1]],
                     capture_output=True, text=True, check=True).stdout
print(' '.join('%s:%d' % (g['g'], g['ax']) for g in json.loads(out)))
)";

TEST_F(GPOSPair, HbShapeOfAFeaLibKernLookupAgrees) {
    Add({u"a"}, {u"e"}, -11);
    auto* classes = static_cast<TGPOSPairLookupSub*>(fLookup->AddSubTable());
    Add({u"a", u"b"}, {u"c", u"d"}, -30, classes);
    auto* more = static_cast<TGPOSPairLookupSub*>(fLookup->AddSubTable());
    Add({u"a"}, {u"b"}, -50, more);
    Add({u"d"}, {u"f"}, -9, more);
    // The text meets each outcome. For example a e gives 989 from the first subtable, a b stays
    // 1000 because the class subtable covers a, a c gives 970, and d f gives 991 because no
    // earlier subtable covers d.
    const std::u16string text = u"aeabacdfbd";
    TScriptSegment& segment = Shape(text);
    // Walks the whole run and tries the subtables in order at each glyph, unlike the earlier
    // tests, which apply one subtable at one index.
    fLookup->ApplyToRunFull(&segment, 0);
    std::string ours;
    for (const TGlyphPositioning* record : segment) {
        ours += (ours.empty() ? "" : " ") + Utf8(record->fGlyph->fName) + ":" +
                std::to_string(1000 + record->XAdvance());
    }
    const std::vector<std::string> hb =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kPairLookupScript, {Utf8(text)}));
    // The script prints a single line for the whole run, and the next line indexes it.
    ASSERT_EQ(hb.size(), 1u);
    EXPECT_EQ(ours, hb[0]);
}

// The binary forms.

class GPOSPairBinary : public GPOSPair {
protected:
    // Appends a new subtable to the lookup for each call, also when the read then raises, so
    // repeated reads do not share pairs.
    TGPOSPairLookupSub* Read(const std::vector<uint8_t>& aBytes) {
        auto* sub = static_cast<TGPOSPairLookupSub*>(fLookup->AddSubTable());
        TOpenTypeFeatureFontStream stream(aBytes);
        sub->LoadFromFontStream(stream);
        return sub;
    }
    // Gives the same text form as PairTexts, but for a subtable passed in, since the ones read
    // from bytes are not fSub.
    static std::vector<std::string> Texts(const TGPOSPairLookupSub& aSub) {
        std::vector<std::string> texts;
        for (const TGPOSPair* pair : aSub.Items()) {
            texts.push_back(ClassText(pair->ClassFirst()) + "/" + ClassText(pair->ClassSecond()) + "=" +
                            std::to_string(pair->fLayersFirst->DefaultMaster()->Value()->fXAdvance));
        }
        return texts;
    }
    // A pair of classes by glyph id with an XAdvance (and the other fields of aFull on both sides).
    void AddById(TGPOSPairLookupSub* aSub, TGlyphClass* aFirst, TGlyphClass* aSecond, int16_t aXAdvance,
                 bool aFull = false) {
        auto pair = std::make_unique<TGPOSPair>(Set(), aFirst, aSecond);
        // The layer owns the value; these pointers serve only to fill it while the pair is still
        // at hand, ahead of the move.
        TOTGPOSValue* first = pair->fLayersFirst->AddMaster(F.Default)->fValue.get();
        first->fXAdvance = aXAdvance;
        TOTGPOSValue* second = pair->fLayersSecond->AddMaster(F.Default)->fValue.get();
        // Four fields on both sides make 16 bytes of values in a record instead of 2, which lets
        // the size tests pass the 16-bit limit with fewer pairs. The advance passed in is kept as
        // the third field.
        if (aFull) {
            *first = Value(1, 2, aXAdvance, 4);
            *second = Value(5, 6, 7, 8);
        }
        aSub->Items().Add(std::move(pair));
    }
    TGlyphClass* GlyphClass(int32_t aId) { return Set()->GlyphClasses()->ForceByGlyphId(aId); }
    TGlyphClass* TwoGlyphClass(int32_t aFirst, int32_t aSecond) {
        auto glyphClass = std::make_unique<TGlyphClass>(Set(), TGlyphClassSource::gcsFont);
        glyphClass->AddGlyphByID(aFirst);
        glyphClass->AddGlyphByID(aSecond);
        // The name comes from the first glyph id alone, so callers use different first glyphs to
        // get different names.
        glyphClass->SetName(u"two" + Utf8ToUtf16(std::to_string(aFirst)));
        TGlyphClass* result = glyphClass.get();
        Set()->GlyphClasses()->Add(std::move(glyphClass));
        return result;
    }
    // Every subtable of the lookup written alone fits 16-bit offsets; their pairs, in order.
    std::vector<std::string> WrittenPairs() {
        std::vector<std::string> all;
        for (TAbstractFeatureSetLookupSub* sub : fLookup->SubTables()) {
            // Writing is part of the check: a subtable whose offsets do not fit raises here,
            // before its pairs are listed.
            EXPECT_LE(WriteSubTableAlone(sub).size(), 0xFFFFu);
            for (const TGPOSPair* pair : static_cast<TGPOSPairLookupSub*>(sub)->Items()) {
                // Glyph ids are used because added glyphs have no letters to show. A larger class
                // is represented by its primary glyph.
                all.push_back(std::to_string(pair->ClassFirst()->PrimaryGlyphIndex()) + "/" +
                              std::to_string(pair->ClassSecond()->PrimaryGlyphIndex()));
            }
        }
        return all;
    }
};

// Glyph pairs a b, a c, b b, b c at -20: the two PairSets are equal and share one offset.
const std::vector<uint8_t> kFormat1 = Words({1, 24, 4, 0, 2, 14, 14, 2, 2, 0xFFEC, 3, 0xFFEC, 1, 2, 1, 2});
// First classes a+b+c (unlisted class 0) and d (class 1) against e: XAdvance -10 and -30, zero cells
// against the empty class 0 of ClassDef2.
const std::vector<uint8_t> kFormat2 =
    Words({2, 24, 4, 0, 34, 42, 2, 2, 0, 0xFFF6, 0, 0xFFE2, 2, 1, 1, 4, 0, 1, 4, 1, 1, 1, 5, 1, 1});

TEST_F(GPOSPairBinary, WritesGlyphPairsAsFormat1SharingEqualPairSets) {
    Add({u"b"}, {u"c"}, -20);
    Add({u"a", u"b"}, {u"b"}, -20);
    Add({u"a"}, {u"c"}, -20);
    Add({u"a"}, {u"c"}, -99); // a repeat: the first stays
    // Two first classes sharing b: the classes are broken and glyph pairs written.
    fSub->PrepareForFontSave();
    EXPECT_EQ(fSub->SaveFormat(), TPairLookupSaveFormat::plsfSingle);
    EXPECT_EQ(Hex(WriteSubTableAlone(fSub)), Hex(kFormat1));
    // Never decided: written as glyph pairs too.
    auto* other = static_cast<TGPOSPairLookupSub*>(fLookup->AddSubTable());
    // Filled without PrepareForFontSave, so no format has been decided when it is written. One
    // PairSet at offset 12 takes 6 bytes, which puts the coverage at 18.
    AddById(other, GlyphClass(1), GlyphClass(2), -20);
    EXPECT_EQ(other->SaveFormat(), TPairLookupSaveFormat::plsfUndefined);
    EXPECT_EQ(Hex(WriteSubTableAlone(other)), Hex(Words({1, 18, 4, 0, 1, 12, 1, 2, 0xFFEC, 1, 1, 1})));
}

TEST_F(GPOSPairBinary, WritesClassPairsAsFormat2WithTheLargestFirstClassUnlisted) {
    Add({u"d"}, {u"e"}, -30);
    Add({u"a", u"b", u"c"}, {u"e"}, -10);
    fSub->PrepareForFontSave();
    EXPECT_EQ(fSub->SaveFormat(), TPairLookupSaveFormat::plsfClasses);
    // Making a+b+c class 0 leaves only d to be listed in ClassDef1. The added order was d first,
    // but the bytes have the a+b+c row ahead, because class 0 is the first row.
    EXPECT_EQ(Hex(WriteSubTableAlone(fSub)), Hex(kFormat2));
    fSub->SetPairPosFormat1(true);
    fSub->PrepareForFontSave();
    EXPECT_EQ(fSub->SaveFormat(), TPairLookupSaveFormat::plsfSingle);
    // Deciding again must respect the switch, so the glyph pair form stays until the switch is
    // cleared, after which classes are chosen again.
    fSub->DetermineFormat();
    EXPECT_EQ(fSub->SaveFormat(), TPairLookupSaveFormat::plsfSingle);
    fSub->SetPairPosFormat1(false);
    fSub->DetermineFormat();
    EXPECT_EQ(fSub->SaveFormat(), TPairLookupSaveFormat::plsfClasses);
}

TEST_F(GPOSPairBinary, DeviceOffsetsOfAPairSetCountFromThePairSet) {
    TFontMaster* bold = AddBoldMaster();
    Add({u"a"}, {u"c"}, -20)->fLayersFirst->AddMaster(bold)->fValue->fXAdvance = -60;
    // Bold equals the default here, so this record needs no variation data and its device offset
    // is written as 0, while the first record has a difference of -40.
    Add({u"b"}, {u"c"}, -30)->fLayersFirst->AddMaster(bold)->fValue->fXAdvance = -30;
    fSub->PrepareForFontSave();
    const std::vector<uint8_t> bytes = WriteSubTableAlone(fSub);
    // PairSets at 14 and 22, the coverage at 30, the VariationIndex table at 38: 24 from the first PairSet.
    EXPECT_EQ(Hex(bytes), Hex(Words({1, 30, 0x0044, 0, 2, 14, 22, 1, 3, 0xFFEC, 24,
                                     1, 3,  0xFFE2, 0, 1, 2,  1,  2, 0, 0,      0x8000})));
    // Reading turns the stored difference back into a master value: -20 in the default and -40 of
    // variation give -60 for bold.
    const TGPOSPairLookupSub* reread = Read(bytes);
    ASSERT_EQ(reread->ItemCount(), 2);
    const TGPOSValueLayerMasterPrimary* boldLayer = reread->Items().Items(0)->fLayersFirst->FindByLayer(bold);
    // Stops the test before the next line follows a null pointer if no bold layer was read.
    ASSERT_NE(boldLayer, nullptr);
    EXPECT_EQ(boldLayer->fValue->fXAdvance, -60);
}

TEST_F(GPOSPairBinary, ReadsBothFormatsAndSkipsWhatTheFontLacks) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::vector<std::string> Pairs;
        int32_t Warnings;
    };
    // Each case gives the bytes, the pairs expected in order and the number of warnings. Broken
    // input that can still be read costs a warning and the affected records only; the empty value
    // format case also asks that about 4.29 billion cells are not visited one by one.
    const std::vector<Case> cases = {
        {"format 1", kFormat1, {"a/b=-20", "a/c=-20", "b/b=-20", "b/c=-20"}, 0},
        // The second record's second glyph is not in the font: skipped, the third still read.
        {"foreign second",
         Words({1, 26, 4, 0, 1, 12, 3, 2, 5, 900, 6, 3, 7, 1, 1, 1}),
         {"a/b=5", "a/c=7"},
         1},
        // The second coverage glyph is not in the font: its pair set is skipped.
        {"foreign first", Words({1, 20, 4, 0, 2, 14, 14, 1, 3, 9, 1, 2, 1, 900}), {"a/c=9"}, 1},
        // pairSetCount 2 for one coverage glyph, and 1 for two: warned, the pair sets the coverage
        // reaches are read.
        {"pair sets beyond the coverage",
         Words({1, 14, 4, 0, 2, 20, 20, 1, 1, 1, 1, 2, 0xFFF1}),
         {"a/b=-15"},
         1},
        {"coverage beyond the pair sets",
         Words({1, 12, 4, 0, 1, 20, 1, 2, 1, 2, 1, 3, 0xFFF1}),
         {"a/c=-15"},
         1},
        // Zero records make no pairs; class 0 is the covered glyphs ClassDef1 leaves out.
        {"format 2", kFormat2, {"a+b+c/e=-10", "d/e=-30"}, 0},
        // ClassDef1 also lists e, which the coverage leaves out: e is not kerned as a first glyph.
        {"uncovered member",
         Words({2, 24, 4, 0, 34, 44, 2, 2, 0, 0xFFF6, 0, 0xFFE2, 2, 1, 1, 4, 0, 1, 4, 2, 1, 1, 1, 5, 1, 1}),
         {"a+b+c/e=-10", "d/e=-30"},
         0},
        // ClassDef1 lists class 1, the subtable counts one class: warned, read as empty.
        {"class count",
         Words({2, 20, 4, 0, 30, 38, 1, 2, 0, 5, 2, 1, 1, 4, 0, 1, 4, 1, 1, 1, 5, 1, 1}),
         {},
         1},
        // Value formats without a field: 65,535 x 65,535 records of no bytes, none of which holds a value.
        {"empty value formats", Words({2, 16, 0, 0, 22, 22, 0xFFFF, 0xFFFF, 1, 1, 1, 1, 1, 1, 1}), {}, 0},
        {"unknown format", Words({3, 0, 0}), {}, 0},
    };
    for (const Case& c : cases) {
        // The collector is shared by all reads, so it is emptied to make the count below belong to
        // this case alone.
        TWarningCollector::Clear();
        TGPOSPairLookupSub* sub = Read(c.Bytes);
        EXPECT_EQ(Texts(*sub), c.Pairs) << c.Name;
        EXPECT_EQ(TWarningCollector::Warnings().Count(), c.Warnings) << c.Name;
    }
    // A class the font did not have is named from "KernClass".
    const TGPOSPairLookupSub* sub = Read(kFormat2);
    // A search from the right limited to position 0 finds the text only at the start, so this is a
    // prefix test.
    EXPECT_EQ(sub->Items().Items(0)->ClassFirst()->Name().rfind(u"KernClass", 0), 0u);
}

TEST_F(GPOSPairBinary, HostileCountsAndOffsetsRaise) {
    // Each case claims more than its bytes hold. The fourth has all eight fields on both sides, 32
    // bytes a record, so 300 x 300 records would need 2,880,000 bytes where the table has 16.
    const std::vector<std::vector<uint8_t>> cases = {
        Words({1, 10, 4, 0, 5000}),                 // 5000 PairSet offsets in a table of 10 bytes
        Words({1, 12, 4, 0, 1, 400, 1, 1, 1}),      // a PairSet beyond the table
        Words({1, 12, 4, 0, 1, 18, 1, 1, 1, 900}),  // 900 records in a PairSet of none
        Words({2, 16, 0xFF, 0xFF, 0, 0, 300, 300}), // Class1 x Class2 records beyond the table
        Words({2, 500, 4, 0, 0, 0, 1, 1, 0}),       // coverage beyond the table
        Words({1}),                                 // no coverage offset
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        // The error must come as the library's own exception. The bytes are printed because the
        // cases carry no names.
        EXPECT_THROW(Read(bytes), Exception) << Hex(bytes);
    }
}

TEST_F(GPOSPairBinary, SplitsAClassModelByFirstClassesOnly) {
    // 300 first glyphs against 120 two-glyph classes: 72,000 bytes of records.
    AddGlyphs(600);
    std::vector<TGlyphClass*> seconds;
    for (int32_t i = 0; i < 120; ++i) {
        // The ids run in steps of two, 8 and 9, then 10 and 11, up to 246 and 247. No two classes
        // share a glyph, so nothing forces them to be broken into glyph pairs.
        seconds.push_back(TwoGlyphClass(8 + 2 * i, 9 + 2 * i));
    }
    for (int32_t f = 0; f < 300; ++f) {
        for (TGlyphClass* second : seconds) {
            AddById(fSub, GlyphClass(300 + f), second, static_cast<int16_t>(-1 - f));
        }
    }

    // Preparing comes first, as it decides the format, and the way a subtable is split depends on
    // that format.
    fLookup->SubTables().PrepareForFontSave();
    fLookup->SubTables().SplitOversized();
    ASSERT_EQ(fLookup->SubTables().Count(), 2);
    EXPECT_EQ(fLookup->SubTables().Items(1)->Name().rfind(u"AutoSplit_", 0), 0u);
    // Every first glyph in one subtable only, the pairs in their order.
    std::set<int32_t> firsts;
    for (TAbstractFeatureSetLookupSub* sub : fLookup->SubTables()) {
        auto* pairs = static_cast<TGPOSPairLookupSub*>(sub);
        EXPECT_EQ(pairs->SaveFormat(), TPairLookupSaveFormat::plsfClasses);
        // Each first glyph occurs in 120 pairs of its subtable, so they are reduced to a set
        // before being compared across subtables.
        std::set<int32_t> own;
        for (const TGPOSPair* pair : pairs->Items()) {
            own.insert(pair->ClassFirst()->PrimaryGlyphIndex());
        }
        for (int32_t glyph : own) {
            // The insertion fails if an earlier subtable already had the glyph. That would lose
            // pairs: a class subtable covering a first glyph ends the lookup, so the rest of its
            // pairs in a later one would not be reached.
            EXPECT_TRUE(firsts.insert(glyph).second);
        }
    }
    // 300 first glyphs times 120 second classes, so the split neither lost nor doubled a pair.
    EXPECT_EQ(WrittenPairs().size(), 36000u);
}

TEST_F(GPOSPairBinary, AFirstClassTooLargeForOneSubtableRaisesTheOverflow) {
    AddGlyphs(4200);
    TGlyphClass* first = TwoGlyphClass(1, 2);
    for (int32_t i = 0; i < 4100; ++i) {
        // With all fields filled a class record takes 16 bytes, and 4,100 of them make 65,600,
        // above the limit of 65,535. They all belong to one first class, and a class model is
        // split between first classes only, so no split can help.
        AddById(fSub, first, GlyphClass(8 + i), 3, true);
    }
    fLookup->SubTables().PrepareForFontSave();
    EXPECT_THROW(fLookup->SubTables().SplitOversized(), TableOptimizerOffsetException);
}

TEST_F(GPOSPairBinary, SplitsAGlyphModelIntoQuartersKeepingEveryPair) {
    // 100 first glyphs against 170 second glyphs, no two PairSets alike: about 70,000 bytes.
    AddGlyphs(300);
    for (int32_t f = 0; f < 100; ++f) {
        for (int32_t s = 0; s < 170; ++s) {
            // The value depends on both glyphs: the first PairSet runs from -1 to -170, the next
            // from -2 to -171. Equal PairSets would be stored once, and the table would then be
            // too small to need a split.
            AddById(fSub, GlyphClass(8 + f), GlyphClass(120 + s), static_cast<int16_t>(-1 - s - f));
        }
    }
    fLookup->SubTables().PrepareForFontSave();
    fLookup->SubTables().SplitOversized();
    EXPECT_GE(fLookup->SubTables().Count(), 2);
    // Halving the first and the second glyphs gives at most four parts.
    EXPECT_LE(fLookup->SubTables().Count(), 4);
    std::vector<std::string> all = WrittenPairs();
    EXPECT_EQ(all.size(), 17000u);
    // The total shows that no pair was lost, and the set of the same size that none is written
    // twice.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 17000u);
}

TEST_F(GPOSPairBinary, GlyphPairsJustWithinTheOffsetRangeStayOneSubtableAndJustBeyondItSplit) {
    // 100 first glyphs, no two PairSets alike, 4 bytes a record: 160 second glyphs fit 16-bit offsets,
    // 164 do not.
    AddGlyphs(300);
    // The coverage follows the PairSets, so its offset decides. The header takes 210 bytes; 160
    // seconds add 100 x 642 and put it at 64,410, while 164 add 100 x 658 and put it at 66,010,
    // above 65,535.
    for (const int32_t seconds : {160, 164}) {
        // Removes subtables left by a split in an earlier round. Index 0 is fSub, which stays and
        // is refilled.
        while (fLookup->SubTables().Count() > 1) {
            fLookup->SubTables().Delete(1);
        }
        fSub->Items().Clear();
        for (int32_t f = 0; f < 100; ++f) {
            for (int32_t s = 0; s < seconds; ++s) {
                AddById(fSub, GlyphClass(8 + f), GlyphClass(120 + s), static_cast<int16_t>(-1 - s - f));
            }
        }
        fLookup->SubTables().PrepareForFontSave();
        if (seconds == 160) {
            EXPECT_LE(WriteSubTableAlone(fSub).size(), 0xFFFFu);
        } else {
            // Shows that the larger table does overflow when written whole, so the split checked
            // below was needed and not merely made.
            EXPECT_THROW(WriteSubTableAlone(fSub), TableOptimizerOffsetException);
        }
        fLookup->SubTables().SplitOversized();
        // Both directions count: a table that fits must not be split, and one that does not must
        // be.
        EXPECT_EQ(fLookup->SubTables().Count() > 1, seconds == 164) << seconds;
        const std::vector<std::string> all = WrittenPairs();
        EXPECT_EQ(all.size(), 100u * static_cast<size_t>(seconds));
        EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
    }
}

TEST_F(GPOSPairBinary, SplittingLeavesNoEmptySubtable) {
    // 3000 first glyphs against one second glyph: all pairs fall into the second half of the second
    // glyphs, none stays where it was.
    AddGlyphs(3100);
    for (int32_t f = 0; f < 3000; ++f) {
        // Each first glyph costs an offset of 2 bytes, a count of 2 and a record of 18, together
        // 22. For 3,000 glyphs with values that all differ, this is 66,000 bytes.
        AddById(fSub, GlyphClass(8 + f), GlyphClass(3100), static_cast<int16_t>(-1 - f), true);
    }
    fLookup->SubTables().PrepareForFontSave();
    fLookup->SubTables().SplitOversized();
    EXPECT_GE(fLookup->SubTables().Count(), 2);
    for (TAbstractFeatureSetLookupSub* sub : fLookup->SubTables()) {
        // Checks the original subtable as well as the new ones, as the original is the one whose
        // pairs all move elsewhere.
        EXPECT_FALSE(sub->Empty());
    }
    EXPECT_EQ(WrittenPairs().size(), 3000u);
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// Every pair adjustment subtable of two real fonts: fontTools gives each one's bytes and a digest of
// its function from glyph pair to values; we read, prepare, split and write it, and fontTools reads
// what we wrote back into the same function.
constexpr const char* kRealFontPairsScript = R"(
import hashlib, sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.otBase import CountReference, OTTableReader, OTTableWriter
FIELDS = ('XPlacement', 'YPlacement', 'XAdvance', 'YAdvance')
PATHS = ['/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
         '/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf']
def text(v1, v2):
    t = ','.join(str(getattr(v, f, 0) or 0) if v is not None else '0' for v in (v1, v2) for f in FIELDS)
    return None if set(t.split(',')) == {'0'} else t
def function(font, st, out):
    gid = font.getGlyphID
    if st.Format == 1:
        for g1, ps in zip(st.Coverage.glyphs, st.PairSet):
            for r in ps.PairValueRecord:
                t = text(r.Value1, r.Value2)
                if t is not None:
                    out.setdefault((gid(g1), gid(r.SecondGlyph)), t)
    else:
        cd1 = st.ClassDef1.classDefs if st.ClassDef1 else {}
        cd2 = [(gid(g), c) for g, c in (st.ClassDef2.classDefs if st.ClassDef2 else {}).items()
               if 0 < c < st.Class2Count]
        for g1 in st.Coverage.glyphs:
            row = st.Class1Record[cd1.get(g1, 0)].Class2Record
            for g2, c2 in cd2:
                t = text(row[c2].Value1, row[c2].Value2)
                if t is not None:
                    out.setdefault((gid(g1), g2), t)
def digest(out):
    return hashlib.md5(';'.join('%d/%d:%s' % (k[0], k[1], out[k]) for k in sorted(out)).encode()).hexdigest()
fonts = [TTFont(p) for p in PATHS]
if sys.argv[1] == 'dump':
    for i, font in enumerate(fonts):
        print('font', i, len(font.getGlyphOrder()))
        for lookup in font['GPOS'].table.LookupList.Lookup:
            for st in lookup.SubTable:
                if lookup.LookupType == 9:
                    st = st.ExtSubTable
                if st.LookupType != 2:
                    continue
                w = OTTableWriter(tableTag='GPOS')
                w['LookupType'] = CountReference({'LookupType': 2}, 'LookupType')
                st.compile(w, font)
                out = {}
                function(font, st, out)
                print('sub', w.getAllData().hex(), digest(out), len(out))
else:
    for line in sys.stdin.read().splitlines():
        words = line.split()
        font, expected, out = fonts[int(words[0])], words[1], {}
        for hexText in words[2:]:
            st = otTables.PairPos()
            st.decompile(OTTableReader(bytes.fromhex(hexText)), font)
            function(font, st, out)
        print('same' if digest(out) == expected else 'differs %s %d pairs' % (expected, len(out)))
)";

TEST(GPOSPairOracle, RealFontSubtablesReadAndWrittenKeepTheirFunction) {
    const std::vector<std::string> dump =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kRealFontPairsScript, {"dump"}));
    std::unique_ptr<TFontContainer> font;
    TGPOSPairLookup* lookup = nullptr;
    // Kept from one line to the next, as the lines of the subtables do not repeat the font they
    // belong to.
    std::string fontIndex;
    std::string checks;
    int32_t subTables = 0;
    int64_t pairs = 0;
    // A font line opens a new container and the subtable lines after it use that container, so a
    // font line has to come before any subtable line.
    for (const std::string& line : dump) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "font") {
            int32_t glyphCount = 0;
            words >> fontIndex >> glyphCount;
            font = std::make_unique<TFontContainer>();
            // Values are kept in layers by master, so a default master has to exist before a
            // subtable is read.
            font->FontMasters()->AddDefault();
            // Only the number of glyphs is needed, as the subtable refers to glyphs by id. With
            // fewer glyphs, pairs would be skipped as foreign to the font.
            for (int32_t i = 0; i < glyphCount; ++i) {
                font->AddGlyph();
            }
            // Replacing the container ends the life of the previous lookup, so the pointer is
            // renewed with it.
            lookup = static_cast<TGPOSPairLookup*>(font->FeatureSet()->AddLookup(2));
            continue;
        }
        std::string hex;
        std::string expected;
        int64_t count = 0;
        words >> hex >> expected >> count;
        // Drops the subtable of the line before and its split parts, so that the loop below writes
        // only what came from this one.
        lookup->SubTables().Clear();
        auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
        std::vector<uint8_t> bytes;
        // Two hex digits make one byte: "ff" becomes 255.
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        TOpenTypeFeatureFontStream stream(bytes);
        sub->LoadFromFontStream(stream);
        sub->SortItems();
        lookup->SubTables().PrepareForFontSave();
        lookup->SubTables().SplitOversized();
        // One line for each subtable read: font index, expected digest, then the hex of every part
        // it was split into. The script merges the parts in this order, and the first value found
        // for a glyph pair is kept.
        checks += fontIndex + " " + expected;
        for (TAbstractFeatureSetLookupSub* written : lookup->SubTables()) {
            checks += " " + Hex(WriteSubTableAlone(written));
        }
        checks += "\n";
        ++subTables;
        pairs += count;
    }
    // Guards against passing with nothing compared, for instance when the fonts yield no pair
    // subtables.
    EXPECT_GE(subTables, 4);
    EXPECT_GE(pairs, 10000);
    // The digest is taken over the values of glyph pairs and leaves out pairs of zeros. The bytes
    // may therefore differ in format, classes or order, as long as each pair keeps its values.
    const std::vector<std::string> verdicts =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kRealFontPairsScript, {"check"}, checks));
    // One verdict for each check line; fewer would mean that some subtables were not judged.
    ASSERT_EQ(static_cast<int32_t>(verdicts.size()), subTables);
    for (const std::string& verdict : verdicts) {
        EXPECT_EQ(verdict, "same");
    }
}

} // namespace
} // namespace QM_UNITY_ID
