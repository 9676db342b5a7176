#include "layout/lookups/gpos/gpos_pair.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gpos/gpos_item_support.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/kerning/kern_converter.h"
#include "layout/model/class_definition.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_index.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_edit_stamp.h"
#include "layout/model/layout_explorer.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

namespace {

// A pair's project record is at least its two class indexes and two layer counts.
constexpr int64_t kPairMinProjectBytes = 16;
constexpr int64_t kPairMinUndoEntryBytes = 4 + kPairMinProjectBytes;

// Whether the pair has a value for its second glyph, as the union of the second formats counts it. A
// lone layer has formats exactly where its value is not empty.
bool PairHasSecondValue(const TGPOSPair& aPair) {
    const TGPOSValueLayers& layers = *aPair.fLayersSecond;
    return layers.Count() == 1 ? !layers.begin()[0]->fValue->Empty()
                               : !aPair.GetValueFormatsSecond().IsEmpty();
}

// A pair stored in a lookup's own pass without the trace, whose subtable was not yet asked whether any
// pair has second values: the pass went on after the first glyph, as it does when none has. That
// answer walks every pair, and it matters only where the pass stores another pair at a glyph up to the
// second one, which it would have passed over had the answer been yes: there the answer is asked, and
// on yes that pair is not stored and the pass goes on after the second glyph. Nothing else the pass
// does on the way has any effect: a pair lookup's subtables change the run only by storing pairs.
struct TUnaskedSecondValues {
    const TScriptSegment* Segment = nullptr;
    uint64_t Pass = 0;
    const TGPOSPairLookupSub* SubTable = nullptr;
    int32_t Second = -1;
};
thread_local TUnaskedSecondValues tUnaskedSecondValues;

// What applying a pair subtable finds for a first and a second glyph: the pair that applies (-1: none)
// and, where none does, the class that covers the first glyph (nil: none).
struct TPairMatch {
    int32_t Pair = -1;
    const TGlyphClass* Covering = nullptr;
};

// The match among aPairs of the pairs whose first class holds the first glyph (aFirsts) and those whose
// second class holds the second (aSeconds), both in pair order: the first pair in both lists wins, as in
// a walk over every pair; where none does, the last pair of aFirsts that has a second class names the
// covering class.
TPairMatch MatchOfCandidates(const TGPOSPairList& aPairs, std::span<const int32_t> aFirsts,
                             std::span<const int32_t> aSeconds) {
    TPairMatch match;
    auto second = aSeconds.begin();
    for (const int32_t i : aFirsts) {
        while (second != aSeconds.end() && *second < i) {
            ++second;
        }
        if (second != aSeconds.end() && *second == i) {
            match.Pair = i;
            return match;
        }
    }
    for (auto i = aFirsts.rbegin(); i != aFirsts.rend() && match.Covering == nullptr; ++i) {
        const TGPOSPair* pair = aPairs.Items(*i);
        match.Covering = pair->ClassSecond() != nullptr ? pair->ClassFirst() : nullptr;
    }
    return match;
}

// The matches of one subtable by glyph pair, by open addressing (a nil first glyph is a free entry; at
// most half the entries are taken). A match rests on the pairs, their classes and the classes' members
// alone, every edit of which moves the layout edit stamp on: the matches are kept per thread while the
// stamp is the one they were found at. A line holds few distinct glyph pairs, and lines come one after
// the other with the model unchanged.
class TPairMatches {
public:
    static constexpr size_t kMostKept = size_t{1} << 16;

    const TPairMatch* Find(const TGlyphContainer* aFirst, const TGlyphContainer* aSecond) const {
        if (fFirsts.empty()) {
            return nullptr;
        }
        for (size_t at = SlotOf(aFirst, aSecond); fFirsts[at] != nullptr; at = (at + 1) & fMask) {
            if (fFirsts[at] == aFirst && fSeconds[at] == aSecond) {
                return &fMatches[at];
            }
        }
        return nullptr;
    }
    void Keep(const TGlyphContainer* aFirst, const TGlyphContainer* aSecond, const TPairMatch& aMatch) {
        if ((fUsed + 1) * 2 > fFirsts.size()) {
            Grow();
        }
        size_t at = SlotOf(aFirst, aSecond);
        while (fFirsts[at] != nullptr) {
            at = (at + 1) & fMask;
        }
        fFirsts[at] = aFirst;
        fSeconds[at] = aSecond;
        fMatches[at] = aMatch;
        ++fUsed;
    }
    // Empty, as of aStamp.
    void Reset(uint64_t aStamp) {
        fFirsts.clear();
        fSeconds.clear();
        fMatches.clear();
        fUsed = 0;
        fStamp = aStamp;
    }
    uint64_t Stamp() const { return fStamp; }

private:
    size_t SlotOf(const TGlyphContainer* aFirst, const TGlyphContainer* aSecond) const {
        const uint64_t key = reinterpret_cast<uintptr_t>(aFirst) * 0x9e3779b97f4a7c15ULL ^
                             reinterpret_cast<uintptr_t>(aSecond);
        return static_cast<size_t>((key * 0xff51afd7ed558ccdULL) >> fShift);
    }
    void Grow() {
        std::vector<const TGlyphContainer*> firsts = std::move(fFirsts);
        std::vector<const TGlyphContainer*> seconds = std::move(fSeconds);
        std::vector<TPairMatch> matches = std::move(fMatches);
        // Past the bound the matches start again rather than grow on.
        const size_t capacity = firsts.empty() || firsts.size() >= kMostKept ? 64 : firsts.size() * 2;
        fFirsts.assign(capacity, nullptr);
        fSeconds.assign(capacity, nullptr);
        fMatches.assign(capacity, TPairMatch());
        fMask = capacity - 1;
        fShift = static_cast<unsigned>(64 - std::countr_zero(capacity));
        fUsed = 0;
        if (firsts.size() >= kMostKept) {
            return;
        }
        for (size_t i = 0; i < firsts.size(); ++i) {
            if (firsts[i] != nullptr) {
                Keep(firsts[i], seconds[i], matches[i]);
            }
        }
    }

