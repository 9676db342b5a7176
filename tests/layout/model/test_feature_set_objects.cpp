// The base object of the layout model and its two typed lists: the base record of the project stream,
// name clean-up, the three assignments and their refusals, reference counting, numbering and the
// ownership rules of the lists.

#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_set_object.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "layout/layout_test_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Adds an optional destruction counter that belongs to the test; the null default switches
// counting off.
class TTestObject : public TAbstractFeatureSetObject {
    QM_CLASS(TTestObject, TAbstractFeatureSetObject)
public:
    explicit TTestObject(TOpenTypeFeatureSet* aFeatureSet, int* aDestroyed = nullptr)
        : TAbstractFeatureSetObject(aFeatureSet), fDestroyed(aDestroyed) {}
    ~TTestObject() override {
        if (fDestroyed != nullptr) {
            ++*fDestroyed;
        }
    }
    int* fDestroyed;
};

// Derived from TTestObject, so it may be assigned to one but not the other way round; TTestSibling
// shares just the abstract root and fits neither.
class TTestChild : public TTestObject {
    QM_CLASS(TTestChild, TTestObject)
public:
    using TTestObject::TTestObject;
};

class TTestSibling : public TAbstractFeatureSetObject {
    QM_CLASS(TTestSibling, TAbstractFeatureSetObject)
public:
    using TAbstractFeatureSetObject::TAbstractFeatureSetObject;
};

class TTrackedUserData : public TObjectEx {
public:
    explicit TTrackedUserData(bool& aFreed) : fFreed(aFreed) {}
    ~TTrackedUserData() override { fFreed = true; }
    bool& fFreed;
};

// Two distinct feature sets; the base classes only compare the pointers.
struct TwoFeatureSets {
    // The addresses serve as two different handles, aligned to 8, with no feature set behind them,
    // so code tested with them must not follow the pointer.
    alignas(8) char a = 0;
    alignas(8) char b = 0;
    TOpenTypeFeatureSet* First() { return reinterpret_cast<TOpenTypeFeatureSet*>(&a); }
    TOpenTypeFeatureSet* Second() { return reinterpret_cast<TOpenTypeFeatureSet*>(&b); }
};

std::vector<uint8_t> BytesOf(TMemoryStream& stream) {
    const uint8_t* data = stream.Memory();
    return std::vector<uint8_t>(data, data + stream.Size());
}

using layout_test::Int32Bytes;

// Turns a missing exception into a text that matches none of the expected messages, so the
// comparison fails readably. Exceptions not derived from Exception pass through to the test
// framework.
std::u16string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(no exception)";
}

TEST(FeatureSetObject, EmptyObjectIsEightZeroBytesAndNameAndCommentRoundTrip) {
    TwoFeatureSets sets;
    TTestObject empty(sets.First());
    TMemoryStream stream;
    empty.SaveToProjectStreamQM14(stream);
    EXPECT_EQ(BytesOf(stream), std::vector<uint8_t>(8, 0));

    TTestObject named(sets.First());
    named.SetName(u"liga_1");
    named.SetComment(u"Ligatures \u00e9");
    TMemoryStream written;
    named.SaveToProjectStreamQM14(written);
    // A string is a 4-byte length plus 2 bytes per UTF-16 unit: 6 units for the name and 11 for
    // the comment, so 4 + 12 + 4 + 22 = 42.
    EXPECT_EQ(written.Size(), 4 + 12 + 4 + 22);
    written.SetPosition(0);
    TTestObject read(sets.First());
    read.LoadFromProjectStreamQM13(written, 12);
    EXPECT_EQ(read.Name(), u"liga_1");
    EXPECT_EQ(read.Comment(), u"Ligatures \u00e9");
    EXPECT_EQ(written.Position(), written.Size());
}

TEST(FeatureSetObject, TruncatedBaseRecordFailsInTheStream) {
    TwoFeatureSets sets;
    TMemoryStream stream;
    // A name length of 1000 with nothing after it: the read has to raise and not return a short or
    // padded name.
    std::vector<uint8_t> bytes = Int32Bytes({1000});
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    TTestObject object(sets.First());
    EXPECT_THROW(object.LoadFromProjectStreamQM13(stream, 12), EReadError);
}

