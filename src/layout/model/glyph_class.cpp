/*
 * Keeps an ordered, repeatable list of glyph containers and answers questions about it:
 * membership, containment, overlap, uniqueness and pending deletion. A change of the member list
 * reaches InvalidateMemberIndex through the list's Notify, which drops the hash index behind
 * HasGlyph and draws a new stamp; the sorts call it directly. The uniqueness cache fUniqueState is
 * separate, so a method that may add a repeat has to set it to unknown itself. Contains,
 * OverlapsWith, CheckUnique and RemoveDupes count in the reference counters of the glyphs
 * themselves, which classes share, so a count holds only until the next such method runs. Project
 * and undo records store glyphs by index and need the feature set's font to turn them back into
 * containers.
 */
#include "layout/model/glyph_class.h"

#include "fontcontainer/font_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/glyph_id_list.h"
#include "layout/model/layout_edit_stamp.h"
#include "rtl/address_hash.h"
#include "rtl/streams.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <unordered_set>

namespace qm {

namespace {

// Below this many members a linear walk answers HasGlyph faster than building an index would.
constexpr int32_t kGlyphClassLinearMembershipLimit = 16;

// One entry of a class's undo record: a position in the member list and a glyph index.
constexpr int64_t kGlyphClassUndoEntrySize = 8;

// Stamps come from one counter for all classes (classes are built and shaped on several threads), so a
// class made where a freed one lived never repeats the freed one's stamp.
uint64_t NextMemberStamp() {
    // Starts at 0 and is raised before it is returned, so the first stamp is 1 and 0 is never
    // handed out.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

} // namespace

// Marks the index stale without freeing it; the next HasGlyph on a class above the linear limit
// rebuilds it.
void TGlyphClass::InvalidateMemberIndex() {
    fMemberIndexValid = false;
    fMemberStamp = NextMemberStamp();
    NoteLayoutEdit();
}

// Item and action are not looked at: any notification of the list makes the owner's index stale.
void TGlyphClass::TGlyphClassMemberList::Notify(TGlyphContainer* const& aItem,
                                                TCollectionNotification aAction) {
    TGlyphContainerList::Notify(aItem, aAction);
    fOwner->InvalidateMemberIndex();
}

TGlyphClass::TGlyphClass(TOpenTypeFeatureSet* aFeatureSet, TGlyphClassSource aSource)
    : TAbstractFeatureSetObject(aFeatureSet),
      fSubClasses(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)), fSource(aSource),
      fMemberStamp(NextMemberStamp()) {}

TGlyphClass::~TGlyphClass() = default;

// A class without a feature set and one whose feature set has no font raise the same error, so
// callers can use the result unchecked.
TFontContainer& TGlyphClass::FontOrRaise() const {
    TFontContainer* font = FeatureSet() != nullptr ? FeatureSet()->FontContainer() : nullptr;
    if (font == nullptr) {
        RaiseError(u"Glyph class \"%s\" belongs to no font", {Name()});
    }
    return *font;
}

// An invalid id becomes glyph 0 instead of being dropped, which keeps the count and the places of
// the other members: ids 5, 999, 7 in a font without 999 give glyphs 5, 0, 7.
TGlyphContainer* TGlyphClass::FontGlyphOrGlyph0(int32_t aGlyphId) const {
    TFontContainer& font = FontOrRaise();
    return font.Items(font.ValidGlyphId(aGlyphId) ? aGlyphId : 0);
}

// A single class shows its glyph's name; while it is still empty it falls back to the "@" form
// like any other class.
std::u16string TGlyphClass::DisplayName() const {
    if (IsSingleClass() && !fGlyphs.IsEmpty()) {
        return fGlyphs.First()->fName;
    }
    return u"@" + Name();
}

bool TGlyphClass::Empty() const {
    return fGlyphs.IsEmpty();
}

// Takes over the very containers of aSource, with no lookup in this class's font. The self test
// keeps the list from being assigned to itself.
void TGlyphClass::CopyMembersFrom(const TGlyphClass& aSource) {
    fSource = aSource.fSource;
    if (&aSource != this) {
        fGlyphs.Assign(aSource.fGlyphs);
    }
    fUniqueState = TClassUniqueState::cusUnknown;
}

void TGlyphClass::AssignContent(TAbstractFeatureSetObject* aSource) {
    AssignContentByRef(aSource);
}

// The members stay the source's own containers; AssignByValue is the variant that looks them up
// again by index. A nil source raises before anything is changed.
void TGlyphClass::AssignContentByRef(TAbstractFeatureSetObject* aSource) {
    auto* source = CheckedCast<TGlyphClass>(aSource);
    if (source == nullptr) {
        RaiseError(u"Cannot assign \"nil\" to \"%s\"", {ClassName()});
    }
    TAbstractFeatureSetObject::AssignContentByRef(aSource);
    CopyMembersFrom(*source);
}

// Reads the base part, one source byte, an int32 count and that many int32 glyph indexes. Members
// are appended to those already in the list, and a count of zero or less needs no font.
void TGlyphClass::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
    const uint8_t source = ReadUInt8(aStream);
    // Tested while still a plain number, so that fSource never receives a value above the last
    // enumerator accepted here.
    if (source > static_cast<uint8_t>(TGlyphClassSource::gcsSystem)) {
        RaiseError(u"Invalid glyph class source (%d) in class \"%s\"", {source, Name()});
    }
    fSource = static_cast<TGlyphClassSource>(source);
    const int32_t count = StreamReadInteger(aStream);
    if (count > 0) {
        // Checked before the loop, so a damaged count fails at once instead of adding members
        // first. The product is 64-bit because a count of 1073741824 times 4 would not fit in an
        // int32.
        RequireRemainingDetailed(aStream, int64_t{count} * 4, u"GlyphIndex");
        TFontContainer& font = FontOrRaise();
        for (int32_t i = 0; i < count; ++i) {
            fGlyphs.Add(font.Items(StreamReadInteger(aStream)));
        }
    }
    fUniqueState = TClassUniqueState::cusUnknown;
}

