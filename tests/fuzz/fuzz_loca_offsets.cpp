// libFuzzer entry for the readers of glyph-data offsets; the input format and what counts as a finding are in
// fuzz_loca_offsets_body.h, which the replay test of the normal build shares.
#include "fuzz_loca_offsets_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_loca_offsets", qm::fuzz::FuzzLocaOffsetsInput(data, size));
}
