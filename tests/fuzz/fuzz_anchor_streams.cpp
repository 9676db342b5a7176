// libFuzzer entry for the readers of the anchor streams; the input format and what counts as a finding
// are in fuzz_anchor_streams_body.h, which the replay test of the normal build shares.
#include "fuzz_anchor_streams_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_anchor_streams", qm::fuzz::FuzzAnchorStreamsInput(data, size));
}
