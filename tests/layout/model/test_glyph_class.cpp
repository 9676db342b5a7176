/*
 * Exercises a glyph class, an ordered list of glyphs of one font in which repeats are allowed,
 * together with the lists and tables it exchanges data with. Each test builds a small font
 * fixture, creates classes through it and compares member names or glyph indexes, so that order
 * and repeats count. Two cached facts run through the tests: the membership answer behind HasGlyph
 * and the uniqueness state, both of which have to follow changes of the members. The project form
 * stores all the members, while the undo form stores only those whose deletion is pending, so it
 * must be saved before they are removed.
 */
#include "layout/model/glyph_class.h"

#include "fontdata/kinds/font_data_enums.h"
#include "layout/model/coverage_table.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/glyph_id_list.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include "glyph_class_test_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::TGlyphClassTestFont;

namespace QM_UNITY_ID {
namespace {

using Names = std::vector<std::u16string>;

std::vector<uint8_t> StreamBytes(TMemoryStream& aStream) {
    return aStream.ToBytes();
}

// Writes the low byte first, so 2 becomes 2, 0, 0, 0. The cast to unsigned makes the shift well
// defined for negative values; -1 becomes four 0xff bytes.
void AppendInt32(std::vector<uint8_t>& aBytes, int32_t aValue) {
    for (int i = 0; i < 4; ++i) {
        aBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(aValue) >> (8 * i)));
    }
}

