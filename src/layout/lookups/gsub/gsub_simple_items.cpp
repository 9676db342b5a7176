#include "layout/lookups/gsub/gsub_simple_items.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <vector>

namespace qm {

namespace {

// The script a glyph reports when nothing determines it.
constexpr int32_t kUndeterminedGlyphScript = 4;

using enum TGSUBSimpleItemType;

// The primary glyph index of every input class (-1 for an empty class or position).
std::vector<int32_t> InputGlyphKeys(const TGSUBSimpleItem* aItem) {
    std::vector<int32_t> keys;
    keys.reserve(static_cast<size_t>(aItem->InputCount()));
    for (const TGlyphClass* glyphClass : aItem->Input()) {
        keys.push_back(glyphClass != nullptr ? glyphClass->PrimaryGlyphIndex() : -1);
    }
    return keys;
}

int32_t FirstInputKey(const TGSUBSimpleItem* aItem) {
    const TGlyphClass* first = aItem->InputCount() > 0 ? aItem->Input().Items(0) : nullptr;
    return first != nullptr ? first->PrimaryGlyphIndex() : -1;
}

// Compares everything but ItemIndex; 0 means the two are duplicates.
int CompareInputs(const TGSUBSimpleItem* a, const TGSUBSimpleItem* b) {
    const int32_t firstA = FirstInputKey(a);
    const int32_t firstB = FirstInputKey(b);
    if (firstA != firstB) {
        return firstA < firstB ? -1 : 1;
    }
    if (a->InputCount() == 1 && b->InputCount() == 1) {
        return 0;
    }
    if (a->InputCount() != b->InputCount()) {
        return a->InputCount() > b->InputCount() ? -1 : 1;
    }
    const std::vector<int32_t> keysA = InputGlyphKeys(a);
    const std::vector<int32_t> keysB = InputGlyphKeys(b);
    for (size_t i = 0; i < keysA.size(); ++i) {
        if (keysA[i] != keysB[i]) {
            return keysA[i] < keysB[i] ? -1 : 1;
        }
    }
    return 0;
}

// A marked duplicate (-1) sorts after every numbered item of its group, so its survivor stays first and
// a later renumbering cannot promote it over the survivor.
int64_t IndexSortKey(const TGSUBSimpleItem* aItem) {
    return aItem->ItemIndex() < 0 ? INT64_MAX : aItem->ItemIndex();
}

TGlyphClass* SingleGlyphClassOf(TOpenTypeFeatureSet* aFeatureSet, TGlyphContainer* aGlyph) {
    TGlyphClass* glyphClass = aFeatureSet->GlyphClasses()->ForceByGlyph(aGlyph);
    glyphClass->CalculateClassDeletionFlags();
    return glyphClass;
}

} // namespace

void ForEachGlyphCombination(const TGlyphClassReferenceList& aClasses,
                             const std::function<void(const std::vector<TGlyphContainer*>&)>& aVisit) {
    for (const TGlyphClass* glyphClass : aClasses) {
        if (GlyphCountOf(glyphClass) == 0) {
            return;
        }
    }
    const int32_t positions = aClasses.Count();
    std::vector<int32_t> choice(static_cast<size_t>(positions), 0);
    std::vector<TGlyphContainer*> glyphs(static_cast<size_t>(positions), nullptr);
    for (;;) {
        for (int32_t p = 0; p < positions; ++p) {
            glyphs[static_cast<size_t>(p)] =
                aClasses.Items(p)->Glyphs().Items(choice[static_cast<size_t>(p)]);
        }
        aVisit(glyphs);
        // The next combination: the last position varies fastest.
        int32_t p = positions - 1;
        for (; p >= 0; --p) {
            if (++choice[static_cast<size_t>(p)] < aClasses.Items(p)->GlyphCount()) {
                break;
            }
            choice[static_cast<size_t>(p)] = 0;
        }
        if (p < 0) {
            return;
        }
    }
}

TGSUBSimpleItemType MergeGSUBItemTypes(TGSUBSimpleItemType aType1, TGSUBSimpleItemType aType2) {
    if (aType1 == sitInvalid || aType2 == sitInvalid) {
        return sitInvalid;
    }
    if (aType1 == aType2) {
        return aType1;
    }
    switch (aType1) {
    case sitSingle:
        return aType2 == sitAlternate ? sitInvalid : aType2;
    case sitMultiple:
        return aType2 == sitSingle ? sitMultiple : sitInvalid;
    case sitLigature:
        return aType2 == sitSingle ? sitLigature : sitInvalid;
    default:
        return sitInvalid;
    }
}

// ---- TGSUBSimpleItem

TGSUBSimpleItem::TGSUBSimpleItem(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet), fInput(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fOutput(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)) {}

TGSUBSimpleItem::~TGSUBSimpleItem() = default;

int32_t TGSUBSimpleItem::InputCount() const {
    return fInput->Count();
}

int32_t TGSUBSimpleItem::OutputCount() const {
    return fOutput->Count();
}

TGlyphClass* TGSUBSimpleItem::FirstInputClass() const {
    return InputCount() > 0 ? fInput->Items(0) : nullptr;
}

TGlyphClass* TGSUBSimpleItem::FirstOutputClass() const {
    return OutputCount() > 0 ? fOutput->Items(0) : nullptr;
}

TGSUBSimpleItemType TGSUBSimpleItem::ItemType() const {
    if (InputCount() == 1) {
        if (fFlags.Contains(TGSUBSimpleItemFlag::sifMarkedAsAlternate)) {
            return sitAlternate;
        }
        return OutputCount() == 1 ? sitSingle : sitMultiple;
    }
    return OutputCount() == 1 ? sitLigature : sitInvalid;
}

bool TGSUBSimpleItem::Matches(const TGSUBSimpleItem* aSingle) const {
    return fInput->Matches(aSingle->fInput.get()) && fOutput->Matches(aSingle->fOutput.get());
}

bool TGSUBSimpleItem::MatchesInput(const TGSUBSimpleItem* aSingle) const {
    return fInput->Matches(aSingle->fInput.get());
}

bool TGSUBSimpleItem::Deleting() const {
    return fInput->Deleting() || fOutput->Deleting();
}

bool TGSUBSimpleItem::HasMissingClass() const {
    return fInput->Contains(nullptr) || fOutput->Contains(nullptr);
}

void TGSUBSimpleItem::ReferenceClasses(bool aIncludeSingle) {
    fInput->ReferenceClasses(aIncludeSingle);
    fOutput->ReferenceClasses(aIncludeSingle);
}

void TGSUBSimpleItem::Clear() {
    TAbstractFeatureSetObject::Clear();
    fInput->Clear();
    fOutput->Clear();
}

void TGSUBSimpleItem::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
    fInput->LoadFromProjectStream(aStream, aVersion);
    fOutput->LoadFromProjectStream(aStream, aVersion);
}

