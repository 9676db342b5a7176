/*
 * Holds the model of contextual lookup rules: a rule has three lists of glyph classes (backtrack,
 * input, lookahead) and a list of records, each calling a lookup at a sequence index. A record
 * loaded from a project stream, or copied with AssignQM14, carries only a lookup number;
 * ResolveLookupReferences turns that into a pointer and deletes records whose number leads to no
 * lookup. Reference counting, replacement and matching work on the pointer, so they come after
 * resolving. The rule list passes most calls on to its rules, and also sorts them by first input
 * class and groups neighbours with the same first class into a TClassTree.
 */
#include "layout/model/context_rules.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"

#include <algorithm>

namespace qm {

namespace {

// A record in the project stream: lookup id and sequence index.
constexpr int64_t kContextRecordProjectSize = 8;
// The fewest bytes of a rule in the project stream: the lengths of Name and Comment, the three class
// list counts and the record count.
constexpr int64_t kContextRuleMinimumProjectSize = 24;
// A lookup whose count reaches this stops the walk into the lookups it nests: it reaches itself.
constexpr int32_t kNestedLookupReferenceLimit = 100;

// Compares instead of returning a - b, because the difference of two int32_t values can overflow:
// -2000000000 - 2000000000 does not fit.
int CompareContextIntegers(int32_t a, int32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Gives nullptr when there is no feature set or it has no class list, so callers must be ready for
// a missing "class0".
TGlyphClass* Class0OfFeatureSet(const TOpenTypeFeatureSet* aFeatureSet) {
    TGlyphClassList* classes = aFeatureSet != nullptr ? aFeatureSet->GlyphClasses() : nullptr;
    return classes != nullptr ? classes->Class0() : nullptr;
}

// Entries can be nil (an empty position); they are passed over and never count as marked.
bool ReferenceListHoldsMarkedClass(const TGlyphClassReferenceList& aList) {
    for (const TGlyphClass* glyphClass : aList) {
        if (glyphClass != nullptr && glyphClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) {
            return true;
        }
    }
    return false;
}

// Walks from the end because Delete moves the later entries down: going upwards, the second of two
// neighbouring nil entries would be missed.
void RemoveNilEntries(TGlyphClassReferenceList& aList) {
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        if (aList.Items(i) == nullptr) {
            aList.Delete(i);
        }
    }
}

// The order of SortByClass for rules whose numbers (Id234) are their former positions.
int CompareRulesByFirstInputClass(TContextRule* a, TContextRule* b, const TGlyphClass* aClass0) {
    if (a == b) {
        return 0;
    }
    // Rules without input come first, in their former order. This must be settled before Items(0)
    // is read below, since such a rule has no first input entry.
    if (a->IsEmpty()) {
        return !b->IsEmpty() ? -1 : CompareContextIntegers(a->Id234(), b->Id234());
    }
    if (b->IsEmpty()) {
        return 1;
    }
    const TGlyphClass* first = a->Input().Items(0);
    const TGlyphClass* second = b->Input().Items(0);
    int result;
    // Among rules with input, those starting with "class0" precede those starting with another
    // class, again in their former order.
    if (first == aClass0) {
        result = second == aClass0 ? CompareContextIntegers(a->Id234(), b->Id234()) : -1;
    } else if (second == aClass0) {
        result = 1;
    } else if (first != nullptr && second != nullptr && first->GlyphCount() > 0 && second->GlyphCount() > 0) {
        // Two classes that both have glyphs are ordered by primary glyph index, so a class led by
        // glyph 12 sorts before one led by glyph 40. Without glyphs on both sides there is nothing
        // to compare, and the class numbers decide instead.
        result = CompareContextIntegers(first->PrimaryGlyphIndex(), second->PrimaryGlyphIndex());
    } else {
        // An empty position has no number of its own; it sorts as an unnumbered class.
        result = CompareContextIntegers(first != nullptr ? first->Id234() : -1,
                                        second != nullptr ? second->Id234() : -1);
    }
    // Equal keys fall back to the former position, so rules with the same first class keep their
    // order whether or not the sort used is stable.
    return result != 0 ? result : CompareContextIntegers(a->Id234(), b->Id234());
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TContextSubstTable

TContextSubstTable::TContextSubstTable(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet) {}

TContextSubstTable::~TContextSubstTable() = default;

// Copies the lookup pointer itself, so both records call the same lookup object. AssignQM14 copies
// only its number.
void TContextSubstTable::AssignContent(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetObject::AssignContent(aSource);
    auto* source = CheckedCast<TContextSubstTable>(aSource);
    fTable = source->fTable;
    fIndex = source->fIndex;
    fSequence = source->fSequence;
}

// Reads the two integers that kContextRecordProjectSize counts, 4 + 4 bytes. The record has no
// lookup until ResolveLookupReferences looks up fIndex.
void TContextSubstTable::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    (void)aVersion;
    fTable = nullptr;
    fIndex = StreamReadInteger(aStream);
    fSequence = StreamReadInteger(aStream);
}

void TContextSubstTable::SaveToProjectStreamQM14(TStream& aStream) {
    CheckCondition(fTable != nullptr, u"fTable is not assigned, did you forget to resolve references?");
    // Writes the number the lookup has now, not the stored fIndex, which may date from before the
    // lookups were renumbered.
    StreamWriteInteger(aStream, fTable != nullptr ? fTable->Id234() : fIndex);
    StreamWriteInteger(aStream, fSequence);
}

// Leaves the copy unresolved on purpose of its use: it holds the number of the source's lookup, or
// the source's own number if that is unresolved too. ResolveLookupReferences can then bind it to a
// lookup of another list.
void TContextSubstTable::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetObject::AssignQM14(aSource);
    auto* source = CheckedCast<TContextSubstTable>(aSource);
    fTable = nullptr;
    fIndex = source->fTable != nullptr ? source->fTable->Id234() : source->fIndex;
    fSequence = source->fSequence;
}

void TContextSubstTable::ReferenceLookups(bool aIncludeRev) {
    if (fTable == nullptr) {
        return;
    }
    // The lookup is counted before the walk goes into it, which is what ends a cycle. A lookup
    // that calls itself is counted once per round; at 99 the walk still descends, at 100 it stops.
    fTable->Reference();
    if (fTable->RefCount() < kNestedLookupReferenceLimit) {
        fTable->ReferenceLookups(aIncludeRev);
    }
}

// ---------------------------------------------------------------------------------------------------
// TContextSubstTableList

TContextSubstTableList::TContextSubstTableList(TOpenTypeFeatureSet* aFeatureSet)
    : TFeatureSetObjectList<TContextSubstTable>(aFeatureSet, true) {}

TContextSubstTableList::~TContextSubstTableList() = default;

TContextSubstTable* TContextSubstTableList::Add(int32_t aIndex, int32_t aSequence) {
    auto record = std::make_unique<TContextSubstTable>(fFeatureSet);
    record->SetIndex(aIndex);
    record->SetSequence(aSequence);
    // The pointer is taken before the move, as record is empty afterwards. The list owns the
    // object from then on.
    TContextSubstTable* result = record.get();
    Add(std::move(record));
    return result;
}

// A nil aTable gives the record number -1, which ResolveLookupReferences treats as out of range
// and deletes.
TContextSubstTable* TContextSubstTableList::Add(TAbstractFeatureSetLookup* aTable, int32_t aSequence) {
    TContextSubstTable* result = Add(aTable != nullptr ? aTable->Id234() : -1, aSequence);
    result->SetTable(aTable);
    return result;
}

// Appends copies to what the list already holds; it does not clear first. Assigning a list to
// itself must return early, because the loop would add to the list it is walking.
void TContextSubstTableList::Assign(const TContextSubstTableList& aSource) {
    if (&aSource == this) {
        return;
    }
    for (TContextSubstTable* source : aSource) {
        auto record = std::make_unique<TContextSubstTable>(fFeatureSet);
        record->Assign(source);
        Add(std::move(record));
    }
}

// Like Assign, this appends, but the new records hold lookup numbers and need
// ResolveLookupReferences before they can be used.
void TContextSubstTableList::AssignQM14(const TContextSubstTableList& aSource) {
    if (&aSource == this) {
        return;
    }
    for (TContextSubstTable* source : aSource) {
        auto record = std::make_unique<TContextSubstTable>(fFeatureSet);
        record->AssignQM14(source);
        Add(std::move(record));
    }
}

void TContextSubstTableList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    Clear();
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    // The count comes from the stream, so the bytes it implies are checked before memory is
    // reserved for it. The product is taken in 64 bits: 300000000 records need 2400000000 bytes,
    // more than an int32_t can hold.
    RequireRemainingDetailed(aStream, int64_t{count} * kContextRecordProjectSize, u"context lookup records");
    SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<TContextSubstTable>(fFeatureSet);
        record->LoadFromProjectStreamQM13(aStream, aVersion);
        Add(std::move(record));
    }
}

