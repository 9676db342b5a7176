// libFuzzer entry for otlfd compiles through the compiler front; the input format and what counts as
// a finding are in fuzz_layout_compile.h, which the replay test of the normal build shares.
#include "fuzz_otlfd_compile_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_otlfd_compile", qm::fuzz::FuzzOTLFDCompileInput(data, size));
}