void LoadBytes(TMemoryStream& aStream, const std::vector<uint8_t>& aBytes) {
    // Clearing first means no bytes of an earlier, longer record remain behind the new ones.
    aStream.Clear();
    if (!aBytes.empty()) {
        aStream.Write(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    }
    aStream.SetPosition(0);
}

// The base part of an object with a name of one character and no comment.
std::vector<uint8_t> BasePart(char16_t aNameChar) {
    // Ten bytes in all: a length of 1 counted in characters, the character in two bytes with the
    // low one first, and a comment length of 0. The high byte is fixed at 0, so the name character
    // must be below 256.
    std::vector<uint8_t> bytes;
    AppendInt32(bytes, 1);
    bytes.push_back(static_cast<uint8_t>(aNameChar));
    bytes.push_back(0);
    AppendInt32(bytes, 0);
    return bytes;
}

TEST(GlyphClass, AnEmptyClassHasNoPrimaryGlyphAndShowsItsName) {
    TGlyphClassTestFont f({u"a", u"b"});
    // Both sources are tried, because a single-glyph class normally shows its glyph, and without
    // one it has to fall back to "@" and its own name.
    for (TGlyphClassSource source : {TGlyphClassSource::gcsFont, TGlyphClassSource::gcsSingle}) {
        TGlyphClass* empty = f.NewClass(u"E", {}, source);
        // The variable starts with a real glyph, so the check for null below proves that a failed
        // call resets it.
        TGlyphContainer* glyph = f.Glyph(u"a");
        EXPECT_FALSE(empty->TryGetPrimaryGlyph(glyph));
        EXPECT_EQ(glyph, nullptr);
        EXPECT_EQ(empty->PrimaryGlyphIndex(), -1);
        EXPECT_FALSE(empty->Matches(f.Glyph(u"a")));
        EXPECT_TRUE(empty->Empty());
        EXPECT_EQ(empty->DisplayName(), u"@E");
    }
    TGlyphClass* single = f.NewClass(u"S", {u"b"}, TGlyphClassSource::gcsSingle);
    EXPECT_EQ(single->DisplayName(), u"b");
    EXPECT_TRUE(single->Matches(f.Glyph(u"b")));
    EXPECT_FALSE(single->Matches(f.Glyph(u"a")));
    // The cast picks the overload that takes a glyph; a bare nullptr would fit the one for classes
    // as well.
    EXPECT_FALSE(single->Matches(static_cast<const TGlyphContainer*>(nullptr)));
    EXPECT_EQ(single->PrimaryGlyphIndex(), 1);
    TGlyphClass* group = f.NewClass(u"G", {u"b"});
    EXPECT_EQ(group->DisplayName(), u"@G");
    EXPECT_FALSE(group->Matches(f.Glyph(u"b"))) << "only a single-glyph class matches a glyph";
}

// Two classes match when their members agree one by one, including repeats. Name and source play
// no part, as the gcsUser class shows.
TEST(GlyphClass, MatchesComparesMembersInOrder) {
    TGlyphClassTestFont f({u"a", u"b", u"c"});
    TGlyphClass* ab = f.NewClass(u"X", {u"a", u"b"});
    EXPECT_FALSE(ab->Matches(f.NewClass(u"Y", {u"b", u"a"})));
    EXPECT_TRUE(ab->Matches(f.NewClass(u"Z", {u"a", u"b"}, TGlyphClassSource::gcsUser)));
    EXPECT_FALSE(ab->Matches(f.NewClass(u"W", {u"a", u"b", u"b"})));
    EXPECT_FALSE(ab->Matches(static_cast<const TGlyphClass*>(nullptr)));
}

TEST(GlyphClass, InvalidGlyphIdsBecomeGlyphZero) {
    TGlyphClassTestFont f({u"zero", u"one", u"two"});
    TGlyphClass* c = f.NewClass(u"C", {});
    // The font has three glyphs, so only 0 to 2 are valid. Here -1, 3 and 65535 all turn into
    // glyph 0 and are still added, so three bad ids leave three repeats of it.
    for (int32_t id : {-1, 3, 1, 65535}) {
        c->AddGlyphByID(id);
    }
    EXPECT_EQ(TGlyphClassTestFont::Names(*c), (Names{u"zero", u"zero", u"one", u"zero"}));

    TGlyphIdList ids;
    for (uint16_t id : {2, 7, 1}) {
        ids.Add(id);
    }
    TGlyphClass* byIds = f.NewClass(u"D", {});
    byIds->AddGlyphByIDs(ids);
    EXPECT_EQ(TGlyphClassTestFont::Names(*byIds), (Names{u"two", u"zero", u"one"}));

    TGlyphClass* unique = f.NewClass(u"U", {u"one"});
    // The replacement by glyph 0 comes before the check for repeats. -5 adds zero, 1 is already
    // there, 3 becomes zero and is skipped, 2 is added, and 0 is skipped.
    for (int32_t id : {-5, 1, 3, 2, 0}) {
        unique->AddUniqueGlyphByID(id);
    }
    EXPECT_EQ(TGlyphClassTestFont::Names(*unique), (Names{u"one", u"zero", u"two"}));

    TOpenTypeCoverageTable coverage(f.FeatureSet.get());
    for (uint16_t id : {2, 9, 0, 2}) {
        coverage.Add(id);
    }
    // The four former members are replaced, not extended. The order and the repeat of the coverage
    // entries are kept, and 9 becomes glyph zero.
    c->BuildFromCoverageTable(coverage);
    EXPECT_EQ(TGlyphClassTestFont::Names(*c), (Names{u"two", u"zero", u"zero", u"two"}));
}

TEST(GlyphClass, AClassOfAFontWithoutGlyphsCannotTakeGlyphZero) {
    TGlyphClassTestFont f({});
    TGlyphClass* c = f.NewClass(u"C", {});
    EXPECT_THROW(c->AddGlyphByID(0), EArgumentOutOfRangeException);
    EXPECT_TRUE(c->Empty());
}

// Own and Other list glyph names. Contains asks whether Own holds all of Other, and Overlaps
// whether they share at least one glyph.
struct TSetTestCase {
    std::vector<const char16_t*> Own;
    std::vector<const char16_t*> Other;
    bool Contains;
    bool Overlaps;
};

TEST(GlyphClass, ContainsAndOverlapsWithTestEveryGlyphOfTheOtherClass) {
    // An empty other class is contained in any class but overlaps none. In the last case the
    // shared glyph comes at the end of Other, so the search for an overlap must not stop at the
    // first foreign glyph.
    const std::vector<TSetTestCase> cases = {
        {{u"a"}, {u"b", u"b"}, false, false}, // a repeat of a foreign glyph is not contained
        {{u"a", u"b"}, {u"b", u"a", u"b"}, true, true},
        {{u"a", u"b", u"a"}, {u"a"}, true, true},
        {{u"a"}, {}, true, false},
        {{}, {u"a"}, false, false},
        {{}, {}, true, false},
        {{u"a", u"b"}, {u"a", u"c"}, false, true},
        {{u"a", u"b"}, {u"c", u"d"}, false, false},
        {{u"c"}, {u"a", u"b", u"c"}, false, true},
    };
    for (const TSetTestCase& testCase : cases) {
        // A new font for each case gives new glyphs, so nothing marked on a glyph carries over.
        TGlyphClassTestFont f({u"a", u"b", u"c", u"d"});
        TGlyphClass* own = f.NewClass(u"Own", {});
        TGlyphClass* other = f.NewClass(u"Other", {});
        for (const char16_t* name : testCase.Own) {
            own->AddGlyphByID(f.Glyph(name)->GlyphIndex());
        }
        for (const char16_t* name : testCase.Other) {
            other->AddGlyphByID(f.Glyph(name)->GlyphIndex());
        }
        // Counters left over from an earlier test must not matter.
        for (TGlyphContainer* glyph : f.Font) {
            glyph->fReferenceCounter = 7;
        }
        const std::string label =
            std::to_string(testCase.Own.size()) + "/" + std::to_string(testCase.Other.size());
        EXPECT_EQ(own->Contains(other), testCase.Contains) << label;
        EXPECT_EQ(own->OverlapsWith(other), testCase.Overlaps) << label;
        // Overlap is symmetric, so the swapped call must agree; containment has no such rule.
        EXPECT_EQ(other->OverlapsWith(own), testCase.Overlaps) << label;
    }
    TGlyphClassTestFont f({u"a"});
    TGlyphClass* a = f.NewClass(u"A", {u"a"});
    // Here both sides are the same object and share the same glyphs, so marking one side must not
    // spoil the reading of the other.
    EXPECT_TRUE(a->Contains(a));
    EXPECT_TRUE(a->OverlapsWith(a));
}

TEST(GlyphClass, NilGlyphsAndClassesAreNeverMembers) {
    TGlyphClassTestFont f({u"a"});
    TGlyphClass* c = f.NewClass(u"C", {u"a"});
    // Null is ignored by the adding methods. Contains treats it like an empty class and answers
    // true, while OverlapsWith answers false.
    c->AddUniqueByGlyph(nullptr);
    c->AddByClass(nullptr);
    c->AddUniqueByClass(nullptr);
    EXPECT_EQ(TGlyphClassTestFont::Names(*c), (Names{u"a"}));
    EXPECT_TRUE(c->Contains(nullptr));
    EXPECT_FALSE(c->OverlapsWith(nullptr));
    // Replacing the content from null raises instead of emptying the class, and the old member
    // must survive the failed call.
    EXPECT_THROW(c->AssignContent(nullptr), Exception);
    EXPECT_EQ(TGlyphClassTestFont::Names(*c), (Names{u"a"}));
}

TEST(GlyphClass, RemoveDupesKeepsFirstOccurrences) {
    TGlyphClassTestFont f({u"a", u"b", u"c"});
    TGlyphClass* c = f.NewClass(u"C", {u"a", u"b", u"a", u"c", u"b"});
    c->RemoveDupes();
    EXPECT_EQ(TGlyphClassTestFont::Names(*c), (Names{u"a", u"b", u"c"}));
    // After the removal the state is known without another check, so it is set to cusYes and not
    // to cusUnknown.
    EXPECT_EQ(c->UniqueState(), TClassUniqueState::cusYes);
}

TEST(GlyphClass, GetIsUniqueNamesTheRepeatedGlyphOnce) {
    TGlyphClassTestFont f({u"a", u"b"});
    TGlyphClass* c = f.NewClass(u"C", {u"a", u"b", u"a"});
    std::u16string info = u"untouched";
    // The first call does the check, writes the name of the repeated glyph into info and caches
    // the result.
    EXPECT_FALSE(c->GetIsUnique(info));
    EXPECT_EQ(info, u"a");
    EXPECT_EQ(c->UniqueState(), TClassUniqueState::cusNo);
    info = u"as passed";
    // The second call is answered from the cached cusNo and does not touch info. A caller that
    // needs the name gets it only from the call that does the check.
    EXPECT_FALSE(c->GetIsUnique(info));
    EXPECT_EQ(info, u"as passed");

    TGlyphClass* unique = f.NewClass(u"U", {u"b", u"a"});
    info = u"cleared";
    // For a class without repeats the check empties info, so old text in it cannot be taken for a
    // glyph name.
    EXPECT_TRUE(unique->GetIsUnique(info));
    EXPECT_EQ(info, u"");
    EXPECT_EQ(unique->UniqueState(), TClassUniqueState::cusYes);
}

// Every change of the members, each applied to a class of many members (so that the membership index
// is in use) and of few, after HasGlyph has been asked once. Afterwards HasGlyph must agree with the
// member list for every glyph of the font, and the uniqueness cache must follow its rules.
struct TMemberChange {
    const char* Name;
    std::function<void(TGlyphClassTestFont&, TGlyphClass&)> Apply;
    // True for changes that add only glyphs not yet in the class, because they cannot break a
    // known cusYes. The other changes must reset the state to cusUnknown.
    bool KeepsUniqueState;
};

TEST(GlyphClass, EveryMemberChangeRefreshesMembershipAndFollowsTheCacheRules) {
    // The fonts below have 40 glyphs named by index, so Count() - 1 is g039. The starting members
    // reach at most index 29, which makes g037 to g039 new to the class.
    const std::vector<TMemberChange> changes = {
        {"AddGlyphByID", [](auto& f, auto& c) { c.AddGlyphByID(f.Font.Count() - 1); }, false},
        {"AddGlyphByIDs",
         [](auto& f, auto& c) {
             TGlyphIdList ids;
             ids.Add(static_cast<uint16_t>(f.Font.Count() - 2));
             ids.Add(static_cast<uint16_t>(f.Font.Count() - 1));
             c.AddGlyphByIDs(ids);
         },
         false},
        {"AddUniqueByGlyph", [](auto& f, auto& c) { c.AddUniqueByGlyph(f.Font.Items(f.Font.Count() - 1)); },
         true},
        {"AddUniqueGlyphByID", [](auto& f, auto& c) { c.AddUniqueGlyphByID(f.Font.Count() - 1); }, true},
        {"AddByClass",
         [](auto& f, auto& c) {
             c.AddByClass(f.NewClass(u"O", {u"g039", u"g038"}));
         },
         false},
        {"AddUniqueByClass",
         [](auto& f, auto& c) {
             // g000 is already a member and must be skipped; adding it again would make the kept
             // cusYes false.
             c.AddUniqueByClass(f.NewClass(u"O", {u"g039", u"g000", u"g038"}));
         },
         true},
        {"AssignByValue",
         [](auto& f, auto& c) {
             c.AssignByValue(f.NewClass(u"O", {u"g039", u"g038", u"g039"}));
         },
         false},
        {"AssignContent",
         [](auto& f, auto& c) {
             c.AssignContent(f.NewClass(u"O", {u"g039", u"g001"}));
         },
         false},
        {"AssignContentByRef", [](auto& f, auto& c) { c.AssignContentByRef(f.NewClass(u"O", {u"g037"})); },
         false},
        {"BuildFromCoverageTable",
         [](auto& f, auto& c) {
             TOpenTypeCoverageTable coverage(f.FeatureSet.get());
             coverage.Add(39);
             coverage.Add(2);
             c.BuildFromCoverageTable(coverage);
         },
         false},
        {"RemoveDeletedGlyphs",
         [](auto& f, auto& c) {
             f.MarkPending({u"g000", u"g002"});
             c.RemoveDeletedGlyphs();
         },
         false},
        {"LoadFromUndoStream",
         [](auto&, auto& c) {
             // An undo record with one entry: count 1, position 0, glyph index 39.
             std::vector<uint8_t> bytes;
             AppendInt32(bytes, 1);
             AppendInt32(bytes, 0);
             AppendInt32(bytes, 39);
             TMemoryStream stream;
             LoadBytes(stream, bytes);
             c.LoadFromUndoStream(stream);
         },
         false},
        {"LoadFromProjectStreamQM13",
         [](auto&, auto& c) {
             // A project record: name P without a comment, the source byte, a member count of 1
             // and glyph index 39.
             std::vector<uint8_t> bytes = BasePart(u'P');
             bytes.push_back(static_cast<uint8_t>(TGlyphClassSource::gcsUser));
             AppendInt32(bytes, 1);
             AppendInt32(bytes, 39);
             TMemoryStream stream;
             LoadBytes(stream, bytes);
             c.LoadFromProjectStreamQM13(stream, 12);
         },
         false},
        {"GetFlatClass",
         [](auto& f, auto& c) {
             TGlyphClassReferenceList list(f.FeatureSet.get());
             list.Add(f.NewClass(u"O", {u"g039"}));
             list.GetFlatClass(&c, false);
         },
         false},
        {"GetFlatClass unique",
         [](auto& f, auto& c) {
             TGlyphClassReferenceList list(f.FeatureSet.get());
             list.Add(f.NewClass(u"O", {u"g039", u"g000"}));
             list.GetFlatClass(&c, true);
         },
         true},
    };
    for (const int32_t memberCount : {3, 30}) {
        for (const TMemberChange& change : changes) {
            TGlyphClassTestFont f(40);
            TGlyphClass* c = f.NewClass(u"C", {});
            for (int32_t i = 0; i < memberCount; ++i) {
                c->AddGlyphByID(i);
            }
            // The members are already distinct; the call serves to bring the state to cusYes, so
            // that both keeping and resetting it can be seen afterwards.
            c->RemoveDupes();
            ASSERT_EQ(c->UniqueState(), TClassUniqueState::cusYes);
            // Asking before the change gives the class the chance to build its membership data. A
            // change that forgot to discard or update it would then answer wrongly below. The
            // question about glyph 39 also proves that it is missing at the start.
            ASSERT_TRUE(c->HasGlyph(f.Font.Items(0)));
            ASSERT_FALSE(c->HasGlyph(f.Font.Items(39)));

            change.Apply(f, *c);

            const std::string label = std::string(change.Name) + " on " + std::to_string(memberCount);
            for (TGlyphContainer* glyph : f.Font) {
                // The member list is the reference here: a cached answer that differs from it for
                // any glyph, present or not, fails.
                EXPECT_EQ(c->HasGlyph(glyph), c->Glyphs().Contains(glyph))
                    << label << " " << glyph->GlyphIndex();
            }
            // Two changes are exempt, since RemoveDeletedGlyphs adds nothing and
            // AssignContentByRef brings in g037 alone.
            EXPECT_TRUE(c->HasGlyph(f.Font.Items(39)) || change.Name == std::string("RemoveDeletedGlyphs") ||
                        change.Name == std::string("AssignContentByRef"))
                << label << ": the change adds glyph 39";
            EXPECT_EQ(c->UniqueState(),
                      change.KeepsUniqueState ? TClassUniqueState::cusYes : TClassUniqueState::cusUnknown)
                << label;
        }
    }
}

TEST(GlyphClass, HasGlyphAnswersForRepeatsAndForeignGlyphs) {
    TGlyphClassTestFont f(40);
    TGlyphClassTestFont other(2);
    TGlyphClass* c = f.NewClass(u"C", {});
    // Thirty additions of i % 20 give the glyphs 0 to 19, the first ten of them twice. The class
    // is large, yet 20 is still not a member.
    for (int32_t i = 0; i < 30; ++i) {
        c->AddGlyphByID(i % 20);
    }
    EXPECT_TRUE(c->HasGlyph(f.Font.Items(19)));
    EXPECT_FALSE(c->HasGlyph(f.Font.Items(20)));
    // This glyph has index 0 as well, but it belongs to another font. Membership goes by the glyph
    // object and not by its index.
    EXPECT_FALSE(c->HasGlyph(other.Font.Items(0)));
    EXPECT_FALSE(c->HasGlyph(nullptr));
    // Sorting moves the members without changing which glyphs they are, so the answers must stay
    // the same.
    c->SortByGlyphId();
    EXPECT_TRUE(c->HasGlyph(f.Font.Items(19)));
    EXPECT_FALSE(c->HasGlyph(f.Font.Items(20)));
}

TEST(GlyphClass, DeletionFlagsAreOnlyEverAdded) {
    TGlyphClassTestFont f({u"a", u"b"});
    TGlyphClass* empty = f.NewClass(u"E", {});
    TGlyphClass* ab = f.NewClass(u"AB", {u"a", u"b"});
    TGlyphClass* a = f.NewClass(u"A", {u"a"});
    f.MarkPending({u"a"});
    for (TGlyphClass* c : {empty, ab, a}) {
        c->CalculateClassDeletionFlags();
    }
    // An empty class gets no flag, although none of its glyphs would remain. One pending glyph
    // sets kgfHasGlyphsDeleting, and kgfMarkedForDeletion is added only when all members are
    // pending, as in A.
    EXPECT_EQ(empty->Flags(), TGlyphClassFlags());
    EXPECT_EQ(ab->Flags(), TGlyphClassFlags{TGlyphClassFlag::kgfHasGlyphsDeleting});
    EXPECT_EQ(a->Flags(), (TGlyphClassFlags{TGlyphClassFlag::kgfHasGlyphsDeleting,
                                            TGlyphClassFlag::kgfMarkedForDeletion}));
    EXPECT_TRUE(ab->Deleting());
    EXPECT_FALSE(empty->Deleting());

    // With the glyph no longer pending, a new calculation leaves the old flag in place, while
    // Deleting follows the present state of the glyphs. The two can therefore disagree.
    f.Glyph(u"a")->fStates.Exclude(TGlyphContainerState::gsDeletePending);
    a->CalculateClassDeletionFlags();
    EXPECT_TRUE(a->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion));
    EXPECT_FALSE(a->Deleting());
}

