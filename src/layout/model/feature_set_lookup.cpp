/*
 * Implements what GSUB and GPOS lookups share: a flag word, an optional mark filter class borrowed
 * from the feature set, and an owned list of subtables that holds the items. Editing, counting and
 * shaping calls pass down to that list, while this code handles the flags, the filter class and
 * the moving of subtables between lookups. The project stream holds name and comment, flags,
 * filter class and subtables in that order, so reader and writer must change together. Flags have
 * to be in place before a filter class is loaded, because a set lfIgnoreMarks makes the loader
 * drop the class.
 */
#include "layout/model/feature_set_lookup.h"

#include "fontdata/kinds/lookup_kinds.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

namespace qm {

namespace {

// The kind of the cursive attachment lookup, whose RightToLeft flag aligns the attached glyphs.
constexpr uint8_t kCursiveAttachmentLookupKind = 7;
// Clone reads the subtables of a lookup without a feature set in this project form.
constexpr int32_t kLookupCloneProjectVersion = 12;

} // namespace

// The list receives this before any derived part is constructed, so a virtual call made on the
// lookup at that moment would reach the versions of this class.
TAbstractFeatureSetLookup::TAbstractFeatureSetLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet),
      fSubTables(std::make_unique<TFeatureSetLookupSubList>(aFeatureSet, this, true)) {}

TAbstractFeatureSetLookup::~TAbstractFeatureSetLookup() {
    // The subtables are freed here, on the thread that owns the font, and not handed to the garbage
    // collector: a subtable's destructor releases references into the feature set (its glyph classes,
    // anchor classes, nested lookups and this lookup as its parent), which the main thread goes on using
    // and changing without locks. Freed later on the collector thread, that work would race with the
    // main thread's edits and would reach through a parent pointer that is already gone.
    fSubTables.reset();
}

void TAbstractFeatureSetLookup::SetFilterClass(TGlyphClass* aValue) {
    fFilterClass = aValue;
    UpdateFlags();
}

// A negative count means that there is no number to show. A lookup named "kern" with 12 items and
// a full count of 40 gives "kern (12/40)", with a full count of -1 "kern (12)", and with an item
// count of -1 just "kern".
std::u16string TAbstractFeatureSetLookup::DisplayNameEx() const {
    int32_t n = ItemCount();
    int32_t f = FullItemCount();
    std::u16string result;
    if (n < 0) {
        result = Name();
    } else if (f < 0) {
        result = Format(u"%s (%d)", {Name(), n});
    } else {
        result = Format(u"%s (%d/%d)", {Name(), n, f});
    }
    if (RefCount() == 0) {
        result += u" <- not used!";
    }
    return result;
}

// Counts subtables, not items: a lookup whose one subtable holds no items is not empty.
bool TAbstractFeatureSetLookup::Empty() const {
    return fSubTables->Count() == 0;
}

void TAbstractFeatureSetLookup::AssignContent(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetObject::AssignContent(aSource);
    auto* source = CheckedCast<TAbstractFeatureSetLookup>(aSource);
    fFlags = source->fFlags;
    // A source without a filter class leaves none here: keeping this lookup's old class would pair it
    // with the source's flags and make the copy filter marks the source does not.
    fFilterClass = nullptr;
    TGlyphClassList* classes = FeatureSet() != nullptr ? FeatureSet()->GlyphClasses() : nullptr;
    if (source->fFilterClass != nullptr && classes != nullptr) {
        // The class is looked up in this feature set's own list and the pointer is not copied,
        // because Assign, unlike AssignByRef, accepts a source from another feature set.
        fFilterClass = classes->GetClass(source->fFilterClass);
    }
    fSubTables->Assign(*source->fSubTables);
}

// Takes over name, comment and flags; the subtables and the filter class of this lookup stay as
// they were.
void TAbstractFeatureSetLookup::AssignContentByRef(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetObject::AssignContentByRef(aSource);
    fFlags = CheckedCast<TAbstractFeatureSetLookup>(aSource)->fFlags;
}

void TAbstractFeatureSetLookup::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    // The base reader calls the virtual Clear before it reads, so a field that an older version
    // lacks is left at its cleared value. Version 2 gives flags 0 and no class, version 5 gives
    // flags but no class, and version 7 gives both.
    TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
    if (aVersion >= 3) {
        fFlags = StreamReadWord(aStream);
    }
    if (aVersion >= 7) {
        LoadFilterClass(aStream);
    }
    fSubTables->LoadFromProjectStream(aStream, aVersion);
}

