#include "layout/model/lookup_subtable.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_digest.h"
#include "layout/model/layout_edit_stamp.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/address_hash.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>
#include <vector>

namespace qm {

namespace {

// The fewest bytes one subtable takes in a project stream: the two lengths of Name and Comment, and
// from version 10 the InternalFlags.
int64_t MinimumProjectSubTableBytes(int32_t aVersion) {
    return aVersion >= 10 ? 10 : 8;
}

// Puts a segment back into forward mode when the run pass ends, also by an exception.
class TRunModeForwardGuard {
public:
    explicit TRunModeForwardGuard(TScriptSegment* aSegment) : fSegment(aSegment) {}
    TRunModeForwardGuard(const TRunModeForwardGuard&) = delete;
    TRunModeForwardGuard& operator=(const TRunModeForwardGuard&) = delete;
    ~TRunModeForwardGuard() { fSegment->SetRunMode(false); }

private:
    TScriptSegment* fSegment;
};

// The feature the segment is applying, as the trace last recorded it (0 when none).
uint32_t CurrentFeatureTagOfSegment(TScriptSegment* aSegment) {
    TOTLFDebugData* debugData = aSegment->DebugData();
    return debugData != nullptr ? debugData->LastFeatureTag() : 0;
}

// The alternate the subtables are told to pick: the 'rand' feature picks its alternate at random, which
// they are told by -1.
int32_t AlternateIndexOfSegment(TScriptSegment* aSegment, int32_t aAlternateIndex) {
    return CurrentFeatureTagOfSegment(aSegment) == FeatureTag("rand") ? -1 : aAlternateIndex;
}

// DoProcess of the segment for the feature applied in a run pass, with the positional features told
// apart once: every other feature takes part at every glyph.
class TFeaturePositions {
public:
    TFeaturePositions(const TScriptSegment& aSegment, uint32_t aFeatureTag)
        : fSegment(aSegment), fFeatureTag(aFeatureTag),
          fEverywhere(!TScriptSegment::IsJoiningFormFeature(aFeatureTag)) {}
    [[gnu::always_inline]] bool operator()(int32_t aIndex) const {
        return fEverywhere || fSegment.DoProcess(fFeatureTag, aIndex);
    }
    // The feature takes part at every position.
    bool Everywhere() const { return fEverywhere; }

private:
    const TScriptSegment& fSegment;
    uint32_t fFeatureTag;
    bool fEverywhere;
};

// How many subtables of a list of aCount one bit of a filter's answer stands for.
int32_t SubTableGroupSize(int32_t aCount) {
    constexpr int32_t kBits = 64;
    return aCount <= kBits ? 1 : (aCount + kBits - 1) / kBits;
}

// Which subtables of a list can apply at a record of a glyph (bit k: subtable k). A subtable's answer
// for a glyph rests on the layout model alone (and on whether the trace records), so it is asked once per
// glyph and kept, per thread and list, while the layout edit stamp is the one it was asked at: a run holds
// few distinct glyphs, most of them start nothing in most lookups, and lines come one after the other
// with the model unchanged. A list of more than 64 subtables has each bit stand for a group of
// neighbouring subtables (SubTableGroupSize of them), tried together where one of them can apply.
class TSubTableGlyphFilter {
public:
    TSubTableGlyphFilter(TFeatureSetLookupSubList& aSubTables, const TScriptSegment& aSegment,
                         bool aRecording)
        : fSubTables(aSubTables), fSegment(aSegment), fGroupSize(SubTableGroupSize(aSubTables.Count())),
          fAnswers(KeptAnswers(aSubTables, aRecording)) {
        ++LiveFilters();
    }
    ~TSubTableGlyphFilter() { --LiveFilters(); }
    TSubTableGlyphFilter(const TSubTableGlyphFilter&) = delete;
    TSubTableGlyphFilter& operator=(const TSubTableGlyphFilter&) = delete;

