/*
 * Shrinks kerning by merging adjustments with equal values into glyph classes, one GPOS subtable
 * at a time. Single adjustments are grouped by value, and large enough groups become one class
 * item. For pairs, glyphs are grouped by side bearing, a search tree indexes the glyph pairs, and
 * a grid of first by second glyphs is cut down until one value pair fills what is visible and
 * becomes a class pair. Merged pairs and replacements are gathered in fMerged and fCreated; the
 * lookup's list is rewritten last, because tree and grid point at its items while the grids are
 * worked through.
 */
#include "layout/lookups/kerning/kern_converter.h"

#include "foundation/performance_manager.h"
#include "layout/lookups/gpos/gpos_item_support.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/kerning/kerning_classes.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "outline/outline_metrics.h"

#include <algorithm>
#include <unordered_set>

namespace qm {

namespace {

constexpr char16_t kConvertSingleLookupTimer[] = u"KernConverter.ConvertSingleLookup";
// A row of fewer items is left as it is: a class would not make the subtable smaller.
constexpr int32_t kMinMergedRowEntries = 4;
constexpr char16_t kSingleClassPrefix[] = u"SingleClass";
constexpr char16_t kPairClassPrefix[] = u"PairClass";
// A value pair carried by fewer cells of a grid is left as glyph pairs.
constexpr int32_t kMinMergedValuePairCount = 4;

constexpr char16_t kBuildSearchTreeTimer[] = u"KernConverter.BuildSearchTree";
constexpr char16_t kBuildGridTimer[] = u"KernConverter.BuildGrid";
constexpr char16_t kProcessGridTimer[] = u"KernConverter.ProcessGrid";
constexpr char16_t kBuildGroupsFromGridTimer[] = u"KernConverter.BuildGroupsFromGrid";
constexpr char16_t kSearchTreeClearTimer[] = u"TKernPairSearchTree.Clear";
constexpr char16_t kSearchTreeSortLookupTimer[] = u"TKernPairSearchTree.SortLookup";

// The rounded side bearing of the glyph's default master layer; 0 without one, as the glyph list's
// sorts by side bearing count it.
int32_t DefaultSideBearing(const TGlyphContainer* aGlyph, bool aRight) {
    const TOutlineMetrics* metrics = aGlyph->DefaultMetrics();
    if (metrics == nullptr) {
        return 0;
    }
    return aRight ? metrics->IntValueRSB() : metrics->IntValueLSB();
}

// A one-glyph class holding a glyph: the side of a pair that the grids take.
TGlyphContainer* SingleGlyphOf(const TGlyphClass* aClass) {
    TGlyphContainer* glyph = nullptr;
    if (aClass == nullptr || !aClass->IsSingleClass() || !aClass->TryGetPrimaryGlyph(glyph)) {
        return nullptr;
    }
    return glyph;
}

// A binary search over nodes in ascending glyph id order; it returns null for an empty list, where
// hi starts at -1. With ids 3, 5, 9 and key 9, mid is 1, lo becomes 2 and the next probe finds it.
template <class TNode>
TNode* FindNodeByGlyph(const std::vector<std::unique_ptr<TNode>>& aNodes, const TGlyphContainer* aGlyph) {
    const int32_t key = aGlyph->GlyphIndex();
    int32_t lo = 0;
    int32_t hi = static_cast<int32_t>(aNodes.size()) - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t at = aNodes[static_cast<size_t>(mid)]->fGlyph->GlyphIndex();
        if (at == key) {
            return aNodes[static_cast<size_t>(mid)].get();
        }
        if (at < key) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return nullptr;
}

// Moves the element at aFrom to aTo (aFrom <= aTo), the ones between moving one place forward.
template <class T> void MoveForward(std::vector<T>& aItems, int32_t aFrom, int32_t aTo) {
    if (aFrom < aTo) {
        // Rotating left by one over the range puts its first element last: A B C D with aFrom 1
        // and aTo 3 becomes A C D B.
        std::rotate(aItems.begin() + aFrom, aItems.begin() + aFrom + 1, aItems.begin() + aTo + 1);
    }
}

int32_t IndexOfLine(const TKernGridColumns& aLines, const TKernGridColumn* aLine, int32_t aVisible) {
    for (int32_t i = 0; i < aVisible; ++i) {
        if (aLines.fItems[static_cast<size_t>(i)].get() == aLine) {
            return i;
        }
    }
    return -1;
}

TKernGridColumn* LowestWeightLine(const TKernGridColumns& aLines, int32_t aVisible) {
    TKernGridColumn* lowest = nullptr;
    for (int32_t i = 0; i < aVisible; ++i) {
        TKernGridColumn* line = aLines.fItems[static_cast<size_t>(i)].get();
        // Ties in weight go to the line with the higher code point, so among equally weak lines
        // the glyph with the lower one stays longer. When both are equal the earlier line is
        // taken; with no visible line the result is null.
        if (lowest == nullptr || line->fWeight < lowest->fWeight ||
            (line->fWeight == lowest->fWeight && line->fCodePoint > lowest->fCodePoint)) {
            lowest = line;
        }
    }
    return lowest;
}

} // namespace

TAbstractKernConverter::TAbstractKernConverter(TOpenTypeFeatureSet* aFeatureSet)
    : fFontContainer(aFeatureSet->FontContainer()), fFeatureSet(aFeatureSet) {}

TAbstractKernConverter::~TAbstractKernConverter() = default;

void TAbstractKernConverter::Convert() {
    ConvertLookups();
    AfterConvertLookups();
}

void TAbstractKernConverter::ConvertLookups() {
    for (TAbstractFeatureSetLookup* lookup : *fFeatureSet->Lookups()) {
        if (auto* single = dynamic_cast<TGPOSSingleLookup*>(lookup); single != nullptr) {
            ConvertSingleLookup(single);
        } else if (auto* pair = dynamic_cast<TGPOSPairLookup*>(lookup); pair != nullptr) {
            ConvertPairLookup(pair);
        } else {
            continue;
        }
        // Converters append their new items behind the ones that stay, so the lookup is sorted
        // again afterwards. Lookups of other kinds skip this through the continue above.
        lookup->SortItems();
    }
}

void TAbstractKernConverter::AfterConvertLookups() {}

void TAbstractKernConverter::ConvertPairLookupSub(TGPOSPairLookupSub* aLookupSub) {
    (void)aLookupSub;
}

void TAbstractKernConverter::ConvertSingleLookupSub(TGPOSSingleLookupSub* aLookupSub) {
    (void)aLookupSub;
}

void TAbstractKernConverter::ConvertPairLookup(TGPOSPairLookup* aLookup) {
    for (TAbstractFeatureSetLookupSub* subTable : aLookup->SubTables()) {
        ConvertPairLookupSub(CheckedCast<TGPOSPairLookupSub>(subTable));
    }
}

void TAbstractKernConverter::ConvertSingleLookup(TGPOSSingleLookup* aLookup) {
    for (TAbstractFeatureSetLookupSub* subTable : aLookup->SubTables()) {
        ConvertSingleLookupSub(CheckedCast<TGPOSSingleLookupSub>(subTable));
    }
}

TSingleAdjArrayEntry::~TSingleAdjArrayEntry() = default;

// Copies the layers of the first item with this value, so the row's key does not hang on that
// item. fValue comes from the default master and is a default TOTGPOSValue when there is none.
TSingeAdjArrayRow::TSingeAdjArrayRow(const TGPOSValueLayers& aLayers)
    : fLayers(std::make_unique<TGPOSValueLayers>(aLayers.fFeatureSet)) {
    fLayers->Assign(aLayers);
    const TGPOSValueLayerMasterPrimary* defaultLayer = aLayers.DefaultMaster();
    fValue =
        std::make_unique<TOTGPOSValue>(defaultLayer != nullptr ? *defaultLayer->Value() : TOTGPOSValue());
}

TSingeAdjArrayRow::~TSingeAdjArrayRow() = default;

// A linear scan in which the first match wins. Rows are matched on their layers through
// SameLayerValues, not on fValue, and aRow is null when nothing matches.
bool TSingeAdjArray::FindByValue(const TGPOSValueLayers& aValue, TSingeAdjArrayRow*& aRow) const {
    for (TSingeAdjArrayRow* row : *this) {
        if (SameLayerValues(*row->fLayers, aValue)) {
            aRow = row;
            return true;
        }
    }
    aRow = nullptr;
    return false;
}

TAdvancedSingleToClassKernConverter::TAdvancedSingleToClassKernConverter(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractKernConverter(aFeatureSet), fArray(std::make_unique<TSingeAdjArray>()) {}

TAdvancedSingleToClassKernConverter::~TAdvancedSingleToClassKernConverter() = default;

void TAdvancedSingleToClassKernConverter::ConvertSingleLookupSub(TGPOSSingleLookupSub* aLookupSub) {
    const TPerformanceTimerScope timer(kConvertSingleLookupTimer);
    fLookup = aLookupSub;
    GroupByValue();
}

void TAdvancedSingleToClassKernConverter::GroupByValue() {
    fArray->Clear();
    TGPOSSingleList& items = fLookup->Items();
    for (TGPOSSingle* item : items) {
        TSingeAdjArrayRow* row = nullptr;
        // The first item with a value opens its row and later ones join it, so rows stand in order
        // of first appearance: values 10, 20, 10 give two rows, with two entries and one.
        if (!fArray->FindByValue(*item->fLayers, row)) {
            auto created = std::make_unique<TSingeAdjArrayRow>(*item->fLayers);
            row = created.get();
            fArray->Add(std::move(created));
        }
        row->fEntries.Add(std::make_unique<TSingleAdjArrayEntry>(item));
    }
    // The merged items go behind the items that stay, in row order.
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    std::unordered_set<const TGPOSSingle*> merged;
    std::vector<std::unique_ptr<TGPOSSingle>> created;
    for (TSingeAdjArrayRow* row : *fArray) {
        if (row->fEntries.Count() < kMinMergedRowEntries) {
            continue;
        }
        std::unique_ptr<TGlyphClass> glyphClass = classes.AddGlyphClass(TGlyphClassSource::gcsAuto, u"");
        for (const TSingleAdjArrayEntry* entry : row->fEntries) {
            TGlyphContainer* glyph = nullptr;
            if (entry->fEntry->fGlyphClass != nullptr &&
                entry->fEntry->fGlyphClass->TryGetPrimaryGlyph(glyph)) {
                glyphClass->AddGlyphByID(glyph->GlyphIndex());
            }
            merged.insert(entry->fEntry);
        }
        TGlyphClass* found = nullptr;
        // The class is handed over here, so found is the one to use from now on. A name is created
        // only when ForceByClass returns true.
        if (classes.ForceByClass(std::move(glyphClass), found)) {
            classes.CreateUniqueAutoClassName(found, kSingleClassPrefix);
        }
        auto item = std::make_unique<TGPOSSingle>(fFeatureSet, found);
        item->fLayers->Assign(*row->fLayers);
        created.push_back(std::move(item));
    }
    // The rows are dropped before the items, because their entries point at items that the loop
    // below deletes.
    fArray->Clear();
    // Going backwards keeps the indexes still to be visited valid, as a deletion shifts just the
    // items behind it.
    for (int32_t i = items.Count() - 1; i >= 0; --i) {
        if (merged.count(items.Items(i)) != 0) {
            items.Delete(i);
        }
    }
    for (std::unique_ptr<TGPOSSingle>& item : created) {
        items.Add(std::move(item));
    }
}

// ---------------------------------------------------------------------------------------------------
// TKernPairSearchTree

void TKernPairSearchTree::BuildFromLookup(TGPOSPairLookupSub* aLookup) {
    {
        const TPerformanceTimerScope timer(kSearchTreeClearTimer);
        Clear();
    }
    {
        const TPerformanceTimerScope timer(kSearchTreeSortLookupTimer);
        // Nodes are appended in item order, so the tree rests on this sort: it must bring pairs
        // with the same first glyph together and put glyph ids in ascending order, or
        // FindNodeByGlyph would miss nodes that exist.
        aLookup->SortItems();
    }
    TSearchTreeLevel1Node* current = nullptr;
    for (TGPOSPair* pair : aLookup->Items()) {
        TGlyphContainer* first = SingleGlyphOf(pair->ClassFirst());
        TGlyphContainer* second = SingleGlyphOf(pair->ClassSecond());
        // Pairs with a real class on either side stay out of the tree and so are never merged;
        // they remain in the lookup as they are.
        if (first == nullptr || second == nullptr) {
            continue;
        }
        if (current == nullptr || current->fGlyph != first) {
            fLevel1.push_back(std::make_unique<TSearchTreeLevel1Node>(first));
            current = fLevel1.back().get();
        }
        current->fLevel2.push_back(std::make_unique<TSearchTreeLevel2Node>(second, pair));
    }
}

bool TKernPairSearchTree::FindLevel1(const TGlyphContainer* aGlyph, TSearchTreeLevel1Node*& aNode) const {
    aNode = FindNodeByGlyph(fLevel1, aGlyph);
    return aNode != nullptr;
}

bool TKernPairSearchTree::FindPair(const TGlyphContainer* aLeftGlyph, const TGlyphContainer* aRightGlyph,
                                   TSearchTreeLevel2Node*& aNode) const {
    aNode = nullptr;
    TSearchTreeLevel1Node* level1 = nullptr;
    if (FindLevel1(aLeftGlyph, level1)) {
        aNode = FindNodeByGlyph(level1->fLevel2, aRightGlyph);
    }
    return aNode != nullptr;
}

void TKernPairSearchTree::Mark(TSearchTreeLevel1Node* aParent, TSearchTreeLevel2Node* aNode) {
    // The guard keeps fMarkedCount equal to the number of marked nodes even if a node is marked
    // twice; RemoveMarked skips a parent whose count is zero.
    if (!aNode->fMarked) {
        aNode->Mark();
        ++aParent->fMarkedCount;
    }
}

void TKernPairSearchTree::RemoveMarked() {
    for (auto level1 = fLevel1.rbegin(); level1 != fLevel1.rend(); ++level1) {
        TSearchTreeLevel1Node& node = **level1;
        if (node.fMarkedCount == 0) {
            continue;
        }
        // Erasing destroys the marked nodes, so no grid cell may still point at them; ExtractPairs
        // clears the cell's fData and fDataParent right after marking. The remaining nodes keep
        // their order, which the binary search needs.
        std::erase_if(node.fLevel2,
                      [](const std::unique_ptr<TSearchTreeLevel2Node>& aNode) { return aNode->fMarked; });
        node.fMarkedCount = 0;
    }
    // A parent goes once its last pair is merged. No remaining cell can refer to it, because a
    // cell that still has fData keeps that parent non-empty.
    std::erase_if(fLevel1,
                  [](const std::unique_ptr<TSearchTreeLevel1Node>& aNode) { return aNode->fLevel2.empty(); });
}

void TKernPairSearchTree::Clear() {
    fLevel1.clear();
}

void TKernPairSearchTree::AddPair() {}

// ---------------------------------------------------------------------------------------------------
// TKernGrid

TKernGridColumn* TKernGrid::AddRow(TFontKerningClass* aClass, TGlyphContainer* aGlyph) {
    fRows.fItems.push_back(std::make_unique<TKernGridColumn>(aClass, aGlyph));
    fRows.fItems.back()->fCodePoint = aGlyph->FirstCodePoint();
    ++fRowCount;
    return fRows.fItems.back().get();
}

TKernGridColumn* TKernGrid::AddColumn(TFontKerningClass* aClass, TGlyphContainer* aGlyph) {
    fColumns.fItems.push_back(std::make_unique<TKernGridColumn>(aClass, aGlyph));
    fColumns.fItems.back()->fCodePoint = aGlyph->FirstCodePoint();
    ++fColCount;
    return fColumns.fItems.back().get();
}

TKernGridCell* TKernGrid::AddCell(TKernGridColumn* aRow, TKernGridColumn* aCol) {
    fCells.push_back(std::make_unique<TKernGridCell>());
    TKernGridCell* cell = fCells.back().get();
    cell->fRow = aRow;
    cell->fCol = aCol;
    // Position carries meaning: a row's fCells[c] must be the cell under column c, and a column's
    // fCells[r] the one in row r. BuildGrid ensures this by adding cells row by row, left to
    // right, and HideColumn and HideRow move the cells along with the lines.
    aRow->fCells.push_back(cell);
    aCol->fCells.push_back(cell);
    return cell;
}

TKernGridColumn* TKernGrid::GetColumn(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= fColCount) {
        throw EKernConverterException(Format(u"Column index out of bounds (%d)", {aIndex}));
    }
    return fColumns.fItems[static_cast<size_t>(aIndex)].get();
}

TKernGridColumn* TKernGrid::GetRow(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= fRowCount) {
        throw EKernConverterException(Format(u"Row index out of bounds (%d)", {aIndex}));
    }
    return fRows.fItems[static_cast<size_t>(aIndex)].get();
}

