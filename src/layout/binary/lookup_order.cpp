/*
 * Measures the lookups of a feature set and decides how the LookupList will be laid out, without
 * writing the list itself. Build pairs a lookup with an earlier equal one or measures it, then
 * ranks the measured ones by what extension would save and marks extension lookups from the top of
 * that ranking until the total fits 65535 bytes or the ranking ends. The size of the subtable area
 * is summed last, because it depends on those marks.
 */
#include "layout/binary/lookup_order.h"

#include "fontdata/records/font_data_types.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/model/extension_lookup.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/streams.h"

#include <map>
#include <tuple>
#include <vector>

namespace qm {

namespace {

// A Lookup table: lookupType, lookupFlag, subTableCount, an offset per subtable, and markFilteringSet
// when the lookup has a filter class.
int64_t LookupTableSize(const TAbstractFeatureSetLookup& aLookup) {
    // Three subtables and a filter class give 6 + 2 x 3 + 2 = 14 bytes.
    return 6 + 2 * static_cast<int64_t>(aLookup.SubTables().Count()) +
           (aLookup.FilterClass() != nullptr ? 2 : 0);
}

} // namespace

TLookupSub::TLookupSub(TAbstractFeatureSetLookupSub* aLookupSub)
    : fLookupSub(aLookupSub), fStream(std::make_unique<TMemoryStream>()) {}

TLookupSub::~TLookupSub() = default;

int64_t TLookupSub::Size() const {
    return fStream->Size();
}

TLookup::TLookup(TAbstractFeatureSetLookup* aLookup) : TObjectList<TLookupSub>(true), fLookup(aLookup) {}

TLookup::~TLookup() = default;

int64_t TLookup::ExtensionSavings() const {
    // Two subtables of 300 bytes together, with 100 bytes of optimizer data, save 300 + 100 - 2 x
    // 8 = 384. A single subtable of 6 bytes without such data gives -2: extension would cost
    // bytes.
    return fSize + fOptiSize - static_cast<int64_t>(kExtensionSubTableSize) * Count();
}

int64_t TLookup::SubTableAreaSize() const {
    return fExtended ? static_cast<int64_t>(kExtensionSubTableSize) * Count() : fSize;
}

void TLookupRefList::SortByStreamSize() {
    StableSort([](TLookup* const& a, TLookup* const& b) {
        const int64_t ka = a->ExtensionSavings();
        const int64_t kb = b->ExtensionSavings();
        return ka < kb ? -1 : (ka > kb ? 1 : 0);
    });
}

TLookupObjectList::TLookupObjectList() : TObjectList<TLookup>(true) {}

TLookupObjectList::~TLookupObjectList() = default;

void TLookupObjectList::Build(TOpenTypeFeatureSet* aFeatureSet, bool aCompressOTLF) {
    TLookupRefList ranked;
    // Lookups can only match when their kind, flags, filter class and subtable count agree: the search
    // for an earlier equal lookup looks among those alone, in list order, so that fonts with thousands
    // of lookups are not compared pairwise.
    using TMatchKey = std::tuple<uint8_t, uint16_t, const TGlyphClass*, int32_t>;
    std::map<TMatchKey, std::vector<TLookup*>> candidates;
    for (TAbstractFeatureSetLookup* lookup : *aFeatureSet->Lookups()) {
        auto entry = std::make_unique<TLookup>(lookup);
        std::vector<TLookup*>& earlier = candidates[TMatchKey(
            lookup->GetLookupType(), lookup->Flags(), lookup->FilterClass(), lookup->SubTables().Count())];
        for (TLookup* candidate : earlier) {
            if (candidate->fLookup->Matches(lookup)) {
                entry->fDupe = candidate;
                break;
            }
        }
        // Only lookups that are written themselves become candidates, so fDupe never leads to
        // another duplicate.
        if (entry->fDupe == nullptr) {
            earlier.push_back(entry.get());
        }
        if (entry->fDupe == nullptr) {
            fLookupHeaderSize += LookupTableSize(*lookup);
            entry->fOptimizer = std::make_unique<TTableOptimizer>();
            TTableOptimizer& optimizer = *entry->fOptimizer;
            optimizer.SetCompressOTLF(aCompressOTLF);
            for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
                auto measured = std::make_unique<TLookupSub>(sub);
                // Each subtable gets its own stream but shares the lookup's optimizer, so
                // fEntryEnd is a running total: 3 entries from the first subtable and 2 from the
                // second give 3 and 5.
                sub->SaveToFontStream(measured->Stream(), &optimizer);
                measured->fEntryEnd = optimizer.EntryCount();
                entry->fSize += measured->Size();
                entry->Add(std::move(measured));
            }
            entry->fOptiSize = optimizer.StreamSize();
            ranked.Add(entry.get());
        }
        Add(std::move(entry));
    }
    // 75000 bytes of Lookup tables are 14.4 percent over; 0.144 times 20 is 2.89, rounded 3, and
    // times 5 gives 15.
    fOverrunPercentage = RoundToInt((static_cast<double>(fLookupHeaderSize) / 65535.0 - 1.0) * 20.0) * 5;
    ranked.SortByStreamSize();
    int64_t total = fLookupHeaderSize;
    for (TLookup* lookup : ranked) {
        total += lookup->fSize + lookup->fOptiSize;
    }
    // Goes from the end, where the savings are largest. At a total of 80000, a lookup of 20000
    // bytes with one subtable leaves 60008, and the loop stops.
    for (int32_t i = ranked.Count() - 1; i >= 0 && total > 65535; --i) {
        TLookup* lookup = ranked[i];
        lookup->fExtended = true;
        total += lookup->SubTableAreaSize() - (lookup->fSize + lookup->fOptiSize);
    }
    fOptimizerOffset = 0;
    for (TLookup* lookup : ranked) {
        fOptimizerOffset += lookup->SubTableAreaSize();
    }
}

} // namespace qm
