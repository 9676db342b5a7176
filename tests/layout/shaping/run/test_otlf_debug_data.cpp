#include "foundation/garbage_collector.h"
#include "layout/model/feature_application.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/otlf_debug_data.h"

#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Stand-ins for the layout objects the trace names: it only keeps their addresses.
template <class T> T* FakeTraceObject(int& storage) {
    return reinterpret_cast<T*>(&storage);
}

struct StoreCase {
    const char* Name;
    std::function<void(TOTLFDebugData&)> Store;
    TOTLFDebugRecord Expected;
};

} // namespace

TEST(OTLFDebugData, EachStoreAppendsOneRecordOfItsKind) {
    int a = 0;
    int b = 0;
    // The trace reads the features of a feature entry.
    TOpenTypeFeatureEx entry(nullptr, nullptr);
    using K = TOTLFDebugRecordKind;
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
        {"ClassBasedMatch", [](TOTLFDebugData& d) { d.StoreClassBasedMatch(u"cls_a_b", 3, u"a"); },
         record(K::drkInfo, nullptr, nullptr, -1, 0, u"Class based match for first cls_a_b - Index 3 : a")},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOTLFDebugData data;
        ASSERT_TRUE(data.RecordsEnabled());
        c.Store(data);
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
        c.Store(data);
        EXPECT_EQ(data.RecordCount(), 1);
        data.SetRecordsEnabled(true);
        c.Store(data);
        EXPECT_EQ(data.RecordCount(), 2);
    }
}

// Class-based matches are kept one after the other in chunks: many of them, of every length (one far
// longer than a chunk), each show their own text.
TEST(OTLFDebugData, ManyClassBasedMatchesEachShowTheirOwnText) {
    TOTLFDebugData data;
    std::vector<std::u16string> expected;
    for (int32_t i = 0; i < 300; ++i) {
        const std::u16string className(i == 150 ? 3000 : static_cast<size_t>(1 + i % 37),
                                       static_cast<char16_t>(u'a' + i % 26));
        const std::u16string glyphName(static_cast<size_t>(i % 5), u'g');
        data.StoreClassBasedMatch(className, i, glyphName);
        expected.push_back(u"Class based match for first " + className + u" - Index " + IntToStr(i) + u" : " +
                           glyphName);
    }
    ASSERT_EQ(data.RecordCount(), 300);
    for (int32_t i = 0; i < 300; ++i) {
        EXPECT_EQ(data.Record(i).Text, expected[static_cast<size_t>(i)]) << i;
    }
}

TEST(OTLFDebugData, LastFeatureTagIsKeptWithRecordsOnOrOff) {
    TOpenTypeFeatureEx entryA(nullptr, nullptr);
    TOpenTypeFeatureEx entryB(nullptr, nullptr);
    int variation = 0;
    for (const bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "records on" : "records off");
        TOTLFDebugData data;
        data.SetRecordsEnabled(recording);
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

        data.StoreFeature(&entryB, FeatureTag("rand"));
        EXPECT_EQ(data.LastFeatureTag(), FeatureTag("rand"));
        EXPECT_EQ(data.LastFeature(), &entryB);

        // A feature variation starts a new part of the pass: no feature is the last one until the next.
        data.StoreVariation(FakeTraceObject<TOpenTypeFeatureVariation>(variation));
        EXPECT_EQ(data.LastFeatureTag(), 0u);
        EXPECT_EQ(data.LastFeature(), nullptr);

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
    data.StoreScriptLanguage(FakeTraceObject<TOpenTypeFeatureScript>(script),
                             FakeTraceObject<TOpenTypeFeatureLanguage>(language),
                             TOpenTypeScriptTag(ScriptTag("latn")));
    EXPECT_EQ(data.Script(), FakeTraceObject<TOpenTypeFeatureScript>(script));
    EXPECT_EQ(data.Language(), FakeTraceObject<TOpenTypeFeatureLanguage>(language));
    EXPECT_EQ(data.ClusterScript(), TOpenTypeScriptTag(ScriptTag("latn")));
    // Neither may be given.
    data.StoreScriptLanguage(nullptr, nullptr, TOpenTypeScriptTag(ScriptTag("arab")));
    EXPECT_EQ(data.Script(), nullptr);
    EXPECT_EQ(data.Language(), nullptr);
    EXPECT_EQ(data.ClusterScript(), TOpenTypeScriptTag(ScriptTag("arab")));
    EXPECT_EQ(data.RecordCount(), 0);
}

TEST(OTLFDebugData, RecordOutsideTheTraceRaisesAndClearEmpties) {
    TOTLFDebugData data;
    EXPECT_THROW(data.Record(0), EArgumentOutOfRangeException);
    data.StorePlain(u"a");
    data.StorePlain(u"b");
    EXPECT_EQ(data.Record(1).Text, u"b");
    EXPECT_THROW(data.Record(2), EArgumentOutOfRangeException);
    EXPECT_THROW(data.Record(-1), EArgumentOutOfRangeException);
    data.StoreFeature(nullptr, FeatureTag("kern"));
    data.ClearRecords();
    EXPECT_EQ(data.RecordCount(), 0);
    // Clearing the records is not forgetting the state shaping reads.
    EXPECT_EQ(data.LastFeatureTag(), FeatureTag("kern"));
}

