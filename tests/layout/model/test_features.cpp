/*
 * Exercises features, feature lists, feature reference lists and lookup lists on top of one
 * in-memory feature set: naming, matching, sorting, assignment and the project stream form. The
 * fixture holds the set and a feature list bound to it, and its helpers return raw pointers to
 * features that the list keeps. Lookups are created through the set and then placed in features,
 * so two features can share one lookup and the tests compare pointers. The feature stream tests
 * build bytes by hand and pass an explicit project version when reading, because the record layout
 * depends on it.
 */
#include "layout/registered_test_lookups.h"

#include "layout/model/features.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

// The bytes, positioned at the start.
void FillStream(TMemoryStream& aStream, const std::vector<uint8_t>& aBytes) {
    // An empty vector may return a null data pointer, so nothing is written for it and the stream
    // simply stays empty.
    if (!aBytes.empty()) {
        aStream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    }
    aStream.SetPosition(0);
}

std::vector<uint8_t> ParamsBytes(const TOpenTypeFeature* aFeature) {
    return aFeature->FeatureParams()->ToBytes();
}

class Features : public ::testing::Test {
protected:
    TOpenTypeFeature* AddFeature(uint32_t aTag, const std::u16string& aName = u"") {
        return AddFeatureTo(fFeatures, aTag, aName);
    }
    // The feature is created for the list's own set, so the helper also serves lists of a second
    // set. The raw pointer is taken before the move, since the unique_ptr is null afterwards. It
    // stays usable only while the list keeps the feature; a Clear of the list ends that.
    TOpenTypeFeature* AddFeatureTo(TOpenTypeFeatureList& aList, uint32_t aTag, const std::u16string& aName) {
        auto feature = std::make_unique<TOpenTypeFeature>(aList.FeatureSet(), TOpenTypeFeatureTagRec(aTag));
        feature->SetName(aName);
        TOpenTypeFeature* result = feature.get();
        aList.Add(std::move(feature));
        // Ids are rebuilt after each addition, so a test can rely on them without a step of its
        // own.
        aList.RebuildIds();
        return result;
    }
    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (const TOpenTypeFeature* feature : fFeatures) {
            names.push_back(feature->Name());
        }
        return names;
    }

    // The order of these three members matters. They are constructed from top to bottom and
    // destroyed in reverse, so the registration is in place before the set exists, and the feature
    // list goes away before the set it points to.
    TTestLookupRegistration fRegistration;
    TOpenTypeFeatureSet fSet{nullptr};
    TOpenTypeFeatureList fFeatures{&fSet};
};

// An unnamed feature shows the short name of its tag, and a tag without one shows Unknown_ plus
// the tag. Padding is trimmed from the tag in both places, so "abc " gives "Unknown_abc (abc)".
TEST_F(Features, DisplayNamesShowTheNameOrTheShortNameAndTheTrimmedTag) {
    TOpenTypeFeature* liga = AddFeature(FeatureTag("liga"));
    TOpenTypeFeature* unknown = AddFeature(FeatureTag("abc "));
    TOpenTypeFeature* kern = AddFeature(FeatureTag("kern"), u"Kerning");
    EXPECT_EQ(liga->DisplayName(), u"StandardLigatures (liga)");
    EXPECT_EQ(unknown->DisplayName(), u"Unknown_abc (abc)");
    EXPECT_EQ(kern->DisplayName(), u"Kerning (kern)");
    EXPECT_EQ(kern->DisplayNameEx(), u"Kerning (kern) <- not used!");
    // One reference is enough to drop the "not used" suffix, which only DisplayNameEx adds.
    kern->Reference();
    EXPECT_EQ(kern->DisplayNameEx(), u"Kerning (kern)");
    // This stores real names in the unnamed features. From here on the display name starts with
    // the stored "liga" and no longer with the short name "StandardLigatures".
    fFeatures.CreatePrettyNames(false);
    EXPECT_EQ(liga->Name(), u"liga");
    EXPECT_EQ(liga->DisplayName(), u"liga (liga)");
    EXPECT_EQ(unknown->DisplayName(), u"abc (abc)");
}

