/*
 * Keeps a trace of what shaping does to one segment in two forms: a flat log of small entries and
 * a tree of nodes for display. A Store method appends an entry, then uses the cursors for the last
 * feature, lookup, subtable and context rule to find where its node hangs, and moves them.
 * Subtables and rules that were merely tried stay compact ranges until something is stored into
 * them or their parent's children are read, yet their node numbers are taken at once, so numbering
 * does not depend on when nodes are made. Start has to open each pass, because it resets the
 * cursors. Records() expands the log into full records on demand.
 */
#include "layout/shaping/run/otlf_debug_data.h"

#include "fontdata/unicode/script_tags.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_application.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/format.h"
#include "rtl/lists.h"
#include "rtl/strings.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <utility>

namespace qm {

// The node starts with number 0 and gets a real one from Start. The run's generation is remembered
// so that Segment() can tell later whether the run was cleared since.
TOTLFDebugData::TOTLFDebugData(TGlyphRun* aRoot, TOTLFDebugBase* aParent)
    : TOTLFDebugActions(aRoot, aParent, 0), fGeneration(aRoot != nullptr ? aRoot->TraceGeneration() : 0) {}

// Frees by hand what was taken as raw memory: the entry blocks, the chunks of kept bytes and the
// glyph name lists.
TOTLFDebugData::~TOTLFDebugData() {
    FreeEntryBlocks();
    // The nodes showing the texts are children, freed after this body; their destructors do not read them.
    for (void* chunk = fKeptChunks; chunk != nullptr;) {
        // The link to the next chunk lies in the chunk's own first bytes, so it has to be read
        // before the chunk is freed.
        void* next = *static_cast<void**>(chunk);
        OTLFDebugFree(chunk);
        chunk = next;
    }
    // NewGlyphNames built these with placement new, so each needs its destructor called before its
    // memory goes back, and its Next read before either.
    for (TOTLFDebugGlyphNames* names = fGlyphNames; names != nullptr;) {
        TOTLFDebugGlyphNames* next = names->Next;
        names->~TOTLFDebugGlyphNames();
        OTLFDebugFree(names);
        names = next;
    }
}

uint64_t TOTLFDebugData::NewTablesOwner() {
    // Data is written on several threads.
    static std::atomic<uint64_t> last{0};
    // Numbers start at 1, which leaves 0 to mean no owner, the value ClearRecords resets fTryOwner
    // to. Relaxed order is enough, since the numbers need only differ and guard no other data.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TOTLFDebugData::FreeEntryBlocks() noexcept {
    for (const TEntryBlock& block : fEntryBlocks) {
        // The block's size tells how it was allocated. This test has to stay the same as the one
        // in AddEntryBlock, or pool memory would go to delete[] or the reverse.
        if (block.Size <= kPooledEntries) {
            OTLFDebugFree(block.Entries);
        } else {
            delete[] block.Entries;
        }
    }
    fEntryBlocks.clear();
}

// Returns aSize bytes that live as long as this data, from a new chunk. Chunks form a list through
// a pointer in their head, which the destructor walks.
void* TOTLFDebugData::KeepBytesInNewChunk(size_t aSize) {
#ifndef QM_OTLF_DEBUG_HEAP
    // The chunks grow, from room for the two texts of a segment whose lookups store nothing (a line
    // without features) to kKeptChunk. What does not fit an empty chunk gets one of its own; the chunk
    // being filled stays the one.
    const size_t chunkSize = std::min(kKeptChunk, fKeptChunkSize == 0 ? kFirstKeptChunk : 2 * fKeptChunkSize);
    // The head is subtracted from the chunk size rather than added to aSize, so that a huge aSize
    // cannot wrap around and seem to fit.
    const bool own = aSize > chunkSize - kKeptChunkHead;
#else
    // Under AddressSanitizer each in a chunk of its own, so that it sees each.
    const size_t chunkSize = 0;
    const bool own = true;
#endif
    // A chunk of its own is exactly the head plus the bytes asked for; a shared one has the full
    // chunk size, with the rest left for later calls.
    auto* chunk = static_cast<char*>(OTLFDebugAllocate(own ? kKeptChunkHead + aSize : chunkSize));
    *reinterpret_cast<void**>(chunk) = fKeptChunks;
    fKeptChunks = chunk;
    // Only a shared chunk moves the fill position and the growth size. After an oversized request
    // the room left in the earlier chunk goes on being used.
    if (!own) {
        fKeptNext = chunk + kKeptChunkHead + aSize;
        fKeptEnd = chunk + chunkSize;
        fKeptChunkSize = chunkSize;
    }
    return chunk + kKeptChunkHead;
}

// Keeps a header and a copy of aText behind it in one piece. The tail and the glyph names are only
// pointed to, so they must live as long as the kept text is read.
TOTLFDebugKeptText* TOTLFDebugData::KeepText(std::u16string_view aText, std::u16string_view aKeptTail,
                                             const TOTLFDebugGlyphNames* aNames) {
    // The characters start directly behind the header, so the header's size has to leave them
    // aligned.
    static_assert(sizeof(TOTLFDebugKeptText) % alignof(char16_t) == 0);
    auto* kept = static_cast<TOTLFDebugKeptText*>(
        KeepBytes(sizeof(TOTLFDebugKeptText) + aText.size() * sizeof(char16_t)));
    *kept = {aKeptTail.data(), aNames, static_cast<uint32_t>(aText.size()),
             static_cast<uint32_t>(aKeptTail.size())};
    TOTLFDebugGlyphNames::CopyName(reinterpret_cast<char16_t*>(kept + 1), aText.data(), aText.size());
    return kept;
}

// With a run, all its segments draw from one sequence, so numbers are unique across the whole
// trace. Data without a run counts on its own from fOwnCounter.
int32_t TOTLFDebugData::NextInternalIndex() {
    return fRoot != nullptr ? fRoot->NextDebugIndex() : ++fOwnCounter;
}

template <class T, class... A>
std::unique_ptr<T> TOTLFDebugData::MakeNode(TOTLFDebugBase* aParent, A&&... aArgs) {
    // The number is taken as the node is made, so a parent has to be made before its children to
    // get the lower number.
    return std::make_unique<T>(fRoot, aParent, NextInternalIndex(), std::forward<A>(aArgs)...);
}

void TOTLFDebugData::Start() {
    // The data node itself takes a number at each pass, also with recording off, so a run's
    // numbering moves on either way.
    fInternalIndex = NextInternalIndex();
    // Every pass stores a few entries into the data node (the glyph names before and after, at least):
    // room for them at once rather than growing there.
    if (fRecordsEnabled && fActions.capacity() == 0) {
        fActions.reserve(4);
    }
    // The cursors belong to one pass; the view may have pruned the nodes they named since the last one.
    fLastFeatureNode = nullptr;
    fLastLookup = nullptr;
    fLastLookupSub = nullptr;
    fLastContextRule = nullptr;
    fLastVariation = nullptr;
    fNormalization = nullptr;
    fInvalidCombiningMarks = nullptr;
    fCharacterLevelMirroring = nullptr;
    fStack.clear();
    // A rule or subtable left open stays where it is in the tree, compact or not.
    fPendingRuleSub = nullptr;
    fPendingSubLookup = nullptr;
    fPendingSub = nullptr;
}

// Hands out the segment only while the run is still in the generation this data was made in. Data
// made in generation 2 gives nil once the run has reached 3, instead of a pointer to a freed
// segment.
TScriptSegment* TOTLFDebugData::Segment() const {
    // A segment of a run lives until the run is cleared; a segment's own trace lives no longer than it.
    if (fRoot != nullptr && fRoot->TraceGeneration() != fGeneration) {
        return nullptr;
    }
    return fSegment;
}

void TOTLFDebugData::SetSegment(TScriptSegment* aSegment) {
    fSegment = aSegment;
}

std::u16string TOTLFDebugData::DisplayName() const {
    std::u16string text = Format(u"Cluster: %s - ", {ScriptCodeToName(fClusterScript.Signature)});
    if (fScript != nullptr && fLanguage != nullptr) {
        return text + u"using features from " + fScript->DisplayName() + u" " + fLanguage->DisplayName();
    }
    return text + u"no OpenType layout features available.";
}

// Turns the compact rule opened last into a node and makes it the current context rule.
// StoreBeginContextRule left fLastContextRule nil, so this has to run before anything is stored
// into the rule.
void TOTLFDebugData::MakePendingRuleNode() {
    TOTLFDebugLookupSub* sub = fPendingRuleSub;
    fPendingRuleSub = nullptr;
    fLastContextRule = sub->MakeLastDeferredRule(*this);
}

// Turns the open compact subtable into a node and makes that the current one.
void TOTLFDebugData::MakePendingSubNode() {
    TOTLFDebugLookup* lookup = fPendingSubLookup;
    fPendingSubLookup = nullptr;
    // The row of tries belongs to the compact form. With the cursor nil, StoreTriesAgain no longer
    // extends it behind the node's back.
    fLastTries = nullptr;
    fLastLookupSub = lookup->MakeLastDeferredSub(*this);
}

// Finds the deepest open node, where the next text belongs. Pending compact items become nodes
// first, because something is about to be stored into them.
TOTLFDebugActions* TOTLFDebugData::CurrentNodeAnyway() const {
    MakePendingRule();
    MakePendingSub();
    // Inside a context rule only the rule's own cursors count. The outer lookup and subtable
    // cursors stay set, but text stored now belongs to the nested level.
    if (fLastContextRule != nullptr) {
        if (fLastContextRule->fLastLookupSub != nullptr) {
            return fLastContextRule->fLastLookupSub;
        }
        if (fLastContextRule->fLastLookup != nullptr) {
            return fLastContextRule->fLastLookup;
        }
        return fLastContextRule;
    }
    if (fLastLookupSub != nullptr) {
        return fLastLookupSub;
    }
    if (fLastLookup != nullptr) {
        return fLastLookup;
    }
    if (fLastFeatureNode != nullptr) {
        return fLastFeatureNode;
    }
    // With nothing open the data node itself takes the text. The cast is needed because this
    // method is const while the caller appends to the result.
    return const_cast<TOTLFDebugData*>(this);
}

// Inside a context rule this is the rule's own nested subtable, which is nil until one is stored
// there, even though an outer subtable is open.
TOTLFDebugLookupSub* TOTLFDebugData::CurrentLookupSub() const {
    MakePendingRule();
    MakePendingSub();
    return fLastContextRule != nullptr ? fLastContextRule->fLastLookupSub : fLastLookupSub;
}

// Adds a block instead of growing one array, so entries stay where they are. fLastTries points
// straight at an entry and relies on that. Sizes double from kPooledEntries up to 16384.
void TOTLFDebugData::AddEntryBlock() {
    constexpr int32_t kLargest = 16384;
    static_assert(kPooledEntries * sizeof(TEntry) <= kOTLFDebugPooledSize);
    // After the few the data holds, as many as the pool takes at once, then more each time.
    const int32_t size =
        fEntryBlocks.empty() ? kPooledEntries : std::min(fEntryBlocks.back().Size * 2, kLargest);
    // Room in the list is made before the entries are allocated, so the push_back below cannot
    // throw and leak them.
    fEntryBlocks.reserve(fEntryBlocks.size() + 1);
    TEntry* entries =
        size <= kPooledEntries
            ? static_cast<TEntry*>(OTLFDebugAllocate(static_cast<size_t>(size) * sizeof(TEntry)))
            : new TEntry[static_cast<size_t>(size)];
    fEntryBlocks.push_back({entries, size});
    // Counts the old block as full, so a block may be added only when the last one has no room
    // left. It has to come before the three pointers move, as it measures the old block with them.
    fEntryBase += static_cast<int32_t>(fEntryEnd - fEntryBlockStart);
    fEntryNext = entries;
    fEntryBlockStart = fEntryNext;
    fEntryEnd = fEntryNext + size;
}

// Walks the blocks, with first as the index of the block's first entry. If the data holds n first
// entries and the blocks take b and 2b, index n + b + 3 is entry 3 of the second block.
const TOTLFDebugData::TEntry& TOTLFDebugData::EntryAt(int32_t aIndex) const {
    if (aIndex >= 0 && aIndex < kFirstEntries) {
        return fFirstEntries[aIndex];
    }
    int32_t first = kFirstEntries;
    for (const TEntryBlock& block : fEntryBlocks) {
        if (aIndex < first + block.Size) {
            return block.Entries[static_cast<size_t>(aIndex - first)];
        }
        first += block.Size;
    }
    RaiseListIndexError(aIndex, first);
}

// Most entries need only a kind and an object. The second object, index and tag go into a side
// table when one of them differs from its default of nil, -1 or 0, and the entry stores the place
// there.
void TOTLFDebugData::AddRecord(TOTLFDebugRecordKind aKind, const void* aObject, const void* aObject2,
                               int32_t aIndex, uint32_t aTag) {
    AddRecord(aKind, aObject);
    if (aObject2 != nullptr || aIndex != -1 || aTag != 0) {
        // fEntryNext[-1] is the entry that AddRecord has just written, so nothing may add an entry
        // between the two.
        fEntryNext[-1].Extra = fExtraCount;
        if (fExtraCount < kFirstExtras) {
            fFirstExtras[fExtraCount] = {aObject2, aIndex, aTag};
        } else {
            if (fMoreExtras.capacity() == 0) {
                // Every feature and lookup a segment applies stores one.
                fMoreExtras.reserve(32);
            }
            // The extras are numbered on from the fixed array: number kFirstExtras + 2 is element
            // 2 here.
            fMoreExtras.push_back({aObject2, aIndex, aTag});
        }
        ++fExtraCount;
    }
}

// Logs a text and returns the kept copy, or nil with recording off. The mark in Extra tells
// Records() that Object points to kept text and not to a layout object.
const TOTLFDebugKeptText* TOTLFDebugData::AddTextRecord(TOTLFDebugRecordKind aKind, std::u16string_view aText,
                                                        std::u16string_view aKeptTail,
                                                        const TOTLFDebugGlyphNames* aNames) {
    if (!fRecordsEnabled) {
        return nullptr;
    }
    const TOTLFDebugKeptText* kept = KeepText(aText, aKeptTail, aNames);
    AddRecord(aKind, kept);
    fEntryNext[-1].Extra = kKeptTextExtra;
    return kept;
}

// The node shows the same kept text as the log entry, so no second copy is made and the text has
// to outlive the node's last read.
std::unique_ptr<TOTLFDebugInfo> TOTLFDebugData::MakeTextNode(TOTLFDebugBase* aParent,
                                                             const TOTLFDebugKeptText* aText,
                                                             TOTLFDebugMessageType aType) {
    return std::unique_ptr<TOTLFDebugInfo>(
        new TOTLFDebugInfo(fRoot, aParent, NextInternalIndex(), aText, aType));
}

void TOTLFDebugData::StoreText(TOTLFDebugRecordKind aKind, TOTLFDebugMessageType aType,
                               std::u16string_view aText) {
    if (!fRecordsEnabled) {
        return;
    }
    const TOTLFDebugKeptText* kept = AddTextRecord(aKind, aText);
    // CurrentNode first turns an open compact rule or subtable into a node, so a text is one of
    // the things that end the compact form.
    TOTLFDebugActions* node = CurrentNode();
    node->Append(MakeTextNode(node, kept, aType));
}

void TOTLFDebugData::StoreScriptLanguage(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                                         TOpenTypeScriptTag aClusterScript) {
    // Kept with recording off too. Script and language choose the wording of DisplayName.
    fScript = aScript;
    fLanguage = aLanguage;
    fClusterScript = aClusterScript;
    if (!fRecordsEnabled) {
        return;
    }
    AddRecord(TOTLFDebugRecordKind::drkScriptLanguage, aScript, aLanguage, -1, aClusterScript.Signature);
    // The table of known scripts is fixed: the last tag found in it is kept for the next segment.
    thread_local uint32_t tKnownScript = 0;
    // Needed besides the tag: without it the initial 0 would pass for a tag already found in the
    // table, and a script with tag 0 would skip the check.
    thread_local bool tAnyKnownScript = false;
    if (aScript != nullptr && (!tAnyKnownScript || aScript->Tag().Signature != tKnownScript)) {
        if (IsKnownScriptCode(aScript->Tag().Signature)) {
            tKnownScript = aScript->Tag().Signature;
            tAnyKnownScript = true;
        } else {
            // An unknown tag is not remembered, so every segment with it gets its own warning.
            StoreWarning(Format(u"Script with tag %s is unknown", {aScript->Tag().ToString()}));
        }
    }
    // The default language is a placeholder tag rather than a listed language, so it is left out
    // of the check and draws no warning.
    if (aLanguage != nullptr && aLanguage->Tag().Signature != DefaultLanguageTag &&
        !IsKnownLanguage(aLanguage->Tag().Signature)) {
        StoreWarning(Format(u"Language with tag %s is unknown",
                            {LanguageTagToTrimmedString(aLanguage->Tag().Signature)}));
    }
}

void TOTLFDebugData::StoreFeature(TOpenTypeFeatureEx* aFeatureEx, uint32_t aFeatureTag) {
    // Shaping reads the tag back (DoProcess, the 'rand' test), so it is kept with recording off too.
    fLastFeature = aFeatureEx;
    fLastFeatureTag = aFeatureTag;
    if (!fRecordsEnabled) {
        return;
    }
    AddRecord(TOTLFDebugRecordKind::drkFeature, aFeatureEx, nullptr, -1, aFeatureTag);
    TOpenTypeFeature* source = aFeatureEx != nullptr ? aFeatureEx->SourceFeature : nullptr;
    TOpenTypeFeature* target = aFeatureEx != nullptr ? aFeatureEx->TargetFeature : nullptr;
    // The same pair of source and target again, with no variation between, goes on in the node it
    // has. Only the log shows the repetition, and the open lookup and subtable stay open.
    if (fLastFeatureNode != nullptr && fLastFeatureNode->SourceFeature() == source &&
        fLastFeatureNode->TargetFeature() == target) {
        return;
    }
    fLastFeatureNode = Append(MakeNode<TOTLFDebugFeature>(this));
    fLastFeatureNode->SetSourceFeature(source);
    fLastFeatureNode->SetTargetFeature(target);
    // Cursors below the old feature have to go, or the next lookup could be taken for a repetition
    // of one stored under another feature.
    fLastLookup = nullptr;
    CloseLookupSub();
}

void TOTLFDebugData::StoreLookup(TAbstractFeatureSetLookup* aLookup, int32_t aSequence) {
    if (!fRecordsEnabled) {
        return;
    }
    MakePendingRule();
    AddRecord(TOTLFDebugRecordKind::drkLookup, aLookup, nullptr, aSequence, 0);
    // Inside a rule a lookup hangs below the rule's match, so a match has to be stored first.
    // Without one the lookup appears in the log but gets no node.
    if (fLastContextRule != nullptr) {
        TOTLFDebugActionRuleMatch* match = fLastContextRule->fLastRuleMatch;
        if (match != nullptr) {
            fLastContextRule->fLastLookup =
                match->Append(MakeNode<TOTLFDebugLookup>(match, aLookup, aSequence));
            fLastContextRule->fLastLookupSub = nullptr;
        }
        return;
    }
    // Outside rules, the same lookup at the same sequence index goes on in its node. A different
    // index makes a new node even for the same lookup.
    if (fLastLookup != nullptr && fLastLookup->Lookup() == aLookup && fLastLookup->Sequence() == aSequence) {
        return;
    }
    if (fLastFeatureNode != nullptr) {
        fLastLookup =
            fLastFeatureNode->Append(MakeNode<TOTLFDebugLookup>(fLastFeatureNode, aLookup, aSequence));
        CloseLookupSub();
    }
}

void TOTLFDebugData::StoreLookupDone() {
    if (!fRecordsEnabled) {
        return;
    }
    MakePendingRule();
    AddRecord(TOTLFDebugRecordKind::drkLookupDone);
    // Ends the innermost lookup only. The outer lookup's cursors stay, so that after
    // StoreEndContextRule storing goes on where it was before the rule.
    if (fLastContextRule != nullptr) {
        fLastContextRule->fLastLookup = nullptr;
        fLastContextRule->fLastLookupSub = nullptr;
    } else {
        fLastLookup = nullptr;
        CloseLookupSub();
    }
}

// Logs a subtable and opens it: compact outside context rules, as a node inside one.
void TOTLFDebugData::StoreLookupSubAnyway(TAbstractFeatureSetLookupSub* aLookupSub) {
    if (!fRecordsEnabled) {
        return;
    }
    MakePendingRule();
    AddRecord(TOTLFDebugRecordKind::drkLookupSub, aLookupSub);
    if (fLastContextRule == nullptr) {
        // Outside context rules the subtable stays compact until something is stored into it.
        const int32_t entry = NextEntryIndex() - 1;
        if (fPendingSubLookup != nullptr && !fPendingSubLookup->fHasDeferredChildren) {
            // Its lookup's children were read meanwhile: the subtable is a node already.
            MakePendingSub();
        }
        // The same subtable again, say at the next glyph, extends its compact row by this entry
        // and takes no node or number.
        if (fPendingSubLookup != nullptr) {
            if (fPendingSub == aLookupSub) {
                fPendingSubLookup->ExtendLastSub(entry, 0, 0);
                return;
            }
        } else if (fLastLookupSub != nullptr && fLastLookupSub->LookupSub() == aLookupSub) {
            return;
        }
        if (fLastLookup != nullptr) {
            // The number is taken now although the node may come later or not at all, so the nodes
            // after it are numbered the same either way.
            fLastLookup->DeferLookupSub(entry, NextInternalIndex());
            fLastLookupSub = nullptr;
            fPendingSubLookup = fLastLookup;
            fPendingSub = aLookupSub;
        }
        return;
    }
    TOTLFDebugLookup*& lookup = fLastContextRule != nullptr ? fLastContextRule->fLastLookup : fLastLookup;
    TOTLFDebugLookupSub*& sub =
        fLastContextRule != nullptr ? fLastContextRule->fLastLookupSub : fLastLookupSub;
    // Inside a rule a new subtable becomes a node at once, and the same one again adds to the node
    // it has.
    if (sub != nullptr && sub->LookupSub() == aLookupSub) {
        return;
    }
    if (lookup != nullptr) {
        sub = lookup->Append(MakeNode<TOTLFDebugLookupSub>(lookup, aLookupSub));
    }
}

void TOTLFDebugData::StoreVariation(TOpenTypeFeatureVariation* aVariation) {
    // A variation opens a new part of the trace: the features stored before it are behind.
    fLastFeature = nullptr;
    fLastFeatureTag = 0;
    if (!fRecordsEnabled) {
        return;
    }
    MakePendingRule();
    AddRecord(TOTLFDebugRecordKind::drkVariation, aVariation);
    fLastVariation = Append(MakeNode<TOTLFDebugVariation>(this, aVariation));
    // With the feature cursor nil, the next StoreFeature makes a new node even for the feature
    // stored last before the variation.
    fLastFeatureNode = nullptr;
    fLastLookup = nullptr;
    CloseLookupSub();
}

void TOTLFDebugData::StoreVariationSubstitution(TOpenTypeFeature* aFeatureFrom,
                                                TOpenTypeFeature* aFeatureTo) {
    if (!fRecordsEnabled) {
        return;
    }
    MakePendingRule();
    AddRecord(TOTLFDebugRecordKind::drkVariationSubstitution, aFeatureFrom, aFeatureTo, -1, 0);
    // Substitutions hang below the variation stored last; without one they are in the log only.
    if (fLastVariation != nullptr) {
        fLastVariation->Append(
            MakeNode<TOTLFDebugVariationSubstitution>(fLastVariation, aFeatureFrom, aFeatureTo));
    }
}

// Opens a rule in its compact form: the subtable gets just the rule's place in fTriedRules and a
// number.
void TOTLFDebugData::StoreBeginContextRule(TContextRule* aContextRule) {
    if (!fRecordsEnabled) {
        return;
    }
    AddRecord(TOTLFDebugRecordKind::drkBeginContextRule, aContextRule);
    if (TOTLFDebugLookupSub* sub = CurrentLookupSub()) {
        // The enclosing rule waits on the stack. The cursor stays nil until something is stored
        // into the new rule, when MakePendingRuleNode sets it.
        fStack.push_back(fLastContextRule);
        fLastContextRule = nullptr;
        fTriedRules.push_back(aContextRule);
        sub->DeferContextRules(static_cast<uint32_t>(fTriedRules.size() - 1), 1, NextInternalIndex(), false);
        fPendingRuleSub = sub;
    }
}

void TOTLFDebugData::StoreBeginContextRuleRev() {
    if (!fRecordsEnabled) {
        return;
    }
    AddRecord(TOTLFDebugRecordKind::drkBeginContextRuleRev);
    if (TOTLFDebugLookupSub* sub = CurrentLookupSub()) {
        fStack.push_back(fLastContextRule);
        fLastContextRule = nullptr;
        // A reverse rule has no object, but the nil takes a place all the same, because the
        // subtable names its rules by index.
        fTriedRules.push_back(nullptr);
        sub->DeferContextRules(static_cast<uint32_t>(fTriedRules.size() - 1), 1, NextInternalIndex(), true);
        fPendingRuleSub = sub;
    }
}

// Closes the innermost rule and goes back to the one around it, or to none when the stack is
// empty.
void TOTLFDebugData::StoreEndContextRule() {
    if (!fRecordsEnabled) {
        return;
    }
    AddRecord(TOTLFDebugRecordKind::drkEndContextRule);
    // A rule that got nothing stays compact.
    fPendingRuleSub = nullptr;
    if (fStack.empty()) {
        fLastContextRule = nullptr;
    } else {
        fLastContextRule = fStack.back();
        fStack.pop_back();
    }
}

// The numbers were taken by the caller, from aInternalIndex on, one for each rule. The open
// subtable has to become a node first, as the rows are put into nodes here.
void TOTLFDebugData::StoreRulesInOpenSub(uint32_t aFirst, int32_t aCount, int32_t aInternalIndex) {
    MakePendingSub();
    if (fLastLookupSub != nullptr) {
        fLastLookupSub->DeferContextRules(aFirst, static_cast<uint32_t>(aCount), aInternalIndex, false);
    }
}

// Stores rules that were tried and got nothing, as a begin and an end for each would, but with one
// log entry for them all. Three rules take three numbers and read back as six records.
void TOTLFDebugData::StoreContextRulesTriedAnyway(std::span<TContextRule* const> aRules) {
    if (!fRecordsEnabled || aRules.empty()) {
        return;
    }
    MakePendingRule();
    // With the lookup's children still unread, the subtable need not become a node.
    // CurrentLookupSub further down would make it one, so this case has to come first.
    if (fLastContextRule == nullptr && fPendingSubLookup != nullptr &&
        fPendingSubLookup->fHasDeferredChildren) {
        // The rules stay compact in the compact subtable.
        StoreRulesInCompactSub(aRules);
        return;
    }
    TOTLFDebugLookupSub* sub = CurrentLookupSub();
    if (sub == nullptr) {
        // Each end then takes a rule off the stack of open ones, as the rules would one by one.
        for (TContextRule* rule : aRules) {
            StoreBeginContextRule(rule);
            StoreEndContextRule();
        }
        return;
    }
    const uint32_t first = TriedRulesFirst(aRules);
    const auto count = static_cast<int32_t>(aRules.size());
    AddRulesTriedRecord(first, count);
    const int32_t internalIndex = NextInternalIndexes(count);
    sub->DeferContextRules(first, static_cast<uint32_t>(count), internalIndex, false);
}

// The plain way to store tries, used wherever the compact one cannot take them. The compact forms
// have to read back as the same records in the same order.
void TOTLFDebugData::StoreTriesOneByOne(std::span<const TOTLFDebugLookupTry> aTries) {
    for (const TOTLFDebugLookupTry& tried : aTries) {
        StoreLookupSub(tried.LookupSub);
        StoreContextRulesTried(tried.RuleSpan());
    }
}

// Says only that a break point is set and enabled, not that the numbering has reached it; the
// run's AtBreakPoint tests that.
bool TOTLFDebugData::BreakPointSet() const {
    return fRoot != nullptr && fRoot->EnableBreakPoint() && fRoot->BreakPointIndex() >= 0;
}

// The number NextInternalIndex would give next, without taking it. Storing tries needs this to
// work out a row before it is known whether the row is accepted.
int32_t TOTLFDebugData::PeekInternalIndex() const {
    return fRoot != nullptr ? fRoot->DebugIndex() + 1 : fOwnCounter + 1;
}

uint64_t TOTLFDebugData::NewTryRows() {
    // Passes shape on several threads.
    static std::atomic<uint64_t> last{0};
    // The first number is 1, so 0 is free to mean that the caller has no number for its tries, as
    // StoreTriesAgain and StoreTriesFirstTime read it.
    return ++last;
}

// Returns the index of the list in fTryLists, adding it unless the slot for its hash holds an
// equal one. Tries of A with 2 rules, A with 1 and B with none give 9 records, 5 nodes and 2
// subtable nodes, the last being node 4 counted from 0.
uint32_t TOTLFDebugData::TryListOf(std::span<const TOTLFDebugLookupTry> aTries) {
    // The tries as kept, with their rules in fTriedRules, and the nodes they make. They are kept at the
    // end of the items and go again when the same list is kept already.
    if (fTryItems.capacity() == 0) [[unlikely]] {
        fTryItems.reserve(kFirstTryItems);
        fTryLists.reserve(kFirstTryLists);
    }
    const size_t start = fTryItems.size();
    uint64_t hash = 0;
    TTryList made = {static_cast<uint32_t>(start),
                     static_cast<uint32_t>(aTries.size()),
                     0,
                     0,
                     0,
                     0,
                     0,
                     0,
                     0,
                     0,
                     nullptr,
                     0};
    const TAbstractFeatureSetLookupSub* open = nullptr;
    // open starts as nil, so without this flag a first try with a nil subtable would open no node.
    bool first = true;
    for (const TOTLFDebugLookupTry& tried : aTries) {
        const uint32_t rules = tried.RuleCount > 0 ? TriedRulesFirst(tried.RuleSpan()) : 0;
        fTryItems.push_back({tried.LookupSub, rules, tried.RuleCount});
        hash = (hash ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(tried.LookupSub)) ^
                (static_cast<uint64_t>(rules) << 32 | tried.RuleCount)) *
               0x9E3779B97F4A7C15u;
        // One record for the subtable and two for each rule, its begin and its end: 2 rules give 5
        // records.
        made.Records += 1 + 2 * tried.RuleCount;
        // Neighbouring tries of the same subtable share one node, so only a change of subtable
        // opens another. Its rules add nodes below in either case.
        if (first || tried.LookupSub != open) {
            first = false;
            open = tried.LookupSub;
            made.LastItem = static_cast<uint32_t>(fTryItems.size() - 1 - start);
            made.LastNode = made.Nodes;
            ++made.SubNodes;
            ++made.Nodes;
        }
        made.Nodes += static_cast<int32_t>(tried.RuleCount);
    }
    // When the list ends in the subtable it starts with, the next glyph's first try goes on in the
    // open node, so a repetition opens one node less. A with 1 rule, then B, then A have 4 nodes
    // the first time and 3 after that.
    const bool goesOn = aTries.front().LookupSub == aTries.back().LookupSub;
    made.AgainNodes = made.Nodes - (goesOn ? 1 : 0);
    made.AgainSubNodes = made.SubNodes - (goesOn ? 1 : 0);
    // Leaving out the first node moves the last subtable node down by one, unless that first node
    // is itself the last; then there is nothing to move.
    made.AgainLastNode = made.LastNode - (goesOn && made.LastItem > 0 ? 1 : 0);
    const uint64_t owner = TryOwner();
    // The top six bits of the hash choose one of 64 slots. The hash only finds a candidate; the
    // items are compared below before it is used.
    TTryListSlot& slot = StoreTables().ListSlots[hash >> 58];
    const auto sameItem = [](const TTryItem& aLeft, const TTryItem& aRight) {
        return aLeft.LookupSub == aRight.LookupSub && aLeft.First == aRight.First &&
               aLeft.Count == aRight.Count;
    };
    // List is the index plus one, so 0 marks an empty slot. The owner keeps this data from using a
    // slot filled by other data or before its lists were cleared.
    if (slot.Owner == owner && slot.List > 0) {
        const TTryList& list = fTryLists[slot.List - 1];
        const auto added = fTryItems.begin() + static_cast<std::ptrdiff_t>(start);
        if (list.SharedItems == nullptr && list.Count == aTries.size() &&
            std::equal(added, fTryItems.end(), fTryItems.begin() + list.First, sameItem)) {
            // The items added above are the newest ones, so cutting back to start removes just
            // them and leaves the equal list in use.
            fTryItems.resize(start);
            return slot.List - 1;
        }
    }
    fTryLists.push_back(made);
    slot = {owner, static_cast<uint32_t>(fTryLists.size())};
    return slot.List - 1;
}

