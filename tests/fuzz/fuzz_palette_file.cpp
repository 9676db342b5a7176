// libFuzzer entry for palette files; the input format and what counts as a finding are in
// fuzz_palette_file_body.h, which the replay test of the normal build shares.
#include "fuzz_palette_file_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_palette_file", qm::fuzz::FuzzPaletteFileInput(data, size));
}
