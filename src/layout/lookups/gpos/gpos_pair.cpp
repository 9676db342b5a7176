/*
 * Stores, edits, compares and streams kerning-style pair adjustments on three levels: a pair joins
 * two glyph classes with a set of value layers per side, a list keeps pairs in order, and a
 * subtable wraps one list for its lookup. Pairs only point at classes, which they fetch from the
 * feature set's class list by index, so that list has to be filled before pairs are loaded or
 * assigned. List order carries meaning, because the earliest of several repeated pairs is the one
 * that survives. Renumbering, sorting and removing repeats share the pair's item index and have to
 * run in that order. Undo data must be written before the marked pairs are deleted, since it
 * records their positions.
 */
#include "layout/lookups/gpos/gpos_pair.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/lookups/gpos/gpos_item_support.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/kerning/kern_converter.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_index.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_edit_stamp.h"
#include "layout/model/layout_explorer.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

namespace {

// A pair's project record is at least its two class indexes and two layer counts.
constexpr int64_t kPairMinProjectBytes = 16;
// An undo entry puts the pair's int32 list position in front of its record, so it takes at least 4
// + 16 = 20 bytes.
constexpr int64_t kPairMinUndoEntryBytes = 4 + kPairMinProjectBytes;
// The undo stream carries no version of its own, so the loader is handed this number. The entries
// are written by SaveToProjectStreamQM14, and the number has to select the record layout which
// that method writes.
constexpr int32_t kPairUndoProjectVersion = 12;

// Shared by SaveToUndoStream and DeleteMarkedGlyphs, so that the pairs saved for undo are exactly
// the pairs deleted. A change to the test has to serve both.
bool PairUsesMarkedClass(const TGPOSPair& aPair) {
    return ClassMarkedForDeletion(aPair.ClassFirst()) || ClassMarkedForDeletion(aPair.ClassSecond());
}

// Classes are told apart by pointer, not by their glyphs, and come out in order of first
// appearance, which FindOverlap relies on to name the earliest clash. Missing classes are left
// out, so FindOverlap can dereference each entry.
std::vector<TGlyphClass*> DistinctClasses(const TGPOSPairList& aPairs, bool aFirst) {
    std::vector<TGlyphClass*> classes;
    std::unordered_set<const TGlyphClass*> seen;
    for (const TGPOSPair* pair : aPairs) {
        TGlyphClass* glyphClass = aFirst ? pair->ClassFirst() : pair->ClassSecond();
        if (glyphClass != nullptr && seen.insert(glyphClass).second) {
            classes.push_back(glyphClass);
        }
    }
    return classes;
}

// The first two classes, earlier against later, that share a glyph: the earliest class that shares one
// with a later class, with the first such later class. Found through the glyphs, each listing the
// classes that hold it, rather than class against class: a font's kerning has thousands of classes.
bool FindOverlap(const std::vector<TGlyphClass*>& aClasses, TGlyphClass*& aEarlier, TGlyphClass*& aLater) {
    // The positions of the classes holding each glyph, ascending, each once.
    std::unordered_map<const TGlyphContainer*, std::vector<size_t>> holders;
    for (size_t i = 0; i < aClasses.size(); ++i) {
        for (const TGlyphContainer* glyph : aClasses[i]->Glyphs()) {
            std::vector<size_t>& at = holders[glyph];
            // Since i only grows, a glyph listed twice in the same class can only find i at the
            // back. Checking the last entry is therefore enough to keep the positions unique and
            // ascending.
            if (at.empty() || at.back() != i) {
                at.push_back(i);
            }
        }
    }
    // With classes {A,B}, {C}, {B,D}, {A} the holders are A: 0,3 and B: 0,2. For i = 0 the
    // candidates are 3 and 2, the smaller wins, and classes 0 and 2 are reported.
    for (size_t i = 0; i < aClasses.size(); ++i) {
        size_t later = aClasses.size();
        for (const TGlyphContainer* glyph : aClasses[i]->Glyphs()) {
            const std::vector<size_t>& at = holders[glyph];
            // The positions are ascending, so upper_bound skips the class itself and the earlier
            // ones in a single search. Overlaps with earlier classes need no look, as they would
            // have ended the loop already.
            const auto next = std::upper_bound(at.begin(), at.end(), i);
            if (next != at.end()) {
                later = std::min(later, *next);
            }
        }
        if (later < aClasses.size()) {
            aEarlier = aClasses[i];
            aLater = aClasses[later];
            return true;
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

// A pair with a missing class matches nothing, not even itself, because the null checks come
// before any comparison.
bool TGPOSPair::Matches(const TGPOSPair* aPair) const {
    return aPair != nullptr && fClassFirst != nullptr && fClassSecond != nullptr &&
           aPair->ClassFirst() != nullptr && aPair->ClassSecond() != nullptr &&
           fClassFirst->Matches(aPair->ClassFirst()) && fClassSecond->Matches(aPair->ClassSecond()) &&
           SameLayerValues(*fLayersFirst, *aPair->fLayersFirst) &&
           SameLayerValues(*fLayersSecond, *aPair->fLayersSecond);
}

// Left to right, a first value with XAdvance -40 and zeros elsewhere is basic. Right to left, the
// same kerning needs XPlacement -40 beside XAdvance -40, and XAdvance -40 alone fails. One master
// that breaks the rule is enough to make the whole pair not basic.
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

// The edit is noted even if the class stays the same. The constructor fills the fields directly
// and notes none.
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

// The stronger answer of the two sides wins: drAll on either side gives drAll even if the other
// side says drNone, and drSome counts only when neither side says drAll.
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
    // The source may belong to another feature set, so its class pointers can't be copied. The
    // class list of this feature set gives the counterpart and must already hold the assigned
    // classes at that point.
    SetClassFirst(classes->GetClass(source->ClassFirst()));
    SetClassSecond(classes->GetClass(source->ClassSecond()));
    fLayersFirst->Assign(*source->fLayersFirst);
    fLayersSecond->Assign(*source->fLayersSecond);
}

// Does the same steps as the form with one argument and has to stay in step with it. Only the
// master lookup is spared, which matters when TGPOSPairList::AssignQM14 copies thousands of pairs.
void TGPOSPair::AssignQM14(TGPOSPair& aSource, TFontMasters* aMasters, TFontMasters* aSourceMasters) {
    TAbstractFeatureSetObject::AssignQM14(&aSource);
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    SetClassFirst(classes->GetClass(aSource.ClassFirst()));
    SetClassSecond(classes->GetClass(aSource.ClassSecond()));
    fLayersFirst->Assign(*aSource.fLayersFirst, aMasters, aSourceMasters);
    fLayersSecond->Assign(*aSource.fLayersSecond, aMasters, aSourceMasters);
}

// Reads in the order in which SaveToProjectStreamQM14 writes: both class indexes, then both layer
// sets. The version matters to the layers alone.
void TGPOSPair::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    SetClassFirst(classes->GetItem(StreamReadInteger(aStream)));
    SetClassSecond(classes->GetItem(StreamReadInteger(aStream)));
    LoadLayersFromProjectStream(*fLayersFirst, aStream, aVersion);
    LoadLayersFromProjectStream(*fLayersSecond, aStream, aVersion);
}

void TGPOSPair::SaveToProjectStreamQM14(TStream& aStream) {
    // The class is stored as a number that loading looks up in the class list, so the ids of the
    // classes must be up to date when pairs are saved. A missing class is written as -1.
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

// Classes are compared by their glyphs, so a different class object with the same glyphs in the
// same order is found too. The scan is linear, and aPair is set to null when nothing fits,
// whatever it held before.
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

// In a PairPos subtable one value format covers a whole side, so the union over the pairs is
// needed. If one pair uses XPlacement and another XAdvance, the side needs both.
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
    // The list is emptied before the source is read, so aSource has to be a different list.
    Clear();
    SetCapacity(aSource.Count());
    // A pair's two layer sets share its feature set, and the pairs of a list mostly share one: the
    // masters of each are looked up when it changes, not twice for every pair.
    const TObjectEx* sourceSet = nullptr;
    TFontMasters* sourceMasters = nullptr;
    TFontMasters* masters = nullptr;
    // Kept apart from the pointer so that a null result would count as looked up as well. One
    // lookup serves the whole loop, since each new pair is made for the same feature set.
    bool mastersKnown = false;
    for (TGPOSPair* source : aSource) {
        auto pair = std::make_unique<TGPOSPair>(fFeatureSet);
        if (!mastersKnown) {
            masters = pair->fLayersFirst->Masters();
            mastersKnown = true;
        }
        // The null test forces a lookup for the first pair, and again for a source without a
        // feature set, where comparing pointers alone would take the initial null for a known set.
        if (source->fLayersFirst->fFeatureSet != sourceSet || sourceSet == nullptr) {
            sourceSet = source->fLayersFirst->fFeatureSet;
            sourceMasters = source->fLayersFirst->Masters();
        }
        pair->AssignQM14(*source, masters, sourceMasters);
        Add(std::move(pair));
    }
}

void TGPOSPairList::BuildClassLists(TGlyphClassReferenceList& aFirstClasses,
                                    TGlyphClassReferenceList& aSecondClasses) const {
    // Class 0 goes in first so that it takes index 0 on both sides when the caller passes empty
    // lists. In class-based pair positioning, class 0 stands for the glyphs that no other class of
    // that side names.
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
        // A null class bypasses the set and is left to AddUnique each time.
        if (aClass == nullptr || aSeen.insert(aClass).second) {
            aList.AddUnique(aClass);
        }
    };
    for (const TGPOSPair* pair : *this) {
        addUnique(aFirstClasses, firstSeen, pair->ClassFirst());
        addUnique(aSecondClasses, secondSeen, pair->ClassSecond());
    }
}

// Overwrites the -1 marks left by an earlier sort as well. Calling RemoveDuplicates straight after
// this would therefore delete nothing.
void TGPOSPairList::RebuildIds() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->SetId234(i);
        Items(i)->fItemIndex = i;
    }
}

