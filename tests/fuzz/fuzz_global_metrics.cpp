// libFuzzer entry for the project-stream reader of the global metrics; the input format and what counts as a
// finding are in fuzz_global_metrics_body.h, which the replay test of the normal build shares.
#include "fuzz_global_metrics_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_global_metrics", qm::fuzz::FuzzGlobalMetricsInput(data, size));
}
