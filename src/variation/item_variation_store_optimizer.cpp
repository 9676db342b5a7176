// The collected placement of many items into an item variation store: ordering each item's regions,
// placing the items, merging subtables while that makes the store smaller, and moving 8-bit columns last.

#include "fontdata/streams/font_streams.h"
#include "variation/item_variation_store.h"

#include <algorithm>
#include <unordered_map>

namespace qm {

namespace {

struct TFitRecord {
    int32_t RegionIndex = 0;
    int32_t RegionCounter = 0;
};

// Entries that have the same regions, in queue order (not owned).
using TItemVariationOptimizeGroup = std::vector<TItemVariationOptimizeEntry*>;

// Merging Item2 into Item1's column layout saves Savings bytes.
struct TCombinedItems {
    // The column layout comes from Item1, but the object that lives on after the merge is Item2,
    // which receives Item1's rows behind its own.
    TItemVariationDataSubtable* Item1 = nullptr;
    TItemVariationDataSubtable* Item2 = nullptr;
    int32_t Savings = 0;
};

// Appends aFrom's row objects to aTo's, in order; aFrom keeps none.
void MoveRows(TItemVariationDataSubtable& aFrom, TItemVariationDataSubtable& aTo) {
    // The rows come out last first, so they are added back in reverse: r0, r1, r2 are held as r2,
    // r1, r0 and arrive as r0, r1, r2.
    std::vector<std::unique_ptr<TDeltaSet>> rows;
    while (aFrom.DeltaSets.Count() > 0) {
        rows.push_back(aFrom.DeltaSets.ExtractItem(aFrom.DeltaSets.Count() - 1));
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        aTo.DeltaSets.Add(std::move(*it));
    }
    aFrom.InvalidateRowIndex();
}

// Gives B the columns of A, in A's order, with zero deltas where B lacks them.
void AlignColumnsTo(TItemVariationDataSubtable& aTarget, const TIntegerList& aColumns) {
    // One pass is enough when the target's columns occur within aColumns in order: [1, 3] against
    // [1, 2, 3] gets a zero column 2 at k = 1 and matches at k = 2. Columns that do not fit stay
    // behind the aligned ones, so callers check for them before or after.
    for (int32_t k = 0; k < aColumns.Count(); ++k) {
        if (k >= aTarget.RegionIndexes.Count() || aTarget.RegionIndexes[k] != aColumns[k]) {
            aTarget.RegionIndexes.Insert(k, aColumns[k]);
            aTarget.DeltaSets.InsertZero(k);
        }
    }
    aTarget.InvalidateRowIndex();
}

// Merges greedily: the ordered pair that saves most is joined, then the candidates touching either
// partner are replaced by newly computed ones, until no pair saves anything.
class TSubtableMerger {
public:
    explicit TSubtableMerger(TItemVariationDataSubtables& aSubtables) : fSubtables(aSubtables) {}

    // What merging b into a's column layout saves, as the sizes of a scratch merge would give them:
    // the merge works when b's columns occur within a's in order, and a merged column needs 16 bits
    // when it does in a or in b.
    void AddMergeCandidate(TItemVariationDataSubtable& a, TItemVariationDataSubtable& b) {
        const int32_t rows = a.DeltaSets.Count() + b.DeltaSets.Count();
        if (rows > kMaxItemVariationCount) {
            return;
        }
        const std::vector<bool>& wordsA = WordColumns(a);
        const std::vector<bool>& wordsB = WordColumns(b);
        const int32_t c = a.RegionIndexes.Count();
        int32_t j = 0;
        int32_t w = 0;
        for (int32_t k = 0; k < c; ++k) {
            bool word = wordsA[static_cast<size_t>(k)];
            if (j < b.RegionIndexes.Count() && b.RegionIndexes[j] == a.RegionIndexes[k]) {
                word = word || wordsB[static_cast<size_t>(j)];
                ++j;
            }
            w += word ? 1 : 0;
        }
        // Some column of b was not met in a's order: with a = [0, 1, 2] and b = [2, 0], j stops at
        // 1 and the pair is dropped.
        if (j != b.RegionIndexes.Count()) {
            return;
        }
        const int32_t merged = 6 + 2 * c + (c > 0 ? 2 * w * rows + (c - w) * rows : 0);
        // The added 4 is the Offset32 that goes away with one subtable. Two 8-bit columns with 10
        // rows (30 bytes) and one 8-bit column with 1 row (9 bytes) merge into 11 rows in 32
        // bytes, saving 30 + 9 - 32 + 4 = 11.
        const int32_t savings = a.OptimizedSubtableSize() + b.OptimizedSubtableSize() - merged + 4;
        if (savings > 0) {
            fCandidates.push_back({&a, &b, savings});
        }
    }

