// libFuzzer entry for the feature-file compiler; the input format and what counts as a finding are in
// fuzz_fea_compile_body.h, which the replay test of the normal build shares.
#include "fuzz_fea_compile_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_fea_compile", qm::fuzz::FuzzFEACompileInput(data, size));
}