    // The subtables bit k of an answer stands for: from k * GroupSize() on, GroupSize() of them.
    int32_t GroupSize() const { return fGroupSize; }
    // True only where no glyph of the segment is one some subtable may be tried at, so that the pass can
    // find nothing to try while the segment's glyphs stay as they are. The list's glyphs are summed up
    // once while the model stays as it is; the segment's are kept by the segment.
    bool NoneTried() {
        TAnswers::TListKept& list = fAnswers.List;
        if (!list.DigestAsked) {
            list.DigestKnown = MakeDigest(list.Digest);
            list.DigestAsked = true;
        }
        return list.DigestKnown && !list.Digest.MayMeet(fSegment.GlyphDigest());
    }
    // With the trace on: what each subtable left untried stores in the trace (TraceOfUntried), set up
    // once while the model stays as it is, and kept at one place with one number for the trace.
    void KeepTraceOfUntried() {
        TAnswers::TListKept& list = fAnswers.List;
        if (list.Rows != 0) {
            return;
        }
        list.Untried.clear();
        list.WithRules = 0;
        for (TAbstractFeatureSetLookupSub* subTable : fSubTables) {
            const auto k = static_cast<int32_t>(list.Untried.size());
            const std::span<TContextRule* const> rules = subTable->RulesTriedWhereNoneApplies(fSegment);
            list.Untried.push_back({subTable, rules.data(), static_cast<uint32_t>(rules.size())});
            if (!rules.empty()) {
                list.WithRules |= uint64_t{1} << (k / fGroupSize);
            }
        }
        list.Rows = TOTLFDebugData::NewTryRows();
    }
    // The subtables from aFirst to aEnd, each as it is stored where it is left untried.
    std::span<const TOTLFDebugLookupTry> TraceOfUntried(int32_t aFirst, int32_t aEnd) const {
        return {fAnswers.List.Untried.data() + aFirst, static_cast<size_t>(aEnd - aFirst)};
    }
    // The subtables that store rules tried where they are left untried.
    uint64_t WithRules() const { return fAnswers.List.WithRules; }
    // The number that tells the trace the rows of TraceOfUntried stay as they are.
    uint64_t Rows() const { return fAnswers.List.Rows; }
    // Asked at every position of every pass: the kept answer inline, the asking out of line.
    [[gnu::always_inline]] uint64_t Tried(const TGlyphContainer* aGlyph) {
        const size_t at = fAnswers.Find(aGlyph);
        const TAnswers::TEntry& entry = fAnswers.Entries[at];
        return entry.Key == aGlyph ? entry.Tried : AskAndKeep(aGlyph, at);
    }
    // From aFrom on, the first position of the segment where some subtable can apply (-1: none), with
    // its subtables in aTried. Nothing is asked of the segment but its glyphs, which stay as they are.
    int32_t NextTried(int32_t aFrom, uint64_t& aTried) {
        const auto records = fSegment.begin();
        const int32_t count = fSegment.Count();
        int32_t index = aFrom;
        while (index < count) {
            // The table stays as it is until a glyph it lacks is asked about.
            const TAnswers::TEntry* entries = fAnswers.Entries.data();
            const unsigned shift = fAnswers.Shift;
            const size_t mask = fAnswers.Mask;
            for (; index < count; ++index) {
                const TGlyphContainer* glyph = records[index]->fGlyph;
                const TAnswers::TEntry& entry = entries[TAnswers::FindIn(entries, shift, mask, glyph)];
                if (entry.Key != glyph) {
                    break;
                }
                if (entry.Tried != 0) {
                    aTried = entry.Tried;
                    return index;
                }
            }
            if (index < count) {
                const uint64_t tried = Tried(records[index]->fGlyph);
                if (tried != 0) {
                    aTried = tried;
                    return index;
                }
                ++index;
            }
        }
        return -1;
    }

private:
    // The answers for one list, by open addressing from the glyph; at most a quarter of the entries are
    // taken, so that a glyph is nearly always found at its own slot. A free entry's key is FreeKey, so
    // that a hit is told by the key alone (a record without a glyph finds no entry: its answer is never
    // kept).
    struct TAnswers {
        uint64_t Stamp = 0;
        // What the list's subtables are worked out to be once while the model stays as it is.
        struct TListKept {
            // The glyphs of the subtables, for NoneTried; DigestKnown false where some subtable cannot
            // tell them.
            TGlyphDigest Digest;
            bool DigestAsked = false;
            bool DigestKnown = false;
            // For KeepTraceOfUntried (Rows 0: not set up): the rules the match indexes hold stay where
            // they are while the model does.
            std::vector<TOTLFDebugLookupTry> Untried;
            uint64_t WithRules = 0;
            uint64_t Rows = 0;
        } List;
        // A glyph and its answer side by side: a look-up reads one line of memory.
        struct TEntry {
            const TGlyphContainer* Key;
            uint64_t Tried;
        };
        std::vector<TEntry> Entries;
        unsigned Shift = 64;
        size_t Mask = 0;
        size_t Used = 0;