void TGlyphClass::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
    WriteUInt8(aStream, static_cast<uint8_t>(fSource));
    StreamWriteInteger(aStream, fGlyphs.Count());
    for (const TGlyphContainer* glyph : fGlyphs) {
        StreamWriteInteger(aStream, glyph->GlyphIndex());
    }
}

// Records the members about to be deleted with their places in the full list, so it has to run
// before RemoveDeletedGlyphs. For members A B C D with B and D pending it writes the count 2, then
// 1 and B's index, then 3 and D's index.
void TGlyphClass::SaveToUndoStream(TStream& aStream) {
    const int64_t countPosition = aStream.Position();
    int32_t count = 0;
    StreamWriteInteger(aStream, count);
    for (int32_t i = 0; i < fGlyphs.Count(); ++i) {
        const TGlyphContainer* glyph = fGlyphs[i];
        if (glyph->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            StreamWriteInteger(aStream, i);
            StreamWriteInteger(aStream, glyph->GlyphIndex());
            ++count;
        }
    }
    // The number of entries is known only after the walk, so the zero written first is overwritten
    // in place.
    WriteBufferAt(aStream, &count, sizeof(count), countPosition);
}

// Puts the deleted members back in the order they were written. Positions ascend and refer to the
// full list, so each insert makes the next one right: A C takes B at 1 to give A B C, then D at 3
// to give A B C D.
void TGlyphClass::LoadFromUndoStream(TStream& aStream) {
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    RequireRemainingDetailed(aStream, int64_t{count} * kGlyphClassUndoEntrySize, u"glyph class undo entries");
    TFontContainer& font = FontOrRaise();
    // Whatever happens below, members have been inserted or may be: the cache is no longer known.
    fUniqueState = TClassUniqueState::cusUnknown;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t position = StreamReadInteger(aStream);
        const int32_t glyphIndex = StreamReadInteger(aStream);
        // A position equal to the count is valid: it appends, as for a deleted last member.
        if (position > fGlyphs.Count()) {
            RaiseError(u"Undo/Redo data corrupted: Invalid glyphlist index");
        }
        if (glyphIndex > font.Count()) {
            RaiseError(u"Undo/Redo data corrupted: Invalid glyph index");
        }
        fGlyphs.Insert(position, font.Items(glyphIndex));
    }
}

bool TGlyphClass::TryGetPrimaryGlyph(TGlyphContainer*& aGlyph) const {
    aGlyph = fGlyphs.IsEmpty() ? nullptr : fGlyphs.First();
    return aGlyph != nullptr;
}

// An empty class gives -1, which cannot be mistaken for glyph 0.
int32_t TGlyphClass::PrimaryGlyphIndex() const {
    return fGlyphs.IsEmpty() ? -1 : fGlyphs.First()->GlyphIndex();
}

