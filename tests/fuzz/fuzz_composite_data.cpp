// libFuzzer entry for the composites data file reader; the input format and what counts as a finding
// are in fuzz_composite_data_body.h, which the replay test of the normal build shares.
#include "fuzz_composite_data_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_composite_data", qm::fuzz::FuzzCompositeDataInput(data, size));
}