        static const TGlyphContainer* FreeKey() {
            static const char free = 0;
            return reinterpret_cast<const TGlyphContainer*>(&free);
        }
        // The entry of aGlyph, or the free entry its probe ends at.
        [[gnu::always_inline]] static size_t FindIn(const TEntry* aEntries, unsigned aShift, size_t aMask,
                                                    const TGlyphContainer* aGlyph) {
            size_t at = AddressSlot(aGlyph, aShift);
            while (aEntries[at].Key != aGlyph && aEntries[at].Key != FreeKey())
                [[unlikely]] {
                    at = (at + 1) & aMask;
                }
            return at;
        }
        [[gnu::always_inline]] size_t Find(const TGlyphContainer* aGlyph) const {
            return FindIn(Entries.data(), Shift, Mask, aGlyph);
        }
        void Reset(unsigned aBits) {
            Entries.assign(size_t{1} << aBits, {FreeKey(), 0});
            Shift = 64 - aBits;
            Mask = Entries.size() - 1;
            Used = 0;
        }
        void Grow() {
            const std::vector<TEntry> entries = std::move(Entries);
            Reset(65 - Shift);
            for (const TEntry& entry : entries) {
                if (entry.Key != FreeKey()) {
                    Entries[Find(entry.Key)] = entry;
                    ++Used;
                }
            }
        }
    };
    // Lists shaped on this thread; beyond this many the kept answers are all dropped (while no pass on
    // the thread holds some: a nested pass of another list must leave the outer one's in place).
    static constexpr size_t kKeptLists = 1024;
    static constexpr unsigned kRecentListBits = 8;
    static constexpr size_t kRecentLists = size_t{1} << kRecentListBits;
    static constexpr unsigned kFirstBits = 7;

    // The kept answers of the list on this thread, emptied when the model has been edited since. The
    // key's lowest bit tells whether the trace records (a list is more than byte-aligned).
    static TAnswers& KeptAnswers(const TFeatureSetLookupSubList& aSubTables, bool aRecording) {
        thread_local std::unordered_map<std::uintptr_t, TAnswers> kept;
        // Every pass asks for its list's answers: the lists asked last are found in a small table
        // first (the map's entries stay where they are until it is cleared, which empties the table).
        struct TRecent {
            std::uintptr_t Key = 0;
            TAnswers* Answers = nullptr;
        };
        thread_local std::array<TRecent, kRecentLists> recent{};
        const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(&aSubTables) | (aRecording ? 1 : 0);
        TRecent& slot = recent[(key * 0x9E3779B97F4A7C15u) >> (64 - kRecentListBits)];
        if (slot.Key != key) {
            auto found = kept.find(key);
            if (found == kept.end()) {
                if (kept.size() >= kKeptLists && LiveFilters() == 0) {
                    kept.clear();
                    recent.fill({});
                }
                found = kept.emplace(key, TAnswers()).first;
            }
            slot = {key, &found->second};
        }
        TAnswers& answers = *slot.Answers;
        const uint64_t stamp = LayoutEditStamp();
        if (answers.Stamp != stamp || answers.Entries.empty()) {
            answers.Reset(kFirstBits);
            answers.Stamp = stamp;
            answers.List = {};
        }
        return answers;
    }

    static int32_t& LiveFilters() {
        thread_local int32_t live = 0;
        return live;
    }

    // aAt: the free entry the glyph's probe ended at.
    [[gnu::noinline]] uint64_t AskAndKeep(const TGlyphContainer* aGlyph, size_t aAt) {
        const uint64_t tried = Ask(aGlyph);
        if (aGlyph != nullptr) {
            fAnswers.Entries[aAt] = {aGlyph, tried};
            if (++fAnswers.Used * 4 > fAnswers.Entries.size()) {
                fAnswers.Grow();
            }
        }
        return tried;
    }

    bool MakeDigest(TGlyphDigest& aDigest) { return fSubTables.AddToGlyphDigest(fSegment, aDigest); }

    uint64_t Ask(const TGlyphContainer* aGlyph) {
        uint64_t tried = 0;
        int32_t k = 0;
        for (TAbstractFeatureSetLookupSub* subTable : fSubTables) {
            if (subTable->MayApplyToGlyph(fSegment, aGlyph)) {
                tried |= uint64_t{1} << (k / fGroupSize);
            }
            ++k;
        }
        return tried;
    }

