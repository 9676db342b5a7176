#include "layout/shaping/run/otlf_debug_nodes.h"

#include "fontcontainer/glyph_container.h"
#include "foundation/garbage_collector.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/format.h"
#include "rtl/lists.h"
#include "rtl/strings.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <utility>

namespace qm {

namespace {

// Frees the nodes front to back, as the collector frees what it is handed, and the list with them.
void FreeInOrder(TOTLFDebugBases& aNodes) noexcept {
    for (auto& node : aNodes) {
        node.reset();
    }
    TOTLFDebugBases().swap(aNodes);
}

// Cleared nodes come back from the collector to the thread that made them and are freed there (but for
// very heavy lists, below). They lie in that thread's pool, and the pool makes the next trees in their
// blocks: freed on the collector's core, every cache line of them would go over to that core and come
// back when the pool uses it again, which costs far more than freeing them here. The collector still
// decides when they go; the thread frees what came back at its next Clear of a run's trace, and when it
// ends. The nodes of a thread that has ended are freed on the collector's thread.
struct TReturnedNodes {
    std::mutex Lock;
    std::vector<TOTLFDebugBases> Batches;
    const std::thread::id Thread = std::this_thread::get_id();
    // False once the thread has ended.
    bool Open = true;
    std::atomic<bool> Waiting{false};
};

struct TThreadReturnedNodes {
    std::shared_ptr<TReturnedNodes> Nodes = std::make_shared<TReturnedNodes>();
    TThreadReturnedNodes() = default;
    TThreadReturnedNodes(const TThreadReturnedNodes&) = delete;
    TThreadReturnedNodes& operator=(const TThreadReturnedNodes&) = delete;
    ~TThreadReturnedNodes();
};

// Set once the thread's own list is gone: what the thread clears after that (a trace its other
// thread-local objects free at its end) is freed where the collector lets it go.
thread_local constinit bool tReturnedNodesGone = false;
thread_local TThreadReturnedNodes tReturnedNodes;

// Takes what came back out of aReturned and frees it, after closing aReturned (aClose: the thread
// ends) so that nothing more comes back.
void FreeReturned(TReturnedNodes& aReturned, bool aClose) {
    std::vector<TOTLFDebugBases> batches;
    {
        std::lock_guard<std::mutex> guard(aReturned.Lock);
        if (aClose) {
            aReturned.Open = false;
        }
        batches.swap(aReturned.Batches);
        aReturned.Waiting.store(false, std::memory_order_relaxed);
    }
    for (TOTLFDebugBases& batch : batches) {
        FreeInOrder(batch);
    }
}

TThreadReturnedNodes::~TThreadReturnedNodes() {
    tReturnedNodesGone = true;
    FreeReturned(*Nodes, true);
}

// The weight (nodes and records) up to which cleared nodes come back to their thread. Heavier lists,
// and lists of unknown weight, are freed on the collector's thread, where freeing them takes no time
// from the thread that shapes (a view's, which must not freeze).
constexpr int64_t kReturnedWeight = 1000000;
constexpr int64_t kUnknownWeight = INT64_MAX;

// What the collector is handed for one list of cleared nodes.
class TClearedNodes {
public:
    TClearedNodes(TOTLFDebugBases& aNodes, int64_t aWeight) : fNodes(std::move(aNodes)) {
        if (!tReturnedNodesGone && aWeight <= kReturnedWeight) {
            fOwner = tReturnedNodes.Nodes;
        }
    }
    TClearedNodes(const TClearedNodes&) = delete;
    TClearedNodes& operator=(const TClearedNodes&) = delete;
    ~TClearedNodes() {
        if (fOwner != nullptr && std::this_thread::get_id() != fOwner->Thread) {
            std::lock_guard<std::mutex> guard(fOwner->Lock);
            if (fOwner->Open) {
                try {
                    fOwner->Batches.push_back(std::move(fNodes));
                    fOwner->Waiting.store(true, std::memory_order_release);
                    return;
                } catch (const std::bad_alloc&) {
                    // Freed here after all.
                }
            }
        }
        FreeInOrder(fNodes);
    }

private:
    TOTLFDebugBases fNodes;
    std::shared_ptr<TReturnedNodes> fOwner;
};

// Hands the nodes, of aWeight nodes and records, to the garbage collector, in order, and leaves the list
// empty.
void CollectNodes(TOTLFDebugBases& aNodes, int64_t aWeight = kUnknownWeight) {
    if (aNodes.empty()) {
        return;
    }
    TGarbageCollector::Collect(std::make_unique<TClearedNodes>(aNodes, aWeight));
    aNodes.clear();
}

// Frees the nodes the collector gave back to this thread.
void FreeReturnedNodes() {
    if (tReturnedNodesGone) {
        return;
    }
    TReturnedNodes& returned = *tReturnedNodes.Nodes;
    if (returned.Waiting.load(std::memory_order_acquire)) {
        FreeReturned(returned, false);
    }
}

std::u16string GlyphNameOrEmpty(const TGlyphContainer* aGlyph) {
    return aGlyph != nullptr ? aGlyph->Name() : std::u16string();
}

std::u16string FeatureNameOr(const TOpenTypeFeature* aFeature) {
    std::u16string name = aFeature != nullptr ? aFeature->DisplayName() : std::u16string();
    return name.empty() ? std::u16string(u"Feature") : name;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Nodes

TOTLFDebugBase::TOTLFDebugBase(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex)
    : fRoot(aRoot), fParent(aParent), fInternalIndex(aInternalIndex) {}

TOTLFDebugBase::~TOTLFDebugBase() = default;

TBreakPointState TOTLFDebugBase::BreakPointState() const {
    const int32_t breakPoint = fRoot != nullptr ? fRoot->BreakPointIndex() : -1;
    if (breakPoint < 0) {
        return TBreakPointState::bpsNone;
    }
    if (fInternalIndex < breakPoint) {
        return TBreakPointState::bpsProcessed;
    }
    return fInternalIndex == breakPoint ? TBreakPointState::bpsAtBreakPoint : TBreakPointState::bpsIgnored;
}

TOTLFDebugActions::~TOTLFDebugActions() = default;

TOTLFDebugBase* TOTLFDebugActions::Action(int32_t aIndex) const {
    MakeDeferredChildren();
    if (aIndex < 0 || aIndex >= ActionCount()) {
        RaiseListIndexError(aIndex, ActionCount());
    }
    return fActions[static_cast<size_t>(aIndex)].get();
}

bool TOTLFDebugActions::IsEmpty() const {
    for (const auto& child : fActions) {
        if (!child->IsEmpty()) {
            return false;
        }
    }
    return true;
}

void TOTLFDebugActions::RemoveUnused() {
    if (fHasDeferredChildren) {
        DropDeferredChildren();
    }
    for (size_t i = fActions.size(); i-- > 0;) {
        if (fActions[i]->IsEmpty()) {
            fActions.erase(fActions.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            fActions[i]->RemoveUnused();
        }
    }
}

void TOTLFDebugActions::StoreInformation(const std::u16string& aInfo, TOTLFDebugMessageType aMessageType,
                                         bool aInsert) {
    const int32_t index = fRoot != nullptr ? fRoot->NextDebugIndex() : 0;
    auto info = std::make_unique<TOTLFDebugInfo>(fRoot, this, index, aInfo, aMessageType);
    MakeDeferredChildren();
    if (aInsert) {
        InsertIntoVector(fActions, 0, std::move(info));
    } else {
        fActions.push_back(std::move(info));
    }
}

void TOTLFDebugActions::StoreRootPlain(const std::u16string& aInfo) {
    StoreInformation(aInfo, TOTLFDebugMessageType::dmtPlain, false);
}

void TOTLFDebugActions::Clear() {
    if (fHasDeferredChildren) {
        DropDeferredChildren();
    }
    // A view may still be painting the old nodes: they are freed later, on the collector's thread.
    if (!fActions.empty()) {
        CollectNodes(fActions);
    }
}

TOTLFDebugRoot::~TOTLFDebugRoot() {
    CollectNodes(fCleared, fClearedWeight);
    CollectNodes(fRecent, fRecentWeight);
    CollectNodes(fActions);
}

void TOTLFDebugRoot::Clear() {
    FreeReturnedNodes();
    constexpr size_t kBatch = 512;
    constexpr int64_t kBatchWeight = 50000;
    // A batch holds a few dozen trees: freeing them one by one would cost more, and the trees waiting keep
    // their pool blocks.
    constexpr int32_t kBatchTrees = 32;
    // The tree cleared before joins the batch; this one waits on its own until the next Clear.
    std::move(fRecent.begin(), fRecent.end(), std::back_inserter(fCleared));
    fRecent.clear();
    fClearedWeight += fRecentWeight;
    ++fClearedTrees;
    // The run numbers every node it makes; the trace data of its segments hold the records.
    fRecentWeight = fRoot != nullptr ? fRoot->DebugIndex() : 0;
    for (const auto& child : fActions) {
        if (const auto* data = dynamic_cast<const TOTLFDebugData*>(child.get())) {
            fRecentWeight += data->RecordCount();
        }
    }
    fRecent.swap(fActions);
    // However few the trees, a batch as heavy as the lists that are freed on the collector's thread goes
    // at once: the pool blocks a batch keeps stay bounded for very heavy traces too.
    if (fCleared.size() >= kBatch || fClearedWeight >= kReturnedWeight ||
        (fClearedWeight >= kBatchWeight && fClearedTrees >= kBatchTrees)) {
        if (!tReturnedNodesGone && fClearedWeight <= kReturnedWeight) {
            // The collector would give the batch back to be freed here at a later Clear, after waking its
            // thread (about ten microseconds of this one's time): freed here at once instead, in the pool
            // the next trees are made in.
            FreeInOrder(fCleared);
        } else {
            CollectNodes(fCleared, fClearedWeight);
        }
        fClearedWeight = 0;
        fClearedTrees = 0;
    }
}

namespace {

enum class TFeatureTagState : uint8_t { ftsCurrent, ftsUnknown, ftsDeprecated };

// What the known-feature table says of aTag. A line stores the same few features again and again, and the
// table is fixed once read: the answers are kept by tag.
TFeatureTagState FeatureTagStateOf(uint32_t aTag) {
    struct TKept {
        uint32_t Tag;
        bool Set;
        TFeatureTagState State;
    };
    // A tag is looked for in the four slots from its own, so that the few tags of a font seldom push
    // each other out (kern and locl share a slot). A tag goes into the first free slot of its four, so
    // a free slot ends the search; with none free, the tag takes its own slot.
    constexpr size_t kSlots = 64;
    constexpr size_t kProbes = 4;
    thread_local TKept tKept[kSlots] = {};
    const size_t home = (aTag * 0x9E3779B1u) >> 26;
    size_t slot = home;
    for (size_t k = 0; k < kProbes; ++k) {
        const TKept& kept = tKept[(home + k) % kSlots];
        if (!kept.Set) {
            slot = (home + k) % kSlots;
            break;
        }
        if (kept.Tag == aTag) {
            return kept.State;
        }
    }
    const TFeatureTagState state = !IsKnownFeature(aTag)       ? TFeatureTagState::ftsUnknown
                                   : IsFeatureDeprecated(aTag) ? TFeatureTagState::ftsDeprecated
                                                               : TFeatureTagState::ftsCurrent;
    tKept[slot] = {aTag, true, state};
    return state;
}

} // namespace

std::u16string TOTLFDebugFeature::DisplayName() const {
    return FeatureNameOr(fTargetFeature != nullptr ? fTargetFeature : fSourceFeature);
}

void TOTLFDebugFeature::CheckTag(const TOpenTypeFeature* aFeature) {
    if (aFeature == nullptr) {
        return;
    }
    // Most features are known and current: their tag is not made into text.
    const uint32_t tag = aFeature->Tag().Signature;
    switch (FeatureTagStateOf(tag)) {
    case TFeatureTagState::ftsUnknown:
        StoreInformation(Format(u"Feature with tag %s is unknown", {FeatureTagToTrimmedString(tag)}),
                         TOTLFDebugMessageType::dmtWarning, false);
        break;
    case TFeatureTagState::ftsDeprecated:
        StoreInformation(Format(u"Feature with tag %s is deprecated", {FeatureTagToTrimmedString(tag)}),
                         TOTLFDebugMessageType::dmtWarning, false);
        break;
    case TFeatureTagState::ftsCurrent:
        break;
    }
}

void TOTLFDebugFeature::SetSourceFeature(TOpenTypeFeature* aValue) {
    fSourceFeature = aValue;
    CheckTag(aValue);
}

void TOTLFDebugFeature::SetTargetFeature(TOpenTypeFeature* aValue) {
    fTargetFeature = aValue;
    CheckTag(aValue);
}

std::u16string TOTLFDebugLookup::DisplayName() const {
    std::u16string name = fLookup != nullptr ? fLookup->DisplayName() : std::u16string();
    if (name.empty()) {
        name = u"Lookup";
    }
    std::u16string text =
        Format(u"%s (%s)", {name, fLookup != nullptr ? fLookup->LookupTypeDescription() : std::u16string()});
    if (fSequence >= 0) {
        text += Format(u" (SequenceIndex = %d)", {fSequence});
    }
    return text;
}

namespace {

// The trace data a node lies in, which keeps the objects of its compact children.
const TOTLFDebugData* DataAbove(const TOTLFDebugBase* aNode) {
    for (const TOTLFDebugBase* node = aNode; node != nullptr; node = node->Parent()) {
        if (const auto* data = dynamic_cast<const TOTLFDebugData*>(node)) {
            return data;
        }
    }
    return nullptr;
}

} // namespace

void TOTLFDebugLookup::AddDeferredSubs(int32_t aEntry, int32_t aInternalIndex) {
    if (fDeferredSubs.capacity() == 0) {
        fDeferredSubs.reserve(4);
    }
    const auto position = static_cast<uint32_t>(fActions.size() + fDeferredCount);
    fDeferredSubs.push_back(
        {aEntry, aEntry + 1, aInternalIndex, aInternalIndex + 1, position, 1, aEntry, aInternalIndex});
    ++fDeferredCount;
    fHasDeferredChildren = true;
}

bool TOTLFDebugLookup::DeferTriesApart(const TTries& aTries) {
    // An entry of its own starts at a subtable that opens a node, at the start of its record.
    if (aTries.Again || aTries.FirstGoesOn) {
        return false;
    }
    AddDeferredSubs(aTries.Entry, aTries.InternalIndex);
    TDeferredSubs& subs = fDeferredSubs.back();
    subs.NextIndex = aTries.InternalIndex + aTries.Nodes;
    subs.Count = aTries.SubNodes;
    fDeferredCount += aTries.SubNodes - 1;
    subs.LastSubIndex = aTries.LastIndex;
    subs.LastSubItem = aTries.LastItem;
    return true;
}

void TOTLFDebugLookup::MakeSubNodes(const TOTLFDebugData& aData, int32_t aEntry, uint32_t aItem, int32_t aEnd,
                                    uint32_t aEndItem, int32_t aInternalIndex, TOTLFDebugBases& aChildren) {
    // As the records were stored: a subtable opens a node unless it is the open one again, and the
    // rules tried go into the open one.
    TOTLFDebugLookupSub* open = nullptr;
    int32_t index = aInternalIndex;
    const auto storeSub = [&](const TAbstractFeatureSetLookupSub* aLookupSub) {
        if (open == nullptr || open->LookupSub() != aLookupSub) {
            auto node = std::make_unique<TOTLFDebugLookupSub>(
                fRoot, this, index++, const_cast<TAbstractFeatureSetLookupSub*>(aLookupSub));
            open = node.get();
            aChildren.push_back(std::move(node));
        }
    };
    const auto storeRules = [&](uint32_t aFirst, uint32_t aCount) {
        if (open != nullptr && aCount > 0) {
            open->DeferContextRules(aFirst, aCount, index, false);
            index += static_cast<int32_t>(aCount);
        }
    };
    for (int32_t e = aEntry; e < aEnd || (e == aEnd && aEndItem > 0); ++e) {
        const TOTLFDebugData::TEntry& entry = aData.EntryAt(e);
        if (entry.Kind == TOTLFDebugRecordKind::drkLookupSub) {
            storeSub(static_cast<const TAbstractFeatureSetLookupSub*>(entry.Object));
        } else if (entry.Kind == TOTLFDebugData::kRulesTried) {
            storeRules(static_cast<uint32_t>(entry.Extra),
                       static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry.Object)));
        } else if (entry.Kind == TOTLFDebugData::kLookupTries) {
            const TOTLFDebugData::TTryList& list =
                aData.fTryLists[static_cast<size_t>(reinterpret_cast<uintptr_t>(entry.Object))];
            const uint32_t first = e == aEntry ? aItem : 0;
            const uint32_t end = e == aEnd ? aEndItem : list.Count * static_cast<uint32_t>(entry.Extra);
            for (uint32_t i = first; i < end; ++i) {
                const TOTLFDebugData::TTryItem& item = aData.TryItemAt(list, i % list.Count);
                storeSub(item.LookupSub);
                storeRules(TOTLFDebugData::TryItemRules(list, item), item.Count);
            }
        }
    }
}

TOTLFDebugLookupSub* TOTLFDebugLookup::MakeLastDeferredSub(const TOTLFDebugData& aData) {
    if (fDeferredSubs.empty()) {
        return fActions.empty() ? nullptr : dynamic_cast<TOTLFDebugLookupSub*>(fActions.back().get());
    }
    TDeferredSubs& subs = fDeferredSubs.back();
    TOTLFDebugBases made;
    MakeSubNodes(aData, subs.LastSubEntry, subs.LastSubItem, subs.EntryEnd, subs.EndItem, subs.LastSubIndex,
                 made);
    // The entry ends before the last subtable and takes no more records.
    subs.EntryEnd = subs.LastSubEntry;
    subs.EndItem = subs.LastSubItem;
    subs.NextIndex = -1;
    --subs.Count;
    if (subs.Count == 0) {
        fDeferredSubs.pop_back();
    }
    --fDeferredCount;
    fHasDeferredChildren = !fDeferredSubs.empty();
    if (made.size() != 1) {
        return nullptr;
    }
    return Append(
        std::unique_ptr<TOTLFDebugLookupSub>(static_cast<TOTLFDebugLookupSub*>(made.front().release())));
}

namespace {

// aActions with the deferred children made in among them: aMake adds each entry's nodes at its Position,
// counted among all the children.
template <typename TEntries, typename TMake>
void MakeDeferredAmong(TOTLFDebugBases& aActions, size_t aDeferredCount, const TEntries& aEntries,
                       TMake&& aMake) {
    TOTLFDebugBases children;
    children.reserve(aActions.size() + aDeferredCount);
    auto real = aActions.begin();
    for (const auto& entry : aEntries) {
        while (children.size() < entry.Position) {
            children.push_back(std::move(*real++));
        }
        aMake(entry, children);
    }
    std::move(real, aActions.end(), std::back_inserter(children));
    aActions = std::move(children);
}

} // namespace

void TOTLFDebugLookup::MakeDeferredNodes() {
    const TOTLFDebugData* data = DataAbove(fParent);
    MakeDeferredAmong(fActions, fDeferredCount, fDeferredSubs,
                      [&](const TDeferredSubs& aSubs, TOTLFDebugBases& aChildren) {
                          if (data != nullptr) {
                              MakeSubNodes(*data, aSubs.EntryFirst, 0, aSubs.EntryEnd, aSubs.EndItem,
                                           aSubs.InternalIndex, aChildren);
                          }
                      });
    DropDeferredChildren();
}

void TOTLFDebugLookup::DropDeferredChildren() {
    TDeferredSubList().swap(fDeferredSubs);
    fDeferredCount = 0;
    fHasDeferredChildren = false;
}

std::u16string TOTLFDebugLookupSub::DisplayName() const {
    std::u16string name = fLookupSub != nullptr ? fLookupSub->DisplayName() : std::u16string();
    return name.empty() ? std::u16string(u"LookupSub") : name;
}

bool TOTLFDebugLookupSub::IsEmpty() const {
    return fDeferredMatches == 0 && TOTLFDebugActions::IsEmpty();
}

void TOTLFDebugLookupSub::RemoveUnused() {
    // The compact rules are empty and go; the matches stay, as nodes.
    if (fDeferredMatches > 0) {
        MakeDeferredChildren();
    }
    TOTLFDebugActions::RemoveUnused();
}

void TOTLFDebugLookupSub::DeferContextRules(uint32_t aFirst, uint32_t aCount, int32_t aInternalIndex,
                                            bool aFromReverse) {
    const auto position = static_cast<uint32_t>(fActions.size() + fDeferredCount);
    // The rules tried at the next glyph follow on those of the last in every way: one entry holds both.
    if (!fDeferredRules.empty()) {
        TDeferredRules& last = fDeferredRules.back();
        if (last.Position + last.Rules.Size() == position &&
            last.Rules.Extend(aFirst, aCount, aInternalIndex, aFromReverse)) {
            fDeferredCount += aCount;
            return;
        }
    }
    if (fDeferredRules.capacity() == 0) {
        fDeferredRules.reserve(4);
    }
    TOTLFDebugRuleRun rules;
    rules.Extend(aFirst, aCount, aInternalIndex, aFromReverse);
    fDeferredRules.push_back({rules, position});
    fDeferredCount += aCount;
    fHasDeferredChildren = true;
}

void TOTLFDebugLookupSub::DeferContextRulesRepeated(uint32_t aFirst, uint32_t aCount, int32_t aInternalIndex,
                                                    int32_t aTimes) {
    if (aTimes <= 0 || aCount == 0) {
        return;
    }
    DeferContextRules(aFirst, aCount, aInternalIndex, false);
    const auto rest = static_cast<uint32_t>(aTimes - 1);
    // The first glyph's rules either follow on the entry before or start one of their own; either way
    // the entry ends in them, and while it holds them alone as its repeated rules the others only add
    // repeats.
    TOTLFDebugRuleRun& rules = fDeferredRules.back().Rules;
    if (rest > 0 && rules.First == aFirst && rules.Count == aCount && !rules.FromReverse &&
        rules.InternalIndex + static_cast<int32_t>(rules.Size()) ==
            aInternalIndex + static_cast<int32_t>(aCount)) {
        rules.Repeats += rest;
        fDeferredCount += rest * aCount;
        return;
    }
    for (uint32_t glyph = 1; glyph <= rest; ++glyph) {
        DeferContextRules(aFirst, aCount, aInternalIndex + static_cast<int32_t>(glyph * aCount), false);
    }
}

TOTLFDebugContextRule* TOTLFDebugLookupSub::MakeLastDeferredRule(const TOTLFDebugData& aData) {
    // The rule may share its entry with the rules before it.
    TOTLFDebugRuleRun& rules = fDeferredRules.back().Rules;
    const uint32_t last = rules.Size() - 1;
    TContextRule* rule = aData.TriedRuleAt(rules.First + last % rules.Count);
    const int32_t internalIndex = rules.InternalIndex + static_cast<int32_t>(last);
    const bool fromReverse = rules.FromReverse;
    --fDeferredCount;
    if (last == 0) {
        fDeferredRules.pop_back();
    } else if (rules.Repeats == 1) {
        --rules.Count;
    } else {
        // The last of rules stored more than once: the repeats before it stay, the rest of the last
        // repeat gets an entry of its own.
        TDeferredRules rest = {rules, fDeferredRules.back().Position + (rules.Repeats - 1) * rules.Count};
        --rules.Repeats;
        rest.Rules.InternalIndex += static_cast<int32_t>(rules.Size());
        rest.Rules.Repeats = 1;
        rest.Rules.Count = rules.Count - 1;
        if (rest.Rules.Count > 0) {
            fDeferredRules.push_back(rest);
        }
    }
    fHasDeferredChildren = !fDeferredRules.empty();
    return Append(std::make_unique<TOTLFDebugContextRule>(fRoot, this, internalIndex, rule, fromReverse));
}

void TOTLFDebugLookupSub::MakeDeferredNodes() {
    // The rules are kept by the trace data the node lies in.
    const TOTLFDebugData* data = DataAbove(fParent);
    MakeDeferredAmong(
        fActions, fDeferredCount, fDeferredRules,
        [&](const TDeferredRules& aEntry, TOTLFDebugBases& aChildren) {
            const TOTLFDebugRuleRun& rules = aEntry.Rules;
            if (aEntry.Match != nullptr) {
                aChildren.push_back(std::unique_ptr<TOTLFDebugInfo>(
                    new TOTLFDebugInfo(fRoot, this, rules.InternalIndex, aEntry.Match)));
                return;
            }
            for (uint32_t k = 0; k < rules.Size(); ++k) {
                TContextRule* rule =
                    data != nullptr ? data->TriedRuleAt(rules.First + k % rules.Count) : nullptr;
                aChildren.push_back(std::make_unique<TOTLFDebugContextRule>(
                    fRoot, this, rules.InternalIndex + static_cast<int32_t>(k), rule, rules.FromReverse));
            }
        });
    DropDeferredChildren();
}

void TOTLFDebugLookupSub::DropDeferredChildren() {
    TDeferredRuleList().swap(fDeferredRules);
    fDeferredCount = 0;
    fDeferredMatches = 0;
    fHasDeferredChildren = false;
}

std::u16string TOTLFDebugContextRule::DisplayName() const {
    if (fFromReverse || fContextRule == nullptr) {
        return u"Rule";
    }
    std::u16string name = fContextRule->DisplayName();
    return name.empty() ? std::u16string(u"Rule") : name;
}

std::u16string TOTLFDebugVariation::DisplayName() const {
    std::u16string name = fVariation != nullptr ? fVariation->DisplayName() : std::u16string();
    if (name.empty()) {
        name = u"Variation";
    }
    const std::u16string conditions = fVariation != nullptr && fVariation->Conditions() != nullptr
                                          ? fVariation->Conditions()->GetDisplayName()
                                          : std::u16string();
    return name + u" " + conditions;
}

std::u16string TOTLFDebugVariationSubstitution::DisplayName() const {
    return FeatureNameOr(fFeatureFrom) + u" -> " + FeatureNameOr(fFeatureTo);
}

std::u16string TOTLFDebugInfo::DisplayName() const {
    const char16_t* prefix = u"";
    switch (fMessageType) {
    case TOTLFDebugMessageType::dmtInfo:
        prefix = u"Info: ";
        break;
    case TOTLFDebugMessageType::dmtHint:
        prefix = u"Hint: ";
        break;
    case TOTLFDebugMessageType::dmtWarning:
        prefix = u"Warning: ";
        break;
    case TOTLFDebugMessageType::dmtError:
        prefix = u"Error: ";
        break;
    case TOTLFDebugMessageType::dmtPlain:
        break;
    }
    return prefix + Info();
}

TOTLFDebugGlyphNames::TOTLFDebugGlyphNames(size_t aRecords, bool aShowOriginal, size_t aNameWords)
    : fGlyphs(reinterpret_cast<uintptr_t*>(this + 1)), fRecords(aRecords),
      fNames(reinterpret_cast<uint64_t*>(fGlyphs + std::max<size_t>(aRecords, 1))), fNameRoom(aNameWords),
      fShowOriginal(aShowOriginal) {
    static_assert(alignof(TOTLFDebugGlyphNames) % alignof(uint64_t) == 0 &&
                  sizeof(uintptr_t) == sizeof(uint64_t));
}

TOTLFDebugGlyphNames::~TOTLFDebugGlyphNames() {
    if (!fNamesInPlace) {
        OTLFDebugFree(fNames);
    }
}

size_t& TOTLFDebugGlyphNames::NameWordsHint() {
    thread_local size_t tWords = 96;
    return tWords;
}

void TOTLFDebugGlyphNames::Grow(size_t aWords) {
    const size_t room = std::max(2 * fNameRoom, fNameUsed + aWords);
    // The lines of a text show much the same glyphs: the next names take the room these needed.
    NameWordsHint() = std::min<size_t>(room, 1024);
    auto* names = static_cast<uint64_t*>(OTLFDebugAllocate(room * sizeof(uint64_t)));
    std::copy(fNames, fNames + fNameUsed, names);
    if (!fNamesInPlace) {
        OTLFDebugFree(fNames);
    }
    fNames = names;
    fNameRoom = room;
    fNamesInPlace = false;
}

void TOTLFDebugGlyphNames::AddGlyphsOf(const TOTLFDebugGlyphNames& aOther) {
    if (fNameRoom - fNameUsed < aOther.fNameUsed) {
        Grow(aOther.fNameUsed);
    }
    std::copy(aOther.fNames, aOther.fNames + aOther.fNameUsed, fNames + fNameUsed);
    fNameUsed += aOther.fNameUsed;
    fHasFirstGlyph = fHasFirstGlyph || aOther.fHasFirstGlyph;
}

void TOTLFDebugGlyphNames::AppendText(std::u16string& aText) const {
    struct TName {
        std::u16string_view Text;
        bool FirstGlyph;
    };
    std::unordered_map<uintptr_t, TName> names;
    // A glyph named again since its name was taken over (AddGlyphsOf) shows the later name.
    for (size_t at = 0; at < fNameUsed;) {
        const uint64_t* name = fNames + at;
        const auto length = static_cast<size_t>(name[1] >> 1);
        names[static_cast<uintptr_t>(name[0])] = {{reinterpret_cast<const char16_t*>(name + 2), length},
                                                  (name[1] & 1) != 0};
        at += NameWords(length);
    }
    size_t original = 0;
    for (size_t i = 0; i < fRecords; ++i) {
        const uintptr_t glyph = fGlyphs[i];
        aText.push_back(u'/');
        if ((glyph & 1) != 0) {
            aText.append(u"newline");
        } else if (glyph != 0) {
            const TName& name = names.at(glyph);
            if (name.FirstGlyph && fShowOriginal) {
                aText.append(fOriginals.at(original++));
            } else {
                aText.append(name.Text);
            }
        }
    }
}

std::u16string TOTLFDebugKeptText::Text() const {
    std::u16string text;
    text.reserve(Length + TailLength);
    text.append(Head(), Length).append(Tail, TailLength);
    if (Names != nullptr) {
        Names->AppendText(text);
    }
    return text;
}

std::u16string TOTLFDebugInfo::Info() const {
    if (fClassMatch != nullptr) {
        return fClassMatch->Text();
    }
    return fKept != nullptr ? fKept->Text() : fInfo;
}

int32_t TOTLFDebugInfo::GetIcon() const {
    return fMessageType == TOTLFDebugMessageType::dmtWarning ||
                   fMessageType == TOTLFDebugMessageType::dmtError
               ? 158
               : -1;
}

std::u16string TOTLFDebugActionSingle::DisplayName() const {
    return Format(u"Index %d : %s -> %s", {Index, GlyphNameOrEmpty(Glyph), Info});
}

std::u16string TOTLFDebugActionPair::DisplayName() const {
    return Format(u"Index %d %d : %s %s -> %s",
                  {Index, NextIndex, GlyphNameOrEmpty(GlyphFirst), GlyphNameOrEmpty(GlyphSecond),
                   Info.empty() && fHasKernValue ? KernValueText(fKernValue) : Info});
}

std::u16string TOTLFDebugActionPair::KernValueText(int32_t aValue) {
    // Put together without parsing a format: a line kerns many pairs.
    std::u16string text;
    text.reserve(20);
    text += u"kern value (";
    text += IntToStr(aValue);
    text += u')';
    return text;
}

std::u16string TOTLFDebugActionMark::DisplayName() const {
    const std::u16string component =
        ComponentIndex > 0 ? Format(u"(ligComp %d) ", {ComponentIndex}) : std::u16string();
    return Format(u"Index %d %d : %s %s %s-> %s", {Index, NextIndex, GlyphNameOrEmpty(GlyphFirst),
                                                   GlyphNameOrEmpty(GlyphSecond), component, Info});
}

namespace {

TGlyphPositioning* HeldRecord(const TOTLFDebugData* aData, int32_t aIndex, const TGlyphContainer* aGlyph) {
    const TScriptSegment* segment = aData != nullptr ? aData->Segment() : nullptr;
    if (segment == nullptr || !segment->ValidIndex(aIndex)) {
        return nullptr;
    }
    TGlyphPositioning* record = segment->Items(aIndex);
    return record->fGlyph == aGlyph ? record : nullptr;
}

} // namespace

TGlyphPositioning* TOTLFDebugActionMark::GroupFirst() const {
    return HeldRecord(fData, Index, GlyphFirst);
}

TGlyphPositioning* TOTLFDebugActionMark::GroupSecond() const {
    return HeldRecord(fData, NextIndex, GlyphSecond);
}

std::u16string TOTLFDebugActionSubstitution::DisplayName() const {
    return Format(u"Index %d : %s -> %s", {Index, Input, Output});
}

TOTLFDebugBase* TOTLFDebugActionList::Items(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) {
        RaiseListIndexError(aIndex, Count());
    }
    return fItems[static_cast<size_t>(aIndex)];
}

bool TOTLFDebugActionList::Involve(const TOTLFDebugBase* aOTLFDebugBase) const {
    if (aOTLFDebugBase == nullptr) {
        return false;
    }
    for (const TOTLFDebugBase* action : fItems) {
        if (action->InternalIndex() == aOTLFDebugBase->InternalIndex()) {
            return true;
        }
    }
    return false;
}

} // namespace qm