    uint64_t fStamp = 0;
    std::vector<const TGlyphContainer*> fFirsts;
    std::vector<const TGlyphContainer*> fSeconds;
    std::vector<TPairMatch> fMatches;
    size_t fMask = 0;
    unsigned fShift = 64;
    size_t fUsed = 0;
};

// The kept matches of a subtable on this thread, emptied when the model has been edited since. The last
// few subtables asked in the run pass under way are at hand without a search: a lookup tries its
// subtables one after the other at every glyph.
TPairMatches& KeptPairMatches(const TGPOSPairLookupSub* aSubTable, uint64_t aPass) {
    struct TAtHand {
        const TGPOSPairLookupSub* SubTable = nullptr;
        uint64_t Pass = 0;
        TPairMatches* Matches = nullptr;
    };
    constexpr size_t kAtHand = 4;
    constexpr size_t kKeptSubTables = 1024;
    thread_local TAtHand atHand[kAtHand];
    thread_local size_t nextAtHand = 0;
    thread_local std::unordered_map<const TGPOSPairLookupSub*, TPairMatches> kept;
    for (const TAtHand& hand : atHand) {
        if (hand.SubTable == aSubTable && hand.Pass == aPass) {
            return *hand.Matches;
        }
    }
    if (kept.size() >= kKeptSubTables && kept.find(aSubTable) == kept.end()) {
        kept.clear();
        std::fill(std::begin(atHand), std::end(atHand), TAtHand());
    }
    TPairMatches& matches = kept[aSubTable];
    const uint64_t stamp = LayoutEditStamp();
    if (matches.Stamp() != stamp) {
        matches.Reset(stamp);
    }
    atHand[nextAtHand] = TAtHand{aSubTable, aPass, &matches};
    nextAtHand = (nextAtHand + 1) % kAtHand;
    return matches;
}
constexpr int32_t kPairUndoProjectVersion = 12;

bool PairUsesMarkedClass(const TGPOSPair& aPair) {
    return ClassMarkedForDeletion(aPair.ClassFirst()) || ClassMarkedForDeletion(aPair.ClassSecond());
}

std::vector<TGlyphClass*> DistinctClasses(const TGPOSPairList& aPairs, bool aFirst) {
    std::vector<TGlyphClass*> classes;
    for (const TGPOSPair* pair : aPairs) {
        TGlyphClass* glyphClass = aFirst ? pair->ClassFirst() : pair->ClassSecond();
        if (glyphClass != nullptr && std::find(classes.begin(), classes.end(), glyphClass) == classes.end()) {
            classes.push_back(glyphClass);
        }
    }
    return classes;
}

// The first two classes, earlier against later, that share a glyph.
bool FindOverlap(const std::vector<TGlyphClass*>& aClasses, TGlyphClass*& aEarlier, TGlyphClass*& aLater) {
    for (size_t i = 0; i < aClasses.size(); ++i) {
        for (size_t j = i + 1; j < aClasses.size(); ++j) {
            if (aClasses[i]->OverlapsWith(aClasses[j])) {
                aEarlier = aClasses[i];
                aLater = aClasses[j];
                return true;
            }
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TGPOSPair

TGPOSPair::TGPOSPair(TOpenTypeFeatureSet* aFeatureSet, TGlyphClass* aLeft, TGlyphClass* aRight)
    : TAbstractFeatureSetObject(aFeatureSet), fClassFirst(aLeft), fClassSecond(aRight),
      fLayersFirst(std::make_unique<TGPOSValueLayers>(aFeatureSet)),
      fLayersSecond(std::make_unique<TGPOSValueLayers>(aFeatureSet)) {}

TGPOSPair::~TGPOSPair() = default;

TValueFormats TGPOSPair::GetValueFormatsFirst() const {
    return LayerValueFormats(*fLayersFirst);
}

TValueFormats TGPOSPair::GetValueFormatsSecond() const {
    return LayerValueFormats(*fLayersSecond);
}

bool TGPOSPair::Matches(const TGPOSPair* aPair) const {
    return aPair != nullptr && fClassFirst != nullptr && fClassSecond != nullptr &&
           aPair->ClassFirst() != nullptr && aPair->ClassSecond() != nullptr &&
           fClassFirst->Matches(aPair->ClassFirst()) && fClassSecond->Matches(aPair->ClassSecond()) &&
           SameLayerValues(*fLayersFirst, *aPair->fLayersFirst) &&
           SameLayerValues(*fLayersSecond, *aPair->fLayersSecond);
}

bool TGPOSPair::IsBasic(bool aRTL) const {
    if (!GetValueFormatsSecond().IsEmpty()) {
        return false;
    }
    for (const TGPOSValueLayerMasterPrimary* layer : *fLayersFirst) {
        const TOTGPOSValue& v = *layer->Value();
        if (v.fYPlacement != 0 || v.fYAdvance != 0 ||
            (aRTL ? v.fXAdvance != v.fXPlacement : v.fXPlacement != 0)) {
            return false;
        }
    }
    return true;
}

void TGPOSPair::SetClassFirst(TGlyphClass* aValue) {
    fClassFirst = aValue;
    NoteLayoutEdit();
}

void TGPOSPair::SetClassSecond(TGlyphClass* aValue) {
    fClassSecond = aValue;
    NoteLayoutEdit();
}

bool TGPOSPair::AllEmpty() const {
    return fLayersFirst->AllEmpty() && fLayersSecond->AllEmpty();
}

bool TGPOSPair::IsInvalid() const {
    return GlyphCountOf(fClassFirst) == 0 || GlyphCountOf(fClassSecond) == 0;
}

TDeleteRange TGPOSPair::ContainsMasterMarkedForDeletion() const {
    const TDeleteRange first = fLayersFirst->ContainsMasterMarkedForDeletion();
    const TDeleteRange second = fLayersSecond->ContainsMasterMarkedForDeletion();
    if (first == TDeleteRange::drAll || second == TDeleteRange::drAll) {
        return TDeleteRange::drAll;
    }
    if (first == TDeleteRange::drSome || second == TDeleteRange::drSome) {
        return TDeleteRange::drSome;
    }
    return TDeleteRange::drNone;
}

void TGPOSPair::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetObject::AssignQM14(aSource);
    const auto* source = CheckedCast<TGPOSPair>(aSource);
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    SetClassFirst(classes->GetClass(source->ClassFirst()));
    SetClassSecond(classes->GetClass(source->ClassSecond()));
    fLayersFirst->Assign(*source->fLayersFirst);
    fLayersSecond->Assign(*source->fLayersSecond);
}

void TGPOSPair::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    SetClassFirst(classes->GetItem(StreamReadInteger(aStream)));
    SetClassSecond(classes->GetItem(StreamReadInteger(aStream)));
    LoadLayersFromProjectStream(*fLayersFirst, aStream, aVersion);
    LoadLayersFromProjectStream(*fLayersSecond, aStream, aVersion);
}

void TGPOSPair::SaveToProjectStreamQM14(TStream& aStream) {
    StreamWriteInteger(aStream, fClassFirst != nullptr ? fClassFirst->Id234() : -1);
    StreamWriteInteger(aStream, fClassSecond != nullptr ? fClassSecond->Id234() : -1);
    fLayersFirst->SaveToStreamQM14(aStream);
    fLayersSecond->SaveToStreamQM14(aStream);
}

// ---------------------------------------------------------------------------------------------------
// TGPOSPairList

TGPOSPairList::TGPOSPairList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects)
    : TFeatureSetObjectList<TGPOSPair>(aFeatureSet, aOwnsObjects) {}

TGPOSPairList::~TGPOSPairList() = default;

bool TGPOSPairList::FindPair(const TGlyphClass* aFirst, const TGlyphClass* aSecond, TGPOSPair*& aPair) const {
    for (TGPOSPair* pair : *this) {
        if (pair->ClassFirst() != nullptr && pair->ClassSecond() != nullptr &&
            pair->ClassFirst()->Matches(aFirst) && pair->ClassSecond()->Matches(aSecond)) {
            aPair = pair;
            return true;
        }
    }
    aPair = nullptr;
    return false;
}

TValueFormats TGPOSPairList::GetValueFormatsLeft() const {
    TValueFormats formats;
    for (const TGPOSPair* pair : *this) {
        formats = formats + pair->GetValueFormatsFirst();
    }
    return formats;
}

TValueFormats TGPOSPairList::GetValueFormatsRight() const {
    TValueFormats formats;
    for (const TGPOSPair* pair : *this) {
        formats = formats + pair->GetValueFormatsSecond();
    }
    return formats;
}

void TGPOSPairList::AssignQM14(const TGPOSPairList& aSource) {
    Clear();
    for (TGPOSPair* source : aSource) {
        auto pair = std::make_unique<TGPOSPair>(fFeatureSet);
        pair->AssignQM14(source);
        Add(std::move(pair));
    }
}

void TGPOSPairList::BuildClassLists(TGlyphClassReferenceList& aFirstClasses,
                                    TGlyphClassReferenceList& aSecondClasses) const {
    TGlyphClass* class0 = fFeatureSet->GlyphClasses()->Class0();
    aFirstClasses.Add(class0);
    aSecondClasses.Add(class0);
    // Thousands of pairs share a few hundred classes: each class is compared with the listed ones once;
    // a later pair naming it again would find it (or its equal) listed already, since a class's members
    // do not change meanwhile.
    std::unordered_set<const TGlyphClass*> firstSeen;
    std::unordered_set<const TGlyphClass*> secondSeen;
    auto addUnique = [](TGlyphClassReferenceList& aList, std::unordered_set<const TGlyphClass*>& aSeen,
                        TGlyphClass* aClass) {
        if (aClass == nullptr || aSeen.insert(aClass).second) {
            aList.AddUnique(aClass);
        }
    };
    for (const TGPOSPair* pair : *this) {
        addUnique(aFirstClasses, firstSeen, pair->ClassFirst());
        addUnique(aSecondClasses, secondSeen, pair->ClassSecond());
    }
}

void TGPOSPairList::RebuildIds() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->SetId234(i);
        Items(i)->fItemIndex = i;
    }
}

void TGPOSPairList::SortByGlyphIndex() {
    SortAndMarkRepeats(*this, [](const TGPOSPair* aPair) {
        return TRepeatKey{PrimaryIndexOf(aPair->ClassFirst()), PrimaryIndexOf(aPair->ClassSecond())};
    });
}

void TGPOSPairList::RemoveDuplicates() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->fItemIndex == -1) {
            Delete(i);
        }
    }
}

void TGPOSPairList::RemoveInvalidItems() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->IsInvalid()) {
            Delete(i);
        }
    }
}

void TGPOSPairList::DeleteMarkedGlyphs() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (PairUsesMarkedClass(*Items(i))) {
            Delete(i);
        }
    }
}

void TGPOSPairList::ReferenceClasses(bool aAll) {
    for (TGPOSPair* pair : *this) {
        for (TGlyphClass* glyphClass : {pair->ClassFirst(), pair->ClassSecond()}) {
            if (glyphClass != nullptr && (aAll || !glyphClass->IsSingleClass())) {
                glyphClass->Reference();
            }
        }
    }
}

void TGPOSPairList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    Clear();
    const int32_t count = ReadProjectCount(aStream, kPairMinProjectBytes, u"pair adjustment items");
    for (int32_t i = 0; i < count; ++i) {
        auto pair = std::make_unique<TGPOSPair>(fFeatureSet);
        pair->LoadFromProjectStreamQM13(aStream, aVersion);
        Add(std::move(pair));
    }
}

void TGPOSPairList::SaveToUndoStream(TStream& aStream) {
    const int64_t countPosition = aStream.Position();
    StreamWriteInteger(aStream, 0);
    int32_t count = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (PairUsesMarkedClass(*Items(i))) {
            StreamWriteInteger(aStream, i);
            Items(i)->SaveToStreamQM14(aStream);
            ++count;
        }
    }
    PatchCount(aStream, countPosition, count);
}