// The items of a list of tries as TryListOf made them in some data, with their rules from First of Rules.
struct TOTLFDebugData::TSharedTries {
    std::vector<TTryItem> Items;
    std::vector<TContextRule*> Rules;
};

// A list of tries kept: the list with its items from 0.
struct TOTLFDebugData::TKeptTryList {
    // Data, Size and Rows together are the key. An unused slot has Rows 0, a number NewTryRows
    // does not give out.
    const TOTLFDebugLookupTry* Data = nullptr;
    size_t Size = 0;
    uint64_t Rows = 0;
    // Shared with the data whose lists name them (never changed once made).
    std::shared_ptr<const TSharedTries> Tries;
    TTryList List{};
};

TOTLFDebugData::TKeptTryList& TOTLFDebugData::KeptTryListSlot(const TOTLFDebugLookupTry* aData, size_t aSize,
                                                              uint64_t aRows) {
    // A line of a complex script tries a few dozen rows: the lines after it find most of them. The
    // lists of the fonts shaped on the thread keep their slots while there are fewer than 128 of them,
    // each with room for 32 of its rows.
    constexpr unsigned kSlotBits = 12;
    // One table of 4096 slots for each thread, so no lock is needed. Two keys that fall on one
    // slot replace each other, which costs only making the list again.
    thread_local std::array<TKeptTryList, size_t{1} << kSlotBits> tKept;
    return tKept[RowsSlotIndex(aData, aSize, aRows, kSlotBits, 5)];
}

