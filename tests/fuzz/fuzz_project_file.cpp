// libFuzzer entry for whole project files (.qmp); the input format and what counts as a finding are in
// fuzz_project_file_body.h, which the replay test of the normal build shares.
#include "fuzz_project_file_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_project_file", qm::fuzz::FuzzProjectFileInput(data, size));
}
