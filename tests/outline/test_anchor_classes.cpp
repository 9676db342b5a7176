// Anchor classes and their list (names, ids, the cursive classes, copies, the project form and its
// hostile counts, the classes proposed for combining marks), and their order of importance.

#include "fontcontainer/font_container.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Builds small anchor class lists and checks how they create, find, rename, copy, store and rank
// their classes. Each test makes its own lists, so no test depends on another. Classes are mostly
// compared by pointer, because it matters whether a call returned an existing class or made a
// second one with the same name. Stored forms are compared as raw bytes through StreamContent, and
// the order of a list through ClassNames.
std::vector<uint8_t> StreamContent(TMemoryStream& aStream) {
    return aStream.ToBytes();
}

std::vector<std::u16string> ClassNames(const TAnchorClassList& aList) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < aList.Count(); ++i) {
        names.push_back(aList.Items(i)->Name());
    }
    return names;
}

TEST(AnchorClasses, ANewClassAndTheCursiveClass) {
    TAnchorClass plain;
    EXPECT_FALSE(plain.IsCursive());
    EXPECT_EQ(plain.Id(), 0);
    EXPECT_EQ(plain.RefCount(), 0);
    const std::u16string name = plain.Name();
    // The prefix takes 7 characters and the upper-case hex digits 8, together 15. An ASSERT is
    // needed here, because substr(7) would throw on a name shorter than the prefix.
    ASSERT_EQ(name.size(), 15u);
    EXPECT_EQ(name.substr(0, 7), u"Anchor_");
    for (char16_t c : name.substr(7)) {
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << Utf16ToUtf8(name);
    }
    EXPECT_EQ(plain.TypeName(true), u"Mark");
    EXPECT_EQ(plain.TypeName(false), u"Base");

    TAnchorClassList list;
    // Index -1 reaches the built-in cursive class, which is held beside the items: Count() is
    // still 0 at the end of the test.
    TAnchorClass* cursive = list.FindClassByIndex(-1);
    ASSERT_EQ(cursive, list.EntryExitClass());
    EXPECT_TRUE(cursive->IsCursive());
    EXPECT_EQ(cursive->Id(), -1);
    EXPECT_EQ(cursive->Name(), u"Cursive");
    EXPECT_EQ(cursive->TypeName(true), u"Entry");
    EXPECT_EQ(cursive->TypeName(false), u"Exit");
    // The list is empty, so Count() is index 0, one past the end. Index -2 gives null because no
    // further cursive class has been made yet, and finding does not make one.
    EXPECT_EQ(list.FindClassByIndex(list.Count()), nullptr);
    EXPECT_EQ(list.FindClassByIndex(-2), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(AnchorClasses, FurtherCursiveClassesStandBesideTheItemsAndAreMadeByTheirIds) {
    TAnchorClassList list;
    list.CreateClass(u"top");
    // Saved after "top" but before any further cursive class, so that a difference in the later
    // bytes could only come from the cursive classes.
    TMemoryStream before;
    list.SaveToStreamQM14(before);
    TAnchorClass* second = list.CreateCursiveClass();
    EXPECT_TRUE(second->IsCursive());
    EXPECT_EQ(second->Id(), -2);
    EXPECT_EQ(second->Name(), u"Cursive_2");
    EXPECT_EQ(second->TypeName(true), u"Entry");
    // Only -2 exists so far, so asking for -4 also fills the gap at -3. That makes three further
    // classes: -2, -3 and -4.
    TAnchorClass* fourth = list.ForceCursiveClassById(-4, u"test");
    EXPECT_EQ(list.FurtherCursiveClassCount(), 3);
    EXPECT_EQ(fourth->Id(), -4);
    // An id that already exists gives back the same object, and -1 leads to the built-in class
    // instead of a new one.
    EXPECT_EQ(list.ForceCursiveClassById(-2, u"test"), second);
    EXPECT_EQ(list.ForceCursiveClassById(-1, u"test"), list.EntryExitClass());
    EXPECT_EQ(list.FindClassByIndex(-4), fourth);
    EXPECT_EQ(list.FindClassByIndex(-5), nullptr);
    // Positions count upwards from 0 while ids count down from -1, so position 3 is id -1 - 3 =
    // -4.
    EXPECT_EQ(list.CursiveClass(0), list.EntryExitClass());
    EXPECT_EQ(list.CursiveClass(3), fourth);
    EXPECT_EQ(list.Count(), 1);
    // The project form of the list does not change: the classes come back through the ids that name them.
    TMemoryStream after;
    list.SaveToStreamQM14(after);
    EXPECT_EQ(StreamContent(after), StreamContent(before));

    // 0 and 3 belong to the ordinary items, and the third value lies one below the lowest allowed
    // id. INT32_MIN has no positive counterpart in 32 bits, so code that negates the id must not
    // meet it unchecked.
    for (const int32_t id : {0, 3, TAnchorClassList::LowestCursiveClassId - 1, INT32_MIN}) {
        SCOPED_TRACE(id);
        try {
            list.ForceCursiveClassById(id, u"anchor set");
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(),
                      Format(u"Failed to read anchor set: cursive anchor class id %d lies outside "
                             u"-1 to -65536",
                             {id}));
        }
    }
    // The refused ids made no classes on the way to failing.
    EXPECT_EQ(list.FurtherCursiveClassCount(), 3);
}

TEST(AnchorClasses, CreatingFindingAndNaming) {
    TAnchorClassList list;
    TAnchorClass* top = list.CreateClass(u"top");
    EXPECT_EQ(top->Id(), 0);
    // The class already carries id 0, yet creating it leaves the ids marked as not valid.
    EXPECT_FALSE(list.IDsValid());
    list.CreateClass(u"Anchor_1");
    list.CreateClass(u"Anchor_2");
    // Names already taken are skipped: Anchor_1 and Anchor_2 exist, so the next two are Anchor_3
    // and Anchor_4. The latter is the fifth item and has id 4.
    EXPECT_EQ(list.CreateUniqueClass()->Name(), u"Anchor_3");
    EXPECT_EQ(list.CreateUniqueClass()->Name(), u"Anchor_4");
    EXPECT_EQ(list.Items(4)->Id(), 4);

    EXPECT_EQ(list.FindClass(u"top"), top);
    // Names are compared with regard to case.
    EXPECT_EQ(list.FindClass(u"Top"), nullptr);
    EXPECT_EQ(list.ForceClass(u"top"), top);
    // A missing name is created at the end. Five classes exist, so "bottom" gets id 5.
    EXPECT_EQ(list.ForceClass(u"bottom")->Id(), 5);
    EXPECT_EQ(list.FindClassByIndex(5)->Name(), u"bottom");

    top->SetName(u"top (acc)");
    // The space and both parentheses are dropped, which turns "top (acc)" into "topacc"; the
    // built-in cursive class keeps its name.
    list.ForceValidNames();
    EXPECT_EQ(top->Name(), u"topacc");
    EXPECT_EQ(list.EntryExitClass()->Name(), u"Cursive");

    top->Reference();
    top->Reference();
    EXPECT_EQ(top->RefCount(), 2);
    // Clearing sets the count to 0 at once, however many references were taken.
    list.ClearReferences();
    EXPECT_EQ(top->RefCount(), 0);

    list.RemoveClass(top);
    // A null class is ignored, so only "topacc" leaves and five of the six classes remain.
    list.RemoveClass(nullptr);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.FindClass(u"topacc"), nullptr);
    // Ids follow positions again after a rebuild: "bottom" had id 5 and now stands at index 4.
    list.RebuildIds();
    EXPECT_EQ(list.FindClass(u"bottom")->Id(), 4);
}