// Finds a rule of a shared list by its index in this data. With lists based at b and b + 10, index
// b + 12 is rule 2 of the second list.
TContextRule* TOTLFDebugData::SharedRuleAt(uint32_t aIndex) const {
    // The kept lists take their indexes one after the other: the last whose first index is not above.
    const auto after =
        std::upper_bound(fSharedTries.begin(), fSharedTries.end(), aIndex,
                         [](uint32_t aValue, const TSharedTriesRef& aRef) { return aValue < aRef.RuleBase; });
    if (after == fSharedTries.begin()) {
        RaiseListIndexError(static_cast<int32_t>(aIndex - kSharedRulesBase), 0);
    }
    const TSharedTriesRef& ref = *(after - 1);
    const uint32_t at = aIndex - ref.RuleBase;
    if (at >= ref.Tries->Rules.size()) {
        RaiseListIndexError(static_cast<int32_t>(at), static_cast<int32_t>(ref.Tries->Rules.size()) - 1);
    }
    return ref.Tries->Rules[at];
}

// TryListOf for tries with a number of their own, which lets a list made for one segment serve
// later segments on the same thread without copying its items.
uint32_t TOTLFDebugData::TryListOfRows(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows) {
    TKeptTryList& kept = KeptTryListSlot(aTries.data(), aTries.size(), aRows);
    // The key is compared first, since Tries is nil in an unused slot. The last test keeps the
    // shared indexes handed out so far plus this list's rules below kSharedRulesBase in number, so
    // they stay within the range set aside for them.
    if (kept.Rows == aRows && kept.Data == aTries.data() && kept.Size == aTries.size() &&
        fNextSharedRule - kSharedRulesBase <= kSharedRulesBase - 1 - kept.Tries->Rules.size()) {
        // A lookup of a few hundred subtables has its row of tries in every segment: its items and
        // rules stay where they are kept, and the nodes name the rules by indexes of their own.
        if (fSharedTries.empty() || fSharedTries.back().Tries != kept.Tries) {
            if (fSharedTries.capacity() == 0) [[unlikely]] {
                fSharedTries.reserve(8);
            }
            // Only the last reference is compared, so lists met in the order A, B, A take three
            // references, each with its own base. Holding the pointer keeps the list alive after
            // its slot is reused.
            fSharedTries.push_back({kept.Tries, fNextSharedRule});
            fNextSharedRule += static_cast<uint32_t>(kept.Tries->Rules.size());
        }
        TTryList list = kept.List;
        // Shared items are counted from 0 and read through SharedItems. Their rule positions count
        // from the start of the shared rules, so RuleBase turns them into indexes of this data.
        list.First = 0;
        list.SharedItems = kept.Tries->Items.data();
        list.RuleBase = fSharedTries.back().RuleBase;
        if (fTryLists.capacity() == 0) [[unlikely]] {
            fTryLists.reserve(kFirstTryLists);
        }
        fTryLists.push_back(list);
        return static_cast<uint32_t>(fTryLists.size() - 1);
    }
    // Not kept yet: the list is made in this data as usual and then copied into the slot for
    // whoever asks next.
    const uint32_t index = TryListOf(aTries);
    const TTryList& list = fTryLists[index];
    kept.Data = aTries.data();
    kept.Size = aTries.size();
    kept.Rows = aRows;
    kept.List = list;
    auto tries = std::make_shared<TSharedTries>();
    tries->Items.reserve(list.Count);
    for (uint32_t k = 0; k < list.Count; ++k) {
        const TTryItem& item = TryItemAt(list, k);
        const auto first = fTriedRules.begin() + TryItemRules(list, item);
        // The rule position is counted anew within the copy: items with 2 and 3 rules start at 0
        // and 2, wherever they lay in fTriedRules.
        tries->Items.push_back({item.LookupSub, static_cast<uint32_t>(tries->Rules.size()), item.Count});
        tries->Rules.insert(tries->Rules.end(), first, first + item.Count);
    }
    // The slot gets a new object rather than new content, because other data may still read the
    // old one through its own pointer.
    kept.Tries = std::move(tries);
    return index;
}