// With primary indexes (36,57), (55,82), (36,57) at positions 0, 1, 2, the order becomes 0, 2, 1
// and the pair from position 2 gets -1. Only primary glyphs are compared, so two different classes
// with the same primary glyph also count as repeats.
void TGPOSPairList::SortByGlyphIndex() {
    SortAndMarkRepeats(*this, [](const TGPOSPair* aPair) {
        return TRepeatKey{PrimaryIndexOf(aPair->ClassFirst()), PrimaryIndexOf(aPair->ClassSecond())};
    });
}

// Relies on the marks of the last SortByGlyphIndex. Like the other deleting loops here it runs
// from the end, so that a deletion doesn't shift positions still to be visited.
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

// SaveToUndoStream has to run before this if the deletion is to be undone, as the pairs and their
// positions can't be read from the list afterwards.
void TGPOSPairList::DeleteMarkedGlyphs() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (PairUsesMarkedClass(*Items(i))) {
            Delete(i);
        }
    }
}

// With aAll false, classes of a single glyph are left unreferenced. A class that stands on both
// sides of a pair is referenced twice.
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
            // The position is the one in the full list, before anything is deleted. Of five pairs
            // with 1 and 3 marked, the stream gets count 2, then 1 with its pair, then 3 with its
            // pair.
            StreamWriteInteger(aStream, i);
            Items(i)->SaveToStreamQM14(aStream);
            ++count;
        }
    }
    PatchCount(aStream, countPosition, count);
}

