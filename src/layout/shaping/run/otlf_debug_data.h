#pragma once
// The shaping trace of one script segment, TOTLFDebugData, written by the engine, the feature set and the
// lookups while the segment is shaped: its Store operations grow the segment's tree of trace nodes
// (otlf_debug_nodes.h), and each also appends one flat record (Records), the form tests and tools read
// in order; neither changes shaping.
//
// Besides the records the trace keeps the little state that shaping itself reads back: the script and
// language system chosen for the segment and the feature stored last. LastFeatureTag is what the run
// pass hands to DoProcess and what the 'rand' test of a lookup looks at, so it is kept even when
// recording is switched off.

#include "fontdata/unicode/script_tags.h"
#include "layout/shaping/run/otlf_debug_nodes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TOpenTypeFeatureEx;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TScriptSegment;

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

// A subtable of a lookup tried at a glyph that got nothing there, and the context rules it tried, each
// begun and ended with nothing between (none for other kinds of subtable). Trivial to make, so that a
// pass can keep a row of them without setting them up when the trace is off.
struct TOTLFDebugLookupTry {
    TAbstractFeatureSetLookupSub* LookupSub;
    TContextRule* const* Rules;
    uint32_t RuleCount;

    std::span<TContextRule* const> RuleSpan() const { return {Rules, RuleCount}; }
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
        // Not nil: the items are these, kept by the thread's table of tries (fSharedTries holds them),
        // and not in fTryItems; their rules are from RuleBase on, an index of TriedRuleAt.
        const TTryItem* SharedItems;
        uint32_t RuleBase;
    };
    // Item aIndex of aList, and where in fTriedRules its rules begin.
    const TTryItem& TryItemAt(const TTryList& aList, uint32_t aIndex) const {
        return aList.SharedItems != nullptr ? aList.SharedItems[aIndex] : fTryItems[aList.First + aIndex];
    }
    static uint32_t TryItemRules(const TTryList& aList, const TTryItem& aItem) {
        return aList.RuleBase + aItem.First;
    }
    // The rule stored at aIndex: below kSharedRulesBase of fTriedRules, from there on of the kept lists
    // of tries this data shares (fSharedTries), which keep their rules themselves.
    static constexpr uint32_t kSharedRulesBase = uint32_t{1} << 31;
    TContextRule* TriedRuleAt(uint32_t aIndex) const {
        if (aIndex < kSharedRulesBase) [[likely]] {
            return fTriedRules[aIndex];
        }
        return SharedRuleAt(aIndex);
    }
    TContextRule* SharedRuleAt(uint32_t aIndex) const;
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
    // TryListOf of tries given with the number aRows (not 0): a list worked out once on this thread is
    // kept, with its rules, and shared by the next data the same tries are stored in, which copies
    // neither (every segment of every line is new data, and a long lookup's rows of tries take hundreds
    // of items).
    uint32_t TryListOfRows(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows);
    struct TKeptTryList;
    static TKeptTryList& KeptTryListSlot(const TOTLFDebugLookupTry* aData, size_t aSize, uint64_t aRows);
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
    int32_t NextEntryIndex() const {
        return fEntryBase + static_cast<int32_t>(fEntryNext - fEntryBlockStart);
    }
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
        const uint64_t hash =
            static_cast<uint64_t>(reinterpret_cast<uintptr_t>(aRules.data())) * 0x9E3779B97F4A7C15u;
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
    // The thread's kept lists of tries that lists of this data name (TTryList::SharedItems), each with
    // the index its rules take from (kSharedRulesBase on, one after the other): a long lookup's row of
    // tries, the same in every segment, is copied into none, neither its items nor its rules. They stay
    // as long as the data does, since nodes made compact name their rules by these indexes.
    struct TSharedTries;
    struct TSharedTriesRef {
        std::shared_ptr<const TSharedTries> Tries;
        uint32_t RuleBase;
    };
    std::vector<TSharedTriesRef, TOTLFDebugAllocator<TSharedTriesRef>> fSharedTries;
    uint32_t fNextSharedRule = kSharedRulesBase;
    // What the first list kept makes room for: a line's subtables make a few dozen, and its lookups try a
    // few dozen rows.
    static constexpr size_t kFirstTryItems = 32;
    static constexpr size_t kFirstTryLists = 40;
    static constexpr size_t kTryListSlots = 64;
    static constexpr unsigned kTryRowSlotBits = 10;
    static constexpr size_t kTryRowSlots = size_t{1} << kTryRowSlotBits;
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
    uint64_t TryOwner() {
        return TakenOwner(fTryOwner);
    }
    uint64_t RuleOwner() {
        return TakenOwner(fRuleOwner);
    }
    // The slot a row of tries is kept in, by its number, address and length: 64 lists in a row, each
    // with room for 16 of its rows.
    static TTryRows& TryRowsSlot(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows) {
        return StoreTables().Rows[RowsSlotIndex(aTries.data(), aTries.size(), aRows, kTryRowSlotBits, 4)];
    }
    // Where in a table of 2^aBits slots the rows of tries at aData, aSize long, given with the number
    // aRows are kept. The numbers are handed out one after the other, a list's rows with one number:
    // each number has a group of 2^aWayBits neighbouring slots, which the rows of its list (the whole
    // list, and the rows between the subtables tried at a glyph) share by their address. So the lists a
    // line's lookups try, numbered as they were first shaped, never take one another's slots until there
    // are more of them than groups, whatever their addresses.
    static size_t RowsSlotIndex(const TOTLFDebugLookupTry* aData, size_t aSize, uint64_t aRows,
                                unsigned aBits, unsigned aWayBits) {
        const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(aData)) ^ aSize;
        const uint64_t way = address * 0x9E3779B97F4A7C15u >> (64 - aWayBits);
        return static_cast<size_t>(((aRows << aWayBits) | way) & ((uint64_t{1} << aBits) - 1));
    }
    // The last record of tries stored: while it is the last record, the same tries at the next glyph go
    // into it. Nil once a subtable in it became a node.
    TEntry* fLastTries = nullptr;
    // What StoreLookupSubsTried was given for it, when it stored them compact in the open subtable.
    const TOTLFDebugLookupTry* fLastTriesData = nullptr;
    size_t fLastTriesSize = 0;
    uint64_t fLastTriesRows = 0;
    // The last record is the tries stored last, which the same tries at the next glyph may go on.
    bool LastRecordIsTries() const {
        return fLastTries != nullptr && fLastTries + 1 == fEntryNext;
    }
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
        const TTryRows& rows = TryRowsSlot(aTries, aRows);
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
        const TTryRows& rows = TryRowsSlot(aTries, aRows);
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