// Returns false with nothing changed when the tries cannot go on, so the caller can store them
// another way.
bool TOTLFDebugData::StoreTriesAgain(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows,
                                     int32_t aTimes) {
    // As StoreLookupSubsTried below stores them, in short, for the tries it stored compact last (the
    // caller's number says they are the same). Once the tries go on in the open subtable's row they go
    // on there at every glyph after, nothing else being stored between: aTimes glyphs are taken at
    // once, each counting as the one before it did.
    if (aRows == 0 || aRows != fLastTriesRows || aTries.data() != fLastTriesData ||
        aTries.size() != fLastTriesSize) {
        return false;
    }
    const int32_t entry = NextEntryIndex() - 1;
    // The tries entry has to be the newest one and not yet read. Records() has already expanded an
    // entry below fEntriesRead, and glyphs added to that would not show up.
    if (aTimes <= 0 || fLastTries == nullptr || fLastTries + 1 != fEntryNext || entry < fEntriesRead ||
        fPendingSubLookup == nullptr || !fPendingSubLookup->fHasDeferredChildren ||
        fPendingRuleSub != nullptr || fLastContextRule != nullptr) {
        return false;
    }
    // For an entry of tries, Object holds the list's index as a number, not an address, and Extra
    // the count of glyphs.
    const TTryList& list = fTryLists[static_cast<size_t>(reinterpret_cast<uintptr_t>(fLastTries->Object))];
    TOTLFDebugLookup& lookup = *fPendingSubLookup;
    if (lookup.fDeferredSubs.empty()) {
        return false;
    }
    TOTLFDebugLookup::TDeferredSubs& last = lookup.fDeferredSubs.back();
    const int32_t internalIndex = PeekInternalIndex();
    // The row describes a gapless stretch: it has to end at this entry, at the next free number
    // and at the lookup's last child. A node made in between breaks one of these.
    if (last.EntryEnd != entry + 1 || last.EndItem != 0 ||
        (list.AgainNodes > 0 && last.NextIndex != internalIndex) ||
        last.Position + last.Count != lookup.fActions.size() + lookup.fDeferredCount) {
        return false;
    }
    const auto times = static_cast<uint32_t>(aTimes);
    last.NextIndex += aTimes * list.AgainNodes;
    last.Count += times * list.AgainSubNodes;
    lookup.fDeferredCount += times * list.AgainSubNodes;
    if (list.AgainSubNodes > 0) {
        // The last subtable node is the one of the last glyph taken.
        last.LastSubEntry = entry;
        // If the next number is 20 and 3 glyphs are taken with 3 nodes each, the last subtable
        // node being node 2 of its glyph, the result is 20 + 6 + 2 = 28.
        last.LastSubIndex = internalIndex + (aTimes - 1) * list.AgainNodes + list.AgainLastNode;
        // Items are counted over all repetitions in the entry. With 4 glyphs there already, 3
        // more, 3 items a glyph and item 2 the last to open, this is 6 * 3 + 2 = 20. Extra has to
        // be the old count here, so it is raised afterwards.
        last.LastSubItem = static_cast<uint32_t>(fLastTries->Extra + aTimes - 1) * list.Count + list.LastItem;
    }
    fLastTries->Extra += aTimes;
    // fEntryCount counts records as read back, not entries, so a repetition adds all the records
    // of its list although the log does not grow.
    fEntryCount += aTimes * static_cast<int32_t>(list.Records);
    if (list.AgainNodes > 0) {
        // The numbers were only looked at until now; taking them comes last, when nothing can
        // refuse the tries any more.
        NextInternalIndexes(aTimes * list.AgainNodes);
    }
    return true;
}

