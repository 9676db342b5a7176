/*
 * Checks the trace that shaping writes into TOTLFDebugData. Its Store calls append records while
 * recording is enabled, and separately update state that shaping reads back: the last feature with
 * its tag, and the script and language. The tests confirm that switching records off or clearing
 * them leaves this state intact, and that reading a record outside the trace raises. The objects
 * passed in are mostly disguised addresses of local integers, so the tests compare pointers and
 * never look inside them.
 */
#include "layout/model/feature_application.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/otlf_debug_data.h"

#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qm;

namespace {

// Stand-ins for the layout objects the trace names: it only keeps their addresses.
template <class T> T* FakeTraceObject(int& storage) {
    // The result may be compared but not dereferenced, as no T lives there. The same integer gives
    // the same address each time, so an expected value can be written as &a or by repeating the
    // call.
    return reinterpret_cast<T*>(&storage);
}

// One row of the table: Store is run three times on the same trace, and Expected is compared with
// the record left by the first run.
struct StoreCase {
    const char* Name;
    std::function<void(TOTLFDebugData&)> Store;
    TOTLFDebugRecord Expected;
};

} // namespace

TEST(OTLFDebugData, EachStoreAppendsOneRecordOfItsKind) {
    // Two separate integers give two distinct addresses, so a record that swapped Object and
    // Object2 would fail.
    int a = 0;
    int b = 0;
    // The trace reads the features of a feature entry.
    TOpenTypeFeatureEx entry(nullptr, nullptr);
    using K = TOTLFDebugRecordKind;
    // Fills every field that the loop compares. A kind that doesn't use a field is thereby checked
    // to leave it at its neutral value: null, -1, 0 or empty text.
    auto record = [](K kind, const void* object, const void* object2, int32_t index, uint32_t tag,
                     std::u16string text) {
        TOTLFDebugRecord r;
        r.Kind = kind;
        r.Object = object;
        r.Object2 = object2;
        r.Index = index;
        r.Tag = tag;
        r.Text = std::move(text);
        return r;
    };
    // Lookup appears twice because its index is passed through: 2 is kept as 2, and -1 gives the
    // same value that records without an index carry.
    const std::vector<StoreCase> cases = {
        {"ScriptLanguage",
         [&](TOTLFDebugData& d) {
             d.StoreScriptLanguage(nullptr, nullptr, TOpenTypeScriptTag(ScriptTag("arab")));
         },
         record(K::drkScriptLanguage, nullptr, nullptr, -1, ScriptTag("arab"), u"")},
        {"Feature", [&](TOTLFDebugData& d) { d.StoreFeature(&entry, FeatureTag("liga")); },
         record(K::drkFeature, &entry, nullptr, -1, FeatureTag("liga"), u"")},
        {"Lookup",
         [&](TOTLFDebugData& d) { d.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(a), 2); },
         record(K::drkLookup, &a, nullptr, 2, 0, u"")},
        {"LookupByFeature",
         [&](TOTLFDebugData& d) { d.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(b), -1); },
         record(K::drkLookup, &b, nullptr, -1, 0, u"")},
        {"LookupDone", [](TOTLFDebugData& d) { d.StoreLookupDone(); },
         record(K::drkLookupDone, nullptr, nullptr, -1, 0, u"")},
        {"LookupSub",
         [&](TOTLFDebugData& d) { d.StoreLookupSub(FakeTraceObject<TAbstractFeatureSetLookupSub>(a)); },
         record(K::drkLookupSub, &a, nullptr, -1, 0, u"")},
        {"Variation",
         [&](TOTLFDebugData& d) { d.StoreVariation(FakeTraceObject<TOpenTypeFeatureVariation>(b)); },
         record(K::drkVariation, &b, nullptr, -1, 0, u"")},
        {"VariationSubstitution",
         [&](TOTLFDebugData& d) {
             // The first argument must land in Object and the second in Object2.
             d.StoreVariationSubstitution(FakeTraceObject<TOpenTypeFeature>(a),
                                          FakeTraceObject<TOpenTypeFeature>(b));
         },
         record(K::drkVariationSubstitution, &a, &b, -1, 0, u"")},
        {"BeginContextRule",
         [&](TOTLFDebugData& d) { d.StoreBeginContextRule(FakeTraceObject<TContextRule>(a)); },
         record(K::drkBeginContextRule, &a, nullptr, -1, 0, u"")},
        {"BeginContextRuleRev", [](TOTLFDebugData& d) { d.StoreBeginContextRuleRev(); },
         record(K::drkBeginContextRuleRev, nullptr, nullptr, -1, 0, u"")},
        {"EndContextRule", [](TOTLFDebugData& d) { d.StoreEndContextRule(); },
         record(K::drkEndContextRule, nullptr, nullptr, -1, 0, u"")},
        {"Info", [](TOTLFDebugData& d) { d.StoreInfo(u"info"); },
         record(K::drkInfo, nullptr, nullptr, -1, 0, u"info")},
        {"Warning",
         [](TOTLFDebugData& d) { d.StoreWarning(u"Context depth overrun. Be aware of infinite recursion."); },
         record(K::drkWarning, nullptr, nullptr, -1, 0,
                u"Context depth overrun. Be aware of infinite recursion.")},
        {"Error", [](TOTLFDebugData& d) { d.StoreError(u"lookup - Sequence index out of bounds 3"); },
         record(K::drkError, nullptr, nullptr, -1, 0, u"lookup - Sequence index out of bounds 3")},
        {"Plain", [](TOTLFDebugData& d) { d.StorePlain(u"Input: /a/b"); },
         record(K::drkPlain, nullptr, nullptr, -1, 0, u"Input: /a/b")},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh trace for each row keeps the record at index 0 and the counts exact.
        TOTLFDebugData data;
        // Recording is on by default; without it the first Store would leave nothing to compare.
        ASSERT_TRUE(data.RecordsEnabled());
        c.Store(data);
        // Asserted rather than expected, because Record(0) raises on an empty trace.
        ASSERT_EQ(data.RecordCount(), 1);
        const TOTLFDebugRecord& r = data.Record(0);
        EXPECT_EQ(r.Kind, c.Expected.Kind);
        EXPECT_EQ(r.Object, c.Expected.Object);
        EXPECT_EQ(r.Object2, c.Expected.Object2);
        EXPECT_EQ(r.Index, c.Expected.Index);
        EXPECT_EQ(r.Tag, c.Expected.Tag);
        EXPECT_EQ(r.Text, c.Expected.Text);

        // Switched off, the same call adds nothing; switched on again, it adds one more.
        data.SetRecordsEnabled(false);
        // The count goes 1, 1, 2 over the three runs: a call made while recording is off is not
        // queued for later.
        c.Store(data);
        EXPECT_EQ(data.RecordCount(), 1);
        data.SetRecordsEnabled(true);
        c.Store(data);
        EXPECT_EQ(data.RecordCount(), 2);
    }
}

