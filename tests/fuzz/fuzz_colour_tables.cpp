// libFuzzer entry for the COLR, CPAL and SVG tables' readers and writers; the input format and what
// counts as a finding are in fuzz_colour_tables_body.h, which the replay test of the normal build shares.
#include "fuzz_colour_tables_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_colour_tables", qm::fuzz::FuzzColourTablesInput(data, size));
}
