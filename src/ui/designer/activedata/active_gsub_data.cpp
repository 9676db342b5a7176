/*
 * Keeps the editing state of glyph substitution subtables: which item, rule or list entry is
 * selected, and which parts of the interface must be refreshed after an edit. Each class resolves
 * its subtable by a cast at every call, so a lookup of another kind makes the accessors return
 * null and the edits do nothing. Edits change the layout model directly, then adjust the selection
 * and record change flags, which gather until ClearChanges empties them. Init starts over for a
 * new subtable and selects its first entries. Backtrack lists are stored nearest the input first
 * but shown and previewed in reverse, and the shared helpers convert between the two orders.
 */
#include "ui/designer/activedata/active_gsub_data.h"

#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"

#include <algorithm>

namespace qm {

namespace {

// "/name" of a class's first glyph; nothing for an empty class or position.
std::u16string PreviewTextOf(const TGlyphClass* aClass) {
    const TGlyphContainer* glyph = PrimaryGlyphOf(aClass);
    return glyph != nullptr ? u"/" + glyph->Name() : std::u16string();
}

// Joins the preview text of the classes in list order, or from the last to the first when
// aReversed is set. A stored backtrack of a, b, with a next to the input, becomes "/b/a", the
// order in which the text reads. Classes without a glyph drop out, so the result can name fewer
// glyphs than the list has entries.
std::u16string PreviewTextOf(const TGlyphClassReferenceList& aList, bool aReversed) {
    std::u16string text;
    const int32_t count = aList.Count();
    for (int32_t i = 0; i < count; ++i) {
        text += PreviewTextOf(aList.Items(aReversed ? count - i - 1 : i));
    }
    return text;
}

// A selection written: a negative index clears it, an index inside the list selects that entry, an
// index past the end (or any index without a list) changes nothing.
template <class TItems> void WriteListSelection(const TItems* aList, int32_t aIndex, int32_t& aSelection) {
    if (aIndex < 0) {
        aSelection = -1;
    } else if (aList != nullptr && aIndex < aList->Count()) {
        aSelection = aIndex;
    }
}

// The selection at 0 when the list has entries, else -1.
template <class TItems> int32_t FirstSelectionOf(const TItems* aList) {
    return aList != nullptr && aList->Count() > 0 ? 0 : -1;
}

// Deletes the selected entry (a reference list frees nothing, an owning one its entry) and selects the
// entry now at its index, or the new last one, or none. False when nothing is selected in the list.
template <class TItems> bool DeleteSelectedEntry(TItems* aList, int32_t& aSelection) {
    if (aList == nullptr || aSelection < 0 || aSelection >= aList->Count()) {
        return false;
    }
    // The count is read again after the deletion, so one min covers both ends. Deleting index 2 of
    // 3 gives min(2, 1) = 1, the new last entry; deleting the only entry gives min(0, -1) = -1,
    // which is no selection.
    aList->Delete(aSelection);
    aSelection = std::min(aSelection, aList->Count() - 1);
    return true;
}

// The entry at aIndex one place towards 0 (up) or away from it, selected there. False when either
// place lies outside the list.
template <class TItems> bool MoveListEntry(TItems* aList, int32_t aIndex, bool aMoveUp, int32_t& aSelection) {
    // Unlike the deletion, this works on the index passed in and not on the current selection,
    // which then follows the moved entry. Moving index 0 up gives target -1 and is refused, as is
    // moving the last entry down.
    const int32_t target = aMoveUp ? aIndex - 1 : aIndex + 1;
    if (aList == nullptr || aIndex < 0 || aIndex >= aList->Count() || target < 0 ||
        target >= aList->Count()) {
        return false;
    }
    aList->Move(aIndex, target);
    aSelection = target;
    return true;
}

// Up on the reversed display is one stored place further from the input.
bool MoveBacktrackEntry(TGlyphClassReferenceList* aList, bool aMoveUp, int32_t& aSelection) {
    // Works on the selected entry, not on an index passed in. In a list of three, stored entry 0
    // is shown at position 2; moving it up stores it at 1, which is shown at 1, one row higher.
    // Stored entry 2 is already the top row and can't go further up.
    if (aList == nullptr || aSelection < 0 || aSelection >= aList->Count()) {
        return false;
    }
    const int32_t from = aSelection;
    const int32_t target = aMoveUp ? from + 1 : from - 1;
    if (target < 0 || target >= aList->Count()) {
        return false;
    }
    aList->Move(from, target);
    aSelection = target;
    return true;
}

// Turns a stored index into the row shown: of four entries, stored 0 is row 3 and stored 3 is row
// 0. A selection that no longer fits the list gives -1 instead of a row outside it.
int32_t ShownBacktrackPosition(const TGlyphClassReferenceList* aList, int32_t aSelection) {
    if (aList == nullptr || aSelection < 0 || aSelection >= aList->Count()) {
        return -1;
    }
    return aList->Count() - aSelection - 1;
}

// The inverse of ShownBacktrackPosition, with the same formula, so writing a row and reading it
// back gives the same row. Of four entries, row 1 selects stored index 2. A row past the end
// leaves the selection as it was.
void WriteShownBacktrackPosition(const TGlyphClassReferenceList* aList, int32_t aValue, int32_t& aSelection) {
    if (aValue < 0) {
        aSelection = -1;
    } else if (aList != nullptr && aValue < aList->Count()) {
        aSelection = aList->Count() - aValue - 1;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Single, multiple, alternate and ligature substitution

TActiveGSUBSimpleData::TActiveGSUBSimpleData(TBaseLayer* aLayer) : TActiveData(aLayer) {}

TActiveGSUBSimpleData::~TActiveGSUBSimpleData() = default;

// A null result covers both no lookup and a subtable of another kind, so callers need a single
// check. The pointer is worked out afresh at each call and isn't stored here.
TAbstractGSUBSimpleLookupSub* TActiveGSUBSimpleData::SubTable() const {
    return fLookup != nullptr ? dynamic_cast<TAbstractGSUBSimpleLookupSub*>(fLookupSub) : nullptr;
}

// Selects an item of the current subtable, or none for null. Choosing the item already selected
// returns at once and records no change, so a caller that altered the item itself must go through
// InputChanged, OutputChanged or ForceRebuildSelectedItem.
void TActiveGSUBSimpleData::SetSelectedItem(TGSUBSimpleItem* aItem) {
    if (aItem == fSelectedItem) {
        return;
    }
    if (aItem != nullptr) {
        TAbstractGSUBSimpleLookupSub* sub = SubTable();
        // An item from elsewhere is refused and the old selection stays. This is why a new item
        // has to be in the list before it is selected.
        if (sub == nullptr || sub->Items().IndexOf(aItem) < 0) {
            return;
        }
    }
    fSelectedItem = aItem;
    AddChange(TSubSingleDataChange::dcSelectedItem);
    AddChange(TSubSingleDataChange::dcRebuildPairCombos);
    // The flat glyph pairs belong to the item just left, so they are dropped here and built again
    // at the next request.
    fValidSingleSubsList = false;
    // The glyphs shown restart at the first glyph of the new item's classes, or at none. Glyphs
    // picked for the previous item aren't carried over.
    SetGlyphInput(aItem != nullptr ? PrimaryGlyphOf(aItem->FirstInputClass()) : nullptr);
    SetGlyphOutput(aItem != nullptr ? PrimaryGlyphOf(aItem->FirstOutputClass()) : nullptr);
}

// Changes only the glyph shown for the input side; the item and its classes stay untouched. The
// change is recorded even when the glyph is the same, and the glyph isn't checked against the
// input class.
void TActiveGSUBSimpleData::SetGlyphInput(TGlyphContainer* aGlyph) {
    fGlyphInput = aGlyph;
    AddChange(TSubSingleDataChange::dcGlyphInput);
}

void TActiveGSUBSimpleData::SetGlyphOutput(TGlyphContainer* aGlyph) {
    fGlyphOutput = aGlyph;
    AddChange(TSubSingleDataChange::dcGlyphOutput);
}

// To be called after the selected item's input has been edited. The items are sorted again because
// the edit may have changed the item's place; the selection is held by pointer, not by index, so
// it needs no correction.
void TActiveGSUBSimpleData::InputChanged() {
    AddChange(TSubSingleDataChange::dcGlyphInput);
    if (TAbstractGSUBSimpleLookupSub* sub = SubTable()) {
        sub->SortItems();
    }
    ForceRebuildSelectedItem();
}

// The counterpart of InputChanged for the output side. It also sorts again, then refreshes
// everything that shows the item.
void TActiveGSUBSimpleData::OutputChanged() {
    AddChange(TSubSingleDataChange::dcGlyphOutput);
    if (TAbstractGSUBSimpleLookupSub* sub = SubTable()) {
        sub->SortItems();
    }
    ForceRebuildSelectedItem();
}

// Marks the views of the selected item for refresh and discards the flat pair list.
// SetSelectedItem can't do this for an unchanged item, as it returns early.
void TActiveGSUBSimpleData::ForceRebuildSelectedItem() {
    AddChange(TSubSingleDataChange::dcRebuildPairCombos);
    fValidSingleSubsList = false;
    AddChange(TCommonDataChange::cdcInvalidateTree);
    AddChange(TSubSingleDataChange::dcRebuildListBox);
    AddChange(TCommonDataChange::cdcRepaintEditArea);
}

// Takes ownership of the item in every case: without a subtable it is freed on return and nothing
// is recorded.
void TActiveGSUBSimpleData::AddItem(std::unique_ptr<TGSUBSimpleItem> aItem) {
    TAbstractGSUBSimpleLookupSub* sub = SubTable();
    if (sub == nullptr || aItem == nullptr) {
        return;
    }
    // Kept as a plain pointer because aItem is empty once it has been moved into the list. It also
    // finds the item again after the sort, when its index is unknown.
    TGSUBSimpleItem* item = aItem.get();
    sub->Items().Add(std::move(aItem));
    sub->SortItems();
    SetSelectedItem(item);
    AddChange(TSubSingleDataChange::dcRebuildListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

// Removes the selected item and selects its neighbour: the item that moves into its index, or the
// new last one. With three items and index 2 deleted, min(2, 1) selects index 1; an emptied list
// leaves nothing selected.
void TActiveGSUBSimpleData::DeleteSelectedItem() {
    TAbstractGSUBSimpleLookupSub* sub = SubTable();
    if (sub == nullptr || fSelectedItem == nullptr) {
        return;
    }
    TGSUBSimpleList& items = sub->Items();
    const int32_t index = items.IndexOf(fSelectedItem);
    if (index < 0) {
        return;
    }
    // The multiple selection holds plain pointers too, so the item leaves it before being freed at
    // the end of this method.
    fSelection.Remove(fSelectedItem);
    // Held until its successor is selected, so that the old item is still the one compared with.
    std::unique_ptr<TGSUBSimpleItem> deleted = items.ExtractItem(index);
    SetSelectedItem(items.Count() > 0 ? items.Items(std::min(index, items.Count() - 1)) : nullptr);
    AddChange(TSubSingleDataChange::dcRebuildListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

void TActiveGSUBSimpleData::SetFlags(uint32_t aValue) {
    TActiveData::SetFlags(aValue);
    AddChange(TSubSingleDataChange::dcRepaintListBox);
    AddChange(TSubSingleDataChange::dcRebuildPairCombos);
}

void TActiveGSUBSimpleData::ClearChanges() {
    TActiveData::ClearChanges();
    fRequiredAdditionalUpdatesUI = {};
}

void TActiveGSUBSimpleData::Init() {
    TActiveData::Init();
    AddChange(TSubSingleDataChange::dcRebuildListBox);
    AddChange(TSubSingleDataChange::dcRebuildPairCombos);
    // The state is reset directly, not through SetSelectedItem, because the old pointer may belong
    // to the previous subtable. It also makes the selection below take effect when the first item
    // is the one that was selected before: compared with null, it doesn't trigger the early
    // return.
    fSingleSubsList.Clear();
    fValidSingleSubsList = false;
    fSelectedItem = nullptr;
    fGlyphInput = nullptr;
    fGlyphOutput = nullptr;
    TAbstractGSUBSimpleLookupSub* sub = SubTable();
    if (sub != nullptr && sub->Items().Count() > 0) {
        SetSelectedItem(sub->Items().Items(0));
    }
}

// Built on first use and kept until the selection or the item changes. An empty result counts as
// valid too, so it isn't worked out again at each call. The reference returned is to the member
// itself, whose entries are replaced at the next rebuild.
const TFlatItemList& TActiveGSUBSimpleData::SingleSubsList() {
    if (!fValidSingleSubsList) {
        BuildSingleSubsList();
        fValidSingleSubsList = true;
    }
    return fSingleSubsList;
}

// Expands the selected item into single glyph pairs for display. The list stays empty for a lookup
// type other than 11, or when the item lacks an input or output.
void TActiveGSUBSimpleData::BuildSingleSubsList() {
    fSingleSubsList.Clear();
    if (fSelectedItem == nullptr || fSelectedItem->InputCount() == 0 || fSelectedItem->OutputCount() == 0 ||
        fLookup == nullptr || fLookup->GetLookupType() != 11) {
        return;
    }
    TGlyphContainerList input;
    TGlyphContainerList output;
    if (const TGlyphClass* inputClass = fSelectedItem->FirstInputClass()) {
        inputClass->GetRecursiveGlyphsList(input);
    }
    if (const TGlyphClass* outputClass = fSelectedItem->FirstOutputClass()) {
        outputClass->GetRecursiveGlyphsList(output);
    }
    // Decided by the number of glyphs in the classes. Three inputs and one output give three pairs
    // that share the output. One input and one output fall through to the pairing by position
    // below, which gives the same single pair.
    if (input.Count() > 1 && output.Count() == 1) {
        // Many to one.
        for (TGlyphContainer* glyph : input) {
            fSingleSubsList.Add(std::make_unique<TFlatListItem>(glyph, output.Items(0)));
        }
        return;
    }
    // By position; the longer list's surplus gets no pair.
    const int32_t count = std::min(input.Count(), output.Count());
    for (int32_t i = 0; i < count; ++i) {
        fSingleSubsList.Add(std::make_unique<TFlatListItem>(input.Items(i), output.Items(i)));
    }
}

std::u16string TActiveGSUBSimpleData::SelectionToPreviewText() {
    if (fSelectedItem == nullptr || fLookup == nullptr) {
        return {};
    }
    // Types 11 to 13 are previewed by the first glyph of their first input class, while type 14
    // needs its whole input sequence, one glyph for each class. Other types give no text.
    switch (fLookup->GetLookupType()) {
    case 11:
    case 12:
    case 13:
        return PreviewTextOf(fSelectedItem->FirstInputClass());
    case 14:
        return PreviewTextOf(fSelectedItem->Input(), false);
    default:
        return {};
    }
}

// Deletes all items in the multiple selection, which may or may not include the one shown. Unlike
// DeleteSelectedItem, it selects no successor.
void TActiveGSUBSimpleData::SelectionDelete() {
    TAbstractGSUBSimpleLookupSub* sub = SubTable();
    if (sub == nullptr) {
        return;
    }
    // Must come before the deletions: fSelectedItem would otherwise point to a freed item. It also
    // clears the glyphs and the flat pairs taken from that item.
    SetSelectedItem(nullptr);
    for (int32_t i = 0; i < fSelection.Count(); ++i) {
        auto* item = dynamic_cast<TGSUBSimpleItem*>(fSelection.Items(i));
        // Looked up anew for each item, since every deletion shifts the indexes behind it.
        // Selected objects of another type, or from another subtable, give -1 and are passed over.
        const int32_t index = item != nullptr ? sub->Items().IndexOf(item) : -1;
        if (index >= 0) {
            sub->Items().Delete(index);
        }
    }
    // The selection still holds pointers to the items just freed, so it has to be emptied before
    // anything reads it again.
    fSelection.Clear();
    AddChange(TSubSingleDataChange::dcRebuildListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

// ---------------------------------------------------------------------------------------------------------
// Contextual and chained contextual rules

TActiveChainedContextData::TActiveChainedContextData(TBaseLayer* aLayer) : TActiveData(aLayer) {}

TActiveChainedContextData::~TActiveChainedContextData() = default;

TAbstractContextBaseLookupSub* TActiveChainedContextData::SubTable() const {
    return fLookup != nullptr ? dynamic_cast<TAbstractContextBaseLookupSub*>(fLookupSub) : nullptr;
}

// The index is checked against the current rule count at every call, so one left over after rules
// were removed gives null. The list accessors for the rule build on this, and so does the null
// check in the helpers they are passed to.
TContextRule* TActiveChainedContextData::SelectedRule() const {
    TAbstractContextBaseLookupSub* sub = SubTable();
    if (sub == nullptr || fSelectedRuleIndex < 0 || fSelectedRuleIndex >= sub->Rules().Count()) {
        return nullptr;
    }
    return sub->Rules().Items(fSelectedRuleIndex);
}

TGlyphClassReferenceList* TActiveChainedContextData::BackTrack() const {
    TContextRule* rule = SelectedRule();
    return rule != nullptr ? &rule->BackTrack() : nullptr;
}

TGlyphClassReferenceList* TActiveChainedContextData::Input() const {
    TContextRule* rule = SelectedRule();
    return rule != nullptr ? &rule->Input() : nullptr;
}

TGlyphClassReferenceList* TActiveChainedContextData::LookAhead() const {
    TContextRule* rule = SelectedRule();
    return rule != nullptr ? &rule->LookAhead() : nullptr;
}

TContextSubstTableList* TActiveChainedContextData::SubstTables() const {
    TContextRule* rule = SelectedRule();
    return rule != nullptr ? &rule->SubstTables() : nullptr;
}

// The exclusion lists belong to the subtable, not to a rule. They are therefore shared by its
// rules and can be reached with no rule selected.
TGlyphClassReferenceList* TActiveChainedContextData::BackTrackExcl() const {
    TAbstractContextBaseLookupSub* sub = SubTable();
    return sub != nullptr ? &sub->BackTrackExcl() : nullptr;
}

TGlyphClassReferenceList* TActiveChainedContextData::InputExcl() const {
    TAbstractContextBaseLookupSub* sub = SubTable();
    return sub != nullptr ? &sub->InputExcl() : nullptr;
}

TGlyphClassReferenceList* TActiveChainedContextData::LookAheadExcl() const {
    TAbstractContextBaseLookupSub* sub = SubTable();
    return sub != nullptr ? &sub->LookAheadExcl() : nullptr;
}

// Selects a rule and restarts every list selection. An index past the last rule changes nothing;
// any negative index is stored as -1. Choosing the current rule again isn't skipped: it sets the
// list selections back to their first entries.
void TActiveChainedContextData::SetSelectedRuleIndex(int32_t aIndex) {
    if (aIndex >= 0) {
        TAbstractContextBaseLookupSub* sub = SubTable();
        if (sub == nullptr || aIndex >= sub->Rules().Count()) {
            return;
        }
    }
    fSelectedRuleIndex = aIndex < 0 ? -1 : aIndex;
    // The old indexes refer to the previous rule's lists, which may be longer. They are cleared
    // first so that they stay at -1 when no rule is selected, those of the exclusion lists
    // included.
    fSelectedBackTrack = -1;
    fSelectedBackTrackExcl = -1;
    fSelectedInput = -1;
    fSelectedInputExcl = -1;
    fSelectedLookAhead = -1;
    fSelectedLookAheadExcl = -1;
    fSelectedSubstTable = -1;
    AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
    if (fSelectedRuleIndex >= 0) {
        // Relies on fSelectedRuleIndex having been set above, because BackTrack, Input, LookAhead
        // and SubstTables find their list through it. An empty list leaves its selection at -1.
        fSelectedBackTrack = FirstSelectionOf(BackTrack());
        fSelectedBackTrackExcl = FirstSelectionOf(BackTrackExcl());
        fSelectedInput = FirstSelectionOf(Input());
        fSelectedInputExcl = FirstSelectionOf(InputExcl());
        fSelectedLookAhead = FirstSelectionOf(LookAhead());
        fSelectedLookAheadExcl = FirstSelectionOf(LookAheadExcl());
        fSelectedSubstTable = FirstSelectionOf(SubstTables());
    }
}

void TActiveChainedContextData::SetSelectedBackTrack(int32_t aIndex) {
    WriteListSelection(BackTrack(), aIndex, fSelectedBackTrack);
}

void TActiveChainedContextData::SetSelectedBackTrackExcl(int32_t aIndex) {
    WriteListSelection(BackTrackExcl(), aIndex, fSelectedBackTrackExcl);
}

void TActiveChainedContextData::SetSelectedInput(int32_t aIndex) {
    WriteListSelection(Input(), aIndex, fSelectedInput);
}

void TActiveChainedContextData::SetSelectedInputExcl(int32_t aIndex) {
    WriteListSelection(InputExcl(), aIndex, fSelectedInputExcl);
}

void TActiveChainedContextData::SetSelectedLookAhead(int32_t aIndex) {
    WriteListSelection(LookAhead(), aIndex, fSelectedLookAhead);
}

void TActiveChainedContextData::SetSelectedLookAheadExcl(int32_t aIndex) {
    WriteListSelection(LookAheadExcl(), aIndex, fSelectedLookAheadExcl);
}

void TActiveChainedContextData::SetSelectedSubstTable(int32_t aIndex) {
    WriteListSelection(SubstTables(), aIndex, fSelectedSubstTable);
}

// The row of the selected class as displayed, where the class nearest the input comes last. Only
// the stored index is kept, so both views of the selection agree.
int32_t TActiveChainedContextData::SelectedBackTrackReversed() const {
    return ShownBacktrackPosition(BackTrack(), fSelectedBackTrack);
}

void TActiveChainedContextData::SetSelectedBackTrackReversed(int32_t aValue) {
    WriteShownBacktrackPosition(BackTrack(), aValue, fSelectedBackTrack);
}

// Gives -1 when no substitution entry is selected, so callers must tell that apart from a real
// position.
int32_t TActiveChainedContextData::Sequence() const {
    TContextSubstTableList* list = SubstTables();
    if (list == nullptr || fSelectedSubstTable < 0 || fSelectedSubstTable >= list->Count()) {
        return -1;
    }
    return list->Items(fSelectedSubstTable)->Sequence();
}

// Stores the value as given, with no range check, and records no change; refreshing the display is
// left to the caller.
void TActiveChainedContextData::SetSequence(int32_t aValue) {
    TContextSubstTableList* list = SubstTables();
    if (list == nullptr || fSelectedSubstTable < 0 || fSelectedSubstTable >= list->Count()) {
        return;
    }
    list->Items(fSelectedSubstTable)->SetSequence(aValue);
}

// Shared by the lists that grow at the end. Add returns the index of the new entry, which becomes
// the selection; with a null list or class the selection stays as it is.
void TActiveChainedContextData::AddClass(TGlyphClassReferenceList* aList, TGlyphClass* aClass,
                                         int32_t& aSelection) {
    if (aList == nullptr || aClass == nullptr) {
        return;
    }
    aSelection = aList->Add(aClass);
    AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
}

void TActiveChainedContextData::AddBackTrack(TGlyphClass* aClass) {
    TGlyphClassReferenceList* list = BackTrack();
    if (list == nullptr || aClass == nullptr) {
        return;
    }
    // Inserted in front, not appended, because stored index 0 is the place next to the input. With
    // two classes already there, the new one is stored at 0 and shown at row 2, the last.
    list->Insert(0, aClass);
    fSelectedBackTrack = 0;
    AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
}

void TActiveChainedContextData::AddInput(TGlyphClass* aClass) {
    AddClass(Input(), aClass, fSelectedInput);
}

void TActiveChainedContextData::AddLookAhead(TGlyphClass* aClass) {
    AddClass(LookAhead(), aClass, fSelectedLookAhead);
}

void TActiveChainedContextData::AddBackTrackExcl(TGlyphClass* aClass) {
    AddClass(BackTrackExcl(), aClass, fSelectedBackTrackExcl);
}

void TActiveChainedContextData::AddInputExcl(TGlyphClass* aClass) {
    AddClass(InputExcl(), aClass, fSelectedInputExcl);
}

void TActiveChainedContextData::AddLookAheadExcl(TGlyphClass* aClass) {
    AddClass(LookAheadExcl(), aClass, fSelectedLookAheadExcl);
}

void TActiveChainedContextData::AddSubstTable(TAbstractFeatureSetLookup* aSubstTable) {
    TContextSubstTableList* list = SubstTables();
    if (list == nullptr || aSubstTable == nullptr) {
        return;
    }
    list->Add(aSubstTable, 0);
    fSelectedSubstTable = list->Count() - 1;
    AddChange(TChainedContextDataChange::ccdcUpdateRefCounters);
    AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

// Shared by the class lists of the rule and of the subtable. The list is passed with its own
// selection field, and the two must match, since the field is both the index deleted and the one
// corrected afterwards.
void TActiveChainedContextData::DeleteSelectedClass(TGlyphClassReferenceList* aList, int32_t& aSelection) {
    if (!DeleteSelectedEntry(aList, aSelection)) {
        return;
    }
    AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

void TActiveChainedContextData::DeleteBackTrack() {
    DeleteSelectedClass(BackTrack(), fSelectedBackTrack);
}

void TActiveChainedContextData::DeleteInput() {
    DeleteSelectedClass(Input(), fSelectedInput);
}

void TActiveChainedContextData::DeleteLookAhead() {
    DeleteSelectedClass(LookAhead(), fSelectedLookAhead);
}

void TActiveChainedContextData::DeleteBackTrackExcl() {
    DeleteSelectedClass(BackTrackExcl(), fSelectedBackTrackExcl);
}

void TActiveChainedContextData::DeleteInputExcl() {
    DeleteSelectedClass(InputExcl(), fSelectedInputExcl);
}

void TActiveChainedContextData::DeleteLookAheadExcl() {
    DeleteSelectedClass(LookAheadExcl(), fSelectedLookAheadExcl);
}

// Doesn't go through DeleteSelectedClass because removing an entry also drops a reference to a
// lookup, so the reference counters need refreshing as well.
void TActiveChainedContextData::DeleteSubstTable() {
    if (!DeleteSelectedEntry(SubstTables(), fSelectedSubstTable)) {
        return;
    }
    AddChange(TChainedContextDataChange::ccdcUpdateRefCounters);
    AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

// aIndex need not be the selected entry, but after a successful move the selection is on it. A
// refused move records no change.
void TActiveChainedContextData::MoveInput(int32_t aIndex, bool aMoveUp) {
    if (MoveListEntry(Input(), aIndex, aMoveUp, fSelectedInput)) {
        AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
    }
}

void TActiveChainedContextData::MoveLookahead(int32_t aIndex, bool aMoveUp) {
    if (MoveListEntry(LookAhead(), aIndex, aMoveUp, fSelectedLookAhead)) {
        AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
    }
}

void TActiveChainedContextData::MoveSubst(int32_t aIndex, bool aMoveUp) {
    if (MoveListEntry(SubstTables(), aIndex, aMoveUp, fSelectedSubstTable)) {
        AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
    }
}

void TActiveChainedContextData::MoveSelectedBacktrack(bool aMoveUp) {
    if (MoveBacktrackEntry(BackTrack(), aMoveUp, fSelectedBackTrack)) {
        AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
    }
}

// To be called when the substitution list was changed by other means than the methods here. The
// selected index may then refer to a different entry or to none, so it is dropped instead of
// corrected.
void TActiveChainedContextData::SubstTablesChanged() {
    fSelectedSubstTable = -1;
    AddChange(TChainedContextDataChange::ccdcUpdateRefCounters);
    AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

void TActiveChainedContextData::ClearChanges() {
    TActiveData::ClearChanges();
    fRequiredAdditionalUpdatesUI = {};
}

void TActiveChainedContextData::Init() {
    TActiveData::Init();
    AddChange(TChainedContextDataChange::ccdcRebuildListBoxes);
    fSelectedSubstTable = -1;
    TAbstractContextBaseLookupSub* sub = SubTable();
    // Goes through the setter so that all list selections are renewed along with the rule. Without
    // rules it passes -1, which clears them.
    SetSelectedRuleIndex(sub != nullptr && sub->Rules().Count() > 0 ? 0 : -1);
}

// Writes the whole context as it reads in the text, with one glyph for each class. A stored
// backtrack of a, b with input c and lookahead d gives "/b/a/c/d". The exclusion lists have no
// part in it.
std::u16string TActiveChainedContextData::SelectionToPreviewText() {
    TContextRule* rule = SelectedRule();
    if (rule == nullptr) {
        return {};
    }
    return PreviewTextOf(rule->BackTrack(), true) + PreviewTextOf(rule->Input(), false) +
           PreviewTextOf(rule->LookAhead(), false);
}

// ---------------------------------------------------------------------------------------------------------
// Reverse chaining single substitution

TActiveGSUBReverseData::TActiveGSUBReverseData(TBaseLayer* aLayer) : TActiveData(aLayer) {}

TActiveGSUBReverseData::~TActiveGSUBReverseData() = default;

TGSUBRevChainingContextLookupSub* TActiveGSUBReverseData::SubTable() const {
    return fLookup != nullptr ? dynamic_cast<TGSUBRevChainingContextLookupSub*>(fLookupSub) : nullptr;
}

// This kind of subtable has a single rule, so there is no rule index: the lists are available as
// soon as the subtable is.
TGlyphClassReferenceList* TActiveGSUBReverseData::BackTrack() const {
    TGSUBRevChainingContextLookupSub* sub = SubTable();
    return sub != nullptr ? &sub->Rule().BackTrack() : nullptr;
}

TGlyphClassReferenceList* TActiveGSUBReverseData::LookAhead() const {
    TGSUBRevChainingContextLookupSub* sub = SubTable();
    return sub != nullptr ? &sub->Rule().LookAhead() : nullptr;
}

TContextSubstTableList* TActiveGSUBReverseData::SubstTables() const {
    TGSUBRevChainingContextLookupSub* sub = SubTable();
    return sub != nullptr ? &sub->Rule().SubstTables() : nullptr;
}

int32_t TActiveGSUBReverseData::SelectedBackTrackReversed() const {
    return ShownBacktrackPosition(BackTrack(), fSelectedBackTrack);
}

void TActiveGSUBReverseData::SetSelectedBackTrackReversed(int32_t aValue) {
    WriteShownBacktrackPosition(BackTrack(), aValue, fSelectedBackTrack);
}

void TActiveGSUBReverseData::SetSelectedLookAhead(int32_t aIndex) {
    WriteListSelection(LookAhead(), aIndex, fSelectedLookAhead);
}

void TActiveGSUBReverseData::SetSelectedSubstTable(int32_t aIndex) {
    WriteListSelection(SubstTables(), aIndex, fSelectedSubstTable);
}

// Stored index 0 is next to the input here too, so the new class goes in front and appears as the
// last row.
void TActiveGSUBReverseData::AddBackTrack(TGlyphClass* aClass) {
    TGlyphClassReferenceList* list = BackTrack();
    if (list == nullptr || aClass == nullptr) {
        return;
    }
    list->Insert(0, aClass);
    fSelectedBackTrack = 0;
    AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes);
}

void TActiveGSUBReverseData::AddLookAhead(TGlyphClass* aClass) {
    TGlyphClassReferenceList* list = LookAhead();
    if (list == nullptr || aClass == nullptr) {
        return;
    }
    fSelectedLookAhead = list->Add(aClass);
    AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes);
}

void TActiveGSUBReverseData::AddSubstTable(TAbstractFeatureSetLookup* aSubstTable) {
    TContextSubstTableList* list = SubstTables();
    if (list == nullptr || aSubstTable == nullptr) {
        return;
    }
    list->Add(aSubstTable, 0);
    fSelectedSubstTable = list->Count() - 1;
    AddChange(TRevChainedContextDataChange::rccdcUpdateRefCounters);
    AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

void TActiveGSUBReverseData::DeleteBackTrack() {
    if (DeleteSelectedEntry(BackTrack(), fSelectedBackTrack)) {
        AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes);
        AddChange(TCommonDataChange::cdcInvalidateTree);
    }
}

void TActiveGSUBReverseData::DeleteLookAhead() {
    if (DeleteSelectedEntry(LookAhead(), fSelectedLookAhead)) {
        AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes);
        AddChange(TCommonDataChange::cdcInvalidateTree);
    }
}

// Besides the list boxes and the tree, the reference counters need refreshing, as the deleted
// entry referred to a lookup. Moving an entry leaves the references alone and asks only for the
// list boxes.
void TActiveGSUBReverseData::DeleteSubstTable() {
    if (DeleteSelectedEntry(SubstTables(), fSelectedSubstTable)) {
        AddChange(TRevChainedContextDataChange::rccdcUpdateRefCounters);
        AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes);
        AddChange(TCommonDataChange::cdcInvalidateTree);
    }
}

void TActiveGSUBReverseData::MoveSelectedBacktrack(bool aMoveUp) {
    if (MoveBacktrackEntry(BackTrack(), aMoveUp, fSelectedBackTrack)) {
        AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes);
    }
}

void TActiveGSUBReverseData::MoveLookahead(int32_t aIndex, bool aMoveUp) {
    if (MoveListEntry(LookAhead(), aIndex, aMoveUp, fSelectedLookAhead)) {
        AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes);
    }
}

void TActiveGSUBReverseData::MoveSubst(int32_t aIndex, bool aMoveUp) {
    if (MoveListEntry(SubstTables(), aIndex, aMoveUp, fSelectedSubstTable)) {
        AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes);
    }
}

void TActiveGSUBReverseData::SubstTablesChanged() {
    fSelectedSubstTable = -1;
    AddChange(TRevChainedContextDataChange::rccdcUpdateRefCounters);
    AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

void TActiveGSUBReverseData::ClearChanges() {
    TActiveData::ClearChanges();
    fRequiredAdditionalUpdatesUI = {};
}

void TActiveGSUBReverseData::Init() {
    TActiveData::Init();
    AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes);
    // The selections are set directly from the lists, each to 0 or -1. A missing subtable gives
    // null lists and so -1 throughout.
    fSelectedBackTrack = FirstSelectionOf(BackTrack());
    fSelectedLookAhead = FirstSelectionOf(LookAhead());
    fSelectedSubstTable = FirstSelectionOf(SubstTables());
}

// Writes backtrack, the glyph to be replaced and lookahead in reading order. The rule is asked for
// no input list here; the middle glyph comes from the substitution it refers to.
std::u16string TActiveGSUBReverseData::SelectionToPreviewText() {
    TGSUBRevChainingContextLookupSub* sub = SubTable();
    if (sub == nullptr) {
        return {};
    }
    const TContextRule& rule = sub->Rule();
    std::u16string text = PreviewTextOf(rule.BackTrack(), true);
    if (rule.SubstTables().Count() > 0) {
        // Follows the first entry only: its lookup, that lookup's first subtable and the first
        // item there. If a step finds nothing or another kind of lookup, the middle glyph is left
        // out and the text still joins backtrack and lookahead.
        auto* single = dynamic_cast<TGSUBSingleLookup*>(rule.SubstTables().Items(0)->Table());
        if (single != nullptr && single->SubTables().Count() > 0) {
            auto* first = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(single->SubTables().Items(0));
            if (first != nullptr && first->Items().Count() > 0) {
                text += PreviewTextOf(first->Items().Items(0)->FirstInputClass());
            }
        }
    }
    return text + PreviewTextOf(rule.LookAhead(), false);
}

} // namespace qm
