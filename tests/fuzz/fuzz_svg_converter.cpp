// libFuzzer entry for the SVG converter; the input format and what counts as a finding are in
// fuzz_svg_converter_body.h, which the replay test of the normal build shares.
#include "fuzz_svg_converter_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_svg_converter", qm::fuzz::FuzzSVGConverterInput(data, size));
}
