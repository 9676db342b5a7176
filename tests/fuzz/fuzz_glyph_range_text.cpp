// libFuzzer entry for the glyph-name list text: expansion, compression and the run searches; the input
// format and what counts as a finding are in fuzz_glyph_range_text_body.h, which the replay test of the
// normal build shares.
#include "fuzz_glyph_range_text_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_glyph_range_text", qm::fuzz::FuzzGlyphRangeTextInput(data, size));
}
