// libFuzzer entry for the font manager's opening of collections, old backups and font files; the input
// format and what counts as a finding are in fuzz_open_container_body.h, which the replay test of the
// normal build shares.
#include "fuzz_open_container_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_open_container", qm::fuzz::FuzzOpenContainerInput(data, size));
}
