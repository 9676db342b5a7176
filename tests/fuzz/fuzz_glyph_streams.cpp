// libFuzzer entry for a glyph's own records (the universal record and the older blocks); the input format and
// what counts as a finding are in fuzz_glyph_streams_body.h, which the replay test of the normal build
// shares.
#include "fuzz_glyph_streams_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_glyph_streams", qm::fuzz::FuzzGlyphStreamsInput(data, size));
}
