/*
 * Maintains the anchor sets of one glyph, from finding or creating a set to copying, pruning,
 * sorting and streaming it. Adding goes through ForceAnchorSet, which looks for the class and side
 * first and so keeps one set for each pair; copying and loading both rely on it. The anchors
 * themselves sit in each set's layers, so the list's upkeep methods mostly loop over the sets and
 * pass the call on. Deleting layers can leave a set empty, and Compact is the step that removes
 * such sets.
 */
#include "outline/anchor_sets.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"

namespace qm {

namespace {

// Smallest set record: class id, side byte and an empty layer list.
constexpr int64_t kProjectSetBytes = 9;
// The room a glyph's set list gets with its first set.
constexpr int32_t kSetsAtFirst = 4;

} // namespace

// TVarAnchorSet

TVarAnchorSet::TVarAnchorSet(TVarAnchorSetList* aParent, TAnchorClass* aAnchorClass, bool aMark)
    : fParent(aParent), fMark(aMark),
      fAnchorsLayers(aParent != nullptr && aParent->Parent() != nullptr ? aParent->Parent()->FeatureSet()
                                                                        : nullptr),
      fAnchorClass(aAnchorClass) {}

TVarAnchorSet::~TVarAnchorSet() = default;

// The side flag has two meanings: mark is the entry anchor of the cursive class and the attaching
// mark of another class. A set without a class counts as non-cursive, so it gives atBase or
// atMark.
TAnchorType TVarAnchorSet::AnchorType() const {
    if (fAnchorClass != nullptr && fAnchorClass->IsCursive()) {
        return fMark ? TAnchorType::atEntry : TAnchorType::atExit;
    }
    return fMark ? TAnchorType::atMark : TAnchorType::atBase;
}

std::u16string TVarAnchorSet::AnchorClassTypeName() const {
    switch (AnchorType()) {
    case TAnchorType::atEntry:
        return u"Entry";
    case TAnchorType::atExit:
        return u"Exit";
    case TAnchorType::atBase:
        return u"Base";
    case TAnchorType::atMark:
        return u"Mark";
    }
    // Reached only by a value outside the four enumerators; the switch has no default.
    return u"";
}

int32_t TVarAnchorSet::UsedAnchorCount() const {
    const TGlyphContainer* glyph =
        fParent != nullptr && fParent->Parent() != nullptr ? fParent->Parent()->Glyph() : nullptr;
    // Only the base side of a ligature has one anchor per component. A mark set on the same
    // ligature, or a set without a parent chain to a glyph, gives 1.
    if (AnchorType() == TAnchorType::atBase && glyph != nullptr &&
        glyph->OTTypeUsed() == TGlyphOpenTypeType::gotLigature) {
        return glyph->LigaCompCountUsed();
    }
    return 1;
}

TOTGPOSAnchor* TVarAnchorSet::FindAnchor(int32_t aIndex, const TBaseLayer* aLayer) const {
    const TVarAnchorLayerPrimary* layer = fAnchorsLayers.FindByLayer(aLayer);
    // The index matters only once a layer is found: without a layer, even an index out of range
    // gives nullptr.
    return layer != nullptr ? layer->Anchors()->Items(aIndex) : nullptr;
}

void TVarAnchorSet::SaveToProjectStream(TStream& aStream) const {
    // The class must be set here, although AnchorType does without one. Id and side precede the
    // layers because the reader needs both to pick the set that receives them.
    StreamWriteInteger(aStream, fAnchorClass->Id());
    StreamWriteBoolean(aStream, fMark);
    fAnchorsLayers.SaveToProjectStream(aStream);
}

// TVarAnchorSetList

TVarAnchorSetList::TVarAnchorSetList(TAnchorContainer* aParent) : fParent(aParent) {}

TVarAnchorSet* TVarAnchorSetList::FindAnchorSet(const TAnchorClass* aAnchorClass, bool aMark) const {
    for (TVarAnchorSet* set : *this) {
        // Classes are compared by address, so a class of another font never matches, even under
        // the same name. CopySet therefore maps the class before it searches.
        if (set->AnchorClass() == aAnchorClass && set->Mark() == aMark) {
            return set;
        }
    }
    return nullptr;
}

TVarAnchorSet* TVarAnchorSetList::ForceAnchorSet(TAnchorClass* aAnchorClass, bool aMark) {
    if (TVarAnchorSet* found = FindAnchorSet(aAnchorClass, aMark)) {
        return found;
    }
    auto set = std::make_unique<TVarAnchorSet>(this, aAnchorClass, aMark);
    // Taken before the move below empties the unique_ptr; the list owns the set from then on.
    TVarAnchorSet* result = set.get();
    // An anchored glyph mostly has a few sets (a class or two per side): room for them at once spares
    // the list its regrowth, one heap request each, as a font's mark subtables are read.
    if (Capacity() == 0) {
        SetCapacity(kSetsAtFirst);
    }
    Add(std::move(set));
    return result;
}

bool TVarAnchorSetList::HasMarkAnchors() const {
    for (const TVarAnchorSet* set : *this) {
        if (set->AnchorType() == TAnchorType::atMark) {
            return true;
        }
    }
    return false;
}

TVarAnchorSet* TVarAnchorSetList::CopySet(const TVarAnchorSet& aSource) {
    TOpenTypeFeatureSet* featureSet = fParent != nullptr ? fParent->FeatureSet() : nullptr;
    TAnchorClassList* classes = featureSet != nullptr ? featureSet->AnchorClasses() : nullptr;
    // Without a feature set to look classes up in, the copy keeps pointing to the source's own
    // class object.
    TAnchorClass* target = aSource.AnchorClass();
    if (classes != nullptr) {
        target = aSource.AnchorClass()->IsCursive()
                     ? classes->ForceCursiveClassById(aSource.AnchorClass()->Id(), u"anchor set")
                     : classes->ForceClass(aSource.AnchorClass()->Name());
    }
    // Two source sets whose classes map to the same target class and side end in one set, and the
    // later one's layers stay.
    TVarAnchorSet* set = ForceAnchorSet(target, aSource.Mark());
    set->AnchorsLayers()->Assign(*aSource.AnchorsLayers());
    return set;
}

void TVarAnchorSetList::Assign(const TVarAnchorSetList& aSource) {
    // Clear would otherwise empty the source before Merge could read it.
    if (&aSource == this) {
        return;
    }
    Clear();
    Merge(aSource);
}

void TVarAnchorSetList::Merge(const TVarAnchorSetList& aSource) {
    if (&aSource == this) {
        return;
    }
    for (const TVarAnchorSet* source : aSource) {
        CopySet(*source);
    }
}

void TVarAnchorSetList::Compact() {
    for (TVarAnchorSet* set : *this) {
        set->AnchorsLayers()->Compact();
    }
    // Runs backwards because Delete moves the later sets down: after deleting index 1 of 3, the
    // former index 2 sits at 1 and a forward loop would step over it.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->AnchorsLayers()->IsNull()) {
            Delete(i);
        }
    }
}

