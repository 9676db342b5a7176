// libFuzzer entry for the bitmap tracer; the input format and what counts as a finding are in
// fuzz_bitmap_tracer_body.h, which the replay test of the normal build shares.
#include "fuzz_bitmap_tracer_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_bitmap_tracer", qm::fuzz::FuzzBitmapTracerInput(data, size));
}