// The entries must be applied in their ascending order, as each position counts the pairs restored
// before it. With 0, 2, 4 left, inserting 1 gives 0, 1, 2, 4, and inserting 3 then gives 0, 1, 2,
// 3, 4.
void TGPOSPairList::LoadFromUndoStream(TStream& aStream) {
    const int32_t count = ReadProjectCount(aStream, kPairMinUndoEntryBytes, u"pair adjustment undo entries");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = StreamReadInteger(aStream);
        // An index equal to Count() is valid and appends, which is needed when the last pair of
        // the list was deleted.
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

// The ids are the positions that RebuildIds gave the pairs in their own list, so that list has to
// be renumbered before this is written and must not be reordered in between.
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
    // A lookup stops at the first subtable that covers a pair, so an all-zero pair still has an
    // effect by keeping later subtables from applying. A subtable without any values therefore
    // reports XAdvance instead of no format, unless it is the last or the only one. Of three
    // subtables this concerns positions 0 and 1.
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

// Renumbering comes first so that the current list order decides which repeat is the earliest. It
// also clears old -1 marks, which would otherwise make RemoveDuplicates delete pairs that repeat
// nothing.
void TGPOSPairLookupSub::SortPairs() {
    fItems->RebuildIds();
    fItems->SortByGlyphIndex();
}

void TGPOSPairLookupSub::RemoveDuplicatePairs() {
    SortPairs();
    fItems->RemoveDuplicates();
}

// Running from the end, the glyph pairs inserted at i and above aren't visited again, and the
// positions below i stay valid.
void TGPOSPairLookupSub::BreakAllItems() {
    for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
        BreakItem(fItems->Items(i), i);
    }
}