// The sets hold plain pointers to their class, so this has to run before the class object is
// freed.
void TVarAnchorSetList::DeleteClassReferences(const TAnchorClass* aClass) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->AnchorClass() == aClass) {
            Delete(i);
        }
    }
}

void TVarAnchorSetList::DeleteLayer(const TBaseLayer* aBaseLayer) {
    for (TVarAnchorSet* set : *this) {
        TVarAnchorLayers* layers = set->AnchorsLayers();
        for (int32_t i = layers->Count() - 1; i >= 0; --i) {
            if (layers->Items(i)->fMaster == aBaseLayer) {
                layers->Delete(i);
            }
        }
    }
    // Sets whose last layer went are dropped here. DeleteMaster and DeleteVarLayers below do not
    // compact, so a caller who wants empty sets gone calls Compact afterwards.
    Compact();
}

void TVarAnchorSetList::DeleteMaster(TFontMaster* aFontMaster) {
    for (TVarAnchorSet* set : *this) {
        set->AnchorsLayers()->DeleteMaster(aFontMaster);
    }
}

void TVarAnchorSetList::DeleteVarLayers() {
    for (TVarAnchorSet* set : *this) {
        set->AnchorsLayers()->DeleteVarLayers();
    }
}

void TVarAnchorSetList::ForceDefault(TFontMaster* aMaster) {
    for (TVarAnchorSet* set : *this) {
        set->AnchorsLayers()->ForceDefault(aMaster);
    }
}

void TVarAnchorSetList::ForceIntersections() {
    for (TVarAnchorSet* set : *this) {
        set->AnchorsLayers()->ForceIntersections();
    }
}

void TVarAnchorSetList::ClearInternalFlags() {
    for (TVarAnchorSet* set : *this) {
        set->AnchorsLayers()->ClearInternalFlags();
    }
}

void TVarAnchorSetList::ClearReferences() {
    for (TVarAnchorSet* set : *this) {
        set->AnchorsLayers()->ClearReferences();
    }
}

void TVarAnchorSetList::SortByAnchorClass() {
    // Needs a class on every set. The base and the mark set of one class compare as equal, so
    // their order relative to each other is not defined by this sort.
    Sort([](TVarAnchorSet* const& a, TVarAnchorSet* const& b) {
        const int32_t idA = a->AnchorClass()->Id();
        const int32_t idB = b->AnchorClass()->Id();
        return idA < idB ? -1 : (idA > idB ? 1 : 0);
    });
}

void TVarAnchorSetList::LoadFromStreamQM14(TStream& aStream, TGlyphAnchors& aGlyphAnchors) {
    // The smallest record is 4 bytes of class id, 1 of side and 4 of layer count, 9 in all.
    const int32_t count = ReadAnchorRecordCount(aStream, kProjectSetBytes, u"anchor sets");
    for (int32_t i = 0; i < count; ++i) {
        // Id and side are read in statements of their own because C++ leaves the evaluation order
        // of call arguments open, and the stream order must hold.
        TAnchorClass* anchorClass = aGlyphAnchors.AnchorClassById(StreamReadInteger(aStream));
        const bool mark = StreamReadBoolean(aStream);
        ForceAnchorSet(anchorClass, mark)->AnchorsLayers()->LoadFromStreamQM14(aStream);
    }
}

void TVarAnchorSetList::SaveToProjectStream(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (const TVarAnchorSet* set : *this) {
        set->SaveToProjectStream(aStream);
    }
}

bool TVarAnchorSetRefList::SameEx(const TVarAnchorSetRefList& aOther) const {
    if (Count() != aOther.Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        const TVarAnchorSet* a = Items(i);
        const TVarAnchorSet* b = aOther.Items(i);
        // Empty places must match too: a glyph without a set equals only another without one.
        // Class and side are not compared, so the caller has to line up corresponding sets by
        // position.
        if ((a == nullptr) != (b == nullptr)) {
            return false;
        }
        if (a != nullptr && !a->AnchorsLayers()->SameEx(*b->AnchorsLayers())) {
            return false;
        }
    }
    return true;
}

} // namespace qm