TEST_F(Features, CreatePrettyNamesNumbersSharedTagsAndKeepsFreeNames) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, std::u16string>> features;
        bool force;
        std::vector<std::u16string> expected;
    };
    const uint32_t kern = FeatureTag("kern");
    const uint32_t liga = FeatureTag("liga");
    const uint32_t ss01 = FeatureTag("ss01");
    // A number is added only when a tag needs it. Two unnamed kern features become kern1 and
    // kern2, while a lone liga stays plain. In "number taken" the first feature already holds
    // liga1, so the second moves on to liga2. A tag that ends in a digit gets an underscore before
    // the number, as in ss01_1, so that tag and number stay apart. With force set, given names
    // such as "Mine" are replaced too.
    const std::vector<Case> cases{
        {"unnamed", {{kern, u""}, {kern, u""}, {liga, u""}}, false, {u"kern1", u"kern2", u"liga"}},
        {"clash ignoring case", {{liga, u"Alpha"}, {liga, u"alpha"}}, false, {u"Alpha", u"liga1"}},
        {"blank name", {{liga, u"  "}}, false, {u"liga"}},
        {"kept names", {{kern, u"Kerning"}, {kern, u""}}, false, {u"Kerning", u"kern1"}},
        {"forced alone", {{ss01, u"Mine"}}, true, {u"ss01"}},
        {"forced shared", {{ss01, u""}, {ss01, u"x"}}, true, {u"ss01_1", u"ss01_2"}},
        {"number taken", {{liga, u"liga1"}, {liga, u""}}, false, {u"liga1", u"liga2"}},
    };
    for (const Case& c : cases) {
        // Names are compared across the whole list, so features left from the previous case would
        // change the numbering of the next one.
        fFeatures.Clear();
        for (const auto& [tag, name] : c.features) {
            AddFeature(tag, name);
        }
        // Building a std::string makes this compare the text; two const char pointers would be
        // compared by address. Before the renaming both features count as clashing, yet only the
        // later one loses its name.
        if (c.what == std::string("clash ignoring case")) {
            EXPECT_FALSE(fFeatures.HasUniqueName(fFeatures.Items(0)));
            EXPECT_FALSE(fFeatures.HasUniqueName(fFeatures.Items(1)));
        }
        fFeatures.CreatePrettyNames(c.force);
        EXPECT_EQ(Names(), c.expected) << c.what;
    }
}

// Works on one feature at a time, so the result depends on the names already in the list at the
// moment of each call.
TEST_F(Features, ForceUniqueNameKeepsAFreeNameAndNumbersFromTheTag) {
    TOpenTypeFeature* first = AddFeature(FeatureTag("liga"), u"Ligatures");
    fFeatures.ForceUniqueName(first);
    EXPECT_EQ(first->Name(), u"Ligatures");
    EXPECT_TRUE(fFeatures.HasUniqueName(first));

    // "LIGATURES" clashes with "Ligatures" because case is ignored. The new name is built from the
    // tag and not from the rejected name, which gives liga1; the unnamed third feature then finds
    // liga1 taken and gets liga2.
    TOpenTypeFeature* second = AddFeature(FeatureTag("liga"), u"LIGATURES");
    fFeatures.ForceUniqueName(second);
    EXPECT_EQ(second->Name(), u"liga1");
    TOpenTypeFeature* third = AddFeature(FeatureTag("liga"));
    fFeatures.ForceUniqueName(third);
    EXPECT_EQ(third->Name(), u"liga2");
    TOpenTypeFeature* ss = AddFeature(FeatureTag("ss01"));
    // An empty name never counts as unique here, even with no other ss01 feature in the list. The
    // forced name carries a number at once, ss01_1, where CreatePrettyNames gives a lone feature
    // the bare tag.
    EXPECT_FALSE(fFeatures.HasUniqueName(ss));
    fFeatures.ForceUniqueName(ss);
    EXPECT_EQ(ss->Name(), u"ss01_1");

    // Lookup by name is exact in case, unlike the uniqueness check. Lookup by tag returns the
    // first of the three liga features.
    EXPECT_EQ(fFeatures.FindByName(u"liga1"), second);
    EXPECT_EQ(fFeatures.FindByName(u"LIGA1"), nullptr);
    EXPECT_EQ(fFeatures.FindByTag(TOpenTypeFeatureTagRec(FeatureTag("liga"))), first);
}

// Characters that are not allowed are dropped, so "a b" becomes "ab". Nothing remains of "(())",
// and that feature is then named after its tag.
TEST_F(Features, ForceValidNamesSanitisesThenNamesWhatIsLeftEmpty) {
    AddFeature(FeatureTag("kern"), u"(())");
    AddFeature(FeatureTag("liga"), u"a b");
    fFeatures.ForceValidNames();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"kern", u"ab"}));
}