// Records are compared position by position, so the same calls in another order do not match.
// Lookup numbers are not looked at, which makes the answer meaningful only for resolved records.
bool TContextSubstTableList::Matches(const TContextSubstTableList& aList) const {
    if (aList.Count() != Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->Table() != aList.Items(i)->Table() ||
            Items(i)->Sequence() != aList.Items(i)->Sequence()) {
            return false;
        }
    }
    return true;
}

// Returns -1 for an empty list, one below the first sequence index, 0.
int32_t TContextSubstTableList::MaxSequence() const {
    int32_t result = -1;
    for (const TContextSubstTable* record : *this) {
        result = std::max(result, record->Sequence());
    }
    return result;
}

void TContextSubstTableList::ReferenceLookups(bool aIncludeRev) {
    for (TContextSubstTable* record : *this) {
        record->ReferenceLookups(aIncludeRev);
    }
}

// Deletes at most one record, the last one calling aTable; earlier records calling it stay.
// ReplaceLookup, by contrast, changes every match.
void TContextSubstTableList::RemoveByTable(TAbstractFeatureSetLookup* aTable) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->Table() == aTable) {
            Delete(i);
            return;
        }
    }
}

void TContextSubstTableList::ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) {
    for (TContextSubstTable* record : *this) {
        if (record->Table() == aOld) {
            record->SetTable(aNew);
        }
    }
}