bool TGlyphClass::Matches(const TGlyphContainer* aGlyph) const {
    return IsSingleClass() && !fGlyphs.IsEmpty() && aGlyph != nullptr && fGlyphs.First() == aGlyph;
}

// Compares the containers themselves, place by place: A B does not match B A, nor A B B.
bool TGlyphClass::Matches(const TGlyphClass* aClass) const {
    return aClass != nullptr && fGlyphs.Vector() == aClass->fGlyphs.Vector();
}

// Tests sets, ignoring order and repeats: A B C contains B B but not B D. A null or empty class
// counts as contained.
bool TGlyphClass::Contains(const TGlyphClass* aClass) const {
    if (aClass == nullptr) {
        return true;
    }
    // Only the own members are counted: a glyph of the other class that is not one of them keeps the
    // counter 0, however often the other class repeats it.
    for (TGlyphContainer* glyph : aClass->fGlyphs) {
        glyph->ClearReferences();
    }
    // Both lists must be cleared before counting starts, since a glyph may be in both and clearing
    // it later would wipe its count.
    for (TGlyphContainer* glyph : fGlyphs) {
        glyph->ClearReferences();
    }
    for (TGlyphContainer* glyph : fGlyphs) {
        glyph->Reference();
    }
    for (const TGlyphContainer* glyph : aClass->fGlyphs) {
        if (glyph->fReferenceCounter == 0) {
            return false;
        }
    }
    return true;
}

// Counts the other class's glyphs and then asks the own list. Only the own members need clearing,
// as stale counters of glyphs outside this list are not read. Unlike in Contains, null gives
// false.
bool TGlyphClass::OverlapsWith(const TGlyphClass* aClass) const {
    if (aClass == nullptr) {
        return false;
    }
    for (TGlyphContainer* glyph : fGlyphs) {
        glyph->ClearReferences();
    }
    for (TGlyphContainer* glyph : aClass->fGlyphs) {
        glyph->Reference();
    }
    return fGlyphs.IsReferenced();
}

void TGlyphClass::CheckUnique(std::u16string& aInfo) {
    aInfo.clear();
    fGlyphs.ClearReferences();
    fGlyphs.ReferenceGlyphs();
    // Set ahead of the loop so that the early return leaves the right answer; aInfo then names the
    // first member that occurs more than once.
    fUniqueState = TClassUniqueState::cusNo;
    for (const TGlyphContainer* glyph : fGlyphs) {
        if (glyph->fReferenceCounter != 1) {
            aInfo = glyph->fName;
            return;
        }
    }
    fUniqueState = TClassUniqueState::cusYes;
}

// aInfo is written only when the check really runs; a cached answer leaves it as the caller passed
// it.
bool TGlyphClass::GetIsUnique(std::u16string& aInfo) {
    if (fUniqueState == TClassUniqueState::cusUnknown) {
        CheckUnique(aInfo);
    }
    return fUniqueState == TClassUniqueState::cusYes;
}

bool TGlyphClass::Deleting() const {
    return std::any_of(fGlyphs.begin(), fGlyphs.end(), [](const TGlyphContainer* glyph) {
        return glyph->fStates.Contains(TGlyphContainerState::gsDeletePending);
    });
}

// Small classes are walked; larger ones use an open-addressing table of container addresses, built
// on the first question after a change.
bool TGlyphClass::HasGlyph(const TGlyphContainer* aGlyph) const {
    if (aGlyph == nullptr) {
        return false;
    }
    if (fGlyphs.Count() <= kGlyphClassLinearMembershipLimit) {
        return fGlyphs.Contains(const_cast<TGlyphContainer*>(aGlyph));
    }
    if (!fMemberIndexValid) {
        // The table gets the smallest power of two that is at least four times the member count:
        // 17 members need 68, so 128 slots, 7 bits and a shift of 57. At most a quarter full, it
        // has free slots at which a probe ends.
        unsigned bits = 1;
        while ((size_t{1} << bits) < 4 * static_cast<size_t>(fGlyphs.Count())) {
            ++bits;
        }
        fMemberIndex.assign(size_t{1} << bits, nullptr);
        fMemberShift = 64 - bits;
        const size_t mask = fMemberIndex.size() - 1;
        for (const TGlyphContainer* glyph : fGlyphs) {
            // Null marks a free slot, so a null member cannot be stored.
            if (glyph == nullptr) {
                continue;
            }
            size_t at = AddressSlot(glyph, fMemberShift);
            // Stops at a free slot or at the glyph itself, so a repeated member takes one slot.
            while (fMemberIndex[at] != nullptr && fMemberIndex[at] != glyph) {
                at = (at + 1) & mask;
            }
            fMemberIndex[at] = glyph;
        }
        fMemberIndexValid = true;
    }
    // Shaping asks it of glyph after glyph (mark filtering sets, ligature components): a probe or two.
    const size_t mask = fMemberIndex.size() - 1;
    // The first free slot proves absence, because building placed a glyph in the first free slot
    // from its start and nothing is removed from the table singly.
    for (size_t at = AddressSlot(aGlyph, fMemberShift); fMemberIndex[at] != nullptr; at = (at + 1) & mask) {
        if (fMemberIndex[at] == aGlyph) {
            return true;
        }
    }
    return false;
}

