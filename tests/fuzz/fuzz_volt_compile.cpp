// libFuzzer entry for VOLT compiles through the compiler front; the input format and what counts as a
// finding are in fuzz_volt_compile_body.h, which the replay test of the normal build shares.
#include "fuzz_volt_compile_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_volt_compile", qm::fuzz::FuzzVOLTCompileInput(data, size));
}