void TGPOSPairList::LoadFromUndoStream(TStream& aStream) {
    const int32_t count = ReadProjectCount(aStream, kPairMinUndoEntryBytes, u"pair adjustment undo entries");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = StreamReadInteger(aStream);
        if (index < 0 || index > Count()) {
            TGPOSPair::StaticClass().RaiseError(u"Undo/Redo stream error: Pair index out of bounds (%d)",
                                                {index});
        }
        auto pair = std::make_unique<TGPOSPair>(fFeatureSet);
        pair->LoadFromProjectStreamQM13(aStream, kPairUndoProjectVersion);
        Insert(index, pair.release());
    }
}

TGPOSPairReferenceList::TGPOSPairReferenceList(TOpenTypeFeatureSet* aFeatureSet)
    : TGPOSPairList(aFeatureSet, false) {}

TGPOSPairReferenceList::~TGPOSPairReferenceList() = default;

void TGPOSPairReferenceList::AddUnique(TGPOSPair* aPair) {
    if (!Contains(aPair)) {
        Add(aPair);
    }
}

void TGPOSPairReferenceList::SaveToProjectStream(TStream& aStream) {
    StreamWriteInteger(aStream, Count());
    for (const TGPOSPair* pair : *this) {
        StreamWriteInteger(aStream, pair->Id234());
    }
}

// ---------------------------------------------------------------------------------------------------
// TGPOSPairLookupSub

TGPOSPairLookupSub::TGPOSPairLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
    : TAbstractGPOSLookupSub(aFeatureSet, aParent), fItems(std::make_unique<TGPOSPairList>(aFeatureSet)),
      fFirstIndex(std::make_unique<TGlyphItemIndex>()), fSecondIndex(std::make_unique<TGlyphItemIndex>()) {}

TGPOSPairLookupSub::~TGPOSPairLookupSub() = default;

std::unique_ptr<TAbstractFeatureSetLookupSub> TGPOSPairLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                         TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TGPOSPairLookupSub>(aFeatureSet, aParent);
}

TValueFormats TGPOSPairLookupSub::GetValueFormatsLeft() const {
    TValueFormats formats = fItems->GetValueFormatsLeft();
    if (formats.IsEmpty() && Parent() != nullptr && Parent()->SubTables().Count() > 1 &&
        Parent()->SubTables().IndexOf(const_cast<TGPOSPairLookupSub*>(this)) <
            Parent()->SubTables().Count() - 1 &&
        fItems->GetValueFormatsRight().IsEmpty()) {
        formats.Include(TValueFormat::vfXAdvance);
    }
    return formats;
}

TValueFormats TGPOSPairLookupSub::GetValueFormatsRight() const {
    return fItems->GetValueFormatsRight();
}

TValueFormats TGPOSPairLookupSub::GetValueFormats() const {
    return GetValueFormatsLeft() + GetValueFormatsRight();
}

bool TGPOSPairLookupSub::PairExists(const TGlyphClass* aLeft, const TGlyphClass* aRight) const {
    TGPOSPair* found = nullptr;
    return fItems->FindPair(aLeft, aRight, found);
}

void TGPOSPairLookupSub::SortPairs() {
    fItems->RebuildIds();
    fItems->SortByGlyphIndex();
}

void TGPOSPairLookupSub::RemoveDuplicatePairs() {
    SortPairs();
    fItems->RemoveDuplicates();
}

void TGPOSPairLookupSub::BreakAllItems() {
    for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
        BreakItem(fItems->Items(i), i);
    }
}

void TGPOSPairLookupSub::BreakItem(TGPOSPair* aPair, int32_t aIndex) {
    if (aPair->ClassFirst() != nullptr && aPair->ClassSecond() != nullptr &&
        aPair->ClassFirst()->IsSingleClass() && aPair->ClassSecond()->IsSingleClass()) {
        return;
    }
    const int32_t index = fItems->IndexOf(aPair);
    if (index < 0) {
        return;
    }
    std::unique_ptr<TGPOSPair> old = fItems->ExtractItem(index);
    if (old->ClassFirst() == nullptr || old->ClassSecond() == nullptr) {
        return;
    }
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    int32_t at = std::min(aIndex, fItems->Count());
    for (TGlyphContainer* first : old->ClassFirst()->Glyphs()) {
        TGlyphClass* firstClass = classes->ForceByGlyph(first);
        for (TGlyphContainer* second : old->ClassSecond()->Glyphs()) {
            auto pair = std::make_unique<TGPOSPair>(FeatureSet(), firstClass, classes->ForceByGlyph(second));
            pair->fLayersFirst->Assign(*old->fLayersFirst);
            pair->fLayersSecond->Assign(*old->fLayersSecond);
            fItems->Insert(at++, pair.release());
        }
    }
}

TOverlappingClasses TGPOSPairLookupSub::OverlappingClasses() const {
    TOverlappingClasses result;
    TGlyphClass* earlier = nullptr;
    TGlyphClass* later = nullptr;
    if (FindOverlap(DistinctClasses(*fItems, true), earlier, later)) {
        result.IsOverlapping = true;
        result.Info =
            Format(u"First Classes %s and %s overlap", {earlier->DisplayName(), later->DisplayName()});
    } else if (FindOverlap(DistinctClasses(*fItems, false), earlier, later)) {
        result.IsOverlapping = true;
        result.Info =
            Format(u"Second Classes %s and %s overlap", {earlier->DisplayName(), later->DisplayName()});
    }
    return result;
}

bool TGPOSPairLookupSub::KeepsClasses() const {
    if (fPairPosFormat1) {
        return false;
    }
    const std::vector<TGlyphClass*> firsts = DistinctClasses(*fItems, true);
    const std::vector<TGlyphClass*> seconds = DistinctClasses(*fItems, false);
    const auto large = [](const TGlyphClass* aClass) { return aClass->GlyphCount() > 1; };
    if (std::none_of(firsts.begin(), firsts.end(), large) &&
        std::none_of(seconds.begin(), seconds.end(), large)) {
        return false;
    }
    TGlyphClass* earlier = nullptr;
    TGlyphClass* later = nullptr;
    return !FindOverlap(firsts, earlier, later) && !FindOverlap(seconds, earlier, later);
}

bool TGPOSPairLookupSub::MatchesByClass(const TScriptSegment& aScriptSegment) const {
    const uint64_t pass = aScriptSegment.RunPassSerial();
    if (pass == 0) {
        return KeepsClasses();
    }
    if (fKeepsClassesPass != pass) {
        // Applying the subtable has brought both indexes up to date in this pass; they hold every class
        // of every pair, so while neither was rebuilt the classes and their members are the ones the
        // last answer was worked out for.
        const std::tuple<int32_t, int32_t, bool> key{fFirstIndex->Builds(), fSecondIndex->Builds(),
                                                     fPairPosFormat1};
        if (key != fKeepsClassesKey) {
            fKeepsClassesIndexed = KeepsClasses();
            fKeepsClassesKey = key;
        }
        fKeepsClassesInPass = fKeepsClassesIndexed;
        fKeepsClassesPass = pass;
    }
    return fKeepsClassesInPass;
}

bool TGPOSPairLookupSub::HasSecondValues(const TScriptSegment& aScriptSegment) const {
    // The union walks every pair; within a run pass the values cannot change, so it is worked out once.
    // The union is empty unless some pair's is: the walk stops at the first that is not. A pair whose
    // second side has one layer answers from that layer's value alone, so while every pair the walk
    // met had one layer, the answer holds until the pairs or the values change (both stamps): the
    // lines shaped one after the other while nobody edits keep it. With more layers the answer rests
    // on which master is the font's default too, and is worked out again in every pass.
    const auto anySecondValues = [this](bool& aLoneLayers) {
        aLoneLayers = true;
        for (const TGPOSPair* pair : *fItems) {
            aLoneLayers = aLoneLayers && pair->fLayersSecond->Count() == 1;
            if (PairHasSecondValue(*pair)) {
                return true;
            }
        }
        return false;
    };
    bool loneLayers = false;
    const uint64_t pass = aScriptSegment.RunPassSerial();
    if (pass == 0) {
        return anySecondValues(loneLayers);
    }
    if (fSecondValuesPass != pass) {
        // Edits are never made while the model is shaped: the stamps read before the walk are the ones
        // it worked with.
        const std::pair<uint64_t, uint64_t> stamps{LayoutEditStamp(), GPOSValueStamp()};
        if (stamps != fSecondValuesStamps) {
            fSecondValuesInPass = anySecondValues(loneLayers);
            fSecondValuesStamps = loneLayers ? stamps : std::pair<uint64_t, uint64_t>{0, 0};
        }
        fSecondValuesPass = pass;
    }
    return fSecondValuesInPass;
}