void TGSUBSimpleItem::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
    fInput->SaveToProjectStream(aStream);
    fOutput->SaveToProjectStream(aStream);
}

// ---- TGSUBSimpleList

TGSUBSimpleList::TGSUBSimpleList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects)
    : TFeatureSetObjectList<TGSUBSimpleItem>(aFeatureSet, aOwnsObjects) {}

TGSUBSimpleList::~TGSUBSimpleList() = default;

TGSUBSimpleItemType TGSUBSimpleList::ItemType() const {
    if (Count() == 0) {
        return sitInvalid;
    }
    TGSUBSimpleItemType result = Items(0)->ItemType();
    for (int32_t i = 1; i < Count(); ++i) {
        result = MergeGSUBItemTypes(result, Items(i)->ItemType());
    }
    return result;
}

TGSUBSimpleItem* TGSUBSimpleList::AddItem() {
    return InsertItem(Count());
}

TGSUBSimpleItem* TGSUBSimpleList::InsertItem(int32_t aIndex) {
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    TGSUBSimpleItem* result = item.get();
    Insert(aIndex, item.release());
    return result;
}

bool TGSUBSimpleList::InputExists(const TGSUBSimpleItem* aItem) const {
    for (const TGSUBSimpleItem* item : *this) {
        if (item->MatchesInput(aItem)) {
            return true;
        }
    }
    return false;
}

void TGSUBSimpleList::Assign(const TGSUBSimpleList& aItems) {
    if (&aItems == this) {
        return;
    }
    Clear();
    for (const TGSUBSimpleItem* source : aItems) {
        TGSUBSimpleItem* item = AddItem();
        item->Input().AssignQM14(source->fInput.get());
        item->Output().AssignQM14(source->fOutput.get());
    }
}

void TGSUBSimpleList::AssignMove(TGSUBSimpleList& aItems) {
    if (&aItems == this) {
        return;
    }
    aItems.SetOwnsObjects(false);
    for (TGSUBSimpleItem* item : aItems) {
        Add(item);
    }
    aItems.Clear();
    aItems.SetOwnsObjects(true);
}