// Replaces a class pair by one pair for each combination of glyphs, starting at aIndex. {A,Agrave}
// with {V,W} at position 3 becomes (A,V), (A,W), (Agrave,V), (Agrave,W) at 3 to 6. Pairs of two
// single-glyph classes stay untouched. Otherwise aPair is destroyed on return if it was in the
// list, so the caller must not use it again.
void TGPOSPairLookupSub::BreakItem(TGPOSPair* aPair, int32_t aIndex) {
    if (aPair->ClassFirst() != nullptr && aPair->ClassSecond() != nullptr &&
        aPair->ClassFirst()->IsSingleClass() && aPair->ClassSecond()->IsSingleClass()) {
        return;
    }
    const int32_t index = fItems->IndexOf(aPair);
    if (index < 0) {
        return;
    }
    // Taken out but kept alive to the end of the method, because its classes and layers are still
    // read for the copies. A pair with a missing or empty class yields no copies and so simply
    // disappears.
    std::unique_ptr<TGPOSPair> old = fItems->ExtractItem(index);
    if (old->ClassFirst() == nullptr || old->ClassSecond() == nullptr) {
        return;
    }
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    // Taken after the extraction, when the list is one shorter. A pair that was last at position 5
    // leaves Count() at 5, and its glyph pairs are then appended.
    int32_t at = std::min(aIndex, fItems->Count());
    for (TGlyphContainer* first : old->ClassFirst()->Glyphs()) {
        TGlyphClass* firstClass = classes->ForceByGlyph(first);
        for (TGlyphContainer* second : old->ClassSecond()->Glyphs()) {
            auto pair = std::make_unique<TGPOSPair>(FeatureSet(), firstClass, classes->ForceByGlyph(second));
            // The layers are copied, not shared, so each glyph pair can be edited on its own
            // afterwards.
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
    // The sides are checked separately, since a glyph may well be a first glyph in one class and a
    // second glyph in another. The second side is examined only if the first has no overlap, so at
    // most one clash is described.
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

// True if the pairs can stand as class pairs: format 1 isn't demanded, at least one class has more
// than one glyph, and no glyph sits in two classes of the same side. ({A,Agrave},V) beside (A,W)
// fails, because A is in two first classes.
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
    // One class object used by many pairs is no overlap, as DistinctClasses lists it once. Two
    // class objects with equal glyphs do overlap, though.
    return !FindOverlap(firsts, earlier, later) && !FindOverlap(seconds, earlier, later);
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
    // The base class has to load its part first, as the flag is taken from InternalFlags.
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
        // Checked after both sides have lost the master. A pair is dropped as soon as one side has
        // no layer left, even if the other side still has some.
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
        // Compared by pointer, so a class with equal glyphs but another object isn't broken up.
        if (pair->ClassFirst() == aClass || pair->ClassSecond() == aClass) {
            BreakItem(pair, i);
        }
    }
}

// The pairs hold plain pointers to their classes, so this has to run before aClass is destroyed,
// or they would be left pointing at freed memory.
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

// Counts the glyph pairs the subtable stands for, as if written out. One pair of {A,Agrave} with
// {V,W,Y} adds 2 * 3 = 6 here but 1 in ItemCount. Glyph pairs covered by several class pairs are
// counted each time.
int32_t TGPOSPairLookupSub::FullItemCount() const {
    int32_t count = 0;
    for (const TGPOSPair* pair : *fItems) {
        count += GlyphCountOf(pair->ClassFirst()) * GlyphCountOf(pair->ClassSecond());
    }
    return count;
}

int32_t TGPOSPairLookupSub::GetMaxContext() const {
    return 2;
}

bool TGPOSPairLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
    const auto* other = dynamic_cast<const TGPOSPairLookupSub*>(aSubTable);
    // A subtable doesn't match itself, so a search for an equal subtable can't hit on the one it
    // started from.
    return other != nullptr && other != this && SameLookupKind(*this, *other) &&
           ItemListsMatch(*fItems, *other->fItems);
}