    TFeatureSetLookupSubList& fSubTables;
    const TScriptSegment& fSegment;
    int32_t fGroupSize;
    TAnswers& fAnswers;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// TAbstractFeatureSetLookupSub

TAbstractFeatureSetLookupSub::TAbstractFeatureSetLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                           TAbstractFeatureSetLookup* aParent)
    : TAbstractFeatureSetObject(aFeatureSet), fParent(aParent) {}

TAbstractFeatureSetLookupSub::~TAbstractFeatureSetLookupSub() = default;

bool TAbstractFeatureSetLookupSub::IsGPOS() const {
    return fParent != nullptr && fParent->IsGPOS();
}

bool TAbstractFeatureSetLookupSub::IsGSUB() const {
    return fParent != nullptr && fParent->IsGSUB();
}

void TAbstractFeatureSetLookupSub::BreakReferencedClasses() {
    TGlyphClassList* classes = FeatureSet() != nullptr ? FeatureSet()->GlyphClasses() : nullptr;
    if (classes == nullptr) {
        return;
    }
    classes->ClearReferences();
    ReferenceClasses(false);
    for (int32_t i = 0; i < classes->Count(); ++i) {
        TGlyphClass* glyphClass = classes->Items(i);
        if (glyphClass->RefCount() > 0 && !glyphClass->IsSingleClass()) {
            BreakClass(glyphClass);
        }
    }
    SortItems();
}

std::u16string TAbstractFeatureSetLookupSub::DisplayName() const {
    int32_t n = ItemCount();
    int32_t f = FullItemCount();
    if (n < 0) {
        return Name();
    }
    if (f < 0) {
        return Format(u"%s (%d)", {Name(), n});
    }
    return Format(u"%s (%d/%d)", {Name(), n, f});
}

bool TAbstractFeatureSetLookupSub::Empty() const {
    return true;
}

void TAbstractFeatureSetLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
    if (aVersion < 10) {
        return;
    }
    fInternalFlags = StreamReadWord(aStream);
    if ((fInternalFlags & ilsfHasExtraData) != 0) {
        // No subtable class keeps anything of the block: it is skipped by its size.
        int32_t size = StreamReadInteger(aStream);
        if (size < 0) {
            throw EReadError(Format(u"Stream read error: subtable extra block size %d is negative", {size}));
        }
        RequireRemainingDetailed(aStream, size, u"subtable extra block");
        aStream.Seek(size, TSeekOrigin::soCurrent);
    }
}

void TAbstractFeatureSetLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
    TMemoryStream internalData;
    SaveInternalData(internalData);
    int64_t size = internalData.Size();
    if (size > 0) {
        fInternalFlags |= ilsfHasExtraData;
    }
    StreamWriteWord(aStream, fInternalFlags);
    if (size > 0) {
        if (size > INT32_MAX) {
            throw EWriteError(u"Stream write error: subtable extra block too large");
        }
        StreamWriteInteger(aStream, static_cast<int32_t>(size));
        aStream.WriteBuffer(internalData.Memory(), size);
    }
}

void TAbstractFeatureSetLookupSub::ForceDefault(TFontMaster*) {}

void TAbstractFeatureSetLookupSub::ForceIntersections() {}

void TAbstractFeatureSetLookupSub::DeleteVarLayers() {}

void TAbstractFeatureSetLookupSub::DeleteMaster(TFontMaster*) {}

void TAbstractFeatureSetLookupSub::Reinterpolate(TFontMaster*) {}

void TAbstractFeatureSetLookupSub::BreakClass(TGlyphClass*) {
    AbstractError();
}

void TAbstractFeatureSetLookupSub::RemoveClass(TGlyphClass*) {
    AbstractError();
}

int32_t TAbstractFeatureSetLookupSub::ContextInputCount() const {
    return 1;
}

int32_t TAbstractFeatureSetLookupSub::ItemCount() const {
    return 0;
}

int32_t TAbstractFeatureSetLookupSub::FullItemCount() const {
    return -1;
}

bool TAbstractFeatureSetLookupSub::ApplyToRun(TScriptSegment*, int32_t, int32_t) {
    return false;
}

bool TAbstractFeatureSetLookupSub::MayApplyToGlyph(const TScriptSegment&, const TGlyphContainer*) {
    return true;
}

bool TAbstractFeatureSetLookupSub::AddToGlyphDigest(const TScriptSegment&, TGlyphDigest&) {
    return false;
}

std::span<TContextRule* const>
TAbstractFeatureSetLookupSub::RulesTriedWhereNoneApplies(const TScriptSegment&) {
    return {};
}

int32_t TAbstractFeatureSetLookupSub::GetMaxContext() const {
    return 0;
}

bool TAbstractFeatureSetLookupSub::GetSuggestedGlyphNameInfo(TGlyphNameData*) {
    return false;
}

bool TAbstractFeatureSetLookupSub::ListSuggestedGlyphNames(const TSuggestedGlyphNameSink&) const {
    return false;
}