TEST(GlyphClass, RemoveDeletedGlyphsTellsWhetherMembersRemain) {
    TGlyphClassTestFont f({u"a", u"b", u"c"});
    TGlyphClass* abc = f.NewClass(u"ABC", {u"a", u"b", u"a", u"c"});
    TGlyphClass* aa = f.NewClass(u"AA", {u"a", u"a"});
    f.MarkPending({u"a"});
    // The result is true while members remain and false once the class is empty. Each occurrence
    // of a pending glyph goes, so "AA" loses both entries.
    EXPECT_TRUE(abc->RemoveDeletedGlyphs());
    EXPECT_EQ(TGlyphClassTestFont::Names(*abc), (Names{u"b", u"c"}));
    EXPECT_FALSE(aa->RemoveDeletedGlyphs());
    EXPECT_TRUE(aa->Empty());
}

TEST(GlyphClass, ProjectFormIsNameCommentSourceAndGlyphIndexes) {
    TGlyphClassTestFont f({u"a", u"b", u"c"});
    TGlyphClass* c = f.NewClass(u"K", {u"c", u"a", u"c"}, TGlyphClassSource::gcsUser);
    TMemoryStream stream;
    c->SaveToProjectStreamQM14(stream);
    std::vector<uint8_t> expected = BasePart(u'K');
    // The source takes a single byte, here 3 for gcsUser. The member count and the glyph indexes
    // after it take four bytes each, with order and repeats kept.
    expected.push_back(3);
    AppendInt32(expected, 3);
    for (int32_t index : {2, 0, 2}) {
        AppendInt32(expected, index);
    }
    EXPECT_EQ(StreamBytes(stream), expected);

    stream.SetPosition(0);
    // The receiving class starts without a name and with an undefined source, so the values
    // checked below can only come from the stream.
    TGlyphClass* read = f.NewClass(u"", {}, TGlyphClassSource::gcsUndefined);
    read->LoadFromProjectStreamQM13(stream, 4);
    EXPECT_EQ(read->Name(), u"K");
    EXPECT_EQ(read->Source(), TGlyphClassSource::gcsUser);
    EXPECT_TRUE(read->Matches(c));
    // Loading does not test for repeats, so the state is left open until someone asks.
    EXPECT_EQ(read->UniqueState(), TClassUniqueState::cusUnknown);
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(GlyphClass, BadProjectRecordsRaiseClearErrors) {
    struct TBadRecord {
        const char* Name;
        std::vector<uint8_t> Bytes;
        // The exception type is a fixed part of each EXPECT_THROW, so every case carries its own
        // check instead of a value to compare.
        std::function<void(TGlyphClass&, TMemoryStream&)> ExpectThrow;
    };
    auto record = [](uint8_t aSource, int32_t aCount, std::vector<int32_t> aIndexes) {
        std::vector<uint8_t> bytes = BasePart(u'B');
        bytes.push_back(aSource);
        AppendInt32(bytes, aCount);
        for (int32_t index : aIndexes) {
            AppendInt32(bytes, index);
        }
        return bytes;
    };
    // The font has two glyphs, so index 2 is the first invalid one. Unlike AddGlyphByID, loading
    // does not turn a bad index into glyph 0 but raises. The truncated record ends after two of
    // the four bytes of its count.
    const std::vector<TBadRecord> cases = {
        {"glyph index = glyph count", record(2, 1, {2}),
         [](auto& c, auto& s) {
             EXPECT_THROW(c.LoadFromProjectStreamQM13(s, 12), EArgumentOutOfRangeException);
         }},
        {"negative glyph index", record(2, 1, {-1}),
         [](auto& c, auto& s) {
             EXPECT_THROW(c.LoadFromProjectStreamQM13(s, 12), EArgumentOutOfRangeException);
         }},
        {"count beyond the bytes", record(2, 0x7fffffff, {0, 1}),
         [](auto& c, auto& s) { EXPECT_THROW(c.LoadFromProjectStreamQM13(s, 12), EReadError); }},
        {"truncated count", std::vector<uint8_t>{1, 0, 0, 0, 'B', 0, 0, 0, 0, 0, 2, 1, 0},
         [](auto& c, auto& s) { EXPECT_THROW(c.LoadFromProjectStreamQM13(s, 12), EReadError); }},
        {"unknown source", record(7, 0, {}),
         [](auto& c, auto& s) {
             try {
                 c.LoadFromProjectStreamQM13(s, 12);
                 ADD_FAILURE() << "no error";
             } catch (const Exception& e) {
                 EXPECT_NE(e.Message().find(u"source"), std::u16string::npos);
             }
         }},
    };
    for (const TBadRecord& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        TGlyphClassTestFont f({u"a", u"b"});
        TGlyphClass* c = f.NewClass(u"", {}, TGlyphClassSource::gcsUndefined);
        TMemoryStream stream;
        LoadBytes(stream, testCase.Bytes);
        testCase.ExpectThrow(*c, stream);
        // No failure may leave members behind. In the case with the oversized count both indexes
        // that follow are valid, and still neither is added.
        EXPECT_TRUE(c->Empty());
    }
}

TEST(GlyphClass, UndoFormRestoresThePendingMembersInPlace) {
    TGlyphClassTestFont f({u"a", u"b", u"c", u"d"});
    TGlyphClass* c = f.NewClass(u"C", {u"a", u"b", u"c", u"d", u"b"});
    f.MarkPending({u"b", u"d"});
    TMemoryStream stream;
    stream.Write("xx", 2); // the record need not start at 0
    // Saving has to come before RemoveDeletedGlyphs, because the record is made from the positions
    // that the pending members still hold.
    c->SaveToUndoStream(stream);
    std::vector<uint8_t> expected = {'x', 'x'};
    AppendInt32(expected, 3);
    // Pairs of position and glyph index: b at 1, d at 3 and b again at 4. The positions refer to
    // the full list before the removal.
    for (int32_t value : {1, 1, 3, 3, 4, 1}) {
        AppendInt32(expected, value);
    }
    EXPECT_EQ(StreamBytes(stream), expected);

    ASSERT_TRUE(c->RemoveDeletedGlyphs());
    ASSERT_EQ(TGlyphClassTestFont::Names(*c), (Names{u"a", u"c"}));
    stream.SetPosition(2);
    // The entries are inserted in ascending position, and this order makes them fit. From a, c the
    // first gives a, b, c, the next puts d at 3, and the last puts b at 4. In another order
    // position 4 would lie beyond the end of the shortened list.
    c->LoadFromUndoStream(stream);
    EXPECT_EQ(TGlyphClassTestFont::Names(*c), (Names{u"a", u"b", u"c", u"d", u"b"}));
    EXPECT_EQ(c->UniqueState(), TClassUniqueState::cusUnknown);
}

TEST(GlyphClass, AnEmptyUndoRecordChangesNothing) {
    TGlyphClassTestFont f({u"a"});
    TGlyphClass* c = f.NewClass(u"C", {u"a"});
    // Sets the state to cusYes, so that an unneeded reset by the empty record would be noticed.
    c->RemoveDupes();
    TMemoryStream stream;
    c->SaveToUndoStream(stream);
    // With nothing pending the record is only a count of zero, so a reader still finds a complete
    // record.
    EXPECT_EQ(StreamBytes(stream), (std::vector<uint8_t>{0, 0, 0, 0}));
    stream.SetPosition(0);
    c->LoadFromUndoStream(stream);
    EXPECT_EQ(c->GlyphCount(), 1);
    EXPECT_EQ(c->UniqueState(), TClassUniqueState::cusYes);
}

TEST(GlyphClass, BadUndoRecordsRaiseAndKeepWhatWasInserted) {
    struct TBadUndo {
        std::vector<int32_t> Values; // count, then position and glyph index pairs
        const char16_t* Message;     // nullptr: the list's index error
        int32_t MembersAfter;
    };
    // The class starts with one member. In the first two cases the pair (0, 1) inserts b before
    // the second pair fails, which leaves two members: a failed load is not rolled back. In the
    // last case 0x40000000 pairs of eight bytes would need 2^33 bytes, so reading fails before the
    // one pair present is inserted.
    const std::vector<TBadUndo> cases = {
        {{2, 0, 1, 3, 0}, u"Undo/Redo data corrupted: Invalid glyphlist index", 2},
        {{2, 0, 1, 0, 3}, u"Undo/Redo data corrupted: Invalid glyph index", 2},
        {{1, 0, 2}, nullptr, 1},
        {{1, -1, 0}, nullptr, 1},
        {{0x40000000, 0, 0}, u"", 1},
    };
    for (const TBadUndo& testCase : cases) {
        TGlyphClassTestFont f({u"a", u"b"});
        TGlyphClass* c = f.NewClass(u"C", {u"a"});
        std::vector<uint8_t> bytes;
        for (int32_t value : testCase.Values) {
            AppendInt32(bytes, value);
        }
        TMemoryStream stream;
        LoadBytes(stream, bytes);
        if (testCase.Message == nullptr) {
            EXPECT_THROW(c->LoadFromUndoStream(stream), EArgumentOutOfRangeException);
        } else if (*testCase.Message == 0) {
            EXPECT_THROW(c->LoadFromUndoStream(stream), EReadError);
        } else {
            try {
                c->LoadFromUndoStream(stream);
                ADD_FAILURE() << "no error";
            } catch (const EArgumentOutOfRangeException&) {
                ADD_FAILURE() << "the list's error instead of the record's";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), testCase.Message);
            }
        }
        EXPECT_EQ(c->GlyphCount(), testCase.MembersAfter);
    }
}

