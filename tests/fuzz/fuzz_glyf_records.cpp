// libFuzzer entry for the glyf record reader; the input format and what counts as a finding are in
// fuzz_glyf_records_body.h, which the replay test of the normal build shares.
#include "fuzz_glyf_records_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_glyf_records", qm::fuzz::FuzzGlyfRecordsInput(data, size));
}
