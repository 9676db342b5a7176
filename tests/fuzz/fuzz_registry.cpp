// libFuzzer entry for the registry store's file; the input format and what counts as a finding are in
// fuzz_registry_body.h, which the replay test of the normal build shares.
#include "fuzz_registry_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_registry", qm::fuzz::FuzzRegistryInput(data, size));
}