TEST(OTLFDebugData, RecordsReadBetweenStoresComeInOrder) {
    int a = 0;
    int b = 0;
    auto* lookup = FakeTraceObject<TAbstractFeatureSetLookup>(a);
    auto* sub = FakeTraceObject<TAbstractFeatureSetLookupSub>(b);
    TOTLFDebugData data;
    // Far more records than one block of the store holds, read part-way and at the end.
    constexpr int32_t kCount = 40000;
    auto store = [&](int32_t aFrom, int32_t aTo) {
        for (int32_t i = aFrom; i < aTo; ++i) {
            if (i % 1000 == 0) {
                data.StorePlain(u"p" + std::u16string(1, static_cast<char16_t>(u'a' + i / 1000)));
            } else if (i % 2 == 0) {
                data.StoreLookup(lookup, i);
            } else {
                data.StoreLookupSub(sub);
            }
        }
    };
    store(0, 12345);
    ASSERT_EQ(data.Records().size(), 12345u);
    store(12345, kCount);
    ASSERT_EQ(data.RecordCount(), kCount);
    const std::vector<TOTLFDebugRecord>& records = data.Records();
    ASSERT_EQ(records.size(), static_cast<size_t>(kCount));
    for (int32_t i = 0; i < kCount; ++i) {
        const TOTLFDebugRecord& r = records[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        if (i % 1000 == 0) {
            ASSERT_EQ(r.Kind, TOTLFDebugRecordKind::drkPlain);
            ASSERT_EQ(r.Text, u"p" + std::u16string(1, static_cast<char16_t>(u'a' + i / 1000)));
            ASSERT_EQ(r.Object, nullptr);
        } else if (i % 2 == 0) {
            ASSERT_EQ(r.Kind, TOTLFDebugRecordKind::drkLookup);
            ASSERT_EQ(r.Object, lookup);
            ASSERT_EQ(r.Index, i);
            ASSERT_TRUE(r.Text.empty());
        } else {
            ASSERT_EQ(r.Kind, TOTLFDebugRecordKind::drkLookupSub);
            ASSERT_EQ(r.Object, sub);
            ASSERT_EQ(r.Index, -1);
        }
        ASSERT_EQ(r.Object2, nullptr);
        ASSERT_EQ(r.Tag, 0u);
    }
    data.ClearRecords();
    EXPECT_TRUE(data.Records().empty());
    data.StoreLookup(lookup, 7);
    ASSERT_EQ(data.Records().size(), 1u);
    EXPECT_EQ(data.Record(0).Index, 7);
}

// Nodes made on one thread are freed on another (the collector's for a cleared tree), some while the
// making thread goes on making more.
TEST(OTLFDebugTree, NodesFreedOnAnotherThread) {
    auto makeTree = [] {
        auto data = std::make_unique<TOTLFDebugData>();
        for (int32_t i = 0; i < 5000; ++i) {
            data->StoreDataPlain(u"entry");
        }
        return data;
    };
    std::vector<std::unique_ptr<TOTLFDebugData>> trees;
    for (int32_t i = 0; i < 4; ++i) {
        trees.push_back(makeTree());
    }
    std::thread freeing([&trees] { trees.clear(); });
    std::unique_ptr<TOTLFDebugData> kept = makeTree();
    freeing.join();
    ASSERT_EQ(kept->ActionCount(), 5000);
    EXPECT_EQ(kept->Action(4999)->DisplayName(), u"entry");
    std::thread([made = std::move(kept)]() mutable { made.reset(); }).join();
}

namespace {

// Which thread freed a node, once it is freed.
struct TFreedOn {
    std::mutex Lock;
    bool Freed = false;
    std::thread::id Thread;

    bool FreedBy(std::thread::id aThread) {
        std::lock_guard<std::mutex> guard(Lock);
        return Freed && Thread == aThread;
    }
    bool IsFreed() {
        std::lock_guard<std::mutex> guard(Lock);
        return Freed;
    }
};

class TProbeNode : public TOTLFDebugBase {
public:
    TProbeNode(TOTLFDebugBase* aParent, TFreedOn& aFreedOn)
        : TOTLFDebugBase(nullptr, aParent, 0), fFreedOn(aFreedOn) {}
    ~TProbeNode() override {
        std::lock_guard<std::mutex> guard(fFreedOn.Lock);
        fFreedOn.Freed = true;
        fFreedOn.Thread = std::this_thread::get_id();
    }
    std::u16string DisplayName() const override { return u"probe"; }
    bool IsEmpty() const override { return false; }
    void RemoveUnused() override {}

private:
    TFreedOn& fFreedOn;
};

void WaitUntilCollectorIdle() {
    while (TGarbageCollector::Instance().IsBusy()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

// A trace's cleared nodes go to the collector, which gives them back to the thread that made them: that
// thread frees them at its next clear of a trace, or when it ends. The tree a trace still shows when it
// goes, whose weight it does not know, is freed on the collector's thread.
TEST(OTLFDebugTree, ClearedNodesAreFreedByTheThreadThatMadeThem) {
    TFreedOn cleared;
    TFreedOn leftAtEnd;
    TFreedOn shown;
    bool waitedForTheThread = false;
    std::thread::id maker;
    std::thread([&] {
        maker = std::this_thread::get_id();
        {
            TOTLFDebugRoot root(nullptr);
            root.Append(std::make_unique<TProbeNode>(&root, cleared));
            root.Clear();
        }
        WaitUntilCollectorIdle();
        waitedForTheThread = !cleared.IsFreed();
        TOTLFDebugRoot(nullptr).Clear();
        {
            TOTLFDebugRoot root(nullptr);
            root.Append(std::make_unique<TProbeNode>(&root, leftAtEnd));
            root.Clear();
            root.Append(std::make_unique<TProbeNode>(&root, shown));
        }
        WaitUntilCollectorIdle();
    }).join();
    EXPECT_TRUE(waitedForTheThread);
    EXPECT_TRUE(cleared.FreedBy(maker));
    EXPECT_TRUE(leftAtEnd.FreedBy(maker));
    EXPECT_TRUE(shown.IsFreed());
    EXPECT_FALSE(shown.FreedBy(maker));
}

// Clearing a trace many times: the tree cleared last is still there until the next clear, and a full
// batch of the trees before it is freed at that clear by the thread itself, whether the collector (which
// would free it later, or at once while collecting is off) collects or not.
TEST(OTLFDebugTree, TheTreeClearedLastStaysAndAFullBatchIsFreedAtOnce) {
    // Without a run or records each tree weighs nothing: a batch is full at 512 nodes.
    constexpr int32_t kBatchNodes = 512;
    for (const bool collecting : {true, false}) {
        SetGarbageCollectorActive(collecting);
        std::deque<TFreedOn> probes;
        {
            TOTLFDebugRoot root(nullptr);
            const auto freedCount = [&probes] {
                int32_t freed = 0;
                for (TFreedOn& probe : probes) {
                    freed += probe.IsFreed() ? 1 : 0;
                }
                return freed;
            };
            for (int32_t tree = 0; tree < kBatchNodes; ++tree) {
                root.Append(std::make_unique<TProbeNode>(&root, probes.emplace_back()));
                root.Clear();
            }
            EXPECT_EQ(freedCount(), 0) << collecting;
            // This clear makes the batch full: all of it goes, the tree cleared now stays.
            root.Append(std::make_unique<TProbeNode>(&root, probes.emplace_back()));
            root.Clear();
            for (int32_t tree = 0; tree < kBatchNodes; ++tree) {
                EXPECT_TRUE(probes[static_cast<size_t>(tree)].FreedBy(std::this_thread::get_id()))
                    << collecting << " " << tree;
            }
            EXPECT_FALSE(probes.back().IsFreed()) << collecting;
            EXPECT_EQ(root.ActionCount(), 0);
        }
        // The tree left when the trace goes comes back from the collector to be freed at the next clear.
        WaitUntilCollectorIdle();
        TOTLFDebugRoot(nullptr).Clear();
        EXPECT_TRUE(probes.back().FreedBy(std::this_thread::get_id())) << collecting;
    }
    SetGarbageCollectorActive(true);
}

// With collecting switched off a cleared tree is freed at once by the thread that hands it over.
TEST(OTLFDebugTree, ClearedNodesAreFreedAtOnceWhileCollectingIsOff) {
    TFreedOn freedOn;
    SetGarbageCollectorActive(false);
    {
        TOTLFDebugRoot root(nullptr);
        root.Append(std::make_unique<TProbeNode>(&root, freedOn));
    }
    SetGarbageCollectorActive(true);
    EXPECT_TRUE(freedOn.FreedBy(std::this_thread::get_id()));
}

namespace {

// The titles of a node's children, each with its children in brackets.
std::u16string TreeText(const TOTLFDebugBase& aNode) {
    std::u16string text = aNode.DisplayName();
    const auto* actions = dynamic_cast<const TOTLFDebugActions*>(&aNode);
    if (actions != nullptr && actions->ActionCount() > 0) {
        text += u" [";
        for (int32_t i = 0; i < actions->ActionCount(); ++i) {
            text += (i > 0 ? u"; " : u"") + TreeText(*actions->Action(i));
        }
        text += u"]";
    }
    return text;
}

} // namespace

TEST(OTLFDebugTree, FeaturesLookupsAndSubtablesNestByTheCursors) {
    int lookupA = 0;
    int lookupB = 0;
    TOTLFDebugData data;
    // Texts before any feature go to the data node itself; a lookup without a feature has no node.
    data.StoreInfo(u"first");
    data.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(lookupA), -1);
    EXPECT_EQ(data.LastLookup(), nullptr);
    TOpenTypeFeatureEx entry(nullptr, nullptr);
    data.StoreFeature(&entry, FeatureTag("liga"));
    TOTLFDebugFeature* feature = data.LastFeatureNode();
    ASSERT_NE(feature, nullptr);
    // The same feature entry again adds no node.
    data.StoreFeature(&entry, FeatureTag("liga"));
    EXPECT_EQ(data.ActionCount(), 2);
    // The same lookup twice in a row is one node; another sequence index makes another.
    data.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(lookupA), -1);
    data.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(lookupA), -1);
    data.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(lookupA), 1);
    data.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(lookupB), -1);
    EXPECT_EQ(feature->ActionCount(), 3);
    data.StoreWarning(u"at the lookup");
    data.StoreLookupSub(nullptr);
    data.StoreLookupSub(nullptr);
    TOTLFDebugLookup* lookup = data.LastLookup();
    ASSERT_EQ(lookup->ActionCount(), 2);
    EXPECT_EQ(data.CurrentLookupSub(), lookup->Action(1));
    data.StoreError(u"at the subtable");
    EXPECT_EQ(TreeText(*lookup->Action(0)), u"Warning: at the lookup");
    EXPECT_EQ(TreeText(*lookup->Action(1)), u"LookupSub [Error: at the subtable]");
    // Done: texts fall back to the feature.
    data.StoreLookupDone();
    EXPECT_EQ(data.CurrentNode(), feature);
    EXPECT_EQ(data.CurrentLookupSub(), nullptr);
    EXPECT_EQ(TreeText(*data.Action(0)), u"Info: first");
    EXPECT_EQ(feature->DisplayName(), u"Feature");
    // Nodes are numbered in the order they were made.
    EXPECT_LT(data.Action(0)->InternalIndex(), feature->InternalIndex());
    EXPECT_LT(feature->InternalIndex(), lookup->InternalIndex());

    // Pruning keeps only what leads to a text or an action: the two lookups without any go.
    data.RemoveUnused();
    EXPECT_EQ(feature->ActionCount(), 1);
    EXPECT_EQ(feature->Action(0), lookup);
    // A variation starts afresh: no feature, lookup or subtable is current.
    data.StoreVariation(nullptr);
    EXPECT_EQ(data.LastFeatureNode(), nullptr);
    EXPECT_EQ(data.CurrentNode(), &data);
    data.StoreVariationSubstitution(nullptr, nullptr);
    EXPECT_EQ(TreeText(*data.LastVariation()), u"Variation  [Feature -> Feature]");
    // A new pass starts without cursors: nothing pruned since can be reached through them.
    data.Start();
    EXPECT_EQ(data.LastVariation(), nullptr);
    EXPECT_EQ(data.CurrentNode(), &data);
}