// Numbers are looked up in aLookupList if given, otherwise in the feature set's own lookups. With
// neither, count is 0 and every record still unresolved is deleted.
void TContextSubstTableList::ResolveLookupReferences(TLookupList* aLookupList) {
    const TFeatureSetLookupList* ownLookups = fFeatureSet != nullptr ? fFeatureSet->Lookups() : nullptr;
    const int32_t count = aLookupList != nullptr  ? aLookupList->Count()
                          : ownLookups != nullptr ? ownLookups->Count()
                                                  : 0;
    // Runs backwards so that deleting a record does not shift those still to be visited.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TContextSubstTable* record = Items(i);
        // Records that already have a lookup are left alone, so a second call only handles those
        // added or loaded since.
        if (record->Table() != nullptr) {
            continue;
        }
        const int32_t id = record->Index();
        // With five lookups the numbers 0 to 4 are valid; -1 and 5 both remove the record.
        if (id < 0 || id >= count) {
            Delete(i);
            continue;
        }
        TAbstractFeatureSetLookup* lookup =
            aLookupList != nullptr ? aLookupList->Items(id) : ownLookups->Items(id);
        // A lookup the reader dropped leaves nothing to call: a record kept with its bare number would be
        // written back pointing at whatever lookup gets that number then.
        if (lookup == nullptr) {
            Delete(i);
            continue;
        }
        record->SetTable(lookup);
    }
}

// ---------------------------------------------------------------------------------------------------
// TContextRule