void TOTLFDebugData::StoreLookupSubsTriedApart(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows,
                                               int32_t aTimes) {
    // The first glyph usually goes through StoreTriesFirstTime, which returns how many glyphs it
    // took. The rest can then go on in its entry in one step.
    while (aTimes > 0) {
        if ((LastRecordIsTries() && StoreTriesAgain(aTries, aRows, aTimes)) ||
            StoreTriesInOpenNode(aTries, aRows, aTimes)) {
            return;
        }
        aTimes -= StoreTriesFirstTime(aTries, aRows, aTimes);
    }
}

void TOTLFDebugData::DeferRulesInNode(const TTryList& aList, int32_t aTimes) {
    // The rules go into the open subtable's node, as StoreContextRulesTried stores them there.
    const int32_t nodes = aList.Nodes - 1;
    // The open subtable has its node already, so only the rules count. A list without rules adds
    // nothing and takes no numbers.
    if (nodes <= 0) {
        return;
    }
    if (aList.Count == 1) {
        // One subtable's rules at every glyph: numbered on in one row.
        const TTryItem& item = TryItemAt(aList, 0);
        fLastLookupSub->DeferContextRulesRepeated(TryItemRules(aList, item), item.Count,
                                                  NextInternalIndexes(aTimes * nodes), aTimes);
        return;
    }
    for (int32_t glyph = 0; glyph < aTimes; ++glyph) {
        // The numbers of one glyph are taken together and dealt out in order: items with 2 rules
        // and 1 rule starting at 40 get 40 and 42.
        int32_t index = NextInternalIndexes(nodes);
        for (uint32_t k = 0; k < aList.Count; ++k) {
            const TTryItem& item = TryItemAt(aList, k);
            if (item.Count > 0) {
                fLastLookupSub->DeferContextRules(TryItemRules(aList, item), item.Count, index, false);
                index += static_cast<int32_t>(item.Count);
            }
        }
    }
}