TEST(OTLFDebugTree, ContextRulesNestAndRuleMatchesNeedAnOpenRule) {
    int lookup = 0;
    int sub = 0;
    int innerSub = 0;
    TOTLFDebugData data;
    TOpenTypeFeatureEx entry(nullptr, nullptr);
    // Without a subtable node no rule opens and a rule match cannot be stored.
    data.StoreBeginContextRuleRev();
    EXPECT_EQ(data.LastContextRule(), nullptr);
    data.StoreRuleMatch(u"Match index 0 : Input: a");
    EXPECT_EQ(TreeText(data),
              u"Cluster: Unknown - no OpenType layout features available. [Error: Failed to store "
              u"substitution]");

    data.StoreFeature(&entry, FeatureTag("calt"));
    data.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(lookup), -1);
    data.StoreLookupSub(FakeTraceObject<TAbstractFeatureSetLookupSub>(sub));
    TOTLFDebugLookupSub* outerSub = data.LastLookupSub();
    data.StoreBeginContextRuleRev();
    TOTLFDebugContextRule* outer = data.LastContextRule();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outerSub->Action(0), outer);
    EXPECT_TRUE(outer->FromReverse());
    // A lookup of the rule needs a rule match to hang on.
    data.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(lookup), 0);
    EXPECT_EQ(outer->LastLookup(), nullptr);
    data.StoreRuleMatch(u"Match index 0 : Input: a");
    data.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(lookup), 0);
    data.StoreLookupSub(FakeTraceObject<TAbstractFeatureSetLookupSub>(innerSub));
    TOTLFDebugLookupSub* ruleSub = outer->LastLookupSub();
    ASSERT_NE(ruleSub, nullptr);
    EXPECT_EQ(data.CurrentLookupSub(), ruleSub);
    // The inner rule lies under the outer rule's subtable node; after it ends, the outer rule is open.
    data.StoreBeginContextRuleRev();
    TOTLFDebugContextRule* inner = data.LastContextRule();
    EXPECT_EQ(ruleSub->Action(0), inner);
    EXPECT_EQ(data.CurrentNode(), inner);
    data.StoreEndContextRule();
    EXPECT_EQ(data.LastContextRule(), outer);
    EXPECT_EQ(data.CurrentLookupSub(), ruleSub);
    data.StoreEndContextRule();
    EXPECT_EQ(data.LastContextRule(), nullptr);
    EXPECT_EQ(data.CurrentLookupSub(), outerSub);
    EXPECT_EQ(outer->DisplayName(), u"Rule");
    EXPECT_EQ(outer->Action(0)->DisplayName(), u"Match index 0 : Input: a");
}