// Repeats are removed before the conversion so that the converter meets a glyph pair with one
// value only, that of the earliest pair.
void TGPOSPairLookupSub::AutoClass() {
    BreakReferencedClasses();
    fItems->RebuildIds();
    fItems->SortByGlyphIndex();
    fItems->RemoveDuplicates();
    TAdvancedPairToClassKernConverter converter(FeatureSet());
    converter.ConvertPairLookupSub(this);
    // The converter is handed this subtable and works on its pairs, so order and indexes are set
    // up anew afterwards.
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

// Position 0 collects the first glyphs and position 1 the second ones. Any other position returns
// false and leaves aClass as it was. An empty subtable still returns true, and a glyph found in
// several classes is added once.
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

// Doesn't sort by itself: it deletes what the last sort marked with -1, so SortItems has to come
// before it.
void TGPOSPairLookupSub::RemoveDroppedItems() {
    fItems->RemoveDuplicates();
}

// OpenType wants coverage glyphs and pair records in ascending glyph order, hence the sort. Of
// repeated pairs the one that was earliest in the list is written.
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
        // A glyph is looked for inside the classes of both sides, and one found on both sides
        // still gives a single node. The class test below goes by pointer instead.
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
// TGPOSPairLookup

void TGPOSPairLookup::RemoveInvalidItems() {
    TAbstractGPOSLookup::RemoveInvalidItems();
    for (TAbstractFeatureSetLookupSub* subTable : SubTables()) {
        CheckedCast<TGPOSPairLookupSub>(subTable)->Items().RemoveInvalidItems();
    }
}

// Searches all subtables in order and returns the first hit. ImportMaster depends on names here
// because source and target pairs point to class objects of their own.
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
        // Extra source subtables all feed the last one here: with two targets and four sources the
        // targets are 0, 1, 1, 1. This decides only where new pairs go, as existing ones are found
        // in whichever subtable holds them.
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
                // If either class can't be imported, the pair is skipped and the rest of the
                // import goes on. The second class isn't even tried when the first one failed.
                if (second == nullptr) {
                    continue;
                }
                // The source names are carried over because FindPairByClassNames goes by them.
                // Without this a later import of another master would not find the pair and would
                // add it again.
                first->SetName(source->ClassFirst()->Name());
                second->SetName(source->ClassSecond()->Name());
                auto created = std::make_unique<TGPOSPair>(FeatureSet(), first, second);
                // A new pair first gets layers for the masters of this font, not just for aMaster,
                // so that it isn't left incomplete. The imported value is then put into aMaster's
                // layer below.
                ForceEveryMaster(*created->fLayersFirst);
                ForceEveryMaster(*created->fLayersSecond);
                // The plain pointer stays valid after the move, since only the ownership passes to
                // the list and the object stays where it is.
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
