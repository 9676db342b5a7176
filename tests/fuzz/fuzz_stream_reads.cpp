// libFuzzer entry for the counted and typed stream reads; the input format and what counts as a finding are
// in fuzz_stream_reads_body.h, which the replay test of the normal build shares.
#include "fuzz_stream_reads_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_stream_reads", qm::fuzz::FuzzStreamReadsInput(data, size));
}
