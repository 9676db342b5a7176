#pragma once
// The items of a single adjustment subtable: one glyph class with a value per font master, and the
// owning list of a subtable.
//
// Project form of an item: int32 class index (the class's Id234), then the value layers; of the list:
// int32 count, then the items.

#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_set_object.h"
#include "layout/model/gpos_values.h"
#include "layout/model/layout_edit_stamp.h"

#include <cstdint>
#include <memory>

namespace qm {

class TGlyphClass;
class TOpenTypeCoverageTable;
class TStream;

class TGPOSSingle : public TAbstractFeatureSetObject {
    QM_CLASS(TGPOSSingle, TAbstractFeatureSetObject)
public:
    // Empty layers.
    explicit TGPOSSingle(TOpenTypeFeatureSet* aFeatureSet, TGlyphClass* aGlyphClass = nullptr);
    ~TGPOSSingle() override;

    TGlyphClass* GlyphClass() const { return fGlyphClass; }
    // An edit of the model: the layout edit stamp moves on.
    void SetGlyphClass(TGlyphClass* aValue) {
        fGlyphClass = aValue;
        NoteLayoutEdit();
    }
    int32_t ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int32_t aValue) { fItemIndex = aValue; }
    TGPOSValueLayers& Layers() const { return *fLayers; }
    // The value of the first layer; null without layers.
    TOTGPOSValue* ValueNoMoreUse() const;

    // Of the layers; empty without layers.
    TValueFormats GetValueFormats() const;
    // The same glyphs and the same value in every master layer: two items that differ only in another
    // master than the first must not be taken for one.
    bool Matches(const TGPOSSingle* aSingle) const;
    // The class at the source class's index in this feature set, and a copy of the layers.
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;
    // No class, or a class without glyphs.
    bool IsInvalid() const;
    TDeleteRange ContainsMasterMarkedForDeletion() const {
        return fLayers->ContainsMasterMarkedForDeletion();
    }

    // The project record (no name or comment): class index, then the layers.
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;

    TGlyphClass* fGlyphClass = nullptr;
    // The position set by RebuildIds; -1 marks an item that repeats an earlier one.
    int32_t fItemIndex = 0;
    std::unique_ptr<TGPOSValueLayers> fLayers;
};

class TGPOSSingleList : public TFeatureSetObjectList<TGPOSSingle> {
public:
    explicit TGPOSSingleList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects = true);
    ~TGPOSSingleList() override;

    // Clear, then a copy of every source item.
    void AssignQM14(const TGPOSSingleList& aSource);
    // The first item whose class matches aGlyphClass.
    bool FindSingle(const TGlyphClass* aGlyphClass, TGPOSSingle*& aSingle) const;
    // ItemIndex and Id234 := position.
    void RebuildIds() override;
    // True for at most one item, else when every item's layers match the first item's in every master.
    bool AllValuesEqual() const;
    TValueFormats GetValueFormats() const;
    // Every glyph of every item's class, item by item.
    void BuildCoverage(TOpenTypeCoverageTable& aCoverage) const;
    void DeleteMarkedItems();
    void ReferenceClasses(bool aIncludeAll);
    void RemoveClass(const TGlyphClass* aClass);
    void RemoveDuplicates();
    void RemoveInvalidItems();
    // Ascending by the primary glyph index of the item classes, items of one glyph in their list order;
    // of those the first keeps its ItemIndex and those after it get -1 (RemoveDuplicates drops them).
    void SortByGlyphIndex();

    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStream(TStream& aStream) override;
};

} // namespace qm
