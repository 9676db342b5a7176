#pragma once
// What the single and pair adjustment items share: comparing value layers in every master, the order of
// items by their primary glyphs with repeats marked, class references and deletion marks, checked
// reading of counts from project streams and of fields from layout tables, and the value at a layer.

#include "fontdata/streams/font_streams.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_subtable_records.h"

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookupSub;
class TBaseLayer;
class TGlyphClass;
class TOpenTypeCoverageTable;
class TOpenTypeFeatureFontStream;
class TOpenTypeFeatureSet;
class TStream;

// The value format of layers; empty without layers.
TValueFormats LayerValueFormats(const TGPOSValueLayers& aLayers);
// The same masters with the same values, whatever their order.
bool SameLayerValues(const TGPOSValueLayers& a, const TGPOSValueLayers& b);
// The layers of a project record: from version 11 with every master, before that the default's value.
void LoadLayersFromProjectStream(TGPOSValueLayers& aLayers, TStream& aStream, int32_t aVersion);
// The value at aLayer (interpolated where no master lies); the default master's for no layer.
TOTGPOSValue ValueAtLayer(TGPOSValueLayers& aLayers, TBaseLayer* aLayer);
// Adds a layer for every master of the font that has none.
void ForceEveryMaster(TGPOSValueLayers& aLayers);

bool ClassMarkedForDeletion(const TGlyphClass* aClass);
// References the class of an item: always with aIncludeAll, else unless it is a one-glyph class that no
// font or user made.
void ReferenceItemClass(TGlyphClass* aClass, bool aIncludeAll);
// The primary glyph index; -1 for no class or an empty one.
int32_t PrimaryIndexOf(const TGlyphClass* aClass);
// The class of this feature set for a class of another font: a one-glyph class by its glyph's name, a
// larger class by its name, made when missing from the glyphs this font has by name. Null when a
// glyph is missing (a class made by name stays).
TGlyphClass* ImportedClass(TOpenTypeFeatureSet& aFeatureSet, const TGlyphClass& aSource);
// Both subtables belong to lookups of the same kind.
bool SameLookupKind(const TAbstractFeatureSetLookupSub& a, const TAbstractFeatureSetLookupSub& b);
// Ascending glyph ids, each once.
void SortCoverageUnique(TOpenTypeCoverageTable& aCoverage);

// An int32 count of records of at least aMinRecordBytes each, checked against the bytes left.
int32_t ReadProjectCount(TStream& aStream, int64_t aMinRecordBytes, std::u16string_view aWhat);
// Writes aCount at aPosition and goes back to the end.
void PatchCount(TStream& aStream, int64_t aPosition, int32_t aCount);
// Raises EOTLFTableReaderException "Failed to read %s: %s" naming the table and the field it ends in.
[[noreturn]] void RaiseShortLayoutTable(std::u16string_view aTable, std::u16string_view aField);
// A record of aLayout (layout/model/lookup_subtable_records.h) at the stream's position, which it passes;
// a table that ends inside it raises as above.
template <class Layout, class Record>
void ReadTableRecord(TStream& aStream, std::u16string_view aTable, const Layout& aLayout, Record& aRecord) {
    const std::u16string_view missing = aLayout.Read(aStream, aRecord);
    if (!missing.empty()) {
        RaiseShortLayoutTable(aTable, missing);
    }
}
// Raises as above unless aBytes bytes follow the position.
void CheckTableBytes(TStream& aStream, int64_t aBytes, std::u16string_view aTable,
                     std::u16string_view aField);

// The sort key of an item: primary glyph index of the first class, then of the second.
using TRepeatKey = std::pair<int32_t, int32_t>;

