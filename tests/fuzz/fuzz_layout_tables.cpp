// libFuzzer entry for the readers of the layout model's glyph sets; the input format and what counts as a
// finding are in fuzz_layout_tables_body.h, which the replay test of the normal build shares.
#include "fuzz_layout_tables_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_layout_tables", qm::fuzz::FuzzLayoutTablesInput(data, size));
}