void TKernGrid::CalculateWeights() {
    // A line's weight is the number of its marked cells that lie in visible lines of the other
    // direction. Hidden lines keep their old weight, but LowestWeightLine looks at visible ones
    // alone.
    const auto weigh = [](TKernGridColumns& aLines, int32_t aVisible, int32_t aCellsVisible) {
        aLines.fWeight = 0;
        for (int32_t i = 0; i < aVisible; ++i) {
            TKernGridColumn& line = *aLines.fItems[static_cast<size_t>(i)];
            line.fWeight = 0;
            for (int32_t c = 0; c < aCellsVisible; ++c) {
                line.fWeight += line.fCells[static_cast<size_t>(c)]->fMarked ? 1 : 0;
            }
            aLines.fWeight += line.fWeight;
        }
    };
    weigh(fColumns, fColCount, fRowCount);
    weigh(fRows, fRowCount, fColCount);
}

TKernGridColumn* TKernGrid::LowestWeightCol() const {
    return LowestWeightLine(fColumns, fColCount);
}

TKernGridColumn* TKernGrid::LowestWeightRow() const {
    return LowestWeightLine(fRows, fRowCount);
}

void TKernGrid::HideColumn(int32_t aIndex) {
    // Called for its range check: it throws before anything has moved, also for the -1 that
    // IndexOfLine gives for a column that is not visible.
    GetColumn(aIndex);
    // The column goes to the last visible place and the count then drops past it: A B C D with
    // index 1 gives A C D B, three visible. The cells of all rows, hidden ones too, move the same
    // way, so indexes still match after Reset.
    MoveForward(fColumns.fItems, aIndex, fColCount - 1);
    for (const std::unique_ptr<TKernGridColumn>& row : fRows.fItems) {
        MoveForward(row->fCells, aIndex, fColCount - 1);
    }
    --fColCount;
}

