#pragma once
// The nodes of the shaping trace: a tree per glyph run (TOTLFDebugRoot) with one TOTLFDebugData per script
// segment (otlf_debug_data.h). Under a segment's data lie its features, their lookups and subtables, the
// context rules that matched and the actions (single, pair, mark, substitution) that changed glyphs;
// texts (info, warnings, errors) sit at the node being worked on. Node texts are made only when shown
// (DisplayName).
//
// Nodes are numbered in order of making (InternalIndex, per run from 1 after each ClearAndInit) so that
// the layout debugger can stop shaping after a given node (the run's break point) and colour the tree.
// A cleared tree is freed later, at a later clear of its run or on the garbage collector's thread,
// while a view may still be painting it: a node's destructor frees its own subtree and touches nothing
// else.

#include "foundation/base_object.h"
#include "layout/shaping/run/otlf_debug_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TGlyphContainer;
class TGlyphPositioning;
class TGlyphRun;
class TAbstractFeatureSetLookupSub;
class TContextRule;
class TOpenTypeFeature;
class TOpenTypeFeatureVariation;

enum class TOTLFDebugMessageType : uint8_t { dmtPlain, dmtInfo, dmtHint, dmtWarning, dmtError };
enum class TBreakPointState : uint8_t { bpsNone, bpsProcessed, bpsAtBreakPoint, bpsIgnored };

struct TOTLFDebugClassMatch;
class TOTLFDebugContextRule;
class TOTLFDebugData;
class TOTLFDebugLookupSub;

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
        // A node that gets children mostly gets a few (a feature's lookups, a lookup's subtables): room
        // for them at once rather than growing one by one.
        if (fActions.capacity() == 0) {
            fActions.reserve(4);
        }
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

// Context rules tried that got nothing, in compact form: Count rules from First of the trace data's
// tried rules (TOTLFDebugData::TriedRuleAt), Repeats times over (a subtable tries all its rules at
// each glyph that starts none of them), numbered from InternalIndex. Repeats 0: none.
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

} // namespace qm