TEST(AnchorClasses, FindingByNameFollowsRenamesRemovalsAndDuplicates) {
    TAnchorClassList list;
    TAnchorClass* top = list.CreateClass(u"top");
    TAnchorClass* first = list.CreateClass(u"twin");
    list.CreateClass(u"twin");
    // Both names are looked up once before anything changes, so a result the list had remembered
    // would show as stale further down.
    ASSERT_EQ(list.FindClass(u"top"), top);
    EXPECT_EQ(list.FindClass(u"twin"), first);

    // A class renamed outside the list, or through a list that only refers to it.
    top->SetName(u"above");
    EXPECT_EQ(list.FindClass(u"top"), nullptr);
    EXPECT_EQ(list.FindClass(u"above"), top);
    TAnchorClassReferenceList refs;
    // The reference list holds the same class objects, so a rename through it must be seen by name
    // searches in the owning list.
    refs.Assign(list);
    refs.Items(0)->SetName(u"over");
    EXPECT_EQ(list.FindClass(u"over"), top);
    EXPECT_EQ(list.FindClass(u"above"), nullptr);

    // With the first twin gone, the search falls to the second one, which has moved up to index 1.
    list.RemoveClass(first);
    EXPECT_EQ(list.FindClass(u"twin"), list.Items(1));
    // Of two equal names the lower index wins, so the twin inserted at the front is found in place
    // of the older one. release() gives up the test's hold on the object, which the test does not
    // free afterwards.
    list.Insert(0, std::make_unique<TAnchorClass>(u"twin").release());
    EXPECT_EQ(list.FindClass(u"twin"), list.Items(0));
    EXPECT_EQ(list.CreateUniqueClass()->Name(), u"Anchor_1");
    // A name set by hand counts as taken too: Anchor_1 and Anchor_2 are now in use, which leaves
    // Anchor_3.
    list.Items(1)->SetName(u"Anchor_2");
    EXPECT_EQ(list.CreateUniqueClass()->Name(), u"Anchor_3");
}

