// libFuzzer entry for the item variation store reader; the input format and what counts as a finding
// are in fuzz_item_variation_store_body.h, which the replay test of the normal build shares.
#include "fuzz_item_variation_store_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_item_variation_store",
                                     qm::fuzz::FuzzItemVariationStoreInput(data, size));
}