// Rules tried that get nothing are kept in compact form until the tree is read: read, they are nodes in
// their place and with their numbers; pruned, they go without being made.
TEST(OTLFDebugTree, RulesThatGetNothingTakeTheirPlaceWhenRead) {
    int lookup = 0;
    int sub = 0;
    int ruleA = 0;
    int ruleC = 0;
    int ruleD = 0;
    const auto shape = [&](TOTLFDebugData& aData, bool aReadOpenRule) {
        TOpenTypeFeatureEx entry(nullptr, nullptr);
        aData.StoreFeature(&entry, FeatureTag("calt"));
        aData.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(lookup), -1);
        aData.StoreLookupSub(FakeTraceObject<TAbstractFeatureSetLookupSub>(sub));
        aData.StoreBeginContextRule(FakeTraceObject<TContextRule>(ruleA));
        aData.StoreEndContextRule();
        aData.StoreBeginContextRuleRev();
        aData.StoreRuleMatch(u"Match index 0 : Input: a");
        aData.StoreEndContextRule();
        EXPECT_NE(aData.StoreActionSingle(), nullptr);
        aData.StoreBeginContextRule(FakeTraceObject<TContextRule>(ruleC));
        aData.StoreEndContextRule();
        aData.StoreBeginContextRule(FakeTraceObject<TContextRule>(ruleD));
        if (aReadOpenRule) {
            EXPECT_EQ(aData.LastContextRule()->ContextRule(), FakeTraceObject<TContextRule>(ruleD));
        }
        aData.StoreEndContextRule();
        EXPECT_EQ(aData.LastContextRule(), nullptr);
        aData.StoreBeginContextRuleRev();
        aData.StoreEndContextRule();
        TContextRule* const tried[] = {FakeTraceObject<TContextRule>(ruleA),
                                       FakeTraceObject<TContextRule>(ruleC)};
        aData.StoreContextRulesTried(tried);
    };
    for (const bool readOpenRule : {false, true}) {
        SCOPED_TRACE(readOpenRule);
        TOTLFDebugData data;
        shape(data, readOpenRule);
        TOTLFDebugLookupSub* node = data.LastLookupSub();
        ASSERT_EQ(node->ActionCount(), 8);
        const std::vector<const void*> rules = {&ruleA, nullptr, nullptr, &ruleC,
                                                &ruleD, nullptr, &ruleA,  &ruleC};
        for (int32_t i = 0; i < 8; ++i) {
            const TOTLFDebugBase* child = node->Action(i);
            EXPECT_EQ(child->Parent(), node);
            if (i > 0) {
                EXPECT_LT(node->Action(i - 1)->InternalIndex(), child->InternalIndex());
            }
            const auto* rule = dynamic_cast<const TOTLFDebugContextRule*>(child);
            ASSERT_EQ(rule != nullptr, i != 2) << i;
            if (rule != nullptr) {
                EXPECT_EQ(rule->ContextRule(), rules[static_cast<size_t>(i)]) << i;
                EXPECT_EQ(rule->FromReverse(), i == 1 || i == 5) << i;
                EXPECT_EQ(rule->IsEmpty(), i != 1) << i;
            }
        }
        EXPECT_EQ(TreeText(*node->Action(1)), u"Rule [Match index 0 : Input: a]");
        // The rules tried together are recorded one by one.
        ASSERT_EQ(data.RecordCount(), 18);
        const std::vector<TOTLFDebugRecord>& records = data.Records();
        ASSERT_EQ(records.size(), 18u);
        for (size_t i = 14; i < 18; ++i) {
            const bool begin = i % 2 == 0;
            EXPECT_EQ(records[i].Kind, begin ? TOTLFDebugRecordKind::drkBeginContextRule
                                             : TOTLFDebugRecordKind::drkEndContextRule);
            EXPECT_EQ(records[i].Object, begin ? rules[6 + (i - 14) / 2] : nullptr) << i;
        }
        EXPECT_EQ(records[13].Kind, TOTLFDebugRecordKind::drkEndContextRule);
    }
    // Pruned before being read: the rule that matched and the action stay, the others were never made.
    TOTLFDebugData pruned;
    shape(pruned, false);
    TOTLFDebugLookupSub* node = pruned.LastLookupSub();
    pruned.RemoveUnused();
    ASSERT_EQ(node->ActionCount(), 2);
    EXPECT_EQ(pruned.RecordCount(), 18);
    EXPECT_EQ(TreeText(*node->Action(0)), u"Rule [Match index 0 : Input: a]");
    EXPECT_NE(dynamic_cast<const TOTLFDebugActionSingle*>(node->Action(1)), nullptr);
}