    void MergeSubtables() {
        for (TItemVariationDataSubtable* a : fSubtables) {
            for (TItemVariationDataSubtable* b : fSubtables) {
                if (a != b) {
                    AddMergeCandidate(*a, *b);
                }
            }
        }
        // Each round removes one subtable, so the loop ends. On equal savings the strict
        // comparison keeps the earliest candidate, which makes the result repeatable for the same
        // input.
        for (;;) {
            int32_t best = -1;
            for (int32_t i = 0; i < static_cast<int32_t>(fCandidates.size()); ++i) {
                if (best < 0 || fCandidates[static_cast<size_t>(i)].Savings >
                                    fCandidates[static_cast<size_t>(best)].Savings) {
                    best = i;
                }
            }
            if (best < 0) {
                return;
            }
            TItemVariationDataSubtable* a = fCandidates[static_cast<size_t>(best)].Item1;
            TItemVariationDataSubtable* b = fCandidates[static_cast<size_t>(best)].Item2;
            AlignColumnsTo(*b, a->RegionIndexes);
            // The row objects move, so every placed entry's row stays valid.
            MoveRows(*a, *b);
            // Candidates naming a would point at a subtable that leaves the list, and those naming
            // b hold savings for its old rows. The cached word columns are stale for the same
            // reason.
            DeleteItem(a);
            DeleteItem(b);
            fWordColumns.erase(a);
            fWordColumns.erase(b);
            fSubtables.Remove(a);
            b->fOptimizedSubtableSize = 0;
            b->InvalidateRowIndex();
            for (TItemVariationDataSubtable* s : fSubtables) {
                if (s != b) {
                    AddMergeCandidate(*s, *b);
                    AddMergeCandidate(*b, *s);
                }
            }
        }
    }

private:
    // Per column: some row leaves -128 .. 127 there.
    const std::vector<bool>& WordColumns(const TItemVariationDataSubtable& aSubtable) {
        auto [it, added] = fWordColumns.try_emplace(&aSubtable);
        if (added) {
            std::vector<bool>& words = it->second;
            words.assign(static_cast<size_t>(aSubtable.RegionIndexes.Count()), false);
            for (const TDeltaSet* row : aSubtable.DeltaSets) {
                for (int32_t k = 0; k < row->Count() && k < static_cast<int32_t>(words.size()); ++k) {
                    if (!IsInt8((*row)[k])) {
                        words[static_cast<size_t>(k)] = true;
                    }
                }
            }
        }
        return it->second;
    }

    void DeleteItem(const TItemVariationDataSubtable* aItem) {
        std::erase_if(fCandidates,
                      [aItem](const TCombinedItems& c) { return c.Item1 == aItem || c.Item2 == aItem; });
    }