TEST(GlyphClass, AssignmentsCopyMembersAndKeepWhatTheyShould) {
    TGlyphClassTestFont f({u"a", u"b", u"c"});
    TGlyphClass* source = f.NewClass(u"Src", {u"c", u"a"}, TGlyphClassSource::gcsUser);
    source->SetComment(u"note");
    TGlyphClass* target = f.NewClass(u"T", {u"b"}, TGlyphClassSource::gcsAuto);
    // Within one font AssignByRef takes over everything: name, comment, source and members.
    target->AssignByRef(source);
    EXPECT_EQ(target->Name(), u"Src");
    EXPECT_EQ(target->Comment(), u"note");
    EXPECT_EQ(target->Source(), TGlyphClassSource::gcsUser);
    EXPECT_TRUE(target->Matches(source));

    TGlyphClass* kept = f.NewClass(u"Kept", {u"b", u"a"});
    kept->Clear();
    kept->AssignQM14(source);
    EXPECT_EQ(kept->Name(), u"Src");
    EXPECT_EQ(TGlyphClassTestFont::Names(*kept), (Names{u"b", u"a"})) << "Clear and AssignQM14 keep members";

    TGlyphClassTestFont other({u"x", u"y", u"z"});
    TGlyphClass* copy = other.NewClass(u"Copy", {u"y"}, TGlyphClassSource::gcsAuto);
    copy->SetComment(u"mine");
    // Between fonts the members are carried over by glyph index: c and a have the indexes 2 and 0,
    // which are z and x in the other font. The name comes along, while comment and source stay
    // those of the target.
    copy->AssignByValue(source);
    EXPECT_EQ(copy->Name(), u"Src");
    EXPECT_EQ(copy->Comment(), u"mine");
    EXPECT_EQ(copy->Source(), TGlyphClassSource::gcsAuto);
    EXPECT_EQ(TGlyphClassTestFont::Names(*copy), (Names{u"z", u"x"}));

    TGlyphClassTestFont small({u"x"});
    TGlyphClass* tooSmall = small.NewClass(u"S", {});
    // Index 2 does not exist in a font of one glyph. The call raises and does not fall back to
    // glyph 0.
    EXPECT_THROW(tooSmall->AssignByValue(source), EArgumentOutOfRangeException);
    EXPECT_THROW(tooSmall->AssignByValue(nullptr), Exception);
}

