// libFuzzer entry for the stream form of the recent-file lists; the input format and what counts as a finding
// are in fuzz_recent_files_body.h, which the replay test of the normal build shares.
#include "fuzz_recent_files_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_recent_files", qm::fuzz::FuzzRecentFilesInput(data, size));
}