TEST(OTLFDebugTree, ActionsNeedASubtableNode) {
    int lookup = 0;
    int sub = 0;
    TOTLFDebugData data;
    using Store = std::function<TOTLFDebugActionBase*()>;
    const std::vector<std::pair<Store, std::u16string>> cases = {
        {[&] { return data.StoreActionSingle(); }, u"Error: Failed to store single"},
        {[&] { return data.StoreActionPair(); }, u"Error: Failed to store pair"},
        {[&] { return data.StoreActionMark(); }, u"Error: Failed to store mark"},
        {[&] { return data.StoreActionSubstitution(); }, u"Error: Failed to store substitution"},
    };
    for (const auto& [store, failure] : cases) {
        EXPECT_EQ(store(), nullptr);
        EXPECT_EQ(data.Action(data.ActionCount() - 1)->DisplayName(), failure);
    }
    TOpenTypeFeatureEx entry(nullptr, nullptr);
    data.StoreFeature(&entry, FeatureTag("kern"));
    data.StoreLookup(FakeTraceObject<TAbstractFeatureSetLookup>(lookup), -1);
    data.StoreLookupSub(FakeTraceObject<TAbstractFeatureSetLookupSub>(sub));
    for (const auto& c : cases) {
        TOTLFDebugActionBase* action = c.first();
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->Parent(), data.LastLookupSub());
        EXPECT_FALSE(action->IsEmpty());
    }
    EXPECT_EQ(data.LastLookupSub()->ActionCount(), 4);
    // With recording off nothing is made and nothing reported.
    data.SetRecordsEnabled(false);
    const int32_t count = data.ActionCount();
    data.StoreLookupDone();
    EXPECT_EQ(data.StoreActionMark(), nullptr);
    EXPECT_EQ(data.ActionCount(), count);
}

TEST(OTLFDebugTree, TextsOfInfoAndActions) {
    using M = TOTLFDebugMessageType;
    const std::vector<std::pair<M, std::u16string>> infos = {{M::dmtPlain, u"t"},
                                                             {M::dmtInfo, u"Info: t"},
                                                             {M::dmtHint, u"Hint: t"},
                                                             {M::dmtWarning, u"Warning: t"},
                                                             {M::dmtError, u"Error: t"}};
    for (const auto& [type, text] : infos) {
        const TOTLFDebugInfo info(nullptr, nullptr, 1, u"t", type);
        EXPECT_EQ(info.DisplayName(), text);
        EXPECT_EQ(info.GetIcon(), type == M::dmtWarning || type == M::dmtError ? 158 : -1);
    }
    TOTLFDebugActionSingle single(nullptr, nullptr, 1);
    single.Index = 3;
    single.Info = u"no change";
    EXPECT_EQ(single.DisplayName(), u"Index 3 :  -> no change");
    TOTLFDebugActionPair pair(nullptr, nullptr, 1);
    pair.Index = 1;
    pair.NextIndex = 2;
    pair.Info = u"kern value (-50)";
    EXPECT_EQ(pair.DisplayName(), u"Index 1 2 :   -> kern value (-50)");
    TOTLFDebugActionMark mark(nullptr, nullptr, nullptr, 1);
    mark.Index = 0;
    mark.NextIndex = 1;
    mark.Info = u"(NULL)";
    EXPECT_EQ(mark.DisplayName(), u"Index 0 1 :   -> (NULL)");
    mark.ComponentIndex = 2;
    EXPECT_EQ(mark.DisplayName(), u"Index 0 1 :   (ligComp 2) -> (NULL)");
    EXPECT_EQ(mark.GroupFirst(), nullptr);
    TOTLFDebugActionSubstitution substitution(nullptr, nullptr, 1);
    substitution.Index = 4;
    substitution.Input = u"f i ";
    substitution.Output = u"fi";
    EXPECT_EQ(substitution.DisplayName(), u"Index 4 : f i  -> fi");
}

TEST(OTLFDebugTree, GroupsAreMadeOnFirstUse) {
    TOTLFDebugData data;
    data.StoreNormalization(u"Index 0 : e acutecomb -> eacute");
    data.StoreCharacterLevelMirroring(u"Index: 1 - parenleft -> parenright");
    data.StoreNormalization(u"Index 2 : a gravecomb -> agrave");
    data.StoreInvalidCombiningMarks(u"Inserted dotted circle at index 0 because of invalid combining marks");
    ASSERT_EQ(data.ActionCount(), 3);
    EXPECT_EQ(TreeText(*data.Action(0)),
              u"Normalization [Index 0 : e acutecomb -> eacute; Index 2 : a gravecomb -> agrave]");
    EXPECT_EQ(TreeText(*data.Action(1)), u"Character Level Mirroring [Index: 1 - parenleft -> parenright]");
    EXPECT_EQ(data.Action(2)->DisplayName(), u"Invalid mark combinations");
}