// Stores the tries of at least one glyph by the best way open to them and returns the count taken,
// which is more than one only in the node case.
int32_t TOTLFDebugData::StoreTriesFirstTime(std::span<const TOTLFDebugLookupTry> aTries, uint64_t aRows,
                                            int32_t aTimes) {
    // Kept compact only in the open compact subtable outside context rules, as StoreLookupSub keeps it, or
    // in the open subtable's node when they are all that subtable again. Where the lookup has no subtable
    // open (the first glyph of its pass), StoreLookupSub would make its first subtable the open compact
    // one: the tries start there as well.
    const bool opening = fPendingRuleSub == nullptr && fLastContextRule == nullptr &&
                         fPendingSubLookup == nullptr && fLastLookupSub == nullptr && fLastLookup != nullptr;
    const bool compact = opening || (fPendingSubLookup != nullptr && fPendingSubLookup->fHasDeferredChildren);
    // A rule is open, or no subtable is there to take the tries: the compact forms do not describe
    // this, so each try is stored by itself.
    if (fPendingRuleSub != nullptr || fLastContextRule != nullptr ||
        (!compact && (fPendingSubLookup != nullptr || fLastLookupSub == nullptr))) {
        StoreTriesOneByOne(aTries);
        return 1;
    }
    uint32_t listIndex;
    if (aRows != 0) {
        const uint64_t owner = TryOwner();
        TTryRows& rows = TryRowsSlot(aTries, aRows);
        // Remembers which list a numbered row of tries became in this data. The owner in the key
        // makes entries for cleared lists or other data count as missing.
        if (!rows.Holds(aTries, aRows, owner)) {
            const uint32_t list = TryListOfRows(aTries, aRows);
            rows = {aTries.data(), aTries.size(), aRows, list, owner};
        }
        listIndex = rows.List;
    } else {
        listIndex = TryListOf(aTries);
    }
    const TTryList& list = fTryLists[listIndex];
    // The glyph before tried the same, and its record was not read yet: it may take these tries too.
    const bool again = LastTriesMayGoOn(listIndex);
    if (!compact) {
        // The node can take them only if every try is for the subtable already open. Any other
        // subtable would need a node of its own.
        if (list.SubNodes != 1 || aTries.front().LookupSub != fLastLookupSub->LookupSub()) {
            StoreTriesOneByOne(aTries);
            return 1;
        }
        // The glyphs after this one store the same in the same node: all of them at once.
        StoreTriesInNode(listIndex, aTimes);
        return aTimes;
    }
    // The first subtable opens no node when it is the open one again.
    TOTLFDebugLookup& lookup = opening ? *fLastLookup : *fPendingSubLookup;
    const bool firstGoesOn = !opening && aTries.front().LookupSub == fPendingSub;
    const int32_t skipped = firstGoesOn ? 1 : 0;
    // The numbers are those of the list less the node that is open already. The 5 nodes of A, A, B
    // with the last at 4 become 4 nodes with the last at 3 when A is the open subtable.
    const int32_t nodes = list.Nodes - skipped;
    const uint32_t subNodes = list.SubNodes - static_cast<uint32_t>(skipped);
    const int32_t lastNode = list.LastNode - (list.LastItem > 0 ? skipped : 0);
    // Looked at, not taken: DeferTries may refuse, and StoreTriesOneByOne then has to start from
    // this same number.
    const int32_t internalIndex = PeekInternalIndex();
    // Tries first to lengthen the last entry by a glyph, then to open a new one. The entry index
    // differs accordingly: the last one written, or the one AddTriesRecord is about to write.
    if (again && lookup.DeferTries({NextEntryIndex() - 1, true, internalIndex, nodes, subNodes,
                                    static_cast<uint32_t>(fLastTries->Extra) * list.Count + list.LastItem,
                                    internalIndex + lastNode, firstGoesOn})) {
        ExtendLastTries(listIndex, 1);
    } else if (lookup.DeferTries({NextEntryIndex(), false, internalIndex, nodes, subNodes, list.LastItem,
                                  internalIndex + lastNode, firstGoesOn})) {
        AddTriesRecord(listIndex, 1);
    } else {
        StoreTriesOneByOne(aTries);
        return 1;
    }
    if (nodes > 0) {
        NextInternalIndexes(nodes);
    }
    // The last subtable tried stays open in compact form. This also covers the opening case, where
    // the lookup had none open before.
    fPendingSubLookup = &lookup;
    fPendingSub = aTries.back().LookupSub;
    // The key by which StoreTriesAgain recognises the same tries at the next glyph. It is set only
    // once they are stored compact.
    fLastTriesData = aTries.data();
    fLastTriesSize = aTries.size();
    fLastTriesRows = aRows;
    return 1;
}

