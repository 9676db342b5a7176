// libFuzzer entry for the GSUB and GPOS table reader; the input format and what counts as a finding are
// in fuzz_gsub_gpos_tables_body.h, which the replay test of the normal build shares.
#include "fuzz_gsub_gpos_tables_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_gsub_gpos_tables", qm::fuzz::FuzzGSUBGPOSTablesInput(data, size));
}