namespace {

// What a node names: the stand-in object of a lookup, subtable or rule (which have no names), else its
// text.
std::string NodeName(const TOTLFDebugBase& aNode) {
    const auto address = [](const void* aObject) {
        return std::to_string(reinterpret_cast<uintptr_t>(aObject));
    };
    if (const auto* lookup = dynamic_cast<const TOTLFDebugLookup*>(&aNode)) {
        return address(lookup->Lookup()) + ' ' + std::to_string(lookup->Sequence());
    }
    if (const auto* sub = dynamic_cast<const TOTLFDebugLookupSub*>(&aNode)) {
        return address(sub->LookupSub());
    }
    if (const auto* rule = dynamic_cast<const TOTLFDebugContextRule*>(&aNode)) {
        return address(rule->ContextRule()) + (rule->FromReverse() ? " rev" : "");
    }
    return Utf16ToUtf8(aNode.DisplayName());
}

// Every node of the tree, depth first: class, number, emptiness, name and whether it names its parent.
std::string TreeDump(const TOTLFDebugBase& aNode, int32_t aDepth = 0) {
    std::string text = std::string(static_cast<size_t>(aDepth), ' ') + Utf16ToUtf8(aNode.ClassName()) + ' ' +
                       std::to_string(aNode.InternalIndex()) + (aNode.IsEmpty() ? " e " : " f ") +
                       NodeName(aNode) + '\n';
    if (const auto* actions = dynamic_cast<const TOTLFDebugActions*>(&aNode)) {
        for (const auto& child : actions->Actions()) {
            text += child->Parent() == &aNode ? "" : "!parent\n";
            text += TreeDump(*child, aDepth + 1);
        }
    }
    return text;
}

// Reads every node, which makes the compact ones.
void ReadAll(const TOTLFDebugBase& aNode) {
    if (const auto* actions = dynamic_cast<const TOTLFDebugActions*>(&aNode)) {
        for (const auto& child : actions->Actions()) {
            ReadAll(*child);
        }
    }
}

std::string RecordDump(const TOTLFDebugData& aData) {
    std::string text;
    for (const TOTLFDebugRecord& r : aData.Records()) {
        text += std::to_string(static_cast<int>(r.Kind)) + ' ' +
                std::to_string(reinterpret_cast<uintptr_t>(r.Object)) + ' ' + std::to_string(r.Index) + ' ' +
                Utf16ToUtf8(r.Text) + '\n';
    }
    return text;
}

} // namespace

