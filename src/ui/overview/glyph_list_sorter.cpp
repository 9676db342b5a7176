/*
 * Cuts the rows of a result set into groups, copies them into captioned group objects and orders
 * both levels. A rebuild runs in a fixed sequence: clear the groups, group the rows, fill the
 * group objects, sort, then call fOnChange. A change of sort column or direction enters at the
 * sort step, so the group objects and their captions stay. The groups hold plain row pointers into
 * the result set, which must therefore outlive them. The comparer reads the active columns and
 * directions back from the sorter it is given, so these fields must be set before sorting starts.
 */
#include "ui/overview/glyph_list_sorter.h"

#include "foundation/performance_manager.h"
#include "rtl/format.h"
#include "rtl/strings.h"

namespace qm {

namespace {

// floor(v / 10): the groups of the metric columns are 0 .. 9, 10 .. 19, -10 .. -1, -20 .. -11 and so on.
int32_t TenUnitBucket(int32_t aValue) {
    // Integer division truncates toward zero, so negative values are rounded down by hand: -1
    // gives -(10 / 10) = -1, -10 gives -(19 / 10) = -1 and -11 gives -(20 / 10) = -2. Plain
    // division would put -9 .. 9 into one group. The 64-bit step lets the lowest int32_t be
    // negated without overflow.
    return aValue >= 0 ? aValue / 10 : -((-static_cast<int64_t>(aValue) + 9) / 10);
}

// Reduces a difference to -1, 0 or 1. The difference is taken in 64 bits because two 32-bit values
// can lie further apart than an int32_t holds; narrowing such a difference could flip its sign.
int32_t SignOfDifference(int64_t aValue) {
    return aValue < 0 ? -1 : (aValue > 0 ? 1 : 0);
}

int32_t CodePointOfRow(const TRow* aRow) {
    return aRow->RowData()->CodePoint();
}

} // namespace

// ---- TGroupedVirtualResultSet

void TGroupedVirtualResultSet::GroupBy(TGroupColumn aColumn) {
    // GetGroupCaption later picks its wording by this field. It holds the column really grouped
    // by, which can be gcNone while the sorter still asks for gcDefaultGroup.
    fGroupColumn = aColumn;
    Clear();
    if (fResultSet->Count() == 0) {
        return;
    }
    // The grouping works on a set of its own, so SortByGroupId below is not called on the source.
    std::unique_ptr<TVirtualResultSet> rows = TVirtualResultSet::CreateFrom(*fResultSet);
    switch (aColumn) {
    case TGroupColumn::gcNone:
        Add(TVirtualResultSet::CreateFrom(*rows).release());
        break;
    case TGroupColumn::gcDefaultGroup: {
        rows->SortByGroupId();
        TVirtualResultSet* group = nullptr;
        for (int32_t i = 0; i < rows->Count(); ++i) {
            TRow* row = rows->Items(i);
            // With the rows sorted by group id, a new group starts wherever the id differs from
            // the row before: ids 1, 1, 3 give two groups. The null test comes first, so row 0
            // never looks at row -1.
            if (group == nullptr || row->fGroupId != rows->Items(i - 1)->fGroupId) {
                group = new TVirtualResultSet();
                Add(group);
            }
            group->Add(row);
        }
        break;
    }
    case TGroupColumn::gcAdvanceWidth:
        GroupByMetric(*rows, &TRow::Width);
        break;
    case TGroupColumn::gcLeftSideBearing:
        GroupByMetric(*rows, &TRow::LSB);
        break;
    case TGroupColumn::gcRightSideBearing:
        GroupByMetric(*rows, &TRow::RSB);
        break;
    }
}

void TGroupedVirtualResultSet::GroupByMetric(const TVirtualResultSet& aRows,
                                             int32_t (TRow::*aMetric)() const) {
    TList<TRow*> sorted;
    for (TRow* row : aRows.Vector()) {
        sorted.Add(row);
    }
    // Sorting by value brings the rows of one bucket together, so a single pass can cut the
    // groups. Equal values are settled by glyph index.
    sorted.Sort([aMetric](TRow* const& a, TRow* const& b) {
        const int32_t byValue = SignOfDifference(static_cast<int64_t>((a->*aMetric)()) - (b->*aMetric)());
        return byValue != 0 ? byValue
                            : SignOfDifference(static_cast<int64_t>(a->GlyphIndex()) - b->GlyphIndex());
    });
    TVirtualResultSet* group = nullptr;
    int32_t bucket = 0;
    for (TRow* row : sorted.Vector()) {
        const int32_t rowBucket = TenUnitBucket((row->*aMetric)());
        // Widths 500, 507 and 512 fall into buckets 50, 50 and 51, which makes two groups. The
        // null test opens the first group whatever bucket starts with. A bucket without rows gets
        // no group.
        if (group == nullptr || rowBucket != bucket) {
            group = new TVirtualResultSet();
            Add(group);
            bucket = rowBucket;
        }
        group->Add(row);
    }
}

std::u16string TGroupedVirtualResultSet::GetGroupCaption(int32_t aIndex) const {
    const TVirtualResultSet* group = Items(aIndex);
    const TRow* first = group->Items(0);
    auto range = [first](std::u16string_view aFormat, int32_t value) {
        // Any row of the group gives the same bounds, since all share one bucket: a width of 507
        // gives 500 - 509, a bearing of -3 gives -10 - -1.
        const int32_t low = TenUnitBucket(value) * 10;
        return Format(aFormat, {low, low + 9});
    };
    switch (fGroupColumn) {
    case TGroupColumn::gcNone: {
        const uint32_t count = static_cast<uint32_t>(Items(0)->Count());
        return Format(count == 1 ? u"%s, %u item" : u"%s, %u items", {fResultSet->Caption(), count});
    }
    case TGroupColumn::gcDefaultGroup:
        return first->GroupName();
    case TGroupColumn::gcAdvanceWidth:
        return range(u"Width %d - %d", first->Width());
    case TGroupColumn::gcLeftSideBearing:
        return range(u"Left side bearing %d - %d", first->LSB());
    case TGroupColumn::gcRightSideBearing:
        return range(u"Right side bearing %d - %d", first->RSB());
    }
    return {};
}

// ---- the comparers

int32_t TAbstractGlyphListViewSortComparer::DoItemCompare(const TGlyphListViewSorter&, TSortColumn,
                                                          const TGlyphListViewGroup&, TRow*, TRow*, bool&) {
    return 0;
}

int32_t TAbstractGlyphListViewSortComparer::DoGroupCompare(const TGlyphListViewSorter&, TRow*, TRow*) {
    return 0;
}

int32_t TAbstractGlyphListViewSortComparer::ItemCompare(const TGlyphListViewSorter& aSender,
                                                        const TGlyphListViewGroup& aGroup, TRow* aRow1,
                                                        TRow* aRow2) {
    bool doDefault = true;
    return DoItemCompare(aSender, aSender.SortColumn(), aGroup, aRow1, aRow2, doDefault);
}

int32_t TAbstractGlyphListViewSortComparer::GroupCompare(const TGlyphListViewSorter& aSender,
                                                         const TGlyphListViewGroup& aGroup1,
                                                         const TGlyphListViewGroup& aGroup2) {
    // The placeholder group of an empty result set has no row to compare, so it ties with any
    // other group.
    if (aGroup1.Data == nullptr || aGroup2.Data == nullptr) {
        return 0;
    }
    return DoGroupCompare(aSender, aGroup1.Data, aGroup2.Data);
}

int32_t TGlyphListViewSortComparer::DoItemCompare(const TGlyphListViewSorter& aSender, TSortColumn aColumn,
                                                  const TGlyphListViewGroup&, TRow* aRow1, TRow* aRow2,
                                                  bool& aDoDefault) {
    aDoDefault = false;
    int64_t result = 0;
    switch (aColumn) {
    // Nothing to compare yet: the zero leads on to the glyph index test after the switch.
    case TSortColumn::scGlyphIndex:
        break;
    // Rows without a code point (-1) go behind those with one, not in front as the bare number
    // would place them. A descending order negates this too and puts them first.
    case TSortColumn::scCodePoint: {
        const int32_t code1 = CodePointOfRow(aRow1);
        const int32_t code2 = CodePointOfRow(aRow2);
        if (code1 == -1 && code2 == -1) {
            result = static_cast<int64_t>(aRow1->GlyphIndex()) - aRow2->GlyphIndex();
        } else if (code1 == -1) {
            result = 1;
        } else if (code2 == -1) {
            result = -1;
        } else {
            result = static_cast<int64_t>(code1) - code2;
        }
        break;
    }
    case TSortColumn::scGlyphName:
        result = CompareText(aRow1->Name(), aRow2->Name());
        break;
    case TSortColumn::scAdvanceWidth:
        result = static_cast<int64_t>(aRow1->Width()) - aRow2->Width();
        break;
    case TSortColumn::scLeftSideBearing:
        result = static_cast<int64_t>(aRow1->LSB()) - aRow2->LSB();
        break;
    case TSortColumn::scRightSideBearing:
        result = static_cast<int64_t>(aRow1->RSB()) - aRow2->RSB();
        break;
    }
    if (result == 0) {
        result = static_cast<int64_t>(aRow1->GlyphIndex()) - aRow2->GlyphIndex();
    }
    if (result == 0) {
        result = static_cast<int64_t>(CodePointOfRow(aRow1)) - CodePointOfRow(aRow2);
    }
    const int32_t sign = SignOfDifference(result);
    // The negation covers the tie-breakers as well, so descending is the exact reverse of
    // ascending.
    return aSender.ItemSortDirection() == TSortDirection::sdDescending ? -sign : sign;
}

// Compares one representative row per group. Metric groups cover separate ranges of ten units, so
// any row of a group would order it the same way against another group.
int32_t TGlyphListViewSortComparer::DoGroupCompare(const TGlyphListViewSorter& aSender, TRow* aRow1,
                                                   TRow* aRow2) {
    int64_t result = 0;
    switch (aSender.GroupColumn()) {
    case TGroupColumn::gcNone:
        break;
    case TGroupColumn::gcDefaultGroup:
        result = static_cast<int64_t>(aRow1->fGroupId) - aRow2->fGroupId;
        break;
    case TGroupColumn::gcAdvanceWidth:
        result = static_cast<int64_t>(aRow1->Width()) - aRow2->Width();
        break;
    case TGroupColumn::gcLeftSideBearing:
        result = static_cast<int64_t>(aRow1->LSB()) - aRow2->LSB();
        break;
    case TGroupColumn::gcRightSideBearing:
        result = static_cast<int64_t>(aRow1->RSB()) - aRow2->RSB();
        break;
    }
    const int32_t sign = SignOfDifference(result);
    return aSender.GroupSortDirection() == TSortDirection::sdDescending ? -sign : sign;
}

// ---- TGlyphListViewSorter

TGlyphListViewSorter::TGlyphListViewSorter() : fComparer(std::make_unique<TGlyphListViewSortComparer>()) {}

TGlyphListViewSorter::~TGlyphListViewSorter() = default;

void TGlyphListViewSorter::SetResultSet(TResultSet* aResultSet) {
    // The groups refer to the rows of the result set they were made of: they go with it.
    fGroups.Clear();
    fGroupSet.reset();
    fResultSet = aResultSet;
    Rebuild();
}

void TGlyphListViewSorter::Rebuild() {
    fGroups.Clear();
    // A failure part-way leaves the groups added so far. They are ordered and announced before the
    // exception goes on, so the listener does not keep a layout of groups that were already
    // cleared.
    try {
        DoRebuild();
    } catch (...) {
        SortGroupsAndItems();
        throw;
    }
    SortGroupsAndItems();
}

void TGlyphListViewSorter::DoRebuild() {
    if (fResultSet == nullptr) {
        fHasDefault = false;
        return;
    }
    // A group set is bound to one result set: it is reused for regrouping the same one and
    // replaced for another.
    if (fGroupSet == nullptr || fGroupSet->ResultSet() != fResultSet) {
        fGroupSet = std::make_unique<TGroupedVirtualResultSet>(fResultSet);
    }
    {
        const TPerformanceTimerScope timer(u"DoRebuild.GroupBy");
        fHasDefault = fResultSet->Groups().HasGrouping();
        // A result set without a grouping of its own is shown as one group. fGroupColumn keeps the
        // requested value, so a later result set that has a grouping uses it again.
        fGroupSet->GroupBy(fGroupColumn == TGroupColumn::gcDefaultGroup && !fHasDefault ? TGroupColumn::gcNone
                                                                                        : fGroupColumn);
    }
    // An empty result set still gets one group, without data or items, so there is a caption to
    // show.
    if (fGroupSet->Count() == 0) {
        auto group = std::make_unique<TGlyphListViewGroup>();
        group->Caption = Format(u"%s, 0 items", {fResultSet->Caption()});
        fGroups.Add(group.release());
        return;
    }
    const TPerformanceTimerScope timer(u"DoRebuild.PutInListView");
    for (int32_t i = 0; i < fGroupSet->Count(); ++i) {
        const TVirtualResultSet* rows = fGroupSet->Items(i);
        auto group = std::make_unique<TGlyphListViewGroup>();
        // Data is the first row in grouping order and stays so, because the later sort of the
        // items moves only the entries of Items.
        group->Data = rows->Items(0);
        group->Caption = fGroupSet->GetGroupCaption(i);
        group->Items.SetCapacity(rows->Count());
        for (TRow* row : rows->Vector()) {
            group->Items.Add(row);
        }
        // The list receives the group only once it is complete; an exception before this point
        // frees it through the unique_ptr.
        fGroups.Add(group.release());
    }
}

// Groups are ordered by their Data row and items only within their own group, so no item changes
// group here. The notice goes out without a comparer too, because the groups may be new.
void TGlyphListViewSorter::SortGroupsAndItems() {
    if (fComparer != nullptr) {
        fGroups.Sort([this](TGlyphListViewGroup* const& a, TGlyphListViewGroup* const& b) {
            return fComparer->GroupCompare(*this, *a, *b);
        });
        for (TGlyphListViewGroup* group : fGroups.Vector()) {
            group->Items.Sort([this, group](TRow* const& a, TRow* const& b) {
                return fComparer->ItemCompare(*this, *group, a, b);
            });
        }
    }
    if (fOnChange) {
        fOnChange();
    }
}

void TGlyphListViewSorter::SetGroupColumn(TGroupColumn aValue) {
    if (aValue == fGroupColumn) {
        return;
    }
    fGroupColumn = aValue;
    const TPerformanceTimerScope timer(u"SetGroupColumn.Rebuild");
    Rebuild();
}

// Captions and group membership do not depend on the sort column, so ordering again is enough.
void TGlyphListViewSorter::SetSortColumn(TSortColumn aValue) {
    if (aValue != fSortColumn) {
        fSortColumn = aValue;
        SortGroupsAndItems();
    }
}

void TGlyphListViewSorter::SetItemSortDirection(TSortDirection aValue) {
    if (aValue != fItemSortDirection) {
        fItemSortDirection = aValue;
        SortGroupsAndItems();
    }
}

void TGlyphListViewSorter::SetGroupSortDirection(TSortDirection aValue) {
    if (aValue != fGroupSortDirection) {
        fGroupSortDirection = aValue;
        SortGroupsAndItems();
    }
}

// Nothing is ordered here: the new comparer is first used by the next rebuild or sort.
void TGlyphListViewSorter::SetComparer(std::unique_ptr<TAbstractGlyphListViewSortComparer> aValue) {
    fComparer = std::move(aValue);
}

} // namespace qm