TEST(AnchorClasses, AssignMergeAndMatches) {
    TAnchorClassList source;
    source.CreateClass(u"top");
    source.CreateClass(u"bottom");
    // An id that differs from the position shows that Assign copies ids and does not renumber.
    source.Items(1)->SetId(7);

    TAnchorClassList copy;
    copy.CreateClass(u"old");
    copy.Assign(source);
    EXPECT_EQ(ClassNames(copy), (std::vector<std::u16string>{u"top", u"bottom"}));
    EXPECT_EQ(copy.Items(1)->Id(), 7);
    EXPECT_NE(copy.Items(0), source.Items(0));
    // Names and ids agree, but the copy holds objects of its own. Matches goes by the objects,
    // which is why the reference list below does match.
    EXPECT_FALSE(copy.Matches(source));

    TAnchorClassReferenceList references;
    references.Assign(source);
    EXPECT_TRUE(references.Matches(source));
    EXPECT_NE(references.EntryExitClass(), source.EntryExitClass());

    TAnchorClassList merged;
    TAnchorClass* bottom = merged.CreateClass(u"bottom");
    // Merge appends only the names that are missing: "bottom" is already there and keeps its
    // object, and "top" is added behind it.
    merged.Merge(source);
    EXPECT_EQ(ClassNames(merged), (std::vector<std::u16string>{u"bottom", u"top"}));
    EXPECT_EQ(merged.Items(0), bottom);
}