bool TAbstractFeatureSetLookupSub::Matches(const TAbstractFeatureSetLookupSub*) const {
    return false;
}

void TAbstractFeatureSetLookupSub::AutoClass() {}

void TAbstractFeatureSetLookupSub::CalculateDeletionFlags() {}

void TAbstractFeatureSetLookupSub::ClearValues() {}

void TAbstractFeatureSetLookupSub::DeleteMarkedItems() {}

bool TAbstractFeatureSetLookupSub::AddInputGlyphs(int32_t, TGlyphClass*) {
    return true;
}

void TAbstractFeatureSetLookupSub::CheckRanges() {}

void TAbstractFeatureSetLookupSub::RemoveInvalidItems() {}

void TAbstractFeatureSetLookupSub::ReferenceAnchors() {}

void TAbstractFeatureSetLookupSub::ReferenceClasses(bool) {}

void TAbstractFeatureSetLookupSub::ReferenceLookups(bool) {}

void TAbstractFeatureSetLookupSub::RemoveDroppedItems() {}

void TAbstractFeatureSetLookupSub::RemoveAnchorClass(TAnchorClass*) {}

void TAbstractFeatureSetLookupSub::ReplaceAnchorClass(TAnchorClass*, TAnchorClass*) {}

void TAbstractFeatureSetLookupSub::ReplaceLookup(TAbstractFeatureSetLookup*, TAbstractFeatureSetLookup*) {}

void TAbstractFeatureSetLookupSub::ResolveLookupReferences(TLookupList*) {}

int32_t TAbstractFeatureSetLookupSub::MarkGlyphFlags() {
    return 0;
}

void TAbstractFeatureSetLookupSub::SplitOversized() {}

void TAbstractFeatureSetLookupSub::PrepareForFontSave() {}

void TAbstractFeatureSetLookupSub::SaveInternalData(TStream&) {
    fInternalFlags = 0;
}

void TAbstractFeatureSetLookupSub::MoveCodepoints() {}

void TAbstractFeatureSetLookupSub::LoadFromUndoStreamMasters(TStream&) {}

void TAbstractFeatureSetLookupSub::SaveToUndoStreamMasters(TStream&) {}

void TAbstractFeatureSetLookupSub::SortItems() {}

void TAbstractFeatureSetLookupSub::BuildExplorer(TOTLFExplorerGroup*, TGlyphContainer*, TGlyphClass*) {
    AbstractError();
}

// ---------------------------------------------------------------------------------------------------
// TFeatureSetLookupSubList

TFeatureSetLookupSubList::TFeatureSetLookupSubList(TOpenTypeFeatureSet* aFeatureSet,
                                                   TAbstractFeatureSetLookup* aParent, bool)
    : TFeatureSetObjectList<TAbstractFeatureSetLookupSub>(aFeatureSet, true), fParent(aParent) {}

TFeatureSetLookupSubList::~TFeatureSetLookupSubList() = default;

std::unique_ptr<TAbstractFeatureSetLookupSub> TFeatureSetLookupSubList::CreateSubTableOfParent() {
    if (fParent == nullptr) {
        throw Exception(u"A subtable list without a lookup cannot create subtables");
    }
    return fParent->CreateSubTable();
}

TAbstractFeatureSetLookupSub* TFeatureSetLookupSubList::FindByName(const std::u16string& aName) const {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        if (subTable->Name() == aName) {
            return subTable;
        }
    }
    return nullptr;
}

int32_t TFeatureSetLookupSubList::ItemCount() const {
    int32_t result = 0;
    for (const TAbstractFeatureSetLookupSub* subTable : *this) {
        result += subTable->ItemCount();
    }
    return result;
}

int32_t TFeatureSetLookupSubList::FullItemCount() const {
    int32_t result = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        int32_t count = Items(i)->FullItemCount();
        if (count == -1) {
            return i == 0 ? -1 : result;
        }
        result += count;
    }
    return Count() == 0 ? -1 : result;
}

int32_t TFeatureSetLookupSubList::GetMaxContext() const {
    int32_t result = 0;
    for (const TAbstractFeatureSetLookupSub* subTable : *this) {
        result = std::max(result, subTable->GetMaxContext());
    }
    return result;
}

bool TFeatureSetLookupSubList::GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        if (subTable->GetSuggestedGlyphNameInfo(aGlyphNameData)) {
            return true;
        }
    }
    return false;
}

int32_t TFeatureSetLookupSubList::MarkGlyphFlags() {
    int32_t result = 0;
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        result += subTable->MarkGlyphFlags();
    }
    return result;
}