uint32_t TOTLFDebugData::AddTriedRules(std::span<TContextRule* const> aRules, TTriedRuleList& aList) {
    // A subtable tries the same list of its rules at every glyph that starts none of them: the list is
    // stored once, and found again by its address and content.
    const auto first = static_cast<uint32_t>(fTriedRules.size());
    if (fTriedRules.capacity() == 0) {
        // The lists a line's lookups try make a few dozen rules.
        fTriedRules.reserve(std::max<size_t>(64, aRules.size()));
    }
    fTriedRules.insert(fTriedRules.end(), aRules.begin(), aRules.end());
    // Owner, address and size let a later call find these rules again. The owner has to be part of
    // it, since the positions mean nothing in other data.
    aList = {aRules.data(), static_cast<uint32_t>(aRules.size()), first, RuleOwner()};
    return first;
}

// Takes aCount numbers in a row and returns the first. From a counter at 7, asking for 3 returns 8
// and leaves it at 10.
int32_t TOTLFDebugData::NextInternalIndexes(int32_t aCount) {
    if (fRoot != nullptr) {
        return fRoot->NextDebugIndexes(aCount);
    }
    const int32_t first = fOwnCounter + 1;
    fOwnCounter += aCount;
    return first;
}

// Adds the match below the open rule. Lookups that the rule applies hang below it, so it has to be
// stored before them.
void TOTLFDebugData::StoreRuleMatch(const std::u16string& aInfo) {
    if (!fRecordsEnabled) {
        return;
    }
    MakePendingRule();
    AddTextRecord(TOTLFDebugRecordKind::drkRuleMatch, aInfo);
    if (fLastContextRule != nullptr) {
        fLastContextRule->fLastRuleMatch =
            fLastContextRule->Append(MakeNode<TOTLFDebugActionRuleMatch>(fLastContextRule, aInfo));
    } else {
        // With no rule open the match has nowhere to go in the tree, so an error text goes to the
        // current node besides the match entry in the log.
        StoreError(u"Failed to store substitution");
    }
}

void TOTLFDebugData::StoreInfo(const std::u16string& aInfo) {
    StoreText(TOTLFDebugRecordKind::drkInfo, TOTLFDebugMessageType::dmtInfo, aInfo);
}

// Keeps the index and the two names in one piece and leaves the sentence to be put together when
// it is read, which saves formatting while shaping.
void TOTLFDebugData::StoreClassBasedMatch(std::u16string_view aClassName, int32_t aIndex,
                                          std::u16string_view aGlyphName) {
    if (!fRecordsEnabled) {
        return;
    }
    static_assert(sizeof(TOTLFDebugClassMatch) % alignof(char16_t) == 0);
    auto* match = static_cast<TOTLFDebugClassMatch*>(
        KeepBytes(sizeof(TOTLFDebugClassMatch) + (aClassName.size() + aGlyphName.size()) * sizeof(char16_t)));
    *match = {aIndex, static_cast<uint32_t>(aClassName.size()), static_cast<uint32_t>(aGlyphName.size())};
    auto* names = reinterpret_cast<char16_t*>(match + 1);
    TOTLFDebugGlyphNames::CopyName(names, aClassName.data(), aClassName.size());
    TOTLFDebugGlyphNames::CopyName(names + aClassName.size(), aGlyphName.data(), aGlyphName.size());
    // As StoreInfo stores it.
    AddRecord(TOTLFDebugRecordKind::drkInfo, match);
    // A mark different from that of kept text, as Records() has to read the object behind it as
    // another type.
    fEntryNext[-1].Extra = kClassMatchExtra;
    TOTLFDebugActions* node = CurrentNode();
    TOTLFDebugLookupSub* sub =
        fLastContextRule != nullptr ? fLastContextRule->fLastLookupSub : fLastLookupSub;
    // In a subtable the match stays compact under a number taken now. In another node it becomes a
    // text node at once.
    if (sub != nullptr && node == sub) {
        sub->DeferClassMatch(match, NextInternalIndex());
        return;
    }
    node->Append(
        std::unique_ptr<TOTLFDebugInfo>(new TOTLFDebugInfo(fRoot, node, NextInternalIndex(), match)));
}

// The names lie one after the other without a separator and are split by length: "c1A" with
// ClassLength 2 and Index 3 reads "Class based match for first c1 - Index 3 : A".
std::u16string TOTLFDebugClassMatch::Text() const {
    const std::u16string_view names(Names(), ClassLength + GlyphLength);
    return Format(
        u"Class based match for first %s - Index %d : %s",
        {std::u16string(names.substr(0, ClassLength)), Index, std::u16string(names.substr(ClassLength))});
}

void TOTLFDebugData::StoreWarning(const std::u16string& aInfo) {
    StoreText(TOTLFDebugRecordKind::drkWarning, TOTLFDebugMessageType::dmtWarning, aInfo);
}

void TOTLFDebugData::StoreError(const std::u16string& aInfo) {
    StoreText(TOTLFDebugRecordKind::drkError, TOTLFDebugMessageType::dmtError, aInfo);
}

void TOTLFDebugData::StorePlain(const std::u16string& aInfo) {
    StoreText(TOTLFDebugRecordKind::drkPlain, TOTLFDebugMessageType::dmtPlain, aInfo);
}

// Adds the text to the data node itself, whatever is open, and returns a view of the kept copy.
// The view stays valid until this data is destroyed, so it can serve as a kept tail; it is empty
// with recording off.
std::u16string_view TOTLFDebugData::StoreDataPlain(std::u16string_view aInfo) {
    if (!fRecordsEnabled) {
        return {};
    }
    const TOTLFDebugKeptText* kept = AddTextRecord(TOTLFDebugRecordKind::drkPlain, aInfo);
    Append(MakeTextNode(this, kept, TOTLFDebugMessageType::dmtPlain));
    return {kept->Head(), kept->Length};
}

// Makes an empty name list owned by this data, with its records and name words in the same
// allocation. Callers get nil with recording off and must not free the result.
TOTLFDebugGlyphNames* TOTLFDebugData::NewGlyphNames(size_t aRecords, bool aShowOriginal) {
    if (!fRecordsEnabled) {
        return nullptr;
    }
    const size_t words = TOTLFDebugGlyphNames::NameWordsHint();
    auto* names = new (OTLFDebugAllocate(TOTLFDebugGlyphNames::Size(aRecords, words)))
        TOTLFDebugGlyphNames(aRecords, aShowOriginal, words);
    names->Next = fGlyphNames;
    fGlyphNames = names;
    return names;
}

void TOTLFDebugData::StoreDataPlainNames(std::u16string_view aTitle, const TOTLFDebugGlyphNames* aNames) {
    if (!fRecordsEnabled) {
        return;
    }
    // A plain entry of aTitle + ": " and the names, made in place: twice for every
    // segment shaped with the trace on.
    const size_t length = aTitle.size() + 2;
    auto* kept =
        static_cast<TOTLFDebugKeptText*>(KeepBytes(sizeof(TOTLFDebugKeptText) + length * sizeof(char16_t)));
    *kept = {nullptr, aNames, static_cast<uint32_t>(length), 0};
    auto* text = reinterpret_cast<char16_t*>(kept + 1);
    TOTLFDebugGlyphNames::CopyName(text, aTitle.data(), aTitle.size());
    // The two characters counted into length above. For the title "In" the kept text is the four
    // characters "In: ", with the names read from aNames.
    text[aTitle.size()] = u':';
    text[aTitle.size() + 1] = u' ';
    AddRecord(TOTLFDebugRecordKind::drkPlain, kept);
    fEntryNext[-1].Extra = kKeptTextExtra;
    Append(MakeTextNode(this, kept, TOTLFDebugMessageType::dmtPlain));
}

// Collects texts under a titled node made at the first of them, so a pass without such texts shows
// no empty group. aGroup is the caller's cursor, which Start resets, so a later pass gets a group
// of its own.
void TOTLFDebugData::StoreGroupText(TOTLFDebugGeneric*& aGroup, const char16_t* aTitle,
                                    std::u16string_view aInfo) {
    if (!fRecordsEnabled) {
        return;
    }
    const TOTLFDebugKeptText* kept = AddTextRecord(TOTLFDebugRecordKind::drkPlain, aInfo);
    if (aGroup == nullptr) {
        aGroup = Append(std::unique_ptr<TOTLFDebugGeneric>(
            new TOTLFDebugGeneric(fRoot, this, NextInternalIndex(), aTitle)));
    }
    aGroup->Append(MakeTextNode(aGroup, kept, TOTLFDebugMessageType::dmtPlain));
}