void TKernGrid::HideColumn(TKernGridColumn* aColumn) {
    HideColumn(IndexOfLine(fColumns, aColumn, fColCount));
}

void TKernGrid::HideRow(int32_t aIndex) {
    GetRow(aIndex);
    MoveForward(fRows.fItems, aIndex, fRowCount - 1);
    for (const std::unique_ptr<TKernGridColumn>& column : fColumns.fItems) {
        MoveForward(column->fCells, aIndex, fRowCount - 1);
    }
    --fRowCount;
}

void TKernGrid::HideRow(TKernGridColumn* aRow) {
    HideRow(IndexOfLine(fRows, aRow, fRowCount));
}

void TKernGrid::Reset() {
    // Hiding just moves lines behind the count, so restoring the counts shows the full grid again.
    // The lines keep their changed order, which is consistent because rows, columns and cells were
    // moved together.
    fColCount = static_cast<int32_t>(fColumns.fItems.size());
    fRowCount = static_cast<int32_t>(fRows.fItems.size());
}

void TKernGrid::ExtractPairs(std::vector<TGPOSPair*>& aPairs, TKernPairSearchTree& aTree) {
    for (int32_t r = 0; r < fRowCount; ++r) {
        const TKernGridColumn& row = *fRows.fItems[static_cast<size_t>(r)];
        for (int32_t c = 0; c < fColCount; ++c) {
            TKernGridCell* cell = row.fCells[static_cast<size_t>(c)];
            if (cell->fPair == nullptr) {
                continue;
            }
            aPairs.push_back(cell->fPair);
            // Emptying the cell takes the pair out of later counts and marks, so it enters aPairs
            // once; RemoveMergedPairs deletes from that list and depends on this.
            cell->fPair = nullptr;
            if (cell->fData != nullptr) {
                aTree.Mark(cell->fDataParent, cell->fData);
            }
            cell->fData = nullptr;
            cell->fDataParent = nullptr;
        }
    }
}