bool TFeatureSetLookupSubList::GetInputClass(int32_t aIndex, TGlyphClass* aClass) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        if (!subTable->AddInputGlyphs(aIndex, aClass)) {
            return false;
        }
    }
    return true;
}

bool TFeatureSetLookupSubList::Matches(const TFeatureSetLookupSubList& aOther) const {
    if (aOther.Count() != Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (!Items(i)->Matches(aOther.Items(i))) {
            return false;
        }
    }
    return true;
}

void TFeatureSetLookupSubList::Assign(const TFeatureSetLookupSubList& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    for (TAbstractFeatureSetLookupSub* source : aSource) {
        std::unique_ptr<TAbstractFeatureSetLookupSub> subTable = CreateSubTableOfParent();
        TAbstractFeatureSetLookupSub* added = subTable.get();
        Add(std::move(subTable));
        added->AssignQM14(source);
    }
}

void TFeatureSetLookupSubList::RemoveEmptySubTables() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->Empty()) {
            Delete(i);
        }
    }
}

void TFeatureSetLookupSubList::PrepareForFontSave() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        Items(i)->PrepareForFontSave();
    }
}

void TFeatureSetLookupSubList::SplitOversized() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->SplitOversized();
    }
}

void TFeatureSetLookupSubList::BreakReferencedClasses() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->BreakReferencedClasses();
    }
}

void TFeatureSetLookupSubList::AutoClass() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->AutoClass();
    }
}

void TFeatureSetLookupSubList::CalculateDeletionFlags() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->CalculateDeletionFlags();
    }
}

void TFeatureSetLookupSubList::CheckRanges() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->CheckRanges();
    }
}

void TFeatureSetLookupSubList::ClearValues() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->ClearValues();
    }
}

void TFeatureSetLookupSubList::DeleteMarkedItems() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->DeleteMarkedItems();
    }
}

void TFeatureSetLookupSubList::DeleteMaster(TFontMaster* aFontMaster) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->DeleteMaster(aFontMaster);
    }
}

void TFeatureSetLookupSubList::DeleteVarLayers() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->DeleteVarLayers();
    }
}

void TFeatureSetLookupSubList::ForceDefault(TFontMaster* aMaster) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->ForceDefault(aMaster);
    }
}

void TFeatureSetLookupSubList::ForceIntersections() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->ForceIntersections();
    }
}

void TFeatureSetLookupSubList::Reinterpolate(TFontMaster* aFontMaster) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->Reinterpolate(aFontMaster);
    }
}

void TFeatureSetLookupSubList::RemoveInvalidItems() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->RemoveInvalidItems();
    }
}

void TFeatureSetLookupSubList::ReferenceAnchors() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->ReferenceAnchors();
    }
}

void TFeatureSetLookupSubList::ReferenceClasses(bool aIncludeSingle) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->ReferenceClasses(aIncludeSingle);
    }
}

void TFeatureSetLookupSubList::ReferenceLookups(bool aIncludeRev) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->ReferenceLookups(aIncludeRev);
    }
}

void TFeatureSetLookupSubList::RemoveAnchorClass(TAnchorClass* aClass) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->RemoveAnchorClass(aClass);
    }
}

void TFeatureSetLookupSubList::ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->ReplaceAnchorClass(aOld, aNew);
    }
}

void TFeatureSetLookupSubList::RemoveClass(TGlyphClass* aClass) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->RemoveClass(aClass);
    }
}

void TFeatureSetLookupSubList::BreakClass(TGlyphClass* aClass) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->BreakClass(aClass);
    }
}

void TFeatureSetLookupSubList::ReplaceLookup(TAbstractFeatureSetLookup* aOld,
                                             TAbstractFeatureSetLookup* aNew) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->ReplaceLookup(aOld, aNew);
    }
}

void TFeatureSetLookupSubList::ResolveLookupReferences(TLookupList* aLookupList) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->ResolveLookupReferences(aLookupList);
    }
}

void TFeatureSetLookupSubList::MoveCodepoints() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->MoveCodepoints();
    }
}

void TFeatureSetLookupSubList::SortItems() {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->SortItems();
    }
}

void TFeatureSetLookupSubList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    RequireRemainingDetailed(aStream, static_cast<int64_t>(count) * MinimumProjectSubTableBytes(aVersion),
                             u"subtables");
    SetCapacity(Count() + count);
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<TAbstractFeatureSetLookupSub> subTable = CreateSubTableOfParent();
        subTable->LoadFromProjectStreamQM13(aStream, aVersion);
        Insert(i, subTable.release());
    }
}

