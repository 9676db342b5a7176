// libFuzzer entry for the content-stream scanner and the conversion of page descriptions; the input format
// and what counts as a finding are in fuzz_content_stream_body.h, which the replay test of the normal build
// shares.
#include "fuzz_content_stream_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_content_stream", qm::fuzz::FuzzContentStreamInput(data, size));
}