void TGSUBSimpleList::BuildFlattened(const TGSUBSimpleItem* aItem) {
    Clear();
    if (aItem->InputCount() == 0 || aItem->OutputCount() == 0) {
        return;
    }
    int64_t inProduct = 1;
    for (const TGlyphClass* glyphClass : aItem->Input()) {
        inProduct *= GlyphCountOf(glyphClass);
    }
    int64_t outProduct = 1;
    int32_t varyingOutputs = 0;
    for (const TGlyphClass* glyphClass : aItem->Output()) {
        outProduct *= GlyphCountOf(glyphClass);
        varyingOutputs += GlyphCountOf(glyphClass) > 1 ? 1 : 0;
    }
    if (varyingOutputs > 1 || (inProduct <= 1 && outProduct <= 1) || inProduct == 0) {
        return;
    }
    const bool sameSize = inProduct == outProduct;
    int32_t n = 0;
    ForEachGlyphCombination(aItem->Input(), [&](const std::vector<TGlyphContainer*>& aGlyphs) {
        TGSUBSimpleItem* item = AddItem();
        for (TGlyphContainer* glyph : aGlyphs) {
            item->Input().Add(SingleGlyphClassOf(fFeatureSet, glyph));
        }
        for (const TGlyphClass* glyphClass : aItem->Output()) {
            const int32_t count = GlyphCountOf(glyphClass);
            if (count == 0) {
                continue;
            }
            const int32_t pick = sameSize && count > 1 ? n : 0;
            item->Output().Add(SingleGlyphClassOf(fFeatureSet, glyphClass->Glyphs().Items(pick)));
        }
        if (sameSize) {
            ++n;
        }
    });
}

bool TGSUBSimpleList::ReplacementOf(const TGSUBSimpleItem* aItem, TGSUBSimpleList& aSurvivors) const {
    aSurvivors.BuildFlattened(aItem);
    bool replace = aItem->Input().Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting) ||
                   aItem->Output().Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting);
    for (const TGSUBSimpleItem* flat : aSurvivors) {
        replace = replace || flat->Deleting();
    }
    if (!replace) {
        return false;
    }
    for (int32_t i = aSurvivors.Count() - 1; i >= 0; --i) {
        const TGSUBSimpleItem* flat = aSurvivors.Items(i);
        if (flat->Input().Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting) ||
            flat->Output().Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting)) {
            aSurvivors.Delete(i);
        }
    }
    return true;
}

void TGSUBSimpleList::DeleteMarkedGlyphs() {
    TGSUBSimpleList survivors(fFeatureSet, true);
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (!ReplacementOf(Items(i), survivors)) {
            continue;
        }
        Delete(i);
        for (int32_t s = survivors.Count() - 1; s >= 0; --s) {
            Insert(i, survivors.ExtractAt(s));
        }
    }
}

int32_t TGSUBSimpleList::Deleting() const {
    int32_t result = 0;
    for (const TGSUBSimpleItem* item : *this) {
        result += item->Deleting() ? 1 : 0;
    }
    return result;
}

int32_t TGSUBSimpleList::GetBestInputScript() const {
    TScriptCountList scripts;
    for (const TGSUBSimpleItem* item : *this) {
        for (const TGlyphClass* glyphClass : item->Input()) {
            if (glyphClass == nullptr) {
                continue;
            }
            for (TGlyphContainer* glyph : glyphClass->Glyphs()) {
                scripts.AddScript(glyph->GetScriptEnum());
            }
        }
    }
    return scripts.MostPopularScript();
}

void TGSUBSimpleList::SortByGlyphIndex() {
    Sort([](TGSUBSimpleItem* const& a, TGSUBSimpleItem* const& b) {
        const int order = CompareInputs(a, b);
        if (order != 0) {
            return order;
        }
        const int64_t indexA = IndexSortKey(a);
        const int64_t indexB = IndexSortKey(b);
        return indexA < indexB ? -1 : (indexA > indexB ? 1 : 0);
    });
    // Each group of duplicates now starts with its earliest item.
    for (int32_t start = 0; start < Count();) {
        int32_t end = start + 1;
        while (end < Count() && CompareInputs(Items(start), Items(end)) == 0) {
            ++end;
        }
        for (int32_t i = start + 1; i < end; ++i) {
            Items(i)->SetItemIndex(-1);
        }
        start = end;
    }
}

void TGSUBSimpleList::RebuildIds() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->SetItemIndex(i);
    }
}

void TGSUBSimpleList::RemoveDuplicates() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->ItemIndex() == -1) {
            Delete(i);
        }
    }
}

void TGSUBSimpleList::RemoveInvalidItems() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->HasMissingClass()) {
            Delete(i);
        }
    }
}

