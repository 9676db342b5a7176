#pragma once
// The substitution items shared by the single, multiple, alternate and ligature subtables: one item is
// an input sequence and an output sequence of glyph-class references, so a single item can stand for
// many glyph-level substitutions. The binary formats only know glyphs, so items are flattened into
// glyph-level items, sorted and cleaned of duplicates before they are written.
//
// Also here: TFlatItemList, a glyph-to-glyph pair list unique by input glyph (the first pair offered
// for a glyph wins), and the script counter that picks the most frequent script of a subtable's input.

#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_set_object.h"
#include "rtl/lists.h"
#include "rtl/sets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

class TGlyphClass;
class TGlyphClassReferenceList;
class TGlyphContainer;
class TOpenTypeFeatureSet;
class TStream;

enum class TGSUBSimpleItemType : uint8_t { sitInvalid, sitSingle, sitMultiple, sitAlternate, sitLigature };

enum class TGSUBSimpleItemFlag : uint8_t { sifMarkedForDeletion, sifMarkedAsAlternate };
using TGSUBSimpleItemFlags = TSet<TGSUBSimpleItemFlag>;

// Calls aVisit with every combination of one glyph per class of aClasses, the first position varying
// slowest and the glyphs of a class in their order; nothing when a position has no glyph.
void ForEachGlyphCombination(const TGlyphClassReferenceList& aClasses,
                             const std::function<void(const std::vector<TGlyphContainer*>&)>& aVisit);

// The type of a lookup that can hold items of both types (aType1: the type so far).
TGSUBSimpleItemType MergeGSUBItemTypes(TGSUBSimpleItemType aType1, TGSUBSimpleItemType aType2);

class TGSUBSimpleItem : public TAbstractFeatureSetObject {
    QM_CLASS(TGSUBSimpleItem, TAbstractFeatureSetObject)
public:
    explicit TGSUBSimpleItem(TOpenTypeFeatureSet* aFeatureSet);
    ~TGSUBSimpleItem() override;

    TGlyphClassReferenceList& Input() const { return *fInput; }
    TGlyphClassReferenceList& Output() const { return *fOutput; }
    // Given just before sorting; -1 marks a duplicate to be removed. Neither copied nor streamed.
    int32_t ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int32_t aValue) { fItemIndex = aValue; }
    TGSUBSimpleItemFlags Flags() const { return fFlags; }
    void SetFlags(TGSUBSimpleItemFlags aValue) { fFlags = aValue; }
    TGSUBSimpleItemType ItemType() const;

    bool Matches(const TGSUBSimpleItem* aSingle) const;
    bool MatchesInput(const TGSUBSimpleItem* aSingle) const;
    // A referenced class holds a glyph pending deletion.
    bool Deleting() const;
    // An entry of Input or Output has no class.
    bool HasMissingClass() const;
    void ReferenceClasses(bool aIncludeSingle);
    int32_t InputCount() const;
    int32_t OutputCount() const;
    // The class at the first input (output) position, nil when there is none.
    TGlyphClass* FirstInputClass() const;
    TGlyphClass* FirstOutputClass() const;

    void Clear() override;
    // Name and Comment, then Input, then Output in the reference-list project form.
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;

    // Public as the layout explorer's nodes read them directly.
    std::unique_ptr<TGlyphClassReferenceList> fInput;
    std::unique_ptr<TGlyphClassReferenceList> fOutput;

private:
    int32_t fItemIndex = 0;
    TGSUBSimpleItemFlags fFlags;
};

// The owning item list of a subtable (ownership can be switched off while items move to another list).
class TGSUBSimpleList : public TFeatureSetObjectList<TGSUBSimpleItem> {
public:
    TGSUBSimpleList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects);
    ~TGSUBSimpleList() override;

    // sitInvalid for an empty list, else every item's type merged from the first on.
    TGSUBSimpleItemType ItemType() const;
    // A new item of the feature set, appended (or inserted at aIndex).
    TGSUBSimpleItem* AddItem();
    TGSUBSimpleItem* InsertItem(int32_t aIndex);

    bool InputExists(const TGSUBSimpleItem* aItem) const;
    // New items whose Input and Output are AssignQM14 copies of the source's.
    void Assign(const TGSUBSimpleList& aItems);
    // aItems stops owning its items; they are appended here in order and aItems is emptied.
    void AssignMove(TGSUBSimpleList& aItems);
    // Empties this list, then appends the glyph-level items of aItem (nothing when it cannot be
    // flattened: no input or output, several multi-glyph output classes, only one-glyph classes).
    void BuildFlattened(const TGSUBSimpleItem* aItem);
    // Replaces every item touching a glyph pending deletion by its surviving glyph-level items.
    void DeleteMarkedGlyphs();
    // The number of items whose Deleting is true.
    int32_t Deleting() const;
    int32_t GetBestInputScript() const;
    // Sorts by the signed keys (first input glyph; one-input items by ItemIndex; longer input
    // sequences first, then by glyphs) and marks every duplicate but the earliest with ItemIndex -1.
    void SortByGlyphIndex();
    void RebuildIds() override;
    void RemoveDuplicates();
    void RemoveInvalidItems();
    void RemoveDeletingItems();
    void PrepareForFontSave();
    void ReferenceClasses(bool aIncludeSingle);

    // int32 count, then each item.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    // Glyph-deletion undo record (little-endian): int32 record count, then per record int32 item
    // position, int32 survivor count and the item's project form.
    void SaveToUndoStreamGlyphsDel(TStream& aStream);
    void LoadFromUndoStreamGlyphsDel(TStream& aStream);

private:
    // The glyph-level items of aItem that survive the pending deletion, when it is to be replaced.
    bool ReplacementOf(const TGSUBSimpleItem* aItem, TGSUBSimpleList& aSurvivors) const;
};

// The items of one ligature set handed to the table optimizer; owns nothing.
class TGSUBSimpleReferenceList : public TList<TGSUBSimpleItem*> {};

// One glyph-level single substitution; the glyphs are not owned.
class TFlatListItem : public TObjectEx {
    QM_CLASS(TFlatListItem, TObjectEx)
public:
    TFlatListItem(TGlyphContainer* aLeft, TGlyphContainer* aRight) : Left(aLeft), Right(aRight) {}
    TGlyphContainer* Left;
    TGlyphContainer* Right;
};

class TFlatItemList : public TObjectList<TFlatListItem> {
public:
    TFlatItemList() : TObjectList<TFlatListItem>(true) {}
    // Appends the pair unless a pair with the same Left is present (the first pair for a glyph wins).
    void AddUnique(TGlyphContainer* aLeft, TGlyphContainer* aRight);
    void SortByGlyphId();
};

struct TScriptCount {
    int32_t Script = 0;
    int32_t Count = 0;
};

class TScriptCountList : public TObjectList<TScriptCount> {
public:
    TScriptCount* FindScript(int32_t aScript) const;
    void AddScript(int32_t aScript);
    // The script with the largest count, the earliest winning ties; the undetermined script when empty.
    int32_t MostPopularScript() const;
};

} // namespace qm