// Appends without emptying aList, so several classes can be gathered into one list.
void TGlyphClass::GetGlyphIdList(TGlyphIdList& aList) const {
    for (const TGlyphContainer* glyph : fGlyphs) {
        aList.Add(static_cast<uint16_t>(glyph->GlyphIndex()));
    }
}

void TGlyphClass::GetRecursiveGlyphsList(TGlyphContainerList& aList) const {
    aList.Clear();
    for (TGlyphContainer* glyph : fGlyphs) {
        aList.Add(glyph);
    }
}

// Emptied first because GetGlyphIdList appends, and sorted because an OpenType Coverage table
// lists its glyphs in ascending order; members 9, 3 become 3, 9 and the class's own order is not
// kept.
void TGlyphClass::BuildCoverageTable(TOpenTypeCoverageTable& aCoverage) const {
    aCoverage.Clear();
    GetGlyphIdList(aCoverage);
    aCoverage.SortByGlyphIndex();
}

void TGlyphClass::AddGlyphByID(int32_t aGlyphId) {
    fGlyphs.Add(FontGlyphOrGlyph0(aGlyphId));
    fUniqueState = TClassUniqueState::cusUnknown;
}

void TGlyphClass::AddGlyphByIDs(const TGlyphIdList& aIds) {
    for (const uint16_t id : aIds) {
        AddGlyphByID(id);
    }
}

void TGlyphClass::AddUniqueByGlyph(TGlyphContainer* aGlyph) {
    // A linear test: each append drops the membership index, so rebuilding it per call would cost more.
    // The cache is left alone: a glyph that is not yet a member cannot make a repeat.
    if (aGlyph != nullptr && !fGlyphs.Contains(aGlyph)) {
        fGlyphs.Add(aGlyph);
    }
}

void TGlyphClass::AddUniqueGlyphByID(int32_t aGlyphId) {
    AddUniqueByGlyph(FontGlyphOrGlyph0(aGlyphId));
}

// Repeats are kept: adding A B to itself gives A B A B.
void TGlyphClass::AddByClass(const TGlyphClass* aClass) {
    if (aClass == nullptr) {
        return;
    }
    // A copy first: aClass may be this class.
    const std::vector<TGlyphContainer*> members = aClass->fGlyphs.Vector();
    for (TGlyphContainer* glyph : members) {
        fGlyphs.Add(glyph);
    }
    fUniqueState = TClassUniqueState::cusUnknown;
}

// A glyph repeated in aClass is added once, since the set also records the glyphs added here. No
// new repeat can arise, so the uniqueness cache stays valid. The class itself is turned away, as
// the loop would otherwise walk the list it appends to.
void TGlyphClass::AddUniqueByClass(const TGlyphClass* aClass) {
    if (aClass == nullptr || aClass == this) {
        return;
    }
    // One set of the members so far keeps merging two large classes linear.
    std::unordered_set<const TGlyphContainer*> members(fGlyphs.begin(), fGlyphs.end());
    for (TGlyphContainer* glyph : aClass->fGlyphs) {
        if (glyph != nullptr && members.insert(glyph).second) {
            fGlyphs.Add(glyph);
        }
    }
}

