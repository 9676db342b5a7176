/*
 * Reads, writes, searches and edits the mark class and anchor class pairs of a list. Stored ids
 * become pointers through the glyph and anchor class lists of the owning feature set, so loading
 * or copying needs a feature set that has both. Searches run from the front and stop at the first
 * hit, which makes list order significant. For an undoable deletion, SaveToUndoStream has to run
 * while the marked pairs are still in the list, DeleteMarkedItems then drops them, and
 * LoadFromUndoStream puts them back.
 */
#include "layout/model/mark_anchor_pairs.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "outline/anchor_classes.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

namespace qm {

namespace {

// A pair's project form: glyph class id and anchor class id.
constexpr int64_t kPairRecordSize = 8;
// An undo entry: the pair's index, then its project form.
constexpr int64_t kPairUndoEntrySize = 4 + kPairRecordSize;
// The project version the undo form stores its pairs in.
constexpr int32_t kPairUndoVersion = 12;

// A null class counts as not marked, so a pair without a mark class survives DeleteMarkedItems.
// Saving undo data and deleting share this test, which keeps the two sets of pairs the same.
bool ClassIsMarkedForDeletion(const TGlyphClass* aClass) {
    return aClass != nullptr && aClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion);
}

// Covers both a missing feature set and one without anchor classes, so callers can use the
// reference without a check.
TAnchorClassList& AnchorClassesOrRaise(const TOpenTypeFeatureSet* aFeatureSet) {
    TAnchorClassList* classes = aFeatureSet != nullptr ? aFeatureSet->AnchorClasses() : nullptr;
    if (classes == nullptr) {
        throw Exception(u"The anchor pairs belong to no feature set with anchor classes");
    }
    return *classes;
}

TGlyphClassList& GlyphClassesOrRaise(const TOpenTypeFeatureSet* aFeatureSet) {
    TGlyphClassList* classes = aFeatureSet != nullptr ? aFeatureSet->GlyphClasses() : nullptr;
    if (classes == nullptr) {
        throw Exception(u"The anchor pairs belong to no feature set with glyph classes");
    }
    return *classes;
}

} // namespace

TMarkBaseSetAnchorPair::TMarkBaseSetAnchorPair(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet) {}

TMarkBaseSetAnchorPair::~TMarkBaseSetAnchorPair() = default;

// Compares pointers, not names or contents; two pairs that both lack a class also match.
bool TMarkBaseSetAnchorPair::Matches(const TMarkBaseSetAnchorPair* aPair) const {
    return aPair != nullptr && aPair->fMarkClass == fMarkClass && aPair->fAnchorClass == fAnchorClass;
}

// Ids on disk depend on the version: a stored anchor value of 3 means 2 in version 10 but 3 in
// version 11, and a stored 0 in version 10 becomes -1.
void TMarkBaseSetAnchorPair::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    RequireRemainingDetailed(aStream, kPairRecordSize + (aVersion == 2 ? 4 : 0), u"anchor pair");
    if (aVersion == 2) {
        // The extra integer is read only to move the stream on to the class id; its value is
        // dropped.
        StreamReadInteger(aStream);
    }
    const int32_t classId = StreamReadInteger(aStream);
    int32_t anchorId = StreamReadInteger(aStream);
    if (aVersion <= 10) {
        --anchorId;
    }
    // The anchor class is resolved before either field is assigned, so an unknown id leaves the
    // pair as it was.
    TAnchorClass* anchorClass = AnchorClassesOrRaise(fFeatureSet).FindClassByIndex(anchorId);
    if (anchorClass == nullptr) {
        throw Exception(Format(u"Anchor pair: anchor class %d does not exist", {anchorId}));
    }
    SetMarkClass(GlyphClassesOrRaise(fFeatureSet).GetItem(classId));
    fAnchorClass = anchorClass;
}

void TMarkBaseSetAnchorPair::SaveToProjectStreamQM14(TStream& aStream) {
    // Tested before the first write, so a pair lacking a reference leaves no half record in the
    // stream.
    if (fMarkClass == nullptr || fAnchorClass == nullptr) {
        throw Exception(u"Cannot store an anchor pair without its mark class and anchor class");
    }
    StreamWriteInteger(aStream, fMarkClass->Id234());
    StreamWriteInteger(aStream, fAnchorClass->Id());
}

TMarkBaseSetAnchorPairList::TMarkBaseSetAnchorPairList(TOpenTypeFeatureSet* aFeatureSet)
    : TFeatureSetObjectList<TMarkBaseSetAnchorPair>(aFeatureSet, true) {}

TMarkBaseSetAnchorPairList::~TMarkBaseSetAnchorPairList() = default;

// Looks for the same object; a null argument finds the first pair that has no mark class.
int32_t TMarkBaseSetAnchorPairList::IndexOfMark(const TGlyphClass* aMarkClass) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->MarkClass() == aMarkClass) {
            return i;
        }
    }
    return -1;
}

// The first pair holding the glyph ends the search even if its anchor class is null, so a null
// result does not prove that no class holds the glyph.
TAnchorClass* TMarkBaseSetAnchorPairList::AnchorClassByGlyph(const TGlyphContainer* aGlyph) const {
    for (const TMarkBaseSetAnchorPair* pair : *this) {
        if (pair->MarkClass() != nullptr && pair->MarkClass()->HasGlyph(aGlyph)) {
            return pair->AnchorClass();
        }
    }
    return nullptr;
}

TAnchorClass* TMarkBaseSetAnchorPairList::FindAnchor(const TGlyphClass* aMarkClass) const {
    const int32_t index = IndexOfMark(aMarkClass);
    return index >= 0 ? Items(index)->AnchorClass() : nullptr;
}