TContextRule::TContextRule(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet),
      fBackTrack(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fInput(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fLookAhead(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fSubstTables(std::make_unique<TContextSubstTableList>(aFeatureSet)) {}

TContextRule::~TContextRule() = default;

void TContextRule::AssignContent(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetObject::AssignContent(aSource);
    auto* source = CheckedCast<TContextRule>(aSource);
    // Without this return the loops below would append to the lists they are walking.
    if (source == this) {
        return;
    }
    // The class pointers are added as they are, so both rules refer to the same classes, while the
    // records at the end are copied as new objects.
    for (TGlyphClass* glyphClass : *source->fBackTrack) {
        fBackTrack->Add(glyphClass);
    }
    for (TGlyphClass* glyphClass : *source->fInput) {
        fInput->Add(glyphClass);
    }
    for (TGlyphClass* glyphClass : *source->fLookAhead) {
        fLookAhead->Add(glyphClass);
    }
    fSubstTables->Assign(*source->fSubstTables);
}

void TContextRule::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
    LoadSequencesFromProjectStream(aStream, aVersion);
}

// The order backtrack, input, lookahead, records is the stream layout and must stay the same as in
// SaveToProjectStreamQM14; the base class part comes before it in both.
void TContextRule::LoadSequencesFromProjectStream(TStream& aStream, int32_t aVersion) {
    fBackTrack->LoadFromProjectStream(aStream, aVersion);
    fInput->LoadFromProjectStream(aStream, aVersion);
    fLookAhead->LoadFromProjectStream(aStream, aVersion);
    fSubstTables->LoadFromProjectStream(aStream, aVersion);
}

void TContextRule::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
    fBackTrack->SaveToProjectStream(aStream);
    fInput->SaveToProjectStream(aStream);
    fLookAhead->SaveToProjectStream(aStream);
    fSubstTables->SaveToProjectStream(aStream);
}

void TContextRule::Clear() {
    TAbstractFeatureSetObject::Clear();
    fBackTrack->Clear();
    fInput->Clear();
    fLookAhead->Clear();
    fSubstTables->Clear();
}

// The copied records carry lookup numbers only, so the new rule needs ResolveLookupReferences
// before its lookups are followed.
void TContextRule::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetObject::AssignQM14(aSource);
    auto* source = CheckedCast<TContextRule>(aSource);
    fBackTrack->AssignQM14(source->fBackTrack.get());
    fInput->AssignQM14(source->fInput.get());
    fLookAhead->AssignQM14(source->fLookAhead.get());
    fSubstTables->AssignQM14(*source->fSubstTables);
}

// Only the input list decides: a rule with backtrack or lookahead classes but no input position is
// empty.
bool TContextRule::IsEmpty() const {
    return fInput->Count() == 0;
}

// Adds up the items of the lookups called, taking FullItemCount where it is positive and ItemCount
// otherwise. The first chained context lookup ends the sum, and records after it are not counted.
// Two lookups with 10 full items and with 0 full but 4 plain items give 14; a chained one as third
// record leaves it at 14.
int32_t TContextRule::GetItemCount() const {
    int32_t result = 0;
    for (const TContextSubstTable* record : *fSubstTables) {
        const TAbstractFeatureSetLookup* lookup = record->Table();
        if (lookup == nullptr) {
            continue;
        }
        if (lookup->IsChainedContext()) {
            return result;
        }
        const int32_t full = lookup->FullItemCount();
        result += full > 0 ? full : lookup->ItemCount();
    }
    return result;
}

// Counts the glyphs from the current one onwards, so backtrack is left out: two input positions
// and one lookahead position give 3, however long the backtrack is.
int32_t TContextRule::GetMaxContext() const {
    return fInput->Count() + fLookAhead->Count();
}

bool TContextRule::UsesClass0() const {
    const TGlyphClass* class0 = Class0OfFeatureSet(fFeatureSet);
    if (class0 == nullptr) {
        return false;
    }
    auto* class0Entry = const_cast<TGlyphClass*>(class0);
    return fBackTrack->Contains(class0Entry) || fInput->Contains(class0Entry) ||
           fLookAhead->Contains(class0Entry);
}

// Compares the three class lists and the records; the rule's name and its flags play no part.
bool TContextRule::Matches(const TContextRule* aOther) const {
    return aOther != nullptr && fBackTrack->Matches(aOther->fBackTrack.get()) &&
           fInput->Matches(aOther->fInput.get()) && fLookAhead->Matches(aOther->fLookAhead.get()) &&
           fSubstTables->Matches(*aOther->fSubstTables);
}

void TContextRule::ReferenceClasses(bool aIncludeSingle) {
    fBackTrack->ReferenceClasses(aIncludeSingle);
    fInput->ReferenceClasses(aIncludeSingle);
    fLookAhead->ReferenceClasses(aIncludeSingle);
}

void TContextRule::ReferenceLookups(bool aIncludeRev) {
    fSubstTables->ReferenceLookups(aIncludeRev);
}

void TContextRule::ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) {
    fSubstTables->ReplaceLookup(aOld, aNew);
}