// Lookups are compared as a collection with repeats: order is ignored, but each lookup must occur
// equally often. {a, b, b} fails on the count, while {a, a} has the right count and fails because
// b is absent.
TEST_F(Features, MatchesComparesTagsAndLookupsInAnyOrder) {
    TAbstractFeatureSetLookup* a = fSet.AddLookup(11);
    TAbstractFeatureSetLookup* b = fSet.AddLookup(11);
    struct Case {
        uint32_t tag;
        std::vector<TAbstractFeatureSetLookup*> lookups;
        bool matches;
    };
    TOpenTypeFeature* reference = AddFeature(FeatureTag("liga"));
    reference->Lookups()->Add(a);
    reference->Lookups()->Add(b);
    const std::vector<Case> cases{
        {FeatureTag("liga"), {b, a}, true},  {FeatureTag("liga"), {a, b}, true},
        {FeatureTag("liga"), {a}, false},    {FeatureTag("liga"), {a, b, b}, false},
        {FeatureTag("liga"), {a, a}, false}, {FeatureTag("dlig"), {a, b}, false},
    };
    for (const Case& c : cases) {
        // The compared feature is a local that never enters the list, so the cases cannot affect
        // each other.
        TOpenTypeFeature other(&fSet, TOpenTypeFeatureTagRec(c.tag));
        for (TAbstractFeatureSetLookup* lookup : c.lookups) {
            other.Lookups()->Add(lookup);
        }
        EXPECT_EQ(reference->Matches(&other), c.matches) << c.lookups.size();
    }
    EXPECT_FALSE(reference->Matches(nullptr));
}

TEST_F(Features, LookupsAreReferencedAndRemovedThroughTheFeatures) {
    TAbstractFeatureSetLookup* a = fSet.AddLookup(11);
    TAbstractFeatureSetLookup* b = fSet.AddLookup(11);
    TOpenTypeFeature* first = AddFeature(FeatureTag("liga"));
    TOpenTypeFeature* second = AddFeature(FeatureTag("kern"));
    for (TAbstractFeatureSetLookup* lookup : {a, b, a}) {
        first->Lookups()->Add(lookup);
    }
    second->Lookups()->Add(a);
    // Only the first feature passes its references on. It holds a twice and b once, which gives 2
    // and 1; the a held by the second feature is not counted.
    first->ReferenceLookups(true);
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_EQ(b->RefCount(), 1);
    EXPECT_TRUE(fFeatures.IncludesLookup(a));

    // Removal through the list reaches every feature and every repeat. The second feature held
    // only a and becomes empty, while the first keeps b.
    fFeatures.RemoveLookup(a);
    EXPECT_FALSE(fFeatures.IncludesLookup(a));
    EXPECT_TRUE(fFeatures.IncludesLookup(b));
    EXPECT_TRUE(second->Empty());
    EXPECT_FALSE(first->Empty());
}

TEST_F(Features, AFeatureRecordEndsWithTheBigEndianParamsSize) {
    TAbstractFeatureSetLookup* lookup = fSet.AddLookup(11);
    fSet.AddLookup(11);
    // The record stores lookup ids, so they must be current before saving. The first lookup then
    // has id 0, the last Int in the expected bytes.
    fSet.Lookups()->RebuildIds();
    struct Case {
        const char* what;
        std::vector<uint8_t> params;
    };
    const std::vector<Case> cases{{"no params", {}}, {"ssNN params", {0x00, 0x00, 0x01, 0x01}}};
    for (const Case& c : cases) {
        TOpenTypeFeature feature(&fSet, TOpenTypeFeatureTagRec(FeatureTag("ss01")));
        feature.SetName(u"N");
        feature.Lookups()->Add(lookup);
        if (!c.params.empty()) {
            feature.FeatureParams()->WriteBuffer(c.params.data(), static_cast<int64_t>(c.params.size()));
        }
        TProjectBytes expected;
        // The record runs name, comment, tag, lookup count and lookup ids.
        expected.Text(u"N").Text(u"").Int(static_cast<int32_t>(FeatureTag("ss01"))).Int(1).Int(0);
        // The params size follows with its high byte first, unlike the fields before it. With four
        // params bytes this is 0, 0, 0, 4, and without params it is four zero bytes, so the size
        // is written even then.
        expected.Raw({0, 0, 0, static_cast<uint8_t>(c.params.size())});
        std::vector<uint8_t> bytes = expected.Bytes();
        bytes.insert(bytes.end(), c.params.begin(), c.params.end());

        TMemoryStream stream;
        feature.SaveToProjectStreamQM14(stream);
        EXPECT_EQ(StreamBytes(stream), bytes) << c.what;

        stream.SetPosition(0);
        TOpenTypeFeature read(&fSet, TOpenTypeFeatureTagRec());
        read.LoadFromProjectStreamQM13(stream, 12);
        // Ending exactly at the end of the stream shows that the reader took the size and the
        // params and nothing more, which a list of consecutive records depends on.
        EXPECT_EQ(stream.Position(), stream.Size()) << c.what;
        EXPECT_EQ(read.Tag(), feature.Tag());
        EXPECT_EQ(read.Name(), u"N");
        ASSERT_EQ(read.Lookups()->Count(), 1);
        EXPECT_EQ(read.Lookups()->Items(0), lookup);
        EXPECT_EQ(ParamsBytes(&read), c.params) << c.what;
    }
}

