// libFuzzer entry for the project-stream readers of the variation model; the input format and what counts
// as a finding are in fuzz_variation_streams_body.h, which the replay test of the normal build shares.
#include "fuzz_variation_streams_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_variation_streams",
                                     qm::fuzz::FuzzVariationStreamsInput(data, size));
}