void TGSUBSimpleList::RemoveDeletingItems() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TGSUBSimpleItem* item = Items(i);
        if (item->Input().Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting) ||
            item->Output().Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting)) {
            Delete(i);
        }
    }
}

void TGSUBSimpleList::PrepareForFontSave() {
    SortByGlyphIndex();
    RemoveDuplicates();
}

void TGSUBSimpleList::ReferenceClasses(bool aIncludeSingle) {
    for (TGSUBSimpleItem* item : *this) {
        item->ReferenceClasses(aIncludeSingle);
    }
}

void TGSUBSimpleList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    Clear();
    const int32_t count = StreamReadInteger(aStream);
    if (count < 0) {
        throw Exception(Format(u"Invalid substitution item count (%d)", {count}));
    }
    for (int32_t i = 0; i < count; ++i) {
        AddItem()->LoadFromProjectStreamQM13(aStream, aVersion);
    }
}

void TGSUBSimpleList::SaveToUndoStreamGlyphsDel(TStream& aStream) {
    const int64_t countAt = aStream.Position();
    StreamWriteInteger(aStream, 0);
    int32_t records = 0;
    TGSUBSimpleList survivors(fFeatureSet, true);
    for (int32_t i = 0; i < Count(); ++i) {
        TGSUBSimpleItem* item = Items(i);
        if (!ReplacementOf(item, survivors)) {
            continue;
        }
        StreamWriteInteger(aStream, i);
        StreamWriteInteger(aStream, survivors.Count());
        item->SaveToProjectStreamQM14(aStream);
        TGSUBSimpleItemFlags flags = item->Flags();
        flags.Include(TGSUBSimpleItemFlag::sifMarkedForDeletion);
        item->SetFlags(flags);
        ++records;
    }
    const int64_t endAt = aStream.Position();
    aStream.SetPosition(countAt);
    StreamWriteInteger(aStream, records);
    aStream.SetPosition(endAt);
}

void TGSUBSimpleList::LoadFromUndoStreamGlyphsDel(TStream& aStream) {
    constexpr int32_t kUndoItemVersion = 12;
    const int32_t records = StreamReadInteger(aStream);
    for (int32_t r = 0; r < records; ++r) {
        const int32_t itemIndex = StreamReadInteger(aStream);
        const int32_t survivorCount = StreamReadInteger(aStream);
        // A record names a position in the list as it stands after the records before it.
        if (itemIndex < 0 || itemIndex > Count()) {
            throw Exception(Format(u"Undo/Redo stream error: Pair index out of bounds (%d)", {itemIndex}));
        }
        if (survivorCount < 0 || survivorCount > Count() - itemIndex) {
            throw Exception(Format(u"Undo/Redo stream error: Pair index out of bounds (%d)",
                                   {itemIndex + survivorCount}));
        }
        if (survivorCount > 0) {
            DeleteRange(itemIndex, survivorCount);
        }
        auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
        item->LoadFromProjectStreamQM13(aStream, kUndoItemVersion);
        Insert(itemIndex, item.release());
    }
}

// ---- flat pairs and scripts

void TFlatItemList::AddUnique(TGlyphContainer* aLeft, TGlyphContainer* aRight) {
    for (const TFlatListItem* pair : *this) {
        if (pair->Left == aLeft) {
            return;
        }
    }
    Add(std::make_unique<TFlatListItem>(aLeft, aRight));
}

void TFlatItemList::SortByGlyphId() {
    Sort([](TFlatListItem* const& a, TFlatListItem* const& b) {
        const int32_t left = a->Left->GlyphIndex();
        const int32_t right = b->Left->GlyphIndex();
        return left < right ? -1 : (left > right ? 1 : 0);
    });
}

TScriptCount* TScriptCountList::FindScript(int32_t aScript) const {
    for (TScriptCount* record : *this) {
        if (record->Script == aScript) {
            return record;
        }
    }
    return nullptr;
}

void TScriptCountList::AddScript(int32_t aScript) {
    TScriptCount* record = FindScript(aScript);
    if (record == nullptr) {
        auto created = std::make_unique<TScriptCount>();
        created->Script = aScript;
        record = created.get();
        Add(std::move(created));
    }
    ++record->Count;
}

int32_t TScriptCountList::MostPopularScript() const {
    const TScriptCount* best = nullptr;
    for (const TScriptCount* record : *this) {
        if (best == nullptr || record->Count > best->Count) {
            best = record;
        }
    }
    return best != nullptr ? best->Script : kUndeterminedGlyphScript;
}

} // namespace qm