TEST_F(Features, ProjectsBeforeVersionNineHaveNoParamsSize) {
    TProjectBytes bytes;
    bytes.Int(2).Text(u"").Text(u"").Int(static_cast<int32_t>(FeatureTag("kern"))).Int(0);
    // The closing Int(7) stands where a newer record would hold its params size. Version 8 must
    // leave it unread, so reading stops four bytes before the end.
    bytes.Text(u"").Text(u"").Int(static_cast<int32_t>(FeatureTag("liga"))).Int(0).Int(7);
    TMemoryStream stream;
    FillStream(stream, bytes.Bytes());
    TOpenTypeFeatureList read(&fSet);
    read.LoadFromProjectStream(stream, 8);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Items(0)->Tag(), TOpenTypeFeatureTagRec(FeatureTag("kern")));
    EXPECT_EQ(read.Items(0)->FeatureParams()->Size(), 0);
    EXPECT_EQ(read.Items(1)->Tag(), TOpenTypeFeatureTagRec(FeatureTag("liga")));
    EXPECT_EQ(stream.Position(), stream.Size() - 4);
}

TEST_F(Features, BadFeatureRecordsRaiseClearErrors) {
    fSet.AddLookup(11);
    const int32_t kern = static_cast<int32_t>(FeatureTag("kern"));
    // Builds a list of one kern feature without lookups. The tail begins where the params size is
    // expected, so each case decides what the reader finds there.
    auto record = [&](std::initializer_list<uint8_t> aTail) {
        TProjectBytes bytes;
        bytes.Int(1).Text(u"").Text(u"").Int(kern).Int(0).Raw(aTail);
        return bytes.Bytes();
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::u16string message;
    };
    // The count 0x10000000 has no records behind it. The tail {0, 0, 1, 0, 1, 2} announces 256
    // bytes with two left, and 0x80000000 would be negative as a signed 32-bit size. The set holds
    // one lookup, so id 1 is the first one out of range.
    const std::vector<Case> cases{
        {"hostile feature count", TProjectBytes().Int(0x10000000).Bytes(), u"feature count"},
        {"params beyond the stream", record({0, 0, 1, 0, 1, 2}), u"memory block"},
        {"params size above 2^31", record({0x80, 0, 0, 0}), u"memory block"},
        {"lookup id", TProjectBytes().Int(1).Text(u"").Text(u"").Int(kern).Int(1).Int(1).Bytes(),
         u"Lookup index out of bounds (1)"},
        {"missing params size", record({0, 0}), u""},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        FillStream(stream, c.bytes);
        TOpenTypeFeatureList read(&fSet);
        try {
            read.LoadFromProjectStream(stream, 12);
            ADD_FAILURE() << c.what << " was read";
        } catch (const Exception& e) {
            // An empty expected message is found in any text, so the case with half a params size
            // only demands that an Exception is raised.
            EXPECT_NE(e.Message().find(c.message), std::u16string::npos) << c.what;
        }
    }
}