void TKernGrid::Clear() {
    fCells.clear();
    fColumns.fItems.clear();
    fRows.fItems.clear();
    fColumns.fWeight = 0;
    fRows.fWeight = 0;
    fColCount = 0;
    fRowCount = 0;
}

// ---------------------------------------------------------------------------------------------------
// TValuePair, TValuePairList

TValuePair::TValuePair(const TGPOSValueLayers& aValue1, const TGPOSValueLayers& aValue2)
    : fLayers1(std::make_unique<TGPOSValueLayers>(aValue1.fFeatureSet)),
      fLayers2(std::make_unique<TGPOSValueLayers>(aValue2.fFeatureSet)) {
    // The values are copied, so the entry can still serve as the pattern for a new TGPOSPair after
    // ExtractPairs has emptied the cells it was counted from.
    fLayers1->Assign(aValue1);
    fLayers2->Assign(aValue2);
    const TGPOSValueLayerMasterPrimary* default1 = aValue1.DefaultMaster();
    const TGPOSValueLayerMasterPrimary* default2 = aValue2.DefaultMaster();
    fValue1 = std::make_unique<TOTGPOSValue>(default1 != nullptr ? *default1->Value() : TOTGPOSValue());
    fValue2 = std::make_unique<TOTGPOSValue>(default2 != nullptr ? *default2->Value() : TOTGPOSValue());
}