void TContextRule::ResolveLookupReferences(TLookupList* aLookupList) {
    fSubstTables->ResolveLookupReferences(aLookupList);
}

// Builds the flags anew from the classes as they are marked now, so the classes must be marked
// first. Clearing at the start lets a rule lose ccfDelete once none of its classes is marked any
// more.
void TContextRule::CalculateDeletionFlags() {
    fFlags.Clear();
    if (ReferenceListHoldsMarkedClass(*fBackTrack) || ReferenceListHoldsMarkedClass(*fInput) ||
        ReferenceListHoldsMarkedClass(*fLookAhead)) {
        fFlags.Include(TContextFlag::ccfDelete);
    }
}

// Dropping nil entries shortens the lists. A rule whose input held nothing else becomes empty by
// IsEmpty.
void TContextRule::RemoveInvalidItems() {
    RemoveNilEntries(*fBackTrack);
    RemoveNilEntries(*fInput);
    RemoveNilEntries(*fLookAhead);
}

// ---------------------------------------------------------------------------------------------------
// TClassTree

TRuleList* TClassTree::GetRuleList(const TGlyphClass* aClass) const {
    if (aClass == nullptr) {
        return nullptr;
    }
    // The first item with a matching class wins. An item with a nil class is never found, and the
    // returned pointer refers into the item, so it is valid only while the tree keeps that item.
    for (TClassTreeItem* item : *this) {
        if (item->GlyphClass != nullptr && item->GlyphClass->Matches(aClass)) {
            return &item->Rules;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// TContextRuleList

TContextRuleList::TContextRuleList(TOpenTypeFeatureSet* aFeatureSet)
    : TFeatureSetObjectList<TContextRule>(aFeatureSet, true) {}

TContextRuleList::~TContextRuleList() = default;

// The name must be equal exactly; with duplicate names the first rule is returned, and nullptr if
// there is none.
TContextRule* TContextRuleList::FindByName(const std::u16string& aName) const {
    for (TContextRule* rule : *this) {
        if (rule->Name() == aName) {
            return rule;
        }
    }
    return nullptr;
}

int32_t TContextRuleList::ItemCount() const {
    int32_t result = 0;
    for (const TContextRule* rule : *this) {
        result += rule->GetItemCount();
    }
    return result;
}

int32_t TContextRuleList::GetMaxContext() const {
    int32_t result = 0;
    for (const TContextRule* rule : *this) {
        result = std::max(result, rule->GetMaxContext());
    }
    return result;
}

// True for a list without rules and also for one whose rules all lack input positions, so Count()
// may still be above 0.
bool TContextRuleList::IsEmpty() const {
    for (const TContextRule* rule : *this) {
        if (!rule->IsEmpty()) {
            return false;
        }
    }
    return true;
}

bool TContextRuleList::HasLookups() const {
    for (const TContextRule* rule : *this) {
        if (rule->SubstTables().Count() > 0) {
            return true;
        }
    }
    return false;
}

bool TContextRuleList::UsesClass0() const {
    for (const TContextRule* rule : *this) {
        if (rule->UsesClass0()) {
            return true;
        }
    }
    return false;
}

// Rules are compared pairwise by position, so order matters. Comparing a list with itself gives
// false, not true.
bool TContextRuleList::Matches(const TContextRuleList* aOther) const {
    if (aOther == nullptr || aOther == this || aOther->Count() != Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (!Items(i)->Matches(aOther->Items(i))) {
            return false;
        }
    }
    return true;
}

// Appends unresolved copies of the source's rules; the rules already here stay in front.
void TContextRuleList::AssignQM14(const TContextRuleList& aSource) {
    if (&aSource == this) {
        return;
    }
    for (TContextRule* source : aSource) {
        auto rule = std::make_unique<TContextRule>(fFeatureSet);
        rule->AssignQM14(source);
        Add(std::move(rule));
    }
}

void TContextRuleList::MoveFrom(TContextRuleList& aSource) {
    // Moving a list into itself would never end: each rule taken from the front would be added
    // again at the back, and the count would never reach 0.
    if (&aSource == this) {
        return;
    }
    SetCapacity(Count() + aSource.Count());
    // Taking the front rule each time keeps the order, and ownership passes over with each one.
    // The source ends up empty.
    while (aSource.Count() > 0) {
        Add(aSource.ExtractItem(0));
    }
}

void TContextRuleList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    // Checked before capacity is reserved, so a damaged count is measured against the stream
    // first: 1000 rules need at least 24000 bytes.
    RequireRemainingDetailed(aStream, int64_t{count} * kContextRuleMinimumProjectSize, u"context rules");
    SetCapacity(Count() + count);
    for (int32_t i = 0; i < count; ++i) {
        // Loaded rules are added behind those already present. Each rule joins the list before it
        // is read, so the list already owns it if reading throws.
        TContextRule* rule = Items(Add(std::make_unique<TContextRule>(fFeatureSet)));
        rule->LoadFromProjectStreamQM13(aStream, aVersion);
    }
}

void TContextRuleList::CalculateDeletionFlags() {
    for (TContextRule* rule : *this) {
        rule->CalculateDeletionFlags();
    }
}

void TContextRuleList::ReferenceClasses(bool aIncludeSingle) {
    for (TContextRule* rule : *this) {
        rule->ReferenceClasses(aIncludeSingle);
    }
}

void TContextRuleList::ReferenceLookups(bool aIncludeRev) {
    for (TContextRule* rule : *this) {
        rule->ReferenceLookups(aIncludeRev);
    }
}

void TContextRuleList::RemoveInvalidItems() {
    for (TContextRule* rule : *this) {
        rule->RemoveInvalidItems();
    }
}

void TContextRuleList::ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) {
    for (TContextRule* rule : *this) {
        rule->ReplaceLookup(aOld, aNew);
    }
}

void TContextRuleList::ResolveLookupReferences(TLookupList* aLookupList) {
    for (TContextRule* rule : *this) {
        rule->ResolveLookupReferences(aLookupList);
    }
}

// Deletes the whole rule as soon as one of its records calls aLookup, unlike RemoveByTable, which
// takes out just a record.
void TContextRuleList::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        for (const TContextSubstTable* record : Items(i)->SubstTables()) {
            if (record->Table() == aLookup) {
                Delete(i);
                // Must follow the deletion at once: the record list being walked belongs to the
                // rule that was just deleted.
                break;
            }
        }
    }
}

