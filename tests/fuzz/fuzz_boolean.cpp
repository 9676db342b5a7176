// libFuzzer entry for the contour combiner and cutting; the input format and what counts as a finding
// are in fuzz_boolean_body.h, which the replay test of the normal build shares.
#include "fuzz_boolean_body.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string finding = qm::fuzz::FuzzBooleanInput(data, size);
    if (!finding.empty()) {
        std::fprintf(stderr, "fuzz_boolean finding: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