TValuePair::~TValuePair() = default;

bool TValuePairList::Find(const TGPOSValueLayers& aValue1, const TGPOSValueLayers& aValue2,
                          TValuePair*& aPair) const {
    for (TValuePair* entry : *this) {
        if (SameLayerValues(*entry->fLayers1, aValue1) && SameLayerValues(*entry->fLayers2, aValue2)) {
            aPair = entry;
            return true;
        }
    }
    aPair = nullptr;
    return false;
}

void TValuePairList::Reference(const TGPOSValueLayers& aValue1, const TGPOSValueLayers& aValue2) {
    TValuePair* entry = nullptr;
    if (!Find(aValue1, aValue2, entry)) {
        auto created = std::make_unique<TValuePair>(aValue1, aValue2);
        entry = created.get();
        Add(std::move(created));
    }
    ++entry->fCount;
}

void TValuePairList::SortByCountHighToLow() {
    // High counts come first, so ProcessGrid finds the most frequent value pair at index 0. The
    // sort is stable, which leaves ties in the order they were first met: counts 4, 9, 4 become 9,
    // 4, 4.
    StableSort([](TValuePair* const& a, TValuePair* const& b) {
        return a->fCount > b->fCount ? -1 : (a->fCount < b->fCount ? 1 : 0);
    });
}

// ---------------------------------------------------------------------------------------------------
// TAdvancedPairToClassKernConverter

