// libFuzzer entry for the readers and writers of the small sfnt tables; the input format and what
// counts as a finding are in fuzz_small_tables_body.h, which the replay test of the normal build shares.
#include "fuzz_small_tables_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_small_tables", qm::fuzz::FuzzSmallTablesInput(data, size));
}