// Touches only rules with exactly one record, and only when its lookup is resolved and empty. The
// rule stays in the list with its positions and no records, so HasLookups no longer counts it.
void TContextRuleList::RemoveCallsToEmptyLookups() {
    for (TContextRule* rule : *this) {
        TContextSubstTableList& records = rule->SubstTables();
        if (records.Count() == 1 && records.Items(0)->Table() != nullptr &&
            records.Items(0)->Table()->Empty()) {
            records.Clear();
        }
    }
}

void TContextRuleList::SortByClass() {
    // The numbers must be the current positions before sorting starts, because the comparison uses
    // them to break ties.
    RebuildIds();
    const TGlyphClass* class0 = Class0OfFeatureSet(fFeatureSet);
    Sort([class0](TContextRule* const& a, TContextRule* const& b) {
        return CompareRulesByFirstInputClass(a, b, class0);
    });
}

// Groups only neighbouring rules: first classes A, A, B, A give three items holding 2, 1 and 1
// rules. Running SortByClass first brings rules with the same first class together. Rules without
// input are skipped and do not break a group.
void TContextRuleList::GetClassTree(TClassTree& aTree) const {
    const TGlyphClass* previous = nullptr;
    bool hasPrevious = false;
    for (TContextRule* rule : *this) {
        if (rule->IsEmpty()) {
            continue;
        }
        TGlyphClass* first = rule->Input().Items(0);
        // A nil first position opens an item of its own and also ends the group before it.
        // hasPrevious starts out false, so the first rule never joins an item that was in aTree
        // before the call.
        if (hasPrevious && aTree.Count() > 0 && first != nullptr && previous != nullptr &&
            first->Matches(previous)) {
            aTree.Last()->Rules.Add(rule);
            continue;
        }
        auto item = std::make_unique<TClassTreeItem>();
        item->GlyphClass = first;
        item->Rules.Add(rule);
        aTree.Add(std::move(item));
        // Set only when an item is opened, so later rules are compared with the class stored in
        // that item.
        previous = first;
        hasPrevious = true;
    }
}

} // namespace qm