// Writes the flags and the filter class pair unconditionally, which is the layout the reader
// expects from version 7 on.
void TAbstractFeatureSetLookup::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
    StreamWriteWord(aStream, fFlags);
    SaveFilterClass(aStream);
    fSubTables->SaveToProjectStream(aStream);
}

void TAbstractFeatureSetLookup::SaveToUndoStream(TStream& aStream) {
    // The base writes nothing here, so the undo data starts with the filter class pair.
    // LoadFromUndoStream reads in the same order.
    TAbstractFeatureSetObject::SaveToUndoStream(aStream);
    SaveFilterClass(aStream);
    fSubTables->SaveToUndoStream(aStream);
}

// Name and comment survive, because the base Clear does nothing. The project reader and Clone rely
// on this method to empty the lookup before they fill it.
void TAbstractFeatureSetLookup::Clear() {
    TAbstractFeatureSetObject::Clear();
    fFlags = 0;
    fFilterClass = nullptr;
    fSubTables->Clear();
}

void TAbstractFeatureSetLookup::LoadFromUndoStream(TStream& aStream) {
    TAbstractFeatureSetObject::LoadFromUndoStream(aStream);
    LoadFilterClass(aStream);
    fSubTables->LoadFromUndoStream(aStream);
}

int32_t TAbstractFeatureSetLookup::ItemCount() const {
    return fSubTables->ItemCount();
}

void TAbstractFeatureSetLookup::ImportMaster(TFontMaster*, TAbstractFeatureSetLookup*, TFontMaster*) {}

bool TAbstractFeatureSetLookup::IsReverse() const {
    return false;
}

// The first subtable answers for the whole lookup. A lookup without subtables counts as having one
// input glyph.
int32_t TAbstractFeatureSetLookup::ContextInputCount() const {
    return fSubTables->Count() > 0 ? fSubTables->Items(0)->ContextInputCount() : 1;
}

uint8_t TAbstractFeatureSetLookup::GetLookupType() const {
    return 0;
}

TFeatureSetLookupSubClass TAbstractFeatureSetLookup::GetSubTableClass() const {
    CheckCondition(false, u"Implement me in ancestor, and DO NOT call inherited!! \"%s\"", {ClassName()});
    return nullptr;
}

void TAbstractFeatureSetLookup::DeleteMarkedItems() {
    fSubTables->DeleteMarkedItems();
    // The pointer is dropped while the class still exists to be asked for its mark, so the lookup
    // does not refer to it after its deletion.
    if (fFilterClass != nullptr && fFilterClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) {
        fFilterClass = nullptr;
    }
}

void TAbstractFeatureSetLookup::PrepareForFontSave() {
    fSubTables->PrepareForFontSave();
}

void TAbstractFeatureSetLookup::BreakClass(TGlyphClass* aClass) {
    fSubTables->BreakClass(aClass);
}

void TAbstractFeatureSetLookup::RemoveLookup(TAbstractFeatureSetLookup*) {}

// Does nothing at this level; RemoveInvalidSubTableItems is the call that reaches the subtables.
void TAbstractFeatureSetLookup::RemoveInvalidItems() {}

void TAbstractFeatureSetLookup::Clone(TAbstractFeatureSetLookup* aLookup) {
    if (aLookup == nullptr) {
        RaiseError(u"Cannot assign \"nil\" to \"%s\"", {ClassName()});
    }
    if (aLookup->GetLookupType() != GetLookupType()) {
        TOpenTypeFeatureSet::StaticClass().RaiseError(u"Lookup type mismatch");
    }
    // The ids are numbered and the source's subtables written before this lookup is cleared, so that a
    // lookup cloned from itself keeps its subtables.
    if (FeatureSet() != nullptr) {
        FeatureSet()->RebuildIds();
    }
    // The subtables are written in the form their own feature set writes.
    const int32_t version = aLookup->FeatureSet() != nullptr
                                ? aLookup->FeatureSet()->ProjectStreamVersionToWrite()
                                : kLookupCloneProjectVersion;
    TMemoryStream subTables;
    aLookup->fSubTables->SaveToProjectStream(subTables);
    // Copied out before Clear for the same reason as the subtables: if aLookup is this lookup,
    // Clear resets its flags and filter class too.
    std::u16string name = aLookup->Name();
    TOTLFLookupFlags flags = aLookup->fFlags;
    TGlyphClass* filterClass = aLookup->fFilterClass;

    Clear();
    SetName(name);
    // The flags go first, since SetFilterClass then corrects lfUseMarkFilteringSet in the stored
    // word. Flags 0x0011 without a class end as 0x0001.
    SetFlags(flags);
    SetFilterClass(filterClass);
    // Writing left the position at the end of the stream, so it is rewound before the subtables
    // are read back.
    subTables.SetPosition(0);
    fSubTables->LoadFromProjectStream(subTables, version);
    ResolveLookupReferences(nullptr);
}

