// libFuzzer entry for the project blocks of a font's kept tables, gasp ranges, palettes and SVG
// documents, and for the window stream; the input format and what counts as a finding are in
// fuzz_font_tables_body.h, which the replay test of the normal build shares.
#include "fuzz_font_tables_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_font_tables", qm::fuzz::FuzzFontTablesInput(data, size));
}
