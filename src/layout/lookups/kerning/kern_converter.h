#pragma once
// The kern converters turn flat positioning data (one item per glyph or glyph pair) into class data:
// items with the same value become one item of an automatic glyph class. TAbstractKernConverter walks
// a feature set's positioning lookups; TAdvancedSingleToClassKernConverter merges single adjustments.
//
// TAdvancedPairToClassKernConverter merges glyph pairs: glyphs of equal side bearings form candidate
// groups, every left group against every right group is laid out as a grid of glyph pairs, and the
// grid is narrowed down, line by line, to a rectangle whose pairs all carry the most frequent values;
// that rectangle becomes one pair of two automatic classes.
//
// Items are grouped by their whole value layer set, every master included, and a merged item takes
// copies of all those layers: grouping by the default master alone would give glyphs whose other
// masters differ one value.

#include "foundation/base_object.h"
#include "rtl/exceptions.h"
#include "rtl/lists.h"

#include <memory>
#include <vector>

namespace qm {

class TFontContainer;
class TFontKerningClass;
class TFontKerningClasses;
class TGlyphClass;
class TGlyphContainer;
class TGPOSPair;
class TGPOSPairLookup;
class TGPOSPairLookupSub;
class TGPOSSingle;
class TGPOSSingleLookup;
class TGPOSSingleLookupSub;
class TGPOSValueLayers;
class TOTGPOSValue;
class TOpenTypeFeatureSet;

QM_DECLARE_EXCEPTION(EKernConverterException, Exception)

class TAbstractKernConverter : public TObjectEx {
    QM_CLASS(TAbstractKernConverter, TObjectEx, .LogTagName = u"KernConverter",
             .Exception = &ExceptionClassOf<EKernConverterException>)
public:
    explicit TAbstractKernConverter(TOpenTypeFeatureSet* aFeatureSet);
    ~TAbstractKernConverter() override;

    // ConvertLookups, then the hook.
    void Convert();
    // Every GPOS single and pair adjustment lookup of the feature set in list order, each sorted
    // afterwards; other lookups are left alone.
    virtual void ConvertLookups();
    // Run after ConvertLookups; empty.
    virtual void AfterConvertLookups();
    // Nothing here.
    virtual void ConvertPairLookupSub(TGPOSPairLookupSub* aLookupSub);
    virtual void ConvertSingleLookupSub(TGPOSSingleLookupSub* aLookupSub);
    // Every subtable of the lookup in order.
    virtual void ConvertPairLookup(TGPOSPairLookup* aLookup);
    virtual void ConvertSingleLookup(TGPOSSingleLookup* aLookup);

protected:
    TFontContainer* fFontContainer;
    TOpenTypeFeatureSet* fFeatureSet;
};

// One item of a row (not owned).
class TSingleAdjArrayEntry : public TObjectEx {
    QM_CLASS(TSingleAdjArrayEntry, TObjectEx)
public:
    explicit TSingleAdjArrayEntry(TGPOSSingle* aEntry) : fEntry(aEntry) {}
    ~TSingleAdjArrayEntry() override;
    TGPOSSingle* fEntry;
};

class TSingleAdjArrayEntries : public TObjectList<TSingleAdjArrayEntry> {};

// The items of one value: fValue is the default master's value, fLayers a copy of the whole set.
class TSingeAdjArrayRow : public TObjectEx {
    QM_CLASS(TSingeAdjArrayRow, TObjectEx)
public:
    explicit TSingeAdjArrayRow(const TGPOSValueLayers& aLayers);
    ~TSingeAdjArrayRow() override;
    std::unique_ptr<TOTGPOSValue> fValue;
    std::unique_ptr<TGPOSValueLayers> fLayers;
    TSingleAdjArrayEntries fEntries;
};

class TSingeAdjArray : public TObjectList<TSingeAdjArrayRow> {
public:
    // The first row whose layers hold the same values in every master.
    bool FindByValue(const TGPOSValueLayers& aValue, TSingeAdjArrayRow*& aRow) const;
};

class TAdvancedSingleToClassKernConverter : public TAbstractKernConverter {
    QM_CLASS(TAdvancedSingleToClassKernConverter, TAbstractKernConverter)
public:
    explicit TAdvancedSingleToClassKernConverter(TOpenTypeFeatureSet* aFeatureSet);
    ~TAdvancedSingleToClassKernConverter() override;

