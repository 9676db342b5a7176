// libFuzzer entry for the readers of the plain and chained context subtables; the input format and what
// counts as a finding are in fuzz_context_lookups_body.h, which the replay test of the normal build shares.
#include "fuzz_context_lookups_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_context_lookups", qm::fuzz::FuzzContextLookupsInput(data, size));
}