// Sorts the items by key, items of one key in the order of their ItemIndex (as RebuildIds left it); of
// each key the first item keeps its index and the ones behind it get -1. A stable order: the quicksort
// with a comparison that marks items while it sorts leaves repeats anywhere around their survivor.
template <class TList, class TKeyOf> void SortAndMarkRepeats(TList& aList, TKeyOf aKeyOf) {
    using TItem = std::remove_pointer_t<typename std::remove_reference_t<decltype(aList.Items(0))>>;
    // Each item's key is taken once, before anything changes: the comparison would otherwise walk to
    // both items' primary glyphs at every step of the sort. While the list sorts, an item's fItemIndex
    // holds its place among the keys; its own index comes back behind.
    struct TSortEntry {
        TRepeatKey Key;
        int32_t ItemIndex;
    };
    std::vector<TSortEntry> entries;
    entries.reserve(static_cast<size_t>(aList.Count()));
    bool ascending = true;
    for (TItem* item : aList) {
        entries.push_back({aKeyOf(item), item->fItemIndex});
        ascending = ascending && (entries.size() < 2 || entries[entries.size() - 2].Key < entries.back().Key);
    }
    // Keys already strictly ascending (a list sorted before, repeats removed): the sort would keep the
    // order and mark nothing, so every item keeps its index.
    if (ascending) {
        return;
    }
    for (int32_t i = 0; i < aList.Count(); ++i) {
        aList.Items(i)->fItemIndex = i;
    }
    aList.StableSort([&](TItem* const& a, TItem* const& b) {
        const TSortEntry& ea = entries[static_cast<size_t>(a->fItemIndex)];
        const TSortEntry& eb = entries[static_cast<size_t>(b->fItemIndex)];
        if (ea.Key != eb.Key) {
            return ea.Key < eb.Key ? -1 : 1;
        }
        const bool ma = ea.ItemIndex < 0;
        const bool mb = eb.ItemIndex < 0;
        if (ma != mb) {
            return ma ? 1 : -1;
        }
        return ea.ItemIndex < eb.ItemIndex ? -1 : (ea.ItemIndex > eb.ItemIndex ? 1 : 0);
    });
    const TRepeatKey* previous = nullptr;
    for (TItem* item : aList) {
        const TSortEntry& entry = entries[static_cast<size_t>(item->fItemIndex)];
        item->fItemIndex = previous != nullptr && *previous == entry.Key ? -1 : entry.ItemIndex;
        previous = &entry.Key;
    }
}

// The same number of items, matching pairwise in order.
template <class TList> bool ItemListsMatch(const TList& a, const TList& b) {
    if (a.Count() != b.Count()) {
        return false;
    }
    for (int32_t i = 0; i < a.Count(); ++i) {
        if (!a.Items(i)->Matches(b.Items(i))) {
            return false;
        }
    }
    return true;
}

// The undo record written before masters marked for deletion go: int32 count, then for every item with
// such a master one byte (1: every master goes, so does the item), its int32 index and the item.
template <class TList> void SaveItemsMasterUndo(TList& aList, TStream& aStream) {
    const int64_t countPosition = aStream.Position();
    StreamWriteInteger(aStream, 0);
    int32_t count = 0;
    for (int32_t i = 0; i < aList.Count(); ++i) {
        const TDeleteRange range = aList.Items(i)->ContainsMasterMarkedForDeletion();
        if (range != TDeleteRange::drNone) {
            StreamWriteBoolean(aStream, range == TDeleteRange::drAll);
            StreamWriteInteger(aStream, i);
            aList.Items(i)->SaveToProjectStreamQM14(aStream);
            ++count;
        }
    }
    PatchCount(aStream, countPosition, count);
}

// Reads that record: an item that went is inserted again, the others are read over. An index outside
// the list raises aIndexError with the index.
template <class TItem, class TList>
void LoadItemsMasterUndo(TList& aList, TStream& aStream, int64_t aMinItemBytes, int32_t aVersion,
                         std::u16string_view aIndexError) {
    const int32_t count = ReadProjectCount(aStream, 1 + 4 + aMinItemBytes, u"master undo entries");
    for (int32_t i = 0; i < count; ++i) {
        const bool inserted = StreamReadBoolean(aStream);
        const int32_t index = StreamReadInteger(aStream);
        if (index < 0 || index > aList.Count() || (!inserted && index == aList.Count())) {
            TItem::StaticClass().RaiseError(aIndexError, {index});
        }
        if (inserted) {
            aList.Insert(index, new TItem(aList.FeatureSet()));
        }
        aList.Items(index)->LoadFromProjectStreamQM13(aStream, aVersion);
    }
}

} // namespace qm
