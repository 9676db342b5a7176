// libFuzzer entry for the project stream of a whole feature set; the input format and what counts as a
// finding are in fuzz_feature_set_streams_body.h, which the replay test of the normal build shares.
#include "fuzz_feature_set_streams_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_feature_set_streams",
                                     qm::fuzz::FuzzFeatureSetStreamsInput(data, size));
}