void TFeatureSetLookupSubList::SaveToUndoStream(TStream& aStream) {
    StreamWriteInteger(aStream, Count());
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->SaveToUndoStream(aStream);
    }
}

void TFeatureSetLookupSubList::LoadFromUndoStream(TStream& aStream) {
    int32_t count = StreamReadInteger(aStream);
    if (count > Count()) {
        // The undo record belongs to subtables that are not there: nothing is read into the others.
        RaiseListIndexError(Count(), Count());
    }
    for (int32_t i = 0; i < count; ++i) {
        Items(i)->LoadFromUndoStream(aStream);
    }
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->ResolveLookupReferences(nullptr);
    }
}

void TFeatureSetLookupSubList::SaveToUndoStreamMasters(TStream& aStream) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->SaveToUndoStreamMasters(aStream);
    }
}

void TFeatureSetLookupSubList::LoadFromUndoStreamMasters(TStream& aStream) {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        subTable->LoadFromUndoStreamMasters(aStream);
    }
}

void TFeatureSetLookupSubList::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aAlternateIndex) {
    // What subtables derive from the model for matching lives as long as this pass and no longer.
    TScriptSegmentRunPass runPass(aScriptSegment);
    aScriptSegment->SetRunMode(fParent != nullptr && fParent->IsReverse());
    TRunModeForwardGuard forwardAtEnd(aScriptSegment);
    aScriptSegment->ResetRunIndex();
    const TOTLFDebugData* debugData = aScriptSegment->DebugData();
    const bool recording = debugData != nullptr && debugData->RecordsEnabled();
    TSubTableGlyphFilter filter(*this, *aScriptSegment, recording);
    // The feature being applied stays the same through the pass (only the application of the features
    // stores another), and so does the alternate the subtables are told to pick.
    const uint32_t featureTag = CurrentFeatureTagOfSegment(aScriptSegment);
    const TFeaturePositions processes{*aScriptSegment, featureTag};
    const int32_t alternateIndex = AlternateIndexOfSegment(aScriptSegment, aAlternateIndex);
    if (!recording) {
        // Without the trace a position where no subtable can apply is passed over at once, before the
        // feature's own test of the position: both are free of side effects, and the subtables' answer
        // is kept per glyph. Going forward the positions passed over are found in one walk, unless the
        // segment has no glyph any subtable may be tried at (most passes of most lines).
        if (!aScriptSegment->RunModeIsReverse()) {
            if (filter.NoneTried()) {
                return;
            }
            // A position the feature passes over changes nothing, so the walk goes on from the one after
            // it at once; the run index is brought up to the last position found when the walk ends.
            uint64_t tried = 0;
            int32_t index = filter.NextTried(aScriptSegment->RunIndex(), tried);
            int32_t passedOver = -1;
            while (index >= 0) {
                if (!processes(index)) {
                    passedOver = index;
                    index = filter.NextTried(index + 1, tried);
                    continue;
                }
                passedOver = -1;
                aScriptSegment->UpdateRunIndex(index);
                ApplyToRunAtMasked(aScriptSegment, index, alternateIndex, tried);
                aScriptSegment->NextRunIndex();
                index = aScriptSegment->Running() ? filter.NextTried(aScriptSegment->RunIndex(), tried) : -1;
            }
            if (passedOver >= 0) {
                aScriptSegment->UpdateRunIndex(passedOver);
                aScriptSegment->NextRunIndex();
            }
            return;
        }
        while (aScriptSegment->Running()) {
            const int32_t index = aScriptSegment->RunIndex();
            const uint64_t tried = filter.Tried(aScriptSegment->begin()[index]->fGlyph);
            if (tried != 0 && processes(index)) {
                ApplyToRunAtMasked(aScriptSegment, index, alternateIndex, tried);
            }
            aScriptSegment->NextRunIndex();
        }
        return;
    }
    // With the trace every subtable is still stored as tried at every position: those left untried in one
    // call for each row of them. A context subtable left untried stores its rules as tried; where the
    // run's break point may stop shaping at one of them it is tried as before.
    filter.KeepTraceOfUntried();
    TOTLFDebugData& trace = *aScriptSegment->DebugData();
    const uint64_t alwaysTried = trace.BreakPointSet() ? filter.WithRules() : 0;
    const auto subTables = begin();
    const int32_t count = Count();
    // Where no subtable is tried, the whole list is one row: most positions of most lookups.
    const bool oneRow = count > 0;
    const int32_t groupSize = filter.GroupSize();
    const std::span<const TOTLFDebugLookupTry> allUntried = filter.TraceOfUntried(0, oneRow ? count : 0);
    // Then no subtable is tried anywhere in the pass, and no glyph changes.
    const bool noneTried = oneRow && alwaysTried == 0 && filter.NoneTried();
    // The position the last walk ahead stopped at and its subtables, which the pass comes to next with
    // nothing changed meanwhile (-1: none).
    int32_t foundIndex = -1;
    uint64_t foundTried = 0;
    while (aScriptSegment->Running()) {
        const int32_t index = aScriptSegment->RunIndex();
        if (processes(index)) {
            // Where none is tried anywhere, the glyphs' answers need not be looked up.
            const uint64_t tried =
                noneTried ? 0
                          : (index == foundIndex ? foundTried
                                                 : filter.Tried(aScriptSegment->begin()[index]->fGlyph)) |
                                alwaysTried;
            foundIndex = -1;
            if (tried == 0 && oneRow) {
                // The positions up to the next one where a subtable is tried store the same row each and
                // change nothing: they are stored at once, and the pass goes on from the first one after
                // them (a position the feature passes over stores nothing).
                int32_t times = 1;
                int32_t next = index;
                if (!aScriptSegment->RunModeIsReverse() && processes.Everywhere()) {
                    // The positions passed over in one walk (alwaysTried is 0 here).
                    uint64_t ahead = 0;
                    const int32_t found = noneTried ? -1 : filter.NextTried(index + 1, ahead);
                    next = (found >= 0 ? found : aScriptSegment->Count()) - 1;
                    times = next - index + 1;
                    foundIndex = found;
                    foundTried = ahead;
                } else if (!aScriptSegment->RunModeIsReverse()) {
                    const auto records = aScriptSegment->begin();
                    const int32_t recordCount = aScriptSegment->Count();
                    for (++next; next < recordCount; ++next) {
                        if (!processes(next)) {
                            continue;
                        }
                        if (!noneTried && (filter.Tried(records[next]->fGlyph) | alwaysTried) != 0) {
                            break;
                        }
                        ++times;
                    }
                    --next;
                }
                trace.StoreLookupSubsTried(allUntried, filter.Rows(), times);
                aScriptSegment->UpdateRunIndex(next);
                aScriptSegment->NextRunIndex();
                continue;
            }
            for (int32_t k = 0; k < count;) {
                // The row of subtables left untried from k on, then the next one tried (the first of its
                // group, or k itself where k's group is tried).
                const int32_t group = k / groupSize;
                const uint64_t ahead = tried >> group;
                int32_t next = (ahead & 1) != 0 ? k
                               : ahead != 0     ? (group + std::countr_zero(ahead)) * groupSize
                                                : count;
                next = std::min(next, count);
                if (next > k) {
                    trace.StoreLookupSubsTried(filter.TraceOfUntried(k, next), filter.Rows());
                }
                if (next == count) {
                    break;
                }
                TAbstractFeatureSetLookupSub* subTable = subTables[next];
                trace.StoreLookupSub(subTable);
                if (subTable->ApplyToRun(aScriptSegment, index, alternateIndex)) {
                    break;
                }
                k = next + 1;
            }
        }
        aScriptSegment->NextRunIndex();
    }
}