TEST(AnchorClasses, TheProjectFormRoundTripsAndRenumbers) {
    TAnchorClassList list;
    list.CreateClass(u"top");
    list.CreateClass(u"b\u00F6ttom");
    TMemoryStream stream;
    list.SaveToStreamQM14(stream);
    // The count is 32 bits little-endian. Each name follows as a 16-bit big-endian length in bytes
    // and big-endian UTF-16, so "top" is 0, 6 and six bytes. Ids are not stored.
    const std::vector<uint8_t> expected{2,  0, 0,   0, 0,    6, 0,   't', 0,   'o', 0,   'p', 0,
                                        12, 0, 'b', 0, 0xF6, 0, 't', 0,   't', 0,   'o', 0,   'm'};
    EXPECT_EQ(StreamContent(stream), expected);

    TAnchorClassList read;
    read.CreateClass(u"gone");
    read.CreateClass(u"also gone");
    read.CreateClass(u"and this");
    // The old content has more classes and an odd id, so leftovers would show. Loading numbers the
    // classes 0 and 1 by position.
    read.Items(0)->SetId(9);
    stream.SetPosition(0);
    read.LoadFromStreamQM14(stream);
    EXPECT_EQ(ClassNames(read), ClassNames(list));
    EXPECT_EQ(read.Items(0)->Id(), 0);
    EXPECT_EQ(read.Items(1)->Id(), 1);
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(AnchorClasses, HostileProjectFormsFailClearly) {
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        const char16_t* MessagePart;
    };
    // The count is read as a signed little-endian number: four 0xFF bytes give -1, and 0x7F as the
    // last byte gives 2147483647 with only two bytes behind it. The cut name announces 8 bytes and
    // has 2.
    const Case cases[] = {
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, u"count -1"},
        {"count beyond the bytes", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0}, u"count 2147483647"},
        {"name cut short", {1, 0, 0, 0, 0, 8, 0, 'a'}, u""},
        {"no count", {1, 0}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TBytesStream stream(c.Bytes);
        TAnchorClassList list;
        try {
            list.LoadFromStreamQM14(stream);
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find(c.MessagePart), std::u16string::npos) << Utf16ToUtf8(e.Message());
        }
    }
}

TEST(AnchorClasses, TheOlderFormSkipsTheCursivePlace) {
    // Three records: the cursive class's place, "top", and one without a name.
    std::vector<uint8_t> bytes{3, 0, 0,   0, 1,   0, 0,   0, 'x', 0, 3, 0,
                               0, 0, 't', 0, 'o', 0, 'p', 0, 0,   0, 0, 0};
    // In this form a name is a 32-bit little-endian count of characters followed by little-endian
    // UTF-16. The first record, "x", is read and dropped, so "top" becomes item 0 with id 0.
    TBytesStream stream(bytes);
    TAnchorClassList list;
    list.CreateClass(u"gone");
    list.LoadFromStreamQM13(stream);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->Name(), u"top");
    EXPECT_EQ(list.Items(0)->Id(), 0);
    EXPECT_EQ(list.Items(1)->Name().substr(0, 7), u"Anchor_");
    EXPECT_EQ(list.Items(1)->Id(), 1);

    TBytesStream empty(std::vector<uint8_t>{0, 0, 0, 0});
    // A count of zero is valid and still removes the two classes loaded before.
    list.LoadFromStreamQM13(empty);
    EXPECT_EQ(list.Count(), 0);
    TBytesStream hostile(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_THROW(list.LoadFromStreamQM13(hostile), EReadError);
}

