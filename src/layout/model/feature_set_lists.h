#pragma once
// The two typed lists of the layout model.
//
// TFeatureSetObjectList<T> is the owning list: every layout object lives in exactly one such list of its
// feature set (the set's lookups, features, glyph classes; a script's languages ...), and removing it
// from there destroys it. Whether the list owns its items is a runtime choice made at creation, and
// AssignReferences turns an owning list into a sharing one for the rest of its life.
//
// TFeatureSetReferenceList<T> only refers to objects owned elsewhere in the same feature set (a
// feature's lookups, a rule's classes). It never destroys what it holds, may hold an object more than
// once, and is streamed as the positions (Id234) of its objects in their owning list, so the feature set
// numbers its owning lists (RebuildIds) before any of them is written.
//
// Every change of either list's items or their order moves the layout edit stamp on.
//
// Both streams are little-endian: an int32 count, then the items' own records (owning list) or one int32
// position per entry (reference list). Reading is left to the concrete lists, which know which class to
// create and which owning list a position refers to.

#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set_object.h"
#include "layout/model/layout_edit_stamp.h"
#include "rtl/lists.h"

#include <cstdint>
#include <functional>

namespace qm {

template <class T> class TFeatureSetObjectList : public TObjectList<T> {
public:
    TFeatureSetObjectList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects)
        : TObjectList<T>(aOwnsObjects), fFeatureSet(aFeatureSet) {}
    ~TFeatureSetObjectList() override = default;

    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < this->Count(); }

    // Empties the list (freeing its items when it owns them), stops owning for good, then shares
    // aSource's items in aSource's order.
    virtual void AssignReferences(const TFeatureSetObjectList<T>& aSource) {
        if (&aSource == this) {
            this->SetOwnsObjects(false);
            return;
        }
        this->Clear();
        this->SetOwnsObjects(false);
        this->SetCapacity(aSource.Count());
        for (T* item : aSource) {
            this->Add(item);
        }
    }
    virtual void ClearReferences() {
        for (T* item : *this) {
            if (item != nullptr) {
                item->ClearReferences();
            }
        }
    }
    // Item i gets Id234 i.
    virtual void RebuildIds() {
        int32_t id = 0;
        for (T* item : *this) {
            if (item != nullptr) {
                item->SetId234(id);
            }
            ++id;
        }
    }
    // Reference on every item, once per entry.
    virtual void ReferenceItems() {
        for (T* item : *this) {
            if (item != nullptr) {
                item->Reference();
            }
        }
    }
    virtual void LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
        (void)aStream;
        (void)aVersion;
    }
    virtual void LoadFromUndoStream(TStream& aStream) { (void)aStream; }
    // The count, then each item's own project record.
    virtual void SaveToProjectStream(TStream& aStream) {
        StreamWriteInteger(aStream, this->Count());
        for (T* item : *this) {
            item->SaveToProjectStreamQM14(aStream);
        }
    }
    virtual void SaveToUndoStream(TStream& aStream) { (void)aStream; }

    // The runtime list's reorderings, each an edit of the model (see Notify).
    void Exchange(int32_t aIndex1, int32_t aIndex2) {
        TObjectList<T>::Exchange(aIndex1, aIndex2);
        Reordered();
    }
    void Move(int32_t aCurIndex, int32_t aNewIndex) {
        TObjectList<T>::Move(aCurIndex, aNewIndex);
        Reordered();
    }
    void Reverse() {
        TObjectList<T>::Reverse();
        Reordered();
    }
    void Sort(const std::function<int(T* const&, T* const&)>& aCompare) {
        TObjectList<T>::Sort(aCompare);
        Reordered();
    }
    void Sort() {
        TObjectList<T>::Sort();
        Reordered();
    }
    void StableSort(const std::function<int(T* const&, T* const&)>& aCompare) {
        TObjectList<T>::StableSort(aCompare);
        Reordered();
    }

protected:
    // Every item coming, going or moving is an edit of the model that shaping's kept answers may rest on.
    void Notify(T* const& aItem, TCollectionNotification aAction) override {
        NoteLayoutEdit();
        TObjectList<T>::Notify(aItem, aAction);
    }
    virtual void Reordered() { NoteLayoutEdit(); }

    TOpenTypeFeatureSet* fFeatureSet;
};

template <class T> class TFeatureSetReferenceList : public TFeatureSetObjectList<T> {
public:
    explicit TFeatureSetReferenceList(TOpenTypeFeatureSet* aFeatureSet)
        : TFeatureSetObjectList<T>(aFeatureSet, false) {}
    ~TFeatureSetReferenceList() override = default;

    // An object's number is its place in its owner, so a reference list leaves it alone.
    void RebuildIds() override {}
    // The count, then the Id234 of each referenced object as it stands (no renumbering).
    void SaveToProjectStream(TStream& aStream) override {
        StreamWriteInteger(aStream, this->Count());
        for (T* item : *this) {
            StreamWriteInteger(aStream, item != nullptr ? item->Id234() : -1);
        }
    }

    // Appends aValue unless the very same object is listed.
    void AddUnique(T* aValue) {
        if (!this->Contains(aValue)) {
            this->Add(aValue);
        }
    }
    // The first entry that is aOld gives way to aNew, which takes its place unless it is listed already
    // (then that entry is only removed); nothing happens when aOld is not listed.
    void ReplaceFirst(T* aOld, T* aNew) {
        const int32_t index = this->IndexOf(aOld);
        if (index < 0) {
            return;
        }
        this->Delete(index);
        if (!this->Contains(aNew)) {
            this->Insert(index, aNew);
        }
    }
    // Removes every entry that is aValue, from the last to the first; true when one was removed.
    bool RemoveAll(T* aValue) {
        bool removed = false;
        for (int32_t i = this->Count() - 1; i >= 0; --i) {
            if (this->Items(i) == aValue) {
                this->Delete(i);
                removed = true;
            }
        }
        return removed;
    }
};

} // namespace qm