bool TAbstractFeatureSetLookup::GetInputClass(int32_t aIndex, TGlyphClass* aClass) {
    return fSubTables->GetInputClass(aIndex, aClass);
}

bool TAbstractFeatureSetLookup::IsGPOS() const {
    return IsPositioningLookupKind(GetLookupType());
}

bool TAbstractFeatureSetLookup::IsGSUB() const {
    return IsSubstitutionLookupKind(GetLookupType());
}

// Without aForce, names that are blank after trimming are replaced and others are kept. The number
// is the position in the list, so a blank third subtable becomes "Subtable 3" whatever the first
// two are called.
void TAbstractFeatureSetLookup::CreatePrettySubTableNames(bool aForce) {
    for (int32_t i = 0; i < fSubTables->Count(); ++i) {
        TAbstractFeatureSetLookupSub* subTable = fSubTables->Items(i);
        if (aForce || Trim(subTable->Name()).empty()) {
            subTable->SetName(Format(u"Subtable %d", {i + 1}));
        }
    }
}

void TAbstractFeatureSetLookup::GetUsedLookups(TLookupList*, int32_t) {}

// The factory gets this lookup as parent. A null factory and a factory that returns nothing end in
// the same error, so callers can use the result without a null test. They own it until they add it
// to a list.
std::unique_ptr<TAbstractFeatureSetLookupSub> TAbstractFeatureSetLookup::CreateSubTable() {
    TFeatureSetLookupSubClass subTableClass = GetSubTableClass();
    std::unique_ptr<TAbstractFeatureSetLookupSub> subTable;
    if (subTableClass != nullptr) {
        subTable = subTableClass(FeatureSet(), this);
    }
    if (!subTable) {
        // No subtable can be made without a class: the check hook above is silent, so say it here.
        TOpenTypeFeatureSet::StaticClass().RaiseError(
            u"Implement me in ancestor, and DO NOT call inherited!! \"%s\"", {ClassName()});
    }
    return subTable;
}

TAbstractFeatureSetLookupSub* TAbstractFeatureSetLookup::AddSubTable(const std::u16string& aName) {
    std::unique_ptr<TAbstractFeatureSetLookupSub> subTable = CreateSubTable();
    subTable->SetName(aName);
    // The raw pointer is taken before the move, which leaves subTable null. The list owns the
    // object, so the returned pointer is valid only as long as the list keeps it.
    TAbstractFeatureSetLookupSub* result = subTable.get();
    fSubTables->Add(std::move(subTable));
    return result;
}

// The name comes from the count, so it need not be unique: if "Subtable 1" and "Subtable 3" are
// left after a removal, the count is 2 and the new one is "Subtable 3" as well.
TAbstractFeatureSetLookupSub* TAbstractFeatureSetLookup::AddSubTable() {
    return AddSubTable(Format(u"Subtable %d", {fSubTables->Count() + 1}));
}

void TAbstractFeatureSetLookup::RemoveEmptySubTables() {
    fSubTables->RemoveEmptySubTables();
}

int32_t TAbstractFeatureSetLookup::FullItemCount() const {
    return fSubTables->FullItemCount();
}

void TAbstractFeatureSetLookup::AutoClass() {
    fSubTables->AutoClass();
}

void TAbstractFeatureSetLookup::BreakReferencedClasses() {
    fSubTables->BreakReferencedClasses();
}

void TAbstractFeatureSetLookup::CalculateDeletionFlags() {
    fSubTables->CalculateDeletionFlags();
}

void TAbstractFeatureSetLookup::ClearValues() {
    fSubTables->ClearValues();
}

void TAbstractFeatureSetLookup::MoveCodepoints() {
    fSubTables->MoveCodepoints();
}

void TAbstractFeatureSetLookup::ReferenceAnchors() {
    fSubTables->ReferenceAnchors();
}

void TAbstractFeatureSetLookup::ReferenceLookups(bool aIncludeRev) {
    fSubTables->ReferenceLookups(aIncludeRev);
}

void TAbstractFeatureSetLookup::SortItems() {
    fSubTables->SortItems();
}

