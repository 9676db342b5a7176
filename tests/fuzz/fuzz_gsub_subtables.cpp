// libFuzzer entry for the readers of the GSUB single, multiple, alternate, ligature and reverse chaining
// subtables; the input format and what counts as a finding are in fuzz_gsub_subtables_body.h, which the
// replay test of the normal build shares.
#include "fuzz_gsub_subtables_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_gsub_subtables", qm::fuzz::FuzzGSUBSubTablesInput(data, size));
}