TEST(FeatureSetObject, ForceValidNameKeepsPostScriptCharacters) {
    struct Case {
        std::u16string name;
        std::u16string expected;
    };
    // Spaces, brackets, braces and the characters / < > % are removed, while the en dash, which is
    // outside ASCII, turns into a question mark. A name of blanks ends up empty, so a caller can't
    // count on a non-empty result.
    const Case cases[] = {
        {u"Small \u2013 Caps", u"Small?Caps"},
        {u"Kern [Latin]", u"KernLatin"},
        {u"   ", u""},
        {u"liga(1)/x{y}<z>%", u"liga1xyz"},
        {u"ss01", u"ss01"},
    };
    TwoFeatureSets sets;
    for (const Case& c : cases) {
        TTestObject object(sets.First());
        object.SetName(c.name);
        object.ForceValidName();
        EXPECT_EQ(object.Name(), c.expected) << Utf16ToUtf8(c.name);
    }
}

TEST(FeatureSetObject, AssignByRefChecksClassAndFeatureSet) {
    TwoFeatureSets sets;
    TTestObject target(sets.First());
    target.SetName(u"target");

    TTestChild child(sets.First());
    child.SetName(u"child");
    child.SetComment(u"note");
    target.AssignByRef(&child);
    EXPECT_EQ(target.Name(), u"child");
    EXPECT_EQ(target.Comment(), u"note");

    TTestChild childTarget(sets.First());
    childTarget.SetName(u"kept");
    TTestObject parent(sets.First());
    EXPECT_EQ(MessageOf([&] { childTarget.AssignByRef(&parent); }),
              u"Cannot assign \"TTestObject\" to \"TTestChild\"");
    TTestSibling sibling(sets.First());
    EXPECT_EQ(MessageOf([&] { childTarget.AssignByRef(&sibling); }),
              u"Cannot assign \"TTestSibling\" to \"TTestChild\"");
    TTestChild foreign(sets.Second());
    // The class is the same on both sides, so this reaches the feature set comparison, which
    // AssignByRef makes and Assign, in the next test, does not.
    EXPECT_EQ(MessageOf([&] { childTarget.AssignByRef(&foreign); }),
              u"Cannot assign \"TTestChild\" by reference to \"TTestChild\" because they are not part of the "
              u"same featureset!");
    EXPECT_EQ(MessageOf([&] { childTarget.AssignByRef(nullptr); }),
              u"Cannot assign \"nil\" to \"TTestChild\"");
    EXPECT_EQ(MessageOf([&] { childTarget.Assign(nullptr); }), u"Cannot assign \"nil\" to \"TTestChild\"");
    EXPECT_EQ(MessageOf([&] { childTarget.AssignQM14(nullptr); }),
              u"Cannot assign \"nil\" to \"TTestChild\"");
    // Checked after the last refused call, because none of them may have changed the target on its
    // way to the exception.
    EXPECT_EQ(childTarget.Name(), u"kept");
}

TEST(FeatureSetObject, AssignAcrossFeatureSetsCopiesNameAndCommentOnly) {
    TwoFeatureSets sets;
    TTestObject source(sets.Second());
    source.SetName(u"source");
    source.SetComment(u"comment");
    // Id, state, reference count and user data are given values that differ from the defaults, so
    // the checks below can show that Assign leaves them out.
    source.SetId234(7);
    source.SetState({TOTFeatureSetState::fssMarkedForDeletion});
    source.Reference();
    bool freed = false;
    source.SetUserData(new TTrackedUserData(freed));

    TTestObject target(sets.First());
    target.Assign(&source);
    EXPECT_EQ(target.Name(), u"source");
    EXPECT_EQ(target.Comment(), u"comment");
    EXPECT_EQ(target.Id234(), 0);
    EXPECT_EQ(target.RefCount(), 0);
    EXPECT_TRUE(target.State().IsEmpty());
    EXPECT_EQ(target.FeatureSet(), sets.First());
    EXPECT_EQ(target.UserData(), nullptr);
    EXPECT_FALSE(freed);
}

TEST(FeatureSetObject, ReferenceCountingAndOwnedUserData) {
    TwoFeatureSets sets;
    bool freed = false;
    {
        TTestObject object(sets.First());
        object.SetUserData(new TTrackedUserData(freed));
        object.Reference();
        // Sets the count back to 0, so the three calls after it give 3 and not 4.
        object.ClearReferences();
        object.Reference();
        object.Reference();
        object.Reference();
        EXPECT_EQ(object.RefCount(), 3);
    }
    EXPECT_TRUE(freed);
}