bool TGPOSPairLookupSub::AskSecondValuesLater(TScriptSegment& aScriptSegment, int32_t aIndex, int32_t aNext,
                                              const TGPOSPair& aPair, bool& aSecondValues) const {
    // Only in the lookup's own pass forward without the trace, outside context rules.
    const uint64_t pass = aScriptSegment.RunPassSerial();
    const TOTLFDebugData* debugData = aScriptSegment.DebugData();
    if (pass == 0 || aScriptSegment.fDepth != 0 || aScriptSegment.OperateRangeActive() ||
        aScriptSegment.RunModeIsReverse() || (debugData != nullptr && debugData->RecordsEnabled())) {
        aSecondValues = HasSecondValues(aScriptSegment);
        return true;
    }
    TUnaskedSecondValues& unasked = tUnaskedSecondValues;
    if (unasked.Pass == pass && unasked.Segment == &aScriptSegment && aIndex <= unasked.Second) {
        const TUnaskedSecondValues earlier = unasked;
        unasked = TUnaskedSecondValues();
        if (earlier.SubTable->HasSecondValues(aScriptSegment)) {
            aScriptSegment.UpdateRunIndex(earlier.Second);
            return false;
        }
    }
    // A pair with a second value answers at once.
    aSecondValues = PairHasSecondValue(aPair);
    unasked =
        aSecondValues ? TUnaskedSecondValues() : TUnaskedSecondValues{&aScriptSegment, pass, this, aNext};
    return true;
}

bool TGPOSPairLookupSub::Empty() const {
    return fItems->Count() == 0;
}

void TGPOSPairLookupSub::Clear() {
    TAbstractGPOSLookupSub::Clear();
    fItems->Clear();
}

void TGPOSPairLookupSub::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TAbstractGPOSLookupSub::AssignQM14(aSource);
    const auto* source = CheckedCast<TGPOSPairLookupSub>(aSource);
    fPairPosFormat1 = source->fPairPosFormat1;
    fItems->AssignQM14(*source->fItems);
}

void TGPOSPairLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TAbstractGPOSLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
    fPairPosFormat1 = (InternalFlags() & ilsfPairPosFormat1) != 0;
    fItems->LoadFromProjectStream(aStream, aVersion);
}

void TGPOSPairLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractGPOSLookupSub::SaveToProjectStreamQM14(aStream);
    fItems->SaveToProjectStream(aStream);
}

void TGPOSPairLookupSub::SaveInternalData(TStream& aStream) {
    TAbstractGPOSLookupSub::SaveInternalData(aStream);
    if (fPairPosFormat1) {
        SetInternalFlags(InternalFlags() | ilsfPairPosFormat1);
    }
}

void TGPOSPairLookupSub::SaveToUndoStream(TStream& aStream) {
    fItems->SaveToUndoStream(aStream);
}

void TGPOSPairLookupSub::LoadFromUndoStream(TStream& aStream) {
    fItems->LoadFromUndoStream(aStream);
}

void TGPOSPairLookupSub::SaveToUndoStreamMasters(TStream& aStream) {
    SaveItemsMasterUndo(*fItems, aStream);
}

void TGPOSPairLookupSub::LoadFromUndoStreamMasters(TStream& aStream) {
    LoadItemsMasterUndo<TGPOSPair>(*fItems, aStream, kPairMinProjectBytes, kPairUndoProjectVersion,
                                   u"Undo/Redo stream error: Pair index out of bounds (%d)");
}

void TGPOSPairLookupSub::ForceDefault(TFontMaster* aMaster) {
    for (TGPOSPair* pair : *fItems) {
        pair->fLayersFirst->ForceDefault(aMaster);
        pair->fLayersSecond->ForceDefault(aMaster);
    }
}

void TGPOSPairLookupSub::ForceIntersections() {
    for (TGPOSPair* pair : *fItems) {
        pair->fLayersFirst->ForceIntersections();
        pair->fLayersSecond->ForceIntersections();
    }
}

void TGPOSPairLookupSub::DeleteVarLayers() {
    for (TGPOSPair* pair : *fItems) {
        pair->fLayersFirst->DeleteVarLayers();
        pair->fLayersSecond->DeleteVarLayers();
    }
}

void TGPOSPairLookupSub::DeleteMaster(TFontMaster* aFontMaster) {
    for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
        TGPOSPair* pair = fItems->Items(i);
        pair->fLayersFirst->DeleteMaster(aFontMaster);
        pair->fLayersSecond->DeleteMaster(aFontMaster);
        if (pair->fLayersFirst->Count() == 0 || pair->fLayersSecond->Count() == 0) {
            fItems->Delete(i);
        }
    }
}

void TGPOSPairLookupSub::Reinterpolate(TFontMaster* aFontMaster) {
    for (TGPOSPair* pair : *fItems) {
        pair->fLayersFirst->Reinterpolate(aFontMaster);
        pair->fLayersSecond->Reinterpolate(aFontMaster);
    }
}

void TGPOSPairLookupSub::BreakClass(TGlyphClass* aClass) {
    // In place, as BreakItem does: the glyph pairs keep the pair's rank, so the first pair of a glyph
    // pair still wins when repeats are removed.
    for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
        TGPOSPair* pair = fItems->Items(i);
        if (pair->ClassFirst() == aClass || pair->ClassSecond() == aClass) {
            BreakItem(pair, i);
        }
    }
}

void TGPOSPairLookupSub::RemoveClass(TGlyphClass* aClass) {
    for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
        const TGPOSPair* pair = fItems->Items(i);
        if (pair->ClassFirst() == aClass || pair->ClassSecond() == aClass) {
            fItems->Delete(i);
        }
    }
}

int32_t TGPOSPairLookupSub::ContextInputCount() const {
    return 2;
}

int32_t TGPOSPairLookupSub::ItemCount() const {
    return fItems->Count();
}

int32_t TGPOSPairLookupSub::FullItemCount() const {
    int32_t count = 0;
    for (const TGPOSPair* pair : *fItems) {
        count += GlyphCountOf(pair->ClassFirst()) * GlyphCountOf(pair->ClassSecond());
    }
    return count;
}

// Asked at every glyph the pass tries the subtable at: inline, as the index's own test is.
[[gnu::always_inline]] inline void TGPOSPairLookupSub::UpdateFirstIndex() {
    fFirstIndex->Update(fItems->Count(), [this](int32_t i) { return fItems->begin()[i]->ClassFirst(); });
}

bool TGPOSPairLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) {
    (void)aAlternateIndex;
    const uint16_t flags = Parent() != nullptr ? Parent()->Flags() : 0;
    const TGlyphClass* filterClass = Parent() != nullptr ? Parent()->FilterClass() : nullptr;
    if (aScriptSegment->AtBreakPoint() || !aScriptSegment->ValidIndex(aIndex) ||
        aIndex > aScriptSegment->Count() - 2 || aScriptSegment->IgnoreGlyph(aIndex, flags, filterClass) ||
        (aScriptSegment->OperateRangeActive() && aScriptSegment->OperateRangeLength() < 2)) {
        return false;
    }
    const int32_t next = aScriptSegment->GetNextCompGlyph(aIndex, flags, filterClass);
    if (next < 0) {
        return false;
    }
    TGlyphContainer* firstGlyph = aScriptSegment->Items(aIndex)->fGlyph;
    TGlyphContainer* secondGlyph = aScriptSegment->Items(next)->fGlyph;
    // Both indexes are brought up to date before the match is found or taken from those kept, as
    // MatchesByClass asks.
    UpdateFirstIndex();
    fSecondIndex->Update(fItems->Count(), [this](int32_t i) { return fItems->begin()[i]->ClassSecond(); });
    // A first glyph no pair's first class holds matches nothing: it is not kept among the matches.
    if (fFirstIndex->Candidates(firstGlyph).empty()) {
        return false;
    }
    const auto matchOf = [&] {
        return MatchOfCandidates(*fItems, fFirstIndex->Candidates(firstGlyph),
                                 fSecondIndex->Candidates(secondGlyph));
    };
    const uint64_t pass = aScriptSegment->RunPassSerial();
    TPairMatch match;
    if (pass == 0 || firstGlyph == nullptr || secondGlyph == nullptr) {
        match = matchOf();
    } else {
        TPairMatches& kept = KeptPairMatches(this, pass);
        if (const TPairMatch* found = kept.Find(firstGlyph, secondGlyph)) {
            match = *found;
        } else {
            match = matchOf();
            kept.Keep(firstGlyph, secondGlyph, match);
        }
    }
    if (match.Pair >= 0) {
        TGPOSPair* pair = fItems->Items(match.Pair);
        bool secondValues = false;
        if (!AskSecondValuesLater(*aScriptSegment, aIndex, next, *pair, secondValues)) {
            return true;
        }
        TBaseLayer* layer = aScriptSegment->LayerInstance()->Layer();
        aScriptSegment->StorePair(aIndex, next, pair, firstGlyph, secondGlyph,
                                  ValueAtLayer(*pair->fLayersFirst, layer),
                                  ValueAtLayer(*pair->fLayersSecond, layer), secondValues);
        return true;
    }
    // A covered first glyph ends the lookup in PairPosFormat2: only where the subtable is written so.
    if (match.Covering != nullptr && MatchesByClass(*aScriptSegment)) {
        TOTLFDebugData* debugData = aScriptSegment->DebugData();
        if (debugData != nullptr && debugData->RecordsEnabled()) {
            debugData->StoreClassBasedMatch(match.Covering->Name(), aIndex, firstGlyph->fName);
        }
        return true;
    }
    return false;
}

