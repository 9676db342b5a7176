// libFuzzer entry for the pair adjustment subtable reader; the input format and what counts as a
// finding are in fuzz_gpos_pair_body.h, which the replay test of the normal build shares.
#include "fuzz_gpos_pair_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_gpos_pair", qm::fuzz::FuzzGPOSPairInput(data, size));
}