bool TFeatureSetLookupSubList::AddToGlyphDigest(const TScriptSegment& aSegment, TGlyphDigest& aDigest) const {
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        if (!subTable->AddToGlyphDigest(aSegment, aDigest)) {
            return false;
        }
    }
    return true;
}

bool TFeatureSetLookupSubList::ApplyToRunAt(TScriptSegment* aScriptSegment, int32_t aIndex,
                                            int32_t aAlternateIndex) {
    return ApplyToRunAtMasked(aScriptSegment, aIndex,
                              AlternateIndexOfSegment(aScriptSegment, aAlternateIndex), ~uint64_t{0});
}

bool TFeatureSetLookupSubList::ApplyToRunAtMasked(TScriptSegment* aScriptSegment, int32_t aIndex,
                                                  int32_t aAlternateIndex, uint64_t aTried) {
    TOTLFDebugData* debugData = aScriptSegment->DebugData();
    const int32_t groupSize = SubTableGroupSize(Count());
    int32_t k = 0;
    for (TAbstractFeatureSetLookupSub* subTable : *this) {
        if (debugData != nullptr) {
            debugData->StoreLookupSub(subTable);
        }
        const bool tried = (aTried >> (k / groupSize) & 1) != 0;
        ++k;
        if (tried && subTable->ApplyToRun(aScriptSegment, aIndex, aAlternateIndex)) {
            return true;
        }
    }
    return false;
}

} // namespace qm