TMarkBaseSetAnchorPair* TMarkBaseSetAnchorPairList::ForceAnchor(TGlyphClass* aMarkClass,
                                                                TAnchorClass* aAnchorClass) {
    auto pair = std::make_unique<TMarkBaseSetAnchorPair>(fFeatureSet);
    pair->SetMarkClass(aMarkClass);
    pair->SetAnchorClass(aAnchorClass);
    // Taken before the move, which leaves the unique_ptr empty.
    TMarkBaseSetAnchorPair* result = pair.get();
    Add(std::move(pair));
    return result;
}

bool TMarkBaseSetAnchorPairList::RemoveByMark(const TGlyphClass* aMarkClass, TAnchorClass*& aAnchorClass) {
    const int32_t index = IndexOfMark(aMarkClass);
    if (index < 0) {
        return false;
    }
    // Read before Delete, as the pair may not outlive it. When no pair is found, the caller's
    // aAnchorClass stays unchanged.
    aAnchorClass = Items(index)->AnchorClass();
    Delete(index);
    return true;
}

bool TMarkBaseSetAnchorPairList::UpdateAnchor(const TGlyphClass* aMarkClass, TAnchorClass* aAnchorClass) {
    const int32_t index = IndexOfMark(aMarkClass);
    if (index < 0) {
        return false;
    }
    Items(index)->SetAnchorClass(aAnchorClass);
    return true;
}

// The list is emptied before aSource is read, so aSource must be a different list. A source pair
// without an anchor class is still copied, with a null one, which keeps the pairs in the same
// order and number.
void TMarkBaseSetAnchorPairList::AssignQM14(const TMarkBaseSetAnchorPairList& aSource) {
    Clear();
    TGlyphClassList& classes = GlyphClassesOrRaise(fFeatureSet);
    TAnchorClassList& anchorClasses = AnchorClassesOrRaise(fFeatureSet);
    for (const TMarkBaseSetAnchorPair* source : aSource) {
        const TAnchorClass* sourceAnchor = source->AnchorClass();
        TAnchorClass* anchorClass = nullptr;
        if (sourceAnchor != nullptr) {
            // The cursive class is no member of any list, so it has no name to be found by.
            anchorClass = sourceAnchor->IsCursive()
                              ? anchorClasses.ForceCursiveClassById(sourceAnchor->Id(), u"anchor pair")
                              : anchorClasses.FindClass(sourceAnchor->Name());
        }
        ForceAnchor(classes.GetClass(source->MarkClass()), anchorClass);
    }
}

void TMarkBaseSetAnchorPairList::DeleteMarkedItems() {
    // Runs backwards because a deletion shifts later pairs down: going forwards with pairs 1 and 2
    // marked, deleting 1 would move the other into its place and the loop would step over it.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (ClassIsMarkedForDeletion(Items(i)->MarkClass())) {
            Delete(i);
        }
    }
}

void TMarkBaseSetAnchorPairList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    Clear();
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    // The product is formed in 64 bits, since a corrupt count such as 300000000 times 8 bytes
    // exceeds the int32 range. Checking before SetCapacity keeps such a count from driving the
    // allocation.
    RequireRemainingDetailed(aStream, int64_t{count} * (kPairRecordSize + (aVersion == 2 ? 4 : 0)),
                             u"anchor pairs");
    SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        auto pair = std::make_unique<TMarkBaseSetAnchorPair>(fFeatureSet);
        pair->LoadFromProjectStreamQM13(aStream, aVersion);
        Add(std::move(pair));
    }
}

void TMarkBaseSetAnchorPairList::SaveToProjectStream(TStream& aStream) {
    StreamWriteInteger(aStream, Count());
    for (TMarkBaseSetAnchorPair* pair : *this) {
        pair->SaveToProjectStreamQM14(aStream);
    }
}

// Indexes are positions in the full list, in ascending order. With A, B, C, D and B and D marked,
// the entries are 1 with B and 3 with D.
void TMarkBaseSetAnchorPairList::SaveToUndoStream(TStream& aStream) {
    const int64_t countPosition = aStream.Position();
    int32_t count = 0;
    // Holds the place of the count, which is known only after the loop.
    StreamWriteInteger(aStream, count);
    for (int32_t i = 0; i < Count(); ++i) {
        TMarkBaseSetAnchorPair* pair = Items(i);
        if (ClassIsMarkedForDeletion(pair->MarkClass())) {
            StreamWriteInteger(aStream, i);
            pair->SaveToProjectStreamQM14(aStream);
            ++count;
        }
    }
    WriteBufferAt(aStream, &count, sizeof(count), countPosition);
}

// Adds to the current list instead of clearing it. Entries must be applied in stored order: with
// A, C left, B goes in at 1 and then D at 3, giving A, B, C, D.
void TMarkBaseSetAnchorPairList::LoadFromUndoStream(TStream& aStream) {
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    RequireRemainingDetailed(aStream, int64_t{count} * kPairUndoEntrySize, u"anchor pair undo entries");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = StreamReadInteger(aStream);
        // An index equal to Count() is valid and appends, as for a deleted last pair.
        if (index < 0 || index > Count()) {
            throw Exception(Format(u"Undo/Redo stream error: Anchor Pair index out of bounds (%d)", {index}));
        }
        auto pair = std::make_unique<TMarkBaseSetAnchorPair>(fFeatureSet);
        // Version 12 takes neither the extra integer nor the shift by one, matching what
        // SaveToProjectStreamQM14 writes.
        pair->LoadFromProjectStreamQM13(aStream, kPairUndoVersion);
        // The pair is handed over only once fully read, so a failed read inserts nothing for that
        // entry.
        Insert(index, pair.release());
    }
}

} // namespace qm