TAdvancedPairToClassKernConverter::TAdvancedPairToClassKernConverter(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractKernConverter(aFeatureSet), fSearchTree(std::make_unique<TKernPairSearchTree>()),
      fGrid(std::make_unique<TKernGrid>()),
      fClassesLeft(std::make_unique<TFontKerningClasses>(aFeatureSet->FontContainer())),
      fClassesRight(std::make_unique<TFontKerningClasses>(aFeatureSet->FontContainer())) {}

TAdvancedPairToClassKernConverter::~TAdvancedPairToClassKernConverter() = default;

void TAdvancedPairToClassKernConverter::ConvertPairLookupSub(TGPOSPairLookupSub* aLookupSub) {
    fLookup = aLookupSub;
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    classes.BeginFastGlyphId();
    try {
        BuildCandidateClasses();
        RemoveMergedPairs();
    } catch (...) {
        // The fast glyph id mode is ended on this path too, and both lists are emptied so that the
        // next subtable does not start with pairs of this one.
        classes.EndFastGlyphId();
        fMerged.clear();
        fCreated.clear();
        throw;
    }
    classes.EndFastGlyphId();
}

void TAdvancedPairToClassKernConverter::BuildCandidateClasses() {
    fClassesLeft->Clear();
    fClassesRight->Clear();
    TGlyphContainerList firsts;
    TGlyphContainerList seconds;
    // Flags by glyph index let a glyph into a list once, however many pairs it takes part in. A
    // glyph may be in both lists, as first and second sides are tracked apart.
    std::vector<bool> seenFirst(static_cast<size_t>(fFontContainer->Count()), false);
    std::vector<bool> seenSecond(seenFirst.size(), false);
    const auto collect = [](TGlyphContainer* aGlyph, std::vector<bool>& aSeen, TGlyphContainerList& aList) {
        if (aGlyph != nullptr && aGlyph->GlyphIndex() >= 0 &&
            static_cast<size_t>(aGlyph->GlyphIndex()) < aSeen.size() &&
            !aSeen[static_cast<size_t>(aGlyph->GlyphIndex())]) {
            aSeen[static_cast<size_t>(aGlyph->GlyphIndex())] = true;
            aList.Add(aGlyph);
        }
    };
    for (const TGPOSPair* pair : fLookup->Items()) {
        collect(SingleGlyphOf(pair->ClassFirst()), seenFirst, firsts);
        collect(SingleGlyphOf(pair->ClassSecond()), seenSecond, seconds);
    }
    // Sorting brings equal bearings together, which the grouping below needs because it compares a
    // glyph with just the one before it. Firsts go by right bearing and seconds by left bearing,
    // the sides that face each other in a left-to-right pair.
    firsts.SortByRSB();
    seconds.SortByLSB();
    const auto group = [](const TGlyphContainerList& aGlyphs, bool aRight, TFontKerningClasses& aGroups) {
        int32_t previous = 0;
        TFontKerningClass* current = nullptr;
        for (TGlyphContainer* glyph : aGlyphs) {
            const int32_t bearing = DefaultSideBearing(glyph, aRight);
            // Bearings 10, 10, 12 give two groups, of two glyphs and one. The null test opens the
            // first group even when its bearing equals the initial 0 of previous.
            if (current == nullptr || bearing != previous) {
                auto created = std::make_unique<TFontKerningClass>();
                current = created.get();
                aGroups.Add(std::move(created));
            }
            current->fGlyphs.Add(glyph);
            previous = bearing;
        }
    };
    group(firsts, true, *fClassesLeft);
    group(seconds, false, *fClassesRight);
    ProcessClassCombinations();
}

void TAdvancedPairToClassKernConverter::ProcessClassCombinations() {
    {
        const TPerformanceTimerScope timer(kBuildSearchTreeTimer);
        fSearchTree->BuildFromLookup(fLookup);
    }
    // The right group of every second glyph: a grid without a pair merges nothing, so a left group is
    // laid out only against the right groups its glyphs kern.
    std::vector<int32_t> rightGroupOf(static_cast<size_t>(fFontContainer->Count()), -1);
    for (int32_t r = 0; r < fClassesRight->Count(); ++r) {
        for (TGlyphContainer* glyph : fClassesRight->Items(r)->fGlyphs) {
            rightGroupOf[static_cast<size_t>(glyph->GlyphIndex())] = r;
        }
    }
    std::vector<bool> kerned(static_cast<size_t>(fClassesRight->Count()), false);
    for (TFontKerningClass* left : *fClassesLeft) {
        // The flags are worked out before the left group's grids run, as BuildGroupsFromGrid
        // removes nodes from the tree. They stay right meanwhile, because a grid takes pairs of
        // its own right group alone.
        std::fill(kerned.begin(), kerned.end(), false);
        for (TGlyphContainer* glyph : left->fGlyphs) {
            TSearchTreeLevel1Node* row = nullptr;
            if (fSearchTree->FindLevel1(glyph, row)) {
                for (const std::unique_ptr<TSearchTreeLevel2Node>& node : row->fLevel2) {
                    const int32_t group = rightGroupOf[static_cast<size_t>(node->fGlyph->GlyphIndex())];
                    if (group >= 0) {
                        kerned[static_cast<size_t>(group)] = true;
                    }
                }
            }
        }
        for (int32_t r = 0; r < fClassesRight->Count(); ++r) {
            if (!kerned[static_cast<size_t>(r)]) {
                continue;
            }
            TFontKerningClass* right = fClassesRight->Items(r);
            {
                const TPerformanceTimerScope timer(kBuildGridTimer);
                BuildGrid(left, right);
            }
            const TPerformanceTimerScope timer(kProcessGridTimer);
            ProcessGrid();
        }
    }
    // The last grid's cells still point into the tree and at the lookup's pairs, some of which
    // RemoveMergedPairs is about to delete, so they are dropped here.
    fGrid->Clear();
}

void TAdvancedPairToClassKernConverter::BuildGrid(TFontKerningClass* aLeft, TFontKerningClass* aRight) {
    fGrid->Clear();
    for (TGlyphContainer* first : aLeft->fGlyphs) {
        TKernGridColumn* row = fGrid->AddRow(aLeft, first);
        TSearchTreeLevel1Node* level1 = nullptr;
        fSearchTree->FindLevel1(first, level1);
        for (int32_t c = 0; c < aRight->fGlyphs.Count(); ++c) {
            TGlyphContainer* second = aRight->fGlyphs.Items(c);
            // Columns are created along with the first row and reused by position for the others,
            // so every row gets its cells in the same column order.
            TKernGridColumn* column = row == fGrid->fRows.fItems.front().get()
                                          ? fGrid->AddColumn(aRight, second)
                                          : fGrid->fColumns.fItems[static_cast<size_t>(c)].get();
            // A combination without a pair still gets a cell, left empty; otherwise cell and
            // column indexes would drift apart.
            TKernGridCell* cell = fGrid->AddCell(row, column);
            TSearchTreeLevel2Node* node =
                level1 != nullptr ? FindNodeByGlyph(level1->fLevel2, second) : nullptr;
            if (node != nullptr) {
                cell->fPair = node->fPair;
                cell->fData = node;
                cell->fDataParent = level1;
            }
        }
    }
}

void TAdvancedPairToClassKernConverter::ProcessGrid() {
    TValuePairList valuePairs;
    for (;;) {
        // A round takes one rectangle out of the grid. Reset brings back the lines hidden in the
        // round before, so their remaining pairs are counted again; the loop ends when the
        // commonest value pair is left in fewer than four cells.
        fGrid->Reset();
        CalculateReferences(valuePairs);
        if (valuePairs.Count() == 0 || valuePairs.Items(0)->fCount < kMinMergedValuePairCount) {
            return;
        }
        const TValuePair& valuePair = *valuePairs.Items(0);
        MarkGrid(valuePair);
        DoAlgorithm();
        const TPerformanceTimerScope timer(kBuildGroupsFromGridTimer);
        BuildGroupsFromGrid(valuePair);
    }
}

void TAdvancedPairToClassKernConverter::CalculateReferences(TValuePairList& aList) {
    aList.Clear();
    for (const std::unique_ptr<TKernGridCell>& cell : fGrid->fCells) {
        if (cell->fPair != nullptr) {
            aList.Reference(*cell->fPair->fLayersFirst, *cell->fPair->fLayersSecond);
        }
    }
    aList.SortByCountHighToLow();
}

void TAdvancedPairToClassKernConverter::MarkGrid(const TValuePair& aValuePair) {
    for (const std::unique_ptr<TKernGridCell>& cell : fGrid->fCells) {
        // The mark is assigned for all cells, which also wipes the marks of the round before. An
        // empty cell is unmarked and therefore counts against its row and column in DoAlgorithm.
        cell->fMarked = cell->fPair != nullptr &&
                        SameLayerValues(*cell->fPair->fLayersFirst, *aValuePair.fLayers1) &&
                        SameLayerValues(*cell->fPair->fLayersSecond, *aValuePair.fLayers2);
    }
}

void TAdvancedPairToClassKernConverter::DoAlgorithm() {
    TKernGrid& grid = *fGrid;
    for (;;) {
        grid.CalculateWeights();
        // Done when the marked cells in visible lines reach the cell count, so that no visible
        // cell lacks the value pair. With 3 by 3 glyphs and one unmarked cell, 8 is not 9, so a
        // line through that cell is hidden; the 6 cells left are all marked.
        if (grid.TotalColWeight() == grid.CellCount() && grid.TotalRowWeight() == grid.CellCount()) {
            return;
        }
        TKernGridColumn* column = grid.LowestWeightCol();
        TKernGridColumn* row = grid.LowestWeightRow();
        // The weaker candidate goes; on equal weight it is the one with the higher code point, or
        // the row if those are equal too. Weights are plain counts, whatever the lengths of the
        // lines. Marked cells remain at the end, since a line holding the last marks is not the
        // weakest while some other line has none; so a round of ProcessGrid takes at least one
        // pair and the loop there ends.
        if (column->fWeight < row->fWeight ||
            (column->fWeight == row->fWeight && row->fCodePoint < column->fCodePoint)) {
            grid.HideColumn(column);
        } else {
            grid.HideRow(row);
        }
    }
}

TGlyphClass* TAdvancedPairToClassKernConverter::ClassOfLines(const std::vector<TKernGridColumn*>& aLines) {
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    if (aLines.size() == 1) {
        return classes.ForceByGlyphId(aLines.front()->fGlyph->GlyphIndex());
    }
    std::unique_ptr<TGlyphClass> glyphClass = classes.AddGlyphClass(TGlyphClassSource::gcsAuto, u"");
    for (const TKernGridColumn* line : aLines) {
        glyphClass->AddGlyphByID(line->fGlyph->GlyphIndex());
    }
    // Lines come in bearing order, changed further by hiding. Sorting by glyph id makes the class
    // depend on its glyphs alone before ForceByClass is asked for it.
    glyphClass->SortByGlyphId();
    TGlyphClass* found = nullptr;
    if (classes.ForceByClass(std::move(glyphClass), found)) {
        classes.CreateUniqueAutoClassName(found, kPairClassPrefix);
    }
    return found;
}

void TAdvancedPairToClassKernConverter::BuildGroupsFromGrid(const TValuePair& aValuePair) {
    // ExtractPairs marks the nodes that RemoveMarked then destroys, so the two calls belong
    // together in this order. The lines stay in the grid, which is why the visible rows and
    // columns can still be read below.
    fGrid->ExtractPairs(fMerged, *fSearchTree);
    fSearchTree->RemoveMarked();
    std::vector<TKernGridColumn*> columns;
    for (int32_t c = 0; c < fGrid->fColCount; ++c) {
        columns.push_back(fGrid->GetColumn(c));
    }
    std::vector<TKernGridColumn*> rows;
    for (int32_t r = 0; r < fGrid->fRowCount; ++r) {
        rows.push_back(fGrid->GetRow(r));
    }
    // Columns hold the second glyphs and rows the first. The visible grid is full, so one class
    // pair stands for rows times columns glyph pairs: 3 rows and 2 columns replace 6 pairs.
    TGlyphClass* second = ClassOfLines(columns);
    TGlyphClass* first = ClassOfLines(rows);
    auto pair = std::make_unique<TGPOSPair>(fFeatureSet, first, second);
    pair->fLayersFirst->Assign(*aValuePair.fLayers1);
    pair->fLayersSecond->Assign(*aValuePair.fLayers2);
    fCreated.push_back(std::move(pair));
}

void TAdvancedPairToClassKernConverter::RemoveMergedPairs() {
    TGPOSPairList& items = fLookup->Items();
    const std::unordered_set<const TGPOSPair*> merged(fMerged.begin(), fMerged.end());
    // One pass instead of a deletion per pair: the list keeps the pairs that stay in their order.
    std::vector<TGPOSPair*> kept;
    kept.reserve(static_cast<size_t>(items.Count()));
    for (TGPOSPair* pair : items) {
        if (merged.count(pair) == 0) {
            kept.push_back(pair);
        }
    }
    // Ownership is switched off so that Clear forgets the pairs without deleting them, then
    // restored before the kept ones go back in. If the list is not an owner, the merged pairs are
    // not deleted here either.
    const bool owns = items.OwnsObjects();
    items.SetOwnsObjects(false);
    items.Clear();
    items.SetOwnsObjects(owns);
    items.SetCapacity(static_cast<int32_t>(kept.size() + fCreated.size()));
    for (TGPOSPair* pair : kept) {
        items.Add(pair);
    }
    if (owns) {
        // The merged pairs are no longer in the lookup's list, so they are deleted by hand.
        // fMerged holds each of them once, so none is deleted twice.
        for (TGPOSPair* pair : fMerged) {
            delete pair;
        }
    }
    for (std::unique_ptr<TGPOSPair>& pair : fCreated) {
        items.Add(std::move(pair));
    }
    // Both lists serve one subtable: fMerged may now hold pointers to deleted pairs and fCreated
    // holds moved-out ones, so they are emptied before the next.
    fMerged.clear();
    fCreated.clear();
}

} // namespace qm