// Subtables, and rules tried in them, that get nothing are kept compact until the tree is read, cursors
// are asked or something is stored into them. However often the tree is read while storing, it shows
// the same, and so does pruning it unread.
TEST(OTLFDebugTree, ReadingTheTreeWhileStoringShowsTheSame) {
    int objects[16] = {};
    const auto sub = [&](uint32_t k) {
        return FakeTraceObject<TAbstractFeatureSetLookupSub>(objects[k % 3]);
    };
    const auto rule = [&](uint32_t k) { return FakeTraceObject<TContextRule>(objects[4 + k % 4]); };
    const auto lookup = [&](uint32_t k) {
        return FakeTraceObject<TAbstractFeatureSetLookup>(objects[8 + k % 2]);
    };
    TOpenTypeFeatureEx entries[2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    // A subtable's rule list is the same at every glyph; a buffer at one address changes its rules.
    TContextRule* const listA[] = {rule(0), rule(1), rule(2)};
    TContextRule* const listB[] = {rule(3)};
    std::vector<TContextRule*> buffer(2);
    // Rows of subtables that got nothing at a glyph, stored at once; the same sub may follow on itself.
    const auto tries = [&](uint32_t k) -> std::vector<TOTLFDebugLookupTry> {
        const auto none = [&](uint32_t s) { return TOTLFDebugLookupTry{sub(s), nullptr, 0}; };
        const auto with = [&](uint32_t s, std::span<TContextRule* const> r) {
            return TOTLFDebugLookupTry{sub(s), r.data(), static_cast<uint32_t>(r.size())};
        };
        switch (k % 5) {
        case 0:
            return {with(0, listA), none(1)};
        case 1:
            return {none(1), with(2, listB), none(0)};
        case 2:
            return {none(2)};
        case 3:
            return {with(0, buffer), with(0, listB)};
        default:
            return {with(1, listA)};
        }
    };
    std::vector<TOTLFDebugLookupTry> kept[5];
    for (uint32_t k = 0; k < 5; ++k) {
        kept[k] = tries(k);
    }
    uint64_t rows = TOTLFDebugData::NewTryRows();

    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        TOTLFDebugData read;
        TOTLFDebugData unread;
        TOTLFDebugData pruned;
        // The plain and warning texts stored, in order; some longer than a block of the node pool.
        std::vector<std::u16string> texts;
        std::u16string text;
        // Each row of subtables stored one by one.
        TOTLFDebugData oneByOne;
        std::mt19937 random(seed);
        for (int32_t step = 0; step < 1500; ++step) {
            const uint32_t op = random() % 22;
            const uint32_t k = random();
            if (op == 3) {
                buffer = {rule(k), rule(k + 1 + k % 2)};
                // The kept row that holds the buffer holds other rules now.
                kept[3] = tries(3);
                rows = TOTLFDebugData::NewTryRows();
            }
            if (op == 16 || op == 17) {
                const size_t length = k % 7 == 0 ? 3000 + k % 5000 : k % 40;
                text.clear();
                for (size_t i = 0; i < length; ++i) {
                    text += static_cast<char16_t>(u'a' + (k + i) % 26);
                }
                texts.push_back(text);
            }
            if (op >= 20) {
                // One row at 1 to 3 glyphs in a row; in op 21 one kept with its number, which the
                // unread traces take for all the glyphs at once.
                std::vector<TOTLFDebugLookupTry> made;
                if (op == 20) {
                    made = tries(k / 3);
                }
                const std::vector<TOTLFDebugLookupTry>& row = op == 20 ? made : kept[k / 3 % 5];
                if (op == 21) {
                    for (TOTLFDebugData* data : {&unread, &pruned}) {
                        data->StoreLookupSubsTried(row, rows, static_cast<int32_t>(k % 3 + 1));
                    }
                }
                for (uint32_t glyph = 0; glyph <= k % 3; ++glyph) {
                    for (TOTLFDebugData* data : {&read, &unread, &pruned}) {
                        if (op == 20 || data == &read) {
                            data->StoreLookupSubsTried(row, op == 20 ? 0 : rows);
                        }
                    }
                    for (const TOTLFDebugLookupTry& tried : row) {
                        oneByOne.StoreLookupSub(tried.LookupSub);
                        oneByOne.StoreContextRulesTried(tried.RuleSpan());
                    }
                }
            }
            for (TOTLFDebugData* data : {&read, &unread, &pruned, &oneByOne}) {
                TOTLFDebugData& d = *data;
                switch (op) {
                case 20:
                case 21:
                    break;
                case 0:
                case 1:
                case 2:
                case 10:
                case 11:
                case 12:
                    d.StoreLookupSub(sub(k));
                    break;
                case 3:
                    d.StoreContextRulesTried(buffer);
                    break;
                case 4:
                case 13:
                    d.StoreContextRulesTried(listA);
                    break;
                case 5:
                    d.StoreContextRulesTried(listB);
                    break;
                case 6:
                    // A rule that gets something: a match, a lookup and a subtable of its own.
                    d.StoreBeginContextRule(rule(k));
                    if (k % 3 != 0) {
                        d.StoreRuleMatch(u"Match index 0");
                        d.StoreLookup(lookup(k), 1);
                        d.StoreLookupSub(sub(k + 1));
                        d.StoreContextRulesTried(listB);
                        d.StoreLookupDone();
                    }
                    d.StoreEndContextRule();
                    break;
                case 7:
                    if (k % 2 == 0) {
                        d.StoreActionSingle();
                    } else {
                        d.StoreClassBasedMatch(u"cls", static_cast<int32_t>(k % 100), u"a");
                    }
                    break;
                case 8:
                    d.StoreInfo(u"info");
                    break;
                case 9:
                    d.StoreLookup(lookup(k), -1);
                    break;
                case 14:
                    if (k % 4 == 0) {
                        d.StoreLookupDone();
                    } else if (k % 4 == 1) {
                        d.StoreFeature(&entries[k / 4 % 2], FeatureTag("calt"));
                    }
                    break;
                case 15:
                    // The cursors name the open subtable as a node.
                    EXPECT_EQ(d.CurrentLookupSub(), d.LastLookupSub());
                    break;
                case 16:
                    d.StoreDataPlain(text);
                    break;
                case 17:
                    if (k % 2 == 0) {
                        d.StoreNormalization(text);
                    } else {
                        d.StoreWarning(text);
                    }
                    break;
                default:
                    d.StoreLookup(lookup(k), -1);
                    d.StoreLookupSub(sub(k));
                    break;
                }
            }
            ReadAll(read);
            if (op == 3) {
                // The rules as they were when stored, each begun and ended.
                const std::vector<TOTLFDebugRecord>& records = unread.Records();
                ASSERT_GE(records.size(), 4u);
                for (size_t i = 0; i < 2; ++i) {
                    const TOTLFDebugRecord& begin = records[records.size() - 4 + 2 * i];
                    EXPECT_EQ(begin.Kind, TOTLFDebugRecordKind::drkBeginContextRule);
                    EXPECT_EQ(begin.Object, buffer[i]);
                    EXPECT_EQ(records[records.size() - 3 + 2 * i].Kind,
                              TOTLFDebugRecordKind::drkEndContextRule);
                }
            }
        }
        const std::string shown = TreeDump(read);
        EXPECT_EQ(TreeDump(unread), shown);
        EXPECT_EQ(RecordDump(unread), RecordDump(read));
        std::vector<std::u16string> recorded;
        for (const TOTLFDebugRecord& r : unread.Records()) {
            if (r.Kind == TOTLFDebugRecordKind::drkPlain || r.Kind == TOTLFDebugRecordKind::drkWarning) {
                recorded.push_back(r.Text);
            }
        }
        EXPECT_EQ(recorded, texts);
        EXPECT_EQ(TreeDump(oneByOne), shown);
        EXPECT_EQ(RecordDump(oneByOne), RecordDump(read));
        EXPECT_NE(shown.find("TOTLFDebugLookupSub"), std::string::npos);
        EXPECT_NE(shown.find("Class based match for first cls - Index"), std::string::npos);
        pruned.RemoveUnused();
        read.RemoveUnused();
        EXPECT_EQ(TreeDump(pruned), TreeDump(read));
        EXPECT_EQ(RecordDump(pruned), RecordDump(read));
        // Records cleared keep the tree as it was.
        unread.ClearRecords();
        EXPECT_EQ(TreeDump(unread), shown);
        // And storing goes on from no records.
        unread.StoreDataPlain(u"after");
        ASSERT_EQ(unread.RecordCount(), 1);
        EXPECT_EQ(unread.Record(0).Text, u"after");
        const std::string after = TreeDump(unread);
        EXPECT_EQ(after.substr(0, shown.size()), shown);
        EXPECT_TRUE(after.ends_with(" after\n"));
    }
}