void TAbstractFeatureSetLookup::LoadFromUndoStreamMasters(TStream& aStream) {
    fSubTables->LoadFromUndoStreamMasters(aStream);
}

void TAbstractFeatureSetLookup::SaveToUndoStreamMasters(TStream& aStream) {
    fSubTables->SaveToUndoStreamMasters(aStream);
}

void TAbstractFeatureSetLookup::RemoveAnchorClass(TAnchorClass* aClass) {
    fSubTables->RemoveAnchorClass(aClass);
}

void TAbstractFeatureSetLookup::ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) {
    fSubTables->ReplaceAnchorClass(aOld, aNew);
}

void TAbstractFeatureSetLookup::ReplaceLookup(TAbstractFeatureSetLookup* aOld,
                                              TAbstractFeatureSetLookup* aNew) {
    fSubTables->ReplaceLookup(aOld, aNew);
}

void TAbstractFeatureSetLookup::ResolveLookupReferences(TLookupList* aLookupList) {
    fSubTables->ResolveLookupReferences(aLookupList);
}

void TAbstractFeatureSetLookup::Reinterpolate(TFontMaster* aFontMaster) {
    fSubTables->Reinterpolate(aFontMaster);
}

void TAbstractFeatureSetLookup::RemoveInvalidSubTableItems() {
    fSubTables->RemoveInvalidItems();
}

void TAbstractFeatureSetLookup::SplitOversizedSubTables() {
    fSubTables->SplitOversized();
}

int32_t TAbstractFeatureSetLookup::GetMaxContext() const {
    return fSubTables->GetMaxContext();
}

int32_t TAbstractFeatureSetLookup::MarkGlyphFlags() {
    return fSubTables->MarkGlyphFlags();
}

bool TAbstractFeatureSetLookup::GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) {
    return fSubTables->GetSuggestedGlyphNameInfo(aGlyphNameData);
}

// The filter class is counted whatever aIncludeSingle says, so a class used for nothing but
// filtering still gets a reference.
void TAbstractFeatureSetLookup::ReferenceClasses(bool aIncludeSingle) {
    if (fFilterClass != nullptr) {
        fFilterClass->Reference();
    }
    fSubTables->ReferenceClasses(aIncludeSingle);
}

void TAbstractFeatureSetLookup::RemoveClass(TGlyphClass* aClass) {
    fSubTables->RemoveClass(aClass);
    if (fFilterClass == aClass) {
        // Going through the setter also clears lfUseMarkFilteringSet, so flag and class agree
        // right after the removal.
        SetFilterClass(nullptr);
    }
}

// Name and comment do not count. Filter classes are compared by pointer, and the whole flag word
// takes part, so a lfUseMarkFilteringSet bit that is out of step with its class is enough to make
// two lookups differ.
bool TAbstractFeatureSetLookup::Matches(const TAbstractFeatureSetLookup* aLookup) const {
    return aLookup != nullptr && aLookup->GetLookupType() == GetLookupType() && aLookup->fFlags == fFlags &&
           aLookup->fFilterClass == fFilterClass && fSubTables->Matches(*aLookup->fSubTables);
}

void TAbstractFeatureSetLookup::MergeWith(TAbstractFeatureSetLookup* aLookup) {
    if (aLookup == nullptr) {
        return;
    }
    TFeatureSetLookupSubList& source = *aLookup->fSubTables;
    int32_t count = source.Count();
    for (int32_t i = 0; i < count; ++i) {
        // A single subtable takes the lookup's name as it is. Three subtables of "mark" become
        // "mark_1", "mark_2" and "mark_3".
        source.Items(i)->SetName(count < 2 ? aLookup->Name() : Format(u"%s_%d", {aLookup->Name(), i + 1}));
    }
    // Merging a lookup with itself stops after the renaming. The loop below would put each
    // extracted subtable back into the same list, and the count would never reach 0.
    if (aLookup == this) {
        return;
    }
    // The subtables are taken out one by one, so the source's list keeps owning what it is given later.
    while (source.Count() > 0) {
        std::unique_ptr<TAbstractFeatureSetLookupSub> subTable = source.ExtractItem(0);
        // The parent still points at aLookup and has to follow the new owner. Taking index 0 each
        // time keeps the order, and aLookup ends up with no subtables but is not deleted.
        subTable->SetParent(this);
        fSubTables->Add(std::move(subTable));
    }
}

