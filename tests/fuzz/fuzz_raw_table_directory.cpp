// libFuzzer entry for the raw table directory; the input format and what counts as a finding are in
// fuzz_raw_table_directory_body.h, which the replay test of the normal build shares.
#include "fuzz_raw_table_directory_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_raw_table_directory",
                                     qm::fuzz::FuzzRawTableDirectoryInput(data, size));
}