TEST(GlyphClass, GlyphIdListsAndCoverageTablesFollowTheMembers) {
    TGlyphClassTestFont f({u"a", u"b", u"c", u"d"});
    TGlyphClass* c = f.NewClass(u"C", {u"d", u"b", u"d", u"a"});
    TGlyphIdList ids;
    ids.Add(9);
    // The ids are appended in member order with repeats, so the 9 that was there stays in front.
    c->GetGlyphIdList(ids);
    EXPECT_EQ(ids.Vector(), (std::vector<uint16_t>{9, 3, 1, 3, 0}));

    TOpenTypeCoverageTable coverage(f.FeatureSet.get());
    coverage.Add(7);
    // The coverage table is rebuilt and not extended: the 7 disappears, and the ids 3, 1, 3, 0
    // come out sorted as 0, 1, 3, 3 with the repeat kept.
    c->BuildCoverageTable(coverage);
    EXPECT_EQ(coverage.Vector(), (std::vector<uint16_t>{0, 1, 3, 3}));

    TGlyphContainerList list;
    list.Add(f.Glyph(u"c"));
    // This call replaces the content of the list, so the c added before is gone.
    c->GetRecursiveGlyphsList(list);
    EXPECT_EQ(list.Vector(), c->Glyphs().Vector());
}

