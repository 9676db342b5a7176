// libFuzzer entry for the character map's reader and writer; the input format and what counts as a
// finding are in fuzz_cmap_table_body.h, which the replay test of the normal build shares.
#include "fuzz_cmap_table_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_cmap_table", qm::fuzz::FuzzCmapTableInput(data, size));
}