TEST(OTLFDebugData, LastFeatureTagIsKeptWithRecordsOnOrOff) {
    TOpenTypeFeatureEx entryA(nullptr, nullptr);
    TOpenTypeFeatureEx entryB(nullptr, nullptr);
    int variation = 0;
    // Both passes make the same calls and expect the same state; only the record count at the end
    // differs.
    for (const bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "records on" : "records off");
        TOTLFDebugData data;
        data.SetRecordsEnabled(recording);
        // Tag 0 and a null feature together mean that no feature has been stored yet.
        EXPECT_EQ(data.LastFeatureTag(), 0u);
        EXPECT_EQ(data.LastFeature(), nullptr);

        data.StoreFeature(&entryA, FeatureTag("liga"));
        EXPECT_EQ(data.LastFeatureTag(), FeatureTag("liga"));
        EXPECT_EQ(data.LastFeature(), &entryA);

        // Lookups, subtables and texts leave the feature alone.
        data.StoreLookup(nullptr, -1);
        data.StoreLookupSub(nullptr);
        data.StoreLookupDone();
        data.StoreWarning(u"w");
        EXPECT_EQ(data.LastFeatureTag(), FeatureTag("liga"));

        // A second entry with another tag shows that both values are replaced, not kept from the
        // first call.
        data.StoreFeature(&entryB, FeatureTag("rand"));
        EXPECT_EQ(data.LastFeatureTag(), FeatureTag("rand"));
        EXPECT_EQ(data.LastFeature(), &entryB);

        // A feature variation starts a new part of the pass: no feature is the last one until the next.
        data.StoreVariation(FakeTraceObject<TOpenTypeFeatureVariation>(variation));
        EXPECT_EQ(data.LastFeatureTag(), 0u);
        EXPECT_EQ(data.LastFeature(), nullptr);

        // Seven calls were made: two features, a lookup, a subtable, a lookup end, a warning and a
        // variation. Each adds one record when recording is on.
        EXPECT_EQ(data.RecordCount(), recording ? 7 : 0);
    }
}

TEST(OTLFDebugData, ScriptAndLanguageAreKeptWithRecordsOff) {
    int script = 0;
    int language = 0;
    TOTLFDebugData data;
    data.SetRecordsEnabled(false);
    EXPECT_EQ(data.Script(), nullptr);
    EXPECT_EQ(data.Language(), nullptr);
    // Recording is off here, so the values read back below can't come from a record.
    data.StoreScriptLanguage(FakeTraceObject<TOpenTypeFeatureScript>(script),
                             FakeTraceObject<TOpenTypeFeatureLanguage>(language),
                             TOpenTypeScriptTag(ScriptTag("latn")));
    EXPECT_EQ(data.Script(), FakeTraceObject<TOpenTypeFeatureScript>(script));
    EXPECT_EQ(data.Language(), FakeTraceObject<TOpenTypeFeatureLanguage>(language));
    EXPECT_EQ(data.ClusterScript(), TOpenTypeScriptTag(ScriptTag("latn")));
    // Neither may be given.
    data.StoreScriptLanguage(nullptr, nullptr, TOpenTypeScriptTag(ScriptTag("arab")));
    // Null replaces the earlier pointers instead of being ignored, while the script tag is still
    // updated.
    EXPECT_EQ(data.Script(), nullptr);
    EXPECT_EQ(data.Language(), nullptr);
    EXPECT_EQ(data.ClusterScript(), TOpenTypeScriptTag(ScriptTag("arab")));
    EXPECT_EQ(data.RecordCount(), 0);
}

TEST(OTLFDebugData, RecordOutsideTheTraceRaisesAndClearEmpties) {
    TOTLFDebugData data;
    // Valid indices run from 0 to the count minus one, so an empty trace has none.
    EXPECT_THROW(data.Record(0), EArgumentOutOfRangeException);
    data.StorePlain(u"a");
    data.StorePlain(u"b");
    EXPECT_EQ(data.Record(1).Text, u"b");
    // With two records, index 2 is the first one past the end.
    EXPECT_THROW(data.Record(2), EArgumentOutOfRangeException);
    EXPECT_THROW(data.Record(-1), EArgumentOutOfRangeException);
    // A null feature is accepted along with its tag, which is the state checked after clearing.
    data.StoreFeature(nullptr, FeatureTag("kern"));
    data.ClearRecords();
    EXPECT_EQ(data.RecordCount(), 0);
    // Clearing the records is not forgetting the state shaping reads.
    EXPECT_EQ(data.LastFeatureTag(), FeatureTag("kern"));
}