TEST(GlyphClass, MarkGlyphFlagsCountsNewlyFlaggedGlyphs) {
    TGlyphClassTestFont f({u"a", u"b", u"c"});
    TGlyphClass* c = f.NewClass(u"C", {u"a", u"b", u"a", u"c"});
    f.Glyph(u"b")->DoFlagChange(TGlyphContainerFlags{TGlyphContainerFlag::gfOTLFGSUB},
                                TGlyphContainerFlags());
    // The limit counts members and not distinct glyphs. Three members are a, b, a, so c is not
    // reached.
    EXPECT_EQ(c->MarkGlyphFlags(TGlyphContainerFlag::gfOTLFGSUB, 3), 1) << "a newly, b already, a again";
    EXPECT_FALSE(f.Glyph(u"c")->fFlags.Contains(TGlyphContainerFlag::gfOTLFGSUB));
    // A limit beyond the member count is cut down to it. Now c is the only glyph without the flag,
    // which gives 1, and a negative limit marks nothing.
    EXPECT_EQ(c->MarkGlyphFlags(TGlyphContainerFlag::gfOTLFGSUB, 99), 1);
    EXPECT_EQ(c->MarkGlyphFlags(TGlyphContainerFlag::gfOTLFGPOS, -1), 0);
    // Four members but three different glyphs: the second a already has the flag when its turn
    // comes.
    EXPECT_EQ(c->MarkGlyphFlagsAll(TGlyphContainerFlag::gfOTLFGPOS), 3);
}

// The component count becomes the larger of the old and the given value: 5 against 3 stays 5, and
// 1 against 3 becomes 3. The type is set in both cases.
TEST(GlyphClass, SetOTTypeCalcRaisesButNeverLowersTheComponentCount) {
    TGlyphClassTestFont f({u"a", u"b"});
    TGlyphClass* c = f.NewClass(u"C", {u"a", u"b"});
    f.Glyph(u"a")->fLigaCompCountCalc = 5;
    f.Glyph(u"b")->fLigaCompCountCalc = 1;
    c->SetOTTypeCalc(TGlyphOpenTypeType::gotLigature, 3);
    EXPECT_EQ(f.Glyph(u"a")->fLigaCompCountCalc, 5);
    EXPECT_EQ(f.Glyph(u"b")->fLigaCompCountCalc, 3);
    for (const char16_t* name : {u"a", u"b"}) {
        EXPECT_EQ(f.Glyph(name)->fOTTypeCalc, TGlyphOpenTypeType::gotLigature);
    }
}

} // namespace
} // namespace QM_UNITY_ID