bool TGPOSPairLookupSub::MayApplyToGlyph(const TScriptSegment&, const TGlyphContainer* aGlyph) {
    UpdateFirstIndex();
    return !fFirstIndex->Candidates(aGlyph).empty();
}

bool TGPOSPairLookupSub::AddToGlyphDigest(const TScriptSegment&, TGlyphDigest& aDigest) {
    UpdateFirstIndex();
    aDigest.Add(fFirstIndex->Digest());
    return true;
}

int32_t TGPOSPairLookupSub::GetMaxContext() const {
    return 2;
}

bool TGPOSPairLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
    const auto* other = dynamic_cast<const TGPOSPairLookupSub*>(aSubTable);
    return other != nullptr && other != this && SameLookupKind(*this, *other) &&
           ItemListsMatch(*fItems, *other->fItems);
}

void TGPOSPairLookupSub::AutoClass() {
    BreakReferencedClasses();
    fItems->RebuildIds();
    fItems->SortByGlyphIndex();
    fItems->RemoveDuplicates();
    TAdvancedPairToClassKernConverter converter(FeatureSet());
    converter.ConvertPairLookupSub(this);
    SortPairs();
}

void TGPOSPairLookupSub::ClearValues() {
    for (TGPOSPair* pair : *fItems) {
        pair->fLayersFirst->ClearValues();
        pair->fLayersSecond->ClearValues();
    }
}

void TGPOSPairLookupSub::DeleteMarkedItems() {
    fItems->DeleteMarkedGlyphs();
}

bool TGPOSPairLookupSub::AddInputGlyphs(int32_t aIndex, TGlyphClass* aClass) {
    if (aIndex != 0 && aIndex != 1) {
        return false;
    }
    for (const TGPOSPair* pair : *fItems) {
        const TGlyphClass* glyphClass = aIndex == 0 ? pair->ClassFirst() : pair->ClassSecond();
        if (glyphClass != nullptr) {
            for (TGlyphContainer* glyph : glyphClass->Glyphs()) {
                aClass->AddUniqueByGlyph(glyph);
            }
        }
    }
    return true;
}

void TGPOSPairLookupSub::RemoveInvalidItems() {
    TAbstractGPOSLookupSub::RemoveInvalidItems();
    fItems->RemoveInvalidItems();
}

void TGPOSPairLookupSub::ReferenceClasses(bool aIncludeSingle) {
    fItems->ReferenceClasses(aIncludeSingle);
}

void TGPOSPairLookupSub::RemoveDroppedItems() {
    fItems->RemoveDuplicates();
}

void TGPOSPairLookupSub::PrepareForFontSave() {
    ChooseSaveFormat();
    SortPairs();
    fItems->RemoveDuplicates();
}

void TGPOSPairLookupSub::SortItems() {
    SortPairs();
}