    TItemVariationDataSubtables& fSubtables;
    std::vector<TCombinedItems> fCandidates;
    std::unordered_map<const TItemVariationDataSubtable*, std::vector<bool>> fWordColumns;
};

} // namespace

TItemVariationOptimizeEntry::~TItemVariationOptimizeEntry() = default;

bool TItemVariationOptimizeEntry::NeedsWordForRegion(int32_t aRegionIndex) const {
    for (int32_t i = 0; i < fRegionIndexes.Count(); ++i) {
        if (fRegionIndexes[i] == aRegionIndex) {
            return !IsInt8(fDeltaSet.Items(i));
        }
    }
    return false;
}

void TItemVariationOptimizeEntry::MoveRegionToFront(int32_t aRegionIndex) {
    // A region already in front or absent leaves the entry as it is. Both lists move alike, so
    // each delta stays paired with its region.
    for (int32_t p = 1; p < fRegionIndexes.Count(); ++p) {
        if (fRegionIndexes[p] == aRegionIndex) {
            fRegionIndexes.Move(p, 0);
            fDeltaSet.Move(p, 0);
            return;
        }
    }
}

int32_t TItemVariationDataSubtable::OptimizedSubtableSize() {
    // No computed size is below 6, so 0 can stand for not computed. Code that changes rows or
    // columns has to set it back to 0, as Merge does; Optimize need not, because column order does
    // not affect the size.
    if (fOptimizedSubtableSize == 0) {
        CalcOptimizedSubtableSize();
    }
    return fOptimizedSubtableSize;
}

void TItemVariationDataSubtable::CalcOptimizedSubtableSize() {
    const int32_t c = RegionIndexes.Count();
    const int32_t r = DeltaSets.Count();
    // Three uint16 counts take 6 bytes and each region index 2. Three columns, one of them 16-bit,
    // with 4 rows give 12 + 8 + 8 = 28.
    int32_t size = 6 + 2 * c;
    if (c > 0) {
        const int32_t w = DeltaSets.CalcOptimizedShortDeltaCount();
        size += 2 * w * r + (c - w) * r;
    }
    fOptimizedSubtableSize = size;
}

bool TItemVariationDataSubtable::Merge(const TItemVariationDataSubtable& aOther) {
    // The work is done on a copy, so a failed match leaves both subtables unchanged: columns [1,
    // 2] against another's [3] give the copy [1, 2, 3], which does not match.
    TItemVariationDataSubtable copy;
    copy.Assign(aOther);
    AlignColumnsTo(copy, RegionIndexes);
    if (!copy.RegionIndexes.Matches(RegionIndexes)) {
        return false;
    }
    MoveRows(copy, *this);
    fOptimizedSubtableSize = 0;
    return true;
}

void TItemVariationDataSubtable::Optimize() {
    int32_t index = 0;
    const int32_t columns = RegionIndexes.Count();
    // After a move the next column slides into the same place, so index advances only past a wide
    // column. Counting steps stops the loop before it meets columns already moved: narrow A, wide
    // B, narrow C, wide D become B, D, A, C.
    for (int32_t step = 0; step < columns; ++step) {
        if (DeltaSets.IndexFitsInINT8(index)) {
            RegionIndexes.Move(index, columns - 1);
            for (TDeltaSet* row : DeltaSets) {
                row->Move(index, columns - 1);
            }
        } else {
            ++index;
        }
    }
    InvalidateRowIndex();
}

void TItemVariationStore::OrderCollectedEntries() {
    // Moving the highest region first and region 0 last leaves every entry ascending, so entries
    // that list the same regions in different orders fall into one group below: [2, 0, 1] becomes
    // [1, 2, 0], then [0, 1, 2].
    for (int32_t r = fVariationRegionList.Count() - 1; r >= 0; --r) {
        for (TItemVariationOptimizeEntry* entry : fItemVariationOptimizeEntries) {
            entry->MoveRegionToFront(r);
        }
    }
    std::vector<TItemVariationOptimizeGroup> groups;
    std::unordered_map<uint64_t, std::vector<size_t>> byRegions;
    for (TItemVariationOptimizeEntry* entry : fItemVariationOptimizeEntries) {
        uint64_t hash = 1469598103934665603ull;
        for (int32_t region : entry->fRegionIndexes) {
            hash = (hash ^ static_cast<uint32_t>(region)) * 1099511628211ull;
        }
        std::vector<size_t>& candidates = byRegions[hash];
        auto found = std::find_if(candidates.begin(), candidates.end(), [&](size_t g) {
            return groups[g].front()->fRegionIndexes.Matches(entry->fRegionIndexes);
        });
        if (found == candidates.end()) {
            candidates.push_back(groups.size());
            groups.emplace_back();
            groups.back().push_back(entry);
        } else {
            groups[*found].push_back(entry);
        }
    }
    const int32_t regionCount = fVariationRegionList.Count();
    for (const TItemVariationOptimizeGroup& group : groups) {
        std::vector<TFitRecord> fits;
        for (int32_t i = 0; i < regionCount; ++i) {
            int32_t counter = 0;
            for (const TItemVariationOptimizeEntry* entry : group) {
                if (entry->fRegionIndexes.Count() >= 2 && entry->NeedsWordForRegion(i)) {
                    ++counter;
                }
            }
            fits.push_back({i, counter});
        }
        // Each region is then moved to the front in this order, so the one needing 16 bits most
        // often goes last and ends first. Counts 1, 5, 1 for regions 0, 1, 2 give the moves 0, 2,
        // 1 and the order [1, 2, 0]. All entries of a group get the same moves, so their region
        // lists still match in PlaceCollectedEntry.
        std::stable_sort(fits.begin(), fits.end(), [](const TFitRecord& a, const TFitRecord& b) {
            return a.RegionCounter != b.RegionCounter ? a.RegionCounter < b.RegionCounter
                                                      : a.RegionIndex < b.RegionIndex;
        });
        for (const TFitRecord& fit : fits) {
            for (TItemVariationOptimizeEntry* entry : group) {
                entry->MoveRegionToFront(fit.RegionIndex);
            }
        }
    }
}

void TItemVariationStore::PlaceCollectedEntry(TItemVariationOptimizeEntry& aEntry) {
    TItemVariationDataSubtable* subtable = nullptr;
    for (TItemVariationDataSubtable* candidate : fItemVariationDataSubtables) {
        // Rows start in one subtable only when they need 16 bits in the same columns, so (200, 4)
        // and (4, 200) over equal regions begin apart and the merger weighs joining them. A full
        // subtable still serves an entry whose row it already holds.
        if (candidate->RegionIndexes.Matches(aEntry.fRegionIndexes) &&
            candidate->DeltaSets.AddDeltaSetMaintainsOptimizedShortDeltaCount(aEntry.fDeltaSet) &&
            (candidate->DeltaSets.Count() < kMaxItemVariationCount ||
             candidate->FindEqualSet(aEntry.fDeltaSet) >= 0)) {
            subtable = candidate;
            break;
        }
    }
    if (subtable == nullptr) {
        subtable = AddDataSubtable();
        subtable->RegionIndexes.Assign(aEntry.fRegionIndexes);
    }
    const int32_t found = subtable->FindEqualSet(aEntry.fDeltaSet);
    if (found >= 0) {
        aEntry.fConnectedDeltaSet = subtable->DeltaSets.Items(found);
        return;
    }
    TDeltaSet* row = subtable->AddDeltaSet();
    row->Assign(aEntry.fDeltaSet);
    aEntry.fConnectedDeltaSet = row;
}

void TItemVariationStore::ResolveValueRecords() {
    // Rows are found by address, since merging and Optimize change their positions and contents
    // but keep the objects. Two rows may have become equal in a merge; each entry still gets the
    // indexes of its own.
    std::unordered_map<const TDeltaSet*, std::pair<int32_t, int32_t>> positions;
    for (int32_t outer = 0; outer < fItemVariationDataSubtables.Count(); ++outer) {
        const TDeltaSets& rows = fItemVariationDataSubtables.Items(outer)->DeltaSets;
        for (int32_t inner = 0; inner < rows.Count(); ++inner) {
            positions.emplace(rows.Items(inner), std::make_pair(outer, inner));
        }
    }
    for (TItemVariationOptimizeEntry* entry : fItemVariationOptimizeEntries) {
        const auto it = positions.find(entry->fConnectedDeltaSet);
        if (it == positions.end()) {
            RaiseFontException(u"Could not find variation value record info!");
        }
        entry->fValueRecord.deltaSetOuterIndex = static_cast<uint16_t>(it->second.first);
        entry->fValueRecord.deltaSetInnerIndex = static_cast<uint16_t>(it->second.second);
    }
}

void TItemVariationStore::ProcessCollectedEntries() {
    // The order of these steps matters: placing compares region lists item by item, merging needs
    // column orders that nest, which Optimize may disturb, and indexes are final only once rows
    // and subtables have stopped moving. The queue is not emptied here.
    OrderCollectedEntries();
    for (TItemVariationOptimizeEntry* entry : fItemVariationOptimizeEntries) {
        PlaceCollectedEntry(*entry);
    }
    TSubtableMerger(fItemVariationDataSubtables).MergeSubtables();
    for (TItemVariationDataSubtable* subtable : fItemVariationDataSubtables) {
        subtable->Optimize();
    }
    ResolveValueRecords();
}

} // namespace qm
