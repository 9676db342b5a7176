// libFuzzer entry for the legacy kern table and its conversion into a GPOS pair lookup; the input format
// and what counts as a finding are in fuzz_kern_table_body.h, which the replay test of the normal build
// shares.
#include "fuzz_kern_table_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_kern_table", qm::fuzz::FuzzKernTableInput(data, size));
}
