#pragma once
// The shaping trace: a tree per glyph run (TOTLFDebugRoot) with one TOTLFDebugData per script segment,
// written by the engine, the feature set and the lookups while the segment is shaped. Under a segment's
// data lie its features, their lookups and subtables, the context rules that matched and the actions
// (single, pair, mark, substitution) that changed glyphs; texts (info, warnings, errors) sit at the node
// being worked on. Node texts are made only when shown (DisplayName). Each Store operation also appends
// one flat record (Records), the form tests and tools read in order; neither changes shaping.
//
// Nodes are numbered in order of making (InternalIndex, per run from 1 after each ClearAndInit) so that
// the layout debugger can stop shaping after a given node (the run's break point) and colour the tree.
// A cleared tree is freed later, at a later clear of its run or on the garbage collector's thread,
// while a view may still be painting it: a node's destructor frees its own subtree and touches nothing
// else.
//
// Besides the records the trace keeps the little state that shaping itself reads back: the script and
// language system chosen for the segment and the feature stored last. LastFeatureTag is what the run
// pass hands to DoProcess and what the 'rand' test of a lookup looks at, so it is kept even when
// recording is switched off.

#include "fontdata/unicode/script_tags.h"
#include "foundation/base_object.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TGlyphContainer;
class TGlyphPositioning;
class TGlyphRun;
class TScriptSegment;
class TAbstractFeatureSetLookupSub;
class TContextRule;
class TOpenTypeFeature;
class TOpenTypeFeatureEx;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureVariation;

// What a trace record tells of; one kind per Store operation.
enum class TOTLFDebugRecordKind : uint8_t {
    drkScriptLanguage,
    drkFeature,
    drkLookup,
    drkLookupDone,
    drkLookupSub,
    drkVariation,
    drkVariationSubstitution,
    drkBeginContextRule,
    drkBeginContextRuleRev,
    drkEndContextRule,
    drkRuleMatch,
    drkInfo,
    drkWarning,
    drkError,
    drkPlain
};

// One entry of the trace. Object and Object2 are the layout objects the entry names (not owned; which
// class depends on Kind), Index the sequence index of a lookup, Tag a feature or script tag.
struct TOTLFDebugRecord {
    TOTLFDebugRecordKind Kind = TOTLFDebugRecordKind::drkPlain;
    const void* Object = nullptr;
    const void* Object2 = nullptr;
    int32_t Index = -1;
    uint32_t Tag = 0;
    std::u16string Text;
};

enum class TOTLFDebugMessageType : uint8_t { dmtPlain, dmtInfo, dmtHint, dmtWarning, dmtError };
enum class TBreakPointState : uint8_t { bpsNone, bpsProcessed, bpsAtBreakPoint, bpsIgnored };

struct TOTLFDebugClassMatch;
class TOTLFDebugContextRule;
class TOTLFDebugData;
class TOTLFDebugLookupSub;

// Trace nodes and their child lists come from blocks of a pool per thread: a shaping pass with the trace
// on makes millions of them, one heap allocation each cost more than the shaping. A block is free again
// when the last thing made in it is freed, on whichever thread that is (the collector's for a cleared
// tree), and a few free blocks wait for the next pool that needs one. Under AddressSanitizer everything
// comes from the heap, so that it still sees each node.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_OTLF_DEBUG_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QM_OTLF_DEBUG_HEAP 1
#endif
// Requests larger than that go to blocks of their own.
inline constexpr std::size_t kOTLFDebugPooledSize = 4 * 1024;
#ifdef QM_OTLF_DEBUG_HEAP
inline void* OTLFDebugAllocate(std::size_t aSize) {
    return ::operator new(aSize);
}
#else
// Where the thread's pool makes the next thing: most requests are taken from it in place.
struct TOTLFDebugPoolCursor {
    char* Next = nullptr;
    char* End = nullptr;
    int64_t Made = 0;
};
extern thread_local constinit TOTLFDebugPoolCursor gOTLFDebugPoolCursor;
// What does not fit the cursor's block.
void* OTLFDebugAllocateElsewhere(std::size_t aSize);
inline void* OTLFDebugAllocate(std::size_t aSize) {
    constexpr std::size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    const std::size_t size = (aSize + kAlign - 1) & ~(kAlign - 1);
    TOTLFDebugPoolCursor& pool = gOTLFDebugPoolCursor;
    if (size > kOTLFDebugPooledSize || static_cast<std::size_t>(pool.End - pool.Next) < size) [[unlikely]] {
        return OTLFDebugAllocateElsewhere(size);
    }
    char* result = pool.Next;
    pool.Next += size;
    ++pool.Made;
    return result;
}
#endif
void OTLFDebugFree(void* aPointer) noexcept;