void TGPOSPairLookupSub::BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                                       TGlyphClass* aGlyphClass) {
    if (aOTLFExplorerGroup == nullptr) {
        return;
    }
    for (TGPOSPair* pair : *fItems) {
        if (aGlyph != nullptr &&
            ((pair->ClassFirst() != nullptr && pair->ClassFirst()->HasGlyph(aGlyph)) ||
             (pair->ClassSecond() != nullptr && pair->ClassSecond()->HasGlyph(aGlyph)))) {
            aOTLFExplorerGroup->AddNode<TOTLFExplorerGPOSPair>(pair);
        }
        if (aGlyphClass != nullptr &&
            (pair->ClassFirst() == aGlyphClass || pair->ClassSecond() == aGlyphClass)) {
            aOTLFExplorerGroup->AddNode<TOTLFExplorerGPOSPair>(pair);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TGPOSPairLookupSub: the binary forms

namespace {

constexpr int64_t kPairFormat2HeadBytes = 16;
constexpr int64_t kMostOffset16 = 0xFFFF;

// The one-glyph class of a glyph of the table; null, with a warning, for a glyph the font lacks (its
// records are skipped: reading it as glyph 0 would kern .notdef).
TGlyphClass* FontGlyphClass(TOpenTypeFeatureSet& aSet, uint16_t aGlyphId) {
    if (!aSet.FontContainer()->ValidGlyphId(aGlyphId)) {
        LogFontWarningFmt(u"Pair adjustment: glyph %d is not in the font; its pairs are skipped", {aGlyphId});
        return nullptr;
    }
    return aSet.GlyphClasses()->ForceByGlyphId(aGlyphId);
}

// The class of the glyphs of a class definition's class, found or made with a "KernClass" name; null
// for a class without glyphs of the font.
TGlyphClass* KernClassOf(TOpenTypeFeatureSet& aSet, const TGlyphIdList& aIds) {
    TGlyphIdList ids;
    for (const uint16_t id : aIds) {
        if (aSet.FontContainer()->ValidGlyphId(id)) {
            ids.Add(id);
        } else {
            LogFontWarningFmt(u"Pair adjustment: glyph %d is not in the font; it is left out of its class",
                              {id});
        }
    }
    if (ids.Count() == 0) {
        return nullptr;
    }
    TGlyphClass* found = nullptr;
    if (aSet.GlyphClasses()->ForceByGlyphIds(ids, found)) {
        aSet.GlyphClasses()->CreateUniqueAutoClassName(found, u"KernClass");
    }
    return found;
}

// The fields of a ValueRecord of that format at aWords (big-endian); its device offsets are passed over.
void DecodeValueFields(const uint8_t* aWords, uint16_t aFormat, TOTGPOSValue& aValue) {
    int16_t fields[4] = {};
    for (int32_t k = 0; k < 4; ++k) {
        if ((aFormat & (1u << k)) != 0) {
            fields[k] = static_cast<int16_t>((aWords[0] << 8) | aWords[1]);
            aWords += 2;
        }
    }
    aValue.fXPlacement = fields[0];
    aValue.fYPlacement = fields[1];
    aValue.fXAdvance = fields[2];
    aValue.fYAdvance = fields[3];
}

TFontMaster* DefaultMasterOf(TOpenTypeFeatureSet& aSet) {
    TFontMasters* masters = aSet.FontContainer()->FontMasters();
    return masters != nullptr ? masters->DefaultMaster() : nullptr;
}

// The class records of a font without variations: their device offsets are never followed, so the
// records are read in one block and only the cells with a value become pairs, each with the one
// default-master layer per side that ReadValueRecord would give.
template <class TSecondOf>
void ReadFormat2Records(TOpenTypeFeatureSet& aSet, TGPOSPairList& aItems, TOpenTypeFeatureFontStream& aStream,
                        TOTClassDef& aClassDef1, uint16_t aValueFormat1, uint16_t aValueFormat2,
                        int32_t aClass2Count, const TSecondOf& aSecondOf) {
    const int32_t class1Count = aClassDef1.ClassCount();
    const size_t words1 = static_cast<size_t>(GetValueRecordSize(aValueFormat1) / 2);
    const size_t words2 = static_cast<size_t>(GetValueRecordSize(aValueFormat2) / 2);
    const size_t cellWords = words1 + words2;
    std::vector<uint8_t> block(cellWords * 2 * static_cast<size_t>(class1Count) *
                               static_cast<size_t>(aClass2Count));
    aStream.ReadBuffer(block.data(), static_cast<int64_t>(block.size()));
    TFontMaster* defaultMaster = DefaultMasterOf(aSet);
    const uint8_t* at = block.data();
    for (int32_t c1 = 0; c1 < class1Count; ++c1) {
        TGlyphClass* first = KernClassOf(aSet, aClassDef1.GetClass(c1));
        for (int32_t c2 = 0; c2 < aClass2Count; ++c2, at += cellWords * 2) {
            if (first == nullptr) {
                continue;
            }
            TOTGPOSValue value1;
            TOTGPOSValue value2;
            DecodeValueFields(at, aValueFormat1, value1);
            DecodeValueFields(at + words1 * 2, aValueFormat2, value2);
            if (value1.Empty() && value2.Empty()) {
                continue;
            }
            TGlyphClass* second = aSecondOf(c2);
            if (second == nullptr) {
                continue;
            }
            auto pair = std::make_unique<TGPOSPair>(&aSet, first, second);
            *pair->fLayersFirst->AddMaster(defaultMaster)->fValue = value1;
            *pair->fLayersSecond->AddMaster(defaultMaster)->fValue = value2;
            aItems.Add(std::move(pair));
        }
    }
}

// The pairs of one first glyph as a PairSet table; fUse is an earlier identical one whose bytes serve.
struct TPairSetTable {
    std::vector<TGPOSPair*> fPairs;
    int32_t fOffset = 0;
    const TPairSetTable* fUse = nullptr;

    bool Matches(const TPairSetTable& aOther) const {
        if (fPairs.size() != aOther.fPairs.size()) {
            return false;
        }
        for (size_t i = 0; i < fPairs.size(); ++i) {
            const TGPOSPair* a = fPairs[i];
            const TGPOSPair* b = aOther.fPairs[i];
            if (PrimaryIndexOf(a->ClassSecond()) != PrimaryIndexOf(b->ClassSecond()) ||
                !a->fLayersFirst->Matches(*b->fLayersFirst) ||
                !a->fLayersSecond->Matches(*b->fLayersSecond)) {
                return false;
            }
        }
        return true;
    }
};

using TPairSetTables = std::vector<TPairSetTable>;

// Every later pair set equal to an earlier one uses that one's bytes.
void OptimizeDuplicates(TPairSetTables& aTables) {
    std::unordered_map<size_t, std::vector<const TPairSetTable*>> bySize;
    for (TPairSetTable& table : aTables) {
        std::vector<const TPairSetTable*>& candidates = bySize[table.fPairs.size()];
        for (const TPairSetTable* earlier : candidates) {
            if (table.Matches(*earlier)) {
                table.fUse = earlier;
                break;
            }
        }
        if (table.fUse == nullptr) {
            candidates.push_back(&table);
        }
    }
}

std::atomic<int32_t> gAutoSplitCounter{0};

} // namespace

void TGPOSPairLookupSub::DetermineFormat() {
    fSaveFormat = TPairLookupSaveFormat::plsfSingle;
    if (fPairPosFormat1) {
        return;
    }
    for (const TGPOSPair* pair : *fItems) {
        if ((pair->ClassFirst() != nullptr && !pair->ClassFirst()->IsSingleClass()) ||
            (pair->ClassSecond() != nullptr && !pair->ClassSecond()->IsSingleClass())) {
            fSaveFormat = TPairLookupSaveFormat::plsfClasses;
            return;
        }
    }
}

void TGPOSPairLookupSub::ChooseSaveFormat() {
    if (KeepsClasses()) {
        fSaveFormat = TPairLookupSaveFormat::plsfClasses;
        return;
    }
    if (!fPairPosFormat1 && OverlappingClasses().IsOverlapping) {
        BreakReferencedClasses();
    }
    fSaveFormat = TPairLookupSaveFormat::plsfSingle;
}

void TGPOSPairLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    const int64_t start = aStream.Position();
    const uint16_t posFormat = ReadTableUInt16(aStream, u"PairPos", u"posFormat");
    if (posFormat == 1) {
        ReadFormat1(aStream, start);
    } else if (posFormat == 2) {
        ReadFormat2(aStream, start);
    }
    // The subtable's bytes are reached through offsets; the caller's position stays where it was.
    aStream.SetPosition(start);
}

void TGPOSPairLookupSub::ReadFormat1(TOpenTypeFeatureFontStream& aStream, int64_t aStart) {
    const uint16_t coverageOffset = ReadTableUInt16(aStream, u"PairPosFormat1", u"coverageOffset");
    const uint16_t valueFormat1 = ReadTableUInt16(aStream, u"PairPosFormat1", u"valueFormat1");
    const uint16_t valueFormat2 = ReadTableUInt16(aStream, u"PairPosFormat1", u"valueFormat2");
    const uint16_t pairSetCount = ReadTableUInt16(aStream, u"PairPosFormat1", u"pairSetCount");
    CheckTableBytes(aStream, 2LL * pairSetCount, u"PairPosFormat1", u"pairSetOffsets");
    std::vector<uint16_t> pairSetOffsets(pairSetCount);
    for (uint16_t& offset : pairSetOffsets) {
        offset = ReadTableUInt16(aStream, u"PairPosFormat1", u"pairSetOffsets");
    }
    TOpenTypeCoverageTable coverage(FeatureSet());
    aStream.SeekOffset(aStart, coverageOffset, u"PairPosFormat1 coverageOffset");
    coverage.LoadFromStream(aStream);
    if (coverage.Count() != pairSetCount) {
        RaiseError(u"Expecting coverage table to be the same size as number of kerning pairs");
    }
    const int64_t recordBytes = 2 + GetValueRecordSize(valueFormat1) + GetValueRecordSize(valueFormat2);
    // Without variations the device offsets are never followed: each PairSet's records are read in one
    // block, every pair with the one default-master layer per side that ReadValueRecord would give.
    const bool variable = FeatureSet()->FontContainer()->IsVariable();
    TFontMaster* defaultMaster = DefaultMasterOf(*FeatureSet());
    const size_t values1At = 2;
    const size_t values2At = values1At + static_cast<size_t>(GetValueRecordSize(valueFormat1));
    std::vector<uint8_t> block;
    for (int32_t i = 0; i < pairSetCount; ++i) {
        TGlyphClass* first = FontGlyphClass(*FeatureSet(), coverage.Items(i));
        if (first == nullptr) {
            continue;
        }
        aStream.SeekOffset(aStart, pairSetOffsets[i], u"PairPosFormat1 pairSetOffsets");
        const int64_t pairSetStart = aStream.Position();
        const uint16_t count = ReadTableUInt16(aStream, u"PairSet", u"pairValueCount");
        CheckTableBytes(aStream, recordBytes * count, u"PairSet", u"pairValueRecords");
        if (!variable) {
            block.resize(static_cast<size_t>(recordBytes * count));
            aStream.ReadBuffer(block.data(), static_cast<int64_t>(block.size()));
            for (size_t at = 0; at < block.size(); at += static_cast<size_t>(recordBytes)) {
                const auto secondGlyph = static_cast<uint16_t>((block[at] << 8) | block[at + 1]);
                auto pair = std::make_unique<TGPOSPair>(FeatureSet(), first, nullptr);
                DecodeValueFields(&block[at + values1At], valueFormat1,
                                  *pair->fLayersFirst->AddMaster(defaultMaster)->fValue);
                DecodeValueFields(&block[at + values2At], valueFormat2,
                                  *pair->fLayersSecond->AddMaster(defaultMaster)->fValue);
                pair->SetClassSecond(FontGlyphClass(*FeatureSet(), secondGlyph));
                if (pair->ClassSecond() != nullptr) {
                    fItems->Add(std::move(pair));
                }
            }
            continue;
        }
        for (int32_t j = 0; j < count; ++j) {
            const uint16_t secondGlyph = ReadTableUInt16(aStream, u"PairSet", u"secondGlyph");
            auto pair = std::make_unique<TGPOSPair>(FeatureSet(), first, nullptr);
            pair->fLayersFirst->ReadValueRecord(aStream, pairSetStart, valueFormat1);
            pair->fLayersSecond->ReadValueRecord(aStream, pairSetStart, valueFormat2);
            pair->SetClassSecond(FontGlyphClass(*FeatureSet(), secondGlyph));
            if (pair->ClassSecond() != nullptr) {
                fItems->Add(std::move(pair));
            }
        }
    }
}

void TGPOSPairLookupSub::ReadFormat2(TOpenTypeFeatureFontStream& aStream, int64_t aStart) {
    const uint16_t coverageOffset = ReadTableUInt16(aStream, u"PairPosFormat2", u"coverageOffset");
    const uint16_t valueFormat1 = ReadTableUInt16(aStream, u"PairPosFormat2", u"valueFormat1");
    const uint16_t valueFormat2 = ReadTableUInt16(aStream, u"PairPosFormat2", u"valueFormat2");
    const uint16_t classDef1Offset = ReadTableUInt16(aStream, u"PairPosFormat2", u"classDef1Offset");
    const uint16_t classDef2Offset = ReadTableUInt16(aStream, u"PairPosFormat2", u"classDef2Offset");
    const uint16_t class1Count = ReadTableUInt16(aStream, u"PairPosFormat2", u"class1Count");
    const uint16_t class2Count = ReadTableUInt16(aStream, u"PairPosFormat2", u"class2Count");
    const int64_t recordBytes = GetValueRecordSize(valueFormat1) + GetValueRecordSize(valueFormat2);
    CheckTableBytes(aStream, recordBytes * class1Count * class2Count, u"PairPosFormat2", u"class1Records");
    TOpenTypeCoverageTable coverage(FeatureSet());
    aStream.SeekOffset(aStart, coverageOffset, u"PairPosFormat2 coverageOffset");
    coverage.LoadFromStream(aStream);

    TOTClassDef classDef1;
    TOTClassDef classDef2;
    if (classDef1Offset != 0) {
        aStream.SeekOffset(aStart, classDef1Offset, u"PairPosFormat2 classDef1Offset");
        classDef1.LoadFromStream(aStream);
    }
    if (class1Count > 0) {
        classDef1.ForceClass(class1Count - 1);
    }
    // FillClass0: the covered glyphs no other class lists are class 0. A listed glyph outside the
    // coverage is never kerned by the subtable, so it is no member of its class either.
    const std::unordered_set<uint16_t> covered(coverage.begin(), coverage.end());
    std::unordered_set<uint16_t> listed;
    for (int32_t c = 1; c < classDef1.ClassCount(); ++c) {
        TGlyphIdList& ids = classDef1.GetClass(c);
        TGlyphIdList kept;
        for (const uint16_t id : ids) {
            if (covered.count(id) != 0) {
                kept.Add(id);
            }
        }
        listed.insert(kept.begin(), kept.end());
        ids = kept;
    }
    TGlyphIdList& class0 = classDef1.GetClass(0);
    class0.Clear();
    for (const uint16_t id : coverage) {
        if (listed.count(id) == 0) {
            class0.Add(id);
        }
    }
    if (classDef2Offset != 0) {
        aStream.SeekOffset(aStart, classDef2Offset, u"PairPosFormat2 classDef2Offset");
        classDef2.LoadFromStream(aStream);
    }
    if (class2Count > 0) {
        classDef2.ForceClass(class2Count - 1);
    }
    if (classDef1.ClassCount() != class1Count || classDef2.ClassCount() != class2Count) {
        LogFontWarningFmt(u"Pair adjustment: the class definitions have %d and %d classes where the subtable "
                          u"counts %d and %d; its pairs are skipped",
                          {classDef1.ClassCount(), classDef2.ClassCount(), class1Count, class2Count});
        return;
    }
    if (recordBytes == 0) {
        // Neither value format has a field: no record holds a value, and no pair is made. The first
        // classes are made as the records would make them, without going through up to 65,535 times
        // 65,535 empty records.
        for (int32_t c1 = 0; c1 < class1Count; ++c1) {
            KernClassOf(*FeatureSet(), classDef1.GetClass(c1));
        }
        return;
    }
    aStream.SetPosition(aStart + kPairFormat2HeadBytes);
    std::vector<TGlyphClass*> seconds(class2Count, nullptr);
    std::vector<bool> secondKnown(class2Count, false);
    const auto secondOf = [&](int32_t aClass2) {
        if (!secondKnown[static_cast<size_t>(aClass2)]) {
            seconds[static_cast<size_t>(aClass2)] = KernClassOf(*FeatureSet(), classDef2.GetClass(aClass2));
            secondKnown[static_cast<size_t>(aClass2)] = true;
        }
        return seconds[static_cast<size_t>(aClass2)];
    };
    if (!FeatureSet()->FontContainer()->IsVariable()) {
        ReadFormat2Records(*FeatureSet(), *fItems, aStream, classDef1, valueFormat1, valueFormat2,
                           class2Count, secondOf);
        return;
    }
    TGPOSValueLayers layersFirst(FeatureSet());
    TGPOSValueLayers layersSecond(FeatureSet());
    for (int32_t c1 = 0; c1 < class1Count; ++c1) {
        TGlyphClass* first = KernClassOf(*FeatureSet(), classDef1.GetClass(c1));
        for (int32_t c2 = 0; c2 < class2Count; ++c2) {
            layersFirst.Clear();
            layersSecond.Clear();
            layersFirst.ReadValueRecord(aStream, aStart, valueFormat1);
            layersSecond.ReadValueRecord(aStream, aStart, valueFormat2);
            if (first == nullptr || (layersFirst.AllEmpty() && layersSecond.AllEmpty())) {
                continue;
            }
            TGlyphClass* second = secondOf(c2);
            if (second == nullptr) {
                continue;
            }
            auto pair = std::make_unique<TGPOSPair>(FeatureSet(), first, second);
            pair->fLayersFirst->Assign(layersFirst);
            pair->fLayersSecond->Assign(layersSecond);
            fItems->Add(std::move(pair));
        }
    }
}

void TGPOSPairLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    if (aOptimizer == nullptr) {
        RaiseError(u"A pair adjustment subtable is written through a table optimizer");
    }
    // Classes edited into overlaps after the format was chosen cannot be class definitions.
    if (fSaveFormat == TPairLookupSaveFormat::plsfClasses && KeepsClasses()) {
        WriteFormat2(aStream, aOptimizer);
    } else {
        WriteFormat1(aStream, aOptimizer);
    }
}

void TGPOSPairLookupSub::WriteFormat1(TStream& aStream, TTableOptimizer* aOptimizer) {
    BreakAllItems();
    SortPairs();
    fItems->RemoveDuplicates();
    const uint16_t valueFormat1 = ValueFormatsToWord(GetValueFormatsLeft());
    const uint16_t valueFormat2 = ValueFormatsToWord(GetValueFormatsRight());
    const int64_t start = aStream.Position();
    TOpenTypeCoverageTable coverage(FeatureSet());
    TPairSetTables pairSets;
    int32_t previous = -1;
    for (TGPOSPair* pair : *fItems) {
        const int32_t first = PrimaryIndexOf(pair->ClassFirst());
        if (pairSets.empty() || first != previous) {
            coverage.Add(static_cast<uint16_t>(first));
            pairSets.emplace_back();
            previous = first;
        }
        pairSets.back().fPairs.push_back(pair);
    }
    OptimizeDuplicates(pairSets);
    WriteUInt16BE(aStream, 1);
    WriteUInt16BE(aStream, static_cast<uint16_t>(aOptimizer->OptStoreCoverage(
                               aStream, aStream.Position(), TOffsetFormat::ofuint16, &coverage)));
    WriteUInt16BE(aStream, valueFormat1);
    WriteUInt16BE(aStream, valueFormat2);
    WriteUInt16BE(aStream, static_cast<uint16_t>(pairSets.size()));
    for (size_t i = 0; i < pairSets.size(); ++i) {
        WriteUInt16BE(aStream, 0);
    }
    // Device offsets inside a PairSet count from the PairSet.
    const int32_t subOffset = aOptimizer->SubOffset();
    for (TPairSetTable& pairSet : pairSets) {
        if (pairSet.fUse != nullptr) {
            pairSet.fOffset = pairSet.fUse->fOffset;
            continue;
        }
        pairSet.fOffset = static_cast<int32_t>(aStream.Position() - start);
        aOptimizer->SetSubOffset(static_cast<int32_t>(aStream.Position()));
        WriteUInt16BE(aStream, static_cast<uint16_t>(pairSet.fPairs.size()));
        for (TGPOSPair* pair : pairSet.fPairs) {
            WriteUInt16BE(aStream, static_cast<uint16_t>(PrimaryIndexOf(pair->ClassSecond())));
            WriteValueRecord(aStream, valueFormat1, *pair->fLayersFirst, aOptimizer);
            WriteValueRecord(aStream, valueFormat2, *pair->fLayersSecond, aOptimizer);
        }
    }
    aOptimizer->SetSubOffset(subOffset);
    const int64_t end = aStream.Position();
    aStream.SetPosition(start + 10);
    for (const TPairSetTable& pairSet : pairSets) {
        if (pairSet.fOffset > kMostOffset16) {
            aStream.SetPosition(end);
            throw TableOptimizerOffsetException(
                Format(u"Pair adjustment: a PairSet at offset %d is beyond the reach of 16-bit offsets",
                       {pairSet.fOffset}));
        }
        WriteUInt16BE(aStream, static_cast<uint16_t>(pairSet.fOffset));
    }
    aStream.SetPosition(end);
}

void TGPOSPairLookupSub::WriteFormat2(TStream& aStream, TTableOptimizer* aOptimizer) {
    TGlyphClassReferenceList firstList(FeatureSet());
    TGlyphClassReferenceList secondList(FeatureSet());
    fItems->BuildClassLists(firstList, secondList);
    std::vector<TGlyphClass*> firsts;
    for (int32_t i = 1; i < firstList.Count(); ++i) {
        firsts.push_back(firstList.Items(i));
    }
    std::vector<TGlyphClass*> seconds;
    for (int32_t i = 0; i < secondList.Count(); ++i) {
        seconds.push_back(secondList.Items(i));
    }
    // Ascending by primary glyph; the largest class, the earliest among equals, becomes the unlisted
    // class 0.
    std::stable_sort(firsts.begin(), firsts.end(), [](const TGlyphClass* a, const TGlyphClass* b) {
        return PrimaryIndexOf(a) < PrimaryIndexOf(b);
    });
    if (!firsts.empty()) {
        const auto largest =
            std::max_element(firsts.begin(), firsts.end(), [](const TGlyphClass* a, const TGlyphClass* b) {
                return a->GlyphCount() < b->GlyphCount();
            });
        std::rotate(firsts.begin(), largest, largest + 1);
    }
    TOTClassDef classDef1;
    classDef1.ClearFull();
    TOpenTypeCoverageTable coverage(FeatureSet());
    for (TGlyphClass* first : firsts) {
        classDef1.AddFromGlyphClass(first);
        for (const TGlyphContainer* glyph : first->Glyphs()) {
            coverage.Add(static_cast<uint16_t>(glyph->GlyphIndex()));
        }
    }
    SortCoverageUnique(coverage);
    TOTClassDef classDef2;
    for (size_t i = 1; i < seconds.size(); ++i) {
        classDef2.AddFromGlyphClass(seconds[i]);
    }
    const uint16_t valueFormat1 = ValueFormatsToWord(GetValueFormatsLeft());
    const uint16_t valueFormat2 = ValueFormatsToWord(GetValueFormatsRight());
    const int64_t start = aStream.Position();
    WriteUInt16BE(aStream, 2);
    WriteUInt16BE(aStream, static_cast<uint16_t>(aOptimizer->OptStoreCoverage(
                               aStream, aStream.Position(), TOffsetFormat::ofuint16, &coverage)));
    WriteUInt16BE(aStream, valueFormat1);
    WriteUInt16BE(aStream, valueFormat2);
    WriteUInt16BE(aStream, static_cast<uint16_t>(aOptimizer->OptStoreClassDefinition(
                               aStream, start + 8, TOffsetFormat::ofuint16, &classDef1)));
    WriteUInt16BE(aStream, static_cast<uint16_t>(aOptimizer->OptStoreClassDefinition(
                               aStream, start + 10, TOffsetFormat::ofuint16, &classDef2)));
    WriteUInt16BE(aStream, static_cast<uint16_t>(firsts.size()));
    WriteUInt16BE(aStream, static_cast<uint16_t>(seconds.size()));
    // The first pair of each two classes; a missing cell is a record of zeros.
    std::map<std::pair<const TGlyphClass*, const TGlyphClass*>, TGPOSPair*> cells;
    for (TGPOSPair* pair : *fItems) {
        cells.emplace(std::make_pair(pair->ClassFirst(), pair->ClassSecond()), pair);
    }
    for (const TGlyphClass* first : firsts) {
        for (const TGlyphClass* second : seconds) {
            const auto cell = cells.find(std::make_pair(first, second));
            if (cell == cells.end()) {
                WriteEmptyValueRecord(aStream, valueFormat1);
                WriteEmptyValueRecord(aStream, valueFormat2);
            } else {
                WriteValueRecord(aStream, valueFormat1, *cell->second->fLayersFirst, aOptimizer);
                WriteValueRecord(aStream, valueFormat2, *cell->second->fLayersSecond, aOptimizer);
            }
        }
    }
}

int64_t TGPOSPairLookupSub::MeasureFontSize() {
    TMemoryStream stream;
    TTableOptimizer optimizer;
    try {
        SaveToFontStream(stream, &optimizer);
    } catch (const TableOptimizerOffsetException&) {
        return kMostOffset16 + 1 + stream.Size();
    }
    return stream.Size() + optimizer.StreamSize();
}

void TGPOSPairLookupSub::SplitOversized() {
    if (Parent() == nullptr || fItems->Count() == 0) {
        return;
    }
    if (fSaveFormat == TPairLookupSaveFormat::plsfSingle) {
        BreakAllItems();
        SortPairs();
        fItems->RemoveDuplicates();
    }
    while (MeasureFontSize() > kMostOffset16) {
        if (!SplitIntoQuarters()) {
            return; // the writer reports the overflow
        }
    }
}

bool TGPOSPairLookupSub::SplitIntoQuarters() {
    TFeatureSetLookupSubList& subTables = Parent()->SubTables();
    const int32_t at = subTables.IndexOf(this);
    TGlyphClassReferenceList firstList(FeatureSet());
    TGlyphClassReferenceList secondList(FeatureSet());
    fItems->BuildClassLists(firstList, secondList);
    std::unordered_map<const TGlyphClass*, int32_t> firstAt;
    std::unordered_map<const TGlyphClass*, int32_t> secondAt;
    for (int32_t i = 0; i < firstList.Count(); ++i) {
        firstAt.emplace(firstList.Items(i), i);
    }
    for (int32_t i = 0; i < secondList.Count(); ++i) {
        secondAt.emplace(secondList.Items(i), i);
    }
    // In PairPosFormat2 a covered first glyph ends the lookup, so the pairs of a first class must stay
    // together: the first classes are halved.
    const bool byFirstClass = fSaveFormat == TPairLookupSaveFormat::plsfClasses && KeepsClasses();
    if (byFirstClass && firstList.Count() <= 2) {
        throw TableOptimizerOffsetException(
            Format(u"Pair adjustment: the pairs of class %s do not fit one subtable",
                   {firstList.Count() == 2 ? firstList.Items(1)->DisplayName() : std::u16string()}));
    }
    const int32_t firstHalf = byFirstClass ? 1 + (firstList.Count() - 1) / 2 : firstList.Count() / 2;
    const int32_t secondHalf = secondList.Count() / 2;

    std::vector<TGPOSPair*> pairs(fItems->begin(), fItems->end());
    fItems->SetOwnsObjects(false);
    fItems->Clear();
    fItems->SetOwnsObjects(true);
    std::vector<TGPOSPairLookupSub*> targets;
    for (int32_t k = 0; k < 3; ++k) {
        std::unique_ptr<TAbstractFeatureSetLookupSub> created = Parent()->CreateSubTable();
        auto* target = CheckedCast<TGPOSPairLookupSub>(created.get());
        target->SetName(Format(u"AutoSplit_%d", {gAutoSplitCounter.fetch_add(1)}));
        target->fSaveFormat = fSaveFormat;
        target->fPairPosFormat1 = fPairPosFormat1;
        subTables.Insert(at + 1 + k, created.release());
        targets.push_back(target);
    }
    for (TGPOSPair* pair : pairs) {
        const bool firstLow = firstAt[pair->ClassFirst()] < firstHalf;
        const bool secondLow = byFirstClass || secondAt[pair->ClassSecond()] < secondHalf;
        TGPOSPairList& list = firstLow ? (secondLow ? *fItems : targets[2]->Items())
                                       : (secondLow ? targets[0]->Items() : targets[1]->Items());
        list.Add(std::unique_ptr<TGPOSPair>(pair));
    }
    // This subtable keeps the first part that is not empty, so that no empty subtable stays behind.
    for (TGPOSPairLookupSub* target : targets) {
        if (fItems->Count() == 0 && !target->Empty()) {
            std::swap(fItems, target->fItems);
        }
    }
    int32_t kept = 0;
    for (int32_t k = 2; k >= 0; --k) {
        if (targets[k]->Empty()) {
            subTables.Delete(subTables.IndexOf(targets[k]));
        } else {
            ++kept;
        }
    }
    return kept > 0;
}

// ---------------------------------------------------------------------------------------------------
// TGPOSPairLookup

void TGPOSPairLookup::RemoveInvalidItems() {
    TAbstractGPOSLookup::RemoveInvalidItems();
    for (TAbstractFeatureSetLookupSub* subTable : SubTables()) {
        CheckedCast<TGPOSPairLookupSub>(subTable)->Items().RemoveInvalidItems();
    }
}

TGPOSPair* TGPOSPairLookup::FindPairByClassNames(const std::u16string& aFirstName,
                                                 const std::u16string& aSecondName) const {
    for (const TAbstractFeatureSetLookupSub* subTable : SubTables()) {
        for (TGPOSPair* pair : CheckedCast<TGPOSPairLookupSub>(subTable)->Items()) {
            if (pair->ClassFirst() != nullptr && pair->ClassSecond() != nullptr &&
                pair->ClassFirst()->Name() == aFirstName && pair->ClassSecond()->Name() == aSecondName) {
                return pair;
            }
        }
    }
    return nullptr;
}

void TGPOSPairLookup::ImportMaster(TFontMaster* aMaster, TAbstractFeatureSetLookup* aSourceLookup,
                                   TFontMaster* aSourceLayer) {
    if (SubTables().Count() == 0 || aSourceLookup == nullptr) {
        return;
    }
    const TFeatureSetLookupSubList& sources = aSourceLookup->SubTables();
    for (int32_t i = 0; i < sources.Count(); ++i) {
        auto* target =
            CheckedCast<TGPOSPairLookupSub>(SubTables().Items(std::min(i, SubTables().Count() - 1)));
        for (TGPOSPair* source : CheckedCast<TGPOSPairLookupSub>(sources.Items(i))->Items()) {
            if (source->ClassFirst() == nullptr || source->ClassSecond() == nullptr) {
                continue;
            }
            TGPOSPair* pair =
                FindPairByClassNames(source->ClassFirst()->Name(), source->ClassSecond()->Name());
            if (pair == nullptr) {
                TGlyphClass* first = ImportedClass(*FeatureSet(), *source->ClassFirst());
                TGlyphClass* second =
                    first != nullptr ? ImportedClass(*FeatureSet(), *source->ClassSecond()) : nullptr;
                if (second == nullptr) {
                    continue;
                }
                first->SetName(source->ClassFirst()->Name());
                second->SetName(source->ClassSecond()->Name());
                auto created = std::make_unique<TGPOSPair>(FeatureSet(), first, second);
                ForceEveryMaster(*created->fLayersFirst);
                ForceEveryMaster(*created->fLayersSecond);
                pair = created.get();
                target->Items().Add(std::move(created));
            }
            pair->fLayersFirst->ForceMaster(aMaster, false)
                ->fValue->Assign(ValueAtLayer(*source->fLayersFirst, aSourceLayer));
            pair->fLayersSecond->ForceMaster(aMaster, false)
                ->fValue->Assign(ValueAtLayer(*source->fLayersSecond, aSourceLayer));
        }
    }
}

} // namespace qm
