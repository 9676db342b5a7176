/*
 * Fills the tree of places where a searched glyph or glyph class is used, and builds the text of
 * its nodes. Update on the root resolves the search string, and Find then runs down from group to
 * group, each adding a child node before searching below it; the BuildExplorer calls on the class
 * list and the subtables are handed the node to fill. Branches without a hit are pruned afterwards
 * in one pass. Node texts are read from the layout objects at the moment of the call, so they need
 * those objects alive.
 */
#include "layout/model/layout_explorer.h"

#include "fontcontainer/font_container.h"
#include "fontdata/kinds/lookup_kinds.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/format.h"

namespace qm {

namespace {

bool IsBlankOrControl(char16_t c) {
    // Covers U+0000 to U+0020 only; a no-break space (U+00A0) counts as text.
    return c <= u' ';
}

// Shows the default master's value alone, whatever the other masters hold. A null or empty set of
// layers reads like a value of four zeros.
std::u16string DefaultValueText(const TGPOSValueLayers* aLayers) {
    const TGPOSValueLayerMasterPrimary* layer = aLayers != nullptr ? aLayers->DefaultMaster() : nullptr;
    return layer != nullptr ? layer->fValue->ToInfoString() : TOTGPOSValue().ToInfoString();
}

std::u16string ExplorerClassName(const TGlyphClass* aClass) {
    return aClass != nullptr ? aClass->DisplayName() : std::u16string();
}

} // namespace

TOTLFExplorerBase::~TOTLFExplorerBase() = default;

std::u16string TOTLFExplorerBase::DisplayName() const {
    AbstractError();
}

std::u16string TOTLFExplorerClass::DisplayName() const {
    return ExplorerClassName(fGlyphClass);
}

std::u16string TOTLFExplorerGSUBSimple::DisplayName() const {
    return fGSUBSimple->fInput->Description() + u" -> " + fGSUBSimple->fOutput->Description();
}

std::u16string TOTLFExplorerGPOSPair::DisplayName() const {
    return Format(u"%s %s - %s %s",
                  {ExplorerClassName(fGPOSPair->ClassFirst()), ExplorerClassName(fGPOSPair->ClassSecond()),
                   DefaultValueText(fGPOSPair->fLayersFirst.get()),
                   DefaultValueText(fGPOSPair->fLayersSecond.get())});
}

std::u16string TOTLFExplorerGPOSSingle::DisplayName() const {
    return Format(u"%s - %s", {ExplorerClassName(fGPOSSingle->fGlyphClass),
                               DefaultValueText(fGPOSSingle->fLayers.get())});
}

std::u16string TOTLFExplorerContextRule::DisplayName() const {
    return Format(u"%s -> Backtrack: %s Input: %s Lookahead: %s",
                  {fContextRule->DisplayName(), fContextRule->BackTrack().DescriptionRev(),
                   fContextRule->Input().Description(), fContextRule->LookAhead().Description()});
}

// With both classes set the second's text replaces the first's; with neither the text is empty.
std::u16string TOTLFExplorerGPOSXXX::DisplayName() const {
    std::u16string text;
    if (fGlyphClassFirst != nullptr) {
        text = Format(u"%s - ...", {fGlyphClassFirst->DisplayName()});
    }
    if (fGlyphClassSecond != nullptr) {
        text = Format(u"... - %s", {fGlyphClassSecond->DisplayName()});
    }
    return text;
}

TOTLFExplorerGroup::TOTLFExplorerGroup(TFontContainer* aFontContainer, TOpenTypeFeatureSet* aFeatureSet,
                                       TOTLFExplorerBase* aParent)
    : TOTLFExplorerBase(aParent), fFontContainer(aFontContainer), fFeatureSet(aFeatureSet) {}

TOTLFExplorerGroup::~TOTLFExplorerGroup() = default;

// Leaves report themselves as not empty, so one leaf at any depth keeps every group above it.
bool TOTLFExplorerGroup::IsEmpty() const {
    for (const TOTLFExplorerBase* child : fItems) {
        if (!child->IsEmpty()) {
            return false;
        }
    }
    return true;
}

void TOTLFExplorerGroup::RemoveUnused() {
    // Runs backwards because a deletion shifts the items behind it: with a hit only in the second
    // of three subtables, 2 is deleted, 1 kept and 0 deleted, each index still right.
    for (int32_t i = fItems.Count() - 1; i >= 0; --i) {
        TOTLFExplorerBase* child = fItems.Items(i);
        if (child->IsEmpty()) {
            fItems.Delete(i);
        } else {
            child->RemoveUnused();
        }
    }
}

// The list returned may be the root's instead of this group's, and a count read earlier may no
// longer hold: after a deletion in the feature set the next call finds the tree emptied.
const TOTLFExplorerBases& TOTLFExplorerGroup::Items() {
    TOTLFExplorerBase* top = this;
    while (top->fParent != nullptr) {
        top = top->fParent;
    }
    if (auto* root = dynamic_cast<TOTLFExplorerRoot*>(top); root != nullptr && root->Stale()) {
        // Clearing the root frees this group too when it is not the root: hand out the root's (empty)
        // list then.
        root->Clear();
        // Without the new count the emptied tree would stay stale and be cleared on every call. It
        // stays empty until the next Update.
        root->fDeletionCount = root->fFeatureSet->DeletionCount();
        return root->fItems;
    }
    return fItems;
}

void TOTLFExplorerClasses::Find(TGlyphContainer* aGlyph) {
    fFeatureSet->GlyphClasses()->BuildExplorer(this, aGlyph);
}

std::u16string TOTLFExplorerLookupSub::DisplayName() const {
    return fLookupSub->DisplayName();
}

void TOTLFExplorerLookupSub::Find(TGlyphContainer* aGlyph, TGlyphClass* aGlyphClass) {
    fLookupSub->BuildExplorer(this, aGlyph, aGlyphClass);
}

std::u16string TOTLFExplorerLookup::DisplayName() const {
    return fLookup->DisplayName();
}

int32_t TOTLFExplorerLookup::GetIcon() const {
    return LookupKindImageIndex(fLookup->GetLookupType());
}

void TOTLFExplorerLookup::Find(TGlyphContainer* aGlyph, TGlyphClass* aGlyphClass) {
    for (TAbstractFeatureSetLookupSub* subtable : fLookup->SubTables()) {
        // The node is added before it is known whether the subtable has a hit; RemoveUnused drops
        // it if not.
        AddNode<TOTLFExplorerLookupSub>(fFontContainer, fFeatureSet, subtable)->Find(aGlyph, aGlyphClass);
    }
}

void TOTLFExplorerLookups::Find(TGlyphContainer* aGlyph, TGlyphClass* aGlyphClass) {
    for (TAbstractFeatureSetLookup* lookup : *fFeatureSet->Lookups()) {
        AddNode<TOTLFExplorerLookup>(fFontContainer, fFeatureSet, lookup)->Find(aGlyph, aGlyphClass);
    }
}

// Only stores the string; the tree changes with the next Update. For two blanks, "A" and a blank,
// first stops at 2 and last at 3, which leaves "A". A string of blanks alone ends with first equal
// to last and becomes empty.
void TOTLFExplorerRoot::SetSearchString(const std::u16string& aValue) {
    size_t first = 0;
    size_t last = aValue.size();
    while (first < last && IsBlankOrControl(aValue[first])) {
        ++first;
    }
    while (last > first && IsBlankOrControl(aValue[last - 1])) {
        --last;
    }
    fSearchString = aValue.substr(first, last - first);
}

bool TOTLFExplorerRoot::Stale() const {
    return fFeatureSet != nullptr && fFeatureSet->DeletionCount() != fDeletionCount;
}

void TOTLFExplorerRoot::AddInfo(const std::u16string& aText) {
    AddNode<TOTLFExplorerInfo>(aText);
}

void TOTLFExplorerRoot::Update() {
    Clear();
    fDeletionCount = fFeatureSet->DeletionCount();
    if (fSearchString.empty()) {
        return;
    }
    TGlyphContainer* glyph = nullptr;
    TGlyphClass* glyphClass = nullptr;
    // A glyph name takes precedence: a string starting with @ is tried as a class name only when
    // no glyph is called that.
    if (fFontContainer->GlyphByName(fSearchString, glyph)) {
        AddNode<TOTLFExplorerClasses>(fFontContainer, fFeatureSet)->Find(glyph);
    } else {
        // The tests for null below must hold whatever the failed call left here.
        glyph = nullptr;
        if (fSearchString[0] == u'@') {
            glyphClass = fFeatureSet->GlyphClasses()->GetClassByName(fSearchString.substr(1));
        }
    }
    // Runs with two null pointers when neither a glyph nor a class was found.
    AddNode<TOTLFExplorerLookups>(fFontContainer, fFeatureSet)->Find(glyph, glyphClass);
    // Must come before the count, since the lookups group was added in any case and the count
    // would never be 0.
    RemoveUnused();
    if (fItems.Count() == 0) {
        AddInfo(glyph != nullptr        ? u"Glyph not used"
                : glyphClass != nullptr ? u"Glyph class not used"
                                        : u"Search string not found");
    }
}

} // namespace qm