TEST(FeatureSetLists, EmptyListsAreFourZeroBytesAndReferencesAreStoredAsPositions) {
    TwoFeatureSets sets;
    TFeatureSetObjectList<TTestObject> owner(sets.First(), true);
    TFeatureSetReferenceList<TTestObject> references(sets.First());
    TMemoryStream emptyOwner;
    TMemoryStream emptyReferences;
    owner.SaveToProjectStream(emptyOwner);
    references.SaveToProjectStream(emptyReferences);
    EXPECT_EQ(BytesOf(emptyOwner), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(BytesOf(emptyReferences), std::vector<uint8_t>(4, 0));

    for (int i = 0; i < 3; ++i) {
        owner.Add(std::make_unique<TTestObject>(sets.First()));
    }
    // Saving references writes ids, so the owning list must be numbered first; here the objects
    // get 0, 1 and 2.
    owner.RebuildIds();
    references.Add(owner[2]);
    references.Add(owner[0]);
    references.Add(owner[2]);
    // On a reference list this must not renumber the objects it points to. Numbering them by their
    // place in this list would leave owner[0] with 1, and the stream would read 3, 2, 1, 2 instead
    // of 3, 2, 0, 2.
    references.RebuildIds();
    EXPECT_EQ(owner[2]->Id234(), 2);
    TMemoryStream stream;
    references.SaveToProjectStream(stream);
    EXPECT_EQ(BytesOf(stream), Int32Bytes({3, 2, 0, 2}));

    TMemoryStream ownerStream;
    owner.SaveToProjectStream(ownerStream);
    // The count 3 and then 8 zero bytes for each unnamed object, 28 bytes in all; the ids are not
    // stored.
    EXPECT_EQ(BytesOf(ownerStream), Int32Bytes({3, 0, 0, 0, 0, 0, 0}));
}

TEST(FeatureSetLists, ReferenceListAddUniqueRemoveAllAndCounting) {
    TwoFeatureSets sets;
    TTestObject a(sets.First());
    TTestObject b(sets.First());
    a.SetName(u"same");
    b.SetName(u"same");
    TFeatureSetReferenceList<TTestObject> list(sets.First());
    list.AddUnique(&a);
    // Uniqueness goes by pointer: a second &a is refused, while b goes in although it has the same
    // name.
    list.AddUnique(&a);
    EXPECT_EQ(list.Count(), 1);
    list.AddUnique(&b);
    EXPECT_EQ(list.Count(), 2);
    list.Add(&a);

    list.ClearReferences();
    list.ReferenceItems();
    // The list is now a, b, a and items are referenced once per entry, so a reaches 2.
    EXPECT_EQ(a.RefCount(), 2);
    EXPECT_EQ(b.RefCount(), 1);

    // Removes both entries of a in one call; the result tells whether something was removed.
    EXPECT_TRUE(list.RemoveAll(&a));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], &b);
    EXPECT_FALSE(list.RemoveAll(&a));
    EXPECT_EQ(list.Count(), 1);

    EXPECT_FALSE(list.ValidIndex(-1));
    EXPECT_TRUE(list.ValidIndex(0));
    EXPECT_FALSE(list.ValidIndex(1));
    EXPECT_THROW(list.Items(1), EArgumentOutOfRangeException);
}

TEST(FeatureSetLists, OwnershipRenumberingAndAssignReferences) {
    TwoFeatureSets sets;
    int destroyed = 0;
    TFeatureSetObjectList<TTestObject> owner(sets.First(), true);
    for (int i = 0; i < 4; ++i) {
        owner.Add(std::make_unique<TTestObject>(sets.First(), &destroyed));
    }
    owner.Delete(1);
    EXPECT_EQ(destroyed, 1);
    owner.RebuildIds();
    for (int32_t i = 0; i < owner.Count(); ++i) {
        EXPECT_EQ(owner[i]->Id234(), i);
    }

    int sharedDestroyed = 0;
    TFeatureSetObjectList<TTestObject> shared(sets.First(), true);
    shared.Add(std::make_unique<TTestObject>(sets.First(), &sharedDestroyed));
    // The list frees what it owned, takes over the pointers and stops being an owner. If it stayed
    // one, both lists would free the same objects.
    shared.AssignReferences(owner);
    EXPECT_EQ(sharedDestroyed, 1);
    EXPECT_FALSE(shared.OwnsObjects());
    ASSERT_EQ(shared.Count(), 3);
    EXPECT_EQ(shared[0], owner[0]);
    // Delete and Clear on the borrowed list just drop pointers: destroyed stays at the 1 from the
    // earlier Delete and owner keeps its 3 objects.
    shared.Delete(0);
    shared.Clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(owner.Count(), 3);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
