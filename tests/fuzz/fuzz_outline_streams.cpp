// libFuzzer entry for the element, outline and layer streams; the input format and what counts as a
// finding are in fuzz_outline_streams_body.h, which the replay test of the normal build shares.
#include "fuzz_outline_streams_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_outline_streams", qm::fuzz::FuzzOutlineStreamsInput(data, size));
}
