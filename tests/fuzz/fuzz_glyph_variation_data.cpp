// libFuzzer entry for the readers of gvar glyph variation data; the input format and what counts as a
// finding are in fuzz_glyph_variation_data_body.h, which the replay test of the normal build shares.
#include "fuzz_glyph_variation_data_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_glyph_variation_data",
                                     qm::fuzz::FuzzGlyphVariationDataInput(data, size));
}
