// libFuzzer entry for the font's whole project stream (the FONT block); the input format and what counts
// as a finding are in fuzz_font_project_stream_body.h, which the replay test of the normal build shares.
#include "fuzz_font_project_stream_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_font_project_stream",
                                     qm::fuzz::FuzzFontProjectStreamInput(data, size));
}
