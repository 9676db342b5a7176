/*
 * Holds the attachment under edit: a left (base) class and glyph, a right (mark) class and glyph,
 * the anchor class that joins them, and the anchor each glyph has at the current layer. Control
 * runs downwards: setting a class picks a glyph, setting a glyph rebuilds that side, and
 * UpdateSide is the place where the instances and the value pointers into them are made. The
 * setters clear the remembered list positions, so a caller that knows a position stores it after
 * the call. Init prepares all of this for the current subtable, and what the page must refresh
 * gathers in the change set until ClearChanges.
 */
#include "ui/designer/activedata/active_mark_data.h"

#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "fontdata/kinds/font_data_enums.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/outline_data.h"
#include "outline/var_anchor_layers.h"
#include "variation/base_layers.h"

#include <algorithm>

namespace qm {

namespace {

// The lookup kind whose left glyphs are ligatures with an anchor per component.
constexpr uint8_t kKindMarkToLigature = 6;

// A null entry counts as empty, so a walk steps over it as it does over a class without glyphs.
bool HasGlyphs(const TGlyphClass* aClass) {
    return aClass != nullptr && aClass->GlyphCount() > 0;
}

// The position of the first class from aFrom on (aStep 1) or back (aStep -1) that has glyphs; -1.
int32_t ClassWithGlyphs(const TGlyphClassReferenceList& aList, int32_t aFrom, int32_t aStep) {
    // Both bounds are tested because the step may go either way, and a start outside the list
    // gives -1 at once. With glyph counts 3, 0, 0, 2, starting at 1 with step 1 gives 3, and
    // starting at 2 with step -1 gives 0.
    for (int32_t i = aFrom; i >= 0 && i < aList.Count(); i += aStep) {
        if (HasGlyphs(aList.Items(i))) {
            return i;
        }
    }
    return -1;
}

// aItem's position in aList: aRemembered while it still holds aItem there, else its first one (-1).
template <class TItems, class TItem>
int32_t RememberedPosition(const TItems& aList, const TItem* aItem, int32_t aRemembered) {
    // The same item may stand in a list more than once, and a plain search would always fall back
    // to its first place. In a list A, B, A a remembered 2 stays 2 for A, while a stale 1 holds B
    // and so gives 0.
    if (aRemembered >= 0 && aRemembered < aList.Count() && aList.Items(aRemembered) == aItem) {
        return aRemembered;
    }
    for (int32_t i = 0; i < aList.Count(); ++i) {
        if (aList.Items(i) == aItem) {
            return i;
        }
    }
    return -1;
}

// The class left where the one at aIndex went: the next one, or the new last one.
TGlyphClass* ClassLeftAt(const TGlyphClassReferenceList& aList, int32_t aIndex) {
    // Called after the delete, so the count is already the smaller one. Taking index 2 out of
    // three classes leaves two, and min(2, 1) gives the new last one; taking out index 0 gives the
    // class that moved into its place. An empty list must leave first, as the index would become
    // -1.
    if (aList.Count() == 0) {
        return nullptr;
    }
    return aList.Items(std::min(aIndex, aList.Count() - 1));
}

} // namespace

// The two reset anchors exist from the start, so UpdateResetValues and ResetValues can copy to and
// from them without a test.
TActiveGPOSMarkData::TActiveGPOSMarkData(TBaseLayer* aLayer)
    : TActiveData(aLayer), fResetLeft(std::make_unique<TOTGPOSAnchor>()),
      fResetRight(std::make_unique<TOTGPOSAnchor>()) {}

TActiveGPOSMarkData::~TActiveGPOSMarkData() = default;

TAnchorClassList* TActiveGPOSMarkData::AnchorClasses() const {
    // The anchors edited are the lookup's feature set's, and so must be their classes: a class made in
    // another set's list would outlive, or die before, the anchors that name it.
    if (fLookup != nullptr && fLookup->FeatureSet() != nullptr) {
        return fLookup->FeatureSet()->AnchorClasses();
    }
    return fAnchorClasses;
}

// Null without a lookup and also for a subtable of another kind, so callers cover both cases with
// one test.
TGPOSXXXLookupSub* TActiveGPOSMarkData::SubTable() const {
    return fLookup != nullptr ? dynamic_cast<TGPOSXXXLookupSub*>(fLookupSub) : nullptr;
}

TGlyphAnchors* TActiveGPOSMarkData::Anchors() const {
    return fLookup != nullptr && fLookup->FeatureSet() != nullptr ? fLookup->FeatureSet()->Anchors()
                                                                  : nullptr;
}

TAnchorClass* TActiveGPOSMarkData::CursiveClass() const {
    // The subtable's own cursive class: the entry/exit class, unless reading the font gave the subtable
    // a further one because its anchors contradict the others.
    if (auto* cursive = dynamic_cast<TGPOSCursiveLookupSub*>(SubTable())) {
        return cursive->AnchorClass();
    }
    TAnchorClassList* classes = AnchorClasses();
    return classes != nullptr ? classes->EntryExitClass() : nullptr;
}

// In a cursive subtable the argument plays no part, since all its classes share one anchor class.
// Otherwise the pair list decides, so a mark class must have its pair before this is asked.
TAnchorClass* TActiveGPOSMarkData::AnchorClassOf(const TGlyphClass* aMarkClass) const {
    if (fIsCursive) {
        return CursiveClass();
    }
    return fPairs != nullptr ? fPairs->FindAnchor(aMarkClass) : nullptr;
}

TVarAnchorLayerMaster* TActiveGPOSMarkData::AnchorLayerLeft() const {
    return fInstanceAnchorLeft != nullptr ? fInstanceAnchorLeft->Layer() : nullptr;
}

TVarAnchorLayerMaster* TActiveGPOSMarkData::AnchorLayerRight() const {
    return fInstanceAnchorRight != nullptr ? fInstanceAnchorRight->Layer() : nullptr;
}

TGlyphLayerNew* TActiveGPOSMarkData::LayerLeft() const {
    return fInstanceOutlineLeft != nullptr ? fInstanceOutlineLeft->Layer() : nullptr;
}

TGlyphLayerNew* TActiveGPOSMarkData::LayerRight() const {
    return fInstanceOutlineRight != nullptr ? fInstanceOutlineRight->Layer() : nullptr;
}

// An instance that owns its layer holds an interpolated copy; one that does not refers to a stored
// master layer. True therefore means that writing through the value changes the font's data.
bool TActiveGPOSMarkData::IsMasterLeft() const {
    return fValueLeft != nullptr && fInstanceAnchorLeft != nullptr && !fInstanceAnchorLeft->OwnsLayer();
}

bool TActiveGPOSMarkData::IsMasterRight() const {
    return fValueRight != nullptr && fInstanceAnchorRight != nullptr && !fInstanceAnchorRight->OwnsLayer();
}

// ---------------------------------------------------------------------------------------------------------
// Setters

void TActiveGPOSMarkData::SetAnchorClass(TAnchorClass* aValue) {
    // Both sides are looked up by the anchor class, so both are rebuilt, even when the class is
    // the same as before. A null class leaves both values null.
    AddChange(TMarkDataChange::mdcAnchor);
    fAnchorClass = aValue;
    UpdateLeft();
    UpdateRight();
}

// Setting the class already shown is not a no-op: the walk goes back to its first glyph. The
// position in the base list is forgotten only for another class.
void TActiveGPOSMarkData::SetGroupLeft(TGlyphClass* aValue) {
    if (aValue != fGroupLeft) {
        AddChange(TMarkDataChange::mdcRebuildMarkComboLeft);
        AddChange(TMarkDataChange::mdcGroupLeft);
        fGroupLeft = aValue;
        fPositionBase = -1;
    }
    TGlyphContainer* glyph = PrimaryGlyphOf(aValue);
    SetGlyphLeft(glyph);
    // Must follow SetGlyphLeft, which sets the position to -1 for a new glyph and leaves it alone
    // for the same one. In a class A, B, A shown at position 2, the glyph does not change, and
    // this line is what moves the position to 0.
    fPositionLeft = glyph != nullptr ? 0 : -1;
}

void TActiveGPOSMarkData::SetGroupRight(TGlyphClass* aValue) {
    if (aValue != fGroupRight) {
        AddChange(TMarkDataChange::mdcRebuildMarkComboRight);
        AddChange(TMarkDataChange::mdcGroupRight);
        fGroupRight = aValue;
        fPositionMark = -1;
    }
    if (TGlyphContainer* glyph = PrimaryGlyphOf(aValue)) {
        // Forgotten, so that showing the first glyph always counts as a change: its anchor is read
        // again in the class now derived.
        fGlyphRight = nullptr;
        // The anchor class comes before the glyph because SetGlyphRight reads the anchor in it.
        // This call also rebuilds the left side, whose anchor depends on the same class.
        SetAnchorClass(AnchorClassOf(aValue));
        SetGlyphRight(glyph);
        fPositionRight = 0;
    } else {
        // A mark class without glyphs takes the anchor class away too, so the left value also
        // becomes null until another mark class is shown.
        SetAnchorClass(nullptr);
        SetGlyphRight(nullptr);
        fPositionRight = -1;
    }
}

void TActiveGPOSMarkData::SetGlyphLeft(TGlyphContainer* aValue) {
    if (aValue == fGlyphLeft) {
        return;
    }
    AddChange(TMarkDataChange::mdcGlyphLeft);
    fGlyphLeft = aValue;
    fPositionLeft = -1;
    // Must come before UpdateLeft, which looks the anchor up by component. An index of 2 kept from
    // a ligature of three components would lie outside one of two.
    ResetComponentIndex();
    UpdateLeft();
    UpdateResetValues();
}

void TActiveGPOSMarkData::SetGlyphRight(TGlyphContainer* aValue) {
    if (aValue == fGlyphRight) {
        return;
    }
    AddChange(TMarkDataChange::mdcGlyphRight);
    fGlyphRight = aValue;
    fPositionRight = -1;
    UpdateRight();
    UpdateResetValues();
}

void TActiveGPOSMarkData::SetComponentIndex(int32_t aValue) {
    // The upper bound is at least 1, so that 0 is a valid index also while the count is 0. With
    // three components 0 to 2 pass, and anything else changes nothing.
    if (aValue == fComponentIndex || aValue < 0 || aValue >= std::max(fComponentCount, 1)) {
        return;
    }
    fComponentIndex = aValue;
    AddChange(TMarkDataChange::mdcValueLeft);
    UpdateLeft();
    UpdateResetValues();
}

void TActiveGPOSMarkData::ResetComponentIndex() {
    fComponentIndex = 0;
    AddChange(TMarkDataChange::mdcRebuildComponentIndex);
}

// ---------------------------------------------------------------------------------------------------------
// The anchors at the current layer

void TActiveGPOSMarkData::UpdateLeft() {
    UpdateSide(true);
}

void TActiveGPOSMarkData::UpdateRight() {
    UpdateSide(false);
}

// Rebuilds one side from the glyph, the anchor class, the component and the current layer. If the
// glyph, the anchor class or the anchors are missing, the side ends with no instances and a null
// value. The references let one body serve both sides, so a change made here holds for left and
// right alike.
void TActiveGPOSMarkData::UpdateSide(bool aLeft) {
    std::unique_ptr<TVarAnchorLayerInstance>& anchorInstance =
        aLeft ? fInstanceAnchorLeft : fInstanceAnchorRight;
    std::unique_ptr<TLayerInstance>& outlineInstance = aLeft ? fInstanceOutlineLeft : fInstanceOutlineRight;
    TOTGPOSAnchor*& value = aLeft ? fValueLeft : fValueRight;
    TGlyphContainer* glyph = aLeft ? fGlyphLeft : fGlyphRight;
    // A copy interpolated for the old instance is another anchor than the one made now, even where the
    // block storage gives the new copy the old one's address.
    const TOTGPOSAnchor* before = value;
    const bool beforeWasCopy = anchorInstance != nullptr && anchorInstance->OwnsLayer();
    // The value points into the instance, so it is cleared before the instance goes. The old
    // pointer in before is only compared from here on, never followed.
    value = nullptr;
    anchorInstance.reset();
    outlineInstance.reset();
    TGlyphAnchors* anchors = Anchors();
    if (glyph != nullptr && fAnchorClass != nullptr && anchors != nullptr) {
        if (aLeft) {
            fComponentCount = 1;
            // Only the left side has components. The count is 1 unless the lookup attaches marks
            // to ligatures and the glyph is used as one; a ligature glyph in a mark-to-base lookup
            // still counts 1.
            if (fLookup->GetLookupType() == kKindMarkToLigature &&
                glyph->OTTypeUsed() == TGlyphOpenTypeType::gotLigature) {
                fComponentCount = glyph->LigaCompCountUsed();
            }
        }
        outlineInstance = glyph->Layers()->InstanceNeededEx(CurrentLayer());
        // The third argument selects the mark anchors, so the left glyph is looked up as a base
        // and the right one as a mark. A mark has one anchor, hence index 0 on the right whatever
        // component is selected.
        anchorInstance = anchors->InstanceNeededEx(glyph, fAnchorClass, !aLeft, CurrentLayer());
        value = anchorInstance->Anchors()->FindAnchor(aLeft ? fComponentIndex : 0);
    }
    const bool nowCopy = anchorInstance != nullptr && anchorInstance->OwnsLayer();
    // A stored anchor is compared by address: the same master anchor found again is no change.
    // Once a copy is involved, before or now, the address proves nothing and any non-null value
    // counts as changed. Going from a value to null is caught by the first test.
    if (value != before || (value != nullptr && (beforeWasCopy || nowCopy))) {
        AddChange(aLeft ? TMarkDataChange::mdcValueLeft : TMarkDataChange::mdcValueRight);
    }
}

void TActiveGPOSMarkData::UpdateResetValues() {
    // The two are taken together or not at all, so the reset pair always belongs to one
    // attachment. Changes of glyph, component or layer refresh it and coordinate edits do not,
    // which is what lets ResetValues undo those edits.
    if (fValueLeft != nullptr && fValueRight != nullptr) {
        fResetLeft->Assign(*fValueLeft);
        fResetRight->Assign(*fValueRight);
    }
}

// Clears the pointers before the instances they point into. The outline instances stay, as they
// hold no anchors.
void TActiveGPOSMarkData::DropAnchorInstances() {
    fValueLeft = nullptr;
    fValueRight = nullptr;
    fInstanceAnchorLeft.reset();
    fInstanceAnchorRight.reset();
}

// ---------------------------------------------------------------------------------------------------------
// Editing the anchors

void TActiveGPOSMarkData::SetSideCoord(bool aLeft, int32_t aXCoord, int32_t aYCoord) {
    TGlyphContainer* glyph = aLeft ? fGlyphLeft : fGlyphRight;
    if (glyph == nullptr || fAnchorClass == nullptr) {
        return;
    }
    const TMarkDataChange change = aLeft ? TMarkDataChange::mdcValueLeft : TMarkDataChange::mdcValueRight;
    // Narrowed before the comparison, so that the test for equal coordinates and the store use the
    // same 16-bit numbers.
    const int16_t x = ClampToInt16(aXCoord);
    const int16_t y = ClampToInt16(aYCoord);
    TOTGPOSAnchor* value = aLeft ? fValueLeft : fValueRight;
    // The value shown is the stored anchor itself, so it is written in place and the instance
    // stays valid.
    if (aLeft ? IsMasterLeft() : IsMasterRight()) {
        if (value->SameCoord(x, y)) {
            return;
        }
        value->fIsNULL = false;
        value->fXCoord = x;
        value->fYCoord = y;
        AddChange(change);
        return;
    }
    if (!CurrentLayerIsMaster()) {
        // An interpolated copy: what is typed there is not stored.
        return;
    }
    // The layer is a master, but the value shown is not its stored anchor: either there is none or
    // a copy is shown. The anchor is forced into the master and written first, then UpdateSide
    // replaces the copy with it, so that the next edit takes the in-place path above.
    TOTGPOSAnchor* anchor = Anchors()->ForceAnchor(glyph, fAnchorClass, !aLeft, aLeft ? fComponentIndex : 0,
                                                   CurrentLayer()->AsMaster());
    anchor->fIsNULL = false;
    anchor->fXCoord = x;
    anchor->fYCoord = y;
    UpdateSide(aLeft);
    AddChange(change);
}

void TActiveGPOSMarkData::SetValueLeftCoord(int32_t aXCoord, int32_t aYCoord) {
    SetSideCoord(true, aXCoord, aYCoord);
}

void TActiveGPOSMarkData::SetValueRightCoord(int32_t aXCoord, int32_t aYCoord) {
    SetSideCoord(false, aXCoord, aYCoord);
}

// Moves both anchors to 0, 0 rather than making them null. It goes through the setters, so an
// interpolated layer stays as it is.
void TActiveGPOSMarkData::ClearValues() {
    SetValueLeftCoord(0, 0);
    SetValueRightCoord(0, 0);
}

void TActiveGPOSMarkData::ResetValues() {
    if (fValueLeft == nullptr || fValueRight == nullptr) {
        return;
    }
    AddChange(TMarkDataChange::mdcValueLeft);
    AddChange(TMarkDataChange::mdcValueRight);
    fValueLeft->Assign(*fResetLeft);
    fValueRight->Assign(*fResetRight);
}

void TActiveGPOSMarkData::AnchorAsNull(bool aLeft) {
    // Only a stored master anchor can be made null; an interpolated copy would lose the flag with
    // its instance. The coordinates are kept, and SetSideCoord clears the flag when it writes new
    // ones.
    if (!(aLeft ? IsMasterLeft() : IsMasterRight())) {
        return;
    }
    (aLeft ? fValueLeft : fValueRight)->fIsNULL = true;
    UpdateSide(aLeft);
    AddChange(aLeft ? TMarkDataChange::mdcValueLeft : TMarkDataChange::mdcValueRight);
}

void TActiveGPOSMarkData::AnchorFirstAsNull() {
    AnchorAsNull(true);
}

void TActiveGPOSMarkData::AnchorSecondAsNull() {
    AnchorAsNull(false);
}

// Gives each glyph of the side's class the coordinates now shown, in the current anchor class and
// master. On the left only the selected component is written: with component 1 shown, the anchors
// of component 0 keep their places. It also works from an interpolated copy, provided the current
// layer is a master.
void TActiveGPOSMarkData::SameSide(bool aLeft) {
    const TOTGPOSAnchor* value = aLeft ? fValueLeft : fValueRight;
    TGlyphClass* group = aLeft ? fGroupLeft : fGroupRight;
    if (value == nullptr || group == nullptr || fAnchorClass == nullptr || !CurrentLayerIsMaster()) {
        return;
    }
    // Read before the loop: the side's own glyph may be the first one written.
    const int16_t x = value->fXCoord;
    const int16_t y = value->fYCoord;
    TFontMaster* master = CurrentLayer()->AsMaster();
    TGlyphAnchors* anchors = Anchors();
    for (int32_t i = 0; i < group->GlyphCount(); ++i) {
        TOTGPOSAnchor* anchor = anchors->ForceAnchor(group->Glyphs().Items(i), fAnchorClass, !aLeft,
                                                     aLeft ? fComponentIndex : 0, master);
        anchor->fXCoord = x;
        anchor->fYCoord = y;
    }
    // The side's own glyph now has the master's anchor: show it rather than the copy it was made from.
    UpdateSide(aLeft);
    AddChange(aLeft ? TMarkDataChange::mdcValueLeft : TMarkDataChange::mdcValueRight);
}

void TActiveGPOSMarkData::SameFirst() {
    SameSide(true);
}

void TActiveGPOSMarkData::SameSecond() {
    SameSide(false);
}

// ---------------------------------------------------------------------------------------------------------
// The anchor class of a mark class

void TActiveGPOSMarkData::ChangeAnchor(TAnchorClass* aAnchorClass) {
    if (fIsCursive || fGroupRight == nullptr || fPairs == nullptr) {
        return;
    }
    SetAnchorClass(aAnchorClass);
    // The mark class's existing pair is changed where it stands; a false result means there was
    // none to change, and one is made.
    if (!fPairs->UpdateAnchor(fGroupRight, aAnchorClass)) {
        fPairs->ForceAnchor(fGroupRight, aAnchorClass);
    }
}

void TActiveGPOSMarkData::ReinitAnchor() {
    if (fIsCursive || fGroupRight == nullptr) {
        return;
    }
    // Takes the class from the pair list again, so what is shown follows the pair and not the last
    // choice made here.
    SetAnchorClass(AnchorClassOf(fGroupRight));
    AddChange(TMarkDataChange::mdcRebuildAnchorCombo);
    AddChange(TMarkDataChange::mdcAnchor);
}

// ---------------------------------------------------------------------------------------------------------
// The class lists

void TActiveGPOSMarkData::AddBase(TGlyphClass* aGroup) {
    TGPOSXXXLookupSub* sub = SubTable();
    if (sub == nullptr || aGroup == nullptr) {
        return;
    }
    sub->Bases().Add(aGroup);
    SetGroupLeft(aGroup);
    // Set after SetGroupLeft, which forgets the position for a new class. The new entry is the
    // last one, and its index is kept because the same class may also stand earlier in the list.
    fPositionBase = sub->Bases().Count() - 1;
    AddChange(TMarkDataChange::mdcRebuildMarkListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

void TActiveGPOSMarkData::AddMark(TGlyphClass* aGroup) {
    TGPOSXXXLookupSub* sub = SubTable();
    if (sub == nullptr || aGroup == nullptr) {
        return;
    }
    // A new mark class joins the anchor class in use, if there is one. Without one a class must be
    // found first, because the pair made below names it: the first of the list, or a new one when
    // the list is empty.
    if (fAnchorClass == nullptr) {
        if (fIsCursive) {
            // Cursive attachment has its one class; no other is made for it.
            fAnchorClass = CursiveClass();
        } else if (TAnchorClassList* classes = AnchorClasses()) {
            if (classes->Count() > 0) {
                fAnchorClass = classes->Items(0);
            } else {
                fAnchorClass = classes->CreateUniqueClass();
                classes->RebuildIds();
            }
        }
        AddChange(TMarkDataChange::mdcRebuildAnchorCombo);
        AddChange(TMarkDataChange::mdcAnchor);
        ResetComponentIndex();
    }
    sub->Marks().Add(aGroup);
    if (TMarkBaseSetAnchorPairList* pairs = Pairs()) {
        // The pair must exist before SetGroupRight, which derives the anchor class from it and not
        // from fAnchorClass.
        pairs->ForceAnchor(aGroup, fAnchorClass);
    }
    SetGroupRight(aGroup);
    fPositionMark = sub->Marks().Count() - 1;
    AddChange(TMarkDataChange::mdcRebuildMarkListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

void TActiveGPOSMarkData::DeleteBase() {
    TGPOSXXXLookupSub* sub = SubTable();
    if (sub == nullptr || fGroupLeft == nullptr) {
        return;
    }
    TGlyphClassReferenceList& bases = sub->Bases();
    // The remembered position decides which entry goes when the class is listed twice. A shown
    // class that is no longer in the list leaves everything as it is.
    const int32_t index = RememberedPosition(bases, fGroupLeft, fPositionBase);
    if (index < 0) {
        return;
    }
    fSelection.Remove(fGroupLeft);
    bases.Delete(index);
    TGlyphClass* neighbour = ClassLeftAt(bases, index);
    SetGroupLeft(neighbour);
    // Names the neighbour's own place after the delete. Removing index 2 of three bases gives 1,
    // and removing index 0 gives 0.
    fPositionBase = neighbour != nullptr ? std::min(index, bases.Count() - 1) : -1;
    AddChange(TMarkDataChange::mdcRebuildMarkListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

void TActiveGPOSMarkData::DeleteMark() {
    TGPOSXXXLookupSub* sub = SubTable();
    if (sub == nullptr || fGroupRight == nullptr) {
        return;
    }
    TGlyphClassReferenceList& marks = sub->Marks();
    const int32_t index = RememberedPosition(marks, fGroupRight, fPositionMark);
    if (index < 0) {
        return;
    }
    fSelection.Remove(fGroupRight);
    // The pair at the mark class's position is its own: it goes first, so the marks after it keep theirs.
    if (TMarkBaseSetAnchorPairList* pairs = Pairs(); pairs != nullptr && index < pairs->Count()) {
        pairs->Delete(index);
    }
    marks.Delete(index);
    TGlyphClass* neighbour = ClassLeftAt(marks, index);
    // Runs after both deletes, because it looks the neighbour's anchor class up in the pair list.
    SetGroupRight(neighbour);
    fPositionMark = neighbour != nullptr ? std::min(index, marks.Count() - 1) : -1;
    AddChange(TMarkDataChange::mdcRebuildMarkListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

void TActiveGPOSMarkData::SelectionDelete() {
    TGPOSXXXLookupSub* sub = SubTable();
    if (sub == nullptr) {
        return;
    }
    if (fSelectionPart == TSelectionPart::spBase) {
        TGlyphClassReferenceList& bases = sub->Bases();
        for (int32_t i = 0; i < fSelection.Count(); ++i) {
            auto* group = dynamic_cast<TGlyphClass*>(fSelection.Items(i));
            // Searched anew for each item, since every delete shifts the entries behind it.
            // Selected items that are not glyph classes, or are not in this list, are skipped.
            const int32_t index = group != nullptr ? bases.IndexOf(group) : -1;
            if (index >= 0) {
                bases.Delete(index);
            }
        }
        // After a delete of several classes no neighbour is chosen, unlike in DeleteBase: the side
        // is left without a class.
        SetGroupLeft(nullptr);
    } else if (fSelectionPart == TSelectionPart::spMark) {
        TGlyphClassReferenceList& marks = sub->Marks();
        TMarkBaseSetAnchorPairList* pairs = Pairs();
        for (int32_t i = 0; i < fSelection.Count(); ++i) {
            auto* group = dynamic_cast<TGlyphClass*>(fSelection.Items(i));
            const int32_t index = group != nullptr ? marks.IndexOf(group) : -1;
            if (index < 0) {
                continue;
            }
            // Pairs and marks run in parallel, so both go at the same index and before the next
            // search.
            if (pairs != nullptr && index < pairs->Count()) {
                pairs->Delete(index);
            }
            marks.Delete(index);
        }
        SetGroupRight(nullptr);
    }
    if (fSelectionPart != TSelectionPart::spNone) {
        fSelection.Clear();
    }
    AddChange(TMarkDataChange::mdcRebuildMarkListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

// ---------------------------------------------------------------------------------------------------------
// Walking through the attachments

int32_t TActiveGPOSMarkData::PositionOf(const TGlyphClass* aClass, const TGlyphContainer* aGlyph,
                                        int32_t aRemembered) const {
    return RememberedPosition(aClass->Glyphs(), aGlyph, aRemembered);
}

void TActiveGPOSMarkData::WalkGlyphLeft(int32_t aPosition) {
    // The position must lie inside the class. SetGlyphLeft either clears the stored position for
    // another glyph or returns early for the same one, so the test below holds in both cases when
    // a real step was made.
    SetGlyphLeft(fGroupLeft->Glyphs().Items(aPosition));
    if (fPositionLeft != aPosition) {
        // The same glyph at another place of its class is another step of the walk.
        AddChange(TMarkDataChange::mdcGlyphLeft);
        fPositionLeft = aPosition;
    }
}

void TActiveGPOSMarkData::WalkGlyphRight(int32_t aPosition) {
    SetGlyphRight(fGroupRight->Glyphs().Items(aPosition));
    if (fPositionRight != aPosition) {
        AddChange(TMarkDataChange::mdcGlyphRight);
        fPositionRight = aPosition;
    }
}

// Steps like a counter whose fastest digit is the mark glyph, then the mark class, the base glyph
// and the base class. With one base class A, B and the mark classes x, y and z, the order is A x,
// A y, A z, B x, B y, B z. Classes without glyphs are skipped, and at the last attachment nothing
// changes.
void TActiveGPOSMarkData::SelectNext() {
    TGPOSXXXLookupSub* sub = SubTable();
    if (sub == nullptr || fGroupLeft == nullptr || fGroupRight == nullptr || fGlyphLeft == nullptr ||
        fGlyphRight == nullptr) {
        return;
    }
    TGlyphClassReferenceList& marks = sub->Marks();
    TGlyphClassReferenceList& bases = sub->Bases();
    // A glyph or class not found stands before the first.
    const int32_t right = PositionOf(fGroupRight, fGlyphRight, fPositionRight);
    if (right + 1 < fGroupRight->GlyphCount()) {
        WalkGlyphRight(right + 1);
        return;
    }
    const int32_t mark = RememberedPosition(marks, fGroupRight, fPositionMark);
    if (const int32_t next = ClassWithGlyphs(marks, mark + 1, 1); next >= 0) {
        SetGroupRight(marks.Items(next));
        fPositionMark = next;
        return;
    }
    const int32_t firstMark = ClassWithGlyphs(marks, 0, 1);
    if (firstMark < 0) {
        return;
    }
    const int32_t left = PositionOf(fGroupLeft, fGlyphLeft, fPositionLeft);
    if (left + 1 < fGroupLeft->GlyphCount()) {
        WalkGlyphLeft(left + 1);
        // With a single mark class this sets the class already shown, which still returns to its
        // first glyph. The list position is stored separately, since it is not reset in that case.
        SetGroupRight(marks.Items(firstMark));
        fPositionMark = firstMark;
        return;
    }
    const int32_t base = RememberedPosition(bases, fGroupLeft, fPositionBase);
    if (const int32_t next = ClassWithGlyphs(bases, base + 1, 1); next >= 0) {
        SetGroupLeft(bases.Items(next));
        fPositionBase = next;
        SetGroupRight(marks.Items(firstMark));
        fPositionMark = firstMark;
    }
}

// Runs the order of SelectNext backwards, so a class entered here is shown at its last glyph:
// before B x comes A z. At the first attachment nothing changes.
void TActiveGPOSMarkData::SelectPrevious() {
    TGPOSXXXLookupSub* sub = SubTable();
    if (sub == nullptr || fGroupLeft == nullptr || fGroupRight == nullptr || fGlyphLeft == nullptr ||
        fGlyphRight == nullptr) {
        return;
    }
    TGlyphClassReferenceList& marks = sub->Marks();
    TGlyphClassReferenceList& bases = sub->Bases();
    // A glyph or class not found counts as the first.
    const int32_t right = PositionOf(fGroupRight, fGlyphRight, fPositionRight);
    if (right >= 1) {
        WalkGlyphRight(right - 1);
        return;
    }
    const int32_t mark = RememberedPosition(marks, fGroupRight, fPositionMark);
    if (const int32_t previous = ClassWithGlyphs(marks, mark - 1, -1); mark >= 1 && previous >= 0) {
        SetGroupRight(marks.Items(previous));
        fPositionMark = previous;
        // SetGroupRight has just shown the first glyph of the class, so the walk to the last one
        // has to follow it.
        WalkGlyphRight(fGroupRight->GlyphCount() - 1);
        return;
    }
    const int32_t lastMark = ClassWithGlyphs(marks, marks.Count() - 1, -1);
    if (lastMark < 0) {
        return;
    }
    const int32_t left = PositionOf(fGroupLeft, fGlyphLeft, fPositionLeft);
    if (left >= 1) {
        WalkGlyphLeft(left - 1);
        SetGroupRight(marks.Items(lastMark));
        fPositionMark = lastMark;
        WalkGlyphRight(fGroupRight->GlyphCount() - 1);
        return;
    }
    const int32_t base = RememberedPosition(bases, fGroupLeft, fPositionBase);
    if (const int32_t previous = ClassWithGlyphs(bases, base - 1, -1); base >= 1 && previous >= 0) {
        SetGroupLeft(bases.Items(previous));
        fPositionBase = previous;
        // The left side reaches its last glyph before the mark class is set, so the mark's anchor
        // class then rebuilds the left side for the glyph that stays.
        WalkGlyphLeft(fGroupLeft->GlyphCount() - 1);
        SetGroupRight(marks.Items(lastMark));
        fPositionMark = lastMark;
        WalkGlyphRight(fGroupRight->GlyphCount() - 1);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The virtual operations of the base

void TActiveGPOSMarkData::ClearChanges() {
    TActiveData::ClearChanges();
    fRequiredAdditionalUpdatesUI = {};
}

void TActiveGPOSMarkData::Init() {
    TActiveData::Init();
    AddChange(TMarkDataChange::mdcRebuildMarkListBox);
    AddChange(TMarkDataChange::mdcRebuildAnchorCombo);
    AddChange(TMarkDataChange::mdcAnchor);
    TGPOSXXXLookupSub* sub = SubTable();
    // The pairs and the cursive flag must be in place before the classes are set below, as
    // AnchorClassOf reads them. For mark attachment the anchor class stays null until the first
    // mark class supplies it.
    if (auto* marks = dynamic_cast<TGPOSMarkToXXXLookupSub*>(sub)) {
        fAnchorClass = nullptr;
        fPairs = &marks->Pairs();
        fIsCursive = false;
    } else if (sub != nullptr) {
        fPairs = nullptr;
        fIsCursive = true;
        fAnchorClass = CursiveClass();
    } else {
        fAnchorClass = nullptr;
        fPairs = nullptr;
        fIsCursive = false;
    }
    // The glyphs go before the classes: SetGroupRight rebuilds both sides, and no glyph of the
    // former subtable may then be looked up in the new one.
    SetGlyphLeft(nullptr);
    SetGlyphRight(nullptr);
    SetGroupLeft(nullptr);
    SetGroupRight(nullptr);
    fValueLeft = nullptr;
    fValueRight = nullptr;
    fInstanceAnchorLeft.reset();
    fInstanceAnchorRight.reset();
    fInstanceOutlineLeft.reset();
    fInstanceOutlineRight.reset();
    // Cleared by hand, because UpdateSide leaves the count alone when there is no glyph.
    fComponentCount = 0;
    fPositionBase = -1;
    fPositionMark = -1;
    if (sub != nullptr) {
        if (sub->Bases().Count() > 0) {
            // The left value is still null after this, as no anchor class is set yet. Setting the
            // mark class next derives it, rebuilds both sides and takes the reset pair.
            SetGroupLeft(sub->Bases().Items(0));
            fPositionBase = 0;
        }
        if (sub->Marks().Count() > 0) {
            SetGroupRight(sub->Marks().Items(0));
            fPositionMark = 0;
        }
    }
}

void TActiveGPOSMarkData::UpdateTuple(TBaseLayer* aLayer) {
    // The base goes first, because both sides are rebuilt from CurrentLayer(). The reset pair is
    // renewed too, so ResetValues does not bring back the coordinates of another layer.
    TActiveData::UpdateTuple(aLayer);
    UpdateLeft();
    UpdateRight();
    UpdateResetValues();
}

void TActiveGPOSMarkData::AddLayer(TFontMaster* aMaster) {
    AddChange(TMarkDataChange::mdcValueLeft);
    AddChange(TMarkDataChange::mdcValueRight);
    TGlyphAnchors* anchors = Anchors();
    if (anchors != nullptr && aMaster != nullptr && fAnchorClass != nullptr) {
        if (fGlyphLeft != nullptr) {
            // Only anchor sets that exist get the master; a glyph without one in this anchor class
            // is passed over.
            if (TVarAnchorSet* set = anchors->FindAnchorSetBase(fGlyphLeft, fAnchorClass)) {
                set->AnchorsLayers()->ForceMaster(aMaster, true)->Anchors()->ForceAnchor(fComponentIndex);
            }
        }
        if (fGlyphRight != nullptr) {
            if (TVarAnchorSet* set = anchors->FindAnchorSetMark(fGlyphRight, fAnchorClass)) {
                set->AnchorsLayers()->ForceMaster(aMaster, true)->Anchors()->ForceAnchor(0);
            }
        }
    }
    UpdateLeft();
    UpdateRight();
}

void TActiveGPOSMarkData::DeleteLayer(TFontMaster* aMaster) {
    // Flagged here because the instances are dropped before the rebuild: UpdateSide then starts
    // from null and would not report a side that also ends null.
    AddChange(TMarkDataChange::mdcValueLeft);
    AddChange(TMarkDataChange::mdcValueRight);
    // The instances may show the very layers that go.
    DropAnchorInstances();
    TGlyphAnchors* anchors = Anchors();
    if (anchors != nullptr && aMaster != nullptr && fAnchorClass != nullptr) {
        if (fGlyphLeft != nullptr) {
            if (TVarAnchorSet* set = anchors->FindAnchorSetBase(fGlyphLeft, fAnchorClass)) {
                set->AnchorsLayers()->DeleteMaster(aMaster);
            }
        }
        if (fGlyphRight != nullptr) {
            if (TVarAnchorSet* set = anchors->FindAnchorSetMark(fGlyphRight, fAnchorClass)) {
                set->AnchorsLayers()->DeleteMaster(aMaster);
            }
        }
    }
    UpdateLeft();
    UpdateRight();
}

std::u16string TActiveGPOSMarkData::SelectionToPreviewText() {
    // Needs both glyphs, otherwise the text is empty. The glyphs A and acutecomb give
    // "/A/acutecomb", the base first.
    if (fGlyphLeft == nullptr || fGlyphRight == nullptr) {
        return {};
    }
    return u"/" + fGlyphLeft->Name() + u"/" + fGlyphRight->Name();
}

} // namespace qm
