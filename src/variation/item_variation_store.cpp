#include "variation/item_variation_store.h"

#include <memory>

namespace qm {

TItemVariationDataSubtable::~TItemVariationDataSubtable() = default;

TItemVariationOptimizeEntry::~TItemVariationOptimizeEntry() = default;

TItemVariationStore::TItemVariationStore() = default;

TItemVariationStore::~TItemVariationStore() = default;

void TItemVariationStore::Clear() {
    fVariationRegionList.Clear();
    fItemVariationDataSubtables.Clear();
    fItemVariationOptimizeEntries.Clear();
}

TItemVariationDataSubtable* TItemVariationStore::AddDataSubtable() {
    auto subtable = std::make_unique<TItemVariationDataSubtable>();
    TItemVariationDataSubtable* result = subtable.get();
    fItemVariationDataSubtables.Add(std::move(subtable));
    return result;
}

void TItemVariationStore::CollectVariation(
    std::unique_ptr<TItemVariationOptimizeEntry> aItemVariationOptimizeEntry) {
    if (aItemVariationOptimizeEntry) {
        fItemVariationOptimizeEntries.Add(std::move(aItemVariationOptimizeEntry));
    }
}

} // namespace qm