    // Items of one value, four or more, become one item of a class of their glyphs ("SingleClass"),
    // appended to the subtable; a class of the same glyphs that exists is used.
    void ConvertSingleLookupSub(TGPOSSingleLookupSub* aLookupSub) override;

private:
    void GroupByValue();

    TGPOSSingleLookupSub* fLookup = nullptr;
    std::unique_ptr<TSingeAdjArray> fArray;
};

// The glyph pairs of a subtable (pairs of two one-glyph classes) by first, then second glyph index.
class TSearchTreeLevel2Node {
public:
    TSearchTreeLevel2Node(TGlyphContainer* aGlyph, TGPOSPair* aPair) : fGlyph(aGlyph), fPair(aPair) {}
    void Mark() { fMarked = true; }

    TGlyphContainer* fGlyph;
    TGPOSPair* fPair;
    bool fMarked = false;
};

class TSearchTreeLevel1Node {
public:
    explicit TSearchTreeLevel1Node(TGlyphContainer* aGlyph) : fGlyph(aGlyph) {}

    TGlyphContainer* fGlyph;
    // Sorted by glyph index; each node stays where it was allocated, so grid cells can point at it.
    std::vector<std::unique_ptr<TSearchTreeLevel2Node>> fLevel2;
    // How many of fLevel2 are marked, so that RemoveMarked passes by the nodes without any.
    int32_t fMarkedCount = 0;
};

class TKernPairSearchTree {
public:
    // Sorts the subtable's pairs and indexes those of two one-glyph classes with a glyph.
    void BuildFromLookup(TGPOSPairLookupSub* aLookup);
    // Two binary searches by glyph index.
    bool FindPair(const TGlyphContainer* aLeftGlyph, const TGlyphContainer* aRightGlyph,
                  TSearchTreeLevel2Node*& aNode) const;
    // Marks the node; RemoveMarked then drops it.
    void Mark(TSearchTreeLevel1Node* aParent, TSearchTreeLevel2Node* aNode);
    void RemoveMarked();
    void Clear();
    // Nothing: the tree is built from a subtable only.
    void AddPair();
    bool FindLevel1(const TGlyphContainer* aGlyph, TSearchTreeLevel1Node*& aNode) const;

    std::vector<std::unique_ptr<TSearchTreeLevel1Node>> fLevel1;
};

class TKernGridColumn;

class TKernGridCell {
public:
    TKernGridColumn* fCol = nullptr;
    bool fMarked = false;
    TGPOSPair* fPair = nullptr;
    TSearchTreeLevel2Node* fData = nullptr;
    TSearchTreeLevel1Node* fDataParent = nullptr;
    TKernGridColumn* fRow = nullptr;
};

// A row (first glyph) or a column (second glyph) of the grid: a row's cells in column order, a
// column's cells in row order.
class TKernGridColumn {
public:
    TKernGridColumn(TFontKerningClass* aClass, TGlyphContainer* aGlyph) : fClass(aClass), fGlyph(aGlyph) {}

    TFontKerningClass* fClass;
    TGlyphContainer* fGlyph;
    std::vector<TKernGridCell*> fCells;
    int32_t fWeight = 0;
    // The glyph's first code point, -1 when unmapped: the tie-break between lines of equal weight.
    int32_t fCodePoint = -1;
};

class TKernGridColumns {
public:
    std::vector<std::unique_ptr<TKernGridColumn>> fItems;
    // The total weight of the visible lines.
    int32_t fWeight = 0;
};

class TKernGrid {
public:
    TKernGridColumn* AddRow(TFontKerningClass* aClass, TGlyphContainer* aGlyph);
    TKernGridColumn* AddColumn(TFontKerningClass* aClass, TGlyphContainer* aGlyph);
    TKernGridCell* AddCell(TKernGridColumn* aRow, TKernGridColumn* aCol);
    // A visible line; raises "Column index out of bounds (%d)" / "Row index out of bounds (%d)".
    TKernGridColumn* GetColumn(int32_t aIndex) const;
    TKernGridColumn* GetRow(int32_t aIndex) const;
    int32_t CellCount() const { return fColCount * fRowCount; }
    int32_t TotalColWeight() const { return fColumns.fWeight; }
    int32_t TotalRowWeight() const { return fRows.fWeight; }
    // The marked cells of every visible line among the visible cells.
    void CalculateWeights();
    // The visible line of lowest weight; of equal weights the one of the greater code point, then the
    // earlier. Null when nothing is visible.
    TKernGridColumn* LowestWeightCol() const;
    TKernGridColumn* LowestWeightRow() const;
    // Moves the line, and its cell in every line across, to the last visible place and hides it.
    void HideColumn(int32_t aIndex);
    void HideColumn(TKernGridColumn* aColumn);
    void HideRow(int32_t aIndex);
    void HideRow(TKernGridColumn* aRow);
    void Reset();
    // The pairs of the visible cells, row by row; their search tree nodes are marked.
    void ExtractPairs(std::vector<TGPOSPair*>& aPairs, TKernPairSearchTree& aTree);
    void Clear();