TEST_F(Features, AssignCopiesParamsAndTranslatesLookupsByPosition) {
    TAbstractFeatureSetLookup* second = fSet.AddLookup(11);
    fSet.AddLookup(11);
    fSet.Lookups()->RebuildIds();
    TOpenTypeFeature* source = AddFeature(FeatureTag("size"), u"Size");
    source->SetComment(u"c");
    // The lookups are added in reverse, positions 1 and 0, so a copy that ignored the positions
    // and took the target's lookups in sequence would fail.
    source->Lookups()->Add(fSet.Lookups()->Items(1));
    source->Lookups()->Add(fSet.Lookups()->Items(0));
    const std::vector<uint8_t> params{0, 100, 0, 3};
    source->FeatureParams()->WriteBuffer(params.data(), 4);
    (void)second;

    TOpenTypeFeatureSet target{nullptr};
    target.AddLookup(11);
    target.AddLookup(11);
    TOpenTypeFeatureList targetFeatures(&target);
    AddFeatureTo(targetFeatures, FeatureTag("liga"), u"old");
    TOpenTypeFeatureList copies(&target);
    // The list first refers to a feature owned by targetFeatures. Assign must drop that reference
    // without destroying the feature, then switch to owning its copies; otherwise targetFeatures
    // would free the same object again.
    copies.AssignByRef(targetFeatures);
    copies.Assign(fFeatures);
    EXPECT_TRUE(copies.OwnsObjects());
    ASSERT_EQ(copies.Count(), 1);
    TOpenTypeFeature* copy = copies.Items(0);
    EXPECT_EQ(copy->FeatureSet(), &target);
    EXPECT_EQ(copy->Tag(), source->Tag());
    EXPECT_EQ(copy->Name(), u"Size");
    EXPECT_EQ(copy->Comment(), u"c");
    EXPECT_EQ(ParamsBytes(copy), params);
    ASSERT_EQ(copy->Lookups()->Count(), 2);
    // The copy must use lookups of its own set. Pointers into the source's set would dangle once
    // that set is gone.
    EXPECT_EQ(copy->Lookups()->Items(0), target.Lookups()->Items(1));
    EXPECT_EQ(copy->Lookups()->Items(1), target.Lookups()->Items(0));

    // Existing params bytes are replaced, not added to.
    TOpenTypeFeature other(&fSet, TOpenTypeFeatureTagRec(FeatureTag("size")));
    // Six old bytes against four new ones: any that survived would show up behind the copied
    // params.
    const std::vector<uint8_t> longer{9, 9, 9, 9, 9, 9};
    other.FeatureParams()->WriteBuffer(longer.data(), 6);
    other.Assign(source);
    EXPECT_EQ(ParamsBytes(&other), params);

    TOpenTypeFeatureList shared(&fSet);
    shared.AssignByRef(fFeatures);
    EXPECT_FALSE(shared.OwnsObjects());
    EXPECT_EQ(shared.Items(0), source);
}

TEST_F(Features, SortsAreStable) {
    for (const auto& [tag, name] :
         std::vector<std::pair<uint32_t, std::u16string>>{{FeatureTag("liga"), u"a10"},
                                                          {FeatureTag("kern"), u"a2"},
                                                          {FeatureTag("liga"), u"a1"},
                                                          {FeatureTag("KERN"), u"b"},
                                                          {FeatureTag("kern"), u"A2"}}) {
        AddFeature(tag, name);
    }
    fFeatures.SortByTag();
    // Tags compare by character code, so KERN comes before kern. Within one tag the earlier order
    // stays: a2 before A2, and a10 before a1.
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"b", u"a2", u"A2", u"a10", u"a1"}));
    fFeatures.SortByNaturalName();
    // Digits compare as numbers, which puts a2 before a10. A2 now precedes a2 although it stood
    // behind it before, so names that differ only in case are not ties in this sort.
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"a1", u"A2", u"a2", u"a10", u"b"}));
}

TEST_F(Features, ReferenceListsFindAndCopyTheirFeatures) {
    TOpenTypeFeature* kern1 = AddFeature(FeatureTag("kern"), u"K1");
    TOpenTypeFeature* liga = AddFeature(FeatureTag("liga"), u"L");
    TOpenTypeFeature* kern2 = AddFeature(FeatureTag("kern"), u"K2");
    TOpenTypeFeatureReferenceList all(&fSet);
    all.AssignByRef(fFeatures);
    ASSERT_EQ(all.Count(), 3);
    EXPECT_EQ(all.FindByTag(TOpenTypeFeatureTagRec(FeatureTag("kern"))), kern1);
    EXPECT_EQ(all.FindByEnum(FeatureTag("liga")), liga);
    EXPECT_EQ(all.FindByName(u"K2"), kern2);
    EXPECT_EQ(all.FindByName(u"k2"), nullptr);

    TOpenTypeFeatureReferenceList kerns(&fSet);
    kerns.Add(liga);
    kerns.AddFeaturesByTagByRef(all, TOpenTypeFeatureTagRec(FeatureTag("kern")));
    EXPECT_EQ(std::vector<TOpenTypeFeature*>(kerns.begin(), kerns.end()),
              (std::vector<TOpenTypeFeature*>{liga, kern1, kern2}));
    // The list is both source and target. Only the features present at the start may be visited:
    // the two kern features are appended once more, 3 + 2 = 5, and a loop that followed the
    // growing list would not end. Repeats are allowed.
    kerns.AddFeaturesByTagByRef(kerns, TOpenTypeFeatureTagRec(FeatureTag("kern")));
    EXPECT_EQ(kerns.Count(), 5);
}