void TOTLFDebugData::StoreNormalization(const std::u16string& aInfo) {
    StoreGroupText(fNormalization, u"Normalization", aInfo);
}

void TOTLFDebugData::StoreInvalidCombiningMarks(const std::u16string& aInfo) {
    StoreGroupText(fInvalidCombiningMarks, u"Invalid mark combinations", aInfo);
}

void TOTLFDebugData::StoreCharacterLevelMirroring(const std::u16string& aInfo) {
    StoreGroupText(fCharacterLevelMirroring, u"Character Level Mirroring", aInfo);
}

namespace {

template <class T>
T* StoreAction(TOTLFDebugData& aData, TOTLFDebugLookupSub* aSub, std::unique_ptr<T> aNode,
               const char16_t* aFailure) {
    // An action can hang only below a subtable. Without one an error text is left in the trace and
    // the caller gets nil, which it has to test before filling in the action.
    if (aSub == nullptr) {
        aData.StoreError(aFailure);
        return nullptr;
    }
    return aSub->Append(std::move(aNode));
}

} // namespace

TOTLFDebugActionSingle* TOTLFDebugData::StoreActionSingle() {
    if (!fRecordsEnabled) {
        return nullptr;
    }
    // CurrentLookupSub comes first because it may turn the compact subtable into a node. The node
    // for the action is made only when there is a subtable, so a failure takes no number for it.
    TOTLFDebugLookupSub* sub = CurrentLookupSub();
    return StoreAction(*this, sub, sub != nullptr ? MakeNode<TOTLFDebugActionSingle>(sub) : nullptr,
                       u"Failed to store single");
}

TOTLFDebugActionPair* TOTLFDebugData::StoreActionPair() {
    if (!fRecordsEnabled) {
        return nullptr;
    }
    TOTLFDebugLookupSub* sub = CurrentLookupSub();
    return StoreAction(*this, sub, sub != nullptr ? MakeNode<TOTLFDebugActionPair>(sub) : nullptr,
                       u"Failed to store pair");
}

TOTLFDebugActionMark* TOTLFDebugData::StoreActionMark() {
    if (!fRecordsEnabled) {
        return nullptr;
    }
    TOTLFDebugLookupSub* sub = CurrentLookupSub();
    return StoreAction(*this, sub,
                       sub != nullptr
                           ? std::make_unique<TOTLFDebugActionMark>(fRoot, this, sub, NextInternalIndex())
                           : nullptr,
                       u"Failed to store mark");
}

TOTLFDebugActionSubstitution* TOTLFDebugData::StoreActionSubstitution() {
    if (!fRecordsEnabled) {
        return nullptr;
    }
    TOTLFDebugLookupSub* sub = CurrentLookupSub();
    return StoreAction(*this, sub, sub != nullptr ? MakeNode<TOTLFDebugActionSubstitution>(sub) : nullptr,
                       u"Failed to store substitution");
}

// Expands the entries not read yet and appends them to fRecords, so repeated calls do only the new
// work. A later call may move the records, so references into the result should not be kept across
// further storing.
const std::vector<TOTLFDebugRecord>& TOTLFDebugData::Records() const {
    // fEntryCount already counts the records that tries and rule lists expand to, so the vector
    // need not grow while it is filled.
    fRecords.reserve(static_cast<size_t>(fEntryCount));
    int32_t first = 0;
    ForEachEntryBlock([&](const TEntry* aEntries, int32_t aCount) {
        const int32_t end = first + aCount;
        // Skips what was read before. If 20 entries are read and a block covers 16 to 47, this
        // starts at 20, which is element 4 of the block.
        for (int32_t i = std::max(first, fEntriesRead); i < end; ++i) {
            const TEntry& entry = aEntries[static_cast<size_t>(i - first)];
            if (entry.Kind == kLookupTries) {
                const TTryList& list =
                    fTryLists[static_cast<size_t>(reinterpret_cast<uintptr_t>(entry.Object))];
                // Extra is the number of glyphs that tried the list, so the whole list is written
                // out that many times.
                for (int32_t r = 0; r < entry.Extra; ++r) {
                    for (uint32_t k = 0; k < list.Count; ++k) {
                        const TTryItem& item = TryItemAt(list, k);
                        TOTLFDebugRecord& sub = fRecords.emplace_back();
                        sub.Kind = TOTLFDebugRecordKind::drkLookupSub;
                        sub.Object = item.LookupSub;
                        for (uint32_t j = 0; j < item.Count; ++j) {
                            TOTLFDebugRecord& begin = fRecords.emplace_back();
                            begin.Kind = TOTLFDebugRecordKind::drkBeginContextRule;
                            // The item's rules may lie in this data or in a shared list, so they
                            // are reached through TriedRuleAt and not through fTriedRules
                            // directly.
                            begin.Object = TriedRuleAt(TryItemRules(list, item) + j);
                            fRecords.emplace_back().Kind = TOTLFDebugRecordKind::drkEndContextRule;
                        }
                    }
                }
                continue;
            }
            if (entry.Kind == kRulesTried) {
                // Here Object holds the number of rules and Extra the place of the first in
                // fTriedRules.
                const auto count = reinterpret_cast<uintptr_t>(entry.Object);
                for (uintptr_t k = 0; k < count; ++k) {
                    TOTLFDebugRecord& begin = fRecords.emplace_back();
                    begin.Kind = TOTLFDebugRecordKind::drkBeginContextRule;
                    begin.Object = fTriedRules[static_cast<size_t>(entry.Extra) + k];
                    fRecords.emplace_back().Kind = TOTLFDebugRecordKind::drkEndContextRule;
                }
                continue;
            }
            TOTLFDebugRecord& record = fRecords.emplace_back();
            record.Kind = entry.Kind;
            if (entry.Extra == kKeptTextExtra) {
                record.Text = static_cast<const TOTLFDebugKeptText*>(entry.Object)->Text();
                continue;
            }
            if (entry.Extra == kClassMatchExtra) {
                record.Text = static_cast<const TOTLFDebugClassMatch*>(entry.Object)->Text();
                continue;
            }
            record.Object = entry.Object;
            // A negative Extra means the entry has no extras, and the record keeps its default
            // second object, index and tag.
            if (entry.Extra >= 0) {
                const TExtra& extra = ExtraAt(entry.Extra);
                record.Object2 = extra.Object2;
                record.Index = extra.Index;
                record.Tag = extra.Tag;
            }
        }
        // Entries below this mark are closed: StoreTriesAgain no longer lengthens one, as its
        // records have been written out.
        fEntriesRead = std::max(fEntriesRead, end);
        first = end;
    });
    return fRecords;
}

const TOTLFDebugRecord& TOTLFDebugData::Record(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= RecordCount()) {
        RaiseListIndexError(aIndex, RecordCount());
    }
    return Records()[static_cast<size_t>(aIndex)];
}

namespace {

// Reading a node's children is what turns its compact ones into nodes, so walking the whole tree
// leaves nothing that still depends on the log.
void MakeAllNodes(const TOTLFDebugBase& aNode) {
    if (const auto* actions = dynamic_cast<const TOTLFDebugActions*>(&aNode)) {
        for (const auto& child : actions->Actions()) {
            MakeAllNodes(*child);
        }
    }
}

} // namespace

// Empties the log but leaves the tree. The kept texts and glyph names stay too, because text nodes
// go on showing them.
void TOTLFDebugData::ClearRecords() {
    // Compact subtables are made again from their records: before these go, they become nodes.
    MakePendingSub();
    MakeAllNodes(*this);
    FreeEntryBlocks();
    // Back to the entries held in the object itself. The pointers were left in a block that has
    // just been freed, unless none had been added.
    fEntryNext = fEntryBlockStart = fFirstEntries;
    fEntryEnd = fFirstEntries + kFirstEntries;
    fEntryBase = 0;
    fEntryCount = 0;
    fExtraCount = 0;
    fMoreExtras.clear();
    fRecords.clear();
    fEntriesRead = 0;
    fTryItems.clear();
    fTryLists.clear();
    // The entries of the lists and rows of tries gone are passed over from now on.
    fTryOwner = 0;
    // It may point into a freed block, and StoreTriesAgain compares and reads through it, so it
    // must not survive the clearing.
    fLastTries = nullptr;
}

} // namespace qm
