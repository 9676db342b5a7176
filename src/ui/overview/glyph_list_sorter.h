#pragma once
// How the rows of a result set reach the glyph grid: TGroupedVirtualResultSet cuts them into groups by
// one group column, and TGlyphListViewSorter turns those into the grid's groups of items, captioned,
// and orders groups and items through its comparer. The grid lays out and paints what the sorter
// holds; grouping, sorting and captions need nothing of the grid.

#include "foundation/base_object.h"
#include "rtl/lists.h"
#include "ui/overview/result_set.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

enum class TGroupColumn : uint8_t {
    gcNone,
    gcDefaultGroup,
    gcAdvanceWidth,
    gcLeftSideBearing,
    gcRightSideBearing
};
enum class TSortColumn : uint8_t {
    scGlyphIndex,
    scCodePoint,
    scGlyphName,
    scAdvanceWidth,
    scLeftSideBearing,
    scRightSideBearing
};
enum class TSortDirection : uint8_t { sdAscending, sdDescending };

// Each group a view of rows of the source, which owns them.
class TGroupedVirtualResultSet : public TObjectEx, public TObjectList<TVirtualResultSet> {
    QM_CLASS(TGroupedVirtualResultSet, TObjectEx)
public:
    // aResultSet (not owned) outlives the grouping.
    explicit TGroupedVirtualResultSet(TResultSet* aResultSet) : fResultSet(aResultSet) {}

    // Replaces the groups: none without rows; else one for gcNone, one per group id for gcDefaultGroup,
    // one per ten units of the metric (floor(v / 10)) for the metric columns, in the order found.
    void GroupBy(TGroupColumn aColumn);
    std::u16string GetGroupCaption(int32_t aIndex) const;

    TGroupColumn GroupColumn() const { return fGroupColumn; }
    TResultSet* ResultSet() const { return fResultSet; }
    int32_t GroupCount() const { return fResultSet->Groups().Count(); }
    bool HasGrouping() const { return fResultSet->Groups().HasGrouping(); }
    const std::u16string& Name() const { return fResultSet->Groups().Name(); }

private:
    void GroupByMetric(const TVirtualResultSet& aRows, int32_t (TRow::*aMetric)() const);

    TGroupColumn fGroupColumn = TGroupColumn::gcDefaultGroup;
    TResultSet* fResultSet;
};

// One group of the grid: its caption, its data (its first row; null for the empty group of an empty
// result set) and its items.
struct TGlyphListViewGroup {
    std::u16string Caption;
    TRow* Data = nullptr;
    TList<TRow*> Items;
};

class TGlyphListViewSorter;

class TAbstractGlyphListViewSortComparer : public TObjectEx {
    QM_CLASS(TAbstractGlyphListViewSortComparer, TObjectEx)
public:
    // Both answer 0 here.
    virtual int32_t DoItemCompare(const TGlyphListViewSorter& aSender, TSortColumn aColumn,
                                  const TGlyphListViewGroup& aGroup, TRow* aRow1, TRow* aRow2,
                                  bool& aDoDefault);
    virtual int32_t DoGroupCompare(const TGlyphListViewSorter& aSender, TRow* aRow1, TRow* aRow2);

    // What the sorter orders by: the rows out of the items and groups, into the virtual ones.
    int32_t ItemCompare(const TGlyphListViewSorter& aSender, const TGlyphListViewGroup& aGroup, TRow* aRow1,
                        TRow* aRow2);
    int32_t GroupCompare(const TGlyphListViewSorter& aSender, const TGlyphListViewGroup& aGroup1,
                         const TGlyphListViewGroup& aGroup2);
};

// Groups by the sorter's group column, items by its sort column, then by glyph index, then by code
// point, so that distinct rows never tie; each negated for a descending direction.
class TGlyphListViewSortComparer : public TAbstractGlyphListViewSortComparer {
    QM_CLASS(TGlyphListViewSortComparer, TAbstractGlyphListViewSortComparer)
public:
    int32_t DoItemCompare(const TGlyphListViewSorter& aSender, TSortColumn aColumn,
                          const TGlyphListViewGroup& aGroup, TRow* aRow1, TRow* aRow2,
                          bool& aDoDefault) override;
    int32_t DoGroupCompare(const TGlyphListViewSorter& aSender, TRow* aRow1, TRow* aRow2) override;
};

class TGlyphListViewSorter : public TObjectEx {
    QM_CLASS(TGlyphListViewSorter, TObjectEx)
public:
    TGlyphListViewSorter();
    TGlyphListViewSorter(const TGlyphListViewSorter&) = delete;
    TGlyphListViewSorter& operator=(const TGlyphListViewSorter&) = delete;
    ~TGlyphListViewSorter() override;

    // The result set the groups show (not owned; null: none); rebuilds.
    void SetResultSet(TResultSet* aResultSet);
    TResultSet* ResultSet() const { return fResultSet; }
    // Rebuild.
    void Refresh() { Rebuild(); }
    // Groups the result set again into the grid's groups and items, then orders them; the ordering and
    // the change notice also follow a failed grouping.
    void Rebuild();

    TGroupColumn GroupColumn() const { return fGroupColumn; }
    // When different: store and rebuild.
    void SetGroupColumn(TGroupColumn aValue);
    TSortColumn SortColumn() const { return fSortColumn; }
    // These three, when different: store and order again, without regrouping.
    void SetSortColumn(TSortColumn aValue);
    TSortDirection ItemSortDirection() const { return fItemSortDirection; }
    void SetItemSortDirection(TSortDirection aValue);
    TSortDirection GroupSortDirection() const { return fGroupSortDirection; }
    void SetGroupSortDirection(TSortDirection aValue);
    TAbstractGlyphListViewSortComparer* Comparer() const { return fComparer.get(); }
    // Null: groups and items stay in the order they were added.
    void SetComparer(std::unique_ptr<TAbstractGlyphListViewSortComparer> aValue);
    // The last rebuild found a result set with its own grouping.
    bool HasDefault() const { return fHasDefault; }

    const TObjectList<TGlyphListViewGroup>& Groups() const { return fGroups; }
    // After every rebuild and re-sort: the grid lays out again.
    std::function<void()> fOnChange;

private:
    void DoRebuild();
    void SortGroupsAndItems();

    bool fHasDefault = false;
    TGroupColumn fGroupColumn = TGroupColumn::gcDefaultGroup;
    TSortDirection fGroupSortDirection = TSortDirection::sdAscending;
    TSortDirection fItemSortDirection = TSortDirection::sdAscending;
    TSortColumn fSortColumn = TSortColumn::scGlyphIndex;
    std::unique_ptr<TAbstractGlyphListViewSortComparer> fComparer;
    TResultSet* fResultSet = nullptr;
    std::unique_ptr<TGroupedVirtualResultSet> fGroupSet;
    TObjectList<TGlyphListViewGroup> fGroups;
};

} // namespace qm