// Copies the name and finds each member again by glyph index in this class's own font, so the
// source may belong to another one. fSource is left as it is.
void TGlyphClass::AssignByValue(const TGlyphClass* aSource) {
    if (aSource == nullptr) {
        RaiseError(u"Cannot assign \"nil\" to \"%s\"", {ClassName()});
    }
    // Without this return, clearing the list below would empty the source as well.
    if (aSource == this) {
        return;
    }
    // Fetched before the name and members are touched, so a class without a font raises unchanged.
    TFontContainer& font = FontOrRaise();
    SetName(aSource->Name());
    fGlyphs.Clear();
    fUniqueState = TClassUniqueState::cusUnknown;
    for (const TGlyphContainer* glyph : aSource->fGlyphs) {
        fGlyphs.Add(font.Items(glyph->GlyphIndex()));
    }
}

void TGlyphClass::BuildFromCoverageTable(const TOpenTypeCoverageTable& aCoverage) {
    fGlyphs.Clear();
    fUniqueState = TClassUniqueState::cusUnknown;
    for (const uint16_t id : aCoverage) {
        fGlyphs.Add(FontGlyphOrGlyph0(id));
    }
}

// Keeps the first occurrence of each glyph and the order of the rest. In A B A C A the counter of
// A is 3; going backwards, the last two A are deleted, lowering it to 1, and the first stays: A B
// C.
void TGlyphClass::RemoveDupes() {
    fGlyphs.ClearReferences();
    fGlyphs.ReferenceGlyphs();
    for (int32_t i = fGlyphs.Count() - 1; i >= 0; --i) {
        TGlyphContainer* glyph = fGlyphs[i];
        if (glyph->fReferenceCounter != 1) {
            glyph->Dereference();
            fGlyphs.Delete(i);
        }
    }
    fUniqueState = TClassUniqueState::cusYes;
}

// The members' order is part of the class (a class item maps glyphs by their places): a new order is
// an edit, as a new member is.
void TGlyphClass::SortByGlyphId() {
    fGlyphs.SortByGlyphId();
    InvalidateMemberIndex();
}

void TGlyphClass::SortByCodePoint() {
    fGlyphs.SortByCodePoint();
    InvalidateMemberIndex();
}

// Looks at the first aCount members, or at all when there are fewer, and returns how many lacked
// the flag. A zero or negative aCount flags none.
int32_t TGlyphClass::MarkGlyphFlags(TGlyphContainerFlag aFlag, int32_t aCount) {
    const int32_t count = std::min(aCount, fGlyphs.Count());
    int32_t flagged = 0;
    for (int32_t i = 0; i < count; ++i) {
        TGlyphContainer* glyph = fGlyphs[i];
        if (!glyph->fFlags.Contains(aFlag)) {
            glyph->DoFlagChange(TGlyphContainerFlags{aFlag}, TGlyphContainerFlags());
            ++flagged;
        }
    }
    return flagged;
}

int32_t TGlyphClass::MarkGlyphFlagsAll(TGlyphContainerFlag aFlag) {
    return MarkGlyphFlags(aFlag, fGlyphs.Count());
}

void TGlyphClass::SetOTTypeCalc(TGlyphOpenTypeType aType, int32_t aLigaCompCount) {
    for (TGlyphContainer* glyph : fGlyphs) {
        glyph->SetOTTypeCalc(aType);
        // Keeps the largest count seen, so a glyph in several classes does not depend on their
        // order: 3 followed by 2 stays 3.
        glyph->fLigaCompCountCalc = std::max(glyph->fLigaCompCountCalc, aLigaCompCount);
    }
}

// Sets flags but clears none. With three members, one pending sets the first flag and three
// pending set both; an empty class gets neither, because the outer test keeps 0 == 0 from counting
// as all.
void TGlyphClass::CalculateClassDeletionFlags() {
    int32_t pending = 0;
    for (const TGlyphContainer* glyph : fGlyphs) {
        if (glyph->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            ++pending;
        }
    }
    if (pending > 0) {
        fFlags.Include(TGlyphClassFlag::kgfHasGlyphsDeleting);
        if (pending == fGlyphs.Count()) {
            fFlags.Include(TGlyphClassFlag::kgfMarkedForDeletion);
        }
    }
}

bool TGlyphClass::RemoveDeletedGlyphs() {
    // Backwards, so that a deletion does not shift the members still to be looked at.
    for (int32_t i = fGlyphs.Count() - 1; i >= 0; --i) {
        if (fGlyphs[i]->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            fGlyphs.Delete(i);
        }
    }
    fUniqueState = TClassUniqueState::cusUnknown;
    // Tests the list as it is now, so a class that was empty beforehand fails the condition too.
    return CheckCondition(!fGlyphs.IsEmpty(), u"Cleanup caused a class to become empty!!!");
}

} // namespace qm