// The tries a lookup stores at the first glyph of its pass, before any subtable is open, are kept as
// compact as the tries after them: the tree and the records are those of the same subtables and rules
// stored one by one, read while storing or not.
TEST(OTLFDebugTree, ALookupsFirstTriesShowAsStoredOneByOne) {
    int objects[8] = {};
    const auto sub = [&](uint32_t k) { return FakeTraceObject<TAbstractFeatureSetLookupSub>(objects[k]); };
    const auto rule = [&](uint32_t k) { return FakeTraceObject<TContextRule>(objects[3 + k]); };
    const auto lookup = [&](uint32_t k) {
        return FakeTraceObject<TAbstractFeatureSetLookup>(objects[6 + k]);
    };
    TContextRule* const rules[] = {rule(0), rule(1)};
    const std::vector<TOTLFDebugLookupTry> twoSubs = {{sub(0), rules, 2}, {sub(1), nullptr, 0}};
    const std::vector<TOTLFDebugLookupTry> oneSub = {{sub(2), rules + 1, 1}};
    TOpenTypeFeatureEx entry{nullptr, nullptr};
    // A step stores into one trace; tries (a row at some glyphs in a row) are stored in the compact form
    // or one by one.
    struct TStep {
        const std::vector<TOTLFDebugLookupTry>* Tries = nullptr;
        int32_t Times = 1;
        std::function<void(TOTLFDebugData&)> Store;
    };
    const auto store = [](std::function<void(TOTLFDebugData&)> aStore) {
        return TStep{nullptr, 0, std::move(aStore)};
    };
    const auto inLookup = [&](uint32_t k) {
        return store([&, k](TOTLFDebugData& d) { d.StoreLookup(lookup(k), -1); });
    };
    const TStep feature = store([&](TOTLFDebugData& d) { d.StoreFeature(&entry, FeatureTag("kern")); });
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
    };
    const TCase cases[] = {
        {"first tries, then the same at two glyphs",
         {feature, inLookup(0), {&twoSubs, 1, {}}, {&twoSubs, 2, {}}}},
        {"first tries, then the last subtable again, which stores",
         {feature,
          inLookup(0),
          {&oneSub, 1, {}},
          store([&](TOTLFDebugData& d) { d.StoreLookupSub(sub(2)); }),
          store([](TOTLFDebugData& d) { d.StoreClassBasedMatch(u"cls", 1, u"a"); }),
          {&oneSub, 3, {}}}},
        {"a lookup after a lookup",
         {feature,
          inLookup(0),
          {&twoSubs, 2, {}},
          inLookup(1),
          {&oneSub, 1, {}},
          store([](TOTLFDebugData& d) { d.StoreLookupDone(); }),
          inLookup(0),
          {&twoSubs, 1, {}}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOTLFDebugData read;
        TOTLFDebugData unread;
        TOTLFDebugData oneByOne;
        const uint64_t rows = TOTLFDebugData::NewTryRows();
        for (const TStep& step : c.Steps) {
            if (step.Tries == nullptr) {
                for (TOTLFDebugData* data : {&read, &unread, &oneByOne}) {
                    step.Store(*data);
                }
            } else {
                read.StoreLookupSubsTried(*step.Tries, rows, step.Times);
                unread.StoreLookupSubsTried(*step.Tries, rows, step.Times);
                for (int32_t glyph = 0; glyph < step.Times; ++glyph) {
                    for (const TOTLFDebugLookupTry& tried : *step.Tries) {
                        oneByOne.StoreLookupSub(tried.LookupSub);
                        oneByOne.StoreContextRulesTried(tried.RuleSpan());
                    }
                }
            }
            ReadAll(read);
        }
        const std::string shown = TreeDump(oneByOne);
        EXPECT_NE(shown.find("TOTLFDebugLookupSub"), std::string::npos);
        EXPECT_EQ(TreeDump(unread), shown);
        EXPECT_EQ(TreeDump(read), shown);
        EXPECT_EQ(RecordDump(unread), RecordDump(oneByOne));
        EXPECT_EQ(RecordDump(read), RecordDump(oneByOne));
    }
}

// A row of tries stored with its number is kept for the thread and shared by the traces that store it
// after the first: a trace still shows the subtables and rules it stored once the row at that address
// holds other rules under a new number, the first trace is gone and hundreds of other rows took the
// thread's slots.
TEST(OTLFDebugTree, ASharedRowOfTriesKeepsItsRules) {
    int objects[8] = {};
    const auto sub = [&](uint32_t k) { return FakeTraceObject<TAbstractFeatureSetLookupSub>(objects[k]); };
    const auto rule = [&](uint32_t k) { return FakeTraceObject<TContextRule>(objects[3 + k]); };
    const auto lookup = FakeTraceObject<TAbstractFeatureSetLookup>(objects[7]);
    TOpenTypeFeatureEx entry{nullptr, nullptr};
    std::vector<TContextRule*> rules = {rule(0), rule(1)};
    std::vector<TOTLFDebugLookupTry> row = {
        {sub(0), rules.data(), 2}, {sub(1), nullptr, 0}, {sub(2), rules.data() + 1, 1}};
    const auto begin = [&](TOTLFDebugData& aData) {
        aData.StoreFeature(&entry, FeatureTag("ccmp"));
        aData.StoreLookup(lookup, -1);
    };
    TOTLFDebugData oneByOne;
    begin(oneByOne);
    for (int32_t glyph = 0; glyph < 3; ++glyph) {
        for (const TOTLFDebugLookupTry& tried : row) {
            oneByOne.StoreLookupSub(tried.LookupSub);
            oneByOne.StoreContextRulesTried(tried.RuleSpan());
        }
    }
    const std::string shown = TreeDump(oneByOne);
    const std::string records = RecordDump(oneByOne);

    const uint64_t number = TOTLFDebugData::NewTryRows();
    auto first = std::make_unique<TOTLFDebugData>();
    begin(*first);
    first->StoreLookupSubsTried(row, number, 3);
    TOTLFDebugData shared;
    begin(shared);
    shared.StoreLookupSubsTried(row, number, 3);
    first.reset();
    rules = {rule(2), rule(3)};
    row[0].Rules = rules.data();
    row[2].Rules = rules.data() + 1;
    TOTLFDebugData other;
    begin(other);
    other.StoreLookupSubsTried(row, TOTLFDebugData::NewTryRows(), 2);
    std::vector<std::vector<TOTLFDebugLookupTry>> more(600, row);
    for (std::vector<TOTLFDebugLookupTry>& tries : more) {
        other.StoreLookupSubsTried(tries, TOTLFDebugData::NewTryRows());
    }
    EXPECT_EQ(RecordDump(shared), records);
    EXPECT_EQ(TreeDump(shared), shown);
}

} // namespace QM_UNITY_ID