TEST(AnchorClasses, CombiningMarksProposeTheirClasses) {
    // Acute (above, 230), cedilla and ogonek (attached below, 202), a dot below (220), a horn (216), an
    // overlay (1), and a letter.
    const std::string data = "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
                             "0301;COMBINING ACUTE ACCENT;Mn;230;NSM;;;;;N;;;;;\n"
                             "031B;COMBINING HORN;Mn;216;NSM;;;;;N;;;;;\n"
                             "0323;COMBINING DOT BELOW;Mn;220;NSM;;;;;N;;;;;\n"
                             "0327;COMBINING CEDILLA;Mn;202;NSM;;;;;N;;;;;\n"
                             "0328;COMBINING OGONEK;Mn;202;NSM;;;;;N;;;;;\n"
                             "0334;COMBINING TILDE OVERLAY;Mn;1;NSM;;;;;N;;;;;\n";
    TBytesStream stream(std::vector<uint8_t>(data.begin(), data.end()));
    TUnicodeNames names;
    // The fourth field of each line is the canonical combining class, the number by which most
    // marks here are told apart.
    names.LoadFromStream(stream);

    TAnchorClassList list;
    TAnchorClass* top = list.CreateClass(u"top");
    TAnchorClass* bottom = list.CreateClass(u"bottom");
    TAnchorClass* ogonek = list.CreateClass(u"ogonek");
    TAnchorClass* horn = list.CreateClass(u"horn");
    struct Case {
        int32_t CodePoint;
        TAnchorClass* Base;
        TAnchorClass* Mark;
    };
    // U+0302 also sits above letters, but it is not in the loaded data and so gets nothing. The
    // cedilla gets nothing while no class has its name, although "bottom" exists.
    const Case cases[] = {
        {0x0301, top, top},         {0x0323, bottom, bottom},   {0x0327, nullptr, nullptr},
        {0x0328, nullptr, ogonek},  {0x031B, nullptr, horn},    {0x0334, nullptr, nullptr},
        {0x0041, nullptr, nullptr}, {0x0302, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.CodePoint);
        const TMarkAnchorClasses found = list.GetMarkAnchorClasses(c.CodePoint, &names);
        EXPECT_EQ(found.AnchorClassBase, c.Base);
        EXPECT_EQ(found.AnchorClassMark, c.Mark);
    }
    TAnchorClass* cedilla = list.CreateClass(u"cedilla");
    EXPECT_EQ(list.GetMarkAnchorClasses(0x0327, &names).AnchorClassBase, cedilla);
    EXPECT_EQ(list.GetMarkAnchorClasses(0x0327, &names).AnchorClassMark, cedilla);
    // Without the names table nothing is proposed, even for a mark that found "top" a moment ago.
    EXPECT_EQ(list.GetMarkAnchorClasses(0x0301, nullptr).AnchorClassMark, nullptr);
}

TEST(AnchorClassRefs, ImportanceOrdersClassesAndEqualScoresComeOutAsTheListQuicksortLeavesThem) {
    // The score is made of bits, so two of them add up here: 32768 + 4096 = 36864. A name with no
    // known part, or in other case, scores 0.
    EXPECT_EQ(TAnchorClassRefs::Importance(u"topright"), (1 << 15) | (1 << 12));
    EXPECT_EQ(TAnchorClassRefs::Importance(u"center"), 0);
    EXPECT_GT(TAnchorClassRefs::Importance(u"stacked_top"), TAnchorClassRefs::Importance(u"top"));
    EXPECT_GT(TAnchorClassRefs::Importance(u"top"), TAnchorClassRefs::Importance(u"bottom"));
    EXPECT_EQ(TAnchorClassRefs::Importance(u"Top"), 0);

    struct TCase {
        std::vector<std::u16string> Names;
        std::vector<std::u16string> Sorted;
    };
    // Six equal names are first swapped end for end to F E D C B A, then each half of three is
    // swapped again, giving D E F A B C. A pair is only compared and stays as it is. A stable sort
    // would fail these cases.
    const TCase cases[] = {
        {{u"A", u"B", u"C"}, {u"C", u"B", u"A"}},
        {{u"A", u"B", u"C", u"D"}, {u"D", u"C", u"B", u"A"}},
        {{u"A", u"B", u"C", u"D", u"E", u"F"}, {u"D", u"E", u"F", u"A", u"B", u"C"}},
        {{u"A", u"B"}, {u"A", u"B"}},
        {{u"center", u"bottom", u"dot", u"top"}, {u"top", u"bottom", u"dot", u"center"}},
    };
    for (const TCase& c : cases) {
        TAnchorClassList list;
        TAnchorClassRefs refs;
        for (const std::u16string& name : c.Names) {
            refs.Add(list.CreateClass(name));
        }
        refs.SortByImportance();
        std::vector<std::u16string> sorted;
        for (TAnchorClass* anchorClass : refs) {
            sorted.push_back(anchorClass->Name());
        }
        EXPECT_EQ(sorted, c.Sorted);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