    std::vector<std::unique_ptr<TKernGridCell>> fCells;
    TKernGridColumns fColumns;
    TKernGridColumns fRows;
    int32_t fColCount = 0;
    int32_t fRowCount = 0;
};

// The values of both sides, as layer sets of every master, and how many grid cells carry them.
class TValuePair {
public:
    TValuePair(const TGPOSValueLayers& aValue1, const TGPOSValueLayers& aValue2);
    ~TValuePair();
    // The default master's values.
    std::unique_ptr<TOTGPOSValue> fValue1;
    std::unique_ptr<TOTGPOSValue> fValue2;
    std::unique_ptr<TGPOSValueLayers> fLayers1;
    std::unique_ptr<TGPOSValueLayers> fLayers2;
    int32_t fCount = 0;
};

class TValuePairList : public TObjectList<TValuePair> {
public:
    // The entry of these layer sets (every master alike), appended when missing; its count plus one.
    void Reference(const TGPOSValueLayers& aValue1, const TGPOSValueLayers& aValue2);
    bool Find(const TGPOSValueLayers& aValue1, const TGPOSValueLayers& aValue2, TValuePair*& aPair) const;
    // Highest count first; equal counts in the order they were first seen.
    void SortByCountHighToLow();
};

class TAdvancedPairToClassKernConverter : public TAbstractKernConverter {
    QM_CLASS(TAdvancedPairToClassKernConverter, TAbstractKernConverter,
             .LogTagName = u"DEBUG:CONVERT-SORTING")
public:
    explicit TAdvancedPairToClassKernConverter(TOpenTypeFeatureSet* aFeatureSet);
    ~TAdvancedPairToClassKernConverter() override;

    // Glyph pairs of one value pair, four or more in a rectangle of a grid, become one pair of
    // automatic classes ("PairClass"), appended to the subtable.
    void ConvertPairLookupSub(TGPOSPairLookupSub* aLookupSub) override;

    const TFontKerningClasses& ClassesLeft() const { return *fClassesLeft; }
    const TFontKerningClasses& ClassesRight() const { return *fClassesRight; }

private:
    void BuildCandidateClasses();
    void ProcessClassCombinations();
    void BuildGrid(TFontKerningClass* aLeft, TFontKerningClass* aRight);
    void ProcessGrid();
    void CalculateReferences(TValuePairList& aList);
    void MarkGrid(const TValuePair& aValuePair);
    void DoAlgorithm();
    void BuildGroupsFromGrid(const TValuePair& aValuePair);
    // The one-glyph class of a single line, else an automatic class of the lines' glyphs by glyph id.
    TGlyphClass* ClassOfLines(const std::vector<TKernGridColumn*>& aLines);
    void RemoveMergedPairs();

    std::unique_ptr<TKernPairSearchTree> fSearchTree;
    std::unique_ptr<TKernGrid> fGrid;
    TGPOSPairLookupSub* fLookup = nullptr;
    std::unique_ptr<TFontKerningClasses> fClassesLeft;
    std::unique_ptr<TFontKerningClasses> fClassesRight;
    // The pairs taken out of the subtable and the class pairs that replace them, applied at the end:
    // the grids read only the search tree, so one pass over the subtable's list does for all merges.
    std::vector<TGPOSPair*> fMerged;
    std::vector<std::unique_ptr<TGPOSPair>> fCreated;
};

} // namespace qm