std::u16string TAbstractFeatureSetLookup::LookupTypeDescription() const {
    return LookupKindName(GetLookupType());
}

void TAbstractFeatureSetLookup::UpdateFlags() {
    if (fFilterClass != nullptr) {
        fFlags |= lfUseMarkFilteringSet;
    } else {
        // The complement is computed as int, and the cast brings it back to the 16-bit mask
        // 0xFFEF. Flags 0x0019 become 0x0009.
        fFlags &= static_cast<TOTLFLookupFlags>(~lfUseMarkFilteringSet);
    }
}

void TAbstractFeatureSetLookup::NormalizeMarks() {
    // A lookup that skips all marks has none left for a class to filter.
    if ((fFlags & lfIgnoreMarks) != 0) {
        fFilterClass = nullptr;
    }
}

void TAbstractFeatureSetLookup::SaveToInternalStream() {}

bool TAbstractFeatureSetLookup::IsChainedContext() const {
    return IsContextOrReverseLookupKind(GetLookupType());
}

bool TAbstractFeatureSetLookup::IsUnknown() const {
    return IsUnknownLookupKind(GetLookupType());
}

void TAbstractFeatureSetLookup::ApplyToRunFull(TScriptSegment* aScriptSegment, int32_t aAlternateIndex) {
    if (aScriptSegment == nullptr) {
        return;
    }
    // The time limit is tested once per lookup, before its pass starts; this method does not test
    // it again during the pass.
    if (aScriptSegment->OutOfTime()) {
        RaiseError(u"Shaping engine out of time");
    }
    fSubTables->ApplyToRun(aScriptSegment, aAlternateIndex);
    // Alignment follows the pass because it works on the attachments which the subtables have
    // made.
    if (AlignsCursiveChains()) {
        aScriptSegment->AlignCursive();
    }
}

bool TAbstractFeatureSetLookup::AlignsCursiveChains() const {
    return GetLookupType() == kCursiveAttachmentLookupKind && (fFlags & lfRightToLeft) != 0;
}

// Returns false without a segment. The time limit test and the cursive alignment belong to
// ApplyToRunFull and are not done here.
bool TAbstractFeatureSetLookup::ApplyToRun1255(TScriptSegment* aScriptSegment, int32_t aIndex,
                                               int32_t aAlternateIndex) {
    if (aScriptSegment == nullptr) {
        return false;
    }
    return fSubTables->ApplyToRunAt(aScriptSegment, aIndex, aAlternateIndex);
}

void TAbstractFeatureSetLookup::SaveFilterClass(TStream& aStream) const {
    StreamWriteInteger(aStream, -1);
    StreamWriteInteger(aStream, fFilterClass != nullptr ? fFilterClass->Id234() : -1);
}

void TAbstractFeatureSetLookup::LoadFilterClass(TStream& aStream) {
    // Both values are read before the class list is looked at, so the stream stays in step even
    // when there is no feature set.
    int32_t reserved = StreamReadInteger(aStream);
    int32_t classId = StreamReadInteger(aStream);
    fFilterClass = nullptr;
    TGlyphClassList* classes = FeatureSet() != nullptr ? FeatureSet()->GlyphClasses() : nullptr;
    if (classes != nullptr) {
        for (int32_t id : {reserved, classId}) {
            if (classes->ValidIndex(id)) {
                // The stored id serves as an index into the class list, so ids must equal list
                // positions when the pair is written. The pair -1, 4 selects class 4 if that index
                // exists.
                fFilterClass = classes->Items(id);
            }
        }
    }
    // This tests the flags the lookup holds now, which is why the project reader loads the flag
    // word before the class.
    NormalizeMarks();
}

void TAbstractFeatureSetLookup::LoadFontLookupFlag(uint16_t aLookupFlag, TGlyphClass* aMarkFilteringSet,
                                                   TGlyphClass* aMarkAttachmentClass) {
    SetFlags(aLookupFlag);
    // A mark attachment class is held as a filter class from here on. Flag word 0x0200 with such a
    // class is stored as 0x0210, and FontLookupFlag later returns 0x0010.
    SetFilterClass(aMarkFilteringSet != nullptr ? aMarkFilteringSet : aMarkAttachmentClass);
    NormalizeMarks();
}

uint16_t TAbstractFeatureSetLookup::FontLookupFlag() {
    UpdateFlags();
    // The high byte, the mark attachment type, is left out, since LoadFontLookupFlag has turned
    // that class into the filter class.
    return static_cast<uint16_t>(fFlags & 0x00FF);
}

} // namespace qm