template <class T> class TOTLFDebugAllocator {
public:
    using value_type = T;
    TOTLFDebugAllocator() = default;
    template <class U> TOTLFDebugAllocator(const TOTLFDebugAllocator<U>&) noexcept {}
    T* allocate(std::size_t aCount) {
        if (aCount > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(OTLFDebugAllocate(aCount * sizeof(T)));
    }
    void deallocate(T* aPointer, std::size_t) noexcept { OTLFDebugFree(aPointer); }
    template <class U> bool operator==(const TOTLFDebugAllocator<U>&) const noexcept { return true; }
};

class TOTLFDebugBase : public TObjectEx {
    QM_CLASS(TOTLFDebugBase, TObjectEx)
public:
    // Takes the next internal index of aRoot (of aData's own counter without a run).
    TOTLFDebugBase(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex);
    TOTLFDebugBase(const TOTLFDebugBase&) = delete;
    TOTLFDebugBase& operator=(const TOTLFDebugBase&) = delete;
    ~TOTLFDebugBase() override;

    static void* operator new(std::size_t aSize) { return OTLFDebugAllocate(aSize); }
    static void operator delete(void* aPointer) noexcept { OTLFDebugFree(aPointer); }

    virtual std::u16string DisplayName() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual void RemoveUnused() = 0;
    virtual int32_t GetIcon() const { return -1; }

    TOTLFDebugBase* Parent() const { return fParent; }
    int32_t InternalIndex() const { return fInternalIndex; }
    void SetInternalIndex(int32_t aValue) { fInternalIndex = aValue; }
    TGlyphRun* Root() const { return fRoot; }
    // Against the run's break point: none below 0, processed before it, at it, ignored after it.
    TBreakPointState BreakPointState() const;

protected:
    TGlyphRun* fRoot;
    TOTLFDebugBase* fParent;
    int32_t fInternalIndex;
    // Some children are still kept in their compact form (TOTLFDebugActions); here, where the node has
    // room to spare.
    bool fHasDeferredChildren = false;
};

// An owning list of child nodes in order.
using TOTLFDebugBases =
    std::vector<std::unique_ptr<TOTLFDebugBase>, TOTLFDebugAllocator<std::unique_ptr<TOTLFDebugBase>>>;

class TOTLFDebugActions : public TOTLFDebugBase {
    QM_CLASS(TOTLFDebugActions, TOTLFDebugBase)
public:
    using TOTLFDebugBase::TOTLFDebugBase;
    ~TOTLFDebugActions() override;

    const TOTLFDebugBases& Actions() const {
        MakeDeferredChildren();
        return fActions;
    }
    int32_t ActionCount() const { return static_cast<int32_t>(Actions().size()); }
    TOTLFDebugBase* Action(int32_t aIndex) const;
    // True when every child is empty (so also without children). Children kept in compact form are
    // empty.
    bool IsEmpty() const override;
    // From the last child to the first: an empty child is freed, any other asked to RemoveUnused.
    void RemoveUnused() override;
    // An info child at the top (aInsert) or at the end.
    void StoreInformation(const std::u16string& aInfo, TOTLFDebugMessageType aMessageType, bool aInsert);
    void StoreRootPlain(const std::u16string& aInfo);
    // Hands the children to the garbage collector and starts an empty list.
    void Clear();
    // Appends aNode (which names this node as parent) and returns it.
    template <class T> T* Append(std::unique_ptr<T> aNode) {
        T* result = aNode.get();
        fActions.push_back(std::move(aNode));
        return result;
    }

protected:
    // A node may keep children that are empty and can be made again from a few fields in a compact
    // form: a pass with the trace on tries millions of context rules, and a node for each would cost
    // far more memory and time than the shaping. They become nodes, in their place among the others,
    // when the children are read.
    void MakeDeferredChildren() const {
        if (fHasDeferredChildren) {
            const_cast<TOTLFDebugActions*>(this)->MakeDeferredNodes();
        }
    }
    // Makes the compact children into nodes and clears fHasDeferredChildren.
    virtual void MakeDeferredNodes() { fHasDeferredChildren = false; }
    // Frees the compact children: they are empty.
    virtual void DropDeferredChildren() { fHasDeferredChildren = false; }

    TOTLFDebugBases fActions;
};

// The trace of a run. A run is cleared for every line a view shapes, and waking the collector's thread
// for each line would cost more than shaping it. The tree cleared last waits until the next Clear, so
// that a view still painting it finds it, and then joins the batch of cleared trees. A batch of a few
// dozen trees is freed once they hold many nodes and records, and any batch at once when it is very
// heavy, so that their memory is used again rather than growing the process: on the run's thread, in
// whose pool the next trees are made, but for a very heavy batch, which the collector frees on its own
// thread so that the shaping thread does not stop for it. What waits when the run goes, the collector
// frees.
class TOTLFDebugRoot : public TOTLFDebugActions {
    QM_CLASS(TOTLFDebugRoot, TOTLFDebugActions)
public:
    explicit TOTLFDebugRoot(TGlyphRun* aRoot) : TOTLFDebugActions(aRoot, nullptr, 0) {}
    ~TOTLFDebugRoot() override;
    std::u16string DisplayName() const override { return u"Glyph Run"; }
    // Starts an empty list; the old children go to the garbage collector.
    void Clear();

private:
    TOTLFDebugBases fCleared;
    // The nodes and records of the trees in fCleared, and how many trees they are.
    int64_t fClearedWeight = 0;
    int32_t fClearedTrees = 0;
    // The tree cleared last, and its nodes and records.
    TOTLFDebugBases fRecent;
    int64_t fRecentWeight = 0;
};

class TOTLFDebugGeneric : public TOTLFDebugActions {
    QM_CLASS(TOTLFDebugGeneric, TOTLFDebugActions)
public:
    TOTLFDebugGeneric(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex,
                      std::u16string aDisplayName)
        : TOTLFDebugActions(aRoot, aParent, aInternalIndex), fDisplayName(std::move(aDisplayName)) {}
    std::u16string DisplayName() const override {
        return fFixedName != nullptr ? std::u16string(fFixedName) : fDisplayName;
    }

private:
    friend class TOTLFDebugData;
    // Titled aFixedName, a text that lives as long as the program.
    TOTLFDebugGeneric(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex,
                      const char16_t* aFixedName)
        : TOTLFDebugActions(aRoot, aParent, aInternalIndex), fFixedName(aFixedName) {}

    std::u16string fDisplayName;
    const char16_t* fFixedName = nullptr;
};

class TOTLFDebugFeature : public TOTLFDebugActions {
    QM_CLASS(TOTLFDebugFeature, TOTLFDebugActions)
public:
    using TOTLFDebugActions::TOTLFDebugActions;
    std::u16string DisplayName() const override;
    int32_t GetIcon() const override { return 2; }
    TOpenTypeFeature* SourceFeature() const { return fSourceFeature; }
    TOpenTypeFeature* TargetFeature() const { return fTargetFeature; }
    // Each setter warns in this node of an unknown or deprecated feature tag.
    void SetSourceFeature(TOpenTypeFeature* aValue);
    void SetTargetFeature(TOpenTypeFeature* aValue);

private:
    void CheckTag(const TOpenTypeFeature* aFeature);
    TOpenTypeFeature* fSourceFeature = nullptr;
    TOpenTypeFeature* fTargetFeature = nullptr;
};

// A subtable of a lookup tried at a glyph that got nothing there, and the context rules it tried, each
// begun and ended with nothing between (none for other kinds of subtable). Trivial to make, so that a
// pass can keep a row of them without setting them up when the trace is off.
struct TOTLFDebugLookupTry {
    TAbstractFeatureSetLookupSub* LookupSub;
    TContextRule* const* Rules;
    uint32_t RuleCount;

    std::span<TContextRule* const> RuleSpan() const { return {Rules, RuleCount}; }
};

// Context rules tried that got nothing, in compact form: Count rules from First of the trace data's
// tried rules, Repeats times over (a subtable tries all its rules at each glyph that starts none of
// them), numbered from InternalIndex. Repeats 0: none.
struct TOTLFDebugRuleRun {
    uint32_t First = 0;
    uint32_t Count = 0;
    uint32_t Repeats = 0;
    int32_t InternalIndex = 0;
    bool FromReverse = false;

    uint32_t Size() const { return Count * Repeats; }
    // Takes aCount rules from aFirst numbered from aInternalIndex when there were none or they follow on
    // these: the same rules again, or the next ones stored.
    bool Extend(uint32_t aFirst, uint32_t aCount, int32_t aInternalIndex, bool aFromReverse) {
        if (Repeats == 0) {
            *this = {aFirst, aCount, 1, aInternalIndex, aFromReverse};
            return true;
        }
        if (FromReverse != aFromReverse || InternalIndex + static_cast<int32_t>(Size()) != aInternalIndex) {
            return false;
        }
        if (aFirst == First && aCount == Count) {
            ++Repeats;
            return true;
        }
        if (Repeats == 1 && First + Count == aFirst) {
            Count += aCount;
            return true;
        }
        return false;
    }
};

class TOTLFDebugLookup : public TOTLFDebugActions {
    QM_CLASS(TOTLFDebugLookup, TOTLFDebugActions)
public:
    TOTLFDebugLookup(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex,
                     TAbstractFeatureSetLookup* aLookup, int32_t aSequence)
        : TOTLFDebugActions(aRoot, aParent, aInternalIndex), fLookup(aLookup), fSequence(aSequence) {}
    std::u16string DisplayName() const override;
    TAbstractFeatureSetLookup* Lookup() const { return fLookup; }
    int32_t Sequence() const { return fSequence; }

private:
    friend class TOTLFDebugData;
    // Subtable children kept in compact form after the others. A lookup run over a line tries each of
    // its subtables at every glyph, and most of them get nothing there: their nodes are made again
    // from the trace data's own records of them, the subtables stored and the context rules tried in
    // them (kept compact in turn, as TOTLFDebugLookupSub keeps them).
    //
    // The subtable stored at record aEntry, numbered aInternalIndex, is the next child.
    void DeferLookupSub(int32_t aEntry, int32_t aInternalIndex) {
        if (!fDeferredSubs.empty()) {
            // Records that follow on each other, nodes numbered in a row: one entry holds them all.
            TDeferredSubs& last = fDeferredSubs.back();
            if (last.EntryEnd == aEntry && last.NextIndex == aInternalIndex &&
                last.Position + last.Count == fActions.size() + fDeferredCount) {
                last.EntryEnd = aEntry + 1;
                last.LastSubEntry = aEntry;
                last.LastSubIndex = aInternalIndex;
                last.LastSubItem = 0;
                last.NextIndex = aInternalIndex + 1;
                ++last.Count;
                ++fDeferredCount;
                return;
            }
        }
        AddDeferredSubs(aEntry, aInternalIndex);
    }
    void AddDeferredSubs(int32_t aEntry, int32_t aInternalIndex);
    // The record aEntry belongs to the last child: the same subtable stored again (aCount 0), or
    // aCount context rules tried in it numbered from aInternalIndex. False when it does not follow on
    // the records of the compact children.
    bool ExtendLastSub(int32_t aEntry, int32_t aInternalIndex, int32_t aCount) {
        if (fDeferredSubs.empty()) {
            return false;
        }
        TDeferredSubs& last = fDeferredSubs.back();
        if (last.EntryEnd != aEntry || (aCount > 0 && last.NextIndex != aInternalIndex)) {
            return false;
        }
        last.EntryEnd = aEntry + 1;
        last.NextIndex += aCount;
        return true;
    }
    // Subtables tried at a glyph, kept in one record of tries (TOTLFDebugData::StoreLookupSubsTried).
    struct TTries {
        // The record, and whether it holds these tries already, stored again at its end.
        int32_t Entry;
        bool Again;
        // Nodes numbered from InternalIndex, SubNodes of them subtables; the last of these starts at
        // item LastItem of the record and is numbered LastIndex.
        int32_t InternalIndex;
        int32_t Nodes;
        uint32_t SubNodes;
        uint32_t LastItem;
        int32_t LastIndex;
        // The first subtable is the open one again: it opens no node.
        bool FirstGoesOn;
    };
    // aTries belong to the compact children. False, with nothing changed, when they do not follow on
    // their records and cannot start an entry of their own.
    bool DeferTries(const TTries& aTries) {
        if (!fDeferredSubs.empty()) {
            TDeferredSubs& last = fDeferredSubs.back();
            const int32_t end = aTries.Again ? aTries.Entry + 1 : aTries.Entry;
            if (last.EntryEnd == end && last.EndItem == 0 &&
                (aTries.Nodes == 0 || last.NextIndex == aTries.InternalIndex) &&
                last.Position + last.Count == fActions.size() + fDeferredCount) {
                last.EntryEnd = aTries.Entry + 1;
                last.NextIndex += aTries.Nodes;
                last.Count += aTries.SubNodes;
                fDeferredCount += aTries.SubNodes;
                if (aTries.SubNodes > 0) {
                    last.LastSubEntry = aTries.Entry;
                    last.LastSubIndex = aTries.LastIndex;
                    last.LastSubItem = aTries.LastItem;
                }
                return true;
            }
        }
        return DeferTriesApart(aTries);
    }
    bool DeferTriesApart(const TTries& aTries);
    // The last child made into its node when it is still compact; the last child node when the children
    // were made meanwhile (nil unless a subtable).
    TOTLFDebugLookupSub* MakeLastDeferredSub(const TOTLFDebugData& aData);
    // The subtable nodes of the records from item aItem of aEntry up to item aEndItem of aEnd (items count
    // in records of tries; aEndItem 0: up to aEnd), numbered from aInternalIndex, appended to aChildren.
    void MakeSubNodes(const TOTLFDebugData& aData, int32_t aEntry, uint32_t aItem, int32_t aEnd,
                      uint32_t aEndItem, int32_t aInternalIndex, TOTLFDebugBases& aChildren);
    void MakeDeferredNodes() override;
    void DropDeferredChildren() override;

    struct TDeferredSubs {
        // The records from EntryFirst (a subtable that starts a node) to EntryEnd.
        int32_t EntryFirst;
        int32_t EntryEnd;
        // The number of the first node, and the one the next node in a row has.
        int32_t InternalIndex;
        int32_t NextIndex;
        // The index of the first among all children, the compact ones included, and how many.
        uint32_t Position;
        uint32_t Count;
        // The record and number of the last subtable node.
        int32_t LastSubEntry;
        int32_t LastSubIndex;
        // In a record of tries: the items of EntryEnd that belong here as well, and the item the last
        // subtable node starts at.
        uint32_t EndItem = 0;
        uint32_t LastSubItem = 0;
    };
    using TDeferredSubList = std::vector<TDeferredSubs, TOTLFDebugAllocator<TDeferredSubs>>;

    TAbstractFeatureSetLookup* fLookup;
    int32_t fSequence;
    TDeferredSubList fDeferredSubs;
    // The subtables of fDeferredSubs.
    uint32_t fDeferredCount = 0;
};

class TOTLFDebugLookupSub : public TOTLFDebugActions {
    QM_CLASS(TOTLFDebugLookupSub, TOTLFDebugActions)
public:
    TOTLFDebugLookupSub(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex,
                        TAbstractFeatureSetLookupSub* aLookupSub)
        : TOTLFDebugActions(aRoot, aParent, aInternalIndex), fLookupSub(aLookupSub) {}
    std::u16string DisplayName() const override;
    TAbstractFeatureSetLookupSub* LookupSub() const { return fLookupSub; }
    // Class-based matches kept in compact form are not empty.
    bool IsEmpty() const override;
    void RemoveUnused() override;

private:
    friend class TOTLFDebugData;
    friend class TOTLFDebugLookup;
    // A class-based match stored in this node, numbered aInternalIndex, kept in compact form after the
    // other children: a pair subtable matches by class at many glyphs where it stores no pair.
    void DeferClassMatch(const TOTLFDebugClassMatch* aMatch, int32_t aInternalIndex) {
        if (fDeferredRules.size() == fDeferredRules.capacity()) [[unlikely]] {
            // A kerning subtable matches by class at a good part of a line's glyphs.
            fDeferredRules.reserve(std::max<size_t>(32, 2 * fDeferredRules.capacity()));
        }
        TDeferredRules& entry = fDeferredRules.emplace_back();
        entry.Rules.InternalIndex = aInternalIndex;
        entry.Position = static_cast<uint32_t>(fActions.size() + fDeferredCount);
        entry.Match = aMatch;
        ++fDeferredCount;
        ++fDeferredMatches;
        fHasDeferredChildren = true;
    }
    // Context rule children kept in compact form after the others: aCount rules from aFirst of the
    // trace data's tried rules, numbered from aInternalIndex. Most rules tried match nothing and their
    // nodes would stay empty.
    void DeferContextRules(uint32_t aFirst, uint32_t aCount, int32_t aInternalIndex, bool aFromReverse);
    // The same aCount rules at aTimes glyphs in a row, numbered on from aInternalIndex, as many calls of
    // DeferContextRules store them.
    void DeferContextRulesRepeated(uint32_t aFirst, uint32_t aCount, int32_t aInternalIndex, int32_t aTimes);
    // The last child, deferred alone, made into its node.
    TOTLFDebugContextRule* MakeLastDeferredRule(const TOTLFDebugData& aData);
    void MakeDeferredNodes() override;
    void DropDeferredChildren() override;

    struct TDeferredRules {
        TOTLFDebugRuleRun Rules;
        // The index of the first among all children, the compact ones included.
        uint32_t Position;
        // Not nil: instead of rules, the one node of this class-based match, numbered
        // Rules.InternalIndex (Rules holds no rule, so that no rules are taken into the entry).
        const TOTLFDebugClassMatch* Match = nullptr;
    };
    using TDeferredRuleList = std::vector<TDeferredRules, TOTLFDebugAllocator<TDeferredRules>>;

    TAbstractFeatureSetLookupSub* fLookupSub;
    TDeferredRuleList fDeferredRules;
    // The children of fDeferredRules, and the class-based matches among them.
    uint32_t fDeferredCount = 0;
    uint32_t fDeferredMatches = 0;
};

class TOTLFDebugActionRuleMatch : public TOTLFDebugActions {
    QM_CLASS(TOTLFDebugActionRuleMatch, TOTLFDebugActions)
public:
    TOTLFDebugActionRuleMatch(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex,
                              std::u16string aInfo)
        : TOTLFDebugActions(aRoot, aParent, aInternalIndex), fInfo(std::move(aInfo)) {}
    std::u16string DisplayName() const override { return fInfo; }
    bool IsEmpty() const override { return false; }

private:
    std::u16string fInfo;
};

class TOTLFDebugContextRule : public TOTLFDebugActions {
    QM_CLASS(TOTLFDebugContextRule, TOTLFDebugActions)
public:
    TOTLFDebugContextRule(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex,
                          TContextRule* aContextRule, bool aFromReverse)
        : TOTLFDebugActions(aRoot, aParent, aInternalIndex), fContextRule(aContextRule),
          fFromReverse(aFromReverse) {}
    std::u16string DisplayName() const override;
    TContextRule* ContextRule() const { return fContextRule; }
    bool FromReverse() const { return fFromReverse; }
    TOTLFDebugLookup* LastLookup() const { return fLastLookup; }
    TOTLFDebugLookupSub* LastLookupSub() const { return fLastLookupSub; }
    TOTLFDebugActionRuleMatch* LastRuleMatch() const { return fLastRuleMatch; }

private:
    friend class TOTLFDebugData;
    TContextRule* fContextRule;
    bool fFromReverse;
    TOTLFDebugLookup* fLastLookup = nullptr;
    TOTLFDebugLookupSub* fLastLookupSub = nullptr;
    TOTLFDebugActionRuleMatch* fLastRuleMatch = nullptr;
};

class TOTLFDebugVariation : public TOTLFDebugActions {
    QM_CLASS(TOTLFDebugVariation, TOTLFDebugActions)
public:
    TOTLFDebugVariation(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex,
                        TOpenTypeFeatureVariation* aVariation)
        : TOTLFDebugActions(aRoot, aParent, aInternalIndex), fVariation(aVariation) {}
    std::u16string DisplayName() const override;
    TOpenTypeFeatureVariation* Variation() const { return fVariation; }

private:
    TOpenTypeFeatureVariation* fVariation;
};

class TOTLFDebugVariationSubstitution : public TOTLFDebugActions {
    QM_CLASS(TOTLFDebugVariationSubstitution, TOTLFDebugActions)
public:
    TOTLFDebugVariationSubstitution(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex,
                                    TOpenTypeFeature* aFeatureFrom, TOpenTypeFeature* aFeatureTo)
        : TOTLFDebugActions(aRoot, aParent, aInternalIndex), fFeatureFrom(aFeatureFrom),
          fFeatureTo(aFeatureTo) {}
    std::u16string DisplayName() const override;
    bool IsEmpty() const override { return false; }
    TOpenTypeFeature* FeatureFrom() const { return fFeatureFrom; }
    TOpenTypeFeature* FeatureTo() const { return fFeatureTo; }

private:
    TOpenTypeFeature* fFeatureFrom;
    TOpenTypeFeature* fFeatureTo;
};

// The glyph names of a segment's records as the trace shows them ("/" and a name for each record): the
// records' glyphs, and a copy of each glyph's name taken when a record of it was first met, since the
// glyphs may be renamed or deleted while a view still shows the trace. The text is made when read.
// Made by a trace data (NewGlyphNames), which frees it with itself.
class TOTLFDebugGlyphNames {
public:
    // A record's glyph as kept: its address, bit 0 set for a line break, which shows "newline" (a
    // record without a glyph shows nothing).
    static uintptr_t Shown(const TGlyphContainer* aGlyph, bool aNewLine) {
        return reinterpret_cast<uintptr_t>(aGlyph) | static_cast<uintptr_t>(aNewLine);
    }
    // The records' glyphs, in record order: RecordCount of them, to be filled.
    uintptr_t* Glyphs() { return fGlyphs; }
    const uintptr_t* Glyphs() const { return fGlyphs; }
    size_t RecordCount() const { return fRecords; }
    // Keeps a copy of aName, the name of aGlyph, met for the first time. The records of the glyph not
    // shown as a line break show that name, but with ShowOriginal those of the font's first glyph, which
    // take the names given to AddFirstGlyphRecord, one each in record order.
    void AddGlyph(const TGlyphContainer* aGlyph, std::u16string_view aName, bool aFirstGlyph) {
        const size_t words = NameWords(aName.size());
        if (fNameRoom - fNameUsed < words) [[unlikely]] {
            Grow(words);
        }
        uint64_t* name = fNames + fNameUsed;
        name[0] = reinterpret_cast<uintptr_t>(aGlyph);
        name[1] = (static_cast<uint64_t>(aName.size()) << 1) | static_cast<uint64_t>(aFirstGlyph);
        CopyName(reinterpret_cast<char16_t*>(name + 2), aName.data(), aName.size());
        fNameUsed += words;
        fHasFirstGlyph = fHasFirstGlyph || aFirstGlyph;
    }
    // A record of the font's first glyph not shown as a line break, which shows aName with ShowOriginal.
    void AddFirstGlyphRecord(std::u16string aName) {
        fShowsFirstGlyph = true;
        if (fShowOriginal) {
            fOriginals.push_back(std::move(aName));
        }
    }
    bool ShowOriginal() const { return fShowOriginal; }
    // A record is of the font's first glyph and not shown as a line break.
    bool ShowsFirstGlyph() const { return fShowsFirstGlyph; }
    // The names of aOther's glyphs, as if each was given to AddGlyph (before any other).
    void AddGlyphsOf(const TOTLFDebugGlyphNames& aOther);
    // A glyph given to AddGlyph is the font's first glyph.
    bool HasFirstGlyph() const { return fHasFirstGlyph; }
    // "/" and the name of each record.
    void AppendText(std::u16string& aText) const;

    // The names kept by one trace data, newest first.
    TOTLFDebugGlyphNames* Next = nullptr;

private:
    friend class TOTLFDebugData;
    // The names are kept one after the other in words: the glyph's address, the name's length times two
    // (plus one for the font's first glyph), and the name's characters, which take NameWords in all.
    static size_t NameWords(size_t aLength) { return 2 + (aLength + 3) / 4; }
    // For aRecords records; the memory (from the node pool) holds the names, the records' glyphs, and
    // room for aNameWords words of names (Size).
    TOTLFDebugGlyphNames(size_t aRecords, bool aShowOriginal, size_t aNameWords);
    ~TOTLFDebugGlyphNames();
    static size_t Size(size_t aRecords, size_t aNameWords) {
        return sizeof(TOTLFDebugGlyphNames) + (std::max<size_t>(aRecords, 1) + aNameWords) * sizeof(uint64_t);
    }
    // Room for aWords more words of names.
    void Grow(size_t aWords);
    // The room in words the thread's names are made with.
    static size_t& NameWordsHint();
    // Glyph names are short and a library call per name costs more than the copy: up to 16 characters two
    // loads that may overlap cover the name, reading nothing outside it.
    [[gnu::always_inline]] static void CopyName(char16_t* aOut, const char16_t* aName, size_t aLength) {
        const auto copyOverlapping = [aOut, aName, aLength]<size_t N>() {
            constexpr size_t kChars = N / sizeof(char16_t);
            unsigned char head[N];
            unsigned char tail[N];
            __builtin_memcpy(head, aName, N);
            __builtin_memcpy(tail, aName + aLength - kChars, N);
            __builtin_memcpy(aOut, head, N);
            __builtin_memcpy(aOut + aLength - kChars, tail, N);
        };
        if (aLength >= 4) {
            if (aLength <= 8) {
                copyOverlapping.template operator()<8>();
            } else if (aLength <= 16) {
                copyOverlapping.template operator()<16>();
            } else {
                __builtin_memcpy(aOut, aName, aLength * sizeof(char16_t));
            }
        } else if (aLength >= 2) {
            copyOverlapping.template operator()<4>();
        } else if (aLength == 1) {
            *aOut = *aName;
        }
    }

    uintptr_t* fGlyphs;
    size_t fRecords;
    // At first in the names' own memory, then in the node pool.
    uint64_t* fNames;
    size_t fNameUsed = 0;
    size_t fNameRoom;
    bool fNamesInPlace = true;
    std::vector<std::u16string> fOriginals;
    bool fShowOriginal;
    bool fShowsFirstGlyph = false;
    bool fHasFirstGlyph = false;
};

// A text a trace data keeps for one of its records and the node showing it: the Length characters after
// this header, followed by the TailLength long part of another text it keeps at Tail, or by the glyph
// names Names. Kept in the data's chunks (KeepBytes), freed with the data.
struct TOTLFDebugKeptText {
    const char16_t* Tail;
    const TOTLFDebugGlyphNames* Names;
    uint32_t Length;
    uint32_t TailLength;

    const char16_t* Head() const { return reinterpret_cast<const char16_t*>(this + 1); }
    std::u16string Text() const;
};

// The info "Class based match for first <class> - Index <Index> : <glyph>" kept by a trace data for one of
// its records and the node showing it: the class's and the glyph's names, ClassLength and GlyphLength
// long, follow this header. Copies, since the class and the glyph may be renamed while a view still shows
// the trace; the text itself is made when read. Kept in the data's chunks (KeepBytes), freed with the data.
struct TOTLFDebugClassMatch {
    int32_t Index;
    uint32_t ClassLength;
    uint32_t GlyphLength;

    const char16_t* Names() const { return reinterpret_cast<const char16_t*>(this + 1); }
    std::u16string Text() const;
};

class TOTLFDebugInfo : public TOTLFDebugBase {
    QM_CLASS(TOTLFDebugInfo, TOTLFDebugBase)
public:
    TOTLFDebugInfo(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex, std::u16string aInfo,
                   TOTLFDebugMessageType aMessageType)
        : TOTLFDebugBase(aRoot, aParent, aInternalIndex), fInfo(std::move(aInfo)),
          fMessageType(aMessageType) {}
    std::u16string DisplayName() const override;
    bool IsEmpty() const override { return false; }
    void RemoveUnused() override {}
    int32_t GetIcon() const override;
    // The text without its prefix.
    std::u16string Info() const;
    TOTLFDebugMessageType MessageType() const { return fMessageType; }

private:
    friend class TOTLFDebugData;
    friend class TOTLFDebugLookupSub;
    // Showing aKept, a text its trace data keeps (for the record that shows it too). The data lives as
    // long as the node: the node is in its subtree.
    TOTLFDebugInfo(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex,
                   const TOTLFDebugKeptText* aKept, TOTLFDebugMessageType aMessageType)
        : TOTLFDebugBase(aRoot, aParent, aInternalIndex), fMessageType(aMessageType), fKept(aKept) {}
    // Showing aMatch, kept by its trace data as aKept is.
    TOTLFDebugInfo(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int32_t aInternalIndex,
                   const TOTLFDebugClassMatch* aMatch)
        : TOTLFDebugBase(aRoot, aParent, aInternalIndex), fMessageType(TOTLFDebugMessageType::dmtInfo),
          fClassMatch(aMatch) {}

    std::u16string fInfo;
    TOTLFDebugMessageType fMessageType;
    // Not nil: the text is this class-based match's.
    const TOTLFDebugClassMatch* fClassMatch = nullptr;
    // Not nil: the text is this one.
    const TOTLFDebugKeptText* fKept = nullptr;
};

// The result of one store operation of the segment: what changed which glyphs.
class TOTLFDebugActionBase : public TOTLFDebugBase {
    QM_CLASS(TOTLFDebugActionBase, TOTLFDebugBase)
public:
    using TOTLFDebugBase::TOTLFDebugBase;
    bool IsEmpty() const override { return false; }
    void RemoveUnused() override {}
};

class TOTLFDebugActionSingle : public TOTLFDebugActionBase {
    QM_CLASS(TOTLFDebugActionSingle, TOTLFDebugActionBase)
public:
    using TOTLFDebugActionBase::TOTLFDebugActionBase;
    std::u16string DisplayName() const override;
    const void* GPOSSingle = nullptr;
    TGlyphContainer* Glyph = nullptr;
    std::u16string Info;
    int32_t Index = -1;
};

class TOTLFDebugActionPair : public TOTLFDebugActionBase {
    QM_CLASS(TOTLFDebugActionPair, TOTLFDebugActionBase)
public:
    using TOTLFDebugActionBase::TOTLFDebugActionBase;
    std::u16string DisplayName() const override;
    // "kern value (n)", which an action shows of a first value that moves the advance by aValue alone.
    static std::u16string KernValueText(int32_t aValue);
    // The action shows KernValueText(aValue) where Info is empty.
    void SetKernValue(int16_t aValue) {
        fKernValue = aValue;
        fHasKernValue = true;
    }
    const void* GPOSPair = nullptr;
    TGlyphContainer* GlyphFirst = nullptr;
    TGlyphContainer* GlyphSecond = nullptr;
    std::u16string Info;
    int32_t Index = -1;
    int32_t NextIndex = -1;

private:
    int16_t fKernValue = 0;
    bool fHasKernValue = false;
};

// A mark or cursive attachment. The base and mark records are not held: substitutions free records
// and ClearAndInit frees all of them while the tree lives on until the collector frees it. The action
// keeps the glyphs and indexes and finds the records again through its segment's trace data.
class TOTLFDebugActionMark : public TOTLFDebugActionBase {
    QM_CLASS(TOTLFDebugActionMark, TOTLFDebugActionBase)
public:
    TOTLFDebugActionMark(TGlyphRun* aRoot, TOTLFDebugData* aData, TOTLFDebugBase* aParent,
                         int32_t aInternalIndex)
        : TOTLFDebugActionBase(aRoot, aParent, aInternalIndex), fData(aData) {}
    std::u16string DisplayName() const override;
    // The base (mark) record while its segment still holds the glyph at that index, else nil.
    TGlyphPositioning* GroupFirst() const;
    TGlyphPositioning* GroupSecond() const;
    const void* GPOSPair = nullptr;
    TGlyphContainer* GlyphFirst = nullptr;
    TGlyphContainer* GlyphSecond = nullptr;
    int32_t ComponentIndex = 0;
    std::u16string Info;
    int32_t Index = -1;
    int32_t NextIndex = -1;

private:
    TOTLFDebugData* fData;
};

class TOTLFDebugActionSubstitution : public TOTLFDebugActionBase {
    QM_CLASS(TOTLFDebugActionSubstitution, TOTLFDebugActionBase)
public:
    using TOTLFDebugActionBase::TOTLFDebugActionBase;
    std::u16string DisplayName() const override;
    const void* GSUBSimpleItem = nullptr;
    // Not set for a ligature (input) or a multiple substitution (output).
    TGlyphContainer* GlyphInput = nullptr;
    TGlyphContainer* GlyphOutput = nullptr;
    std::u16string Input;
    std::u16string Output;
    int32_t Index = -1;
};

class TOTLFDebugData : public TOTLFDebugActions {
    QM_CLASS(TOTLFDebugData, TOTLFDebugActions)
public:
    // A segment's trace: a child of aRoot's trace tree, or (aRoot nil) the segment's own.
    TOTLFDebugData(TGlyphRun* aRoot = nullptr, TOTLFDebugBase* aParent = nullptr);
    TOTLFDebugData(const TOTLFDebugData&) = delete;
    TOTLFDebugData& operator=(const TOTLFDebugData&) = delete;
    ~TOTLFDebugData() override;

    std::u16string DisplayName() const override;
    int32_t GetIcon() const override { return 1; }

    // The segment's shaping pass begins: the data takes the next internal index.
    void Start();
    // The next internal index of the run (of this data's own counter without a run).
    int32_t NextInternalIndex();
    // The segment whose trace this is, and the one the shaping pass under way works on. Nil once its
    // run was cleared.
    TScriptSegment* Segment() const;
    void SetSegment(TScriptSegment* aSegment);

    // Records the chosen script and language system (either may be nil) and the segment's script code.
    void StoreScriptLanguage(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                             TOpenTypeScriptTag aClusterScript);
    // The working feature entry about to be applied and the tag of its requested feature; the tag
    // becomes LastFeatureTag.
    void StoreFeature(TOpenTypeFeatureEx* aFeatureEx, uint32_t aFeatureTag);
    // aSequence: -1 for a lookup run by a feature, the sequence index for one run by a context rule.
    void StoreLookup(TAbstractFeatureSetLookup* aLookup, int32_t aSequence);
    void StoreLookupDone();
    void StoreLookupSub(TAbstractFeatureSetLookupSub* aLookupSub) {
        // A lookup's run pass stores each subtable it tries at every glyph: the common case, outside
        // context rules with the open subtable compact, is kept inline.
        if (fRecordsEnabled && fPendingSubLookup != nullptr && fPendingRuleSub == nullptr &&
            fLastContextRule == nullptr && fPendingSubLookup->fHasDeferredChildren) {
            AddRecord(TOTLFDebugRecordKind::drkLookupSub, aLookupSub);
            const int32_t entry = NextEntryIndex() - 1;
            if (aLookupSub == fPendingSub) {
                fPendingSubLookup->ExtendLastSub(entry, 0, 0);
            } else {
                // The open subtable's lookup is the last lookup.
                fPendingSubLookup->DeferLookupSub(entry, NextInternalIndex());
                fPendingSub = aLookupSub;
            }
            return;
        }
        // The open subtable is a node already (something was stored into it) and is tried again: a lookup
        // of one subtable that changes glyph after glyph (a kerning pass).
        if (fRecordsEnabled && fPendingSubLookup == nullptr && fPendingRuleSub == nullptr &&
            fLastContextRule == nullptr && fLastLookupSub != nullptr &&
            fLastLookupSub->LookupSub() == aLookupSub) {
            AddRecord(TOTLFDebugRecordKind::drkLookupSub, aLookupSub);
            return;
        }
        StoreLookupSubAnyway(aLookupSub);
    }
    // A matching feature variation; the feature stored before it no longer counts as the last one.
    void StoreVariation(TOpenTypeFeatureVariation* aVariation);
    void StoreVariationSubstitution(TOpenTypeFeature* aFeatureFrom, TOpenTypeFeature* aFeatureTo);
    void StoreBeginContextRule(TContextRule* aContextRule);
    // The rule of a reverse chaining subtable, which has no rule object.
    void StoreBeginContextRuleRev();
    void StoreEndContextRule();
    // Each of aTries in turn as StoreLookupSub and StoreContextRulesTried store them: a lookup's pass
    // stores at every glyph the subtables that get nothing there, which take one record (and when the
    // glyph before tried the same, none) until the tree or the records are read. aRows, when not 0, is
    // the caller's word that tries given with that number at the same address are the same, rules
    // included (NewTryRows gives the numbers): they are not compared again.
    void StoreLookupSubsTried(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows = 0) {
        StoreLookupSubsTried(aTries, aRows, 1);
    }
    // StoreLookupSubsTried at aTimes glyphs in a row, with nothing stored between them.
    void StoreLookupSubsTried(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows, int32_t aTimes) {
        if (!fRecordsEnabled || aTries.empty()) {
            return;
        }
        // Between the glyphs where a lookup's one subtable is tried, the rows of tries most often go into
        // that subtable's node: kept inline.
        if (!StoreTriesInOpenNode(aTries, aRows, aTimes) && !StoreTriesInCompactSub(aTries, aRows, aTimes)) {
            StoreLookupSubsTriedApart(aTries, aRows, aTimes);
        }
    }
    // A number for StoreLookupSubsTried that no other caller of the process is given.
    static uint64_t NewTryRows();
    // The run's break point is set: shaping may stop at a node still to come.
    bool BreakPointSet() const;
    // Each of aRules begun and ended in turn with nothing between, as StoreBeginContextRule and
    // StoreEndContextRule store them.
    void StoreContextRulesTried(std::span<TContextRule* const> aRules) {
        // A context subtable stores its rules at every glyph that starts none: the common case, in the
        // open subtable kept compact outside context rules, is kept inline.
        if (fRecordsEnabled && fPendingSubLookup != nullptr && fPendingRuleSub == nullptr &&
            fLastContextRule == nullptr && fPendingSubLookup->fHasDeferredChildren && !aRules.empty()) {
            StoreRulesInCompactSub(aRules);
            return;
        }
        StoreContextRulesTriedAnyway(aRules);
    }
    void StoreRuleMatch(const std::u16string& aInfo);
    void StoreInfo(const std::u16string& aInfo);
    // The info "Class based match for first <aClassName> - Index <aIndex> : <aGlyphName>" of a pair
    // subtable whose class covers the first glyph, made into its text when read: the pair lookup stores
    // it at many glyphs of a line.
    void StoreClassBasedMatch(std::u16string_view aClassName, int32_t aIndex, std::u16string_view aGlyphName);
    void StoreWarning(const std::u16string& aInfo);
    void StoreError(const std::u16string& aInfo);
    void StorePlain(const std::u16string& aInfo);
    // Plain entries in the groups "Normalization", "Invalid mark combinations" and "Character Level
    // Mirroring", each made on first use.
    void StoreNormalization(const std::u16string& aInfo);
    void StoreInvalidCombiningMarks(const std::u16string& aInfo);
    void StoreCharacterLevelMirroring(const std::u16string& aInfo);
    // A plain entry appended to the data node itself; returns where the data keeps its text (empty with
    // recording off).
    std::u16string_view StoreDataPlain(std::u16string_view aInfo);
    // Glyph names for aRecords records, kept by this data, to be shown by StoreDataPlainNames (nil with
    // recording off).
    TOTLFDebugGlyphNames* NewGlyphNames(size_t aRecords, bool aShowOriginal);
    // A plain entry appended to the data node: aTitle, ": " and aNames (made by NewGlyphNames).
    void StoreDataPlainNames(std::u16string_view aTitle, const TOTLFDebugGlyphNames* aNames);

    // Action nodes under the current lookup-sub node, handed back for the glyphs they touched; without
    // one (or with recording off) nil, and "Failed to store single" (pair, mark, substitution) is
    // recorded.
    TOTLFDebugActionSingle* StoreActionSingle();
    TOTLFDebugActionPair* StoreActionPair();
    TOTLFDebugActionMark* StoreActionMark();
    TOTLFDebugActionSubstitution* StoreActionSubstitution();

    // Cursors of the tree, for the views and tests.
    TOTLFDebugFeature* LastFeatureNode() const { return fLastFeatureNode; }
    TOTLFDebugLookup* LastLookup() const { return fLastLookup; }
    TOTLFDebugLookupSub* LastLookupSub() const {
        MakePendingSub();
        return fLastLookupSub;
    }
    TOTLFDebugContextRule* LastContextRule() const {
        MakePendingRule();
        return fLastContextRule;
    }
    TOTLFDebugVariation* LastVariation() const { return fLastVariation; }
    // Where texts go: inside a context rule its last lookup-sub, else its last lookup, else the rule;
    // otherwise the last lookup-sub, lookup or feature node, else the data node.
    TOTLFDebugActions* CurrentNode() const {
        // Most texts (a pair subtable's class-based matches at many glyphs) go into the open subtable's
        // node outside context rules: kept inline.
        if (fLastLookupSub != nullptr && fPendingSubLookup == nullptr && fPendingRuleSub == nullptr &&
            fLastContextRule == nullptr) [[likely]] {
            return fLastLookupSub;
        }
        return CurrentNodeAnyway();
    }
    // Where actions go: the open context rule's last lookup-sub node, else the data node's; or nil.
    TOTLFDebugLookupSub* CurrentLookupSub() const;

    // The tag given to the last StoreFeature; 0 before any, and after a StoreVariation.
    uint32_t LastFeatureTag() const { return fLastFeatureTag; }
    // The feature entry given to the last StoreFeature; nil as for LastFeatureTag.
    TOpenTypeFeatureEx* LastFeature() const { return fLastFeature; }
    TOpenTypeFeatureScript* Script() const { return fScript; }
    TOpenTypeFeatureLanguage* Language() const { return fLanguage; }
    TOpenTypeScriptTag ClusterScript() const { return fClusterScript; }

    // Whether Store operations append records (on when made). The state above is kept either way.
    bool RecordsEnabled() const { return fRecordsEnabled; }
    void SetRecordsEnabled(bool aValue) { fRecordsEnabled = aValue; }
    // The records so far. A shaping pass stores thousands of them and hardly anyone reads them, so they
    // are kept in a compact form and made into this list when asked for: ask again after storing more.
    const std::vector<TOTLFDebugRecord>& Records() const;
    int32_t RecordCount() const { return fEntryCount; }
    // The record at aIndex; an index outside the records raises EArgumentOutOfRangeException.
    const TOTLFDebugRecord& Record(int32_t aIndex) const;
    void ClearRecords();

private:
    // A record as stored. Most records name one object and nothing else: the other fields, when any is
    // set, are in the extras at Extra (-1 for none; ExtraAt). A record of a text the data keeps has no
    // object: its Object is the text and its Extra kKeptTextExtra (kClassMatchExtra for a class-based
    // match).
    struct TEntry {
        const void* Object;
        int32_t Extra;
        TOTLFDebugRecordKind Kind;
    };
    struct TExtra {
        const void* Object2;
        int32_t Index;
        uint32_t Tag;
    };
    // An entry of this kind stands for the records of rules tried (StoreContextRulesTried): its Object is
    // their count and its Extra the first of them in fTriedRules.
    static constexpr auto kRulesTried = static_cast<TOTLFDebugRecordKind>(0xFF);
    // An entry of this kind stands for the records of tries (StoreLookupSubsTried) at Extra glyphs in a
    // row: its Object is their index in fTryLists.
    static constexpr auto kLookupTries = static_cast<TOTLFDebugRecordKind>(0xFE);
    // A try as kept: the subtable and Count rules from First of fTriedRules.
    struct TTryItem {
        const TAbstractFeatureSetLookupSub* LookupSub;
        uint32_t First;
        uint32_t Count;
    };
    // The tries at one glyph: Count items from First of fTryItems, which make Records records. When the
    // first subtable opens a node, they make Nodes nodes, SubNodes of them subtables, the last of these
    // at item LastItem and node LastNode of them.
    struct TTryList {
        uint32_t First;
        uint32_t Count;
        uint32_t Records;
        int32_t Nodes;
        uint32_t SubNodes;
        uint32_t LastItem;
        int32_t LastNode;
        // The same when they follow on themselves, whose last subtable is then the open one.
        int32_t AgainNodes;
        uint32_t AgainSubNodes;
        int32_t AgainLastNode;
    };
    // The list of tries given last at an address with a number (StoreLookupSubsTried's aRows), to the
    // trace data whose tables' number is Owner (TryOwner).
    struct TTryRows {
        const TOTLFDebugLookupTry* Data = nullptr;
        size_t Size = 0;
        uint64_t Rows = 0;
        uint32_t List = 0;
        uint64_t Owner = 0;
        // The slot holds aTries, given with the number aRows, for the data whose tables' number is aOwner.
        bool Holds(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows, uint64_t aOwner) const {
            return Rows == aRows && Data == aTries.data() && Size == aTries.size() && Owner == aOwner;
        }
    };
    // The index in fTryLists of aTries, stored unless they are already.
    uint32_t TryListOf(std::span<const TOTLFDebugLookupTry> aTries);
    // The number the next internal index will have.
    int32_t PeekInternalIndex() const;
    // StoreLookupSubsTried one try after the other.
    void StoreTriesOneByOne(std::span<const TOTLFDebugLookupTry> aTries);
    // The common record, naming at most one object: kept inline, it is stored millions of times a pass.
    [[gnu::always_inline]] void AddRecord(TOTLFDebugRecordKind aKind, const void* aObject = nullptr) {
        if (fEntryNext == fEntryEnd) {
            AddEntryBlock();
        }
        *fEntryNext++ = {aObject, -1, aKind};
        ++fEntryCount;
    }
    void AddRecord(TOTLFDebugRecordKind aKind, const void* aObject, const void* aObject2, int32_t aIndex,
                   uint32_t aTag);
    void AddEntryBlock();
    // The index of the entry stored next.
    int32_t NextEntryIndex() const { return fEntryBase + static_cast<int32_t>(fEntryNext - fEntryBlockStart); }
    // The entry at aIndex, one stored already.
    const TEntry& EntryAt(int32_t aIndex) const;
    // The one entry of aCount rules tried from aFirst of fTriedRules. Each rule is pushed on the stack of
    // open rules and taken off again: the cursors stay as they are.
    void AddRulesTriedRecord(uint32_t aFirst, int32_t aCount) {
        AddRecord(kRulesTried, reinterpret_cast<const void*>(static_cast<uintptr_t>(aCount)));
        fEntryNext[-1].Extra = static_cast<int32_t>(aFirst);
        fEntryCount += 2 * aCount - 1;
    }
    // The first of aCount internal indexes taken at once.
    int32_t NextInternalIndexes(int32_t aCount);
    // The record of aText followed by aKeptTail (kept already) or by aNames, which the data keeps;
    // returns the text kept (recording on).
    const TOTLFDebugKeptText* AddTextRecord(TOTLFDebugRecordKind aKind, std::u16string_view aText,
                                            std::u16string_view aKeptTail = {},
                                            const TOTLFDebugGlyphNames* aNames = nullptr);
    // An info node under aParent showing aText, kept by the data.
    std::unique_ptr<TOTLFDebugInfo> MakeTextNode(TOTLFDebugBase* aParent, const TOTLFDebugKeptText* aText,
                                                 TOTLFDebugMessageType aType);
    void StoreText(TOTLFDebugRecordKind aKind, TOTLFDebugMessageType aType, std::u16string_view aText);
    void StoreGroupText(TOTLFDebugGeneric*& aGroup, const char16_t* aTitle, std::u16string_view aInfo);
    template <class T, class... A> std::unique_ptr<T> MakeNode(TOTLFDebugBase* aParent, A&&... aArgs);
    // The open context rule is still the compact last child of fPendingRuleSub: before anything reads
    // the cursors or stores into the rule, it becomes a node.
    void MakePendingRule() const {
        if (fPendingRuleSub != nullptr) {
            const_cast<TOTLFDebugData*>(this)->MakePendingRuleNode();
        }
    }
    void MakePendingRuleNode();
    // CurrentNode in every case.
    TOTLFDebugActions* CurrentNodeAnyway() const;
    // StoreLookupSub and StoreContextRulesTried in every case.
    void StoreLookupSubAnyway(TAbstractFeatureSetLookupSub* aLookupSub);
    void StoreContextRulesTriedAnyway(std::span<TContextRule* const> aRules);
    // aCount rules from aFirst of fTriedRules numbered from aInternalIndex, in the open subtable made a
    // node.
    void StoreRulesInOpenSub(uint32_t aFirst, int32_t aCount, int32_t aInternalIndex);
    // aRules stored in the open compact subtable: they follow on its records, else it becomes a node first.
    void StoreRulesInCompactSub(std::span<TContextRule* const> aRules) {
        const uint32_t first = TriedRulesFirst(aRules);
        const auto count = static_cast<int32_t>(aRules.size());
        const int32_t entry = NextEntryIndex();
        AddRulesTriedRecord(first, count);
        const int32_t internalIndex = NextInternalIndexes(count);
        if (!fPendingSubLookup->ExtendLastSub(entry, internalIndex, count)) {
            StoreRulesInOpenSub(first, count, internalIndex);
        }
    }
    // The open subtable outside any context rule is still the compact last child of fPendingSubLookup:
    // before anything reads the cursors or stores into it, it becomes a node.
    void MakePendingSub() const {
        if (fPendingSubLookup != nullptr) {
            const_cast<TOTLFDebugData*>(this)->MakePendingSubNode();
        }
    }
    void MakePendingSubNode();
    // Leaves the open subtable outside any context rule, compact or not.
    void CloseLookupSub() {
        fLastLookupSub = nullptr;
        fPendingSubLookup = nullptr;
    }

    TScriptSegment* fSegment = nullptr;
    // The run's trace generation the segment belongs to; a cleared run no longer holds the segment.
    uint64_t fGeneration = 0;
    int32_t fOwnCounter = 0;
    TOTLFDebugFeature* fLastFeatureNode = nullptr;
    TOTLFDebugLookup* fLastLookup = nullptr;
    TOTLFDebugLookupSub* fLastLookupSub = nullptr;
    TOTLFDebugContextRule* fLastContextRule = nullptr;
    TOTLFDebugVariation* fLastVariation = nullptr;
    TOTLFDebugGeneric* fNormalization = nullptr;
    TOTLFDebugGeneric* fInvalidCombiningMarks = nullptr;
    TOTLFDebugGeneric* fCharacterLevelMirroring = nullptr;
    // The open context rules around the open one (fLastContextRule), innermost last.
    std::vector<TOTLFDebugContextRule*> fStack;
    // Not nil: the open context rule, which fLastContextRule names once it is a node.
    TOTLFDebugLookupSub* fPendingRuleSub = nullptr;
    // Not nil: the lookup node whose last child is the open subtable (fPendingSub), which fLastLookupSub
    // names once it is a node.
    TOTLFDebugLookup* fPendingSubLookup = nullptr;
    TAbstractFeatureSetLookupSub* fPendingSub = nullptr;
    friend class TOTLFDebugLookupSub;
    friend class TOTLFDebugLookup;

    TOpenTypeFeatureScript* fScript = nullptr;
    TOpenTypeFeatureLanguage* fLanguage = nullptr;
    TOpenTypeScriptTag fClusterScript;
    TOpenTypeFeatureEx* fLastFeature = nullptr;
    uint32_t fLastFeatureTag = 0;
    bool fRecordsEnabled = true;
    // The stored records, in blocks that never move (growing in size), the last filled up to fEntryNext.
    // Most traces hold a few records, which the data holds in place (fFirstEntries); then the small
    // blocks come from the node pool, the large ones (above kPooledEntries) from the heap.
    struct TEntryBlock {
        TEntry* Entries;
        int32_t Size;
    };
    static constexpr int32_t kFirstEntries = 8;
    static constexpr int32_t kPooledEntries = 256;
    TEntry fFirstEntries[kFirstEntries];
    std::vector<TEntryBlock, TOTLFDebugAllocator<TEntryBlock>> fEntryBlocks;
    void FreeEntryBlocks() noexcept;
    // aDo(entries, count) for each block, fFirstEntries first, with the entries stored in it.
    template <class F> void ForEachEntryBlock(F&& aDo) const {
        aDo(static_cast<const TEntry*>(fFirstEntries),
            fEntryBlocks.empty() ? static_cast<int32_t>(fEntryNext - fFirstEntries) : kFirstEntries);
        for (size_t i = 0; i < fEntryBlocks.size(); ++i) {
            const TEntryBlock& block = fEntryBlocks[i];
            aDo(static_cast<const TEntry*>(block.Entries),
                i + 1 == fEntryBlocks.size() ? static_cast<int32_t>(fEntryNext - block.Entries) : block.Size);
        }
    }
    TEntry* fEntryNext = fFirstEntries;
    TEntry* fEntryEnd = fFirstEntries + kFirstEntries;
    // The first entry of the last block, and the entries before it.
    TEntry* fEntryBlockStart = fFirstEntries;
    int32_t fEntryBase = 0;
    int32_t fEntryCount = 0;
    static constexpr int32_t kKeptTextExtra = -2;
    // The first extras in place (most traces store the script and language alone), then fMoreExtras.
    static constexpr int32_t kFirstExtras = 2;
    TExtra fFirstExtras[kFirstExtras];
    int32_t fExtraCount = 0;
    std::vector<TExtra, TOTLFDebugAllocator<TExtra>> fMoreExtras;
    const TExtra& ExtraAt(int32_t aIndex) const {
        return aIndex < kFirstExtras ? fFirstExtras[aIndex]
                                     : fMoreExtras[static_cast<size_t>(aIndex - kFirstExtras)];
    }
    // Room for aSize bytes, aligned for a pointer, as long as the data lives, for what needs no destructor
    // and goes with the data, not with ClearRecords (the nodes still show it): every text stored, each
    // once for its record and its node, and the class-based matches. Made one after the other in chunks
    // of the node pool, which the data frees (newest first, each chunk's first word the one before):
    // a line's trace keeps a few dozen of them, each freed by itself would be a walk through memory
    // long out of the caches. Room in the chunk being filled is taken inline.
    [[gnu::always_inline]] void* KeepBytes(size_t aSize) {
        const size_t size = (aSize + alignof(void*) - 1) & ~(alignof(void*) - 1);
#ifndef QM_OTLF_DEBUG_HEAP
        if (static_cast<size_t>(fKeptEnd - fKeptNext) >= size) [[likely]] {
            void* result = fKeptNext;
            fKeptNext += size;
            return result;
        }
#endif
        return KeepBytesInNewChunk(size);
    }
    // KeepBytes of aSize (aligned) bytes where the chunk being filled has no room for them.
    void* KeepBytesInNewChunk(size_t aSize);
    static constexpr size_t kKeptChunk = 4096;
    static constexpr size_t kFirstKeptChunk = 256;
    static constexpr size_t kKeptChunkHead = 16;
    void* fKeptChunks = nullptr;
    size_t fKeptChunkSize = 0;
    char* fKeptNext = nullptr;
    char* fKeptEnd = nullptr;
    TOTLFDebugGlyphNames* fGlyphNames = nullptr;
    // aText followed by aKeptTail, a part of a text kept already, or by aNames.
    TOTLFDebugKeptText* KeepText(std::u16string_view aText, std::u16string_view aKeptTail,
                                 const TOTLFDebugGlyphNames* aNames);
    // A record of a class-based match (StoreClassBasedMatch) has it as its Object and kClassMatchExtra as
    // its Extra.
    static constexpr int32_t kClassMatchExtra = -3;
    // fEntries made into records, as far as read, and how many entries that was.
    mutable std::vector<TOTLFDebugRecord> fRecords;
    mutable int32_t fEntriesRead = 0;
    // The context rules of compact records and of compact children of the tree, in order of storing. A
    // list stored again as it was is not stored twice. In the node pool: every segment grows one.
    std::vector<TContextRule*, TOTLFDebugAllocator<TContextRule*>> fTriedRules;
    // Lists of rules stored in fTriedRules (their address and length where they were read, and where
    // they are), looked up by address, for the data whose rule lists' number is Owner (RuleOwner).
    struct TTriedRuleList {
        TContextRule* const* Data = nullptr;
        uint32_t Count = 0;
        uint32_t First = 0;
        uint64_t Owner = 0;
    };
    static constexpr size_t kTriedRuleLists = 64;
    // Where in fTriedRules aRules is, after storing it there unless it is already.
    uint32_t TriedRulesFirst(std::span<TContextRule* const> aRules) {
        const uint64_t hash = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(aRules.data())) * 0x9E3779B97F4A7C15u;
        const uint64_t owner = RuleOwner();
        TTriedRuleList& list = StoreTables().RuleLists[hash >> 58];
        if (list.Owner == owner && list.Data == aRules.data() && list.Count == aRules.size() &&
            std::equal(aRules.begin(), aRules.end(), fTriedRules.begin() + list.First)) {
            return list.First;
        }
        return AddTriedRules(aRules, list);
    }
    uint32_t AddTriedRules(std::span<TContextRule* const> aRules, TTriedRuleList& aList);
    // The tries stored, and lists of them looked up by a hash of their content (index + 1; 0 none).
    std::vector<TTryItem, TOTLFDebugAllocator<TTryItem>> fTryItems;
    std::vector<TTryList, TOTLFDebugAllocator<TTryList>> fTryLists;
    // What the first list kept makes room for: a line's subtables make a few dozen.
    static constexpr size_t kFirstTryItems = 32;
    static constexpr size_t kFirstTryLists = 8;
    static constexpr size_t kTryListSlots = 64;
    static constexpr size_t kTryRowSlots = 32;
    // A list of tries by the hash of its content: its index + 1 (0: none) in the data whose tables'
    // number is Owner.
    struct TTryListSlot {
        uint64_t Owner = 0;
        uint32_t List = 0;
    };
    // The tables the trace data written on a thread look their lists of tries, rows of tries and lists of
    // rules up in while they are written. One set per thread serves every data written on it: each
    // entry names the data it belongs to by a number no other data has, so that new data finds the
    // tables empty without making or clearing them (every segment of every line is new data), and an
    // entry of other data is only ever passed over.
    struct TStoreTables {
        TTryListSlot ListSlots[kTryListSlots];
        TTryRows Rows[kTryRowSlots];
        TTriedRuleList RuleLists[kTriedRuleLists];
    };
    static TStoreTables& StoreTables() {
        static constinit thread_local TStoreTables tTables;
        return tTables;
    }
    // A number for the tables no other data of the process has had (never 0).
    static uint64_t NewTablesOwner();
    // The numbers of this data's entries in the tables: those of lists and rows of tries, taken again
    // when the records are cleared (ClearRecords), and those of its lists of rules (0: none taken yet).
    uint64_t fTryOwner = 0;
    uint64_t fRuleOwner = 0;
    static uint64_t TakenOwner(uint64_t& aOwner) {
        if (aOwner == 0) [[unlikely]] {
            aOwner = NewTablesOwner();
        }
        return aOwner;
    }
    uint64_t TryOwner() { return TakenOwner(fTryOwner); }
    uint64_t RuleOwner() { return TakenOwner(fRuleOwner); }
    // The slot a row of tries is kept in, by its address and length.
    static TTryRows& TryRowsSlot(std::span<const TOTLFDebugLookupTry> aTries) {
        const auto key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(aTries.data())) ^ aTries.size();
        return StoreTables().Rows[key * 0x9E3779B97F4A7C15u >> 59];
    }
    // The last record of tries stored: while it is the last record, the same tries at the next glyph go
    // into it. Nil once a subtable in it became a node.
    TEntry* fLastTries = nullptr;
    // What StoreLookupSubsTried was given for it, when it stored them compact in the open subtable.
    const TOTLFDebugLookupTry* fLastTriesData = nullptr;
    size_t fLastTriesSize = 0;
    uint64_t fLastTriesRows = 0;
    // The last record is the tries stored last, which the same tries at the next glyph may go on.
    bool LastRecordIsTries() const { return fLastTries != nullptr && fLastTries + 1 == fEntryNext; }
    // What a record of tries names: the index of their list in fTryLists.
    static const void* TryListObject(uint32_t aList) {
        return reinterpret_cast<const void*>(static_cast<uintptr_t>(aList));
    }
    // A record of the tries of list aList at the next aTimes glyphs, which becomes fLastTries.
    void AddTriesRecord(uint32_t aList, int32_t aTimes) {
        AddRecord(kLookupTries, TryListObject(aList));
        fLastTries = fEntryNext - 1;
        fLastTries->Extra = aTimes;
        fEntryCount += aTimes * static_cast<int32_t>(fTryLists[aList].Records) - 1;
    }
    // The last record is of the tries of list aList and was not read yet: the same tries at the next glyph
    // may go on in it.
    bool LastTriesMayGoOn(uint32_t aList) const {
        return LastRecordIsTries() && fLastTries->Object == TryListObject(aList) &&
               NextEntryIndex() - 1 >= fEntriesRead;
    }
    // fLastTries, of list aList, takes the same tries at the next aTimes glyphs.
    void ExtendLastTries(uint32_t aList, int32_t aTimes) {
        fLastTries->Extra += aTimes;
        fEntryCount += aTimes * static_cast<int32_t>(fTryLists[aList].Records);
    }
    // The tries at the next aTimes glyphs when the last record cannot take them: stored at the first glyph
    // (and at all of them, where the same follow in the same node). Returns the glyphs stored.
    int32_t StoreTriesFirstTime(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows, int32_t aTimes);
    // The same tries at the next aTimes glyphs, in a row with fLastTries: true when stored.
    bool StoreTriesAgain(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows, int32_t aTimes);
    // The tries at the next aTimes glyphs in the open subtable's node, when they are that subtable again
    // (and its rules) and were stored with the same number before: after the record of the same tries at
    // the glyph before (unless read since), else in a record of their own. True when stored; nothing it
    // changes changes whether the next glyphs go the same way.
    bool StoreTriesInOpenNode(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows, int32_t aTimes) {
        if (aRows == 0 || aTimes <= 0 || fTryOwner == 0 || fLastLookupSub == nullptr ||
            fPendingSubLookup != nullptr || fPendingRuleSub != nullptr || fLastContextRule != nullptr) {
            return false;
        }
        const TTryRows& rows = TryRowsSlot(aTries);
        if (!rows.Holds(aTries, aRows, fTryOwner)) {
            return false;
        }
        if (fTryLists[rows.List].SubNodes != 1 || aTries.front().LookupSub != fLastLookupSub->LookupSub()) {
            return false;
        }
        StoreTriesInNode(rows.List, aTimes);
        return true;
    }
    // The tries of list aList at the next aTimes glyphs, all of them the open subtable's node again (and
    // its rules): after the record of the same list at the glyph before (unless read since), else in a
    // record of their own.
    void StoreTriesInNode(uint32_t aList, int32_t aTimes) {
        const TTryList& list = fTryLists[aList];
        if (LastTriesMayGoOn(aList)) {
            ExtendLastTries(aList, aTimes);
        } else {
            AddTriesRecord(aList, aTimes);
        }
        fLastTriesRows = 0;
        if (list.Nodes > 1) {
            DeferRulesInNode(list, aTimes);
        }
    }
    // The tries at the next aTimes glyphs where they are the open compact subtable again (and its rules),
    // stored with the same number before, and its lookup's compact children end at the last record: one
    // record of them, taken into the children's last entry. True when stored; the same as storing them
    // at the first glyph and going on with StoreTriesAgain at the others.
    bool StoreTriesInCompactSub(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows, int32_t aTimes) {
        TOTLFDebugLookup* lookup = fPendingSubLookup;
        if (aRows == 0 || aTimes <= 0 || fTryOwner == 0 || lookup == nullptr ||
            !lookup->fHasDeferredChildren || fPendingRuleSub != nullptr || fLastContextRule != nullptr ||
            aTries.front().LookupSub != fPendingSub || lookup->fDeferredSubs.empty() || LastRecordIsTries()) {
            return false;
        }
        const TTryRows& rows = TryRowsSlot(aTries);
        if (!rows.Holds(aTries, aRows, fTryOwner)) {
            return false;
        }
        const TTryList& list = fTryLists[rows.List];
        if (list.SubNodes != 1) {
            return false;
        }
        // The subtable goes on at every glyph: each opens the nodes of its rules alone.
        const int32_t nodes = list.Nodes - 1;
        const int32_t entry = NextEntryIndex();
        TOTLFDebugLookup::TDeferredSubs& last = lookup->fDeferredSubs.back();
        if (last.EntryEnd != entry || last.EndItem != 0 ||
            (nodes > 0 && last.NextIndex != PeekInternalIndex()) ||
            last.Position + last.Count != lookup->fActions.size() + lookup->fDeferredCount) {
            return false;
        }
        last.EntryEnd = entry + 1;
        last.NextIndex += aTimes * nodes;
        AddTriesRecord(rows.List, aTimes);
        if (nodes > 0) {
            NextInternalIndexes(aTimes * nodes);
        }
        fLastTriesData = aTries.data();
        fLastTriesSize = aTries.size();
        fLastTriesRows = aRows;
        return true;
    }
    // StoreLookupSubsTried where neither StoreTriesInOpenNode nor StoreTriesInCompactSub can store the tries.
    void StoreLookupSubsTriedApart(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows,
                                   int32_t aTimes);
    // The rules of a list of tries stored in the open subtable's node, for aTimes glyphs in a row.
    void DeferRulesInNode(const TTryList& aList, int32_t aTimes = 1);
};

} // namespace qm