TEST_F(Features, AReferenceListReadsPositionsInsideItsFeatures) {
    for (int i = 0; i < 5; ++i) {
        AddFeature(FeatureTag("kern"));
    }
    struct Case {
        std::vector<int32_t> positions;
        std::u16string error;
    };
    // Five features make 0 to 4 the valid positions. {4, 0, 4} shows that order and repeats
    // survive; in {0, -1} the error names the bad position although a good one precedes it.
    const std::vector<Case> cases{
        {{4, 0, 4}, u""},
        {{5}, u"Kerning feature index out of bounds (5)"},
        {{0, -1}, u"Kerning feature index out of bounds (-1)"},
    };
    for (const Case& c : cases) {
        TProjectBytes bytes;
        bytes.Int(static_cast<int32_t>(c.positions.size()));
        for (int32_t position : c.positions) {
            bytes.Int(position);
        }
        TMemoryStream stream;
        FillStream(stream, bytes.Bytes());
        TOpenTypeFeatureReferenceList read(&fSet);
        if (c.error.empty()) {
            read.LoadFromProjectStreamFor(stream, fFeatures);
            ASSERT_EQ(read.Count(), 3);
            EXPECT_EQ(read.Items(0), fFeatures.Items(4));
            EXPECT_EQ(read.Items(1), fFeatures.Items(0));
            // Saving must reproduce the count and the positions that were read, including the
            // repeat.
            TMemoryStream again;
            read.SaveToProjectStream(again);
            EXPECT_EQ(StreamBytes(again), bytes.Bytes());
            continue;
        }
        try {
            read.LoadFromProjectStreamFor(stream, fFeatures);
            ADD_FAILURE() << "read";
        } catch (const EFeatureSetException& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
    }
    TMemoryStream hostile;
    // At four bytes per position this count stands for 2^31 bytes, one more than a signed 32-bit
    // size can hold, while only one position follows.
    FillStream(hostile, TProjectBytes().Int(0x20000000).Int(0).Bytes());
    TOpenTypeFeatureReferenceList read(&fSet);
    EXPECT_THROW(read.LoadFromProjectStreamFor(hostile, fFeatures), Exception);
}

TEST_F(Features, LookupListsAddAndRemoveByIdentity) {
    TAbstractFeatureSetLookup* a = fSet.AddLookup(11);
    TAbstractFeatureSetLookup* b = fSet.AddLookup(11);
    TAbstractFeatureSetLookup* c = fSet.AddLookup(11);
    TLookupList list;
    list.AddUnique(a);
    list.AddUnique(a);
    TLookupList range;
    range.Add(b);
    range.Add(a);
    range.Add(b);
    // The range is b, a, b: a is already present and b is taken once, so the result is a, b.
    list.AddUniqueRange(range);
    EXPECT_EQ(std::vector<TAbstractFeatureSetLookup*>(list.begin(), list.end()),
              (std::vector<TAbstractFeatureSetLookup*>{a, b}));

    TLookupList twice;
    for (TAbstractFeatureSetLookup* lookup : {a, c, a}) {
        twice.Add(lookup);
    }
    TLookupList once;
    once.Add(a);
    once.Add(b);
    // Each entry of the range takes out one occurrence, the first. {a, c, a} without {a, b} leaves
    // {c, a}, and b, which is not in the list, has no effect.
    twice.RemoveRange(once);
    EXPECT_EQ(std::vector<TAbstractFeatureSetLookup*>(twice.begin(), twice.end()),
              (std::vector<TAbstractFeatureSetLookup*>{c, a}));
    // Adding a list to itself must change nothing, as each of its members is already there.
    list.AddUniqueRange(list);
    EXPECT_EQ(list.Count(), 2);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
